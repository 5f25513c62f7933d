// Builders of traces, of the transformed traces (their worker) and of
// groups (see builders.h). A trace builds its private template when it is
// created and fails without it.
#include "core/model/builders.h"

#include "core/objects/traces.h"
#include "core/model/trace_templates.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

// The traced object is the first parent. The control object is optional: it becomes the second
// parent when given, so the count is 1 or 2.
FigureObject *create_trace(ObjectList *list, FigureObject *traced, FigureObject *control) {
    FigureObject *parents[2] = {traced, control};
    int count = control ? 2 : 1;
    if (!has_builder_arguments(list, parents, count) || !check_trace_parents(parents, count, KIND_TRACE, 0))
        return nullptr;
    FigureObject *found = nullptr;
    // Parents match in any order. A negative result means the search failed, and an equivalent
    // trace that already exists is returned instead of a new one.
    int search = find_builder_equivalent(parents, count, KIND_TRACE, 0, nullptr, PARENTS_ANY_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *trace = create_builder_object(list, KIND_TRACE, parents, count);
    // A trace cannot stand without its template, so a fresh trace is discarded when init_trace
    // fails. A null from create_builder_object falls through and is returned as null.
    if (trace && init_trace(trace) != 1) {
        discard_builder_object(list, trace);
        return nullptr;
    }
    return trace;
}

FigureObject *create_built_trace(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    // The first parent is the source trace, so at least one parent is needed.
    if (!has_builder_arguments(list, parents, count) || count <= 0 ||
        !check_trace_parents(parents, count, KIND_TRACE_BUILT, build_code))
        return nullptr;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, count, KIND_TRACE_BUILT, build_code, nullptr,
                                         build_code_order_mode(build_code), &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *trace = create_builder_object(list, KIND_TRACE_BUILT, parents, count);
    if (!trace) return nullptr;
    // The build code is stored before init_trace_built runs, because that call reads it back to
    // choose the transformed template.
    if (store_trace_build_code(trace, build_code) != 1 || init_trace_built(trace) != 1) {
        discard_builder_object(list, trace);
        return nullptr;
    }
    // A built trace is evaluated as soon as it is made; a plain trace from create_trace is not.
    evaluate_object(trace);
    return trace;
}

// A group has no parents and goes through no equivalence search, so each call adds a new group.
FigureObject *create_group(ObjectList *list) { return create_builder_object(list, KIND_GROUP, nullptr, 0); }
