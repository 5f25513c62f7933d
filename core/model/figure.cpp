// The figure record: creation, emptying and release, the host callback tables,
// the drawing slots, the figure-text entries and the object-list hooks (see
// figure.h). The pointer, key and clock entries and the deletion of the
// selection are in figure_input.cpp.
#include "core/model/figure.h"

#include "core/base/tool_settings.h"
#include "core/base/core_memory.h"
#include "core/base/figure_write_options.h"
#include "core/model/action_interpreter.h"
#include "core/model/figure_services.h"
#include "core/model/figure_settings.h"
#include "core/model/hover_description.h"
#include "core/graph/object_graph.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/model/pointer_state.h"
#include "core/model/selection_sets.h"
#include "core/model/text_layout.h"
#include "core/graph/object_lists.h"

#include <string.h>

// 37.8 pixels per centimetre is about 96 pixels per inch; the same value is used on both axes.
static const double DEFAULT_PIXELS_PER_CM = 37.8;
static const double DEFAULT_GRID_STEP = 0.5;
// The offset applies to both axes of a paste with no caller options, onto an active layer that
// already holds objects.
static const double PASTE_OFFSET = 0.5;

// The deletion handler the figure gives every deletion of its objects.
static int release_deleted_object_handler(FigureObject *object, void *figure) {
    // The figure travels through the void pointer that the object list hands to every deletion.
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

static void notify(Figure *figure, int (*notice)(Figure *)) {
    // A host that left a notice unset is simply not told.
    if (notice) notice(figure);
}

static void set_default_modes(FigureModes *modes) {
    modes->pick_interior = 2;
    modes->pick_hollow = 1;
    modes->free_rotation = 1;
    modes->block_magnetization = 1;
    modes->display_tooltip = 1;
    modes->selection_rect = 1;
    modes->drag_figure = 0;
    modes->edit_text_one_click = 0;
    modes->uncheck_mcq_button_on_click = 0;
    modes->hover_delay_elapsed = 0;
    modes->move_lock_active = 1;
    modes->edit_lock_active = 1;
    modes->auto_lock = 1;
    modes->player_restrictions = 0;
    modes->text_editing = 1;
}

static int init_runtime_visitor(FigureObject *object, void *figure) {
    return init_object_runtime(object, static_cast<Figure *>(figure));
}

static void reset_pointer_fields(Figure *figure) {
    // The pointer record is zeroed first, so the default cursor is its only non-zero field.
    zero_block(sizeof figure->pointer, &figure->pointer);
    figure->pointer.cursor = CURSOR_DEFAULT;
}

Figure *create_figure(void) {
    // Zero-filling is relied on below: every field not set explicitly starts at 0 or null.
    Figure *figure = static_cast<Figure *>(alloc_zeroed_block(sizeof(Figure)));
    if (!figure) return nullptr;

    figure->objects = create_object_list();
    // When the list cannot be made, the figure is still built and returned with a null object
    // list; later code checks figure->objects.
    if (figure->objects) {
        ObjectList *list = figure->objects;
        // The hooks let the list reach the figure's action, number-text, measuring and markup
        // services; each hook checks that the list is this figure's own.
        list->owner = figure;
        list->hooks.release_string = release_block;
        list->hooks.run_action = figure_run_action_hook;
        list->hooks.number_text = figure_number_text_hook;
        list->hooks.measure_text = figure_measure_text_hook;
        list->hooks.text_markup = figure_text_markup_hook;
    }
    figure->tool_state = get_figure_tool_hooks()->create_tool_state(figure->objects);

    // The record is zero-filled: pointer engine, drag state, block lists,
    // selection set, effects, draw order, layer table, drawing slots, timers,
    // animation list, counters and paste state start empty.
    clear_hover_info(figure);
    reset_pointer_fields(figure);

    figure->current_tool = TOOL_POINTER;
    // The pointer tool is both recorded and selected, so the tool state starts in step with
    // current_tool.
    select_figure_tool(figure, TOOL_POINTER, nullptr);

    figure->y_flip = 1;
    set_figure_origin(figure, 0, 0);
    set_figure_scale(figure, 1.0);
    figure->pixels_per_cm_x = DEFAULT_PIXELS_PER_CM;
    figure->pixels_per_cm_y = DEFAULT_PIXELS_PER_CM;
    // Every colour component is 1.0, so the background starts white.
    for (double &component : figure->back_color) component = 1.0;
    figure->animation_mode = 0;
    figure->grid_step = DEFAULT_GRID_STEP;
    figure->grid_shape = 0;
    figure->grid_magnetism = 0;
    figure->timer_mode = TIMER_MODE_START;
    set_default_modes(&figure->modes);
    const int calc_modes[2] = {1, 1};
    set_figure_calc_modes(calc_modes, figure);

    // Gives each object the list already holds its runtime state for this figure.
    for_each_object(figure->objects, figure, init_runtime_visitor);
    return figure;
}

// The working state that emptying and freeing both drop.
static void drop_working_state(Figure *figure) {
    // Shared by clear_figure and free_figure. The draw order is only cleared while the render
    // order is released, and the layer table is freed with its counts reset to 0.
    clear_hover_info(figure);
    reset_pointer_fields(figure);
    clear_drag_state(figure);
    clear_selection_set(figure);
    clear_visual_effects(figure);
    clear_layer_draw_order(&figure->draw_order);
    release_layer_draw_order(&figure->render_order);
    clear_pointer_display(&figure->display);
    release_block(figure->layers);
    figure->layers = nullptr;
    figure->layer_count = 0;
    figure->layer_room = 0;
    clear_hover_info(figure);

    // The timers and the animation list are freed and their counts zeroed, so they are rebuilt
    // from nothing.
    release_block(figure->timers);
    figure->timers = nullptr;
    figure->timer_count = 0;
    figure->timers_built = 0;
    figure->timers_need_compaction = 0;
    release_block(figure->animated_objects);
    figure->animated_objects = nullptr;
    figure->animated_count = 0;
    figure->animation_mode = 0;
    reset_reference_paste_state(figure);
    figure->modes.hover_delay_elapsed = 0;
}

int clear_figure(Figure *figure) {
    if (!figure) return 0;
    // The text edit ends before anything else is dropped, and the borrowed pointers to the last
    // touched and calculator objects are nulled before the objects are deleted.
    end_text_edit(figure);
    drop_working_state(figure);
    select_figure_tool(figure, TOOL_POINTER, nullptr);
    figure->last_touched = nullptr;
    figure->calculator_object = nullptr;
    // Each deleted object goes through release_deleted_object with this figure.
    delete_all_objects(release_deleted_object_handler, figure->objects, figure);
    // The containers queued for emptying are gone: their ids may name others
    // in the figure read next.
    drop_deferred_token_deletions(figure);
    return 1;
}

int free_tool_parameter_strings(Figure *figure) {
    if (!figure) return 0;
    ToolParameters *p = &figure->tool_parameters;
    // All eight owned strings are released before the record is zeroed, so no pointer to a freed
    // string remains.
    char *strings[] = {p->media_key,      p->model_key,          p->button_texts[0],
                       p->button_texts[1], p->button_command,    p->condition_operator,
                       p->mcq_text,       p->text_zone_content};
    for (char *text : strings) release_block(text);
    zero_block(sizeof *p, p);
    return 1;
}

int free_block_list(int *out_total, FigureBlock **list_address) {
    // The total is zeroed first, so it reads 0 even when the list address is missing.
    if (out_total) *out_total = 0;
    if (!list_address) return 0;
    int total = 0;
    FigureBlock *block = *list_address;
    while (block) {
        FigureBlock *next = block->next;
        // Sizes are summed before each block and its data are freed, giving the bytes released.
        total += block->size;
        release_block(block->data);
        release_block(block);
        block = next;
    }
    *list_address = nullptr;
    if (out_total) *out_total = total;
    return 1;
}

int free_figure_block_lists(Figure *figure) {
    if (!figure) return 0;
    int first = 0;
    int second = 0;
    // Both lists are emptied and their heads nulled, and the running total ends at 0.
    free_block_list(&first, &figure->block_lists[0]);
    free_block_list(&second, &figure->block_lists[1]);
    figure->block_total -= first + second;
    figure->block_lists[0] = nullptr;
    figure->block_lists[1] = nullptr;
    figure->block_total = 0;
    return 1;
}

int free_figure(Figure **figure_address) {
    if (!figure_address || !*figure_address) return 0;
    Figure *figure = *figure_address;
    // Teardown order: the text edit ends, working state and tool strings go, block lists and draw
    // callbacks are cleared, the tool state is freed through its hook, and the objects are freed
    // last among the figure's parts.
    end_text_edit(figure);
    drop_working_state(figure);
    free_tool_parameter_strings(figure);
    free_figure_block_lists(figure);
    clear_figure_draw_callbacks(figure);
    get_figure_tool_hooks()->free_tool_state(&figure->tool_state);
    figure->last_touched = nullptr;
    figure->calculator_object = nullptr;
    if (figure->objects) free_object_list(&figure->objects, release_deleted_object_handler, figure);
    release_block(figure->walk_cache);
    drop_deferred_token_deletions(figure);
    zero_block(sizeof *figure, figure);
    release_block(figure);
    *figure_address = nullptr;
    return 1;
}

static void free_tool_settings_strings(ToolSettings *settings) {
    char *strings[] = {settings->media_key,   settings->model_key, settings->command_text,
                       settings->second_text, settings->mcq_text,  settings->text_zone_content,
                       settings->argument_text};
    for (char *text : strings) release_block(text);
}

int clear_figure_keep_tool(Figure *figure) {
    if (!figure) return 0;
    // The current tool and its settings are captured before clear_figure resets the tool to the
    // pointer.
    int tool = figure->current_tool;
    ToolSettings settings;
    zero_block(sizeof settings, &settings);
    get_figure_tool(&tool, &settings, figure);
    // The settings hand their strings over; give them copies of their own.
    const ToolParameters *p = &figure->tool_parameters;
    settings.media_key = duplicate_text(p->media_key);
    settings.model_key = duplicate_text(p->model_key);
    // The command text falls back to the first button text when no button command is set.
    settings.command_text = duplicate_text(p->button_command ? p->button_command : p->button_texts[0]);
    settings.second_text = duplicate_text(p->button_texts[1]);
    settings.mcq_text = duplicate_text(p->mcq_text);
    settings.text_zone_content = duplicate_text(p->text_zone_content);
    // The text zone tool keeps its content wrapped in the default font; read
    // again as settings it would be wrapped once more at every undo.
    char *zone_content = tool == TOOL_TEXT_ZONE ? duplicate_text(p->text_zone_content) : nullptr;

    // The pointer record is copied because clear_figure resets the pointer fields.
    PointerState pointer = figure->pointer;
    clear_figure(figure);
    // The tool comes back without a pointer position: at one, it would show
    // its preview at once, and the figure would no longer be empty for the
    // objects that replace the old ones. The next move shows it again.
    figure->pointer = pointer;
    figure->pointer.has_position = 0;
    // The macro instanciation tool is never brought back; the figure returns to the pointer tool
    // instead.
    if (tool == TOOL_MACRO_INSTANCIATION)
        select_figure_tool(figure, TOOL_POINTER, nullptr);
    else
        select_figure_tool(figure, tool, &settings);
    // The already-wrapped content replaces what selection produced only when the text zone tool
    // really became current; otherwise the copy is released below.
    if (zone_content && figure->current_tool == TOOL_TEXT_ZONE) {
        release_block(figure->tool_parameters.text_zone_content);
        figure->tool_parameters.text_zone_content = zone_content;
        zone_content = nullptr;
    }
    release_block(zone_content);
    // The real pointer position returns only after the tool was selected without one.
    figure->pointer.has_position = pointer.has_position;
    // The settings' copies are released here, after select_figure_tool has used them.
    free_tool_settings_strings(&settings);
    return 1;
}

// A snapshot holds text when its buffer holds a character before any NUL.
static int holds_text(const char *buffer, int length) {
    // A first character of NUL counts as empty, whatever the stated length.
    return buffer && length > 0 && buffer[0] != '\0';
}

int restore_figure_text(Figure *figure, const char *buffer, int length) {
    // An empty or unreadable snapshot leaves the figure as it was instead of
    // emptying it: the figure is emptied only once the whole text was read.
    if (!figure || !holds_text(buffer, length)) return 0;
    // Emptying goes through clear_figure_keep_tool, so the current tool survives the replacement.
    return get_figure_text_hooks()->replace_figure_from_buffer(buffer, length, figure, clear_figure_keep_tool);
}

int set_figure_service_callbacks(const FigureServiceCallbacks *table, Figure *figure) {
    if (!table || !figure) return 0;
    // The table is copied by value, so the caller's table need not outlive the call.
    figure->callbacks.services = *table;
    return 1;
}

int set_figure_notify_callbacks(const FigureNotifyCallbacks *table, Figure *figure) {
    if (!table || !figure) return 0;
    figure->callbacks.notices = *table;
    return 1;
}

int set_figure_draw_callbacks(const FigureDrawSlot *table, Figure *figure) {
    if (!table || !figure) return 0;
    // The table holds 28 entries: 0 and 1 are the tooltip and selection rectangle, 2 to 16 fill
    // fifteen slots from DRAW_SLOT_POINT, 17 to 24 eight from DRAW_SLOT_CYLINDER, and 25 to 27
    // three from DRAW_SLOT_OVERLAY_POINT.
    FigureDrawSlot *slots = figure->draw_callbacks.slots;
    slots[DRAW_SLOT_TOOLTIP] = table[0];
    slots[DRAW_SLOT_SELECTION_RECT] = table[1];
    for (int entry = 2; entry <= 16; ++entry) slots[DRAW_SLOT_POINT + entry - 2] = table[entry];
    for (int entry = 17; entry <= 24; ++entry) slots[DRAW_SLOT_CYLINDER + entry - 17] = table[entry];
    for (int entry = 25; entry <= 27; ++entry) slots[DRAW_SLOT_OVERLAY_POINT + entry - 25] = table[entry];
    return 1;
}

int clear_figure_draw_callbacks(Figure *figure) {
    if (!figure) return 0;
    release_block(figure->draw_slot_record);
    figure->draw_slot_record = nullptr;
    release_layer_draw_order(&figure->render_order);
    // Besides the slots, the user data, the drawing flag and the last drawn rectangle are reset,
    // and the render order is released.
    zero_block(sizeof figure->draw_callbacks, &figure->draw_callbacks);
    figure->draw_user_data = nullptr;
    figure->drawing_in_progress = 0;
    zero_block(sizeof figure->last_drawn_rect, &figure->last_drawn_rect);
    return 1;
}

static int clear_figure_for_load(Figure *figure) {
    clear_figure(figure);
    select_figure_tool(figure, TOOL_POINTER, nullptr);
    return 1;
}

int load_figure_text(Figure *figure, int length, const char *buffer) {
    // A damaged file must not wipe the construction (see restore_figure_text).
    if (!figure || !buffer || length <= 0) return 0;
    return get_figure_text_hooks()->replace_figure_from_buffer(buffer, length, figure, clear_figure_for_load);
}

int count_layer_objects(Figure *figure, int layer_id, int *out_count) {
    // The count starts at 0, so it reads 0 on any early return.
    if (out_count) *out_count = 0;
    if (!figure || !out_count || !figure->objects) return 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        for (int i = 0; i < object->layer_count; ++i)
            if (object->layer_ids[i] == layer_id) {
                // The break counts an object once even when it lists the same layer id several
                // times.
                ++*out_count;
                break;
            }
    return 1;
}

int make_paste_options(Figure *figure, const PasteOptions *caller_options, PasteOptions *out) {
    // The output is zeroed first, so free_paste_options can be called on it even after a failure.
    if (out) zero_block(sizeof *out, out);
    if (!figure || !out) return 0;
    int active = 0;
    // Without an active layer there is nothing to paste onto, and the options stay empty.
    if (!get_active_layer(figure, &active)) return 0;
    out->place_on_active_layer = 1;
    if (caller_options) {
        // Caller options pass their offsets through unchanged, and their caller text is duplicated
        // so the result owns its own copy.
        out->offset_given = caller_options->offset_given;
        out->offset_x = caller_options->offset_x;
        out->offset_y = caller_options->offset_y;
        if (caller_options->caller_text) {
            out->caller_text = duplicate_text(caller_options->caller_text);
            if (!out->caller_text) return 0;
        }
        return 1;
    }
    int count = 0;
    count_layer_objects(figure, active, &count);
    // With no caller options, a layer holding, say, 3 objects gets the 0.5, 0.5 offset, while an
    // empty layer takes the paste in place.
    if (count > 0) {
        out->offset_given = 1;
        out->offset_x = PASTE_OFFSET;
        out->offset_y = PASTE_OFFSET;
    }
    return 1;
}

int free_paste_options(PasteOptions *options) {
    if (!options) return 0;
    release_block(options->caller_text);
    release_block(options->result_text);
    zero_block(sizeof *options, options);
    return 1;
}

static int object_count(const Figure *figure) { return figure->objects ? figure->objects->count : 0; }

int paste_figure_text(Figure *figure, PasteOptions *options, int length, const char *buffer) {
    if (!figure || !buffer || length <= 0) return 0;
    // Options still holding a result text are refused, so that text is never overwritten or
    // leaked.
    if (options && options->result_text) return 0;
    select_figure_tool(figure, TOOL_POINTER, nullptr);
    PasteOptions made;
    if (!make_paste_options(figure, options, &made)) return 0;
    // The object count before and after decides whether the host hears of a change.
    int before = object_count(figure);
    int result = get_figure_text_hooks()->read_figure_buffer(buffer, length, figure, &made);
    // Handed over, not copied: a copy could fail after the paste succeeded.
    if (options && made.result_text) {
        options->result_text = made.result_text;
        made.result_text = nullptr;
    }
    // The local options are freed on every path after the read, whatever its result.
    free_paste_options(&made);
    if (object_count(figure) != before) notify(figure, figure->callbacks.notices.objects_changed);
    return result;
}

int paste_figure_dynamic(PasteOptions *options, Figure *figure) {
    if (!figure) return 0;
    if (options && options->result_text) return 0;
    select_figure_tool(figure, TOOL_POINTER, nullptr);
    PasteOptions made;
    if (!make_paste_options(figure, options, &made)) return 0;
    int before = object_count(figure);
    // Unlike the text paste, no result text is handed back; the local options are always freed.
    int result = paste_dynamic_reference(figure, &made);
    free_paste_options(&made);
    if (object_count(figure) != before) notify(figure, figure->callbacks.notices.objects_changed);
    return result;
}

int write_figure_and_view(const FigureWriteOptions *switches, Figure *figure, char **out_buffer,
                          int *out_length) {
    // The outputs are cleared first, so callers see null and 0 on any failure.
    if (out_buffer) *out_buffer = nullptr;
    if (out_length) *out_length = 0;
    if (!figure || !out_buffer || !out_length) return 0;
    const FigureTextHooks *texts = get_figure_text_hooks();
    if (!switches) return texts->write_figure_buffer(figure, nullptr, out_length, out_buffer);
    // Each switch becomes strictly 0 or 1 before it reaches the writer, in the struct's own field
    // order.
    FigureWriteOptions normalised = {switches->short_keywords ? 1 : 0,  switches->timer_values ? 1 : 0,
                                     switches->user_change_values ? 1 : 0, switches->selected_only ? 1 : 0,
                                     switches->view_statements ? 1 : 0, switches->selection_states ? 1 : 0};
    return texts->write_figure_buffer(figure, &normalised, out_length, out_buffer);
}

int copy_figure_selection(Figure *figure, char **out_buffer, int *out_length) {
    if (out_buffer) *out_buffer = nullptr;
    if (out_length) *out_length = 0;
    if (!figure || !out_buffer || !out_length) return 0;
    // Any earlier reference source is dropped first, so a failed or refused copy leaves none
    // behind.
    reset_reference_paste_state(figure);
    if (figure->current_tool != TOOL_POINTER) return 0;
    // The clipboard text uses short keywords and carries timer values, user change values and
    // selection states for the selection only, with no view statements.
    const FigureWriteOptions clipboard = {1, 1, 1, 1, 0, 1};
    int result = get_figure_text_hooks()->write_figure_buffer(figure, &clipboard, out_length, out_buffer);
    if (result != 1) return result;
    // A number copied with its label that memory did not suffice to record
    // could not be pasted linked: the copy fails rather than half succeed.
    const unsigned long failures = count_allocation_failures();
    record_reference_paste_source(*out_buffer, *out_length, figure);
    if (count_allocation_failures() == failures) return 1;
    reset_reference_paste_state(figure);
    release_block(*out_buffer);
    *out_buffer = nullptr;
    *out_length = 0;
    return 0;
}

int is_figure_selection_empty(Figure *figure) {
    if (!figure) return 0;
    // A selected count of 0 or less reads as empty.
    return figure->counters[COUNT_SELECTED] <= 0 ? 1 : 0;
}

// A hook acts only for the figure's own list.
static int is_own_list(const ObjectList *list, const Figure *figure) {
    // A hook called for another list does nothing and returns 0.
    return list && figure && figure->objects == list;
}

static int is_pointer_event(const char *event) {
    // Only these three events are treated as pointer events.
    return event && (strcmp(event, "onClick") == 0 || strcmp(event, "onDown") == 0 ||
                     strcmp(event, "onUp") == 0);
}

int figure_run_action_hook(ObjectList *list, const char *event, const char *command,
                           const char *arguments, Figure *figure) {
    if (!is_own_list(list, figure) || !command || !*command) return 0;
    // A pointer event during text editing commits and ends the edit before the action runs; a
    // one-shot tool then returns to the pointer.
    if (is_text_editing(figure) && is_pointer_event(event)) {
        commit_text_edit(figure);
        end_text_edit(figure);
        if (figure->tool_parameters.one_shot) select_figure_tool(figure, TOOL_POINTER, nullptr);
    }
    // handled starts at 1, so the host is called only when execute_object_action clears it. The
    // hook returns 1 once the command was passed on, handled or not.
    int handled = 1;
    execute_object_action(command, arguments, figure, event, &handled);
    if (!handled && figure->callbacks.notices.host_action)
        figure->callbacks.notices.host_action(figure, event, command, arguments);
    return 1;
}

int figure_number_text_hook(ObjectList *list, FigureObject *number, int with_unit, char **out_text,
                            Figure *figure) {
    if (out_text) *out_text = nullptr;
    if (!is_own_list(list, figure) || !number || !out_text) return 0;
    // Any partial text from a failed read is released and the output nulled, so the caller never
    // owns a stray string.
    if (read_number_display_text(number, figure, with_unit, out_text) == 1) return 1;
    release_block(*out_text);
    *out_text = nullptr;
    return 0;
}

int figure_measure_text_hook(ObjectList *list, const char *text, const char *font, double size,
                             double *out_width, double *out_height, Figure *figure) {
    if (out_width) *out_width = 0.0;
    if (out_height) *out_height = 0.0;
    // The sizes read 0 when nothing is measured; an empty text is not measured.
    if (!is_own_list(list, figure) || !out_width || !out_height || !text || !*text) return 0;
    return measure_plain_text(figure, out_width, out_height, text, font, size);
}

int figure_text_markup_hook(ObjectList *list, FigureObject *text_object, char **out_text,
                            Figure *figure) {
    if (out_text) *out_text = nullptr;
    if (!is_own_list(list, figure) || !text_object || !out_text) return 0;
    // A failed copy releases whatever text it left, and the output ends null.
    if (copy_text_object_text(figure, out_text, text_object) == 1) return 1;
    release_block(*out_text);
    *out_text = nullptr;
    return 0;
}
