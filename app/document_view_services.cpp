// The Document's answers to the page view: which kind of tool is current and
// the selection reset that the view's action-button release asks for.
#include "app/document.h"

#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/model/figure_tools.h"

bool Document::isPointerTool() { return get_current_tool(core, nullptr) == TOOL_POINTER; }

bool Document::isButtonTool() {
    const int tool = get_current_tool(core, nullptr);
    return tool == TOOL_PUSH_BUTTON || tool == TOOL_ACTION_BUTTON;
}

bool Document::isChooseTool() {
    const int tool = get_current_tool(core, nullptr);
    return tool >= TOOL_CHOOSE_FIRST && tool <= TOOL_CHOOSE_LAST;
}

void Document::clearSelection() {
    clear_selection(core);
    processChanges();
}
