// The planar subdivision: a half-edge-like map of vertices, edges and faces
// kept as a constrained Delaunay triangulation (see planar_subdivision.h).
// An edge side s is used as a directed half of the edge: it runs from
// vertex[1 − s] to vertex[s] with face[s] on its right.
#include "core/geometry/planar_subdivision.h"

#include <math.h>

#include "core/geometry/plane_kernel.h"
#include "core/base/plane_vectors.h"
#include "core/base/core_memory.h"

// Points this close to a vertex or an edge fall on it.
static const double MERGE_DISTANCE = 1e-5;
static const int LOCATE_STEP_LIMIT = 10000;
static const int RING_STEP_LIMIT = 1000;
static const int DEPTH_LIMIT = 256;
static const int TRACE_RECORD_LIMIT = 250;
// Sub-insertions of one constraint (each piece is retried the other way round
// when it fails, which could otherwise multiply the work at every depth).
static const int PIECE_LIMIT = 4096;
static const int QUEUE_GROWTH = 32;
// Far above what a sound map needs; ends a degenerate flip cycle with an error.
static const int FLIP_LIMIT = 1000000;

static const int TRANSIENT_EDGE_BITS = MAP_EDGE_RECOVER_QUEUED | MAP_EDGE_FLIP_QUEUED;

// Codes of the insertion steps.
enum {
    INSERT_NOT_QUADRILATERAL = -15,
    INSERT_EDGE_WITHOUT_FACE = -22,
    CONSTRAINT_EQUAL_VERTICES = -1,
    CONSTRAINT_SPLIT_AT_END = -13,
    CONSTRAINT_NOT_RECOVERED = -17,
    CONSTRAINT_TOO_MANY_PIECES = -997,
    CONSTRAINT_TOO_MANY_RECORDS = -998,
    CONSTRAINT_TOO_DEEP = -999,
    TRACE_NO_WAY_AROUND_VERTEX = -2,
    TRACE_NO_WAY_THROUGH_FACE = -3,
    RECOVER_EDGE_WITHOUT_FACE = -2,
    RECOVER_CONSTRAINT_CROSSED = -3,
    RECOVER_STUCK = -11,
    LOCATE_TOO_MANY_STEPS = -1,
    LOCATE_NOT_TRIANGLE = -2,
    LOCATE_INCONSISTENT = -98,
};

struct HalfEdge {
    MapEdge *edge;
    int side;
};

static Point2D vertex_point(const MapVertex *v) { return pv_make(v->x, v->y); }
static MapVertex *half_end(HalfEdge h) { return h.edge->vertex[h.side]; }
static MapVertex *half_start(HalfEdge h) { return h.edge->vertex[1 - h.side]; }
static int same_half(HalfEdge a, HalfEdge b) { return a.edge == b.edge && a.side == b.side; }
static int is_constrained(const MapEdge *e) { return (e->constraint & ~TRANSIENT_EDGE_BITS) != 0; }
static int is_border(const MapEdge *e) { return !e->face[0] || !e->face[1]; }

// The following half-edge of the same face, which leaves this one's end; a null
// edge when the map is broken there.
static HalfEdge half_next(HalfEdge h) {
    HalfEdge next = {h.edge->next_edge[h.side], 0};
    if (!next.edge) return next;
    MapVertex *end = h.edge->vertex[h.side];
    if (next.edge->vertex[0] == end) {
        next.side = 1;
    } else if (next.edge->vertex[1] != end) {
        next.edge = 0;
    }
    return next;
}

// A half-edge on the boundary of the face (edge null when broken).
static HalfEdge face_half(const MapFace *face) {
    HalfEdge h = {face->edge, 0};
    if (!h.edge) return h;
    if (h.edge->face[0] == face) return h;
    h.side = 1;
    if (h.edge->face[1] != face) h.edge = 0;
    return h;
}

// The edge after e turning counter-clockwise around v (null when broken).
static MapEdge *edge_around(MapEdge *e, const MapVertex *v) {
    if (e->vertex[1] == v) return e->next_edge[1];
    if (e->vertex[0] == v) return e->next_edge[0];
    return 0;
}

static MapVertex *other_vertex(const MapEdge *e, const MapVertex *v) {
    return e->vertex[0] == v ? e->vertex[1] : e->vertex[0];
}

// Edges around a face, at most RING_STEP_LIMIT steps; -1 when broken or longer.
static int face_edge_count(const MapFace *face) {
    HalfEdge start = face_half(face);
    if (!start.edge) return -1;
    HalfEdge h = start;
    for (int count = 1; count <= RING_STEP_LIMIT; ++count) {
        h = half_next(h);
        if (!h.edge) return -1;
        if (same_half(h, start)) return count;
    }
    return -1;
}

// The three half-edges of a triangular face in walk order; 0 when the face is
// not a triangle, -1 when broken.
static int get_triangle_halves(const MapFace *face, HalfEdge halves[3]) {
    halves[0] = face_half(face);
    if (!halves[0].edge) return -1;
    halves[1] = half_next(halves[0]);
    if (!halves[1].edge) return -1;
    halves[2] = half_next(halves[1]);
    if (!halves[2].edge) return -1;
    HalfEdge back = half_next(halves[2]);
    if (!back.edge) return -1;
    return same_half(back, halves[0]) ? 1 : 0;
}

// The half-edge of the same face whose successor is h; edge null when broken.
static HalfEdge find_previous_edge(HalfEdge h) {
    HalfEdge current = h;
    for (int step = 0; step < RING_STEP_LIMIT; ++step) {
        HalfEdge next = half_next(current);
        if (!next.edge) break;
        if (same_half(next, h)) return current;
        current = next;
    }
    HalfEdge none = {0, 0};
    return none;
}

// The edge joining a and b: 1 found, 0 none, MAP_BROKEN when neither vertex
// could be turned around within the step limit. Both vertices are turned around
// in step, so that one vertex of very high degree does not exhaust the limit.
static int find_edge_between(MapVertex *a, MapVertex *b, MapEdge **found) {
    *found = 0;
    MapEdge *ea = a->edge, *eb = b->edge;
    if (!ea || !eb) return 0;
    for (int step = 0; step < RING_STEP_LIMIT; ++step) {
        if (other_vertex(ea, a) == b) {
            *found = ea;
            return 1;
        }
        if (other_vertex(eb, b) == a) {
            *found = eb;
            return 1;
        }
        ea = edge_around(ea, a);
        eb = edge_around(eb, b);
        if (!ea || !eb) return MAP_BROKEN;
        if (ea == a->edge || eb == b->edge) return 0;
    }
    return MAP_BROKEN;
}

// Records.

static MapVertex *create_vertex(MapLists *lists, double x, double y) {
    MapVertex *v = (MapVertex *)alloc_zeroed_block(sizeof(MapVertex));
    if (!v) return 0;
    v->x = x;
    v->y = y;
    v->id = -1;
    v->next = lists->vertices;
    lists->vertices = v;
    return v;
}

static MapEdge *create_edge(MapLists *lists, MapVertex *from, MapVertex *to) {
    MapEdge *e = (MapEdge *)alloc_zeroed_block(sizeof(MapEdge));
    if (!e) return 0;
    e->vertex[0] = from;
    e->vertex[1] = to;
    e->id = -1;
    e->next = lists->edges;
    lists->edges = e;
    return e;
}

static MapFace *create_face(MapLists *lists) {
    MapFace *f = (MapFace *)alloc_zeroed_block(sizeof(MapFace));
    if (!f) return 0;
    f->flags = MAP_FACE_INSIDE | MAP_FACE_CREATED;
    f->id = -1;
    f->next = lists->faces;
    lists->faces = f;
    return f;
}

PlanarMap *new_planar_map() {
    PlanarMap *map = (PlanarMap *)alloc_zeroed_block(sizeof(PlanarMap));
    if (!map) return 0;
    map->lists = (MapLists *)alloc_zeroed_block(sizeof(MapLists));
    if (!map->lists) {
        release_block(map);
        return 0;
    }
    return map;
}

void clear_planar_map(MapLists *lists) {
    if (!lists) return;
    for (MapVertex *v = lists->vertices; v;) {
        MapVertex *next = v->next;
        release_block(v);
        v = next;
    }
    for (MapEdge *e = lists->edges; e;) {
        MapEdge *next = e->next;
        release_block(e);
        e = next;
    }
    for (MapFace *f = lists->faces; f;) {
        MapFace *next = f->next;
        release_block(f);
        f = next;
    }
    lists->vertices = 0;
    lists->edges = 0;
    lists->faces = 0;
    lists->border_edge = 0;
}

int free_planar_map(PlanarMap *map) {
    if (!map) return 0;
    if (map->lists) {
        clear_planar_map(map->lists);
        release_block(map->lists);
    }
    release_block(map);
    return 1;
}

int release_triangulation_map(PlanarMap **holder) {
    if (!holder) return 0;
    free_planar_map(*holder);
    *holder = 0;
    return 1;
}

int start_planar_map(PlanarMap *map, double xmin, double ymin, double xmax, double ymax) {
    if (!map) return -1;
    if (!map->lists) {
        map->lists = (MapLists *)alloc_zeroed_block(sizeof(MapLists));
        if (!map->lists) return -1;
    }
    MapLists *lists = map->lists;
    clear_planar_map(lists);
    if (!(xmin < xmax - GEOMETRY_EPSILON) || !(ymin < ymax - GEOMETRY_EPSILON)) return 0;
    MapVertex *v0 = create_vertex(lists, xmin, ymin);
    MapVertex *v1 = v0 ? create_vertex(lists, xmax, ymin) : 0;
    MapVertex *v2 = v1 ? create_vertex(lists, xmax, ymax) : 0;
    MapVertex *v3 = v2 ? create_vertex(lists, xmin, ymax) : 0;
    // The sides run counter-clockwise with the inner face on side 0 and the
    // outside on side 1; the diagonal runs from v0 to v2.
    MapEdge *bottom = v3 ? create_edge(lists, v0, v1) : 0;
    MapEdge *right = bottom ? create_edge(lists, v1, v2) : 0;
    MapEdge *top = right ? create_edge(lists, v2, v3) : 0;
    MapEdge *left = top ? create_edge(lists, v3, v0) : 0;
    MapEdge *diagonal = left ? create_edge(lists, v0, v2) : 0;
    MapFace *lower = diagonal ? create_face(lists) : 0;
    MapFace *upper = lower ? create_face(lists) : 0;
    if (!upper) {
        clear_planar_map(lists);
        return -1;
    }
    v0->edge = bottom, v1->edge = right, v2->edge = top, v3->edge = left;
    bottom->next_edge[1] = right, right->next_edge[1] = top;
    top->next_edge[1] = left, left->next_edge[1] = bottom;
    // Lower triangle v0, v1, v2 walked clockwise: v0→v2→v1→v0.
    diagonal->face[1] = lower, right->face[0] = lower, bottom->face[0] = lower;
    diagonal->next_edge[1] = right, right->next_edge[0] = bottom, bottom->next_edge[0] = diagonal;
    // Upper triangle v0, v2, v3 walked clockwise: v0→v3→v2→v0.
    left->face[0] = upper, top->face[0] = upper, diagonal->face[0] = upper;
    left->next_edge[0] = top, top->next_edge[0] = diagonal, diagonal->next_edge[0] = left;
    lower->edge = diagonal;
    upper->edge = diagonal;
    for (MapEdge *e = lists->edges; e; e = e->next) {
        if (e->face[0] && !e->face[1]) {
            lists->border_edge = e;
            break;
        }
    }
    map->xmin = xmin, map->xmax = xmax, map->ymin = ymin, map->ymax = ymax;
    return 1;
}

int start_planar_map_from_corners(const Point2D *max_corner, PlanarMap *map,
                                  const Point2D *min_corner) {
    if (!max_corner || !min_corner) return 0;
    return start_planar_map(map, min_corner->x, min_corner->y, max_corner->x, max_corner->y) == 1;
}

// Topology.

// Puts a new vertex at (x, y) on e: e keeps its first half (vertex[0] to the
// new vertex), a new edge with the same constraint bits and id takes the second.
static int split_map_edge(MapLists *lists, MapEdge *e, double x, double y, MapVertex **vertex) {
    *vertex = 0;
    HalfEdge back = {e, 0};
    HalfEdge before = find_previous_edge(back);  // arrives at vertex[1], then e
    if (!before.edge) return MAP_BROKEN;
    MapVertex *end = e->vertex[1];
    MapVertex *v = create_vertex(lists, x, y);
    if (!v) return MAP_NO_MEMORY;
    MapEdge *second = create_edge(lists, v, end);
    if (!second) return MAP_NO_MEMORY;
    second->face[0] = e->face[0];
    second->face[1] = e->face[1];
    second->constraint = e->constraint & ~TRANSIENT_EDGE_BITS;
    second->id = e->id;
    second->next_edge[1] = e->next_edge[1];
    second->next_edge[0] = e;
    before.edge->next_edge[before.side] = second;
    e->vertex[1] = v;
    e->next_edge[1] = second;
    if (end->edge == e) end->edge = second;
    v->edge = e;
    *vertex = v;
    return 1;
}

// Adds an edge from u to w across the face and a new face for the part that
// follows the new edge from u to w; the new face takes the old one's flags and
// id. u and w must be distinct corners of the face.
static int split_map_face(MapLists *lists, MapFace *face, MapVertex *u, MapVertex *w,
                          MapEdge **created) {
    if (created) *created = 0;
    HalfEdge start = face_half(face);
    if (!start.edge) return MAP_BROKEN;
    HalfEdge at_u = {0, 0}, at_w = {0, 0};
    HalfEdge h = start;
    for (int step = 0; step < RING_STEP_LIMIT; ++step) {
        if (half_end(h) == u && !at_u.edge) at_u = h;
        if (half_end(h) == w && !at_w.edge) at_w = h;
        h = half_next(h);
        if (!h.edge) return MAP_BROKEN;
        if (same_half(h, start)) break;
    }
    if (!at_u.edge || !at_w.edge || u == w) return MAP_BROKEN;
    HalfEdge after_u = half_next(at_u), after_w = half_next(at_w);
    if (!after_u.edge || !after_w.edge) return MAP_BROKEN;
    MapEdge *e = create_edge(lists, u, w);
    if (!e) return MAP_NO_MEMORY;
    MapFace *split = create_face(lists);
    if (!split) return MAP_NO_MEMORY;
    split->flags = face->flags;
    split->id = face->id;
    e->next_edge[1] = after_w.edge;
    e->next_edge[0] = after_u.edge;
    at_u.edge->next_edge[at_u.side] = e;
    at_w.edge->next_edge[at_w.side] = e;
    e->face[0] = face;
    e->face[1] = split;
    HalfEdge first = {e, 1};
    h = first;
    for (int step = 0; step < RING_STEP_LIMIT; ++step) {
        h.edge->face[h.side] = split;
        h = half_next(h);
        if (!h.edge) return MAP_BROKEN;
        if (same_half(h, first)) break;
    }
    face->edge = e;
    split->edge = e;
    if (!u->edge) u->edge = e;
    if (!w->edge) w->edge = e;
    if (created) *created = e;
    return 1;
}

// The quadrilateral beside an edge with a triangle on each side: the edge runs
// from q = vertex[0] to r = vertex[1]; a is the third corner of face[0], b that
// of face[1]; outer[] holds r→b, b→q, q→a, a→r.
struct EdgeQuad {
    MapVertex *q, *r, *a, *b;
    HalfEdge outer[4];
};

static int get_edge_quad(MapEdge *e, EdgeQuad *quad) {
    if (!e->face[0] || !e->face[1]) return 0;
    HalfEdge forward = {e, 1}, backward = {e, 0};
    quad->outer[0] = half_next(forward);
    if (!quad->outer[0].edge) return MAP_BROKEN;
    quad->outer[1] = half_next(quad->outer[0]);
    if (!quad->outer[1].edge) return MAP_BROKEN;
    quad->outer[2] = half_next(backward);
    if (!quad->outer[2].edge) return MAP_BROKEN;
    quad->outer[3] = half_next(quad->outer[2]);
    if (!quad->outer[3].edge) return MAP_BROKEN;
    HalfEdge back1 = half_next(quad->outer[1]), back0 = half_next(quad->outer[3]);
    if (!same_half(back1, forward) || !same_half(back0, backward)) return MAP_BROKEN;
    quad->q = e->vertex[0];
    quad->r = e->vertex[1];
    quad->b = half_end(quad->outer[0]);
    quad->a = half_end(quad->outer[2]);
    return 1;
}

// Replaces the diagonal q–r of the two triangles beside e by a–b, reusing e.
static int flip_map_edge(MapEdge *e) {
    EdgeQuad quad;
    if (get_edge_quad(e, &quad) != 1) return MAP_BROKEN;
    MapFace *face0 = e->face[0], *face1 = e->face[1];
    HalfEdge rb = quad.outer[0], bq = quad.outer[1], qa = quad.outer[2], ar = quad.outer[3];
    e->vertex[0] = quad.a;
    e->vertex[1] = quad.b;
    // Side 1 (a→b): the triangle a, b, q; side 0 (b→a): the triangle b, a, r.
    e->next_edge[1] = bq.edge;
    bq.edge->next_edge[bq.side] = qa.edge;
    qa.edge->next_edge[qa.side] = e;
    qa.edge->face[qa.side] = face1;
    e->next_edge[0] = ar.edge;
    ar.edge->next_edge[ar.side] = rb.edge;
    rb.edge->next_edge[rb.side] = e;
    rb.edge->face[rb.side] = face0;
    face0->edge = e;
    face1->edge = e;
    if (quad.q->edge == e) quad.q->edge = qa.edge;
    if (quad.r->edge == e) quad.r->edge = rb.edge;
    return 1;
}

// Whether the diagonal of the quadrilateral beside e should be flipped: the
// quadrilateral must be strictly convex at it and, with the circle test, b must
// lie inside the circle through a, r and q. 1 flip, 0 not, -2 degenerate.
// Convex means both turns at a exceed `convexity` (a sine of unit vectors).
static int should_flip_edge(MapEdge *e, int circle_test, double convexity = GEOMETRY_EPSILON) {
    EdgeQuad quad;
    if (get_edge_quad(e, &quad) != 1) return 0;
    Point2D a = vertex_point(quad.a);
    Point2D to_q = pv_sub(vertex_point(quad.q), a);
    Point2D to_r = pv_sub(vertex_point(quad.r), a);
    Point2D to_b = pv_sub(vertex_point(quad.b), a);
    double lq = pv_length(to_q), lr = pv_length(to_r), lb = pv_length(to_b);
    if (lq == 0 || lr == 0 || lb == 0) return 0;
    Point2D uq = pv_scale(to_q, 1 / lq), ur = pv_scale(to_r, 1 / lr), ub = pv_scale(to_b, 1 / lb);
    if (!(pv_cross(uq, ub) > convexity) || !(pv_cross(ub, ur) > convexity)) return 0;
    if (!circle_test) return 1;
    // In-circle determinant of the lifted vectors (dx, dy, dx² + dy²), each
    // scaled to unit length so that the tolerance does not depend on the size.
    double lifted[3][3];
    Point2D sides[3] = {to_q, to_r, to_b};
    for (int k = 0; k < 3; ++k) {
        double z = pv_squared_length(sides[k]);
        double length = sqrt(pv_squared_length(sides[k]) + z * z);
        if (length < GEOMETRY_EPSILON) return -2;
        lifted[k][0] = sides[k].x / length;
        lifted[k][1] = sides[k].y / length;
        lifted[k][2] = z / length;
    }
    double cx = lifted[0][1] * lifted[1][2] - lifted[0][2] * lifted[1][1];
    double cy = lifted[0][2] * lifted[1][0] - lifted[0][0] * lifted[1][2];
    double cz = lifted[0][0] * lifted[1][1] - lifted[0][1] * lifted[1][0];
    double det = cx * lifted[2][0] + cy * lifted[2][1] + cz * lifted[2][2];
    return sign_with_tolerance(det) == -1 ? 1 : 0;
}

// A growable queue of edges.
struct EdgeQueue {
    MapEdge **items;
    int count;
    int capacity;
};

static int push_edge(EdgeQueue *queue, MapEdge *e) {
    if (queue->count == queue->capacity) {
        int capacity = queue->capacity + QUEUE_GROWTH;
        MapEdge **items =
            (MapEdge **)reallocate_block(sizeof(MapEdge *) * (size_t)capacity, queue->items);
        if (!items) return MAP_NO_MEMORY;
        queue->items = items;
        queue->capacity = capacity;
    }
    queue->items[queue->count++] = e;
    return 1;
}

// Clears the queue's flag from the edges still in it and frees it.
static void release_edge_queue(EdgeQueue *queue, int flag) {
    for (int i = 0; i < queue->count; ++i)
        if (queue->items[i]) queue->items[i]->constraint &= ~flag;
    release_block(queue->items);
    queue->items = 0;
    queue->count = queue->capacity = 0;
}

static int flippable(MapEdge *e) {
    return e->face[0] && e->face[1] && !is_constrained(e) && should_flip_edge(e, 1) == 1;
}

static int queue_for_flip(EdgeQueue *queue, MapEdge *e) {
    if ((e->constraint & MAP_EDGE_FLIP_QUEUED) || !flippable(e)) return 1;
    int code = push_edge(queue, e);
    if (code == 1) e->constraint |= MAP_EDGE_FLIP_QUEUED;
    return code;
}

// Delaunay flips around a new vertex: the edges at it and the edges opposite
// it are examined, then every flip examines the four sides of its
// quadrilateral, last in first out.
static int legalise_around_vertex(MapVertex *v) {
    EdgeQueue queue = {0, 0, 0};
    MapEdge *first = v->edge;
    MapEdge *e = first;
    int code = 1;
    for (int step = 0; e && code == 1; ++step) {
        if (step == RING_STEP_LIMIT) {
            code = MAP_BROKEN;
            break;
        }
        MapVertex *w = other_vertex(e, v);
        int towards_w = e->vertex[1] == w ? 1 : 0;
        code = queue_for_flip(&queue, e);
        MapEdge *opposite = e->next_edge[towards_w];
        if (code == 1 && opposite && e->face[towards_w]) code = queue_for_flip(&queue, opposite);
        e = edge_around(e, v);
        if (!e) code = MAP_BROKEN;
        if (e == first) break;
    }
    int flips = 0;
    while (code == 1 && queue.count > 0) {
        MapEdge *candidate = queue.items[--queue.count];
        if (!(candidate->constraint & MAP_EDGE_FLIP_QUEUED)) continue;
        candidate->constraint &= ~MAP_EDGE_FLIP_QUEUED;
        if (!flippable(candidate)) continue;  // the neighbourhood changed since
        EdgeQuad quad;
        if (get_edge_quad(candidate, &quad) != 1 || flip_map_edge(candidate) != 1) {
            code = MAP_BROKEN;
            break;
        }
        if (++flips > FLIP_LIMIT) {
            code = MAP_TOO_MANY_FLIPS;
            break;
        }
        for (int k = 0; k < 4 && code == 1; ++k) code = queue_for_flip(&queue, quad.outer[k].edge);
    }
    release_edge_queue(&queue, MAP_EDGE_FLIP_QUEUED);
    return code;
}

// A new vertex inside a triangle: an edge a–c is doubled inside the face, the
// double split at the point (a triangle a, p, c and a quadrilateral with the
// third corner b), and the quadrilateral split by p–b.
static int insert_vertex_in_face(MapLists *lists, MapFace *face, double x, double y,
                                 MapVertex **vertex) {
    *vertex = 0;
    HalfEdge halves[3];
    int code = get_triangle_halves(face, halves);
    if (code != 1) return code == 0 ? (int)LOCATE_NOT_TRIANGLE : (int)MAP_BROKEN;
    MapVertex *a = half_end(halves[0]), *b = half_end(halves[1]), *c = half_end(halves[2]);
    MapEdge *doubled;
    code = split_map_face(lists, face, a, c, &doubled);
    if (code != 1) return code;
    MapVertex *p;
    code = split_map_edge(lists, doubled, x, y, &p);
    if (code != 1) return code;
    MapFace *quadrilateral = halves[1].edge->face[halves[1].side];
    if (!quadrilateral || face_edge_count(quadrilateral) != 4) return INSERT_NOT_QUADRILATERAL;
    code = split_map_face(lists, quadrilateral, p, b, 0);
    if (code != 1) return code;
    *vertex = p;
    return 1;
}

// A new vertex on an edge: the edge is split and the vertex joined to the
// opposite corner in each face beside it.
static int insert_vertex_on_edge(MapLists *lists, MapEdge *e, double x, double y,
                                 MapVertex **vertex) {
    *vertex = 0;
    MapFace *face0 = e->face[0], *face1 = e->face[1];
    if (!face0 && !face1) return INSERT_EDGE_WITHOUT_FACE;
    MapVertex *v;
    int code = split_map_edge(lists, e, x, y, &v);
    if (code != 1) return code;
    MapEdge *second = e->next_edge[1];
    // Opposite corners, read before the faces change: after v→a (side 0 of e)
    // comes a→x0; after v→b (side 1 of the second half) comes b→x1.
    MapVertex *opposite0 = 0, *opposite1 = 0;
    if (face0) {
        HalfEdge h = {e, 0};
        h = half_next(h);
        if (!h.edge) return MAP_BROKEN;
        opposite0 = half_end(h);
    }
    if (face1) {
        HalfEdge h = {second, 1};
        h = half_next(h);
        if (!h.edge) return MAP_BROKEN;
        opposite1 = half_end(h);
    }
    if (face0) {
        if (face_edge_count(face0) != 4) return INSERT_NOT_QUADRILATERAL;
        code = split_map_face(lists, face0, v, opposite0, 0);
        if (code != 1) return code;
    }
    if (face1) {
        if (face_edge_count(face1) != 4) return INSERT_NOT_QUADRILATERAL;
        code = split_map_face(lists, face1, v, opposite1, 0);
        if (code != 1) return code;
    }
    *vertex = v;
    return 1;
}

// Location.

static double distance_to_segment(Point2D x, Point2D s, Point2D e) {
    Point2D d = pv_sub(e, s);
    double length2 = pv_squared_length(d);
    double t = length2 > 0 ? pv_dot(pv_sub(x, s), d) / length2 : 0;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    return pv_distance(x, pv_add(s, pv_scale(d, t)));
}

// Whether splitting e at the point keeps every triangle beside e turning the
// way it did: the point lies within the merge distance of e, but a thin
// triangle's apex may lie closer still to e's line, and a point further out
// than the apex belongs to the face beyond, not to e.
static int splits_cleanly(MapEdge *e, Point2D point) {
    Point2D s = vertex_point(e->vertex[0]), t = vertex_point(e->vertex[1]);
    for (int side = 0; side < 2; ++side) {
        if (!e->face[side]) continue;
        HalfEdge h = half_next(HalfEdge{e, side});
        if (!h.edge) return 0;
        Point2D o = vertex_point(half_end(h));
        double whole = pv_cross(pv_sub(t, s), pv_sub(o, s));
        if (!(pv_cross(pv_sub(point, s), pv_sub(o, s)) * whole > 0) ||
            !(pv_cross(pv_sub(t, point), pv_sub(o, point)) * whole > 0))
            return 0;
    }
    return 1;
}

// The point falls on edge e of face: unless a corner of a face beside e lies
// within the merge distance, which then takes it. An edge may pass within the
// merge distance of a vertex (a thin triangle made by a flip): stopping at the
// edge would put a second vertex on top of that one, and the constraints that
// should meet there would no longer be joined. 0 when the point does not
// split e cleanly: the walk then goes on.
static int settle_on_edge(MapLocation *location, MapFace *face, MapEdge *e, Point2D point) {
    MapVertex *nearest = 0;
    double best = MERGE_DISTANCE;
    for (int side = 0; side < 2; ++side) {
        MapFace *beside = e->face[side];
        if (!beside) continue;
        HalfEdge halves[3];
        if (get_triangle_halves(beside, halves) != 1) continue;
        for (int i = 0; i < 3; ++i) {
            MapVertex *corner = half_end(halves[i]);
            double distance = pv_distance(point, vertex_point(corner));
            if (distance < best) {
                best = distance;
                nearest = corner;
            }
        }
    }
    if (nearest) {
        location->kind = MAP_AT_VERTEX;
        location->vertex = nearest;
        return 1;
    }
    if (!splits_cleanly(e, point)) return 0;
    location->kind = MAP_ON_EDGE;
    location->edge = e;
    location->face = face;
    return 1;
}

int locate_in_map(PlanarMap *map, MapLocation *location, double x, double y) {
    if (location) {
        location->kind = MAP_OUTSIDE;
        location->face = 0;
        location->edge = 0;
        location->vertex = 0;
    }
    if (!map || !map->lists || !location) return -1;
    MapFace *face = map->lists->faces;
    if (!face) return 1;
    Point2D point = pv_make(x, y);
    for (int step = 0; step < LOCATE_STEP_LIMIT; ++step) {
        HalfEdge halves[3];
        int code = get_triangle_halves(face, halves);
        if (code != 1) return LOCATE_NOT_TRIANGLE;
        int beyond[3], collinear[3], beyond_count = 0;
        double c[3];
        for (int i = 0; i < 3; ++i) {
            MapVertex *start = half_start(halves[i]), *end = half_end(halves[i]);
            Point2D s = vertex_point(start), e = vertex_point(end);
            if (pv_distance(point, s) < MERGE_DISTANCE) {
                location->kind = MAP_AT_VERTEX;
                location->vertex = start;
                return 1;
            }
            if (pv_distance(point, e) < MERGE_DISTANCE) {
                location->kind = MAP_AT_VERTEX;
                location->vertex = end;
                return 1;
            }
            if (distance_to_segment(point, s, e) < MERGE_DISTANCE &&
                settle_on_edge(location, face, halves[i].edge, point))
                return 1;
            Point2D to_s = pv_sub(s, point), to_e = pv_sub(e, point);
            c[i] = pv_cross(pv_scale(to_s, 1 / pv_length(to_s)), pv_scale(to_e, 1 / pv_length(to_e)));
            // Collinear counts only between the ends: a point far out on the
            // line of an edge (along a sliver) is on neither end, and only the
            // sign of c tells its side.
            collinear[i] = fabs(c[i]) <= GEOMETRY_EPSILON && pv_dot(to_s, to_e) < 0;
            if (c[i] > 0 || collinear[i]) beyond[beyond_count++] = i;
        }
        int cross = -1;
        if (beyond_count == 0) {
            location->kind = MAP_IN_FACE;
            location->face = face;
            return 1;
        }
        if (beyond_count == 1) {
            if (collinear[beyond[0]] && settle_on_edge(location, face, halves[beyond[0]].edge, point)) return 1;
            cross = beyond[0];
        } else if (beyond_count == 2) {
            int i = beyond[0], j = beyond[1];
            if (collinear[i] && collinear[j]) {
                // The common vertex of the two edges.
                HalfEdge first = halves[i], second = halves[j];
                MapVertex *common = half_end(first) == half_start(second) ? half_end(first)
                                                                           : half_start(first);
                location->kind = MAP_AT_VERTEX;
                location->vertex = common;
                return 1;
            }
            if (collinear[i]) {
                cross = j;
            } else if (collinear[j]) {
                cross = i;
            } else {
                cross = c[j] > c[i] ? j : i;
            }
        } else {
            if (!(collinear[0] && collinear[1] && collinear[2])) return LOCATE_INCONSISTENT;
            location->kind = MAP_AT_VERTEX;
            location->vertex = half_start(halves[0]);
            return 1;
        }
        HalfEdge crossed = halves[cross];
        MapFace *beyond_face = crossed.edge->face[1 - crossed.side];
        if (!beyond_face) return 1;  // outside the map
        face = beyond_face;
    }
    return LOCATE_TOO_MANY_STEPS;
}

int insert_map_vertex(PlanarMap *map, MapVertex **vertex, double x, double y) {
    if (vertex) *vertex = 0;
    if (!map || !map->lists || !vertex) return -1;
    MapLocation location;
    int code = locate_in_map(map, &location, x, y);
    if (code != 1) return code;
    MapVertex *v = 0;
    switch (location.kind) {
    case MAP_AT_VERTEX:
        *vertex = location.vertex;
        return 1;
    case MAP_IN_FACE:
        code = insert_vertex_in_face(map->lists, location.face, x, y, &v);
        break;
    case MAP_ON_EDGE:
        code = insert_vertex_on_edge(map->lists, location.edge, x, y, &v);
        break;
    default:
        return 0;
    }
    if (code != 1) return code;
    code = legalise_around_vertex(v);
    if (code != 1) return code;
    *vertex = v;
    return 1;
}

// Segments.

// Where the lines p→q and r→s meet: t on p→q, u on r→s. Lines count as
// parallel when the sine of their angle is below 1e-12, relative to their
// lengths, so that small figures behave like large ones.
static int meet_lines(Point2D p, Point2D q, Point2D r, Point2D s, Point2D *point, double *t,
                      double *u) {
    Point2D d1 = pv_sub(q, p), d2 = pv_sub(s, r), w = pv_sub(r, p);
    double h = pv_cross(d2, d1);
    if (!(fabs(h) > 1e-12 * pv_length(d1) * pv_length(d2))) return 0;
    *t = pv_cross(d2, w) / h;
    *u = pv_cross(w, d1) / -h;
    *point = pv_add(p, pv_scale(d1, *t));
    return 1;
}

// Where edge a–b meets segment c–d: 1 with the point, and end flags 0x1 when it
// lies within 1e-5 of b, 0x2 within 1e-5 of a. When they do not cross, a or b
// within 1e-5 of c–d counts (the one whose foot is nearer to c when both do).
static int segment_meets_segment(Point2D a, Point2D b, Point2D c, Point2D d, Point2D *point,
                                 int *end_flags) {
    *end_flags = 0;
    double t, s;
    Point2D meeting;
    int crossing = meet_lines(a, b, c, d, &meeting, &t, &s);
    if (crossing) {
        snap_line_parameter(LINE_TYPE_SEGMENT, &t);
        snap_line_parameter(LINE_TYPE_SEGMENT, &s);
        crossing = t >= 0 && t <= 1 && s >= 0 && s <= 1;
    }
    if (!crossing) {
        double da = distance_to_segment(a, c, d), db = distance_to_segment(b, c, d);
        int near_a = da <= MERGE_DISTANCE, near_b = db <= MERGE_DISTANCE;
        if (!near_a && !near_b) return 0;
        if (near_a && near_b) {
            Point2D cd = pv_sub(d, c);
            near_a = pv_dot(pv_sub(a, c), cd) <= pv_dot(pv_sub(b, c), cd);
        }
        meeting = near_a ? a : b;
    }
    *point = meeting;
    if (pv_distance(meeting, b) <= MERGE_DISTANCE) *end_flags |= 0x1;
    if (pv_distance(meeting, a) <= MERGE_DISTANCE) *end_flags |= 0x2;
    return 1;
}

static int crosses_properly(const MapEdge *e, Point2D p, Point2D q) {
    Point2D point;
    int end_flags;
    return segment_meets_segment(vertex_point(e->vertex[0]), vertex_point(e->vertex[1]), p, q,
                                 &point, &end_flags) == 1 &&
           end_flags == 0;
}

// One step of a trace: an edge crossed at a point, or a vertex met.
struct TraceRecord {
    MapEdge *edge;
    MapVertex *vertex;
    Point2D point;
};

struct TraceList {
    TraceRecord *items;
    int count;
    int capacity;
};

static int append_trace(TraceList *list, MapEdge *edge, MapVertex *vertex, Point2D point) {
    if (list->count == TRACE_RECORD_LIMIT) return CONSTRAINT_TOO_MANY_RECORDS;
    if (list->count == list->capacity) {
        int capacity = list->capacity + QUEUE_GROWTH;
        TraceRecord *items =
            (TraceRecord *)reallocate_block(sizeof(TraceRecord) * (size_t)capacity, list->items);
        if (!items) return MAP_NO_MEMORY;
        list->items = items;
        list->capacity = capacity;
    }
    TraceRecord *record = &list->items[list->count++];
    record->edge = edge;
    record->vertex = vertex;
    record->point = point;
    return 1;
}

enum { TRACE_MISSES = 0, TRACE_CROSSES = 1, TRACE_MEETS_VERTEX = 2 };

// Where the line from the current point x towards the target meets the edge
// s→e of the current triangle: a proper crossing, one of its ends, or nothing.
// From a vertex a crossing within 1e-5 of it counts as just ahead. From a
// crossed edge only the other two edges of the face are tried, so a crossing
// counts whenever it lies ahead at all: in a thin triangle the way out may lie
// within 1e-5 of the way in.
static int trace_step(Point2D x, Point2D target, MapVertex *start, MapVertex *end, int from_edge,
                      Point2D *point, MapVertex **met) {
    Point2D s = vertex_point(start), e = vertex_point(end);
    Point2D meeting;
    double t1, t2;
    if (!meet_lines(x, target, s, e, &meeting, &t1, &t2)) return TRACE_MISSES;
    if (!from_edge && pv_distance(meeting, x) < MERGE_DISTANCE) t1 = GEOMETRY_EPSILON;
    if (pv_distance(meeting, target) < MERGE_DISTANCE) t1 = 1;
    if (from_edge ? !(t1 > 0) : !(t1 >= GEOMETRY_EPSILON)) return TRACE_MISSES;
    double ds = pv_distance(meeting, s), de = pv_distance(meeting, e);
    int near_start = fabs(t2) < GEOMETRY_EPSILON || ds <= MERGE_DISTANCE;
    int near_end = (t2 > 0.99999999 && t2 < 1.00000001) || de <= MERGE_DISTANCE;
    if (!near_start && !near_end && !(t2 >= -GEOMETRY_EPSILON && t2 <= 1.00000001))
        return TRACE_MISSES;
    if (near_start) {
        *met = start;
        return TRACE_MEETS_VERTEX;
    }
    if (near_end) {
        *met = end;
        return TRACE_MEETS_VERTEX;
    }
    if (t2 >= GEOMETRY_EPSILON && t2 <= 0.99999999) {
        *point = meeting;
        return TRACE_CROSSES;
    }
    return TRACE_MISSES;
}

// Whether the trace from `from` has passed through the vertex already.
static int was_passed(const TraceList *records, const MapVertex *from, const MapVertex *v) {
    if (v == from) return 1;
    for (int i = 0; i < records->count; ++i)
        if (records->items[i].vertex == v) return 1;
    return 0;
}

// Follows the segment from `from` to `to` through the map, recording the edges
// it crosses and the vertices it passes through, in order.
static int trace_segment_crossings(MapVertex *from, MapVertex *to, TraceList *records) {
    Point2D target = vertex_point(to);
    MapVertex *current = from;
    HalfEdge entered = {0, 0};  // set while the trace stands on a crossed edge
    Point2D x = vertex_point(from);
    for (;;) {
        HalfEdge hit = {0, 0};
        MapVertex *met = 0;
        Point2D point = x;
        int found = TRACE_MISSES;
        if (!entered.edge) {
            MapEdge *first = current->edge;
            MapEdge *e = first;
            for (int step = 0; e && found == TRACE_MISSES; ++step) {
                if (step == RING_STEP_LIMIT) return TRACE_NO_WAY_AROUND_VERTEX;
                HalfEdge arriving = {e, e->vertex[1] == current ? 1 : 0};
                if (arriving.edge->face[arriving.side]) {
                    HalfEdge leaving = half_next(arriving);
                    HalfEdge opposite = leaving.edge ? half_next(leaving) : leaving;
                    if (!opposite.edge) return MAP_BROKEN;
                    HalfEdge back = half_next(opposite);
                    if (!back.edge || !same_half(back, arriving)) return MAP_BROKEN;
                    found = trace_step(x, target, half_start(opposite), half_end(opposite), 0, &point,
                                       &met);
                    // Two vertices closer than the merge distance each count
                    // as just ahead of the other: going back to one already
                    // passed would swing between them for ever.
                    if (found == TRACE_MEETS_VERTEX && was_passed(records, from, met)) found = TRACE_MISSES;
                    hit = opposite;
                }
                e = edge_around(e, current);
                if (!e) return MAP_BROKEN;
                if (e == first) break;
            }
            if (found == TRACE_MISSES) return TRACE_NO_WAY_AROUND_VERTEX;
        } else {
            HalfEdge h = half_next(entered);
            for (int k = 0; k < 2 && found == TRACE_MISSES; ++k) {
                if (!h.edge) return MAP_BROKEN;
                found = trace_step(x, target, half_start(h), half_end(h), 1, &point, &met);
                hit = h;
                h = half_next(h);
            }
            if (found == TRACE_MISSES) return TRACE_NO_WAY_THROUGH_FACE;
        }
        if (found == TRACE_MEETS_VERTEX) {
            if (met == to) return 1;
            int code = append_trace(records, 0, met, vertex_point(met));
            if (code != 1) return code;
            current = met;
            entered.edge = 0;
            x = vertex_point(met);
        } else {
            int code = append_trace(records, hit.edge, 0, point);
            if (code != 1) return code;
            entered.edge = hit.edge;
            entered.side = 1 - hit.side;
            if (!hit.edge->face[entered.side]) return TRACE_NO_WAY_THROUGH_FACE;
            x = point;
        }
    }
}

// Removes the edges crossing p–q by flips; every queued edge carries
// MAP_EDGE_RECOVER_QUEUED.
static int recover_constraint_by_flips(MapVertex *p, MapVertex *q, EdgeQueue *queue) {
    Point2D from = vertex_point(p), to = vertex_point(q);
    int flips = 0;
    double convexity = GEOMETRY_EPSILON;
    for (;;) {
        int kept = 0;
        for (int i = 0; i < queue->count; ++i)
            if (queue->items[i] && (queue->items[i]->constraint & MAP_EDGE_RECOVER_QUEUED))
                queue->items[kept++] = queue->items[i];
        queue->count = kept;
        if (kept == 0) return 1;
        int flipped = 0;
        for (int i = 0; i < kept; ++i) {
            MapEdge *e = queue->items[i];
            if (!e || !(e->constraint & MAP_EDGE_RECOVER_QUEUED)) continue;
            if (!e->face[0] || !e->face[1]) return RECOVER_EDGE_WITHOUT_FACE;
            if (is_constrained(e)) return RECOVER_CONSTRAINT_CROSSED;
            if (should_flip_edge(e, 0, convexity) != 1) continue;
            EdgeQuad quad;
            if (get_edge_quad(e, &quad) != 1) return MAP_BROKEN;
            e->constraint &= ~MAP_EDGE_RECOVER_QUEUED;
            queue->items[i] = 0;
            if (flip_map_edge(e) != 1) return MAP_BROKEN;
            if (++flips > FLIP_LIMIT) return MAP_TOO_MANY_FLIPS;
            ++flipped;
            // The new diagonal and the sides of the quadrilateral that still
            // cross p–q go back into the queue.
            MapEdge *again[5] = {e, quad.outer[0].edge, quad.outer[1].edge, quad.outer[2].edge,
                                 quad.outer[3].edge};
            for (int k = 0; k < 5; ++k) {
                MapEdge *candidate = again[k];
                if ((candidate->constraint & MAP_EDGE_RECOVER_QUEUED) ||
                    !crosses_properly(candidate, from, to))
                    continue;
                int code = push_edge(queue, candidate);
                if (code != 1) return code;
                candidate->constraint |= MAP_EDGE_RECOVER_QUEUED;
            }
        }
        if (!flipped) {
            // Every crossed edge may lie in a quadrilateral that is convex by
            // less than the tolerance (long edges far out meet at angles
            // below it); one pass then accepts any convex quadrilateral
            // rather than give the constraint up.
            if (convexity == 0) return RECOVER_STUCK;
            convexity = 0;
            continue;
        }
        convexity = GEOMETRY_EPSILON;
    }
}

static void apply_constraint_bits(MapEdge *e, int bits, int id) {
    if (is_constrained(e)) {
        e->constraint |= MAP_EDGE_DOUBLED;
        e->constraint ^= MAP_EDGE_EVEN_COVER;
    }
    e->constraint |= bits;
    if (id >= 0 && e->id < 0) e->id = id;
}

static int insert_constraint_piece(PlanarMap *map, MapVertex *vertex1, MapVertex *vertex2, int bits,
                                   int id, MapEdge **edge, int depth, int *pieces);

// Inserts a piece of a constraint in one direction, falling back to the other.
static int insert_constraint_either_way(PlanarMap *map, MapVertex *a, MapVertex *b, int bits, int id,
                                        MapEdge **edge, int depth, int *pieces) {
    int code = insert_constraint_piece(map, a, b, bits, id, edge, depth, pieces);
    if (code != 1 && code != CONSTRAINT_TOO_MANY_PIECES)
        code = insert_constraint_piece(map, b, a, bits, id, edge, depth, pieces);
    return code;
}

int insert_map_constraint(PlanarMap *map, MapVertex *vertex1, MapVertex *vertex2, int bits, int id,
                          MapEdge **edge, int depth) {
    int pieces = 0;
    return insert_constraint_piece(map, vertex1, vertex2, bits, id, edge, depth, &pieces);
}

static int insert_constraint_piece(PlanarMap *map, MapVertex *vertex1, MapVertex *vertex2, int bits,
                                   int id, MapEdge **edge, int depth, int *pieces) {
    if (edge) *edge = 0;
    if (!map || !map->lists || !vertex1 || !vertex2) return -1;
    if (vertex1 == vertex2) return CONSTRAINT_EQUAL_VERTICES;
    if (depth > DEPTH_LIMIT) return CONSTRAINT_TOO_DEEP;
    if (++*pieces > PIECE_LIMIT) return CONSTRAINT_TOO_MANY_PIECES;
    MapEdge *existing;
    int code = find_edge_between(vertex1, vertex2, &existing);
    if (code < 0) return code;
    if (existing) {
        apply_constraint_bits(existing, bits, id);
        if (edge) *edge = existing;
        return 1;
    }
    TraceList records = {0, 0, 0};
    code = trace_segment_crossings(vertex1, vertex2, &records);
    if (code != 1) {
        // Tracing changes nothing: try it from the other end, where the walk
        // around the start vertex may be shorter.
        records.count = 0;
        int reverse = trace_segment_crossings(vertex2, vertex1, &records);
        if (reverse != 1) {
            release_block(records.items);
            return code;
        }
        MapVertex *swap = vertex1;
        vertex1 = vertex2;
        vertex2 = swap;
    }
    int split_at = -1;
    for (int i = 0; i < records.count && split_at < 0; ++i)
        if (records.items[i].vertex || is_constrained(records.items[i].edge)) split_at = i;

    if (split_at >= 0) {
        TraceRecord record = records.items[split_at];
        release_block(records.items);
        MapVertex *middle = record.vertex;
        if (!middle) {
            code = insert_vertex_on_edge(map->lists, record.edge, record.point.x, record.point.y,
                                         &middle);
            if (code == 1) code = legalise_around_vertex(middle);
            if (code != 1) return code;
        }
        if (middle == vertex1 || middle == vertex2) return CONSTRAINT_SPLIT_AT_END;
        code = insert_constraint_either_way(map, vertex1, middle, bits, id, edge, depth + 1, pieces);
        if (code != 1) return code;
        return insert_constraint_either_way(map, middle, vertex2, bits, id, 0, depth + 1, pieces);
    }
    if (records.count == 0) {
        release_block(records.items);
        return CONSTRAINT_NOT_RECOVERED;
    }
    // Only unconstrained edges are crossed: flip them out of the way.
    EdgeQueue queue = {0, 0, 0};
    code = 1;
    for (int i = 0; i < records.count && code == 1; ++i) {
        MapEdge *crossed = records.items[i].edge;
        if (crossed->constraint & MAP_EDGE_RECOVER_QUEUED) continue;
        code = push_edge(&queue, crossed);
        if (code == 1) crossed->constraint |= MAP_EDGE_RECOVER_QUEUED;
    }
    release_block(records.items);
    if (code == 1) code = recover_constraint_by_flips(vertex1, vertex2, &queue);
    release_edge_queue(&queue, MAP_EDGE_RECOVER_QUEUED);
    if (code != 1) return code;
    code = find_edge_between(vertex1, vertex2, &existing);
    if (code < 0) return code;
    if (!existing) return CONSTRAINT_NOT_RECOVERED;
    apply_constraint_bits(existing, bits, id);
    if (edge) *edge = existing;
    return 1;
}

int insert_map_segment(double x1, double y1, double x2, double y2, PlanarMap *map) {
    if (!map || !map->lists) return -1;
    MapVertex *first, *second;
    int code = insert_map_vertex(map, &first, x1, y1);
    if (code != 1) return code;
    code = insert_map_vertex(map, &second, x2, y2);
    if (code != 1) return code;
    first->flags |= MAP_VERTEX_SEGMENT_END;
    second->flags |= MAP_VERTEX_SEGMENT_END;
    if (first == second) return 1;
    return insert_map_constraint(map, first, second, MAP_EDGE_CONSTRAINT, -1, 0, 0);
}

// Labelling.

struct FaceStack {
    MapFace **items;
    int count;
    int capacity;
};

// Whether crossing the edge switches between inside and outside by parity.
static int switches_parity(const MapEdge *e) {
    return is_constrained(e) && !(e->constraint & MAP_EDGE_EVEN_COVER);
}

// Flags the faces reachable from start without crossing a constraint edge (by
// parity: an edge that switches) as visited, inside or outside.
static int fill_faces(MapFace *start, int inside, int by_parity, FaceStack *stack) {
    stack->count = 0;
    if (stack->capacity == 0) {
        stack->items = (MapFace **)allocate_block(sizeof(MapFace *) * 64);
        if (!stack->items) return 0;
        stack->capacity = 64;
    }
    stack->items[stack->count++] = start;
    while (stack->count > 0) {
        MapFace *face = stack->items[--stack->count];
        if (face->flags & MAP_FACE_VISITED) continue;
        face->flags |= MAP_FACE_VISITED;
        if (inside) {
            face->flags |= MAP_FACE_INSIDE;
        } else {
            face->flags &= ~MAP_FACE_INSIDE;
        }
        HalfEdge first = face_half(face);
        if (!first.edge) return 0;
        HalfEdge h = first;
        for (int step = 0;; ++step) {
            if (step == RING_STEP_LIMIT) return 0;
            MapFace *beyond = h.edge->face[1 - h.side];
            int blocks = by_parity ? switches_parity(h.edge) : is_constrained(h.edge);
            if (!blocks && beyond && !(beyond->flags & MAP_FACE_VISITED)) {
                if (stack->count == stack->capacity) {
                    int capacity = stack->capacity * 2;
                    MapFace **items = (MapFace **)reallocate_block(
                        sizeof(MapFace *) * (size_t)capacity, stack->items);
                    if (!items) return 0;
                    stack->items = items;
                    stack->capacity = capacity;
                }
                stack->items[stack->count++] = beyond;
            }
            h = half_next(h);
            if (!h.edge) return 0;
            if (same_half(h, first)) break;
        }
    }
    return 1;
}

static MapFace *border_face(const MapEdge *e) { return e->face[0] ? e->face[0] : e->face[1]; }

int label_faces_by_union(PlanarMap *map) {
    if (!map || !map->lists) return 0;
    MapLists *lists = map->lists;
    for (MapFace *f = lists->faces; f; f = f->next)
        f->flags = (f->flags | MAP_FACE_INSIDE) & ~MAP_FACE_VISITED;
    FaceStack stack = {0, 0, 0};
    int result = 1;
    for (MapEdge *e = lists->edges; e && result; e = e->next) {
        if (!is_border(e) || is_constrained(e)) continue;
        MapFace *face = border_face(e);
        if (face && !(face->flags & MAP_FACE_VISITED)) result = fill_faces(face, 0, 0, &stack);
    }
    release_block(stack.items);
    return result;
}

int label_faces_by_parity(PlanarMap *map) {
    if (!map || !map->lists) return 0;
    MapLists *lists = map->lists;
    for (MapFace *f = lists->faces; f; f = f->next)
        f->flags &= ~(MAP_FACE_INSIDE | MAP_FACE_VISITED);
    FaceStack stack = {0, 0, 0};
    int result = 1;
    for (int switching = 0; switching < 2 && result; ++switching) {
        for (MapEdge *e = lists->edges; e && result; e = e->next) {
            if (!is_border(e) || switches_parity(e) != switching) continue;
            MapFace *face = border_face(e);
            if (face && !(face->flags & MAP_FACE_VISITED))
                result = fill_faces(face, switching, 1, &stack);
        }
    }
    for (int filled = 1; filled && result;) {
        filled = 0;
        for (MapEdge *e = lists->edges; e && result; e = e->next) {
            if (!switches_parity(e) || !e->face[0] || !e->face[1]) continue;
            int visited0 = (e->face[0]->flags & MAP_FACE_VISITED) != 0;
            int visited1 = (e->face[1]->flags & MAP_FACE_VISITED) != 0;
            if (visited0 == visited1) continue;
            MapFace *known = visited0 ? e->face[0] : e->face[1];
            MapFace *unknown = visited0 ? e->face[1] : e->face[0];
            result = fill_faces(unknown, !(known->flags & MAP_FACE_INSIDE), 1, &stack);
            filled = 1;
        }
    }
    release_block(stack.items);
    if (!result) return 0;
    // A face no labelling reached, or an edge whose sides contradict the rule,
    // would give a wrong fill: report the map instead.
    for (MapFace *f = lists->faces; f; f = f->next)
        if (!(f->flags & MAP_FACE_VISITED)) return 0;
    for (MapEdge *e = lists->edges; e; e = e->next) {
        if (!e->face[0] || !e->face[1]) continue;
        int differ = ((e->face[0]->flags ^ e->face[1]->flags) & MAP_FACE_INSIDE) != 0;
        if (differ != switches_parity(e)) return 0;
    }
    return 1;
}

// Enumeration.

static int edge_code(const MapEdge *e) {
    if (is_constrained(e)) return 1;
    if (is_border(e)) return 3;
    return 0;
}

int enumerate_map_triangles(PlanarMap *map, MapTriangleCallback callback, void *user_data) {
    if (!map || !map->lists || !callback) return -1;
    int calls = 0;
    for (MapFace *face = map->lists->faces; face; face = face->next) {
        if (!(face->flags & MAP_FACE_INSIDE)) continue;
        HalfEdge halves[3];
        int code = get_triangle_halves(face, halves);
        if (code < 0) return -3;
        if (code == 0) return -2;
        // Walk order is clockwise: corners c, b, a of the halves a→b (halves[1]),
        // b→c (halves[2]), c→a (halves[0]) are counter-clockwise.
        HalfEdge ordered[3] = {halves[2], halves[1], halves[0]};
        MapTriangle triangle;
        for (int i = 0; i < 3; ++i) {
            MapVertex *corner = half_end(ordered[i]);
            if (!corner) return -3;
            triangle.corner[i] = vertex_point(corner);
            triangle.vertex_id[i] = corner->id;
            triangle.edge_id[i] = ordered[i].edge->id;
            triangle.edge_code[i] = edge_code(ordered[i].edge);
        }
        Point2D side1 = pv_sub(triangle.corner[1], triangle.corner[0]);
        Point2D side2 = pv_sub(triangle.corner[2], triangle.corner[0]);
        if (pv_cross(side1, side2) < -1e-6 * pv_length(side1) * pv_length(side2)) return -4;
        ++calls;
        if (callback(&triangle, user_data) != 1) return calls;
    }
    return calls;
}

int enumerate_outline_edges(PlanarMap *map, MapOutlineConsumer consumer, void *collector) {
    if (!map || !map->lists || !consumer) return -1;
    int handed = 0;
    for (MapEdge *e = map->lists->edges; e; e = e->next) {
        if (!e->vertex[0] || !e->vertex[1]) return -2;
        int constrained = is_constrained(e);
        int border = is_border(e);
        MapFace *face = border ? border_face(e) : 0;
        int face_inside = face && (face->flags & MAP_FACE_INSIDE);
        if (!constrained && !(border && face_inside)) continue;
        MapOutlineEdge outline;
        outline.start = vertex_point(e->vertex[0]);
        outline.end = vertex_point(e->vertex[1]);
        outline.edge_id = e->id;
        outline.vertex_id[0] = e->vertex[0]->id;
        outline.vertex_id[1] = e->vertex[1]->id;
        outline.face_id[0] = e->face[0] ? e->face[0]->id : -1;
        outline.face_id[1] = e->face[1] ? e->face[1]->id : -1;
        outline.constrained = constrained;
        outline.doubled = (e->constraint & MAP_EDGE_DOUBLED) != 0;
        if (border) {
            outline.side_flag = face_inside ? 1 : 0;
        } else {
            outline.side_flag = ((e->face[0]->flags ^ e->face[1]->flags) & MAP_FACE_INSIDE) != 0;
        }
        ++handed;
        if (consumer(&outline, collector) != 1) return handed;
    }
    return handed;
}
