// Bringing the selection to the front or back of the drawing order, and
// aligning and distributing it by bounding boxes.
#include "core/model/selection_arrangement.h"

#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"
#include "core/geometry/container_boxes.h"
#include "core/geometry/groups.h"
#include "core/geometry/model3_objects.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/containers.h"
#include "core/objects/media_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/sliders.h"
#include "core/objects/glued_texts.h"
#include "core/objects/text_zones.h"
#include "core/objects/text_payloads.h"
#include "core/geometry/family_payloads.h"
#include "support/played_kinds.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Free points keep their position at the start of their payload.
Point2D *free_point_coords(FigureObject *object) {
    return object && object->kind == KIND_POINT_FREE ? static_cast<Point2D *>(get_object_payload(object)) : nullptr;
}

int g_moved_notices = 0;
int g_state_notices = 0;
int on_moved(Figure *) { return ++g_moved_notices; }
int on_states(Figure *) { return ++g_state_notices; }

// A list in, the list a filter leaves. Each case runs with memory to spare
// and with none at all (a filter then works without its index).
struct ListCase {
    const char *name;
    std::vector<FigureObject *> in, out;
};

template <typename Filter>
void expect_filtered(const std::vector<ListCase> &cases, Filter filter) {
    for (int failing = 0; failing < 2; ++failing) {
        for (const ListCase &k : cases) {
            SCOPED_TRACE(std::string(k.name) + (failing ? " (no memory)" : ""));
            int count = (int)k.in.size();
            FigureObject **array = nullptr;
            if (count > 0) {
                array = static_cast<FigureObject **>(alloc_zeroed_block(sizeof(FigureObject *) * (size_t)count));
                for (int i = 0; i < count; ++i) array[i] = k.in[i];
            }
            if (failing) set_allocation_failure_countdown(0);
            const int filtered = filter(&count, &array);
            set_allocation_failure_countdown(-1);
            ASSERT_EQ(1, filtered);
            EXPECT_EQ(k.out, std::vector<FigureObject *>(array, array + count));
            release_block(array);
        }
    }
}

class ArrangementTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayedKinds stand_ins = {};
        stand_ins.point_coords = free_point_coords;
        play_kinds(&stand_ins);
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        FigureNotifyCallbacks notices = {};
        notices.objects_moved = on_moved;
        notices.states_changed = on_states;
        set_figure_notify_callbacks(&notices, figure);
        g_moved_notices = g_state_notices = 0;
        ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE));
    }
    void TearDown() override {
        free_figure(&figure);
        play_kinds(nullptr);
    }
    // The object joins the figure, on layer 1.
    FigureObject *adopt(FigureObject *object) {
        EXPECT_NE(nullptr, object);
        if (!object) return nullptr;
        init_object_runtime(object, figure);
        int *ids = static_cast<int *>(alloc_zeroed_block(sizeof(int)));
        ids[0] = 1;
        object->layer_ids = ids;
        object->layer_count = 1;
        return object;
    }
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}) {
        return adopt(create_figure_object(figure->objects, kind, sizeof(FigureObject) + 512, (int)parents.size(),
                                          parents.empty() ? nullptr : parents.data()));
    }
    FigureObject *point(double x, double y) {
        FigureObject *p = make(KIND_POINT_FREE);
        *free_point_coords(p) = Point2D{x, y};
        return p;
    }
    Point2D at(FigureObject *p) { return *free_point_coords(p); }
    void select(std::vector<FigureObject *> objects) {
        for (FigureObject *o : objects) set_object_selected(figure, o, 1);
    }
    std::vector<FigureObject *> list_order() {
        std::vector<FigureObject *> out;
        for (FigureObject *o = figure->objects->first; o; o = o->next) out.push_back(o);
        return out;
    }
    Figure *figure = nullptr;
};

TEST_F(ArrangementTest, BringToFrontMovesTheSegmentWithItsPoints) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(1, 0);
    FigureObject *first = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *p = point(0, 1);
    FigureObject *q = point(1, 1);
    FigureObject *second = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {p, q});
    select({first, a});  // the point goes with its segment anyway

    ArrangeOperation dry = {0, 0};
    ASSERT_EQ(1, reorder_selected_objects(figure, REORDER_TO_FRONT, &dry));
    EXPECT_EQ(1, dry.would_change);
    EXPECT_EQ((std::vector<FigureObject *>{a, b, first, p, q, second}), list_order());

    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, reorder_selected_objects(figure, REORDER_TO_FRONT, &run));
    EXPECT_EQ(1, run.would_change);
    EXPECT_EQ((std::vector<FigureObject *>{p, q, second, a, b, first}), list_order());
    EXPECT_EQ(0, figure->draw_order.valid);
    EXPECT_EQ(1, g_state_notices);

    // Now last of its layer: nothing more to gain.
    dry = {0, 1};
    ASSERT_EQ(1, reorder_selected_objects(figure, REORDER_TO_FRONT, &dry));
    EXPECT_EQ(0, dry.would_change);
}

TEST_F(ArrangementTest, SendToBackKeepsTheBlockInParentObjectChildOrder) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(1, 0);
    FigureObject *first = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *p = point(0, 1);
    FigureObject *q = point(1, 1);
    FigureObject *second = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {p, q});
    FigureObject *length = make(KIND_NUMBER_BUILT, {second});
    select({second});

    ArrangeOperation dry = {0, 0};
    ASSERT_EQ(1, reorder_selected_objects(figure, REORDER_TO_BACK, &dry));
    EXPECT_EQ(1, dry.would_change);
    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, reorder_selected_objects(figure, REORDER_TO_BACK, &run));
    EXPECT_EQ((std::vector<FigureObject *>{p, q, second, length, a, b, first}), list_order());
    EXPECT_EQ(1, run.would_change);

    // At the head, the back has nothing more to give.
    dry = {0, 0};
    ASSERT_EQ(1, reorder_selected_objects(figure, REORDER_TO_BACK, &dry));
    EXPECT_EQ(0, dry.would_change);
}

// Bring to front and send to back change the list; the draw order keeps a
// container's token above the container whatever the list says, so the
// token goes with its container and is never sent under it.
TEST_F(ArrangementTest, ReorderingKeepsTokensAboveTheirContainer) {
    FigureObject *token = point(0, 0);
    FigureObject *box = create_container(figure->objects);
    ASSERT_NE(nullptr, box);
    init_object_runtime(box, figure);
    box->layer_ids = static_cast<int *>(alloc_zeroed_block(sizeof(int)));
    box->layer_ids[0] = 1;
    box->layer_count = 1;
    FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS);
    ASSERT_EQ(1, add_container_member(box, token));
    auto drawn = [&] {
        LayerDrawOrder order = {};
        std::string out;
        EXPECT_EQ(1, get_layer_draw_order(figure, &order));
        for (int j = 0; order.counts && j < order.counts[0]; ++j)
            out += order.rows[0][j] == token ? "t" : order.rows[0][j] == box ? "C" : "P";
        release_layer_draw_order(&order);
        return out;
    };
    EXPECT_EQ("CtP", drawn()) << "as read back: the token before its container in the list";
    struct Step {
        const char *name;
        FigureObject *selected;
        int mode;
        const char *expected;
    } steps[] = {
        {"the polygon to the back", polygon, REORDER_TO_BACK, "PCt"},
        {"the polygon to the front", polygon, REORDER_TO_FRONT, "CtP"},
        {"the container to the front, its token with it", box, REORDER_TO_FRONT, "PCt"},
        {"the container to the back, its token with it", box, REORDER_TO_BACK, "CtP"},
        {"the token to the back: still on its container", token, REORDER_TO_BACK, "CtP"},
        // A file lists a token before its container, so a token above what
        // lies above its container would reopen just above the container.
        {"the token to the front: it stays on its container", token, REORDER_TO_FRONT, "CtP"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        for (FigureObject *o : {token, box, polygon}) set_object_selected(figure, o, 0);
        select({step.selected});
        ArrangeOperation run = {1, 0};
        ASSERT_EQ(1, reorder_selected_objects(figure, step.mode, &run));
        EXPECT_EQ(step.expected, drawn());
    }
}

int forget_object(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

// Bringing a block to the front past another object built on one of its
// points: the shared point stays before that object, where a saved file puts
// it, and values, drawing order and deletion follow the graph.
TEST_F(ArrangementTest, SharedPointMovedPastAnotherOfItsDependants) {
    play_kinds(nullptr);
    auto placed = [&](FigureObject *object) {
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure);
        add_object_layer(object, 1);
        return object;
    };
    FigureObject *a = placed(create_free_point(figure->objects, 0, 0));
    FigureObject *b = placed(create_free_point(figure->objects, 1, 0));
    FigureObject *first = placed(create_segment(figure->objects, a, b));
    FigureObject *c = placed(create_free_point(figure->objects, 0, 1));
    FigureObject *second = placed(create_segment(figure->objects, a, c));
    select({first});
    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, reorder_selected_objects(figure, REORDER_TO_FRONT, &run));
    // The shared point goes back before the other segment, which the file
    // writes after it; the moved segment stays in front.
    ASSERT_EQ((std::vector<FigureObject *>{c, a, second, b, first}), list_order());

    Point2D to = {2, 3};
    ASSERT_EQ(1, change_point_position(a, &to));
    Point2D p = {0, 0}, q = {0, 0};
    ASSERT_EQ(1, query_line_points(second, &p, &q));
    EXPECT_EQ(2.0, p.x);
    EXPECT_EQ(3.0, p.y);
    LayerDrawOrder order = {};
    ASSERT_EQ(1, get_layer_draw_order(figure, &order));
    EXPECT_EQ(5, order.counts[0]);
    release_layer_draw_order(&order);

    ASSERT_EQ(1, delete_object_cascade(figure->objects, &a, forget_object, figure));
    EXPECT_EQ((std::vector<FigureObject *>{c, b}), list_order());
}

// A token is drawn just above its container and the tokens before it, so
// alone it can only pass the container's other tokens: the menu offers a
// move exactly when the move changes the drawing. A picture attached to a
// token goes with it, wherever the picture stands.
TEST_F(ArrangementTest, TokensAreOfferedOnlyTheMovesTheirContainerAllows) {
    FigureObject *first = point(0, 0);
    FigureObject *second = point(1, 0);
    FigureObject *box = make(KIND_CONTAINER);
    FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS);
    ASSERT_EQ(1, add_container_member(box, first));
    ASSERT_EQ(1, add_container_member(box, second));
    auto drawn = [&] {
        LayerDrawOrder order = {};
        std::string out;
        EXPECT_EQ(1, get_layer_draw_order(figure, &order));
        for (int j = 0; order.counts && j < order.counts[0]; ++j) {
            FigureObject *o = order.rows[0][j];
            out += o == first ? "1" : o == second ? "2" : o == box ? "C" : o == polygon ? "P" : "m";
        }
        release_layer_draw_order(&order);
        return out;
    };
    ASSERT_EQ("C12P", drawn());
    struct Step {
        const char *name;
        FigureObject *selected;
        int mode;
        int offered;
        const char *expected;
    } steps[] = {
        {"the first token to the back: it is on its container already", first, REORDER_TO_BACK, 0, "C12P"},
        {"the last token to the front: it cannot leave its container", second, REORDER_TO_FRONT, 0, "C12P"},
        {"the last token to the back, under the first", second, REORDER_TO_BACK, 1, "C21P"},
        {"the bottom token to the back again", second, REORDER_TO_BACK, 0, "C21P"},
        {"the bottom token to the front, over the other", second, REORDER_TO_FRONT, 1, "C12P"},
        {"a container to the front takes its tokens", box, REORDER_TO_FRONT, 1, "PC12"},
        {"the container to the back again", box, REORDER_TO_BACK, 1, "C12P"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        for (FigureObject *o : {first, second, box, polygon}) set_object_selected(figure, o, 0);
        select({step.selected});
        ArrangeOperation dry = {0, 0};
        ASSERT_EQ(1, reorder_selected_objects(figure, step.mode, &dry));
        EXPECT_EQ(step.offered, dry.would_change);
        ArrangeOperation run = {1, 0};
        ASSERT_EQ(1, reorder_selected_objects(figure, step.mode, &run));
        EXPECT_EQ(step.expected, drawn());
    }
    // A picture attached to the bottom token, last in the list, is drawn on
    // top: sending the token to the back brings the picture down with it.
    make(KIND_MEDIA_ATTACHED, {first});
    ASSERT_EQ("C12Pm", drawn());
    for (FigureObject *o : {first, second, box, polygon}) set_object_selected(figure, o, 0);
    select({first});
    ArrangeOperation dry = {0, 0};
    ASSERT_EQ(1, reorder_selected_objects(figure, REORDER_TO_BACK, &dry));
    EXPECT_EQ(1, dry.would_change);
    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, reorder_selected_objects(figure, REORDER_TO_BACK, &run));
    EXPECT_EQ("C1m2P", drawn());
}

// Each move is offered only within its draw class, and whatever moves, the
// classes keep their order: groups, then figures and pictures, then texts
// and activity objects.
TEST_F(ArrangementTest, MovesStayWithinTheDrawClasses) {
    FigureObject *group = make(KIND_GROUP);
    FigureObject *lone = point(0, 0);
    FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS);
    FigureObject *picture = make(KIND_MEDIA_FREE);
    FigureObject *text = make(KIND_TEXT_FREE);
    FigureObject *button = make(KIND_BUTTON_TEXT);
    FigureObject *slider = make(KIND_SLIDER);
    FigureObject *question = make(KIND_MCQ);
    const std::vector<FigureObject *> all = {group, lone, polygon, picture, text, button, slider, question};
    struct Step {
        const char *name;
        FigureObject *selected;
        int mode;
        int offered;
    } steps[] = {
        {"a group alone in its class", group, REORDER_TO_FRONT, 0},
        {"a point over a polygon", lone, REORDER_TO_FRONT, 1},
        {"a picture under the point and the polygon", picture, REORDER_TO_BACK, 1},
        {"a text under the picture: texts stay above", text, REORDER_TO_BACK, 0},
        {"a text over the activity objects", text, REORDER_TO_FRONT, 1},
        {"a question under the button", question, REORDER_TO_BACK, 1},
        {"the picture, now at the back of its class", picture, REORDER_TO_BACK, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        for (FigureObject *o : all) set_object_selected(figure, o, 0);
        select({step.selected});
        ArrangeOperation dry = {0, 0};
        ASSERT_EQ(1, reorder_selected_objects(figure, step.mode, &dry));
        EXPECT_EQ(step.offered, dry.would_change);
        ArrangeOperation run = {1, 0};
        ASSERT_EQ(1, reorder_selected_objects(figure, step.mode, &run));
        LayerDrawOrder order = {};
        ASSERT_EQ(1, get_layer_draw_order(figure, &order));
        ASSERT_EQ(8, order.counts[0]);
        for (int j = 1; j < order.counts[0]; ++j)
            EXPECT_LE(get_draw_class(order.rows[0][j - 1]), get_draw_class(order.rows[0][j]));
        // Moved to an end of its class, unless nothing was offered.
        int at = 0;
        while (order.rows[0][at] != step.selected) ++at;
        const int beside = step.mode == REORDER_TO_FRONT ? at + 1 : at - 1;
        if (step.offered && beside >= 0 && beside < 8) {
            EXPECT_NE(get_draw_class(step.selected), get_draw_class(order.rows[0][beside]));
        }
        release_layer_draw_order(&order);
    }
}

TEST_F(ArrangementTest, NeighbourOfAnotherDrawClassMeansNoChange) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(1, 0);
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    make(KIND_TEXT_FREE);  // drawn above every segment anyway
    select({segment});
    ArrangeOperation dry = {0, 1};
    ASSERT_EQ(1, reorder_selected_objects(figure, REORDER_TO_FRONT, &dry));
    EXPECT_EQ(0, dry.would_change);
}

TEST_F(ArrangementTest, WhatCanBeReordered) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(1, 0);
    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {a, b});
    FigureObject *on_line = make(KIND_POINT_ON, {line});
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    EXPECT_EQ(1, is_reorderable_object(segment));
    EXPECT_EQ(0, is_reorderable_object(on_line));  // its parent is not a free point
    EXPECT_EQ(1, is_reorderable_object(line));     // a child without children of its own
    make(KIND_POINT_ON, {on_line});
    EXPECT_EQ(0, is_reorderable_object(line));     // now that child has a child
    EXPECT_EQ(0, is_reorderable_object(make(KIND_CALCULATOR)));
    EXPECT_EQ(0, is_reorderable_object(make(KIND_SPHERE_BY_POINT_AND_A_NUMBER, {a})));

    // Nothing reorderable selected: success with nothing done.
    select({on_line});
    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, reorder_selected_objects(figure, REORDER_TO_FRONT, &run));
    EXPECT_EQ(0, run.would_change);
    EXPECT_EQ(0, reorder_selected_objects(figure, 3, &run));
    EXPECT_EQ(0, reorder_selected_objects(nullptr, 1, &run));
}

// The filter keeps each reorderable object once and drops the parents of
// every one it keeps, wherever they stand, and what cannot be reordered;
// the same when memory runs out for its index (it then walks the array).
TEST_F(ArrangementTest, TheReorderFilterKeepsEachBlockOnce) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(1, 0);
    FigureObject *c = point(2, 0);
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {b, c});
    FigureObject *on_line = make(KIND_POINT_ON, {line});
    FigureObject *calculator = make(KIND_CALCULATOR);
    FigureObject *d = point(3, 3);  // nothing hangs on it
    expect_filtered({{"parents before and after", {a, segment, b}, {segment}},
                     {"an object twice", {segment, a, segment}, {segment}},
                     {"shared parent", {b, segment, line, c}, {segment, line}},
                     {"not reorderable", {calculator, a, on_line, d}, {d}},
                     {"a free point twice", {d, d}, {d}},
                     {"empty", {}, {}}},
                    filter_reorderable_objects);
}

// The alignment list moves each unit once: a shape of free points without
// its vertices, an image by its anchor point, a group for its members, and
// no token whose container moves; the same when memory runs out for its
// index (it then walks the array).
TEST_F(ArrangementTest, TheAlignListTakesEachUnitOnce) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(1, 0);
    FigureObject *c = point(0, 1);
    FigureObject *triangle = make(KIND_POLYGON_BY_N_POINTS, {a, b, c});
    FigureObject *anchor = point(5, 5);
    FigureObject *image = make(KIND_MEDIA_ATTACHED, {anchor});
    FigureObject *container = make(KIND_CONTAINER);
    FigureObject *token = point(7, 7);
    token->owner_container = container;
    FigureObject *group = make(KIND_GROUP);
    ASSERT_EQ(1, add_group_member(group, b));
    FigureObject *member = point(9, 9);
    ASSERT_EQ(1, add_group_member(group, member));
    expect_filtered({{"a shape and its vertices", {a, triangle, c}, {triangle}},
                     {"an image, its anchor and the image again", {image, anchor, image}, {anchor}},
                     {"a token with its container", {token, container}, {container}},
                     {"a token alone", {token}, {token}},
                     {"two members of one group", {member, b}, {group}}},
                    [&](int *count, FigureObject ***array) { return prepare_align_list(figure, count, array); });

    // A token goes with its container, and so with the group that holds the
    // container, whichever entry stands for it: on its own as well, it would
    // move twice.
    FigureObject *picture = make(KIND_MEDIA_ATTACHED, {token});
    FigureObject *boxes = make(KIND_GROUP);
    FigureObject *grouped_box = make(KIND_CONTAINER);
    ASSERT_EQ(1, add_group_member(boxes, grouped_box));
    FigureObject *grouped_token = point(8, 8);
    grouped_token->owner_container = grouped_box;
    FigureObject *grouped_picture = make(KIND_MEDIA_ATTACHED, {grouped_token});
    expect_filtered({{"a picture on a token, then its container", {picture, container}, {container}},
                     {"a container, then a picture on its token", {container, picture}, {container}},
                     {"a token, then the group of its container", {grouped_token, boxes}, {boxes}},
                     {"the group of a container, then its token", {boxes, grouped_token}, {boxes}},
                     {"a grouped container, then its token", {grouped_box, grouped_token}, {boxes}},
                     {"a picture on a token and the group of its container", {grouped_picture, boxes}, {boxes}},
                     {"a picture on a token alone", {picture}, {token}}},
                    [&](int *count, FigureObject ***array) { return prepare_align_list(figure, count, array); });
    token->owner_container = nullptr;
    grouped_token->owner_container = nullptr;

    // A group chosen itself takes the entries of the points its shapes
    // stand on, before it or after it: aligned on their own, they would
    // bend the shapes instead of moving the group.
    FigureObject *d = point(3, 0);
    FigureObject *e = point(4, 0);
    FigureObject *grouped = make(KIND_POLYGON_BY_N_POINTS, {d, e, point(3, 1)});
    FigureObject *holder = make(KIND_GROUP);
    ASSERT_EQ(1, add_group_member(holder, grouped));
    // A picture on a point of a unit goes with the unit, whichever comes
    // first: standing for its point, it would pull that corner away.
    FigureObject *on_vertex = make(KIND_MEDIA_ATTACHED, {a});
    FigureObject *on_grouped = make(KIND_MEDIA_ATTACHED, {e});
    expect_filtered({{"a shape and a picture on its vertex", {triangle, on_vertex}, {triangle}},
                     {"a picture on a vertex and its shape", {on_vertex, triangle}, {triangle}}},
                    [&](int *count, FigureObject ***array) { return prepare_align_list(figure, count, array); });
    for (const std::vector<FigureObject *> &in : {std::vector<FigureObject *>{d, holder},
                                                  std::vector<FigureObject *>{holder, e, d},
                                                  std::vector<FigureObject *>{holder, on_grouped},
                                                  std::vector<FigureObject *>{on_grouped, grouped}}) {
        int count = (int)in.size();
        FigureObject **array = static_cast<FigureObject **>(alloc_zeroed_block(sizeof(FigureObject *) * in.size()));
        for (int i = 0; i < count; ++i) array[i] = in[i];
        ASSERT_EQ(1, prepare_align_list(figure, &count, &array));
        EXPECT_EQ(std::vector<FigureObject *>{holder}, std::vector<FigureObject *>(array, array + count));
        release_block(array);
    }
}

// Three points P(1,1), Q(3,2), R(2,5): where each mode puts them.
TEST_F(ArrangementTest, AlignModesByBoundingBoxes) {
    struct Case { int mode; Point2D p, q, r; } cases[] = {
        {ALIGN_TOP, {1, 5}, {3, 5}, {2, 5}},
        {ALIGN_BOTTOM, {1, 1}, {3, 1}, {2, 1}},
        {ALIGN_LEFT, {1, 1}, {1, 2}, {1, 5}},
        {ALIGN_RIGHT, {3, 1}, {3, 2}, {3, 5}},
        {ALIGN_HORIZONTAL_CENTRES, {2, 1}, {2, 2}, {2, 5}},
        {ALIGN_VERTICAL_CENTRES, {1, 3}, {3, 3}, {2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        FigureObject *p = point(1, 1);
        FigureObject *q = point(3, 2);
        FigureObject *r = point(2, 5);
        select({p, q, r});
        ArrangeOperation dry = {0, 0};
        ASSERT_EQ(1, align_selected_objects(figure, c.mode, &dry));
        EXPECT_EQ(1, dry.would_change);
        EXPECT_EQ(1.0, at(p).x);  // a dry run moves nothing
        ArrangeOperation run = {1, 0};
        ASSERT_EQ(1, align_selected_objects(figure, c.mode, &run));
        EXPECT_EQ(1, run.would_change);
        EXPECT_DOUBLE_EQ(c.p.x, at(p).x);
        EXPECT_DOUBLE_EQ(c.p.y, at(p).y);
        EXPECT_DOUBLE_EQ(c.q.x, at(q).x);
        EXPECT_DOUBLE_EQ(c.q.y, at(q).y);
        EXPECT_DOUBLE_EQ(c.r.x, at(r).x);
        EXPECT_DOUBLE_EQ(c.r.y, at(r).y);
        // Aligned once, the second time changes nothing.
        dry = {0, 1};
        ASSERT_EQ(1, align_selected_objects(figure, c.mode, &dry));
        EXPECT_EQ(0, dry.would_change);
        clear_figure(figure);
    }
}

// Objects nearer to their places than an alignment counts as a change: the
// dry run refuses, and the command run anyway leaves them where they are.
TEST_F(ArrangementTest, OffsetsTooSmallToCountMoveNothing) {
    const std::vector<Point2D> close = {{1, 1}, {1.00005, 1.00005}, {1.00003, 0.99996}};
    const std::vector<Point2D> spaced = {{0, 0}, {1.00005, 0.99995}, {2, 2}};
    for (int mode = ALIGN_TOP; mode <= DISTRIBUTE_VERTICALLY; ++mode) {
        SCOPED_TRACE(mode);
        const std::vector<Point2D> &places = mode < DISTRIBUTE_HORIZONTALLY ? close : spaced;
        std::vector<FigureObject *> points;
        for (const Point2D &place : places) points.push_back(point(place.x, place.y));
        select(points);
        ArrangeOperation dry = {0, 0};
        ASSERT_EQ(1, align_selected_objects(figure, mode, &dry));
        ASSERT_EQ(0, dry.would_change);
        ArrangeOperation run = {1, 0};
        ASSERT_EQ(1, align_selected_objects(figure, mode, &run));
        EXPECT_EQ(0, run.would_change);
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].x, at(points[i]).x) << i;
            EXPECT_EQ(places[i].y, at(points[i]).y) << i;
        }
        clear_figure(figure);
    }
}

TEST_F(ArrangementTest, DistributeSpacesTheMiddleObjectsEvenly) {
    // Selected in an order unrelated to their positions.
    FigureObject *c = point(2.9, 0);
    FigureObject *a = point(0, 7);
    FigureObject *d = point(3, 1);
    FigureObject *b = point(0.5, 2);
    select({a, b, c, d});
    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, align_selected_objects(figure, DISTRIBUTE_HORIZONTALLY, &run));
    EXPECT_EQ(1, run.would_change);
    EXPECT_DOUBLE_EQ(0.0, at(a).x);
    EXPECT_DOUBLE_EQ(1.0, at(b).x);
    EXPECT_DOUBLE_EQ(2.0, at(c).x);
    EXPECT_DOUBLE_EQ(3.0, at(d).x);
    EXPECT_DOUBLE_EQ(2.0, at(b).y);  // only x moves
    EXPECT_EQ(1, g_moved_notices);

    ASSERT_EQ(1, align_selected_objects(figure, DISTRIBUTE_VERTICALLY, &run));
    // Sorted by y: c(0), d(1), b(2), a(7): steps of 7/3.
    EXPECT_DOUBLE_EQ(0.0, at(c).y);
    EXPECT_DOUBLE_EQ(7.0 / 3.0, at(d).y);
    EXPECT_DOUBLE_EQ(14.0 / 3.0, at(b).y);
    EXPECT_DOUBLE_EQ(7.0, at(a).y);
}

// The positions come from the point objects themselves, not from anything a
// test installs.
TEST_F(ArrangementTest, FreePointsAndTheirShapesAlignWithoutStandIns) {
    play_kinds(nullptr);
    FigureObject *p = point(1, 1);
    FigureObject *q = point(3, 2);
    FigureObject *centre = point(6, 0);
    FigureObject *rim = point(7, 0);
    FigureObject *circle = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {centre, rim});
    select({p, q, circle});
    ArrangeOperation dry = {0, 0};
    ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &dry));
    EXPECT_EQ(1, dry.would_change);
    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &run));
    EXPECT_EQ(1, run.would_change);
    EXPECT_DOUBLE_EQ(1.0, at(p).x);
    EXPECT_DOUBLE_EQ(1.0, at(q).x);
    EXPECT_DOUBLE_EQ(2.0, at(centre).x);  // the circle's left edge on x = 1
    EXPECT_DOUBLE_EQ(3.0, at(rim).x);
    EXPECT_EQ(1, g_moved_notices);
}

// A shape whose outline is not its own parents' positions still aligns by
// its outline and moves whole: a regular polygon on its centre and first
// vertex, and a group (which has no parents) by the outline of its
// polygons, whichever member or the group is selected, taking its texts
// and containers, tokens included, along. Each is put 5 to the right of a
// free point at x = -3.
TEST_F(ArrangementTest, RegularPolygonsAndGroupsAlignByTheirOutlines) {
    play_kinds(nullptr);
    auto triangle = [&](double x) {
        FigureObject *corners[] = {point(x, 0), point(x + 4, 0), point(x, 4)};
        return make(KIND_POLYGON_BY_N_POINTS, {corners[0], corners[1], corners[2]});
    };
    auto grouped = [&](std::vector<FigureObject *> members) {
        FigureObject *group = adopt(create_group(figure->objects));
        for (FigureObject *member : members) EXPECT_EQ(1, add_object_to_group(group, member));
        return group;
    };
    auto square = [&](double x) {  // centre (x + 1, 1), box x .. x + 2
        return adopt(create_regular_polygon(figure->objects, point(x + 1, 1), point(x + 2, 1), 4, 1));
    };
    struct Case {
        const char *name;
        // Builds the unit at x = 2 and gives the object to select, the
        // free points the unit moves through and the frames it takes along.
        std::function<FigureObject *(std::vector<FigureObject *> &, std::vector<FigureObject *> &)> build;
    } cases[] = {
        {"a regular square",
         [&](std::vector<FigureObject *> &points, std::vector<FigureObject *> &) {
             FigureObject *s = square(2);
             points = {s->parents[0], s->parents[1]};
             return s;
         }},
        {"a triangle in a group, selected itself",
         [&](std::vector<FigureObject *> &points, std::vector<FigureObject *> &) {
             FigureObject *t = triangle(2);
             grouped({t});
             points = {t->parents[0], t->parents[1], t->parents[2]};
             return t;
         }},
        {"a group of a triangle, a regular square, a text and a container, selected as the group",
         [&](std::vector<FigureObject *> &points, std::vector<FigureObject *> &frames) {
             FigureObject *t = triangle(4);
             FigureObject *s = square(2);
             FigureObject *note = adopt(create_free_text(figure->objects));
             EXPECT_EQ(1, store_text_box_size(note, 1, 0.5));
             const Point2D corner = {5, 1};
             EXPECT_EQ(1, change_text_position(note, &corner));
             FigureObject *box = adopt(create_container(figure->objects));
             EXPECT_EQ(1, change_container_size(box, 2, 2));
             EXPECT_EQ(1, change_container_position(box, &corner));
             FigureObject *token = point(6, 0);
             EXPECT_EQ(1, add_container_member(box, token));
             points = {t->parents[0], t->parents[1], t->parents[2], s->parents[0], s->parents[1], token};
             frames = {note, box};
             return grouped({t, s, note, box});
         }},
        // As a rubber band picks them: the token, chosen too, still goes
        // only with its container.
        {"a group of a triangle and a container, selected with the container's token",
         [&](std::vector<FigureObject *> &points, std::vector<FigureObject *> &frames) {
             FigureObject *t = triangle(2);
             FigureObject *box = adopt(create_container(figure->objects));
             EXPECT_EQ(1, change_container_size(box, 3, 3));
             const Point2D corner = {6, 3};
             EXPECT_EQ(1, change_container_position(box, &corner));
             FigureObject *token = point(7, 2);
             EXPECT_EQ(1, add_container_member(box, token));
             select({token});
             points = {t->parents[0], t->parents[1], t->parents[2], token};
             frames = {box};
             return grouped({t, box});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FigureObject *> points, frames;
        FigureObject *selected = c.build(points, frames);
        std::vector<Point2D> before;
        std::vector<Box2D> frames_before(frames.size());
        for (FigureObject *p : points) before.push_back(at(p));
        for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(1, get_object_bounding_box(frames[i], &frames_before[i]));
        FigureObject *fixed = point(-3, 9);
        select({selected, fixed});
        ArrangeOperation dry = {0, 0};
        ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &dry));
        EXPECT_EQ(1, dry.would_change);
        ArrangeOperation run = {1, 0};
        ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &run));
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_DOUBLE_EQ(before[i].x - 5, at(points[i]).x) << "point " << i;
            EXPECT_DOUBLE_EQ(before[i].y, at(points[i]).y) << "point " << i;
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            Box2D box;
            ASSERT_EQ(1, get_object_bounding_box(frames[i], &box));
            EXPECT_DOUBLE_EQ(frames_before[i].xmin - 5, box.xmin) << "frame " << i;
            EXPECT_DOUBLE_EQ(frames_before[i].ymin, box.ymin) << "frame " << i;
        }
        EXPECT_DOUBLE_EQ(-3.0, at(fixed).x);
        // In line now: nothing left to do.
        ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &dry));
        EXPECT_EQ(0, dry.would_change);
        clear_figure(figure);
    }
}

// Shapes that share a point move as one, by the offset of the box around
// them all: each by its own, the shared point went twice and bent them (a
// triangle with a circle centred on one of its corners lost its form). Each
// case is aligned with a free point at x = -10, left sides and then tops.
TEST_F(ArrangementTest, ShapesSharingAPointMoveAsOne) {
    play_kinds(nullptr);
    auto triangle = [&](FigureObject *a, FigureObject *b, FigureObject *c) {
        return make(KIND_POLYGON_BY_N_POINTS, {a, b, c});
    };
    struct Case {
        const char *name;
        // Builds the shapes, gives the objects to select and the points they stand on.
        std::function<std::vector<FigureObject *>(std::vector<FigureObject *> &)> build;
        double left;  // the left side of the box around them all
    } cases[] = {
        {"a triangle and a circle centred on its corner",
         [&](std::vector<FigureObject *> &points) {
             FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(0, 3), *d = point(1, 1);
             points = {a, b, c, d};
             FigureObject *circle = adopt(create_circle_by_center_and_point(figure->objects, a, d));
             return std::vector<FigureObject *>{triangle(a, b, c), circle};
         },
         -std::sqrt(2.0)},
        {"two triangles on one side",
         [&](std::vector<FigureObject *> &points) {
             FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(2, 3), *d = point(2, -5);
             points = {a, b, c, d};
             return std::vector<FigureObject *>{triangle(a, b, c), triangle(b, a, d)};
         },
         0.0},
        {"a group and a triangle on one of its corners, and a third triangle on that",
         [&](std::vector<FigureObject *> &points) {
             FigureObject *a = point(3, 0), *b = point(5, 0), *c = point(4, 2), *d = point(6, 2),
                          *e = point(8, 0), *f = point(7, -3);
             points = {a, b, c, d, e, f};
             FigureObject *group = adopt(create_group(figure->objects));
             EXPECT_EQ(1, add_object_to_group(group, triangle(a, b, c)));
             return std::vector<FigureObject *>{triangle(e, f, d), group, triangle(b, d, e)};
         },
         3.0},
        {"a corner of a rigid triangle and a triangle on another of its corners",
         [&](std::vector<FigureObject *> &points) {
             FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(2, 3), *d = point(6, 1), *e = point(5, -2);
             points = {a, b, c, d, e};
             triangle(a, b, c)->flags |= STATE_UNIFORM;
             return std::vector<FigureObject *>{a, triangle(b, d, e)};
         },
         0.0},
        {"corners of two rigid triangles sharing a third corner",
         [&](std::vector<FigureObject *> &points) {
             FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(2, 3), *d = point(6, 3);
             points = {a, b, c, d};
             triangle(a, b, c)->flags |= STATE_UNIFORM;
             triangle(b, d, c)->flags |= STATE_UNIFORM;
             return std::vector<FigureObject *>{a, d};
         },
         0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FigureObject *> points;
        const std::vector<FigureObject *> shapes = c.build(points);
        std::vector<Point2D> before;
        for (FigureObject *p : points) before.push_back(at(p));
        FigureObject *fixed = point(-10, 9);
        select(shapes);
        select({fixed});
        for (int mode : {ALIGN_LEFT, ALIGN_TOP}) {
            ArrangeOperation run = {1, 0};
            ASSERT_EQ(1, align_selected_objects(figure, mode, &run));
            EXPECT_EQ(1, run.would_change);
            ArrangeOperation dry = {0, 0};
            ASSERT_EQ(1, align_selected_objects(figure, mode, &dry));
            EXPECT_EQ(0, dry.would_change) << "in line now, mode " << mode;
        }
        // Every point went the same way, once: the box's left side on x = -10, its top on y = 9.
        ASSERT_EQ(-10.0, at(fixed).x);
        ASSERT_EQ(9.0, at(fixed).y);
        Box2D box;
        ASSERT_EQ(1, get_objects_bounding_box((int)shapes.size(), shapes.data(), &box));
        EXPECT_NEAR(-10.0, box.xmin, 1e-9);
        EXPECT_NEAR(9.0, box.ymax, 1e-9);
        const double dy = at(points[0]).y - before[0].y;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(before[i].x - 10 - c.left, at(points[i]).x, 1e-9) << "point " << i;
            EXPECT_NEAR(before[i].y + dy, at(points[i]).y, 1e-9) << "point " << i;
        }
        clear_figure(figure);
    }
}

// Objects that hold their own frame: sliders, containers and questions hang
// from their top-left corner, images and 3D models are centred on their
// position (2, 3); all are 4 x 2 but the question, which is as large as its
// layout. Each is aligned with a free point and moves through its setter.
TEST_F(ArrangementTest, WidgetsImagesAndModelsAlignByTheirFrames) {
    play_kinds(nullptr);
    enum { SLIDER, CONTAINER, QUESTION, IMAGE, MODEL };
    struct Case {
        int which;
        bool centred;   // else hanging from the top-left corner
    } cases[] = {
        {SLIDER, false}, {CONTAINER, false}, {QUESTION, false}, {IMAGE, true}, {MODEL, true},
    };
    const Point2D position = {2, 3};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.which);
        FigureObject *object = nullptr;
        switch (c.which) {
        case SLIDER:
            object = create_slider(figure->objects);
            ASSERT_EQ(1, change_slider_size(object, 4, 2));
            ASSERT_EQ(1, change_slider_position(object, &position));
            break;
        case CONTAINER:
            object = create_container(figure->objects);
            ASSERT_EQ(1, change_container_size(object, 4, 2));
            ASSERT_EQ(1, change_container_position(object, &position));
            break;
        case QUESTION:
            // Its size is its layout's.
            object = create_mcq(figure->objects);
            ASSERT_EQ(1, change_mcq_position(object, &position));
            break;
        case IMAGE:
            object = create_free_media(figure->objects);
            ASSERT_EQ(1, store_free_media_position(object, &position));
            get_media_object_data(object)->width = 4;
            get_media_object_data(object)->height = 2;
            break;
        case MODEL:
            object = create_free_model3(figure->objects);
            ASSERT_EQ(1, store_free_model3_position(object, &position));
            ASSERT_EQ(1, store_model3_size(object, 4, 2));
            break;
        }
        ASSERT_NE(nullptr, object);
        init_object_runtime(object, figure);
        int *ids = static_cast<int *>(alloc_zeroed_block(sizeof(int)));
        ids[0] = 1;
        object->layer_ids = ids;
        object->layer_count = 1;
        double w = 4, h = 2;
        if (c.which == QUESTION) {
            ASSERT_EQ(1, query_mcq_size(object, &w, &h));
            ASSERT_GT(w, 0.0);
        }
        const Box2D expected = c.centred ? Box2D{position.x - w / 2, position.y - h / 2, position.x + w / 2,
                                                 position.y + h / 2}
                                         : Box2D{position.x, position.y - h, position.x + w, position.y};
        Box2D box;
        ASSERT_EQ(1, get_object_bounding_box(object, &box));
        EXPECT_DOUBLE_EQ(expected.xmin, box.xmin);
        EXPECT_DOUBLE_EQ(expected.ymin, box.ymin);
        EXPECT_DOUBLE_EQ(expected.xmax, box.xmax);
        EXPECT_DOUBLE_EQ(expected.ymax, box.ymax);

        FigureObject *p = point(-3, 10);
        select({p, object});
        g_moved_notices = 0;
        for (int mode : {ALIGN_LEFT, ALIGN_TOP}) {
            ArrangeOperation dry = {0, 0};
            ASSERT_EQ(1, align_selected_objects(figure, mode, &dry));
            EXPECT_EQ(1, dry.would_change);
            ArrangeOperation run = {1, 0};
            ASSERT_EQ(1, align_selected_objects(figure, mode, &run));
        }
        // The box's left side on x = -3 and its top on y = 10; the point stays.
        ASSERT_EQ(1, get_object_bounding_box(object, &box));
        EXPECT_DOUBLE_EQ(-3.0, box.xmin);
        EXPECT_DOUBLE_EQ(10.0, box.ymax);
        EXPECT_DOUBLE_EQ(w, box.xmax - box.xmin);
        EXPECT_DOUBLE_EQ(-3.0, at(p).x);
        EXPECT_DOUBLE_EQ(10.0, at(p).y);
        EXPECT_EQ(2, g_moved_notices);
        clear_figure(figure);
    }
}

TEST_F(ArrangementTest, TwoObjectsAreNotDistributed) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(5, 3);
    select({a, b});
    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, align_selected_objects(figure, DISTRIBUTE_HORIZONTALLY, &run));
    EXPECT_EQ(0, run.would_change);
    EXPECT_EQ(0, g_moved_notices);
    EXPECT_EQ(5.0, at(b).x);
    EXPECT_EQ(0, align_selected_objects(figure, 9, &run));
}

TEST_F(ArrangementTest, PolygonOfFreePointsAlignsAsOneUnit) {
    FigureObject *v0 = point(2, 0);
    FigureObject *v1 = point(4, 0);
    FigureObject *v2 = point(3, 2);
    FigureObject *triangle = make(KIND_POLYGON_BY_N_POINTS, {v0, v1, v2});
    FigureObject *x = point(0, 5);
    select({v0, triangle, v1, x});
    Box2D box;
    ASSERT_EQ(1, get_object_bounding_box(triangle, &box));
    EXPECT_EQ(2.0, box.xmin);
    EXPECT_EQ(4.0, box.xmax);
    EXPECT_EQ(2.0, box.ymax);

    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &run));
    EXPECT_DOUBLE_EQ(0.0, at(v0).x);  // each vertex moved by -2, once
    EXPECT_DOUBLE_EQ(2.0, at(v1).x);
    EXPECT_DOUBLE_EQ(1.0, at(v2).x);
    EXPECT_DOUBLE_EQ(0.0, at(x).x);
}

TEST_F(ArrangementTest, PointOfAUniformBlockTakesItsBlockAlong) {
    FigureObject *v0 = point(2, 0);
    FigureObject *v1 = point(4, 0);
    FigureObject *v2 = point(3, 2);
    FigureObject *triangle = make(KIND_POLYGON_BY_N_POINTS, {v0, v1, v2});
    triangle->flags |= STATE_UNIFORM;
    FigureObject *x = point(0, 5);
    select({v0, v1, x});
    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &run));
    // v0 moves by -2 and its block with it; v1 is not aligned on its own.
    EXPECT_DOUBLE_EQ(0.0, at(v0).x);
    EXPECT_DOUBLE_EQ(2.0, at(v1).x);
    EXPECT_DOUBLE_EQ(1.0, at(v2).x);
    EXPECT_DOUBLE_EQ(0.0, at(x).x);
    // With v0 in line the block stays, v1 out of line or not: the menu
    // offers no alignment that would do nothing.
    ArrangeOperation dry = {0, 0};
    ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &dry));
    EXPECT_EQ(0, dry.would_change);
    ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &run));
    EXPECT_EQ(2.0, at(v1).x);
}

TEST_F(ArrangementTest, CircleOfFreePointsHasCentrePlusMinusRadius) {
    FigureObject *centre = point(1, 1);
    FigureObject *through = point(4, 5);
    FigureObject *circle = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {centre, through});
    Box2D box;
    ASSERT_EQ(1, get_object_bounding_box(circle, &box));
    EXPECT_DOUBLE_EQ(-4.0, box.xmin);
    EXPECT_DOUBLE_EQ(6.0, box.ymax);
    FigureObject *three = make(KIND_CIRCLE_BY_THREE_POINTS, {point(-1, 0), point(0, 1), point(1, 0)});
    ASSERT_EQ(1, get_object_bounding_box(three, &box));
    EXPECT_NEAR(-1.0, box.xmin, 1e-12);
    EXPECT_NEAR(1.0, box.ymax, 1e-12);

    // Moving the circle moves its two points.
    Point2D offset = {1, -1};
    int moved = 0;
    ASSERT_EQ(1, move_objects_by(figure, 1, &circle, &offset, &moved));
    EXPECT_EQ(1, moved);
    EXPECT_EQ(2.0, at(centre).x);
    EXPECT_EQ(4.0, at(through).y);
}

TEST_F(ArrangementTest, ObjectsWithoutABox) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(1, 0);
    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {a, b});
    FigureObject *other = make(KIND_LINE_BY_TWO_POINTS, {b, a});
    Box2D box = {1, 1, 1, 1};
    FigureObject *lines[] = {line, other};
    EXPECT_EQ(0, get_objects_bounding_box(2, lines, &box));
    EXPECT_EQ(0.0, box.xmax);
    select({line, other});
    ArrangeOperation run = {1, 0};
    EXPECT_EQ(0, align_selected_objects(figure, ALIGN_LEFT, &run));
    EXPECT_EQ(0, run.would_change);
}

TEST_F(ArrangementTest, ListTools) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(1, 0);
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    int count = 5;
    FigureObject **array = static_cast<FigureObject **>(alloc_zeroed_block(sizeof(FigureObject *) * 5));
    FigureObject *initial[] = {a, segment, b, segment, a};
    for (int i = 0; i < 5; ++i) array[i] = initial[i];
    clear_pointer_occurrences(count, array, segment, 1);
    clear_parent_occurrences(count, array, segment);
    ASSERT_EQ(1, compact_object_array(&count, &array));
    ASSERT_EQ(1, count);
    EXPECT_EQ(segment, array[0]);
    array[0] = nullptr;
    ASSERT_EQ(1, compact_object_array(&count, &array));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, array);
    EXPECT_EQ(1, has_only_free_vertices(segment));
    EXPECT_EQ(0, has_only_free_vertices(a));

    // Sorting drops what has no box; null entries sort first.
    PlacedObject placed[] = {{a, {2, 0, 2, 0}, 0}, {nullptr, {}, 1}, {b, {1, 0, 1, 0}, 2}};
    qsort(placed, 3, sizeof placed[0], compare_boxes_by_x);
    EXPECT_EQ(nullptr, placed[0].object);
    EXPECT_EQ(b, placed[1].object);
}

}  // namespace

// A label that follows its point has no frame of its own to line up: it is
// left out, and the others do not line up on it. A label that stands on its
// own lines up with the others and stays where it was put, even near the
// point it is glued to.
TEST_F(ArrangementTest, GluedTextsAlignOnlyWhenStandingFree) {
    play_kinds(nullptr);
    FigureObject *p = point(0, 0);
    FigureObject *q = point(5, 3);
    FigureObject *r = point(4, 1);
    FigureObject *carrier[] = {p, q};

    FigureObject *follows = create_glued_text(figure->objects, carrier, 1);
    ASSERT_NE(nullptr, follows);
    init_object_runtime(follows, figure);
    ASSERT_EQ(1, store_text_box_size(follows, 1, 0.5));
    const Point2D near = {0.5, 0.5};
    ASSERT_EQ(1, change_text_position(follows, &near));
    ASSERT_EQ(1, has_glued_text_offset(follows));
    Box2D box;
    EXPECT_EQ(0, get_object_bounding_box(follows, &box));

    select({follows, q});
    ArrangeOperation dry = {0, 0};
    ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &dry));
    EXPECT_EQ(0, dry.would_change) << "the label alone cannot be lined up with the point";
    select({r});
    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &run));
    EXPECT_DOUBLE_EQ(4.0, at(q).x);
    EXPECT_DOUBLE_EQ(4.0, at(r).x);
    Point2D position;
    ASSERT_EQ(1, query_text_position(follows, &position));
    EXPECT_DOUBLE_EQ(0.5, position.x);
    set_object_selected(figure, follows, 0);

    // Glued to two points it may stand free: put far off, it does.
    FigureObject *free_label = create_glued_text(figure->objects, carrier, 2);
    ASSERT_NE(nullptr, free_label);
    init_object_runtime(free_label, figure);
    ASSERT_EQ(1, store_text_box_size(free_label, 1, 0.5));
    const Point2D far = {6, 0.5};
    ASSERT_EQ(1, change_text_position(free_label, &far));
    ASSERT_EQ(0, has_glued_text_offset(free_label));
    const Point2D q_at = {1.5, 3};
    ASSERT_EQ(1, change_point_position(q, &q_at));
    select({free_label, q});
    set_object_selected(figure, r, 0);
    run = {1, 0};
    ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &run));
    ASSERT_EQ(1, query_text_position(free_label, &position));
    EXPECT_DOUBLE_EQ(1.5, position.x);
    EXPECT_DOUBLE_EQ(0.5, position.y);
    EXPECT_EQ(0, has_glued_text_offset(free_label)) << "still standing free";
    EXPECT_DOUBLE_EQ(1.5, at(q).x);
}

// Texts and buttons stand on the lower-left corner of their box: lined up
// with a point on the right and at the bottom, their right side and their
// lower side come onto it, and the point, further right and lower, stays.
TEST_F(ArrangementTest, TextsAndButtonsAlignByTheirBoxes) {
    play_kinds(nullptr);
    struct Case {
        const char *name;
        FigureObject *(*make)(ObjectList *);
    } cases[] = {
        {"free text", create_free_text},
        {"text zone", create_text_zone},
        {"text button", create_text_button},
        {"icon button", create_icon_button},
    };
    const Point2D position = {1, 2};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *object = c.make(figure->objects);
        ASSERT_NE(nullptr, object);
        init_object_runtime(object, figure);
        if (!get_button_data(object)) {
            ASSERT_EQ(1, store_text_box_size(object, 3, 0.5));
            ASSERT_EQ(1, change_text_position(object, &position));
        } else {
            ASSERT_EQ(1, change_button_size(object, 3, 0.5));
            ASSERT_EQ(1, change_button_position(object, &position));
        }
        Box2D box;
        ASSERT_EQ(1, get_object_bounding_box(object, &box));
        EXPECT_DOUBLE_EQ(1.0, box.xmin);
        EXPECT_DOUBLE_EQ(2.0, box.ymin);
        EXPECT_DOUBLE_EQ(4.0, box.xmax);
        EXPECT_DOUBLE_EQ(2.5, box.ymax);

        FigureObject *p = point(6, -1);
        select({object, p});
        for (int mode : {ALIGN_RIGHT, ALIGN_BOTTOM}) {
            ArrangeOperation run = {1, 0};
            ASSERT_EQ(1, align_selected_objects(figure, mode, &run));
            EXPECT_EQ(1, run.would_change);
        }
        ASSERT_EQ(1, get_object_bounding_box(object, &box));
        EXPECT_DOUBLE_EQ(6.0, box.xmax);
        EXPECT_DOUBLE_EQ(-1.0, box.ymin);
        EXPECT_DOUBLE_EQ(3.0, box.xmax - box.xmin);
        EXPECT_DOUBLE_EQ(6.0, at(p).x);
        EXPECT_DOUBLE_EQ(-1.0, at(p).y);
        clear_figure(figure);
    }
}

// Each container aligned takes the tokens it holds, and only those: boxes at
// x = 2 and x = 6 with two tokens each, a third box left out, aligned left
// with a free point at x = -3.
TEST_F(ArrangementTest, EachAlignedContainerTakesItsOwnTokens) {
    play_kinds(nullptr);
    struct Box {
        FigureObject *box;
        FigureObject *tokens[2];
    };
    auto make_box = [&](double x) {
        Box b;
        b.box = adopt(create_container(figure->objects));
        EXPECT_EQ(1, change_container_size(b.box, 3, 3));
        const Point2D corner = {x, 4};
        EXPECT_EQ(1, change_container_position(b.box, &corner));
        for (int i = 0; i < 2; ++i) {
            b.tokens[i] = point(x + 1 + i, 3);
            EXPECT_EQ(1, add_container_member(b.box, b.tokens[i]));
        }
        return b;
    };
    Box first = make_box(2), left_out = make_box(10), second = make_box(6);
    FigureObject *fixed = point(-3, 9);
    select({second.box, fixed, first.box});
    ArrangeOperation run = {1, 0};
    ASSERT_EQ(1, align_selected_objects(figure, ALIGN_LEFT, &run));
    struct Expected {
        const Box *box;
        double shift;
    } expected[] = {{&first, -5}, {&second, -9}, {&left_out, 0}};
    for (const Expected &e : expected) {
        Box2D frame;
        ASSERT_EQ(1, get_object_bounding_box(e.box->box, &frame));
        const double x = e.box == &first ? 2 : e.box == &second ? 6 : 10;
        EXPECT_DOUBLE_EQ(x + e.shift, frame.xmin) << x;
        for (int i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(x + 1 + i + e.shift, at(e.box->tokens[i]).x) << x << " token " << i;
            EXPECT_DOUBLE_EQ(3.0, at(e.box->tokens[i]).y) << x << " token " << i;
        }
    }
    EXPECT_DOUBLE_EQ(-3.0, at(fixed).x);
}

// After a reorder the list keeps the order a file is read back in: each
// token before its container, in its former order among the tokens. Box A
// holds a, 2 and box B, which holds 3 and b; they were made in the order
// a b A 2 B 3 P, tokens on either side of their boxes. Letters give the list
// order after each move.
TEST_F(ArrangementTest, ReorderingPutsTokensBeforeTheirContainersInTheList) {
    struct Step {
        const char *selected;
        int mode;
        const char *expected;
    } steps[] = {
        {"P", REORDER_TO_BACK, "Pab23BA"},
        {"P", REORDER_TO_FRONT, "ab23BAP"},
        {"A", REORDER_TO_BACK, "a2b3BAP"},
        {"B", REORDER_TO_FRONT, "ab23BAP"},
        {"b", REORDER_TO_BACK, "ba23BAP"},
        {"a", REORDER_TO_FRONT, "b2a3BAP"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.selected) + (step.mode == REORDER_TO_BACK ? " to the back" : " to the front"));
        clear_figure(figure);
        FigureObject *a1 = point(0, 0), *b1 = point(1, 0);
        FigureObject *box_a = make(KIND_CONTAINER);
        FigureObject *a2 = point(2, 0);
        FigureObject *box_b = make(KIND_CONTAINER);
        FigureObject *b2 = point(3, 0);
        FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS);
        ASSERT_EQ(1, add_container_member(box_a, a1));
        ASSERT_EQ(1, add_container_member(box_a, a2));
        ASSERT_EQ(1, add_container_member(box_a, box_b));
        ASSERT_EQ(1, add_container_member(box_b, b2));
        ASSERT_EQ(1, add_container_member(box_b, b1));
        const std::vector<std::pair<FigureObject *, char>> names = {
            {a1, 'a'}, {a2, '2'}, {b1, 'b'}, {b2, '3'}, {box_a, 'A'}, {box_b, 'B'}, {polygon, 'P'}};
        for (const auto &name : names)
            if (name.second == step.selected[0]) select({name.first});
        ArrangeOperation run = {1, 0};
        ASSERT_EQ(1, reorder_selected_objects(figure, step.mode, &run));
        std::string order;
        for (FigureObject *o = figure->objects->first; o; o = o->next)
            for (const auto &name : names)
                if (name.first == o) order += name.second;
        EXPECT_EQ(step.expected, order);
    }
}
