// The object graph kept consistent through moves, merges and deletions:
// the equivalent-object search, dependants and evaluation give the same
// answers as a figure built or deleted the plain way.
#include "core/base/core_memory.h"
#include "core/document/view_text.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_lists.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"

#include <gtest/gtest.h>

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

}  // namespace
