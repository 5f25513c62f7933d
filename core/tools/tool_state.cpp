// Placeholder tool state (see tool_state.h): replaced when the tool state
// machine lands. Nothing is ever picked, so there is never anything to undo,
// commit or forget.
#include "core/tools/tool_state.h"

#include "core/model/core_memory.h"

ToolState *create_tool_state(ObjectList *list) {
    if (!list) return nullptr;
    ToolState *state = static_cast<ToolState *>(allocate_zeroed(sizeof(ToolState)));
    if (state) state->objects = list;
    return state;
}

int free_tool_state(ToolState **state_address) {
    if (!state_address || !*state_address) return 0;
    release_block(*state_address);
    *state_address = nullptr;
    return 1;
}

int reset_tool_state(ToolState *state) {
    if (!state) return 0;
    state->active = 0;
    return 1;
}

int set_tool_family(ToolState *state, int family) {
    if (!state || family < 0 || family > 80) return 0;
    state->active = 0;
    // Macro creation runs at once and leaves nothing in progress.
    state->family = family == TOOL_FAMILY_MACRO_CREATION ? 0 : family;
    return 1;
}

int set_tool_state_callbacks(const ToolCallbacks *callbacks, ToolState *state) {
    if (!callbacks || !state) return 0;
    state->callbacks = *callbacks;
    return 1;
}

int undo_last_pick(ObjectList *list, ToolState *state) {
    if (!list) return -1;
    if (!state) return -2;
    return 0;
}

int commit_tool_step(ObjectList *list, void *unused, ToolState *state) {
    if (!list || !state) return -1;
    return 0;
}

int is_tool_object(ToolState *state, FigureObject *object, int unused) {
    return 0;
}

int forget_macro_object(ToolState *state, FigureObject *object) {
    return state && object ? 1 : 0;
}
