// The figure's two working lists besides its object list: the selection set
// that the host fills (objects passing a filter, objects with given ids, an
// object and its parents) and then reads by index, and the cached per-layer
// draw order, walked forwards to draw and backwards to pick. The selection set
// is not the selection itself, which is the selected state flag.
#pragma once

#include "core/base/figure_records.h"
#include "core/graph/kind_rows.h"

struct Figure;
struct FigureObject;

// Draw classes: within a row the classes are drawn in ascending order, each
// in object-list order (class 1 is never given).
// (DrawClass, a column of the kind rows.)

// A test of select_objects_by_filter: 1 to take the object.
typedef int (*SelectionFilter)(Figure *figure, FigureObject *object);

// Draw order.
// Rebuilds the figure's order; 1, or 0 when the object list is missing or
// memory runs out (the order is then left empty and invalid).
int build_layer_draw_order(Figure *figure);
// Rebuilds the figure's order when it is out of date, then gives the caller a
// deep copy to release with release_layer_draw_order; on failure the caller's
// record is cleared and the result is 0.
int get_layer_draw_order(Figure *figure, LayerDrawOrder *out_order);
// Clears the target, then copies every row; 0 (target cleared) when memory runs out.
int copy_layer_draw_order(LayerDrawOrder *target, const LayerDrawOrder *source);
int release_layer_draw_order(LayerDrawOrder *order);
// Frees every row and both arrays and zeroes the record.
int clear_layer_draw_order(LayerDrawOrder *order);
// Sorts each row by draw class, then by rank in the row (which is the rank in
// the object list). The class and rank are cached in each object's runtime
// state, which an object without one is given; 0 for a missing object.
int sort_layer_draw_order(LayerDrawOrder *order);
// The draw class of the object's kind; -1 for none.
int get_draw_class(const FigureObject *object);
// The container an object is drawn just above whatever the list says: the
// one holding it, or for a picture or 3D model attached to a token, the
// token's. None otherwise.
FigureObject *get_draw_anchor(const FigureObject *object);
// qsort comparison of two entries of a row (FigureObject *const *), reading
// the keys sort_layer_draw_order cached.
int compare_draw_order(const void *a, const void *b);
// Marks the figure's draw order out of date; it is rebuilt when next asked for.
int invalidate_layer_draw_order(Figure *figure);

// Selection set. Every fill empties the set first, so a failed fill leaves an
// empty set, never a partial one; a missing figure fails without touching it.
int clear_selection_set(Figure *figure);
// Removes every occurrence of the object, keeping the order of the rest; an
// emptied set frees its array. 1 when something was removed.
int remove_from_selection_set(Figure *figure, FigureObject *object);
// The objects the filter accepts, in object-list order.
int select_objects_by_filter(Figure *figure, SelectionFilter filter);
// For each id in order (0 and unknown ids skipped), the first object with that
// runtime id; an id given twice is listed twice. 0 for no ids or count <= 0.
int select_objects_by_id(Figure *figure, int count, const int *ids);
// Replaces the set by its n-th object followed by that object's parents; 0
// with an empty set when n is out of range or a parent is missing.
int select_object_with_parents(int n, Figure *figure);
// The objects under a view pixel, topmost first (the interior pass when the
// outline pass finds nothing), followed by the objects that the picked texts
// reference under the pointer. 1 also when nothing is there.
int select_objects_at_point(Figure *figure, int pixel_x, int pixel_y);
// Appends to an array under construction, growing it by 16 entries when it is
// full; 0 (array unchanged) when memory runs out.
int append_selection_entry(FigureObject ***array_address, FigureObject *object, int *count,
                           int *capacity);

// Filters of select_objects_by_filter.
// Selected, neither hidden nor ghost, not a polygon edge.
int filter_selected_visible(Figure *figure, FigureObject *object);
// Objects with media data and icon buttons.
int filter_media_objects(Figure *figure, FigureObject *object);
int filter_model3_objects(Figure *figure, FigureObject *object);
// The chosen flag.
int filter_marked_objects(Figure *figure, FigureObject *object);
int filter_highlighted_objects(Figure *figure, FigureObject *object);
