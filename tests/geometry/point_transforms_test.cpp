/*
 * Checks the plane point transforms: rotating point arrays about a centre and rotating a lone
 * vector, dilation, reflection in a point and in a line, translation between two points and offset
 * by a vector. Each call works on a copy of a fixed four-point polygon and is checked against
 * exact or near values. Every transform returns 1 on success and -1 when a required pointer is
 * null. A local rotation that computes cosine and sine afresh on each call is the reference that
 * rotated results must match bit for bit.
 */
#include "core/geometry/point_transforms.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

namespace {

// Pi rounded to a double, so 2 * PI is not an exact full turn: sin(2 * PI) is about -2.4e-16
// rather than 0, and the full-turn check needs a tolerance.
const double PI = 3.141592653589793;

// Rotation about c with a freshly computed cosine and sine.
Point2D rotated(Point2D p, Point2D c, double angle) {
    double cs = cos(angle), sn = sin(angle);
    double dx = p.x - c.x, dy = p.y - c.y;
    // The offset from c is turned by the angle and added back. For p = (2, 1), c = (1, 1) and
    // angle pi/2, the offset (1, 0) becomes about (0, 1), so out is about (1, 2).
    Point2D out = {c.x + (cs * dx - sn * dy), c.y + (cs * dy + sn * dx)};
    return out;
}

const Point2D kPolygon[4] = {{0.1, 0.2}, {3.3, -1.7}, {2.9, 4.1}, {-1.25, 0.5}};

}  // namespace

TEST(PointTransforms, RotationByZeroLeavesPointsBitIdentical) {
    Point2D points[4];
    memcpy(points, kPolygon, sizeof points);
    Point2D centre = {1, 1};
    ASSERT_EQ(1, rotate_points(4, points, &centre, 0.0));
    // memcmp demands bit identity, which c + (p - c) need not give after rounding, so a zero angle
    // must leave each coordinate exactly as stored.
    EXPECT_EQ(0, memcmp(points, kPolygon, sizeof points));
    Point2D vector = {0.3, -0.7};
    ASSERT_EQ(1, rotate_vector2d(&vector, 0.0));
    EXPECT_EQ(0.3, vector.x);
    EXPECT_EQ(-0.7, vector.y);

    // A full turn is only near the start, hence the 1e-14 bound.
    ASSERT_EQ(1, rotate_points(4, points, &centre, 2 * PI));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(kPolygon[i].x, points[i].x, 1e-14);
        EXPECT_NEAR(kPolygon[i].y, points[i].y, 1e-14);
    }
    EXPECT_EQ(-1, rotate_points(4, nullptr, &centre, 1));
    EXPECT_EQ(-1, rotate_points(4, points, nullptr, 1));
    EXPECT_EQ(-1, rotate_vector2d(nullptr, 1));
}

TEST(PointTransforms, CachedSineAndCosineMatchFreshOnes) {
    // Alternating the two rotations with different angles, repeating each angle:
    // every result equals the rotation computed afresh, bit for bit.
    const double angles[] = {0.7, 0.7, -1.3, 0.7, 2.5, 2.5, -1.3};
    Point2D centre = {0.5, -2};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(testing::Message() << "step " << k);
        Point2D points[4];
        memcpy(points, kPolygon, sizeof points);
        // 0.7 reaches rotate_points at steps 0, 1 and 3, and 2.5 at steps 4 and 5, while the
        // vector rotation in between mostly uses another angle, so any sine and cosine kept from
        // an earlier call must match the angle actually asked for.
        ASSERT_EQ(1, rotate_points(4, points, &centre, angles[k]));
        for (int i = 0; i < 4; ++i) {
            Point2D expected = rotated(kPolygon[i], centre, angles[k]);
            EXPECT_EQ(expected.x, points[i].x);
            EXPECT_EQ(expected.y, points[i].y);
        }
        // (k + 3) % 7 pairs step 0 with angles[3] = 0.7, the same angle, and step 1 with angles[4]
        // = 2.5, a different one, so both kinds of follow-up are checked.
        double other = angles[(k + 3) % 7];
        Point2D vector = {1.5, 0.25}, origin = {0, 0};
        ASSERT_EQ(1, rotate_vector2d(&vector, other));
        Point2D fresh = rotated(Point2D{1.5, 0.25}, origin, other);
        EXPECT_EQ(fresh.x, vector.x);
        EXPECT_EQ(fresh.y, vector.y);
    }
}

TEST(PointTransforms, DilationsSymmetriesAndShifts) {
    Point2D centre = {1, 2};
    Point2D dilated[4], reflected[4];
    memcpy(dilated, kPolygon, sizeof dilated);
    memcpy(reflected, kPolygon, sizeof reflected);
    ASSERT_EQ(1, dilate_points(-1, 4, &centre, dilated));
    ASSERT_EQ(1, reflect_points_in_point(&centre, 4, reflected));
    // Factor -1 about the centre must equal the point reflection bit for bit.
    EXPECT_EQ(0, memcmp(dilated, reflected, sizeof dilated));
    // Factor 0 sends every point onto the centre (1, 2).
    ASSERT_EQ(1, dilate_points(0, 4, &centre, dilated));
    for (const Point2D &p : dilated) {
        EXPECT_EQ(1, p.x);
        EXPECT_EQ(2, p.y);
    }
    Point2D unchanged[4];
    memcpy(unchanged, kPolygon, sizeof unchanged);
    ASSERT_EQ(1, dilate_points(1, 4, &centre, unchanged));
    EXPECT_EQ(0, memcmp(unchanged, kPolygon, sizeof unchanged));

    // Mirror in the line y = x + 1.
    Point2D a = {0, 1}, b = {2, 3};
    // Mirroring in y = x + 1 maps (x, y) to (y - 1, x + 1): (0, 0) goes to (-1, 1), (3, 1) to (0,
    // 4), and (1, 2) lies on the line.
    Point2D points[3] = {{0, 0}, {1, 2}, {3, 1}};
    ASSERT_EQ(1, reflect_points_in_line(points, &a, &b, 3));
    EXPECT_DOUBLE_EQ(-1, points[0].x);
    EXPECT_DOUBLE_EQ(1, points[0].y);
    EXPECT_DOUBLE_EQ(1, points[1].x);  // on the line: stays
    EXPECT_DOUBLE_EQ(2, points[1].y);
    EXPECT_DOUBLE_EQ(0, points[2].x);
    EXPECT_DOUBLE_EQ(4, points[2].y);
    Point2D before[3];
    memcpy(before, points, sizeof before);
    // Two equal points define no line: the call returns 0 and leaves the points as they were.
    EXPECT_EQ(0, reflect_points_in_line(points, &a, &a, 3));
    EXPECT_EQ(0, memcmp(before, points, sizeof before));
    EXPECT_EQ(-1, reflect_points_in_line(points, nullptr, &a, 3));

    Point2D shifted[4];
    memcpy(shifted, kPolygon, sizeof shifted);
    // From a to a is no shift at all.
    ASSERT_EQ(1, translate_points(&a, &a, 4, shifted));
    EXPECT_EQ(0, memcmp(shifted, kPolygon, sizeof shifted));
    // With b = (2, 3) first and a = (0, 1) second, every point moves by (2, 2), so 3.3 becomes
    // 5.3.
    ASSERT_EQ(1, translate_points(&b, &a, 4, shifted));
    EXPECT_DOUBLE_EQ(kPolygon[1].x + 2, shifted[1].x);
    Point2D back = {-2, -2}, none = {0, 0};
    // Offsetting by (-2, -2) undoes that shift. A count of 0 and a zero offset still report 1.
    ASSERT_EQ(1, offset_points(4, &back, shifted));
    EXPECT_DOUBLE_EQ(kPolygon[1].y, shifted[1].y);
    ASSERT_EQ(1, offset_points(0, &back, shifted));
    ASSERT_EQ(1, offset_points(4, &none, shifted));
    EXPECT_EQ(-1, offset_points(4, nullptr, shifted));
    EXPECT_EQ(-1, translate_points(&a, &b, 4, nullptr));
    EXPECT_EQ(-1, dilate_points(2, 4, nullptr, shifted));
    EXPECT_EQ(-1, reflect_points_in_point(&centre, 4, nullptr));
}
