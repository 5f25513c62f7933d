// Builders of the polyhedral solid model: the prism, pyramid, flat polygon and
// regular polyhedron topologies with their face normals, and the creation of
// prisms, pyramids and regular polyhedra with their measures.
#include "core/geometry/solid_model.h"

#include "core/geometry/plane_kernel.h"
#include "core/geometry/space_kernel.h"
#include "core/base/core_memory.h"

#include <math.h>

// Lengths and vectors below 2^-39 count as zero for the builders.
static const double SOLID_ZERO = 1.8189894035458565e-12;
// Bound of every loop walk, so that a corrupted loop ends in a failure.
static const int MAX_LOOP_STEPS = 1 << 22;

static Point3D sub3(const Point3D &a, const Point3D &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static double dot3(const Point3D &a, const Point3D &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed cross product; the face normals, the turning vector and the prism's side areas all
// rest on it.
static Point3D cross3(const Point3D &a, const Point3D &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The kernel's length, which a tall solid's cross products do not overflow.
static double length3(const Point3D &a) {
    double length = 0.0;
    vector3_length(&a, &length);
    return length;
}

// A length strictly below SOLID_ZERO counts as zero. The builders use this for the prism vector,
// the apex-to-corner distances and flat corners.
static bool solid_is_zero(double length) { return length < SOLID_ZERO; }

// ---------------------------------------------------------------------------
// Records.

static SolidVertex *add_vertex(SolidTopology *topology, const Point3D &position) {
    // Each new record goes in at the head of its list, so the one created last ends up at index 0.
    SolidVertex *vertex = static_cast<SolidVertex *>(alloc_zeroed_block(sizeof(SolidVertex)));
    if (!vertex) return nullptr;
    vertex->position = position;
    vertex->next = topology->vertices;
    topology->vertices = vertex;
    return vertex;
}

static SolidEdge *add_edge(SolidTopology *topology) {
    SolidEdge *edge = static_cast<SolidEdge *>(alloc_zeroed_block(sizeof(SolidEdge)));
    if (!edge) return nullptr;
    edge->next = topology->edges;
    topology->edges = edge;
    return edge;
}

static SolidFace *add_face(SolidTopology *topology) {
    SolidFace *face = static_cast<SolidFace *>(alloc_zeroed_block(sizeof(SolidFace)));
    if (!face) return nullptr;
    // A new face starts convex; the builders change only base, top and flat faces to the caller's
    // flag.
    face->convex = 1;
    face->next = topology->faces;
    topology->faces = face;
    return face;
}

// The parameter order matches the rows of the regular polyhedron tables: vertices, faces, then
// next edges. This differs from the field order.
static void set_edge(SolidEdge *edge, SolidVertex *first_vertex, SolidVertex *second_vertex,
                     SolidFace *first_face, SolidFace *second_face, SolidEdge *first_next,
                     SolidEdge *second_next) {
    edge->first_vertex = first_vertex;
    edge->second_vertex = second_vertex;
    edge->first_face = first_face;
    edge->second_face = second_face;
    edge->first_next = first_next;
    edge->second_next = second_next;
}

// How the edge runs for the face: its start, end and the next loop edge.
static bool edge_side(const SolidEdge *edge, const SolidFace *face, const SolidVertex **start,
                      const SolidVertex **end, const SolidEdge **next) {
    // Start and end follow the SolidEdge rule: the first face sees the edge from second_vertex to
    // first_vertex. A null among the three results also fails, so callers can dereference them.
    if (edge->first_face == face) {
        *start = edge->second_vertex;
        *end = edge->first_vertex;
        *next = edge->first_next;
    } else if (edge->second_face == face) {
        *start = edge->first_vertex;
        *end = edge->second_vertex;
        *next = edge->second_next;
    } else {
        return false;
    }
    return *start && *end && *next;
}

// The loop's turning vector (sum of p_i x p_(i+1) about the first corner): it
// points to the side from which the loop runs counter-clockwise.
static bool loop_turning_vector(const SolidFace *face, Point3D *turning) {
    *turning = {0.0, 0.0, 0.0};
    // The origin is the end of the first edge and previous starts at zero, so the first and last
    // terms vanish and each other term is (p_i - origin) x (p_(i+1) - origin). For the square
    // (0,0,0), (1,0,0), (1,1,0), (0,1,0), the terms are zero, (0,0,1), (0,0,1) and zero. That
    // gives (0,0,2): twice the area, along +z, from where the loop runs counter-clockwise.
    const SolidEdge *edge = face->first_edge;
    const SolidVertex *start, *end;
    const SolidEdge *next;
    if (!edge || !edge_side(edge, face, &start, &end, &next)) return false;
    Point3D origin = end->position;
    Point3D previous = {0.0, 0.0, 0.0};
    for (int steps = 0; steps < MAX_LOOP_STEPS; ++steps) {
        edge = next;
        if (!edge_side(edge, face, &start, &end, &next)) return false;
        Point3D current = sub3(end->position, origin);
        Point3D c = cross3(previous, current);
        turning->x += c.x;
        turning->y += c.y;
        turning->z += c.z;
        previous = current;
        // The walk stops after the first edge has been handled a second time, when current is zero
        // again.
        if (edge == face->first_edge) return true;
    }
    return false;
}

// Normal of a face from the first corner of its loop that is not flat.
// A non-convex face may start at a reflex corner, whose cross product points
// inward; its normal is turned to agree with the loop's turning direction.
static int compute_face_normal(SolidFace *face) {
    face->normal = {0.0, 0.0, 0.0};
    const SolidEdge *first = face->first_edge;
    const SolidVertex *a, *b, *c, *unused;
    const SolidEdge *next, *following;
    if (!first || !edge_side(first, face, &a, &b, &next)) return 0;
    if (!edge_side(next, face, &unused, &c, &following)) return 0;
    for (int steps = 0; steps < MAX_LOOP_STEPS; ++steps) {
        Point3D n = cross3(sub3(a->position, b->position), sub3(c->position, b->position));
        double length = length3(n);
        if (!solid_is_zero(length)) {
            face->normal = {n.x / length, n.y / length, n.z / length};
            if (!face->convex) {
                Point3D turning;
                if (!loop_turning_vector(face, &turning)) return 0;
                // The turning vector lies on the counter-clockwise side, so a normal on that same
                // side, as a reflex corner gives, is flipped to where a convex corner's normal
                // would be.
                if (dot3(turning, face->normal) > 0.0)
                    face->normal = {-face->normal.x, -face->normal.y, -face->normal.z};
            }
            return 1;
        }
        // Coming back to the first edge means every corner was flat, so the face is degenerate.
        if (next == first) return 0;
        // Slides the three-corner window one edge along the loop.
        a = b;
        b = c;
        next = following;
        if (!edge_side(next, face, &unused, &c, &following)) return 0;
    }
    return 0;
}

// Stops at the first face whose normal cannot be found.
static int compute_all_face_normals(SolidModel *solid) {
    for (SolidFace *face = solid->topology->faces; face; face = face->next)
        if (!compute_face_normal(face)) return 0;
    return 1;
}

// Scratch arrays of record pointers, one block.
struct BuildTables {
    // The three arrays are slices of one zeroed block, so one release frees them all and slots
    // never filled stay null.
    SolidVertex **vertices;
    SolidEdge **edges;
    SolidFace **faces;
    void *block;
};

static bool allocate_tables(BuildTables *tables, int vertex_count, int edge_count, int face_count) {
    // The layout is vertices, then edges, then faces. A prism on four points needs 8 + 12 + 6 = 26
    // slots, with edges from slot 8 and faces from slot 20.
    size_t size = sizeof(void *) * (size_t)(vertex_count + edge_count + face_count);
    tables->block = alloc_zeroed_block(size);
    if (!tables->block) return false;
    void **slots = static_cast<void **>(tables->block);
    tables->vertices = reinterpret_cast<SolidVertex **>(slots);
    tables->edges = reinterpret_cast<SolidEdge **>(slots + vertex_count);
    tables->faces = reinterpret_cast<SolidFace **>(slots + vertex_count + edge_count);
    return true;
}

// Creates the records in order (so that each list runs from the last created
// to the first); faces are created in the order of face_order.
static bool create_records(SolidTopology *topology, BuildTables *tables, int vertex_count,
                           const Point3D *positions, int edge_count, int face_count,
                           const int *face_order) {
    // face_order[i] is the table slot of the i-th face created, and since each face goes in at the
    // head, the slot created last gets face index 0. On failure the records made so far already
    // sit in the topology lists, where the reset in finish_build frees them.
    for (int i = 0; i < vertex_count; ++i)
        if (!(tables->vertices[i] = add_vertex(topology, positions[i]))) return false;
    for (int i = 0; i < edge_count; ++i)
        if (!(tables->edges[i] = add_edge(topology))) return false;
    for (int i = 0; i < face_count; ++i) {
        int f = face_order ? face_order[i] : i;
        if (!(tables->faces[f] = add_face(topology))) return false;
    }
    return true;
}

// Ends a build: normals of all faces, or a reset solid and the failure code.
static int finish_build(SolidModel *solid, BuildTables *tables, int code) {
    // The tables are released whatever the outcome. On success the normals are computed, and a
    // face whose corners are all collinear turns success into SOLID_DEGENERATE_FACE. Any failure
    // resets the solid, freeing the records made so far.
    release_block(tables->block);
    if (code == 1 && !compute_all_face_normals(solid)) code = SOLID_DEGENERATE_FACE;
    if (code != 1) reset_solid_model(solid);
    return code;
}

// ---------------------------------------------------------------------------
// Flat polygon, prism, pyramid.

int build_flat_polygon_topology(SolidModel *solid, int count, const Point3D *points, int convex) {
    // Builds a two-sided polygon in which every edge lies on both faces, f[1] as first face and
    // f[0] as second. From e[0], f[0] visits v[1], v[2], ..., v[0] in point order, while f[1]
    // visits v[0], v[count-1], ..., v[1], so their normals come out opposite. The order {1, 0}
    // puts f[0] at face index 0.
    if (!solid || !solid->topology) return 0;
    // The solid is reset before the argument check, so null points or fewer than three also leave
    // it empty.
    reset_solid_model(solid);
    if (!points || count < 3) return 0;
    BuildTables tables = {};
    if (!allocate_tables(&tables, count, count, 2)) return finish_build(solid, &tables, SOLID_OUT_OF_MEMORY);
    static const int order[2] = {1, 0};
    if (!create_records(solid->topology, &tables, count, points, count, 2, order))
        return finish_build(solid, &tables, SOLID_OUT_OF_MEMORY);
    SolidVertex **v = tables.vertices;
    SolidEdge **e = tables.edges;
    SolidFace **f = tables.faces;
    for (int j = 0; j < count; ++j) {
        int following = (j + 1) % count;
        int previous = (j + count - 1) % count;
        // Edge j runs from v[j] to v[j+1] for f[0] and continues with e[j+1]; for f[1] it runs
        // back and continues with e[j-1].
        set_edge(e[j], v[j], v[following], f[1], f[0], e[previous], e[following]);
        v[j]->edge = e[j];
    }
    for (int i = 0; i < 2; ++i) {
        f[i]->first_edge = e[0];
        f[i]->convex = convex ? 1 : 0;
    }
    return finish_build(solid, &tables, 1);
}

int build_prism_topology(SolidModel *solid, int count, const Point3D *base, const Point3D *vector,
                         int convex) {
    // Vertices v[0..n-1] are the base and v[n..2n-1] the base shifted by the vector. bottom[j] and
    // top[j] follow base side j, and vertical[j] rises from v[j]. Starting at top[j], side face j
    // visits v[n+j+1], v[j+1], v[j], v[n+j]. The bottom face visits the base in its given order
    // and the top face in reverse.
    if (!solid || !solid->topology) return 0;
    if (!base || !vector || count < 3) {
        reset_solid_model(solid);
        return 0;
    }
    // A zero-length vector turns the prism into the two-faced flat polygon, and that builder's
    // result is returned.
    if (solid_is_zero(length3(*vector))) return build_flat_polygon_topology(solid, count, base, convex);
    reset_solid_model(solid);

    const int n = count;
    BuildTables tables = {};
    Point3D *positions = static_cast<Point3D *>(allocate_block(sizeof(Point3D) * 2 * (size_t)n));
    int *order = static_cast<int *>(allocate_block(sizeof(int) * (size_t)(n + 2)));
    bool ok = positions && order && allocate_tables(&tables, 2 * n, 3 * n, n + 2);
    if (ok) {
        for (int j = 0; j < n; ++j) {
            positions[j] = base[j];
            positions[n + j] = {base[j].x + vector->x, base[j].y + vector->y, base[j].z + vector->z};
        }
        // Sides 0 .. n-1, then top and bottom: the list runs bottom, top,
        // side n-1 ... side 0.
        for (int j = 0; j < n; ++j) order[j] = 2 + j;
        // With the order 2..n+1, 1, 0, side face j ends at face index n + 1 - j; for n = 3, side 0
        // has index 4.
        order[n] = 1;
        order[n + 1] = 0;
        ok = create_records(solid->topology, &tables, 2 * n, positions, 3 * n, n + 2, order);
    }
    release_block(positions);
    release_block(order);
    if (!ok) return finish_build(solid, &tables, SOLID_OUT_OF_MEMORY);

    SolidVertex **v = tables.vertices;
    SolidFace **f = tables.faces;
    SolidEdge **bottom = tables.edges;
    SolidEdge **vertical = tables.edges + n;
    SolidEdge **top = tables.edges + 2 * n;
    for (int j = 0; j < n; ++j) {
        int following = (j + 1) % n;
        int previous = (j + n - 1) % n;
        // Side face j is the first face of bottom[j] and vertical[j+1] and the second face of
        // vertical[j] and top[j]; these four links close its loop.
        set_edge(bottom[j], v[j], v[following], f[2 + j], f[0], vertical[j], bottom[following]);
        set_edge(vertical[j], v[j], v[n + j], f[2 + previous], f[2 + j], bottom[previous], top[j]);
        set_edge(top[j], v[n + j], v[n + following], f[1], f[2 + j], top[previous],
                 vertical[following]);
        f[2 + j]->first_edge = top[j];
        v[j]->edge = vertical[j];
        v[n + j]->edge = vertical[j];
    }
    f[0]->first_edge = bottom[0];
    f[1]->first_edge = top[0];
    // Only the bottom and top take the caller's flag; the side parallelograms stay convex from
    // add_face.
    f[0]->convex = convex ? 1 : 0;
    f[1]->convex = convex ? 1 : 0;
    return finish_build(solid, &tables, 1);
}

int build_pyramid_topology(SolidModel *solid, int count, const Point3D *base, const Point3D *apex,
                           int convex) {
    // Vertex v[n] is the apex. rim[k] follows base side k and lateral[k] runs from v[k] to the
    // apex, so side face k visits v[k], the apex and v[k+1]. With the order 1..n, 0, the base has
    // face index 0 and side k has index n - k.
    if (!solid || !solid->topology) return 0;
    if (!base || !apex || count < 3) {
        reset_solid_model(solid);
        return 0;
    }
    // An apex on any base corner flattens the pyramid into the two-faced polygon.
    for (int j = 0; j < count; ++j)
        if (solid_is_zero(length3(sub3(base[j], *apex))))
            return build_flat_polygon_topology(solid, count, base, convex);
    reset_solid_model(solid);

    const int n = count;
    BuildTables tables = {};
    Point3D *positions = static_cast<Point3D *>(allocate_block(sizeof(Point3D) * (size_t)(n + 1)));
    int *order = static_cast<int *>(allocate_block(sizeof(int) * (size_t)(n + 1)));
    bool ok = positions && order && allocate_tables(&tables, n + 1, 2 * n, n + 1);
    if (ok) {
        for (int j = 0; j < n; ++j) positions[j] = base[j];
        positions[n] = *apex;
        // Sides 0 .. n-1, then the base: the list runs base, side n-1 ... side 0.
        for (int k = 0; k < n; ++k) order[k] = 1 + k;
        order[n] = 0;
        ok = create_records(solid->topology, &tables, n + 1, positions, 2 * n, n + 1, order);
    }
    release_block(positions);
    release_block(order);
    if (!ok) return finish_build(solid, &tables, SOLID_OUT_OF_MEMORY);

    SolidVertex **v = tables.vertices;
    SolidFace **f = tables.faces;
    SolidEdge **rim = tables.edges;
    SolidEdge **lateral = tables.edges + n;
    for (int k = 0; k < n; ++k) {
        int following = (k + 1) % n;
        int previous = (k + n - 1) % n;
        set_edge(rim[k], v[k], v[following], f[1 + k], f[0], lateral[k], rim[following]);
        set_edge(lateral[k], v[k], v[n], f[1 + previous], f[1 + k], rim[previous],
                 lateral[following]);
        f[1 + k]->first_edge = rim[k];
        v[k]->edge = rim[k];
    }
    // The apex takes lateral[0] as its incident edge, and each base corner its rim edge.
    v[n]->edge = lateral[0];
    f[0]->first_edge = rim[0];
    f[0]->convex = convex ? 1 : 0;
    return finish_build(solid, &tables, 1);
}

// ---------------------------------------------------------------------------
// Regular polyhedra: canonical vertices and edge tables. Each edge row is
// (first vertex, second vertex, first face, second face, first-side next,
// second-side next).

static const int TETRAHEDRON_EDGES[6][6] = {
    {0, 1, 1, 0, 3, 1}, {1, 2, 2, 0, 4, 2}, {2, 0, 3, 0, 5, 0},
    {0, 3, 3, 1, 2, 4}, {1, 3, 1, 2, 0, 5}, {2, 3, 2, 3, 1, 3}};

// Row 0 of the cube, {0, 1, 0, 1, 4, 1}, is an edge from v0 to v1 between faces 0 and 1, whose
// loops continue with edges 4 and 1 respectively.
static const int CUBE_EDGES[12][6] = {
    {0, 1, 0, 1, 4, 1},  {1, 2, 2, 1, 5, 2},  {2, 3, 3, 1, 6, 3},  {3, 0, 4, 1, 7, 0},
    {0, 4, 4, 0, 3, 8},  {1, 5, 0, 2, 0, 9},  {2, 6, 2, 3, 1, 10}, {3, 7, 3, 4, 2, 11},
    {4, 5, 5, 0, 11, 5}, {5, 6, 5, 2, 8, 6},  {6, 7, 5, 3, 9, 7},  {7, 4, 5, 4, 10, 4}};

static const int OCTAHEDRON_EDGES[12][6] = {
    {0, 1, 0, 1, 2, 4}, {1, 2, 0, 2, 0, 6}, {2, 0, 0, 3, 1, 8},  {0, 3, 1, 4, 0, 11},
    {1, 3, 5, 1, 5, 3}, {1, 4, 2, 5, 1, 9}, {2, 4, 6, 2, 7, 5},  {2, 5, 3, 6, 2, 10},
    {0, 5, 4, 3, 3, 7}, {3, 4, 5, 7, 4, 10}, {4, 5, 6, 7, 6, 11}, {5, 3, 4, 7, 8, 9}};

static const int DODECAHEDRON_EDGES[30][6] = {
    {0, 1, 0, 1, 4, 6},      {1, 2, 0, 2, 0, 7},      {2, 3, 0, 3, 1, 8},
    {3, 4, 0, 4, 2, 9},      {4, 0, 0, 5, 3, 5},      {0, 5, 1, 5, 0, 19},
    {1, 6, 2, 1, 1, 11},     {2, 7, 3, 2, 2, 13},     {3, 8, 4, 3, 3, 15},
    {4, 9, 5, 4, 4, 17},     {5, 10, 1, 10, 5, 20},   {10, 6, 1, 6, 10, 12},
    {6, 11, 2, 6, 6, 21},    {11, 7, 2, 7, 12, 14},   {7, 12, 3, 7, 7, 22},
    {12, 8, 3, 8, 14, 16},   {8, 13, 4, 8, 8, 23},    {13, 9, 4, 9, 16, 18},
    {9, 14, 5, 9, 9, 24},    {14, 5, 5, 10, 18, 10},  {10, 15, 6, 10, 11, 29},
    {11, 16, 7, 6, 13, 25},  {12, 17, 8, 7, 15, 26},  {13, 18, 9, 8, 17, 27},
    {14, 19, 10, 9, 19, 28}, {15, 16, 6, 11, 20, 26}, {16, 17, 7, 11, 21, 27},
    {17, 18, 8, 11, 22, 28}, {18, 19, 9, 11, 23, 29}, {19, 15, 10, 11, 24, 25}};

static const int ICOSAHEDRON_EDGES[30][6] = {
    {0, 1, 0, 1, 2, 4},       {1, 2, 0, 2, 0, 6},       {2, 0, 0, 3, 1, 8},
    {0, 3, 1, 4, 0, 12},      {1, 3, 5, 1, 10, 3},      {1, 4, 2, 6, 1, 14},
    {2, 4, 7, 2, 11, 5},      {2, 5, 3, 8, 2, 16},      {0, 5, 9, 3, 9, 7},
    {0, 6, 4, 9, 3, 17},      {1, 7, 6, 5, 5, 13},      {2, 8, 8, 7, 7, 15},
    {6, 3, 4, 10, 9, 18},     {3, 7, 5, 11, 4, 22},     {7, 4, 6, 12, 10, 19},
    {4, 8, 7, 13, 6, 24},     {8, 5, 8, 14, 11, 20},    {5, 6, 9, 15, 8, 26},
    {3, 9, 11, 10, 13, 21},   {4, 10, 13, 12, 15, 23},  {5, 11, 15, 14, 17, 25},
    {6, 9, 10, 18, 12, 27},   {9, 7, 11, 16, 18, 23},   {7, 10, 12, 16, 14, 28},
    {10, 8, 13, 17, 19, 25},  {8, 11, 14, 17, 16, 29},  {11, 6, 15, 18, 20, 21},
    {11, 9, 18, 19, 26, 28},  {9, 10, 16, 19, 22, 29},  {10, 11, 17, 19, 24, 27}};

struct RegularShape {
    int vertex_count;
    int face_count;
    int edge_count;
    // Points at the edge table of the kind, edge_count rows of six.
    const int (*edges)[6];
};

// Besides choosing the table, it checks V + F = E + 2 (cube: 8 + 6 = 12 + 2), so an entry with
// inconsistent counts is rejected as SOLID_BAD_TYPE.
static bool regular_shape(int type, RegularShape *shape) {
    switch (type) {
    case SOLID_TETRAHEDRON: *shape = {4, 4, 6, TETRAHEDRON_EDGES}; break;
    case SOLID_CUBE: *shape = {8, 6, 12, CUBE_EDGES}; break;
    case SOLID_OCTAHEDRON: *shape = {6, 8, 12, OCTAHEDRON_EDGES}; break;
    case SOLID_DODECAHEDRON: *shape = {20, 12, 30, DODECAHEDRON_EDGES}; break;
    case SOLID_ICOSAHEDRON: *shape = {12, 20, 30, ICOSAHEDRON_EDGES}; break;
    default: return false;
    }
    return shape->vertex_count + shape->face_count == shape->edge_count + 2;
}

// Canonical vertices: centred on the origin, standing on the face through
// v0, v1, v2 in the lowest plane, centred on the z axis.
static void regular_vertices(int type, Point3D *v) {
    // Only as many slots are filled as the type has vertices, and an unknown type leaves v
    // untouched. In the tetrahedron the edge v0 to v1 has dx = √3/2 and dy = 1/2, so its length is
    // 1.
    const double r3 = sqrt(3.0), r2 = sqrt(2.0), r5 = sqrt(5.0), r6 = sqrt(6.0);
    const double phi = (1.0 + r5) / 2.0;
    switch (type) {
    case SOLID_TETRAHEDRON:
        v[0] = {2.0 * r3 / 6.0, 0.0, -r6 / 12.0};
        v[1] = {-r3 / 6.0, 0.5, -r6 / 12.0};
        v[2] = {-r3 / 6.0, -0.5, -r6 / 12.0};
        v[3] = {0.0, 0.0, 3.0 * r6 / 12.0};
        break;
    case SOLID_CUBE: {
        static const double corners[8][3] = {{-0.5, -0.5, -0.5}, {0.5, -0.5, -0.5}, {0.5, 0.5, -0.5},
                                             {-0.5, 0.5, -0.5},  {-0.5, -0.5, 0.5}, {0.5, -0.5, 0.5},
                                             {0.5, 0.5, 0.5},    {-0.5, 0.5, 0.5}};
        for (int i = 0; i < 8; ++i) v[i] = {corners[i][0], corners[i][1], corners[i][2]};
        break;
    }
    case SOLID_OCTAHEDRON:
        v[0] = {1.0, 0.0, -r2 / 2.0};
        v[1] = {-0.5, -r3 / 2.0, -r2 / 2.0};
        v[2] = {-0.5, r3 / 2.0, -r2 / 2.0};
        v[3] = {0.5, -r3 / 2.0, r2 / 2.0};
        v[4] = {-1.0, 0.0, r2 / 2.0};
        v[5] = {0.5, r3 / 2.0, r2 / 2.0};
        break;
    case SOLID_DODECAHEDRON: {
        const double c36 = (r5 + 1.0) / 4.0;
        const double c72 = -(1.0 - r5) / 4.0;
        const double s36 = sin(0.6283185307179586);
        const double s72 = sin(1.2566370614359172);
        const double z1 = (1.0 - r5) / 4.0;
        const double z0 = z1 - 1.0, z2 = -z1, z3 = 1.0 - z1;
        const double ring[5][2] = {{1.0, 0.0}, {c72, -s72}, {-c36, -s36}, {-c36, s36}, {c72, s72}};
        // Four rings of five at heights z0 to z3: the base ring, that ring scaled by phi, a scaled
        // ring turned by the rotation with cosine c36 and sine s36, and the unscaled turned ring.
        for (int i = 0; i < 5; ++i) {
            double x = ring[i][0], y = ring[i][1];
            v[i] = {x, y, z0};
            v[5 + i] = {phi * x, phi * y, z1};
            v[10 + i] = {c36 * phi * x + s36 * phi * y, -s36 * phi * x + c36 * phi * y, z2};
            v[15 + i] = {c36 * x + s36 * y, -s36 * x + c36 * y, z3};
        }
        break;
    }
    case SOLID_ICOSAHEDRON: {
        const double h = phi / 2.0 + 0.5;
        v[0] = {1.0, 0.0, -h};
        v[1] = {-0.5, -r3 / 2.0, -h};
        v[2] = {-0.5, r3 / 2.0, -h};
        v[3] = {phi / 2.0, -phi * r3 / 2.0, 1.0 - h};
        v[4] = {-phi, 0.0, 1.0 - h};
        v[5] = {phi / 2.0, phi * r3 / 2.0, 1.0 - h};
        v[6] = {phi, 0.0, h - 1.0};
        v[7] = {-phi / 2.0, -phi * r3 / 2.0, h - 1.0};
        v[8] = {-phi / 2.0, phi * r3 / 2.0, h - 1.0};
        v[9] = {0.5, -r3 / 2.0, h};
        v[10] = {-1.0, 0.0, h};
        v[11] = {0.5, r3 / 2.0, h};
        break;
    }
    default: break;
    }
}

// Turns and scales the canonical vertices so that v0 points from A along AB
// at distance |AB|, lifts them so that v0 has B's height, and adds A.
static bool place_regular_vertices(Point3D *v, int count, const Point3D &a, const Point3D &b) {
    // c and sn are the cosine and sine of the angle from v0's horizontal direction to AB, got from
    // the dot and cross products over both lengths. Every vertex is turned by that angle about the
    // z axis and scaled by s = |AB| / r0, height included. For v0 = (1, 0, z), A at the origin and
    // B = (0, 2, 0), s = 2, c = 0 and sn = 1, so v0 goes to (0, 2, 2z).
    double dx = b.x - a.x, dy = b.y - a.y;
    Point2D along = {dx, dy};
    Point2D first = {v[0].x, v[0].y};
    double g = 0.0, r0 = 0.0;
    vector_length(&along, &g);
    vector_length(&first, &r0);
    // Fails when A and B share x and y, or when v0 lies on the z axis; both are exact zero tests.
    if (g == 0.0 || r0 == 0.0) return false;
    double s = g / r0;
    double c = (v[0].x * dx + v[0].y * dy) / (r0 * g);
    double sn = (v[0].x * dy - v[0].y * dx) / (r0 * g);
    for (int i = 0; i < count; ++i) {
        double x = v[i].x, y = v[i].y;
        v[i] = {s * (c * x - sn * y), s * (sn * x + c * y), s * v[i].z};
    }
    // The lift is taken from v0's height after scaling.
    double lift = b.z - v[0].z;
    for (int i = 0; i < count; ++i) {
        v[i].z += lift;
        v[i].x += a.x;
        v[i].y += a.y;
        v[i].z += a.z;
    }
    return true;
}

int build_regular_polyhedron_topology(SolidModel *solid, int type, const Point3D *a,
                                      const Point3D *b) {
    if (!solid || !solid->topology) return 0;
    // The reset comes before the checks, so every failure leaves the solid empty; a bad type or
    // placement returns before any table exists.
    reset_solid_model(solid);
    if (!a || !b) return 0;
    RegularShape shape;
    if (!regular_shape(type, &shape)) return SOLID_BAD_TYPE;
    // Twenty slots hold the largest kind, the dodecahedron.
    Point3D positions[20];
    regular_vertices(type, positions);
    if (!place_regular_vertices(positions, shape.vertex_count, *a, *b)) return SOLID_BAD_PLACEMENT;

    BuildTables tables = {};
    // No face order is given, so faces are created in table order, and table face t ends at face
    // index F - 1 - t, F being the face count.
    if (!allocate_tables(&tables, shape.vertex_count, shape.edge_count, shape.face_count) ||
        !create_records(solid->topology, &tables, shape.vertex_count, positions, shape.edge_count,
                        shape.face_count, nullptr))
        return finish_build(solid, &tables, SOLID_OUT_OF_MEMORY);
    for (int i = 0; i < shape.edge_count; ++i) {
        const int *row = shape.edges[i];
        SolidEdge *edge = tables.edges[i];
        set_edge(edge, tables.vertices[row[0]], tables.vertices[row[1]], tables.faces[row[2]],
                 tables.faces[row[3]], tables.edges[row[4]], tables.edges[row[5]]);
        // Faces and vertices take the first edge, in table order, that names them.
        if (!edge->first_vertex->edge) edge->first_vertex->edge = edge;
        if (!edge->second_vertex->edge) edge->second_vertex->edge = edge;
        if (!edge->first_face->first_edge) edge->first_face->first_edge = edge;
        if (!edge->second_face->first_edge) edge->second_face->first_edge = edge;
    }
    return finish_build(solid, &tables, 1);
}

// ---------------------------------------------------------------------------
// Creation with measures.

static const Point3D UPWARD = {0.0, 0.0, 1.0};

// Area of the base seen from above: the polygon area for a convex base, the
// sum of its triangles otherwise.
static bool base_area(int count, const Point3D *base, int convex, double *area) {
    *area = 0.0;
    if (convex) {
        // For a convex base the area along +z is taken as a magnitude, so a clockwise base gives
        // the same value.
        if (compute_polygon_area_3d(&UPWARD, base, count, area) != 1) return false;
        *area = fabs(*area);
        return true;
    }
    int triangle_count = 0;
    FacetTriangle *triangles = nullptr;
    // A failed triangulation fails the whole area. The triangle array is released after the sum
    // whether or not a piece failed.
    if (triangulate_polygon_3d(count, base, &UPWARD, &triangle_count, &triangles) != 1) return false;
    double sum = 0.0;
    bool ok = true;
    for (int i = 0; i < triangle_count && ok; ++i) {
        double piece;
        ok = compute_polygon_area_3d(&UPWARD, triangles[i].corner, 3, &piece) == 1;
        sum += fabs(piece);
    }
    release_block(triangles);
    if (ok) *area = sum;
    return ok;
}

// The topology is built first and the header fields set afterwards, since the builders leave them
// alone. Each side adds |edge x vector|, and the volume is |vector.z| times the base area, the
// base lying in z = 0. For a unit square base and the vector (1, 0, 2), the sides give 2, √5, 2
// and √5, the area is 6 + 2√5 and the volume 2. Both are stored, so the getters never recompute
// them.
SolidModel *create_prism_solid(int convex, const Point3D *vector, int count, const Point3D *base) {
    if (!vector || !base || count < 3) return nullptr;
    SolidModel *solid = create_solid_model();
    if (!solid) return nullptr;
    double area = 0.0;
    if (build_prism_topology(solid, count, base, vector, convex) != 1 ||
        !base_area(count, base, convex, &area)) {
        free_solid_model(solid);
        return nullptr;
    }
    // Each side is a parallelogram on a base edge and the vector, also when
    // the vector slants.
    double lateral = 0.0;
    for (int j = 0; j < count; ++j) {
        Point3D edge = sub3(base[(j + 1) % count], base[j]);
        lateral += length3(cross3(edge, *vector));
    }
    solid->kind = SOLID_PRISM;
    solid->convex = convex ? 1 : 0;
    solid->regular = 0;
    solid->area = lateral + 2.0 * area;
    solid->volume = fabs(vector->z) * area;
    return solid;
}

// Each side triangle base[k], base[k+1], apex is measured along its own normal and taken as a
// magnitude. The volume uses |apex.z| as the height over the base plane z = 0: a unit square base
// under an apex at height 3 gives 1.
SolidModel *create_pyramid_solid(int count, const Point3D *base, const Point3D *apex, int convex) {
    if (!base || !apex || count < 3) return nullptr;
    SolidModel *solid = create_solid_model();
    if (!solid) return nullptr;
    double area = 0.0;
    bool ok = build_pyramid_topology(solid, count, base, apex, convex) == 1 &&
              base_area(count, base, convex, &area);
    double sides = 0.0;
    // The loop is skipped when the build or the base area failed, and it stops at the first
    // failing triangle.
    for (int k = 0; k < count && ok; ++k) {
        Point3D triangle[3] = {base[k], base[(k + 1) % count], *apex};
        Point3D normal;
        triangle_normal3(&triangle[0], &triangle[1], &triangle[2], &normal);
        double piece = 0.0;
        ok = compute_polygon_area_3d(&normal, triangle, 3, &piece) == 1;
        sides += fabs(piece);
    }
    if (!ok) {
        free_solid_model(solid);
        return nullptr;
    }
    solid->kind = SOLID_PYRAMID;
    solid->convex = convex ? 1 : 0;
    solid->regular = 0;
    solid->area = area + sides;
    solid->volume = area * fabs(apex->z) / 3.0;
    return solid;
}

// No measures are stored here: area and volume stay -1 from the reset, and since convex is 1 the
// getters compute them through compute_solid_measures on first use. An invalid type fails inside
// the builder.
SolidModel *create_regular_polyhedron_solid(const Point3D *a, const Point3D *b, int type) {
    if (!a || !b) return nullptr;
    SolidModel *solid = create_solid_model();
    if (!solid) return nullptr;
    if (build_regular_polyhedron_topology(solid, type, a, b) != 1) {
        free_solid_model(solid);
        return nullptr;
    }
    solid->kind = type;
    solid->convex = 1;
    solid->regular = 1;
    return solid;
}
