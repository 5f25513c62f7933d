#include "core/document/core_document.h"
#include "core/document/undo_history.h"
#include "core/model/core_memory.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// A played document of two channels: a content text restored from the step
// and a "view" number that redo takes from the current state.
struct PlayedState {
    std::string content;
    int view;
    int fail_captures;
};

PlayedState *g_state;

int capture_played(UndoSnapshot *out, int channel, int mode, UndoContext *context) {
    zero_block(sizeof *out, out);
    if (g_state->fail_captures) return 0;
    const std::string text = channel == 0 ? g_state->content : std::to_string(g_state->view);
    out->data = static_cast<char *>(allocate_copy(text.data(), text.size() + 1));
    if (!out->data) return 0;
    out->size = (int)text.size();
    out->restore_from_current = channel == 1;
    return 1;
}

int restore_played(const UndoSnapshot *snapshot, int channel, UndoContext *context) {
    const std::string text(snapshot->data ? snapshot->data : "", (size_t)snapshot->size);
    if (channel == 0) g_state->content = text;
    else g_state->view = atoi(text.c_str());
    context->changes |= channel == 0 ? 0x101u : 0u;
    return 1;
}

void release_played(UndoSnapshot *snapshot, int channel) {
    release_block(snapshot->data);
    snapshot->data = nullptr;
    snapshot->size = 0;
}

struct PlayedHistory {
    PlayedState state{"", 1, 0};
    UndoHistory *history;
    PlayedHistory() : history(create_undo_history_with_channels(2, capture_played, restore_played, release_played)) {
        g_state = &state;
    }
    ~PlayedHistory() {
        free_undo_history(&history);
        g_state = nullptr;
    }
    // One editing entry: a "before" step, the edit, the commit.
    void Edit(const std::string &content, int view) {
        UndoContext context = {nullptr, 0};
        release_pending();
        history->pending = capture_undo_step(history, 0, &context);
        history->point_open = 1;
        state.content = content;
        state.view = view;
        push_undo_step(history, &context);
    }
    void release_pending() {
        free_undo_step(history, history->pending);
        history->pending = nullptr;
    }
    int Undo() {
        UndoContext context = {nullptr, 0};
        return pop_undo_step(history, &context);
    }
    int Redo() {
        UndoContext context = {nullptr, 0};
        return pop_redo_step(history, &context);
    }
    int Depth(UndoStep *stack) {
        int n = 0;
        for (; stack; stack = stack->next) ++n;
        return n;
    }
};

}  // namespace

TEST(UndoHistory, StepsAreRegisteredOnlyWhenTheStateChanges) {
    PlayedHistory played;
    ASSERT_NE(nullptr, played.history);
    const struct Case {
        const char *content;
        int view;
        int steps;
    } cases[] = {{"", 1, 0}, {"a", 1, 1}, {"a", 1, 1}, {"a", 2, 2}, {"ab", 2, 3}, {"ab", 2, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        played.Edit(c.content, c.view);
        EXPECT_EQ(c.steps, played.Depth(played.history->undo_stack));
        EXPECT_EQ(nullptr, played.history->pending);
    }
}

TEST(UndoHistory, UndoGivesTheStateBeforeAndRedoTheStateAfter) {
    PlayedHistory played;
    const char *contents[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) played.Edit(contents[i], 1);
    played.state.view = 7;  // the view moves without an edit
    EXPECT_EQ(1, played.Undo());
    EXPECT_EQ("two", played.state.content);
    EXPECT_EQ(1, played.state.view);
    EXPECT_EQ(1, played.Undo());
    EXPECT_EQ("one", played.state.content);
    played.state.view = 5;
    // Redo brings back content but keeps the view where it is.
    EXPECT_EQ(1, played.Redo());
    EXPECT_EQ("two", played.state.content);
    EXPECT_EQ(5, played.state.view);
    EXPECT_EQ(1, played.Redo());
    EXPECT_EQ("three", played.state.content);
    EXPECT_EQ(0, played.Redo());
    EXPECT_EQ(1, played.Undo());
    EXPECT_EQ("two", played.state.content);
    // A new edit empties the redo stack.
    played.Edit("other", 5);
    EXPECT_EQ(nullptr, played.history->redo_stack);
    EXPECT_EQ(0, played.Redo());
    EXPECT_EQ(1, played.Undo());
    EXPECT_EQ("two", played.state.content);
}

TEST(UndoHistory, AFailedCaptureChangesNothing) {
    PlayedHistory played;
    played.Edit("a", 1);
    played.Edit("b", 1);
    played.state.fail_captures = 1;
    played.Edit("c", 1);
    EXPECT_EQ(2, played.Depth(played.history->undo_stack));
    EXPECT_EQ(0, played.Undo());
    EXPECT_EQ("c", played.state.content);
    EXPECT_EQ(2, played.Depth(played.history->undo_stack));
    played.state.fail_captures = 0;
    EXPECT_EQ(1, played.Undo());
    EXPECT_EQ("a", played.state.content);
}

TEST(UndoHistory, StepsDifferBySizeOrBytesInAnyChannel) {
    PlayedHistory played;
    UndoContext context = {nullptr, 0};
    const struct Case {
        const char *a;
        const char *b;
        int view_b;
        int equal;
    } cases[] = {{"abc", "abc", 1, 1}, {"abc", "abd", 1, 0}, {"abc", "abcd", 1, 0}, {"", "", 1, 1}, {"abc", "abc", 10, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + "/" + c.b);
        played.state = {c.a, 1, 0};
        UndoStep *a = capture_undo_step(played.history, 0, &context);
        played.state = {c.b, c.view_b, 0};
        UndoStep *b = capture_undo_step(played.history, 0, &context);
        EXPECT_EQ(c.equal, undo_steps_equal(played.history, a, b));
        EXPECT_EQ(0, undo_steps_equal(played.history, a, nullptr));
        free_undo_step(played.history, a);
        free_undo_step(played.history, b);
    }
}

TEST(UndoHistory, SavedPositionFollowsUndoAndRedo) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    // The document's own history is replaced by a played one of the same shape.
    free_undo_history(&document->undo_history);
    PlayedHistory played;
    document->undo_history = played.history;
    EXPECT_EQ(0, is_document_modified(document));
    played.Edit("a", 1);
    EXPECT_EQ(1, is_document_modified(document));
    mark_document_saved(document);
    EXPECT_EQ(0, is_document_modified(document));
    played.Edit("b", 1);
    EXPECT_EQ(1, is_document_modified(document));
    EXPECT_EQ(1, can_undo(document));
    EXPECT_EQ(1, undo_document(document));
    EXPECT_EQ(0, is_document_modified(document));
    EXPECT_EQ(1, can_redo(document));
    EXPECT_EQ(1, redo_document(document));
    EXPECT_EQ(1, is_document_modified(document));
    EXPECT_EQ(1, undo_document(document));
    EXPECT_EQ(1, undo_document(document));
    EXPECT_EQ(1, is_document_modified(document));
    // The saved state's step is dropped by a new edit: no state is the saved one.
    played.Edit("c", 1);
    EXPECT_EQ(1, is_document_modified(document));
    EXPECT_EQ(1, undo_document(document));
    EXPECT_EQ("", played.state.content);
    EXPECT_EQ(1, is_document_modified(document));
    document->settings_modified = 1;
    reset_document_undo(document);
    EXPECT_EQ(0, is_document_modified(document));
    EXPECT_EQ(0, can_undo(document));
    document->undo_history = nullptr;
    free_document(document);
}
