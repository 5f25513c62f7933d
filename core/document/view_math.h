// The linear-algebra kit of the drawing side: vector helpers on the kernel's
// points, 4x4 and 3x3 matrix operations, and the process-wide view matrices
// that the frame set-up writes and the drawing and picking code reads.
// Conventions: a 4x4 matrix is sixteen doubles, row-major, entry (r, c) at
// 4r + c; points are column vectors multiplied on the right (p' = M p), the
// offset sits in entries 3, 7 and 11. A 3x3 matrix is nine doubles, (r, c) at
// 3r + c. Rotation angles are in degrees, counter-clockwise seen from the tip
// of the axis. Matrices go to the graphics library transposed.
// No operation here writes a non-finite number from finite input: a zero
// vector, a singular matrix or a point at infinity is refused (result 0).
#pragma once

#include "core/base/geometry_types.h"

// The view of the current frame. Only the GUI thread writes and reads it,
// while painting and picking.
struct ViewMatrices {
    double model_view[16];        // M: page centimetres to eye space
    double projection[16];        // P
    double combined[16];          // C = P M
    double combined_inverse[16];  // C^-1
    double normal[9];             // N = (upper 3x3 of M)^-1 (upper 3x3 of P)^-1
    double viewport[4];           // x, y, width, height
};

// The process-wide view matrices; never none.
ViewMatrices *get_view_matrices();
// Every matrix the identity and the viewport zero, as before the first frame.
int reset_view_matrices();

// Vectors. "In place" results overwrite the first argument; functions that
// return a vector return that argument, none when it is none.
Point3D *vec3_sub(Point3D *out, const Point3D *a, const Point3D *b);
Point3D *vec3_set(Point3D *out, double x, double y, double z);
Point3D *vec3_negate(Point3D *v);
Point3D *vec3_add(Point3D *v, const Point3D *w);
double vec3_length_sq(const Point3D *v);
// 1 and v / |v|; 0 and v unchanged when |v| is 0 or not finite.
int vec3_normalize(Point3D *v);
Point3D *vec3_scale(Point3D *v, double s);
Point3D *vec3_cross(Point3D *out, const Point3D *a, const Point3D *b);

double vec2_dot(const Point2D *a, const Point2D *b);
Point2D *vec2_sub(Point2D *out, const Point2D *a, const Point2D *b);
// out = p + t v.
Point2D *vec2_add_scaled(Point2D *out, const Point2D *p, const Point2D *v, double t);
Point2D *vec2_negate(Point2D *v);
Point2D *vec2_sub_in_place(Point2D *v, const Point2D *w);
double vec2_length_sq(const Point2D *v);
// 1 and v / |v|; 0 and v unchanged when |v| is 0 or not finite.
int vec2_normalize(Point2D *v);
// 1 and v / |v|; 0 and v unchanged when |v| <= 1e-8 or not finite.
int vec2_try_normalize(Point2D *v);
Point2D *vec2_set(Point2D *out, double x, double y);
// out = (a, b, c, d) as (xmin, ymin, xmax, ymax).
Box2D *box_set(Box2D *out, double a, double b, double c, double d);

// Matrices. Every output may be one of the inputs.
// out = left right: a point is transformed by right first.
int mat4_multiply(const double right[16], const double left[16], double out[16]);
// out = m^-1 and 1; 0 and out all zeros when m is singular or the inverse
// is not finite.
int mat4_invert(double out[16], const double m[16]);
// m = m^-1 and 1; 0 and m unchanged when m is singular or the inverse is not
// finite.
int mat3_invert(double m[9]);
// out = the upper-left 3x3 of m.
int mat4_upper3x3(const double m[16], double out[9]);
// N = a b.
int set_normal_matrix(const double a[9], const double b[9]);
// v = N^T v in place (the row vector v times N).
int transform_normal(Point3D *v);
// p = (m (p, 1))_xyz / (m (p, 1))_w and 1; 0 and p unchanged when w is 0 or
// the result is not finite.
int mat4_transform_point(const double m[16], Point3D *p);

// Post-multiply the view matrices, so that the last transform given acts on a
// point first. The rotation normalises its axis; 1, or 0 and M unchanged for
// an axis of length 0 or any non-finite argument.
int rotate_model_view(double angle, double x, double y, double z);
// M = M T; 0 and M unchanged for a non-finite offset.
int translate_model_view(double tx, double ty, double tz);
// P = P S; 0 and P unchanged for a non-finite factor.
int scale_projection(double sx, double sy, double sz);
