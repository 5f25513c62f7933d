// The construction in progress of a figure: the tool-machine state record,
// its object lists and their bookkeeping, the callbacks through which it
// reaches its figure, the pick operations the tool handlers share, and the
// steps that undo a pick and commit a construction.
//
// Invariants:
// (1) Every object pointer of the record is borrowed from the figure's object
//     list; the record owns only its arrays and strings.
// (2) An object's tool pick counter (FigureObject::tool_use_count) is the
//     number of counted references the record holds on it. An object is
//     tool-made exactly while its counter is positive; taking the last
//     counted reference out with release deletes the object.
// (3) No list names an object that has been deleted: every deletion the
//     record performs, and every deletion the figure reports through
//     forget_tool_object, first takes the object out of all lists.
// (4) While the record deletes its own objects (deleting > 0), a reset asked
//     for by the figure's deletion notice does nothing: the record is already
//     taking itself apart.
// (5) A reset asked for while someone else's deletion is under way deletes
//     nothing: a cascade in progress still names the objects it has not
//     reached. What the reset lets go of waits in the deferred list and is
//     deleted by the record's next operation.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/tool_records.h"
#include "core/model/tool_state_queries.h"

struct Figure;
struct FigureObject;
struct ObjectList;
struct ToolEvent;

// The lists of a ToolState (ToolListId).
enum {
    TOOL_LIST_HOVERED = 0,
    TOOL_LIST_PICKED = 1,
    TOOL_LIST_AUXILIARY = 2,
    TOOL_LIST_CANDIDATES = 3,
    TOOL_LIST_MACRO_INPUTS = 4,
    TOOL_LIST_MACRO_OUTPUTS = 5
};

// Sources of pick_tool_point, tried in the order 01, 02, 04, 08, 20, 10.
enum {
    POINT_SOURCE_EXISTING = 0x01,
    POINT_SOURCE_VERTEX = 0x02,
    POINT_SOURCE_INTERSECTION = 0x04,
    POINT_SOURCE_ON_OBJECT = 0x08,
    POINT_SOURCE_FREE = 0x10,
    POINT_SOURCE_IN_REGION = 0x20,
    POINT_SOURCE_NEW_INTERSECTION = 0x40  // a new intersection wins like an existing one
};

// Sources of pick_tool_segment.
enum { SEGMENT_SOURCE_SEGMENT = 1, SEGMENT_SOURCE_POLYGON_EDGE = 2 };

// Results of commit_tool_step (and of run_tool_machine for the first three).
enum {
    TOOL_RESULT_NULL_ARGUMENT = -1,
    TOOL_RESULT_FOREIGN_LIST = -2,
    TOOL_RESULT_NO_MACHINE = -3,
    TOOL_RESULT_BAD_FAMILY = -99
};

// The square of half-side 0.2 figure units around the pointer in which
// parts of objects are picked, and the distance within which a made point
// counts as under the pointer.
#define TOOL_PICK_DISTANCE 0.2

// The hint handed to the host: owned copies of the strings.
struct ToolHint {
    char *key;
    FigureObject *object;
    int object_is_new;
    char *variable;
};

// Lifecycle and configuration.
ToolState *create_tool_state(ObjectList *list);
// Frees the saved macro lists, resets, frees the record and clears the
// handle; 0 for a null handle, 1 otherwise.
int free_tool_state(ToolState **state_address);
// Releases the hovered slot and the candidates, then the picks and the
// auxiliary objects (tool-made ones are deleted), and clears the step, the
// hint and the per-construction fields. The saved macro lists survive. Does
// nothing while the record deletes its own objects.
int reset_tool_state(ToolState *state);
// The reset the figure's deletion notice asks for when the deleted object
// belonged to the construction: the same, with the deletions deferred.
int reset_tool_state_during_deletion(ToolState *state);
// Deletes what such a reset let go of; the record's operations call it
// first. 0 while a deletion is still under way.
int delete_deferred_tool_objects(ToolState *state);
int set_tool_state_callbacks(const ToolCallbacks *callbacks, ToolState *state);
// Resets and installs the family; the macro families take their saved list,
// macro creation runs at once and leaves family 0. 0 for a null record or a
// family outside 0..80.
int set_tool_family(ToolState *state, int family);

// Queries.
// 0 nothing under the pointer, 1 an existing object (finger), 2 one of the
// tool's own objects (pen).
int get_tool_pick_feedback(ToolState *state);
int get_tool_hint(ToolHint *out_hint, ToolState *state);
// Frees the strings of a hint filled by get_tool_hint and zeroes it.
int free_tool_hint(ToolHint *hint);
int is_redefinition_target(ToolState *state, FigureObject *object);
// The number of objects of the list, -1 for none.
int get_object_count(ObjectList *list);

// List operations.
int set_tool_hovered(ToolState *state, FigureObject *object, int with_count);
// 0 when memory runs out; a new object (with_count, the last of the list) is
// then deleted.
int add_tool_candidate(FigureObject *object, ToolState *state, int with_count);
// Holds a new point the preview passes through (the pointer's next point) as
// a counted candidate and shows it as a preview. When the list cannot take it
// for memory the point goes at once, with what was built through it: left
// unheld, it would stay in the figure after the preview. 0 then.
int add_preview_point(ToolState *state, FigureObject *point);
int add_to_tool_list(ToolState *state, int list, FigureObject *object, int with_count);
int pop_tool_list(ToolState *state, int list, int release);
int remove_from_tool_list(ToolState *state, FigureObject *object, int list, int release);
int tool_list_contains(ToolState *state, int list, const FigureObject *object);
int clear_tool_list(int list, ToolState *state, int release);
int move_hovered_to_tool_list(ToolState *state, int list);
int set_tool_hint(ToolState *state, FigureObject *object, const char *key);
int clear_tool_hint(ToolState *state);
int apply_pending_media(ToolState *state);
int forget_macro_object(ToolState *state, FigureObject *object);
// The redefinition preview: the object is shown as the alias (none: as
// itself again, with its own position back, and the points built on it
// where they stood before the preview); its dependants follow.
int set_redefinition_alias(ToolState *state, FigureObject *object, FigureObject *alias);
// The figure's deletion notice: takes a deleted object out of every list
// (its counter is not looked at again); 1 when it was in one.
int forget_tool_object(ToolState *state, FigureObject *object);

// The visitor record of macro instantiation.
struct ToolCandidateCollector {
    ToolState *state;
    int defined_count;
    int undefined_count;
};
int collect_tool_candidate(FigureObject *object, ToolCandidateCollector *collector);
// Every output of the macro applied to the inputs, each new one handed to
// the tool state; when one fails, those this call made are deleted again
// and the result is 0.
int instantiate_macro(ObjectList *list, FigureObject *macro, FigureObject *const *inputs, int input_count,
                      ToolState *tool_state);

// Deletes an object of the figure on behalf of the record: every object of
// the cascade leaves the lists before it is freed, and the figure hears of
// each through the deleted callback.
int delete_tool_object(ToolState *state, FigureObject *object);

// Pick operations of the tool handlers.
FigureObject *pick_tool_point(ToolState *state, const ToolEvent *event, int sources, int *out_created);
FigureObject *pick_tool_segment(ObjectList **list_address, const ToolEvent *event, int sources,
                                int *out_created);
FigureObject *pick_polygon_edge(const ToolEvent *event, FigureObject *polygon, ObjectList *list);
FigureObject *pick_object_vertex(ObjectList *list, const ToolEvent *event, FigureObject *object);
int is_point_within(double distance, FigureObject *point, const ToolEvent *event);
int add_candidate_companions(ToolState *state);
// A measure's label: a glued text over the parents, placed at the position
// and linked to each value in slots 1, 2 ... when it is new. A failed link
// deletes the text: none then. *out_created is 1 for a new text.
struct GluedTextParameters {
    FigureObject *const *parents;
    int parent_count;
    Point2D position;
};
FigureObject *create_linked_glued_text(const GluedTextParameters *parameters, ObjectList *list,
                                       FigureObject *const *values, int value_count, int *out_created);
// Shared by the family handlers: appends a builder's result as candidate,
// counted when the list grew past count_before, and completes the step; 0
// when the builder yielded nothing.
int add_built_candidate(ToolState *state, FigureObject *object, int count_before);
// Takes back a point that a pick made but the handler refuses, with the
// auxiliary edges made for it; an existing point is simply not used.
int drop_refused_point(ToolState *state, FigureObject *point, int created);
// The same for a handler's hovered pick: *found and *created become 0 either
// way; 0 for a null found.
int refuse_tool_pick(ToolState *state, FigureObject **found, int *created);
// A point from the sources, none when it is picked already (a point the pick
// made for it is taken back then).
FigureObject *pick_unpicked_tool_point(ToolState *state, const ToolEvent *event, int sources, int *out_created);
// The same, and no new point at the pointer (free, on an object or in a
// region) while a picked point lies under it: a pick the tool made is no
// existing point to the sources, so a second click on it (a double click)
// would put a new point on top of it and build the construction through two
// equal points.
FigureObject *pick_point_beside_picks(ToolState *state, const ToolEvent *event, int sources, int *out_created);
// 1 when a point the tool has already picked lies under the pointer (listed
// there, or within the pick box when a filled box covers it from the pick):
// a free point made there would sit on top of it.
int is_picked_point_under_pointer(ToolState *state, const ToolEvent *event);
// The first object of the pick list that the test accepts, is not the tool's
// own and is not picked yet.
FigureObject *first_unpicked_tool_object(ToolState *state, const ToolEvent *event,
                                         int (*accept)(const FigureObject *));
// The i-th pick, none outside the list.
FigureObject *get_tool_pick(const ToolState *state, int index);

// Steps.
// -1 null argument, -2 foreign list; else 1 when the number of picks changed.
int undo_last_pick(ObjectList *list, ToolState *state);
// -1 null argument, -2 foreign list, -3 family 0, -99 family above 80; 1 when
// a construction was committed (or a macro list changed), 0 otherwise.
int commit_tool_step(ObjectList *list, FigureObject **out_created, ToolState *state);
