// What the construction in progress holds (see tool_state_queries.h).
#include "core/model/tool_state_queries.h"

#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/tool_records.h"
#include "core/graph/object_graph.h"

// Scans from the last entry backwards, so when the object appears more than once the highest index
// wins. An empty list (count 0) gives -1 at once. The list pointer itself must not be null.
int find_tool_list_entry(const ToolObjectList *list, const FigureObject *object) {
    for (int i = list->count - 1; i >= 0; --i)
        if (list->objects[i] == object) return i;
    return -1;
}

// A null object counts as not made.
int is_tool_made(const FigureObject *object) { return object && object->tool_use_count > 0 ? 1 : 0; }
int is_object_picked(const FigureObject *object) { return is_tool_made(object); }

int is_tool_object(ToolState *state, FigureObject *object, int without_candidates) {
    if (!state || !object) return 0;
    // The hovered slot is checked first, then the picks, then the auxiliary list, and the
    // candidates last; the flag can skip only the candidates.
    if (state->hovered == object) return 1;
    if (find_tool_list_entry(&state->picked, object) >= 0) return 1;
    if (find_tool_list_entry(&state->auxiliary, object) >= 0) return 1;
    return !without_candidates && find_tool_list_entry(&state->candidates, object) >= 0 ? 1 : 0;
}

int is_tool_related_object(int without_candidates, ToolState *state, FigureObject *object) {
    if (!state || !object) return 0;
    if (is_tool_object(state, object, without_candidates)) return 1;
    FigureObject *related = nullptr;
    // In families 1 to 4, a completed step shows the first candidate, and that candidate's parents
    // count as related. An empty candidate list leaves nothing related.
    if (state->family >= 1 && state->family <= 4 && state->step == TOOL_STEP_COMPLETE) {
        related = state->candidates.count > 0 ? state->candidates.objects[0] : nullptr;
    } else if (state->family == TOOL_FAMILY_REDEFINITION && state->step == TOOL_STEP_COMPLETE &&
               state->picked.count == 1) {
        // A completed redefinition with exactly one pick shows the hovered object instead.
        related = state->hovered;
    } else if (state->hovered && is_tool_made(state->hovered) &&
               (state->hovered->kind == KIND_POINT_ON || state->hovered->kind == KIND_POINT_INTERS)) {
        // In any other state, a tool-made point on an object or intersection point under the
        // cursor lends its parents.
        related = state->hovered;
    }
    // The object is related only when it is found among the parents of the shown object.
    return related && find_parent_index(related, object) >= 0 ? 1 : 0;
}
