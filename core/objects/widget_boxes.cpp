// The box family of widgets (see widget_boxes.h): one implementation of the
// visibility, clipping, picking and distance questions every boxed kind asks.
#include "core/objects/widget_boxes.h"

#include "core/geometry/plane_outline.h"
#include "core/base/shape_records.h"
#include "core/objects/text_payloads.h"
#include "core/objects/text_zones.h"

#include <math.h>

// Both boundaries count as inside, so a corner or endpoint lying exactly on a side of the
// rectangle is treated as inside it.
static int inside_closed(const Point2D *p, const Box2D *rect) {
    return p->x >= rect->xmin && p->x <= rect->xmax && p->y >= rect->ymin && p->y <= rect->ymax;
}

// The parameters of the piece of edge a→b inside the rectangle: where it
// crosses the four sides and those of its ends that lie inside. 0 when the
// edge has zero length, lies beyond one side or gives no two distinct values.
static int edge_piece(const Point2D *a, const Point2D *b, const Box2D *rect, double *t0, double *t1) {
    double dx = b->x - a->x, dy = b->y - a->y;
    // A zero-length edge has no piece. edge_meets_rect still checks its endpoint against the
    // rectangle, so a collapsed box can still be found.
    if (dx == 0 && dy == 0) return 0;
    // This quick rejection applies when both ends lie beyond the same side. The edge cannot enter
    // the rectangle then, and the crossing tests are skipped.
    if ((a->x < rect->xmin && b->x < rect->xmin) || (a->x > rect->xmax && b->x > rect->xmax) ||
        (a->y < rect->ymin && b->y < rect->ymin) || (a->y > rect->ymax && b->y > rect->ymax))
        return 0;
    // Six slots are enough: two endpoints and at most one crossing per side.
    double found[6];
    int n = 0;
    if (inside_closed(a, rect)) found[n++] = 0;
    if (inside_closed(b, rect)) found[n++] = 1;
    const double xs[2] = {rect->xmin, rect->xmax}, ys[2] = {rect->ymin, rect->ymax};
    for (int i = 0; i < 2; ++i) {
        if (dx != 0) {
            // This is where the edge's line crosses the vertical side x = xs[i]. It counts only
            // within the edge (0..1) and between ymin and ymax. Example: a=(0,0), b=(4,0), rect x
            // 1..3, y -1..1 gives t=0.25 and t=0.75, so the piece runs from 0.25 to 0.75.
            double t = (xs[i] - a->x) / dx, y = a->y + t * dy;
            if (t >= 0 && t <= 1 && y >= rect->ymin && y <= rect->ymax) found[n++] = t;
        }
        if (dy != 0) {
            double t = (ys[i] - a->y) / dy, x = a->x + t * dx;
            if (t >= 0 && t <= 1 && x >= rect->xmin && x <= rect->xmax) found[n++] = t;
        }
    }
    if (n == 0) return 0;
    double lo = found[0], hi = found[0];
    for (int i = 1; i < n; ++i) {
        lo = fmin(lo, found[i]);
        hi = fmax(hi, found[i]);
    }
    *t0 = lo;
    *t1 = hi;
    // An edge that only grazes the rectangle at one point gives lo == hi and returns 0. The
    // outputs are still written in that case.
    return lo < hi;
}

static int edge_meets_rect(const Point2D *a, const Point2D *b, const Box2D *rect) {
    double t0, t1;
    // A zero-length piece, such as a touch at a corner of the rectangle, is still accepted through
    // the endpoint test below.
    if (edge_piece(a, b, rect, &t0, &t1)) return 1;
    // A single touching point still meets the rectangle.
    return inside_closed(a, rect) || inside_closed(b, rect);
}

static int valid_rect(const Box2D *rect) {
    return rect && rect->xmin <= rect->xmax && rect->ymin <= rect->ymax;
}

int clip_box_to_rect(const Point2D corners[4], const Box2D *rect, DrawShape *shape) {
    // The count is cleared before validation, so every failing return leaves an empty shape.
    if (shape) shape->count = 0;
    if (!corners || !valid_rect(rect)) return 0;
    if (!shape) {
        // A rectangle no edge meets is inside the box when one of its corners
        // is. The span between two opposite corners says so only for an
        // upright box; a turned or mirrored image is any quadrilateral.
        Point2D lo{fmin(corners[0].x, corners[2].x), fmin(corners[0].y, corners[2].y)};
        Point2D hi{fmax(corners[0].x, corners[2].x), fmax(corners[0].y, corners[2].y)};
        // The box is upright when its corners, taken in order, make axis-parallel edges. This
        // accepts either order: edge 0-1 horizontal or edge 0-1 vertical.
        const int upright = (corners[0].x == corners[3].x && corners[1].x == corners[2].x &&
                             corners[0].y == corners[1].y && corners[2].y == corners[3].y) ||
                            (corners[0].y == corners[3].y && corners[1].y == corners[2].y &&
                             corners[0].x == corners[1].x && corners[2].x == corners[3].x);
        const Point2D rc[4] = {{rect->xmin, rect->ymin}, {rect->xmax, rect->ymin},
                               {rect->xmax, rect->ymax}, {rect->xmin, rect->ymax}};
        // If any rectangle corner is inside the box, the box is visible even when the rectangle
        // lies wholly inside it and no edge crosses.
        for (const Point2D &c : rc) {
            int inside = 0;
            if (upright ? c.x >= lo.x && c.x <= hi.x && c.y >= lo.y && c.y <= hi.y
                        : test_point_in_polygon(&c, corners, 4, 0, &inside) == 1 && inside)
                return 1;
        }
        // Otherwise the box is visible only if an edge meets the rectangle. This covers a box
        // wholly inside the rectangle as well as one crossing it.
        for (int i = 0; i < 4; ++i)
            if (edge_meets_rect(&corners[i], &corners[(i + 1) % 4], rect)) return 1;
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        const Point2D *a = &corners[i], *b = &corners[(i + 1) % 4];
        double t0, t1;
        // Edges without a piece are skipped. Once another pair would overflow DRAW_SHAPE_POINTS,
        // no further pieces are added.
        if (!edge_piece(a, b, rect, &t0, &t1) || shape->count + 2 > DRAW_SHAPE_POINTS) continue;
        shape->points[shape->count] = Point2D{a->x + t0 * (b->x - a->x), a->y + t0 * (b->y - a->y)};
        shape->points[shape->count + 1] = Point2D{a->x + t1 * (b->x - a->x), a->y + t1 * (b->y - a->y)};
        // Each parameter is the edge index plus t along that edge. For example, 2.5 is the
        // midpoint of the edge from corner 2 to corner 3, so parameters grow steadily around the
        // outline.
        shape->params[shape->count] = i + t0;
        shape->params[shape->count + 1] = i + t1;
        shape->count += 2;
    }
    return shape->count > 0;
}

int pick_box_part(const Point2D corners[4], const Box2D *rect, const BoxPartCodes *codes, PickPart *part) {
    if (part) *part = PickPart{0, 0, 0};
    if (!corners || !valid_rect(rect) || !codes || !part) return 0;
    // Corners are tried first, then edges, then the inside. The first match wins, and lower
    // indices come first within each group.
    if (codes->corner)
        for (int i = 0; i < 4; ++i)
            if (inside_closed(&corners[i], rect)) {
                *part = PickPart{codes->corner, i, 0};
                return 1;
            }
    if (codes->edge)
        for (int i = 0; i < 4; ++i)
            if (edge_meets_rect(&corners[i], &corners[(i + 1) % 4], rect)) {
                *part = PickPart{codes->edge, i, 0};
                return 1;
            }
    if (codes->inside) {
        // For the inside part, only the centre of the pick rectangle is tested against the box.
        Point2D centre{(rect->xmin + rect->xmax) / 2, (rect->ymin + rect->ymax) / 2};
        int inside = 0;
        if (test_point_in_polygon(&centre, corners, 4, 1, &inside) && inside) {
            *part = PickPart{codes->inside, 0, 0};
            return 1;
        }
    }
    return 0;
}

int compute_box_distance(const Point2D corners[4], const Point2D *point, double *out_distance) {
    if (out_distance) *out_distance = 0;
    if (!corners || !point || !out_distance) return 0;
    double u = 0, distance = 0;
    // Only the distance from the outline projection is kept. The parameter u is read and dropped,
    // and any result other than 1 counts as failure.
    if (project_point_on_polygon_outline(corners, 4, point, nullptr, &u, &distance) != 1) return 0;
    *out_distance = distance;
    return 1;
}

Box2D box_between_points(double x1, double y1, double x2, double y2) {
    // Example: (3,1) and (1,4) give xmin 1, ymin 1, xmax 3, ymax 4.
    return Box2D{fmin(x1, x2), fmin(y1, y2), fmax(x1, x2), fmax(y1, y2)};
}

int clip_object_box(BoxCornersReader read_corners, FigureObject *object, const Box2D *rect, DrawShape *shape) {
    if (shape) shape->count = 0;
    Point2D corners[4];
    // When the reader fails, the shape has already been cleared above, so 0 comes with an empty
    // shape.
    if (!read_corners || !read_corners(object, corners)) return 0;
    return clip_box_to_rect(corners, rect, shape);
}

int pick_object_box_part(BoxCornersReader read_corners, FigureObject *object, const Box2D *rect,
                         const BoxPartCodes *codes, PickPart *part) {
    if (part) *part = PickPart{0, 0, 0};
    Point2D corners[4];
    if (!read_corners || !read_corners(object, corners)) return 0;
    return pick_box_part(corners, rect, codes, part);
}

int compute_object_box_distance(BoxCornersReader read_corners, FigureObject *object, const Point2D *point,
                                double *out_distance) {
    if (out_distance) *out_distance = 0;
    Point2D corners[4];
    if (!read_corners || !read_corners(object, corners)) return 0;
    return compute_box_distance(corners, point, out_distance);
}

int read_box_object_frame(FigureObject *object, Point2D *out_position, double *out_width,
                          double *out_height) {
    // Objects without button data go to the text box reader. Its answer is returned as it stands,
    // for texts and for other objects alike.
    if (!get_button_data(object)) return read_text_box_frame(object, out_position, out_width, out_height);
    if (out_position) *out_position = Point2D{0, 0};
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    const ButtonData *button = get_button_data(object);
    // The button's own position and size are copied out. Each output pointer may be null and is
    // then skipped.
    if (out_position) *out_position = button->position;
    if (out_width) *out_width = button->width;
    if (out_height) *out_height = button->height;
    return 1;
}

int read_box_object_corners(FigureObject *object, Point2D out_corners[4]) {
    if (!out_corners) return 0;
    for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    Point2D position;
    double width, height;
    if (!read_box_object_frame(object, &position, &width, &height)) return 0;
    // make_frame_box builds the corners from the lower-left position and the size. Its result is
    // the function's result.
    return make_frame_box(out_corners, &position, width, height);
}
