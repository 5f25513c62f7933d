// The selection set fills and the per-layer draw order of the figure.
#include "core/model/behaviour_predicates.h"
#include "core/model/builders.h"
#include "core/objects/containers.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/model/selection_sets.h"

#include <gtest/gtest.h>
#include <math.h>
#include <map>
#include <string>
#include <string.h>
#include <vector>

namespace {

// Adapter with the callback shape that delete_object expects. The figure arrives as an untyped
// pointer and is cast back before the deleted object is handed to release_deleted_object, whose
// result is passed through unchanged.
int forget_object(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

// Each test gets a fresh figure from create_figure, which TearDown frees. The helpers build
// objects, put them on layers, and copy a draw-order row or the selection set into vectors so they
// can be compared with EXPECT_EQ.
class SelectionSetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
    }
    void TearDown() override { free_figure(&figure); }
    // Creates an object of the given kind in the figure's object list with 512 spare bytes beyond
    // FigureObject, passing a null parent array when there are no parents. with_runtime=false
    // leaves runtime unset, which the late-runtime test relies on.
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}, bool with_runtime = true) {
        FigureObject *object = create_figure_object(figure->objects, kind, sizeof(FigureObject) + 512,
                                                    (int)parents.size(), parents.empty() ? nullptr : parents.data());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void, and this one returns the object.
        EXPECT_NE(nullptr, object);
        if (with_runtime) init_object_runtime(object, figure);
        return object;
    }
    void put_on_layer(FigureObject *object, int layer_id) {
        // Grows the id array by one slot through reallocate_block, passing the old array so its
        // ids are kept. For example, an object on one layer gets room for two ids and the new id
        // goes at index 1.
        int *ids = static_cast<int *>(reallocate_block(sizeof(int) * (size_t)(object->layer_count + 1), object->layer_ids));
        ASSERT_NE(nullptr, ids);
        ids[object->layer_count++] = layer_id;
        // The pointer is stored only after the null check, so a failed reallocation leaves the
        // object with its old array and count.
        object->layer_ids = ids;
    }
    // Copies the first counts[i] pointers of row i. A row with count 0 yields an empty vector
    // without reading rows[i], which may be null.
    std::vector<FigureObject *> row(const LayerDrawOrder &order, int i) {
        std::vector<FigureObject *> out;
        for (int j = 0; j < order.counts[i]; ++j) out.push_back(order.rows[i][j]);
        return out;
    }
    // Snapshot of selection.objects[0..count), so later selection calls cannot change what the
    // test compares.
    std::vector<FigureObject *> set() {
        return std::vector<FigureObject *>(figure->selection.objects, figure->selection.objects + figure->selection.count);
    }
    Figure *figure = nullptr;
};

// Traces of every kind sort lowest (class 0), then groups (2), then points and polygons (3), then
// texts, pictures on buttons, sliders and MCQs (4), and the calculator highest (5). A null object
// yields -1.
TEST_F(SelectionSetsTest, DrawClassesOfTheKinds) {
    struct Case { int kind; int draw_class; } cases[] = {
        {KIND_TRACE, 0}, {KIND_TRACE_BUILT, 0}, {KIND_MACRO_INSTANCE_TRACE, 0}, {KIND_GROUP, 2},
        {KIND_POINT_FREE, 3}, {KIND_POLYGON_BY_N_POINTS, 3}, {KIND_TEXT_FREE, 4}, {KIND_TEXT_GLUE, 4},
        {KIND_MACRO_INSTANCE_TEXT, 4}, {KIND_BUTTON_ICON, 4}, {KIND_SLIDER, 4}, {KIND_MCQ, 4},
        {KIND_CALCULATOR, 5},
    };
    for (const Case &c : cases) {
        // A zeroed stack object with only the kind set, so these cases show the class follows from
        // the kind alone.
        FigureObject object = {};
        object.kind = c.kind;
        EXPECT_EQ(c.draw_class, get_draw_class(&object)) << "kind " << c.kind;
    }
    EXPECT_EQ(-1, get_draw_class(nullptr));
}

// The objects are made in an order unlike the expected one. The row comes back sorted by draw
// class: trace 0, group 2, polygons 3, text 4, calculator 5. The two polygons share class 3 and
// keep their list order, a before b.
TEST_F(SelectionSetsTest, TextsAreDrawnAbovePolygonsOfTheirLayer) {
    ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE));
    FigureObject *calculator = make(KIND_CALCULATOR);
    FigureObject *text = make(KIND_TEXT_FREE);
    FigureObject *polygon_a = make(KIND_POLYGON_BY_N_POINTS);
    FigureObject *trace = make(KIND_TRACE);
    FigureObject *polygon_b = make(KIND_POLYGON_BY_N_POINTS);
    FigureObject *group = make(KIND_GROUP);
    for (FigureObject *o : {calculator, text, polygon_a, trace, polygon_b, group}) put_on_layer(o, 1);

    LayerDrawOrder order = {};
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));
    ASSERT_EQ(1, order.layer_count);
    EXPECT_EQ((std::vector<FigureObject *>{trace, group, polygon_a, polygon_b, text, calculator}), row(order, 0));
    EXPECT_EQ(1, figure->draw_order.valid);
    // Release frees the rows and resets the pointer to null, so releasing again or rebuilding does
    // not touch freed memory.
    release_layer_draw_order(&order);
    EXPECT_EQ(nullptr, order.rows);
}

// Layers 1 and 3 are drawable and layer 2 is not. The object called nowhere is on no layer and
// must appear in no row.
TEST_F(SelectionSetsTest, ObjectOnTwoDrawableLayersIsInBothRows) {
    ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_DRAWABLE));
    ASSERT_EQ(1, set_layer_flags(2, figure, LAYER_PICKABLE));  // not drawable
    ASSERT_EQ(1, set_layer_flags(3, figure, LAYER_DRAWABLE));
    FigureObject *only_first = make(KIND_POINT_FREE);
    FigureObject *shared = make(KIND_POINT_FREE);
    FigureObject *hidden_layer = make(KIND_POINT_FREE);
    FigureObject *text = make(KIND_TEXT_FREE);
    FigureObject *nowhere = make(KIND_POINT_FREE);
    (void)nowhere;
    put_on_layer(only_first, 1);
    put_on_layer(shared, 3);  // listed first on layer 3, second on layer 1
    put_on_layer(text, 3);
    put_on_layer(shared, 1);
    put_on_layer(hidden_layer, 2);
    put_on_layer(text, 1);

    LayerDrawOrder order = {};
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));
    ASSERT_EQ(3, order.layer_count);
    // The rank of the shared object differs between the rows: each row keeps
    // its own object-list order.
    EXPECT_EQ((std::vector<FigureObject *>{only_first, shared, text}), row(order, 0));
    // The non-drawable layer still occupies a slot in the order, but with count 0 and a null row,
    // so hidden_layer is drawn nowhere.
    EXPECT_EQ(0, order.counts[1]);
    EXPECT_EQ(nullptr, order.rows[1]);
    EXPECT_EQ((std::vector<FigureObject *>{shared, text}), row(order, 2));
    release_layer_draw_order(&order);
}

// A stored document lists every token before its container; an opaque box
// drawn after its tokens would hide them. Letters name the objects in list
// order: A to E containers, i and j pictures attached to a point, x a text,
// other letters free points. members: pairs (member, container); attached:
// pairs (picture, point).
TEST_F(SelectionSetsTest, ContainerMembersAreDrawnAboveTheirContainer) {
    struct Case {
        const char *name, *list, *members, *attached, *expected;
    } cases[] = {
        {"as read back: token and its picture before the box", "tiAq", "tA", "it", "Atiq"},
        {"as made: tokens already after the box", "Atuq", "tAuA", "", "Atuq"},
        {"other objects keep their places", "ptAuq", "tAuA", "", "pAtuq"},
        {"tokens keep their order", "utAv", "tAuAvA", "", "Autv"},
        {"nested boxes, inner box first", "tBA", "tBBA", "", "ABt"},
        {"nested boxes, inner box between", "BtA", "tBBA", "", "ABt"},
        {"two boxes", "stAB", "sAtB", "", "AsBt"},
        {"a text member keeps its draw class", "xAq", "xA", "", "Aqx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's figure, or the fixture's, is freed first. TearDown frees whichever
        // figure is left at the end.
        free_figure(&figure);
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE));
        std::map<char, FigureObject *> named;
        std::map<FigureObject *, char> names;
        for (const char *p = c.list; *p; ++p) {
            FigureObject *object = nullptr;
            // Letters A to E become containers through create_container, which bypasses make, so
            // their runtime is set up here by hand.
            if (*p >= 'A' && *p <= 'E') {
                object = create_container(figure->objects);
                ASSERT_NE(nullptr, object);
                init_object_runtime(object, figure);
            } else if (*p == 'i' || *p == 'j') {
                // Finds the picture's letter in the attached pairs; the next character names its
                // point. named.at throws unless that point appears earlier in the list.
                const char *pair = strchr(c.attached, *p);
                ASSERT_NE(nullptr, pair);
                object = make(KIND_MEDIA_ATTACHED, {named.at(pair[1])});
            } else {
                object = make(*p == 'x' ? KIND_TEXT_FREE : KIND_POINT_FREE);
            }
            put_on_layer(object, 1);
            named[*p] = object;
            names[object] = *p;
        }
        LayerDrawOrder order = {};
        // Joining after the order was built makes it out of date.
        ASSERT_EQ(1, get_layer_draw_order(figure, &order));
        // Members come in pairs of member then container, while add_container_member takes the
        // container first.
        for (const char *p = c.members; p[0] && p[1]; p += 2)
            ASSERT_EQ(1, add_container_member(named.at(p[1]), named.at(p[0])));
        // The same order struct is filled again; the second build must take the new memberships
        // into account.
        ASSERT_EQ(1, get_layer_draw_order(figure, &order));
        std::string drawn;
        // names maps each pointer back to its letter, so the row can be compared as a string.
        for (FigureObject *object : row(order, 0)) drawn += names[object];
        EXPECT_EQ(c.expected, drawn);
        release_layer_draw_order(&order);
    }
}

// A token taken out of its container is drawn in list order again.
TEST_F(SelectionSetsTest, TokenLeavingItsContainerFollowsTheListAgain) {
    // The token comes before the container in the list. Once it has joined, the container is drawn
    // first. After remove_container_member, which takes the member first, the row goes back to
    // list order.
    ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_DRAWABLE));
    FigureObject *token = make(KIND_POINT_FREE);
    FigureObject *container = create_container(figure->objects);
    ASSERT_NE(nullptr, container);
    init_object_runtime(container, figure);
    put_on_layer(token, 1);
    put_on_layer(container, 1);
    ASSERT_EQ(1, add_container_member(container, token));
    LayerDrawOrder order = {};
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));
    EXPECT_EQ((std::vector<FigureObject *>{container, token}), row(order, 0));
    ASSERT_EQ(1, remove_container_member(token, container));
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));
    EXPECT_EQ((std::vector<FigureObject *>{token, container}), row(order, 0));
    release_layer_draw_order(&order);
}

// The sort keys live in the objects: a rank from one row must not reorder
// another row.
TEST_F(SelectionSetsTest, RowsKeepTheirOwnRanks) {
    // Layer 1 lists shared then a, while layer 2 lists c, d, shared. So shared ranks 0 in one row
    // and 2 in the other. A rank left over from one row would move it wrongly in the other.
    ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_DRAWABLE));
    ASSERT_EQ(1, set_layer_flags(2, figure, LAYER_DRAWABLE));
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *d = make(KIND_POINT_FREE);
    FigureObject *shared = make(KIND_POINT_FREE);
    FigureObject *a = make(KIND_POINT_FREE);
    put_on_layer(c, 2);
    put_on_layer(d, 2);
    put_on_layer(shared, 1);
    put_on_layer(shared, 2);
    put_on_layer(a, 1);
    LayerDrawOrder order = {};
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));
    EXPECT_EQ((std::vector<FigureObject *>{shared, a}), row(order, 0));
    EXPECT_EQ((std::vector<FigureObject *>{c, d, shared}), row(order, 1));
    release_layer_draw_order(&order);
}

// Object late has no runtime state. Building the order gives it one instead of failing. Late is a
// point (class 3), so it sorts before the text (class 4) even though it joined the layer after it.
TEST_F(SelectionSetsTest, ObjectWithoutRuntimeStateGetsItInsteadOfEmptyingThePage) {
    ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_DRAWABLE));
    FigureObject *text = make(KIND_TEXT_FREE);
    FigureObject *late = make(KIND_POINT_FREE, {}, false);
    put_on_layer(text, 1);
    put_on_layer(late, 1);
    // Confirms the precondition: without runtime state before the build, the later check shows the
    // build created it.
    ASSERT_EQ(nullptr, late->runtime);

    LayerDrawOrder order = {};
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));
    EXPECT_EQ((std::vector<FigureObject *>{late, text}), row(order, 0));
    EXPECT_NE(nullptr, late->runtime);
    EXPECT_EQ(1, figure->draw_order.valid);
    release_layer_draw_order(&order);
}

// Putting a new object on a layer clears the cached order's valid flag. The next call rebuilds and
// picks up b, while still reusing the caller's order struct.
TEST_F(SelectionSetsTest, OrderIsRebuiltOnlyWhenOutOfDate) {
    ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_DRAWABLE));
    FigureObject *a = make(KIND_POINT_FREE);
    put_on_layer(a, 1);
    LayerDrawOrder order = {};
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));
    FigureObject *b = make(KIND_POINT_FREE);  // joining invalidates
    put_on_layer(b, 1);
    EXPECT_EQ(0, figure->draw_order.valid);
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));  // the old copy is cleared first
    EXPECT_EQ((std::vector<FigureObject *>{a, b}), row(order, 0));
    release_layer_draw_order(&order);

    // A figure without layers or objects still has a valid (empty) order.
    Figure *empty = create_figure();
    // A figure with no layers still yields an order: result 1, zero layers, and the cache marked
    // valid.
    ASSERT_EQ(1, get_layer_draw_order(empty, &order));
    EXPECT_EQ(0, order.layer_count);
    EXPECT_EQ(1, empty->draw_order.valid);
    free_figure(&empty);
    // A null figure is rejected with 0.
    EXPECT_EQ(0, get_layer_draw_order(nullptr, &order));
}

// The countdown makes an allocation fail during the build. The call then returns 0 and leaves the
// figure's cached order invalid with no layers, and the caller's rows null. After the countdown is
// set to -1, the next build succeeds with the single point.
TEST_F(SelectionSetsTest, MemoryFailureLeavesTheOrderEmptyAndInvalid) {
    ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_DRAWABLE));
    put_on_layer(make(KIND_POINT_FREE), 1);
    LayerDrawOrder order = {};
    set_allocation_failure_countdown(1);
    EXPECT_EQ(0, get_layer_draw_order(figure, &order));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(0, figure->draw_order.valid);
    EXPECT_EQ(0, figure->draw_order.layer_count);
    EXPECT_EQ(nullptr, order.rows);
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));
    EXPECT_EQ(1, order.counts[0]);
    release_layer_draw_order(&order);
}

// Each id is looked up in turn. Ids 0 and 42 match no object and are skipped, and 7 given twice
// puts a in the set twice, so {7,0,9,42,7} yields a, b, a.
TEST_F(SelectionSetsTest, SelectByIdKeepsTheGivenOrderAndRepeats) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    a->id = 7;
    b->id = 9;
    const int ids[] = {7, 0, 9, 42, 7};
    ASSERT_EQ(1, select_objects_by_id(figure, 5, ids));
    EXPECT_EQ((std::vector<FigureObject *>{a, b, a}), set());
    // A count of 0 returns 0 and still empties the set.
    EXPECT_EQ(0, select_objects_by_id(figure, 0, ids));
    EXPECT_EQ(0, figure->selection.count);
    // A null id array returns 0 even with a positive count.
    EXPECT_EQ(0, select_objects_by_id(figure, 2, nullptr));
}

// filter_selected_visible keeps the selected points a and b. It drops the polygon edge and the
// hidden point, although both are selected.
TEST_F(SelectionSetsTest, FilterFillsAndSkipsTheWalkWhenNothingIsSelected) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *edge = make(KIND_LINE_EDGE_OF_POLYGON);
    FigureObject *hidden = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    for (FigureObject *o : {a, edge, hidden, b}) set_object_selected(figure, o, 1);
    set_object_hidden(figure, hidden, 1);
    ASSERT_EQ(1, select_objects_by_filter(figure, filter_selected_visible));
    EXPECT_EQ((std::vector<FigureObject *>{a, b}), set());

    // With the counter at 0 the objects are not even looked at: a flag set
    // behind the counter's back is not found.
    for (FigureObject *o : {a, edge, hidden, b}) set_object_selected(figure, o, 0);
    // Clearing the selection through set_object_selected brings the selected counter to 0. The
    // flag set directly below is therefore not counted.
    ASSERT_EQ(0, figure->counters[COUNT_SELECTED]);
    a->flags |= STATE_SELECTED;
    ASSERT_EQ(1, select_objects_by_filter(figure, filter_selected_visible));
    EXPECT_EQ(0, figure->selection.count);
    // An empty result leaves no array behind, not a zero-length one.
    EXPECT_EQ(nullptr, figure->selection.objects);
    a->flags &= ~STATE_SELECTED;

    // A null filter is rejected with 0.
    EXPECT_EQ(0, select_objects_by_filter(figure, nullptr));
}

// filter_media_objects picks the free picture and the button icon, but not the button text or the
// 3D model. filter_model3_objects picks only the model.
TEST_F(SelectionSetsTest, KindFilters) {
    FigureObject *image = make(KIND_MEDIA_FREE);
    FigureObject *icon = make(KIND_BUTTON_ICON);
    FigureObject *model = make(KIND_MODEL3_ATTACHED);
    make(KIND_BUTTON_TEXT);
    ASSERT_EQ(1, select_objects_by_filter(figure, filter_media_objects));
    EXPECT_EQ((std::vector<FigureObject *>{image, icon}), set());
    ASSERT_EQ(1, select_objects_by_filter(figure, filter_model3_objects));
    EXPECT_EQ((std::vector<FigureObject *>{model}), set());
}

TEST_F(SelectionSetsTest, ObjectWithParents) {
    FigureObject *p = make(KIND_POINT_FREE);
    FigureObject *q = make(KIND_POINT_FREE);
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {p, q});
    // object_id gives p and the segment their ids, so they can be selected by id. q is reached
    // only as a parent.
    object_id(figure->objects, p);
    object_id(figure->objects, segment);
    const int ids[] = {p->id, segment->id};
    ASSERT_EQ(1, select_objects_by_id(figure, 2, ids));
    // Entry 1 of the set is the segment. The set is replaced by the segment followed by its
    // parents, in the order they were given.
    ASSERT_EQ(1, select_object_with_parents(1, figure));
    EXPECT_EQ((std::vector<FigureObject *>{segment, p, q}), set());
    // The set now holds three entries, so index 3 is out of range. The call returns 0 and leaves
    // the set empty, and a negative index is refused as well.
    EXPECT_EQ(0, select_object_with_parents(3, figure));
    EXPECT_EQ(0, figure->selection.count);
    EXPECT_EQ(0, select_object_with_parents(-1, figure));
}

TEST_F(SelectionSetsTest, RemovingAnObjectRemovesEveryOccurrence) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    a->id = 3;
    b->id = 4;
    const int ids[] = {3, 4, 3};
    ASSERT_EQ(1, select_objects_by_id(figure, 3, ids));
    // One call removes both copies of a. A second call finds nothing and returns 0. Removing the
    // last object frees the array to null.
    EXPECT_EQ(1, remove_from_selection_set(figure, a));
    EXPECT_EQ((std::vector<FigureObject *>{b}), set());
    EXPECT_EQ(0, remove_from_selection_set(figure, a));
    EXPECT_EQ(1, remove_from_selection_set(figure, b));
    EXPECT_EQ(0, figure->selection.count);
    EXPECT_EQ(nullptr, figure->selection.objects);

    // Deleting an object drops it from the set as well.
    ASSERT_EQ(1, select_objects_by_id(figure, 3, ids));
    // Deleting a through delete_object, with forget_object as the callback, also drops it from the
    // selection set.
    ASSERT_EQ(1, delete_object(figure->objects, figure, forget_object, &a));
    EXPECT_EQ((std::vector<FigureObject *>{b}), set());
}

// Objects under a view pixel: topmost first, hidden ones only under the mask
// tool, a filled interior only when no outline is there.
TEST_F(SelectionSetsTest, ObjectsAtAPixel) {
    // With origin (100, 400) and y_flip set, figure coordinates map to view pixels. The placed
    // helper gives each new object runtime state and a layer, then invalidates the draw order,
    // since these objects are not made through make.
    ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE));
    figure->origin_x = 100;
    figure->origin_y = 400;
    figure->y_flip = 1;
    auto placed = [&](FigureObject *object) {
        init_object_runtime(object, figure);
        put_on_layer(object, 1);
        invalidate_layer_draw_order(figure);
        return object;
    };
    // Converts a figure point to pixels through figure_coord_to_pixel and rounds to the nearest
    // pixel, giving the same pixel picking will test.
    auto pixel = [&](double x, double y, int *px, int *py) {
        double fx = 0, fy = 0;
        figure_coord_to_pixel(figure, &fx, 'x', x);
        figure_coord_to_pixel(figure, &fy, 'y', y);
        *px = (int)lround(fx);
        *py = (int)lround(fy);
    };
    FigureObject *lower = placed(create_free_point(figure->objects, 1, 1));
    // At x=1.05 the upper point is close enough to lower that both are found at the pixel of
    // (1,1). Being later in the list, it is drawn on top and comes first in the set.
    FigureObject *upper = placed(create_free_point(figure->objects, 1.05, 1));
    FigureObject *centre = placed(create_free_point(figure->objects, 10, 10));
    FigureObject *rim = placed(create_free_point(figure->objects, 13, 10));
    // A circle centred at (10,10) through the rim point (13,10), so its radius is 3.
    FigureObject *disc = placed(create_circle_by_center_and_point(figure->objects, centre, rim));
    ASSERT_NE(nullptr, disc);
    StoredStyle style = {};
    style.filled = 1;
    style.pen_color[3] = 1;
    style.fill_color[3] = 1;
    ASSERT_EQ(1, store_object_style(&style, disc));

    int px = 0, py = 0;
    pixel(1, 1, &px, &py);
    ASSERT_EQ(1, select_objects_at_point(figure, px, py));
    EXPECT_EQ((std::vector<FigureObject *>{upper, lower}), set());

    // Hidden: found under the mask tool only.
    set_object_hidden(figure, upper, 1);
    ASSERT_EQ(1, select_objects_at_point(figure, px, py));
    EXPECT_EQ((std::vector<FigureObject *>{lower}), set());
    figure->current_tool = TOOL_MASK;
    ASSERT_EQ(1, select_objects_at_point(figure, px, py));
    EXPECT_EQ((std::vector<FigureObject *>{upper, lower}), set());
    figure->current_tool = TOOL_POINTER;

    // Inside the disc, away from its outline and points: the interior pass.
    pixel(11, 11, &px, &py);
    ASSERT_EQ(1, select_objects_at_point(figure, px, py));
    EXPECT_EQ((std::vector<FigureObject *>{disc}), set());

    // Nothing there: an empty set, still 1.
    pixel(30, 30, &px, &py);
    ASSERT_EQ(1, select_objects_at_point(figure, px, py));
    EXPECT_EQ(0, figure->selection.count);
    EXPECT_EQ(nullptr, figure->selection.objects);

    // A failed fill leaves the set empty, not as it was.
    pixel(1, 1, &px, &py);
    // Upper is hidden and the tool is the pointer, so only lower is found here.
    ASSERT_EQ(1, select_objects_at_point(figure, px, py));
    ASSERT_EQ(1, figure->selection.count);
    // With zoom 0 the fill fails and returns 0. The set is emptied rather than keeping lower from
    // the call before.
    figure->zoom = 0;
    EXPECT_EQ(0, select_objects_at_point(figure, px, py));
    EXPECT_EQ(0, figure->selection.count);
    // A null figure is rejected with 0.
    EXPECT_EQ(0, select_objects_at_point(nullptr, px, py));
}

// The same dummy pointer is appended 17 times, so duplicates are allowed. Sixteen entries fit the
// first block, and the seventeenth grows the capacity from 16 to 32.
TEST_F(SelectionSetsTest, SetGrowsInStepsOfSixteen) {
    FigureObject **array = nullptr;
    int count = 0;
    int capacity = 0;
    FigureObject dummy = {};
    for (int i = 0; i < 17; ++i) ASSERT_EQ(1, append_selection_entry(&array, &dummy, &count, &capacity));
    EXPECT_EQ(17, count);
    EXPECT_EQ(32, capacity);
    // The array came from the allocator behind append_selection_entry, so it is freed with
    // release_block.
    release_block(array);
}

}  // namespace
