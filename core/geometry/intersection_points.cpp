// Intersection points (see intersection_points.h): the maximum table, the
// candidate list, the engine that computes and numbers the crossings of every
// pair of families, the points that stand for a crossing already, the choice
// of the index at creation and the evaluation. Parents are read through the
// family readers of object_accessors.h and the payload accessors of loci.
#include "core/geometry/intersection_points.h"

#include "core/geometry/conic_intersections.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/conic_record.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/loci.h"
#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/point_objects.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_queries.h"

#include <math.h>
#include <stdlib.h>

// A computed crossing is the existing point that lies this close to it.
static const double kSamePoint = 0.00001;
// Crossings a locus contributes to a pair with a line, circle, conic or locus.
static const int kLocusCrossings = 20;
// Candidate lists up to this size live on the stack.
enum { INLINE_CANDIDATES = 10 };

// ---------------------------------------------------------------------------
// Families and the maximum table.

enum CurveFamily { CURVE_NONE, CURVE_LINE, CURVE_CIRCLE, CURVE_POLYGON, CURVE_CONIC, CURVE_LOCUS };

// In the order the families are recognised.
static int curve_family(const FigureObject *object) {
    if (is_line_object(object)) return CURVE_LINE;
    if (is_circle_object(object)) return CURVE_CIRCLE;
    if (is_polygon_object(object)) return CURVE_POLYGON;
    if (is_conic_object(object)) return CURVE_CONIC;
    if (is_locus_object(object)) return CURVE_LOCUS;
    return CURVE_NONE;
}

// The vertex count and convex flag of a polygon as stored.
static int polygon_vertex_count(const FigureObject *polygon, int *out_convex) {
    const Point2D *vertices = nullptr;
    int n = 0, convex = 0;
    read_polygon_outline(polygon, &vertices, &n, &convex);
    if (out_convex) *out_convex = convex;
    return n;
}

// The maximum with the first object of family a (polygon count m) and the
// second of family b (count n).
static int family_maximum(int a, int m, int a_convex, int b, int n, int b_convex) {
    if (a > b) return family_maximum(b, n, b_convex, a, m, a_convex);
    switch (a) {
    case CURVE_LINE:
        switch (b) {
        case CURVE_LINE: return 1;
        case CURVE_CIRCLE:
        case CURVE_CONIC: return 2;
        case CURVE_POLYGON: return b_convex ? 2 : n;
        case CURVE_LOCUS: return kLocusCrossings;
        default: return -1;
        }
    case CURVE_CIRCLE:
        switch (b) {
        case CURVE_CIRCLE: return 2;
        case CURVE_POLYGON: return 2 * n;
        case CURVE_CONIC: return 4;
        case CURVE_LOCUS: return kLocusCrossings;
        default: return -1;
        }
    case CURVE_POLYGON:
        switch (b) {
        case CURVE_POLYGON: return n * m;
        case CURVE_CONIC: return 2 * m;
        case CURVE_LOCUS: return 3 * m;
        default: return -1;
        }
    case CURVE_CONIC: return b == CURVE_CONIC ? 4 : (b == CURVE_LOCUS ? kLocusCrossings : -1);
    case CURVE_LOCUS: return b == CURVE_LOCUS ? kLocusCrossings : -1;
    default: return -1;
    }
}

int max_intersection_count(FigureObject *first, FigureObject *second) {
    if (!first || !second || first == second) return 0;
    int a = curve_family(first), b = curve_family(second);
    if (a == CURVE_NONE || b == CURVE_NONE) return -1;
    int m = 0, n = 0, a_convex = 0, b_convex = 0;
    if (a == CURVE_POLYGON && (m = polygon_vertex_count(first, &a_convex)) < 3) return 0;
    if (b == CURVE_POLYGON && (n = polygon_vertex_count(second, &b_convex)) < 3) return 0;
    return family_maximum(a, m, a_convex, b, n, b_convex);
}

static int is_edge_of(const FigureObject *edge, const FigureObject *polygon) {
    return edge->kind == KIND_LINE_EDGE_OF_POLYGON && edge->parent_count > 0 && edge->parents &&
           edge->parents[0] == polygon;
}

int check_intersection_parents(FigureObject *a, FigureObject *b) {
    if (!a || !b) return 0;
    if (is_edge_of(a, b) || is_edge_of(b, a)) return 0;
    return max_intersection_count(a, b) >= 1;
}

// ---------------------------------------------------------------------------
// The candidate list.

int clear_intersection_candidates(int maximum, IntersectionCandidate *list) {
    if (!list || maximum < 1) return 0;
    zero_block(sizeof(IntersectionCandidate) * static_cast<size_t>(maximum), list);
    for (int i = 0; i < maximum; ++i) list[i].index = -1;
    return 1;
}

static int within(const Point2D *a, const Point2D *b, double tolerance) {
    double distance = 0;
    point_distance(a, b, &distance);
    return distance <= tolerance;
}

int add_intersection_candidate(const Point2D *position, int maximum, IntersectionCandidate *list, int status,
                               int defined, int index, FigureObject *object) {
    if (!position || !list || maximum < 1) return 0;
    for (int i = 0; i < maximum; ++i) {
        IntersectionCandidate *entry = &list[i];
        if (entry->status == CANDIDATE_EMPTY) {
            entry->status = status;
            entry->object = object;
            entry->defined = defined ? 1 : 0;
            entry->placed = entry->defined;
            entry->position = *position;
            entry->index = index;
            return 1;
        }
        if (status != CANDIDATE_COMPUTED ||
            (entry->status != CANDIDATE_EXISTING && entry->status != CANDIDATE_INCIDENT))
            continue;
        if (entry->defined && within(&entry->position, position, kSamePoint)) {
            entry->index = index;
            return 1;
        }
        if (!entry->defined && entry->status == CANDIDATE_EXISTING && entry->index == index) {
            // The point stands for this crossing: a click is measured to it.
            entry->position = *position;
            entry->placed = 1;
            return 1;
        }
    }
    return 0;
}

// A list of `maximum` cleared entries, on the stack up to INLINE_CANDIDATES.
struct CandidateBuffer {
    IntersectionCandidate *entries;
    IntersectionCandidate inline_entries[INLINE_CANDIDATES];
};

static IntersectionCandidate *open_candidates(CandidateBuffer *buffer, int maximum) {
    buffer->entries = buffer->inline_entries;
    if (maximum > INLINE_CANDIDATES) {
        buffer->entries = static_cast<IntersectionCandidate *>(
            allocate_block(sizeof(IntersectionCandidate) * static_cast<size_t>(maximum)));
        if (!buffer->entries) return nullptr;
    }
    clear_intersection_candidates(maximum, buffer->entries);
    return buffer->entries;
}

static void close_candidates(CandidateBuffer *buffer) {
    if (buffer->entries != buffer->inline_entries) release_block(buffer->entries);
    buffer->entries = nullptr;
}

// ---------------------------------------------------------------------------
// Reading the parents.

int get_line_points(FigureObject *object, Point2D *out_p, Point2D *out_q, LineType *out_type) {
    Point2D p = {0, 0}, q = {0, 0};
    LineType type = LINE_TYPE_LINE;
    int ok = object && is_object_defined(object) && read_line_points(object, &p, &q, &type) == 1;
    if (!ok) p.x = p.y = q.x = q.y = 0, type = LINE_TYPE_LINE;
    if (out_p) *out_p = p;
    if (out_q) *out_q = q;
    if (out_type) *out_type = type;
    return ok ? 1 : 0;
}

int get_conic_record(FigureObject *object, const ConicRecord **out_record) {
    if (out_record) *out_record = nullptr;
    if (!object || !out_record || !is_object_defined(object)) return 0;
    const ConicPayload *conic = get_conic_data(object);
    *out_record = conic ? conic->record : nullptr;
    return *out_record ? 1 : 0;
}

struct LineParent {
    Point2D p, q;
    LineType type;
};

struct CircleParent {
    CircleGeometry circle;
};

struct PolygonParent {
    const Point2D *v;
    int n;
};

// ---------------------------------------------------------------------------
// Strict filters.

// A root at line parameter t is on the ray or segment as drawn (a root
// within 1e-8 of an end counts).
static int on_drawn_line(const LineParent *line, double t, const Point2D *point) {
    if (line->type == LINE_TYPE_LINE) return 1;
    if (t < 0 && !within(point, &line->p, GEOMETRY_EPSILON)) return 0;
    if (line->type == LINE_TYPE_SEGMENT && t > 1 && !within(point, &line->q, GEOMETRY_EPSILON)) return 0;
    return 1;
}

// A root at this angle is on the circle as drawn: on an arc, or within 1e-8
// of one of its end points, which a crossing exactly at an end reaches only up
// to rounding (a line through an arc's end point lost that crossing).
static int on_drawn_circle(const CircleParent *circle, double angle, const Point2D *point) {
    const CircleGeometry *c = &circle->circle;
    return !c->is_arc || is_angle_on_arc(c->start, c->sweep, angle) ||
           within(point, &c->first_end, GEOMETRY_EPSILON) || within(point, &c->second_end, GEOMETRY_EPSILON);
}

// A root at edge parameter s lies on the polygon's edge from a to b.
static int on_edge(double s, const Point2D *point, const Point2D *a, const Point2D *b) {
    if (s < 0 && !within(point, a, GEOMETRY_EPSILON)) return 0;
    if (s > 1 && !within(point, b, GEOMETRY_EPSILON)) return 0;
    return 1;
}

// ---------------------------------------------------------------------------
// The engine.

// Where the crossings of one call go.
struct CrossingSink {
    IntersectionCandidate *list;
    int maximum;
    int added;
};

static void add_crossing(CrossingSink *sink, const Point2D *point, int index) {
    if (index < 0 || index >= sink->maximum) return;
    if (add_intersection_candidate(point, sink->maximum, sink->list, CANDIDATE_COMPUTED, 1, index, nullptr) == 1)
        ++sink->added;
}

// A crossing collected before it is numbered: its point, the key it is
// numbered by, and whether it survives the strict filters.
struct Crossing {
    Point2D point;
    double key;
    int kept;
};

// A growable array of crossings, on the stack while small.
struct CrossingArray {
    Crossing *items;
    int count;
    int capacity;
    Crossing inline_items[INLINE_CANDIDATES];
};

static void open_crossings(CrossingArray *array) {
    array->items = array->inline_items;
    array->count = 0;
    array->capacity = INLINE_CANDIDATES;
}

static void close_crossings(CrossingArray *array) {
    if (array->items != array->inline_items) release_block(array->items);
    array->items = nullptr;
}

// 0 when memory runs out.
static int push_crossing(CrossingArray *array, const Point2D *point, double key, int kept) {
    if (array->count == array->capacity) {
        int capacity = array->capacity * 2;
        Crossing *grown = static_cast<Crossing *>(allocate_block(sizeof(Crossing) * static_cast<size_t>(capacity)));
        if (!grown) return 0;
        move_block(grown, array->items, sizeof(Crossing) * static_cast<size_t>(array->count));
        if (array->items != array->inline_items) release_block(array->items);
        array->items = grown;
        array->capacity = capacity;
    }
    Crossing *c = &array->items[array->count++];
    c->point = *point;
    c->key = key;
    c->kept = kept;
    return 1;
}

// Stable: equal keys keep the order in which they were found.
static void sort_crossings(CrossingArray *array) {
    for (int i = 1; i < array->count; ++i) {
        Crossing c = array->items[i];
        int j = i - 1;
        while (j >= 0 && array->items[j].key > c.key) {
            array->items[j + 1] = array->items[j];
            --j;
        }
        array->items[j + 1] = c;
    }
}

// Numbers the crossings 0, 1 ... in their order and adds those kept.
static void add_numbered(CrossingSink *sink, const CrossingArray *array) {
    for (int i = 0; i < array->count; ++i)
        if (array->items[i].kept) add_crossing(sink, &array->items[i].point, i);
}

// Adds the gathered crossings in key order when all went well, then frees
// them: the sink's count, or -4 when memory ran out.
static int finish_crossings(CrossingSink *sink, CrossingArray *crossings, int ok) {
    if (ok) {
        sort_crossings(crossings);
        add_numbered(sink, crossings);
    }
    close_crossings(crossings);
    return ok ? sink->added : -4;
}

int sort_points_by_value(int count, Point2D *points, double *values) {
    if (count <= 0) return 1;
    if (!values) return 0;
    for (int pass = 0; pass < count; ++pass) {
        int moved = 0;
        for (int i = 0; i + 1 < count; ++i) {
            if (!(values[i + 1] < values[i])) continue;
            double v = values[i];
            values[i] = values[i + 1];
            values[i + 1] = v;
            if (points) {
                Point2D p = points[i];
                points[i] = points[i + 1];
                points[i + 1] = p;
            }
            moved = 1;
        }
        if (!moved) break;
    }
    return 1;
}

// Roots of the full line with a circle, in increasing line parameter, with
// their parameters and angles; degenerate lines and circles give one root.
struct CircleRoots {
    int count;
    Point2D points[2];
    double t[2];
    double angle[2];
};

static double angle_about(const Point2D *centre, const Point2D *x) {
    double a = 0;
    project_point_on_circle(x, nullptr, 1, centre, nullptr, &a);
    return a;
}

static int line_circle_roots(const Point2D *p, const Point2D *q, LineType degenerate_type, const CircleGeometry *c,
                             CircleRoots *roots) {
    roots->count = 0;
    if (p->x == q->x && p->y == q->y) {
        // A segment reduced to a point: a root when it lies on the circle.
        double d = 0;
        point_distance(p, &c->centre, &d);
        if (degenerate_type != LINE_TYPE_SEGMENT || fabs(d - c->radius) > GEOMETRY_EPSILON) return 0;
        roots->count = 1;
        roots->points[0] = *p;
        roots->t[0] = 0;
        roots->angle[0] = angle_about(&c->centre, p);
        return 1;
    }
    if (c->radius == 0) {
        double t = 0, d = 0;
        Point2D foot;
        if (project_point_on_line(p, q, LINE_TYPE_LINE, &c->centre, &t, &foot, &d) != 1 || d > GEOMETRY_EPSILON)
            return 0;
        roots->count = 1;
        roots->points[0] = c->centre;
        roots->t[0] = t;
        roots->angle[0] = 0;
        return 1;
    }
    int n = intersect_line_circle(p, q, LINE_TYPE_LINE, &c->centre, c->radius, &roots->points[0], &roots->angle[0],
                                  &roots->t[0], &roots->points[1], &roots->angle[1], &roots->t[1]);
    roots->count = n > 0 ? n : 0;
    return roots->count;
}

static int line_line(CrossingSink *sink, const LineParent *a, const LineParent *b) {
    int a_point = a->p.x == a->q.x && a->p.y == a->q.y;
    int b_point = b->p.x == b->q.x && b->p.y == b->q.y;
    if ((a_point && a->type == LINE_TYPE_SEGMENT) || (b_point && b->type == LINE_TYPE_SEGMENT)) {
        const LineParent *single = a_point && a->type == LINE_TYPE_SEGMENT ? a : b;
        const LineParent *other = single == a ? b : a;
        int other_point = other->p.x == other->q.x && other->p.y == other->q.y;
        int on_other = 0;
        if (other_point) {
            on_other = other->type == LINE_TYPE_SEGMENT && within(&single->p, &other->p, GEOMETRY_EPSILON);
        } else {
            double t = 0, d = 0;
            on_other = project_point_on_line(&other->p, &other->q, other->type, &single->p, &t, nullptr, &d) == 1 &&
                       d <= GEOMETRY_EPSILON;
        }
        if (!on_other) return 0;
        add_crossing(sink, &single->p, 0);
        return 1;
    }
    Point2D point;
    double t = 0, u = 0;
    if (intersect_lines(&a->p, &a->q, a->type, &b->p, &b->q, b->type, &point, &t, &u) != 1) return 0;
    add_crossing(sink, &point, 0);
    return 1;
}

static int line_circle(CrossingSink *sink, const LineParent *line, const CircleParent *circle, int strict) {
    CircleRoots roots;
    if (!line_circle_roots(&line->p, &line->q, line->type, &circle->circle, &roots)) return 0;
    for (int k = 0; k < 2; ++k) {
        int r = roots.count == 1 ? 0 : k;  // a single root stands for both
        if (strict && (!on_drawn_line(line, roots.t[r], &roots.points[r]) ||
                       !on_drawn_circle(circle, roots.angle[r], &roots.points[r])))
            continue;
        add_crossing(sink, &roots.points[r], k);
    }
    return roots.count;
}

static int circle_circle(CrossingSink *sink, const CircleParent *a, const CircleParent *b, int strict) {
    const CircleGeometry *c1 = &a->circle, *c2 = &b->circle;
    Point2D points[2];
    double on_a[2] = {0, 0}, on_b[2] = {0, 0};
    int n = 0;
    if (c1->radius == 0 || c2->radius == 0) {
        // A circle of radius 0 is its centre.
        const CircleGeometry *zero = c1->radius == 0 ? c1 : c2, *other = zero == c1 ? c2 : c1;
        double d = 0;
        point_distance(&zero->centre, &other->centre, &d);
        if (fabs(d - other->radius) > GEOMETRY_EPSILON) return 0;
        n = 1;
        points[0] = zero->centre;
        double angle = other->radius > 0 ? angle_about(&other->centre, &zero->centre) : 0;
        on_a[0] = zero == c1 ? 0 : angle;
        on_b[0] = zero == c1 ? angle : 0;
    } else {
        n = intersect_circles(&c1->centre, c1->radius, &c2->centre, c2->radius, &points[0], &on_a[0], &on_b[0],
                              &points[1], &on_a[1], &on_b[1]);
        if (n <= 0) return 0;
    }
    for (int k = 0; k < 2; ++k) {
        int r = n == 1 ? 0 : k;
        if (strict && (!on_drawn_circle(a, on_a[r], &points[r]) || !on_drawn_circle(b, on_b[r], &points[r]))) continue;
        add_crossing(sink, &points[r], k);
    }
    return n;
}

// The crossing of the line with edge i (from vertex i to vertex i + 1): 1 with
// its point and parameters, 0 when there is none on the edge. A crossing at a
// vertex belongs to the edge that starts there; an edge whose ends coincide
// counts when its point lies within 1e-8 of the line.
static int line_edge_crossing(const LineParent *line, const PolygonParent *polygon, int i, Point2D *point,
                              double *t) {
    const Point2D *a = &polygon->v[i], *b = &polygon->v[(i + 1) % polygon->n];
    double s = 0, d = 0;
    *t = 0;
    if (a->x == b->x && a->y == b->y) {
        if (project_point_on_line(&line->p, &line->q, LINE_TYPE_LINE, a, t, nullptr, &d) != 1 ||
            d > GEOMETRY_EPSILON)
            return 0;
        *point = *a;
        return 1;
    }
    return intersect_lines(a, b, LINE_TYPE_SEGMENT, &line->p, &line->q, LINE_TYPE_LINE, point, &s, t) == 1 && s < 1;
}

static int line_polygon(CrossingSink *sink, const LineParent *line, const PolygonParent *polygon, int convex,
                        int strict) {
    CrossingArray crossings;
    open_crossings(&crossings);
    int ok = 1;
    for (int i = 0; i < polygon->n && ok; ++i) {
        Point2D point, next_point;
        double t = 0, next_t = 0;
        if (!line_edge_crossing(line, polygon, i, &point, &t)) continue;
        // A line through a vertex only up to rounding can cross this edge just
        // short of its end as well as the next edge at its start: the vertex
        // is the next edge's, or it came twice and (convex polygons keep two)
        // pushed the other crossing out.
        int next = (i + 1) % polygon->n;
        const Point2D *end = &polygon->v[next];
        if (polygon->n > 1 && within(&point, end, GEOMETRY_EPSILON) &&
            line_edge_crossing(line, polygon, next, &next_point, &next_t) && within(&next_point, end, GEOMETRY_EPSILON))
            continue;
        int kept = !strict || on_drawn_line(line, t, &point);
        if (convex) {
            ok = push_crossing(&crossings, &point, t, kept);
        } else if (kept) {
            add_crossing(sink, &point, i);
        }
    }
    // A polygon that is not convex gathered nothing: its crossings are in.
    return finish_crossings(sink, &crossings, ok);
}

// 1 with the point and its parameter on the first segment when the two
// segments a0-a1 and b0-b1 cross with that parameter below 1; a segment of
// one point counts when it lies within 1e-8 of the other.
static int segment_crossing(const Point2D *a0, const Point2D *a1, const Point2D *b0, const Point2D *b1,
                            Point2D *out_point, double *out_s) {
    int a_point = a0->x == a1->x && a0->y == a1->y;
    int b_point = b0->x == b1->x && b0->y == b1->y;
    double s = 0, u = 0, d = 0;
    if (a_point || b_point) {
        if (a_point && b_point) {
            if (!within(a0, b0, GEOMETRY_EPSILON)) return 0;
            *out_point = *a0;
            *out_s = 0;
            return 1;
        }
        if (a_point) {
            if (project_point_on_line(b0, b1, LINE_TYPE_SEGMENT, a0, &u, nullptr, &d) != 1 || d > GEOMETRY_EPSILON)
                return 0;
            *out_point = *a0;
            *out_s = 0;
            return 1;
        }
        if (project_point_on_line(a0, a1, LINE_TYPE_SEGMENT, b0, &s, nullptr, &d) != 1 || d > GEOMETRY_EPSILON ||
            s >= 1)
            return 0;
        *out_point = *b0;
        *out_s = s;
        return 1;
    }
    if (intersect_lines(a0, a1, LINE_TYPE_SEGMENT, b0, b1, LINE_TYPE_SEGMENT, out_point, &s, &u) != 1 || s >= 1)
        return 0;
    *out_s = s;
    return 1;
}

static int polygon_polygon(CrossingSink *sink, const PolygonParent *a, const PolygonParent *b) {
    for (int i = 0; i < a->n; ++i)
        for (int j = 0; j < b->n; ++j) {
            Point2D point;
            double s = 0;
            if (segment_crossing(&a->v[i], &a->v[(i + 1) % a->n], &b->v[j], &b->v[(j + 1) % b->n], &point, &s))
                add_crossing(sink, &point, b->n * i + j);
        }
    return sink->added;
}

static int circle_polygon(CrossingSink *sink, const CircleParent *circle, const PolygonParent *polygon, int strict) {
    for (int i = 0; i < polygon->n; ++i) {
        const Point2D *a = &polygon->v[i], *b = &polygon->v[(i + 1) % polygon->n];
        CircleRoots roots;
        if (!line_circle_roots(a, b, LINE_TYPE_SEGMENT, &circle->circle, &roots)) continue;
        for (int k = 0; k < 2; ++k) {
            int r = roots.count == 1 ? 0 : k;
            if (strict && (!on_edge(roots.t[r], &roots.points[r], a, b) ||
                           !on_drawn_circle(circle, roots.angle[r], &roots.points[r])))
                continue;
            add_crossing(sink, &roots.points[r], 2 * i + k);
        }
    }
    return sink->added;
}

// Roots of the full line through a and b with the conic, in increasing
// parameter along it; 0 to 2.
static int line_conic_roots(const ConicRecord *conic, const Point2D *a, const Point2D *b, LineType type,
                            Point2D points[2], double t[2]) {
    int n = intersect_line_conic(conic, a, b, type, points, t);
    if (n <= 0) return 0;
    sort_points_by_value(n, points, t);
    return n;
}

static int line_conic(CrossingSink *sink, const LineParent *line, const ConicRecord *conic, int strict) {
    Point2D points[2];
    double t[2];
    int n = line_conic_roots(conic, &line->p, &line->q, LINE_TYPE_LINE, points, t);
    for (int k = 0; k < 2 && n > 0; ++k) {
        int r = n == 1 ? 0 : k;
        if (strict && !on_drawn_line(line, t[r], &points[r])) continue;
        add_crossing(sink, &points[r], k);
    }
    return n;
}

static int conic_polygon(CrossingSink *sink, const ConicRecord *conic, const PolygonParent *polygon, int strict) {
    for (int i = 0; i < polygon->n; ++i) {
        const Point2D *a = &polygon->v[i], *b = &polygon->v[(i + 1) % polygon->n];
        Point2D points[2];
        double t[2];
        int n = line_conic_roots(conic, a, b, LINE_TYPE_LINE, points, t);
        for (int k = 0; k < 2 && n > 0; ++k) {
            int r = n == 1 ? 0 : k;
            if (strict && !on_edge(t[r], &points[r], a, b)) continue;
            add_crossing(sink, &points[r], 2 * i + k);
        }
    }
    return sink->added;
}

static int conic_conic(CrossingSink *sink, const ConicRecord *first, const ConicRecord *second) {
    Point2D points[4];
    double t[4];
    int n = intersect_conics(first, second, points, t);
    if (n <= 0) return 0;
    sort_points_by_value(n, points, t);
    for (int k = 0; k < n; ++k) add_crossing(sink, &points[k], k);
    return n;
}

static int circle_conic(CrossingSink *sink, const CircleParent *circle, const ConicRecord *conic, int strict) {
    Point2D points[4];
    double angles[4];
    int n = intersect_circle_conic(&circle->circle.centre, conic, points, angles, circle->circle.radius);
    if (n <= 0) return 0;
    sort_points_by_value(n, points, angles);
    for (int k = 0; k < n; ++k) {
        if (strict && !on_drawn_circle(circle, angles[k], &points[k])) continue;
        add_crossing(sink, &points[k], k);
    }
    return n;
}

// The locus pairs: each drawable segment of the polyline in turn.
static int is_drawn_segment(const LocusSample *p) {
    return p->next && !p->break_after && !p->undefined && !p->next->undefined;
}

// Where the other object crosses the polyline at a sample joining two drawn
// segments, both segments find the crossing: the one found again at the start
// of the second is dropped, so one crossing gives one point and takes one
// index. Each crossing at a joining sample is noted with the piece of the
// other object it lies on (an edge, a segment of the other locus). A closed
// polyline (its last sample back on its first) joins its last segment to its
// first in the same way.
enum { JOIN_CROSSINGS = 4 };
struct EndCrossings {
    int count;
    Point2D points[JOIN_CROSSINGS];
    const void *pieces[JOIN_CROSSINGS];
};
struct SampleJoin {
    const LocusSample *head;     // the first sample, when the polyline is closed
    const LocusSample *sample;   // where the current segment ends
    EndCrossings previous;       // at the start of the current segment
    EndCrossings current;        // at its end
    EndCrossings at_head;        // at the start of the first segment
};

static void note_end_crossing(EndCrossings *ends, const Point2D *point, const void *piece) {
    if (ends->count >= JOIN_CROSSINGS) return;
    ends->points[ends->count] = *point;
    ends->pieces[ends->count] = piece;
    ++ends->count;
}

static int has_end_crossing(const EndCrossings *ends, const Point2D *point, const void *piece) {
    for (int i = 0; i < ends->count; ++i)
        if (ends->pieces[i] == piece && within(point, &ends->points[i], GEOMETRY_EPSILON)) return 1;
    return 0;
}

// The first sample of a polyline whose last sample lies on it, both defined; null otherwise.
static const LocusSample *closed_polyline_head(const LocusSample *samples) {
    if (!samples || samples->undefined || !samples->next) return nullptr;
    const LocusSample *last = samples;
    while (last->next) last = last->next;
    Point2D a = {samples->x, samples->y}, b = {last->x, last->y};
    return !last->undefined && within(&a, &b, GEOMETRY_EPSILON) ? samples : nullptr;
}

static void open_sample_join(SampleJoin *join, const LocusSample *closed_head) {
    join->head = closed_head;
    join->sample = nullptr;
    join->previous.count = 0;
    join->current.count = 0;
    join->at_head.count = 0;
}

// The segment from p is about to be crossed.
static void begin_locus_segment(SampleJoin *join, const LocusSample *p) {
    if (join->sample == p)
        join->previous = join->current;
    else
        join->previous.count = 0;
    join->current.count = 0;
    join->sample = p->next;
}

// 1 when the crossing at point, on the given piece of the other object, is
// new on the segment from p; 0 when a segment joining it found it already.
static int take_locus_crossing(SampleJoin *join, const LocusSample *p, const Point2D *point, const void *piece) {
    Point2D start = {p->x, p->y}, end = {p->next->x, p->next->y};
    if (within(point, &start, GEOMETRY_EPSILON)) {
        if (has_end_crossing(&join->previous, point, piece)) return 0;
        if (p == join->head) note_end_crossing(&join->at_head, point, piece);
    }
    if (within(point, &end, GEOMETRY_EPSILON)) {
        if (join->head && !p->next->next && has_end_crossing(&join->at_head, point, piece)) return 0;
        note_end_crossing(&join->current, point, piece);
    }
    return 1;
}

static int line_locus(CrossingSink *sink, const LineParent *line, const LocusPayload *locus, int strict) {
    CrossingArray crossings;
    open_crossings(&crossings);
    SampleJoin join;
    open_sample_join(&join, closed_polyline_head(locus->samples));
    int ok = 1;
    for (const LocusSample *p = locus->samples; p && ok && crossings.count < sink->maximum; p = p->next) {
        if (!is_drawn_segment(p)) continue;
        begin_locus_segment(&join, p);
        Point2D a = {p->x, p->y}, b = {p->next->x, p->next->y}, point;
        double s = 0, t = 0;
        if (intersect_lines(&a, &b, LINE_TYPE_SEGMENT, &line->p, &line->q, LINE_TYPE_LINE, &point, &s, &t) != 1 ||
            !take_locus_crossing(&join, p, &point, nullptr))
            continue;
        ok = push_crossing(&crossings, &point, t, !strict || on_drawn_line(line, t, &point));
    }
    return finish_crossings(sink, &crossings, ok);
}

static int circle_locus(CrossingSink *sink, const CircleParent *circle, const LocusPayload *locus, int strict) {
    if (circle->circle.radius <= 0) return 0;
    CrossingArray crossings;
    open_crossings(&crossings);
    SampleJoin join;
    open_sample_join(&join, closed_polyline_head(locus->samples));
    int ok = 1;
    for (const LocusSample *p = locus->samples; p && ok && crossings.count < sink->maximum; p = p->next) {
        if (!is_drawn_segment(p)) continue;
        begin_locus_segment(&join, p);
        Point2D a = {p->x, p->y}, b = {p->next->x, p->next->y}, points[2];
        double angles[2], t[2];
        // The carrier line, then the segment with its ends as far as 1e-8:
        // a crossing exactly at a sample (the locus's first or last one
        // among them) can round a hair beyond both segments meeting there.
        int n = intersect_line_circle(&a, &b, LINE_TYPE_LINE, &circle->circle.centre, circle->circle.radius,
                                      &points[0], &angles[0], &t[0], &points[1], &angles[1], &t[1]);
        LineParent piece = {a, b, LINE_TYPE_SEGMENT};
        for (int k = 0; k < n && ok && crossings.count < sink->maximum; ++k)
            if (on_drawn_line(&piece, t[k], &points[k]) && take_locus_crossing(&join, p, &points[k], nullptr))
                ok = push_crossing(&crossings, &points[k], angles[k],
                                   !strict || on_drawn_circle(circle, angles[k], &points[k]));
    }
    return finish_crossings(sink, &crossings, ok);
}

static int polygon_locus(CrossingSink *sink, const PolygonParent *polygon, const LocusPayload *locus) {
    CrossingArray crossings;
    open_crossings(&crossings);
    SampleJoin join;
    open_sample_join(&join, closed_polyline_head(locus->samples));
    int ok = 1;
    for (const LocusSample *p = locus->samples; p && ok && crossings.count < sink->maximum; p = p->next) {
        if (!is_drawn_segment(p)) continue;
        begin_locus_segment(&join, p);
        Point2D a = {p->x, p->y}, b = {p->next->x, p->next->y};
        for (int i = 0; i < polygon->n && ok && crossings.count < sink->maximum; ++i) {
            Point2D point;
            double s = 0;
            if (segment_crossing(&polygon->v[i], &polygon->v[(i + 1) % polygon->n], &a, &b, &point, &s) &&
                take_locus_crossing(&join, p, &point, &polygon->v[i]))
                ok = push_crossing(&crossings, &point, i + s, 1);
        }
    }
    return finish_crossings(sink, &crossings, ok);
}

static int conic_locus(CrossingSink *sink, const ConicRecord *conic, const LocusPayload *locus) {
    SampleJoin join;
    open_sample_join(&join, closed_polyline_head(locus->samples));
    int index = 0;
    for (const LocusSample *p = locus->samples; p && index < sink->maximum; p = p->next) {
        if (!is_drawn_segment(p)) continue;
        begin_locus_segment(&join, p);
        Point2D a = {p->x, p->y}, b = {p->next->x, p->next->y}, points[2];
        double t[2];
        int n = line_conic_roots(conic, &a, &b, LINE_TYPE_SEGMENT, points, t);
        for (int k = 0; k < n && index < sink->maximum; ++k)
            if (take_locus_crossing(&join, p, &points[k], nullptr)) add_crossing(sink, &points[k], index++);
    }
    return sink->added;
}

static int locus_locus(CrossingSink *sink, const LocusPayload *first, const LocusPayload *second) {
    SampleJoin join, inner;
    open_sample_join(&join, closed_polyline_head(first->samples));
    const LocusSample *second_head = closed_polyline_head(second->samples);
    int index = 0;
    for (const LocusSample *p = first->samples; p && index < sink->maximum; p = p->next) {
        if (!is_drawn_segment(p)) continue;
        begin_locus_segment(&join, p);
        open_sample_join(&inner, second_head);
        Point2D a = {p->x, p->y}, b = {p->next->x, p->next->y};
        for (const LocusSample *q = second->samples; q && index < sink->maximum; q = q->next) {
            if (!is_drawn_segment(q)) continue;
            begin_locus_segment(&inner, q);
            Point2D c = {q->x, q->y}, d = {q->next->x, q->next->y}, point;
            double s = 0;
            if (segment_crossing(&a, &b, &c, &d, &point, &s) && take_locus_crossing(&inner, q, &point, nullptr) &&
                take_locus_crossing(&join, p, &point, q))
                add_crossing(sink, &point, index++);
        }
    }
    return sink->added;
}

// The parent as its family reads it; 0 when it cannot be read.
struct CurveParent {
    int family;
    LineParent line;
    CircleParent circle;
    PolygonParent polygon;
    int convex;
    const ConicRecord *conic;
    const LocusPayload *locus;
};

static int read_curve(FigureObject *object, CurveParent *out) {
    zero_block(sizeof *out, out);
    out->family = curve_family(object);
    if (!is_object_defined(object)) return 0;
    switch (out->family) {
    case CURVE_LINE: return get_line_points(object, &out->line.p, &out->line.q, &out->line.type);
    case CURVE_CIRCLE: return read_circle_geometry(object, &out->circle.circle) == 1;
    case CURVE_POLYGON:
        return read_polygon_outline(object, &out->polygon.v, &out->polygon.n, &out->convex) == 1 &&
               out->polygon.n >= 3;
    case CURVE_CONIC: return get_conic_record(object, &out->conic);
    case CURVE_LOCUS: return (out->locus = get_locus_data(object)) != nullptr;
    default: return 0;
    }
}

int compute_intersections(FigureObject *first, FigureObject *second, int strict, int maximum,
                          IntersectionCandidate *list) {
    if (!first || !second) return -1;
    if (!list || maximum < 1) return -2;
    if (max_intersection_count(first, second) != maximum) return -3;
    CurveParent a, b;
    int a_ok = read_curve(first, &a), b_ok = read_curve(second, &b);
    if (!a_ok || !b_ok) return 0;
    // Mixed pairs: the roles follow the families.
    const CurveParent *x = &a, *y = &b;
    if (a.family > b.family) x = &b, y = &a;
    CrossingSink sink = {list, maximum, 0};
    switch (x->family * 8 + y->family) {
    case CURVE_LINE * 8 + CURVE_LINE: return line_line(&sink, &a.line, &b.line);
    case CURVE_LINE * 8 + CURVE_CIRCLE: return line_circle(&sink, &x->line, &y->circle, strict);
    case CURVE_LINE * 8 + CURVE_POLYGON: return line_polygon(&sink, &x->line, &y->polygon, y->convex, strict);
    case CURVE_LINE * 8 + CURVE_CONIC: return line_conic(&sink, &x->line, y->conic, strict);
    case CURVE_LINE * 8 + CURVE_LOCUS: return line_locus(&sink, &x->line, y->locus, strict);
    case CURVE_CIRCLE * 8 + CURVE_CIRCLE: return circle_circle(&sink, &a.circle, &b.circle, strict);
    case CURVE_CIRCLE * 8 + CURVE_POLYGON: return circle_polygon(&sink, &x->circle, &y->polygon, strict);
    case CURVE_CIRCLE * 8 + CURVE_CONIC: return circle_conic(&sink, &x->circle, y->conic, strict);
    case CURVE_CIRCLE * 8 + CURVE_LOCUS: return circle_locus(&sink, &x->circle, y->locus, strict);
    case CURVE_POLYGON * 8 + CURVE_POLYGON: return polygon_polygon(&sink, &a.polygon, &b.polygon);
    case CURVE_POLYGON * 8 + CURVE_CONIC: return conic_polygon(&sink, y->conic, &x->polygon, strict);
    case CURVE_POLYGON * 8 + CURVE_LOCUS: return polygon_locus(&sink, &x->polygon, y->locus);
    case CURVE_CONIC * 8 + CURVE_CONIC: return conic_conic(&sink, a.conic, b.conic);
    case CURVE_CONIC * 8 + CURVE_LOCUS: return conic_locus(&sink, x->conic, y->locus);
    case CURVE_LOCUS * 8 + CURVE_LOCUS: return locus_locus(&sink, a.locus, b.locus);
    default: return -3;
    }
}

// ---------------------------------------------------------------------------
// Points that stand for a crossing already.

static int is_intersection_point(const FigureObject *object) {
    return object && object->kind == KIND_POINT_INTERS && object->parent_count == 2 && object->parents;
}

int is_intersection_of(const FigureObject *object, const FigureObject *a, const FigureObject *b) {
    if (!is_intersection_point(object) || !a || !b) return 0;
    const FigureObject *p = object->parents[0], *q = object->parents[1];
    return (p == a && q == b) || (p == b && q == a);
}

// Adds the object when it lies on both by construction; -3 or -4 on failure
// (see collect_incident_points), else 0.
static int examine_incident(FigureObject *object, FigureObject *first, FigureObject *second, int strict,
                            int maximum, IntersectionCandidate *list, int *count) {
    if (!is_incident_by_construction(object, first) || !is_incident_by_construction(object, second)) return 0;
    if (*count < maximum) {
        Point2D position = {0, 0};
        int defined = query_point_position(object, &position) == 1;
        // A point without a position stands for no place: it is entered
        // undefined, so that it neither absorbs a crossing at the origin nor
        // wins a click there.
        if (!defined && strict) return -3;
        if (add_intersection_candidate(&position, maximum, list, CANDIDATE_INCIDENT, defined, -1, object) != 1)
            return -4;
    }
    ++*count;
    return 0;
}

int collect_incident_points(FigureObject *first, FigureObject *second, int strict, int maximum,
                            IntersectionCandidate *list) {
    if (!first || !second) return -1;
    if (!list || maximum < 1) return -2;
    int count = 0;
    for (int i = 0; i < first->parent_count && first->parents; ++i) {
        int code = examine_incident(first->parents[i], first, second, strict, maximum, list, &count);
        if (code < 0) return code;
    }
    for (int i = 0; i < first->dependant_count && first->dependants; ++i) {
        FigureObject *dependant = first->dependants[i];
        if (!dependant || is_intersection_of(dependant, first, second)) continue;
        if (dependant->kind == KIND_LINE_EDGE_OF_POLYGON) {
            for (int j = 0; j < dependant->dependant_count && dependant->dependants; ++j) {
                int code = examine_incident(dependant->dependants[j], first, second, strict, maximum, list, &count);
                if (code < 0) return code;
            }
            continue;
        }
        int code = examine_incident(dependant, first, second, strict, maximum, list, &count);
        if (code < 0) return code;
    }
    return count;
}

int collect_existing_intersections(FigureObject *first, FigureObject *second, FigureObject *exclude, int maximum,
                                   IntersectionCandidate *list) {
    if (!first || !second) return -1;
    if (!list || maximum < 1) return -2;
    int count = 0;
    for (int i = 0; i < first->dependant_count && first->dependants; ++i) {
        FigureObject *dependant = first->dependants[i];
        if (!dependant || dependant == exclude || !is_intersection_of(dependant, first, second)) continue;
        int index = -1;
        read_intersection_index(dependant, &index);
        if (index < 0 || index >= maximum) return -3;
        Point2D position = {0, 0};
        int defined = query_point_position(dependant, &position) == 1;
        if (add_intersection_candidate(&position, maximum, list, CANDIDATE_EXISTING, defined, index, dependant) != 1)
            return -4;
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// The point.

int store_intersection_index(FigureObject *point, int index) {
    if (!point || point->kind != KIND_POINT_INTERS) return 0;
    static_cast<IntersectionPointData *>(get_object_payload(point))->intersection_index = index;
    return 1;
}

int read_intersection_index(const FigureObject *point, int *out_index) {
    if (out_index) *out_index = -1;
    if (!point || !out_index || point->kind != KIND_POINT_INTERS) return 0;
    *out_index = static_cast<const IntersectionPointData *>(get_object_payload(point))->intersection_index;
    return 1;
}

// 1 when a comes before b in their list.
static int comes_before(const FigureObject *a, const FigureObject *b) {
    for (const FigureObject *o = a ? a->next : nullptr; o; o = o->next)
        if (o == b) return 1;
    return 0;
}

int get_intersection_parents(FigureObject *point, FigureObject **out_first, FigureObject **out_second,
                             int in_figure_order) {
    if (out_first) *out_first = nullptr;
    if (out_second) *out_second = nullptr;
    if (!is_intersection_point(point) || !out_first || !out_second) return 0;
    FigureObject *a = point->parents[0], *b = point->parents[1];
    if (!a || !b || a == b) return 0;
    if (in_figure_order && !comes_before(a, b) && comes_before(b, a)) {
        point->parents[0] = b;
        point->parents[1] = a;
        FigureObject *swap = a;
        a = b;
        b = swap;
    }
    *out_first = a;
    *out_second = b;
    return 1;
}

// The existing point of the pair whose own index is k. Its entry may show
// another index, that of a coincident crossing it absorbed, yet the point
// keeps k: two points of one pair never share an index, or the second would
// be read back as the first.
static FigureObject *point_of_index(const IntersectionCandidate *list, int maximum, int k) {
    for (int i = 0; i < maximum; ++i) {
        int own = -1;
        if (list[i].status == CANDIDATE_EXISTING && read_intersection_index(list[i].object, &own) && own == k)
            return list[i].object;
    }
    return nullptr;
}

// The index the candidates of statuses 2 and 3 leave free first; -1 none.
static int first_free_index(const IntersectionCandidate *list, int maximum) {
    for (int k = 0; k < maximum; ++k) {
        int held = point_of_index(list, maximum, k) != nullptr;
        for (int i = 0; i < maximum && !held; ++i)
            held = (list[i].status == CANDIDATE_EXISTING || list[i].status == CANDIDATE_INCIDENT) && list[i].index == k;
        if (!held) return k;
    }
    return -1;
}

// The placed candidate nearest to the click (the first on a tie); -1 none.
static int nearest_candidate(const IntersectionCandidate *list, int maximum, const Point2D *click) {
    int best = -1;
    double best_distance = 0;
    for (int i = 0; i < maximum; ++i) {
        if (list[i].status == CANDIDATE_EMPTY || !list[i].placed) continue;
        double distance = 0;
        squared_point_distance(&list[i].position, click, &distance);
        if (best < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

int choose_intersection_index(FigureObject *point, const Point2D *click, FigureObject **out_existing) {
    if (out_existing) *out_existing = nullptr;
    if (click && !out_existing) return 0;
    FigureObject *first = nullptr, *second = nullptr;
    if (!get_intersection_parents(point, &first, &second, 1)) return 0;
    int maximum = max_intersection_count(first, second);
    if (maximum <= 0) return 0;
    CandidateBuffer buffer;
    IntersectionCandidate *list = open_candidates(&buffer, maximum);
    if (!list) return 0;
    int result = 0;
    int c = collect_incident_points(first, second, 0, maximum, list);
    int d = c < 0 ? -1 : collect_existing_intersections(first, second, point, maximum, list);
    int room = click ? c + d <= maximum : c + d < maximum;
    if (c >= 0 && d >= 0 && room) {
        int r = compute_intersections(first, second, 0, maximum, list);
        if (r >= 0 && r <= maximum) {
            int chosen = click && r > 0 ? nearest_candidate(list, maximum, click) : -1;
            if (chosen >= 0) {
                // A crossing whose index a point already holds (the point
                // standing elsewhere) is that point, as a reopened file has it.
                FigureObject *holder = list[chosen].object ? list[chosen].object
                                                           : point_of_index(list, maximum, list[chosen].index);
                if (holder) {
                    *out_existing = holder;
                    store_intersection_index(point, -1);
                } else {
                    store_intersection_index(point, list[chosen].index);
                }
                result = 1;
            } else {
                int free_index = first_free_index(list, maximum);
                if (free_index >= 0) result = store_intersection_index(point, free_index);
            }
        }
    }
    close_candidates(&buffer);
    return result;
}

// A macro instance standing for a crossing of the macro's inputs lies on both
// of them by construction, yet it is one more point on that crossing, not
// what the crossing is made of: an intersection point of the same two
// objects keeps the crossing (it would otherwise go undefined, or over to
// the other crossing, at its next evaluation, as when the figure is read
// back). Nested instances are looked through, one macro deeper each time.
static int is_crossing_stand_in(FigureObject *object) {
    // However a file nests its macros, the look ends.
    for (int depth = 0; depth < 64 && object && is_macro_instance_kind(object->kind); ++depth) {
        object = get_instance_macro_object(object);
        if (object && object->kind == KIND_POINT_INTERS) return 1;
    }
    return 0;
}

// Takes the crossings' stand-ins out of the incident points collected; the
// count left.
static int drop_crossing_stand_ins(IntersectionCandidate *list, int maximum, int count) {
    int kept = 0;
    for (int i = 0; i < maximum; ++i) {
        if (list[i].status == CANDIDATE_INCIDENT && is_crossing_stand_in(list[i].object)) {
            --count;
            continue;
        }
        list[kept++] = list[i];
    }
    clear_intersection_candidates(maximum - kept, list + kept);
    return count;
}

int evaluate_point_inters(FigureObject *point) {
    if (!is_intersection_point(point)) return 0;
    FigureObject *first = point->parents[0], *second = point->parents[1];
    if (!first || !second || first == second) return 0;
    int maximum = max_intersection_count(first, second);
    int k = -1;
    read_intersection_index(point, &k);
    if (maximum <= 0 || k < 0 || k >= maximum) return 0;
    CandidateBuffer buffer;
    IntersectionCandidate *list = open_candidates(&buffer, maximum);
    if (!list) return 0;
    int result = 0;
    int c = collect_incident_points(first, second, 1, maximum, list);
    if (c > 0) c = drop_crossing_stand_ins(list, maximum, c);
    if (c >= 0 && compute_intersections(first, second, 1, maximum, list) > 0) {
        int chosen = -1;
        for (int i = 0; i < maximum; ++i) {
            if (list[i].status != CANDIDATE_COMPUTED) continue;
            if (c == 0) {
                if (list[i].index == k) {
                    chosen = i;
                    break;
                }
            } else if (chosen < 0 || abs(list[i].index - k) < abs(list[chosen].index - k)) {
                chosen = i;
            }
        }
        if (chosen >= 0) {
            static_cast<IntersectionPointData *>(get_object_payload(point))->position = list[chosen].position;
            result = 1;
        }
    }
    close_candidates(&buffer);
    return result;
}
