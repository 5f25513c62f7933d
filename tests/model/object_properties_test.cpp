// The object properties record: each section read, changed and written back,
// the -1 defaults, the states and score rules, and the flat interface over the
// selection set.
#include "core/model/object_properties.h"

#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"
#include "core/model/text_editing.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/text_payloads.h"
#include "core/objects/traces.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/point_objects.h"
#include "core/graph/evaluation.h"
#include "core/model/builders.h"
#include "tests/support/object_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts of figure notices. The callbacks are plain functions with no user data, so they reach the
// running test's counts through g_notices, which SetUp points at the fixture and TearDown clears.
struct Notices {
    int deleted = 0, states = 0;
};
Notices *g_notices = nullptr;
int on_deleted(Figure *) { return ++g_notices->deleted; }
int on_states(Figure *) { return ++g_notices->states; }

struct ObjectPropertiesTest : ::testing::Test {
    Figure *figure = nullptr;
    Notices notices;
    ObjectProperties record;
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(figure, nullptr);
        g_notices = &notices;
        figure->callbacks.notices.objects_deleted = on_deleted;
        figure->callbacks.notices.states_changed = on_states;
        // The record is zeroed first, so the first free_object_properties_strings call, in read()
        // or in TearDown, finds only null strings.
        zero_block(sizeof record, &record);
    }
    void TearDown() override {
        free_object_properties_strings(&record);
        free_figure(&figure);
        g_notices = nullptr;
    }
    FigureObject *joined(FigureObject *object) {
        // init_object_runtime ties the test object to the figure before any property call uses it.
        init_object_runtime(object, figure);
        return object;
    }
    FigureObject *slider() {
        // Each helper sizes the object for its payload and then runs that payload's init, so a
        // first read sees the kind's defaults.
        FigureObject *object = joined(make_test_object(figure->objects, KIND_SLIDER, {}, sizeof(SliderData)));
        init_slider_data(object);
        return object;
    }
    FigureObject *container() {
        FigureObject *object = joined(make_test_object(figure->objects, KIND_CONTAINER, {}, sizeof(ContainerData)));
        init_container_data(object);
        return object;
    }
    FigureObject *button(int style) {
        FigureObject *object = joined(make_test_object(figure->objects, KIND_BUTTON_ICON, {}, sizeof(ButtonData)));
        init_button_data(object);
        get_button_data(object)->style = style;
        return object;
    }
    int read(FigureObject *object, int mask) {
        // Strings left by the previous read are freed before the record is filled again, so
        // reading repeatedly into one record does not leak.
        free_object_properties_strings(&record);
        record.request_mask = mask;
        return get_object_properties(figure, object, &record);
    }
};

TEST_F(ObjectPropertiesTest, EmptyMaskGivesDefaultsAndChangesNothing) {
    FigureObject *p = joined(make_test_point(figure->objects, 1, 2));
    // With no section asked, the read still succeeds, and the fields that have no value for a
    // point stay -1.
    ASSERT_EQ(read(p, 0), 1);
    EXPECT_EQ(record.line_type, -1);
    EXPECT_EQ(record.conic_type, -1);
    EXPECT_EQ(record.polygon_vertex_count, -1);
    EXPECT_EQ(record.label_kind, -1);
    EXPECT_EQ(record.button_style, -1);
    EXPECT_EQ(record.smart_line, -1);
    EXPECT_EQ(record.button_record_style, -1);
    // Writing back a record that asks for no section changes nothing, so no states notice is sent.
    EXPECT_EQ(set_object_properties(figure, &record, p), 1);
    EXPECT_EQ(notices.states, 0);
    // The mask survives a reset; strings go when asked.
    record.request_mask = 0x42;
    record.comment = duplicate_text("c");
    reset_object_properties(&record, 1);
    EXPECT_EQ(record.request_mask, 0x42);
    EXPECT_EQ(record.comment, nullptr);
}

TEST_F(ObjectPropertiesTest, SectionsReadChangeAndWriteBack) {
    FigureObject *s = slider();
    FigureObject *c = container();
    FigureObject *n = joined(make_test_number(figure->objects, 0, 0, NUMBER_INDETERMINATE));
    FigureObject *b = button(BUTTON_TOGGLE);

    // Slider: read, change, write, read again.
    ASSERT_EQ(read(s, PROPERTY_SLIDER), 1);
    // A new slider reads as editable with the range -5 to 5.
    EXPECT_EQ(record.slider_editable, 1);
    EXPECT_DOUBLE_EQ(record.slider_minimum, -5);
    EXPECT_DOUBLE_EQ(record.slider_maximum, 5);
    record.slider_minimum = 0;
    record.slider_maximum = 20;
    record.slider_tick_count = 5;
    // The new range of 0 to 20 with 5 ticks is written, then read again to show it was stored.
    ASSERT_EQ(set_object_properties(figure, &record, s), 1);
    ASSERT_EQ(read(s, PROPERTY_SLIDER), 1);
    EXPECT_DOUBLE_EQ(record.slider_maximum, 20);
    EXPECT_EQ(record.slider_tick_count, 5);
    record.slider_minimum = 30;   // refused range: the setter fails, no notice
    notices = Notices();
    EXPECT_EQ(set_object_properties(figure, &record, s), 0);
    EXPECT_EQ(notices.states, 0);

    // Container grid: rows then columns.
    ASSERT_EQ(read(c, PROPERTY_CONTAINER_GRID | PROPERTY_CONTAINER_RULES | PROPERTY_CONTAINER_STATE), 1);
    // A fresh container reads with rules present and empty. Rows, columns, the closed flag and the
    // properties string are then all written in one call.
    EXPECT_EQ(record.rules_present, 1);
    EXPECT_EQ(record.container_empty, 1);
    record.grid_rows = 2;
    record.grid_columns = 3;
    record.container_closed = 1;
    record.container_properties = duplicate_text("accept=\"a\"");
    ASSERT_EQ(set_object_properties(figure, &record, c), 1);
    EXPECT_EQ(get_container_data(c)->grid_rows, 2);
    EXPECT_EQ(get_container_data(c)->grid_columns, 3);
    EXPECT_EQ(get_container_data(c)->closed, 1);
    ASSERT_EQ(read(c, PROPERTY_CONTAINER_RULES), 1);
    ASSERT_NE(record.container_properties, nullptr);
    EXPECT_NE(std::string(record.container_properties).find("accept"), std::string::npos);

    // An undefined number: no valid value.
    ASSERT_EQ(read(n, PROPERTY_NUMBER | PROPERTY_IDS), 1);
    // A number made NUMBER_INDETERMINATE reads as free but with value_valid 0 and value 0.
    // PROPERTY_IDS gives the id the object holds, which is above 0.
    EXPECT_EQ(record.number_present, 1);
    EXPECT_EQ(record.number_free, 1);
    EXPECT_EQ(record.value_valid, 0);
    EXPECT_DOUBLE_EQ(record.value, 0);
    EXPECT_GT(record.object_id, 0);
    EXPECT_EQ(record.object_id, n->id);

    // Buttons: record styles count from 0; only a toggle button changes its
    // kind of toggle, a push button stays one.
    ASSERT_EQ(read(b, PROPERTY_GENERAL | PROPERTY_BUTTON), 1);
    // The toggle style reads as PROPERTY_BUTTON_TOGGLE in both style fields.
    EXPECT_EQ(record.button_style, PROPERTY_BUTTON_TOGGLE);
    EXPECT_EQ(record.button_record_style, PROPERTY_BUTTON_TOGGLE);
    record.request_mask = PROPERTY_BUTTON;
    record.button_record_style = PROPERTY_BUTTON_AUTO_UP_TOGGLE;
    ASSERT_EQ(set_object_properties(figure, &record, b), 1);
    EXPECT_EQ(get_button_data(b)->style, BUTTON_AUTO_UP_TOGGLE);
    FigureObject *push = button(BUTTON_PUSH);
    // The write still returns 1 on the push button, although its style is left alone.
    ASSERT_EQ(set_object_properties(figure, &record, push), 1);
    EXPECT_EQ(get_button_data(push)->style, BUTTON_PUSH);

    // Comment and relation key.
    ASSERT_EQ(read(s, PROPERTY_COMMENT | PROPERTY_RELATION_KEY), 1);
    // The slider has no comment yet; once one is written through the record, it reads back
    // unchanged.
    EXPECT_EQ(record.comment_present, 0);
    ASSERT_NE(record.relation_key, nullptr);
    EXPECT_STREQ(record.relation_key, "relation_slider");
    record.comment = duplicate_text("note");
    ASSERT_EQ(set_object_properties(figure, &record, s), 1);
    ASSERT_EQ(read(s, PROPERTY_COMMENT), 1);
    EXPECT_STREQ(record.comment, "note");
    // A record read twice into the same storage leaks nothing (the sanitizer
    // build checks).
    ASSERT_EQ(read(s, PROPERTY_COMMENT | PROPERTY_RELATION_KEY), 1);
    ASSERT_EQ(get_object_properties(figure, s, &record), 1);
}

// Each case sets one state through the record and checks whether it took hold. Hidden is ignored
// on a polygon edge but applied to a point, and score is ignored on a boolean number but applied
// to a plain number. A states notice is sent only when the state took hold.
TEST_F(ObjectPropertiesTest, StatesAndScoreFollowTheirRules) {
    FigureObject *a = joined(make_test_point(figure->objects, 0, 0));
    FigureObject *q = joined(make_test_point(figure->objects, 1, 0));
    FigureObject *edge = joined(make_test_object(figure->objects, KIND_LINE_EDGE_OF_POLYGON, {a, q}));
    FigureObject *boolean = joined(make_test_number(figure->objects, 1, UNIT_CLASS_BOOLEAN, 0));
    FigureObject *first = joined(make_test_number(figure->objects, 1, 0, 0));
    FigureObject *second = joined(make_test_number(figure->objects, 2, 0, 0));
    struct Case {
        const char *name;
        FigureObject *object;
        int state;
        int expect_hidden;
        int expect_score;
    };
    const Case cases[] = {
        {"hidden edge", edge, PROPERTY_STATE_HIDDEN, 0, 0},
        {"hidden point", a, PROPERTY_STATE_HIDDEN, 1, 0},
        {"score on boolean", boolean, PROPERTY_STATE_SCORE, 0, 0},
        {"score on number", first, PROPERTY_STATE_SCORE, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(read(c.object, PROPERTY_STATES), 1);
        // Only the second entry of the requested state is set; the rest of the table stays as
        // read.
        record.states[c.state][1] = 1;
        notices = Notices();
        ASSERT_EQ(set_object_properties(figure, &record, c.object), 1);
        EXPECT_EQ(is_object_hidden(figure, c.object) ? 1 : 0, c.expect_hidden);
        EXPECT_EQ(is_object_score(figure, c.object) ? 1 : 0, c.expect_score);
        EXPECT_EQ(notices.states, c.expect_hidden || c.expect_score ? 1 : 0);
    }
    // Score moves: setting it on another number clears the first.
    ASSERT_EQ(read(second, PROPERTY_STATES), 1);
    record.states[PROPERTY_STATE_SCORE][1] = 1;
    ASSERT_EQ(set_object_properties(figure, &record, second), 1);
    EXPECT_TRUE(is_object_score(figure, second));
    EXPECT_FALSE(is_object_score(figure, first));
}

// A pushed toggle button made to spring back rests released, as every other
// way of giving it that style leaves it: otherwise it shows pushed and a
// saved file, which keeps no state for it, reopens it released.
TEST_F(ObjectPropertiesTest, ToggleButtonMadeToSpringBackIsReleased) {
    FigureObject *b = button(BUTTON_TOGGLE);
    // The button starts pushed under the plain toggle style.
    get_button_data(b)->state = BUTTON_PUSHED;
    record.request_mask = PROPERTY_BUTTON;
    record.button_record_style = PROPERTY_BUTTON_AUTO_UP_TOGGLE;
    ASSERT_EQ(set_object_properties(figure, &record, b), 1);
    EXPECT_EQ(get_button_data(b)->style, BUTTON_AUTO_UP_TOGGLE);
    EXPECT_EQ(get_button_data(b)->state, BUTTON_RELEASED);
    // Back to a plain toggle: it stays released until clicked.
    record.button_record_style = PROPERTY_BUTTON_TOGGLE;
    ASSERT_EQ(set_object_properties(figure, &record, b), 1);
    EXPECT_EQ(get_button_data(b)->style, BUTTON_TOGGLE);
    EXPECT_EQ(get_button_data(b)->state, BUTTON_RELEASED);
}

TEST_F(ObjectPropertiesTest, EmptyScriptDeletesTheNumbersAction) {
    FigureObject *watched = joined(make_test_number(figure->objects, 1, UNIT_CLASS_BOOLEAN, 0));
    // The action object has watched as its only parent and holds the script text. Reading the
    // watched number reports that action's script and that it may carry one.
    FigureObject *action = joined(make_test_object(figure->objects, KIND_ACTION, {watched}, sizeof(ActionTable)));
    get_action_data(action)->text = duplicate_text("onTrue(hide_objects($1))");
    ASSERT_EQ(read(watched, PROPERTY_ACTION_SCRIPT), 1);
    EXPECT_EQ(record.may_carry_script, 1);
    EXPECT_STREQ(record.script, "onTrue(hide_objects($1))");
    // Releasing the script and leaving it null asks for no script, so the write deletes the action
    // object: one object fewer, one deletion notice and no states notice.
    release_block(record.script);
    record.script = nullptr;
    const int count = figure->objects->count;
    ASSERT_EQ(set_object_properties(figure, &record, watched), 1);
    EXPECT_EQ(figure->objects->count, count - 1);
    EXPECT_EQ(notices.deleted, 1);
    EXPECT_EQ(notices.states, 0);
}

TEST_F(ObjectPropertiesTest, SelectionSetEntriesCheckTheIndex) {
    FigureObject *p = joined(make_test_point(figure->objects, 0, 0));
    FigureObject *t = joined(make_test_object(figure->objects, KIND_TEXT_FREE, {}, sizeof(TextData)));
    change_text_content(t, "hello");
    // Both objects are marked selected, and the filter builds the selection set from them.
    // Positions count from 0, and the reads below show p at 0 and t at 1.
    set_object_selected(figure, p, 1);
    set_object_selected(figure, t, 1);
    ASSERT_EQ(select_objects_by_filter(figure, filter_selected_visible), 1);
    ASSERT_EQ(figure->selection.count, 2);
    record.request_mask = PROPERTY_GENERAL | PROPERTY_TEXT;
    // Position 2 lies past the two entries and -1 lies below them; both return 0.
    EXPECT_EQ(get_selection_set_object_properties(figure, 2, &record), 0);
    EXPECT_EQ(get_selection_set_object_properties(figure, -1, &record), 0);
    ASSERT_EQ(get_selection_set_object_properties(figure, 1, &record), 1);
    EXPECT_STREQ(record.text, "hello");
    EXPECT_EQ(record.text_editable, 1);
    release_block(record.text);
    // The new text is written through the selection-set entry: the markup changes and layout_fresh
    // is cleared.
    record.text = duplicate_text("bye");
    t->layout_fresh = 1;
    ASSERT_EQ(set_selection_set_object_properties(figure, 1, &record), 1);
    EXPECT_STREQ(get_text_data(t)->markup, "bye");
    EXPECT_EQ(t->layout_fresh, 0);

    int object_class = -1;
    char *key = nullptr;
    // read_selection_set_media_use checks the position as well. Entry 0, the point, gives the free
    // point's class and no key.
    EXPECT_EQ(read_selection_set_media_use(figure, 5, &object_class, &key), 0);
    ASSERT_EQ(read_selection_set_media_use(figure, 0, &object_class, &key), 1);
    EXPECT_EQ(object_class, get_kind_class(KIND_POINT_FREE));
    EXPECT_EQ(key, nullptr);
}

}  // namespace

// Emptying a trace through its length leaves it empty: the trace is not
// recomputed (which would stamp its object again where it stands), but a
// mirror image of it drops its stamps too.
TEST_F(ObjectPropertiesTest, EmptiedTraceStaysEmptyAndItsImageFollows) {
    // The trace of p is made to hold five stamps, and image is its central symmetry about the
    // origin.
    FigureObject *p = joined(create_free_point(figure->objects, 1, 0));
    FigureObject *centre = joined(create_free_point(figure->objects, 0, 0));
    FigureObject *trace = joined(create_trace(figure->objects, p, nullptr));
    ASSERT_NE(trace, nullptr);
    ASSERT_EQ(change_trace_length(trace, 5), 1);
    FigureObject *image = joined(create_trace_central_symmetry(figure->objects, trace, centre));
    ASSERT_NE(image, nullptr);
    for (int i = 2; i <= 4; ++i) {
        Point2D at = {double(i), 0};
        ASSERT_EQ(change_point_position(p, &at), 1);
        ASSERT_EQ(evaluate_object(image), 1);
    }
    // Counts the filled stamps from index 0, stopping at the first null or at the ring size.
    auto stamps = [](FigureObject *t) {
        const TraceData *data = get_trace_data(t);
        int n = 0;
        while (data->stamps && n < data->ring_size && data->stamps[n]) ++n;
        return n;
    };
    // The first evaluation stamped the start too.
    ASSERT_EQ(stamps(trace), 4);
    ASSERT_EQ(stamps(image), 4);

    // Emptying, and shrinking: only the length changes, nothing is stamped.
    const int lengths[][2] = {{0, 0}, {-2, 0}, {2, 2}};
    for (const auto &row : lengths) {
        if (row[0] > 0) {
            for (int i = 5; i <= 7; ++i) {
                Point2D at = {double(i), 0};
                ASSERT_EQ(change_point_position(p, &at), 1);
                ASSERT_EQ(evaluate_object(image), 1);
            }
        }
        ASSERT_EQ(read(trace, PROPERTY_TRACE), 1);
        record.request_mask = PROPERTY_TRACE;
        record.trace_length = row[0];
        ASSERT_EQ(set_object_properties(figure, &record, trace), 1);
        // Evaluating after the change shows that no stamp is added back for p's current position.
        ASSERT_EQ(evaluate_object(trace), 1);
        ASSERT_EQ(evaluate_object(image), 1);
        EXPECT_EQ(stamps(trace), row[1]) << row[0];
        EXPECT_EQ(stamps(image), row[1]) << row[0];
    }
    // The two newest remain, mirrored.
    const TraceData *data = get_trace_data(image);
    // With a ring of two, next_index is the slot written next, which holds the older stamp, and
    // the other slot holds the newer. p's last two positions, x = 6 and 7, mirror through the
    // origin to -6 and -7.
    const Point2D *newest = static_cast<const Point2D *>(data->stamps[(data->next_index + 1) % 2]);
    const Point2D *oldest = static_cast<const Point2D *>(data->stamps[data->next_index]);
    EXPECT_DOUBLE_EQ(oldest->x, -6);
    EXPECT_DOUBLE_EQ(newest->x, -7);
}

// A trace longer than a saved document can hold is refused, whole record and
// all, so that no document is saved that would not open again.
TEST_F(ObjectPropertiesTest, TraceLongerThanAFileHoldsIsRefused) {
    FigureObject *p = joined(create_free_point(figure->objects, 1, 0));
    FigureObject *trace = joined(create_trace(figure->objects, p, nullptr));
    ASSERT_NE(trace, nullptr);
    ASSERT_EQ(change_trace_length(trace, 5), 1);
    // A length one above TRACE_MAX_LENGTH is refused by change_trace_length itself, and the ring
    // keeps its five slots.
    EXPECT_EQ(change_trace_length(trace, TRACE_MAX_LENGTH + 1), 0);
    EXPECT_EQ(get_trace_data(trace)->ring_size, 5);

    ASSERT_EQ(read(trace, PROPERTY_TRACE | PROPERTY_STYLE), 1);
    const int pen = record.style.pen_size;
    // A valid pen change travels in the same record as the too-long trace. The write fails as a
    // whole, so both the pen size and the ring stay as they were.
    record.style.pen_size = pen + 3;
    record.trace_length = TRACE_MAX_LENGTH + 1;
    EXPECT_EQ(set_object_properties(figure, &record, trace), 0);
    EXPECT_EQ(get_trace_data(trace)->ring_size, 5);
    ASSERT_EQ(read(trace, PROPERTY_STYLE), 1);
    EXPECT_EQ(record.style.pen_size, pen);

    ASSERT_EQ(read(trace, PROPERTY_TRACE), 1);
    // A length of exactly TRACE_MAX_LENGTH is accepted.
    record.trace_length = TRACE_MAX_LENGTH;
    EXPECT_EQ(set_object_properties(figure, &record, trace), 1);
    EXPECT_EQ(get_trace_data(trace)->ring_size, TRACE_MAX_LENGTH);
}
