// Declarations of functions of the geometric object kinds that the
// construction model calls before those kinds are built. Each moves to the
// header of its kind module when that module lands, and its provisional body
// leaves pending_services.cpp.
#pragma once

#include "core/geometry/geometry_types.h"

struct Figure;
struct FigureObject;

// Groups: 1 when the group lists the object as a member and the object's
// owner-group field points to it.
int is_group_member(FigureObject *group, FigureObject *object);
// Number of members of a group; 0 for any other object.
int get_group_member_count(FigureObject *group);
// Containers: lays the token points of a container out again (grid cells or
// inside the box); the token and figure may be none.
int arrange_container_tokens(FigureObject *container, FigureObject *token, Figure *figure);
// Containers: the closed, iconized and opaque flags; 0 with them cleared
// for an object that is not a container.
int read_container_state(FigureObject *container, int *out_closed, int *out_iconized,
                         int *out_opaque);
// Texts, buttons, calculators, sliders and questions: the anchor corner and
// the size of the box; 0 with them cleared for other objects.
int read_box_object_frame(FigureObject *object, Point2D *out_position, double *out_width,
                          double *out_height);
// Images: the four corners of the drawn image and a new copy of the media
// key (release_core_text); 0 with them cleared for other objects.
int read_media_frame(FigureObject *object, Point2D out_corners[4], char **out_key);
// 3D models: the four frame corners, the scale and a new copy of the media
// key; 0 with them cleared for other objects.
int read_model3_frame(FigureObject *object, Point2D out_corners[4], double *out_scale,
                      char **out_key);

// Glued texts: 1 when the text keeps a free offset from its anchor.
int has_glued_text_free_offset(const FigureObject *text);
