// Model placement: a model's box stood on a quadrilateral of the page with a
// height, as an origin and three axes; the coordinates of a point in such a
// basis; the ray pick (declared in model3d.h). The GL drawing of a mesh is
// the drawing side's (model_drawing.h).
// Invariants: a placement is always finite for finite corners and height: a
// zero extent of the box is taken as 1, and a model whose box is empty (no
// vertices) is never placed.
#pragma once

#include "core/base/geometry_types.h"

struct Model3D;
struct ModelMesh;

// The model point (X, Y, Z) lies at origin + X u + Y v + Z w in figure space.
struct ModelPlacement {
    Point3D origin;
    Point3D u, v, w;
};

// A model object of height 0 (a flat model as the model tool sizes it) is
// drawn and picked with this height instead: a singular placement has no
// front face, no normals to light and no inside for a ray to meet.
const double MODEL_FLAT_HEIGHT = 1e-6;

// Places the model's box over the corners P0..P3 (P1 unused) and the height:
// u along P3 -> P2, v along P3 -> P0 (turned round, with the origin at P0, so
// that the model is never mirrored), w up. 1; 0 and everything zero for a
// missing argument or a model with an empty box.
int compute_model_placement(const Point2D corners[4], Point3D *out_origin, double height, Point3D *out_u,
                            Point3D *out_v, Point3D *out_w, const Model3D *model);
// Replaces the point by its coordinates in the basis (Cramer's rule); 1, or 0
// and the point unchanged when the basis is degenerate.
int solve_in_basis(Point3D *point, const Point3D *u, const Point3D *v, const Point3D *w);
// 1 when the triangle's three indices address vertices of the mesh. A model
// read from text always passes; a mesh built by hand may not.
int is_mesh_triangle_in_range(const ModelMesh &mesh, const int *index);
