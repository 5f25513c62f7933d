// The services a figure reaches above its own layer, as tables of functions:
// the tool machine and the pointer engine (installed by the tools layer),
// and the figure text with its view text (installed by the document layer).
// Until a table is installed the figure runs with one whose entries do
// nothing and answer 0 (no tool state, no pointer steps, no figure text).
// The tables are installed before the first figure is made (creating a
// document does it, installing the same tables again each time); the
// installed table is borrowed and must outlive every figure.
#pragma once

struct Figure;
struct FigureObject;
struct FigureWriteOptions;
struct ObjectList;
struct PasteOptions;
struct ToolCallbacks;
struct ToolState;

// The tool machine and the pointer engine (see tool_state.h and
// pointer_engine.h for what each entry does).
struct FigureToolHooks {
    ToolState *(*create_tool_state)(ObjectList *list);
    int (*free_tool_state)(ToolState **state_address);
    int (*reset_tool_state)(ToolState *state);
    int (*reset_tool_state_during_deletion)(ToolState *state);
    int (*forget_tool_object)(ToolState *state, FigureObject *object);
    int (*forget_macro_object)(ToolState *state, FigureObject *object);
    int (*set_tool_state_callbacks)(const ToolCallbacks *callbacks, ToolState *state);
    int (*set_tool_family)(ToolState *state, int family);
    int (*undo_last_pick)(ObjectList *list, ToolState *state);
    int (*commit_tool_step)(ObjectList *list, FigureObject **out_created, ToolState *state);
    int (*pointer_engine_press)(Figure *figure, int button, int modifiers, int x, int y);
    int (*pointer_engine_move)(Figure *figure, int modifiers, int x, int y);
};

// The figure text with its view text (see view_text.h).
struct FigureTextHooks {
    int (*write_figure_buffer)(Figure *figure, const FigureWriteOptions *options, int *out_length,
                               char **out_buffer);
    int (*read_figure_buffer)(const char *buffer, int length, Figure *figure, PasteOptions *options);
    int (*replace_figure_from_buffer)(const char *buffer, int length, Figure *figure,
                                      int (*clear)(Figure *figure));
};

// Installs a table; none puts the one that does nothing back.
void set_figure_tool_hooks(const FigureToolHooks *hooks);
void set_figure_text_hooks(const FigureTextHooks *hooks);
// The installed table, never none.
const FigureToolHooks *get_figure_tool_hooks(void);
const FigureTextHooks *get_figure_text_hooks(void);
