// The drawable emitters: the fallbacks for empty host slots, arc flattening
// and its bounds, filled arcs, facets, outline runs and the widget records.
#include "core/render/drawable_emitters.h"

#include "core/geometry/polygons.h"
#include "core/geometry/space_kernel.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/calculator_object.h"
#include "core/objects/buttons.h"
#include "core/objects/containers.h"
#include "core/objects/text_payloads.h"
#include "core/render/figure_renderer.h"

#include "render/render_fixture.h"

#include <math.h>

#include <functional>
#include <string>

namespace {

// A local constant, so the test does not depend on M_PI being defined.
const double kPi = 3.141592653589793;

// Every test starts from a 1-pixel pen with an opaque pen colour; all other style fields are zero.
class EmitterTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        style = StyleAttributes{};
        style.pen_size = 1;
        style.pen_color[3] = 1;
    }
    StyleAttributes style;
};

// A host with some functions left empty.
ViewCallbacks without(std::function<void(ViewCallbacks &)> clear) {
    ViewCallbacks c = capturing_callbacks();
    clear(c);
    return c;
}

// The absolute gap between a point's distance from the centre and the radius; 0 on the circle
// itself.
double distance_to_circle(double x, double y, double cx, double cy, double r) { return fabs(hypot(x - cx, y - cy) - r); }

// With its own slot, a vector is one call to slot 4. Without it, the vector becomes three
// segments: the shaft and two barbs. With neither slot, nothing is drawn and the result is not 1.
// No case ever falls back to polylines.
TEST_F(EmitterTest, VectorsWithoutTheirSlotAreShaftAndBarbs) {
    struct Case {
        const char *name;
        std::function<void(ViewCallbacks &)> clear;
        int vectors, segments, polylines;
    } cases[] = {
        {"vector slot", [](ViewCallbacks &) {}, 1, 0, 0},
        {"segments", [](ViewCallbacks &c) { c.draw_vector = nullptr; }, 0, 3, 0},
        {"no segment slot: nothing",
         [](ViewCallbacks &c) {
             c.draw_vector = nullptr;
             c.draw_segment = nullptr;
         },
         0, 0, 0},
    };
    const Point2D tail = {0, 0}, head = {1, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        // The callbacks are installed before enter_draw, so each case draws through its own set of
        // slots.
        use_callbacks(without(c.clear));
        enter_draw();
        // The emitter returns 1 exactly when something reached the host.
        EXPECT_EQ(c.vectors + c.segments > 0, emit_vector(figure(), &tail, &head, &style) == 1);
        EXPECT_EQ(c.vectors, (int)calls_to(4).size());
        EXPECT_EQ(c.polylines, (int)calls_to(5).size());
        const std::vector<HostCall> segments = calls_to(3);
        ASSERT_EQ(c.segments, (int)segments.size());
        if (c.segments) {
            // For a 1 cm vector along x, the shaft runs from tail to head. Each barb runs from the
            // head back to (0.75, ±0.0875): a quarter of this length back and 0.0875 cm to each
            // side.
            const double expected[3][4] = {{to_px_x(0), to_px_y(0), to_px_x(1), to_px_y(0)},
                                           {to_px_x(1), to_px_y(0), to_px_x(0.75), to_px_y(-0.0875)},
                                           {to_px_x(1), to_px_y(0), to_px_x(0.75), to_px_y(0.0875)}};
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 4; ++k) EXPECT_NEAR(expected[i][k], segments[i].numbers[k], 1e-9) << i << k;
        }
    }
}

// A segment without its slot becomes a two-point polyline. A four-point polyline without its slot
// becomes three segments, one per consecutive pair with no closing edge. With both slots gone,
// both emitters return 0.
TEST_F(EmitterTest, SegmentsAndPolylinesFallBackOnEachOther) {
    const Point2D points[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Case {
        const char *name;
        std::function<void(ViewCallbacks &)> clear;
        int segment_result, segments_from_segment, polylines_from_segment;
        int polyline_result, segments_from_polyline;
    } cases[] = {
        {"both slots", [](ViewCallbacks &) {}, 1, 1, 0, 1, 0},
        {"no segment slot", [](ViewCallbacks &c) { c.draw_segment = nullptr; }, 1, 0, 1, 1, 0},
        {"no polyline slot", [](ViewCallbacks &c) { c.draw_polyline = nullptr; }, 1, 1, 0, 1, 3},
        {"neither",
         [](ViewCallbacks &c) {
             c.draw_segment = nullptr;
             c.draw_polyline = nullptr;
         },
         0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use_callbacks(without(c.clear));
        enter_draw();
        // The log is cleared after enter_draw, so the counts cover only the calls below.
        host.calls.clear();
        host_arrays().clear();
        EXPECT_EQ(c.segment_result, emit_segment(figure(), &points[0], &points[1], &style));
        EXPECT_EQ(c.segments_from_segment, (int)calls_to(3).size());
        ASSERT_EQ(c.polylines_from_segment, (int)calls_to(5).size());
        if (c.polylines_from_segment) {
            // The first number counts coordinates, so 4 here means the two ends as x, y pairs.
            EXPECT_EQ(4, calls_to(5)[0].numbers[0]);
        }
        host.calls.clear();
        // The log is cleared again first, so segments_from_polyline counts only what the polyline
        // produced.
        EXPECT_EQ(c.polyline_result, emit_polyline(figure(), 4, points, &style));
        EXPECT_EQ(c.segments_from_polyline, (int)calls_to(3).size());
    }
}

// Four quarters that run on around the circle and meet on its axes, every
// point within half a pixel of it.
TEST_F(EmitterTest, CircleWithoutItsSlotIsFourQuartersOnTheCircle) {
    // With the circle slot removed, emit_circle sends four polylines.
    use_callbacks(without([](ViewCallbacks &c) { c.draw_circle = nullptr; }));
    enter_draw();
    const Point2D centre = {1, -2};
    const double r = 3;
    ASSERT_EQ(1, emit_circle(figure(), &centre, r, &style));
    const std::vector<HostArrays> &quarters = host_arrays();
    ASSERT_EQ(4u, quarters.size());
    // rp is the radius in pixels: 3 cm times the pixels per centimetre.
    const double cx = to_px_x(1), cy = to_px_y(-2), rp = r * kRenderPixelsPerCm;
    // Pixel y grows downward, so the second quarter ends above the centre at cy - rp. The fifth
    // entry repeats the first, so the last quarter can use q + 1 for its end.
    const double ends[5][2] = {{cx + rp, cy}, {cx, cy - rp}, {cx - rp, cy}, {cx, cy + rp}, {cx + rp, cy}};
    for (int q = 0; q < 4; ++q) {
        const std::vector<double> &v = quarters[q].points;
        ASSERT_GE(v.size(), 4u);
        EXPECT_NEAR(ends[q][0], v[0], 1e-9) << q;
        EXPECT_NEAR(ends[q][1], v[1], 1e-9) << q;
        EXPECT_NEAR(ends[q + 1][0], v[v.size() - 2], 1e-9) << q;
        EXPECT_NEAR(ends[q + 1][1], v[v.size() - 1], 1e-9) << q;
        // Each point, not just the ends, must lie within half a pixel of the circle.
        for (size_t i = 0; i < v.size(); i += 2) EXPECT_LE(distance_to_circle(v[i], v[i + 1], cx, cy, rp), 0.5);
    }
}

// Sweeps run from 0.1 rad to a full turn, on a small and a large radius. Each arc becomes one
// point array, every point within half a pixel of its circle, and the array ends exactly at the
// arc's end point.
TEST_F(EmitterTest, FlattenedArcsStayWithinHalfAPixelOfTheirCircle) {
    const double sweeps[] = {0.1, kPi / 2, 2.0, kPi, 5.5, 2 * kPi};
    const double radii[] = {0.2, 5.0};
    enter_draw();
    for (double r : radii)
        for (double sweep : sweeps) {
            SCOPED_TRACE(std::to_string(r) + " cm, sweep " + std::to_string(sweep));
            host_arrays().clear();
            // A start of 0.3 rad keeps the ends off the axes.
            const double a0 = 0.3, a1 = a0 + sweep;
            const ArcPiece arc = {{0.5, 0.5}, r, {0.5 + r * cos(a0), 0.5 + r * sin(a0)},
                                  {0.5 + r * cos(a1), 0.5 + r * sin(a1)}, a0, a1};
            ASSERT_EQ(1, emit_arc(figure(), &arc, 0, 0, &style));
            ASSERT_EQ(1u, host_arrays().size());
            const std::vector<double> &v = host_arrays()[0].points;
            for (size_t i = 0; i < v.size(); i += 2)
                EXPECT_LE(distance_to_circle(v[i], v[i + 1], to_px_x(0.5), to_px_y(0.5), r * kRenderPixelsPerCm), 0.5);
            EXPECT_NEAR(to_px_x(arc.end.x), v[v.size() - 2], 1e-9);
            EXPECT_NEAR(to_px_y(arc.end.y), v[v.size() - 1], 1e-9);
        }
}

// At a zoom where every Bezier piece is flat enough at once, a piece gives
// four points and each further piece three: the count shows the pieces.
TEST_F(EmitterTest, ArcSweepsAreReducedBoundedAndSplitIntoQuarterPieces) {
    const double inf = INFINITY, nan = NAN;
    struct Case {
        const char *name;
        double start, end, radius;
        // A value of -1 checks only that the count lies between 4 and 13, that is, between one
        // piece and a full turn of four.
        int points;   // 0: nothing drawn
    } cases[] = {
        {"350 to 10 degrees through 0", 350 * kPi / 180, 10 * kPi / 180, 1, 4},
        {"a quarter turn is one piece", 0, kPi / 2, 1, 4},
        {"a whole turn is four", 0, 2 * kPi, 1, 13},
        {"more than a turn is one turn", 0, 100, 1, 13},
        {"an end below the start by a turn and a half: half a turn", 1, 1 - 3 * kPi, 1, 7},
        {"huge end angle", 0, 1e300, 1, 13},
        {"huge negative end angle", 0, -1e300, 1, -1},
        {"no sweep", 1, 1, 1, 0},
        {"infinite end", 0, inf, 1, 0},
        {"infinite start", -inf, 1, 1, 0},
        {"NaN angle", nan, 1, 1, 0},
        {"no radius", 0, 1, 0, 0},
        {"NaN radius", 0, 1, nan, 0},
    };
    // At this zoom the counts depend only on how many quarter pieces the sweep is split into.
    figure()->zoom = 0.001;
    enter_draw();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host_arrays().clear();
        // The end points use radius 1 when the radius is not finite, so in the NaN-radius case
        // only the radius field is bad.
        const double r = isfinite(c.radius) ? c.radius : 1;
        const ArcPiece arc = {{0, 0}, c.radius, {r * cos(c.start), r * sin(c.start)}, {r * cos(c.end), r * sin(c.end)},
                              c.start, c.end};
        EXPECT_EQ(c.points != 0, emit_arc(figure(), &arc, 0, 0, &style) == 1);
        if (c.points == 0) {
            EXPECT_TRUE(host_arrays().empty());
            continue;
        }
        ASSERT_EQ(1u, host_arrays().size());
        // Each point is an x, y pair in the array.
        const int count = (int)host_arrays()[0].points.size() / 2;
        if (c.points > 0) {
            EXPECT_EQ(c.points, count);
        } else {
            EXPECT_GE(count, 4);
            EXPECT_LE(count, 13);
        }
    }
    // The 20 degrees from 350 run through 0: every point lies on that side.
    host_arrays().clear();
    // The arc starts at 350 degrees and ends at 10 degrees. The short way runs through 0, where
    // every point has x near 1; the long way would reach the left of the circle.
    const ArcPiece arc = {{0, 0}, 1, {cos(-10 * kPi / 180), sin(-10 * kPi / 180)}, {cos(10 * kPi / 180), sin(10 * kPi / 180)},
                          350 * kPi / 180, 10 * kPi / 180};
    // Back at zoom 1, so the arc is flattened into enough points for the side check to mean
    // something.
    figure()->zoom = 1;
    ASSERT_EQ(1, emit_arc(figure(), &arc, 0, 0, &style));
    const std::vector<double> &v = host_arrays()[0].points;
    // The chord ends at cos(10 degrees), about 0.985, and the arc bulges out to 1, so every point
    // clears 0.98.
    for (size_t i = 0; i < v.size(); i += 2) EXPECT_GT(v[i], to_px_x(0.98));
}

// A quarter arc of radius 2 around (1, 1) is filled as a fan of triangles from the centre. Only
// the outer edges of the fan are flagged as outline. With the last argument set to 0, the same
// call gives no triangles.
TEST_F(EmitterTest, FilledArcIsAFanFromTheCentreWithItsOutlineFlagged) {
    enter_draw();
    const ArcPiece arc = {{1, 1}, 2, {3, 1}, {1, 3}, 0, kPi / 2};
    ASSERT_EQ(1, emit_arc(figure(), &arc, 1, 1, &style));
    ASSERT_EQ(1u, host_arrays().size());
    const HostArrays &call = host_arrays()[0];
    // Each outline edge takes four numbers and each triangle six, two per corner.
    const int edges = (int)call.points.size() / 4;
    const int triangles = (int)call.triangles.size() / 6;
    ASSERT_GE(triangles, 1);
    // With n arc points, the outline has n - 1 arc edges plus two radii, and the fan has n - 1
    // triangles; for example, 3 points give 4 edges and 2 triangles.
    EXPECT_EQ(edges - 2, triangles) << "the arc points and the centre close the outline";
    ASSERT_EQ(3 * triangles, (int)call.flags.size());
    for (int t = 0; t < triangles; ++t) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(to_px_x(1), call.triangles[6 * t], 1e-9);
        EXPECT_NEAR(to_px_y(1), call.triangles[6 * t + 1], 1e-9);
        // The first edge of the first triangle is the radius to the arc's start. The middle edge
        // of every triangle lies on the arc. The last edge of the last triangle is the radius back
        // from the arc's end.
        EXPECT_EQ(t == 0 ? 1 : 0, call.flags[3 * t]);
        EXPECT_EQ(1, call.flags[3 * t + 1]);
        EXPECT_EQ(t == triangles - 1 ? 1 : 0, call.flags[3 * t + 2]);
    }
    // The last edge of the outline comes back from the centre.
    EXPECT_NEAR(to_px_x(1), call.points[4 * (edges - 1)], 1e-9);
    host_arrays().clear();
    ASSERT_EQ(1, emit_arc(figure(), &arc, 1, 0, &style));
    EXPECT_TRUE(host_arrays()[0].triangles.empty());
}

// A facet counts as opaque above alpha 0.95. With a usable normal, it is sent as two faces pushed
// 0.1 px apart along the unit normal; (0, 0, 4) gives +0.1 in z. Translucent facets, facets at the
// threshold, and facets with a zero or NaN normal are sent once with no offset.
TEST_F(EmitterTest, OpaqueFacetsAreTwoFacesAndFlatOnesOne) {
    const Point3D vertices[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    FacetTriangle triangle = {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {1, 0, 1}};
    struct Case {
        const char *name;
        double alpha;
        Point3D normal;
        int y_flip;
        int calls;
        double offset[3];   // of the first face, pixels
    } cases[] = {
        {"opaque", 1.0, {0, 0, 4}, 1, 2, {0, 0, 0.1}},
        {"opaque, normal along y, y flipped", 1.0, {0, 2, 0}, 1, 2, {0, -0.1, 0}},
        {"opaque, normal along y, y up", 1.0, {0, 2, 0}, 0, 2, {0, 0.1, 0}},
        {"translucent", 0.5, {0, 0, 4}, 1, 1, {0, 0, 0}},
        {"at the threshold", 0.95, {0, 0, 4}, 1, 1, {0, 0, 0}},
        {"opaque without a plane", 1.0, {0, 0, 0}, 1, 1, {0, 0, 0}},
        {"opaque, NaN normal", 1.0, {NAN, 0, 0}, 1, 1, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        figure()->y_flip = c.y_flip;
        enter_draw();
        host_arrays().clear();
        style.fill_color[3] = c.alpha;
        ASSERT_EQ(1, emit_facet(figure(), 3, vertices, &c.normal, 1, &triangle, &style));
        ASSERT_EQ((size_t)c.calls, host_arrays().size());
        const double s = kRenderPixelsPerCm;
        const double y_sign = c.y_flip ? -1 : 1;
        for (int face = 0; face < c.calls; ++face) {
            const HostArrays &call = host_arrays()[face];
            const double sign = face == 0 ? 1 : -1;
            ASSERT_EQ(9u, call.points.size());
            for (int i = 0; i < 3; ++i) {
                // The back face lists the vertices in reverse.
                const Point3D &p = vertices[face == 0 ? i : 2 - i];
                // The figure origin is at pixel (400, 300), and z is scaled like x and y. Vertex
                // (1, 0, 1) becomes (400 + s, 300, s), with y negated when it is flipped.
                const double expected[3] = {400 + p.x * s, 300 + y_sign * p.y * s, p.z * s};
                for (int a = 0; a < 3; ++a)
                    EXPECT_NEAR(expected[a] + sign * c.offset[a], call.points[3 * i + a], 1e-9) << face << i << a;
            }
            ASSERT_EQ(3u, call.flags.size());
            // Reversed winding: corners a, c, b with the flags of c-a, b-c, a-b.
            const std::vector<int> flags = face == 0 ? std::vector<int>{1, 0, 1} : std::vector<int>{1, 0, 1};
            EXPECT_EQ(flags, call.flags);
            // The back face's triangle runs a, c, b, so its second corner is c at x 0. Its point
            // list, by contrast, runs c, b, a.
            const double second_x = face == 0 ? 1 : 0;
            EXPECT_NEAR(400 + second_x * s + sign * c.offset[0], call.triangles[3], 1e-9);
        }
    }
    // Asymmetric flags follow their edges when the winding turns.
    figure()->y_flip = 1;
    host_arrays().clear();
    style.fill_color[3] = 1;
    const Point3D up = {0, 0, 1};
    // Outline {1, 0, 0} is not symmetric, so the back face must read it backwards as {0, 0, 1}.
    triangle.outline[0] = 1;
    triangle.outline[1] = 0;
    triangle.outline[2] = 0;
    ASSERT_EQ(1, emit_facet(figure(), 3, vertices, &up, 1, &triangle, &style));
    ASSERT_EQ(2u, host_arrays().size());
    EXPECT_EQ((std::vector<int>{1, 0, 0}), host_arrays()[0].flags);
    EXPECT_EQ((std::vector<int>{0, 0, 1}), host_arrays()[1].flags);
}

// Pieces are joined into one polyline when one starts less than 1e-8 from where the last one
// ended. The three joined pieces give 4 points; a split gives 2 + 3 = 5 points. Without a polyline
// slot, each piece is sent as one segment.
TEST_F(EmitterTest, OutlinePiecesThatMeetAreOnePolyline) {
    struct Case {
        const char *name;
        double gap;
        int polylines;
    } cases[] = {{"closed", 0, 1}, {"a gap below the tolerance", 5e-9, 1}, {"a gap of the tolerance", 1e-8, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        enter_draw();
        host_arrays().clear();
        // Three pieces of a triangle; the second starts `gap` away from where the first ends.
        const double pairs[12] = {1, 1, 0, 0, c.gap, 0, 0, 1, 0, 1, 1, 1};
        // Six points make three pieces of two ends each.
        ASSERT_EQ(1, emit_outline_runs(figure(), 6, pairs, &style));
        ASSERT_EQ((size_t)c.polylines, host_arrays().size());
        size_t points = 0;
        for (const HostArrays &run : host_arrays()) points += run.points.size() / 2;
        EXPECT_EQ(c.polylines == 1 ? 4u : 5u, points);
    }
    use_callbacks(without([](ViewCallbacks &c) { c.draw_polyline = nullptr; }));
    enter_draw();
    host.calls.clear();
    const double pairs[8] = {0, 0, 1, 0, 1, 0, 1, 1};
    // Four points make two pieces, so two segments are expected.
    ASSERT_EQ(1, emit_outline_runs(figure(), 4, pairs, &style));
    EXPECT_EQ(2u, calls_to(3).size()) << "one segment per piece";
}

// With every slot empty, each emitter that has a fallback returns 0. The image, model, facet and
// widget emitters still return 1. No call reaches the host either way.
TEST_F(EmitterTest, EveryEmitterDrawsNothingThroughEmptySlots) {
    use_callbacks(ViewCallbacks{});
    enter_draw();
    const Point2D p[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Point3D v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Point3D n = {0, 0, 1};
    const ArcPiece arc = {{0, 0}, 1, {1, 0}, {0, 1}, 0, kPi / 2};
    const double pairs[4] = {0, 0, 1, 1};
    const int config[4] = {0, 0, 0, 0};
    const CalculatorPartBox key = {1, 0, 0, 1, 1};
    const SliderPartBox part = {1, 0, 0, 1, 1};
    const Point2D headers[3][4] = {};
    // The container emitter is handed a filled style.
    StyleAttributes filled = style;
    filled.filled = 1;
    // The emitters with fallbacks tell that nothing was drawn; the other
    // slots are always installed and stay silent towards the host.
    struct Emitter {
        const char *name;
        int result;
        std::function<int()> emit;
    };
    const Emitter emitters[] = {
        {"point", 0, [&] { return emit_point(figure(), &p[0], &style); }},
        {"segment", 0, [&] { return emit_segment(figure(), &p[0], &p[1], &style); }},
        {"vector", 0, [&] { return emit_vector(figure(), &p[0], &p[1], &style); }},
        {"polyline", 0, [&] { return emit_polyline(figure(), 4, p, &style); }},
        {"outline runs", 0, [&] { return emit_outline_runs(figure(), 2, pairs, &style); }},
        {"polygon", 0, [&] { return emit_polygon(figure(), 4, p, 0, nullptr, &style); }},
        {"disc", 0, [&] { return emit_disc(figure(), &p[0], 1, &style); }},
        {"circle", 0, [&] { return emit_circle(figure(), &p[0], 1, &style); }},
        {"arc", 0, [&] { return emit_arc(figure(), &arc, 0, 0, &style); }},
        {"filled arc", 0, [&] { return emit_arc(figure(), &arc, 1, 1, &style); }},
        {"container", 0, [&] { return emit_container_box(figure(), p, headers, 0, 1, &filled); }},
        {"image", 1, [&] { return emit_image(figure(), p, "key", &style); }},
        {"model", 1, [&] { return emit_model(figure(), p, "key", 1, &style); }},
        {"facet", 1, [&] { return emit_facet(figure(), 3, v, &n, 0, nullptr, &style); }},
        {"calculator", 1, [&] { return emit_calculator_parts(figure(), nullptr, config, p, 1, &key, "", "", &style); }},
        {"slider", 1, [&] { return emit_slider_parts(figure(), nullptr, 1, 2, p, 1, &part, &style); }},
        {"question", 1, [&] { return emit_mcq_parts(figure(), nullptr, p, 0, nullptr, &style); }},
    };
    for (const Emitter &e : emitters) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.result, e.emit());
    }
    // Nothing reached the host, whatever each emitter returned.
    EXPECT_TRUE(host.calls.empty());
}

// Buttons and containers are drawn from their own objects: the label or icon
// file name with the button's box, and the container's header strips.
TEST_F(EmitterTest, ButtonsAndContainersDrawFromTheirObjects) {
    // The label's markup is set directly on the button's data.
    FigureObject *text_button = add(create_text_button(list()));
    get_button_data(text_button)->label.markup = duplicate_text("<B>Go</B>");
    FigureObject *icon_button = add(create_icon_button(list()));
    ASSERT_EQ(1, store_button_icon_name(icon_button, "play.png"));
    const Point2D at = {1, 2};
    for (FigureObject *button : {text_button, icon_button}) {
        // Both buttons stand at (1, 2) with size 2 by 1, so both expect the same box.
        ASSERT_EQ(1, change_button_position(button, &at));
        ASSERT_EQ(1, change_button_size(button, 2, 1));
    }
    FigureObject *box = add(create_container(list()));
    ContainerData *data = get_container_data(box);
    data->position = Point2D{-3, 4};
    data->width = 3;
    data->height = 2;
    // Static storage also zero-initialises the shape.
    static DrawShape none;   // these kinds draw from their objects, not a clipped shape
    enter_draw();
    struct Case {
        const char *name;
        FigureObject *object;
        int slot;
        const char *text;
    } cases[] = {{"text button", text_button, 10, "<B>Go</B>"}, {"icon button", icon_button, 11, "play.png"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        // Each button reaches its own slot once, carrying the markup or icon name.
        ASSERT_EQ(1, emit_object_drawable(c.object, &none, &style, figure(), 1));
        const std::vector<HostCall> drawn = calls_to(c.slot);
        ASSERT_EQ(1u, drawn.size());
        EXPECT_EQ(c.text, drawn[0].text);
        EXPECT_NEAR(to_px_x(1), drawn[0].numbers[0], 1e-9);
        // The box's y is one centimetre of pixels less than to_px_y(2), matching the button's
        // height of 1.
        EXPECT_NEAR(to_px_y(2) - kRenderPixelsPerCm, drawn[0].numbers[1], 1e-9);
        // The third number is the 2 cm width in pixels.
        EXPECT_NEAR(2 * kRenderPixelsPerCm, drawn[0].numbers[2], 1e-9);
    }

    host.calls.clear();
    host_arrays().clear();
    ASSERT_EQ(1, emit_object_drawable(box, &none, &style, figure(), 1));
    // The outline comes first in the arrays, so header h sits at index 1 + h.
    ASSERT_EQ(4u, calls_to(5).size()) << "the outline and three header strips";
    for (int h = 0; h < 3; ++h) {
        SCOPED_TRACE(h);
        Point2D quad[4];
        ASSERT_EQ(1, read_container_header_quad(data, quad, h));
        const std::vector<double> &strip = host_arrays()[1 + h].points;
        // Ten numbers make five points: the header quad closed back to its first corner, hence k %
        // 4.
        ASSERT_EQ(10u, strip.size());
        for (int k = 0; k < 5; ++k) {
            EXPECT_NEAR(to_px_x(quad[k % 4].x), strip[2 * k], 1e-9) << k;
            EXPECT_NEAR(to_px_y(quad[k % 4].y), strip[2 * k + 1], 1e-9) << k;
        }
    }
}

// ---------------------------------------------------------------------------
// Widgets: a fixture stands for the evaluated parts of calculators, sliders
// and questions, whose objects land later.

struct KeyState {
    std::string name;
    int hovered, pressed;
};

// Copies the parts inside the host callback, so the states can be checked after the call returns.
template <typename Record, typename Part>
std::vector<KeyState> key_states(const Record *record, const Part *parts, int count) {
    std::vector<KeyState> states;
    for (int i = 0; i < count; ++i) states.push_back({parts[i].name ? parts[i].name : "-", parts[i].hovered, parts[i].pressed});
    return states;
}

// Twenty-six key boxes, codes 0 to 25, are drawn through the calculator slot. The host callback
// copies each key's name and hover and press flags from the drawing record. It also checks the
// expression text and the pixel corners of key 1.
TEST_F(EmitterTest, CalculatorKeysAreNamedAndShowThePointer) {
    std::vector<CalculatorPartBox> parts;
    // Code c spans x from 0.1c to 0.1c + 0.1 and y from 0 to 0.5. For key 1 that is x from 0.1 to
    // 0.2, so its first corner is (0.1, 0.5).
    for (int code = 0; code <= 25; ++code) parts.push_back({code, 0.1 * code, 0, 0.1 * code + 0.1, 0.5});
    const Point2D frame[4] = {{0, 0}, {0, -3}, {3, -3}, {3, 0}};
    FigureObject calculator_object = {};
    FigureObject *calculator = &calculator_object;
    std::vector<KeyState> seen;
    host.on_call = [&](const HostCall &call) {
        const CalculatorDrawing *d = static_cast<const CalculatorDrawing *>(call.record);
        seen = key_states(d, d->keys, d->key_count);
        EXPECT_STREQ("1+a", d->expression);
        EXPECT_NEAR(to_px_x(0.1), d->keys[1].corners[0], 1e-9);
        EXPECT_NEAR(to_px_y(0.5), d->keys[1].corners[1], 1e-9) << "corners start at (x0, y1)";
    };
    // A hover marks only its own key. Pressing this calculator with state 1 marks the pressed key
    // both hovered and pressed and drops the hover; state 0 marks nothing. With display mode on,
    // key 24 shows pressed while untouched, and pressing it shows it hovered but not pressed. With
    // display mode off, pressing key 24 shows it hovered and pressed.
    struct Case {
        const char *name;
        int hovered_part;
        FigureObject *pressed;
        int pressed_part, pressed_state, display_mode;
        std::vector<int> hovered, pressed_keys;   // codes
    } cases[] = {
        {"hover", 7, nullptr, 0, 0, 0, {7}, {}},
        {"pressing this one", 7, calculator, 14, 1, 0, {14}, {14}},
        {"pressing, not yet down", 7, calculator, 14, 0, 0, {}, {}},
        {"display mode on", -1, nullptr, 0, 0, 1, {}, {24}},
        {"display mode on, pressed", -1, calculator, 24, 1, 1, {24}, {}},
        {"display mode off, pressed", -1, calculator, 24, 1, 0, {24}, {24}},
    };
    enter_draw();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        figure()->display.hovered_calculator_part = c.hovered_part;
        figure()->display.pressed_calculator = c.pressed;
        figure()->display.pressed_calculator_part = c.pressed_part;
        figure()->display.pressed_calculator_state = c.pressed_state;
        // The fourth config entry is the display mode.
        const int config[4] = {1, 1, 1, c.display_mode};
        seen.clear();
        ASSERT_EQ(1, emit_calculator_parts(figure(), calculator, config, frame, 26, parts.data(), "1+a", "1", &style));
        ASSERT_EQ(26u, seen.size());
        // Codes 0 and 25 have no name and come through as "-".
        const char *names[26] = {"-", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "CLEAR", "DELETE", "=",
                                 "/", "*", "-", "+", "TITLE", "EXPRESSION", "RESULT_SYMBOL", "RESULT", "CLOSE",
                                 "EXPRESSION_DISPLAY_MODE", "-"};
        for (int code = 0; code <= 25; ++code) {
            EXPECT_EQ(names[code], seen[code].name) << code;
            const bool hovered = std::find(c.hovered.begin(), c.hovered.end(), code) != c.hovered.end();
            const bool pressed = std::find(c.pressed_keys.begin(), c.pressed_keys.end(), code) != c.pressed_keys.end();
            EXPECT_EQ(hovered, seen[code].hovered != 0) << code;
            EXPECT_EQ(pressed, seen[code].pressed != 0) << code;
        }
    }
    host.calls.clear();
    // Thirty-one keys, or none, are refused with 0, and neither call reaches the calculator slot.
    parts.resize(31);
    const int config[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, emit_calculator_parts(figure(), calculator, config, frame, 31, parts.data(), "", "", &style));
    EXPECT_EQ(0, emit_calculator_parts(figure(), calculator, config, frame, 0, parts.data(), "", "", &style));
    EXPECT_TRUE(calls_to(14).empty()) << "more than 30 keys, or none: not drawn";
}

// Three slider parts: code 1 is named THUMB, code 2 BAR, and code 3 has no name. A hover counts
// only when the hovered slider is the one being drawn. A press with state 1 marks its part hovered
// and pressed. Orientation 1 and 11 ticks pass straight into the record. Eleven parts are refused.
TEST_F(EmitterTest, SliderPartsShowTheirOwnSlidersPointer) {
    FigureObject a = {}, b = {};
    const SliderPartBox parts[3] = {{1, 0, 0, 1, 1}, {2, 1, 0, 2, 1}, {3, 2, 0, 3, 1}};
    const Point2D frame[4] = {{0, 0}, {0, -1}, {5, -1}, {5, 0}};
    std::vector<KeyState> seen;
    host.on_call = [&](const HostCall &call) {
        const SliderDrawing *d = static_cast<const SliderDrawing *>(call.record);
        seen = key_states(d, d->parts, d->part_count);
        EXPECT_EQ(1, d->orientation);
        EXPECT_EQ(11, d->tick_count);
    };
    struct Case {
        const char *name;
        FigureObject *hovered;
        int hovered_part;
        FigureObject *pressed;
        int pressed_part, state;
        KeyState expected[3];
    } cases[] = {
        {"hovered thumb", &a, 1, nullptr, 0, 0, {{"THUMB", 1, 0}, {"BAR", 0, 0}, {"-", 0, 0}}},
        {"another slider hovered", &b, 1, nullptr, 0, 0, {{"THUMB", 0, 0}, {"BAR", 0, 0}, {"-", 0, 0}}},
        {"pressed bar", nullptr, 0, &a, 2, 1, {{"THUMB", 0, 0}, {"BAR", 1, 1}, {"-", 0, 0}}},
    };
    enter_draw();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointerDisplay &d = figure()->display;
        d.hovered_slider = c.hovered;
        d.hovered_slider_part = c.hovered_part;
        d.pressed_slider = c.pressed;
        d.pressed_slider_part = c.pressed_part;
        d.pressed_slider_state = c.state;
        // Slider a is always the one drawn, so hovering slider b marks nothing.
        ASSERT_EQ(1, emit_slider_parts(figure(), &a, 1, 11, frame, 3, parts, &style));
        ASSERT_EQ(3u, seen.size());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.expected[i].name, seen[i].name);
            EXPECT_EQ(c.expected[i].hovered, seen[i].hovered) << i;
            EXPECT_EQ(c.expected[i].pressed, seen[i].pressed) << i;
        }
    }
    std::vector<SliderPartBox> many(11, parts[0]);
    // The same call that accepted three parts returns 0 for eleven.
    EXPECT_EQ(0, emit_slider_parts(figure(), &a, 1, 11, frame, 11, many.data(), &style));
}

TEST_F(EmitterTest, QuestionResponsesShowCheckedPressedAndReleasedStates) {
    // A blank object serves only as the identity compared with the pointer fields.
    FigureObject question = {};
    // The question, then response 0 (checked) and response 1, each an area and a check box.
    const McqPartBox parts[5] = {{1, -1, 0, 1, "Which?", "Arial", "bold", 18, 0, 2, 4, 3},
                                 {2, 0, 1, 1, "Yes", "Arial", "", 12, 1, 1, 4, 2},
                                 {3, 0, 1, 1, nullptr, nullptr, nullptr, 0, 0, 1, 1, 2},
                                 {2, 1, 0, 1, "No", nullptr, nullptr, 12, 1, 0, 4, 1},
                                 {3, 1, 0, 1, nullptr, nullptr, nullptr, 0, 0, 0, 1, 1}};
    const Point2D frame[4] = {{0, 3}, {0, 0}, {4, 0}, {4, 3}};
    struct AreaState {
        int hovered, pressed, released;
    };
    std::vector<AreaState> seen;
    std::vector<std::string> texts;
    host.on_call = [&](const HostCall &call) {
        const McqDrawing *d = static_cast<const McqDrawing *>(call.record);
        seen.clear();
        texts.clear();
        for (int i = 0; i < d->area_count; ++i) {
            seen.push_back({d->areas[i].hovered, d->areas[i].pressed, d->areas[i].released_by_other});
            texts.push_back(d->areas[i].text ? d->areas[i].text : "-");
        }
    };
    // Response 0 is checked, so its area and box show pressed while nothing else happens. Hovering
    // the second response marks both its parts. Pressing it marks them hovered and pressed, and
    // flags the checked response's parts as released by another. Pressing the checked response's
    // box shows the box hovered and unpressed, and its area stays pressed.
    struct Case {
        const char *name;
        int hovered_part, hovered_response;
        int pressed_part, pressed_response, state;
        AreaState expected[5];
    } cases[] = {
        {"nothing under the pointer", 0, 0, 0, 0, 0, {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"hover on the second response text", 2, 1, 0, 0, 0, {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}}},
        {"pressing the second response", 0, 0, 2, 1, 1, {{0, 0, 0}, {0, 1, 1}, {0, 1, 1}, {1, 1, 0}, {1, 1, 0}}},
        {"pressing the checked response", 0, 0, 3, 0, 1, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    enter_draw();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointerDisplay &d = figure()->display;
        // The pointer fields point at the question only when the part is nonzero, so part 0 means
        // nothing is hovered or pressed.
        d.hovered_mcq = c.hovered_part ? &question : nullptr;
        d.hovered_mcq_part = c.hovered_part;
        d.hovered_mcq_response = c.hovered_response;
        d.pressed_mcq = c.pressed_part ? &question : nullptr;
        d.pressed_mcq_part = c.pressed_part;
        d.pressed_mcq_response = c.pressed_response;
        d.pressed_mcq_state = c.state;
        ASSERT_EQ(1, emit_mcq_parts(figure(), &question, frame, 5, parts, &style));
        ASSERT_EQ(5u, seen.size());
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(c.expected[i].hovered, seen[i].hovered) << i;
            EXPECT_EQ(c.expected[i].pressed, seen[i].pressed) << i;
            EXPECT_EQ(c.expected[i].released, seen[i].released) << i;
        }
        // The area texts are the same in every case: the question, two response texts, and "-" for
        // the unnamed check boxes.
        EXPECT_EQ((std::vector<std::string>{"Which?", "Yes", "-", "No", "-"}), texts);
    }
    // More areas than the stack holds are allocated; memory running out draws nothing.
    std::vector<McqPartBox> many(20, parts[1]);
    host.calls.clear();
    // Twenty areas still draw and all twenty reach the record.
    ASSERT_EQ(1, emit_mcq_parts(figure(), &question, frame, 20, many.data(), &style));
    EXPECT_EQ(20u, seen.size());
    host.calls.clear();
    // A countdown of 0 makes the next allocation fail, and -1 turns failures off again, so later
    // tests allocate normally.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, emit_mcq_parts(figure(), &question, frame, 20, many.data(), &style));
    set_allocation_failure_countdown(-1);
    // After the failed allocation, the question slot was never called.
    EXPECT_TRUE(calls_to(16).empty());
}

// Real widgets: a calculator and a question are drawn from their layouts.
TEST_F(EmitterTest, ACalculatorAndAQuestionAreDrawnFromTheirLayouts) {
    // A real calculator and a real question are built and evaluated. Pressing the digit 7 key
    // makes both the expression and the result "7", and the calculator is drawn with 23 keys.
    FigureObject *calculator = get_or_create_calculator(figure()->objects);
    FigureObject *question = create_mcq(figure()->objects);
    ASSERT_TRUE(calculator && question);
    ASSERT_EQ(1, evaluate_object(calculator));
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_DIGIT_0 + 7, nullptr, 0));
    int keys = 0;
    std::string expression, result;
    double frame_x = 0;
    host.on_call = [&](const HostCall &call) {
        if (call.slot != 14) return;
        const CalculatorDrawing *d = static_cast<const CalculatorDrawing *>(call.record);
        keys = d->key_count;
        expression = d->expression ? d->expression : "";
        result = d->result ? d->result : "";
        // The frame holds x, y pairs, so index 4 is the x of its third corner, compared below with
        // box[2].
        frame_x = d->frame[4];
    };
    enter_draw();
    ASSERT_EQ(1, emit_calculator(figure(), calculator, &style));
    EXPECT_EQ(23, keys);
    EXPECT_EQ("7", expression);
    EXPECT_EQ("7", result);
    Point2D box[4];
    ASSERT_EQ(1, read_calculator_box(calculator, box));
    EXPECT_NEAR(to_px_x(box[2].x), frame_x, 1e-9);

    int areas = -1;
    host.on_call = [&](const HostCall &call) {
        if (call.slot == 16) areas = static_cast<const McqDrawing *>(call.record)->area_count;
    };
    host.calls.clear();
    ASSERT_EQ(1, is_object_defined(question));
    DrawShape none{};
    EXPECT_EQ(1, emit_object_drawable(question, &none, &style, figure(), 0));
    // One part for the question and two for each of the three responses: 1 + 2 * 3 = 7.
    EXPECT_EQ(7, get_mcq_data(question)->part_count);  // the question and three responses
    EXPECT_EQ(7, areas);
    // Before a layout nothing is drawn.
    get_mcq_data(question)->width = 0;
    host.calls.clear();
    DrawShape shape{};
    EXPECT_EQ(0, emit_object_drawable(question, &shape, &style, figure(), 0));
    EXPECT_TRUE(calls_to(16).empty());
}

// A filled, selected, hovered and move-locked box with pen 3 is drawn as one polygon with its
// outer edges flagged, then its outline. When unlocked, the three header strips follow. The strips
// use a 1-pixel unfilled pen and keep only the move-locked display flag.
TEST_F(EmitterTest, ContainerBoxHeadersUseAPlainPenUnlessLocked) {
    const Point2D box[4] = {{0, 0}, {0, -2}, {3, -2}, {3, 0}};
    Point2D headers[3][4];
    for (int h = 0; h < 3; ++h) {
        // Strip h starts 0.25h cm in from the left edge and runs 0.25 cm down along the top.
        const Point2D strip[4] = {{0.25 * h, 0}, {0.25 * h, -0.25}, {3, -0.25}, {3, 0}};
        for (int k = 0; k < 4; ++k) headers[h][k] = strip[k];
    }
    StyleAttributes filled = style;
    filled.filled = 1;
    filled.pen_size = 3;
    filled.display_flags = DISPLAY_SELECTED | DISPLAY_HOVERED | DISPLAY_MOVE_LOCKED;
    struct Case {
        int locked, polylines;
    } cases[] = {{0, 4}, {1, 1}};
    enter_draw();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locked);
        host.calls.clear();
        host_arrays().clear();
        ASSERT_EQ(1, emit_container_box(figure(), box, headers, c.locked, 1, &filled));
        const std::vector<HostCall> polygons = calls_to(6);
        ASSERT_EQ(1u, polygons.size());
        // The box is sent as two triangles. In each, the first two edges lie on the box's sides
        // and the third is the shared diagonal.
        EXPECT_EQ((std::vector<int>{1, 1, 0, 1, 1, 0}), host_arrays()[0].flags);
        const std::vector<HostCall> polylines = calls_to(5);
        ASSERT_EQ((size_t)c.polylines, polylines.size());
        // The count is in coordinates: a closed outline of five points gives 10.
        EXPECT_EQ(10, polylines[0].numbers[0]) << "closed: five points";
        EXPECT_EQ(3, polylines[0].style.pen_size);
        for (size_t i = 1; i < polylines.size(); ++i) {
            EXPECT_EQ(1, polylines[i].style.pen_size);
            EXPECT_EQ(0, polylines[i].style.filled);
            EXPECT_EQ((uint32_t)DISPLAY_MOVE_LOCKED, polylines[i].style.flags);
        }
    }
}

// Spot checks map kinds to emitter types. Kinds 0 and 96 fall outside the typed range and draw
// nothing.
TEST(DrawableTypes, KindsMapToTheirEmitters) {
    struct Case {
        int kind, type;
    } cases[] = {{1, DRAWABLE_POINT},     {40, DRAWABLE_POINT},   {15, DRAWABLE_LINE},       {42, DRAWABLE_VECTOR},
                 {60, DRAWABLE_CIRCLE},   {85, DRAWABLE_CIRCLE},  {89, DRAWABLE_POLYGON},    {66, DRAWABLE_TEXT},
                 {71, DRAWABLE_IMAGE},    {90, DRAWABLE_SOLID},   {80, DRAWABLE_CYLINDER_OR_CONE},
                 {57, DRAWABLE_SPHERE},   {59, DRAWABLE_MACRO_FACET}, {88, DRAWABLE_SECTOR}, {73, DRAWABLE_MODEL},
                 {67, DRAWABLE_TEXT_BUTTON}, {68, DRAWABLE_ICON_BUTTON}, {83, DRAWABLE_FACET},
                 {91, DRAWABLE_CONTAINER}, {92, DRAWABLE_CALCULATOR}, {94, DRAWABLE_SLIDER}, {95, DRAWABLE_MCQ},
                 {29, DRAWABLE_NOTHING},  {74, DRAWABLE_NOTHING}, {93, DRAWABLE_NOTHING},   {0, DRAWABLE_NOTHING},
                 {96, DRAWABLE_NOTHING}};
    for (const Case &c : cases) EXPECT_EQ(c.type, get_drawable_type(c.kind)) << c.kind;
    int typed = 0;
    // Of kinds 1 to 95, all but ten have a drawable type.
    for (int kind = 1; kind <= 95; ++kind) typed += get_drawable_type(kind) != DRAWABLE_NOTHING;
    EXPECT_EQ(85, typed) << "ten kinds draw nothing of their own";
}

}  // namespace
