// The figure's tools (see figure_tools.h): the table of tool-machine families,
// the switch between tools with the parameters each tool keeps, the keys that
// act on the construction in progress, and the callbacks through which the
// tool machine hands over the objects it makes.
#include "core/model/figure_tools.h"
#include "core/model/action_interpreter.h"

#include "core/base/tool_settings.h"
#include "core/base/pick_table.h"
#include "core/base/tool_records.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_services.h"
#include "core/model/object_accessors.h"
#include "core/graph/kind_rows.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/picking.h"
#include "core/model/text_editing.h"
#include "core/model/tool_rows.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/calculator_object.h"
#include "core/objects/containers.h"
#include "core/base/property_list.h"
#include "core/model/text_layout.h"
#include "core/model/hover_description.h"
#include "core/objects/widget_boxes.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>

// ---------------------------------------------------------------------------
// The family of a tool: its row's.

int get_tool_family(int tool, int *out_family) {
    // The output is cleared first. A tool numbered below TOOL_FIRST is refused before the row
    // lookup, and a tool without a row answers 0; select_figure_tool relies on this to refuse
    // unknown tools.
    if (out_family) *out_family = 0;
    if (!out_family || tool < TOOL_FIRST) return 0;
    const ToolRow *row = find_tool_row(tool);
    if (!row) return 0;
    *out_family = row->family;
    return 1;
}

// ---------------------------------------------------------------------------
// Tool parameters.

static int is_choose_tool(int tool) { return tool >= TOOL_CHOOSE_FIRST && tool <= TOOL_CHOOSE_LAST; }
// Each range test assumes that the tools of a group are numbered contiguously between its FIRST
// and LAST constants.
static int is_free_object_tool(int tool) { return tool >= TOOL_FREE_OBJECT_FIRST && tool <= TOOL_FREE_OBJECT_LAST; }
static int is_condition_tool(int tool) { return tool >= TOOL_CONDITION_FIRST && tool <= TOOL_CONDITION_LAST; }
static int is_activity_button_tool(int tool) { return tool >= TOOL_ICON_BUTTON_FIRST && tool <= TOOL_ICON_BUTTON_LAST; }
static int is_solid_number_tool(int tool) {
    return tool == TOOL_PRISM_BY_POLYGON_AND_NUMBER || tool == TOOL_PYRAMID_BY_POLYGON_AND_NUMBER ||
           tool == TOOL_CYLINDER_BY_CIRCLE_AND_NUMBER || tool == TOOL_CONE_BY_CIRCLE_AND_NUMBER ||
           tool == TOOL_SPHERE_BY_POINT_AND_NUMBER;
}

// Tools whose parameters come only from the caller.
static int needs_settings(int tool) {
    // A tool without a row does not require settings here; get_tool_family refuses such a tool
    // anyway.
    const ToolRow *row = find_tool_row(tool);
    return row && row->settings_rule == TOOL_SETTINGS_REQUIRED;
}

// Without the overflow of -INT_MIN.
static int absolute_int(int value) { return value == INT_MIN ? INT_MAX : value < 0 ? -value : value; }

// Indexed by tool - TOOL_CONDITION_FIRST, so the condition tools must follow this order. For
// example, TOOL_CONDITION_FIRST + 2 gets "lt".
static const char *const g_condition_operators[9] = {"eq", "neq", "lt", "lte", "gt", "gte", "and", "or", "xor"};

static void free_parameter_strings(ToolParameters *p) {
    // These are the only heap strings in the block. After releasing them the whole block is
    // zeroed, so no pointer to released text remains and the numeric parameters go back to 0.
    char *strings[] = {p->media_key, p->model_key, p->button_texts[0], p->button_texts[1],
                       p->button_command, p->condition_operator, p->mcq_text, p->text_zone_content};
    for (char *text : strings) release_block(text);
    zero_block(sizeof *p, p);
}

// A copy of a caller's string; 0 only when the copy could not be made.
static int copy_setting(const char *text, char **out) {
    *out = duplicate_text(text);
    // A null text counts as success. A non-null text whose duplicate came back null is the only
    // failure.
    return !text || *out ? 1 : 0;
}

static void read_text_zone_size(Figure *figure, double size[2]) {
    // Fallback size in cm, kept unless measuring "p,P" in the default font gives a positive width
    // and height.
    size[0] = 0.5;
    size[1] = 0.75;
    const char *font = nullptr;
    double font_size = 0.0;
    if (figure->callbacks.services.get_default_font)
        figure->callbacks.services.get_default_font(figure, &font, &font_size);
    double width = 0.0;
    double height = 0.0;
    measure_plain_text(figure, &width, &height, "p,P", font, font_size);
    if (width > 0.0 && height > 0.0) {
        size[0] = width;
        size[1] = height;
    }
}

// Fills a cleared block with what the tool keeps of the settings. 0 when the
// tool cannot be selected with them (or memory ran out); the caller then frees
// the block's strings and keeps the current tool.
static int read_tool_parameters(Figure *figure, int tool, const ToolSettings *s, ToolParameters *p) {
    // A tool whose row requires settings is refused without them before any field is written.
    if (!s && needs_settings(tool)) return 0;
    // Every tool keeps the one-shot flag; a null settings pointer means 0.
    p->one_shot = s && s->one_shot ? 1 : 0;
    if (tool >= TOOL_RP_POLYGON_FIRST && tool <= TOOL_RP_POLYGON_LAST) {
        // Indexed from TOOL_RP_POLYGON_FIRST. For example, the tool at TOOL_RP_POLYGON_FIRST + 4
        // gets 8 sides.
        static const int sides[6] = {3, 4, 5, 6, 8, 5};
        p->polygon_sides = sides[tool - TOOL_RP_POLYGON_FIRST];
        // Only the pentagram tool uses a step of 2; every other polygon tool uses 1.
        p->polygon_step = tool == TOOL_RP_PENTAGRAM ? 2 : 1;
    } else if (tool >= TOOL_RP_POLYHEDRON_FIRST && tool <= TOOL_RP_POLYHEDRON_LAST) {
        // Polyhedron types 3 (tetrahedron) to 7 (icosahedron).
        p->polyhedron_type = tool - TOOL_RP_POLYHEDRON_FIRST + 3;
    } else if (tool == TOOL_ANIMATE) {
        p->animation_parameter = s ? s->animation_parameter : 0.0;
    } else if (tool == TOOL_BUTTON) {
        if (s) {
            // A kind outside 0..2 becomes 0. For example, 7 or -1 gives 0.
            p->button_kind = s->button_kind >= 0 && s->button_kind <= 2 ? s->button_kind : 0;
            // Without settings the button has kind 0 and no command.
            if (!copy_setting(s->command_text, &p->button_command)) return 0;
        }
    } else if (tool == TOOL_SET_POINT_SHAPE) {
        p->point_shape = s->point_shape;
    } else if (tool == TOOL_SET_PEN_SIZE) {
        p->pen_size = s->pen_size;
    } else if (tool == TOOL_SET_PEN_COLOR || tool == TOOL_SET_FILL_COLOR) {
        for (int i = 0; i < 4; ++i) p->color[i] = s->color[i];
        p->color_switches[0] = s->color_switches[0];
        p->color_switches[1] = s->color_switches[1];
    } else if (is_condition_tool(tool)) {
        // The operator is copied into the block, so free_parameter_strings can release it like the
        // caller-supplied strings.
        if (!copy_setting(g_condition_operators[tool - TOOL_CONDITION_FIRST], &p->condition_operator)) return 0;
    } else if (tool == TOOL_MEDIA) {
        // Sizes are stored as magnitudes: a width of -2 becomes 2.
        p->media_width = fabs(s->media_width);
        p->media_height = fabs(s->media_height);
        p->media_flag = s->media_flag ? 1 : 0;
        if (!copy_setting(s->media_key, &p->media_key)) return 0;
    } else if (tool == TOOL_MODEL3) {
        for (int i = 0; i < 3; ++i) p->model_extent[i] = fabs(s->model_extent[i]);
        p->model_flag = s->model_flag ? 1 : 0;
        if (!copy_setting(s->model_key, &p->model_key)) return 0;
    } else if (is_activity_button_tool(tool)) {
        p->button_kind = s->button_kind >= 0 && s->button_kind <= 2 ? s->button_kind : 0;
        p->button_sizes[0] = fabs(s->button_sizes[0]);
        p->button_sizes[1] = fabs(s->button_sizes[1]);
        if (!copy_setting(s->command_text, &p->button_texts[0])) return 0;
        if (!copy_setting(s->second_text, &p->button_texts[1])) return 0;
    } else if (tool == TOOL_SLIDER) {
        if (s) {
            p->slider_sizes[0] = s->slider_sizes[0];
            p->slider_sizes[1] = s->slider_sizes[1];
            // The bounds are ordered whatever order they were given in. For example, minimum 5 and
            // maximum 1 store minimum 1 and maximum 5.
            p->slider_minimum = s->slider_minimum < s->slider_maximum ? s->slider_minimum : s->slider_maximum;
            p->slider_maximum = s->slider_minimum < s->slider_maximum ? s->slider_maximum : s->slider_minimum;
            p->slider_value = s->slider_value;
            p->slider_switch = s->slider_switch;
            // A step count below 2 becomes 2. For example, 0 or 1 gives 2.
            p->slider_step_count = s->slider_step_count >= 2 ? s->slider_step_count : 2;
        } else {
            // The defaults used when no settings are given.
            p->slider_sizes[0] = 3.0;
            p->slider_sizes[1] = 0.35;
            p->slider_minimum = 0.0;
            p->slider_maximum = 1.0;
            p->slider_value = 0.5;
            p->slider_switch = 1;
            p->slider_step_count = 11;
        }
    } else if (tool == TOOL_QCM) {
        // With no settings the text stays null. A failed copy refuses the tool.
        if (s && !copy_setting(s->mcq_text, &p->mcq_text)) return 0;
    } else if (tool == TOOL_TRACE) {
        // absolute_int maps -5 to 5 and INT_MIN to INT_MAX.
        p->trace_parameter = absolute_int(s->trace_parameter);
    } else if (is_solid_number_tool(tool)) {
        // Without settings the number is 3. For example, -2.5 becomes 2.5, and 0.00001 is raised
        // to 0.0001.
        double number = s ? fabs(s->solid_number) : 3.0;
        // Also catches a number that is no number.
        p->solid_number = number >= 0.0001 ? number : 0.0001;
    } else if (tool == TOOL_TEXT_ZONE) {
        // The content, or null without settings, is wrapped in the default font. A failed wrap
        // refuses the tool.
        if (!wrap_text_in_default_font(figure, &p->text_zone_content, s ? s->text_zone_content : nullptr))
            return 0;
        read_text_zone_size(figure, p->text_zone_size);
    } else if (tool == TOOL_MACRO_INSTANCIATION) {
        // A macro ordinal that matches no macro refuses the tool.
        p->macro = find_nth_macro(figure, s->macro_ordinal);
        if (!p->macro) return 0;
    }
    return 1;
}

int get_figure_tool(int *out_tool, ToolSettings *out_settings, Figure *figure) {
    // A null figure still reports TOOL_POINTER to a caller that gave out_tool.
    if (out_tool) *out_tool = figure ? figure->current_tool : TOOL_POINTER;
    if (out_settings) zero_block(sizeof *out_settings, out_settings);
    if (!figure || !out_tool) return 0;
    // The settings are optional; a caller that only wants the tool gets 1 here.
    if (!out_settings) return 1;
    // Only numeric parameters are copied back. String members such as commands, keys and texts
    // stay zeroed in the output.
    const ToolParameters *p = &figure->tool_parameters;
    ToolSettings *s = out_settings;
    int tool = figure->current_tool;
    s->one_shot = p->one_shot;
    if (tool == TOOL_ANIMATE) {
        s->animation_parameter = p->animation_parameter;
    } else if (tool == TOOL_BUTTON) {
        s->button_kind = p->button_kind;
    } else if (tool == TOOL_SET_POINT_SHAPE) {
        s->point_shape = p->point_shape;
    } else if (tool == TOOL_SET_PEN_SIZE) {
        s->pen_size = p->pen_size;
    } else if (tool == TOOL_SET_PEN_COLOR || tool == TOOL_SET_FILL_COLOR) {
        for (int i = 0; i < 4; ++i) s->color[i] = p->color[i];
        s->color_switches[0] = p->color_switches[0];
        s->color_switches[1] = p->color_switches[1];
    } else if (tool == TOOL_MEDIA) {
        s->media_width = p->media_width;
        s->media_height = p->media_height;
        s->media_flag = p->media_flag;
    } else if (tool == TOOL_MODEL3) {
        for (int i = 0; i < 3; ++i) s->model_extent[i] = p->model_extent[i];
        s->model_flag = p->model_flag;
    } else if (is_activity_button_tool(tool)) {
        s->button_kind = p->button_kind;
        s->button_sizes[0] = p->button_sizes[0];
        s->button_sizes[1] = p->button_sizes[1];
    } else if (tool == TOOL_SLIDER) {
        s->slider_sizes[0] = p->slider_sizes[0];
        s->slider_sizes[1] = p->slider_sizes[1];
        s->slider_minimum = p->slider_minimum;
        s->slider_maximum = p->slider_maximum;
        s->slider_value = p->slider_value;
        s->slider_switch = p->slider_switch;
        s->slider_step_count = p->slider_step_count;
    } else if (tool == TOOL_TRACE) {
        s->trace_parameter = p->trace_parameter;
    } else if (is_solid_number_tool(tool)) {
        s->solid_number = p->solid_number;
    } else if (tool == TOOL_MACRO_INSTANCIATION) {
        // The inverse of the find_nth_macro lookup done when the tool was selected.
        s->macro_ordinal = get_macro_index(figure, p->macro);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Switching tools.

static int release_deleted_object_handler(FigureObject *object, void *figure) {
    // Adapts release_deleted_object to the callback shape delete_object takes, with the figure
    // passed through the void pointer.
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

// Repeats the last pointer move so that hover, drag and cursor follow a change.
static int rerun_pointer_move(Figure *figure, int modifiers) {
    // Answers 0 when the pointer has never had a position, else the pointer engine's answer.
    if (!figure->pointer.has_position) return 0;
    figure->pointer.refresh = 1;
    return get_figure_tool_hooks()->pointer_engine_move(figure, modifiers, figure->pointer.x, figure->pointer.y);
}

static void place_on_active_layer_only(Figure *figure, FigureObject *object) {
    // If no active layer is found, the id stays 0. All earlier layers are removed first, so the
    // object ends up on exactly one layer.
    int layer = 0;
    get_active_layer(figure, &layer);
    clear_object_layers(object);
    add_object_layer(object, layer);
}

// Shows the calculator of the calculator tool, making it on first use. One
// the figure already held (a file saved while the tool was on brings it
// along) is set up as a new one: locks it carries would keep its keys from
// the pointer.
static void show_tool_calculator(Figure *figure) {
    FigureObject *calculator = figure->calculator_object;
    if (!calculator) {
        calculator = get_or_create_calculator(figure->objects);
        if (!calculator) return;
        figure->calculator_object = calculator;
        apply_default_style(calculator, figure);
        init_object_runtime(calculator, figure);
        apply_default_locks(figure, calculator);
    }
    place_on_active_layer_only(figure, calculator);
    // Pressed on every show, including for a calculator that already existed.
    press_calculator_button(calculator, 12);
    set_object_selected(figure, calculator, 0);
    set_object_hidden(figure, calculator, 0);
    set_object_flags(figure, calculator, 0, STATE_GHOST);
    // The position is computed only once per figure. If evaluation or the size read fails,
    // calculator_placed stays 0 and the next show tries again.
    if (!figure->calculator_placed) {
        double width = 0.0;
        double height = 0.0;
        // Centred on the origin horizontally, its top edge on the x axis.
        if (evaluate_object(calculator) == 1 && read_calculator_size(calculator, &width, &height)) {
            // Example: a 6 by 4 calculator is placed at (-3, 2).
            figure->calculator_position = Point2D{-width / 2, height / 2};
            figure->calculator_placed = 1;
        }
    }
    // The stored position is written back on every show, so each showing puts the calculator at
    // the same place.
    if (figure->calculator_placed) store_calculator_position(calculator, &figure->calculator_position);
    apply_calculator_modes(calculator, figure);
}

int select_figure_tool(Figure *figure, int tool, const ToolSettings *settings) {
    if (!figure) return 0;
    // The text edit is committed and ended even when the switch is refused below.
    commit_text_edit(figure);
    end_text_edit(figure);
    int family = 0;
    // An unknown tool is refused here, before any parameter is read or any state changes.
    if (!get_tool_family(tool, &family)) return 0;

    // The new parameters are read aside so that a refused switch leaves the
    // current tool running on its own.
    ToolParameters next;
    zero_block(sizeof next, &next);
    if (!read_tool_parameters(figure, tool, settings, &next)) {
        // Strings already copied into the rejected block are released, and the figure's parameters
        // are untouched.
        free_parameter_strings(&next);
        return 0;
    }
    // The old strings are released before the copy, which then gives the figure ownership of the
    // new block's strings.
    free_tool_parameter_strings(figure);
    figure->tool_parameters = next;

    // Leaving a choose tool drops its choice before the next choose tool
    // preselects its own, which would otherwise be wiped at once.
    int previous = figure->current_tool;
    if (is_choose_tool(previous) && previous != tool) set_all_objects_chosen(figure, 0, 0);
    // The delete tools start with no object selected.
    if (tool == TOOL_DELETE || tool == TOOL_DELETE_UNLOCKED) set_all_objects_selected(figure, 0, 0);

    // Switching to any other tool deletes the calculator object, so it stays in the figure only
    // while the calculator tool is on.
    if (tool == TOOL_VIRTUAL_CALCULATOR)
        show_tool_calculator(figure);
    else if (figure->calculator_object)
        delete_object(figure->objects, figure, release_deleted_object_handler, &figure->calculator_object);

    // Set before preselection, because preselect_action_arguments reads the current tool.
    figure->current_tool = tool;
    // The preselection passes the new tool's filter, not the one it replaces.
    if (is_choose_tool(tool)) preselect_action_arguments(settings ? settings->argument_text : nullptr, figure);
    // The callbacks and the family are reinstalled on every switch; a figure with no tool state
    // skips this step.
    if (figure->tool_state) {
        ToolCallbacks callbacks = {figure, on_tool_object_created, on_tool_object_deleted,
                                   on_tool_object_preview, on_tool_object_committed,
                                   on_tool_object_replaced};
        const FigureToolHooks *tools = get_figure_tool_hooks();
        tools->set_tool_state_callbacks(&callbacks, figure->tool_state);
        tools->set_tool_family(figure->tool_state, family);
    }

    // Compared with the tool that was current on entry.
    int changed = tool != previous;
    if (tool == TOOL_MACRO_CREATION) {
        // The macro was made while the family was installed; the switch back
        // reports itself.
        select_figure_tool(figure, TOOL_POINTER, nullptr);
        // The inner call has already compared against TOOL_MACRO_CREATION and sent the notice, so
        // this call must not send a second one.
        changed = 0;
    }
    // Replayed with the held modifiers so that the new tool's hover and cursor show at once.
    rerun_pointer_move(figure, figure->pointer.modifiers);
    if (changed && figure->callbacks.notices.tool_changed) figure->callbacks.notices.tool_changed(figure);
    return 1;
}

// ---------------------------------------------------------------------------
// Keys.

int delete_pending_calculator_result(Figure *figure) {
    // Answers 0 when no calculator result is being dragged out.
    if (!figure || !figure->drag.pending_object) return 0;
    FigureObject *label = figure->drag.pending_object;
    // The number is read before the label is deleted. It counts only when it is the label's single
    // parent.
    FigureObject *number = label->parent_count == 1 && label->parents ? label->parents[0] : nullptr;
    // Deleting the label raises the pointer engine's flag that it is gone.
    delete_object(figure->objects, figure, release_deleted_object_handler, &label);
    ObjectKindParameters parameters;
    // Made for the label, the number would stay behind unseen, and no result
    // of the same text could be dragged out again.
    if (number && number->dependant_count == 0 && read_object_kind_parameters(number, &parameters) == 1 &&
        parameters.build_code == BUILD_NUMBER_BUILT_CALCULATOR_RESULT)
        delete_object(figure->objects, figure, release_deleted_object_handler, &number);
    return 1;
}

int cancel_figure_tool(Figure *figure) {
    if (!figure) return 0;
    // The hover text is cleared whatever step below is taken.
    clear_hover_info(figure);
    int tool = figure->current_tool;
    FigureObject *calculator = figure->calculator_object;
    int back_to_pointer = 0;
    // Each call undoes one level, in this order: a pick in progress, then the calculator, a
    // free-object tool, a choose tool's choice, and last a return to the pointer tool.
    if (is_tool_in_progress(figure)) {
        // Only when a pick was actually undone does the tool stay and its state reset. A
        // construction with nothing left to undo falls back to the pointer tool.
        if (get_figure_tool_hooks()->undo_last_pick(figure->objects, figure->tool_state) == 1) {
            get_figure_tool_hooks()->reset_tool_state(figure->tool_state);
            rerun_pointer_move(figure, 0);
        } else {
            back_to_pointer = 1;
        }
    } else if (tool == TOOL_VIRTUAL_CALCULATOR && calculator) {
        // A pending dragged result is dropped first. Otherwise a calculator that is not cleared
        // gets button 12. Only a cleared calculator lets the tool go.
        if (figure->drag.pending_object) {
            delete_pending_calculator_result(figure);
        } else if (calculator->kind != KIND_CALCULATOR ||
                   !is_calculator_cleared(calculator)) {
            press_calculator_button(calculator, 12);
        } else {
            back_to_pointer = 1;
        }
    } else if (is_free_object_tool(tool)) {
        // While text is being edited, cancel only ends the edit below and keeps the tool.
        back_to_pointer = !is_text_editing(figure);
    } else if (is_choose_tool(tool) && figure->counters[COUNT_CHOSEN] > 0) {
        // Dropping the choice keeps the choose tool armed.
        set_all_objects_chosen(figure, 0, 0);
    } else {
        back_to_pointer = 1;
    }
    // Editing is committed, not discarded.
    if (is_text_editing(figure)) {
        commit_text_edit(figure);
        end_text_edit(figure);
    }
    // A one-shot tool always returns to the pointer after a cancel.
    if (back_to_pointer || figure->tool_parameters.one_shot) select_figure_tool(figure, TOOL_POINTER, nullptr);
    rerun_pointer_move(figure, figure->pointer.modifiers);
    return 1;
}

int abort_figure_tool(Figure *figure) {
    // Unlike cancel, this drops every pick and never switches the tool.
    if (!figure) return 0;
    int done = 0;
    // Picks are dropped one at a time until none is left: a change means the
    // pick list got shorter, so this ends. A fixed bound would leave the
    // first vertices of a long polygon picked across an undo or a page change.
    if (is_tool_in_progress(figure)) {
        while (get_figure_tool_hooks()->undo_last_pick(figure->objects, figure->tool_state) == 1) done = 1;
    }
    // The calculator is put back on the active layer only and button 12 is pressed, without
    // deleting it.
    if (figure->current_tool == TOOL_VIRTUAL_CALCULATOR && figure->calculator_object) {
        place_on_active_layer_only(figure, figure->calculator_object);
        press_calculator_button(figure->calculator_object, 12);
        done = 1;
    }
    // While text is being edited the edit is committed and no replay follows; otherwise a replay
    // follows only if something was undone.
    if (is_text_editing(figure)) {
        commit_text_edit(figure);
        end_text_edit(figure);
    } else if (done) {
        rerun_pointer_move(figure, figure->pointer.modifiers);
    }
    return 1;
}

int figure_enter_key(Figure *figure) {
    if (!figure) return 0;
    int done = 0;
    // Any commit_tool_step answer of 0 or more counts as done. The calculator gets button 14 only
    // when no construction is in progress.
    if (is_tool_in_progress(figure))
        done = get_figure_tool_hooks()->commit_tool_step(figure->objects, nullptr, figure->tool_state) >= 0;
    else if (figure->current_tool == TOOL_VIRTUAL_CALCULATOR && figure->calculator_object)
        done = press_calculator_button(figure->calculator_object, 14) == 1;
    // A one-shot tool returns to the pointer even when the key did nothing.
    if (figure->tool_parameters.one_shot) select_figure_tool(figure, TOOL_POINTER, nullptr);
    if (done) rerun_pointer_move(figure, figure->pointer.modifiers);
    return 1;
}

int figure_backspace_key(Figure *figure) {
    if (!figure) return 0;
    int done = 0;
    // Backspace undoes one pick, or sends button 13 to the calculator; nothing else reacts to it.
    if (is_tool_in_progress(figure))
        done = get_figure_tool_hooks()->undo_last_pick(figure->objects, figure->tool_state) == 1;
    else if (figure->current_tool == TOOL_VIRTUAL_CALCULATOR && figure->calculator_object)
        done = press_calculator_button(figure->calculator_object, 13) == 1;
    if (done) rerun_pointer_move(figure, figure->pointer.modifiers);
    return 1;
}

// ---------------------------------------------------------------------------
// Tool callbacks.

int compute_creation_position(int kind, Point2D position, double width, double height, Point2D *out_position) {
    if (!out_position) return 0;
    *out_position = position;
    // A kind without a row keeps the position as given and still answers 1.
    const KindRow *row = get_kind_row(kind);
    if (!row) return 1;
    const CreationOffset offset = row->creation_offset;
    // A zero share leaves its coordinate alone. For example, a width share of -0.5 with width 4
    // moves x from 10 to 8.
    if (offset.width_share != 0.0) out_position->x = position.x + offset.width_share * width;
    if (offset.height_share != 0.0) out_position->y = position.y + offset.height_share * height;
    return 1;
}

// The virtual compass draws with ghost helpers: the points it picked for an
// arc are shown as crosses, a full circle wears the arc colour unfilled.
static void style_compass_object(Figure *figure, FigureObject *object) {
    StyleAttributes style;
    if (is_arc_kind(object->kind)) {
        // Arcs need the tool state because the crosses go only on points the tool actually used,
        // as counted by tool_use_count.
        if (!figure->tool_state) return;
        for (int i = 0; i < object->parent_count; ++i) {
            FigureObject *parent = object->parents[i];
            // Points not used by the tool, and points whose style cannot be read, keep their look.
            if (!parent || !is_point_kind(parent->kind) || parent->tool_use_count <= 0) continue;
            if (!get_object_style(parent, figure, &style)) continue;
            style.display_flags = 0;
            style.point_shape = 1;
            set_object_style(figure, &style, parent);
        }
    } else if (is_circle_object(object) && object->dependant_count == 0) {
        if (!get_object_style(object, figure, &style)) return;
        style.display_flags = 0;
        StyleAttributes arc_style = style;
        // Without this service the circle keeps its own pen colour and is only unfilled.
        if (figure->callbacks.services.get_class_default_style) {
            figure->callbacks.services.get_class_default_style(figure, 23, &arc_style);
            copy_rgba(arc_style.pen_color, style.pen_color);
        }
        style.filled = 0;
        set_object_style(figure, &style, object);
    }
}

int on_tool_object_created(FigureObject *object, Figure *figure) {
    if (!object || !figure) return 0;
    // Text-glue objects have their value references rebuilt before anything else reads them.
    if (object->kind == KIND_TEXT_GLUE) rebuild_text_value_references(figure, object);
    if (is_screen_aligned_object(object)) {
        Point2D position = {0, 0};
        double width = 0.0;
        double height = 0.0;
        // The frame position is projected, then shifted by the kind's creation offset. An object
        // whose frame cannot be read keeps its place.
        if (read_box_object_frame(object, &position, &width, &height)) {
            project_figure_point(&position, figure);
            Point2D placed = position;
            compute_creation_position(object->kind, position, width, height, &placed);
            change_object_frame_position(object, &placed);
        }
    }
    int tool = figure->current_tool;
    // A line or ray by point and direction made by these tools is extended toward the pointer's
    // last figure position.
    if ((tool == TOOL_LINE || tool == TOOL_RAY || tool == TOOL_VIRTUAL_RULER) &&
        (object->kind == KIND_LINE_BY_POINT_AND_DIRECTION || object->kind == KIND_LINE_RAY_BY_POINT_AND_DIRECTION))
        extend_smartline_to_point(object, &figure->last_pointer_cm, 2);
    // A style already present is kept. The compass styling below then adjusts that style.
    if (!object->style) apply_default_style(object, figure);
    if (tool == TOOL_VIRTUAL_COMPASS) style_compass_object(figure, object);

    // The layer and the runtime state come together or not at all: an
    // object with only one of them would stay in the figure half made.
    int layer = 0;
    get_active_layer(figure, &layer);
    // The count and membership are recorded before the add, so that a failed runtime set-up can
    // undo only what this call added.
    const int layers_before = object->layer_count;
    const int had_layer = is_object_in_layer(object, layer);
    if (!add_object_layer(object, layer)) return TOOL_OBJECT_NOT_SET_UP;
    if (!init_object_runtime(object, figure)) {
        if (!had_layer) {
            // An object that had no layers is cleared. Otherwise the count is cut back to its old
            // value, which drops the entry added here.
            if (layers_before <= 0)
                clear_object_layers(object);
            else
                object->layer_count = layers_before;
            // The pick entry is marked stale because the object's layers have just changed.
            mark_pick_entry_stale(object);
        }
        return TOOL_OBJECT_NOT_SET_UP;
    }
    // Locks are applied only once the layer and runtime are in place.
    apply_default_locks(figure, object);
    // The answer is the text test's result, 0 for other objects. For text, layout_fresh is cleared
    // so the layout is redone.
    int has_text = is_text_object(object);
    if (has_text) object->layout_fresh = 0;
    return has_text;
}

int on_tool_object_deleted(FigureObject *object, Figure *figure) {
    if (!object || !figure) return 0;
    // The figure must not keep pointing at an object that is being released.
    if (figure->last_touched == object) figure->last_touched = nullptr;
    return release_deleted_object(object, figure);
}

int on_tool_object_preview(FigureObject *object, Figure *figure) {
    // A preview is shown as a ghost until it is committed.
    return set_object_flags(figure, object, 1, STATE_GHOST);
}

int on_tool_object_committed(FigureObject *object, Figure *figure) {
    if (!object || !figure) return 0;
    // The rules the drop reads and the tokens panel shows are the
    // container's own: without them a new container took no token, so a
    // container that cannot have them is not committed.
    if (object->kind == KIND_CONTAINER && (!set_property_list_text("accept=\"*\"", object) ||
                                           !store_container_properties(object, "accept=\"*\"")))
        return TOOL_OBJECT_NOT_SET_UP;
    // A committed object is shown even if its preview was hidden.
    set_object_flags(figure, object, 0, STATE_HIDDEN);
    if (figure->current_tool == TOOL_VIRTUAL_COMPASS) {
        if (is_arc_kind(object->kind)) {
            // The compass's helper points vanish once the arc stands.
            for (int i = 0; i < object->parent_count; ++i) {
                FigureObject *parent = object->parents[i];
                if (!parent || !is_point_kind(parent->kind)) continue;
                set_object_flags(figure, parent, 0, STATE_GHOST);
                // Only the helper points the tool used are hidden; other parents lose only the
                // ghost flag.
                if (parent->tool_use_count > 0) set_object_hidden(figure, parent, 1);
            }
        } else if (is_circle_object(object) && object->dependant_count == 0) {
            // A full compass circle with no dependants loses both the ghost and hidden flags.
            set_object_flags(figure, object, 0, STATE_GHOST | STATE_HIDDEN);
        }
    }
    int layer = 0;
    get_active_layer(figure, &layer);
    // The active layer is added again at commit time, and the answer of add_object_layer is not
    // checked.
    add_object_layer(object, layer);
    // The host is notified only for objects the tool used, and only while a tool state exists.
    if (figure->tool_state && object->tool_use_count > 0 && figure->callbacks.notices.objects_changed)
        figure->callbacks.notices.objects_changed(figure);
    return 1;
}

int on_tool_object_replaced(FigureObject *new_object, FigureObject *old_object, Figure *figure) {
    if (!new_object || !old_object || !figure) return 0;
    // Replacing an object with itself changes nothing.
    if (new_object == old_object) return 1;
    if (old_object->style) {
        StyleAttributes style;
        zero_block(sizeof style, &style);
        // The old style is unpacked and applied to the new object; if the unpack fails, the new
        // object keeps its own style.
        if (unpack_object_style(old_object->style, &style)) set_object_style(figure, &style, new_object);
    }
    // Animation parameters are carried over only when the old object has them.
    if (old_object->runtime && old_object->runtime->animation)
        set_animation_parameters(figure, new_object, old_object->runtime->animation);
    // Refused unless the new object is an animatable point.
    if (!is_object_animated(figure, old_object) || !set_object_animated(figure, new_object, 1))
        set_object_flags(figure, new_object, 0, STATE_ANIMATED);
    static const uint32_t kept[] = {STATE_MOVE_LOCKED, STATE_EDIT_LOCKED, STATE_TEMPLATE, STATE_TANGRAM,
                                    STATE_BLOCK_PATTERN};
    // Each kept bit is set or cleared on the new object to match the old one, so a stale bit on
    // the new object does not survive.
    for (uint32_t bit : kept) set_object_flags(figure, new_object, (old_object->flags & bit) ? 1 : 0, bit);
    // The ghost flag is cleared last, so the replacement never stays a preview.
    set_object_flags(figure, new_object, 0, STATE_GHOST);
    return 1;
}

// ---------------------------------------------------------------------------
// Filters and calculator modes.

int filter_macro_objects(void *unused, FigureObject *object) {
    // The first parameter is ignored; the filter matches objects of KIND_MACRO only.
    return object && object->kind == KIND_MACRO ? 1 : 0;
}

int apply_calculator_modes(FigureObject *calculator, Figure *figure) {
    if (!calculator || !figure) return 0;
    CalculatorConfig config;
    // If the configuration cannot be read, nothing is stored, but the dependants below are still
    // invalidated.
    if (read_calculator_config(calculator, &config)) {
        config.expression_mode_button = figure->modes.calc_toggle_button;
        config.value_display = figure->modes.calc_values_in_expressions;
        store_calculator_config(calculator, &config);
    }
    // Dependants are invalidated so they are recomputed. The answer is 1 for any non-null
    // calculator and figure.
    invalidate_dependants(calculator);
    return 1;
}
