// The Document's answers to the page view: which kind of tool is current and
// the selection reset that the view's action-button release asks for.
#include "app/document.h"

#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/model/figure_tools.h"

enum { ACTION_BUTTON_TOOL = 101, ACTION_BUTTON_TOOL_LAST = 102 };

bool Document::isPointerTool() { return get_current_tool(core, nullptr) == POINTER_TOOL; }

bool Document::isButtonTool() {
    const int tool = get_current_tool(core, nullptr);
    return tool >= ACTION_BUTTON_TOOL && tool <= ACTION_BUTTON_TOOL_LAST;
}

bool Document::isChooseTool() {
    const int tool = get_current_tool(core, nullptr);
    return tool >= FIRST_CHOOSE_TOOL && tool <= LAST_CHOOSE_TOOL;
}

void Document::clearSelection() {
    clear_selection(core);
    processChanges();
}
