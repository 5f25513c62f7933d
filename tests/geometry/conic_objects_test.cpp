// Conic objects: evaluation and shape code per kind, parent checks and
// undefined cases, the transformed conics, the builders, points on conics,
// the drawing shape, the payload copy, and the rectangle test and distance
// through the kind rows.
#include "core/geometry/conic_objects.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/render/object_drawing.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/render/figure_renderer.h"
#include "core/graph/object_lists.h"

#include "support/conic_fixtures.h"
#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <vector>

namespace {

// Tests conic objects built from free points: their shape codes, parent checks and undefined
// cases, the transformed images, the builders, points on conics, clipping for drawing, payload
// copies and trace drawing. Each test gets a fresh object list from SetUp, and all helpers create
// their objects in it. The tests build points, construct conics from them, then move the points
// with change_point_position and read the results back, because dependent conics are evaluated
// again after a move. TearDown turns off allocation-failure injection before freeing the list, so
// everything a test creates is released there.
class ConicObjectsTest : public ::testing::Test {
protected:
    // Every helper below passes `list`, so none of them may run before SetUp has created it.
    void SetUp() override { list = create_object_list(); }
    // The countdown is set to -1 first, which is the value the tests use to switch failure
    // injection off, so freeing the list cannot hit an injected failure.
    void TearDown() override {
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
    }
    // A free point owned by the fixture's list; its dependants are rebuilt when it is moved.
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    FigureObject *point(Point2D p) { return create_free_point(list, p.x, p.y); }
    // Defaults give a defined length-class number; the tests pass NUMBER_INDETERMINATE to get one
    // the images must wait for.
    FigureObject *number(double value, int unit_class = UNIT_CLASS_LENGTH_TIME, int state = NUMBER_DEFINED) {
        return make_test_number(list, value, unit_class, state);
    }
    // Five free points of the curve at the parameters.
    FigureObject *conic_on(std::function<Point2D(double)> curve, const double (&at)[5]) {
        // The five-point builder takes exactly five parents, so the points are kept in a fixed
        // array in parameter order.
        FigureObject *p[5];
        for (int i = 0; i < 5; ++i) p[i] = point(curve(at[i]));
        return create_conic_by_five_points(list, p[0], p[1], p[2], p[3], p[4]);
    }
    // ASSERT inside a void helper ends only this helper, so a refused move is reported but the
    // calling test goes on.
    static void move(FigureObject *p, double x, double y) {
        Point2D at = {x, y};
        ASSERT_EQ(1, change_point_position(p, &at));
    }
    // Dereferences the record pointer unchecked. Undefined conics still carry a record whose type
    // is CONIC_UNDEFINED, which the tests read.
    static const ConicRecord &record(FigureObject *conic) { return *get_conic_data(conic)->record; }
    static int shape(FigureObject *conic) {
        // -1 stays only if query_conic_type writes nothing; for undefined conics the tests expect
        // it to write 0.
        int code = -1;
        query_conic_type(conic, &code);
        return code;
    }
    // The builders are checked against this count before and after, to show that a refused or
    // repeated build adds no object.
    int object_count() { return list->count; }
    ObjectList *list = nullptr;
};

// x²/4 + y² = 1 turned by `turn` about (1, −0.5) and shifted there.
std::function<Point2D(double)> ellipse_curve(double ax, double ay, double turn) {
    // The lambda captures the axes and angle by value, so it outlives the call. With ax = 2, ay =
    // 1, turn = 0 and u = 0, x = 2 and y = 0 give (3, −0.5).
    return [=](double u) {
        double x = ax * cos(u), y = ay * sin(u);
        // Rotates the axis-aligned point by `turn`, then shifts it by (1, −0.5).
        return Point2D{1 + x * cos(turn) - y * sin(turn), -0.5 + x * sin(turn) + y * cos(turn)};
    };
}

// Five distinct angles in (0, 2π). A line meets a nondegenerate conic in at most two points, so no
// three of the resulting points are collinear and the five-point builder gets a proper ellipse.
const double kFive[5] = {0.1, 1.3, 2.2, 3.9, 5.1};

// The largest residual of a conic's equation over points of another conic.
double worst_residual_on(const ConicRecord &equation, const ConicRecord &curve) {
    // Starts at 0, so a curve with no defined sample yields 0 rather than failing.
    double worst = 0;
    // 25 parameter samples, −3 to 3 in steps of 0.25; samples where conic_point_at_parameter does
    // not return 1 are skipped.
    for (double t = -3; t <= 3; t += 0.25) {
        Point2D p;
        if (conic_point_at_parameter(&curve, &p, t) == 1) worst = fmax(worst, residual(equation, p));
    }
    return worst;
}

}  // namespace

TEST_F(ConicObjectsTest, ShapeCodeOfEachCurve) {
    // A 30° turn, so the rotated circle and rotated ellipse have a nonzero xy term.
    const double turn = PI / 6;
    struct Case {
        const char *name;
        std::vector<Point2D> points;  // five points, or foci and a point (3), or focus and vertex (2)
        int kind;
        int shape;
    } cases[] = {
        {"circle", {}, KIND_CONIC_BY_FIVE_POINTS, CONIC_SHAPE_CIRCLE},
        {"rotated circle", {}, KIND_CONIC_BY_FIVE_POINTS, CONIC_SHAPE_CIRCLE},
        {"axis-parallel ellipse by foci", {{-1, 2}, {3, 2}, {1, 4}}, KIND_CONIC_ELLIPSIS_FFP, CONIC_SHAPE_ELLIPSE},
        {"axis-parallel ellipse", {}, KIND_CONIC_BY_FIVE_POINTS, CONIC_SHAPE_ELLIPSE},
        {"rotated ellipse", {}, KIND_CONIC_BY_FIVE_POINTS, CONIC_SHAPE_ELLIPSE},
        {"hyperbola", {{-2, 0}, {2, 0}, {1.5, 3}}, KIND_CONIC_HYPERBOLA_FFP, CONIC_SHAPE_HYPERBOLA},
        {"parabola", {{0, 1}, {0, 0}}, KIND_CONIC_PARABOLA_FP, CONIC_SHAPE_PARABOLA},
        {"one line of a parallel pair", {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {3, 4}}, KIND_CONIC_BY_FIVE_POINTS,
         CONIC_SHAPE_ONE_LINE},
        {"two lines", {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 0.5}}, KIND_CONIC_BY_FIVE_POINTS,
         CONIC_SHAPE_TWO_LINES},
    };
    // Aligned with the first five cases. The empty function at index 2 leaves the foci case with
    // its listed points; the circles use equal axes of 2.
    const std::function<Point2D(double)> curves[] = {ellipse_curve(2, 2, 0), ellipse_curve(2, 2, turn), {},
                                                     ellipse_curve(2, 1, 0), ellipse_curve(2, 1, turn)};
    // The `if` skips the empty function, so only cases 0, 1, 3 and 4 get the five curve points.
    for (int c = 0; c < 5; ++c)
        if (curves[c])
            for (double u : kFive) cases[c].points.push_back(curves[c](u));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FigureObject *> p;
        for (const Point2D &at : c.points) p.push_back(point(at));
        FigureObject *conic = nullptr;
        // The default branch covers the parabola: p[0] is the focus and p[1] the vertex.
        switch (c.kind) {
        case KIND_CONIC_BY_FIVE_POINTS: conic = create_conic_by_five_points(list, p[0], p[1], p[2], p[3], p[4]); break;
        case KIND_CONIC_ELLIPSIS_FFP: conic = create_ellipse_by_foci(list, p[0], p[1], p[2]); break;
        case KIND_CONIC_HYPERBOLA_FFP: conic = create_hyperbola_by_foci(list, p[0], p[1], p[2]); break;
        default: conic = create_parabola_by_focus_and_vertex(list, p[0], p[1]); break;
        }
        ASSERT_NE(nullptr, conic);
        EXPECT_EQ(c.kind, get_object_kind(conic));
        ASSERT_EQ(1, is_object_defined(conic));
        // The answer of query_conic_type and the shape field stored in the payload must agree.
        EXPECT_EQ(c.shape, shape(conic));
        EXPECT_EQ(c.shape, get_conic_data(conic)->shape);
    }
    // The focal constructions pass through their point.
    FigureObject *f1 = point(-1, 2), *f2 = point(3, 2), *on = point(1, 4);
    FigureObject *ellipse = create_ellipse_by_foci(list, f1, f2, on);
    ASSERT_EQ(1, is_object_defined(ellipse));
    // The record's equation vanishes at the given point, so the focal construction passes through
    // it.
    EXPECT_LT(residual(record(ellipse), {1, 4}), 1e-12);
}

// Dragging the defining points of a conic far across the page keeps its
// shape code: a circle stays a circle, a parabola a parabola.
TEST_F(ConicObjectsTest, ShapeCodeStaysWhenTheConicIsMovedFar) {
    struct Case {
        const char *name;
        std::vector<Point2D> points;
        int kind;
        int shape;
    } cases[] = {
        {"circle", {}, KIND_CONIC_BY_FIVE_POINTS, CONIC_SHAPE_CIRCLE},
        {"rotated ellipse", {}, KIND_CONIC_BY_FIVE_POINTS, CONIC_SHAPE_ELLIPSE},
        {"axis-parallel ellipse by foci", {{-1, 2}, {3, 2}, {1, 4}}, KIND_CONIC_ELLIPSIS_FFP, CONIC_SHAPE_ELLIPSE},
        {"hyperbola by foci", {{-2, 0}, {2, 0}, {1.5, 3}}, KIND_CONIC_HYPERBOLA_FFP, CONIC_SHAPE_HYPERBOLA},
        {"parabola by focus and vertex", {{0.5, 1}, {0, 0}}, KIND_CONIC_PARABOLA_FP, CONIC_SHAPE_PARABOLA},
        {"parabola by five points", {{1, 1}, {0, 0}, {-1, 1}, {2, 4}, {-2, 4}}, KIND_CONIC_BY_FIVE_POINTS,
         CONIC_SHAPE_PARABOLA},
        {"two lines", {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 0.5}}, KIND_CONIC_BY_FIVE_POINTS,
         CONIC_SHAPE_TWO_LINES},
        {"one line of a parallel pair", {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {3, 4}}, KIND_CONIC_BY_FIVE_POINTS,
         CONIC_SHAPE_ONE_LINE},
    };
    // Fills the two empty cases: a circle of radius 2 and a 30°-turned 2-by-1 ellipse.
    for (double u : kFive) {
        cases[0].points.push_back(ellipse_curve(2, 2, 0)(u));
        cases[1].points.push_back(ellipse_curve(2, 1, PI / 6)(u));
    }
    // Offsets of up to 3000 test that the shape code holds far from the origin, where the
    // coordinates are much larger than the curve.
    const Point2D shifts[] = {{250, -180}, {-700, 420}, {3000, 2000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FigureObject *> p;
        for (const Point2D &at : c.points) p.push_back(point(at));
        FigureObject *conic = nullptr;
        switch (c.kind) {
        case KIND_CONIC_BY_FIVE_POINTS: conic = create_conic_by_five_points(list, p[0], p[1], p[2], p[3], p[4]); break;
        case KIND_CONIC_ELLIPSIS_FFP: conic = create_ellipse_by_foci(list, p[0], p[1], p[2]); break;
        case KIND_CONIC_HYPERBOLA_FFP: conic = create_hyperbola_by_foci(list, p[0], p[1], p[2]); break;
        default: conic = create_parabola_by_focus_and_vertex(list, p[0], p[1]); break;
        }
        ASSERT_NE(nullptr, conic);
        ASSERT_EQ(1, is_object_defined(conic));
        ASSERT_EQ(c.shape, shape(conic));
        for (const Point2D &d : shifts) {
            SCOPED_TRACE(testing::Message() << "moved by " << d.x << ", " << d.y);
            // Every offset is taken from the original points, not added to the last one, so each
            // shift is a pure translation of the first conic.
            for (size_t i = 0; i < p.size(); ++i) move(p[i], c.points[i].x + d.x, c.points[i].y + d.y);
            EXPECT_EQ(1, is_object_defined(conic));
            EXPECT_EQ(c.shape, shape(conic));
        }
        // And back again.
        for (size_t i = 0; i < p.size(); ++i) move(p[i], c.points[i].x, c.points[i].y);
        EXPECT_EQ(c.shape, shape(conic));
    }
}

TEST_F(ConicObjectsTest, RefusedParentsAndUndefinedConics) {
    // Five points in general position, plus a number to put where a point is expected.
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(1, 3), *d = point(2, 5), *e = point(5, 2);
    FigureObject *n = number(2);
    // Parent checks: counts, families and repeated parents.
    const struct {
        const char *name;
        std::vector<FigureObject *> parents;
        int kind;
    } refused[] = {
        {"five points, one twice", {a, b, c, d, a}, KIND_CONIC_BY_FIVE_POINTS},
        {"four points", {a, b, c, d}, KIND_CONIC_BY_FIVE_POINTS},
        {"a number among the points", {a, b, c, d, n}, KIND_CONIC_BY_FIVE_POINTS},
        {"ellipse with one focus twice", {a, a, c}, KIND_CONIC_ELLIPSIS_FFP},
        {"hyperbola with the point on a focus", {a, b, b}, KIND_CONIC_HYPERBOLA_FFP},
        {"parabola with focus and vertex one object", {a, a}, KIND_CONIC_PARABOLA_FP},
        {"parabola of a number", {a, n}, KIND_CONIC_PARABOLA_FP},
    };
    // Only the parents are checked here; check_conic_parents returns 0 for each refused set before
    // any object is made.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(0, check_conic_parents(r.parents.data(), (int)r.parents.size(), r.kind, 0));
    }
    // Refused builds, a null parent and a null list must all return null and leave the object
    // count unchanged.
    int before = object_count();
    EXPECT_EQ(nullptr, create_conic_by_five_points(list, a, b, c, d, a));
    EXPECT_EQ(nullptr, create_ellipse_by_foci(list, a, a, c));
    EXPECT_EQ(nullptr, create_parabola_by_focus_and_vertex(list, a, a));
    EXPECT_EQ(nullptr, create_conic_by_five_points(list, a, b, c, d, nullptr));
    EXPECT_EQ(nullptr, create_conic_by_five_points(nullptr, a, b, c, d, e));
    EXPECT_EQ(before, object_count());
    // A null parent array is refused, even though the count says five.
    EXPECT_EQ(0, check_conic_parents(nullptr, 5, KIND_CONIC_BY_FIVE_POINTS, 0));

    // Accepted parents whose positions give no conic: undefined, record empty.
    const struct {
        const char *name;
        std::vector<Point2D> points;
        int kind;
    } undefined[] = {
        {"four of five points on one line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 1}}, KIND_CONIC_BY_FIVE_POINTS},
        {"ellipse point between the foci", {{0, 0}, {4, 0}, {1, 0}}, KIND_CONIC_ELLIPSIS_FFP},
        {"hyperbola point as far from both foci", {{0, 0}, {4, 0}, {2, 3}}, KIND_CONIC_HYPERBOLA_FFP},
        {"hyperbola point on the focal line outside", {{0, 0}, {4, 0}, {6, 0}}, KIND_CONIC_HYPERBOLA_FFP},
        {"hyperbola point beyond the first focus", {{0, 0}, {4, 0}, {-3, 0}}, KIND_CONIC_HYPERBOLA_FFP},
    };
    for (const auto &u : undefined) {
        SCOPED_TRACE(u.name);
        std::vector<FigureObject *> p;
        for (const Point2D &at : u.points) p.push_back(point(at));
        // The parents are accepted, so an object is made; only its evaluation fails.
        FigureObject *conic = u.kind == KIND_CONIC_BY_FIVE_POINTS
                                  ? create_conic_by_five_points(list, p[0], p[1], p[2], p[3], p[4])
                                  : u.kind == KIND_CONIC_ELLIPSIS_FFP ? create_ellipse_by_foci(list, p[0], p[1], p[2])
                                                                     : create_hyperbola_by_foci(list, p[0], p[1], p[2]);
        ASSERT_NE(nullptr, conic);
        EXPECT_EQ(0, is_object_defined(conic));
        EXPECT_EQ(CONIC_UNDEFINED, record(conic).type);
        EXPECT_EQ(CONIC_SHAPE_NONE, get_conic_data(conic)->shape);
        // 7 is a marker: the query must both return 0 and overwrite it with 0.
        int code = 7;
        EXPECT_EQ(0, query_conic_type(conic, &code));
        EXPECT_EQ(0, code);
        // Moving a point off the line makes it a conic again.
        move(p[p.size() == 5 ? 3 : 2], 1.5, 2.5);
        EXPECT_EQ(1, is_object_defined(conic));
    }
}

TEST_F(ConicObjectsTest, TransformedConicsOnOneFixture) {
    FigureObject *p[5];
    // Source: a 2-by-1 ellipse turned by 0.4 rad, through five distinct points.
    for (int i = 0; i < 5; ++i) p[i] = point(ellipse_curve(2, 1, 0.4)(kFive[i]));
    FigureObject *source = create_conic_by_five_points(list, p[0], p[1], p[2], p[3], p[4]);
    // Centre (3, 1); `other` lies at (−4, +1) from it, which is the translation vector and the
    // axis direction used below.
    FigureObject *centre = point(3, 1), *other = point(-1, 2);
    FigureObject *axis = create_line_by_two_points(list, centre, other);
    FigureObject *degrees = number(90, UNIT_CLASS_DEGREE), *radians = number(PI / 2, UNIT_CLASS_RADIAN);
    // `pending` is an indeterminate number, so the dilation built from it starts undefined.
    FigureObject *minus_one = number(-1), *pending = number(2, UNIT_CLASS_LENGTH_TIME, NUMBER_INDETERMINATE);
    // Builds through the generic worker and checks that it stores the requested build code.
    auto built = [&](int code, std::vector<FigureObject *> parents) {
        FigureObject *conic = create_built_conic(list, code, parents.data(), (int)parents.size());
        EXPECT_NE(nullptr, conic) << "code " << code;
        EXPECT_EQ(code, get_object_build_code(conic));
        return conic;
    };
    FigureObject *symmetric = built(BUILD_CONIC_BUILT_CENTRAL_SYMETRY, {source, centre});
    FigureObject *mirrored = built(BUILD_CONIC_BUILT_AXIAL_SYMETRY, {source, axis});
    FigureObject *shifted = built(BUILD_CONIC_BUILT_TRANSLATE_BY_TWO_POINTS, {source, centre, other});
    FigureObject *vector = create_vector_by_two_points(list, centre, other);
    FigureObject *carried = built(BUILD_CONIC_BUILT_TRANSLATE_BY_VECTOR, {source, vector});
    FigureObject *turned = built(BUILD_CONIC_BUILT_ROTATE, {source, centre, degrees});
    FigureObject *turned_rad = built(BUILD_CONIC_BUILT_ROTATE, {source, centre, radians});
    FigureObject *flipped = built(BUILD_CONIC_BUILT_DILATE, {source, centre, minus_one});
    FigureObject *waiting = built(BUILD_CONIC_BUILT_DILATE, {source, centre, pending});

    // Each image is the source's points mapped: checked on the first point.
    Point2D s = *get_point_coords(p[0]), c = {3, 1};
    struct Image {
        const char *name;
        FigureObject *conic;
        Point2D first;
    } images[] = {
        {"central symmetry", symmetric, {2 * c.x - s.x, 2 * c.y - s.y}},
        {"translation", shifted, {s.x - 4, s.y + 1}},
        {"translation by a vector", carried, {s.x - 4, s.y + 1}},
        {"rotation in degrees", turned, {c.x - (s.y - c.y), c.y + (s.x - c.x)}},
        {"rotation in radians", turned_rad, {c.x - (s.y - c.y), c.y + (s.x - c.x)}},
        {"dilation by -1", flipped, {2 * c.x - s.x, 2 * c.y - s.y}},
    };
    for (const Image &image : images) {
        SCOPED_TRACE(image.name);
        ASSERT_EQ(1, is_object_defined(image.conic));
        EXPECT_NEAR(image.first.x, record(image.conic).points[0].x, 1e-12);
        EXPECT_NEAR(image.first.y, record(image.conic).points[0].y, 1e-12);
        EXPECT_EQ(CONIC_SHAPE_ELLIPSE, shape(image.conic));
    }
    ASSERT_EQ(1, is_object_defined(mirrored));
    EXPECT_LT(worst_residual_on(record(mirrored), record(symmetric)), 1);  // both are ellipses
    // The mirror image: the source's first point reflected in the axis.
    Point2D u = {-4, 1};
    // u = (−4, 1) is the axis direction, and 17 = 16 + 1 is |u|². k is the projection of s − c
    // onto u, so `foot` is the foot of the perpendicular from s, and 2·foot − s is the reflection.
    double k = ((s.x - c.x) * u.x + (s.y - c.y) * u.y) / 17;
    Point2D foot = {c.x + k * u.x, c.y + k * u.y};
    EXPECT_NEAR(2 * foot.x - s.x, record(mirrored).points[0].x, 1e-12);
    // 90 in degrees and π/2 in radians, and −1 and the central symmetry, give
    // the same conic.
    EXPECT_LT(worst_residual_on(record(turned), record(turned_rad)), 1e-12);
    EXPECT_LT(worst_residual_on(record(flipped), record(symmetric)), 1e-12);

    // An undefined number: undefined image, defined once the number is.
    EXPECT_EQ(0, is_object_defined(waiting));
    // Value 2, defined, length class; the remaining fields are zero.
    NumberValue two = {2, NUMBER_DEFINED, UNIT_CLASS_LENGTH_TIME, 0, 0, 0, 0};
    ASSERT_EQ(1, change_number_record(pending, &two));
    ASSERT_EQ(1, is_object_defined(waiting));
    // A dilation by 2 about c sends s to c + 2(s − c).
    EXPECT_NEAR(c.x + 2 * (s.x - c.x), record(waiting).points[0].x, 1e-12);

    // Dragging a source point moves every image.
    move(p[0], s.x + 0.5, s.y - 0.25);
    ASSERT_EQ(1, is_object_defined(symmetric));
    ASSERT_EQ(1, is_object_defined(turned));
    // The central image of the moved point: 2c − (s + (0.5, −0.25)).
    EXPECT_NEAR(2 * c.x - s.x - 0.5, record(symmetric).points[0].x, 1e-12);
    // Checks the turned conic through its equation at the rotated new point, not through a stored
    // point.
    EXPECT_LT(residual(record(turned), {c.x - (s.y - 0.25 - c.y), c.y + (s.x + 0.5 - c.x)}), 1e-12);

    // A source with four points on one line: every image is undefined.
    move(p[0], 0, 0);
    move(p[1], 1, 0);
    move(p[2], 2, 0);
    move(p[3], 3, 0);
    EXPECT_EQ(0, is_object_defined(source));
    for (FigureObject *image : {symmetric, mirrored, shifted, carried, turned, flipped, waiting}) {
        EXPECT_EQ(0, is_object_defined(image));
        int code = 7;
        // Each image's type query fails along with the source.
        EXPECT_EQ(0, query_conic_type(image, &code));
    }
    // Its own evaluator refuses too, and leaves the record empty.
    EXPECT_EQ(0, evaluate_conic_built(symmetric));
    EXPECT_EQ(CONIC_UNDEFINED, record(symmetric).type);
}

TEST_F(ConicObjectsTest, BuildersSearchInOrderAndLeaveTheListOnFailure) {
    FigureObject *p[5];
    for (int i = 0; i < 5; ++i) p[i] = point(ellipse_curve(2, 1, 0)(kFive[i]));
    FigureObject *first = create_conic_by_five_points(list, p[0], p[1], p[2], p[3], p[4]);
    ASSERT_NE(nullptr, first);
    int count = object_count();
    // The same parents in the same order return the existing object, and no object is added.
    EXPECT_EQ(first, create_conic_by_five_points(list, p[0], p[1], p[2], p[3], p[4]));
    EXPECT_EQ(count, object_count());
    // Swapping the first two points counts as a different construction and adds a new object.
    FigureObject *permuted = create_conic_by_five_points(list, p[1], p[0], p[2], p[3], p[4]);
    EXPECT_NE(first, permuted);
    EXPECT_EQ(count + 1, object_count());
    FigureObject *ellipse = create_ellipse_by_foci(list, p[0], p[1], p[2]);
    EXPECT_EQ(ellipse, create_ellipse_by_foci(list, p[0], p[1], p[2]));
    // Swapped foci and a hyperbola on the same three points are also new objects.
    EXPECT_NE(ellipse, create_ellipse_by_foci(list, p[1], p[0], p[2]));
    EXPECT_NE(ellipse, create_hyperbola_by_foci(list, p[0], p[1], p[2]));

    // The worker: build codes 56..61 only, with their parents.
    FigureObject *centre = point(0, 0), *n = number(1);
    FigureObject *pair[2] = {first, centre};
    // Codes just outside the range 56..61, and a circle code, are refused.
    for (int code : {0, 55, 62, (int)BUILD_CIRCLE_BUILT_CENTRAL_SYMETRY}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(nullptr, create_built_conic(list, code, pair, 2));
    }
    // The wrong sets are the centre placed before the conic, a number in place of the centre, and
    // a point in place of the rotation's angle.
    FigureObject *wrong[][3] = {{centre, first, nullptr}, {first, n, nullptr}, {first, centre, centre}};
    EXPECT_EQ(nullptr, create_built_conic(list, BUILD_CONIC_BUILT_CENTRAL_SYMETRY, wrong[0], 2));
    EXPECT_EQ(nullptr, create_built_conic(list, BUILD_CONIC_BUILT_CENTRAL_SYMETRY, wrong[1], 2));
    EXPECT_EQ(nullptr, create_built_conic(list, BUILD_CONIC_BUILT_ROTATE, wrong[2], 3));
    // A parent count of zero is refused even with valid parents.
    EXPECT_EQ(nullptr, create_built_conic(list, BUILD_CONIC_BUILT_CENTRAL_SYMETRY, pair, 0));
    FigureObject *image = create_built_conic(list, BUILD_CONIC_BUILT_CENTRAL_SYMETRY, pair, 2);
    ASSERT_NE(nullptr, image);
    // Same parents in the same order as `pair`, so the builder returns the existing image.
    FigureObject *swapped[2] = {first, centre};
    EXPECT_EQ(image, create_built_conic(list, BUILD_CONIC_BUILT_CENTRAL_SYMETRY, swapped, 2));

    // Every allocation failure on the way leaves the list and the parents'
    // dependants as they were; with enough memory the conic comes.
    FigureObject *q[5];
    for (int i = 0; i < 5; ++i) q[i] = point(ellipse_curve(3, 1, 0.2)(kFive[i]));
    count = object_count();
    int dependants = get_child_count(q[0]);
    FigureObject *made = nullptr;
    // Tries countdowns 0, 1, 2 and so on, up to 19, until the build succeeds. Each failed try must
    // leave the object count and q[0]'s child count as they were.
    for (long successes = 0; successes < 20 && !made; ++successes) {
        set_allocation_failure_countdown(successes);
        made = create_conic_by_five_points(list, q[0], q[1], q[2], q[3], q[4]);
        // Injection is switched off right after the call, so the checks and the next try are not
        // affected by it.
        set_allocation_failure_countdown(-1);
        if (!made) {
            EXPECT_EQ(count, object_count()) << "successes " << successes;
            EXPECT_EQ(dependants, get_child_count(q[0])) << "successes " << successes;
        }
    }
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(count + 1, object_count());
    EXPECT_NE(nullptr, get_conic_data(made)->record);
    // The payload's size field records the byte size of its record.
    EXPECT_EQ((int32_t)sizeof(ConicRecord), get_conic_data(made)->size);
}

TEST_F(ConicObjectsTest, PointsOnConics) {
    FigureObject *f1 = point(-1, 0), *f2 = point(1, 0), *on = point(0, 1);
    // Foci ±1 with b = 1 give a² = b² + c² = 2.
    FigureObject *ellipse = create_ellipse_by_foci(list, f1, f2, on);  // x²/2 + y² = 1
    // Focus 0.25 above the vertex at the origin gives x² = 4·0.25·y, so y = x², and (2, 4) lies on
    // it.
    FigureObject *parabola = create_parabola_by_focus_and_vertex(list, point(0, 0.25), point(0, 0));
    const struct {
        const char *name;
        FigureObject *conic;
        Point2D target;
        Point2D expected;  // the nearest point of the conic
    } cases[] = {
        {"on the focal axis beyond the near vertex", ellipse, {2, 0}, {sqrt(2.0), 0}},
        {"toward the point of infinite parameter", ellipse, {-2, 0}, {-sqrt(2.0), 0}},
        {"above the ellipse", ellipse, {0, 3}, {0, 1}},
        {"on the parabola's axis", parabola, {0, -1}, {0, 0}},
        {"beside the parabola", parabola, {2, 4}, {2, 4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A point bound to the conic; a position set on it is projected to the nearest point of
        // the conic.
        FigureObject *p = create_point_on_object(list, c.conic);
        ASSERT_NE(nullptr, p);
        // Sets the target position; the point must then sit at the expected nearest point, to
        // 1e-7.
        ASSERT_EQ(1, change_point_position(p, &c.target));
        Point2D at, tangent;
        ASSERT_EQ(1, query_point_position(p, &at));
        EXPECT_NEAR(c.expected.x, at.x, 1e-7);
        EXPECT_NEAR(c.expected.y, at.y, 1e-7);
        EXPECT_LT(residual(record(c.conic), at), 1e-12);
        ASSERT_EQ(1, query_point_on_tangent(p, &tangent));
        // The tangent is returned as a unit vector.
        EXPECT_NEAR(1, hypot(tangent.x, tangent.y), 1e-12);
        // The tangent is perpendicular to the gradient of the equation.
        const ConicRecord &k = record(c.conic);
        // gx and gy are proportional to the gradient of the equation; the scale cancels when the
        // dot product is divided by its length.
        double gx = k.a * at.x + k.h * at.y + k.g, gy = k.h * at.x + k.b * at.y + k.f;
        EXPECT_NEAR(0, (gx * tangent.x + gy * tangent.y) / hypot(gx, gy), 1e-9);
        // Points on conics do not animate: the step answers 0 with or without a step.
        EXPECT_EQ(0, step_animated_point(p, nullptr));
        AnimationStep step = {0.5, 0, 0};
        EXPECT_EQ(0, step_animated_point(p, &step));
    }

    // The parameter stays while the conic moves; the point is undefined with it.
    FigureObject *p = create_point_on_object(list, ellipse);
    Point2D target = {0.5, 2};
    ASSERT_EQ(1, change_point_position(p, &target));
    // Keeps the parameter that the projection stored in the point's payload.
    double parameter = static_cast<PointOnData *>(get_object_payload(p))->parameter;
    // With the point at (0, 2), b = 2 and c = 1, so a² = 5 and the ellipse becomes x²/5 + y²/4 =
    // 1.
    move(on, 0, 2);
    Point2D at;
    ASSERT_EQ(1, query_point_position(p, &at));
    EXPECT_EQ(parameter, static_cast<PointOnData *>(get_object_payload(p))->parameter);
    EXPECT_LT(residual(record(ellipse), at), 1e-12);
    EXPECT_NEAR(1, at.x * at.x / 5 + at.y * at.y / 4, 1e-12);
    // The point (0.5, 0) lies between the foci, so the ellipse is undefined and so is its point.
    move(on, 0.5, 0);  // between the foci
    EXPECT_EQ(0, is_object_defined(ellipse));
    EXPECT_EQ(0, is_object_defined(p));
    EXPECT_EQ(0, query_point_position(p, &at));
    // Back on the y-axis, the point is defined again from the same parameter.
    move(on, 0, 1);
    ASSERT_EQ(1, query_point_position(p, &at));
    EXPECT_LT(residual(record(ellipse), at), 1e-12);

    // Objects without conic payload answer -1, as before.
    Point2D direction;
    // s starts at 5 to show that the failing projection writes 0.
    double s = 5;
    // f1 is a free point without conic payload.
    EXPECT_EQ(-1, read_conic_point_at(f1, 0, &at, &direction));
    EXPECT_EQ(-1, project_on_conic_object(f1, &target, &s));
    EXPECT_EQ(0, s);
}

TEST_F(ConicObjectsTest, DrawingShapes) {
    FigureObject *ellipse = conic_on(ellipse_curve(2, 1, 0.4), kFive);  // around (1, -0.5)
    FigureObject *pair = nullptr, *single = nullptr;
    {
        // (0,0), (1,1), (2,2) lie on y = x, and (0,1), (1,0.5) on y = 1 − x/2, so two crossing
        // lines result.
        FigureObject *p[5] = {point(0, 0), point(1, 1), point(2, 2), point(0, 1), point(1, 0.5)};
        pair = create_conic_by_five_points(list, p[0], p[1], p[2], p[3], p[4]);
        // Two parallel lines, y = x + 0.5 and y = x + 1.5; the shape is one line of a parallel
        // pair.
        FigureObject *q[5] = {point(0, 0.5), point(1, 1.5), point(2, 2.5), point(0, 1.5), point(3, 4.5)};
        single = create_conic_by_five_points(list, q[0], q[1], q[2], q[3], q[4]);
    }
    const struct {
        const char *name;
        FigureObject *conic;
        Box2D view;
        int visible;
    } cases[] = {
        {"ellipse outside the view", ellipse, {10, 10, 20, 20}, 0},
        {"ellipse enclosing the view", ellipse, {0.8, -0.6, 1.2, -0.4}, 0},
        {"ellipse crossing the view", ellipse, {0, -3, 5, 0}, 1},
        {"ellipse inside the view", ellipse, {-5, -5, 5, 5}, 1},
        {"two crossing lines", pair, {-3, -3, 3, 3}, 1},
        {"one line of a parallel pair", single, {-3, -3, 3, 3}, 1},
        {"two lines outside the view", pair, {5, -9, 9, -5}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1, is_object_defined(c.conic));
        DrawShape shape;
        clear_draw_shape(&shape);
        // The clip, the rectangle test and the dispatch through the kind rows must all give the
        // same answer.
        int result = clip_conic_to_rect(c.conic, &c.view, &shape);
        EXPECT_EQ(c.visible, result);
        EXPECT_EQ(c.visible, test_conic_meets_rect(c.conic, &c.view));
        EXPECT_EQ(c.visible, object_meets_rect(c.conic, &c.view));
        if (!c.visible) {
            // A hidden conic leaves the shape empty, with no polyline allocated.
            EXPECT_EQ(0, shape.count);
            EXPECT_EQ(nullptr, shape.polyline);
            continue;
        }
        ASSERT_NE(nullptr, shape.polyline);
        ASSERT_GT(shape.count, 0);
        // The polyline holds count points, two doubles each, laid out as x and y.
        EXPECT_EQ(0, shape.count % 2);
        for (int i = 0; i < shape.count; ++i) {
            Point2D q = {shape.polyline[2 * i], shape.polyline[2 * i + 1]};
            double d = 1;
            ASSERT_EQ(1, compute_conic_distance(c.conic, &q, &d));
            // Every point must lie within 0.01 of the conic and inside the view, with 1e-9 slack.
            EXPECT_LT(d, 0.01) << "point " << i;
            EXPECT_GE(q.x, c.view.xmin - 1e-9);
            EXPECT_LE(q.x, c.view.xmax + 1e-9);
            EXPECT_GE(q.y, c.view.ymin - 1e-9);
            EXPECT_LE(q.y, c.view.ymax + 1e-9);
        }
        // Each visible line is one segment.
        EXPECT_EQ(c.conic == pair ? 4 : c.conic == single ? 2 : shape.count, shape.count);
        // A second clip into the same shape frees the first polyline.
        EXPECT_EQ(1, clip_conic_to_rect(c.conic, &c.view, &shape));
        release_draw_shape(&shape);
    }
    // Distance through the kind rows: a point of the conic and one off it.
    double d = 7;
    // The ellipse is centred at (1, −0.5), and on_curve is its point at u = 2.
    Point2D centre = {1, -0.5}, on_curve = ellipse_curve(2, 1, 0.4)(2.0);
    ASSERT_EQ(1, compute_object_distance(&on_curve, ellipse, &d));
    EXPECT_LT(d, 1e-9);
    ASSERT_EQ(1, compute_object_distance(&centre, ellipse, &d));
    // From the centre, the nearest points are the ends of the minor axis, at distance 1.
    EXPECT_NEAR(1, d, 1e-9);  // the semi-minor axis
    // Five points on y = 0 give an undefined conic.
    FigureObject *undefined = conic_on([](double u) { return Point2D{u, 0}; }, kFive);
    EXPECT_EQ(0, compute_object_distance(&centre, undefined, &d));
    // A failed distance writes 0 over the earlier value.
    EXPECT_EQ(0, d);
    Box2D everything = {-100, -100, 100, 100};
    EXPECT_EQ(0, object_meets_rect(undefined, &everything));
}

TEST_F(ConicObjectsTest, PayloadCopyAndRelease) {
    FigureObject *ellipse = conic_on(ellipse_curve(2, 1, 0.4), kFive);
    ASSERT_EQ(1, is_object_defined(ellipse));
    const ConicPayload *source = get_conic_data(ellipse);
    // A target whose record has another size gets one of the source's.
    ConicPayload target = {static_cast<ConicRecord *>(alloc_zeroed_block(16)), 16, CONIC_SHAPE_NONE};
    ASSERT_EQ(1, copy_conic_data(&target, source));
    EXPECT_EQ(source->size, target.size);
    EXPECT_EQ(source->shape, target.shape);
    EXPECT_EQ(0, memcmp(source->record, target.record, sizeof(ConicRecord)));
    // A target without a record gets one; a source without one copies nothing.
    ConicPayload empty = {nullptr, 0, 0};
    ASSERT_EQ(1, copy_conic_data(&empty, &target));
    // The copy carries the type of the ellipse.
    EXPECT_EQ(CONIC_ELLIPSE, empty.record->type);
    ConicPayload no_record = {nullptr, 0, 0};
    // A source without a record is refused, and the target keeps its own record.
    EXPECT_EQ(0, copy_conic_data(&target, &no_record));
    EXPECT_NE(nullptr, target.record);
    EXPECT_EQ(0, copy_conic_data(nullptr, source));
    // Release frees the record and resets the pointer and the size.
    EXPECT_EQ(1, release_conic_record(&target));
    EXPECT_EQ(nullptr, target.record);
    EXPECT_EQ(0, target.size);
    release_conic_record(&empty);
    EXPECT_EQ(0, release_conic_record(nullptr));

    // Through the kind rows, between two objects of the kind.
    FigureObject *other = conic_on(ellipse_curve(3, 1, 0), kFive);
    // Copies from `ellipse` into `other`: the records are equal in content but stored apart.
    ASSERT_EQ(1, copy_object_payload(other, ellipse));
    EXPECT_EQ(0, memcmp(get_conic_data(other)->record, source->record, sizeof(ConicRecord)));
    EXPECT_NE(get_conic_data(other)->record, source->record);
    // The shape code needs a record and a known type.
    EXPECT_EQ(0, update_conic_shape(&no_record));
    // Parent 0 of the ellipse is a free point: it gets no conic record, and freeing conic data on
    // it answers 0.
    EXPECT_EQ(0, alloc_conic_record(get_parent(ellipse, 0)));
    EXPECT_EQ(nullptr, get_conic_data(get_parent(ellipse, 0)));
    EXPECT_EQ(1, free_conic_data(other));
    EXPECT_EQ(0, free_conic_data(get_parent(ellipse, 0)));
}

namespace {

// The shapes the drawing was handed, per call.
std::vector<int> g_drawn_counts;
// Stands in for the drawing function, recording the point count of each shape it is handed in the
// shape phase; returning 1 reports success.
int record_drawing(FigureObject *, int phase, const DrawShape *shape, DrawContext *) {
    if (phase == DRAW_PHASE_SHAPE && shape) g_drawn_counts.push_back(shape->count);
    return 1;
}

}  // namespace

TEST_F(ConicObjectsTest, DrawnThroughTheDispatchAndAsTraceStamps) {
    // Installs the recording function; it is reset to null at the end of the test.
    set_draw_object_function(record_drawing);
    FigureObject *ellipse = conic_on(ellipse_curve(2, 1, 0.4), kFive);
    Box2D view = {-5, -5, 5, 5};
    g_drawn_counts.clear();
    // A fully visible ellipse is handed to the drawing as exactly one shape of more than 20
    // points.
    ASSERT_EQ(1, draw_object_in_rect(ellipse, &view, nullptr));
    ASSERT_EQ(1u, g_drawn_counts.size());
    EXPECT_GT(g_drawn_counts[0], 20);

    // Two conic stamps drawn through a template conic.
    ConicPayload stamps[2] = {{nullptr, 0, 0}, {nullptr, 0, 0}};
    ASSERT_EQ(1, copy_conic_data(&stamps[0], get_conic_data(ellipse)));
    FigureObject *other = conic_on(ellipse_curve(1, 0.5, 0), kFive);
    ASSERT_EQ(1, is_object_defined(other));
    ASSERT_EQ(1, copy_conic_data(&stamps[1], get_conic_data(other)));
    FigureObject *templ = conic_on(ellipse_curve(3, 2, 0), kFive);
    // The third slot is null; drawing the ring gives exactly two shape calls, one for each stamp.
    void *slots[3] = {&stamps[0], &stamps[1], nullptr};
    TraceRing ring = {TRACED_CONIC, 3, slots, 2, templ};
    FigureObject *trace = make_test_object(list, KIND_TRACE);
    g_drawn_counts.clear();
    ASSERT_EQ(1, draw_trace_ring(trace, &ring, &view, nullptr));
    ASSERT_EQ(2u, g_drawn_counts.size());
    // After drawing, the template's record matches the second stamp, so the stamps are drawn
    // through it in slot order.
    EXPECT_EQ(0, memcmp(get_conic_data(templ)->record, stamps[1].record, sizeof(ConicRecord)));
    for (int count : g_drawn_counts) EXPECT_GT(count, 20);
    // The stamp records were allocated by the copies and are not in the list, so they are released
    // here.
    release_conic_record(&stamps[0]);
    release_conic_record(&stamps[1]);
    set_draw_object_function(nullptr);
}
