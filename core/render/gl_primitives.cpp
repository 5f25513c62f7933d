// The flat GL primitives and the textured ribbon that draws every line (see
// gl_primitives.h).
#include "core/render/gl_primitives.h"

#include <GL/gl.h>
#include <math.h>
#include <string.h>

#include "core/base/geometry_types.h"
#include "core/base/core_memory.h"
#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/render/gl_solids.h"

static const double SELECTION_BLUE[3] = {81 / 255.0, 163 / 255.0, 230 / 255.0};
// Below this a turn has no defined mitre and two directions no defined sum.
static const double DEGENERATE = 1e-8;
// A turn with |cross| below this and dot above this is drawn without a join.
static const double NEARLY_STRAIGHT = 0.2;
static const double SQRT_HALF = 0.7071067811865476;
// The line profiles ink only the middle of a ribbon: line_full is at least
// half opaque within 0.5625 h of the centre line. Below this half-width on the
// screen a thin line lying midway between two rows of pixel centres takes
// neither and vanishes; from it on, some pixel always takes half its colour.
static const double MINIMUM_SCREEN_HALF_WIDTH = 0.9;

enum {
    FLAG_PICKED = 0x10,
    FLAG_SELECTED = 0x8,
    FLAG_HALO_WIDE = 0x44021,
    FLAG_HIGHLIGHTED = 0x80220,
    FLAG_LINE_HALO = 0xc4221,
    FLAG_FAINT = 0x182,
    FLAG_TEMPLATE = 0x400,
    FLAG_BLOCKS = 0x3000,
    FLAG_TEXT_ZONE = 0x20000,
    FLAG_PULSE = 0x100000
};

// The first image of each point shape's family, by shape 0..8.
static const int POINT_FAMILY[9] = {
    TEXTURE_POINT_VCL1, TEXTURE_POINT_VCT1, TEXTURE_POINT_VCL1,
    TEXTURE_POINT_DCT1, TEXTURE_POINT_DCL1, TEXTURE_POINT_SQT1,
    TEXTURE_POINT_SQL1, TEXTURE_POINT_DIT1, TEXTURE_POINT_DIL1};

int get_point_texture_slot(int point_shape, int level) {
    if (point_shape < 0 || point_shape > 8) point_shape = 0;
    if (level < 1) level = 1;
    if (level > 3) level = 3;
    return POINT_FAMILY[point_shape] + level - 1;
}

static unsigned int texture_at(const unsigned int *textures, int slot) { return textures ? textures[slot] : 0; }

static int has_halo(const DrawStyle *style, unsigned int bits) {
    return !(style->flags & FLAG_PICKED) && (style->flags & (bits | FLAG_SELECTED));
}

// --- Ribbon geometry ---

struct RibbonPoint {
    double x, y;
};

static int reserve_vertices(RibbonGeometry *g, int needed) {
    if (needed <= g->capacity) return 1;
    RibbonVertex *grown = (RibbonVertex *)reallocate_block(sizeof(RibbonVertex) * (size_t)needed, g->vertices);
    if (!grown) return 0;
    g->vertices = grown;
    g->capacity = needed;
    return 1;
}

static void put(RibbonGeometry *g, RibbonPoint p, double u, double v) {
    RibbonVertex *out = &g->vertices[g->count++];
    out->x = p.x;
    out->y = p.y;
    out->u = u;
    out->v = v;
}

static void triangle(RibbonGeometry *g, RibbonPoint a, double ua, double va, RibbonPoint b, double ub, double vb,
                     RibbonPoint c, double uc, double vc) {
    put(g, a, ua, va);
    put(g, b, ub, vb);
    put(g, c, uc, vc);
}

static RibbonPoint offset(RibbonPoint p, RibbonPoint n, double k) { return RibbonPoint{p.x + k * n.x, p.y + k * n.y}; }

static RibbonPoint unit_or(RibbonPoint v, RibbonPoint fallback) {
    double length = sqrt(v.x * v.x + v.y * v.y);
    if (length <= DEGENERATE) return fallback;
    return RibbonPoint{v.x / length, v.y / length};
}

static double distance(RibbonPoint a, RibbonPoint b) { return hypot(b.x - a.x, b.y - a.y); }

// One segment's body: where its four corners are.
struct RibbonBody {
    RibbonPoint start_left, start_right, end_left, end_right;
};

// The join at p between directions a and b: the ends of the incoming body,
// the start of the outgoing one, and the round wedges and inner fan, emitted
// into the table with u running on from *u.
struct RibbonJoin {
    RibbonPoint rim[5];      // the outer arc, from a's normal to b's
    double rim_v;
    RibbonPoint inner_in, inner_out;
    int round;               // 0: nearly straight, no wedges
};

static RibbonJoin compute_join(RibbonPoint previous, RibbonPoint p, RibbonPoint next, RibbonPoint a, RibbonPoint b,
                               double h, RibbonBody *incoming, RibbonBody *outgoing) {
    RibbonJoin join = {};
    RibbonPoint na = {a.y, -a.x}, nb = {b.y, -b.x};
    double cross = a.x * b.y - a.y * b.x, dot = a.x * b.x + a.y * b.y;
    if (fabs(cross) < NEARLY_STRAIGHT && dot > NEARLY_STRAIGHT) {
        incoming->end_left = outgoing->start_left = offset(p, nb, h);
        incoming->end_right = outgoing->start_right = offset(p, nb, -h);
        return join;
    }
    join.round = 1;
    double side = cross > 0 ? 1 : -1;
    RibbonPoint outer_a = {side * na.x, side * na.y}, outer_b = {side * nb.x, side * nb.y};
    // The inner corner: the mitre point where the two inner edges meet, unless
    // it falls outside either segment or the turn retraces its way (no mitre).
    RibbonPoint plain_in = offset(p, outer_a, -h), plain_out = offset(p, outer_b, -h);
    join.inner_in = plain_in;
    join.inner_out = plain_out;
    if (fabs(cross) >= DEGENERATE) {
        // b - a points into the turn on either side, so the distance along it
        // takes the turn's size and not its sense.
        double k = h / fabs(cross);
        RibbonPoint m = {p.x + k * (b.x - a.x), p.y + k * (b.y - a.y)};
        int behind = (m.x - previous.x) * a.x + (m.y - previous.y) * a.y < 0;
        int beyond = (m.x - next.x) * b.x + (m.y - next.y) * b.y > 0;
        if (!behind && !beyond) join.inner_in = join.inner_out = m;
        else join.inner_out = plain_in;
    }
    RibbonPoint bisector = unit_or(RibbonPoint{outer_a.x + outer_b.x, outer_a.y + outer_b.y}, RibbonPoint{-a.x, -a.y});
    RibbonPoint first = unit_or(RibbonPoint{outer_a.x + bisector.x, outer_a.y + bisector.y}, bisector);
    RibbonPoint second = unit_or(RibbonPoint{bisector.x + outer_b.x, bisector.y + outer_b.y}, bisector);
    join.rim[0] = offset(p, outer_a, h);
    join.rim[1] = offset(p, first, h);
    join.rim[2] = offset(p, bisector, h);
    join.rim[3] = offset(p, second, h);
    join.rim[4] = offset(p, outer_b, h);
    join.rim_v = side > 0 ? 1 : 0;
    if (side > 0) {
        incoming->end_left = join.rim[0];
        incoming->end_right = join.inner_in;
        outgoing->start_left = join.rim[4];
        outgoing->start_right = join.inner_out;
    } else {
        incoming->end_right = join.rim[0];
        incoming->end_left = join.inner_in;
        outgoing->start_right = join.rim[4];
        outgoing->start_left = join.inner_out;
    }
    return join;
}

static void emit_body(RibbonGeometry *g, RibbonPoint p0, RibbonPoint p1, const RibbonBody &body, double u0,
                      double u1) {
    // Left half-strip (v 1 to 0.5), then right (0.5 to 0).
    triangle(g, body.start_left, u0, 1, p0, u0, 0.5, p1, u1, 0.5);
    triangle(g, body.start_left, u0, 1, p1, u1, 0.5, body.end_left, u1, 1);
    triangle(g, p0, u0, 0.5, body.start_right, u0, 0, body.end_right, u1, 0);
    triangle(g, p0, u0, 0.5, body.end_right, u1, 0, p1, u1, 0.5);
}

static double emit_join(RibbonGeometry *g, RibbonPoint p, const RibbonJoin &join, double u, double s) {
    if (!join.round) return u;
    for (int k = 0; k < 4; ++k) {
        double next_u = u - s * distance(join.rim[k], join.rim[k + 1]);
        triangle(g, p, u, 0.5, join.rim[k], u, join.rim_v, join.rim[k + 1], next_u, join.rim_v);
        u = next_u;
    }
    if (join.inner_in.x != join.inner_out.x || join.inner_in.y != join.inner_out.y)
        triangle(g, p, u, 0.5, join.inner_in, u, 1 - join.rim_v, join.inner_out, u, 1 - join.rim_v);
    return u;
}

static void emit_cap(RibbonGeometry *g, RibbonPoint end, RibbonPoint outward, double h, double u) {
    RibbonPoint n = {outward.y, -outward.x};
    RibbonPoint rim[5] = {offset(end, n, h),
                          {end.x + h * SQRT_HALF * (outward.x + n.x), end.y + h * SQRT_HALF * (outward.y + n.y)},
                          offset(end, outward, h),
                          {end.x + h * SQRT_HALF * (outward.x - n.x), end.y + h * SQRT_HALF * (outward.y - n.y)},
                          offset(end, n, -h)};
    for (int k = 0; k < 4; ++k) triangle(g, end, u, 0.5, rim[k], u, 1, rim[k + 1], u, 1);
}

int compute_ribbon_geometry(RibbonGeometry *g, int double_count, const double *points, double h, double c) {
    if (!g) return 0;
    g->count = 0;
    if (!points || double_count < 4) return points || double_count <= 0 ? 1 : 0;
    if (!(h > 0) || !isfinite(h) || !isfinite(c)) return 1;
    int n = double_count / 2;
    // Distinct points go first into the table's own storage, after the room
    // for the triangles, so that a frame's ribbons reuse one block.
    int segments = n, needed = segments * 12 + segments * 15 + 24;
    int point_room = (int)((sizeof(RibbonPoint) * (size_t)n + sizeof(RibbonVertex) - 1) / sizeof(RibbonVertex));
    if (!reserve_vertices(g, needed + point_room)) return 0;
    RibbonPoint *p = (RibbonPoint *)(g->vertices + needed);
    int m = 0;
    for (int i = 0; i < n; ++i) {
        double x = points[2 * i], y = points[2 * i + 1];
        if (!isfinite(x) || !isfinite(y)) return 1;
        if (m > 0 && p[m - 1].x == x && p[m - 1].y == y) continue;
        p[m].x = x;
        p[m].y = y;
        ++m;
    }
    if (m < 2) return 1;
    int closed = m >= 3 && p[m - 1].x == p[0].x && p[m - 1].y == p[0].y;
    if (closed) --m;  // the points of the cycle, each once
    int segment_count = closed ? m : m - 1;
    double s = 0.5 / h;
    RibbonPoint first_dir = {0, 0};
    RibbonBody previous_body = {}, body = {};
    // Each segment's body is emitted once the join at its end is known.
    double u = c;
    RibbonBody first_body = {};
    RibbonJoin closing = {};
    for (int i = 0; i < segment_count; ++i) {
        RibbonPoint p0 = p[i], p1 = p[(i + 1) % m];
        RibbonPoint d = unit_or(RibbonPoint{p1.x - p0.x, p1.y - p0.y}, RibbonPoint{1, 0});
        RibbonPoint nd = {d.y, -d.x};
        body.start_left = offset(p0, nd, h);
        body.start_right = offset(p0, nd, -h);
        body.end_left = offset(p1, nd, h);
        body.end_right = offset(p1, nd, -h);
        if (i == 0) first_dir = d;
        if (i > 0) {
            RibbonPoint prev_p = p[i - 1];
            RibbonPoint a = unit_or(RibbonPoint{p0.x - prev_p.x, p0.y - prev_p.y}, RibbonPoint{1, 0});
            RibbonJoin join = compute_join(prev_p, p0, p1, a, d, h, &previous_body, &body);
            double length = distance(prev_p, p0);
            double u_end = u - s * length;
            emit_body(g, prev_p, p0, previous_body, u, u_end);
            u = emit_join(g, p0, join, u_end, s);
        }
        if (i == 0) first_body = body;
        previous_body = body;
    }
    RibbonPoint last_start = p[segment_count - 1], last_end = p[segment_count % m];
    if (closed) {
        // The join at the first point, between the last segment and the
        // first, moves the last body's end and the first body's start.
        RibbonPoint a = unit_or(RibbonPoint{last_end.x - last_start.x, last_end.y - last_start.y}, RibbonPoint{1, 0});
        RibbonBody start_copy = first_body;
        closing = compute_join(last_start, p[0], p[1 % m], a, first_dir, h, &previous_body, &start_copy);
        // The first body was emitted first, its start corners at fixed places.
        RibbonVertex *v = g->vertices;
        v[0].x = v[3].x = start_copy.start_left.x;
        v[0].y = v[3].y = start_copy.start_left.y;
        v[7].x = start_copy.start_right.x;
        v[7].y = start_copy.start_right.y;
        double u_end = u - s * distance(last_start, last_end);
        emit_body(g, last_start, last_end, previous_body, u, u_end);
        emit_join(g, last_end, closing, u_end, s);
        return 1;
    }
    double u_end = u - s * distance(last_start, last_end);
    emit_body(g, last_start, last_end, previous_body, u, u_end);
    if (m == 2) {
        RibbonPoint d = first_dir;
        emit_cap(g, p[0], RibbonPoint{-d.x, -d.y}, h, c);
        emit_cap(g, p[1], d, h, u_end);
    }
    return 1;
}

void free_ribbon_geometry(RibbonGeometry *geometry) {
    if (!geometry) return;
    release_block(geometry->vertices);
    geometry->vertices = nullptr;
    geometry->count = geometry->capacity = 0;
}

// --- Emitting routines ---

void emit_gl_textured_quad(double x0, double y0, double x1, double y1, double s0, double t0, double s1, double t1) {
    glBegin(GL_QUADS);
    glTexCoord2d(s0, t0);
    glVertex2d(x0, y0);
    glTexCoord2d(s1, t0);
    glVertex2d(x1, y0);
    glTexCoord2d(s1, t1);
    glVertex2d(x1, y1);
    glTexCoord2d(s0, t1);
    glVertex2d(x0, y1);
    glEnd();
}

void emit_gl_rect_vertices(double x0, double y0, double x1, double y1) {
    glVertex2d(x0, y0);
    glVertex2d(x1, y0);
    glVertex2d(x1, y1);
    glVertex2d(x0, y1);
}

void emit_gl_flat_triangle(const double *a, const double *b, const double *c) {
    double e1[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]}, e2[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    double length = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > DEGENERATE) glNormal3d(n[0] / length, n[1] / length, n[2] / length);
    glVertex3dv(a);
    glVertex3dv(b);
    glVertex3dv(c);
}

void emit_gl_corner_quad(double dx, double dy, double s0, double t0, double s1, double t1, const double *corners) {
    glTexCoord2d(s0, t0);
    glVertex2d(corners[6] + dx, corners[7] + dy);
    glTexCoord2d(s1, t0);
    glVertex2d(corners[4] + dx, corners[5] + dy);
    glTexCoord2d(s1, t1);
    glVertex2d(corners[2] + dx, corners[3] + dy);
    glTexCoord2d(s0, t1);
    glVertex2d(corners[0] + dx, corners[1] + dy);
}

// --- Ribbon drawing ---

// One table and one point buffer for every ribbon of the process: the GUI
// thread draws one ribbon at a time.
static RibbonGeometry g_ribbon;
static double *g_mapped;
static int g_mapped_capacity;

static void push_identity_model_view(void) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

static void pop_model_view(void) {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

static int map_to_overlay(double x, double y, double *out_x, double *out_y) {
    Point2D in = {x, y}, out = {0, 0};
    if (!map_page_point_to_overlay(&in, &out)) return 0;
    *out_x = out.x;
    *out_y = out.y;
    return 1;
}

int draw_gl_ribbon(int double_count, const double *points, unsigned int texture, int screen_mode, double h,
                   double c) {
    if (!points || double_count < 4) return 0;
    const double *source = points;
    if (screen_mode) {
        if (double_count > g_mapped_capacity) {
            double *grown = (double *)reallocate_block(sizeof(double) * (size_t)double_count, g_mapped);
            if (!grown) return 0;
            g_mapped = grown;
            g_mapped_capacity = double_count;
        }
        for (int i = 0; i + 1 < double_count; i += 2)
            if (!map_to_overlay(points[i], points[i + 1], &g_mapped[i], &g_mapped[i + 1])) return 0;
        source = g_mapped;
    }
    // Drawing units are zoom pixels on the screen (overlay units, and page
    // units seen from above).
    const double zoom = get_gl_view_state()->zoom;
    if (h > 0 && zoom > 0 && h < MINIMUM_SCREEN_HALF_WIDTH / zoom) h = MINIMUM_SCREEN_HALF_WIDTH / zoom;
    if (!compute_ribbon_geometry(&g_ribbon, double_count, source, h, c) || g_ribbon.count == 0) return 0;
    if (screen_mode) push_identity_model_view();
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < g_ribbon.count; ++i) {
        const RibbonVertex &v = g_ribbon.vertices[i];
        glTexCoord2d(v.u, v.v);
        glVertex2d(v.x, v.y);
    }
    glEnd();
    if (screen_mode) pop_model_view();
    return 1;
}

int draw_gl_rect_outline(unsigned int texture, int screen_mode, double x, double y, double width, double height,
                         double h, double c) {
    const double corners[10] = {x, y, x + width, y, x + width, y + height, x, y + height, x, y};
    glEnable(GL_TEXTURE_2D);
    int drawn = draw_gl_ribbon(10, corners, texture, screen_mode, h, c);
    glDisable(GL_TEXTURE_2D);
    return drawn;
}

int draw_gl_fill_rect(double x, double y, double width, double height, const double *color) {
    if (!color) return 0;
    glColor4dv(color);
    glBegin(GL_QUADS);
    emit_gl_rect_vertices(x, y, x + width, y + height);
    glEnd();
    return 1;
}

int draw_gl_texture_quad(double x, double y, double width, double height, double s_extent, double t_extent,
                         unsigned int flags, double opacity, unsigned int texture) {
    double zoom = get_gl_view_state()->zoom;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4d(1, 1, 1, opacity * get_style_fade_factor(flags));
    emit_gl_textured_quad(x, y, x + width / zoom, y + height / zoom, 0, 0, s_extent, t_extent);
    glDisable(GL_TEXTURE_2D);
    return 1;
}

// --- Styled lines ---

static void set_color(const double *rgb, double alpha) { glColor4d(rgb[0], rgb[1], rgb[2], alpha); }

static int draw_styled_polyline(int double_count, const double *points, const DrawStyle *style,
                                const unsigned int *textures, int screen_mode) {
    if (!points || !style) return 0;
    double e = get_style_fade_factor(style->flags);
    double f = 0.7 * style->pen_size;
    if (style->flags & FLAG_PULSE) f *= 1 + get_style_pulse_factor(style);
    if ((style->flags & FLAG_BLOCKS) && style->filled) return 0;
    glEnable(GL_TEXTURE_2D);
    if (has_halo(style, FLAG_LINE_HALO)) {
        set_color(SELECTION_BLUE, 0.8 * e);
        draw_gl_ribbon(double_count, points, texture_at(textures, TEXTURE_LINE_CRAPO), screen_mode,
                       get_style_halo_width(style) + f, 0);
        glColor4d(1, 1, 1, 1);
        draw_gl_ribbon(double_count, points, texture_at(textures, TEXTURE_LINE_FULL), screen_mode, f + 1, 0);
    }
    set_color(style->pen_color, style->pen_color[3] * get_style_blink_factor(style) * e);
    draw_gl_ribbon(double_count, points, texture_at(textures, TEXTURE_LINE_FULL), screen_mode, f, 0);
    glDisable(GL_TEXTURE_2D);
    return 1;
}

int gl_draw_segment_mode(double x1, double y1, double x2, double y2, const DrawStyle *style,
                         const unsigned int *textures, int screen_mode) {
    const double points[4] = {x1, y1, x2, y2};
    return draw_styled_polyline(4, points, style, textures, screen_mode);
}

int gl_draw_segment(double x1, double y1, double x2, double y2, const DrawStyle *style,
                    const unsigned int *textures) {
    if (get_gl_pass() != 0) return 0;
    return gl_draw_segment_mode(x1, y1, x2, y2, style, textures, 1);
}

int gl_draw_polyline(int double_count, const double *points, const DrawStyle *style, const unsigned int *textures) {
    if (get_gl_pass() != 0) return 0;
    return draw_styled_polyline(double_count, points, style, textures, 1);
}

int gl_draw_overlay_segment(double x1, double y1, double x2, double y2, const DrawStyle *style,
                            const unsigned int *textures) {
    if (get_gl_pass() != 4) return 0;
    return gl_draw_segment_mode(x1, y1, x2, y2, style, textures, 0);
}

// --- Points ---

static void emit_sprite(double qx, double qy, double c, unsigned int texture) {
    const GlViewState *view = get_gl_view_state();
    double m00 = cos(view->azimuth), m01 = -sin(view->azimuth), e = 0.5 + 0.5 * sin(view->elevation);
    double ux = c * m01, uy = c * e * m00, wx = c * m00, wy = -c * e * m01;
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(qx - ux - wx, qy - uy - wy);
    glTexCoord2d(1, 0);
    glVertex2d(qx + ux - wx, qy + uy - wy);
    glTexCoord2d(1, 1);
    glVertex2d(qx + ux + wx, qy + uy + wy);
    glTexCoord2d(0, 1);
    glVertex2d(qx - ux + wx, qy - uy + wy);
    glEnd();
}

static int draw_point_sprite(double x, double y, const DrawStyle *style, const unsigned int *textures,
                             int screen_mode) {
    if (!style) return 0;
    double qx = x, qy = y;
    if (screen_mode && !map_to_overlay(x, y, &qx, &qy)) return 0;
    double grow = style->flags & FLAG_PULSE ? 1 + 0.5 * get_style_pulse_factor(style) : 1;
    if (screen_mode) push_identity_model_view();
    glEnable(GL_TEXTURE_2D);
    if (has_halo(style, FLAG_HIGHLIGHTED | FLAG_HALO_WIDE)) {
        double half = (style->flags & FLAG_HALO_WIDE) && (style->flags & FLAG_HIGHLIGHTED) ? 11 : 10;
        double t = get_gl_view_state()->phase;
        set_color(SELECTION_BLUE, style->flags & FLAG_HIGHLIGHTED ? (0.8 * t + 0.2) * 0.8 : 0.8);
        emit_sprite(qx, qy, half * grow, texture_at(textures, get_point_texture_slot(style->point_shape, 3)));
        glColor4d(1, 1, 1, 1);
        emit_sprite(qx, qy, 10 * grow, texture_at(textures, get_point_texture_slot(style->point_shape, 2)));
    }
    set_color(style->pen_color,
              style->pen_color[3] * get_style_blink_factor(style) * get_style_fade_factor(style->flags));
    emit_sprite(qx, qy, 10 * grow, texture_at(textures, get_point_texture_slot(style->point_shape, 1)));
    glDisable(GL_TEXTURE_2D);
    if (screen_mode) pop_model_view();
    return 1;
}

int gl_draw_point(double x, double y, const DrawStyle *style, const unsigned int *textures) {
    if (get_gl_pass() != 0) return 0;
    return draw_point_sprite(x, y, style, textures, 1);
}

int gl_draw_overlay_point(double x, double y, const DrawStyle *style, const unsigned int *textures) {
    if (get_gl_pass() != 4) return 0;
    return draw_point_sprite(x, y, style, textures, 0);
}

// --- Arrows ---

int draw_gl_arrow_head(double tail_x, double tail_y, double head_x, double head_y, double p) {
    double tx, ty, hx, hy;
    if (!map_to_overlay(tail_x, tail_y, &tx, &ty) || !map_to_overlay(head_x, head_y, &hx, &hy)) return 0;
    double length = hypot(hx - tx, hy - ty);
    if (!(length >= DEGENERATE) || !isfinite(length)) return 0;
    double rx = 4 * p * (hx - tx) / length, ry = 4 * p * (hy - ty) / length;
    double nx = ry, ny = -rx;
    push_identity_model_view();
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(hx - 2 * rx - nx, hy - 2 * ry - ny);
    glTexCoord2d(1, 0);
    glVertex2d(hx - nx, hy - ny);
    glTexCoord2d(1, 1);
    glVertex2d(hx + nx, hy + ny);
    glTexCoord2d(0, 1);
    glVertex2d(hx - 2 * rx + nx, hy - 2 * ry + ny);
    glEnd();
    pop_model_view();
    return 1;
}

int gl_draw_arrow(double x1, double y1, double x2, double y2, const DrawStyle *style, const unsigned int *textures) {
    if (!style || get_gl_pass() != 0 || (style->flags & FLAG_BLOCKS)) return 0;
    const double points[4] = {x1, y1, x2, y2};
    double e = get_style_fade_factor(style->flags), p = 0.7 * style->pen_size;
    double t = get_gl_view_state()->phase;
    glEnable(GL_TEXTURE_2D);
    if (has_halo(style, FLAG_LINE_HALO)) {
        set_color(SELECTION_BLUE, 0.8 * e);
        draw_gl_ribbon(4, points, texture_at(textures, TEXTURE_LINE_CRAPO), 1, get_style_halo_width(style) + p,
                       t);
        glBindTexture(GL_TEXTURE_2D, texture_at(textures, TEXTURE_ARROW_BLURRED));
        draw_gl_arrow_head(x1, y1, x2, y2, p);
        glColor4d(1, 1, 1, 1);
        draw_gl_ribbon(4, points, texture_at(textures, TEXTURE_LINE_FULL), 1, p + 1, t);
        glBindTexture(GL_TEXTURE_2D, texture_at(textures, TEXTURE_ARROW_CRAPO));
        draw_gl_arrow_head(x1, y1, x2, y2, p);
    }
    set_color(style->pen_color, style->pen_color[3] * get_style_blink_factor(style) * e);
    draw_gl_ribbon(4, points, texture_at(textures, TEXTURE_LINE_FULL), 1, p, t);
    glBindTexture(GL_TEXTURE_2D, texture_at(textures, TEXTURE_ARROW));
    draw_gl_arrow_head(x1, y1, x2, y2, p);
    glDisable(GL_TEXTURE_2D);
    return 1;
}

// --- Fills ---

// Fills cut to the page keep this much (page pixels) beyond its edges.
static const double PAGE_FILL_MARGIN = 4;
// A fill corner farther than this (page pixels) beyond the page loses whole
// pixels in GL's single precision: its triangle is cut to the page first.
static const double FILL_PRECISE_REACH = 1e4;

// Cuts the polygon (x, y pairs, count corners) to the side of the line
// coordinate axis = limit that keep (sign > 0: at or above); the count kept.
static int clip_polygon_side(const double *in, int count, int axis, double limit, double sign, double *out) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const double *a = in + 2 * i, *b = in + 2 * ((i + 1) % count);
        const double da = sign * (a[axis] - limit), db = sign * (b[axis] - limit);
        if (da >= 0) {
            out[2 * kept] = a[0];
            out[2 * kept + 1] = a[1];
            ++kept;
        }
        if ((da >= 0) != (db >= 0)) {
            const double t = da / (da - db);
            out[2 * kept] = a[0] + t * (b[0] - a[0]);
            out[2 * kept + 1] = a[1] + t * (b[1] - a[1]);
            ++kept;
        }
    }
    return kept;
}

// One fill triangle shifted by (dx, dy); one reaching far beyond the page is
// drawn as its part on the page, where GL keeps it exact (what lies beyond
// the page is covered by the background anyway).
static void emit_fill_triangle(const double *corners, double dx, double dy) {
    const GlViewState *view = get_gl_view_state();
    double polygon[2][2 * 8];
    int count = 3;
    int far = 0;
    for (int k = 0; k < 3; ++k) {
        polygon[0][2 * k] = corners[2 * k] + dx;
        polygon[0][2 * k + 1] = corners[2 * k + 1] + dy;
        far |= !(fabs(polygon[0][2 * k] - view->page_width / 2) <= view->page_width / 2 + FILL_PRECISE_REACH &&
                 fabs(polygon[0][2 * k + 1] - view->page_height / 2) <= view->page_height / 2 + FILL_PRECISE_REACH);
    }
    int current = 0;
    if (far) {
        const double sides[4][3] = {{0, -PAGE_FILL_MARGIN, 1},
                                    {0, view->page_width + PAGE_FILL_MARGIN, -1},
                                    {1, -PAGE_FILL_MARGIN, 1},
                                    {1, view->page_height + PAGE_FILL_MARGIN, -1}};
        for (const double *side : sides) {
            if (count < 3) return;
            count = clip_polygon_side(polygon[current], count, (int)side[0], side[1], side[2], polygon[1 - current]);
            current = 1 - current;
        }
        if (count < 3) return;
    }
    const double *p = polygon[current];
    for (int k = 1; k + 1 < count; ++k) {
        glVertex3d(p[0], p[1], 0);
        glVertex3d(p[2 * k], p[2 * k + 1], 0);
        glVertex3d(p[2 * k + 2], p[2 * k + 3], 0);
    }
}

int gl_draw_polygon(int edge_count, const double *edges, int triangle_count, const double *triangles,
                    int flag_count, const int *edge_flags, const DrawStyle *style, const unsigned int *textures) {
    (void)edge_count;
    (void)edges;
    (void)textures;
    if (!style) return 0;
    int pass = get_gl_pass();
    if (pass != 0) {
        if (!(style->flags & FLAG_BLOCKS)) return 0;
        return draw_gl_block_slab(triangle_count, triangles, flag_count, edge_flags, style);
    }
    if (!triangles || triangle_count < 6) return 0;
    int count = triangle_count / 6 * 6;
    if (style->flags & FLAG_TEMPLATE) {
        glColor4d(0.6, 0.4, 0.4, 1.0);
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < count; i += 6) emit_fill_triangle(triangles + i, 4, 4);
        glEnd();
    }
    if (!(style->flags & FLAG_BLOCKS)) {
        set_color(style->fill_color, style->fill_color[3] * get_style_fade_factor(style->flags) *
                                         get_style_blink_factor(style));
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < count; i += 6) emit_fill_triangle(triangles + i, 0, 0);
        glEnd();
    }
    glNormal3d(0, 0, 1);
    return 1;
}

// How far (screen pixels) a chord of a disc's rim may lie inside the rim:
// closer than the core's own flattening of the circle's line, so that the
// fill meets the line (a perspective can magnify the page up to twice).
static const double DISC_CHORD_TOLERANCE = 0.25;
// A page drawn at the largest zoom is far below this many steps of rim.
static const int DISC_RIM_STEPS_MAX = 16384;

// The angles (from, from + span) of the part of the rim that faces the page:
// the whole turn when the centre lies on the page, else the directions from
// the centre to the page's corners, which a convex page keeps within a
// half turn.
static void disc_rim_facing_page(double x, double y, const GlViewState *view, double *from, double *span) {
    const double x0 = -PAGE_FILL_MARGIN, y0 = -PAGE_FILL_MARGIN;
    const double x1 = view->page_width + PAGE_FILL_MARGIN, y1 = view->page_height + PAGE_FILL_MARGIN;
    *from = 0;
    *span = 2 * M_PI;
    if (x >= x0 && x <= x1 && y >= y0 && y <= y1) return;
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const double towards = atan2((y0 + y1) / 2 - y, (x0 + x1) / 2 - x);
    double low = 0, high = 0;
    for (const double *corner : corners) {
        const double turn = remainder(atan2(corner[1] - y, corner[0] - x) - towards, 2 * M_PI);
        low = fmin(low, turn);
        high = fmax(high, turn);
    }
    *from = towards + low;
    *span = high - low;
}

// The ring of a disc larger on the screen than its 64 sides can follow: steps
// short enough for the tolerance, over the part of the rim that faces the
// page; a fan from the centre, cut to the page. 0 when the ring of 64 serves.
static int draw_fine_disc(double x, double y, double radius) {
    const GlViewState *view = get_gl_view_state();
    const double on_screen = radius * view->zoom;
    if (!(on_screen > DISC_CHORD_TOLERANCE)) return 0;
    const double step = 2 * acos(1 - DISC_CHORD_TOLERANCE / on_screen);
    if (step >= M_PI / 32) return 0;
    double from = 0, span = 0;
    disc_rim_facing_page(x, y, view, &from, &span);
    const double needed = ceil(span / step);
    const int steps = needed < 1 ? 1 : needed > DISC_RIM_STEPS_MAX ? DISC_RIM_STEPS_MAX : (int)needed;
    glBegin(GL_TRIANGLES);
    double previous_x = x + radius * cos(from), previous_y = y + radius * sin(from);
    for (int k = 1; k <= steps; ++k) {
        const double angle = from + span * k / steps;
        const double next_x = x + radius * cos(angle), next_y = y + radius * sin(angle);
        const double corners[6] = {x, y, previous_x, previous_y, next_x, next_y};
        emit_fill_triangle(corners, 0, 0);
        previous_x = next_x;
        previous_y = next_y;
    }
    glEnd();
    return 1;
}

int gl_draw_disc(double x, double y, double radius, const DrawStyle *style) {
    if (!style || get_gl_pass() != 0) return 0;
    if (!isfinite(x) || !isfinite(y) || !isfinite(radius)) return 0;
    set_color(style->fill_color, style->fill_color[3] * get_style_blink_factor(style) *
                                     get_style_fade_factor(style->flags));
    if (draw_fine_disc(x, y, radius)) {
        glNormal3d(0, 0, 1);
        return 1;
    }
    // The ring by octants: the first octant's eight steps mirrored and turned.
    double ring[65][2];
    for (int k = 0; k <= 8; ++k) {
        double angle = k * M_PI / 32, c = cos(angle) * radius, s = sin(angle) * radius;
        const double images[8][2] = {{c, s}, {s, c}, {-s, c}, {-c, s}, {-c, -s}, {-s, -c}, {s, -c}, {c, -s}};
        for (int octant = 0; octant < 8; ++octant) {
            // Even octants run forward from their start, odd ones backward
            // from their end.
            int index = octant % 2 == 0 ? octant * 8 + k : octant * 8 + 8 - k;
            ring[index][0] = x + images[octant][0];
            ring[index][1] = y + images[octant][1];
        }
    }
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < 64; ++k) {
        glVertex3d(x, y, 0);
        glVertex3d(ring[k][0], ring[k][1], 0);
        glVertex3d(ring[k + 1][0], ring[k + 1][1], 0);
    }
    glEnd();
    glNormal3d(0, 0, 1);
    return 1;
}

// --- Images and halos ---

int draw_gl_image_quad(unsigned int texture, unsigned int glow_texture, int corner_count, const double *corners,
                       const DrawStyle *style, double s0, double t0, double s1, double t1,
                       const unsigned int *textures) {
    if (!texture || !style || !corners || corner_count < 8 || get_gl_pass() != 0) return 0;
    double fade = get_style_fade_factor(style->flags), blink = get_style_blink_factor(style);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    if (has_halo(style, FLAG_LINE_HALO) && glow_texture) {
        double w = get_style_halo_width(style);
        set_color(SELECTION_BLUE, fade * blink);
        if (style->filled) {
            const double outline[10] = {corners[0], corners[1], corners[2], corners[3], corners[4],
                                        corners[5], corners[6], corners[7], corners[0], corners[1]};
            draw_gl_ribbon(10, outline, texture_at(textures, TEXTURE_LINE_CRAPO), 1, w,
                           get_gl_view_state()->phase);
        } else {
            const double d = 1.2 * w, g = SQRT_HALF * d;
            const double shifts[8][2] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {g, g}, {g, -g}, {-g, g}, {-g, -g}};
            glBindTexture(GL_TEXTURE_2D, glow_texture);
            glBegin(GL_QUADS);
            for (const double *shift : shifts) emit_gl_corner_quad(shift[0], shift[1], s0, t0, s1, t1, corners);
            glEnd();
        }
    }
    if (style->filled) {
        glDisable(GL_TEXTURE_2D);
        set_color(style->fill_color, style->fill_color[3] * blink);
        glBegin(GL_QUADS);
        emit_gl_corner_quad(0, 0, s0, t0, s1, t1, corners);
        glEnd();
        glEnable(GL_TEXTURE_2D);
    }
    glColor4d(1, 1, 1, fade * blink);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    emit_gl_corner_quad(0, 0, s0, t0, s1, t1, corners);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    return 1;
}

int gl_draw_hint_image(const char *hint_key, int corner_count, const double *corners, const DrawStyle *style,
                       const unsigned int *textures) {
    if (!hint_key || strcmp(hint_key, "hint_view_object_rotation_axis") != 0) return 0;
    return draw_gl_image_quad(texture_at(textures, TEXTURE_HINT_ROTATION_AXIS), 0, corner_count, corners,
                              style, 0, 0, 1, 1, textures);
}

int draw_gl_halo_rect(double x, double y, double width, double height, const DrawStyle *style,
                      const unsigned int *textures) {
    if (!style) return 0;
    if (!has_halo(style, FLAG_HIGHLIGHTED | FLAG_HALO_WIDE) && !(style->flags & FLAG_FAINT)) return 0;
    double extra = (style->flags & FLAG_HALO_WIDE) && (style->flags & FLAG_HIGHLIGHTED) ? 5.25 : 3.15;
    if (style->flags & FLAG_HIGHLIGHTED) extra *= 0.4 * get_gl_view_state()->phase + 0.6;
    double l = style->pen_size / 2.0 + extra;
    double zoom = get_gl_view_state()->zoom;
    width /= zoom;
    height /= zoom;
    if (style->flags & FLAG_TEXT_ZONE) {
        x -= 2;
        y -= 2;
        width += 4;
        height += 4;
    }
    set_color(SELECTION_BLUE, 0.8 * get_style_fade_factor(style->flags));
    draw_gl_rect_outline(texture_at(textures, TEXTURE_LINE_CRAPO), 0, x - l / 2, y - l / 2, width + l,
                         height + l, l / 2, 0);
    glColor4d(1, 1, 1, 1);
    double b = style->pen_size / 2.0 + 1;
    draw_gl_rect_outline(texture_at(textures, TEXTURE_LINE_FULL), 0, x - b / 2, y - b / 2, width + b,
                         height + b, b / 2, 0);
    return 1;
}

int gl_draw_bevel_frame(double x, double y, double width, double height, const DrawStyle *style) {
    if (!style || get_gl_pass() != 4 || !(style->flags & FLAG_TEXT_ZONE)) return 0;
    // Outer and inner corners, 2 units either side of the box's edges.
    double x0 = x - 2, x1 = x + 2, x2 = x + width - 2, x3 = x + width + 2;
    double y0 = y + 2, y1 = y - 2, y2 = y - height + 2, y3 = y - height - 2;
    glBegin(GL_QUADS);
    glColor4d(0.9, 0.9, 0.9, 1);
    // Along the edge at y, then along the edge at x + width.
    glVertex2d(x0, y0), glVertex2d(x3, y0), glVertex2d(x2, y1), glVertex2d(x1, y1);
    glVertex2d(x3, y0), glVertex2d(x3, y3), glVertex2d(x2, y2), glVertex2d(x2, y1);
    glColor4d(0.5, 0.5, 0.5, 1);
    // Along the edge at y - height, then along the edge at x.
    glVertex2d(x3, y3), glVertex2d(x0, y3), glVertex2d(x1, y2), glVertex2d(x2, y2);
    glVertex2d(x0, y3), glVertex2d(x0, y0), glVertex2d(x1, y1), glVertex2d(x1, y2);
    glEnd();
    return 1;
}
