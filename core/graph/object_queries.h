// What the core asks of any object through its record and its kind row:
// kind and build code, kind predicates, parents and dependants, comment and
// generic command, layer ids and a few array helpers. Texts are handed out
// as new copies the caller frees (release_core_text).
#pragma once

struct FigureObject;
struct NumberValue;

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
int is_vector_object(const FigureObject *object);
int is_circle_object(const FigureObject *object);      // circles and arcs
int is_arc_object(const FigureObject *object);
int is_polygon_object(const FigureObject *object);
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
int is_number_object(const FigureObject *object);
int is_boolean_number(const FigureObject *object);
// The value of a number object whose state is defined and value finite; 0
// with out untouched otherwise. No evaluation.
int read_defined_number(FigureObject *object, NumberValue *out);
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
int has_stored_style(const FigureObject *object);
FigureObject *get_object_container(const FigureObject *object);
// Layer ids of an object: a set in insertion order.
int is_object_in_layer(const FigureObject *object, int id);
// 1 when present already; 0 when memory runs out.
int add_object_layer(FigureObject *object, int id);
int copy_object_layers(FigureObject *target, const FigureObject *source);
// The layers become the ids, each once where it first comes; 0 when memory
// runs out (the layers are then as they were).
int set_object_layers(FigureObject *object, int count, const int *ids);
int clear_object_layers(FigureObject *object);
int get_object_layer_count(const FigureObject *object);
int get_object_layer_at(const FigureObject *object, int i, int *out_id);
// Arrays.
int free_string_array(int count, char **array);
// Grows the array by one copy of text; nothing changes when memory runs out.
int append_string_copy(const char *text, int *count, char ***array);
int append_object_pointer(FigureObject ***array, int *count, FigureObject *object);
