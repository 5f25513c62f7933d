// Numbers the tests play as functions of the x coordinate of their point
// parent (the built-number kind has no evaluator of its own yet), with the
// stamps and runs that played traces and actions record. A test installs
// them with play_numbers() and removes them with stop_playing_numbers().
#pragma once

#include "core/geometry/circles.h"
#include "core/geometry/intersection_points.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"

#include "support/object_fixtures.h"
#include "support/played_kinds.h"

#include <functional>
#include <map>
#include <vector>

// Answers 0 where the number is undefined.
typedef std::function<int(double x, double *value)> PlayedNumber;

inline std::map<const FigureObject *, PlayedNumber> &played_numbers() {
    static std::map<const FigureObject *, PlayedNumber> numbers;
    return numbers;
}
inline std::vector<Point2D> &played_stamps() {
    static std::vector<Point2D> stamps;
    return stamps;
}
inline std::vector<double> &played_action_values() {
    static std::vector<double> values;
    return values;
}

// The evaluators of the table rows, kept while the played rows are in place.
inline EvaluateFunction *table_evaluators() {
    static EvaluateFunction evaluators[OBJECT_KIND_COUNT + 1];
    return evaluators;
}

inline int evaluate_with_played_numbers(FigureObject *object) {
    switch (object->kind) {
    case KIND_NUMBER_BUILT: {
        Point2D at;
        auto played = played_numbers().find(object);
        if (played == played_numbers().end() || !read_point_position(object->parents[0], &at)) return 0;
        NumberValue *value = get_number_data(object);
        value->state = NUMBER_DEFINED;
        return played->second(at.x, &value->value);
    }
    case KIND_TRACE: {
        Point2D at;
        if (!read_point_position(object->parents[0], &at)) return 0;
        played_stamps().push_back(at);
        return 1;
    }
    case KIND_ACTION: played_action_values().push_back(get_number_data(object->parents[0])->value); return 1;
    default: return table_evaluators()[object->kind](object);  // every other kind through its own row
    }
}

// The point (f(x), g(x)) of the driver's x.
inline FigureObject *played_point(ObjectList *list, FigureObject *driver, PlayedNumber f, PlayedNumber g) {
    if (get_kind_row(KIND_NUMBER_BUILT)->evaluate != evaluate_with_played_numbers) {
        for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) table_evaluators()[kind] = get_kind_row(kind)->evaluate;
        PlayedKinds played = {nullptr, evaluate_with_played_numbers, nullptr};
        play_kinds(&played);
    }
    FigureObject *x = make_test_object(list, KIND_NUMBER_BUILT, {driver}, sizeof(BuiltNumberData));
    FigureObject *y = make_test_object(list, KIND_NUMBER_BUILT, {driver}, sizeof(BuiltNumberData));
    played_numbers()[x] = f;
    played_numbers()[y] = g;
    return create_point_from_numbers(list, x, y);
}

inline void stop_playing_numbers() {
    play_kinds(nullptr);
    played_numbers().clear();
    played_stamps().clear();
    played_action_values().clear();
}
