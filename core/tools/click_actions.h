// Click actions of the pointer, delete, state, choose, style and free-object
// tools, carried out at a release: what a click or a drawn selection
// rectangle selects, marks, restyles, creates or edits. The flag each tool
// sets is one table of rows over the setters of object_state.h.
#pragma once

struct Figure;
struct FigureObject;

// The click (or rectangle) of the current tool from the press position to
// the pointer; *out_leave_tool is set when the tool asks to return to the
// pointer tool. 1 when something changed.
int run_tool_click_action(Figure *figure, int *out_leave_tool);
// What the click's pick at the press position found before the action ran:
// the topmost object of the outline pick, else of the interior pick.
struct ClickPickNote {
    int picked;             // 1 when a pick at the press position was made
    FigureObject *topmost;  // none when it found nothing
};
// run_tool_click_action that also notes its pick (cleared when no pick at
// the press position was made).
int run_tool_click_action_noting(Figure *figure, int *out_leave_tool, ClickPickNote *out_note);
// 1 when editing the text would change an object that is edit-locked under
// active locks: the text itself, or the number or expression it shows, whose
// value the typing sets.
int is_text_edit_locked_now(Figure *figure, FigureObject *text);
// Puts the number into the calculator tool's calculator as a variable: the
// calculator is cleared first when it cannot take it, and again when the
// insertion fails. 1 when the number went in.
int insert_into_tool_calculator(Figure *figure, FigureObject *number);
