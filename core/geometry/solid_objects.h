// The polyhedral solid objects of the figure: the prism and the pyramid on a
// polygon and a height number (kinds 76, 77), the regular polyhedron on two
// points (kind 78) and their macro instances (52, 53, 54). Each keeps its
// defining data and a SolidModel rebuilt from scratch at every evaluation;
// this module evaluates them, answers the drawing and 3D ray picks of the
// per-kind dispatch and hands out the faces that facets and tools read.
// Solids stand on the page plane z = 0 and rise towards positive z.
#pragma once

#include "core/base/geometry_types.h"
#include "core/geometry/solid_model.h"
#include "core/base/shape_records.h"

struct FigureObject;
struct ObjectKindParameters;

// A copy of the base polygon's outline, taken at every evaluation. The
// vertex array is owned (count entries); convex is the polygon's flag.
struct SolidBase {
    int count;
    Point2D *vertices;
    int convex;
};

struct PrismData {                 // kind 76; kind 52 after the instance index
    SolidBase base;
    double height;                 // the number's value; negative: below the page
    PolyhedronData solid;          // kind 2, convex = the base's flag, regular 0
};

struct PyramidData {               // kind 77; kind 53 after the instance index
    SolidBase base;
    Point3D apex;                  // x, y the vertex mean of the base, z the number
    PolyhedronData solid;          // kind 1, convex = the base's flag, regular 0
};

// Kind 78 (and 54 after the instance index) holds a PolyhedronData alone:
// its kind is the type 3..7 chosen at construction and survives releases.

// Macro instances keep their output index in front of the family record.
struct PrismInstanceData {         // kind 52
    int output_index;
    PrismData prism;
};

struct PyramidInstanceData {       // kind 53
    int output_index;
    PyramidData pyramid;
};

struct PolyhedronInstanceData {    // kind 54
    int output_index;
    PolyhedronData solid;
};

// The tolerance (figure units) that tells rims and apexes from faces.
static const double SOLID_PICK_TOLERANCE = 0.25;

// The payload size of kinds 76..78 (header excluded); 0 otherwise.
int get_polyhedron_payload_size(int kind);

// The PolyhedronData of kinds 52..54 and 76..78; none for other kinds.
PolyhedronData *get_polyhedron_solid(FigureObject *object);
const PolyhedronData *get_polyhedron_solid(const FigureObject *object);
// The whole payloads of kinds 76/52 and 77/53; none for other kinds.
PrismData *get_prism_data(FigureObject *object);
PyramidData *get_pyramid_data(FigureObject *object);

// Initialisation by the builders (the object already has its two parents):
// zero the payload, copy the base outline (more than 2 vertices), set the
// solid kind. The regular polyhedron stores a type 3..7. 1 / 0.
int init_prism_data(FigureObject *object);
int init_pyramid_data(FigureObject *object);
int init_regular_polyhedron_data(FigureObject *object, int type);

// Parent checks of the builders.
// The first parent is a polygon, the second carries a number.
int check_polygon_and_number_parents(FigureObject *const *parents);
// Two different point objects.
int check_two_points_parents(FigureObject *const *parents);
// 1 for the types 3 (tetrahedron) .. 7 (icosahedron).
int check_regular_polyhedron_type(int type);

// Evaluators: 1 defined; 0 undefined (an undefined or non-finite number, a
// base of fewer than 3 vertices, coincident points, a failed construction).
int evaluate_polyhedron_prism_by_polygon_and_a_number(FigureObject *object);     // 76
int evaluate_polyhedron_pyramid_by_polygon_and_a_number(FigureObject *object);   // 77
int evaluate_polyhedron_regular_by_two_points(FigureObject *object);             // 78

// Rebuild the solid of a payload from its base and height (or apex), the
// base lifted to the page plane; the old solid is released first. 1 / 0.
int build_prism_solid(PrismData *data);
int build_pyramid_solid(PyramidData *data);

// The kind parameter of the equivalence search: the type of a regular
// polyhedron. Fills the key's polyhedron type; 1 (0 with nothing for others).
int read_polyhedron_kind_parameters(const FigureObject *object, ObjectKindParameters *out);

// Faces.
// The PolyhedronData kind (1 pyramid, 2 prism, 3..7); 0 and 0 otherwise.
int read_polyhedron_type(const FigureObject *object, int *out_type);
int get_polyhedron_face_count(const FigureObject *object, int *out_count);
// 1 and the index when 0 <= index < face count; 0 and 0 otherwise.
int check_polyhedron_face_index(const FigureObject *object, int index, int *out_index);
// Face n of the object's solid: a new copy of its loop (the caller frees it
// with release_block), its count, normal and convex flag; 0 with every
// output zeroed when there is no face n.
int read_polyhedron_face(const FigureObject *object, Point3D **out_vertices, Point3D *out_normal,
                         int n, int *out_count, int *out_convex);
// The same on a solid.
int read_solid_face(const SolidModel *solid, int n, Point3D **out_vertices, Point3D *out_normal,
                    int *out_count, int *out_convex);

// Copy and release. A failed copy leaves the target's base freed and its
// solid released; a source base of fewer than 3 vertices fails.
int copy_prism_data(const PrismData *source, PrismData *target);
int copy_pyramid_data(const PyramidData *source, PyramidData *target);
// Free the base and release the solid (its kind is kept); 0 for other kinds.
int free_prism_data(FigureObject *object);
int free_pyramid_data(FigureObject *object);
// Releases the solid of any polyhedron kind, keeping its kind.
int free_polyhedron_data(FigureObject *object);

// Drawing: prisms and pyramids give their base outline clipped to the
// rectangle (a shape is required); a regular polyhedron gives its first
// vertex (in vertex-list order) inside the rectangle, count 1, and answers
// without a shape too. When nothing is visible the count is 0 and the
// polyline buffer released.
int clip_prism_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect);
int clip_pyramid_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect);
int clip_polyhedron_to_rect(FigureObject *object, const Box2D *rect, DrawShape *shape);

// 3D ray picks from start (t = 0) to end (t = 1): the nearest face hit with
// 0 <= t <= 1 gives t, the hit point and the part (prisms 24 rim / 25 face,
// pyramids 26 apex / 27 face, regular polyhedra 0). A miss or a failure
// zeroes all three and answers 0.
int ray_pick_prism(FigureObject *object, const Point3D *start, const Point3D *end, double *out_t,
                   Point3D *out_hit, PickPart *out_part);
int ray_pick_pyramid(FigureObject *object, const Point3D *start, const Point3D *end, double *out_t,
                     Point3D *out_hit, PickPart *out_part);
int ray_pick_polyhedron(FigureObject *object, const Point3D *start, const Point3D *end,
                        double *out_t, Point3D *out_hit, PickPart *out_part);
// The shared face test; leaves the part cleared.
int ray_pick_solid(const PolyhedronData *data, PickPart *out_part, const Point3D *start,
                   const Point3D *end, double *out_t, Point3D *out_hit);
