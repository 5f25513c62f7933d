// Which objects lie under the pointer or inside a rubber-band rectangle,
// topmost first, and the conversions between view pixels and figure
// coordinates (cm), including the mapping of a pointer through the 3D view
// onto the page plane. Picking walks the figure's cached layer draw order
// backwards: what is drawn last is tested first.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/shape_records.h"
#include "core/objects/text_measure.h"

#include <stdint.h>

struct Figure;
struct FigureObject;

// Bits of PickRequest::mode.
enum PickMode {
    PICK_MODE_OUTLINE = 1,    // objects that the pick box meets
    PICK_MODE_INTERIOR = 2    // objects hit by a part or their interior
};

// Half-size in view pixels of the box around a picked point.
#define PICK_TOLERANCE_PIXELS 6.0
// Half-size in cm of make_pick_box's box.
#define FIXED_PICK_BOX_HALF_SIZE 0.2

// The caller's record, cleared by the caller before use. The point and the
// rectangle are borrowed for the call.
struct PickRequest {
    const Point2D *point;       // pick at this figure point
    const Box2D *rectangle;     // or inside this rectangle (corners in any order)
    int32_t mode;               // PickMode bits
    int32_t skip_tool_picks;    // skip what the tool in progress has picked
    int32_t respect_hidden;     // hidden objects only under the mask tools
    int32_t exclude_media;      // never an image
    int32_t no_ray;             // no 3D ray picking
    int32_t take_locked;        // objects locked for the pointer too (what a dragged token lands on)
    PickPart hit_part;          // out: the part the 3D ray hit
    Point3D hit_point;          // out: where it hit it
    int32_t through_controls;   // controls and texts hide nothing under them (the container a token is dropped in)
};

// View transform. Each returns 1, or 0 with the output 0 without a figure,
// for an unknown axis or a zero scale; 0 without an output.
// axis 'x' or 'y'; the pixel is a whole number.
int pixel_to_figure_coord(Figure *figure, double *out_value, int axis, int pixel);
int figure_coord_to_pixel(Figure *figure, double *out_value, int axis, double cm);
// A length of n pixels in cm: pixels_to_figure_length (text_measure.h).

// A view pixel to a figure pixel: unchanged outside the 3D view (the stored
// pick ray is cleared), the page point under the pixel in the 3D view (the
// ray is stored). Either way the pointer position in cm is stored from the
// pixel given. 0 when the 3D conversion fails or the ray runs along the page.
int screen_to_figure_pixel(int *out_x, Figure *figure, int *out_y, int pixel_x, int pixel_y);
// 1 in the 3D view when the stored pick ray meets the page out of sight:
// behind the viewer (the pointer above the horizon) or past the far end of
// the view; 0 otherwise.
int is_pointer_page_point_unseen(Figure *figure);
// In the 3D view, replaces a page point by the page point shown at the same
// screen position; 1 and nothing changes outside it.
int project_figure_point(Point2D *point, Figure *figure);

// Picking. On success the array (for the caller to free with release_block)
// holds the picked objects topmost first; with nothing picked it is none and
// the count 0, still 1. 0 with count 0 and no array on failure.
int pick_figure_objects(Figure *figure, PickRequest *request, int *out_count,
                        FigureObject ***out_array);
// The objects one request of a shared pick found, as pick_figure_objects
// gives them: the array is the caller's, none when nothing was picked.
struct PickAnswer {
    int count;
    FigureObject **objects;
};
// Several requests at the same point (or the same rectangle) answered in one
// walk of the figure: each answer, and each request's hit part and point, is
// what pick_figure_objects gives for that request alone. Requests at
// different places are answered one walk each. 0 with every answer empty on
// failure.
int pick_figure_objects_together(Figure *figure, int request_count, PickRequest *requests, PickAnswer *answers);
// The pick table of the figure's list (pick_table.h): 1 when every object
// has its entry and every entry not marked stale holds what a recomputation
// from its object gives.
int check_pick_table(Figure *figure);
// Fills every stale entry again from its object, evaluating nothing.
int refresh_pick_table(Figure *figure);
// 1 when the request may pick the object at all (flags, kind, layers, tool,
// containers of the object and of everything it was built from).
int is_pickable_object(const PickRequest *request, Figure *figure, FigureObject *object);
// 1 when the point (cm) lies on an opaque pixel of the image, 0 when not, -1
// when no test can be made (no host test, no corners or no media key).
int hit_test_media_object(FigureObject *object, Figure *figure, const Point2D *point);
// 1 when the stored pick ray hits the 3D model, with the parameter along the
// ray (0..1) and the hit point in cm; 0 with both cleared otherwise.
int ray_pick_model3_object(FigureObject *object, Figure *figure, double *out_parameter,
                           Point3D *out_hit);
// The fixed box of half-size FIXED_PICK_BOX_HALF_SIZE around a point.
int make_pick_box(Box2D *out_box, const Point2D *point);

// What picking reads of the objects of the interactive families; each
// answers 1 with its outputs, 0 with them cleared. Keys are new copies for
// the caller to free (release_core_text).
struct PickingObjectServices {
    int (*read_container_state)(FigureObject *container, int *out_closed, int *out_iconized,
                                int *out_opaque);
    // A text, button, calculator, slider or question: anchor corner and size.
    int (*read_box_frame)(FigureObject *object, Point2D *out_position, double *out_width,
                          double *out_height);
    int (*read_media_frame)(FigureObject *object, Point2D out_corners[4], char **out_key);
    int (*read_model3_frame)(FigureObject *object, Point2D out_corners[4], double *out_scale,
                             char **out_key);
};
// Installs a copy (every slot must be given); none puts the defaults back.
int set_picking_object_services(const PickingObjectServices *services);
// The services in use; the drawing reads the same objects through them.
const PickingObjectServices *get_picking_object_services(void);
