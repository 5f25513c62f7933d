// The interpreter of the object commands of action scripts (hide, show,
// animate, lock, move, set values, count, pulse, empty containers), and the
// action editor's side of the choose tools: flagging the objects a command
// names and building its argument text back from the chosen objects.
// Invariants:
//  (1) A `$` is a reference only outside double quotes; writers leave
//      references unquoted and quote every value.
//  (2) No object is freed while an evaluation or a walk of the list may hold
//      it: deleting container tokens from inside one is queued by container id
//      and done by flush_deferred_token_deletions (the clock step, the end of
//      an entry).
//  (3) Action runs nest at most ACTION_NESTING_LIMIT deep; a deeper action
//      stays unevaluated and runs at the next evaluation.
#pragma once

#include "core/base/figure_records.h"
#include "core/objects/action_arguments.h"

struct Figure;
struct FigureObject;

// Command codes; 20..22 are 1..3 given no value.
enum ObjectActionCommand {
    ACTION_NONE = 0,
    ACTION_HIDE = 1,
    ACTION_SHOW,
    ACTION_TOGGLE_VISIBILITY,
    ACTION_ANIMATE,
    ACTION_DEANIMATE,
    ACTION_FREEZE_TIMERS,
    ACTION_UNFREEZE_TIMERS,
    ACTION_LOCK,
    ACTION_UNLOCK,
    ACTION_EDIT_LOCK,
    ACTION_EDIT_UNLOCK,
    ACTION_RESET_TIMERS,
    ACTION_LOCATE,
    ACTION_VALUATE,
    ACTION_INCREMENT,
    ACTION_DECREMENT,
    ACTION_PULSE,
    ACTION_UNPULSE,
    ACTION_DELETE_CONTAINER_TOKENS,
    ACTION_HIDE_AT_ONCE,
    ACTION_SHOW_AT_ONCE,
    ACTION_TOGGLE_AT_ONCE
};

// The code of a command name; ACTION_NONE for any other name.
int find_object_action_command(const char *name);

// Runs one object command. *out_known is 1 on entry and 0 when the command is
// none of the nineteen (nothing is then parsed or run). 0 when the figure, the
// command, the event or out_known is missing; else 1, also when nothing was
// to be done.
int execute_object_action(const char *command, const char *arguments, Figure *figure,
                          const char *event, int *out_known);

// Deletes the tokens of the containers queued while an evaluation ran, by id
// (a container gone meanwhile is skipped), and notifies one deletion. Does
// nothing while an evaluation or walk runs. 1 when something was deleted.
int flush_deferred_token_deletions(Figure *figure);
// Frees the queue without deleting anything (the figure is being emptied).
void drop_deferred_token_deletions(Figure *figure);

// Clears every chosen flag; then, with a text, chooses each object named by a
// reference that passes the filter of the current tool. 0 without a figure
// or object list.
int preselect_action_arguments(const char *arguments, Figure *figure);
// The references of the chosen objects that pass the current tool's filter,
// in list order, then for the movable and valuable tools their values,
// escaped and quoted. 1 with a new text (none when nothing is chosen), 0 on
// failure with the text none.
int build_action_argument_list(char **out_text, Figure *figure);

// The filters of the choose tools; 0 when either argument is missing.
int can_choose_any(Figure *figure, FigureObject *object);
int can_choose_movable(Figure *figure, FigureObject *object);
int can_choose_animatable(Figure *figure, FigureObject *object);
int can_choose_timer(Figure *figure, FigureObject *object);
int can_choose_lockable(Figure *figure, FigureObject *object);
int can_choose_valuable(Figure *figure, FigureObject *object);
int can_choose_incrementable(Figure *figure, FigureObject *object);
int can_choose_pulsable(Figure *figure, FigureObject *object);
int can_choose_container(Figure *figure, FigureObject *object);
