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
