// The figure renderer: the five passes of a frame over a figure of every
// landed drawable type, the draw filter, the style adjustments, the view
// inside a filled object, the overlays, the copy of the draw order that a
// deletion releases, and the labels laid out to their content before they
// are clipped.
#include "core/render/figure_renderer.h"
#include "core/model/figure_layers.h"

#include "core/model/behaviour_predicates.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/visual_effects.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/render/drawable_emitters.h"
#include "core/geometry/model3_objects.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"

#include "render/render_fixture.h"
#include "support/fake_text_metrics.h"

#include <string.h>

#include <math.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

// The passes of one frame of the page view.
const int kPassFlags[5] = {0x1240, 0x3C0, 0x3C0, 0x3C0, 0x203F};

const std::set<int> kPlaneSlots = {2, 3, 4, 5, 6, 7, 8};
const std::set<int> kSolidSlots = {17, 18, 19, 20, 21, 22, 23, 28};

int release_object(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

class RendererTest : public RenderFixture {
protected:
    FigureObject *number(double value) { return make_test_number(list(), value, UNIT_CLASS_LENGTH_TIME, NUMBER_DEFINED); }
    // Parents stay off the layers: only the objects under test are drawn.
    FigureObject *free_point(double x, double y) { return create_free_point(list(), x, y); }
    FigureObject *bare(int kind) {
        return add(create_figure_object(list(), kind, sizeof(FigureObject) + TEST_PAYLOAD_SIZE, 0, nullptr));
    }
    void remove(FigureObject *object) { ASSERT_EQ(1, delete_object(list(), figure(), release_object, &object)); }
    std::vector<int> slots_drawn() const {
        std::vector<int> slots;
        for (const HostCall &call : host.calls) slots.push_back(call.slot);
        return slots;
    }
    // A frame's five passes; the host slots each pass called.
    std::vector<std::vector<int>> frame() {
        std::vector<std::vector<int>> passes;
        for (int flags : kPassFlags) {
            host.calls.clear();
            EXPECT_EQ(1, draw(flags));
            passes.push_back(slots_drawn());
        }
        return passes;
    }
};

// One object of each landed drawable type; the ones on the second layer are
// listed first but drawn after the one on the first.
TEST_F(RendererTest, AFrameDrawsLayersInOrderAndEachPassItsObjects) {
    ASSERT_EQ(1, set_layer_flags(1, figure(), LAYER_DRAWABLE | LAYER_PICKABLE));
    add(create_free_point(list(), 1, 1));
    add(create_segment(list(), free_point(0, 0), free_point(2, 1)));
    add(create_vector_by_two_points(list(), free_point(0, -1), free_point(1, -1)));
    FigureObject *circle = add(create_circle_by_center_and_radius(list(), free_point(-2, 0)));
    change_circle_radius(circle, 1);
    set_filled(circle, 1);
    add(create_arc_by_three_points(list(), free_point(3, 0), free_point(4, 1), free_point(5, 0)));
    FigureObject *square = polygon({{-4, -4}, {-3, -4}, {-3, -3}, {-4, -3}});
    set_filled(square, 1);
    add(create_angle_mark(list(), free_point(1, 3), free_point(0, 3), free_point(0, 4)));
    FigureObject *prism = add(create_prism(list(), create_polygon(list(), std::vector<FigureObject *>{free_point(2, -3), free_point(3, -3), free_point(3, -2)}.data(), 3), number(1)));
    add(create_sphere(list(), free_point(-1, 2), number(1)));
    FigureObject *base = create_circle_by_center_and_radius(list(), free_point(4, 3));
    change_circle_radius(base, 0.5);
    add(create_cylinder(list(), base, number(2)));
    for (int n = 0; n < 5; ++n) create_polyhedron_facet(list(), prism, n);
    set_filled(prism, 1);
    // The first layer's object, created last.
    FigureObject *first = create_segment(list(), free_point(-5, 2), free_point(-5, 3));
    init_object_runtime(first, figure());
    add_object_layer(first, 1);

    const std::vector<std::vector<int>> passes = frame();
    // Pass 0: the plane objects, the first layer's segment before anything else.
    ASSERT_FALSE(passes[0].empty());
    const std::vector<HostCall> segments = calls_to(3);
    host.calls.clear();
    ASSERT_EQ(1, draw(kPassFlags[0]));
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(3, host.calls[0].slot);
    EXPECT_NEAR(to_px_x(-5), host.calls[0].numbers[0], 1e-9);
    EXPECT_NEAR(to_px_y(2), host.calls[0].numbers[1], 1e-9);
    // Then the second layer in object order: point, segment, vector, disc ...
    std::vector<int> order;
    for (size_t i = 1; i < host.calls.size(); ++i)
        if (order.empty() || order.back() != host.calls[i].slot) order.push_back(host.calls[i].slot);
    // The square's vertices are drawn before it.
    const std::vector<int> expected_start = {2, 3, 4, 8, 7, 5, 2, 6, 5};
    ASSERT_GE(order.size(), expected_start.size());
    EXPECT_EQ(expected_start, std::vector<int>(order.begin(), order.begin() + expected_start.size()));
    for (int slot : passes[0]) EXPECT_EQ(0u, kSolidSlots.count(slot)) << "no solid in pass 0: " << slot;
    // Passes 1 to 3 add the solids: faces of the prism's facets, the sphere, the cylinder.
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(passes[1], passes[p]);
        for (int slot : {19, 17, 23}) EXPECT_NE(passes[p].end(), std::find(passes[p].begin(), passes[p].end(), slot));
    }
    // Pass 4: widgets and texts only; none here.
    for (int slot : passes[4]) EXPECT_EQ(0u, kPlaneSlots.count(slot) + kSolidSlots.count(slot)) << slot;
}

TEST_F(RendererTest, PassesAfterTheReleasingOneDrawNoObjectsButThe3DOverlays) {
    add(create_segment(list(), free_point(0, 0), free_point(1, 1)));
    PointerDisplay &d = figure()->display;
    d.guide_point_count = 1;
    d.guide_points[0] = Point3D{1, 2, 3};
    d.tube_present = 1;
    d.tube_point = Point3D{0, 0, 1};
    d.tube_direction = Point3D{0, 0, 2};
    d.tube_radius = 0.5;
    ASSERT_EQ(1, draw(0x1240));
    EXPECT_EQ(1u, calls_to(3).size());
    ASSERT_EQ(1, draw(0x203F));
    host.calls.clear();
    ASSERT_EQ(1, draw(0x3C0));
    EXPECT_TRUE(calls_to(3).empty()) << "the order was released";
    const std::vector<HostCall> points = calls_to(20), tubes = calls_to(22);
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ((std::vector<double>{to_px_x(1), to_px_y(2), 3 * kRenderPixelsPerCm}), points[0].numbers);
    EXPECT_EQ(0.8, points[0].style.pen_color[0]);
    ASSERT_EQ(1u, tubes.size());
    EXPECT_EQ((std::vector<double>{to_px_x(0), to_px_y(0), kRenderPixelsPerCm, 0, 0, 2, 0.5 * kRenderPixelsPerCm}),
              tubes[0].numbers);
}

// Deleting an object releases the renderer's copy: a pass that reuses it draws
// nothing, and a deletion in the middle of a walk stops the walk before any
// object it could no longer trust.
TEST_F(RendererTest, DeletingAnObjectReleasesTheCopyOfTheDrawOrder) {
    FigureObject *a = add(create_segment(list(), free_point(0, 0), free_point(1, 0)));
    FigureObject *b = add(create_segment(list(), free_point(0, 1), free_point(1, 1)));
    add(create_segment(list(), free_point(0, 2), free_point(1, 2)));
    ASSERT_EQ(1, draw(0x1240));
    EXPECT_EQ(3u, calls_to(3).size());
    remove(a);
    host.calls.clear();
    ASSERT_EQ(1, draw(0x3C0));
    EXPECT_TRUE(calls_to(3).empty());

    // An object's drawing deletes the next one, as an action run by its
    // evaluation could.
    static FigureObject *g_victim;
    static Figure *g_figure;
    static std::vector<FigureObject *> g_asked;
    g_victim = b->next;
    g_figure = figure();
    g_asked.clear();
    ASSERT_EQ(1, draw(0x1240));
    set_draw_object_function([](FigureObject *object, int phase, const DrawShape *, DrawContext *) {
        if (phase != DRAW_PHASE_ASK) return 1;
        g_asked.push_back(object);
        if (g_victim) {
            FigureObject *victim = g_victim;
            g_victim = nullptr;
            delete_object(g_figure->objects, g_figure, release_object, &victim);
        }
        return 1;
    });
    const int drawn = draw(0x3C0);
    set_draw_object_function(nullptr);
    EXPECT_EQ(1, drawn);
    EXPECT_EQ(std::vector<FigureObject *>{b}, g_asked) << "the walk stops at the deletion";
    EXPECT_EQ(0, figure()->render_order.layer_count);
}

struct FilterCase {
    const char *name;
    std::function<void(Figure *, FigureObject *)> set;
    int drawn;
};

// The pupil's hide tool draws pale the hidden objects it could show again:
// under the player's restrictions it takes no text zone, so a hidden one
// (an answer the author keeps back) is not drawn for it.
TEST_F(RendererTest, TheHideUnlockedToolDrawsAHiddenTextZoneOnlyWhereItCouldShowIt) {
    const DrawFilter all = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    FigureObject *zone = add(create_text_zone(list()));
    ASSERT_NE(nullptr, zone);
    zone->flags |= STATE_HIDDEN;
    figure()->current_tool = TOOL_MASK_UNLOCKED;
    EXPECT_EQ(1, passes_draw_filter(&all, figure(), zone)) << "the author's tool";
    figure()->modes.player_restrictions = 1;
    EXPECT_EQ(0, passes_draw_filter(&all, figure(), zone)) << "the pupil's tool";
    figure()->current_tool = TOOL_MASK;
    EXPECT_EQ(1, passes_draw_filter(&all, figure(), zone)) << "the hide tool that takes everything";
}

TEST_F(RendererTest, DrawFilterRules) {
    const DrawFilter all = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    const FilterCase cases[] = {
        {"visible", [](Figure *, FigureObject *) {}, 1},
        {"ghost", [](Figure *, FigureObject *o) { o->flags |= STATE_GHOST; }, 0},
        {"hidden under the pointer", [](Figure *, FigureObject *o) { o->flags |= STATE_HIDDEN; }, 0},
        {"hidden under the hide tool",
         [](Figure *f, FigureObject *o) {
             o->flags |= STATE_HIDDEN;
             f->current_tool = TOOL_MASK;
         },
         1},
        {"hidden and edit-locked under the hide-unlocked tool",
         [](Figure *f, FigureObject *o) {
             o->flags |= STATE_HIDDEN | STATE_EDIT_LOCKED;
             f->current_tool = TOOL_MASK_UNLOCKED;
         },
         0},
        {"hidden under the hide-unlocked tool",
         [](Figure *f, FigureObject *o) {
             o->flags |= STATE_HIDDEN;
             f->current_tool = TOOL_MASK_UNLOCKED;
         },
         1},
        {"hidden, highlighted from the panel", [](Figure *, FigureObject *o) { o->flags |= STATE_HIDDEN | STATE_HIGHLIGHTED; }, 1},
        {"hidden, fading out",
         [](Figure *f, FigureObject *o) {
             o->flags |= STATE_HIDDEN;
             VisualEffect hide = {};
             hide.type = EFFECT_TIMED_HIDE;
             hide.object = o;
             hide.period = 100;
             hide.period_count = 1;
             EXPECT_EQ(1, add_visual_effect(f, &hide));
         },
         1},
        {"shown, its fade-in not started",
         [](Figure *f, FigureObject *o) {
             VisualEffect show = {};
             show.type = EFFECT_TIMED_SHOW;
             show.object = o;
             show.period = 100;
             show.period_count = 1;
             EXPECT_EQ(1, add_visual_effect(f, &show));
         },
         0},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *segment = add(create_segment(list(), free_point(0, 0), free_point(1, c.drawn + 0.5)));
        figure()->current_tool = TOOL_POINTER;
        c.set(figure(), segment);
        EXPECT_EQ(c.drawn, passes_draw_filter(&all, figure(), segment));
        host.calls.clear();
        ASSERT_EQ(1, draw(0x1240));
        EXPECT_EQ((size_t)c.drawn, calls_to(3).size());
        clear_visual_effects(figure());
        remove(segment);
    }
    // Categories and the kinds with rules of their own.
    FigureObject *calculator = bare(KIND_CALCULATOR);
    FigureObject *inner = bare(KIND_GROUP), *outer = bare(KIND_GROUP);
    inner->owner_group = outer;
    FigureObject *sphere = add(create_sphere(list(), free_point(0, 0), number(1)));
    DrawFilter plane_only = all;
    plane_only.solids = 0;
    figure()->current_tool = TOOL_POINTER;
    EXPECT_EQ(0, passes_draw_filter(&all, figure(), calculator));
    figure()->current_tool = TOOL_VIRTUAL_CALCULATOR;
    EXPECT_EQ(1, passes_draw_filter(&all, figure(), calculator));
    DrawFilter no_calculator = all;
    no_calculator.calculator = 0;
    EXPECT_EQ(0, passes_draw_filter(&no_calculator, figure(), calculator));
    EXPECT_EQ(0, passes_draw_filter(&all, figure(), inner)) << "its owner draws it";
    EXPECT_EQ(1, passes_draw_filter(&all, figure(), outer));
    EXPECT_EQ(1, passes_draw_filter(&all, figure(), sphere));
    EXPECT_EQ(0, passes_draw_filter(&plane_only, figure(), sphere));
    inner->owner_group = nullptr;
}

// Containers that are closed, iconized or opaque hide their tokens and what
// is built on them, in a pass (marked once) as for a single object: the
// pointer cannot take them either, and the opaque box says it hides them.
std::map<const FigureObject *, int> g_container_state;   // 1 closed, 2 iconized, 3 opaque

int read_played_container_state(FigureObject *container, int *closed, int *iconized, int *opaque) {
    *closed = *iconized = *opaque = 0;
    auto found = g_container_state.find(container);
    if (found == g_container_state.end()) return 0;
    *closed = found->second == 1;
    *iconized = found->second == 2;
    *opaque = found->second == 3;
    return 1;
}

TEST_F(RendererTest, ClosedIconizedAndOpaqueContainersHideTheirTokensAndDependants) {
    PickingObjectServices services = *get_picking_object_services();
    services.read_container_state = read_played_container_state;
    set_picking_object_services(&services);
    FigureObject *container = bare(KIND_CONTAINER);
    figure()->container_count = 1;
    FigureObject *token = point(1, 1);
    token->owner_container = container;
    FigureObject *built = add(create_segment(list(), token, free_point(2, 2)));
    FigureObject *free_segment = add(create_segment(list(), free_point(0, -1), free_point(1, -1)));
    struct Case {
        int state;
        int hidden;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}};
    const DrawFilter plane = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        g_container_state[container] = c.state;
        EXPECT_EQ(!c.hidden, passes_draw_filter(&plane, figure(), token));
        EXPECT_EQ(!c.hidden, passes_draw_filter(&plane, figure(), built));
        EXPECT_EQ(1, passes_draw_filter(&plane, figure(), free_segment));
        host.calls.clear();
        ASSERT_EQ(1, draw(0x1240));
        EXPECT_EQ(c.hidden ? 0u : 1u, calls_to(2).size());
        EXPECT_EQ(c.hidden ? 1u : 2u, calls_to(3).size());
    }
    g_container_state.clear();
    token->owner_container = nullptr;
}

TEST_F(RendererTest, StylesSpreadToLinkedTextsAndFollowThePointer) {
    FigureObject *text = bare(KIND_TEXT_FREE);
    FigureObject *target = point(0, 0);
    FigureObject *slider = bare(KIND_SLIDER);
    ASSERT_EQ(LINK_ADDED, add_object_link(text, target, nullptr));
    DrawContext context = {};
    context.figure = figure();
    struct Case {
        const char *name;
        int tool;
        uint32_t target_state;
        int link_slider;
        int expected;
    } cases[] = {
        {"hovered", TOOL_POINTER, STATE_HOVERED, 0, DISPLAY_HOVERED},
        {"a hovered slider does not spread", TOOL_POINTER, 0, 1, 0},
        {"a hovered slider spreads under the calculator tool", TOOL_VIRTUAL_CALCULATOR, 0, 1, DISPLAY_HOVERED},
        {"chosen under a choose tool", TOOL_CHOOSE_FIRST, STATE_CHOSEN, 0, DISPLAY_CHOSEN},
        {"chosen under the pointer", TOOL_POINTER, STATE_CHOSEN, 0, 0},
        {"score under the score tool", TOOL_SELECT_SCORE, STATE_SCORE, 0, DISPLAY_SCORE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        figure()->current_tool = c.tool;
        target->flags = c.target_state;
        slider->flags = c.link_slider ? STATE_HOVERED : 0;
        if (c.link_slider) add_object_link(text, slider, nullptr);
        StyleAttributes style;
        ASSERT_EQ(1, get_drawing_style(text, &context, &style));
        EXPECT_EQ(c.expected, style.display_flags & (DISPLAY_HOVERED | DISPLAY_CHOSEN | DISPLAY_SCORE));
        remove_object_link(text, slider);
    }
    // The button being pressed shows the other pushed state; highlight selects.
    figure()->current_tool = TOOL_POINTER;
    target->flags = STATE_HIGHLIGHTED;
    StyleAttributes style;
    ASSERT_EQ(1, get_drawing_style(target, &context, &style));
    EXPECT_TRUE(style.display_flags & DISPLAY_SELECTED);
    EXPECT_FALSE(style.display_flags & DISPLAY_BUTTON_PUSHED);
    figure()->display.pressed_button = target;
    ASSERT_EQ(1, get_drawing_style(target, &context, &style));
    EXPECT_TRUE(style.display_flags & DISPLAY_BUTTON_PUSHED);
    figure()->display.pressed_button = nullptr;
}

// Under the calculator tool the calculator's own variables show as taken by
// the tool: a bound slider or text zone itself, and a text that links to one.
TEST_F(RendererTest, ObjectsBoundToTheToolsCalculatorShowAsToolRelated) {
    FigureObject *calculator = bare(KIND_CALCULATOR);
    FigureObject *slider = bare(KIND_SLIDER);
    FigureObject *zone = bare(KIND_TEXT_FREE_TEXT_ZONE);
    FigureObject *free_slider = bare(KIND_SLIDER);
    FigureObject *text = bare(KIND_TEXT_FREE);
    ASSERT_EQ(LINK_ADDED, add_object_link(text, slider, nullptr));
    slider->calculator = calculator;
    zone->calculator = calculator;
    figure()->calculator_object = calculator;
    DrawContext context = {};
    context.figure = figure();
    struct Case {
        const char *name;
        FigureObject *object;
        int tool;
        int related;
    } cases[] = {
        {"a bound slider", slider, TOOL_VIRTUAL_CALCULATOR, 1},
        {"a bound text zone", zone, TOOL_VIRTUAL_CALCULATOR, 1},
        {"a text linking to a bound slider", text, TOOL_VIRTUAL_CALCULATOR, 1},
        {"a slider not bound", free_slider, TOOL_VIRTUAL_CALCULATOR, 0},
        {"a bound slider under the pointer tool", slider, TOOL_POINTER, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        figure()->current_tool = c.tool;
        StyleAttributes style;
        ASSERT_EQ(1, get_drawing_style(c.object, &context, &style));
        EXPECT_EQ(c.related ? DISPLAY_TOOL_RELATED : 0, style.display_flags & DISPLAY_TOOL_RELATED);
    }
    figure()->calculator_object = nullptr;
    slider->calculator = zone->calculator = nullptr;
    figure()->current_tool = TOOL_POINTER;
}

// Solids in the 3D view step their depth offset and start again after twenty.
TEST_F(RendererTest, TheTwentyFirstSolidOfAPassHasDepthOffsetZeroAgain) {
    std::vector<FigureObject *> spheres;
    for (int i = 0; i < 22; ++i) spheres.push_back(bare(KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER));
    FigureObject *flat = point(0, 0);
    figure()->view_3d = 1;
    figure()->zoom = 2;
    DrawContext context = {};
    context.figure = figure();
    context.depth_step = kRenderPixelsPerCm * 2 * 0.001;
    for (int k = 1; k <= 22; ++k) {
        StyleAttributes style;
        ASSERT_EQ(1, get_drawing_style(spheres[k - 1], &context, &style));
        EXPECT_NEAR(((k - 1) % 20) * context.depth_step, style.stamp_value, 1e-12) << k;
        ASSERT_EQ(1, get_drawing_style(flat, &context, &style));
        EXPECT_EQ(0, style.stamp_value) << "plane objects take none";
    }
    figure()->view_3d = 0;
    EXPECT_EQ(0, needs_depth_offset(spheres[0], figure()));
    spheres[0]->flags |= STATE_TANGRAM;
    EXPECT_EQ(1, needs_depth_offset(spheres[0], figure()));
}

// Calculators wait for the end of the pass; of two, the later one is drawn.
TEST_F(RendererTest, OnlyTheLastCalculatorOfThePassIsKept) {
    FigureObject *first = bare(KIND_CALCULATOR), *second = bare(KIND_CALCULATOR);
    DrawContext context = {};
    context.figure = figure();
    DrawShape shape;
    clear_draw_shape(&shape);
    for (FigureObject *calculator : {first, second}) {
        ASSERT_EQ(1, draw_object(calculator, DRAW_PHASE_SHAPE, &shape, &context));
        EXPECT_EQ(calculator, context.deferred);
    }
    EXPECT_TRUE(host.calls.empty()) << "nothing drawn during the walk";
    // Numbers, expressions and macros are never drawn; sliders and texts are asked.
    struct Case {
        int kind;
        int asked;
    } cases[] = {{KIND_NUMBER_FREE, 0}, {KIND_EXPRESSION, 0}, {KIND_MACRO, 0}, {KIND_ACTION, 0},
                 {KIND_SLIDER, 1},      {KIND_TEXT_FREE, 1},  {KIND_POINT_FREE, 1}};
    for (const Case &c : cases) EXPECT_EQ(c.asked, draw_object(bare(c.kind), DRAW_PHASE_ASK, nullptr, &context)) << c.kind;
}

TEST_F(RendererTest, SelectionRectangleIsWhiteOnADarkBack) {
    struct Case {
        double back;
        double pen;
    } cases[] = {{0.2, 1.0}, {0.5, 1.0}, {0.51, 0.0}, {1.0, 0.0}};
    figure()->pointer.rectangle = 1;
    figure()->pointer.press_x = 10;
    figure()->pointer.press_y = 20;
    figure()->pointer.x = figure()->pointer.rectangle_x = 5;
    figure()->pointer.y = figure()->pointer.rectangle_y = 50;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.back);
        for (int i = 0; i < 3; ++i) figure()->back_color[i] = c.back;
        host.calls.clear();
        ASSERT_EQ(1, draw(0x1240));
        const std::vector<HostCall> rects = calls_to(1);
        ASSERT_EQ(1u, rects.size());
        EXPECT_EQ((std::vector<double>{5, 20, 5, 30}), rects[0].numbers);
        EXPECT_EQ(c.pen, rects[0].style.pen_color[0]);
        EXPECT_EQ(1, rects[0].style.pen_size);
        EXPECT_EQ(1u, rects[0].style.flags);
    }
    host.calls.clear();
    ASSERT_EQ(1, draw(0x203F));
    EXPECT_TRUE(calls_to(1).empty()) << "only with the plane switch";
    figure()->pointer.rectangle = 0;
}

// Zoomed in until the view lies inside a filled square: the outline is out of
// sight and the view is filled.
TEST_F(RendererTest, AViewInsideAFilledPolygonIsFilledWhole) {
    FigureObject *square = polygon({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});
    set_filled(square, 1);
    figure()->zoom = 100;
    struct Case {
        int flags;
        size_t triangles;
    } cases[] = {{0x1240, 12}, {0x1040, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        host_arrays().clear();
        ASSERT_EQ(1, draw(c.flags));
        ASSERT_EQ(1u, host_arrays().size());
        const HostArrays &fill = host_arrays()[0];
        EXPECT_EQ(6, fill.slot);
        EXPECT_EQ((std::vector<double>{0, 600, 800, 600, 800, 600, 800, 0, 800, 0, 0, 0, 0, 0, 0, 600}), fill.points);
        EXPECT_EQ(c.triangles, fill.triangles.size());
        for (int flag : fill.flags) EXPECT_EQ(0, flag) << "the view's edges are no outline";
    }
}

// Zoomed in until the view lies inside a 3D model's frame: its sides are out
// of sight, yet the model stands over the whole view and is drawn as when its
// sides show. A frame beside the view draws nothing.
TEST_F(RendererTest, AViewInsideAModelsFrameStillDrawsTheModel) {
    // The number of model calls of a frame over a model centred at c.
    auto model_calls = [&](Point2D c, double zoom) {
        FigureObject *model = add(create_free_model3(list()));
        EXPECT_NE(nullptr, model);
        if (!model) return -1;
        EXPECT_EQ(1, store_free_model3_position(model, &c));
        EXPECT_EQ(1, store_model3_size(model, 20, 16));
        EXPECT_EQ(1, store_model3_parameter(model, 5));
        EXPECT_EQ(1, store_model3_file_name(model, "model"));
        EXPECT_EQ(1, evaluate_object(model));
        figure()->zoom = zoom;
        int calls = 0;
        for (const std::vector<int> &pass : frame()) calls += (int)std::count(pass.begin(), pass.end(), 28);
        remove(model);
        return calls;
    };
    const int seen = model_calls({0, 0}, 1);
    ASSERT_GT(seen, 0) << "its sides in sight";
    struct Case {
        Point2D centre;
        bool drawn;
    } cases[] = {{{0, 0}, true}, {{0.5, 0.3}, true}, {{40, 0}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << c.centre.x << ", " << c.centre.y);
        EXPECT_EQ(c.drawn ? seen : 0, model_calls(c.centre, 100));
    }
}

TEST_F(RendererTest, FilledSectorIsAFanThenItsArcAndRadii) {
    FigureObject *circle = create_circle_by_center_and_radius(list(), free_point(0, 0));
    change_circle_radius(circle, 2);
    FigureObject *sector = add(create_circle_sector_by_two_points(list(), circle, free_point(2, 0), free_point(0, 2)));
    ASSERT_NE(nullptr, sector);
    set_filled(sector, 1);
    ASSERT_EQ(1, draw(0x1240));
    ASSERT_GE(host_arrays().size(), 2u);
    const HostArrays &fan = host_arrays()[0];
    ASSERT_EQ(6, fan.slot);
    const size_t triangles = fan.flags.size() / 3;
    ASSERT_GE(triangles, 2u);
    EXPECT_EQ(1, fan.flags[0]);
    EXPECT_EQ(0, fan.flags[2]);
    EXPECT_EQ(1, fan.flags[3 * triangles - 1]);
    EXPECT_EQ(5, host_arrays()[1].slot) << "then the arc";
    EXPECT_EQ(2u, calls_to(3).size()) << "and the two radii";
}

TEST_F(RendererTest, ContainerTokensMoveToTheTargetLayerWithTheirDependants) {
    FigureObject *container = bare(KIND_CONTAINER);
    figure()->container_count = 1;
    FigureObject *token = point(1, 1);
    token->owner_container = container;
    FigureObject *built = add(create_segment(list(), token, point(2, 2)));
    add_object_layer(built, 7);
    FigureObject *other = point(3, 3);
    int notices = 0;
    static int *g_notices;
    g_notices = &notices;
    figure()->callbacks.notices.states_changed = [](Figure *) {
        ++*g_notices;
        return 1;
    };
    ASSERT_EQ(1, move_container_tokens_to_layer(figure(), 99, 1));
    EXPECT_EQ(0, notices) << "no container on that layer";
    ASSERT_EQ(1, move_container_tokens_to_layer(figure(), layer, 1));
    EXPECT_EQ(1, notices);
    for (FigureObject *moved : {token, built}) {
        EXPECT_EQ(1, get_object_layer_count(moved));
        EXPECT_EQ(1, is_object_in_layer(moved, 1));
    }
    EXPECT_EQ(1, is_object_in_layer(other, layer));
    EXPECT_EQ(0, figure()->draw_order.valid);
    ASSERT_EQ(1, move_container_tokens_to_layer(figure(), layer, 1));
    EXPECT_EQ(1, notices) << "nothing left to move";
    token->owner_container = nullptr;
    figure()->callbacks.notices.states_changed = nullptr;
}

// Labels as a document keeps them: the label of a point written with an
// empty box, and a slider's value label with its box and place unset. Each
// is laid out to its content (10 x 20 px a character with the fake text
// engine) before the view clips it, and drawn: the label of the point hangs
// from it.
TEST_F(RendererTest, LabelsReadWithoutABoxAreLaidOutAndDrawn) {
    FakeTextHost texts;
    install_fake_text_slots(&texts);
    set_core_view_text_editor(view, &texts.table);
    const char *figure_text =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
        "create_freepoint(1,-1.5,1);\n"
        "create_gluetext(2,1,-1.5,1,0,0,0,\"<FONT face=\\\"Arial\\\" size=\\\"18\\\">P</FONT>\");\n"
        "create_freeslider(3,2,-2,5,0.55,0,10,5);\n"
        "create_nb_slider_value(4,3);\n"
        "create_gluetext(5,3,4,0,0,12,1,0,\"<FONT face=\\\"Arial\\\" size=\\\"18\\\"><REF ref=\\\"1\\\">-</REF></FONT>\");\n"
        "set_links(5,1,4);\n"
        "</de_figure>\n";
    ASSERT_EQ(1, load_figure_text(figure(), (int)strlen(figure_text), figure_text));
    // Flat, and the figure text brings no layers: the objects go on a drawn one.
    figure()->view_3d = 0;
    ASSERT_EQ(1, set_layer_flags(layer, figure(), LAYER_DRAWABLE | LAYER_PICKABLE));
    for (FigureObject *object = list()->first; object; object = object->next) add_object_layer(object, layer);
    invalidate_layer_draw_order(figure());
    for (int flags : kPassFlags) ASSERT_EQ(1, draw(flags));

    const std::vector<HostCall> drawn = calls_to(9);
    ASSERT_EQ(2u, drawn.size());
    double x = 0, y = 0;
    ASSERT_EQ(1, figure_coord_to_pixel(figure(), &x, 'x', -1.5));
    ASSERT_EQ(1, figure_coord_to_pixel(figure(), &y, 'y', 1));
    EXPECT_EQ("P", drawn[0].text);
    EXPECT_EQ((std::vector<double>{x, y, 10, 20}), drawn[0].numbers);
    EXPECT_EQ("-", drawn[1].text);  // the reference the host shows as the value
    EXPECT_EQ(10, drawn[1].numbers[2]);
    EXPECT_EQ(20, drawn[1].numbers[3]);
    for (FigureObject *object = list()->first; object; object = object->next) {
        if (object->kind != KIND_TEXT_GLUE) continue;
        EXPECT_TRUE(is_object_defined(object));
        EXPECT_DOUBLE_EQ(10 / kRenderPixelsPerCm, get_text_data(object)->width);
        EXPECT_DOUBLE_EQ(20 / kRenderPixelsPerCm, get_text_data(object)->height);
    }
    set_core_view_text_editor(view, nullptr);
}

}  // namespace

// A filled polygon whose corners lie far out (1e17 cm) and whose side crosses
// the page is filled over the page's part of it and nowhere else: handed
// whole to the host, corners so far out reached the GL at places floats
// cannot hold, and the fill showed as a wedge beside the side. The pieces
// given to the host stay in the view and cover what the polygon covers there.
TEST_F(RenderFixture, AFarPolygonIsFilledOverThePartOfItInTheView) {
    struct Case {
        const char *name;
        std::vector<Point2D> corners;
        double area;   // pixels of the 800 x 600 view it covers
    } cases[] = {
        // Below the line y = x, which runs from pixel (100, 600) to (700, 0).
        {"triangle below y = x", {{-1e17, -1e17}, {1e17, -1e17}, {1e17, 1e17}}, 240000},
        {"the same, turned the other way", {{1e17, 1e17}, {1e17, -1e17}, {-1e17, -1e17}}, 240000},
        // Below y = x - 8 cm, through pixel (402.4, 600) and (800, 202.4): a
        // fourth corner on that side, in the view, makes the outline concave.
        {"four corners, one in the view", {{-1e17, -1e17}, {1e17, -1e17}, {1e17, 1e17 - 8 * 16}, {0, -8}},
         397.6 * 397.6 / 2},
    };
    // Many corners in the view and one far out: a half disc of radius 5 cm
    // closed by two sides running to a corner far to the right, nearly along
    // y = 5 and y = -5 over the view.
    Case fan = {"a half disc and a far corner", {}, 0};
    const int kArc = 24;
    std::vector<Point2D> near;
    for (int i = 0; i <= kArc; ++i) {
        const double angle = M_PI / 2 + M_PI * i / kArc;
        fan.corners.push_back({5 * cos(angle), 5 * sin(angle)});
        near.push_back({to_px_x(5 * cos(angle)), to_px_y(5 * sin(angle))});
    }
    fan.corners.push_back({1e17, 0});
    near.push_back({800, to_px_y(-5 + 5 * (400 / kRenderPixelsPerCm) / 1e17)});
    near.push_back({800, to_px_y(5 - 5 * (400 / kRenderPixelsPerCm) / 1e17)});
    for (size_t i = 0; i < near.size(); ++i) {
        const Point2D &a = near[i], &b = near[(i + 1) % near.size()];
        fan.area += (a.x * b.y - b.x * a.y) / 2;
    }
    fan.area = fabs(fan.area);
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back(fan);
    for (const Case &c : all) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        figure()->view_3d = 0;
        FigureObject *shape = polygon(c.corners);
        set_filled(shape, 0.5);
        host_arrays().clear();
        ASSERT_EQ(1, draw(0x1000 | 0x2000 | 0x40 | 0x10));
        double area = 0;
        int pieces = 0;
        for (const HostArrays &arrays : host_arrays()) {
            if (arrays.slot != 6) continue;
            ++pieces;
            // Edges as x1, y1, x2, y2: the shoelace sum over them.
            for (size_t i = 0; i + 3 < arrays.points.size(); i += 4) {
                for (size_t k = 0; k < 4; k += 2) {
                    EXPECT_GT(arrays.points[i + k], -1e-6);
                    EXPECT_LT(arrays.points[i + k], 800 + 1e-6);
                    EXPECT_GT(arrays.points[i + k + 1], -1e-6);
                    EXPECT_LT(arrays.points[i + k + 1], 600 + 1e-6);
                }
                area += (arrays.points[i] * arrays.points[i + 3] - arrays.points[i + 2] * arrays.points[i + 1]) / 2;
            }
        }
        EXPECT_GE(pieces, 1);
        EXPECT_NEAR(c.area, fabs(area), 1e-3);
    }
}
