// Action tables of objects, their parser and writer, the events of each object
// family, the action object's evaluation and the renumbering of references
// after a read or paste (see action_tables.h).
#include "core/objects/action_tables.h"

#include "core/graph/object_queries.h"
#include "core/objects/action_arguments.h"
#include "core/base/figure_records.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/kind_rows.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

// Values this close to zero count as zero, false or "nul".
static const double ACTION_VALUE_TOLERANCE = 1e-8;

// ---------------------------------------------------------------------------
// Rows.

static void free_row(ActionRow *row) {
    release_block(row->event);
    release_block(row->command);
    release_block(row->arguments);
}

static void free_rows(ActionTable *table) {
    for (int i = 0; i < table->row_count; ++i) free_row(&table->rows[i]);
    release_block(table->rows);
    table->rows = nullptr;
    table->row_count = 0;
}

int add_action_row(const char *event, ActionTable *table, const char *command, const char *arguments) {
    if (!table || !event || !*event || !command || !*command) return 0;
    ActionRow row = {duplicate_text(event), duplicate_text(command), duplicate_text(arguments ? arguments : ""), 0, -1};
    ActionRow *grown = row.event && row.command && row.arguments
                           ? static_cast<ActionRow *>(reallocate_block(sizeof(ActionRow) * (size_t)(table->row_count + 1), table->rows))
                           : nullptr;
    if (!grown) {
        free_row(&row);
        return 0;
    }
    table->rows = grown;
    table->rows[table->row_count++] = row;
    return 1;
}

// ---------------------------------------------------------------------------
// Parsing.

static int is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A copy of [start, end) without its leading and trailing blanks; a blank
// that a backslash escapes is no trailing blank, so that the copy written
// back between parentheses still reads the same.
static char *copy_trimmed(const char *start, const char *end) {
    const char *last = start;
    for (const char *c = start; c < end; ++c) {
        if (*c == '\\' && c + 1 < end) {
            last = ++c + 1;
        } else if (!is_blank(*c)) {
            last = c + 1;
        }
    }
    while (start < last && is_blank(*start)) ++start;
    const size_t length = (size_t)(last - start);
    char *copy = static_cast<char *>(allocate_block(length + 1));
    if (!copy) return nullptr;
    memcpy(copy, start, length);
    copy[length] = '\0';
    return copy;
}

static const char *skip_blanks(const char *from, const char *end) {
    while (from < end && is_blank(*from)) ++from;
    return from;
}

// The ")" matching the "(" just before `from`, parentheses inside double
// quotes not counted and a backslash making the next character plain; none
// when it is not before end.
static const char *find_matching(const char *from, const char *end) {
    int depth = 1, quoted = 0;
    for (const char *c = from; c < end; ++c) {
        if (*c == '\\') {
            if (++c >= end) return nullptr;
        } else if (*c == '"') {
            quoted = !quoted;
        } else if (!quoted && *c == '(') {
            ++depth;
        } else if (!quoted && *c == ')' && --depth == 0) {
            return c;
        }
    }
    return nullptr;
}

static const char *find_char(const char *from, const char *end, char wanted) {
    for (const char *c = from; c < end; ++c)
        if (*c == wanted) return c;
    return nullptr;
}

// Event and command names are plain: a quote, a backslash or a parenthesis
// in one would read differently once the name stands in a written script.
static const char *find_unplain(const char *start, const char *end) {
    for (const char *c = start; c < end; ++c)
        if (*c == '"' || *c == '\\' || *c == ')' || *c == ';') return c;
    return nullptr;
}

// Outcomes of the parsing steps.
enum ParseOutcome { PARSE_OUT_OF_MEMORY = -2, PARSE_SYNTAX_ERROR = 0, PARSE_DONE = 1, PARSE_ITEM = 2 };

// One item `name(body)` of a list separated by ";" (empty items between
// separators are skipped). After its ")" only blanks may come before the
// next ";" or the end; `*cursor` moves past that ";". PARSE_ITEM with the
// name and the body's span; PARSE_DONE when the rest is blank; at a syntax
// error, *out_error is where the reading stopped.
static int next_item(const char **cursor, const char *end, char **out_name, const char **out_body,
                     const char **out_body_end, const char **out_error) {
    const char *start = skip_blanks(*cursor, end);
    while (start < end && *start == ';') start = skip_blanks(start + 1, end);
    if (start >= end) {
        *cursor = end;
        return PARSE_DONE;
    }
    const char *open = find_char(start, end, '(');
    if (!open) {
        *out_error = start;
        return PARSE_SYNTAX_ERROR;
    }
    if (const char *bad = find_unplain(start, open)) {
        *out_error = bad;
        return PARSE_SYNTAX_ERROR;
    }
    const char *close = find_matching(open + 1, end);
    if (!close) {
        *out_error = open;
        return PARSE_SYNTAX_ERROR;
    }
    const char *after = skip_blanks(close + 1, end);
    if (after < end && *after != ';') {
        *out_error = after;
        return PARSE_SYNTAX_ERROR;
    }
    *out_name = copy_trimmed(start, open);
    if (!*out_name) return PARSE_OUT_OF_MEMORY;
    *out_body = open + 1;
    *out_body_end = close;
    *cursor = after < end ? after + 1 : end;
    return PARSE_ITEM;
}

// The commands of one event's body.
static int parse_event_body(ActionTable *table, const char *event, const char *body, const char *end,
                            const char **out_error) {
    const char *cursor = body;
    while (cursor < end) {
        char *command = nullptr;
        const char *arguments = nullptr, *arguments_end = nullptr;
        const int found = next_item(&cursor, end, &command, &arguments, &arguments_end, out_error);
        if (found != PARSE_ITEM) return found;
        int sound = 1;
        if (event && *command) {
            char *text = copy_trimmed(arguments, arguments_end);
            sound = text && add_action_row(event, table, command, text);
            release_block(text);
            if (sound)
                table->rows[table->row_count - 1].argument_offset =
                    (int)(skip_blanks(arguments, arguments_end) - table->text);
        }
        release_block(command);
        if (!sound) return PARSE_OUT_OF_MEMORY;
    }
    return PARSE_DONE;
}

// parse_action_table telling a memory failure from a syntax error, and
// where the syntax error lies.
static int parse_rows(ActionTable *table, const char **out_error) {
    *out_error = nullptr;
    free_rows(table);
    if (!table->text) return PARSE_DONE;
    const char *cursor = table->text;
    const char *end = cursor + strlen(cursor);
    while (cursor < end) {
        char *event = nullptr;
        const char *body = nullptr, *body_end = nullptr;
        const int found = next_item(&cursor, end, &event, &body, &body_end, out_error);
        if (found != PARSE_ITEM) return found;
        // An event without a name gives no rows, but its body must read too.
        const int parsed = parse_event_body(table, *event ? event : nullptr, body, body_end, out_error);
        release_block(event);
        if (parsed != PARSE_DONE) return parsed;
    }
    return PARSE_DONE;
}

int parse_action_table_at(ActionTable *table, int *out_error) {
    if (out_error) *out_error = -1;
    if (!table) return 0;
    const char *error = nullptr;
    const int parsed = parse_rows(table, &error);
    if (out_error && parsed == PARSE_SYNTAX_ERROR && error) *out_error = (int)(error - table->text);
    return parsed == PARSE_DONE ? 1 : 0;
}

int parse_action_table(ActionTable *table) { return parse_action_table_at(table, nullptr); }

int read_action_table_text(ActionTable *table, const char *text, int *out_error) {
    if (out_error) *out_error = -1;
    if (!table || !text) return 0;
    table->text = duplicate_text(text);
    return table->text ? parse_action_table_at(table, out_error) : 0;
}

// ---------------------------------------------------------------------------
// Writing.

static int put(StringBuffer *buffer, const char *text) { return append_to_string_buffer(text, buffer); }

int write_action_table(ActionTable *table) {
    if (!table) return 0;
    StringBuffer text;
    init_string_buffer(&text, 64);
    for (int i = 0; i < table->row_count; ++i) table->rows[i].written = 0;
    int sound = 1;
    for (int i = 0; sound && i < table->row_count; ++i) {
        if (table->rows[i].written) continue;
        const char *event = table->rows[i].event;
        sound = put(&text, event) && put(&text, "(");
        for (int j = i; sound && j < table->row_count; ++j) {
            ActionRow *row = &table->rows[j];
            if (row->written || strcmp(row->event, event) != 0) continue;
            row->written = 1;
            sound = put(&text, row->command) && put(&text, "(");
            const int offset = text.length;
            sound = sound && put(&text, row->arguments) && put(&text, ");");
            row->argument_offset = offset;
        }
        sound = sound && put(&text, ");");
    }
    char *written = sound ? duplicate_text(text.data ? text.data : "") : nullptr;
    free_string_buffer(&text);
    if (!written) return 0;
    release_block(table->text);
    table->text = written;
    return 1;
}

// ---------------------------------------------------------------------------
// Running.

static unsigned requested_action_commands = 0;

unsigned count_requested_action_commands(void) { return requested_action_commands; }

int run_action_rows(FigureObject *object, ActionTable *table, const char *event) {
    if (!object || !table || !event) return 0;
    // A command may delete the object whose script runs (a token that
    // empties its own container): the list is taken while it is there.
    ObjectList *list = object->owner;
    if (!list) return 1;
    for (int i = 0; i < table->row_count; ++i) {
        const ActionRow *row = &table->rows[i];
        if (strcmp(row->event, event) != 0 || !*row->command) continue;
        if (list->hooks.run_action) ++requested_action_commands;
        if (!request_action_command(list, row->command, event, row->arguments)) return 0;
    }
    return 1;
}

int store_action_object_script(FigureObject *action, const char *text) {
    ActionTable *table = get_action_data(action);
    if (!table) return 0;
    char *copy = nullptr;
    if (text && !(copy = duplicate_text(text))) return 0;
    release_block(table->text);
    table->text = copy;
    if (parse_action_table(table)) return 1;
    // A malformed script fires nothing.
    free_rows(table);
    return 0;
}

int read_action_object_script(FigureObject *action, char **out_text) {
    if (out_text) *out_text = nullptr;
    const ActionTable *table = get_action_data(action);
    if (!table || !out_text) return 0;
    if (!table->text) return 1;
    *out_text = duplicate_text(table->text);
    return *out_text ? 1 : 0;
}

// A button keeps its script as the command of its payload.
static int read_button_script(FigureObject *button, char **out_text) {
    const ButtonData *data = get_button_data(button);
    if (!data) return 0;
    if (!data->command || !*data->command) return 1;
    *out_text = duplicate_text(data->command);
    return *out_text ? 1 : 0;
}

static int store_button_script(FigureObject *button, const char *text) {
    ButtonData *data = get_button_data(button);
    if (!data) return 0;
    char *copy = nullptr;
    if (text && *text && !(copy = duplicate_text(text))) return 0;
    release_block(data->command);
    data->command = copy;
    return 1;
}

int read_object_action_text(FigureObject *object, char **out_text) {
    if (out_text) *out_text = nullptr;
    if (!object || !out_text) return 0;
    if (object->kind == KIND_ACTION) return read_action_object_script(object, out_text);
    if (is_button_kind(object->kind)) return read_button_script(object, out_text);
    return get_object_command(object, out_text) || !object->generic_command;
}

int store_object_action_text(FigureObject *object, const char *text) {
    if (!object) return 0;
    // An action runs the rows of its table, which must follow the new text.
    if (object->kind == KIND_ACTION) return store_action_object_script(object, text);
    if (is_button_kind(object->kind)) return store_button_script(object, text);
    return set_object_command(object, text);
}

// The event a button fires on its own: from its style and, for toggles, its
// state; none for any other style.
static const char *button_event(FigureObject *button) {
    const ButtonData *data = get_button_data(button);
    if (!data) return nullptr;
    switch (data->style) {
    case BUTTON_PUSH:
        return "onClick";
    case BUTTON_TOGGLE:
    case BUTTON_AUTO_UP_TOGGLE:
        return data->state == BUTTON_PUSHED ? "onDown" : "onUp";
    default:
        return nullptr;
    }
}

int run_object_event_script(const char *event, FigureObject *object) {
    if (!object) return 0;
    if (object->kind == KIND_ACTION) {
        ActionTable *table = get_action_data(object);
        if (!event) event = table->reason;
        if (!event || !*event) return 0;
        // Run outside an evaluation, a command may delete the action with its
        // table (it goes with the tokens its number reads): the rows and the
        // event run from copies.
        ActionTable rows;
        zero_block(sizeof rows, &rows);
        char *fired = duplicate_text(event);
        int result = fired != nullptr;
        for (int i = 0; result && i < table->row_count; ++i) {
            const ActionRow *row = &table->rows[i];
            if (strcmp(row->event, fired) == 0 && *row->command)
                result = add_action_row(row->event, &rows, row->command, row->arguments);
        }
        if (result) result = run_action_rows(object, &rows, fired);
        clear_action_table(&rows);
        release_block(fired);
        return result;
    }
    char *text = nullptr;
    if (is_button_kind(object->kind)) {
        if (!event) event = button_event(object);
        read_button_script(object, &text);
    } else {
        get_object_command(object, &text);
    }
    int result = 0;
    ActionTable table;
    zero_block(sizeof table, &table);
    table.text = text;
    if (event && *event && text && *text && parse_action_table(&table)) result = run_action_rows(object, &table, event);
    clear_action_table(&table);
    return result;
}

int run_figure_action_script(const char *text, Figure *figure) {
    if (!text || !figure || !figure->objects) return 0;
    ActionTable table;
    zero_block(sizeof table, &table);
    int result = read_action_table_text(&table, text, nullptr);
    for (int i = 0; result && i < table.row_count; ++i) {
        const ActionRow *row = &table.rows[i];
        if (strcmp(row->event, "onEnter") == 0)
            result = request_action_command(figure->objects, row->command, row->event, row->arguments);
    }
    clear_action_table(&table);
    return result;
}

// ---------------------------------------------------------------------------
// The action object.

static const char *choose_action_event(const FigureObject *parent, const NumberValue *value, int *out_boolean) {
    // A boolean keeps its unit class while its value is indeterminate.
    *out_boolean = value->unit_class == UNIT_CLASS_BOOLEAN || is_boolean_number(parent);
    if (value->state != NUMBER_DEFINED) return "onIndeterminate";
    if (*out_boolean) return value->value > ACTION_VALUE_TOLERANCE || value->value < -ACTION_VALUE_TOLERANCE ? "onTrue" : "onFalse";
    if (value->value > ACTION_VALUE_TOLERANCE) return "onPositive";
    if (value->value < -ACTION_VALUE_TOLERANCE) return "onNegative";
    return "onNul";
}

int evaluate_action(FigureObject *action) {
    ActionTable *table = get_action_data(action);
    if (!table || action->parent_count != 1) return 0;
    FigureObject *parent = action->parents[0];
    const NumberValue *value = get_number_data(parent);
    if (!parent || !parent->defined || !value) return 0;
    int boolean = 0;
    const char *event = choose_action_event(parent, value, &boolean);
    const int counter = table->reentry_count;
    // The new reason is made before anything runs: when memory runs out
    // nothing has happened, and the evaluation is tried again.
    char *reason = nullptr;
    if (!table->reason || strcmp(table->reason, event) != 0) {
        reason = duplicate_text(event);
        if (!reason) return EVALUATION_INCOMPLETE;
    }
    if (table->reason && reason && table->reentry_count < ACTION_REENTRY_LIMIT) {
        const char *fired = boolean && strcmp(event, "onIndeterminate") == 0 ? "onFalse" : event;
        if (!run_action_rows(action, table, fired)) {
            release_block(reason);
            return 0;
        }
        if (!parent->evaluated) ++table->reentry_count;
    }
    if (reason) {
        release_block(table->reason);
        table->reason = reason;
    }
    if (table->reentry_count == counter) table->reentry_count = 0;
    return 1;
}

int take_action_start(FigureObject *action) {
    const ActionTable *table = get_action_data(action);
    if (!table) return 0;
    if (!table->reason && !action->evaluated) evaluate_object(action);
    return table->reason ? 1 : 0;
}

static int copy_action_row(ActionTable *target, const ActionRow *row) {
    if (!add_action_row(row->event, target, row->command, row->arguments)) return 0;
    target->rows[target->row_count - 1].argument_offset = row->argument_offset;
    return 1;
}

int copy_action_payload(FigureObject *target, const FigureObject *source) {
    ActionTable *to = get_action_data(target);
    const ActionTable *from = get_action_data(const_cast<FigureObject *>(source));
    if (!to || !from) return 0;
    ActionTable copy;
    zero_block(sizeof copy, &copy);
    int sound = (!from->text || (copy.text = duplicate_text(from->text))) &&
                (!from->reason || (copy.reason = duplicate_text(from->reason)));
    for (int i = 0; sound && i < from->row_count; ++i) sound = copy_action_row(&copy, &from->rows[i]);
    if (!sound) {
        clear_action_table(&copy);
        return 0;
    }
    copy.reentry_count = 0;
    clear_action_table(to);
    *to = copy;
    return 1;
}


// ---------------------------------------------------------------------------
// References.

static int assign_span(StringBuffer *buffer, const char *start, const char *end) {
    if (!buffer) return 1;
    assign_string_buffer(buffer, "");
    for (const char *c = start; c < end; ++c)
        if (!append_char_to_string_buffer(*c, buffer)) return 0;
    return 1;
}

// The span of the n-th reference and its id, as the interpreter reads it;
// 0 when there is none.
static int find_reference(const char *arguments, int n, const char **out_start, const char **out_end, int *out_id) {
    return find_action_reference(arguments, n, out_start, out_end, out_id);
}

int split_action_arguments_at(const char *arguments, int n, StringBuffer *before, StringBuffer *reference,
                              StringBuffer *after) {
    const char *start = nullptr, *end = nullptr;
    int id = 0;
    if (!find_reference(arguments, n, &start, &end, &id)) return 0;
    return assign_span(before, arguments, start) && assign_span(reference, start, end) &&
           assign_span(after, end, end + strlen(end));
}

// A read object that took a fresh id in this run, and the id it had.
struct RenumberedId {
    int old_id;
    FigureObject *object;
};

struct RemapRun {
    FigureObject *const *objects;
    int count;
    RenumberedId *renumbered;
    int renumbered_count;
};

static int is_read_object(const RemapRun *run, const FigureObject *object) {
    for (int i = 0; i < run->count; ++i)
        if (run->objects[i] == object) return 1;
    return 0;
}

// The id a reference to `id` now stands for; `id` when it stays. A read
// object whose id an existing one carries takes a fresh one.
static int remap_reference(RemapRun *run, ObjectList *list, int id, int *out_failed) {
    for (int i = 0; i < run->renumbered_count; ++i)
        if (run->renumbered[i].old_id == id) return run->renumbered[i].object->id;
    FigureObject *read = nullptr, *existing = nullptr;
    for (FigureObject *object = list->first; object; object = object->next) {
        if (object->id != id) continue;
        if (is_read_object(run, object))
            read = read ? read : object;
        else
            existing = object;
    }
    if (!read || !existing) return id;
    RenumberedId *grown = static_cast<RenumberedId *>(
        reallocate_block(sizeof(RenumberedId) * (size_t)(run->renumbered_count + 1), run->renumbered));
    if (!grown) {
        *out_failed = 1;
        return id;
    }
    run->renumbered = grown;
    run->renumbered[run->renumbered_count++] = {id, read};
    set_object_id(read, 0);
    object_id(list, read);
    return read->id;
}

// Rewrites the references of one row; 1 when one changed.
static int remap_row(RemapRun *run, ObjectList *list, ActionRow *row, int *out_failed) {
    int changed = 0;
    const char *start = nullptr, *end = nullptr;
    int id = 0;
    for (int n = 0; !*out_failed && find_reference(row->arguments, n, &start, &end, &id); ++n) {
        if (id <= 0) continue;
        const int target = remap_reference(run, list, id, out_failed);
        if (target == id) continue;
        char number[16];
        snprintf(number, sizeof number, "$%d", target);
        const size_t head = (size_t)(start - row->arguments), length = strlen(number), tail = strlen(end);
        char *rewritten = static_cast<char *>(allocate_block(head + length + tail + 1));
        if (!rewritten) {
            *out_failed = 1;
            break;
        }
        memcpy(rewritten, row->arguments, head);
        memcpy(rewritten + head, number, length);
        memcpy(rewritten + head + length, end, tail + 1);
        release_block(row->arguments);
        row->arguments = rewritten;
        changed = 1;
    }
    return changed;
}

// The object's rows in a table of their own; 0 when the object has no script
// that parses whole (it is then left alone) or memory runs out.
static int take_rows_aside(FigureObject *object, ActionTable *aside, int *out_failed) {
    const ActionTable *own = get_action_data(object);
    if (own) {
        for (int r = 0; r < own->row_count; ++r)
            if (!copy_action_row(aside, &own->rows[r])) *out_failed = 1;
        return !*out_failed && own->row_count > 0;
    }
    if (!read_object_action_text(object, &aside->text)) *out_failed = 1;
    if (*out_failed || !aside->text) return 0;
    const char *error = nullptr;
    const int parsed = parse_rows(aside, &error);
    if (parsed == PARSE_OUT_OF_MEMORY) *out_failed = 1;
    return parsed == PARSE_DONE;
}

// Gives the object the rebuilt script held aside; nothing is allocated, so
// this cannot fail half-way.
static void adopt_rows(FigureObject *object, ActionTable *aside) {
    ActionTable *own = get_action_data(object);
    if (own) {
        free_rows(own);
        release_block(own->text);
        own->text = aside->text;
        own->rows = aside->rows;
        own->row_count = aside->row_count;
        aside->text = nullptr;
        aside->rows = nullptr;
        aside->row_count = 0;
    } else if (ButtonData *button = get_button_data(object)) {
        release_block(button->command);
        button->command = aside->text;
        aside->text = nullptr;
    } else {
        release_block(object->generic_command);
        object->generic_command = aside->text;
        aside->text = nullptr;
    }
}

int remap_action_script_ids(FigureObject *const *objects, int count) {
    if (!objects || count <= 0) return 1;
    RemapRun run = {objects, count, nullptr, 0};
    // Every rebuilt script is made aside first, so that a failure changes no
    // object: neither its script nor its id.
    ActionTable *aside = static_cast<ActionTable *>(alloc_zeroed_block(sizeof(ActionTable) * (size_t)count));
    int *changed = static_cast<int *>(alloc_zeroed_block(sizeof(int) * (size_t)count));
    int failed = !aside || !changed;
    for (int i = 0; i < count && !failed; ++i) {
        FigureObject *object = objects[i];
        if (!object || !object->owner || !take_rows_aside(object, &aside[i], &failed)) continue;
        for (int r = 0; r < aside[i].row_count && !failed; ++r)
            changed[i] |= remap_row(&run, object->owner, &aside[i].rows[r], &failed);
        if (changed[i] && !failed) failed = !write_action_table(&aside[i]);
    }
    if (failed) {
        for (int i = run.renumbered_count - 1; i >= 0; --i) set_object_id(run.renumbered[i].object, run.renumbered[i].old_id);
    } else {
        for (int i = 0; i < count; ++i)
            if (changed[i]) adopt_rows(objects[i], &aside[i]);
    }
    for (int i = 0; aside && i < count; ++i) clear_action_table(&aside[i]);
    release_block(aside);
    release_block(changed);
    release_block(run.renumbered);
    return failed ? 0 : 1;
}
