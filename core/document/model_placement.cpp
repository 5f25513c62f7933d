// Model placement, the solving of a point in a basis and the ray pick against
// a placed model (see model_placement.h).
#include "core/document/model_placement.h"

#include <math.h>

#include "core/document/built_in_models.h"
#include "core/document/model3d.h"
#include "core/document/view_math.h"

// A zero extent (a flat model) would put a zero under the axis; such an axis
// keeps the model's own unit instead.
static double extent_divisor(double extent) { return extent != 0 ? extent : 1; }

int compute_model_placement(const Point2D corners[4], Point3D *out_origin, double height, Point3D *out_u,
                            Point3D *out_v, Point3D *out_w, const Model3D *model) {
    Point3D *outs[4] = {out_origin, out_u, out_v, out_w};
    for (Point3D *out : outs)
        if (out) *out = Point3D{0, 0, 0};
    if (!corners || !out_origin || !out_u || !out_v || !out_w || !model) return 0;
    if (!(model->xmax >= model->xmin) || !(model->ymax >= model->ymin) || !(model->zmax >= model->zmin)) return 0;
    const Point2D &p0 = corners[0], &p2 = corners[2], &p3 = corners[3];
    double dx = extent_divisor(model->xmax - model->xmin);
    double dy = extent_divisor(model->ymax - model->ymin);
    double dz = extent_divisor(model->zmax - model->zmin);
    Point3D u = {(p2.x - p3.x) / dx, (p2.y - p3.y) / dx, 0};
    Point3D v = {(p0.x - p3.x) / dy, (p0.y - p3.y) / dy, 0};
    Point3D w = {0, 0, height / dz};
    Point3D origin = {p3.x, p3.y, 0};
    if (u.x * v.y - u.y * v.x < 0) {
        v = Point3D{-v.x, -v.y, 0};
        origin = Point3D{p0.x, p0.y, 0};
    }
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
    Point3D solved = {determinant3(point, v, w) / d, determinant3(u, point, w) / d, determinant3(u, v, point) / d};
    if (!isfinite(solved.x) || !isfinite(solved.y) || !isfinite(solved.z)) return 0;
    *point = solved;
    return 1;
}

// --- The ray pick ---

static double dot3(const Point3D &a, const Point3D &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

static Point3D vertex_at(const ModelMesh &mesh, int index) {
    const double *v = mesh.vertices + 3 * index;
    return Point3D{v[0], v[1], v[2]};
}

// 1 when the triangle's three indices address vertices of the mesh. A model
// read from text always passes; a mesh built by hand may not.
int is_mesh_triangle_in_range(const ModelMesh &mesh, const int *index) {
    for (int corner = 0; corner < 3; ++corner)
        if (index[corner] < 0 || (unsigned)index[corner] >= mesh.vertex_count) return 0;
    return 1;
}

static double component(const Point3D &p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// 1 when the hit point p (relative to V1) lies in the triangle, seen along
// the dominant axis of its normal n; edges count as inside.
static int inside_triangle(const Point3D &p, const Point3D &e0, const Point3D &e2, const Point3D &n) {
    int k = fabs(n.x) > fabs(n.y) && fabs(n.x) > fabs(n.z) ? 0 : fabs(n.y) > fabs(n.z) ? 1 : 2;
    // The two other axes in cyclic order.
    int s = (k + 1) % 3, r = (k + 2) % 3;
    double a = component(e2, s) * component(p, r) - component(p, s) * component(e2, r);
    double c = component(p, s) * component(e0, r) - component(e0, s) * component(p, r);
    double nk = component(n, k);
    if (nk > 0) return a >= 0 && c >= 0 && a + c <= nk;
    return a <= 0 && c <= 0 && a + c >= nk;
}

int hit_test_model3d(const Model3D *model, const Point3D *a, double *out_t, double height, const Point3D *b,
                     const Point2D corners[4]) {
    if (out_t) *out_t = 0;
    if (!a || !b || !out_t || !corners) return 0;
    // A model that draws nothing is shown, and so met, as the placeholder.
    if (!model3d_has_area(model)) model = get_not_found_model();
    if (!model) return 0;
    Point3D origin, u, v, w;
    if (!compute_model_placement(corners, &origin, height, &u, &v, &w, model)) return 0;
    Point3D start = {a->x - origin.x, a->y - origin.y, a->z - origin.z};
    Point3D end = {b->x - origin.x, b->y - origin.y, b->z - origin.z};
    // A model squashed flat on the page (height 0) or on a line has no inside
    // to meet.
    if (!solve_in_basis(&start, &u, &v, &w) || !solve_in_basis(&end, &u, &v, &w)) return 0;
    Point3D d = {end.x - start.x, end.y - start.y, end.z - start.z};
    double best = 1;
    for (unsigned m = 0; m < model->mesh_count; ++m) {
        const ModelMesh &mesh = model->meshes[m];
        if (!mesh.vertices || !mesh.triangles) continue;
        for (unsigned i = 0; i < mesh.triangle_count; ++i) {
            const int *index = mesh.triangles + 3 * i;
            if (!is_mesh_triangle_in_range(mesh, index)) continue;
            Point3D v0 = vertex_at(mesh, index[0]), v1 = vertex_at(mesh, index[1]), v2 = vertex_at(mesh, index[2]);
            Point3D e0, e2, n;
            vec3_sub(&e0, &v0, &v1);
            vec3_sub(&e2, &v2, &v1);
            vec3_cross(&n, &e2, &e0);
            double facing = dot3(n, d);
            // Only faces the ray enters from their back side count: n.d <= 0
            // (among them faces along the ray) is never hit.
            if (!(facing > 0)) continue;
            double t = (dot3(n, v1) - dot3(n, start)) / facing;
            if (!(t > 0 && t < best)) continue;
            Point3D p = {start.x + t * d.x - v1.x, start.y + t * d.y - v1.y, start.z + t * d.z - v1.z};
            if (inside_triangle(p, e0, e2, n)) best = t;
        }
    }
    if (!(best < 1)) return 0;
    *out_t = best;
    return 1;
}
