// The widget box: visibility and the visible edge pieces in a rectangle, the
// order corners, edges, inside when picking (with a text's and a button's
// codes), the distance to the outline, and the frames of texts and buttons.
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/buttons.h"
#include "core/objects/containers.h"
#include "core/objects/mcq_questions.h"
#include "core/objects/text_payloads.h"
#include "core/objects/widget_boxes.h"
#include "core/graph/object_lists.h"
#include "support/fake_text_metrics.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

// The box (0, 0)–(4, 2).
struct Box4x2 {
    // Filled by make_frame_box in the order the first test checks: (0, 0), (4, 0), (4, 2), (0, 2).
    // Every corner and edge index in the later cases refers to this order; edge i joins corner i
    // to corner i + 1, and edge 3 closes back to corner 0.
    Point2D c[4];
    Box4x2() {
        Point2D at{0, 0};
        make_frame_box(c, &at, 4, 2);
    }
};

TEST(WidgetBoxTest, FrameCornersRunFromTheLowerLeftCorner) {
    Box4x2 box;
    const Point2D expected[4] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].x, box.c[i].x);
        EXPECT_EQ(expected[i].y, box.c[i].y);
    }
}

TEST(WidgetBoxTest, HangingCornersRunDownFromTheUpperLeftCorner) {
    Point2D c[4];
    const Point2D at{1, 5};
    // The anchor is the upper-left corner, so width 4 and height 2 give x from 1 to 5 and y from 3
    // to 5. The corners turn the same way as a frame box's but start at the upper-left: down the
    // left side, then along the bottom.
    EXPECT_EQ(1, make_hanging_box(c, &at, 4, 2));
    const Point2D expected[4] = {{1, 5}, {1, 3}, {5, 3}, {5, 5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].x, c[i].x);
        EXPECT_EQ(expected[i].y, c[i].y);
    }
    // A null anchor or a null output array gives 0, and nothing is written.
    EXPECT_EQ(0, make_hanging_box(c, nullptr, 4, 2));
    EXPECT_EQ(0, make_hanging_box(nullptr, &at, 4, 2));
}

TEST(WidgetBoxTest, ObjectBoxQuestionsClearTheirOutputsWithoutABox) {
    // A reader that finds no box: every question answers 0 with cleared outputs.
    BoxCornersReader none = [](FigureObject *, Point2D *) { return 0; };
    const BoxPartCodes codes = {1, 2, 3};
    // The two points (3, 4) and (-1, 0) may come in either order. The rectangle takes the smaller
    // x and y as its minimum, so it runs from -1 to 3 in x and from 0 to 4 in y.
    const Box2D rect = box_between_points(3, 4, -1, 0);
    EXPECT_EQ(-1, rect.xmin);
    EXPECT_EQ(0, rect.ymin);
    EXPECT_EQ(3, rect.xmax);
    EXPECT_EQ(4, rect.ymax);
    DrawShape shape{};
    // Preset to a nonzero count so the test shows the call clears it rather than leaving it alone.
    shape.count = 5;
    EXPECT_EQ(0, clip_object_box(none, nullptr, &rect, &shape));
    EXPECT_EQ(0, shape.count);
    // Every field is preset to 9 so any field left unwritten shows up as a failure.
    PickPart part{9, 9, 9};
    EXPECT_EQ(0, pick_object_box_part(none, nullptr, &rect, &codes, &part));
    EXPECT_EQ(0, part.code);
    EXPECT_EQ(0, part.index);
    double distance = 7;
    const Point2D point{0, 0};
    EXPECT_EQ(0, compute_object_box_distance(none, nullptr, &point, &distance));
    EXPECT_EQ(0, distance);
    // A null reader also gives 0.
    EXPECT_EQ(0, compute_object_box_distance(nullptr, nullptr, &point, &distance));
}

TEST(WidgetBoxTest, VisibilityAndVisiblePieces) {
    // Worked example for the lower-right case: the rectangle 3..5 by -1..1 keeps the bottom edge
    // from (3, 0) to (4, 0) and the right edge from (4, 0) to (4, 1). That is two pieces of length
    // 1 each. A rectangle that covers the box keeps the whole perimeter, 2 × (4 + 2) = 12, in four
    // pieces. A rectangle touching the top side only still keeps the piece lying on its own
    // border.
    struct Case {
        const char *name;
        Box2D rect;
        int visible;
        int pieces;
        double length;  // total length of the pieces
    } cases[] = {
        {"covers the box", {-1, -1, 5, 3}, 1, 4, 12},
        {"inside the box: visible, no edge", {1, 0.5, 2, 1.5}, 1, 0, 0},
        {"beyond the right side", {5, 0, 6, 2}, 0, 0, 0},
        {"across the left side", {-1, 0.5, 1, 1.5}, 1, 1, 1},
        {"across the lower-right corner", {3, -1, 5, 1}, 1, 2, 2},
        {"a band across the middle", {1, -1, 2, 3}, 1, 2, 2},
        {"touching the top side only", {1, 2, 2, 3}, 1, 1, 1},
    };
    Box4x2 box;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With no shape, the call only asks whether the rectangle meets the box at all, inside
        // included, so a rectangle within the box answers 1.
        EXPECT_EQ(c.visible, clip_box_to_rect(box.c, &c.rect, nullptr));
        DrawShape shape{};
        // Preset to 99 so the test sees the call overwrite the count.
        shape.count = 99;
        // With a shape, the answer is 1 only when some edge piece lies in the rectangle, so the
        // "inside" case answers 0 here although it answered 1 above.
        EXPECT_EQ(c.pieces > 0 ? 1 : 0, clip_box_to_rect(box.c, &c.rect, &shape));
        // Each piece is stored as two consecutive points. This is an ASSERT because the loop below
        // reads points up to the count.
        ASSERT_EQ(2 * c.pieces, shape.count);
        double length = 0;
        for (int i = 0; i < shape.count; i += 2) {
            length += hypot(shape.points[i + 1].x - shape.points[i].x, shape.points[i + 1].y - shape.points[i].y);
            // Both ends of every piece must lie in the rectangle, borders included.
            for (int k = 0; k < 2; ++k) {
                EXPECT_GE(shape.points[i + k].x, c.rect.xmin);
                EXPECT_LE(shape.points[i + k].x, c.rect.xmax);
                EXPECT_GE(shape.points[i + k].y, c.rect.ymin);
                EXPECT_LE(shape.points[i + k].y, c.rect.ymax);
            }
        }
        EXPECT_NEAR(c.length, length, 1e-12);
    }
}

TEST(WidgetBoxTest, DegenerateBoxAndBadArguments) {
    Point2D at{1, 1}, flat[4];
    // Width and height 0 put all four corners at (1, 1).
    make_frame_box(flat, &at, 0, 0);
    Box2D around{0, 0, 2, 2};
    DrawShape shape{};
    EXPECT_EQ(0, clip_box_to_rect(flat, &around, &shape));  // zero-length edges are skipped
    EXPECT_EQ(0, shape.count);
    Box4x2 box;
    // The minimum lies above the maximum. Such a rectangle meets nothing, even though its corners
    // surround part of the box.
    Box2D reversed{2, 2, 1, 1};
    EXPECT_EQ(0, clip_box_to_rect(box.c, &reversed, nullptr));
    EXPECT_EQ(0, clip_box_to_rect(box.c, nullptr, nullptr));
    PickPart part{7, 7, 7};
    BoxPartCodes codes{1, 2, 3};
    // Null corners give 0 and clear all three fields of the part, extra included.
    EXPECT_EQ(0, pick_box_part(nullptr, &around, &codes, &part));
    EXPECT_EQ(0, part.code);
    EXPECT_EQ(0, part.index);
    EXPECT_EQ(0, part.extra);
}

TEST(WidgetBoxTest, PickCornersThenEdgesThenInside) {
    struct Case {
        const char *name;
        Box2D rect;
        int kind;    // 0 none, 1 corner, 2 edge, 3 inside
        int index;
    } cases[] = {
        {"lower-left corner, centre inside", {-0.1, -0.1, 0.5, 0.5}, 1, 0},
        {"upper-right corner", {3.9, 1.9, 4.1, 2.1}, 1, 2},
        {"upper-left corner", {-0.1, 1.9, 0.1, 2.1}, 1, 3},
        {"bottom edge", {1.9, -0.1, 2.1, 0.1}, 2, 0},
        {"right edge", {3.9, 0.9, 4.1, 1.1}, 2, 1},
        {"top edge", {1.9, 1.9, 2.1, 2.1}, 2, 2},
        {"left edge", {-0.1, 0.9, 0.1, 1.1}, 2, 3},
        {"inside", {1.9, 0.9, 2.1, 1.1}, 3, 0},
        {"outside", {5, 5, 5.2, 5.2}, 0, 0},
    };
    // The same rectangles are run with a text's codes and a button's codes. The result shows the
    // codes only label the part, while the geometry alone chooses which part and which index.
    struct Family {
        const char *name;
        BoxPartCodes codes;
    } families[] = {
        {"text", {PART_TEXT_CORNER, PART_TEXT_SIDE, PART_TEXT_INTERIOR}},
        {"button", {PART_BUTTON_CORNER, PART_BUTTON_SIDE, PART_BUTTON_INTERIOR}},
    };
    Box4x2 box;
    for (const Family &f : families) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.name);
            // Indexed by the expected kind, so kind 0 (nothing picked) expects code 0.
            const int codes[4] = {0, f.codes.corner, f.codes.edge, f.codes.inside};
            PickPart part{9, 9, 9};
            // Corners come before edges and edges before inside. For example, the first rectangle,
            // -0.1..0.5, holds corner 0, stretches of the bottom and left edges, and part of the
            // inside, yet answers the corner. An edge's index follows the corner order, so the
            // right edge, from (4, 0) to (4, 2), is 1.
            EXPECT_EQ(c.kind ? 1 : 0, pick_box_part(box.c, &c.rect, &f.codes, &part));
            EXPECT_EQ(codes[c.kind], part.code);
            EXPECT_EQ(c.index, part.index);
            EXPECT_EQ(0, part.extra);
        }
    }
    // A kind without corners (a calculator) finds the edge instead.
    BoxPartCodes no_corner{0, PART_CALCULATOR_SIDE, PART_CALCULATOR_INTERIOR};
    // This rectangle holds corner 0 and the ends of the bottom and left edges. With a corner code
    // of 0 the corner is passed over, and an edge answers; its index is not checked.
    Box2D on_corner{-0.1, -0.1, 0.1, 0.1};
    PickPart part{};
    ASSERT_EQ(1, pick_box_part(box.c, &on_corner, &no_corner, &part));
    EXPECT_EQ(PART_CALCULATOR_SIDE, part.code);
}

TEST(WidgetBoxTest, DistanceToTheOutline) {
    struct Case {
        Point2D point;
        double distance;
    } cases[] = {
        {{2, 1}, 1},      // inside: to the nearest side
        {{0.5, 1}, 0.5},
        {{6, 1}, 2},
        {{7, 6}, 5},      // beyond a corner
        {{4, 2}, 0},
    };
    // Worked numbers: inside, (2, 1) is 1 from both the top and the bottom. (6, 1) is 2 from the
    // right side at x = 4. (7, 6) lies beyond corner (4, 2), so its distance is hypot(3, 4) = 5. A
    // point on the outline gives 0.
    Box4x2 box;
    for (const Case &c : cases) {
        double d = -1;
        EXPECT_EQ(1, compute_box_distance(box.c, &c.point, &d));
        EXPECT_NEAR(c.distance, d, 1e-12);
    }
    double d = -1;
    EXPECT_EQ(0, compute_box_distance(box.c, nullptr, &d));
    // A null point gives 0 and also clears the distance.
    EXPECT_EQ(0, d);
}

class BoxObjectTest : public ::testing::Test {
protected:
    // Each test builds its own list before it runs and frees it after, so objects never carry over
    // between tests.
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    ObjectList *list = nullptr;
};

TEST_F(BoxObjectTest, FramesOfTextsAndButtonsPickedWithTheirCodes) {
    FigureObject *text = create_free_text(list);
    FigureObject *button = create_icon_button(list);
    FigureObject *zone = create_text_zone(list);
    // The zone keeps the size it was created with; only its width is checked below.
    ASSERT_TRUE(text && button && zone);
    TextData *t = get_text_data(text);
    t->position = Point2D{1, 1};
    t->width = 3;
    t->height = 1;
    Point2D at{10, 0};
    ASSERT_EQ(1, store_button_position(button, &at));
    ASSERT_EQ(1, store_button_size(button, 2, 2));

    Point2D position;
    double w, h;
    // The frame's position is the text's lower-left corner, so the text spans (1, 1) to (4, 2).
    // Its right edge, index 1, is the line x = 4 that the second case crosses.
    ASSERT_EQ(1, read_box_object_frame(text, &position, &w, &h));
    EXPECT_EQ(1, position.x);
    EXPECT_EQ(3, w);
    ASSERT_EQ(1, read_box_object_frame(zone, &position, &w, &h));
    EXPECT_GT(w, 0);

    struct Case {
        FigureObject *object;
        BoxPartCodes codes;
        Box2D rect;
        int code;
        int index;
    } cases[] = {
        {text, {PART_TEXT_CORNER, PART_TEXT_SIDE, PART_TEXT_INTERIOR}, {0.9, 0.9, 1.5, 1.5}, PART_TEXT_CORNER, 0},
        {text, {PART_TEXT_CORNER, PART_TEXT_SIDE, PART_TEXT_INTERIOR}, {3.9, 1.4, 4.1, 1.6}, PART_TEXT_SIDE, 1},
        {text, {PART_TEXT_CORNER, PART_TEXT_SIDE, PART_TEXT_INTERIOR}, {2, 1.4, 2.2, 1.6}, PART_TEXT_INTERIOR, 0},
        {button, {PART_BUTTON_CORNER, PART_BUTTON_SIDE, PART_BUTTON_INTERIOR}, {11.9, 1.9, 12.1, 2.1}, PART_BUTTON_CORNER, 2},
        {button, {PART_BUTTON_CORNER, PART_BUTTON_SIDE, PART_BUTTON_INTERIOR}, {10.9, 1.9, 11.1, 2.1}, PART_BUTTON_SIDE, 2},
        {button, {PART_BUTTON_CORNER, PART_BUTTON_SIDE, PART_BUTTON_INTERIOR}, {10.9, 0.9, 11.1, 1.1}, PART_BUTTON_INTERIOR, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Point2D corners[4];
        // The corners come in frame order from the position. The button at (10, 0), of size 2 by
        // 2, therefore has corner 2 at (12, 2), and its top edge, index 2, runs from there back to
        // (10, 2).
        ASSERT_EQ(1, read_box_object_corners(c.object, corners));
        PickPart part{};
        EXPECT_EQ(1, pick_box_part(corners, &c.rect, &c.codes, &part));
        EXPECT_EQ(c.code, part.code);
        EXPECT_EQ(c.index, part.index);
    }

    // Other objects have no frame: everything cleared.
    FigureObject *point = create_figure_object(list, KIND_POINT_FREE, sizeof(FigureObject), 0, nullptr);
    position = Point2D{5, 5};
    // Preset to nonzero values so the test shows a kind without a frame clears every output.
    w = h = 5;
    EXPECT_EQ(0, read_box_object_frame(point, &position, &w, &h));
    EXPECT_EQ(0, position.x);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    Point2D corners[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    EXPECT_EQ(0, read_box_object_corners(nullptr, corners));
    // A null object clears all four corners; the last one stands for the rest.
    EXPECT_EQ(0, corners[3].y);
}

TEST_F(BoxObjectTest, FramePositionMovesAButtonAndItsLabel) {
    FigureObject *button = create_text_button(list);
    ASSERT_NE(nullptr, button);
    Point2D to{-3, 2.5};
    // Moving the frame of a text button also moves its text, checked below through the text data.
    ASSERT_EQ(1, change_object_frame_position(button, &to));
    Point2D position;
    double w, h;
    ASSERT_EQ(1, read_box_object_frame(button, &position, &w, &h));
    EXPECT_EQ(-3, position.x);
    EXPECT_EQ(2.5, position.y);
    EXPECT_EQ(-3, get_text_data(button)->position.x);
    Point2D bad{NAN, 0};
    // A non-finite coordinate is refused, and the button stays at -3.
    EXPECT_EQ(0, change_object_frame_position(button, &bad));
    EXPECT_EQ(-3, get_button_data(button)->position.x);
    FigureObject *point = create_figure_object(list, KIND_POINT_FREE, sizeof(FigureObject), 0, nullptr);
    EXPECT_EQ(0, change_object_frame_position(point, &to));
}

// Every boxed kind through the figure's dispatch: a text, a text zone, a
// button, a container (header buttons first) and a laid-out question (its
// parts first, no corners). The question is measured by the fake host: a
// character 0.25 cm, a line 0.5 cm, margins 0.1, buttons 0.6 at (1, 5).
TEST(WidgetPickTest, PickRectanglesGiveEachKindsPartAndIndex) {
    Figure *figure = create_figure();
    ASSERT_NE(nullptr, figure);
    // These fix the scale between the fake host's measures and figure units, so the question's
    // layout lands where the cases expect it.
    figure->zoom = 1;
    figure->pixels_per_cm_x = figure->pixels_per_cm_y = 40;
    FakeTextHost host;
    install_fake_text_slots(&host);
    figure->text_editor = &host.table;
    ObjectList *list = figure->objects;
    FigureObject *text = create_free_text(list);
    FigureObject *zone = create_text_zone(list);
    FigureObject *button = create_icon_button(list);
    FigureObject *container = create_container(list);
    FigureObject *question = create_mcq(list);
    ASSERT_TRUE(text && zone && button && container && question);
    TextData *t = get_text_data(text);
    t->position = Point2D{1, 1};
    t->width = 3;
    t->height = 1;
    TextData *z = get_text_data(zone);
    // The zone is placed far from the other objects. Its size is only known after evaluation, and
    // the upper-right case is built from that size.
    z->position = Point2D{-10, -10};
    Point2D at{10, 0};
    ASSERT_EQ(1, store_button_position(button, &at));
    ASSERT_EQ(1, store_button_size(button, 2, 2));
    get_container_data(container)->position = Point2D{20, 5};
    ASSERT_EQ(1, store_container_size(container, 3, 2));
    get_mcq_data(question)->position = Point2D{1, 5};
    // Evaluation lays out the zone and the question. Their sizes, and the question's parts, are
    // only set after it.
    for (FigureObject *o : {text, zone, button, container, question}) ASSERT_EQ(1, evaluate_object(o));
    const double zw = z->width, zh = z->height;

    struct Case {
        const char *name;
        FigureObject *object;
        Box2D rect;
        int code;
        int index;
        int extra;
    } cases[] = {
        {"text corner before inside", text, {0.9, 0.9, 1.5, 1.5}, PART_TEXT_CORNER, 0, 0},
        {"text edge", text, {3.9, 1.4, 4.1, 1.6}, PART_TEXT_SIDE, 1, 0},
        {"text inside", text, {2, 1.4, 2.2, 1.6}, PART_TEXT_INTERIOR, 0, 0},
        {"text missed", text, {6, 6, 6.2, 6.2}, PART_NONE, 0, 0},
        {"zone upper-right corner", zone, {-10.1 + zw, -10.1 + zh, -9.9 + zw, -9.9 + zh}, PART_TEXT_CORNER, 2, 0},
        {"button corner", button, {11.9, 1.9, 12.1, 2.1}, PART_BUTTON_CORNER, 2, 0},
        {"button edge", button, {10.9, 1.9, 11.1, 2.1}, PART_BUTTON_SIDE, 2, 0},
        {"button inside", button, {10.9, 0.9, 11.1, 1.1}, PART_BUTTON_INTERIOR, 0, 0},
        {"header button 0 over the corner", container, {20, 4.8, 20.2, 5}, PART_CONTAINER_HEADER, 0, 0},
        {"header button 1", container, {20.3, 4.85, 20.45, 4.95}, PART_CONTAINER_HEADER_SHIFT_1, 0, 0},
        {"header button 2", container, {20.55, 4.85, 20.65, 4.95}, PART_CONTAINER_HEADER_SHIFT_2, 0, 0},
        {"container corner", container, {22.9, 2.9, 23.1, 3.1}, PART_CONTAINER_CORNER, 2, 0},
        {"container lower edge", container, {21.4, 2.9, 21.6, 3.1}, PART_CONTAINER_SIDE, 1, 0},
        {"container inside", container, {21.4, 3.9, 21.6, 4.1}, PART_CONTAINER_INTERIOR, 0, 0},
        {"container missed", container, {30, 30, 31, 31}, PART_NONE, 0, 0},
        {"question text", question, {1.9, 4.5, 2.1, 4.7}, PART_MCQ_RESPONSE_PART, 1, -1},
        {"first button", question, {1.3, 3.9, 1.5, 4.1}, PART_MCQ_RESPONSE_PART, 3, 0},
        {"first response text", question, {2.9, 3.95, 3.1, 4.15}, PART_MCQ_RESPONSE_PART, 2, 0},
        {"beside the third response, in its margin", question, {4.3, 2.55, 4.36, 2.65}, PART_MCQ_RESPONSE_PART, 2, 2},
        {"no corner: the left edge", question, {0.95, 4.95, 1.05, 5.05}, PART_MCQ_SIDE, 0, 0},
        {"right edge", question, {4.3, 3.2, 4.5, 3.4}, PART_MCQ_SIDE, 2, 0},
        {"inside between parts", question, {1.03, 2.98, 1.07, 3.02}, PART_MCQ_INTERIOR, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PickPart part{9, 9, 9};
        EXPECT_EQ(c.code != PART_NONE ? 1 : 0, pick_object_part(&c.rect, &part, c.object));
        EXPECT_EQ(c.code, part.code);
        EXPECT_EQ(c.index, part.index);
        // For a question, the cases use index 1 for its text, 2 for a response text and 3 for a
        // button. Extra names the response, with -1 for the question's own text. Every other kind
        // leaves extra at 0.
        EXPECT_EQ(c.extra, part.extra);
        // In every case here, meeting the rectangle agrees with picking a part.
        EXPECT_EQ(c.code != PART_NONE ? 1 : 0, object_meets_rect(c.object, &c.rect));
    }

    // Distances to each outline, and the visible edge pieces.
    struct Far {
        FigureObject *object;
        Point2D point;
        double distance;
    } fars[] = {{text, {2, 5}, 3}, {container, {21, 4}, 1}, {question, {5.4, 3}, 1}, {button, {11, 1}, 1}};
    for (const Far &f : fars) {
        double d = -1;
        EXPECT_EQ(1, compute_object_distance(&f.point, f.object, &d));
        EXPECT_NEAR(f.distance, d, 1e-12);
    }
    DrawShape shape{};
    // The band from y 3.5 to 4.5 crosses the container's left side at x = 20 and its right side at
    // x = 23. That gives two pieces of two points each, which makes 4.
    Box2D across{19, 3.5, 30, 4.5};
    EXPECT_EQ(1, clip_container_to_rect(container, &across, &shape));
    EXPECT_EQ(4, shape.count);

    // A question without a layout has no box.
    McqData *q = get_mcq_data(question);
    // A width of 0 leaves the question without a laid-out box, so picking and clipping both answer
    // 0.
    q->width = 0;
    PickPart part{};
    Box2D inside{2, 3, 2.2, 3.2};
    EXPECT_EQ(0, pick_mcq_part(question, &inside, &part));
    EXPECT_EQ(0, clip_mcq_to_rect(question, &inside, nullptr));
    // The host table lives only in this test, so the figure's pointer to it is cleared before the
    // figure is freed.
    figure->text_editor = nullptr;
    free_figure(&figure);
}

}  // namespace
