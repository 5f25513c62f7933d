// The uniform interface through which the core reads and changes an object
// without knowing how its kind stores its payload: evaluated getters (query_:
// evaluate first, require a defined object), raw getters (stored values, no
// evaluation), setters (change_: store, then invalidate what depends on the
// object) and the stored style. The record-level queries (object_queries.h),
// the family payload readers (family_payloads.h) and the property texts
// (object_property_texts.h) sit in the layers below and come with it. Every getter clears its outputs when it answers 0; texts
// are handed out as new copies the caller frees (release_core_text).
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/number_value.h"
#include "core/geometry/family_payloads.h"
#include "core/graph/object_queries.h"
#include "core/objects/calculator_object.h"
#include "core/objects/containers.h"
#include "core/objects/object_property_texts.h"
#include "core/objects/text_zones.h"

struct FigureObject;
struct StoredStyle;
struct PolygonTriangle;
struct FacetTriangle;

// Evaluated getters.
// Unit tangent of the support at a point on an object (kind 2).
int query_point_on_tangent(FigureObject *object, Point2D *out_tangent);
int query_number_value(FigureObject *object, double *out_value);
int query_number_record(FigureObject *object, NumberValue *out_record);
// Operator text of a condition (a built number with the condition code).
int query_condition_operator(FigureObject *object, char **out_text);
// First defining point and unit direction; fails for a zero-length direction.
int query_line_origin_direction(FigureObject *object, Point2D *out_origin, Point2D *out_direction);
// Kinds 10 and 12: the stored direction.
int query_line_direction(FigureObject *object, Point2D *out_direction);
// The drag handle of a smart line: which 1 past the start (lines only), 2
// past the end.
int query_smartline_extremity(FigureObject *object, Point2D *out_point, int which);
int query_vector_points(FigureObject *object, Point2D *out_start, Point2D *out_end);
int query_circle_center_radius(FigureObject *object, Point2D *out_centre, double *out_radius);
// Centre and radius of a circle sector's arc.
int query_circlesector_geometry(FigureObject *object, Point2D *out_centre, double *out_radius);
// Centre and radius of the mark's arc.
int query_anglemark_geometry(FigureObject *object, Point2D *out_centre, double *out_radius);
// The shape code of a conic (ConicShape of conic_objects.h): 1 ellipse, 2
// circle, 3 hyperbola, 4 parabola, 5 one line, 6 two lines.
int query_conic_type(FigureObject *object, int *out_shape);
// Borrowed vertex array; fails for 2 vertices or fewer.
int query_polygon_vertices(FigureObject *object, const Point2D **out_vertices, int *out_count);
int query_polygon_center(FigureObject *object, Point2D *out_centre);
// Vertex count, convex flag, regular flag, regular vertex count and step.
int query_polygon_info(FigureObject *object, int *out_count, int *out_convex, int *out_regular,
                       int *out_regular_count, int *out_step);
// Polyhedra (kinds 52..54, 76..78): 1 pyramid, 2 prism, 3..7 the regular ones.
int query_polyhedron_type(FigureObject *object, int *out_type);
// Facets: a copy of the triangles of the polygon in space, computed on first use.
int query_facet_triangles(FigureObject *object, FacetTriangle **out_triangles, int *out_count);

// Raw getters.
// The name of a symbolic number (borrowed), such as "timer"; none otherwise.
const char *get_symbolic_number_name(FigureObject *object);
// Regular polygons (kind 27): the stored vertex count and step.
int query_regular_polygon_shape(const FigureObject *object, int *out_count, int *out_step);
// The stored face number of a facet of a polyhedron or net.
int query_facet_index(const FigureObject *object, int *out_n);
// The owning group, none when that group does not list the object.
FigureObject *get_object_group(FigureObject *object);
// A copy of the stored style, or the default stored style when the object
// has none; 1 (0 with the output cleared for a missing argument).
int read_stored_style(const FigureObject *object, StoredStyle *out_style);

// Setters: refuse another kind or a rejected value; otherwise store and
// invalidate the object's dependants (unless said otherwise).
// Kinds 10 and 12; the null vector is refused.
int change_line_direction(FigureObject *object, const Point2D *direction);
// Evaluates, then widens the smart line's drawn extent toward the point at
// its start (which 1, lines only) or end (2); no invalidation of dependants.
int extend_smartline_to_point(FigureObject *object, const Point2D *point, int which);
// Circle by centre and radius: the radius is the absolute value.
int change_circle_radius(FigureObject *object, double radius);
// Free and symbolic numbers and sliders; the value keeps the unit. A value
// that is not finite leaves the number undefined (sliders refuse it), a
// finite one makes it defined.
int change_number_value(FigureObject *object, double value);
int change_number_record(FigureObject *object, const NumberValue *record);
// Sliders: the range is refused unless minimum < maximum; tick counts below
// 2 become 2; each re-applies the value.
int change_slider_range(FigureObject *object, double minimum, double maximum);
int change_slider_tick_count(FigureObject *object, int count);
int change_slider_constraint(FigureObject *object, int on);
// Containers: both counts when both are > 0, else both 0 (no grid).
int change_container_grid(int a, FigureObject *container, int b);
// Calculator keys 1..24; no invalidation of its own.
int press_calculator_button(FigureObject *calculator, int key);
// Texts (64..66): the box corners, evaluated; the offset of an attached
// glued text from its glue point; the glued text's move by hand (phase 0
// before, 1 after: no invalidation); the text zone's minimum size.
int query_text_corners(FigureObject *object, Point2D out_corners[4]);
int query_glued_text_offset(FigureObject *object, Point2D *out_offset);
int suspend_text_glue(FigureObject *object, int phase);
int change_text_zone_min_size(FigureObject *object, double width, double height);
// Containers (91), evaluated: size, box, header buttons 0..2, the closed,
// iconized and opaque flags, the grid counts; the members (a new array, none
// and 0 for an empty container) and their count; the setters store through
// the container module and invalidate.
int query_container_size(FigureObject *container, double *out_width, double *out_height);
int query_container_corners(FigureObject *container, Point2D out_corners[4]);
int query_container_header_quad(FigureObject *container, Point2D out_corners[4]);
int query_container_header_quad_1(FigureObject *container, Point2D out_corners[4]);
int query_container_header_quad_2(FigureObject *container, Point2D out_corners[4]);
int query_container_state(FigureObject *container, int *out_closed, int *out_iconized, int *out_opaque);
int query_container_grid(FigureObject *container, int *out_columns, int *out_rows);
int get_container_object_count(FigureObject *container);
int get_container_objects(FigureObject *container, FigureObject ***out_objects, int *out_count);
int change_container_position(FigureObject *container, const Point2D *position);
int change_container_size(FigureObject *container, double width, double height);
int change_container_state(int closed, FigureObject *container, int iconized, int opaque);
// Questions (95), evaluated: position, size, box, the laid-out parts
// (borrowed) and count, a new copy of the definition text, new copies of the
// font name and style and its size; the setters go through the question
// module and invalidate when something changed.
struct McqLayoutPart;
int query_mcq_position(FigureObject *question, Point2D *out_position);
int query_mcq_size(FigureObject *question, double *out_width, double *out_height);
int query_mcq_corners(FigureObject *question, Point2D out_corners[4]);
int query_mcq_parts(FigureObject *question, const McqLayoutPart **out_parts, int *out_count);
int query_mcq_config_text(FigureObject *question, char **out_text);
int query_mcq_font(FigureObject *question, char **out_name, char **out_style, int *out_size);
int change_mcq_position(FigureObject *question, const Point2D *position);
// A click on answer index (click_mcq_response); out_changed (may be null)
// says whether a check moved. A change lays the question out again at its
// next evaluation and invalidates its score.
int toggle_mcq_response(FigureObject *question, int index, int *out_changed);
int clear_mcq_responses(FigureObject *question);
int change_mcq_config_text(FigureObject *question, const char *text);
int change_mcq_font(FigureObject *question, const char *name, int size, const char *style);
// No invalidation: copies the style, allocating the object's record on first use.
int store_object_style(const StoredStyle *style, FigureObject *object);

// Texts (kinds 49, 64..67): the box size and the stored markup. The size is
// evaluated (0 while the text is not defined); the markup is a new copy
// (none for a text without content). change_text_size refuses a negative or
// non-finite size and keeps a text zone at least its minimum size (the
// content's setter is change_text_content, text_editing.h).
int query_text_size(double *out_height, FigureObject *object, double *out_width);
int query_text_content(FigureObject *object, int unused, char **out_markup);
int change_text_size(FigureObject *object, double width, double height);
// Buttons (kinds 67, 68): position, size, icon file name (68, a new copy),
// style (1 push, 2 toggle, 3 springing back), state (1 released, 2 pushed)
// and command (a new copy). The style and state setters invalidate nothing;
// under styles 1 and 3 the state stays released.
int query_button_position(FigureObject *object, Point2D *out_position);
int query_button_size(FigureObject *object, double *out_width, double *out_height);
int query_button_icon(FigureObject *object, char **out_name);
int query_button_style(FigureObject *object, int *out_style);
int query_button_state(FigureObject *object, int *out_state);
int query_button_command(FigureObject *object, char **out_command);
int change_button_position(FigureObject *object, const Point2D *position);
int change_button_size(FigureObject *object, double width, double height);
int change_button_icon(FigureObject *object, const char *name);
int change_button_command(FigureObject *object, const char *command);
int change_button_style(FigureObject *object, int style);
int change_button_state(FigureObject *object, int state);
// Texts and buttons: moves the box's lower-left corner through the kind's
// position setter; 0 for other objects.
int change_object_frame_position(FigureObject *object, const Point2D *position);
// Expressions (kind 63): a new formula text; the parsed form goes with the old.
int change_expression_text(FigureObject *object, const char *text);
