#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <locale.h>
#include <string>

static int tag[8];

TEST(PtrArray, GrowsInsertsAndPops) {
    PtrArray *a = create_ptr_array(0);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(1, a->capacity);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, append_ptr_array(a, &tag[i]));
    EXPECT_EQ(4, a->capacity);
    EXPECT_EQ(nullptr, a->items[3]);
    EXPECT_EQ(&tag[1], get_ptr_array_item(a, 1));
    EXPECT_EQ(nullptr, get_ptr_array_item(a, 3));
    EXPECT_EQ(nullptr, get_ptr_array_item(a, -1));

    EXPECT_EQ(0, insert_ptr_array(9, a, &tag[5]));  // past the end appends
    EXPECT_EQ(&tag[5], get_ptr_array_item(a, 3));
    EXPECT_EQ(0, insert_ptr_array(0, a, &tag[6]));
    EXPECT_EQ(&tag[6], get_ptr_array_item(a, 0));
    EXPECT_EQ(5, a->count);
    EXPECT_EQ(-1, remove_ptr_array_at(5, a));
    EXPECT_EQ(0, remove_ptr_array_at(0, a));
    EXPECT_EQ(nullptr, a->items[4]);
    EXPECT_EQ(&tag[5], pop_back_ptr_array(a));
    EXPECT_EQ(&tag[0], pop_front_ptr_array(a));
    EXPECT_EQ(2, a->count);
    clear_ptr_array(a);
    EXPECT_EQ(nullptr, pop_front_ptr_array(a));
    free_ptr_array(a);
}

TEST(PtrArray, PopFrontOfSingleItemZeroesSlot) {
    PtrArray *a = create_ptr_array(2);
    append_ptr_array(a, &tag[0]);
    EXPECT_EQ(&tag[0], pop_front_ptr_array(a));
    EXPECT_EQ(0, a->count);
    EXPECT_EQ(nullptr, a->items[0]);
    free_ptr_array(a);
}

TEST(StringList, JoinOneTakesItTwoConcatenates) {
    PtrArray *list = create_ptr_array(2);
    append_ptr_array(list, core_strdup("one"));
    int length = -1;
    char *joined = join_string_list(list, &length);
    EXPECT_STREQ("one", joined);
    EXPECT_EQ(3, length);
    EXPECT_EQ(0, list->count);
    core_free(joined);

    append_ptr_array(list, core_strdup("ab"));
    append_ptr_array(list, core_strdup("cd"));
    joined = join_string_list(list, &length);
    EXPECT_STREQ("abcd", joined);
    EXPECT_EQ(4, length);
    EXPECT_EQ(2, list->count);
    core_free(joined);
    free_string_list(&list);
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(nullptr, join_string_list(nullptr, &length));
    EXPECT_EQ(0, length);
}

TEST(TextBuffer, AppendsWithMargin) {
    TextBuffer b = {0, 0, nullptr};
    EXPECT_EQ(1, append_text_bytes(&b, 0, nullptr));
    EXPECT_EQ(0, append_text_bytes(&b, 2, nullptr));
    EXPECT_EQ(1, append_text(&b, "<a>"));
    EXPECT_EQ(3 + 20480, b.capacity);
    EXPECT_EQ(1, append_text_format(&b, "%d.%d", 1, 5));
    EXPECT_EQ("<a>1.5", std::string(b.data, b.length));
    std::string big(3000, 'x');
    EXPECT_EQ(1, append_text_format(&b, "%s", big.c_str()));
    EXPECT_EQ(6 + 3000, b.length);
    free_text_buffer(&b);
}

// A buffer about to pass the largest length an int holds (a document with
// many large media written as base64) refuses the piece that would pass it:
// the sum wrapped round and passed for room, and the piece was copied far
// past the block. The buffer here only claims to be that long; nothing may
// be written into it.
TEST(TextBuffer, RefusesAPieceThatWouldPassTheLargestLength) {
    char block[64] = {};
    const char piece[100] = {};
    struct Case {
        int length, capacity, bytes;
    };
    const Case cases[] = {
        {INT_MAX - 16, INT_MAX - 8, 100},
        {INT_MAX - 99, INT_MAX - 50, 100},
        {INT_MAX, INT_MAX, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.length);
        TextBuffer b = {k.length, k.capacity, block};
        ASSERT_EQ(-1, reserve_text_buffer(k.bytes, &b));
        ASSERT_EQ(-1, append_text_bytes(&b, k.bytes, piece));
        EXPECT_EQ(k.length, b.length);
        EXPECT_EQ(k.capacity, b.capacity);
        EXPECT_EQ(block, b.data);
    }
    // Up to the largest length itself a piece still fits what is there.
    TextBuffer full = {INT_MAX - 100, INT_MAX, block};
    EXPECT_EQ(1, reserve_text_buffer(100, &full));
}

// The document text is written while the host runs in the desktop's locale:
// a decimal comma must never reach it, also for long formatted pieces.
TEST(TextBuffer, FormatsNumbersInTheCLocaleWhateverTheProcessLocale) {
    const char *german = setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!german) german = setlocale(LC_NUMERIC, "de_DE.utf8");
    if (!german) GTEST_SKIP() << "no locale with a decimal comma installed";
    char probe[16];
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    std::string process_form = probe;
    TextBuffer b = {0, 0, nullptr};
    EXPECT_EQ(1, append_text_format(&b, "x=\"%.2f\" ", 2.25));
    std::string big(1100, 'y');
    EXPECT_EQ(1, append_text_format(&b, "%s %g", big.c_str(), 0.5));
    std::string text(b.data, b.length);
    free_text_buffer(&b);
    setlocale(LC_NUMERIC, "C");
    EXPECT_EQ("1,5", process_form);  // the locale really writes commas
    EXPECT_EQ("x=\"2.25\" ", text.substr(0, 9));
    EXPECT_EQ(" 0.5", text.substr(text.size() - 4));
}

TEST(TextHelpers, ReplaceAndEscape) {
    char *r = replace_all("aaa", "aa", "b");
    EXPECT_STREQ("ba", r);
    core_free(r);
    char *e = escape_xml_text("a<b & &amp;>");
    EXPECT_STREQ("a&lt;b &amp; &amp;amp;&gt;", e);
    core_free(e);
    EXPECT_EQ(nullptr, escape_xml_text(""));
    char *held = nullptr;
    EXPECT_EQ(1, concat_string(&held, "x"));
    EXPECT_EQ(1, concat_string(&held, nullptr));
    EXPECT_STREQ("x", held);
    core_free(held);
}
