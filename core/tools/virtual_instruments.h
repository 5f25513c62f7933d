// The virtual instruments: compass, ruler, protractor and set square as
// construction tools, and for each the preview that tells the renderer where
// to draw the instrument for the construction in progress and which hint
// goes with it. Coordinates are in figure units.
#pragma once

#include "core/base/geometry_types.h"

struct ToolState;
struct ToolEvent;

// Family handlers (ToolFamilyHandler, construction_tools.h).
int run_virtual_compass_tool(ToolState *state, ToolEvent *event);    // 77
int run_virtual_ruler_tool(ToolState *state, ToolEvent *event);      // 78
int run_virtual_protractor_tool(ToolState *state, ToolEvent *event); // 79
int run_virtual_set_square_tool(ToolState *state, ToolEvent *event); // 80

// Preview records; the count of each preview says how many points are valid.
struct CompassPreview {
    Point2D centre, pencil;
};
struct RulerPreview {
    Point2D start, end;
};
struct ProtractorPreview {
    Point2D vertex, a, b;
};
struct SetSquarePreview {
    Point2D corner, second;
};

// Each clears its outputs first. 1 when the tool state is the instrument's,
// its pointer position is stored and its picks are defined (the count may
// still be 0); the key is then a new copy the caller frees (none with count
// 0). 0 otherwise, with everything cleared.
int get_virtual_compass_preview(CompassPreview *out, ToolState *state, char **out_key, int *out_count);
int get_virtual_ruler_preview(RulerPreview *out, ToolState *state, char **out_key, int *out_count);
int get_virtual_protractor_preview(ToolState *state, char **out_key, int *out_count, ProtractorPreview *out);
int get_virtual_triangle_draft_preview(ToolState *state, char **out_key, int *out_count, SetSquarePreview *out);
