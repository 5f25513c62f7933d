// Replays the seed corpus of the figure text fuzz targets and seeded
// mutations of it (3000 by default, to keep the suite short; the environment
// variable FIGURE_TEXT_FUZZ_ROUNDS asks for more): no input may crash, leak,
// or give a figure whose written text does not read back (the sanitizer
// build checks the first two).
#include "tests/support/fuzz_figure_text.h"

#include "support/seeded_mutator.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string> load_corpus() { return load_mutation_corpus("tests/data/fuzz/figure_text"); }

int run(const std::string &bytes) {
    return fuzz_figure_text_once(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

// The format's own tokens, sprinkled into the mutants.
const std::vector<std::string> kFigureTextTokens = {"(", ")", ";", ",", "\"", "\\", "<", ">", "</de_figure>",
                                             "nan", "1e999", "-1", "2147483647", "k00(", "kat(1,",
                                             "a05=\"", "s01(", "animate(1,", "]]>"};

} // namespace

TEST(FigureTextFuzz, SeedCorpusReadsAsExpected) {
    const std::map<std::string, int> expected = {
        {"every_kind_document.txt", 1}, {"every_kind_clipboard.txt", 1}, {"every_kind_with_view.txt", 1},
        {"document_wrapped.txt", 1},    {"short_keywords.txt", 1},       {"damaged.txt", 0},
        {"empty_net.txt", 0},           {"bad_end_tag_macro.txt", 0},
    };
    std::map<std::string, std::string> corpus = load_corpus();
    ASSERT_EQ(expected.size(), corpus.size());
    for (const auto &entry : corpus) {
        SCOPED_TRACE(entry.first);
        ASSERT_EQ(1u, expected.count(entry.first));
        EXPECT_EQ(expected.at(entry.first), run(entry.second));
    }
}

TEST(FigureTextFuzz, SeededMutationsNeverBreakTheReaders) {
    std::map<std::string, std::string> corpus = load_corpus();
    std::vector<std::string> seeds;
    for (const auto &entry : corpus) seeds.push_back(entry.second);
    ASSERT_FALSE(seeds.empty());
    const int rounds = getenv("FIGURE_TEXT_FUZZ_ROUNDS") ? atoi(getenv("FIGURE_TEXT_FUZZ_ROUNDS")) : 3000;
    int read = 0;
    for (int round = 0; round < rounds; ++round) {
        SeededMutator mutator = {(uint32_t)round * 2654435761u + 1, &kFigureTextTokens};
        std::string input = mutator.mutate(seeds[(size_t)round % seeds.size()], seeds);
        SCOPED_TRACE(round);
        int result = run(input);
        ASSERT_NE(-1, result) << input;
        read += result;
        size_t view = input.find("<cg_view");
        std::string view_text = view == std::string::npos ? input : input.substr(view);
        fuzz_view_text_once(reinterpret_cast<const uint8_t *>(view_text.data()), view_text.size());
    }
    // The mutations stay close enough to the seeds that some still read.
    EXPECT_GT(read, rounds / 20);
}
