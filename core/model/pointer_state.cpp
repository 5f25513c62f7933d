// The pointer engine's records' own resets (see pointer_state.h).
#include "core/model/pointer_state.h"

#include "core/base/core_memory.h"
#include "core/base/figure_records.h"
#include "core/base/pointer_records.h"
#include "core/model/drag_sets.h"
#include "core/model/hover_description.h"
#include "core/model/object_state.h"
#include "core/graph/object_queries.h"

// Highlight defaults the view draws with.
static const int HIGHLIGHT_POINT_SHAPE = 7;
// Four components each, copied one by one into the highlight style's pen and fill colours by
// reset_hover_description.
static const double HIGHLIGHT_PEN[4] = {0.5, 0.5, 0.5, 1.0};
static const double HIGHLIGHT_FILL[4] = {0.7, 0.7, 0.7, 1.0};

int clear_drag_state(Figure *figure) {
    if (!figure) return 0;
    // The cache is freed from the pieces set's own count and objects, so this must run before that
    // set is released.
    free_drag_state_cache(figure->drag.pieces.count, figure->drag.pieces.objects);
    release_drag_set(&figure->drag.moved);
    release_drag_set(&figure->drag.rotation);
    release_drag_set(&figure->drag.templates);
    release_drag_set(&figure->drag.pieces);
    clear_hover_info(figure);
    reset_hover_description(figure);
    // The whole drag record is zeroed after the releases, clearing the widget press fields as well
    // as any pointers left in the released sets.
    zero_block(sizeof figure->drag, &figure->drag);
    return 1;
}

int clear_pointer_display(PointerDisplay *display) {
    if (!display) return 0;
    // Each anchored label's text is freed before the array holding those pointers. The final
    // zeroing leaves no freed pointer behind.
    release_block(display->hint_key);
    release_block(display->guide_segments);
    for (int i = 0; i < display->anchored_count && display->anchored; ++i) release_block(display->anchored[i].text);
    release_block(display->anchored);
    zero_block(sizeof *display, display);
    return 1;
}

int forget_pointer_display_object(PointerDisplay *display, const FigureObject *object) {
    if (!display || !object) return 0;
    // Anchored labels keep their text and lose only their anchor. Six widget references are then
    // cleared; the function returns 0 only for a missing display or object.
    for (int i = 0; i < display->anchored_count && display->anchored; ++i)
        if (display->anchored[i].anchor == object) display->anchored[i].anchor = nullptr;
    FigureObject **references[] = {&display->pressed_calculator, &display->hovered_slider, &display->pressed_slider,
                                   &display->hovered_mcq, &display->pressed_mcq, &display->pressed_button};
    for (FigureObject **reference : references)
        if (*reference == object) *reference = nullptr;
    return 1;
}

int reset_pointer_state(Figure *figure, int keep) {
    if (!figure) return 0;
    clear_hover_info(figure);
    // The whole pointer record is copied first, so the four kept fields can be restored after the
    // zeroing.
    PointerState kept = figure->pointer;
    zero_block(sizeof figure->pointer, &figure->pointer);
    if (keep) {
        figure->pointer.x = kept.x;
        figure->pointer.y = kept.y;
        figure->pointer.has_position = kept.has_position;
        figure->pointer.modifiers = kept.modifiers;
    }
    figure->pointer.cursor = CURSOR_DEFAULT;
    figure->pointer.calculator_part = 0;
    // The pressed flag was just zeroed, so this call only clears the pressed widgets in the
    // display.
    show_pressed_widget(figure);
    forget_hovered_widgets(figure);
    return 1;
}

int reset_hover_description(Figure *figure) {
    if (!figure) return 0;
    PointerDisplay *d = &figure->display;
    // Unlike clear_pointer_display, this resets the pointers after freeing them and leaves the
    // widget fields alone, so a second call frees nothing twice.
    release_block(d->hint_key);
    release_block(d->guide_segments);
    for (int i = 0; i < d->anchored_count && d->anchored; ++i) release_block(d->anchored[i].text);
    release_block(d->anchored);
    d->hint_key = nullptr;
    d->guide_segments = nullptr;
    d->anchored = nullptr;
    d->point_count = d->segment_count = d->guide_point_count = d->guide_segment_count = 0;
    d->anchored_count = 0;
    d->quad_present = d->quad_filled = d->tube_present = 0;
    d->hint_centre = {0.0, 0.0};
    d->hint_width = d->hint_height = 0.0;
    d->tube_radius = 0.0;
    // The style is zeroed first and then given the highlight defaults: point shape 7, pen size 1
    // and the grey pen and fill.
    zero_block(sizeof d->style, &d->style);
    d->style.point_shape = HIGHLIGHT_POINT_SHAPE;
    d->style.pen_size = 1;
    for (int i = 0; i < 4; ++i) {
        d->style.pen_color[i] = HIGHLIGHT_PEN[i];
        d->style.fill_color[i] = HIGHLIGHT_FILL[i];
    }
    return 1;
}

int show_pressed_widget(Figure *figure) {
    if (!figure) return 0;
    PointerDisplay *d = &figure->display;
    // Every pressed widget is cleared first. With no press, no widget object or an unknown part,
    // the display shows nothing pressed.
    d->pressed_button = nullptr;
    d->pressed_calculator = nullptr;
    d->pressed_calculator_part = d->pressed_calculator_state = 0;
    d->pressed_slider = nullptr;
    d->pressed_slider_part = d->pressed_slider_state = 0;
    d->pressed_mcq = nullptr;
    d->pressed_mcq_part = d->pressed_mcq_response = d->pressed_mcq_state = 0;
    const DragState &drag = figure->drag;
    if (!figure->pointer.pressed || !drag.widget_object) return 1;
    // The on-part flag is normalised to 0 or 1. A button is shown only while the pointer is on it;
    // the other widgets are shown either way, with that flag as their state.
    const int on_part = drag.widget_on_part ? 1 : 0;
    switch (drag.widget_part) {
    case WIDGET_BUTTON:
        if (on_part) d->pressed_button = drag.widget_object;
        break;
    case WIDGET_CALCULATOR_KEY:
        d->pressed_calculator = drag.widget_object;
        d->pressed_calculator_part = drag.widget_index;
        d->pressed_calculator_state = on_part;
        break;
    case WIDGET_SLIDER_THUMB:
        d->pressed_slider = drag.widget_object;
        d->pressed_slider_part = 1;  // the thumb
        d->pressed_slider_state = on_part;
        break;
    case WIDGET_MCQ_ANSWER:
        // The answer's text area: its check box takes the same look.
        d->pressed_mcq = drag.widget_object;
        d->pressed_mcq_part = 2;
        d->pressed_mcq_response = drag.widget_index;
        d->pressed_mcq_state = on_part;
        break;
    default:
        break;
    }
    return 1;
}

int show_hovered_widget(Figure *figure, FigureObject *object, int part_type, int response) {
    if (!figure) return 0;
    PointerDisplay *d = &figure->display;
    // An object that is neither a slider nor a question changes nothing. Setting one kind leaves
    // the other kind's hovered entry in place.
    if (is_slider_object(object)) {
        d->hovered_slider = object;
        d->hovered_slider_part = part_type;
    } else if (is_mcq_object(object)) {
        d->hovered_mcq = object;
        d->hovered_mcq_part = part_type;
        d->hovered_mcq_response = response;
    }
    return 1;
}

int forget_hovered_widgets(Figure *figure) {
    if (!figure) return 0;
    PointerDisplay *d = &figure->display;
    d->hovered_slider = nullptr;
    d->hovered_slider_part = 0;
    d->hovered_mcq = nullptr;
    d->hovered_mcq_part = d->hovered_mcq_response = 0;
    d->hovered_calculator_part = 0;
    return 1;
}
