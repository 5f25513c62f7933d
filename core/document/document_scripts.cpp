// Page and host action scripts, the host-action queue and the change word (see
// document_scripts.h).
#include "core/document/document_scripts.h"

#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/base/tool_settings.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

// Reading clears the word, so each bit reaches one reader only. A bit raised after this call waits
// for the next take.
unsigned take_document_changes(CoreDocument *document) {
    if (!document) return 0;
    unsigned changes = document->changes;
    document->changes = 0;
    return changes;
}

int mark_document_redraw(CoreDocument *document) {
    if (!document) return 0;
    // The bits are OR'd into the word, so bits raised earlier and not yet taken stay set.
    document->changes |= CHANGE_CONTENT | CHANGE_CURSOR;
    return 1;
}

// ---------------------------------------------------------------------------
// Records.

ActionScript *create_action_script(void) {
    // In a zeroed record, status 0 equals ACTION_SCRIPT_PARSED and there are no commands.
    // run_document_commands on it runs nothing and sets status to ACTION_SCRIPT_NOT_RUN.
    return static_cast<ActionScript *>(alloc_zeroed_block(sizeof(ActionScript)));
}

void free_action_command(ActionCommand *command) {
    if (!command) return;
    release_block(command->name);
    // Frees each owned argument string and the list, after the name and before the record itself.
    free_string_list(&command->arguments);
    release_block(command);
}

static void free_commands(ActionScript *script) {
    // Pops from the back and frees each command until the array is empty. The array pointer is
    // then nulled, so a later add_command creates a new one.
    while (get_ptr_array_count(script->commands) > 0)
        free_action_command(static_cast<ActionCommand *>(pop_back_ptr_array(script->commands)));
    free_ptr_array(script->commands);
    script->commands = nullptr;
}

void clear_action_script(ActionScript *script) {
    if (!script) return;
    release_block(script->text);
    release_block(script->event);
    free_commands(script);
    // Zeroing after the frees puts status back to 0 and error_at to 0 with no text. A caller must
    // load or build again before the record means anything.
    zero_block(sizeof *script, script);
}

void free_action_script(ActionScript *script) {
    if (!script) return;
    clear_action_script(script);
    release_block(script);
}

// ---------------------------------------------------------------------------
// Parsing.

static char *copy_span(const char *start, const char *end) {
    // The length comes from the pointer difference, so end must not lie before start. The copy
    // always gets a terminating NUL, even for an empty span.
    const size_t length = (size_t)(end - start);
    char *copy = static_cast<char *>(allocate_block(length + 1));
    if (!copy) return nullptr;
    memcpy(copy, start, length);
    copy[length] = '\0';
    return copy;
}

// The ")" that closes an argument list starting at `from`, skipping what is
// inside double quotes (where a backslash makes the next character plain);
// none when there is none.
static const char *find_closing(const char *from) {
    // Each unescaped '"' toggles quoted. A backslash matters only inside quotes. A backslash as
    // the last character gives no closing. Example: for `"a)b")` the first ')' is inside quotes
    // and skipped, and the second is returned.
    int quoted = 0;
    for (const char *c = from; *c; ++c) {
        if (quoted && *c == '\\') {
            if (!*++c) return nullptr;
        } else if (*c == '"') {
            quoted = !quoted;
        } else if (!quoted && *c == ')') {
            return c;
        }
    }
    return nullptr;
}

// The next "," outside quotes before end, or end.
static const char *find_separator(const char *from, const char *end) {
    // Uses the same quote and backslash rules as find_closing, bounded by end. A backslash on the
    // last byte inside quotes returns end.
    int quoted = 0;
    for (const char *c = from; c < end; ++c) {
        if (quoted && *c == '\\') {
            if (++c >= end) return end;
        } else if (*c == '"') {
            quoted = !quoted;
        } else if (!quoted && *c == ',') {
            return c;
        }
    }
    return end;
}

static int append_owned(PtrArray *array, char *text) {
    // Takes ownership of text: it is released when the append fails. A null text, from a copy that
    // ran out of memory, counts as a failure.
    if (!text || append_ptr_array(array, text) != 0) {
        release_block(text);
        return 0;
    }
    return 1;
}

// A command from its name and its argument text [start, end).
static ActionCommand *make_command(const char *name_start, const char *name_end, const char *start,
                                   const char *end) {
    // A failure at any step frees the partly built command, so the caller gets a whole command or
    // none.
    ActionCommand *command = static_cast<ActionCommand *>(alloc_zeroed_block(sizeof(ActionCommand)));
    if (!command) return nullptr;
    command->name = copy_span(name_start, name_end);
    int sound = command->name != nullptr;
    // An empty argument text (start == end) leaves arguments null, so `x()` has no arguments
    // rather than one empty one.
    if (sound && start < end) {
        command->arguments = create_ptr_array(2);
        sound = command->arguments != nullptr;
        // Each pass copies up to the next unquoted comma; the ++piece skips that comma. Example:
        // `a,` gives "a", then piece reaches end and find_separator returns end, giving a second,
        // empty argument "". Quotes stay in the stored pieces.
        for (const char *piece = start; sound; ++piece) {
            const char *stop = find_separator(piece, end);
            sound = append_owned(command->arguments, copy_span(piece, stop));
            piece = stop;
            if (stop >= end) break;
        }
    }
    if (!sound) {
        free_action_command(command);
        return nullptr;
    }
    return command;
}

static int add_command(ActionScript *script, ActionCommand *command) {
    if (!command) return 0;
    // The commands array is created on the first command.
    if (!script->commands) script->commands = create_ptr_array(2);
    // Ownership passes in: a command that cannot be stored is freed here, so the caller never
    // frees it.
    if (!script->commands || append_ptr_array(script->commands, command) != 0) {
        free_action_command(command);
        return 0;
    }
    return 1;
}

// A script that does not parse keeps no command; it names where the reading
// stopped.
static int fail_parse(ActionScript *script, const char *at) {
    // Commands parsed before the failure are dropped, but the event stays. A null at, used for no
    // text or no memory, gives error_at -1.
    free_commands(script);
    script->status = ACTION_SCRIPT_FAILED;
    script->error_at = at && script->text ? (int)(at - script->text) : -1;
    return 0;
}

static int is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int parse_action_script(ActionScript *script) {
    if (!script) return 0;
    // Event and commands are rebuilt from scratch on each call, so parsing again does not append
    // to an earlier result.
    release_block(script->event);
    script->event = nullptr;
    free_commands(script);
    script->error_at = -1;
    if (!script->text) return fail_parse(script, nullptr);
    char *open = strchr(script->text, '(');
    // The event is everything before the first '('. A text without '(' fails at offset 0.
    if (!open) return fail_parse(script, script->text);
    script->event = copy_span(script->text, open);
    if (!script->event) return fail_parse(script, nullptr);

    char *current = open;
    // current always points at the '(' that opens the list or at the ';' that ended the previous
    // command. Example: `click(goto_page(next);select_tool(line))` yields goto_page[next] and
    // select_tool[line], and current stops on the final ')'.
    while (*current == '(' || *current == ';') {
        // With `;)` the ';' ends the list: current moves onto the ')' and the check after the loop
        // handles it.
        if (*current == ';' && current[1] == ')') {
            ++current;
            break;
        }
        const char *name = current + 1;
        const char *arguments = strchr(name, '(');
        if (!arguments) return fail_parse(script, name);
        // A name running over a ")" or ";" is the rest of a broken command.
        for (const char *c = name; c < arguments; ++c)
            if (*c == ')' || *c == ';') return fail_parse(script, c);
        // The search starts after the name's '(', so quoted ')' characters inside the arguments do
        // not end the command.
        const char *close = find_closing(arguments + 1);
        if (!close) return fail_parse(script, arguments);
        if (!add_command(script, make_command(name, arguments, arguments + 1, close)))
            return fail_parse(script, nullptr);
        // Equals close + 1, rebuilt through the writable text pointer because close is a const
        // pointer.
        current = script->text + (close - script->text) + 1;
    }
    // A command list ends at the event's ")" (or, for a text cut short, at
    // the end); what follows the event may only be blanks or the ";" before
    // the next event.
    if (*current != ')' && *current != '\0') return fail_parse(script, current);
    // After the event's ')', current must be at '\0', ';' or blanks followed by '\0'. Example:
    // `a(x());b(y())` keeps `a(x())`, because the text is cut at the ';' and the next event is
    // dropped from the text.
    if (*current == ')') ++current;
    const char *rest = current;
    while (is_blank(*rest)) ++rest;
    if (*current != ';' && *rest != '\0') return fail_parse(script, rest);
    *current = '\0';
    script->status = ACTION_SCRIPT_PARSED;
    return 1;
}

// Success only when append_text reports 1; any other value ends the write.
static int put(TextBuffer *buffer, const char *text) { return append_text(buffer, text) == 1; }

// Status and error_at are left as they were. Arguments are written exactly as stored, with their
// quotes.
int write_action_script(ActionScript *script) {
    if (!script || !script->event) return 0;
    // An empty buffer; free_text_buffer below releases whatever the appends allocated.
    TextBuffer text = {0, 0, nullptr};
    int sound = put(&text, script->event) && put(&text, "(");
    for (int i = 0; sound && i < get_action_command_count(script); ++i) {
        const ActionCommand *command = static_cast<const ActionCommand *>(script->commands->items[i]);
        sound = (i == 0 || put(&text, ";")) && put(&text, command->name) && put(&text, "(");
        for (int a = 0; sound && a < get_ptr_array_count(command->arguments); ++a)
            sound = (a == 0 || put(&text, ",")) && put(&text, static_cast<const char *>(command->arguments->items[a]));
        sound = sound && put(&text, ")");
    }
    sound = sound && put(&text, ")");
    // The result is copied into a block from allocate_block so that script->text is always
    // released through release_block.
    char *written = sound ? copy_span(text.data, text.data + text.length) : nullptr;
    free_text_buffer(&text);
    // On any failure the old text stays in place unchanged.
    if (!written) return 0;
    release_block(script->text);
    script->text = written;
    return 1;
}

int load_action_script(ActionScript *script, const char *text) {
    // -1 only for a missing record. A null text parses as a failure with error_at -1.
    if (!script) return -1;
    clear_action_script(script);
    // When the copy fails, the record is left cleared and 0 comes back without a parse.
    if (text && !(script->text = duplicate_text(text))) return 0;
    return parse_action_script(script);
}

int build_action_script(const char *command, ActionScript *script, const char *event, const char *arguments) {
    if (!script) return 0;
    clear_action_script(script);
    // The record is cleared even when the command name is empty or missing.
    if (!command || !*command) return 0;
    // A null event gives an empty event name. Example: command "print_page", event "click",
    // arguments "2" build "click(print_page(2))".
    char *text = duplicate_text(event ? event : "");
    // Arguments are inserted raw. An unquoted comma in them therefore splits into several
    // arguments when parsed.
    int sound = text && concat_string(&text, "(") && concat_string(&text, command) && concat_string(&text, "(") &&
                concat_string(&text, arguments ? arguments : "") && concat_string(&text, "))");
    if (!sound) {
        release_block(text);
        return 0;
    }
    script->text = text;
    return parse_action_script(script);
}

// ---------------------------------------------------------------------------
// Accessors.

static ActionCommand *command_at(const ActionScript *script, int index) {
    return script ? static_cast<ActionCommand *>(get_ptr_array_item(script->commands, index)) : nullptr;
}

int set_action_command_arg(int command_index, ActionScript *script, const char *text) {
    // Only the first argument can be replaced. A command with no argument list gives 0.
    ActionCommand *command = command_at(script, command_index);
    if (!command || get_ptr_array_count(command->arguments) < 1) return 0;
    // A null text becomes an empty argument.
    char *copy = duplicate_text(text ? text : "");
    if (!copy) return 0;
    char *old = static_cast<char *>(command->arguments->items[0]);
    command->arguments->items[0] = copy;
    // If the rewrite fails, the old pointer is restored and the copy freed, so the script is left
    // exactly as before.
    if (!write_action_script(script)) {
        command->arguments->items[0] = old;
        release_block(copy);
        return 0;
    }
    // The old argument is freed only once the new text is in place.
    release_block(old);
    return 1;
}

const char *get_action_command_name(const ActionScript *script, int index) {
    const ActionCommand *command = command_at(script, index);
    return command ? command->name : nullptr;
}

int get_action_command_count(const ActionScript *script) {
    return script ? get_ptr_array_count(script->commands) : 0;
}

int get_action_command_arg_count(const ActionScript *script, int index) {
    const ActionCommand *command = command_at(script, index);
    return command ? get_ptr_array_count(command->arguments) : 0;
}

const char *get_action_command_arg(const ActionScript *script, int command_index, int argument_index) {
    const ActionCommand *command = command_at(script, command_index);
    return command ? static_cast<const char *>(get_ptr_array_item(command->arguments, argument_index)) : nullptr;
}

const char *get_action_script_source(const ActionScript *script) { return script ? script->text : nullptr; }

int find_first_action_command(const char *text, const char **out_name, int *out_name_length,
                              const char **out_argument, int *out_argument_length) {
    // All outputs are cleared first, so callers see null and 0 on every failing path.
    if (out_name) *out_name = nullptr;
    if (out_name_length) *out_name_length = 0;
    if (out_argument) *out_argument = nullptr;
    if (out_argument_length) *out_argument_length = 0;
    // All four outputs are required; a missing one gives 0.
    if (!text || !out_name || !out_name_length || !out_argument || !out_argument_length) return 0;
    // Uses the same scan as parse_action_script without its name checks and without allocating.
    // Example: `click(goto_page(3,x))` gives the name at "goto_page" with length 9 and the
    // argument "3" with length 1, since the argument stops at the first unquoted comma.
    const char *open = strchr(text, '(');
    if (!open) return 0;
    const char *name = open + 1;
    const char *arguments = strchr(name, '(');
    if (!arguments) return 0;
    const char *close = find_closing(arguments + 1);
    if (!close) return 0;
    *out_name = name;
    *out_name_length = (int)(arguments - name);
    *out_argument = arguments + 1;
    *out_argument_length = (int)(find_separator(arguments + 1, close) - (arguments + 1));
    return 1;
}

// ---------------------------------------------------------------------------
// The commands the document runs itself.

// A whole argument that is a decimal int.
static int read_page_number(const char *text, int *out) {
    // An empty or missing text is not a number.
    if (!text || !*text) return 0;
    char *end = nullptr;
    errno = 0;
    // strtol skips leading blanks and accepts a sign. Trailing characters ("3a"), overflow and
    // values outside int are rejected.
    long value = strtol(text, &end, 10);
    if (*end || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
    *out = (int)value;
    return 1;
}

static int run_goto_page(const ActionCommand *command, CoreDocument *document, int *last) {
    // Runs only with exactly one argument and not while background_editing is set. 0 means the
    // command was not carried out.
    if (get_ptr_array_count(command->arguments) != 1 || document->background_editing) return 0;
    // The selection is cleared before any turn, even for a target that matches nothing.
    clear_selection(document);
    const char *target = static_cast<const char *>(command->arguments->items[0]);
    int page = 0;
    if (strcmp(target, "next") == 0)
        *last = goto_next_page(document);
    else if (strcmp(target, "previous") == 0)
        *last = goto_previous_page(document);
    else if (strcmp(target, "first") == 0)
        *last = set_current_page(document, 1, 1);
    else if (strcmp(target, "last") == 0)
        *last = goto_last_page(document);
    else if (read_page_number(target, &page))
        *last = set_current_page(document, page, 1);
    return 1;
}

static int run_select_tool(const ActionCommand *command, CoreDocument *document, int *last) {
    const int count = get_ptr_array_count(command->arguments);
    // While a push button that selects a tool is being placed, scripts do
    // not switch tools.
    if (count < 1 || document->figure->current_tool == TOOL_PUSH_BUTTON) return 0;
    const int id = find_tool_id(static_cast<const char *>(command->arguments->items[0]));
    if (id == 0) return 0;
    // Selecting the current tool again switches back to the pointer.
    if (id == document->figure->current_tool) {
        *last = set_current_tool(document, TOOL_POINTER, -1, nullptr);
        return 1;
    }
    // A second argument of exactly "0" gives one_shot 0. A missing argument or any other value
    // gives 1.
    const int one_shot = count >= 2 && strcmp(static_cast<const char *>(command->arguments->items[1]), "0") == 0 ? 0 : 1;
    ToolSettings first_macro;
    zero_block(sizeof first_macro, &first_macro);
    *last = set_current_tool(document, id, one_shot, id == TOOL_MACRO_INSTANCIATION ? &first_macro : nullptr);
    return 1;
}

int run_document_commands(ActionScript *script, CoreDocument *document) {
    if (!script || !document || !document->figure) return ACTION_SCRIPT_NOT_RUN;
    // A failed parse returns -1 unchanged, and so does an earlier NOT_RUN: a script set to -2 is
    // never run again.
    if (script->status != ACTION_SCRIPT_PARSED) return script->status;
    int last = 0;
    for (int i = 0; i < get_action_command_count(script); ++i) {
        const ActionCommand *command = command_at(script, i);
        // Commands with other names are skipped here; they are left to the host.
        if (strcmp(command->name, "goto_page") == 0)
            run_goto_page(command, document, &last);
        else if (strcmp(command->name, "select_tool") == 0)
            run_select_tool(command, document, &last);
    }
    // last holds the result of the last command that set it. When that result is below 1, or
    // nothing set it, the status becomes -2. A print_page-only script therefore returns -2, which
    // the queue functions read as "keep for the host".
    if (last < 1) script->status = ACTION_SCRIPT_NOT_RUN;
    return script->status;
}

// ---------------------------------------------------------------------------
// The host-action queue.

int add_pending_host_action(CoreDocument *document, const char *event, const char *command,
                            const char *arguments) {
    if (!document) return 0;
    // A missing command is not an error: 1 with nothing queued.
    if (!command) return 1;
    ActionScript *script = create_action_script();
    // A script that cannot be built is freed and not queued.
    if (!script || !build_action_script(command, script, event, arguments)) {
        free_action_script(script);
        return 0;
    }
    if (!document->pending_host_actions) document->pending_host_actions = create_ptr_array(1);
    if (!document->pending_host_actions || append_ptr_array(document->pending_host_actions, script) != 0) {
        free_action_script(script);
        return 0;
    }
    // Raised so the host learns that there is something to take.
    document->changes |= CHANGE_HOST_ACTIONS;
    return 1;
}

// A print asks for the page shown when it was queued: a page turn or a tool
// change queued after it waits until the host has printed, or the host would
// print the page turned to.
static int is_print_script(const ActionScript *script) {
    // Only the first command is looked at; queued scripts are built with one command.
    return get_action_command_count(script) > 0 && strcmp(get_action_command_name(script, 0), "print_page") == 0;
}

static int is_document_command_script(const ActionScript *script) {
    if (get_action_command_count(script) < 1) return 0;
    const char *name = get_action_command_name(script, 0);
    return strcmp(name, "goto_page") == 0 || strcmp(name, "select_tool") == 0;
}

// Makes the queue the document's again, followed by what was queued while it
// was taken (an entered page's own scripts); a script without room is freed.
static void requeue_before_later(CoreDocument *document, PtrArray *queue) {
    // later holds what was queued while the queue was detached, for example an entered page's own
    // scripts.
    PtrArray *later = document->pending_host_actions;
    document->pending_host_actions = queue;
    for (int i = 0; later && i < later->count; ++i)
        if (append_ptr_array(queue, later->items[i]) != 0) free_action_script(static_cast<ActionScript *>(later->items[i]));
    free_ptr_array(later);
}

// Keeps the queue's scripts from the given one on (held back for a print)
// queued, in front of what was queued meanwhile; the others are gone from it.
static void hold_queue_from(CoreDocument *document, PtrArray *queue, int from) {
    // Only the first held script is marked; the ones behind it keep their flag.
    static_cast<ActionScript *>(queue->items[from])->after_print = 1;
    const int count = queue->count - from;
    // Example: a queue of 5 with from 2 keeps items 2..4 as 0..2 with count 3. The entries before
    // from were already moved to the left array or freed, so dropping them loses nothing.
    memmove(queue->items, queue->items + from, sizeof(void *) * (size_t)count);
    queue->count = count;
    requeue_before_later(document, queue);
    document->changes |= CHANGE_HOST_ACTIONS;
}

void run_queued_document_commands(CoreDocument *document) {
    if (!document || !document->pending_host_actions) return;
    PtrArray *queue = document->pending_host_actions;
    // Detaching means scripts queued during the run go into a fresh array that
    // requeue_before_later appends behind these.
    document->pending_host_actions = nullptr;
    int kept = 0, print_queued = 0;
    // Example: [goto_page(2), print_page(), goto_page(3)]. The first runs and is freed. The print
    // returns -2 and is kept. The third is marked after_print and kept unrun.
    for (int i = 0; i < queue->count; ++i) {
        ActionScript *script = static_cast<ActionScript *>(queue->items[i]);
        if (print_queued && is_document_command_script(script)) {
            // It and what follows it stay queued, in order, for the host.
            script->after_print = 1;
            for (int j = i; j < queue->count; ++j) queue->items[kept++] = queue->items[j];
            break;
        }
        if (is_print_script(script)) print_queued = 1;
        // Nonzero means the host still has work (a host command, a failed parse, or a command that
        // did not succeed); 0 means it was done here.
        if (run_document_commands(script, document) != 0)
            queue->items[kept++] = script;
        else
            free_action_script(script);
    }
    // kept never exceeds i, so compacting in place overwrites only entries already handled.
    queue->count = kept;
    // What the run queued comes after what was queued before it.
    requeue_before_later(document, queue);
    // Empty only when nothing was kept and nothing was queued meanwhile; then the queue is freed
    // and none remains pending.
    if (queue->count == 0) {
        free_ptr_array(queue);
        document->pending_host_actions = nullptr;
    } else {
        document->changes |= CHANGE_HOST_ACTIONS;
    }
}

// With run 0 every script is freed and null comes back.
PtrArray *take_pending_host_actions(CoreDocument *document, int run) {
    if (!document || !document->pending_host_actions) return nullptr;
    PtrArray *queue = document->pending_host_actions;
    document->pending_host_actions = nullptr;
    PtrArray *left = nullptr;
    int print_left = 0, held_from = -1;
    // A page turn held back for a print is a step of its own, as it would
    // have been a part of the click's step had it not waited.
    const int bracket = run && queue->count > 0 && static_cast<ActionScript *>(queue->items[0])->after_print &&
                        !has_open_undo_point(document) && open_edit_undo_point(document, 0);
    for (int i = 0; i < queue->count; ++i) {
        ActionScript *script = static_cast<ActionScript *>(queue->items[i]);
        if (run && print_left && is_document_command_script(script)) {
            // Taken at the host's next pass, once it has printed.
            held_from = i;
            break;
        }
        if (run && is_print_script(script)) print_left = 1;
        if (run && run_document_commands(script, document) != 0) {
            if (!left) left = create_ptr_array(1);
            // When the left array cannot be made or grown, the script falls through and is freed.
            if (left && append_ptr_array(left, script) == 0) continue;
        }
        free_action_script(script);
    }
    if (held_from >= 0)
        hold_queue_from(document, queue, held_from);
    else
        free_ptr_array(queue);
    // Closes the undo point opened above, after all the held commands have run.
    if (bracket) commit_undo_point(document);
    return left;
}
