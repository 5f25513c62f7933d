// The polygon family of the figure: polygons through n points (kind 26),
// regular polygons and stars by centre and first vertex (kind 27) and the
// transformed polygons (kind 28). It owns PolygonData with its cached
// triangulation, computes each kind for the evaluator, checks the parents for
// the builders and answers the drawing, rectangle, pick and distance questions
// of the per-kind dispatch. The outline clipper also serves the solids and nets
// that draw their faces as outlines.
//
// Invariants: the vertex array holds exactly vertex_count points (none when
// the count is 0); the triangle array and its capacity exist together or not
// at all; triangulation_valid and triangulation_failed are cleared by every
// evaluation and copy, so the triangles (or the failure to find them) always
// belong to the current vertices.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/shape_records.h"

struct FigureObject;

// One triangle of a polygon's interior: corners counter-clockwise, and per
// edge (corner i to corner i + 1) 1 when it is a piece of the outline, 0 for
// an inner diagonal.
struct PolygonTriangle {
    Point2D corner[3];
    int edge_flag[3];
};

struct PolygonData {
    int vertex_count;
    Point2D *vertices;          // owned; the outline is closed (last joins first)
    int convex;                 // known convex: a triangle or a regular polygon of step 1 or n - 1
    int regular;
    int regular_vertex_count;   // 0 when not regular
    int regular_step;           // 1 convex, 2 for a pentagram; 0 when not regular
    int triangulation_valid;
    int triangle_count;
    int triangle_capacity;
    PolygonTriangle *triangles; // owned; kept as a buffer across rebuilds
    int triangulation_failed;   // the last fill failed: not tried again until the next evaluation
};

struct RegularPolygonData {     // kind 27
    PolygonData polygon;
    int vertex_count;           // 3 .. REGULAR_POLYGON_MAX_VERTICES
    int step;                   // 1 .. vertex_count - 1
};

struct BuiltPolygonData {       // kind 28
    PolygonData polygon;
    int build_code;             // 44..49
};

struct MacroInstancePolygonData {  // kind 46: the polygon after the instance's output index
    int output_index;
    PolygonData polygon;
};

// The most vertices a regular polygon may have. The count comes unchecked
// from files and macros while the tools make at most 8 sides, and every
// evaluation computes and triangulates them all: a damaged count must not
// cost gigabytes and stall the page. 1,000 vertices evaluate and fill well
// within one 33 ms tick (bench/polygons_bench.cpp).
static const int REGULAR_POLYGON_MAX_VERTICES = 1000;

// The payload size of kinds 26..28 (header excluded); 0 otherwise.
int get_polygon_payload_size(int kind);

// The PolygonData of kinds 26..28 and 46; none otherwise.
PolygonData *get_polygon_data(FigureObject *object);
const PolygonData *get_polygon_data(const FigureObject *object);
// Kind 27: 1 with its stored step and count; otherwise 0 and zeros.
int read_regular_polygon_shape(const FigureObject *object, int *out_step, int *out_count);
// Kind 27: stores the count and step; refuses a count below 3 or above
// REGULAR_POLYGON_MAX_VERTICES and a step outside 1 .. count - 1.
int store_regular_polygon_shape(FigureObject *object, int count, int step);
// Kind 28 only, 44..49.
int store_polygon_build_code(FigureObject *object, int build_code);

// Gives kind 26 a vertex array for its parent count, kind 27 one for its
// stored count; 1 / 0.
int size_polygon_vertices(FigureObject *object);
// Fails for n <= 2 and when the triangle array and capacity disagree; clears
// the triangulation flags. An existing vertex array stays as it is (1);
// otherwise n zeroed vertices (count 0 when memory runs out).
int allocate_polygon_vertices(int n, PolygonData *data);
// Frees both arrays and zeroes every field; 0 for none.
int free_polygon_data(PolygonData *data);
// The source's vertices and flags into the target, which keeps its own
// triangle buffer and must retriangulate. 1; 0 after freeing the target for a
// missing source, a source of fewer than 3 vertices or a memory failure.
int copy_polygon_data(PolygonData *target, const PolygonData *source);

// Evaluators: 1 defined, 0 undefined.
int evaluate_polygon_by_n_points(FigureObject *object);                    // 26
int evaluate_polygon_regular_by_center_and_point(FigureObject *object);    // 27
int evaluate_polygon_built(FigureObject *object);                          // 28

// 1 when the parents suit the kind (and build code of kind 28).
int check_polygon_parents(FigureObject *const *parents, int count, int kind, int build_code);

// The visible pieces of the closed outline as start/end pairs in the shape's
// polyline (the heap buffer the caller frees); a piece that only touches the
// box in one point is not drawn. Without a shape: 1 at the first edge that
// meets the box. 0 when nothing shows, fewer than 3 vertices, or memory runs
// out (count 0, no buffer).
int clip_outline_to_box(const Box2D *box, const PolygonData *data, DrawShape *shape);
// Per-kind functions of the dispatch. The clip requires a shape.
int clip_polygon_to_rect(DrawShape *shape, FigureObject *object, const Box2D *box);
// 1 when some edge of the outline meets the box (not for a box inside).
int test_polygon_meets_rect(FigureObject *object, const Box2D *box);
// Vertex (part 4) before edge (5) before interior (6, the box centre inside
// by the even-odd rule); 0 with the part cleared otherwise.
int pick_polygon_part(FigureObject *object, const Box2D *box, PickPart *part);
// To the nearest point of the closed outline; fails below 3 vertices.
int compute_polygon_distance(FigureObject *object, double *out_distance, const Point2D *position);
// The mean of the vertices; fails (zero point) below 3 vertices.
int compute_polygon_object_centroid(FigureObject *object, Point2D *out_point);

// 1 when the cached triangulation is valid or has been rebuilt: the even-odd
// interior through the planar map. On failure there are no triangles, the
// polygon is drawn outlined only, and the failure stands until the vertices
// change (a fill that fails can cost as much as one that succeeds).
int ensure_polygon_triangulation(PolygonData *data);
// A new copy of the triangle list (none for an empty interior), triangulating
// first when needed; 1, or 0 with cleared outputs, also when the
// triangulation fails.
int read_polygon_triangles(FigureObject *object, PolygonTriangle **out_triangles, int *out_count);

// 1 when the point is a vertex of the polygon because of how it was built.
int polygon_passes_through_by_construction(FigureObject *point, FigureObject *object);
