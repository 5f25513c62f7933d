// The figure's service tables (see figure_services.h).
#include "core/model/figure_services.h"

// The tables in place before any is installed: every entry does nothing.
static ToolState *create_no_tool_state(ObjectList *) { return nullptr; }
// Every do-nothing entry answers 0 or null, so a call made before installation reads as nothing
// done.
static int free_no_tool_state(ToolState **) { return 0; }
static int no_tool_state_step(ToolState *) { return 0; }
static int forget_no_tool_object(ToolState *, FigureObject *) { return 0; }
static int set_no_tool_callbacks(const ToolCallbacks *, ToolState *) { return 0; }
static int set_no_tool_family(ToolState *, int) { return 0; }
static int undo_no_pick(ObjectList *, ToolState *) { return 0; }
static int commit_no_tool_step(ObjectList *, FigureObject **, ToolState *) { return 0; }
static int press_no_pointer(Figure *, int, int, int, int) { return 0; }
static int move_no_pointer(Figure *, int, int, int) { return 0; }

// The initializer is positional and must follow the field order of FigureToolHooks.
// no_tool_state_step fills both reset entries and forget_no_tool_object fills both forget entries.
static const FigureToolHooks NO_TOOL_HOOKS = {
    create_no_tool_state, free_no_tool_state,    no_tool_state_step,  no_tool_state_step,
    forget_no_tool_object, forget_no_tool_object, set_no_tool_callbacks, set_no_tool_family,
    undo_no_pick,         commit_no_tool_step,   press_no_pointer,    move_no_pointer};

static int write_no_figure_text(Figure *, const FigureWriteOptions *, int *, char **) { return 0; }
static int read_no_figure_text(const char *, int, Figure *, PasteOptions *) { return 0; }
static int replace_from_no_figure_text(const char *, int, Figure *, int (*)(Figure *)) { return 0; }

static const FigureTextHooks NO_TEXT_HOOKS = {write_no_figure_text, read_no_figure_text,
                                              replace_from_no_figure_text};

// One table per kind is shared by every figure, so installing a table changes it for all of them
// at once.
static const FigureToolHooks *g_tool_hooks = &NO_TOOL_HOOKS;
static const FigureTextHooks *g_text_hooks = &NO_TEXT_HOOKS;

// A null table puts the do-nothing table back, which keeps the getters from ever returning null.
void set_figure_tool_hooks(const FigureToolHooks *hooks) { g_tool_hooks = hooks ? hooks : &NO_TOOL_HOOKS; }
void set_figure_text_hooks(const FigureTextHooks *hooks) { g_text_hooks = hooks ? hooks : &NO_TEXT_HOOKS; }

const FigureToolHooks *get_figure_tool_hooks(void) { return g_tool_hooks; }
const FigureTextHooks *get_figure_text_hooks(void) { return g_text_hooks; }
