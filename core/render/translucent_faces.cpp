// The queue of translucent triangles, its splitting tree and its back-to-front
// drawing (see translucent_faces.h).
#include "core/render/translucent_faces.h"

#include <GL/gl.h>
#include <math.h>
#include <string.h>

#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/document/view_math.h"

// A triangle whose doubled screen area is below this is seen edge-on.
static const double DEGENERATE_CROSS_SQ = 1e-13;
// Vertices closer than this to a plane lie on it.
static const double PLANE_TOLERANCE = 1e-8;
// The order in which groups make the upper planes: slab tops before walls.
static const int GROUP_SWEEPS[] = {0, 1, 3, 2, 4};

static TransparentTriangle g_queue[TRANSPARENT_QUEUE_SIZE];
static int g_queue_count;
static TransparentNode g_pool[TRANSPARENT_POOL_SIZE];
static int g_node_count;
// Work storage of the insertion (pieces waiting, each with the node to start
// from) and of the walk; every piece waiting already holds a pool node.
static int g_pending_node[TRANSPARENT_POOL_SIZE];
static int g_pending_start[TRANSPARENT_POOL_SIZE];
static int g_walk_stack[TRANSPARENT_POOL_SIZE];
// The last node of each coplanar chain, by the chain's first node, so that a
// long chain grows in constant time.
static int g_chain_tail[TRANSPARENT_POOL_SIZE];
// Each node's plane as (normal, offset) beside the pool: a descent reads only
// these and the links, which keeps a long descent within the cache.
static double g_plane[TRANSPARENT_POOL_SIZE][4];
static int g_order[TRANSPARENT_POOL_SIZE];

int clear_transparent_queue(void) {
    g_queue_count = 0;
    return 1;
}

int get_transparent_queue_count(void) { return g_queue_count; }

const TransparentTriangle *get_transparent_queue_entry(int index) {
    return index >= 0 && index < g_queue_count ? &g_queue[index] : nullptr;
}

const TransparentNode *get_transparent_node(int index) {
    return index >= 0 && index < g_node_count ? &g_pool[index] : nullptr;
}

int append_transparent_triangle(const TransparentTriangle *triangle) {
    if (!triangle || g_queue_count >= TRANSPARENT_QUEUE_SIZE) return 0;
    g_queue[g_queue_count++] = *triangle;
    return 1;
}

static void cross_of(const double *v1, const double *v2, const double *v3, double out[3]) {
    double a[3] = {v2[0] - v1[0], v2[1] - v1[1], v2[2] - v1[2]};
    double b[3] = {v3[0] - v1[0], v3[1] - v1[1], v3[2] - v1[2]};
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

static void draw_stencil_only(const double *v1, const double *v2, const double *v3) {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBegin(GL_TRIANGLES);
    glVertex3dv(v1);
    glVertex3dv(v2);
    glVertex3dv(v3);
    glEnd();
    glPopAttrib();
}

static int queue_triangle(const double *n1, const double *v1, const double *v2, const double *v3,
                          const double *n2, const double *n3, const DrawStyle *style, int group, int matte) {
    if (!v1 || !v2 || !v3 || !style) return 0;
    int pass = get_gl_pass();
    if (pass == 2 || pass == 3) draw_stencil_only(v1, v2, v3);
    if (pass == 2) return 0;
    double alpha = style->fill_color[3] * get_style_fade_factor(style->flags) * get_style_blink_factor(style);
    if (!(alpha > 0) || g_queue_count >= TRANSPARENT_QUEUE_SIZE) return 0;

    TransparentTriangle t;
    memset(&t, 0, sizeof t);
    double own[3];
    const double *normals[3] = {n1, n2, n3};
    if (!n2) {
        // The face's own normal, (v3 - v1) x (v2 - v1).
        cross_of(v1, v3, v2, own);
        normals[0] = normals[1] = normals[2] = own;
    } else {
        if (!n1) normals[0] = n2;
        if (!n3) normals[2] = n2;
    }
    const double *vertices[3] = {v1, v2, v3};
    const double *combined = get_view_matrices()->combined;
    for (int i = 0; i < 3; ++i) {
        Point3D p = {vertices[i][0], vertices[i][1], vertices[i][2]};
        // A vertex on the eye plane has no place on the screen.
        if (!mat4_transform_point(combined, &p)) return 0;
        t.vertices[3 * i] = p.x;
        t.vertices[3 * i + 1] = p.y;
        t.vertices[3 * i + 2] = p.z;
        Point3D n = {normals[i][0], normals[i][1], normals[i][2]};
        transform_normal(&n);
        t.normals[3 * i] = n.x;
        t.normals[3 * i + 1] = n.y;
        t.normals[3 * i + 2] = n.z;
    }
    t.color[0] = style->fill_color[0];
    t.color[1] = style->fill_color[1];
    t.color[2] = style->fill_color[2];
    t.color[3] = alpha;
    t.group = group;
    t.matte = matte;
    return append_transparent_triangle(&t);
}

int queue_transparent_triangle(const double *n1, const double *v1, const double *v2, const double *v3,
                               const double *n2, const double *n3, const DrawStyle *style, int group) {
    return queue_triangle(n1, v1, v2, v3, n2, n3, style, group, 0);
}

int queue_matte_transparent_triangle(const double *n1, const double *v1, const double *v2, const double *v3,
                                     const double *n2, const double *n3, const DrawStyle *style, int group) {
    return queue_triangle(n1, v1, v2, v3, n2, n3, style, group, 1);
}

// --- The tree ---

static int is_degenerate(const TransparentTriangle *t, double out_normal[3]) {
    cross_of(t->vertices, t->vertices + 3, t->vertices + 6, out_normal);
    double length_sq = out_normal[0] * out_normal[0] + out_normal[1] * out_normal[1] + out_normal[2] * out_normal[2];
    return !(length_sq >= DEGENERATE_CROSS_SQ) || !isfinite(length_sq);
}

static double signed_distance(const double plane[4], const double *point) {
    return plane[0] * point[0] + plane[1] * point[1] + plane[2] * point[2] + plane[3];
}

static int new_node(const TransparentTriangle *t) {
    if (g_node_count >= TRANSPARENT_POOL_SIZE) return -1;
    TransparentNode &node = g_pool[g_node_count];
    node.triangle = *t;
    node.nearer = node.farther = node.next = -1;
    g_chain_tail[g_node_count] = g_node_count;
    double *plane = g_plane[g_node_count];
    const double *n = t->plane_normal, *origin = t->vertices;
    plane[0] = n[0];
    plane[1] = n[1];
    plane[2] = n[2];
    plane[3] = -(n[0] * origin[0] + n[1] * origin[1] + n[2] * origin[2]);
    return g_node_count++;
}

// Corner k of a piece: a vertex of the triangle or a cut point.
struct PieceCorner {
    double position[3];
    double normal[3];
};

static PieceCorner corner_of(const TransparentTriangle *t, int i) {
    PieceCorner c;
    memcpy(c.position, t->vertices + 3 * i, sizeof c.position);
    memcpy(c.normal, t->normals + 3 * i, sizeof c.normal);
    return c;
}

// The point where the edge a-b meets the plane, by the ratio of the signed
// distances, with the normal interpolated along the edge.
static PieceCorner split_edge_at_plane(const PieceCorner &a, double da, const PieceCorner &b, double db) {
    double s = da / (da - db);
    PieceCorner c;
    for (int i = 0; i < 3; ++i) {
        c.position[i] = a.position[i] + s * (b.position[i] - a.position[i]);
        c.normal[i] = a.normal[i] + s * (b.normal[i] - a.normal[i]);
    }
    return c;
}

static int g_pending_count;

// Queues a piece of the triangle t below the node start; a piece seen edge-on
// or finding the pool full is dropped.
static void push_piece(const TransparentTriangle *t, const PieceCorner &a, const PieceCorner &b,
                       const PieceCorner &c, int start) {
    TransparentTriangle piece = *t;
    const PieceCorner *corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        memcpy(piece.vertices + 3 * i, corners[i]->position, sizeof corners[i]->position);
        memcpy(piece.normals + 3 * i, corners[i]->normal, sizeof corners[i]->normal);
    }
    double n[3];
    if (is_degenerate(&piece, n)) return;
    int index = new_node(&piece);
    if (index < 0) return;
    g_pending_node[g_pending_count] = index;
    g_pending_start[g_pending_count] = start;
    ++g_pending_count;
}

// Links one waiting node into the tree below start, splitting it where it
// crosses a plane; its pieces wait in turn.
static void place_node(int index, int start) {
    int at = start;
    for (;;) {
        TransparentNode &node = g_pool[at];
        const TransparentTriangle *t = &g_pool[index].triangle;
        double d[3];
        int nearer = 0, farther = 0;
        for (int i = 0; i < 3; ++i) {
            d[i] = signed_distance(g_plane[at], t->vertices + 3 * i);
            if (d[i] < -PLANE_TOLERANCE) ++nearer;
            else if (d[i] > PLANE_TOLERANCE) ++farther;
        }
        if (!nearer && !farther) {
            g_pool[g_chain_tail[at]].next = index;
            g_chain_tail[at] = index;
            return;
        }
        if (!nearer || !farther) {
            int &child = farther ? node.farther : node.nearer;
            if (child < 0) {
                child = index;
                return;
            }
            at = child;
            continue;
        }
        // The node index is given up to its pieces (it stays in the pool,
        // unlinked), which wait below this node in their order.
        TransparentTriangle whole = *t;
        PieceCorner v[3] = {corner_of(&whole, 0), corner_of(&whole, 1), corner_of(&whole, 2)};
        int first_pending = g_pending_count;
        if (nearer + farther == 2) {
            int on = fabs(d[0]) <= PLANE_TOLERANCE ? 0 : fabs(d[1]) <= PLANE_TOLERANCE ? 1 : 2;
            int next = (on + 1) % 3, after = (on + 2) % 3;
            PieceCorner cut = split_edge_at_plane(v[next], d[next], v[after], d[after]);
            push_piece(&whole, v[on], v[next], cut, at);
            push_piece(&whole, v[after], v[on], cut, at);
        } else {
            int lone = nearer == 1 ? (d[0] < -PLANE_TOLERANCE ? 0 : d[1] < -PLANE_TOLERANCE ? 1 : 2)
                                   : (d[0] > PLANE_TOLERANCE ? 0 : d[1] > PLANE_TOLERANCE ? 1 : 2);
            int b = (lone + 1) % 3, c = (lone + 2) % 3;
            PieceCorner cut1 = split_edge_at_plane(v[lone], d[lone], v[b], d[b]);
            PieceCorner cut2 = split_edge_at_plane(v[lone], d[lone], v[c], d[c]);
            push_piece(&whole, v[lone], cut1, cut2, at);
            push_piece(&whole, cut1, v[b], v[c], at);
            push_piece(&whole, cut1, v[c], cut2, at);
        }
        // The stack is taken from its end: reverse the new pieces so that
        // they are placed in the order they were cut.
        for (int i = first_pending, j = g_pending_count - 1; i < j; ++i, --j) {
            int node_index = g_pending_node[i];
            g_pending_node[i] = g_pending_node[j];
            g_pending_node[j] = node_index;
        }
        return;
    }
}

static void insert_transparent_triangle(const TransparentTriangle *queued) {
    TransparentTriangle t = *queued;
    double n[3];
    if (is_degenerate(&t, n)) return;
    // The plane's normal points away from the viewer.
    if (n[2] < 0) {
        n[0] = -n[0];
        n[1] = -n[1];
        n[2] = -n[2];
    }
    double length = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i) t.plane_normal[i] = n[i] / length;
    bool first = g_node_count == 0;
    int index = new_node(&t);
    if (index < 0 || first) return;
    g_pending_count = 0;
    g_pending_node[0] = index;
    g_pending_start[0] = 0;
    g_pending_count = 1;
    while (g_pending_count > 0) {
        --g_pending_count;
        place_node(g_pending_node[g_pending_count], g_pending_start[g_pending_count]);
    }
}

int build_transparent_tree(void) {
    g_node_count = 0;
    for (int group : GROUP_SWEEPS)
        for (int i = 0; i < g_queue_count; ++i)
            if (g_queue[i].group == group) insert_transparent_triangle(&g_queue[i]);
    return g_node_count;
}

int order_transparent_faces(int *out_order, int capacity) {
    if (!out_order || capacity <= 0 || g_node_count == 0) return 0;
    int written = 0, depth = 0, at = 0;
    // In order, farther side first: back to front.
    while (at >= 0 || depth > 0) {
        while (at >= 0) {
            g_walk_stack[depth++] = at;
            at = g_pool[at].farther;
        }
        at = g_walk_stack[--depth];
        for (int chain = at; chain >= 0 && written < capacity; chain = g_pool[chain].next) out_order[written++] = chain;
        at = g_pool[at].nearer;
    }
    return written;
}

int draw_transparent_faces(void) {
    if (g_queue_count == 0) return 0;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    build_transparent_tree();
    int count = order_transparent_faces(g_order, TRANSPARENT_POOL_SIZE);

    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    for (int light = 1; light <= 2; ++light) {
        glLightfv(GL_LIGHT0 + light, GL_SPECULAR, black);
        glLightfv(GL_LIGHT0 + light, GL_AMBIENT, black);
    }
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 1.5f);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);

    glBegin(GL_TRIANGLES);
    int matte = 0;
    for (int i = 0; i < count; ++i) {
        const TransparentTriangle &t = g_pool[g_order[i]].triangle;
        // The material may change between glBegin and glEnd.
        if (t.matte != matte) {
            matte = t.matte;
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, matte ? black : white);
        }
        glColor4dv(t.color);
        for (int k = 0; k < 3; ++k) {
            glNormal3dv(t.normals + 3 * k);
            glVertex3dv(t.vertices + 3 * k);
        }
    }
    glEnd();
    glPopAttrib();
    return count;
}
