// Replays the seed corpus of the document XML fuzz target and a few thousand
// seeded mutations of it: no input may crash, leak, or load into a document
// whose written text does not read back (the sanitizer build checks the first
// two).
#include "support/fuzz_document_xml.h"

#include "support/seeded_mutator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string> load_corpus() { return load_mutation_corpus("tests/data/documents"); }

int run(const std::string &bytes) {
    return fuzz_document_xml_once(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

// The format's own tokens, sprinkled into the mutants.
const std::vector<std::string> kDocumentTokens = {"<", ">", "</", "/>", "&", "&amp;", "\"", "<![CDATA[", "]]>",
                                             "<page>", "</page>", "<layer id=\"9\"/>", "nan", "-1", "\xc3",
                                             "<!DOCTYPE x>", "<pagelist current=\"9\">", "=", "\n"};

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
        SeededMutator mutator = {(uint32_t)round * 2654435761u + 1, &kDocumentTokens};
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
