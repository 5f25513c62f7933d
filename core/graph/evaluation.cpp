// Lazy evaluation and invalidation (see evaluation.h): the per-kind evaluator
// dispatch, the tolerance of undefined parents, the work after each
// evaluation (traces, calculators, actions, text layouts) and the
// invalidation walks. A smart line's drawn extent is not computed here: its
// readers (drawing, pick, handles, trace stamps) compute it when stale, once,
// after the objects on the line are evaluated too.
#include "core/graph/evaluation.h"

#include "core/base/figure_records.h"
#include "core/graph/kind_rows.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_stack.h"
#include "core/base/object_kinds.h"
#include "core/base/pick_table.h"
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/base/number_value.h"

#include <stdint.h>
#include <string.h>

// ---------------------------------------------------------------------------
// The evaluator dispatch: 1 when the object exists after its payload was
// recomputed from its parents, through the evaluator of its kind's row (a
// kind outside 1..95 is undefined); EVALUATION_INCOMPLETE when the evaluator
// could not finish.
static int run_kind_evaluator(const KindRow *row, FigureObject *object) {
    if (!row) return 0;
    const int result = row->evaluate(object);
    if (result < 0) return EVALUATION_INCOMPLETE;
    return result == 1 ? 1 : 0;
}

// Whether what the evaluator computed can be shown at all: a coordinate,
// length or value that overflowed to infinity, or is no number, would be
// drawn, picked, measured and saved as if the object existed.
static int has_finite_results(FigureObject *object, const KindRow *row) {
    return row->graph.finite_geometry(object);
}

// ---------------------------------------------------------------------------
// Kind predicates of evaluation.

// Parents whose undefinedness the object tolerates: the traced point of a
// locus, the counted objects of an inside counter, and the operands of a
// transformed trace, which stays defined but must drop the stamps of its
// last transformation rather than keep showing them.
static int tolerates_undefined_parent(const FigureObject *object, int index) {
    if (object->kind == KIND_LOCUS && index == 0) return 1;
    if (object->kind == KIND_TRACE_BUILT && index >= 1) return 1;
    if (object->kind == KIND_NUMBER_BUILT && index >= 1) {
        ObjectKindParameters parameters;
        read_object_kind_parameters(object, &parameters);
        return parameters.build_code == BUILD_NUMBER_BUILT_INSIDE_COUNTER;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Walk records. A construction may be a chain of thousands of objects, so the
// walks keep their own stacks (object_stack.h) and sets instead of recursing
// once per object.

// Collects the object and everything it depends on (over parents) into the
// set; stops early, with 1, once `target` is met when one is given. -1 when
// memory runs out, 0 when the walk ended without meeting the target.
static int collect_ancestors(const FigureObject *object, const FigureObject *target, PointerSet *set) {
    ObjectStack stack;
    init_object_stack(&stack);
    int result = 0;
    if (pointer_set_insert(set, object) < 0 || !push_object(&stack, const_cast<FigureObject *>(object))) result = -1;
    while (result == 0 && stack.count > 0) {
        const FigureObject *current = stack.items[--stack.count];
        if (current == target) {
            result = 1;
            break;
        }
        for (int i = 0; i < current->parent_count && current->parents; ++i) {
            FigureObject *parent = current->parents[i];
            if (!parent) continue;
            int added = pointer_set_insert(set, parent);
            if (added < 0 || (added > 0 && !push_object(&stack, parent))) {
                result = -1;
                break;
            }
        }
    }
    free_object_stack(&stack);
    return result;
}

// ---------------------------------------------------------------------------
// Evaluation.

enum EvaluationOutcome { OUTCOME_FAILED, OUTCOME_UNDEFINED, OUTCOME_DEFINED, OUTCOME_ALIAS_COPIED };

// Whether an object that could not be computed still counts as defined: a
// number becomes indeterminate, a text and a trace still show.
static int survives_undefined(FigureObject *object, const KindRow *row) {
    NumberValue *value = row ? row->number_data(object) : nullptr;
    if (value) {
        value->state = NUMBER_INDETERMINATE;
        return 1;
    }
    if (is_text_kind(object->kind))
        return object->kind != KIND_TEXT_GLUE || !(row && row->graph.glued_offset(object));
    return is_trace_kind(object->kind);
}

// The work after an object was evaluated. The dependant arrays are read
// afresh on every step: actions may change the graph. The row is the
// object's own, none for a kind outside the table.
static void after_evaluation(FigureObject *object, const KindRow *row) {
    for (int i = 0; i < object->back_link_count; ++i)
        if (object->back_links[i]) object->back_links[i]->layout_fresh = 0;
    // A locus sampling its traced point: the evaluation that puts the driver
    // back does the rest, once.
    if (object->owner && object->owner->locus_sampling > 0) return;

    // Traces take a stamp every time their source is recomputed.
    // Only while some trace exists, in any list, may a dependant be one.
    // The object's own fields are tested before the process-wide counts:
    // most objects have no calculator, and the last of a chain no dependant.
    if (object->defined && object->dependant_count > 0 && count_live_traces() > 0)
        for (int i = 0; i < object->dependant_count; ++i) {
            FigureObject *dependant = object->dependants[i];
            if (dependant && is_trace_kind(dependant->kind) && dependant->parent_count > 0 &&
                dependant->parents[0] == object)
                evaluate_object(dependant);
        }

    if (object->calculator && count_live_objects_of_kind(KIND_CALCULATOR) > 0 &&
        object->calculator->kind == KIND_CALCULATOR)
        get_kind_row(KIND_CALCULATOR)->graph.member_changed(object->calculator);

    // Actions react to the new value; one that changed what this object
    // depends on runs again at the next evaluation.
    // Actions nest (a script evaluates a number whose actions run in turn):
    // past the limit an action stays unevaluated for the next evaluation.
    if (object->dependant_count > 0 && count_live_objects_of_kind(KIND_ACTION) > 0 && row &&
        row->number_data(object)) {
        Figure *figure = object->owner ? object->owner->owner : nullptr;
        for (int i = 0; i < object->dependant_count; ++i) {
            FigureObject *action = object->dependants[i];
            if (!action || action->kind != KIND_ACTION || action->parent_count < 1 ||
                action->parents[0] != object)
                continue;
            if (figure && figure->action_nesting >= ACTION_NESTING_LIMIT) {
                action->evaluated = 0;
                continue;
            }
            if (figure) ++figure->action_nesting;
            evaluate_object(action);
            if (figure) --figure->action_nesting;
            if (!object->evaluated) action->evaluated = 0;
        }
    }
}

// Records the outcome of an object whose alias and parents have been seen;
// 1 when it was evaluated, 0 when it failed.
static int finish_evaluation(FigureObject *object, const KindRow *row, EvaluationOutcome outcome) {
    object->evaluating = 0;
    mark_pick_entry_stale(object);
    if (outcome == OUTCOME_FAILED) {
        object->defined = 0;
        object->evaluated = 0;
        return 0;
    }
    int defined = outcome != OUTCOME_UNDEFINED || survives_undefined(object, row);
    object->evaluated = 1;
    object->defined = defined ? 1 : 0;
    after_evaluation(object, row);
    // An action whose script changed the value it watches runs again at the
    // next evaluation, however it was reached.
    if (object->kind == KIND_ACTION && object->parent_count > 0 && object->parents[0] &&
        !object->parents[0]->evaluated)
        object->evaluated = 0;
    return 1;
}

// One object on the evaluation stack: it waits for its alias or for the
// parent at next_parent. Its kind's row is looked up once, when it starts.
enum { STAGE_START, STAGE_AWAIT_ALIAS, STAGE_NEXT_PARENT, STAGE_AWAIT_PARENT };

struct EvaluationFrame {
    FigureObject *object;
    int stage;
    int next_parent;
    const KindRow *row;
};

// The frames start in evaluate_object's own frame, 32 of them, and move to
// the heap when a deeper chain needs more. They are held in locals there
// rather than in a record whose address the calls could keep: the loop then
// reads them from registers.
enum { INLINE_FRAMES = 32 };

// The frames moved to a block twice the capacity; none when memory runs out
// (the frames are then unchanged).
static EvaluationFrame *grow_frames(EvaluationFrame *frames, int count, int capacity,
                                    EvaluationFrame *inline_frames) {
    EvaluationFrame *grown;
    if (frames == inline_frames) {
        grown = static_cast<EvaluationFrame *>(allocate_block(sizeof(EvaluationFrame) * (size_t)capacity * 2));
        if (grown) memcpy(grown, frames, sizeof(EvaluationFrame) * (size_t)count);
    } else {
        grown = static_cast<EvaluationFrame *>(
            reallocate_block(sizeof(EvaluationFrame) * (size_t)capacity * 2, frames));
    }
    return grown;
}

// 1 when a frame below the top one (of count) is the given object's.
static int is_on_stack(const EvaluationFrame *frames, int count, const FigureObject *object) {
    for (int i = 0; i + 1 < count; ++i)
        if (frames[i].object == object) return 1;
    return 0;
}

// The parents from next_parent on: those evaluated already are checked in
// place, as their frames would answer 1 at once; the first one that is not
// becomes next (its frame's answer is checked in STAGE_AWAIT_PARENT). With
// every parent seen, the kind's evaluator runs and the frame is finished.
static inline void next_parents(EvaluationFrame *frame, FigureObject **next, EvaluationOutcome *outcome,
                                int *finished) {
    FigureObject *current = frame->object;
    const int count = current->parent_count;
    FigureObject *const *parents = current->parents;
    for (int index = frame->next_parent; index < count; ++index) {
        FigureObject *parent = parents ? parents[index] : nullptr;
        if (!parent) {
            // A missing parent cannot be evaluated.
            frame->next_parent = index;
            *outcome = OUTCOME_FAILED;
            *finished = 1;
            return;
        }
        if (!parent->evaluated) {
            frame->next_parent = index;
            frame->stage = STAGE_AWAIT_PARENT;
            *next = parent;
            return;
        }
        if (!parent->defined && !tolerates_undefined_parent(current, index)) {
            frame->next_parent = index;
            *outcome = OUTCOME_UNDEFINED;
            *finished = 1;
            return;
        }
    }
    frame->next_parent = count;
    // An evaluator that could not finish leaves the object to be tried
    // again, like a walk that ran out of memory.
    const int evaluated = run_kind_evaluator(frame->row, current);
    *outcome = evaluated == EVALUATION_INCOMPLETE                  ? OUTCOME_FAILED
               : evaluated && has_finite_results(current, frame->row) ? OUTCOME_DEFINED
                                                                    : OUTCOME_UNDEFINED;
    *finished = 1;
}

// The alias, then the parents in their order, then the kind's evaluator, as a
// depth-first walk on an explicit stack. `result` carries the answer of the
// frame that just finished to the frame below it.
int evaluate_object(FigureObject *object) {
    if (!object) return 0;
    if (object->evaluated) return 1;
    if (object->evaluating) {
        // An evaluation further out is working on it (an action or trace run
        // from a parent's new value): not known yet, so nothing that waits
        // for it may be recorded; it is evaluated again when next asked.
        return 0;
    }
    EvaluationFrame inline_frames[INLINE_FRAMES];
    EvaluationFrame *frames = inline_frames;
    int capacity = INLINE_FRAMES;
    int count = 1;
    frames[0].object = object;
    frames[0].stage = STAGE_START;
    frames[0].next_parent = 0;
    int result = 0;
    int out_of_memory = 0;

    while (count > 0) {
        EvaluationFrame *frame = &frames[count - 1];
        FigureObject *current = frame->object;
        FigureObject *next = nullptr;
        EvaluationOutcome outcome = OUTCOME_DEFINED;
        int finished = 0;

        switch (frame->stage) {
        case STAGE_START:
            if (!current) {
                result = 0;
                --count;
                continue;
            }
            if (current->evaluated) {
                result = 1;
                --count;
                continue;
            }
            if (current->evaluating) {
                // Reached again from its own alias or parents, a cycle: undefined
                // for that caller. In progress in an outer evaluation instead:
                // not known yet, and whoever waits for it stays unevaluated.
                if (is_on_stack(frames, count, current)) {
                    current->defined = 0;
                    result = 1;
                } else {
                    result = 0;
                }
                --count;
                continue;
            }
            current->evaluating = 1;
            frame->row = get_kind_row(current->kind);
            if (current->alias) {
                if (current->alias == current) {
                    outcome = OUTCOME_FAILED;
                    finished = 1;
                } else {
                    frame->stage = STAGE_AWAIT_ALIAS;
                    next = current->alias;
                }
            } else {
                frame->stage = STAGE_NEXT_PARENT;
                next_parents(frame, &next, &outcome, &finished);
            }
            break;
        case STAGE_AWAIT_ALIAS: {
            FigureObject *alias = current->alias;
            finished = 1;
            if (result != 1 || !alias) {
                outcome = OUTCOME_FAILED;
            } else if (!alias->defined) {
                outcome = OUTCOME_UNDEFINED;
            } else if (is_point_kind(current->kind) && is_point_kind(alias->kind)) {
                Point2D *from = get_kind_row(alias->kind)->point_coords(alias);
                Point2D *to = frame->row->point_coords(current);
                if (from && to) {
                    *to = *from;
                    outcome = OUTCOME_ALIAS_COPIED;
                } else {
                    outcome = OUTCOME_FAILED;
                }
            } else {
                // Only a point can stand in for a point: the object goes back
                // to its own construction.
                current->alias = nullptr;
                frame->stage = STAGE_NEXT_PARENT;
                finished = 0;
                next_parents(frame, &next, &outcome, &finished);
            }
            break;
        }
        case STAGE_NEXT_PARENT: next_parents(frame, &next, &outcome, &finished); break;
        case STAGE_AWAIT_PARENT: {
            int index = frame->next_parent;
            FigureObject *parent =
                current->parents && index < current->parent_count ? current->parents[index] : nullptr;
            if (result != 1 || !parent) {
                outcome = OUTCOME_FAILED;
                finished = 1;
            } else if (!parent->defined && !tolerates_undefined_parent(current, index)) {
                outcome = OUTCOME_UNDEFINED;
                finished = 1;
            } else {
                frame->next_parent = index + 1;
                frame->stage = STAGE_NEXT_PARENT;
                next_parents(frame, &next, &outcome, &finished);
            }
            break;
        }
        }

        // Down the chain: an object that is neither evaluated, in progress
        // nor an alias starts at once, as its STAGE_START would, and its own
        // parents are seen without a turn of the loop; the others start in
        // their frame.
        while (!finished && next) {
            if (count == capacity) {
                EvaluationFrame *grown = grow_frames(frames, count, capacity, inline_frames);
                if (!grown) {
                    out_of_memory = 1;
                    break;
                }
                frames = grown;
                capacity *= 2;
            }
            frame = &frames[count++];
            frame->object = next;
            frame->next_parent = 0;
            if (next->evaluated || next->evaluating || next->alias) {
                frame->stage = STAGE_START;
                break;
            }
            current = next;
            next = nullptr;
            current->evaluating = 1;
            frame->row = get_kind_row(current->kind);
            frame->stage = STAGE_NEXT_PARENT;
            next_parents(frame, &next, &outcome, &finished);
        }
        if (out_of_memory) break;
        if (finished) {
            --count;
            result = finish_evaluation(current, frame->row, outcome);
        }
    }

    if (out_of_memory) {
        // Nothing half-done stays marked; the next call tries again.
        for (int i = 0; i < count; ++i) {
            FigureObject *pending = frames[i].object;
            if (pending && frames[i].stage != STAGE_START) {
                pending->evaluating = 0;
                pending->defined = 0;
            }
        }
        result = 0;
    }
    if (frames != inline_frames) release_block(frames);
    return result;
}

// ---------------------------------------------------------------------------
// Invalidation.

// Texts that show texts may be reached over many ways (two texts each
// showing both texts below them, level after level): the holders are
// walked on a stack of their own, each once. Most holders are shown by
// nothing, and their flags are cleared in place.
int invalidate_back_link_layouts(FigureObject *object, int include_self) {
    if (!object) return 0;
    if (include_self) object->layout_fresh = 0;
    int nested = 0;
    for (int i = 0; i < object->back_link_count; ++i) {
        FigureObject *holder = object->back_links[i];
        if (!holder) continue;
        holder->layout_fresh = 0;
        if (holder->back_link_count > 0) nested = 1;
    }
    if (!nested) return 1;
    PointerSet met = {nullptr, 0, 0};
    ObjectStack stack;
    init_object_stack(&stack);
    int complete = pointer_set_insert(&met, object) >= 0 && push_object(&stack, object);
    while (complete && stack.count > 0) {
        FigureObject *current = stack.items[--stack.count];
        for (int i = 0; complete && i < current->back_link_count; ++i) {
            FigureObject *holder = current->back_links[i];
            if (!holder) continue;
            holder->layout_fresh = 0;
            if (holder->back_link_count <= 0) continue;
            const int added = pointer_set_insert(&met, holder);
            if (added < 0 || (added > 0 && !push_object(&stack, holder))) complete = 0;
        }
    }
    free_object_stack(&stack);
    free_pointer_set(&met);
    // Out of memory every text of the list is laid out again: more work
    // than needed, never a stale layout.
    if (!complete && object->owner)
        for (FigureObject *other = object->owner->first; other; other = other->next)
            if (other != object || include_self) other->layout_fresh = 0;
    return 1;
}

// Clears the state of an object whose evaluated flag is set.
static inline void clear_set_mark(FigureObject *object) {
    object->evaluated = 0;
    mark_pick_entry_stale(object);
    const KindRow *row = get_kind_row(object->kind);
    if (row && row->graph.drop_extent != extent_nothing) row->graph.drop_extent(object);
    for (int i = 0; i < object->back_link_count; ++i)
        if (object->back_links[i]) object->back_links[i]->layout_fresh = 0;
}

// Clears one object's evaluated state; 1 when it had one.
static inline int clear_one_mark(FigureObject *object) {
    if (!object || !object->evaluated) return 0;
    clear_set_mark(object);
    return 1;
}

// A first-in first-out ring of objects that starts in the caller's frame:
// the invalidation walks by generations, so that a long chain of
// constructions keeps only its front, a few objects, in it. The capacity is
// a power of two, mask is one less. It is passed and returned by value, so
// that its fields stay in registers in the walk.
struct ObjectQueue {
    FigureObject **items;
    unsigned head;
    unsigned count;
    unsigned mask;
};

// The full ring's items, in order, moved to a new block of twice its
// capacity; the ring unchanged when memory runs out.
static __attribute__((noinline)) ObjectQueue grow_queue(ObjectQueue queue, FigureObject **inline_items) {
    const unsigned capacity = queue.mask + 1;
    FigureObject **grown = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)capacity * 2));
    if (!grown) return queue;
    for (unsigned i = 0; i < queue.count; ++i) grown[i] = queue.items[(queue.head + i) & queue.mask];
    if (queue.items != inline_items) release_block(queue.items);
    return ObjectQueue{grown, 0, queue.count, capacity * 2 - 1};
}

static void clear_followers(FigureObject *object);

// An object is cleared as it is queued, so that one reached again over
// another parent is neither queued nor visited twice; one with neither
// dependants nor group is only cleared (a point's thousands of dependants
// then take no room).
// groups: some group object exists, in any list (else no object has an
// owner group and the field is not read).
static inline __attribute__((always_inline)) ObjectQueue clear_and_queue(ObjectQueue queue,
                                                                        FigureObject **inline_items,
                                                                        FigureObject *object, int groups) {
    if (!object || !object->evaluated) return queue;
    clear_set_mark(object);
    if (object->dependant_count <= 0 && (!groups || !object->owner_group)) return queue;
    if (queue.count > queue.mask) {
        queue = grow_queue(queue, inline_items);
        if (queue.count > queue.mask) {
            clear_followers(object);
            return queue;
        }
    }
    queue.items[(queue.head + queue.count) & queue.mask] = object;
    ++queue.count;
    return queue;
}

// The dependants and the group of a cleared object, and theirs in turn.
// Clearing a mark changes flags and extents only, never a dependant array,
// so each array is read once per object.
static void clear_followers(FigureObject *object) {
    const int groups = count_live_objects_of_kind(KIND_GROUP) > 0;
    FigureObject *inline_items[64];
    inline_items[0] = object;
    ObjectQueue queue = {inline_items, 0, 1, 63};
    while (queue.count > 0) {
        FigureObject *current = queue.items[queue.head];
        queue.head = (queue.head + 1) & queue.mask;
        --queue.count;
        FigureObject *const *dependants = current->dependants;
        const int count = current->dependant_count;
        if (current->dependant_holes > 0) {
            // The holes of a deletion batch name objects deleted or on their
            // way: what they show is no longer this object's concern.
            for (int i = 0; i < count; ++i)
                if (dependants[i] && dependants[i]->owner)
                    queue = clear_and_queue(queue, inline_items, dependants[i], groups);
            if (groups) queue = clear_and_queue(queue, inline_items, current->owner_group, groups);
            continue;
        }
        // Dependants lie apart in memory: ask for the first few at once (the
        // first is read at once anyway), and for a point's thousands of
        // dependants for each one whole a few steps ahead (hints only).
        const int near = count < 8 ? count : 8;
        for (int i = 1; i < near; ++i) __builtin_prefetch(dependants[i]);
        int i = 0;
        for (; i + 8 < count; ++i) {
            for (int offset = 0; offset < (int)sizeof(FigureObject) + 64; offset += 64)
                __builtin_prefetch(reinterpret_cast<const char *>(dependants[i + 8]) + offset);
            queue = clear_and_queue(queue, inline_items, dependants[i], groups);
        }
        for (; i < count; ++i) queue = clear_and_queue(queue, inline_items, dependants[i], groups);
        // A group is recomputed when one of its members changes.
        if (groups) queue = clear_and_queue(queue, inline_items, current->owner_group, groups);
    }
    if (queue.items != inline_items) release_block(queue.items);
}

// The followers of one object, as clear_followers meets them when every one
// is evaluated: in the order they are first reached over dependants (and
// owner groups when some group exists), the object first. It is made at the
// second clear of the same object while the list's ties stay the same (a
// drag clears its point at every move; a one-off clear makes none) and holds
// while the list's graph epoch and the groups flag do.
struct FollowerPlan {
    FigureObject *root;        // none while no plan holds
    unsigned epoch;
    int groups;
    FigureObject **items;
    int count;
    int capacity;
    int in_use;                // a clear reads the items (a nested clear walks)
    FigureObject *candidate;   // the object last cleared without a plan
    unsigned candidate_epoch;
    int candidate_groups;
    int refused;               // no plan could be made for the candidate
};

void drop_follower_plan(ObjectList *list) {
    if (!list || !list->follower_plan) return;
    release_block(list->follower_plan->items);
    release_block(list->follower_plan);
    list->follower_plan = nullptr;
}

static int add_to_plan(FollowerPlan *plan, PointerSet *met, FigureObject *object) {
    const int added = pointer_set_insert(met, object);
    if (added <= 0) return added == 0;
    if (plan->count == plan->capacity) {
        const int capacity = plan->capacity ? plan->capacity * 2 : 64;
        FigureObject **grown = static_cast<FigureObject **>(
            reallocate_block(sizeof(FigureObject *) * (size_t)capacity, plan->items));
        if (!grown) return 0;
        plan->items = grown;
        plan->capacity = capacity;
    }
    plan->items[plan->count++] = object;
    return 1;
}

// Every follower of root, breadth first as clear_followers goes; 0 when
// memory runs out, an array has holes (a deletion is under way) or a
// follower lies in another list (whose changes the epoch does not follow).
static int make_follower_plan(FollowerPlan *plan, FigureObject *root, int groups) {
    const ObjectList *list = root->owner;
    PointerSet met = {nullptr, 0, 0};
    plan->count = 0;
    int made = add_to_plan(plan, &met, root);
    for (int next = 0; made && next < plan->count; ++next) {
        const FigureObject *current = plan->items[next];
        if (current->dependant_holes > 0 || current->owner != list) {
            made = 0;
            break;
        }
        for (int i = 0; made && i < current->dependant_count; ++i)
            if (current->dependants[i]) made = add_to_plan(plan, &met, current->dependants[i]);
        if (made && groups && current->owner_group) made = add_to_plan(plan, &met, current->owner_group);
    }
    free_pointer_set(&met);
    return made;
}

// Clears the evaluated root and its followers through the list's plan, as
// clear_followers would; 0, with nothing done, when no plan holds for it.
// The walk stops at an unevaluated object: while every unevaluated follower
// met is a leaf (no dependant, no group over it), every evaluated one is
// reached over evaluated objects, so the walk clears exactly the evaluated
// followers, in the plan's order. At the first unevaluated follower that is
// not a leaf, the walk goes on from each object of the plan before it.
enum { PLAN_FETCH_FROM = 2048 };
static int clear_through_plan(ObjectList *list, FigureObject *root) {
    FollowerPlan *plan = list->follower_plan;
    if (plan && plan->in_use) return 0;
    const int groups = count_live_objects_of_kind(KIND_GROUP) > 0;
    const unsigned epoch = list->graph_epoch;
    if (!plan || plan->root != root || plan->epoch != epoch || plan->groups != groups) {
        if (!plan) {
            plan = static_cast<FollowerPlan *>(alloc_zeroed_block(sizeof(FollowerPlan)));
            if (!plan) return 0;
            list->follower_plan = plan;
        }
        plan->root = nullptr;
        if (plan->candidate != root || plan->candidate_epoch != epoch || plan->candidate_groups != groups) {
            plan->candidate = root;
            plan->candidate_epoch = epoch;
            plan->candidate_groups = groups;
            plan->refused = 0;
            return 0;
        }
        // Tried once for these ties: the walk it is until they change.
        if (plan->refused) return 0;
        if (!make_follower_plan(plan, root, groups)) {
            plan->refused = 1;
            return 0;
        }
        plan->root = root;
        plan->epoch = epoch;
        plan->groups = groups;
    }
    FigureObject *const *items = plan->items;
    const int count = plan->count;
    plan->in_use = 1;
    int stopped = count;
    // The followers of a large plan lie apart in memory, out of the caches:
    // each is asked for whole a few steps ahead (hints only).
    const int fetch = count > PLAN_FETCH_FROM;
    for (int i = 0; i < count; ++i) {
        if (fetch && i + 8 < count)
            for (int offset = 0; offset < (int)sizeof(FigureObject) + 64; offset += 64)
                __builtin_prefetch(reinterpret_cast<const char *>(items[i + 8]) + offset);
        FigureObject *object = items[i];
        if (object->evaluated) {
            clear_set_mark(object);
        } else if (object->dependant_count > 0 || (groups && object->owner_group)) {
            stopped = i;
            break;
        }
    }
    // Clearing touches no tie, and a nested clear leaves the plan alone
    // while it is in use.
    for (int i = 0; i < stopped && stopped < count; ++i) clear_followers(items[i]);
    plan->in_use = 0;
    return 1;
}

int clear_evaluated_marks(FigureObject *object) {
    if (!object) return 0;
    if (!object->evaluated) return 1;
    if (object->dependant_count > 0 && object->owner && clear_through_plan(object->owner, object)) return 1;
    clear_set_mark(object);
    clear_followers(object);
    return 1;
}

int invalidate_dependants(FigureObject *object) {
    if (!object) return 0;
    invalidate_back_link_layouts(object, 0);
    clear_evaluated_marks(object);
    return 1;
}

// Clears the evaluated flag of every object on a parent path from object up
// to ancestor (object != ancestor); 1 when such a path exists. The objects
// on the paths are those the object depends on that can be reached from the
// ancestor over dependants.
static int clear_paths_up_to(FigureObject *ancestor, FigureObject *object) {
    PointerSet above = {nullptr, 0, 0};
    int found = collect_ancestors(object, nullptr, &above);
    if (found < 0 || !pointer_set_contains(&above, ancestor)) {
        free_pointer_set(&above);
        return 0;
    }
    PointerSet reached = {nullptr, 0, 0};
    ObjectStack stack;
    init_object_stack(&stack);
    pointer_set_insert(&reached, ancestor);
    push_object(&stack, ancestor);
    while (stack.count > 0) {
        FigureObject *current = stack.items[--stack.count];
        current->evaluated = 0;
        mark_pick_entry_stale(current);
        for (int i = 0; i < current->dependant_count && current->dependants; ++i) {
            FigureObject *dependant = current->dependants[i];
            if (!dependant || !pointer_set_contains(&above, dependant)) continue;
            int added = pointer_set_insert(&reached, dependant);
            if (added > 0 && !push_object(&stack, dependant)) {
                dependant->evaluated = 0;
                mark_pick_entry_stale(dependant);
            }
            // Out of memory the object itself still loses its flag; what lies
            // between may stay evaluated, as after any failed walk.
        }
    }
    free_object_stack(&stack);
    free_pointer_set(&reached);
    free_pointer_set(&above);
    return 1;
}

int invalidate_paths_between(FigureObject *ancestor, FigureObject *object, int include_self) {
    if (!ancestor || !object) return 0;
    if (!ancestor->dependants || ancestor->dependant_count <= 0) return 0;
    if (object == ancestor) {
        if (!include_self) return 0;
        object->evaluated = 0;
        mark_pick_entry_stale(object);
        return 1;
    }
    return clear_paths_up_to(ancestor, object);
}

int invalidate_path_to_driver(FigureObject *object, FigureObject *driver) {
    if (!object || !driver || object == driver) return 0;
    // A parent is or depends on the driver exactly when the object depends
    // on it: the paths from the driver to the object are the ones asked for.
    return invalidate_paths_between(driver, object, 0);
}

int collect_path_to_driver(FigureObject *object, FigureObject *driver, int *out_count, FigureObject ***out_objects) {
    if (out_count) *out_count = 0;
    if (out_objects) *out_objects = nullptr;
    if (!object || !driver || !out_count || !out_objects) return 0;
    if (object == driver || !driver->dependants || driver->dependant_count <= 0) return 1;
    // The same objects as clear_paths_up_to, gathered instead of cleared.
    PointerSet above = {nullptr, 0, 0};
    int found = collect_ancestors(object, nullptr, &above);
    if (found < 0 || !pointer_set_contains(&above, driver)) {
        free_pointer_set(&above);
        return found < 0 ? 0 : 1;
    }
    PointerSet reached = {nullptr, 0, 0};
    ObjectStack stack, path;
    init_object_stack(&stack);
    init_object_stack(&path);
    int ok = pointer_set_insert(&reached, driver) > 0 && push_object(&stack, driver);
    while (ok && stack.count > 0) {
        FigureObject *current = stack.items[--stack.count];
        if (!push_object(&path, current)) ok = 0;
        for (int i = 0; ok && i < current->dependant_count && current->dependants; ++i) {
            FigureObject *dependant = current->dependants[i];
            if (!dependant || !pointer_set_contains(&above, dependant)) continue;
            int added = pointer_set_insert(&reached, dependant);
            if (added < 0 || (added > 0 && !push_object(&stack, dependant))) ok = 0;
        }
    }
    FigureObject **objects = nullptr;
    if (ok && path.count > 0) {
        objects = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)path.count));
        if (objects)
            memcpy(objects, path.items, sizeof(FigureObject *) * (size_t)path.count);
        else
            ok = 0;
    }
    if (ok) {
        *out_count = path.count;
        *out_objects = objects;
    }
    free_object_stack(&path);
    free_object_stack(&stack);
    free_pointer_set(&reached);
    free_pointer_set(&above);
    return ok;
}

int is_descendant_or_self(const FigureObject *ancestor, const FigureObject *object, int include_self) {
    if (!ancestor || !object) return 0;
    if (!ancestor->dependants || ancestor->dependant_count <= 0) return 0;
    if (object == ancestor) return include_self ? 1 : 0;
    PointerSet seen = {nullptr, 0, 0};
    int found = collect_ancestors(object, ancestor, &seen);
    free_pointer_set(&seen);
    // A walk cut short proves nothing: "no" would let a guard against cycles
    // pass, so the caller hears -1, which reads as "yes" where it guards.
    return found < 0 ? -1 : found == 1 ? 1 : 0;
}

int is_descendant_of(const FigureObject *object, const FigureObject *ancestor) {
    return is_descendant_or_self(ancestor, object, 0);
}

int passes_write_filter(const ObjectFilter *filter, FigureObject *object) {
    if (!object) return 0;
    if (filter && filter->callback && filter->callback(object, filter->user_data) == 0) return 0;
    return 1;
}

int evaluate_all_objects(ObjectList *list, const ObjectFilter *filter) {
    if (!list) return 0;
    for (FigureObject *object = list->first; object; object = object->next) {
        if (filter && filter->callback && !filter->callback(object, filter->user_data)) continue;
        evaluate_object(object);
    }
    return 1;
}
