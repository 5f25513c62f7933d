// Crossings of a conic with a line or segment, a circle and another conic. Each
// case becomes one polynomial in one parameter; the crossings come out in the
// root order of the solvers, by which intersection points are numbered. Slots
// that hold no crossing read zero after every call. A one-line conic (of a
// parallel pair) is met only on the line it keeps.
#pragma once

#include "core/geometry/conic_record.h"
#include "core/base/geometry_types.h"

// Line (type 0) or segment (type 2) A→B with the conic: points[2] and the line
// parameters[2]. Returns 0 to 2; -1 no record or point, -2 another line type,
// -3 outputs missing or a type outside 0..5, -4 the solver failed, -5 a point
// cannot be placed on the line.
int intersect_line_conic(const ConicRecord *conic, const Point2D *a, const Point2D *b,
                         LineType type, Point2D *points, double *parameters);
// Circle (centre, radius) with the conic: points[4] and their angles[4] on the
// circle in [0, 2π). Returns 0 to 4 (0 when the conic is that circle); -1 no
// centre or record, -2 radius ≤ 0, -3 outputs missing, -4 type outside 1..5,
// -5 bad solver count, -6 a point cannot be placed on the circle.
int intersect_circle_conic(const Point2D *centre, const ConicRecord *conic, Point2D *points,
                           double *angles, double radius);
// Two conics: points[4] and their parameters[4] on the second conic, which
// give the order (a crossing the quartic misplaced and that was found again
// along the first conic keeps its slot's parameter). Returns 0 to 4 (0 for
// two records of one curve); -1 a record missing, -2 the same record twice,
// -3 outputs missing, -4/-5 the first/second type outside 1..5, -6 bad solver count, -7 a point
// of the second conic cannot be formed.
int intersect_conics(const ConicRecord *first, const ConicRecord *second, Point2D *points,
                     double *parameters);
