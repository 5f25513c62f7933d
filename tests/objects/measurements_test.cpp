// Built numbers: measurements against their closed forms, the condition
// operators and their dead band, the inside counter, cardinals and sums of
// container properties over nested sets.
#include "core/geometry/groups.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

#include <gtest/gtest.h>
#include <math.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each test builds its objects into one fresh list. Containers made through container() are
// remembered so that TearDown can empty them before the list is freed.
class MeasurementsTest : public ::testing::Test {
protected:
    // Every helper below creates its objects in this list, so one free_object_list call in
    // TearDown releases all of them, including the points that polygon and circle create for
    // themselves.
    void SetUp() override { list = create_object_list(); }
    void TearDown() override {
        // The members were listed by hand, without their back links: the
        // list frees them in any order, so the containers forget them first.
        for (FigureObject *box : containers) get_container_data(box)->member_count = 0;
        // This runs only after every tracked container reports zero members, so freeing cannot
        // follow a member pointer to an object the list has already released.
        free_object_list(&list, nullptr, nullptr);
    }
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    FigureObject *number(double v) { return create_free_number(list, v); }
    // Each vertex becomes a new free point, in the given order, and the points' array is passed
    // with its count. Two polygons with the same vertices therefore share no points.
    FigureObject *polygon(std::vector<Point2D> vertices) {
        std::vector<FigureObject *> points;
        for (const Point2D &v : vertices) points.push_back(point(v.x, v.y));
        return create_polygon(list, points.data(), (int)points.size());
    }
    // The second point sits r to the right of the centre, so the radius is r. For example,
    // circle(1, 1, 2) builds points (1, 1) and (3, 1).
    FigureObject *circle(double x, double y, double r) {
        return create_circle_by_center_and_point(list, point(x, y), point(x + r, y));
    }
    // Members are appended straight to the member array, not through a group call, so they carry
    // no back links. That is why TearDown must clear member_count.
    FigureObject *container(std::vector<FigureObject *> members) {
        FigureObject *box = create_container(list);
        containers.push_back(box);
        ContainerData *data = get_container_data(box);
        for (FigureObject *m : members) append_object_pointer(&data->members, &data->member_count, m);
        return box;
    }
    // A built number the builders would refuse, for the evaluator's own checks.
    FigureObject *raw_number(int code, std::vector<FigureObject *> parents) {
        // This skips the per-measurement builders and creates the kind directly from the parents.
        // The build code stored next decides what the evaluator tries to compute.
        FigureObject *n = create_builder_object(list, KIND_NUMBER_BUILT, parents.data(), (int)parents.size());
        // On a failed creation this returns nullptr, which expect_table's ASSERT_NE reports for
        // the row.
        if (n) store_number_build_code(n, code);
        return n;
    }
    ObjectList *list = nullptr;
    // This holds every box made by container(), in creation order, for TearDown.
    std::vector<FigureObject *> containers;
};

// The literal has more digits than a double holds, so PI is the nearest double to pi.
const double PI = 3.14159265358979323846;

// Each row is one expected measurement. make builds the number only when the row runs. cm_power is
// the power of cm in the unit: 1 for lengths and distances, 2 for areas, 3 for volumes, 0 for
// slopes, angles and plain numbers.
struct Measured {
    const char *name;
    std::function<FigureObject *()> make;
    int defined;
    double value;
    int cm_power;
};

// A number that cannot be computed stays in the figure, indeterminate.
int has_defined_value(FigureObject *number, NumberValue *out) {
    // && binds before ?:, so the result is 1 only when the query succeeds and the state is
    // NUMBER_DEFINED. An infinite or indeterminate record gives 0.
    return query_number_record(number, out) && out->state == NUMBER_DEFINED ? 1 : 0;
}

void expect_table(const std::vector<Measured> &rows) {
    for (const Measured &row : rows) {
        SCOPED_TRACE(row.name);
        FigureObject *n = row.make();
        ASSERT_NE(nullptr, n);
        NumberValue record;
        // An ASSERT here ends the whole test at the first row whose definedness is wrong, so later
        // rows are not run.
        ASSERT_EQ(row.defined, has_defined_value(n, &record));
        // For rows expected to be undefined, the value and cm_power fields are not checked.
        if (!row.defined) continue;
        // The tolerance is relative above 1 and absolute below. For 4*PI ≈ 12.566 it is about
        // 1.26e-11; for a value of 0 it is 1e-12.
        EXPECT_NEAR(row.value, record.value, 1e-12 * fmax(1.0, fabs(row.value)));
        EXPECT_EQ(row.cm_power, record.cm_power);
    }
}

TEST_F(MeasurementsTest, LengthsAreasAndVolumesMatchTheirClosedForms) {
    auto length = [this](FigureObject *o) { return create_length_number(list, o); };
    auto area = [this](FigureObject *o) { return create_area_number(list, o); };
    auto volume = [this](FigureObject *o) { return create_volume_number(list, o); };
    // The regular polygon is given by its centre and a vertex, so this is the circumradius. A
    // hexagon's side equals its circumradius, giving an area of 6*sqrt(3) ≈ 10.392.
    double hexagon_side = 2;
    // cos(72°)/cos(36°) ≈ 0.309/0.809 ≈ 0.382.
    double star_inner = cos(2 * PI / 5) / cos(PI / 5);   // inner radius of a pentagram of radius 1
    // The half-circle arc through (1, 0), (0, 1) and (-1, 0) has radius 1, so its length is PI.
    // The quarter sector of radius 2 has an arc of PI plus two radii of 2, so its length is PI + 4
    // and its area is 4*PI/4 = PI.
    std::vector<Measured> rows = {
        {"segment length", [&] { return length(create_segment(list, point(0, 0), point(3, 4))); }, 1, 5, 1},
        {"circle length", [&] { return length(circle(1, 1, 2)); }, 1, 4 * PI, 1},
        {"circle area", [&] { return area(circle(1, 1, 2)); }, 1, 4 * PI, 2},
        {"half-circle arc length",
         [&] { return length(create_arc_by_three_points(list, point(1, 0), point(0, 1), point(-1, 0))); }, 1, PI,
         1},
        {"arc area is undefined",
         [&] {
             // The builder would refuse an area for an arc, so the number is built raw. The
             // evaluator must leave it indeterminate.
             return raw_number(BUILD_NUMBER_BUILT_AREA,
                               {create_arc_by_three_points(list, point(1, 0), point(0, 1), point(-1, 0))});
         }, 0, 0, 2},
        {"quarter sector length",
         [&] { return length(create_circle_sector_by_two_points(list, circle(0, 0, 2), point(2, 0), point(0, 2))); },
         1, PI + 4, 1},
        {"quarter sector area",
         [&] { return area(create_circle_sector_by_two_points(list, circle(0, 0, 2), point(2, 0), point(0, 2))); },
         1, PI, 2},
        {"square perimeter", [&] { return length(polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}})); }, 1, 8, 1},
        {"square area", [&] { return area(polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}})); }, 1, 4, 2},
        {"regular hexagon area",
         [&] { return area(create_regular_polygon(list, point(0, 0), point(hexagon_side, 0), 6, 1)); }, 1,
         3 * sqrt(3.0) / 2 * hexagon_side * hexagon_side, 2},
        {"regular hexagon perimeter",
         [&] { return length(create_regular_polygon(list, point(0, 0), point(hexagon_side, 0), 6, 1)); }, 1,
         6 * hexagon_side, 1},
        {"crossed quadrilateral fills two triangles",
         [&] { return area(polygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}})); }, 1, 2, 2},
        // Outlines that touch themselves without a proper crossing: a vertex
        // on another edge, or two vertices at one place, turning the second
        // loop the other way; both loops are filled, so both count.
        {"vertex on an edge, loops turning opposite ways",
         [&] { return area(polygon({{0, 0}, {4, 0}, {4, 2}, {2, 0}, {0, -2}})); }, 1, 4, 2},
        {"figure eight through a shared place",
         [&] { return area(polygon({{0, 0}, {4, 0}, {2, 2}, {0, 4}, {4, 4}, {2, 2}})); }, 1, 8, 2},
        {"vertex on an edge, loops turning the same way",
         [&] { return area(polygon({{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}})); }, 1, 8, 2},
        {"outline folded onto one line", [&] { return area(polygon({{0, 0}, {1, 0}, {2, 0}, {3, 0}})); }, 1, 0, 2},
        // The same outlines a hundred kilometres away, where the products of
        // the coordinates swamp the area (7.5078 instead of 7.5).
        {"far quadrilateral area",
         [&] {
             // Shifted back to the origin, the vertices are (0,0), (4,0), (3,2) and (1,3). The
             // shoelace terms are 0 + 8 + 7 + 0 = 15, which halves to 7.5. The relative tolerance
             // allows only about 7.5e-12 at coordinates near 1e7.
             const double o = 1e7 + 0.3;
             return area(polygon({{o, o}, {o + 4, o}, {o + 3, o + 2}, {o + 1, o + 3}}));
         }, 1, 7.5, 2},
        {"far crossed quadrilateral fills two triangles",
         [&] {
             // x and y are far out with opposite signs. Unshifted, this is the bowtie (0,0),
             // (2,2), (2,0), (0,2): its shoelace terms 0 - 4 + 4 + 0 cancel to 0, while its two
             // triangles each have area 1.
             const double x = -1e7 - 0.3, y = 1e7 + 0.3;
             return area(polygon({{x, y}, {x + 2, y + 2}, {x + 2, y}, {x, y + 2}}));
         }, 1, 2, 2},
        {"square with its last vertex dragged onto its first edge",
         [&] { return area(polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}})); }, 1, 3, 2},
        // A crossed outline with two vertices 2e-5 apart, which the fill
        // cannot triangulate: the filled region (by the even-odd rule, as
        // computed exactly), not the cancelling sum of its loops (20.585).
        {"crossed outline the fill gives up on",
         [&] {
             // Nine vertices, where the fourth and eighth lie about 2e-5 apart. The expected value
             // must be met to within about 2e-11.
             return area(polygon({{5.8636434341788499, 9.8629864972608612},
                                  {9.9054189818632725, 9.3671291518018673},
                                  {1.1445698390421806, 9.8290850636683089},
                                  {2.7347147596559669, 4.6235639788753655},
                                  {5.1527212788008612, 9.2202175529299488},
                                  {7.4704484599317063, 4.1350037140256228},
                                  {0.28908631720830341, 6.4891566561077916},
                                  {2.7347130207938339, 4.6235820763877609},
                                  {8.3651803158296349, 3.0774542158017733}}));
         }, 1, 20.805806359879615, 2},
        // The drawn pentagram fills its five points; the centre, wound twice, is
        // left empty as the fill draws it.
        {"pentagram measures its filled points",
         [&] { return area(create_regular_polygon(list, point(0, 0), point(0, 1), 5, 2)); }, 1,
         5 * star_inner * sin(PI / 5) - 2.5 * star_inner * star_inner * sin(2 * PI / 5), 2},
        {"sphere d=2 area", [&] { return area(create_sphere(list, point(0, 0), number(2))); }, 1, 4 * PI, 2},
        {"sphere d=2 volume", [&] { return volume(create_sphere(list, point(0, 0), number(2))); }, 1, 4 * PI / 3, 3},
        {"sphere d=-2 area", [&] { return area(create_sphere(list, point(0, 0), number(-2))); }, 1, 4 * PI, 2},
        {"sphere d=-2 volume is positive", [&] { return volume(create_sphere(list, point(0, 0), number(-2))); }, 1,
         4 * PI / 3, 3},
        {"cylinder r=1 h=-2 area", [&] { return area(create_cylinder(list, circle(0, 0, 1), number(-2))); }, 1,
         6 * PI, 2},
        {"cylinder r=1 h=-2 volume", [&] { return volume(create_cylinder(list, circle(0, 0, 1), number(-2))); }, 1,
         2 * PI, 3},
        {"cone r=3 h=4 area", [&] { return area(create_cone(list, circle(0, 0, 3), number(4))); }, 1, 24 * PI, 2},
        {"cone r=3 h=4 volume", [&] { return volume(create_cone(list, circle(0, 0, 3), number(4))); }, 1, 12 * PI,
         3},
        // The cube stands on a face given by its centre and a vertex.
        {"cube of edge 2 area", [&] { return area(create_regular_polyhedron(list, point(0, 0), point(1, 1), 4)); },
         1, 24, 2},
        {"cube of edge 2 volume",
         [&] { return volume(create_regular_polyhedron(list, point(0, 0), point(1, 1), 4)); }, 1, 8, 3},
        {"line length is undefined", [&] {
             // A line is unbounded, so the builder would refuse it a length. The raw number must
             // stay indeterminate.
             return raw_number(BUILD_NUMBER_BUILT_LENGTH, {create_line_by_two_points(list, point(0, 0), point(1, 1))});
         },
         0, 0, 1},
    };
    // All rows share the fixture's list, so objects from earlier rows stay alive while later rows
    // run.
    expect_table(rows);
}

TEST_F(MeasurementsTest, DistancesSlopesAndAngles) {
    auto distance = [this](FigureObject *a, FigureObject *b) { return create_distance_number(list, a, b); };
    // Each call builds a new horizontal line y = 1. The points (2, 4) and (2, -2) are both 3 away
    // from it.
    auto line = [this] { return create_line_by_two_points(list, point(0, 1), point(4, 1)); };
    // The vertex is always the origin, and the angle is unsigned: both arm orders give 90, and (1,
    // 0) with (-1, 1) gives 135 because the cosine is -1/sqrt(2).
    auto angle = [this](Point2D a, Point2D b) {
        return create_three_point_angle_number(list, point(a.x, a.y), point(0, 0), point(b.x, b.y));
    };
    // A point-circle distance is the gap to the circle, |d - r|. With r = 2: (5, 0) gives 5 - 2 =
    // 3, (0.5, 0) gives 2 - 0.5 = 1.5, and the centre gives 2.
    std::vector<Measured> rows = {
        {"point-point", [&] { return distance(point(0, 0), point(3, 4)); }, 1, 5, 1},
        {"point-line", [&] { return distance(point(2, 4), line()); }, 1, 3, 1},
        {"line-point", [&] { return distance(line(), point(2, -2)); }, 1, 3, 1},
        {"point-ray is undefined",
         [&] {
             // The distance from a point to a ray is not built by the builders, so this is raw. It
             // must stay indeterminate even though the ray passes below the point.
             return raw_number(BUILD_NUMBER_BUILT_DISTANCE,
                               {point(2, 4), create_ray_by_two_points(list, point(0, 1), point(4, 1))});
         }, 0, 0, 1},
        {"point-circle outside", [&] { return distance(point(5, 0), circle(0, 0, 2)); }, 1, 3, 1},
        {"point-circle inside", [&] { return distance(point(0.5, 0), circle(0, 0, 2)); }, 1, 1.5, 1},
        {"point-circle centre", [&] { return distance(point(0, 0), circle(0, 0, 2)); }, 1, 2, 1},
        {"slope 0.5", [&] { return create_slope_number(list, create_line_by_two_points(list, point(0, 0), point(2, 1))); },
         1, 0.5, 0},
        {"arc angle",
         [&] { return create_arc_angle_number(list, create_arc_by_three_points(list, point(1, 0), point(0, 1), point(-1, 0))); },
         1, 180, 0},
        {"sector angle",
         [&] {
             // The order of the two points matters. Going from (0, 2) to (2, 0) gives 270, while
             // the sector from (2, 0) to (0, 2) in the previous test spans a quarter turn.
             return create_circle_sector_angle_number(
                 list, create_circle_sector_by_two_points(list, circle(0, 0, 2), point(0, 2), point(2, 0)));
         },
         1, 270, 0},
        {"copy of a number", [&] { return create_number_copy(list, number(-2.5)); }, 1, -2.5, 0},
        {"expression result binds its variable",
         [&] {
             FigureObject *x = number(2);
             // The variable array holds the single number x = 2, so "x+1" evaluates to 3.
             return create_expression_result_number(list, create_expression(list, "x+1"), &x, 1);
         },
         1, 3, 0},
        {"angle 90", [&] { return angle({1, 0}, {0, 1}); }, 1, 90, 0},
        {"angle 90 other way", [&] { return angle({0, 1}, {1, 0}); }, 1, 90, 0},
        {"angle 135", [&] { return angle({1, 0}, {-1, 1}); }, 1, 135, 0},
        {"angle 135 other way", [&] { return angle({-1, 1}, {1, 0}); }, 1, 135, 0},
    };
    expect_table(rows);
    struct Vertical {
        double dy, expected;
    } verticals[] = {{3, 1e100}, {-3, -1e100}};
    for (const Vertical &v : verticals) {
        SCOPED_TRACE(v.dy);
        // Both points have x = 1, so the line is vertical and its slope has no finite value.
        FigureObject *slope = create_slope_number(list, create_line_by_two_points(list, point(1, 0), point(1, v.dy)));
        // The object counts as defined even though its number state is infinite, not
        // NUMBER_DEFINED.
        ASSERT_EQ(1, is_object_defined(slope));
        EXPECT_EQ(NUMBER_INFINITE, get_number_data(slope)->state);
        // This is exact equality: the infinite slope is stored as ±1e100, with the sign taken from
        // dy.
        EXPECT_EQ(v.expected, get_number_data(slope)->value);
    }
    NumberValue record;
    ASSERT_EQ(1, query_number_record(angle({1, 0}, {0, 1}), &record));
    // expect_table checks only cm_power, so the degree unit of an angle is checked here.
    EXPECT_EQ(UNIT_CLASS_DEGREE, record.unit_class);
}

// A copy shows what its number shows: the infinite slope of a vertical line
// stays infinite, with its sign, rather than becoming indeterminate.
TEST_F(MeasurementsTest, CopyOfAnInfiniteNumberIsInfinite) {
    for (double dy : {3.0, -3.0}) {
        SCOPED_TRACE(dy);
        FigureObject *slope = create_slope_number(list, create_line_by_two_points(list, point(1, 0), point(1, dy)));
        // The copy takes the slope object itself as its parent.
        FigureObject *copy = create_number_copy(list, slope);
        ASSERT_NE(nullptr, copy);
        ASSERT_EQ(1, is_object_defined(copy));
        EXPECT_EQ(NUMBER_INFINITE, get_number_data(copy)->state);
        // The sign must survive the copy: dy = -3 gives -1e100.
        EXPECT_EQ(dy > 0 ? 1e100 : -1e100, get_number_data(copy)->value);
    }
}

// The dead band is shown by the cases. A difference of 1e-9 counts as equal, so "lt" and "gt" fail
// on it while "lte" and "gte" pass; a difference of 0.1 does not. For truth values, 1e-9 reads as
// false, but -1e-7 reads as true.
TEST_F(MeasurementsTest, ConditionOperatorsUseTheDeadBand) {
    struct Case {
        const char *op;
        double a, b;
        int defined;
        double expected;
    } cases[] = {
        {"eq", 1, 1.000000001, 1, 1}, {"eq", 1, 1.1, 1, 0},
        {"neq", 1, 1.000000001, 1, 0}, {"neq", 1, 2, 1, 1},
        {"lt", 1, 1.000000001, 1, 0}, {"lt", 1, 2, 1, 1},
        {"lte", 1.000000001, 1, 1, 1}, {"lte", 2, 1, 1, 0},
        {"gt", 1.000000001, 1, 1, 0}, {"gt", 2, 1, 1, 1},
        {"gte", 1, 1.000000001, 1, 1}, {"gte", 1, 2, 1, 0},
        {"and", 1, 2, 1, 1}, {"and", 1, 1e-9, 1, 0},
        {"or", 0, 1e-9, 1, 0}, {"or", 0, -3, 1, 1},
        {"xor", 1, -1, 1, 1}, {"xor", 2, 3, 1, 0}, {"xor", 0, 3, 1, 1},
        {"unknown", 1, 2, 0, 0}, {"", 1, 2, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
        // An unknown or empty operator still yields an object, which the ASSERT below requires;
        // only its value is left undefined.
        FigureObject *condition = create_condition_number(list, number(c.a), number(c.b), c.op);
        ASSERT_NE(nullptr, condition);
        NumberValue record;
        ASSERT_EQ(c.defined, has_defined_value(condition, &record));
        if (!c.defined) {
            continue;
        }
        // Conditions yield exactly 0 or 1, so exact equality is used.
        EXPECT_EQ(c.expected, record.value);
        EXPECT_EQ(UNIT_CLASS_BOOLEAN, record.unit_class);
    }
    struct Not {
        double a, expected;
    } nots[] = {{0, 1}, {1e-9, 1}, {-1e-7, 0}, {5, 0}};
    for (const Not &n : nots) {
        SCOPED_TRACE(n.a);
        double value = -1;
        // As with "and" and "or", 1e-9 counts as false, so its negation is 1. -1e-7 lies outside
        // the band and counts as true, so its negation is 0.
        ASSERT_EQ(1, query_number_value(create_boolean_not_number(list, number(n.a)), &value));
        EXPECT_EQ(n.expected, value);
    }
    // An undefined operand leaves the condition undefined.
    FigureObject *undefined = create_slope_number(list, create_line_by_two_points(list, point(1, 0), point(1, 3)));
    // The vertical slope is infinite, not NUMBER_DEFINED, and a condition on it has no defined
    // value.
    NumberValue record;
    EXPECT_EQ(0, has_defined_value(create_condition_number(list, undefined, number(1), "lt"), &record));
}

// The square holds (1, 1) and (3, 2) but not (5, 5) or (-1, 2), giving 2. The disc has centre (10,
// 0) and radius 2: the centre and (12, 0), which lies on the circle, both count, and (13, 0) does
// not.
TEST_F(MeasurementsTest, InsideCounterCountsPointsInTheRegion) {
    FigureObject *square = polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    FigureObject *disc = circle(10, 0, 2);
    struct Case {
        const char *name;
        FigureObject *region;
        std::vector<Point2D> points;
        double expected;
    } cases[] = {
        {"square", square, {{1, 1}, {5, 5}, {3, 2}, {-1, 2}}, 2},
        {"square, none inside", square, {{5, 5}}, 0},
        {"disc, one on the circle", disc, {{10, 0}, {12, 0}, {13, 0}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FigureObject *> points;
        for (const Point2D &p : c.points) points.push_back(point(p.x, p.y));
        double value = -1;
        ASSERT_EQ(1, query_number_value(
                         create_inside_counter_number(list, c.region, points.data(), (int)points.size()), &value));
        EXPECT_EQ(c.expected, value);
    }
}

// A point that lies on the outline because of how it or the region was built
// counts, wherever rounding puts it: the even-odd test alone takes some
// corners of a triangle and leaves the others.
TEST_F(MeasurementsTest, InsideCounterCountsPointsOnTheOutlineByConstruction) {
    // The corner points are reused below as counted points, so they lie on the outline by
    // construction.
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(0, 3);
    FigureObject *corners[3] = {a, b, c};
    FigureObject *triangle = create_polygon(list, corners, 3);
    ASSERT_NE(nullptr, triangle);
    // The line x = 2 crosses the hypotenuse at (2, 1.5).
    FigureObject *across = create_line_by_two_points(list, point(2, -1), point(2, 5));
    // The line x = 2 meets the outline at (2, 0) on the base and at (2, 1.5) on the hypotenuse.
    // This hint selects the second of the two.
    Point2D near_hypotenuse = {2, 1.5};
    FigureObject *crossing = create_intersection_point(list, across, triangle, &near_hypotenuse);
    ASSERT_NE(nullptr, crossing);
    Point2D at;
    ASSERT_EQ(1, query_point_position(crossing, &at));
    // This makes sure the right crossing was built before it is counted.
    ASSERT_NEAR(1.5, at.y, 1e-12);
    // Against the hypotenuse 3x + 4y = 12, (1, 1) gives 7 and lies inside, while (3, 3) gives 21
    // and lies outside.
    FigureObject *inside = point(1, 1), *outside = point(3, 3);
    struct Case {
        const char *name;
        std::vector<FigureObject *> points;
        double expected;
    } cases[] = {
        {"its corners", {a, b, c}, 3},
        {"the crossing on the hypotenuse", {crossing}, 1},
        {"corners, crossing and points off the outline", {b, c, crossing, inside, outside}, 4},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The cases hold the points in a const vector, so they are copied to get the mutable array
        // the builder takes.
        std::vector<FigureObject *> points = k.points;
        double value = -1;
        ASSERT_EQ(1, query_number_value(
                         create_inside_counter_number(list, triangle, points.data(), (int)points.size()), &value));
        EXPECT_EQ(k.expected, value);
    }
}

TEST_F(MeasurementsTest, CardinalCountsNestedSetsOnce) {
    FigureObject *group = create_group(list);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(1, add_group_member(group, point(i, 0)));
    // The group gives its three points and the box adds one more. The expected 4 means the group
    // itself is not counted as an element.
    FigureObject *box = container({group, point(5, 5)});
    double value = -1;
    ASSERT_EQ(1, query_number_value(create_cardinal_number(list, box), &value));
    EXPECT_EQ(4, value);
    // The second argument changes the result for a bare point: 0 gives -1 and 1 gives 1. For
    // nullptr it gives -1 and 0 respectively.
    EXPECT_EQ(-1, count_cardinal(point(0, 0), 0));
    EXPECT_EQ(1, count_cardinal(point(0, 0), 1));
    EXPECT_EQ(0, count_cardinal(nullptr, 1));
    EXPECT_EQ(-1, count_cardinal(nullptr, 0));

    // A deep nest and a container listing itself both end.
    FigureObject *inner = container({point(1, 1)});
    // Each of the 20000 boxes wraps the previous one, and TearDown empties them all. The count
    // must still finish and find the single point at the bottom.
    for (int i = 0; i < 20000; ++i) inner = container({inner});
    EXPECT_EQ(1, count_cardinal(inner, 0));
    FigureObject *loop = container({point(2, 2), point(3, 3)});
    ContainerData *data = get_container_data(loop);
    // The box becomes its own third member. The count stays 2, so the self-reference adds nothing
    // and the count still ends.
    append_object_pointer(&data->members, &data->member_count, loop);
    EXPECT_EQ(2, count_cardinal(loop, 0));
}

TEST_F(MeasurementsTest, ContainerPropertySumsReadableValues) {
    auto token = [this](const char *properties) {
        FigureObject *t = point(0, 0);
        if (properties) {
            // EXPECT is used because gtest's ASSERT macros cannot be used in a lambda that returns
            // a value.
            EXPECT_EQ(1, set_property_list_text(properties, t));
        }
        return t;
    };
    FigureObject *nested = container({token("mass=\"1\"")});
    FigureObject *box = container({token("mass=\"2,5\""), nested, token("class=\"mass\""), token("mass=\"abc\""),
                                   token("mass=\"nan\""), token("mass=\"1e999\""), token("mass=\"3kg\""),
                                   token(nullptr)});
    struct Case {
        const char *text;
        bool container_first;
        int defined;
        double expected;
    } cases[] = {
        {"mass", true, 1, 4.5},
        {"  mass ", false, 1, 4.5},
        {"volume", true, 1, 0},
        {"   ", true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        FigureObject *expression = create_expression(list, c.text);
        ASSERT_NE(nullptr, expression);
        // The second case passes the expression first, the order the builder may refuse.
        FigureObject *sum = c.container_first ? create_container_property_number(list, box, expression)
                                              : create_container_property_number(list, expression, box);
        if (!sum) {
            // The builder wants the container first; the evaluator takes either order.
            FigureObject *parents[2] = {expression, box};
            sum = create_builder_object(list, KIND_NUMBER_BUILT, parents, 2);
            ASSERT_NE(nullptr, sum);
            ASSERT_EQ(1, store_number_build_code(sum, BUILD_NUMBER_BUILT_CONTAINER_PROPERTY));
        }
        NumberValue record;
        // "volume" must come out defined at 0 when no member has the property, while a blank name
        // leaves the sum indeterminate.
        ASSERT_EQ(c.defined, has_defined_value(sum, &record));
        if (c.defined) {
            // EXPECT_DOUBLE_EQ allows 4 units in the last place, which is enough for the decimal
            // values summed here.
            EXPECT_DOUBLE_EQ(c.expected, record.value);
        }
    }
}

// A value typed with many digits (pi pasted from a table) still reads as the
// decimal number it is.
TEST_F(MeasurementsTest, ContainerPropertyReadsValuesOfAnyLength) {
    // The first value is 0.25 followed by 80 zeros. The third has a comma and 70 fives and must
    // read as 1.555…, so the comma is taken as the decimal point.
    const std::string long_zeros = "0.25" + std::string(80, '0');
    const std::string pi = "3.14159265358979323846264338327950288419716939937510582097494459230781640628";
    const std::string comma = "1," + std::string(70, '5');
    const std::string properties[] = {"mass=\"" + long_zeros + "\"", "mass=\"" + pi + "\"", "mass=\"" + comma + "\""};
    std::vector<FigureObject *> tokens;
    for (const std::string &text : properties) {
        FigureObject *t = point(0, 0);
        ASSERT_EQ(1, set_property_list_text(text.c_str(), t));
        tokens.push_back(t);
    }
    FigureObject *box = container({tokens[0], tokens[1], tokens[2]});
    FigureObject *sum = create_container_property_number(list, box, create_expression(list, "mass"));
    ASSERT_NE(nullptr, sum);
    NumberValue record;
    ASSERT_EQ(1, has_defined_value(sum, &record));
    // Each long text must read to the nearest double of its value, so the total equals the sum of
    // the three doubles.
    EXPECT_DOUBLE_EQ(0.25 + 3.141592653589793 + 1.5555555555555556, record.value);
}

} // namespace
