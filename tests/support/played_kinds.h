// Tests play object kinds whose modules are not built (or whose real payload
// a test does not want) through override rows of the kind table: a copy of
// each kind's current row with the given slots replaced.
#pragma once

#include "core/graph/kind_rows.h"
#include "kind_overrides.h"
#include "core/base/object_kinds.h"
#include "core/objects/number_objects.h"

// Any slot may be empty (the kind keeps its own). The evaluator is not played
// for the free kinds, which are always defined, nor for the free numbers,
// defined by their own value, nor the parameters for the number kinds,
// which read their own.
struct PlayedKinds {
    ReadParametersFunction read_parameters;
    EvaluateFunction evaluate;
    PointCoordsFunction point_coords;
};

// Installs the played rows over every kind 1..95; none gives every kind its
// table row back (also rows a test installed itself).
inline void play_kinds(const PlayedKinds *played) {
    static KindRow rows[OBJECT_KIND_COUNT];
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        if (!played) {
            set_kind_row_override(kind, nullptr);
            continue;
        }
        KindRow row = *get_kind_row(kind);
        if (played->evaluate && row.evaluate != evaluate_free_object && row.evaluate != evaluate_free_number)
            row.evaluate = played->evaluate;
        if (played->read_parameters && row.family != FAMILY_NUMBER) row.read_parameters = played->read_parameters;
        if (played->point_coords) row.point_coords = played->point_coords;
        rows[kind - 1] = row;
        set_kind_row_override(kind, &rows[kind - 1]);
    }
}
