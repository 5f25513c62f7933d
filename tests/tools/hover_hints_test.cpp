// Hover hints: for each tool, what the pointer designates, the hint and
// cursor it asks for and the highlight it leaves to draw; and that hovering
// never changes the figure.
#include "core/document/figure_text_writer.h"
#include "core/geometry/lines.h"
#include "core/geometry/nets.h"
#include "support/net_fixtures.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/base/tool_settings.h"
#include "core/graph/evaluation.h"
#include "core/model/text_editing.h"
#include "core/objects/rich_text.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/calculator_object.h"
#include "core/geometry/container_boxes.h"
#include "core/objects/containers.h"
#include "core/objects/widget_boxes.h"
#include "core/objects/sliders.h"
#include "core/tools/hover_hints.h"
#include "support/tool_fixtures.h"

#include <string>

namespace {

// Counts the objects-changed and objects-deleted notices. SetUp resets it, so a test can check
// that nothing was reported.
int g_notices = 0;
int note(Figure *) { return ++g_notices; }

// Writer callback that gathers the figure's text, one piece per line. The whole figure can then be
// compared as one string before and after.
int collect_piece(const char *piece, void *data) {
    static_cast<std::string *>(data)->append(piece).append("\n");
    return 1;
}

class HoverHintsTest : public ToolFigureTest {
protected:
    // The figure is 1000 by 1000. Both notice hooks point at note, so any change or deletion
    // during a test shows up in g_notices.
    void SetUp() override {
        ToolFigureTest::SetUp();
        figure->width = figure->height = 1000;
        g_notices = 0;
        figure->callbacks.notices.objects_changed = note;
        figure->callbacks.notices.objects_deleted = note;
    }
    // Makes a 6 by 4 container at (x, y) with the given header states. It is invalidated and
    // evaluated at once, so its box and header are computed before a hover or press reads them.
    FigureObject *container(double x, double y, int closed, int iconized, int opaque) {
        FigureObject *c = keep(create_container(list));
        ContainerData *data = get_container_data(c);
        data->position = Point2D{x, y};
        data->width = 6;
        data->height = 4;
        data->closed = closed;
        data->iconized = iconized;
        data->opaque = opaque;
        invalidate_dependants(c);
        evaluate_object(c);
        return c;
    }
    // An absent hint key reads as "", so the cases can write "" for "no hint".
    std::string key() const { return figure->hover.hint_key ? figure->hover.hint_key : ""; }
    // A null object counts as not hovered, so the cases can pass nullptr.
    int hovered(FigureObject *object) const { return object && (object->flags & STATE_HOVERED) ? 1 : 0; }
    // The calculator tool's calculator, locked at (-20, 20) with the
    // configuration given, and the number 7 with its locked label of 2 x 1 at
    // (10, 0), beside it.
    struct CalculatorScene {
        FigureObject *calculator, *number, *label;
        Point2D label_at;
    };
    // Selecting the calculator tool is what provides figure->calculator_object. With none, the
    // scene comes back with null objects and the caller's ASSERT_NE stops the test. The
    // configuration is read, changed by the callback and stored back, so only the fields it sets
    // change.
    CalculatorScene calculator_beside_number(void (*configure)(CalculatorConfig *) = nullptr) {
        CalculatorScene scene = {nullptr, nullptr, nullptr, {10, 0}};
        use(TOOL_VIRTUAL_CALCULATOR);
        scene.calculator = figure->calculator_object;
        if (!scene.calculator) return scene;
        Point2D corner = {-20, 20};
        store_calculator_position(scene.calculator, &corner);
        if (configure) {
            CalculatorConfig config = {};
            read_calculator_config(scene.calculator, &config);
            configure(&config);
            store_calculator_config(scene.calculator, &config);
        }
        // Clears both lock flags on the calculator; the label gets the same below.
        set_object_flags(figure, scene.calculator, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
        invalidate_dependants(scene.calculator);
        scene.number = keep(create_free_number(list, 7));
        scene.label = keep(create_glued_text(list, &scene.number, 1));
        // The label covers (10, 0) to (12, 1), so (11, 0.5), used by the tests, is its centre.
        change_text_position(scene.label, &scene.label_at);
        change_text_size(scene.label, 2, 1);
        set_object_flags(figure, scene.label, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
        return scene;
    }
};

// on is moved to (2, 0) on the segment, so that spot designates the point, not the segment under
// it. hidden can be reached only by the mask tool. end is the smart line's second handle, and
// hovering it asks for one preview point. The hovered counter must be positive exactly when an
// object is hovered, and the preview counts must stay within their limits.
TEST_F(HoverHintsTest, PointerTypeToolsTable) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    FigureObject *segment = keep(create_segment(list, a, b));
    FigureObject *on = keep(create_point_on_object(list, segment));
    Point2D middle = {2, 0};
    change_point_position(on, &middle);
    FigureObject *hidden = point(0, 6);
    set_object_hidden(figure, hidden, 1);
    FigureObject *locked = point(6, 6);
    FigureObject *p = point(-6, 0);
    FigureObject *line = keep(create_line_by_point_and_direction(list, p));
    turn_line_along_x(line);
    Point2D end;
    ASSERT_EQ(1, read_smart_line_handle(line, &end, 2));
    struct Case {
        const char *name;
        int tool;
        Point2D at;
        int ctrl;
        FigureObject *hovered;
        const char *key;
        int cursor;
        int points;
    } cases[] = {
        {"a point lying on a segment", TOOL_POINTER, {2, 0}, 0, on, "this_x", CURSOR_FINGER, 0},
        {"the segment elsewhere", TOOL_POINTER, {3, 0}, 0, segment, "this_x", CURSOR_FINGER, 0},
        {"empty space", TOOL_POINTER, {10, 10}, 0, nullptr, "", CURSOR_DEFAULT, 0},
        {"a hidden point under the pointer tool", TOOL_POINTER, {0, 6}, 0, nullptr, "", CURSOR_DEFAULT, 0},
        {"a hidden point under the mask tool", TOOL_MASK, {0, 6}, 0, hidden, "this_x", CURSOR_FINGER, 0},
        {"a smart line's end", TOOL_POINTER, end, 0, line, "this_extremity", CURSOR_FINGER, 1},
        {"the rest of the smart line", TOOL_POINTER, {-5, 0}, 0, line, "this_x", CURSOR_FINGER, 0},
        {"the delete tool over a point", TOOL_DELETE, {0, 0}, 0, a, "this_x", CURSOR_FINGER, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        use(k.tool);
        move(k.at.x + 0.001, k.at.y + 1);  // a move elsewhere first
        move(k.at.x, k.at.y, k.ctrl ? POINTER_MODIFIER_CTRL : 0);
        EXPECT_EQ(k.cursor, figure->pointer.cursor);
        EXPECT_EQ(std::string(k.key), key());
        if (k.hovered) {
            EXPECT_EQ(1, hovered(k.hovered));
        }
        EXPECT_EQ(k.hovered ? 1 : 0, figure->counters[COUNT_HOVERED] > 0 ? 1 : 0);
        EXPECT_EQ(k.points, figure->display.point_count);
        EXPECT_LE(figure->display.point_count, POINTER_PREVIEW_POINTS);
        EXPECT_LE(figure->display.segment_count, POINTER_PREVIEW_SEGMENTS);
    }
    // A locked object under the pointer tool: not hovered, and the cursor the
    // move entry chose is a real one.
    use(TOOL_POINTER);
    figure->modes.move_lock_active = figure->modes.edit_lock_active = 1;
    set_object_flags(figure, locked, 1, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    move(6, 6);
    EXPECT_EQ(CURSOR_DEFAULT, figure->pointer.cursor);
    EXPECT_EQ(0, hovered(locked));
}

// Buttons 0, 1 and 2 follow the iconized, closed and opaque states in turn: reduce or restore,
// close or open, opacify or unopacify. The closed-only case shows that each button reads its own
// state alone. A null container yields a null key.
TEST_F(HoverHintsTest, ContainerHeaderKeys) {
    // Each header button names what a click on it would do.
    struct Case {
        int closed, iconized, opaque;
        const char *keys[3];
    } cases[] = {
        {0, 0, 0, {"container_reduce_x", "container_close_x", "container_opacify_x"}},
        {1, 1, 1, {"container_restore_x", "container_open_x", "container_unopacify_x"}},
        {1, 0, 0, {"container_reduce_x", "container_open_x", "container_opacify_x"}},
    };
    for (const Case &k : cases) {
        FigureObject *c = container(0, 10, k.closed, k.iconized, k.opaque);
        for (int button = 0; button < 3; ++button) {
            SCOPED_TRACE(testing::Message() << "button " << button << " state " << k.closed << k.iconized << k.opaque);
            EXPECT_STREQ(k.keys[button], get_container_header_hint(c, button));
        }
    }
    EXPECT_EQ(nullptr, get_container_header_hint(nullptr, 0));
}

// The tangram piece is the square (0, 0)–(2, 2), and (1, 0) is on its bottom side. Ctrl there
// brings the rotation cursor, one guide segment and a pen of 4, while the piece stays named. The
// guide segment is six values, and its first and last are checked.
TEST_F(HoverHintsTest, RotationHoverWithCtrl) {
    FigureObject *piece = nullptr;
    {
        FigureObject *pts[] = {point(0, 0), point(2, 0), point(2, 2), point(0, 2)};
        piece = keep(create_polygon(list, pts, 4));
        set_object_tangram(figure, piece, 1);
    }
    use(TOOL_POINTER);
    move(1, 0, POINTER_MODIFIER_CTRL);
    EXPECT_EQ(CURSOR_ROTATION, figure->pointer.cursor);
    ASSERT_NE(nullptr, figure->display.hint_key);
    EXPECT_STREQ("hint_view_object_rotation_axis", figure->display.hint_key);
    EXPECT_EQ("this_x", key()) << "the piece is still named";
    EXPECT_EQ(1, hovered(piece));
    EXPECT_EQ(1, figure->display.guide_segment_count);
    ASSERT_NE(nullptr, figure->display.guide_segments);
    EXPECT_DOUBLE_EQ(1.0, figure->display.guide_segments[0]);
    EXPECT_DOUBLE_EQ(0.8, figure->display.guide_segments[5]);
    EXPECT_EQ(4, (int)figure->display.style.pen_size);
    // Without Ctrl, away from the handles, the piece is only hinted.
    move(1, 0.05);
    move(1, 0);
    EXPECT_EQ("this_x", key());
    EXPECT_EQ(CURSOR_FINGER, figure->pointer.cursor);
    EXPECT_EQ(nullptr, figure->display.hint_key);
    EXPECT_EQ(0, figure->display.guide_segment_count);
    // On a corner's handle the rotation hover needs no Ctrl.
    move(2.2, -0.1);
    EXPECT_EQ(CURSOR_ROTATION, figure->pointer.cursor);
}

// A tangram piece lies under a plain polygon, both filled, and the pointer is
// where their outlines cross. The tools whose click has a pass for pieces name
// the piece; the style tools restyle the topmost object they accept and must
// name that one. Each hint is checked against what the click then does.
TEST_F(HoverHintsTest, PointerTypeToolsNameWhatTheirClickTakesOverAPiece) {
    // Makes a triangle from three new points, then clears display_flags and sets filled on its
    // style, so both triangles are filled.
    auto filled_triangle = [this](Point2D a, Point2D b, Point2D c) {
        FigureObject *pts[] = {point(a.x, a.y), point(b.x, b.y), point(c.x, c.y)};
        FigureObject *polygon = keep(create_polygon(list, pts, 3));
        StyleAttributes style;
        get_object_style(polygon, figure, &style);
        style.display_flags = 0;
        style.filled = 1;
        set_object_style(figure, &style, polygon);
        return polygon;
    };
    FigureObject *piece = filled_triangle({0, 0}, {6, 0}, {0, 6});
    set_object_tangram(figure, piece, 1);
    // Its left side crosses the piece's bottom side at (2, 0).
    FigureObject *plain = filled_triangle({2, -2}, {8, -2}, {2, 4});
    const Point2D crossing = {2, 0};
    struct Snapshot {
        uint32_t flags;
        StyleAttributes style;
    };
    // The hovered bit is masked out, so hovering alone never counts as a change. differs compares
    // the flags and four style values: pen size, fill, and the first component of the fill and pen
    // colours. The click of each case alters one of these.
    auto snapshot = [this](FigureObject *object) {
        Snapshot s;
        zero_block(sizeof s, &s);
        s.flags = object->flags & ~(uint32_t)STATE_HOVERED;
        get_object_style(object, figure, &s.style);
        return s;
    };
    auto differs = [](const Snapshot &a, const Snapshot &b) {
        return a.flags != b.flags || a.style.pen_size != b.style.pen_size || a.style.filled != b.style.filled ||
               a.style.fill_color[0] != b.style.fill_color[0] || a.style.pen_color[0] != b.style.pen_color[0];
    };
    struct Case {
        int tool;
        FigureObject *named;
    } cases[] = {
        {TOOL_CHOOSE, piece},
        {TOOL_MASK, piece},
        {TOOL_SET_PEN_SIZE, plain},
        {TOOL_SET_PEN_COLOR, plain},
        {TOOL_SET_FILL_COLOR, plain},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << k.tool);
        // A pen size of 5 and colour 0 at 0.25 with its switch on give each style tool's click a
        // value to change.
        ToolSettings settings = {};
        settings.pen_size = 5;
        settings.color_switches[0] = 1;
        settings.color[0] = 0.25;
        ASSERT_EQ(1, select_figure_tool(figure, k.tool, &settings));
        // A move far away first, so the hover at the crossing is computed afresh.
        move(20, 20);
        move(crossing.x, crossing.y);
        EXPECT_EQ("this_x", key());
        EXPECT_EQ(1, hovered(k.named));
        EXPECT_EQ(0, hovered(k.named == piece ? plain : piece));
        Snapshot before[2] = {snapshot(piece), snapshot(plain)};
        click(crossing.x, crossing.y);
        // Only the object the hint named may change on the click.
        EXPECT_EQ(k.named == piece, differs(before[0], snapshot(piece)));
        EXPECT_EQ(k.named == plain, differs(before[1], snapshot(plain)));
        // The choose and mask tools change the piece's flags, so hidden and chosen are cleared
        // before the next tool runs.
        set_object_flags(figure, piece, 0, STATE_HIDDEN | STATE_CHOSEN);
    }
}

// The pointer tool shows a handle's arrows or a header button's strip only
// where a press takes that handle: a label cannot be resized, and an
// edit-locked or iconized container keeps its size and its header buttons.
TEST_F(HoverHintsTest, HandlesAreShownOnlyWhereAPressTakesThem) {
    // Every text gets a 3 by 1 box with content at the given place.
    auto text_box = [this](FigureObject *text, double x, double y) {
        Point2D at = {x, y};
        change_text_position(text, &at);
        change_text_size(text, 3, 1);
        change_text_content(text, "words");
        return text;
    };
    // The corner of a text a press would grab as its size handle.
    auto size_corner = [](FigureObject *text) {
        // Corner 1 of a text box is the corner a press takes as its size handle. The container
        // helpers below use corner 2 of the box and the middle of a header quad, found from its
        // opposite corners 0 and 2. All three return NaN when the geometry cannot be read, which
        // the finiteness assertion in the loop catches.
        Point2D corners[4];
        if (read_box_object_corners(text, corners) != 1) return Point2D{NAN, NAN};
        return corners[1];
    };
    auto resize_corner = [](FigureObject *c) {
        Point2D corners[4];
        if (read_container_box(c, corners) != 1) return Point2D{NAN, NAN};
        return corners[2];
    };
    auto header_button = [](FigureObject *c, int button) {
        Point2D quads[3][4];
        if (query_container_header_quads(c, quads) != 1) return Point2D{NAN, NAN};
        const Point2D *q = quads[button];
        return Point2D{(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
    };
    FigureObject *number = keep(create_free_number(list, 3));
    FigureObject *label = text_box(keep(create_glued_text(list, &number, 1)), -20, 0);
    FigureObject *free_text = text_box(keep(create_free_text(list)), -20, 10);
    FigureObject *open_box = container(-20, -5, 0, 0, 0);
    FigureObject *iconized = container(-10, -5, 0, 1, 0);
    FigureObject *edit_locked = container(0, -5, 0, 0, 0);
    FigureObject *edit_locked_header = container(10, -5, 0, 0, 0);
    // New objects carry the default locks: only the edit locks asked for stay.
    for (FigureObject *o : {label, free_text, open_box, iconized, edit_locked, edit_locked_header})
        set_object_flags(figure, o, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    // Only these two containers keep an edit lock, and the lock counts only because edit locks are
    // made active below.
    set_object_flags(figure, edit_locked, 1, STATE_EDIT_LOCKED);
    set_object_flags(figure, edit_locked_header, 1, STATE_EDIT_LOCKED);
    figure->modes.edit_lock_active = 1;
    struct Case {
        const char *name;
        FigureObject *object;
        Point2D at;
        int shown;            // arrows or a header strip
        int widget;           // what the press engages
    } cases[] = {
        {"a free text's size handle", free_text, size_corner(free_text), 1, WIDGET_HANDLE},
        {"a label's corner", label, size_corner(label), 0, WIDGET_NONE},
        {"a container's resize corner", open_box, resize_corner(open_box), 1, WIDGET_CONTAINER_RESIZE},
        {"an iconized container's corner", iconized, resize_corner(iconized), 0, WIDGET_NONE},
        {"an edit-locked container's corner", edit_locked, resize_corner(edit_locked), 0, WIDGET_NONE},
        {"an edit-locked container's close button", edit_locked_header, header_button(edit_locked_header, 1), 0,
         WIDGET_NONE},
    };
    use(TOOL_POINTER);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(isfinite(k.at.x) && isfinite(k.at.y));
        // Each case arrives from 5 above and to the right, so the hover is recomputed at the
        // handle.
        move(k.at.x + 5, k.at.y + 5);
        move(k.at.x, k.at.y);
        // A handle counts as shown if any preview segment (its arrows) or a header quad is drawn.
        int shown = figure->display.segment_count > 0 || figure->display.quad_present;
        EXPECT_EQ(k.shown, shown);
        // Where no handle is shown the object is still named.
        if (!k.shown) {
            EXPECT_EQ("this_x", key());
        }
        EXPECT_EQ(1, hovered(k.object));
        // The press must engage exactly the widget the hover promised, or none. The release then
        // ends the press before the next case.
        ASSERT_EQ(1, figure_pointer_press(figure, px(k.at.x), py(k.at.y), 1, 0));
        EXPECT_EQ(k.widget, figure->drag.widget_part);
        ASSERT_EQ(1, pointer_engine_release(figure));
    }
}

// The timer's label covers (10, 10)–(12, 11) and the expression's label (10, 20)–(12, 21), so the
// cases point at their centres. new_flag 1 means the click would make a new object, 0 that it
// would edit one. The count must not change, since hovering creates nothing.
TEST_F(HoverHintsTest, FreeObjectToolsTable) {
    FigureObject *a = point(0, 0);
    FigureObject *timer = keep(create_symbolic_number(list, "timer"));
    FigureObject *shows_timer = keep(create_glued_text(list, &timer, 1));
    ASSERT_TRUE(shows_timer);
    // New labels come edit-locked; this one is left editable.
    set_object_flags(figure, shows_timer, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    Point2D text_at = {10, 10};
    change_text_position(shows_timer, &text_at);
    change_text_size(shows_timer, 2, 1);
    evaluate_object(shows_timer);
    FigureObject *expression = keep(create_expression(list, "2*3"));
    FigureObject *shows_expression = keep(create_glued_text(list, &expression, 1));
    set_object_flags(figure, shows_expression, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    Point2D expression_at = {10, 20};
    change_text_position(shows_expression, &expression_at);
    change_text_size(shows_expression, 2, 1);
    struct Case {
        const char *name;
        int tool;
        Point2D pointer;
        const char *key;
        int new_flag;
        int cursor;
        FigureObject *hovered;
    } cases[] = {
        {"the text tool on empty space", TOOL_TEXT, {-8, -8}, "edit_x", 1, CURSOR_TEXT_TOOL, nullptr},
        {"the text tool over a point: a new label", TOOL_TEXT, {0, 0}, "edit_x", 1, CURSOR_TEXT_TOOL, a},
        {"the number tool over a timer's text", TOOL_FREE_NUMBER, {11, 10.5}, "edit_x", 1, CURSOR_TEXT_TOOL,
         nullptr},
        {"the timer tool over a timer's text", TOOL_FREE_TIMER, {11, 10.5}, "edit_x", 0, CURSOR_TEXT_EDIT, timer},
        {"the expression tool over an expression's label", TOOL_EXPRESSION, {11, 20.5}, "edit_x", 0,
         CURSOR_TEXT_EDIT, expression},
        {"the text tool over it: the text stands for the expression", TOOL_TEXT, {11, 20.5}, "edit_x", 0,
         CURSOR_TEXT_EDIT, expression},
        {"the number tool over it: nothing to edit", TOOL_FREE_NUMBER, {11, 20.5}, "edit_x", 1, CURSOR_TEXT_TOOL,
         nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        use(k.tool);
        int before = count();
        // Arriving from half a unit above forces a fresh hover at the pointer.
        move(k.pointer.x, k.pointer.y + 0.5);
        move(k.pointer.x, k.pointer.y);
        EXPECT_EQ(std::string(k.key), key());
        EXPECT_EQ(k.new_flag, figure->hover.new_flag);
        EXPECT_EQ(k.cursor, figure->pointer.cursor);
        if (k.hovered) {
            EXPECT_EQ(1, hovered(k.hovered));
        }
        EXPECT_EQ(before, count());
    }
}

// On empty space a free-object tool designates the object its click would
// make: the timer tool a new timer, not a new number.
TEST_F(HoverHintsTest, FreeObjectToolsDesignateWhatTheirClickMakes) {
    struct Case {
        int tool;
        int made_kind;
    } cases[] = {
        {TOOL_TEXT, KIND_TEXT_FREE},           {TOOL_BUTTON, KIND_BUTTON_TEXT},
        {TOOL_FREE_NUMBER, KIND_NUMBER_FREE},  {TOOL_FREE_TIMER, KIND_NUMBER_FREE_SYMBOLIC},
        {TOOL_EXPRESSION, KIND_EXPRESSION},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.tool);
        use(k.tool);
        move(-8, -7.5);
        move(-8, -8);
        EXPECT_EQ(std::string("edit_x"), key());
        EXPECT_EQ(1, figure->hover.new_flag);
        EXPECT_EQ(get_kind_class(k.made_kind), figure->hover.object_class);
    }
}

// The editor drops an edit as a host does: it tells the core once.
TextEditNotifier *g_notifier = nullptr;
// g_notifier is cleared before finished runs, so a call back into drop_edit from finished finds
// nothing left to drop and the core hears once.
void drop_edit() {
    TextEditNotifier *notifier = g_notifier;
    g_notifier = nullptr;
    if (notifier && notifier->finished) notifier->finished(notifier->owner);
}
// Opens no editor: it drops any edit still pending and remembers the new notifier, for end_edit to
// drop later.
void no_begin(TextEditorCallbacks *, RichText *, const TextEditorRect *, TextEditNotifier *notifier) {
    drop_edit();
    g_notifier = notifier;
}
void no_end(TextEditorCallbacks *) { drop_edit(); }
// Storing always writes "typed" into the text.
void keep_text(TextEditorCallbacks *, RichText *text) { set_rich_text_string(text, "typed"); }

// The editor callbacks are zeroed first, so those not set are null. figure->text_editor points at
// this local struct and is reset at the end, before the struct goes away. The button at (10, 0)
// and the text at (20, 0) are both 2 by 1, so (11, 0.5) and (21, 0.5) are their centres. The label
// of the point at (0, 5) lies far off at (30, 30).
TEST_F(HoverHintsTest, ButtonsLabelsAndTheEditedText) {
    TextEditorCallbacks editor;
    zero_block(sizeof editor, &editor);
    editor.begin_edit = no_begin;
    editor.end_edit = no_end;
    editor.store = keep_text;
    figure->text_editor = &editor;
    FigureObject *button = keep(create_text_button(list));
    Point2D at = {10, 0};
    change_button_position(button, &at);
    change_button_size(button, 2, 1);
    set_object_flags(figure, button, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    FigureObject *labelled = point(0, 5);
    FigureObject *label = keep(create_glued_text(list, &labelled, 1));
    Point2D far_away = {30, 30};
    change_text_position(label, &far_away);
    change_text_size(label, 2, 1);
    set_object_flags(figure, label, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    FigureObject *text = keep(create_free_text(list));
    Point2D text_at = {20, 0};
    change_text_position(text, &text_at);
    change_text_size(text, 2, 1);
    change_text_content(text, "words");
    set_object_flags(figure, text, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    FigureObject *number = keep(create_free_number(list, 2));
    struct Case {
        const char *name;
        int tool;
        int editing;
        Point2D pointer;
        const char *key;
        int cursor;
        FigureObject *hovered;
    } cases[] = {
        {"an active button under the pointer tool", TOOL_POINTER, 0, {11, 0.5}, "", CURSOR_WIDGET_PRESSED, button},
        {"the text tool over a point with a label", TOOL_TEXT, 0, {0, 5}, "edit_x", CURSOR_TEXT_TOOL, label},
        {"the text tool over the edited text", TOOL_TEXT, 1, {21, 0.5}, "edit_x", CURSOR_TEXT_EDIT, nullptr},
        {"the button tool over a button", TOOL_BUTTON, 0, {11, 0.5}, "edit_x", CURSOR_TEXT_EDIT, button},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        use(k.tool);
        // Only the edited-text case begins an edit. end_text_edit runs after every case, so no
        // edit carries over.
        if (k.editing) {
            ASSERT_EQ(1, begin_text_edit(figure, text));
        }
        move(k.pointer.x, k.pointer.y + 3);
        move(k.pointer.x, k.pointer.y);
        EXPECT_EQ(std::string(k.key), key());
        EXPECT_EQ(k.cursor, figure->pointer.cursor);
        if (k.hovered) {
            EXPECT_EQ(1, hovered(k.hovered));
        }
        end_text_edit(figure);
    }
    (void)number;
    figure->text_editor = nullptr;
}

// The thumb is the part of kind 1. Its centre comes from that part's box and stays (0, 0) if no
// such part exists. Corner 2 of the slider box is the resize corner. There the hover draws two
// arrows, each 0.3 long and ending on the corner, with a pen of 2.
TEST_F(HoverHintsTest, SliderThumbAndResizeHandle) {
    FigureObject *slider = keep(create_slider(list));
    SliderData *data = get_slider_data(slider);
    ASSERT_NE(nullptr, data);
    data->position = Point2D{0, 10};
    data->width = 8;
    data->height = 2;
    invalidate_dependants(slider);
    ASSERT_EQ(1, is_object_defined(slider));
    set_object_flags(figure, slider, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    Point2D thumb = {0, 0};
    for (int i = 0; i < data->part_count; ++i)
        if (data->parts[i].kind == 1)
            thumb = {(data->parts[i].left + data->parts[i].right) / 2, (data->parts[i].bottom + data->parts[i].top) / 2};
    Point2D corners[4];
    ASSERT_EQ(1, read_slider_box(slider, corners));
    use(TOOL_POINTER);
    move(thumb.x, thumb.y + 5);
    move(thumb.x, thumb.y);
    EXPECT_EQ(CURSOR_WIDGET_PRESSED, figure->pointer.cursor) << "the thumb is the slider's to take";
    EXPECT_EQ(1, hovered(slider));
    move(corners[2].x, corners[2].y + 5);
    move(corners[2].x, corners[2].y);
    EXPECT_EQ(CURSOR_FINGER, figure->pointer.cursor);
    EXPECT_EQ("this_x", key());
    EXPECT_EQ(2, figure->display.segment_count) << "two arrows at the resize corner";
    for (int i = 0; i < figure->display.segment_count; ++i) {
        const PreviewSegment &arrow = figure->display.segments[i];
        EXPECT_NEAR(0.3, hypot(arrow.x2 - arrow.x1, arrow.y2 - arrow.y1), 1e-9);
        EXPECT_NEAR(corners[2].x, arrow.x2, 1e-9);
        EXPECT_NEAR(corners[2].y, arrow.y2, 1e-9);
    }
    EXPECT_EQ(2, (int)figure->display.style.pen_size);
}

// Ten thousand moves alternate between the point at (0, 0) and 0.05 beside it under the text tool.
// The object count, the notice counter and the written figure text must all stay as they were.
TEST_F(HoverHintsTest, TextToolHoverLeavesTheFigureAlone) {
    point(0, 0);
    use(TOOL_TEXT);
    int before = count();
    std::string text_before, text_after;
    ASSERT_EQ(1, write_figure_text(collect_piece, &text_before, list, nullptr));
    for (int i = 0; i < 10000; ++i) move(i % 2 ? 0 : 0.05, 0);
    EXPECT_EQ(before, count());
    EXPECT_EQ(0, g_notices);
    ASSERT_EQ(1, write_figure_text(collect_piece, &text_after, list, nullptr));
    EXPECT_EQ(text_before, text_after);
}

// The prism stands on the square (0, 0)–(2, 2) with height 3, and its top facet gets pen size 3.
// The pyramid on the square at x = 10 has its apex over (11, 1) at height 4. The cone on the
// circle at (30, 0) has its apex at (30, 0, 5). bound takes its height from an x-coordinate number
// rather than a free number, so it shows no handle.
TEST_F(HoverHintsTest, SolidHeightHandlesAndNetFaces) {
    auto square = [this](double x) {
        FigureObject *pts[] = {point(x, 0), point(x + 2, 0), point(x + 2, 2), point(x, 2)};
        return keep(create_polygon(list, pts, 4));
    };
    auto circle = [this](double x) {
        FigureObject *c = keep(create_circle_by_center_and_radius(list, point(x, 0)));
        change_circle_radius(c, 1.5);
        return c;
    };
    FigureObject *prism = keep(create_prism(list, square(0), keep(create_free_number(list, 3))));
    FigureObject *top = keep(create_polyhedron_facet(list, prism, 1));
    FigureObject *pyramid = keep(create_pyramid(list, square(10), keep(create_free_number(list, 4))));
    FigureObject *cylinder = keep(create_cylinder(list, circle(20), keep(create_free_number(list, 2))));
    FigureObject *cone = keep(create_cone(list, circle(30), keep(create_free_number(list, 5))));
    FigureObject *sphere = keep(create_sphere(list, point(40, 0), keep(create_free_number(list, 6))));
    FigureObject *x = keep(create_x_coordinate_number(list, point(0, 9)));
    FigureObject *bound = keep(create_prism(list, square(50), x));
    for (FigureObject *o : {prism, top, pyramid, cylinder, cone, sphere, bound}) evaluate_object(o);
    StyleAttributes facet_style;
    ASSERT_EQ(1, get_object_style(top, figure, &facet_style));
    facet_style.display_flags = 0;
    facet_style.pen_size = 3;
    set_object_style(figure, &facet_style, top);
    struct Case {
        const char *name;
        FigureObject *solid;
        PickPart part;
        int shown;
        int guide_points, guide_segments, tube;
        Point3D marker;
    } cases[] = {
        {"a prism's top rim: its top outline", prism, {PART_PRISM_RIM, 1, 0}, 1, 0, 4, 0, {0, 0, 0}},
        {"a prism's bottom rim is no handle", prism, {PART_PRISM_RIM, 0, 0}, 0, 0, 0, 0, {0, 0, 0}},
        {"a pyramid's apex", pyramid, {PART_PYRAMID_APEX, 0, 0}, 1, 1, 0, 0, {11, 1, 4}},
        {"a cylinder's top rim", cylinder, {PART_CYLINDER_RIM, 1, 0}, 1, 0, 0, 1, {0, 0, 0}},
        {"a cone's apex", cone, {PART_CONE_APEX, 0, 0}, 1, 1, 0, 0, {30, 0, 5}},
        {"a sphere's top pole: its centre", sphere, {PART_SPHERE_POLE, 1, 0}, 1, 1, 0, 0, {40, 0, 3}},
        {"a height that is not a free number", bound, {PART_PRISM_RIM, 1, 0}, 0, 0, 0, 0, {0, 0, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The hover description is reset before each call, so each case sees only what
        // show_solid_handle just drew.
        reset_hover_description(figure);
        EXPECT_EQ(k.shown, show_solid_handle(figure, k.solid, &k.part));
        const PointerDisplay &d = figure->display;
        EXPECT_EQ(k.guide_points, d.guide_point_count);
        EXPECT_EQ(k.guide_segments, d.guide_segment_count);
        EXPECT_EQ(k.tube, d.tube_present);
        if (k.guide_points) {
            EXPECT_NEAR(k.marker.x, d.guide_points[0].x, 1e-9);
            EXPECT_NEAR(k.marker.y, d.guide_points[0].y, 1e-9);
            EXPECT_NEAR(k.marker.z, d.guide_points[0].z, 1e-9);
        }
        if (k.guide_segments) {
            for (int i = 0; i < k.guide_segments; ++i) {
                // Each guide segment is six values. Values 2 and 5 are the z of its two ends, and
                // they must sit at the prism's height, 3.
                EXPECT_DOUBLE_EQ(3.0, d.guide_segments[6 * i + 2]);
                EXPECT_DOUBLE_EQ(3.0, d.guide_segments[6 * i + 5]);
            }
            EXPECT_EQ(4, (int)d.style.pen_size) << "the top facet's pen size plus one";
        }
    }
    // After a reset the counts are zero and the guide segments array is null.
    reset_hover_description(figure);
    EXPECT_EQ(0, figure->display.guide_point_count + figure->display.guide_segment_count);
    EXPECT_EQ(nullptr, figure->display.guide_segments);
    EXPECT_EQ(7, figure->display.style.point_shape);
}

// Each square of the cube's cross becomes a net face, and its id is kept. side is the second face,
// or the third if the second is the root.
TEST_F(HoverHintsTest, NetFaceOutlineOrHinge) {
    FigureObject *net = keep(create_net(list));
    std::vector<int> ids;
    for (const auto &corners : cube_cross_squares()) {
        std::vector<FigureObject *> pts;
        for (const Point2D &c : corners) pts.push_back(point(c.x, c.y));
        int id = 0;
        ASSERT_EQ(1, add_net_face(&id, keep(create_polygon(list, pts.data(), (int)pts.size())), net));
        ids.push_back(id);
    }
    invalidate_dependants(net);
    int root = -1;
    ASSERT_EQ(1, read_net_root_face_id(net, &root));
    FigureObject *root_face = keep(create_net_facet(list, net, root));
    FigureObject *side = keep(create_net_facet(list, net, ids[1] == root ? ids[2] : ids[1]));
    evaluate_object(root_face);
    evaluate_object(side);
    PickPart face = {PART_FACET_INTERIOR, 0, 0};
    reset_hover_description(figure);
    // The root face shows its four-edge outline. Any other face shows only one hinge segment,
    // whose three-dimensional length is taken from its six values: the unit edge plus 0.25 at each
    // end gives 1.5.
    ASSERT_EQ(1, show_solid_handle(figure, root_face, &face));
    EXPECT_EQ(4, figure->display.guide_segment_count) << "the root face's outline";
    reset_hover_description(figure);
    ASSERT_EQ(1, show_solid_handle(figure, side, &face));
    ASSERT_EQ(1, figure->display.guide_segment_count) << "a hinge";
    const double *s = figure->display.guide_segments;
    double length = sqrt((s[3] - s[0]) * (s[3] - s[0]) + (s[4] - s[1]) * (s[4] - s[1]) + (s[5] - s[2]) * (s[5] - s[2]));
    EXPECT_NEAR(1.5, length, 1e-9) << "the unit hinge lengthened by 0.25 at each end";
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(isfinite(s[i]));
    // With the net selected every face shows its outline.
    set_object_selected(figure, net, 1);
    reset_hover_description(figure);
    ASSERT_EQ(1, show_solid_handle(figure, side, &face));
    EXPECT_EQ(4, figure->display.guide_segment_count);
}

// The centre of a calculator key.
Point2D key_centre(FigureObject *calculator, int code) {
    // Returns the centre of the key with the given code, or NaN when the calculator has no data or
    // no such key. Callers check for that with isnan.
    const CalculatorData *data = get_calculator_data(calculator);
    for (int i = 0; data && i < data->key_count; ++i)
        if (data->keys[i].code == code)
            return {(data->keys[i].left + data->keys[i].right) / 2, (data->keys[i].bottom + data->keys[i].top) / 2};
    return {NAN, NAN};
}

// Dragging a calculator's result makes its number and label together: when
// memory runs out meanwhile, neither stays half made.
TEST_F(HoverHintsTest, CalculatorResultDragOutOfMemoryLeavesNoHalfMadeNumber) {
    use(TOOL_VIRTUAL_CALCULATOR);
    FigureObject *calculator = figure->calculator_object;
    ASSERT_NE(nullptr, calculator);
    Point2D corner = {-20, 20};
    store_calculator_position(calculator, &corner);
    CalculatorConfig config = {};
    ASSERT_EQ(1, read_calculator_config(calculator, &config));
    config.automatic_evaluation = 0;
    store_calculator_config(calculator, &config);
    set_object_flags(figure, calculator, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    invalidate_dependants(calculator);
    ASSERT_EQ(1, is_object_defined(calculator));
    const Point2D key = key_centre(calculator, 22);
    ASSERT_FALSE(isnan(key.x));
    const int before = count();
    int made = 0;
    for (long successes = 0; successes < 300 && !made; ++successes) {
        SCOPED_TRACE(successes);
        for (int k : {(int)CALCULATOR_KEY_CLEAR, 2, 18, 3, 14}) apply_calculator_key(calculator, k, nullptr, 0);
        move(key.x, key.y);
        ASSERT_EQ(1, figure_pointer_press(figure, px(key.x), py(key.y), 1, 0));
        set_allocation_failure_countdown(successes);
        move(key.x + 3, key.y - 3);
        set_allocation_failure_countdown(-1);
        for (FigureObject *object = list->first; object; object = object->next) {
            EXPECT_NE(nullptr, object->runtime) << "kind " << object->kind;
            EXPECT_GT(object->layer_count, 0) << "kind " << object->kind;
        }
        made = count() > before;
        EXPECT_EQ(made ? before + 2 : before, count()) << "a number and its label, or nothing";
        // The press is released every round, whether or not anything was made.
        pointer_engine_release(figure);
        if (HasFailure()) break;
    }
    EXPECT_EQ(1, made);
}

// The number the hint offers to the calculator is put in by the click: a
// click on its label, not a drag, and only while the calculator takes input.
TEST_F(HoverHintsTest, CalculatorToolClickPutsTheOfferedNumberIn) {
    // Each case sets automatic evaluation, clears the calculator, types its keys, and presses and
    // releases over the label. Typing 3 then 18 leaves "2+". A click on the label binds the number
    // as $a and appends it. A drag, a shown result or empty space leaves the expression as typed,
    // and the tool stays selected throughout.
    const CalculatorScene scene = calculator_beside_number();
    FigureObject *calculator = scene.calculator, *label = scene.label;
    Point2D label_at = scene.label_at;
    ASSERT_NE(nullptr, calculator);
    ASSERT_EQ(1, is_object_defined(calculator));
    struct Case {
        const char *name;
        int automatic;
        std::vector<int> typed;
        Point2D press, release;
        const char *expression;
        int bound;
    } cases[] = {
        {"after an operator", 1, {3, 18}, {11, 0.5}, {11, 0.5}, "2+$a", 1},
        {"a cleared calculator waiting for \"=\" starts with it", 0, {}, {11, 0.5}, {11, 0.5}, "$a", 1},
        // Cleared, it shows "0" as its result: that is no result of the pupil's.
        {"a cleared calculator showing 0 starts with it", 1, {}, {11, 0.5}, {11, 0.5}, "$a", 1},
        {"not while a result is shown", 1, {3}, {11, 0.5}, {11, 0.5}, "2", 0},
        {"not at the end of a drag", 1, {3, 18}, {11, 0.5}, {16, 6}, "2+", 0},
        {"nothing under the pointer", 1, {3, 18}, {30, 10}, {30, 10}, "2+", 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        CalculatorConfig config = {};
        ASSERT_EQ(1, read_calculator_config(calculator, &config));
        config.automatic_evaluation = k.automatic;
        store_calculator_config(calculator, &config);
        apply_calculator_key(calculator, CALCULATOR_KEY_CLEAR, nullptr, 0);
        for (int key : k.typed) apply_calculator_key(calculator, key, nullptr, 0);
        // A drag moves the label, so it is put back at (10, 0) before each case.
        change_text_position(label, &label_at);  // a drag takes the label along
        move(k.press.x, k.press.y - 3);
        move(k.press.x, k.press.y);
        ASSERT_EQ(1, figure_pointer_press(figure, px(k.press.x), py(k.press.y), 1, 0));
        move(k.release.x, k.release.y);
        ASSERT_EQ(1, pointer_engine_release(figure));
        ASSERT_EQ(calculator, figure->calculator_object);
        char *expression = nullptr;
        ASSERT_EQ(1, read_calculator_expression(calculator, &expression));
        EXPECT_STREQ(k.expression, expression);
        release_block(expression);
        EXPECT_EQ(k.bound, get_calculator_data(calculator)->variable_count);
        EXPECT_EQ(TOOL_VIRTUAL_CALCULATOR, figure->current_tool);
    }
    // The variable follows its number: 2 + 7 is shown.
    apply_calculator_key(calculator, CALCULATOR_KEY_CLEAR, nullptr, 0);
    for (int key : {3, 18}) apply_calculator_key(calculator, key, nullptr, 0);
    // With 7 bound as the variable, a click after "2+" shows 9.
    click(11, 0.5);
    EXPECT_STREQ("9", get_calculator_data(calculator)->result.data);
}

TEST_F(HoverHintsTest, CalculatorKeysNumbersAndVariables) {
    // Typed keys wait for "=": a cleared calculator shows no result.
    const CalculatorScene scene = calculator_beside_number([](CalculatorConfig *config) {
        config->expression_mode_button = 1;
        config->automatic_evaluation = 0;
    });
    FigureObject *calculator = scene.calculator, *number = scene.number, *label = scene.label;
    ASSERT_NE(nullptr, calculator);
    ASSERT_EQ(1, is_object_defined(calculator));
    auto hover_at = [this](Point2D at) {
        move(at.x, at.y - 3);
        move(at.x, at.y);
    };
    auto press_keys = [calculator](std::vector<int> keys) {
        for (int key : keys) apply_calculator_key(calculator, key, nullptr, 0);
    };
    struct Case {
        const char *name;
        std::vector<int> typed;
        int value_display;
        Point2D at;
        const char *key;
        int cursor;
        FigureObject *hovered;
    } cases[] = {
        {"key 23 closes", {}, 0, key_centre(calculator, 23), "calculator_close", CURSOR_FINGER, calculator},
        {"key 24 toward values", {}, 0, key_centre(calculator, 24), "calculator_select_display_numerical",
         CURSOR_FINGER, calculator},
        {"key 24 toward letters", {}, 1, key_centre(calculator, 24), "calculator_select_display_algebraic",
         CURSOR_FINGER, calculator},
        {"key 22 without a result", {}, 0, key_centre(calculator, 22), "", CURSOR_FINGER, calculator},
        {"key 22 with a result", {2, 18, 3, 14}, 0, key_centre(calculator, 22), "calculator_dragdrop_ready",
         CURSOR_RESULT_OPEN, calculator},
        {"a number's label on a cleared calculator", {}, 0, {11, 0.5}, "calculator_initialize_with_x",
         CURSOR_FINGER, number},
        {"a number's label after an operator", {}, 0, {11, 0.5}, "calculator_insert_x", CURSOR_FINGER, number},
        {"nothing while a result is shown", {2, 18, 3, 14}, 0, {11, 0.5}, "", CURSOR_DEFAULT, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_FALSE(isnan(k.at.x));
        press_keys({CALCULATOR_KEY_CLEAR});
        press_keys(k.typed);
        // For the insert case the state is set directly: the expression "1+" and no result, which
        // no sequence of these keys leaves.
        if (std::string(k.key) == "calculator_insert_x") {
            // An expression waiting for its next operand, no result shown.
            CalculatorData *data = get_calculator_data(calculator);
            ASSERT_EQ(1, assign_string_buffer(&data->expression, "1+"));
            free_string_buffer(&data->result);
        }
        CalculatorConfig c = {};
        read_calculator_config(calculator, &c);
        c.value_display = k.value_display;
        store_calculator_config(calculator, &c);
        hover_at(k.at);
        EXPECT_EQ(std::string(k.key), key());
        EXPECT_EQ(k.cursor, figure->pointer.cursor);
        if (k.hovered) {
            EXPECT_EQ(1, hovered(k.hovered));
        }
        // The calculator part is told apart by the x of the key centre, so it relies on keys 22,
        // 23 and 24 having different centres.
        if (k.hovered == calculator) {
            EXPECT_EQ(k.at.x == key_centre(calculator, 22).x ? 22 : k.at.x == key_centre(calculator, 23).x ? 23 : 24,
                      figure->pointer.calculator_part);
        }
    }
    // A bound variable: its label is hovered and, unless values are shown,
    // gets the letter 0.1 above its top.
    press_keys({CALCULATOR_KEY_CLEAR});
    // The number and a 8 by 2 slider at (0, 30) are bound in turn, becoming (a) and (b). With
    // letters shown, the label's letter sits at 1.1 (its height 1 plus 0.1). The slider's sits at
    // 0.1 - 0.8 × 2, which is -1.5. With values shown, no letters are anchored.
    ASSERT_EQ(1, bind_calculator_variable(calculator, number));
    FigureObject *slider = keep(create_slider(list));
    SliderData *slider_data = get_slider_data(slider);
    slider_data->position = Point2D{0, 30};
    slider_data->width = 8;
    slider_data->height = 2;
    invalidate_dependants(slider);
    ASSERT_EQ(1, is_object_defined(slider));
    ASSERT_EQ(1, bind_calculator_variable(calculator, slider));
    for (int value_display = 0; value_display < 2; ++value_display) {
        SCOPED_TRACE(value_display);
        CalculatorConfig c = {};
        read_calculator_config(calculator, &c);
        c.value_display = value_display;
        store_calculator_config(calculator, &c);
        hover_at({-5, -5});
        EXPECT_EQ(1, hovered(label));
        EXPECT_EQ(1, hovered(slider));
        ASSERT_EQ(value_display ? 0 : 2, figure->display.anchored_count);
        if (!value_display) {
            EXPECT_STREQ("(a)", figure->display.anchored[0].text);
            EXPECT_EQ(label, figure->display.anchored[0].anchor);
            EXPECT_NEAR(1.1, figure->display.anchored[0].dy, 1e-12);
            EXPECT_STREQ("(b)", figure->display.anchored[1].text);
            EXPECT_EQ(slider, figure->display.anchored[1].anchor);
            EXPECT_NEAR(0.1 - 0.8 * 2, figure->display.anchored[1].dy, 1e-12);
        }
    }
}

}  // namespace

