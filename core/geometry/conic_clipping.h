// Rectangle tests and drawing of conics: whether a conic meets a rectangle,
// its visible parameter intervals (enter/leave pairs in a DrawShape), and the
// segments that follow each interval, from an adaptive subdivision of rational
// quadratic arcs. The rectangle is given by its minimum and maximum corners.
#pragma once

#include "core/geometry/conic_record.h"
#include "core/base/geometry_types.h"
#include "core/base/shape_records.h"

// The segment buffer never holds more points than this; near it the sampling
// falls back to plain chords so that every interval still closes.
enum { CONIC_POLYLINE_MAX_POINTS = 40000, CONIC_POLYLINE_COARSE_POINTS = 38000 };

// 1 when the conic meets the closed rectangle, else 0; with a shape also its
// visible intervals (types 1 to 3: conic parameters; lines: the parameter on
// each line). -1 no record, -2 a corner missing, -3 maximum below minimum,
// -4 type above 5, -5/-6 a line of zero direction, -8/-9 the whole-curve
// points cannot be formed. The shape's count is 0 unless the result is 1.
int conic_rect_intervals(const Point2D *min_corner, const ConicRecord *conic,
                         const Point2D *max_corner, DrawShape *shape);
// Border crossings of a conic of type 1 to 3, paired into intervals. 1 (count
// -1 when the whole ellipse is inside); 0 another type or nothing pairs up;
// -2/-3/-4 a crossing's parameter, tangent or tangent weight fails, -5 bad
// side, -6 more than 10 entries, -7 an enter without its leave.
int conic_rect_crossings(const Point2D *max_corner, const Point2D *min_corner,
                         const ConicRecord *conic, DrawShape *shape);
// The segments of every interval of the shape into a new buffer (the caller
// frees it with release_block); every two points form one segment. 1 when a
// point was produced, else 0 (buffer freed, count 0); -1 record or shape
// missing, -2 tolerance ≤ 0, -3 outputs missing, -4 type above 5.
int build_conic_polyline(const ConicRecord *conic, int *count, Point2D **buffer, double tolerance,
                         const DrawShape *shape);
// Appends the segments of the arc of parameters t0 → t1 from A to B.
int sample_conic_arc(const ConicRecord *conic, const Point2D *a, const Point2D *b, int depth,
                     int *count, int *capacity, Point2D **buffer, double t0, double t1,
                     double tolerance);
// Appends the segments of the rational quadratic arc A–B with control point C
// and shape k (midpoint M + (k + 0.5)·(C − M), M = (A + B)/2). 1; -1 missing
// arguments or a full buffer, -4 k > 0.5 on a piece of an ellipse or hyperbola
// that must be halved (a flat piece is appended as its chord). A piece whose
// control lines cannot be crossed is flat at that scale and is appended as its
// chord.
int subdivide_conic_arc(const ConicRecord *conic, const Point2D *a, const Point2D *b,
                        const Point2D *c, int depth, int *count, int *capacity, Point2D **buffer,
                        double k, double tolerance);
// Appends the segment A–B, growing the buffer by 64 points when needed. 1, or
// -1 when it cannot grow (or would pass CONIC_POLYLINE_MAX_POINTS).
int append_segment_points(const Point2D *a, int *count, const Point2D *b, int *capacity,
                          Point2D **buffer);
