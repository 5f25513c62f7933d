// Builders of points (see builders.h): free points, points on and in objects,
// built points and the vertex-of points, which stand for a defining point of
// their parent when it has one.
#include "core/model/builders.h"

#include "core/geometry/circles.h"
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

#include <string.h>

// Creates a parentless free-point object and then places it at (x, y). If placing fails, the new
// object is discarded, so the list keeps no free point without a position. Either failure gives
// none.
FigureObject *create_free_point(ObjectList *list, double x, double y) {
    FigureObject *point = create_builder_object(list, KIND_POINT_FREE, nullptr, 0);
    if (!point) return nullptr;
    Point2D position = {x, y};
    if (place_free_point(point, &position) != 1) {
        discard_builder_object(list, point);
        return nullptr;
    }
    return point;
}

// The support must pass the builder argument check and be a line, circle, polygon, conic or locus;
// any other kind gives none. No equivalence search is made, so each call adds a new point, even on
// a support that already carries one.
FigureObject *create_point_on_object(ObjectList *list, FigureObject *support) {
    if (!has_builder_arguments(list, &support, 1)) return nullptr;
    if (!is_line_object(support) && !is_circle_object(support) && !is_polygon_object(support) &&
        !is_conic_object(support) && !is_locus_object(support))
        return nullptr;
    FigureObject *point = create_builder_object(list, KIND_POINT_ON, &support, 1);
    // Smart lines through the new point widen their drawn stretch.
    if (point) invalidate_smart_line_extent(point);
    return point;
}

FigureObject *create_point_in_region(ObjectList *list, FigureObject *region) {
    if (!has_builder_arguments(list, &region, 1)) return nullptr;
    // An arc is rejected here even though is_circle_object accepts it. Only a whole circle or a
    // polygon can hold a point in its region.
    if (!(is_circle_object(region) && !is_arc_object(region)) && !is_polygon_object(region)) return nullptr;
    return create_builder_object(list, KIND_POINT_IN, &region, 1);
}

// A built point after its parents were checked: search, then creation.
static FigureObject *build_point(ObjectList *list, int build_code, FigureObject *const *parents, int count,
                                 int order_mode) {
    FigureObject *found = nullptr;
    // A negative result is a failed search and gives none. EQUIVALENT_FOUND means a built point
    // with the same parents and build code already exists; it is returned instead of a duplicate.
    // order_mode decides whether the parents in another order count as the same.
    int search = find_builder_equivalent(parents, count, KIND_POINT_BUILT, build_code, nullptr, order_mode, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *point = create_builder_object(list, KIND_POINT_BUILT, parents, count);
    // A point whose build code cannot be stored is discarded, so no built point remains without
    // its code.
    if (point && store_point_build_code(point, build_code) != 1) {
        discard_builder_object(list, point);
        return nullptr;
    }
    return point;
}

// A point paired with itself is refused. With PARENTS_ANY_ORDER, asking for the midpoint of (b, a)
// finds the one already built from (a, b).
FigureObject *create_midpoint(ObjectList *list, FigureObject *a, FigureObject *b) {
    FigureObject *parents[2] = {a, b};
    if (!has_builder_arguments(list, parents, 2) || !is_point_object(a) || !is_point_object(b) || a == b)
        return nullptr;
    return build_point(list, BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS, parents, 2, PARENTS_ANY_ORDER);
}

FigureObject *create_segment_midpoint(ObjectList *list, FigureObject *segment) {
    if (!has_builder_arguments(list, &segment, 1) || !is_segment_object(segment)) return nullptr;
    return build_point(list, BUILD_POINT_BUILT_MIDDLE_OF_SEGMENT, &segment, 1, PARENTS_SAME_ORDER);
}

// The order of the parents matters here. Numbers n1 and n2 as (x, y) and as (y, x) give two
// different points, so the search keeps the same order.
FigureObject *create_point_from_numbers(ObjectList *list, FigureObject *x, FigureObject *y) {
    FigureObject *parents[2] = {x, y};
    if (!has_builder_arguments(list, parents, 2) || !is_number_object(x) || !is_number_object(y)) return nullptr;
    return build_point(list, BUILD_POINT_BUILT_BY_TWO_NUMBERS, parents, 2, PARENTS_SAME_ORDER);
}

FigureObject *create_measurement_transfer_point(ObjectList *list, FigureObject *length, FigureObject *support) {
    FigureObject *parents[2] = {length, support};
    if (!has_builder_arguments(list, parents, 2) || !is_number_object(length)) return nullptr;
    // The type starts as a plain line, so a line whose type cannot be queried counts as not being
    // a ray.
    LineType type = LINE_TYPE_LINE;
    // The support carries the length only as a vector, a circle or a ray. Any other line type, or
    // a support of another kind, gives none.
    int carries = is_vector_object(support) || is_circle_object(support) ||
                  (is_line_object(support) && query_line_type(support, &type) == 1 && type == LINE_TYPE_RAY);
    if (!carries) return nullptr;
    return build_point(list, BUILD_POINT_BUILT_MEASUREMENT_TRANSFER, parents, 2, PARENTS_ANY_ORDER);
}

// A vertex-of point of the kind standing for `index` of its single parent:
// the existing one, or a new one storing the index.
static FigureObject *build_vertex_point(ObjectList *list, int kind, FigureObject *parent, int index,
                                        const EquivalenceKey *key) {
    FigureObject *found = nullptr;
    // The key holds the vertex index, so the search matches only a vertex-of point of the same
    // index on this parent. The build code is 0 for these kinds.
    int search = find_builder_equivalent(&parent, 1, kind, 0, key, PARENTS_SAME_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *point = create_builder_object(list, kind, &parent, 1);
    if (point && store_point_vertex_index(point, index) != 1) {
        discard_builder_object(list, point);
        return nullptr;
    }
    return point;
}

static FigureObject *point_parent(FigureObject *object, int i) {
    // An index out of range, a missing parent array or a parent that is not a point gives none
    // instead of a read past the parents.
    if (!object || !object->parents || i < 0 || i >= object->parent_count) return nullptr;
    FigureObject *parent = object->parents[i];
    return is_point_object(parent) ? parent : nullptr;
}

static int is_defining_point_line(int kind) {
    // Every kind value from KIND_LINE_BY_POINT_AND_DIRECTION up to KIND_LINE_SEGMENT_BY_TWO_POINTS
    // counts. The order of those constants therefore decides which lines have defining end points.
    return (kind >= KIND_LINE_BY_POINT_AND_DIRECTION && kind <= KIND_LINE_SEGMENT_BY_TWO_POINTS) ||
           kind == KIND_LINE_VECTOR_BY_TWO_POINTS || kind == KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS;
}

// The point that is the line's end by construction: its defining point; none.
static FigureObject *line_endpoint_point(FigureObject *line, int end) {
    // End 0 reads parent 0 and end 1 reads parent 1. A parent that is not a point, such as a
    // direction, still gives none through point_parent.
    return is_defining_point_line(line->kind) ? point_parent(line, end) : nullptr;
}

// The point that is the arc's end by construction: the first or last of the
// three it was drawn through; none.
static FigureObject *arc_endpoint_point(FigureObject *arc, int end) {
    // End 0 is the first of the three points and any other end is the third; the middle point is
    // never an end.
    return arc->kind == KIND_CIRCLE_ARC_BY_THREE_POINTS ? point_parent(arc, end == 0 ? 0 : 2) : nullptr;
}

// The point that is the polygon's vertex by construction; none. The index
// may come from a file: only a vertex the polygon has is one.
static FigureObject *polygon_vertex_point(FigureObject *polygon, int index) {
    // For an n-point polygon, vertex i is parent i. For a regular polygon, only vertex 0 is a
    // defining point, namely parent 1 (the first vertex after the centre); its other vertices have
    // none.
    if (polygon->kind == KIND_POLYGON_BY_N_POINTS) return point_parent(polygon, index);
    if (polygon->kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT && index == 0) return point_parent(polygon, 1);
    return nullptr;
}

FigureObject *create_line_endpoint(ObjectList *list, FigureObject *line, int end) {
    if (!has_builder_arguments(list, &line, 1) || !is_line_object(line) || (end != 0 && end != 1)) return nullptr;
    EquivalenceKey key;
    // The key is zeroed so that every field except the end index compares as zero in the search.
    memset(&key, 0, sizeof key);
    key.line_vertex_index = end;
    FigureObject *found = nullptr;
    // An existing vertex-of-line point for this end is returned before the defining point is
    // considered. Example: for a segment through A and B with no such point, end 1 returns B
    // itself and creates nothing.
    int search = find_builder_equivalent(&line, 1, KIND_POINT_VERTEX_OF_LINE, 0, &key, PARENTS_SAME_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    if (FigureObject *defining = line_endpoint_point(line, end)) return defining;
    return build_vertex_point(list, KIND_POINT_VERTEX_OF_LINE, line, end, &key);
}

FigureObject *create_arc_endpoint(ObjectList *list, FigureObject *arc, int end) {
    if (!has_builder_arguments(list, &arc, 1) || !is_arc_object(arc) || (end != 0 && end != 1)) return nullptr;
    EquivalenceKey key;
    memset(&key, 0, sizeof key);
    // Same order of steps as for lines: an existing vertex point, then the first or third defining
    // point, then a new vertex-of-circle point storing the end.
    key.circle_vertex_index = end;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(&arc, 1, KIND_POINT_VERTEX_OF_CIRCLE, 0, &key, PARENTS_SAME_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    if (FigureObject *defining = arc_endpoint_point(arc, end)) return defining;
    return build_vertex_point(list, KIND_POINT_VERTEX_OF_CIRCLE, arc, end, &key);
}

// The point that is the sector's vertex by construction: the circle's centre
// point, or a defining point that lies on the circle by construction; none.
static FigureObject *sector_vertex_point(FigureObject *sector, int vertex) {
    // Only the two sector kinds whose parent 0 is a circle can have defining vertices.
    if ((sector->kind != KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS &&
         sector->kind != KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER) ||
        sector->parent_count <= 0 || !sector->parents || !is_circle_object(sector->parents[0]))
        return nullptr;
    FigureObject *circle = sector->parents[0];
    // Vertex 1 is the circle's centre object, if that is a point.
    if (vertex == 1) {
        FigureObject *centre = get_circle_center_object(circle);
        return is_point_object(centre) ? centre : nullptr;
    }
    // Vertex 0 reads parent 1 and vertex 2 reads parent 2. That parent counts only when it lies on
    // the circle by construction; otherwise none is given and a separate vertex point is built.
    // For the point-and-number kind, parent 2 is not a point and gives none.
    FigureObject *defining = point_parent(sector, vertex == 0 ? 1 : 2);
    return defining && is_incident_by_construction(defining, circle) ? defining : nullptr;
}

FigureObject *create_circle_sector_vertex(ObjectList *list, FigureObject *sector, int vertex) {
    if (!has_builder_arguments(list, &sector, 1) || !is_circlesector_object(sector) || vertex < 0 || vertex > 2)
        return nullptr;
    EquivalenceKey key;
    memset(&key, 0, sizeof key);
    key.sector_vertex_index = vertex;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(&sector, 1, KIND_POINT_VERTEX_OF_CIRCLE_SECTOR, 0, &key,
                                         PARENTS_SAME_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    if (FigureObject *defining = sector_vertex_point(sector, vertex)) return defining;
    return build_vertex_point(list, KIND_POINT_VERTEX_OF_CIRCLE_SECTOR, sector, vertex, &key);
}

// Works from the index stored in an existing vertex-of point. It gives the defining point of the
// single parent that this vertex stands for, or none. Line and arc indices other than 0 or 1 give
// none.
FigureObject *get_vertex_point_coincidence(FigureObject *vertex) {
    if (!vertex || vertex->parent_count != 1 || !vertex->parents || !vertex->parents[0]) return nullptr;
    FigureObject *parent = vertex->parents[0];
    FigureObject *same = nullptr;
    int index = -1;
    switch (vertex->kind) {
    case KIND_POINT_VERTEX_OF_LINE:
        if (is_line_object(parent) && get_line_vertex_index(&index, vertex) == 1 && (index == 0 || index == 1))
            same = line_endpoint_point(parent, index);
        break;
    case KIND_POINT_VERTEX_OF_CIRCLE:
        if (is_arc_object(parent) && get_circle_vertex_index(&index, vertex) == 1 && (index == 0 || index == 1))
            same = arc_endpoint_point(parent, index);
        break;
    case KIND_POINT_VERTEX_OF_POLYGON:
        if (is_polygon_object(parent) && get_polygon_vertex_index(&index, vertex) == 1)
            same = polygon_vertex_point(parent, index);
        break;
    case KIND_POINT_VERTEX_OF_CIRCLE_SECTOR:
        if (get_circlesector_vertex_index(&index, vertex) == 1) same = sector_vertex_point(parent, index);
        break;
    default: break;
    }
    // Refuses to report the vertex as coinciding with itself.
    return same == vertex ? nullptr : same;
}

FigureObject *create_polygon_vertex(ObjectList *list, FigureObject *polygon, int index) {
    if (!has_builder_arguments(list, &polygon, 1) || !is_polygon_object(polygon)) return nullptr;
    EquivalenceKey key;
    memset(&key, 0, sizeof key);
    // Unlike the line and arc builders, the index is not range-checked here. An index that names
    // no defining point falls through to a new vertex-of-polygon point storing it.
    key.polygon_vertex_index = index;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(&polygon, 1, KIND_POINT_VERTEX_OF_POLYGON, 0, &key, PARENTS_SAME_ORDER,
                                         &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    if (FigureObject *defining = polygon_vertex_point(polygon, index)) return defining;
    return build_vertex_point(list, KIND_POINT_VERTEX_OF_POLYGON, polygon, index, &key);
}
