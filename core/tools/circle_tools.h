// The tool handlers that make circles through three points and arcs, the two
// compass circles, the measurement transfer and the circle sector. Each is a
// ToolFamilyHandler of the construction-tool state machine
// (construction_tools.h).
#pragma once

struct ToolState;
struct ToolEvent;

// Families 17 and 21: circle and arc through three points.
int run_three_point_circle_tool(ToolState *state, ToolEvent *event);
// Family 18: a centre and a radius source in any order, a centre and a
// point, or a centre and the pointer.
int run_centre_compass_tool(ToolState *state, ToolEvent *event);
// Family 19: a radius (segment, circle, number or two points), then the
// centre.
int run_radius_compass_tool(ToolState *state, ToolEvent *event);
// Family 20: a length carried along a vector, ray or circle.
int run_measurement_transfer_tool(ToolState *state, ToolEvent *event);
// Family 22: circle sector from a circle, a point and a point or an angle.
int run_circle_sector_tool(ToolState *state, ToolEvent *event);
