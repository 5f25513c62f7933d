// Parent-list checks: a missing list or parent, non-points among points, and
// a parent given twice.
#include "core/geometry/parent_checks.h"

#include "core/model/builders.h"
#include "core/graph/object_graph.h"

#include "support/figure_list_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fixture supplies the figure list that the builders add to.
class ParentChecksTest : public FigureListTest {};

TEST_F(ParentChecksTest, PresentPointsAndDistinct) {
    // k is a number, not a point.
    FigureObject *a = point(0, 0), *b = point(1, 0), *k = number(2);
    struct Case {
        const char *name;
        std::vector<FigureObject *> parents;
        int present, points, distinct;
    };
    // Each case gives the expected result of the three checks, 1 or 0. A null parent makes
    // are_all_points 0 but does not break distinctness.
    const Case cases[] = {
        {"two points", {a, b}, 1, 1, 1},
        {"a point twice", {a, a}, 1, 1, 0},
        {"a number among points", {a, k, b}, 1, 0, 1},
        {"a missing parent", {a, nullptr}, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *const *parents = c.parents.data();
        int count = (int)c.parents.size();
        EXPECT_EQ(c.present, has_all_parents(parents, count));
        EXPECT_EQ(c.points, are_all_points(parents, count));
        EXPECT_EQ(c.distinct, are_pairwise_distinct(parents, count));
    }
    FigureObject *one[1] = {a};
    // A null array and a count of 0 both count as missing parents. One point passes.
    EXPECT_EQ(0, has_all_parents(nullptr, 1));
    EXPECT_EQ(0, has_all_parents(one, 0));
    EXPECT_EQ(1, has_all_parents(one, 1));
}

}  // namespace
