// 3D-model objects: an imported model (a media entry named by its key) that
// stands on a rectangular frame of the page, free (kind 72, placed by its
// centre), attached to a point, segment, triangle, quadrilateral or container
// (kind 73), or a macro instance (kind 62). The core keeps the frame and the
// sizes; the renderer draws the model. For the 3D pick a prism over the frame,
// as high as the effective vertical size, is built on demand.
// Invariants: width, height and vertical size are finite and >= 0 (the
// stores refuse anything else); the pick box, when present, was built from
// the corners and effective vertical size of the last evaluation.
#pragma once

#include "core/base/geometry_types.h"
#include "core/geometry/solid_model.h"
#include "core/base/shape_records.h"

struct FigureObject;

struct Model3Data {
    char *media_key;                 // owned; none when no model is chosen
    double width;                    // the frame's extent along its first side
    double height;                   // along its second side
    double vertical_size;            // the model's extent above the page at the nominal width
    double effective_vertical_size;  // after the frame's scaling: the pick box height
    Point2D corners[4];              // the frame, in order around it
    PolyhedronData pick_box;         // a prism over the drawn parallelogram; no solid until needed
};

struct FreeModel3Data {     // kind 72
    Model3Data model;
    Point2D position;       // the centre of the frame
};

struct Model3InstanceData { // kind 62
    int output_index;       // the macro's final object it stands for
    Model3Data model;
};

// The payload size of kinds 62, 72 and 73 (header excluded); 0 otherwise.
int get_model3_payload_size(int kind);
// The Model3Data of kinds 62, 72 and 73; none otherwise.
Model3Data *get_model3_data(FigureObject *object);

// The carrier of an attached model: a point (has a position), a segment, a
// polygon of 3 or 4 vertices or a container.
int check_model3_carrier(FigureObject *carrier);

// Evaluators: 1 defined, 0 undefined. Each drops the pick box.
int evaluate_model3_free(FigureObject *object);      // 72
int evaluate_model3_attached(FigureObject *object);  // 73

// Raw stored values; the stores change nothing else (no invalidation).
// Kind 72: the centre; zeros and 0 for other kinds.
int read_free_model3_position(const FigureObject *object, Point2D *out_position);
int store_free_model3_position(FigureObject *object, const Point2D *position);
// A new copy of the media key (release_core_text); none and 0 for other kinds.
int read_model3_file_name(char **out_key, const FigureObject *object);
// Frees the old key and stores a copy (an empty text or none: no key).
int store_model3_file_name(FigureObject *object, const char *key);
int read_model3_size(const FigureObject *object, double *out_width, double *out_height);
// Refused (0, nothing changed) unless both are finite and >= 0.
int store_model3_size(FigureObject *object, double width, double height);
// The vertical size.
int read_model3_parameter(const FigureObject *object, double *out_size);
// Refused unless finite and >= 0.
int store_model3_parameter(FigureObject *object, double vertical_size);

// Clears the target (freeing what it owned), copies every field, gives it its
// own key and no pick box; 0 with the target cleared when memory runs out.
int copy_model3_data(Model3Data *target, const Model3Data *source);
// Frees the key, releases the pick box and zeroes the record.
int clear_model3_data(Model3Data *data);
int free_model3_data(FigureObject *object);
// Kinds 62, 72 and 73: copy_model3_data, with the position of a free model
// and the output index of a macro instance.
int copy_model3_payload(FigureObject *target, const FigureObject *source);

// Builds the prism when the payload has none, over the parallelogram on
// corners 0, 2 and 3 that the model is drawn on (the frame itself unless it
// is a quadrilateral that is no parallelogram); 0 when it cannot be built (a
// frame without area).
int ensure_model3_pick_box(Model3Data *data);

// The sides of the frame clipped to the rectangle, as start/end pairs in the
// shape's points. Without a shape: 1 as soon as a side meets the rectangle.
// A side of zero length answers 0 (count 0).
int clip_model3_to_rect(FigureObject *object, const Box2D *rect, DrawShape *shape);
// The pick box met by the ray from start (t = 0) to end (t = 1): the nearest
// face hit, part code 0. 0 with every output zeroed on a miss.
int ray_pick_model3(FigureObject *object, PickPart *part, Point3D *out_hit, const Point3D *start,
                    const Point3D *end, double *out_t);

// Object accessors (evaluated getters, raw getters, setters that invalidate).
int query_model3_position(FigureObject *object, Point2D *out_position);
// The four frame corners and the current scale (the effective vertical size).
int query_model3_corners(FigureObject *object, Point2D out_corners[4], double *out_scale);
int query_model3_file(FigureObject *object, char **out_key);
int query_model3_size(FigureObject *object, double *out_width, double *out_height);
// The scale is the stored vertical size.
int query_model3_scale(FigureObject *object, double *out_scale);
int change_model3_position(FigureObject *object, const Point2D *position);
int change_model3_size(FigureObject *object, double width, double height);
int change_model3_scale(FigureObject *object, double scale);
int change_model3_file(FigureObject *object, const char *key);
// What picking reads: the evaluated corners and scale and a new copy of the
// media key; 0 with them cleared for other objects or an undefined model.
int read_model3_frame(FigureObject *object, Point2D out_corners[4], double *out_scale,
                      char **out_key);
