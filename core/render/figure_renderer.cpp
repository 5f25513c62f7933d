// The figure renderer's entries (see figure_renderer.h). draw_figure is a
// placeholder replaced when the renderer lands: it checks its arguments and
// draws nothing.
#include "core/render/figure_renderer.h"

#include "core/model/core_memory.h"
#include "core/model/figure.h"

int draw_figure(Figure *figure, const DrawFilter *filter, const Box2D *rect) {
    if (!figure || !filter || !rect || !figure->objects) return 0;
    return 1;
}

int clear_figure_draw_callbacks(Figure *figure) {
    if (!figure) return 0;
    release_block(figure->draw_slot_record);
    figure->draw_slot_record = nullptr;
    zero_block(sizeof figure->draw_callbacks, &figure->draw_callbacks);
    figure->draw_user_data = nullptr;
    figure->drawing_in_progress = 0;
    zero_block(sizeof figure->last_drawn_rect, &figure->last_drawn_rect);
    return 1;
}
