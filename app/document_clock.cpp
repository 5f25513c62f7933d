// The Document's clock, activation and change dispatch: the tick that steps
// the core while the window is active, pausing the animation of an inactive
// window, and the one pass that turns the core's change word into signals.
#include "app/document.h"

#include "app/application_services.h"
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_scripts.h"
#include "core/document/document_settings.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/model/figure_tools.h"


double Document::clockTime() const { return double(clock.elapsed()); }

void Document::timerEvent(QTimerEvent *) { advanceClock(); }

void Document::advanceClock() {
    if (!active) return;
    if (advance_document_clock(core, clockTime()) == 1) processChanges();
}

void Document::pauseAnimation() {
    if (get_document_animated(core) == 1) {
        animationPaused = true;
        set_figure_animation(core, 0);
    }
}

void Document::resumeAnimation() {
    if (animationPaused) {
        // The document paused may since have been replaced (a file loaded
        // behind a box): only one whose setting asks for it is set going.
        if (get_document_animated(core) == 1) set_figure_animation(core, 1);
        animationPaused = false;
    }
}

void Document::setActive(bool a) {
    if (a && !active) resumeAnimation();
    if (!a && active) pauseAnimation();
    active = a;
}

// What undo and redo can do now, one bit each.
int Document::undoSteps() { return (canUndo() ? 1 : 0) | (canRedo() ? 2 : 0); }

void Document::processChanges() {
    uint32_t c = take_document_changes(core);
    if (c & CHANGE_PAGES) stopAllSounds();
    c |= carriedChanges;
    carriedChanges = 0;
    // Scripts queued while a load is under way wait for its end.
    uint32_t held = 0;
    if (loadDepth > 0) {
        held = c & CHANGE_HOST_ACTIONS;
        c &= ~uint32_t(CHANGE_HOST_ACTIONS);
    }
    if (c & CHANGE_HOST_ACTIONS) {
        PtrArray *list = take_pending_host_actions(core, 1);
        // A page the scripts turned (their goto_page has just run) stops the
        // sounds of the page left before their own sounds start, not at the
        // next pass, which would silence them as well. So does a turn with
        // nothing left for the host: the second reading below, when page
        // turns are animated, stops no sound.
        carriedChanges = take_document_changes(core);
        if (carriedChanges & CHANGE_PAGES) stopAllSounds();
        if (list) {
            // Once another file is in the window, the scripts left were
            // written for the document that is gone: they are dropped, not
            // run on the one opened (a reset or a close there).
            const int opened = filesOpened;
            while (get_ptr_array_count(list) > 0) {
                ActionScript *script = static_cast<ActionScript *>(pop_front_ptr_array(list));
                if (filesOpened == opened) runHostAction(script);
                free_action_script(script);
            }
            free_ptr_array(list);
        }
    }
    // A page turned by an action is signalled in this same pass.
    if (application_services::turnPageEnabled()) {
        const uint32_t later = take_document_changes(core) | carriedChanges;
        c |= later;
        // Scripts queued meanwhile (the new page's own) run at the next pass.
        carriedChanges = later & CHANGE_HOST_ACTIONS;
    }
    carriedChanges |= held;
    if (c & CHANGE_NEXT_PAGE) Q_EMIT documentNextPage();
    if (c & CHANGE_PREVIOUS_PAGE) Q_EMIT documentPreviousPage();
    if (c & (CHANGE_CONTENT | CHANGE_PAGE_STRUCTURE | CHANGE_SELECTION | CHANGE_SELECTION_VALUES)) {
        const int tool = get_current_tool(core, nullptr);
        const bool keepsEditButtons = tool == TOOL_POINTER || tool == TOOL_PUSH_BUTTON ||
                                      tool == TOOL_ACTION_BUTTON ||
                                      (tool >= TOOL_CHOOSE_FIRST && tool <= TOOL_CHOOSE_LAST);
        if (editButtonsMode && !keepsEditButtons) {
            editButtonsMode = false;
            Q_EMIT toolbarChanged();
            Q_EMIT documentChanged();
        } else {
            if (tool == TOOL_VIRTUAL_CALCULATOR && sync_page_calc_values_mode(core) == 1) c |= CHANGE_PAGE_STATE;
            Q_EMIT documentChanged();
        }
        signalledModified = is_document_modified(core) == 1;
        signalledUndoSteps = undoSteps();
    } else if ((is_document_modified(core) == 1) != signalledModified || undoSteps() != signalledUndoSteps) {
        // A document setting (properties, score, settings dialog) changes no
        // page content, yet the window's modified mark must follow it now;
        // so must the undo and redo buttons after an undo step that changes
        // no content (a page moved, a page's style palette).
        signalledModified = is_document_modified(core) == 1;
        signalledUndoSteps = undoSteps();
        Q_EMIT documentChanged();
    }
    if (c & CHANGE_TOOLS) Q_EMIT toolsChanged();
    if (c & CHANGE_CURSOR) Q_EMIT cursorChanged();
    if (c & CHANGE_SELECTION) Q_EMIT selectionChanged();
    if (c & CHANGE_SELECTION_VALUES) Q_EMIT selectionValuesChanged();
    if (c & (CHANGE_PAGE_STRUCTURE | CHANGE_PAGES)) Q_EMIT documentPagesChanged();
    if (c & (CHANGE_PAGE_STRUCTURE | CHANGE_PAGE_STATE | CHANGE_PAGES)) Q_EMIT pageStatesChanged();
    if (c & CHANGE_MEDIA) Q_EMIT mediaListChanged();
}
