// The GL solids of passes 1 to 3: 3D points and segments, circles in space,
// faces, the slabs of tangram blocks and block patterns, cylinders, cones,
// spheres and placed models, each with the blue glow of a highlighted solid
// (a grown copy marks the stencil in pass 2, the solid itself clears its own
// pixels in pass 3). Translucent fills (alpha at most 0.95) are queued for
// pass 4 instead of drawn.
// Invariants: (1) the unit spheres and point meshes are built once, on first
// use, and kept until free_gl_solid_meshes; a mesh that cannot be allocated
// is not drawn; (2) every worker leaves the model-view as it found it and
// GL_NORMALIZE, client arrays, polygon offset and the front-face rule as the
// passes set them; (3) nothing with a zero length or a zero direction is
// drawn, so every vertex sent to GL is finite.
#pragma once

struct DrawStyle;
struct Model3D;

enum { GL_SPHERE_MAX_LEVEL = 16 };

// The sphere of the radius as triangles (9 doubles each) from the icosahedron
// split `level` times: 20 x 4^level triangles, each wound counter-clockwise
// seen from outside. The caller releases *out_vertices with release_block.
// 1; 0 and nothing for a level outside 0..GL_SPHERE_MAX_LEVEL or when memory
// runs out.
int build_sphere_mesh(double radius, int level, double **out_vertices, int *out_triangle_count);
// The cached unit sphere of a level (built on first use); 0 when it cannot be.
int get_gl_unit_sphere(int level, const double **out_vertices, int *out_triangle_count);
// The subdivision level of a sphere of the style: 4 for an opaque fill, 2 for
// a translucent one.
int get_gl_sphere_level(const DrawStyle *style);
// The side normal of a cone at the base direction of the angle; a cone of
// height 0 or less has a normal straight up (to within 1e-20).
int compute_cone_side_normal(double radius, double height, double angle, double out_normal[3]);
// The unit normal (v2 - v0) x (v1 - v0) of the first triangle (9 doubles each)
// whose normal is longer than 1e-8; (0, 0, 1) when none is.
int compute_face_normal(int double_count, const double *triangles, double out_normal[3]);
// Two unit vectors a, b perpendicular to the direction and to each other,
// built on the coordinate axis of the direction's smallest absolute
// component. 0 and zeros for a zero or non-finite direction.
int compute_perpendicular_axes(const double *direction, double *out_a, double *out_b);

// Building blocks.
int draw_gl_octagon_tube(const double *p1, const double *p2, double radius);
int draw_gl_sphere_mesh(int level, const DrawStyle *style, double x, double y, double z, double radius);
int draw_gl_grown_triangle(const double *a, const double *b, const double *c, double margin);
int mult_gl_axes_matrix(const double *z_axis, const double *x_axis, const double *y_axis);
int draw_gl_placed_model(const Model3D *model, const double *corners, const double *color, double scale,
                         double grow);
// The slab of a tangram block (0x1000) or block pattern (0x2000) in passes 1
// to 3, from the polygon's triangles (6 doubles each) and edge flags (3 per
// triangle, 1 for an outline edge from vertex k to vertex k + 1).
int draw_gl_block_slab(int triangle_count, const double *triangles, int flag_count, const int *edge_flags,
                       const DrawStyle *style);

// Entries of the page view's drawing slots. Counts are numbers of doubles.
int gl_draw_point3d(const double *point, const DrawStyle *style);
int gl_draw_segment3d(const double *a, const double *b, const DrawStyle *style);
int gl_draw_tube3d(const double *centre, const double *normal, double radius, const DrawStyle *style);
int gl_draw_faces3d(int outline_count, const double *outline, int triangle_count, const double *triangles,
                    int flag_count, const int *edge_flags, const DrawStyle *style);
int gl_draw_cylinder(double x, double y, double radius, double height, const DrawStyle *style);
int gl_draw_cone(double x, double y, double radius, double height, const DrawStyle *style);
int gl_draw_sphere(double x, double y, double diameter, const DrawStyle *style);
// A null model stands for the built-in model-not-found model.
int gl_draw_model(const Model3D *model, int corner_count, const double *corners, double scale,
                  const DrawStyle *style);

void free_gl_solid_meshes(void);
