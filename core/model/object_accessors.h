// The uniform interface through which the core reads and changes an object
// without knowing how its kind stores its payload: kind and build code, kind
// predicates, parents and dependants, comment and generic command, evaluated
// getters (query_: evaluate first, require a defined object), raw getters
// (stored values, no evaluation), setters (change_: store, then invalidate
// what depends on the object), the stored style, layer ids, properties and a
// few array helpers. Every getter clears its outputs when it answers 0; texts
// are handed out as new copies the caller frees (release_core_text).
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/number_value.h"

struct FigureObject;
struct StoredStyle;
struct PolygonTriangle;
struct FacetTriangle;

// Kind and build code.
int get_object_kind(const FigureObject *object);
// The BuildCode of a built object (kinds 9, 16, 19, 24, 25, 28, 31, 33, 38,
// 71, 75, 85, 88); 0 for every other kind.
int get_object_build_code(const FigureObject *object);
// Evaluates, then answers the defined flag.
int is_object_defined(FigureObject *object);

// Kind predicates: 0 or 1, 0 for no object.
int is_point_object(const FigureObject *object);
int is_line_object(const FigureObject *object);        // lines, rays, segments, edges, vectors
int is_segment_object(const FigureObject *object);     // line data of type segment
int is_vector_object(const FigureObject *object);
int is_circle_object(const FigureObject *object);      // circles and arcs
int is_arc_object(const FigureObject *object);
int is_polygon_object(const FigureObject *object);
int is_number_object(const FigureObject *object);
int is_boolean_number(const FigureObject *object);
int is_macro_object(const FigureObject *object);
int is_macro_instance_object(const FigureObject *object);
int is_expression_object(const FigureObject *object);
int is_action_object(const FigureObject *object);
int is_locus_object(const FigureObject *object);
int is_conic_object(const FigureObject *object);
int is_text_object(const FigureObject *object);
int is_text_zone_object(const FigureObject *object);
int is_button_object(const FigureObject *object);
int is_group_object(const FigureObject *object);
int is_net_object(const FigureObject *object);
int is_facet_object(const FigureObject *object);
int is_polyhedron_object(const FigureObject *object);
int is_prism_object(const FigureObject *object);
int is_pyramid_object(const FigureObject *object);
int is_cylinder_object(const FigureObject *object);
int is_cone_object(const FigureObject *object);
int is_sphere_object(const FigureObject *object);
int is_solid_object(const FigureObject *object);
int is_media_object(const FigureObject *object);
int is_model3_object(const FigureObject *object);
int is_container_object(const FigureObject *object);
int is_calculator_object(const FigureObject *object);
int is_slider_object(const FigureObject *object);
int is_mcq_object(const FigureObject *object);
int is_trace_object(const FigureObject *object);
int is_anglemark_object(const FigureObject *object);
int is_circlesector_object(const FigureObject *object);
int is_smartline(const FigureObject *object);
// Evaluates: a defined object with line data of type line or ray.
int is_line_or_ray(FigureObject *object);

// Family payloads read by value, for the kinds that build on other families.
// Each answers 1 with the outputs filled when the object carries that
// family's payload, else 0 with them cleared; none evaluates.
int read_line_points(const FigureObject *object, Point2D *out_p, Point2D *out_q,
                     LineType *out_type);
int read_line_smart_switch(const FigureObject *object, int *out_on);
int read_vector_points(const FigureObject *object, Point2D *out_start, Point2D *out_end);
// Circles and arcs. The phase is the angle of the circle's defining point;
// an arc also gives its start angle, sweep (negative: clockwise) and ends.
struct CircleGeometry {
    Point2D centre;
    double radius;
    double phase;
    int is_arc;
    double start;
    double sweep;
    Point2D first_end;
    Point2D second_end;
};
int read_circle_geometry(const FigureObject *object, CircleGeometry *out);
// The vertex array is borrowed from the payload.
int read_polygon_outline(const FigureObject *object, const Point2D **out_vertices, int *out_count,
                         int *out_convex);
// The first point, the centre and the second point of a circle sector.
int read_circlesector_points(const FigureObject *object, Point2D out_points[3]);
// Conics and loci: -1 when the object carries no such payload; otherwise the
// answer of the family (1 found, 0 none) with the outputs filled on 1.
int read_conic_point_at(const FigureObject *object, double s, Point2D *out_position,
                        Point2D *out_direction);
int project_on_conic_object(const FigureObject *object, const Point2D *x, double *out_s);
int read_locus_point_at(const FigureObject *object, double s, Point2D *out_position,
                        Point2D *out_direction);
int project_on_locus_object(const FigureObject *object, const Point2D *x, double *out_s);

// Parents and dependants.
int get_parent_count(const FigureObject *object);
FigureObject *get_parent(const FigureObject *object, int i);
// A heap copy of the parent array; count 0 and no array for an object
// without parents (still 1); 0 with both cleared when memory runs out.
int copy_parent_array(const FigureObject *object, int *out_count, FigureObject ***out_array);
int get_child_count(const FigureObject *object);
FigureObject *get_child(const FigureObject *object, int i);

// Comment and generic command: none when missing or empty; setting an empty
// text or none removes it; 0 when the copy cannot be allocated.
int get_object_comment(const FigureObject *object, char **out_text);
int set_object_comment(FigureObject *object, const char *text);
int get_object_command(const FigureObject *object, char **out_text);
int set_object_command(FigureObject *object, const char *text);

// Evaluated getters.
int query_point_position(FigureObject *object, Point2D *out_position);
// Unit tangent of the support at a point on an object (kind 2).
int query_point_on_tangent(FigureObject *object, Point2D *out_tangent);
int query_number_value(FigureObject *object, double *out_value);
int query_number_record(FigureObject *object, NumberValue *out_record);
// Operator text of a condition (a built number with the condition code).
int query_condition_operator(FigureObject *object, char **out_text);
int query_line_points(FigureObject *object, Point2D *out_p, Point2D *out_q);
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
// A new copy of the interior's triangles (none for an empty interior); 0
// also when the fill fails, and the polygon is then drawn outlined only.
int query_polygon_triangles(FigureObject *object, PolygonTriangle **out_triangles, int *out_count);
// Vertex count, convex flag, regular flag, regular vertex count and step.
int query_polygon_info(FigureObject *object, int *out_count, int *out_convex, int *out_regular,
                       int *out_regular_count, int *out_step);
// Polyhedra (kinds 52..54, 76..78): 1 pyramid, 2 prism, 3..7 the regular ones.
int query_polyhedron_type(FigureObject *object, int *out_type);
// Facets: a copy of the polygon in space (release_block) with its count,
// normal and convex flag; a copy of its triangles, computed on first use.
int query_facet_polygon(FigureObject *object, Point3D **out_vertices, int *out_count, Point3D *out_normal,
                        int *out_convex);
int query_facet_triangles(FigureObject *object, FacetTriangle **out_triangles, int *out_count);

// Raw getters.
// The name of a symbolic number (borrowed), such as "timer"; none otherwise.
const char *get_symbolic_number_name(FigureObject *object);
int query_line_type(const FigureObject *object, LineType *out_type);
// Regular polygons (kind 27): the stored vertex count and step.
int query_regular_polygon_shape(const FigureObject *object, int *out_count, int *out_step);
// The stored face number of a facet of a polyhedron or net.
int query_facet_index(const FigureObject *object, int *out_n);
// The owning group, none when that group does not list the object.
FigureObject *get_object_group(FigureObject *object);
FigureObject *get_object_container(const FigureObject *object);
int has_stored_style(const FigureObject *object);
// A copy of the stored style, or the default stored style when the object
// has none; 1 (0 with the output cleared for a missing argument).
int read_stored_style(const FigureObject *object, StoredStyle *out_style);

// Setters: refuse another kind or a rejected value; otherwise store and
// invalidate the object's dependants (unless said otherwise).
// Free point, point on an object (projected), point in a region.
int change_point_position(FigureObject *object, const Point2D *position);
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
// The calculator (kind 92), evaluated: position, size and box of its layout,
// its key records (borrowed) and count, a copy of its expression, copies of
// its two shown texts (the result none when empty), its switches, and its
// bound objects (borrowed) and count.
struct CalculatorKey;
struct CalculatorConfig;
int query_calculator_position(FigureObject *calculator, Point2D *out_position);
int query_calculator_size(FigureObject *calculator, double *out_width, double *out_height);
int query_calculator_corners(FigureObject *calculator, Point2D out_corners[4]);
int query_calculator_parts(FigureObject *calculator, const CalculatorKey **out_keys, int *out_count);
int query_calculator_expression(FigureObject *calculator, char **out_text);
int query_calculator_display_texts(FigureObject *calculator, char **out_expression, char **out_result);
int query_calculator_config(FigureObject *calculator, CalculatorConfig *out_config);
int query_calculator_variables(FigureObject *calculator, FigureObject *const **out_objects, int *out_count);
int change_calculator_position(FigureObject *calculator, const Point2D *position);
// 1 when a click may bind the object as a new "$" variable.
int can_insert_into_calculator(FigureObject *calculator, FigureObject *object);
// A defined object carrying a number, inserted as a "$" variable (key 125).
int insert_object_into_calculator(FigureObject *calculator, FigureObject *object);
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
int toggle_mcq_response(FigureObject *question, int index);
int clear_mcq_responses(FigureObject *question);
int change_mcq_config_text(FigureObject *question, const char *text);
int change_mcq_font(FigureObject *question, const char *name, int size, const char *style);
// No invalidation: copies the style, allocating the object's record on first use.
int store_object_style(const StoredStyle *style, FigureObject *object);

// Layer ids of an object: a set in insertion order.
int is_object_in_layer(const FigureObject *object, int id);
// 1 when present already; 0 when memory runs out.
int add_object_layer(FigureObject *object, int id);
int copy_object_layers(FigureObject *target, const FigureObject *source);
int clear_object_layers(FigureObject *object);
int get_object_layer_count(const FigureObject *object);
int get_object_layer_at(const FigureObject *object, int i, int *out_id);

// Named properties.
int has_property_list(const FigureObject *object);
// 1 with no text when the object has none.
int get_property_list_text(const FigureObject *object, char **out_text);
// An empty or missing text, or one that does not parse, removes the list
// (0 for the failed parse).
int set_property_list_text(const char *text, FigureObject *object);
// The value of the entry named "class"; 0 when there is none.
int get_class_property(const FigureObject *object, char **out_text);

// Arrays.
int free_string_array(int count, char **array);
// Grows the array by one copy of text; nothing changes when memory runs out.
int append_string_copy(const char *text, int *count, char ***array);
int append_object_pointer(FigureObject ***array, int *count, FigureObject *object);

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

// Positions of texts (text_zones.cpp): the lower-left corner of the box of a
// defined text; the setter places a glued text on its carrier (0 when it
// refuses) and invalidates the dependants. Containers: their top-left corner.
int query_text_position(FigureObject *object, Point2D *out_position);
int query_container_position(FigureObject *object, Point2D *out_position);
int change_text_position(FigureObject *object, const Point2D *position);

