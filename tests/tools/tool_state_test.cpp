// The tool state record: the pick counter kept by the lists, resets, the
// saved macro lists, pick feedback, and the teardown of a construction whose
// hovered point stands on an auxiliary polygon edge.
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/tools/construction_tools.h"
#include "core/graph/object_lists.h"
#include "support/tool_fixtures.h"

#include <functional>
#include <vector>

namespace {

enum { POINT_TOOL = 34, LINE_TOOL = 40, SEGMENT_TOOL = 42 };

class ToolStateTest : public ToolFigureTest {
protected:
    bool alive(const FigureObject *object) const {
        for (FigureObject *o = list->first; o; o = o->next)
            if (o == object) return true;
        return false;
    }
    // Every entry of every list is an object of the figure.
    void expect_lists_sound() const {
        const ToolState *s = tool();
        if (s->hovered) {
            EXPECT_TRUE(alive(s->hovered));
        }
        for (const ToolObjectList *l : {&s->picked, &s->auxiliary, &s->candidates, &s->macro_inputs,
                                        &s->macro_outputs})
            for (int i = 0; i < l->count; ++i) EXPECT_TRUE(alive(l->objects[i]));
    }
    // A point as the tool makes it: in the figure, not yet kept.
    FigureObject *made(double x, double y) { return create_free_point(list, x, y); }
};

TEST_F(ToolStateTest, CounterRules) {
    use(SEGMENT_TOOL);
    struct Case {
        const char *name;
        std::function<void(ToolState *, FigureObject *t, FigureObject *e)> run;
        int t_alive, t_count, e_count;
    } cases[] = {
        {"hovered and candidate count twice",
         [](ToolState *s, FigureObject *t, FigureObject *) {
             set_tool_hovered(s, t, 1);
             add_tool_candidate(t, s, 1);
         },
         1, 2, 0},
        {"popping one of two references keeps it",
         [](ToolState *s, FigureObject *t, FigureObject *) {
             set_tool_hovered(s, t, 1);
             add_tool_candidate(t, s, 1);
             pop_tool_list(s, TOOL_LIST_HOVERED, 1);
         },
         1, 1, 0},
        {"popping the second deletes it",
         [](ToolState *s, FigureObject *t, FigureObject *) {
             set_tool_hovered(s, t, 1);
             add_tool_candidate(t, s, 1);
             pop_tool_list(s, TOOL_LIST_HOVERED, 1);
             pop_tool_list(s, TOOL_LIST_CANDIDATES, 1);
         },
         0, 0, 0},
        {"an existing object is never deleted by a release",
         [](ToolState *s, FigureObject *, FigureObject *e) {
             set_tool_hovered(s, e, 0);
             pop_tool_list(s, TOOL_LIST_HOVERED, 1);
         },
         1, 0, 0},
        {"reset deletes what the tool made and keeps the rest",
         [](ToolState *s, FigureObject *t, FigureObject *e) {
             add_to_tool_list(s, TOOL_LIST_PICKED, e, 0);
             add_to_tool_list(s, TOOL_LIST_PICKED, t, 1);
             reset_tool_state(s);
         },
         0, 0, 0},
        {"a pop without release leaves a figure object",
         [](ToolState *s, FigureObject *t, FigureObject *) {
             add_tool_candidate(t, s, 1);
             pop_tool_list(s, TOOL_LIST_CANDIDATES, 0);
         },
         1, 0, 0},
        {"moving the hovered object keeps its count",
         [](ToolState *s, FigureObject *t, FigureObject *) {
             set_tool_hovered(s, t, 1);
             move_hovered_to_tool_list(s, TOOL_LIST_PICKED);
         },
         1, 1, 0},
        {"a picked object hovered again outlives the hover moving on",
         [](ToolState *s, FigureObject *t, FigureObject *e) {
             add_to_tool_list(s, TOOL_LIST_PICKED, t, 1);
             set_tool_hovered(s, t, 0);
             set_tool_hovered(s, e, 0);
         },
         1, 1, 0},
        {"removal from the middle of a list",
         [](ToolState *s, FigureObject *t, FigureObject *e) {
             add_to_tool_list(s, TOOL_LIST_PICKED, t, 1);
             add_to_tool_list(s, TOOL_LIST_PICKED, e, 0);
             remove_from_tool_list(s, t, TOOL_LIST_PICKED, 1);
         },
         0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *e = point(9, 9);
        FigureObject *t = made(-9, -9);
        int before = count();
        c.run(tool(), t, e);
        EXPECT_EQ(c.t_alive, alive(t));
        if (c.t_alive) {
            EXPECT_EQ(c.t_count, t->tool_use_count);
        }
        EXPECT_TRUE(alive(e));
        EXPECT_EQ(c.e_count, e->tool_use_count);
        EXPECT_EQ(before - (c.t_alive ? 0 : 1), count());
        expect_lists_sound();
        reset_tool_state(tool());
        if (alive(t)) t->tool_use_count = 0;
    }
}

TEST_F(ToolStateTest, SavedMacroListsSurviveResetsAndToolSwitches) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(2, 0);
    ASSERT_EQ(1, set_tool_family(tool(), TOOL_FAMILY_MACRO_INPUTS));
    set_tool_hovered(tool(), a, 0);
    EXPECT_EQ(1, commit_tool_step(list, nullptr, tool()));
    set_tool_hovered(tool(), b, 0);
    EXPECT_EQ(1, commit_tool_step(list, nullptr, tool()));
    ASSERT_EQ(2, tool()->macro_inputs.count);
    reset_tool_state(tool());
    ASSERT_EQ(1, set_tool_family(tool(), 9));
    EXPECT_EQ(2, tool()->macro_inputs.count);
    EXPECT_EQ(0, tool()->picked.count);
    ASSERT_EQ(1, set_tool_family(tool(), TOOL_FAMILY_MACRO_INPUTS));
    ASSERT_EQ(2, tool()->picked.count);
    EXPECT_EQ(a, tool()->picked.objects[0]);
    EXPECT_EQ(b, tool()->picked.objects[1]);
    // Picking an input again takes it out.
    set_tool_hovered(tool(), a, 0);
    EXPECT_EQ(1, commit_tool_step(list, nullptr, tool()));
    ASSERT_EQ(1, tool()->macro_inputs.count);
    EXPECT_EQ(b, tool()->macro_inputs.objects[0]);
    EXPECT_EQ(1, forget_macro_object(tool(), b));
    EXPECT_EQ(0, forget_macro_object(tool(), b));
    EXPECT_EQ(0, tool()->macro_inputs.count);
    EXPECT_EQ(0, forget_macro_object(nullptr, b));
    EXPECT_TRUE(alive(a) && alive(b));
}

TEST_F(ToolStateTest, PickFeedbackAndPointDistance) {
    use(SEGMENT_TOOL);
    FigureObject *e = point(0, 0);
    FigureObject *t = made(1, 1);
    FigureObject *square[4] = {point(3, 0), point(5, 0), point(5, 2), point(3, 2)};
    FigureObject *polygon = keep(create_polygon(list, square, 4));
    FigureObject *edge = create_polygon_edge(list, polygon, 0);
    ASSERT_NE(nullptr, edge);
    struct Case {
        const char *name;
        FigureObject *hovered;
        int hovered_counted;
        FigureObject *candidate;
        int candidate_counted;
        int feedback;
    } cases[] = {
        {"nothing", nullptr, 0, nullptr, 0, 0},
        {"an existing object", e, 0, nullptr, 0, 1},
        {"a preview", t, 1, nullptr, 0, 2},
        {"a made polygon edge", edge, 1, nullptr, 0, 1},
        {"a made candidate", nullptr, 0, t, 1, 2},
        {"an existing candidate", nullptr, 0, e, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hovered) set_tool_hovered(tool(), c.hovered, c.hovered_counted);
        if (c.candidate) add_tool_candidate(c.candidate, tool(), c.candidate_counted);
        EXPECT_EQ(c.feedback, get_tool_pick_feedback(tool()));
        // Let go without deleting, so that each case starts from the same objects.
        pop_tool_list(tool(), TOOL_LIST_HOVERED, 0);
        clear_tool_list(TOOL_LIST_CANDIDATES, tool(), 0);
    }
    ToolEvent event = {};
    event.position = Point2D{0.1, 0.1};
    EXPECT_EQ(1, is_point_within(0.2, e, &event));
    EXPECT_EQ(0, is_point_within(0.1, e, &event));
    EXPECT_EQ(0, is_point_within(0.0, e, &event));
    EXPECT_EQ(0, is_point_within(0.2, polygon, &event));
}

// The line tool with one pick hovers the crossing of a segment and the edge
// of a polygon: the crossing is a new point built on a new edge, which sits
// in the auxiliary list. Ending the construction from there must free both
// without touching either again.
TEST_F(ToolStateTest, EndingAConstructionOnAnEdgeCrossing) {
    struct Case {
        const char *name;
        std::function<void(ToolStateTest *)> end;
    } cases[] = {
        {"tool switch", [](ToolStateTest *t) { t->use(TOOL_POINTER); }},
        {"switch to another construction tool", [](ToolStateTest *t) { t->use(SEGMENT_TOOL); }},
        {"Escape", [](ToolStateTest *t) { figure_key_press(t->figure, FIGURE_KEY_ESCAPE); }},
        {"Backspace", [](ToolStateTest *t) { figure_key_press(t->figure, FIGURE_KEY_BACKSPACE); }},
        {"reset", [](ToolStateTest *t) { reset_tool_state(t->tool()); }},
        {"the polygon deleted under the preview",
         [](ToolStateTest *t) {
             FigureObject *polygon = t->list->last;
             while (polygon && polygon->kind != KIND_POLYGON_BY_N_POINTS) polygon = polygon->previous;
             ASSERT_NE(nullptr, polygon);
             delete_object(t->list, t->figure,
                           [](FigureObject *o, void *f) { return release_deleted_object(o, (Figure *)f); },
                           &polygon);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *a = point(-3, -3);
        FigureObject *square[4] = {point(0, 0), point(4, 0), point(4, 4), point(0, 4)};
        keep(create_polygon(list, square, 4));
        keep(create_segment(list, point(2, -2), point(2, 2)));
        int before = count();
        use(LINE_TOOL);
        click(-3, -3);
        ASSERT_EQ(1, tool()->picked.count);
        ASSERT_EQ(a, tool()->picked.objects[0]);
        move(2, 0);
        ASSERT_NE(nullptr, tool()->hovered);
        ASSERT_EQ(KIND_POINT_INTERS, tool()->hovered->kind);
        ASSERT_TRUE(is_tool_made(tool()->hovered));
        ASSERT_EQ(1, tool()->auxiliary.count);
        EXPECT_EQ(KIND_LINE_EDGE_OF_POLYGON, tool()->auxiliary.objects[0]->kind);
        ASSERT_NE(nullptr, candidate(0));
        EXPECT_EQ(before + 3, count()) << "edge, crossing and line";

        c.end(this);
        expect_lists_sound();
        use(TOOL_POINTER);
        EXPECT_EQ(0, tool()->auxiliary.count);
        EXPECT_EQ(nullptr, tool()->hovered);
        for (FigureObject *o = list->first; o; o = o->next) EXPECT_EQ(0, o->tool_use_count);
        while (list->first) {
            FigureObject *first = list->first;
            delete_object(list, figure, [](FigureObject *o, void *f) { return release_deleted_object(o, (Figure *)f); },
                          &first);
        }
    }
}

// A script deletes the centre of the first of two circles whose two crossings
// are previewed: the cascade reaches one preview, whose notice resets the
// construction while the cascade still names the other preview. The reset
// must leave that one to the cascade and delete its own leftovers later.
TEST_F(ToolStateTest, DeletionElsewhereDuringAPreview) {
    FigureObject *centre = point(0, 0);
    keep(create_circle_by_center_and_point(list, centre, point(2, 0)));
    keep(create_circle_by_center_and_point(list, point(3, 0), point(1, 0)));
    FigureObject *far_point = point(9, 9);
    use(38);
    click(0, -2);
    move(3, -2);
    ASSERT_EQ(2, tool()->candidates.count);
    delete_object(list, figure, [](FigureObject *o, void *f) { return release_deleted_object(o, (Figure *)f); },
                  &centre);
    expect_lists_sound();
    EXPECT_EQ(0, tool()->picked.count);
    move(9, 9.05);
    expect_lists_sound();
    EXPECT_EQ(0, tool()->deferred.count);
    use(TOOL_POINTER);
    for (FigureObject *o = list->first; o; o = o->next) EXPECT_EQ(0, o->tool_use_count);
    // The second circle and its points stay, the first circle is gone.
    EXPECT_TRUE(alive(far_point));
    EXPECT_EQ(5, count());
}

TEST_F(ToolStateTest, UndoAndCommitResults) {
    FigureObject *a = point(0, 0);
    use(SEGMENT_TOOL);
    ObjectList *other = create_object_list();
    struct Case { const char *name; int undo, commit; ObjectList *l; ToolState *s; } cases[] = {
        {"null list", -1, -1, nullptr, tool()},
        {"null state", -1, -1, list, nullptr},
        {"foreign list", -2, -2, other, tool()},
        {"nothing pending", 0, 0, list, tool()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.undo, undo_last_pick(c.l, c.s));
        EXPECT_EQ(c.commit, commit_tool_step(c.l, nullptr, c.s));
    }
    free_object_list(&other, nullptr, nullptr);
    // One pick: undone with 1, then nothing is left to undo.
    click(0, 0);
    ASSERT_EQ(1, tool()->picked.count);
    EXPECT_EQ(1, undo_last_pick(list, tool()));
    EXPECT_EQ(0, tool()->picked.count);
    EXPECT_EQ(0, undo_last_pick(list, tool()));
    EXPECT_TRUE(alive(a));
    // Family 0 and families beyond the table.
    use(TOOL_POINTER);
    EXPECT_EQ(-3, commit_tool_step(list, nullptr, tool()));
    tool()->family = 81;
    EXPECT_EQ(-99, commit_tool_step(list, nullptr, tool()));
    tool()->family = 0;
    EXPECT_EQ(0, set_tool_family(tool(), 81));
}

// A refused pick: a point the pick made goes, an existing one stays, and the
// pair is cleared either way. The first unpicked object of the pick list
// passes over picked objects and those the test refuses.
TEST_F(ToolStateTest, RefusedPicksAndTheFirstUnpickedObject) {
    use(SEGMENT_TOOL);
    FigureObject *e = point(0, 0);
    FigureObject *t = made(1, 1);
    EXPECT_EQ(0, refuse_tool_pick(tool(), nullptr, nullptr));
    struct Case {
        const char *name;
        FigureObject *object;
        int created;
        bool stays;
    } cases[] = {
        {"an existing point", e, 0, true},
        {"a made point", t, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *found = c.object;
        int created = c.created;
        EXPECT_EQ(1, refuse_tool_pick(tool(), &found, &created));
        EXPECT_EQ(nullptr, found);
        EXPECT_EQ(0, created);
        EXPECT_EQ(c.stays, alive(c.object));
    }
    expect_lists_sound();

    FigureObject *b = point(3, 0);
    click(0, 0);
    ASSERT_EQ(1, tool()->picked.count);
    ASSERT_EQ(e, get_tool_pick(tool(), 0));
    FigureObject *picks[2] = {e, b};
    ToolEvent event = {};
    event.pick_count = 2;
    event.picks = picks;
    EXPECT_EQ(b, first_unpicked_tool_object(tool(), &event, is_point_object));
    EXPECT_EQ(nullptr, first_unpicked_tool_object(tool(), &event, is_line_object));
    EXPECT_EQ(nullptr, first_unpicked_tool_object(tool(), &event, nullptr));
    EXPECT_EQ(nullptr, first_unpicked_tool_object(tool(), nullptr, is_point_object));
    EXPECT_EQ(nullptr, first_unpicked_tool_object(nullptr, &event, is_point_object));
}

// A point on a curve or in a region is placed where the curve passes nearest
// the pointer, which may lie farther from the pointer than the pick list
// reaches: an existing point standing there is then not listed, and the new
// point would be made on top of it (a double click near a curve gave two
// points on one place). The point standing there is taken instead.
TEST_F(ToolStateTest, APlacedPointOnAnExistingOneTakesThatPoint) {
    use(POINT_TOOL);
    FigureObject *circle = keep(create_circle_by_center_and_point(list, point(0, 0), point(5, 0)));
    FigureObject *square[4] = {point(10, 0), point(14, 0), point(14, 4), point(10, 4)};
    FigureObject *polygon = keep(create_polygon(list, square, 4));
    struct Case {
        const char *name;
        FigureObject *carrier;
        int sources;
        Point2D at;       // where the existing point is placed
        Point2D pointer;  // within reach of it, which the pick list misses
    } cases[] = {
        {"on a circle", circle, POINT_SOURCE_ON_OBJECT, {0, 5}, {0, 5.1}},
        {"in a polygon", polygon, POINT_SOURCE_IN_REGION, {12, 2}, {12, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before_existing = count();
        FigureObject *existing = c.sources == POINT_SOURCE_ON_OBJECT ? create_point_on_object(list, c.carrier)
                                                                     : create_point_in_region(list, c.carrier);
        ASSERT_NE(nullptr, existing);
        ASSERT_EQ(before_existing + 1, count());
        keep(existing);
        if (c.sources == POINT_SOURCE_ON_OBJECT)
            place_point_on_object(existing, &c.at);
        else
            place_point_in_region(existing, &c.at);
        invalidate_dependants(existing);
        ASSERT_NEAR(c.at.x, where(existing).x, 1e-9);
        ASSERT_NEAR(c.at.y, where(existing).y, 1e-9);
        FigureObject *picks[1] = {c.carrier};
        ToolEvent event = {};
        event.position = c.pointer;
        event.pick_count = 1;
        event.picks = picks;
        const int before = count();
        int created = -1;
        FigureObject *found = pick_tool_point(tool(), &event, c.sources, &created);
        EXPECT_EQ(existing, found);
        EXPECT_EQ(0, created);
        EXPECT_EQ(before, count());
    }
}

}  // namespace
