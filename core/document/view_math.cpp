// Vector helpers, 4x4 and 3x3 matrix operations and the process-wide view
// matrices of the drawing side. See view_math.h for the conventions.
#include "core/document/view_math.h"

#include <math.h>
#include <string.h>

// Brace initialisers for the row-major identities: the ones fall at indices 0, 5, 10 and 15 of the
// 4x4 and at 0, 4 and 8 of the 3x3.
#define IDENTITY4 {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
#define IDENTITY3 {1, 0, 0, 0, 1, 0, 0, 0, 1}

// The single set of view matrices that the writers below change and get_view_matrices hands out.
// It starts as it is after reset_view_matrices: every matrix the identity, the viewport zero.
static ViewMatrices g_view = {IDENTITY4, IDENTITY4, IDENTITY4, IDENTITY4, IDENTITY3, {0, 0, 0, 0}};

// Returns the address of the static, so the result is never null and every caller shares the same
// storage.
ViewMatrices *get_view_matrices() { return &g_view; }

int reset_view_matrices() {
    // A whole-struct copy from a constant puts every field back at once; the result is always 1.
    static const ViewMatrices initial = {IDENTITY4, IDENTITY4, IDENTITY4, IDENTITY4, IDENTITY3, {0, 0, 0, 0}};
    g_view = initial;
    return 1;
}

// Stops at the first NaN or infinity; a count of 0 gives true.
static bool all_finite(const double *values, int count) {
    for (int i = 0; i < count; ++i)
        if (!isfinite(values[i])) return false;
    return true;
}

// --- Vectors ---

Point3D *vec3_sub(Point3D *out, const Point3D *a, const Point3D *b) {
    if (!out || !a || !b) return nullptr;
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
    return out;
}

Point3D *vec3_set(Point3D *out, double x, double y, double z) {
    if (!out) return nullptr;
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

Point3D *vec3_negate(Point3D *v) {
    if (!v) return nullptr;
    v->x = -v->x;
    v->y = -v->y;
    v->z = -v->z;
    return v;
}

Point3D *vec3_add(Point3D *v, const Point3D *w) {
    if (!v || !w) return nullptr;
    v->x += w->x;
    v->y += w->y;
    v->z += w->z;
    return v;
}

// A null vector and a zero vector both give 0, so the caller cannot tell them apart here.
double vec3_length_sq(const Point3D *v) {
    if (!v) return 0;
    return v->x * v->x + v->y * v->y + v->z * v->z;
}

int vec3_normalize(Point3D *v) {
    if (!v) return 0;
    // Components above about 1e154 overflow their squares, so such a vector is refused although it
    // is finite. A NaN component makes the length NaN, which the negated test below also refuses.
    // Example: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
    double length = sqrt(vec3_length_sq(v));
    // A zero or overflowing length would spread NaNs or zeros through every
    // product the vector enters.
    if (!(length > 0) || !isfinite(length)) return 0;
    v->x /= length;
    v->y /= length;
    v->z /= length;
    return 1;
}

// No finiteness check: an infinite or NaN factor is written through.
Point3D *vec3_scale(Point3D *v, double s) {
    if (!v) return nullptr;
    v->x *= s;
    v->y *= s;
    v->z *= s;
    return v;
}

Point3D *vec3_cross(Point3D *out, const Point3D *a, const Point3D *b) {
    if (!out || !a || !b) return nullptr;
    // Read both inputs first: out may be one of them.
    double x = a->y * b->z - a->z * b->y;
    double y = a->z * b->x - a->x * b->z;
    double z = a->x * b->y - a->y * b->x;
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

double vec2_dot(const Point2D *a, const Point2D *b) {
    if (!a || !b) return 0;
    return a->x * b->x + a->y * b->y;
}

Point2D *vec2_sub(Point2D *out, const Point2D *a, const Point2D *b) {
    if (!out || !a || !b) return nullptr;
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    return out;
}

Point2D *vec2_add_scaled(Point2D *out, const Point2D *p, const Point2D *v, double t) {
    if (!out || !p || !v) return nullptr;
    // Both sums go to locals first, so out may be p or v. Example: p (1, 2), v (3, 0) and t 2 give
    // (7, 2).
    double x = p->x + t * v->x;
    double y = p->y + t * v->y;
    out->x = x;
    out->y = y;
    return out;
}

Point2D *vec2_negate(Point2D *v) {
    if (!v) return nullptr;
    v->x = -v->x;
    v->y = -v->y;
    return v;
}

Point2D *vec2_sub_in_place(Point2D *v, const Point2D *w) {
    if (!v || !w) return nullptr;
    v->x -= w->x;
    v->y -= w->y;
    return v;
}

double vec2_length_sq(const Point2D *v) {
    if (!v) return 0;
    return v->x * v->x + v->y * v->y;
}

// The length must be strictly above smallest_length. A bound of 0 keeps the vec3 rule;
// GEOMETRY_EPSILON also refuses a length equal to the bound.
static int normalize2(Point2D *v, double smallest_length) {
    if (!v) return 0;
    double length = sqrt(vec2_length_sq(v));
    if (!(length > smallest_length) || !isfinite(length)) return 0;
    v->x /= length;
    v->y /= length;
    return 1;
}

int vec2_normalize(Point2D *v) { return normalize2(v, 0); }

int vec2_try_normalize(Point2D *v) { return normalize2(v, GEOMETRY_EPSILON); }

Point2D *vec2_set(Point2D *out, double x, double y) {
    if (!out) return nullptr;
    out->x = x;
    out->y = y;
    return out;
}

// Stored as given: nothing swaps a and c when a > c.
Box2D *box_set(Box2D *out, double a, double b, double c, double d) {
    if (!out) return nullptr;
    out->xmin = a;
    out->ymin = b;
    out->xmax = c;
    out->ymax = d;
    return out;
}

// --- Matrices ---

int mat4_multiply(const double right[16], const double left[16], double out[16]) {
    // Entry (r, c) is row r of left dotted with column c of right, so out = left right. The sum
    // goes to a local first, so out may be either input.
    if (!right || !left || !out) return 0;
    double product[16];
    for (int r = 0; r < 4; ++r) {
        const double *row = left + 4 * r;
        for (int c = 0; c < 4; ++c)
            product[4 * r + c] =
                row[0] * right[c] + row[1] * right[4 + c] + row[2] * right[8 + c] + row[3] * right[12 + c];
    }
    memcpy(out, product, sizeof product);
    return 1;
}

// A null m clears out and returns 0, as a singular m does.
int mat4_invert(double out[16], const double m[16]) {
    if (!out) return 0;
    if (!m) {
        memset(out, 0, 16 * sizeof(double));
        return 0;
    }
    // The cofactors from the 2x2 determinants of the top two rows (s) and the
    // bottom two rows (c): each 3x3 minor is a sum of their products.
    double s0 = m[0] * m[5] - m[4] * m[1];
    double s1 = m[0] * m[6] - m[4] * m[2];
    double s2 = m[0] * m[7] - m[4] * m[3];
    double s3 = m[1] * m[6] - m[5] * m[2];
    double s4 = m[1] * m[7] - m[5] * m[3];
    double s5 = m[2] * m[7] - m[6] * m[3];
    double c0 = m[8] * m[13] - m[12] * m[9];
    double c1 = m[8] * m[14] - m[12] * m[10];
    double c2 = m[8] * m[15] - m[12] * m[11];
    double c3 = m[9] * m[14] - m[13] * m[10];
    double c4 = m[9] * m[15] - m[13] * m[11];
    double c5 = m[10] * m[15] - m[14] * m[11];

    double adjugate[16] = {
        m[5] * c5 - m[6] * c4 + m[7] * c3,    -m[1] * c5 + m[2] * c4 - m[3] * c3,
        m[13] * s5 - m[14] * s4 + m[15] * s3, -m[9] * s5 + m[10] * s4 - m[11] * s3,
        -m[4] * c5 + m[6] * c2 - m[7] * c1,   m[0] * c5 - m[2] * c2 + m[3] * c1,
        -m[12] * s5 + m[14] * s2 - m[15] * s1, m[8] * s5 - m[10] * s2 + m[11] * s1,
        m[4] * c4 - m[5] * c2 + m[7] * c0,    -m[0] * c4 + m[1] * c2 - m[3] * c0,
        m[12] * s4 - m[13] * s2 + m[15] * s0, -m[8] * s4 + m[9] * s2 - m[11] * s0,
        -m[4] * c3 + m[5] * c1 - m[6] * c0,   m[0] * c3 - m[1] * c1 + m[2] * c0,
        -m[12] * s3 + m[13] * s1 - m[14] * s0, m[8] * s3 - m[9] * s1 + m[10] * s0,
    };
    // Expansion along row 0 of m, pairing m[k] with adjugate entry (k, 0). For the identity,
    // adjugate[0] is 1 and the other three are 0, so the determinant is 1.
    double determinant = m[0] * adjugate[0] + m[1] * adjugate[4] + m[2] * adjugate[8] + m[3] * adjugate[12];
    // A singular matrix has no inverse, and a nearly singular one may have
    // none in doubles; a cleared matrix maps everything to the origin instead
    // of spreading infinities through the frame. Each entry is divided, not
    // multiplied by 1 / determinant, which overflows first for tiny scales.
    bool inverted = determinant != 0 && isfinite(determinant);
    if (inverted) {
        for (int i = 0; i < 16; ++i) adjugate[i] /= determinant;
        // Dividing by a tiny determinant can still overflow an entry (1e10 / 1e-300), so the
        // quotients are checked as well.
        inverted = all_finite(adjugate, 16);
    }
    if (!inverted) {
        // When out is m itself, the input is lost to the zeros.
        memset(out, 0, 16 * sizeof(double));
        return 0;
    }
    // out is written only here, so out may be m.
    memcpy(out, adjugate, sizeof adjugate);
    return 1;
}

int mat3_invert(double m[9]) {
    if (!m) return 0;
    // a0, a1 and a2 are the cofactors of the first row; the determinant expands along it. Example:
    // diag(2, 4, 5) gives 20 · 2 = 40 and the inverse diag(0.5, 0.25, 0.2).
    double a0 = m[4] * m[8] - m[5] * m[7];
    double a1 = m[5] * m[6] - m[3] * m[8];
    double a2 = m[3] * m[7] - m[4] * m[6];
    double determinant = m[0] * a0 + m[1] * a1 + m[2] * a2;
    // Only an exact zero stops here. A NaN determinant passes, but its NaN quotients fail the
    // check below, and m is left unchanged in both cases.
    if (determinant == 0) return 0;
    double inverse[9] = {
        a0 / determinant, (m[2] * m[7] - m[1] * m[8]) / determinant, (m[1] * m[5] - m[2] * m[4]) / determinant,
        a1 / determinant, (m[0] * m[8] - m[2] * m[6]) / determinant, (m[2] * m[3] - m[0] * m[5]) / determinant,
        a2 / determinant, (m[1] * m[6] - m[0] * m[7]) / determinant, (m[0] * m[4] - m[1] * m[3]) / determinant,
    };
    if (!all_finite(inverse, 9)) return 0;
    memcpy(m, inverse, sizeof inverse);
    return 1;
}

int mat4_upper3x3(const double m[16], double out[9]) {
    if (!m || !out) return 0;
    // Rows 0-2 and columns 0-2 at indices 0, 1, 2, 4, 5, 6, 8, 9 and 10; the offset column and the
    // bottom row are dropped.
    double upper[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
    memcpy(out, upper, sizeof upper);
    return 1;
}

int set_normal_matrix(const double a[9], const double b[9]) {
    if (!a || !b) return 0;
    // The product is built in a local, so a or b may be g_view.normal itself. Nothing checks it
    // for finiteness.
    double product[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            product[3 * r + c] = a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c] + a[3 * r + 2] * b[6 + c];
    memcpy(g_view.normal, product, sizeof product);
    return 1;
}

int transform_normal(Point3D *v) {
    if (!v) return 0;
    // Reads N at call time, so it reflects the last set_normal_matrix. Before any call N is the
    // identity and v is unchanged. The result is not renormalised.
    const double *n = g_view.normal;
    double x = v->x * n[0] + v->y * n[3] + v->z * n[6];
    double y = v->x * n[1] + v->y * n[4] + v->z * n[7];
    double z = v->x * n[2] + v->y * n[5] + v->z * n[8];
    v->x = x;
    v->y = y;
    v->z = z;
    return 1;
}

int mat4_transform_point(const double m[16], Point3D *p) {
    if (!m || !p) return 0;
    // The bottom row gives the homogeneous w, which is 1 for an affine matrix. Example: a bottom
    // row (0, 0, -1, 0) and z = -2 give w = 2, which halves x, y and z.
    double w = m[12] * p->x + m[13] * p->y + m[14] * p->z + m[15];
    // A point on the eye plane of a perspective has no image.
    if (w == 0) return 0;
    double x = (m[0] * p->x + m[1] * p->y + m[2] * p->z + m[3]) / w;
    double y = (m[4] * p->x + m[5] * p->y + m[6] * p->z + m[7]) / w;
    double z = (m[8] * p->x + m[9] * p->y + m[10] * p->z + m[11]) / w;
    // The quotients can overflow even when w is nonzero. p is written only after every test
    // passes, so a refusal leaves it unchanged.
    if (!isfinite(x) || !isfinite(y) || !isfinite(z)) return 0;
    p->x = x;
    p->y = y;
    p->z = z;
    return 1;
}

// --- The view matrices ---

int rotate_model_view(double angle, double x, double y, double z) {
    if (!isfinite(angle)) return 0;
    // A rotation matrix needs a unit axis; any other length scales and
    // shears the view, and a zero axis would flatten it.
    Point3D axis = {x, y, z};
    // The axis is normalised in a copy: a zero, overflowing or NaN axis is refused before M is
    // touched.
    if (!vec3_normalize(&axis)) return 0;
    x = axis.x;
    y = axis.y;
    z = axis.z;
    double theta = angle * DEGREES_TO_RADIANS;
    double c = cos(theta), s = sin(theta), t = 1 - c;
    // Example: 90 degrees about (0, 0, 2) gives the unit axis (0, 0, 1), c = 0 and s = 1. The rows
    // become (0, -1, 0) and (1, 0, 0), which take (1, 0, 0) to (0, 1, 0), counter-clockwise seen
    // from +z.
    double rotation[16] = {
        c + t * x * x,     t * x * y - s * z, t * x * z + s * y, 0,
        t * x * y + s * z, c + t * y * y,     t * y * z - s * x, 0,
        t * x * z - s * y, t * y * z + s * x, c + t * z * z,     0,
        0,                 0,                 0,                 1,
    };
    // With the rotation as right and M as left, M becomes M R: the rotation acts on a point before
    // what M already held. Writing into the left input is allowed by the product buffer.
    return mat4_multiply(rotation, g_view.model_view, g_view.model_view);
}

int translate_model_view(double tx, double ty, double tz) {
    if (!isfinite(tx) || !isfinite(ty) || !isfinite(tz)) return 0;
    // The offset goes in entries 3, 7 and 11 of the row-major layout; the identity elsewhere.
    double offset[16] = {1, 0, 0, tx, 0, 1, 0, ty, 0, 0, 1, tz, 0, 0, 0, 1};
    return mat4_multiply(offset, g_view.model_view, g_view.model_view);
}

int scale_projection(double sx, double sy, double sz) {
    if (!isfinite(sx) || !isfinite(sy) || !isfinite(sz)) return 0;
    // A zero factor is finite and accepted. It leaves P singular, which mat4_invert then refuses.
    double scale[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1};
    return mat4_multiply(scale, g_view.projection, g_view.projection);
}
