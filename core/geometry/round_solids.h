// The round solid objects of the figure: the sphere on a point and a number
// (kind 81), the cylinder and the cone on a circle and a number (kinds 79,
// 80) and their macro instances (57, 55, 56). They keep no mesh, only a few
// numbers; the renderer draws them from those and the 3D ray pick meets
// their analytic surfaces. All three stand on the page plane z = 0; a
// negative number puts the solid below the page.
#pragma once

#include "core/geometry/circles.h"
#include "core/base/geometry_types.h"
#include "core/base/shape_records.h"

struct FigureObject;

// The sphere touches the page at its foot; its centre is (foot, diameter / 2)
// and its radius |diameter| / 2 (below the page for a negative number).
struct SphereData {                // kind 81; kind 57 after the instance index
    Point2D foot;
    double diameter;
};

// The base disc lies in the page plane; the top disc of a cylinder, or the
// apex of a cone, at (centre, height).
struct CylinderData {              // kind 79; kind 55 after the instance index
    CircleData base;
    double height;
};

struct ConeData {                  // kind 80; kind 56 after the instance index
    CircleData base;
    double height;
};

// Macro instances keep their output index in front of the family record.
struct CylinderInstanceData {      // kind 55
    int output_index;
    CylinderData cylinder;
};

struct ConeInstanceData {          // kind 56
    int output_index;
    ConeData cone;
};

struct SphereInstanceData {        // kind 57
    int output_index;
    SphereData sphere;
};

// The payload size of kinds 79..81 (header excluded); 0 otherwise.
int get_round_solid_payload_size(int kind);

// The payloads of the kinds and their macro instances; none for others.
// They own no memory.
SphereData *get_sphere_data(FigureObject *object);
CylinderData *get_cylinder_data(FigureObject *object);
ConeData *get_cone_data(FigureObject *object);

// Parent check of the sphere builder: a point, then a number.
int check_point_and_number_parents(FigureObject *const *parents);

// Evaluators: 1 defined; 0 undefined (an undefined or non-finite number, a
// missing point or circle, an arc, a circle of radius 0).
int evaluate_sphere_by_point_and_a_number(FigureObject *object);      // 81
int evaluate_cylinder_by_circle_and_a_number(FigureObject *object);   // 79
int evaluate_cone_by_circle_and_a_number(FigureObject *object);       // 80

// Drawing: the sphere's outline circle about its foot, the base circle of a
// cylinder or cone, clipped to the rectangle. A shape is required; when
// nothing is visible its count is 0 and its polyline buffer released.
int clip_sphere_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect);
int clip_cylinder_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect);
int clip_cone_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect);

// 3D ray picks from start (t = 0) to end (t = 1): the hit with the smallest
// t in [0, 1] gives t, the hit point and the part (spheres 28 pole / 29
// surface; cylinders 17 rim / 18 cap / 19 side, index 0 base, 1 top; cones
// 20 apex / 21 rim / 22 base / 23 side). A miss or a failing test zeroes
// all three and answers 0.
int ray_pick_sphere(FigureObject *object, const Point3D *start, const Point3D *end, double *out_t,
                    Point3D *out_hit, PickPart *out_part);
int ray_pick_cylinder(FigureObject *object, const Point3D *start, const Point3D *end, double *out_t,
                      Point3D *out_hit, PickPart *out_part);
int ray_pick_cone(FigureObject *object, const Point3D *start, const Point3D *end, double *out_t,
                  Point3D *out_hit, PickPart *out_part);
