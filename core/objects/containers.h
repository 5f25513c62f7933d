// Containers (kind 91): the box, its state and size, membership with the
// refusal of nesting cycles, acceptance of tokens by class and limit, and the
// arrangement of the tokens on the grid or inside the box.
#pragma once

#include "core/base/geometry_types.h"
#include "core/geometry/container_boxes.h"

struct Figure;
struct FigureObject;
struct ContainerData;
struct DrawShape;
struct PickPart;

// Moves a token to a position; 1 when it moved. Other answers leave the move
// to the figure's point mover.
typedef int (*ContainerMoveCallback)(FigureObject *point, const Point2D *position, void *user_data);

int read_container_position(FigureObject *container, Point2D *out_position);
// 0 while iconized or for a non-finite size; each side at least the minimum.
int store_container_size(FigureObject *container, double width, double height);
int read_container_state(FigureObject *container, int *out_closed, int *out_iconized, int *out_opaque);
int read_container_grid(FigureObject *container, int *out_columns, int *out_rows);
// Corners of header button 0..2, at the top-left inside the box.
int read_container_header_quad(const ContainerData *data, Point2D out_corners[4], int button);
// The three header quads of a container, buttons 0..2 in order; 0 with all
// cleared for other objects.
int query_container_header_quads(FigureObject *container, Point2D out_quads[3][4]);
// The box family: the visible pieces of the box's edges (or, without a
// shape, its visibility) in a rectangle; the part under a pick rectangle:
// a header button holding its centre (42, 43, 44), a corner (39), an edge
// (40), the centre inside (41); the distance to the box's outline.
int clip_container_to_rect(FigureObject *container, const Box2D *rect, DrawShape *shape);
int pick_container_part(FigureObject *container, const Box2D *rect, PickPart *part);
int compute_container_distance(FigureObject *container, double *out_distance, const Point2D *point);

// 1 when the object is now a member; 0 for a non-container, the container
// itself, an object holding the container (a cycle), or a memory failure,
// each leaving the membership as it was. The dependants of both containers
// (the one joined and the one left) are invalidated.
int add_container_member(FigureObject *container, FigureObject *object);
// Every occurrence leaves the members; the object's link is cleared when it
// pointed at this container.
int remove_container_member(FigureObject *object, FigureObject *container);

int count_container_class(FigureObject *container, const char *class_name, int *out_count);
int container_accepts_object(Figure *figure, FigureObject *token, FigureObject *container);

// Index of the nearest free cell, else of the nearest cell; -1 without cells.
int find_nearest_free_cell(const Point2D *point, int cell_count, const Point2D *cells, const int *taken);
// Places the defined free-point members on the grid cells, or pulls those
// outside the box in; moves go through move (when given and it agrees) or
// the point mover.
int arrange_container_tokens(FigureObject *container, ContainerMoveCallback move, void *user_data);

// A new copy of the property text in *out, none when the container has none.
int read_container_properties(FigureObject *container, char **out);
// Replaces the properties by the parse of text; an empty text, or one that
// yields nothing, removes them. The parse is made aside: a memory failure
// answers 0 and keeps the old properties.
int store_container_properties(FigureObject *container, const char *text);
// A token is a free point whose only dependants are its labels, attached
// images and attached 3D models; only one with properties is ever accepted.
int is_token_point(const FigureObject *point);
int is_token_with_properties(const FigureObject *point);
// New texts, joined by "," in object order with repeats kept, none when
// empty: the class values of every token, and the names of every object's
// properties. 0 only when memory runs out.
int collect_token_classes(Figure *figure, char **out);
int collect_property_names(Figure *figure, char **out);
// Stores the closed, iconized and opaque flags (as 0 or 1); 1 when one changed.
int store_container_state(FigureObject *container, int closed, int iconized, int opaque);

// The top-left corner of a container.
int query_container_position(FigureObject *object, Point2D *out_position);
