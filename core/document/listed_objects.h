// The host's view of single objects: it fills the figure's selection set (the
// objects at a pixel, the selected ones, objects by id, an object and its
// parents) and then reads and changes its objects by index: states, comment,
// class, ids, the pages they lie on, action script and events, icon-button
// command, question definition, selection and relation key. An index outside
// the set gives 0 or none.
#pragma once

struct CoreDocument;

// State bits of the listed-object entries.
enum ListedObjectState {
    LISTED_HIDDEN = 0x01,       // a ghost reads as hidden
    LISTED_ANIMATED = 0x02,
    LISTED_EDIT_LOCKED = 0x04,
    LISTED_MOVE_LOCKED = 0x08,
    LISTED_HOVERED = 0x10,
    LISTED_SELECTED = 0x20,
    LISTED_HIGHLIGHTED = 0x40
};

// Each fill returns the size of the set (0 on failure).
int list_objects_at_point(CoreDocument *document, int x, int y);
int list_selected_objects(CoreDocument *document);
int list_objects_by_id(CoreDocument *document, int count, const int *ids);
int list_object_and_parents(CoreDocument *document, int index);

// Which states apply to the object and which it has.
int get_listed_object_states(CoreDocument *document, int index, int *out_applicable, int *out_values);
// Sets the masked states that apply (1 for an empty mask); one undo step when
// the mask holds a saved state (0x1..0x8). Change bits 0x201.
int set_listed_object_states(CoreDocument *document, int index, int mask, int values);
// has: 1 when the object has a comment; text a new copy.
int get_listed_object_comment(CoreDocument *document, int index, int *out_has, char **out_text);
int set_listed_object_comment(CoreDocument *document, int index, const char *text);
// The ObjectClass; 0 on failure.
int get_listed_object_type(CoreDocument *document, int index);
// The runtime id and that of the glued text labelling the object (0 none);
// an object without an id yet is given one.
int get_listed_object_id(CoreDocument *document, int index, int *out_id, int *out_label_id);
// Per distinct layer of the set's objects (in order of first appearance):
// the number of the first page that shows it when it is that page's own
// layer, else 0. A new array the caller frees; none and 0 without layers.
int get_listed_objects_pages(CoreDocument *document, int *out_count, int **out_pages);
// Scripts, icon-button commands and question definitions are read and
// written through the object's properties record; the getters give a new
// copy, none when there is none.
char *get_listed_object_action(CoreDocument *document, int index);
// An icon button's command: the page-action name it shows (next_page_action ...).
char *get_listed_object_button_command(CoreDocument *document, int index);
// One undo step; 0 when the object carries no action script. For an icon
// button also its command name (when given) and style (0 push, 1 toggle, 2
// toggle that comes back up, as far as the button allows; -1 keeps it).
int set_listed_object_action(CoreDocument *document, int index, const char *text, const char *command,
                             int button_style);
// A multiple-choice question's definition text; none and 0 for other objects.
char *get_listed_object_mcq_config(CoreDocument *document, int index);
int set_listed_object_mcq_config(CoreDocument *document, int index, const char *text);
// Runs the named event (a number runs the action object watching it).
int run_listed_object_event(CoreDocument *document, int index, const char *event);
// Change bit 0x100.
int select_listed_object(CoreDocument *document, int index);
// Takes back the listed object just made, as withdraw_selection does, with
// the lock modes off for the moment: a new widget carries both locks, which
// under both modes keep it from being selected or deleted.
int withdraw_listed_object(CoreDocument *document, int index);
// A new copy of the object's relation key.
char *get_listed_object_relation(CoreDocument *document, int index);
