// Circle, arc, compass, measurement-transfer and sector tools driven by the
// pointer: the three-point preview, the compass picks, the sector's reach and
// the hint keys of each step.
#include "core/base/object_kinds.h"
#include "core/geometry/circles.h"
#include "core/tools/construction_tools.h"
#include "support/tool_fixtures.h"

#include <vector>

namespace {

enum {
    CIRCLE_THREE_TOOL = 50, CENTRE_COMPASS_TOOL = 51, RADIUS_COMPASS_TOOL = 52, TRANSFER_TOOL = 53,
    ARC_TOOL = 54, SECTOR_TOOL = 55
};

class CircleToolsTest : public ToolFigureTest {
protected:
    int built(int kind) {
        int n = 0;
        for (FigureObject *o = list->first; o; o = o->next)
            if (o->kind == kind && o->tool_use_count == 0) ++n;
        return n;
    }
};

TEST_F(CircleToolsTest, ThreePointPreviewWaitsForTheFirstSide) {
    struct Case {
        int tool;
        const char *hints[3];
    } cases[] = {
        {CIRCLE_THREE_TOOL, {"circle_three_points_circle_by_x", "circle_three_points_x", "circle_three_points_and_x"}},
        {ARC_TOOL,
         {"arc_circle_three_points_arc_defined_by_x", "arc_circle_three_points_x", "arc_circle_three_points_and_x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        use(c.tool);
        move(0, 0);
        EXPECT_STREQ(c.hints[0], hint());
        click(0, 0);
        move(0.1, 0);  // 2 pixels: nothing yet
        EXPECT_EQ(0, tool()->candidates.count);
        move(3, 0);
        EXPECT_STREQ(c.hints[1], hint());
        ASSERT_EQ(2, tool()->candidates.count);
        EXPECT_EQ(1, tool()->preview_point_placed);
        EXPECT_NEAR(0.2, tool()->preview_point.x, 1e-9);
        move(3, 1);  // the preview point stays, the curve bends
        EXPECT_NEAR(0.2, tool()->preview_point.x, 1e-9);
        EXPECT_NEAR(0.0, tool()->preview_point.y, 1e-9);
        EXPECT_TRUE(is_object_defined(candidate(0)));
        click(3, 1);
        move(1, 4);
        EXPECT_STREQ(c.hints[2], hint());
        EXPECT_EQ(2, tool()->step);
        click(1, 4);
        EXPECT_EQ(1, built(c.tool == ARC_TOOL ? KIND_CIRCLE_ARC_BY_THREE_POINTS : KIND_CIRCLE_BY_THREE_POINTS));
    }
}

// The hints promise an arc that starts at the first click, passes through the
// second and ends at the third; the preview while the second point is sought
// passes through the pointer.
// The preview of a new construction starts from its own first point, even
// when Ctrl was held while the first point of the one before went: taken back
// by Backspace, or committed with the circle.
TEST_F(CircleToolsTest, ThreePointPreviewStartsFromTheNewFirstPoint) {
    struct Case {
        const char *name;
        int tool;
        int complete;   // the construction before is committed, else its pick taken back
    } cases[] = {
        {"circle: pick taken back with Ctrl held", CIRCLE_THREE_TOOL, 0},
        {"circle: committed, the next one begun with Ctrl", CIRCLE_THREE_TOOL, 1},
        {"arc: pick taken back with Ctrl held", ARC_TOOL, 0},
        {"arc: committed, the next one begun with Ctrl", ARC_TOOL, 1},
    };
    double y0 = 0;  // each case apart
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        y0 += 20;
        use(c.tool);
        click(0, y0);
        move(3, y0);
        ASSERT_EQ(1, tool()->preview_point_placed);
        if (c.complete) {
            click(3, y0 + 1);
            click(1, y0 + 4, POINTER_MODIFIER_CTRL);
            ASSERT_EQ(0, tool()->picked.count);
        } else {
            move(3, y0 + 1, POINTER_MODIFIER_CTRL);
            ASSERT_EQ(1, figure_key_press(figure, FIGURE_KEY_BACKSPACE));
            ASSERT_EQ(0, tool()->picked.count);
        }
        move(10, y0 + 10, POINTER_MODIFIER_CTRL);
        click(10, y0 + 10, POINTER_MODIFIER_CTRL);
        move(13, y0 + 10);
        ASSERT_EQ(1, tool()->preview_point_placed);
        EXPECT_NEAR(10.2, tool()->preview_point.x, 1e-9);
        EXPECT_NEAR(y0 + 10, tool()->preview_point.y, 1e-9);
    }
}

TEST_F(CircleToolsTest, ArcStartsAtTheFirstClickAndPassesTheSecond) {
    use(ARC_TOOL);
    click(0, 0);
    move(3, 0);
    move(3, 1);
    ASSERT_TRUE(is_object_defined(candidate(0)));
    const ArcData *preview = get_arc_data(candidate(0));
    ASSERT_NE(nullptr, preview);
    EXPECT_NEAR(0.0, preview->first_end.x, 1e-9);
    EXPECT_NEAR(0.0, preview->first_end.y, 1e-9);
    click(3, 1);
    click(1, 4);
    FigureObject *arc = nullptr;
    for (FigureObject *o = list->first; o; o = o->next)
        if (o->kind == KIND_CIRCLE_ARC_BY_THREE_POINTS) arc = o;
    ASSERT_NE(nullptr, arc);
    evaluate_object(arc);
    ASSERT_TRUE(is_object_defined(arc));
    const ArcData *data = get_arc_data(arc);
    ASSERT_NE(nullptr, data);
    EXPECT_NEAR(0.0, data->first_end.x, 1e-9);
    EXPECT_NEAR(0.0, data->first_end.y, 1e-9);
    EXPECT_NEAR(1.0, data->second_end.x, 1e-9);
    EXPECT_NEAR(4.0, data->second_end.y, 1e-9);
    // (3, 1) lies on the drawn part: counter-clockwise from (0, 0) it comes
    // before (1, 4), so the sweep is positive and reaches past it.
    EXPECT_GT(data->sweep, 0.0);
}

TEST_F(CircleToolsTest, RadiusCompassTakesItsFirstPointAgainAsCentre) {
    FigureObject *a = point(0, 0), *b = point(3, 0);
    use(RADIUS_COMPASS_TOOL);
    move(0, 0);
    EXPECT_STREQ("compass_circle_circle_centered_at_x", hint());
    click(0, 0);
    // A second click on A is no centre: the circle would have radius 0.
    move(0, 0);
    EXPECT_EQ(nullptr, tool()->hovered);
    click(0, 0);
    EXPECT_EQ(1, tool()->picked.count);
    move(3, 0);
    EXPECT_STREQ("compass_circle_with_radius_the_distance_from_x", hint());
    click(3, 0);
    move(0, 0);
    EXPECT_STREQ("compass_circle_with_radius_the_distance_to_x", hint());
    EXPECT_EQ(2, tool()->step);
    click(0, 0);
    FigureObject *circle = nullptr;
    for (FigureObject *o = list->first; o; o = o->next)
        if (get_object_build_code(o) == BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS) circle = o;
    ASSERT_NE(nullptr, circle);
    Point2D centre;
    double radius = 0;
    ASSERT_EQ(1, query_circle_center_radius(circle, &centre, &radius));
    EXPECT_DOUBLE_EQ(0, centre.x);
    EXPECT_DOUBLE_EQ(3, radius);
    (void)a, (void)b;
}

// The radius given by two points the compass made on empty ground: the host
// moves the pointer to each release, so the pointer rests on the second point,
// which may be taken again as the centre, and then moves on. Leaving that
// point must not take it away: the circle is built on the two points, centred
// on a third one or on either of them.
TEST_F(CircleToolsTest, RadiusCompassOfTwoNewPointsKeepsThem) {
    struct Case {
        const char *name;
        Point2D centre;
        Point2D expected_centre;
    } cases[] = {
        {"centred on a third new point", {10, 10}, {10, 10}},
        {"centred on the second point again", {3, 0}, {3, 0}},
        {"centred on the first point again", {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        use(RADIUS_COMPASS_TOOL);
        click(0, 0);
        move(0, 0);
        click(3, 0);
        move(3, 0);
        move(6, 6);  // on the way to the centre
        ASSERT_EQ(2, tool()->picked.count);
        click(c.centre.x, c.centre.y);
        move(c.centre.x, c.centre.y);
        EXPECT_EQ(0, tool()->picked.count);
        use(TOOL_POINTER);
        FigureObject *circle = nullptr;
        for (FigureObject *o = list->first; o; o = o->next)
            if (get_object_build_code(o) == BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS) circle = o;
        ASSERT_NE(nullptr, circle);
        Point2D centre;
        double radius = 0;
        ASSERT_EQ(1, query_circle_center_radius(circle, &centre, &radius));
        EXPECT_NEAR(c.expected_centre.x, centre.x, 1e-9);
        EXPECT_NEAR(c.expected_centre.y, centre.y, 1e-9);
        EXPECT_NEAR(3, radius, 1e-9);
        for (FigureObject *o = list->first; o; o = o->next) EXPECT_EQ(0, o->tool_use_count);
    }
}

TEST_F(CircleToolsTest, CentreCompassPicksAndHints) {
    FigureObject *p = point(0, 5), *q = point(4, 5);
    FigureObject *segment = keep(create_segment(list, p, q));
    (void)segment;
    use(CENTRE_COMPASS_TOOL);
    move(2, 5);
    EXPECT_STREQ("compass_circle_circle_with_radius_the_length_of_x", hint());
    // With Ctrl from the start the segment is no radius: a free point is made.
    move(2, 5.05, POINTER_MODIFIER_CTRL);
    ASSERT_NE(nullptr, tool()->hovered);
    EXPECT_EQ(KIND_POINT_FREE, tool()->hovered->kind);
    // Without Ctrl: the segment, then a centre.
    move(2, 5);
    click(2, 5);
    move(-3, -3);
    EXPECT_STREQ("compass_circle_centered_at_x", hint());
    EXPECT_EQ(2, tool()->step);
    click(-3, -3);
    EXPECT_EQ(1, built(KIND_CIRCLE_BUILT));
    // A centre, then nothing under the pointer: radius to the pointer.
    click(-6, 0);
    move(-6, 2.5);
    EXPECT_STREQ("circle_and_x", hint());
    (void)q;
}

TEST_F(CircleToolsTest, SectorTakesPointsOnlyNearItsCircle) {
    FigureObject *centre = point(0, 0);
    FigureObject *circle = keep(create_circle_by_center_and_point(list, centre, point(3, 0)));
    FigureObject *far_point = point(7, 7);
    (void)far_point;
    use(SECTOR_TOOL);
    move(0, 3);
    EXPECT_STREQ("circle_sector_of_x", hint());
    click(0, 3);
    ASSERT_EQ(circle, get_tool_pick(tool(), 0));
    move(7, 7);  // far from the circle: the point there is not taken
    EXPECT_EQ(nullptr, tool()->hovered);
    move(3, 0);
    EXPECT_STREQ("circle_sector_from_x", hint());
    click(3, 0);
    move(0, 3);
    EXPECT_STREQ("circle_sector_to_x", hint());
    EXPECT_EQ(2, tool()->step);
    click(0, 3);
    EXPECT_EQ(1, built(KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS));
}

// The sector's new points follow the pointer along its circle, as every point
// tool's do: the point shown a move before is no existing point to take, and
// each click puts its point where it was made.
TEST_F(CircleToolsTest, SectorPointsFollowThePointerAlongTheCircle) {
    FigureObject *circle = keep(create_circle_by_center_and_point(list, point(0, 0), point(3, 0)));
    use(SECTOR_TOOL);
    click(0, 3);
    ASSERT_EQ(circle, get_tool_pick(tool(), 0));
    const double pixel = 1.0 / PIXELS_PER_CM;
    // Two clicks, each at the end of a few moves of about a pixel along the
    // circle, all within the pick reach of the point shown first.
    Point2D clicked[2];
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k ? "second point" : "first point");
        const double from = k ? 0.5 : 2.0;
        Point2D at = {0, 0};
        for (int i = 0; i <= 4; ++i) {
            const double a = from + i * pixel / 3;
            at = {(px(3 * cos(a)) - ORIGIN) * pixel, (ORIGIN - py(3 * sin(a))) * pixel};
            move(at.x, at.y);
            ASSERT_NE(nullptr, tool()->hovered);
            const double r = hypot(at.x, at.y);
            clicked[k] = {3 * at.x / r, 3 * at.y / r};
            EXPECT_NEAR(clicked[k].x, where(tool()->hovered).x, 1e-9);
            EXPECT_NEAR(clicked[k].y, where(tool()->hovered).y, 1e-9);
        }
        click(at.x, at.y);
    }
    FigureObject *sector = list->first;
    while (sector && sector->kind != KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS) sector = sector->next;
    ASSERT_NE(nullptr, sector);
    ASSERT_EQ(3, sector->parent_count);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(clicked[k].x, where(sector->parents[k + 1]).x, 1e-9);
        EXPECT_NEAR(clicked[k].y, where(sector->parents[k + 1]).y, 1e-9);
    }
}

TEST_F(CircleToolsTest, MeasurementTransferInEitherOrder) {
    FigureObject *length = keep(create_free_number(list, 2.0));
    FigureObject *o = point(0, 0), *e = point(5, 0);
    FigureObject *ray = keep(create_ray_by_two_points(list, o, e));
    FigureObject *line = keep(create_line_by_two_points(list, point(0, 3), point(5, 3)));
    (void)line;
    struct Case {
        const char *name;
        std::vector<FigureObject *> picks;
        std::vector<const char *> hints;
        int complete;
    } cases[] = {
        {"number, then ray", {length, ray}, {"measurement_transfer_transfer_of_x", "measurement_transfer_onto_x"}, 1},
        {"ray, then number", {ray, length}, {"measurement_transfer_transfer_onto_x", "measurement_transfer_of_x"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(TRANSFER_TOOL);
        for (size_t i = 0; i < c.picks.size(); ++i) {
            // Through the state machine with the object alone under the pointer.
            ToolEvent event = {};
            FigureObject *picks[1] = {c.picks[i]};
            event.pick_count = 1;
            event.picks = picks;
            ASSERT_GE(run_tool_machine(list, tool(), &event), 1);
            EXPECT_STREQ(c.hints[i], hint());
            if (i + 1 < c.picks.size()) {
                commit_tool_step(list, nullptr, tool());
                ASSERT_EQ(1, tool()->picked.count);
            }
        }
        EXPECT_EQ(c.complete + 1, tool()->step);
        FigureObject *made = nullptr;
        ASSERT_EQ(1, commit_tool_step(list, &made, tool()));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(BUILD_POINT_BUILT_MEASUREMENT_TRANSFER, get_object_build_code(made));
    }
    // A plain line is no carrier.
    use(TRANSFER_TOOL);
    ToolEvent event = {};
    FigureObject *picks[1] = {line};
    event.pick_count = 1;
    event.picks = picks;
    run_tool_machine(list, tool(), &event);
    EXPECT_EQ(nullptr, tool()->hovered);
}

}  // namespace
