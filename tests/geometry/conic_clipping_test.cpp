#include "core/geometry/conic_clipping.h"

#include "support/conic_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>

#include "core/base/core_memory.h"

namespace {

// Perimeter of an ellipse with semi-axes 2 and 1.
const double ELLIPSE_2_1_PERIMETER = 9.688448220547675;

struct Polyline {
    int result = 0;
    int count = 0;
    Point2D *points = 0;
    ~Polyline() { release_block(points); }
    double length() const {
        double sum = 0;
        for (int i = 0; i + 1 < count; i += 2)
            sum += hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
        return sum;
    }
    // Consecutive segments share their ends; with closed set the chain also
    // returns to its start.
    void expect_chain(bool closed) const {
        for (int i = 2; i + 1 < count; i += 2) {
            EXPECT_NEAR(points[i - 1].x, points[i].x, 1e-9) << "segment " << i / 2;
            EXPECT_NEAR(points[i - 1].y, points[i].y, 1e-9) << "segment " << i / 2;
        }
        if (closed && count > 0) {
            EXPECT_NEAR(points[0].x, points[count - 1].x, 1e-9);
            EXPECT_NEAR(points[0].y, points[count - 1].y, 1e-9);
        }
    }
};

void draw(const ConicRecord &conic, Point2D lo, Point2D hi, double tolerance, DrawShape *shape,
          Polyline *line) {
    clear_draw_shape(shape);
    ASSERT_EQ(1, conic_rect_intervals(&lo, &conic, &hi, shape));
    line->result = build_conic_polyline(&conic, &line->count, &line->points, tolerance, shape);
}

}  // namespace

TEST(ConicClipping, EllipseWhollyInsideIsDrawnClosed) {
    struct Case {
        const char *name;
        ConicRecord conic;
    } cases[] = {
        {"axis ellipse", conic_through([](double u) { return Point2D{2 * cos(u), sin(u)}; },
                                       {0.3, 1, 2, 3, 4})},
        // Based at the origin, so that both intervals end where the tangent
        // passes through the origin: they must be drawn, not dropped.
        {"based at the origin",
         conic_through([](double u) {
             const Point2D points[5] = {{0, 0}, {2, 1}, {4, 0}, {2, -1}, {3.2, 0.8}};
             return points[(int)u];
         }, {0, 1, 2, 3, 4})},
        {"tangent through the origin",
         conic_through([](double u) { return Point2D{3 + 2 * cos(u), sin(u)}; },
                       {acos(-2.0 / 3), 1, 3, 4, 5})},
        {"rotated", conic_through([](double u) {
             return Point2D{1 + 2 * cos(u) * 0.6 - sin(u) * 0.8, -1 + 2 * cos(u) * 0.8 + sin(u) * 0.6};
         }, {2, 1, 3, 4, 5})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrawShape shape;
        Polyline line;
        draw(c.conic, {-10, -10}, {10, 10}, 0.01, &shape, &line);
        ASSERT_EQ(4, shape.count);
        EXPECT_EQ(-100, shape.params[0]);
        EXPECT_EQ(0, shape.params[1]);
        EXPECT_EQ(0, shape.params[2]);
        EXPECT_EQ(-100, shape.params[3]);
        ASSERT_EQ(1, line.result);
        line.expect_chain(true);
        EXPECT_NEAR(ELLIPSE_2_1_PERIMETER, line.length(), 0.03);
        for (int i = 0; i < line.count; ++i) EXPECT_LT(residual(c.conic, line.points[i]), 1e-9);
        Polyline fine;
        draw(c.conic, {-10, -10}, {10, 10}, 1e-5, &shape, &fine);
        fine.expect_chain(true);
        EXPECT_NEAR(ELLIPSE_2_1_PERIMETER, fine.length(), 5e-4);
    }
}

TEST(ConicClipping, OutsideConicGivesNothing) {
    ConicRecord ellipse =
        conic_through([](double u) { return Point2D{20 + 2 * cos(u), sin(u)}; }, {0, 1, 2, 3, 4});
    ConicRecord hyperbola = conic_through(
        [](double u) { return Point2D{5 + cosh(u), sinh(u)}; }, {0, 1, -1, 2, -2});
    Point2D lo = {-1, -1}, hi = {1, 1};
    for (const ConicRecord *conic : {&ellipse, &hyperbola}) {
        DrawShape shape;
        clear_draw_shape(&shape);
        shape.count = 3;
        EXPECT_EQ(0, conic_rect_intervals(&lo, conic, &hi, &shape));
        EXPECT_EQ(0, shape.count);
        EXPECT_EQ(0, conic_rect_intervals(&lo, conic, &hi, 0));
        int count = 5;
        Point2D *buffer = (Point2D *)allocate_block(sizeof(Point2D));
        release_block(buffer);
        EXPECT_EQ(0, build_conic_polyline(conic, &count, &buffer, 0.01, &shape));
        EXPECT_EQ(0, count);
        EXPECT_EQ(nullptr, buffer);
    }
}

TEST(ConicClipping, RefusalsAndArguments) {
    ConicRecord ellipse =
        conic_through([](double u) { return Point2D{2 * cos(u), sin(u)}; }, {0, 1, 2, 3, 4});
    Point2D lo = {-1, -1}, hi = {1, 1};
    DrawShape shape;
    clear_draw_shape(&shape);
    ASSERT_EQ(1, conic_rect_intervals(&lo, &ellipse, &hi, &shape));
    int count;
    Point2D *buffer;
    EXPECT_EQ(-2, build_conic_polyline(&ellipse, &count, &buffer, 0, &shape));
    EXPECT_EQ(-2, build_conic_polyline(&ellipse, &count, &buffer, -1, &shape));
    EXPECT_EQ(-1, build_conic_polyline(&ellipse, &count, &buffer, 0.01, 0));
    EXPECT_EQ(-3, build_conic_polyline(&ellipse, 0, &buffer, 0.01, &shape));
    EXPECT_EQ(-3, conic_rect_intervals(&hi, &ellipse, &lo, &shape));
    EXPECT_EQ(-2, conic_rect_intervals(0, &ellipse, &hi, &shape));
    EXPECT_EQ(-1, conic_rect_intervals(&lo, 0, &hi, &shape));

    // A shape above 0.5 is no conic arc: nothing is appended.
    int appended = 0, capacity = 0;
    Point2D *points = 0, a = {0, 0}, b = {1, 0}, c = {0.5, 1};
    EXPECT_EQ(-4, subdivide_conic_arc(&ellipse, &a, &b, &c, 3, &appended, &capacity, &points, 0.6, 0.01));
    EXPECT_EQ(0, appended);
    // No halving is needed at depth 0 or for a flat piece, nor is a shape
    // needed for a parabola: each such piece is appended whatever k says.
    Point2D flat = {0.5, 0.001};
    EXPECT_EQ(1, subdivide_conic_arc(&ellipse, &a, &b, &c, 0, &appended, &capacity, &points, 0.6, 0.01));
    EXPECT_EQ(1, subdivide_conic_arc(&ellipse, &a, &b, &flat, 3, &appended, &capacity, &points, 0.6, 0.01));
    EXPECT_EQ(4, appended);
    ConicRecord parabola =
        conic_through([](double u) { return Point2D{u, u * u}; }, {0, 1, -1, 2, -2});
    ASSERT_EQ(CONIC_PARABOLA, parabola.type);
    EXPECT_EQ(1, subdivide_conic_arc(&parabola, &a, &b, &c, 3, &appended, &capacity, &points, 0.6, 0.01));
    EXPECT_GT(appended, 4);
    release_block(points);
}

// Pieces of curves crossing the rectangle: each interval runs from an entering
// to a leaving crossing, every vertex lies on the conic and near the rectangle,
// and the segments follow each visible piece without gaps.
TEST(ConicClipping, CrossingCurvesGiveEnterLeavePairs) {
    auto right_branch = [](double u) { return Point2D{cosh(u), sinh(u)}; };
    auto left_branch = [](double u) { return Point2D{-cosh(u), sinh(u)}; };
    auto ellipse = [](double u) { return Point2D{2 * cos(u), sin(u)}; };
    auto parabola = [](double u) { return Point2D{u, u * u}; };
    Point2D lo = {-3, -3}, hi = {1.5, 3};
    // Length of a sampled curve inside the rectangle.
    auto inside_length = [&](std::function<Point2D(double)> curve, double from, double to) {
        double sum = 0;
        Point2D previous = curve(from);
        for (int i = 1; i <= 200000; ++i) {
            Point2D p = curve(from + (to - from) * i / 200000.0);
            if (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && previous.x >= lo.x &&
                previous.x <= hi.x && previous.y >= lo.y && previous.y <= hi.y)
                sum += hypot(p.x - previous.x, p.y - previous.y);
            previous = p;
        }
        return sum;
    };
    struct Case {
        const char *name;
        ConicRecord conic;
        int intervals;
        double length;
    } cases[] = {
        {"hyperbola, both branches", conic_through(right_branch, {0, 1, -1, 2, -2}), 2,
         inside_length(right_branch, -3, 3) + inside_length(left_branch, -3, 3)},
        {"ellipse cut by the right side", conic_through(ellipse, {0.3, 1, 2, 3, 4}), 1,
         inside_length(ellipse, 0, 2 * PI)},
        {"parabola", conic_through(parabola, {1, 0, -1, 2, -2}), 1, inside_length(parabola, -3, 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrawShape shape;
        Polyline line;
        draw(c.conic, lo, hi, 0.001, &shape, &line);
        ASSERT_EQ(2 * c.intervals, shape.count);
        ASSERT_EQ(1, line.result);
        for (int i = 0; i < line.count; ++i) {
            EXPECT_LT(residual(c.conic, line.points[i]), 1e-9);
            EXPECT_GE(line.points[i].x, lo.x - 1e-9);
            EXPECT_LE(line.points[i].x, hi.x + 1e-9);
            EXPECT_GE(line.points[i].y, lo.y - 1e-9);
            EXPECT_LE(line.points[i].y, hi.y + 1e-9);
        }
        for (int i = 0; i < shape.count; ++i) {
            bool on_border = fabs(shape.points[i].x - lo.x) < 1e-9 || fabs(shape.points[i].x - hi.x) < 1e-9 ||
                             fabs(shape.points[i].y - lo.y) < 1e-9 || fabs(shape.points[i].y - hi.y) < 1e-9;
            EXPECT_TRUE(on_border) << "entry " << i;
        }
        if (c.intervals == 1) line.expect_chain(false);
        EXPECT_NEAR(c.length, line.length(), 3e-3);
    }
}

TEST(ConicClipping, CornersAndLinePairs) {
    // x² + 4y² = 4 through the corner (2, 0) of a rectangle lying outside it.
    ConicRecord ellipse =
        conic_through([](double u) { return Point2D{2 * cos(u), sin(u)}; }, {0.3, 1, 2, 3, 4});
    Point2D corner_lo = {2, -1}, corner_hi = {3, 0};
    EXPECT_EQ(1, conic_rect_intervals(&corner_lo, &ellipse, &corner_hi, 0));

    // The lines y = 0 and x = 0.
    ConicRecord pair = conic_through(
        [](double u) { return u < 10 ? Point2D{u, 0} : Point2D{0, u - 20}; }, {1, 2, 3, 21, 22});
    ASSERT_EQ(CONIC_TWO_LINES, pair.type);
    Point2D lo = {-1, -2}, hi = {3, 1};
    DrawShape shape;
    Polyline line;
    draw(pair, lo, hi, 0.01, &shape, &line);
    ASSERT_EQ(4, shape.count);
    ASSERT_EQ(1, line.result);
    ASSERT_EQ(4, line.count);
    EXPECT_NEAR(4 + 3, line.length(), 1e-12);
    // A line touching only a corner meets the rectangle but shows nothing.
    Point2D touch_lo = {0, 1}, touch_hi = {1, 2};
    ConicRecord diagonal_pair = conic_through(
        [](double u) { return u < 10 ? Point2D{u, u} : Point2D{u - 20, 20 - u}; }, {1, 2, 3, 21, 22});
    ASSERT_EQ(CONIC_TWO_LINES, diagonal_pair.type);
    clear_draw_shape(&shape);
    EXPECT_EQ(1, conic_rect_intervals(&touch_lo, &diagonal_pair, &touch_hi, &shape));
    EXPECT_EQ(0, shape.count);
}

// Far too fine a tolerance on a long thin hyperbola: the polyline stays capped
// and still follows the curve without gaps.
TEST(ConicClipping, PolylineSizeIsCapped) {
    ConicRecord thin = conic_through(
        [](double u) { return Point2D{0.01 * cosh(u), 10 * sinh(u)}; }, {0, 1, -1, 2, -2});
    DrawShape shape;
    Polyline line;
    draw(thin, {-1000, -1000}, {1000, 1000}, 1e-12, &shape, &line);
    ASSERT_EQ(1, line.result);
    EXPECT_LE(line.count, CONIC_POLYLINE_MAX_POINTS);
    EXPECT_GT(line.count, 1000);
    for (int i = 0; i < line.count; ++i) EXPECT_LT(residual(thin, line.points[i]), 1e-9);
}

// Far from the origin an ellipse is drawn whole and a parabola across the
// view, as they are at the origin.
TEST(ConicClipping, FarConicsAreDrawnAsAtTheOrigin) {
    const Point2D shifts[] = {{0, 0}, {300, -200}, {2000, 1500}, {-6000, 100}};
    for (const Point2D &d : shifts) {
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y);
        ConicRecord ellipse = conic_through(
            [&](double u) { return Point2D{d.x + 2 * cos(u), d.y + sin(u)}; }, {0.3, 1, 2, 3, 4});
        ASSERT_EQ(CONIC_ELLIPSE, ellipse.type);
        DrawShape shape;
        Polyline line;
        draw(ellipse, {d.x - 5, d.y - 5}, {d.x + 5, d.y + 5}, 0.01, &shape, &line);
        ASSERT_EQ(1, line.result);
        EXPECT_NEAR(ELLIPSE_2_1_PERIMETER, line.length(), 0.02);
        line.expect_chain(true);

        ConicRecord parabola = conic_through(
            [&](double u) { return Point2D{d.x + u, d.y + u * u}; }, {1, 0, -1, 2, -2});
        ASSERT_EQ(CONIC_PARABOLA, parabola.type);
        Polyline arc;
        draw(parabola, {d.x - 3, d.y - 1}, {d.x + 3, d.y + 4}, 0.01, &shape, &arc);
        ASSERT_EQ(1, arc.result);
        ASSERT_GT(arc.count, 2);
        arc.expect_chain(false);
        // From (−2, 4) to (2, 4) along y = x².
        Point2D ends[2] = {arc.points[0], arc.points[arc.count - 1]};
        for (Point2D e : ends) {
            EXPECT_NEAR(2, fabs(e.x - d.x), 1e-6);
            EXPECT_NEAR(4, e.y - d.y, 1e-6);
        }
        for (int i = 0; i < arc.count; ++i)
            EXPECT_NEAR((arc.points[i].x - d.x) * (arc.points[i].x - d.x), arc.points[i].y - d.y, 1e-6);
    }
}

// A hyperbola close to its asymptotes, xy = 1e-8, seen where its far branch
// runs through the point at t = ±∞: the tangents at the ends of the visible
// piece are parallel at every split, and the piece must still be drawn whole,
// from the left side to the right.
TEST(ConicClipping, StraightPieceThroughInfinityIsDrawnWhole) {
    const double eps = 1e-8;
    ConicRecord thin = conic_through(
        [&](double u) { return u < 10 ? Point2D{u, eps / u} : Point2D{eps / (u - 20), u - 20}; },
        {4, 2, -1, 24, 17});
    ASSERT_EQ(CONIC_HYPERBOLA, thin.type);
    DrawShape shape;
    Polyline line;
    draw(thin, {-6, -1}, {-2, 1}, 0.01, &shape, &line);
    ASSERT_EQ(2, shape.count);
    ASSERT_GT(shape.params[0], shape.params[1]);   // the interval wraps through infinity
    ASSERT_EQ(1, line.result);
    line.expect_chain(false);
    EXPECT_NEAR(4, line.length(), 1e-6);
    for (int i = 0; i < line.count; ++i) EXPECT_LT(residual(thin, line.points[i]), 1e-9);
}

// The tip of a thin ellipse between two close ends of a drawn piece is drawn
// to its end: the flatness test on the triangle's area let a short chord
// stand for a tip reaching far beyond it (a control point almost on the
// chord's line, but well past its end).
TEST(ConicClipping, TipsOfThinEllipsesAreDrawnToTheirEnd) {
    struct Case {
        const char *name;
        Point2D centre;
        double along, across, angle;  // semi-axes along (cos, sin) of angle and across it
        Point2D points[5];            // defining points on the ellipse
        Point2D lo, hi;
    } cases[] = {
        {"cut by a side near its tip", {1.23627, -8.07875}, 1.09886, 0.00640552, 2.44303,
         {{0.41774858415220245, -7.3894239735046972}, {0.79620656203102791, -7.7163191804939304},
          {1.6904684734810469, -8.4672222747224168}, {1.8242823538894339, -8.5665724798400351},
          {1.3056321111028337, -8.1286630799662021}},
         {1.84378, -11.2661}, {23.6895, 17.9808}},
        {"wholly inside", {4.07412, 9.47765}, 7.77494, 0.00834855, 2.52162 + 1.5707963267948966,
         {{6.0056689502229235, 12.196377414161173}, {-0.39042219681173157, 3.2258575885829774},
          {0.89104345881358704, 5.0085636023733393}, {7.6198884517815904, 14.435703433890847},
          {8.5842226947658276, 15.796271168609847}},
         {-10.2867, -3.71335}, {11.8842, 26.684}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const Point2D *points = k.points;
        ConicRecord conic = conic_through([=](double u) { return points[(int)u]; }, {0, 1, 2, 3, 4});
        ASSERT_EQ(CONIC_ELLIPSE, conic.type);
        DrawShape shape;
        Polyline line;
        draw(conic, k.lo, k.hi, 0.01, &shape, &line);
        ASSERT_EQ(1, line.result);
        // Every point of the ellipse inside the rectangle lies near a segment.
        double c = cos(k.angle), s = sin(k.angle), farthest = 0;
        int far_points = 0;
        for (double u = 0; u < 6.2832; u += 0.0005) {
            double x = k.along * cos(u), y = k.across * sin(u);
            Point2D p = {k.centre.x + c * x - s * y, k.centre.y + s * x + c * y};
            if (p.x <= k.lo.x + 1e-3 || p.x >= k.hi.x - 1e-3 || p.y <= k.lo.y + 1e-3 || p.y >= k.hi.y - 1e-3)
                continue;
            double nearest = INFINITY;
            for (int i = 0; i + 1 < line.count; i += 2) {
                Point2D a = line.points[i], b = line.points[i + 1];
                double dx = b.x - a.x, dy = b.y - a.y, squared = dx * dx + dy * dy;
                double t = squared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / squared : 0;
                t = t < 0 ? 0 : (t > 1 ? 1 : t);
                nearest = fmin(nearest, hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
            }
            farthest = fmax(farthest, nearest);
            far_points += nearest > 0.05;
        }
        EXPECT_EQ(0, far_points) << "farthest " << farthest;
    }
}

// A thin ellipse cut by a side of the view near its middle is drawn: the
// piece inside runs from one crossing round the far tip back to a crossing a
// hair beside the first, and the split at that tip needs the tip's
// parameter, which was not found there, so the whole piece was left out.
TEST(ConicClipping, ThinEllipseThroughTheViewIsDrawn) {
    const Point2D points[5] = {{2.6757742866820067, 0.80275309081715129},
                               {3.0354213632192888, 0.90979386184259203},
                               {-8.2276894621535206, -2.4683583927927328},
                               {7.6365848811175923, 2.2902501923227474},
                               {-5.1312334103630315, -1.5385665607247339}};
    ConicRecord conic = conic_through([&](double u) { return points[(int)u]; }, {0, 1, 2, 3, 4});
    ASSERT_EQ(CONIC_ELLIPSE, conic.type);
    DrawShape shape;
    Polyline line;
    draw(conic, {-8, -6}, {8, 6}, 0.01, &shape, &line);
    ASSERT_EQ(1, line.result);
    line.expect_chain(false);
    // From the left side to the tip near (7.81, 2.34) and back: twice the
    // distance to the tip.
    double tip_x = -8;
    for (int i = 0; i < line.count; ++i) {
        EXPECT_LT(residual(conic, line.points[i]), 1e-9);
        tip_x = fmax(tip_x, line.points[i].x);
    }
    EXPECT_NEAR(7.807, tip_x, 1e-2);
    EXPECT_NEAR(2 * hypot(7.807 + 8, 2.341 + 2.4), line.length(), 0.05);
}

// An ellipse or hyperbola by its foci through a point a few micrometres off
// the line of the foci is drawn. The ellipse's first defining point is a tip,
// and a crossing of the view's border there, a hair off the curve, found no
// parameter, so the piece through that tip and with it the whole ellipse was
// left out. A side of the view cutting across the needle of such a hyperbola
// met it once, as if it touched it, so the branch had no piece to draw.
TEST(ConicClipping, ThinConicsByFociAreDrawn) {
    struct Case {
        bool hyperbola;
        double off, half_focal, angle;  // the point's distance from the focal line; c; the axis angle
        Point2D centre;
        double along;                   // the point's position along the axis from the centre
    } cases[] = {
        {false, 0.00024955741603535853, 6.7649687668399867, 1.0978035496537664,
         {1.3296785727472029, -2.1954143408655864}, -0.34227386586490721},
        {false, 0.00014727324703294129, 7.1968109549887913, -0.65767507245557588,
         {1.8672008999581688, 2.2569855166149164}, 3.8401466658319237},
        {false, 0.00015832755291075976, 6.9872671947640201, -1.3446291652346165,
         {0.82474695067954595, 2.2186705704159797}, 2.24927495205017},
        {true, 0.00021675432847923488, 3.6806969546081563, -0.99231991236492123,
         {-1.7928757656804128, -2.9014628193921608}, 6.7971081764153363},
        {true, 0.00073447735406400618, 7.0237937342111794, -1.0492498180054997,
         {-0.21186393084382527, 0.093865890511116268}, -14.174491776600815},
    };
    const Point2D lo = {-8, -6}, hi = {8, 6};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << (k.hyperbola ? "hyperbola" : "ellipse") << " off " << k.off);
        double ux = cos(k.angle), uy = sin(k.angle);
        Point2D f1 = {k.centre.x - k.half_focal * ux, k.centre.y - k.half_focal * uy};
        Point2D f2 = {k.centre.x + k.half_focal * ux, k.centre.y + k.half_focal * uy};
        Point2D x = {k.centre.x + k.along * ux - k.off * uy, k.centre.y + k.along * uy + k.off * ux};
        ConicRecord conic = {};
        ASSERT_EQ(1, k.hyperbola ? hyperbola_from_foci_and_point(&f1, &f2, &x, &conic)
                                 : ellipse_from_foci_and_point(&f1, &f2, &x, &conic));
        DrawShape shape;
        Polyline line;
        draw(conic, lo, hi, 0.01, &shape, &line);
        ASSERT_EQ(1, line.result);
        // Every point of the curve inside the view lies near a segment.
        double d1 = hypot(x.x - f1.x, x.y - f1.y), d2 = hypot(x.x - f2.x, x.y - f2.y);
        double a = 0.5 * (k.hyperbola ? fabs(d1 - d2) : d1 + d2);
        double b = sqrt(fabs(a * a - k.half_focal * k.half_focal));
        int far_points = 0;
        for (int branch = 0; branch < (k.hyperbola ? 2 : 1); ++branch)
            for (double u = -6; u < 6; u += 0.0005) {
                double along = k.hyperbola ? (branch ? -a : a) * cosh(u) : a * cos(u);
                double across = k.hyperbola ? b * sinh(u) : b * sin(u);
                Point2D p = {k.centre.x + along * ux - across * uy, k.centre.y + along * uy + across * ux};
                if (p.x <= lo.x + 1e-3 || p.x >= hi.x - 1e-3 || p.y <= lo.y + 1e-3 || p.y >= hi.y - 1e-3) continue;
                double nearest = INFINITY;
                for (int i = 0; i + 1 < line.count; i += 2) {
                    Point2D s = line.points[i], e = line.points[i + 1];
                    double dx = e.x - s.x, dy = e.y - s.y, squared = dx * dx + dy * dy;
                    double t = squared > 0 ? ((p.x - s.x) * dx + (p.y - s.y) * dy) / squared : 0;
                    t = t < 0 ? 0 : (t > 1 ? 1 : t);
                    nearest = fmin(nearest, hypot(p.x - s.x - t * dx, p.y - s.y - t * dy));
                }
                far_points += nearest > 0.03;
            }
        EXPECT_EQ(0, far_points);
    }
}
