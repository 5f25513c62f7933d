// The drawable emitters: one object's drawables, in cm, turned into calls of
// the figure's drawing slots in view pixels (x = ox + x.zoom.ppcm_x, y = oy
// -/+ y.zoom.ppcm_y with the y flip; lengths and z times zoom.ppcm_x). They
// carry the fallbacks that let a host leave slots empty (segments through
// polylines and back, vector heads through segments, circles and arcs through
// flattened polylines) and build the widget records of calculators, sliders
// and questions from their evaluated parts and the pointer's widget state.
// Every emitter returns 1 when it handed something to a slot and 0 when its
// slot and fallbacks are empty, a query fails or a buffer cannot be
// allocated (that one drawable is then abandoned; nothing is kept).
#pragma once

#include "core/base/shape_records.h"
#include "core/base/geometry_types.h"
#include "core/graph/kind_rows.h"

struct DrawShape;
struct FacetTriangle;
struct Figure;
struct FigureObject;
struct PolygonTriangle;
struct StyleAttributes;

// The drawable types (DrawableType) are a column of the kind rows.

// The drawable type of a kind 1..95; DRAWABLE_NOTHING outside.
int get_drawable_type(int kind);

// An arc of the circle (centre, radius) from the start point at the start
// angle to the end point at the end angle (radians, counter-clockwise).
struct ArcPiece {
    Point2D centre;
    double radius;
    Point2D start;
    Point2D end;
    double start_angle;
    double end_angle;
};

// Primitives.
int emit_point(Figure *figure, const Point2D *point, const StyleAttributes *style);
int emit_segment(Figure *figure, const Point2D *a, const Point2D *b, const StyleAttributes *style);
// Without a vector slot: the shaft and two barbs 0.25 cm back from the head,
// 0.0875 cm to each side, as segments.
int emit_vector(Figure *figure, const Point2D *tail, const Point2D *head, const StyleAttributes *style);
// point_count points (x, y pairs of doubles, cm) taken as start/end pairs,
// joined into polylines wherever one pair ends where the next starts.
int emit_outline_runs(Figure *figure, int point_count, const double *points, const StyleAttributes *style);
int emit_polyline(Figure *figure, int count, const Point2D *points, const StyleAttributes *style);
// n >= 3 vertices as a closed outline, with the triangles when given.
int emit_polygon(Figure *figure, int count, const Point2D *vertices, int triangle_count,
                 const PolygonTriangle *triangles, const StyleAttributes *style);
int emit_disc(Figure *figure, const Point2D *centre, double radius, const StyleAttributes *style);
// Without a circle slot: four quarter polylines.
int emit_circle(Figure *figure, const Point2D *centre, double radius, const StyleAttributes *style);
// Flattened to within 0.5 pixel; filled: closed by the centre, with a fan of
// triangles when triangulate is set. A non-finite angle draws nothing; the
// sweep is taken modulo a turn and never exceeds one.
int emit_arc(Figure *figure, const ArcPiece *arc, int fill, int triangulate, const StyleAttributes *style);
int emit_image(Figure *figure, const Point2D corners[4], const char *key, const StyleAttributes *style);
int emit_model(Figure *figure, const Point2D corners[4], const char *key, double scale,
               const StyleAttributes *style);
// A facet of `count` 3D vertices (cm) with its plane normal. An opaque one
// (fill alpha above 0.95) is handed twice, 0.1 pixel to either side of its
// plane, the second time reversed; one without a normal, once, in place.
int emit_facet(Figure *figure, int count, const Point3D *vertices, const Point3D *normal, int triangle_count,
               const FacetTriangle *triangles, const StyleAttributes *style);

// Widgets from their evaluated parts (CalculatorPartBox, SliderPartBox:
// core/base/shape_records.h).

struct McqPartBox {
    int type;                     // 1 question, 2 response area, 3 response check box
    int response;                 // -1 for the question
    int checked;
    int radio;
    const char *text;             // borrowed; none when the part has none
    const char *font_name;
    const char *font_style;
    int font_size;
    double x0, y0, x1, y1;
};

// At most 30 keys (none or more: nothing drawn). config: the four switches of
// the calculator, the fourth showing the display-mode key pressed.
int emit_calculator_parts(Figure *figure, FigureObject *calculator, const int config[4],
                          const Point2D frame[4], int count, const CalculatorPartBox *parts,
                          const char *expression, const char *result, const StyleAttributes *style);
// At most 10 parts.
int emit_slider_parts(Figure *figure, FigureObject *slider, int orientation, int tick_count,
                      const Point2D frame[4], int count, const SliderPartBox *parts,
                      const StyleAttributes *style);
int emit_mcq_parts(Figure *figure, FigureObject *mcq, const Point2D frame[4], int count,
                   const McqPartBox *parts, const StyleAttributes *style);

// Containers: the box (four corners), filled when the style says so, its
// outline, and unless locked against the current lock tool its three header
// strips (four corners each) with a plain pen.
int emit_container_box(Figure *figure, const Point2D corners[4], const Point2D headers[3][4], int locked,
                       int triangulate, const StyleAttributes *style);

// One object's drawables: the clipped shape (phase 1 of the renderer) or, for
// kinds without one, the object's own queries; the style adjusted by the
// renderer. Calculators are left to the renderer (deferred).
int emit_object_drawable(FigureObject *object, const DrawShape *shape, const StyleAttributes *style,
                         Figure *figure, int triangulate);
// The facets of a solid or net that the pass draws, each in its own style
// merged with the solid's.
int emit_solid(Figure *figure, FigureObject *solid, const StyleAttributes *style, int triangulate);
int emit_calculator(Figure *figure, FigureObject *calculator, const StyleAttributes *style);
