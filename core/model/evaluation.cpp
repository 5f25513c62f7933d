// Lazy evaluation and invalidation (see evaluation.h): the per-kind evaluator
// dispatch, the tolerance of undefined parents, the work after each
// evaluation (traces, calculators, actions, smart lines, text layouts) and
// the invalidation walks.
#include "core/model/evaluation.h"

#include "core/geometry/point_objects.h"
#include "core/model/object_graph.h"
#include "core/model/object_kinds.h"
#include "core/objects/number_objects.h"

// ---------------------------------------------------------------------------
// Services of kinds whose modules are not built yet. Each stand-in answers as
// the kind module will for an object without a payload of that family; when
// the module lands, its stand-in goes and the calls reach the real function
// of the same name without the "pending_" prefix.

// Lines: no object has line data yet.
static int pending_compute_smart_line_extent(FigureObject *object) { return 0; }
static int pending_invalidate_smart_line_extent(FigureObject *object) { return object ? 1 : 0; }

// Glued texts: none keeps a free offset yet.
static int pending_has_glued_text_offset(const FigureObject *object) { return 0; }

// Calculators: none has automatic evaluation yet (it would leave its result
// mode and apply key 14).
static int pending_refresh_bound_calculator(FigureObject *calculator) { return 0; }

// Points: the position of a point kind, through the stand-in while the point
// payloads are not built.
static Point2D *pending_get_point_coords(FigureObject *object) {
    const KindStandIns *stand_ins = get_kind_stand_ins();
    return stand_ins->point_coords ? stand_ins->point_coords(object) : nullptr;
}

// The evaluator dispatch: 1 when the object exists after its payload was
// recomputed from its parents. Each kind's evaluator joins this switch when
// its module is built.
static int run_kind_evaluator(FigureObject *object) {
    switch (object->kind) {
    case KIND_POINT_FREE:
    case KIND_NUMBER_FREE:
    case KIND_NUMBER_FREE_SYMBOLIC:
    case KIND_TEXT_FREE:
    case KIND_BUTTON_ICON:
    case KIND_CONTAINER:
        return 1;  // free kinds: always defined
    case KIND_POINT_ON: return evaluate_point_on(object);
    case KIND_POINT_IN: return evaluate_point_in(object);
    case KIND_POINT_VERTEX_OF_LINE: return evaluate_point_vertex_of_line(object);
    case KIND_POINT_VERTEX_OF_POLYGON: return evaluate_point_vertex_of_polygon(object);
    case KIND_POINT_VERTEX_OF_CIRCLE: return evaluate_point_vertex_of_circle(object);
    case KIND_POINT_VERTEX_OF_CIRCLE_SECTOR: return evaluate_point_vertex_of_circle_sector(object);
    case KIND_POINT_BUILT: return evaluate_point_built(object);
    default:
        break;
    }
    if (object->kind < 1 || object->kind > OBJECT_KIND_COUNT) return 0;
    // A kind without an evaluator yet is undefined, unless a stand-in plays it.
    const KindStandIns *stand_ins = get_kind_stand_ins();
    return stand_ins->evaluate && stand_ins->evaluate(object) == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Kind predicates of evaluation.

static int is_point_kind(int kind) {
    return (kind >= KIND_POINT_FREE && kind <= KIND_POINT_BUILT) || kind == KIND_MACRO_INSTANCE_POINT;
}

static int is_text_like_kind(int kind) {
    return kind == KIND_MACRO_INSTANCE_TEXT || (kind >= KIND_TEXT_FREE && kind <= KIND_BUTTON_TEXT);
}

static int is_trace_kind(int kind) {
    return kind == KIND_MACRO_INSTANCE_TRACE || kind == KIND_TRACE || kind == KIND_TRACE_BUILT;
}

static int is_number_like(FigureObject *object) { return get_number_data(object) != nullptr; }

// Parents whose undefinedness the object tolerates: the driver of a locus,
// and the counted objects of an inside counter.
static int tolerates_undefined_parent(const FigureObject *object, int index) {
    if (object->kind == KIND_LOCUS && index == 0) return 1;
    if (object->kind == KIND_NUMBER_BUILT && index >= 1) {
        ObjectKindParameters parameters;
        read_object_kind_parameters(object, &parameters);
        return parameters.build_code == BUILD_NUMBER_BUILT_INSIDE_COUNTER;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Evaluation.

enum EvaluationOutcome { OUTCOME_FAILED, OUTCOME_UNDEFINED, OUTCOME_DEFINED, OUTCOME_ALIAS_COPIED };

// The alias, the parents and the kind's evaluator, in that order.
static EvaluationOutcome compute_object(FigureObject *object) {
    FigureObject *alias = object->alias;
    if (alias) {
        if (alias == object || evaluate_object(alias) != 1) return OUTCOME_FAILED;
        if (!alias->defined) return OUTCOME_UNDEFINED;
        if (is_point_kind(object->kind) && is_point_kind(alias->kind)) {
            Point2D *from = pending_get_point_coords(alias);
            Point2D *to = pending_get_point_coords(object);
            if (!from || !to) return OUTCOME_FAILED;
            *to = *from;
            return OUTCOME_ALIAS_COPIED;
        }
        object->alias = nullptr;
    }
    for (int i = 0; i < object->parent_count; ++i) {
        FigureObject *parent = object->parents ? object->parents[i] : nullptr;
        if (evaluate_object(parent) != 1) return OUTCOME_FAILED;
        if (!parent->defined && !tolerates_undefined_parent(object, i)) return OUTCOME_UNDEFINED;
    }
    return run_kind_evaluator(object) ? OUTCOME_DEFINED : OUTCOME_UNDEFINED;
}

// Whether an object that could not be computed still counts as defined: a
// number becomes indeterminate, a text and a trace still show.
static int survives_undefined(FigureObject *object) {
    NumberValue *value = get_number_data(object);
    if (value) {
        value->state = NUMBER_INDETERMINATE;
        return 1;
    }
    if (is_text_like_kind(object->kind))
        return object->kind != KIND_TEXT_GLUE || !pending_has_glued_text_offset(object);
    return is_trace_kind(object->kind);
}

// The work after an object was evaluated. The dependant arrays are read
// afresh on every step: actions may change the graph.
static void after_evaluation(FigureObject *object) {
    for (int i = 0; i < object->back_link_count; ++i)
        if (object->back_links[i]) object->back_links[i]->layout_fresh = 0;
    pending_compute_smart_line_extent(object);

    // Traces take a stamp every time their source is recomputed.
    if (object->defined)
        for (int i = 0; i < object->dependant_count; ++i) {
            FigureObject *dependant = object->dependants[i];
            if (dependant && is_trace_kind(dependant->kind) && dependant->parent_count > 0 &&
                dependant->parents[0] == object)
                evaluate_object(dependant);
        }

    if (object->calculator && object->calculator->kind == KIND_CALCULATOR)
        pending_refresh_bound_calculator(object->calculator);

    // Actions react to the new value; one that changed what this object
    // depends on runs again at the next evaluation.
    if (is_number_like(object))
        for (int i = 0; i < object->dependant_count; ++i) {
            FigureObject *action = object->dependants[i];
            if (!action || action->kind != KIND_ACTION || action->parent_count < 1 ||
                action->parents[0] != object)
                continue;
            evaluate_object(action);
            if (!object->evaluated) action->evaluated = 0;
        }
}

int evaluate_object(FigureObject *object) {
    if (!object) return 0;
    if (object->evaluated) return 1;
    if (object->evaluating) {
        // Reached again from its own alias or parents: undefined for that
        // caller; the evaluation in progress records the real outcome.
        object->defined = 0;
        return 1;
    }
    object->evaluating = 1;
    EvaluationOutcome outcome = compute_object(object);
    object->evaluating = 0;
    if (outcome == OUTCOME_FAILED) {
        object->defined = 0;
        object->evaluated = 0;
        return 0;
    }
    int defined = outcome != OUTCOME_UNDEFINED || survives_undefined(object);
    object->evaluated = 1;
    object->defined = defined ? 1 : 0;
    after_evaluation(object);
    return 1;
}

// ---------------------------------------------------------------------------
// Invalidation.

int invalidate_back_link_layouts(FigureObject *object, int include_self) {
    if (!object) return 0;
    if (include_self) object->layout_fresh = 0;
    for (int i = 0; i < object->back_link_count; ++i) invalidate_back_link_layouts(object->back_links[i], 1);
    return 1;
}

int clear_evaluated_marks(FigureObject *object) {
    if (!object) return 0;
    FigureObject *current = object;
    while (current && current->evaluated) {
        current->evaluated = 0;
        pending_invalidate_smart_line_extent(current);
        for (int i = 0; i < current->back_link_count; ++i)
            if (current->back_links[i]) current->back_links[i]->layout_fresh = 0;
        for (int i = 0; i < current->dependant_count; ++i) clear_evaluated_marks(current->dependants[i]);
        // A group is recomputed when one of its members changes.
        current = current->owner_group;
    }
    return 1;
}

int invalidate_dependants(FigureObject *object) {
    if (!object) return 0;
    for (int i = 0; i < object->back_link_count; ++i) invalidate_back_link_layouts(object->back_links[i], 1);
    clear_evaluated_marks(object);
    return 1;
}

// Clears the evaluated flags on the parent paths from object up to ancestor;
// 1 when a path exists.
static int clear_paths_up_to(const FigureObject *ancestor, FigureObject *object) {
    if (object == ancestor) {
        object->evaluated = 0;
        return 1;
    }
    int found = 0;
    for (int i = 0; i < object->parent_count; ++i)
        if (object->parents[i] && clear_paths_up_to(ancestor, object->parents[i])) found = 1;
    if (found) object->evaluated = 0;
    return found;
}

int invalidate_paths_between(FigureObject *ancestor, FigureObject *object, int include_self) {
    if (!ancestor || !object) return 0;
    if (!ancestor->dependants || ancestor->dependant_count <= 0) return 0;
    if (object == ancestor) {
        if (!include_self) return 0;
        object->evaluated = 0;
        return 1;
    }
    return clear_paths_up_to(ancestor, object);
}

int invalidate_path_to_driver(FigureObject *object, FigureObject *driver) {
    if (!object || !driver) return 0;
    int found = 0;
    for (int i = 0; i < object->parent_count; ++i)
        if (invalidate_paths_between(driver, object->parents[i], 1)) found = 1;
    if (found) object->evaluated = 0;
    return found;
}

static int reaches_up_to(const FigureObject *ancestor, const FigureObject *object) {
    if (object == ancestor) return 1;
    for (int i = 0; i < object->parent_count; ++i)
        if (object->parents[i] && reaches_up_to(ancestor, object->parents[i])) return 1;
    return 0;
}

int is_descendant_or_self(const FigureObject *ancestor, const FigureObject *object, int include_self) {
    if (!ancestor || !object) return 0;
    if (!ancestor->dependants || ancestor->dependant_count <= 0) return 0;
    if (object == ancestor) return include_self ? 1 : 0;
    for (int i = 0; i < object->parent_count; ++i)
        if (object->parents[i] && reaches_up_to(ancestor, object->parents[i])) return 1;
    return 0;
}

int is_descendant_of(const FigureObject *object, const FigureObject *ancestor) {
    return is_descendant_or_self(ancestor, object, 0);
}

int passes_write_filter(const ObjectFilter *filter, FigureObject *object) {
    if (!object) return 0;
    if (filter && filter->callback && filter->callback(object, filter->user_data) == 0) return 0;
    return 1;
}
