// The GL solids and their highlight glow (see gl_solids.h).
#include "core/render/gl_solids.h"

#include <GL/gl.h>
#include <math.h>
#include <string.h>

#include "core/base/geometry_types.h"
#include "core/base/core_memory.h"
#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/document/model3d.h"
#include "core/document/model_placement.h"
#include "core/render/model_drawing.h"
#include "core/render/translucent_faces.h"

// Below this a length or a normal counts as zero.
static const double DEGENERATE = 1e-8;
// A fill at most this opaque is queued for pass 4.
static const double OPAQUE_ALPHA = 0.95;
// The cone's slope when it has no height: its normals then point up.
static const double FLAT_CONE_SLOPE = 1e-40;

// Bit masks tested against DrawStyle flags. FLAG_HIGHLIGHT and FLAG_FAINT each cover several bits,
// and any one of them set counts.
enum {
    FLAG_PICKED = 0x10,
    FLAG_SELECTED = 0x8,
    FLAG_HIGHLIGHT = 0xc4221,
    FLAG_FAINT = 0x182,
    FLAG_TANGRAM = 0x1000,
    // FLAG_BLOCKS contains the FLAG_TANGRAM bit, so a tangram style also passes the block test in
    // draw_gl_block_slab.
    FLAG_BLOCKS = 0x3000
};

// What begin_solid tells a solid to do this pass: nothing, draw its faces as they are, or draw
// them grown by the halo width while the stencil is marked.
enum SolidStep { SOLID_SKIP = 0, SOLID_DRAW, SOLID_GROWN };

// Queue groups of translucent faces (their insertion order in the tree).
enum { GROUP_TANGRAM_FACES = 0, GROUP_PATTERN_FACES = 1, GROUP_WALLS = 2, GROUP_CAPS = 3, GROUP_SIDES = 4 };

// True when any highlight bit is set, or when the style is selected but not picked. For example,
// flags 0x8 alone count as highlighted, while 0x18 do not.
static int is_highlighted(const DrawStyle *style) {
    return (style->flags & FLAG_HIGHLIGHT) || ((style->flags & FLAG_SELECTED) && !(style->flags & FLAG_PICKED));
}

// Only the fill alpha decides: 0.95 is still translucent, 0.96 is opaque.
static int is_translucent(const DrawStyle *style) { return style->fill_color[3] <= OPAQUE_ALPHA; }

// The page's y runs down the screen, which turns the handedness of the view
// round: the front face is the one that looks counter-clockwise on screen
// for the current matrices.
static void match_front_face(void) {
    // Both matrices are read as they stand, so this must run after the caller's transforms are in
    // place; draw_gl_placed_model calls it again after multiplying in a model's axes.
    double mv[16], p[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // Determinant of the upper-left 3×3 block of a column-major GL matrix; its sign tells whether
    // that matrix mirrors space.
    auto det3 = [](const double *m) {
        return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
               m[8] * (m[1] * m[6] - m[5] * m[2]);
    };
    // Two mirroring matrices cancel. With both determinants positive, or both negative, the front
    // faces are the clockwise ones; with exactly one negative, the counter-clockwise ones.
    glFrontFace(det3(mv) * det3(p) > 0 ? GL_CW : GL_CCW);
}

// Puts GL's default winding back. Each path that got a step other than SOLID_SKIP from begin_solid
// ends here, or the next draw would inherit this solid's front face.
static void end_solid(void) { glFrontFace(GL_CCW); }

// The pass protocol shared by every solid: which drawing, if any, this pass
// makes, with its GL state set.
static int begin_solid(const DrawStyle *style) {
    // Pass 1 draws plain opaque solids, pass 2 marks highlighted ones grown, and pass 3 draws
    // faint and highlighted ones; any other pass value skips.
    int pass = get_gl_pass();
    int step = SOLID_SKIP;
    if (pass == 1) {
        // A translucent solid that a tool works with (0x8 without a highlight
        // bit) is queued again in pass 3: queued here too, its faces would be
        // laid twice, twice as opaque.
        if (!(style->flags & (FLAG_HIGHLIGHT | FLAG_FAINT)) && !(is_translucent(style) && is_highlighted(style))) {
            set_gl_opaque_solid_state(style);
            step = SOLID_DRAW;
        }
    } else if (pass == 2) {
        if (is_highlighted(style)) {
            set_gl_stencil_mark_state();
            step = SOLID_GROWN;
        }
    } else if (pass == 3) {
        if (style->flags & FLAG_FAINT) {
            set_gl_translucent_solid_state(style);
            step = SOLID_DRAW;
        } else if (is_highlighted(style)) {
            set_gl_highlight_solid_state(style);
            step = SOLID_DRAW;
        }
    }
    // The front face is matched only when something is drawn, so a skipped solid leaves the GL
    // state untouched.
    if (step != SOLID_SKIP) match_front_face();
    return step;
}

// --- Vectors ---

static void sub3(double *out, const double *a, const double *b) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

static void cross3(double *out, const double *a, const double *b) {
    double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    memcpy(out, r, sizeof r);
}

static double dot3(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// For a length at or below DEGENERATE, or a NaN or infinite one, v is left unchanged and 0 is
// returned. The negated comparison also catches NaN, which fails every test.
static int normalize3(double *v) {
    double length = sqrt(dot3(v, v));
    if (!(length > DEGENERATE) || !isfinite(length)) return 0;
    for (int i = 0; i < 3; ++i) v[i] /= length;
    return 1;
}

// Builds two unit vectors perpendicular to direction and to each other. Any output given is zeroed
// first, so a failed call still leaves zeros there. Example: (0,0,5) normalises to (0,0,1), and x
// has the smallest component (a tie keeps the earlier axis). That gives a = x × d = (0,-1,0) and b
// = a × d = (-1,0,0), so a × b = -d.
int compute_perpendicular_axes(const double *direction, double *out_a, double *out_b) {
    if (out_a) out_a[0] = out_a[1] = out_a[2] = 0;
    if (out_b) out_b[0] = out_b[1] = out_b[2] = 0;
    if (!direction || !out_a || !out_b) return 0;
    double d[3] = {direction[0], direction[1], direction[2]};
    if (!normalize3(d)) return 0;
    // The axis of the smallest absolute component is the farthest from d.
    int smallest = 0;
    for (int i = 1; i < 3; ++i)
        if (fabs(d[i]) < fabs(d[smallest])) smallest = i;
    double axis[3] = {0, 0, 0};
    axis[smallest] = 1;
    double a[3], b[3];
    cross3(a, axis, d);
    if (!normalize3(a)) return 0;
    cross3(b, a, d);
    if (!normalize3(b)) return 0;
    memcpy(out_a, a, sizeof a);
    memcpy(out_b, b, sizeof b);
    return 1;
}

int compute_face_normal(int double_count, const double *triangles, double out_normal[3]) {
    if (!out_normal) return 0;
    out_normal[0] = out_normal[1] = 0;
    out_normal[2] = 1;
    if (!triangles) return 1;
    // The normal comes from the first triangle that is not degenerate. double_count counts
    // doubles, nine per triangle, and a trailing partial triangle is ignored. With none usable, or
    // null triangles, the default (0,0,1) stays and 1 is still returned.
    for (int i = 0; i + 9 <= double_count; i += 9) {
        const double *v0 = triangles + i, *v1 = v0 + 3, *v2 = v0 + 6;
        double e1[3], e2[3], n[3];
        sub3(e1, v2, v0);
        sub3(e2, v1, v0);
        // Since e1 = v2 - v0 and e2 = v1 - v0, the triangle (0,0,0), (1,0,0), (0,1,0) gives
        // (0,0,-1): a triangle counter-clockwise in x and y yields the minus-z normal.
        cross3(n, e1, e2);
        if (normalize3(n)) {
            memcpy(out_normal, n, sizeof n);
            return 1;
        }
    }
    return 1;
}

int compute_cone_side_normal(double radius, double height, double angle, double out_normal[3]) {
    if (!out_normal) return 0;
    out_normal[0] = out_normal[1] = 0;
    out_normal[2] = 1;
    double r = radius, h = height;
    // With s = h²/(h²+r²), the terms reduce to the normal (h cos, h sin, r) divided by the slant
    // length. Example: r = 3 and h = 4 give s = 0.64, a = 1.44, e = 2.4 and the normal (0.8 cos
    // angle, 0.8 sin angle, 0.6).
    double s = h > 0 ? h * h / (h * h + r * r) : FLAT_CONE_SLOPE;
    double a = sqrt(r * s * (r - r * s));
    double e = sqrt(r * r * s * s + a * a);
    // A zero radius makes e zero and keeps the upward default. A height of zero or less takes
    // FLAT_CONE_SLOPE, so the normal comes out almost straight up.
    if (!(e > 0) || !isfinite(e)) return 1;
    out_normal[0] = r * s * cos(angle) / e;
    out_normal[1] = r * s * sin(angle) / e;
    out_normal[2] = a / e;
    return 1;
}

// --- Sphere meshes ---

int build_sphere_mesh(double radius, int level, double **out_vertices, int *out_triangle_count) {
    if (out_vertices) *out_vertices = nullptr;
    if (out_triangle_count) *out_triangle_count = 0;
    if (!out_vertices || !out_triangle_count || level < 0 || level > GL_SPHERE_MAX_LEVEL) return 0;
    // The twelve corners and twenty faces that level 0 starts from; each round below splits every
    // face into four.
    const double X = 0.5257311121191336, Z = 0.85065080835204;
    const double corners[12][3] = {{-X, 0, Z}, {X, 0, Z},  {-X, 0, -Z}, {X, 0, -Z}, {0, Z, X},  {0, Z, -X},
                                   {0, -Z, X}, {0, -Z, -X}, {Z, X, 0},  {-Z, X, 0}, {Z, -X, 0}, {-Z, -X, 0}};
    const int faces[20][3] = {{0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
                              {5, 3, 8},  {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
                              {0, 1, 6},  {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};
    // Each level multiplies the count by four. Level 4 gives 20 × 256 = 5120 triangles of nine
    // doubles, 368,640 bytes. A mesh over 1e9 bytes is refused before the int conversion and the
    // allocation.
    double total = 20 * pow(4.0, level);
    if (total * 9 * sizeof(double) > 1.0e9) return 0;
    int count = (int)total;
    double *mesh = (double *)allocate_block(sizeof(double) * 9 * (size_t)count);
    if (!mesh) return 0;
    for (int f = 0; f < 20; ++f)
        for (int k = 0; k < 3; ++k) memcpy(mesh + 9 * f + 3 * k, corners[faces[f][k]], 3 * sizeof(double));
    // Each round splits every triangle into four in place, back to front, so
    // that no triangle is overwritten before it is split.
    int current = 20;
    for (int round = 0; round < level; ++round) {
        // Triangle t is written to slots 4t to 4t+3, all at or after t, while the triangles still
        // to split lie below t. Triangle 0 is copied into a, b and c before slot 0 is overwritten.
        for (int t = current - 1; t >= 0; --t) {
            double a[3], b[3], c[3], ab[3], bc[3], ca[3];
            memcpy(a, mesh + 9 * t, sizeof a);
            memcpy(b, mesh + 9 * t + 3, sizeof b);
            memcpy(c, mesh + 9 * t + 6, sizeof c);
            for (int i = 0; i < 3; ++i) {
                // Two unit corners summed and normalised give the edge midpoint pushed onto the
                // unit sphere. Addition is commutative, so both triangles sharing an edge get the
                // same bits, which build_indexed_mesh relies on.
                ab[i] = a[i] + b[i];
                bc[i] = b[i] + c[i];
                ca[i] = c[i] + a[i];
            }
            normalize3(ab);
            normalize3(bc);
            normalize3(ca);
            // The three corner triangles and the middle one, each written in the corner order
            // listed here.
            const double *out[4][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
            for (int q = 0; q < 4; ++q)
                for (int k = 0; k < 3; ++k) memcpy(mesh + 9 * (4 * t + q) + 3 * k, out[q][k], 3 * sizeof(double));
        }
        current *= 4;
    }
    for (int t = 0; t < count; ++t) {
        double *v = mesh + 9 * t, e1[3], e2[3], n[3];
        // Counter-clockwise seen from outside: the normal points away from
        // the centre.
        sub3(e1, v + 3, v);
        sub3(e2, v + 6, v);
        cross3(n, e1, e2);
        // The winding test runs on unit positions before scaling, where each position is also the
        // outward direction.
        if (dot3(n, v) < 0) {
            double swap[3];
            memcpy(swap, v + 3, sizeof swap);
            memcpy(v + 3, v + 6, sizeof swap);
            memcpy(v + 6, swap, sizeof swap);
        }
        // Scaling comes last, so the cached radius-1 meshes keep positions that double as unit
        // normals.
        for (int i = 0; i < 9; ++i) v[i] *= radius;
    }
    *out_vertices = mesh;
    *out_triangle_count = count;
    return 1;
}

// Per-level caches filled on first request and kept until free_gl_solid_meshes.
static double *g_unit_spheres[GL_SPHERE_MAX_LEVEL + 1];
static int g_unit_sphere_counts[GL_SPHERE_MAX_LEVEL + 1];

int get_gl_unit_sphere(int level, const double **out_vertices, int *out_triangle_count) {
    if (out_vertices) *out_vertices = nullptr;
    if (out_triangle_count) *out_triangle_count = 0;
    if (!out_vertices || !out_triangle_count || level < 0 || level > GL_SPHERE_MAX_LEVEL) return 0;
    // Each level is built once, with radius 1. A failed build leaves the slot null, so a later
    // call tries again.
    if (!g_unit_spheres[level] &&
        !build_sphere_mesh(1, level, &g_unit_spheres[level], &g_unit_sphere_counts[level]))
        return 0;
    *out_vertices = g_unit_spheres[level];
    *out_triangle_count = g_unit_sphere_counts[level];
    return 1;
}

// Opaque styles get level 4 (5120 triangles); translucent styles and a null style get level 2
// (320).
int get_gl_sphere_level(const DrawStyle *style) { return style && !is_translucent(style) ? 4 : 2; }

// A sphere soup as shared float vertices and indices: the subdivision gives
// the same midpoint bit for bit from both triangles of an edge, so equal
// vertices are found exactly, and each is lit once instead of six times.
struct IndexedMesh {
    // The positions serve as normals because every vertex of the unit sphere lies at distance 1
    // from the centre.
    float *vertices;          // 3 per vertex, also the normals
    unsigned int *indices;
    int vertex_count, index_count;
};

// Hashes the raw bytes of the three doubles, xor then multiply for each byte, so only
// bit-identical positions are sure to hash alike.
static unsigned int hash_vertex(const double *v) {
    unsigned int h = 2166136261u;
    const unsigned char *bytes = (const unsigned char *)v;
    for (size_t i = 0; i < 3 * sizeof(double); ++i) h = (h ^ bytes[i]) * 16777619u;
    return h;
}

static int build_indexed_mesh(const double *soup, int triangle_count, IndexedMesh *out) {
    // slots is the first power of two at least twice the corner count. Level 2, for example, has
    // 320 triangles, 960 corners and 2048 slots. The table stays at most half full, so a linear
    // probe always reaches an empty slot.
    int corners = 3 * triangle_count, slots = 1;
    while (slots < 2 * corners) slots *= 2;
    int *table = (int *)allocate_block(sizeof(int) * (size_t)slots);
    const double **firsts = (const double **)allocate_block(sizeof(double *) * (size_t)corners);
    out->vertices = (float *)allocate_block(sizeof(float) * 3 * (size_t)corners);
    out->indices = (unsigned int *)allocate_block(sizeof(unsigned int) * (size_t)corners);
    // If any block fails, all four are released and out is zeroed, so an index_count of 0 still
    // marks the level as unbuilt.
    if (!table || !firsts || !out->vertices || !out->indices) {
        release_block(table);
        release_block(firsts);
        release_block(out->vertices);
        release_block(out->indices);
        *out = IndexedMesh{};
        return 0;
    }
    for (int i = 0; i < slots; ++i) table[i] = -1;
    int count = 0;
    for (int c = 0; c < corners; ++c) {
        const double *v = soup + 3 * c;
        unsigned int at = hash_vertex(v) & (unsigned int)(slots - 1);
        // Linear probing, wrapped by the power-of-two mask. A slot matches only when its
        // first-seen vertex has exactly the same bytes.
        while (table[at] >= 0 && memcmp(firsts[table[at]], v, 3 * sizeof(double)) != 0)
            at = (at + 1) & (unsigned int)(slots - 1);
        if (table[at] < 0) {
            table[at] = count;
            // firsts points into soup for comparison only. It and the table are released before
            // return, so the finished mesh holds no pointer into the soup.
            firsts[count] = v;
            for (int i = 0; i < 3; ++i) out->vertices[3 * count + i] = (float)v[i];
            ++count;
        }
        // Every corner gets an index, so index_count stays at three per triangle while
        // vertex_count counts only distinct positions.
        out->indices[c] = (unsigned int)table[at];
    }
    release_block(table);
    release_block(firsts);
    out->vertex_count = count;
    out->index_count = corners;
    return 1;
}

static void free_indexed_mesh(IndexedMesh *mesh) {
    release_block(mesh->vertices);
    release_block(mesh->indices);
    *mesh = IndexedMesh{};
}

static IndexedMesh g_indexed_spheres[GL_SPHERE_MAX_LEVEL + 1];

static const IndexedMesh *get_indexed_sphere(int level) {
    if (level < 0 || level > GL_SPHERE_MAX_LEVEL) return nullptr;
    IndexedMesh *mesh = &g_indexed_spheres[level];
    // An index_count of 0 means unbuilt; building also fills the double-precision cache for that
    // level if it is empty.
    if (!mesh->index_count) {
        const double *soup = nullptr;
        int count = 0;
        if (!get_gl_unit_sphere(level, &soup, &count) || !build_indexed_mesh(soup, count, mesh)) return nullptr;
    }
    return mesh;
}

// The unit sphere of the level at the centre and radius, lit by its
// positions as normals.
static void draw_indexed_sphere(int level, double x, double y, double z, double radius) {
    // A level out of range, or one whose build failed, draws nothing.
    const IndexedMesh *mesh = get_indexed_sphere(level);
    if (!mesh) return;
    glPushMatrix();
    glTranslated(x, y, z);
    glScaled(radius, radius, radius);
    // glScaled scales the normals along with the sphere, so GL_NORMALIZE brings them back to unit
    // length for lighting. It and both client arrays are switched off again afterwards.
    glEnable(GL_NORMALIZE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh->vertices);
    glNormalPointer(GL_FLOAT, 0, mesh->vertices);
    glDrawElements(GL_TRIANGLES, mesh->index_count, GL_UNSIGNED_INT, mesh->indices);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_NORMALIZE);
    glPopMatrix();
}

// --- Point meshes: crosses and cubes as boxes of quads ---

struct BoxMesh {
    // Room for 18 quads of four corners each: a cross is three boxes of six faces, while the cube
    // uses 6.
    double vertices[18 * 4 * 3];
    double normals[18 * 4 * 3];
    int quad_count;
};

static void add_box(BoxMesh *mesh, double hx, double hy, double hz) {
    const double h[3] = {hx, hy, hz};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // u and v are the other two axes in cyclic order, so u × v points along +axis and the
            // corner order below runs counter-clockwise seen from +axis.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Corners counter-clockwise seen from outside along +axis; the
            // other side runs the other way.
            const double su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                // On the minus side the corner order is reversed, so that face too is
                // counter-clockwise seen from outside.
                int corner = sign > 0 ? k : 3 - k;
                double *p = mesh->vertices + 12 * mesh->quad_count + 3 * k;
                double *n = mesh->normals + 12 * mesh->quad_count + 3 * k;
                // Corners sit at ± the half-extent on each axis; the normal is ±1 along the face's
                // own axis only.
                p[axis] = sign * h[axis];
                p[u] = su[corner] * h[u];
                p[v] = sv[corner] * h[v];
                n[axis] = sign;
                n[u] = n[v] = 0;
            }
            ++mesh->quad_count;
        }
}

static BoxMesh g_small_cross, g_large_cross, g_cube;

static void build_point_meshes(void) {
    // All three meshes are built together, so a cube with quads means both crosses exist too.
    if (g_cube.quad_count) return;
    const double thickness = 0.75;
    const double lengths[2] = {3, 4.5};
    BoxMesh *crosses[2] = {&g_small_cross, &g_large_cross};
    for (int i = 0; i < 2; ++i) {
        // Each cross is three bars through the centre, 1.5 thick, and 6 or 9 long.
        add_box(crosses[i], lengths[i], thickness, thickness);
        add_box(crosses[i], thickness, lengths[i], thickness);
        add_box(crosses[i], thickness, thickness, lengths[i]);
    }
    add_box(&g_cube, 2, 2, 2);
}

static void draw_arrays(const double *vertices, const double *normals, GLenum mode, int vertex_count) {
    // Positions and normals are double arrays with one entry per vertex. GL_NORMALIZE undoes any
    // scale in the matrix.
    glEnable(GL_NORMALIZE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, vertices);
    glNormalPointer(GL_DOUBLE, 0, normals);
    glDrawArrays(mode, 0, vertex_count);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_NORMALIZE);
}

static void draw_point_sphere(const double *point, double scale) {
    // A level-1 sphere of radius 3.5 × scale centred on the point.
    draw_indexed_sphere(1, point[0], point[1], point[2], 3.5 * scale);
}

int gl_draw_point3d(const double *point, const DrawStyle *style) {
    if (!point || !style) return 0;
    int shape = style->point_shape;
    // Shapes 1 to 8 are accepted. 1 and 3 are the small cross and 2 and 4 the large one, with 3
    // and 4 turned 45 degrees about z. 5 is the cube, 6 the cube doubled, and 7 and 8 spheres of
    // radius 3.5 and 7.
    if (shape < 1 || shape > 8) return 0;
    // Faint points are not drawn: only highlighted ones reach pass 3.
    if (get_gl_pass() == 3 && !is_highlighted(style)) return 0;
    int step = begin_solid(style);
    if (step == SOLID_SKIP) return 0;
    build_point_meshes();
    // Even shapes count as large for the halo sphere: radius 10.5 for them, 7 for odd shapes.
    int large = shape % 2 == 0;
    if (step == SOLID_GROWN) {
        draw_point_sphere(point, large ? 3 : 2);
        end_solid();
        return 1;
    }
    // Points take the pen colour, not the fill colour.
    glColor4dv(style->pen_color);
    if (shape >= 7) {
        draw_point_sphere(point, shape == 8 ? 2 : 1);
    } else {
        const BoxMesh *mesh = shape == 1 || shape == 3 ? &g_small_cross : shape == 2 || shape == 4 ? &g_large_cross
                                                                                                 : &g_cube;
        glPushMatrix();
        glTranslated(point[0], point[1], point[2]);
        if (shape == 3 || shape == 4) glRotated(45, 0, 0, 1);
        if (shape == 6) glScaled(2, 2, 2);
        draw_arrays(mesh->vertices, mesh->normals, GL_QUADS, 4 * mesh->quad_count);
        glPopMatrix();
    }
    end_solid();
    return 1;
}

// --- Tubes ---

int mult_gl_axes_matrix(const double *z_axis, const double *x_axis, const double *y_axis) {
    if (!z_axis || !x_axis || !y_axis) return 0;
    // Column-major, so x_axis, y_axis and z_axis fill the first three columns and local x, y and z
    // map onto them. The argument order (z, x, y) differs from the column order. No translation is
    // added; callers translate first.
    const double m[16] = {x_axis[0], x_axis[1], x_axis[2], 0, y_axis[0], y_axis[1], y_axis[2], 0,
                          z_axis[0], z_axis[1], z_axis[2], 0, 0,         0,         0,         1};
    glMultMatrixd(m);
    return 1;
}

int draw_gl_octagon_tube(const double *p1, const double *p2, double radius) {
    if (!p1 || !p2 || !isfinite(radius)) return 0;
    double d[3], q[3], r[3];
    sub3(d, p2, p1);
    // A segment of no length has no direction to build the tube on.
    if (!compute_perpendicular_axes(d, q, r)) return 0;
    // A unit octagon prism built on the first call: nine rings of two vertices, the ninth
    // repeating the first to close the strip, with z running from 0 to 1. The test on normals
    // works because the first normal is (1,0,0) once filled.
    static double vertices[18 * 3], normals[18 * 3];
    if (normals[0] == 0 && normals[1] == 0) {
        for (int k = 0; k <= 8; ++k) {
            double angle = k * 2 * M_PI / 8, c = cos(angle), s = sin(angle);
            for (int end = 0; end < 2; ++end) {
                double *v = vertices + 3 * (2 * k + end), *n = normals + 3 * (2 * k + end);
                v[0] = c, v[1] = s, v[2] = end;
                n[0] = c, n[1] = s, n[2] = 0;
            }
        }
    }
    // Local x and y become radius-long axes and local z becomes the whole segment d, so z = 1
    // lands on p2. The radius-scaled normals are fixed by GL_NORMALIZE in draw_arrays.
    for (int i = 0; i < 3; ++i) {
        q[i] *= radius;
        r[i] *= radius;
    }
    // The axes (q, r, d) turn the strip's winding round: the tube is open
    // and lit by its normals, so it is drawn with both faces.
    GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glPushMatrix();
    glTranslated(p1[0], p1[1], p1[2]);
    mult_gl_axes_matrix(d, q, r);
    draw_arrays(vertices, normals, GL_QUAD_STRIP, 18);
    glPopMatrix();
    if (culling) glEnable(GL_CULL_FACE);
    return 1;
}

// Segments and rings take no solid's preset: they draw in the state their
// pass began with, not in what the solid before them left (a stencil mark
// without colour writes, a highlight's blue emission and stencil, a faint
// solid's blending without depth writes, which shows the tube's far side).
static void begin_line_solid(double alpha) {
    // Black emission clears a highlight's glow; colour and depth writes, depth test and lighting
    // go back on, and the stencil test goes off.
    const float black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT, GL_EMISSION, black);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_STENCIL_TEST);
    // A faded (hidden or locked) one is blended as its alpha says.
    if (alpha < 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

int gl_draw_segment3d(const double *a, const double *b, const DrawStyle *style) {
    if (!a || !b || !style || get_gl_pass() != 3) return 0;
    // The fade factor taken from the flags scales the pen alpha, and below 1 the tube is blended.
    double alpha = style->pen_color[3] * get_style_fade_factor(style->flags);
    begin_line_solid(alpha);
    glColor4d(style->pen_color[0], style->pen_color[1], style->pen_color[2], alpha);
    // The tube radius is 0.85 × pen size. A segment of no length has already changed the GL state,
    // but draws nothing and returns 0.
    return draw_gl_octagon_tube(a, b, 0.85 * style->pen_size);
}

int gl_draw_tube3d(const double *centre, const double *normal, double radius, const DrawStyle *style) {
    if (!centre || !normal || !style || get_gl_pass() != 3) return 0;
    double a[3], b[3], n[3] = {normal[0], normal[1], normal[2]};
    // n is normalised for the ring's plane; a and b span that plane around it.
    if (!compute_perpendicular_axes(n, a, b) || !normalize3(n) || !isfinite(radius)) return 0;
    begin_line_solid(style->pen_color[3]);
    glColor4dv(style->pen_color);
    double tube = style->pen_size;
    GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glBegin(GL_QUADS);
    // A torus: 64 steps around the ring of the given radius, and 8 around a tube of radius
    // pen_size. out is the ring's outward direction at each end of the step.
    for (int k = 0; k < 64; ++k) {
        double phi[2] = {k * 2 * M_PI / 64, (k + 1) * 2 * M_PI / 64};
        double ring[2][3], out[2][3];
        for (int e = 0; e < 2; ++e)
            for (int i = 0; i < 3; ++i) {
                out[e][i] = cos(phi[e]) * a[i] + sin(phi[e]) * b[i];
                ring[e][i] = centre[i] + radius * out[e][i];
            }
        for (int j = 0; j < 8; ++j) {
            double theta[2] = {j * 2 * M_PI / 8, (j + 1) * 2 * M_PI / 8};
            // Corners (k, j), (k, j + 1), (k + 1, j + 1), (k + 1, j).
            const int order[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (const int *corner : order) {
                double nn[3], v[3];
                for (int i = 0; i < 3; ++i) {
                    nn[i] = cos(theta[corner[1]]) * out[corner[0]][i] + sin(theta[corner[1]]) * n[i];
                    // nn mixes the ring's outward direction with the axis n. Each vertex is its
                    // ring point pushed pen_size along nn, so nn is both the offset and the
                    // lighting normal.
                    v[i] = ring[corner[0]][i] + tube * nn[i];
                }
                glNormal3dv(nn);
                glVertex3dv(v);
            }
        }
    }
    glEnd();
    if (culling) glEnable(GL_CULL_FACE);
    return 1;
}

// --- Triangles, oriented and grown ---

// Emits a triangle wound counter-clockwise about the outward direction.
static void emit_oriented(const double *a, const double *b, const double *c, const double *outward,
                          const double *na, const double *nb, const double *nc) {
    double e1[3], e2[3], n[3];
    sub3(e1, b, a);
    sub3(e2, c, a);
    cross3(n, e1, e2);
    // When the corners run clockwise about outward, b and c swap together with their normals; the
    // triangle's shape is unchanged.
    if (dot3(n, outward) < 0) {
        const double *t = b;
        b = c;
        c = t;
        t = nb;
        nb = nc;
        nc = t;
    }
    glNormal3dv(na);
    glVertex3dv(a);
    glNormal3dv(nb);
    glVertex3dv(b);
    glNormal3dv(nc);
    glVertex3dv(c);
}

int draw_gl_grown_triangle(const double *a, const double *b, const double *c, double margin) {
    if (!a || !b || !c || !isfinite(margin)) return 0;
    // The corners are moved to eye space by hand, and the fan is then drawn with an identity
    // modelview. The margin is therefore measured in eye units, in the screen's x-y plane.
    double mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    double eye[3][3];
    const double *in[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            eye[k][i] = mv[i] * in[k][0] + mv[4 + i] * in[k][1] + mv[8 + i] * in[k][2] + mv[12 + i];
    double centre[3];
    for (int i = 0; i < 3; ++i) centre[i] = (eye[0][i] + eye[1][i] + eye[2][i]) / 3;
    // Twice the signed area in eye x and y; its sign decides which side the edge normals point to.
    double area = (eye[1][0] - eye[0][0]) * (eye[2][1] - eye[0][1]) - (eye[1][1] - eye[0][1]) * (eye[2][0] - eye[0][0]);
    // Left-hand normals point out of a clockwise triangle; a counter-clockwise
    // one takes the right-hand ones.
    double turn = area > 0 ? -1 : 1;
    double normals[3][2];
    int valid[3];
    for (int k = 0; k < 3; ++k) {
        const double *p = eye[k], *q = eye[(k + 1) % 3];
        double dx = q[0] - p[0], dy = q[1] - p[1], length = hypot(dx, dy);
        // An edge shorter than DEGENERATE on screen borrows a direction from an originally valid
        // neighbour. If no edge is valid, the triangle is a point on screen and nothing is drawn.
        valid[k] = length >= DEGENERATE && isfinite(length);
        if (valid[k]) {
            normals[k][0] = turn * -dy / length;
            normals[k][1] = turn * dx / length;
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (valid[k]) continue;
        int neighbour = valid[(k + 1) % 3] ? (k + 1) % 3 : valid[(k + 2) % 3] ? (k + 2) % 3 : -1;
        if (neighbour < 0) return 0;
        // The perpendicular of the neighbour's normal.
        normals[k][0] = -normals[neighbour][1];
        normals[k][1] = normals[neighbour][0];
    }
    GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A negative factor and large negative units move the fan's depths toward the viewer.
    glPolygonOffset(-1, -45000);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3dv(centre);
    double first[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        // At corner k, edge (k+2)%3 arrives and edge k leaves. Five directions sweep from the
        // arriving normal through the bisector to the leaving one, rounding the corner at radius
        // margin with four chords.
        const double *arriving = normals[(k + 2) % 3], *leaving = normals[k];
        double bisector[2] = {arriving[0] + leaving[0], arriving[1] + leaving[1]};
        double length = hypot(bisector[0], bisector[1]);
        // Opposite normals cancel to a zero bisector, and the arriving normal then stands in.
        if (length < DEGENERATE) bisector[0] = arriving[0], bisector[1] = arriving[1];
        else bisector[0] /= length, bisector[1] /= length;
        double between[2][2] = {{arriving[0] + bisector[0], arriving[1] + bisector[1]},
                                {bisector[0] + leaving[0], bisector[1] + leaving[1]}};
        for (double *v : between) {
            double l = hypot(v[0], v[1]);
            if (l < DEGENERATE) v[0] = bisector[0], v[1] = bisector[1];
            else v[0] /= l, v[1] /= l;
        }
        const double *directions[5] = {arriving, between[0], bisector, between[1], leaving};
        for (int j = 0; j < 5; ++j) {
            // Offsets stay in the eye x-y plane at the corner's own depth. The fan holds the
            // centroid, 15 rim points, and the first rim point again to close: 17 vertices.
            double v[3] = {eye[k][0] + margin * directions[j][0], eye[k][1] + margin * directions[j][1], eye[k][2]};
            if (k == 0 && j == 0) memcpy(first, v, sizeof v);
            glVertex3dv(v);
        }
    }
    glVertex3dv(first);
    glEnd();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPopMatrix();
    if (culling) glEnable(GL_CULL_FACE);
    return 1;
}

// A face of a solid: drawn, queued or grown according to the step.
static void solid_triangle(int step, const DrawStyle *style, double margin, int group, const double *a,
                           const double *b, const double *c, const double *outward, const double *na,
                           const double *nb, const double *nc) {
    // A grown face with a margin becomes a halo. With margin 0 in the grown step, the face falls
    // through to the branches below, in the stencil state begin_solid set.
    if (step == SOLID_GROWN && margin > 0) {
        draw_gl_grown_triangle(a, b, c, margin);
    } else if (is_translucent(style)) {
        // A translucent face is not drawn here: it is queued with its group.
        double e1[3], e2[3], n[3];
        sub3(e1, b, a);
        sub3(e2, c, a);
        cross3(n, e1, e2);
        // The queue takes front faces counter-clockwise on the screen, that
        // is clockwise about the outward normal in page space.
        if (dot3(n, outward) > 0) queue_transparent_triangle(na, a, c, b, nc, nb, style, group);
        else queue_transparent_triangle(na, a, b, c, nb, nc, style, group);
    } else {
        // An opaque face is drawn at once, one glBegin per triangle, wound counter-clockwise about
        // outward.
        glBegin(GL_TRIANGLES);
        emit_oriented(a, b, c, outward, na, nb, nc);
        glEnd();
    }
}

// --- Faces ---

int gl_draw_faces3d(int outline_count, const double *outline, int triangle_count, const double *triangles,
                    int flag_count, const int *edge_flags, const DrawStyle *style) {
    (void)flag_count;
    (void)edge_flags;
    // triangle_count counts doubles, nine per triangle, and outline_count counts doubles, three
    // per point; the edge flags are not read.
    if (!style) return 0;
    int step = begin_solid(style);
    if (step == SOLID_SKIP) return 0;
    // In the grown step e is the halo width, otherwise 0. Only with e at 0 are the outline tubes
    // and corner spheres drawn.
    double e = step == SOLID_GROWN ? get_style_halo_width(style) : 0;
    double tube = 0.85 * style->pen_size;
    double normal[3];
    // One normal serves every triangle, taken from the first non-degenerate one, so the faces are
    // lit as one flat face.
    compute_face_normal(triangle_count, triangles, normal);
    for (int i = 0; triangles && i + 9 <= triangle_count; i += 9) {
        const double *v0 = triangles + i, *v1 = v0 + 3, *v2 = v0 + 6;
        // Each triangle's halo is grown by e plus the tube radius, so it reaches past the outline
        // tube.
        if (e > 0) draw_gl_grown_triangle(v0, v2, v1, e + tube);
        else solid_triangle(step, style, 0, GROUP_CAPS, v0, v1, v2, normal, normal, normal, normal);
    }
    int points = outline ? outline_count / 3 : 0;
    // A single point gets only its sphere. Tubes need two points, and the last point joins the
    // first to close the loop. Twice the pulse factor widens both tubes and spheres.
    if (e == 0 && points >= 1) {
        const double *pen = style->pen_color;
        glColor4d(pen[0], pen[1], pen[2], pen[3] * get_style_fade_factor(style->flags));
        double pulse = 2 * get_style_pulse_factor(style);
        for (int k = 0; k < points && points >= 2; ++k)
            draw_gl_octagon_tube(outline + 3 * k, outline + 3 * ((k + 1) % points), pulse + tube);
        for (int k = 0; k < points; ++k) {
            const double *p = outline + 3 * k;
            draw_indexed_sphere(2, p[0], p[1], p[2], tube + pulse);
        }
    }
    end_solid();
    return 1;
}

// --- Round solids ---

// Ring points by octant symmetry: steps per octant, angle step pi/(4 steps).
static int ring_directions(int steps, double (*out)[2]) {
    // count = 8 × steps segments, and out gets count + 1 entries, the last repeating the first. 8
    // steps give 64 segments and the 65 entries the callers' arrays hold; 2 steps give 16.
    int count = 8 * steps;
    for (int k = 0; k <= count; ++k) {
        double angle = k * 2 * M_PI / count;
        out[k][0] = cos(angle);
        out[k][1] = sin(angle);
    }
    return count;
}

static void draw_cylinder_surface(int step, const DrawStyle *style, double x, double y, double z0, double radius,
                                  double z1, double margin) {
    // Translucent cylinders get 16 segments, opaque ones 64.
    int steps = is_translucent(style) ? 2 : 8;
    double ring[65][2];
    int count = ring_directions(steps, ring);
    const double up[3] = {0, 0, 1};
    for (int k = 0; k < count; ++k) {
        const double *d0 = ring[k], *d1 = ring[k + 1];
        double b0[3] = {x + radius * d0[0], y + radius * d0[1], z0}, b1[3] = {x + radius * d1[0], y + radius * d1[1], z0};
        double t0[3] = {b0[0], b0[1], z1}, t1[3] = {b1[0], b1[1], z1};
        double n0[3] = {d0[0], d0[1], 0}, n1[3] = {d1[0], d1[1], 0};
        // The sum of the two ring directions points through the segment's middle; it serves only
        // to orient the faces.
        double out[3] = {d0[0] + d1[0], d0[1] + d1[1], 0};
        // Each segment adds two side triangles from z0 to z1 and a cap wedge from the centre at
        // z1; there is no bottom cap.
        solid_triangle(step, style, margin, GROUP_SIDES, b0, b1, t1, out, n0, n1, n1);
        solid_triangle(step, style, margin, GROUP_SIDES, b0, t1, t0, out, n0, n1, n0);
        const double centre[3] = {x, y, z1};
        solid_triangle(step, style, margin, GROUP_CAPS, centre, t0, t1, up, up, up, up);
    }
}

int gl_draw_cylinder(double x, double y, double radius, double height, const DrawStyle *style) {
    if (!style) return 0;
    int step = begin_solid(style);
    if (step == SOLID_SKIP) return 0;
    // The cap is drawn on the upper end, raised by the depth offset: a
    // cylinder on a negative number hangs below the page, and its cap is the
    // disc at the page.
    double low = fmin(0.0, height), high = fmax(0.0, height) + style->depth_offset;
    if (step == SOLID_GROWN) {
        double e = get_style_halo_width(style);
        // The halo body grows by e in radius and at both ends, and each of its faces is grown by e
        // as well.
        draw_cylinder_surface(step, style, x, y, low - e, radius + e, high + e, e);
    } else {
        draw_cylinder_surface(step, style, x, y, low, radius, high, 0);
    }
    end_solid();
    return 1;
}

int gl_draw_cone(double x, double y, double radius, double height, const DrawStyle *style) {
    if (!style) return 0;
    int step = begin_solid(style);
    if (step == SOLID_SKIP) return 0;
    double e = step == SOLID_GROWN ? get_style_halo_width(style) : 0;
    // An opaque ungrown cone gets 64 segments; a grown or translucent one gets 16.
    int steps = e == 0 && !is_translucent(style) ? 8 : 2;
    double ring[65][2];
    int count = ring_directions(steps, ring);
    const double apex[3] = {x, y, height};
    // A cone on a negative number hangs below the page, its apex down: its
    // sides are those of the cone on the opposite number turned upside down,
    // and its base is the disc on top, at the page.
    const int below = height < 0;
    const double up[3] = {0, 0, 1}, centre[3] = {x, y, 0};
    for (int k = 0; k < count; ++k) {
        double n0[3], n1[3], na[3];
        // Normals are those of the upward cone of the same size, with z mirrored when the cone
        // hangs below.
        compute_cone_side_normal(radius, fabs(height), k * 2 * M_PI / count, n0);
        compute_cone_side_normal(radius, fabs(height), (k + 1) * 2 * M_PI / count, n1);
        if (below) n0[2] = -n0[2], n1[2] = -n1[2];
        // The apex takes the mean of the two edge normals, and points up if they cancel.
        for (int i = 0; i < 3; ++i) na[i] = n0[i] + n1[i];
        if (!normalize3(na)) na[0] = na[1] = 0, na[2] = 1;
        double b0[3] = {x + radius * ring[k][0], y + radius * ring[k][1], 0};
        double b1[3] = {x + radius * ring[k + 1][0], y + radius * ring[k + 1][1], 0};
        if (e > 0) {
            // A grown cone shows halos of its side triangles only, with none for the base.
            draw_gl_grown_triangle(apex, b0, b1, e);
        } else {
            solid_triangle(step, style, 0, GROUP_SIDES, apex, b0, b1, na, na, n0, n1);
            // An upward cone's base lies on the page and is not drawn. Only a hanging cone gets
            // its cap disc at z 0.
            if (below) solid_triangle(step, style, 0, GROUP_CAPS, centre, b0, b1, up, up, up, up);
        }
    }
    end_solid();
    return 1;
}

int draw_gl_sphere_mesh(int level, const DrawStyle *style, double x, double y, double z, double radius) {
    if (!style) return 0;
    const double *unit = nullptr;
    int count = 0;
    // The double mesh checks the level and supplies the count and the unit positions used for
    // queueing.
    if (!get_gl_unit_sphere(level, &unit, &count)) return 0;
    // The pulse widens the radius by twice its factor.
    radius += 2 * get_style_pulse_factor(style);
    // Opaque spheres, and every sphere in pass 2, draw the shared indexed mesh. Translucent ones
    // in other passes are queued face by face.
    if (!is_translucent(style) || get_gl_pass() == 2) {
        draw_indexed_sphere(level, x, y, z, radius);
        return 1;
    }
    for (int t = 0; t < count; ++t) {
        const double *n = unit + 9 * t;
        double v[9];
        for (int k = 0; k < 3; ++k) {
            // Unit positions are scaled and moved into place; unscaled, they are passed as the
            // normals.
            v[3 * k] = x + radius * n[3 * k];
            v[3 * k + 1] = y + radius * n[3 * k + 1];
            v[3 * k + 2] = z + radius * n[3 * k + 2];
        }
        // The mesh runs counter-clockwise about the outward normal; the queue
        // takes front faces the other way round (as solid_triangle hands them).
        queue_transparent_triangle(n, v, v + 6, v + 3, n + 6, n + 3, style, GROUP_SIDES);
    }
    return 1;
}

int gl_draw_sphere(double x, double y, double diameter, const DrawStyle *style) {
    if (!style) return 0;
    int step = begin_solid(style);
    if (step == SOLID_SKIP) return 0;
    // A negative diameter puts the sphere below the page, as large as the
    // one on the opposite number: a negative radius would turn its mesh
    // inside out, lit from within.
    double r = fabs(diameter) / 2;
    // The halo sphere is the same sphere with the halo width added to its radius.
    if (step == SOLID_GROWN) r += get_style_halo_width(style);
    draw_gl_sphere_mesh(get_gl_sphere_level(style), style, x, y, diameter / 2, r);
    end_solid();
    return 1;
}

// --- Slabs of tangram blocks and block patterns ---

struct SlabEdge {
    // A 2D outline edge from p0 to p1, with its unit normal.
    double p0[2], p1[2];
    double outward[2];
};

// The outline edges, each with its normal pointing out of its triangle.
static int collect_slab_edges(int triangle_count, const double *triangles, int flag_count, const int *edge_flags,
                              SlabEdge *out, int capacity) {
    int count = 0;
    // Corners are 2D, six doubles per triangle, and triangle_count counts doubles. Flags are per
    // triangle edge, at index 3 × triangle + k, and an edge is an outline edge only when its flag
    // is 1. Edges past capacity are dropped.
    for (int t = 0; t + 6 <= triangle_count && count < capacity; t += 6) {
        const double *v = triangles + t;
        for (int k = 0; k < 3 && count < capacity; ++k) {
            int flag_index = t / 2 + k;
            if (!edge_flags || flag_index >= flag_count || edge_flags[flag_index] != 1) continue;
            const double *a = v + 2 * k, *b = v + 2 * ((k + 1) % 3), *third = v + 2 * ((k + 2) % 3);
            double dx = b[0] - a[0], dy = b[1] - a[1], length = hypot(dx, dy);
            if (!(length >= DEGENERATE)) continue;
            SlabEdge &edge = out[count++];
            edge.p0[0] = a[0], edge.p0[1] = a[1], edge.p1[0] = b[0], edge.p1[1] = b[1];
            // The right-hand normal of a to b, flipped if it points toward the triangle's third
            // corner.
            edge.outward[0] = dy / length;
            edge.outward[1] = -dx / length;
            if (edge.outward[0] * (third[0] - a[0]) + edge.outward[1] * (third[1] - a[1]) > 0) {
                edge.outward[0] = -edge.outward[0];
                edge.outward[1] = -edge.outward[1];
            }
        }
    }
    return count;
}

// The point at the distance m inside both outline edges that meet at v.
static void slab_inset(const double *v, const SlabEdge *edges, int edge_count, double m, double *out) {
    // Edges are matched by exact coordinates, so a corner must be bit-identical to an edge end to
    // be inset.
    const SlabEdge *arriving = nullptr, *leaving = nullptr;
    for (int i = 0; i < edge_count; ++i) {
        if (edges[i].p1[0] == v[0] && edges[i].p1[1] == v[1] && !arriving) arriving = &edges[i];
        if (edges[i].p0[0] == v[0] && edges[i].p0[1] == v[1] && !leaving) leaving = &edges[i];
    }
    out[0] = v[0], out[1] = v[1];
    // A vertex on no outline edge stays where it is.
    if (!arriving && !leaving) return;
    if (!arriving || !leaving) {
        const SlabEdge *edge = arriving ? arriving : leaving;
        // On a single edge, the vertex moves m along that edge's inward normal.
        out[0] = v[0] - m * edge->outward[0];
        out[1] = v[1] - m * edge->outward[1];
        return;
    }
    const double *mp = arriving->p0, *np = leaving->p1;
    double nm[2] = {-arriving->outward[0], -arriving->outward[1]}, nn[2] = {-leaving->outward[0], -leaving->outward[1]};
    double to_m[2] = {mp[0] - v[0], mp[1] - v[1]}, to_n[2] = {np[0] - v[0], np[1] - v[1]};
    // dj is how far inside the leaving edge the arriving edge's start lies, so v + j × to_m lies m
    // inside the leaving edge; l does the same for the arriving edge. Their sum is where the two
    // edges, inset by m, cross. Example: a square corner with 10-long edges and m 3 gives dj = dl
    // = 10 and j = l = 0.3, a point 3 inside each edge.
    double dj = nn[0] * to_m[0] + nn[1] * to_m[1], dl = nm[0] * to_n[0] + nm[1] * to_n[1];
    double j = dj != 0 ? m / dj : INFINITY, l = dl != 0 ? m / dl : INFINITY;
    // If the inset corner would pass the edges' far ends (j + l above 1), or j or l grows huge
    // from nearly parallel edges, the vertex moves m inward along the arriving edge's normal
    // instead.
    if (!(j + l <= 1) || !(fabs(j) <= 10000) || !(fabs(l) <= 10000)) {
        out[0] = v[0] + m * nm[0];
        out[1] = v[1] + m * nm[1];
        return;
    }
    out[0] = v[0] + j * to_m[0] + l * to_n[0];
    out[1] = v[1] + j * to_m[1] + l * to_n[1];
}

enum { SLAB_EDGE_LIMIT = 4096 };

int draw_gl_block_slab(int triangle_count, const double *triangles, int flag_count, const int *edge_flags,
                       const DrawStyle *style) {
    // Needs at least one 2D triangle (six doubles) and a style with a FLAG_BLOCKS bit.
    if (!style || !triangles || triangle_count < 6 || !(style->flags & FLAG_BLOCKS)) return 0;
    int step = begin_solid(style);
    if (step == SOLID_SKIP) return 0;
    // The edge buffer is static and is rewritten by each call.
    static SlabEdge edges[SLAB_EDGE_LIMIT];
    int edge_count = collect_slab_edges(triangle_count, triangles, flag_count, edge_flags, edges, SLAB_EDGE_LIMIT);
    int tangram = style->flags & FLAG_TANGRAM;
    // Tangram blocks get bevel 1 and height 7; pattern blocks get bevel 3 and height 12.
    double m = tangram ? 1 : 3, height = tangram ? 7 : 12;
    const double up[3] = {0, 0, 1};
    if (step == SOLID_GROWN) {
        // The halo covers the walls, two triangles per outline edge from the page to the top, and
        // the top faces, all grown by e; bevels are left out.
        double e = get_style_halo_width(style), top = height + style->depth_offset;
        for (int i = 0; i < edge_count; ++i) {
            const SlabEdge &edge = edges[i];
            double b0[3] = {edge.p0[0], edge.p0[1], 0}, b1[3] = {edge.p1[0], edge.p1[1], 0};
            double t0[3] = {edge.p0[0], edge.p0[1], top}, t1[3] = {edge.p1[0], edge.p1[1], top};
            draw_gl_grown_triangle(b0, t0, t1, e);
            draw_gl_grown_triangle(b0, t1, b1, e);
        }
        for (int t = 0; t + 6 <= triangle_count; t += 6) {
            const double *v = triangles + t;
            double a[3] = {v[0], v[1], top}, b[3] = {v[2], v[3], top}, c[3] = {v[4], v[5], top};
            draw_gl_grown_triangle(a, c, b, e);
        }
        end_solid();
        return 1;
    }
    int translucent = is_translucent(style);
    // Each bevel is a quarter arc in 4 steps when opaque, or a single straight chamfer when
    // translucent.
    int steps = translucent ? 1 : 4;
    // Stacked opaque blocks are lifted toward the viewer by their depth offset.
    double lift = translucent ? 0 : 80 * style->depth_offset / get_gl_view_state()->depth_half_range;
    if (!isfinite(lift)) lift = 0;
    for (int i = 0; i < edge_count; ++i) {
        const SlabEdge &edge = edges[i];
        double inset0[2], inset1[2];
        slab_inset(edge.p0, edges, edge_count, m, inset0);
        slab_inset(edge.p1, edges, edge_count, m, inset1);
        double previous_upper[2][3] = {}, previous_lower[2][3] = {}, previous_normal_up[3] = {},
               previous_normal_down[3] = {};
        for (int k = 0; k <= steps; ++k) {
            // At step k, s and c trace a quarter circle. At k = 0 the row lies at the inset points
            // on the top, z = height, with its normal straight up. At k = steps it reaches the
            // outline at height - m with the wall's outward normal. The lower bevel mirrors this
            // from 0 up to m.
            double theta = k * M_PI / (2 * steps), s = sin(theta), c = cos(theta);
            double upper[2][3], lower[2][3];
            const double *ends[2] = {edge.p0, edge.p1}, *insets[2] = {inset0, inset1};
            for (int e = 0; e < 2; ++e) {
                for (int i2 = 0; i2 < 2; ++i2) upper[e][i2] = lower[e][i2] = insets[e][i2] + (ends[e][i2] - insets[e][i2]) * s;
                // The top bevel is raised by lift and the bottom bevel lowered by it.
                upper[e][2] = height - m * (1 - c) + lift;
                lower[e][2] = m * (1 - c) - lift;
            }
            double normal_up[3] = {edge.outward[0] * s, edge.outward[1] * s, c};
            double normal_down[3] = {edge.outward[0] * s, edge.outward[1] * s, -c};
            if (k > 0) {
                // out_up, outward plus up, only orients the faces; the lower one mirrors it in z.
                double out_up[3] = {edge.outward[0] + previous_normal_up[0], edge.outward[1] + previous_normal_up[1],
                                    normal_up[2] + previous_normal_up[2]};
                double out_down[3] = {out_up[0], out_up[1], -out_up[2]};
                // Each step joins the previous row to this one with two triangles above and two
                // below.
                solid_triangle(step, style, 0, GROUP_SIDES, previous_upper[0], previous_upper[1], upper[1], out_up,
                               previous_normal_up, previous_normal_up, normal_up);
                solid_triangle(step, style, 0, GROUP_SIDES, previous_upper[0], upper[1], upper[0], out_up,
                               previous_normal_up, normal_up, normal_up);
                solid_triangle(step, style, 0, GROUP_SIDES, previous_lower[0], previous_lower[1], lower[1], out_down,
                               previous_normal_down, previous_normal_down, normal_down);
                solid_triangle(step, style, 0, GROUP_SIDES, previous_lower[0], lower[1], lower[0], out_down,
                               previous_normal_down, normal_down, normal_down);
            }
            memcpy(previous_upper, upper, sizeof upper);
            memcpy(previous_lower, lower, sizeof lower);
            memcpy(previous_normal_up, normal_up, sizeof normal_up);
            memcpy(previous_normal_down, normal_down, sizeof normal_down);
        }
        double wall_normal[3] = {edge.outward[0], edge.outward[1], 0};
        // The flat wall spans m to height - m, stretched by lift at both ends to meet the moved
        // bevels.
        double a[3] = {edge.p0[0], edge.p0[1], m - lift}, b[3] = {edge.p1[0], edge.p1[1], m - lift};
        double c[3] = {edge.p1[0], edge.p1[1], height - m + lift}, d[3] = {edge.p0[0], edge.p0[1], height - m + lift};
        solid_triangle(step, style, 0, GROUP_WALLS, a, b, c, wall_normal, wall_normal, wall_normal, wall_normal);
        solid_triangle(step, style, 0, GROUP_WALLS, a, c, d, wall_normal, wall_normal, wall_normal, wall_normal);
    }
    int face_group = tangram ? GROUP_TANGRAM_FACES : GROUP_PATTERN_FACES;
    const double down[3] = {0, 0, -1};
    for (int t = 0; t + 6 <= triangle_count; t += 6) {
        const double *v = triangles + t;
        double inset[3][2];
        // Every triangle's corners that lie on outline edges are inset by m; interior corners stay
        // put.
        for (int k = 0; k < 3; ++k) slab_inset(v + 2 * k, edges, edge_count, m, inset[k]);
        // Opaque tops are raised by the same lift as their bevels.
        double top = translucent ? height : height + lift;
        double a[3] = {inset[0][0], inset[0][1], top}, b[3] = {inset[1][0], inset[1][1], top},
               c[3] = {inset[2][0], inset[2][1], top};
        solid_triangle(step, style, 0, face_group, a, b, c, up, up, up, up);
        // Only translucent slabs get a bottom face at z 0, queued with down as its outward
        // direction.
        if (translucent) {
            a[2] = b[2] = c[2] = 0;
            solid_triangle(step, style, 0, face_group, a, b, c, down, up, up, up);
        }
    }
    end_solid();
    return 1;
}

// --- Placed models ---

int draw_gl_placed_model(const Model3D *model, const double *corners, const double *color, double scale,
                         double grow) {
    if (!model || !corners || !color) return 0;
    const Point2D quad[4] = {{corners[0], corners[1]}, {corners[2], corners[3]}, {corners[4], corners[5]},
                             {corners[6], corners[7]}};
    Point3D origin, u, v, w;
    // A hair of height draws the same flat picture with a sound matrix.
    if (scale == 0) scale = MODEL_FLAT_HEIGHT;
    // The four 2D corners give the origin and the axes u, v and w. If placement fails, nothing is
    // drawn and GL is untouched.
    if (!compute_model_placement(quad, &origin, scale, &u, &v, &w, model)) return 0;
    // The front face follows the placed matrices for this model only.
    GLint front_face;
    // The caller's front face is saved here and restored at the end.
    glGetIntegerv(GL_FRONT_FACE, &front_face);
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    glTranslated(origin.x, origin.y, origin.z);
    const double z_axis[3] = {w.x, w.y, w.z}, x_axis[3] = {u.x, u.y, u.z}, y_axis[3] = {v.x, v.y, v.z};
    // The model's axes u, v and w become local x, y and z.
    mult_gl_axes_matrix(z_axis, x_axis, y_axis);
    // Matched after the axes are applied, so a mirroring placement is taken into account.
    match_front_face();
    // A mesh that turns the other way round (an imported one) keeps its
    // outside towards the viewer with the other front face.
    GLint placed_front = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &placed_front);
    const GLenum turned_front = placed_front == GL_CW ? GL_CCW : GL_CW;
    for (unsigned i = 0; i < model->mesh_count; ++i) {
        // A mesh flagged as winding clockwise uses the opposite of the placed front face.
        glFrontFace(model->meshes[i].winds_clockwise ? turned_front : (GLenum)placed_front);
        draw_model_mesh(&model->meshes[i], color, grow);
    }
    // A textured mesh drawn grown leaves its texture on: the solids after
    // this model would be drawn through it.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_NORMALIZE);
    glPopMatrix();
    glFrontFace((GLenum)front_face);
    return 1;
}

int gl_draw_model(const Model3D *model, int corner_count, const double *corners, double scale,
                  const DrawStyle *style) {
    // corners must hold at least eight doubles, four 2D points.
    if (!style || !corners || corner_count < 8) return 0;
    // A model with no face to show (a damaged file) stands as a missing one.
    if (!model3d_has_area(model)) model = get_gl_resource_model(GL_MODEL_NOT_FOUND);
    if (!model) return 0;
    int step = begin_solid(style);
    if (step == SOLID_SKIP) return 0;
    // A copy, so fading the alpha leaves the style unchanged.
    double color[4] = {style->fill_color[0], style->fill_color[1], style->fill_color[2], style->fill_color[3]};
    double grow = 0;
    int pass = get_gl_pass();
    // Pass 1 grows by the pulse factor and pass 2 by 0.8 of the halo width. In pass 3, faint
    // models are faded, while highlighted ones draw unfaded and ungrown.
    if (pass == 1) grow = get_style_pulse_factor(style);
    else if (pass == 2) grow = 0.8 * get_style_halo_width(style);
    else if (style->flags & FLAG_FAINT) color[3] *= get_style_fade_factor(style->flags);
    // end_solid runs even when placement failed, and the placement result is returned.
    int drawn = draw_gl_placed_model(model, corners, color, scale, grow);
    end_solid();
    return drawn;
}

void free_gl_solid_meshes(void) {
    // Releases both sphere caches; later requests rebuild them lazily. The indexed meshes hold
    // their own copied vertices, so the release order does not matter.
    for (int level = 0; level <= GL_SPHERE_MAX_LEVEL; ++level) {
        release_block(g_unit_spheres[level]);
        g_unit_spheres[level] = nullptr;
        g_unit_sphere_counts[level] = 0;
    }
    for (IndexedMesh &mesh : g_indexed_spheres) free_indexed_mesh(&mesh);
}
