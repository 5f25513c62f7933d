// The tool handlers that make straight objects and vectors: line, ray,
// segment, vector and the circle by centre and point through two points, the
// vector sum, the perpendicular and the parallel, and the angle bisector.
// Each is a ToolFamilyHandler of the construction-tool state machine
// (construction_tools.h).
#pragma once

struct ToolState;
struct ToolEvent;

// Families 7 to 10 and 16: line, ray, segment, vector, circle by centre and point.
int run_two_point_line_tool(ToolState *state, ToolEvent *event);
// Family 11: vector sum.
int run_vector_sum_tool(ToolState *state, ToolEvent *event);
// Families 12 and 13: perpendicular and parallel.
int run_perpendicular_parallel_tool(ToolState *state, ToolEvent *event);
// Family 15: angle bisector.
int run_angle_bisector_tool(ToolState *state, ToolEvent *event);
