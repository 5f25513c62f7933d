// The undo history of a document: snapshots of the document before each edit,
// restored by undo and redo.
// Placeholder until the history lands: a history exists and can be emptied,
// but undo points capture nothing, so no step is ever registered.
#pragma once

struct CoreDocument;

struct UndoHistory {
    int channel_count;   // figure, structure, page view
};

// A new empty history; none when memory runs out.
UndoHistory *create_undo_history(void);
// Frees the history and clears the caller's pointer.
void free_undo_history(UndoHistory **history);
// Frees both stacks and the pending step; the saved position becomes none.
int clear_undo_history(UndoHistory *history);
// Opens an undo point; 1 when a "before" step was captured (never, for now).
int begin_undo_point(CoreDocument *document, int mode);
// Commits the undo point; 1, or 0 without a history.
int commit_undo_point(CoreDocument *document);
