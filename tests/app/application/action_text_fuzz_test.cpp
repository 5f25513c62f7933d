// Action texts come from documents: whatever the bytes, the reader ends with
// a set whose own text reads back to itself, and what it could not hold is
// named, not dropped in silence.
#include "ui_base/action_parameters.h"
#include "core/base/core_memory.h"
#include "core/objects/action_tables.h"
#include "core/objects/activity_payloads.h"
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

// The texts the mutations start from: a few of each shape, the given ones,
// and the fuzz corpus of bad action texts.
std::vector<std::string> mutation_seeds(std::vector<std::string> extra) {
    std::vector<std::string> seeds = {
        "onClick(hide_objects());",
        "onDown(hide_objects($3,$5));onUp(show_objects($3,$5));",
        "onClick(play_sound(\"a \\\"b\\\".wav\",2));",
        "onEnter(goto_page(next);select_tool(point_tool,1));",
        "onClick(print_page(orientation=\"landscape\"));",
    };
    seeds.insert(seeds.end(), extra.begin(), extra.end());
    for (const auto &entry : load_mutation_corpus("tests/data/fuzz/action_text")) seeds.push_back(entry.second);
    return seeds;
}

const std::vector<std::string> kMutationTokens = {"(", ")", ";", ",", "\"", "\\", "$", "on", "onClick", "=", " ", "\xC3\xA9"};

TEST(ActionTextReader, MutatedTextsGiveASetThatReadsBackToItself) {
    const std::vector<std::string> seeds = mutation_seeds({});
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        SeededMutator mutator = {seed, &kMutationTokens};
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

// The rows the core runs from a text: event, command and argument text.
std::vector<std::string> coreRows(const std::string &text, bool *read) {
    ActionTable table;
    zero_block(sizeof table, &table);
    *read = read_action_table_text(&table, text.c_str(), nullptr) == 1;
    std::vector<std::string> rows;
    for (int i = 0; i < table.row_count; ++i)
        rows.push_back(std::string(table.rows[i].event) + "|" + table.rows[i].command + "|" + table.rows[i].arguments);
    clear_action_table(&table);
    return rows;
}

// A script the dialog reads whole and writes back unchanged (OK without an
// edit) runs as it did: the core finds the same rows in both texts.
TEST(ActionTextReader, WhatTheDialogWritesBackRunsAsBefore) {
    const std::vector<std::string> seeds = mutation_seeds({
        "onClick(valuate_objects($3,$4,\"1,5\",\"x\\\\y\"));",
        "onDown(pulse_objects($3,$4,200,4));onUp(unpulse_objects($3,$4));",
    });
    int compared = 0;
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        SeededMutator mutator = {seed, &kMutationTokens};
        const std::string text = mutator.mutate(seeds[seed % seeds.size()], seeds);
        const QString read = QString::fromUtf8(text.data(), int(text.size()));
        // Bytes that are no UTF-8 do not come from the dialog's side.
        if (read.toUtf8().toStdString() != text) continue;
        const ActionSet set(0, read);
        if (!set.unreadText().isEmpty()) continue;
        const std::string written = set.toString().toUtf8().toStdString();
        bool before = false, after = false;
        const std::vector<std::string> rows = coreRows(text, &before);
        if (!before) continue;
        ++compared;
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text + " written " + written);
        ASSERT_EQ(coreRows(written, &after), rows);
        ASSERT_TRUE(after);
    }
    EXPECT_GT(compared, 100);
}

}  // namespace
