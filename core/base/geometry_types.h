// The small value records shared by the plane and space kernels and every
// geometric object kind. Figure units are centimetres; angles are radians,
// counter-clockwise from the positive x axis.
#pragma once

struct Point2D {
    double x;
    double y;
};

// Axis-aligned rectangle in figure units (view rectangle, pick rectangle).
struct Box2D {
    double xmin;
    double ymin;
    double xmax;
    double ymax;
};

// A point or vector in space; the page is the plane z = 0.
struct Point3D {
    double x;
    double y;
    double z;
};

// How far a straight object given by P and Q extends: P + t(Q - P) for every t
// (line), t >= 0 (ray) or 0 <= t <= 1 (segment).
typedef int LineType;
enum { LINE_TYPE_LINE = 0, LINE_TYPE_RAY = 1, LINE_TYPE_SEGMENT = 2 };

// The zero of lengths, cross products and angle differences.
static const double GEOMETRY_EPSILON = 1e-8;
// Stands for "infinite" in coordinates and parameters.
static const double GEOMETRY_INFINITY = 1e100;
static const double DEGREES_TO_RADIANS = 0.017453292519943295;
