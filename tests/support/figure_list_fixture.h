// A test fixture that owns an object list, with the helpers most geometry
// tests start from: a free point, a free number, and moving a free point.
#pragma once

#include "core/model/builders.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_lists.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>

class FigureListTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    FigureObject *number(double value, int unit_class = UNIT_CLASS_LENGTH_TIME, int state = NUMBER_DEFINED) {
        return make_test_number(list, value, unit_class, state);
    }
    static void move(FigureObject *p, double x, double y) {
        Point2D at = {x, y};
        ASSERT_EQ(1, change_point_position(p, &at));
    }
    ObjectList *list = nullptr;
};
