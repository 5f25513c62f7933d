// Pick filters of the pointer-type tools and the style tools' change (see
// pick_filters.h).
#include "core/tools/pick_filters.h"

#include "core/model/action_interpreter.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/figure.h"
#include "core/model/figure_tools.h"
#include "core/model/object_accessors.h"
#include "core/graph/kind_rows.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/timers.h"
#include "core/tools/pointer_engine.h"

// The number an object shows: itself when it is one, else the number a
// label displays.
static FigureObject *shown_number(FigureObject *object) {
    // The result starts null, so it stays null for a non-number that is not a glued text and for a
    // label whose displayed number is not found; every caller checks for null.
    if (is_number_object(object)) return object;
    FigureObject *number = nullptr;
    if (object->kind == KIND_TEXT_GLUE) get_displayed_number(object, &number);
    return number;
}

// The fallback filter of get_tool_pick_filter: it accepts any present figure and object and
// ignores the modifiers.
int filter_any_object(Figure *figure, FigureObject *object, int modifiers) { return figure && object ? 1 : 0; }

int filter_unlocked(Figure *figure, FigureObject *object, int modifiers) {
    if (!figure || !object) return 0;
    // An edit-locked object is refused only while the figure's edit lock is active; with the lock
    // off it passes this step.
    if (is_edit_lock_active(figure) && is_object_edit_locked(figure, object)) return 0;
    // Under player restrictions a free text zone is refused; every other kind passes.
    return figure->modes.player_restrictions && object->kind == KIND_TEXT_FREE_TEXT_ZONE ? 0 : 1;
}

int filter_animatable(Figure *figure, FigureObject *object, int modifiers) {
    if (!figure || !object) return 0;
    // An object already flagged animated passes even when is_object_animatable would refuse it.
    return (object->flags & STATE_ANIMATED) || is_object_animatable(figure, object) ? 1 : 0;
}

int filter_timer(Figure *figure, FigureObject *object, int modifiers) {
    if (!figure || !object) return 0;
    FigureObject *number = shown_number(object);
    // Through shown_number, a label showing a timer is accepted as well as the timer itself.
    return number && is_timer_object(number) ? 1 : 0;
}

int filter_lockable(Figure *figure, FigureObject *object, int modifiers) {
    return can_choose_lockable(figure, object);
}

int filter_movable(Figure *figure, FigureObject *object, int modifiers) {
    return can_choose_movable(figure, object);
}

int filter_free_number(Figure *figure, FigureObject *object, int modifiers) {
    if (!figure || !object) return 0;
    FigureObject *number = shown_number(object);
    // Timers count as free numbers here, so the increment tool can choose them or a label showing
    // them.
    return number && (is_free_number(number) || is_timer_object(number)) ? 1 : 0;
}

int filter_valuable(Figure *figure, FigureObject *object, int modifiers) {
    if (!figure || !object) return 0;
    // Free numbers and timers, or labels showing them, pass first; value-box kinds pass next; only
    // then is a glued text examined by its parent.
    if (filter_free_number(figure, object, modifiers)) return 1;
    if (kind_has_behaviour(object->kind, KIND_VALUE_BOX)) return 1;
    // A glued text showing a number or an expression.
    if (object->kind != KIND_TEXT_GLUE) return 0;
    // The label must have exactly one present parent; a glued text with several parents is
    // refused.
    if (object->parent_count != 1 || !object->parents || !object->parents[0]) return 0;
    FigureObject *parent = object->parents[0];
    if (is_expression_object(parent)) return 1;
    // The label stands for its number, which the valuate action takes only
    // when it can set it: a measured or computed number would be chosen and
    // then left out of the action.
    return is_number_object(parent) && !is_slider_object(parent) && can_choose_valuable(figure, parent) ? 1 : 0;
}

int filter_pulsable(Figure *figure, FigureObject *object, int modifiers) {
    return can_choose_pulsable(figure, object);
}

int filter_container(Figure *figure, FigureObject *object, int modifiers) {
    return can_choose_container(figure, object);
}

// Passes only with at least one parent, every one present and a free point. For example, a
// triangle on three free points passes, but one vertex built on a line refuses it.
static int has_only_free_point_parents(const FigureObject *object) {
    if (object->parent_count <= 0 || !object->parents) return 0;
    for (int i = 0; i < object->parent_count; ++i)
        if (!object->parents[i] || object->parents[i]->kind != KIND_POINT_FREE) return 0;
    return 1;
}

int filter_polygon_of_free_points(Figure *figure, FigureObject *object, int modifiers) {
    if (!figure || !object) return 0;
    // Only these two polygon kinds qualify, and only when all their parents are free points.
    if (object->kind != KIND_POLYGON_BY_N_POINTS && object->kind != KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT)
        return 0;
    return has_only_free_point_parents(object);
}

int filter_template_candidate(Figure *figure, FigureObject *object, int modifiers) {
    if (!figure || !object) return 0;
    // Attached media and 3D models are judged by their own parents; every other kind goes to the
    // polygon test.
    if (object->kind == KIND_MEDIA_ATTACHED || object->kind == KIND_MODEL3_ATTACHED)
        return has_only_free_point_parents(object);
    return filter_polygon_of_free_points(figure, object, modifiers);
}

int filter_score_candidate(Figure *figure, FigureObject *object, int modifiers) {
    if (!figure || !object) return 0;
    FigureObject *number = shown_number(object);
    // A glued text that shows no number falls back to its last number parent; boolean numbers are
    // refused either way.
    if (!number && object->kind == KIND_TEXT_GLUE) get_last_number_parent(object, &number);
    return number && !is_boolean_number(number) ? 1 : 0;
}

// The style and the mask of the object; 0 when the style cannot be read.
static int read_style(Figure *figure, FigureObject *object, StyleAttributes *style, int *mask) {
    *mask = 0;
    // On failure the mask stays 0 and the filters refuse the object; style is only valid when 1 is
    // returned.
    if (!figure || !object || !get_object_style(object, figure, style)) return 0;
    get_object_style_mask(object, figure, mask);
    return 1;
}

int filter_point_shape_differs(Figure *figure, FigureObject *object, int modifiers) {
    StyleAttributes style;
    int mask = 0;
    // An object whose mask lacks the point shape attribute is refused. One already showing the
    // tool's shape is refused too, so a click changes something.
    if (!read_style(figure, object, &style, &mask) || !(mask & STYLE_POINT_SHAPE)) return 0;
    return style.point_shape != figure->tool_parameters.point_shape ? 1 : 0;
}

int filter_pen_size_differs(Figure *figure, FigureObject *object, int modifiers) {
    StyleAttributes style;
    int mask = 0;
    if (!read_style(figure, object, &style, &mask) || !(mask & STYLE_PEN_SIZE)) return 0;
    return style.pen_size != figure->tool_parameters.pen_size ? 1 : 0;
}

// The tool's colour (when its switch is set) or opacity (when set) differs
// from the colour; with neither set nothing differs.
static int colour_differs(const Figure *figure, const double colour[4]) {
    const ToolParameters *t = &figure->tool_parameters;
    // RGB is compared only when switch 0 is set and opacity only when switch 1 is set. For
    // example, switches {1,0}, a tool colour of (1,0,0,0.5) and an object of (1,0,0,1) give 0,
    // because the RGB matches and opacity is not compared.
    if (t->color_switches[0] && (colour[0] != t->color[0] || colour[1] != t->color[1] || colour[2] != t->color[2]))
        return 1;
    return t->color_switches[1] && colour[3] != t->color[3] ? 1 : 0;
}

int filter_pen_colour_differs(Figure *figure, FigureObject *object, int modifiers) {
    StyleAttributes style;
    int mask = 0;
    if (!read_style(figure, object, &style, &mask) || !(mask & STYLE_PEN_COLOR)) return 0;
    return colour_differs(figure, style.pen_color);
}

int filter_fill_differs(Figure *figure, FigureObject *object, int modifiers) {
    StyleAttributes style;
    int mask = 0;
    if (!read_style(figure, object, &style, &mask) || !(mask & STYLE_FILL_COLOR)) return 0;
    // An unfilled object always differs, because applying the tool fills it.
    if (!style.filled) return 1;
    // Ctrl with a removable fill (STYLE_FILLED in the mask) accepts, since apply_style_tool will
    // then remove the fill. This test reads the modifiers argument, while apply_style_tool reads
    // the press modifiers.
    if ((modifiers & POINTER_MODIFIER_CTRL) && (mask & STYLE_FILLED)) return 1;
    return colour_differs(figure, style.fill_color);
}

struct ToolFilterRow {
    int tool;
    PickFilter filter;
};

// Tools missing from this table get filter_any_object. The lookup scans in order, so the first row
// with a tool id wins.
static const ToolFilterRow TOOL_FILTERS[] = {
    {TOOL_POINTER, filter_any_object},
    {TOOL_DELETE, filter_any_object},
    {TOOL_DELETE_UNLOCKED, filter_unlocked},
    {TOOL_CHOOSE, filter_any_object},
    {TOOL_ANIMATED_CHOOSE, filter_animatable},
    {TOOL_TIMER_CHOOSE, filter_timer},
    {TOOL_EDITLOCK_CHOOSE, filter_lockable},
    {TOOL_MOVELOCK_CHOOSE, filter_lockable},
    {TOOL_MOVABLE_CHOOSE, filter_movable},
    {TOOL_VALUABLE_CHOOSE, filter_valuable},
    {TOOL_INCREMENT_CHOOSE, filter_free_number},
    {TOOL_PULSE_CHOOSE, filter_pulsable},
    {TOOL_CONTAINER_CHOOSE, filter_container},
    {TOOL_MASK, filter_any_object},
    {TOOL_MASK_UNLOCKED, filter_unlocked},
    {TOOL_LOCK_MOVE, filter_lockable},
    {TOOL_LOCK_EDIT, filter_lockable},
    {TOOL_ANIMATE, filter_animatable},
    {TOOL_BLOCK_PATTERN, filter_polygon_of_free_points},
    {TOOL_TANGRAM_BLOCK, filter_polygon_of_free_points},
    {TOOL_TEMPLATE, filter_template_candidate},
    {TOOL_FREEZETIMER, filter_timer},
    {TOOL_SELECT_SCORE, filter_score_candidate},
    {TOOL_SET_POINT_SHAPE, filter_point_shape_differs},
    {TOOL_SET_PEN_SIZE, filter_pen_size_differs},
    {TOOL_SET_PEN_COLOR, filter_pen_colour_differs},
    {TOOL_SET_FILL_COLOR, filter_fill_differs},
};

PickFilter get_tool_pick_filter(int tool) {
    for (const ToolFilterRow &row : TOOL_FILTERS)
        if (row.tool == tool) return row.filter;
    return filter_any_object;
}

int passes_tool_pick_filter(Figure *figure, FigureObject *object, int modifiers) {
    // Polygon edges are refused before the current tool's filter is consulted.
    if (!figure || !object || object->kind == KIND_LINE_EDGE_OF_POLYGON) return 0;
    return get_tool_pick_filter(figure->current_tool)(figure, object, modifiers);
}

static void take_tool_colour(const ToolParameters *t, double colour[4]) {
    // Only the switched channels are copied, matching what colour_differs compares, so an accepted
    // object ends up equal on those channels.
    if (t->color_switches[0])
        for (int i = 0; i < 3; ++i) colour[i] = t->color[i];
    if (t->color_switches[1]) colour[3] = t->color[3];
}

int apply_style_tool(Figure *figure, FigureObject *object) {
    StyleAttributes style;
    int mask = 0;
    if (!read_style(figure, object, &style, &mask)) return 0;
    // Drawing adds display flags to what it reads; the stored style has none.
    style.display_flags = 0;
    const ToolParameters *t = &figure->tool_parameters;
    // For any tool other than the four style tools, the read style, with its display flags
    // cleared, is written back unchanged and 1 is still returned.
    switch (figure->current_tool) {
    case TOOL_SET_POINT_SHAPE: style.point_shape = t->point_shape; break;
    case TOOL_SET_PEN_SIZE: style.pen_size = t->pen_size; break;
    case TOOL_SET_PEN_COLOR: take_tool_colour(t, style.pen_color); break;
    case TOOL_SET_FILL_COLOR:
        // Ctrl at the press on a filled object with a removable fill clears the fill and leaves
        // its colour. Otherwise the object is filled and the switched channels are taken from the
        // tool, so an unfilled object becomes filled with the tool's colour.
        if ((mask & STYLE_FILLED) && style.filled && (figure->pointer.press_modifiers & POINTER_MODIFIER_CTRL)) {
            style.filled = 0;
        } else {
            style.filled = 1;
            take_tool_colour(t, style.fill_color);
        }
        break;
    default: break;
    }
    // The style is written back even when no field changed, for example after a Ctrl press on an
    // object with no removable fill.
    set_object_style(figure, &style, object);
    return 1;
}
