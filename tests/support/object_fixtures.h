// Objects for the model and geometry tests: a bare object of a kind with room
// for any payload, a free point placed at a position, and a free number.
#pragma once

#include "core/geometry/point_objects.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/objects/number_objects.h"

#include <vector>

// Payload room enough for every kind a test builds by hand.
const size_t TEST_PAYLOAD_SIZE = 512;

inline FigureObject *make_test_object(ObjectList *list, int kind, std::vector<FigureObject *> parents = {},
                                      size_t payload = TEST_PAYLOAD_SIZE) {
    return create_figure_object(list, kind, sizeof(FigureObject) + payload, (int)parents.size(),
                                parents.empty() ? nullptr : parents.data());
}

inline FigureObject *make_test_point(ObjectList *list, double x, double y) {
    FigureObject *point = make_test_object(list, KIND_POINT_FREE);
    Point2D at = {x, y};
    place_free_point(point, &at);
    return point;
}

inline FigureObject *make_test_number(ObjectList *list, double value, int unit_class, int state) {
    FigureObject *number = make_test_object(list, KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    NumberValue v = {value, state, unit_class, 0, 0, 0, 0};
    store_free_number_value(number, &v);
    return number;
}
