// Grid and angle snapping (see snapping.h).
#include "core/tools/snapping.h"

#include "core/model/figure.h"
#include "core/tools/pointer_engine.h"

#include <math.h>

// The pitch a grid without a usable step is drawn with.
static const double DEFAULT_GRID_STEP = 0.5;
// Half the rows of a triangular grid are shifted; a row number is even when
// its half is an integer to within this.
static const double EVEN_ROW_TOLERANCE = 0.01;
static const double ANGLE_STEP = 3.141592653589793 / 12.0;  // 15 degrees

static double round_half_up(double v) { return floor(v + 0.5); }

// Snaps (along, across) on a triangular grid whose rows run along the first
// coordinate, spaced by the row pitch along the second.
static void snap_triangular(double step, double *along, double *across) {
    double pitch = step * sqrt(3.0) / 2.0;
    double n = round_half_up(*across / pitch);
    *across = n * pitch;
    double half = n / 2.0;
    if (half - floor(half) < EVEN_ROW_TOLERANCE)
        *along = step * round_half_up(*along / step);
    else
        *along = step / 2.0 + step * round_half_up((*along - step / 2.0) / step);
}

int snap_to_grid(Figure *figure, Point2D *position, int modifiers) {
    if (!figure || !position) return 0;
    if (!(modifiers & POINTER_MODIFIER_SHIFT) && !figure->grid_magnetism) return 0;
    double step = figure->grid_step > 0.0 ? figure->grid_step : DEFAULT_GRID_STEP;
    Point2D snapped = *position;
    switch (figure->grid_shape) {
    case 0:
        snapped.x = step * round_half_up(snapped.x / step);
        snapped.y = step * round_half_up(snapped.y / step);
        break;
    case 1: snap_triangular(step, &snapped.x, &snapped.y); break;
    case 2: snap_triangular(step, &snapped.y, &snapped.x); break;
    default: return 0;
    }
    // A tiny step read from a file makes the quotient overflow: the position
    // stays rather than going to infinity.
    if (!isfinite(snapped.x) || !isfinite(snapped.y)) return 0;
    *position = snapped;
    return 1;
}

int snap_angle(double *angle, Figure *figure, int modifiers) {
    if (!angle || !figure || !(modifiers & POINTER_MODIFIER_SHIFT)) return 0;
    double snapped = ANGLE_STEP * round_half_up(*angle / ANGLE_STEP);
    if (!isfinite(snapped)) return 0;
    *angle = snapped;
    return 1;
}

int snap_length_to_grid(Figure *figure, double *length, int modifiers) {
    if (!length) return 0;
    Point2D at = {*length, 0.0};
    if (!snap_to_grid(figure, &at, modifiers)) return 0;
    *length = at.x;
    return 1;
}
