// The builders run out of memory at every allocation in turn: each failure
// gives no object, leaves the figure as it was, whole, and leaks nothing;
// once memory suffices the object is made.
#include "core/base/core_memory.h"
#include "core/document/view_text.h"
#include "core/graph/evaluation.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "tests/support/graph_soundness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Serializes the figure to text so that figure states can be compared as strings. Exactly length
// bytes are copied before the buffer is released. A failed write gives a marker that differs from
// any real figure text.
std::string written(Figure *figure) {
    char *text = nullptr;
    int length = 0;
    if (write_figure_buffer(figure, nullptr, &length, &text) != 1) return "(not written)";
    std::string result(text, (size_t)length);
    release_block(text);
    return result;
}

// Objects prepared in each figure as the inputs the builder cases take.
struct Parts {
    FigureObject *a, *b, *c, *d, *ab, *cd, *circle, *on_circle, *traced, *number, *polygon;
};

TEST(BuildersOutOfMemory, EachFailureLeavesTheFigureAsItWas) {
    const struct {
        const char *name;
        std::function<FigureObject *(ObjectList *, const Parts &)> build;
    } cases[] = {
        {"segment", [](ObjectList *l, const Parts &p) { return create_segment(l, p.a, p.d); }},
        {"midpoint", [](ObjectList *l, const Parts &p) { return create_midpoint(l, p.b, p.d); }},
        {"intersection",
         [](ObjectList *l, const Parts &p) {
             // The circle about a through c has radius √10 ≈ 3.16, so it crosses segment ab near x
             // ≈ 3.16; (3,0) is passed as the nearby position.
             Point2D near = {3, 0};
             return create_intersection_point(l, p.ab, p.circle, &near);
         }},
        {"perpendicular", [](ObjectList *l, const Parts &p) { return create_perpendicular_line(l, p.ab, p.c); }},
        {"circle by three points",
         [](ObjectList *l, const Parts &p) { return create_circle_by_three_points(l, p.a, p.b, p.c); }},
        {"polygon",
         [](ObjectList *l, const Parts &p) {
             FigureObject *points[4] = {p.a, p.b, p.c, p.d};
             return create_polygon(l, points, 4);
         }},
        {"polygon edge", [](ObjectList *l, const Parts &p) { return create_polygon_edge(l, p.polygon, 1); }},
        {"length", [](ObjectList *l, const Parts &p) { return create_length_number(l, p.ab); }},
        {"locus", [](ObjectList *l, const Parts &p) { return create_locus(l, p.traced, p.on_circle); }},
        {"point on", [](ObjectList *l, const Parts &p) { return create_point_on_object(l, p.cd); }},
        {"central symmetry", [](ObjectList *l, const Parts &p) { return create_point_central_symmetry(l, p.c, p.a); }},
        {"point from numbers",
         [](ObjectList *l, const Parts &p) { return create_point_from_numbers(l, p.number, p.number); }},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets a fresh figure, so objects left over from one builder never reach the
        // next.
        Figure *figure = create_figure();
        ASSERT_NE(nullptr, figure);
        ObjectList *list = figure->objects;
        Parts p;
        p.a = create_free_point(list, 0, 0);
        p.b = create_free_point(list, 4, 0);
        p.c = create_free_point(list, 1, 3);
        p.d = create_free_point(list, -2, 2);
        p.ab = create_segment(list, p.a, p.b);
        p.cd = create_line_by_two_points(list, p.c, p.d);
        p.circle = create_circle_by_center_and_point(list, p.a, p.c);
        p.on_circle = create_point_on_object(list, p.circle);
        p.traced = create_midpoint(list, p.on_circle, p.b);
        p.number = create_free_number(list, 2);
        FigureObject *triangle[3] = {p.a, p.b, p.c};
        p.polygon = create_polygon(list, triangle, 3);
        ASSERT_TRUE(p.a && p.b && p.c && p.d && p.ab && p.cd && p.circle && p.on_circle && p.traced && p.number &&
                    p.polygon);
        // The figure is evaluated before the snapshot, so it matches the re-evaluated figure
        // compared after each failure.
        evaluate_all_objects(list, nullptr);
        const std::string before = written(figure);
        const int count = list->count;
        FigureObject *made = nullptr;
        int failures = 0;
        // The countdown lets the given number of allocations succeed before one fails, starting at
        // 0 and rising until the build succeeds; 5000 bounds the search. Injection is switched off
        // with -1 before any check, so the checks' own allocations never fail.
        for (long successes = 0; successes < 5000 && !made; ++successes) {
            SCOPED_TRACE(successes);
            set_allocation_failure_countdown(successes);
            made = k.build(list, p);
            set_allocation_failure_countdown(-1);
            // The graph must stay sound after every attempt, including the one that succeeds.
            ASSERT_EQ("", graph_fault(list));
            if (made) break;
            ++failures;
            // A failed build must leave the object count unchanged and the written figure
            // identical.
            ASSERT_EQ(count, list->count);
            evaluate_all_objects(list, nullptr);
            ASSERT_EQ(before, written(figure));
        }
        EXPECT_NE(nullptr, made);
        // At least one failure shows the builder allocates, so the failure path was really
        // exercised; success adds exactly one object.
        EXPECT_GT(failures, 0);
        EXPECT_EQ(count + 1, list->count);
        free_figure(&figure);
    }
}

}  // namespace
