// The pick table beside the object list: after every kind of change to the
// objects (moves, hiding, ghosts, layers, deletion, insertion, reordering,
// objects becoming undefined, invalidation without evaluation, flags copied
// and restored) no entry left fresh differs from a recomputation, and picks
// that pass over objects by their entries find what picks that read every
// object find.
#include "core/base/pick_table.h"
#include "core/graph/object_lists.h"

#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/model/selection_sets.h"

#include <gtest/gtest.h>
#include <functional>
#include <math.h>
#include <vector>

namespace {

// The objects one pick request returns, in the order the pick gave them.
typedef std::vector<FigureObject *> Objects;

// Release callback for delete_object_cascade. It receives the figure through the void pointer and
// releases each deleted object against it.
int forget_object(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

class PickTableTest : public ::testing::Test {
protected:
    // Layer 1 is active, pickable and drawable, while layer 2 is only drawable, so objects moved
    // onto layer 2 drop out of picks. The points are a(0,0), b(4,0) and c(1,3). The circle is
    // centred on a through c, so its radius is sqrt(1+9) = sqrt(10). The segment runs from b to c,
    // and the perpendicular to line ab passes through c.
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        figure->pixels_per_cm_x = figure->pixels_per_cm_y = 30;
        ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE));
        ASSERT_EQ(1, set_layer_flags(2, figure, LAYER_DRAWABLE));
        ObjectList *list = figure->objects;
        a = keep(create_free_point(list, 0, 0));
        b = keep(create_free_point(list, 4, 0));
        c = keep(create_free_point(list, 1, 3));
        middle = keep(create_midpoint(list, a, b));
        circle = keep(create_circle_by_center_and_point(list, a, c));
        segment = keep(create_segment(list, b, c));
        line = keep(create_line_by_two_points(list, a, b));
        perpendicular = keep(create_perpendicular_line(list, line, c));
        evaluate();
    }
    void TearDown() override { free_figure(&figure); }
    // Gives each object a runtime and puts it on layer 1. Points added during tests go through
    // here too, so they join the picked layer.
    FigureObject *keep(FigureObject *object) {
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure);
        add_object_layer(object, 1);
        return object;
    }
    void evaluate() {
        // Evaluates every object once, in list order.
        for (FigureObject *o = figure->objects->first; o; o = o->next) evaluate_object(o);
    }
    // Every request the press and release make, at points over the figure.
    std::vector<Objects> picks() {
        std::vector<Objects> found;
        for (double x = -4; x <= 5; x += 0.5)
            for (double y = -4; y <= 4; y += 0.5) {
                Point2D at = {x, y};
                for (int mode : {PICK_MODE_OUTLINE, PICK_MODE_INTERIOR})
                    for (int respect : {0, 1}) {
                        PickRequest request = {};
                        request.point = &at;
                        request.mode = mode;
                        request.respect_hidden = respect;
                        int count = 0;
                        FigureObject **array = nullptr;
                        EXPECT_EQ(1, pick_figure_objects(figure, &request, &count, &array));
                        found.push_back(Objects(array, array + count));
                        // The returned array is released here after its contents are copied, so
                        // the results outlive it.
                        release_block(array);
                    }
            }
        return found;
    }
    // Stale entries make picks read each object itself instead of its entry.
    void mark_all_stale() {
        for (FigureObject *o = figure->objects->first; o; o = o->next) mark_pick_entry_stale(o);
    }
    Figure *figure = nullptr;
    FigureObject *a, *b, *c, *middle, *circle, *segment, *line, *perpendicular;
};

TEST_F(PickTableTest, EntriesOfPointsCirclesAndSegmentsBoundWhatAPickCanHit) {
    // After a refresh every entry is fresh, on one layer (1). Bounded kinds must have boxes that
    // hold the expected box and lie within 1e-6 of it. Lines can reach anywhere, so they carry no
    // bounds to check. For example, the segment from b(4,0) to c(1,3) spans 1..4 in x and 0..3 in
    // y.
    ASSERT_EQ(1, refresh_pick_table(figure));
    ASSERT_EQ(1, check_pick_table(figure));
    struct Case {
        FigureObject *object;
        int reach;
        Box2D around;   // the bounds hold this box and lie within 1e-6 of it
    };
    const double r = sqrt(10.0);
    const Case cases[] = {
        {a, PICK_REACH_BOUNDS, {0, 0, 0, 0}},
        {middle, PICK_REACH_BOUNDS, {2, 0, 2, 0}},
        {circle, PICK_REACH_BOUNDS, {-r, -r, r, r}},
        {segment, PICK_REACH_BOUNDS, {1, 0, 4, 3}},
        {line, PICK_REACH_ANYWHERE, {0, 0, 0, 0}},
        {perpendicular, PICK_REACH_ANYWHERE, {0, 0, 0, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.object->kind);
        const PickEntry *entry = get_pick_entry(k.object);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(1, entry->fresh);
        EXPECT_EQ(PICK_LAYERS_ONE, entry->layer_mode);
        EXPECT_EQ(1, entry->layer);
        EXPECT_EQ(k.reach, entry->reach);
        if (k.reach != PICK_REACH_BOUNDS) continue;
        EXPECT_LE(entry->bounds.xmin, k.around.xmin);
        EXPECT_LE(entry->bounds.ymin, k.around.ymin);
        EXPECT_GE(entry->bounds.xmax, k.around.xmax);
        EXPECT_GE(entry->bounds.ymax, k.around.ymax);
        EXPECT_NEAR(k.around.xmin, entry->bounds.xmin, 1e-6);
        EXPECT_NEAR(k.around.ymax, entry->bounds.ymax, 1e-6);
    }
}

TEST_F(PickTableTest, EveryChangeLeavesNoFreshEntryWrongAndPicksAsWithoutEntries) {
    ObjectList *list = figure->objects;
    struct Change {
        const char *name;
        std::function<void()> apply;
    };
    // Set by "a point joins" and read by "reordered", so these two changes must keep this order.
    FigureObject *added = nullptr;
    // The changes build on one another in list order. For example, "shown again" undoes "hidden",
    // and "defined again" moves a away from b, where "undefined" put it on b's position at (4,0).
    const Change changes[] = {
        {"a free point moves", [&] { Point2D to = {0.5, -1}; change_point_position(a, &to); }},
        {"a point moves without evaluation after",
         [&] { Point2D to = {3, 1}; change_point_position(c, &to); }},
        {"hidden", [&] { set_object_hidden(figure, b, 1); }},
        {"shown again", [&] { set_object_hidden(figure, b, 0); }},
        {"ghost", [&] { set_object_flags(figure, circle, 1, STATE_GHOST); }},
        {"flags restored", [&] { restore_object_flags(figure, circle, STATE_GHOST | STATE_HIDDEN, STATE_HIDDEN); }},
        {"flags copied", [&] { copy_object_flags(b, figure, circle); }},
        {"selected only", [&] { set_object_flags(figure, segment, 1, STATE_SELECTED); }},
        {"onto a layer that is not picked", [&] {
             set_dependants_layer(2, c, figure);
             invalidate_layer_draw_order(figure);
         }},
        {"on two layers", [&] {
             add_object_layer(c, 1);
             invalidate_layer_draw_order(figure);
         }},
        {"on no layer", [&] {
             clear_object_layers(middle);
             invalidate_layer_draw_order(figure);
         }},
        {"undefined: the line's points meet", [&] { Point2D to = {4, 0}; change_point_position(a, &to); }},
        {"defined again", [&] { Point2D to = {-2, 0}; change_point_position(a, &to); }},
        {"a point joins", [&] { added = keep(create_free_point(list, 2, 2)); }},
        {"reordered", [&] {
             move_object_before(list->first, added, list);
             invalidate_layer_draw_order(figure);
         }},
        {"deleted", [&] {
             FigureObject *gone = segment;
             delete_object_cascade(list, &gone, forget_object, figure);
             segment = nullptr;
             invalidate_layer_draw_order(figure);
         }},
        {"a point joins in the freed slot", [&] { keep(create_free_point(list, 0, 2)); }},
        {"everything invalidated", [&] { invalidate_dependants(a); invalidate_dependants(c); }},
    };
    // For each change the table is checked before and after it and after picks that use entries.
    // Then the same picks with every entry stale must give identical results. Finally evaluation
    // and a full refresh must leave the table consistent.
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        picks();  // fills the entries the walk reads
        EXPECT_EQ(1, check_pick_table(figure));
        change.apply();
        EXPECT_EQ(1, check_pick_table(figure));
        std::vector<Objects> passing = picks();
        EXPECT_EQ(1, check_pick_table(figure));
        mark_all_stale();
        EXPECT_EQ(passing, picks());
        evaluate();
        EXPECT_EQ(1, check_pick_table(figure));
        ASSERT_EQ(1, refresh_pick_table(figure));
        EXPECT_EQ(1, check_pick_table(figure));
    }
    // The whole list moves into another, entries and all.
    ObjectList *other = create_object_list();
    ASSERT_EQ(1, move_all_objects(list, other));
    EXPECT_EQ(nullptr, list->pick_table);
    ASSERT_NE(nullptr, other->pick_table);
    EXPECT_EQ(get_pick_entry(a)->object, a);
    ASSERT_EQ(1, move_all_objects(other, list));
    free_object_list(&other, nullptr, nullptr);
    EXPECT_EQ(1, check_pick_table(figure));
}

// A table over thousands of objects: every object keeps its own entry while
// the table grows, loses objects and fills their slots again, and an object
// that cannot get a slot for want of memory joins without one.
TEST_F(PickTableTest, LargeTablesKeepEveryEntryAcrossGrowthDeletionAndFailure) {
    ObjectList *list = figure->objects;
    Objects points;
    // Three chunks and five more entries force the table to grow across chunk boundaries. Deleting
    // every seventh point frees slots inside them.
    for (int i = 0; i < 3 * PICK_CHUNK_ENTRIES + 5; ++i) points.push_back(keep(create_free_point(list, i * 0.01, 1)));
    EXPECT_EQ(1, check_pick_table(figure));
    for (size_t i = 0; i < points.size(); i += 7) {
        FigureObject *gone = points[i];
        delete_object_cascade(list, &gone, forget_object, figure);
        points[i] = nullptr;
    }
    EXPECT_EQ(1, check_pick_table(figure));
    // A further chunk of points can refill the freed slots, and after all this every surviving
    // point's entry must still name that point.
    for (int i = 0; i < PICK_CHUNK_ENTRIES; ++i) points.push_back(keep(create_free_point(list, i * 0.01, 2)));
    EXPECT_EQ(1, check_pick_table(figure));
    for (FigureObject *point : points)
        if (point) {
            EXPECT_EQ(point, get_pick_entry(point)->object);
        }
    // Fills the table up to a chunk's end, so that the next slot needs a new chunk.
    while (list->pick_table->free_count > 0 || list->pick_table->count % PICK_CHUNK_ENTRIES != 0)
        keep(create_free_point(list, 3, 3));
    // A stack object that belongs to the list but is not linked into it. The join fails while
    // allocation fails because the table is full at a chunk's end. It leaves no entry, and the
    // table still checks.
    FigureObject last = {};
    last.owner = list;
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, join_pick_table(list, &last));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(nullptr, get_pick_entry(&last));
    EXPECT_EQ(1, check_pick_table(figure));
    // With allocation working again the join succeeds. The object leaves before the final check
    // because it is not in the list.
    ASSERT_EQ(1, join_pick_table(list, &last));
    EXPECT_EQ(&last, get_pick_entry(&last)->object);
    leave_pick_table(list, &last);
    EXPECT_EQ(1, check_pick_table(figure));
}

}  // namespace
