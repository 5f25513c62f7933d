// Object state flags: the setter's rules that tie related objects together,
// the refusals, the per-flag counters of the figure, the runtime state and the
// release of a deleted object.
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/objects/number_objects.h"
#include "core/objects/rich_text.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

// Adapter to the release-callback shape that delete_object_cascade takes: the figure travels as
// the opaque context pointer and is cast back before release_deleted_object runs on each removed
// object.
int release_handler(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

// Pairs a state bit with the index of the figure counter that should track it, so one loop can
// check every bit against its count.
struct CountedFlag {
    uint32_t flag;
    int counter;
};
// Flags not listed here, such as STATE_GHOST, STATE_TANGRAM or STATE_UNIFORM, are never checked
// against a counter in these tests.
const CountedFlag kCounted[] = {
    {STATE_SELECTED, COUNT_SELECTED},       {STATE_HOVERED, COUNT_HOVERED},
    {STATE_CHOSEN, COUNT_CHOSEN},           {STATE_ANIMATED, COUNT_ANIMATED},
    {STATE_HIDDEN, COUNT_HIDDEN},           {STATE_MOVE_LOCKED, COUNT_MOVE_LOCKED},
    {STATE_EDIT_LOCKED, COUNT_EDIT_LOCKED}, {STATE_TEMPLATE, COUNT_TEMPLATE},
    {STATE_TEXT_EDITED, COUNT_TEXT_EDITED}, {STATE_HIGHLIGHTED, COUNT_HIGHLIGHTED},
};

class ObjectStateTest : public ::testing::Test {
protected:
    // Each test gets a fresh figure; a fatal assertion in SetUp stops the test body from running
    // on a null figure.
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
    }
    // TearDown runs even when the test body failed, so the figure is released however the test
    // ends.
    void TearDown() override {
        free_figure(&figure);
    }
    // Creates an object of the given kind with its parents and room for a payload after the
    // FigureObject header, then joins it to the figure's runtime as a real insertion would. An
    // empty parent list passes a count of 0 and a null array. The 512-byte default is used for
    // kinds whose payload size the test does not give.
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}, size_t payload = 512) {
        FigureObject *object = create_figure_object(figure->objects, kind, sizeof(FigureObject) + payload,
                                                    (int)parents.size(), parents.empty() ? nullptr : parents.data());
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function
        // that returns a value.
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure);
        return object;
    }
    // A zero code gives a free number. Any other code gives a built number whose payload
    // build_code is set right after creation. The edit-lock tests rely on this code to set an
    // expression result apart from other numbers.
    FigureObject *make_number(int code = 0, std::vector<FigureObject *> parents = {}) {
        if (!code) return make(KIND_NUMBER_FREE, parents, sizeof(FreeNumberData));
        FigureObject *number = make(KIND_NUMBER_BUILT, parents, sizeof(BuiltNumberData));
        static_cast<BuiltNumberData *>(get_object_payload(number))->build_code = code;
        return number;
    }
    // The cascade also takes down objects built on this one: in the deletion test, removing a
    // vertex removes the polygon and its edges too.
    void remove(FigureObject *object) {
        ASSERT_EQ(1, delete_object_cascade(figure->objects, &object, release_handler, figure));
    }
    // Reads the figure's cached counter at one of the COUNT_ indices.
    int count(int counter) const { return figure->counters[counter]; }
    // Every counter equals the number of objects carrying its bit.
    void expect_counters_exact() {
        // Recounts each bit by walking the object list from first through next. Any drift that a
        // setter or a deletion leaves in the cached counter then shows up as a mismatch that names
        // the flag.
        for (const CountedFlag &counted : kCounted) {
            int carriers = 0;
            for (FigureObject *o = figure->objects->first; o; o = o->next)
                if (o->flags & counted.flag) ++carriers;
            EXPECT_EQ(carriers, count(counted.counter)) << "flag " << counted.flag;
        }
        // Two more tallies have no entry in kCounted. One is selected polygon edges, a subset of
        // the selected count. The other is the length of the animated list, which must equal the
        // number of animated objects.
        int edges = 0;
        int animated = 0;
        for (FigureObject *o = figure->objects->first; o; o = o->next) {
            if ((o->flags & STATE_SELECTED) && o->kind == KIND_LINE_EDGE_OF_POLYGON) ++edges;
            if (o->flags & STATE_ANIMATED) ++animated;
        }
        EXPECT_EQ(edges, count(COUNT_SELECTED_EDGES));
        EXPECT_EQ(animated, figure->animated_count);
    }
    // A triangle on three free points with its three edges.
    FigureObject *make_triangle(std::vector<FigureObject *> *edges = nullptr,
                                std::vector<FigureObject *> *points = nullptr) {
        // The points exist before the polygon, and each edge has the polygon as its only parent;
        // that link lets rules on the polygon reach the edges. Seven objects in all; either
        // out-vector may be null.
        FigureObject *a = make(KIND_POINT_FREE);
        FigureObject *b = make(KIND_POINT_FREE);
        FigureObject *c = make(KIND_POINT_FREE);
        FigureObject *triangle = make(KIND_POLYGON_BY_N_POINTS, {a, b, c});
        // The three edges carry no index and differ only in identity.
        for (int i = 0; i < 3; ++i) {
            FigureObject *edge = make(KIND_LINE_EDGE_OF_POLYGON, {triangle});
            if (edges) edges->push_back(edge);
        }
        if (points) *points = {a, b, c};
        return triangle;
    }

    // Owned by the fixture: created in SetUp and released in TearDown.
    Figure *figure = nullptr;
};

TEST_F(ObjectStateTest, SelectingAPolygonSelectsItsEdges) {
    std::vector<FigureObject *> edges;
    FigureObject *triangle = make_triangle(&edges);
    // The polygon plus its three edges give 4 selected, 3 of them edges; the points under the
    // polygon stay unselected.
    EXPECT_EQ(1, set_object_selected(figure, triangle, 1));
    EXPECT_EQ(4, count(COUNT_SELECTED));
    EXPECT_EQ(3, count(COUNT_SELECTED_EDGES));
    for (FigureObject *edge : edges) EXPECT_EQ(1, is_object_selected(figure, edge));
    EXPECT_EQ(1, set_object_selected(figure, triangle, 1));  // no change, no count
    EXPECT_EQ(4, count(COUNT_SELECTED));
    // Deselecting the polygon takes its edges down with it, and both counts return to 0.
    EXPECT_EQ(1, set_object_selected(figure, triangle, 0));
    EXPECT_EQ(0, count(COUNT_SELECTED));
    EXPECT_EQ(0, count(COUNT_SELECTED_EDGES));
    // Selecting one edge alone does not climb to the polygon: one object is selected, and it
    // counts as an edge.
    EXPECT_EQ(1, set_object_selected(figure, edges[1], 1));
    EXPECT_EQ(1, count(COUNT_SELECTED));
    EXPECT_EQ(1, count(COUNT_SELECTED_EDGES));
    // A null figure or a null object is refused with 0 and changes nothing, as the final recount
    // confirms.
    EXPECT_EQ(0, set_object_selected(nullptr, triangle, 1));
    EXPECT_EQ(0, set_object_flags(figure, nullptr, 1, STATE_SELECTED));
    expect_counters_exact();
}

TEST_F(ObjectStateTest, MoveLockAndAnimationExcludeEachOther) {
    FigureObject *point = make(KIND_POINT_FREE);
    // Asking for both bits in one call keeps the move lock and drops the animation, so neither the
    // bit nor the animated list records it.
    EXPECT_EQ(1, set_object_flags(figure, point, 1, STATE_ANIMATED | STATE_MOVE_LOCKED));  // 0x18
    EXPECT_EQ(1, is_object_move_locked(figure, point));
    EXPECT_EQ(0, is_object_animated(figure, point));
    EXPECT_EQ(0, figure->animated_count);
    expect_counters_exact();

    EXPECT_EQ(1, set_object_move_locked(figure, point, 0));
    // The mode is set to 2 first, so the test can see the animating setter change it to 1 and
    // append the point as the list's first entry.
    figure->animation_mode = 2;
    EXPECT_EQ(1, set_object_animated(figure, point, 1));
    EXPECT_EQ(1, figure->animation_mode);
    ASSERT_EQ(1, figure->animated_count);
    EXPECT_EQ(point, figure->animated_objects[0]);
    // The two bits exclude each other both ways: locking drops a running animation and empties the
    // list, and animating again drops the lock.
    EXPECT_EQ(1, set_object_move_locked(figure, point, 1));
    EXPECT_EQ(0, is_object_animated(figure, point));
    EXPECT_EQ(0, figure->animated_count);
    EXPECT_EQ(1, set_object_animated(figure, point, 1));
    EXPECT_EQ(0, is_object_move_locked(figure, point));
    expect_counters_exact();

    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {point, make(KIND_POINT_FREE)});
    // A line on two points is refused animation with 0 and keeps no flags at all, while clearing
    // its animation still returns 1.
    EXPECT_EQ(0, set_object_animated(figure, line, 1));
    EXPECT_EQ(0u, line->flags);
    EXPECT_EQ(1, set_object_animated(figure, line, 0));

    // A template piece does not move its parents.
    FigureObject *target = make(KIND_POINT_BUILT, {point});
    EXPECT_EQ(1, set_object_template(figure, target, 1));
    // The parent point has been animated since the call above; making its child a template clears
    // that.
    EXPECT_EQ(0, is_object_animated(figure, point));
    expect_counters_exact();
}

// When the animated list cannot grow, the point is neither flagged nor
// counted, the setter fails, and a later try succeeds.
TEST_F(ObjectStateTest, AnimationRefusedWhenTheListCannotGrow) {
    FigureObject *point = make(KIND_POINT_FREE);
    FigureObject *source = make(KIND_POINT_FREE);
    FigureObject *copy = make(KIND_POINT_FREE);
    // The source is animated and selected up front, so every case starts with one list entry and a
    // source with flags to copy.
    ASSERT_EQ(1, set_object_flags(figure, source, 1, STATE_ANIMATED | STATE_SELECTED));
    // Each case drives the same refusal through a different entry point. The lambdas capture
    // nothing, so they convert to the plain function pointer, and each ignores the argument it
    // does not use.
    const struct {
        const char *name;
        int (*apply)(Figure *, FigureObject *, FigureObject *);
        FigureObject *target;
    } cases[] = {
        {"set_object_animated", [](Figure *f, FigureObject *, FigureObject *o) { return set_object_animated(f, o, 1); }, point},
        {"set_object_flags", [](Figure *f, FigureObject *, FigureObject *o) { return set_object_flags(f, o, 1, STATE_ANIMATED); }, point},
        {"copy_object_flags", [](Figure *f, FigureObject *s, FigureObject *o) { return copy_object_flags(s, f, o); }, copy},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // Reset every round, so the test can see whether a failed call touched the mode.
        figure->animation_mode = 2;
        // A countdown of 0 makes the next allocation fail. It is set back to -1 right after the
        // call, so the assertions that follow allocate normally.
        set_allocation_failure_countdown(0);
        int result = k.apply(figure, source, k.target);
        set_allocation_failure_countdown(-1);
        EXPECT_EQ(0, result);
        EXPECT_EQ(0u, k.target->flags & STATE_ANIMATED);
        // Only the source stays counted and listed: the failed call left neither the bit nor the
        // counter changed for the target.
        EXPECT_EQ(1, count(COUNT_ANIMATED));  // the source alone
        ASSERT_EQ(1, figure->animated_count);
        EXPECT_EQ(source, figure->animated_objects[0]);
        // The mode is checked only for the point cases, not after the copy.
        if (k.target == point) {
            EXPECT_EQ(2, figure->animation_mode);
        }
        expect_counters_exact();

        // The same call with memory available succeeds and appends the target as the list's second
        // entry.
        EXPECT_EQ(1, k.apply(figure, source, k.target));
        EXPECT_NE(0u, k.target->flags & STATE_ANIMATED);
        EXPECT_EQ(2, count(COUNT_ANIMATED));
        ASSERT_EQ(2, figure->animated_count);
        EXPECT_EQ(k.target, figure->animated_objects[1]);
        expect_counters_exact();
        // Clearing both bits leaves the target with no flags, so the next case again starts with
        // the source as the only list entry.
        ASSERT_EQ(1, set_object_flags(figure, k.target, 0, STATE_ANIMATED | STATE_SELECTED));
    }
}

TEST_F(ObjectStateTest, HidingDeselectsAndHidesALabelButNotAShownNumber) {
    FigureObject *point = make(KIND_POINT_FREE);
    // label is glued to the point alone, shown to the number alone, and two to both.
    FigureObject *label = make(KIND_TEXT_GLUE, {point});
    FigureObject *number = make_number();
    FigureObject *shown = make(KIND_TEXT_GLUE, {number});
    FigureObject *two = make(KIND_TEXT_GLUE, {point, number});

    // Hiding a selected point deselects it and hides the text glued only to it, for 2 hidden. The
    // text glued to both the point and the number stays shown.
    EXPECT_EQ(1, set_object_selected(figure, point, 1));
    EXPECT_EQ(1, set_object_hidden(figure, point, 1));
    EXPECT_EQ(0, is_object_selected(figure, point));
    EXPECT_EQ(1, is_object_hidden(figure, label));
    EXPECT_EQ(0, is_object_hidden(figure, two));
    EXPECT_EQ(0, count(COUNT_SELECTED));
    EXPECT_EQ(2, count(COUNT_HIDDEN));

    // Hiding a number leaves text glued to it shown.
    EXPECT_EQ(1, set_object_hidden(figure, number, 1));
    EXPECT_EQ(0, is_object_hidden(figure, shown));
    // Showing the point again shows its label too, leaving only the number hidden.
    EXPECT_EQ(1, set_object_hidden(figure, point, 0));
    EXPECT_EQ(0, is_object_hidden(figure, label));
    EXPECT_EQ(1, count(COUNT_HIDDEN));

    // A ghost is never selected either.
    EXPECT_EQ(1, set_object_selected(figure, label, 1));
    // Marking the selected label as a ghost drops its selection.
    EXPECT_EQ(1, set_object_flags(figure, label, 1, STATE_GHOST));
    EXPECT_EQ(0, is_object_selected(figure, label));
    EXPECT_EQ(1, is_object_ghost(figure, label));
    expect_counters_exact();
}

TEST_F(ObjectStateTest, LockModesRefuseSelectionAndHover) {
    FigureObject *point = make(KIND_POINT_FREE);
    FigureObject *button = make(KIND_BUTTON_TEXT);
    // Both objects get move and edit locks; these setters' return values are not checked here.
    for (FigureObject *o : {point, button}) {
        set_object_move_locked(figure, o, 1);
        set_object_edit_locked(figure, o, 1);
    }
    // A new figure starts with the pointer tool. The locked-for-pointer check below shows it also
    // starts with both lock modes on, since the loop turns each off in turn.
    ASSERT_EQ(TOOL_POINTER, figure->current_tool);
    EXPECT_EQ(1, is_object_locked_for_pointer(figure, point));
    // A locked object is refused selection, yet the setter still returns 1; only the flag and the
    // count stay unchanged.
    EXPECT_EQ(1, set_object_selected(figure, point, 1));
    EXPECT_EQ(0, is_object_selected(figure, point));
    EXPECT_EQ(0, count(COUNT_SELECTED));
    EXPECT_EQ(1, set_object_hovered(1, point, figure));
    EXPECT_EQ(0, is_object_hovered(figure, point));
    // A text button with the same locks can still be hovered, and it is the only hovered object.
    EXPECT_EQ(1, set_object_hovered(1, button, figure));
    EXPECT_EQ(1, is_object_hovered(figure, button));
    EXPECT_EQ(1, count(COUNT_HOVERED));

    struct Case {
        const char *name;
        int tool;
        int move_mode;
        int edit_mode;
    } cases[] = {
        {"another tool", TOOL_POINTER + 1, 1, 1},
        {"move lock mode off", TOOL_POINTER, 0, 1},
        {"edit lock mode off", TOOL_POINTER, 1, 0},
    };
    // Lifting any one condition makes the point selectable again: another tool, move-lock mode off
    // or edit-lock mode off. Nothing is restored between cases, but each case sets all three
    // fields.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        figure->current_tool = c.tool;
        figure->modes.move_lock_active = c.move_mode;
        figure->modes.edit_lock_active = c.edit_mode;
        EXPECT_EQ(0, is_object_locked_for_pointer(figure, point));
        EXPECT_EQ(1, set_object_selected(figure, point, 1));
        EXPECT_EQ(1, is_object_selected(figure, point));
        EXPECT_EQ(1, set_object_selected(figure, point, 0));
    }
    // With player restrictions on, a new free text zone is refused selection in the same quiet
    // way: the setter returns 1 and no flag is set.
    figure->modes.player_restrictions = 1;
    FigureObject *zone = make(KIND_TEXT_FREE_TEXT_ZONE);
    EXPECT_EQ(1, set_object_selected(figure, zone, 1));
    EXPECT_EQ(0, is_object_selected(figure, zone));
    expect_counters_exact();
}

TEST_F(ObjectStateTest, CountersStayExactThroughDeletions) {
    FigureObject *point = make(KIND_POINT_FREE);
    // The point is animated, selected and edit-locked, and recorded as last touched, before
    // deletion.
    set_object_animated(figure, point, 1);
    set_object_selected(figure, point, 1);
    set_object_edit_locked(figure, point, 1);
    figure->last_touched = point;
    EXPECT_EQ(1, count(COUNT_ANIMATED));
    // Releasing the deleted object takes its bits out of each counter, drops it from the animated
    // list and clears last_touched.
    remove(point);
    EXPECT_EQ(0, count(COUNT_ANIMATED));
    EXPECT_EQ(0, count(COUNT_SELECTED));
    EXPECT_EQ(0, count(COUNT_EDIT_LOCKED));
    EXPECT_EQ(0, figure->animated_count);
    EXPECT_EQ(nullptr, figure->last_touched);

    // A selected polygon taken down with one of its vertices.
    std::vector<FigureObject *> points;
    FigureObject *triangle = make_triangle(nullptr, &points);
    // The polygon and its edges are selected and the third vertex hidden. Removing the first
    // vertex takes the polygon and edges down, so both selection counts return to 0. The hidden
    // vertex is not built on the deleted one and keeps the hidden count at 1.
    set_object_selected(figure, triangle, 1);
    set_object_hidden(figure, points[2], 1);
    remove(points[0]);
    EXPECT_EQ(0, count(COUNT_SELECTED));
    EXPECT_EQ(0, count(COUNT_SELECTED_EDGES));
    EXPECT_EQ(1, count(COUNT_HIDDEN));
    expect_counters_exact();

    // Many objects, many flags, deletions in between.
    srand(7);
    std::vector<FigureObject *> objects;
    for (int i = 0; i < 60; ++i) {
        // The first pick is forced to a free point, since every other choice needs an existing
        // object as parent.
        int pick = objects.empty() ? 0 : rand() % 4;
        if (pick == 0)
            objects.push_back(make(KIND_POINT_FREE));
        else if (pick == 1)
            objects.push_back(make(KIND_POINT_BUILT, {objects[rand() % objects.size()]}));
        else if (pick == 2)
            objects.push_back(make_triangle());
        else
            objects.push_back(make(KIND_TEXT_GLUE, {objects[rand() % objects.size()]}));
    }
    // Single bits plus combined masks that meet the rules above, including move lock against
    // animation, and tangram.
    const uint32_t masks[] = {STATE_SELECTED, STATE_HIDDEN, STATE_ANIMATED, STATE_MOVE_LOCKED, STATE_EDIT_LOCKED,
                              STATE_HOVERED, STATE_TEMPLATE, STATE_CHOSEN, STATE_HIGHLIGHTED, STATE_TEXT_EDITED,
                              STATE_SELECTED | STATE_HIDDEN, STATE_ANIMATED | STATE_MOVE_LOCKED, STATE_TANGRAM};
    // Each round picks a random object by walking a random number of steps down the list. It sets
    // a random mask (two of the three rand()%3 results) or clears it (the third). Every 25th round
    // it deletes that object along with what is built on it.
    for (int round = 0; round < 300; ++round) {
        FigureObject *o = figure->objects->first;
        // rand() % count needs a nonzero count; the break below leaves the loop as soon as the
        // list is empty.
        for (int skip = rand() % figure->objects->count; skip > 0; --skip) o = o->next;
        set_object_flags(figure, o, rand() % 3 != 0, masks[rand() % (sizeof masks / sizeof masks[0])]);
        if (round % 25 == 24) remove(o);
        if (figure->objects->count == 0) break;
    }
    expect_counters_exact();
}

TEST_F(ObjectStateTest, TangramGhostsTheVerticesOfAPiece) {
    std::vector<FigureObject *> points;
    FigureObject *triangle = make_triangle(nullptr, &points);
    FigureObject *vertex = make(KIND_POINT_VERTEX_OF_POLYGON, {triangle});
    // Blockpattern is set first to show that tangram replaces it: afterwards the polygon is
    // tangram, not blockpattern, and carries STATE_UNIFORM.
    EXPECT_EQ(1, set_object_blockpattern(figure, triangle, 1));
    EXPECT_EQ(1, set_object_tangram(figure, triangle, 1));
    EXPECT_EQ(1, is_object_tangram(figure, triangle));
    EXPECT_EQ(0, is_object_blockpattern(figure, triangle));
    EXPECT_TRUE(triangle->flags & STATE_UNIFORM);
    // Tangram turns the polygon's three free points and its vertex object into ghosts; clearing
    // tangram removes the uniform bit and every one of those ghosts.
    for (FigureObject *p : {points[0], points[1], points[2], vertex}) EXPECT_EQ(1, is_object_ghost(figure, p));
    EXPECT_EQ(1, set_object_tangram(figure, triangle, 0));
    EXPECT_FALSE(triangle->flags & STATE_UNIFORM);
    for (FigureObject *p : {points[0], points[1], points[2], vertex}) EXPECT_EQ(0, is_object_ghost(figure, p));
}

TEST_F(ObjectStateTest, ScoreTimerAndTransientMarks) {
    FigureObject *first = make_number();
    FigureObject *second = make_number();
    // Only one number carries the score bit, so marking the second takes it off the first.
    EXPECT_EQ(1, set_object_score(figure, first, 1));
    EXPECT_EQ(1, set_object_score(figure, second, 1));
    EXPECT_EQ(0, is_object_score(figure, first));
    EXPECT_EQ(1, is_object_score(figure, second));
    // Called with 1 first, the clear returns 0 and leaves the score in place; called with 0, it
    // clears it and returns 1.
    EXPECT_EQ(0, clear_all_objects_score(figure, 1, 0));
    EXPECT_EQ(1, is_object_score(figure, second));
    EXPECT_EQ(1, clear_all_objects_score(figure, 0, 0));
    EXPECT_EQ(0, is_object_score(figure, second));

    // Symbolic numbers get a payload sized to SymbolicNumberData and are named after creation.
    FigureObject *timer = make(KIND_NUMBER_FREE_SYMBOLIC, {}, sizeof(SymbolicNumberData));
    store_symbolic_number_name(timer, "timer");
    FigureObject *almost = make(KIND_NUMBER_FREE_SYMBOLIC, {}, sizeof(SymbolicNumberData));
    store_symbolic_number_name(almost, "timer2");
    // Only the number named exactly "timer" can be frozen. "timer2" is refused with 0 when
    // freezing, but unfreezing it returns 1.
    EXPECT_EQ(1, set_timer_frozen(figure, timer, 1));
    EXPECT_EQ(1, is_timer_frozen(figure, timer));
    EXPECT_EQ(0, set_timer_frozen(figure, almost, 1));
    EXPECT_EQ(0, is_timer_frozen(figure, almost));
    EXPECT_EQ(1, set_timer_frozen(figure, almost, 0));

    // The marks are set straight on the flags, bypassing the setter, and then the number is
    // selected through it.
    first->flags |= STATE_DELETE_MARK | STATE_TEXT_CHECK_MARK;
    set_object_selected(figure, first, 1);
    // This mask leaves all three bits of first in place, while clearing STATE_DELETE_MARK removes
    // only that bit and keeps the text check mark and the selection.
    EXPECT_EQ(1, clear_all_object_marks(0x10001, figure));
    EXPECT_EQ(STATE_DELETE_MARK | STATE_TEXT_CHECK_MARK | STATE_SELECTED, first->flags);
    EXPECT_EQ(1, clear_all_object_marks(STATE_DELETE_MARK, figure));
    EXPECT_EQ(STATE_TEXT_CHECK_MARK | STATE_SELECTED, first->flags);
    expect_counters_exact();
}

TEST_F(ObjectStateTest, EditLockSpreadsToTheNumbersAnObjectIsBuiltFrom) {
    // labelled has a glued text, plain has none, and result is a built expression result that also
    // has a glued text.
    FigureObject *labelled = make_number();
    make(KIND_TEXT_GLUE, {labelled});
    FigureObject *plain = make_number();
    FigureObject *result = make_number(BUILD_NUMBER_BUILT_EXPRESSION_RESULT);
    make(KIND_TEXT_GLUE, {result});
    FigureObject *point = make(KIND_POINT_BUILT, {labelled, plain});
    FigureObject *other = make(KIND_POINT_BUILT, {result, plain});
    // Edit-locking point locks the unlabelled number it is built from but not the labelled one. An
    // expression result is locked even with a label. Unlocking point unlocks plain again.
    EXPECT_EQ(1, set_object_edit_locked(figure, point, 1));
    EXPECT_EQ(0, is_object_edit_locked(figure, labelled));
    EXPECT_EQ(1, is_object_edit_locked(figure, plain));
    EXPECT_EQ(1, set_object_edit_locked(figure, other, 1));
    EXPECT_EQ(1, is_object_edit_locked(figure, result));
    EXPECT_EQ(1, set_object_edit_locked(figure, point, 0));
    EXPECT_EQ(0, is_object_edit_locked(figure, plain));
    expect_counters_exact();
}

// A new object is given no lock when the default locks clear it; that must
// not take the lock off a number it is built from, locked by another object.
TEST_F(ObjectStateTest, AnObjectLeftUnlockedLeavesItsNumbersLocks) {
    FigureObject *number = make_number();
    // number is shared by locked and fresh, and each of them also has a second number of its own.
    FigureObject *locked = make(KIND_POINT_BUILT, {number, make_number()});
    ASSERT_EQ(1, set_object_edit_locked(figure, locked, 1));
    ASSERT_EQ(1, is_object_edit_locked(figure, number));
    FigureObject *fresh = make(KIND_POINT_BUILT, {number, make_number()});
    // Clearing fresh's lock must leave the shared number locked through locked; only once locked
    // is unlocked does the number lose its lock.
    EXPECT_EQ(1, set_object_edit_locked(figure, fresh, 0));
    EXPECT_EQ(1, is_object_edit_locked(figure, number));
    EXPECT_EQ(1, set_object_edit_locked(figure, locked, 0));
    EXPECT_EQ(0, is_object_edit_locked(figure, number));
    expect_counters_exact();
}

TEST_F(ObjectStateTest, SelectionAndHighlightFollowShownNumbers) {
    FigureObject *number = make_number();
    // action is built on number, and text is glued to a free point, then linked to number with
    // add_object_link.
    FigureObject *action = make(KIND_ACTION, {number});
    FigureObject *text = make(KIND_TEXT_GLUE, {make(KIND_POINT_FREE)});
    ASSERT_EQ(LINK_ADDED, add_object_link(text, number, nullptr));
    // Selecting the text also selects the linked number and the action built on it: 3 selected.
    EXPECT_EQ(1, set_object_selected(figure, text, 1));
    EXPECT_EQ(1, is_object_selected(figure, number));
    EXPECT_EQ(1, is_object_selected(figure, action));
    EXPECT_EQ(3, count(COUNT_SELECTED));
    // Highlighting the number highlights the text linked to it; clearing all highlights brings the
    // count back to 0.
    EXPECT_EQ(1, set_object_flags(figure, number, 1, STATE_HIGHLIGHTED));
    EXPECT_EQ(1, is_object_highlighted(figure, text));
    EXPECT_EQ(1, set_all_objects_highlighted(0, figure));
    EXPECT_EQ(0, count(COUNT_HIGHLIGHTED));
    expect_counters_exact();
}

TEST_F(ObjectStateTest, WalksOverAllObjects) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    // a and c each get a single layer id, 7, in a block from allocate_block; b has no layers.
    for (FigureObject *o : {a, c}) {
        o->layer_ids = static_cast<int *>(allocate_block(sizeof(int)));
        o->layer_ids[0] = 7;
        o->layer_count = 1;
    }
    EXPECT_EQ(1, set_all_objects_selected(figure, 1, 0));
    EXPECT_EQ(3, count(COUNT_SELECTED));
    // After selecting all three, selecting layer 7 with 1 keeps a and deselects b, leaving 2
    // selected.
    EXPECT_EQ(1, select_layer_objects(1, figure, 7));
    EXPECT_EQ(1, is_object_selected(figure, a));
    EXPECT_EQ(0, is_object_selected(figure, b));
    EXPECT_EQ(2, count(COUNT_SELECTED));
    // With 0 it deselects the layer's objects, which leaves none selected.
    EXPECT_EQ(1, select_layer_objects(0, figure, 7));
    EXPECT_EQ(0, count(COUNT_SELECTED));
    EXPECT_EQ(1, set_all_objects_hovered(figure, 1));
    EXPECT_EQ(3, count(COUNT_HOVERED));
    EXPECT_EQ(1, set_all_objects_hovered(figure, 0));
    EXPECT_EQ(0, count(COUNT_HOVERED));
    // The bit and its counter are set by hand and kept in step, since no setter is used.
    // clear_text_edit_marks must clear the bit for the recount to pass.
    b->flags |= STATE_TEXT_EDITED;
    figure->counters[COUNT_TEXT_EDITED] = 1;
    EXPECT_EQ(1, clear_text_edit_marks(figure));
    EXPECT_EQ(0u, b->flags & STATE_TEXT_EDITED);
    expect_counters_exact();
}

TEST_F(ObjectStateTest, CopiedFlagsKeepTheCountsRight) {
    FigureObject *source = make(KIND_POINT_FREE);
    FigureObject *target = make(KIND_POINT_FREE);
    set_object_animated(figure, source, 1);
    set_object_selected(figure, source, 1);
    set_object_hidden(figure, target, 1);
    // Copying onto target replaces its hidden bit with the source's animated and selected bits and
    // appends target to the animated list, for 2 entries.
    EXPECT_EQ(1, copy_object_flags(source, figure, target));
    EXPECT_EQ(source->flags, target->flags);
    EXPECT_EQ(2, figure->animated_count);
    // Copying an object's flags onto itself succeeds and leaves every count exact.
    EXPECT_EQ(1, copy_object_flags(target, figure, target));
    expect_counters_exact();
    // Clears source's flags, and the recount shows its bits left the counters and the animated
    // list too.
    EXPECT_EQ(1, release_object_flag_counts(figure, source));
    EXPECT_EQ(0u, source->flags);
    expect_counters_exact();
}

TEST_F(ObjectStateTest, RuntimeStateJoinsAndLeavesTheFigure) {
    // Created without make, so init_object_runtime is called here exactly once for each object.
    FigureObject *timer = create_figure_object(figure->objects, KIND_NUMBER_FREE_SYMBOLIC,
                                               sizeof(FigureObject) + sizeof(SymbolicNumberData), 0, nullptr);
    store_symbolic_number_name(timer, "timer");
    FigureObject *container = create_figure_object(figure->objects, KIND_CONTAINER, sizeof(FigureObject) + 512, 0,
                                                   nullptr);
    FigureObject *text = create_figure_object(figure->objects, KIND_TEXT_FREE, sizeof(FigureObject) + 512, 0, nullptr);
    // Counts are read before joining, so the test checks only the change each join makes.
    int containers = figure->container_count;
    int timers = figure->timer_count;
    for (FigureObject *o : {timer, container, text}) EXPECT_EQ(1, init_object_runtime(o, figure));
    EXPECT_NE(nullptr, timer->runtime);
    EXPECT_NE(0, timer->id);
    EXPECT_EQ(containers + 1, figure->container_count);
    EXPECT_EQ(timers + 1, figure->timer_count);
    EXPECT_EQ(1, text->layout_fresh);
    // Joining a second time keeps the same runtime state and does not count the container twice.
    ObjectRuntimeState *state = container->runtime;
    EXPECT_EQ(1, init_object_runtime(container, figure));
    EXPECT_EQ(state, container->runtime);
    EXPECT_EQ(containers + 1, figure->container_count);

    // A pending drag that points at the deleted object is cleared and marked as deleted.
    figure->drag.pending_object = text;
    remove(text);
    EXPECT_EQ(nullptr, figure->drag.pending_object);
    EXPECT_EQ(1, figure->drag.pending_object_deleted);
    remove(container);
    // Removing the container gives its count back, and removing the timer leaves no timer entry
    // pointing at it.
    EXPECT_EQ(containers, figure->container_count);
    remove(timer);
    for (int i = 0; i < figure->timer_count; ++i) EXPECT_NE(timer, figure->timers[i].timer);
}

// Memory that runs out while a timer joins the figure leaves it as it was:
// no state, no runtime id, no timer entry; or all of them.
TEST_F(ObjectStateTest, RuntimeStateJoinsWholeOrNotAtAll) {
    int joined = 0;
    // Each pass lets one more allocation succeed before the failure, from 0 upward, until the join
    // completes; at most 50 passes are made.
    for (long successes = 0; successes < 50 && !joined; ++successes) {
        SCOPED_TRACE(successes);
        FigureObject *timer = create_figure_object(figure->objects, KIND_NUMBER_FREE_SYMBOLIC,
                                                   sizeof(FigureObject) + sizeof(SymbolicNumberData), 0, nullptr);
        ASSERT_NE(nullptr, timer);
        store_symbolic_number_name(timer, "timer");
        const int timers = figure->timer_count;
        // The countdown brackets only the join, so creating the timer and the checks allocate
        // normally.
        set_allocation_failure_countdown(successes);
        joined = init_object_runtime(timer, figure);
        set_allocation_failure_countdown(-1);
        if (joined) {
            EXPECT_NE(nullptr, timer->runtime);
            EXPECT_NE(0, timer->id);
            EXPECT_EQ(timers + 1, figure->timer_count);
        } else {
            EXPECT_EQ(nullptr, timer->runtime);
            EXPECT_EQ(0, timer->id);
            EXPECT_EQ(timers, figure->timer_count);
        }
        // The timer is removed whether or not it joined, so deletion must also handle an object
        // left without runtime state.
        remove(timer);
    }
    EXPECT_EQ(1, joined);
}

// The cached rich text goes with the object, with its runs and context (a
// leak here shows under the sanitizers).
TEST_F(ObjectStateTest, ReleaseFreesTheCachedRichText) {
    // make has already joined the text, so a runtime state exists to hold the cache.
    FigureObject *text = make(KIND_TEXT_FREE);
    ASSERT_NE(nullptr, text->runtime);
    RichText *cache = create_rich_text();
    // Markup with a font, a bold run and a reference gives the cache runs to free; the context is
    // a cleared block attached by hand.
    ASSERT_EQ(1, parse_rich_text_markup(cache, "<FONT face=\"A\" size=\"9\">a<B>b</B><REF ref=\"1\">-</REF></FONT>"));
    cache->context = static_cast<RichTextContext *>(allocate_cleared(sizeof(RichTextContext)));
    text->runtime->text_cache = cache;
    // Attaching the cache hands it to the release path, so the test does not free it itself.
    remove(text);
}

// What joining gives each kind: a cleared runtime state always (a block just
// freed full of other bytes is what the allocator hands out next), a runtime
// id to numbers and text zones, a timer entry to the timer, a count to
// containers, a fresh layout mark to texts that keep the box they were read
// with (a glued text is laid out to its content before it is drawn).
TEST_F(ObjectStateTest, RuntimeStateOfEachKindAsItJoins) {
    struct Case {
        int kind;
        const char *symbol;   // the name of a symbolic number
        int gets_id;
        int timer;
        int container;
        int text;             // laid out as it joins
    } cases[] = {
        {KIND_POINT_FREE, nullptr, 0, 0, 0, 0},
        {KIND_LINE_SEGMENT_BY_TWO_POINTS, nullptr, 0, 0, 0, 0},
        {KIND_NUMBER_FREE, nullptr, 1, 0, 0, 0},
        {KIND_NUMBER_BUILT, nullptr, 1, 0, 0, 0},
        {KIND_NUMBER_FREE_SYMBOLIC, "clock", 1, 0, 0, 0},
        {KIND_NUMBER_FREE_SYMBOLIC, "timer", 1, 1, 0, 0},
        {KIND_MACRO_INSTANCE_NUMBER, nullptr, 1, 0, 0, 0},
        {KIND_SLIDER, nullptr, 1, 0, 0, 0},
        {KIND_TEXT_FREE_TEXT_ZONE, nullptr, 1, 0, 0, 1},
        {KIND_TEXT_FREE, nullptr, 0, 0, 0, 1},
        {KIND_TEXT_GLUE, nullptr, 0, 0, 0, 0},
        {KIND_EXPRESSION, nullptr, 0, 0, 0, 0},
        {KIND_CONTAINER, nullptr, 0, 0, 1, 0},
    };
    // An all-zero reference block the size of the runtime state, used to compare each new state
    // against.
    const std::vector<unsigned char> cleared(sizeof(ObjectRuntimeState), 0);
    for (const Case &c : cases) {
        // The kind number plus the symbol name tells the two symbolic rows apart.
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.symbol ? c.symbol : ""));
        FigureObject *object =
            create_figure_object(figure->objects, c.kind, sizeof(FigureObject) + 1024, 0, nullptr);
        ASSERT_NE(nullptr, object);
        if (c.symbol) store_symbolic_number_name(object, c.symbol);
        const int timers = figure->timer_count;
        const int containers = figure->container_count;
        // A block of the same size is filled with a non-zero pattern and freed. If the join reuses
        // it, the memcmp below catches any byte left uncleared.
        void *used = allocate_block(sizeof(ObjectRuntimeState));
        ASSERT_NE(nullptr, used);
        memset(used, 0xA5, sizeof(ObjectRuntimeState));
        release_block(used);
        ASSERT_EQ(1, init_object_runtime(object, figure));
        ASSERT_NE(nullptr, object->runtime);
        EXPECT_EQ(0, memcmp(cleared.data(), object->runtime, cleared.size()));
        // gets_id is compared with the boolean id != 0, which is 0 or 1.
        EXPECT_EQ(c.gets_id, object->id != 0);
        EXPECT_EQ(timers + c.timer, figure->timer_count);
        EXPECT_EQ(containers + c.container, figure->container_count);
        EXPECT_EQ(c.text, object->layout_fresh);
        remove(object);
        // Removal gives back any container count the join added.
        EXPECT_EQ(containers, figure->container_count);
    }
}

// A log watching one figure: every object whose flags a change or a rule
// reaches, none of another figure, nothing once the watch has stopped; a log
// that got no memory says so.
TEST_F(ObjectStateTest, FlagChangeLogNotesEveryObjectTheRulesReach) {
    std::vector<FigureObject *> edges;
    std::vector<FigureObject *> corners;
    FigureObject *triangle = make_triangle(&edges, &corners);
    Figure *other = create_figure();
    ASSERT_NE(nullptr, other);
    FigureObject *elsewhere = create_figure_object(other->objects, KIND_POINT_FREE, sizeof(FigureObject) + 512, 0,
                                                   nullptr);
    // The log starts empty, with only the figure to watch set.
    FlagChangeLog log = {figure, nullptr, 0, 0, 0};
    watch_flag_changes(&log);
    // Hiding the triangle notes it and its three edges. The repeat call changes nothing and notes
    // nothing, and selecting in the other figure is not noted.
    set_object_hidden(figure, triangle, 1);
    set_object_hidden(figure, triangle, 1);   // no change, no note
    set_object_selected(other, elsewhere, 1);
    // Restoring one edge's flags notes it again, so edges[0] appears twice: the log keeps
    // duplicates. The hide after the watch stops is not noted.
    restore_object_flags(figure, edges[0], STATE_HIDDEN, 0);
    watch_flag_changes(nullptr);
    set_object_hidden(figure, corners[0], 1);
    std::vector<FigureObject *> noted(log.objects, log.objects + log.count);
    std::vector<FigureObject *> expected = {triangle, edges[0], edges[1], edges[2], edges[0]};
    // Both lists are sorted, since the test checks membership and multiplicity, not order.
    std::sort(noted.begin(), noted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, noted);
    EXPECT_EQ(0, log.overflowed);
    // Freeing the log empties its storage, so the same log can watch again.
    free_flag_change_log(&log);
    EXPECT_EQ(nullptr, log.objects);

    watch_flag_changes(&log);
    // With allocation failing, the unhide still takes effect, but the log cannot store a note: it
    // sets overflowed and keeps a count of 0.
    set_allocation_failure_countdown(0);
    set_object_hidden(figure, triangle, 0);
    set_allocation_failure_countdown(-1);
    watch_flag_changes(nullptr);
    EXPECT_EQ(1, log.overflowed);
    EXPECT_EQ(0, log.count);
    EXPECT_EQ(0, is_object_hidden(figure, edges[1]));
    free_flag_change_log(&log);
    // The second figure is freed here with its object; the fixture's figure goes in TearDown.
    free_figure(&other);
}

}  // namespace
