// Object property lists: parsing, normalising and reading values.
#include "core/base/core_memory.h"
#include "core/base/property_list.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// TearDown switches allocation failure off in case a test stopped with it set, then frees the
// list.
class PropertyListTest : public ::testing::Test {
protected:
    void TearDown() override {
        set_allocation_failure_countdown(-1);
        clear_property_list(&list);
    }
    std::string value_of(const char *name) {
        char *value = nullptr;
        EXPECT_EQ(1, read_property_value(&list, name, &value));
        std::string text = value ? value : "<none>";
        release_block(value);
        return text;
    }
    PropertyList list = {};
};

TEST_F(PropertyListTest, ParseNormalisesBlanksAndEmptyItems) {
    ASSERT_EQ(1, parse_property_list(&list, "  class = \" a , b ,, c \" ,mass=\"2\""));
    ASSERT_EQ(2, list.count);
    EXPECT_STREQ("class", list.entries[0].name);
    EXPECT_STREQ("a,b,c", list.entries[0].value);
    EXPECT_STREQ("mass", list.entries[1].name);
    EXPECT_STREQ("2", list.entries[1].value);
    // The normal form drops blanks and empty items, keeps quoted values and separates entries with
    // commas.
    EXPECT_STREQ("class=\"a,b,c\",mass=\"2\"", list.text);
    char *written = nullptr;
    ASSERT_EQ(1, write_property_list(&list, &written));
    EXPECT_STREQ(list.text, written);
    // write_property_list returns a fresh copy with the same content, not the list's own text.
    EXPECT_NE(list.text, written);
    release_block(written);
}

TEST_F(PropertyListTest, EmptyValuesGiveNoEntry) {
    struct Case {
        const char *text;
        int count;
        const char *normalised;
    } cases[] = {
        {"a=\"\",b=\" , \"", 0, nullptr},
        {"a=\"\",b=\"x\"", 1, "b=\"x\""},
        {"no equals sign", 0, nullptr},
        {"a=\"unclosed", 0, nullptr},
        {"a=\"1\" b=\"2\"", 1, "a=\"1\""},  // without a comma the parse ends
        {"", 0, nullptr},
    };
    // The same list serves every case, so each parse must replace whatever the case before it
    // left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(1, parse_property_list(&list, c.text));
        EXPECT_EQ(c.count, list.count);
        if (c.normalised)
            EXPECT_STREQ(c.normalised, list.text);
        else
            EXPECT_EQ(nullptr, list.text);
    }
}

TEST_F(PropertyListTest, ReadValueComparesNamesExactly) {
    ASSERT_EQ(1, parse_property_list(&list, "class=\"tri,red\",Class=\"sq\""));
    EXPECT_EQ("tri,red", value_of("class"));
    EXPECT_EQ("sq", value_of("Class"));
    EXPECT_EQ("<none>", value_of("mass"));
    // value is preset to a non-null junk pointer, which shows that the refused read still sets it
    // to nullptr.
    char *value = reinterpret_cast<char *>(1);
    EXPECT_EQ(0, read_property_value(&list, "", &value));
    EXPECT_EQ(nullptr, value);
    // A null name is refused as well.
    EXPECT_EQ(0, read_property_value(&list, nullptr, &value));
}

TEST_F(PropertyListTest, ReparseReplacesAndMemoryFailureKeepsTheOldList) {
    ASSERT_EQ(1, parse_property_list(&list, "a=\"1\""));
    ASSERT_EQ(1, parse_property_list(&list, "b=\"2\""));
    // The second parse replaced the first, so "a" is gone.
    EXPECT_EQ("<none>", value_of("a"));
    int done = 0;
    // Each attempt allows one more successful allocation. Every failing attempt must leave the old
    // list (one entry, b="2") whole and readable, and 64 attempts bound the loop.
    for (int successes = 0; successes < 64 && !done; ++successes) {
        SCOPED_TRACE(successes);
        set_allocation_failure_countdown(successes);
        done = parse_property_list(&list, "x=\"1,2\",y=\"3\"");
        set_allocation_failure_countdown(-1);
        if (!done) {
            EXPECT_EQ(1, list.count);
            EXPECT_STREQ("b=\"2\"", list.text);
            EXPECT_EQ("2", value_of("b"));
        }
    }
    EXPECT_EQ(1, done);
    // After the failures, parsing works both ways again and the two-entry list reads in full.
    ASSERT_EQ(1, parse_property_list(&list, "b=\"2\""));
    ASSERT_EQ(1, parse_property_list(&list, "x=\"1,2\",y=\"3\""));
    EXPECT_EQ(2, list.count);
}

}  // namespace
