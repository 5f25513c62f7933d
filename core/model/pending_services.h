// Declarations of functions of the geometric object kinds that the
// construction model calls before those kinds are built. Each moves to the
// header of its kind module when that module lands, and its provisional body
// leaves pending_services.cpp.
#pragma once

struct FigureObject;

// Groups: 1 when the group lists the object as a member and the object's
// owner-group field points to it.
int is_group_member(FigureObject *group, FigureObject *object);
// Number of members of a group; 0 for any other object.
int get_group_member_count(FigureObject *group);

struct AnimationStep;

// The per-kind animation step of a point: moves it by the step's distance along
// its path and reports whether it moved and whether it reached an end.
int advance_animated_point(AnimationStep *step, FigureObject *object);
