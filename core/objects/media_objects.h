// Image objects: the four corners of each image kind (free 69 by its centre,
// attached 70 to a point, segment, triangle, quadrilateral or container,
// built 71 as the transformed image of another image), their stored size and
// media key, copy, and the box questions (clip, parts 14-16, distance).
// Invariants: a defined image has finite corners; a free, point or segment
// image is defined only with a finite width and height above 0; the key is
// owned by the payload (none when no image is chosen).
#pragma once

#include "core/base/geometry_types.h"

struct DrawShape;
struct FigureObject;
struct MediaData;
struct PickPart;

// The shortest segment an image lies along: below it the image would be
// squeezed to nothing across (and a zero length gives no direction at all).
#define MEDIA_SEGMENT_MIN_LENGTH 1e-8

// Evaluators: 1 defined, 0 undefined.
int evaluate_media_free(FigureObject *object);       // 69
int evaluate_media_attached(FigureObject *object);   // 70
int evaluate_media_built(FigureObject *object);      // 71

// Kind 69: the centre; 0 with it zeroed for other objects.
int read_free_media_position(const FigureObject *object, Point2D *out_position);
// Kind 69: a finite centre, else 0 and nothing changes.
int store_free_media_position(FigureObject *object, const Point2D *position);
// Width and height of kinds 50 and 69..71; 0 with them zeroed otherwise.
int read_media_size(FigureObject *object, double *out_width, double *out_height);

// Frees the destination's key, copies the record, gives it its own key; 0
// (the destination then without a key) when memory runs out.
int copy_media_data(MediaData *destination, const MediaData *source);
// Kinds 69..71 alike: copy_media_data with the centre or the build code.
int copy_media_payload(FigureObject *target, const FigureObject *source);

// The setters of the media tool: they invalidate what depends on the image.
// A size not finite and above 0 is refused (0, nothing changes); an empty or
// missing key leaves the image without one.
int change_media_size(FigureObject *object, double width, double height);
int change_media_file(FigureObject *object, const char *key);

// The four corners of a defined image and a new copy of its key (none when
// it has none; release_core_text); 0 with them cleared for other objects and
// undefined images.
int read_media_frame(FigureObject *object, Point2D out_corners[4], char **out_key);

// The box family with the image's corners: the visible pieces of the edges
// (visibility without a shape), the part under the rectangle (corner 14,
// edge 15, inside 16) and the distance to the outline.
int clip_media_to_rect(double x1, double y1, double x2, double y2, FigureObject *object, DrawShape *segments);
int pick_media_part(const Box2D *rect, FigureObject *object, PickPart *part);
int compute_media_distance(FigureObject *object, double *out_distance, const Point2D *point);
