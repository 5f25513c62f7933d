// Grid and angle snapping: each grid kind, unusable steps, the switches and
// a step so small that the node would not be a finite number.
#include "core/model/figure.h"
#include "core/tools/pointer_engine.h"
#include "core/tools/snapping.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

// Each test starts from a fresh figure made in SetUp and freed in TearDown, so grid settings
// changed by one test never reach another.
class SnappingTest : public ::testing::Test {
protected:
    void SetUp() override { figure = create_figure(); }
    void TearDown() override { free_figure(&figure); }
    Figure *figure = nullptr;
};

const double H = sqrt(3.0) / 2.0;  // row pitch of a triangular grid of step 1

TEST_F(SnappingTest, GridKindsStepsAndSwitches) {
    const int SHIFT = POINTER_MODIFIER_SHIFT;
    struct Case {
        const char *name;
        int kind;
        double step;
        int magnetism, modifiers;
        Point2D in;
        int result;
        Point2D out;
    } cases[] = {
        {"square, negative coordinates", 0, 1.0, 0, SHIFT, {-1.4, -2.6}, 1, {-1, -3}},
        {"square, half rounds up", 0, 1.0, 0, SHIFT, {-1.5, 2.5}, 1, {-1, 3}},
        {"step 0 counts as 0.5", 0, 0.0, 0, SHIFT, {0.3, -0.2}, 1, {0.5, 0}},
        {"step -1 counts as 0.5", 0, -1.0, 0, SHIFT, {0.3, 0.8}, 1, {0.5, 1.0}},
        {"rows along x, even row", 1, 1.0, 0, SHIFT, {0.2, 0.1}, 1, {0, 0}},
        {"rows along x, odd row shifted", 1, 1.0, 0, SHIFT, {0.2, 0.8}, 1, {0.5, H}},
        {"rows along x, negative odd row", 1, 1.0, 0, SHIFT, {-0.9, -0.8}, 1, {-0.5, -H}},
        {"rows along y, odd row shifted", 2, 1.0, 0, SHIFT, {0.8, 0.2}, 1, {H, 0.5}},
        {"rows along y, even row", 2, 1.0, 0, SHIFT, {1.9, -1.1}, 1, {2 * H, -1}},
        {"magnetism without Shift", 0, 1.0, 1, 0, {0.7, 0.2}, 1, {1, 0}},
        {"neither Shift nor magnetism", 0, 1.0, 0, POINTER_MODIFIER_CTRL, {0.7, 0.2}, 0, {0.7, 0.2}},
        {"unknown kind", 3, 1.0, 0, SHIFT, {0.7, 0.2}, 0, {0.7, 0.2}},
        {"a tiny step keeps the position", 0, 1e-310, 0, SHIFT, {1.0, 1.0}, 0, {1.0, 1.0}},
    };
    // The grid fields stay set on the shared figure from case to case, so each case writes all
    // three before snapping.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        figure->grid_shape = c.kind;
        figure->grid_step = c.step;
        figure->grid_magnetism = c.magnetism;
        Point2D p = c.in;
        // The return is 1 when the point moved onto a node and 0 when it was left as given; Shift
        // or grid magnetism is needed for a snap.
        EXPECT_EQ(c.result, snap_to_grid(figure, &p, c.modifiers));
        EXPECT_NEAR(c.out.x, p.x, 1e-12);
        EXPECT_NEAR(c.out.y, p.y, 1e-12);
        // This check matters for the 1e-310 step, where the node would not be a finite number; the
        // expected outcome is that the position stays put instead.
        EXPECT_TRUE(isfinite(p.x) && isfinite(p.y));
    }
    Point2D p = {0.7, 0.2};
    // A null figure or a null point is refused with 0 rather than snapped.
    EXPECT_EQ(0, snap_to_grid(nullptr, &p, POINTER_MODIFIER_SHIFT));
    EXPECT_EQ(0, snap_to_grid(figure, nullptr, POINTER_MODIFIER_SHIFT));
}

TEST_F(SnappingTest, AnglesSnapOnlyWithShift) {
    double angle = 0.27;
    EXPECT_EQ(0, snap_angle(&angle, figure, 0));
    EXPECT_DOUBLE_EQ(0.27, angle);
    // With Shift the angle goes to the nearest multiple of pi/12: 0.27 is nearest pi/12 ≈ 0.2618,
    // and -0.2 is nearest -pi/12.
    EXPECT_EQ(1, snap_angle(&angle, figure, POINTER_MODIFIER_SHIFT));
    EXPECT_DOUBLE_EQ(M_PI / 12, angle);
    angle = -0.2;
    EXPECT_EQ(1, snap_angle(&angle, figure, POINTER_MODIFIER_SHIFT));
    EXPECT_DOUBLE_EQ(-M_PI / 12, angle);
    EXPECT_EQ(0, snap_angle(nullptr, figure, POINTER_MODIFIER_SHIFT));
    EXPECT_EQ(0, snap_angle(&angle, nullptr, POINTER_MODIFIER_SHIFT));
    // A length snaps as the x of a point, on the multiples of the step.
    figure->grid_step = 1.0;
    // With step 1, the length 2.6 rounds to 3.0.
    double r = 2.6;
    EXPECT_EQ(1, snap_length_to_grid(figure, &r, POINTER_MODIFIER_SHIFT));
    EXPECT_DOUBLE_EQ(3.0, r);
}

}  // namespace
