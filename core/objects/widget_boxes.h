// The box shared by texts, buttons and the other widgets: visibility and
// clipping in a view rectangle, picking of corners, edges and inside with each
// kind's part codes, and the distance to the outline of the four corners.
#pragma once

#include "core/base/geometry_types.h"
#include "core/geometry/plane_outline.h"

struct DrawShape;
struct PickPart;
struct FigureObject;

// The part codes a kind gives its box; 0 where the kind has no such part.
struct BoxPartCodes {
    int corner;
    int edge;
    int inside;
};

// Without a shape, 1 when the box is visible in the rectangle. With one (count
// cleared first), the visible pieces of the edges as point pairs; 1 when at
// least one piece was appended.
int clip_box_to_rect(const Point2D corners[4], const Box2D *rect, DrawShape *shape);
// Corners first (index = corner), then edges (index = edge), then the centre
// of the rectangle strictly inside; the part is cleared when nothing matched.
int pick_box_part(const Point2D corners[4], const Box2D *rect, const BoxPartCodes *codes, PickPart *part);
// The distance from the point to the closed outline of the four corners.
int compute_box_distance(const Point2D corners[4], const Point2D *point, double *out_distance);

// One kind's box: 1 with the four corners, 0 when the object has none.
typedef int (*BoxCornersReader)(FigureObject *object, Point2D out_corners[4]);
// The rectangle spanned by two opposite points given in either order.
Box2D box_between_points(double x1, double y1, double x2, double y2);
// The three questions above asked of an object through its kind's reader:
// the outputs are cleared first and stay so when the reader finds no box.
int clip_object_box(BoxCornersReader read_corners, FigureObject *object, const Box2D *rect, DrawShape *shape);
int pick_object_box_part(BoxCornersReader read_corners, FigureObject *object, const Box2D *rect,
                         const BoxPartCodes *codes, PickPart *part);
int compute_object_box_distance(BoxCornersReader read_corners, FigureObject *object, const Point2D *point,
                                double *out_distance);

// Texts and buttons: the lower-left corner and the size of the box; 0 with
// them cleared for other objects.
int read_box_object_frame(FigureObject *object, Point2D *out_position, double *out_width,
                          double *out_height);
// Texts and buttons: the box as four corners; 0 with them zeroed otherwise.
int read_box_object_corners(FigureObject *object, Point2D out_corners[4]);
