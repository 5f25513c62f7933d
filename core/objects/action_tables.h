// Action tables of objects: a script `event(command(args);...);event(...)`
// parsed into rows (event, command, argument text), the events each object
// family fires, the action object (kind 93) that fires on a change of the
// value it watches, and the renumbering of `$id` references when objects are
// read or pasted.
// Invariants: (1) argument texts are kept raw, with their quotes, parentheses
// and references; (2) an action object's table (ActionTable of
// activity_payloads.h) is its payload, its single parent the watched object,
// its reason the event chosen at its last evaluation; (3) a script that keeps
// changing its own trigger fires at most ACTION_REENTRY_LIMIT times in a row.
#pragma once

#include "core/objects/activity_payloads.h"

struct Figure;
struct FigureObject;
struct StringBuffer;

enum { ACTION_REENTRY_LIMIT = 5 };

// Rebuilds the rows from the text (text and reason stay): 1 when the whole
// text parsed (also without text), 0 at a syntax error, the rows parsed
// before it kept. Between items only blanks and ";" may stand; names hold no
// quote, backslash, parenthesis or ";".
int parse_action_table(ActionTable *table);
// The same; *out_error is the byte offset in the text where a syntax error
// was found, -1 when there was none.
int parse_action_table_at(ActionTable *table, int *out_error);
// A zeroed table takes a copy of the text and parses it: what
// parse_action_table_at gives, and 0 with *out_error -1 when memory runs out.
// The caller clears the table.
int read_action_table_text(ActionTable *table, const char *text, int *out_error);
// Appends a row with copies; 0 for an empty event or command.
int add_action_row(const char *event, ActionTable *table, const char *command, const char *arguments);
// Rebuilds the text from the rows, event by event in the order of their
// first rows: event "(" then command "(" arguments ");" for each row, then
// ");". What the parser gave reads back to the same rows of each event. 1,
// or 0 when memory runs out (the text then unchanged).
int write_action_table(ActionTable *table);
// Hands each row of the event (exact name, non-empty command) to the object
// list's command executor: 1 when every one ran or none matched, 0 at the
// first one refused.
int run_action_rows(FigureObject *object, ActionTable *table, const char *event);

// Action objects.
// Replaces the script and parses it; a script that does not parse leaves an
// empty table (0).
int store_action_object_script(FigureObject *action, const char *text);
int read_action_object_script(FigureObject *action, char **out_text);
// The evaluator of kind 93: picks the event from the watched value and, when
// it differs from the stored reason, runs its rows. 0 when the parent is not
// a defined number-like object or a run was refused; EVALUATION_INCOMPLETE,
// with nothing run or changed, when memory ran out.
int evaluate_action(FigureObject *action);
// An action that has not yet taken in the value it watches (no event was
// read with it, no evaluation since) takes it now as the start it fires
// from, running nothing: evaluated first only after that value changed, it
// would take the change for its start and let it pass. 1 when it has a start.
int take_action_start(FigureObject *action);
// The payload copy of the kind row: text, rows and reason; the counter starts at 0.
int copy_action_payload(FigureObject *target, const FigureObject *source);

// Runs an object's script for the event (none: the action object's reason, a
// button's event from its style and state); 1 when it ran.
int run_object_event_script(const char *event, FigureObject *object);
// How many commands scripts have asked a figure to run since the program
// started, never going down: a caller tells from it whether what it did ran
// a script.
unsigned count_requested_action_commands(void);
// Runs the onEnter commands of a page's action text through the figure's
// command executor, as a button carrying the text would; 1 when they ran.
int run_figure_action_script(const char *text, Figure *figure);
// The script an object carries, whatever keeps it (action table, button
// command, generic command): a new copy, none when it has none; and its
// replacement. 0 when the object cannot carry one.
int read_object_action_text(FigureObject *object, char **out_text);
int store_object_action_text(FigureObject *object, const char *text);

// The n-th (from 0) reference of an argument text, the one the interpreter
// reads (find_action_reference): an item's first "$" outside double quotes
// and not escaped by a backslash, then blanks, a sign and decimal digits.
// before, reference (that span) and after are filled when it is there (1);
// 0 otherwise.
int split_action_arguments_at(const char *arguments, int n, StringBuffer *before, StringBuffer *reference,
                              StringBuffer *after);
// After a read or paste: a reference of the read objects' scripts to an id
// that both a read object and an existing one carry gives the read object a
// fresh id and follows it. 1, 0 when memory runs out.
int remap_action_script_ids(FigureObject *const *objects, int count);
