// Seeded random mutation of property texts: whatever the bytes, the reader
// ends with a consistent list, and what it keeps reads back to itself.
#include "core/base/core_memory.h"
#include "core/base/property_list.h"
#include "support/seeded_mutator.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Parses the text and returns the list's normal form, list.text, or "" when no entry was kept.
// Passing a text already in normal form must give it back unchanged.
std::string normalised(const char *text) {
    PropertyList list = {};
    EXPECT_EQ(1, parse_property_list(&list, text));
    std::string out = list.text ? list.text : "";
    clear_property_list(&list);
    return out;
}

// Each seed mutates one of the five seed texts, chosen as seed modulo their count, with the listed
// tokens. Whatever comes out must parse into a well-formed list whose written form is a fixed
// point.
TEST(PropertyListFuzzTest, MutatedTextsLeaveAConsistentListThatReadsBackToItself) {
    const std::vector<std::string> seeds = {
        "class=\"a,b,c\"",
        "  class = \" a , b ,, c \" ,mass=\"2\"",
        "accept=\"*\",limit=\"3\"",
        "name=\"x\\\"y\",empty=\"\"",
        "a=\"1\" b=\"2\",,c=\"\\\\\"",
    };
    const std::vector<std::string> tokens = {"=", "\"", ",", "\\", " ", "class", "accept", "limit", "\\\"", "\xC3\xA9"};
    // The mutator is built from the seed alone, so the seed shown by SCOPED_TRACE is enough to
    // repeat a failing input.
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        SeededMutator mutator = {seed, &tokens};
        const std::string &start = seeds[seed % seeds.size()];
        std::string text = mutator.mutate(start, seeds);
        SCOPED_TRACE(seed);
        PropertyList list = {};
        // parse_property_list returns 1 for every input here, however damaged; what cannot be read
        // is simply not kept.
        ASSERT_EQ(1, parse_property_list(&list, text.c_str()));
        ASSERT_GE(list.count, 0);
        // entries may be null only when count is 0.
        ASSERT_TRUE(list.count == 0 || list.entries);
        for (int i = 0; i < list.count; ++i) {
            ASSERT_NE(nullptr, list.entries[i].name);
            ASSERT_NE(nullptr, list.entries[i].value);
        }
        char *written = nullptr;
        ASSERT_EQ(1, write_property_list(&list, &written));
        std::string once = written ? written : "";
        release_block(written);
        // Written text parsed again must normalise to itself.
        EXPECT_EQ(once, normalised(once.c_str()));
        // The same list reads again from its own text, fully replaced.
        ASSERT_EQ(1, parse_property_list(&list, once.c_str()));
        EXPECT_EQ(once, list.text ? std::string(list.text) : std::string());
        clear_property_list(&list);
    }
}

// The corpus of good and damaged property texts, as it stands and mutated.
TEST(PropertyListFuzzTest, CorpusTextsAndTheirMutationsReadBackToThemselves) {
    // load_mutation_corpus maps each file name to its contents. Only the contents are used as
    // inputs.
    const std::map<std::string, std::string> corpus = load_mutation_corpus("tests/data/fuzz/property_list");
    ASSERT_FALSE(corpus.empty());
    std::vector<std::string> inputs;
    for (const auto &entry : corpus) inputs.push_back(entry.second);
    const std::vector<std::string> tokens = {"=", "\"", ",", "\\", " ", "class", "limit", "\\\"", "nan", "1e999"};
    for (uint32_t seed = 0; seed < 1500; ++seed) {
        const std::string &start = inputs[seed % inputs.size()];
        SeededMutator mutator = {seed, &tokens};
        // The first inputs.size() seeds take each corpus text unchanged. Every later seed mutates
        // one of them.
        const std::string text = seed < inputs.size() ? start : mutator.mutate(start, inputs);
        SCOPED_TRACE(seed);
        PropertyList list = {};
        ASSERT_EQ(1, parse_property_list(&list, text.c_str()));
        for (int i = 0; i < list.count; ++i) {
            ASSERT_NE(nullptr, list.entries[i].name);
            // Besides being non-null, every kept name must be non-empty.
            EXPECT_NE('\0', list.entries[i].name[0]);
            ASSERT_NE(nullptr, list.entries[i].value);
        }
        const std::string once = list.text ? list.text : "";
        EXPECT_EQ(once, normalised(once.c_str()));
        clear_property_list(&list);
    }
}

}  // namespace
