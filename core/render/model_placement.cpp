// Model placement and the solving of a point in a basis (see model_placement.h).
#include "core/render/model_placement.h"

#include <math.h>

#include "core/render/model3d.h"

// A zero extent (a flat model) would put a zero under the axis; such an axis
// keeps the model's own unit instead.
static double extent_divisor(double extent) { return extent != 0 ? extent : 1; }

int compute_model_placement(const Point2D corners[4], Point3D *out_origin, double height, Point3D *out_u,
                            Point3D *out_v, Point3D *out_w, const Model3D *model) {
    // Every non-null output is zeroed before any check, so a failing call leaves all given outputs
    // at zero rather than holding stale values.
    Point3D *outs[4] = {out_origin, out_u, out_v, out_w};
    for (Point3D *out : outs)
        if (out) *out = Point3D{0, 0, 0};
    if (!corners || !out_origin || !out_u || !out_v || !out_w || !model) return 0;
    // The negated comparisons also reject NaN bounds, not only a box whose max lies below its min.
    if (!(model->xmax >= model->xmin) || !(model->ymax >= model->ymin) || !(model->zmax >= model->zmin)) return 0;
    const Point2D &p0 = corners[0], &p2 = corners[2], &p3 = corners[3];
    double dx = extent_divisor(model->xmax - model->xmin);
    double dy = extent_divisor(model->ymax - model->ymin);
    double dz = extent_divisor(model->zmax - model->zmin);
    // For example, with P3=(0,0), P2=(10,0), P0=(0,5) and a model spanning x 0..2 and y 0..1, this
    // gives u=(5,0,0) and v=(0,5,0). If P0 were (0,-5) instead, the cross product below would be
    // -25, so v is turned to (0,5) and the origin moves to P0.
    Point3D u = {(p2.x - p3.x) / dx, (p2.y - p3.y) / dx, 0};
    Point3D v = {(p0.x - p3.x) / dy, (p0.y - p3.y) / dy, 0};
    Point3D w = {0, 0, height / dz};
    Point3D origin = {p3.x, p3.y, 0};
    if (u.x * v.y - u.y * v.x < 0) {
        v = Point3D{-v.x, -v.y, 0};
        origin = Point3D{p0.x, p0.y, 0};
    }
    // Shifts the origin so that the model point (xmin, ymin, zmin) lands on the chosen corner at
    // height 0. Since w has no x or y part, zmin only moves origin.z.
    origin.x -= model->xmin * u.x + model->ymin * v.x + model->zmin * w.x;
    origin.y -= model->xmin * u.y + model->ymin * v.y + model->zmin * w.y;
    origin.z -= model->xmin * u.z + model->ymin * v.z + model->zmin * w.z;
    *out_origin = origin;
    *out_u = u;
    *out_v = v;
    *out_w = w;
    return 1;
}

static double determinant3(const Point3D *a, const Point3D *b, const Point3D *c) {
    return a->x * (b->y * c->z - b->z * c->y) - b->x * (a->y * c->z - a->z * c->y) +
           c->x * (a->y * b->z - a->z * b->y);
}

int solve_in_basis(Point3D *point, const Point3D *u, const Point3D *v, const Point3D *w) {
    if (!point || !u || !v || !w) return 0;
    double d = determinant3(u, v, w);
    if (d == 0 || !isfinite(d)) return 0;
    // By Cramer's rule, each coordinate is the determinant with that basis column replaced by the
    // point, divided by the basis determinant d.
    Point3D solved = {determinant3(point, v, w) / d, determinant3(u, point, w) / d, determinant3(u, v, point) / d};
    // A finite d can still give infinite quotients, for example when d is tiny. Those results are
    // refused, and the point is left as it was.
    if (!isfinite(solved.x) || !isfinite(solved.y) || !isfinite(solved.z)) return 0;
    *point = solved;
    return 1;
}
