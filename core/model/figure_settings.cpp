// Figure-wide modes, view transform, active layer, selection-set entries and
// the figure's score. The modes are plain switches of the Figure record; the
// view setters keep the pointer on its screen pixel across a change.
#include "core/model/figure_settings.h"

#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_services.h"
#include "core/model/figure_tools.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/model/pointer_state.h"
#include "core/model/selection_sets.h"
#include "core/model/text_editing.h"
#include "core/objects/action_tables.h"
#include "core/objects/number_objects.h"

#include <math.h>
#include <string.h>


// Replays the last pointer move at the stored pixel with the stored modifiers. It returns 0 when
// the pointer has never had a position, else the pointer engine's answer. The refresh flag is
// raised before the call so that the engine sees it during the replay.
static int rerun_pointer_move(Figure *figure) {
    if (!figure->pointer.has_position) return 0;
    figure->pointer.refresh = 1;
    return get_figure_tool_hooks()->pointer_engine_move(figure, figure->pointer.modifiers, figure->pointer.x, figure->pointer.y);
}

// ---------------------------------------------------------------------------
// Modes.

static int store_switch(Figure *figure, int *field, int value) {
    // Any nonzero value is stored as 1, so 5 and -1 both give 1; a mode set through here therefore
    // holds only 0 or 1.
    if (!figure) return 0;
    *field = value ? 1 : 0;
    return 1;
}

int set_figure_animation_mode(Figure *figure, int value) {
    return figure ? store_switch(figure, &figure->animation_mode, value) : 0;
}

int set_figure_timer_mode(Figure *figure, int value) {
    return figure ? store_switch(figure, &figure->timer_mode, value) : 0;
}

int set_figure_pickinterior_mode(Figure *figure, int value) {
    // Unlike the switches, this value is stored as given, so it is checked against
    // PICK_INTERIOR_NONE..PICK_INTERIOR_TOP instead. For example, 3 or -1 is refused and the
    // stored mode stays as it was.
    if (!figure || value < PICK_INTERIOR_NONE || value > PICK_INTERIOR_TOP) return 0;
    figure->modes.pick_interior = value;
    return 1;
}

// Each expansion defines one public setter that stores into one member of figure->modes through
// store_switch, and answers 0 for a null figure.
#define MODE_SWITCH_SETTER(name, field)                                            \
    int name(Figure *figure, int value) {                                          \
        return figure ? store_switch(figure, &figure->modes.field, value) : 0;     \
    }

MODE_SWITCH_SETTER(set_figure_pickhollow_mode, pick_hollow)
MODE_SWITCH_SETTER(set_figure_freerotation_mode, free_rotation)
MODE_SWITCH_SETTER(set_figure_blockmagnetization_mode, block_magnetization)
MODE_SWITCH_SETTER(set_figure_displaytooltip_mode, display_tooltip)
MODE_SWITCH_SETTER(set_figure_selectionrect_mode, selection_rect)
MODE_SWITCH_SETTER(set_figure_dragfigure_mode, drag_figure)
MODE_SWITCH_SETTER(set_figure_edittext_oneclick_mode, edit_text_one_click)
MODE_SWITCH_SETTER(set_figure_uncheck_qcmbutton_onclick_mode, uncheck_mcq_button_on_click)
MODE_SWITCH_SETTER(set_figure_move_lock_active_mode, move_lock_active)
MODE_SWITCH_SETTER(set_figure_edit_lock_active_mode, edit_lock_active)

int set_figure_calc_modes(const int pair[2], Figure *figure) {
    // Both halves are brought to 0 or 1 before anything reads them. Without a calculator object
    // the modes are only stored; show_tool_calculator applies them when the calculator tool next
    // shows one.
    if (!pair || !figure) return 0;
    figure->modes.calc_toggle_button = pair[0] ? 1 : 0;
    figure->modes.calc_values_in_expressions = pair[1] ? 1 : 0;
    if (figure->calculator_object) {
        apply_calculator_modes(figure->calculator_object, figure);
        // Replayed so that hover and cursor follow the calculator's changed configuration.
        rerun_pointer_move(figure);
    }
    return 1;
}

int get_figure_calc_modes(int out_pair[2], Figure *figure) {
    // Both outputs are cleared before the checks, so a caller that ignores the 0 answer still
    // reads 0, 0.
    if (out_pair) out_pair[0] = out_pair[1] = 0;
    if (!out_pair || !figure) return 0;
    out_pair[0] = figure->modes.calc_toggle_button;
    out_pair[1] = figure->modes.calc_values_in_expressions;
    return 1;
}

// The statements of the view text that store the modes.
struct ModeStatement {
    // Matched with strcmp, so the match is exact and case-sensitive.
    const char *name;
    // Null only for the two calculator halves, which go through set_figure_calc_modes instead of a
    // one-value setter.
    int (*setter)(Figure *figure, int value);
    int calc_half;                       // 0 or 1 for the calculator pair, else -1
    // In each row exactly one of field and mode_field is non-null: field for the two modes held
    // directly on Figure, mode_field for those inside FigureModes. The getter reads whichever one
    // is set.
    int Figure::*field;
    int FigureModes::*mode_field;
};

static const ModeStatement kModeStatements[] = {
    {"set_animation_mode", set_figure_animation_mode, -1, &Figure::animation_mode, nullptr},
    {"set_timer_mode", set_figure_timer_mode, -1, &Figure::timer_mode, nullptr},
    {"set_pickinterior_mode", set_figure_pickinterior_mode, -1, nullptr, &FigureModes::pick_interior},
    {"set_pickhollow_mode", set_figure_pickhollow_mode, -1, nullptr, &FigureModes::pick_hollow},
    {"set_freerotation_mode", set_figure_freerotation_mode, -1, nullptr, &FigureModes::free_rotation},
    {"set_blockmagnetization_mode", set_figure_blockmagnetization_mode, -1, nullptr,
     &FigureModes::block_magnetization},
    {"set_displaytooltip_mode", set_figure_displaytooltip_mode, -1, nullptr, &FigureModes::display_tooltip},
    {"set_selectionrect_mode", set_figure_selectionrect_mode, -1, nullptr, &FigureModes::selection_rect},
    {"set_dragfigure_mode", set_figure_dragfigure_mode, -1, nullptr, &FigureModes::drag_figure},
    {"set_edittext_oneclick_mode", set_figure_edittext_oneclick_mode, -1, nullptr,
     &FigureModes::edit_text_one_click},
    {"set_uncheck_qcmbutton_onclick_mode", set_figure_uncheck_qcmbutton_onclick_mode, -1, nullptr,
     &FigureModes::uncheck_mcq_button_on_click},
    {"set_move_lock_active_mode", set_figure_move_lock_active_mode, -1, nullptr, &FigureModes::move_lock_active},
    {"set_edit_lock_active_mode", set_figure_edit_lock_active_mode, -1, nullptr, &FigureModes::edit_lock_active},
    {"set_calc_exp_togglebtn_mode", nullptr, 0, nullptr, &FigureModes::calc_toggle_button},
    {"set_calc_exp_dpyvalues_mode", nullptr, 1, nullptr, &FigureModes::calc_values_in_expressions},
};

// A linear search over the table. A null or unknown name gives null, which both by-statement
// functions turn into 0.
static const ModeStatement *find_mode_statement(const char *name) {
    if (!name) return nullptr;
    for (const ModeStatement &statement : kModeStatements)
        if (strcmp(statement.name, name) == 0) return &statement;
    return nullptr;
}

int set_figure_mode_by_statement(Figure *figure, const char *statement, int value) {
    const ModeStatement *entry = find_mode_statement(statement);
    if (!figure || !entry) return 0;
    if (entry->setter) return entry->setter(figure, value);
    // The half not named keeps its stored value. Example: stored {1, 0} and
    // "set_calc_exp_dpyvalues_mode" with value 5 gives pair {1, 5}, which set_figure_calc_modes
    // stores as {1, 1}. Rows with a setter carry calc_half -1 and never reach this index.
    int pair[2] = {figure->modes.calc_toggle_button, figure->modes.calc_values_in_expressions};
    pair[entry->calc_half] = value;
    return set_figure_calc_modes(pair, figure);
}

int get_figure_mode_by_statement(Figure *figure, const char *statement, int *out_value) {
    if (out_value) *out_value = 0;
    const ModeStatement *entry = find_mode_statement(statement);
    // Because *out_value is zeroed first, an unknown name or a null figure answers 0 with the
    // output at 0.
    if (!figure || !entry || !out_value) return 0;
    *out_value = entry->field ? figure->*(entry->field) : figure->modes.*(entry->mode_field);
    return 1;
}

// ---------------------------------------------------------------------------
// View transform.

// After a change of origin or zoom: the pixel at which the old transform
// showed the pointer's figure position goes through the conversion again, so
// that the pointer keeps its screen place and gets its new figure position.
static void refresh_pointer_after_view_change(Figure *figure, int old_origin_x, int old_origin_y,
                                              double old_zoom) {
    // With no known pointer position there is no screen pixel to keep, so nothing changes.
    if (!figure->pointer.has_position) return;
    double sx = old_zoom * figure->pixels_per_cm_x;
    double sy = old_zoom * figure->pixels_per_cm_y;
    // Example: old zoom 2 and 40 pixels per cm give sx = 80. With old origin x 100 and pointer at
    // 1.5 cm, px = 220. With the y flip, old origin y 300, sy 80 and pointer at 1 cm, py = 220.
    double px = old_origin_x + sx * figure->last_pointer_cm.x;
    double py = figure->y_flip ? old_origin_y - sy * figure->last_pointer_cm.y
                               : old_origin_y + sy * figure->last_pointer_cm.y;
    int x = 0;
    int y = 0;
    // Rounded: the position came from a whole pixel, and truncation would let
    // rounding errors walk the pointer one pixel per change.
    if (!screen_to_figure_pixel(&x, figure, &y, (int)floor(px + 0.5), (int)floor(py + 0.5))) return;
    // When the conversion fails, the stored pixel stays as it was and no replay happens.
    figure->pointer.x = x;
    figure->pointer.y = y;
    rerun_pointer_move(figure);
}

int set_figure_origin(Figure *figure, int x, int y) {
    if (!figure) return 0;
    // The old origin is saved before the overwrite because the refresh rebuilds the pointer's
    // pixel from the old transform. The zoom passed is the current one, since it does not change
    // here.
    int old_x = figure->origin_x;
    int old_y = figure->origin_y;
    figure->origin_x = x;
    figure->origin_y = y;
    refresh_pointer_after_view_change(figure, old_x, old_y, figure->zoom);
    return 1;
}

int get_figure_origin(int *out_x, Figure *figure, int *out_y) {
    if (out_x) *out_x = 0;
    if (out_y) *out_y = 0;
    if (!out_x || !figure || !out_y) return 0;
    *out_x = figure->origin_x;
    *out_y = figure->origin_y;
    return 1;
}

int set_figure_scale(Figure *figure, double zoom) {
    // Written as a negated range test so that a NaN zoom, for which both comparisons are false, is
    // refused too. A refused zoom leaves the view and the pointer untouched.
    if (!figure || !(zoom >= MINIMUM_FIGURE_ZOOM && zoom <= MAXIMUM_FIGURE_ZOOM)) return 0;
    double old_zoom = figure->zoom;
    figure->zoom = zoom;
    // The origin has not changed, so the current origin together with the old zoom describes the
    // old transform.
    refresh_pointer_after_view_change(figure, figure->origin_x, figure->origin_y, old_zoom);
    return 1;
}

int get_figure_scale(Figure *figure, double *out_zoom) {
    if (out_zoom) *out_zoom = 0.0;
    if (!figure || !out_zoom) return 0;
    *out_zoom = figure->zoom;
    return 1;
}

int set_figure_size(Figure *figure, int width, int height) {
    // A zero width or height is accepted. A size change does not move the pointer, so there is no
    // refresh here.
    if (!figure || width < 0 || height < 0) return 0;
    figure->width = width;
    figure->height = height;
    return 1;
}

int get_figure_size(Figure *figure, int *out_width, int *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    if (!figure || !out_width || !out_height) return 0;
    *out_width = figure->width;
    *out_height = figure->height;
    return 1;
}

int get_figure_pixels_per_cm(Figure *figure, double *out_x, double *out_y) {
    if (out_x) *out_x = 0.0;
    if (out_y) *out_y = 0.0;
    if (!figure || !out_x || !out_y) return 0;
    *out_x = figure->pixels_per_cm_x;
    *out_y = figure->pixels_per_cm_y;
    return 1;
}

// Example: 1.7 gives 1.0, 0.3 stays 0.3, and -0.2 gives 0.0.
static double clamp_unit(double value) {
    if (!(value > 0.0)) return 0.0;  // also a value that is not a number
    return value > 1.0 ? 1.0 : value;
}

int set_figure_backcolor(double red, double green, double blue, double alpha, Figure *figure) {
    if (!figure) return 0;
    figure->back_color[0] = clamp_unit(red);
    figure->back_color[1] = clamp_unit(green);
    figure->back_color[2] = clamp_unit(blue);
    figure->back_color[3] = clamp_unit(alpha);
    return 1;
}

int get_figure_backcolor(Figure *figure, double out_rgba[4]) {
    if (out_rgba) out_rgba[0] = out_rgba[1] = out_rgba[2] = out_rgba[3] = 0.0;
    if (!figure || !out_rgba) return 0;
    for (int i = 0; i < 4; ++i) out_rgba[i] = figure->back_color[i];
    return 1;
}

int set_figure_grid_step(Figure *figure, double step) {
    if (!figure) return 0;
    // Infinity and NaN fail the test along with 0 and negatives. For example, 0, -1 or an infinite
    // step all store 0.5, while 0.25 is kept.
    figure->grid_step = step > 0.0 && isfinite(step) ? step : 0.5;
    return 1;
}

int get_figure_grid_step(Figure *figure, double *out_step) {
    if (out_step) *out_step = 0.0;
    if (!figure || !out_step) return 0;
    *out_step = figure->grid_step;
    return 1;
}

// ---------------------------------------------------------------------------
// Layers.

int clear_figure_layers(Figure *figure) {
    if (!figure) return 0;
    // The draw order is invalidated before the table is freed. Zeroing the count and the room
    // leaves a table that later additions treat as empty.
    invalidate_layer_draw_order(figure);
    release_block(figure->layers);
    figure->layers = nullptr;
    figure->layer_count = 0;
    figure->layer_room = 0;
    return 1;
}

int set_figure_active_layer(Figure *figure, int layer_id) {
    if (!figure) return 0;
    int changed = 0;
    // activate_layer reports whether the layer was activated and, in changed, whether the active
    // layer actually moved.
    int activated = activate_layer(figure, layer_id, &changed);
    // Reselecting the layer that is already active returns at once, keeping the text edit, drag
    // and hover state.
    if (activated && !changed) return 1;
    commit_text_edit(figure);
    end_text_edit(figure);
    reset_pointer_state(figure, 1);
    clear_drag_state(figure);
    figure->modes.hover_delay_elapsed = 0;
    int tool = figure->current_tool;
    // A one-shot tool other than these three falls back to the pointer tool, so it does not stay
    // armed on the new layer.
    if (figure->tool_parameters.one_shot && tool != TOOL_POINTER && tool != TOOL_SELECT_SCORE &&
        tool != TOOL_NUMBER_COPY)
        select_figure_tool(figure, TOOL_POINTER, nullptr);
    // The state above is reset whether or not activation succeeded; the answer reports only the
    // activation.
    return activated ? 1 : 0;
}

int get_figure_active_layer(Figure *figure, int *out_id) {
    if (out_id) *out_id = 0;
    if (!figure || !out_id) return 0;
    // The answer is get_active_layer's, and *out_id stays 0 when it finds none.
    return get_active_layer(figure, out_id);
}

// ---------------------------------------------------------------------------
// Selection-set entries.

static FigureObject *selection_set_object(Figure *figure, int index) {
    // Negative indices, indices at or past the count, and a missing array all give null; every
    // index-based entry point then answers 0.
    if (!figure || index < 0 || index >= figure->selection.count || !figure->selection.objects) return nullptr;
    return figure->selection.objects[index];
}

int fill_selection_set_with_selected(Figure *figure) {
    // The set holds the objects that pass filter_selected_visible, and the answer is
    // select_objects_by_filter's.
    return select_objects_by_filter(figure, filter_selected_visible);
}

int fill_selection_set_at_pixel(Figure *figure, int pixel_x, int pixel_y) {
    if (!figure) return 0;
    int x = 0, y = 0;
    // Only an answer of exactly 1 counts as a hit on the page.
    if (screen_to_figure_pixel(&x, figure, &y, pixel_x, pixel_y) != 1) {
        // The set is emptied so that later reads by index find nothing, rather than the entries of
        // an earlier fill.
        clear_selection_set(figure);
        return 0;
    }
    return select_objects_at_point(figure, x, y);
}

int get_selection_set_count(Figure *figure, int *out_count) {
    if (out_count) *out_count = 0;
    if (!figure || !out_count) return 0;
    *out_count = figure->selection.count;
    return 1;
}

int copy_object_layer_ids(const FigureObject *object, int *out_count, int **out_ids) {
    if (out_count) *out_count = 0;
    if (out_ids) *out_ids = nullptr;
    if (!object || !out_count || !out_ids) return 0;
    // An object with no layers is a success with count 0 and null ids, so no block is allocated.
    if (object->layer_count <= 0 || !object->layer_ids) return 1;
    // The copy is the object's layer_count ints. A failed allocation answers 0 with both outputs
    // still cleared.
    int *ids = static_cast<int *>(allocate_copy(object->layer_ids, sizeof(int) * (size_t)object->layer_count));
    if (!ids) return 0;
    *out_ids = ids;
    *out_count = object->layer_count;
    return 1;
}

int get_selection_set_object_layers(int *out_count, Figure *figure, int index, int **out_ids) {
    if (out_count) *out_count = 0;
    if (out_ids) *out_ids = nullptr;
    // The outputs are cleared first, so an index outside the set returns 0 with count 0 and null
    // ids.
    FigureObject *object = selection_set_object(figure, index);
    if (!object) return 0;
    return copy_object_layer_ids(object, out_count, out_ids);
}

int mark_selection_set_object_selected(Figure *figure, int index) {
    FigureObject *object = selection_set_object(figure, index);
    if (!object) return 0;
    // The answer is set_object_selected's for that entry.
    return set_object_selected(figure, object, 1);
}

// The first action object among the dependants of a number.
static FigureObject *number_action(FigureObject *number) {
    // Dependants are scanned in their stored order and null entries are skipped, so the first
    // action object found wins.
    for (int i = 0; i < number->dependant_count; ++i) {
        FigureObject *action = number->dependants[i];
        if (action && action->kind == KIND_ACTION) return action;
    }
    return nullptr;
}

int run_selection_set_object_event(Figure *figure, int index, const char *event) {
    FigureObject *object = selection_set_object(figure, index);
    if (!object || !event) return 0;
    // Only an object with number data is redirected. A number with no action dependant is tested
    // as itself below.
    if (get_number_data(object)) {
        if (FigureObject *action = number_action(object)) object = action;
    }
    // Any other kind runs only if uses_generic_command answers exactly 1.
    const int runs = object->kind == KIND_BUTTON_TEXT || object->kind == KIND_BUTTON_ICON ||
                     object->kind == KIND_ACTION || uses_generic_command(object) == 1;
    // The answer is 1 only when the object may run and the script call answered exactly 1;
    // otherwise it is 0.
    return runs && run_object_event_script(event, object) == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Score.

int get_figure_score(Figure *figure, int *out_found, FigureScore *out_score) {
    if (out_found) *out_found = 0;
    // The outputs are cleared up front, so the score reads as undefined unless a flagged object
    // yields a defined number.
    if (out_score) zero_block(sizeof *out_score, out_score);
    // A figure without an object list answers 0, unlike a list that merely holds no score object.
    if (!figure || !out_found || !out_score || !figure->objects) return 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        if (!(object->flags & STATE_SCORE)) continue;
        *out_found = 1;
        if (evaluate_object(object) && object->defined) {
            const NumberValue *number = get_number_data(object);
            if (number && number->state == NUMBER_DEFINED) {
                out_score->defined = 1;
                out_score->value = number->value;
            }
        }
        // The scan stops at the first flagged object, whatever its value; any later flagged
        // objects are never read.
        return 1;
    }
    // With no flagged object the answer is still 1, with found left at 0.
    return 1;
}
