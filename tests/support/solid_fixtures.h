// Solids for the geometry and model tests: a list, and the points, numbers,
// circles and polygons to build solids on.
#pragma once

#include "core/geometry/circles.h"
#include "core/geometry/facets.h"
#include "core/geometry/polygons.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <vector>

// A gtest fixture that gives each test a fresh object list, created in SetUp and freed in
// TearDown, with builders that add objects to it. Solids are built from the bottom up: a polygon
// gets one new free point per vertex, and a prism or pyramid gets a new polygon plus a defined
// height number. The setters assert that each change succeeded.
class SolidFixture : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }

    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    // The state defaults to defined, so a test passes another state only to get a number that is
    // not defined.
    FigureObject *number(double value, int state = NUMBER_DEFINED) {
        return make_test_number(list, value, UNIT_CLASS_LENGTH_TIME, state);
    }
    // The circle is built from a new centre point and then given its radius, and EXPECT lets the
    // test go on if that change fails.
    FigureObject *circle(double x, double y, double radius) {
        FigureObject *c = create_circle_by_center_and_radius(list, point(x, y));
        EXPECT_EQ(1, change_circle_radius(c, radius));
        return c;
    }
    // ASSERT in a void helper returns only from the helper, so the calling test keeps running
    // after a failure.
    static void set_number(FigureObject *n, double value) { ASSERT_EQ(1, change_number_value(n, value)); }
    static void move(FigureObject *p, double x, double y) {
        Point2D at = {x, y};
        ASSERT_EQ(1, change_point_position(p, &at));
    }

    // Vertices are never shared, so two polygons built from the same coordinates move
    // independently.
    FigureObject *polygon(const std::vector<Point2D> &vertices) {
        std::vector<FigureObject *> points;
        for (const Point2D &v : vertices) points.push_back(point(v.x, v.y));
        return create_polygon(list, points.data(), (int)points.size());
    }
    // For example, prism({{0,0},{1,0},{0,1}}, 2) adds three points, a polygon, a number and the
    // prism.
    FigureObject *prism(const std::vector<Point2D> &base, double height) {
        return create_prism(list, polygon(base), number(height));
    }
    FigureObject *pyramid(const std::vector<Point2D> &base, double height) {
        return create_pyramid(list, polygon(base), number(height));
    }

    ObjectList *list = nullptr;
};
