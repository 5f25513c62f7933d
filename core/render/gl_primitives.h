// The flat GL primitives of a page: points, segments, polylines, arrows,
// polygon fills, discs, images, halos, outline rectangles, textured quads and
// the bevelled frame of text zones, all lines drawn by one textured ribbon.
// Invariants: (1) the ribbon's geometry is computed without GL into a vertex
// table (triangles, each vertex x, y, u, v), so that it can be read and
// checked; every vertex it emits is finite; (2) each worker draws only in its
// pass and switches texturing off again before it returns; (3) the texture
// table is the page view's: TEXTURE_SLOT_COUNT names by slot, any of which
// may be 0 (then the primitive is drawn untextured).
#pragma once

#include "core/render/texture_slots.h"

struct DrawStyle;

// The slot of the point image of a shape (0..8) and level (1..3); shapes
// outside 0..8 take the large upright cross.
int get_point_texture_slot(int point_shape, int level);

struct RibbonVertex {
    double x, y;
    double u, v;      // u along the line, v across it: 1 left, 0.5 centre, 0 right
};

// A growable table of triangles (three vertices each). Owned by its user:
// free_ribbon_geometry releases it.
struct RibbonGeometry {
    RibbonVertex *vertices;
    int count;
    int capacity;
};

// The triangles of a ribbon of half-width h along the points (2 doubles
// each), with the texture offset c. Points equal to the one before are
// dropped; a polyline whose last point equals its first is closed (no caps);
// exactly two points get round caps. Fewer than two distinct points, a
// half-width that is not positive and finite or a non-finite point give no
// triangles. 1 (count set, maybe 0); 0 for a missing argument or when memory
// runs out (count 0).
int compute_ribbon_geometry(RibbonGeometry *geometry, int double_count, const double *points, double h, double c);
void free_ribbon_geometry(RibbonGeometry *geometry);

// Emitting routines (inside glBegin/glEnd of the caller, except where the
// routine begins its own primitive).
void emit_gl_textured_quad(double x0, double y0, double x1, double y1, double s0, double t0, double s1, double t1);
void emit_gl_rect_vertices(double x0, double y0, double x1, double y1);
void emit_gl_flat_triangle(const double *a, const double *b, const double *c);
void emit_gl_corner_quad(double dx, double dy, double s0, double t0, double s1, double t1, const double *corners);

// The line algorithm: binds the texture and draws the ribbon; in screen mode
// the points are first mapped to overlay units and drawn with an identity
// model-view.
int draw_gl_ribbon(int double_count, const double *points, unsigned int texture, int screen_mode, double h,
                   double c);
int draw_gl_rect_outline(unsigned int texture, int screen_mode, double x, double y, double width, double height,
                         double h, double c);
int draw_gl_fill_rect(double x, double y, double width, double height, const double *color);
int draw_gl_texture_quad(double x, double y, double width, double height, double s_extent, double t_extent,
                         unsigned int flags, double opacity, unsigned int texture);
int draw_gl_halo_rect(double x, double y, double width, double height, const DrawStyle *style,
                      const unsigned int *textures);
int draw_gl_image_quad(unsigned int texture, unsigned int glow_texture, int corner_count, const double *corners,
                       const DrawStyle *style, double s0, double t0, double s1, double t1,
                       const unsigned int *textures);
// The head of a vector arrow of half-width p; nothing when the two ends lie
// closer than 1e-8 overlay units (a null vector has no direction).
int draw_gl_arrow_head(double tail_x, double tail_y, double head_x, double head_y, double p);

// Entries of the page view's drawing slots. Counts are numbers of doubles.
int gl_draw_point(double x, double y, const DrawStyle *style, const unsigned int *textures);
int gl_draw_overlay_point(double x, double y, const DrawStyle *style, const unsigned int *textures);
int gl_draw_segment(double x1, double y1, double x2, double y2, const DrawStyle *style,
                    const unsigned int *textures);
int gl_draw_polyline(int double_count, const double *points, const DrawStyle *style, const unsigned int *textures);
int gl_draw_overlay_segment(double x1, double y1, double x2, double y2, const DrawStyle *style,
                            const unsigned int *textures);
int gl_draw_segment_mode(double x1, double y1, double x2, double y2, const DrawStyle *style,
                         const unsigned int *textures, int screen_mode);
int gl_draw_arrow(double x1, double y1, double x2, double y2, const DrawStyle *style, const unsigned int *textures);
// Pass 0: the flat fill and a template's drop shadow; passes 1 to 3: the slab
// of a tangram block or block pattern (gl_solids.h).
int gl_draw_polygon(int edge_count, const double *edges, int triangle_count, const double *triangles,
                    int flag_count, const int *edge_flags, const DrawStyle *style, const unsigned int *textures);
int gl_draw_disc(double x, double y, double radius, const DrawStyle *style);
int gl_draw_hint_image(const char *hint_key, int corner_count, const double *corners, const DrawStyle *style,
                       const unsigned int *textures);
int gl_draw_bevel_frame(double x, double y, double width, double height, const DrawStyle *style);
