// Calls to builders checked against the builder contract: the object count
// grows by one exactly when the result is new (and then it comes last), a
// reused result is already in the list, and no result leaves the list as it
// was; with allocation failures injected at every step, a failed call leaves
// the list and every object's dependants as they were.
#pragma once

#include "core/base/core_memory.h"
#include "core/graph/object_graph.h"
#include "core/base/object_record.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

enum BuilderExpectation { NEW_THEN_REUSED, ALWAYS_NEW, EXISTING, REFUSED };

inline int list_contains(ObjectList *list, const FigureObject *object) {
    for (FigureObject *o = list->first; o; o = o->next)
        if (o == object) return 1;
    return 0;
}

// 1 for a new object, 0 for a reused one, -1 for none.
inline int call_builder(ObjectList *list, const std::function<FigureObject *()> &builder,
                        FigureObject **out = nullptr) {
    int before = list->count;
    FigureObject *last = list->last;
    FigureObject *result = builder();
    if (out) *out = result;
    if (!result) {
        EXPECT_EQ(before, list->count);
        EXPECT_EQ(last, list->last);
        return -1;
    }
    if (list->count == before) {
        EXPECT_TRUE(list_contains(list, result));
        EXPECT_EQ(last, list->last);
        return 0;
    }
    EXPECT_EQ(before + 1, list->count);
    EXPECT_EQ(result, list->last);
    return 1;
}

// Calls the builder twice and checks both results against the expectation;
// *out_first receives the first result.
inline void expect_builder_calls(ObjectList *list, const std::function<FigureObject *()> &builder,
                                 int expectation, FigureObject **out_first = nullptr) {
    FigureObject *first = nullptr, *second = nullptr;
    int made_first = call_builder(list, builder, &first);
    int made_second = call_builder(list, builder, &second);
    if (out_first) *out_first = first;
    switch (expectation) {
    case NEW_THEN_REUSED:
        EXPECT_EQ(1, made_first);
        EXPECT_EQ(0, made_second);
        EXPECT_EQ(first, second);
        break;
    case ALWAYS_NEW:
        EXPECT_EQ(1, made_first);
        EXPECT_EQ(1, made_second);
        EXPECT_NE(first, second);
        break;
    case EXISTING:
        EXPECT_EQ(0, made_first);
        EXPECT_EQ(0, made_second);
        EXPECT_EQ(first, second);
        break;
    default:
        EXPECT_EQ(-1, made_first);
        EXPECT_EQ(-1, made_second);
        break;
    }
}

// The list in order and each object's dependants.
inline std::vector<std::vector<FigureObject *>> snapshot_graph(ObjectList *list) {
    std::vector<std::vector<FigureObject *>> graph;
    for (FigureObject *o = list->first; o; o = o->next) {
        std::vector<FigureObject *> row = {o};
        row.insert(row.end(), o->dependants, o->dependants + o->dependant_count);
        graph.push_back(row);
    }
    return graph;
}

// Runs the builder with the allocation failing after 0, 1, 2 ... successes:
// every failed call leaves the graph as it was; a new object made despite the
// countdown is deleted again. At least one call must fail and the last must
// succeed.
inline void expect_clean_allocation_failures(ObjectList *list, const std::function<FigureObject *()> &builder,
                                             long steps = 40) {
    const std::vector<std::vector<FigureObject *>> before = snapshot_graph(list);
    int failed = 0;
    FigureObject *result = nullptr;
    for (long successes = 0; successes < steps; ++successes) {
        SCOPED_TRACE(successes);
        int count = list->count;
        set_allocation_failure_countdown(successes);
        result = builder();
        set_allocation_failure_countdown(-1);
        if (!result) {
            ++failed;
        } else if (list->count != count) {
            delete_object_cascade(list, &result, nullptr, nullptr);
            result = reinterpret_cast<FigureObject *>(1);
        }
        EXPECT_EQ(before, snapshot_graph(list));
    }
    EXPECT_GT(failed, 0);
    EXPECT_NE(nullptr, result);
}
