// Replays the seed corpora of the fuzz targets of worked figures and
// documents, and seeded mutations of them (150 each by default; the
// environment variable WORKED_DOCUMENTS_FUZZ_ROUNDS asks for more): scripts
// run on a figure of every kind, and runs of a user's operations with the
// tools of the toolbars. What each leaves must save, open again and save to
// the same text; the sanitizer build checks that none crashes or leaks.
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/document_fixtures.h"

#include "support/seeded_mutator.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <map>
#include <string>
#include <vector>

namespace {

uint32_t rounds() {
    const char *asked = getenv("WORKED_DOCUMENTS_FUZZ_ROUNDS");
    return asked && atoi(asked) > 0 ? (uint32_t)atoi(asked) : 150u;
}

std::vector<std::string> corpus_of(const char *folder) {
    std::vector<std::string> inputs;
    for (const auto &entry : load_mutation_corpus(folder)) inputs.push_back(entry.second);
    return inputs;
}

int run_script(const std::string &figure, const std::string &bytes) {
    return fuzz_action_script_once(figure, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

}  // namespace

TEST(WorkedDocumentsFuzz, ScriptsLeaveAFigureThatSavesAndReopens) {
    const std::string figure = read_source_file("tests/data/fuzz/figure_text/every_kind_with_view.txt");
    ASSERT_FALSE(figure.empty());
    const std::vector<std::string> inputs = corpus_of("tests/data/fuzz/action_scripts");
    ASSERT_FALSE(inputs.empty());
    for (const std::string &input : inputs) EXPECT_EQ(1, run_script(figure, input)) << input.substr(1);
    const std::vector<std::string> tokens = {"(", ")", ";", ",", "\"", "\\", "$1", "$165", "$89", "onClick(",
                                             "onEnter(", "hide_objects(", "valuate_objects(", "\x01"};
    for (uint32_t seed = 1; seed <= rounds(); ++seed) {
        SeededMutator mutator = {seed, &tokens};
        const std::string input = mutator.mutate(inputs[seed % inputs.size()], inputs);
        SCOPED_TRACE(seed);
        EXPECT_GE(run_script(figure, input), 0) << input;
    }
}

TEST(WorkedDocumentsFuzz, UsersRunsLeaveADocumentThatSavesAndReopens) {
    EnglishApplication application;
    const std::vector<int> tools = toolbar_tools();
    ASSERT_GT(tools.size(), 50u);
    const std::vector<std::string> inputs = corpus_of("tests/data/fuzz/document_operations");
    ASSERT_FALSE(inputs.empty());
    auto run = [&](const std::string &bytes) {
        return fuzz_document_operations_once(tools, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    };
    for (const std::string &input : inputs) EXPECT_EQ(1, run(input));
    for (uint32_t seed = 1; seed <= rounds(); ++seed) {
        SeededMutator mutator = {seed, nullptr};
        std::string input = mutator.mutate(inputs[seed % inputs.size()], inputs);
        input.resize(std::min<size_t>(input.size(), 256));
        SCOPED_TRACE(seed);
        EXPECT_EQ(1, run(input));
    }
}
