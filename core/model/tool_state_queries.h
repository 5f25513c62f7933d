// What the construction in progress holds, read from the tool-state record
// (tool_records.h) alone: the figure's styles and drawing ask it while the
// tool machine that fills the record sits above them.
#pragma once

struct FigureObject;
struct ToolObjectList;
struct ToolState;

enum {
    TOOL_FAMILY_NONE = 0,
    TOOL_FAMILY_LAST = 80,
    TOOL_FAMILY_MEDIA = 55,
    TOOL_FAMILY_MODEL3 = 56,
    TOOL_FAMILY_FREE_NET = 68,
    TOOL_FAMILY_FREE_NET_ONE_CLICK = 69,
    TOOL_FAMILY_MACRO_INPUTS = 72,
    TOOL_FAMILY_MACRO_OUTPUTS = 73,
    TOOL_FAMILY_MACRO_CREATION = 74,
    TOOL_FAMILY_REDEFINITION = 76,
    TOOL_FAMILY_VIRTUAL_COMPASS = 77,
    TOOL_FAMILY_VIRTUAL_RULER = 78
};

// Steps of a construction.
enum { TOOL_STEP_IDLE = 0, TOOL_STEP_IN_PROGRESS = 1, TOOL_STEP_COMPLETE = 2 };

// The index of the object's last entry in the list, -1 when it has none.
int find_tool_list_entry(const ToolObjectList *list, const FigureObject *object);
// The hovered slot, a pick, an auxiliary object or (unless without
// candidates) a candidate.
int is_tool_object(ToolState *state, FigureObject *object, int without_candidates);
// A tool object, or a parent of the object the completed step shows.
int is_tool_related_object(int without_candidates, ToolState *state, FigureObject *object);
// The object's tool pick counter is positive.
int is_tool_made(const FigureObject *object);
int is_object_picked(const FigureObject *object);
