// The rich-text record: it owns its text, its runs with their values and its
// context, and a failed copy keeps the old text.
#include "core/objects/rich_text.h"

#include "core/model/core_memory.h"

#include <gtest/gtest.h>

namespace {

TextRun *make_run(const char *key, int value_size, TextRun *next) {
    TextRun *run = static_cast<TextRun *>(allocate_zeroed(sizeof(TextRun)));
    run->key = key;
    run->value_size = value_size;
    run->value = value_size ? static_cast<unsigned char *>(allocate_zeroed((size_t)value_size)) : nullptr;
    run->next = next;
    return run;
}

}  // namespace

TEST(RichText, OwnsItsTextRunsAndContext) {
    RichText *text = create_rich_text();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(nullptr, get_rich_text_string(text));
    ASSERT_EQ(1, set_rich_text_string(text, "a + b"));
    EXPECT_STREQ("a + b", get_rich_text_string(text));
    text->runs = make_run("Bold", 2, make_run("WR", 0, make_run("FC", 16, nullptr)));
    text->context = static_cast<RichTextContext *>(allocate_zeroed(sizeof(RichTextContext)));

    // Clearing frees everything and keeps the record, which takes a new text.
    ASSERT_EQ(1, clear_rich_text(text));
    EXPECT_EQ(nullptr, text->text);
    EXPECT_EQ(nullptr, text->runs);
    EXPECT_EQ(nullptr, text->context);
    ASSERT_EQ(1, set_rich_text_string(text, "c"));
    text->runs = make_run("Italic", 2, nullptr);

    // A failed copy keeps the old text; none clears it; the runs stay.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, set_rich_text_string(text, "d"));
    set_allocation_failure_countdown(-1);
    EXPECT_STREQ("c", get_rich_text_string(text));
    EXPECT_EQ(1, set_rich_text_string(text, nullptr));
    EXPECT_EQ(nullptr, get_rich_text_string(text));
    EXPECT_NE(nullptr, text->runs);
    free_rich_text(text);

    EXPECT_EQ(0, clear_rich_text(nullptr));
    EXPECT_EQ(0, set_rich_text_string(nullptr, "x"));
    EXPECT_EQ(nullptr, get_rich_text_string(nullptr));
    free_rich_text(nullptr);
}
