// Object commands of action scripts, run as a script run by hand runs them
// (one undo step), on every kind of object an activity page holds: one undo
// gives the page back, one redo the page after, and the page saved and
// opened again is the same page. A seeded run mixes commands on several
// objects with the clock, undo, redo and reopening.
// 4 runs of 40 steps by default; OBJECT_ACTIONS_STRESS_RUNS,
// OBJECT_ACTIONS_STRESS_STEPS and OBJECT_ACTIONS_STRESS_FIRST_SEED ask for
// others, OBJECT_ACTIONS_STRESS_VERBOSE prints each step.
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_scripts.h"
#include "core/document/document_xml_reader.h"
#include "core/document/undo_history.h"
#include "core/model/action_interpreter.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/rich_figure.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace worked_documents;

// The shared small figure with the activity objects the commands act on:
// containers holding a token each, buttons, a text zone, a glued text, a
// free number, an expression, a free text and a question.
const char FIGURE[] =
    RICH_FIGURE_START RICH_FIGURE_STATEMENTS
    "create_freepoint(22,-5,4.5);\n"
    "create_freepoint(23,-1,5);\n"
    "create_container(24,-7,6,4,3,22);\n"
    "create_freepoint(25,6,5);\n"
    "create_container(26,5,7,4,3,25);\n"
    "create_button_text(29,-8,-2,2,1,\"<p>Go</p>\");\n"
    "create_button_icon(30,7,-2,2,1,\"next_page_action\");\n"
    "create_freetext_zone(31,1,7,3,1,\"<p>zone</p>\");\n"
    "create_gluetext(32,11,0.5,0.5,2.5,0.5,0,\"<p>length</p>\");\n"
    "create_freenumber(33,2,\"cm[1]\");\n"
    "create_expression(34,\"a+1\");\n"
    "create_freetext(35,3,5,4,1,\"<p>free text</p>\");\n"
    "create_freemcq(36,2,5,\"config(type=\\\"multiple\\\",button=\\\"checkbox\\\");question(text=\\\"Which?\\\");"
    "response(text=\\\"one\\\",check=\\\"off\\\",correct=\\\"on\\\",value=\\\"1\\\");"
    "response(text=\\\"two\\\",check=\\\"off\\\",correct=\\\"off\\\",value=\\\"0\\\");\");\n"
    RICH_FIGURE_END;

// The page as a file holds it, opened, seen flat, with nothing to undo.
CoreDocument *activity_page() {
    CoreDocument *document = create_document();
    if (!document) return nullptr;
    paste_figure_text(document->figure, nullptr, (int)sizeof FIGURE - 1, FIGURE);
    std::string text;
    saved_document(document, &text);
    int reason = 0;
    load_document_xml_reason(document, (int)text.size(), text.data(), &reason);
    see_figure_flat(document->figure);
    evaluate_all_objects(document->figure->objects, nullptr);
    reset_document_undo(document);
    return document;
}

// A timer keeps its running value through undo and redo (only the content
// around it is restored): commands that set one are left out of the undo
// comparison.
bool names_a_timer(CoreDocument *document, const std::string &arguments) {
    for (FigureObject *o = document->figure->objects->first; o; o = o->next)
        if (o->kind == KIND_NUMBER_FREE_SYMBOLIC && o->id &&
            (arguments + ",").find("$" + std::to_string(o->id) + ",") != std::string::npos)
            return true;
    return false;
}

// The states the commands set, as the page holds them and as its saved text
// opens again: "" or the first object that differs.
std::string lost_states(CoreDocument *document) {
    const uint32_t states = STATE_HIDDEN | STATE_ANIMATED | STATE_MOVE_LOCKED | STATE_EDIT_LOCKED | STATE_TIMER_FROZEN;
    std::string text;
    if (!saved_document(document, &text)) return "the page was not saved";
    CoreDocument *again = create_document();
    int reason = 0;
    std::string fault;
    if (!again || load_document_xml_reason(again, (int)text.size(), text.data(), &reason) != 1) {
        fault = "the saved page does not open";
    } else {
        FigureObject *a = document->figure->objects->first, *b = again->figure->objects->first;
        for (; a && b && fault.empty(); a = a->next, b = b->next)
            if (a->kind != b->kind || (a->flags & states) != (b->flags & states))
                fault = "kind " + std::to_string(a->kind) + " opens with states " + std::to_string(b->flags & states) +
                        " for " + std::to_string(a->flags & states);
        if (fault.empty() && (a || b)) fault = "the page opens with another number of objects";
    }
    free_document(again);
    return fault;
}

// Runs the command as a script run by hand: one undo step, its queued page
// commands included. "" or what went wrong.
std::string run_undoably(CoreDocument *document, const char *command, const std::string &arguments) {
    std::string before, after;
    saved_document(document, &before);
    const int bracket = open_edit_undo_point(document, 0);
    int known = 0;
    if (execute_object_action(command, arguments.c_str(), document->figure, "onClick", &known) != 1 || !known)
        return "the command was not run";
    run_queued_document_commands(document);
    if (bracket) commit_undo_point(document);
    saved_document(document, &after);
    if (before == after || names_a_timer(document, arguments)) return "";
    if (!can_undo(document)) return "the change left no undo step";
    return undo_redo_fault(document, before, after);
}

struct Command {
    const char *name;
    const char *values;   // appended after the reference
};

const Command COMMANDS[] = {
    {"hide_objects", ""},          {"hide_objects", ",500"},        {"show_objects", ""},
    {"toggle_objects_visibility", ""}, {"toggle_objects_visibility", ",300"},
    {"animate_objects", ""},       {"deanimate_objects", ""},       {"freeze_timers", ""},
    {"unfreeze_timers", ""},       {"lock_objects", ""},            {"unlock_objects", ""},
    {"edit_lock_objects", ""},     {"edit_unlock_objects", ""},     {"reset_timers", ""},
    {"locate_objects", ",\"1.5,2.5\""}, {"locate_objects", ",\"-30,40\""},
    {"valuate_objects", ",\"7\""}, {"valuate_objects", ",\"45,deg\""}, {"valuate_objects", ",\"<p>hey</p>\""},
    {"valuate_objects", ",\"x+1\""}, {"valuate_objects", ",\"garbage(\""},
    {"valuate_objects", ",\"config(type=\\\"single\\\");\""}, {"valuate_objects", ",\"\\\"\""},
    {"increment_objects", ""},     {"decrement_objects", ""},       {"pulse_objects", ",200,2"},
    {"unpulse_objects", ""},       {"delete_container_tokens", ""},
};

TEST(ObjectActionsUndo, EveryCommandOnEveryObjectUndoesRedoesAndReopens) {
    EnglishApplication application;
    CoreDocument *counted = activity_page();
    ASSERT_NE(counted, nullptr);
    const int object_count = counted->figure->objects->count;
    free_document(counted);
    ASSERT_GT(object_count, 30);
    for (const Command &command : COMMANDS) {
        for (int i = 0; i < object_count; ++i) {
            CoreDocument *document = activity_page();
            ASSERT_NE(document, nullptr);
            FigureObject *object = nth_object(document->figure, i);
            ASSERT_NE(object, nullptr);
            ASSERT_TRUE(object_id(document->figure->objects, object));
            const std::string arguments = "$" + std::to_string(object->id) + command.values;
            SCOPED_TRACE(std::string(command.name) + "(" + arguments + ") on kind " + std::to_string(object->kind));
            EXPECT_EQ(run_undoably(document, command.name, arguments), "");
            EXPECT_TRUE(reopens_alike(document));
            EXPECT_EQ(lost_states(document), "");
            EXPECT_EQ(graph_fault(document->figure->objects), "");
            free_document(document);
        }
    }
}

const char *const NAMES[] = {"hide_objects",      "show_objects",     "toggle_objects_visibility",
                             "animate_objects",   "deanimate_objects", "freeze_timers",
                             "unfreeze_timers",   "lock_objects",     "unlock_objects",
                             "edit_lock_objects", "edit_unlock_objects", "reset_timers",
                             "locate_objects",    "valuate_objects",  "increment_objects",
                             "decrement_objects", "pulse_objects",    "unpulse_objects",
                             "delete_container_tokens"};
const char *const VALUES[] = {"500",        "0",         "\"1.5,2\"",   "\"-3,4\"",       "7",
                              "\"45,deg\"", "\"<p>x</p>\"", "\"a+1\"",   "200",            "3",
                              "\"inf\"",    "\"2,sec[1]\"", "\"\"",       "\"100,-100\"",   "\"garbage(\"",
                              "\"1/0\""};

std::string run_seed(uint64_t seed, int steps, bool verbose) {
    StressRandom random(seed, 43);
    CoreDocument *document = activity_page();
    if (!document) return "no document";
    double clock = 1000;
    std::string log, fault;
    for (int step = 0; step < steps && fault.empty(); ++step) {
        const int choice = random.below(10);
        if (choice < 6) {
            std::string arguments;
            const int references = 1 + random.below(3);
            for (int k = 0; k < references; ++k) {
                FigureObject *object = nth_object(document->figure, random.below(document->figure->objects->count));
                if (!object || !object_id(document->figure->objects, object)) continue;
                arguments += (arguments.empty() ? "$" : ",$") + std::to_string(object->id);
            }
            // No value, one, or one per reference (the pairs).
            int values = random.below(3);
            if (values == 2) values = references;
            for (int k = 0; k < values; ++k)
                arguments += std::string(",") + VALUES[random.below((int)(sizeof VALUES / sizeof VALUES[0]))];
            const char *name = NAMES[random.below((int)(sizeof NAMES / sizeof NAMES[0]))];
            log += std::string(name) + "(" + arguments + ") ";
            fault = run_undoably(document, name, arguments);
        } else if (choice == 6) {
            clock += 50 + random.below(900);
            log += "clock ";
            advance_document_clock(document, clock);
        } else if (choice == 7) {
            log += "undo ";
            undo_document(document);
        } else if (choice == 8) {
            log += "redo ";
            redo_document(document);
        } else {
            log += "reopen ";
            if (!reopens_alike(document)) fault = "the page did not reopen alike";
            if (fault.empty()) fault = lost_states(document);
        }
        if (fault.empty()) fault = graph_fault(document->figure->objects);
        if (verbose) fprintf(stderr, "%d: %s\n", step, log.c_str());
    }
    free_document(document);
    return fault.empty() ? "" : "seed " + std::to_string(seed) + ": " + fault + " after " + log;
}

TEST(ObjectActionsUndo, SeededScriptsUndoRedoAndReopen) {
    EnglishApplication application;
    run_stress_seeds("OBJECT_ACTIONS_STRESS", 4, 40, run_seed);
}

}  // namespace
