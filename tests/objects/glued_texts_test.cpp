// Glued texts: the glue point on each family of carrier, placement by hand
// with its near and far limits, detaching, the labels of measurements and
// labels following a moved carrier, a slider's frame or its thumb.
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/glued_texts.h"
#include "core/objects/sliders.h"
#include "core/objects/text_payloads.h"
#include "core/objects/text_zones.h"
#include "core/graph/object_lists.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

namespace {

// Each test gets a fresh list; points, carriers and labels are all freed with it.
class GluedTextsTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    // A null result is reported but still returned, so the calling test trips on its own checks.
    FigureObject *label(std::vector<FigureObject *> parents) {
        FigureObject *text = create_glued_text(list, parents.data(), (int)parents.size());
        EXPECT_NE(nullptr, text);
        return text;
    }
    // Reads the stored position directly, without evaluating.
    Point2D position_of(FigureObject *text) { return get_glued_text_data(text)->text.position; }
    ObjectList *list = nullptr;
};

void expect_near_point(Point2D expected, Point2D actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-9);
    EXPECT_NEAR(expected.y, actual.y, 1e-9);
}

// Each carrier family: a position dropped near the carrier lands at the
// projection plus the dragged offset; the glue point follows the parameter.
TEST_F(GluedTextsTest, GluePointOnEachCarrierFamily) {
    // Each case makes its own carrier, and every drop lies at most about 0.7 from its glue point,
    // within the near limit of 1, so the text stays where it was dropped. The segment gives (1,
    // 0), and past its end the glue is clamped to (4, 0); the line is not clamped, giving (-3, 0).
    // The circle of radius 4 gives (0, 4) and the triangle edge b–c gives (4, 1). The upper half
    // circle from b takes (-3, 3) to radius 4 along its direction, while (4.5, -0.5), below it,
    // ends at its start b.
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(4, 3);
    FigureObject *triangle_points[3] = {a, b, c};
    FigureObject *top = point(0, 4), *left = point(-4, 0);
    struct Case {
        const char *name;
        FigureObject *carrier;
        Point2D dropped;
        Point2D glue;
    };
    const Case cases[] = {
        {"point", a, {0.5, 0.5}, {0, 0}},
        {"segment", create_segment(list, a, b), {1, 0.5}, {1, 0}},
        {"segment past its end", create_segment(list, a, b), {4.6, 0}, {4, 0}},
        {"line", create_line_by_two_points(list, a, b), {-3, 0.25}, {-3, 0}},
        {"circle", create_circle_by_center_and_point(list, a, b), {0, 4.5}, {0, 4}},
        {"polygon", create_polygon(list, triangle_points, 3), {4.5, 1}, {4, 1}},
        {"arc", create_arc_by_three_points(list, b, top, left), {-3, 3}, {-4 / sqrt(2.0), 4 / sqrt(2.0)}},
        {"off the arc", create_arc_by_three_points(list, b, top, left), {4.5, -0.5}, {4, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(nullptr, k.carrier);
        FigureObject *text = label({k.carrier});
        ASSERT_EQ(1, evaluate_object(text));
        ASSERT_EQ(1, store_text_position(text, &k.dropped));
        // A text with a single parent stays attached.
        EXPECT_EQ(0, get_glued_text_data(text)->detached);
        expect_near_point(k.dropped, position_of(text));
        Point2D glue;
        ASSERT_EQ(1, read_glued_text_offset(text, &glue));
        expect_near_point(k.glue, glue);
        EXPECT_EQ(1, has_glued_text_offset(text));
        // Evaluating again keeps the glue point found by the projection.
        ASSERT_EQ(1, evaluate_object(text));
        expect_near_point(k.dropped, position_of(text));
    }
}

// A label dropped beside a carrier stays where it was dropped when the
// figure is evaluated again: the parameter the drop found gives back the
// same glue point, for arcs turning either way, angle marks, sectors and
// conics too.
TEST_F(GluedTextsTest, ADroppedLabelStaysPutOnEveryRoundCarrier) {
    // Only stability is checked: after the drop, a second evaluation must give back the same
    // position, whichever way the arc, angle mark or sector turns.
    FigureObject *o = point(0, 0), *b = point(4, 0), *top = point(0, 4), *left = point(-4, 0);
    FigureObject *circle = create_circle_by_center_and_point(list, o, b);
    FigureObject *f1 = point(-2, 0), *f2 = point(2, 0), *on = point(0, 3);
    struct Case {
        const char *name;
        FigureObject *carrier;
        Point2D dropped;
    };
    const Case cases[] = {
        {"arc counter-clockwise", create_arc_by_three_points(list, b, top, left), {-3, 3}},
        {"arc clockwise", create_arc_by_three_points(list, left, top, b), {-3, 3}},
        {"arc clockwise near its start", create_arc_by_three_points(list, left, top, b), {-4.2, 0.5}},
        {"angle mark", create_angle_mark(list, b, o, top), {0.8, 0.9}},
        {"angle mark the other way", create_angle_mark(list, top, o, b), {0.8, 0.9}},
        {"sector", create_circle_sector_by_two_points(list, circle, b, top), {3, 3.2}},
        {"sector the other way", create_circle_sector_by_two_points(list, circle, top, b), {-3, -3.2}},
        {"ellipse", create_ellipse_by_foci(list, f1, f2, on), {0.2, 3.5}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(nullptr, k.carrier);
        // The carrier is evaluated before the label is made, so the label's first evaluation sees
        // its geometry.
        ASSERT_EQ(1, evaluate_object(k.carrier));
        FigureObject *text = label({k.carrier});
        ASSERT_EQ(1, evaluate_object(text));
        ASSERT_EQ(1, store_text_position(text, &k.dropped));
        ASSERT_EQ(0, get_glued_text_data(text)->detached);
        const Point2D placed = position_of(text);
        ASSERT_EQ(1, evaluate_object(text));
        expect_near_point(placed, position_of(text));
    }
}

// The drag limits: within 1 the offset stays, up to 2 it is shortened to 1,
// beyond 2 only a text that may detach (more than one parent) detaches.
TEST_F(GluedTextsTest, NearAndFarLimitsOfASegmentLabel) {
    // A drop at (2, away) over the 0..4 segment always projects to parameter 0.5, glue (2, 0),
    // even when the text detaches. single has one parent and cannot detach, so a far drop is cut
    // to 1 as well. shared has two parents and detaches at 3, keeping the drop and losing its
    // offset.
    FigureObject *a = point(0, 0), *b = point(4, 0);
    FigureObject *segment = create_segment(list, a, b);
    FigureObject *single = label({segment});
    FigureObject *shared = label({segment, a});
    struct Case {
        FigureObject *text;
        double away;
        double kept;   // distance from the glue point afterwards
        int detached;
    };
    const Case cases[] = {
        {single, 0.5, 0.5, 0}, {single, 1.5, 1, 0}, {single, 3, 1, 0},
        {shared, 0.5, 0.5, 0}, {shared, 1.5, 1, 0}, {shared, 3, 3, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.away);
        GluedTextData *glued = get_glued_text_data(k.text);
        // Reset so each case starts attached.
        glued->detached = 0;
        Point2D dropped = {2, k.away};
        ASSERT_EQ(1, store_text_position(k.text, &dropped));
        EXPECT_EQ(k.detached, glued->detached);
        EXPECT_EQ(k.detached ? 0 : 1, has_glued_text_offset(k.text));
        EXPECT_NEAR(0.5, glued->parameter, 1e-12);
        expect_near_point(Point2D{2, k.kept}, position_of(k.text));
    }
}

TEST_F(GluedTextsTest, AttachedLabelFollowsItsMovedCarrierAndDetachedOneStays) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    FigureObject *segment = create_segment(list, a, b);
    FigureObject *attached = label({segment});
    FigureObject *detached = label({segment, b});
    Point2D near_point = {1, 0.5}, far_point = {1, 5};
    // The near drop gives parameter 0.25 and offset (0, 0.5); the far one, 5 away with two
    // parents, detaches.
    ASSERT_EQ(1, store_text_position(attached, &near_point));
    ASSERT_EQ(1, store_text_position(detached, &far_point));
    ASSERT_EQ(1, get_glued_text_data(detached)->detached);
    Point2D moved = {0, 2};
    ASSERT_EQ(1, place_free_point(a, &moved));
    // The point is moved and its dependants marked before both labels are evaluated again.
    invalidate_dependants(a);
    ASSERT_EQ(1, evaluate_object(attached));
    ASSERT_EQ(1, evaluate_object(detached));
    // Glue parameter 0.25 on the segment (0, 2)-(4, 0): (1, 1.5), then the offset.
    expect_near_point(Point2D{1, 2}, position_of(attached));
    expect_near_point(far_point, position_of(detached));
    Point2D position;
    ASSERT_EQ(1, query_text_position(attached, &position));
    expect_near_point(Point2D{1, 2}, position);
}

// A label whose only parent is a number starts detached. A stored position stays as it is through
// evaluation, and there is no glue offset to read; the failed read zeroes its output.
TEST_F(GluedTextsTest, LabelOfANumberStartsDetachedAndNeverFollows) {
    FigureObject *number = create_free_number(list, 3);
    FigureObject *text = label({number});
    GluedTextData *glued = get_glued_text_data(text);
    EXPECT_EQ(1, glued->detached);
    EXPECT_EQ(1, glued->can_detach);
    Point2D at = {7, -2};
    ASSERT_EQ(1, store_text_position(text, &at));
    ASSERT_EQ(1, evaluate_object(text));
    expect_near_point(at, position_of(text));
    EXPECT_EQ(0, has_glued_text_offset(text));
    Point2D glue = {9, 9};
    EXPECT_EQ(0, read_glued_text_offset(text, &glue));
    expect_near_point(Point2D{0, 0}, glue);
}

// A distance label sits on the measured segment and may leave it by 0.1.
TEST_F(GluedTextsTest, DistanceLabelStartsInTheMiddleWithTightLimits) {
    FigureObject *a = point(0, 0), *b = point(2, 0);
    FigureObject *distance = create_distance_number(list, a, b);
    ASSERT_NE(nullptr, distance);
    // With parents a, b and the measurement, the glue parameter starts at 0.5, the midpoint (1,
    // 0).
    FigureObject *text = label({a, b, distance});
    GluedTextData *glued = get_glued_text_data(text);
    EXPECT_EQ(0.5, glued->parameter);
    ASSERT_EQ(1, evaluate_object(text));
    expect_near_point(Point2D{1, 0}, position_of(text));
    struct Case {
        double away;
        Point2D expected;
        int detached;
    };
    // Drops at x 1.5 project to parameter 0.75. A drop 0.05 away stays, 0.5 is cut to the 0.1
    // limit, and 1.5 detaches the text, which keeps the drop.
    const Case cases[] = {{0.05, {1.5, 0.05}, 0}, {0.5, {1.5, 0.1}, 0}, {1.5, {1.5, 1.5}, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.away);
        glued->detached = 0;
        Point2D dropped = {1.5, k.away};
        ASSERT_EQ(1, store_text_position(text, &dropped));
        EXPECT_EQ(k.detached, glued->detached);
        EXPECT_NEAR(0.75, glued->parameter, 1e-12);
        expect_near_point(k.expected, position_of(text));
    }
}

// The segment runs from the measured point p = (1, 3) to the nearest point of the other object.
// That is the point (5, 0) itself, the foot (1, 0) on the x-axis, or, on the circle of radius 5
// about o, the point 5·(1, 3)/√10.
TEST_F(GluedTextsTest, DistanceLabelSegmentToLinesAndCircles) {
    FigureObject *p = point(1, 3), *o = point(0, 0), *x = point(5, 0);
    struct Case {
        const char *name;
        FigureObject *other;
        Point2D end;
    };
    const Case cases[] = {
        {"point", x, {5, 0}},
        {"line", create_line_by_two_points(list, o, x), {1, 0}},
        {"circle", create_circle_by_center_and_point(list, o, x), {5 / sqrt(10.0), 15 / sqrt(10.0)}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(1, evaluate_object(k.other));
        Point2D start, end;
        // The measured point may come second: the segment still starts at it.
        FigureObject *first = is_point_object(k.other) ? p : k.other;
        FigureObject *second = first == p ? k.other : p;
        ASSERT_EQ(1, distance_label_segment(first, second, &start, &end));
        expect_near_point(Point2D{1, 3}, start);
        expect_near_point(k.end, end);
    }
    // At the centre the projection has no direction: the end is moved right.
    FigureObject *circle = create_circle_by_center_and_point(list, o, x);
    Point2D start, end;
    // o is the circle's centre, so the end is taken at (5, 0), one radius to the right.
    ASSERT_EQ(1, distance_label_segment(o, circle, &start, &end));
    expect_near_point(Point2D{5, 0}, end);
    // With no point among the two objects there is no segment.
    EXPECT_EQ(0, distance_label_segment(circle, circle, &start, &end));
}

// single has one parent and refuses the free-move mode. In that mode a drop 1.5 away, past the
// near limit, is kept as it is and the text stays attached; leaving the mode then detaches it.
TEST_F(GluedTextsTest, FreeMoveKeepsTheDroppedPositionAndThenDetaches) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    FigureObject *segment = create_segment(list, a, b);
    FigureObject *single = label({segment});
    EXPECT_EQ(0, store_glued_text_mode(single, 0));  // cannot detach
    FigureObject *text = label({segment, a});
    GluedTextData *glued = get_glued_text_data(text);
    ASSERT_EQ(1, store_glued_text_mode(text, 0));
    Point2D dropped = {2, 1.5};
    ASSERT_EQ(1, store_text_position(text, &dropped));
    expect_near_point(dropped, position_of(text));
    EXPECT_EQ(0, glued->detached);
    ASSERT_EQ(1, store_glued_text_mode(text, 1));
    EXPECT_EQ(1, glued->detached);
    EXPECT_EQ(0, glued->free_move);
}

TEST_F(GluedTextsTest, RefusalsLeaveTheTextUnchanged) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    FigureObject *segment = create_segment(list, a, b);
    FigureObject *text = label({segment});
    Point2D dropped = {1, 0.5};
    ASSERT_EQ(1, store_text_position(text, &dropped));
    const GluedTextData before = *get_glued_text_data(text);
    // NaN and infinite coordinates are refused.
    const Point2D bad[] = {{NAN, 0}, {0, INFINITY}, {-INFINITY, 1}};
    for (const Point2D &p : bad) EXPECT_EQ(0, store_text_position(text, &p));
    // An attached label of an undefined carrier refuses to move.
    Point2D same = {0, 0};
    // b is put on a, so the segment may become undefined, and only then is the move checked to be
    // refused.
    ASSERT_EQ(1, place_free_point(b, &same));
    invalidate_dependants(b);
    evaluate_object(segment);
    if (!is_object_defined(segment)) {
        Point2D elsewhere = {9, 9};
        EXPECT_EQ(0, store_text_position(text, &elsewhere));
    }
    // Nothing was changed by the refusals: parameter, offset and position match the copy taken
    // before them.
    const GluedTextData &after = *get_glued_text_data(text);
    EXPECT_EQ(before.parameter, after.parameter);
    expect_near_point(before.offset, after.offset);
    expect_near_point(before.text.position, after.text.position);
    EXPECT_EQ(0, store_text_position(nullptr, &dropped));
    // A point is no glued text and has no offset.
    EXPECT_EQ(0, has_glued_text_offset(a));
}

}  // namespace

namespace {

// An angle label slides along the bisector of the measured angle, and leaves
// it by at most 0.1 before detaching.
TEST_F(GluedTextsTest, AngleLabelOnTheBisector) {
    // The bisector of the right angle at the origin runs along (1, 1). A drop at (1.05, 0.95) lies
    // about 0.07 off it and stays. (1.5, 0.5) projects to (1, 1) with an offset of about 0.71, cut
    // to 0.1 along (r, -r). (3, -1), about 2.8 off, detaches.
    FigureObject *a = point(2, 0), *vertex = point(0, 0), *c = point(0, 2);
    FigureObject *angle = create_three_point_angle_number(list, a, vertex, c);
    ASSERT_NE(nullptr, angle);
    FigureObject *text = label({a, vertex, c, angle});
    GluedTextData *glued = get_glued_text_data(text);
    const double r = sqrt(0.5);
    struct Case {
        Point2D dropped;
        Point2D expected;
        int detached;
    };
    const Case cases[] = {
        {{1, 1}, {1, 1}, 0},
        {{1.05, 0.95}, {1.05, 0.95}, 0},
        {{1.5, 0.5}, {1 + 0.1 * r, 1 - 0.1 * r}, 0},
        {{3, -1}, {3, -1}, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.dropped.x);
        glued->detached = 0;
        ASSERT_EQ(1, store_text_position(text, &k.dropped));
        EXPECT_EQ(k.detached, glued->detached);
        expect_near_point(k.expected, position_of(text));
    }
}

}  // namespace

namespace {

// A slider at its defaults: the frame (-0.15, 0) to (5.15, -0.35), the thumb
// at the value 0, from x 2.35 to 2.65. Its labels are glued to the frame; a
// label showing its value and dropped by the thumb follows the thumb band.
TEST_F(GluedTextsTest, SliderLabelsOnTheFrameAndAValueLabelByTheThumbFollowsIt) {
    // Each case glues a new label to the frame at the dropped x, then moves the value from 0 to 5.
    // Only a label that also has the value number as a parent and is dropped in the thumb band
    // 2.35..2.65 is marked as on the thumb. That label moves with the thumb and ends at x 5; a
    // slider-only label dropped there stays put.
    FigureObject *slider = create_slider(list);
    ASSERT_NE(nullptr, slider);
    FigureObject *value = create_slider_value_number(list, slider);
    ASSERT_NE(nullptr, value);
    ASSERT_EQ(1, evaluate_object(slider));
    struct Case {
        const char *name;
        std::vector<FigureObject *> parents;
        Point2D dropped;
        int thumb;
        Point2D at_maximum;  // where it is once the value is 5
    };
    const Case cases[] = {
        {"label of the slider", {slider}, {1, 0.5}, 0, {1, 0.5}},
        {"value label far from the thumb", {slider, value}, {1, 0.5}, 0, {1, 0.5}},
        {"value label by the thumb", {slider, value}, {2.5, 0.5}, 1, {5, 0.5}},
        {"label of the slider by the thumb", {slider}, {2.5, 0.5}, 0, {2.5, 0.5}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        SliderData *data = get_slider_data(slider);
        // The previous case left the value at 5, so it is put back to 0 and dependants are marked
        // before the new label is made.
        ASSERT_EQ(1, place_slider_value(data, 0));
        invalidate_dependants(slider);
        FigureObject *text = label(k.parents);
        ASSERT_EQ(1, evaluate_object(text));
        ASSERT_EQ(1, store_text_position(text, &k.dropped));
        EXPECT_EQ(k.thumb, get_glued_text_data(text)->thumb);
        expect_near_point(k.dropped, position_of(text));
        Point2D glue;
        ASSERT_EQ(1, read_glued_text_offset(text, &glue));
        // The glue point lies on the frame's top edge, y 0, straight below the drop.
        expect_near_point(Point2D{k.dropped.x, 0}, glue);

        ASSERT_EQ(1, place_slider_value(data, 5));
        invalidate_dependants(slider);
        ASSERT_EQ(1, evaluate_object(text));
        EXPECT_TRUE(is_object_defined(text));
        expect_near_point(k.at_maximum, position_of(text));
    }
}

}  // namespace
