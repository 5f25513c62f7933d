// The tool handlers that build numbers from the figure: coordinates, angles,
// distances, measures of one object, counters, expression results,
// conditions, negations and copies, container properties and the counter of
// user changes. Each number comes with a glued text that shows it.
#pragma once

struct ToolState;
struct ToolEvent;

// Each is a ToolFamilyHandler (construction_tools.h).
int run_point_coordinates_tool(ToolState *state, ToolEvent *event);     // 39
int run_angle_tool(ToolState *state, ToolEvent *event);                 // 40
int run_distance_tool(ToolState *state, ToolEvent *event);              // 41
int run_object_measure_tool(ToolState *state, ToolEvent *event);        // 42-45, 50-52
int run_inside_counter_tool(ToolState *state, ToolEvent *event);        // 46
int run_expression_instance_tool(ToolState *state, ToolEvent *event);   // 47
int run_condition_tool(ToolState *state, ToolEvent *event);             // 48
int run_number_of_number_tool(ToolState *state, ToolEvent *event);      // 49, 53
int run_container_property_tool(ToolState *state, ToolEvent *event);    // 54
int run_user_change_counter_tool(ToolState *state, ToolEvent *event);   // 60
