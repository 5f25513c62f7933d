// The ribbon's geometry read as a vertex table, without GL: what is drawn
// for degenerate polylines, the round joins and caps, and that every vertex
// stays finite.
#include "core/render/gl_primitives.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

namespace {

struct Ribbon {
    RibbonGeometry geometry = {};
    ~Ribbon() { free_ribbon_geometry(&geometry); }
    int compute(const std::vector<double> &points, double h, double c = 0) {
        return compute_ribbon_geometry(&geometry, (int)points.size(), points.data(), h, c);
    }
    bool all_finite() const {
        for (int i = 0; i < geometry.count; ++i) {
            const RibbonVertex &v = geometry.vertices[i];
            if (!isfinite(v.x) || !isfinite(v.y) || !isfinite(v.u) || !isfinite(v.v)) return false;
        }
        return true;
    }
    // The largest distance of a vertex from the point.
    double reach(double x, double y) const {
        double best = 0;
        for (int i = 0; i < geometry.count; ++i)
            best = fmax(best, hypot(geometry.vertices[i].x - x, geometry.vertices[i].y - y));
        return best;
    }
    bool has_vertex_near(double x, double y, double tolerance = 1e-9) const {
        for (int i = 0; i < geometry.count; ++i)
            if (hypot(geometry.vertices[i].x - x, geometry.vertices[i].y - y) <= tolerance) return true;
        return false;
    }
    // Vertices beyond the line through (x, y) along the direction.
    int count_beyond(double x, double y, double dx, double dy, double by) const {
        int count = 0;
        for (int i = 0; i < geometry.count; ++i)
            if ((geometry.vertices[i].x - x) * dx + (geometry.vertices[i].y - y) * dy > by) ++count;
        return count;
    }
};

TEST(RibbonGeometry, DegenerateInputsDrawNothing) {
    const double nan = NAN;
    struct Case {
        const char *name;
        std::vector<double> points;
        double h;
    } cases[] = {
        {"no point", {}, 2},
        {"one point", {5, 5}, 2},
        {"all points equal", {5, 5, 5, 5, 5, 5, 5, 5}, 2},
        {"half-width 0", {0, 0, 10, 0, 10, 10}, 0},
        {"negative half-width", {0, 0, 10, 0}, -1},
        {"half-width not finite", {0, 0, 10, 0}, INFINITY},
        {"a point not finite", {0, 0, nan, 0, 10, 10}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ribbon ribbon;
        EXPECT_EQ(1, ribbon.compute(c.points, c.h));
        EXPECT_EQ(0, ribbon.geometry.count);
    }
    EXPECT_EQ(0, compute_ribbon_geometry(nullptr, 4, cases[4].points.data(), 1, 0));
}

// A lone segment: a body of four half-strips' triangles and a round cap at
// each end reaching h beyond it; v runs 1 on the left, 0.5 on the centre
// line, 0 on the right, and u falls by 0.5/h per unit of length from c.
TEST(RibbonGeometry, ASegmentHasRoundCapsAndItsTextureRunsAlongIt) {
    Ribbon ribbon;
    ASSERT_EQ(1, ribbon.compute({0, 0, 10, 0}, 2, 3));
    EXPECT_EQ(0, ribbon.geometry.count % 3);
    EXPECT_EQ(12 + 2 * 12, ribbon.geometry.count);
    EXPECT_TRUE(ribbon.has_vertex_near(-2, 0));
    EXPECT_TRUE(ribbon.has_vertex_near(12, 0));
    EXPECT_TRUE(ribbon.has_vertex_near(0, -2));
    EXPECT_TRUE(ribbon.has_vertex_near(10, 2));
    double u_min = 1e9, u_max = -1e9;
    for (int i = 0; i < 12; ++i) {
        const RibbonVertex &v = ribbon.geometry.vertices[i];
        u_min = fmin(u_min, v.u);
        u_max = fmax(u_max, v.u);
        // The left offset (d_y, -d_x) of a segment along +x lies at y = -h.
        double expected_v = v.y < -1 ? 1 : v.y > 1 ? 0 : 0.5;
        EXPECT_EQ(expected_v, v.v);
    }
    EXPECT_DOUBLE_EQ(3, u_max);
    EXPECT_DOUBLE_EQ(3 - 10 * 0.5 / 2, u_min);
}

// Three points turning a right angle: the outer corner is rounded (a vertex h
// from the corner along the bisector of the two normals), the inner one
// meets at the mitre point, and the open ends are flat.
TEST(RibbonGeometry, ATurnHasARoundOuterJoinAndAMitredInnerCorner) {
    Ribbon ribbon;
    ASSERT_EQ(1, ribbon.compute({0, 0, 10, 0, 10, 10}, 2));
    EXPECT_TRUE(ribbon.all_finite());
    // Along +x then +y: the outer side is (d_y, -d_x) of each: (0, -1), (1, 0).
    const double s = 2 / sqrt(2.0);
    EXPECT_TRUE(ribbon.has_vertex_near(10 + s, -s));
    EXPECT_TRUE(ribbon.has_vertex_near(8, 2));  // the mitre
    // Flat ends: nothing before x = 0 or beyond y = 10.
    EXPECT_EQ(0, ribbon.count_beyond(0, 0, -1, 0, 1e-9));
    EXPECT_EQ(0, ribbon.count_beyond(10, 10, 0, 1, 1e-9));
}

// The inner corner lies on the inside of the turn whichever way the path
// turns, and a near reversal (a locus that runs out and comes back along
// itself) stays within h of its turning point instead of throwing a spike
// far ahead of it.
TEST(RibbonGeometry, LeftAndRightTurnsMitreOnTheirInnerSide) {
    struct Case {
        const char *name;
        std::vector<double> points;
        double mitre_x, mitre_y;  // 0, 0: no mitre expected
    } cases[] = {
        {"left turn", {0, 0, 10, 0, 10, 10}, 8, 2},
        {"right turn", {0, 0, 10, 0, 10, -10}, 8, -2},
        {"left near reversal", {0, 0, 10, 0, 0, 0.01}, 0, 0},
        {"right near reversal", {0, 0, 10, 0, 0, -0.01}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ribbon ribbon;
        ASSERT_EQ(1, ribbon.compute(c.points, 2));
        EXPECT_TRUE(ribbon.all_finite());
        if (c.mitre_x != 0 || c.mitre_y != 0) {
            EXPECT_TRUE(ribbon.has_vertex_near(c.mitre_x, c.mitre_y));
        }
        // Nothing reaches further than h from the turning point (10, 0).
        EXPECT_LE(ribbon.reach(10, 0), hypot(10, 10) + 2 + 1e-9);
        EXPECT_EQ(0, ribbon.count_beyond(10, 0, 1, 0, 2 + 1e-9));
    }
}

// Turning straight back: a 180 degree turn rounds its outer side through -a
// (the bisector of two opposite normals is undefined) and, with no mitre
// point, keeps every vertex finite; the ribbon stays within h of the path.
TEST(RibbonGeometry, AStraightReversalStaysFinite) {
    struct Case {
        const char *name;
        std::vector<double> points;
    } cases[] = {
        {"open, back along itself", {0, 0, 10, 0, 3, 0}},
        {"closed A B A", {0, 0, 10, 0, 0, 0}},
        {"reversal in a longer line", {0, 0, 10, 0, 20, 0, 5, 0, 5, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ribbon ribbon;
        ASSERT_EQ(1, ribbon.compute(c.points, 2));
        EXPECT_GT(ribbon.geometry.count, 0);
        EXPECT_TRUE(ribbon.all_finite());
        EXPECT_LE(ribbon.reach(10, 4), 30);
    }
    Ribbon reversal;
    reversal.compute({0, 0, 10, 0, 0, 0, -5, 3}, 2);
    // At B = (10, 0), incoming a = (1, 0): the join's middle rim point is
    // B - h a.
    EXPECT_TRUE(reversal.has_vertex_near(8, 0));
    EXPECT_TRUE(reversal.all_finite());
}

// A closed polyline (last point = first) has no caps: nothing reaches h out
// along the first segment's backward direction at the start, and its corner
// at the start is rounded like the others.
TEST(RibbonGeometry, AClosedPolylineHasNoCapsAndJoinsAtItsStart) {
    Ribbon closed, open;
    ASSERT_EQ(1, closed.compute({0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, 2));
    ASSERT_EQ(1, open.compute({0, 0, 10, 0, 10, 10, 0, 10}, 2));
    EXPECT_TRUE(closed.all_finite());
    // Four bodies and four joins (4 + 1 triangles each: rim wedges and the
    // inner fan only when the mitre fails).
    EXPECT_EQ(4 * 12 + 4 * 12, closed.geometry.count);
    const double s = 2 / sqrt(2.0);
    // The square runs clockwise on the screen (y down): its outer rounding at
    // (0, 0) lies towards (-1, -1).
    EXPECT_TRUE(closed.has_vertex_near(-s, -s));
    EXPECT_FALSE(open.has_vertex_near(-s, -s));
    // The first body starts at the mitre of the start join, not at its plain
    // offset (0, 2).
    EXPECT_TRUE(closed.has_vertex_near(2, 2));
}

TEST(PointTextures, EachShapeHasItsImageFamily) {
    struct Row {
        int shape, level, slot;
    } rows[] = {{0, 1, 0}, {2, 3, 2}, {1, 1, 3}, {3, 2, 10}, {4, 1, 6}, {5, 1, 21},
                {6, 1, 18}, {7, 3, 17}, {8, 1, 12}, {9, 1, 0}, {-1, 2, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.shape);
        EXPECT_EQ(row.slot, get_point_texture_slot(row.shape, row.level));
    }
}

}  // namespace
