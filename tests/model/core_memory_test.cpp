#include "core/base/core_memory.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <string>

TEST(StringBuffer, GrowsByMarginForTheNeed) {
    StringBuffer b;
    init_string_buffer(&b, 0);
    ASSERT_EQ(1, append_to_string_buffer("abc", &b));
    EXPECT_EQ(68, b.capacity);
    EXPECT_EQ(3, b.length);
    std::string more(125, 'x');
    ASSERT_EQ(1, append_to_string_buffer(more.c_str(), &b));
    EXPECT_EQ(128, b.length);
    EXPECT_EQ(129 + 128, b.capacity);
    free_string_buffer(&b);

    init_string_buffer(&b, 512);
    std::string long_text(511, 'y');
    append_to_string_buffer(long_text.c_str(), &b);
    append_to_string_buffer("z", &b);
    EXPECT_EQ(513 + 512, b.capacity);
    EXPECT_EQ(512, b.length);
    EXPECT_EQ('z', b.data[511]);
    EXPECT_EQ('\0', b.data[512]);
    free_string_buffer(&b);
    EXPECT_EQ(nullptr, b.data);
    EXPECT_EQ(0, b.capacity);
}

TEST(StringBuffer, FailedGrowthKeepsText) {
    StringBuffer b;
    init_string_buffer(&b, 0);
    append_to_string_buffer("keep", &b);
    set_allocation_failure_countdown(0);
    std::string big(200, 'q');
    EXPECT_EQ(0, append_to_string_buffer(big.c_str(), &b));
    set_allocation_failure_countdown(-1);
    EXPECT_STREQ("keep", b.data);
    EXPECT_EQ(4, b.length);
    free_string_buffer(&b);
}

TEST(StringBuffer, ReservedRoomTakesBytesInPlaceAndAFailedReserveKeepsText) {
    StringBuffer b;
    init_string_buffer(&b, 0);
    ASSERT_EQ(1, reserve_string_buffer(&b, 3));  // a first reserve allocates
    ASSERT_NE(nullptr, b.data);
    EXPECT_STREQ("", b.data);
    memcpy(b.data, "abc", 4);
    b.length = 3;
    ASSERT_EQ(1, reserve_string_buffer(&b, 300));
    EXPECT_GE(b.capacity, b.length + 301);
    EXPECT_STREQ("abc", b.data);

    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, reserve_string_buffer(&b, b.capacity));
    set_allocation_failure_countdown(-1);
    EXPECT_STREQ("abc", b.data);
    EXPECT_EQ(0, reserve_string_buffer(&b, -1));
    EXPECT_EQ(0, reserve_string_buffer(&b, INT_MAX));  // length + room + NUL overflows
    EXPECT_EQ(3, b.length);
    free_string_buffer(&b);
}

TEST(StringBuffer, AssignAndTrim) {
    StringBuffer b;
    init_string_buffer(&b, 16);
    append_to_string_buffer("hello", &b);
    char *block = b.data;
    assign_string_buffer(&b, "");
    EXPECT_EQ(0, b.length);
    EXPECT_EQ(block, b.data);
    EXPECT_STREQ("", b.data);

    struct Case { const char *in, *out; } cases[] = {
        {"  a b  ", "a b"}, {"   ", ""}, {"\tx ", "\tx"}, {"none", "none"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        assign_string_buffer(&b, c.in);
        trim_string_buffer(&b);
        EXPECT_STREQ(c.out, b.data);
        EXPECT_EQ((int)strlen(c.out), b.length);
    }
    EXPECT_EQ(1, append_char_to_string_buffer('\0', &b));
    EXPECT_STREQ("none", b.data);
    free_string_buffer(&b);
}

TEST(CoreMemory, StringAndBlockConventions) {
    char *out = (char *)1;
    EXPECT_EQ(1, store_string_copy("", &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, store_string_copy("x", nullptr));
    char *empty = duplicate_text("");
    ASSERT_NE(nullptr, empty);
    EXPECT_STREQ("", empty);
    release_block(empty);
    EXPECT_EQ(nullptr, duplicate_text(nullptr));

    void *block = allocate_block(8);
    EXPECT_EQ(nullptr, reallocate_block(0, block));
    release_block(block);  // still owned after the refused resize
    EXPECT_EQ(nullptr, allocate_block(0));
    EXPECT_EQ(nullptr, duplicate_block(nullptr, 4));

    char *held = nullptr;
    EXPECT_EQ(1, append_string("ab", &held));
    EXPECT_EQ(1, append_string("cd", &held));
    EXPECT_EQ(1, append_string("", &held));
    EXPECT_STREQ("abcd", held);
    free_and_clear(&held);
    EXPECT_EQ(nullptr, held);

    char overlap[] = "abcdef";
    move_block(overlap + 1, overlap, 4);
    EXPECT_STREQ("aabcdf", overlap);
}
