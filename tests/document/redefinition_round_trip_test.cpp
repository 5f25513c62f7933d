// A point redefined with the tool, then undone, redone, saved and opened
// again: each time the point stands where the redefinition put it, what was
// built on it hangs on the new point, and it follows when its new carrier
// moves.

#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/pointer_records.h"
#include "core/base/tool_ids.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_reader.h"
#include "core/document/undo_history.h"
#include "core/geometry/circles.h"
#include "core/geometry/point_objects.h"
#include "core/graph/object_links.h"
#include "core/graph/object_queries.h"
#include "core/model/figure.h"
#include "core/model/builders.h"
#include "core/model/object_accessors.h"
#include "core/model/picking.h"
#include "core/objects/object_property_texts.h"
#include "core/objects/rich_text.h"
#include "core/objects/text_payloads.h"
#include "core/model/text_layout.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/rich_figure.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace worked_documents;

void click_at(CoreDocument *document, double x, double y, int modifiers = 0) {
    double px = 0, py = 0;
    figure_coord_to_pixel(document->figure, &px, 'x', x);
    figure_coord_to_pixel(document->figure, &py, 'y', y);
    document_pointer_move(document, 0, 0, (int)lround(px), (int)lround(py));
    document_pointer_press(document, 1, modifiers, (int)lround(px), (int)lround(py));
    document_pointer_release(document, 1, modifiers, (int)lround(px), (int)lround(py));
}

// One redefinition by two clicks (the object, then where it goes), the
// pointer chosen again after it; the graph stays whole.
void redefine(CoreDocument *document, Point2D from, Point2D onto, int modifiers = 0) {
    ASSERT_EQ(1, set_current_tool(document, TOOL_REDEFINITION, -1, nullptr));
    click_at(document, from.x, from.y, modifiers);
    click_at(document, onto.x, onto.y, modifiers);
    ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, -1, nullptr));
    EXPECT_EQ("", graph_fault(document->figure->objects));
}

bool point_at(FigureObject *point, Point2D *out) {
    const Point2D *at = point && is_object_defined(point) ? get_point_coords(point) : nullptr;
    if (!at) return false;
    *out = *at;
    return true;
}

void drag(CoreDocument *document, Point2D from, Point2D to) {
    set_current_tool(document, TOOL_POINTER, -1, nullptr);
    double px = 0, py = 0, qx = 0, qy = 0;
    figure_coord_to_pixel(document->figure, &px, 'x', from.x);
    figure_coord_to_pixel(document->figure, &py, 'y', from.y);
    figure_coord_to_pixel(document->figure, &qx, 'x', to.x);
    figure_coord_to_pixel(document->figure, &qy, 'y', to.y);
    document_pointer_move(document, 0, 0, (int)lround(px), (int)lround(py));
    document_pointer_press(document, 1, 0, (int)lround(px), (int)lround(py));
    document_pointer_move(document, 1, 0, (int)lround((px + qx) / 2), (int)lround((py + qy) / 2));
    document_pointer_move(document, 1, 0, (int)lround(qx), (int)lround(qy));
    document_pointer_release(document, 1, 0, (int)lround(qx), (int)lround(qy));
}

// Each figure ends with a segment from the point redefined to a far free
// point: the first end of the last segment is the redefined point.
FigureObject *redefined_point(CoreDocument *document) {
    FigureObject *segment = nullptr;
    for (FigureObject *o = document->figure->objects->first; o; o = o->next)
        if (o->kind == KIND_LINE_SEGMENT_BY_TWO_POINTS && o->parent_count == 2) segment = o;
    return segment ? segment->parents[0] : nullptr;
}

TEST(RedefinitionRoundTrip, ThePointStaysWhereItWasPutThroughUndoRedoAndReopening) {
    EnglishApplication application;
    const struct Case {
        const char *name;
        const char *figure;  // object 1 is the point redefined; the last one a segment from it
        Point2D from, onto;  // the two clicks of the tool
        int kind;            // the redefined point's kind afterwards
        Point2D expected;    // where it stands afterwards
        Point2D grab, drop;  // a drag afterwards
        Point2D expected_after_drag;
        int modifiers;
    } cases[] = {
        {"free point onto a circle",
         "create_freepoint(1,0,0);create_freepoint(2,10,0);create_freepoint(3,13,0);create_circle2pts(4,2,3);"
         "create_freepoint(5,0,-8);create_segment(6,1,5);",
         {0, 0}, {7, 0}, KIND_POINT_ON, {7, 0}, {10, 0}, {10, 5}, {7, 10}, 0},  // half a turn from (13, 0)
        {"free point onto a segment",
         "create_freepoint(1,0,0);create_freepoint(2,-6,4);create_freepoint(3,6,4);create_segment(4,2,3);"
         "create_freepoint(5,0,-8);create_segment(6,1,5);",
         {0, 0}, {0, 4}, KIND_POINT_ON, {0, 4}, {-6, 4}, {-6, 6}, {0, 5}, 0},
        {"free point onto a polygon's side",
         "create_freepoint(1,0,0);create_freepoint(2,-6,4);create_freepoint(3,6,4);create_freepoint(4,0,10);"
         "create_polygon(5,2,3,4);create_freepoint(6,0,-8);create_segment(7,1,6);",
         {0, 0}, {0, 4}, KIND_POINT_ON, {0, 4}, {-6, 4}, {-6, 6}, {0, 5}, 0},
        {"free point onto a crossing",
         "create_freepoint(1,0,0);create_freepoint(2,-6,4);create_freepoint(3,6,4);create_line2pts(4,2,3);"
         "create_freepoint(5,2,8);create_freepoint(6,2,12);create_line2pts(7,5,6);create_freepoint(8,0,-8);"
         "create_segment(9,1,8);",
         {0, 0}, {2, 4}, KIND_POINT_ON, {2, 4}, {-6, 4}, {-6, 6}, {2, 4 + 2.0 / 3}, 0},
        {"point on a segment freed",
         "create_freepoint(2,-6,4);create_freepoint(3,6,4);create_segment(4,2,3);create_pointon(1,4,0,4,0.5);"
         "create_freepoint(5,0,-8);create_segment(6,1,5);",
         {0, 4}, {3, -2}, KIND_POINT_FREE, {3, -2}, {-6, 4}, {-6, 6}, {3, -2}, 0},
        {"free point into a triangle, with Ctrl",
         "create_freepoint(1,0,0);create_freepoint(2,-6,4);create_freepoint(3,6,4);create_freepoint(4,0,10);"
         "create_polygon(5,2,3,4);create_freepoint(6,0,-8);create_segment(7,1,6);",
         {0, 0}, {0, 6}, KIND_POINT_IN, {0, 6}, {0, 10}, {0, 16}, {0, 8}, POINTER_MODIFIER_CTRL},
        {"a square's vertex set free",
         "create_freepoint(2,0,0);create_freepoint(3,2,0);create_regular_polygon(4,2,3,4,1);"
         "create_vertex_polygon(1,4,1);create_freepoint(5,5,5);create_segment(6,1,5);",
         {0, 2}, {5, -5}, KIND_POINT_FREE, {5, -5}, {2, 0}, {3, 0}, {5, -5}, 0},
        {"a square's vertex onto a segment",
         "create_freepoint(2,0,0);create_freepoint(3,2,0);create_regular_polygon(4,2,3,4,1);"
         "create_vertex_polygon(1,4,1);create_freepoint(7,4,-6);create_freepoint(8,4,6);create_segment(9,7,8);"
         "create_freepoint(5,5,5);create_segment(6,1,5);",
         {0, 2}, {4, 0}, KIND_POINT_ON, {4, 0}, {4, -6}, {6, -6}, {5, 0}, 0},
        {"free point onto a locus",
         "create_freepoint(2,10,0);create_freepoint(3,13,0);create_circle2pts(4,2,3);create_pointon(5,4,13,0,0);"
         "create_freepoint(6,10,6);create_pt_mid2pts(7,5,6);create_locus(8,7,5);create_freepoint(1,0,0);"
         "create_freepoint(9,0,-8);create_segment(10,1,9);",
         {0, 0}, {8.5, 3}, KIND_POINT_ON, {8.5, 3}, {10, 6}, {10, 8}, {8.5, 4}, 0},
        {"free point into a disc, with Ctrl",
         "create_freepoint(1,0,0);create_freepoint(2,10,0);create_freepoint(3,14,0);create_circle2pts(4,2,3);"
         "create_freepoint(5,0,-8);create_segment(6,1,5);",
         {0, 0}, {8, 0}, KIND_POINT_IN, {8, 0}, {14, 0}, {18, 0}, {6, 0}, POINTER_MODIFIER_CTRL},
        // A region point in a polygon that is not convex has no place.
        {"free point into a dart, with Ctrl: a free point where dropped",
         "create_freepoint(2,0,0);create_freepoint(3,4,0);create_freepoint(4,4,4);create_freepoint(5,2,1);"
         "create_freepoint(6,0,4);create_polygon(7,2,3,4,5,6);create_freepoint(1,-6,-6);create_freepoint(8,0,-8);"
         "create_segment(9,1,8);",
         {-6, -6}, {3.5, 2.5}, KIND_POINT_FREE, {3.5, 2.5}, {0, 4}, {0, 5}, {3.5, 2.5}, POINTER_MODIFIER_CTRL},
        {"free point onto a line through it: refused, a free point where dropped",
         "create_freepoint(1,0,0);create_freepoint(2,6,6);create_line2pts(3,1,2);"
         "create_freepoint(5,0,-8);create_segment(6,1,5);",
         {0, 0}, {3, 3}, KIND_POINT_FREE, {3, 3}, {6, 6}, {6, 8}, {3, 3}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text =
            std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">") + c.figure + "</de_figure>";
        CoreDocument *document = flat_document_of(text.c_str());
        ASSERT_NE(nullptr, document);
        std::string before, after, undone, redone;
        ASSERT_TRUE(saved_document(document, &before));
        Point2D original = {0, 0};
        ASSERT_TRUE(point_at(redefined_point(document), &original));
        redefine(document, c.from, c.onto, c.modifiers);
        if (HasFatalFailure()) return;
        FigureObject *point = redefined_point(document);
        ASSERT_NE(nullptr, point);
        EXPECT_EQ(c.kind, point->kind);
        Point2D at = {0, 0};
        ASSERT_TRUE(point_at(point, &at));
        EXPECT_NEAR(c.expected.x, at.x, 0.05);
        EXPECT_NEAR(c.expected.y, at.y, 0.05);
        ASSERT_TRUE(saved_document(document, &after));
        EXPECT_TRUE(reopens_alike(document));

        // Opened again, the point stands exactly where it stood.
        CoreDocument *again = create_document();
        int reason = 0;
        ASSERT_EQ(1, load_document_xml_reason(again, (int)after.size(), after.data(), &reason));
        Point2D reopened = {0, 0};
        ASSERT_TRUE(point_at(redefined_point(again), &reopened));
        EXPECT_NEAR(at.x, reopened.x, 1e-9);
        EXPECT_NEAR(at.y, reopened.y, 1e-9);
        free_document(again);

        ASSERT_EQ(1, undo_document(document));
        ASSERT_TRUE(saved_document(document, &undone));
        EXPECT_TRUE(same_but_rounding(before, undone));
        Point2D undone_at = {0, 0};
        ASSERT_TRUE(point_at(redefined_point(document), &undone_at));
        EXPECT_EQ(original.x, undone_at.x);
        EXPECT_EQ(original.y, undone_at.y);
        ASSERT_EQ(1, redo_document(document));
        ASSERT_TRUE(saved_document(document, &redone));
        EXPECT_TRUE(same_but_rounding(after, redone));
        Point2D redone_at = {0, 0};
        ASSERT_TRUE(point_at(redefined_point(document), &redone_at));
        EXPECT_NEAR(at.x, redone_at.x, 1e-9);
        EXPECT_NEAR(at.y, redone_at.y, 1e-9);

        // Its new carrier dragged, it follows.
        drag(document, c.grab, c.drop);
        Point2D dragged = {0, 0};
        ASSERT_TRUE(point_at(redefined_point(document), &dragged));
        EXPECT_NEAR(c.expected_after_drag.x, dragged.x, 0.05);
        EXPECT_NEAR(c.expected_after_drag.y, dragged.y, 0.05);
        // The drag undone, it is back exactly.
        if (can_undo(document) && (dragged.x != redone_at.x || dragged.y != redone_at.y)) {
            ASSERT_EQ(1, undo_document(document));
            Point2D back = {0, 0};
            ASSERT_TRUE(point_at(redefined_point(document), &back));
            EXPECT_NEAR(redone_at.x, back.x, 1e-9);
            EXPECT_NEAR(redone_at.y, back.y, 1e-9);
        }
        free_document(document);
    }
}

// Every point of a figure that holds most kinds of object (a measure
// and its label, a macro instance, a group, an intersection) redefined onto
// every kind of target: the graph stays sound, the document opens again as
// saved, and undo and redo give back the texts before and after.
TEST(RedefinitionRoundTrip, EveryPointOntoEveryTargetOfARichFigure) {
    EnglishApplication application;
    // The free points, then the intersection, the two midpoints and the
    // macro's output.
    const Point2D points[] = {{0, 0},   {4, 0},     {1, 3}, {-2, -1}, {-3, 2},
                              {5, 2},   {3.16227766, 0}, {2.5, 1.5}, {3, 2.5}, {-0.5, 1}};
    const struct Target {
        const char *name;
        Point2D at;
        int modifiers;
    } targets[] = {
        {"on the segment", {2, 0}, 0},
        {"on the circle", {0, -3.16227766}, 0},
        {"on the line", {-0.5, 1}, 0},
        {"an existing free point", {5, 2}, 0},
        {"the midpoint", {2.5, 1.5}, 0},
        {"the intersection", {3.16227766, 0}, 0},
        {"empty space", {6, -4}, 0},
        {"inside the triangle", {2, 1}, POINTER_MODIFIER_CTRL},
    };
    int redefined = 0;
    for (const Point2D &from : points) {
        for (const Target &target : targets) {
            SCOPED_TRACE(std::to_string(from.x) + "," + std::to_string(from.y) + " " + target.name);
            CoreDocument *document = flat_document_of(RICH_FIGURE_START RICH_FIGURE_STATEMENTS RICH_FIGURE_END);
            ASSERT_NE(nullptr, document);
            std::string before, after;
            ASSERT_TRUE(saved_document(document, &before));
            redefine(document, from, target.at, target.modifiers);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(saved_document(document, &after));
            EXPECT_TRUE(reopens_alike(document));
            if (after != before) {
                ++redefined;
                EXPECT_EQ("", undo_redo_fault(document, before, after));
            }
            free_document(document);
        }
    }
    // Only a point dropped on itself, or refused where it stands, changes nothing.
    EXPECT_GE(redefined, 70);
}

// A point on an object or in a region keeps its place on its carrier while
// the carrier passes through a shape where it has none (a segment of no
// length, a circle of no radius, a flat triangle): dragged out of it, the
// point stands where its parameter puts it, and so after a save and a
// reopening.
TEST(RedefinitionRoundTrip, APointKeepsItsPlaceWhenItsCarrierDegeneratesAndComesBack) {
    EnglishApplication application;
    const struct Case {
        const char *name;
        const char *figure;  // object 9 is the point on or in
        Point2D grab, squash, restore;
        Point2D expected;
    } cases[] = {
        {"on a segment squashed to a point",
         "create_freepoint(1,0,0);create_freepoint(2,4,0);create_segment(3,1,2);create_pointon(9,3,1,0,0.25);",
         {4, 0}, {0, 0}, {0, 4}, {0, 1}},
        {"on a circle of no radius",
         "create_freepoint(1,0,0);create_freepoint(2,2,0);create_circle2pts(3,1,2);"
         "create_pointon(9,3,0,2,1.5707963267948966);",
         {2, 0}, {0, 0}, {0, -3}, {3, 0}},
        {"in a triangle laid flat",
         "create_freepoint(1,0,0);create_freepoint(2,4,0);create_freepoint(4,0,4);create_polygon(3,1,2,4);"
         "create_pointin(9,3,1,1,0.25,0.25);",
         {4, 0}, {0, 2}, {4, 0}, {5.0 / 3, 2.0 / 3}},
        {"in a square pushed in to a dart",
         "create_freepoint(1,0,0);create_freepoint(2,4,0);create_freepoint(4,4,4);create_freepoint(5,0,4);"
         "create_polygon(3,1,2,4,5);create_pointin(9,3,0,0,0.25,0.5);",
         {4, 4}, {1, 1}, {4, 4}, {2.5, 0.5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text =
            std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">") + c.figure + "</de_figure>";
        CoreDocument *document = flat_document_of(text.c_str());
        ASSERT_NE(nullptr, document);
        FigureObject *point = document->figure->objects->last;
        Point2D at = {0, 0};
        ASSERT_TRUE(point_at(point, &at));
        drag(document, c.grab, c.squash);
        std::string squashed;
        ASSERT_TRUE(saved_document(document, &squashed));
        EXPECT_TRUE(reopens_alike(document));
        drag(document, c.squash, c.restore);
        ASSERT_TRUE(point_at(point, &at)) << squashed;
        EXPECT_NEAR(c.expected.x, at.x, 0.03);  // the drag ends on a whole pixel
        EXPECT_NEAR(c.expected.y, at.y, 0.03);
        // Saved while squashed and opened again, it comes back alike.
        CoreDocument *again = create_document();
        int reason = 0;
        ASSERT_EQ(1, load_document_xml_reason(again, (int)squashed.size(), squashed.data(), &reason));
        see_figure_flat(again->figure);
        evaluate_all_objects(again->figure->objects, nullptr);
        drag(again, c.squash, c.restore);
        ASSERT_TRUE(point_at(again->figure->objects->last, &at));
        EXPECT_NEAR(c.expected.x, at.x, 0.03);  // the drag ends on a whole pixel
        EXPECT_NEAR(c.expected.y, at.y, 0.03);
        free_document(again);
        free_document(document);
    }
}

// A point with its label, its coordinate, a distance and a point built on
// it, redefined onto a circle: all of them follow it, the label is laid out
// from its new place, and the step undoes, redoes and reopens alike.
TEST(RedefinitionRoundTrip, WhatHangsOnThePointGoesWithIt) {
    EnglishApplication application;
    CoreDocument *document = flat_document_of(
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);create_freepoint(2,10,0);"
        "create_freepoint(3,13,0);create_circle2pts(4,2,3);create_nb_xcoord(5,1);create_nb_distance(6,1,2);"
        "create_pt_mid2pts(7,1,2);create_freepoint(8,0,-8);create_segment(9,1,8);</de_figure>");
    ASSERT_NE(nullptr, document);
    FigureObject *point = document->figure->objects->first;
    ASSERT_NE(nullptr, create_glued_text(document->figure->objects, &point, 1));
    ASSERT_EQ(1, set_property_list_text("class=\"red\"", point));
    evaluate_all_objects(document->figure->objects, nullptr);
    reset_document_undo(document);
    std::string before, after;
    ASSERT_TRUE(saved_document(document, &before));
    redefine(document, {0, 0}, {7, 0});
    if (HasFatalFailure()) return;
    FigureObject *now = redefined_point(document);
    ASSERT_NE(nullptr, now);
    ASSERT_EQ(KIND_POINT_ON, now->kind);
    int dependants = 0;
    for (int i = 0; i < now->dependant_count; ++i) dependants += now->dependants[i]->kind != KIND_LINE_SEGMENT_BY_TWO_POINTS;
    EXPECT_EQ(4, dependants) << "the label, the coordinate, the distance and the midpoint";
    Point2D at = {0, 0};
    ASSERT_TRUE(point_at(now, &at));
    for (int i = 0; i < now->dependant_count; ++i) {
        FigureObject *d = now->dependants[i];
        double value = 0;
        if (query_number_value(d, &value) != 1) continue;
        // The x coordinate, then the distance to (10, 0).
        EXPECT_TRUE(fabs(value - at.x) < 0.05 || fabs(value - (10 - at.x)) < 0.05) << value;
    }
    ASSERT_TRUE(saved_document(document, &after));
    EXPECT_NE(std::string::npos, after.find("class=\\\"red\\\"")) << "the point's class is saved with the point it became";
    EXPECT_TRUE(reopens_alike(document));
    EXPECT_EQ("", undo_redo_fault(document, before, after));
    free_document(document);
}

// One point redefined again and again (onto a circle, a segment, into a
// triangle, free): every step undoes to the figure before it and redoes to
// the one after, down the whole history and back up.
TEST(RedefinitionRoundTrip, SuccessiveRedefinitionsUndoAndRedoInTurn) {
    EnglishApplication application;
    CoreDocument *document = flat_document_of(
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);create_freepoint(2,10,0);"
        "create_freepoint(3,13,0);create_circle2pts(4,2,3);create_freepoint(5,-6,4);create_freepoint(6,6,4);"
        "create_segment(7,5,6);create_freepoint(8,-10,-10);create_freepoint(9,-4,-10);create_freepoint(10,-7,-4);"
        "create_polygon(11,8,9,10);create_freepoint(12,0,-8);create_segment(13,1,12);"
        "create_pt_mid2pts(14,1,12);</de_figure>");
    ASSERT_NE(nullptr, document);
    const struct Step {
        Point2D from, onto;
        int modifiers;
    } steps[] = {
        {{0, 0}, {7, 0}, 0},
        {{7, 0}, {0, 4}, 0},
        {{0, 4}, {-7, -8}, POINTER_MODIFIER_CTRL},
        {{-7, -8}, {3, -3}, 0},
        {{3, -3}, {0, 4}, 0},
    };
    std::vector<std::string> texts(1);
    ASSERT_TRUE(saved_document(document, &texts[0]));
    for (const Step &step : steps) {
        redefine(document, step.from, step.onto, step.modifiers);
        if (HasFatalFailure()) return;
        texts.emplace_back();
        ASSERT_TRUE(saved_document(document, &texts.back()));
        EXPECT_NE(texts[texts.size() - 2], texts.back()) << "step " << texts.size() - 1 << " did nothing";
        EXPECT_TRUE(reopens_alike(document));
    }
    for (size_t i = texts.size() - 1; i > 0; --i) {
        SCOPED_TRACE("undo to " + std::to_string(i - 1));
        ASSERT_EQ(1, undo_document(document));
        std::string text;
        ASSERT_TRUE(saved_document(document, &text));
        EXPECT_TRUE(same_but_rounding(texts[i - 1], text));
    }
    for (size_t i = 1; i < texts.size(); ++i) {
        SCOPED_TRACE("redo to " + std::to_string(i));
        ASSERT_EQ(1, redo_document(document));
        std::string text;
        ASSERT_TRUE(saved_document(document, &text));
        EXPECT_TRUE(same_but_rounding(texts[i], text));
    }
    free_document(document);
}

}  // namespace

// A point redefined as another one can make two measures the same: the later
// one goes, and its label, now glued to the measure that stays, shows that
// measure. It lost its link with the measure that went, and showed nothing.
TEST(RedefinitionRoundTrip, TheLabelOfAMeasureMergedAwayShowsTheMeasureKept) {
    EnglishApplication application;
    const char *figure =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">"
        "create_freepoint(1,0,0);create_freepoint(2,6,0);create_freepoint(3,0,6);"
        "create_segment(4,1,2);create_segment(5,3,2);create_nb_length(6,4);create_nb_length(7,5);"
        "create_gluetext(8,7,0.5,0.5,2.5,0.5,0,\"<FONT face=\\\"Arial\\\" size=\\\"12\\\"><REF ref=\\\"1\\\">-</REF></FONT>\");"
        "set_links(8,1,7);"
        "</de_figure>";
    CoreDocument *document = flat_document_of(figure);
    ASSERT_NE(nullptr, document);
    std::string before;
    ASSERT_TRUE(saved_document(document, &before));
    const int count_before = document->figure->objects->count;
    redefine(document, {0, 6}, {0, 0});
    if (HasFatalFailure()) return;
    // The point, the second segment and its measure went.
    ASSERT_EQ(count_before - 3, document->figure->objects->count);
    FigureObject *label = nullptr;
    for (FigureObject *o = document->figure->objects->first; o; o = o->next)
        if (o->kind == KIND_TEXT_GLUE) label = o;
    ASSERT_NE(nullptr, label);
    ASSERT_EQ(1, label->parent_count);
    FigureObject *measure = label->parents[0];
    int slot = 0;
    EXPECT_EQ(1, get_link_slot(label, measure, &slot));
    EXPECT_EQ(1, slot);
    EXPECT_EQ(measure, find_link_target(label, 1));
    std::string saved;
    ASSERT_TRUE(saved_document(document, &saved));
    EXPECT_NE(std::string::npos, saved.find("set_links")) << "the label's link is saved";
    EXPECT_TRUE(reopens_alike(document));
    EXPECT_EQ("", undo_redo_fault(document, before, saved));
    free_document(document);
}

// The text as it shows, each reference by the value of the number it shows.
std::string shown_text(FigureObject *text) {
    RichText *parsed = create_rich_text();
    RichText *values = nullptr;
    if (parsed && parse_rich_text_markup(parsed, get_text_data(text)->markup) &&
        refresh_rich_text_values(text, parsed))
        values = copy_rich_text_with_values(parsed);
    const char *string = values ? get_rich_text_string(values) : nullptr;
    std::string shown = string ? string : "(none)";
    free_rich_text(values);
    free_rich_text(parsed);
    return shown;
}

// A text showing two measures that a redefinition makes one: what it showed
// of the measure merged away shows the measure kept, under the slot by which
// the text already shows it. It showed nothing there, its reference dropped
// at the next drawing, though the measure it stood for was still there.
TEST(RedefinitionRoundTrip, ATextShowingBothMeasuresMergedShowsTheKeptOneTwice) {
    EnglishApplication application;
    const struct Case {
        const char *name;
        const char *links;  // the text's links: slot, measure, ...
    } cases[] = {
        {"the first measure under slot 1", "set_links(8,1,6,2,7);"},
        {"the second measure under slot 1", "set_links(8,1,7,2,6);"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string figure =
            std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">"
                        "create_freepoint(1,0,0);create_freepoint(2,6,0);create_freepoint(3,0,6);"
                        "create_segment(4,1,2);create_segment(5,3,2);create_nb_length(6,4);create_nb_length(7,5);"
                        "create_freetext(8,1,-3,4,1,\"<FONT face=\\\"Arial\\\" size=\\\"12\\\">a = <REF "
                        "ref=\\\"1\\\">-</REF>, b = <REF ref=\\\"2\\\">-</REF></FONT>\");") +
            c.links + "</de_figure>";
        CoreDocument *document = flat_document_of(figure.c_str());
        ASSERT_NE(nullptr, document);
        std::string before;
        ASSERT_TRUE(saved_document(document, &before));
        redefine(document, {0, 6}, {0, 0});
        if (HasFatalFailure()) return;
        FigureObject *text = nullptr;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next)
            if (o->kind == KIND_TEXT_FREE) text = o;
        ASSERT_NE(nullptr, text);
        ASSERT_EQ(1, text->link_count);
        // Drawn, a text drops the references whose slot has no link.
        prepare_text_object_for_drawing(document->figure, text);
        EXPECT_EQ("a = 6 cm, b = 6 cm", shown_text(text));
        std::string after;
        ASSERT_TRUE(saved_document(document, &after));
        EXPECT_TRUE(reopens_alike(document));
        EXPECT_EQ("", undo_redo_fault(document, before, after));
        free_document(document);
    }
}

// Circles drawn about one centre with radii of their own: the centre taken
// onto a segment, or onto a point that has a circle of its own, keeps every
// radius there was; only a circle of the same centre and radius is one circle.
TEST(RedefinitionRoundTrip, ConcentricCirclesKeepTheirRadii) {
    EnglishApplication application;
    const struct Case {
        const char *name;
        Point2D onto;
        std::vector<double> radii;  // of the circles by centre and radius afterwards, in increasing order
    } cases[] = {
        {"onto a segment", {0, 4}, {1, 1, 2}},
        {"onto a point with a circle of radius 1", {5, -3}, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = flat_document_of(
            "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);create_circle1pt(2,1,1);"
            "create_circle1pt(3,1,2);create_freepoint(4,-6,4);create_freepoint(5,6,4);create_segment(6,4,5);"
            "create_freepoint(7,5,-3);create_circle1pt(8,7,1);</de_figure>");
        ASSERT_NE(nullptr, document);
        std::string before, after;
        ASSERT_TRUE(saved_document(document, &before));
        redefine(document, {0, 0}, c.onto);
        if (HasFatalFailure()) return;
        std::vector<double> radii;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next)
            if (o->kind == KIND_CIRCLE_BY_CENTER_AND_RADIUS) radii.push_back(get_circle_data(o)->radius);
        std::sort(radii.begin(), radii.end());
        EXPECT_EQ(c.radii, radii);
        ASSERT_TRUE(saved_document(document, &after));
        EXPECT_TRUE(reopens_alike(document));
        EXPECT_EQ("", undo_redo_fault(document, before, after));
        free_document(document);
    }
}

// The first point of a sector taken onto the sector's circle: the sector's
// first vertex, a point of its own until then, is that point from now on, as
// the saved figure read again gives it. The document opens again as saved,
// even when something was built on both, and undo and redo give back the
// texts before and after.
TEST(RedefinitionRoundTrip, ASectorsPointTakenOntoItsCircleBecomesItsVertex) {
    EnglishApplication application;
    const char *const start =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);create_freepoint(2,3,0);"
        "create_circle2pts(3,1,2);create_freepoint(4,1,2.5);create_freepoint(5,-2.5,-1);"
        "create_circlesector_cc2pts(6,3,4,5);create_vertex_circlesector(7,6,0);create_freepoint(8,-4,3);"
        "create_segment(9,8,7);";
    const struct Case {
        const char *name;
        const char *more;
        int kind;          // of the sector's first point afterwards
        int own_vertices;  // sector vertices of their own afterwards
    } cases[] = {
        {"a segment on the vertex", "", KIND_POINT_ON, 0},
        // A segment from the point to itself could not be read back: the
        // circle is refused, and the point is dropped as a free point.
        {"and a segment on the point and the vertex", "create_segment(10,4,7);", KIND_POINT_FREE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string(start) + c.more + "</de_figure>";
        CoreDocument *document = flat_document_of(text.c_str());
        ASSERT_NE(nullptr, document);
        std::string before, after;
        ASSERT_TRUE(saved_document(document, &before));
        redefine(document, {1, 2.5}, {-3, 0});
        if (HasFatalFailure()) return;
        int own_vertices = 0;
        FigureObject *first = nullptr;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next) {
            own_vertices += o->kind == KIND_POINT_VERTEX_OF_CIRCLE_SECTOR;
            if (o->kind == KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS) first = o->parents[1];
        }
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(c.kind, first->kind);
        EXPECT_EQ(c.own_vertices, own_vertices);
        Point2D at = {0, 0};
        ASSERT_TRUE(point_at(first, &at));
        EXPECT_NEAR(-3, at.x, 0.05);
        EXPECT_NEAR(0, at.y, 0.05);
        ASSERT_TRUE(saved_document(document, &after));
        EXPECT_TRUE(reopens_alike(document));
        EXPECT_EQ("", undo_redo_fault(document, before, after));
        free_document(document);
    }
}

// A point taken onto a line that an object built on the point then stands
// for by construction (the parallel to the line through the point, the
// point's reflection in it): the builders give the line, or the point, for
// that object, and so does the saved figure read again. The parallel is
// folded into its line, a point on it stays where it stood, now on the line,
// and its ends are the line's. Where a fold, or the folds and merges it
// brings about in turn, would give an object one parent twice (two crossings
// that become one, joined by a segment; an end of the parallel that becomes
// the point it is joined to; a point joined to its reflection, or to the
// reflection of its reflection; a point on a line joined to its reflection in
// a line that becomes that one) the target is refused and the point is
// dropped as a free point, or, when even that would, nothing is done. Either
// way the document opens again as saved, and undo and redo give back the
// texts before and after.
TEST(RedefinitionRoundTrip, AnObjectThePointMakesAnotherByConstructionIsFoldedIntoIt) {
    EnglishApplication application;
    // The line through (-4, -3) and (4, -3), and the point at the origin.
    const std::string start =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,-4,-3);create_freepoint(2,4,-3);"
        "create_line2pts(3,1,2);create_freepoint(4,0,0);";
    const std::string parallel = start + "create_ln_parall(5,3,4);create_pointon(6,5,2.51,0,0.5);";
    // The triangle on the point at the origin, its edge from (-4, -3) to
    // (4, -3), a point a quarter along it, and a segment joining the edge's
    // ends the other way.
    const std::string triangle =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,-4,-3);create_freepoint(2,4,-3);"
        "create_freepoint(3,0,0);create_polygon(4,3,1,2);create_edge_polygon(5,4,1);create_pointon(6,5,0,0,0.25);"
        "create_segment(7,2,1);";
    const struct Case {
        const char *name;
        std::string figure;  // the last segment's first end is the point watched
        Point2D onto;        // where the point at the origin is taken
        int built;           // built lines and points afterwards
        int watched_kind;
        Point2D watched;     // where it stands afterwards
    } cases[] = {
        {"the parallel's point onto the line", parallel + "create_freepoint(7,3,5);create_segment(8,6,7);",
         {-2, -3}, 0, KIND_POINT_ON, {-1.5, -3}},
        {"the parallel's point onto the line's own point", parallel + "create_freepoint(7,3,5);create_segment(8,6,7);",
         {-4, -3}, 0, KIND_POINT_ON, {-3.5, -3}},
        // The parallel's end, a point of its own, is the line's first point.
        {"the parallel's end becomes the line's", parallel + "create_vertex_line(7,5,0);create_freepoint(8,3,5);"
                                                             "create_segment(9,7,8);",
         {-2, -3}, 0, KIND_POINT_FREE, {-4, -3}},
        {"the parallel's end would become the point it is joined to",
         parallel + "create_vertex_line(7,5,0);create_segment(8,1,7);create_freepoint(9,3,5);create_segment(10,4,9);",
         {-4, -3}, 1, KIND_POINT_FREE, {-4, -3}},
        {"the parallel's crossing would become the line's",
         parallel + "create_freepoint(7,-3,4);create_freepoint(8,-1,-5);create_line2pts(9,7,8);"
                    "create_pointinter(10,5,9,0,0,0);create_pointinter(11,3,9,0,0,0);create_segment(12,10,11);"
                    "create_freepoint(13,3,5);create_segment(14,4,13);",
         {2, -3}, 1, KIND_POINT_FREE, {2, -3}},
        {"a point joined to its reflection in the line", start + "create_pt_axisym(5,4,3);create_segment(6,4,5);",
         {2, -3}, 1, KIND_POINT_FREE, {2, -3}},
        {"a point joined to the reflection of its reflection",
         start + "create_pt_axisym(5,4,3);create_pt_axisym(6,5,3);create_segment(7,4,6);", {2, -3}, 2,
         KIND_POINT_FREE, {2, -3}},
        // The point taken onto the line's first point: the line through it
        // and the line's second point is the line, and the point on the line
        // is its own reflection in it.
        {"a point on the line joined to its reflection in a line that becomes the line",
         start + "create_pointon(5,3,2,-3,0.75);create_line2pts(6,4,2);create_pt_axisym(7,5,6);"
                 "create_segment(8,7,5);create_freepoint(9,3,5);create_segment(10,4,9);",
         {-4, -3}, 1, KIND_POINT_FREE, {-4, -3}},
        // The triangle's vertex onto the segment joining the other two: the
        // triangle then hangs on the segment, which the text writes first,
        // and its edge, made before, is read again as the segment. The edge
        // goes into the segment, and the point on it keeps its place, though
        // the segment runs the other way.
        {"a triangle's edge beside a segment joining its ends that the triangle comes to hang on",
         triangle + "create_freepoint(8,3,5);create_segment(9,6,8);", {2, -3}, 0, KIND_POINT_ON, {-2, -3}},
        // The same, with the edge's middle and the segment's joined: they
        // would become one point, joined to itself. Nothing is done.
        {"a triangle's edge folded into the segment would join its middle to itself",
         triangle + "create_pt_midseg(8,5);create_pt_midseg(9,7);create_segment(10,8,9);create_freepoint(11,3,5);"
                    "create_segment(12,3,11);",
         {2, -3}, 2, KIND_POINT_FREE, {0, 0}},
        // Taken anywhere, the point takes the two circles drawn alike about
        // it into one: the point on the second one is then on the sector's
        // circle, and the sector's first vertex is that point, which the ray
        // from that vertex goes through. Nothing is done.
        {"two circles alike about the point would become one under a sector's vertex",
         "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);create_circle1pt(2,1,4);"
         "create_circle1pt(3,1,4);create_pointon(4,3,4,0,0);create_freepoint(5,0,4);"
         "create_circlesector_cc2pts(6,2,4,5);create_vertex_circlesector(7,6,0);create_ray2pts(8,7,4);"
         "create_freepoint(9,-6,5);create_segment(10,1,9);",
         {2, -5}, 0, KIND_POINT_FREE, {0, 0}},
        // The square's third vertex, taken onto the square's centre: the
        // second square, on that vertex and the first one's first vertex,
        // becomes the first square, and its third vertex, with the segment
        // on it, the vertex taken, which stays as the square's. Read again,
        // a second third vertex of the square is the first one.
        {"a square's vertex onto its centre makes a square on it the square, and its vertex the vertex",
         "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,2,-1);create_freepoint(2,4,-2);"
         "create_regular_polygon(3,1,2,4,1);create_vertex_polygon(4,3,2);create_regular_polygon(5,4,2,4,1);"
         "create_vertex_polygon(6,5,2);create_freepoint(7,-3,4);create_segment(8,6,7);create_freepoint(9,3,5);"
         "create_segment(10,4,9);",
         {2, -1}, 0, KIND_POINT_FREE, {2, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = flat_document_of((c.figure + "</de_figure>").c_str());
        ASSERT_NE(nullptr, document);
        std::string before, after;
        ASSERT_TRUE(saved_document(document, &before));
        redefine(document, {0, 0}, c.onto);
        if (HasFatalFailure()) return;
        int built = 0;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next)
            built += o->kind == KIND_LINE_BUILT || o->kind == KIND_POINT_BUILT;
        EXPECT_EQ(c.built, built);
        FigureObject *watched = redefined_point(document);
        ASSERT_NE(nullptr, watched);
        EXPECT_EQ(c.watched_kind, watched->kind);
        Point2D at = {0, 0};
        ASSERT_TRUE(point_at(watched, &at));
        EXPECT_NEAR(c.watched.x, at.x, 0.05);
        EXPECT_NEAR(c.watched.y, at.y, 0.05);
        ASSERT_TRUE(saved_document(document, &after));
        EXPECT_TRUE(reopens_alike(document));
        if (after != before) {
            EXPECT_EQ("", undo_redo_fault(document, before, after));
        }
        free_document(document);
    }
}
