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
#include "tests/support/graph_soundness.h"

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

// Numbers that their builders keep apart stay apart when a redefinition
// brings them onto the same parents: an angle is measured at its middle
// point, and an expression takes its numbers as its variables in turn.
TEST(GraphConsistency, MergingKeepsApartNumbersTheirBuildersKeepApart) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 0, 0);
    FigureObject *b = create_free_point(list, 4, 0);
    FigureObject *c = create_free_point(list, 0, 4);
    FigureObject *d = create_free_point(list, 9, 9);
    FigureObject *at_b = create_three_point_angle_number(list, a, b, c);
    FigureObject *at_a = create_three_point_angle_number(list, b, a, d);
    // DBA, which becomes CBA: the angle at b read the other way round.
    FigureObject *mirrored = create_three_point_angle_number(list, d, b, a);
    FigureObject *n1 = create_free_number(list, 2);
    FigureObject *n2 = create_free_number(list, 3);
    FigureObject *n3 = create_free_number(list, 5);
    FigureObject *expression = create_expression(list, "x-y");
    FigureObject *forward[2] = {n1, n2};
    FigureObject *backward[2] = {n2, n3};
    FigureObject *difference = create_expression_result_number(list, expression, forward, 2);
    FigureObject *reversed = create_expression_result_number(list, expression, backward, 2);
    ASSERT_TRUE(at_b && at_a && mirrored && difference && reversed);
    ASSERT_NE(at_b, mirrored);

    // d becomes c: the angle at a is now BAC, beside ABC.
    ASSERT_EQ(1, merge_objects(c, d, nullptr, nullptr, nullptr));
    ASSERT_EQ(1, delete_object_cascade(list, &d, nullptr, nullptr));
    // n3 becomes n1: the second result now takes (n2, n1).
    ASSERT_EQ(1, merge_objects(n1, n3, nullptr, nullptr, nullptr));
    ASSERT_EQ(1, delete_object_cascade(list, &n3, nullptr, nullptr));

    std::vector<FigureObject *> left;
    for (FigureObject *object = list->first; object; object = object->next) left.push_back(object);
    EXPECT_EQ((std::vector<FigureObject *>{a, b, c, at_b, at_a, n1, n2, expression, difference, reversed}), left);
    const int count = list->count;
    EXPECT_EQ(at_a, create_three_point_angle_number(list, b, a, c));
    EXPECT_EQ(at_a, create_three_point_angle_number(list, c, a, b));
    EXPECT_EQ(at_b, create_three_point_angle_number(list, c, b, a));
    FigureObject *swapped[2] = {n2, n1};
    EXPECT_EQ(reversed, create_expression_result_number(list, expression, swapped, 2));
    EXPECT_EQ(count, list->count);
    free_figure(&figure);
}

// Every copy of a number is made anew, each with a label of its own (a
// number pasted linked into two places): a merge that makes two measures one
// leaves all the copies of the kept measure and their labels standing.
TEST(GraphConsistency, AMergeKeepsEveryCopyOfANumber) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    FigureObject *p = create_free_point(list, 0, 0);
    FigureObject *q = create_free_point(list, 0, 0);
    FigureObject *a = create_free_point(list, 4, 3);
    FigureObject *kept = create_distance_number(list, p, a);
    FigureObject *merged = create_distance_number(list, q, a);
    FigureObject *first = create_number_copy(list, kept);
    FigureObject *second = create_number_copy(list, kept);
    FigureObject *third = create_number_copy(list, merged);
    ASSERT_TRUE(first && second && third);
    ASSERT_NE(first, second);
    FigureObject *labels[3] = {create_glued_text(list, &first, 1), create_glued_text(list, &second, 1),
                               create_glued_text(list, &third, 1)};
    ASSERT_TRUE(labels[0] && labels[1] && labels[2]);
    ASSERT_EQ(1, merge_objects(p, q, nullptr, nullptr, nullptr));
    ASSERT_EQ(1, delete_object_cascade(list, &q, nullptr, nullptr));
    EXPECT_EQ("", graph_fault(list));
    std::vector<FigureObject *> left;
    for (FigureObject *object = list->first; object; object = object->next) left.push_back(object);
    EXPECT_EQ((std::vector<FigureObject *>{p, a, kept, first, second, third, labels[0], labels[1], labels[2]}), left);
    EXPECT_EQ(kept, third->parents[0]);
    free_figure(&figure);
}

// The instances of a macro take their inputs in turn, as their builder does:
// a ray made by a macro from (P, Q) is not the one made from (Q, P), and a
// merge of some other point into P leaves both standing.
TEST(GraphConsistency, AMergeKeepsApartInstancesWithSwappedInputs) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 0, 0);
    FigureObject *b = create_free_point(list, 4, 0);
    FigureObject *ray = create_ray_by_two_points(list, a, b);
    FigureObject *initials[2] = {a, b};
    FigureObject *macro = create_macro(list, initials, 2, &ray, 1);
    ASSERT_NE(nullptr, macro);
    FigureObject *p = create_free_point(list, 1, 1);
    FigureObject *q = create_free_point(list, 5, 2);
    FigureObject *forward_inputs[3] = {macro, p, q};
    FigureObject *backward_inputs[3] = {macro, q, p};
    FigureObject *forward = create_macro_instance(list, 3, forward_inputs, 0);
    FigureObject *backward = create_macro_instance(list, 3, backward_inputs, 0);
    ASSERT_TRUE(forward && backward);
    ASSERT_NE(forward, backward);
    EXPECT_EQ(0, are_objects_equivalent(forward, backward));
    FigureObject *c = create_free_point(list, 1, 1);
    FigureObject *d = create_free_point(list, 7, 7);
    FigureObject *segment = create_segment(list, c, d);
    ASSERT_EQ(1, merge_objects(p, c, nullptr, nullptr, nullptr));
    ASSERT_EQ(1, delete_object_cascade(list, &c, nullptr, nullptr));
    EXPECT_EQ("", graph_fault(list));
    std::vector<FigureObject *> left;
    for (FigureObject *object = list->first; object; object = object->next) left.push_back(object);
    EXPECT_EQ((std::vector<FigureObject *>{a, b, ray, macro, p, q, forward, backward, d, segment}), left);
    EXPECT_EQ(p, segment->parents[0]);
    free_figure(&figure);
}

TEST(GraphConsistency, ObjectsTheBuildersKeepApartAreNotEquivalent) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 0, 0);
    FigureObject *b = create_free_point(list, 4, 0);
    FigureObject *c = create_free_point(list, 0, 4);
    FigureObject *n1 = create_free_number(list, 2);
    FigureObject *n2 = create_free_number(list, 3);
    FigureObject *expression = create_expression(list, "x-y");
    FigureObject *forward[2] = {n1, n2};
    FigureObject *backward[2] = {n2, n1};
    const struct {
        const char *name;
        FigureObject *first;
        FigureObject *second;
    } cases[] = {
        {"angle at another point", create_three_point_angle_number(list, a, b, c),
         create_three_point_angle_number(list, b, a, c)},
        {"expression with swapped numbers", create_expression_result_number(list, expression, forward, 2),
         create_expression_result_number(list, expression, backward, 2)},
        {"calculator with swapped numbers", create_calculator_result_number(list, forward, 2, "1-2"),
         create_calculator_result_number(list, backward, 2, "1-2")},
        {"lower than, swapped", create_condition_number(list, n1, n2, "lt"), create_condition_number(list, n2, n1, "lt")},
        {"ray", create_ray_by_two_points(list, a, b), create_ray_by_two_points(list, b, a)},
        {"circle", create_circle_by_center_and_point(list, a, b), create_circle_by_center_and_point(list, b, a)},
        {"point by numbers", create_point_from_numbers(list, n1, n2), create_point_from_numbers(list, n2, n1)},
        {"central symmetry", create_point_central_symmetry(list, a, b), create_point_central_symmetry(list, b, a)},
        {"dilation", create_point_dilation(list, a, b, n1), create_point_dilation(list, b, a, n1)},
        {"copies of one number", create_number_copy(list, n1), create_number_copy(list, n1)},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(nullptr, k.first);
        ASSERT_NE(nullptr, k.second);
        ASSERT_NE(k.first, k.second);
        EXPECT_EQ(0, are_objects_equivalent(k.first, k.second));
        EXPECT_EQ(0, are_objects_equivalent(k.second, k.first));
    }
    free_figure(&figure);
}

}  // namespace

namespace {

// A merge that runs out of memory at any allocation reports it and leaves a
// whole graph; once memory suffices it gives the same figure as ever.
TEST(GraphConsistency, AMergeOutOfMemoryLeavesAWholeGraph) {
    int failures = 0;
    for (long successes = 0; successes < 1000; ++successes) {
        SCOPED_TRACE(successes);
        Figure *figure = create_figure();
        ObjectList *list = figure->objects;
        FigureObject *q = create_free_point(list, 0, 0);
        FigureObject *b = create_free_point(list, 4, 0);
        FigureObject *p = create_midpoint(list, q, b);
        FigureObject *m = create_midpoint(list, p, b);
        FigureObject *c = create_free_point(list, 9, 9);
        ASSERT_NE(nullptr, create_segment(list, m, c));
        set_allocation_failure_countdown(successes);
        const int merged = merge_objects(q, p, nullptr, nullptr, nullptr);
        set_allocation_failure_countdown(-1);
        EXPECT_EQ("", graph_fault(list));
        if (merged == 1) {
            ASSERT_EQ(1, delete_object_cascade(list, &p, nullptr, nullptr));
            EXPECT_EQ("", graph_fault(list));
            EXPECT_EQ(5, list->count);
            free_figure(&figure);
            break;
        }
        ++failures;
        free_figure(&figure);
    }
    EXPECT_GT(failures, 0);
}

}  // namespace
