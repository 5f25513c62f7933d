// The edit menu's arrangement of the selection: bringing the selected objects
// to the front or sending them to the back of the drawing order, and aligning
// or distributing them by their bounding boxes. Each operation has a dry run,
// which tells the host whether to enable its menu entry, and a real run. Both
// act on the selected visible objects, taken into a working list without
// disturbing the figure's selection set.
#pragma once

#include "core/base/geometry_types.h"

struct Figure;
struct FigureObject;

// Given by the caller: apply 0 for a dry run, 1 for a real run; would_change
// is the answer of a dry run and is also set by a real run.
struct ArrangeOperation {
    int apply;
    int would_change;
};

enum ReorderMode { REORDER_TO_FRONT = 1, REORDER_TO_BACK = 2 };

enum AlignMode {
    ALIGN_TOP = 1,
    ALIGN_BOTTOM = 2,
    ALIGN_LEFT = 3,
    ALIGN_RIGHT = 4,
    ALIGN_HORIZONTAL_CENTRES = 5,
    ALIGN_VERTICAL_CENTRES = 6,
    DISTRIBUTE_HORIZONTALLY = 7,
    DISTRIBUTE_VERTICALLY = 8
};

// An entry of a list sorted by position: the object and its box. Entries
// without an object sort first.
struct PlacedObject {
    FigureObject *object;
    Box2D box;
    int index;     // rank in the list before sorting; breaks ties
};

// Operations.
// Moves each selected object as a block with its parents and children to the
// end (front) or the head (back) of the object list; 0 for a null argument,
// another mode, or when an object of a block cannot be moved.
int reorder_selected_objects(Figure *figure, int mode, ArrangeOperation *operation);
// AlignMode 1..8; 0 for a null argument, another mode, when no selected
// object has a bounding box, or when memory ran out (the list, or a move).
int align_selected_objects(Figure *figure, int mode, ArrangeOperation *operation);
// The same, with *out_no_memory 1 when the result is 0 because memory ran out.
int align_selected_objects_noting_memory(Figure *figure, int mode, ArrangeOperation *operation,
                                         int *out_no_memory);
// The union of the boxes of the objects that have one; 0 with the box zeroed
// when none has.
int get_objects_bounding_box(int count, FigureObject *const *objects, Box2D *out_box);
// The box of one object by its kind (y upwards); 0 with the box zeroed when it
// has none.
int get_object_bounding_box(FigureObject *object, Box2D *out_box);
// Moves each object by the offset through its kind's setter; *out_moved is 1
// when a setter ran. 0 for a null argument, or when memory ran out for a
// group's points (those moved before stay moved).
int move_objects_by(Figure *figure, int count, FigureObject *const *objects, const Point2D *offset,
                    int *out_moved);
// The draw class cached in the object's runtime state; -1 without one.
int get_object_draw_group(const FigureObject *object);

// Working lists: a count and an array owned by the caller. Entries that are
// dropped become null until the list is compacted.
// A new list of the selected objects that are neither hidden nor ghost and are
// not polygon edges, in object-list order (no array when there is none).
int collect_selected_objects(Figure *figure, int *out_count, FigureObject ***out_array);
// Removes the null entries; an emptied list frees its array.
int compact_object_array(int *count_address, FigureObject ***array_address);
// Nulls every entry equal to the object except the one at keep_index (-1 for none).
int clear_pointer_occurrences(int count, FigureObject **array, const FigureObject *object, int keep_index);
// Nulls every entry equal to one of the object's parents.
int clear_parent_occurrences(int count, FigureObject **array, const FigureObject *object);
// The object's parents and, for a group, the leaf members of the group and
// their parents.
int clear_group_parent_occurrences(Figure *figure, int count, FigureObject **array, FigureObject *object);
// 1 when every parent is a free point.
int has_only_free_vertices(const FigureObject *object);
int is_reorderable_object(FigureObject *object);
int filter_reorderable_objects(int *count_address, FigureObject ***array_address);
// Replaces objects by the units that move them (outermost group, the point of
// an attached image) and drops what another entry moves already.
int prepare_align_list(Figure *figure, int *count_address, FigureObject ***array_address);
// Drops the entries without a box and sorts the rest by the sum of their x (or
// y) bounds, ascending.
int sort_objects_by_position(int *count_address, FigureObject ***array_address, int horizontal);
// qsort comparisons of PlacedObject entries.
int compare_boxes_by_x(const void *a, const void *b);
int compare_boxes_by_y(const void *a, const void *b);
