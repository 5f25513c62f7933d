// The figure renderer's entries (see figure_renderer.h). draw_figure is a
// placeholder replaced when the renderer lands: it checks its arguments,
// remembers the view rectangle of a pass that rebuilds the draw order and
// draws nothing.
#include "core/render/figure_renderer.h"

#include "core/model/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"

int draw_figure(Figure *figure, const DrawFilter *filter, const Box2D *rect) {
    if (!figure || !filter || !rect || !figure->objects) return 0;
    if (filter->rebuild_order) figure->last_drawn_rect = *rect;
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

static DrawObjectFunction g_draw_object_function;

void set_draw_object_function(DrawObjectFunction function) { g_draw_object_function = function; }

int draw_object(FigureObject *object, int phase, const DrawShape *shape, DrawContext *context) {
    if (g_draw_object_function) return g_draw_object_function(object, phase, shape, context);
    if (!object) return 0;
    if (phase != DRAW_PHASE_ASK) return 1;
    if (is_macro_object(object) || is_expression_object(object) || is_action_object(object)) return 0;
    if (is_number_object(object) && !is_slider_object(object) && !is_text_object(object)) return 0;
    return 1;
}
