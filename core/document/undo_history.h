// The undo history of a document: snapshots of the whole document state taken
// before each edit, in channels (the figure text, the structure XML and the
// page view), restored by undo and redo. The history itself only calls its
// three channel callbacks; the document's channels are in undo_history.cpp.
// Invariants: (1) only "before" states are stacked: the state after the top
// step of the undo stack is the live document; (2) a step is registered only
// when its snapshots differ from the state after the edit, channel by
// channel, in size or in bytes, or when that state cannot be captured (such
// a step goes again at the first check with memory back, when it proves to
// change nothing); (3) after an undo or a redo the pending step
// holds the current state; (4) a failed capture changes nothing; (5) redo
// restores content and structure from the redone step and the page view from
// the live state, so that the user stays on the page and view where they are;
// (6) every page comes back with the view angles it had in the state
// restored, and the live view of a redo goes only to the page it was taken
// on (known by its own layer), wherever that page now is; (7) the redo
// steps that a new step freed are kept aside until the next step, undo or
// redo: when that step is dropped because it undoes nothing, the history is
// as it was before it, redo included.
#pragma once

#include <stdint.h>

struct CoreDocument;

struct UndoSnapshot {
    char *data;                 // owned by the step; none for an empty snapshot
    int size;                   // bytes
    int restore_from_current;   // redo restores this channel from the current state
    char *aside_timers;         // the timers' values: owned text kept with the snapshot but never compared, or none
    char *aside_counters;       // likewise, the user-change counters' values, or none
};

struct UndoStep {
    UndoSnapshot *snapshots;    // channel_count entries
    int mode;                   // 1: the figure's selection is part of the state
    UndoStep *next;             // the step below
};

// What the restore callbacks report: DocumentChange bits for the document.
struct UndoContext {
    CoreDocument *document;
    uint32_t changes;
};

// Fills the snapshot of one channel; 1, 0 when it cannot be captured.
typedef int (*UndoCaptureFunction)(UndoSnapshot *out, int channel, int mode, UndoContext *context);
// Brings one channel back; ORs change bits into the context.
typedef int (*UndoRestoreFunction)(const UndoSnapshot *snapshot, int channel, UndoContext *context);
// Frees what a capture put into the snapshot.
typedef void (*UndoReleaseFunction)(UndoSnapshot *snapshot, int channel);

struct UndoHistory {
    UndoStep *undo_stack;       // top first
    UndoStep *redo_stack;       // top first
    UndoStep *pending;          // "before" of the open point, or the current state after undo/redo
    int point_open;             // an undo point was begun and not yet committed
    UndoStep *saved_position;   // top of the undo stack at the last save
    int saved_position_lost;    // the saved state's step was freed: no state is the saved one
    UndoStep *unchecked;        // the step pushed when the state after it could not be captured, or none
    UndoStep *kept_redo;        // the redo steps that the registration of kept_by freed, top first
    UndoStep *kept_by;          // that step while it lives, or none
    int returnable;             // UndoReturnable: returnable edits are under way
    int channel_count;
    UndoCaptureFunction capture;
    UndoRestoreFunction restore;
    UndoReleaseFunction release;
};

// Returnable edits: none; begun, no step yet (the next one keeps the redo
// steps it frees); stepped (the redo steps kept stay until they end).
enum UndoReturnable { RETURNABLE_NONE = 0, RETURNABLE_BEGUN = 1, RETURNABLE_STEPPED = 2 };

enum { UNDO_CHANNEL_FIGURE = 0, UNDO_CHANNEL_STRUCTURE = 1, UNDO_CHANNEL_PAGE_VIEW = 2, UNDO_DOCUMENT_CHANNELS = 3 };

// History operations.
// A history over the document's three channels; none when memory runs out.
UndoHistory *create_undo_history(void);
// A history over any channels (1..16); none for bad arguments or no memory.
UndoHistory *create_undo_history_with_channels(int channel_count, UndoCaptureFunction capture,
                                               UndoRestoreFunction restore, UndoReleaseFunction release);
// Frees the history and clears the caller's pointer.
void free_undo_history(UndoHistory **history);
// Frees both stacks and the pending step; the saved position becomes none.
int clear_undo_history(UndoHistory *history);
// A new step of every channel; none when a capture or memory fails.
UndoStep *capture_undo_step(UndoHistory *history, int mode, UndoContext *context);
// 1 when both steps exist and every channel has the same size and bytes.
int undo_steps_equal(const UndoHistory *history, const UndoStep *a, const UndoStep *b);
// Commits the pending step: 1 (a step is registered only when the state
// changed), 0 without a pending step.
int push_undo_step(UndoHistory *history, UndoContext *context);
int pop_undo_step(UndoHistory *history, UndoContext *context);
int pop_redo_step(UndoHistory *history, UndoContext *context);
void free_undo_step(UndoHistory *history, UndoStep *step);
void free_undo_steps(UndoHistory *history, UndoStep **stack);

// Document entries.
// Frees any pending step and captures a new "before" step; 1 when captured.
// A text being edited in place ends first, as an undo step of its own.
int begin_undo_point(CoreDocument *document, int mode);
// The same over a text being edited in place, which goes on: for the edit's
// own point (its beginning, and a save that stores the typing so far).
int open_text_edit_undo_point(CoreDocument *document, int mode);
// The undo point of an edit that must not be made without one: 1 when it is
// open (or the document keeps no history), 0 when memory ran out, the edit
// then to be refused so that nothing changes that could not be undone.
int open_edit_undo_point(CoreDocument *document, int mode);
// 1, or 0 without a history.
int commit_undo_point(CoreDocument *document);
// 1 between begin_undo_point and the next commit.
int has_open_undo_point(CoreDocument *document);
// 1 when a point is open and the document is as it was when it opened.
int is_open_undo_point_unchanged(CoreDocument *document);
// The edit under way (a drag, a held key) so far becomes a step of its own,
// and what it does next goes to a point opened in the same mode: a save in
// its middle is then a state that undo comes back to. 1 when a point was open
// and is open again.
int split_open_undo_point(CoreDocument *document);
// Drops the newest step when undoing it would change nothing any more (an
// edit whose emptied new text was deleted after the step was taken); not the
// step the saved file matches. 1 when a step was dropped. The redo steps
// that the step freed come back with the state before it.
int drop_idle_undo_step(CoreDocument *document);
// Puts the tokens gliding back from a refused drop where they come to rest
// and drops the drop's step when it now undoes nothing; undo, redo and saving
// do this first. 1 when a token was gliding.
int finish_returning_tokens(CoreDocument *document);
// The steps on the undo stack.
int count_undo_steps(CoreDocument *document);
// Drops the steps above the oldest `depth` ones when the document is now as
// it was before them (edits that a cancel put back), unless the saved state
// is among them. 1 when steps were dropped. The redo steps that the oldest
// of them freed come back, when they were kept (see begin_returnable_edits).
int drop_returned_undo_steps(CoreDocument *document, int depth);
// Edits that a cancel may take back begin (a score object picked on the page
// from a dialog): the redo steps that the first of their steps frees stay
// aside through the steps that follow, for drop_returned_undo_steps to give
// back, until end_returnable_edits. The undo steps now: the depth to drop
// back to.
int begin_returnable_edits(CoreDocument *document);
// They end (OK or Cancel): the redo steps still aside are freed, as any new
// step frees them.
void end_returnable_edits(CoreDocument *document);
int can_undo(CoreDocument *document);
int can_redo(CoreDocument *document);
// Undo and redo abort the tool in progress, keep the animated and locked
// settings, OR the restored channels' change bits into the change word and
// mark the content modified; 0 when there is nothing to undo (redo).
int undo_document(CoreDocument *document);
int redo_document(CoreDocument *document);
// Clears both modified flags; the current state becomes the saved one.
UndoHistory *mark_document_saved(CoreDocument *document);
int is_document_modified(CoreDocument *document);
// Empties the history and clears both modified flags.
void reset_document_undo(CoreDocument *document);

// The document's channels, as create_undo_history installs them.
int capture_undo_channel(UndoSnapshot *out, int channel, int mode, UndoContext *context);
int restore_undo_channel(const UndoSnapshot *snapshot, int channel, UndoContext *context);
void release_undo_channel(UndoSnapshot *snapshot, int channel);
