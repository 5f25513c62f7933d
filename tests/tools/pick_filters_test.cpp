// Pick filters of the pointer-type tools, one table per concern, and the
// style tools' change.
#include "core/graph/evaluation.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/tools/pick_filters.h"
#include "support/tool_fixtures.h"

namespace {

class PickFiltersTest : public ToolFigureTest {
protected:
    // Reads an object's style, expecting the read to succeed.
    StyleAttributes style_of(FigureObject *object) {
        StyleAttributes style = {};
        EXPECT_EQ(1, get_object_style(object, figure, &style));
        return style;
    }
    // Starts from the object's current style with display_flags cleared, lets the lambda change
    // fields, and writes the result back, asserting success.
    void set_style(FigureObject *object, void (*change)(StyleAttributes *)) {
        StyleAttributes style = style_of(object);
        style.display_flags = 0;
        change(&style);
        ASSERT_EQ(1, set_object_style(figure, &style, object));
    }
};

// Builds one object for each filter: a free and an edit-locked segment, a triangle and one of its
// edges, a midpoint with a polygon leaning on it, a regular polygon, a free number, a timer with
// its label, a condition, a text zone, and a label each for the number and for a measured length.
// The condition and the length are evaluated first, so the cases run on computed values.
TEST_F(PickFiltersTest, FiltersByTool) {
    FigureObject *a = point(0, 0), *b = point(2, 0), *c = point(0, 2);
    FigureObject *seg = keep(create_segment(list, a, b));
    FigureObject *locked = keep(create_segment(list, b, c));
    set_object_edit_locked(figure, locked, 1);
    FigureObject *corners[3] = {a, b, c};
    FigureObject *triangle = keep(create_polygon(list, corners, 3));
    FigureObject *edge = keep(create_polygon_edge(list, triangle, 2));
    FigureObject *mid = keep(create_midpoint(list, a, b));
    FigureObject *leaning[3] = {mid, b, c};
    FigureObject *on_built = keep(create_polygon(list, leaning, 3));
    FigureObject *regular = keep(create_regular_polygon(list, point(5, 5), point(6, 5), 5, 1));
    FigureObject *number = keep(create_free_number(list, 3.0));
    FigureObject *timer = keep(create_symbolic_number(list, "timer"));
    FigureObject *timer_label = keep(create_glued_text(list, &timer, 1));
    FigureObject *condition = keep(create_condition_number(list, number, number, "<"));
    FigureObject *zone = keep(create_text_zone(list));
    FigureObject *number_label = keep(create_glued_text(list, &number, 1));
    FigureObject *length = keep(create_length_number(list, seg));
    FigureObject *length_label = keep(create_glued_text(list, &length, 1));
    evaluate_object(condition);
    evaluate_object(length);
    struct Case {
        const char *name;
        int tool;
        FigureObject *object;
        int accepted;
    } cases[] = {
        {"pointer: any object", 1, seg, 1},
        {"unlocked delete: an edit-locked segment under active locks", 3, locked, 0},
        {"unlocked delete: a free segment", 3, seg, 1},
        {"animate: a free point", 18, a, 1},
        {"animate: a polygon", 18, triangle, 0},
        {"timer choose: the timer", 6, timer, 1},
        {"timer choose: a label showing the timer", 6, timer_label, 1},
        {"timer choose: a plain number", 6, number, 0},
        {"lock tools: a polygon", 16, triangle, 1},
        {"movable: a free point", 9, a, 1},
        {"movable: a midpoint", 9, mid, 0},
        {"valuable: a free number", 10, number, 1},
        {"valuable: a text zone", 10, zone, 1},
        {"valuable: a segment", 10, seg, 0},
        {"valuable: a free number's label", 10, number_label, 1},
        {"valuable: a measured length's label, which no action can set", 10, length_label, 0},
        {"increment: the timer", 11, timer, 1},
        {"increment: a condition", 11, condition, 0},
        {"container choose: a segment", 13, seg, 0},
        {"tangram: a polygon of free points", 20, triangle, 1},
        {"tangram: a regular polygon of free points", 19, regular, 1},
        {"tangram: a polygon on a midpoint", 19, on_built, 0},
        {"template: a polygon on a midpoint", 21, on_built, 0},
        {"template: a segment", 21, seg, 0},
        {"score: a free number", 23, number, 1},
        {"score: a boolean condition", 23, condition, 0},
        {"any tool: never a polygon edge", 1, edge, 0},
        {"a construction tool takes any object", 42, seg, 1},
    };
    // Locks are made active before the table, so the locked segment is judged under active locks,
    // as its case name says.
    figure->modes.edit_lock_active = 1;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Only the figure carries the tool, so setting current_tool is how each case selects one;
        // the case names say which tool each number is.
        figure->current_tool = k.tool;
        EXPECT_EQ(k.accepted, passes_tool_pick_filter(figure, k.object, 0));
    }
    SCOPED_TRACE("under the player restrictions the unlocked mask tool leaves text zones alone");
    // The unlocked mask tool accepts the text zone until player_restrictions is turned on; then
    // the same zone is refused.
    figure->current_tool = TOOL_MASK_UNLOCKED;
    EXPECT_EQ(1, passes_tool_pick_filter(figure, zone, 0));
    figure->modes.player_restrictions = 1;
    EXPECT_EQ(0, passes_tool_pick_filter(figure, zone, 0));
    // A null figure or a null object makes these filters return 0.
    EXPECT_EQ(0, filter_any_object(nullptr, seg, 0));
    EXPECT_EQ(0, filter_fill_differs(figure, nullptr, 0));
}

// A style tool accepts an object only if applying it would change something. seg gets pen colour
// (0.2, 0.4, 0.6, 1.0) and size 2, the triangle is left unfilled, and A gets shape 3. The tool
// holds shape 5, size 2, green 0.4 and blue 0.6. Each row sets the colour and opacity switches,
// red and opacity. With red 0.9 against 0.2 it accepts; with 0.2 and 1.0 matching it refuses; with
// both switches off it refuses whatever the values.
TEST_F(PickFiltersTest, StyleToolsAcceptWhatTheyWouldChange) {
    FigureObject *a = point(0, 0), *b = point(2, 0), *c = point(0, 2);
    FigureObject *seg = keep(create_segment(list, a, b));
    FigureObject *corners[3] = {a, b, c};
    FigureObject *triangle = keep(create_polygon(list, corners, 3));
    set_style(seg, [](StyleAttributes *s) {
        s->pen_color[0] = 0.2, s->pen_color[1] = 0.4, s->pen_color[2] = 0.6, s->pen_color[3] = 1.0;
        s->pen_size = 2;
    });
    set_style(triangle, [](StyleAttributes *s) { s->filled = 0; });
    set_style(a, [](StyleAttributes *s) { s->point_shape = 3; });
    ToolParameters *t = &figure->tool_parameters;
    struct Case {
        const char *name;
        int tool;
        FigureObject *object;
        int colour_set, opacity_set;
        double red, opacity;
        int modifiers;
        int accepted;
    } cases[] = {
        {"pen colour with neither colour nor opacity set", 31, seg, 0, 0, 0.9, 0.5, 0, 0},
        {"pen colour differing in red", 31, seg, 1, 0, 0.9, 1.0, 0, 1},
        {"pen colour equal", 31, seg, 1, 1, 0.2, 1.0, 0, 0},
        {"pen opacity differing", 31, seg, 0, 1, 0.2, 0.5, 0, 1},
        {"fill: an unfilled polygon whatever the colours", 32, triangle, 0, 0, 0.0, 0.0, 0, 1},
        {"fill: a segment carries none", 32, seg, 1, 1, 0.9, 0.5, 0, 0},
        {"point shape differing", 29, a, 0, 0, 0, 0, 0, 1},
        {"point shape: a segment has none", 29, seg, 0, 0, 0, 0, 0, 0},
        {"pen size equal", 30, seg, 0, 0, 0, 0, 0, 0},
    };
    t->point_shape = 5;
    t->pen_size = 2;
    t->color[1] = 0.4, t->color[2] = 0.6;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        figure->current_tool = k.tool;
        t->color_switches[0] = k.colour_set;
        t->color_switches[1] = k.opacity_set;
        t->color[0] = k.red;
        t->color[3] = k.opacity;
        EXPECT_EQ(k.accepted, passes_tool_pick_filter(figure, k.object, k.modifiers));
    }
    // Filled with the tool's colour: refused, unless Ctrl may remove the fill.
    figure->current_tool = TOOL_SET_FILL_COLOR;
    // With both switches on, filling the triangle gives fill colour (0.1, 0.4, 0.6, 0.7). The same
    // tool then refuses the triangle, except with Ctrl, and applying it with Ctrl pressed removes
    // the fill.
    t->color_switches[0] = t->color_switches[1] = 1;
    t->color[0] = 0.1, t->color[3] = 0.7;
    ASSERT_EQ(1, apply_style_tool(figure, triangle));
    StyleAttributes filled = style_of(triangle);
    EXPECT_EQ(1, filled.filled);
    EXPECT_DOUBLE_EQ(0.1, filled.fill_color[0]);
    EXPECT_DOUBLE_EQ(0.7, filled.fill_color[3]);
    EXPECT_EQ(0, passes_tool_pick_filter(figure, triangle, 0));
    EXPECT_EQ(1, passes_tool_pick_filter(figure, triangle, POINTER_MODIFIER_CTRL));
    figure->pointer.press_modifiers = POINTER_MODIFIER_CTRL;
    ASSERT_EQ(1, apply_style_tool(figure, triangle));
    EXPECT_EQ(0, style_of(triangle).filled);
    figure->pointer.press_modifiers = 0;

    // The pen colour reaches a polygon's edges; shape and size their objects.
    FigureObject *edge = keep(create_polygon_edge(list, triangle, 1));
    // The edge is made after the triangle and still takes the triangle's new pen red, 0.3. Opacity
    // 0.7, still set from the fill above, reaches the triangle's pen. Shape 5 and size 4 are then
    // applied to A and seg. A null object makes apply_style_tool return 0.
    figure->current_tool = TOOL_SET_PEN_COLOR;
    t->color[0] = 0.3;
    ASSERT_EQ(1, apply_style_tool(figure, triangle));
    EXPECT_DOUBLE_EQ(0.3, style_of(edge).pen_color[0]);
    EXPECT_DOUBLE_EQ(0.7, style_of(triangle).pen_color[3]);
    figure->current_tool = TOOL_SET_POINT_SHAPE;
    ASSERT_EQ(1, apply_style_tool(figure, a));
    EXPECT_EQ(5, style_of(a).point_shape);
    figure->current_tool = TOOL_SET_PEN_SIZE;
    t->pen_size = 4;
    ASSERT_EQ(1, apply_style_tool(figure, seg));
    EXPECT_EQ(4, style_of(seg).pen_size);
    EXPECT_EQ(0, apply_style_tool(figure, nullptr));
}

}  // namespace
