// The conic record: a conic held by five points, its equation and a canonical
// rational parametrisation X(t) = P + 2t·T + t²·Q (homogeneous), through which
// points on conics, intersections and the drawing address every point of the
// curve by one parameter t. Conic intersections are in conic_intersections.h,
// rectangle tests and drawing in conic_clipping.h.
#pragma once

#include <stdint.h>

#include "core/base/geometry_types.h"

// A homogeneous point (x, y, w) of the plane: the cartesian point (x/w, y/w),
// or the direction (x, y) at infinity when w = 0.
struct HomPoint2D {
    double x;
    double y;
    double w;
};

enum ConicType {
    CONIC_UNDEFINED = 0,  // undefined or empty
    CONIC_ELLIPSE = 1,
    CONIC_HYPERBOLA = 2,
    CONIC_PARABOLA = 3,
    CONIC_ONE_LINE = 4,   // one line (of a parallel or double pair, the one through the base point)
    CONIC_TWO_LINES = 5   // two crossing lines
};

// Zero-filled when allocated. The equation is
//   a·x² + b·y² + c·w² + 2f·y·w + 2g·w·x + 2h·x·y = 0.
// After classification P.w = 1 and T.w = 0 for every type; for ellipses,
// hyperbolas and parabolas X(t) lies on the conic for every t with weight
// 1 + t², 1 − t² and 1 respectively. Ellipses and hyperbolas have Q the point
// opposite P through the centre (w = ±1), parabolas the unit axis direction
// (w = 0). Line pairs: P = Q the crossing, T and D the unit line directions.
struct ConicRecord {
    Point2D points[5];          // the defining points; all zero while undefined
    double a, b, c, f, g, h;
    HomPoint2D base;            // the first defining point with w = 1
    int32_t type;               // ConicType
    HomPoint2D P;
    HomPoint2D T;
    HomPoint2D Q;
    HomPoint2D D;
    Point2D centre;             // ellipses and hyperbolas only
};

// Coordinates of a point at infinity, and the parameter that stands for the
// point Q of an ellipse or hyperbola (t = ±∞) where a finite value is needed.
static const double CONIC_POINT_AT_INFINITY = 1e100;
static const double CONIC_FAR_PARAMETER = 1e8;

// The equation through five homogeneous points (and the base point, set from
// the first). 1 when unique, 0 otherwise (coefficients zero) or when missing.
int solve_five_point_conic(const HomPoint2D *points, ConicRecord *equation);
// Type, P, T, Q, D and centre from the equation and base point. 1 (also for
// type 0); 0 when the record is missing.
int classify_conic(ConicRecord *conic);
// 1; -1 no points, -2 no record, -3 no unique conic, -4 classification failed.
// On failure the points are zeroed and the type is 0.
int conic_from_five_points(const Point2D *points, ConicRecord *conic);
// 1; -1 no destination; -2 source of type 0 (destination zeroed); 0 no source.
int copy_conic_points(Point2D *destination, const ConicRecord *source);
// The type (-1 without a record); the flag tells an ellipse without xy term.
int get_conic_type(int *axis_parallel_ellipse, const ConicRecord *conic);

// The cartesian point of parameter t. 0 at infinity ((1e100, 1e100) written);
// -1 no record, -2 no output, -3 type outside 1..5.
int conic_point_at_parameter(const ConicRecord *conic, Point2D *point, double t);
// Homogeneous point (undivided) and tangent at t; either output may be null
// but not both (-2); -1 no record, -3 type outside 1..5.
int conic_point_and_tangent_at_parameter(double t, const ConicRecord *conic, HomPoint2D *point,
                                         HomPoint2D *tangent);
// Cartesian tangent direction at t; 0 when its weight vanishes; -1 no record,
// -2 no output, -3 the point and tangent cannot be computed.
int conic_tangent_at_parameter(double t, const ConicRecord *conic, Point2D *direction);
// Parameter of the candidate point of the conic nearest to X. 1 found; 0 none
// (or farther than 1e-4 with on_curve set); -1 missing, -2 type outside 1..5,
// -1000 to -1003 a zero line direction or an unsolvable line parameter.
int conic_parameter_of_point(const ConicRecord *conic, const Point2D *x, int on_curve, double *t);
// Nearest point of the conic to X: its parameter, and optionally the foot and
// the distance. 1; 0 type 0 or no candidate; -1 no record or point, -2 no t
// output, -3 bad type, -4 no candidate gives a finite point.
int project_point_on_conic(const ConicRecord *conic, const Point2D *x, Point2D *foot, double *t,
                           double *distance);

// Uᵀ·M·V with M the symmetric matrix of the equation; -1 missing (value 0).
int conic_bilinear_form(const ConicRecord *equation, const HomPoint2D *u, const HomPoint2D *v,
                        double *value);
// (h·x + b·y + f·w, −(a·x + h·y + g·w), g·x + f·y + c·w) for U = (x, y, w): the
// tangent direction at a point of the conic and the constant term of the
// tangent line; -1 missing (out zeroed).
int conic_tangent_line_at(const ConicRecord *equation, const HomPoint2D *u, double *out);

// Major axis 2a of the conic with foci F1, F2 through X: |XF1| + |XF2| (sum
// set) or ||XF1| − |XF2||. 0 when X = F1; -1 missing.
int focal_axis_length(const Point2D *f1, const Point2D *f2, const Point2D *x, int sum,
                      double *length);
// Five points of the conic with foci F1, F2 and major axis length. -1 missing
// or length ≤ 0; -2 a circle point cannot be placed; -3 a construction point
// falls on F2; -4 no usable construction angle.
int focal_conic_points(Point2D *points, const Point2D *f1, const Point2D *f2, double length);
// Builders by foci. 1; -1 missing point, -2 no record, -3 axis length (or
// direction) fails, -4 five points fail, -5 the five-point conic fails, -6
// another type. The record's type is 0 after any failure.
int ellipse_from_foci_and_point(const Point2D *f1, const Point2D *f2, const Point2D *x,
                                ConicRecord *conic);
int hyperbola_from_foci_and_point(const Point2D *f1, const Point2D *f2, const Point2D *x,
                                  ConicRecord *conic);
int parabola_from_focus_and_vertex(const Point2D *focus, const Point2D *vertex,
                                   ConicRecord *conic);
