// Click actions of the pointer, delete, state, choose, style and free-object
// tools, carried out at a release: what a click or a drawn selection
// rectangle selects, marks, restyles, creates or edits. The flag each tool
// sets is one table of rows over the setters of object_state.h.
#pragma once

struct Figure;

// The click (or rectangle) of the current tool from the press position to
// the pointer; *out_leave_tool is set when the tool asks to return to the
// pointer tool. 1 when something changed.
int run_tool_click_action(Figure *figure, int *out_leave_tool);
