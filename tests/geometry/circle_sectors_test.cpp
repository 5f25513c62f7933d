// Circle sectors: evaluation per kind and build code, the arc derived from
// the three points, parent checks, drawing, picking and distance through the
// kind rows, the builders and the sector vertices.
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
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

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

// Expected start angles and sweeps are given in radians as multiples of this value; the 1e-9
// tolerance in expect_sector leaves room for its rounding.
const double kPi = 3.141592653589793;

// Each test gets a circle of radius 2 about the origin and a start point (3, 0) off it; sectors
// read a point by its direction from the centre, so the quarter's arc still begins at (2, 0),
// angle 0.
class CircleSectorsTest : public ::testing::Test {
protected:
    // The centre is made first so tests can compare it with the vertex the sector hands back for
    // index 1; the circle runs through (2, 0), giving radius 2.
    void SetUp() override {
        list = create_object_list();
        centre = point(0, 0);
        circle = create_circle_by_center_and_point(list, centre, point(2, 0));
        start = point(3, 0);
    }
    // Every object the helpers make lives in this one list, so freeing it here releases them all.
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    // Defaults to a defined angle in degrees; tests pass UNIT_CLASS_RADIAN, UNIT_CLASS_LENGTH_TIME
    // for dilation ratios, or NUMBER_INDETERMINATE to get an undefined sector.
    FigureObject *number(double value, int unit_class = UNIT_CLASS_DEGREE, int state = NUMBER_DEFINED) {
        return make_test_number(list, value, unit_class, state);
    }
    // The quarter sector from (2, 0) to (0, 2) about the origin.
    FigureObject *quarter() { return create_circle_sector_by_two_points(list, circle, start, point(0, 5)); }
    ObjectList *list = nullptr;
    FigureObject *centre = nullptr, *circle = nullptr, *start = nullptr;
};

// One expected outcome: when defined is 0 the two angles are ignored.
struct SectorCase {
    const char *name;
    double start;   // expected start angle and sweep (radians); defined
    double sweep;
    int defined;
};

// The ASSERT macros return from this helper only, so a failed case is reported under its name and
// the calling loop goes on to the next one.
void expect_sector(FigureObject *sector, const SectorCase &c) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(nullptr, sector);
    ASSERT_EQ(c.defined, is_object_defined(sector));
    // An undefined sector has no arc worth checking here; tests that need the cleared arc look at
    // it themselves.
    if (!c.defined) return;
    const CircleSectorData *data = get_circlesector_data(sector);
    EXPECT_NEAR(c.start, data->arc.circle.phase, 1e-9);
    EXPECT_NEAR(c.sweep, data->arc.sweep, 1e-9);
    // The sweep is kept in [0, 2π): a whole turn or two ends on one ray must come out as 0, never
    // as 2π.
    EXPECT_GE(data->arc.sweep, 0);
    EXPECT_LT(data->arc.sweep, 2 * kPi);
}

// A negative angle wraps counterclockwise: -90 degrees gives -π/2 + 2π = 3π/2, and 360 degrees
// wraps to 0.
TEST_F(CircleSectorsTest, SweepRunsCounterClockwiseFromTheFirstPoint) {
    struct Row {
        SectorCase expected;
        double angle;
        int unit_class;
        int state;
    };
    const Row rows[] = {
        {{"+90 degrees: a quarter", 0, kPi / 2, 1}, 90, UNIT_CLASS_DEGREE, NUMBER_DEFINED},
        {{"-90 degrees: three quarters", 0, 3 * kPi / 2, 1}, -90, UNIT_CLASS_DEGREE, NUMBER_DEFINED},
        {{"0 degrees: sweep 0", 0, 0, 1}, 0, UNIT_CLASS_DEGREE, NUMBER_DEFINED},
        {{"a whole turn: sweep 0", 0, 0, 1}, 360, UNIT_CLASS_DEGREE, NUMBER_DEFINED},
        {{"radians used as they are", 0, 1, 1}, 1, UNIT_CLASS_RADIAN, NUMBER_DEFINED},
        {{"an indeterminate angle", 0, 0, 0}, 90, UNIT_CLASS_DEGREE, NUMBER_INDETERMINATE},
    };
    // Each row makes its own number object, so no two sectors here share parents and the builder
    // cannot hand back an earlier one.
    for (const Row &row : rows) {
        FigureObject *sector =
            create_circle_sector_by_point_and_number(list, circle, start, number(row.angle, row.unit_class, row.state));
        expect_sector(sector, row.expected);
    }
    // B's direction from the centre sets the end: (0, -0.5) lies inside the circle but below, so
    // the sweep from angle 0 runs on to 3π/2; (7, 0) shares A's ray and gives 0.
    const SectorCase by_points[] = {
        {"B above: a quarter", 0, kPi / 2, 1},
        {"B below: three quarters", 0, 3 * kPi / 2, 1},
        {"B on A's ray: sweep 0", 0, 0, 1},
    };
    // Indexed together with by_points: ends[i] is the second point of case i.
    const Point2D ends[] = {{0, 5}, {0, -0.5}, {7, 0}};
    for (int i = 0; i < 3; ++i)
        expect_sector(create_circle_sector_by_two_points(list, circle, start, point(ends[i].x, ends[i].y)),
                      by_points[i]);

    // A circle of radius 0 gives no sector, nor a first point on the centre.
    FigureObject *zero = create_circle_by_center_and_radius(list, point(5, 5));
    // A circle by a centre and a radius built without a radius object has radius 0, and a sector
    // on it stays undefined.
    expect_sector(create_circle_sector_by_two_points(list, zero, start, point(0, 5)), {"radius 0", 0, 0, 0});
    // A first point on the centre has no direction, so the sector cannot be defined even on a good
    // circle.
    FigureObject *on_centre = create_circle_sector_by_two_points(list, circle, point(0, 0), point(0, 5));
    expect_sector(on_centre, {"first point at the centre", 0, 0, 0});
    EXPECT_EQ(0, get_circlesector_data(on_centre)->arc.circle.radius);  // the arc part is cleared
}

// The source is the quarter with centre (0, 0), start 0 and sweep π/2; each row's expected start,
// sweep and centre follow from moving its three points.
TEST_F(CircleSectorsTest, BuiltSectorsTransformTheThreePoints) {
    FigureObject *source = quarter();
    FigureObject *origin = point(0, 0), *east = point(1, 0), *diagonal = point(1, 1);
    FigureObject *x_axis = create_line_by_two_points(list, origin, east);
    struct Row {
        SectorCase expected;
        int code;
        std::vector<FigureObject *> operands;
        Point2D centre;
    };
    // Central symmetry about (1, 0) sends the centre to (2, 0) and turns every direction by π, so
    // the start becomes π; the x-axis mirror reverses orientation, so the image of (0, 2), at
    // 3π/2, becomes the start.
    const Row rows[] = {
        {{"central symmetry", kPi, kPi / 2, 1}, BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY, {east}, {2, 0}},
        // The mirror image of a quarter is a quarter, not three quarters.
        {{"axial symmetry", 3 * kPi / 2, kPi / 2, 1}, BUILD_CIRCLESECTOR_BUILT_AXIAL_SYMETRY, {x_axis}, {0, 0}},
        {{"vector", 0, kPi / 2, 1}, BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_VECTOR,
         {create_vector_by_two_points(list, east, point(2, 3))}, {1, 3}},
        {{"two points", 0, kPi / 2, 1}, BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_TWO_POINTS, {origin, diagonal}, {1, 1}},
        {{"rotation by 90", kPi / 2, kPi / 2, 1}, BUILD_CIRCLESECTOR_BUILT_ROTATE, {origin, number(90)}, {0, 0}},
        {{"dilation by -1", kPi, kPi / 2, 1}, BUILD_CIRCLESECTOR_BUILT_DILATE, {origin, number(-1)}, {0, 0}},
        {{"dilation by 0", 0, 0, 0}, BUILD_CIRCLESECTOR_BUILT_DILATE, {origin, number(0)}, {0, 0}},
    };
    // The source always comes first, followed by the operands in the order the build code takes
    // them.
    for (const Row &row : rows) {
        std::vector<FigureObject *> parents = {source};
        parents.insert(parents.end(), row.operands.begin(), row.operands.end());
        FigureObject *image = create_built_circle_sector(list, row.code, parents.data(), (int)parents.size());
        expect_sector(image, row.expected);
        // Undefined images have no centre to compare, and the rebuild check is left to the defined
        // rows.
        if (!row.expected.defined) continue;
        SCOPED_TRACE(row.expected.name);
        EXPECT_NEAR(row.centre.x, get_circlesector_data(image)->centre.x, 1e-9);
        EXPECT_NEAR(row.centre.y, get_circlesector_data(image)->centre.y, 1e-9);
        EXPECT_EQ(row.code, get_object_build_code(image));
        // Built again from the same parents: the same object.
        EXPECT_EQ(image, create_built_circle_sector(list, row.code, parents.data(), (int)parents.size()));
    }
    // Images of images follow the source.
    FigureObject *parents[3] = {source, origin, number(2, UNIT_CLASS_LENGTH_TIME)};
    // Dilation by 2 about the origin doubles the radius to 4; the central symmetry of that image
    // keeps 4, which shows the second image reads its source's current arc.
    FigureObject *twice = create_built_circle_sector(list, BUILD_CIRCLESECTOR_BUILT_DILATE, parents, 3);
    FigureObject *again[2] = {twice, east};
    FigureObject *mirrored = create_built_circle_sector(list, BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY, again, 2);
    ASSERT_EQ(1, is_object_defined(mirrored));
    EXPECT_NEAR(4, get_circlesector_data(mirrored)->arc.circle.radius, 1e-12);
}

TEST_F(CircleSectorsTest, ParentChecksAndBuilders) {
    // An arc by three points is passed where a circle is wanted, so rows using it must be refused.
    FigureObject *a = point(0, 5), *arc = create_arc_by_three_points(list, point(2, 0), point(0, 2), point(-2, 0));
    FigureObject *angle = number(30);
    struct Row {
        const char *name;
        int kind, code;
        std::vector<FigureObject *> parents;
        int ok;
    };
    FigureObject *sector = quarter();
    // "the two points must differ" compares objects: {circle, a, a} repeats one object.
    const Row rows[] = {
        {"circle and two points", KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS, 0, {circle, start, a}, 1},
        {"an arc is no circle", KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS, 0, {arc, start, a}, 0},
        {"the two points must differ", KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS, 0, {circle, a, a}, 0},
        {"circle, point, number", KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER, 0, {circle, a, angle}, 1},
        {"a point for the number", KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER, 0, {circle, a, start}, 0},
        {"central symmetry", KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY, {sector, a}, 1},
        {"axial needs a line", KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_AXIAL_SYMETRY, {sector, a}, 0},
        {"vector needs a vector", KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_VECTOR, {sector, a}, 0},
        {"rotation", KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_ROTATE, {sector, a, angle}, 1},
        {"rotation count", KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_ROTATE, {sector, a}, 0},
        {"source must be a sector", KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY, {circle, a}, 0},
        {"another build code", KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLE_BUILT_ROTATE, {sector, a, angle}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.ok, check_circlesector_parents(row.parents.data(), (int)row.parents.size(), row.kind, row.code));
    }
    EXPECT_EQ(0, check_circlesector_parents(nullptr, 3, KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS, 0));

    // b sits where a does but is a separate object, so the builder's search tells ab from ba by
    // object and order, not by position.
    FigureObject *b = point(0, 5);
    FigureObject *ab = create_circle_sector_by_two_points(list, circle, a, b);
    EXPECT_EQ(ab, create_circle_sector_by_two_points(list, circle, a, b));
    EXPECT_NE(ab, create_circle_sector_by_two_points(list, circle, b, a));
    EXPECT_EQ(nullptr, create_circle_sector_by_two_points(list, arc, a, b));
    FigureObject *by_angle = create_circle_sector_by_point_and_number(list, circle, a, angle);
    EXPECT_EQ(by_angle, create_circle_sector_by_point_and_number(list, circle, a, angle));
    // A point in the number slot is refused, as the matching parent-check row shows.
    EXPECT_EQ(nullptr, create_circle_sector_by_point_and_number(list, circle, a, b));
}

TEST_F(CircleSectorsTest, DrawnPickedAndMeasuredThroughTheKindRows) {
    FigureObject *sector = quarter();
    ASSERT_EQ(1, is_object_defined(sector));

    DrawShape shape;
    clear_draw_shape(&shape);
    Box2D all = {-5, -5, 5, 5};
    const KindRow *row = get_kind_row(KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS);
    // The arc goes in points as one start/end pair, and the two radii go in extra as segment ends;
    // extra[0] is (2, 0) and extra[3] is (0, 2).
    ASSERT_EQ(1, row->clip(sector, &all, &shape));
    EXPECT_EQ(2, shape.count);     // the arc as one start/end pair
    EXPECT_EQ(4, shape.extra_count);  // both radii
    EXPECT_NEAR(2, shape.extra[0].x, 1e-12);
    EXPECT_NEAR(2, shape.extra[3].y, 1e-12);
    // A box that only the radius along the x axis crosses.
    Box2D on_radius = {0.5, -0.5, 1.5, 0.5};
    // The shape is reused without clearing: each clip call resets the counts itself, here to no
    // arc and one radius.
    ASSERT_EQ(1, row->clip(sector, &on_radius, &shape));
    EXPECT_EQ(0, shape.count);
    EXPECT_EQ(2, shape.extra_count);
    Box2D away = {-3, -3, -2.5, -2.5};
    // The box lies in the third quadrant, outside the quarter, so the clip finds nothing and
    // empties extra as well.
    EXPECT_EQ(0, row->clip(sector, &away, &shape));
    EXPECT_EQ(0, shape.extra_count);

    struct PickRow {
        const char *name;
        Box2D box;
        int meets, code, index;
    };
    // Index 0 is the first point and 1 the centre, the same numbering create_circle_sector_vertex
    // uses.
    const PickRow picks[] = {
        // The centre wins over the radii and the arc that cross the box too.
        {"box on the centre", {-0.1, -0.1, 0.1, 0.1}, 1, PART_SECTOR_POINT, 1},
        {"box on the first point", {1.9, -0.1, 2.1, 0.1}, 1, PART_SECTOR_POINT, 0},
        {"box on the arc", {1.3, 1.3, 1.5, 1.5}, 1, PART_SECTOR_ARC, 0},
        {"box on a radius", {0.9, -0.1, 1.1, 0.1}, 1, PART_SECTOR_ARC, 0},
        {"box inside", {0.5, 0.5, 0.7, 0.7}, 0, PART_SECTOR_INTERIOR, 0},
        {"box in the missing three quarters", {-0.7, -0.7, -0.5, -0.5}, 0, PART_NONE, 0},
    };
    for (const PickRow &pick : picks) {
        SCOPED_TRACE(pick.name);
        PickPart part;
        EXPECT_EQ(pick.meets, object_meets_rect(sector, &pick.box));
        // A pick succeeds whenever some part is found, the interior included, even though
        // object_meets_rect does not count a box that only lies inside.
        EXPECT_EQ(pick.code != PART_NONE ? 1 : 0, pick_object_part(&pick.box, &part, sector));
        EXPECT_EQ(pick.code, part.code);
        EXPECT_EQ(pick.index, part.index);
    }

    struct DistanceRow {
        const char *name;
        Point2D at;
        double distance;
    };
    // These are distances to the arc alone: (1, 0) on a radius is 1 from the arc end (2, 0), the
    // centre is one radius away, and (3, 3) is √18 − 2 from the arc point at 45 degrees.
    const DistanceRow distances[] = {
        {"on a radius, far from the arc", {1, 0}, 1},
        {"the centre", {0, 0}, 2},
        {"beyond the arc", {3, 3}, sqrt(18) - 2},
        {"behind the first end", {2, -1}, 1},
    };
    for (const DistanceRow &d : distances) {
        SCOPED_TRACE(d.name);
        double distance = -1;
        ASSERT_EQ(1, compute_object_distance(&d.at, sector, &distance));
        EXPECT_NEAR(d.distance, distance, 1e-12);
    }
    Point2D centre_at;
    double radius = 0;
    // The query gives the centre and radius of the sector's circle, and refuses anything that is
    // not a sector, such as the circle itself.
    ASSERT_EQ(1, query_circlesector_geometry(sector, &centre_at, &radius));
    EXPECT_EQ(2, radius);
    EXPECT_EQ(0, query_circlesector_geometry(circle, &centre_at, &radius));
}

TEST_F(CircleSectorsTest, VerticesAreTheCirclesOwnPointsWhenItHasThem) {
    FigureObject *on_circle = create_point_on_object(list, circle);
    FigureObject *free_end = point(0, 5);
    FigureObject *sector = create_circle_sector_by_two_points(list, circle, on_circle, free_end);
    // Index 1 hands back the circle's own centre object and index 0 the point already on the
    // circle, so no new object is made.
    EXPECT_EQ(centre, create_circle_sector_vertex(list, sector, 1));
    EXPECT_EQ(on_circle, create_circle_sector_vertex(list, sector, 0));
    // A free second point does not lie on the circle: a vertex point stands
    // for its projection.
    int before = list->count;
    // For the free end (0, 5) a new vertex point is made once, at its projection (0, 2), and found
    // again by the next call, so the list grows by one only.
    FigureObject *second = create_circle_sector_vertex(list, sector, 2);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(before + 1, list->count);
    EXPECT_EQ(second, create_circle_sector_vertex(list, sector, 2));
    Point2D at;
    ASSERT_EQ(1, query_point_position(second, &at));
    EXPECT_NEAR(0, at.x, 1e-12);
    EXPECT_NEAR(2, at.y, 1e-12);
    // The vertices of a built sector are its points.
    FigureObject *parents[2] = {sector, point(1, 0)};
    // The image's centre is a new vertex point that follows the transform: central symmetry about
    // (1, 0) takes (0, 0) to (2, 0).
    FigureObject *image = create_built_circle_sector(list, BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY, parents, 2);
    FigureObject *image_centre = create_circle_sector_vertex(list, image, 1);
    ASSERT_EQ(KIND_POINT_VERTEX_OF_CIRCLE_SECTOR, image_centre->kind);
    ASSERT_EQ(1, query_point_position(image_centre, &at));
    EXPECT_NEAR(2, at.x, 1e-12);
    // Vertex indices run from 0 to 2 only.
    EXPECT_EQ(nullptr, create_circle_sector_vertex(list, sector, 3));
}

}  // namespace

// A second point that a dilation about the centre keeps on the first point's
// ray, a hair off the x axis on a circle of radius 10: the angles of the two
// ends, taken by arc cosine, differed by about 1e-8 there, their points on the
// circle by more than the merge distance, and the sector came out a full disc
// measuring 360 degrees instead of an empty sector measuring 0.
TEST_F(CircleSectorsTest, EndsOnOneRayFromTheCentreMakeAnEmptySector) {
    struct Case {
        Point2D a;
        double ratio;
    } cases[] = {
        {{-20, 2e-7}, 3}, {{-16, 5e-7}, 2.5}, {{8, -1e-7}, 3}, {{12, 5e-7}, 1.5}, {{20, -1e-6}, 2.5},
    };
    // A circle of radius 10 about the same centre; each A lies within 1e-6 of the x axis, on
    // either side of it.
    FigureObject *wide = create_circle_by_center_and_point(list, centre, point(10, 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "A(" << c.a.x << ", " << c.a.y << ") ratio " << c.ratio);
        FigureObject *a = point(c.a.x, c.a.y);
        // A positive ratio about the centre keeps B on A's ray, rounding aside, so the sweep is
        // expected to be exactly 0 and not a full turn.
        FigureObject *b = create_point_dilation(list, a, centre, number(c.ratio, UNIT_CLASS_LENGTH_TIME));
        FigureObject *sector = create_circle_sector_by_two_points(list, wide, a, b);
        ASSERT_NE(nullptr, sector);
        ASSERT_EQ(1, is_object_defined(sector));
        EXPECT_EQ(0, get_circlesector_data(sector)->arc.sweep);
        FigureObject *measure = create_circle_sector_angle_number(list, sector);
        ASSERT_EQ(1, evaluate_object(measure));
        NumberValue value;
        ASSERT_EQ(1, read_defined_number(measure, &value));
        // The measure is compared only to within 1e-6, while the sweep above has to be exactly 0.
        EXPECT_NEAR(0, value.value, 1e-6);
    }
}
