// The figure's layer table: flags, the active layer and what an object lies on.
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"
#include "core/objects/containers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a fresh figure from create_figure, and TearDown hands free_figure the pointer's
// address so the figure is released after every case, whichever way the test ended.
class LayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
    }
    void TearDown() override { free_figure(&figure); }
    // Looks up the entry with find_layer_index and returns its flags, or -1 when no entry has that
    // id, so a missing layer is told apart from a layer whose flags are 0.
    int flags_of(int id) {
        int index = -1;
        if (!find_layer_index(figure->layer_count, figure->layers, id, &index)) return -1;
        return figure->layers[index].flags;
    }
    Figure *figure = nullptr;
};

TEST_F(LayersTest, SetFlagsKeepsTheActiveBit) {
    // The first call for an id adds the layer to the table, which is why two calls on ids 10 and
    // 20 leave layer_count at 2.
    ASSERT_EQ(1, set_layer_flags(10, figure, LAYER_ACTIVE | LAYER_DRAWABLE));
    ASSERT_EQ(1, set_layer_flags(20, figure, LAYER_PICKABLE));
    EXPECT_EQ(2, figure->layer_count);
    // Marking the draw order valid by hand lets the check after the next call show that a flag
    // change drops it.
    figure->draw_order.valid = 1;
    // Flags 6 on the active layer leave it active.
    ASSERT_EQ(1, set_layer_flags(10, figure, LAYER_PICKABLE | LAYER_DRAWABLE));
    EXPECT_EQ(LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE, flags_of(10));
    EXPECT_EQ(0, figure->draw_order.valid);
    // Flags 1 on an inactive layer make it active too, without clearing the other.
    ASSERT_EQ(1, set_layer_flags(20, figure, LAYER_ACTIVE));
    EXPECT_EQ(LAYER_ACTIVE, flags_of(20));
    EXPECT_EQ(LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE, flags_of(10));
    // Both layers now carry the active bit; get_active_layer answers with the first of them in
    // table order, and 10 was added before 20.
    int active = 0;
    EXPECT_EQ(1, get_active_layer(figure, &active));
    EXPECT_EQ(10, active);  // the first active entry in table order
    // A null figure is refused with 0, whatever the id and flags.
    EXPECT_EQ(0, set_layer_flags(1, nullptr, 0));
}

TEST_F(LayersTest, ActivateKeepsOneActiveLayer) {
    int active = -1;
    // With an empty table get_active_layer fails but still writes 0 over the -1 it was given.
    EXPECT_EQ(0, get_active_layer(figure, &active));
    EXPECT_EQ(0, active);
    set_layer_flags(1, figure, LAYER_DRAWABLE);
    set_layer_flags(2, figure, LAYER_DRAWABLE);
    int changed = -1;
    // activate_layer moves the active bit to the named layer and takes it from the one that held
    // it, reporting through changed whether anything moved.
    ASSERT_EQ(1, activate_layer(figure, 2, &changed));
    EXPECT_EQ(1, changed);
    ASSERT_EQ(1, activate_layer(figure, 1, &changed));
    EXPECT_EQ(1, changed);
    EXPECT_EQ(LAYER_DRAWABLE, flags_of(2));
    EXPECT_EQ(LAYER_ACTIVE | LAYER_DRAWABLE, flags_of(1));
    ASSERT_EQ(1, activate_layer(figure, 1, &changed));
    EXPECT_EQ(0, changed);  // already the active layer
    // The draw order is marked valid again so the refused call below can show that it drops it all
    // the same.
    figure->draw_order.valid = 1;
    // An unknown id fails with changed 0, yet the draw order is still dropped and layer 1 keeps
    // the active bit.
    EXPECT_EQ(0, activate_layer(figure, 99, &changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(0, figure->draw_order.valid);
    EXPECT_EQ(LAYER_ACTIVE | LAYER_DRAWABLE, flags_of(1));
    EXPECT_EQ(0, activate_layer(nullptr, 1, &changed));
}

// Layer 1 is drawable only, layer 2 pickable only and layer 3 has no flags; an object counts as on
// a drawable or pickable layer when any id it lists names a layer with that flag.
TEST_F(LayersTest, ObjectLiesOnListedLayersOnly) {
    set_layer_flags(1, figure, LAYER_DRAWABLE);
    set_layer_flags(2, figure, LAYER_PICKABLE);
    set_layer_flags(3, figure, 0);
    int ids[2] = {3, 2};
    FigureObject object = {};
    struct Case {
        const char *name;
        int count;
        int *ids;
        int drawable, pickable;
    } cases[] = {
        {"no layer", 0, nullptr, 0, 0},
        {"hidden and pickable layers", 2, ids, 0, 1},
        {"hidden layer only", 1, ids, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        object.layer_count = c.count;
        object.layer_ids = c.ids;
        EXPECT_EQ(c.drawable, is_object_in_drawable_layer(figure, &object));
        EXPECT_EQ(c.pickable, is_object_in_pickable_layer(figure, &object));
    }
    // A single id naming layer 1, the drawable one.
    int on_first = 1;
    object.layer_count = 1;
    object.layer_ids = &on_first;
    EXPECT_EQ(1, is_object_in_drawable_layer(figure, &object));
    // A null figure or a null object both answer 0.
    EXPECT_EQ(0, is_object_in_drawable_layer(nullptr, &object));
    EXPECT_EQ(0, is_object_in_pickable_layer(figure, nullptr));
}

// An object moved to another layer with what is built on it is drawn and
// picked in that layer's row from then on, not in the row it left.
TEST_F(LayersTest, MovingObjectsToALayerRefreshesTheDrawOrder) {
    // Both layers are drawable and pickable, so each gets a row in the draw order.
    set_layer_flags(1, figure, LAYER_DRAWABLE | LAYER_PICKABLE);
    set_layer_flags(2, figure, LAYER_DRAWABLE | LAYER_PICKABLE);
    FigureObject *a = create_free_point(figure->objects, 0, 0);
    FigureObject *b = create_free_point(figure->objects, 1, 0);
    FigureObject *segment = create_segment(figure->objects, a, b);
    FigureObject *objects[] = {a, b, segment};
    for (FigureObject *object : objects) {
        // The runtime record is set up before the object is put on layer 1.
        ASSERT_EQ(1, init_object_runtime(object, figure));
        ASSERT_EQ(1, add_object_layer(object, 1));
    }
    // The order starts zeroed; get_layer_draw_order fills one row and count per layer in table
    // order, so index 0 is layer 1 and index 1 is layer 2.
    LayerDrawOrder order = {};
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));
    EXPECT_EQ(3, order.counts[0]);
    EXPECT_EQ(0, order.counts[1]);
    // set_dependants_layer takes a and the segment built on it to layer 2; b is not built on a and
    // stays on layer 1.
    ASSERT_EQ(1, set_dependants_layer(2, a, figure));
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));
    EXPECT_EQ(1, order.counts[0]) << "b stays on the first layer";
    ASSERT_EQ(2, order.counts[1]);
    // Within a row the objects keep their list order: a before the segment.
    EXPECT_EQ(a, order.rows[1][0]);
    EXPECT_EQ(segment, order.rows[1][1]);
    // The rows built by get_layer_draw_order are released here.
    release_layer_draw_order(&order);
}

// With id 7 listed twice the first entry, index 1, is returned; on no match the call returns 0 and
// sets index to 0, and an empty table with null entries is refused too.
TEST(FindLayerIndex, FirstMatchOrZero) {
    LayerEntry entries[3] = {{4, 0}, {7, 0}, {7, 1}};
    int index = -1;
    EXPECT_EQ(1, find_layer_index(3, entries, 7, &index));
    EXPECT_EQ(1, index);
    EXPECT_EQ(0, find_layer_index(3, entries, 5, &index));
    EXPECT_EQ(0, index);
    EXPECT_EQ(0, find_layer_index(0, nullptr, 4, &index));
}

}  // namespace

// The tokens of the containers on a layer go to another layer with all that
// depends on them, one walk over the list for all containers: the layers come
// out as with a walk per container, each moving its own tokens.
namespace {

// The figure together with every object made for it, in creation order, so two figures built the
// same way compare object by object.
struct TokenFigure {
    Figure *figure;
    std::vector<FigureObject *> made;
};

// Builds the same figure on every call: six containers, containers 0 and 3 on layer 1 and the rest
// on layer 2, then 30 points with odd i on layer 1, even i on layer 2.
TokenFigure make_token_figure() {
    TokenFigure out = {create_figure(), {}};
    ObjectList *list = out.figure->objects;
    std::vector<FigureObject *> containers;
    for (int c = 0; c < 6; ++c) {
        FigureObject *container = create_container(list);
        init_object_runtime(container, out.figure);
        add_object_layer(container, c % 3 == 0 ? 1 : 2);
        containers.push_back(container);
        out.made.push_back(container);
    }
    FigureObject *previous = nullptr;
    for (int i = 0; i < 30; ++i) {
        FigureObject *point = create_free_point(list, i, 0);
        init_object_runtime(point, out.figure);
        add_object_layer(point, i % 2 ? 1 : 2);
        out.made.push_back(point);
        // A point with i % 4 == 3 joins no container; the others join container i % 6, e.g. i = 6
        // joins container 0 on layer 1 and i = 7 joins container 1 on layer 2.
        if (i % 4 != 3) add_container_member(containers[i % 6], point);
        // Segments join tokens of differing containers, and some tokens to
        // points of no container.
        if (previous) {
            // Each point after the first is joined to the one before by a segment, always put on
            // layer 2.
            FigureObject *segment = create_segment(list, previous, point);
            init_object_runtime(segment, out.figure);
            add_object_layer(segment, 2);
            out.made.push_back(segment);
        }
        previous = point;
    }
    return out;
}

// Copies each object's layer id list, in the order the objects were made, so two builds compare
// with one vector equality.
std::vector<std::vector<int>> layers_of(const std::vector<FigureObject *> &made) {
    std::vector<std::vector<int>> out;
    for (FigureObject *object : made)
        out.emplace_back(object->layer_ids, object->layer_ids + object->layer_count);
    return out;
}

TEST(ContainerTokens, MoveToLayerAsAWalkPerContainer) {
    TokenFigure fast = make_token_figure();
    TokenFigure slow = make_token_figure();
    // One call moves the tokens of every container on layer 1 to layer 3.
    ASSERT_EQ(1, move_container_tokens_to_layer(fast.figure, 1, 3));
    // The reference result: for each container on layer 1, every object it owns is moved with its
    // dependants by set_dependants_layer, one walk of the list per container.
    for (FigureObject *container : slow.made) {
        if (!is_container_object(container) || !is_object_in_layer(container, 1)) continue;
        for (FigureObject *token = slow.figure->objects->first; token; token = token->next)
            if (token->owner_container == container) set_dependants_layer(3, token, slow.figure);
    }
    const auto moved = layers_of(fast.made);
    EXPECT_EQ(layers_of(slow.made), moved);
    // A third, untouched build shows the move changed some layer list, so the equality above does
    // not come from nothing having moved.
    TokenFigure before = make_token_figure();
    EXPECT_NE(layers_of(before.made), moved) << "some token moved";
    free_figure(&before.figure);
    free_figure(&fast.figure);
    free_figure(&slow.figure);
}

}  // namespace
