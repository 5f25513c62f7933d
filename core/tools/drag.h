// Grabbing and dragging: what a press grabs (the drag target, the moved set,
// a handle or a widget part), how the grabbed objects follow the pointer, and
// what a release drops. The drag sets live in the figure's DragState; every
// object they name is borrowed and forgotten when it is deleted
// (remove_drag_set_object). Pieces, templates and rotations are the pieces
// module's; this one only fills their sets.
#pragma once

#include "core/base/geometry_types.h"
#include "core/model/drag_sets.h"

struct Figure;
struct FigureObject;
struct DragSet;
struct PickAnswer;
struct PickPart;
struct PickRequest;

// A drag that slides points on objects: the first such point fixes the
// direction, the others must lie along it.
struct TranslationConstraint {
    int set;
    Point2D direction;
};

// Whether a press on that part of the object takes its handle there (a
// smart line's end, a free image's or resizable text's corner, a slider's or
// an open, unlocked container's resize corner, an unlocked container's header
// buttons); the hover shows arrows by the same test.
int press_takes_handle(Figure *figure, FigureObject *object, const PickPart *part);

// Grabs what a drag from the press position (cm) would move and engages the
// widget part under it. 1; 0 for a missing figure, position or object list.
int grab_objects_at_press(Figure *figure, const Point2D *position);
// The grab's two picks at the position, for a caller that walks the figure
// once for them and for others: the outline pick, then the interior pick
// used when the outline one finds nothing.
int make_grab_requests(PickRequest *out_requests, const Point2D *position);
// grab_objects_at_press from those two picks made already (requests as
// answered, none when the pick failed); the answers' arrays are taken.
int grab_objects_with_picks(Figure *figure, const Point2D *position, const PickRequest *requests,
                            PickAnswer *answers);
// The object a press on these candidates drags, or none.
FigureObject *choose_drag_target(Figure *figure, FigureObject *const *objects, int count);
// Adds to the set what must move so that the candidates follow a
// translation: the candidates themselves or the parents their construction
// lets move, and the members of their outermost groups. Walks with its own
// stack (a chain of constructions of any length) and the mark 0x10000. 1, or
// 0 when a move lock forbids the drag or the constraint cannot hold.
int collect_moved_objects(Figure *figure, int depth, int count, FigureObject *const *objects, DragSet *moved,
                          TranslationConstraint *constraint);
// Cleans the four drag sets after a grab (see drag.cpp); 1.
int finish_drag_sets(Figure *figure);
// One drag step toward the pointer (cm) with the current modifiers; 1 when
// something moved or changed.
int drag_objects(Figure *figure, int modifiers, const Point2D *pointer);
// 1 when the pointer's page point lies out of sight in the 3D view (over the
// sky, or past the far end of the view) and the drag would move what lies on
// the page: the step then waits, from where the pointer was last over the page.
int drag_waits_off_page(Figure *figure);
// Remembers each point's position as its drag start; 1 when all could be.
int store_drag_start_points(Figure *figure, int count, FigureObject *const *objects);
// Clears the mark 0x10000 on every object of the figure.
int clear_drag_marks(Figure *figure);
// The end of a pressed release: the text drop target ends the text edit, and
// after a drag step the dragged tokens join the container under them, leave
// theirs, or go back where they came from when refused; 1 when something was
// dropped.
int finish_dragged_drop(Figure *figure);
