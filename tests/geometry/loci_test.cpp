// Loci: the sampling record of each carrier, the breakpoints and adaptive
// refinement, undefined stretches and jumps, the sample cap, the driver and
// smart lines left as they were, the images of loci, points on loci, loci
// along loci, the polyline's drawing and distance, and evaluations during
// sampling that stamp no trace and run no action.
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/conic_record.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/graph/kind_rows.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

#include "support/object_fixtures.h"
#include "support/played_kinds.h"
#include "support/played_numbers.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <math.h>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

class LociTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override {
        stop_playing_numbers();
        free_object_list(&list, nullptr, nullptr);
    }
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    FigureObject *on(FigureObject *support, double parameter = 0) {
        FigureObject *driver = create_point_on_object(list, support);
        store_point_on_parameter(driver, parameter);
        return driver;
    }
    // A driver on the segment from (0, 0) to (10, 0), at parameter 0.45.
    FigureObject *segment_driver() {
        return on(create_segment(list, point(0, 0), point(10, 0)), 0.45);
    }
    // The point (f(x), g(x)) of the driver's x; each function answers 0
    // where the point is undefined.
    FigureObject *played_point(FigureObject *driver, PlayedNumber f, PlayedNumber g) {
        return ::played_point(list, driver, f, g);
    }
    static double parameter_of(FigureObject *driver) {
        return static_cast<PointOnData *>(get_object_payload(driver))->parameter;
    }
    static std::vector<LocusSample> samples(FigureObject *locus) {
        std::vector<LocusSample> out;
        for (LocusSample *s = get_locus_data(locus)->samples; s; s = s->next) out.push_back(*s);
        return out;
    }
    // The drawn pieces of a locus that lies on a level line (an upright one
    // when `upright`) at `at`: how many there are and how far they reach
    // along the line. Every drawn sample must lie on the line.
    struct PiecesOnLine {
        int count = 0;
        double least = 1e9, most = -1e9;
    };
    static PiecesOnLine pieces_on_line(FigureObject *locus, bool upright, double at) {
        PiecesOnLine drawn;
        std::vector<LocusSample> all = samples(locus);
        for (size_t i = 0; i + 1 < all.size(); ++i) {
            if (all[i].break_after || all[i].undefined || all[i + 1].undefined) continue;
            if (i == 0 || all[i - 1].break_after || all[i - 1].undefined) ++drawn.count;
            const double along = upright ? all[i].y : all[i].x, next = upright ? all[i + 1].y : all[i + 1].x;
            drawn.least = fmin(drawn.least, fmin(along, next));
            drawn.most = fmax(drawn.most, fmax(along, next));
            EXPECT_NEAR(at, upright ? all[i].x : all[i].y, 1e-9);
        }
        return drawn;
    }
    ObjectList *list = nullptr;
};

TEST_F(LociTest, SamplingRecordFollowsTheCarrier) {
    FigureObject *c = point(0, 0);
    FigureObject *a = point(2, 0), *b = point(2, 1);
    struct Row {
        const char *name;
        FigureObject *carrier;
        std::vector<double> breakpoints;
        double step;
        int closed;
    };
    const Row rows[] = {
        {"circle of radius 2", create_circle_by_center_and_point(list, c, a), {0, 2 * kPi}, 0.05, 1},
        {"arc", create_arc_by_three_points(list, point(2, 0), point(0, 2), point(-2, 0)), {0, 1}, 0.05, 0},
        {"segment", create_segment(list, a, b), {0, 1}, 0.01, 0},
        {"ray of length 1", create_ray_by_two_points(list, a, b), {0, 50}, 0.01, 0},
        {"line of length 2", create_line_by_two_points(list, c, a), {-50, 50}, 0.005, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FigureObject *driver = on(row.carrier, 0.25);
        FigureObject *traced = create_midpoint(list, driver, point(4, 4));
        FigureObject *locus = create_locus(list, traced, driver);
        ASSERT_NE(nullptr, locus);
        ASSERT_EQ(1, is_object_defined(locus));
        const LocusSampling *s = get_locus_data(locus)->sampling;
        ASSERT_NE(nullptr, s);
        ASSERT_EQ((int)row.breakpoints.size(), s->count);
        for (int i = 0; i < s->count; ++i) EXPECT_DOUBLE_EQ(row.breakpoints[i], s->breakpoints[i]);
        EXPECT_NEAR(row.step, s->step, 1e-15);
        EXPECT_NEAR(row.step * 0.01, s->fine_step, 1e-17);
        EXPECT_EQ(row.closed, s->closed);
        EXPECT_EQ(0.25, parameter_of(driver));
    }
}

TEST_F(LociTest, CircleLocusIsClosedAndFlatWithinTheTolerance) {
    FigureObject *driver = on(create_circle_by_center_and_point(list, point(0, 0), point(2, 0)), 1.0);
    FigureObject *traced = create_midpoint(list, driver, point(4, 0));
    FigureObject *locus = create_locus(list, traced, driver);
    ASSERT_EQ(1, is_object_defined(locus));
    std::vector<LocusSample> all = samples(locus);
    ASSERT_GT(all.size(), 10u);
    EXPECT_EQ(0, all.front().parameter);
    EXPECT_EQ(2 * kPi, all.back().parameter);
    // The last sample reuses the first sample's position.
    EXPECT_EQ(all.front().x, all.back().x);
    EXPECT_EQ(all.front().y, all.back().y);
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        // Every sample on the circle of radius 1 about (2, 0), and every
        // chord within 0.005 of it.
        EXPECT_NEAR(1, hypot(all[i].x - 2, all[i].y), 1e-12);
        double gap = all[i + 1].parameter - all[i].parameter;
        EXPECT_GT(gap, 0);
        EXPECT_LE(1 - cos(gap / 2), 0.005 + 1e-12) << "chord " << i;
        EXPECT_FALSE(all[i].break_after);
    }
    EXPECT_LT(get_locus_data(locus)->evaluations, 200);
    // The driver is back where it was, and the traced point with it.
    EXPECT_EQ(1.0, parameter_of(driver));
    Point2D at;
    ASSERT_EQ(1, query_point_position(traced, &at));
    EXPECT_NEAR(2 + cos(1.0), at.x, 1e-12);
}

TEST_F(LociTest, StraightLocusSplitsOnlyLongChords) {
    FigureObject *driver = segment_driver();
    FigureObject *locus = create_locus(list, create_midpoint(list, driver, point(0, 4)), driver);
    ASSERT_EQ(1, is_object_defined(locus));
    // 5 long: halved while a midpoint lies more than 0.5 from an end.
    std::vector<LocusSample> all = samples(locus);
    ASSERT_EQ(9u, all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_NEAR(0.125 * i, all[i].parameter, 1e-15);
        EXPECT_NEAR(0.625 * i, all[i].x, 1e-12);
        EXPECT_EQ(2, all[i].y);
    }
}

TEST_F(LociTest, UndefinedStretchesAndJumps) {
    auto identity = [](double x, double *v) { *v = x; return 1; };
    struct Row {
        const char *name;
        PlayedNumber y;
        double first;       // parameter of the first sample
        double gap_low;     // an undefined stretch (gap_low, gap_high), or none (both 0)
        double gap_high;
        double tolerance;
    };
    const double fine = 0.0001;  // of a segment
    const Row rows[] = {
        // The end of the defined range is sought to 1e-4 of the fine step.
        {"undefined before x = 2", [](double x, double *v) { *v = 1; return x >= 2 ? 1 : 0; }, 0.2, 0, 0,
         fine * 0.0001},
        // A gap inside the range: its edges to 0.005 of the fine step.
        {"undefined for 3 < x < 6", [](double x, double *v) { *v = 1; return x <= 3 || x >= 6; }, 0, 0.3, 0.6,
         fine * 0.005},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FigureObject *driver = segment_driver();
        FigureObject *locus = create_locus(list, played_point(driver, identity, row.y), driver);
        ASSERT_EQ(1, is_object_defined(locus));
        std::vector<LocusSample> all = samples(locus);
        EXPECT_GE(all.front().parameter, row.first);
        EXPECT_LE(all.front().parameter, row.first + row.tolerance);
        EXPECT_EQ(1, all.back().parameter);
        int undefined = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            if (!all[i].undefined) continue;
            ++undefined;
            EXPECT_GT(all[i].parameter, row.gap_low);
            EXPECT_LT(all[i].parameter, row.gap_high);
            // The defined samples on each side lie at the gap's edges.
            ASSERT_GT(i, 0u);
            ASSERT_LT(i + 1, all.size());
            EXPECT_NEAR(row.gap_low, all[i - 1].parameter, row.tolerance);
            EXPECT_NEAR(row.gap_high, all[i + 1].parameter, row.tolerance);
        }
        EXPECT_EQ(row.gap_high > 0 ? 1 : 0, undefined);
        EXPECT_EQ(0.45, parameter_of(driver));
    }

    // A jump of 3 is cut wherever it lies: no drawn segment crosses it.
    for (double jump : {5.0, 5.3, 2.71, 7.77}) {
        SCOPED_TRACE(jump);
        FigureObject *driver = segment_driver();
        FigureObject *locus = create_locus(
            list, played_point(driver, identity, [jump](double x, double *v) { *v = x < jump ? 0 : 3; return 1; }),
            driver);
        ASSERT_EQ(1, is_object_defined(locus));
        std::vector<LocusSample> all = samples(locus);
        int breaks = 0;
        for (size_t i = 0; i + 1 < all.size(); ++i) {
            if (all[i].break_after) {
                ++breaks;
                continue;
            }
            EXPECT_LT(fabs(all[i + 1].y - all[i].y), 0.5) << "segment " << i << " crosses the jump";
        }
        EXPECT_GE(breaks, 1);
    }
}

// A point that exists near the start of a circle and on pieces inside the
// undefined stretch that the first midpoint falls in: the edges of that
// stretch are not where a bisection from the start would put them, and the
// pieces inside must be found and drawn.
TEST_F(LociTest, PiecesInsideAnUndefinedStretchAreDrawn) {
    FigureObject *driver = on(create_circle_by_center_and_point(list, point(0, 0), point(2, 0)), 0.1);
    auto x_of = [](double x, double *v) { *v = x; return 1; };
    auto two_places = [](double x, double *v) { *v = 1; return x > 1.9 || fabs(x + 1) < 0.2; };
    FigureObject *locus = create_locus(list, played_point(driver, x_of, two_places), driver);
    ASSERT_EQ(1, is_object_defined(locus));
    // Drawn: x from 1.9 to 2 about the start, and from -1.2 to -0.8 twice.
    int near_start = 0, inside = 0;
    double least = 1e9, most = -1e9;
    std::vector<LocusSample> all = samples(locus);
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        if (all[i].break_after || all[i].undefined || all[i + 1].undefined) continue;
        if (all[i].x > 0) {
            ++near_start;
            continue;
        }
        ++inside;
        least = fmin(least, fmin(all[i].x, all[i + 1].x));
        most = fmax(most, fmax(all[i].x, all[i + 1].x));
    }
    EXPECT_GT(near_start, 0);
    EXPECT_GT(inside, 0);
    EXPECT_NEAR(-1.2, least, 1e-3);
    EXPECT_NEAR(-0.8, most, 1e-3);
    EXPECT_EQ(0.1, parameter_of(driver));
}

TEST_F(LociTest, SamplingStopsAtTheCapAndTheDriverComesBack) {
    FigureObject *line = create_line_by_two_points(list, point(0, 0), point(1, 0));
    FigureObject *driver = on(line, 0.3);
    LineData *smart = get_line_data(line);
    ASSERT_TRUE(smart->smart);
    smart->suspended = 1;  // held by someone else: must come back to 1
    // A point that oscillates too fast to be flattened.
    auto fast = [](double x, double *v) { *v = sin(1000 * x); return 1; };
    auto identity = [](double x, double *v) { *v = x; return 1; };
    FigureObject *locus = create_locus(list, played_point(driver, identity, fast), driver);
    ASSERT_EQ(1, is_object_defined(locus));
    EXPECT_EQ(LOCUS_SAMPLE_CAP, get_locus_data(locus)->evaluations);
    EXPECT_GT(samples(locus).size(), 100u);
    EXPECT_EQ(0.3, parameter_of(driver));
    EXPECT_EQ(1, smart->suspended);

    // Undefined everywhere: the search of the first interval ends at the cap
    // and the locus is undefined, its payload empty.
    FigureObject *ray = create_ray_by_two_points(list, driver, point(5, 5));
    FigureObject *behind = on(ray, -1);  // a ray has no point before its start
    FigureObject *nowhere = create_locus(list, behind, driver);
    ASSERT_NE(nullptr, nowhere);
    EXPECT_EQ(0, is_object_defined(nowhere));
    const LocusPayload *payload = get_locus_data(nowhere);
    EXPECT_EQ(nullptr, payload->samples);
    EXPECT_EQ(nullptr, payload->sampling);
    EXPECT_LE(payload->evaluations, LOCUS_SAMPLE_CAP);
    EXPECT_EQ(0.3, parameter_of(driver));
    EXPECT_EQ(1, smart->suspended);
    EXPECT_EQ(0, get_line_data(ray)->suspended);
}

TEST_F(LociTest, SamplingStampsNoTraceAndRunsNoAction) {
    FigureObject *driver = segment_driver();
    auto identity = [](double x, double *v) { *v = x; return 1; };
    FigureObject *traced = played_point(driver, identity, [](double, double *v) { *v = 1; return 1; });
    FigureObject *locus = create_locus(list, traced, driver);
    ASSERT_EQ(1, is_object_defined(locus));
    // A trace on the traced point and an action on the number on the path,
    // both new; then the locus is recomputed before anything else.
    FigureObject *number_on_path = traced->parents[0];
    make_test_object(list, KIND_TRACE, {traced});
    make_test_object(list, KIND_ACTION, {number_on_path});
    invalidate_dependants(locus);
    played_stamps().clear();
    played_action_values().clear();
    ASSERT_EQ(1, is_object_defined(locus));
    ASSERT_EQ(1u, played_stamps().size());
    EXPECT_NEAR(4.5, played_stamps().back().x, 1e-12);
    ASSERT_EQ(1u, played_action_values().size());
    EXPECT_NEAR(4.5, played_action_values().back(), 1e-12);
    EXPECT_EQ(0, list->locus_sampling);
}

// Memory that runs out at any point of a sampling leaves the driver and the
// traced point where the user put them.
TEST_F(LociTest, RunningOutOfMemoryLeavesTheDriverWhereItWas) {
    FigureObject *driver = segment_driver();
    FigureObject *traced = create_midpoint(list, driver, point(0, 4));
    FigureObject *locus = create_locus(list, traced, driver);
    ASSERT_EQ(1, is_object_defined(locus));
    int succeeded = 0;
    for (long successes = 0; successes < 2000 && !succeeded; ++successes) {
        SCOPED_TRACE(successes);
        release_locus_payload(get_locus_data(locus));
        invalidate_dependants(locus);
        set_allocation_failure_countdown(successes);
        succeeded = evaluate_object(locus) == 1 && locus->defined;
        set_allocation_failure_countdown(-1);
        EXPECT_EQ(0.45, parameter_of(driver));
        ASSERT_EQ(1, evaluate_object(traced));
        const Point2D *at = get_point_coords(driver);
        EXPECT_NEAR(4.5, at->x, 1e-12);
        EXPECT_NEAR(0.0, at->y, 1e-12);
        const Point2D *middle = get_point_coords(traced);
        EXPECT_NEAR(2.25, middle->x, 1e-12);
        EXPECT_NEAR(2.0, middle->y, 1e-12);
        EXPECT_EQ(0, list->locus_sampling);
        if (HasFailure()) break;
    }
    EXPECT_TRUE(succeeded);
    invalidate_dependants(locus);
    ASSERT_EQ(1, is_object_defined(locus));
    EXPECT_EQ(9u, samples(locus).size());
}

TEST_F(LociTest, ImagesOfALocus) {
    FigureObject *driver = segment_driver();
    FigureObject *source = create_locus(list, create_midpoint(list, driver, point(0, 4)), driver);
    FigureObject *origin = point(0, 0), *east = point(1, 0);
    FigureObject *x_axis = create_line_by_two_points(list, origin, east);
    struct Row {
        const char *name;
        int code;
        std::vector<FigureObject *> operands;
        std::function<Point2D(Point2D)> map;
    };
    const Row rows[] = {
        {"rotation by 0", BUILD_LOCUS_BUILT_ROTATE, {east, make_test_number(list, 0, UNIT_CLASS_DEGREE, 0)},
         [](Point2D p) { return p; }},
        {"dilation by 1", BUILD_LOCUS_BUILT_DILATE, {east, make_test_number(list, 1, UNIT_CLASS_LENGTH_TIME, 0)},
         [](Point2D p) { return p; }},
        {"rotation by 90", BUILD_LOCUS_BUILT_ROTATE, {origin, make_test_number(list, 90, UNIT_CLASS_DEGREE, 0)},
         [](Point2D p) { return Point2D{-p.y, p.x}; }},
        {"central symmetry", BUILD_LOCUS_BUILT_CENTRAL_SYMETRY, {east}, [](Point2D p) { return Point2D{2 - p.x, -p.y}; }},
        {"axial symmetry", BUILD_LOCUS_BUILT_AXIAL_SYMETRY, {x_axis}, [](Point2D p) { return Point2D{p.x, -p.y}; }},
        {"vector", BUILD_LOCUS_BUILT_TRANSLATE_BY_VECTOR, {create_vector_by_two_points(list, east, point(2, -1))},
         [](Point2D p) { return Point2D{p.x + 1, p.y - 1}; }},
        {"two points", BUILD_LOCUS_BUILT_TRANSLATE_BY_TWO_POINTS, {origin, point(1, 1)},
         [](Point2D p) { return Point2D{p.x + 1, p.y + 1}; }},
        {"dilation by 2", BUILD_LOCUS_BUILT_DILATE, {origin, make_test_number(list, 2, UNIT_CLASS_LENGTH_TIME, 0)},
         [](Point2D p) { return Point2D{2 * p.x, 2 * p.y}; }},
    };
    ASSERT_EQ(1, is_object_defined(source));
    std::vector<LocusSample> original = samples(source);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<FigureObject *> parents = {source};
        parents.insert(parents.end(), row.operands.begin(), row.operands.end());
        FigureObject *image = create_built_locus(list, row.code, parents.data(), (int)parents.size());
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(image, create_built_locus(list, row.code, parents.data(), (int)parents.size()));
        ASSERT_EQ(1, is_object_defined(image));
        std::vector<LocusSample> mapped = samples(image);
        ASSERT_EQ(original.size(), mapped.size());
        for (size_t i = 0; i < mapped.size(); ++i) {
            Point2D expected = row.map({original[i].x, original[i].y});
            EXPECT_NEAR(expected.x, mapped[i].x, 1e-12);
            EXPECT_NEAR(expected.y, mapped[i].y, 1e-12);
            EXPECT_EQ(original[i].parameter, mapped[i].parameter);
        }
    }
    // Parent checks: the traced point depends on its driver, which lies on
    // an object; images need the operands of their build code.
    FigureObject *free_point = point(3, 3);
    struct CheckRow {
        const char *name;
        int kind, code;
        std::vector<FigureObject *> parents;
        int ok;
    };
    const CheckRow checks[] = {
        {"traced and driver", KIND_LOCUS, 0, {source->parents[0], driver}, 1},
        {"driver first", KIND_LOCUS, 0, {driver, source->parents[0]}, 0},
        {"a traced point not on the driver", KIND_LOCUS, 0, {free_point, driver}, 0},
        {"central symmetry", KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_CENTRAL_SYMETRY, {source, free_point}, 1},
        {"axial needs a line", KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_AXIAL_SYMETRY, {source, free_point}, 0},
        {"rotation needs a number", KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_ROTATE, {source, free_point, origin}, 0},
        {"source must be a locus", KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_CENTRAL_SYMETRY, {x_axis, free_point}, 0},
    };
    for (const CheckRow &check : checks) {
        SCOPED_TRACE(check.name);
        EXPECT_EQ(check.ok, check_locus_parents(check.parents.data(), (int)check.parents.size(), check.kind, check.code));
    }
    // Out of memory the dependence of the traced point on the driver cannot
    // be shown, and a locus needs it.
    FigureObject *accepted[2] = {source->parents[0], driver};
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, check_locus_parents(accepted, 2, KIND_LOCUS, 0));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(nullptr, create_locus(list, free_point, driver));
    EXPECT_EQ(source, create_locus(list, source->parents[0], driver));
}

TEST_F(LociTest, PointsOnALocusAndALocusAlongALocus) {
    FigureObject *driver = on(create_circle_by_center_and_point(list, point(0, 0), point(2, 0)));
    FigureObject *locus = create_locus(list, create_midpoint(list, driver, point(4, 0)), driver);
    FigureObject *on_locus = create_point_on_object(list, locus);
    ASSERT_NE(nullptr, on_locus);
    Point2D at;
    ASSERT_EQ(1, query_point_position(on_locus, &at));
    EXPECT_NEAR(3, at.x, 1e-12);
    // Dragged toward (2, 5): onto the top of the circle about (2, 0).
    Point2D target = {2, 5};
    ASSERT_EQ(1, change_point_position(on_locus, &target));
    ASSERT_EQ(1, query_point_position(on_locus, &at));
    EXPECT_NEAR(2, at.x, 0.01);
    EXPECT_NEAR(1, at.y, 0.01);
    EXPECT_NEAR(kPi / 2, parameter_of(on_locus), 0.01);
    Point2D tangent;
    ASSERT_EQ(1, query_point_on_tangent(on_locus, &tangent));
    EXPECT_NEAR(-1, tangent.x, 0.01);
    // Outside the sampled range no point is found.
    Point2D direction;
    EXPECT_EQ(0, get_locus_point_at(7, get_locus_data(locus), &direction, &at));
    EXPECT_EQ(0, get_locus_point_at(-0.1, get_locus_data(locus), &direction, &at));

    // A locus driven along the first one shares its sampling record.
    FigureObject *second = create_locus(list, create_midpoint(list, on_locus, point(2, 0)), on_locus);
    ASSERT_EQ(1, is_object_defined(second));
    const LocusSampling *s = get_locus_data(second)->sampling;
    EXPECT_EQ(2, s->count);
    EXPECT_DOUBLE_EQ(2 * kPi, s->breakpoints[1]);
    EXPECT_DOUBLE_EQ(0.05, s->step);
    EXPECT_EQ(1, s->closed);
    for (const LocusSample &sample : samples(second))
        EXPECT_NEAR(0.5, hypot(sample.x - 2, sample.y), 0.005) << sample.parameter;
    EXPECT_NEAR(kPi / 2, parameter_of(on_locus), 0.01);
}

TEST_F(LociTest, PolylineDrawnAndMeasuredThroughTheKindRow) {
    FigureObject *driver = segment_driver();
    FigureObject *locus = create_locus(list, create_midpoint(list, driver, point(0, 4)), driver);
    ASSERT_EQ(1, is_object_defined(locus));
    const KindRow *row = get_kind_row(KIND_LOCUS);
    struct ClipRow {
        const char *name;
        Box2D box;
        int meets;
        int points;   // polyline points appended
    };
    const ClipRow clips[] = {
        {"everything", {-1, -1, 6, 6}, 1, 16},
        {"one piece", {1.3, 1, 1.8, 3}, 1, 2},
        // Touching the polyline in one point meets it but draws nothing.
        {"touching its start", {-1, 2, 0, 3}, 1, 0},
        {"away", {1, 3, 2, 4}, 0, 0},
    };
    for (const ClipRow &clip : clips) {
        SCOPED_TRACE(clip.name);
        EXPECT_EQ(clip.meets, object_meets_rect(locus, &clip.box));
        DrawShape shape;
        clear_draw_shape(&shape);
        EXPECT_EQ(clip.points > 0 ? 1 : 0, row->clip(locus, &clip.box, &shape));
        EXPECT_EQ(clip.points, shape.count);
        if (clip.points == 0) {
            EXPECT_EQ(nullptr, shape.polyline);
        }
        release_draw_shape(&shape);
    }
    double distance = 0;
    Point2D above = {2, 5};
    ASSERT_EQ(1, compute_object_distance(&above, locus, &distance));
    EXPECT_NEAR(3, distance, 1e-12);
    Point2D foot;
    double parameter = 0;
    ASSERT_EQ(1, project_point_on_locus(get_locus_data(locus), &above, &foot, &parameter, nullptr));
    EXPECT_NEAR(0.4, parameter, 1e-12);
}

// A point on a hyperbola or parabola runs off to infinity: the locus of the
// midpoint between it and a fixed point is the carrier shrunk by half about
// that point, drawn whole on the page and never joined across infinity.
TEST_F(LociTest, LocusAlongAnOpenConicIsDrawnWholeAndNeverAcrossInfinity) {
    struct Row {
        const char *name;
        std::function<FigureObject *()> carrier;
    };
    const Row rows[] = {
        {"hyperbola by foci",
         [this] { return create_hyperbola_by_foci(list, point(-2, -6), point(2, -6), point(-1, -4.5)); }},
        {"hyperbola by five points",
         [this] {
             return create_conic_by_five_points(list, point(1, 0), point(-1, 0), point(2, sqrt(3)),
                                                point(-2, -sqrt(3)), point(3, -sqrt(8)));
         }},
        {"parabola", [this] { return create_parabola_by_focus_and_vertex(list, point(6, -3), point(7, -3)); }},
    };
    const Point2D fixed = {5, 5};
    const Box2D page = {-10, -7.5, 10, 7.5};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FigureObject *carrier = row.carrier();
        ASSERT_EQ(1, is_object_defined(carrier));
        FigureObject *driver = on(carrier, 0);
        FigureObject *locus = create_locus(list, create_midpoint(list, driver, point(fixed.x, fixed.y)), driver);
        ASSERT_EQ(1, is_object_defined(locus));
        // Far out the branches are nearly straight: they do not take every
        // evaluation.
        EXPECT_LT(get_locus_data(locus)->evaluations, LOCUS_SAMPLE_CAP);
        // The expected curve: the carrier's five points halved towards the fixed point.
        Point2D five[5];
        ASSERT_EQ(1, copy_conic_points(five, get_conic_data(carrier)->record));
        for (Point2D &q : five) q = {(q.x + fixed.x) / 2, (q.y + fixed.y) / 2};
        ConicRecord expected = {};
        ASSERT_EQ(1, conic_from_five_points(five, &expected));
        auto off_curve = [&expected](Point2D q) {
            double t = 0, distance = 0;
            EXPECT_EQ(1, project_point_on_conic(&expected, &q, nullptr, &t, &distance));
            return distance;
        };
        // No drawn segment on the page strays from the curve (a chord joining
        // the two ends of a branch through infinity would cross the page).
        std::vector<LocusSample> all = samples(locus);
        for (size_t i = 0; i + 1 < all.size(); ++i) {
            if (all[i].break_after || all[i].undefined || all[i + 1].undefined) continue;
            Point2D middle = {(all[i].x + all[i + 1].x) / 2, (all[i].y + all[i + 1].y) / 2};
            if (fabs(middle.x) > 20 || fabs(middle.y) > 20) continue;
            EXPECT_LT(off_curve(middle), 0.05) << "segment " << i << " from (" << all[i].x << ", " << all[i].y
                                               << ") to (" << all[i + 1].x << ", " << all[i + 1].y << ")";
        }
        // Every point of the curve on the page is drawn.
        int checked = 0;
        for (int k = -2000; k <= 2000; ++k) {
            Point2D q;
            if (conic_point_at_parameter(&expected, &q, k * 0.002) != 1) continue;
            if (q.x < page.xmin || q.x > page.xmax || q.y < page.ymin || q.y > page.ymax) continue;
            double distance = 0;
            ASSERT_EQ(1, project_point_on_locus(get_locus_data(locus), &q, nullptr, nullptr, &distance));
            EXPECT_LT(distance, 0.01) << "(" << q.x << ", " << q.y << ") is not drawn";
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }
}

// A traced point that exists only on part of the carrier gives the locus of
// that part, wherever along the carrier the part lies: the point may be
// undefined over the whole first stretch of the carrier (the first edge of a
// polygon, the arc of a conic around its point of parameter ±∞).
TEST_F(LociTest, PointDefinedOnlyAfterTheFirstStretchOfTheCarrier) {
    struct Row {
        const char *name;
        std::function<FigureObject *()> carrier;
        double from_x;  // the traced point exists where the driver's x exceeds this
        double reach_x; // the largest x of the driver on the carrier
    };
    const Row rows[] = {
        {"triangle whose first edge is vertical",
         [this] {
             FigureObject *corners[3] = {point(0, 0), point(0, 10), point(10, 5)};
             return create_polygon(list, corners, 3);
         },
         0.5, 10},
        {"ellipse drawn from its rightmost point",
         [this] {
             return create_conic_by_five_points(list, point(5, 0), point(0, 3), point(-5, 0), point(0, -3),
                                                point(3, 2.4));
         },
         -4, 5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FigureObject *carrier = row.carrier();
        ASSERT_EQ(1, is_object_defined(carrier));
        FigureObject *driver = on(carrier, 0.5);
        double from_x = row.from_x;
        auto x_of = [](double x, double *v) { *v = x; return 1; };
        auto y_of = [from_x](double x, double *v) { *v = 1; return x > from_x ? 1 : 0; };
        FigureObject *locus = create_locus(list, played_point(driver, x_of, y_of), driver);
        EXPECT_EQ(1, is_object_defined(locus));
        EXPECT_EQ(0.5, parameter_of(driver));
        if (!is_object_defined(locus)) continue;
        double least = 1e9, most = -1e9;
        for (const LocusSample &s : samples(locus)) {
            if (s.undefined) continue;
            least = fmin(least, s.x);
            most = fmax(most, s.x);
        }
        EXPECT_NEAR(row.from_x, least, 0.01);
        EXPECT_NEAR(row.reach_x, most, 0.01);
    }
}

// A point that exists on two short pieces of an ellipse, apart from its far
// parameters: the foot of the driver's perpendicular to the axis, where it
// meets a short level segment above the ellipse. The searches for the first
// and the last defined places run through the conic's far parameters from
// both ends; they must leave evaluations to find the pieces and refine them.
TEST_F(LociTest, PointOnShortPiecesOfAnEllipseIsFoundAndDrawn) {
    for (double from : {-3.0, -1.5, -0.2, 2.5}) {
        SCOPED_TRACE(from);
        FigureObject *ellipse = create_ellipse_by_foci(list, point(-3, 0), point(3, 0), point(0, 2));
        FigureObject *driver = on(ellipse, 0.3);
        FigureObject *axis = create_line_by_two_points(list, point(0, 0), point(1, 0));
        FigureObject *level = create_segment(list, point(from, 5), point(from + 0.3, 5));
        FigureObject *traced =
            create_intersection_point_at_index(list, create_perpendicular_line(list, axis, driver), level, 0);
        FigureObject *locus = create_locus(list, traced, driver);
        ASSERT_EQ(1, is_object_defined(locus));
        EXPECT_LT(get_locus_data(locus)->evaluations, LOCUS_SAMPLE_CAP);
        // Both pieces (the upper and the lower half of the ellipse) draw the
        // whole level segment.
        const PiecesOnLine drawn = pieces_on_line(locus, false, 5);
        EXPECT_EQ(2, drawn.count);
        EXPECT_NEAR(from, drawn.least, 1e-3);
        EXPECT_NEAR(from + 0.3, drawn.most, 1e-3);
        EXPECT_EQ(0.3, parameter_of(driver));
    }
}

// The foot of the perpendicular from a point on an ellipse to a line runs to
// and fro along the line, covering the ellipse's shadow. The conic's
// parameter crowds most of the curve near its base point, so a chord of
// parameters may span half the ellipse while the foot, swinging out and
// back, lies on the chord at the midpoint: the locus must still reach both
// ends of the shadow.
TEST_F(LociTest, FootOfAPointOnAnEllipseCoversItsWholeShadow) {
    struct Row {
        Point2D focus1, focus2, through;  // the ellipse
        Point2D from, to;                 // the line
    };
    const Row rows[] = {
        {{-3, 0}, {3, 0}, {0, 2}, {0, 0}, {1, 0}},
        {{-3, 0}, {3, 0}, {0, 2}, {0, 0}, {0.4, 0.9}},
        // Long and thin, drawn from a point near a focus.
        {{-3.895, 2.015}, {1.41, -1.245}, {1.675, -0.24}, {1.675, -0.24}, {2.545, 1.4}},
        {{-3.895, 2.015}, {1.41, -1.245}, {1.675, -0.24}, {0, 0}, {1, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "line towards (" << row.to.x << ", " << row.to.y << ")");
        FigureObject *ellipse = create_ellipse_by_foci(list, point(row.focus1.x, row.focus1.y),
                                                       point(row.focus2.x, row.focus2.y),
                                                       point(row.through.x, row.through.y));
        FigureObject *driver = on(ellipse, 0.3);
        FigureObject *line = create_line_by_two_points(list, point(row.from.x, row.from.y), point(row.to.x, row.to.y));
        FigureObject *foot =
            create_intersection_point_at_index(list, create_perpendicular_line(list, line, driver), line, 0);
        FigureObject *locus = create_locus(list, foot, driver);
        ASSERT_EQ(1, is_object_defined(locus));
        // The shadow: the centre's foot, give or take the half-width of the
        // ellipse along the line.
        Point2D u = {row.to.x - row.from.x, row.to.y - row.from.y};
        const double length = hypot(u.x, u.y);
        u.x /= length, u.y /= length;
        const double c = hypot(row.focus2.x - row.focus1.x, row.focus2.y - row.focus1.y) / 2;
        const double a = (hypot(row.through.x - row.focus1.x, row.through.y - row.focus1.y) +
                          hypot(row.through.x - row.focus2.x, row.through.y - row.focus2.y)) / 2;
        const double b = sqrt(a * a - c * c);
        const Point2D e = {(row.focus2.x - row.focus1.x) / (2 * c), (row.focus2.y - row.focus1.y) / (2 * c)};
        const double along = u.x * e.x + u.y * e.y, across = u.x * -e.y + u.y * e.x;
        const double centre = ((row.focus1.x + row.focus2.x) / 2 - row.from.x) * u.x +
                              ((row.focus1.y + row.focus2.y) / 2 - row.from.y) * u.y;
        const double half = hypot(a * along, b * across);
        double least = 1e9, most = -1e9;
        for (const LocusSample &s : samples(locus)) {
            if (s.undefined) continue;
            const double at = (s.x - row.from.x) * u.x + (s.y - row.from.y) * u.y;
            least = fmin(least, at);
            most = fmax(most, at);
        }
        EXPECT_NEAR(centre - half, least, 0.01);
        EXPECT_NEAR(centre + half, most, 0.01);
        EXPECT_EQ(0.3, parameter_of(driver));
    }
}

// A point that runs round a circle much faster than its driver runs along a
// line: a line's parameters span a hundred lengths, so the chords are still
// long when the late passes come. Chords that halve evenly are a smooth
// curve, not a jump, and are split on until they lie flat on the circle.
TEST_F(LociTest, FastPointDrivenAlongALineIsRefinedToTheTolerance) {
    struct Row {
        Point2D from, to;       // the driver's line
        Point2D pivot;          // the second point of the line through the driver
        Point2D centre, on;     // the circle
    };
    const Row rows[] = {
        {{-2, 2.695}, {-1.195, -2.9}, {-2.35, -2.225}, {1.45, 1.675}, {-2.805, -1.335}},
        {{0, 0}, {4, 0}, {0, -1}, {0, 6}, {5, 6}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.from.x);
        FigureObject *driver = on(create_line_by_two_points(list, point(row.from.x, row.from.y), point(row.to.x, row.to.y)), 0.3);
        FigureObject *line = create_line_by_two_points(list, driver, point(row.pivot.x, row.pivot.y));
        FigureObject *circle =
            create_circle_by_center_and_point(list, point(row.centre.x, row.centre.y), point(row.on.x, row.on.y));
        const double radius = hypot(row.on.x - row.centre.x, row.on.y - row.centre.y);
        FigureObject *locus = create_locus(list, create_intersection_point_at_index(list, line, circle, 0), driver);
        ASSERT_EQ(1, is_object_defined(locus));
        std::vector<LocusSample> all = samples(locus);
        int drawn = 0;
        for (size_t i = 0; i + 1 < all.size(); ++i) {
            if (all[i].break_after || all[i].undefined || all[i + 1].undefined) continue;
            ++drawn;
            EXPECT_NEAR(radius, hypot(all[i].x - row.centre.x, all[i].y - row.centre.y), 1e-9);
            // The sagitta of the chord on the circle.
            const double half = hypot(all[i + 1].x - all[i].x, all[i + 1].y - all[i].y) / 2;
            EXPECT_LE(radius - sqrt(radius * radius - half * half), 0.01) << "chord " << i;
        }
        EXPECT_GT(drawn, 20);
        EXPECT_EQ(0.3, parameter_of(driver));
    }
}

// A point on a piece of a parabola that runs from its near parameters over
// the breakpoint at +-50 into its far ones: where the line through the
// driver and a point below the vertex meets a short level segment further
// down. Far out the line turns upright, so the crossing settles towards the
// point's plumb line. The search through the far parameters is too coarse
// to meet the piece, which must still be drawn whole.
TEST_F(LociTest, PieceOfAParabolaAcrossItsFarParametersIsDrawnWhole) {
    // y = x^2 / 4 is (-2t, t^2): the line through (0, -1) meets y = -11 at
    // x = 20t / (t^2 + 1), between 0.2 and 0.8 for t from 25 to 100 (and
    // for a piece near the vertex that the search may not meet).
    for (double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        FigureObject *parabola = create_parabola_by_focus_and_vertex(list, point(0, 1), point(0, 0));
        FigureObject *driver = on(parabola, 0.3);
        FigureObject *line = create_line_by_two_points(list, driver, point(0, -1));
        FigureObject *level = create_segment(list, point(0.2 * side, -11), point(0.8 * side, -11));
        FigureObject *locus = create_locus(list, create_intersection_point_at_index(list, line, level, 0), driver);
        ASSERT_EQ(1, is_object_defined(locus));
        double least = 1e9, most = -1e9;
        for (const LocusSample &s : samples(locus)) {
            if (s.undefined) continue;
            least = fmin(least, fabs(s.x));
            most = fmax(most, fabs(s.x));
        }
        EXPECT_NEAR(0.2, least, 1e-3);
        EXPECT_NEAR(0.8, most, 1e-3);
        EXPECT_EQ(0.3, parameter_of(driver));
    }
}

// A point that exists on two pieces of an arc, a short one near the arc's
// start and a long one further on: where the line through the driver and a
// fixed point crosses a segment. The search for the first defined place meets
// the long piece first, on a coarse grid; it must go on to the short one,
// nearer the start. Drawn from either end, every place where the point
// exists lies on the locus.
TEST_F(LociTest, ShortPieceBeforeALongOneIsDrawn) {
    const Point2D ends[2] = {{-0.505, -2.92}, {0.74, 2.3}};
    for (int reversed = 0; reversed < 2; ++reversed) {
        SCOPED_TRACE(reversed);
        FigureObject *arc = create_arc_by_three_points(list, point(ends[reversed].x, ends[reversed].y),
                                                       point(-4.78, 2.625),
                                                       point(ends[1 - reversed].x, ends[1 - reversed].y));
        FigureObject *driver = on(arc, 0.3);
        FigureObject *line = create_line_by_two_points(list, driver, point(-4.43, 0.965));
        FigureObject *crossing =
            create_intersection_point_at_index(list, line, create_segment(list, point(1.215, 0.055), point(-3.24, -2.835)), 0);
        FigureObject *locus = create_locus(list, crossing, driver);
        ASSERT_EQ(1, is_object_defined(locus));
        LocusPayload drawn = {};
        ASSERT_EQ(1, copy_locus_data(&drawn, get_locus_data(locus)));
        int defined = 0, missed = 0;
        double first_missed = -1;
        for (int k = 0; k <= 2000; ++k) {
            store_point_on_parameter(driver, k / 2000.0);
            invalidate_dependants(driver);
            Point2D at;
            if (query_point_position(crossing, &at) != 1) continue;
            ++defined;
            double distance = 0;
            ASSERT_EQ(1, project_point_on_locus(&drawn, &at, nullptr, nullptr, &distance));
            if (distance < 0.01) continue;
            if (!missed++) first_missed = k / 2000.0;
        }
        EXPECT_GT(defined, 400);
        EXPECT_EQ(0, missed) << "first at parameter " << first_missed;
        release_locus_payload(&drawn);
    }
}

// The carrier's step follows its size: a locus whose circle or line was
// dragged larger or smaller is sampled as the same locus computed afresh on
// it (as in the figure read back from its file), not with the step of its
// first size.
TEST_F(LociTest, CarrierResizedIsSampledAsAFreshLocus) {
    struct Row {
        const char *name;
        Point2D start, first, dragged;  // the carrier's two points, the second one dragged
        bool circle;
    };
    const Row rows[] = {
        {"circle grown", {0, 0}, {0.5, 0}, {4, 0}, true},
        {"circle shrunk", {0, 0}, {4, 0}, {0.5, 0}, true},
        {"line stretched", {-1, -1}, {-0.9, -1}, {3, -1}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FigureObject *moved = point(row.first.x, row.first.y);
        FigureObject *start = point(row.start.x, row.start.y);
        FigureObject *carrier = row.circle ? create_circle_by_center_and_point(list, start, moved)
                                           : create_line_by_two_points(list, start, moved);
        FigureObject *driver = on(carrier, 0.3);
        // Defined only while the line through the driver crosses a segment.
        FigureObject *line = create_line_by_two_points(list, driver, point(0, 6));
        FigureObject *traced =
            create_intersection_point_at_index(list, line, create_segment(list, point(-1, 3), point(1, 3)), 0);
        FigureObject *locus = create_locus(list, traced, driver);
        ASSERT_EQ(1, is_object_defined(locus));
        change_point_position(moved, &row.dragged);
        ASSERT_EQ(1, is_object_defined(locus));
        const double step = get_locus_data(locus)->sampling->step;
        const std::vector<LocusSample> kept = samples(locus);
        release_locus_payload(get_locus_data(locus));
        invalidate_dependants(locus);
        ASSERT_EQ(1, is_object_defined(locus));
        EXPECT_EQ(get_locus_data(locus)->sampling->step, step);
        const std::vector<LocusSample> fresh = samples(locus);
        ASSERT_EQ(fresh.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(fresh[i].parameter, kept[i].parameter) << i;
            EXPECT_EQ(fresh[i].undefined, kept[i].undefined) << i;
        }
    }
}

// A point that exists only near one corner of a polygon, away from its first
// and last edges: where the level line through the driver meets a short
// upright segment. The searches for the first and the last defined places
// cross the edges before and after the corner; they must leave evaluations
// for the pieces on the corner's two edges and their refinement.
TEST_F(LociTest, PointNearOneCornerOfAPolygonIsFoundAndDrawn) {
    struct Row {
        const char *name;
        std::function<FigureObject *()> carrier;
    };
    const Row rows[] = {
        {"heptagon whose top is its fourth vertex",
         [this] {
             FigureObject *corners[7] = {point(0, 0),  point(4, 0),  point(5, 2),   point(2, 5),
                                         point(-1, 3), point(-2, 2), point(-1, 0.5)};
             return create_polygon(list, corners, 7);
         }},
        {"regular octagon from its rightmost vertex",
         [this] { return create_regular_polygon(list, point(0, 0), point(5, 0), 8, 1); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FigureObject *carrier = row.carrier();
        ASSERT_EQ(1, is_object_defined(carrier));
        FigureObject *driver = on(carrier, 0.5);
        FigureObject *upright = create_line_by_two_points(list, point(0, 0), point(0, 1));
        FigureObject *post = create_segment(list, point(10, 4.5), point(10, 4.8));
        FigureObject *traced =
            create_intersection_point_at_index(list, create_perpendicular_line(list, upright, driver), post, 0);
        FigureObject *locus = create_locus(list, traced, driver);
        ASSERT_EQ(1, is_object_defined(locus));
        EXPECT_LT(get_locus_data(locus)->evaluations, LOCUS_SAMPLE_CAP);
        // Both edges at the corner draw the whole post.
        const PiecesOnLine drawn = pieces_on_line(locus, true, 10);
        EXPECT_EQ(2, drawn.count);
        EXPECT_NEAR(4.5, drawn.least, 1e-3);
        EXPECT_NEAR(4.8, drawn.most, 1e-3);
        EXPECT_EQ(0.5, parameter_of(driver));
    }
}

TEST_F(LociTest, CopiesRecycleRecordsAndFailOnMemory) {
    FigureObject *driver = segment_driver();
    FigureObject *locus = create_locus(list, create_midpoint(list, driver, point(0, 4)), driver);
    ASSERT_EQ(1, is_object_defined(locus));
    LocusPayload copy = {};
    ASSERT_EQ(1, copy_locus_data(&copy, get_locus_data(locus)));
    ASSERT_EQ(1, copy_locus_data(&copy, get_locus_data(locus)));  // the first copy's records are reused
    int count = 0;
    for (LocusSample *s = copy.samples; s; s = s->next) ++count;
    EXPECT_EQ(9, count);
    ASSERT_NE(nullptr, copy.sampling);
    EXPECT_EQ(0.01, copy.sampling->step);
    LocusPayload fresh = {};
    set_allocation_failure_countdown(3);
    EXPECT_EQ(0, copy_locus_data(&fresh, get_locus_data(locus)));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(nullptr, fresh.samples);
    EXPECT_EQ(nullptr, fresh.sampling);
    release_locus_payload(&copy);
    release_locus_payload(&fresh);
}

}  // namespace

// A driver redefined as a point on another carrier (the redefinition tool
// merges the old driver into the new one): the locus is sampled over the
// new carrier's range, not the old one's.
TEST_F(LociTest, DriverRedefinedOnAnotherCarrier) {
    FigureObject *old_driver = on(create_circle_by_center_and_point(list, point(0, 0), point(2, 0)), 1.0);
    FigureObject *traced = create_midpoint(list, old_driver, point(0, 4));
    FigureObject *locus = create_locus(list, traced, old_driver);
    ASSERT_EQ(1, is_object_defined(locus));
    ASSERT_EQ(1, get_locus_data(locus)->sampling->closed);
    FigureObject *new_driver = on(create_segment(list, point(0, 0), point(10, 0)), 0.45);
    ASSERT_EQ(1, merge_objects(new_driver, old_driver, nullptr, nullptr, nullptr));
    ASSERT_EQ(new_driver, locus->parents[1]);
    ASSERT_EQ(1, is_object_defined(locus));
    // The midpoints of the segment's points and (0, 4): from (0, 2) to (5, 2).
    std::vector<LocusSample> all = samples(locus);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(0, all.front().parameter);
    EXPECT_EQ(1, all.back().parameter);
    EXPECT_NEAR(5, all.back().x, 1e-12);
    for (const LocusSample &s : all) {
        EXPECT_FALSE(s.undefined);
        EXPECT_NEAR(2, s.y, 1e-12);
    }
    const LocusSampling *s = get_locus_data(locus)->sampling;
    EXPECT_EQ(0, s->closed);
    EXPECT_EQ(2, s->count);
    EXPECT_EQ(1, s->breakpoints[1]);
}

// Whether a merge (a redefinition) leaves each locus depending on the merged
// point a driver on an object and a traced point that depends on it.
TEST_F(LociTest, MergeKeepsLociOnlyWhileTheTracedPointFollowsTheDriver) {
    FigureObject *driver = on(create_circle_by_center_and_point(list, point(0, 0), point(2, 0)), 1.0);
    FigureObject *other = point(6, 0);
    FigureObject *between = create_midpoint(list, driver, point(0, 6));  // on the path
    FigureObject *traced = create_midpoint(list, between, other);
    FigureObject *locus = create_locus(list, traced, driver);
    ASSERT_NE(nullptr, locus);
    FigureObject *free_point = point(9, 9);
    FigureObject *on_segment = on(create_segment(list, point(-9, -9), point(9, -9)), 0.5);
    FigureObject *after_driver = create_midpoint(list, driver, point(5, 5));  // depends on the driver
    struct Case {
        const char *name;
        FigureObject *kept, *duplicate;
        int keeps;
    } cases[] = {
        {"traced point as a free point", free_point, traced, 0},
        {"a point on the path as a free point", free_point, between, 0},
        {"driver as a free point", free_point, driver, 0},
        {"driver as a point on a segment", on_segment, driver, 1},
        {"a point off the path as a free point", free_point, other, 1},
        {"a point on the path as another point on the driver", after_driver, between, 1},
        {"traced point as another point on the driver", after_driver, traced, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.keeps, merge_keeps_loci(c.kept, c.duplicate));
    }
}

// A locus along a locus follows its carrier's breakpoints when the carrier
// is sampled anew over another carrier of its own.
TEST_F(LociTest, LocusAlongALocusFollowsItsCarrierRedefined) {
    FigureObject *old_driver = on(create_circle_by_center_and_point(list, point(0, 0), point(2, 0)), 1.0);
    FigureObject *carrier = create_locus(list, create_midpoint(list, old_driver, point(0, 4)), old_driver);
    ASSERT_EQ(1, is_object_defined(carrier));
    FigureObject *driver = on(carrier, 1.0);
    FigureObject *locus = create_locus(list, create_midpoint(list, driver, point(0, 0)), driver);
    ASSERT_EQ(1, is_object_defined(locus));
    ASSERT_EQ(1, get_locus_data(locus)->sampling->closed);
    FigureObject *new_driver = on(create_segment(list, point(0, 0), point(10, 0)), 0.45);
    ASSERT_EQ(1, merge_objects(new_driver, old_driver, nullptr, nullptr, nullptr));
    ASSERT_EQ(1, is_object_defined(carrier));
    ASSERT_EQ(1, is_object_defined(locus));
    // The carrier runs from (0, 2) to (5, 2); the locus of the midpoints of
    // its points and the origin from (0, 1) to (2.5, 1), open.
    const LocusSampling *s = get_locus_data(locus)->sampling;
    EXPECT_EQ(0, s->closed);
    ASSERT_EQ(2, s->count);
    EXPECT_EQ(1, s->breakpoints[1]);
    std::vector<LocusSample> all = samples(locus);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(1, all.back().parameter);
    for (const LocusSample &sample : all) {
        EXPECT_FALSE(sample.undefined);
        EXPECT_NEAR(1, sample.y, 1e-12);
    }
}

// A locus sampled while its traced point has no place where the driver
// stands leaves everything between the driver and the traced point evaluated
// again: an object of that path left unevaluated would stop the invalidation
// of a later drag there, and what else is built on it would stay behind.
TEST_F(LociTest, PathEvaluatedAgainWhenTheTracedPointIsUndefinedAtTheDriver) {
    struct Case {
        const char *name;
        // Builds on the driver a point of the path with a segment from it,
        // then the locus; gives the point and the move that leaves the traced
        // point without a place.
        std::function<FigureObject *(FigureObject *driver, std::function<void()> *lose)> build;
    };
    const Case cases[] = {
        {"a parent beside the path is undefined",
         [this](FigureObject *driver, std::function<void()> *lose) {
             create_segment(list, driver, point(6, -6));
             FigureObject *through = point(12, 0);
             FigureObject *crossing = create_intersection_point_at_index(
                 list, create_circle_by_center_and_point(list, point(10, 0), through),
                 create_circle_by_center_and_point(list, point(13, 0), point(15, 0)), 0);
             create_locus(list, create_midpoint(list, crossing, driver), driver);
             // The first circle shrinks away from the second.
             *lose = [through] {
                 Point2D at = {10.5, 0};
                 change_point_position(through, &at);
             };
             return driver;
         }},
        {"the path is undefined at the driver's place",
         [this](FigureObject *driver, std::function<void()> *lose) {
             FigureObject *between = create_midpoint(list, driver, point(4, 4));
             create_segment(list, between, point(6, -6));
             FigureObject *crossing = create_intersection_point_at_index(
                 list, create_segment(list, driver, point(0, 3)),
                 create_line_by_two_points(list, point(-10, 1), point(10, 1)), 0);
             create_locus(list, create_midpoint(list, crossing, between), driver);
             // Above y = 1 the segment from the driver no longer meets the line.
             *lose = [driver] {
                 Point2D at = {0, 2};
                 change_point_position(driver, &at);
             };
             return between;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ObjectList *own = list;
        list = create_object_list();
        FigureObject *driver = on(create_circle_by_center_and_point(list, point(0, 0), point(2, 0)), 0);
        std::function<void()> lose;
        FigureObject *watched = c.build(driver, &lose);
        FigureObject *segment = nullptr;
        for (FigureObject *o = list->first; o && !segment; o = o->next)
            if (o->kind == KIND_LINE_SEGMENT_BY_TWO_POINTS && o->parents[0] == watched) segment = o;
        ASSERT_NE(nullptr, segment);
        evaluate_all_objects(list, nullptr);
        lose();
        evaluate_all_objects(list, nullptr);
        for (FigureObject *o = list->first; o; o = o->next) {
            if (!o->evaluated) continue;
            for (int i = 0; i < o->parent_count; ++i) EXPECT_TRUE(o->parents[i]->evaluated) << "kind " << o->kind;
        }
        // The pupil drags the driver round: the segment follows.
        Point2D to = {-2, 0};
        ASSERT_EQ(1, change_point_position(driver, &to));
        evaluate_all_objects(list, nullptr);
        Point2D start, end, at;
        ASSERT_EQ(1, query_line_points(segment, &start, &end));
        ASSERT_EQ(1, query_point_position(watched, &at));
        EXPECT_NEAR(at.x, start.x, 1e-12);
        EXPECT_NEAR(at.y, start.y, 1e-12);
        free_object_list(&list, nullptr, nullptr);
        list = own;
    }
}
