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
#include "core/model/object_state.h"

#include <gtest/gtest.h>

#include <map>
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

}  // namespace
