// Intersection points (kind 4): one crossing of two curves of the families
// line-like, circle or arc, conic, polygon and locus. The point stores only
// which crossing it is, as an index; every evaluation recomputes all the
// crossings of its two parents in a fixed order that follows the objects
// continuously (along a line, left and right of the line between two
// centres, by edge, by angle on a circle, by conic parameter) and takes the
// one with its index. At creation the index is the crossing nearest to the
// click, or the first one not yet taken, unless a point already stands
// there, which is then used instead.
// Invariant: a candidate list has exactly as many entries as the pair's
// maximum number of crossings; it lives for one call.
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;
struct ConicRecord;

enum IntersectionCandidateStatus {
    CANDIDATE_EMPTY = 0,
    CANDIDATE_COMPUTED = 1,   // a crossing the engine computed
    CANDIDATE_EXISTING = 2,   // an intersection point of the same two parents
    CANDIDATE_INCIDENT = 3    // a point lying on both parents by construction
};

// One entry of the working list of crossings.
struct IntersectionCandidate {
    int status;              // IntersectionCandidateStatus
    FigureObject *object;    // the point of statuses 2 and 3
    int defined;             // the position is the entry's own
    Point2D position;
    int index;               // the crossing index; -1 when none
    // The entry has a position a click can be measured to: its own, or that
    // of the crossing an undefined existing point stands for by its index.
    int placed;
};

// Maximum number of crossings of the pair (n, m the vertex counts of
// polygons; a polygon of fewer than 3 vertices gives 0): line-like 1 with a
// line, 2 with a circle or conic, 2 (convex) or n with a polygon; circles and
// conics 2, 4, 4 among themselves, 2n with a polygon; polygons n·m; a locus
// 20, or 3n with a polygon. 0 for a missing object or the same one twice;
// -1 for any other pair.
int max_intersection_count(FigureObject *first, FigureObject *second);
// 1 when the two can have a crossing; a polygon edge and its own polygon
// cannot.
int check_intersection_parents(FigureObject *a, FigureObject *b);

int clear_intersection_candidates(int maximum, IntersectionCandidate *list);
// Adds an entry to the first empty one (1), unless a computed crossing is
// absorbed on the way by a point that stands there (1, nothing added): a
// defined entry within 0.00001 of it takes its index; an undefined existing
// point holding its index takes its position for the click. 0 when full.
int add_intersection_candidate(const Point2D *position, int maximum, IntersectionCandidate *list, int status,
                               int defined, int index, FigureObject *object);

// The engine: the crossings of the pair as computed candidates. Strict keeps
// only crossings on both objects as drawn; otherwise those of the carriers.
// The number of crossings found (0 none); -1 an object missing, -2 no list
// or maximum < 1, -3 a maximum that does not fit the pair (or a pair of no
// known families), -4 a buffer could not be allocated.
int compute_intersections(FigureObject *first, FigureObject *second, int strict, int maximum,
                          IntersectionCandidate *list);
// The points lying on both objects by construction as incident entries
// (undefined where their position cannot be read, or -3 in strict mode);
// their number, which may exceed the maximum; -4 a refused addition.
int collect_incident_points(FigureObject *first, FigureObject *second, int strict, int maximum,
                            IntersectionCandidate *list);
// The other intersection points of the same two parents as existing
// entries with their own index; their number; -1 an object missing, -2 no
// list or maximum < 1, -3 a stored index outside the maximum, -4 a refused
// addition.
int collect_existing_intersections(FigureObject *first, FigureObject *second, FigureObject *exclude, int maximum,
                                   IntersectionCandidate *list);

// The two parents of an intersection point (exactly two, distinct); with
// in_figure_order they are first exchanged in the point when the second
// comes before the first in the figure. 1; 0 with both cleared.
int get_intersection_parents(FigureObject *point, FigureObject **out_first, FigureObject **out_second,
                             int in_figure_order);
// 1 when the object is an intersection point of a and b, in either order.
int is_intersection_of(const FigureObject *object, const FigureObject *a, const FigureObject *b);
// Sorts the values ascending, the points (may be none) along with them;
// equal values keep their order.
int sort_points_by_value(int count, Point2D *points, double *values);
// Evaluates the object: a defined straight object's two points and line
// type; 0 with the outputs zeroed otherwise.
int get_line_points(FigureObject *object, Point2D *out_p, Point2D *out_q, LineType *out_type);
// Evaluates the object: a defined conic's record (borrowed); 0 and none
// otherwise.
int get_conic_record(FigureObject *object, const ConicRecord **out_record);

// The index of a new intersection point: the crossing nearest to the click
// (when one is given), or the smallest index no point of the pair holds.
// When a point already stands at the chosen crossing it is returned in
// out_existing and the new point's index is -1. 1 when an index was stored
// or an existing point found; 0 otherwise.
int choose_intersection_index(FigureObject *point, const Point2D *click, FigureObject **out_existing);
// The crossing with the stored index (or, when points lie on both parents,
// the nearest index that is still computed); 1 defined.
int evaluate_point_inters(FigureObject *point);
// Kind 4 only: stores the index as it is (the builder, the figure text).
int store_intersection_index(FigureObject *point, int index);
int read_intersection_index(const FigureObject *point, int *out_index);
