// Spheres, cylinders and cones: evaluation on their parents and the drawn
// outline. Their ray picks are in the table of solid_objects_test.cpp.
#include "core/geometry/round_solids.h"
#include "core/model/builders.h"
#include "core/model/object_accessors.h"

#include "support/solid_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

using RoundSolidsTest = SolidFixture;

// The sphere depends on one point and one number, while the cylinder and the cone share one circle
// and one number. Each case therefore rewrites both numbers and the radius, then reads all three
// objects back. Negative and zero heights stay defined.
TEST_F(RoundSolidsTest, EvaluationFollowsTheParents) {
    FigureObject *foot = point(1, 2), *d = number(3);
    FigureObject *sphere = create_sphere(list, foot, d);
    FigureObject *base = circle(5, 6, 2), *h = number(-3);
    FigureObject *cylinder = create_cylinder(list, base, h);
    FigureObject *cone = create_cone(list, base, h);
    ASSERT_TRUE(sphere && cylinder && cone);

    struct Case {
        const char *name;
        double number;      // given to both numbers
        int state;
        double radius;      // of the circle
        // Expected for the cylinder and the cone only. The sphere's expectation comes from the
        // state and finiteness alone, so a radius of 0 leaves it defined.
        int defined;
    } cases[] = {
        {"above the page", 3, NUMBER_DEFINED, 2, 1},
        {"below the page", -3, NUMBER_DEFINED, 2, 1},
        {"flat", 0, NUMBER_DEFINED, 2, 1},
        {"undefined number", 3, NUMBER_INDETERMINATE, 2, 0},
        {"number not finite", NAN, NUMBER_DEFINED, 2, 0},
        {"circle of radius 0", 3, NUMBER_DEFINED, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NumberValue value = {c.number, c.state, UNIT_CLASS_LENGTH_TIME, 0, 0, 0, 0};
        ASSERT_EQ(1, change_number_record(d, &value));
        ASSERT_EQ(1, change_number_record(h, &value));
        ASSERT_EQ(1, change_circle_radius(base, c.radius));
        EXPECT_EQ(c.state == NUMBER_DEFINED && isfinite(c.number), is_object_defined(sphere));
        EXPECT_EQ(c.defined, is_object_defined(cylinder));
        EXPECT_EQ(c.defined, is_object_defined(cone));
        // Stored data is compared only for objects that evaluated as defined.
        if (!c.defined) continue;
        EXPECT_EQ(1, get_sphere_data(sphere)->foot.x);
        EXPECT_EQ(2, get_sphere_data(sphere)->foot.y);
        EXPECT_EQ(c.number, get_sphere_data(sphere)->diameter);
        for (const CircleData *data : {&get_cylinder_data(cylinder)->base, &get_cone_data(cone)->base}) {
            EXPECT_EQ(5, data->centre.x);
            EXPECT_EQ(6, data->centre.y);
            EXPECT_EQ(2, data->radius);
        }
        EXPECT_EQ(c.number, get_cylinder_data(cylinder)->height);
        EXPECT_EQ(c.number, get_cone_data(cone)->height);
    }
    // The last case leaves the number at 3 and defined, so the sphere is defined here and the move
    // checks that its foot follows the point to (7, 8).
    move(foot, 7, 8);
    ASSERT_EQ(1, is_object_defined(sphere));
    EXPECT_EQ(7, get_sphere_data(sphere)->foot.x);
}

TEST_F(RoundSolidsTest, ArcsAreNoBase) {
    FigureObject *arc = create_arc_by_three_points(list, point(1, 0), point(0, 1), point(-1, 0));
    ASSERT_NE(nullptr, arc);
    // The builders refuse an arc as a base by returning nullptr.
    EXPECT_EQ(nullptr, create_cylinder(list, arc, number(1)));
    EXPECT_EQ(nullptr, create_cone(list, arc, number(1)));
    // Even when it reaches the evaluation (a damaged file), the arc is refused.
    FigureObject *h = number(1);
    // make_test_object skips the builder's check, so only the evaluation can refuse the arc.
    FigureObject *cone = make_test_object(list, KIND_CONE_BY_CIRCLE_AND_A_NUMBER, {arc, h});
    ASSERT_EQ(1, is_object_defined(arc));
    EXPECT_EQ(0, is_object_defined(cone));
}

TEST_F(RoundSolidsTest, OutlinesAreTheBaseCircles) {
    // A diameter of -4 and a base radius of 2 give both outlines radius 2 about the origin, so one
    // table serves both clippers.
    FigureObject *sunk = create_sphere(list, point(0, 0), number(-4));
    FigureObject *cylinder = create_cylinder(list, circle(0, 0, 2), number(5));
    ASSERT_EQ(1, is_object_defined(sunk));
    ASSERT_EQ(1, is_object_defined(cylinder));
    struct Case {
        const char *name;
        Box2D rect;
        int visible;
        int count;   // -1: the whole circle; 2 and more: pieces
    } cases[] = {
        {"whole", {-3, -3, 3, 3}, 1, DRAW_SHAPE_WHOLE_CIRCLE},
        {"crossed by the view", {1, -1, 5, 1}, 1, 2},
        {"inside the disc", {-0.5, -0.5, 0.5, 0.5}, 0, 0},
        {"away", {10, 10, 11, 11}, 0, 0},
    };
    // One shape is cleared once and reused by every call; its count is read right after each clip,
    // since the next clip overwrites it.
    DrawShape shape;
    clear_draw_shape(&shape);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A sphere below the page has the outline of radius |d| / 2.
        EXPECT_EQ(c.visible, clip_sphere_to_rect(sunk, &shape, &c.rect));
        EXPECT_EQ(c.count, shape.count);
        EXPECT_EQ(c.visible, clip_cylinder_to_rect(cylinder, &shape, &c.rect));
        EXPECT_EQ(c.count, shape.count);
        // The cone clipper refuses a cylinder with 0 whatever the view.
        EXPECT_EQ(0, clip_cone_to_rect(cylinder, &shape, &c.rect));
        // Without a shape to fill, the sphere clip returns 0 even for the visible cases.
        EXPECT_EQ(0, clip_sphere_to_rect(sunk, nullptr, &c.rect));
    }
    // The shape's storage is released once, after all cases.
    release_draw_shape(&shape);
}

}  // namespace
