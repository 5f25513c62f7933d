// The object graph kept consistent through moves, merges and deletions:
// the equivalent-object search, dependants and evaluation give the same
// answers as a figure built or deleted the plain way.
#include "core/base/core_memory.h"
#include "core/document/view_text.h"
#include "core/geometry/point_objects.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_lists.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// Two points that share more dependants than the equivalence search walks,
// so that it answers from the list's index.
TEST(GraphConsistency, AnObjectMovedInTheListIsStillReused) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 0, 0);
    FigureObject *b = create_free_point(list, 1, 0);
    for (int i = 0; i < 20; ++i) {
        FigureObject *p = create_free_point(list, i, 3);
        create_segment(list, a, p);
        create_segment(list, b, p);
    }
    FigureObject *ab = create_segment(list, a, b);
    ASSERT_EQ(ab, create_segment(list, b, a));
    ASSERT_EQ(1, move_object_before(a->next, ab, list));
    const int count = list->count;
    EXPECT_EQ(ab, create_segment(list, b, a));
    EXPECT_EQ(count, list->count);
    free_figure(&figure);
}

// Redefining a point as one of its own parents: what was built on it moves
// onto that parent, and the objects built on the point's dependants stay.
TEST(GraphConsistency, MergingAPointIntoItsParentKeepsWhatHangsOnItsDependants) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    FigureObject *q = create_free_point(list, 0, 0);
    FigureObject *b = create_free_point(list, 4, 0);
    FigureObject *p = create_midpoint(list, q, b);
    // The midpoint of p and b becomes the midpoint of q and b, which p is.
    FigureObject *m = create_midpoint(list, p, b);
    FigureObject *c = create_free_point(list, 9, 9);
    FigureObject *s = create_segment(list, m, c);
    ASSERT_EQ(1, merge_objects(q, p, nullptr, nullptr, nullptr));
    ASSERT_EQ(1, delete_object_cascade(list, &p, nullptr, nullptr));
    std::vector<FigureObject *> left;
    for (FigureObject *object = list->first; object; object = object->next) left.push_back(object);
    EXPECT_EQ((std::vector<FigureObject *>{q, b, m, c, s}), left);
    ASSERT_EQ(2, m->parent_count);
    EXPECT_EQ(q, m->parents[0]);
    EXPECT_EQ(m, s->parents[0]);
    ASSERT_EQ(1, evaluate_object(s));
    EXPECT_TRUE(s->defined);
    free_figure(&figure);
}

// A duplicate that an earlier dependant of the kept object already stands
// for is left for the caller to delete, not deleted by the merge as well.
TEST(GraphConsistency, MergingADuplicateOfAnEarlierDependantDeletesItOnce) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    FigureObject *q = create_free_point(list, 0, 0);
    FigureObject *b = create_free_point(list, 4, 0);
    FigureObject *r = create_midpoint(list, q, b);
    // A second midpoint of the same points, as a read figure may hold.
    FigureObject *parents[2] = {q, b};
    const size_t payload = (size_t)get_point_payload_size(r->kind);
    FigureObject *d = create_figure_object(list, r->kind, sizeof(FigureObject) + payload, 2, parents);
    ASSERT_NE(nullptr, d);
    memcpy(reinterpret_cast<char *>(d) + sizeof(FigureObject), reinterpret_cast<char *>(r) + sizeof(FigureObject), payload);
    ASSERT_EQ(1, are_objects_equivalent(d, r));
    FigureObject *c = create_free_point(list, 9, 9);
    FigureObject *s = create_segment(list, d, c);
    int deleted = 0;
    auto count_deleted = [](FigureObject *, void *count) {
        ++*static_cast<int *>(count);
        return 1;
    };
    ASSERT_EQ(1, merge_objects(q, d, nullptr, count_deleted, &deleted));
    EXPECT_EQ(0, deleted);
    EXPECT_EQ(q, s->parents[0]);
    ASSERT_EQ(1, delete_object_cascade(list, &d, count_deleted, &deleted));
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(5, list->count);
    free_figure(&figure);
}

}  // namespace
