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
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/rich_figure.h"

#include <gtest/gtest.h>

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
    static const std::string key = "identifier=\"";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const size_t from = at + key.size(), to = text.find('"', from);
        if (to != std::string::npos) text.erase(from, to - from);
    }
    return text;
}

class MemoryExhaustion : public ::testing::Test {
protected:
    void SetUp() override {
        CoreDocument *document = fresh(false);
        ASSERT_NE(nullptr, document);
        ASSERT_TRUE(worked_documents::saved_document(document, &base));
        free_document(document);
    }
    void TearDown() override { set_allocation_failure_countdown(-1); }

    // The document with the figure, as the view shows it; from the saved
    // text once there is one, so that every run starts alike.
    CoreDocument *fresh(bool from_text = true) {
        CoreDocument *document = create_document();
        if (!document) return nullptr;
        if (from_text) {
            int reason = 0;
            EXPECT_EQ(1, load_document_xml_reason(document, (int)base.size(), base.data(), &reason)) << reason;
        } else {
            // Pasted, the objects lie on the page's own layer.
            EXPECT_EQ(1, paste_figure_text(document->figure, nullptr, (int)sizeof FIGURE - 1, FIGURE));
        }
        Figure *figure = document->figure;
        see_figure_flat(figure);
        evaluate_all_objects(figure->objects, nullptr);
        reset_document_undo(document);
        return document;
    }

    static int pixel(CoreDocument *document, int axis, double cm) {
        double value = 0;
        figure_coord_to_pixel(document->figure, &value, axis, cm);
        return (int)lround(value);
    }
    static int click(CoreDocument *document, double x, double y, int modifiers = 0) {
        const int px = pixel(document, 'x', x), py = pixel(document, 'y', y);
        document_pointer_move(document, 1, modifiers, px, py);
        const int pressed = document_pointer_press(document, 1, modifiers, px, py);
        const int released = document_pointer_release(document, 1, modifiers, px, py);
        return pressed == 1 && released == 1 ? 1 : 0;
    }

    struct Operation {
        const char *name;
        std::function<void(CoreDocument *)> prepare;  // with memory enough
        std::function<int(CoreDocument *)> run;
        bool unchanged_on_failure;                   // else: whole on failure
        std::function<void(CoreDocument *)> begin_again = nullptr;  // before a run after a failed one
    };

    // Runs the operation with memory running out after 0, 1, 2 ...
    // allocations until it succeeds, checking the document after each run.
    void sweep(const Operation &op, long limit = 20000) {
        SCOPED_TRACE(op.name);
        std::string expected;
        {
            CoreDocument *document = fresh();
            ASSERT_NE(nullptr, document);
            if (op.prepare) op.prepare(document);
            ASSERT_EQ(1, op.run(document)) << "with memory enough";
            ASSERT_EQ("", graph_fault(document->figure->objects));
            ASSERT_TRUE(worked_documents::saved_document(document, &expected));
            free_document(document);
        }
        int failures = 0;
        bool succeeded = false;
        for (long successes = 0; successes < limit && !succeeded && !HasFatalFailure(); ++successes) {
            SCOPED_TRACE(successes);
            CoreDocument *document = fresh();
            ASSERT_NE(nullptr, document);
            if (op.prepare) op.prepare(document);
            std::string before, after;
            ASSERT_TRUE(worked_documents::saved_document(document, &before));
            set_allocation_failure_countdown(successes);
            const int result = op.run(document);
            set_allocation_failure_countdown(-1);
            commit_document_text_edit(document);
            const std::string fault = graph_fault(document->figure->objects);
            EXPECT_EQ("", fault);
            EXPECT_TRUE(worked_documents::saved_document(document, &after));
            if (result == 1) {
                succeeded = true;
                if (!worked_documents::same_but_rounding(without_new_identifiers(expected),
                                                         without_new_identifiers(after))) {
                    ADD_FAILURE() << "reported success but did not do it all";
                    worked_documents::show_difference("expected", expected, after);
                }
            } else {
                ++failures;
                if (op.unchanged_on_failure && !worked_documents::same_but_rounding(before, after)) {
                    ADD_FAILURE() << "changed by a failed run";
                    worked_documents::show_difference("before", before, after);
                }
                if (fault.empty()) EXPECT_TRUE(worked_documents::reopens_alike(document));
                // With memory back, the same operation, begun afresh (a tool
                // chosen again), does it all.
                if (op.unchanged_on_failure) {
                    if (op.begin_again) op.begin_again(document);
                    std::string again;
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
            if (::testing::Test::HasFailure()) break;
        }
        EXPECT_TRUE(succeeded);
        EXPECT_GT(failures, 0);
    }

    std::string base;
    EnglishApplication english;
};

TEST_F(MemoryExhaustion, TheFixtureIsSound) {
    CoreDocument *document = fresh();
    ASSERT_NE(nullptr, document);
    EXPECT_EQ("", graph_fault(document->figure->objects));
    EXPECT_GT(document->figure->objects->count, 17);
    free_document(document);
}

TEST_F(MemoryExhaustion, Saving) {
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
               const size_t at = other.find("create_freepoint(4,-2,-1)");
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
               return paste_figure_text(document->figure, nullptr, (int)sizeof PASTED - 1, PASTED);
           },
           true});
}

TEST_F(MemoryExhaustion, DuplicatingAPage) {
    sweep({"duplicate page", nullptr, [](CoreDocument *document) { return duplicate_page(document); }, true});
}

TEST_F(MemoryExhaustion, DeletingAPointWithItsDependants) {
    sweep({"delete",
           [](CoreDocument *document) {
               ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0), 1));
           },
           [](CoreDocument *document) {
               // Done, it can be taken back.
               return delete_selection(document) == 1 && can_undo(document) ? 1 : 0;
           },
           true});
}

TEST_F(MemoryExhaustion, UndoingAndRedoing) {
    auto deleted = [](CoreDocument *document) {
        ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0), 1));
        ASSERT_EQ(1, delete_selection(document));
    };
    sweep({"undo", deleted, [](CoreDocument *document) { return undo_document(document); }, true});
    sweep({"redo",
           [deleted](CoreDocument *document) {
               deleted(document);
               ASSERT_EQ(1, undo_document(document));
           },
           [](CoreDocument *document) { return redo_document(document); }, true});
}

TEST_F(MemoryExhaustion, BuildingWithATool) {
    auto choose = [](CoreDocument *document) { ASSERT_EQ(1, set_current_tool(document, TOOL_SEGMENT, -1, nullptr)); };
    sweep({"segment tool", choose,
           [](CoreDocument *document) {
               const int before = document->figure->objects->count;
               click(document, 1, 3);
               click(document, -2, -1);
               return document->figure->objects->count == before + 1 && can_undo(document) ? 1 : 0;
           },
           true, choose});
}

TEST_F(MemoryExhaustion, Redefining) {
    // The free point in the group becomes the first point.
    auto choose = [](CoreDocument *document) {
        ASSERT_EQ(1, set_current_tool(document, TOOL_REDEFINITION, -1, nullptr));
    };
    sweep({"redefinition", choose,
           [](CoreDocument *document) {
               const int before = document->figure->objects->count;
               click(document, -3, 2);
               document_pointer_move(document, 1, 0, 900, 900);
               click(document, 0, 0);
               return document->figure->objects->count < before && can_undo(document) ? 1 : 0;
           },
           true, choose});
    // The point of the second midpoint becomes a point of the first: the
    // midpoints merge.
    sweep({"redefinition that merges", choose,
           [](CoreDocument *document) {
               const int before = document->figure->objects->count;
               click(document, 5, 2);
               document_pointer_move(document, 1, 0, 900, 900);
               click(document, 4, 0);
               return document->figure->objects->count == before - 2 && can_undo(document) ? 1 : 0;
           },
           true, choose});
}

TEST_F(MemoryExhaustion, ChangingAnAttributeOfTheSelection) {
    sweep({"pen size",
           [](CoreDocument *document) {
               ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 2), pixel(document, 'y', 0), 0));
               ASSERT_EQ(1, collect_selection_attributes(document, 1, 0));
           },
           [](CoreDocument *document) {
               AttributeValue value = {};
               value.id = ATTRIBUTE_PEN_SIZE;
               if (get_current_attribute(document, &value) != 1) return 0;
               value.int_value = 5;
               return set_current_attribute(document, &value, 1) == 1 && can_undo(document) ? 1 : 0;
           },
           false});
}

TEST_F(MemoryExhaustion, PastingTheClipboard) {
    sweep({"copy and paste",
           [](CoreDocument *document) {
               ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 2), pixel(document, 'y', 0), 0));
               ASSERT_EQ(1, copy_selection(document));
           },
           [](CoreDocument *document) { return paste_clipboard(document); }, true});
}

TEST_F(MemoryExhaustion, ApplyingAMacro) {
    // The figure's macro takes two points.
    auto choose = [](CoreDocument *document) {
        ToolSettings settings = {};
        settings.macro_ordinal = 0;
        ASSERT_EQ(1, set_current_tool(document, TOOL_MACRO_INSTANCIATION, -1, &settings));
    };
    sweep({"macro", choose,
           [](CoreDocument *document) {
               const int before = document->figure->objects->count;
               click(document, 4, 0);
               click(document, -3, 2);
               return document->figure->objects->count > before ? 1 : 0;
           },
           true, choose});
}

TEST_F(MemoryExhaustion, PageOperations) {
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
    for (const Operation &op : operations) sweep(op);
}

TEST_F(MemoryExhaustion, EditingAListedObject) {
    auto listed = [](CoreDocument *document) {
        ASSERT_GE(list_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0)), 1);
    };
    const Operation operations[] = {
        {"comment", listed,
         [](CoreDocument *document) {
             return set_listed_object_comment(document, 0, "a comment") == 1 && can_undo(document) ? 1 : 0;
         },
         true},
        {"states", listed,
         [](CoreDocument *document) {
             return set_listed_object_states(document, 0, 0x1, 0x1) == 1 && can_undo(document) ? 1 : 0;
         },
         true},
        {"score object",
         [](CoreDocument *document) {
             ASSERT_NE(0, object_id(document->figure->objects, document->figure->objects->first));
         },
         [](CoreDocument *document) {
             FigureObject *point = document->figure->objects->first;
             return point && set_document_score_object(document, point->id) == 1 && can_undo(document) ? 1 : 0;
         },
         true},
        {"script", listed,
         [](CoreDocument *document) {
             return set_listed_object_action(document, 0, "onClick(hide_objects($1))", nullptr, -1) == 1 &&
                            can_undo(document)
                        ? 1
                        : 0;
         },
         true},
    };
    for (const Operation &op : operations) sweep(op);
}

TEST_F(MemoryExhaustion, KeysAndSelectionCommands) {
    auto point_selected = [](CoreDocument *document) {
        ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0), 1));
    };
    const Operation operations[] = {
        {"delete key", point_selected,
         [](CoreDocument *document) {
             const int before = document->figure->objects->count;
             document_key_press(document, FIGURE_KEY_DELETE);
             document_key_release(document, FIGURE_KEY_DELETE);
             return document->figure->objects->count < before && can_undo(document) ? 1 : 0;
         },
         true},
        {"to the front",
         [](CoreDocument *document) {
             ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 2), pixel(document, 'y', 0), 0));
             ASSERT_EQ(1, can_reorder_selection(document, 1));
         },
         [](CoreDocument *document) { return reorder_selection(document, 1) == 1 && can_undo(document) ? 1 : 0; },
         true},
        {"align left",
         [](CoreDocument *document) {
             ASSERT_EQ(1, select_all(document));
             ASSERT_EQ(1, can_align_selection(document, ALIGN_LEFT));
         },
         [](CoreDocument *document) { return align_selection(document, ALIGN_LEFT) == 1 && can_undo(document) ? 1 : 0; },
         true},
    };
    for (const Operation &op : operations) sweep(op);
}

// An undo while a construction is under way: the tool lets go of what it
// made, and a failed undo leaves none of it behind.
TEST_F(MemoryExhaustion, UndoingDuringAConstruction) {
    sweep({"undo while building",
           [](CoreDocument *document) {
               ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0), 1));
               ASSERT_EQ(1, delete_selection(document));
               ASSERT_EQ(1, set_current_tool(document, TOOL_SEGMENT, -1, nullptr));
               click(document, 3, -2);
               document_pointer_move(document, 1, 0, pixel(document, 'x', 5), pixel(document, 'y', -3));
           },
           [](CoreDocument *document) {
               const int result = undo_document(document);
               ToolState *tool = document->figure->tool_state;
               for (FigureObject *o = document->figure->objects->first; o && result != 1; o = o->next) {
                   bool held = false;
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
               ASSERT_EQ(1, pick_objects_at_point(document, pixel(document, 'x', 0), pixel(document, 'y', 0), 1));
               ASSERT_EQ(1, delete_selection(document));
               ASSERT_EQ(1, set_current_tool(document, TOOL_VIRTUAL_CALCULATOR, -1, nullptr));
               ASSERT_NE(nullptr, document->figure->calculator_object);
           },
           [](CoreDocument *document) {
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
               FigureObject *group = nullptr, *point = nullptr;
               for (FigureObject *o = document->figure->objects->first; o; o = o->next) {
                   if (is_group_object(o)) group = o;
                   if (!point && o->kind == KIND_POINT_FREE) point = o;
               }
               return group && point ? add_object_to_group(group, point) : 0;
           },
           true});
}

}  // namespace

namespace {

// A tool and the places clicked with it, in cm, in order.
struct ToolClicks {
    const char *name;
    int tool;
    std::vector<std::pair<double, double>> clicks;
};

class ToolMemoryExhaustion : public MemoryExhaustion, public ::testing::WithParamInterface<ToolClicks> {};

// Each kind of object, built through its tool with memory running out at
// every allocation: the failed construction leaves the figure as it was, and
// the tool chosen again builds it whole.
TEST_P(ToolMemoryExhaustion, BuildingTheObject) {
    const ToolClicks &param = GetParam();
    auto choose = [param](CoreDocument *document) {
        ASSERT_EQ(1, set_current_tool(document, param.tool, -1, nullptr));
    };
    sweep({"tool", choose,
           [param](CoreDocument *document) {
               // Not counting what the tool shows under the pointer: choosing
               // the tool again shows it at once where the last click was.
               auto built = [document] {
                   int count = 0;
                   for (FigureObject *o = document->figure->objects->first; o; o = o->next)
                       count += o->tool_use_count <= 0;
                   return count;
               };
               const int before = built();
               for (const auto &at : param.clicks) click(document, at.first, at.second);
               return built() > before && can_undo(document) ? 1 : 0;
           },
           true, choose});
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
                                                      {{-2, -1}, {-3, 2}, {5, 2}, {4, 0}, {1, 3}}}),
                         [](const ::testing::TestParamInfo<ToolClicks> &info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(MemoryExhaustion, PointerToolSteps) {
    auto pointer = [](CoreDocument *document) {
        ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, -1, nullptr));
    };
    const Operation operations[] = {
        {"drag a free point", pointer,
         [](CoreDocument *document) {
             const int x = pixel(document, 'x', -2), y = pixel(document, 'y', -1);
             document_pointer_move(document, 1, 0, x, y);
             document_pointer_press(document, 1, 0, x, y);
             document_pointer_move(document, 1, 0, x + 20, y + 10);
             document_pointer_move(document, 1, 0, x + 40, y + 20);
             document_pointer_release(document, 1, 0, x + 40, y + 20);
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
    int failures = 0;
    bool moved = false;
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
        moved = at->x != -2;
        if (!moved) {
            ++failures;
            EXPECT_EQ(0, can_undo(document)) << "the failed drag left a step";
            EXPECT_EQ(0, is_document_modified(document));
        } else {
            EXPECT_EQ(1, can_undo(document));
        }
        free_document(document);
    }
    EXPECT_TRUE(moved);
    EXPECT_GT(failures, 0);
}

// A macro creation that memory running out refused keeps the author's
// choice of inputs and outputs: choosing the creation again with memory
// back makes the macro without picking them again.
TEST_F(MemoryExhaustion, FailedMacroCreationKeepsThePicks) {
    int failures = 0;
    bool made = false;
    for (long successes = 0; successes < 20000 && !made && !HasFailure(); ++successes) {
        SCOPED_TRACE(successes);
        CoreDocument *document = fresh();
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        ToolState *state = figure->tool_state;
        ASSERT_EQ(1, set_current_tool(document, TOOL_MACRO_INPUTS, -1, nullptr));
        for (int n : {0, 2}) {
            set_tool_hovered(state, worked_documents::nth_object(figure, n), 0);
            ASSERT_EQ(1, commit_tool_step(figure->objects, nullptr, state));
        }
        ASSERT_EQ(1, set_current_tool(document, TOOL_MACRO_OUTPUTS, -1, nullptr));
        set_tool_hovered(state, worked_documents::nth_object(figure, 6), 0);
        ASSERT_EQ(1, commit_tool_step(figure->objects, nullptr, state));
        const int before = figure->objects->count;
        set_allocation_failure_countdown(successes);
        set_current_tool(document, TOOL_MACRO_CREATION, -1, nullptr);
        set_allocation_failure_countdown(-1);
        made = figure->objects->count > before;
        if (!made) {
            ++failures;
            ASSERT_EQ(2, state->macro_inputs.count) << "the inputs were lost";
            EXPECT_EQ(worked_documents::nth_object(figure, 0), state->macro_inputs.objects[0]);
            EXPECT_EQ(worked_documents::nth_object(figure, 2), state->macro_inputs.objects[1]);
            ASSERT_EQ(1, state->macro_outputs.count) << "the output was lost";
            EXPECT_EQ(worked_documents::nth_object(figure, 6), state->macro_outputs.objects[0]);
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
    auto picked = [](CoreDocument *document) {
               // The author's picks, as the inputs and outputs tools keep them.
               Figure *figure = document->figure;
               ToolState *state = figure->tool_state;
               ASSERT_EQ(1, set_current_tool(document, TOOL_MACRO_INPUTS, -1, nullptr));
               for (int n : {0, 2}) {
                   set_tool_hovered(state, worked_documents::nth_object(figure, n), 0);
                   ASSERT_EQ(1, commit_tool_step(figure->objects, nullptr, state));
               }
               ASSERT_EQ(1, set_current_tool(document, TOOL_MACRO_OUTPUTS, -1, nullptr));
               set_tool_hovered(state, worked_documents::nth_object(figure, 6), 0);
               ASSERT_EQ(1, commit_tool_step(figure->objects, nullptr, state));
    };
    sweep({"macro creation", picked,
           [](CoreDocument *document) {
               const int before = document->figure->objects->count;
               return set_current_tool(document, TOOL_MACRO_CREATION, -1, nullptr) == 1 &&
                              document->figure->objects->count > before && can_undo(document)
                          ? 1
                          : 0;
           },
           true,
           [picked](CoreDocument *document) {
               ToolState *state = document->figure->tool_state;
               if (state->macro_inputs.count == 0 && state->macro_outputs.count == 0) picked(document);
           }});
}

}  // namespace
