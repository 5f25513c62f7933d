// The inputs kept for the Qt readers' libFuzzer target, each run once as the
// target runs it: the faults it found stay found.
#include "support/fuzz_qt_readers.h"
#include "support/seeded_mutator.h"

#include <gtest/gtest.h>

TEST(QtReadersCorpus, EveryKeptInputKeepsThePromises) {
    const std::map<std::string, std::string> corpus = load_mutation_corpus("tests/data/fuzz/qt_readers");
    ASSERT_FALSE(corpus.empty());
    for (const auto &entry : corpus) {
        SCOPED_TRACE(entry.first);
        EXPECT_TRUE(fuzzQtReadersOnce(reinterpret_cast<const uint8_t *>(entry.second.data()), entry.second.size()));
    }
}
