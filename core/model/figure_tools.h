// The figure's tools: the current tool's parameters, tool switching, the keys
// that act on the construction in progress, and the callbacks through which
// the tool machine reports the objects it makes.
#pragma once

#include "core/base/figure_records.h"
#include "core/base/geometry_types.h"
#include "core/base/tool_ids.h"

struct Figure;
struct FigureObject;
struct ToolSettings;


// Switches to the tool with the parameters of the settings (none: defaults).
// Refused (0), with the tool and its parameters left as they were, for an
// unknown id, for the tools that need settings when none are given (29..32,
// 99..105, 108, 127), for a macro ordinal that names no macro and when memory
// runs out. Text editing is ended in every case.
int select_figure_tool(Figure *figure, int tool, const ToolSettings *settings);
// The tool id (1 without a figure) and a ToolSettings rebuilt from the
// parameters; its strings are left empty.
int get_figure_tool(int *out_tool, ToolSettings *out_settings, Figure *figure);
// Escape: undoes the construction in progress, clears the calculator or the
// chosen objects, or returns to the pointer tool.
int cancel_figure_tool(Figure *figure);
// Drops every pick of the construction in progress and clears the calculator.
int abort_figure_tool(Figure *figure);
// The result being dragged out of the calculator goes: its label and the
// calculator-result number the label shows, when nothing else uses it. 1
// when there was one.
int delete_pending_calculator_result(Figure *figure);
int figure_enter_key(Figure *figure);
int figure_backspace_key(Figure *figure);

// The tool-machine family that a tool id installs (its row's); 0 with family
// 0 for an id outside TOOL_FIRST..TOOL_LAST.
int get_tool_family(int tool, int *out_family);

// The callbacks handed to the tool machine (object first, figure last).
// created: 1 when the object has text data; TOOL_OBJECT_NOT_SET_UP when
// memory ran out before it had its layer and runtime state (it then has
// neither, and whoever made it deletes it again). committed: the same when
// memory ran out before a new container had its rules; the construction is
// then taken back.
enum { TOOL_OBJECT_NOT_SET_UP = -1 };
int on_tool_object_created(FigureObject *object, Figure *figure);
int on_tool_object_deleted(FigureObject *object, Figure *figure);
int on_tool_object_preview(FigureObject *object, Figure *figure);
int on_tool_object_committed(FigureObject *object, Figure *figure);
int on_tool_object_replaced(FigureObject *new_object, FigureObject *old_object, Figure *figure);

// Where a screen-aligned object of the kind created at `position` with size
// (width, height) is put so that it sits around the creation point.
int compute_creation_position(int kind, Point2D position, double width, double height,
                              Point2D *out_position);

// Filter of the macro lists: 1 for a macro definition.
int filter_macro_objects(void *unused, FigureObject *object);
// Gives the calculator the figure's calculator modes and invalidates its
// dependants.
int apply_calculator_modes(FigureObject *calculator, Figure *figure);
