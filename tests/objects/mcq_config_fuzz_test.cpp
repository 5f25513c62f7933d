// Seeded random mutation of multiple-choice definition texts, from a corpus
// of good and damaged texts: a text is read whole or the question is left as
// it was, and what is read writes a text that reads back to itself.
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/object_graph.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"
#include "core/graph/object_lists.h"
#include "support/mcq_fixtures.h"
#include "support/seeded_mutator.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string>
#include <vector>

namespace {

// What every question read from any text holds to.
void expect_sound(const McqData *question) {
    ASSERT_GE(question->response_count, 0);
    ASSERT_LE(question->response_count, MCQ_MAX_RESPONSES);
    ASSERT_TRUE(question->response_count == 0 || question->responses);
    EXPECT_GT(question->font_size, 0);
    int checked = 0;
    for (int i = 0; i < question->response_count; ++i) {
        EXPECT_GT(question->responses[i].font_size, 0);
        EXPECT_TRUE(isfinite(question->responses[i].value));
        checked += question->responses[i].checked != 0;
    }
    if (question->type == MCQ_UNIQUE) {
        EXPECT_LE(checked, 1);
    }
}

TEST(McqConfigFuzzTest, MutatedTextsAreReadWholeOrNotAtAll) {
    const std::map<std::string, std::string> corpus = load_mutation_corpus("tests/data/fuzz/mcq_config");
    ASSERT_FALSE(corpus.empty());
    std::vector<std::string> inputs;
    for (const auto &entry : corpus) inputs.push_back(entry.second);
    const std::vector<std::string> tokens = {"(", ")", "\"", "\\", ",", "=", " ", "config", "question", "response",
                                             "text=\"", "font_size=\"", "value=\"", "check=\"on\"", "\\\"",
                                             "type=\"unique\"", "\xC3\xA9"};
    ObjectList *list = create_object_list();
    int read = 0;
    for (uint32_t seed = 0; seed < 6000; ++seed) {
        // The corpus as it stands first, then its mutations.
        const std::string &start = inputs[seed % inputs.size()];
        SeededMutator mutator = {seed, &tokens};
        const std::string text = seed < inputs.size() ? start : mutator.mutate(start, inputs);
        SCOPED_TRACE(seed);
        McqData *question = get_mcq_data(create_mcq(list));
        ASSERT_NE(nullptr, question);
        const std::string before = mcq_config_text(question);
        if (!parse_mcq_config(question, text.c_str())) {
            EXPECT_EQ(before, mcq_config_text(question));
            continue;
        }
        ++read;
        expect_sound(question);
        const std::string once = mcq_config_text(question);
        McqData *again = get_mcq_data(create_mcq(list));
        ASSERT_EQ(1, parse_mcq_config(again, once.c_str()));
        EXPECT_EQ(once, mcq_config_text(again));
    }
    // The mutations reach both answers of the reader.
    EXPECT_GT(read, 100);
    EXPECT_LT(read, 5000);
    free_object_list(&list, nullptr, nullptr);
}

}  // namespace
