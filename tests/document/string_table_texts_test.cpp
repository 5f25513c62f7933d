// The English and French tables as a whole: the same keys, the same
// placeholders per key, no key left showing, and hints that name objects in
// full sentences in both languages.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/designation_texts.h"
#include "core/document/string_tables.h"
#include "core/base/hover_record.h"
#include "core/model/hover_description.h"

namespace {

std::string read_table(const char *language) {
    std::ifstream file(std::string(SOURCE_DIR) + "/resources/languages/strings_" + language + ".xml",
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Key → value as the table's loader sees them.
std::map<std::string, std::string> entries_of(const char *language) {
    const std::string xml = read_table(language);
    StringTable *table = create_string_table(nullptr, 64);
    std::map<std::string, std::string> result;
    if (load_string_table(table, xml.data(), (int)xml.size(), STRING_GROUP_STRING) == STRING_TABLE_LOADED) {
        for (int i = 0; i < table->entries->count; ++i) {
            const StringEntry *entry = (const StringEntry *)table->entries->items[i];
            if (entry->key) result[entry->key] = entry->value ? entry->value : "";
        }
    }
    free_string_table(&table);
    return result;
}

// The placeholders a text must keep whatever its language: "${...}" and "%N".
std::multiset<std::string> placeholders(const std::string &text) {
    static const std::regex pattern("\\$\\{[^}]*\\}|%[0-9]");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

struct TableDocument {
    StringTable *table = nullptr;
    CoreDocument document{};
    explicit TableDocument(const char *language) {
        const std::string xml = read_table(language);
        table = create_string_table(nullptr, 64);
        load_string_table(table, xml.data(), (int)xml.size(), STRING_GROUP_STRING);
        document.string_table = table;
    }
    ~TableDocument() { free_string_table(&table); }
};

HoverDescription request(const char *key, int object_class, int is_new) {
    HoverDescription r{};
    r.hint_key = (char *)key;
    r.object_class = object_class;
    r.new_flag = is_new;
    r.number_subtype = -1;
    r.line_subtype = -1;
    r.conic_subtype = -1;
    r.polygon_vertex_count = -1;
    r.polyhedron_subtype = -1;
    return r;
}

}  // namespace

TEST(StringTableTexts, BothLanguagesHoldTheSameKeysAndPlaceholders) {
    const auto english = entries_of("en_US");
    const auto french = entries_of("fr_FR");
    ASSERT_GT(english.size(), 700u);
    for (const auto &[key, value] : english) {
        auto other = french.find(key);
        if (other == french.end()) {
            ADD_FAILURE() << "no French text for " << key;
            continue;
        }
        EXPECT_EQ(placeholders(value), placeholders(other->second)) << key;
    }
    for (const auto &entry : french)
        EXPECT_TRUE(english.count(entry.first)) << "no English text for " << entry.first;
}

// Two entries of one key: the first wins and the second is dead text that a
// translator may edit in vain.
TEST(StringTableTexts, EachKeyAppearsOnce) {
    static const std::regex id("<id>([^<]*)</id>");
    for (const char *language : {"en_US", "fr_FR"}) {
        SCOPED_TRACE(language);
        const std::string xml = read_table(language);
        std::set<std::string> seen;
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), id); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(seen.insert((*it)[1].str()).second) << "twice: " << (*it)[1].str();
    }
}

TEST(StringTableTexts, NoTextShowsItsKeyOrIsEmpty) {
    for (const char *language : {"en_US", "fr_FR"}) {
        SCOPED_TRACE(language);
        for (const auto &[key, value] : entries_of(language)) {
            EXPECT_NE(key, value);
            EXPECT_FALSE(value.empty()) << key;
            // A word joined by underscores is a key that reached the table.
            EXPECT_EQ(std::string::npos, value.find('_')) << key << ": " << value;
        }
    }
}

// French texts do not leave "de un", "à le" and the like to the reader.
TEST(StringTableTexts, FrenchTextsKeepElisionAndContraction) {
    // "de le" and "de les" stay allowed: before a verb they are a preposition
    // and a pronoun ("le droit de le lire").
    static const std::regex wrong("(^|[ '])(de (un|une) |de ce [aeiouéèh]|à (le|les) [a-zé]+ (de|du|des) )");
    const auto french = entries_of("fr_FR");
    for (const auto &[key, value] : french)
        EXPECT_FALSE(std::regex_search(value, wrong)) << key << ": " << value;
}

// French puts a space before "?", "!", ":" and ";": a breaking one lets a
// box that wraps its text start a line with the sign alone
// ("...avant de la fermer" / "?"), so it is a no-break space.
TEST(StringTableTexts, FrenchDoubleSignsKeepTheirSpaceAttached) {
    const auto french = entries_of("fr_FR");
    for (const auto &[key, value] : french)
        for (size_t at = value.find_first_of("?!:;"); at != std::string::npos;
             at = value.find_first_of("?!:;", at + 1))
            EXPECT_FALSE(at > 0 && (value[at - 1] == ' ' || value[at - 1] == '\t')) << key << ": " << value;
}

// Every hint that names an object finds a designation, with each qualifier it
// asks for, for every class and form: a missing text would hide the hint.
TEST(StringTableTexts, EveryHintNamesEachKindOfObjectInBothLanguages) {
    for (const char *language : {"en_US", "fr_FR"}) {
        SCOPED_TRACE(language);
        TableDocument fixture(language);
        std::vector<std::string> hint_keys;
        for (const auto &[key, value] : entries_of(language))
            if (value.find("${0") != std::string::npos) hint_keys.push_back(key);
        ASSERT_GT(hint_keys.size(), 150u);
        for (const std::string &key : hint_keys) {
            for (int object_class = 1; object_class <= 81; ++object_class) {
                for (int is_new : {0, 1}) {
                    HoverDescription r = request(key.c_str(), object_class, is_new);
                    const char *text = format_designation_text(&fixture.document, &r);
                    ASSERT_NE(nullptr, text) << key << " class " << object_class << " new " << is_new;
                    EXPECT_EQ(nullptr, strstr(text, "${")) << key << ": " << text;
                }
            }
        }
    }
}

TEST(StringTableTexts, DesignationsReadAsSentences) {
    struct Case {
        const char *language;
        const char *key;
        int object_class;
        int is_new;
        const char *expected;
    };
    const Case cases[] = {
        {"en_US", "midpoint_midpoint_of_x", 14, 0, "Midpoint of this segment"},
        {"fr_FR", "midpoint_midpoint_of_x", 14, 0, "Milieu de ce segment"},
        {"fr_FR", "midpoint_midpoint_of_x", 1, 1, "Milieu d'un nouveau point"},
        {"fr_FR", "circle_sector_of_x", 20, 0, "Secteur de ce cercle"},
        {"fr_FR", "number_length_of_x", 23, 0, "Longueur de cet arc de cercle"},
        {"fr_FR", "line_line_by_x", 1, 1, "Droite passant par un nouveau point"},
        {"en_US", "line_line_by_x", 1, 1, "Line through a new point"},
        {"fr_FR", "number_area_of_x", 26, 0, "Aire de ce polygone"},
        {"fr_FR", "object_rotation_rotation_around_x", 1, 1, "Rotation autour d'un nouveau point"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        TableDocument fixture(c.language);
        HoverDescription r = request(c.key, c.object_class, c.is_new);
        const char *text = format_designation_text(&fixture.document, &r);
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ(c.expected, text);
    }
}
