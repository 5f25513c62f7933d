/*
 * Checks the vector, matrix and view-state helpers of view_math.h against reference computations
 * written separately here: a plain row-by-column product, a rotation built column by column from
 * Rodrigues' formula, and diagonally dominant random matrices from seeded generators so failures
 * repeat. Matrices are row-major 4x4 arrays with the translation in entries 3, 7 and 11.
 * rotate/translate/scale_projection accumulate into the shared matrices returned by
 * get_view_matrices, so the tests that use them run under a fixture that resets them on both
 * sides. Refused calls are expected to return 0 and leave their outputs either unchanged or
 * zeroed, as each test states.
 */
#include "core/document/view_math.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>

namespace {

// Row-major identity: the starting point of every reference chain and the expected result of each
// inverse check.
const double kIdentity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Reference product, written independently of the code under test: (r, c) is
// row r of a times column c of b.
void product(const double *a, const double *b, int n, double *out) {
    // out is written while a and b are still being read, so it must be a separate array; every
    // caller passes its own check or next buffer.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double sum = 0;
            for (int k = 0; k < n; ++k) sum += a[n * r + k] * b[n * k + c];
            out[n * r + c] = sum;
        }
}

// Rotation by Rodrigues' vector formula applied to the basis vectors, so that
// it shares no code with the matrix rows of the implementation.
void rotation_matrix(double degrees, Point3D axis, double out[16]) {
    // The axis is normalised here, so (0, 0, 5) gives the same rotation as (0, 0, 1); callers pass
    // only axes of nonzero length.
    double length = sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    double k[3] = {axis.x / length, axis.y / length, axis.z / length};
    double theta = degrees * 3.141592653589793 / 180;
    // Starting from the identity leaves the fourth row and column as they are for a pure rotation.
    memcpy(out, kIdentity4, sizeof kIdentity4);
    // Column c is the image of basis vector e_c, and k·e_c is just k[c]. For example, at 90
    // degrees about z with c = 0, k×v = (0, 1, 0), so column 0 becomes (0, 1, 0) and x turns into
    // y.
    for (int c = 0; c < 3; ++c) {
        double v[3] = {0, 0, 0};
        v[c] = 1;
        double kxv[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
        double kv = k[c];
        for (int r = 0; r < 3; ++r)
            out[4 * r + c] = v[r] * cos(theta) + kxv[r] * sin(theta) + k[r] * kv * (1 - cos(theta));
    }
}

void expect_matrix_near(const double *expected, const double *actual, int count, double tolerance) {
    for (int i = 0; i < count; ++i) EXPECT_NEAR(expected[i], actual[i], tolerance) << "entry " << i;
}

// Well-conditioned random 4x4 matrices: a dominant diagonal of either sign
// and random entries elsewhere.
void random_matrix(std::mt19937 &random, double out[16]) {
    // Off-diagonal entries lie in (-1, 1), so each row's three of them sum to less than 3 in
    // magnitude.
    std::uniform_real_distribution<double> entry(-1, 1);
    for (int i = 0; i < 16; ++i) out[i] = entry(random);
    // Entries 0, 5, 10 and 15 are the diagonal. Adding ±4 puts each one's magnitude in (3, 5),
    // which makes the matrix strictly diagonally dominant and therefore invertible.
    for (int d = 0; d < 4; ++d) out[5 * d] += (entry(random) < 0 ? -4 : 4);
}

class ViewMathTest : public testing::Test {
protected:
    // Resetting on both sides keeps accumulated view state from passing from one test into
    // another.
    void SetUp() override { reset_view_matrices(); }
    void TearDown() override { reset_view_matrices(); }
};

}  // namespace

TEST(ViewMath, VectorHelpers) {
    Point3D a = {1, 2, 3}, b = {-4, 0.5, 2}, out;
    EXPECT_EQ(&out, vec3_sub(&out, &a, &b));
    EXPECT_EQ(5, out.x);
    EXPECT_EQ(1.5, out.y);
    EXPECT_EQ(1, out.z);
    // vec3_add accumulates into its first argument: (1-4, 2+0.5, 3+2) = (-3, 2.5, 5).
    EXPECT_EQ(&a, vec3_add(&a, &b));
    EXPECT_EQ(-3, a.x);
    EXPECT_EQ(2.5, a.y);
    EXPECT_EQ(5, a.z);
    EXPECT_EQ(9 + 6.25 + 25, vec3_length_sq(&a));
    // The calls chain through the returned pointer: (-3, 2.5, 5) is negated to (3, -2.5, -5), then
    // doubled to (6, -5, -10).
    vec3_scale(vec3_negate(&a), 2);
    EXPECT_EQ(6, a.x);
    EXPECT_EQ(-5, a.y);
    EXPECT_EQ(-10, a.z);

    struct CrossCase {
        Point3D a, b, expected;
    };
    // Right-handed: x×y = z, y×z = x and y×x = -z. For the last case, (2·6-3·5, 3·4-1·6, 1·5-2·4)
    // = (-3, 6, -3).
    const CrossCase crosses[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const CrossCase &c : crosses) {
        SCOPED_TRACE(testing::Message() << c.a.x << " " << c.a.y << " " << c.a.z);
        Point3D result;
        EXPECT_EQ(&result, vec3_cross(&result, &c.a, &c.b));
        EXPECT_EQ(c.expected.x, result.x);
        EXPECT_EQ(c.expected.y, result.y);
        EXPECT_EQ(c.expected.z, result.z);
        // The output may be the first input.
        Point3D in_place = c.a;
        vec3_cross(&in_place, &in_place, &c.b);
        // A bit-for-bit match shows that writing into the first input does not corrupt components
        // that are still to be read.
        EXPECT_EQ(0, memcmp(&result, &in_place, sizeof result));
    }

    Point2D p = {1, 2}, v = {3, -1}, q;
    // 1·3 + 2·(-1) = 1. Then q = p + 0.5v = (2.5, 1.5), p - v = (-2, 3), and q - p negated = (3,
    // -1), with squared length 10.
    EXPECT_EQ(1, vec2_dot(&p, &v));
    EXPECT_EQ(&q, vec2_add_scaled(&q, &p, &v, 0.5));
    EXPECT_EQ(2.5, q.x);
    EXPECT_EQ(1.5, q.y);
    vec2_sub(&q, &p, &v);
    EXPECT_EQ(-2, q.x);
    EXPECT_EQ(3, q.y);
    vec2_negate(vec2_sub_in_place(&q, &p));
    EXPECT_EQ(3, q.x);
    EXPECT_EQ(-1, q.y);
    EXPECT_EQ(10, vec2_length_sq(&q));
    Box2D box;
    EXPECT_EQ(&box, box_set(&box, 1, 2, 3, 4));
    EXPECT_EQ(1, box.xmin);
    EXPECT_EQ(2, box.ymin);
    EXPECT_EQ(3, box.xmax);
    EXPECT_EQ(4, box.ymax);

    // Null arguments give a null pointer or 0 instead of a write.
    EXPECT_EQ(nullptr, vec3_cross(nullptr, &a, &b));
    EXPECT_EQ(nullptr, vec2_add_scaled(&q, nullptr, &v, 1));
    EXPECT_EQ(0, vec3_length_sq(nullptr));
}

TEST(ViewMath, NormalizationRefusesVectorsWithoutDirection) {
    struct Case {
        Point2D v;
        int normalized;     // vec2_normalize
        int tried;          // vec2_try_normalize
    };
    // Both variants refuse zero, NaN, infinity and 1e-200, whose square underflows to 0. Only
    // vec2_try_normalize also refuses lengths below 1e-8, so 5e-9 and 9.9e-9 split the two, while
    // 2e-8 passes both.
    const Case cases[] = {
        {{3, 4}, 1, 1},
        {{0, 5e-9}, 1, 0},          // below the 1e-8 of the tested variant
        {{9.9e-9, 0}, 1, 0},
        {{2e-8, 0}, 1, 1},
        {{0, 0}, 0, 0},
        {{1e-200, 0}, 0, 0},        // the squared length underflows
        {{NAN, 1}, 0, 0},
        {{INFINITY, 0}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << " " << c.v.y);
        Point2D first = c.v, second = c.v;
        EXPECT_EQ(c.normalized, vec2_normalize(&first));
        EXPECT_EQ(c.tried, vec2_try_normalize(&second));
        for (int k = 0; k < 2; ++k) {
            Point2D result = k == 0 ? first : second;
            int done = k == 0 ? c.normalized : c.tried;
            // A done vector has unit length and stays parallel to the input, because the 2D cross
            // product is zero. A refused one must be left bit for bit as it was.
            if (done) {
                EXPECT_NEAR(1, vec2_length_sq(&result), 1e-15);
                EXPECT_NEAR(c.v.x * result.y, c.v.y * result.x, 1e-15);
            } else {
                EXPECT_EQ(0, memcmp(&result, &c.v, sizeof result));
            }
        }
        // The same vector, placed in x and z, must follow the verdict of vec2_normalize, not the
        // 1e-8 threshold.
        Point3D v3 = {c.v.x, 0, c.v.y};
        Point3D before = v3;
        EXPECT_EQ(c.normalized, vec3_normalize(&v3));
        if (c.normalized)
            EXPECT_NEAR(1, vec3_length_sq(&v3), 1e-15);
        else
            EXPECT_EQ(0, memcmp(&before, &v3, sizeof v3));
    }
}

TEST(ViewMath, MultiplyComposesRightFirstAndMayWriteAnInput) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        double right[16], left[16], expected[16], out[16];
        random_matrix(random, right);
        random_matrix(random, left);
        // mat4_multiply(right, left, out) must give left·right, so the right matrix acts on a
        // column vector first.
        product(left, right, 4, expected);
        ASSERT_EQ(1, mat4_multiply(right, left, out));
        expect_matrix_near(expected, out, 16, 1e-13);

        double into_right[16], into_left[16];
        memcpy(into_right, right, sizeof right);
        memcpy(into_left, left, sizeof left);
        // Writing into either input must give exactly the separate-output result, which holds only
        // if no input entry is overwritten before it is read.
        ASSERT_EQ(1, mat4_multiply(into_right, left, into_right));
        ASSERT_EQ(1, mat4_multiply(right, into_left, into_left));
        EXPECT_EQ(0, memcmp(out, into_right, sizeof out));
        EXPECT_EQ(0, memcmp(out, into_left, sizeof out));

        double square[16];
        memcpy(square, left, sizeof left);
        product(left, left, 4, expected);
        // All three arguments are the same array here.
        ASSERT_EQ(1, mat4_multiply(square, square, square));
        expect_matrix_near(expected, square, 16, 1e-13);
    }
    double out[16];
    EXPECT_EQ(0, mat4_multiply(nullptr, kIdentity4, out));
}

TEST(ViewMath, InverseTimesMatrixIsTheIdentity) {
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        double m[16], inverse[16], check[16];
        // Even trials use random dominant matrices. Odd trials build view-like ones.
        if (trial % 2 == 0) {
            random_matrix(random, m);
        } else {
            // View-like: rotation, offset, uneven scale and a perspective row.
            Point3D axis = {unit(random), unit(random), unit(random) + 2};
            rotation_matrix(360 * unit(random), axis, m);
            for (int r = 0; r < 3; ++r) {
                // Each row scale lies in [0.5, 2.5], giving uneven but bounded scaling; column 3
                // gets an offset of up to ±10.
                double s = 0.5 + 2 * fabs(unit(random));
                for (int c = 0; c < 3; ++c) m[4 * r + c] *= s;
                m[4 * r + 3] = 10 * unit(random);
            }
            // Entry 14 is row 3, column 2: a perspective term of at most 0.2 in the bottom row.
            m[14] = -0.2 * unit(random);
        }
        ASSERT_EQ(1, mat4_invert(inverse, m));
        product(inverse, m, 4, check);
        // Both orders of the product are checked, since a one-sided inverse could pass only one of
        // them.
        expect_matrix_near(kIdentity4, check, 16, 1e-12);
        product(m, inverse, 4, check);
        expect_matrix_near(kIdentity4, check, 16, 1e-12);

        // In place gives the same inverse.
        double in_place[16];
        memcpy(in_place, m, sizeof m);
        ASSERT_EQ(1, mat4_invert(in_place, in_place));
        // The in-place inverse must match the separate-output one bit for bit.
        EXPECT_EQ(0, memcmp(inverse, in_place, sizeof in_place));
    }
}

TEST(ViewMath, SingularMatrixFailsToInvertWithTheOutputCleared) {
    struct Case {
        const char *name;
        double m[16];
        int inverted;
    };
    // Rank two has row 1 equal to twice row 0. Flattened depth has a zero third row. For tiny
    // scale the determinant is (1e-80)^4 = 1e-320, but for vanishing scale it is (1e-100)^4, which
    // underflows to 0.
    const Case cases[] = {
        {"zero", {0}, 0},
        {"two equal rows", {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 0, 0, 0, 1}, 0},
        {"flattened depth", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.99995, 0, 0, 0, 1}, 0},
        {"rank two", {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0}, 0},
        {"not a number", {1, 0, 0, 0, 0, NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0},
        {"infinite", {INFINITY, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0},
        // The determinant 1e-320 is subnormal: 1 / determinant overflows but
        // the inverse, 1e80 on the diagonal, is an ordinary matrix.
        {"tiny scale", {1e-80, 0, 0, 0, 0, 1e-80, 0, 0, 0, 0, 1e-80, 0, 0, 0, 0, 1e-80}, 1},
        {"vanishing scale", {1e-100, 0, 0, 0, 0, 1e-100, 0, 0, 0, 0, 1e-100, 0, 0, 0, 0, 1e-100}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double out[16];
        // Filling with 7 first shows that a refusal overwrites the output with zeros instead of
        // leaving old contents.
        for (double &entry : out) entry = 7;
        EXPECT_EQ(c.inverted, mat4_invert(out, c.m));
        for (double entry : out) ASSERT_TRUE(isfinite(entry));
        if (c.inverted) {
            // A subnormal determinant carries about three digits.
            EXPECT_NEAR(1e80, out[0], 1e77);
            EXPECT_NEAR(1e80, out[15], 1e77);
        } else {
            for (double entry : out) EXPECT_EQ(0, entry);
        }
    }
    // Only out[0] starts at 7. A null source still clears it, while a null destination only
    // returns 0.
    double out[16] = {7};
    EXPECT_EQ(0, mat4_invert(out, nullptr));
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(0, mat4_invert(nullptr, kIdentity4));
}

TEST(ViewMath, Mat3InverseLeavesSingularMatricesAsTheyWere) {
    struct Case {
        const char *name;
        double m[9];
        int inverted;
    };
    // mat3_invert works in place, and a refusal must leave the input untouched. (1e-110)^3 =
    // 1e-330 lies below the smallest subnormal, so that determinant becomes 0.
    const Case cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1},
        {"general", {2, -1, 0.5, 0.25, 3, 1, -1, 0.5, 4}, 1},
        {"uneven scale", {0.01, 0, 0, 0, -2, 0, 0, 0, 300}, 1},
        {"zero", {0}, 0},
        {"dependent rows", {1, 2, 3, 2, 4, 6, 0, 1, 5}, 0},
        {"flat", {1, 0, 0, 0, 1, 0, 0, 0, 0}, 0},
        {"determinant underflows", {1e-110, 0, 0, 0, 1e-110, 0, 0, 0, 1e-110}, 0},
        {"not a number", {1, 0, 0, 0, NAN, 0, 0, 0, 1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double m[9];
        memcpy(m, c.m, sizeof m);
        EXPECT_EQ(c.inverted, mat3_invert(m));
        if (c.inverted) {
            double check[9];
            const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            product(c.m, m, 3, check);
            expect_matrix_near(identity, check, 9, 1e-12);
        } else {
            EXPECT_EQ(0, memcmp(c.m, m, sizeof m));
        }
    }
}

TEST(ViewMath, TransformPointDividesByTheHomogeneousCoordinate) {
    // In perspective the bottom row makes w = z. For (2, 4, 4) that gives (2·2+1, 3·4-1, 4+0.5) /
    // 4. In shifted, w = 0.5x + 2, which is 3 at x = 2 and 0 at x = -4.
    const double perspective[16] = {2, 0, 0, 1, 0, 3, 0, -1, 0, 0, 1, 0.5, 0, 0, 1, 0};
    const double shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, 0, 0, 2};
    struct Case {
        const char *name;
        const double *m;
        Point3D p, expected;
        int result;
    };
    // A negative w still divides, and refused cases leave the point unchanged. In the overflow
    // case, 2e300 / 1e-300 exceeds the double range.
    const Case cases[] = {
        {"identity", kIdentity4, {1.5, -2, 3}, {1.5, -2, 3}, 1},
        {"divide by z", perspective, {2, 4, 4}, {(4 + 1) / 4.0, (12 - 1) / 4.0, 4.5 / 4}, 1},
        {"negative w", perspective, {2, 4, -2}, {5 / -2.0, 11 / -2.0, -1.5 / -2}, 1},
        {"w from x", shifted, {2, 1, 1}, {2 / 3.0, 1 / 3.0, 1 / 3.0}, 1},
        {"on the eye plane", perspective, {2, 4, 0}, {2, 4, 0}, 0},
        {"w zero from x", shifted, {-4, 1, 1}, {-4, 1, 1}, 0},
        {"overflow", perspective, {1e300, 0, 1e-300}, {1e300, 0, 1e-300}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point3D p = c.p;
        EXPECT_EQ(c.result, mat4_transform_point(c.m, &p));
        EXPECT_DOUBLE_EQ(c.expected.x, p.x);
        EXPECT_DOUBLE_EQ(c.expected.y, p.y);
        EXPECT_DOUBLE_EQ(c.expected.z, p.z);
    }
    Point3D p = {1, 1, 1};
    EXPECT_EQ(0, mat4_transform_point(nullptr, &p));
    EXPECT_EQ(0, mat4_transform_point(kIdentity4, nullptr));
}

TEST_F(ViewMathTest, RotationTurnsCounterClockwiseSeenFromTheAxisTip) {
    struct Case {
        double angle;
        Point3D axis, point, expected;
    };
    // A positive angle turns counter-clockwise seen from the axis tip: about z, x goes to y; about
    // x, y goes to z; about y, z goes to x. 120 degrees about (1, 1, 1) cycles the axes.
    const Case cases[] = {
        {90, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {90, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {90, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {-90, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
        {180, {0, 0, 1}, {1, 2, 3}, {-1, -2, 3}},
        {120, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},       // the axis is normalised
        {90, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
        {0, {0.3, -0.2, 0.9}, {4, 5, 6}, {4, 5, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " about " << c.axis.x << " " << c.axis.y << " " << c.axis.z);
        // The rotation accumulates, so each case starts again from the identity.
        reset_view_matrices();
        ASSERT_EQ(1, rotate_model_view(c.angle, c.axis.x, c.axis.y, c.axis.z));
        Point3D p = c.point;
        ASSERT_EQ(1, mat4_transform_point(get_view_matrices()->model_view, &p));
        EXPECT_NEAR(c.expected.x, p.x, 1e-15);
        EXPECT_NEAR(c.expected.y, p.y, 1e-15);
        EXPECT_NEAR(c.expected.z, p.z, 1e-15);
    }
}

TEST_F(ViewMathTest, DegenerateTransformsLeaveTheViewUnchanged) {
    // The state is made non-identity first, so the unchanged check proves more than an identity
    // staying an identity.
    ASSERT_EQ(1, rotate_model_view(30, 1, 0, 0));
    ASSERT_EQ(1, translate_model_view(1, 2, 3));
    ASSERT_EQ(1, scale_projection(2, 3, 4));
    ViewMatrices before = *get_view_matrices();
    EXPECT_EQ(0, rotate_model_view(90, 0, 0, 0));
    // The squared length of 1e-200 underflows to 0, so this axis is refused like the zero axis.
    EXPECT_EQ(0, rotate_model_view(90, 1e-200, 0, 0));
    EXPECT_EQ(0, rotate_model_view(NAN, 0, 0, 1));
    EXPECT_EQ(0, rotate_model_view(INFINITY, 0, 0, 1));
    EXPECT_EQ(0, rotate_model_view(90, 0, NAN, 1));
    EXPECT_EQ(0, translate_model_view(0, INFINITY, 0));
    EXPECT_EQ(0, scale_projection(1, 1, NAN));
    EXPECT_EQ(0, memcmp(&before, get_view_matrices(), sizeof before));

    reset_view_matrices();
    const ViewMatrices *view = get_view_matrices();
    EXPECT_EQ(0, memcmp(kIdentity4, view->model_view, sizeof kIdentity4));
    EXPECT_EQ(0, memcmp(kIdentity4, view->projection, sizeof kIdentity4));
    // A reset also returns combined_inverse to the identity, not only the two accumulated
    // matrices.
    EXPECT_EQ(0, memcmp(kIdentity4, view->combined_inverse, sizeof kIdentity4));
}

TEST_F(ViewMathTest, TransformSequencesMatchExplicitProducts) {
    enum Op { ROTATE, TRANSLATE, SCALE };
    struct Step {
        Op op;
        double a, b, c, d;
    };
    struct Case {
        const char *name;
        Step steps[5];
        int count;
    };
    const Case cases[] = {
        {"page view set-up", {{TRANSLATE, 0, 0, -40, 0}, {ROTATE, -60, 1, 0, 0}, {ROTATE, 35, 0, 0, 1},
                              {TRANSLATE, -10.5, -14.85, 0, 0}, {SCALE, 0.5, 0.5, 1, 0}}, 5},
        {"rotations do not commute", {{ROTATE, 90, 0, 0, 1}, {ROTATE, 90, 1, 0, 0}}, 2},
        {"reversed", {{ROTATE, 90, 1, 0, 0}, {ROTATE, 90, 0, 0, 1}}, 2},
        {"scale between offsets", {{TRANSLATE, 1, 2, 3, 0}, {SCALE, 2, -1, 0.25, 0}, {TRANSLATE, -3, 0.5, 7, 0}}, 3},
        {"oblique axis", {{ROTATE, 33, 0.2, -0.7, 0.4}, {TRANSLATE, 1, 1, 1, 0}, {ROTATE, -140, 1, 1, 0}}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_view_matrices();
        double model_view[16], projection[16], step[16], next[16];
        memcpy(model_view, kIdentity4, sizeof kIdentity4);
        memcpy(projection, kIdentity4, sizeof kIdentity4);
        // The reference replays each step as target·step: rotations and offsets go into model_view
        // and scales into projection, so the last step given ends up rightmost.
        for (int i = 0; i < c.count; ++i) {
            const Step &s = c.steps[i];
            memcpy(step, kIdentity4, sizeof kIdentity4);
            if (s.op == ROTATE) {
                ASSERT_EQ(1, rotate_model_view(s.a, s.b, s.c, s.d));
                rotation_matrix(s.a, Point3D{s.b, s.c, s.d}, step);
            } else if (s.op == TRANSLATE) {
                ASSERT_EQ(1, translate_model_view(s.a, s.b, s.c));
                step[3] = s.a;
                step[7] = s.b;
                step[11] = s.c;
            } else {
                ASSERT_EQ(1, scale_projection(s.a, s.b, s.c));
                step[0] = s.a;
                step[5] = s.b;
                step[10] = s.c;
            }
            double *target = s.op == SCALE ? projection : model_view;
            product(target, step, 4, next);
            memcpy(target, next, sizeof next);
        }
        const ViewMatrices *view = get_view_matrices();
        expect_matrix_near(model_view, view->model_view, 16, 1e-13);
        expect_matrix_near(projection, view->projection, 16, 1e-13);
    }

    // The last transform given acts on the point first.
    reset_view_matrices();
    translate_model_view(1, 0, 0);
    rotate_model_view(90, 0, 0, 1);
    Point3D p = {1, 0, 0};
    mat4_transform_point(get_view_matrices()->model_view, &p);
    EXPECT_NEAR(1, p.x, 1e-15);
    EXPECT_NEAR(1, p.y, 1e-15);
    EXPECT_NEAR(0, p.z, 1e-15);
}

TEST_F(ViewMathTest, NormalMatrixKeepsNormalsPerpendicularThroughTheView) {
    // The frame's recipe: N = (upper 3x3 of M)^-1 (upper 3x3 of P)^-1.
    rotate_model_view(-50, 1, 0, 0);
    rotate_model_view(25, 0, 0, 1);
    translate_model_view(-3, 4, 0);
    scale_projection(0.02, 0.03, -0.001);
    ViewMatrices *view = get_view_matrices();
    double m3[9], p3[9], a[9];
    ASSERT_EQ(1, mat4_upper3x3(view->model_view, m3));
    ASSERT_EQ(1, mat4_upper3x3(view->projection, p3));
    // a = P·M is the linear part that moves tangents. It is formed before mat3_invert overwrites
    // m3 and p3.
    product(p3, m3, 3, a);
    ASSERT_EQ(1, mat3_invert(m3));
    ASSERT_EQ(1, mat3_invert(p3));
    // N = M^-1·P^-1 = a^-1. Since normals multiply N as row vectors, they move by the inverse
    // transpose of a, which keeps (a·t)·n' equal to t·n = 0.
    ASSERT_EQ(1, set_normal_matrix(m3, p3));

    // A surface through tangents t1, t2 with normal n: after the view the
    // transformed normal is still perpendicular to the transformed tangents.
    const Point3D tangents[2] = {{1, 2, -0.5}, {-0.3, 0.1, 2}};
    Point3D n;
    // n = t1×t2 is perpendicular to both tangents before the view.
    vec3_cross(&n, &tangents[0], &tangents[1]);
    ASSERT_EQ(1, transform_normal(&n));
    for (const Point3D &t : tangents) {
        double moved[3] = {a[0] * t.x + a[1] * t.y + a[2] * t.z, a[3] * t.x + a[4] * t.y + a[5] * t.z,
                           a[6] * t.x + a[7] * t.y + a[8] * t.z};
        double length = sqrt(moved[0] * moved[0] + moved[1] * moved[1] + moved[2] * moved[2]);
        // Dividing by both lengths turns the dot product into a cosine, so the 1e-12 bound holds
        // despite scales as small as 0.001.
        EXPECT_NEAR(0, (moved[0] * n.x + moved[1] * n.y + moved[2] * n.z) / length / sqrt(vec3_length_sq(&n)),
                    1e-12);
    }

    // The row vector times N, checked on a non-symmetric N.
    const double left[9] = {1, 2, 0, 0, 1, 3, 0, 0, 1};
    const double right[9] = {1, 0, 0, 4, 1, 0, 0, 5, 1};
    // One triangular factor is upper and the other lower, so the product is not symmetric and a
    // swapped order or a transposed use would show.
    ASSERT_EQ(1, set_normal_matrix(left, right));
    double expected_n[9];
    product(left, right, 3, expected_n);
    EXPECT_EQ(0, memcmp(expected_n, view->normal, sizeof expected_n));
    Point3D v = {1, -1, 2};
    transform_normal(&v);
    // The row vector times N: the x component is the sum of v_k·N[k][0]. Small integers make the
    // exact comparison hold.
    EXPECT_EQ(1 * expected_n[0] - 1 * expected_n[3] + 2 * expected_n[6], v.x);
    EXPECT_EQ(1 * expected_n[1] - 1 * expected_n[4] + 2 * expected_n[7], v.y);
    EXPECT_EQ(1 * expected_n[2] - 1 * expected_n[5] + 2 * expected_n[8], v.z);

    double upper[9];
    const double m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The upper 3x3 keeps the first three entries of each of rows 0 to 2, dropping column 3 and
    // row 3.
    const double expected_upper[9] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
    ASSERT_EQ(1, mat4_upper3x3(m, upper));
    EXPECT_EQ(0, memcmp(expected_upper, upper, sizeof upper));
}
