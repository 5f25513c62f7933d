// Declarations of functions of the geometric object kinds that the
// construction model calls before those kinds are built. Each moves to the
// header of its kind module when that module lands, and its provisional body
// leaves pending_services.cpp.
#pragma once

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
