// Click actions at the release: the flags each pointer-type tool sets, the
// style tools, one-click editing and the free-object tools that create or
// edit texts, numbers, timers, expressions and buttons.
#include "core/base/tool_settings.h"
#include "core/model/action_interpreter.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/selection_sets.h"
#include "core/model/text_editing.h"
#include "core/model/timers.h"
#include "core/objects/calculator_object.h"
#include "core/objects/rich_text.h"
#include "core/objects/widget_boxes.h"
#include "core/objects/sliders.h"
#include "core/objects/mcq_questions.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/number_objects.h"
#include "core/tools/click_actions.h"
#include "support/tool_fixtures.h"

#include <functional>
#include <string>
#include <vector>

namespace {

struct Notices {
    int states = 0, added = 0, deleted = 0;
    int freed_strings = 0;
    std::vector<std::string> editor;
    TextEditNotifier *notifier = nullptr;   // the core's, until the editor drops the edit
};

Notices *g = nullptr;

// The editor drops an edit as a host does: it tells the core once.
void drop_edit() {
    TextEditNotifier *notifier = g->notifier;
    g->notifier = nullptr;
    if (notifier && notifier->finished) notifier->finished(notifier->owner);
}
// The host refreshes its selection set on this notice.
int on_states(Figure *figure) {
    select_objects_by_filter(figure, filter_selected_visible);
    return ++g->states;
}
int on_added(Figure *) { return ++g->added; }
int on_deleted(Figure *) { return ++g->deleted; }
int host_command(Figure *, char **out) {
    *out = duplicate_text("run: hello");
    return 1;
}
int free_host_string(Figure *, char *text) {
    ++g->freed_strings;
    release_block(text);
    return 1;
}
void editor_begin(TextEditorCallbacks *, RichText *, const TextEditorRect *, TextEditNotifier *notifier) {
    g->editor.push_back("begin");
    drop_edit();
    g->notifier = notifier;
}
void editor_insert(TextEditorCallbacks *, const RichText *) { g->editor.push_back("insert"); }
void editor_end(TextEditorCallbacks *) {
    g->editor.push_back("end");
    drop_edit();
}
// The user typed something: an edit never leaves a text empty here.
void editor_store(TextEditorCallbacks *, RichText *text) {
    g->editor.push_back("store");
    set_rich_text_string(text, "typed");
}

class ClickActionsTest : public ToolFigureTest {
public:
    void SetUp() override {
        ToolFigureTest::SetUp();
        figure->width = figure->height = 1000;
        g = &notices;
        FigureNotifyCallbacks &n = figure->callbacks.notices;
        n.states_changed = on_states;
        n.objects_changed = on_added;
        n.objects_deleted = on_deleted;
        figure->callbacks.services.get_new_button_command = host_command;
        figure->callbacks.services.free_string = free_host_string;
        zero_block(sizeof editor, &editor);
        editor.begin_edit = editor_begin;
        editor.insert = editor_insert;
        editor.end_edit = editor_end;
        editor.store = editor_store;
        figure->text_editor = &editor;
        a = point(0, 0);
        b = point(4, 0);
        segment = keep(create_segment(list, a, b));
        on = keep(create_point_on_object(list, segment));
        Point2D middle = {2, 0};
        change_point_position(on, &middle);
        FigureObject *corners[] = {point(10, 0), point(12, 0), point(10, 2)};
        triangle = keep(create_polygon(list, corners, 3));
    }
    void TearDown() override {
        end_text_edit(figure);
        drop_edit();
        figure->text_editor = nullptr;
        ToolFigureTest::TearDown();
    }
    // A label of the object at (20, y), of size 2, that neither moves nor
    // edits: what a click on it does comes from the object it shows.
    FigureObject *locked_label(FigureObject *shown, double y) {
        FigureObject *label = keep(create_glued_text(list, &shown, 1));
        Point2D at = {20, y};
        change_text_position(label, &at);
        change_text_size(label, 2, 1);
        set_object_flags(figure, label, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
        return label;
    }
    void use_with(int tool, int one_shot) {
        ToolSettings settings = {};
        settings.one_shot = one_shot;
        ASSERT_EQ(1, select_figure_tool(figure, tool, one_shot ? &settings : nullptr));
    }
    void rectangle(Point2D from, Point2D to, int modifiers = 0) {
        move(from.x, from.y, modifiers);
        ASSERT_EQ(1, figure_pointer_press(figure, px(from.x), py(from.y), 1, modifiers));
        move((from.x + to.x) / 2, (from.y + to.y) / 2, modifiers);
        move(to.x, to.y, modifiers);
        ASSERT_EQ(1, pointer_engine_release(figure));
    }
    int has(FigureObject *object, uint32_t flag) const { return object && (object->flags & flag) ? 1 : 0; }
    FigureObject *text_at(double x, double y) {
        FigureObject *text = keep(create_free_text(list));
        Point2D at = {x, y};
        change_text_position(text, &at);
        change_text_size(text, 2, 1);
        change_text_content(text, "words");
        set_object_flags(figure, text, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
        return text;
    }

    Notices notices;
    TextEditorCallbacks editor;
    FigureObject *a = nullptr, *b = nullptr, *segment = nullptr, *on = nullptr, *triangle = nullptr;
};

TEST_F(ClickActionsTest, FlagToolsTable) {
    struct Case {
        const char *name;
        int tool;
        std::function<void(ClickActionsTest *)> before;
        std::function<void(ClickActionsTest *)> act;
        std::function<void(ClickActionsTest *)> check;
        int states_notices;
    } cases[] = {
        {"pointer click on empty space deselects all", TOOL_POINTER,
         [](ClickActionsTest *t) { set_object_selected(t->figure, t->a, 1); },
         [](ClickActionsTest *t) { t->click(-5, -5); },
         [](ClickActionsTest *t) { EXPECT_EQ(0, t->has(t->a, STATE_SELECTED)); }, -1},
        {"a Shift-click on empty space keeps the selection", TOOL_POINTER,
         [](ClickActionsTest *t) { set_object_selected(t->figure, t->a, 1); },
         [](ClickActionsTest *t) { t->click(-5, -5, POINTER_MODIFIER_SHIFT); },
         [](ClickActionsTest *t) { EXPECT_EQ(1, t->has(t->a, STATE_SELECTED)); }, -1},
        {"a Shift-click adds", TOOL_POINTER, [](ClickActionsTest *t) { set_object_selected(t->figure, t->a, 1); },
         [](ClickActionsTest *t) { t->click(4, 0, POINTER_MODIFIER_SHIFT); },
         [](ClickActionsTest *t) {
             EXPECT_EQ(1, t->has(t->a, STATE_SELECTED));
             EXPECT_EQ(1, t->has(t->b, STATE_SELECTED));
         },
         -1},
        {"a Ctrl-click toggles one object", TOOL_POINTER,
         [](ClickActionsTest *t) {
             set_object_selected(t->figure, t->a, 1);
             set_object_selected(t->figure, t->b, 1);
         },
         [](ClickActionsTest *t) { t->click(0, 0, POINTER_MODIFIER_CTRL); },
         [](ClickActionsTest *t) {
             EXPECT_EQ(0, t->has(t->a, STATE_SELECTED));
             EXPECT_EQ(1, t->has(t->b, STATE_SELECTED));
         },
         -1},
        {"a click on a point lying on a segment selects the point only", TOOL_POINTER, nullptr,
         [](ClickActionsTest *t) { t->click(2, 0); },
         [](ClickActionsTest *t) {
             EXPECT_EQ(1, t->has(t->on, STATE_SELECTED));
             EXPECT_EQ(0, t->has(t->segment, STATE_SELECTED));
         },
         -1},
        {"a rectangle selects both", TOOL_POINTER, nullptr,
         [](ClickActionsTest *t) { t->rectangle({-1, -1}, {5, 1}); },
         [](ClickActionsTest *t) {
             EXPECT_EQ(1, t->has(t->on, STATE_SELECTED));
             EXPECT_EQ(1, t->has(t->segment, STATE_SELECTED));
             EXPECT_EQ(1, t->has(t->a, STATE_SELECTED));
             EXPECT_EQ(0, t->has(t->triangle, STATE_SELECTED));
         },
         -1},
        {"the mask tool hides, then shows again", TOOL_MASK, nullptr,
         [](ClickActionsTest *t) {
             t->click(0, 0);
             EXPECT_EQ(1, t->has(t->a, STATE_HIDDEN));
             t->click(0, 0);
         },
         [](ClickActionsTest *t) { EXPECT_EQ(0, t->has(t->a, STATE_HIDDEN)); }, 2},
        {"a Ctrl-click on empty space shows every hidden object", TOOL_MASK,
         [](ClickActionsTest *t) {
             set_object_hidden(t->figure, t->a, 1);
             set_object_hidden(t->figure, t->b, 1);
         },
         [](ClickActionsTest *t) { t->click(-5, -5, POINTER_MODIFIER_CTRL); },
         [](ClickActionsTest *t) { EXPECT_EQ(0, t->has(t->a, STATE_HIDDEN) + t->has(t->b, STATE_HIDDEN)); }, 1},
        // The pupil's hide tool: what the author hid and locked stays hidden,
        // as do a text zone under the player's restrictions and what lies on
        // another page only.
        {"a Ctrl-click on empty space shows only what the unlocked mask tool could show", TOOL_MASK_UNLOCKED,
         [](ClickActionsTest *t) {
             t->figure->modes.player_restrictions = 1;
             FigureObject *zone = t->keep(create_text_zone(t->list));
             ASSERT_NE(nullptr, zone);
             ASSERT_EQ(1, set_layer_flags(2, t->figure, 0));
             FigureObject *elsewhere = t->point(30, 30);
             ASSERT_EQ(1, clear_object_layers(elsewhere));
             ASSERT_EQ(1, add_object_layer(elsewhere, 2));
             for (FigureObject *o : {t->a, t->b, t->triangle, zone, elsewhere}) set_object_hidden(t->figure, o, 1);
             set_object_edit_locked(t->figure, t->a, 1);
             set_object_edit_locked(t->figure, t->triangle, 1);
         },
         [](ClickActionsTest *t) { t->click(-5, -5, POINTER_MODIFIER_CTRL); },
         [](ClickActionsTest *t) {
             EXPECT_EQ(0, t->has(t->b, STATE_HIDDEN)) << "unlocked: shown";
             EXPECT_EQ(1, t->has(t->a, STATE_HIDDEN)) << "edit-locked point";
             EXPECT_EQ(1, t->has(t->triangle, STATE_HIDDEN)) << "edit-locked polygon";
             int others = 0;
             for (FigureObject *o = t->list->first; o; o = o->next) {
                 const bool elsewhere = o->layer_count == 1 && o->layer_ids[0] == 2;
                 if (o->kind != KIND_TEXT_FREE_TEXT_ZONE && !elsewhere) continue;
                 ++others;
                 EXPECT_EQ(1, t->has(o, STATE_HIDDEN)) << (elsewhere ? "on another page" : "the text zone");
             }
             EXPECT_EQ(2, others);
         },
         1},
        {"a plain click on empty space clears nothing", TOOL_MASK,
         [](ClickActionsTest *t) { set_object_hidden(t->figure, t->a, 1); },
         [](ClickActionsTest *t) { t->click(-5, -5); },
         [](ClickActionsTest *t) { EXPECT_EQ(1, t->has(t->a, STATE_HIDDEN)); }, 0},
        {"the tangram tool marks a polygon and makes its fill opaque", 20,
         [](ClickActionsTest *t) {
             StyleAttributes style;
             get_object_style(t->triangle, t->figure, &style);
             style.display_flags = 0;
             style.filled = 1;
             style.fill_color[3] = 0.3;
             set_object_style(t->figure, &style, t->triangle);
         },
         [](ClickActionsTest *t) { t->click(11, 0); },
         [](ClickActionsTest *t) {
             EXPECT_EQ(1, t->has(t->triangle, STATE_TANGRAM));
             StyleAttributes style;
             get_object_style(t->triangle, t->figure, &style);
             EXPECT_DOUBLE_EQ(1.0, style.fill_color[3]);
         },
         1},
        {"the move-lock tool: no modifier toggles, Shift clears, Ctrl sets", TOOL_LOCK_MOVE, nullptr,
         [](ClickActionsTest *t) {
             t->click(4, 0);
             EXPECT_EQ(1, t->has(t->b, STATE_MOVE_LOCKED));
             t->click(4, 0, POINTER_MODIFIER_CTRL);
             EXPECT_EQ(1, t->has(t->b, STATE_MOVE_LOCKED));
             t->click(4, 0, POINTER_MODIFIER_SHIFT);
         },
         [](ClickActionsTest *t) { EXPECT_EQ(0, t->has(t->b, STATE_MOVE_LOCKED)); }, 2},
        {"the animate tool gives its speed", 18, [](ClickActionsTest *t) {
             t->figure->tool_parameters.animation_parameter = 2.5;
         },
         [](ClickActionsTest *t) { t->click(4, 0); },
         [](ClickActionsTest *t) {
             EXPECT_EQ(1, t->has(t->b, STATE_ANIMATED));
             AnimationParameters parameters;
             ASSERT_EQ(1, get_animation_parameters(&parameters, t->b, t->figure));
             EXPECT_DOUBLE_EQ(2.5, parameters.speed);
         },
         1},
        {"the delete tool deletes what it clicks and its dependants", TOOL_DELETE, nullptr,
         [](ClickActionsTest *t) { t->click(4, 0); },
         [](ClickActionsTest *t) {
             for (FigureObject *o = t->list->first; o; o = o->next) {
                 EXPECT_NE(KIND_LINE_SEGMENT_BY_TWO_POINTS, o->kind);
             }
             EXPECT_EQ(1, g->deleted);
         },
         -1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        free_figure(&figure);
        notices = Notices();
        SetUp();
        use(k.tool);
        if (k.before) k.before(this);
        notices.states = 0;
        k.act(this);
        k.check(this);
        if (k.states_notices >= 0) {
            EXPECT_EQ(k.states_notices, notices.states);
        }
    }
}

TEST_F(ClickActionsTest, ToolsActOnWhatTextsShow) {
    FigureObject *number = keep(create_free_number(list, 4));
    FigureObject *timer = keep(create_symbolic_number(list, "timer"));
    register_timer(timer, figure);
    locked_label(number, 0);
    locked_label(timer, 10);
    struct Case {
        const char *name;
        int tool;
        Point2D at;
        FigureObject *target;
        uint32_t flag;
    } cases[] = {
        {"the score tool marks the number a label shows", TOOL_STATE_LAST, {21, 0.5}, number, STATE_SCORE},
        {"the freeze tool freezes the timer a label shows", 22, {21, 10.5}, timer, STATE_TIMER_FROZEN},
        {"the timer choose tool chooses it", 6, {21, 10.5}, timer, STATE_CHOSEN},
        {"the increment choose tool chooses the free number", 11, {21, 0.5}, number, STATE_CHOSEN},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        use(k.tool);
        notices.states = 0;
        click(k.at.x, k.at.y);
        EXPECT_EQ(1, has(k.target, k.flag));
        EXPECT_EQ(1, notices.states);
    }
    // The score tool on empty space clears its flag everywhere.
    use(TOOL_STATE_LAST);
    click(-5, -5);
    EXPECT_EQ(0, has(number, STATE_SCORE));
}

// One object at most carries the score: a click over two labels lying on each
// other marks the number of the upper one, which the hover names, and a
// second click takes the mark off again instead of passing it to the lower.
TEST_F(ClickActionsTest, TheScoreToolMarksTheNumberItsHintNames) {
    FigureObject *lower = keep(create_free_number(list, 4));
    FigureObject *upper = keep(create_free_number(list, 5));
    locked_label(lower, 0);
    FigureObject *upper_label = locked_label(upper, 0.5);
    use(TOOL_SELECT_SCORE);
    move(21, 1.2);
    EXPECT_EQ(1, has(upper_label, STATE_HOVERED));
    click(21, 1.2);
    EXPECT_EQ(1, has(upper, STATE_SCORE));
    EXPECT_EQ(0, has(lower, STATE_SCORE));
    click(21, 1.2);
    EXPECT_EQ(0, has(upper, STATE_SCORE));
    EXPECT_EQ(0, has(lower, STATE_SCORE));
}

TEST_F(ClickActionsTest, OneShotToolsReturnToThePointer) {
    use_with(TOOL_MASK, 1);
    click(0, 0);
    EXPECT_EQ(1, has(a, STATE_HIDDEN));
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
    // A temporary pointer-type tool's click on nothing still returns.
    use_with(TOOL_LOCK_EDIT, 1);
    click(-5, -5);
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
    // A temporary delete tool deletes what it clicks, then returns.
    for (int tool : {TOOL_DELETE, TOOL_DELETE_UNLOCKED}) {
        SCOPED_TRACE(tool);
        FigureObject *corners[] = {point(30, 0), point(32, 0), point(30, 2)};
        keep(create_polygon(list, corners, 3));
        const int before = count();
        use_with(tool, 1);
        click(30, 0);
        EXPECT_LT(count(), before) << "the clicked point and what is built on it go";
        EXPECT_EQ(TOOL_POINTER, figure->current_tool);
    }
}

TEST_F(ClickActionsTest, FillToolOnEmptySpaceTakesWhatIsSet) {
    // The back colour takes the tool's colour and its opacity each only when
    // it is set; with neither nothing changes and nothing is announced.
    struct Case {
        const char *name;
        int colour_set, opacity_set;
        double expected[4];
        int notices;
    } cases[] = {
        {"colour and opacity", 1, 1, {0.2, 0.4, 0.6, 0.5}, 1},
        {"only the opacity", 0, 1, {1, 1, 1, 0.5}, 1},
        {"only the colour", 1, 0, {0.2, 0.4, 0.6, 1}, 1},
        {"neither", 0, 0, {1, 1, 1, 1}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const double white[4] = {1, 1, 1, 1};
        for (int i = 0; i < 4; ++i) figure->back_color[i] = white[i];
        ToolSettings settings = {};
        settings.color[0] = 0.2, settings.color[1] = 0.4, settings.color[2] = 0.6, settings.color[3] = 0.5;
        settings.color_switches[0] = k.colour_set;
        settings.color_switches[1] = k.opacity_set;
        ASSERT_EQ(1, select_figure_tool(figure, TOOL_SET_FILL_COLOR, &settings));
        notices.states = 0;
        click(-5, -5);
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(k.expected[i], figure->back_color[i]) << i;
        EXPECT_EQ(k.notices, notices.states);
    }
}

TEST_F(ClickActionsTest, StyleToolsClickAndRectangle) {
    auto style_of = [this](FigureObject *o) {
        StyleAttributes style;
        get_object_style(o, figure, &style);
        return style;
    };
    // A click on a point lying on the segment gives the point alone its shape.
    ToolSettings shape = {};
    shape.point_shape = 3;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_SET_POINT_SHAPE, &shape));
    notices.states = 0;
    click(2, 0);
    EXPECT_EQ(3, style_of(on).point_shape);
    EXPECT_NE(3, style_of(a).point_shape);
    EXPECT_EQ(1, notices.states);
    // The pen size: points carry none, so a click there takes the segment.
    ToolSettings settings = {};
    settings.pen_size = 5;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_SET_PEN_SIZE, &settings));
    click(2, 0);
    EXPECT_EQ(5, (int)style_of(segment).pen_size);
    // A rectangle restyles every accepted object inside.
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_SET_POINT_SHAPE, &shape));
    rectangle({-1, -1}, {5, 1});
    EXPECT_EQ(3, style_of(a).point_shape);
    EXPECT_EQ(3, style_of(b).point_shape);
    // The fill tool with Ctrl removes a removable fill.
    ToolSettings fill = {};
    fill.color_switches[0] = 1;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_SET_FILL_COLOR, &fill));
    click(11, 0);
    StyleAttributes style;
    get_object_style(triangle, figure, &style);
    EXPECT_EQ(1, style.filled);
    click(11, 0, POINTER_MODIFIER_CTRL);
    get_object_style(triangle, figure, &style);
    EXPECT_EQ(0, style.filled);
}

TEST_F(ClickActionsTest, OneClickEditing) {
    FigureObject *text = text_at(20, 20);
    FigureObject *timer = keep(create_symbolic_number(list, "timer"));
    FigureObject *label = keep(create_glued_text(list, &timer, 1));
    Point2D at = {20, 30};
    change_text_position(label, &at);
    change_text_size(label, 2, 1);
    set_object_flags(figure, label, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    figure->modes.edit_text_one_click = 1;
    struct Case {
        const char *name;
        FigureObject *target;
        Point2D at;
        int locked;
        int tool_after;
    } cases[] = {
        {"a free text goes to the text tool", text, {21, 20.5}, 0, TOOL_TEXT},
        {"a timer's label goes to the timer tool", label, {21, 30.5}, 0, TOOL_FREE_TIMER},
        {"an edit-locked text stays with the pointer", text, {21, 20.5}, 1, TOOL_POINTER},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        end_text_edit(figure);
        use(TOOL_POINTER);
        set_object_flags(figure, k.target, k.locked, STATE_EDIT_LOCKED);
        click(k.at.x, k.at.y);
        EXPECT_EQ(k.tool_after, figure->current_tool);
        EXPECT_EQ(k.locked ? nullptr : k.target, get_edited_text_object(figure));
        EXPECT_EQ(k.locked ? 0 : 1, has(k.target, STATE_TEXT_EDITED));
    }
}

TEST_F(ClickActionsTest, ExpressionLabels) {
    auto labelled_expression = [this](const char *text, double y, FigureObject **out_label) {
        FigureObject *expression = keep(create_expression(list, text));
        *out_label = locked_label(expression, y);
        return expression;
    };
    FigureObject *label = nullptr, *other_label = nullptr;
    FigureObject *expression = labelled_expression("1+2", 20, &label);
    labelled_expression("3*4", 30, &other_label);
    // The number tool finds nothing to edit on an expression's label: it
    // makes a new number and its label.
    use(TOOL_FREE_NUMBER);
    int before = count();
    click(21, 20.5);
    EXPECT_EQ(before + 2, count());
    end_text_edit(figure);
    // The expression tool edits the label; both carry the edited flag.
    use(TOOL_EXPRESSION);
    before = count();
    click(21, 20.5);
    EXPECT_EQ(before, count());
    EXPECT_EQ(label, get_edited_text_object(figure));
    EXPECT_EQ(1, has(label, STATE_TEXT_EDITED));
    EXPECT_EQ(1, has(expression, STATE_TEXT_EDITED));
    // One click on another label with the pointer switches to the expression tool.
    use(TOOL_POINTER);
    figure->modes.edit_text_one_click = 1;
    click(21, 30.5);
    EXPECT_EQ(TOOL_EXPRESSION, figure->current_tool);
    EXPECT_EQ(other_label, get_edited_text_object(figure));
}

TEST_F(ClickActionsTest, OneClickOnACalculatorResultFillsTheCalculator) {
    FigureObject *result = keep(create_calculator_result_number(list, nullptr, 0, "2+3"));
    ASSERT_NE(nullptr, result);
    ASSERT_EQ(1, is_number_value_valid(result));
    FigureObject *label = keep(create_glued_text(list, &result, 1));
    Point2D at = {20, 20};
    change_text_position(label, &at);
    change_text_size(label, 2, 1);
    set_object_flags(figure, label, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    figure->modes.edit_text_one_click = 1;
    use(TOOL_POINTER);
    click(21, 20.5);
    EXPECT_EQ(TOOL_VIRTUAL_CALCULATOR, figure->current_tool);
    EXPECT_EQ(nullptr, get_edited_text_object(figure)) << "no text edit for a result";
    ASSERT_NE(nullptr, figure->calculator_object);
    char *expression = nullptr;
    ASSERT_EQ(1, read_calculator_expression(figure->calculator_object, &expression));
    EXPECT_STREQ("$a", expression);
    release_block(expression);
}

TEST_F(ClickActionsTest, FreeObjectToolsCreateAndEdit) {
    struct Case {
        const char *name;
        int tool;
        int added;          // objects the click adds
        int shown_kind;     // the kind of the object the label shows, 0 none
    } cases[] = {
        {"a free text", TOOL_TEXT, 1, 0},
        {"a number and its label", TOOL_FREE_NUMBER, 2, KIND_NUMBER_FREE},
        {"a timer and its label", TOOL_FREE_TIMER, 2, KIND_NUMBER_FREE_SYMBOLIC},
        {"an expression and its label", TOOL_EXPRESSION, 2, KIND_EXPRESSION},
        {"a text button", TOOL_BUTTON, 1, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        end_text_edit(figure);
        use(k.tool);
        int before = count();
        notices.added = 0;
        click(-10, 10);
        EXPECT_EQ(before + k.added, count());
        EXPECT_EQ(1, notices.added);
        FigureObject *text = get_edited_text_object(figure);
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(1, has(text, STATE_TEXT_EDITED));
        if (k.shown_kind) {
            ASSERT_EQ(1, text->parent_count);
            FigureObject *shown = text->parents[0];
            EXPECT_EQ(k.shown_kind, shown->kind);
            EXPECT_EQ(1, has(shown, STATE_TEXT_EDITED));
            int slot = 0;
            EXPECT_EQ(LINK_EXISTS, add_object_link(text, shown, &slot));
        }
        if (k.tool == TOOL_FREE_TIMER) {
            EXPECT_EQ(1, is_timer_object(text->parents[0]));
        }
        if (k.tool == TOOL_TEXT) {
            // Without text metrics the box takes the fallback size, lowered
            // from the press by its height (the y axis points up).
            Point2D position;
            double width = 0, height = 0;
            ASSERT_EQ(1, read_box_object_frame(text, &position, &width, &height));
            EXPECT_DOUBLE_EQ(0.01, width);
            EXPECT_DOUBLE_EQ(0.75, height);
            EXPECT_NEAR(-10.0, position.x, 1e-9);
            EXPECT_NEAR(10.0 - 0.75, position.y, 1e-9);
        }
        if (k.tool == TOOL_BUTTON) {
            EXPECT_EQ(1, notices.freed_strings) << "the host's command text is freed";
        }
    }
}

// The text tool on an object makes its label where the click was, lowered by
// the box's height as a free text is, glued to the nearest place of the object.
TEST_F(ClickActionsTest, ALabelStartsWhereTheObjectWasClicked) {
    const struct {
        const char *name;
        Point2D press;
        FigureObject *ClickActionsTest::*carrier;
    } cases[] = {
        {"a point", {4, 0}, &ClickActionsTest::b},
        {"a segment away from its ends", {3, 0}, &ClickActionsTest::segment},
        {"a polygon's side", {11, 0}, &ClickActionsTest::triangle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        end_text_edit(figure);
        use(TOOL_TEXT);
        click(c.press.x, c.press.y);
        FigureObject *label = get_edited_text_object(figure);
        ASSERT_NE(nullptr, label);
        ASSERT_EQ(KIND_TEXT_GLUE, label->kind);
        ASSERT_EQ(this->*c.carrier, label->parents[0]);
        ASSERT_EQ(1, evaluate_object(label));
        Point2D position;
        double width = 0, height = 0;
        ASSERT_EQ(1, read_box_object_frame(label, &position, &width, &height));
        EXPECT_NEAR(c.press.x, position.x, 1e-9);
        EXPECT_NEAR(c.press.y - height, position.y, 1e-9);
    }
    // The polygon has its label: a click on another side edits it where it is.
    // A new label is edit-locked; with the locks off it may be edited.
    FigureObject *label = get_edited_text_object(figure);
    ASSERT_EQ(1, commit_text_edit(figure));
    end_text_edit(figure);
    figure->modes.edit_lock_active = 0;
    const int before = count();
    use(TOOL_TEXT);
    click(10, 1);
    EXPECT_EQ(before, count());
    EXPECT_EQ(label, get_edited_text_object(figure));
    Point2D position;
    double width = 0, height = 0;
    ASSERT_EQ(1, evaluate_object(label));
    ASSERT_EQ(1, read_box_object_frame(label, &position, &width, &height));
    EXPECT_NEAR(11, position.x, 1e-9);
}

// A text of a background layer, edited from a page that shows it, stays on
// that layer alone: on the page's own layer too it went with the page when
// the page was deleted, and was copied with it when the page was duplicated.
TEST_F(ClickActionsTest, EditingATextShownFromAnotherLayerKeepsItsLayers) {
    ASSERT_EQ(1, set_layer_flags(2, figure, LAYER_DRAWABLE | LAYER_PICKABLE));
    FigureObject *text = text_at(20, 20);
    FigureObject *number = keep(create_free_number(list, 3));
    FigureObject *label = keep(create_glued_text(list, &number, 1));
    Point2D at = {20, 40};
    change_text_position(label, &at);
    change_text_size(label, 2, 1);
    set_object_flags(figure, label, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    for (FigureObject *object : {text, number, label}) {
        ASSERT_EQ(1, clear_object_layers(object));
        ASSERT_EQ(1, add_object_layer(object, 2));
    }
    invalidate_layer_draw_order(figure);
    use(TOOL_TEXT);
    for (FigureObject *edited : {text, label}) {
        click(21, edited == text ? 20.5 : 40.5);
        ASSERT_EQ(edited, get_edited_text_object(figure));
        for (FigureObject *object : {edited, edited == label ? number : text}) {
            ASSERT_EQ(1, object->layer_count) << "kind " << object->kind;
            EXPECT_EQ(2, object->layer_ids[0]);
        }
        end_text_edit(figure);
    }
}

TEST_F(ClickActionsTest, EditingMovesOnOrEnds) {
    FigureObject *first = text_at(20, 20);
    FigureObject *second = text_at(20, 30);
    FigureObject *number = keep(create_free_number(list, 3));
    FigureObject *number_label = keep(create_glued_text(list, &number, 1));
    Point2D at = {20, 40};
    change_text_position(number_label, &at);
    change_text_size(number_label, 2, 1);
    set_object_flags(figure, number_label, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    use(TOOL_TEXT);
    click(21, 20.5);
    EXPECT_EQ(first, get_edited_text_object(figure));
    // A second target ends the first edit and starts the next.
    click(21, 30.5);
    EXPECT_EQ(second, get_edited_text_object(figure));
    EXPECT_EQ(0, has(first, STATE_TEXT_EDITED));
    // While a free text is edited, a number is inserted as a reference.
    notices.editor.clear();
    int before = count();
    click(21, 40.5);
    EXPECT_EQ(second, get_edited_text_object(figure));
    EXPECT_EQ(std::vector<std::string>{"insert"}, notices.editor);
    EXPECT_EQ(before, count());
    // A temporary tool: a click on nothing ends the edit and returns.
    use_with(TOOL_TEXT, 1);
    click(21, 20.5);
    ASSERT_EQ(first, get_edited_text_object(figure));
    click(21, 20.5);
    EXPECT_EQ(first, get_edited_text_object(figure)) << "a click on the edited text changes nothing";
    click(-30, -30);
    EXPECT_EQ(nullptr, get_edited_text_object(figure));
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
    // A temporary tool edits one text: another target ends it and returns.
    use_with(TOOL_TEXT, 1);
    click(21, 20.5);
    ASSERT_EQ(first, get_edited_text_object(figure));
    click(21, 30.5);
    EXPECT_EQ(nullptr, get_edited_text_object(figure));
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
}

// While a free text is edited, a click on a label inserts the number it
// shows, also one whose label takes no typed value: a linked copy (or a
// calculator's result). The click ended the edit and opened that label.
TEST_F(ClickActionsTest, ALabelClickedWhileEditingGivesItsNumberToTheText) {
    FigureObject *number = keep(create_free_number(list, 3));
    FigureObject *copy = keep(create_number_copy(list, number));
    ASSERT_NE(nullptr, copy);
    const struct Case {
        const char *name;
        FigureObject *shown;
    } cases[] = {{"a free number's label", number}, {"a linked copy's label", copy}};
    double y = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *shown = c.shown;
        FigureObject *label = keep(create_glued_text(list, &shown, 1));
        int slot = 0;
        ASSERT_EQ(1, add_object_link(label, shown, &slot));
        Point2D at = {20, y};
        change_text_position(label, &at);
        change_text_size(label, 2, 1);
        FigureObject *text = text_at(20, 20);
        use(TOOL_TEXT);
        click(21, 20.5);
        ASSERT_EQ(text, get_edited_text_object(figure));
        notices.editor.clear();
        click(21, y + 0.5);
        EXPECT_EQ(text, get_edited_text_object(figure));
        EXPECT_EQ(std::vector<std::string>{"insert"}, notices.editor);
        EXPECT_EQ(1, get_link_slot(text, shown, &slot));
        end_text_edit(figure);
        y += 10;
    }
}

}  // namespace

TEST_F(ClickActionsTest, AnObjectOnTwoShownLayersIsActedOnOnce) {
    // The segment's end point lies on a second layer that is shown and picked
    // too: a toggle must reach it once, or the second visit undoes the first.
    ASSERT_EQ(1, set_layer_flags(2, figure, LAYER_DRAWABLE | LAYER_PICKABLE));
    add_object_layer(b, 2);
    add_object_layer(triangle, 2);
    invalidate_layer_draw_order(figure);
    struct Case {
        const char *name;
        int tool;
        uint32_t flag;
    } cases[] = {
        {"mask tool", TOOL_MASK, STATE_HIDDEN},
        {"move lock tool", TOOL_LOCK_MOVE, STATE_MOVE_LOCKED},
        {"choose tool", TOOL_CHOOSE, STATE_CHOSEN},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        use(k.tool);
        click(4, 0);
        EXPECT_EQ(1, has(b, k.flag));
        click(4, 0);
        EXPECT_EQ(0, has(b, k.flag));
        rectangle({9, -1}, {13, 3});
        EXPECT_EQ(1, has(triangle, k.flag));
        rectangle({9, -1}, {13, 3});
        EXPECT_EQ(0, has(triangle, k.flag));
    }
    // The pointer tool's Ctrl-click toggles the selection of the one object.
    use(TOOL_POINTER);
    click(4, 0, POINTER_MODIFIER_CTRL);
    EXPECT_EQ(1, has(b, STATE_SELECTED));
}

// The text tool on an object whose label is elsewhere edits that label as it
// is: its locks stay. A label that is edit-locked under active locks is not
// offered, so the click makes a free text instead, as the hover says.
TEST_F(ClickActionsTest, TheTextToolKeepsTheLocksOfAnObjectsLabel) {
    use(TOOL_TEXT);
    click(11, 0);
    FigureObject *label = get_edited_text_object(figure);
    ASSERT_NE(nullptr, label);
    ASSERT_EQ(1, commit_text_edit(figure));
    end_text_edit(figure);
    figure->modes.move_lock_active = figure->modes.edit_lock_active = 1;

    set_object_flags(figure, label, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    set_object_flags(figure, label, 1, STATE_MOVE_LOCKED);
    click(10, 1);
    EXPECT_EQ(label, get_edited_text_object(figure));
    EXPECT_EQ(1, has(label, STATE_MOVE_LOCKED)) << "editing a label does not unlock it";
    ASSERT_EQ(1, commit_text_edit(figure));
    end_text_edit(figure);

    set_object_flags(figure, label, 1, STATE_EDIT_LOCKED);
    const int before = count();
    click(10, 1);
    FigureObject *edited = get_edited_text_object(figure);
    EXPECT_NE(label, edited);
    EXPECT_EQ(1, has(label, STATE_EDIT_LOCKED));
    EXPECT_EQ(1, has(label, STATE_MOVE_LOCKED));
    ASSERT_NE(nullptr, edited);
    EXPECT_EQ(KIND_TEXT_FREE, edited->kind);
    EXPECT_EQ(before + 1, count());
}

// Clearing one family of pieces leaves the pieces of the other family as
// they were: their vertices stay ghosts and they keep moving as one.
TEST_F(ClickActionsTest, ClearingTangramsLeavesBlockPatternPiecesWhole) {
    FigureObject *corners[] = {point(20, 0), point(22, 0), point(20, 2)};
    FigureObject *tangram = keep(create_polygon(list, corners, 3));
    set_object_tangram(figure, tangram, 1);
    set_object_blockpattern(figure, triangle, 1);
    auto whole = [&](FigureObject *piece) {
        EXPECT_EQ(1, has(piece, STATE_UNIFORM));
        for (int i = 0; i < piece->parent_count; ++i) EXPECT_EQ(1, has(piece->parents[i], STATE_GHOST)) << i;
    };
    whole(triangle);
    whole(tangram);
    use(TOOL_TANGRAM_BLOCK);
    // A Shift-click clears the tangram flag of a block-pattern piece, which has none.
    click(11, 0.5, POINTER_MODIFIER_SHIFT);
    EXPECT_EQ(1, has(triangle, STATE_BLOCK_PATTERN));
    whole(triangle);
    // A Ctrl-click on empty space clears every tangram flag.
    click(-5, -5, POINTER_MODIFIER_CTRL);
    EXPECT_EQ(0, has(tangram, STATE_TANGRAM));
    EXPECT_EQ(0, has(tangram, STATE_UNIFORM));
    for (int i = 0; i < tangram->parent_count; ++i) EXPECT_EQ(0, has(tangram->parents[i], STATE_GHOST)) << i;
    EXPECT_EQ(1, has(triangle, STATE_BLOCK_PATTERN));
    whole(triangle);
}

// The choose tool of the valuate action takes the free texts, text zones,
// sliders and questions that its filter accepts as themselves (the action
// sets their text or value); only a label stands for the number it shows.
TEST_F(ClickActionsTest, TheValuableChooseToolTakesWhatItAccepts) {
    FigureObject *text = text_at(20, 20);
    FigureObject *zone = keep(create_text_zone(list));
    Point2D corner = {20, 30};
    change_text_position(zone, &corner);
    change_text_size(zone, 2, 1);
    FigureObject *slider = keep(create_slider(list));
    Point2D at = {20, 10};
    ASSERT_EQ(1, change_slider_position(slider, &at));
    ASSERT_EQ(1, change_slider_size(slider, 5, 0.35));
    evaluate_object(slider);
    FigureObject *question = keep(create_mcq(list));
    Point2D top_left = {-20, 10};
    ASSERT_EQ(1, change_mcq_position(question, &top_left));
    evaluate_object(question);
    ASSERT_EQ(1, evaluate_mcq(question));
    FigureObject *number = keep(create_free_number(list, 4));
    locked_label(number, 40);
    const McqData *mcq = get_mcq_data(question);
    ASSERT_NE(nullptr, mcq);
    struct Case {
        const char *name;
        Point2D at;
        FigureObject *chosen;
    } cases[] = {
        {"a free text", {21, 20.5}, text},
        {"a text zone", {21, 30.5}, zone},
        {"a slider", {21, 9.9}, slider},
        {"a question", {mcq->position.x + mcq->width / 2, mcq->position.y - 0.2}, question},
        {"a number's label stands for the number", {21, 40.5}, number},
    };
    use(TOOL_VALUABLE_CHOOSE);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        set_all_objects_chosen(figure, 0, 0);
        notices.states = 0;
        click(k.at.x, k.at.y);
        int chosen = 0;
        for (FigureObject *o = list->first; o; o = o->next) chosen += has(o, STATE_CHOSEN);
        EXPECT_EQ(1, has(k.chosen, STATE_CHOSEN));
        EXPECT_EQ(1, chosen);
        EXPECT_EQ(1, notices.states);
    }
}

// What the valuate action's chooser flags is what the action is then given:
// a label of a measured number stands for a number no action can set, so a
// click on it chooses nothing instead of flagging a number the action drops.
TEST_F(ClickActionsTest, TheValuableChooseToolFlagsOnlyWhatTheActionTakes) {
    FigureObject *seg = keep(create_segment(list, point(30, 0), point(33, 0)));
    FigureObject *length = keep(create_length_number(list, seg));
    FigureObject *free_number = keep(create_free_number(list, 4));
    FigureObject *expression = keep(create_expression(list, "1+2"));
    evaluate_object(length);
    struct Case {
        const char *name;
        FigureObject *shown;
        FigureObject *chosen;
    } cases[] = {
        {"a free number's label", free_number, free_number},
        {"an expression's label", expression, expression},
        {"a measured length's label", length, nullptr},
    };
    double y = 40;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        locked_label(k.shown, y);
        use(TOOL_VALUABLE_CHOOSE);
        set_all_objects_chosen(figure, 0, 0);
        click(21, y + 0.5);
        y += 5;
        int chosen = 0;
        for (FigureObject *o = list->first; o; o = o->next) chosen += has(o, STATE_CHOSEN);
        EXPECT_EQ(k.chosen ? 1 : 0, chosen);
        if (k.chosen) {
            EXPECT_EQ(1, has(k.chosen, STATE_CHOSEN));
        }
        char *arguments = nullptr;
        ASSERT_EQ(1, build_action_argument_list(&arguments, figure));
        int named = 0;
        for (const char *c = arguments; c && *c; ++c) named += *c == '$';
        EXPECT_EQ(chosen, named) << (arguments ? arguments : "no arguments");
        release_block(arguments);
    }
}

// A number or an expression that is edit-locked under active locks is not
// edited through its label, which is not locked itself: the typing would
// set its value. The tools and the one-click edit make nothing of the
// label, as the hover says; with the lock off they edit it.
TEST_F(ClickActionsTest, ALockedNumberIsNotEditedThroughItsLabel) {
    FigureObject *number = keep(create_free_number(list, 4));
    FigureObject *expression = keep(create_expression(list, "1+2"));
    FigureObject *number_label = locked_label(number, 20);
    FigureObject *expression_label = locked_label(expression, 30);
    set_object_flags(figure, number, 1, STATE_EDIT_LOCKED);
    set_object_flags(figure, expression, 1, STATE_EDIT_LOCKED);
    struct Case {
        const char *name;
        int tool;
        FigureObject *label;
        Point2D at;
    } cases[] = {
        {"the text tool on a number's label", TOOL_TEXT, number_label, {21, 20.5}},
        {"the number tool", TOOL_FREE_NUMBER, number_label, {21, 20.5}},
        {"the text tool on an expression's label", TOOL_TEXT, expression_label, {21, 30.5}},
        {"the expression tool", TOOL_EXPRESSION, expression_label, {21, 30.5}},
        {"a one-click edit of a number's label", TOOL_POINTER, number_label, {21, 20.5}},
        {"a one-click edit of an expression's label", TOOL_POINTER, expression_label, {21, 30.5}},
    };
    figure->modes.edit_text_one_click = 1;
    for (int active : {1, 0}) {
        figure->modes.edit_lock_active = active;
        for (const Case &k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << (active ? ", locks active" : ", locks off"));
            use(k.tool);
            click(k.at.x, k.at.y);
            EXPECT_EQ(active ? 0 : 1, get_edited_text_object(figure) == k.label);
            EXPECT_EQ(active ? 0 : 1, has(k.label, STATE_TEXT_EDITED));
            if (active && k.tool == TOOL_POINTER) {
                EXPECT_EQ(TOOL_POINTER, figure->current_tool);
            }
            // What a click made instead goes again, unedited; a label edited
            // takes the typing and stays.
            if (!active) commit_text_edit(figure);
            end_text_edit(figure);
        }
    }
}

// The number tool edits the label of a number and the timer tool that of a
// timer, as their hints say; each makes a new object of its own on the
// other's label.
TEST_F(ClickActionsTest, TheNumberAndTimerToolsEachEditTheirOwnLabels) {
    FigureObject *number = keep(create_free_number(list, 4));
    FigureObject *timer = keep(create_symbolic_number(list, "timer"));
    register_timer(timer, figure);
    FigureObject *number_label = locked_label(number, 0);
    FigureObject *timer_label = locked_label(timer, 10);
    struct Case {
        const char *name;
        int tool;
        Point2D at;
        FigureObject *label;  // the label edited, none when the click makes one
    } cases[] = {
        {"the number tool on a number's label", TOOL_FREE_NUMBER, {21, 0.5}, number_label},
        {"the timer tool on a timer's label", TOOL_FREE_TIMER, {21, 10.5}, timer_label},
        {"the number tool on a timer's label", TOOL_FREE_NUMBER, {21, 10.5}, nullptr},
        {"the timer tool on a number's label", TOOL_FREE_TIMER, {21, 0.5}, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        use(k.tool);
        move(k.at.x, k.at.y);
        EXPECT_EQ(k.label ? 1 : 0, k.label && has(k.label->parents[0], STATE_HOVERED)) << "the hint";
        const int before = count();
        click(k.at.x, k.at.y);
        FigureObject *edited = get_edited_text_object(figure);
        ASSERT_NE(nullptr, edited);
        if (k.label) {
            EXPECT_EQ(k.label, edited);
            EXPECT_EQ(before, count());
            commit_text_edit(figure);
        } else {
            EXPECT_NE(number_label, edited);
            EXPECT_NE(timer_label, edited);
            EXPECT_EQ(before + 2, count());
            ASSERT_EQ(1, edited->parent_count);
            EXPECT_EQ(k.tool == TOOL_FREE_TIMER ? 1 : 0, is_timer_object(edited->parents[0]));
        }
        end_text_edit(figure);
    }
}
