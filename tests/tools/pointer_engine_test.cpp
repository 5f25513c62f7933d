// The pointer engine: click against drag, repeated and refused events, the
// selection rectangle and the view drag, cursors from the construction tool,
// one-shot tools, and the keys that act on a construction.
#include "core/base/tool_settings.h"
#include "core/base/core_memory.h"
#include "core/model/builders.h"
#include "core/model/object_state.h"
#include "core/graph/evaluation.h"
#include "core/base/object_kinds.h"
#include "core/objects/activity_payloads.h"
#include "core/tools/pointer_engine.h"
#include "support/tool_fixtures.h"

#include <limits.h>
#include <string>
#include <vector>

namespace {

enum { SEGMENT_TOOL = 42, INTERSECTION_TOOL = 38 };

class PointerEngineTest : public ToolFigureTest {};

// The cases show the threshold is checked per axis rather than as a distance: (-4, -4) lies about
// 5.7 pixels away yet stays a click, while (4, 5) becomes a drag because its vertical offset alone
// reaches 5.
TEST_F(PointerEngineTest, DragStartsAtFivePixelsOnEitherAxis) {
    // With the rectangle mode on, a drag under the pointer tool turns into a selection rectangle,
    // so pointer.rectangle and the cursor follow pointer.moved in every case.
    figure->modes.selection_rect = 1;
    struct Case { int dx, dy; int moved; } cases[] = {
        {4, 0, 0}, {0, 4, 0}, {-4, -4, 0}, {5, 0, 1}, {0, 5, 1}, {-5, 0, 1}, {0, -5, 1}, {4, 5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        ASSERT_EQ(1, figure_pointer_press(figure, 300, 300, 1, 0));
        EXPECT_EQ(1, figure_pointer_move(figure, 300 + c.dx, 300 + c.dy, 0));
        EXPECT_EQ(c.moved, figure->pointer.moved);
        EXPECT_EQ(c.moved, figure->pointer.rectangle);
        EXPECT_EQ(c.moved ? CURSOR_SELECTION_RECT : CURSOR_DEFAULT, figure->pointer.cursor);
        // Coming back does not make it a click again.
        figure_pointer_move(figure, 300, 300, 0);
        EXPECT_EQ(c.moved, figure->pointer.moved);
        // The release resets pressed, moved and the cursor, so each case starts again from a fresh
        // press at (300, 300).
        EXPECT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(0, figure->pointer.pressed);
        EXPECT_EQ(0, figure->pointer.moved);
        EXPECT_EQ(CURSOR_DEFAULT, figure->pointer.cursor);
    }
}

TEST_F(PointerEngineTest, RepeatedAndRefusedEvents) {
    // A move to the stored pixel does nothing.
    ASSERT_EQ(1, figure_pointer_move(figure, 310, 320, 0));
    // The cursor is set by hand to an arbitrary value to see whether a repeated move touches
    // pointer state: a move to the same pixel leaves it at 77, and a move one pixel away
    // recomputes it to the default.
    figure->pointer.cursor = 77;
    EXPECT_EQ(1, figure_pointer_move(figure, 310, 320, 0));
    EXPECT_EQ(77, figure->pointer.cursor);
    EXPECT_EQ(1, figure_pointer_move(figure, 311, 320, 0));
    EXPECT_EQ(CURSOR_DEFAULT, figure->pointer.cursor);
    // A second press while one is in progress is refused.
    ASSERT_EQ(1, figure_pointer_press(figure, 311, 320, 1, 0));
    // A refused press returns 0 and leaves the stored press position at 311, the first press's x.
    EXPECT_EQ(0, figure_pointer_press(figure, 400, 400, 1, 0));
    EXPECT_EQ(311, figure->pointer.press_x);
    EXPECT_EQ(1, pointer_engine_release(figure));
    // A release with no press in progress returns 0.
    EXPECT_EQ(0, pointer_engine_release(figure));
    // A refresh needs a stored position.
    reset_pointer_state(figure, 0);
    figure->pointer.refresh = 1;
    EXPECT_EQ(0, pointer_engine_move(figure, 0, 1, 1));
    EXPECT_EQ(0, figure->pointer.refresh);
    EXPECT_EQ(0, figure->pointer.has_position);
    // Each engine entry point returns 0 for a null figure.
    EXPECT_EQ(0, pointer_engine_move(nullptr, 0, 1, 1));
    EXPECT_EQ(0, pointer_engine_press(nullptr, 1, 0, 1, 1));
    EXPECT_EQ(0, pointer_engine_release(nullptr));
}

TEST_F(PointerEngineTest, SelectionRectangleAndViewDragOnlyUnderTheirConditions) {
    struct Case {
        const char *name;
        int tool;
        int selection_rect, drag_figure;
        int press_modifiers;
        int rectangle, panned;
    } cases[] = {
        {"rectangle", TOOL_POINTER, 1, 0, 0, 1, 0},
        {"rectangle mode off", TOOL_POINTER, 0, 0, 0, 0, 0},
        {"rectangle with Shift at the press", TOOL_POINTER, 1, 0, POINTER_MODIFIER_SHIFT, 0, 0},
        {"a construction in progress", SEGMENT_TOOL, 1, 0, 0, 0, 0},
        {"view drag", TOOL_POINTER, 1, 1, POINTER_MODIFIER_CTRL, 0, 1},
        {"view drag mode off", TOOL_POINTER, 1, 0, POINTER_MODIFIER_CTRL, 0, 0},
        {"view drag with Ctrl and Shift", TOOL_POINTER, 1, 1, POINTER_MODIFIER_CTRL | POINTER_MODIFIER_SHIFT, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(c.tool);
        figure->modes.selection_rect = c.selection_rect;
        figure->modes.drag_figure = c.drag_figure;
        // The origin is reset in each case so that the expected pan is measured from ORIGIN.
        set_figure_origin(figure, ORIGIN, ORIGIN);
        ASSERT_EQ(1, figure_pointer_press(figure, 200, 200, 1, c.press_modifiers));
        // The move from (200, 200) to (230, 190) is dx 30, dy -10, so a pan shifts the origin by
        // the same pixels, giving ORIGIN + 30 and ORIGIN - 10.
        figure_pointer_move(figure, 230, 190, 0);
        EXPECT_EQ(c.rectangle, figure->pointer.rectangle);
        EXPECT_EQ(c.panned, figure->drag.panned);
        EXPECT_EQ(c.panned ? ORIGIN + 30 : ORIGIN, figure->origin_x);
        EXPECT_EQ(c.panned ? ORIGIN - 10 : ORIGIN, figure->origin_y);
        if (c.panned) {
            EXPECT_EQ(CURSOR_PANNING, figure->pointer.cursor);
        }
        pointer_engine_release(figure);
    }
}

// An origin read from a file may lie at the int limits: a view drag past
// them stops there instead of wrapping the page to the far side.
TEST_F(PointerEngineTest, AViewDragStopsAtTheLimitsOfTheOrigin) {
    use(TOOL_POINTER);
    figure->modes.drag_figure = 1;
    // INT_MAX - 10 moved by 30 would overflow, so it clamps to INT_MAX, and INT_MIN + 10 moved by
    // -30 clamps to INT_MIN; the third case shows that a move away from the limit is applied in
    // full, giving INT_MAX - 40.
    struct Case { int origin, dx, expected; } cases[] = {
        {INT_MAX - 10, 30, INT_MAX}, {INT_MIN + 10, -30, INT_MIN}, {INT_MAX - 10, -30, INT_MAX - 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin << " by " << c.dx);
        set_figure_origin(figure, c.origin, c.origin);
        ASSERT_EQ(1, figure_pointer_press(figure, 200, 200, 1, POINTER_MODIFIER_CTRL));
        // Both axes move by the same offset, so origin_x and origin_y share one expected value.
        figure_pointer_move(figure, 200 + c.dx, 200 + c.dx, 0);
        EXPECT_EQ(1, figure->drag.panned);
        EXPECT_EQ(c.expected, figure->origin_x);
        EXPECT_EQ(c.expected, figure->origin_y);
        pointer_engine_release(figure);
    }
}

// Holds "event:command" strings from the host action callback; each case clears it before its
// click.
std::vector<std::string> g_host_commands;

// A null event or command is recorded as an empty string. The fourth argument is ignored, and the
// return value of 1 reports that the action was handled.
int record_host_action(Figure *, const char *event, const char *command, const char *) {
    g_host_commands.push_back(std::string(event ? event : "") + ":" + (command ? command : ""));
    return 1;
}

TEST_F(PointerEngineTest, GenericOnClickOnlyForAPointerClickWithoutDrag) {
    FigureObject *p = point(0, 0);
    // The expected record "onClick:ring" shows that the host receives the event name and the
    // command name separately, without the argument.
    p->generic_command = duplicate_text("onClick(ring(1))");
    FigureNotifyCallbacks notices = {};
    notices.host_action = record_host_action;
    ASSERT_EQ(1, set_figure_notify_callbacks(&notices, figure));
    struct Case { const char *name; int tool; int dx, dy; int fired; } cases[] = {
        {"click", TOOL_POINTER, 0, 0, 1},
        {"a move of 4 pixels is still a click", TOOL_POINTER, 4, -4, 1},
        {"a drag of 5 pixels", TOOL_POINTER, 5, 0, 0},
        {"a drag of 5 pixels up", TOOL_POINTER, 0, -5, 0},
        {"under a construction tool", SEGMENT_TOOL, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(c.tool);
        g_host_commands.clear();
        // The move first puts the pointer over the point, so the press lands on it as in a real
        // click.
        move(0, 0);
        ASSERT_EQ(1, figure_pointer_press(figure, px(0), py(0), 1, 0));
        // Offsets of 4 pixels stay under the drag threshold and still fire. An offset of 5 on
        // either axis makes it a drag, which fires nothing.
        figure_pointer_move(figure, px(0) + c.dx, py(0) + c.dy, 0);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(c.fired ? std::vector<std::string>{"onClick:ring"} : std::vector<std::string>{}, g_host_commands);
        use(TOOL_POINTER);
    }
}

TEST_F(PointerEngineTest, AClickOnAnAnswerChecksItAndTheUncheckModeClearsARepeatedOne) {
    FigureObject *question = create_mcq(figure->objects);
    ASSERT_NE(nullptr, question);
    McqData *q = get_mcq_data(question);
    // The cases run in order on one question, and each one depends on the checks left by the
    // previous case. For example, the fourth case clears answer 2, which the third case checked.
    struct Case { const char *name; int uncheck_mode; int index; int expected[3]; } cases[] = {
        {"first answer", 0, 1, {0, 1, 0}},
        {"the checked answer again stays", 0, 1, {0, 1, 0}},
        {"another answer takes the check", 0, 2, {0, 0, 1}},
        {"again under the uncheck mode clears", 1, 2, {0, 0, 0}},
        {"a new answer under the uncheck mode", 1, 0, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        figure->modes.uncheck_mcq_button_on_click = c.uncheck_mode;
        // The press position does not matter: the widget fields set below decide which answer the
        // release acts on.
        ASSERT_EQ(1, figure_pointer_press(figure, px(5), py(5), 1, 0));
        // The press on the answer, as the question's part picking reports it.
        figure->drag.widget_part = WIDGET_MCQ_ANSWER;
        figure->drag.widget_object = question;
        figure->drag.widget_index = c.index;
        figure->drag.widget_on_part = 1;
        ASSERT_EQ(1, pointer_engine_release(figure));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.expected[i], q->responses[i].checked) << i;
    }
}

TEST_F(PointerEngineTest, CursorFollowsThePickFeedback) {
    point(0, 0);
    use(SEGMENT_TOOL);
    // The point at (0.05, 0) is still within the pick of the point at the origin, so it shows the
    // finger cursor. The pen cursor appears where the segment tool would make its own point.
    struct Case { double x, y; int cursor; } cases[] = {
        {0, 0, CURSOR_FINGER},   // an existing point
        {3, 3, CURSOR_PEN},      // the tool's own new point
        {0.05, 0, CURSOR_FINGER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        move(c.x, c.y);
        EXPECT_EQ(c.cursor, figure->pointer.cursor);
        // The hint key stays the same whether the tool would take an existing point or make a new
        // one.
        ASSERT_NE(nullptr, figure->hover.hint_key);
        EXPECT_EQ(std::string("line_segment_by_x"), figure->hover.hint_key);
    }
    use(TOOL_POINTER);
    move(0, 0);
    // The pointer tool over a point: a click would select it.
    EXPECT_EQ(CURSOR_FINGER, figure->pointer.cursor);
    // A construction tool with nothing to pick leaves the default cursor.
    use(35);
    move(0, -6);
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(CURSOR_DEFAULT, figure->pointer.cursor);
}

TEST_F(PointerEngineTest, OneShotToolReturnsToThePointerAfterItsCommit) {
    point(0, 0);
    ToolSettings settings = {};
    settings.one_shot = 1;
    // With one_shot set, the tool goes back to the pointer after its first commit.
    ASSERT_EQ(1, select_figure_tool(figure, SEGMENT_TOOL, &settings));
    int before = count();
    click(0, 0);
    EXPECT_EQ(SEGMENT_TOOL, figure->current_tool) << "a pick is not a commit";
    // The second click makes a new end point and the segment, which accounts for the two extra
    // objects.
    click(2, 1);
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
    EXPECT_EQ(before + 2, count());
    EXPECT_EQ(KIND_LINE_SEGMENT_BY_TWO_POINTS, list->last->kind);
}

TEST_F(PointerEngineTest, DragOfAConstructionClickStillCommits) {
    // Nothing was grabbed, so a construction click that wandered is still a click.
    point(0, 0);
    use(SEGMENT_TOOL);
    click(0, 0);
    move(3, 0);
    // Pressing at the hovered spot and dragging 8 pixels sets moved. The release still commits,
    // and the count does not change because the previewed point and segment are the objects that
    // are kept.
    ASSERT_EQ(1, figure_pointer_press(figure, px(3), py(0), 1, 0));
    figure_pointer_move(figure, px(3) + 8, py(0), 0);
    ASSERT_EQ(1, figure->pointer.moved);
    int before = count();
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_EQ(before, count());
    EXPECT_EQ(KIND_LINE_SEGMENT_BY_TWO_POINTS, list->last->kind);
    EXPECT_EQ(0, list->last->tool_use_count);
}

TEST_F(PointerEngineTest, EnterEscapeAndBackspaceOnAConstruction) {
    FigureObject *a = point(0, 0);
    struct Case {
        const char *name;
        int key;
        int made;    // a segment was committed
        int picks;   // left after the key
    } cases[] = {
        {"Enter commits the previewed segment", FIGURE_KEY_ENTER, 1, 0},
        {"Escape drops the pick", FIGURE_KEY_ESCAPE, 0, 0},
        {"Backspace drops the pick", FIGURE_KEY_BACKSPACE, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int before = count();
        use(SEGMENT_TOOL);
        click(0, 0);
        move(4, 1);
        // Step 2 means one point is picked and the segment is previewed at (4, 1).
        ASSERT_EQ(2, figure->tool_state->step);
        FigureObject *segment = candidate(0);
        ASSERT_NE(nullptr, segment);
        EXPECT_EQ(1, figure_key_press(figure, c.key));
        // None of the three keys leaves the segment tool; they differ only in what is left picked
        // and what is committed.
        EXPECT_EQ(SEGMENT_TOOL, figure->current_tool);
        EXPECT_EQ(c.picks, figure->tool_state->picked.count);
        use(TOOL_POINTER);
        // The count is checked after switching to the pointer, which drops the previews. Enter
        // leaves the new end point and the segment, and the other keys leave nothing.
        EXPECT_EQ(before + (c.made ? 2 : 0), count());
        if (c.made) {
            EXPECT_EQ(KIND_LINE_SEGMENT_BY_TWO_POINTS, list->last->kind);
            EXPECT_EQ(a, list->last->parents[0]);
        }
    }
}

// A button that reacts under the tool takes the click; what the tool showed
// where the pointer was before reaching it must not be made there at the
// click (with the button selected the press grabs it instead of pressing it).
TEST_F(PointerEngineTest, AClickOnAButtonMakesNothingWhereThePointerWasBefore) {
    enum { POINT_TOOL = 34 };
    FigureObject *button = keep(create_text_button(list));
    Point2D at = {0, 0};
    // The button spans (0, 0) with size 3 by 1 and is evaluated, so the press at (1, 0.5) falls on
    // it.
    ASSERT_EQ(1, change_button_position(button, &at));
    ASSERT_EQ(1, change_button_size(button, 3, 1));
    evaluate_object(button);
    // The same click is run on the button unselected and then selected.
    for (int selected : {0, 1}) {
        SCOPED_TRACE(selected ? "selected button" : "button");
        use(POINT_TOOL);
        ASSERT_EQ(1, set_object_selected(figure, button, selected));
        const int before = count();
        // The first move off the button must show a new-point preview, so the checks after it
        // prove that moving onto the button drops it.
        move(6, 4);
        ASSERT_NE(nullptr, candidate(0)) << "a new point is shown at the pointer";
        move(1, 0.5);
        EXPECT_EQ(nullptr, candidate(0)) << "over the button the tool shows nothing";
        EXPECT_EQ(nullptr, tool()->hovered);
        ASSERT_EQ(1, figure_pointer_press(figure, px(1), py(0.5), 1, 0));
        ASSERT_EQ(1, pointer_engine_release(figure));
        use(TOOL_POINTER);
        EXPECT_EQ(before, count()) << "no point was made away from the click";
        EXPECT_EQ(KIND_BUTTON_TEXT, list->last->kind);
    }
}

// The expression tool names the variable the next number fills; the hover
// record carries that name to the hint text's "${varname}", and loses it with
// the hint.
TEST_F(PointerEngineTest, ExpressionToolHintCarriesTheVariableName) {
    const struct {
        const char *formula;
        double y;
        const char *variable;
    } rows[] = {{"x+2*y", 5, "x"}, {"t-1", 10, "t"}};
    for (const auto &row : rows) {
        FigureObject *expression = keep(create_expression(list, row.formula));
        FigureObject *label = keep(create_glued_text(list, &expression, 1));
        Point2D at = {5, row.y};
        change_text_position(label, &at);
        change_text_size(label, 2, 1);
    }
    // No tool settings are passed.
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_EXPRESSION_INSTANCIATION, nullptr));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.formula);
        // The labels are 2 by 1 with their position at (5, y), so the point (6, y + 0.5) is over
        // the label of that row.
        move(6, row.y + 0.5);
        EXPECT_STREQ("number_expression_instanciation_instanciate_x", figure->hover.hint_key);
        ASSERT_NE(nullptr, figure->hover.variable_name);
        EXPECT_STREQ(row.variable, figure->hover.variable_name);
        // Moving to (30, 30), away from both labels, loses the hint and its variable name.
        move(30, 30);
        EXPECT_EQ(nullptr, figure->hover.variable_name);
    }
}

}  // namespace
