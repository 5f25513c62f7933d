// Builders of texts, buttons, images, containers, the calculator, number
// actions, sliders, questions and expressions: new, existing or none; the
// parents a glued text accepts; allocation failures at any step.
#include "core/model/builders.h"

#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/graph/object_lists.h"

#include "support/builder_calls.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

// Each test gets a fresh list from SetUp and loses it in TearDown, so objects made in one test are
// never found or reused by another.
class ActivityBuildersTest : public ::testing::Test {
protected:
    // The points are a at (0,0), b at (2,0) and c at (0,1); the segment joins a and b, the line
    // joins a and c, and the polygons share these corners.
    void SetUp() override {
        list = create_object_list();
        a = create_free_point(list, 0, 0);
        b = create_free_point(list, 2, 0);
        c = create_free_point(list, 0, 1);
        segment = create_segment(list, a, b);
        line = create_line_by_two_points(list, a, c);
        number = create_free_number(list, 1);
        container = create_container(list);
        zone = create_text_zone(list);
        image = create_free_media(list);
        FigureObject *d = create_free_point(list, 2, 1);
        FigureObject *e = create_free_point(list, 1, 2);
        std::vector<FigureObject *> corners = {a, b, d, e, c};
        // The polygons take a prefix of corners: the triangle is a, b, d; the quadrilateral adds
        // e; only the pentagon reaches c. This is why c sits last.
        triangle = create_polygon(list, corners.data(), 3);
        quadrilateral = create_polygon(list, corners.data(), 4);
        pentagon = create_polygon(list, corners.data(), 5);
        // The group and the prism get no parents; they are bare records of their kinds, used later
        // as parents for glued texts.
        group = raw(KIND_GROUP, {});
        prism = raw(KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, {});
    }
    void TearDown() override {
        // The countdown is reset before the list is freed, so a failure left armed by an aborted
        // test cannot strike the freeing itself.
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
    }
    // A record of a kind whose module is not built.
    FigureObject *raw(int kind, std::vector<FigureObject *> parents) {
        // The size is the record header plus 256 spare bytes for whatever payload the kind reads.
        // With no parents it passes null rather than the data of an empty vector.
        return create_figure_object(list, kind, sizeof(FigureObject) + 256, (int)parents.size(),
                                    parents.empty() ? nullptr : parents.data());
    }

    ObjectList *list = nullptr;
    FigureObject *a, *b, *c, *segment, *line, *number, *container, *zone, *image, *triangle, *quadrilateral,
        *pentagon, *group, *prism;
};

// All cases build into the one fixture list and run in array order, so later cases can meet
// objects made by earlier ones. Each builder goes through expect_builder_calls with the behaviour
// its expectation names.
TEST_F(ActivityBuildersTest, EachBuilderGivesANewOrTheExistingObjectOrNone) {
    ObjectList *l = list;
    FigureObject *label_parents[2] = {a, number};
    FigureObject *swapped_parents[2] = {number, a};
    FigureObject *image_at[2] = {image, a};
    FigureObject *image_on[2] = {image, segment};
    struct Case {
        const char *name;
        std::function<FigureObject *()> builder;
        int expectation;
        // A kind of 0 skips the kind check, for cases that are refused or whose kind an earlier
        // case already checked.
        int kind;
    } cases[] = {
        {"free text", [&] { return create_free_text(l); }, ALWAYS_NEW, KIND_TEXT_FREE},
        {"text zone", [&] { return create_text_zone(l); }, ALWAYS_NEW, KIND_TEXT_FREE_TEXT_ZONE},
        {"label of a point", [&] { return create_glued_text(l, &a, 1); }, NEW_THEN_REUSED, KIND_TEXT_GLUE},
        {"label of two parents", [&] { return create_glued_text(l, label_parents, 2); }, NEW_THEN_REUSED, 0},
        {"the same parents swapped", [&] { return create_glued_text(l, swapped_parents, 2); }, EXISTING, 0},
        {"label without parents", [&] { return create_glued_text(l, nullptr, 0); }, REFUSED, 0},
        {"label of a text zone", [&] { return create_glued_text(l, &zone, 1); }, REFUSED, 0},
        {"text button", [&] { return create_text_button(l); }, ALWAYS_NEW, KIND_BUTTON_TEXT},
        {"icon button", [&] { return create_icon_button(l); }, ALWAYS_NEW, KIND_BUTTON_ICON},
        {"free image", [&] { return create_free_media(l); }, ALWAYS_NEW, KIND_MEDIA_FREE},
        {"image on a point", [&] { return create_attached_media(l, a); }, NEW_THEN_REUSED, KIND_MEDIA_ATTACHED},
        {"image on a segment", [&] { return create_attached_media(l, segment); }, NEW_THEN_REUSED, 0},
        {"image on a container", [&] { return create_attached_media(l, container); }, NEW_THEN_REUSED, 0},
        {"image on a triangle", [&] { return create_attached_media(l, triangle); }, NEW_THEN_REUSED, 0},
        {"image on a quadrilateral", [&] { return create_attached_media(l, quadrilateral); }, NEW_THEN_REUSED, 0},
        {"image on a pentagon", [&] { return create_attached_media(l, pentagon); }, REFUSED, 0},
        {"image on a line", [&] { return create_attached_media(l, line); }, REFUSED, 0},
        {"image on a number", [&] { return create_attached_media(l, number); }, REFUSED, 0},
        {"image by central symmetry",
         [&] { return create_built_media(l, BUILD_MEDIA_BUILT_CENTRAL_SYMETRY, image_at, 2); }, NEW_THEN_REUSED,
         KIND_MEDIA_BUILT},
        {"image by axial symmetry in a point",
         [&] { return create_built_media(l, BUILD_MEDIA_BUILT_AXIAL_SYMETRY, image_at, 2); }, REFUSED, 0},
        {"image by axial symmetry", [&] { return create_built_media(l, BUILD_MEDIA_BUILT_AXIAL_SYMETRY, image_on, 2); },
         NEW_THEN_REUSED, 0},
        {"image of a build code of points",
         [&] { return create_built_media(l, BUILD_POINT_BUILT_CENTRAL_SYMETRY, image_at, 2); }, REFUSED, 0},
        {"container", [&] { return create_container(l); }, ALWAYS_NEW, KIND_CONTAINER},
        {"number action", [&] { return get_or_create_number_action(l, number); }, NEW_THEN_REUSED, KIND_ACTION},
        {"action on a point", [&] { return get_or_create_number_action(l, a); }, REFUSED, 0},
        {"slider", [&] { return create_slider(l); }, ALWAYS_NEW, KIND_SLIDER},
        {"question", [&] { return create_mcq(l); }, ALWAYS_NEW, KIND_MCQ},
        {"expression", [&] { return create_expression(l, "2*x"); }, ALWAYS_NEW, KIND_EXPRESSION},
        {"empty expression", [&] { return create_expression(l, ""); }, ALWAYS_NEW, 0},
    };
    // SCOPED_TRACE puts the case name on any failure inside the loop, since all cases share these
    // assertions.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *made = nullptr;
        expect_builder_calls(list, k.builder, k.expectation, &made);
        // The kind is read only after ASSERT_NE has stopped the case if no object was made.
        if (k.kind) {
            ASSERT_NE(nullptr, made);
            EXPECT_EQ(k.kind, made->kind);
        }
    }
    // A null list yields null from a free builder and from the calculator. A null number yields
    // null from the number action.
    EXPECT_EQ(nullptr, create_free_text(nullptr));
    EXPECT_EQ(nullptr, get_or_create_calculator(nullptr));
    EXPECT_EQ(nullptr, get_or_create_number_action(list, nullptr));
}

// The first call makes the figure's calculator; every later call finds it.
TEST_F(ActivityBuildersTest, TheCalculatorIsMadeOnce) {
    // The calculator is fetched again after a slider is made, to show that adding other objects to
    // the list does not make a second calculator.
    expect_builder_calls(list, [&] { return get_or_create_calculator(list); }, NEW_THEN_REUSED);
    FigureObject *calculator = get_or_create_calculator(list);
    create_slider(list);
    EXPECT_EQ(calculator, get_or_create_calculator(list));
}

// Each parent set is given both to check_text_parents and to create_glued_text, and the two must
// agree. A set is refused by the check exactly when the builder returns null.
TEST_F(ActivityBuildersTest, WhatATextCanBeGluedTo) {
    // No builder here makes a circle sector, so the sector is a bare record with no parents.
    FigureObject *sector = raw(KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS, {});
    FigureObject *slider = create_slider(list);
    FigureObject *question = create_mcq(list);
    FigureObject *expression = create_expression(list, "y");
    FigureObject *free_text = create_free_text(list);
    FigureObject *button = create_text_button(list);
    struct Case {
        const char *name;
        std::vector<FigureObject *> parents;
        int accepted;
    } cases[] = {
        {"a point", {a}, 1},
        {"a segment and its ends", {segment, a, b}, 1},
        {"a line", {line}, 1},
        {"a number", {number}, 1},
        {"a slider", {slider}, 1},
        {"an expression", {expression}, 1},
        {"a container", {container}, 1},
        {"a question", {question}, 1},
        {"a circle sector", {sector}, 1},
        {"a polygon", {triangle}, 1},
        {"a solid", {prism}, 1},
        {"a group alone", {group}, 0},
        {"a group with a point", {group, a}, 1},
        {"a text zone", {zone}, 0},
        {"a text zone with a point", {zone, a}, 0},
        {"a free text", {free_text}, 0},
        {"a button", {button}, 0},
        {"an image", {image}, 0},
        {"nothing", {}, 0},
        {"a missing further parent", {a, nullptr}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The size cast to int matches the count parameter of both calls.
        int count = (int)k.parents.size();
        // The "nothing" case passes a null array with count 0, which is the same form the first
        // test uses for a label without parents.
        FigureObject *const *parents = count ? k.parents.data() : nullptr;
        EXPECT_EQ(k.accepted, check_text_parents(parents, count, KIND_TEXT_GLUE));
        EXPECT_EQ(k.accepted, create_glued_text(list, parents, count) != nullptr);
    }
    // Free texts and text zones take no parents.
    EXPECT_EQ(1, check_text_parents(nullptr, 0, KIND_TEXT_FREE));
    // The same single point that a glued text accepts is refused for a text zone and for a point
    // kind, so the verdict depends on the kind passed.
    EXPECT_EQ(0, check_text_parents(&a, 1, KIND_TEXT_FREE_TEXT_ZONE));
    EXPECT_EQ(0, check_text_parents(&a, 1, KIND_POINT_FREE));
}

TEST_F(ActivityBuildersTest, NewObjectsStartWithTheirKindsDefaults) {
    // A label starts in the middle of a segment and at the start elsewhere;
    // the label of a number starts detached, one of several parents may detach.
    FigureObject *on_segment = create_glued_text(list, &segment, 1);
    FigureObject *of_number = create_glued_text(list, &number, 1);
    FigureObject *pair[2] = {a, b};
    FigureObject *of_two = create_glued_text(list, pair, 2);
    // The distance number has a and c as parents. The text glued to a, c and the distance
    // therefore has a number among several parents, and it is expected to start at 0.5 and not
    // detached, unlike the text on the number alone.
    FigureObject *distance = create_distance_number(list, a, c);
    FigureObject *measured[3] = {a, c, distance};
    FigureObject *of_distance = create_glued_text(list, measured, 3);
    struct Case {
        const char *name;
        FigureObject *text;
        double parameter;
        int can_detach;
        int detached;
    } cases[] = {
        {"on a segment", on_segment, 0.5, 0, 0},
        {"of a number", of_number, 0, 1, 1},
        {"of two points", of_two, 0, 1, 0},
        {"of a distance", of_distance, 0.5, 1, 0},
    };
    // Each text is read through get_glued_text_data. ASSERT_NE ends the case before a null would
    // be dereferenced.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const GluedTextData *glued = get_glued_text_data(k.text);
        ASSERT_NE(nullptr, glued);
        EXPECT_EQ(k.parameter, glued->parameter);
        EXPECT_EQ(k.can_detach, glued->can_detach);
        EXPECT_EQ(k.detached, glued->detached);
    }
    // Both button builders are checked for the same starting style and state.
    for (FigureObject *button : {create_text_button(list), create_icon_button(list)}) {
        EXPECT_EQ(BUTTON_PUSH, get_button_data(button)->style);
        EXPECT_EQ(BUTTON_RELEASED, get_button_data(button)->state);
    }
    // An expression is read at once; one whose text does not parse stays, undefined.
    for (auto [text, defined] : {std::pair<const char *, int>{"2*x+1", 1}, {"2*x+", 0}, {"", 0}}) {
        SCOPED_TRACE(text);
        FigureObject *expression = create_expression(list, text);
        ASSERT_NE(nullptr, expression);
        // The expression is marked evaluated even when its text fails to parse; only defined tells
        // the cases apart.
        EXPECT_EQ(1, expression->evaluated);
        EXPECT_EQ(defined, expression->defined);
    }
    // The rotate build code takes three parents: the image, point a and the number. The object
    // must keep that code and be evaluated as soon as it is built.
    FigureObject *moved = create_built_media(list, BUILD_MEDIA_BUILT_ROTATE,
                                             std::vector<FigureObject *>{image, a, number}.data(), 3);
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(BUILD_MEDIA_BUILT_ROTATE, get_object_build_code(moved));
    EXPECT_EQ(1, moved->evaluated);
}

// Every builder, the calculator included, goes through expect_clean_allocation_failures in a fresh
// fixture list.
TEST_F(ActivityBuildersTest, AllocationFailureAtAnyStepLeavesEverythingAsBefore) {
    ObjectList *l = list;
    FigureObject *image_at[2] = {image, b};
    FigureObject *label_parents[2] = {b, number};
    std::vector<std::pair<const char *, std::function<FigureObject *()>>> builders = {
        {"free text", [&] { return create_free_text(l); }},
        {"text zone", [&] { return create_text_zone(l); }},
        {"glued text", [&] { return create_glued_text(l, label_parents, 2); }},
        {"text button", [&] { return create_text_button(l); }},
        {"attached image", [&] { return create_attached_media(l, c); }},
        {"built image", [&] { return create_built_media(l, BUILD_MEDIA_BUILT_CENTRAL_SYMETRY, image_at, 2); }},
        {"container", [&] { return create_container(l); }},
        {"calculator", [&] { return get_or_create_calculator(l); }},
        {"number action", [&] { return get_or_create_number_action(l, number); }},
        {"slider", [&] { return create_slider(l); }},
        {"question", [&] { return create_mcq(l); }},
        {"expression", [&] { return create_expression(l, "a*b"); }},
    };
    for (const auto &builder : builders) {
        SCOPED_TRACE(builder.first);
        expect_clean_allocation_failures(list, builder.second);
    }
}

}  // namespace
