// The per-kind dispatch: every kind has its row, the drawing phases through a
// recording drawing, trace stamps with their fading, picks, distances and
// animation steps.
#include "core/model/kind_dispatch.h"
#include "core/render/object_drawing.h"

#include "core/geometry/point_objects.h"
#include "core/base/core_clock.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_queries.h"
#include "core/base/object_kinds.h"
#include "core/model/object_styles.h"
#include "core/objects/number_objects.h"
#include "core/render/figure_renderer.h"

#include "core/model/builders.h"
#include "core/graph/object_lists.h"
#include "support/played_kinds.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <set>
#include <vector>

namespace {

// One call of draw_object as the recording drawing saw it.
struct DrawCall {
    FigureObject *object;
    int phase;
    // Set to -100 when draw_object is handed no shape, so a phase that carries no shape stays
    // apart from a shape of zero points.
    int shape_count;
    Point2D first_point;
    // Alphas of the pen and fill colours read from the object's style at the moment of the call,
    // or -1 when the object has no style; the trace tests read the fading from these.
    double pen_alpha;
    double fill_alpha;
};

// Every call in the order made; the expected phase lists compare the whole vector, so each case
// clears it before it draws.
std::vector<DrawCall> g_calls;
// Only the question phase answers with this; setting it to 0 checks that a declined object still
// gets its end phase.
int g_accept = 1;  // the answer of phase 0

// Installed by SetUp in place of the real drawing: records each call and answers DRAW_PHASE_ASK
// with g_accept, every other phase with 1.
int recording_draw(FigureObject *object, int phase, const DrawShape *shape, DrawContext *) {
    DrawCall call = {object, phase, shape ? shape->count : -100, {0, 0}, -1, -1};
    if (shape && shape->count > 0) call.first_point = shape->points[0];
    if (object && object->style) {
        call.pen_alpha = object->style->pen_color[3];
        call.fill_alpha = object->style->fill_color[3];
    }
    g_calls.push_back(call);
    return phase == DRAW_PHASE_ASK ? g_accept : 1;
}

// The phase numbers of the recorded calls in order, the form the expected lists such as {0, 1, 4}
// are written in.
std::vector<int> phases() {
    std::vector<int> p;
    for (const DrawCall &c : g_calls) p.push_back(c.phase);
    return p;
}

// Each test gets a fresh list and the recording drawing; TearDown puts back the default drawing,
// random source and played kinds before freeing the list, so a test's hooks do not carry into the
// next.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = create_object_list();
        g_calls.clear();
        g_accept = 1;
        set_draw_object_function(recording_draw);
    }
    void TearDown() override {
        set_draw_object_function(nullptr);
        set_core_random(nullptr);
        play_kinds(nullptr);
        free_object_list(&list, nullptr, nullptr);
    }
    // Builds an object of the given kind on the given parents through the shared fixture helper;
    // parents default to none.
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}) {
        return make_test_object(list, kind, parents);
    }
    FigureObject *free_point(double x, double y) { return make_test_point(list, x, y); }
    ObjectList *list = nullptr;
    // The square (0,0)-(10,10) used as the view by the drawing, clipping and trace tests.
    Box2D view = {0, 0, 10, 10};
};

// Kinds run from 1 to OBJECT_KIND_COUNT; each must have a row naming its own kind with all five
// functions set.
TEST_F(DispatchTest, EveryKindHasItsRowInEveryTable) {
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        const KindRow *entry = get_kind_row(kind);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(kind, entry->kind);
        EXPECT_NE(nullptr, entry->clip);
        EXPECT_NE(nullptr, entry->meets_rect);
        EXPECT_NE(nullptr, entry->pick_part);
        EXPECT_NE(nullptr, entry->ray_pick);
        EXPECT_NE(nullptr, entry->distance);
    }
    // Just below and just above the table the lookup gives null rather than a row.
    EXPECT_EQ(nullptr, get_kind_row(0));
    EXPECT_EQ(nullptr, get_kind_row(OBJECT_KIND_COUNT + 1));
}

// A kind without a shape function also lacks the rectangle and distance ones; solids lack those
// two but have a ray pick, which the models share; only the listed part pickers pick parts.
TEST_F(DispatchTest, WhichFamiliesHaveWhichFunctions) {
    const std::set<int> shapeless = {29, 30, 31, 39, 45, 63, 93};
    const std::set<int> solids = {52, 53, 54, 55, 56, 57, 58, 59, 76, 77, 78, 79, 80, 81, 82, 83, 90};
    const std::set<int> models = {62, 72, 73};
    const std::set<int> part_pickers = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                        26, 27, 28, 41, 42, 43, 44, 46, 49, 50, 61, 64, 65, 66, 67,
                                        68, 69, 70, 71, 86, 87, 88, 91, 92, 94, 95};
    const std::set<int> no_distance = {51, 74, 75, 60, 84, 85, 89};
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        int solid = solids.count(kind) > 0, model = models.count(kind) > 0;
        EXPECT_EQ(shapeless.count(kind) ? 0 : 1, kind_has_shape_function(kind));
        EXPECT_EQ(shapeless.count(kind) || solid ? 0 : 1, kind_has_meets_rect_function(kind));
        EXPECT_EQ(part_pickers.count(kind) ? 1 : 0, kind_has_part_pick_function(kind));
        EXPECT_EQ(solid || model ? 1 : 0, kind_has_ray_pick_function(kind));
        EXPECT_EQ(shapeless.count(kind) || solid || model || no_distance.count(kind) ? 0 : 1,
                  kind_has_distance_function(kind));
    }
}

TEST_F(DispatchTest, DrawingPhases) {
    FigureObject *inside = free_point(2, 3), *outside = free_point(20, 3);
    FigureObject *a = free_point(0, 0), *b = free_point(1, 0);
    FigureObject *number = make(KIND_NUMBER_FREE);
    FigureObject *circle = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {a, b});
    // The line goes through a and a second point, both at (0,0); the point on it is the object
    // named undefined in the guards at the end.
    FigureObject *undefined = make(KIND_POINT_ON, {make(KIND_LINE_BY_TWO_POINTS, {a, free_point(0, 0)})});

    // Every case opens with the question (0) and closes with 4; between them 1 carries a shape in
    // the view, 2 follows for a shape outside it, and 3 for a kind without a shape.
    struct Case {
        const char *name;
        FigureObject *object;
        int accept;
        std::vector<int> phases;
    } cases[] = {
        {"point in the view", inside, 1, {0, 1, 4}},
        {"point outside the view", outside, 1, {0, 2, 4}},
        {"declined by phase 0, still ended", inside, 0, {0, 4}},
        {"kind without a shape, accepted by phase 0", number, 1, {0, 3, 4}},
        // A circle played by a stand-in keeps its zero payload: a circle of
        // radius 0 at the origin, drawn as its centre.
        {"circle", circle, 1, {0, 1, 4}},
    };
    PlayedKinds stand_ins = {nullptr, [](FigureObject *) { return 1; }, nullptr};
    play_kinds(&stand_ins);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        g_calls.clear();
        g_accept = k.accept;
        ASSERT_EQ(1, draw_object_in_rect(k.object, &view, nullptr));
        EXPECT_EQ(k.phases, phases());
    }
    g_accept = 1;
    g_calls.clear();
    // A point at (2,3) comes as question, shape and end, the shape being one point with x = 2.
    draw_object_in_rect(inside, &view, nullptr);
    ASSERT_EQ(3u, g_calls.size());
    EXPECT_EQ(1, g_calls[1].shape_count);
    EXPECT_EQ(2, g_calls[1].first_point.x);

    // Guards: nothing is drawn at all.
    g_calls.clear();
    // A box of zero height, one of zero width and one with swapped corners each make
    // draw_object_in_rect give 0.
    Box2D flat = {0, 0, 10, 0}, thin = {5, 0, 5, 10}, reversed = {10, 10, 0, 0};
    for (const Box2D &bad : {flat, thin, reversed}) EXPECT_EQ(0, draw_object_in_rect(inside, &bad, nullptr));
    play_kinds(nullptr);
    EXPECT_EQ(0, draw_object_in_rect(undefined, &view, nullptr));
    EXPECT_EQ(0, draw_object_in_rect(nullptr, &view, nullptr));
    EXPECT_EQ(0, draw_object_in_rect(inside, nullptr, nullptr));
    // None of the guarded calls reached the drawing.
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DispatchTest, CirclesInsideAcrossAndAroundTheView) {
    // The view is the square (0,0)-(10,10). A circle around it has no point
    // of its outline in the view, so only its end phase follows the question.
    struct Case {
        const char *name;
        double cx, cy, px, py;
        std::vector<int> phases;
        int shape_count;  // 0: arc pieces, any number
    } cases[] = {
        {"inside", 5, 5, 7, 5, {0, 1, 4}, DRAW_SHAPE_WHOLE_CIRCLE},
        {"across the border", 0, 5, 3, 5, {0, 1, 4}, 0},
        {"around the view", 5, 5, 105, 5, {0, 2, 4}, 0},
        {"far away", 50, 50, 51, 50, {0, 2, 4}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *centre = create_free_point(list, k.cx, k.cy);
        // The radius is the distance to (px, py): 2 inside the square, 3 across the border at x =
        // 0, 100 around the whole square, and 1 at (50,50), far outside.
        FigureObject *circle = create_circle_by_center_and_point(list, centre, create_free_point(list, k.px, k.py));
        ASSERT_NE(nullptr, circle);
        g_calls.clear();
        ASSERT_EQ(1, draw_object_in_rect(circle, &view, nullptr));
        EXPECT_EQ(k.phases, phases());
        // Only circles that reach phase 1 have a shape to check; the others go from 2 straight to
        // the end.
        if (k.phases[1] != DRAW_PHASE_SHAPE) continue;
        // Zero in the table means the count depends on the clipping, so only a lower bound is
        // checked.
        if (k.shape_count)
            EXPECT_EQ(k.shape_count, g_calls[1].shape_count);
        else
            EXPECT_GE(g_calls[1].shape_count, 2);  // start and end of each visible arc piece
    }
}

// Numbers, macros, expressions, actions and macro-instance numbers decline the question; points,
// sliders, free texts and circles accept it.
TEST_F(DispatchTest, NumbersAndDefinitionsAreNeverDrawn) {
    set_draw_object_function(nullptr);  // the drawing's own phase 0
    for (int kind : {KIND_NUMBER_FREE, KIND_NUMBER_BUILT, KIND_MACRO, KIND_EXPRESSION, KIND_ACTION,
                     KIND_MACRO_INSTANCE_NUMBER}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(0, draw_object(make(kind), DRAW_PHASE_ASK, nullptr, nullptr));
    }
    for (int kind : {KIND_POINT_FREE, KIND_SLIDER, KIND_TEXT_FREE, KIND_CIRCLE_BY_THREE_POINTS}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(1, draw_object(make(kind), DRAW_PHASE_ASK, nullptr, nullptr));
    }
    // Only the question declines a number; its end phase still answers 1.
    EXPECT_EQ(1, draw_object(make(KIND_NUMBER_FREE), DRAW_PHASE_END, nullptr, nullptr));
    // Through the dispatch a free number ends without any shape.
    set_draw_object_function(recording_draw);
    // With the recording drawing declining too, just the question and the end are recorded.
    g_accept = 0;
    ASSERT_EQ(1, draw_object_in_rect(make(KIND_NUMBER_FREE), &view, nullptr));
    EXPECT_EQ((std::vector<int>{0, 4}), phases());
}

// Ten empty slots drawn through one free-point template; put fills a slot with a point held by the
// fixture, and drawing starts at next_write, skipping null slots.
class TraceStampsTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        trace = make(KIND_TRACE);
        templ = make(KIND_POINT_FREE);
        // The trace is selected; the tests check that the template's flags are back to 0 after
        // drawing.
        trace->flags = STATE_SELECTED;
        for (int i = 0; i < 10; ++i) slots[i] = nullptr;
        ring = {TRACED_POINT, 10, slots, 0, templ};
    }
    void put(int slot, double x, double y) {
        stamps[slot] = {x, y};
        slots[slot] = &stamps[slot];
    }
    FigureObject *trace = nullptr;
    FigureObject *templ = nullptr;
    Point2D stamps[10];
    void *slots[10];
    TraceRing ring;
};

TEST_F(TraceStampsTest, ThreeStampsOfTenOldestFirstAndFaded) {
    put(0, 1, 1);
    put(1, 2, 2);
    put(2, 3, 3);
    ring.next_write = 3;
    StoredStyle style;
    read_stored_style(trace, &style);
    // With the fading variant on, stamps get factors 0.8, 0.9 and 1.0 oldest first, so the 0.5 pen
    // is drawn at 0.4, 0.45 and 0.5 and the fill at the factors themselves.
    style.alpha_variant = 1;
    style.pen_color[3] = 0.5;
    style.fill_color[3] = 1;
    store_object_style(&style, trace);

    ASSERT_EQ(1, draw_trace_ring(trace, &ring, &view, nullptr));
    // Slots 3 to 9 are null and writing goes next to slot 3, so only the stamps in slots 0, 1 and
    // 2 are drawn.
    ASSERT_EQ(3u, g_calls.size());
    const double factors[] = {0.8, 0.9, 1.0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(templ, g_calls[i].object);
        EXPECT_EQ(DRAW_PHASE_SHAPE, g_calls[i].phase);
        // Stamp i sits at (i+1, i+1), so its x shows the order of drawing.
        EXPECT_EQ(i + 1, g_calls[i].first_point.x);
        EXPECT_NEAR(0.5 * factors[i], g_calls[i].pen_alpha, 1e-12);
        EXPECT_NEAR(factors[i], g_calls[i].fill_alpha, 1e-12);
    }
    // The style is restored; the lent state and flags are taken back.
    ASSERT_NE(nullptr, templ->style);
    EXPECT_EQ(0.5, templ->style->pen_color[3]);
    EXPECT_EQ(1, templ->style->fill_color[3]);
    EXPECT_EQ(nullptr, templ->runtime);
    EXPECT_EQ(0u, templ->flags);
}

TEST_F(TraceStampsTest, WrappedRingWithoutFadingSkipsStampsOutsideTheView) {
    for (int i = 0; i < 10; ++i) put(i, i, 5);
    put(4, 50, 5);  // outside the view
    // Writing next at 7 makes slot 7 the oldest, so the order wraps 7, 8, 9, 0 to 6, and slot 4,
    // moved to x = 50, drops out.
    ring.next_write = 7;
    ASSERT_EQ(1, draw_trace_ring(trace, &ring, &view, nullptr));
    std::vector<double> xs;
    for (const DrawCall &c : g_calls) {
        xs.push_back(c.first_point.x);
        EXPECT_EQ(1, c.pen_alpha);  // the default style, unfaded
    }
    EXPECT_EQ((std::vector<double>{7, 8, 9, 0, 1, 2, 3, 5, 6}), xs);
}

TEST_F(TraceStampsTest, GuardsAndFailures) {
    // No ring yet: nothing to draw, still a success.
    TraceRing empty = ring;
    empty.stamps = nullptr;
    EXPECT_EQ(1, draw_trace_ring(trace, &empty, &view, nullptr));
    empty = ring;
    empty.ring_size = 0;
    EXPECT_EQ(1, draw_trace_ring(trace, &empty, &view, nullptr));
    // No template, or a traced type outside the table, fails.
    TraceRing bad = ring;
    bad.template_object = nullptr;
    EXPECT_EQ(0, draw_trace_ring(trace, &bad, &view, nullptr));
    put(0, 1, 1);
    bad = ring;
    // With a stamp in slot 0 the type is checked against the table, and the failure still leaves
    // the template without runtime state or flags.
    bad.traced_type = 12;
    EXPECT_EQ(0, draw_trace_ring(trace, &bad, &view, nullptr));
    EXPECT_EQ(nullptr, templ->runtime);
    EXPECT_EQ(0u, templ->flags);
    // A locus template without locus data ends the drawing.
    bad = ring;
    bad.traced_type = TRACED_LOCUS;
    EXPECT_EQ(0, draw_trace_ring(trace, &bad, &view, nullptr));
    EXPECT_EQ(0u, templ->flags);
    // A view of zero width fails before any stamp is drawn.
    Box2D flat = {0, 0, 0, 10};
    EXPECT_EQ(0, draw_trace_ring(trace, &ring, &flat, nullptr));
    // None of the empty or failing cases reached the drawing.
    EXPECT_TRUE(g_calls.empty());
    // A trace without stamps draws nothing and succeeds; an object without
    // trace data fails.
    EXPECT_EQ(1, draw_trace_stamps(trace, &view, nullptr));
    EXPECT_EQ(0, draw_trace_stamps(templ, &view, nullptr));
    EXPECT_TRUE(g_calls.empty());
}

// Round solids too large for the squares of their sizes (read from a file
// or grown by a script) give no hit rather than one at a depth that is not a
// number, which the 3D pick would keep ahead of every nearer solid.
TEST_F(DispatchTest, ARayPickNeverReportsAHitThatIsNotANumber) {
    // Coordinates and size of 1e200 have squares beyond the double range, which overflow to
    // infinity; the rays, one on the axis and one off it, are long enough to cross the solids.
    FigureObject *foot = free_point(0, 0), *rim = free_point(1e200, 0);
    FigureObject *size = create_free_number(list, 1e200);
    FigureObject *circle = create_circle_by_center_and_point(list, foot, rim);
    FigureObject *solids[] = {create_sphere(list, foot, size), create_cylinder(list, circle, size),
                              create_cone(list, circle, size)};
    evaluate_all_objects(list, nullptr);
    const Point3D rays[][2] = {{{0, 0, 1e201}, {0, 0, -1e201}}, {{3e199, 2e199, 1e201}, {3e199, 2e199, -1}}};
    for (FigureObject *solid : solids) {
        SCOPED_TRACE(get_object_kind(solid));
        ASSERT_EQ(1, is_object_defined(solid));
        for (const auto &ray : rays) {
            PickPart part;
            double t = 0;
            Point3D hit = {0, 0, 0};
            // A miss is allowed; only a reported hit must carry a finite depth and point.
            if (ray_pick_object(&part, &ray[0], &ray[1], solid, &t, &hit) != 1) continue;
            EXPECT_TRUE(isfinite(t) && isfinite(hit.x) && isfinite(hit.y) && isfinite(hit.z))
                << t << " at " << hit.x << "," << hit.y << "," << hit.z;
        }
    }
}

TEST_F(DispatchTest, RectanglesPicksDistances) {
    FigureObject *p = free_point(2, 3);
    FigureObject *a = free_point(0, 0);
    free_point(1, 0);
    FigureObject *undefined = make(KIND_POINT_ON, {make(KIND_LINE_BY_TWO_POINTS, {a, free_point(0, 0)})});
    Box2D around = {1, 2, 3, 4}, away = {5, 5, 6, 6};
    // The point (2,3) lies in the box (1,2)-(3,4) and not in (5,5)-(6,6); an undefined object and
    // a number meet no rectangle.
    EXPECT_EQ(1, object_meets_rect(p, &around));
    EXPECT_EQ(0, object_meets_rect(p, &away));
    EXPECT_EQ(0, object_meets_rect(undefined, &view));
    EXPECT_EQ(0, object_meets_rect(make(KIND_NUMBER_FREE), &view));

    // Points have no parts.
    PickPart part = {7, 7, 7};
    EXPECT_EQ(0, pick_object_part(&around, &part, p));
    EXPECT_EQ(0, part.code);
    EXPECT_EQ(0, part.index);
    EXPECT_EQ(0, part.extra);
    EXPECT_EQ(0, pick_object_part(&around, nullptr, p));

    // A plane object is never hit by a 3D ray.
    part = {7, 7, 7};
    // The preset values likewise show that a miss zeroes the part, the depth and the hit point.
    Point3D start = {2, 3, 10}, end = {2, 3, -10}, hit = {9, 9, 9};
    double t = 9;
    EXPECT_EQ(0, ray_pick_object(&part, &start, &end, p, &t, &hit));
    EXPECT_EQ(0, part.code);
    EXPECT_EQ(0, t);
    EXPECT_EQ(0, hit.x);
    EXPECT_EQ(0, hit.z);

    Point2D from = {5, 7};
    double d = -1;
    // From (5,7) to (2,3) is 3 across and 4 down, a distance of 5.
    ASSERT_EQ(1, compute_object_distance(&from, p, &d));
    EXPECT_DOUBLE_EQ(5, d);
    d = -1;
    // Failing cases set the distance to 0 rather than leaving the -1.
    EXPECT_EQ(0, compute_object_distance(&from, undefined, &d));
    EXPECT_EQ(0, d);
    d = -1;
    EXPECT_EQ(0, compute_object_distance(&from, make(KIND_NUMBER_FREE), &d));
    EXPECT_EQ(0, d);
}

// A random source that always yields 0; the animation test installs it and TearDown removes it.
int fixed_random(void) { return 0; }

TEST_F(DispatchTest, AdvanceAnimatedPoint) {
    set_core_random(fixed_random);  // always towards +x
    FigureObject *p = free_point(1, 1), *q = free_point(0, 0);
    // The midpoint of (1,1) and (0,0), at (0.5,0.5) before any step.
    FigureObject *middle = make(KIND_POINT_BUILT, {p, q});
    store_point_build_code(middle, BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS);
    ASSERT_EQ(1, evaluate_object(middle));

    AnimationStep step = {0, 1, 1};
    ASSERT_EQ(1, advance_animated_point(&step, p));
    EXPECT_EQ(0, step.moved);  // flags cleared, nothing moved
    EXPECT_EQ(0, step.end_reached);
    EXPECT_EQ(1, middle->evaluated);

    // A first field of 2 moves p by 2 towards +x, to (3,1); the midpoint is marked for evaluation
    // again and then lands at x = 1.5.
    step = {2, 0, 0};
    ASSERT_EQ(1, advance_animated_point(&step, p));
    EXPECT_EQ(1, step.moved);
    EXPECT_EQ(0, middle->evaluated);
    Point2D at;
    ASSERT_EQ(1, query_point_position(middle, &at));
    EXPECT_NEAR(1.5, at.x, 1e-12);

    EXPECT_EQ(1, advance_animated_point(nullptr, p));  // only checks
    // A built point, a number and null cannot be advanced and give 0.
    EXPECT_EQ(0, advance_animated_point(&step, middle));
    EXPECT_EQ(0, advance_animated_point(&step, make(KIND_NUMBER_FREE)));
    EXPECT_EQ(0, advance_animated_point(&step, nullptr));

    // Only the free point without parents is animatable; the midpoint, a free point made on a
    // parent and a number are not.
    EXPECT_EQ(1, is_animatable_point(p));
    EXPECT_EQ(0, is_animatable_point(middle));
    EXPECT_EQ(0, is_animatable_point(make(KIND_POINT_FREE, {q})));
    EXPECT_EQ(0, is_animatable_point(make(KIND_NUMBER_FREE)));
    EXPECT_EQ(0, is_animatable_point(nullptr));
}

}  // namespace
