// Placeholder undo history (see undo_history.h).
#include "core/document/undo_history.h"

#include "core/document/core_document.h"
#include "core/model/core_memory.h"

// Figure text, document structure and page view.
static const int UNDO_CHANNEL_COUNT = 3;

UndoHistory *create_undo_history(void) {
    UndoHistory *history = static_cast<UndoHistory *>(allocate_zeroed(sizeof(UndoHistory)));
    if (history) history->channel_count = UNDO_CHANNEL_COUNT;
    return history;
}

void free_undo_history(UndoHistory **history) {
    if (!history || !*history) return;
    clear_undo_history(*history);
    release_block(*history);
    *history = nullptr;
}

int clear_undo_history(UndoHistory *history) { return history ? 1 : 0; }

int begin_undo_point(CoreDocument *document, int mode) { return 0; }

int commit_undo_point(CoreDocument *document) { return document && document->undo_history ? 1 : 0; }
