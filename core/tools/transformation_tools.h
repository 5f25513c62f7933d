// The tool handlers that build the image of an object under a central or
// axial symmetry, a translation, a rotation or a dilation. The transformed
// object and the objects defining the transformation come in any order; the
// builder is chosen by the kind of the transformed object.
#pragma once

struct ToolState;
struct ToolEvent;

// Families 27 to 33; each is a ToolFamilyHandler (construction_tools.h).
int run_transformation_tool(ToolState *state, ToolEvent *event);
