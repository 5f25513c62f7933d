// Visual effects: queueing and replacing, timed show and hide, pulses, fades
// and glides, stepped by a clock the tests drive, and what stopping an effect
// leaves in its object's runtime state. Positions come from stand-in object
// services: a point or a text is an entry in a small table.
#include "core/model/animation.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/visual_effects.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>

namespace {

// What the stand-in services know of the objects.
struct FakeScene {
    // Positions the point_at and move_point services read and write. An object with no entry here
    // has no readable point position, and moving it as a point fails.
    std::map<FigureObject *, Point2D> points;
    // Positions the text_at and move_text services read and write. A glide finds an object in this
    // table even though make() creates it with the point kind.
    std::map<FigureObject *, Point2D> texts;
    // Read only, through container_at. No service writes it, so a container serves only as a
    // glide's reference.
    std::map<FigureObject *, Point2D> containers;
    // When set, place() returns 0 and leaves the table unchanged, even for objects that have an
    // entry.
    bool refuse_moves = false;
    // Counts every call of move_point, refused ones included, because the count is raised before
    // place() runs.
    int point_moves = 0;
    // What moving a point sets off, as an action watching it would.
    std::function<void()> after_point_move;
};
// The services are plain function pointers with no context argument, so they reach their data
// through this global. SetUp replaces it for each test, and GlideEndingCases replaces it again for
// each case.
FakeScene g_scene;

// Writes (0,0) before searching, so the caller gets a defined point even when the object is
// unknown and the result is 0.
int lookup(std::map<FigureObject *, Point2D> &table, FigureObject *object, Point2D *out) {
    *out = Point2D{0, 0};
    auto found = table.find(object);
    if (found == table.end()) return 0;
    *out = found->second;
    return 1;
}
// Only overwrites an existing entry and never inserts one. A move of an unlisted object therefore
// fails, as does any move while refuse_moves is set.
int place(std::map<FigureObject *, Point2D> &table, FigureObject *object, Point2D position) {
    auto found = table.find(object);
    if (found == table.end() || g_scene.refuse_moves) return 0;
    found->second = position;
    return 1;
}
// Fills the first service slot. It reports 0 for every step and object.
int no_step(AnimationStep *, FigureObject *) { return 0; }
int point_at(FigureObject *o, Point2D *out) { return lookup(g_scene.points, o, out); }
int text_at(FigureObject *o, Point2D *out) { return lookup(g_scene.texts, o, out); }
int container_at(FigureObject *o, Point2D *out) { return lookup(g_scene.containers, o, out); }
// The reaction runs after the position is stored, so it sees the new position. Its result does not
// change the value returned here.
int move_point(FigureObject *o, const Point2D *p) {
    ++g_scene.point_moves;
    const int placed = place(g_scene.points, o, *p);
    if (g_scene.after_point_move) {
        // The reaction is copied and cleared before it is called. It therefore runs once, and a
        // move it makes itself does not call it again.
        std::function<void()> reaction = g_scene.after_point_move;
        g_scene.after_point_move = nullptr;  // once
        reaction();
    }
    return placed;
}
int move_text(FigureObject *o, const Point2D *p) { return place(g_scene.texts, o, *p); }

class EffectTest : public ::testing::Test {
protected:
    // Starts each test from an empty scene. The services are installed before the figure exists,
    // and setup must succeed before any test body runs.
    void SetUp() override {
        g_scene = FakeScene();
        // Aggregate initialization: the order in the braces must follow the field order of
        // AnimationObjectServices.
        const AnimationObjectServices services = {no_step, point_at, text_at, container_at, move_point, move_text};
        ASSERT_EQ(1, set_animation_object_services(&services));
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
    }
    // Frees the figure, and with it its effect list, before unsetting the services with nullptr.
    void TearDown() override {
        free_figure(&figure);
        set_animation_object_services(nullptr);
    }
    // Gives the object 512 spare bytes and its runtime state.
    // EffectOnObjectWithoutRuntimeStateEndsAtOnce builds an object without either, to cover the
    // other case.
    FigureObject *make(int kind = KIND_POINT_FREE) {
        FigureObject *object = create_figure_object(figure->objects, kind, sizeof(FigureObject) + 512, 0, nullptr);
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure);
        return object;
    }
    // Every field not set here stays zero, including the glide fields and fade_step.
    VisualEffect periodic(FigureObject *object, int type, double period, int count = 1) {
        VisualEffect effect = {};
        effect.type = type;
        effect.object = object;
        effect.period = period;
        effect.period_count = count;
        return effect;
    }
    // Target, speed and reference are the only glide inputs these tests set. Every other field is
    // zero.
    VisualEffect glide(FigureObject *object, double x, double y, double speed, FigureObject *reference = nullptr) {
        VisualEffect effect = {};
        effect.type = EFFECT_GLIDE;
        effect.object = object;
        effect.target_x = x;
        effect.target_y = y;
        effect.speed = speed;
        effect.reference = reference;
        return effect;
    }
    // Steps at every tick from `from` to `to` (inclusive); the time of the last
    // step that reported a change, or -1.
    double run(double from, double to, double tick = 33) {
        // t grows by adding tick to a double. With the default 33 ms, run(0, 300) steps at 0, 33,
        // …, 297, so `to` itself is stepped only when it lies a whole number of ticks after
        // `from`.
        double last_change = -1;
        for (double t = from; t <= to; t += tick)
            if (step_visual_effects(figure, t) == 1) last_change = t;
        return last_change;
    }
    Figure *figure = nullptr;
};

TEST_F(EffectTest, InvalidEffectsAreRefused) {
    FigureObject *object = make();
    struct Case {
        const char *name;
        VisualEffect effect;
    } cases[] = {
        {"no object", periodic(nullptr, EFFECT_PULSE, 100, 1)},
        {"type 0", periodic(object, 0, 100, 1)},
        {"type 6", periodic(object, 6, 100, 1)},
        {"glide without speed", glide(object, 1, 1, 0)},
        {"glide moving away", glide(object, 1, 1, -2)},
        {"pulse without period", periodic(object, EFFECT_PULSE, 0, 1)},
        {"pulse without count", periodic(object, EFFECT_PULSE, 100, 0)},
        {"timed hide with negative period", periodic(object, EFFECT_TIMED_HIDE, -5, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each malformed effect is rejected on its own, so a single refused field is enough to
        // refuse the whole effect.
        EXPECT_EQ(0, add_visual_effect(figure, &c.effect));
    }
    // None of the refused effects left an entry behind in the queue.
    EXPECT_EQ(0, figure->effect_count);
    VisualEffect fine = periodic(object, EFFECT_PULSE, 100, 1);
    EXPECT_EQ(0, add_visual_effect(nullptr, &fine));
    EXPECT_EQ(0, add_visual_effect(figure, nullptr));
    // A null figure is reported as -1, apart from 0, which means "nothing changed".
    EXPECT_EQ(-1, step_visual_effects(nullptr, 0));
    EXPECT_EQ(0, has_active_effects(figure));
}

TEST_F(EffectTest, TimedHideRunsHalfItsPeriod) {
    FigureObject *object = make();
    ObjectRuntimeState *state = object->runtime;
    VisualEffect hide = periodic(object, EFFECT_TIMED_HIDE, 1000, 5);
    ASSERT_EQ(1, add_visual_effect(figure, &hide));
    // The stored entry is a copy with its own count. A timed hide is clamped to a single period,
    // so the 5 asked for is dropped.
    EXPECT_EQ(1, figure->effects[0].period_count);  // one period, whatever was asked
    EXPECT_EQ(1, state->effect_active);
    // Before the first step the object's runtime already marks the effect as active and pending,
    // at phase 0.
    EXPECT_EQ(1, state->effect_pending);
    EXPECT_EQ(0.0, state->effect_phase);

    // The first step only records its time as the start, and so reports no change.
    EXPECT_EQ(0, step_visual_effects(figure, 10000));  // first step: the start
    EXPECT_EQ(0, step_visual_effects(figure, 10000));  // no time elapsed
    // Phase is elapsed time over the period: 400 / 1000 = 0.4.
    EXPECT_EQ(1, step_visual_effects(figure, 10400));
    EXPECT_EQ(1, state->effect_running);
    EXPECT_DOUBLE_EQ(0.4, state->effect_phase);
    EXPECT_EQ(1, step_visual_effects(figure, 10500));
    EXPECT_DOUBLE_EQ(0.5, state->effect_phase);
    // The step that ends the effect still reports 1. Ending resets the object's flags and phase to
    // zero and removes the entry from the list.
    EXPECT_EQ(1, step_visual_effects(figure, 10501));
    EXPECT_EQ(0, has_active_effects(figure));
    EXPECT_EQ(0, figure->effect_count);
    EXPECT_EQ(0, state->effect_active);
    EXPECT_EQ(0.0, state->effect_phase);
    EXPECT_EQ(0, state->effect_running);
}

TEST_F(EffectTest, TimedShowRunsItsPhaseFromHalfToOne) {
    FigureObject *object = make();
    VisualEffect show = periodic(object, EFFECT_TIMED_SHOW, 200);
    ASSERT_EQ(1, add_visual_effect(figure, &show));
    // A timed show starts halfway, so its phase covers 0.5 to 1 over half a period.
    EXPECT_EQ(0.5, object->runtime->effect_phase);
    step_visual_effects(figure, 0);
    step_visual_effects(figure, 50);
    // 0.5 + 50 / 200 = 0.75.
    EXPECT_DOUBLE_EQ(0.75, object->runtime->effect_phase);
    // At t = 150, 150 ms have passed, which is more than half of 200. That step ends the effect;
    // later steps find an empty queue and report nothing.
    EXPECT_EQ(150, run(150, 2000));  // its first step past half the period ends it
    EXPECT_EQ(0, figure->effect_count);
}

TEST_F(EffectTest, PulseRunsCountPeriods) {
    FigureObject *object = make();
    VisualEffect pulse = periodic(object, EFFECT_PULSE, 200, 3);
    ASSERT_EQ(1, add_visual_effect(figure, &pulse));
    double ended_at = -1;
    int most_periods = 0;
    // The loop stops at the first tick after which no effect is left, and records that time
    // relative to the start at 1000.
    for (double t = 1000; t < 3000 && ended_at < 0; t += 33) {
        step_visual_effects(figure, t);
        double phase = object->runtime->effect_phase;
        // The phase of a pulse stays within one period's range at every tick, even when a tick
        // runs past the period's end.
        EXPECT_TRUE(phase >= 0.0 && phase <= 1.0) << phase;
        if (object->runtime->effect_periods_done > most_periods) most_periods = object->runtime->effect_periods_done;
        if (!has_active_effects(figure)) ended_at = t - 1000;
    }
    EXPECT_EQ(2, most_periods);  // the third period ends the pulse
    // With 33 ms ticks, a 200 ms period ends on its seventh tick, 231 ms after it started. Three
    // periods therefore end near 693 ms, not at 600.
    EXPECT_GT(ended_at, 600);
    EXPECT_LT(ended_at, 750);  // each period restarts at the tick that ends the last
    // Ending the pulse resets the object's period counter.
    EXPECT_EQ(0, object->runtime->effect_periods_done);
}

TEST_F(EffectTest, SecondPulseReplacesTheFirstButATimedHideJoinsIt) {
    FigureObject *object = make();
    FigureObject *other = make();
    VisualEffect first = periodic(object, EFFECT_PULSE, 200, 3);
    VisualEffect elsewhere = periodic(other, EFFECT_PULSE, 300, 2);
    ASSERT_EQ(1, add_visual_effect(figure, &first));
    ASSERT_EQ(1, add_visual_effect(figure, &elsewhere));
    // Ticks 0 to 297: the period that restarted at 231 is still running, so exactly one period is
    // done.
    run(0, 300);
    ASSERT_EQ(1, object->runtime->effect_periods_done);

    VisualEffect second = periodic(object, EFFECT_PULSE, 500, 1);
    // A pulse on an object that already has one replaces it. It does not add a second pulse for
    // that object.
    ASSERT_EQ(1, add_visual_effect(figure, &second));
    // The pulse on `other` is left untouched, so the count is still two.
    ASSERT_EQ(2, figure->effect_count);
    EXPECT_EQ(500, figure->effects[0].period);  // took the freed slot
    // fresh marks an entry that has not been stepped yet, so its next step only records the start.
    EXPECT_EQ(1, figure->effects[0].fresh);
    EXPECT_EQ(300, figure->effects[1].period);
    // The replacement starts the object's period count over.
    EXPECT_EQ(0, object->runtime->effect_periods_done);

    VisualEffect hide = periodic(object, EFFECT_TIMED_HIDE, 1000);
    // A timed hide on the same object is appended after the pulse instead of replacing it.
    ASSERT_EQ(1, add_visual_effect(figure, &hide));
    ASSERT_EQ(3, figure->effect_count);
    EXPECT_EQ(EFFECT_PULSE, figure->effects[0].type);
    EXPECT_EQ(EFFECT_TIMED_HIDE, figure->effects[2].type);
}

// A pulse shares its object's display values with the fades queued on the
// same object; a fade that starts or ends there must not make the pulse lose
// count of the periods it has run.
TEST_F(EffectTest, PulseKeepsItsCountWhileAFadeComesAndGoes) {
    // type and period describe the fade. fade_step is set only for the fade-in.
    struct Case {
        const char *name;
        int type;
        double period;
        int fade_step;
    } cases[] = {
        {"timed show", EFFECT_TIMED_SHOW, 200, 0},
        {"timed hide", EFFECT_TIMED_HIDE, 200, 0},
        {"fade-in", EFFECT_FADE_IN, 0, 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Effects are cleared between cases, but objects made in earlier cases stay in the figure.
        clear_visual_effects(figure);
        FigureObject *object = make();
        VisualEffect pulse = periodic(object, EFFECT_PULSE, 200, 3);
        ASSERT_EQ(1, add_visual_effect(figure, &pulse));
        double pulse_ended = -1, fade_ended = -1;
        for (double t = 0; t < 3000 && pulse_ended < 0; t += 33) {
            // 264 is eight 33 ms ticks, so the comparison is exact. The pulse finished its first
            // period at 231.
            if (t == 264) {  // one period run
                ASSERT_EQ(1, object->runtime->effect_periods_done);
                VisualEffect fade = periodic(object, c.type, c.period);
                fade.fade_step = c.fade_step;
                // The fade is added before the step at 264, so that step is its first.
                ASSERT_EQ(1, add_visual_effect(figure, &fade));
            }
            step_visual_effects(figure, t);
            int pulses = 0, fades = 0;
            for (int i = 0; i < figure->effect_count; ++i)
                ++(figure->effects[i].type == EFFECT_PULSE ? pulses : fades);
            // The first tick after the fade was added at which no fade is left.
            if (t > 264 && !fades && fade_ended < 0) fade_ended = t;
            // Once no pulse is left the loop ends, and this time is the pulse's end.
            if (!pulses) pulse_ended = t;
        }
        EXPECT_GT(fade_ended, 264);
        EXPECT_LT(fade_ended, pulse_ended);  // the fade ended while the pulse ran
        EXPECT_GT(pulse_ended, 600);
        // The pulse's three periods still end where they would without the fade (see
        // PulseRunsCountPeriods).
        EXPECT_LT(pulse_ended, 750);  // three periods, not more
    }
}

TEST_F(EffectTest, FadeInRisesInTwentyStepsOrOneSecond) {
    FigureObject *object = make();
    VisualEffect fade = {};
    // Neither period nor fade_step is set: a fade-in runs on its defaults.
    fade.type = EFFECT_FADE_IN;
    fade.object = object;
    ASSERT_EQ(1, add_visual_effect(figure, &fade));
    // The start step. Only the steps after it raise the opacity.
    step_visual_effects(figure, 0);
    for (int i = 0; i <= 20; ++i) {
        // Each 10 ms step moves the opacity up by 1/20. The first step after the start gives 0 and
        // the 21st gives 1.0.
        ASSERT_EQ(1, step_visual_effects(figure, 10.0 * (i + 1)));
        EXPECT_EQ(1, object->runtime->fade_active);
        EXPECT_DOUBLE_EQ(i / 20.0, object->runtime->fade_opacity);
    }
    // Once the opacity has reached 1, the next step ends the fade and resets the object's fade
    // values to zero.
    EXPECT_EQ(1, step_visual_effects(figure, 300));
    EXPECT_EQ(0, figure->effect_count);
    EXPECT_EQ(0, object->runtime->fade_active);
    EXPECT_EQ(0.0, object->runtime->fade_opacity);

    // A slow clock ends it after a second, wherever the opacity stands.
    ASSERT_EQ(1, add_visual_effect(figure, &fade));
    step_visual_effects(figure, 1000);
    step_visual_effects(figure, 1500);
    // Only one step has followed the start at 1000, so the opacity is still at its first value, 0.
    EXPECT_DOUBLE_EQ(0.0, object->runtime->fade_opacity);
    // More than a second has passed since the start, so the fade ends even though the opacity
    // never rose.
    step_visual_effects(figure, 2001);
    EXPECT_EQ(0, has_active_effects(figure));
}

TEST_F(EffectTest, EffectOnObjectWithoutRuntimeStateEndsAtOnce) {
    // Built without the spare bytes and without init_object_runtime, so the object has no runtime
    // state for the effect to write.
    FigureObject *bare = create_figure_object(figure->objects, KIND_POINT_FREE, sizeof(FigureObject), 0, nullptr);
    VisualEffect pulse = periodic(bare, EFFECT_PULSE, 100, 2);
    ASSERT_EQ(1, add_visual_effect(figure, &pulse));
    step_visual_effects(figure, 0);
    // The first step after the start finds no runtime state, ends the pulse and reports the
    // change.
    EXPECT_EQ(1, step_visual_effects(figure, 50));
    EXPECT_EQ(0, figure->effect_count);
}

TEST_F(EffectTest, GlideReachesItsTarget) {
    FigureObject *point = make();
    g_scene.points[point] = {0, 0};
    // 10 cm/s for 100 ms is 1 cm along the direction (3,4)/5, which gives (0.6, 0.8).
    VisualEffect effect = glide(point, 3, 4, 10);  // 10 cm/s toward a point 5 cm away
    ASSERT_EQ(1, add_visual_effect(figure, &effect));
    step_visual_effects(figure, 0);
    EXPECT_EQ(1, step_visual_effects(figure, 100));
    EXPECT_NEAR(0.6, g_scene.points[point].x, 1e-12);
    EXPECT_NEAR(0.8, g_scene.points[point].y, 1e-12);
    double ended = -1;
    // Five steps of 1 cm cover the 5 cm, so the glide ends on the step at 500.
    for (double t = 200; t <= 1000 && ended < 0; t += 100) {
        step_visual_effects(figure, t);
        if (!has_active_effects(figure)) ended = t;
    }
    EXPECT_EQ(500, ended);
    // The glide ends exactly on the target, with no rounding left over.
    EXPECT_EQ(3.0, g_scene.points[point].x);
    EXPECT_EQ(4.0, g_scene.points[point].y);
}

// Every case glides toward (1,1) at 10 cm/s, so each 100 ms step is 1 cm long.
TEST_F(EffectTest, GlideEndingCases) {
    struct Case {
        const char *name;
        bool is_text, readable, refuse;
        Point2D start;
        Point2D expected;  // where the object stands after one step
        bool ends;
    } cases[] = {
        {"within the snap distance", false, true, false, {0.95, 1}, {1, 1}, true},
        {"a text glides too", true, true, false, {1, -9}, {1, -8}, false},
        {"step longer than the distance", false, true, false, {1, 0}, {1, 1}, true},
        {"position unreadable", false, false, false, {0, 0}, {0, 0}, true},
        {"moves refused", false, true, true, {1, -9}, {1, -9}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is reset before make(), so the new object's table entry belongs to this case
        // only.
        g_scene = FakeScene();
        FigureObject *object = make();
        // The table that holds the start position decides whether the object glides as a point or
        // as a text. An unreadable case gets no entry in either table.
        if (c.readable) (c.is_text ? g_scene.texts : g_scene.points)[object] = c.start;
        g_scene.refuse_moves = c.refuse;
        VisualEffect effect = glide(object, 1, 1, 10);
        ASSERT_EQ(1, add_visual_effect(figure, &effect));
        step_visual_effects(figure, 0);
        // The step reports a change even when the glide ends because reading or moving failed.
        EXPECT_EQ(1, step_visual_effects(figure, 100));  // a 1 cm step
        EXPECT_EQ(c.ends ? 0 : 1, has_active_effects(figure));
        Point2D at = {0, 0};
        // Read only when an entry exists, because operator[] would insert a (0,0) entry for an
        // unknown object.
        if (c.readable) at = (c.is_text ? g_scene.texts : g_scene.points)[object];
        EXPECT_NEAR(c.expected.x, at.x, 1e-12);
        EXPECT_NEAR(c.expected.y, at.y, 1e-12);
        // Clears any glide still running, such as the text case, before the next case reuses the
        // figure.
        clear_visual_effects(figure);
    }
}

// A glide's step moves its object, and what watches the object may start
// effects then: the list may grow (and move) under the step, and a glide of
// the same object started then replaces the one stepping.
TEST_F(EffectTest, EffectsStartedByAGlidesStepOutliveIt) {
    FigureObject *point = make();
    FigureObject *others[3] = {make(), make(), make()};
    // 0.05 cm from the target, so the next step reaches it and ends the glide.
    g_scene.points[point] = {0.95, 1};  // the next step ends the glide
    VisualEffect first = glide(point, 1, 1, 10);
    ASSERT_EQ(1, add_visual_effect(figure, &first));
    step_visual_effects(figure, 0);
    // Runs on the first move the glide makes. Its three pulses grow the effect list, and its glide
    // on the same point replaces the glide being stepped.
    g_scene.after_point_move = [&] {
        for (FigureObject *other : others) {
            VisualEffect pulse = periodic(other, EFFECT_PULSE, 100, 2);
            ASSERT_EQ(1, add_visual_effect(figure, &pulse));
        }
        VisualEffect again = glide(point, 5, 1, 10);
        ASSERT_EQ(1, add_visual_effect(figure, &again));
    };
    step_visual_effects(figure, 100);
    int glides = 0, pulses = 0;
    // Inactive entries are skipped, since stopped entries can stay in the list until a later step
    // removes them.
    for (int i = 0; i < figure->effect_count; ++i) {
        const VisualEffect &effect = figure->effects[i];
        if (!effect.active) continue;
        glides += effect.type == EFFECT_GLIDE;
        pulses += effect.type == EFFECT_PULSE;
        if (effect.type == EFFECT_GLIDE) {
            // The only glide left is the new one, aimed at (5,1).
            EXPECT_EQ(5.0, effect.target_x);
        }
    }
    EXPECT_EQ(1, glides);
    EXPECT_EQ(3, pulses);
    // From (1,1), 4 cm at 10 cm/s takes 400 ms, well within 200 to 2000.
    run(200, 2000, 100);
    EXPECT_EQ(5.0, g_scene.points[point].x);
    EXPECT_EQ(1.0, g_scene.points[point].y);
}

TEST_F(EffectTest, GlideTargetFollowsItsReference) {
    FigureObject *point = make();
    FigureObject *box = make(KIND_CONTAINER);
    g_scene.points[point] = {10, 10};
    g_scene.containers[box] = {2, 3};
    // The target (1,1) is measured from the box at (2,3), which gives (3,4). At 1000 cm/s one 33
    // ms step covers 33 cm, more than the distance.
    VisualEffect effect = glide(point, 1, 1, 1000, box);
    ASSERT_EQ(1, add_visual_effect(figure, &effect));
    run(0, 100);
    EXPECT_EQ(3.0, g_scene.points[point].x);
    EXPECT_EQ(4.0, g_scene.points[point].y);
}

TEST_F(EffectTest, RemovingAnObjectStopsItsEffectsAndThoseItAnchors) {
    FigureObject *a = make();
    FigureObject *b = make();
    FigureObject *c = make();
    g_scene.points[a] = {0, 0};
    VisualEffect pulse_a = periodic(a, EFFECT_PULSE, 100, 5);
    // The glide moves a, but its target is anchored at b.
    VisualEffect glide_to_b = glide(a, 9, 9, 1, b);
    VisualEffect pulse_c = periodic(c, EFFECT_PULSE, 100, 5);
    add_visual_effect(figure, &pulse_a);
    add_visual_effect(figure, &glide_to_b);
    add_visual_effect(figure, &pulse_c);
    // Steps at 0 and 33 start all three effects.
    run(0, 50);
    ASSERT_EQ(1, a->runtime->effect_active);

    // Removing b's effects stops the glide that b anchors, even though b is not its object. The
    // result is 1 because something was stopped.
    EXPECT_EQ(1, remove_object_effects(figure, b));
    EXPECT_EQ(0, figure->effects[1].active);
    EXPECT_EQ(0, a->runtime->effect_active);  // stopping clears the object's display values
    // Nothing left refers to b, so the second call returns 0.
    EXPECT_EQ(0, remove_object_effects(figure, b));
    // The pulses on a and c still run.
    EXPECT_EQ(1, has_active_effects(figure));

    // The stopped entry is removed during the next step, and the remaining entries keep their
    // order.
    step_visual_effects(figure, 60);  // the stopped entry goes; the others keep their order
    ASSERT_EQ(2, figure->effect_count);
    EXPECT_EQ(a, figure->effects[0].object);
    EXPECT_EQ(c, figure->effects[1].object);

    // Deleting the object through the figure stops its effects as well.
    EXPECT_EQ(1, release_deleted_object(c, figure));
    EXPECT_EQ(0, figure->effects[1].active);
    // Clearing frees the list itself, leaving effects null.
    EXPECT_EQ(1, clear_visual_effects(figure));
    EXPECT_EQ(nullptr, figure->effects);
}

TEST_F(EffectTest, FailedAllocationLeavesTheQueueAsItWas) {
    FigureObject *object = make();
    VisualEffect pulse = periodic(object, EFFECT_PULSE, 100, 2);
    ASSERT_EQ(1, add_visual_effect(figure, &pulse));
    VisualEffect fade = {};
    fade.type = EFFECT_FADE_IN;
    fade.object = object;
    // A countdown of 0 makes the next allocation fail. -1 turns failures off again.
    set_allocation_failure_countdown(0);
    // A fade-in on the object is not a replacement and needs a new slot, so it is refused and
    // nothing is changed.
    EXPECT_EQ(0, add_visual_effect(figure, &fade));
    // Replacing needs no memory.
    EXPECT_EQ(1, add_visual_effect(figure, &pulse));
    set_allocation_failure_countdown(-1);
    ASSERT_EQ(1, figure->effect_count);
    EXPECT_EQ(EFFECT_PULSE, figure->effects[0].type);
}

}  // namespace
