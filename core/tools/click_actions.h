// Click actions of the pointer, delete, state, choose, style and free-object
// tools, carried out at a release. Until the module is built a click does
// nothing.
#pragma once

struct Figure;

// The click of the current tool at the press position; out_leave_tool is set
// when the tool asks to return to the pointer tool. 1 when it applied.
int run_tool_click_action(Figure *figure, int *out_leave_tool);
