// Transformations, regular polygons, vectors and intersections checked on
// seeded random figures against positions the test computes on its own, in
// long double: images of images, images whose operands degenerate (a
// mirror that shrinks to a point, a ratio of 0, a turn by 360 degrees, a
// null vector) and figures dragged through those places and back.
//
// Tolerance: the coordinates stay within a few tens of units and a chain
// applies at most a dozen closed formulas, each of which loses a few ulps
// (about 1e-15 relative): 1e-9 leaves room by orders of magnitude and still
// catches any wrong formula, whose error is of the size of the figure.
#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/loci.h"
#include "core/geometry/intersection_points.h"
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/vectors.h"
#include "core/model/builders.h"
#include "core/model/object_accessors.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_lists.h"
#include "core/graph/object_queries.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

namespace {

// Reference arithmetic is done in long double, so that on platforms where it is wider than double
// the reference error stays well below the tolerance and the comparison measures the figure's
// error alone.
typedef long double Real;

// A position computed by the test on its own, never read back from an image.
struct Exact {
    Real x, y;
};

// EXPECT_AT applies this as an absolute bound to x and y separately, not to the distance between
// the points.
const double kTolerance = 1e-9;

// Widens a stored double position so the reference chain starts from exactly the value the figure
// holds.
Exact exact(Point2D p) { return {p.x, p.y}; }

// O is the midpoint of P and its image: P = (3, 0) about O = (1, 1) gives (-1, 2).
Exact reflect_in_point(Exact p, Exact o) { return {2 * o.x - p.x, 2 * o.y - p.y}; }
// Projects P onto the line AB at parameter s, with the foot F = A + s(B - A), and returns 2F - P.
// A and B must differ or the division is by zero. Example: the mirror (0, 0), (1, 1) and P = (3,
// 0) give s = 3 / 2 = 1.5, F = (1.5, 1.5) and the image (0, 3).
Exact reflect_in_line(Exact p, Exact a, Exact b) {
    Real dx = b.x - a.x, dy = b.y - a.y;
    Real s = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    Exact f = {a.x + s * dx, a.y + s * dy};
    return {2 * f.x - p.x, 2 * f.y - p.y};
}
// The standard rotation matrix, counterclockwise for a positive angle. Example: P = (-1, 5) about
// O = (2, 3) by pi / 2 has dx = -3, dy = 2, so the image is (2 - 2, 3 - 3) = (0, 0).
Exact rotate_about(Exact p, Exact o, Real radians) {
    Real c = cosl(radians), s = sinl(radians);
    Real dx = p.x - o.x, dy = p.y - o.y;
    return {o.x + c * dx - s * dy, o.y + s * dx + c * dy};
}
// k = 1 leaves P in place, k = 0 collapses it onto O, and k = -1 is the reflection in O.
Exact dilate_about(Exact p, Exact o, Real k) { return {o.x + k * (p.x - o.x), o.y + k * (p.y - o.y)}; }
// Translation by to - from. It serves both a vector, with its start and end, and a two-point
// translation.
Exact moved(Exact p, Exact from, Exact to) { return {p.x + to.x - from.x, p.y + to.y - from.y}; }

// Each argument is evaluated once into a local, so at() and its definedness check run once. The
// text of the actual expression is streamed with a failure to name the object that failed. The
// do/while wrapper makes the macro one statement.
#define EXPECT_AT(expected, actual)                                  \
    do {                                                             \
        Exact e_ = (expected);                                       \
        Point2D a_ = (actual);                                       \
        EXPECT_NEAR((double)e_.x, a_.x, kTolerance) << #actual;      \
        EXPECT_NEAR((double)e_.y, a_.y, kTolerance) << #actual;      \
    } while (0)

// Each test gets a fresh object list, and TearDown frees it together with every object the test
// made, so tests never free objects one by one.
class TransformChainsTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    // A free point: the only kind of point the tests drag with move().
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    // Ratios use the default unit. Angles pass UNIT_CLASS_DEGREE or UNIT_CLASS_RADIAN, and the
    // rotation reference converts by that unit.
    FigureObject *number(double value, int unit = UNIT_CLASS_LENGTH_TIME) {
        return make_test_number(list, value, unit, NUMBER_DEFINED);
    }
    // Records a failure when the object is undefined but still returns the stored coordinates.
    // Callers use it only where the object is expected to be defined.
    Point2D at(FigureObject *p) {
        EXPECT_EQ(1, is_object_defined(p));
        return *get_point_coords(p);
    }
    // Reference inputs are the positions read back from the free points, not the values that were
    // requested, so any rounding on storage is shared by both sides.
    Exact where(FigureObject *p) { return exact(at(p)); }
    // An ASSERT inside a void helper ends only the helper on failure; the calling test goes on and
    // records the failure.
    void move(FigureObject *p, double x, double y) {
        Point2D to = {x, y};
        ASSERT_EQ(1, change_point_position(p, &to));
    }
    // Every image built on the number must show the new value when it is read afterwards.
    void set(FigureObject *n, double value) { ASSERT_EQ(1, change_number_value(n, value)); }
    ObjectList *list = nullptr;
};

// A fresh distribution per call draws from [low, high). The whole sequence is fixed by the
// generator's seed, so a failing case can be reproduced from its traced seed.
double uniform(std::mt19937 &random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

}  // namespace

// Random chains of point images: each link applies one of the six
// transformations to the previous image with freshly drawn operands; every
// image is compared with the chain recomputed in long double, then the
// figure's free points are moved and the comparison made again.
TEST_F(TransformChainsTest, PointChainsFollowTheirOperands) {
    // Each seed gets its own generator, so one failing seed can be rerun alone.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<FigureObject *> free_points;
        // Every free point is recorded so that later rounds can drag all of them, operands of
        // every link included.
        auto free_point = [&]() {
            FigureObject *p = point(uniform(random, -8, 8), uniform(random, -8, 8));
            free_points.push_back(p);
            return p;
        };
        FigureObject *source = free_point();
        // t selects the transformation, with the same numbering in the building switch and the
        // checking switch. a holds the centre, mirror line, vector or start point; b the end point
        // of a two-point translation; n the angle or ratio. unit matters only for a rotation.
        struct Link {
            int t;
            FigureObject *image, *a, *b, *n;
            int unit;
        };
        std::vector<Link> links;
        FigureObject *current = source;
        // Eight links, each applied to the previous image, so an error in any formula carries into
        // every later image.
        for (int i = 0; i < 8; ++i) {
            // Only the rotation case changes the unit, so the degree default is inert for the
            // other five.
            Link link = {(int)(random() % 6), nullptr, nullptr, nullptr, nullptr, UNIT_CLASS_DEGREE};
            switch (link.t) {
            case 0: link.a = free_point(); link.image = create_point_central_symmetry(list, current, link.a); break;
            case 1:
                link.a = create_line_by_two_points(list, free_point(), free_point());
                link.image = create_point_axial_symmetry(list, current, link.a);
                break;
            case 2:
                link.a = create_vector_by_two_points(list, free_point(), free_point());
                link.image = create_point_vector_translation(list, current, link.a);
                break;
            case 3:
                link.a = free_point();
                link.b = free_point();
                link.image = create_point_two_point_translation(list, current, link.a, link.b);
                break;
            case 4:
                // Half of the rotations are in radians. An angle drawn in [-400, 400] may exceed a
                // full turn in either direction in degrees, and many full turns in radians.
                link.unit = random() % 2 ? UNIT_CLASS_RADIAN : UNIT_CLASS_DEGREE;
                link.a = free_point();
                link.n = number(uniform(random, -400, 400), link.unit);
                link.image = create_point_rotation(list, current, link.a, link.n);
                break;
            default:
                link.a = free_point();
                // The ratio may be negative (a scaled reflection in the centre) or close to 0,
                // which pulls the image almost onto the centre.
                link.n = number(uniform(random, -2.5, 2.5));
                link.image = create_point_dilation(list, current, link.a, link.n);
                break;
            }
            ASSERT_NE(nullptr, link.image);
            links.push_back(link);
            current = link.image;
        }
        // Round 0 checks the figure as built; rounds 1 and 2 check it after the move at the end of
        // the previous round has dragged every free point. The move at the end of round 2 is never
        // checked.
        for (int round = 0; round < 3; ++round) {
            // The reference chain restarts from the source's current position each round and reads
            // every operand again, so it follows the drag.
            Exact p = where(source);
            for (const Link &link : links) {
                SCOPED_TRACE(testing::Message() << "round " << round << " link " << (&link - &links[0]) << " t " << link.t);
                switch (link.t) {
                case 0: p = reflect_in_point(p, where(link.a)); break;
                case 1: {
                    Point2D a, b;
                    // The mirror's two points are read back from the line object, not taken from
                    // the free points that built it.
                    ASSERT_EQ(1, query_line_points(link.a, &a, &b));
                    p = reflect_in_line(p, exact(a), exact(b));
                    break;
                }
                case 2: {
                    EXPECT_EQ(1, is_object_defined(link.a));
                    // The reference translates by the vector's own start and end as stored.
                    const VectorData *v = get_vector_data(link.a);
                    p = moved(p, exact(v->start), exact(v->end));
                    break;
                }
                case 3: p = moved(p, where(link.a), where(link.b)); break;
                case 4: {
                    // The stored value is read back rather than the drawn one, and degrees become
                    // radians by pi / 180 in long double.
                    Real value = get_number_data(link.n)->value;
                    p = rotate_about(p, where(link.a),
                                     link.unit == UNIT_CLASS_RADIAN ? value : value * 3.14159265358979323846L / 180);
                    break;
                }
                default: p = dilate_about(p, where(link.a), get_number_data(link.n)->value); break;
                }
                // Each intermediate image is compared, so the first failing link is the one that
                // is reported, before its error spreads down the chain.
                EXPECT_AT(p, at(link.image));
            }
            // New positions are drawn for all free points at once, including both points of a
            // mirror line or vector.
            for (FigureObject *f : free_points) move(f, uniform(random, -8, 8), uniform(random, -8, 8));
        }
    }
}

// Every family dilated about O by a ratio dragged to 0 and back: a line or a
// ray through one point has no direction and an arc through three equal
// points has no circle, so they are undefined there; a segment, a vector, a
// circle and a polygon shrink onto O and stay defined. At ratio 2 each one is
// back where it belongs.
TEST_F(TransformChainsTest, RatioZeroAndBack) {
    // O = (1, -1) and the ratio starts at 3. At 0 every image sits on O.
    FigureObject *o = point(1, -1);
    FigureObject *k = number(3);
    FigureObject *a = point(2, 1), *b = point(-1, 3), *c = point(4, 4);
    FigureObject *line = create_line_dilation(list, create_line_by_two_points(list, a, b), o, k);
    FigureObject *ray = create_line_dilation(list, create_ray_by_two_points(list, a, b), o, k);
    FigureObject *segment = create_line_dilation(list, create_segment(list, a, b), o, k);
    FigureObject *vector = create_vector_dilation(list, create_vector_by_two_points(list, a, b), o, k);
    FigureObject *circle = create_circle_dilation(list, create_circle_by_center_and_point(list, a, b), o, k);
    FigureObject *arc = create_arc_dilation(list, create_arc_by_three_points(list, a, b, c), o, k);
    FigureObject *corners[3] = {a, b, c};
    FigureObject *polygon = create_polygon_dilation(list, create_polygon(list, corners, 3), o, k);
    FigureObject *image = create_point_dilation(list, a, o, k);
    const std::vector<FigureObject *> all = {line, ray, segment, vector, circle, arc, polygon, image};
    for (FigureObject *object : all) ASSERT_NE(nullptr, object);
    // Zero is reached twice, once from the initial 3 and once from 2, and the last ratio is
    // negative, so the images also turn half round.
    for (double ratio : {0.0, 2.0, 0.0, -1.5}) {
        SCOPED_TRACE(ratio);
        set(k, ratio);
        // d maps a source point by the current ratio, to give each image's expected place.
        Exact o_at = where(o);
        auto d = [&](FigureObject *p) { return dilate_about(where(p), o_at, ratio); };
        // ratio != 0 is a bool and compares equal to the 1 or 0 that is_object_defined returns.
        EXPECT_EQ(ratio != 0, is_object_defined(line));
        EXPECT_EQ(ratio != 0, is_object_defined(ray));
        EXPECT_EQ(ratio != 0, is_object_defined(arc));
        for (FigureObject *object : {segment, vector, circle, polygon, image}) EXPECT_EQ(1, is_object_defined(object));
        EXPECT_AT(d(a), at(image));
        EXPECT_AT(d(a), get_line_data(segment)->first);
        EXPECT_AT(d(b), get_line_data(segment)->second);
        EXPECT_AT(d(a), get_vector_data(vector)->start);
        EXPECT_AT(d(b), get_vector_data(vector)->end);
        EXPECT_AT(d(a), get_circle_data(circle)->centre);
        // The circle has centre A = (2, 1) through B = (-1, 3), so its radius squared is 9 + 4 =
        // 13. The image radius is |ratio| times sqrt(13): about 5.408 at -1.5 and 0 at ratio 0.
        EXPECT_NEAR(fabs(ratio) * sqrt(13.0), get_circle_data(circle)->radius, kTolerance);
        const PolygonData *shape = get_polygon_data(polygon);
        ASSERT_EQ(3, shape->vertex_count);
        // Checking vertices 0 and 2 pins the vertex order as well as the positions.
        EXPECT_AT(d(a), shape->vertices[0]);
        EXPECT_AT(d(c), shape->vertices[2]);
        // Line, ray and arc coordinates are read only where they are expected to be defined.
        if (ratio != 0) {
            EXPECT_AT(d(a), get_line_data(line)->first);
            EXPECT_AT(d(b), get_line_data(ray)->second);
            // At the negative ratio the ray's image points the other way, yet it must still be a
            // ray.
            EXPECT_EQ(LINE_TYPE_RAY, get_line_data(ray)->type);
            EXPECT_AT(d(a), get_arc_data(arc)->first_end);
            EXPECT_AT(d(c), get_arc_data(arc)->second_end);
        }
    }
}

// A mirror whose two points are dragged together: every image in it is
// undefined there and comes back, at the right place, when they part.
TEST_F(TransformChainsTest, MirrorShrunkToAPointAndBack) {
    // The mirror is the segment from (0, 0) to (1, 1); each image family is built on it.
    FigureObject *m1 = point(0, 0), *m2 = point(1, 1);
    FigureObject *mirror = create_segment(list, m1, m2);
    FigureObject *p = point(3, 0), *q = point(0, 2), *r = point(-2, -1);
    FigureObject *image = create_point_axial_symmetry(list, p, mirror);
    FigureObject *line = create_line_axial_symmetry(list, create_line_by_two_points(list, p, q), mirror);
    FigureObject *vector = create_vector_axial_symmetry(list, create_vector_by_two_points(list, p, q), mirror);
    FigureObject *circle = create_circle_axial_symmetry(list, create_circle_by_center_and_point(list, p, q), mirror);
    FigureObject *arc = create_arc_axial_symmetry(list, create_arc_by_three_points(list, p, q, r), mirror);
    FigureObject *corners[3] = {p, q, r};
    FigureObject *polygon = create_polygon_axial_symmetry(list, create_polygon(list, corners, 3), mirror);
    const std::vector<FigureObject *> all = {image, line, vector, circle, arc, polygon};
    for (FigureObject *object : all) ASSERT_NE(nullptr, object);
    for (int round = 0; round < 2; ++round) {
        // With M2 on M1 the mirror has no direction, so the test expects every image to be
        // undefined.
        move(m2, 0, 0);
        for (FigureObject *object : all) EXPECT_EQ(0, is_object_defined(object)) << object->kind;
        // Round 0 parts the points to (2, -1) and round 1 to (2, 0). That is a different mirror
        // each time, so the images must be recomputed rather than restored.
        move(m2, 2, -1 + round);
        for (FigureObject *object : all) EXPECT_EQ(1, is_object_defined(object)) << object->kind;
        // The reference mirror is read from the points' stored positions after the drag.
        Exact a = where(m1), b = where(m2);
        EXPECT_AT(reflect_in_line(where(p), a, b), at(image));
        // The line's second point is the image of Q, so the image keeps its defining points in
        // order.
        EXPECT_AT(reflect_in_line(where(q), a, b), get_line_data(line)->second);
        EXPECT_AT(reflect_in_line(where(q), a, b), get_vector_data(vector)->end);
        EXPECT_AT(reflect_in_line(where(p), a, b), get_circle_data(circle)->centre);
        EXPECT_AT(reflect_in_line(where(r), a, b), get_arc_data(arc)->second_end);
        EXPECT_AT(reflect_in_line(where(r), a, b), get_polygon_data(polygon)->vertices[2]);
    }
}

// A point lying on the mirror (not by construction) is its own image; a
// point on a line reflected in that line stays on it.
TEST_F(TransformChainsTest, PointOnTheMirrorIsItsOwnImage) {
    // The mirror is y = 2x, and P = (1, 2) lies on it only by its coordinates, not by being
    // constrained to it.
    FigureObject *m1 = point(-1, -2), *m2 = point(3, 6);
    FigureObject *mirror = create_line_by_two_points(list, m1, m2);
    FigureObject *p = point(1, 2);
    FigureObject *image = create_point_axial_symmetry(list, p, mirror);
    // The image is its own object even though it must coincide with P.
    ASSERT_NE(p, image);
    EXPECT_AT(where(p), at(image));
    FigureObject *on = create_point_on_object(list, mirror);
    // The test expects the point itself back, not a new image object, when the point is
    // constrained to lie on the mirror.
    EXPECT_EQ(on, create_point_axial_symmetry(list, on, mirror));
}

// Turns by whole turns, in degrees and in radians and by a measured angle.
TEST_F(TransformChainsTest, WholeTurnsAndMeasuredAngles) {
    FigureObject *o = point(2, 3), *p = point(-1, 5);
    FigureObject *degrees = number(360, UNIT_CLASS_DEGREE);
    // 2 * M_PI in double differs from 2 pi by less than one ulp, far inside the tolerance.
    FigureObject *radians = number(2 * M_PI, UNIT_CLASS_RADIAN);
    FigureObject *by_degrees = create_point_rotation(list, p, o, degrees);
    FigureObject *by_radians = create_point_rotation(list, p, o, radians);
    EXPECT_AT(where(p), at(by_degrees));
    EXPECT_AT(where(p), at(by_radians));
    set(degrees, -720);
    EXPECT_AT(where(p), at(by_degrees));
    // The angle A O B measured in degrees turns P by that much about O.
    FigureObject *a = point(4, 3), *b = point(2, 6);
    // A = O + (2, 0) and B = O + (0, 3), so the angle from OA to OB is a quarter turn
    // counterclockwise. P = (-1, 5) turned by it about O = (2, 3) lands on (0, 0).
    FigureObject *measured = create_three_point_angle_number(list, a, o, b);
    ASSERT_NE(nullptr, measured);
    FigureObject *turned = create_point_rotation(list, p, o, measured);
    EXPECT_AT(rotate_about(where(p), where(o), 3.14159265358979323846L / 2), at(turned));
    // Degenerate angle: the measure is undefined, so is the image; back again.
    move(b, 2, 3);
    EXPECT_EQ(0, is_object_defined(turned));
    // B = (0, 3) = O + (-2, 0) gives a half turn.
    move(b, 0, 3);
    EXPECT_AT(rotate_about(where(p), where(o), 3.14159265358979323846L), at(turned));
    FigureObject *polygon_corners[3] = {a, b, p};
    // The polygon is built while the degree number still holds -720 and is checked after it is set
    // back to 360. Vertex 1 is B, and a whole turn leaves it at (0, 3).
    FigureObject *polygon = create_polygon_rotation(list, create_polygon(list, polygon_corners, 3), o, degrees);
    set(degrees, 360);
    EXPECT_AT(where(b), get_polygon_data(polygon)->vertices[1]);
}

// A null vector moves nothing; a vector dragged to null and back.
TEST_F(TransformChainsTest, NullVectorMovesNothing) {
    // The vector runs from S = (1, 1) to E = (3, 2); the circle and the line both also pass
    // through E.
    FigureObject *s = point(1, 1), *e = point(3, 2), *p = point(-4, 2);
    FigureObject *v = create_vector_by_two_points(list, s, e);
    FigureObject *image = create_point_vector_translation(list, p, v);
    FigureObject *circle = create_circle_vector_translation(list, create_circle_by_center_and_point(list, p, e), v);
    FigureObject *line = create_line_vector_translation(list, create_line_by_two_points(list, p, e), v);
    // E on S makes the vector null. The circle and line change shape, since they go through E, but
    // their translates must stay where they are.
    move(e, 1, 1);
    for (FigureObject *object : {v, circle, line}) EXPECT_EQ(1, is_object_defined(object));
    EXPECT_AT(where(p), at(image));
    EXPECT_AT(where(p), get_circle_data(circle)->centre);
    EXPECT_AT(where(p), get_line_data(line)->first);
    // The vector becomes (-1, -2), so P = (-4, 2) moves to (-5, 0).
    move(e, 0, -1);
    EXPECT_EQ(1, is_object_defined(circle));
    EXPECT_AT(moved(where(p), where(s), where(e)), at(image));
    EXPECT_AT(moved(where(p), where(s), where(e)), get_circle_data(circle)->centre);
}

// Crossings of lines, segments, rays and circles dragged through parallel,
// coincident, tangent and just-missed positions and back.
TEST_F(TransformChainsTest, CrossingsThroughDegeneratePlaces) {
    // AB lies on the x-axis from 0 to 4, and CD on x = 1 from y = -1 to 3, so all three pairs
    // cross at (1, 0).
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(1, -1), *d = point(1, 3);
    FigureObject *ab = create_line_by_two_points(list, a, b);
    FigureObject *cd = create_line_by_two_points(list, c, d);
    FigureObject *sab = create_segment(list, a, b);
    FigureObject *scd = create_segment(list, c, d);
    FigureObject *rcd = create_ray_by_two_points(list, c, d);
    FigureObject *lines = create_intersection_point(list, ab, cd, nullptr);
    FigureObject *segments = create_intersection_point(list, sab, scd, nullptr);
    FigureObject *ray = create_intersection_point(list, sab, rcd, nullptr);
    ASSERT_NE(nullptr, lines);
    ASSERT_NE(nullptr, segments);
    ASSERT_NE(nullptr, ray);
    EXPECT_AT((Exact{1, 0}), at(lines));
    EXPECT_AT((Exact{1, 0}), at(segments));
    EXPECT_AT((Exact{1, 0}), at(ray));
    // Parallel, then coincident: no crossing.
    move(d, 5, -1);
    EXPECT_EQ(0, is_object_defined(lines));
    EXPECT_EQ(0, is_object_defined(segments));
    // C and D on the x-axis make the two lines coincide, which still yields no single crossing.
    move(c, 0, 0);
    move(d, 2, 0);
    EXPECT_EQ(0, is_object_defined(lines));
    // The segment cd just short of ab (its end 1e-6 above it), then through.
    move(c, 3, 1e-6);
    move(d, 3, 2);
    EXPECT_EQ(1, is_object_defined(lines));
    EXPECT_EQ(0, is_object_defined(segments));
    EXPECT_EQ(0, is_object_defined(ray));
    // C = (3, -1) puts the segment across AB, so all three crossings exist at (3, 0).
    move(c, 3, -1);
    EXPECT_AT((Exact{3, 0}), at(lines));
    EXPECT_AT((Exact{3, 0}), at(segments));
    EXPECT_AT((Exact{3, 0}), at(ray));
    // Beyond the end of ab by a little: the lines still cross.
    move(c, 4 + 1e-6, -1);
    move(d, 4 + 1e-6, 1);
    EXPECT_EQ(0, is_object_defined(segments));
    EXPECT_AT((Exact{4 + 1e-6, 0}), at(lines));
    // Moving D first and then C keeps the carriers crossing at every step.
    move(d, 2, 1);
    move(c, 2, -1);
    EXPECT_AT((Exact{2, 0}), at(segments));
}

TEST_F(TransformChainsTest, TangentCirclesAndLines) {
    FigureObject *o1 = point(0, 0), *o2 = point(3, 0);
    // k1 has radius 2 about the origin. k2 starts with radius 2 about (3, 0); its radius is
    // dragged through R2.
    FigureObject *k1 = create_circle_by_center_and_point(list, o1, point(2, 0));
    FigureObject *r2 = point(3, 2);
    FigureObject *k2 = create_circle_by_center_and_point(list, o2, r2);
    // Two calls with the same pair give two distinct objects. The test expects the first to take
    // the crossing with positive y, left of the line from O1 to O2.
    FigureObject *left = create_intersection_point(list, k1, k2, nullptr);
    FigureObject *right = create_intersection_point(list, k1, k2, nullptr);
    ASSERT_NE(nullptr, left);
    ASSERT_NE(nullptr, right);
    ASSERT_NE(left, right);
    // Circles of radius 2 centred 3 apart cross at x = 1.5.
    EXPECT_AT((Exact{1.5, sqrtl(4 - 2.25L)}), at(left));
    EXPECT_AT((Exact{1.5, -sqrtl(4 - 2.25L)}), at(right));
    // Tangent from outside (radius 1 at 3: touching at (2, 0)).
    move(r2, 3, 1);
    EXPECT_AT((Exact{2, 0}), at(left));
    EXPECT_AT((Exact{2, 0}), at(right));
    // Radius 0.5: 2 + 0.5 < 3, so the circles are apart and both crossings must be undefined.
    move(r2, 3, 0.5);
    EXPECT_EQ(0, is_object_defined(left));
    EXPECT_EQ(0, is_object_defined(right));
    // Tangent from inside: radius 1 at (1, 0) touches at (2, 0); then the
    // small circle inside without touching.
    move(o2, 1, 0);
    move(r2, 1, 1);
    EXPECT_AT((Exact{2, 0}), at(left));
    EXPECT_AT((Exact{2, 0}), at(right));
    // Centres 1 apart with radii 2 and 0.5: 1 < 2 - 0.5, so the small circle lies inside without
    // touching.
    move(r2, 1, 0.5);
    EXPECT_EQ(0, is_object_defined(left));
    // Moving O2 and then R2 back restores the first position, and the crossings must return to
    // their first values.
    move(o2, 3, 0);
    move(r2, 3, 2);
    EXPECT_AT((Exact{1.5, sqrtl(4 - 2.25L)}), at(left));
    EXPECT_AT((Exact{1.5, -sqrtl(4 - 2.25L)}), at(right));
    // A line through k1 moved onto its tangent at (0, 2), off it and back:
    // both crossings meet at the tangent point and part again.
    FigureObject *t1 = point(-3, 0), *t2 = point(5, 0);
    FigureObject *tangent = create_line_by_two_points(list, t1, t2);
    FigureObject *first = create_intersection_point(list, tangent, k1, nullptr);
    FigureObject *second = create_intersection_point(list, tangent, k1, nullptr);
    ASSERT_NE(nullptr, second);
    // y = 2 touches k1 at its top, so both crossings coincide at (0, 2).
    move(t1, -3, 2);
    move(t2, 5, 2);
    EXPECT_AT((Exact{0, 2}), at(first));
    EXPECT_AT((Exact{0, 2}), at(second));
    // y = 2.5 misses k1.
    move(t1, -3, 2.5);
    move(t2, 5, 2.5);
    EXPECT_EQ(0, is_object_defined(first));
    EXPECT_EQ(0, is_object_defined(second));
    // Back on y = 0 the crossings part in order along the line from T1 to T2: index 0 takes the
    // smaller x.
    move(t1, -3, 0);
    move(t2, 5, 0);
    EXPECT_AT((Exact{-2, 0}), at(first));
    EXPECT_AT((Exact{2, 0}), at(second));
}

// Regular polygons and stars: every vertex at its exact place, through a
// first vertex dragged onto the centre and back.
TEST_F(TransformChainsTest, RegularPolygonVertices) {
    // One generator for the whole sweep, so every (n, step) case gets its own but reproducible
    // centre and first vertex.
    std::mt19937 random(7);
    for (int n = 3; n <= 12; ++n) {
        // A step above 1 makes a star. When step and n share a factor the vertices repeat: n = 6,
        // step = 2 visits 0, 120 and 240 degrees twice, and the polygon is still expected to hold
        // n vertices.
        for (int step = 1; step < n; ++step) {
            SCOPED_TRACE(testing::Message() << n << "/" << step);
            FigureObject *c = point(uniform(random, -5, 5), uniform(random, -5, 5));
            FigureObject *p = point(uniform(random, -5, 5), uniform(random, -5, 5));
            FigureObject *polygon = create_regular_polygon(list, c, p, n, step);
            ASSERT_NE(nullptr, polygon);
            for (int round = 0; round < 3; ++round) {
                // Round 1 puts the first vertex on the centre, so the radius is 0, every vertex
                // lies on C, and the polygon must still be defined.
                if (round == 1) move(p, get_point_coords(c)->x, get_point_coords(c)->y);
                if (round == 2) move(p, uniform(random, -5, 5), uniform(random, -5, 5));
                ASSERT_EQ(1, is_object_defined(polygon));
                const PolygonData *shape = get_polygon_data(polygon);
                ASSERT_EQ(n, shape->vertex_count);
                // Vertex i is the first vertex turned about C by i * step / n of a full turn.
                for (int i = 0; i < n; ++i)
                    EXPECT_AT(rotate_about(where(p), where(c), 2 * 3.14159265358979323846L * i * step / n),
                              shape->vertices[i]);
                // A new vertex object is made each round. Index n - 1 is the last vertex.
                FigureObject *vertex = create_polygon_vertex(list, polygon, n - 1);
                EXPECT_AT(exact(shape->vertices[n - 1]), at(vertex));
                // Only step 1, or n - 1 (the same outline traced the other way), is expected to be
                // convex. For n = 3, step 2 is covered by the second case.
                EXPECT_EQ(step == 1 || step == n - 1, shape->convex);
            }
        }
    }
}

// Vector sums and images of vectors, chained.
TEST_F(TransformChainsTest, VectorSumsAndImages) {
    // A separate seed from the other random tests, so this test's draws do not depend on theirs.
    std::mt19937 random(11);
    for (int trial = 0; trial < 20; ++trial) {
        FigureObject *o = point(uniform(random, -5, 5), uniform(random, -5, 5));
        FigureObject *s1 = point(uniform(random, -5, 5), uniform(random, -5, 5));
        FigureObject *e1 = point(uniform(random, -5, 5), uniform(random, -5, 5));
        FigureObject *s2 = point(uniform(random, -5, 5), uniform(random, -5, 5));
        FigureObject *e2 = point(uniform(random, -5, 5), uniform(random, -5, 5));
        FigureObject *u = create_vector_by_two_points(list, s1, e1);
        FigureObject *w = create_vector_by_two_points(list, s2, e2);
        // The sum is anchored at O: it starts at O and ends at O + u + w.
        FigureObject *sum = create_vector_sum(list, o, u, w);
        FigureObject *k = number(uniform(random, -3, 3));
        FigureObject *angle = number(uniform(random, -360, 360), UNIT_CLASS_DEGREE);
        // Both ends of the anchored sum are dilated about S1 and turned about E2, so the image's
        // start moves away from O as well.
        FigureObject *scaled = create_vector_dilation(list, sum, s1, k);
        FigureObject *turned = create_vector_rotation(list, scaled, e2, angle);
        // Adding the turned vector to itself from O gives end O + 2 (end - start).
        FigureObject *twice = create_vector_sum(list, o, turned, turned);
        ASSERT_EQ(1, is_object_defined(twice));
        // Each where() reads the stored position of a free point, so the reference sum uses the
        // same doubles as the figure.
        Exact end = {where(o).x + where(e1).x - where(s1).x + where(e2).x - where(s2).x,
                     where(o).y + where(e1).y - where(s1).y + where(e2).y - where(s2).y};
        // The ratio and the angle are read back as stored, and the angle is converted from
        // degrees.
        Real value = get_number_data(k)->value, radians = get_number_data(angle)->value * 3.14159265358979323846L / 180;
        Exact start = rotate_about(dilate_about(where(o), where(s1), value), where(e2), radians);
        end = rotate_about(dilate_about(end, where(s1), value), where(e2), radians);
        EXPECT_AT(start, get_vector_data(turned)->start);
        EXPECT_AT(end, get_vector_data(turned)->end);
        // The test expects a vector to be readable as line data too, with the vector's start as
        // its first point.
        EXPECT_AT(start, get_line_data(turned)->first);
        EXPECT_AT((Exact{where(o).x + 2 * (end.x - start.x), where(o).y + 2 * (end.y - start.y)}),
                  get_vector_data(twice)->end);
    }
}

namespace {

// A straight object or a circle or arc, as the test sees it.
struct Curve {
    // Set from the shape drawn in the random test: 1 for a line, ray or segment.
    int straight;      // 1 line-like, 0 circle or arc
    // Holds the drawn shape number, 0 for a line, 1 for a ray and 2 for a segment, and is compared
    // with the LINE_TYPE constants.
    int type;          // line type of a straight object
    Exact p, q;        // straight: its two points
    Exact centre;      // circle
    // For a circle it is the distance from the centre to the drawn point; for an arc it is read
    // from the figure.
    Real radius;
    // Arc: a and b and c are its three defining points, and centre and radius come from the
    // figure.
    int arc;           // circle: an arc through a, b, c
    Exact a, b, c;
};

// Polar angle of X about the centre, folded into [0, 2 pi).
Real angle_of(Exact x, Exact centre) {
    Real angle = atan2l(x.y - centre.y, x.x - centre.x);
    return angle < 0 ? angle + 2 * 3.14159265358979323846L : angle;
}
// Folds any angle into [0, 2 pi) by adding or subtracting whole turns.
Real turn(Real angle) {
    const Real full = 2 * 3.14159265358979323846L;
    while (angle < 0) angle += full;
    while (angle >= full) angle -= full;
    return angle;
}

// Signed margin of x inside the curve as drawn (negative: outside); a large
// value where the curve sets no bound.
Real inside_margin(const Curve &k, Exact x) {
    // t is X's projection parameter along P to Q; t * length is the signed distance along the line
    // from P.
    if (k.straight) {
        Real dx = k.q.x - k.p.x, dy = k.q.y - k.p.y;
        Real t = ((x.x - k.p.x) * dx + (x.y - k.p.y) * dy) / (dx * dx + dy * dy);
        Real length = sqrtl(dx * dx + dy * dy);
        // A line bounds nothing, so its margin is large enough never to decide the result.
        if (k.type == LINE_TYPE_LINE) return 1e9;
        // A ray is bounded only at P: points behind P have negative t and so a negative margin.
        if (k.type == LINE_TYPE_RAY) return t * length;
        // The distance to the nearer end: on a segment of length 4 a point at t = 0.25 has margin
        // min(0.25, 0.75) * 4 = 1.
        return fminl(t, 1 - t) * length;
    }
    // A full circle bounds nothing along itself.
    if (!k.arc) return 1e9;
    Real start = angle_of(k.a, k.centre);
    // Angles are measured counterclockwise from the first end A: u to B, v to the second end C,
    // and w to X.
    Real u = turn(angle_of(k.b, k.centre) - start), v = turn(angle_of(k.c, k.centre) - start);
    Real w = turn(angle_of(x, k.centre) - start);
    // If v >= u, B lies counterclockwise between A and C, so the arc covers [0, v]: with u = 1, v
    // = 2 and w = 1.5 the margin is min(1.5, 0.5) = 0.5. Otherwise the arc runs clockwise from A
    // and covers [v, 2 pi).
    Real margin = v >= u ? fminl(w, v - w) : fminl(w - v, 2 * 3.14159265358979323846L - w);
    // X exactly at A gives w = 0, which in the clockwise branch would read as -v. It is set to 0
    // instead, on the end, so the caller skips it.
    if (w == 0) margin = 0;
    // Multiplying by the radius turns the angle into arc length, comparable with the straight
    // margins.
    return margin * k.radius;
}

}  // namespace

// Seeded random pairs of lines, rays, segments, circles and arcs: every
// crossing index of the pair is compared with the crossings computed here
// (on the carriers, numbered as the figure numbers them: along the line,
// left and right of the line of centres), kept or dropped by the drawn
// extent of both objects. Crossings within 1e-6 of an end, or closer than
// that to a tangency, are left out: the figure's own tolerance decides there.
TEST_F(TransformChainsTest, RandomCrossingsOfLinesAndCircles) {
    // A fixed seed makes the 600 trials the same on every run.
    std::mt19937 random(2027);
    // Counts the index comparisons that were made, so that a run in which most cases are skipped
    // fails at the end.
    int compared = 0;
    for (int trial = 0; trial < 600; ++trial) {
        SCOPED_TRACE(trial);
        Curve curves[2];
        FigureObject *objects[2];
        for (int i = 0; i < 2; ++i) {
            Curve &k = curves[i];
            // Clears the slot's fields, since a redrawn slot reuses the same Curve.
            k = Curve();
            // Shapes 0 to 2 are straight, 3 is a circle and 4 is an arc.
            int shape = random() % 5;
            // Creates a free point and records its stored position into the Curve.
            auto free = [&](Exact *at) {
                FigureObject *p = point(uniform(random, -4, 4), uniform(random, -4, 4));
                *at = where(p);
                return p;
            };
            if (shape < 3) {
                k.straight = 1;
                k.type = shape;
                FigureObject *p = free(&k.p), *q = free(&k.q);
                objects[i] = shape == 0 ? create_line_by_two_points(list, p, q)
                             : shape == 1 ? create_ray_by_two_points(list, p, q)
                                          : create_segment(list, p, q);
            } else if (shape == 3) {
                Exact on;
                FigureObject *c = free(&k.centre), *p = free(&on);
                // The radius is the distance from the stored centre to the stored drawn point.
                k.radius = sqrtl((on.x - k.centre.x) * (on.x - k.centre.x) + (on.y - k.centre.y) * (on.y - k.centre.y));
                objects[i] = create_circle_by_center_and_point(list, c, p);
            } else {
                k.arc = 1;
                FigureObject *a = free(&k.a), *b = free(&k.b), *c = free(&k.c);
                objects[i] = create_arc_by_three_points(list, a, b, c);
                // Collinear points give no arc, so the slot is drawn again. The abandoned points
                // stay in the list unused.
                if (!is_object_defined(objects[i])) {
                    --i;
                    continue;
                }
                // The test expects an arc to be readable as circle data, giving the centre and
                // radius of its carrier.
                const CircleData *circle = get_circle_data(objects[i]);
                k.centre = exact(circle->centre);
                k.radius = circle->radius;
            }
            ASSERT_NE(nullptr, objects[i]);
        }
        // The crossings on the carriers, by index.
        const Curve &f = curves[0], &s = curves[1];
        Exact crossing[2];
        int count = 0, skip = 0;
        // Two straights: h is the cross product of the directions. Near-parallel pairs skip the
        // whole trial, and t solves F.p + t d1 = S.p + u d2 by Cramer's rule.
        if (f.straight && s.straight) {
            Real d1x = f.q.x - f.p.x, d1y = f.q.y - f.p.y, d2x = s.q.x - s.p.x, d2y = s.q.y - s.p.y;
            Real h = d2x * d1y - d2y * d1x;
            if (fabsl(h) < 1e-3) continue;
            Real wx = s.p.x - f.p.x, wy = s.p.y - f.p.y;
            Real t = (d2x * wy - d2y * wx) / h;
            crossing[0] = {f.p.x + t * d1x, f.p.y + t * d1y};
            count = 1;
        } else if (f.straight || s.straight) {
            // l is the straight object and k the round one, in either order of the pair.
            const Curve &l = f.straight ? f : s, &k = f.straight ? s : f;
            Real dx = l.q.x - l.p.x, dy = l.q.y - l.p.y;
            Real ox = l.p.x - k.centre.x, oy = l.p.y - k.centre.y;
            // Substituting P + t D into |X - centre|^2 = r^2 gives A t^2 + B t + C = 0.
            Real A = dx * dx + dy * dy, B = 2 * (ox * dx + oy * dy), C = ox * ox + oy * oy - k.radius * k.radius;
            Real disc = B * B - 4 * A * C;
            // The discriminant is compared relative to A, the squared length of the direction, so
            // the test does not depend on how far apart the line's two points are.
            if (fabsl(disc) < 1e-4 * A) continue;   // near tangency
            if (disc > 0) {
                // A > 0, so t0 < t1. Crossing 0 is the earlier one along P to Q, matching the
                // figure's order along the line.
                Real t0 = (-B - sqrtl(disc)) / (2 * A), t1 = (-B + sqrtl(disc)) / (2 * A);
                crossing[0] = {l.p.x + t0 * dx, l.p.y + t0 * dy};
                crossing[1] = {l.p.x + t1 * dx, l.p.y + t1 * dy};
                count = 2;
            }
        } else {
            Real dx = s.centre.x - f.centre.x, dy = s.centre.y - f.centre.y;
            Real d = sqrtl(dx * dx + dy * dy);
            // Trials with nearly concentric circles, or circles near outside or inside tangency,
            // are skipped.
            if (d < 1e-3 || fabsl(d - f.radius - s.radius) < 1e-4 || fabsl(d - fabsl(f.radius - s.radius)) < 1e-4)
                continue;
            // Otherwise the circles cross only when the distance lies strictly between the
            // difference and the sum of the radii.
            if (d < f.radius + s.radius && d > fabsl(f.radius - s.radius)) {
                // along is the distance from f's centre to the chord's midpoint M, and across is
                // half the chord. Centres (0, 0) and (3, 0) with radii 2 and 2 give along = 1.5,
                // across of about 1.323, and the left crossing (1.5, 1.323).
                Real along = (d * d + f.radius * f.radius - s.radius * s.radius) / (2 * d);
                Real across = sqrtl(f.radius * f.radius - along * along);
                Exact m = {f.centre.x + along * dx / d, f.centre.y + along * dy / d};
                // (-dy, dx) is the direction from f's centre to s's centre turned a quarter
                // counterclockwise, so this crossing lies to its left.
                crossing[0] = {m.x - across * dy / d, m.y + across * dx / d};   // left
                crossing[1] = {m.x + across * dy / d, m.y - across * dx / d};   // right
                count = 2;
            }
        }
        // Two straight objects have at most one crossing, so only index 0 is created for them.
        int maximum = f.straight && s.straight ? 1 : 2;
        for (int index = 0; index < maximum; ++index) {
            FigureObject *x = create_intersection_point_at_index(list, objects[0], objects[1], index);
            ASSERT_NE(nullptr, x);
            // An index at or past the count of carrier crossings is expected to be undefined. A
            // tangent-free miss gives a count of 0.
            int expected = index < count;
            if (expected) {
                // The crossing counts only if it lies inside both drawn extents, so the smaller
                // margin decides.
                Real margin = fminl(inside_margin(f, crossing[index]), inside_margin(s, crossing[index]));
                // Within 1e-6 of an end only this index is skipped; the other index of the same
                // pair is still compared.
                if (fabsl(margin) < 1e-6) {
                    skip = 1;
                    continue;
                }
                expected = margin > 0;
            }
            SCOPED_TRACE(testing::Message() << "index " << index << " kinds " << objects[0]->kind << ", "
                                            << objects[1]->kind);
            EXPECT_EQ(expected, is_object_defined(x));
            // The position is read only when both the expectation and the figure say defined; a
            // mismatch is already reported on the line before.
            if (expected && is_object_defined(x)) EXPECT_AT(crossing[index], at(x));
            ++compared;
        }
        (void)skip;
    }
    // More than 600 comparisons are required across the 600 trials.
    EXPECT_GT(compared, 600);
}

// Angle marks, circle sectors and loci under a mirror shrunk to a point, a
// ratio of 0 and a whole turn, and back.
TEST_F(TransformChainsTest, MarksSectorsAndLociThroughDegeneratePlaces) {
    // The mark is the right angle at B = (0, 0), from the x-axis arm to the y-axis arm.
    FigureObject *a = point(3, 0), *b = point(0, 0), *c = point(0, 2);
    FigureObject *mark = create_angle_mark(list, a, b, c);
    // The circle has centre (1, 1) and radius 2. The sector runs from (3, 1) to (1, 3), a quarter
    // of it.
    FigureObject *circle = create_circle_by_center_and_point(list, point(1, 1), point(3, 1));
    FigureObject *sector = create_circle_sector_by_two_points(list, circle, point(3, 1), point(1, 3));
    // The driver slides along y = -1 from x = 0 to 2. The locus traces the midpoint of the driver
    // and (0, -3).
    FigureObject *driver = create_point_on_object(list, create_segment(list, point(0, -1), point(2, -1)));
    FigureObject *locus = create_locus(list, create_midpoint(list, driver, point(0, -3)), driver);
    ASSERT_NE(nullptr, mark);
    ASSERT_NE(nullptr, sector);
    ASSERT_NE(nullptr, locus);
    // The mirror is the segment on x = -1 from y = 0 to 1. k starts at the degenerate ratio 0, and
    // the turn starts at a whole turn.
    FigureObject *m1 = point(-1, 0), *m2 = point(-1, 1);
    FigureObject *mirror = create_segment(list, m1, m2);
    FigureObject *o = point(-2, -2);
    FigureObject *k = number(0);
    FigureObject *turn = number(360, UNIT_CLASS_DEGREE);
    std::vector<FigureObject *> mirrored = {create_angle_mark_axial_symmetry(list, mark, mirror),
                                            create_circle_sector_axial_symmetry(list, sector, mirror),
                                            create_locus_axial_symmetry(list, locus, mirror)};
    std::vector<FigureObject *> dilated = {create_angle_mark_dilation(list, mark, o, k),
                                           create_circle_sector_dilation(list, sector, o, k),
                                           create_locus_dilation(list, locus, o, k)};
    std::vector<FigureObject *> turned = {create_angle_mark_rotation(list, mark, o, turn),
                                          create_circle_sector_rotation(list, sector, o, turn),
                                          create_locus_rotation(list, locus, o, turn)};
    for (FigureObject *object : mirrored) ASSERT_NE(nullptr, object);
    for (FigureObject *object : dilated) ASSERT_NE(nullptr, object);
    for (FigureObject *object : turned) ASSERT_NE(nullptr, object);
    // A whole turn: each image is its source.
    for (FigureObject *object : {mark, sector, turned[0], turned[1]}) ASSERT_EQ(1, is_object_defined(object));
    // Under a whole turn the image's arc end coincides with the source's.
    EXPECT_AT(exact(get_anglemark_data(mark)->arc.first_end), get_anglemark_data(turned[0])->arc.first_end);
    EXPECT_AT(exact(get_circlesector_data(sector)->first), get_circlesector_data(turned[1])->first);
    EXPECT_NEAR(get_circlesector_data(sector)->arc.sweep, get_circlesector_data(turned[1])->arc.sweep, kTolerance);
    // A ratio of 0: a mark or sector with no radius is no mark or sector.
    EXPECT_EQ(0, is_object_defined(dilated[0]));
    EXPECT_EQ(0, is_object_defined(dilated[1]));
    set(k, -2);
    for (FigureObject *object : dilated) EXPECT_EQ(1, is_object_defined(object));
    // Centre (1, 1) dilated about (-2, -2) by -2 gives (-2 - 6, -2 - 6) = (-8, -8).
    EXPECT_AT(dilate_about((Exact{1, 1}), where(o), -2), get_circlesector_data(dilated[1])->centre);
    // The mirror shrunk to a point and back.
    for (FigureObject *object : mirrored) EXPECT_EQ(1, is_object_defined(object));
    // M2 on M1 leaves the mirror with no direction.
    move(m2, -1, 0);
    for (FigureObject *object : mirrored) EXPECT_EQ(0, is_object_defined(object)) << object->kind;
    move(m2, -1, 1);
    for (FigureObject *object : mirrored) EXPECT_EQ(1, is_object_defined(object)) << object->kind;
    // The vertex (0, 0) reflected in x = -1 goes to (-2, 0), and the sector centre (1, 1) goes to
    // (-3, 1).
    EXPECT_AT((Exact{-2, 0}), get_anglemark_data(mirrored[0])->vertex);
    EXPECT_AT((Exact{-3, 1}), get_circlesector_data(mirrored[1])->centre);
    // A mirror image marks the same angle and covers the same sector, not
    // their complements.
    EXPECT_NEAR(get_anglemark_data(mark)->arc.sweep, get_anglemark_data(mirrored[0])->arc.sweep, kTolerance);
    EXPECT_NEAR(get_circlesector_data(sector)->arc.sweep, get_circlesector_data(mirrored[1])->arc.sweep, kTolerance);
    // The reflections of (3, 1) and (1, 3) are (-5, 1) and (-3, 3), but the image's ends are
    // swapped. That keeps the sweep equal to the source's, as checked just above.
    EXPECT_AT((Exact{-5, 1}), get_circlesector_data(mirrored[1])->second);
    EXPECT_AT((Exact{-3, 3}), get_circlesector_data(mirrored[1])->first);
}

// Random arcs under every transformation, chained: the image's ends are the
// source's ends transformed, its circle passes through the image of the
// source's middle, and it sweeps the same angle, the other way round after a
// reflection.
TEST_F(TransformChainsTest, ArcChainsKeepTheirEndsAndSweep) {
    // A separate seed, and 40 arcs, each pushed through five links.
    std::mt19937 random(5);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        FigureObject *a = point(uniform(random, -5, 5), uniform(random, -5, 5));
        FigureObject *b = point(uniform(random, -5, 5), uniform(random, -5, 5));
        FigureObject *c = point(uniform(random, -5, 5), uniform(random, -5, 5));
        FigureObject *arc = create_arc_by_three_points(list, a, b, c);
        // Collinear draws give no arc; that trial is skipped.
        if (!is_object_defined(arc)) continue;
        FigureObject *current = arc;
        for (int link = 0; link < 5; ++link) {
            ASSERT_EQ(1, is_object_defined(current));
            // The source arc is copied by value, so the reference keeps the values it had before
            // the image is built.
            const ArcData source = *get_arc_data(current);
            // Both operand points are drawn at every link, even when the transformation uses only
            // O.
            int t = random() % 6;
            FigureObject *o = point(uniform(random, -5, 5), uniform(random, -5, 5));
            FigureObject *q = point(uniform(random, -5, 5), uniform(random, -5, 5));
            Real value = 0;
            FigureObject *image = nullptr;
            switch (t) {
            case 0: image = create_arc_central_symmetry(list, current, o); break;
            case 1: image = create_arc_axial_symmetry(list, current, create_line_by_two_points(list, o, q)); break;
            case 2: image = create_arc_vector_translation(list, current, create_vector_by_two_points(list, o, q)); break;
            case 3: image = create_arc_two_point_translation(list, current, o, q); break;
            case 4:
                value = uniform(random, -400, 400);
                image = create_arc_rotation(list, current, o, number((double)value, UNIT_CLASS_DEGREE));
                break;
            default:
                value = uniform(random, -2, 2);
                // A ratio with magnitude below 0.2 becomes 0.5, so the image never collapses and
                // its radius shrinks by at most a factor of 5 per link.
                if (fabsl(value) < 0.2) value = 0.5;
                image = create_arc_dilation(list, current, o, number((double)value));
                break;
            }
            ASSERT_NE(nullptr, image);
            ASSERT_EQ(1, is_object_defined(image));
            // The reference map mirrors the construction case by case. A vector from O to Q and a
            // two-point translation from O to Q move by the same amount.
            auto map = [&](Point2D p) {
                Exact x = exact(p);
                switch (t) {
                case 0: return reflect_in_point(x, where(o));
                case 1: return reflect_in_line(x, where(o), where(q));
                case 2:
                case 3: return moved(x, where(o), where(q));
                case 4: return rotate_about(x, where(o), value * 3.14159265358979323846L / 180);
                default: return dilate_about(x, where(o), value);
                }
            };
            const ArcData &got = *get_arc_data(image);
            EXPECT_AT(map(source.first_end), got.first_end);
            EXPECT_AT(map(source.second_end), got.second_end);
            // The point halfway along the source arc, from its start angle (phase) plus half its
            // sweep.
            Real middle_angle = source.circle.phase + source.sweep / 2;
            Point2D middle = {source.circle.centre.x + source.circle.radius * (double)cosl(middle_angle),
                              source.circle.centre.y + source.circle.radius * (double)sinl(middle_angle)};
            // The image circle must pass through the image of that middle point.
            Exact m = map(middle);
            Real d = sqrtl((m.x - got.circle.centre.x) * (m.x - got.circle.centre.x) +
                           (m.y - got.circle.centre.y) * (m.y - got.circle.centre.y));
            // Radius and sweep are checked to 1e-8, ten times the shared tolerance.
            EXPECT_NEAR((double)d, got.circle.radius, 1e-8);
            // Only a reflection in a line reverses the sweep. A central symmetry or a negative
            // ratio is a half turn and keeps its sign.
            EXPECT_NEAR(t == 1 ? -source.sweep : source.sweep, got.sweep, 1e-8);
            current = image;
        }
    }
}

// A point on an image at some parameter is the image of the point on the
// source at that parameter, for segments, rays, arcs and polygons, whatever
// the transformation (a reflection included).
TEST_F(TransformChainsTest, PointsOnImagesAreImagesOfPointsOnSources) {
    std::mt19937 random(17);
    // A to D serve as the segment, the ray, the arc's three points and the quadrilateral's
    // corners.
    FigureObject *a = point(1, 0), *b = point(3, 1), *c = point(2, 4), *d = point(-1, 2);
    FigureObject *corners[4] = {a, b, c, d};
    // The sources are shared by all trials, so every trial adds new images of the same four
    // objects.
    const std::vector<FigureObject *> sources = {create_segment(list, a, b), create_ray_by_two_points(list, c, d),
                                                 create_arc_by_three_points(list, a, c, d),
                                                 create_polygon(list, corners, 4)};
    // One parameter per source, in the same order as sources.
    const std::vector<double> parameters = {0.3, 2.5, 0.7, 2.4};
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        FigureObject *o = point(uniform(random, -5, 5), uniform(random, -5, 5));
        FigureObject *q = point(uniform(random, -5, 5), uniform(random, -5, 5));
        FigureObject *k = number(uniform(random, -3, 3));
        FigureObject *angle = number(uniform(random, -360, 360), UNIT_CLASS_DEGREE);
        FigureObject *axis = create_line_by_two_points(list, o, q);
        for (size_t s = 0; s < sources.size(); ++s) {
            FigureObject *source = sources[s];
            FigureObject *image = nullptr;
            // t cycles through the four transformations: t = 0 and t = 1 occur 8 times in 30
            // trials, t = 2 and t = 3 7 times each.
            int t = trial % 4;
            // The segment and the ray both go through the line transformations.
            if (s == 0 || s == 1) {
                image = t == 0 ? create_line_axial_symmetry(list, source, axis)
                        : t == 1 ? create_line_rotation(list, source, o, angle)
                        : t == 2 ? create_line_dilation(list, source, o, k)
                                 : create_line_central_symmetry(list, source, o);
            } else if (s == 2) {
                image = t == 0 ? create_arc_axial_symmetry(list, source, axis)
                        : t == 1 ? create_arc_rotation(list, source, o, angle)
                        : t == 2 ? create_arc_dilation(list, source, o, k)
                                 : create_arc_central_symmetry(list, source, o);
            } else {
                image = t == 0 ? create_polygon_axial_symmetry(list, source, axis)
                        : t == 1 ? create_polygon_rotation(list, source, o, angle)
                        : t == 2 ? create_polygon_dilation(list, source, o, k)
                                 : create_polygon_central_symmetry(list, source, o);
            }
            ASSERT_NE(nullptr, image);
            FigureObject *on_source = create_point_on_object(list, source);
            FigureObject *on_image = create_point_on_object(list, image);
            // The same parameter is stored on the source point and on the image point.
            // invalidate_dependants is then called on both before their positions are read.
            ASSERT_EQ(1, store_point_on_parameter(on_source, parameters[s]));
            ASSERT_EQ(1, store_point_on_parameter(on_image, parameters[s]));
            invalidate_dependants(on_source);
            invalidate_dependants(on_image);
            Exact p = where(on_source);
            // The reference maps the source point by the same transformation, reading the stored
            // angle and ratio.
            Exact expected = t == 0   ? reflect_in_line(p, where(o), where(q))
                             : t == 1 ? rotate_about(p, where(o), get_number_data(angle)->value * 3.14159265358979323846L / 180)
                             : t == 2 ? dilate_about(p, where(o), get_number_data(k)->value)
                                      : reflect_in_point(p, where(o));
            SCOPED_TRACE(s);
            EXPECT_AT(expected, at(on_image));
        }
    }
}

// Images that leave the range of the numbers (a ratio of 1e200 applied
// twice) are undefined rather than defined at infinity: a circle of infinite
// radius took every pick on the page, a line through a point at infinity was
// drawn nowhere and crossed others at NaN. A ratio back in range brings them
// back.
TEST_F(TransformChainsTest, ImagesBeyondTheNumbersAreUndefined) {
    FigureObject *o = point(0, 0), *p = point(1, 1), *q = point(2, -1), *r = point(-1, 2);
    // 1e200 applied twice gives 1e400, beyond the double maximum of about 1.8e308, while a single
    // application stays in range.
    FigureObject *k = number(1e200);
    FigureObject *corners[3] = {p, q, r};
    // P = (1, 1) goes to 1e200 (1, 1) after one dilation and out of range after the second.
    FigureObject *far_point = create_point_dilation(list, create_point_dilation(list, p, o, k), o, k);
    FigureObject *far_segment = create_line_dilation(list, create_line_dilation(list, create_segment(list, p, q), o, k), o, k);
    FigureObject *far_vector =
        create_vector_dilation(list, create_vector_dilation(list, create_vector_by_two_points(list, p, q), o, k), o, k);
    FigureObject *far_polygon =
        create_polygon_dilation(list, create_polygon_dilation(list, create_polygon(list, corners, 3), o, k), o, k);
    FigureObject *far_circle = create_circle_dilation(
        list, create_circle_dilation(list, create_circle_by_center_and_point(list, o, p), o, k), o, k);
    FigureObject *far_arc =
        create_arc_dilation(list, create_arc_dilation(list, create_arc_by_three_points(list, p, q, r), o, k), o, k);
    FigureObject *driver = create_point_on_object(list, create_segment(list, q, r));
    FigureObject *far_locus = create_locus_dilation(
        list, create_locus_dilation(list, create_locus(list, create_midpoint(list, driver, p), driver), o, k), o, k);
    // The line through Q and the far point depends on an undefined point and so must be undefined
    // too.
    FigureObject *through = create_line_by_two_points(list, q, far_point);
    // The other line is y = x + 5; its crossing with the first line is the last object that
    // depends on the far point.
    FigureObject *other = create_line_by_two_points(list, point(0, 5), point(1, 6));
    FigureObject *crossing = create_intersection_point_at_index(list, through, other, 0);
    const std::vector<FigureObject *> far = {far_point, far_segment, far_vector, far_polygon,
                                             far_circle, far_arc, far_locus, through, crossing};
    for (FigureObject *object : far) ASSERT_NE(nullptr, object);
    for (FigureObject *object : far) EXPECT_EQ(0, is_object_defined(object)) << object->kind;
    set(k, 2);
    for (FigureObject *object : far) EXPECT_EQ(1, is_object_defined(object)) << object->kind;
    EXPECT_AT((Exact{4, 4}), at(far_point));
    EXPECT_NEAR(4 * sqrt(2.0), get_circle_data(far_circle)->radius, kTolerance);
}

// Crossings of random lines, segments, rays, circles and arcs, and their
// images, dragged along a random walk (through parted, tangent and
// coincident places) and back: each crossing point comes back defined
// exactly where it stood.
TEST_F(TransformChainsTest, CrossingsComeBackWhereTheyStood) {
    // Fixed seed; each trial builds its own free points, which are used only by that trial's walk.
    std::mt19937 random(99);
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<FigureObject *> free_points;
        auto free = [&]() {
            FigureObject *p = point(uniform(random, -4, 4), uniform(random, -4, 4));
            free_points.push_back(p);
            return p;
        };
        FigureObject *curves[2];
        for (int i = 0; i < 2; ++i) {
            // The default case crosses a rotated circle, so images are crossed as well as plain
            // objects.
            switch (random() % 6) {
            case 0: curves[i] = create_line_by_two_points(list, free(), free()); break;
            case 1: curves[i] = create_ray_by_two_points(list, free(), free()); break;
            case 2: curves[i] = create_segment(list, free(), free()); break;
            case 3: curves[i] = create_circle_by_center_and_point(list, free(), free()); break;
            case 4: curves[i] = create_arc_by_three_points(list, free(), free(), free()); break;
            default:
                curves[i] = create_circle_rotation(list, create_circle_by_center_and_point(list, free(), free()), free(),
                                                   number(uniform(random, -180, 180), UNIT_CLASS_DEGREE));
                break;
            }
            ASSERT_NE(nullptr, curves[i]);
        }
        // If both slots hold the same object there is no pair to cross, and the trial is skipped.
        if (curves[0] == curves[1]) continue;
        std::vector<FigureObject *> crossings;
        std::vector<Point2D> stood;
        // Pairs of straight objects get one index; every other pair gets two.
        int maximum = is_line_object(curves[0]) && is_line_object(curves[1]) ? 1 : 2;
        for (int index = 0; index < maximum; ++index) {
            FigureObject *x = create_intersection_point_at_index(list, curves[0], curves[1], index);
            ASSERT_NE(nullptr, x);
            // Only crossings defined at the start are tracked, and their start positions are kept
            // as exact doubles.
            if (!is_object_defined(x)) continue;
            crossings.push_back(x);
            stood.push_back(*get_point_coords(x));
        }
        std::vector<Point2D> home;
        for (FigureObject *p : free_points) home.push_back(*get_point_coords(p));
        for (int step = 0; step < 6; ++step) {
            // The walk takes six steps. A third of them drop a point onto another free point,
            // which can make a line of two equal points, a circle of zero radius or coincident
            // objects.
            FigureObject *p = free_points[random() % free_points.size()];
            if (random() % 3 == 0) {
                FigureObject *other = free_points[random() % free_points.size()];
                move(p, get_point_coords(other)->x, get_point_coords(other)->y);
            } else {
                move(p, uniform(random, -4, 4), uniform(random, -4, 4));
            }
            // Each tracked crossing is queried after every step, so it is evaluated in each
            // intermediate position and not only at the end. The results are ignored.
            for (FigureObject *x : crossings) is_object_defined(x);
        }
        // Every free point goes back to its stored start value.
        for (size_t i = 0; i < free_points.size(); ++i) move(free_points[i], home[i].x, home[i].y);
        for (size_t i = 0; i < crossings.size(); ++i) {
            ASSERT_EQ(1, is_object_defined(crossings[i]));
            // Equality is exact, not within a tolerance: the same inputs must give the same
            // coordinates bit for bit, with no index swapped and no value kept from the walk.
            EXPECT_EQ(stood[i].x, get_point_coords(crossings[i])->x);
            EXPECT_EQ(stood[i].y, get_point_coords(crossings[i])->y);
        }
    }
}
