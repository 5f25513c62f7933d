// Lines, rays and segments: evaluation per kind and build code, the smart-line
// extent and its handles, drawing, part picks and distances, and the points
// that stand on straight objects.
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"

#include "support/figure_list_fixture.h"
#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

class LinesTest : public FigureListTest {
protected:
    static LineData line_of(FigureObject *object) {
        EXPECT_EQ(1, evaluate_object(object));
        return *get_line_data(object);
    }
    // The drawn stretch of a line in a wide view: its two ends.
    static std::vector<Point2D> drawn(FigureObject *line) {
        Box2D view = {-50, -50, 50, 50};
        DrawShape shape;
        clear_draw_shape(&shape);
        evaluate_object(line);
        std::vector<Point2D> ends;
        if (clip_line_to_rect(&view, line, &shape) == 1)
            for (int i = 0; i < shape.count; ++i) ends.push_back(shape.points[i]);
        return ends;
    }
};

TEST_F(LinesTest, TwoPointKindsAndEqualPoints) {
    FigureObject *a = point(1, 1), *b = point(1, 1), *c = point(4, 5);
    FigureObject *line = create_line_by_two_points(list, a, b);
    FigureObject *ray = create_ray_by_two_points(list, a, b);
    FigureObject *segment = create_segment(list, a, b);
    EXPECT_EQ(0, is_object_defined(line));
    EXPECT_EQ(0, is_object_defined(ray));
    ASSERT_EQ(1, is_object_defined(segment));

    // The segment between equal points is drawn as its single point, when in view.
    Box2D view = {0, 0, 10, 10}, away = {5, 5, 6, 6};
    DrawShape shape;
    clear_draw_shape(&shape);
    ASSERT_EQ(1, clip_line_to_rect(&view, segment, &shape));
    EXPECT_EQ(1, shape.count);
    EXPECT_EQ(1, shape.points[0].x);
    EXPECT_EQ(0, clip_line_to_rect(&away, segment, &shape));
    EXPECT_EQ(0, shape.count);
    // Its distance is measured from that point.
    double d = -1;
    Point2D from = {4, 5};
    ASSERT_EQ(1, compute_line_distance(segment, &from, &d));
    EXPECT_DOUBLE_EQ(5, d);

    // Moving one end apart makes all three defined again.
    move(b, 4, 1);
    EXPECT_EQ(1, is_object_defined(line));
    LineData data = line_of(ray);
    EXPECT_EQ(LINE_TYPE_RAY, data.type);
    EXPECT_EQ(4, data.second.x);
    EXPECT_EQ(LINE_TYPE_SEGMENT, line_of(create_segment(list, a, c)).type);
}

TEST_F(LinesTest, DirectionKindsKeepTheirSecondPointOneUnitAway) {
    FigureObject *m = point(2, 3);
    FigureObject *line = create_line_by_point_and_direction(list, m);
    FigureObject *ray = create_ray_by_point_and_direction(list, m);
    ASSERT_NE(nullptr, line);
    ASSERT_NE(ray, line);  // no search: each call makes its own
    EXPECT_EQ(0, is_object_defined(line));  // no direction yet
    Point2D null_direction = {0, 0}, long_direction = {0, -7}, slanted = {3, 4};
    EXPECT_EQ(0, change_line_direction(line, &null_direction));
    EXPECT_EQ(0, change_line_direction(point(0, 0), &slanted));
    ASSERT_EQ(1, change_line_direction(line, &long_direction));
    ASSERT_EQ(1, change_line_direction(ray, &slanted));
    LineData data = line_of(line);
    EXPECT_EQ(LINE_TYPE_LINE, data.type);
    EXPECT_DOUBLE_EQ(2, data.second.x);
    EXPECT_DOUBLE_EQ(2, data.second.y);
    data = line_of(ray);
    EXPECT_EQ(LINE_TYPE_RAY, data.type);
    EXPECT_DOUBLE_EQ(2.6, data.second.x);
    EXPECT_DOUBLE_EQ(3.8, data.second.y);
    Point2D stored;
    ASSERT_EQ(1, query_line_direction(ray, &stored));
    EXPECT_EQ(3, stored.x);  // stored as given, not normalised
}

TEST_F(LinesTest, BuiltLinesByBuildCode) {
    FigureObject *a = point(0, 0), *b = point(2, 0), *m = point(5, 3), *o = point(1, 1);
    FigureObject *ab = create_line_by_two_points(list, a, b);
    FigureObject *segment = create_segment(list, a, b);
    FigureObject *c = point(0, 2);
    struct Case {
        const char *name;
        int code;
        std::vector<FigureObject *> parents;
        Point2D first, second;
        LineType type;
    } cases[] = {
        {"perpendicular", BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT, {ab, m}, {5, 3}, {5, 4}, 0},
        {"parallel", BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT, {ab, m}, {5, 3}, {6, 3}, 0},
        {"bisector of two points", BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_TWO_POINTS, {a, b}, {1, 0}, {1, 1}, 0},
        {"bisector of a segment", BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_A_SEGMENT, {segment}, {1, 0}, {1, 1}, 0},
        {"angle bisector", BUILD_LINE_BUILT_ANGLE_BISECTOR, {b, a, c}, {0, 0}, {sqrt(0.5), sqrt(0.5)}, 0},
        {"central symmetry of a segment", BUILD_LINE_BUILT_CENTRAL_SYMETRY, {segment, o}, {2, 2}, {0, 2}, 2},
        {"translation by two points", BUILD_LINE_BUILT_TRANSLATE_BY_TWO_POINTS, {ab, a, m}, {5, 3}, {7, 3}, 0},
        {"rotated segment stays a segment", BUILD_LINE_BUILT_ROTATE, {segment, a, number(90, UNIT_CLASS_DEGREE)},
         {0, 0}, {0, 2}, 2},
        {"dilated line", BUILD_LINE_BUILT_DILATE, {ab, a, number(-2)}, {0, 0}, {-4, 0}, 0},
        {"axial symmetry", BUILD_LINE_BUILT_AXIAL_SYMETRY, {segment, create_line_by_two_points(list, a, o)},
         {0, 0}, {0, 2}, 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *line = create_built_line(list, k.code, k.parents.data(), (int)k.parents.size());
        ASSERT_NE(nullptr, line);
        ASSERT_EQ(1, is_object_defined(line));
        LineData data = *get_line_data(line);
        EXPECT_NEAR(k.first.x, data.first.x, 1e-12);
        EXPECT_NEAR(k.first.y, data.first.y, 1e-12);
        EXPECT_NEAR(k.second.x, data.second.x, 1e-12);
        EXPECT_NEAR(k.second.y, data.second.y, 1e-12);
        EXPECT_EQ(k.type, data.type);
        EXPECT_EQ(k.type != LINE_TYPE_SEGMENT ? 1 : 0, is_smartline(line));
    }
    // A rotation number that is not defined makes the image undefined.
    FigureObject *undefined_angle = number(90, UNIT_CLASS_DEGREE, NUMBER_INDETERMINATE);
    FigureObject *parents[3] = {ab, a, undefined_angle};
    EXPECT_EQ(0, is_object_defined(create_built_line(list, BUILD_LINE_BUILT_ROTATE, parents, 3)));
}

// A dilation by 0 gathers both points of the image at the centre: the
// segment is a point and stays defined, a line or ray has no direction and is
// undefined until the ratio moves off 0.
TEST_F(LinesTest, LinesDilatedByZeroAreUndefined) {
    FigureObject *a = point(1, 0), *b = point(3, 1), *o = point(0, 0);
    FigureObject *ratio = number(0);
    FigureObject *sources[3] = {create_line_by_two_points(list, a, b), create_ray_by_two_points(list, a, b),
                                create_segment(list, a, b)};
    FigureObject *images[3];
    for (int i = 0; i < 3; ++i) {
        FigureObject *parents[3] = {sources[i], o, ratio};
        images[i] = create_built_line(list, BUILD_LINE_BUILT_DILATE, parents, 3);
        ASSERT_NE(nullptr, images[i]);
    }
    EXPECT_EQ(0, is_object_defined(images[0]));
    EXPECT_EQ(0, is_object_defined(images[1]));
    ASSERT_EQ(1, is_object_defined(images[2]));
    EXPECT_EQ(0, get_line_data(images[2])->first.x);
    EXPECT_EQ(0, get_line_data(images[2])->second.y);

    NumberValue half = {0.5, NUMBER_DEFINED, UNIT_CLASS_LENGTH_TIME, 0, 0, 0, 0};
    ASSERT_EQ(1, store_free_number_value(ratio, &half));
    invalidate_dependants(ratio);
    for (FigureObject *image : images) {
        ASSERT_EQ(1, is_object_defined(image));
        EXPECT_DOUBLE_EQ(1.5, get_line_data(image)->second.x);
    }
}

// Lines built on points far out: a parent line whose points lie 1e160 apart
// still has a unit direction (the squares of its length overflow, not its
// length), while a line whose unit step from its first point is lost in the
// rounding of that point passes through one point and has no direction.
TEST_F(LinesTest, LinesFromFarPointsKeepTheirDirectionOrAreUndefined) {
    const double far = 1e160, half = sqrt(0.5);
    FigureObject *a = point(0, 0), *b = point(far, far), *m = point(5, 5);
    FigureObject *long_line = create_line_by_two_points(list, a, b);
    FigureObject *far_m = point(1e17, 1e17);
    FigureObject *unit_line = create_line_by_two_points(list, a, point(1, 1));
    FigureObject *long_direction = create_line_by_point_and_direction(list, m);
    FigureObject *far_direction = create_ray_by_point_and_direction(list, far_m);
    Point2D huge = {1e200, -1e200}, slanted = {3, 4};
    ASSERT_EQ(1, change_line_direction(long_direction, &huge));
    ASSERT_EQ(1, change_line_direction(far_direction, &slanted));
    auto built = [&](int code, std::vector<FigureObject *> parents) {
        return create_built_line(list, code, parents.data(), (int)parents.size());
    };
    const double c = cos(M_PI / 8), s = sin(M_PI / 8);
    struct Case {
        const char *name;
        FigureObject *line;
        int defined;
        Point2D second;
    } cases[] = {
        {"parallel to a long line", built(BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT, {long_line, m}), 1,
         {5 + half, 5 + half}},
        {"perpendicular to a long line", built(BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT, {long_line, m}),
         1, {5 - half, 5 + half}},
        {"angle bisector of long sides", built(BUILD_LINE_BUILT_ANGLE_BISECTOR, {b, a, point(far, 0)}), 1, {c, s}},
        {"line along a huge direction", long_direction, 1, {5 + half, 5 - half}},
        {"bisector whose unit step is lost", built(BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_TWO_POINTS, {a, b}),
         0, {0, 0}},
        {"parallel through a far point", built(BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT, {unit_line, far_m}), 0,
         {0, 0}},
        {"ray by direction from a far point", far_direction, 0, {0, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(nullptr, k.line);
        ASSERT_EQ(k.defined, is_object_defined(k.line));
        if (!k.defined) continue;
        const LineData *data = get_line_data(k.line);
        EXPECT_NEAR(k.second.x, data->second.x, 1e-12);
        EXPECT_NEAR(k.second.y, data->second.y, 1e-12);
    }
}

TEST_F(LinesTest, ParentChecks) {
    FigureObject *a = point(0, 0), *b = point(1, 0);
    FigureObject *line = create_line_by_two_points(list, a, b), *segment = create_segment(list, a, b);
    FigureObject *n = number(2);
    struct Case {
        const char *name;
        int kind, code;
        std::vector<FigureObject *> parents;
        int accepted;
    } cases[] = {
        {"two different points", KIND_LINE_BY_TWO_POINTS, 0, {a, b}, 1},
        {"the same point twice", KIND_LINE_SEGMENT_BY_TWO_POINTS, 0, {a, a}, 0},
        {"a line for a point", KIND_LINE_RAY_BY_TWO_POINTS, 0, {a, line}, 0},
        {"direction from a point", KIND_LINE_BY_POINT_AND_DIRECTION, 0, {a}, 1},
        {"edge of a point", KIND_LINE_EDGE_OF_POLYGON, 0, {a}, 0},
        {"perpendicular", KIND_LINE_BUILT, 11, {line, a}, 1},
        {"perpendicular with the point first", KIND_LINE_BUILT, 11, {a, line}, 0},
        {"bisector of a line", KIND_LINE_BUILT, 14, {line}, 0},
        {"bisector of a segment", KIND_LINE_BUILT, 14, {segment}, 1},
        {"angle bisector with a repeated point", KIND_LINE_BUILT, 15, {a, b, a}, 0},
        {"axial symmetry in itself", KIND_LINE_BUILT, 17, {line, line}, 0},
        {"rotation", KIND_LINE_BUILT, 20, {line, a, n}, 1},
        {"rotation by a point", KIND_LINE_BUILT, 20, {line, a, b}, 0},
        {"unknown build code", KIND_LINE_BUILT, 22, {line, a}, 0},
        {"not a straight kind", KIND_CIRCLE_BY_CENTER_AND_POINT, 0, {a, b}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.accepted, check_line_parents(k.parents.data(), (int)k.parents.size(), k.kind, k.code));
    }
    EXPECT_EQ(0, check_line_parents(nullptr, 2, KIND_LINE_BY_TWO_POINTS, 0));
    FigureObject *pair[2] = {a, b};
    EXPECT_EQ(0, check_line_parents(pair, 0, KIND_LINE_BY_TWO_POINTS, 0));
}

TEST_F(LinesTest, SmartLineIsDrawnOverTheStretchItsPointsUse) {
    FigureObject *a = point(0, 0), *b = point(2, 0);
    FigureObject *line = create_line_by_two_points(list, a, b);
    ASSERT_EQ(1, is_smartline(line));
    std::vector<Point2D> ends = drawn(line);
    ASSERT_EQ(2u, ends.size());
    EXPECT_DOUBLE_EQ(-1.5, ends[0].x);
    EXPECT_DOUBLE_EQ(3.5, ends[1].x);

    // A point on the line 4 units before A moves the drawn start to 5.5 units
    // before A; moving the point moves the drawn start with it.
    FigureObject *on = create_point_on_object(list, line);
    move(on, -4, 1);
    ends = drawn(line);
    EXPECT_DOUBLE_EQ(-5.5, ends[0].x);
    EXPECT_DOUBLE_EQ(3.5, ends[1].x);
    move(on, 6, 0);
    ends = drawn(line);
    EXPECT_DOUBLE_EQ(-1.5, ends[0].x);
    EXPECT_DOUBLE_EQ(7.5, ends[1].x);

    // Moving a defining point moves the stretch: the point on the line keeps
    // its parameter 3 and now stands at x = 3.
    move(b, 1, 0);
    ends = drawn(line);
    EXPECT_DOUBLE_EQ(-1.5, ends[0].x);
    EXPECT_DOUBLE_EQ(4.5, ends[1].x);

    // Switched off, the line is clipped to the view.
    ASSERT_EQ(1, store_smart_line_flag(line, 0));
    ends = drawn(line);
    ASSERT_EQ(2u, ends.size());
    EXPECT_DOUBLE_EQ(-50, ends[0].x);
    EXPECT_DOUBLE_EQ(50, ends[1].x);
}

// A line or ray through points far out (its stretch reaching them) that
// passes through the view is drawn where it runs there, and picked there:
// the stretch's crossings with the view were worked out from ends so far out
// that rounding lost the view's size, and such a line through the middle of
// the page was drawn nowhere while a pick found it elsewhere.
TEST_F(LinesTest, SmartLinesThroughFarPointsAreDrawnAndPickedWhereTheyRun) {
    struct Case {
        const char *name;
        Point2D a, b;
        bool ray;
        Point2D first, last;  // drawn ends in the 100-unit view, along A to B
    } cases[] = {
        {"line along y = x / 2", {-1e18, -5e17}, {1e18, 5e17}, false, {-50, -25}, {50, 25}},
        {"line along y = -x", {1e300, -1e300}, {-1e300, 1e300}, false, {50, -50}, {-50, 50}},
        {"ray from the middle", {0, 0}, {1e17, 1e17}, true, {0, 0}, {50, 50}},
        {"ray from far out", {-1e17, 3e17}, {1e17, -3e17}, true, {-50.0 / 3, 50}, {50.0 / 3, -50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *a = point(c.a.x, c.a.y), *b = point(c.b.x, c.b.y);
        FigureObject *line = c.ray ? create_ray_by_two_points(list, a, b) : create_line_by_two_points(list, a, b);
        ASSERT_EQ(1, is_smartline(line));
        std::vector<Point2D> ends = drawn(line);
        EXPECT_EQ(2u, ends.size());
        if (ends.size() != 2) continue;
        EXPECT_NEAR(c.first.x, ends[0].x, 1e-9);
        EXPECT_NEAR(c.first.y, ends[0].y, 1e-9);
        EXPECT_NEAR(c.last.x, ends[1].x, 1e-9);
        EXPECT_NEAR(c.last.y, ends[1].y, 1e-9);
        // Picked on its middle, not a little beside it.
        const Point2D middle = {(c.first.x + c.last.x) / 2, (c.first.y + c.last.y) / 2};
        Box2D on = {middle.x - 0.1, middle.y - 0.1, middle.x + 0.1, middle.y + 0.1};
        Box2D beside = {middle.x + 1.9, middle.y - 0.1, middle.x + 2.1, middle.y + 0.1};
        PickPart part;
        EXPECT_EQ(1, pick_line_part(line, &on, &part));
        EXPECT_EQ(0, pick_line_part(line, &beside, &part));
    }
}

TEST_F(LinesTest, SmartLinesFollowPerpendicularsAndParallels) {
    FigureObject *a = point(0, 0), *b = point(2, 0);
    FigureObject *line = create_line_by_two_points(list, a, b);
    FigureObject *foot_side = point(5, 3);
    FigureObject *perpendicular = create_perpendicular_line(list, line, foot_side);
    // The perpendicular reaches its foot on the line; the line reaches the foot.
    std::vector<Point2D> ends = drawn(perpendicular);
    ASSERT_EQ(2u, ends.size());
    EXPECT_DOUBLE_EQ(-1.5, ends[0].y);
    EXPECT_DOUBLE_EQ(4.5, ends[1].y);
    ends = drawn(line);
    EXPECT_DOUBLE_EQ(-1.5, ends[0].x);
    EXPECT_DOUBLE_EQ(6.5, ends[1].x);

    // A parallel covers the projections of the other line's drawn stretch.
    FigureObject *on = create_point_on_object(list, line);
    move(on, -4, 0);
    FigureObject *parallel = create_parallel_line(list, line, point(0, 1));
    ends = drawn(parallel);
    ASSERT_EQ(2u, ends.size());
    EXPECT_DOUBLE_EQ(-5.5, ends[0].x);
    EXPECT_DOUBLE_EQ(6.5, ends[1].x);
}

TEST_F(LinesTest, SmartLineImagesCoverTheImageOfTheSourceStretch) {
    // The source is drawn over x in [-4, 2] (its points and a point on it),
    // plus the margin; each image is drawn over the image of that stretch.
    FigureObject *a = point(0, 0), *b = point(2, 0);
    FigureObject *ab = create_line_by_two_points(list, a, b);
    move(create_point_on_object(list, ab), -4, 0);
    FigureObject *o = point(1, 1);
    FigureObject *axis = create_line_by_two_points(list, point(5, 0), point(5, 1));
    FigureObject *shift = create_vector_by_two_points(list, point(0, 0), point(3, 4));
    struct Case {
        const char *name;
        int code;
        std::vector<FigureObject *> operands;
        Point2D from, to;   // the images of (-4, 0) and (2, 0)
    } cases[] = {
        {"central symmetry", BUILD_LINE_BUILT_CENTRAL_SYMETRY, {o}, {6, 2}, {0, 2}},
        {"axial symmetry", BUILD_LINE_BUILT_AXIAL_SYMETRY, {axis}, {14, 0}, {8, 0}},
        {"translation by a vector", BUILD_LINE_BUILT_TRANSLATE_BY_VECTOR, {shift}, {-1, 4}, {5, 4}},
        {"translation by two points", BUILD_LINE_BUILT_TRANSLATE_BY_TWO_POINTS, {a, o}, {-3, 1}, {3, 1}},
        {"rotation", BUILD_LINE_BUILT_ROTATE, {a, number(90, UNIT_CLASS_DEGREE)}, {0, -4}, {0, 2}},
        {"dilation", BUILD_LINE_BUILT_DILATE, {a, number(-2)}, {8, 0}, {-4, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<FigureObject *> parents = {ab};
        parents.insert(parents.end(), k.operands.begin(), k.operands.end());
        FigureObject *image = create_built_line(list, k.code, parents.data(), (int)parents.size());
        ASSERT_NE(nullptr, image);
        std::vector<Point2D> ends = drawn(image);
        ASSERT_EQ(2u, ends.size());
        double dx = k.to.x - k.from.x, dy = k.to.y - k.from.y, d = sqrt(dx * dx + dy * dy);
        Point2D expected[2] = {{k.from.x - 1.5 * dx / d, k.from.y - 1.5 * dy / d},
                               {k.to.x + 1.5 * dx / d, k.to.y + 1.5 * dy / d}};
        // The drawn ends come in the image's own direction.
        int swap = fabs(ends[0].x - expected[0].x) + fabs(ends[0].y - expected[0].y) > 1e-9;
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(expected[i].x, ends[swap ? 1 - i : i].x, 1e-9) << "end " << i;
            EXPECT_NEAR(expected[i].y, ends[swap ? 1 - i : i].y, 1e-9) << "end " << i;
        }
    }
}

TEST_F(LinesTest, HandlesAndDragging) {
    FigureObject *a = point(0, 0), *b = point(2, 0);
    FigureObject *line = create_line_by_two_points(list, a, b);
    FigureObject *ray = create_ray_by_two_points(list, a, b);
    FigureObject *segment = create_segment(list, a, b);
    Point2D handle = {9, 9};
    ASSERT_EQ(1, query_smartline_extremity(line, &handle, 1));
    EXPECT_DOUBLE_EQ(-1.5, handle.x);
    ASSERT_EQ(1, query_smartline_extremity(ray, &handle, 2));
    EXPECT_DOUBLE_EQ(3.5, handle.x);
    // A ray has no start handle; a segment can never be smart.
    handle = {9, 9};
    EXPECT_EQ(0, query_smartline_extremity(ray, &handle, 1));
    EXPECT_EQ(0, handle.x);
    EXPECT_EQ(0, handle.y);
    EXPECT_EQ(0, store_smart_line_flag(segment, 1));
    EXPECT_EQ(0, is_smartline(segment));

    // Dragging the end handle outward widens the line; dragging it behind the
    // first point resets the minimum to the reach of the points (B at 2).
    Point2D far = {10, 3}, behind = {-3, 0};
    EXPECT_EQ(1, extend_smartline_to_point(line, &far, 2));
    ASSERT_EQ(1, query_smartline_extremity(line, &handle, 2));
    EXPECT_DOUBLE_EQ(11.5, handle.x);
    EXPECT_EQ(1, extend_smartline_to_point(line, &behind, 2));
    EXPECT_DOUBLE_EQ(2, get_line_data(line)->end_minimum);
    EXPECT_EQ(1, extend_smartline_to_point(line, &behind, 1));
    ASSERT_EQ(1, query_smartline_extremity(line, &handle, 1));
    EXPECT_DOUBLE_EQ(-4.5, handle.x);
    EXPECT_EQ(0, extend_smartline_to_point(ray, &behind, 1));

    // The stored attribute: negative minimums are read as 0.
    ASSERT_EQ(1, store_smart_line_settings(1, -3, 0, 4, 0, line));
    ASSERT_EQ(1, query_smartline_extremity(line, &handle, 1));
    EXPECT_DOUBLE_EQ(-1.5, handle.x);
    ASSERT_EQ(1, query_smartline_extremity(line, &handle, 2));
    EXPECT_DOUBLE_EQ(5.5, handle.x);
    EXPECT_EQ(1, store_smart_line_settings(1, 3, 1, 4, 1, segment));
    EXPECT_EQ(0, get_line_data(segment)->smart);
}

TEST_F(LinesTest, PartPicksAndDistances) {
    FigureObject *a = point(0, 0), *b = point(2, 0);
    FigureObject *line = create_line_by_two_points(list, a, b);
    FigureObject *ray = create_ray_by_two_points(list, a, b);
    FigureObject *segment = create_segment(list, a, b);
    for (FigureObject *object : {line, ray, segment}) evaluate_object(object);
    auto around = [](double x, double y) { return Box2D{x - 0.1, y - 0.1, x + 0.1, y + 0.1}; };
    struct Case {
        const char *name;
        FigureObject *object;
        Box2D box;
        int code, index;
    } cases[] = {
        {"line start handle", line, around(-1.5, 0), PART_LINE_HANDLE, 1},
        {"line end handle", line, around(3.5, 0), PART_LINE_HANDLE, 2},
        {"line body", line, around(1, 0), PART_LINE_BODY, 0},
        {"line defining point is body", line, around(0, 0), PART_LINE_BODY, 0},
        {"ray origin", ray, around(0, 0), PART_LINE_END, 0},
        {"ray end handle", ray, around(3.5, 0), PART_LINE_HANDLE, 2},
        {"nothing of the ray behind its origin", ray, around(-1, 0), PART_NONE, 0},
        {"segment second end", segment, around(2, 0), PART_LINE_END, 1},
        {"nothing beyond the segment", segment, around(3.5, 0), PART_NONE, 0},
        {"away from the line", line, around(1, 1), PART_NONE, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        PickPart part = {9, 9, 9};
        EXPECT_EQ(k.code ? 1 : 0, pick_object_part(&k.box, &part, k.object));
        EXPECT_EQ(k.code, part.code);
        EXPECT_EQ(k.index, part.index);
        EXPECT_EQ(0, part.extra);
    }

    Point2D from = {-3, 4};
    double d = -1;
    ASSERT_EQ(1, compute_object_distance(&from, line, &d));
    EXPECT_DOUBLE_EQ(4, d);
    ASSERT_EQ(1, compute_object_distance(&from, segment, &d));
    EXPECT_DOUBLE_EQ(5, d);
    // Without distinct points a line has no distance.
    FigureObject *direction_line = create_line_by_point_and_direction(list, a);
    get_line_data(direction_line)->second = get_line_data(direction_line)->first;
    EXPECT_EQ(0, compute_line_distance(direction_line, &from, &d));
    EXPECT_EQ(0, d);
}

TEST_F(LinesTest, PointsOnStraightObjectsAndTheirEnds) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    FigureObject *segment = create_segment(list, a, b);
    FigureObject *ray = create_ray_by_two_points(list, a, b);
    FigureObject *line = create_line_by_two_points(list, a, b);
    struct Case {
        const char *name;
        FigureObject *support;
        Point2D target;
        double x;
    } cases[] = {
        {"on the segment", segment, {1, 3}, 1},
        {"beyond the segment's end", segment, {9, 1}, 4},
        {"behind the ray's origin", ray, {-5, 0}, 0},
        {"anywhere on the line", line, {-5, 2}, -5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *on = create_point_on_object(list, k.support);
        ASSERT_EQ(1, change_point_position(on, &k.target));
        Point2D at, tangent;
        ASSERT_EQ(1, query_point_position(on, &at));
        EXPECT_DOUBLE_EQ(k.x, at.x);
        EXPECT_DOUBLE_EQ(0, at.y);
        ASSERT_EQ(1, query_point_on_tangent(on, &tangent));
        EXPECT_DOUBLE_EQ(1, tangent.x);
    }
    // The far end of an edge-like line is its own vertex point.
    FigureObject *edge_end = create_figure_object(list, KIND_POINT_VERTEX_OF_LINE,
                                                  sizeof(FigureObject) + sizeof(VertexPointData), 1, &line);
    store_point_vertex_index(edge_end, 1);
    Point2D at;
    ASSERT_EQ(1, query_point_position(edge_end, &at));
    EXPECT_EQ(4, at.x);
    store_point_vertex_index(edge_end, 2);
    invalidate_dependants(edge_end);
    EXPECT_EQ(0, is_object_defined(edge_end));
}

}  // namespace
