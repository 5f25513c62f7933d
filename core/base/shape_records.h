// The three small records through which every object kind answers the per-kind
// dispatch: what of an object lies in a view rectangle (DrawShape), which part
// of it lies in a pick rectangle or under a 3D pick ray (PickPart), and one
// step of an animated point (AnimationStep). The caller owns each record for
// one call and clears it before the kind's function fills it.
#pragma once

#include "core/base/geometry_types.h"

#include <stdint.h>

enum { DRAW_SHAPE_POINTS = 10, DRAW_SHAPE_EXTRA = 4 };

// Values of DrawShape::count for circle shapes besides a number of points.
enum {
    DRAW_SHAPE_WHOLE_CIRCLE = -1,      // the whole circle lies inside: draw it from centre and radius
    DRAW_SHAPE_ZERO_CIRCLE = -2        // a circle of radius 0 whose centre lies inside
};

// The drawable shape of one object inside a view rectangle. Only `polyline` is
// owned: the kind's clip function allocates it, the dispatcher frees it.
struct DrawShape {
    int32_t count;                        // entries of points/params in use, or of the
                                          // polyline; the circle values above; 0 nothing
    Point2D points[DRAW_SHAPE_POINTS];    // a point; the ends of a visible line piece;
                                          // arc pieces as start/end pairs (at most 5)
    double params[DRAW_SHAPE_POINTS];     // each point's parameter: line parameter or angle
    double *polyline;                     // count points (x, y) forming count / 2 segments
    int32_t points_as_polyline;           // 1: draw the points as one broken line
    int32_t extra_count;                  // entries of extra in use (2 per segment)
    Point2D extra[DRAW_SHAPE_EXTRA];      // additional segments: the radii of a sector
};

// Part codes of PickPart: which part of an object was hit; the index says which
// vertex, end, edge, key or response.
enum PickPartCode {
    PART_NONE = 0,
    PART_LINE_END = 1,                 // rays, segments, vectors: defining end (0 first, 1 second)
    PART_LINE_BODY = 2,
    PART_LINE_HANDLE = 3,              // smart lines: 1 before the start, 2 beyond the end
    PART_POLYGON_VERTEX = 4,
    PART_POLYGON_EDGE = 5,
    PART_POLYGON_INTERIOR = 6,
    PART_CIRCLE_OUTLINE = 7,
    PART_CIRCLE_INTERIOR = 8,          // the whole pick rectangle lies inside the disc
    PART_ARC_END = 9,                  // 0 start, 1 end
    PART_ARC_BODY = 10,
    PART_SECTOR_POINT = 11,            // one of the three defining points (0..2)
    PART_SECTOR_ARC = 12,
    PART_SECTOR_INTERIOR = 13,
    PART_MEDIA_CORNER = 14,
    PART_MEDIA_SIDE = 15,
    PART_MEDIA_INTERIOR = 16,
    PART_CYLINDER_RIM = 17,            // 0 base, 1 top
    PART_CYLINDER_CAP = 18,            // 0 base, 1 top
    PART_CYLINDER_SIDE = 19,
    PART_CONE_APEX = 20,
    PART_CONE_RIM = 21,
    PART_CONE_BASE = 22,
    PART_CONE_SIDE = 23,
    PART_PRISM_RIM = 24,               // 0 bottom, 1 top
    PART_PRISM_FACE = 25,
    PART_PYRAMID_APEX = 26,
    PART_PYRAMID_FACE = 27,
    PART_SPHERE_POLE = 28,             // 0 bottom, 1 top
    PART_SPHERE_SURFACE = 29,
    PART_NET_FACE = 30,                // index = the face's id
    PART_FACET_EDGE = 31,              // the hit lies within 0.2 of the outline
    PART_FACET_INTERIOR = 32,
    PART_BUTTON_CORNER = 33,
    PART_BUTTON_SIDE = 34,
    PART_BUTTON_INTERIOR = 35,
    PART_TEXT_CORNER = 36,
    PART_TEXT_SIDE = 37,
    PART_TEXT_INTERIOR = 38,
    PART_CONTAINER_CORNER = 39,
    PART_CONTAINER_SIDE = 40,
    PART_CONTAINER_INTERIOR = 41,
    PART_CONTAINER_HEADER = 42,
    PART_CONTAINER_HEADER_SHIFT_1 = 43,  // the header shifted by one button width
    PART_CONTAINER_HEADER_SHIFT_2 = 44,  // ... by two button widths
    PART_CALCULATOR_SIDE = 45,
    PART_CALCULATOR_INTERIOR = 46,
    PART_CALCULATOR_KEY = 47,          // index = the key
    PART_SLIDER_CORNER = 48,
    PART_SLIDER_SIDE = 49,
    PART_SLIDER_INTERIOR = 50,
    PART_SLIDER_DRAWN_PART = 51,       // index = the part's type; 1 is the thumb
    PART_MCQ_SIDE = 52,
    PART_MCQ_INTERIOR = 53,
    PART_MCQ_RESPONSE_PART = 54        // index = the part's type, extra = its second number
};

// Which part of an object lies in a pick rectangle; producers clear all three
// fields on failure.
struct PickPart {
    int32_t code;    // PickPartCode
    int32_t index;
    int32_t extra;   // used by multiple-choice parts only
};

// One step of an animated point; the step clears both flags on entry.
struct AnimationStep {
    double distance;        // figure units: the length of this step
    int32_t moved;          // set when the point moved
    int32_t end_reached;    // set when the point came to an end of its path
};

// The clearing every producer and dispatcher does before use (count 0, no
// polyline, no extra segments; part code, index and extra 0; flags 0).
int clear_draw_shape(DrawShape *shape);
// Frees the polyline buffer, then clears the shape.
int release_draw_shape(DrawShape *shape);
int clear_pick_part(PickPart *part);

// Widget parts as the widgets lay them out and the emitters draw them
// (boxes in cm).
struct CalculatorPartBox {
    int code;                     // 1..24
    double x0, y0, x1, y1;
};

struct SliderPartBox {
    int type;                     // 1 thumb, 2 bar
    double x0, y0, x1, y1;
};
