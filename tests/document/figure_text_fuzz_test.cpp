// Replays the seed corpus of the figure text fuzz targets and seeded
// mutations of it (3000 by default, to keep the suite short; the environment
// variable FIGURE_TEXT_FUZZ_ROUNDS asks for more): no input may crash, leak,
// or give a figure whose written text does not read back (the sanitizer
// build checks the first two).
#include "tests/support/fuzz_figure_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string> load_corpus() {
    std::map<std::string, std::string> corpus;
    const std::filesystem::path folder = std::filesystem::path(SOURCE_DIR) / "tests/data/fuzz/figure_text";
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        corpus[entry.path().filename().string()] = text.str();
    }
    return corpus;
}

int run(const std::string &bytes) {
    return fuzz_figure_text_once(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

// A small deterministic generator, so that a failure names its case.
struct Mutator {
    uint32_t state;
    uint32_t next() { return state = state * 1664525u + 1013904223u; }
    size_t below(size_t n) { return n ? (next() >> 8) % n : 0; }

    std::string mutate(std::string text, const std::vector<std::string> &others) {
        static const char *const tokens[] = {"(", ")", ";", ",", "\"", "\\", "<", ">", "</de_figure>",
                                             "nan", "1e999", "-1", "2147483647", "k00(", "kat(1,",
                                             "a05=\"", "s01(", "animate(1,", "]]>"};
        int steps = 1 + (int)below(4);
        for (int s = 0; s < steps; ++s) {
            size_t at = below(text.size() + 1);
            switch (below(6)) {
            case 0:
                if (!text.empty()) text[below(text.size())] = (char)next();
                break;
            case 1: text.insert(at, tokens[below(sizeof tokens / sizeof *tokens)]); break;
            case 2: text.erase(at, below(16)); break;
            case 3: text.insert(at, text.substr(below(text.size() + 1), below(64))); break;
            case 4: {
                const std::string &other = others[below(others.size())];
                text.insert(at, other.substr(below(other.size() + 1), below(128)));
                break;
            }
            default: text.resize(at); break;
            }
        }
        return text;
    }
};

} // namespace

TEST(FigureTextFuzz, SeedCorpusReadsAsExpected) {
    const std::map<std::string, int> expected = {
        {"every_kind_document.txt", 1}, {"every_kind_clipboard.txt", 1}, {"every_kind_with_view.txt", 1},
        {"document_wrapped.txt", 1},    {"short_keywords.txt", 1},       {"damaged.txt", 0},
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
        Mutator mutator = {(uint32_t)round * 2654435761u + 1};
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
