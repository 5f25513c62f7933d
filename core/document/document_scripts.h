// The document's side of action scripts: the parsed form of a page or host
// action text `event(command(arg,...);command(...))`, the queue of host
// actions that object scripts leave for the host, the two commands the
// document carries out itself (goto_page, select_tool), and the change word
// through which the host learns what changed.
// Invariants: (1) the text of a parsed script ends right after its event's
// closing parenthesis; (2) arguments are stored as they stand in the text,
// quotes and escapes included (the host unquotes them); (3) each queued
// script holds exactly one command.
#pragma once

struct CoreDocument;
struct PtrArray;

// Status of a script.
enum ActionScriptStatus {
    ACTION_SCRIPT_PARSED = 0,
    ACTION_SCRIPT_FAILED = -1,     // the text does not parse
    ACTION_SCRIPT_NOT_RUN = -2     // run_document_commands ran nothing or it failed
};

struct ActionCommand {
    char *name;            // owned
    PtrArray *arguments;   // of owned strings; none for an empty argument list
};

struct ActionScript {
    char *text;            // owned source text, or none
    char *event;           // owned, or none
    PtrArray *commands;    // of ActionCommand; none when there are none
    int status;            // ActionScriptStatus
    int error_at;          // byte offset in the text where a failed parse stopped; -1 parsed
    int after_print;       // 1: a page turn or tool change held back until the host printed
};

// The change word: the bits since the last reading (0 for none), cleared.
unsigned take_document_changes(CoreDocument *document);
// Asks for a redraw (change bits 0x5); 1.
int mark_document_redraw(CoreDocument *document);

// Records.
ActionScript *create_action_script(void);
void free_action_script(ActionScript *script);
// Frees text, event and commands; zeroes the record.
void clear_action_script(ActionScript *script);
void free_action_command(ActionCommand *command);

// Parsing and writing. Parsing rebuilds event and commands from the text and
// cuts the text after the event: 1 parsed (status 0), 0 failed (status -1,
// error_at set). Only a whole event is taken: its commands follow each other
// with ";" and nothing else, and after its ")" come blanks or the ";" of the
// next event.
// A "," or ")" inside double quotes belongs to its argument, a backslash
// there makes the next character plain; ";" followed by ")" ends the command
// list, so the form `event(command(args););` parses too.
int parse_action_script(ActionScript *script);
// Rebuilds the text as event "(" commands joined by ";" ")"; 0 without event.
int write_action_script(ActionScript *script);
// Clears, stores a copy of text and parses it: 1 parsed, 0 not, -1 for none.
int load_action_script(ActionScript *script, const char *text);
// event "(" command "(" arguments "))", parsed; 0 for an empty command name.
int build_action_script(const char *command, ActionScript *script, const char *event, const char *arguments);
// Replaces the first argument of a command and rewrites the text; 0 when the
// command has no first argument.
int set_action_command_arg(int command_index, ActionScript *script, const char *text);
const char *get_action_command_name(const ActionScript *script, int index);
int get_action_command_count(const ActionScript *script);
int get_action_command_arg_count(const ActionScript *script, int index);
const char *get_action_command_arg(const ActionScript *script, int command_index, int argument_index);
const char *get_action_script_source(const ActionScript *script);
// Where the name and the first argument of the first command of a text lie
// in it, parsed as above, and their lengths (an empty argument list gives
// length 0); 0 with the outputs cleared when there is no command. Nothing is
// allocated: the view asks this of every button it draws.
int find_first_action_command(const char *text, const char **out_name, int *out_name_length,
                              const char **out_argument, int *out_argument_length);

// Runs the script's goto_page and select_tool commands; the status after
// running: 0 when the last of them succeeded, -2 when none ran or the last
// failed, the parse status unchanged when it was not 0; -2 for none.
int run_document_commands(ActionScript *script, CoreDocument *document);

// Host-action queue. Queues event(command(arguments)); 1 queued, or nothing to
// queue for a missing command; 0 for no document or when it cannot be built.
int add_pending_host_action(CoreDocument *document, const char *event, const char *command,
                            const char *arguments);
// Detaches the queue. With run set, the document carries out the goto_page and
// select_tool scripts itself; the scripts left for the host (those it did not
// run or that did not parse) come back in a new array that the caller frees
// with every script; none when nothing is left. With run 0 all are freed.
// A goto_page or select_tool queued after a print_page, and what follows it,
// stay queued for the next take: the host prints the page it was asked on.
// Run then, the held commands make an undo step of their own.
PtrArray *take_pending_host_actions(CoreDocument *document, int run);
// Carries out the queued goto_page and select_tool scripts now, in their
// order, and keeps the others queued for the host, followed by whatever the
// run queued (an entered page's own scripts). Those queued after a print_page
// are not run: they wait for the host's take. The pointer release and an
// event run by hand call it before they commit, so that the page turn of a
// click is part of its undo step.
void run_queued_document_commands(CoreDocument *document);
