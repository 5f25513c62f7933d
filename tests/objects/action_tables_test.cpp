// Action tables: parsing and writing scripts, the events of objects, the
// action object's evaluation and the renumbering of references after a paste.
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_scripts.h"
#include "core/document/pages.h"
#include "core/model/action_interpreter.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/figure.h"
#include "core/objects/action_tables.h"
#include "core/objects/containers.h"
#include "core/model/builders.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/graph/object_lists.h"
#include "support/object_fixtures.h"
#include "support/seeded_mutator.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each inner vector holds exactly three strings, in this order.
typedef std::vector<std::vector<std::string>> Rows;  // event, command, arguments

// Copies the rows in table order, so comparisons also check the order of the rows.
Rows RowsOf(const ActionTable *table) {
    Rows rows;
    for (int i = 0; i < table->row_count; ++i)
        rows.push_back({table->rows[i].event, table->rows[i].command, table->rows[i].arguments});
    return rows;
}

// What the command executor was handed, and a way to act like a command
// that changes the watched number.
struct Executor {
    // One entry per command call, whether or not the command is refused.
    std::vector<std::string> calls;  // "event command arguments"
    // When nonzero, record_command reports failure, after it has recorded the call.
    int refuse = 0;
    FigureObject *flipped = nullptr;  // a boolean number each call flips
};

// The run_action hook has no context argument, so it reaches the fixture's executor through this
// pointer, which SetUp sets.
Executor *g_executor;

// Records every call. When `flipped` is set, it switches that boolean and invalidates its
// dependants, so the next evaluation of the action sees the new value.
int record_command(ObjectList *, const char *event, const char *command, const char *arguments, Figure *) {
    g_executor->calls.push_back(std::string(event) + " " + command + " " + arguments);
    if (g_executor->flipped) {
        NumberValue *value = get_number_data(g_executor->flipped);
        value->value = value->value != 0 ? 0 : 1;
        invalidate_dependants(g_executor->flipped);
    }
    return g_executor->refuse ? 0 : 1;
}

class ActionTablesTest : public ::testing::Test {
protected:
    // Every command run for an object in this list goes through record_command.
    void SetUp() override {
        list = create_object_list();
        list->hooks.run_action = record_command;
        g_executor = &executor;
    }
    void TearDown() override {
        free_object_list(&list, nullptr, nullptr);
        g_executor = nullptr;
    }
    // The action object takes the given parent as the number it watches. Its script is parsed when
    // it is stored.
    FigureObject *MakeAction(FigureObject *parent, const char *script) {
        FigureObject *action = make_test_object(list, KIND_ACTION, {parent}, sizeof(ActionTable));
        store_action_object_script(action, script);
        return action;
    }
    // Style and state decide which event the button runs when no event is named (see
    // ButtonsFireTheEventOfTheirStyleAndState).
    FigureObject *MakeButton(int style, int state, const char *script) {
        FigureObject *button = make_test_object(list, KIND_BUTTON_TEXT, {}, sizeof(ButtonData));
        init_button_data(button);
        get_button_data(button)->style = style;
        get_button_data(button)->state = state;
        store_object_action_text(button, script);
        return button;
    }
    // Without the invalidation, the next evaluation of the action would not read the new value.
    void SetValue(FigureObject *number, double value, int state) {
        NumberValue *stored = get_number_data(number);
        stored->value = value;
        stored->state = state;
        invalidate_dependants(number);
    }
    ObjectList *list = nullptr;
    Executor executor;
};

}  // namespace

TEST(ActionTableParsing, ScriptsBecomeRows) {
    struct Case {
        const char *text;
        int result;
        Rows rows;
    } cases[] = {
        {"onClick(show_objects($2,$5);goto_page(next));onDown(play_sound(\"a.wav\"))", 1,
         {{"onClick", "show_objects", "$2,$5"}, {"onClick", "goto_page", "next"}, {"onDown", "play_sound", "\"a.wav\""}}},
        {"onClick(open_url(\"http://a.b/x)y(\"))", 1, {{"onClick", "open_url", "\"http://a.b/x)y(\""}}},
        {"onClick(open_url(\"say \\\"(\\\"\"))", 1, {{"onClick", "open_url", "\"say \\\"(\\\"\""}}},
        {"onClick(hide_objects($1)", 0, {}},
        {"onClick(hide_objects($3););", 1, {{"onClick", "hide_objects", "$3"}}},
        {"onClick(hide_objects($3))", 1, {{"onClick", "hide_objects", "$3"}}},
        {" onClick ( hide_objects ( $3 ) ; show_objects($4) ) ; onUp(a(1))", 1,
         {{"onClick", "hide_objects", "$3"}, {"onClick", "show_objects", "$4"}, {"onUp", "a", "1"}}},
        {"onClick(a(f(1,2)))", 1, {{"onClick", "a", "f(1,2)"}}},
        {"(a(1));onUp()", 1, {}},
        {"onClick((1);b(2))", 1, {{"onClick", "b", "2"}}},
        {"onClick(a(1));onDown", 0, {{"onClick", "a", "1"}}},
        {"onClick(a(1);b)", 0, {{"onClick", "a", "1"}}},
        // Only a text read whole is taken; an item with anything but blanks
        // before its ";" is not read, the items before it stay.
        {"onClick(a(1)) trailing", 0, {}},
        {"onClick(hide_objects($1)show_objects($2));", 0, {}},
        {"onEnter(goto_page(next)x;select_tool(point_tool))", 0, {}},
        {"e(a(1)b(2;)c(3));", 0, {}},
        {"e(a(1);b(2)x)", 0, {{"e", "a", "1"}}},
        {"(()()()", 0, {}},
        {"onClick(a(1));x", 0, {{"onClick", "a", "1"}}},
        {"onClick(a(1);;b(2));;onUp(c(3));", 1, {{"onClick", "a", "1"}, {"onClick", "b", "2"}, {"onUp", "c", "3"}}},
        {"onClick(a\"(1))", 0, {}},       // names are plain words
        {"on)Click(a(1))", 0, {}},
        {"e(a(x\\ );b(1));", 1, {{"e", "a", "x\\ "}, {"e", "b", "1"}}},   // an escaped blank is kept
        {"", 1, {}},
        {"onClick(a(\\)))", 1, {{"onClick", "a", "\\)"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ActionTable table = {};
        // A copy, because clear_action_table frees the table's text.
        table.text = duplicate_text(c.text);
        EXPECT_EQ(c.result, parse_action_table(&table));
        EXPECT_EQ(c.rows, RowsOf(&table));
        // Parsing only fills the rows and never rewrites the text, not even when the text is
        // refused.
        EXPECT_STREQ(c.text, table.text) << "the text stays";
        // Frees the text and the rows, so the same local table can serve every case.
        clear_action_table(&table);
    }
    ActionTable empty = {};
    // A zeroed table has no text and parses as an empty script. A null table is refused.
    EXPECT_EQ(1, parse_action_table(&empty));
    EXPECT_EQ(0, parse_action_table(nullptr));
}

TEST(ActionTableParsing, RowsAreWrittenEventByEvent) {
    ActionTable table = {};
    // add_action_row takes the event first and the table second.
    ASSERT_EQ(1, add_action_row("onClick", &table, "hide_objects", "$3"));
    ASSERT_EQ(1, add_action_row("onDown", &table, "a", "\"x;)\""));
    // Empty arguments are accepted; an empty event or an empty command is not.
    ASSERT_EQ(1, add_action_row("onClick", &table, "show_objects", ""));
    EXPECT_EQ(0, add_action_row("", &table, "a", "1"));
    EXPECT_EQ(0, add_action_row("onClick", &table, "", "1"));
    ASSERT_EQ(1, write_action_table(&table));
    // Writing groups the rows by event, in the order in which each event first appears, so
    // onClick's second row comes before onDown. Every command and every event is closed with ";".
    EXPECT_STREQ("onClick(hide_objects($3);show_objects(););onDown(a(\"x;)\"););", table.text);
    // The written form parses back to the same rows, grouped by event.
    Rows written = RowsOf(&table);
    // Parsing the written text replaces the rows with what it reads back.
    ASSERT_EQ(1, parse_action_table(&table));
    EXPECT_EQ((Rows{{"onClick", "hide_objects", "$3"}, {"onClick", "show_objects", ""}, {"onDown", "a", "\"x;)\""}}),
              RowsOf(&table));
    // Clearing leaves no text and no rows behind.
    clear_action_table(&table);
    EXPECT_EQ(nullptr, table.text);
    EXPECT_EQ(0, table.row_count);
}

TEST(ActionTableParsing, ARefusedScriptNamesThePlace) {
    struct Case {
        const char *text;
        // "onClick(hide_objects($1)show_objects($2));" gives 24: the ")" of the first command is
        // at 23 and the "s" that follows it at 24. Blanks are skipped, so the error in
        // "onClick(a(1)) trailing" is at the "t", 14.
        int error;   // byte offset, -1 when read
    } cases[] = {
        {"onClick(hide_objects($1)show_objects($2));", 24},
        {"onEnter(goto_page(next)x;select_tool(point_tool))", 23},
        {"onClick(a(1)) trailing", 14},
        {"onClick(hide_objects($1)", 7},     // the "(" never closed
        {"onClick(a(1);b)", 13},           // a command without "("
        {"onClick(a(1));", -1},
        {"", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ActionTable table = {};
        table.text = duplicate_text(c.text);
        // Set to -2 first, to show that the call always writes the offset, and writes -1 when the
        // text is read.
        int error = -2;
        // Returns 1 for a text that is read and 0 for one that is refused.
        EXPECT_EQ(c.error < 0 ? 1 : 0, parse_action_table_at(&table, &error));
        EXPECT_EQ(c.error, error);
        clear_action_table(&table);
    }
}

namespace {
// The rows of each event in their order, events in the order of their first
// rows: what a written table holds.
Rows GroupedByEvent(const Rows &rows) {
    Rows grouped;
    // Marks the rows already placed, so each row is output only once.
    std::vector<bool> taken(rows.size(), false);
    // For each row not yet placed, this row and every later row with the same event are output
    // together. For rows e,f,e the result is e,e,f.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (taken[i]) continue;
        for (size_t j = i; j < rows.size(); ++j)
            if (!taken[j] && rows[j][0] == rows[i][0]) {
                grouped.push_back(rows[j]);
                taken[j] = true;
            }
    }
    return grouped;
}
}  // namespace

TEST(ActionTableParsing, WhatIsReadIsWrittenToReadBackTheSame) {
    // Read unchanged, then used as the bases for mutation.
    std::vector<std::string> seeds = {
        "onClick(show_objects($2,$5);goto_page(next));onDown(play_sound(\"a.wav\"))",
        "e(a(x\\ );b(1));",
        "e(a(1));f(b(\"x;)\"));e(c( 2 ))",
        "onClick(open_url(\"say \\\"(\\\"\"))",
        "onClick(a(f(1,2)));;onUp(b(\\)))",
    };
    // Each corpus entry is a pair whose second member is the text.
    for (const auto &entry : load_mutation_corpus("tests/data/fuzz/action_text")) seeds.push_back(entry.second);
    const std::vector<std::string> tokens = {"(", ")", ";", ",", "\"", "\\", " ", "$", "onClick", "\\ "};
    int read = 0;
    // The first texts are the seeds themselves. The others mutate the seed at seed % seeds.size(),
    // so every run produces the same texts.
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        SeededMutator mutator = {seed, &tokens};
        const std::string text = seed < seeds.size() ? seeds[seed] : mutator.mutate(seeds[seed % seeds.size()], seeds);
        SCOPED_TRACE(text);
        ActionTable table = {};
        table.text = duplicate_text(text.c_str());
        // Only texts that parse are checked. A refused text just needs to be cleared without
        // trouble.
        if (parse_action_table(&table) == 1) {
            ++read;
            const Rows rows = RowsOf(&table);
            ASSERT_EQ(1, write_action_table(&table));
            SCOPED_TRACE(table.text);
            ASSERT_EQ(1, parse_action_table(&table));
            // Written and read back, the rows match the first reading grouped by event.
            EXPECT_EQ(GroupedByEvent(rows), RowsOf(&table));
        }
        clear_action_table(&table);
    }
    // Ensures that enough of the mutated texts still parse for the round trip to be tested.
    EXPECT_GT(read, 100);
}

TEST(ActionTableParsing, ReferencesOutsideQuotes) {
    struct Case {
        const char *arguments;
        int n;
        int found;
        const char *before, *reference, *after;
    } cases[] = {
        {"$2,$5", 0, 1, "", "$2", ",$5"},
        {"$2,$5", 1, 1, "$2,", "$5", ""},
        {"$2,$5", 2, 0, nullptr, nullptr, nullptr},
        {"\"$7\",$8", 0, 1, "\"$7\",", "$8", ""},
        {"\"a\\\"$7\",$8", 0, 1, "\"a\\\"$7\",", "$8", ""},
        {"\\$7,$8", 0, 1, "\\$7,", "$8", ""},
        // The interpreter's references: one per item, its first "$", then
        // blanks and a sign before the digits; an id out of range names no
        // object but is still a reference; a "$" without digits refuses the
        // whole text, so it holds none.
        {"$,$x,$9", 0, 0, nullptr, nullptr, nullptr},
        {"$2147483647", 0, 1, "", "$2147483647", ""},
        {"$2147483648,$3", 0, 1, "", "$2147483648", ",$3"},
        {"$2147483648,$3", 1, 1, "$2147483648,", "$3", ""},
        {"$99999999999999999999999", 0, 1, "", "$99999999999999999999999", ""},
        {"$007x", 0, 1, "", "$007", "x"},
        {"$ 7", 0, 1, "", "$ 7", ""},
        {"$+4,$9", 0, 1, "", "$+4", ",$9"},
        {"$2$3", 0, 1, "", "$2", "$3"},
        {"$2$3", 1, 0, nullptr, nullptr, nullptr},
        {"a$5", 0, 1, "a", "$5", ""},
        {"", 0, 0, nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        // The n-th reference in the arguments, counted from 0.
        SCOPED_TRACE(std::string(c.arguments) + " #" + std::to_string(c.n));
        StringBuffer before, reference, after;
        init_string_buffer(&before, 0);
        init_string_buffer(&reference, 0);
        init_string_buffer(&after, 0);
        // Returns 0 when there is no n-th reference. The three buffers are compared only when it
        // returns 1.
        EXPECT_EQ(c.found, split_action_arguments_at(c.arguments, c.n, &before, &reference, &after));
        if (c.found) {
            // A buffer that received nothing may have null data. Null is compared as "".
            EXPECT_EQ(c.before, std::string(before.data ? before.data : ""));
            EXPECT_EQ(c.reference, std::string(reference.data ? reference.data : ""));
            EXPECT_EQ(c.after, std::string(after.data ? after.data : ""));
        }
        free_string_buffer(&before);
        free_string_buffer(&reference);
        free_string_buffer(&after);
    }
}

TEST_F(ActionTablesTest, ActionObjectsFireOnChangesOnly) {
    // `fired` is the one event a step should run, or null when nothing should run.
    struct Step {
        double value;
        int state;
        const char *fired;  // none: nothing runs
    };
    struct Case {
        const char *name;
        int unit_class;
        double start;
        std::vector<Step> steps;
    } cases[] = {
        {"boolean", UNIT_CLASS_BOOLEAN, 1,
         {{0, NUMBER_DEFINED, "onFalse"}, {0, NUMBER_DEFINED, nullptr}, {1, NUMBER_DEFINED, "onTrue"},
          {1, NUMBER_INDETERMINATE, "onFalse"}, {1, NUMBER_INFINITE, nullptr}, {1e-9, NUMBER_DEFINED, "onFalse"}}},
        {"number", UNIT_CLASS_LENGTH_TIME, 0.5,
         {{1e-9, NUMBER_DEFINED, "onNul"}, {-0.5, NUMBER_DEFINED, "onNegative"}, {-0.25, NUMBER_DEFINED, nullptr},
          {-0.25, NUMBER_INDETERMINATE, "onIndeterminate"}, {2, NUMBER_DEFINED, "onPositive"}}},
    };
    // Each event runs one command with the argument 1.
    const char *script =
        "onTrue(t(1));onFalse(f(1));onPositive(p(1));onNegative(n(1));onNul(z(1));onIndeterminate(i(1))";
    const char *commands[][2] = {{"onTrue", "t"},         {"onFalse", "f"}, {"onPositive", "p"},
                                 {"onNegative", "n"},     {"onNul", "z"},   {"onIndeterminate", "i"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *number = make_test_number(list, c.start, c.unit_class, NUMBER_DEFINED);
        FigureObject *action = MakeAction(number, script);
        executor.calls.clear();
        // The first evaluation returns 1 and only records the state of the number.
        ASSERT_EQ(1, evaluate_object(action));
        EXPECT_TRUE(executor.calls.empty()) << "the first evaluation only records the state";
        for (const Step &s : c.steps) {
            SCOPED_TRACE(s.value);
            executor.calls.clear();
            SetValue(number, s.value, s.state);
            evaluate_object(action);
            if (!s.fired) {
                EXPECT_TRUE(executor.calls.empty());
                continue;
            }
            std::string expected;
            // Builds the call string "event command 1" that record_command records for the event
            // this step expects.
            for (const auto &command : commands)
                if (std::string(command[0]) == s.fired) expected = std::string(s.fired) + " " + command[1] + " 1";
            // Exactly one command per change; no other event's command runs.
            EXPECT_EQ(std::vector<std::string>{expected}, executor.calls);
        }
    }
}

TEST_F(ActionTablesTest, AScriptThatFlipsItsOwnTriggerStopsAfterFiveRuns) {
    // The figure evaluates the number first and the action reacts; a caller
    // may also ask for the action itself.
    for (int through_number = 0; through_number < 2; ++through_number) {
        SCOPED_TRACE(through_number);
        // A fresh executor for each way of evaluating, so calls from the first pass are not
        // counted in the second.
        executor = Executor();
        FigureObject *number = make_test_number(list, 0, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
        FigureObject *action = MakeAction(number, "onTrue(set_false());onFalse(set_true())");
        // Records false, since the number starts at 0.
        ASSERT_EQ(1, evaluate_object(action));
        executor.flipped = number;
        // From here on, each command the action runs flips the number. Every evaluation then sees
        // a change and fires the opposite event.
        SetValue(number, 1, NUMBER_DEFINED);
        // Twenty evaluations are requested, but the action stops re-running after five, whether it
        // is reached through the number or directly.
        for (int i = 0; i < 20; ++i) {
            if (through_number)
                evaluate_object(number);
            else
                evaluate_object(action);
        }
        EXPECT_EQ(5u, executor.calls.size());
        EXPECT_EQ(0, get_action_data(action)->reentry_count) << "the counter starts over once the runs stopped";

        // A refused run leaves the reason as it was.
        executor.flipped = nullptr;
        executor.refuse = 1;
        // The recorded reason is the name of the event that last ran, either "onTrue" or
        // "onFalse".
        const std::string reason = get_action_data(action)->reason;
        // Sets the value opposite to the recorded reason, so the next evaluation would fire the
        // other event, whose command is then refused.
        SetValue(number, reason == "onTrue" ? 0 : 1, NUMBER_DEFINED);
        evaluate_object(action);
        EXPECT_EQ(reason, get_action_data(action)->reason);
    }
}

TEST_F(ActionTablesTest, ActionObjectsWithoutANumberParentAreNotEvaluated) {
    FigureObject *point = make_test_point(list, 1, 2);
    FigureObject *action = MakeAction(point, "onTrue(a(1))");
    // The parent is a point, not a number, so the action is not evaluated.
    EXPECT_EQ(0, evaluate_action(action));
    FigureObject *number = make_test_number(list, 1, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
    // The "(" after onTrue is never closed, so parsing fails.
    FigureObject *broken = MakeAction(number, "onTrue(a(1)");
    EXPECT_EQ(0, get_action_data(broken)->row_count) << "a malformed script fires nothing";
    char *text = nullptr;
    // The stored text is handed back exactly as given, even though it could not be parsed. The
    // caller frees it with release_block.
    ASSERT_EQ(1, read_action_object_script(broken, &text));
    EXPECT_STREQ("onTrue(a(1)", text);
    release_block(text);
    // A point carries no action table.
    EXPECT_EQ(nullptr, get_action_data(point));
}

TEST_F(ActionTablesTest, ObjectEventsRunTheirOwnScripts) {
    FigureObject *point = make_test_point(list, 1, 2);
    set_object_command(point, "onClick(open_url(\"a,b\"));onUp(x(1))");
    FigureObject *number = make_test_number(list, 1, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
    // $3 is just an argument here, passed to the executor unchanged.
    FigureObject *action = MakeAction(number, "onTrue(show_objects($3));onFalse(hide_objects($3))");
    // Records true, so the action's event by default is onTrue.
    ASSERT_EQ(1, evaluate_object(action));

    struct Case {
        const char *event;
        FigureObject *object;
        int result;
        std::vector<std::string> calls;
    } cases[] = {
        {"onClick", point, 1, {"onClick open_url \"a,b\""}},
        {nullptr, point, 0, {}},
        {"onDown", point, 1, {}},
        {nullptr, action, 1, {"onTrue show_objects $3"}},
        {"onFalse", action, 1, {"onFalse hide_objects $3"}},
        {"onClick", number, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event ? c.event : "(none)");
        executor.calls.clear();
        EXPECT_EQ(c.result, run_object_event_script(c.event, c.object));
        EXPECT_EQ(c.calls, executor.calls);
    }
    executor.refuse = 1;
    // A refused command makes the whole event script report 0.
    EXPECT_EQ(0, run_object_event_script("onClick", point));
}

TEST_F(ActionTablesTest, PastedReferencesFollowRenumberedObjects) {
    FigureObject *existing = make_test_point(list, 0, 0);
    existing->id = 7;
    FigureObject *other = make_test_point(list, 0, 0);
    other->id = 8;
    // The pasted objects: number 7 collides, number 9 does not; the script
    // refers to both and to the existing 8, inside and outside quotes.
    FigureObject *pasted = make_test_point(list, 0, 0);
    pasted->id = 7;
    FigureObject *free_id = make_test_point(list, 0, 0);
    free_id->id = 9;
    FigureObject *button = MakeButton(BUTTON_PUSH, BUTTON_RELEASED,
                                      "onClick(hide_objects($7,$9,$8);open_url(\"$7\"));onUp(show_objects($7))");
    button->id = 10;
    FigureObject *number = make_test_number(list, 1, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
    number->id = 11;
    FigureObject *action = MakeAction(number, "onTrue(show_objects($7))");
    action->id = 12;

    // Only these objects count as pasted. `existing` and `other` are already in the list, so
    // pasted id 7 collides with `existing`, while id 9 does not.
    FigureObject *read[] = {pasted, free_id, button, number, action};
    ASSERT_EQ(1, remap_action_script_ids(read, 5));
    EXPECT_EQ(7, existing->id);
    // The pasted object gets a new id, and references to 7 in the pasted scripts follow it.
    ASSERT_NE(7, pasted->id);
    EXPECT_EQ(pasted, find_object_by_id(list, pasted->id)) << "the new id is unique";
    EXPECT_EQ(9, free_id->id);
    const std::string id = std::to_string(pasted->id);
    // $7 outside the quotes is rewritten while "$7" inside them is kept. $8 and $9 stay, and the
    // script is stored again in its written form, with ";" closers.
    EXPECT_EQ("onClick(hide_objects($" + id + ",$9,$8);open_url(\"$7\"););onUp(show_objects($" + id + "););",
              std::string(get_button_data(button)->command));
    EXPECT_EQ("onTrue(show_objects($" + id + "););", std::string(get_action_data(action)->text));
    // The action's rows are parsed again from the rewritten text.
    EXPECT_EQ((Rows{{"onTrue", "show_objects", "$" + id}}), RowsOf(get_action_data(action)));

    // Nothing collides any more: the texts stay as they are.
    const std::string before = get_button_data(button)->command;
    // The pasted object no longer has id 7, so nothing collides and the button's text is left
    // exactly as it was.
    ASSERT_EQ(1, remap_action_script_ids(read, 5));
    EXPECT_EQ(before, get_button_data(button)->command);
}

TEST_F(ActionTablesTest, PastedScriptsFollowEveryReferenceTheInterpreterReads) {
    // Each script names object 7 as the interpreter reads it: with a blank
    // or a sign after the "$"; "$7$9" names 7 alone.
    const char *scripts[] = {"onClick(hide_objects($ 7))", "onClick(hide_objects($+7))",
                             "onClick(hide_objects($7$9))"};
    for (const char *script : scripts) {
        SCOPED_TRACE(script);
        // A list of its own for each script, so the ids of one case cannot collide with another's.
        ObjectList *own = create_object_list();
        FigureObject *existing = make_test_point(own, 0, 0);
        existing->id = 7;
        FigureObject *other = make_test_point(own, 0, 0);
        other->id = 9;
        FigureObject *pasted = make_test_point(own, 0, 0);
        pasted->id = 7;
        FigureObject *pasted_nine = make_test_point(own, 0, 0);
        // Collides with `other`, but only objects that a pasted script names are renumbered.
        pasted_nine->id = 9;
        FigureObject *button = make_test_object(own, KIND_BUTTON_TEXT, {}, sizeof(ButtonData));
        init_button_data(button);
        store_object_action_text(button, script);
        FigureObject *read[] = {pasted, pasted_nine, button};
        ASSERT_EQ(1, remap_action_script_ids(read, 3));
        ASSERT_NE(7, pasted->id);
        ActionTable table = {};
        // Reads the rewritten script back and parses it the way the interpreter would.
        ASSERT_EQ(1, read_object_action_text(button, &table.text));
        ASSERT_EQ(1, parse_action_table(&table));
        ASSERT_EQ(1, table.row_count);
        int id_count = 0, value_count = 0;
        int *ids = nullptr;
        char **values = nullptr;
        // Fills the ids the interpreter reads from the arguments. They are released with
        // free_action_arguments.
        ASSERT_EQ(1, parse_action_arguments(table.rows[0].arguments, &id_count, &ids, &value_count, &values));
        ASSERT_EQ(1, id_count);
        // The single id the interpreter reads is the pasted object's new id, whether it is written
        // as "$ 7", "$+7" or "$7$9".
        EXPECT_EQ(pasted->id, ids[0]) << table.rows[0].arguments;
        // Object 9 was not named, so it kept its id.
        EXPECT_EQ(9, pasted_nine->id);
        free_action_arguments(&id_count, &ids, &value_count, &values);
        clear_action_table(&table);
        free_object_list(&own, nullptr, nullptr);
    }
}

TEST(ActionTableParsing, TheRenumberingFindsTheReferencesTheInterpreterReads) {
    const char *texts[] = {"$2,$5",         "$ 7",   "$+4,x",    "$2$3,$4",   "\"$7\",$8", "\\$7,$8",
                           "a$5,\"b,$6\"", "$-3,$1", "$,$x,$9",  "$1,,$2",    "$ 12 ,x",   "$99999999999,$2",
                           "\"a\\\"$7\",$8", "$1\\,$2", "$\t4"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        int id_count = 0, value_count = 0;
        int *ids = nullptr;
        char **values = nullptr;
        // 0 means the interpreter refuses the arguments, for example when a "$" has no digits.
        const int parsed = parse_action_arguments(text, &id_count, &ids, &value_count, &values);
        std::vector<std::string> found;
        StringBuffer reference;
        init_string_buffer(&reference, 0);
        // before and after may be null when only the reference itself is wanted. Counting stops at
        // the first n that has no reference.
        for (int n = 0; split_action_arguments_at(text, n, nullptr, &reference, nullptr); ++n)
            found.push_back(reference.data ? reference.data : "");
        free_string_buffer(&reference);
        // The splitter finds exactly as many references as the interpreter reads ids, and none
        // when the interpreter refuses the arguments.
        ASSERT_EQ(parsed ? id_count : 0, (int)found.size());
        for (int i = 0; i < (int)found.size(); ++i) {
            int one_count = 0, one_values = 0;
            int *one = nullptr;
            char **none = nullptr;
            // Each reference, parsed on its own, gives one id, the same as the interpreter's id at
            // the same position.
            ASSERT_EQ(1, parse_action_arguments(found[(size_t)i].c_str(), &one_count, &one, &one_values, &none));
            ASSERT_EQ(1, one_count) << found[(size_t)i];
            EXPECT_EQ(ids[i], one[0]) << found[(size_t)i];
            free_action_arguments(&one_count, &one, &one_values, &none);
        }
        free_action_arguments(&id_count, &ids, &value_count, &values);
    }
}

TEST_F(ActionTablesTest, AllocationFailuresLeaveNoHalfRows) {
    FigureObject *point = make_test_point(list, 0, 0);
    point->id = 3;
    FigureObject *pasted = make_test_point(list, 0, 0);
    // Collides with point 3, and its own script names $3, so renumbering the pasted object must
    // also rewrite its script.
    pasted->id = 3;
    set_object_command(pasted, "onClick(hide_objects($3);open_url(\"x\"))");
    int done = 0;
    // Each pass lets one more allocation succeed before the next fails, until parsing, writing and
    // renumbering all succeed in one pass.
    for (long successes = 0; !done && successes < 200; ++successes) {
        SCOPED_TRACE(successes);
        ActionTable table = {};
        table.text = duplicate_text("onClick(show_objects($2,$5);goto_page(next));onDown(b(1))");
        set_allocation_failure_countdown(successes);
        const int parsed = parse_action_table(&table);
        // Short-circuit: the table is written only if parsing succeeded, and renumbering runs only
        // if both succeeded.
        const int written = parsed && write_action_table(&table);
        FigureObject *read[] = {pasted};
        done = written && remap_action_script_ids(read, 1);
        set_allocation_failure_countdown(-1);
        for (int i = 0; i < table.row_count; ++i) {
            // Even when an allocation fails partway, every row that is kept has its arguments.
            EXPECT_NE(nullptr, table.rows[i].arguments);
        }
        clear_action_table(&table);
    }
    EXPECT_EQ(1, done);
    EXPECT_NE(3, pasted->id);
    // After the passes that failed, the script still names the pasted object exactly once, under
    // its new id.
    EXPECT_EQ("onClick(hide_objects($" + std::to_string(pasted->id) + ");open_url(\"x\"););",
              std::string(pasted->generic_command));
}

// An evaluation that runs out of memory changes nothing and is tried again:
// the first records the state, a change fires its event exactly once.
TEST_F(ActionTablesTest, ActionEvaluationOutOfMemoryIsTriedAgain) {
    // Lets 0 to 11 allocations succeed before the failure, so each step of the evaluation is hit
    // in turn.
    for (long successes = 0; successes < 12; ++successes) {
        SCOPED_TRACE(successes);
        executor.calls.clear();
        FigureObject *number = make_test_number(list, 1, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
        FigureObject *action = MakeAction(number, "onTrue(t(1));onFalse(f(1))");
        set_allocation_failure_countdown(successes);
        // An evaluation that runs out of memory is followed by one that may allocate.
        evaluate_object(action);
        set_allocation_failure_countdown(-1);
        evaluate_object(action);
        // Even with the retry, the first successful evaluation only records the state and runs
        // nothing.
        EXPECT_TRUE(executor.calls.empty());
        ASSERT_NE(nullptr, get_action_data(action)->reason) << "the state is recorded";
        EXPECT_STREQ("onTrue", get_action_data(action)->reason);

        SetValue(number, 0, NUMBER_DEFINED);
        set_allocation_failure_countdown(successes);
        evaluate_object(action);
        set_allocation_failure_countdown(-1);
        // The retry fires onFalse once. The further evaluation finds no change and runs nothing.
        evaluate_object(action);
        evaluate_object(action);
        EXPECT_EQ(std::vector<std::string>{"onFalse f 1"}, executor.calls);
        EXPECT_STREQ("onFalse", get_action_data(action)->reason);
        EXPECT_EQ(1, action->evaluated);
    }
}

TEST_F(ActionTablesTest, ButtonsFireTheEventOfTheirStyleAndState) {
    const char *script = "onClick(c(1));onDown(d(1));onUp(u(1))";
    struct Case {
        int style, state;
        const char *event;
        int result;
        std::vector<std::string> calls;
    } cases[] = {
        {BUTTON_PUSH, BUTTON_RELEASED, nullptr, 1, {"onClick c 1"}},
        {BUTTON_TOGGLE, BUTTON_PUSHED, nullptr, 1, {"onDown d 1"}},
        {BUTTON_TOGGLE, BUTTON_RELEASED, nullptr, 1, {"onUp u 1"}},
        {BUTTON_AUTO_UP_TOGGLE, BUTTON_PUSHED, nullptr, 1, {"onDown d 1"}},
        {0, BUTTON_RELEASED, nullptr, 0, {}},
        {BUTTON_TOGGLE, BUTTON_PUSHED, "onClick", 1, {"onClick c 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + "/" + std::to_string(c.state));
        FigureObject *button = MakeButton(c.style, c.state, script);
        executor.calls.clear();
        EXPECT_EQ(c.result, run_object_event_script(c.event, button));
        EXPECT_EQ(c.calls, executor.calls);
        char *text = nullptr;
        ASSERT_EQ(1, read_object_action_text(button, &text));
        // Running the script leaves the stored text unchanged.
        EXPECT_STREQ(script, text);
        release_block(text);
    }
}

namespace {

// A document whose figure carries out the commands itself.
struct CommandDocument {
    // Members are initialized in declaration order, so the document exists before `figure` reads
    // it.
    CoreDocument *document = create_document();
    Figure *figure = document->figure;
    // Page numbers start at 1. The point gets an id and is placed on that page's own layer.
    FigureObject *Point(int page) {
        FigureObject *point = make_test_point(figure->objects, 1, 1);
        object_id(figure->objects, point);
        // The page list holds untyped items, so each is cast to Page.
        add_object_layer(point, static_cast<Page *>(document->pages->items[page - 1])->own_layer_id);
        return point;
    }
    ~CommandDocument() { free_document(document); }
};

}  // namespace

TEST(ActionTableCommands, ScriptsHideAndShowThroughTheFigure) {
    CommandDocument doc;
    Figure *figure = doc.figure;
    FigureObject *target = doc.Point(1);
    FigureObject *number = make_test_number(figure->objects, 0, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
    add_object_layer(number, static_cast<Page *>(doc.document->pages->items[0])->own_layer_id);
    FigureObject *action = make_test_object(figure->objects, KIND_ACTION, {number}, sizeof(ActionTable));
    const std::string id = std::to_string(target->id);
    ASSERT_EQ(1, store_action_object_script(action, ("onTrue(hide_objects($" + id + "));onFalse(show_objects($" + id +
                                                     "));onNul(goto_page(2))")
                                                        .c_str()));
    // Records false, since the number starts at 0, and the target stays visible.
    ASSERT_EQ(1, evaluate_object(action));
    EXPECT_EQ(0, is_object_hidden(figure, target));

    struct Step {
        double value;
        int hidden;
    } steps[] = {{1, 1}, {1, 1}, {0, 0}, {1, 1}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.value);
        get_number_data(number)->value = s.value;
        invalidate_dependants(number);
        // The figure's evaluation of the whole list reaches the action object through the number
        // it depends on.
        evaluate_all_objects(figure->objects, nullptr);
        EXPECT_EQ(s.hidden, is_object_hidden(figure, target));
    }
    // hide_objects and show_objects are carried out by the figure itself and queue nothing for the
    // host.
    EXPECT_EQ(nullptr, doc.document->pending_host_actions) << "the object commands never reach the host";

    // A script's goto_page goes to the host's queue, which the document runs.
    ASSERT_EQ(1, run_object_event_script("onNul", action));
    ASSERT_EQ(1, get_ptr_array_count(doc.document->pending_host_actions));
    // Called with 1, it runs the queued goto_page and hands nothing back, so the document is now
    // on page 2.
    EXPECT_EQ(nullptr, take_pending_host_actions(doc.document, 1));
    EXPECT_EQ(2, doc.document->current_page);
}

TEST(ActionTableCommands, PagesRunTheirEnterScriptAndPastedScriptsNameThePastedObjects) {
    CommandDocument doc;
    Figure *figure = doc.figure;
    FigureObject *on_page_two = doc.Point(2);
    Page *second = static_cast<Page *>(doc.document->pages->items[1]);
    second->action = duplicate_text(("onEnter(hide_objects($" + std::to_string(on_page_two->id) + "))").c_str());
    // Entering the second page runs its onEnter script, which hides the point on it.
    ASSERT_EQ(1, goto_next_page(doc.document));
    EXPECT_EQ(1, is_object_hidden(figure, on_page_two));

    // A pasted button names a pasted point whose id an existing point has.
    FigureObject *existing = doc.Point(2);
    FigureObject *pasted = doc.Point(2);
    // The pasted point takes the id of a point already on the page.
    pasted->id = existing->id;
    FigureObject *button = make_test_object(figure->objects, KIND_BUTTON_TEXT, {}, sizeof(ButtonData));
    init_button_data(button);
    // The button gets an id of its own, so it does not take part in the collision.
    object_id(figure->objects, button);
    ASSERT_EQ(1, store_object_action_text(button, ("onClick(hide_objects($" + std::to_string(existing->id) + "))").c_str()));
    FigureObject *read[] = {pasted, button};
    // The script names the shared id, and the renumbering moves that reference to the pasted
    // point's new id.
    ASSERT_EQ(1, remap_action_script_ids(read, 2));
    ASSERT_NE(existing->id, pasted->id);
    // With no event named, a newly initialized button runs its onClick rows, so the pasted point
    // is hidden while `existing` stays visible.
    ASSERT_EQ(1, run_object_event_script(nullptr, button));
    EXPECT_EQ(1, is_object_hidden(figure, pasted));
    EXPECT_EQ(0, is_object_hidden(figure, existing));
}

// A token whose own click empties its container is deleted by the first of
// its commands: the others still run, on the figure it was in.
TEST(ActionTableCommands, ATokenThatEmptiesItsContainerRunsItsOtherCommands) {
    CommandDocument doc;
    Figure *figure = doc.figure;
    FigureObject *target = doc.Point(1);
    FigureObject *box = create_container(figure->objects);
    ASSERT_NE(nullptr, box);
    object_id(figure->objects, box);
    FigureObject *token = doc.Point(1);
    ASSERT_EQ(1, add_container_member(box, token));
    // The first command deletes the token whose click is running. The second must still reach the
    // target.
    const std::string script = "onClick(delete_container_tokens($" + std::to_string(box->id) + ");hide_objects($" +
                               std::to_string(target->id) + "))";
    ASSERT_EQ(1, store_object_action_text(token, script.c_str()));
    // The id is kept because the token object is gone after the click.
    const int token_id = token->id;

    EXPECT_EQ(1, run_object_event_script("onClick", token));
    // The token is no longer in the figure's list.
    EXPECT_EQ(nullptr, find_object_by_id(figure->objects, token_id));
    EXPECT_EQ(1, is_object_hidden(figure, target));

    // An action object run from outside an evaluation that goes with the
    // tokens its number reads.
    ASSERT_EQ(1, is_object_hidden(figure, target));
    FigureObject *other = doc.Point(1);
    ASSERT_EQ(1, add_container_member(box, other));
    // An x-coordinate number of a container member. Deleting the tokens removes the object this
    // number reads.
    FigureObject *x = create_x_coordinate_number(figure->objects, other);
    ASSERT_NE(nullptr, x);
    FigureObject *action = make_test_object(figure->objects, KIND_ACTION, {x}, sizeof(ActionTable));
    ASSERT_EQ(1, store_action_object_script(action, ("onPositive(delete_container_tokens($" + std::to_string(box->id) +
                                                     ");show_objects($" + std::to_string(target->id) + "))")
                                                        .c_str()));
    // Run directly, not from an evaluation. The delete empties the box, and the show after it
    // still runs.
    EXPECT_EQ(1, run_object_event_script("onPositive", action));
    EXPECT_EQ(0, get_container_data(box)->member_count);
    EXPECT_EQ(0, is_object_hidden(figure, target));
}
