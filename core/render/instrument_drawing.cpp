// The virtual instruments (see instrument_drawing.h).
#include "core/render/instrument_drawing.h"

#include <GL/gl.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/render/gl_primitives.h"
#include "core/render/gl_solids.h"
#include "core/document/model3d.h"
#include "core/document/model_placement.h"
#include "core/render/model_drawing.h"
#include "core/render/translucent_faces.h"
#include "core/document/view_math.h"

// One tick falls every PIXELS_PER_CM / 10 = 3.78 units along the ruler.
static const double PIXELS_PER_CM = 37.8;
// 2^53: the tick numbers are counted in doubles, exact up to here.
static const double MAX_TICK_NUMBER = 9007199254740992.0;
// Vectors no longer than this count as zero in unit3 and queue_model_transparent.
static const double SHORTEST_AXIS = 1e-12;
// Applied on all three axes of every compass part, except the bar's length axis, which keeps 1.
static const double COMPASS_PART_SCALE = 0.7;
// The bar starts this far below the root, besides the upper segment.
static const double COMPASS_BAR_OFFSET = 36.4;
// The translucent instruments go with the caps of the solids.
static const int INSTRUMENT_GROUP = 3;

// A null pointer counts as not finite, so callers need no separate null check.
static int finite2(const double *p) { return p && isfinite(p[0]) && isfinite(p[1]); }

// --- Compass pose ---

static void set2(double *out, double a, double b) {
    out[0] = a;
    out[1] = b;
}

// The wide pose: needle leg, head and upper segment on one line from the
// needle point, the knee the apex over the opening.
static void wide_pose(double r, CompassPose *pose) {
    // The knee is the apex of a triangle with sides e (needle to pencil), s (needle to knee) and
    // l3 (knee to pencil); ks is its foot by the law of cosines, and the product below is 16 times
    // the area squared, so the height is sqrt(product) / (2e).
    const double l1 = COMPASS_NEEDLE_LEG, o = COMPASS_HEAD, l3 = COMPASS_LOWER_SEGMENT;
    const double s = l1 + o + COMPASS_UPPER_SEGMENT;
    // Openings beyond COMPASS_GREATEST_OPENING are posed as the greatest opening.
    double e = r < COMPASS_GREATEST_OPENING ? r : COMPASS_GREATEST_OPENING;
    double ks = (e * e + s * s - l3 * l3) / (2 * e);
    double area = (l3 + e + s) * (s + l3 - e) * (e + s - l3) * (l3 + e - s);
    // At the greatest opening the triangle is flat: rounding may make the
    // product a hair negative.
    double kz = area > 0 ? sqrt(area) / (2 * e) : 0;
    double k = sqrt(ks * ks + kz * kz);
    pose->kind = COMPASS_WIDE;
    set2(pose->knee, ks, kz);
    // The hinge and the root lie on the line from the needle to the knee, at distances l1 and l1 +
    // o; k is that line's length and is used to scale it.
    set2(pose->hinge, l1 * ks / k, l1 * kz / k);
    set2(pose->root, (l1 + o) * ks / k, (l1 + o) * kz / k);
}

// The bent pose with the knee held at its greatest reach; 0 when the legs
// cannot meet it (the larger root in cos alpha is no cosine).
static int bent_pose(double r, CompassPose *pose) {
    // The knee is held at (r - KNEE_REACH, KNEE_HEIGHT). In a frame along the head, the knee sits
    // at W = ((l1+l2)cos a + o, (l1-l2)sin a); expanding |W|^2 = |K|^2 gives a cos^2 + b cos + c =
    // 0 with these coefficients.
    const double l1 = COMPASS_NEEDLE_LEG, l2 = COMPASS_UPPER_SEGMENT, o = COMPASS_HEAD;
    const double ks = r - COMPASS_KNEE_REACH, kz = COMPASS_KNEE_HEIGHT;
    const double a = 4 * l1 * l2, b = 2 * (l1 + l2) * o, c = o * o + (l1 - l2) * (l1 - l2) - (ks * ks + kz * kz);
    double disc = b * b - 4 * a * c;
    // A negative discriminant means that no leg angle puts the knee there.
    if (disc < 0) return 0;
    double cos_a = (-b + sqrt(disc)) / (2 * a);
    if (cos_a > 1 || cos_a < -1) return 0;
    // Only the non-negative sine is taken, so the needle leg always lies on the positive side of
    // the frame's first axis.
    double sin_a = sqrt(1 - cos_a * cos_a);
    // The knee in the (e, e-perp) frame, turned onto K.
    double wx = (l1 + l2) * cos_a + o, wz = (l1 - l2) * sin_a;
    // Rotating the frame by the angle of K minus the angle of W brings W onto K; the hinge is l1
    // along angle a in the rotated frame, and the root lies o further along its first axis.
    double turn = atan2(kz, ks) - atan2(wz, wx);
    double e[2] = {cos(turn), sin(turn)}, ep[2] = {-e[1], e[0]};
    pose->kind = COMPASS_BENT;
    set2(pose->hinge, l1 * (cos_a * e[0] + sin_a * ep[0]), l1 * (cos_a * e[1] + sin_a * ep[1]));
    set2(pose->root, pose->hinge[0] + o * e[0], pose->hinge[1] + o * e[1]);
    set2(pose->knee, ks, kz);
    return 1;
}

int compute_compass_pose(const double *needle, const double *pencil, CompassPose *out_pose) {
    if (!out_pose) return 0;
    // The pose is zeroed first, so every failure returns a zero pose.
    memset(out_pose, 0, sizeof *out_pose);
    if (!finite2(needle) || !finite2(pencil)) return 0;
    const double l1 = COMPASS_NEEDLE_LEG, o = COMPASS_HEAD, l3 = COMPASS_LOWER_SEGMENT;
    double dx = pencil[0] - needle[0], dy = pencil[1] - needle[1];
    double r = sqrt(dx * dx + dy * dy);
    if (!isfinite(r)) return 0;
    CompassPose &pose = *out_pose;
    pose.opening = r;
    // A zero opening faces +x.
    if (r > 0) set2(pose.direction, dx / r, dy / r);
    else set2(pose.direction, 1, 0);
    // An opening shorter than the head gives the closed pose: both legs upright, a head's width
    // apart.
    if (r < o) {
        pose.kind = COMPASS_CLOSED;
        set2(pose.hinge, 0, l1);
        set2(pose.root, o, l1);
        set2(pose.knee, o, l3);
    } else {
        // v is the horizontal spread of each leg. The pencil leg mirrors the needle leg from the
        // root down to the pencil, and the knee lies l3 along it from the pencil point. A spread
        // of l1 or more cannot be reached with straight legs.
        double v = (r - o) / 2;
        int posed = 0;
        if (v < l1) {
            pose.kind = COMPASS_STRAIGHT;
            set2(pose.hinge, v, sqrt(l1 * l1 - v * v));
            set2(pose.root, v + o, pose.hinge[1]);
            set2(pose.knee, r - v * l3 / l1, pose.hinge[1] * l3 / l1);
            // The straight pose stands while the knee is within KNEE_REACH of the pencil
            // horizontally. Beyond that the bent pose is tried, and if it has no solution the wide
            // pose is used.
            posed = r - pose.knee[0] <= COMPASS_KNEE_REACH || bent_pose(r, &pose);
        }
        if (!posed) wide_pose(r, &pose);
    }
    // The bar shows when the root stands more than a leg from the pencil
    // point; its length is what the upper segment leaves, and none is left
    // until the compass is nearly stretched.
    double rs = pose.root[0], rz = pose.root[1];
    // The +1 leaves a unit of slack above l1 squared. The bar length is r minus the upper segment,
    // the offset and the knee's distance; when that is zero or less there is no bar.
    if (rs > o && (r - rs) * (r - rs) + rz * rz > l1 * l1 + 1) {
        double length = r - COMPASS_UPPER_SEGMENT - COMPASS_BAR_OFFSET - pose.knee[0];
        if (length > 0) {
            pose.has_bar = 1;
            pose.bar_length = length;
        }
    }
    return 1;
}

// --- Compass drawing ---

static void plane_point(const double *c, const double *d, const double *p, double *out) {
    // Maps a pose point (distance along d, height) to 3D: c + s d on the page, with the height as
    // z. d must be a unit vector.
    out[0] = c[0] + p[0] * d[0];
    out[1] = c[1] + p[0] * d[1];
    out[2] = p[1];
}

static int unit3(double *v) {
    double n = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated test also rejects NaN; on failure v is left unchanged and 0 is returned.
    if (!(n > SHORTEST_AXIS) || !isfinite(n)) return 0;
    v[0] /= n, v[1] /= n, v[2] /= n;
    return 1;
}

static void cross3(const double *a, const double *b, double *out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The page's y runs down the screen, which turns the handedness round: the
// front face is the one counter-clockwise on screen for the current matrices.
static void match_front_face(void) {
    double mv[16], p[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // Reads the upper-left 3x3 of a column-major GL matrix. A positive product means the two
    // matrices together keep handedness.
    auto det3 = [](const double *m) {
        return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
               m[8] * (m[1] * m[6] - m[5] * m[2]);
    };
    glFrontFace(det3(mv) * det3(p) > 0 ? GL_CW : GL_CCW);
}

static void draw_group(const Model3D *model, const double *origin, const double *x, const double *y,
                       const double *z, const double *scale, const int *parts, int part_count, const double *color) {
    // A part's vertex p lands at origin + axes * (scale * p). The front-face rule is chosen after
    // the group's matrix is complete, because mirrored axes flip the winding; the caller restores
    // the rule.
    glPushMatrix();
    glTranslated(origin[0], origin[1], origin[2]);
    mult_gl_axes_matrix(z, x, y);
    glScaled(scale[0], scale[1], scale[2]);
    match_front_face();
    for (int i = 0; i < part_count; ++i) draw_model_part(parts[i], color, 0, model);
    glPopMatrix();
}

int draw_model_part(int part, const double *color, double grow, const Model3D *model) {
    if (!model || !color) return 0;
    // Part -1 draws every mesh and returns 1 whatever the meshes return; any other negative index,
    // or one past mesh_count, returns 0.
    if (part == -1) {
        for (unsigned i = 0; i < model->mesh_count; ++i) draw_model_mesh(&model->meshes[i], color, grow);
        return 1;
    }
    if (part < 0 || (unsigned)part >= model->mesh_count) return 0;
    return draw_model_mesh(&model->meshes[part], color, grow);
}

int draw_gl_compass_ghost(const DrawStyle *style, const double *needle, const double *pencil) {
    const Model3D *model = get_gl_resource_model(GL_MODEL_COMPASS);
    CompassPose pose;
    if (!style || !model || !compute_compass_pose(needle, pencil, &pose)) return 0;
    const double *d = pose.direction;
    const double c[3] = {needle[0], needle[1], 0};
    double h3[3], r3[3], k3[3];
    plane_point(c, d, pose.hinge, h3);
    plane_point(c, d, pose.root, r3);
    plane_point(c, d, pose.knee, k3);
    const double p3[3] = {pencil[0], pencil[1], 0};
    // The lower leg is aimed from where the pencil would stand at this reach, but it is placed at
    // the real pencil point, so past the greatest opening the leg is shifted rather than
    // stretched.
    const double reach = pose.opening < COMPASS_GREATEST_OPENING ? pose.opening : COMPASS_GREATEST_OPENING;
    const double foot_plane[2] = {reach, 0};
    double foot[3];
    plane_point(c, d, foot_plane, foot);
    // h is d turned a quarter clockwise in the page. Each group takes h as its y axis, its arm as
    // z and h x z as x; a group whose arm has no length is skipped.
    const double h[3] = {d[1], -d[0], 0};
    const double s = COMPASS_PART_SCALE, scale[3] = {s, s, s};
    const double *color = style->fill_color;

    GLint front_face;
    // match_front_face changes the front-face rule for each group, so the rule in force on entry
    // is saved and put back at the end.
    glGetIntegerv(GL_FRONT_FACE, &front_face);
    glPushMatrix();
    // Needed because the 0.7 scale and the bar's stretched axes change the lengths of the normals.
    glEnable(GL_NORMALIZE);
    double x[3], z[3];
    // Needle leg.
    static const int needle_parts[] = {4, 7, 12, 9};
    for (int i = 0; i < 3; ++i) z[i] = h3[i] - c[i];
    if (unit3(z)) {
        cross3(h, z, x);
        draw_group(model, c, x, h, z, scale, needle_parts, 4, color);
    }
    // Lower pencil leg, standing at the real pencil point.
    static const int lower_parts[] = {3, 6, 8, 11, 1};
    for (int i = 0; i < 3; ++i) z[i] = k3[i] - foot[i];
    if (unit3(z)) {
        cross3(h, z, x);
        draw_group(model, p3, x, h, z, scale, lower_parts, 5, color);
    }
    // Upper pencil segment.
    static const int upper_parts[] = {5};
    for (int i = 0; i < 3; ++i) z[i] = r3[i] - k3[i];
    if (unit3(z)) {
        cross3(h, z, x);
        draw_group(model, k3, x, h, z, scale, upper_parts, 1, color);
    }
    // Head.
    static const int head_parts[] = {2, 10};
    // The head's x axis runs from the root to the hinge, centred between them, with z = x cross h.
    for (int i = 0; i < 3; ++i) x[i] = h3[i] - r3[i];
    if (unit3(x)) {
        const double middle[3] = {(r3[0] + h3[0]) / 2, (r3[1] + h3[1]) / 2, (r3[2] + h3[2]) / 2};
        cross3(x, h, z);
        draw_group(model, middle, x, h, z, scale, head_parts, 2, color);
    }
    // Extension bar.
    if (pose.has_bar) {
        static const int bar_parts[] = {0};
        // The bar's axis combines the opening direction with the rise from knee to root, is made
        // unit, and is then stretched to the bar length. The two cross axes are scaled by 4, and
        // the z scale stays 1 so the length is not shrunk.
        double along[3] = {d[0], d[1], pose.root[1] - pose.knee[1]};
        if (unit3(along)) {
            const double origin[3] = {c[0] + pose.knee[0] * d[0], c[1] + pose.knee[0] * d[1], 0};
            double y[3];
            cross3(along, h, y);
            double bar_x[3], bar_y[3], bar_z[3];
            for (int i = 0; i < 3; ++i) {
                bar_x[i] = 4 * h[i];
                bar_y[i] = 4 * y[i];
                bar_z[i] = along[i] * pose.bar_length;
            }
            const double bar_scale[3] = {s, s, 1};
            draw_group(model, origin, bar_x, bar_y, bar_z, bar_scale, bar_parts, 1, color);
        }
    }
    glDisable(GL_NORMALIZE);
    glPopMatrix();
    glFrontFace((GLenum)front_face);
    return 1;
}

int gl_draw_compass_hints(const char *hint_key, int double_count, const double *points, const DrawStyle *style) {
    // Draws only in pass 1, where opaque solids are drawn.
    if (!hint_key || double_count < 1 || !points || !style || get_gl_pass() != 1) return 0;
    double needle[2], pencil[2];
    if (strcmp(hint_key, "virtual_compass_pick_center") == 0) {
        if (double_count < 2) return 0;
        // The first column of the projection: a step far shorter than the
        // head on any widget wider than twice the zoom, so the compass
        // stands closed and faces +x.
        const double *p = get_view_matrices()->projection;
        set2(needle, points[0], points[1]);
        set2(pencil, points[0] + COMPASS_HEAD * p[0], points[1] + COMPASS_HEAD * p[4]);
    } else if (strcmp(hint_key, "virtual_compass_pick_circle") == 0) {
        if (double_count < 4) return 0;
        set2(needle, points[0], points[1]);
        set2(pencil, points[2], points[3]);
    } else {
        return 0;
    }
    // The opaque solid state has to be set before the ghost's parts are drawn.
    set_gl_opaque_solid_state(style);
    return draw_gl_compass_ghost(style, needle, pencil);
}

// --- Translucent models ---

static double length3(const double *v) { return sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

int queue_model_transparent(const Model3D *model, const double *origin, const double *x_axis,
                            const double *y_axis, const double *z_axis, const DrawStyle *style) {
    // Returns the number of triangles queued. A triangle with any index outside the vertex range
    // is skipped rather than failing the whole model.
    if (!model || !origin || !x_axis || !y_axis || !z_axis || !style) return 0;
    const double *axes[3] = {x_axis, y_axis, z_axis};
    double units[3][3];
    for (int k = 0; k < 3; ++k) {
        double n = length3(axes[k]);
        // A flattened instrument has no faces to show, and its normals no
        // direction.
        if (!(n >= SHORTEST_AXIS) || !isfinite(n)) return 0;
        for (int i = 0; i < 3; ++i) units[k][i] = axes[k][i] / n;
    }
    // The model's faces wind counter-clockwise seen from outside; the page's
    // y runs down the screen, so a frame that keeps the handedness shows
    // them clockwise: they are queued turned round, as the solids are, and
    // two-sided lighting then lights the side that faces the viewer.
    double det = x_axis[0] * (y_axis[1] * z_axis[2] - y_axis[2] * z_axis[1]) -
                 x_axis[1] * (y_axis[0] * z_axis[2] - y_axis[2] * z_axis[0]) +
                 x_axis[2] * (y_axis[0] * z_axis[1] - y_axis[1] * z_axis[0]);
    // A positive determinant queues each triangle as v0, v2, v1; otherwise it keeps v0, v1, v2.
    // The normals follow the same order.
    const int b = det > 0 ? 2 : 1, c = det > 0 ? 1 : 2;
    int queued = 0;
    for (unsigned m = 0; m < model->mesh_count; ++m) {
        const ModelMesh &mesh = model->meshes[m];
        // Normals are used only when there is one for every vertex. They are turned by the unit
        // axes, so the axes' lengths do not scale them.
        const int has_normals = mesh.normals && mesh.normal_count >= mesh.vertex_count;
        for (unsigned t = 0; t < mesh.triangle_count; ++t) {
            double v[3][3], n[3][3];
            int sound = 1;
            for (int k = 0; k < 3 && sound; ++k) {
                int index = mesh.triangles[3 * t + k];
                if (index < 0 || (unsigned)index >= mesh.vertex_count) {
                    sound = 0;
                    break;
                }
                const double *p = mesh.vertices + 3 * index;
                for (int i = 0; i < 3; ++i) v[k][i] = origin[i] + p[0] * x_axis[i] + p[1] * y_axis[i] + p[2] * z_axis[i];
                if (has_normals) {
                    const double *q = mesh.normals + 3 * index;
                    for (int i = 0; i < 3; ++i) n[k][i] = q[0] * units[0][i] + q[1] * units[1][i] + q[2] * units[2][i];
                }
            }
            if (!sound) continue;
            // The first vertex's normal comes first in the argument list, then the three vertices,
            // then the two remaining normals.
            queued += queue_matte_transparent_triangle(has_normals ? n[0] : nullptr, v[0], v[b], v[c],
                                                       has_normals ? n[b] : nullptr, has_normals ? n[c] : nullptr,
                                                       style, INSTRUMENT_GROUP);
        }
    }
    return queued;
}

void get_instrument_face_style(DrawStyle *out_style) {
    if (!out_style) return;
    // Only filled and the four fill components are set; pen fields and every other field stay
    // zero.
    memset(out_style, 0, sizeof *out_style);
    out_style->filled = 1;
    out_style->fill_color[0] = INSTRUMENT_FACE_RED;
    out_style->fill_color[1] = INSTRUMENT_FACE_GREEN;
    out_style->fill_color[2] = INSTRUMENT_FACE_BLUE;
    out_style->fill_color[3] = INSTRUMENT_FACE_ALPHA;
}

// --- Ruler ---

int compute_ruler_frame(const double *a, const double *b, RulerFrame *out_frame) {
    if (!out_frame) return 0;
    memset(out_frame, 0, sizeof *out_frame);
    if (!finite2(a) || !finite2(b)) return 0;
    RulerFrame &f = *out_frame;
    double dx = b[0] - a[0], dy = b[1] - a[1], len = sqrt(dx * dx + dy * dy);
    if (!isfinite(len)) return 0;
    // Coincident ends give a one-unit ruler along +x.
    if (len <= 1e-8) dx = 1, dy = 0, len = 1;
    set2(f.origin, a[0], a[1]);
    set2(f.direction, dx, dy);
    f.length = len;
    // Example: len 378 gives (10 + 0.25) * 10 = 102.5, which truncates to 102, so the ticks run
    // from 0 to 102 mm and the +0.25 cm lets the scale reach 2.5 ticks past the length.
    f.tick_count = trunc((len / PIXELS_PER_CM + 0.25) * 10);
    f.model_origin[0] = a[0], f.model_origin[1] = a[1];
    f.model_x[0] = dx, f.model_x[1] = dy;
    // model_x spans the whole ruler, unnormalised; model_y is 2 cm (75.6 units) across,
    // perpendicular and on the side the ticks point to; the model is 5 units deep.
    f.model_y[0] = -2 * PIXELS_PER_CM * dy / len, f.model_y[1] = 2 * PIXELS_PER_CM * dx / len;
    f.model_z[2] = 5;
    return 1;
}

// The interval of t where origin + t step stays inside the box: clipping a
// line against its slabs.
static int clip_line(const double *origin, const double *step, const double *box, double *t0, double *t1) {
    // Slab clipping. A near-zero step means the line is parallel to that slab, so it is kept only
    // if the origin lies inside. t0 and t1 are narrowed in place, and the caller seeds them with
    // -inf and +inf.
    double low[2] = {box[0], box[1]}, high[2] = {box[0] + box[2], box[1] + box[3]};
    for (int k = 0; k < 2; ++k) {
        if (fabs(step[k]) < 1e-300) {
            if (origin[k] < low[k] || origin[k] > high[k]) return 0;
            continue;
        }
        double a = (low[k] - origin[k]) / step[k], b = (high[k] - origin[k]) / step[k];
        if (a > b) {
            double c = a;
            a = b, b = c;
        }
        if (a > *t0) *t0 = a;
        if (b < *t1) *t1 = b;
    }
    return *t0 <= *t1;
}

int get_ruler_tick_range(const RulerFrame *frame, const double *clip, double *out_first, double *out_last) {
    // The outputs default to the empty range 0..-1, so a loop from first to last does nothing
    // after a failure.
    if (out_first) *out_first = 0;
    if (out_last) *out_last = -1;
    if (!frame || !out_first || !out_last || !(frame->length > 0)) return 0;
    double first = 0, last = frame->tick_count;
    if (clip) {
        if (!(clip[2] >= 0) || !(clip[3] >= 0)) return 0;
        // A tick and its number reach at most this far from the edge.
        const double margin = 60;
        const double box[4] = {clip[0] - margin, clip[1] - margin, clip[2] + 2 * margin, clip[3] + 2 * margin};
        // The step is one tick's displacement, the direction scaled to 3.78 units. Example: if the
        // grown box lets t run from 10.3 to 40.7, ticks 11 to 40 are drawn.
        const double step[2] = {frame->direction[0] * PIXELS_PER_CM / (10 * frame->length),
                                frame->direction[1] * PIXELS_PER_CM / (10 * frame->length)};
        double t0 = -INFINITY, t1 = INFINITY;
        if (!clip_line(frame->origin, step, box, &t0, &t1)) return 0;
        first = fmax(first, ceil(t0));
        last = fmin(last, floor(t1));
    }
    // So far out a millimetre step no longer changes the tick number: the
    // callers' walks along the range would never end.
    if (first > last || last >= MAX_TICK_NUMBER) return 0;
    *out_first = first;
    *out_last = last;
    return 1;
}

static void set_label(InstrumentLabel *label, const char *format, long number, int size, const double *origin,
                      const double *u, const double *v) {
    snprintf(label->text, sizeof label->text, format, number);
    label->font_size = size;
    set2(label->origin, origin[0], origin[1]);
    set2(label->u, u[0], u[1]);
    set2(label->v, v[0], v[1]);
}

int get_ruler_tick(const RulerFrame *frame, double i, InstrumentTick *out_tick) {
    if (!out_tick) return 0;
    memset(out_tick, 0, sizeof *out_tick);
    // i must be a whole number from 0 to tick_count.
    if (!frame || !(frame->length > 0) || !(i >= 0) || i > frame->tick_count || i != floor(i)) return 0;
    const double len = frame->length, *d = frame->direction;
    const double along = i * PIXELS_PER_CM / 10 / len;
    const double p[2] = {frame->origin[0] + along * d[0], frame->origin[1] + along * d[1]};
    const int cm = fmod(i, 10) == 0, half = fmod(i, 5) == 0;
    out_tick->length = cm ? 12 : half ? 10 : 8;
    out_tick->pen_size = cm ? 2 : 1;
    set2(out_tick->start, p[0], p[1]);
    // The tick goes perpendicular to the ruler, along (-dy, dx) / len, on the same side as
    // model_y.
    set2(out_tick->end, p[0] - out_tick->length * d[1] / len, p[1] + out_tick->length * d[0] / len);
    if (cm) {
        const double u[2] = {d[0] / len, d[1] / len}, v[2] = {-u[1], u[0]};
        const long number = (long)(i / 10);
        // Example: i = 50 gives "<b>5</b>" at size 14; i = 30 gives "3" at size 12; i = 35 is a
        // half tick, 10 long, with no label.
        if (fmod(i, 50) == 0) set_label(&out_tick->labels[0], "<b>%ld</b>", number, 14, p, u, v);
        else set_label(&out_tick->labels[0], "%ld", number, 12, p, u, v);
        out_tick->label_count = 1;
    }
    return 1;
}

// --- Protractor ---

int compute_protractor_frame(int double_count, const double *points, ProtractorFrame *out_frame) {
    if (!out_frame) return 0;
    memset(out_frame, 0, sizeof *out_frame);
    // The points are the centre, then an optional reference point, then an optional measured
    // point; any of these that is present must be finite.
    if (double_count < 2 || !finite2(points)) return 0;
    if (double_count >= 4 && !finite2(points + 2)) return 0;
    if (double_count >= 6 && !finite2(points + 4)) return 0;
    ProtractorFrame &f = *out_frame;
    const double c[2] = {points[0], points[1]};
    set2(f.centre, c[0], c[1]);
    double u[2] = {1, 0};
    if (double_count >= 4) set2(u, points[2] - c[0], points[3] - c[1]);
    // A missing reference, or one within 1e-4 of the centre, falls back to +x.
    if (u[0] * u[0] + u[1] * u[1] <= 1e-8) set2(u, 1, 0);
    double un = sqrt(u[0] * u[0] + u[1] * u[1]);
    if (double_count >= 6) {
        const double w[2] = {points[4] - c[0], points[5] - c[1]};
        double wn = sqrt(w[0] * w[0] + w[1] * w[1]);
        // A measured point on the centre has no direction: no angle.
        if (wn > 1e-8 && isfinite(wn)) {
            // flipped is set when the measured point lies counter-clockwise of the reference (a
            // positive cross product). 57.2957... is 180 / pi.
            f.flipped = -u[1] * w[0] + u[0] * w[1] > 1e-8;
            double cosine = (u[0] * w[0] + u[1] * w[1]) / (un * wn);
            cosine = cosine < -1 ? -1 : cosine > 1 ? 1 : cosine;
            f.angle = acos(cosine) * 57.29577951398155;
        }
    }
    set2(f.o, u[0] / un, u[1] / un);
    set2(f.v, f.o[1], -f.o[0]);
    // v is turned so that the measured point lies on its side; the arc from o towards v then
    // sweeps through that point.
    if (f.flipped) set2(f.v, -f.v[0], -f.v[1]);
    double m[2] = {f.o[0] * PROTRACTOR_RADIUS, f.o[1] * PROTRACTOR_RADIUS}, l[2] = {-m[1], m[0]};
    // When flipped, both model axes are negated, a half turn that keeps handedness.
    if (f.flipped) {
        set2(m, -m[0], -m[1]);
        set2(l, -l[0], -l[1]);
    }
    f.model_origin[0] = c[0], f.model_origin[1] = c[1];
    f.model_x[0] = m[0], f.model_x[1] = m[1];
    f.model_y[0] = l[0], f.model_y[1] = l[1];
    f.model_z[2] = 5;
    return 1;
}

static void arc_point(const ProtractorFrame *f, double degrees, double radius, double *out) {
    // The angle is measured from o towards v.
    double a = degrees * M_PI / 180, c = cos(a) * radius, s = sin(a) * radius;
    out[0] = f->centre[0] + f->o[0] * c + f->v[0] * s;
    out[1] = f->centre[1] + f->o[1] * c + f->v[1] * s;
}

int get_protractor_fan(const ProtractorFrame *frame, double *out_vertices, int capacity) {
    if (!frame || !out_vertices || capacity < 1 || !(frame->angle > 0)) return 0;
    int count = 0;
    out_vertices[0] = frame->centre[0];
    out_vertices[1] = frame->centre[1];
    ++count;
    // The fan holds the centre, one point per whole degree below the angle, and the exact end.
    // Example: an angle of 30.5 gives the centre, degrees 0 to 30 and 30.5, 33 vertices in all; an
    // angle of 0 returns 0.
    for (int g = 0; g < frame->angle && count < capacity; ++g) arc_point(frame, g, PROTRACTOR_RADIUS, out_vertices + 2 * count++);
    if (count < capacity) arc_point(frame, frame->angle, PROTRACTOR_RADIUS, out_vertices + 2 * count++);
    return count;
}

int get_protractor_tick(const ProtractorFrame *frame, int degree, InstrumentTick *out_tick) {
    if (!out_tick) return 0;
    memset(out_tick, 0, sizeof *out_tick);
    if (!frame || degree < 0 || degree > 180) return 0;
    const int ten = degree % 10 == 0;
    out_tick->pen_size = ten ? 2 : 1;
    out_tick->length = ten ? 12 : degree % 5 == 0 ? 10 : 8;
    arc_point(frame, degree, PROTRACTOR_RADIUS, out_tick->start);
    // Ticks run inward from the arc by their length: 12 every ten degrees, 10 every five, 8
    // otherwise.
    arc_point(frame, degree, PROTRACTOR_RADIUS - out_tick->length, out_tick->end);
    if (!ten) return 1;
    // r is the unit vector from the tick's inner end towards the centre and t lies across it;
    // labels are laid out on (t, r).
    double r[2] = {frame->centre[0] - out_tick->end[0], frame->centre[1] - out_tick->end[1]};
    double rn = sqrt(r[0] * r[0] + r[1] * r[1]);
    set2(r, r[0] / rn, r[1] / rn);
    const double t[2] = {r[1], -r[0]};
    if (degree == 90) {
        double p[2];
        arc_point(frame, 90, 238, p);
        set_label(&out_tick->labels[0], "%ld", 90, 16, p, t, r);
        out_tick->label_count = 1;
    } else {
        double inner[2];
        arc_point(frame, degree, 226, inner);
        // The outer label sits at the tick and the inner one at radius 226, showing the degree and
        // its supplement. Example: 30 unflipped reads 30 outside and 150 inside; flipped, the two
        // are swapped.
        set_label(&out_tick->labels[0], "%ld", frame->flipped ? 180 - degree : degree, 12, out_tick->start, t, r);
        set_label(&out_tick->labels[1], "%ld", frame->flipped ? degree : 180 - degree, 12, inner, t, r);
        out_tick->label_count = 2;
    }
    return 1;
}

// --- Set square ---

int compute_set_square_frame(int double_count, const double *points, double *out_origin, double *out_x,
                             double *out_y, double *out_z) {
    double *outs[4] = {out_origin, out_x, out_y, out_z};
    // All four outputs are zeroed first, so a failure leaves zero axes.
    for (double *out : outs)
        if (out) out[0] = out[1] = out[2] = 0;
    if (double_count < 4 || !finite2(points) || !finite2(points + 2) || !out_origin || !out_x || !out_y || !out_z)
        return 0;
    const double dx = points[2] - points[0], dy = points[3] - points[1];
    out_origin[0] = points[0], out_origin[1] = points[1];
    // A unit of the model is 11.905 cm along its first leg and 5.291 cm
    // along the second.
    out_x[0] = dx / 0.084, out_x[1] = dy / 0.084;
    out_y[0] = -dy / 0.189, out_y[1] = dx / 0.189;
    out_z[2] = 5;
    return 1;
}

// --- Previews ---

int gl_draw_set_square_preview(const char *hint_key, int double_count, const double *points,
                               const DrawStyle *style) {
    // Works only in pass 0 and only queues the faces; it returns 1 when at least one triangle was
    // queued.
    if (!hint_key || !points || !style || double_count < 4 || get_gl_pass() != 0) return 0;
    const Model3D *model = get_gl_resource_model(GL_MODEL_SET_SQUARE);
    double origin[3], x[3], y[3], z[3];
    if (!model || !compute_set_square_frame(double_count, points, origin, x, y, z)) return 0;
    DrawStyle face;
    get_instrument_face_style(&face);
    return queue_model_transparent(model, origin, x, y, z, &face) > 0;
}

// Blended, unlit lines over the page, without culling, depth writes or
// stencil.
static void graduation_state(int depth_tested) {
    glDisable(GL_CULL_FACE);
    // Depth writes stay off in both cases; the depth test is switched back on only when
    // depth_tested is set.
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_STENCIL_TEST);
    if (depth_tested) glEnable(GL_DEPTH_TEST);
}

// One pen is shared by all ticks; only its size changes from tick to tick.
static void draw_tick(const InstrumentTick *tick, DrawStyle *pen, const unsigned int *textures) {
    pen->pen_size = tick->pen_size;
    gl_draw_segment_mode(tick->start[0], tick->start[1], tick->end[0], tick->end[1], pen, textures, 1);
}

static DrawStyle graduation_pen(void) {
    DrawStyle pen;
    // Every field is zero except the alpha, so the pen is black with the graduation alpha.
    memset(&pen, 0, sizeof pen);
    pen.pen_color[3] = INSTRUMENT_GRADUATION_ALPHA;
    return pen;
}

int draw_gl_ruler_preview(const RulerFrame *frame, const double *clip, const unsigned int *textures) {
    // The model is looked up before the checks; without it the faces are not queued but the ticks
    // are still drawn.
    const Model3D *model = get_gl_resource_model(GL_MODEL_RULER);
    if (!frame || !(frame->length > 0) || get_gl_pass() != 0) return 0;
    // All attributes are pushed, so the graduation state does not outlast the call. The call
    // returns 1 once frame and pass are valid, even if nothing was drawn.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    DrawStyle face;
    get_instrument_face_style(&face);
    if (model) queue_model_transparent(model, frame->model_origin, frame->model_x, frame->model_y, frame->model_z, &face);
    graduation_state(1);
    DrawStyle pen = graduation_pen();
    double first, last;
    if (get_ruler_tick_range(frame, clip, &first, &last)) {
        // The range check keeps last below 2^53, so ++i always moves the loop on.
        for (double i = first; i <= last; ++i) {
            InstrumentTick tick;
            if (get_ruler_tick(frame, i, &tick)) draw_tick(&tick, &pen, textures);
        }
    }
    glPopAttrib();
    return 1;
}

int draw_gl_protractor_preview(const ProtractorFrame *frame, const unsigned int *textures) {
    if (!frame || get_gl_pass() != 0) return 0;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    graduation_state(0);
    // At most 181 arc points and the centre.
    double fan[2 * 184];
    int count = get_protractor_fan(frame, fan, 184);
    if (count > 0) {
        // The fan is drawn at once in the face colour without a depth test, while the model's
        // faces are only queued.
        glColor4d(INSTRUMENT_FACE_RED, INSTRUMENT_FACE_GREEN, INSTRUMENT_FACE_BLUE, INSTRUMENT_FACE_ALPHA);
        glBegin(GL_TRIANGLE_FAN);
        for (int i = 0; i < count; ++i) glVertex2d(fan[2 * i], fan[2 * i + 1]);
        glEnd();
    }
    const Model3D *model = get_gl_resource_model(GL_MODEL_PROTRACTOR);
    DrawStyle face;
    get_instrument_face_style(&face);
    if (model) queue_model_transparent(model, frame->model_origin, frame->model_x, frame->model_y, frame->model_z, &face);
    DrawStyle pen = graduation_pen();
    // A tick for every whole degree from 0 to 180.
    for (int degree = 0; degree <= 180; ++degree) {
        InstrumentTick tick;
        if (get_protractor_tick(frame, degree, &tick)) draw_tick(&tick, &pen, textures);
    }
    glPopAttrib();
    return 1;
}
