// The point and construction tools on a figure far from the origin, with the
// view following it: each click must give the same object at the same place
// (moved with the figure) as beside the origin.
#include "core/base/object_kinds.h"
#include "core/model/figure_tools.h"
#include "core/model/object_state.h"
#include "core/tools/snapping.h"
#include "support/tool_fixtures.h"

#include <string>
#include <vector>

namespace {

enum { POINT_TOOL = 34, POINT_ON_TOOL = 35, POINT_IN_TOOL = 36, POINT_INTER_TOOL = 37, INTERSECTION_TOOL = 38 };

class FarToolsTest : public ToolFigureTest {
public:
    // The scene of the point tools beside (offset, offset), the view's origin
    // moved so that the scene shows on the same pixels (the view's origin is
    // a whole pixel, so the offsets stay within its reach).
    void place(double at) {
        offset = at;
        set_figure_origin(figure, ORIGIN - offset * PIXELS_PER_CM, ORIGIN + offset * PIXELS_PER_CM);
        circle = keep(create_circle_by_center_and_point(list, far_point(0, 0), far_point(2, 0)));
        FigureObject *square[4] = {far_point(5, 0), far_point(9, 0), far_point(9, 4), far_point(5, 4)};
        keep(create_polygon(list, square, 4));
        keep(create_line_by_two_points(list, far_point(-8, -3), far_point(-2, 3)));
        keep(create_line_by_two_points(list, far_point(-8, 3), far_point(-2, -3)));
        other = keep(create_circle_by_center_and_point(list, far_point(3, 0), far_point(1, 0)));
    }
    FigureObject *far_point(double x, double y) { return point(offset + x, offset + y); }
    Point2D near(Point2D p) const { return {p.x - offset, p.y - offset}; }
    double offset = 0;
    FigureObject *circle = nullptr, *other = nullptr;
};

struct Click {
    const char *name;
    int tool;
    double x, y;
};

// What a click kept: how many objects, the kind of the last and its place
// moved back beside the origin.
struct Kept {
    int added, kind;
    Point2D at;
};

TEST_F(FarToolsTest, ClicksGiveTheSamePointsFarFromTheOrigin) {
    const Click clicks[] = {
        {"off everything: a free point", POINT_TOOL, 0, -6},
        {"on a circle: a point on it", POINT_TOOL, -2, 0.05},
        {"on a crossing: the intersection", POINT_TOOL, -5, 0},
        {"on the circles' crossing", POINT_TOOL, 1.45, 1.3},
        {"point-on tool on the square's side", POINT_ON_TOOL, 7, 0},
        {"point-on tool beside a line", POINT_ON_TOOL, -3.1, 2.05},
        {"point-in tool inside the disc", POINT_IN_TOOL, 0.5, 0.5},
        {"point-in tool inside the square", POINT_IN_TOOL, 6, 3},
        {"crossing tool on the circles' other crossing", POINT_INTER_TOOL, 1.45, -1.3},
        {"crossing tool on one line only", POINT_INTER_TOOL, -3, 2},
    };
    const double offsets[] = {0, 1e3, -1e5, 1e6, 1e7};
    std::vector<Kept> beside_origin;
    TearDown();
    for (double at : offsets) {
        SetUp();
        place(at);
        for (size_t i = 0; i < sizeof clicks / sizeof clicks[0]; ++i) {
            const Click &c = clicks[i];
            SCOPED_TRACE(testing::Message() << "offset " << at << ": " << c.name);
            int before = count();
            use(c.tool);
            click(c.x, c.y);
            use(TOOL_POINTER);
            Kept kept = {count() - before, count() > before ? list->last->kind : 0, {0, 0}};
            if (kept.added) kept.at = near(where(list->last));
            if (at == 0) {
                EXPECT_EQ(1, kept.added + (i + 1 == sizeof clicks / sizeof clicks[0]));
                beside_origin.push_back(kept);
                continue;
            }
            const Kept &expected = beside_origin[i];
            EXPECT_EQ(expected.added, kept.added);
            EXPECT_EQ(expected.kind, kept.kind);
            // Rounded where the far figure lies, no more.
            EXPECT_NEAR(expected.at.x, kept.at.x, 1e-9 + 1e-14 * fabs(at));
            EXPECT_NEAR(expected.at.y, kept.at.y, 1e-9 + 1e-14 * fabs(at));
        }
        TearDown();
    }
    SetUp();
}

// The grid of a far figure still catches the pointer on its nodes.
TEST_F(FarToolsTest, GridSnapsFarFromTheOrigin) {
    figure->grid_step = 0.5;
    for (int shape = 0; shape < 3; ++shape)
        for (double at : {0.0, 1e3, -1e6, 1e9}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << " offset " << at);
            figure->grid_shape = shape;
            Point2D near_node = {0.3, 0.1}, far_node = {at + 0.3, at + 0.1};
            ASSERT_EQ(1, snap_to_grid(figure, &near_node, POINTER_MODIFIER_SHIFT));
            ASSERT_EQ(1, snap_to_grid(figure, &far_node, POINTER_MODIFIER_SHIFT));
            // Far nodes are the near ones moved by whole grid periods (the
            // triangular rows repeat every two rows).
            double period_x = shape == 2 ? 2 * 0.5 * sqrt(3.0) / 2 : 0.5;
            double period_y = shape == 1 ? 2 * 0.5 * sqrt(3.0) / 2 : 0.5;
            double dx = far_node.x - at - near_node.x, dy = far_node.y - at - near_node.y;
            EXPECT_LE(fabs(far_node.x - (at + 0.3)), period_x) << "x snapped away from the pointer";
            EXPECT_LE(fabs(far_node.y - (at + 0.1)), period_y) << "y snapped away from the pointer";
            EXPECT_TRUE(isfinite(dx) && isfinite(dy));
        }
}

}  // namespace

namespace {

class FarDragTest : public FarToolsTest {
public:
    void SetUp() override {
        ToolFigureTest::SetUp();
        figure->width = figure->height = 1000;
        figure->grid_step = 1.0;
    }
    // Press at a, move through the steps, release; the places beside the origin.
    void drag(Point2D a, std::vector<Point2D> steps, int modifiers = 0) {
        move(a.x, a.y, modifiers);
        ASSERT_EQ(1, figure_pointer_press(figure, px(a.x), py(a.y), 1, modifiers));
        for (const Point2D &s : steps) move(s.x, s.y, modifiers);
        ASSERT_EQ(1, pointer_engine_release(figure));
    }
};

}  // namespace

// Drags by each part, turning and resizing drags, with and without Shift, on
// a figure far from the origin: every point ends where it ends beside it.
TEST_F(FarDragTest, DragsEndAsBesideTheOrigin) {
    const double offsets[] = {0, 1e3, -1e5, 1e6, 1e7};
    std::vector<Point2D> beside_origin;
    TearDown();
    for (double at : offsets) {
        SCOPED_TRACE(testing::Message() << "offset " << at);
        SetUp();
        use(TOOL_POINTER);
        place(at);
        std::vector<FigureObject *> watched;
        // A segment translated by its body.
        FigureObject *a = far_point(0, 10), *b = far_point(4, 10);
        keep(create_segment(list, a, b));
        drag({2, 10}, {{2.5, 11}, {3, 12.3}});
        // A segment's end on a line slides along it.
        FigureObject *line = keep(create_line_by_two_points(list, far_point(0, -10), far_point(10, -9)));
        FigureObject *on = keep(create_point_on_object(list, line));
        Point2D target = {offset + 2, offset - 9.8};
        ASSERT_EQ(1, change_point_position(on, &target));
        FigureObject *free_end = far_point(2, -6);
        keep(create_segment(list, on, free_end));
        drag({2, -8}, {{3, -7}, {4.2, -6}});
        // A polygon by its interior.
        FigureObject *q[3] = {far_point(-20, -20), far_point(-16, -20), far_point(-20, -16)};
        keep(create_polygon(list, q, 3));
        drag({-19, -19}, {{-18, -18}, {-17.3, -18.1}});
        // A circle's radius, free and on the grid with Shift.
        FigureObject *centre = far_point(20, 20);
        FigureObject *circle = keep(create_circle_by_center_and_radius(list, centre));
        ASSERT_EQ(1, change_circle_radius(circle, 2.0));
        drag({22, 20}, {{23.3, 20.2}});
        FigureObject *rim = keep(create_point_on_object(list, circle));
        ASSERT_EQ(1, change_circle_radius(circle, 2.0));
        drag({22, 20}, {{23.3, 20}}, POINTER_MODIFIER_SHIFT);
        // A regular polygon by a vertex, and by its first point with Shift.
        FigureObject *c0 = far_point(-20, 0), *p0 = far_point(-18, 0);
        FigureObject *square = keep(create_regular_polygon(list, c0, p0, 4, 1));
        FigureObject *v1 = keep(create_polygon_vertex(list, square, 1));
        Point2D start = near(where(v1));
        drag(start, {{-20, -3}});
        drag(near(where(p0)), {{-17, 0.4}}, POINTER_MODIFIER_SHIFT);
        watched = {a, b, on, free_end, q[0], q[1], q[2], rim, v1, p0};
        std::vector<Point2D> ends;
        for (FigureObject *p : watched) ends.push_back(near(where(p)));
        if (at == 0) {
            beside_origin = ends;
        } else {
            for (size_t i = 0; i < ends.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_NEAR(beside_origin[i].x, ends[i].x, 1e-9 + 1e-14 * fabs(at));
                EXPECT_NEAR(beside_origin[i].y, ends[i].y, 1e-9 + 1e-14 * fabs(at));
            }
        }
        TearDown();
    }
    SetUp();
}
