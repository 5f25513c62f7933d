// Timer objects: counting whole seconds from their value at (re)start, holding
// still while frozen, hidden or edited, the timer list, and the timer state
// text with which undo steps save and restore them.
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/timers.h"
#include "core/objects/number_objects.h"

#include <gtest/gtest.h>
#include <vector>
#include <locale.h>
#include <math.h>
#include <string.h>
#include <stdio.h>
#include <string>

namespace {

const int PAGE = 7;

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        ASSERT_EQ(1, set_layer_flags(PAGE, figure, LAYER_ACTIVE | LAYER_DRAWABLE));
    }
    void TearDown() override { free_figure(&figure); }

    FigureObject *make_raw(int kind, const char *name, std::vector<FigureObject *> parents = {}) {
        FigureObject *object =
            create_figure_object(figure->objects, kind, sizeof(FigureObject) + 512,
                                 (int)parents.size(), parents.empty() ? nullptr : parents.data());
        EXPECT_NE(nullptr, object);
        if (name) store_symbolic_number_name(object, name);
        int *ids = static_cast<int *>(allocate_block(sizeof(int)));
        ids[0] = PAGE;
        object->layer_ids = ids;
        object->layer_count = 1;
        return object;
    }
    // A timer as it joins the figure: named first, then given its runtime state.
    FigureObject *make_timer(double value, int id = 0) {
        FigureObject *timer = make_raw(KIND_NUMBER_FREE_SYMBOLIC, "timer");
        if (id) timer->id = id;
        get_number_data(timer)->value = value;
        init_object_runtime(timer, figure);
        return timer;
    }
    double value(FigureObject *timer) { return get_number_data(timer)->value; }

    Figure *figure = nullptr;
};

TEST_F(TimerTest, OnlyFreeSymbolicNumbersNamedTimerAreTimers) {
    EXPECT_EQ(1, is_timer_object(make_timer(0)));
    EXPECT_EQ(0, is_timer_object(make_raw(KIND_NUMBER_FREE_SYMBOLIC, "timers")));
    EXPECT_EQ(0, is_timer_object(make_raw(KIND_NUMBER_FREE_SYMBOLIC, nullptr)));
    EXPECT_EQ(0, is_timer_object(make_raw(KIND_NUMBER_FREE, nullptr)));
    EXPECT_EQ(0, is_timer_object(nullptr));
}

TEST_F(TimerTest, RestartCountsWholeSecondsFromTheFlooredValue) {
    FigureObject *timer = make_timer(7.6);
    ASSERT_EQ(TIMER_MODE_START, figure->timer_mode);
    EXPECT_EQ(0, tick_timers(figure, 5000));  // the restart itself changes nothing
    EXPECT_EQ(TIMER_MODE_RUN, figure->timer_mode);
    EXPECT_EQ(7.6, value(timer));
    EXPECT_EQ(1, tick_timers(figure, 5033));
    EXPECT_EQ(7.0, value(timer));
    EXPECT_EQ(0, tick_timers(figure, 5999));
    EXPECT_EQ(7.0, value(timer));
    EXPECT_EQ(1, tick_timers(figure, 6000));
    EXPECT_EQ(8.0, value(timer));
    EXPECT_EQ(1, tick_timers(figure, 9500));
    EXPECT_EQ(11.0, value(timer));

    // The start mode restarts every timer at the next tick, from its value then.
    figure->timer_mode = TIMER_MODE_START;
    EXPECT_EQ(0, tick_timers(figure, 20000));
    EXPECT_EQ(1, tick_timers(figure, 21000));
    EXPECT_EQ(12.0, value(timer));

    figure->timer_mode = TIMER_MODE_STOP;
    EXPECT_EQ(0, tick_timers(figure, 40000));
    EXPECT_EQ(12.0, value(timer));
    EXPECT_EQ(TIMER_MODE_STOP, figure->timer_mode);
    EXPECT_EQ(-1, tick_timers(nullptr, 0));
}

// Each way of holding a timer: it keeps its value while held, then counts on
// from that value, not from the time it was held.
TEST_F(TimerTest, HeldTimerCountsOnFromItsValueWhenReleased) {
    struct Case {
        const char *name;
        void (*hold)(Figure *, FigureObject *timer, FigureObject *label, int on);
    } cases[] = {
        {"frozen", [](Figure *f, FigureObject *t, FigureObject *, int on) { set_timer_frozen(f, t, on); }},
        {"page hidden",
         [](Figure *f, FigureObject *, FigureObject *, int on) {
             set_layer_flags(PAGE, f, on ? LAYER_ACTIVE : LAYER_ACTIVE | LAYER_DRAWABLE);
         }},
        {"label edited", [](Figure *f, FigureObject *, FigureObject *label, int on) {
             f->edited_text = on ? label : nullptr;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        FigureObject *timer = make_timer(0);
        FigureObject *label = make_raw(KIND_TEXT_GLUE, nullptr, {timer});
        tick_timers(figure, 0);
        tick_timers(figure, 3000);
        ASSERT_EQ(3.0, value(timer));

        c.hold(figure, timer, label, 1);
        EXPECT_EQ(0, tick_timers(figure, 4000));
        EXPECT_EQ(0, tick_timers(figure, 60000));
        EXPECT_EQ(3.0, value(timer));
        if (std::string(c.name) == "page hidden") {
            EXPECT_EQ(0, has_drawable_timers(figure));
        }

        c.hold(figure, timer, label, 0);
        EXPECT_EQ(0, tick_timers(figure, 61000));  // restarts from 3
        EXPECT_EQ(0, tick_timers(figure, 61900));
        EXPECT_EQ(3.0, value(timer));
        EXPECT_EQ(1, tick_timers(figure, 62000));
        EXPECT_EQ(4.0, value(timer));
    }
}

TEST_F(TimerTest, ListRegistersOnceAndDropsDeletedTimers) {
    FigureObject *early = make_raw(KIND_NUMBER_FREE_SYMBOLIC, "timer");  // no runtime state yet
    FigureObject *a = make_timer(1);
    FigureObject *b = make_timer(2);
    ASSERT_EQ(2, figure->timer_count);
    EXPECT_EQ(1, register_timer(a, figure));  // already registered
    EXPECT_EQ(0, register_timer(make_raw(KIND_NUMBER_FREE, nullptr), figure));

    ASSERT_EQ(1, update_timer_list(figure));
    ASSERT_EQ(3, figure->timer_count);
    EXPECT_EQ(early, figure->timers[2].timer);
    EXPECT_NE(0, early->id);  // given a runtime id as it was registered

    EXPECT_EQ(1, unregister_timer(figure, a));
    EXPECT_EQ(0, unregister_timer(figure, a));
    EXPECT_EQ(nullptr, figure->timers[0].timer);
    tick_timers(figure, 0);
    ASSERT_EQ(2, figure->timer_count);
    EXPECT_EQ(b, figure->timers[0].timer);
    EXPECT_EQ(early, figure->timers[1].timer);

    unregister_timer(figure, b);
    unregister_timer(figure, early);
    update_timer_list(figure);
    EXPECT_EQ(0, figure->timer_count);
    EXPECT_EQ(nullptr, figure->timers);
}

// A timer that memory did not suffice to list is listed by the next update,
// or it would never count.
TEST_F(TimerTest, ATimerNotListedForMemoryIsListedLater) {
    FigureObject *early = make_raw(KIND_NUMBER_FREE_SYMBOLIC, "timer");  // listed by the first update
    early->id = 5;
    set_allocation_failure_countdown(0);
    update_timer_list(figure);
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(0, figure->timer_count);
    ASSERT_EQ(1, update_timer_list(figure));
    ASSERT_EQ(1, figure->timer_count);
    EXPECT_EQ(early, figure->timers[0].timer);
}

TEST_F(TimerTest, SettersRestartTheTimersTheyReach) {
    FigureObject *shown = make_timer(5);
    FigureObject *hidden = make_timer(5);
    hidden->layer_ids[0] = PAGE + 1;
    set_layer_flags(PAGE + 1, figure, 0);
    tick_timers(figure, 0);
    for (int i = 0; i < figure->timer_count; ++i) figure->timers[i].restart = 0;

    EXPECT_EQ(1, has_drawable_timers(figure));
    EXPECT_EQ(0, figure->timers[0].restart);
    EXPECT_EQ(1, figure->timers[1].restart);  // on no drawable layer

    EXPECT_EQ(1, set_drawable_timers_value(20.0, figure));
    EXPECT_EQ(20.0, value(shown));
    EXPECT_EQ(5.0, value(hidden));
    EXPECT_EQ(1, figure->timers[0].restart);

    get_number_data(hidden)->state = NUMBER_INFINITE;
    EXPECT_EQ(1, set_timer_value(9.0, hidden, figure));
    EXPECT_EQ(9.0, value(hidden));
    EXPECT_EQ(NUMBER_DEFINED, get_number_data(hidden)->state);
    EXPECT_EQ(0, set_timer_value(9.0, make_raw(KIND_NUMBER_FREE, nullptr), figure));
    EXPECT_EQ(0, set_timer_value(9.0, nullptr, figure));
}

// The state text is written and read with a decimal point whatever the locale.
class TimerStateText : public TimerTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        TimerTest::SetUp();
        const char *current = setlocale(LC_NUMERIC, nullptr);
        saved_locale = current ? current : "C";
        if (!setlocale(LC_NUMERIC, GetParam())) GTEST_SKIP() << GetParam() << " locale not installed";
        char probe[16];
        snprintf(probe, sizeof probe, "%.1f", 0.5);
        ASSERT_STREQ(std::string(GetParam()) == "C" ? "0.5" : "0,5", probe);  // the locale is in force
    }
    void TearDown() override {
        setlocale(LC_NUMERIC, saved_locale.c_str());
        TimerTest::TearDown();
    }
    std::string saved_locale;
};

TEST_P(TimerStateText, WritesModeAndPairs) {
    char *text = reinterpret_cast<char *>(1);
    ASSERT_EQ(1, write_timer_state(figure, &text));
    EXPECT_EQ(nullptr, text);  // no timers, no text

    FigureObject *a = make_timer(12.34, 4021);
    make_timer(0.0, 4025);
    figure->timer_mode = TIMER_MODE_RUN;
    ASSERT_EQ(1, write_timer_state(figure, &text));
    // One decimal as timers count, more where one would not read back.
    EXPECT_STREQ("timerMode=run,(4021,12.34),(4025,0.0)", text);
    release_core_text(text);

    figure->timer_mode = TIMER_MODE_STOP;
    a->id = 0;  // a timer without id is left out
    ASSERT_EQ(1, write_timer_state(figure, &text));
    EXPECT_STREQ("timerMode=stop,(4025,0.0)", text);
    release_core_text(text);

    // The longest values round-trip; a value that is no number is left out.
    FigureObject *huge = make_timer(-1e300, 4030);
    make_timer(NAN, 4031);
    ASSERT_EQ(1, write_timer_state(figure, &text));
    EXPECT_EQ(nullptr, strstr(text, "4031"));
    get_number_data(huge)->value = 0;
    EXPECT_EQ(1, read_timer_state(text, figure));
    EXPECT_EQ(-1e300, value(huge));
    release_core_text(text);
    EXPECT_EQ(0, write_timer_state(nullptr, &text));
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(0, write_timer_state(figure, nullptr));
}

// Every finite value a timer may hold reads back exactly, in either locale:
// an undo restores the timers from this text.
TEST_P(TimerStateText, EveryValueReadsBackExactly) {
    const double values[] = {12.34, 1.0 / 3.0, -7.45, 0.05, 1e-300, 5e-324, 123456789.123, -1e300, 7.0};
    int id = 4100;
    std::vector<FigureObject *> timers;
    for (double v : values) timers.push_back(make_timer(v, id++));
    char *text = nullptr;
    ASSERT_EQ(1, write_timer_state(figure, &text));
    ASSERT_NE(nullptr, text);
    for (FigureObject *timer : timers) get_number_data(timer)->value = 99;
    EXPECT_EQ(1, read_timer_state(text, figure));
    for (size_t i = 0; i < timers.size(); ++i) EXPECT_EQ(values[i], value(timers[i])) << text;
    release_core_text(text);
}

TEST_P(TimerStateText, ReadsWhatWasWritten) {
    FigureObject *a = make_timer(3, 4021);
    FigureObject *b = make_timer(4, 4025);
    figure->timer_mode = TIMER_MODE_STOP;

    EXPECT_EQ(1, read_timer_state("timerMode=start,(4021,12.5),(4025,0.0)", figure));
    EXPECT_EQ(TIMER_MODE_START, figure->timer_mode);
    EXPECT_EQ(12.5, value(a));
    EXPECT_EQ(0.0, value(b));

    // Without a mode only the values change; unknown ids and id 0 change nothing.
    figure->timers[0].restart = 0;
    figure->timers[1].restart = 0;
    EXPECT_EQ(1, read_timer_state("(4025,7.0), (999,1.0),(0,2.0)", figure));
    EXPECT_EQ(TIMER_MODE_START, figure->timer_mode);
    EXPECT_EQ(12.5, value(a));
    EXPECT_EQ(7.0, value(b));
    EXPECT_EQ(0, figure->timers[0].restart);
    EXPECT_EQ(1, figure->timers[1].restart);

    EXPECT_EQ(1, read_timer_state("timerMode=run", figure));
    EXPECT_EQ(TIMER_MODE_RUN, figure->timer_mode);
    EXPECT_EQ(1, read_timer_state("timerModestop", figure));
    EXPECT_EQ(TIMER_MODE_STOP, figure->timer_mode);

    char *text = nullptr;
    ASSERT_EQ(1, write_timer_state(figure, &text));
    a->id = 1;  // the pair of the old id names no timer any more
    get_number_data(b)->value = 0;
    EXPECT_EQ(1, read_timer_state(text, figure));
    EXPECT_EQ(7.0, value(b));
    release_core_text(text);

    EXPECT_EQ(1, read_timer_state(nullptr, figure));
    EXPECT_EQ(0, read_timer_state("timerMode=run", nullptr));
}

TEST_P(TimerStateText, RefusesMalformedTextWithoutChangingAnything) {
    FigureObject *a = make_timer(3, 4021);
    figure->timer_mode = TIMER_MODE_STOP;
    figure->timers[0].restart = 0;
    const char *bad[] = {
        "timerMode=pause,(4021,1.0)",           // unknown mode
        "timerMode=running,(4021,1.0)",         // a word that only begins with one
        "timerMode=run,(4021,1.0),(4021,2.0",   // cut short
        "timerMode=run,(4021,1.0),(4021",       // cut short before the value
        "timerMode=run,(4021,1,5)",             // decimal comma
        "timerMode=run,(4021x,1.0)",            // id not a number
        "timerMode=run,(,1.0)",                 // no id
        "timerMode=run,(4021,)",                // no value
        "timerMode=run,(4021,abc)",             // value not a number
        "timerMode=run,(4021,nan)",             // not a real value
        "timerMode=run,(4021,1e999)",           // out of range
        "timerMode=run,(99999999999,1.0)",      // id out of range
        "timerMode=run,(4021,1.0) trailing",    // junk after the pairs
        "garbage",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(0, read_timer_state(text, figure));
        EXPECT_EQ(TIMER_MODE_STOP, figure->timer_mode);
        EXPECT_EQ(3.0, value(a));
        EXPECT_EQ(0, figure->timers[0].restart);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, TimerStateText, ::testing::Values("C", "de_DE.UTF-8"));

TEST_F(TimerTest, EntriesCopyAndAppend) {
    TimerEntry entry = {nullptr, 1, 2.0, 3.0};
    TimerEntry copy = {};
    EXPECT_EQ(1, copy_timer_entry(&entry, &copy));
    EXPECT_EQ(3.0, copy.base_value);
    int count = 0;
    TimerEntry *array = nullptr;
    EXPECT_EQ(1, append_timer_entry(&entry, &count, &array));
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, append_timer_entry(&entry, &count, &array));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(1, count);
    EXPECT_EQ(2.0, array[0].start_time);
    release_block(array);
    EXPECT_EQ(0, copy_timer_entry(nullptr, &copy));
}

}  // namespace
