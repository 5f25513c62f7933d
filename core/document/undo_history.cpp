// The undo history (see undo_history.h): the stacks of steps, the
// registration of a step when its state differs, undo and redo, the saved
// position, and the document's three channels.
#include "core/document/undo_history.h"
#include "core/document/media_store.h"

#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_scripts.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/pages.h"
#include "core/document/view_text.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/text_editing.h"
#include "core/model/timers.h"
#include "core/model/visual_effects.h"

#include <string.h>

// A history of more channels than this is a caller's mistake.
static const int MAX_UNDO_CHANNELS = 16;
// Current page, background editing, azimuth, elevation, and the own layer of
// the page viewed: the angles are that page's, whatever its number becomes.
static const int PAGE_VIEW_SNAPSHOT_SIZE = 3 * (int)sizeof(int) + 2 * (int)sizeof(double);
// The elevation a page view without a page records: seen from above.
static const double NO_PAGE_ELEVATION = 90.0;

UndoHistory *create_undo_history_with_channels(int channel_count, UndoCaptureFunction capture,
                                               UndoRestoreFunction restore, UndoReleaseFunction release) {
    if (channel_count < 1 || channel_count > MAX_UNDO_CHANNELS || !capture || !restore || !release) return nullptr;
    UndoHistory *history = static_cast<UndoHistory *>(alloc_zeroed_block(sizeof(UndoHistory)));
    if (!history) return nullptr;
    history->channel_count = channel_count;
    history->capture = capture;
    history->restore = restore;
    history->release = release;
    return history;
}

UndoHistory *create_undo_history(void) {
    return create_undo_history_with_channels(UNDO_DOCUMENT_CHANNELS, capture_undo_channel, restore_undo_channel,
                                             release_undo_channel);
}

void free_undo_history(UndoHistory **history) {
    if (!history || !*history) return;
    clear_undo_history(*history);
    release_block(*history);
    *history = nullptr;
}

void free_undo_step(UndoHistory *history, UndoStep *step) {
    if (!history || !step) return;
    if (step->snapshots)
        for (int channel = 0; channel < history->channel_count; ++channel)
            history->release(&step->snapshots[channel], channel);
    if (history->saved_position == step) {
        history->saved_position = nullptr;
        history->saved_position_lost = 1;
    }
    if (history->unchecked == step) history->unchecked = nullptr;
    if (history->kept_by == step) history->kept_by = nullptr;
    release_block(step->snapshots);
    release_block(step);
}

void free_undo_steps(UndoHistory *history, UndoStep **stack) {
    if (!history || !stack) return;
    while (*stack) {
        UndoStep *step = *stack;
        *stack = step->next;
        free_undo_step(history, step);
    }
}

static void drop_pending(UndoHistory *history) {
    free_undo_step(history, history->pending);
    history->pending = nullptr;
    history->point_open = 0;
}

// The redo steps kept aside go for good.
static void release_kept_redo(UndoHistory *history) {
    free_undo_steps(history, &history->kept_redo);
    history->kept_by = nullptr;
}

// A new step frees the redo steps: they are kept aside with it, for a drop of
// the step to give back. During returnable edits only those that the first
// of their steps frees are kept, until the edits end; those of the later
// steps go at once.
static void set_redo_aside(UndoHistory *history, UndoStep *step) {
    if (history->returnable == RETURNABLE_STEPPED) {
        free_undo_steps(history, &history->redo_stack);
        return;
    }
    if (history->returnable == RETURNABLE_BEGUN) history->returnable = RETURNABLE_STEPPED;
    release_kept_redo(history);
    history->kept_redo = history->redo_stack;
    history->redo_stack = nullptr;
    history->kept_by = history->kept_redo ? step : nullptr;
}

// The step, taken off the undo stack as undoing nothing, leaves the history
// as it was before it: with the redo steps it freed.
static void give_back_redo(UndoHistory *history, const UndoStep *dropped) {
    if (!dropped || dropped != history->kept_by || history->redo_stack) return;
    history->redo_stack = history->kept_redo;
    history->kept_redo = nullptr;
    history->kept_by = nullptr;
}

int clear_undo_history(UndoHistory *history) {
    if (!history) return 0;
    release_kept_redo(history);
    history->returnable = RETURNABLE_NONE;
    free_undo_steps(history, &history->undo_stack);
    free_undo_steps(history, &history->redo_stack);
    drop_pending(history);
    history->saved_position = nullptr;
    history->saved_position_lost = 0;
    return 1;
}

UndoStep *capture_undo_step(UndoHistory *history, int mode, UndoContext *context) {
    if (!history) return nullptr;
    UndoStep *step = static_cast<UndoStep *>(alloc_zeroed_block(sizeof(UndoStep)));
    if (!step) return nullptr;
    step->mode = mode;
    step->snapshots = static_cast<UndoSnapshot *>(alloc_zeroed_block(sizeof(UndoSnapshot) * (size_t)history->channel_count));
    int ok = step->snapshots != nullptr;
    for (int channel = 0; ok && channel < history->channel_count; ++channel)
        ok = history->capture(&step->snapshots[channel], channel, mode, context) == 1;
    if (!ok) {
        // The step was never the saved position: freeing it touches nothing else.
        free_undo_step(history, step);
        return nullptr;
    }
    return step;
}

int undo_steps_equal(const UndoHistory *history, const UndoStep *a, const UndoStep *b) {
    if (!history || !a || !b) return 0;
    for (int channel = 0; channel < history->channel_count; ++channel)
        if (a->snapshots[channel].size != b->snapshots[channel].size) return 0;
    for (int channel = 0; channel < history->channel_count; ++channel) {
        const UndoSnapshot *x = &a->snapshots[channel], *y = &b->snapshots[channel];
        if (x->size > 0 && memcmp(x->data, y->data, (size_t)x->size) != 0) return 0;
    }
    return 1;
}

int push_undo_step(UndoHistory *history, UndoContext *context) {
    if (!history || !history->pending) return 0;
    UndoStep *after = capture_undo_step(history, history->pending->mode, context);
    // Without memory for the state after, the edit cannot be compared: its
    // step is kept, which at worst undoes nothing, rather than lost.
    if (!after || !undo_steps_equal(history, history->pending, after)) {
        history->pending->next = history->undo_stack;
        history->undo_stack = history->pending;
        if (!after) history->unchecked = history->pending;
        set_redo_aside(history, history->pending);
        history->pending = nullptr;
    }
    drop_pending(history);
    free_undo_step(history, after);
    return 1;
}

static void restore_step(UndoHistory *history, const UndoStep *step, int from_current, UndoContext *context) {
    for (int channel = 0; channel < history->channel_count; ++channel)
        if (step->snapshots[channel].restore_from_current == from_current)
            history->restore(&step->snapshots[channel], channel, context);
}

// The step holding the current state: the pending one after an undo or a
// redo, else a new capture (an open point's "before" is not the current state).
static UndoStep *current_state(UndoHistory *history, int reuse_pending, int mode, UndoContext *context) {
    if (reuse_pending && history->pending && !history->point_open) {
        UndoStep *current = history->pending;
        history->pending = nullptr;
        return current;
    }
    UndoStep *current = capture_undo_step(history, mode, context);
    if (current) drop_pending(history);
    return current;
}

// Restores the channels of the step (from_current < 0: all of them, else
// those whose flag is from_current). A channel whose snapshot cannot be
// restored (memory ran out) ends it with 0, once the channels restored before
// it have the current state back.
static int restore_step_channels(UndoHistory *history, const UndoStep *step, int from_current,
                                 const UndoStep *current, UndoContext *context) {
    for (int channel = 0; channel < history->channel_count; ++channel) {
        const UndoSnapshot *snapshot = &step->snapshots[channel];
        if (from_current >= 0 && snapshot->restore_from_current != from_current) continue;
        // A structure equal to the current one is not read again: that would
        // change nothing, and it could run out of memory after the figure
        // came back.
        const UndoSnapshot *now = &current->snapshots[channel];
        if (channel == UNDO_CHANNEL_STRUCTURE && !snapshot->restore_from_current && snapshot->size == now->size &&
            (snapshot->size == 0 || memcmp(snapshot->data, now->data, (size_t)snapshot->size) == 0))
            continue;
        if (history->restore(snapshot, channel, context) == 1 || !snapshot->data) continue;
        for (int back = 0; back < channel; ++back)
            if (from_current < 0 || step->snapshots[back].restore_from_current == from_current)
                history->restore(&current->snapshots[back], back, context);
        return 0;
    }
    return 1;
}

// After a step that could not be restored: the current state stays the
// pending step when it was, else it goes.
static void give_back_current(UndoHistory *history, UndoStep *current, UndoStep *pending_before) {
    if (current == pending_before && !history->pending)
        history->pending = current;
    else
        free_undo_step(history, current);
}

// An edit still under way (a point dragged) that changed something: the
// current state an undo or redo keeps holds it, so the state the edit started
// from, when it is the saved one, is in no step any more.
static int open_point_changed(UndoHistory *history, UndoContext *context) {
    if (!history->point_open || !history->pending) return 0;
    UndoStep *now = capture_undo_step(history, history->pending->mode, context);
    const int changed = !now || !undo_steps_equal(history, history->pending, now);
    free_undo_step(history, now);
    return changed;
}

static void lose_saved_position(UndoHistory *history) {
    history->saved_position = nullptr;
    history->saved_position_lost = 1;
}

int pop_undo_step(UndoHistory *history, UndoContext *context) {
    if (!history || !history->undo_stack) return 0;
    const int saved_left = history->saved_position == history->undo_stack && open_point_changed(history, context);
    UndoStep *pending_before = history->pending;
    UndoStep *current = current_state(history, history->redo_stack != nullptr, 1, context);
    if (!current) return 0;
    UndoStep *before = history->undo_stack;
    if (!restore_step_channels(history, before, -1, current, context)) {
        give_back_current(history, current, pending_before);
        return 0;
    }
    if (!history->returnable) release_kept_redo(history);
    history->undo_stack = before->next;
    current->next = history->redo_stack;
    history->redo_stack = current;
    if (history->saved_position == before) {
        if (saved_left)
            lose_saved_position(history);
        else
            history->saved_position = current;
    }
    before->next = nullptr;
    history->pending = before;
    return 1;
}

int pop_redo_step(UndoHistory *history, UndoContext *context) {
    if (!history || !history->redo_stack) return 0;
    // Always the live state: the page and view may have moved since the last
    // undo, and redo must leave them where they are now. It is taken the way
    // the step it stands for was (the pending one): an edit of the selection
    // keeps the selection in its step, so undoing it again reselects.
    const int saved_left = !history->saved_position_lost && history->saved_position == history->undo_stack &&
                           open_point_changed(history, context);
    UndoStep *pending_before = history->pending;
    const int mode = pending_before ? pending_before->mode : 0;
    UndoStep *current = current_state(history, 0, mode, context);
    if (!current) return 0;
    UndoStep *redo = history->redo_stack;
    if (!restore_step_channels(history, redo, 0, current, context)) {
        give_back_current(history, current, pending_before);
        return 0;
    }
    if (!history->returnable) release_kept_redo(history);
    history->redo_stack = redo->next;
    restore_step(history, current, 1, context);
    current->next = history->undo_stack;
    history->undo_stack = current;
    if (history->saved_position == redo)
        history->saved_position = current;
    else if (saved_left)
        lose_saved_position(history);
    redo->next = nullptr;
    history->pending = redo;
    return 1;
}

// ---------------------------------------------------------------------------
// Document entries.

static UndoHistory *history_of(CoreDocument *document) { return document ? document->undo_history : nullptr; }

// A step kept because memory ran out before the state after it could be
// captured (an edit that failed for want of memory and put everything back,
// most often) goes once a capture shows that it changes nothing: an undo
// would otherwise take back nothing, and the document would count as
// modified.
static int drop_top_step_if_idle(CoreDocument *document, int *out_captured);

static void check_unchecked_step(CoreDocument *document) {
    UndoHistory *history = history_of(document);
    if (!history || !history->unchecked || history->point_open) return;
    if (history->undo_stack != history->unchecked) {
        history->unchecked = nullptr;
        return;
    }
    int captured = 0;
    drop_top_step_if_idle(document, &captured);
    if (captured) history->unchecked = nullptr;   // else still no memory: checked later
}

int open_text_edit_undo_point(CoreDocument *document, int mode) {
    UndoHistory *history = history_of(document);
    if (!history) return 0;
    drop_pending(history);
    check_unchecked_step(document);
    // With a refused token still gliding back, the drop's step undoes nothing
    // any more (snapshots take the token at rest): it goes, as it would at
    // the glide's end.
    if (count_active_glides(document->figure) > 0) drop_idle_undo_step(document);
    UndoContext context = {document, 0};
    history->pending = capture_undo_step(history, mode, &context);
    history->point_open = history->pending != nullptr;
    // A key press that opens its point marks it as the key's afterwards.
    document->key_undo_open = 0;
    document->press_left_point_unchanged = 0;
    document->key_point_unchanged = 0;
    return history->pending ? 1 : 0;
}

// A text still being edited in place ends first, as the step its typing
// makes: a point opened over the edit would drop that step (the edit's own
// point, open since the click that began it), be committed by the edit's end
// halfway through the entry, and take the typing back with the entry's undo.
int begin_undo_point(CoreDocument *document, int mode) {
    if (!history_of(document)) return 0;
    if (is_document_text_edited(document)) {
        // The host's editor commits the edit's point as it closes; without
        // one, the point is committed here.
        commit_document_text_edit(document);
        commit_undo_point(document);
    }
    return open_text_edit_undo_point(document, mode);
}

int open_edit_undo_point(CoreDocument *document, int mode) {
    if (!document) return 0;
    if (!document->undo_history) return 1;
    // An edit made while another's point is still open (a deletion during a
    // drag of the attributes panel's speed slider) would drop that point, and
    // what was changed under it could no longer be undone: it becomes its
    // own step first (none when it changed nothing). A text being edited
    // ends its own step below.
    if (!is_document_text_edited(document) && has_open_undo_point(document)) commit_undo_point(document);
    return begin_undo_point(document, mode) == 1 ? 1 : 0;
}

int commit_undo_point(CoreDocument *document) {
    UndoHistory *history = history_of(document);
    if (!history) return 0;
    UndoContext context = {document, 0};
    push_undo_step(history, &context);
    // A key's release then commits no point another made.
    document->key_undo_open = 0;
    document->press_left_point_unchanged = 0;
    document->key_point_unchanged = 0;
    return 1;
}

int split_open_undo_point(CoreDocument *document) {
    UndoHistory *history = history_of(document);
    if (!history || !history->point_open || !history->pending) return 0;
    const int mode = history->pending->mode;
    commit_undo_point(document);
    return open_text_edit_undo_point(document, mode);
}

int has_open_undo_point(CoreDocument *document) {
    UndoHistory *history = history_of(document);
    return history && history->point_open ? 1 : 0;
}

int is_open_undo_point_unchanged(CoreDocument *document) {
    UndoHistory *history = history_of(document);
    if (!history || !history->point_open || !history->pending) return 0;
    UndoContext context = {document, 0};
    UndoStep *now = capture_undo_step(history, history->pending->mode, &context);
    const int unchanged = now && undo_steps_equal(history, history->pending, now);
    free_undo_step(history, now);
    return unchanged;
}

// The top step goes when it changes nothing (the live state equals it) and
// is not the saved state; *out_captured: the live state could be captured.
static int drop_top_step_if_idle(CoreDocument *document, int *out_captured) {
    *out_captured = 0;
    UndoHistory *history = history_of(document);
    if (!history || !history->undo_stack || history->point_open) return 0;
    UndoStep *top = history->undo_stack;
    UndoContext context = {document, 0};
    UndoStep *now = capture_undo_step(history, top->mode, &context);
    *out_captured = now != nullptr;
    const int idle = now && undo_steps_equal(history, top, now);
    free_undo_step(history, now);
    if (!idle || history->saved_position == top) return 0;
    history->undo_stack = top->next;
    top->next = nullptr;
    give_back_redo(history, top);
    free_undo_step(history, top);
    return 1;
}

int drop_idle_undo_step(CoreDocument *document) {
    UndoHistory *history = history_of(document);
    if (!history || !history->undo_stack || history->saved_position == history->undo_stack) return 0;
    int captured = 0;
    return drop_top_step_if_idle(document, &captured);
}

int count_undo_steps(CoreDocument *document) {
    UndoHistory *history = history_of(document);
    int count = 0;
    for (const UndoStep *step = history ? history->undo_stack : nullptr; step; step = step->next) ++count;
    return count;
}

int drop_returned_undo_steps(CoreDocument *document, int depth) {
    UndoHistory *history = history_of(document);
    if (!history || history->point_open || depth < 0) return 0;
    const int above = count_undo_steps(document) - depth;
    if (above <= 0) return 0;
    UndoStep *oldest = history->undo_stack;
    for (int i = 1; i < above; ++i) oldest = oldest->next;
    // The saved state among them could be reached no more.
    for (const UndoStep *step = history->undo_stack; step != oldest->next; step = step->next)
        if (history->saved_position == step) return 0;
    UndoContext context = {document, 0};
    UndoStep *now = capture_undo_step(history, oldest->mode, &context);
    const int returned = now && undo_steps_equal(history, oldest, now);
    free_undo_step(history, now);
    if (!returned) return 0;
    UndoStep *dropped = history->undo_stack;
    history->undo_stack = oldest->next;
    oldest->next = nullptr;
    give_back_redo(history, oldest);
    free_undo_steps(history, &dropped);
    return 1;
}

int begin_returnable_edits(CoreDocument *document) {
    UndoHistory *history = history_of(document);
    if (history) {
        // What an earlier step freed is no redo of the state they start from.
        release_kept_redo(history);
        history->returnable = RETURNABLE_BEGUN;
    }
    return count_undo_steps(document);
}

void end_returnable_edits(CoreDocument *document) {
    UndoHistory *history = history_of(document);
    if (!history) return;
    release_kept_redo(history);
    history->returnable = RETURNABLE_NONE;
}

int can_undo(CoreDocument *document) {
    check_unchecked_step(document);
    UndoHistory *history = history_of(document);
    return history && history->undo_stack ? 1 : 0;
}

int can_redo(CoreDocument *document) {
    UndoHistory *history = history_of(document);
    return history && history->redo_stack ? 1 : 0;
}

static int locked_setting(const CoreDocument *document) {
    const Figure *figure = document->figure;
    return figure && figure->modes.move_lock_active && figure->modes.edit_lock_active;
}

// A token that a container refused glides back after its drop's step was
// taken with it at the refused place. The glide ends now, so that the state
// left for redo is where the token comes to rest, and the drop's step, which
// no longer changes anything, goes.
int finish_returning_tokens(CoreDocument *document) {
    if (!document || !finish_glides(document->figure)) return 0;
    document->changes |= CHANGE_CONTENT;
    drop_idle_undo_step(document);
    return 1;
}

static int step_document(CoreDocument *document, int redo) {
    finish_returning_tokens(document);
    check_unchecked_step(document);
    UndoHistory *history = history_of(document);
    if (!history || !(redo ? history->redo_stack : history->undo_stack)) return 0;
    abort_figure_tool(document->figure);
    const int animated = document->animated;
    const int locked = locked_setting(document);
    // The page size is a saved setting that takes no undo point: a structure
    // snapshot taken before it changed must not bring the old size back.
    const double page_width = document->page_width, page_height = document->page_height;
    UndoContext context = {document, 0};
    int result = redo ? pop_redo_step(history, &context) : pop_undo_step(history, &context);
    document->changes |= context.changes;
    // What the scripts of the state left behind queued and the host has not
    // run yet goes with it: a page turn still queued by a page entered would
    // carry the pupil away from the page just restored.
    if (result == 1) take_pending_host_actions(document, 0);
    set_document_animated(document, animated);
    set_document_locked(document, locked);
    document->page_width = page_width;
    document->page_height = page_height;
    document->modified = 1;
    return result;
}

int undo_document(CoreDocument *document) { return step_document(document, 0); }

int redo_document(CoreDocument *document) { return step_document(document, 1); }

UndoHistory *mark_document_saved(CoreDocument *document) {
    UndoHistory *history = history_of(document);
    if (!document) return nullptr;
    document->settings_modified = 0;
    document->modified = 0;
    if (history) {
        history->saved_position = history->undo_stack;
        history->saved_position_lost = 0;
    }
    return history;
}

static int undo_captures_nothing(const CoreDocument *document) {
    return document->player_mode && !document->undo_enabled;
}

int is_document_modified(CoreDocument *document) {
    if (!document) return 0;
    if (document->settings_modified) return 1;
    UndoHistory *history = history_of(document);
    if (undo_captures_nothing(document) || !history) return document->modified ? 1 : 0;
    check_unchecked_step(document);
    return history->saved_position_lost || history->saved_position != history->undo_stack ? 1 : 0;
}

void reset_document_undo(CoreDocument *document) {
    if (!document) return;
    clear_undo_history(document->undo_history);
    document->modified = 0;
    document->settings_modified = 0;
}

// ---------------------------------------------------------------------------
// The document's channels.

static int capture_figure(UndoSnapshot *out, CoreDocument *document, int mode) {
    // Timer values and user-change counters are left out: undo never rewinds them.
    const FigureWriteOptions options = {1, 0, 0, 0, 0, mode == 1 ? 1 : 0};
    // A refused token gliding back is taken where it comes to rest: part of
    // the way back, undo or redo would leave it stranded where it never stood.
    Point2D *gliding = nullptr;
    place_gliding_objects_at_rest(document->figure, &gliding);
    const int written = write_figure_buffer(document->figure, &options, &out->size, &out->data);
    put_back_gliding_objects(document->figure, gliding);
    release_block(gliding);
    if (!written) return 0;
    // The timers' values at the capture, kept aside for a timer that the
    // figure no longer has when the step comes back.
    write_timer_state(document->figure, &out->aside_timers);
    // Likewise the user-change counters, for a counter deleted since.
    write_user_change_counters(&out->aside_counters, document->figure);
    return 1;
}

static int capture_page_view(UndoSnapshot *out, CoreDocument *document) {
    char *data = static_cast<char *>(alloc_zeroed_block((size_t)PAGE_VIEW_SNAPSHOT_SIZE));
    if (!data) return 0;
    const Page *page = get_current_page_record(document);
    const int numbers[2] = {document->current_page, document->background_editing};
    const double angles[2] = {page ? page->azimuth : 0.0, page ? page->elevation : NO_PAGE_ELEVATION};
    const int layer = page ? page->own_layer_id : 0;
    memcpy(data, numbers, sizeof numbers);
    memcpy(data + sizeof numbers, angles, sizeof angles);
    memcpy(data + sizeof numbers + sizeof angles, &layer, sizeof layer);
    out->data = data;
    out->size = PAGE_VIEW_SNAPSHOT_SIZE;
    out->restore_from_current = 1;
    return 1;
}

int capture_undo_channel(UndoSnapshot *out, int channel, int mode, UndoContext *context) {
    if (!out || !context || !context->document) return 0;
    zero_block(sizeof *out, out);
    CoreDocument *document = context->document;
    if (undo_captures_nothing(document)) {
        out->restore_from_current = channel == UNDO_CHANNEL_PAGE_VIEW;
        return 1;
    }
    switch (channel) {
    case UNDO_CHANNEL_FIGURE: return capture_figure(out, document, mode);
    case UNDO_CHANNEL_STRUCTURE: return write_structure_snapshot(document, &out->size, &out->data);
    case UNDO_CHANNEL_PAGE_VIEW: return capture_page_view(out, document);
    default: return 0;
    }
}

// The figure is read again from its text; its timers, user-change counters
// and reference paste state keep their current values.
static int restore_figure(const UndoSnapshot *snapshot, CoreDocument *document) {
    Figure *figure = document->figure;
    char *timers = nullptr, *counters = nullptr;
    write_timer_state(figure, &timers);
    write_user_change_counters(&counters, figure);
    // The clipboard does not change with an undo: what a linked paste would
    // paste stays, unless the number it copies is gone from the restored figure.
    ReferencePasteState *paste = save_reference_paste_state(figure);
    int result = restore_figure_text(figure, snapshot->data, snapshot->size);
    restore_reference_paste_state(figure, &paste);
    // A timer deleted since the capture takes the value it had then; the
    // timers that are still there keep their running values below.
    const int timer_mode = figure->timer_mode;
    if (snapshot->aside_timers) read_timer_state(snapshot->aside_timers, figure);
    figure->timer_mode = timer_mode;
    if (snapshot->aside_counters) read_user_change_counters(snapshot->aside_counters, figure);
    load_figure_timer_state(figure, &timers);
    load_user_change_counters(figure, &counters);
    release_block(timers);
    release_block(counters);
    return result;
}

// The number of the page whose own layer is the given one, preferring the
// page at the given number; 0 when no page has it.
static int page_with_own_layer(CoreDocument *document, int layer, int number) {
    const int count = get_page_count(document);
    if (number >= 1 && number <= count &&
        static_cast<const Page *>(get_ptr_array_item(document->pages, number - 1))->own_layer_id == layer)
        return number;
    for (int i = 0; layer > 0 && i < count; ++i)
        if (static_cast<const Page *>(get_ptr_array_item(document->pages, i))->own_layer_id == layer) return i + 1;
    return 0;
}

// Undo restores a view taken with the structure it restores, so the page
// viewed is at its number. Redo restores the live view onto the redone
// structure, where that page may have moved or be gone: the user stays on
// the page they are viewing, wherever it now is, and its angles go to it
// alone; when it is gone, the number stays and that page keeps its angles.
static int restore_page_view(const UndoSnapshot *snapshot, CoreDocument *document) {
    if (snapshot->size != PAGE_VIEW_SNAPSHOT_SIZE) return 0;
    int numbers[2], layer = 0;
    double angles[2];
    memcpy(numbers, snapshot->data, sizeof numbers);
    memcpy(angles, snapshot->data + sizeof numbers, sizeof angles);
    memcpy(&layer, snapshot->data + sizeof numbers + sizeof angles, sizeof layer);
    int number = page_with_own_layer(document, layer, numbers[0]);
    const int same_page = number > 0;
    if (!same_page) {
        // A page view taken before pages were removed names a page within the
        // restored structure.
        const int count = get_page_count(document);
        number = numbers[0] > count ? count : numbers[0] < 1 ? 1 : numbers[0];
    }
    int result = set_current_page(document, number, 0);
    // The live view that a redo keeps may be editing a background that the
    // redone structure takes from its page: editing stops, or what is drawn
    // next would go on no layer of any page.
    const int editing = numbers[1] && page_has_background(document) == 1 ? 1 : 0;
    if (editing != document->background_editing) set_background_editing(document, editing);
    if (same_page) {
        set_page_elevation(document, angles[1]);
        set_page_azimuth(document, angles[0]);
    }
    return result;
}

int restore_undo_channel(const UndoSnapshot *snapshot, int channel, UndoContext *context) {
    if (!snapshot || !context || !context->document) return 0;
    CoreDocument *document = context->document;
    if (undo_captures_nothing(document) || !snapshot->data) return 0;
    switch (channel) {
    case UNDO_CHANNEL_FIGURE:
    {
        context->changes |= CHANGE_CONTENT | CHANGE_SELECTION;
        const int result = restore_figure(snapshot, document);
        // An object brought back may show a medium removed since.
        restore_object_media(document);
        return result;
    }
    case UNDO_CHANNEL_STRUCTURE:
    {
        context->changes |= CHANGE_PAGE_STRUCTURE;
        const int result = read_document_elements(document, snapshot->size, snapshot->data, 1);
        // A page brought back may show an image that was purged since; an
        // image no page shows any more leaves the list, as after the edit
        // itself (kept aside for the next undo or redo), or it would stay
        // listed and saved with no page to show it, and the page image lists
        // would offer it beside the one that replaced it.
        restore_page_backgrounds(document);
        const int backgrounds = count_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS);
        purge_unused_backgrounds(document);
        if (count_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS) != backgrounds)
            document->changes |= CHANGE_MEDIA;
        return result;
    }
    case UNDO_CHANNEL_PAGE_VIEW: return restore_page_view(snapshot, document);
    default: return 0;
    }
}

void release_undo_channel(UndoSnapshot *snapshot, int channel) {
    if (!snapshot) return;
    release_block(snapshot->data);
    release_block(snapshot->aside_timers);
    release_block(snapshot->aside_counters);
    snapshot->data = nullptr;
    snapshot->aside_timers = nullptr;
    snapshot->aside_counters = nullptr;
    snapshot->size = 0;
}
