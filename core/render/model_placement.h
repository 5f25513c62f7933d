// Model placement: a model's box stood on a quadrilateral of the page with a
// height, as an origin and three axes; the coordinates of a point in such a
// basis; the ray pick (declared in model3d.h) and the GL drawing of one mesh.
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

// Places the model's box over the corners P0..P3 (P1 unused) and the height:
// u along P3 -> P2, v along P3 -> P0 (turned round, with the origin at P0, so
// that the model is never mirrored), w up. 1; 0 and everything zero for a
// missing argument or a model with an empty box.
int compute_model_placement(const Point2D corners[4], Point3D *out_origin, double height, Point3D *out_u,
                            Point3D *out_v, Point3D *out_w, const Model3D *model);
// Replaces the point by its coordinates in the basis (Cramer's rule); 1, or 0
// and the point unchanged when the basis is degenerate.
int solve_in_basis(Point3D *point, const Point3D *u, const Point3D *v, const Point3D *w);

// Draws one mesh with GL in the current matrices: the material's colours and
// texture (the colour's alpha), or the colour (red, green, blue, alpha in
// 0..1) without a material. A non-zero offset pushes the mesh out along its
// normals by about that distance after the model-view's scaling. Normals and
// uvs are used only with an entry per vertex: without normals the mesh is
// drawn unlit, and lighting is left as it was. A triangle with an index
// outside the vertices is skipped. 1; 0 for a missing mesh or colour.
int draw_model_mesh(const ModelMesh *mesh, const double color[4], double offset);
