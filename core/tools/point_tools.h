// The tool handlers that make points: the point tool and its narrower
// variants, the intersection of two chosen objects, and the midpoint, whose
// handler also serves the perpendicular bisector. Each is a ToolFamilyHandler
// of the construction-tool state machine (construction_tools.h).
#pragma once

struct ToolState;
struct ToolEvent;

// Families 1 to 4: point, point on an object, point in a region, crossing.
int run_point_tool(ToolState *state, ToolEvent *event);
// Family 5: the intersection of two objects.
int run_two_object_intersection_tool(ToolState *state, ToolEvent *event);
// Families 6 and 14: midpoint and perpendicular bisector.
int run_midpoint_tool(ToolState *state, ToolEvent *event);
