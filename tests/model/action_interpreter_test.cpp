// The object action interpreter: argument texts, the nineteen commands, the
// choose tools' preselection and argument lists, tokens emptied from inside
// an evaluation and deeply chained actions.
#include "core/model/action_interpreter.h"

#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/graph/kind_rows.h"
#include "support/kind_overrides.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/text_editing.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/containers.h"
#include "core/objects/number_objects.h"
#include "core/objects/sliders.h"
#include "core/objects/text_payloads.h"
#include "core/document/view_text.h"
#include "core/geometry/point_objects.h"
#include "tests/support/object_fixtures.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Holds the result of one parse_action_arguments call, copied into owned vectors so that each case
// compares with plain equality after the parser's arrays have been freed.
struct Parsed {
    // The parser's return value: 1 when the text is accepted and 0 when it is rejected, as the
    // cases below expect.
    int ok;
    std::vector<int> ids;
    std::vector<std::string> values;   // "<none>" for an absent value
};

Parsed parse(const char *text) {
    Parsed parsed;
    // Starting both counts at -1 makes the copy loops run zero times when the parser leaves a
    // count untouched.
    int id_count = -1, value_count = -1;
    int *ids = nullptr;
    char **values = nullptr;
    parsed.ok = parse_action_arguments(text, &id_count, &ids, &value_count, &values);
    for (int i = 0; i < id_count; ++i) parsed.ids.push_back(ids[i]);
    for (int i = 0; i < value_count; ++i) parsed.values.push_back(values[i] ? values[i] : "<none>");
    // The vectors already own copies of the strings, so freeing the parser's blocks here leaves
    // the returned Parsed intact.
    free_action_arguments(&id_count, &ids, &value_count, &values);
    return parsed;
}

TEST(ActionArguments, ParsesItemsReferencesAndValues) {
    struct Case {
        const char *text;
        int ok;
        std::vector<int> ids;
        std::vector<std::string> values;
    };
    // Cases are grouped by kind: reference lists, quoting and escapes, empty and trailing slots, a
    // `$` that is text, ids out of range (each becomes 0), and texts that are rejected whole.
    const Case cases[] = {
        {"$12,$15", 1, {12, 15}, {}},
        {"$3,\"a,b\"", 1, {3}, {"a,b"}},
        {"\"say \\\"hi\\\"\"", 1, {}, {"say \"hi\""}},
        {"\"x\\\\y\"", 1, {}, {"x\\y"}},
        {"", 1, {}, {}},
        {"a,", 1, {}, {"a"}},
        {",,", 1, {}, {"<none>", "<none>"}},
        {"\"\"", 1, {}, {"<none>"}},
        {"a\\", 1, {}, {"a\\"}},
        {"a\\,b", 1, {}, {"a,b"}},
        {"$ 7,$+4", 1, {7, 4}, {}},
        // Quoted `$` is text: a value, never a reference.
        {"$4,\"costs $5\"", 1, {4}, {"costs $5"}},
        {"$4,\"$ each\"", 1, {4}, {"$ each"}},
        {"\"a$b\"", 1, {}, {"a$b"}},
        {"\\$5", 1, {}, {"$5"}},
        // Ids outside 1..INT_MAX name no object.
        {"$-3,$0,$99999999999", 1, {0, 0, 0}, {}},
        // A reference without an integer rejects the whole text.
        {"a$b", 0, {}, {}},
        {"$1,$", 0, {}, {}},
        {"$x,\"v\"", 0, {}, {}},
    };
    // SCOPED_TRACE names the text, so a failure shows which case broke.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Parsed parsed = parse(c.text);
        EXPECT_EQ(parsed.ok, c.ok);
        EXPECT_EQ(parsed.ids, c.ids);
        EXPECT_EQ(parsed.values, c.values);
    }
    // With a null value-count pointer the call is expected to fail, and the id count, preset to 5,
    // is expected to come back as 0.
    int count = 5;
    int *ids = nullptr;
    char **values = nullptr;
    EXPECT_EQ(parse_action_arguments("$1", &count, &ids, nullptr, &values), 0);
    EXPECT_EQ(count, 0);
    // A null text is expected to be accepted as an empty list, even with the same int passed as
    // both counts.
    EXPECT_EQ(parse_action_arguments(nullptr, &count, &ids, &count, &values), 1);
}

// A figure whose notices are counted.
struct Notices {
    // The counters are bumped by the three notice callbacks and reset by tests before the command
    // they measure.
    int deleted = 0, moved = 0, states = 0;
};
// The callbacks receive only a Figure*, so they reach the counters through this global; SetUp
// points it at the fixture's member and TearDown clears it.
Notices *g_notices = nullptr;
// Each callback increments its own counter and returns the new count.
int count_deleted(Figure *) { return ++g_notices->deleted; }
int count_moved(Figure *) { return ++g_notices->moved; }
int count_states(Figure *) { return ++g_notices->states; }

// The fixture builds a fresh figure with counting notice callbacks, plus helpers that create
// objects with fixed ids and run commands as an onClick script.
struct ActionFigure : ::testing::Test {
    Figure *figure = nullptr;
    Notices notices;
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(figure, nullptr);
        // Set before any command runs, so the callbacks always have somewhere to count.
        g_notices = &notices;
        figure->callbacks.notices.objects_deleted = count_deleted;
        figure->callbacks.notices.objects_moved = count_moved;
        figure->callbacks.notices.states_changed = count_states;
    }
    void TearDown() override {
        // play_kind installs overrides that point at KindRow locals of a test; clearing every kind
        // from 1 to OBJECT_KIND_COUNT keeps later tests from using those rows after they are gone.
        for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) set_kind_row_override(kind, nullptr);
        free_figure(&figure);
        g_notices = nullptr;
    }
    // The id is assigned before init_object_runtime, so the object can be found as "$id" by the
    // commands under test.
    FigureObject *with_id(FigureObject *object, int id) {
        object->id = id;
        init_object_runtime(object, figure);
        return object;
    }
    FigureObject *point(int id, double x, double y) { return with_id(make_test_point(figure->objects, x, y), id); }
    // Numbers default to the defined state with the length/time unit class; the NumberValue is
    // then adjusted by each test.
    FigureObject *number(int id, double value, int state = NUMBER_DEFINED) {
        return with_id(make_test_number(figure->objects, value, UNIT_CLASS_LENGTH_TIME, state), id);
    }
    // Creates a free text with a TextData payload, then sets its markup through
    // change_text_content.
    FigureObject *free_text(int id, const char *markup) {
        FigureObject *text = with_id(make_test_object(figure->objects, KIND_TEXT_FREE, {}, sizeof(TextData)), id);
        change_text_content(text, markup);
        return text;
    }
    // Every command is expected to run (return 1); the known flag it writes back is returned, e.g.
    // 0 for open_url below.
    int run(const char *command, const char *arguments) {
        int known = -1;
        EXPECT_EQ(execute_object_action(command, arguments, figure, "onClick", &known), 1);
        return known;
    }
    // Counts the effects of one type on one object; period and count receive the values of the
    // last match.
    int effect_count(int type, FigureObject *object, double *period = nullptr, int *count = nullptr) {
        int n = 0;
        for (int i = 0; i < figure->effect_count; ++i)
            if (figure->effects[i].type == type && figure->effects[i].object == object) {
                ++n;
                if (period) *period = figure->effects[i].period;
                if (count) *count = figure->effects[i].period_count;
            }
        return n;
    }
};

TEST_F(ActionFigure, VisibilityCommandsHideShowAndFade) {
    struct Case {
        const char *command;
        const char *arguments;
        int hidden_before;
        int hidden_after;
        // A fade_type of 0 means no effect may remain after the command.
        int fade_type;        // 0 none
        double fade_period;
    };
    // A fade argument n gives a period of 2n (500 gives 1000, 250 gives 500, 10 gives 20); 0, a
    // non-number, a value too large for an int, a change that does nothing, and a missing object
    // give no fade.
    const Case cases[] = {
        {"hide_objects", "$7", 0, 1, 0, 0},
        {"hide_objects", "$7,500", 0, 1, EFFECT_TIMED_HIDE, 1000},
        {"hide_objects", "$7,0", 0, 1, 0, 0},
        {"hide_objects", "$7,\"soon\"", 0, 1, 0, 0},
        {"hide_objects", "$7,500", 1, 1, 0, 0},
        {"show_objects", "$7,250", 1, 0, EFFECT_TIMED_SHOW, 500},
        {"toggle_objects_visibility", "$7", 1, 0, 0, 0},
        {"toggle_objects_visibility", "$7,10", 0, 1, EFFECT_TIMED_HIDE, 20},
        // A fade near INT_MAX is capped instead of overflowing 2·n.
        {"hide_objects", "$7,2147483647", 0, 1, EFFECT_TIMED_HIDE, 2.0 * (INT_MAX / 2)},
        {"hide_objects", "$7,99999999999999", 0, 1, 0, 0},
        {"hide_objects", "$8,500", 0, 0, 0, 0},   // no such object
    };
    // The single point with id 7 is reused by every case; its hidden state is reset before each
    // one.
    FigureObject *p = point(7, 1, 2);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + "(" + c.arguments + ")");
        // Effects are cleared per case so that effect_count and effect_count == 0 see only this
        // command's effects.
        clear_visual_effects(figure);
        set_object_hidden(figure, p, c.hidden_before);
        notices = Notices();
        EXPECT_EQ(run(c.command, c.arguments), 1);
        EXPECT_EQ(is_object_hidden(figure, p) ? 1 : 0, c.hidden_after);
        // A states notice is expected only when visibility really changes, so hiding an object
        // that is already hidden sends none.
        EXPECT_EQ(notices.states, c.hidden_before != c.hidden_after ? 1 : 0);
        double period = 0;
        if (c.fade_type) {
            EXPECT_EQ(effect_count(c.fade_type, p, &period), 1);
            EXPECT_DOUBLE_EQ(period, c.fade_period);
        } else {
            EXPECT_EQ(figure->effect_count, 0);
        }
    }
}

// A visibility change ends the fade of the change before it: a fade-in left
// running draws the object just hidden appearing, a fade-out the object just
// shown vanishing, until it runs out. A pulse goes on.
TEST_F(ActionFigure, AVisibilityChangeEndsTheFadeBeforeIt) {
    struct Case {
        const char *first;
        const char *then;
        int hidden;
        int shows, hides;   // fades running afterwards
    };
    const Case cases[] = {
        {"show_objects", "hide_objects", 1, 0, 0},
        {"hide_objects", "show_objects", 0, 0, 0},
        {"show_objects", "toggle_objects_visibility", 1, 0, 0},
        {"hide_objects", "toggle_objects_visibility", 0, 0, 0},
    };
    FigureObject *p = point(7, 1, 2);
    for (const Case &c : cases) {
        // Each pair runs twice: once with the second command bare, and once with a fade of 300 on
        // it.
        for (const char *fade : {"", ",300"}) {
            const std::string then = std::string(c.then) + "($7" + fade + ")";
            SCOPED_TRACE(std::string(c.first) + "($7,2000) then " + then);
            clear_visual_effects(figure);
            // The starting state is chosen so the first command really changes visibility:
            // show_objects starts from hidden, hide_objects from shown.
            set_object_hidden(figure, p, std::string(c.first) == "show_objects" ? 1 : 0);
            // The pulse is started first so the test can check that neither visibility change
            // stops it.
            run("pulse_objects", "$7,100,50");
            run(c.first, "$7,2000");
            run(c.then, (std::string("$7") + fade).c_str());
            EXPECT_EQ(c.hidden, is_object_hidden(figure, p) ? 1 : 0);
            const int faded = *fade ? 1 : 0;
            // Only the second command's own fade may remain: for hide_objects then show_objects
            // with ",300" the object ends shown, so exactly one timed show is expected and no
            // timed hide.
            EXPECT_EQ(c.shows + (faded && !c.hidden), effect_count(EFFECT_TIMED_SHOW, p));
            EXPECT_EQ(c.hides + (faded && c.hidden), effect_count(EFFECT_TIMED_HIDE, p));
            EXPECT_EQ(1, effect_count(EFFECT_PULSE, p));
        }
    }
}

// unpulse_objects stops a pulse however soon after it started: in the same
// script, before the clock has stepped it, or while it runs. A glide alone is
// no pulse and goes on.
TEST_F(ActionFigure, UnpulseStopsAPulseAtOnce) {
    struct Case {
        const char *name;
        // The number of clock steps run between pulse_objects and unpulse_objects, from 0 (same
        // script) up to 4.
        int steps_before;   // clock steps between the pulse and the unpulse
        int stopped;
    } cases[] = {
        {"same script", 0, 1},
        {"after one step", 1, 1},
        {"while it runs", 4, 1},
    };
    FigureObject *p = point(7, 1, 2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_visual_effects(figure);
        run("pulse_objects", "$7,200,5");
        // Steps are 33 apart from time 1000; the later steps start at 2000, so time never runs
        // backwards between the two loops.
        for (int i = 0; i < c.steps_before; ++i) step_visual_effects(figure, 1000 + 33 * i);
        run("unpulse_objects", "$7");
        // Ten more steps check that the stopped pulse does not come back and that effect_active
        // stays cleared.
        for (int i = 0; i < 10; ++i) step_visual_effects(figure, 2000 + 33 * i);
        EXPECT_EQ(0, effect_count(EFFECT_PULSE, p));
        EXPECT_EQ(0, p->runtime->effect_active);
    }
    clear_visual_effects(figure);
    VisualEffect glide = {};
    glide.type = EFFECT_GLIDE;
    glide.object = p;
    glide.target_x = 100;
    glide.speed = 1;
    // The glide is added straight to the effect list, so no pulse is involved; unpulse_objects
    // must leave it in place.
    ASSERT_EQ(1, add_visual_effect(figure, &glide));
    run("unpulse_objects", "$7");
    EXPECT_EQ(1, effect_count(EFFECT_GLIDE, p));
}

// A token refused by a container glides back to its place relative to the
// container it came from. Unpulsing the container, or the token, stops their
// pulses; the glide goes on, or the token would stay where it was refused.
TEST_F(ActionFigure, UnpulseLeavesGlidesGoing) {
    FigureObject *box = point(7, 0, 0);
    FigureObject *token = point(8, 50, 50);
    for (const char *unpulsed : {"$7", "$8"}) {
        SCOPED_TRACE(unpulsed);
        clear_visual_effects(figure);
        // One command pulses both the container and the token, with a period of 200 and a count of
        // 5.
        run("pulse_objects", "$7,$8,200,5");
        // The glide aims at (1, 2) relative to the box, which is where the token's position must
        // end up.
        VisualEffect back = {};
        back.type = EFFECT_GLIDE;
        back.object = token;
        back.reference = box;
        back.target_x = 1;
        back.target_y = 2;
        back.speed = 13;
        ASSERT_EQ(1, add_visual_effect(figure, &back));
        // Three clock steps make both pulses active before one of them is stopped.
        for (int i = 0; i < 3; ++i) step_visual_effects(figure, 1000 + 33 * i);
        ASSERT_EQ(1, box->runtime->effect_active);
        ASSERT_EQ(1, token->runtime->effect_active);
        run("unpulse_objects", unpulsed);
        // Decides which object's pulse must be gone: the box for "$7", otherwise the token.
        const bool box_stopped = std::string(unpulsed) == "$7";
        EXPECT_EQ(box_stopped ? 0 : 1, effect_count(EFFECT_PULSE, box));
        EXPECT_EQ(box_stopped ? 1 : 0, effect_count(EFFECT_PULSE, token));
        EXPECT_EQ(1, effect_count(EFFECT_GLIDE, token));
        // The loop steps until the glide is gone, capped at 300 steps so that a glide that never
        // ends fails the test instead of hanging it.
        for (int i = 0; i < 300 && effect_count(EFFECT_GLIDE, token); ++i) step_visual_effects(figure, 1100 + 33 * i);
        Point2D at;
        ASSERT_TRUE(query_point_position(token, &at));
        EXPECT_DOUBLE_EQ(1, at.x);
        EXPECT_DOUBLE_EQ(2, at.y);
        // The token is put back at its refused place so that the second iteration starts from the
        // same state as the first.
        const Point2D refused = {50, 50};
        change_point_position(token, &refused);
    }
}

TEST_F(ActionFigure, CommandsHonourTheirValueGroups) {
    FigureObject *p = point(5, 0, 0);
    FigureObject *q = point(6, 0, 0);
    struct Case {
        const char *command;
        const char *arguments;
        int pulses;
        double period;
        int count;
        int move_locked;
    };
    // A pulse needs a value: "$5" alone gives none, a non-numeric period falls back to 1000 with a
    // count of 1, and a NaN count falls back to 1. lock_objects ignores its values, and
    // animate_objects leaves the point unanimated.
    const Case cases[] = {
        {"pulse_objects", "$5", 0, 0, 0, 0},
        {"pulse_objects", "$5,\"x\"", 1, 1000, 1, 0},
        {"pulse_objects", "$5,200,4", 1, 200, 4, 0},
        {"pulse_objects", "$5,200,nan", 1, 200, 1, 0},
        {"lock_objects", "$5,\"ignored\"", 0, 0, 0, 1},
        {"unlock_objects", "$5", 0, 0, 0, 0},
        {"animate_objects", "$5,1", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + "(" + c.arguments + ")");
        clear_visual_effects(figure);
        EXPECT_EQ(run(c.command, c.arguments), 1);
        double period = 0;
        int count = 0;
        EXPECT_EQ(effect_count(EFFECT_PULSE, p, &period, &count), c.pulses);
        if (c.pulses) {
            EXPECT_DOUBLE_EQ(period, c.period);
            EXPECT_EQ(count, c.count);
        }
        EXPECT_EQ(is_object_move_locked(figure, p) ? 1 : 0, c.move_locked);
        EXPECT_FALSE(is_object_animated(figure, p));
    }
    // open_url runs but reports the command as not known.
    EXPECT_EQ(run("open_url", "$5"), 0);

    // locate_objects pairs references with values; a mismatch runs nothing.
    notices = Notices();
    // None of these three calls may move anything: the reference and value counts differ, the
    // single value lacks a second coordinate, or a coordinate is NaN.
    run("locate_objects", "$5,$6,\"1,2\"");
    run("locate_objects", "$5,\"3\"");
    run("locate_objects", "$5,\"nan,2\"");
    EXPECT_EQ(notices.moved, 0);
    // Two references paired with two "x,y" values move both points, and one moved notice is sent
    // for the whole command.
    run("locate_objects", "$5,$6,\"1.5,-2\",\"3,4\"");
    Point2D at;
    ASSERT_TRUE(query_point_position(p, &at));
    EXPECT_DOUBLE_EQ(at.x, 1.5);
    EXPECT_DOUBLE_EQ(at.y, -2);
    ASSERT_TRUE(query_point_position(q, &at));
    EXPECT_DOUBLE_EQ(at.x, 3);
    EXPECT_EQ(notices.moved, 1);
}

// Each box-like kind that locate_objects moves stays where it was put once
// it is evaluated again: a text button's box follows its label, which must
// move with it.
TEST_F(ActionFigure, LocatedBoxesStayWhereTheyWerePut) {
    struct Case {
        int kind;
        size_t payload;
    } cases[] = {
        {KIND_BUTTON_TEXT, sizeof(ButtonData)},
        {KIND_BUTTON_ICON, sizeof(ButtonData)},
        {KIND_SLIDER, sizeof(SliderData)},
    };
    int id = 70;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        FigureObject *box = with_id(make_test_object(figure->objects, c.kind, {}, c.payload), ++id);
        // A slider payload is initialised before its first evaluation.
        if (c.kind == KIND_SLIDER) init_slider_data(box);
        // The box is evaluated before it is moved, so it has computed a place, and again
        // afterwards, so the recomputed place must keep the one the command set.
        ASSERT_EQ(1, evaluate_object(box));
        // The id counter is pre-incremented from 70, so the first case builds "$71,\"3,-4\"".
        const std::string arguments = "$" + std::to_string(id) + ",\"3,-4\"";
        run("locate_objects", arguments.c_str());
        ASSERT_EQ(1, evaluate_object(box));
        Point2D at = {0, 0};
        if (c.kind == KIND_SLIDER) {
            ASSERT_EQ(1, read_slider_position(box, &at));
        } else {
            ASSERT_EQ(1, query_button_position(box, &at));
        }
        EXPECT_DOUBLE_EQ(3, at.x);
        EXPECT_DOUBLE_EQ(-4, at.y);
    }
}

TEST_F(ActionFigure, NumbersTakeValuesUnitsAndSteps) {
    FigureObject *n = number(3, 10);
    FigureObject *bad = number(4, 0, NUMBER_INDETERMINATE);
    FigureObject *text = free_text(9, "old");
    NumberValue *value = get_number_data(n);
    // cm_power is set to 2 so that the first case shows valuate_objects resetting it to 0.
    value->cm_power = 2;
    struct Case {
        const char *command;
        const char *arguments;
        double value;
        int unit_class;
        int cm_power;
    };
    // The cases run in order on the same number, each starting from the previous value: 45, 45,
    // then 46, back to 45, and so on. The indeterminate number in "$3,$4" is expected to stay
    // untouched.
    const Case cases[] = {
        {"valuate_objects", "$3,\"45,deg\"", 45, UNIT_CLASS_DEGREE, 0},
        {"valuate_objects", "$3,\"45\"", 45, UNIT_CLASS_LENGTH_TIME, 0},
        {"increment_objects", "$3", 46, UNIT_CLASS_LENGTH_TIME, 0},
        {"decrement_objects", "$3,$4", 45, UNIT_CLASS_LENGTH_TIME, 0},
        {"increment_objects", "$3,1", 45, UNIT_CLASS_LENGTH_TIME, 0},   // values refused
        // Non-finite and out-of-range reals are refused: the number keeps its value.
        {"valuate_objects", "$3,\"nan\"", 45, UNIT_CLASS_LENGTH_TIME, 0},
        {"valuate_objects", "$3,\"inf\"", 45, UNIT_CLASS_LENGTH_TIME, 0},
        {"valuate_objects", "$3,\"1e999\"", 45, UNIT_CLASS_LENGTH_TIME, 0},
        {"valuate_objects", "$3,\"-2.5,cm[1]\"", -2.5, UNIT_CLASS_LENGTH_TIME, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + "(" + c.arguments + ")");
        run(c.command, c.arguments);
        NumberValue now;
        ASSERT_TRUE(query_number_record(n, &now));
        EXPECT_EQ(now.state, NUMBER_DEFINED);
        EXPECT_DOUBLE_EQ(now.value, c.value);
        EXPECT_EQ(now.unit_class, c.unit_class);
        EXPECT_EQ(now.cm_power, c.cm_power);
    }
    // decrement_objects passed over the indeterminate number without defining it.
    EXPECT_EQ(get_number_data(bad)->state, NUMBER_INDETERMINATE);

    // A value holding `$` reaches the text whole.
    run("valuate_objects", "$9,\"costs $5\"");
    EXPECT_STREQ(get_text_data(text)->markup, "costs $5");
    run("valuate_objects", "$9,\"$ each\"");
    EXPECT_STREQ(get_text_data(text)->markup, "$ each");
}

TEST_F(ActionFigure, ChooseToolsPreselectAndBuildArgumentLists) {
    FigureObject *p = point(5, 1, 2);
    FigureObject *n = number(6, 45);
    get_number_data(n)->unit_class = UNIT_CLASS_DEGREE;
    FigureObject *t = free_text(8, "a,\"b\"\\$");
    struct Case {
        int tool;
        const char *preselect;
        const char *expected;   // none: nothing chosen
    };
    // With these tools, 4 keeps only references; 9 adds each object's position as an "x,y" value;
    // 10 drops the point and adds the number's "45,deg" and the text's escaped markup; 11 keeps
    // only the number; 13 and an empty preselection choose nothing.
    const Case cases[] = {
        {4, "$5,$6,\"x\"", "$5,$6"},
        {9, "$5", "$5,\"1,2\""},
        {9, "$5,$8", "$5,$8,\"1,2\",\"0,0\""},
        {10, "$5,$6,$8", "$6,$8,\"45,deg\",\"a,\\\"b\\\"\\\\$\""},
        {11, "$5,$6", "$6"},
        {13, "$5,$6", nullptr},
        {4, "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preselect);
        figure->current_tool = c.tool;
        // Preselection and list building are expected to succeed even when nothing ends up chosen;
        // the null text is what signals that case.
        ASSERT_EQ(preselect_action_arguments(c.preselect, figure), 1);
        char *text = nullptr;
        ASSERT_EQ(build_action_argument_list(&text, figure), 1);
        if (c.expected) {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.expected);
        } else {
            EXPECT_EQ(text, nullptr);
        }
        release_block(text);
    }
    // After the loop the point does not keep the STATE_CHOSEN flag from its preselections.
    EXPECT_EQ(p->flags & STATE_CHOSEN, 0u);

    // The built list parses back to the same values, `$`, `,`, `"` and `\` kept.
    figure->current_tool = TOOL_VALUABLE_CHOOSE;
    preselect_action_arguments("$8", figure);
    char *text = nullptr;
    ASSERT_EQ(build_action_argument_list(&text, figure), 1);
    Parsed parsed = parse(text);
    release_block(text);
    EXPECT_EQ(parsed.ids, std::vector<int>{8});
    // Parsing the built list must give back the text's exact markup, including its quote,
    // backslash and `$`.
    EXPECT_EQ(parsed.values, std::vector<std::string>{get_text_data(t)->markup});

    // Only a backslash and a double quote are escaped: the action editor
    // reads no other escape, and would lose the whole event.
    FigureObject *closing = free_text(12, "x]]>y");
    ASSERT_NE(closing, nullptr);
    preselect_action_arguments("$12", figure);
    ASSERT_EQ(build_action_argument_list(&text, figure), 1);
    ASSERT_NE(text, nullptr);
    // Only the markup is wrapped in quotes; its ']', ']' and '>' characters come through
    // unescaped.
    EXPECT_STREQ(text, "$12,\"x]]>y\"");
    parsed = parse(text);
    release_block(text);
    EXPECT_EQ(parsed.values, std::vector<std::string>{"x]]>y"});
}

// 3000 rounds each take one of six seed texts, apply 1 to 4 random single-character edits drawn
// from the syntax characters, parse the result and run it; the only demand is that every run
// returns 1 without crashing.
TEST_F(ActionFigure, MutatedActionTextsRunClean) {
    for (int i = 1; i <= 4; ++i) point(i, i, i);
    number(5, 1);
    free_text(6, "t");
    const char *seeds[] = {"$1,$2,\"1,2\",\"3,4\"", "$5,\"45,deg\"", "$6,\"a\\\"b\\\\c$\"", "$1,200,4",
                           "$1,$2,$3", "\"\",,\\"};
    const char *commands[] = {"hide_objects", "locate_objects", "valuate_objects", "pulse_objects",
                              "increment_objects", "toggle_objects_visibility"};
    // sizeof alphabet - 1 leaves out the terminating NUL, so it is never inserted into a text.
    const char alphabet[] = "$,\"\\0123456789-+. eEnaif";
    // A fixed seed makes every run of the test produce the same texts.
    std::mt19937 random(20261212);
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[round % 6];
        int edits = 1 + (int)(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // at ranges over 0..size, so an insert can append at the end; an erase or replacement
            // at size is skipped.
            size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            switch (random() % 3) {
            case 0: text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]); break;
            case 1: if (at < text.size()) text.erase(at, 1); break;
            default: if (at < text.size()) text[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
            }
        }
        Parsed parsed = parse(text.c_str());
        (void)parsed;
        int known = 0;
        // round % 6 pairs each seed with the command at the same index.
        ASSERT_EQ(execute_object_action(commands[round % 6], text.c_str(), figure, "onClick", &known), 1);
    }
}

// Actions played through their kind row: the script of an action object is
// run once, the first time it is evaluated.
int g_deepest_nesting = 0;
// Replaces an action's evaluation: it records the deepest action nesting seen, then runs the
// stored command once, with the table's reason as the command and its text as the arguments.
int run_action_once(FigureObject *action) {
    ActionTable *table = get_action_data(action);
    // The action's list is owned by the figure, so two owner steps reach the Figure whose nesting
    // depth is being measured.
    Figure *figure = action->owner->owner;
    if (figure->action_nesting > g_deepest_nesting) g_deepest_nesting = figure->action_nesting;
    // reentry_count works as a "has run" flag: later evaluations return success without running
    // the script again.
    if (table->reentry_count) return 1;
    // The flag is set before the script runs, so an evaluation triggered from inside the script
    // does not start it a second time.
    table->reentry_count = 1;
    int known = 0;
    execute_object_action(table->reason, table->text, figure, "onChange", &known);
    return 1;
}
// Reports success without computing anything, so the watched number counts as evaluated.
int evaluate_defined(FigureObject *) { return 1; }

// Copies the kind's current row into caller storage, swaps in the evaluate function and installs
// the copy as an override; the caller's row must outlive the override, which TearDown clears.
void play_kind(int kind, EvaluateFunction evaluate, KindRow *row) {
    *row = *get_kind_row(kind);
    row->evaluate = evaluate;
    set_kind_row_override(kind, row);
}

FigureObject *make_action(ObjectList *list, FigureObject *watched, const char *command, const char *arguments) {
    // The action depends on the watched object, so evaluating that object leads to the action's
    // own evaluation.
    FigureObject *action = make_test_object(list, KIND_ACTION, {watched}, sizeof(ActionTable));
    ActionTable *table = get_action_data(action);
    // The command and its arguments are duplicated into the table rather than pointing at the
    // caller's strings.
    table->reason = duplicate_text(command);
    table->text = duplicate_text(arguments);
    return action;
}

TEST_F(ActionFigure, TokensEmptiedInsideAnEvaluationGoAtTheClockStep) {
    KindRow action_row, number_row;
    play_kind(KIND_ACTION, run_action_once, &action_row);
    play_kind(KIND_NUMBER_BUILT, evaluate_defined, &number_row);
    FigureObject *container = with_id(make_test_object(figure->objects, KIND_CONTAINER, {}, sizeof(ContainerData)), 50);
    FigureObject *t1 = point(51, 0, 0);
    FigureObject *t2 = point(52, 1, 0);
    ContainerData *data = get_container_data(container);
    // The container's member array and both owner links are set by hand, without
    // add_container_member.
    data->members = static_cast<FigureObject **>(alloc_zeroed_block(2 * sizeof(FigureObject *)));
    data->members[0] = t1;
    data->members[1] = t2;
    data->member_count = 2;
    t1->owner_container = container;
    t2->owner_container = container;
    // The watched number and its action depend on a token: deleting the
    // tokens at once would free both while they run.
    FigureObject *measure = with_id(make_test_object(figure->objects, KIND_NUMBER_BUILT, {t1}), 53);
    FigureObject *action = with_id(make_action(figure->objects, measure, "delete_container_tokens", "$50"), 54);
    (void)action;

    // Evaluating the number runs the action, so delete_container_tokens executes inside an
    // evaluation; all four objects must still exist afterwards, with no deleted notice yet.
    ASSERT_EQ(evaluate_object(measure), 1);
    for (int id : {51, 52, 53, 54}) EXPECT_NE(find_object_by_id(figure->objects, id), nullptr) << id;
    EXPECT_EQ(notices.deleted, 0);

    // At the next clock step both tokens go, along with the number and the action that depend on
    // t1. The container stays with no members, and one deleted notice covers the whole batch.
    advance_figure_timers(33, figure);
    for (int id : {51, 52, 53, 54}) EXPECT_EQ(find_object_by_id(figure->objects, id), nullptr) << id;
    EXPECT_NE(find_object_by_id(figure->objects, 50), nullptr);
    EXPECT_EQ(get_container_data(container)->member_count, 0);
    EXPECT_EQ(notices.deleted, 1);

    // Outside an evaluation the tokens go at once.
    FigureObject *t3 = point(55, 0, 0);
    // The container data is fetched again before a new one-slot member array is attached for the
    // second part.
    data = get_container_data(container);
    data->members = static_cast<FigureObject **>(alloc_zeroed_block(sizeof(FigureObject *)));
    data->members[0] = t3;
    data->member_count = 1;
    t3->owner_container = container;
    // Run directly rather than from an evaluation, the deletion happens within the command, giving
    // the second deleted notice.
    run("delete_container_tokens", "$50");
    EXPECT_EQ(find_object_by_id(figure->objects, 55), nullptr);
    EXPECT_EQ(notices.deleted, 2);
}

// A token that locate_objects carries out of its container's box leaves
// it, and what counts the container's tokens sees one fewer.
TEST_F(ActionFigure, TokensLocatedOutOfTheirContainerAreCountedOut) {
    // A box at (0, 10) that is 8 wide and 6 high spans x 0..8 and y 4..10, as the centre (24, 17)
    // for a box placed at (20, 20) in the next test shows; both tokens start inside it.
    FigureObject *container = with_id(create_container(figure->objects), 60);
    ASSERT_NE(container, nullptr);
    ContainerData *data = get_container_data(container);
    data->position = Point2D{0, 10};
    data->width = 8;
    data->height = 6;
    FigureObject *inside = point(61, 2, 8);
    FigureObject *leaving = point(62, 4, 8);
    ASSERT_EQ(add_container_member(container, inside), 1);
    ASSERT_EQ(add_container_member(container, leaving), 1);
    // The cardinal number counts the container's tokens; the lambda below re-evaluates it before
    // each read.
    FigureObject *count = with_id(create_cardinal_number(figure->objects, container), 63);
    ASSERT_NE(count, nullptr);
    auto counted = [count] {
        evaluate_object(count);
        const NumberValue *value = get_number_data(count);
        // A value of -1 marks a count that is missing or undefined, so it cannot pass for a real
        // count.
        return value && count->defined ? value->value : -1.0;
    };
    EXPECT_EQ(counted(), 2);
    // (3, 7) lies inside the box, so token 61 stays; (20, 20) lies outside it, so token 62 leaves.
    run("locate_objects", "$61,$62,\"3,7\",\"20,20\"");
    EXPECT_EQ(inside->owner_container, container);
    EXPECT_EQ(leaving->owner_container, nullptr);
    EXPECT_EQ(counted(), 1);

    // Reduced to its icon, the container still holds its tokens in its whole
    // box, where it lays them out: one put there stays in.
    ASSERT_EQ(change_container_state(0, container, 1, 0), 1);
    // (6, 5) lies within the full box even while the container shows as an icon, so the token
    // stays counted.
    run("locate_objects", "$61,\"6,5\"");
    EXPECT_EQ(inside->owner_container, container);
    EXPECT_EQ(counted(), 1);
    // An x of 9 lies past the box's right side at 8, so the token leaves and the count drops to 0.
    run("locate_objects", "$61,\"9,5\"");
    EXPECT_EQ(inside->owner_container, nullptr);
    EXPECT_EQ(counted(), 0);
}

// Objects are evaluated when next needed: the tokens of a container that
// nothing has shown since the document opened (on another page) have never
// been evaluated. A script moving that container lays them out all the same,
// as it does once they have been shown: on the grid's cells, or pulled into
// the box.
TEST_F(ActionFigure, AContainerMovedBeforeItsTokensWereShownLaysThemOut) {
    struct Case {
        const char *grid;
        Point2D first, second;
    } cases[] = {{"1,2", {22, 17}, {26, 17}},
                 // Three quarters of the way from the box's centre (24, 17) to its left side.
                 {"0,0", {21, 17 - 24.0 / 23}, {21, 17 - 8.0 / 7}}};
    for (const Case &c : cases) {
        for (int shown = 0; shown < 2; ++shown) {
            SCOPED_TRACE(std::string(c.grid) + (shown ? " shown" : " never shown"));
            // TearDown and SetUp give each iteration a fresh figure for the buffer to be read
            // into.
            TearDown();
            SetUp();
            // The document makes two free points with identifiers 71 and 72 and a container with
            // identifier 70, whose containergrid attribute comes from the case.
            const std::string text = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">\n") +
                                     "create_freepoint(1,1,9);\nset_attributes(1,identifier=\"71\");\n"
                                     "create_freepoint(2,3,9);\nset_attributes(2,identifier=\"72\");\n"
                                     "create_container(3,0,10,8,6,1,2);\n"
                                     "set_attributes(3,identifier=\"70\",containergrid=\"" +
                                     c.grid + "\");\n</de_figure>\n";
            ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), figure, nullptr));
            // The "shown" variant evaluates every object first, as displaying the page would,
            // before the script moves the container.
            if (shown) evaluate_all_objects(figure->objects, nullptr);
            // The container is moved to (20, 20); in both variants the tokens must end up at the
            // same expected places.
            run("locate_objects", "$70,\"20,20\"");
            Point2D first = {0, 0}, second = {0, 0};
            ASSERT_EQ(1, read_point_position(find_object_by_id(figure->objects, 71), &first));
            ASSERT_EQ(1, read_point_position(find_object_by_id(figure->objects, 72), &second));
            EXPECT_NEAR(c.first.x, first.x, 1e-9);
            EXPECT_NEAR(c.first.y, first.y, 1e-9);
            EXPECT_NEAR(c.second.x, second.x, 1e-9);
            EXPECT_NEAR(c.second.y, second.y, 1e-9);
        }
    }
}

TEST_F(ActionFigure, LongActionChainsCompleteWithoutDeepRecursion) {
    KindRow action_row;
    play_kind(KIND_ACTION, run_action_once, &action_row);
    const int chain = 10000;
    std::vector<FigureObject *> numbers;
    // Numbers get ids 1 to 10000; the first starts at 1 and every other at 0.
    for (int i = 0; i < chain; ++i) numbers.push_back(number(1 + i, i == 0 ? 1 : 0));
    // Action i watches number i and increments number i + 1, so a change can travel the whole
    // length of the chain.
    for (int i = 0; i + 1 < chain; ++i) {
        std::string next = "$" + std::to_string(2 + i);
        make_action(figure->objects, numbers[i], "increment_objects", next.c_str());
    }
    // Clearing the evaluated flags makes evaluate_all_objects evaluate every number and action
    // again.
    for (FigureObject *n : numbers) n->evaluated = 0;
    g_deepest_nesting = 0;
    int passes = 0;
    // Passes repeat until every action has run once, with a cap of 1000 so that a chain that never
    // completes fails the test instead of looping forever.
    while (passes < 1000) {
        ++passes;
        evaluate_all_objects(figure->objects, nullptr);
        int done = 1;
        for (FigureObject *object = figure->objects->first; object; object = object->next)
            if (object->kind == KIND_ACTION && !get_action_data(object)->reentry_count) done = 0;
        if (done) break;
    }
    EXPECT_LT(passes, 1000);
    // The nesting stays within ACTION_NESTING_LIMIT yet goes above 1: actions do run nested, and
    // the rest of the chain completes over further passes instead of recursing deeper.
    EXPECT_LE(g_deepest_nesting, ACTION_NESTING_LIMIT);
    EXPECT_GT(g_deepest_nesting, 1);
    // Each number after the first was incremented once from 0, so every one of them must read 1.
    for (int i = 1; i < chain; ++i) {
        double value = 0;
        ASSERT_TRUE(query_number_value(numbers[i], &value));
        ASSERT_DOUBLE_EQ(value, 1.0) << i;
    }
}

}  // namespace
