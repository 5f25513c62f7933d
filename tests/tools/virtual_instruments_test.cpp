// Virtual instruments driven through the state machine: the compass sweep
// and its bounds, the radius by spacing, number or segment, the ruler,
// protractor and set square, and the previews handed to the renderer.
#include "core/geometry/plane_circles.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/tools/virtual_instruments.h"
#include "support/tool_run_fixtures.h"

namespace {

enum { COMPASS_TOOL = 128, RULER_TOOL = 129, PROTRACTOR_TOOL = 130, SET_SQUARE_TOOL = 131 };

const double DEG = M_PI / 180.0;

class VirtualInstrumentsTest : public ToolRunTest {
protected:
    void SetUp() override {
        ToolRunTest::SetUp();
        c = point(0, 0);
    }
    // Centre C, then a pencil point at (r, 0) made by the tool.
    void start_compass(double r) {
        use(COMPASS_TOOL);
        ASSERT_EQ(0, pick(0, 0, {c}));
        ASSERT_EQ(0, pick(r, 0, {}));
    }
    void move_pencil(double degrees, double r = 3) { run(r * cos(degrees * DEG), r * sin(degrees * DEG), {}); }
    // How a compass takes its radius: the picks before the centre.
    struct RadiusCase {
        const char *name;
        std::vector<std::vector<FigureObject *>> radius;
        int ctrl;
    };
    // The compass's radius picks before its centre, each committed: a number
    // (clicked away from it), or the two points of a spacing with Ctrl.
    void pick_radius(const std::vector<std::vector<FigureObject *>> &radius, int ctrl) {
        for (size_t i = 0; i < radius.size(); ++i) {
            FigureObject *first = radius[i][0];
            Point2D at = is_point_object(first) ? where(first) : Point2D{20, 20};
            run_event(at.x, at.y, radius[i], i == 0 ? ctrl : 0);
            commit();
        }
    }
    int count_kind(int kind) {
        int n = 0;
        for (FigureObject *o = list->first; o; o = o->next)
            if (o->kind == kind) ++n;
        return n;
    }
    FigureObject *candidate_of_kind(int kind) {
        for (int i = 0; i < tool()->candidates.count; ++i)
            if (candidate(i)->kind == kind) return candidate(i);
        return nullptr;
    }
    FigureObject *c;
};

TEST_F(VirtualInstrumentsTest, CompassSweeps) {
    struct Case {
        const char *name;
        std::vector<double> angles;  // degrees, in order
        double start, end;            // degrees
        int full;
        double last[3];
    } cases[] = {
        {"counter-clockwise", {2, 6, 10, 20, 30}, 30, 355, 0, {10, 20, 30}},
        {"clockwise", {358, 356, 354, 352, 340}, 5, 340, 0, {354, 352, 340}},
        {"a jump of 140 degrees is no sweep", {2, 6, 10, 150, 160, 170, 180}, 10, 355, 0, {160, 170, 180}},
        {"a jump from the newest angle is bounded too", {2, 6, 10, 150}, 10, 355, 0, {6, 10, 150}},
        {"all the way round", {}, 0, 0, 1, {0, 0, 0}},
        // Coarse moves, as a quick hand gives: no pointer angle falls in the
        // last few degrees before the pencil's direction.
        {"all the way round in steps of 10 degrees", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140,
                                                     150, 160, 170, 180, 190, 200, 210, 220, 230, 240, 250, 260,
                                                     270, 280, 290, 300, 310, 320, 330, 340, 350, 365},
         0, 0, 1, {0, 0, 0}},
        {"clockwise in steps of 10 degrees", {350, 340, 330, 320}, 5, 320, 0, {340, 330, 320}},
        {"clockwise all the way round", {350, 340, 330, 320, 310, 300, 290, 280, 270, 260, 250, 240, 230, 220, 210,
                                         200, 190, 180, 170, 160, 150, 140, 130, 120, 110, 100, 90, 80, 70, 60, 50,
                                         40, 30, 20, 10, -5},
         0, 0, 1, {0, 0, 0}},
    };
    for (Case &k : cases) {
        SCOPED_TRACE(k.name);
        if (k.full && k.angles.empty())
            for (int a = 2; a <= 359; a += 3) k.angles.push_back(a);
        start_compass(3);
        for (double a : k.angles) move_pencil(a);
        const ToolInstrumentState &s = tool()->instrument;
        EXPECT_EQ(k.full, s.full_circle);
        if (k.full) {
            EXPECT_EQ(2, tool()->step);
            ASSERT_NE(nullptr, candidate(0));
            EXPECT_EQ(KIND_CIRCLE_BY_CENTER_AND_RADIUS, candidate(0)->kind);
            // Turning back does not shrink it.
            move_pencil(200);
            move_pencil(100);
            EXPECT_EQ(1, tool()->instrument.full_circle);
        } else {
            EXPECT_NEAR(k.start * DEG, s.arc_start, 1e-9);
            EXPECT_NEAR(k.end * DEG, s.arc_end, 1e-9);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(k.last[i] * DEG, s.last_angles[i], 1e-9);
            EXPECT_EQ(2, tool()->step);  // the final pencil point is hovered
        }
        reset_tool_state(tool());
    }
}

TEST_F(VirtualInstrumentsTest, CompassRadiusBounds) {
    use(COMPASS_TOOL);
    pick(0, 0, {c});
    int objects = count();
    // 0.05 from the centre: no circle, nothing hovered.
    EXPECT_EQ(1, run(0.05, 0, {}));
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(0, tool()->candidates.count);
    EXPECT_EQ(objects, count());
    // 0.15: a circle, but too small to sweep.
    start_compass(0.15);
    move_pencil(2, 0.15);
    move_pencil(6, 0.15);
    move_pencil(10, 0.15);
    move_pencil(20, 0.15);
    EXPECT_NEAR(5 * DEG, tool()->instrument.arc_start, 1e-12);
    EXPECT_EQ(0.0, tool()->instrument.last_angles[2]);
    ASSERT_NE(nullptr, candidate_of_kind(KIND_CIRCLE_BY_CENTER_AND_RADIUS));
}

TEST_F(VirtualInstrumentsTest, ArcRunsThroughThePencilFromStartToEnd) {
    start_compass(3);
    for (double a : {2.0, 6.0, 10.0, 40.0, 70.0}) move_pencil(a);
    FigureObject *arc = candidate_of_kind(KIND_CIRCLE_ARC_BY_THREE_POINTS);
    ASSERT_NE(nullptr, arc);
    ASSERT_EQ(3, arc->parent_count);
    Point2D from = where(arc->parents[0]), through = where(arc->parents[1]), to = where(arc->parents[2]);
    EXPECT_NEAR(3 * cos(70 * DEG), from.x, 1e-9);
    EXPECT_NEAR(3, through.x, 1e-9);
    EXPECT_NEAR(0, through.y, 1e-9);
    EXPECT_NEAR(3 * sin(355 * DEG), to.y, 1e-9);
    // The arc covers the pencil's direction and the swept part, not the rest.
    CircleGeometry g{};
    ASSERT_TRUE(is_object_defined(arc));
    ASSERT_EQ(1, read_circle_geometry(arc, &g));
    EXPECT_NEAR(75 * DEG, fabs(g.sweep), 1e-6);
    EXPECT_EQ(1, commit());
    // The pencil point the tool made hangs on nothing: it went with the commit.
    for (FigureObject *o = list->first; o; o = o->next)
        if (o->kind == KIND_POINT_FREE && o != c) ADD_FAILURE() << "a free point was left on the page";
}

// The compass over a polygon's side holds the edge it made for it; a move on
// to where that side crosses a line builds the crossing on the same edge.
// Letting go of the edge as the hovered object must not take the crossing,
// now hovered, away with it.
TEST_F(VirtualInstrumentsTest, ACrossingOnTheHoveredEdgeOutlivesTheEdgesTurn) {
    FigureObject *corners[3] = {point(10, 10), point(14, 10), point(10, 14)};
    FigureObject *triangle = keep(create_polygon(list, corners, 3));
    FigureObject *across = keep(create_line_by_two_points(list, point(12, 8), point(12, 9)));
    use(COMPASS_TOOL);
    run(11, 10, {triangle});
    FigureObject *edge = tool()->hovered;
    ASSERT_NE(nullptr, edge);
    ASSERT_EQ(KIND_LINE_EDGE_OF_POLYGON, edge->kind);
    run(12, 10, {triangle, across});
    FigureObject *crossing = tool()->hovered;
    ASSERT_NE(nullptr, crossing);
    ASSERT_TRUE(listed(crossing)) << "the hovered crossing was deleted with the edge";
    EXPECT_TRUE(listed(edge));
    EXPECT_NEAR(12, where(crossing).x, 1e-9);
    EXPECT_NEAR(10, where(crossing).y, 1e-9);
    // Moving away lets go of both.
    const int before = count();
    run(30, 30, {});
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(before - 2, count());
}

TEST_F(VirtualInstrumentsTest, CompassRadiusFromSpacingNumberOrSegment) {
    FigureObject *a = point(10, 0), *b = point(12, 0);
    FigureObject *two = keep(create_free_number(list, 2));
    FigureObject *ab = keep(create_segment(list, a, b));
    struct Case {
        const char *name;
        std::vector<FigureObject *> first_under;
        int ctrl;
        std::vector<const char *> hints;  // by pick, until the centre
        int build_code_kind;              // kind of the circle made
    } cases[] = {
        {"spacing", {a}, 1,
         {"virtual_compass_radius_spacing_of", "virtual_compass_radius_spacing_to", "virtual_compass_center_x"},
         KIND_CIRCLE_BUILT},
        {"number", {two}, 0, {"virtual_compass_radius_new", "virtual_compass_center_x"}, KIND_CIRCLE_BUILT},
        {"segment", {ab}, 0, {"virtual_compass_radius_new", "virtual_compass_center_x"}, KIND_CIRCLE_BUILT},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        use(COMPASS_TOOL);
        int objects = count();
        int free_points = count_kind(KIND_POINT_FREE);
        for (size_t i = 0; i < k.hints.size(); ++i) {
            std::vector<FigureObject *> under = i == 0 ? k.first_under : std::vector<FigureObject *>{i == 1 && k.ctrl ? b : c};
            Point2D at = is_point_object(under[0]) ? where(under[0]) : Point2D{11, 0};
            run_event(at.x, at.y, under, i == 0 ? k.ctrl : 0);
            EXPECT_STREQ(k.hints[i], hint());
            commit();
        }
        EXPECT_EQ(1, tool()->instrument.spacing == (k.ctrl ? 1 : 0));
        run(2, 0, {});  // the pencil
        ASSERT_NE(nullptr, candidate(0));
        EXPECT_EQ(k.build_code_kind, candidate(0)->kind);
        commit();
        for (double deg : {2.0, 6.0, 10.0, 40.0}) move_pencil(deg, 2);
        EXPECT_EQ(2, tool()->step);
        EXPECT_EQ(1, commit());
        // Circle, three points and the arc; no pencil point left.
        EXPECT_EQ(objects + 5, count());
        EXPECT_EQ(free_points, count_kind(KIND_POINT_FREE));
    }
}

// When the radius comes from a number or a spacing, the pencil click only
// sets where the arc starts, and it may land right on the centre (a click on
// the same pixel as the centre's). Such a pencil gives no direction: the arc
// starts to the right of the centre, where the compass is shown, and grows
// with the turn. It used to give no arc at all, and the next click drew the
// whole circle without any turn.
TEST_F(VirtualInstrumentsTest, APencilOnTheCentreStartsTheArcToTheRight) {
    FigureObject *three = keep(create_free_number(list, 3));
    FigureObject *a = point(10, 0), *b = point(10, 3);
    const RadiusCase cases[] = {
        {"radius from a number", {{three}}, 0},
        {"radius from a spacing", {{a}, {b}}, 1},
    };
    for (const RadiusCase &k : cases) {
        SCOPED_TRACE(k.name);
        use(COMPASS_TOOL);
        const int objects = count();
        pick_radius(k.radius, k.ctrl);
        pick(0, 0, {c});
        pick(0, 0, {});  // the pencil, on the centre
        ASSERT_EQ((int)k.radius.size() + 2, tool()->picked.count);
        move_pencil(2);
        EXPECT_NE(nullptr, candidate_of_kind(KIND_CIRCLE_ARC_BY_THREE_POINTS)) << "no arc to draw";
        for (double deg : {6.0, 10.0, 40.0, 70.0}) move_pencil(deg);
        EXPECT_EQ(0, tool()->instrument.full_circle);
        EXPECT_NEAR(70 * DEG, tool()->instrument.arc_start, 1e-9);
        FigureObject *arc = candidate_of_kind(KIND_CIRCLE_ARC_BY_THREE_POINTS);
        ASSERT_NE(nullptr, arc);
        ASSERT_EQ(3, arc->parent_count);
        Point2D from = where(arc->parents[0]), through = where(arc->parents[1]), to = where(arc->parents[2]);
        EXPECT_NEAR(3 * cos(70 * DEG), from.x, 1e-9);
        EXPECT_NEAR(3 * sin(70 * DEG), from.y, 1e-9);
        EXPECT_NEAR(3, through.x, 1e-9);
        EXPECT_NEAR(0, through.y, 1e-9);
        EXPECT_NEAR(3 * cos(355 * DEG), to.x, 1e-9);
        EXPECT_NEAR(3 * sin(355 * DEG), to.y, 1e-9);
        EXPECT_EQ(2, tool()->step);
        EXPECT_EQ(1, commit());
        CircleGeometry g{};
        ASSERT_TRUE(is_object_defined(arc));
        ASSERT_EQ(1, read_circle_geometry(arc, &g));
        EXPECT_NEAR(75 * DEG, fabs(g.sweep), 1e-6);
        // Circle, three points and the arc; the pencil point went.
        EXPECT_EQ(objects + 5, count());
    }
}

// Backspace takes the pencil back: the arc swept from it goes with it. A
// pencil put down again starts a new arc from itself; the old sweep, turned
// with the new pencil's direction, used to stay, so that after a whole turn
// the next click drew the whole circle without any turn.
TEST_F(VirtualInstrumentsTest, APencilTakenBackTakesItsSweepAlong) {
    FigureObject *three = keep(create_free_number(list, 3));
    FigureObject *a = point(10, 0), *b = point(10, 3);
    const RadiusCase cases[] = {
        {"centre first", {}, 0},
        {"radius from a number", {{three}}, 0},
        {"radius from a spacing", {{a}, {b}}, 1},
    };
    for (const RadiusCase &k : cases) {
        SCOPED_TRACE(k.name);
        use(COMPASS_TOOL);
        pick_radius(k.radius, k.ctrl);
        pick(0, 0, {c});
        pick(3, 0, {});  // the pencil
        const int picked = tool()->picked.count;
        for (int deg = 10; deg <= 360; deg += 10) move_pencil(deg);
        ASSERT_EQ(1, tool()->instrument.full_circle);
        // Back to before the pencil, and a new one put down a quarter turn on.
        ASSERT_EQ(1, undo_last_pick(list, tool()));
        ASSERT_EQ(picked - 1, tool()->picked.count);
        move_pencil(90);
        pick(0, 3, {});
        ASSERT_EQ(picked, tool()->picked.count);
        for (double deg : {92.0, 96.0, 100.0, 130.0}) move_pencil(deg);
        const ToolInstrumentState &s = tool()->instrument;
        EXPECT_EQ(0, s.full_circle);
        EXPECT_NEAR(40 * DEG, s.arc_start, 1e-9);
        EXPECT_NEAR(355 * DEG, s.arc_end, 1e-9);
        EXPECT_NE(nullptr, candidate_of_kind(KIND_CIRCLE_ARC_BY_THREE_POINTS));
        reset_tool_state(tool());
    }
}

TEST_F(VirtualInstrumentsTest, AnAuthorsCircleIsNeverGhosted) {
    FigureObject *r = point(3, 0);
    FigureObject *drawn = keep(create_circle_by_center_and_point(list, c, r));
    uint32_t flags = drawn->flags;
    use(COMPASS_TOOL);
    pick(0, 0, {c});
    EXPECT_EQ(1, run(3, 0, {r, drawn}));
    EXPECT_EQ(drawn, candidate(0));
    EXPECT_EQ(0u, drawn->flags & STATE_GHOST);
    undo_last_pick(list, tool());
    reset_tool_state(tool());
    EXPECT_EQ(flags, drawn->flags);
    EXPECT_EQ(drawn, list->first ? drawn : nullptr);
}

TEST_F(VirtualInstrumentsTest, RulerProtractorAndSetSquare) {
    FigureObject *a = point(4, 0), *b = point(0, 4);
    FigureObject *line = keep(create_line_by_two_points(list, c, a));
    use(RULER_TOOL);
    EXPECT_EQ(1, run(0, 0, {c}));
    EXPECT_STREQ("virtual_ruler_segment_by_x", hint());
    commit();
    EXPECT_EQ(2, run(2, 3, {}));
    EXPECT_STREQ("virtual_ruler_and_x", hint());
    EXPECT_TRUE(is_segment_object(candidate(0)));
    EXPECT_EQ(1, commit());

    use(PROTRACTOR_TOOL);
    const char *keys[3] = {"virtual_protractor_defined_in_x", "virtual_protractor_by_x", "virtual_protractor_and_by_x"};
    FigureObject *order[3] = {c, a, b};
    int objects = count();
    for (int i = 0; i < 3; ++i) {
        Point2D at = where(order[i]);
        EXPECT_EQ(i == 2 ? 2 : 1, run(at.x, at.y, {order[i]}));
        EXPECT_STREQ(keys[i], hint());
        if (i < 2) commit();
    }
    FigureObject *number = candidate(0);
    ASSERT_TRUE(number && is_number_object(number));
    EXPECT_EQ(1, commit());
    // The number, its label and the angle mark stay.
    EXPECT_EQ(objects + 3, count());
    EXPECT_EQ(0, number->tool_use_count);
    EXPECT_EQ(1, count_kind(KIND_ANGLEMARK_BY_THREE_POINTS));
    EXPECT_EQ(1, count_kind(KIND_TEXT_GLUE));

    use(SET_SQUARE_TOOL);
    // The straight object comes first: a point alone is not taken.
    EXPECT_EQ(1, run(0, 4, {b}));
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(1, run(2, 0, {line}));
    EXPECT_STREQ("virtual_triangle_line_perpendicular_to_x", hint());
    commit();
    EXPECT_EQ(2, run(0, 4, {b}));
    EXPECT_STREQ("virtual_triangle_line_by_x", hint());
    EXPECT_EQ(1, commit());
}

// A second click on the ruler's start, an existing point or one the ruler
// put down, draws nothing: no free point on top of the start and no
// segment of no length between them.
TEST_F(VirtualInstrumentsTest, RulerSecondClickOnItsStartMakesNothing) {
    struct Case {
        const char *name;
        bool existing;
    } cases[] = {{"on an existing point", true}, {"on the point the ruler put down", false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        use(RULER_TOOL);
        if (k.existing) pick(0, 0, {c});
        else pick(5, 5, {});
        FigureObject *start = get_tool_pick(tool(), 0);
        ASSERT_NE(nullptr, start);
        Point2D at = where(start);
        const int objects = count();
        run(at.x, at.y, {start});
        EXPECT_EQ(nullptr, tool()->hovered);
        EXPECT_EQ(0, tool()->candidates.count);
        EXPECT_EQ(objects, count()) << "a point was put on the start";
        EXPECT_EQ(0, commit());
        EXPECT_EQ(1, tool()->picked.count);
        EXPECT_EQ(objects, count());
        // Off the start the ruler draws as before.
        EXPECT_EQ(2, run(at.x + 3, at.y, {}));
        EXPECT_TRUE(is_segment_object(candidate(0)));
        reset_tool_state(tool());
    }
}

// Points the instrument put down itself are not existing points to the
// pick: clicking one again must not put a second free point on top of it.
// The protractor then measured an angle through two equal points; the
// compass took a copy of a spacing point as its centre instead of the point.
TEST_F(VirtualInstrumentsTest, APointTheInstrumentPutDownIsNotCoveredByANewOne) {
    // Protractor: vertex and first side on empty ground, then each again.
    use(PROTRACTOR_TOOL);
    pick(5, 5, {});
    FigureObject *vertex = get_tool_pick(tool(), 0);
    int objects = count();
    run(5, 5, {vertex});
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(objects, count()) << "a point on the vertex";
    pick(8, 5, {});
    FigureObject *side = get_tool_pick(tool(), 1);
    ASSERT_NE(nullptr, side);
    objects = count();
    for (FigureObject *again : {vertex, side}) {
        Point2D at = where(again);
        EXPECT_EQ(1, run(at.x, at.y, {again}));
        EXPECT_EQ(nullptr, tool()->hovered);
        EXPECT_EQ(0, tool()->candidates.count);
        EXPECT_EQ(objects, count()) << "an angle through a point on a pick";
    }
    // Elsewhere it measures.
    EXPECT_EQ(2, run(5, 9, {}));
    EXPECT_TRUE(is_number_object(candidate(0)));
    reset_tool_state(tool());

    // Compass by spacing: A, then B put down by the compass, then B again as
    // the centre, which may be one of the two.
    use(COMPASS_TOOL);
    pick(0, 0, {c}, 1);
    pick(3, 0, {});
    FigureObject *b = get_tool_pick(tool(), 1);
    ASSERT_NE(nullptr, b);
    objects = count();
    run(3, 0, {b});
    EXPECT_EQ(b, tool()->hovered);
    ASSERT_NE(nullptr, candidate(0));
    EXPECT_EQ(objects + 1, count()) << "the circle only";
    pick(3, 0, {b});
    ASSERT_EQ(3, tool()->picked.count);
    EXPECT_EQ(b, get_tool_pick(tool(), 2));
    Point2D centre{};
    double radius = 0;
    ASSERT_EQ(1, query_circle_center_radius(candidate(0), &centre, &radius));
    EXPECT_NEAR(3, centre.x, 1e-12);
    EXPECT_NEAR(3, radius, 1e-12);
    // Cancelled there, the compass takes back all it put down, B once.
    reset_tool_state(tool());
    EXPECT_EQ(objects - 1, count());
    // Drawn to the end, B stays once, as the centre.
    pick(0, 0, {c}, 1);
    pick(3, 0, {});
    b = get_tool_pick(tool(), 1);
    pick(3, 0, {b});
    pick(6, 0, {});
    for (double deg : {2.0, 6.0, 10.0, 40.0}) run(3 + 3 * cos(deg * DEG), 3 * sin(deg * DEG), {});
    EXPECT_EQ(1, commit());
    int at_b = 0;
    for (FigureObject *o = list->first; o; o = o->next)
        if (is_point_object(o) && o->kind == KIND_POINT_FREE && where(o).x == 3 && where(o).y == 0) ++at_b;
    EXPECT_EQ(1, at_b);
}

// A point put down inside a slider or text zone is covered by the box and
// left out of the pick list: the protractor put a second point on top of
// its vertex or side there, and measured through two equal points.
TEST_F(VirtualInstrumentsTest, ProtractorPointCoveredFromThePickIsNotCoveredByANewOne) {
    use(PROTRACTOR_TOOL);
    pick(5, 5, {});
    const int objects = count();
    run(5, 5, {});
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(objects, count()) << "a point on the vertex";
    pick(8, 5, {});
    ASSERT_EQ(2, tool()->picked.count);
    EXPECT_EQ(1, run(8, 5, {}));
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(0, tool()->candidates.count);
    EXPECT_EQ(objects + 1, count()) << "an angle through a point on the side";
    EXPECT_EQ(2, run(5, 9, {}));
    EXPECT_TRUE(is_number_object(candidate(0)));
}

// The same for a point the compass put down on a curve: the curve under the
// pointer made a new point on it, on top of the spacing point, and the
// compass took that one as its centre.
TEST_F(VirtualInstrumentsTest, ASpacingPointOnACurveServesAsTheCentre) {
    FigureObject *circle = keep(create_circle_by_center_and_point(list, point(3, -4), point(3, -9)));
    use(COMPASS_TOOL);
    pick(0, 0, {c}, 1);
    pick(3, 1, {circle});
    FigureObject *b = get_tool_pick(tool(), 1);
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(KIND_POINT_ON, b->kind);
    const Point2D at = where(b);
    const int objects = count();
    run(at.x, at.y, {b, circle});
    EXPECT_EQ(b, tool()->hovered);
    EXPECT_EQ(objects + 1, count()) << "the circle only";
    pick(at.x, at.y, {b, circle});
    ASSERT_EQ(3, tool()->picked.count);
    EXPECT_EQ(b, get_tool_pick(tool(), 2));
    Point2D centre{};
    double radius = 0;
    ASSERT_EQ(1, query_circle_center_radius(candidate(0), &centre, &radius));
    EXPECT_NEAR(at.x, centre.x, 1e-12);
    EXPECT_NEAR(at.y, centre.y, 1e-12);
}

// ---------------------------------------------------------------------------
// Previews.

struct PreviewResult {
    int result, count;
    std::string key;
    Point2D points[3];
};

PreviewResult preview_of(int tool_id, ToolState *state) {
    PreviewResult r{};
    char *key = nullptr;
    if (tool_id == COMPASS_TOOL) {
        CompassPreview p;
        r.result = get_virtual_compass_preview(&p, state, &key, &r.count);
        r.points[0] = p.centre, r.points[1] = p.pencil;
    } else if (tool_id == RULER_TOOL) {
        RulerPreview p;
        r.result = get_virtual_ruler_preview(&p, state, &key, &r.count);
        r.points[0] = p.start, r.points[1] = p.end;
    } else if (tool_id == PROTRACTOR_TOOL) {
        ProtractorPreview p;
        r.result = get_virtual_protractor_preview(state, &key, &r.count, &p);
        r.points[0] = p.vertex, r.points[1] = p.a, r.points[2] = p.b;
    } else {
        SetSquarePreview p;
        r.result = get_virtual_triangle_draft_preview(state, &key, &r.count, &p);
        r.points[0] = p.corner, r.points[1] = p.second;
    }
    r.key = key ? key : "";
    release_block(key);
    return r;
}

TEST_F(VirtualInstrumentsTest, PreviewsByPicksAndHover) {
    FigureObject *a = point(4, 0), *b = point(0, 4);
    FigureObject *segment = keep(create_segment(list, c, a));
    FigureObject *on_segment = keep(create_point_on_object(list, segment));
    FigureObject *two = keep(create_free_number(list, 2));
    // 50 long, from (-4, 6) down to (26, -34).
    FigureObject *long_segment = keep(create_segment(list, point(-4, 6), point(26, -34)));
    struct Step {
        std::vector<FigureObject *> under;
        Point2D at;
    };
    struct Case {
        const char *name;
        int tool;
        std::vector<Step> picks;
        Step hover;
        int count;
        const char *key;
        Point2D points[3];
    } cases[] = {
        {"compass over a point", COMPASS_TOOL, {}, {{a}, {4, 0}}, 1, "virtual_compass_pick_center", {{4, 0}}},
        {"compass over a number", COMPASS_TOOL, {}, {{two}, {7, 7}}, 2, "virtual_compass_pick_circle",
         {{7, 7}, {7.5, 7}}},
        {"compass with a number picked", COMPASS_TOOL, {{{two}, {7, 7}}}, {{a}, {4, 0}}, 2,
         "virtual_compass_pick_circle", {{4, 0}, {6, 0}}},
        {"compass with a centre picked", COMPASS_TOOL, {{{c}, {0, 0}}}, {{a}, {4, 0}}, 2,
         "virtual_compass_pick_circle", {{0, 0}, {4, 0}}},
        {"compass sweeping", COMPASS_TOOL, {{{c}, {0, 0}}, {{a}, {4, 0}}}, {{}, {0, 8}}, 2,
         "virtual_compass_pick_circle", {{0, 0}, {0, 4}}},
        {"ruler start", RULER_TOOL, {}, {{a}, {4, 0}}, 1, "virtual_ruler_pick_startpoint", {{4, 0}}},
        {"ruler end", RULER_TOOL, {{{c}, {0, 0}}}, {{a}, {4, 0}}, 2, "virtual_ruler_pick_endpoint", {{0, 0}, {4, 0}}},
        {"protractor on a segment", PROTRACTOR_TOOL, {}, {{on_segment}, {NAN, NAN}}, 2,
         "virtual_protractor_pick_X_point", {{NAN, NAN}, {NAN, NAN}}},
        {"protractor vertex", PROTRACTOR_TOOL, {}, {{b}, {0, 4}}, 1, "virtual_protractor_pick_X_point", {{0, 4}}},
        {"protractor A", PROTRACTOR_TOOL, {{{c}, {0, 0}}}, {{a}, {4, 0}}, 2, "virtual_protractor_pick_A_point",
         {{0, 0}, {4, 0}}},
        {"protractor B", PROTRACTOR_TOOL, {{{c}, {0, 0}}, {{a}, {4, 0}}}, {{b}, {0, 4}}, 3,
         "virtual_protractor_pick_B_point", {{0, 0}, {4, 0}, {0, 4}}},
        {"set square alone", SET_SQUARE_TOOL, {}, {{}, {9, 9}}, 2, "virtual_triangle_draft_no_line",
         {{9, 9}, {10, 9}}},
        // The set square keeps its size (one unit from its corner, as
        // alone) whatever the length of the segment it lies on.
        {"set square on a line", SET_SQUARE_TOOL, {}, {{segment}, {2, 1}}, 2, "virtual_triangle_draft_pick_line",
         {{2, 0}, {3, 0}}},
        {"set square on a long line", SET_SQUARE_TOOL, {}, {{long_segment}, {2.8, -1.4}}, 2,
         "virtual_triangle_draft_pick_line", {{2, -2}, {2.6, -2.8}}},
        {"set square through a point", SET_SQUARE_TOOL, {{{segment}, {2, 0}}}, {{b}, {0, 4}}, 2,
         "virtual_triangle_draft_pick_point", {{0, 0}, {1, 0}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        use(k.tool);
        for (const Step &s : k.picks) {
            run_event(s.at.x, s.at.y, s.under);
            commit();
        }
        Point2D at = k.hover.at;
        if (isnan(at.x)) at = where(k.hover.under[0]);
        run_event(at.x, at.y, k.hover.under);
        PreviewResult r = preview_of(k.tool, tool());
        EXPECT_EQ(1, r.result);
        EXPECT_EQ(k.count, r.count);
        EXPECT_EQ(k.key, r.key);
        for (int i = 0; i < k.count; ++i) {
            Point2D want = k.points[i];
            if (isnan(want.x)) {
                // Along the segment from the point the pointer is on.
                Point2D p = where(on_segment);
                want = i == 0 ? p : Point2D{p.x + 1, p.y};
            }
            EXPECT_NEAR(want.x, r.points[i].x, 1e-9) << "point " << i;
            EXPECT_NEAR(want.y, r.points[i].y, 1e-9) << "point " << i;
        }
        reset_tool_state(tool());
    }
}

TEST_F(VirtualInstrumentsTest, PreviewsRefuseWhatTheyCannotRead) {
    const int tools[] = {COMPASS_TOOL, RULER_TOOL, PROTRACTOR_TOOL, SET_SQUARE_TOOL};
    FigureObject *p = point(1, 1);
    for (int t : tools) {
        SCOPED_TRACE(t);
        // Another family.
        use(t == COMPASS_TOOL ? RULER_TOOL : COMPASS_TOOL);
        run(9, 9, {});
        PreviewResult r = preview_of(t, tool());
        EXPECT_EQ(0, r.result);
        EXPECT_EQ(0, r.count);
        EXPECT_EQ("", r.key);
        EXPECT_EQ(0.0, r.points[0].x);
        // No stored position.
        use(t);
        r = preview_of(t, tool());
        EXPECT_EQ(0, r.result);
        EXPECT_EQ(0, r.count);
    }
    // An undefined pick: the crossing of two lines made parallel.
    FigureObject *q = point(2, 2), *a = point(4, 0);
    FigureObject *l1 = keep(create_line_by_two_points(list, c, a));
    FigureObject *l2 = keep(create_line_by_two_points(list, p, q));
    Point2D origin{0, 0};
    FigureObject *crossing = keep(create_intersection_point(list, l1, l2, &origin));
    ASSERT_TRUE(is_object_defined(crossing));
    use(RULER_TOOL);
    pick(0, 0, {crossing});
    ASSERT_EQ(crossing, get_tool_pick(tool(), 0));
    run(3, 3, {});
    Point2D level{3, 1};
    ASSERT_EQ(1, change_point_position(q, &level));
    ASSERT_FALSE(is_object_defined(crossing));
    PreviewResult r = preview_of(RULER_TOOL, tool());
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(0, r.count);
    EXPECT_EQ("", r.key);
    EXPECT_EQ(nullptr, get_virtual_ruler_preview(nullptr, tool(), nullptr, nullptr) ? tool() : nullptr);
}

TEST_F(VirtualInstrumentsTest, MovesWithoutAClickChangeNothing) {
    FigureObject *a = point(4, 0);
    FigureObject *segment = keep(create_segment(list, c, a));
    FigureObject *two = keep(create_free_number(list, 2));
    const int tools[] = {COMPASS_TOOL, RULER_TOOL, PROTRACTOR_TOOL, SET_SQUARE_TOOL};
    for (int t : tools) expect_moves_change_nothing(t, {a, segment, two}, 2500);
    // A compass mid-sweep: only its own previews come and go.
    int objects = count();
    start_compass(3);
    move_pencil(1);
    int sweeping = count();
    for (int i = 0; i < 10000; ++i) move_pencil(i % 60);
    EXPECT_EQ(sweeping, count());
    reset_tool_state(tool());
    EXPECT_EQ(objects, count());
}

}  // namespace
