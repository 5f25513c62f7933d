// Action texts come from documents: whatever the bytes, the reader ends with
// a set whose own text reads back to itself, and what it could not hold is
// named, not dropped in silence.
#include "ui_base/action_parameters.h"
#include "support/seeded_mutator.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(ActionTextReader, WhatTheModelCannotHoldIsNamed) {
    struct Case {
        const char *text;
        bool unread;
    } cases[] = {
        {"onClick(hide_objects());", false},
        {"  onDown(hide_objects($3,$5)); ;onUp(show_objects($3,$5));  ", false},
        {"", false},
        {"garbage", true},
        {"onClick(f(g(1)));", true},            // the outer event is lost
        {"onClick(hide_objects());trailing", true},
        {"onDown(hide_objects($3,$5)", true},   // an event never closed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ActionSet set(4, QString::fromUtf8(c.text));
        EXPECT_EQ(!set.unreadText().isEmpty(), c.unread) << set.unreadText().toStdString();
    }
}

TEST(ActionTextReader, MutatedTextsGiveASetThatReadsBackToItself) {
    const std::map<std::string, std::string> corpus = load_mutation_corpus("tests/data/fuzz/action_text");
    std::vector<std::string> seeds = {
        "onClick(hide_objects());",
        "onDown(hide_objects($3,$5));onUp(show_objects($3,$5));",
        "onClick(play_sound(\"a \\\"b\\\".wav\",2));",
        "onEnter(goto_page(next);select_tool(point_tool,1));",
        "onClick(print_page(orientation=\"landscape\"));",
    };
    for (const auto &entry : corpus) seeds.push_back(entry.second);
    const std::vector<std::string> tokens = {"(", ")", ";", ",", "\"", "\\", "$", "on", "onClick", "=", " ", "\xC3\xA9"};
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        SeededMutator mutator = {seed, &tokens};
        const std::string text = mutator.mutate(seeds[seed % seeds.size()], seeds);
        SCOPED_TRACE(seed);
        for (int type : {0, 2, 4, 16}) {
            const ActionSet set(type, QString::fromUtf8(text.data(), int(text.size())));
            const QString written = set.toString();
            const ActionSet again(type, written);
            ASSERT_EQ(again.toString(), written);
            ASSERT_TRUE(again.unreadText().isEmpty()) << again.unreadText().toStdString();
        }
    }
}

}  // namespace
