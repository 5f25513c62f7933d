// The construction in progress of a figure: the tool-machine state record and
// the operations the figure calls on it.
// Placeholder: until the tool state machine is built, the record holds only
// what the figure reads, and the operations keep it consistent without
// building anything (tool_state.cpp).
#pragma once

struct Figure;
struct FigureObject;
struct ObjectList;

// The six words handed to the tool machine: the figure, then the callbacks
// through which it reports the objects it makes (object first, figure last).
struct ToolCallbacks {
    Figure *figure;
    int (*created)(FigureObject *object, Figure *figure);
    int (*deleted)(FigureObject *object, Figure *figure);
    int (*preview)(FigureObject *object, Figure *figure);
    int (*committed)(FigureObject *object, Figure *figure);
    int (*replaced)(FigureObject *new_object, FigureObject *old_object, Figure *figure);
};

struct ToolState {
    int active;                 // first field: a construction is in progress
    int family;                 // tool-machine family 0..80
    ObjectList *objects;
    ToolCallbacks callbacks;
};

// The family of the macro creation tool, whose machine runs at once.
enum { TOOL_FAMILY_MACRO_CREATION = 74 };

ToolState *create_tool_state(ObjectList *list);
int free_tool_state(ToolState **state_address);
// Drops every pick, candidate and pending style and clears the step.
int reset_tool_state(ToolState *state);
// Resets the state to the family's machine (0..80).
int set_tool_family(ToolState *state, int family);
int set_tool_state_callbacks(const ToolCallbacks *callbacks, ToolState *state);
// 1 when the number of picks changed, 0 when nothing was pending, -1 / -2 for
// bad arguments.
int undo_last_pick(ObjectList *list, ToolState *state);
int commit_tool_step(ObjectList *list, void *unused, ToolState *state);
// 1 when the object is the hovered, a picked or a candidate object.
int is_tool_object(ToolState *state, FigureObject *object, int unused);
int forget_macro_object(ToolState *state, FigureObject *object);
