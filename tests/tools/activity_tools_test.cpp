// Activity object, trace, polyhedron, solid, net, macro and redefinition
// tools driven by the state machine and by the pointer: what a click would
// pick and build and the hint, whole constructions, the held image shown on
// an existing one and put back, refused macros and redefinitions, and moves
// that never build anything by themselves.
#include "core/geometry/facets.h"
#include "core/geometry/nets.h"
#include "core/graph/object_queries.h"
#include "core/objects/traces.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/media_payloads.h"
#include "core/base/tool_settings.h"
#include "core/document/view_text.h"
#include "core/objects/containers.h"
#include "core/objects/object_property_texts.h"
#include "core/objects/media_objects.h"
#include "core/objects/text_zones.h"
#include <algorithm>
#include <string.h>
#include "core/tools/construction_tools.h"
#include "support/tool_fixtures.h"

#include <string>
#include <vector>

namespace {

enum {
    MEDIA_TOOL = 99, MODEL3_TOOL = 100, ICON_BUTTON_TOOL = 101, SLIDER_TOOL = 106, QCM_TOOL = 107, TRACE_TOOL = 108,
    PRISM_TOOL = 109, PYRAMID_TOOL = 110, TETRAHEDRON_TOOL = 111, CUBE_TOOL = 112, ICOSAHEDRON_TOOL = 115,
    CYLINDER_TOOL = 116, CONE_TOOL = 117, SPHERE_TOOL = 118, FREE_NET_TOOL = 119, ONE_CLICK_NET_TOOL = 120,
    CONTAINER_TOOL = 121, TEXT_ZONE_TOOL = 122, REDEFINITION_TOOL = 123, MACRO_INPUTS_TOOL = 124,
    MACRO_OUTPUTS_TOOL = 125, MACRO_CREATION_TOOL_ID = 126, MACRO_INSTANTIATION_TOOL_ID = 127
};

char IMAGE_KEY[] = "held.png";
char MODEL_KEY[] = "held.3ds";
char ICON_KEY[] = "icon.png";
char COMMAND[] = "Hide(1)";

// The last net of the list other than `other`, if any.
FigureObject *last_net(const ObjectList *list, const FigureObject *other = nullptr) {
    FigureObject *net = nullptr;
    for (FigureObject *o = list->first; o; o = o->next)
        if (is_net_object(o) && o != other) net = o;
    return net;
}

int forget_in_figure(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

class ActivityToolsTest : public ToolFigureTest {
public:
    void SetUp() override {
        ToolFigureTest::SetUp();
        settings = ToolSettings{};
        settings.media_width = 2;
        settings.media_height = 1;
        settings.media_key = IMAGE_KEY;
        settings.media_flag = 1;
        settings.model_extent[0] = settings.model_extent[1] = 2;
        settings.model_extent[2] = 1.5;
        settings.model_key = MODEL_KEY;
        settings.model_flag = 1;
        settings.button_sizes[0] = settings.button_sizes[1] = 1;
        settings.command_text = ICON_KEY;
        settings.second_text = COMMAND;
        settings.trace_parameter = 20;
        settings.solid_number = 3;
        settings.slider_sizes[0] = 3;
        settings.slider_sizes[1] = 0.35;
        settings.slider_maximum = 1;
        settings.slider_value = 0.5;
        settings.slider_switch = 1;
        settings.slider_step_count = 11;
    }
    void use_set(int id) { ASSERT_EQ(1, select_figure_tool(figure, id, &settings)); }
    FigureObject *polygon(std::vector<FigureObject *> points) {
        return keep(create_polygon(list, points.data(), (int)points.size()));
    }
    FigureObject *number(double value) { return keep(create_free_number(list, value)); }
    void remove(FigureObject *object) { ASSERT_EQ(1, delete_object(list, figure, forget_in_figure, &object)); }
    // One run of the machine as the pointer engine would make it.
    int run(Point2D at, std::vector<FigureObject *> under, int ctrl = 0) {
        ToolEvent event = {};
        fill_event(&event, at, ctrl);
        event.pick_count = (int)under.size();
        event.picks = under.empty() ? nullptr : under.data();
        return run_tool_machine(list, tool(), &event);
    }
    void fill_event(ToolEvent *event, Point2D at, int ctrl) {
        const ToolParameters &t = figure->tool_parameters;
        event->position = event->screen_position = at;
        event->ctrl = ctrl;
        event->media_held = t.media_flag;
        event->media_width = t.media_width;
        event->media_height = t.media_height;
        event->media_key = t.media_key;
        event->model_held = t.model_flag;
        event->model_width = t.model_extent[0];
        event->model_height = t.model_extent[1];
        event->model_scale = t.model_extent[2];
        event->model_key = t.model_key;
        event->button_style = 1;
        event->button_state = 1;
        event->button_width = t.button_sizes[0];
        event->button_height = t.button_sizes[1];
        event->button_icon = t.button_texts[0];
        event->button_command = t.button_texts[1];
        event->trace_stamps = t.trace_parameter;
        event->polyhedron_type = t.polyhedron_type;
        event->solid_height = t.solid_number;
        event->text_zone_width = 0.5;
        event->text_zone_height = 0.75;
        event->macro = t.macro;
    }
    std::string media_key_of(FigureObject *object) {
        const MediaData *data = get_media_object_data(object);
        return data && data->file_name ? data->file_name : "";
    }
    // Objects that stay when the tool lets go of its previews.
    int kept() { return count() - tool_made_count(); }
    int tool_made_count() {
        int n = 0;
        for (FigureObject *o = list->first; o; o = o->next) n += is_tool_made(o);
        return n;
    }

    ToolSettings settings;
};

// ---------------------------------------------------------------------------

TEST_F(ActivityToolsTest, WhatAClickWouldDoAndTheHint) {
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(2, 3), *e = point(2, -3);
    FigureObject *abc = polygon({a, b, c}), *abe = polygon({a, b, e});
    FigureObject *circle = keep(create_circle_by_center_and_point(list, a, b));
    FigureObject *n = number(2);
    FigureObject *far_point = point(30, 30);
    const FigureObject *NEW = reinterpret_cast<FigureObject *>(1);  // a point the tool makes
    struct Case {
        const char *name;
        int tool;
        std::vector<FigureObject *> picked;
        Point2D at;
        std::vector<FigureObject *> under;
        int ctrl;
        const FigureObject *hovered;
        int candidates;
        int step;
        const char *hint;
    } cases[] = {
        {"image on a point", MEDIA_TOOL, {}, {0, 0}, {a}, 0, a, 1, 2, "media_media_attached_to_x"},
        {"image on a triangle", MEDIA_TOOL, {}, {2, 1}, {abc}, 0, abc, 1, 2, "media_media_attached_to_x"},
        {"free image", MEDIA_TOOL, {}, {10, 10}, {}, 0, nullptr, 1, 2, "media_x"},
        {"model on a point", MODEL3_TOOL, {}, {0, 0}, {a}, 0, a, 1, 2, "model3_model3_attached_to_x"},
        {"free model", MODEL3_TOOL, {}, {10, 10}, {}, 0, nullptr, 1, 2, "model3_x"},
        {"icon button", ICON_BUTTON_TOOL, {}, {10, 10}, {}, 0, nullptr, 1, 2, "button_icon_x"},
        {"slider, its number and label", SLIDER_TOOL, {}, {10, 10}, {}, 0, nullptr, 3, 2, "free_slider_x"},
        {"question", QCM_TOOL, {}, {10, 10}, {}, 0, nullptr, 1, 2, "free_mcq_x"},
        {"trace of a circle", TRACE_TOOL, {}, {4, 0}, {circle}, 0, circle, 0, 1, "trace_of_object_trace_of_x"},
        {"trace controlled by", TRACE_TOOL, {}, {9, 9}, {n}, 0, n, 0, 1, "trace_of_object_trace_controlled_by_x"},
        {"trace: no free point without Ctrl", TRACE_TOOL, {}, {9, 9}, {}, 0, nullptr, 0, 1, ""},
        {"trace: a free point with Ctrl", TRACE_TOOL, {}, {9, 9}, {}, 1, NEW, 0, 1, "trace_of_object_trace_of_x"},
        {"trace of a circle by n", TRACE_TOOL, {n}, {4, 0}, {circle}, 0, circle, 1, 2, "trace_of_object_of_x"},
        {"trace of a point lying on a circle", TRACE_TOOL, {}, {4, 0}, {circle, b}, 0, b, 0, 1, "trace_of_object_trace_of_x"},
        {"trace of a point lying on a circle by n", TRACE_TOOL, {n}, {4, 0}, {circle, b}, 0, b, 1, 2, "trace_of_object_of_x"},
        {"trace: a second number refused", TRACE_TOOL, {n}, {9, 9}, {number(3)}, 0, nullptr, 0, 1, ""},
        {"tetrahedron", TETRAHEDRON_TOOL, {}, {0, 0}, {a}, 0, a, 0, 1, "polyhedron_regular_tetrahedron_centered_at_x"},
        {"cube", CUBE_TOOL, {}, {0, 0}, {a}, 0, a, 0, 1, "polyhedron_regular_cube_centered_at_x"},
        {"icosahedron", ICOSAHEDRON_TOOL, {}, {0, 0}, {a}, 0, a, 0, 1, "polyhedron_regular_icosahedron_centered_at_x"},
        {"cube by two points", CUBE_TOOL, {a}, {4, 0}, {b}, 0, b, 1, 2, "polyhedron_regular_by_x"},
        {"polyhedron: a picked point refused", CUBE_TOOL, {a}, {0, 0}, {a}, 0, nullptr, 0, 1, ""},
        {"prism in one click on a base", PRISM_TOOL, {}, {2, 1}, {abc}, 0, abc, 2, 2, "z3d_prism_prism_with_base_x"},
        {"prism height first", PRISM_TOOL, {}, {9, 9}, {n}, 0, n, 0, 1, "z3d_prism_prism_with_height_defined_by_x"},
        {"prism then base", PRISM_TOOL, {n}, {2, 1}, {abc}, 0, abc, 1, 2, "z3d_prism_with_base_x"},
        {"prism then height", PRISM_TOOL, {abc}, {9, 9}, {n}, 0, n, 1, 2, "z3d_prism_with_height_defined_by_x"},
        {"pyramid", PYRAMID_TOOL, {}, {2, 1}, {abc}, 0, abc, 2, 2, "z3d_pyramid_pyramid_with_base_x"},
        {"pyramid then height", PYRAMID_TOOL, {abc}, {9, 9}, {n}, 0, n, 1, 2, "z3d_pyramid_with_height_defined_by_x"},
        {"cylinder", CYLINDER_TOOL, {}, {4, 0}, {circle}, 0, circle, 2, 2, "z3d_cylinder_cylinder_with_base_x"},
        {"cylinder height", CYLINDER_TOOL, {}, {9, 9}, {n}, 0, n, 0, 1, "z3d_cylinder_cylinder_with_height_defined_by_x"},
        {"cylinder then base", CYLINDER_TOOL, {n}, {4, 0}, {circle}, 0, circle, 1, 2, "z3d_cylinder_with_base_x"},
        {"cylinder then height", CYLINDER_TOOL, {circle}, {9, 9}, {n}, 0, n, 1, 2,
         "z3d_cylinder_with_height_defined_by_x"},
        {"cone", CONE_TOOL, {}, {4, 0}, {circle}, 0, circle, 2, 2, "z3d_cone_cone_with_base_x"},
        {"cone height", CONE_TOOL, {}, {9, 9}, {n}, 0, n, 0, 1, "z3d_cone_cone_with_height_defined_by_x"},
        {"cone then base", CONE_TOOL, {n}, {4, 0}, {circle}, 0, circle, 1, 2, "z3d_cone_with_base_x"},
        {"cone then height", CONE_TOOL, {circle}, {9, 9}, {n}, 0, n, 1, 2, "z3d_cone_with_height_defined_by_x"},
        {"sphere", SPHERE_TOOL, {}, {0, 0}, {a}, 0, a, 2, 2, "z3d_sphere_sphere_with_base_x"},
        {"sphere diameter", SPHERE_TOOL, {}, {9, 9}, {n}, 0, n, 0, 1, "z3d_sphere_sphere_with_height_defined_by_x"},
        {"sphere then foot", SPHERE_TOOL, {n}, {0, 0}, {a}, 0, a, 1, 2, "z3d_sphere_with_base_x"},
        {"sphere then diameter", SPHERE_TOOL, {a}, {9, 9}, {n}, 0, n, 1, 2, "z3d_sphere_with_height_defined_by_x"},
        {"solid: a circle is no prism base", PRISM_TOOL, {}, {4, 0}, {circle}, 0, nullptr, 0, 1, ""},
        {"net: first face", FREE_NET_TOOL, {}, {2, 1}, {abc}, 0, abc, 1, 1, "net_add_x"},
        {"net: a face joined", FREE_NET_TOOL, {abc}, {2, -1}, {abe}, 0, abe, 1, 1, "net_and_x"},
        {"net: complete off the polygons", FREE_NET_TOOL, {abc, abe}, {20, 20}, {}, 0, nullptr, 1, 2, "net_end_x"},
        {"net: complete on a picked face", FREE_NET_TOOL, {abc, abe}, {2, 1}, {abc}, 0, nullptr, 1, 2, "net_end_x"},
        {"net: one face is no net", FREE_NET_TOOL, {abc}, {20, 20}, {}, 0, nullptr, 1, 1, ""},
        {"net: nothing under the pointer", FREE_NET_TOOL, {}, {20, 20}, {}, 0, nullptr, 0, 1, ""},
        {"one-click net off the polygons", ONE_CLICK_NET_TOOL, {}, {20, 20}, {}, 0, nullptr, 0, 1, ""},
        {"container corner", CONTAINER_TOOL, {}, {20, 20}, {}, 0, NEW, 1, 1, "container_x"},
        {"text zone corner", TEXT_ZONE_TOOL, {}, {20, 20}, {}, 0, NEW, 1, 1, "freetext_zone_x"},
        {"macro input", MACRO_INPUTS_TOOL, {}, {0, 0}, {a}, 0, a, 0, 1, "macro_input_x"},
        {"macro input: a polygon", MACRO_INPUTS_TOOL, {}, {2, 1}, {abc}, 0, abc, 0, 1, "macro_input_x"},
        {"macro output", MACRO_OUTPUTS_TOOL, {}, {4, 0}, {circle}, 0, circle, 0, 1, "macro_output_x"},
        {"redefine", REDEFINITION_TOOL, {}, {30, 30}, {far_point}, 0, far_point, 0, 1, "redefinition_redefine_x"},
        {"redefine as", REDEFINITION_TOOL, {far_point}, {0, 0}, {a}, 0, a, 0, 2, "redefinition_to_x"},
        {"redefine as a new point", REDEFINITION_TOOL, {far_point}, {9, 9}, {}, 0, NEW, 0, 2, "redefinition_to_x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use_set(c.tool);
        for (FigureObject *p : c.picked) ASSERT_EQ(1, add_to_tool_list(tool(), TOOL_LIST_PICKED, p, 0));
        run(c.at, c.under, c.ctrl);
        if (c.hovered == NEW) {
            ASSERT_NE(nullptr, tool()->hovered);
            EXPECT_TRUE(is_tool_made(tool()->hovered));
        } else {
            EXPECT_EQ(c.hovered, tool()->hovered);
        }
        int results = 0;  // facets of nets and solids come along as companions
        for (int i = 0; i < tool()->candidates.count; ++i) results += !is_facet_object(candidate(i));
        EXPECT_EQ(c.candidates, results);
        EXPECT_EQ(c.step, tool()->step);
        EXPECT_STREQ(c.hint, hint());
        use(1);  // the pointer tool lets go of everything the tool made
        EXPECT_EQ(0, tool_made_count());
    }
}

TEST_F(ActivityToolsTest, TenThousandMovesBuildNothing) {
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(2, 3);
    polygon({a, b, c});
    keep(create_circle_by_center_and_point(list, a, b));
    number(2);
    int tools[] = {MEDIA_TOOL,   MODEL3_TOOL,   ICON_BUTTON_TOOL, SLIDER_TOOL,    QCM_TOOL,          TRACE_TOOL,
                   PRISM_TOOL,   CYLINDER_TOOL, SPHERE_TOOL,      CUBE_TOOL,      FREE_NET_TOOL,     ONE_CLICK_NET_TOOL,
                   CONTAINER_TOOL, TEXT_ZONE_TOOL, MACRO_INPUTS_TOOL, MACRO_OUTPUTS_TOOL, REDEFINITION_TOOL};
    for (int id : tools) {
        SCOPED_TRACE(id);
        int before = count();
        std::vector<int> flags;
        for (FigureObject *o = list->first; o; o = o->next) flags.push_back(o->flags);
        use_set(id);
        for (int i = 0; i < 10000 / 17 + 1; ++i) move(4.0 * ((i * 7) % 13) / 13.0, 3.0 * ((i * 5) % 11) / 11.0);
        use(1);
        EXPECT_EQ(before, count());
        // The hovered mark follows the pointer by design; every other flag
        // must be as it was.
        int i = 0;
        for (FigureObject *o = list->first; o; o = o->next)
            EXPECT_EQ(flags[i++] & ~STATE_HOVERED, o->flags & ~STATE_HOVERED);
    }
}

// ---------------------------------------------------------------------------
// Media.

TEST_F(ActivityToolsTest, HeldImageShownOnAnExistingOneUntilTheClick) {
    FigureObject *image = keep(create_free_media(list));
    Point2D centre = {10, 10};
    ASSERT_EQ(1, store_free_media_position(image, &centre));
    ASSERT_EQ(1, change_media_size(image, 4, 3));
    ASSERT_EQ(1, change_media_file(image, "author.png"));
    struct Case {
        const char *name;
        void (*leave)(ActivityToolsTest *);
    } cases[] = {
        {"a move away", [](ActivityToolsTest *t) { t->move(-20, -20); }},
        {"Escape", [](ActivityToolsTest *t) { figure_key_press(t->figure, FIGURE_KEY_ESCAPE); }},
        {"a tool switch", [](ActivityToolsTest *t) { t->use(1); }},
        {"a save after leaving the page",
         [](ActivityToolsTest *t) {
             int length = 0;
             char *text = nullptr;
             ASSERT_EQ(1, write_figure_buffer(t->figure, nullptr, &length, &text));
             EXPECT_NE(nullptr, strstr(text, "author.png"));
             EXPECT_EQ(nullptr, strstr(text, "held.png"));
             release_block(text);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int before = kept();
        use_set(MEDIA_TOOL);
        move(10.3, 10.2);
        EXPECT_EQ("held.png", media_key_of(image));
        EXPECT_STREQ("media_x", hint());
        EXPECT_EQ(image, candidate(0));
        c.leave(this);
        EXPECT_EQ("author.png", media_key_of(image));
        double w = 0, h = 0;
        read_media_size(image, &w, &h);
        EXPECT_EQ(4, w);
        EXPECT_EQ(3, h);
        EXPECT_EQ(before, kept());
    }
    // The preview comes back with the next move, and a click keeps it.
    use_set(MEDIA_TOOL);
    move(10, 10);
    EXPECT_EQ("held.png", media_key_of(image));
    int before = kept();
    click(10, 10);
    EXPECT_EQ("held.png", media_key_of(image));
    EXPECT_EQ(before, kept());
    move(-20, -20);
    EXPECT_EQ("held.png", media_key_of(image));
}

TEST_F(ActivityToolsTest, OneClickPlacesActivityObjects) {
    struct Case {
        int tool;
        int kind;
        int made;
    } cases[] = {
        {MEDIA_TOOL, KIND_MEDIA_FREE, 1},   {MODEL3_TOOL, KIND_MODEL3_FREE, 1}, {ICON_BUTTON_TOOL, KIND_BUTTON_ICON, 1},
        {SLIDER_TOOL, KIND_SLIDER, 3},      {QCM_TOOL, KIND_MCQ, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        use_set(c.tool);
        int before = kept();
        double x = -12 - 6 * (int)(&c - cases);
        click(x, 8);
        EXPECT_EQ(before + c.made, kept());
        FigureObject *made = nullptr;
        for (FigureObject *o = list->first; o; o = o->next)
            if (o->kind == c.kind) made = o;
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(0, made->tool_use_count);
        EXPECT_EQ(0, tool_made_count());
    }
    SliderData *slider = nullptr;
    for (FigureObject *o = list->first; o; o = o->next)
        if (o->kind == KIND_SLIDER) slider = get_slider_data(o);
    ASSERT_NE(nullptr, slider);
    EXPECT_EQ(3, slider->width);
    EXPECT_EQ(0, slider->minimum);
    EXPECT_EQ(1, slider->maximum);
    EXPECT_EQ(11, slider->tick_count);
}

// ---------------------------------------------------------------------------
// Solids, nets, frames.

TEST_F(ActivityToolsTest, SolidsInOneClickReuseTheirHeight) {
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(2, 3);
    FigureObject *abc = polygon({a, b, c});
    use_set(PRISM_TOOL);
    int before = count();
    click(2, 1);
    FigureObject *first_prism = nullptr, *height = nullptr;
    for (FigureObject *o = list->first; o; o = o->next) {
        if (is_prism_object(o)) first_prism = o;
        if (o->kind == KIND_NUMBER_FREE) height = o;
    }
    ASSERT_NE(nullptr, first_prism);
    ASSERT_NE(nullptr, height);
    EXPECT_LT(before, count());
    EXPECT_EQ(abc, first_prism->parents[0]);
    double value = 0;
    ASSERT_EQ(1, query_number_value(height, &value));
    EXPECT_EQ(3, value);
    // A second prism on the same base takes the same number: the builder
    // finds the existing one, and no second number is made.
    int numbers_before = 0;
    for (FigureObject *o = list->first; o; o = o->next) numbers_before += o->kind == KIND_NUMBER_FREE;
    use_set(PYRAMID_TOOL);
    click(2, 1);
    use_set(PRISM_TOOL);
    click(2, 1);
    int numbers = 0;
    for (FigureObject *o = list->first; o; o = o->next) numbers += o->kind == KIND_NUMBER_FREE;
    EXPECT_EQ(numbers_before + 1, numbers);  // the pyramid's own height only
    EXPECT_EQ(0, tool_made_count());
}

// The facets among what the solid tool shows.
static std::vector<FigureObject *> facet_candidates(const ToolState *state) {
    std::vector<FigureObject *> facets;
    for (int i = 0; i < state->candidates.count; ++i)
        if (is_facet_object(state->candidates.objects[i])) facets.push_back(state->candidates.objects[i]);
    return facets;
}

// A solid gets a facet for every face it has once it stands, also when its
// height number is 0 at the click (a slider a class will raise later): a
// flat prism has only its two base faces, and facets made for those alone
// would leave its sides undrawn for good once the height grows.
TEST_F(ActivityToolsTest, ASolidBuiltFlatGetsAFacetForEveryFace) {
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(2, 3);
    FigureObject *abc = polygon({a, b, c});
    const struct {
        const char *name;
        int tool;
        double height;
        int facets;
    } cases[] = {
        {"prism of height 0", PRISM_TOOL, 0, 5},
        {"prism", PRISM_TOOL, 2, 5},
        {"prism below the page", PRISM_TOOL, -2, 5},
        {"pyramid of height 0", PYRAMID_TOOL, 0, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *height = number(c.height);
        use_set(c.tool);
        ASSERT_EQ(1, add_to_tool_list(tool(), TOOL_LIST_PICKED, height, 0));
        run({2, 1}, {abc});
        const std::vector<FigureObject *> facets = facet_candidates(tool());
        EXPECT_EQ(c.facets, (int)facets.size());
        EXPECT_EQ(0, tool()->set_up_failed);
        ASSERT_EQ(1, commit_tool_step(list, nullptr, tool()));
        use(1);
        // Raised, every face of the solid is a defined facet.
        ASSERT_EQ(1, change_number_value(height, 2.5));
        evaluate_all_objects(list, nullptr);
        for (FigureObject *facet : facets) EXPECT_TRUE(listed(facet) && is_object_defined(facet));
    }
}

// A regular polyhedron on two points that stand on one place (a point and
// a polygon's vertex there) is not there yet; it gets its facets all the
// same, and shows every face once the points part.
TEST_F(ActivityToolsTest, ARegularPolyhedronOnOnePlaceGetsItsFacets) {
    const struct {
        const char *name;
        int tool;
        int facets;
    } cases[] = {
        {"tetrahedron", TETRAHEDRON_TOOL, 4},
        {"cube", CUBE_TOOL, 6},
        {"icosahedron", ICOSAHEDRON_TOOL, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *centre = point(10, 10), *corner = point(10, 10);
        use_set(c.tool);
        ASSERT_EQ(1, add_to_tool_list(tool(), TOOL_LIST_PICKED, centre, 0));
        run({10, 10}, {corner});
        const std::vector<FigureObject *> facets = facet_candidates(tool());
        EXPECT_EQ(c.facets, (int)facets.size());
        EXPECT_EQ(0, tool()->set_up_failed);
        ASSERT_EQ(1, commit_tool_step(list, nullptr, tool()));
        use(1);
        ASSERT_EQ(1, place_free_point(corner, &(const Point2D &)Point2D{12, 10}));
        invalidate_dependants(corner);
        evaluate_all_objects(list, nullptr);
        for (FigureObject *facet : facets) EXPECT_TRUE(listed(facet) && is_object_defined(facet));
    }
}

TEST_F(ActivityToolsTest, NetsByPicksAndInOneClick) {
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(2, 3), *e = point(2, -3);
    polygon({a, b, c});
    polygon({b, a, e});
    use_set(FREE_NET_TOOL);
    click(2, 1);
    click(2, -1);
    int before = kept();
    move(20, 20);
    EXPECT_EQ(2, tool()->step);
    EXPECT_STREQ("net_end_x", hint());
    click(20, 20);
    FigureObject *net = last_net(list);
    ASSERT_NE(nullptr, net);
    int faces = 0;
    ASSERT_EQ(1, read_net_face_count(net, &faces));
    EXPECT_EQ(2, faces);
    EXPECT_LT(before, kept());
    EXPECT_EQ(0, tool_made_count());

    use_set(ONE_CLICK_NET_TOOL);
    before = kept();
    click(30, 30);  // off every polygon
    EXPECT_EQ(before, kept());
    click(2, 1);
    FigureObject *second = last_net(list, net);
    ASSERT_NE(nullptr, second);
    ASSERT_EQ(1, read_net_face_count(second, &faces));
    EXPECT_EQ(2, faces);
}

// A polygon elsewhere on the page that is not there at the moment (a corner
// where two circles that do not meet would cross) is no face of the net made
// in one click, and does not keep the polygons that are there from joining it.
TEST_F(ActivityToolsTest, ANetInOneClickPassesOverPolygonsThatAreNotThere) {
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(2, 3), *e = point(2, -3);
    polygon({a, b, c});
    polygon({b, a, e});
    FigureObject *near = keep(create_circle_by_center_and_point(list, point(20, 0), point(21, 0)));
    FigureObject *far = keep(create_circle_by_center_and_point(list, point(30, 0), point(31, 0)));
    FigureObject *crossing = keep(create_intersection_point_at_index(list, near, far, 0));
    ASSERT_NE(nullptr, crossing);
    FigureObject *absent = polygon({crossing, point(20, 5), point(25, 5)});
    ASSERT_NE(nullptr, absent);
    ASSERT_EQ(0, is_object_defined(absent));
    use_set(ONE_CLICK_NET_TOOL);
    click(2, 1);
    FigureObject *net = last_net(list);
    ASSERT_NE(nullptr, net);
    int faces = 0;
    ASSERT_EQ(1, read_net_face_count(net, &faces));
    EXPECT_EQ(2, faces);
}

// A second click on the one polygon picked so far does not pick it again:
// the net would take the same polygon as a second face, folded over the
// first.
TEST_F(ActivityToolsTest, AFreeNetTakesEachPolygonOnce) {
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(2, 3), *e = point(2, -3);
    FigureObject *abc = polygon({a, b, c});
    polygon({b, a, e});
    use_set(FREE_NET_TOOL);
    click(2, 1);
    ASSERT_EQ(1, tool()->picked.count);
    move(2, 1);
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(1, tool()->step);
    click(2, 1);
    EXPECT_EQ(1, tool()->picked.count);
    EXPECT_EQ(abc, get_tool_pick(tool(), 0));
    click(2, -1);
    move(20, 20);
    EXPECT_EQ(2, tool()->step);
    click(20, 20);
    FigureObject *net = last_net(list);
    ASSERT_NE(nullptr, net);
    int faces = 0;
    ASSERT_EQ(1, read_net_face_count(net, &faces));
    EXPECT_EQ(2, faces);
}

// Face ids start at 1, so a facet made per face index would name a face
// that does not exist (index 0) and miss the last face.
TEST_F(ActivityToolsTest, EveryFaceOfANewNetHasItsDefinedFacet) {
    struct Case {
        const char *name;
        int tool;
        double x;  // each case builds its own triangles, apart from the others
        std::vector<Point2D> clicks;
    } cases[] = {
        {"by picks", FREE_NET_TOOL, 0, {{2, 1}, {4, 2}, {2, -1}, {2, 20}}},
        {"in one click", ONE_CLICK_NET_TOOL, 40, {{2, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // abc with bdc on one edge and bae on another.
        FigureObject *a = point(c.x, 0), *b = point(c.x + 4, 0), *top = point(c.x + 2, 3);
        FigureObject *d = point(c.x + 6, 3), *e = point(c.x + 2, -3);
        polygon({a, b, top});
        polygon({b, d, top});
        polygon({b, a, e});
        use_set(c.tool);
        for (const Point2D &at : c.clicks) click(c.x + at.x, at.y);
        FigureObject *net = last_net(list);
        ASSERT_NE(nullptr, net);
        int faces = 0;
        ASSERT_EQ(1, read_net_face_count(net, &faces));
        ASSERT_EQ(3, faces);
        std::vector<int> ids, selectors;
        for (int i = 0; i < faces; ++i) {
            int id = 0;
            ASSERT_EQ(1, read_net_face_id(net, i, &id));
            ids.push_back(id);
        }
        for (FigureObject *o = list->first; o; o = o->next) {
            if (o->kind != KIND_FACET_OF_NET || o->parents[0] != net) continue;
            int selector = -1;
            ASSERT_EQ(1, get_facet_index(o, &selector));
            selectors.push_back(selector);
            EXPECT_EQ(1, is_object_defined(o)) << "facet of face " << selector;
        }
        std::sort(ids.begin(), ids.end());
        std::sort(selectors.begin(), selectors.end());
        EXPECT_EQ(ids, selectors);
        remove(net);
    }
}

TEST_F(ActivityToolsTest, FrameSizeFromTheCorners) {
    struct Case {
        int tool;
        Point2D from, to;
        double width, height;
    } cases[] = {
        {CONTAINER_TOOL, {1, 8}, {5, 5}, 4, 3},
        {CONTAINER_TOOL, {5, 5}, {1, 8}, 0, 0},  // up and to the left
        {TEXT_ZONE_TOOL, {1, 8}, {5, 5}, 4, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        use_set(c.tool);
        click(c.from.x, c.from.y);
        move(c.to.x, c.to.y);
        ASSERT_EQ(2, tool()->step);
        FigureObject *frame = candidate(0);
        ASSERT_NE(nullptr, frame);
        double w = -1, h = -1;
        if (c.tool == CONTAINER_TOOL) {
            ContainerData *data = get_container_data(frame);
            ASSERT_NE(nullptr, data);
            EXPECT_EQ(c.from.x, data->position.x);
            EXPECT_EQ(c.from.y, data->position.y);
            w = data->width;
            h = data->height;
            // The container keeps its minimum size.
            EXPECT_NEAR(std::max(c.width, data->min_width), w, 1e-9);
        } else {
            query_text_size(&h, frame, &w);
            EXPECT_NEAR(c.width, w, 1e-9);
        }
        int points_before = 0;
        for (FigureObject *o = list->first; o; o = o->next) points_before += o->kind == KIND_POINT_FREE;
        click(c.to.x, c.to.y);
        int points = 0;
        for (FigureObject *o = list->first; o; o = o->next) points += o->kind == KIND_POINT_FREE;
        EXPECT_EQ(points_before - 2, points);  // the corners go on commit
        EXPECT_EQ(0, tool_made_count());
    }
}

// A press, a drag and a release with the pointer draw the frame from the
// press to the release, as two clicks would; a drag of a corner already
// given ends at the release too.
TEST_F(ActivityToolsTest, FrameDrawnByADragFromThePressToTheRelease) {
    struct Case {
        const char *name;
        int tool;
        std::vector<Point2D> clicks;   // before the drag
        Point2D from, to;              // press and release
        Point2D position;
        double width, height;          // asked for; a container keeps its minimum
    } cases[] = {
        {"container down and to the right", CONTAINER_TOOL, {}, {1, 8}, {5, 5}, {1, 8}, 4, 3},
        {"container up and to the left", CONTAINER_TOOL, {}, {5, 5}, {1, 8}, {5, 5}, 0, 0},
        {"wide and flat container", CONTAINER_TOOL, {}, {-6, 2}, {2, 0.5}, {-6, 2}, 8, 1.5},
        {"text zone", TEXT_ZONE_TOOL, {}, {1, 8}, {5, 5}, {1, 8}, 4, 3},
        {"second corner dragged", CONTAINER_TOOL, {{1, 8}}, {3, 3}, {6, 4}, {1, 8}, 5, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use_set(c.tool);
        for (Point2D at : c.clicks) click(at.x, at.y);
        int frames_before = 0;
        for (FigureObject *o = list->first; o; o = o->next)
            frames_before += (is_container_object(o) || o->kind == KIND_TEXT_FREE_TEXT_ZONE) && !is_tool_made(o);
        move(c.from.x, c.from.y);
        ASSERT_EQ(1, figure_pointer_press(figure, px(c.from.x), py(c.from.y), 1, 0));
        // The way there, in steps as a hand moves.
        for (int i = 1; i <= 4; ++i)
            move(c.from.x + (c.to.x - c.from.x) * i / 4, c.from.y + (c.to.y - c.from.y) * i / 4);
        ASSERT_EQ(1, pointer_engine_release(figure));

        FigureObject *frame = nullptr;
        int frames = 0;
        for (FigureObject *o = list->first; o; o = o->next)
            if ((is_container_object(o) || o->kind == KIND_TEXT_FREE_TEXT_ZONE) && !is_tool_made(o)) {
                frame = o;
                ++frames;
            }
        ASSERT_EQ(frames_before + 1, frames) << "the release places the frame";
        EXPECT_EQ(0, tool_made_count()) << "nothing of the construction is left pending";
        EXPECT_EQ(0, tool()->picked.count);
        int points = 0;
        for (FigureObject *o = list->first; o; o = o->next) points += o->kind == KIND_POINT_FREE;
        EXPECT_EQ(0, points) << "the corners go with the commit";
        if (c.tool == CONTAINER_TOOL) {
            ContainerData *data = get_container_data(frame);
            ASSERT_NE(nullptr, data);
            EXPECT_NEAR(c.position.x, data->position.x, 1e-9);
            EXPECT_NEAR(c.position.y, data->position.y, 1e-9);
            EXPECT_NEAR(std::max(c.width, data->min_width), data->width, 1e-9);
            EXPECT_NEAR(std::max(c.height, data->min_height), data->height, 1e-9);
            // A new container takes every class until the author says otherwise.
            char *rules = nullptr;
            read_container_properties(frame, &rules);
            EXPECT_STREQ("accept=\"*\"", rules);
            release_block(rules);
        } else {
            double w = -1, h = -1;
            query_text_size(&h, frame, &w);
            EXPECT_NEAR(c.width, w, 1e-9);
            EXPECT_NEAR(c.height, h, 1e-9);
        }
        remove(frame);
    }
}

// A drag that starts on an object moves the object: no corner is taken at
// the press.
TEST_F(ActivityToolsTest, FrameToolDragOfAPointMovesThePoint) {
    FigureObject *a = point(1, 1);
    use_set(CONTAINER_TOOL);
    move(1, 1);
    ASSERT_EQ(1, figure_pointer_press(figure, px(1), py(1), 1, 0));
    for (int i = 1; i <= 4; ++i) move(1 + i, 1);
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_EQ(0, tool()->picked.count);
    int containers = 0;
    for (FigureObject *o = list->first; o; o = o->next) containers += is_container_object(o) && !is_tool_made(o);
    EXPECT_EQ(0, containers);
    EXPECT_NEAR(5, where(a).x, 1e-9);
    EXPECT_NEAR(1, where(a).y, 1e-9);
}

// ---------------------------------------------------------------------------
// Macros.

TEST_F(ActivityToolsTest, RefusedMacroKeepsItsListsAndStepOne) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    // The outputs do not stand on the inputs: no macro.
    FigureObject *lonely = point(9, 9);
    use_set(MACRO_INPUTS_TOOL);
    click(0, 0);
    click(4, 0);
    use_set(MACRO_OUTPUTS_TOOL);
    click(9, 9);
    ASSERT_EQ(2, tool()->macro_inputs.count);
    ASSERT_EQ(1, tool()->macro_outputs.count);
    int before = count();
    ToolState *state = tool();
    ASSERT_EQ(1, set_tool_family(state, 74));
    ToolEvent event = {};
    set_tool_family(state, 0);
    state->family = 74;
    EXPECT_EQ(1, run_tool_machine(list, state, &event));
    EXPECT_EQ(1, state->step);
    EXPECT_EQ(0, state->candidates.count);
    EXPECT_EQ(2, state->macro_inputs.count);
    EXPECT_EQ(1, state->macro_outputs.count);
    EXPECT_EQ(0, commit_tool_step(list, nullptr, state));
    EXPECT_EQ(before, count());
    EXPECT_EQ(a, state->macro_inputs.objects[0]);
    EXPECT_EQ(b, state->macro_inputs.objects[1]);
    EXPECT_EQ(lonely, state->macro_outputs.objects[0]);
    state->family = 0;
}

TEST_F(ActivityToolsTest, MacroMadeAndInstantiatedThenGone) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    FigureObject *mid = keep(create_midpoint(list, a, b));
    ASSERT_NE(nullptr, mid);
    use_set(MACRO_INPUTS_TOOL);
    click(0, 0);
    click(4, 0);
    EXPECT_EQ(2, tool()->macro_inputs.count);
    click(4, 0);  // toggled off and on again
    EXPECT_EQ(1, tool()->macro_inputs.count);
    click(4, 0);
    use_set(MACRO_OUTPUTS_TOOL);
    move(0, 0);
    EXPECT_EQ(nullptr, tool()->hovered);  // an input is never an output
    click(2, 0);
    ASSERT_EQ(1, tool()->macro_outputs.count);
    int before = count();
    ASSERT_EQ(1, select_figure_tool(figure, MACRO_CREATION_TOOL_ID, &settings));
    ASSERT_EQ(before + 1, count());
    FigureObject *macro = list->last;
    ASSERT_EQ(KIND_MACRO, macro->kind);
    EXPECT_EQ(0, tool()->macro_inputs.count);
    EXPECT_EQ(0, tool()->macro_outputs.count);

    FigureObject *p = point(10, 0), *q = point(14, 0);
    use_set(MACRO_INSTANTIATION_TOOL_ID);
    ASSERT_EQ(macro, figure->tool_parameters.macro);
    move(10, 0);
    EXPECT_STREQ("macro_instanciation_instanciate_with_x", hint());
    click(10, 0);
    move(14, 0);
    EXPECT_STREQ("macro_instanciation_and_with_x", hint());
    EXPECT_EQ(2, tool()->step);
    before = kept();
    click(14, 0);
    ASSERT_EQ(before + 1, kept());
    FigureObject *instance = list->last;
    ASSERT_EQ(KIND_MACRO_INSTANCE_POINT, instance->kind);
    EXPECT_NEAR(12, where(instance).x, 1e-9);
    ASSERT_EQ(3, instance->parent_count);
    EXPECT_EQ(macro, instance->parents[0]);
    EXPECT_EQ(p, instance->parents[1]);
    EXPECT_EQ(q, instance->parents[2]);
    EXPECT_EQ(0, tool_made_count());

    // The macro deleted (as an undo would): the tool builds nothing.
    click(10, 0);
    remove(macro);
    EXPECT_EQ(nullptr, figure->tool_parameters.macro);
    before = kept();
    for (int i = 0; i < 3; ++i) click(10 + 4 * (i % 2), 0);
    EXPECT_EQ(before, kept());
    EXPECT_EQ(0, tool_made_count());
}

// ---------------------------------------------------------------------------
// Redefinition.

// The ways a redefinition preview is dropped.
struct PreviewDrop {
    const char *name;
    void (*leave)(ActivityToolsTest *, FigureObject *hovered);
};
const PreviewDrop kPreviewDrops[] = {
    {"Escape", [](ActivityToolsTest *t, FigureObject *) { figure_key_press(t->figure, FIGURE_KEY_ESCAPE); }},
    {"Backspace", [](ActivityToolsTest *t, FigureObject *) { figure_key_press(t->figure, FIGURE_KEY_BACKSPACE); }},
    {"a tool switch", [](ActivityToolsTest *t, FigureObject *) { t->use(1); }},
    {"the hovered point deleted", [](ActivityToolsTest *t, FigureObject *hovered) { t->remove(hovered); }},
};

TEST_F(ActivityToolsTest, RedefinitionRefusalsAndThePointBack) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    FigureObject *mid = keep(create_midpoint(list, a, b));
    FigureObject *far_point = point(8, 8);
    use_set(REDEFINITION_TOOL);
    click(0, 0);
    ASSERT_EQ(1, tool()->picked.count);
    move(2, 0);  // the midpoint stands on a
    EXPECT_NE(mid, tool()->hovered);
    move(8, 8);
    EXPECT_EQ(far_point, tool()->hovered);
    EXPECT_EQ(far_point, a->alias);
    EXPECT_NEAR(8, where(a).x, 1e-9);  // shown as if already replaced
    EXPECT_NEAR(6, where(mid).x, 1e-9);

    for (const PreviewDrop &c : kPreviewDrops) {
        SCOPED_TRACE(c.name);
        FigureObject *target = point(8, -8);
        use_set(REDEFINITION_TOOL);
        click(0, 0);
        move(8, -8);
        ASSERT_EQ(target, a->alias);
        c.leave(this, target);
        EXPECT_EQ(nullptr, a->alias);
        EXPECT_NEAR(0, where(a).x, 1e-9);
        EXPECT_NEAR(2, where(mid).x, 1e-9);
    }

    // A click merges a into the other point; the midpoint follows it.
    use_set(REDEFINITION_TOOL);
    click(0, 0);
    int before = kept();
    click(8, 8);
    EXPECT_EQ(before - 1, kept());
    EXPECT_EQ(far_point, mid->parents[0]);
    EXPECT_NEAR(6, where(mid).x, 1e-9);
}

// A crossing of two segments that no longer meet keeps the place it last
// had, and the saved figure says so. A preview that makes them meet moves
// it; once the preview is dropped, it must be back where it was, or an undo
// taken then does not give back the figure as it was.
TEST_F(ActivityToolsTest, ADroppedRedefinitionLeavesAnUndefinedCrossingWhereItWas) {
    FigureObject *top = point(2, -1);
    FigureObject *upright = keep(create_segment(list, top, point(2, 3)));
    FigureObject *base = keep(create_segment(list, point(0, 0), point(4, 0)));
    FigureObject *crossing = keep(create_intersection_point_at_index(list, base, upright, 0));
    ASSERT_NEAR(2, where(crossing).x, 1e-9);
    // The upright segment lifted off the base: the crossing stays at (2, 0).
    *get_point_coords(top) = Point2D{2, 1};
    invalidate_dependants(top);
    evaluate_object(crossing);
    ASSERT_FALSE(is_object_defined(crossing));
    const Point2D kept_at = *get_point_coords(crossing);
    ASSERT_NEAR(2, kept_at.x, 1e-9);

    for (const PreviewDrop &c : kPreviewDrops) {
        SCOPED_TRACE(c.name);
        FigureObject *target = point(3, -2);
        use_set(REDEFINITION_TOOL);
        click(2, 1);
        move(3, -2);
        ASSERT_EQ(target, top->alias);
        EXPECT_NEAR(2.6, where(crossing).x, 1e-9);  // shown as if the segments met
        c.leave(this, target);
        EXPECT_EQ(nullptr, top->alias);
        EXPECT_FALSE(is_object_defined(crossing));
        EXPECT_EQ(kept_at.x, get_point_coords(crossing)->x);
        EXPECT_EQ(kept_at.y, get_point_coords(crossing)->y);
        use(1);
        if (listed(target)) remove(target);
    }
}

}  // namespace

namespace {

// A locus needs a driver on an object and a traced point that depends on
// it: a redefinition that would take either away is refused, as the saved
// figure could not be read back; one that keeps them is taken.
TEST_F(ActivityToolsTest, RedefinitionKeepsWhatALocusNeeds) {
    FigureObject *centre = point(0, 0);
    FigureObject *circle = keep(create_circle_by_center_and_point(list, centre, point(2, 0)));
    FigureObject *driver = keep(create_point_on_object(list, circle));
    ASSERT_EQ(1, store_point_on_parameter(driver, 1.5707963267948966));  // at (0, 2)
    FigureObject *traced = keep(create_midpoint(list, driver, point(6, 0)));  // at (3, 1)
    FigureObject *locus = keep(create_locus(list, traced, driver));
    ASSERT_NE(nullptr, locus);
    point(9, 9);  // an existing free point; (-9, 9) is empty
    FigureObject *segment = keep(create_segment(list, point(-9, -9), point(9, -9)));
    FigureObject *on_segment = keep(create_point_on_object(list, segment));
    ASSERT_EQ(1, store_point_on_parameter(on_segment, 0.5));  // at (0, -9)
    struct Case {
        const char *name;
        Point2D from, to;
        const FigureObject *hovered;  // null: refused
    } cases[] = {
        {"traced point as an existing free point", {3, 1}, {9, 9}, nullptr},
        {"traced point as a new free point", {3, 1}, {-9, 9}, nullptr},
        {"driver as an existing free point", {0, 2}, {9, 9}, nullptr},
        {"driver as a new free point", {0, 2}, {-9, 9}, nullptr},
        {"driver as a point on a segment", {0, 2}, {0, -9}, on_segment},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use_set(REDEFINITION_TOOL);
        click(c.from.x, c.from.y);
        ASSERT_EQ(1, tool()->picked.count);
        move(c.to.x, c.to.y);
        EXPECT_EQ(c.hovered, tool()->hovered);
        use(1);
    }
    // Refused: a click leaves the locus as it was.
    use_set(REDEFINITION_TOOL);
    click(3, 1);
    click(9, 9);
    use(1);
    EXPECT_EQ(traced, locus->parents[0]);
    EXPECT_EQ(driver, locus->parents[1]);
    // Taken: the locus runs along the segment.
    use_set(REDEFINITION_TOOL);
    click(0, 2);
    click(0, -9);
    use(1);
    EXPECT_EQ(on_segment, locus->parents[1]);
    EXPECT_EQ(1, is_object_defined(locus));
}

// What the user wrote on the point, its comment and its named properties
// (a token's class among them), goes with it to the point it becomes.
TEST_F(ActivityToolsTest, RedefinitionCarriesTheCommentAndProperties) {
    const struct Case {
        const char *name;
        Point2D onto;  // (20, 20) is empty; (10, 0) an existing point; (0, -10) on a segment
    } cases[] = {{"a new free point", {20, 20}}, {"an existing point", {10, 0}}, {"a point on a segment", {0, -10}}};
    point(10, 0);
    keep(create_segment(list, point(-10, -10), point(10, -10)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *token = point(0, 0);
        ASSERT_EQ(1, set_property_list_text("class=\"red\",mass=\"2\"", token));
        token->comment = duplicate_text("the red one");
        FigureObject *segment = keep(create_segment(list, token, point(0, 5)));
        use_set(REDEFINITION_TOOL);
        click(0, 0);
        click(c.onto.x, c.onto.y);
        use(1);
        FigureObject *now = segment->parents[0];
        ASSERT_NE(token, now);
        char *text = nullptr;
        ASSERT_EQ(1, get_property_list_text(now, &text));
        EXPECT_STREQ("class=\"red\",mass=\"2\"", text);
        release_block(text);
        EXPECT_STREQ("the red one", now->comment);
        // The next case starts from a point of its own.
        ASSERT_EQ(1, set_property_list_text("", now));
        release_block(now->comment);
        now->comment = nullptr;
        remove(segment);
    }
}

// A point chosen as a macro's input and then redefined leaves the saved
// list, so that nothing there names the point that went; the output built on
// it stays.
TEST_F(ActivityToolsTest, RedefinedMacroInputsAndOutputsLeaveTheSavedLists) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    FigureObject *mid = keep(create_midpoint(list, a, b));
    point(8, 8);
    use_set(MACRO_INPUTS_TOOL);
    click(0, 0);
    click(4, 0);
    use_set(MACRO_OUTPUTS_TOOL);
    click(2, 0);
    ASSERT_EQ(2, tool()->macro_inputs.count);
    ASSERT_EQ(1, tool()->macro_outputs.count);
    use_set(REDEFINITION_TOOL);
    click(0, 0);
    click(8, 8);
    use(1);
    for (int i = 0; i < tool()->macro_inputs.count; ++i) EXPECT_NE(a, tool()->macro_inputs.objects[i]);
    EXPECT_EQ(mid, tool()->macro_outputs.objects[0]);
    EXPECT_EQ(1, tool()->macro_inputs.count);
}

TEST_F(ActivityToolsTest, RedefinitionRefusedIntoAContainerMember) {
    FigureObject *a = point(0, 0);
    FigureObject *container = keep(create_container(list));
    ASSERT_NE(nullptr, container);
    Point2D corner = {-10, 10};
    ASSERT_EQ(1, change_container_position(container, &corner));
    FigureObject *token = point(-8, 8);
    ASSERT_EQ(1, add_container_member(container, token));
    use_set(REDEFINITION_TOOL);
    click(0, 0);
    move(-8, 8);
    // Refused: a new point at the pointer stands in its place.
    ASSERT_NE(nullptr, tool()->hovered);
    EXPECT_NE(token, tool()->hovered);
    EXPECT_TRUE(is_tool_made(tool()->hovered));
    EXPECT_EQ(tool()->hovered, a->alias);
}

TEST_F(ActivityToolsTest, TraceByNumberThenObject) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    keep(create_circle_by_center_and_point(list, a, b));
    FigureObject *n = number(1);
    use_set(TRACE_TOOL);
    // The number is picked first, then the circle.
    ASSERT_EQ(1, add_to_tool_list(tool(), TOOL_LIST_PICKED, n, 0));
    int before = kept();
    move(0, 4);  // on the circle
    ASSERT_EQ(2, tool()->step);
    click(0, 4);
    ASSERT_EQ(before + 1, kept());
    FigureObject *trace = list->last;
    ASSERT_TRUE(is_trace_object(trace));
    int length = 0;
    ASSERT_EQ(1, read_trace_length(trace, &length));
    EXPECT_EQ(20, length);
}

TEST_F(ActivityToolsTest, MacroCreationWithNothingSavedDoesNothing) {
    point(0, 0);
    int before = count();
    ASSERT_EQ(1, select_figure_tool(figure, MACRO_CREATION_TOOL_ID, &settings));
    EXPECT_EQ(before, count());
    EXPECT_EQ(0, tool()->family);
}

}  // namespace

namespace {

TEST_F(ActivityToolsTest, HeldImageOnAnExistingAttachedImageGoesBack) {
    FigureObject *a = point(0, 0);
    FigureObject *image = keep(create_attached_media(list, a));
    ASSERT_NE(nullptr, image);
    ASSERT_EQ(1, change_media_size(image, 4, 3));
    ASSERT_EQ(1, change_media_file(image, "author.png"));
    use_set(MEDIA_TOOL);
    int before = kept();
    move(0, 0);
    EXPECT_STREQ("media_media_attached_to_x", hint());
    EXPECT_EQ(image, candidate(0));
    EXPECT_EQ("held.png", media_key_of(image));
    move(-20, -20);
    EXPECT_EQ("author.png", media_key_of(image));
    EXPECT_EQ(before, kept());
}

}  // namespace

namespace {

// Applying a macro again to inputs that already have its outputs builds
// nothing new, but the click ends the construction all the same: the tool
// then applies the macro to other inputs.
TEST_F(ActivityToolsTest, AMacroAppliedAgainToTheSameInputsLetsGoOfThem) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    ASSERT_NE(nullptr, keep(create_midpoint(list, a, b)));
    use_set(MACRO_INPUTS_TOOL);
    click(0, 0);
    click(4, 0);
    use_set(MACRO_OUTPUTS_TOOL);
    click(2, 0);
    ASSERT_EQ(1, select_figure_tool(figure, MACRO_CREATION_TOOL_ID, &settings));
    point(10, 0);
    point(14, 0);
    use_set(MACRO_INSTANTIATION_TOOL_ID);
    click(10, 0);
    click(14, 0);
    const int once = kept();
    click(10, 0);
    move(14, 0);
    EXPECT_STREQ("macro_instanciation_and_with_x", hint());
    EXPECT_EQ(2, tool()->step);
    click(14, 0);
    EXPECT_EQ(once, kept());
    EXPECT_EQ(0, tool()->picked.count);
    EXPECT_EQ(0, tool_made_count());

    point(20, 0);
    point(24, 0);
    const int before = kept();
    click(20, 0);
    click(24, 0);
    ASSERT_EQ(before + 1, kept());
    ASSERT_EQ(KIND_MACRO_INSTANCE_POINT, list->last->kind);
    EXPECT_NEAR(22, where(list->last).x, 1e-9);
}

// A macro that cannot be applied (read from a file, one of its outputs a
// container, which no instance stands for) does not take its last input: the
// tool would hold every input and answer no click after it. It still takes
// the others, and lets go of a point it made for the refused one.
TEST_F(ActivityToolsTest, AnInputNoApplicationIsMadeOfIsNotTaken) {
    const char *text = "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,-8,-8);"
                       "create_freepoint(2,-6,-8);create_pt_mid2pts(3,1,2);create_container(4,0,0,0,0);</de_figure>";
    const int initial_ids[2] = {1, 2}, final_ids[2] = {3, 4};
    FigureObject *macro = keep(create_macro_from_definition(list, text, 2, initial_ids, 2, final_ids));
    ASSERT_NE(nullptr, macro);
    ASSERT_TRUE(macro->defined);
    point(10, 0);
    point(14, 0);
    use_set(MACRO_INSTANTIATION_TOOL_ID);
    ASSERT_EQ(macro, figure->tool_parameters.macro);
    const int before = kept();
    click(10, 0);
    ASSERT_EQ(1, tool()->picked.count);
    struct Last {
        const char *name;
        double x, y;
    } lasts[] = {{"an existing point", 14, 0}, {"a new point", 12, 5}, {"the existing point again", 14, 0}};
    for (const Last &l : lasts) {
        SCOPED_TRACE(l.name);
        move(l.x, l.y);
        EXPECT_EQ(nullptr, tool()->hovered);
        EXPECT_NE(2, tool()->step);
        click(l.x, l.y);
        EXPECT_EQ(1, tool()->picked.count);
        EXPECT_EQ(before, kept());
        EXPECT_EQ(0, tool_made_count());
    }
}

}  // namespace
