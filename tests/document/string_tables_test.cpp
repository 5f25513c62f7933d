/*
 * Tests the string table loader and its lookups. A table-driven case list checks how XML groups,
 * ids and values become entries. Further tests cover the result codes for a missing table or
 * parser, the rollback of a failed load, chained tables that each answer for the groups they
 * loaded, and reading numbers from int entries. Each test builds a table with create_string_table,
 * loads XML under a group mask, checks counts and lookups, and frees it with free_string_table.
 */
#include "core/base/core_arrays.h"
#include "core/document/string_tables.h"
#include "core/base/core_memory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Passes the string's bytes and their length cast to int, so the XML need not end in a NUL.
int Load(StringTable *table, const std::string &xml, int mask) {
    return load_string_table(table, xml.data(), (int)xml.size(), mask);
}

// One expected lookup. A null value means the key must not be found in that group. The length is
// read only for the bitmap group, whose decoded bytes may contain zeros.
struct Lookup {
    int group;
    const char *key;
    const char *value;  // none: not found
    int length;         // of a bitmap value
};

}  // namespace

// Each case gives the XML, the mask of groups to read, the expected result code, the count of
// entries appended (keyless ones included) and the lookups to try.
TEST(StringTable, ReadingRules) {
    struct Case {
        const char *name;
        const char *xml;
        int mask;
        int result;
        int entries;
        std::vector<Lookup> lookups;
    } cases[] = {
        {"groups at any depth", "<r><a><b><string><id>k</id><value>v</value></string></b></a></r>",
         STRING_GROUP_STRING, STRING_TABLE_LOADED, 1, {{STRING_GROUP_STRING, "k", "v", 0}}},
        {"tags outside groups ignored", "<r><id>x</id><value>y</value><string><id>k</id><value>v</value></string></r>",
         STRING_GROUP_STRING, STRING_TABLE_LOADED, 1, {{STRING_GROUP_STRING, "x", nullptr, 0}}},
        {"a group outside the mask is skipped with its content",
         "<r><string><id>s</id><value>text</value></string><int><id>n</id><value>5</value></int></r>",
         STRING_GROUP_BITMAP | STRING_GROUP_INT, STRING_TABLE_LOADED, 1,
         {{STRING_GROUP_INT, "n", "5", 0}, {STRING_GROUP_STRING, "s", nullptr, 0}}},
        {"a skipped group inside a wanted one",
         "<r><string><id>a</id><value>1</value><bitmap><id>b</id><value>2</value></bitmap>"
         "<id>c</id><value>3</value></string></r>",
         STRING_GROUP_STRING, STRING_TABLE_LOADED, 2,
         {{STRING_GROUP_STRING, "a", "1", 0}, {STRING_GROUP_STRING, "b", nullptr, 0},
          {STRING_GROUP_STRING, "c", "3", 0}}},
        {"a value before any id has no key and is never found",
         "<r><string><value>orphan</value><id>k</id><value>v</value></string></r>", STRING_GROUP_STRING,
         STRING_TABLE_LOADED, 2, {{STRING_GROUP_STRING, "k", "v", 0}, {STRING_GROUP_STRING, "", nullptr, 0}}},
        {"the key is consumed by its value",
         "<r><string><id>k</id><value>1</value><value>2</value></string></r>", STRING_GROUP_STRING,
         STRING_TABLE_LOADED, 2, {{STRING_GROUP_STRING, "k", "1", 0}}},
        {"the first of equal keys is found",
         "<r><string><id>k</id><value>first</value><id>k</id><value>second</value></string></r>",
         STRING_GROUP_STRING, STRING_TABLE_LOADED, 2, {{STRING_GROUP_STRING, "k", "first", 0}}},
        {"white space kept, entities decoded",
         "<r><string><id>k</id><value>  a &amp; b\n</value></string></r>", STRING_GROUP_STRING,
         STRING_TABLE_LOADED, 1, {{STRING_GROUP_STRING, "k", "  a & b\n", 0}}},
        {"base64 values hold the decoded bytes",
         "<r><bitmap><id>b</id><value encoding=\"base64\">\n  AAEC/w==\n</value></bitmap></r>",
         STRING_GROUP_BITMAP, STRING_TABLE_LOADED, 1, {{STRING_GROUP_BITMAP, "b", "\x00\x01\x02\xff", 4}}},
        {"only a first attribute encoding=base64 decodes",
         "<r><bitmap><id>b</id><value kind=\"x\" encoding=\"base64\">QQ==</value></bitmap></r>",
         STRING_GROUP_BITMAP, STRING_TABLE_LOADED, 1, {{STRING_GROUP_BITMAP, "b", "QQ==", 4}}},
        {"a base64 value of nothing adds no entry",
         "<r><bitmap><id>b</id><value encoding=\"base64\">!!</value></bitmap></r>", STRING_GROUP_BITMAP,
         STRING_TABLE_EMPTY, 0, {}},
        {"an empty id stops the load", "<r><string><id>a</id><value>1</value><id></id><value>v</value></string></r>",
         STRING_GROUP_STRING, STRING_TABLE_BAD_XML, 0, {{STRING_GROUP_STRING, "a", nullptr, 0}}},
        {"not well-formed", "<r><string><id>a</id><value>1</value></string>", STRING_GROUP_STRING,
         STRING_TABLE_BAD_XML, 0, {}},
        {"a DTD is refused",
         "<!DOCTYPE r [<!ENTITY e \"boom\">]><r><string><id>a</id><value>&e;</value></string></r>",
         STRING_GROUP_STRING, STRING_TABLE_BAD_XML, 0, {}},
        {"no entry", "<r/>", STRING_GROUP_STRING, STRING_TABLE_EMPTY, 0, {}},
    };
    // Each case gets a fresh table, so entry counts and loaded groups never carry over from one
    // case to the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StringTable *table = create_string_table(nullptr, 1);
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(c.result, Load(table, c.xml, c.mask));
        EXPECT_EQ(c.entries, get_ptr_array_count(table->entries));
        // The mask is recorded only on a full load. In the case that skips a group, BITMAP|INT is
        // recorded although only the int group was present. Empty and failed loads record 0.
        EXPECT_EQ(c.result == STRING_TABLE_LOADED ? c.mask : 0, table->loaded_groups);
        for (const Lookup &l : c.lookups) {
            SCOPED_TRACE(l.key);
            StringEntry *entry = find_string_entry(table, l.key, l.group);
            if (!l.value) {
                EXPECT_EQ(nullptr, entry);
                continue;
            }
            ASSERT_NE(nullptr, entry);
            // A bitmap value is compared by its given length: "\x00\x01\x02\xff" starts with a
            // zero byte, so strlen would give 0 instead of 4.
            int length = l.group == STRING_GROUP_BITMAP ? l.length : (int)strlen(l.value);
            EXPECT_EQ(length, entry->length);
            EXPECT_EQ(std::string(l.value, length), std::string(entry->value, entry->length));
            // Every value, decoded bytes included, carries a terminating NUL just past its length,
            // so it can also be read as a C string.
            EXPECT_EQ('\0', entry->value[entry->length]);
        }
        free_string_table(&table);
        // free_string_table takes the pointer's address and resets the caller's pointer to null.
        EXPECT_EQ(nullptr, table);
    }
}

TEST(StringTable, ResultCodesWithoutTableOrEntries) {
    const std::string xml = "<r><string><id>a</id><value>1</value></string></r>";
    EXPECT_EQ(STRING_TABLE_MISSING, Load(nullptr, xml, STRING_GROUP_STRING));
    // A table put together by hand, with all three fields zero or null instead of made by
    // create_string_table, loads nothing and reports NO_PARSER.
    StringTable bare = {0, nullptr, nullptr};
    EXPECT_EQ(STRING_TABLE_NO_PARSER, Load(&bare, xml, STRING_GROUP_STRING));
}

TEST(StringTable, FailedLoadLeavesNoEntriesOfItsOwn) {
    StringTable *table = create_string_table(nullptr, 1);
    ASSERT_EQ(STRING_TABLE_LOADED, Load(table, "<r><string><id>old</id><value>1</value></string></r>",
                                        STRING_GROUP_STRING));
    // Two entries are appended before the error.
    EXPECT_EQ(STRING_TABLE_BAD_XML,
              Load(table, "<r><string><id>a</id><value>1</value><id>b</id><value>2</value></string><oops></r>",
                   STRING_GROUP_STRING));
    // The failed load removes the two entries it appended before the stray tag, so only the
    // earlier "old" entry is left and still found.
    EXPECT_EQ(1, get_ptr_array_count(table->entries));
    EXPECT_STREQ("1", lookup_string(table, "old"));
    EXPECT_EQ(nullptr, lookup_string(table, "a"));

    clear_string_table(table);
    EXPECT_EQ(STRING_TABLE_BAD_XML,
              Load(table, "<r><string><id>a</id><value>1</value><id></id></string></r>", STRING_GROUP_STRING));
    // After clear_string_table, an empty id fails the load before any entry stays behind. Both the
    // count and the loaded groups stay 0.
    EXPECT_EQ(0, get_ptr_array_count(table->entries));
    EXPECT_EQ(0, table->loaded_groups);
    free_string_table(&table);
}

TEST(StringTable, EachTableOfTheChainAnswersForTheGroupsItLoaded) {
    // The chain links document to ui to resources. A lookup falls through to the parent for a
    // group the child did not load.
    StringTable *resources = create_string_table(nullptr, 4);
    StringTable *ui = create_string_table(resources, 4);
    StringTable *document = create_string_table(ui, 1);
    const std::string both =
        "<r><string><id>k</id><value>text of the ui</value></string>"
        "<int><id>k</id><value>7</value></int>"
        "<bitmap><id>k</id><value encoding=\"base64\">AQI=</value></bitmap></r>";
    const std::string ui_text =
        "<r><string><id>k</id><value>ui</value><id>only_ui</id><value>u</value></string>"
        "<int><id>k</id><value>99</value></int></r>";
    // Resources reads only its bitmap and int groups. Its string "text of the ui" is therefore
    // never added, which is why the lookup of "k" in resources finds nothing further on.
    ASSERT_EQ(STRING_TABLE_LOADED, Load(resources, both, STRING_GROUP_BITMAP | STRING_GROUP_INT));
    // Ui reads only its string group, so its int value 99 is dropped and int lookups of "k" reach
    // the 7 held in resources.
    ASSERT_EQ(STRING_TABLE_LOADED, Load(ui, ui_text, STRING_GROUP_STRING));

    struct Case {
        StringTable *table;
        const char *name;
    } cases[] = {{ui, "ui"}, {document, "document"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ("ui", lookup_string(c.table, "k"));
        EXPECT_STREQ("u", lookup_string(c.table, "only_ui"));
        EXPECT_EQ(7, lookup_int_string(c.table, "k"));  // the UI text's int group was not loaded
        EXPECT_EQ(1, has_bitmap_string(c.table, "k"));
        int length = 0;
        const char *bytes = lookup_bitmap_string(c.table, "k", &length);
        ASSERT_EQ(2, length);
        EXPECT_EQ(1, bytes[0]);
        EXPECT_EQ(0, has_bitmap_string(c.table, "only_ui"));
        // A key missing from the bitmap group gives null and sets the out length to 0, so a caller
        // never sees a stale length.
        EXPECT_EQ(nullptr, lookup_bitmap_string(c.table, "missing", &length));
        EXPECT_EQ(0, length);
    }
    EXPECT_EQ(nullptr, lookup_string(resources, "k"));
    // A null key or a null table gives null instead of failing.
    EXPECT_EQ(nullptr, lookup_string(ui, nullptr));
    EXPECT_EQ(nullptr, lookup_string(nullptr, "k"));

    // Entries appended after a lookup sorted the table are found too.
    ASSERT_EQ(STRING_TABLE_LOADED, Load(ui, "<r><string><id>a_new</id><value>n</value></string></r>",
                                        STRING_GROUP_STRING));
    // Entries loaded into ui after earlier lookups are still found through the document table.
    EXPECT_STREQ("n", lookup_string(document, "a_new"));
    EXPECT_STREQ("ui", lookup_string(document, "k"));

    // Each child table is freed before the table it points to, so no table is freed while another
    // still refers to it.
    free_string_table(&document);
    free_string_table(&ui);
    free_string_table(&resources);
}

TEST(StringTable, IntEntriesReadTheirLeadingNumber) {
    StringTable *table = create_string_table(nullptr, 8);
    ASSERT_EQ(STRING_TABLE_LOADED,
              Load(table,
                   "<r><int><id>a</id><value>12abc</value><id>b</id><value>abc</value>"
                   "<id>c</id><value> -7</value><id>d</id><value>99999999999</value></int></r>",
                   STRING_GROUP_INT));
    struct Case {
        const char *key;
        int value;
    } cases[] = {{"a", 12}, {"b", 0}, {"c", -7}, {"d", 0}, {"missing", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.value, lookup_int_string(table, c.key));
    }
    free_string_table(&table);
}
