// Polygon, regular polygon, conic and locus tools driven by the pointer:
// closing a polygon, previews of the first side, the hint keys, whole
// constructions, and moves that never build anything by themselves.
#include "core/base/object_kinds.h"
#include "core/base/tool_ids.h"
#include "core/graph/object_queries.h"
#include "support/tool_fixtures.h"

#include <string>
#include <vector>

namespace {

enum {
    TRIANGLE_TOOL = 56, QUADRILATERAL_TOOL = 57, POLYGON_TOOL = 58, REGULAR_TRIANGLE_TOOL = 59,
    LOCUS_TOOL = 70, CONIC_FIVE_TOOL = 71, ELLIPSE_TOOL = 72, HYPERBOLA_TOOL = 73, PARABOLA_TOOL = 74
};

class ShapeToolsTest : public ToolFigureTest {};

TEST_F(ShapeToolsTest, PolygonClosesOnItsFirstOrLastPoint) {
    struct Case {
        const char *name;
        int close_on;  // index of the picked point the pointer comes back to
        const char *hint;
        int step;
    } cases[] = {
        {"first point closes", 0, "polygon_n_points_ended_by_x", 2},
        {"last point closes", 2, "polygon_n_points_ended_by_x", 2},
        {"second point is refused", 1, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(POLYGON_TOOL);
        Point2D at[3] = {{0, 0}, {4, 0}, {2, 3}};
        std::vector<FigureObject *> p;
        for (const Point2D &q : at) p.push_back(point(q.x + 20 * c.close_on, q.y));
        for (FigureObject *q : p) click(where(q).x, where(q).y);
        ASSERT_EQ(3, tool()->picked.count);
        move(where(p[c.close_on]).x, where(p[c.close_on]).y);
        EXPECT_STREQ(c.hint, hint());
        EXPECT_EQ(c.step, tool()->step);
        if (c.step != 2) continue;
        EXPECT_EQ(nullptr, tool()->hovered);  // released: the commit adds nothing
        FigureObject *polygon = candidate(0);
        ASSERT_NE(nullptr, polygon);
        EXPECT_EQ(3, polygon->parent_count);
        click(where(p[c.close_on]).x, where(p[c.close_on]).y);
        EXPECT_EQ(KIND_POLYGON_BY_N_POINTS, list->last->kind);
        EXPECT_EQ(0, list->last->tool_use_count);
        EXPECT_EQ(0, tool()->picked.count);
    }
}

TEST_F(ShapeToolsTest, FortyPointPolygonClosesOnItsFirstPoint) {
    use(POLYGON_TOOL);
    const int n = 40;
    for (int i = 0; i < n; ++i) {
        double angle = 2 * M_PI * i / n;
        click(10 * cos(angle), 10 * sin(angle));
    }
    ASSERT_EQ(n, tool()->picked.count);
    click(10, 0);
    FigureObject *polygon = list->last;
    ASSERT_EQ(KIND_POLYGON_BY_N_POINTS, polygon->kind);
    ASSERT_EQ(n, polygon->parent_count);
    // The vertices go round in one direction, each a fortieth of a turn on.
    for (int i = 0; i < n; ++i) {
        Point2D p = where(polygon->parents[i]), q = where(polygon->parents[(i + 1) % n]);
        double turn = remainder(atan2(q.y, q.x) - atan2(p.y, p.x), 2 * M_PI);
        EXPECT_NEAR(2 * M_PI / n, fabs(turn), 0.01);
    }
}

// An undo or a page change aborts the construction: a polygon of many new
// points, more than any small bound on the picks undone, leaves none of them
// picked and none of the points it made.
TEST_F(ShapeToolsTest, AbortDropsEveryPickOfALongPolygon) {
    for (int n : {3, 300}) {
        SCOPED_TRACE(n);
        use(POLYGON_TOOL);
        int before = count();
        // Rows of zigzags whose points lie apart: a click on a picked point
        // makes no new one.
        for (int i = 0; i < n; ++i) click(0.5 * (i % 100), 6.0 * (i / 100) + (i % 2) * 3.0);
        ASSERT_EQ(n, tool()->picked.count);
        EXPECT_EQ(1, abort_figure_tool(figure));
        EXPECT_EQ(0, tool()->picked.count);
        EXPECT_EQ(0, tool()->candidates.count);
        int made = 0;
        for (FigureObject *o = list->first; o; o = o->next)
            if (o->tool_use_count && o != tool()->hovered) ++made;
        EXPECT_EQ(0, made);
        use(TOOL_POINTER);
        EXPECT_EQ(before, count());
    }
}

// The host moves the pointer to the release position after every release, so
// the point a click just made lies under the pointer at once. With points the
// tool made itself, that hover must not take the last of them away: the
// polygon goes on to its fourth and fifth vertices and closes on the first or
// the last one.
TEST_F(ShapeToolsTest, PolygonOfNewPointsKeepsEachVertexUnderThePointer) {
    struct Case {
        const char *name;
        int close_on;  // index of the vertex clicked again to close
        double left;   // apart from the other case's points
    } cases[] = {
        {"closed on its first vertex", 0, 0},
        {"closed on its last vertex", 4, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A concave outline: the fourth vertex points inwards.
        const Point2D at[5] = {{c.left, 0}, {c.left + 8, 0}, {c.left + 8, 6}, {c.left + 4, 3}, {c.left, 6}};
        int before = count();
        use(POLYGON_TOOL);
        for (int i = 0; i < 5; ++i) {
            click(at[i].x, at[i].y);
            move(at[i].x, at[i].y);
            ASSERT_EQ(i + 1, tool()->picked.count) << "after vertex " << i;
            move(at[i].x + 0.5, at[i].y - 2);
            ASSERT_EQ(i + 1, tool()->picked.count) << "after moving on from vertex " << i;
        }
        click(at[c.close_on].x, at[c.close_on].y);
        move(at[c.close_on].x, at[c.close_on].y);
        FigureObject *polygon = list->last;
        ASSERT_EQ(KIND_POLYGON_BY_N_POINTS, polygon->kind);
        ASSERT_EQ(5, polygon->parent_count);
        for (int i = 0; i < 5; ++i) {
            Point2D p = where(polygon->parents[i]);
            EXPECT_NEAR(at[i].x, p.x, 0.06) << "vertex " << i;
            EXPECT_NEAR(at[i].y, p.y, 0.06) << "vertex " << i;
        }
        EXPECT_EQ(before + 6, count());  // five points and the polygon
        EXPECT_EQ(0, tool()->picked.count);
    }
}

TEST_F(ShapeToolsTest, QuadrilateralPreviewsItsTriangle) {
    use(QUADRILATERAL_TOOL);
    click(0, 0);
    move(3, 0);
    // One pick: the first side follows the pointer.
    EXPECT_STREQ("polygon_quadrilateral_x", hint());
    EXPECT_EQ(2, tool()->candidates.count);
    click(3, 0);
    move(3, 3);
    EXPECT_EQ(1, tool()->step);
    ASSERT_NE(nullptr, candidate(0));
    EXPECT_EQ(3, candidate(0)->parent_count);
    EXPECT_STREQ("polygon_quadrilateral_x", hint());
    click(3, 3);
    move(0, 3);
    EXPECT_EQ(2, tool()->step);
    EXPECT_STREQ("polygon_quadrilateral_and_x", hint());
    click(0, 3);
    EXPECT_EQ(KIND_POLYGON_BY_N_POINTS, list->last->kind);
    EXPECT_EQ(4, list->last->parent_count);
}

TEST_F(ShapeToolsTest, HintKeysOfTheShapeTools) {
    FigureObject *a = point(0, 0);
    (void)a;
    struct Case {
        int tool, sides, step;
        const char *hint;
    } cases[] = {
        {REGULAR_TRIANGLE_TOOL, 3, 1, "polygon_regular_triangle_with_center_x"},
        {REGULAR_TRIANGLE_TOOL, 3, 2, "polygon_regular_triangle_with_center_x"},
        {REGULAR_TRIANGLE_TOOL, 4, 3, "polygon_regular_square_with_center_x"},
        {REGULAR_TRIANGLE_TOOL, 5, 1, "polygon_regular_pentagon_with_center_x"},
        {REGULAR_TRIANGLE_TOOL, 5, 2, "polygon_regular_pentagram_with_center_x"},
        {REGULAR_TRIANGLE_TOOL, 6, 5, "polygon_regular_hexagon_with_center_x"},
        {REGULAR_TRIANGLE_TOOL, 8, 1, "polygon_regular_octagon_with_center_x"},
        {REGULAR_TRIANGLE_TOOL, 7, 1, "polygon_regular_polygon_with_center_x"},
        {REGULAR_TRIANGLE_TOOL, 6, 2, "polygon_regular_polygon_with_center_x"},
        {TRIANGLE_TOOL, 0, 0, "polygon_triangle_triangle_by_x"},
        {CONIC_FIVE_TOOL, 0, 0, "conic_five_points_conic_by_x"},
        {ELLIPSE_TOOL, 0, 0, "conic_ellipse_2F1P_ellipse_with_focus_x"},
        {HYPERBOLA_TOOL, 0, 0, "conic_hyperbola_2F1P_hyperbola_with_focus_x"},
        {PARABOLA_TOOL, 0, 0, "conic_parabola_FV_parabola_with_focus_x"},
        {LOCUS_TOOL, 0, 0, ""},  // a free point is never traced
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " " << c.sides << "/" << c.step);
        use(c.tool);
        if (c.sides) {
            figure->tool_parameters.polygon_sides = c.sides;
            figure->tool_parameters.polygon_step = c.step;
        }
        move(0.05, 0);
        move(0, 0);
        EXPECT_STREQ(c.hint, hint());
    }
}

TEST_F(ShapeToolsTest, WholeConstructionsByPointer) {
    struct Case {
        int tool;
        std::vector<Point2D> clicks;
        int kind;
        std::vector<const char *> hints;  // over each click's point, before it
    } cases[] = {
        {TRIANGLE_TOOL, {{0, 0}, {4, 0}, {0, 3}}, KIND_POLYGON_BY_N_POINTS,
         {"polygon_triangle_triangle_by_x", "polygon_triangle_x", "polygon_triangle_and_x"}},
        {REGULAR_TRIANGLE_TOOL, {{0, 0}, {2, 0}}, KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT,
         {"polygon_regular_triangle_with_center_x", "polygon_regular_and_x"}},
        {CONIC_FIVE_TOOL, {{0, 2}, {2, 0}, {0, -2}, {-3, 0}, {1.5, 1.6}}, KIND_CONIC_BY_FIVE_POINTS,
         {"conic_five_points_conic_by_x", "conic_five_points_x", "conic_five_points_x", "conic_five_points_x",
          "conic_five_points_and_x"}},
        {ELLIPSE_TOOL, {{-2, 0}, {2, 0}, {0, 3}}, KIND_CONIC_ELLIPSIS_FFP,
         {"conic_ellipse_2F1P_ellipse_with_focus_x", "conic_ellipse_2F1P_with_focus_x", "conic_ellipse_2F1P_and_x"}},
        {HYPERBOLA_TOOL, {{-2, 0}, {2, 0}, {1, 0.5}}, KIND_CONIC_HYPERBOLA_FFP,
         {"conic_hyperbola_2F1P_hyperbola_with_focus_x", "conic_hyperbola_2F1P_with_focus_x",
          "conic_hyperbola_2F1P_and_x"}},
        {PARABOLA_TOOL, {{0, 1}, {0, 0}}, KIND_CONIC_PARABOLA_FP,
         {"conic_parabola_FV_parabola_with_focus_x", "conic_parabola_FV_and_x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        use(c.tool);
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            Point2D at = {c.clicks[i].x + 0.02, c.clicks[i].y};
            move(at.x, at.y);
            move(c.clicks[i].x, c.clicks[i].y);
            EXPECT_STREQ(c.hints[i], hint());
            click(c.clicks[i].x, c.clicks[i].y);
        }
        int built = 0;
        for (FigureObject *o = list->first; o; o = o->next)
            if (o->kind == c.kind && o->tool_use_count == 0) ++built;
        EXPECT_EQ(1, built);
        free_figure(&figure);
        SetUp();
    }
}

TEST_F(ShapeToolsTest, LocusTracesAPointThatIsNotFree) {
    FigureObject *a = point(0, 0), *c = point(6, 0);
    FigureObject *circle = keep(create_circle_by_center_and_point(list, a, point(2, 0)));
    FigureObject *driver = keep(create_point_on_object(list, circle));
    FigureObject *traced = keep(create_midpoint(list, driver, c));
    use(LOCUS_TOOL);
    Point2D m = where(traced);
    FigureObject *free_there = point(m.x, m.y);  // lies on the traced point
    (void)free_there;
    move(m.x, m.y);
    EXPECT_EQ(traced, tool()->hovered);
    EXPECT_STREQ("locus_locus_of_x", hint());
    click(m.x, m.y);
    Point2D d = where(driver);
    move(d.x, d.y);
    EXPECT_STREQ("locus_controlled_by_x", hint());
    click(d.x, d.y);
    EXPECT_EQ(KIND_LOCUS, list->last->kind);
}

TEST_F(ShapeToolsTest, MovesAloneBuildNothing) {
    point(0, 0), point(3, 0), point(0, 3);
    const int tools[] = {TRIANGLE_TOOL, QUADRILATERAL_TOOL, POLYGON_TOOL, REGULAR_TRIANGLE_TOOL, LOCUS_TOOL,
                         CONIC_FIVE_TOOL, ELLIPSE_TOOL, HYPERBOLA_TOOL, PARABOLA_TOOL, 50, 51, 52, 53, 54, 55};
    for (int t : tools) {
        SCOPED_TRACE(t);
        use(t);
        click(0, 0);
        int before = count();
        for (int i = 0; i < 10000; ++i) move((i % 97) * 0.1 - 3, (i % 89) * 0.1 - 3);
        select_figure_tool(figure, TOOL_POINTER, nullptr);
        EXPECT_EQ(before, count());
    }
}

// The conic and regular polygon tools refuse a point they have already
// picked. When the picks are points the tool made on empty ground, clicking
// one of them again must not make a second free point on top of it and build
// a shape through two equal points: nothing is added and the construction
// stays where it was.
TEST_F(ShapeToolsTest, ConicAndRegularPolygonToolsRefuseAPickOfTheirOwnClickedAgain) {
    struct Case {
        const char *name;
        int tool;
        int picks;
    } cases[] = {
        {"five points", CONIC_FIVE_TOOL, 4},
        {"ellipse", ELLIPSE_TOOL, 2},
        {"hyperbola", HYPERBOLA_TOOL, 2},
        {"parabola", PARABOLA_TOOL, 1},
        {"regular triangle, centre clicked again", REGULAR_TRIANGLE_TOOL, 1},
    };
    const Point2D at[4] = {{0, 0}, {6, 1}, {9, 5}, {4, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int before = count();
        use(c.tool);
        for (int i = 0; i < c.picks; ++i) {
            click(at[i].x, at[i].y);
            move(at[i].x, at[i].y);
        }
        ASSERT_EQ(c.picks, tool()->picked.count);
        move(at[0].x, at[0].y);
        EXPECT_EQ(1, tool()->step);
        EXPECT_EQ(0, tool()->candidates.count);
        click(at[0].x, at[0].y);
        EXPECT_EQ(c.picks, tool()->picked.count);
        for (FigureObject *o = list->first; o; o = o->next)
            EXPECT_FALSE(is_conic_object(o)) << "kind " << o->kind;
        use(TOOL_POINTER);
        EXPECT_EQ(before, count());
    }
}

}  // namespace

// A point on an object that the traced point does not depend on drives no
// locus: it is not offered, and a click on it leaves the traced point picked,
// so that the real driver still completes the locus.
TEST_F(ShapeToolsTest, LocusDriverIsAPointTheTracedPointDependsOn) {
    FigureObject *a = point(0, 0), *c = point(6, 0);
    FigureObject *circle = keep(create_circle_by_center_and_point(list, a, point(2, 0)));
    FigureObject *driver = keep(create_point_on_object(list, circle));
    FigureObject *traced = keep(create_midpoint(list, driver, c));
    FigureObject *other_circle = keep(create_circle_by_center_and_point(list, point(0, -8), point(2, -8)));
    FigureObject *unrelated = keep(create_point_on_object(list, other_circle));
    use(LOCUS_TOOL);
    Point2D m = where(traced);
    click(m.x, m.y);
    ASSERT_EQ(1, tool()->picked.count);
    Point2D u = where(unrelated);
    move(u.x, u.y);
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_STREQ("", hint());
    click(u.x, u.y);
    EXPECT_EQ(1, tool()->picked.count);
    Point2D d = where(driver);
    move(d.x, d.y);
    EXPECT_EQ(driver, tool()->hovered);
    EXPECT_STREQ("locus_controlled_by_x", hint());
    click(d.x, d.y);
    ASSERT_EQ(KIND_LOCUS, list->last->kind);
    EXPECT_EQ(traced, list->last->parents[0]);
    EXPECT_EQ(driver, list->last->parents[1]);
}
