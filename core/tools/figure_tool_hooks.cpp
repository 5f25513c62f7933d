// The tool machine and the pointer engine as the figure's tool services.
#include "core/tools/figure_tool_hooks.h"

#include "core/model/figure_services.h"
#include "core/tools/pointer_engine.h"
#include "core/tools/tool_state.h"

static const FigureToolHooks FIGURE_TOOL_HOOKS = {
    create_tool_state,   free_tool_state,    reset_tool_state,    reset_tool_state_during_deletion,
    forget_tool_object,  forget_macro_object, set_tool_state_callbacks, set_tool_family,
    undo_last_pick,      commit_tool_step,   pointer_engine_press, pointer_engine_move};

void install_figure_tool_hooks(void) { set_figure_tool_hooks(&FIGURE_TOOL_HOOKS); }
