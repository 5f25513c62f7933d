// The tool handlers that place activity objects (media, 3D models, icon
// buttons, sliders, questions, containers, text zones), make traces,
// polyhedra, solids on a base and nets, choose and use macros, and redefine
// an object. Each is a ToolFamilyHandler of the construction-tool state
// machine (construction_tools.h).
#pragma once

struct ToolState;
struct ToolEvent;

// Families 55 and 56: the held image or 3D model, free or on a carrier; an
// existing one under the pointer shows the held item until the next run.
int run_media_tool(ToolState *state, ToolEvent *event);
// Family 57: an icon button in one click.
int run_icon_button_tool(ToolState *state, ToolEvent *event);
// Family 58: a slider with its value number and label in one click.
int run_slider_tool(ToolState *state, ToolEvent *event);
// Family 59: a multiple-choice question in one click.
int run_mcq_tool(ToolState *state, ToolEvent *event);
// Family 61: the trace of an object controlled by a number, in any order.
int run_trace_tool(ToolState *state, ToolEvent *event);
// Family 62: a regular polyhedron on two points.
int run_regular_polyhedron_tool(ToolState *state, ToolEvent *event);
// Families 63 to 67: prism, pyramid, cylinder, cone, sphere on a base and a
// height number in any order; one click on a base alone is enough.
int run_solid_tool(ToolState *state, ToolEvent *event);
// Family 68: a net of polygons picked one by one.
int run_free_net_tool(ToolState *state, ToolEvent *event);
// Family 69: a net of every polygon that joins the one clicked.
int run_one_click_net_tool(ToolState *state, ToolEvent *event);
// Families 70 and 71: a container or text zone by two corners.
int run_frame_tool(ToolState *state, ToolEvent *event);
// Families 72 and 73: toggling macro inputs or outputs.
int run_macro_list_tool(ToolState *state, ToolEvent *event);
// Family 74: the macro of the saved inputs and outputs.
int run_macro_creation_tool(ToolState *state, ToolEvent *event);
// Family 75: the macro's outputs once each input is given.
int run_macro_instantiation_tool(ToolState *state, ToolEvent *event);
// Family 76: an object, then the object it is to become.
int run_redefinition_tool(ToolState *state, ToolEvent *event);
