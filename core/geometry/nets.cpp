// Nets (see nets.h): the face tree and its walks, adding faces, folding,
// turning, moving, re-gluing, area, drawing data, the 3D pick, copy and
// release, and the object-level operations and accessors.
#include "core/geometry/nets.h"

#include "core/geometry/plane_outline.h"
#include "core/geometry/space_kernel.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_queries.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

// Two polygon vertices closer than this are one vertex of a shared edge.
static const double NET_EDGE_MATCH_TOLERANCE = 0.015;
// Re-glue: vertices of different faces this near (inclusive) are candidates.
static const double REGLUE_MIN_GAP = 0.001;
static const double REGLUE_MAX_GAP = 100.0;
// A vertex this close to a hinge axis hardly moves when the hinge turns.
static const double REGLUE_MIN_ARM = 0.1;
// How far off the turning circle of a vertex its partner may lie.
static const double REGLUE_CIRCLE_SLACK = 0.35;
// A gap left wider than this after a turn is not a glue.
static const double REGLUE_MAX_RESULT_GAP = 0.25;
// A hinge turns by at most 15 degrees in one glue step.
static const double REGLUE_MAX_TURN_COS = 0.96592582628906831;  // cos(0.2617993877991494)
static const int REGLUE_MAX_PASSES = 8;
// The dot products of unit vectors may stray this far beyond -1 and 1.
static const double UNIT_DOT_SLACK = 1.00000001;

// Results of the face adder: memory failures are told apart from refusals
// so that a batch can be undone as a whole.
enum { FACE_ADDED = 1, FACE_REFUSED = 0, FACE_OUT_OF_MEMORY = -1 };

// ---------------------------------------------------------------------------
// Vectors.

static Point3D v3(double x, double y, double z) {
    Point3D p = {x, y, z};
    return p;
}
static Point3D add3(Point3D a, Point3D b) { return v3(a.x + b.x, a.y + b.y, a.z + b.z); }
static Point3D sub3(Point3D a, Point3D b) { return v3(a.x - b.x, a.y - b.y, a.z - b.z); }
static Point3D scale3(Point3D a, double k) { return v3(a.x * k, a.y * k, a.z * k); }
static double dot3(Point3D a, Point3D b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static Point3D cross3(Point3D a, Point3D b) {
    return v3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
static double length3(Point3D a) { return sqrt(dot3(a, a)); }
// 0 for a null or non-finite vector.
static int unit3(Point3D a, Point3D *out) {
    double length = length3(a);
    if (!(length > 0) || !isfinite(length)) return 0;
    *out = scale3(a, 1 / length);
    return 1;
}
static int is_finite3(const Point3D *p) {
    return isfinite(p->x) && isfinite(p->y) && isfinite(p->z);
}

static double distance2(Point2D a, Point2D b) { return hypot(a.x - b.x, a.y - b.y); }
// Within the edge tolerance; the cheap test on each axis first, since
// almost every pair of corners tried is far apart.
static int corners_match(Point2D a, Point2D b) {
    if (fabs(a.x - b.x) >= NET_EDGE_MATCH_TOLERANCE || fabs(a.y - b.y) >= NET_EDGE_MATCH_TOLERANCE) return 0;
    return distance2(a, b) < NET_EDGE_MATCH_TOLERANCE;
}

// ---------------------------------------------------------------------------
// Tree walks on the parent links: no recursion, no allocation.

static int child_position(const NetFace *parent, const NetHinge *hinge) {
    for (int i = 0; i < parent->child_count; ++i)
        if (parent->children[i] == hinge) return i;
    return -1;
}

// The face after `face` in the pre-order of the subtree of `top`; none at its end.
static NetFace *next_preorder(NetFace *face, const NetFace *top) {
    if (face->child_count > 0) return face->children[0]->child;
    while (face != top && face->parent_hinge) {
        NetHinge *hinge = face->parent_hinge;
        NetFace *parent = hinge->parent;
        int i = child_position(parent, hinge);
        if (i >= 0 && i + 1 < parent->child_count) return parent->children[i + 1]->child;
        face = parent;
    }
    return nullptr;
}

static NetFace *first_leaf(NetFace *face) {
    while (face->child_count > 0) face = face->children[0]->child;
    return face;
}

// The face after `face` in the post-order of the subtree of `top`.
static NetFace *next_postorder(NetFace *face, const NetFace *top) {
    if (face == top || !face->parent_hinge) return nullptr;
    NetHinge *hinge = face->parent_hinge;
    NetFace *parent = hinge->parent;
    int i = child_position(parent, hinge);
    if (i >= 0 && i + 1 < parent->child_count) return first_leaf(parent->children[i + 1]->child);
    return parent;
}

int clear_net_subtree_folded(NetFace *face) {
    if (!face) return 0;
    for (NetFace *f = face; f; f = next_preorder(f, face)) f->folded = 0;
    return 1;
}

NetFace *find_net_face(const NetGraph *graph, int id) {
    if (!graph) return nullptr;
    for (int i = 0; i < graph->face_count; ++i)
        if (graph->faces[i]->id == id) return graph->faces[i];
    return nullptr;
}

NetFace *find_net_root(const NetGraph *graph) {
    if (!graph || graph->face_count <= 0) return nullptr;
    NetFace *face = graph->faces[0];
    // The steps are bounded so that even a graph that broke invariant (3) ends.
    for (int steps = 0; face->parent_hinge && steps < graph->face_count; ++steps)
        face = face->parent_hinge->parent;
    return face->parent_hinge ? nullptr : face;
}

// ---------------------------------------------------------------------------
// Payload.

int get_net_payload_size(int kind) {
    switch (kind) {
    case KIND_MACRO_INSTANCE_NET: return static_cast<int>(sizeof(NetInstanceData));
    case KIND_NET_FREE: return static_cast<int>(sizeof(NetGraph *));
    default: return 0;
    }
}

NetGraph **get_net_data(FigureObject *object) {
    if (!object) return nullptr;
    void *payload = get_object_payload(object);
    switch (object->kind) {
    case KIND_MACRO_INSTANCE_NET: return &static_cast<NetInstanceData *>(payload)->graph;
    case KIND_NET_FREE: return static_cast<NetGraph **>(payload);
    default: return nullptr;
    }
}

static NetGraph *get_net_graph(const FigureObject *object) {
    NetGraph **holder = get_net_data(const_cast<FigureObject *>(object));
    return holder ? *holder : nullptr;
}

// ---------------------------------------------------------------------------
// Release.

static void free_net_face(NetFace *face) {
    if (!face) return;
    free_polygon_data(&face->outline);
    release_block(face->vertices3);
    release_block(face->children);
    release_block(face->parent_hinge);
    release_block(face);
}

int free_net_graph(NetGraph **holder) {
    if (!holder) return 0;
    NetGraph *graph = *holder;
    if (!graph) return 1;
    // Each face owns its parent hinge, so the faces go one by one in array
    // order whatever the shape of the tree.
    for (int i = 0; i < graph->face_count; ++i) free_net_face(graph->faces[i]);
    release_block(graph->faces);
    release_block(graph->pre_order);
    release_block(graph->post_order);
    release_block(graph);
    *holder = nullptr;
    return 1;
}

int free_net_data(FigureObject *object) { return free_net_graph(get_net_data(object)); }

// ---------------------------------------------------------------------------
// Tree check.

static int compare_ints(const void *a, const void *b) {
    int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The face ids in ascending order (release_block); none for no faces.
static int *sorted_face_ids(const NetGraph *graph, int *out_ok) {
    *out_ok = 1;
    if (graph->face_count <= 0) return nullptr;
    int *ids = static_cast<int *>(allocate_block(sizeof(int) * (size_t)graph->face_count));
    if (!ids) {
        *out_ok = 0;
        return nullptr;
    }
    for (int i = 0; i < graph->face_count; ++i) ids[i] = graph->faces[i]->id;
    qsort(ids, (size_t)graph->face_count, sizeof(int), compare_ints);
    return ids;
}

int check_net_graph_tree(const NetGraph *graph) {
    if (!graph) return 0;
    if (graph->face_count == 0) return 1;
    if (graph->face_count < 0 || !graph->faces) return 0;
    int ok = 1;
    int *ids = sorted_face_ids(graph, &ok);
    if (!ok) return 0;
    int result = ids[0] > 0;
    for (int i = 1; i < graph->face_count && result; ++i) result = ids[i] != ids[i - 1];
    release_block(ids);
    if (!result) return 0;
    NetFace *root = nullptr;
    for (int i = 0; i < graph->face_count; ++i) {
        NetFace *face = graph->faces[i];
        NetHinge *hinge = face->parent_hinge;
        if (!hinge) {
            if (root) return 0;
            root = face;
        } else if (hinge->child != face || !hinge->parent || hinge->parent == face) {
            return 0;
        } else {
            // Listed exactly once among the parent's children.
            int listed = 0;
            for (int c = 0; c < hinge->parent->child_count; ++c)
                listed += hinge->parent->children[c] == hinge;
            if (listed != 1) return 0;
        }
        for (int c = 0; c < face->child_count; ++c) {
            const NetHinge *child = face->children[c];
            if (!child || child->parent != face || !child->child || child->child->parent_hinge != child)
                return 0;
        }
    }
    if (!root) return 0;
    // Every face reached from the root: with one parent per face this also
    // rules out cycles, which the walk down from the root never enters.
    int reached = 0;
    for (NetFace *f = root; f && reached <= graph->face_count; f = next_preorder(f, root)) ++reached;
    return reached == graph->face_count;
}

// ---------------------------------------------------------------------------
// Face index.

static int compare_index_entries(const void *a, const void *b) {
    return compare_ints(&static_cast<const NetFaceIndexEntry *>(a)->id,
                        &static_cast<const NetFaceIndexEntry *>(b)->id);
}

int build_net_face_index(const NetGraph *graph, NetFaceIndex *out_index) {
    if (!out_index) return 0;
    out_index->count = 0;
    out_index->entries = nullptr;
    if (!graph || graph->face_count < 0) return 0;
    if (graph->face_count == 0) return 1;
    size_t n = (size_t)graph->face_count;
    NetFaceIndexEntry *entries =
        static_cast<NetFaceIndexEntry *>(allocate_block(sizeof(NetFaceIndexEntry) * n));
    if (!entries) return 0;
    for (int i = 0; i < graph->face_count; ++i) entries[i] = NetFaceIndexEntry{graph->faces[i]->id, i};
    qsort(entries, n, sizeof(NetFaceIndexEntry), compare_index_entries);
    for (int i = 1; i < graph->face_count; ++i) {
        if (entries[i].id == entries[i - 1].id) {
            release_block(entries);
            return -1;
        }
    }
    out_index->count = graph->face_count;
    out_index->entries = entries;
    return 1;
}

NetFace *lookup_net_face(const NetGraph *graph, const NetFaceIndex *index, int id) {
    if (!graph || !index) return nullptr;
    int low = 0, high = index->count - 1;
    while (low <= high) {
        int mid = low + (high - low) / 2;
        int at = index->entries[mid].id;
        if (at == id) return graph->faces[index->entries[mid].index];
        if (at < id) low = mid + 1;
        else high = mid - 1;
    }
    return nullptr;
}

void release_net_face_index(NetFaceIndex *index) {
    if (!index) return;
    release_block(index->entries);
    index->entries = nullptr;
    index->count = 0;
}

// ---------------------------------------------------------------------------
// Folding.

// Places the root flat on the page.
static int place_root(NetFace *face) {
    double turn = 0;
    if (compute_outline_orientation(face->outline.vertex_count, face->outline.vertices, &turn) != 1)
        return 0;
    int n = face->outline.vertex_count;
    for (int i = 0; i < n; ++i)
        face->vertices3[i] = v3(face->outline.vertices[i].x, face->outline.vertices[i].y, 0);
    face->normal = v3(0, 0, turn > 0 ? 1 : -1);
    for (int c = 0; c < face->child_count; ++c) {
        NetHinge *hinge = face->children[c];
        hinge->axis3_start = v3(hinge->axis_start.x, hinge->axis_start.y, 0);
        hinge->axis3_end = v3(hinge->axis_end.x, hinge->axis_end.y, 0);
    }
    return 1;
}

// The placement of a child face: the page-plane frame (A, u) of its hinge
// goes to the space frame (P0, a, w).
struct HingeFrame {
    Point2D origin;
    Point2D u;
    Point3D start;
    Point3D a;
    Point3D w;
};

static Point3D place_point(const HingeFrame *frame, Point2D v) {
    double dx = v.x - frame->origin.x, dy = v.y - frame->origin.y;
    double along = dx * frame->u.x + dy * frame->u.y;
    double across = frame->u.x * dy - frame->u.y * dx;
    return add3(frame->start, add3(scale3(frame->a, along), scale3(frame->w, across)));
}

static int place_child(NetFace *face) {
    NetHinge *hinge = face->parent_hinge;
    const NetFace *parent = hinge->parent;
    HingeFrame frame;
    double length = distance2(hinge->axis_start, hinge->axis_end);
    if (!(length > 0)) return 0;
    frame.origin = hinge->axis_start;
    frame.u = Point2D{(hinge->axis_end.x - hinge->axis_start.x) / length,
                      (hinge->axis_end.y - hinge->axis_start.y) / length};
    frame.start = hinge->axis3_start;
    if (!unit3(sub3(hinge->axis3_end, hinge->axis3_start), &frame.a)) return 0;
    Point3D n = parent->normal;
    double along = dot3(n, frame.a);
    Point3D q = sub3(n, scale3(frame.a, along));
    Point3D turned = add3(add3(scale3(q, cos(hinge->angle)), scale3(frame.a, along)),
                          scale3(cross3(q, frame.a), sin(hinge->angle)));
    Point3D normal;
    if (!unit3(turned, &normal) || !unit3(cross3(normal, frame.a), &frame.w)) return 0;
    for (int i = 0; i < face->outline.vertex_count; ++i)
        face->vertices3[i] = place_point(&frame, face->outline.vertices[i]);
    face->normal = normal;
    for (int c = 0; c < face->child_count; ++c) {
        NetHinge *child = face->children[c];
        child->axis3_start = place_point(&frame, child->axis_start);
        child->axis3_end = place_point(&frame, child->axis_end);
    }
    return 1;
}

// 1 placed; 0 a face without a placement (degenerate outline or hinge);
// -1 out of memory.
static int place_face(NetFace *face) {
    int n = face->outline.vertex_count;
    if (n < 1 || !face->outline.vertices) return 0;
    if (face->vertex3_count != n || !face->vertices3) {
        Point3D *vertices = static_cast<Point3D *>(allocate_block(sizeof(Point3D) * (size_t)n));
        if (!vertices) return -1;
        release_block(face->vertices3);
        face->vertices3 = vertices;
        face->vertex3_count = n;
    }
    int placed = face->parent_hinge ? place_child(face) : place_root(face);
    if (!placed) return 0;
    face->folded = 1;
    return 1;
}

int fold_net_subtree(NetFace *face) {
    if (!face) return 0;
    if (face->parent_hinge && !face->parent_hinge->parent->folded) return 0;
    for (NetFace *f = face; f; f = next_preorder(f, face)) {
        if (f->folded) continue;
        // Below a face that has no placement the subtree stays unfolded:
        // neither drawn nor picked, while the rest of the net stands.
        if (f->parent_hinge && !f->parent_hinge->parent->folded) continue;
        int placed = place_face(f);
        if (placed < 0 || (placed == 0 && f == face)) return 0;
    }
    return 1;
}

int evaluate_net_free(FigureObject *object) {
    NetGraph **holder = get_net_data(object);
    if (!holder) return 0;
    NetGraph *graph = *holder;
    if (!graph || graph->face_count == 0) return 1;
    NetFace *root = find_net_root(graph);
    if (!root) return 0;
    return fold_net_subtree(root);
}

// ---------------------------------------------------------------------------
// Adding faces.

static NetFace *new_face(void) { return static_cast<NetFace *>(alloc_zeroed_block(sizeof(NetFace))); }

// The outline of a polygon as a face outline: flat vertices dropped,
// counter-clockwise. FACE_*.
static int take_polygon_outline(NetFace *face, FigureObject *polygon) {
    const PolygonData *source = get_polygon_data(polygon);
    if (!source || !source->vertices || source->vertex_count <= 2) return FACE_REFUSED;
    if (!source->convex && is_convex_outline(source->vertex_count, source->vertices) != 1)
        return FACE_REFUSED;
    for (int i = 0; i < source->vertex_count; ++i)
        if (!isfinite(source->vertices[i].x) || !isfinite(source->vertices[i].y)) return FACE_REFUSED;
    if (!copy_polygon_data(&face->outline, source)) return FACE_OUT_OF_MEMORY;
    PolygonData *outline = &face->outline;
    outline->convex = 1;
    outline->triangulation_valid = 0;
    if (remove_collinear_vertices(&outline->vertex_count, outline->vertices) != 1 ||
        outline->vertex_count < 3)
        return FACE_REFUSED;
    double turn = 0;
    if (compute_outline_orientation(outline->vertex_count, outline->vertices, &turn) != 1)
        return FACE_REFUSED;
    if (turn < 0) {
        for (int i = 0, j = outline->vertex_count - 1; i < j; ++i, --j) {
            Point2D swap = outline->vertices[i];
            outline->vertices[i] = outline->vertices[j];
            outline->vertices[j] = swap;
        }
    }
    return FACE_ADDED;
}

// The first edge (r_j, r_j+1) of face r that the edge (s_i, s_i+1) of the
// new outline runs along, in either direction, trying i then j in order.
static int find_shared_edge(const PolygonData *s, const NetFace *r, int *out_edge) {
    int rn = r->outline.vertex_count;
    for (int i = 0; i < s->vertex_count; ++i) {
        Point2D si = s->vertices[i], snext = s->vertices[(i + 1) % s->vertex_count];
        for (int j = 0; j < rn; ++j) {
            Point2D rj = r->outline.vertices[j], rnext = r->outline.vertices[(j + 1) % rn];
            Point2D partner;
            if (corners_match(si, rj))
                partner = rnext;
            else if (corners_match(si, rnext))
                partner = rj;
            else
                continue;
            if (corners_match(snext, partner)) {
                *out_edge = j;
                return 1;
            }
        }
    }
    return 0;
}

static int has_face_outline(const NetFace *r) { return r->outline.vertex_count >= 3 && r->outline.vertices; }

// The first edge (r_j, r_j+1) of an existing face r that an edge of the new
// face runs along, in either direction. FACE_ADDED with them, else FACE_REFUSED.
static int find_matching_net_edge(const NetGraph *graph, const NetFace *face, NetFace **out_parent,
                                  int *out_edge) {
    const PolygonData *s = &face->outline;
    // A face with no corner in the new face's box (widened by the tolerance)
    // shares no edge with it: most faces are passed over on that test alone.
    Box2D near_box = {s->vertices[0].x, s->vertices[0].y, s->vertices[0].x, s->vertices[0].y};
    for (int i = 1; i < s->vertex_count; ++i) {
        near_box.xmin = fmin(near_box.xmin, s->vertices[i].x);
        near_box.ymin = fmin(near_box.ymin, s->vertices[i].y);
        near_box.xmax = fmax(near_box.xmax, s->vertices[i].x);
        near_box.ymax = fmax(near_box.ymax, s->vertices[i].y);
    }
    near_box.xmin -= NET_EDGE_MATCH_TOLERANCE;
    near_box.ymin -= NET_EDGE_MATCH_TOLERANCE;
    near_box.xmax += NET_EDGE_MATCH_TOLERANCE;
    near_box.ymax += NET_EDGE_MATCH_TOLERANCE;
    for (int f = 0; f < graph->face_count; ++f) {
        NetFace *r = graph->faces[f];
        int rn = r->outline.vertex_count;
        if (!has_face_outline(r)) return FACE_REFUSED;
        int near = 0;
        for (int j = 0; j < rn && !near; ++j) {
            Point2D rj = r->outline.vertices[j];
            near = rj.x >= near_box.xmin && rj.x <= near_box.xmax && rj.y >= near_box.ymin && rj.y <= near_box.ymax;
        }
        if (near && find_shared_edge(s, r, out_edge)) {
            *out_parent = r;
            return FACE_ADDED;
        }
    }
    return FACE_REFUSED;
}

// ---------------------------------------------------------------------------
// The state of a batch of faces added at once: the faces are only added, so
// their corners can be filed by place and their free ids counted once.

// Corners are filed by grid cell twice the match tolerance wide: the corners
// that match a corner lie in the at most 2 x 2 cells its tolerance box meets.
struct FiledCorner {
    long long cx, cy;
    int face;  // index in the graph's faces; -1 = empty slot
};

// Nets that stay smaller walk their faces: filing the corners costs about
// as much as the walk near this many faces (bench/nets_bench.cpp).
static const int FILED_NET_MIN_FACES = 128;
// Cells far out are clamped together: the match test still decides.
static const double CORNER_CELL_LIMIT = 4.0e18;

// The ids free for new faces: the smallest free positive id is never above
// the face count + 1, so flags for the ids up to the count the graph can
// reach say which are taken, and the smallest free id only grows: a batch
// finds its ids in one pass.
struct FaceBatch {
    unsigned char *taken;  // taken[id] for ids 1..limit
    int limit;             // above the most faces the graph will hold
    int next;              // no id below it is free
    FiledCorner *corners;  // open addressing, linear probing, at most half full
    size_t corner_mask;
    size_t corner_count;
    int first_bare;        // the first face without an outline; -1 for none
};

// Any monotone cell function will do: filing and looking up use the same.
static long long corner_cell(double v) {
    double cell = floor(v * (0.5 / NET_EDGE_MATCH_TOLERANCE));
    if (!(cell > -CORNER_CELL_LIMIT)) return (long long)-CORNER_CELL_LIMIT;
    if (cell > CORNER_CELL_LIMIT) return (long long)CORNER_CELL_LIMIT;
    return (long long)cell;
}

static size_t corner_home(const FaceBatch *batch, long long cx, long long cy) {
    uint64_t h = (uint64_t)cx * 0x9E3779B97F4A7C15ull ^ (uint64_t)cy * 0xC2B2AE3D27D4EB4Full;
    return (size_t)(h ^ (h >> 31)) & batch->corner_mask;
}

static void file_corner(FaceBatch *batch, long long cx, long long cy, int face) {
    size_t i = corner_home(batch, cx, cy);
    while (batch->corners[i].face >= 0) i = (i + 1) & batch->corner_mask;
    batch->corners[i] = FiledCorner{cx, cy, face};
    ++batch->corner_count;
}

// Room for `more` corners; 0 when memory runs out (nothing changed then).
static int reserve_corners(FaceBatch *batch, size_t more) {
    size_t slots = batch->corners ? batch->corner_mask + 1 : 16;
    while ((batch->corner_count + more) * 2 > slots) slots *= 2;
    if (batch->corners && slots == batch->corner_mask + 1) return 1;
    FiledCorner *fresh = static_cast<FiledCorner *>(allocate_block(sizeof(FiledCorner) * slots));
    if (!fresh) return 0;
    for (size_t i = 0; i < slots; ++i) fresh[i].face = -1;
    FiledCorner *old = batch->corners;
    size_t old_slots = old ? batch->corner_mask + 1 : 0;
    batch->corners = fresh;
    batch->corner_mask = slots - 1;
    batch->corner_count = 0;
    for (size_t i = 0; i < old_slots; ++i)
        if (old[i].face >= 0) file_corner(batch, old[i].cx, old[i].cy, old[i].face);
    release_block(old);
    return 1;
}

static void file_face_corners(FaceBatch *batch, const NetFace *face, int index) {
    for (int j = 0; j < face->outline.vertex_count; ++j)
        file_corner(batch, corner_cell(face->outline.vertices[j].x), corner_cell(face->outline.vertices[j].y),
                    index);
}

// What find_matching_net_edge finds, from the faces with a corner filed near
// a corner of the new face: the one first in the graph's order wins.
static int find_matching_filed_edge(const NetGraph *graph, const FaceBatch *batch, const NetFace *face,
                                    NetFace **out_parent, int *out_edge) {
    const PolygonData *s = &face->outline;
    int best = -1, best_edge = 0;
    for (int i = 0; i < s->vertex_count; ++i) {
        Point2D p = s->vertices[i];
        const double t = NET_EDGE_MATCH_TOLERANCE;
        long long x0 = corner_cell(p.x - t), x1 = corner_cell(p.x + t);
        long long y0 = corner_cell(p.y - t), y1 = corner_cell(p.y + t);
        for (long long cx = x0; cx <= x1; ++cx)
            for (long long cy = y0; cy <= y1; ++cy) {
                size_t k = corner_home(batch, cx, cy);
                for (; batch->corners[k].face >= 0; k = (k + 1) & batch->corner_mask) {
                    const FiledCorner *c = &batch->corners[k];
                    if (c->cx != cx || c->cy != cy) continue;
                    if (best >= 0 && c->face >= best) continue;
                    int edge = 0;
                    if (find_shared_edge(s, graph->faces[c->face], &edge)) {
                        best = c->face;
                        best_edge = edge;
                    }
                }
            }
    }
    // The plain walk refuses on the first face without an outline it meets.
    if (best < 0 || (batch->first_bare >= 0 && batch->first_bare < best)) return FACE_REFUSED;
    *out_parent = graph->faces[best];
    *out_edge = best_edge;
    return FACE_ADDED;
}

// `more`: how many faces may still be added. 0 when memory runs out.
static int init_face_batch(FaceBatch *batch, const NetGraph *graph, int more) {
    int count = graph ? graph->face_count : 0;
    *batch = FaceBatch{nullptr, count + more + 1, 1, nullptr, 0, 0, -1};
    batch->taken = static_cast<unsigned char *>(alloc_zeroed_block((size_t)batch->limit + 1));
    if (!batch->taken) return 0;
    for (int i = 0; i < count; ++i) {
        int id = graph->faces[i]->id;
        if (id >= 1 && id <= batch->limit) batch->taken[id] = 1;
    }
    return 1;
}

// Files the corners of the graph's faces, for batches large enough to pay.
static int file_graph_corners(FaceBatch *batch, const NetGraph *graph) {
    size_t corner_total = 0;
    int count = graph ? graph->face_count : 0;
    for (int i = 0; i < count; ++i)
        if (has_face_outline(graph->faces[i])) corner_total += (size_t)graph->faces[i]->outline.vertex_count;
    if (!reserve_corners(batch, corner_total)) return 0;
    for (int i = 0; i < count; ++i) {
        if (has_face_outline(graph->faces[i]))
            file_face_corners(batch, graph->faces[i], i);
        else if (batch->first_bare < 0)
            batch->first_bare = i;
    }
    return 1;
}

static void release_face_batch(FaceBatch *batch) {
    release_block(batch->taken);
    release_block(batch->corners);
    batch->taken = nullptr;
    batch->corners = nullptr;
}

static int smallest_free_face_id(FaceBatch *batch) {
    while (batch->next < batch->limit && batch->taken[batch->next]) ++batch->next;
    return batch->next;
}

// The id the new face gets: the one asked for when free, else (asked <= 0)
// the smallest positive id no face has, from the batch when there is one.
// FACE_*.
static int choose_face_id(const NetGraph *graph, int asked, FaceBatch *batch, int *out_id) {
    if (asked > 0) {
        if (find_net_face(graph, asked)) return FACE_REFUSED;
        *out_id = asked;
        return FACE_ADDED;
    }
    if (batch) {
        *out_id = smallest_free_face_id(batch);
        return FACE_ADDED;
    }
    if (graph->face_count <= 0) {
        *out_id = 1;
        return FACE_ADDED;
    }
    FaceBatch own;
    if (!init_face_batch(&own, graph, 1)) return FACE_OUT_OF_MEMORY;
    *out_id = smallest_free_face_id(&own);
    release_face_batch(&own);
    return FACE_ADDED;
}

// Adds one face. Everything is allocated before the graph is touched, so a
// refusal or a memory failure leaves the holder exactly as it was.
static int add_face_to_graph(NetGraph **holder, FigureObject *polygon, int *inout_id, double angle,
                             FaceBatch *batch) {
    int asked = *inout_id;
    *inout_id = -1;
    if (!isfinite(angle)) return FACE_REFUSED;
    NetGraph *graph = *holder;
    NetGraph *fresh = nullptr;
    if (!graph) {
        fresh = static_cast<NetGraph *>(alloc_zeroed_block(sizeof(NetGraph)));
        if (!fresh) return FACE_OUT_OF_MEMORY;
        graph = fresh;
    }
    NetFace *face = new_face();
    NetHinge *hinge = nullptr;
    int result = face ? take_polygon_outline(face, polygon) : FACE_OUT_OF_MEMORY;
    NetFace *parent = nullptr;
    int edge = 0, id = 0;
    if (result == FACE_ADDED && graph->face_count > 0) {
        result = batch && batch->corners ? find_matching_filed_edge(graph, batch, face, &parent, &edge)
                                         : find_matching_net_edge(graph, face, &parent, &edge);
        if (result == FACE_ADDED) {
            hinge = static_cast<NetHinge *>(alloc_zeroed_block(sizeof(NetHinge)));
            if (!hinge) result = FACE_OUT_OF_MEMORY;
        }
    }
    if (result == FACE_ADDED) result = choose_face_id(graph, asked, batch, &id);
    if (result == FACE_ADDED && batch && batch->corners &&
        !reserve_corners(batch, (size_t)face->outline.vertex_count))
        result = FACE_OUT_OF_MEMORY;
    if (result == FACE_ADDED && parent) {
        NetHinge **children = static_cast<NetHinge **>(reallocate_block(
            sizeof(NetHinge *) * (size_t)(parent->child_count + 1), parent->children));
        if (children) parent->children = children;
        else result = FACE_OUT_OF_MEMORY;
    }
    if (result == FACE_ADDED) {
        NetFace **faces = static_cast<NetFace **>(
            reallocate_block(sizeof(NetFace *) * (size_t)(graph->face_count + 1), graph->faces));
        if (faces) graph->faces = faces;
        else result = FACE_OUT_OF_MEMORY;
    }
    if (result != FACE_ADDED) {
        // Grown arrays keep their old contents and counts: nothing to undo.
        release_block(hinge);
        free_net_face(face);
        release_block(fresh);
        return result;
    }
    face->id = id;
    if (parent) {
        int rn = parent->outline.vertex_count;
        hinge->parent = parent;
        hinge->child = face;
        hinge->axis_start = parent->outline.vertices[edge];
        hinge->axis_end = parent->outline.vertices[(edge + 1) % rn];
        hinge->angle = angle;
        face->parent_hinge = hinge;
        parent->children[parent->child_count++] = hinge;
        parent->folded = 0;
    }
    if (batch) {
        if (id >= 1 && id <= batch->limit) batch->taken[id] = 1;
        if (batch->corners) file_face_corners(batch, face, graph->face_count);
    }
    graph->faces[graph->face_count++] = face;
    if (fresh) *holder = fresh;
    *inout_id = id;
    return FACE_ADDED;
}

int add_polygon_face(NetGraph **holder, FigureObject *polygon, int *inout_id, double initial_angle) {
    if (!inout_id) return 0;
    if (!holder || !polygon) {
        *inout_id = -1;
        return 0;
    }
    return add_face_to_graph(holder, polygon, inout_id, initial_angle, nullptr) == FACE_ADDED ? 1 : 0;
}

int add_polygon_faces(NetGraph **holder, FigureObject *const *polygons, int count,
                      double initial_angle) {
    if (!holder || !polygons || count <= 0) return 0;
    // The passes run on a copy, so that running out of memory half-way
    // leaves the net as it was.
    NetGraph *work = nullptr;
    if (*holder && !copy_net_graph(holder, &work)) return 0;
    char *added = static_cast<char *>(alloc_zeroed_block((size_t)count));
    FaceBatch batch;
    int ready = init_face_batch(&batch, work, count);
    if (!added || !ready || (batch.limit > FILED_NET_MIN_FACES && !file_graph_corners(&batch, work))) {
        release_block(added);
        release_face_batch(&batch);
        free_net_graph(&work);
        return 0;
    }
    int total = 0, failed = 0, progress = 1;
    while (progress && !failed) {
        progress = 0;
        for (int i = 0; i < count && !failed; ++i) {
            if (added[i] || !polygons[i]) continue;
            int id = 0;
            int result = add_face_to_graph(&work, polygons[i], &id, initial_angle, &batch);
            if (result == FACE_OUT_OF_MEMORY) failed = 1;
            if (result == FACE_ADDED) {
                added[i] = 1;
                ++total;
                progress = 1;
            }
        }
    }
    release_block(added);
    release_face_batch(&batch);
    if (failed || total == 0) {
        free_net_graph(&work);
        return 0;
    }
    free_net_graph(holder);
    *holder = work;
    return 1;
}

// ---------------------------------------------------------------------------
// Turning, moving, area.

int turn_net_graph_face(NetGraph *graph, int id, const Point3D *target) {
    NetFace *face = id > 0 ? find_net_face(graph, id) : nullptr;
    if (!face || !target || !is_finite3(target) || !face->folded || !face->parent_hinge) return 0;
    NetHinge *hinge = face->parent_hinge;
    Point3D p0 = hinge->axis3_start, p1 = hinge->axis3_end;
    Point3D n, d;
    if (!unit3(cross3(sub3(p0, p1), sub3(*target, p1)), &n) || !unit3(sub3(*target, p0), &d))
        return 0;
    double b = dot3(face->normal, n);
    if (b > 1 && b < UNIT_DOT_SLACK) b = 1;
    if (b < -1 && b > -UNIT_DOT_SLACK) b = -1;
    double phi = acos(b);
    double angle = hinge->angle + (dot3(face->normal, d) < 0 ? -phi : phi);
    if (!isfinite(angle)) return 0;
    hinge->angle = angle;
    clear_net_subtree_folded(face);
    return 1;
}

static int moves_finitely(Point2D p, const Point2D *vector) {
    return isfinite(p.x + vector->x) && isfinite(p.y + vector->y);
}

int translate_net_graph(NetGraph *graph, const Point2D *vector) {
    if (!graph || !vector || !isfinite(vector->x) || !isfinite(vector->y)) return 0;
    // A move that would carry a point out of the finite numbers is refused
    // before anything moves: the net text could not hold it.
    for (int i = 0; i < graph->face_count; ++i) {
        const NetFace *face = graph->faces[i];
        for (int v = 0; v < face->outline.vertex_count; ++v)
            if (!moves_finitely(face->outline.vertices[v], vector)) return 0;
        if (const NetHinge *hinge = face->parent_hinge)
            if (!moves_finitely(hinge->axis_start, vector) || !moves_finitely(hinge->axis_end, vector))
                return 0;
    }
    for (int i = 0; i < graph->face_count; ++i) {
        NetFace *face = graph->faces[i];
        for (int v = 0; v < face->outline.vertex_count; ++v) {
            face->outline.vertices[v].x += vector->x;
            face->outline.vertices[v].y += vector->y;
        }
        face->outline.triangulation_valid = 0;
        if (NetHinge *hinge = face->parent_hinge) {
            hinge->axis_start.x += vector->x;
            hinge->axis_start.y += vector->y;
            hinge->axis_end.x += vector->x;
            hinge->axis_end.y += vector->y;
        }
        face->folded = 0;
    }
    return 1;
}

static int outline_area(PolygonData *outline, double *out_area) {
    *out_area = 0;
    if (outline->vertex_count < 3 || !outline->vertices) return 0;
    if (outline->convex) {
        double area = 0;
        if (compute_signed_area(outline->vertex_count, outline->vertices, &area) != 1) return 0;
        *out_area = fabs(area);
        return 1;
    }
    if (ensure_polygon_triangulation(outline) != 1) return 0;
    double sum = 0;
    for (int t = 0; t < outline->triangle_count; ++t) {
        double area = 0;
        compute_signed_area(3, outline->triangles[t].corner, &area);
        sum += fabs(area);
    }
    *out_area = sum;
    return 1;
}

int compute_net_graph_area(const NetGraph *graph, double *out_area) {
    if (!out_area) return 0;
    *out_area = 0;
    if (!graph) return 0;
    double sum = 0;
    for (int i = 0; i < graph->face_count; ++i) {
        double area = 0;
        // The cached triangulation is scratch, not part of the net's value.
        if (!outline_area(&graph->faces[i]->outline, &area)) return 0;
        sum += area;
    }
    *out_area = sum;
    return 1;
}

// ---------------------------------------------------------------------------
// Re-glue.

struct VertexRef {
    NetFace *face;
    int index;
};

static Point3D vertex_at(VertexRef ref) { return ref.face->vertices3[ref.index]; }

static int has_placed_vertices(const NetFace *face) {
    return face->folded && face->vertices3 && face->vertex3_count > 0;
}

// The nearest vertex of another placed face, at a distance within the glue range.
static int find_nearest_foreign_vertex(const NetGraph *graph, VertexRef from, VertexRef *out) {
    Point3D p = vertex_at(from);
    double best = 0;
    int found = 0;
    for (int f = 0; f < graph->face_count; ++f) {
        NetFace *face = graph->faces[f];
        if (face == from.face || !has_placed_vertices(face)) continue;
        for (int k = 0; k < face->vertex3_count; ++k) {
            double d = length3(sub3(face->vertices3[k], p));
            if (d < REGLUE_MIN_GAP || d > REGLUE_MAX_GAP) continue;
            if (!found || d < best) {
                best = d;
                out->face = face;
                out->index = k;
                found = 1;
            }
        }
    }
    return found;
}

static void mark_ancestors(NetFace *face, int bit) {
    for (NetFace *f = face; f; f = f->parent_hinge ? f->parent_hinge->parent : nullptr)
        f->glue_flags |= bit;
}

static void mark_subtree(NetFace *face, int bit) {
    for (NetFace *f = face; f; f = next_preorder(f, face)) f->glue_flags |= bit;
}

static void refold(NetFace *face) {
    clear_net_subtree_folded(face);
    fold_net_subtree(face);
}

// One attempt to turn the hinge of `face` so that A meets B: 1 glued,
// 0 skipped or undone, -1 a vector step failed.
static int glue_by_hinge(NetFace *face, VertexRef a, VertexRef b) {
    NetHinge *hinge = face->parent_hinge;
    Point3D f = vertex_at(a), h = vertex_at(b);
    double g0 = length3(sub3(f, h));
    double saved = hinge->angle;
    Point3D p0 = hinge->axis3_start, p1 = hinge->axis3_end;
    Point3D q;
    double t = 0;
    if (project_point_on_line_3d(&f, &p1, &q, &t, &p0) != 1) return -1;
    double arm = length3(sub3(f, q));
    if (arm < REGLUE_MIN_ARM) return 0;
    Point3D side, axis, hq;
    if (!unit3(cross3(sub3(p0, p1), sub3(f, p1)), &side)) return -1;
    axis = sub3(p1, p0);
    if (project_point_on_plane(&axis, &q, &h, &hq) != 1) return -1;
    if (length3(sub3(h, hq)) > REGLUE_CIRCLE_SLACK) return 0;
    if (fabs(length3(sub3(q, hq)) - arm) > REGLUE_CIRCLE_SLACK) return 0;
    Point3D uf, uh, towards;
    if (!unit3(sub3(f, q), &uf) || !unit3(sub3(hq, q), &uh)) return -1;
    double k = dot3(uf, uh);
    if (k > 1 || k < -UNIT_DOT_SLACK) return 0;
    if (k < -1) k = -1;
    if (k == 1 || k < REGLUE_MAX_TURN_COS) return 0;
    if (!unit3(sub3(h, f), &towards)) return -1;
    double turn = acos(k);
    hinge->angle += dot3(side, towards) < 0 ? -turn : turn;
    refold(face);
    double g1 = length3(sub3(vertex_at(a), vertex_at(b)));
    if (g1 > REGLUE_MAX_RESULT_GAP || g1 >= g0 || !has_placed_vertices(a.face) ||
        !has_placed_vertices(b.face)) {
        hinge->angle = saved;
        refold(face);
        return 0;
    }
    return 1;
}

static int reglue_pass(NetGraph *graph) {
    int glued = 0;
    for (int s = 0; s < graph->face_count; ++s) {
        NetFace *face = graph->pre_order[s];
        if (!has_placed_vertices(face)) continue;
        for (int j = 0; j < face->vertex3_count; ++j) {
            VertexRef here = {face, j}, there;
            if (!has_placed_vertices(face) || j >= face->vertex3_count) break;
            if (!find_nearest_foreign_vertex(graph, here, &there)) continue;
            for (int attempt = 0; attempt < 2; ++attempt) {
                VertexRef a = attempt == 0 ? here : there;
                VertexRef b = attempt == 0 ? there : here;
                for (int i = 0; i < graph->face_count; ++i) graph->faces[i]->glue_flags = 0;
                mark_ancestors(a.face, 1);
                mark_subtree(a.face, 1);
                mark_ancestors(b.face, 2);
                for (int p = 0; p < graph->face_count; ++p) {
                    NetFace *turned = graph->post_order[p];
                    if (turned->glue_flags != 1 || !turned->parent_hinge) continue;
                    if (!has_placed_vertices(a.face) || !has_placed_vertices(b.face)) continue;
                    int result = glue_by_hinge(turned, a, b);
                    if (result < 0) return -1;
                    if (result > 0) glued = 1;
                }
            }
        }
    }
    return glued;
}

// Fills the pre- and post-order arrays from the root; 0 (arrays unchanged)
// when memory runs out or the walks do not hold every face.
static int build_net_orders(NetGraph *graph, NetFace *root) {
    size_t size = sizeof(NetFace *) * (size_t)graph->face_count;
    NetFace **pre = static_cast<NetFace **>(allocate_block(size));
    NetFace **post = static_cast<NetFace **>(allocate_block(size));
    int pre_count = 0, post_count = 0;
    if (pre && post) {
        for (NetFace *f = root; f && pre_count < graph->face_count; f = next_preorder(f, root))
            pre[pre_count++] = f;
        for (NetFace *f = first_leaf(root); f && post_count < graph->face_count;
             f = next_postorder(f, root))
            post[post_count++] = f;
    }
    if (!pre || !post || pre_count != graph->face_count || post_count != graph->face_count) {
        release_block(pre);
        release_block(post);
        return 0;
    }
    release_block(graph->pre_order);
    release_block(graph->post_order);
    graph->pre_order = pre;
    graph->post_order = post;
    return 1;
}

// Evaluates the net and refolds what a raw store left unfolded since; 1
// when it is defined.
static int is_net_folded(FigureObject *object) {
    if (!get_net_data(object) || !is_object_defined(object)) return 0;
    NetFace *root = find_net_root(get_net_graph(object));
    return !root || fold_net_subtree(root) == 1;
}

int reglue_net_faces(FigureObject *object) {
    if (!is_net_folded(object)) return 0;
    NetGraph *graph = get_net_graph(object);
    if (!graph || graph->face_count == 0) return 1;
    NetFace *root = find_net_root(graph);
    if (!root || !build_net_orders(graph, root)) return 0;
    for (int pass = 0; pass < REGLUE_MAX_PASSES; ++pass)
        if (reglue_pass(graph) != 1) break;
    return 1;
}

// ---------------------------------------------------------------------------
// Picking and drawing.

int ray_pick_net_graph(const NetGraph *graph, const Point3D *start, const Point3D *end,
                       double *out_t, Point3D *out_hit, PickPart *part) {
    if (out_t) *out_t = 0;
    if (out_hit) *out_hit = v3(0, 0, 0);
    if (part) clear_pick_part(part);
    if (!graph || !start || !end || !out_t || !out_hit || !part) return 0;
    const NetFace *best = nullptr;
    double best_t = 0;
    Point3D best_hit = v3(0, 0, 0);
    for (int i = graph->face_count - 1; i >= 0; --i) {
        const NetFace *face = graph->faces[i];
        if (!face->folded || face->vertex3_count <= 2 || !face->vertices3) continue;
        double t = 0;
        Point3D hit;
        if (intersect_line_polygon_3d(end, start, face->vertex3_count, face->vertices3, &face->normal,
                                      face->outline.convex, &t, &hit, nullptr) != 1)
            continue;
        if (t < 0 || t > 1 || (best && !(t < best_t))) continue;
        best = face;
        best_t = t;
        best_hit = hit;
    }
    if (!best || best->id <= 0) return 0;
    *out_t = best_t;
    *out_hit = best_hit;
    part->code = PART_NET_FACE;
    part->index = best->id;
    part->extra = 0;
    return 1;
}

int ray_pick_net(FigureObject *object, Point3D *out_hit, const Point3D *start, const Point3D *end,
                 double *out_t, PickPart *part) {
    return ray_pick_net_graph(get_net_graph(object), start, end, out_t, out_hit, part);
}

int clip_net_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect) {
    if (!shape) return 0;
    NetGraph *graph = get_net_graph(object);
    if (graph && rect) {
        for (int i = 0; i < graph->face_count; ++i) {
            const NetFace *face = graph->faces[i];
            if (!face->folded) continue;
            if (clip_outline_to_box(rect, &face->outline, shape) == 1) return 1;
        }
    }
    release_block(shape->polyline);
    shape->polyline = nullptr;
    shape->count = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// Deep copy.

static NetFace *copy_face_fields(const NetFace *source) {
    NetFace *face = new_face();
    if (!face) return nullptr;
    face->id = source->id;
    face->glue_flags = source->glue_flags;
    face->folded = source->folded;
    face->normal = source->normal;
    int ok = copy_polygon_data(&face->outline, &source->outline);
    if (ok && source->vertices3 && source->vertex3_count > 0) {
        face->vertices3 = static_cast<Point3D *>(
            duplicate_block(source->vertices3, sizeof(Point3D) * (size_t)source->vertex3_count));
        face->vertex3_count = face->vertices3 ? source->vertex3_count : 0;
        ok = face->vertices3 != nullptr;
    }
    if (ok && source->child_count > 0) {
        face->children = static_cast<NetHinge **>(
            alloc_zeroed_block(sizeof(NetHinge *) * (size_t)source->child_count));
        ok = face->children != nullptr;
    }
    if (ok && source->parent_hinge) {
        face->parent_hinge = static_cast<NetHinge *>(alloc_zeroed_block(sizeof(NetHinge)));
        ok = face->parent_hinge != nullptr;
    }
    if (!ok) {
        free_net_face(face);
        return nullptr;
    }
    return face;
}

int copy_net_graph(NetGraph *const *source, NetGraph **target) {
    if (!source || !target || source == target) return 0;
    const NetGraph *from = *source;
    if (!from) return free_net_graph(target);
    int n = from->face_count;
    NetGraph *copy = static_cast<NetGraph *>(alloc_zeroed_block(sizeof(NetGraph)));
    if (!copy) return 0;
    NetFaceIndex index = {0, nullptr};
    int ok = build_net_face_index(from, &index) == 1;
    if (ok && n > 0) {
        copy->faces = static_cast<NetFace **>(alloc_zeroed_block(sizeof(NetFace *) * (size_t)n));
        ok = copy->faces != nullptr;
    }
    for (int i = 0; ok && i < n; ++i) {
        copy->faces[i] = copy_face_fields(from->faces[i]);
        ok = copy->faces[i] != nullptr;
        if (ok) copy->face_count = i + 1;
    }
    // Relink by id: the copy of from->faces[i] is copy->faces[i], and the
    // index gives the array position of an id in both.
    for (int i = 0; ok && i < n; ++i) {
        const NetHinge *hinge = from->faces[i]->parent_hinge;
        if (!hinge) continue;
        NetFace *parent = lookup_net_face(copy, &index, hinge->parent->id);
        ok = parent != nullptr;
        if (!ok) break;
        NetFace *twin = copy->faces[i];
        *twin->parent_hinge = *hinge;
        twin->parent_hinge->parent = parent;
        twin->parent_hinge->child = twin;
    }
    for (int i = 0; ok && i < n; ++i) {
        const NetFace *face = from->faces[i];
        NetFace *twin = copy->faces[i];
        for (int c = 0; ok && c < face->child_count; ++c) {
            NetFace *child = lookup_net_face(copy, &index, face->children[c]->child->id);
            ok = child && child->parent_hinge;
            if (ok) twin->children[c] = child->parent_hinge;
        }
        if (ok) twin->child_count = face->child_count;
    }
    release_net_face_index(&index);
    if (!ok) {
        // Each face frees only its own parent hinge, so half-linked children
        // arrays free nothing twice.
        free_net_graph(&copy);
        return 0;
    }
    free_net_graph(target);
    *target = copy;
    return 1;
}

int copy_net_payload(FigureObject *target, const FigureObject *source) {
    NetGraph **to = get_net_data(target);
    NetGraph **from = get_net_data(const_cast<FigureObject *>(source));
    if (!to || !from || target->kind != source->kind || !copy_net_graph(from, to)) return 0;
    if (source->kind == KIND_MACRO_INSTANCE_NET)
        static_cast<NetInstanceData *>(get_object_payload(target))->output_index =
            static_cast<const NetInstanceData *>(get_object_payload(source))->output_index;
    return 1;
}

// ---------------------------------------------------------------------------
// Object level.

int attach_polygon_to_net(FigureObject *net, FigureObject *polygon, int *inout_id) {
    if (!inout_id) return 0;
    NetGraph **holder = get_net_data(net);
    if (!holder || !polygon || !is_object_defined(net) || !is_object_defined(polygon)) {
        *inout_id = -1;
        return 0;
    }
    return add_polygon_face(holder, polygon, inout_id, NET_INITIAL_HINGE_ANGLE);
}

int attach_polygons_to_net(FigureObject *const *polygons, int count, FigureObject *net) {
    NetGraph **holder = get_net_data(net);
    if (!holder || !polygons || count <= 0 || !is_object_defined(net)) return 0;
    for (int i = 0; i < count; ++i)
        if (polygons[i] && !is_object_defined(polygons[i])) return 0;
    return add_polygon_faces(holder, polygons, count, NET_INITIAL_HINGE_ANGLE);
}

int read_net_face_count(const FigureObject *object, int *out_count) {
    if (!out_count) return 0;
    *out_count = 0;
    if (!get_net_data(const_cast<FigureObject *>(object))) return 0;
    NetGraph *graph = get_net_graph(object);
    *out_count = graph ? graph->face_count : 0;
    return 1;
}

int read_net_face_id(const FigureObject *object, int index, int *out_id) {
    if (!out_id) return 0;
    *out_id = 0;
    NetGraph *graph = get_net_graph(object);
    if (!graph || index < 0 || index >= graph->face_count) return 0;
    *out_id = graph->faces[index]->id;
    return 1;
}

int read_net_root_face_id(const FigureObject *object, int *out_id) {
    if (!out_id) return 0;
    *out_id = 0;
    NetFace *root = find_net_root(get_net_graph(object));
    if (!root) return 0;
    *out_id = root->id;
    return 1;
}

int read_net_hinge_angle(const FigureObject *object, double *out_angle, int id) {
    if (!out_angle) return 0;
    *out_angle = 0;
    NetFace *face = find_net_face(get_net_graph(object), id);
    if (!face) return 0;
    if (face->parent_hinge) *out_angle = face->parent_hinge->angle;
    return 1;
}

int store_net_hinge_angle(double angle, FigureObject *object, int id) {
    NetFace *face = find_net_face(get_net_graph(object), id);
    if (!face || !face->parent_hinge || !isfinite(angle)) return 0;
    face->parent_hinge->angle = angle;
    clear_net_subtree_folded(face);
    return 1;
}

int read_net_face(const FigureObject *object, Point3D *out_normal, int id, int *out_count,
                  Point3D **out_vertices, int *out_convex) {
    if (out_normal) *out_normal = v3(0, 0, 0);
    if (out_count) *out_count = 0;
    if (out_vertices) *out_vertices = nullptr;
    if (out_convex) *out_convex = 0;
    NetFace *face = find_net_face(get_net_graph(object), id);
    if (!face || !out_normal || !out_count || !out_vertices || !out_convex || !face->folded ||
        face->vertex3_count <= 2 || !face->vertices3)
        return 0;
    Point3D *copy = static_cast<Point3D *>(
        duplicate_block(face->vertices3, sizeof(Point3D) * (size_t)face->vertex3_count));
    if (!copy) return 0;
    *out_vertices = copy;
    *out_count = face->vertex3_count;
    *out_normal = face->normal;
    *out_convex = face->outline.convex;
    return 1;
}

int read_net_face_hinge(const FigureObject *object, Point3D *out_axis_end, Point3D *out_axis_start,
                        int id, Point3D *out_normal) {
    if (out_axis_end) *out_axis_end = v3(0, 0, 0);
    if (out_axis_start) *out_axis_start = v3(0, 0, 0);
    if (out_normal) *out_normal = v3(0, 0, 0);
    NetFace *face = find_net_face(get_net_graph(object), id);
    if (!face || !out_axis_end || !out_axis_start || !out_normal || !face->folded ||
        !face->parent_hinge)
        return 0;
    *out_axis_start = face->parent_hinge->axis3_start;
    *out_axis_end = face->parent_hinge->axis3_end;
    *out_normal = face->normal;
    return 1;
}

int translate_net(FigureObject *object, const Point2D *vector) {
    NetGraph **holder = get_net_data(object);
    if (!holder || !vector || !isfinite(vector->x) || !isfinite(vector->y)) return 0;
    return *holder ? translate_net_graph(*holder, vector) : 1;
}

int fold_net_face_toward(FigureObject *object, int id, const Point3D *target) {
    return turn_net_graph_face(get_net_graph(object), id, target);
}

int compute_net_area(const FigureObject *object, double *out_value) {
    if (!out_value) return 0;
    *out_value = 0;
    NetGraph **holder = get_net_data(const_cast<FigureObject *>(object));
    if (!holder) return 0;
    if (!*holder) return 1;
    return compute_net_graph_area(*holder, out_value);
}

// ---------------------------------------------------------------------------
// Object accessors.

static int invalidated(FigureObject *object, int result) {
    if (result != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int query_net_root_face_id(const FigureObject *object, int *out_id) {
    return read_net_root_face_id(object, out_id);
}

int move_net(const Point2D *vector, FigureObject *net) {
    return invalidated(net, translate_net(net, vector));
}

int fold_net_face(FigureObject *net, const Point3D *point, int face_id) {
    if (!is_net_folded(net)) return 0;
    return invalidated(net, fold_net_face_toward(net, face_id, point));
}

int reglue_net(FigureObject *net) { return invalidated(net, reglue_net_faces(net)); }

int add_net_face(int *out_face_id, FigureObject *polygon, FigureObject *net) {
    if (!out_face_id) return 0;
    *out_face_id = -1;
    return invalidated(net, attach_polygon_to_net(net, polygon, out_face_id));
}

int add_net_faces(FigureObject *const *polygons, int count, FigureObject *net) {
    return invalidated(net, attach_polygons_to_net(polygons, count, net));
}

int get_net_hinge_axis(FigureObject *net, int face_id, Point3D *out_axis_start,
                       Point3D *out_axis_end, Point3D *out_normal) {
    if (out_axis_start) *out_axis_start = v3(0, 0, 0);
    if (out_axis_end) *out_axis_end = v3(0, 0, 0);
    if (out_normal) *out_normal = v3(0, 0, 0);
    if (!is_net_folded(net)) return 0;
    return read_net_face_hinge(net, out_axis_end, out_axis_start, face_id, out_normal);
}
