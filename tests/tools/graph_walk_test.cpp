// The object-graph walk: order, single visits, stopping and the borrowed cache.
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/objects/containers.h"
#include "core/graph/graph_walk.h"
#include "core/model/object_walks.h"

#include <gtest/gtest.h>
#include <math.h>
#include <utility>
#include <vector>

namespace {

// Collects each visited object with its depth, in visit order. stop_at names the object at which
// record asks the walk to stop.
struct Visit {
    std::vector<std::pair<FigureObject *, int>> seen;
    FigureObject *stop_at = nullptr;
};

// Visitor for walk_object_graph. It appends the pair and returns 1 to go on, or 7 at stop_at.
// VisitorResultStopsTheWalk expects that 7 to end the walk and to come back as the walk's own
// result, so any value other than 1 is not swallowed.
int record(FigureObject *object, int depth, void *data) {
    Visit *visit = static_cast<Visit *>(data);
    visit->seen.push_back({object, depth});
    return object == visit->stop_at ? 7 : 1;
}

// Builds a five-object graph with one shared path: top has both m and ab as parents, and m has ab.
// A walk from ab or from top therefore meets top (or ab) twice, which is what the single-visit
// checks rely on.
class GraphWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        // a, b free; ab built on both; m on ab; top on m and ab.
        a = make({});
        b = make({});
        ab = make({a, b});
        m = make({ab});
        top = make({m, ab});
    }
    void TearDown() override { free_figure(&figure); }
    // Every node has the same kind and plain FigureObject size; only the parent links matter to
    // the walk. An empty list passes nullptr rather than the data pointer of an empty vector.
    FigureObject *make(std::vector<FigureObject *> parents) {
        return create_figure_object(figure->objects, KIND_POINT_FREE, sizeof(FigureObject), (int)parents.size(),
                                    parents.empty() ? nullptr : parents.data());
    }
    Figure *figure = nullptr;
    FigureObject *a = nullptr, *b = nullptr, *ab = nullptr, *m = nullptr, *top = nullptr;
};

// From a, the walk goes down ab → m → top at depths 1, 2, 3. Reaching top again directly from ab
// (depth 2) adds nothing, so top keeps the depth of its first visit. b is a parent, not a
// dependant, and is never seen.
TEST_F(GraphWalkTest, DependantsDepthFirstEachOnce) {
    Visit visit;
    ASSERT_EQ(1, walk_object_graph(record, &visit, figure, a, WALK_DEPENDANTS));
    std::vector<std::pair<FigureObject *, int>> expected = {{a, 0}, {ab, 1}, {m, 2}, {top, 3}};
    EXPECT_EQ(expected, visit.seen);  // top is reached again from ab but visited once
}

// From top the walk follows m before ab because m is stored first. That puts ab at depth 2 and a,
// b at depth 3. The second route to ab, straight from top, is skipped.
TEST_F(GraphWalkTest, ParentsInStoredOrder) {
    Visit visit;
    ASSERT_EQ(1, walk_object_graph(record, &visit, figure, top, WALK_PARENTS));
    std::vector<std::pair<FigureObject *, int>> expected = {{top, 0}, {m, 1}, {ab, 2}, {a, 3}, {b, 3}};
    EXPECT_EQ(expected, visit.seen);
}

// Stopping at ab leaves three visits: top, m, ab. Neither a nor b is reached after the 7.
TEST_F(GraphWalkTest, VisitorResultStopsTheWalk) {
    Visit visit;
    visit.stop_at = ab;
    EXPECT_EQ(7, walk_object_graph(record, &visit, figure, top, WALK_PARENTS));
    EXPECT_EQ(3u, visit.seen.size());
    // A null visitor or a null start object makes the walk return -1 before visiting anything.
    EXPECT_EQ(-1, walk_object_graph(nullptr, &visit, figure, top, 1));
    EXPECT_EQ(-1, walk_object_graph(record, &visit, figure, nullptr, 1));
}

// Shared by the outer visitor and the inner one. It carries the figure, so the inner walk uses the
// same cache, and it receives the inner walk's result and count.
struct Nested {
    Figure *figure;
    int inner_result;
    int inner_visits;
};

// Counts every visit of the inner walk and always continues.
int count_inner(FigureObject *, int, void *data) {
    ++static_cast<Nested *>(data)->inner_visits;
    return 1;
}

// A visitor that starts a walk of its own while the cache is borrowed.
int walk_again(FigureObject *object, int depth, void *data) {
    // Only the start object (depth 0) starts an inner walk. Without that check every outer visit
    // would nest another walk.
    Nested *nested = static_cast<Nested *>(data);
    if (depth == 0) nested->inner_result = walk_object_graph(count_inner, nested, nested->figure, object, 1);
    return 1;
}

// The inner walk runs while the outer one holds figure->walk_cache, and it must still return 1 and
// see all five objects. Afterwards the cache stays allocated with at least 128 slots, and a later
// walk serves from that same array. With no figure at all the walk still works: the four
// dependants of a are found.
TEST_F(GraphWalkTest, NestedWalkAndCacheReuse) {
    Nested nested = {figure, 0, 0};
    ASSERT_EQ(1, walk_object_graph(walk_again, &nested, figure, top, WALK_PARENTS));
    EXPECT_EQ(1, nested.inner_result);
    EXPECT_EQ(5, nested.inner_visits);
    ASSERT_NE(nullptr, figure->walk_cache);
    EXPECT_GE(figure->walk_cache_capacity, 128);
    FigureObject **cache = figure->walk_cache;
    Visit visit;
    ASSERT_EQ(1, walk_object_graph(record, &visit, figure, a, WALK_DEPENDANTS));
    EXPECT_EQ(cache, figure->walk_cache);  // the same list served again
    Visit without_figure;
    EXPECT_EQ(1, walk_object_graph(record, &without_figure, nullptr, a, WALK_DEPENDANTS));
    EXPECT_EQ(4u, without_figure.seen.size());
}

// Adds a 5000-link chain hanging from b. Walking b's dependants finds b, ab, m, top and the chain,
// 5004 objects in all. The chain was made after ab, so it is visited last, and its final link sits
// at depth 5000 (link i is at depth i + 1).
TEST_F(GraphWalkTest, LongChainsNeedNoDeepRecursion) {
    FigureObject *previous = b;
    for (int i = 0; i < 5000; ++i) previous = make({previous});
    Visit visit;
    ASSERT_EQ(1, walk_object_graph(record, &visit, figure, b, WALK_DEPENDANTS));
    EXPECT_EQ(5000u + 4u, visit.seen.size());  // b, ab, m, top and the chain
    EXPECT_EQ(5000, visit.seen.back().second);
}

}  // namespace

namespace {

// Each test gets a fresh, empty figure and frees it afterwards.
class GrabWalkTest : public ::testing::Test {
protected:
    void SetUp() override { figure = create_figure(); }
    void TearDown() override { free_figure(&figure); }
    Figure *figure = nullptr;
};

// The triangle a, b, c is flagged STATE_UNIFORM. Its vertex a has the polygon as uniform dependant
// but no uniform parent. The polygon counts as its own uniform parent. The midpoint, although a
// dependant of a, has neither.
TEST_F(GrabWalkTest, UniformObjectsAndDependentPoints) {
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 0, 0);
    FigureObject *b = create_free_point(list, 2, 0);
    FigureObject *c = create_free_point(list, 0, 2);
    FigureObject *seg = create_segment(list, a, b);
    FigureObject *mid = create_segment_midpoint(list, seg);
    FigureObject *triangle[3] = {a, b, c};
    FigureObject *polygon = create_polygon(list, triangle, 3);
    polygon->flags |= STATE_UNIFORM;
    struct Case {
        const char *name;
        FigureObject *from;
        FigureObject *parent, *dependant;
    } cases[] = {
        {"a point of the block", a, nullptr, polygon},
        {"the block itself", polygon, polygon, nullptr},
        {"a point beside it", mid, nullptr, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // found is reset to a before every lookup, so a failed lookup is seen to write nullptr
        // rather than leave the old value.
        FigureObject *found = a;
        EXPECT_EQ(k.parent != nullptr, find_uniform_parent(k.from, figure, &found));
        EXPECT_EQ(k.parent, found);
        EXPECT_EQ(k.dependant != nullptr, find_uniform_dependant(k.from, figure, &found));
        EXPECT_EQ(k.dependant, found);
    }
    int count = 0;
    FigureObject **points = nullptr;
    // From a, the collector keeps only points: a itself and the midpoint of seg. b, c, seg and the
    // polygon are left out.
    ASSERT_EQ(1, collect_dependent_points(figure, a, &count, &points));
    std::vector<FigureObject *> got(points, points + count);
    EXPECT_EQ((std::vector<FigureObject *>{a, mid}), got);
    // Appends; a start without points empties the list.
    ASSERT_EQ(1, collect_dependent_points(figure, c, &count, &points));
    // Collecting from c appends to the existing list, so a, mid and c give 3.
    EXPECT_EQ(3, count);
    int none = 0;
    FigureObject **empty = nullptr;
    // The polygon starts no point, so the call returns 0 and the fresh outputs stay empty and
    // null.
    EXPECT_EQ(0, collect_dependent_points(figure, polygon, &none, &empty));
    EXPECT_EQ(nullptr, empty);
    // The list is a block the collector allocated, so it is freed with release_block.
    release_block(points);
}

// near_line is only 0.14 degrees off line and passes 0.01 from it, so it duplicates line. c2's
// centre is 0.05 from c1's and its radius is 1.05 against 1, so it duplicates c1. parallel (1 cm
// away) and c3 (radius 1.2) stay. The first entry of each pair is kept and the survivors keep
// their order. A null count makes the call return 0.
TEST_F(GrabWalkTest, CoincidentHitsCountOnce) {
    ObjectList *list = figure->objects;
    FigureObject *p = create_free_point(list, 0, 0), *q = create_free_point(list, 4, 0);
    FigureObject *line = create_line_by_two_points(list, p, q);
    FigureObject *r = create_free_point(list, 2, 0.01), *s = create_free_point(list, 6, 0.02);
    FigureObject *near_line = create_line_by_two_points(list, r, s);  // 0.14 degrees off, on the line
    FigureObject *t = create_free_point(list, 0, 1), *u = create_free_point(list, 4, 1);
    FigureObject *parallel = create_line_by_two_points(list, t, u);  // parallel, 1 cm away
    FigureObject *c1 = create_circle_by_center_and_point(list, p, create_free_point(list, 1, 0));
    FigureObject *c2 = create_circle_by_center_and_point(list, create_free_point(list, 0.05, 0),
                                                         create_free_point(list, 1.1, 0));
    FigureObject *c3 = create_circle_by_center_and_point(list, p, create_free_point(list, 1.2, 0));
    FigureObject *hits[] = {line, p, near_line, parallel, c1, c2, c3, q};
    int count = 8;
    ASSERT_EQ(1, drop_coincident_hits(hits, &count));
    std::vector<FigureObject *> kept(hits, hits + count);
    EXPECT_EQ((std::vector<FigureObject *>{line, p, parallel, c1, c3, q}), kept);
    EXPECT_EQ(0, drop_coincident_hits(hits, nullptr));
}

}  // namespace

namespace {

// Each test gets a fresh, empty figure and frees it afterwards.
class PieceWalkTest : public ::testing::Test {
protected:
    void SetUp() override { figure = create_figure(); }
    void TearDown() override { free_figure(&figure); }
    Figure *figure = nullptr;
};

TEST_F(PieceWalkTest, CollectingPointsKeepsWhatWasGiven) {
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 2, 0);
    FigureObject *seg = create_segment(list, a, b);
    FigureObject *mid = create_segment_midpoint(list, seg);
    // A number has no points, so it is the case of a member that contributes nothing.
    FigureObject *lone = create_free_number(list, 1.0);
    // Several members in turn: one without points keeps the others' entries.
    int count = 0;
    FigureObject **points = nullptr;
    ASSERT_EQ(1, collect_dependent_points(figure, a, &count, &points));
    FigureObject **before = points;
    // A start without points returns 0 but leaves the count, the array pointer and the entries
    // already gathered untouched.
    EXPECT_EQ(0, collect_dependent_points(figure, lone, &count, &points));
    EXPECT_EQ(2, count);
    EXPECT_EQ(before, points);
    EXPECT_EQ((std::vector<FigureObject *>{a, mid}), std::vector<FigureObject *>(points, points + count));
    // A failure anywhere leaves the list as it was.
    for (long k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // Each round arms the allocation countdown at k and disarms it right after the call, so
        // the checks and the next round run without injected failures. A round that returns
        // anything but 1 must leave the two old entries exactly as they were.
        set_allocation_failure_countdown(k);
        int result = collect_dependent_points(figure, b, &count, &points);
        set_allocation_failure_countdown(-1);
        if (result == 1) break;
        EXPECT_EQ(2, count);
        EXPECT_EQ((std::vector<FigureObject *>{a, mid}), std::vector<FigureObject *>(points, points + count));
    }
    // Once a round succeeds, b adds b and mid, making 4. mid is then listed twice, because calls
    // do not remove entries gathered earlier.
    EXPECT_EQ(4, count);
    release_block(points);
}

// Whether moving a is blocked depends on a lock on a or on its dependant seg, and only while move
// locks are active. A lock on the glued label never blocks. The flags are cleared at the start of
// every case so that one case's lock does not leak into the next.
TEST_F(PieceWalkTest, MoveLockBlocksThroughDependantsButNotTexts) {
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 2, 0);
    FigureObject *seg = create_segment(list, a, b);
    FigureObject *label = create_glued_text(list, &seg, 1);
    struct Case {
        const char *name;
        FigureObject *locked;
        int active;
        int blocked;
    } cases[] = {
        {"nothing locked", nullptr, 1, 0},
        {"the point itself", a, 1, 1},
        {"a dependant segment", seg, 1, 1},
        {"a label passes", label, 1, 0},
        {"locks not active", seg, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        for (FigureObject *o : {a, seg, label}) o->flags &= ~STATE_MOVE_LOCKED;
        if (k.locked) k.locked->flags |= STATE_MOVE_LOCKED;
        figure->modes.move_lock_active = k.active;
        EXPECT_EQ(k.blocked, is_move_blocked_by_lock(figure, a));
    }
}

// base runs 1000 long along x from the origin. Each case pairs base with a fresh segment, base
// first and count 2, and checks whether the second one is dropped. The angle bound falls between
// 0.99 and 1.01 degrees. The parallel bound falls between 0.999 and 1.001 times sin 1 degree. A
// very short segment 0.5 off the line at x = 900 is still dropped.
TEST_F(PieceWalkTest, CoincidentHitsAtTheirBounds) {
    ObjectList *list = figure->objects;
    const double deg = 3.14159265358979323846 / 180.0;
    FigureObject *o = create_free_point(list, 0, 0), *e = create_free_point(list, 1000, 0);
    FigureObject *base = create_segment(list, o, e);
    struct Case {
        const char *name;
        Point2D from, to;
        int dropped;
    } cases[] = {
        {"0.99 degrees off through the start", {0, 0}, {cos(0.99 * deg), sin(0.99 * deg)}, 1},
        {"1.01 degrees off through the start", {0, 0}, {cos(1.01 * deg), sin(1.01 * deg)}, 0},
        {"parallel, just within sin 1 degree", {1, sin(1.0 * deg) * 0.999}, {2, sin(1.0 * deg) * 0.999}, 1},
        {"parallel, just beyond sin 1 degree", {1, sin(1.0 * deg) * 1.001}, {2, sin(1.0 * deg) * 1.001}, 0},
        {"a short segment far along the long one", {900, 0.5}, {900.001, 0.5}, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *p = create_free_point(list, k.from.x, k.from.y);
        FigureObject *q = create_free_point(list, k.to.x, k.to.y);
        FigureObject *other = create_segment(list, p, q);
        FigureObject *hits[] = {base, other};
        int count = 2;
        ASSERT_EQ(1, drop_coincident_hits(hits, &count));
        EXPECT_EQ(k.dropped ? 1 : 2, count);
    }
    struct CircleCase {
        const char *name;
        double dx, dr;
        int dropped;
    } circles[] = {{"centres 0.09 apart", 0.09, 0, 1}, {"centres 0.11 apart", 0.11, 0, 0},
                   {"radii 0.09 apart", 0, 0.09, 1},    {"radii 0.11 apart", 0, 0.11, 0}};
    // c has centre (0, 0) and radius 1. Each other circle has centre (dx, 0) and passes through dx
    // + 1 + dr, so its radius is 1 + dr. Both the centre and the radius bounds fall between 0.09
    // and 0.11.
    FigureObject *c = create_circle_by_center_and_point(list, o, create_free_point(list, 1, 0));
    for (const CircleCase &k : circles) {
        SCOPED_TRACE(k.name);
        FigureObject *centre = create_free_point(list, k.dx, 0);
        FigureObject *other =
            create_circle_by_center_and_point(list, centre, create_free_point(list, k.dx + 1 + k.dr, 0));
        FigureObject *hits[] = {c, other};
        int count = 2;
        ASSERT_EQ(1, drop_coincident_hits(hits, &count));
        EXPECT_EQ(k.dropped ? 1 : 2, count);
    }
}

}  // namespace

namespace {

// Deselecting a also clears seg, which is built on a, but leaves b selected.
TEST_F(PieceWalkTest, DeselectingAndHidingContainers) {
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 2, 0);
    FigureObject *seg = create_segment(list, a, b);
    for (FigureObject *o : {a, b, seg}) set_object_selected(figure, o, 1);
    EXPECT_EQ(1, deselect_with_dependants(a, figure));
    EXPECT_FALSE(a->flags & STATE_SELECTED);
    EXPECT_FALSE(seg->flags & STATE_SELECTED);
    EXPECT_TRUE(b->flags & STATE_SELECTED) << "a parent is no dependant";
    // A token in a container held by an iconized one.
    FigureObject *inner = create_container(list), *outer = create_container(list);
    inner->owner_container = outer;
    a->owner_container = inner;
    // Only outer's stored state hides anything. a, two containers down, is hidden by
    // HIDDEN_BY_ICONIZED but not by the closed or opaque reasons. b is in no container and is not
    // hidden.
    store_container_state(outer, 0, 1, 0);
    EXPECT_EQ(1, is_hidden_by_container(a, HIDDEN_BY_ICONIZED));
    EXPECT_EQ(0, is_hidden_by_container(a, HIDDEN_BY_CLOSED | HIDDEN_BY_OPAQUE));
    EXPECT_EQ(0, is_hidden_by_container(b, HIDDEN_BY_ICONIZED));
    // A chain looping back on itself ends.
    outer->owner_container = inner;
    EXPECT_EQ(1, is_hidden_by_container(a, HIDDEN_BY_ICONIZED));
    EXPECT_EQ(0, is_hidden_by_container(a, HIDDEN_BY_CLOSED));
    // The container links are undone before the fixture frees the figure.
    outer->owner_container = nullptr;
    inner->owner_container = nullptr;
    a->owner_container = nullptr;
}

}  // namespace
