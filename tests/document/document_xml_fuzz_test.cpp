// Replays the seed corpus of the document XML fuzz target and a few thousand
// seeded mutations of it: no input may crash, leak, or load into a document
// whose written text does not read back (the sanitizer build checks the first
// two).
#include "support/fuzz_document_xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string> load_corpus() {
    std::map<std::string, std::string> corpus;
    const std::filesystem::path folder = std::filesystem::path(SOURCE_DIR) / "tests/data/documents";
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        corpus[entry.path().filename().string()] = text.str();
    }
    return corpus;
}

int run(const std::string &bytes) {
    return fuzz_document_xml_once(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

// A small deterministic generator, so that a failure names its case.
struct Mutator {
    uint32_t state;
    uint32_t next() { return state = state * 1664525u + 1013904223u; }
    size_t below(size_t n) { return n ? (next() >> 8) % n : 0; }

    std::string mutate(std::string text, const std::vector<std::string> &others) {
        static const char *const tokens[] = {"<", ">", "</", "/>", "&", "&amp;", "\"", "<![CDATA[", "]]>",
                                             "<page>", "</page>", "<layer id=\"9\"/>", "nan", "-1", "\xc3",
                                             "<!DOCTYPE x>", "<pagelist current=\"9\">", "=", "\n"};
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

TEST(DocumentXmlFuzz, SeedCorpusNeverBreaksTheReader) {
    std::map<std::string, std::string> corpus = load_corpus();
    ASSERT_GT(corpus.size(), 20u);
    for (const auto &entry : corpus) {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(entry.first.rfind("good", 0) == 0 ? 1 : 0, run(entry.second));
    }
}

TEST(DocumentXmlFuzz, SeededMutationsNeverBreakTheReader) {
    std::map<std::string, std::string> corpus = load_corpus();
    std::vector<std::string> seeds;
    for (const auto &entry : corpus)
        if (entry.second.size() < 64 * 1024) seeds.push_back(entry.second);
    ASSERT_FALSE(seeds.empty());
    const std::string good = corpus["good_document.rida"];
    const int rounds = 3000;
    int loaded = 0;
    for (int round = 0; round < rounds; ++round) {
        Mutator mutator = {(uint32_t)round * 2654435761u + 1};
        // Half the rounds start from the good document, so that many mutants still load.
        const std::string &seed = round % 2 ? good : seeds[(size_t)round % seeds.size()];
        std::string input = mutator.mutate(seed, seeds);
        SCOPED_TRACE(round);
        int result = run(input);
        ASSERT_NE(-1, result) << input;
        loaded += result;
    }
    // Mutants stay close enough to the good document that some still load.
    EXPECT_GT(loaded, rounds / 100);
}
