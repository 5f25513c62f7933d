// Deleting many selected objects at once leaves holes in the dependant arrays
// of the parents that survive and strikes them off at the end: the figure
// must come out exactly as when each object's entries go at once (the order
// of dependants drives evaluation and the saved text).
#include "core/base/core_memory.h"
#include "core/document/view_text.h"
#include "core/geometry/groups.h"
#include "core/graph/object_graph.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"

#include <gtest/gtest.h>

#include "tests/support/fixed_core_clock.h"

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// A hub A shared by every group, and a hub B of segments that a deletion of
// all of them takes too once it serves none (a holed parent that goes later).
Figure *make_hub_figure(int groups, std::vector<FigureObject *> *made) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 0, 0);
    for (int i = 0; i < groups; ++i) {
        const double angle = i * 0.1;
        FigureObject *p = create_free_point(list, 5 * __builtin_cos(angle), 5 * __builtin_sin(angle));
        FigureObject *middle = create_midpoint(list, a, p);
        create_circle_by_center_and_point(list, a, p);
        FigureObject *line = create_line_by_two_points(list, a, p);
        FigureObject *perpendicular = create_perpendicular_line(list, line, middle);
        create_point_on_object(list, perpendicular);
        create_segment(list, a, p);
    }
    FigureObject *b = create_free_point(list, 1, 1);
    std::vector<FigureObject *> grouped;
    for (int i = 0; i < 40; ++i) {
        FigureObject *end = create_free_point(list, i * 0.1, 2);
        grouped.push_back(create_segment(list, b, end));
        if (i % 3 == 0) grouped.push_back(end);
    }
    // A group of 54 members, made last as a user groups what is drawn.
    FigureObject *group = create_group(list);
    for (FigureObject *member : grouped) add_group_member(group, member);
    for (FigureObject *object = list->first; object; object = object->next) {
        init_object_runtime(object, figure);
        made->push_back(object);
    }
    return figure;
}

int release_handler(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

std::string saved_text(Figure *figure) {
    char *buffer = nullptr;
    int length = 0;
    if (write_figure_buffer(figure, nullptr, &length, &buffer) != 1) return "(not written)";
    std::string text(buffer, (size_t)length);
    release_block(buffer);
    return text;
}

// Each surviving object by its creation rank, with its dependants' ranks.
std::vector<std::vector<int>> dependant_ranks(Figure *figure, const std::vector<FigureObject *> &made) {
    std::map<const FigureObject *, int> rank;
    for (size_t i = 0; i < made.size(); ++i) rank[made[i]] = (int)i;
    std::vector<std::vector<int>> out;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        std::vector<int> row = {rank.at(object)};
        for (int i = 0; i < object->dependant_count; ++i) row.push_back(rank.at(object->dependants[i]));
        EXPECT_EQ(0, object->dependant_holes);
        if (object->kind == KIND_GROUP) {
            // The members after a separator no rank takes.
            row.push_back(-1);
            int count = 0;
            FigureObject *const *members = get_group_members(object, &count);
            for (int i = 0; i < count; ++i) row.push_back(rank.at(members[i]));
            EXPECT_EQ(count, get_group_member_count(object));
        }
        out.push_back(row);
    }
    return out;
}

TEST(BatchDeletion, LeavesTheFigureAsDeletingEachObjectAtOnce) {
    FixedCoreClock clock;
    const int groups = 12;  // A gets 48 dependants, B 40
    const struct {
        const char *name;
        int (*selected)(int rank, int count);
    } cases[] = {
        {"every other", [](int rank, int) { return rank % 2; }},
        {"every third", [](int rank, int) { return (int)(rank % 3 == 2); }},
        {"second half", [](int rank, int count) { return (int)(rank >= count / 2); }},
        {"the segments on B", [](int rank, int count) { return (int)(rank >= count - 81 && rank < count - 1 && rank % 2 == 0); }},
        {"all but the hubs", [](int rank, int count) { return (int)(rank != 0 && rank != count - 82); }},
        {"all", [](int, int) { return 1; }},
        {"the group's points", [](int rank, int count) { return (int)(rank >= count - 81 && rank < count - 1 && rank % 2 == 1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FigureObject *> made_fast, made_slow;
        Figure *fast = make_hub_figure(groups, &made_fast);
        Figure *slow = make_hub_figure(groups, &made_slow);
        const int count = (int)made_fast.size();
        for (int i = 0; i < count; ++i)
            if (c.selected(i, count)) set_object_selected(fast, made_fast[i], 1);
        ASSERT_EQ(1, delete_selected_objects(fast));

        // The same objects deleted one cascade at a time in list order, each
        // entry removed from its parents at once.
        std::map<const FigureObject *, int> fast_rank, slow_rank;
        for (int i = 0; i < count; ++i) {
            fast_rank[made_fast[i]] = i;
            slow_rank[made_slow[i]] = i;
        }
        std::vector<bool> kept(count, false);
        for (FigureObject *object = fast->objects->first; object; object = object->next)
            kept[fast_rank.at(object)] = true;
        ASSERT_LT(fast->objects->count, count);
        for (;;) {
            FigureObject *doomed = slow->objects->first;
            while (doomed && kept[slow_rank.at(doomed)]) doomed = doomed->next;
            if (!doomed) break;
            ASSERT_EQ(1, delete_object_cascade(slow->objects, &doomed, release_handler, slow));
        }
        ASSERT_EQ(slow->objects->count, fast->objects->count);
        EXPECT_EQ(dependant_ranks(slow, made_slow), dependant_ranks(fast, made_fast));
        EXPECT_EQ(saved_text(slow), saved_text(fast));
        free_figure(&fast);
        free_figure(&slow);
    }
}

// A figure of many kinds around one hub point, with texts that show
// numbers, labels, polygons with their edges and vertices, and groups large
// enough to leave holes, nested in one another.
Figure *make_mixed_figure(unsigned seed, std::vector<FigureObject *> *made) {
    std::mt19937 rng(seed);
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    std::vector<FigureObject *> points, lines, circles, polygons, numbers;
    FigureObject *hub = create_free_point(list, 0, 0);
    points.push_back(hub);
    auto pick = [&](std::vector<FigureObject *> &from) { return from[rng() % from.size()]; };
    auto place = [&]() { return (int)(rng() % 100) * 0.1; };
    for (int i = 0; i < 30; ++i) points.push_back(create_free_point(list, place(), place() + 1));
    FigureObject *group = create_group(list);
    for (int step = 0; step < 260; ++step) {
        FigureObject *o = nullptr;
        FigureObject *p = pick(points);
        switch (rng() % 16) {
        case 0: points.push_back(create_free_point(list, place(), place())); break;
        case 1: lines.push_back(create_segment(list, rng() % 2 ? hub : pick(points), p)); break;
        case 2: lines.push_back(create_line_by_two_points(list, hub, p)); break;
        case 3: circles.push_back(create_circle_by_center_and_point(list, hub, p)); break;
        case 4: if (!lines.empty()) points.push_back(create_point_on_object(list, pick(lines))); break;
        case 5: points.push_back(create_midpoint(list, hub, p)); break;
        case 6: {
            FigureObject *corners[3] = {hub, p, pick(points)};
            o = create_polygon(list, corners, 3);
            if (o) {
                polygons.push_back(o);
                for (int k = 0; k < 3; ++k) create_polygon_edge(list, o, k);
            }
            break;
        }
        case 7: if (!polygons.empty()) points.push_back(create_polygon_vertex(list, pick(polygons), (int)(rng() % 3))); break;
        case 8: create_glued_text(list, &p, 1); break;
        case 9: if (!circles.empty()) points.push_back(create_point_on_object(list, pick(circles))); break;
        case 10:
            o = create_distance_number(list, hub, p);
            if (o) {
                numbers.push_back(o);
                create_glued_text(list, &o, 1);
            }
            break;
        case 11: if (!lines.empty()) lines.push_back(create_perpendicular_line(list, pick(lines), p)); break;
        case 12: if (p != hub) add_group_member(group, create_segment(list, hub, p)); break;
        case 13: if (p != hub) add_group_member(group, create_midpoint(list, hub, p)); break;
        case 14:
            if (!numbers.empty()) {
                int slot = 0;
                add_object_link(create_free_text(list), pick(numbers), &slot);
            }
            break;
        case 15: polygons.push_back(create_regular_polygon(list, hub, p, 4 + (int)(rng() % 3), 1)); break;
        }
        for (std::vector<FigureObject *> *v : {&points, &lines, &circles, &polygons})
            if (!v->empty() && !v->back()) v->pop_back();
    }
    FigureObject *big = create_group(list);
    int rank = 0;
    for (FigureObject *object = list->first; object; object = object->next, ++rank)
        // Texts stay out: an emptied text goes only when the whole deletion
        // is over, so a group it was in keeps one member more at the group
        // test of later members than when each object is deleted alone.
        if (object->kind != KIND_GROUP && !is_text_kind(object->kind) && rank % 3 == 0 && !object->owner_group)
            add_group_member(big, object);
    FigureObject *outer = create_group(list);
    add_group_member(outer, big);
    add_group_member(outer, group);
    for (int i = 0; i < 40; ++i) add_group_member(outer, create_free_point(list, i, 7));
    for (FigureObject *object = list->first; object; object = object->next) {
        init_object_runtime(object, figure);
        made->push_back(object);
    }
    return figure;
}

// Deleting a selection at once, which runs as a batch, and deleting its
// objects one selection at a time, in list order, leave the same figure:
// the auxiliary objects that go with each one are judged alike.
TEST(BatchDeletion, DeletingASelectionEqualsDeletingItsObjectsOneByOne) {
    FixedCoreClock clock;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << mode);
            std::vector<FigureObject *> made_batch, made_single;
            Figure *batch = make_mixed_figure(seed, &made_batch);
            Figure *single = make_mixed_figure(seed, &made_single);
            ASSERT_EQ(made_batch.size(), made_single.size());
            std::mt19937 rng(seed * 7 + mode);
            std::vector<int> chosen;
            for (size_t i = 0; i < made_batch.size(); ++i)
                if ((mode == 0 && rng() % 2) || (mode == 1 && rng() % 5 == 0) || (mode == 2 && rng() % 10 < 8))
                    chosen.push_back((int)i);
            for (int i : chosen) set_object_selected(batch, made_batch[i], 1);
            ASSERT_EQ(1, delete_selected_objects(batch));
            for (int i : chosen) {
                bool alive = false;
                for (FigureObject *object = single->objects->first; object && !alive; object = object->next)
                    alive = object == made_single[i];
                if (!alive) continue;
                set_object_selected(single, made_single[i], 1);
                ASSERT_EQ(1, delete_selected_objects(single));
            }
            EXPECT_EQ(single->objects->count, batch->objects->count);
            EXPECT_EQ(saved_text(single), saved_text(batch));
            free_figure(&batch);
            free_figure(&single);
        }
    }
}

}  // namespace
