// Timers driven by the document clock: whole seconds from the value they had
// when they (re)started, through freezing, saving and reading back.
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/document_scripts.h"
#include "core/document/document_xml_reader.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/model/builders.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/model/action_interpreter.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "tests/support/saved_document.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const char TIMER_DOCUMENT[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><vuv_data><cps_document version=\"1\"><![CDATA["
    "<de_figure version=\"1\" format=\"1.0\">\n"
    "create_freesymbolicnumber(1,\"timer\");\n"
    "set_attributes(1,identifier=\"7\",layer=\"1\",numbersymbolvalue=\"0,sec[1]\");\n"
    "</de_figure>\n<cg_view version=\"1.0.1\" format=\"1.0\">\nadd_layer(1,active|pickable|drawable);\n"
    "</cg_view>\n]]></cps_document></vuv_data>";

double Value(CoreDocument *document) {
    double v = -1;
    FigureObject *timer = find_object_by_id(document->figure->objects, 7);
    return timer && query_number_value(timer, &v) ? v : -1.0;
}

CoreDocument *Load(const std::string &xml) {
    CoreDocument *document = create_document();
    EXPECT_NE(nullptr, document);
    if (document) {
        EXPECT_GT(load_document_xml(document, (int)xml.size(), xml.c_str()), 0);
    }
    // Time runs in a document whose animation is on.
    if (document && get_document_animated(document) != 1) set_document_animated(document, 1);
    return document;
}

}  // namespace

TEST(RunningTimers, CountFreezeAndCountOnFromTheirValue) {
    CoreDocument *document = Load(TIMER_DOCUMENT);
    ASSERT_NE(nullptr, document);
    FigureObject *timer = find_object_by_id(document->figure->objects, 7);
    ASSERT_NE(nullptr, timer);
    ASSERT_EQ(1, is_object_in_drawable_layer(document->figure, timer));
    struct Step {
        double t;
        int freeze;  // -1 leaves the flag, else sets it before the tick
        double value;
    } steps[] = {
        {1000, -1, 0}, {1999, -1, 0}, {2001, -1, 1}, {3500, -1, 2},
        // Frozen at 2 for ten seconds, then on from 2 at the unfreezing tick.
        {3600, 1, 2}, {13600, -1, 2}, {13700, 0, 2}, {14699, -1, 2}, {14701, -1, 3},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.t);
        if (s.freeze >= 0) {
            ASSERT_EQ(1, set_timer_frozen(document->figure, timer, s.freeze));
        }
        ASSERT_EQ(1, advance_document_clock(document, s.t));
        EXPECT_EQ(s.value, Value(document));
    }
    free_document(document);
}

// A document saved while its timer runs is read back with the value shown,
// and the timer counts on from it.
TEST(RunningTimers, ASavedRunningTimerCountsOnFromItsValue) {
    CoreDocument *document = Load(TIMER_DOCUMENT);
    ASSERT_NE(nullptr, document);
    ASSERT_EQ(1, advance_document_clock(document, 1000));
    ASSERT_EQ(1, advance_document_clock(document, 6500));
    ASSERT_EQ(5.0, Value(document));
    const std::string xml = saved_document_xml(document);
    free_document(document);
    document = Load(xml);
    ASSERT_NE(nullptr, document);
    EXPECT_EQ(5.0, Value(document));
    ASSERT_EQ(1, advance_document_clock(document, 100000));
    EXPECT_EQ(5.0, Value(document)) << "the first tick starts the count";
    ASSERT_EQ(1, advance_document_clock(document, 102000));
    EXPECT_EQ(7.0, Value(document));
    free_document(document);
}

// A timer on a page that is not shown waits, and counts on from its value
// when the page shows again.
TEST(RunningTimers, ATimerOnAHiddenPageWaits) {
    CoreDocument *document = Load(TIMER_DOCUMENT);
    ASSERT_NE(nullptr, document);
    ASSERT_EQ(1, advance_document_clock(document, 1000));
    ASSERT_EQ(1, advance_document_clock(document, 4000));
    ASSERT_EQ(3.0, Value(document));
    set_layer_flags(1, document->figure, LAYER_PICKABLE);
    ASSERT_EQ(1, advance_document_clock(document, 9000));
    EXPECT_EQ(3.0, Value(document));
    set_layer_flags(1, document->figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE);
    ASSERT_EQ(1, advance_document_clock(document, 10000));
    EXPECT_EQ(3.0, Value(document));
    ASSERT_EQ(1, advance_document_clock(document, 11500));
    EXPECT_EQ(4.0, Value(document));
    free_document(document);
}

// A script that changes a running timer's value makes it count on from the
// new value: the next tick does not take it back to the count it had.
TEST(RunningTimers, AScriptSetsARunningTimerThatCountsOnFromThere) {
    const struct {
        const char *command, *arguments;
        double value;  // right after the command
    } cases[] = {
        {"increment_objects", "$7", 6}, {"decrement_objects", "$7", 4},
        {"valuate_objects", "$7,\"20\"", 20}, {"reset_timers", "$7", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        CoreDocument *document = Load(TIMER_DOCUMENT);
        ASSERT_NE(nullptr, document);
        ASSERT_EQ(1, advance_document_clock(document, 1000));
        ASSERT_EQ(1, advance_document_clock(document, 6500));
        ASSERT_EQ(5.0, Value(document));
        int known = 0;
        ASSERT_EQ(1, execute_object_action(c.command, c.arguments, document->figure, "onClick", &known));
        ASSERT_EQ(1, known);
        EXPECT_EQ(c.value, Value(document));
        ASSERT_EQ(1, advance_document_clock(document, 6600));
        EXPECT_EQ(c.value, Value(document)) << "the next tick keeps the value";
        ASSERT_EQ(1, advance_document_clock(document, 7700));
        EXPECT_EQ(c.value + 1, Value(document)) << "a second later";
        free_document(document);
    }
}

// Undo and redo never start or stop the timers: a step kept while the
// document's animation was off, undone once it runs, leaves them counting,
// and one kept while it ran leaves them still once it is off.
TEST(RunningTimers, UndoKeepsTheTimersRunningOrStoppedAsTheDocumentIs) {
    for (const int animatedWhenKept : {0, 1}) {
        SCOPED_TRACE(animatedWhenKept);
        CoreDocument *document = Load(TIMER_DOCUMENT);
        ASSERT_NE(nullptr, document);
        ASSERT_EQ(1, set_document_animated(document, animatedWhenKept));
        ASSERT_EQ(1, advance_document_clock(document, 1000));
        reset_document_undo(document);
        ASSERT_EQ(1, begin_undo_point(document, 0));
        ASSERT_NE(nullptr, create_free_point(document->figure->objects, 5, 1));
        ASSERT_EQ(1, commit_undo_point(document));
        const int animated = animatedWhenKept ? 0 : 1;
        ASSERT_EQ(1, set_document_animated(document, animated));
        ASSERT_EQ(1, advance_document_clock(document, 2000));
        ASSERT_EQ(1, advance_document_clock(document, 4500));
        const double before = Value(document);
        ASSERT_EQ(1, undo_document(document));
        ASSERT_EQ(1, advance_document_clock(document, 5000));
        ASSERT_EQ(1, advance_document_clock(document, 8000));
        if (animated)
            EXPECT_GE(Value(document), before + 2) << "counting on after the undo";
        else
            EXPECT_EQ(before, Value(document)) << "still after the undo";
        ASSERT_EQ(1, redo_document(document));
        ASSERT_EQ(1, advance_document_clock(document, 8500));
        const double redone = Value(document);
        ASSERT_EQ(1, advance_document_clock(document, 11000));
        if (animated)
            EXPECT_GE(Value(document), redone + 2) << "counting on after the redo";
        else
            EXPECT_EQ(redone, Value(document)) << "still after the redo";
        free_document(document);
    }
}

// A script run before the clock's first tick (as one on entering the first
// page) sets a timer all the same, and the timer counts on from that value.
TEST(RunningTimers, AScriptSetsATimerBeforeTheFirstTick) {
    const struct {
        const char *command, *arguments;
        double value;
    } cases[] = {
        {"valuate_objects", "$7,\"20\"", 20}, {"increment_objects", "$7", 1}, {"reset_timers", "$7", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        CoreDocument *document = Load(TIMER_DOCUMENT);
        ASSERT_NE(nullptr, document);
        int known = 0;
        ASSERT_EQ(1, execute_object_action(c.command, c.arguments, document->figure, "onClick", &known));
        EXPECT_EQ(c.value, Value(document));
        ASSERT_EQ(1, advance_document_clock(document, 1000));
        EXPECT_EQ(c.value, Value(document));
        ASSERT_EQ(1, advance_document_clock(document, 2100));
        EXPECT_EQ(c.value + 1, Value(document));
        free_document(document);
    }
}

// A timer given a value that does not read (text typed into its label that is
// no number, or a division by zero) counts on from its clock as soon as it
// ticks again: it does not stay "undefined" for good.
TEST(RunningTimers, ATimerThatNoLongerReadsCountsAgain) {
    for (const NumberState state : {NUMBER_INDETERMINATE, NUMBER_INFINITE}) {
        SCOPED_TRACE(state);
        CoreDocument *document = Load(TIMER_DOCUMENT);
        ASSERT_NE(nullptr, document);
        FigureObject *timer = find_object_by_id(document->figure->objects, 7);
        ASSERT_NE(nullptr, timer);
        // The value shown: -1 while the timer holds no number.
        auto shown = [timer] {
            NumberValue v;
            return query_number_record(timer, &v) && v.state == NUMBER_DEFINED ? v.value : -1.0;
        };
        ASSERT_EQ(1, advance_document_clock(document, 1000));
        ASSERT_EQ(1, advance_document_clock(document, 2500));
        EXPECT_EQ(1, shown());
        NumberValue garbled;
        ASSERT_EQ(1, query_number_record(timer, &garbled));
        garbled.value = 0;
        garbled.state = state;
        ASSERT_EQ(1, change_number_record(timer, &garbled));
        EXPECT_EQ(-1, shown()) << "does not read";
        ASSERT_EQ(1, advance_document_clock(document, 2600));
        EXPECT_EQ(1, shown()) << "reads again at the next tick";
        ASSERT_EQ(1, advance_document_clock(document, 3100));
        EXPECT_EQ(2, shown());
        // Standing between two whole seconds, a tick changes nothing.
        take_document_changes(document);
        ASSERT_EQ(1, advance_document_clock(document, 3150));
        EXPECT_EQ(0u, take_document_changes(document) & 0x4u);
        free_document(document);
    }
}

// Undo never rewinds a timer: one that stands still (frozen, or on a page not
// shown) keeps exactly the value a script gave it through the undo of an
// unrelated edit, and the document saved afterwards holds that value. One
// brought back by undoing its deletion has the value it had when deleted.
TEST(RunningTimers, AStillTimerKeepsItsExactValueThroughUndo) {
    const struct {
        const char *name;
        double value;
        bool frozen;  // else its page is not shown
        bool deleted;  // the edit undone deletes the timer, else adds a point
    } cases[] = {
        {"frozen 7.45", 7.45, true, false}, {"frozen 2.25", 2.25, true, false},
        {"frozen 1/3", 1.0 / 3.0, true, false}, {"hidden page 7.45", 7.45, false, false},
        {"frozen 12", 12, true, false}, {"frozen 7.45, deleted", 7.45, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = Load(TIMER_DOCUMENT);
        ASSERT_NE(nullptr, document);
        FigureObject *timer = find_object_by_id(document->figure->objects, 7);
        ASSERT_NE(nullptr, timer);
        ASSERT_EQ(1, advance_document_clock(document, 1000));
        ASSERT_EQ(1, change_number_value(timer, c.value));
        if (c.frozen)
            ASSERT_EQ(1, set_timer_frozen(document->figure, timer, 1));
        else
            set_layer_flags(1, document->figure, LAYER_PICKABLE);
        ASSERT_EQ(1, advance_document_clock(document, 2500));
        ASSERT_EQ(c.value, Value(document));
        reset_document_undo(document);
        ASSERT_EQ(1, begin_undo_point(document, 0));
        if (c.deleted) {
            ASSERT_EQ(1, set_object_flags(document->figure, timer, 1, STATE_SELECTED));
            ASSERT_EQ(1, delete_selected_objects(document->figure));
            ASSERT_EQ(-1.0, Value(document));
        } else {
            ASSERT_NE(nullptr, create_free_point(document->figure->objects, 5, 1));
        }
        ASSERT_EQ(1, commit_undo_point(document));
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(c.value, Value(document)) << "after the undo";
        if (c.deleted) {
            free_document(document);
            continue;
        }
        ASSERT_EQ(1, redo_document(document));
        EXPECT_EQ(c.value, Value(document)) << "after the redo";
        ASSERT_EQ(1, advance_document_clock(document, 4000));
        EXPECT_EQ(c.value, Value(document)) << "still";
        const std::string xml = saved_document_xml(document);
        free_document(document);
        document = Load(xml);
        ASSERT_NE(nullptr, document);
        EXPECT_EQ(c.value, Value(document)) << "saved and read back";
        free_document(document);
    }
}

// A script that a timer sets off changes the document as a click's does: a
// point it hid must make the document differ from its original, or starting
// the document again (reset_document) would find nothing to undo and leave
// the point hidden. A page's own script, run as the page is entered, is part
// of the document as opened and makes no difference.
TEST(RunningTimers, AScriptATimerSetsOffMakesTheDocumentDifferFromItsOriginal) {
    const char *const xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><vuv_data><cps_document version=\"1\"><![CDATA["
        "<de_figure version=\"1\" format=\"1.0\">\n"
        "create_freesymbolicnumber(1,\"timer\");\n"
        "set_attributes(1,identifier=\"7\",layer=\"1\",numbersymbolvalue=\"0,sec[1]\");\n"
        "create_freepoint(2,1,1);\n"
        "set_attributes(2,identifier=\"8\",layer=\"1\");\n"
        "create_freepoint(3,2,2);\n"
        "set_attributes(3,identifier=\"9\",layer=\"1\");\n"
        "create_action(4,1,\"onPositive(hide_objects($8));\");\n"
        "set_attributes(4,layer=\"1\");\n"
        "</de_figure>\n]]>"
        "<cps_document_structure format=\"0.1\"><layerlist><layer id=\"1\"/></layerlist><pagelist>"
        "<page><name>P</name><action>onEnter(hide_objects($9))</action><layers><layer id=\"1\" main=\"true\"/>"
        "</layers></page></pagelist></cps_document_structure>"
        "<cps_settings format=\"0.2\"><undoredo enabled=\"true\"/></cps_settings>"
        "</cps_document></vuv_data>";
    for (const int player : {0, 1}) {
        SCOPED_TRACE(player);
        CoreDocument *document = Load(xml);
        ASSERT_NE(nullptr, document);
        set_document_player_mode(document, player);
        // As the host opens a document: its first page entered, its script run.
        ASSERT_EQ(1, set_current_page(document, 1, 1));
        reset_document_undo(document);
        Figure *figure = document->figure;
        FigureObject *timed = find_object_by_id(figure->objects, 8), *entered = find_object_by_id(figure->objects, 9);
        ASSERT_NE(nullptr, timed);
        ASSERT_NE(nullptr, entered);
        evaluate_all_objects(figure->objects, nullptr);
        ASSERT_EQ(1, is_object_hidden(figure, entered)) << "the page's script ran";
        EXPECT_EQ(0, check_document_differs(document)) << "as opened";
        // Each tick is drawn: the draw evaluates the timer, and its action runs.
        for (double t = 1000; t <= 2500; t += 500) {
            ASSERT_EQ(1, advance_document_clock(document, t));
            evaluate_all_objects(figure->objects, nullptr);
        }
        ASSERT_EQ(1, is_object_hidden(figure, timed)) << "the timer's action ran";
        EXPECT_EQ(1, check_document_differs(document));
        free_document(document);
    }
}
