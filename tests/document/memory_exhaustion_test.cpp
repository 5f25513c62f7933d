// Operations on a document that run out of memory at every allocation in
// turn: each failure must be reported, crash nothing, leak nothing, and leave
// the document as it was or at least whole (every tie of the object graph
// held from both ends, no cycle), so that it still saves and opens alike.
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/tool_ids.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/listed_objects.h"
#include "core/model/selection_attributes.h"
#include "core/tools/tool_state.h"
#include "core/tools/construction_tools.h"
#include "core/base/tool_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/pages.h"
#include "core/model/selection_arrangement.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/geometry/groups.h"
#include "core/geometry/point_objects.h"
#include "core/graph/object_queries.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/picking.h"
#include "core/model/object_state.h"
#include "core/model/text_editing.h"
#include "core/model/text_layout.h"
#include "core/objects/calculator_object.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/tools/click_actions.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fake_text_metrics.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/rich_figure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The shared small figure of most kinds (rich_figure.h).
const char FIGURE[] =
    RICH_FIGURE_START RICH_FIGURE_STATEMENTS
    RICH_FIGURE_END;

// A figure text of five statements: two free points, then three objects built on them, each
// statement naming earlier ones by its first number. The length passed with it is sizeof minus
// one, leaving out the closing null.
const char PASTED[] =
    "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
    "create_freepoint(1,2,2);\n"
    "create_freepoint(2,3,-2);\n"
    "create_segment(3,1,2);\n"
    "create_pt_mid2pts(4,1,2);\n"
    "create_circle2pts(5,4,1);\n"
    "</de_figure>\n";

// The text without the values of the identifiers given to new objects: they
// come from a counter that a failed run has advanced too.
std::string without_new_identifiers(std::string text) {
    // Searched for each time; the value runs from just after its closing quote up to the next
    // quote.
    static const std::string key = "identifier=\"";
    // The next search starts one past the key just handled, so the same key is never found twice.
    // Erasing only shortens the text after `from`, so `at` stays valid.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        // For identifier="57", `from` is the index of the 5 and `to` the index of the quote after
        // the 7. Erasing `to - from` characters leaves identifier="".
        const size_t from = at + key.size(), to = text.find('"', from);
        // With no closing quote, the tail is kept as it is.
        if (to != std::string::npos) text.erase(from, to - from);
    }
    return text;
}

// The shared fixture. SetUp saves the pasted figure once into `base`, and each later document is
// loaded from that text through fresh(). sweep() runs one Operation with memory running out at
// each allocation in turn and checks the document after every run. Tests that need their own loop
// arm the countdown by hand in the same way.
class MemoryExhaustion : public ::testing::Test {
protected:
    // Pastes FIGURE into a new document, saves it as text and frees it, so only the text `base`
    // remains for the tests.
    void SetUp() override {
        CoreDocument *document = fresh(false);
        ASSERT_NE(nullptr, document);
        ASSERT_TRUE(worked_documents::saved_document(document, &base));
        free_document(document);
    }
    // A fatal assertion can leave a test with the countdown still armed. Disarming it here keeps
    // that state out of the next test, using the same -1 that every run sets after its operation.
    void TearDown() override { set_allocation_failure_countdown(-1); }

    // The document with the figure, as the view shows it; from the saved
    // text once there is one, so that every run starts alike.
    CoreDocument *fresh(bool from_text = true) {
        // create_document can fail; fresh() then returns null and each caller asserts on that.
        CoreDocument *document = create_document();
        if (!document) return nullptr;
        if (from_text) {
            int reason = 0;
            // A load that fails prints the reason code next to the failed check.
            EXPECT_EQ(1, load_document_xml_reason(document, (int)base.size(), base.data(), &reason)) << reason;
        } else {
            // Pasted, the objects lie on the page's own layer.
            EXPECT_EQ(1, paste_figure_text(document->figure, nullptr, (int)sizeof FIGURE - 1, FIGURE));
        }
        Figure *figure = document->figure;
        // The figure is laid out as the view shows it and every object is evaluated before any
        // test clicks or picks in it.
        see_figure_flat(figure);
        evaluate_all_objects(figure->objects, nullptr);
        // The load or paste is not left as an undo step. The can_undo() checks in the operations
        // therefore see only what the operation itself recorded.
        reset_document_undo(document);
        return document;
    }

    // Converts a length in cm along the axis 'x' or 'y' into a pixel, rounded to the nearest
    // integer with lround. If the conversion writes nothing, the result is pixel 0.
    static int pixel(CoreDocument *document, int axis, double cm) {
        double value = 0;
        figure_coord_to_pixel(document->figure, &value, axis, cm);
        return (int)lround(value);
    }
    // Moves the pointer to the place first, so the figure sees a hover there before the press. It
    // then presses and releases at the same pixel. It returns 1 only if both the press and the
    // release return 1; most callers ignore the result and check the figure instead.
    static int click(CoreDocument *document, double x, double y, int modifiers = 0) {
        const int px = pixel(document, 'x', x), py = pixel(document, 'y', y);
        document_pointer_move(document, 1, modifiers, px, py);
        const int pressed = document_pointer_press(document, 1, modifiers, px, py);
        const int released = document_pointer_release(document, 1, modifiers, px, py);
        return pressed == 1 && released == 1 ? 1 : 0;
    }

    // One operation to sweep. `name` labels the trace, `prepare` sets the scene before the
    // countdown is armed, and `run` returns 1 for success and any other value for failure.
    struct Operation {
        const char *name;
        std::function<void(CoreDocument *)> prepare;  // with memory enough
        std::function<int(CoreDocument *)> run;
        // When this is false, a failed run only has to leave the graph whole. sweep() then neither
        // compares the document with its state before nor runs the operation again.
        bool unchanged_on_failure;                   // else: whole on failure
        // Given the document a failed run left behind. It puts back what the rerun needs, such as
        // the current tool.
        std::function<void(CoreDocument *)> begin_again = nullptr;  // before a run after a failed one
    };

    // Runs the operation with memory running out after 0, 1, 2 ...
    // allocations until it succeeds, checking the document after each run.
    void sweep(const Operation &op, long limit = 20000) {
        // First, a run with memory enough gives the expected saved text. Then each pass loads a
        // new document, prepares it and arms the countdown at 0, 1, 2 and so on. The loop ends at
        // the first pass that succeeds, at `limit`, or at the first failure recorded. The sweep
        // requires one success and at least one failure, so an operation that allocates nothing
        // fails the test.
        SCOPED_TRACE(op.name);
        std::string expected;
        {
            CoreDocument *document = fresh();
            ASSERT_NE(nullptr, document);
            if (op.prepare) op.prepare(document);
            ASSERT_EQ(1, op.run(document)) << "with memory enough";
            // graph_fault returns an empty string for a sound object graph and a description of
            // the first fault otherwise.
            ASSERT_EQ("", graph_fault(document->figure->objects));
            ASSERT_TRUE(worked_documents::saved_document(document, &expected));
            // The reference run must already save and open alike; otherwise no failed run could be
            // judged by that check.
            EXPECT_TRUE(worked_documents::reopens_alike(document)) << "done with memory enough";
            free_document(document);
        }
        int failures = 0;
        bool succeeded = false;
        // An ASSERT inside a prepare or run lambda returns only from that lambda.
        // HasFatalFailure() is therefore checked here, so the sweep does not go on after one.
        for (long successes = 0; successes < limit && !succeeded && !HasFatalFailure(); ++successes) {
            // Every failure message carries the countdown that caused it.
            SCOPED_TRACE(successes);
            CoreDocument *document = fresh();
            ASSERT_NE(nullptr, document);
            if (op.prepare) op.prepare(document);
            std::string before, after;
            // Saved after prepare and before the countdown, so this state is exactly the one a
            // failed run must keep when it has to leave the document unchanged.
            ASSERT_TRUE(worked_documents::saved_document(document, &before));
            // Armed only now, so the allocations of fresh(), prepare and the save above never
            // fail. Only those of the operation do.
            set_allocation_failure_countdown(successes);
            const int result = op.run(document);
            // Disarmed at once: the checks below allocate and must run with memory enough.
            set_allocation_failure_countdown(-1);
            // Called for every run with memory back, as EndingATextEdit does at the end of an
            // edit, before the graph is checked and the document is saved.
            commit_document_text_edit(document);
            const std::string fault = graph_fault(document->figure->objects);
            EXPECT_EQ("", fault);
            EXPECT_TRUE(worked_documents::saved_document(document, &after));
            if (result == 1) {
                succeeded = true;
                // The reference run and this one draw new identifiers from a counter that failed
                // runs have advanced. The values are therefore stripped from both texts, and
                // differences of rounding are ignored.
                if (!worked_documents::same_but_rounding(without_new_identifiers(expected),
                                                         without_new_identifiers(after))) {
                    ADD_FAILURE() << "reported success but did not do it all";
                    worked_documents::show_difference("expected", expected, after);
                }
            } else {
                ++failures;
                // Only operations marked to leave the document unchanged are held to `before`; the
                // others only need to stay whole and reopen alike.
                if (op.unchanged_on_failure && !worked_documents::same_but_rounding(before, after)) {
                    ADD_FAILURE() << "changed by a failed run";
                    worked_documents::show_difference("before", before, after);
                }
                // A broken graph is already reported above, so the reopen check runs only on a
                // sound one.
                if (fault.empty()) {
                    EXPECT_TRUE(worked_documents::reopens_alike(document));
                }
                // With memory back, the same operation, begun afresh (a tool
                // chosen again), does it all.
                if (op.unchanged_on_failure) {
                    // The rerun happens on the same document the failed run left, not on a new
                    // one. It shows that the failure did not break anything the operation needs.
                    if (op.begin_again) op.begin_again(document);
                    std::string again;
                    // A rerun of an operation that adds objects must add the same ones as the
                    // reference run, apart from identifier values.
                    EXPECT_EQ(1, op.run(document)) << "again with memory enough";
                    EXPECT_TRUE(worked_documents::saved_document(document, &again));
                    if (!worked_documents::same_but_rounding(without_new_identifiers(expected),
                                                             without_new_identifiers(again))) {
                        ADD_FAILURE() << "again with memory enough, not the same";
                        worked_documents::show_difference("expected", expected, again);
                    }
                }
            }
            free_document(document);
            // Stops at the first countdown that gave any failure, so the log shows one case and
            // not thousands.
            if (::testing::Test::HasFailure()) break;
        }
        // At least one countdown must be large enough for the operation to finish within `limit`.
        EXPECT_TRUE(succeeded);
        // The countdown must have cut the operation short at least once, or the sweep tested
        // nothing.
        EXPECT_GT(failures, 0);
    }

    // The saved text of the figure that fresh() loads. RunningAScript changes it for a while and
    // puts it back.
    std::string base;
    // The application whose clip_text the clipboard tests read.
    EnglishApplication english;
};

TEST_F(MemoryExhaustion, TheFixtureIsSound) {
    CoreDocument *document = fresh();
    ASSERT_NE(nullptr, document);
    EXPECT_EQ("", graph_fault(document->figure->objects));
    // The tool tests click on points numbered up to 19, so the figure must hold more than 17
    // objects.
    EXPECT_GT(document->figure->objects->count, 17);
    free_document(document);
}

TEST_F(MemoryExhaustion, Saving) {
    // Saved with the flags 0, 1, 0. The text is released whatever the result, so nothing is left
    // over between runs.
    sweep({"save", nullptr,
           [](CoreDocument *document) {
               char *text = nullptr;
               int length = 0;
               const int result = save_document_xml(document, &length, &text, 0, 1, 0);
               release_block(text);
               return result;
           },
           true});
}

TEST_F(MemoryExhaustion, LoadingADocumentText) {
    sweep({"load", nullptr,
           [this](CoreDocument *document) {
               // Another document's text over this one.
               std::string other = base;
               // Point 4 is moved from y -1 to -5 in the loaded text. A load that worked is then
               // told apart from a failed one that kept the document as it was.
               const size_t at = other.find("create_freepoint(4,-2,-1)");
               // The 25 characters are the length of "create_freepoint(4,-2,-1)", which are
               // replaced by a text of the same length. If that statement is missing, the text is
               // loaded unchanged.
               if (at != std::string::npos) other.replace(at, 25, "create_freepoint(4,-2,-5)");
               int reason = 0;
               return load_document_xml_reason(document, (int)other.size(), other.data(), &reason);
           },
           true});
}

// A point the file sets moving joins the figure's list of animated objects:
// without room for it the load fails instead of opening the point still.
TEST_F(MemoryExhaustion, LoadingADocumentWithAMovingPoint) {
    std::string moving = base;
    const size_t end = moving.find("</cg_view>");
    ASSERT_NE(std::string::npos, end);
    // The animate statement goes just before the closing </cg_view> tag, with the view's other
    // statements.
    moving.insert(end, "animate(4,1.5,cms,1,1);\n");
    sweep({"load moving", nullptr,
           [&moving](CoreDocument *document) {
               int reason = 0;
               if (load_document_xml_reason(document, (int)moving.size(), moving.data(), &reason) != 1) return 0;
               // The point moves as the file says.
               return document->figure->animated_count == 1 ? 1 : 2;
           },
           true});
}

TEST_F(MemoryExhaustion, PastingFigureText) {
    sweep({"paste", nullptr,
           [](CoreDocument *document) {
               // With memory enough the paste adds five objects. A failed paste must add none of
               // them.
               return paste_figure_text(document->figure, nullptr, (int)sizeof PASTED - 1, PASTED);
           },
           true});
}

TEST_F(MemoryExhaustion, DuplicatingAPage) {
    // Needs no preparation: the figure's single page is duplicated.
    sweep({"duplicate page", nullptr, [](CoreDocument *document) { return duplicate_page(document); }, true});
}

TEST_F(MemoryExhaustion, DeletingAPointWithItsDependants) {
    sweep({"delete",
           [](CoreDocument *document) {
               // Picks at the place of point 1, (0,0), with the last argument 1, before the
               // countdown is armed.
               ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0), 1));
           },
           [](CoreDocument *document) {
               // Done, it can be taken back.
               return delete_selection(document) == 1 && can_undo(document) ? 1 : 0;
           },
           true});
}

TEST_F(MemoryExhaustion, UndoingAndRedoing) {
    // Deleting point 1 is the preparation of both sweeps. It is asserted, so a scene that cannot
    // be set up stops the test.
    auto deleted = [](CoreDocument *document) {
        ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0), 1));
        ASSERT_EQ(1, delete_selection(document));
    };
    // Undo is swept over a document in which the delete is the only step.
    sweep({"undo", deleted, [](CoreDocument *document) { return undo_document(document); }, true});
    sweep({"redo",
           [deleted](CoreDocument *document) {
               // The delete is done and then undone with memory enough, so redo has exactly one
               // step to remake.
               deleted(document);
               ASSERT_EQ(1, undo_document(document));
           },
           [](CoreDocument *document) { return redo_document(document); }, true});
}

TEST_F(MemoryExhaustion, BuildingWithATool) {
    // Passed both as preparation and as begin_again. A rerun after a failure starts from a newly
    // chosen tool and not from whatever step the failed run left it in.
    auto choose = [](CoreDocument *document) { ASSERT_EQ(1, set_current_tool(document, TOOL_SEGMENT, -1, nullptr)); };
    sweep({"segment tool", choose,
           [](CoreDocument *document) {
               const int before = document->figure->objects->count;
               // The clicks fall on point 3 at (1,3) and point 4 at (-2,-1).
               click(document, 1, 3);
               click(document, -2, -1);
               // Exactly one new object, the segment, counts as success.
               return document->figure->objects->count == before + 1 && can_undo(document) ? 1 : 0;
           },
           true, choose});
}

TEST_F(MemoryExhaustion, Redefining) {
    // The free point in the group becomes the first point.
    auto choose = [](CoreDocument *document) {
        // The same choice is used for both sweeps below.
        ASSERT_EQ(1, set_current_tool(document, TOOL_REDEFINITION, -1, nullptr));
    };
    sweep({"redefinition", choose,
           [](CoreDocument *document) {
               const int before = document->figure->objects->count;
               // Point 17 at (-3,2) is picked first, then point 1 at (0,0).
               click(document, -3, 2);
               // Between the two clicks the pointer goes to pixel (900,900), away from both
               // points.
               document_pointer_move(document, 1, 0, 900, 900);
               click(document, 0, 0);
               // The redefinition succeeds only if the object count falls and an undo step is
               // recorded.
               return document->figure->objects->count < before && can_undo(document) ? 1 : 0;
           },
           true, choose});
    // The point of the second midpoint becomes a point of the first: the
    // midpoints merge.
    sweep({"redefinition that merges", choose,
           [](CoreDocument *document) {
               const int before = document->figure->objects->count;
               // Point 19 at (5,2), then point 2 at (4,0).
               click(document, 5, 2);
               document_pointer_move(document, 1, 0, 900, 900);
               click(document, 4, 0);
               // The count must fall by exactly two, the objects the merge removes.
               return document->figure->objects->count == before - 2 && can_undo(document) ? 1 : 0;
           },
           true, choose});
}

TEST_F(MemoryExhaustion, ChangingAnAttributeOfTheSelection) {
    sweep({"pen size",
           [](CoreDocument *document) {
               // Picks at (2,0) with the last argument 0, then gathers the attributes of the
               // selection, with memory enough.
               ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 2), pixel(document, 'y', 0), 0));
               ASSERT_EQ(1, collect_selection_attributes(document, 1, 0));
           },
           [](CoreDocument *document) {
               // Zero-initialised, then given the pen-size id, so get_current_attribute fills in
               // the current value.
               AttributeValue value = {};
               value.id = ATTRIBUTE_PEN_SIZE;
               if (get_current_attribute(document, &value) != 1) return 0;
               value.int_value = 5;
               // Such a failed change only has to leave the document whole, so the operation is
               // marked false below and is not rerun.
               return set_current_attribute(document, &value, 1) == 1 && can_undo(document) ? 1 : 0;
           },
           false});
}

TEST_F(MemoryExhaustion, PastingTheClipboard) {
    sweep({"copy and paste",
           [](CoreDocument *document) {
               // The copy is made in the preparation, so only the paste runs with memory running
               // out.
               ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 2), pixel(document, 'y', 0), 0));
               ASSERT_EQ(1, copy_selection(document));
           },
           [](CoreDocument *document) { return paste_clipboard(document); }, true});
}

TEST_F(MemoryExhaustion, ApplyingAMacro) {
    // The figure's macro takes two points.
    auto choose = [](CoreDocument *document) {
        // A zeroed settings block whose macro_ordinal of 0 chooses the figure's first macro.
        ToolSettings settings = {};
        settings.macro_ordinal = 0;
        ASSERT_EQ(1, set_current_tool(document, TOOL_MACRO_INSTANCIATION, -1, &settings));
    };
    sweep({"macro", choose,
           [](CoreDocument *document) {
               const int before = document->figure->objects->count;
               // The two input points: point 2 at (4,0) and point 17 at (-3,2).
               click(document, 4, 0);
               click(document, -3, 2);
               // Any new object counts as success. This operation, unlike most, does not also
               // require an undo step.
               return document->figure->objects->count > before ? 1 : 0;
           },
           true, choose});
}

TEST_F(MemoryExhaustion, PageOperations) {
    // Four page operations, each swept on its own. Remove, move and the undo all need a second
    // page inserted with memory enough first.
    const Operation operations[] = {
        {"insert", nullptr,
         [](CoreDocument *document) { return insert_page(document) == 1 && can_undo(document) ? 1 : 0; }, true},
        {"remove",
         [](CoreDocument *document) { ASSERT_EQ(1, insert_page(document)); },
         [](CoreDocument *document) { return remove_current_page(document) == 1 && can_undo(document) ? 1 : 0; }, true},
        {"move",
         [](CoreDocument *document) { ASSERT_EQ(1, insert_page(document)); },
         [](CoreDocument *document) { return move_current_page(document, 1) == 1 && can_undo(document) ? 1 : 0; },
         true},
        {"undo an insertion",
         [](CoreDocument *document) { ASSERT_EQ(1, insert_page(document)); },
         [](CoreDocument *document) { return undo_document(document); }, true},
    };
    // Each entry is a separate sweep, with its own reference run and countdowns.
    for (const Operation &op : operations) sweep(op);
}

TEST_F(MemoryExhaustion, EditingAListedObject) {
    // Lists what lies under (0,0), point 1's place. Index 0 below is the first object in that
    // list.
    auto listed = [](CoreDocument *document) {
        ASSERT_GE(list_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0)), 1);
    };
    const Operation operations[] = {
        {"comment", listed,
         [](CoreDocument *document) {
             // Sets a comment on the first listed object; it must be undoable.
             return set_listed_object_comment(document, 0, "a comment") == 1 && can_undo(document) ? 1 : 0;
         },
         true},
        {"states", listed,
         [](CoreDocument *document) {
             // Passes 0x1 for both state arguments.
             return set_listed_object_states(document, 0, 0x1, 0x1) == 1 && can_undo(document) ? 1 : 0;
         },
         true},
        {"score object",
         [](CoreDocument *document) {
             // The score object is the figure's first object, which needs a nonzero id.
             ASSERT_NE(0, object_id(document->figure->objects, document->figure->objects->first));
         },
         [](CoreDocument *document) {
             FigureObject *point = document->figure->objects->first;
             // Fails if the list is empty or setting the score object fails or leaves no undo
             // step.
             return point && set_document_score_object(document, point->id) == 1 && can_undo(document) ? 1 : 0;
         },
         true},
        {"script", listed,
         [](CoreDocument *document) {
             // A script text for the first listed object. The last two arguments are passed as
             // nullptr and -1.
             return set_listed_object_action(document, 0, "onClick(hide_objects($1))", nullptr, -1) == 1 &&
                            can_undo(document)
                        ? 1
                        : 0;
         },
         true},
    };
    // Each entry is swept on its own.
    for (const Operation &op : operations) sweep(op);
}

TEST_F(MemoryExhaustion, KeysAndSelectionCommands) {
    auto point_selected = [](CoreDocument *document) {
        // Point 1 at (0,0) is picked, so the delete key has something to remove.
        ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0), 1));
    };
    const Operation operations[] = {
        {"delete key", point_selected,
         [](CoreDocument *document) {
             const int before = document->figure->objects->count;
             // A press and its release, as from the keyboard. The result is judged by the object
             // count, not by a return value.
             document_key_press(document, FIGURE_KEY_DELETE);
             document_key_release(document, FIGURE_KEY_DELETE);
             return document->figure->objects->count < before && can_undo(document) ? 1 : 0;
         },
         true},
        {"to the front",
         [](CoreDocument *document) {
             // The object at (2,0) is picked, and the preparation asserts that it can be moved to
             // the front.
             ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 2), pixel(document, 'y', 0), 0));
             ASSERT_EQ(1, can_reorder_selection(document, 1));
         },
         [](CoreDocument *document) { return reorder_selection(document, 1) == 1 && can_undo(document) ? 1 : 0; },
         true},
        {"align left",
         [](CoreDocument *document) {
             // Everything is selected and left alignment must be possible before the countdown is
             // armed.
             ASSERT_EQ(1, select_all(document));
             ASSERT_EQ(1, can_align_selection(document, ALIGN_LEFT));
         },
         [](CoreDocument *document) { return align_selection(document, ALIGN_LEFT) == 1 && can_undo(document) ? 1 : 0; },
         true},
    };
    // Each entry is swept on its own.
    for (const Operation &op : operations) sweep(op);
}

// An undo while a construction is under way: the tool lets go of what it
// made, and a failed undo leaves none of it behind.
TEST_F(MemoryExhaustion, UndoingDuringAConstruction) {
    sweep({"undo while building",
           [](CoreDocument *document) {
               // Deleting point 1 gives the undo a step to take back. The segment tool then starts
               // at (3,-2), and the pointer is left over (5,-3) with the segment unfinished.
               ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0), 1));
               ASSERT_EQ(1, delete_selection(document));
               ASSERT_EQ(1, set_current_tool(document, TOOL_SEGMENT, -1, nullptr));
               click(document, 3, -2);
               document_pointer_move(document, 1, 0, pixel(document, 'x', 5), pixel(document, 'y', -3));
           },
           [](CoreDocument *document) {
               // On a failed undo, every object the tool still counts a use of must lie in one of
               // its lists. The loop condition skips the check when the undo succeeded.
               const int result = undo_document(document);
               ToolState *tool = document->figure->tool_state;
               for (FigureObject *o = document->figure->objects->first; o && result != 1; o = o->next) {
                   bool held = false;
                   // The loop goes over the constants from TOOL_LIST_HOVERED to
                   // TOOL_LIST_CANDIDATES as consecutive integers.
                   for (int list = TOOL_LIST_HOVERED; list <= TOOL_LIST_CANDIDATES; ++list)
                       held = held || tool_list_contains(tool, list, o);
                   if (o->tool_use_count > 0 && !held) ADD_FAILURE() << "a temporary the tool let go of is left";
               }
               return result;
           },
           true});
}

// The calculator tool shows a calculator of its own, made again when the
// figure is read again: a failed undo keeps the one it had, in the figure.
TEST_F(MemoryExhaustion, UndoingWithTheCalculatorShown) {
    sweep({"undo with the calculator",
           [](CoreDocument *document) {
               // As above, a delete gives the undo a step. The calculator tool is then chosen, and
               // it must make its calculator object.
               ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0), 1));
               ASSERT_EQ(1, delete_selection(document));
               ASSERT_EQ(1, set_current_tool(document, TOOL_VIRTUAL_CALCULATOR, -1, nullptr));
               ASSERT_NE(nullptr, document->figure->calculator_object);
           },
           [](CoreDocument *document) {
               // The calculator must belong to the figure's object list whether the undo worked or
               // not.
               const int result = undo_document(document);
               const FigureObject *calculator = document->figure->calculator_object;
               if (!calculator || calculator->owner != document->figure->objects)
                   ADD_FAILURE() << "the tool's calculator is not in the figure";
               return result;
           },
           true});
}

TEST_F(MemoryExhaustion, Grouping) {
    sweep({"group", nullptr,
           [](CoreDocument *document) {
               // The group is the last group in the list and the point the first free point.
               // Without both, the run returns 0, and the reference run stops the test.
               FigureObject *group = nullptr, *point = nullptr;
               for (FigureObject *o = document->figure->objects->first; o; o = o->next) {
                   if (is_group_object(o)) group = o;
                   if (!point && o->kind == KIND_POINT_FREE) point = o;
               }
               // add_object_to_group's own result is the operation's result.
               return group && point ? add_object_to_group(group, point) : 0;
           },
           true});
}

}  // namespace

namespace {

// A tool and the places clicked with it, in cm, in order.
struct ToolClicks {
    // Used as the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    // The tool id passed to set_current_tool.
    int tool;
    // Clicks in cm, turned into pixels by click() in the order given.
    std::vector<std::pair<double, double>> clicks;
    // Tools used first, with memory enough, each with its clicks: what the
    // tool needs that the figure lacks.
    std::vector<std::pair<int, std::vector<std::pair<double, double>>>> setup = {};
    // An angle of 30 degrees is pasted first and taken as the tool's next
    // object before the click of this index: a number is picked by its
    // label, which the core alone does not lay out.
    int angle_before = -1;
};

// A figure text with one free number, 30 in "deg", pasted before the tools that take an angle.
const char ANGLE[] =
    "<de_figure version=\"1.0.1.228\" format=\"1.0\">\ncreate_freenumber(1,30,\"deg\");\n</de_figure>\n";

// The same fixture, with a ToolClicks parameter for each kind of object built.
class ToolMemoryExhaustion : public MemoryExhaustion, public ::testing::WithParamInterface<ToolClicks> {
protected:
    // The pasted angle, under the pointer alone, then clicked.
    static void take_angle(CoreDocument *document) {
        // The undo point around the step makes taking the angle one step of its own.
        begin_undo_point(document, 0);
        Figure *figure = document->figure;
        FigureObject *angle = nullptr;
        // The last free number in the list is taken as the angle.
        for (FigureObject *o = figure->objects->first; o; o = o->next)
            if (o->kind == KIND_NUMBER_FREE) angle = o;
        ToolEvent event = {};
        event.pick_count = 1;
        // One pick, the angle, is handed to the tool machine as a click would hand it, and the
        // step is then committed.
        event.picks = &angle;
        run_tool_machine(figure->objects, figure->tool_state, &event);
        commit_tool_step(figure->objects, nullptr, figure->tool_state);
        commit_undo_point(document);
    }
};

// Each kind of object, built through its tool with memory running out at
// every allocation: the failed construction leaves the figure as it was, and
// the tool chosen again builds it whole.
TEST_P(ToolMemoryExhaustion, BuildingTheObject) {
    const ToolClicks &param = GetParam();
    // Copies the parameter, since the lambda is kept by sweep().
    auto choose = [param](CoreDocument *document) {
        ASSERT_EQ(1, set_current_tool(document, param.tool, -1, nullptr));
    };
    // Runs with memory enough: it pastes the angle if one is used, builds what `setup` lists, then
    // chooses the tool under test.
    auto prepare = [param, choose](CoreDocument *document) {
        if (param.angle_before >= 0) {
            ASSERT_EQ(1, paste_figure_text(document->figure, nullptr, (int)sizeof ANGLE - 1, ANGLE));
        }
        for (const auto &step : param.setup) {
            const int before = document->figure->objects->count;
            ASSERT_EQ(1, set_current_tool(document, step.first, -1, nullptr));
            for (const auto &at : step.second) click(document, at.first, at.second);
            // Each setup tool must add at least one object, or its clicks missed.
            ASSERT_GT(document->figure->objects->count, before);
        }
        choose(document);
    };
    auto build = [param](CoreDocument *document) {
        // Not counting what the tool shows under the pointer: choosing
        // the tool again shows it at once where the last click was.
        auto built = [document] {
            int count = 0;
            for (FigureObject *o = document->figure->objects->first; o; o = o->next)
                count += o->tool_use_count <= 0;
            return count;
        };
        const int before = built();
        for (size_t n = 0; n < param.clicks.size(); ++n) {
            // The angle is taken before the click at index angle_before. For rotationofacircle
            // (0), it is taken before the first click; for rotationofapoint (1), between the two
            // clicks.
            if ((int)n == param.angle_before) take_angle(document);
            click(document, param.clicks[n].first, param.clicks[n].second);
        }
        // An angle_before equal to the number of clicks takes the angle after the last one, as
        // sectorbyanangle does with its two clicks and angle_before 2.
        if ((int)param.clicks.size() == param.angle_before) take_angle(document);
        // Success needs at least one new built object and an undo step.
        return built() > before && can_undo(document) ? 1 : 0;
    };
    // On a failure, choosing the tool again (begin_again) must let the same clicks build it whole.
    sweep({"tool", prepare, build, true, choose});
    // Later sweeps would stop at their first pass once a failure is recorded, so the test ends
    // here.
    if (HasFailure()) return;
    // Its undo with memory running out.
    sweep({"undo",
           [prepare, build](CoreDocument *document) {
               prepare(document);
               ASSERT_EQ(1, build(document));
           },
           [](CoreDocument *document) { return undo_document(document); }, true});
    if (HasFailure()) return;
    // With memory enough, the construction is one step that undo takes
    // back and redo makes again.
    CoreDocument *document = fresh();
    ASSERT_NE(nullptr, document);
    prepare(document);
    std::string before, built, undone, redone;
    ASSERT_TRUE(worked_documents::saved_document(document, &before));
    ASSERT_EQ(1, build(document));
    ASSERT_TRUE(worked_documents::saved_document(document, &built));
    EXPECT_EQ(1, undo_document(document));
    EXPECT_TRUE(worked_documents::saved_document(document, &undone));
    EXPECT_EQ(1, redo_document(document));
    EXPECT_TRUE(worked_documents::saved_document(document, &redone));
    // Undo must give back the text saved before the build, apart from rounding.
    if (!worked_documents::same_but_rounding(before, undone)) {
        ADD_FAILURE() << "undo does not take it back";
        worked_documents::show_difference("before", before, undone);
    }
    // Redo must give the text saved after the build.
    if (!worked_documents::same_but_rounding(built, redone)) {
        ADD_FAILURE() << "redo does not make it again";
        worked_documents::show_difference("built", built, redone);
    }
    free_document(document);
}

// Points of the figure: 1 (0,0), 2 (4,0), 3 (1,3), 4 (-2,-1), 17 (-3,2),
// 19 (5,2); (-0.5,1) lies on the line 6 alone, (2,-2) on nothing.
INSTANTIATE_TEST_SUITE_P(EachKind, ToolMemoryExhaustion,
                         ::testing::Values(ToolClicks{"pointon", TOOL_POINT_ON, {{-0.5, 1}}},
                                           ToolClicks{"pointmiddle", TOOL_POINT_MIDDLE, {{-2, -1}, {-3, 2}}},
                                           ToolClicks{"line", TOOL_LINE, {{-2, -1}, {5, 2}}},
                                           ToolClicks{"ray", TOOL_RAY, {{-2, -1}, {5, 2}}},
                                           ToolClicks{"vector", TOOL_VECTOR, {{-2, -1}, {5, 2}}},
                                           ToolClicks{"perpendicularbisector", TOOL_PERPENDICULAR_BISECTOR, {{-2, -1}, {5, 2}}},
                                           ToolClicks{"anglebisector", TOOL_ANGLE_BISECTOR, {{-2, -1}, {-3, 2}, {5, 2}}},
                                           ToolClicks{"circle", TOOL_CIRCLE, {{-2, -1}, {-3, 2}}},
                                           ToolClicks{"circleby3points", TOOL_CIRCLE_BY_3_POINTS, {{-2, -1}, {-3, 2}, {5, 2}}},
                                           ToolClicks{"arcofcircle", TOOL_ARC_OF_CIRCLE, {{-2, -1}, {-3, 2}, {5, 2}}},
                                           ToolClicks{"triangle", TOOL_TRIANGLE, {{-2, -1}, {-3, 2}, {5, 2}}},
                                           ToolClicks{"polygon", TOOL_POLYGON, {{-2, -1}, {-3, 2}, {5, 2}, {-2, -1}}},
                                           ToolClicks{"ellipse", TOOL_CONIC_ELLIPSE, {{-2, -1}, {-3, 2}, {5, 2}}},
                                           ToolClicks{"rpsquare", TOOL_RP_SQUARE, {{-2, -1}, {-3, 2}}},
                                           ToolClicks{"distance", TOOL_DISTANCE, {{-2, -1}, {5, 2}}},
                                           ToolClicks{"angleof3points", TOOL_ANGLE_OF_3_POINTS, {{-2, -1}, {-3, 2}, {5, 2}}},
                                           ToolClicks{"pointcoordinates", TOOL_POINT_COORDINATES, {{-3, 2}}},
                                           ToolClicks{"length", TOOL_LENGTH, {{2, 0}}},
                                           ToolClicks{"slope", TOOL_SLOPE, {{-0.5, 1}}},
                                           ToolClicks{"point", TOOL_POINT, {{2, -2.5}}},
                                           ToolClicks{"parallelline", TOOL_PARALLEL_LINE, {{5, 2}, {-0.5, 1}}},
                                           ToolClicks{"perpendicularline", TOOL_PERPENDICULAR_LINE, {{5, 2}, {-0.5, 1}}},
                                           ToolClicks{"freenumber", TOOL_FREE_NUMBER, {{2, -2.5}}},
                                           ToolClicks{"translation", TOOL_TRANSLATION, {{-3, 2}, {-2, -1}, {5, 2}}},
                                           ToolClicks{"quadrilateral", TOOL_QUADRILATERAL, {{-2, -1}, {-3, 2}, {5, 2}, {2, -2.5}}},
                                           ToolClicks{"centralsymetry", TOOL_CENTRAL_SYMETRY, {{-3, 2}, {-2, -1}}},
                                           ToolClicks{"axialsymetry", TOOL_AXIAL_SYMETRY, {{5, 2}, {-0.5, 1}}},
                                           ToolClicks{"conicby5points", TOOL_CONIC_BY_5_POINTS,
                                                      {{-2, -1}, {-3, 2}, {5, 2}, {4, 0}, {1, 3}}},
                                           // The line 6 and the circle 7 picked in turn, and at
                                           // their crossing besides the point 3.
                                           ToolClicks{"intersectionofapair", TOOL_POINT_S_INTER, {{-0.5, 1}, {2.739, -1.581}}},
                                           ToolClicks{"intersectionofapairatthecrossing", TOOL_POINT_S_INTER, {{-2.6, -1.8}}},
                                           ToolClicks{"intersection", TOOL_POINT_INTER, {{-2.6, -1.8}}},
                                           // The circle 7 crosses the side of the polygon 10 at (3,1).
                                           ToolClicks{"intersectionwithapolygonside", TOOL_POINT_INTER, {{3, 1}}},
                                           ToolClicks{"intersectionofapolygonandacircle", TOOL_POINT_S_INTER,
                                                      {{3.4, 0.6}, {2.739, -1.581}}},
                                           ToolClicks{"areaofthecircle", TOOL_AREA, {{2.739, -1.581}}},
                                           ToolClicks{"areaofthepolygon", TOOL_AREA, {{3.4, 0.6}}},
                                           // The circle 7, then the point 3 and the crossing 8 on it.
                                           ToolClicks{"sector", TOOL_CIRCLE_SECTOR, {{2.739, -1.581}, {1, 3}, {3.16, 0}}},
                                           // With an angle.
                                           ToolClicks{"sectorbyanangle", TOOL_CIRCLE_SECTOR, {{2.739, -1.581}, {1, 3}}, {}, 2},
                                           ToolClicks{"rotationofapoint", TOOL_ROTATION, {{-2, -1}, {5, 2}}, {}, 1},
                                           ToolClicks{"rotationofapolygon", TOOL_ROTATION, {{3.4, 0.6}, {-2, -1}}, {}, 2},
                                           ToolClicks{"rotationofacircle", TOOL_ROTATION, {{2.739, -1.581}, {-2, -1}}, {}, 0},
                                           ToolClicks{"dilationofapoint", TOOL_DILATION, {{-2, -1}, {5, 2}}, {}, 1},
                                           ToolClicks{"rotationaboutanewpoint", TOOL_ROTATION, {{5, 2}, {5, -3}}, {}, 1},
                                           ToolClicks{"dilationofapolygon", TOOL_DILATION, {{3.4, 0.6}, {-2, -1}}, {}, 2},
                                           ToolClicks{"dilationofaline", TOOL_DILATION, {{-1.25, 0}, {5, 2}}, {}, 1},
                                           // A quarter of the circle about (7,2) through (8,2), picked
                                           // on its radius that goes up.
                                           ToolClicks{"dilationofasector", TOOL_DILATION, {{-2, -1}, {7, 2.5}},
                                                      {{TOOL_CIRCLE, {{7, 2}, {8, 2}}},
                                                       {TOOL_CIRCLE_SECTOR, {{6, 2}, {8, 2}, {7, 3}}}}, 1},
                                           // Two vectors, then the origin 3 and the vectors at their middles.
                                           ToolClicks{"vectorsum", TOOL_VECTOR_SUM, {{1, 3}, {1.5, 0.5}, {0.5, 1}},
                                                      {{TOOL_VECTOR, {{-2, -1}, {5, 2}}}, {TOOL_VECTOR, {{-3, 2}, {4, 0}}}}},
                                           ToolClicks{"vectorsumoriginlast", TOOL_VECTOR_SUM, {{1.5, 0.5}, {0.5, 1}, {1, 3}},
                                                      {{TOOL_VECTOR, {{-2, -1}, {5, 2}}}, {TOOL_VECTOR, {{-3, 2}, {4, 0}}}}},
                                           ToolClicks{"vectorsumatanewpoint", TOOL_VECTOR_SUM, {{1.5, 0.5}, {0.5, 1}, {5, -3}},
                                                      {{TOOL_VECTOR, {{-2, -1}, {5, 2}}}, {TOOL_VECTOR, {{-3, 2}, {4, 0}}}}},
                                           ToolClicks{"container", TOOL_CONTAINER, {{6, -1}, {8, -3}}}),
                         [](const ::testing::TestParamInfo<ToolClicks> &info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(MemoryExhaustion, PointerToolSteps) {
    // The pointer tool is chosen with memory enough, and again before a rerun.
    auto pointer = [](CoreDocument *document) {
        ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, -1, nullptr));
    };
    const Operation operations[] = {
        {"drag a free point", pointer,
         [](CoreDocument *document) {
             // The drag starts on point 4 at (-2,-1).
             const int x = pixel(document, 'x', -2), y = pixel(document, 'y', -1);
             document_pointer_move(document, 1, 0, x, y);
             document_pointer_press(document, 1, 0, x, y);
             // Two moves of 20 and 10 pixels each, then a release at the last place.
             document_pointer_move(document, 1, 0, x + 20, y + 10);
             document_pointer_move(document, 1, 0, x + 40, y + 20);
             document_pointer_release(document, 1, 0, x + 40, y + 20);
             // nth_object counts from 0, so object 3 is point 4. The drag counts only if its x is
             // no longer -2.
             const Point2D *at = get_point_coords(worked_documents::nth_object(document->figure, 3));
             return at && at->x != -2 && can_undo(document) ? 1 : 0;
         },
         true, pointer},
    };
    for (const Operation &op : operations) sweep(op);
}

}  // namespace

namespace {

// A drag that memory running out stopped changed nothing and leaves no step
// behind: an undo after it would take back nothing, or the step before.
TEST_F(MemoryExhaustion, FailedDragLeavesNoUndoStep) {
    // The countdown covers only the press, the moves and the release. The hover before it always
    // has memory enough.
    int failures = 0;
    bool moved = false;
    // Ends at the first countdown that lets the point move, or at the first failure.
    for (long successes = 0; successes < 20000 && !moved && !HasFailure(); ++successes) {
        SCOPED_TRACE(successes);
        CoreDocument *document = fresh();
        ASSERT_NE(nullptr, document);
        ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, -1, nullptr));
        const int x = pixel(document, 'x', -2), y = pixel(document, 'y', -1);
        document_pointer_move(document, 1, 0, x, y);
        set_allocation_failure_countdown(successes);
        document_pointer_press(document, 1, 0, x, y);
        document_pointer_move(document, 1, 0, x + 20, y + 10);
        document_pointer_move(document, 1, 0, x + 40, y + 20);
        document_pointer_release(document, 1, 0, x + 40, y + 20);
        set_allocation_failure_countdown(-1);
        const Point2D *at = get_point_coords(worked_documents::nth_object(document->figure, 3));
        ASSERT_NE(nullptr, at);
        // An unmoved point marks a drag that memory stopped.
        moved = at->x != -2;
        if (!moved) {
            ++failures;
            // A stopped drag may leave neither an undo step nor a document marked modified.
            EXPECT_EQ(0, can_undo(document)) << "the failed drag left a step";
            EXPECT_EQ(0, is_document_modified(document));
        } else {
            // A drag that moved the point must be undoable.
            EXPECT_EQ(1, can_undo(document));
        }
        free_document(document);
    }
    EXPECT_TRUE(moved);
    EXPECT_GT(failures, 0);
}

// The author's picks for the macro of the circle through 3 about 1, as the
// inputs and outputs tools keep them: points 0 and 2 in, the circle out.
static void pick_macro_inputs_and_output(CoreDocument *document) {
    // The picks are made by setting the hovered object and committing a tool step, not by
    // clicking. Objects 0 and 2 (points 1 and 3) are the inputs, object 6 is the output.
    Figure *figure = document->figure;
    ToolState *state = figure->tool_state;
    ASSERT_EQ(1, set_current_tool(document, TOOL_MACRO_INPUTS, -1, nullptr));
    for (int n : {0, 2}) {
        set_tool_hovered(state, worked_documents::nth_object(figure, n), 0);
        // Each input is committed as a step of its own, in order.
        ASSERT_EQ(1, commit_tool_step(figure->objects, nullptr, state));
    }
    // The outputs tool reads the same tool state, which now holds the two inputs.
    ASSERT_EQ(1, set_current_tool(document, TOOL_MACRO_OUTPUTS, -1, nullptr));
    set_tool_hovered(state, worked_documents::nth_object(figure, 6), 0);
    ASSERT_EQ(1, commit_tool_step(figure->objects, nullptr, state));
}

// A macro creation that memory running out refused keeps the author's
// choice of inputs and outputs: choosing the creation again with memory
// back makes the macro without picking them again.
TEST_F(MemoryExhaustion, FailedMacroCreationKeepsThePicks) {
    int failures = 0;
    bool made = false;
    // Each pass picks with memory enough, then arms the countdown only around the choice of the
    // creation tool.
    for (long successes = 0; successes < 20000 && !made && !HasFailure(); ++successes) {
        SCOPED_TRACE(successes);
        CoreDocument *document = fresh();
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        ToolState *state = figure->tool_state;
        // The helper asserts, so its fatal failure must be caught here to stop this test.
        ASSERT_NO_FATAL_FAILURE(pick_macro_inputs_and_output(document));
        const int before = figure->objects->count;
        set_allocation_failure_countdown(successes);
        set_current_tool(document, TOOL_MACRO_CREATION, -1, nullptr);
        set_allocation_failure_countdown(-1);
        // A new object marks the macro as made.
        made = figure->objects->count > before;
        if (!made) {
            ++failures;
            // Both inputs must still be there in the order picked, and the output too.
            ASSERT_EQ(2, state->macro_inputs.count) << "the inputs were lost";
            EXPECT_EQ(worked_documents::nth_object(figure, 0), state->macro_inputs.objects[0]);
            EXPECT_EQ(worked_documents::nth_object(figure, 2), state->macro_inputs.objects[1]);
            ASSERT_EQ(1, state->macro_outputs.count) << "the output was lost";
            EXPECT_EQ(worked_documents::nth_object(figure, 6), state->macro_outputs.objects[0]);
            // With memory back, choosing the creation tool again must make the macro from the kept
            // picks.
            EXPECT_EQ(1, set_current_tool(document, TOOL_MACRO_CREATION, -1, nullptr));
            EXPECT_GT(figure->objects->count, before) << "made with memory back";
        }
        free_document(document);
    }
    EXPECT_TRUE(made);
    EXPECT_GT(failures, 0);
}

// The macro of the circle through 3 about 1: inputs and outputs chosen,
// then made as the creation tool is chosen.
TEST_F(MemoryExhaustion, CreatingAMacro) {
    // A failed creation keeps the picks (FailedMacroCreationKeepsThePicks);
    // they are made again only if they were lost.
    sweep({"macro creation", pick_macro_inputs_and_output,
           [](CoreDocument *document) {
               // The macro is made when the creation tool is chosen. The run needs the choice to
               // succeed, a new object and an undo step.
               const int before = document->figure->objects->count;
               return set_current_tool(document, TOOL_MACRO_CREATION, -1, nullptr) == 1 &&
                              document->figure->objects->count > before && can_undo(document)
                          ? 1
                          : 0;
           },
           true,
           [](CoreDocument *document) {
               // Picks again only when both lists were emptied. Kept picks are used as they are,
               // which FailedMacroCreationKeepsThePicks checks.
               ToolState *state = document->figure->tool_state;
               if (state->macro_inputs.count == 0 && state->macro_outputs.count == 0)
                   pick_macro_inputs_and_output(document);
           }});
}

}  // namespace

namespace {

// Two containers, one holding the token 1, and the token 3 on the page:
// the first takes squares and lays its tokens out on a grid, the second
// takes any token. Pasted, they move 0.5 cm right and up: the first
// container's corner comes to (6,-1), the second's to (9,-1), the tokens
// to (6.5,-1.5) and (7,-5.5).
const char CONTAINERS[] =
    "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
    "create_freepoint(1,6,-2);\n"
    "set_properties(1,\"class=\\\"square\\\"\");\n"
    "create_container(2,5.5,-1.5,2,2,1);\n"
    "set_attributes(2,containergrid=\"2,2\");\n"
    "set_c_properties(2,\"accept=\\\"square\\\"\");\n"
    "create_freepoint(3,6.5,-6);\n"
    "set_properties(3,\"class=\\\"square\\\"\");\n"
    "create_container(4,8.5,-1.5,3,3);\n"
    "set_c_properties(4,\"accept=\\\"*\\\"\");\n"
    "</de_figure>\n";

// The pasted objects by their place: the token in the first container,
// the first container, the token on the page, the second container.
FigureObject *pasted(CoreDocument *document, int n) {
    // Counts containers and free points with properties, in list order.
    int kinds = 0;
    FigureObject *found[4] = {};
    for (FigureObject *o = document->figure->objects->first; o; o = o->next) {
        if (o->kind == KIND_CONTAINER || (o->kind == KIND_POINT_FREE && o->properties)) {
            // Only the first four are kept, but all are counted.
            if (kinds < 4) found[kinds] = o;
            ++kinds;
        }
    }
    // Returns null unless exactly four such objects were found. n = 0 gives the token in the first
    // container, n = 2 the token on the page.
    return kinds == 4 ? found[n] : nullptr;
}

// Tokens dragged into, out of and between containers, and a container
// dragged with its tokens, with memory running out at every allocation:
// a failed drag leaves every token where and in what it was.
TEST_F(MemoryExhaustion, ContainersAndTokens) {
    // Drags from one place to another in cm, with one move halfway before the last.
    auto drag = [](CoreDocument *document, std::pair<double, double> from, std::pair<double, double> to) {
        const int x = pixel(document, 'x', from.first), y = pixel(document, 'y', from.second);
        const int tx = pixel(document, 'x', to.first), ty = pixel(document, 'y', to.second);
        document_pointer_move(document, 1, 0, x, y);
        document_pointer_press(document, 1, 0, x, y);
        // The midpoint is taken in integer pixels.
        document_pointer_move(document, 1, 0, (x + tx) / 2, (y + ty) / 2);
        document_pointer_move(document, 1, 0, tx, ty);
        document_pointer_release(document, 1, 0, tx, ty);
        // A refused token is let glide back.
        finish_returning_tokens(document);
    };
    auto scene = [](CoreDocument *document) {
        ASSERT_EQ(1, paste_figure_text(document->figure, nullptr, (int)sizeof CONTAINERS - 1, CONTAINERS));
        // move_lock_active is set to 0 before any drag is made.
        document->figure->modes.move_lock_active = 0;
        ASSERT_NE(nullptr, pasted(document, 0));
        // The pasted token 1 must start in the first container, and token 3 on the page at
        // (7,-5.5).
        ASSERT_EQ(pasted(document, 1), get_object_container(pasted(document, 0)));
        const Point2D *at = get_point_coords(pasted(document, 2));
        ASSERT_TRUE(at && at->x == 7 && at->y == -5.5);
        // The pointer tool drags in every operation below.
        ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, -1, nullptr));
    };
    auto pointer = [](CoreDocument *document) {
        // Chooses the pointer tool again before a rerun.
        ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, -1, nullptr));
    };
    const Operation operations[] = {
        {"into a container", scene,
         [drag](CoreDocument *document) {
             // Token 3 is dropped at (7.5,-1.5), within the first container, whose corner the
             // paste puts at (6,-1).
             drag(document, {7, -5.5}, {7.5, -1.5});
             return get_object_container(pasted(document, 2)) == pasted(document, 1) && can_undo(document) ? 1 : 0;
         },
         true, pointer},
        {"into a container that takes any token", scene,
         [drag](CoreDocument *document) {
             // (10,-2) lies within the second container, whose corner is at (9,-1).
             drag(document, {7, -5.5}, {10, -2});
             return get_object_container(pasted(document, 2)) == pasted(document, 3) && can_undo(document) ? 1 : 0;
         },
         true, pointer},
        {"from one container to another", scene,
         [drag](CoreDocument *document) {
             // Token 1 moves from the first container into the second.
             drag(document, {6.5, -1.5}, {10, -2});
             return get_object_container(pasted(document, 0)) == pasted(document, 3) && can_undo(document) ? 1 : 0;
         },
         true, pointer},
        {"out of a container", scene,
         [drag](CoreDocument *document) {
             // Token 1 is dropped at (4,-5), on the page.
             drag(document, {6.5, -1.5}, {4, -5});
             return !get_object_container(pasted(document, 0)) && can_undo(document) ? 1 : 0;
         },
         true, pointer},
        {"undo a drop",
         [scene, drag](CoreDocument *document) {
             // Token 3 is dropped into the second container with memory enough, so only the undo
             // runs with memory running out.
             scene(document);
             drag(document, {7, -5.5}, {10, -2});
             ASSERT_EQ(pasted(document, 3), get_object_container(pasted(document, 2)));
         },
         [](CoreDocument *document) {
             // Undoing the drop must leave token 3 in no container.
             return undo_document(document) == 1 && !get_object_container(pasted(document, 2)) ? 1 : 0;
         },
         true},
        {"redo a drop",
         [scene, drag](CoreDocument *document) {
             scene(document);
             // Token 1 is moved into the second container and the move undone, so redo has it to
             // remake.
             drag(document, {6.5, -1.5}, {10, -2});
             ASSERT_EQ(1, undo_document(document));
             ASSERT_EQ(pasted(document, 1), get_object_container(pasted(document, 0)));
         },
         [](CoreDocument *document) {
             return redo_document(document) == 1 && get_object_container(pasted(document, 0)) == pasted(document, 3)
                        ? 1
                        : 0;
         },
         true},
        {"delete a container with its token",
         [scene](CoreDocument *document) {
             scene(document);
             // Picks the first container at (7.5,-2.9) with the last argument 0.
             ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 7.5), pixel(document, 'y', -2.9), 0));
         },
         [](CoreDocument *document) {
             const int before = document->figure->objects->count;
             // A delete must succeed, lower the count and be undoable.
             return delete_selection(document) == 1 && document->figure->objects->count < before && can_undo(document)
                        ? 1
                        : 0;
         },
         true},
        {"a container with its token", scene,
         [drag](CoreDocument *document) {
             // The container is dragged 1 cm down from (7.5,-2.9).
             drag(document, {7.5, -2.9}, {7.5, -3.9});
             const Point2D *at = get_point_coords(pasted(document, 0));
             // Token 1 starts at y -1.5. After the 1 cm drag it is near -2.5, so |y + 1.5| is
             // about 1, more than 0.5.
             return at && fabs(at->y + 1.5) > 0.5 && can_undo(document) ? 1 : 0;
         },
         true, pointer},
    };
    for (const Operation &op : operations) sweep(op);
}

}  // namespace

namespace {

// A distance with a label that shows it: copied together, the two can be
// pasted as a live copy of the number.
const char LABELLED_NUMBER[] =
    "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
    "create_freepoint(1,6,-3);\n"
    "create_freepoint(2,8,-3);\n"
    "create_segment(3,1,2);\n"
    "create_nb_length(4,3);\n"
    "create_gluetext(5,4,0.5,0.5,2.5,0.5,0,\"<FONT face=\\\"Arial\\\" size=\\\"12\\\"><REF ref=\\\"1\\\">-</REF></FONT>\");\n"
    "set_links(5,1,4);\n"
    "</de_figure>\n";

// A text zone that holds a number: copied alone, it can be pasted as a
// live copy of its value with a label of its font.
const char NUMBER_ZONE[] =
    "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
    "create_freetext_zone(1,1,7,3,1,\"<FONT face=\\\"Arial\\\" size=\\\"12\\\"><B>42</B></FONT>\");\n"
    "</de_figure>\n";

// The last `count` objects (the number and its label, or the zone) selected
// and copied.
void copy_last_objects(CoreDocument *document, int count) {
    // The document is saved before the selection is changed.
    Figure *figure = document->figure;
    // Laid out, as the view shows it before it can be picked.
    std::string shown;
    ASSERT_TRUE(worked_documents::saved_document(document, &shown));
    // The selection is cleared, so only the objects set below are copied.
    set_all_objects_selected(figure, 0, 0);
    FigureObject *object = figure->objects->last;
    // Walks back from the last object. With count 2 this selects the label and the number, the
    // last two objects the paste added.
    for (int i = 0; i < count && object; ++i, object = object->previous) set_object_selected(figure, object, 1);
    ASSERT_EQ(1, copy_selection(document));
    // Only a copy that can be pasted linked is a usable preparation.
    ASSERT_EQ(1, can_paste_dynamic(document));
}

TEST_F(MemoryExhaustion, ALinkedPaste) {
    struct Source {
        const char *name;
        const char *text;
        int length, copied;
    };
    // Two sources. Two objects are copied from the labelled number and one from the text zone.
    for (const Source &source : {Source{"a number and its label", LABELLED_NUMBER, (int)sizeof LABELLED_NUMBER - 1, 2},
                                 Source{"a text zone", NUMBER_ZONE, (int)sizeof NUMBER_ZONE - 1, 1}}) {
        sweep({source.name,
               [source](CoreDocument *document) {
                   // Each source is pasted into the figure, then its last objects are copied, all
                   // with memory enough.
                   ASSERT_EQ(1, paste_figure_text(document->figure, nullptr, source.length, source.text));
                   copy_last_objects(document, source.copied);
               },
               [](CoreDocument *document) {
                   const int before = document->figure->objects->count;
                   const int result = paste_clipboard_dynamic(document);
                   // A linked paste must add exactly two objects and record an undo step.
                   return result == 1 && document->figure->objects->count == before + 2 && can_undo(document) ? 1
                                                                                                             : 0;
               },
               true,
               // A failed linked paste forgets its source: the author copies again.
               [source](CoreDocument *document) {
                   // Copies again only if the failed paste left nothing that can be pasted linked.
                   if (!can_paste_dynamic(document)) copy_last_objects(document, source.copied);
               }});
    }
}

}  // namespace

namespace {

// The centre of the calculator key of that code, in cm.
Point2D calculator_key(CoreDocument *document, int code) {
    // The calculator is evaluated first, so its key rectangles are laid out before they are read.
    FigureObject *calculator = document->figure->calculator_object;
    evaluate_object(calculator);
    const CalculatorKey *keys = nullptr;
    int count = 0;
    if (calculator && query_calculator_parts(calculator, &keys, &count) == 1)
        for (int i = 0; i < count; ++i)
            if (keys[i].code == code) return Point2D{(keys[i].left + keys[i].right) / 2, (keys[i].bottom + keys[i].top) / 2};
    // An unknown code is reported and (0,0) is returned, so the caller's click misses instead of
    // crashing.
    ADD_FAILURE() << "no key " << code;
    return Point2D{0, 0};
}

// The texts in parentheses stand for no calculator or a failed read, and cannot be confused with a
// typed expression.
std::string calculator_expression(CoreDocument *document) {
    char *text = nullptr;
    if (!document->figure->calculator_object) return "(no calculator)";
    if (read_calculator_expression(document->figure->calculator_object, &text) != 1) return "(none)";
    // Copied before the block is released.
    std::string copy = text ? text : "";
    release_block(text);
    return copy;
}

// The calculator shown with 12*3 typed on its keys.
void calculator_typed(CoreDocument *document, int pixel_of(CoreDocument *, int, double)) {
    // The fixture's pixel is passed in as pixel_of, since this function outside the class cannot
    // reach it.
    ASSERT_EQ(1, set_current_tool(document, TOOL_VIRTUAL_CALCULATOR, -1, nullptr));
    ASSERT_NE(nullptr, document->figure->calculator_object);
    // Clear, then 1, 2, times, 3. Digits are reached as DIGIT_0 plus the digit, so their codes are
    // taken to be consecutive.
    for (int code : {(int)CALCULATOR_KEY_CLEAR, CALCULATOR_KEY_DIGIT_0 + 1, CALCULATOR_KEY_DIGIT_0 + 2,
                     (int)CALCULATOR_KEY_MULTIPLY, CALCULATOR_KEY_DIGIT_0 + 3}) {
        const Point2D key = calculator_key(document, code);
        const int x = pixel_of(document, 'x', key.x), y = pixel_of(document, 'y', key.y);
        document_pointer_move(document, 1, 0, x, y);
        document_pointer_press(document, 1, 0, x, y);
        document_pointer_release(document, 1, 0, x, y);
    }
    // The five keys must have typed exactly 12*3.
    ASSERT_EQ("12*3", calculator_expression(document));
}

TEST_F(MemoryExhaustion, TheCalculator) {
    // `pixel` is the fixture's static function, passed as a function pointer.
    auto typed = [](CoreDocument *document) { calculator_typed(document, pixel); };
    const Operation operations[] = {
        {"a key", typed,
         [](CoreDocument *document) {
             const Point2D key = calculator_key(document, CALCULATOR_KEY_PLUS);
             click(document, key.x, key.y);
             // Disarmed inside the run, so reading the expression does not itself run out of
             // memory and be mistaken for the key's effect.
             set_allocation_failure_countdown(-1);
             const std::string shown = calculator_expression(document);
             // Only the two outcomes are allowed: the plus was added, or nothing changed.
             if (shown != "12*3+" && shown != "12*3") ADD_FAILURE() << shown;
             return shown == "12*3+" ? 1 : 0;
         },
         true, typed},
        {"the result dragged out", typed,
         [](CoreDocument *document) {
             const int before = document->figure->objects->count;
             // The result key is pressed, then dragged 200 by 150 pixels away and released.
             const Point2D key = calculator_key(document, CALCULATOR_KEY_RESULT);
             const int x = pixel(document, 'x', key.x), y = pixel(document, 'y', key.y);
             document_pointer_move(document, 1, 0, x, y);
             document_pointer_press(document, 1, 0, x, y);
             document_pointer_move(document, 1, 0, x + 40, y + 40);
             document_pointer_move(document, 1, 0, x + 200, y + 150);
             document_pointer_release(document, 1, 0, x + 200, y + 150);
             set_allocation_failure_countdown(-1);
             const std::string shown = calculator_expression(document);
             // Dragging out the result must leave the typed expression as it was.
             if (shown != "12*3") ADD_FAILURE() << shown;
             // Success means two new objects and an undo step.
             return document->figure->objects->count == before + 2 && can_undo(document) ? 1 : 0;
         },
         true, typed},
    };
    for (const Operation &op : operations) sweep(op);
}

}  // namespace

namespace {

// A save for a player's file (with the copy of the author's document), for
// publishing (without unused media) and for both.
TEST_F(MemoryExhaustion, SavingEveryWay) {
    // The flags passed to save_document_xml, in order.
    struct Way {
        const char *name;
        int make_copy, keep_copy, drop_unused_media;
    };
    // Four combinations of the three flags, each swept on its own.
    for (const Way &way : {Way{"player file", 1, 1, 0}, Way{"published", 0, 0, 1}, Way{"published player file", 0, 1, 1},
                           Way{"author's player file", 1, 1, 1}}) {
        sweep({way.name, nullptr,
               [way](CoreDocument *document) {
                   char *text = nullptr;
                   int length = 0;
                   const int result = save_document_xml(document, &length, &text, way.make_copy, way.keep_copy,
                                                        way.drop_unused_media);
                   // A failed save must hand back neither a text nor a length.
                   if (result != 1 && (text || length)) ADD_FAILURE() << "a failed save handed out a text";
                   release_block(text);
                   return result;
               },
               true});
    }
}

}  // namespace

namespace {

// A button's script run out of memory at every allocation: the click does
// all the script says or, when memory runs out before, nothing, and an undo
// takes back what it did.
TEST_F(MemoryExhaustion, RunningAScript) {
    // The points 1, 2 and 4 and the slider 13 are named by the identifiers
    // 801, 802, 804 and 813. (Undo never rewinds a timer: a timer's increment
    // would test no undo.)
    struct Script {
        // The script that the button's command holds.
        const char *name;
        const char *text;
    };
    // Each script refers to the objects by the identifiers given below.
    const Script scripts[] = {
        {"hide", "onClick(hide_objects($801,$802,$804))"},
        {"hide slowly", "onClick(hide_objects($801,$802,$804,500))"},
        {"locate", "onClick(locate_objects($801,\\\"1,1\\\",$802,\\\"2,2\\\",$804,\\\"3,3\\\"))"},
        {"increment", "onClick(increment_objects($813))"},
    };
    // Builds one set_attributes statement for each of 1, 2, 4 and 13. For 13 it is
    // set_attributes(13,identifier="813") followed by \r\n.
    std::string named;
    for (int statement : {1, 2, 4, 13})
        named += "set_attributes(" + std::to_string(statement) + ",identifier=\"" + std::to_string(800 + statement) +
                 "\");\r\n";
    // The original text, put back after each script so that each one starts from the same figure.
    const std::string plain = base;
    for (const Script &script : scripts) {
        SCOPED_TRACE(script.name);
        // A button statement numbered 22, with its layer, command and style, followed by the
        // identifier statements.
        const std::string button = "create_button_text(22,-8,-2,2,1,\"<p>Go</p>\");\r\n"
                                   "set_attributes(22,layer=\"2\",command=\"" + std::string(script.text) +
                                   "\",buttonstylestate=\"push_button\");\r\n" + named;
        base = plain;
        const size_t end = base.rfind("</de_figure>");
        ASSERT_NE(std::string::npos, end);
        // Inserted before the last </de_figure>, so fresh() loads the button together with the
        // figure.
        base.insert(end, button);
        // As a pupil clicks it.
        auto press = [](CoreDocument *document) {
            // The click is made under player restrictions, then lands at (-7,-1.5). It always
            // returns 1: the result is judged from the saved text.
            set_document_player_restrictions(document, 1);
            click(document, -7, -1.5);
            return 1;
        };
        std::string expected, untouched;
        {
            // A reference run with memory enough gives the text before the click and after it.
            CoreDocument *done = fresh();
            ASSERT_TRUE(worked_documents::saved_document(done, &untouched));
            press(done);
            ASSERT_TRUE(worked_documents::saved_document(done, &expected));
            free_document(done);
        }
        // The click must change the document, or the sweep below would prove nothing.
        ASSERT_TRUE(untouched != expected) << "the click runs the script";
        bool complete = false;
        // This loop has no begin_again or rerun. A pass either does all the script says or leaves
        // the document untouched.
        for (long successes = 0; successes < 20000 && !complete; ++successes) {
            SCOPED_TRACE(successes);
            CoreDocument *run = fresh();
            ASSERT_NE(nullptr, run);
            set_allocation_failure_countdown(successes);
            press(run);
            set_allocation_failure_countdown(-1);
            EXPECT_EQ("", graph_fault(run->figure->objects));
            std::string after;
            EXPECT_TRUE(worked_documents::saved_document(run, &after));
            // A run that matches the full result ends the loop.
            complete = worked_documents::same_but_rounding(expected, after);
            if (!complete && !worked_documents::same_but_rounding(untouched, after)) {
                ADD_FAILURE() << "part of the script done";
                worked_documents::show_difference("expected", expected, after);
            }
            if (!complete) {
                EXPECT_TRUE(worked_documents::reopens_alike(run));
            }
            // Any step the click left, complete or not, must undo back to the untouched text.
            if (can_undo(run)) {
                std::string undone;
                EXPECT_EQ(1, undo_document(run));
                EXPECT_TRUE(worked_documents::saved_document(run, &undone));
                if (!worked_documents::same_but_rounding(untouched, undone)) {
                    ADD_FAILURE() << "the undo does not take the click back";
                    worked_documents::show_difference("before the click", untouched, undone);
                }
            }
            free_document(run);
            if (::testing::Test::HasFailure()) break;
        }
        EXPECT_TRUE(complete);
        // Restored here as well, so later tests and a break below leave the fixture's text as
        // SetUp made it.
        base = plain;
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace

namespace {

std::string text_markup(FigureObject *text) {
    const TextData *data = get_text_data(text);
    // A text without data or markup reads as an empty string.
    return data && data->markup ? data->markup : "";
}

// Typing into a text, ended with memory running out at every allocation:
// the text keeps what it showed or takes all that was typed, and is never
// deleted as if it had been emptied; an undo takes the typing back.
TEST_F(MemoryExhaustion, EndingATextEdit) {
    FakeTextHost host;
    // The fake host stands in for the editor's text slots, and stored_markup is what it holds once
    // the author has typed.
    install_fake_text_slots(&host);
    // What the host's editor holds once the author has typed.
    host.stored_markup = "<FONT face=\"Arial\" size=\"12\"><B>typed</B> words</FONT>";
    bool typed = false;
    // The limit here is 2000 passes. The loop ends as soon as the typed markup is taken.
    for (long successes = 0; successes < 2000 && !typed; ++successes) {
        SCOPED_TRACE(successes);
        CoreDocument *document = fresh();
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        // The figure is given the fake host's table as its text editor.
        figure->text_editor = &host.table;
        FigureObject *label = nullptr;
        for (FigureObject *o = figure->objects->first; o; o = o->next)
            if (o->kind == KIND_TEXT_GLUE) label = o;
        ASSERT_NE(nullptr, label);
        const std::string old = text_markup(label);
        ASSERT_EQ(1, begin_undo_point(document, 0));
        // The undo point and the edit begin with memory enough; only the end of the edit is cut
        // short.
        ASSERT_EQ(1, begin_text_edit(figure, label));
        set_allocation_failure_countdown(successes);
        commit_document_text_edit(document);
        set_allocation_failure_countdown(-1);
        commit_undo_point(document);
        // However the edit ended, it must no longer be under way.
        EXPECT_EQ(0, is_document_text_edited(document));
        bool kept = false;
        // Searched by pointer compare, without dereferencing `label`, since a deleted text would
        // be freed.
        for (FigureObject *o = figure->objects->first; o; o = o->next) kept = kept || o == label;
        if (!kept) {
            ADD_FAILURE() << "the text was deleted";
        } else {
            const std::string now = text_markup(label);
            typed = now == host.stored_markup;
            if (!typed) {
                // If the typed markup was not taken, the old markup must be kept as it was.
                EXPECT_EQ(old, now);
            }
        }
        EXPECT_EQ("", graph_fault(figure->objects));
        EXPECT_TRUE(worked_documents::reopens_alike(document));
        if (typed) {
            // After the typed markup is taken, one undo must bring back the old markup.
            ASSERT_EQ(1, undo_document(document));
            FigureObject *undone = nullptr;
            // Found again by kind rather than through `label`.
            for (FigureObject *o = figure->objects->first; o; o = o->next)
                if (o->kind == KIND_TEXT_GLUE) undone = o;
            EXPECT_EQ(old, text_markup(undone));
        }
        // Cleared before the document is freed.
        figure->text_editor = nullptr;
        free_document(document);
        if (HasFailure()) break;
    }
    EXPECT_TRUE(typed);
}

}  // namespace

namespace {

// Copying a number with its label while memory runs out: a copy that fails
// leaves the clipboard as it was, one that succeeds can be pasted linked.
TEST_F(MemoryExhaustion, CopyingANumberWithItsLabel) {
    bool copied = false;
    for (long successes = 0; successes < 20000 && !copied; ++successes) {
        SCOPED_TRACE(successes);
        CoreDocument *document = fresh();
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        // The labelled number is pasted with memory enough.
        ASSERT_EQ(1, paste_figure_text(figure, nullptr, (int)sizeof LABELLED_NUMBER - 1, LABELLED_NUMBER));
        // Something else copied before.
        set_all_objects_selected(figure, 0, 0);
        // Only the first object is copied first, so the clipboard holds other text before the copy
        // under test.
        set_object_selected(figure, figure->objects->first, 1);
        ASSERT_EQ(1, copy_selection(document));
        // The clipboard's text before that copy, to compare a failed copy against.
        const std::string clipboard = english.application->clip_text;
        std::string shown;
        // Saved before the label and the number are selected, as copy_last_objects does.
        ASSERT_TRUE(worked_documents::saved_document(document, &shown));
        set_all_objects_selected(figure, 0, 0);
        // The last two objects, the label and the number, are selected.
        set_object_selected(figure, figure->objects->last, 1);
        set_object_selected(figure, figure->objects->last->previous, 1);
        set_allocation_failure_countdown(successes);
        // Only the copy runs with memory running out. A copy that reports success must be pastable
        // linked.
        copied = copy_selection(document) == 1;
        set_allocation_failure_countdown(-1);
        if (copied) EXPECT_EQ(1, can_paste_dynamic(document)) << "copied, but cannot be pasted linked";
        else EXPECT_EQ(clipboard, english.application->clip_text);
        free_document(document);
        if (HasFailure()) break;
    }
    EXPECT_TRUE(copied);
}

}  // namespace
