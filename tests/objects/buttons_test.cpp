// Buttons: the tool-item command shortcut, style and state reads and
// setters, the label following a text button, sizes and positions refused
// when not finite or negative, memory failures leaving the button as it
// was, and the kind rows answering the box questions with the button codes.
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/kind_rows.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/objects/buttons.h"
#include "core/objects/text_payloads.h"
#include "core/graph/object_lists.h"
#include "support/tool_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <string>

namespace {

// Fixture giving each test its own object list; every button and point the tests create lives in
// it and is freed with it in TearDown.
class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override {
        // A countdown of -1 is how every test here switches injected allocation failures off;
        // doing it before the free means an assertion that returned while failures were armed
        // cannot make the cleanup, or the next test, fail.
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
    }
    // Reads the stored command through the public reader, which must answer 1 even when there is
    // none. A null text is mapped to "(none)" so a missing command compares as a string, and the
    // caller's copy is released here.
    std::string command_of(FigureObject *button) {
        char *text = nullptr;
        EXPECT_EQ(1, read_button_command(button, &text));
        std::string result = text ? text : "(none)";
        release_core_text(text);
        return result;
    }
    ObjectList *list = nullptr;
};

// Only the push style rewrites a shortcut: "item_X" becomes onClick(select_tool(item_X)) and
// "set_tool X" becomes onClick(select_tool(X)). A "set_tool " with nothing after it, a text
// already in onClick form and a bare "item" are kept as given. Both toggle styles keep the text
// untouched, and a null text leaves no command.
TEST_F(ButtonsTest, CommandShortcutForPushButtons) {
    struct Case {
        int style;
        const char *given;
        const char *stored;
    } cases[] = {
        {BUTTON_PUSH, "item_segment", "onClick(select_tool(item_segment))"},
        {BUTTON_PUSH, "set_tool segment", "onClick(select_tool(segment))"},
        {BUTTON_PUSH, "set_tool ", "set_tool "},
        {BUTTON_PUSH, "onClick(hide_objects($1))", "onClick(hide_objects($1))"},
        {BUTTON_PUSH, "item", "item"},
        {BUTTON_TOGGLE, "item_segment", "item_segment"},
        {BUTTON_AUTO_UP_TOGGLE, "set_tool segment", "set_tool segment"},
        {BUTTON_PUSH, nullptr, "(none)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given ? c.given : "null");
        // Each case runs on a fresh text button and a fresh icon button, so the rewrite is checked
        // to be the same for both kinds.
        for (FigureObject *button : {create_text_button(list), create_icon_button(list)}) {
            ASSERT_EQ(1, change_button_style(button, c.style));
            // "old" is stored first, so the null case proves that a change to nothing clears the
            // earlier command rather than keeping it.
            ASSERT_EQ(1, store_button_command(button, "old"));
            EXPECT_EQ(1, change_button_command(button, c.given));
            EXPECT_EQ(c.stored, command_of(button));
        }
    }
    // A free point is not a button, so storing a command on it answers 0.
    FigureObject *point = create_figure_object(list, KIND_POINT_FREE, sizeof(FigureObject), 0, nullptr);
    EXPECT_EQ(0, store_button_command(point, "item_segment"));
}

// Writing the fields directly lets out-of-range values in. The style reader accepts 1 to 3 and the
// state reader only 1 and 2. On refusal each answers 0 and overwrites the preset 9 with 0, so a
// caller never sees a stale output.
TEST_F(ButtonsTest, StyleAndStateReadOnlyInRange) {
    FigureObject *button = create_icon_button(list);
    ButtonData *data = get_button_data(button);
    struct Case {
        int stored, style_ok, state_ok;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 0}, {4, 0, 0}, {-1, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // Written straight into the data, past the setters, which refuse these values.
        data->style = data->state = c.stored;
        int style = 9, state = 9;
        EXPECT_EQ(c.style_ok, read_button_style(button, &style));
        EXPECT_EQ(c.style_ok ? c.stored : 0, style);
        EXPECT_EQ(c.state_ok, query_button_state(button, &state));
        EXPECT_EQ(c.state_ok ? c.stored : 0, state);
    }
}

// One button is reused across the cases, so each style change starts from the state the previous
// case left. Asking a push or auto-up toggle button to be pushed is accepted (answer 1), yet it
// stays released; only the toggle style keeps the pushed state.
TEST_F(ButtonsTest, StateFollowsTheStyle) {
    struct Case {
        int style, asked, state;
    } cases[] = {
        {BUTTON_PUSH, BUTTON_PUSHED, BUTTON_RELEASED},
        {BUTTON_AUTO_UP_TOGGLE, BUTTON_PUSHED, BUTTON_RELEASED},
        {BUTTON_TOGGLE, BUTTON_PUSHED, BUTTON_PUSHED},
        {BUTTON_TOGGLE, BUTTON_RELEASED, BUTTON_RELEASED},
    };
    FigureObject *button = create_text_button(list);
    for (const Case &c : cases) {
        ASSERT_EQ(1, change_button_style(button, c.style));
        EXPECT_EQ(1, change_button_state(button, c.asked));
        EXPECT_EQ(c.state, get_button_data(button)->state);
    }
    // A pushed toggle button made a push button rests released.
    ASSERT_EQ(1, change_button_style(button, BUTTON_TOGGLE));
    ASSERT_EQ(1, change_button_state(button, BUTTON_PUSHED));
    ASSERT_EQ(1, change_button_style(button, BUTTON_PUSH));
    EXPECT_EQ(BUTTON_RELEASED, get_button_data(button)->state);
    // Out of range values are refused and change nothing.
    ASSERT_EQ(1, change_button_style(button, BUTTON_TOGGLE));
    ASSERT_EQ(1, change_button_state(button, BUTTON_PUSHED));
    // The refused states 0, 3 and -1 and the refused styles 0 and 4 bound the ranges the readers
    // accept: states 1 to 2, styles 1 to 3.
    for (int bad : {0, 3, -1}) EXPECT_EQ(0, change_button_state(button, bad));
    for (int bad : {0, 4}) EXPECT_EQ(0, change_button_style(button, bad));
    EXPECT_EQ(BUTTON_TOGGLE, get_button_data(button)->style);
    EXPECT_EQ(BUTTON_PUSHED, get_button_data(button)->state);
}

// The position and size setters copy their values into the text button's label, and evaluating
// through the kind row copies the label's box back.
TEST_F(ButtonsTest, TextButtonCarriesItsLabel) {
    FigureObject *button = create_text_button(list);
    ButtonData *data = get_button_data(button);
    Point2D to{2, 3};
    ASSERT_EQ(1, change_button_position(button, &to));
    ASSERT_EQ(1, change_button_size(button, 4, 1.5));
    EXPECT_EQ(2, data->label.position.x);
    EXPECT_EQ(3, data->label.position.y);
    EXPECT_EQ(4, data->label.width);
    EXPECT_EQ(1.5, data->label.height);
    // Evaluating copies the label's box back (after a layout resized it).
    data->label.position = Point2D{5, 6};
    data->label.width = 7;
    data->label.height = 8;
    ASSERT_EQ(1, get_kind_row(KIND_BUTTON_TEXT)->evaluate(button));
    Point2D position;
    double w, h;
    ASSERT_EQ(1, query_button_position(button, &position));
    ASSERT_EQ(1, query_button_size(button, &w, &h));
    EXPECT_EQ(5, position.x);
    EXPECT_EQ(6, position.y);
    EXPECT_EQ(7, w);
    EXPECT_EQ(8, h);
    // The text size setter sends a button to the button's.
    ASSERT_EQ(1, change_text_size(button, 1, 2));
    EXPECT_EQ(1, data->width);
    EXPECT_EQ(1, data->label.width);
    // An icon button has no label to move.
    FigureObject *icon = create_icon_button(list);
    ASSERT_EQ(1, change_button_position(icon, &to));
    EXPECT_EQ(0, get_button_data(icon)->label.position.x);
    EXPECT_EQ(0, evaluate_button_text(icon));
}

// The button starts at (1, 1) with size 2 by 3. Any negative, NaN or infinite width or height is
// refused by both the button size setter and the text size setter. NaN or infinite coordinates and
// a null point are refused as well.
TEST_F(ButtonsTest, SizesAndPositionsRefused) {
    FigureObject *button = create_text_button(list);
    Point2D at{1, 1};
    ASSERT_EQ(1, change_button_position(button, &at));
    ASSERT_EQ(1, change_button_size(button, 2, 3));
    struct Case {
        double w, h;
    } sizes[] = {{-1, 1}, {1, -0.001}, {NAN, 1}, {1, INFINITY}, {-INFINITY, 1}};
    for (const Case &c : sizes) {
        SCOPED_TRACE(c.w);
        EXPECT_EQ(0, change_button_size(button, c.w, c.h));
        EXPECT_EQ(0, change_text_size(button, c.w, c.h));
    }
    const Point2D positions[] = {{NAN, 0}, {0, INFINITY}};
    for (const Point2D &p : positions) EXPECT_EQ(0, change_button_position(button, &p));
    EXPECT_EQ(0, change_button_position(button, nullptr));
    // Both the button fields and the label fields still hold the values set before the refusals,
    // so no refused call wrote either of them.
    const ButtonData *data = get_button_data(button);
    EXPECT_EQ(1, data->position.x);
    EXPECT_EQ(1, data->label.position.y);
    EXPECT_EQ(2, data->width);
    EXPECT_EQ(3, data->label.height);
    EXPECT_EQ(1, change_button_size(button, 0, 0));  // an empty box is allowed
}

TEST_F(ButtonsTest, IconNameOnlyForIconButtons) {
    FigureObject *icon = create_icon_button(list);
    FigureObject *text = create_text_button(list);
    EXPECT_EQ(1, change_button_icon(icon, "star.png"));
    char *name = nullptr;
    ASSERT_EQ(1, query_button_icon(icon, &name));
    EXPECT_STREQ("star.png", name);
    release_core_text(name);
    // A text button has no icon; the setter refuses it. The reader answers 0 and sets the output
    // to nullptr, replacing the pointer released just above.
    EXPECT_EQ(0, change_button_icon(text, "star.png"));
    EXPECT_EQ(0, query_button_icon(text, &name));
    EXPECT_EQ(nullptr, name);
}

// Each store with the n-th allocation failing answers 0 and keeps the old
// value; once enough allocations succeed it answers 1.
TEST_F(ButtonsTest, MemoryFailureAtEachStepKeepsTheButton) {
    // Each case pairs a setter with a pointer-to-member naming the ButtonData text it fills, so
    // one loop covers the command and the icon name, through both the plain store and the setter.
    // As the first case shows, a fresh icon button expands the shortcut, just as a push button
    // does.
    struct Case {
        const char *name;
        int (*store)(FigureObject *, const char *);
        char *ButtonData::*field;
        const char *given;
        const char *stored;
    } cases[] = {
        {"command", store_button_command, &ButtonData::command, "item_circle", "onClick(select_tool(item_circle))"},
        {"plain command", change_button_command, &ButtonData::command, "onClick(x)", "onClick(x)"},
        {"icon", store_button_icon_name, &ButtonData::icon_name, "b.png", "b.png"},
        {"icon setter", change_button_icon, &ButtonData::icon_name, "c.png", "c.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *button = create_icon_button(list);
        ButtonData *data = get_button_data(button);
        ASSERT_EQ(1, c.store(button, "old"));
        int stored = 0;
        // Countdown n lets n allocations succeed before one fails. The loop stops at the first n
        // that stores, within eight tries. The ASSERT after it fails if a store needs more
        // allocations than that.
        for (long n = 0; n < 8 && !stored; ++n) {
            set_allocation_failure_countdown(n);
            stored = c.store(button, c.given);
            // Switched off right after the call, so only the setter, not the checks, meets the
            // failure.
            set_allocation_failure_countdown(-1);
            if (!stored) {
                EXPECT_STREQ("old", data->*(c.field)) << n;
            }
        }
        ASSERT_EQ(1, stored);
        EXPECT_STREQ(c.stored, data->*(c.field));
    }
    // Reading a copy fails cleanly too.
    FigureObject *button = create_icon_button(list);
    ASSERT_EQ(1, store_button_command(button, "x"));
    // Preset to a non-null dummy value, so the check proves the failing reader writes nullptr
    // instead of leaving its output as it was.
    char *copy = reinterpret_cast<char *>(1);
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, read_button_command(button, &copy));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(nullptr, copy);
}

// Both button kinds are laid out as a 4 by 2 box at the origin and must give the same answers
// through their kind rows.
TEST_F(ButtonsTest, KindRowsAnswerWithTheButtonCodes) {
    for (int kind : {KIND_BUTTON_TEXT, KIND_BUTTON_ICON}) {
        SCOPED_TRACE(kind);
        FigureObject *button = kind == KIND_BUTTON_TEXT ? create_text_button(list) : create_icon_button(list);
        Point2D at{0, 0};
        ASSERT_EQ(1, change_button_position(button, &at));
        ASSERT_EQ(1, change_button_size(button, 4, 2));
        const KindRow *row = get_kind_row(kind);
        struct Case {
            Box2D rect;
            int code, index;
        } cases[] = {
            // The corner wins even though the centre lies inside.
            {{-0.1, -0.1, 0.5, 0.5}, PART_BUTTON_CORNER, 0},
            {{1.9, 1.9, 2.1, 2.1}, PART_BUTTON_SIDE, 2},
            {{1.9, 0.9, 2.1, 1.1}, PART_BUTTON_INTERIOR, 0},
            {{6, 6, 7, 7}, PART_NONE, 0},
        };
        for (const Case &c : cases) {
            // Preset to 5, so a miss must itself write PART_NONE with index 0.
            PickPart part{5, 5, 5};
            EXPECT_EQ(c.code != PART_NONE, row->pick_part(button, &c.rect, &part));
            EXPECT_EQ(c.code, part.code);
            EXPECT_EQ(c.index, part.index);
        }
        // A rectangle wholly inside the button meets it, yet clipping to it answers 0. Only a
        // rectangle that holds the whole box, from (-1, -1) to (5, 3), clips, and its shape has 8
        // entries.
        Box2D inside{1, 0.5, 2, 1.5};
        EXPECT_EQ(1, row->meets_rect(button, &inside));
        DrawShape shape{};
        EXPECT_EQ(0, row->clip(button, &inside, &shape));
        Box2D all{-1, -1, 5, 3};
        EXPECT_EQ(1, row->clip(button, &all, &shape));
        EXPECT_EQ(8, shape.count);
        double d = -1;
        // The point (2, 5) lies straight above the top side y = 2, so its distance is 5 - 2 = 3.
        Point2D p{2, 5};
        EXPECT_EQ(1, row->distance(button, &p, &d));
        EXPECT_DOUBLE_EQ(3, d);
        // Written in the argument order of the button module.
        EXPECT_EQ(1, compute_button_distance(button, &d, &p));
        // The same box as "all", given as four plain numbers in the order 5, 3, -1, -1, with no
        // shape to fill.
        EXPECT_EQ(1, clip_button_to_rect(5, 3, -1, -1, button, nullptr));
    }
}

}  // namespace

namespace {

// Pressing and releasing a button by pointer toggles a toggle button; a
// push button and one that springs back rest released.
class ButtonPressTest : public ToolFigureTest {};

TEST_F(ButtonPressTest, ClickTogglesOnlyToggleButtons) {
    struct Case {
        int style;
        int after_one, after_two;
    } cases[] = {
        {BUTTON_TOGGLE, BUTTON_PUSHED, BUTTON_RELEASED},
        {BUTTON_PUSH, BUTTON_RELEASED, BUTTON_RELEASED},
        {BUTTON_AUTO_UP_TOGGLE, BUTTON_RELEASED, BUTTON_RELEASED},
    };
    // Each case moves x on by 4, from -2 to 2 to 6. The buttons are 2 wide, so they never overlap,
    // and each click at (x + 1, 0.5) hits only the current button's centre.
    double x = -6;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        x += 4;
        FigureObject *button = keep(create_icon_button(list));
        ASSERT_NE(nullptr, button);
        Point2D at{x, 0};
        ASSERT_EQ(1, change_button_position(button, &at));
        ASSERT_EQ(1, change_button_size(button, 2, 1));
        ASSERT_EQ(1, change_button_style(button, c.style));
        click(x + 1, 0.5);
        int state = 0;
        EXPECT_EQ(1, query_button_state(button, &state));
        EXPECT_EQ(c.after_one, state);
        click(x + 1, 0.5);
        EXPECT_EQ(1, query_button_state(button, &state));
        EXPECT_EQ(c.after_two, state);
        // Away from the button nothing changes.
        click(x + 1, 3);
        EXPECT_EQ(1, query_button_state(button, &state));
        EXPECT_EQ(c.after_two, state);
    }
}

// What a drawn button shows: its label markup or icon file name and its
// command, each a copy the caller owns; nothing for other objects, and on a
// memory failure nothing either, with no copy left behind.
TEST_F(ButtonsTest, DrawnTextsAreCopiesOfLabelOrIconAndCommand) {
    FigureObject *text_button = create_text_button(list);
    // The markup is set directly with a duplicated text, because the test needs a label text that
    // no setter here provides.
    get_button_data(text_button)->label.markup = duplicate_text("<B>Go</B>");
    ASSERT_EQ(1, store_button_command(text_button, "onClick(show($1))"));
    FigureObject *icon_button = create_icon_button(list);
    ASSERT_EQ(1, store_button_icon_name(icon_button, "play.png"));
    // A fresh icon button with no icon name or command: the query still answers 1, with both
    // outputs null.
    FigureObject *bare = create_icon_button(list);
    FigureObject *point = create_figure_object(list, KIND_POINT_FREE, sizeof(FigureObject), 0, nullptr);
    FigureObject *box = create_container(list);
    struct Case {
        const char *name;
        FigureObject *object;
        int answer;
        const char *text, *command;   // nullptr: none given
    } cases[] = {
        {"text button", text_button, 1, "<B>Go</B>", "onClick(show($1))"},
        {"icon button", icon_button, 1, "play.png", nullptr},
        {"empty button", bare, 1, nullptr, nullptr},
        {"point", point, 0, nullptr, nullptr},
        {"container", box, 0, nullptr, nullptr},
        {"no object", nullptr, 0, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char stale = 0;
        // Both outputs point at a local byte beforehand, so every case proves the query writes
        // both, nulls included, even when it answers 0.
        char *text = &stale, *command = &stale;
        EXPECT_EQ(c.answer, query_button_texts(c.object, &text, &command));
        EXPECT_EQ(c.text ? std::string(c.text) : "(none)", text ? std::string(text) : "(none)");
        EXPECT_EQ(c.command ? std::string(c.command) : "(none)", command ? std::string(command) : "(none)");
        // The text handed back must be a separate copy, not the label's own markup pointer, since
        // it is released just after.
        if (c.text && c.object == text_button) {
            EXPECT_NE(get_button_data(text_button)->label.markup, text);
        }
        release_core_text(text);
        release_core_text(command);
    }
    char stale = 0;
    char *text = &stale;
    // Without a place for the command the query refuses and still sets the text output to nullptr.
    EXPECT_EQ(0, query_button_texts(text_button, &text, nullptr));
    EXPECT_EQ(nullptr, text);

    // Both copies or neither: a failing second copy releases the first.
    for (FigureObject *button : {text_button, icon_button}) {
        ASSERT_EQ(1, store_button_command(button, "onClick(hide($2))"));
        // Step n lets n allocations succeed. Each failing step must leave both outputs null, so a
        // failure on the second copy cannot leak or hand back the first. The ASSERT requires
        // success by step 3 at the latest.
        for (long step = 0;; ++step) {
            SCOPED_TRACE(step);
            char *shown = nullptr, *command = nullptr;
            set_allocation_failure_countdown(step);
            const int answer = query_button_texts(button, &shown, &command);
            set_allocation_failure_countdown(-1);
            if (answer) {
                EXPECT_STREQ("onClick(hide($2))", command);
                EXPECT_NE(nullptr, shown);
                release_core_text(shown);
                release_core_text(command);
                break;
            }
            EXPECT_EQ(nullptr, shown);
            EXPECT_EQ(nullptr, command);
            ASSERT_LT(step, 3);
        }
    }
}

}  // namespace
