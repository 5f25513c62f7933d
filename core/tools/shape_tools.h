// The tool handlers that make polygons through points, regular polygons,
// conics (through five points, by two foci and a point, by focus and vertex)
// and loci. Each is a ToolFamilyHandler of the construction-tool state
// machine (construction_tools.h).
#pragma once

struct ToolState;
struct ToolEvent;

// Families 23, 24 and 25: triangle, quadrilateral, polygon closed on one of
// its ends.
int run_polygon_tool(ToolState *state, ToolEvent *event);
// Family 26: regular polygons and the pentagram by centre and vertex.
int run_regular_polygon_tool(ToolState *state, ToolEvent *event);
// Family 34: locus of a point driven by a point on an object.
int run_locus_tool(ToolState *state, ToolEvent *event);
// Family 35: conic through five points.
int run_conic_five_points_tool(ToolState *state, ToolEvent *event);
// Families 36 and 37: ellipse and hyperbola by two foci and a point.
int run_conic_foci_tool(ToolState *state, ToolEvent *event);
// Family 38: parabola by focus and vertex.
int run_parabola_tool(ToolState *state, ToolEvent *event);
