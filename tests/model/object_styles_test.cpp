// Object classes and styles: the class table, default styles by family and
// kind, style masks under the edit lock, display flags under the tools, the
// passing of styles from polygons to edges and from groups to members, and
// the animation settings.
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/geometry/groups.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/objects/number_objects.h"
#include "core/tools/tool_state.h"
#include "support/played_kinds.h"

#include "core/objects/text_payloads.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

int g_built_point_code = 0;
int read_built_point_code(const FigureObject *object, ObjectKindParameters *out) {
    if (object->kind == KIND_POINT_BUILT) out->build_code = g_built_point_code;
    return 1;
}

// Count of palette_style calls and the class it last received. SetUp resets both, so each test
// starts from 0 and -1.
int g_palette_calls = 0;
int g_palette_class = -1;
// Stands in for the figure's get_class_default_style service. Point shape 3 and pen size 5 differ
// from every built-in default checked here, so a style carrying them shows that the palette was
// asked.
int palette_style(Figure *, int object_class, StyleAttributes *style) {
    ++g_palette_calls;
    g_palette_class = object_class;
    style->point_shape = 3;
    style->pen_size = 5;
    return 1;
}

class ObjectStylesTest : public ::testing::Test {
protected:
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        PlayedKinds stand_ins = {};
        stand_ins.read_parameters = read_built_point_code;
        play_kinds(&stand_ins);
        g_palette_calls = 0;
        g_palette_class = -1;
    }
    // Passes nullptr to play_kinds, undoing SetUp's call, before the figure is freed.
    void TearDown() override {
        play_kinds(nullptr);
        free_figure(&figure);
    }
    // Allocates the object with payload extra bytes beyond FigureObject in the figure's list. An
    // empty parent list is passed as nullptr rather than an empty vector's data pointer.
    // init_object_runtime attaches the object to the figure, which the style reads in these tests
    // rely on.
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}, size_t payload = 512) {
        FigureObject *object = create_figure_object(figure->objects, kind, sizeof(FigureObject) + payload,
                                                    (int)parents.size(), parents.empty() ? nullptr : parents.data());
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure);
        return object;
    }
    // Reads the style as the figure would draw it now, including display flags derived from state,
    // tool and runtime. A failed read is reported but still returns the uninitialised style.
    StyleAttributes style_of(FigureObject *object) {
        StyleAttributes style;
        EXPECT_EQ(1, get_object_style(object, figure, &style));
        return style;
    }
    Figure *figure = nullptr;
};

// Each mismatch names the attribute and the component index, so a failing case shows which of the
// four values differs.
void expect_rgba(const double *expected, const double *actual, const char *what) {
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(expected[i], actual[i]) << what << " component " << i;
}

const double kRed[4] = {1, 0, 0, 1};
const double kOrange[4] = {1, 0.5, 0, 1};
const double kLavender[4] = {0.5, 0.5, 1, 1};
const double kLightGreen[4] = {0, 0.78, 0, 1};

// Kind 49 and the kinds outside 1..95 (96, 200 and -1) all map to class 0. Kinds 8 and 40 show
// that the class number need not equal the kind number.
TEST(ObjectClassTest, TableGivesClassesAndNoneOutsideIt) {
    struct Case { int kind, object_class; } cases[] = {
        {0, 0}, {1, 1}, {2, 6}, {4, 8}, {8, 4}, {9, 9}, {28, 28}, {29, 36}, {30, 37}, {39, 64},
        {40, 9}, {48, 35}, {49, 0}, {50, 67}, {62, 77}, {63, 63}, {64, 39}, {76, 45}, {89, 57},
        {94, 44}, {95, 81}, {96, 0}, {200, 0}, {-1, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(c.object_class, get_kind_class(c.kind)) << "kind " << c.kind;
    // Every kind 1..95 but the macro-instance text has a class.
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        if (kind == KIND_MACRO_INSTANCE_TEXT) continue;
        EXPECT_NE(0, get_kind_class(kind)) << "kind " << kind;
    }
    // Rows compare by their first field: 3 against 7 gives -1, the reverse gives 1, and equal rows
    // give 0. A null first row sorts after a real one (1).
    KindClassRow a = {3, 0}, b = {7, 0};
    EXPECT_EQ(-1, compare_kind_class_rows(&a, &b));
    EXPECT_EQ(1, compare_kind_class_rows(&b, &a));
    EXPECT_EQ(0, compare_kind_class_rows(&a, &a));
    EXPECT_EQ(1, compare_kind_class_rows(nullptr, &a));
}

// Packing stores the pen size as a double, so 3 reads back as 3.0. Unpacking converts it back by
// truncation, and a stored 2.9 becomes 2.
TEST(ObjectClassTest, PackAndUnpackKeepTheDrawingFields) {
    StyleAttributes style = {};
    style.point_shape = 4;
    style.pen_size = 3;
    style.filled = 1;
    style.pen_color[1] = 0.25;
    style.fill_color[3] = 0.5;
    style.alpha_variant = 1;
    StoredStyle stored;
    ASSERT_EQ(1, pack_object_style(&style, &stored));
    EXPECT_DOUBLE_EQ(3.0, stored.pen_size);
    stored.pen_size = 2.9;  // truncated on the way back
    StyleAttributes back = {};
    // Preset fields that the stored form does not carry; the checks below show unpack leaves them
    // as they were.
    back.display_flags = 0x42;
    back.fade_opacity = 0.3;
    ASSERT_EQ(1, unpack_object_style(&stored, &back));
    EXPECT_EQ(2, back.pen_size);
    EXPECT_EQ(4, back.point_shape);
    EXPECT_DOUBLE_EQ(0.25, back.pen_color[1]);
    EXPECT_DOUBLE_EQ(0.5, back.fill_color[3]);
    EXPECT_EQ(0x42, back.display_flags);
    EXPECT_DOUBLE_EQ(0.3, back.fade_opacity);
    // A null source or target and a null colour are refused with 0 rather than copied.
    EXPECT_EQ(0, pack_object_style(nullptr, &stored));
    EXPECT_EQ(0, unpack_object_style(&stored, nullptr));
    EXPECT_EQ(0, copy_rgba(nullptr, back.pen_color));
}

// No service callbacks are set here, so every style comes from the built-in defaults by kind. An
// intersection point takes shape 6 where the other points take 7. Pen colour varies with how the
// point hangs on the circle: red, orange, light green or lavender.
TEST_F(ObjectStylesTest, DefaultStylesWithoutAPalette) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *circle = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {a, b});
    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {a, b});
    struct Case { FigureObject *object; int point_shape; const double *pen; const char *name; } cases[] = {
        {a, 7, kRed, "free point"},
        {make(KIND_POINT_INTERS, {line, circle}), 6, kRed, "intersection point"},
        {make(KIND_POINT_ON, {circle}), 7, kOrange, "point on a circle"},
        {make(KIND_POINT_IN, {circle}), 7, kLightGreen, "point in a circle"},
        {make(KIND_POINT_VERTEX_OF_CIRCLE, {circle}), 7, kLavender, "vertex"},
        {make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b}), 1, kLightGreen, "segment"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each object is styled by its own apply_default_style call before its style is read.
        ASSERT_EQ(1, apply_default_style(c.object, figure));
        StyleAttributes s = style_of(c.object);
        EXPECT_EQ(c.point_shape, s.point_shape);
        expect_rgba(c.pen, s.pen_color, "pen");
        EXPECT_EQ(1, s.pen_size);
        EXPECT_EQ(0, s.filled);
    }
    // The circle is the one object in this test whose default is filled. Its fill alpha is 0.5 and
    // its pen's blue component is 0.86.
    ASSERT_EQ(1, apply_default_style(circle, figure));
    StyleAttributes s = style_of(circle);
    EXPECT_EQ(1, s.filled);
    EXPECT_DOUBLE_EQ(0.5, s.fill_color[3]);
    EXPECT_DOUBLE_EQ(0.86, s.pen_color[2]);
}

// Every family of the built-in defaults, in the colours a new object wears
// when the document has no palette.
TEST_F(ObjectStylesTest, FamilyDefaultsWithoutAPalette) {
    // Colours local to this test. The green group colours differ only in alpha, and the
    // container's colours are the grey and pale yellow used for nets, with lowered alpha.
    const double grey[4] = {0.55, 0.55, 0.55, 1};
    const double pale_yellow[4] = {1, 1, 0.5, 1};
    const double light_grey[4] = {0.96, 0.96, 0.96, 1};
    const double blue[4] = {0, 0, 1, 1};
    const double dark_blue[4] = {0, 0, 0.86, 1};
    const double green_clear[4] = {0, 0.66, 0, 0};
    const double green_quarter[4] = {0, 0.66, 0, 0.25};
    const double grey_veiled[4] = {0.55, 0.55, 0.55, 0.65};
    const double pale_yellow_quarter[4] = {1, 1, 0.5, 0.25};
    struct Case {
        int kind;
        const double *pen;
        const double *fill;  // none: not checked
        int filled, pen_size;
    } cases[] = {
        {KIND_NET_FREE, grey, pale_yellow, 1, 1},
        {KIND_MACRO_INSTANCE_NET, grey, pale_yellow, 1, 1},
        {KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS, grey, pale_yellow, 1, 1},
        {KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER, grey, pale_yellow, 1, 1},
        {KIND_MODEL3_FREE, grey, light_grey, 1, 1},
        {KIND_FACET_OF_POLYHEDRON, grey, kLavender, 1, 1},
        {KIND_LINE_EDGE_OF_POLYGON, kOrange, nullptr, 0, 1},
        {KIND_CIRCLE_ARC_BY_THREE_POINTS, kLavender, nullptr, 0, 1},
        {KIND_CONIC_BY_FIVE_POINTS, blue, nullptr, 0, 1},
        {KIND_LOCUS, kRed, nullptr, 0, 1},
        {KIND_ANGLEMARK_BY_THREE_POINTS, dark_blue, nullptr, 0, 1},
        {KIND_MEDIA_FREE, grey, light_grey, 0, 1},
        {KIND_GROUP, green_clear, green_quarter, 0, 4},
        {KIND_CONTAINER, grey_veiled, pale_yellow_quarter, 1, 1},
    };
    // Every object is made without parents, so these defaults depend on the kind alone. Groups are
    // the only case here with pen size 4, and the media object is unfilled despite having a fill
    // colour.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        FigureObject *object = make(c.kind);
        ASSERT_EQ(1, apply_default_style(object, figure));
        StyleAttributes s = style_of(object);
        expect_rgba(c.pen, s.pen_color, "pen");
        if (c.fill) expect_rgba(c.fill, s.fill_color, "fill");
        EXPECT_EQ(c.filled, s.filled);
        EXPECT_EQ(c.pen_size, s.pen_size);
    }

    // A facet of a new net is filled with the net's pale yellow.
    FigureObject *net = make(KIND_NET_FREE);
    ASSERT_EQ(1, apply_default_style(net, figure));
    // The facet is made after the net has its style, so the check shows its fill coming from the
    // net rather than from the lavender facet default.
    FigureObject *facet = make(KIND_FACET_OF_NET, {net});
    ASSERT_EQ(1, apply_default_style(facet, figure));
    expect_rgba(pale_yellow, style_of(facet).fill_color, "facet fill");
    EXPECT_EQ(1, style_of(facet).filled);
}

TEST_F(ObjectStylesTest, BuiltPointsFollowTheirBuildCode) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    struct Case { int code, point_shape; const double *pen; } cases[] = {
        {BUILD_POINT_BUILT_MEASUREMENT_TRANSFER, 6, kOrange},
        {BUILD_POINT_BUILT_CENTRAL_SYMETRY, 7, kLavender},
        {BUILD_POINT_BUILT_AXIAL_SYMETRY, 7, kLavender},
        {BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS, 7, kRed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        g_built_point_code = c.code;
        FigureObject *p = make(KIND_POINT_BUILT, {a, b});
        ASSERT_EQ(1, apply_default_style(p, figure));
        StyleAttributes s = style_of(p);
        EXPECT_EQ(c.point_shape, s.point_shape);
        expect_rgba(c.pen, s.pen_color, "pen");
    }
}

// With a palette installed, edges and facets still skip it and copy from their owner. An edge
// takes the polygon's pen size and both colours but stays unfilled. A facet of an unfilled
// polyhedron comes out filled, in its owner's fill colour.
TEST_F(ObjectStylesTest, EdgesAndFacetsWearTheirOwnersStyleEvenWithAPalette) {
    FigureServiceCallbacks services = {};
    services.get_class_default_style = palette_style;
    set_figure_service_callbacks(&services, figure);

    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS, {a, b, c});
    StyleAttributes polygon_style = {};
    polygon_style.point_shape = 1;
    polygon_style.pen_size = 2;
    polygon_style.pen_color[0] = 0.1;
    polygon_style.pen_color[3] = 1;
    polygon_style.fill_color[2] = 0.7;
    polygon_style.filled = 1;
    ASSERT_EQ(1, set_object_style(figure, &polygon_style, polygon));

    FigureObject *edge = make(KIND_LINE_EDGE_OF_POLYGON, {polygon});
    // Reset after the polygon's set_object_style, so the count below covers only the edge's
    // default.
    g_palette_calls = 0;
    ASSERT_EQ(1, apply_default_style(edge, figure));
    EXPECT_EQ(0, g_palette_calls);
    StyleAttributes s = style_of(edge);
    EXPECT_EQ(0, s.filled);
    EXPECT_EQ(2, s.pen_size);
    EXPECT_DOUBLE_EQ(0.1, s.pen_color[0]);
    EXPECT_DOUBLE_EQ(0.7, s.fill_color[2]);

    FigureObject *cube = make(KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS, {a, b});
    StyleAttributes cube_style = polygon_style;
    // The cube is stored unfilled with a distinct fill green of 0.4. That lets the facet check
    // show both the fill colour taken and filled forced on.
    cube_style.filled = 0;
    cube_style.fill_color[1] = 0.4;
    ASSERT_EQ(1, set_object_style(figure, &cube_style, cube));
    FigureObject *facet = make(KIND_FACET_OF_POLYHEDRON, {cube});
    ASSERT_EQ(1, apply_default_style(facet, figure));
    s = style_of(facet);
    EXPECT_EQ(1, s.filled);
    EXPECT_DOUBLE_EQ(0.4, s.fill_color[1]);

    // Anything else asks the palette for its class.
    ASSERT_EQ(1, apply_default_style(a, figure));
    EXPECT_EQ(1, g_palette_calls);
    // The free point's class reaches the palette as 1, and the palette's shape 3 and pen 5 replace
    // the built-in values.
    EXPECT_EQ(1, g_palette_class);
    EXPECT_EQ(3, style_of(a).point_shape);
    EXPECT_EQ(5, style_of(a).pen_size);
    // A kind without a class is not offered to the palette.
    FigureObject *macro_text = make(KIND_MACRO_INSTANCE_TEXT);
    ASSERT_EQ(1, apply_default_style(macro_text, figure));
    // The count stays at 1. The macro text's fill alpha of 0.5 is therefore the built-in default,
    // not palette output.
    EXPECT_EQ(1, g_palette_calls);
    EXPECT_DOUBLE_EQ(0.5, style_of(macro_text).fill_color[3]);
}

// Restyling a polygon passes its new pen colour to its own edge, which stays unfilled even though
// the polygon becomes filled. An edge of a second polygon over the same points keeps the colour it
// had before.
TEST_F(ObjectStylesTest, RestylingAPolygonRestylesItsOwnEdgesOnly) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS, {a, b, c});
    FigureObject *other = make(KIND_POLYGON_BY_N_POINTS, {c, b, a});
    FigureObject *edge = make(KIND_LINE_EDGE_OF_POLYGON, {polygon});
    FigureObject *foreign_edge = make(KIND_LINE_EDGE_OF_POLYGON, {other});
    // The foreign edge gets its default and is recorded first, so any change from the restyle
    // would show in the comparison.
    ASSERT_EQ(1, apply_default_style(foreign_edge, figure));
    StyleAttributes before = style_of(foreign_edge);

    StyleAttributes style = style_of(polygon);
    style.pen_color[2] = 0.9;
    style.filled = 1;
    ASSERT_EQ(1, set_object_style(figure, &style, polygon));
    EXPECT_DOUBLE_EQ(0.9, style_of(edge).pen_color[2]);
    EXPECT_EQ(0, style_of(edge).filled);
    EXPECT_EQ(1, style_of(polygon).filled);
    EXPECT_DOUBLE_EQ(before.pen_color[2], style_of(foreign_edge).pen_color[2]);
}

// A circle normally offers mask 0x1E. Once edit-locked it offers 0 for as long as edit_lock_active
// is set, and it offers 0x1E again when that mode is cleared.
TEST_F(ObjectStylesTest, EditLockedObjectsHaveNoStyleMaskUnderTheEditLockMode) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *circle = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {a, b});
    int mask = -1;
    ASSERT_EQ(1, get_object_style_mask(circle, figure, &mask));
    EXPECT_EQ(0x1E, mask);
    set_object_edit_locked(figure, circle, 1);
    ASSERT_EQ(1, get_object_style_mask(circle, figure, &mask));
    EXPECT_EQ(0, mask);
    figure->modes.edit_lock_active = 0;
    ASSERT_EQ(1, get_object_style_mask(circle, figure, &mask));
    EXPECT_EQ(0x1E, mask);
    // A null object returns 0 and still writes 0 into the mask, overwriting the 0x1E left by the
    // previous call.
    EXPECT_EQ(0, get_object_style_mask(nullptr, figure, &mask));
    EXPECT_EQ(0, mask);

    // The kind masks depend on the kind alone: points 0x05, lines and angle marks 0x06, texts
    // 0x1C, media 0x18, and spheres 0x10. Numbers, prisms and traces offer nothing.
    struct Case { int kind, mask; } cases[] = {
        {KIND_POINT_FREE, 0x05}, {KIND_MACRO_INSTANCE_POINT, 0x05}, {KIND_LINE_BY_TWO_POINTS, 0x06},
        {KIND_ANGLEMARK_BY_THREE_POINTS, 0x06}, {KIND_CONTAINER, 0x1E}, {KIND_TEXT_FREE, 0x1C},
        {KIND_MEDIA_FREE, 0x18}, {KIND_SPHERE_BY_POINT_AND_A_NUMBER, 0x10}, {KIND_FACET_OF_NET, 0x16},
        {KIND_NUMBER_FREE, 0}, {KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, 0}, {KIND_TRACE, 0},
        {KIND_GROUP, 0x06},
    };
    for (const Case &c : cases) {
        FigureObject *object = make(c.kind);
        EXPECT_EQ(c.mask, get_kind_style_mask(object)) << "kind " << c.kind;
    }
}

TEST_F(ObjectStylesTest, DisplayFlagsFollowTheCurrentTool) {
    FigureObject *p = make(KIND_POINT_FREE);
    // One point carries three states at once, so each tool case shows which of them that tool
    // turns into display flags.
    set_object_flags(figure, p, 1, STATE_SELECTED | STATE_MOVE_LOCKED | STATE_HIGHLIGHTED);
    struct Case { int tool, flags; } cases[] = {
        {TOOL_POINTER, DISPLAY_SELECTED | DISPLAY_HIGHLIGHTED},
        {TOOL_DELETE, DISPLAY_SELECTED | DISPLAY_HIGHLIGHTED},
        {TOOL_LOCK_MOVE, DISPLAY_MOVE_LOCKED},
        {40, 0},
    };
    // The pointer and delete tools show selection and highlight but hide the move lock. The
    // lock-move tool shows only the move lock, and tool 40 shows none of the three.
    for (const Case &c : cases) {
        figure->current_tool = c.tool;
        EXPECT_EQ(c.flags, style_of(p).display_flags) << "tool " << c.tool;
    }

    // The template tool marks templates as hovered.
    FigureObject *t = make(KIND_POINT_FREE);
    set_object_flags(figure, t, 1, STATE_TEMPLATE);
    figure->current_tool = TOOL_TEMPLATE;
    EXPECT_EQ(DISPLAY_TEMPLATE | DISPLAY_HOVERED, style_of(t).display_flags);

    // A prism shows the tangram mark of its base polygon; a text zone is marked.
    figure->current_tool = TOOL_POINTER;
    // The base polygon hangs on the two points made above. Only its tangram state is set, and the
    // prism check masks out every other flag.
    FigureObject *base = make(KIND_POLYGON_BY_N_POINTS, {p, t});
    set_object_flags(figure, base, 1, STATE_TANGRAM);
    FigureObject *prism = make(KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, {base});
    EXPECT_EQ(DISPLAY_TANGRAM, style_of(prism).display_flags & DISPLAY_TANGRAM);
    EXPECT_EQ(DISPLAY_TEXT_ZONE, style_of(make(KIND_TEXT_FREE_TEXT_ZONE)).display_flags);
}

TEST_F(ObjectStylesTest, DisplayFlagsOfTimersEffectsAndTheDragHint) {
    // The payload is sized to SymbolicNumberData so that the name can be stored in it. A glued
    // text on that number then reads as a timer label.
    FigureObject *timer = make(KIND_NUMBER_FREE_SYMBOLIC, {}, sizeof(SymbolicNumberData));
    ASSERT_EQ(1, store_symbolic_number_name(timer, "timer"));
    FigureObject *label = make(KIND_TEXT_GLUE, {timer});
    ASSERT_EQ(1, init_glued_text_data(label));  // a number's label starts detached
    EXPECT_EQ(DISPLAY_TIMER, style_of(label).display_flags);
    // Freezing the timer adds the frozen flag to the label. The freeze-timer tool adds the hovered
    // flag on top of both.
    ASSERT_EQ(1, set_timer_frozen(figure, timer, 1));
    EXPECT_EQ(DISPLAY_TIMER | DISPLAY_TIMER_FROZEN, style_of(label).display_flags);
    figure->current_tool = TOOL_FREEZETIMER;
    EXPECT_EQ(DISPLAY_TIMER | DISPLAY_TIMER_FROZEN | DISPLAY_HOVERED, style_of(label).display_flags);

    figure->current_tool = TOOL_POINTER;
    FigureObject *p = make(KIND_POINT_FREE);
    // The fade state is read from the object's runtime at style time, and the opacity is copied
    // into the style. It is switched off again so that the drag-hint checks below see no fade
    // flag.
    p->runtime->fade_active = 1;
    p->runtime->fade_opacity = 0.25;
    StyleAttributes s = style_of(p);
    EXPECT_EQ(DISPLAY_FADE, s.display_flags);
    EXPECT_DOUBLE_EQ(0.25, s.fade_opacity);
    p->runtime->fade_active = 0;

    // Held still under the pointer after the hover delay: a free point hints
    // that it can be dragged, unless it is move-locked.
    figure->modes.hover_delay_elapsed = 1;
    // With the hover delay elapsed and the pointer pressed but not moved, the free point shows
    // only the drag hint. Any movement of the pointer, or a move lock on the point, removes the
    // hint.
    figure->pointer.pressed = 1;
    EXPECT_EQ(DISPLAY_DRAG_HINT, style_of(p).display_flags);
    figure->pointer.moved = 1;
    EXPECT_EQ(0, style_of(p).display_flags);
    figure->pointer.moved = 0;
    set_object_move_locked(figure, p, 1);
    EXPECT_EQ(0, style_of(p).display_flags);

    // The construction in progress marks what it picked.
    figure->tool_state->family = 9;  // the segment tool
    FigureObject *q = make(KIND_POINT_FREE);
    // A use count of 1 under an active tool family marks the point as picked. The mask checks only
    // that bit, and both values are reset afterwards.
    q->tool_use_count = 1;
    EXPECT_EQ(DISPLAY_TOOL_PICKED, style_of(q).display_flags & DISPLAY_TOOL_PICKED);
    figure->tool_state->family = 0;
    q->tool_use_count = 0;

    // A null object returns 0 and zeroes the output style, as the 9 written beforehand becoming 0
    // shows.
    StyleAttributes cleared;
    cleared.point_shape = 9;
    EXPECT_EQ(0, get_object_style(nullptr, figure, &cleared));
    EXPECT_EQ(0, cleared.point_shape);
}

// pass_group_fill_to_members returns how many members it changed. Each fill attribute passes only
// where the mask carries its bit, and a member takes it only if it can show a fill.
TEST_F(ObjectStylesTest, GroupFillReachesMembersByEachAttributeOnItsOwn) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS, {a, b, c});
    FigureObject *sphere = make(KIND_SPHERE_BY_POINT_AND_A_NUMBER, {a});
    FigureObject *facet = make(KIND_FACET_OF_NET);
    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {a, b});
    for (FigureObject *o : {polygon, sphere, facet, line}) ASSERT_EQ(1, apply_default_style(o, figure));
    // Recorded so the check below can show that the line ignores the group's fill colour.
    StyleAttributes line_before = style_of(line);

    StyleAttributes group_style = {};
    group_style.fill_color[0] = 0.2;
    group_style.fill_color[1] = 0.3;
    group_style.fill_color[2] = 0.4;
    group_style.fill_color[3] = 1;
    group_style.filled = 0;

    // A group of solids and facets carries a fill colour but no filled switch:
    // its colour still reaches them.
    FigureObject *solids[] = {sphere, facet, line};
    // The sphere and the facet take the colour but the line does not, giving a count of 2. Without
    // the filled bit, the facet keeps the filled value from its own default.
    EXPECT_EQ(2, pass_group_fill_to_members(figure, 0x06 | STYLE_FILL_COLOR, &group_style, 3, solids));
    EXPECT_DOUBLE_EQ(0.3, style_of(sphere).fill_color[1]);
    EXPECT_DOUBLE_EQ(0.4, style_of(facet).fill_color[2]);
    EXPECT_EQ(1, style_of(facet).filled);  // not the group's to change here
    EXPECT_DOUBLE_EQ(line_before.fill_color[1], style_of(line).fill_color[1]);

    // With both bits a polygon takes the colour and the switch, and passes the
    // pen on to its edges unfilled as any restyle does.
    FigureObject *members[] = {polygon, sphere};
    group_style.fill_color[0] = 0.6;
    // 0x1E carries both fill bits, so the polygon also takes the group's filled value of 0. The
    // sphere takes the colour.
    EXPECT_EQ(2, pass_group_fill_to_members(figure, 0x1E, &group_style, 2, members));
    EXPECT_DOUBLE_EQ(0.6, style_of(polygon).fill_color[0]);
    EXPECT_EQ(0, style_of(polygon).filled);
    EXPECT_DOUBLE_EQ(0.6, style_of(sphere).fill_color[0]);

    // Only the filled bit: colours stay.
    group_style.fill_color[0] = 0.9;
    group_style.filled = 1;
    // Only one member is counted. Neither fill colour moves to 0.9, because the colour bit is
    // absent.
    EXPECT_EQ(1, pass_group_fill_to_members(figure, 0x06 | STYLE_FILLED, &group_style, 2, members));
    EXPECT_EQ(1, style_of(polygon).filled);
    EXPECT_DOUBLE_EQ(0.6, style_of(polygon).fill_color[0]);
    EXPECT_DOUBLE_EQ(0.6, style_of(sphere).fill_color[0]);
}

// Restyling a group hands its fill to the members only when the fill is what
// changes: a thicker or recoloured outline leaves each member its own fill.
TEST_F(ObjectStylesTest, AGroupPassesItsFillOnlyWhenTheFillChanges) {
    // Each case rebuilds the figure with clear_figure. It gives the polygon a filled
    // half-transparent blue and the circle a filled grey, groups them under a default-styled
    // group, changes one group attribute and stores the group style. The members take both the
    // fill colour and the filled switch when the fill colour or filled changes. A pen, shape or
    // empty change leaves each member's own fill.
    const double kBlue[4] = {0, 0, 1, 0.5};
    const double kGrey[4] = {0.3, 0.3, 0.3, 1};
    struct Case {
        const char *what;
        void (*change)(StyleAttributes *);
        bool members_take_colour, members_take_filled;
    } cases[] = {
        {"pen size", [](StyleAttributes *s) { s->pen_size = 3; }, false, false},
        {"pen colour", [](StyleAttributes *s) { s->pen_color[0] = 0.7; }, false, false},
        {"point shape", [](StyleAttributes *s) { s->point_shape = 5; }, false, false},
        {"nothing", [](StyleAttributes *) {}, false, false},
        {"fill colour", [](StyleAttributes *s) { s->fill_color[2] = 0.9; }, true, true},
        {"filled", [](StyleAttributes *s) { s->filled = 1; }, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_figure(figure);
        FigureObject *a = make(KIND_POINT_FREE), *b = make(KIND_POINT_FREE), *p = make(KIND_POINT_FREE);
        FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS, {a, b, p});
        FigureObject *circle = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {a, b});
        for (FigureObject *member : {polygon, circle}) {
            StyleAttributes own = style_of(member);
            own.display_flags = 0;
            own.filled = 1;
            copy_rgba(member == polygon ? kBlue : kGrey, own.fill_color);
            ASSERT_EQ(1, set_object_style(figure, &own, member));
        }
        FigureObject *group = make(KIND_GROUP);
        ASSERT_EQ(1, add_group_member(group, polygon));
        ASSERT_EQ(1, add_group_member(group, circle));
        ASSERT_EQ(1, apply_default_style(group, figure));
        StyleAttributes group_style = style_of(group);
        group_style.display_flags = 0;
        // The group's default is unfilled, so the "filled" case really changes the switch from 0
        // to 1.
        ASSERT_EQ(0, group_style.filled);
        c.change(&group_style);
        ASSERT_EQ(1, set_object_style(figure, &group_style, group));

        for (FigureObject *member : {polygon, circle}) {
            const StyleAttributes now = style_of(member);
            expect_rgba(c.members_take_colour ? group_style.fill_color : member == polygon ? kBlue : kGrey,
                        now.fill_color, member == polygon ? "polygon" : "circle");
            // When the fill does not pass, both members stay filled, as they were stored.
            EXPECT_EQ(c.members_take_filled ? group_style.filled : 1, now.filled);
        }
    }
}

TEST_F(ObjectStylesTest, AStyleThatCannotBeStoredIsRefused) {
    FigureObject *p = make(KIND_POINT_FREE);
    StyleAttributes style = style_of(p);
    // With the failure countdown at 0, storing the style fails and returns 0, and p->style stays
    // null. The countdown is set back to -1 before the checks that follow.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, set_object_style(figure, &style, p));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(nullptr, p->style);
    // Null styles and null objects are refused with 0.
    EXPECT_EQ(0, set_object_style(figure, nullptr, p));
    EXPECT_EQ(0, apply_default_style(nullptr, figure));
}

TEST_F(ObjectStylesTest, AnimationParametersReadAsRestartUntilStored) {
    FigureObject *p = make(KIND_POINT_FREE);
    // An object with no stored animation reads speed 0 and restart 1, overwriting the preset speed
    // of 9.
    AnimationParameters read = {};
    read.speed = 9;
    ASSERT_EQ(1, get_animation_parameters(&read, p, figure));
    EXPECT_DOUBLE_EQ(0, read.speed);
    EXPECT_EQ(1, read.restart);

    // An object not yet in a figure's runtime gets its runtime state.
    FigureObject *q = create_figure_object(figure->objects, KIND_POINT_FREE, sizeof(FigureObject), 0, nullptr);
    ASSERT_EQ(nullptr, q->runtime);
    AnimationParameters set = {2.5, 1, 100.0, 1, 0};
    ASSERT_EQ(1, set_animation_parameters(figure, q, &set));
    ASSERT_NE(nullptr, q->runtime);
    // The stored values read back with restart 0, and reading no longer reports the default of
    // restart 1.
    ASSERT_EQ(1, get_animation_parameters(&read, q, figure));
    EXPECT_DOUBLE_EQ(2.5, read.speed);
    EXPECT_EQ(1, read.unit);
    EXPECT_EQ(1, read.direction);
    EXPECT_EQ(0, read.restart);
    // A null figure or null parameters return 0.
    EXPECT_EQ(0, get_animation_parameters(&read, q, nullptr));
    EXPECT_EQ(0, set_animation_parameters(figure, q, nullptr));

    // Storing p's parameters fails with 0 while the countdown is at 0.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, set_animation_parameters(figure, p, &set));
    set_allocation_failure_countdown(-1);
}

}  // namespace
