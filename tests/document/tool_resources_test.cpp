// Every tool a tool bar can show has its texts in both languages and, when its
// row names one, its icon among the program's pictures.
#include "core/document/string_tables.h"
#include "core/document/tool_table.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string>

namespace {

std::string readFile(const std::string &path) {
    std::string bytes;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    fclose(file);
    return bytes;
}

struct LoadedTable {
    StringTable *table = nullptr;
    LoadedTable(const char *file, int group) {
        const std::string xml = readFile(std::string(SOURCE_DIR "/resources/") + file);
        table = create_string_table(nullptr, 64);
        EXPECT_EQ(STRING_TABLE_LOADED, load_string_table(table, xml.data(), (int)xml.size(), group)) << file;
    }
    ~LoadedTable() { free_string_table(&table); }
};

}  // namespace

TEST(ToolResources, EveryNamedToolHasItsTextsAndIcon) {
    LoadedTable english("languages/strings_en_US.xml", STRING_GROUP_STRING);
    LoadedTable french("languages/strings_fr_FR.xml", STRING_GROUP_STRING);
    LoadedTable icons("icons.xml", STRING_GROUP_BITMAP);
    int named = 0;
    for (int i = 0; i < get_tool_row_count(); ++i) {
        const ToolRow *row = get_tool_row_at(i);
        if (!row->table.name) continue;
        ++named;
        SCOPED_TRACE(row->table.name);
        EXPECT_NE(nullptr, lookup_string(english.table, row->hint_key));
        EXPECT_NE(nullptr, lookup_string(french.table, row->hint_key));
        // A tool without an icon of its own has no picture under its name
        // either: one added to the resources must be named in its row.
        if (row->icon)
            EXPECT_EQ(1, has_bitmap_string(icons.table, row->icon)) << row->icon;
        else
            EXPECT_EQ(0, has_bitmap_string(icons.table, row->table.name));
    }
    EXPECT_EQ(130, named);
}

TEST(ToolResources, TheBuiltInLayoutsListOnlyNamedTools) {
    for (const ToolbarLayout *layout : {get_default_tools_layout(), get_default_actions_layout()}) {
        ASSERT_NE(nullptr, layout);
        for (int g = 0; g < get_toolbar_group_count(layout); ++g)
            for (int e = 0; e < get_toolbar_group_size(layout, g); ++e) {
                const char *name = get_toolbar_entry_name(layout, g, e);
                if (name && name[0] == '-' && name[1] == '\0') continue;
                SCOPED_TRACE(name ? name : "(none)");
                const ToolRow *row = find_tool_row_by_name(name);
                ASSERT_NE(nullptr, row);
                EXPECT_EQ(row->table.tool_id, get_toolbar_entry_tool(layout, g, e));
            }
    }
}
