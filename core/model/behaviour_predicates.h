// Small questions the pointer engine, the pick service, the renderer and the
// style code ask about the current tool and about objects (tool families,
// buttons under a tool, filled interiors, upright texts in the 3D view, glued
// texts, generic commands, default locks, animatable objects), the user-change
// counters the undo history carries across a re-read of the figure text, the
// macros by position, and the text helpers of the action editor. Each is a
// pure query unless said otherwise, and answers 0 for a missing record.
#pragma once

#include "core/base/tool_ids.h"

struct Figure;
struct ObjectList;
struct FigureObject;

// Tool families of the current tool.
int is_pointer_tool(Figure *figure);
int is_delete_tool(Figure *figure);          // TOOL_DELETE, TOOL_DELETE_UNLOCKED
int is_choose_tool(Figure *figure);          // TOOL_CHOOSE_FIRST..TOOL_CHOOSE_LAST
int is_state_tool(Figure *figure);           // TOOL_STATE_FIRST..TOOL_STATE_LAST
int is_free_object_tool(Figure *figure);     // TOOL_FREE_OBJECT_FIRST..TOOL_FREE_OBJECT_LAST
int is_style_tool(Figure *figure);           // TOOL_STYLE_FIRST..TOOL_STYLE_LAST
int is_calculator_tool(Figure *figure);      // TOOL_VIRTUAL_CALCULATOR
// A construction is in progress: the tool state exists and is active.
int is_tool_in_progress(Figure *figure);

// Object predicates.
// The style's filled flag (the default style is not filled); buttons and the
// calculator always.
int has_filled_interior(const FigureObject *object);
// Filled, and also opaque enough (fill alpha >= 0.95), a tangram or block
// pattern piece in the 3D view, a button or the calculator.
int is_pickable_by_interior(const FigureObject *object, Figure *figure);
// Drawn upright in screen space in the 3D view.
int is_screen_aligned_object(const FigureObject *object);
// editing < 0: the object counts as edited when it is the text being edited.
int is_text_resizable(int editing, Figure *figure, const FigureObject *object);
// A calculator that shows no result, or is cleared.
int is_calculator_accepting_input(const FigureObject *object);
// Number data that evaluates to a defined value in the defined state.
int is_number_value_valid(FigureObject *object);
int is_free_number(const FigureObject *object);
int is_non_boolean_number(FigureObject *object);
// 0 for the objects that run their own scripts (buttons, questions, sliders,
// boolean numbers, the calculator, macro definitions, action objects).
int uses_generic_command(FigureObject *object);

// Glued-text relations (kind 66 only); the out object is cleared first.
int get_label_owner(FigureObject *glued_text, FigureObject **out_object);
int get_displayed_number(FigureObject *glued_text, FigureObject **out_object);
int get_displayed_expression(FigureObject *glued_text, FigureObject **out_object);
int get_last_number_parent(FigureObject *glued_text, FigureObject **out_object);

// 1 when the calculator's result can be dragged out as a new result number:
// no error shown, its texts are not empty and no equivalent result number
// exists yet. Leaves no object behind; *out_text (may be null) receives a
// copy of the expression text on 1, none otherwise.
int can_drop_calculator_result(Figure *figure, FigureObject *calculator, char **out_text);
// The result number of the calculator's expression over its bound variables
// (an existing equivalent one when there is one); none on failure.
FigureObject *create_calculator_result_of(ObjectList *list, FigureObject *calculator);

// Services.
int is_button_active_in_tool(const FigureObject *button, Figure *figure);
// 1 when a generic command was found for the object; with fire set, the event
// is run on the object that carries the command.
int run_generic_command(FigureObject *object, const char *event, int fire);
int is_object_animatable(Figure *figure, FigureObject *object);
// Sets or clears the move and edit locks of a new object by its kind, only
// while the figure's auto-lock mode is on; 1 when applied.
int apply_default_locks(Figure *figure, FigureObject *object);

// User-change counters: free named numbers named "object_user_change" that
// link to the object whose changes they count. Their text, kept in memory by
// the undo history, is "(id,value)" per counter in object-list order, joined
// by ",", with the value to one decimal in the C locale: (12,3.0),(15,0.0).
FigureObject *find_user_change_counter(FigureObject *object);
// Sets the value to x, or adds x when relative; 1 on success.
int adjust_number_value(FigureObject *object, int relative, double x);
// *out_text is a new text for the caller to free, or none when the figure has
// no counter; 1 when the figure and the out pointer are given.
int write_user_change_counters(char **out_text, Figure *figure);
// Applies each entry to the object of that runtime id; 1 when the text is
// used up, 0 at the first malformed entry (earlier entries stay applied).
int read_user_change_counters(const char *text, Figure *figure);

// Macro definitions by position in object-list order, counted from 0.
FigureObject *find_nth_macro(Figure *figure, int n);
// -1 when absent or a record is missing.
int get_macro_index(Figure *figure, const FigureObject *macro);

// Text helpers of the action editor.
// The buffer (FIGURE_NUMBER_SIZE bytes) is cleared, then x is printed in the
// figure number format (format may be none).
int format_figure_value_text(double x, char *out_buffer, const char *format);
// New copies with a backslash put before each backslash and double quote, or
// with such escapes removed; 0 without an out pointer.
int escape_action_argument(char **out, const char *text);
int unescape_action_argument(char **out, const char *text);
