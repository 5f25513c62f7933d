// Builders: the one entry through which an object of a given kind (or build
// code of a built kind) enters a figure. Each takes the object list first,
// then the parents in parent order, then the kind's parameters, and returns
// the object that stands for the construction: an equivalent object already
// in the list when there is one (the list is then unchanged), otherwise a new
// object appended at the end of the list; none on failure, with the list as
// before. A builder neither says whether it created the object nor styles it:
// callers compare the list's object count before and after the call.
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;
struct ObjectList;
struct EquivalenceKey;

// ---------------------------------------------------------------------------
// The common pattern, shared by the builder files.

// The payload size of the point, line and circle kinds; 0 for the others.
int get_builder_payload_size(int kind);
// Arguments: 1 when the list and every parent are given.
int has_builder_arguments(ObjectList *list, FigureObject *const *parents, int count);
// The equivalent of the construction among the first parent's dependants:
// 1 found, 0 none, negative on bad arguments (find_equivalent_object).
int find_builder_equivalent(FigureObject *const *parents, int count, int kind, int build_code,
                            const EquivalenceKey *key, int order_mode, FigureObject **out_object);
// A new zero-filled object of the kind with its parents, appended to the list.
FigureObject *create_builder_object(ObjectList *list, int kind, FigureObject *const *parents, int count);
// Deletes an object the builder has just created (no deletion callback).
void discard_builder_object(ObjectList *list, FigureObject *object);

// ---------------------------------------------------------------------------
// Workers of the built kinds: parent check of the kind, search, creation.

// Kind 16, build codes 11..21; evaluated at once. A parallel through a point
// lying on its line by construction is that line.
FigureObject *create_built_line(ObjectList *list, int build_code, FigureObject *const *parents, int count);
// Kind 24, build codes 28..37.
FigureObject *create_built_circle(ObjectList *list, int build_code, FigureObject *const *parents, int count);
// Kind 28, build codes 44..49; evaluated at once.
FigureObject *create_built_polygon(ObjectList *list, int build_code, FigureObject *const *parents, int count);
// Kind 71, build codes 62..67; evaluated at once.
FigureObject *create_built_media(ObjectList *list, int build_code, FigureObject *const *parents, int count);
// Kind 75, build codes 68..73: a copy of the source trace's stamps under the
// transformation; evaluated at once.
FigureObject *create_built_trace(ObjectList *list, int build_code, FigureObject *const *parents, int count);
// The point (build codes 5..10) and arc (38..43) images in the shape of a
// worker; the named builders below go through them.
FigureObject *create_transformed_point(ObjectList *list, int build_code, FigureObject *const *parents, int count);
FigureObject *create_transformed_arc(ObjectList *list, int build_code, FigureObject *const *parents, int count);
// The shape every worker has.
typedef FigureObject *(*BuiltObjectWorker)(ObjectList *list, int build_code, FigureObject *const *parents,
                                           int count);
// Kind 19, build codes 22..27.
FigureObject *create_built_vector(ObjectList *list, int build_code, FigureObject *const *parents, int count);
// Kind 85, build codes 74..79.
FigureObject *create_built_angle_mark(ObjectList *list, int build_code, FigureObject *const *parents, int count);
// Kind 33, build codes 50..55.
FigureObject *create_built_locus(ObjectList *list, int build_code, FigureObject *const *parents, int count);
// Kind 88, build codes 80..85.
FigureObject *create_built_circle_sector(ObjectList *list, int build_code, FigureObject *const *parents, int count);

// ---------------------------------------------------------------------------
// Points.

FigureObject *create_free_point(ObjectList *list, double x, double y);
// On a line-like object, circle, polygon, conic or locus, at parameter 0.
FigureObject *create_point_on_object(ObjectList *list, FigureObject *support);
// In a circle that is not an arc, or in a polygon.
FigureObject *create_point_in_region(ObjectList *list, FigureObject *region);
FigureObject *create_midpoint(ObjectList *list, FigureObject *a, FigureObject *b);
FigureObject *create_segment_midpoint(ObjectList *list, FigureObject *segment);
// x and y may be the same number.
FigureObject *create_point_from_numbers(ObjectList *list, FigureObject *x, FigureObject *y);
// The length laid off along a vector, a ray or a circle.
FigureObject *create_measurement_transfer_point(ObjectList *list, FigureObject *length, FigureObject *support);
// End 0 or 1 of a line-like object; the defining point itself when it has one.
FigureObject *create_line_endpoint(ObjectList *list, FigureObject *line, int end);
// End 0 or 1 of an arc; the defining point itself when it has one.
FigureObject *create_arc_endpoint(ObjectList *list, FigureObject *arc, int end);
// Vertex 0, 1 (the centre) or 2 of a circle sector.
FigureObject *create_circle_sector_vertex(ObjectList *list, FigureObject *sector, int vertex);
// The point an existing vertex point stands for by construction: the
// defining point the builder of a line's end, an arc's end, a polygon's or
// a sector's vertex would give now (its parent has come to have one, as a
// parallel folded into a line through two points, or a sector's defining
// point come to lie on its circle); none for any other object.
FigureObject *get_vertex_point_coincidence(FigureObject *vertex);
// Vertex i of a polygon; an index outside the polygon (from a file) gives a
// vertex point that stays undefined.
FigureObject *create_polygon_vertex(ObjectList *list, FigureObject *polygon, int index);
// The crossing of two curves nearest to the position (when one is given), or
// the first one no point stands for; a point that already stands at the
// chosen crossing (an intersection point of the pair, or a point lying on
// both by construction) is returned instead of a new one.
FigureObject *create_intersection_point(ObjectList *list, FigureObject *a, FigureObject *b, const Point2D *position);
// The crossing number index of the pair (0 to one less than their largest
// count), whether or not the curves cross there now: a figure read back
// keeps each point on its own crossing, also one that is undefined. The
// pair's point of that index is returned when there is one.
FigureObject *create_intersection_point_at_index(ObjectList *list, FigureObject *a, FigureObject *b, int index);

// ---------------------------------------------------------------------------
// Lines, rays and segments. New lines and rays are smart.

// The direction stays null (the line undefined) until the caller stores it.
FigureObject *create_line_by_point_and_direction(ObjectList *list, FigureObject *point);
FigureObject *create_ray_by_point_and_direction(ObjectList *list, FigureObject *point);
FigureObject *create_line_by_two_points(ObjectList *list, FigureObject *a, FigureObject *b);
FigureObject *create_ray_by_two_points(ObjectList *list, FigureObject *origin, FigureObject *b);
FigureObject *create_segment(ObjectList *list, FigureObject *a, FigureObject *b);
// Edge i of a polygon, or the segment that already joins its two vertices;
// an index outside the polygon (from a file) gives an edge that stays
// undefined.
FigureObject *create_polygon_edge(ObjectList *list, FigureObject *polygon, int index);
// The segment an existing edge stands for, as the builder would give it
// now: one joining the edge's two vertices. Whichever of the two the figure
// text writes first, read again, gives the edge as that segment, so the two
// may not stand side by side. Of several, the first in the list. Objects
// passed_over answers 1 for (with data) are not taken; passed_over may be
// none. The segment is looked for among the first vertex's dependants, and
// among the moved objects: those whose parents a look at a merge not yet
// made has changed (none: none).
FigureObject *get_edge_segment_coincidence(FigureObject *edge, int (*passed_over)(const FigureObject *, void *),
                                           void *data, FigureObject *const *moved, int moved_count);
FigureObject *create_perpendicular_line(ObjectList *list, FigureObject *line, FigureObject *point);
FigureObject *create_parallel_line(ObjectList *list, FigureObject *line, FigureObject *point);
// The line an existing parallel stands for by construction, as the builder
// would give it now (its point has come to lie on the line it is parallel
// to); none for any other object.
FigureObject *get_parallel_line_coincidence(FigureObject *line);
FigureObject *create_perpendicular_bisector(ObjectList *list, FigureObject *a, FigureObject *b);
FigureObject *create_segment_perpendicular_bisector(ObjectList *list, FigureObject *segment);
FigureObject *create_angle_bisector(ObjectList *list, FigureObject *a, FigureObject *vertex, FigureObject *c);

// ---------------------------------------------------------------------------
// Circles and arcs.

// Radius 0 until the caller sets it (change_circle_radius).
FigureObject *create_circle_by_center_and_radius(ObjectList *list, FigureObject *centre);
FigureObject *create_circle_by_center_and_point(ObjectList *list, FigureObject *centre, FigureObject *point);
FigureObject *create_circle_by_three_points(ObjectList *list, FigureObject *a, FigureObject *b, FigureObject *c);
FigureObject *create_arc_by_three_points(ObjectList *list, FigureObject *a, FigureObject *b, FigureObject *c);
FigureObject *create_compass_circle_by_two_points(ObjectList *list, FigureObject *a, FigureObject *b,
                                                  FigureObject *centre);
FigureObject *create_compass_circle_by_segment(ObjectList *list, FigureObject *segment, FigureObject *centre);
FigureObject *create_compass_circle_by_circle(ObjectList *list, FigureObject *circle, FigureObject *centre);
FigureObject *create_compass_circle_by_number(ObjectList *list, FigureObject *number, FigureObject *centre);

// ---------------------------------------------------------------------------
// Polygons.

// Through at least 3 pairwise different points, in order.
FigureObject *create_polygon(ObjectList *list, FigureObject *const *points, int count);
// count vertices from the first vertex about the centre, each step vertices
// on; 3 <= count <= REGULAR_POLYGON_MAX_VERTICES, 1 <= step < count.
FigureObject *create_regular_polygon(ObjectList *list, FigureObject *centre, FigureObject *first_vertex, int count,
                                     int step);
// Vectors and angle marks.

FigureObject *create_vector_by_two_points(ObjectList *list, FigureObject *start, FigureObject *end);
// u and v may be the same vector.
FigureObject *create_vector_sum(ObjectList *list, FigureObject *origin, FigureObject *u, FigureObject *v);
// The mark of the angle A vertex C: size 0.3, reflex angles marked by their
// complement.
FigureObject *create_angle_mark(ObjectList *list, FigureObject *a, FigureObject *vertex, FigureObject *c);

// ---------------------------------------------------------------------------
// Conics. Each new conic gets its zero-filled record; parents compared in order.

FigureObject *create_conic_by_five_points(ObjectList *list, FigureObject *p1, FigureObject *p2, FigureObject *p3,
                                          FigureObject *p4, FigureObject *p5);
FigureObject *create_ellipse_by_foci(ObjectList *list, FigureObject *f1, FigureObject *f2, FigureObject *point);
FigureObject *create_hyperbola_by_foci(ObjectList *list, FigureObject *f1, FigureObject *f2, FigureObject *point);
FigureObject *create_parabola_by_focus_and_vertex(ObjectList *list, FigureObject *focus, FigureObject *vertex);
// Kind 38, build codes 56..61 (the conic first); the axial symmetry and the
// two-point translation compare their parents in order, the others as a set.
FigureObject *create_built_conic(ObjectList *list, int build_code, FigureObject *const *parents, int count);

// ---------------------------------------------------------------------------
// Circle sectors and loci.

// The sector of a circle (not an arc) from the point nearest to A round to
// the point nearest to B, counter-clockwise.
FigureObject *create_circle_sector_by_two_points(ObjectList *list, FigureObject *circle, FigureObject *a,
                                                 FigureObject *b);
// The sector of a circle from the point nearest to A over an angle number.
FigureObject *create_circle_sector_by_point_and_number(ObjectList *list, FigureObject *circle, FigureObject *a,
                                                       FigureObject *angle);
// The path of the traced point while its driver, a point on an object on
// which the traced point depends, runs along that object. Not evaluated.
FigureObject *create_locus(ObjectList *list, FigureObject *traced, FigureObject *driver);

// ---------------------------------------------------------------------------
// Transformations: the image of the source under a central symmetry (about a
// point), an axial symmetry (in a line-like axis), a translation by a vector,
// a translation from a start point to an end point, a rotation (about a
// point, by an angle number) or a dilation (about a point, by a ratio
// number). Parents: the source, then the operands in that order. An image
// whose operands allow no result (an undefined number, a degenerate axis) is
// created all the same and stays undefined until they allow one.

// A point on the axis by construction is its own image; A moved by the vector
// AB, or from A to B, is B. The centre is never the point itself.
FigureObject *create_point_central_symmetry(ObjectList *list, FigureObject *point, FigureObject *centre);
FigureObject *create_point_axial_symmetry(ObjectList *list, FigureObject *point, FigureObject *axis);
FigureObject *create_point_vector_translation(ObjectList *list, FigureObject *point, FigureObject *vector);
// start and end may be the same point.
FigureObject *create_point_two_point_translation(ObjectList *list, FigureObject *point, FigureObject *start,
                                                 FigureObject *end);
FigureObject *create_point_rotation(ObjectList *list, FigureObject *point, FigureObject *centre, FigureObject *angle);
FigureObject *create_point_dilation(ObjectList *list, FigureObject *point, FigureObject *centre, FigureObject *ratio);
// The point an existing image stands for by construction, as the builder
// would give it for the image's parents (a point reflected in a line through
// it, A moved by AB); none for any other object.
FigureObject *get_point_image_coincidence(FigureObject *image);
// Any of the above: the existing object the builders would give for this
// one's parents (an image on its source, a vertex on its defining point, a
// parallel on its line, an edge on the segment joining its vertices); none
// when they would make it.
FigureObject *get_construction_coincidence(FigureObject *object);

// Lines, rays and segments: the image keeps the source's line type.
FigureObject *create_line_central_symmetry(ObjectList *list, FigureObject *line, FigureObject *centre);
FigureObject *create_line_axial_symmetry(ObjectList *list, FigureObject *line, FigureObject *axis);
FigureObject *create_line_vector_translation(ObjectList *list, FigureObject *line, FigureObject *vector);
FigureObject *create_line_two_point_translation(ObjectList *list, FigureObject *line, FigureObject *start,
                                                FigureObject *end);
FigureObject *create_line_rotation(ObjectList *list, FigureObject *line, FigureObject *centre, FigureObject *angle);
FigureObject *create_line_dilation(ObjectList *list, FigureObject *line, FigureObject *centre, FigureObject *ratio);

FigureObject *create_vector_central_symmetry(ObjectList *list, FigureObject *vector, FigureObject *centre);
FigureObject *create_vector_axial_symmetry(ObjectList *list, FigureObject *vector, FigureObject *axis);
FigureObject *create_vector_vector_translation(ObjectList *list, FigureObject *vector, FigureObject *by);
FigureObject *create_vector_two_point_translation(ObjectList *list, FigureObject *vector, FigureObject *start,
                                                  FigureObject *end);
FigureObject *create_vector_rotation(ObjectList *list, FigureObject *vector, FigureObject *centre,
                                     FigureObject *angle);
FigureObject *create_vector_dilation(ObjectList *list, FigureObject *vector, FigureObject *centre,
                                     FigureObject *ratio);

FigureObject *create_circle_central_symmetry(ObjectList *list, FigureObject *circle, FigureObject *centre);
FigureObject *create_circle_axial_symmetry(ObjectList *list, FigureObject *circle, FigureObject *axis);
FigureObject *create_circle_vector_translation(ObjectList *list, FigureObject *circle, FigureObject *vector);
FigureObject *create_circle_two_point_translation(ObjectList *list, FigureObject *circle, FigureObject *start,
                                                  FigureObject *end);
FigureObject *create_circle_rotation(ObjectList *list, FigureObject *circle, FigureObject *centre,
                                     FigureObject *angle);
FigureObject *create_circle_dilation(ObjectList *list, FigureObject *circle, FigureObject *centre,
                                     FigureObject *ratio);

// Arcs: a reflected arc sweeps the other way.
FigureObject *create_arc_central_symmetry(ObjectList *list, FigureObject *arc, FigureObject *centre);
FigureObject *create_arc_axial_symmetry(ObjectList *list, FigureObject *arc, FigureObject *axis);
FigureObject *create_arc_vector_translation(ObjectList *list, FigureObject *arc, FigureObject *vector);
FigureObject *create_arc_two_point_translation(ObjectList *list, FigureObject *arc, FigureObject *start,
                                               FigureObject *end);
FigureObject *create_arc_rotation(ObjectList *list, FigureObject *arc, FigureObject *centre, FigureObject *angle);
FigureObject *create_arc_dilation(ObjectList *list, FigureObject *arc, FigureObject *centre, FigureObject *ratio);

FigureObject *create_polygon_central_symmetry(ObjectList *list, FigureObject *polygon, FigureObject *centre);
FigureObject *create_polygon_axial_symmetry(ObjectList *list, FigureObject *polygon, FigureObject *axis);
FigureObject *create_polygon_vector_translation(ObjectList *list, FigureObject *polygon, FigureObject *vector);
FigureObject *create_polygon_two_point_translation(ObjectList *list, FigureObject *polygon, FigureObject *start,
                                                   FigureObject *end);
FigureObject *create_polygon_rotation(ObjectList *list, FigureObject *polygon, FigureObject *centre,
                                      FigureObject *angle);
FigureObject *create_polygon_dilation(ObjectList *list, FigureObject *polygon, FigureObject *centre,
                                      FigureObject *ratio);

FigureObject *create_locus_central_symmetry(ObjectList *list, FigureObject *locus, FigureObject *centre);
FigureObject *create_locus_axial_symmetry(ObjectList *list, FigureObject *locus, FigureObject *axis);
FigureObject *create_locus_vector_translation(ObjectList *list, FigureObject *locus, FigureObject *vector);
FigureObject *create_locus_two_point_translation(ObjectList *list, FigureObject *locus, FigureObject *start,
                                                FigureObject *end);
FigureObject *create_locus_rotation(ObjectList *list, FigureObject *locus, FigureObject *centre, FigureObject *angle);
FigureObject *create_locus_dilation(ObjectList *list, FigureObject *locus, FigureObject *centre, FigureObject *ratio);

FigureObject *create_conic_central_symmetry(ObjectList *list, FigureObject *conic, FigureObject *centre);
FigureObject *create_conic_axial_symmetry(ObjectList *list, FigureObject *conic, FigureObject *axis);
FigureObject *create_conic_vector_translation(ObjectList *list, FigureObject *conic, FigureObject *vector);
FigureObject *create_conic_two_point_translation(ObjectList *list, FigureObject *conic, FigureObject *start,
                                                 FigureObject *end);
FigureObject *create_conic_rotation(ObjectList *list, FigureObject *conic, FigureObject *centre, FigureObject *angle);
FigureObject *create_conic_dilation(ObjectList *list, FigureObject *conic, FigureObject *centre, FigureObject *ratio);

FigureObject *create_media_central_symmetry(ObjectList *list, FigureObject *media, FigureObject *centre);
FigureObject *create_media_axial_symmetry(ObjectList *list, FigureObject *media, FigureObject *axis);
FigureObject *create_media_vector_translation(ObjectList *list, FigureObject *media, FigureObject *vector);
FigureObject *create_media_two_point_translation(ObjectList *list, FigureObject *media, FigureObject *start,
                                                 FigureObject *end);
FigureObject *create_media_rotation(ObjectList *list, FigureObject *media, FigureObject *centre, FigureObject *angle);
FigureObject *create_media_dilation(ObjectList *list, FigureObject *media, FigureObject *centre, FigureObject *ratio);

FigureObject *create_trace_central_symmetry(ObjectList *list, FigureObject *trace, FigureObject *centre);
FigureObject *create_trace_axial_symmetry(ObjectList *list, FigureObject *trace, FigureObject *axis);
FigureObject *create_trace_vector_translation(ObjectList *list, FigureObject *trace, FigureObject *vector);
FigureObject *create_trace_two_point_translation(ObjectList *list, FigureObject *trace, FigureObject *start,
                                                 FigureObject *end);
FigureObject *create_trace_rotation(ObjectList *list, FigureObject *trace, FigureObject *centre, FigureObject *angle);
FigureObject *create_trace_dilation(ObjectList *list, FigureObject *trace, FigureObject *centre, FigureObject *ratio);

FigureObject *create_angle_mark_central_symmetry(ObjectList *list, FigureObject *mark, FigureObject *centre);
FigureObject *create_angle_mark_axial_symmetry(ObjectList *list, FigureObject *mark, FigureObject *axis);
FigureObject *create_angle_mark_vector_translation(ObjectList *list, FigureObject *mark, FigureObject *vector);
FigureObject *create_angle_mark_two_point_translation(ObjectList *list, FigureObject *mark, FigureObject *start,
                                                      FigureObject *end);
FigureObject *create_angle_mark_rotation(ObjectList *list, FigureObject *mark, FigureObject *centre,
                                         FigureObject *angle);
FigureObject *create_angle_mark_dilation(ObjectList *list, FigureObject *mark, FigureObject *centre,
                                         FigureObject *ratio);

FigureObject *create_circle_sector_central_symmetry(ObjectList *list, FigureObject *sector, FigureObject *centre);
FigureObject *create_circle_sector_axial_symmetry(ObjectList *list, FigureObject *sector, FigureObject *axis);
FigureObject *create_circle_sector_vector_translation(ObjectList *list, FigureObject *sector, FigureObject *vector);
FigureObject *create_circle_sector_two_point_translation(ObjectList *list, FigureObject *sector, FigureObject *start,
                                                         FigureObject *end);
FigureObject *create_circle_sector_rotation(ObjectList *list, FigureObject *sector, FigureObject *centre,
                                            FigureObject *angle);
FigureObject *create_circle_sector_dilation(ObjectList *list, FigureObject *sector, FigureObject *centre,
                                            FigureObject *ratio);

// ---------------------------------------------------------------------------
// Traces and groups.

// A trace of a point, line-like object, circle, arc, polygon, conic, locus,
// image, angle mark or circle sector, paused by the control number (none:
// always recording) beyond 0.075. Its ring is empty until its length is set.
FigureObject *create_trace(ObjectList *list, FigureObject *traced, FigureObject *control);
// An empty group; members are added with add_object_to_group.
FigureObject *create_group(ObjectList *list);

// ---------------------------------------------------------------------------
// Solids and facets. None evaluates the new object.

// On a polygon and a height number (a negative height lies below the page).
FigureObject *create_prism(ObjectList *list, FigureObject *base, FigureObject *height);
FigureObject *create_pyramid(ObjectList *list, FigureObject *base, FigureObject *height);
// Standing on the page on a face centred on A, with a vertex at B; type 3
// tetrahedron, 4 cube, 5 octahedron, 6 dodecahedron, 7 icosahedron.
FigureObject *create_regular_polyhedron(ObjectList *list, FigureObject *a, FigureObject *b, int type);
// On a full circle (not an arc) and a height number.
FigureObject *create_cylinder(ObjectList *list, FigureObject *circle, FigureObject *height);
FigureObject *create_cone(ObjectList *list, FigureObject *circle, FigureObject *height);
// Touching the page at the foot point; the number is the diameter.
FigureObject *create_sphere(ObjectList *list, FigureObject *foot, FigureObject *diameter);
// Face n (0-based position in the solid's face list) of a polyhedron, or
// the face of a net with id n.
FigureObject *create_polyhedron_facet(ObjectList *list, FigureObject *solid, int n);
FigureObject *create_net_facet(ObjectList *list, FigureObject *net, int n);

// ---------------------------------------------------------------------------
// Nets and 3D models.

// An empty net (faces are added later); never an existing object.
FigureObject *create_net(ObjectList *list);
// A free 3D model with a zero payload; the caller sets key and sizes.
FigureObject *create_free_model3(ObjectList *list);
// A model on a point, segment, triangle, quadrilateral or container.
FigureObject *create_attached_model3(ObjectList *list, FigureObject *carrier);

// ---------------------------------------------------------------------------
// Numbers. A built number (kind 31) stores its build code and is reset by
// init_number_built; the operator of a condition and the text of a
// calculator result are its facet.

// Value as given, unit class 0 (a value that is not finite is undefined).
FigureObject *create_free_number(ObjectList *list, double value);
// An empty or missing name makes a symbolic number without a name.
FigureObject *create_symbolic_number(ObjectList *list, const char *name);
FigureObject *create_x_coordinate_number(ObjectList *list, FigureObject *point);
FigureObject *create_y_coordinate_number(ObjectList *list, FigureObject *point);
// One of x, y a point; the other a point, a full line or a circle that is
// not an arc.
FigureObject *create_distance_number(ObjectList *list, FigureObject *x, FigureObject *y);
// A segment, edge or vector (line type 2), circle, arc, polygon, facet or
// circle sector.
FigureObject *create_length_number(ObjectList *list, FigureObject *object);
FigureObject *create_area_number(ObjectList *list, FigureObject *object);
FigureObject *create_volume_number(ObjectList *list, FigureObject *solid);
FigureObject *create_slope_number(ObjectList *list, FigureObject *line);
// The angle at the vertex; A, O, B and B, O, A are one number.
FigureObject *create_three_point_angle_number(ObjectList *list, FigureObject *a, FigureObject *vertex,
                                              FigureObject *b);
FigureObject *create_arc_angle_number(ObjectList *list, FigureObject *arc);
FigureObject *create_angle_mark_number(ObjectList *list, FigureObject *mark);
FigureObject *create_circle_sector_angle_number(ObjectList *list, FigureObject *sector);
// Parents: the region, then the count (>= 1) distinct points.
FigureObject *create_inside_counter_number(ObjectList *list, FigureObject *region, FigureObject *const *points,
                                           int count);
// Parents: the expression, then the numbers (the array absent exactly when
// the count is 0).
FigureObject *create_expression_result_number(ObjectList *list, FigureObject *expression,
                                              FigureObject *const *numbers, int count);
// The numbers (absent exactly when the count is 0; then no parents and no
// search) and the calculator's text, stored as the facet.
FigureObject *create_calculator_result_number(ObjectList *list, FigureObject *const *numbers, int count,
                                              const char *text);
// "eq", "neq", "and", "or" and "xor" compare their numbers as a set, other
// operators in order; the operator (may be absent) is stored as the facet.
FigureObject *create_condition_number(ObjectList *list, FigureObject *a, FigureObject *b, const char *operator_text);
FigureObject *create_boolean_not_number(ObjectList *list, FigureObject *number);
// A group or a container.
FigureObject *create_cardinal_number(ObjectList *list, FigureObject *set);
FigureObject *create_container_property_number(ObjectList *list, FigureObject *container,
                                               FigureObject *expression);
FigureObject *create_mcq_result_number(ObjectList *list, FigureObject *question);
FigureObject *create_slider_value_number(ObjectList *list, FigureObject *slider);
// A number or a text zone; every call makes a new copy.
FigureObject *create_number_copy(ObjectList *list, FigureObject *number);

// ---------------------------------------------------------------------------
// Expressions and macros.

// Stores a copy of the text and evaluates the expression at once; one whose
// text does not parse stays, undefined.
FigureObject *create_expression(ObjectList *list, const char *text);
// A macro defined from the objects (both counts >= 1); an equal macro
// already in the list is returned instead.
FigureObject *create_macro(ObjectList *list, FigureObject *const *initials, int initial_count,
                           FigureObject *const *finals, int final_count);
// The figure text reader's form: the construction as figure text and the
// ids its initials and finals bear in it (each >= 1); evaluated at once.
FigureObject *create_macro_from_definition(ObjectList *list, const char *text, int initial_count,
                                           const int *initial_ids, int final_count, const int *final_ids);
// The instance of output j of the macro parents[0] applied to the inputs
// parents[1..]; it takes the final object's stored style.
FigureObject *create_macro_instance(ObjectList *list, int parent_count, FigureObject *const *parents,
                                    int output_index);

// ---------------------------------------------------------------------------
// Texts, buttons and images.

FigureObject *create_free_text(ObjectList *list);
FigureObject *create_text_zone(ObjectList *list);
// A label glued to its parents (count >= 1).
FigureObject *create_glued_text(ObjectList *list, FigureObject *const *parents, int count);
FigureObject *create_text_button(ObjectList *list);
FigureObject *create_icon_button(ObjectList *list);
FigureObject *create_free_media(ObjectList *list);
// On a point, a segment, a polygon of three or four vertices or a container.
FigureObject *create_attached_media(ObjectList *list, FigureObject *carrier);

// ---------------------------------------------------------------------------
// Containers, calculator, number actions, sliders and questions.

FigureObject *create_container(ObjectList *list);
// The first calculator of the list, or a new one.
FigureObject *get_or_create_calculator(ObjectList *list);
// The action watching the number (its only parent), or a new one.
FigureObject *get_or_create_number_action(ObjectList *list, FigureObject *number);
FigureObject *create_slider(ObjectList *list);
FigureObject *create_mcq(ObjectList *list);
