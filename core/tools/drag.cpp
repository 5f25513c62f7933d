// Grabbing and dragging (see drag.h): the grab at a press, the rules that say
// what a translation moves, the cleaning of the drag sets, and the drag step
// that moves each member by its kind.
#include "core/tools/drag.h"

#include "core/geometry/point_objects.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_tools.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_links.h"
#include "core/graph/kind_rows.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/objects/glued_texts.h"
#include "core/model/picking.h"
#include "core/model/selection_sets.h"
#include "core/base/pick_table.h"
#include "core/base/shape_records.h"
#include "core/model/text_editing.h"
#include "core/model/text_layout.h"
#include "core/graph/graph_walk.h"
#include "core/model/object_walks.h"
#include "core/tools/pieces.h"
#include "core/tools/pointer_engine.h"
#include "core/tools/snapping.h"
#include "core/objects/widget_boxes.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/nets.h"
#include "core/model/builders.h"
#include "core/model/figure_layers.h"
#include "core/model/visual_effects.h"
#include "core/objects/action_tables.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/containers.h"
#include "core/objects/media_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/mcq_questions.h"
#include "core/objects/number_objects.h"
#include "core/objects/sliders.h"
#include "core/objects/text_payloads.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

// A circle by centre and radius smaller than this on screen is grabbed
// rather than its centre.
static const double SMALL_CIRCLE_PIXELS = 3.0;
// The smallest radius a radius drag leaves when it snaps to the grid.
static const double MIN_SNAPPED_RADIUS = 0.5;
// A smart line's end is dragged this far beyond the pointer along the line.
static const double SMART_LINE_OVERSHOOT = 1.5;
// Points on objects under one constraint must slide along one direction.
static const double CONSTRAINT_CROSS = 0.01;
// A point in a region that reaches less than this share of the asked squared
// step stops at the border: the step is cancelled rather than slid along it.
static const double POINT_IN_REACH = 0.99;
// Of the two places on the pointer's ray that a folding net face can take,
// the one nearer the eye wins unless the other is nearer to where the face
// is by more than this share of the squared reach: rounding alone never
// turns the face over.
static const double FOLD_TIE_SHARE = 1e-9;

// ---------------------------------------------------------------------------
// Drag sets (their own operations are in drag_sets.h).

static int add_to_set(DragSet *set, FigureObject *object) { return add_drag_set_object(set, object); }

// Keeps the members the test accepts, in order.
static void filter_set(DragSet *set, int (*keep)(Figure *, DragSet *, FigureObject *), Figure *figure) {
    int kept = 0;
    for (int i = 0; i < set->count; ++i)
        if (keep(figure, set, set->objects[i])) set->objects[kept++] = set->objects[i];
    if (kept == set->count) return;
    set->count = kept;
    if (set->count == 0) {
        release_drag_set(set);
        return;
    }
    replace_drag_set_slots(set);
}

// ---------------------------------------------------------------------------
// Kinds of members.

static FigureObject *parent_at(const FigureObject *object, int i) {
    return object && object->parents && i < object->parent_count ? object->parents[i] : nullptr;
}

static int is_free_point(const FigureObject *object) { return object && object->kind == KIND_POINT_FREE; }

static int is_regular_polygon(const FigureObject *object) {
    return object && object->kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT;
}

// A vertex of a regular polygon whose defining point is free: dragging it
// turns the polygon.
static int is_turning_vertex(const FigureObject *object) {
    if (!object || object->kind != KIND_POINT_VERTEX_OF_POLYGON) return 0;
    FigureObject *polygon = parent_at(object, 0);
    return is_regular_polygon(polygon) && is_free_point(parent_at(polygon, 1));
}

// The regular polygon a free point defines (its second parent), if any.
static FigureObject *polygon_defined_by(FigureObject *point) {
    for (int i = 0; i < point->dependant_count; ++i) {
        FigureObject *dependant = point->dependants[i];
        if (is_regular_polygon(dependant) && parent_at(dependant, 1) == point) return dependant;
    }
    return nullptr;
}

static int is_line_by_direction(const FigureObject *object) {
    return object && (object->kind == KIND_LINE_BY_POINT_AND_DIRECTION ||
                      object->kind == KIND_LINE_RAY_BY_POINT_AND_DIRECTION);
}

static int is_radius_circle(const FigureObject *object) {
    return object && object->kind == KIND_CIRCLE_BY_CENTER_AND_RADIUS;
}

static int is_move_blocked(Figure *figure, const FigureObject *object) {
    return is_move_lock_active(figure) && is_object_move_locked(figure, object);
}

static int is_widget_kind(const FigureObject *object) {
    return is_button_object(object) || is_mcq_object(object) || is_slider_object(object);
}

// ---------------------------------------------------------------------------
// Drag target.

enum {
    CLASS_FREE_POINT, CLASS_POINT_ON, CLASS_POINT_IN, CLASS_REGULAR_VERTEX, CLASS_LINE, CLASS_CIRCLE,
    CLASS_CALCULATOR, CLASS_BUTTON, CLASS_TEXT, CLASS_SLIDER, CLASS_MCQ, CLASS_COUNT
};

static int target_class(const FigureObject *object) {
    if (object->kind == KIND_POINT_FREE) return CLASS_FREE_POINT;
    if (object->kind == KIND_POINT_ON) return CLASS_POINT_ON;
    if (object->kind == KIND_POINT_IN) return CLASS_POINT_IN;
    if (object->kind == KIND_POINT_VERTEX_OF_POLYGON && is_regular_polygon(parent_at(object, 0)))
        return CLASS_REGULAR_VERTEX;
    if (is_line_by_direction(object)) return CLASS_LINE;
    if (is_radius_circle(object)) return CLASS_CIRCLE;
    if (is_calculator_object(object)) return CLASS_CALCULATOR;
    if (is_button_object(object)) return CLASS_BUTTON;
    if (is_text_object(object)) return CLASS_TEXT;
    if (is_slider_object(object)) return CLASS_SLIDER;
    if (is_mcq_object(object)) return CLASS_MCQ;
    return -1;
}

FigureObject *choose_drag_target(Figure *figure, FigureObject *const *objects, int count) {
    if (!figure || !objects || count <= 0) return nullptr;
    int counts[CLASS_COUNT] = {0};
    FigureObject *first[CLASS_COUNT] = {nullptr};
    for (int i = 0; i < count; ++i) {
        FigureObject *object = objects[i];
        if (!object || is_move_blocked(figure, object)) continue;
        int c = target_class(object);
        if (c < 0) continue;
        ++counts[c];
        // The last regular-polygon vertex, the first of every other class.
        if (!first[c] || c == CLASS_REGULAR_VERTEX) first[c] = object;
    }
    if (!counts[CLASS_FREE_POINT] && !counts[CLASS_LINE] && !counts[CLASS_CIRCLE]) {
        static const int order[] = {CLASS_POINT_IN, CLASS_POINT_ON, CLASS_REGULAR_VERTEX, CLASS_CALCULATOR,
                                    CLASS_BUTTON, CLASS_TEXT, CLASS_SLIDER, CLASS_MCQ};
        for (int c : order)
            if (first[c]) return first[c];
        return nullptr;
    }
    if (counts[CLASS_CIRCLE]) {
        Point2D centre;
        double radius = 0.0;
        if (query_circle_center_radius(first[CLASS_CIRCLE], &centre, &radius) &&
            radius * figure->pixels_per_cm_x < SMALL_CIRCLE_PIXELS)
            return first[CLASS_CIRCLE];
    }
    if (counts[CLASS_FREE_POINT] > 1) return first[CLASS_FREE_POINT];
    if (counts[CLASS_POINT_IN]) return first[CLASS_POINT_IN];
    if (counts[CLASS_POINT_ON]) return first[CLASS_POINT_ON];
    if (counts[CLASS_FREE_POINT]) return first[CLASS_FREE_POINT];
    if (counts[CLASS_REGULAR_VERTEX]) return first[CLASS_REGULAR_VERTEX];
    if (counts[CLASS_LINE]) return first[CLASS_LINE];
    return first[CLASS_CIRCLE];
}

// ---------------------------------------------------------------------------
// Moved set.

int clear_drag_marks(Figure *figure) {
    if (!figure || !figure->objects) return 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        object->flags &= ~(uint32_t)STATE_DELETE_MARK;
    return 1;
}

static int is_marked(const FigureObject *object) { return (object->flags & STATE_DELETE_MARK) != 0; }
static void mark(FigureObject *object) {
    if (object) object->flags |= STATE_DELETE_MARK;
}

// Objects a drag adds themselves: they carry their own position.
static int moves_itself(const FigureObject *object) {
    return kind_has_behaviour(object->kind, KIND_MOVES_ITSELF);
}

// Objects a drag never moves: it never changes a number.
static int is_never_moved(const FigureObject *object) {
    if (is_slider_object(object) || is_text_object(object)) return 0;
    return is_macro_object(object) || is_number_object(object) || is_expression_object(object);
}

static int is_rotation_or_dilation(int code) {
    if (code < BUILD_POINT_BUILT_CENTRAL_SYMETRY) return 0;
    if (code == BUILD_POINT_BUILT_ROTATE || code == BUILD_POINT_BUILT_DILATE) return 1;
    if (code < BUILD_LINE_BUILT_CENTRAL_SYMETRY || code > BUILD_CIRCLESECTOR_BUILT_DILATE) return 0;
    if (code >= BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS && code <= BUILD_CIRCLE_BUILT_COMPASS_BY_NUMBER) return 0;
    // From the central symmetry of lines on, six transformations per family.
    int base = code >= BUILD_CIRCLE_BUILT_CENTRAL_SYMETRY ? BUILD_CIRCLE_BUILT_CENTRAL_SYMETRY
                                                          : BUILD_LINE_BUILT_CENTRAL_SYMETRY;
    int offset = (code - base) % 6;
    return offset == 4 || offset == 5;
}

// Writes the indices of the parents a translation of the object moves; the
// count of them.
static int movable_parents(const FigureObject *object, int *out) {
    int n = object->parent_count;
    if (!object->parents || n <= 0) return 0;
    int code = get_object_build_code(object);
    FigureObject *p0 = parent_at(object, 0);
    FigureObject *p1 = parent_at(object, 1);
    FigureObject *p2 = parent_at(object, 2);
    if (code == BUILD_POINT_BUILT_BY_TWO_NUMBERS || is_trace_object(object)) return 0;
    if (object->kind == KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS && n == 3) {
        int k = 0;
        out[k++] = 0;
        Point2D start, end, origin;
        for (int i = 1; i < 3; ++i)
            if (query_vector_points(object->parents[i], &start, &end) && query_point_position(p0, &origin) &&
                start.x == origin.x && start.y == origin.y)
                out[k++] = i;
        return k;
    }
    int solid_by_number = object->kind == KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER ||
                          object->kind == KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER ||
                          object->kind == KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER ||
                          object->kind == KIND_CONE_BY_CIRCLE_AND_A_NUMBER ||
                          object->kind == KIND_SPHERE_BY_POINT_AND_A_NUMBER;
    if ((object->kind == KIND_LOCUS || solid_by_number) && n == 2) {
        out[0] = 0;
        return 1;
    }
    if (object->kind == KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER) {
        out[0] = 0;
        out[1] = 1;
        return n < 2 ? n : 2;
    }
    if (code == BUILD_POINT_BUILT_MEASUREMENT_TRANSFER && n == 2) {
        out[0] = 1;
        return 1;
    }
    if ((code == BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT ||
         code == BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT) &&
        n == 2 && !is_descendant_of(p0, p1) && !is_descendant_of(p1, p0)) {
        out[0] = is_point_object(p0) ? 0 : 1;
        return 1;
    }
    if (is_rotation_or_dilation(code) && n >= 2) {
        out[0] = 0;
        out[1] = 1;
        return 2;
    }
    if (code == BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS && n == 3) {
        // The centre alone when distinct from both points, else the points.
        if (p2 != p0 && p2 != p1) {
            out[0] = 2;
            return 1;
        }
        out[0] = 0;
        out[1] = 1;
        return 2;
    }
    if (code == BUILD_CIRCLE_BUILT_COMPASS_BY_SEGMENT && n == 2) {
        FigureObject *segment = is_point_object(p0) ? p1 : p0;
        FigureObject *centre = is_point_object(p0) ? p0 : p1;
        int related = is_descendant_of(segment, centre) || is_descendant_of(centre, segment);
        out[0] = (centre->kind != KIND_POINT_ON && related) ? (segment == p0 ? 0 : 1) : (centre == p0 ? 0 : 1);
        return 1;
    }
    if ((code == BUILD_CIRCLE_BUILT_COMPASS_BY_CIRCLE || code == BUILD_CIRCLE_BUILT_COMPASS_BY_NUMBER) && n == 2) {
        out[0] = is_point_object(p0) ? 0 : 1;
        return 1;
    }
    for (int i = 0; i < n; ++i) out[i] = i;
    return n;
}

struct MoveFrame {
    FigureObject *object;
    int depth;
};

struct MoveStack {
    int count;
    int capacity;
    MoveFrame *frames;
};

static int push_move(MoveStack *stack, FigureObject *object, int depth) {
    if (!object) return 1;
    if (stack->count == stack->capacity) {
        int capacity = stack->capacity ? stack->capacity * 2 : 64;
        MoveFrame *grown = static_cast<MoveFrame *>(
            reallocate_block(sizeof(MoveFrame) * (size_t)capacity, stack->frames));
        if (!grown) return 0;
        stack->frames = grown;
        stack->capacity = capacity;
    }
    stack->frames[stack->count].object = object;
    stack->frames[stack->count].depth = depth;
    ++stack->count;
    return 1;
}

// A point on an object under the constraint: 1 when it slides along the
// constraint's direction (the first one fixes it).
static int fits_constraint(FigureObject *point, TranslationConstraint *constraint) {
    Point2D tangent;
    if (!query_point_on_tangent(point, &tangent)) return 0;
    double length = hypot(tangent.x, tangent.y);
    if (!(length > 0.0)) return 0;
    tangent.x /= length;
    tangent.y /= length;
    if (!constraint->set) {
        constraint->set = 1;
        constraint->direction = tangent;
        return 1;
    }
    return fabs(tangent.x * constraint->direction.y - tangent.y * constraint->direction.x) < CONSTRAINT_CROSS;
}

// Pushes the leaf members of the outermost group, then the movable parents,
// so that the parents are taken first, in their order.
static int push_followers(MoveStack *stack, Figure *figure, FigureObject *object, int depth, int skip_parents) {
    FigureObject *group = get_outermost_group(object);
    if (group) {
        FigureObject **members = nullptr;
        int count = 0;
        if (get_group_leaf_objects(group, &members, &count, figure)) {
            for (int i = count - 1; i >= 0; --i)
                if (!push_move(stack, members[i], depth + 1)) {
                    release_block(members);
                    return 0;
                }
        }
        release_block(members);
    }
    if (skip_parents) return 1;
    int indices[64];
    FigureObject *const *parents = object->parents;
    if (object->parent_count > 64) {
        // Long lists (polygons of many vertices) move all their parents.
        for (int i = object->parent_count - 1; i >= 0; --i)
            if (!push_move(stack, parents[i], depth + 1)) return 0;
        return 1;
    }
    int n = movable_parents(object, indices);
    for (int i = n - 1; i >= 0; --i)
        if (!push_move(stack, parents[indices[i]], depth + 1)) return 0;
    return 1;
}

int collect_moved_objects(Figure *figure, int depth, int count, FigureObject *const *objects, DragSet *moved,
                          TranslationConstraint *constraint) {
    if (!figure || !moved || count < 0 || (count > 0 && !objects)) return 0;
    if (depth == 0) {
        clear_drag_marks(figure);
        for (int i = 0; i < count; ++i)
            if (is_turning_vertex(objects[i])) {
                FigureObject *polygon = parent_at(objects[i], 0);
                mark(polygon);
                mark(parent_at(polygon, 0));
                mark(parent_at(polygon, 1));
            }
    }
    MoveStack stack = {0, 0, nullptr};
    int result = 1;
    for (int i = count - 1; i >= 0 && result; --i) result = push_move(&stack, objects[i], depth);
    while (result == 1 && stack.count > 0) {
        MoveFrame frame = stack.frames[--stack.count];
        FigureObject *object = frame.object;
        if (!is_widget_kind(object) && is_move_blocked(figure, object)) {
            result = 0;
            break;
        }
        if (is_marked(object)) continue;
        mark(object);
        if (is_never_moved(object)) continue;
        int added = 0;
        int skip_parents = 0;
        if (moves_itself(object)) {
            added = 1;
        } else if (object->kind == KIND_POINT_ON && constraint) {
            if (!fits_constraint(object, constraint)) {
                result = 0;
                break;
            }
            added = 1;
        } else if (object->kind == KIND_POINT_VERTEX_OF_POLYGON && frame.depth == 0 && is_turning_vertex(object)) {
            added = 1;
        }
        if (added) {
            if (add_to_set(moved, object) < 0) result = 0;
            skip_parents = 1;
        }
        if (result && !push_followers(&stack, figure, object, frame.depth, skip_parents)) result = 0;
    }
    release_block(stack.frames);
    return result;
}

// ---------------------------------------------------------------------------
// Cleaning the sets.

static int keep_unless_edited_text(Figure *figure, DragSet *set, FigureObject *object) {
    return !(object->flags & STATE_TEXT_EDITED);
}

// A regular-polygon vertex whose centre depends on the polygon's defining
// point cannot be turned by it.
static int keep_turnable_vertex(Figure *figure, DragSet *set, FigureObject *object) {
    if (object->kind != KIND_POINT_VERTEX_OF_POLYGON) return 1;
    FigureObject *polygon = parent_at(object, 0);
    if (!is_regular_polygon(polygon)) return 1;
    FigureObject *centre = parent_at(polygon, 0);
    FigureObject *point = parent_at(polygon, 1);
    return !(centre && point && is_descendant_of(centre, point));
}

static int carries_dependants(const FigureObject *object) {
    return object->kind == KIND_POINT_FREE || object->kind == KIND_CONTAINER || is_slider_object(object) ||
           is_mcq_object(object);
}

struct AncestorSearch {
    const DragSet *set;
    const FigureObject *start;
};

// Stops (2) at an ancestor that is a member moving its dependants.
static int stop_at_carrying_member(FigureObject *object, int depth, void *user_data) {
    AncestorSearch *search = static_cast<AncestorSearch *>(user_data);
    if (depth > 0 && carries_dependants(object) && drag_set_contains(search->set, object)) return 2;
    return 1;
}

// Stops (2) at an ancestor that is a member: an attached label follows it.
static int stop_at_member(FigureObject *object, int depth, void *user_data) {
    AncestorSearch *search = static_cast<AncestorSearch *>(user_data);
    if (depth > 0 && drag_set_contains(search->set, object)) return 2;
    return 1;
}

// In the moved set: a point that another member carries, an attached label
// whose object moves (it follows at its offset; a detached label keeps its
// own place and is moved itself), an object whose container moves.
static int keep_unless_carried(Figure *figure, DragSet *set, FigureObject *object) {
    if (object->owner_container && drag_set_contains(set, object->owner_container)) return 0;
    if (object->kind == KIND_TEXT_GLUE) {
        if (!has_glued_text_offset(object)) return 1;
        AncestorSearch search = {set, object};
        return walk_object_graph(stop_at_member, &search, figure, object, WALK_PARENTS) != 2;
    }
    if (object->kind != KIND_POINT_ON && object->kind != KIND_POINT_IN &&
        object->kind != KIND_POINT_VERTEX_OF_POLYGON)
        return 1;
    AncestorSearch search = {set, object};
    return walk_object_graph(stop_at_carrying_member, &search, figure, object, WALK_PARENTS) != 2;
}

struct UniformCollection {
    DragSet *set;
    const FigureObject *piece;
    int failed;
};

// Adds the parents of every uniform object met (they move as one block).
static int add_uniform_parents(FigureObject *object, int depth, void *user_data) {
    UniformCollection *collection = static_cast<UniformCollection *>(user_data);
    if (!(object->flags & STATE_UNIFORM) || object == collection->piece) return 1;
    if (append_unique_objects(collection->set, object->parent_count, object->parents) < 0) {
        collection->failed = 1;
        return 0;
    }
    return 1;
}

// The uniform blocks hanging on the members join the set. One walk per
// member over its dependants finds each uniform object that depends on a
// point depending on the member (a polygon member is walked from its parents).
static void add_uniform_blocks(Figure *figure, DragSet *set, const FigureObject *piece) {
    int original = set->count;
    for (int i = 0; i < original && i < set->count; ++i) {
        FigureObject *member = set->objects[i];
        UniformCollection collection = {set, piece, 0};
        if (is_polygon_object(member)) {
            for (int p = 0; p < member->parent_count; ++p)
                if (member->parents[p] && is_point_object(member->parents[p]))
                    walk_object_graph(add_uniform_parents, &collection, figure, member->parents[p], WALK_DEPENDANTS);
        } else if (is_point_object(member)) {
            walk_object_graph(add_uniform_parents, &collection, figure, member, WALK_DEPENDANTS);
        }
        if (collection.failed) return;
    }
}

static int store_start_points(Figure *figure, int count, FigureObject *const *objects, int *out_memory_ran_out);

// The container drop is on when a member lies in a container or is a token
// with properties: the point nearest the press leads (the drop target is
// looked for under it) and the start positions are kept for a refusal.
static void prepare_container_drop(Figure *figure) {
    DragState *drag = &figure->drag;
    DragSet *moved = &drag->moved;
    drag->container_drop = 0;
    int tokens = 0;
    for (int i = 0; i < moved->count && !tokens; ++i)
        tokens = moved->objects[i]->owner_container || is_token_with_properties(moved->objects[i]);
    if (!tokens) return;
    int nearest = -1;
    double best = 0.0;
    for (int i = 0; i < moved->count; ++i) {
        Point2D at;
        if (!is_point_object(moved->objects[i]) || !query_point_position(moved->objects[i], &at)) continue;
        double distance = hypot(at.x - drag->start_x, at.y - drag->start_y);
        if (nearest < 0 || distance < best) nearest = i, best = distance;
    }
    if (nearest > 0) {
        FigureObject *first = moved->objects[nearest];
        for (int i = nearest; i > 0; --i) moved->objects[i] = moved->objects[i - 1];
        moved->objects[0] = first;
    }
    int memory_ran_out = 0;
    drag->container_drop = store_start_points(figure, moved->count, moved->objects, &memory_ran_out);
    // Without their starts, the tokens would land in a container or leave
    // one without joining or leaving it, and a refused one could not go
    // back: nothing is dragged.
    if (memory_ran_out) {
        drag->container_drop = 0;
        release_drag_set(moved);
    }
}

static int finish_sets(Figure *figure, int uniform) {
    DragState *drag = &figure->drag;
    DragSet *sets[4] = {&drag->moved, &drag->rotation, &drag->templates, &drag->pieces};
    for (int s = 0; s < 4; ++s) {
        DragSet *set = sets[s];
        if (set->count == 0) continue;
        if (s != 0) filter_set(set, keep_unless_edited_text, figure);
        filter_set(set, keep_turnable_vertex, figure);
        if (s != 2 && uniform) add_uniform_blocks(figure, set, s == 3 && set->count > 0 ? set->objects[0] : nullptr);
        if (s == 0) filter_set(set, keep_unless_carried, figure);
        if (set->count == 0) release_drag_set(set);
    }
    prepare_container_drop(figure);
    return 1;
}

int finish_drag_sets(Figure *figure) {
    if (!figure) return 0;
    return finish_sets(figure, has_uniform_objects(figure));
}

static int store_start_points(Figure *figure, int count, FigureObject *const *objects, int *out_memory_ran_out) {
    *out_memory_ran_out = 0;
    if (!figure || count < 0 || (count > 0 && !objects)) return 0;
    int all = 1;
    for (int i = 0; i < count; ++i) {
        FigureObject *object = objects[i];
        if (!object || !is_point_object(object)) continue;
        Point2D at;
        if (!object->runtime || !query_point_position(object, &at)) {
            all = 0;
            continue;
        }
        ObjectRuntimeState *state = object->runtime;
        if (state->drag_point_count < 1) {
            Point2D *start = static_cast<Point2D *>(allocate_block(sizeof(Point2D)));
            if (!start) {
                *out_memory_ran_out = 1;
                all = 0;
                continue;
            }
            release_block(state->drag_points);
            state->drag_points = start;
            state->drag_point_count = 1;
        }
        state->drag_points[0] = at;
    }
    return all;
}

int store_drag_start_points(Figure *figure, int count, FigureObject *const *objects) {
    int memory_ran_out = 0;
    return store_start_points(figure, count, objects, &memory_ran_out);
}

// ---------------------------------------------------------------------------
// Grab.

static PickRequest grab_request(const Point2D *position, int mode) {
    PickRequest request;
    zero_block(sizeof request, &request);
    request.point = position;
    request.mode = mode;
    request.skip_tool_picks = 1;
    request.respect_hidden = 1;
    request.exclude_media = 1;
    return request;
}

int make_grab_requests(PickRequest *out_requests, const Point2D *position) {
    if (!out_requests || !position) return 0;
    out_requests[0] = grab_request(position, PICK_MODE_OUTLINE);
    out_requests[1] = grab_request(position, PICK_MODE_INTERIOR);
    return 1;
}

// A template joined to a picked point (a parent first, else a dependant).
static FigureObject *find_template_of(FigureObject *const *objects, int count) {
    for (int i = 0; i < count; ++i) {
        FigureObject *object = objects[i];
        if (!is_point_object(object)) continue;
        for (int p = 0; p < object->parent_count; ++p)
            if (object->parents[p] && (object->parents[p]->flags & STATE_TEMPLATE)) return object->parents[p];
        for (int d = 0; d < object->dependant_count; ++d)
            if (object->dependants[d]->flags & STATE_TEMPLATE) return object->dependants[d];
    }
    return nullptr;
}

// Candidates linked to the target through uniform objects bring their
// point parents, until nothing new is added.
static int add_uniform_candidates(Figure *figure, DragSet *candidates) {
    for (int i = 0; i < candidates->count; ++i) {
        FigureObject *uniform = nullptr;
        FigureObject *object = candidates->objects[i];
        if (!find_uniform_parent(object, figure, &uniform)) find_uniform_dependant(object, figure, &uniform);
        if (!uniform) continue;
        for (int p = 0; p < uniform->parent_count; ++p)
            if (uniform->parents[p] && is_point_object(uniform->parents[p]) &&
                add_to_set(candidates, uniform->parents[p]) < 0)
                return 0;
    }
    return 1;
}

// The part of the object under a 0.2 cm box around the position; 0 when none.
static int part_under(FigureObject *object, const Point2D *position, PickPart *part) {
    Box2D box;
    make_pick_box(&box, position);
    return pick_object_part(&box, part, object) == 1 && part->code != PART_NONE;
}

// Widgets stand upright on the screen in the 3D view: their parts lie under
// the pointer on the screen, not at the page point the view shows there.
static Point2D widget_pointer(const Figure *figure, const FigureObject *object, const Point2D *pointer) {
    return figure->view_3d && is_screen_aligned_object(object) ? figure->last_pointer_cm : *pointer;
}

// Engages a handle: the object alone is the moved set.
static int take_handle(Figure *figure, FigureObject *object, int widget, int index) {
    figure->drag.widget_part = widget;
    figure->drag.widget_index = index;
    return add_to_set(&figure->drag.moved, object) >= 0;
}

static Point3D sub3(const Point3D &a, const Point3D &b) { return Point3D{a.x - b.x, a.y - b.y, a.z - b.z}; }
static double dot3(const Point3D &a, const Point3D &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static Point3D along3(const Point3D &a, const Point3D &d, double t) {
    return Point3D{a.x + t * d.x, a.y + t * d.y, a.z + t * d.z};
}

// The part of v across the unit axis direction a.
static Point3D across_axis(const Point3D &v, const Point3D &a) { return along3(v, a, -dot3(v, a)); }

// How far the pressed point of a net face lies from its hinge: where the
// press ray meets the face's plane, else the face's farthest corner.
static double net_face_grab_radius(Figure *figure, FigureObject *net, int id) {
    Point3D end, start, normal;
    if (!read_net_face_hinge(net, &end, &start, id, &normal)) return 0.0;
    Point3D a = sub3(end, start);
    double length = sqrt(dot3(a, a));
    if (!(length > 1e-12)) return 0.0;
    a = Point3D{a.x / length, a.y / length, a.z / length};
    const Point3D &n = figure->last_ray_near;
    const Point3D d = sub3(figure->last_ray_far, n);
    double denominator = dot3(normal, d);
    if (fabs(denominator) > 1e-12) {
        Point3D hit = along3(n, d, dot3(normal, sub3(start, n)) / denominator);
        Point3D r = across_axis(sub3(hit, start), a);
        double radius = sqrt(dot3(r, r));
        if (radius > 1e-6) return radius;
    }
    Point3D n_face;
    Point3D *corners = nullptr;
    int count = 0, convex = 0;
    double radius = 0.0;
    if (read_net_face(net, &n_face, id, &count, &corners, &convex)) {
        for (int i = 0; i < count; ++i) {
            Point3D r = across_axis(sub3(corners[i], start), a);
            radius = fmax(radius, sqrt(dot3(r, r)));
        }
    }
    release_block(corners);
    return radius;
}

// A face fold: a face of a free net other than its root face.
static int grab_net_face(Figure *figure, FigureObject *net, int id) {
    int root = 0;
    if (!net || net->kind != KIND_NET_FREE || is_move_blocked(figure, net) || !read_net_root_face_id(net, &root) ||
        id == root)
        return 0;
    if (!take_handle(figure, net, WIDGET_NET_FOLD, id)) return 0;
    figure->drag.net_fold_radius = figure->view_3d ? net_face_grab_radius(figure, net, id) : 0.0;
    return 1;
}

// The net face the pick's ray met: by a facet, or by the net with the face's
// id from the hit part.
static int grab_picked_face(Figure *figure, FigureObject *object, const PickPart *ray_part) {
    int id = 0;
    if (object->kind == KIND_FACET_OF_NET && query_facet_index(object, &id))
        return grab_net_face(figure, parent_at(object, 0), id);
    if (object->kind == KIND_NET_FREE && ray_part && ray_part->code == PART_NET_FACE)
        return grab_net_face(figure, object, ray_part->index);
    return 0;
}

int press_takes_handle(Figure *figure, FigureObject *object, const PickPart *part) {
    if (!object || !part) return 0;
    if (is_smartline(object) && part->code == PART_LINE_HANDLE) return 1;
    if (object->kind == KIND_MEDIA_FREE && part->code == PART_MEDIA_CORNER) return 1;
    if (is_text_object(object) && !is_button_object(object) && part->code == PART_TEXT_CORNER && part->index == 1)
        return is_text_resizable(-1, figure, object);
    if (is_slider_object(object) && part->code == PART_SLIDER_CORNER && part->index == 2) return 1;
    if (!is_container_object(object)) return 0;
    const int edit_locked = is_edit_lock_active(figure) && is_object_edit_locked(figure, object);
    int closed = 0, iconized = 0, opaque = 0;
    read_container_state(object, &closed, &iconized, &opaque);
    if (part->code == PART_CONTAINER_CORNER && part->index == 2) return !edit_locked && !iconized;
    if (part->code >= PART_CONTAINER_HEADER && part->code <= PART_CONTAINER_HEADER_SHIFT_2) return !edit_locked;
    return 0;
}

// A handle under the press: a smart line's end, a free image's corner, a
// resizable text's size handle, a container's resize corner or header
// buttons, a slider's resize handle. The object alone moves.
static int grab_handle(Figure *figure, FigureObject *object, const Point2D *position, const PickPart *ray_part) {
    if (!object) return 0;
    if (grab_picked_face(figure, object, ray_part)) return 1;
    if (!is_smartline(object) && object->kind != KIND_MEDIA_FREE && !is_slider_object(object) &&
        !is_container_object(object) && !is_text_object(object))
        return 0;
    if (is_move_blocked(figure, object)) return 0;
    PickPart part;
    const Point2D at = widget_pointer(figure, object, position);
    if (!part_under(object, &at, &part) || !press_takes_handle(figure, object, &part)) return 0;
    DragState *drag = &figure->drag;
    switch (part.code) {
    case PART_LINE_HANDLE:
        drag->handle_which = part.index;
        return take_handle(figure, object, WIDGET_HANDLE, PART_LINE_HANDLE);
    case PART_MEDIA_CORNER:
        drag->media_resize = 1;
        return take_handle(figure, object, WIDGET_HANDLE, PART_MEDIA_CORNER);
    case PART_TEXT_CORNER: return take_handle(figure, object, WIDGET_HANDLE, PART_TEXT_CORNER);
    case PART_SLIDER_CORNER: return take_handle(figure, object, WIDGET_SLIDER_RESIZE, 0);
    case PART_CONTAINER_CORNER: return take_handle(figure, object, WIDGET_CONTAINER_RESIZE, 0);
    default: {
        // A container's header buttons.
        static const int header_widgets[3] = {WIDGET_CONTAINER_REDUCE, WIDGET_CONTAINER_OPEN,
                                              WIDGET_CONTAINER_OPACIFY};
        drag->widget_object = object;
        drag->widget_on_part = 1;
        return take_handle(figure, object, header_widgets[part.code - PART_CONTAINER_HEADER], part.code);
    }
    }
}

// A solid grabbed by its height handle (second parent a free number), or a
// free net: the target when the outline pass chose none.
static FigureObject *target_by_part(Figure *figure, FigureObject *first, const PickPart *ray_part,
                                    const Point2D *position) {
    PickPart part = *ray_part;
    if (!first || (part.code == PART_NONE && !part_under(first, position, &part))) return nullptr;
    struct HeightHandle {
        int kind, code, index;  // index -1: any sub-part
    };
    static const HeightHandle handles[] = {
        {KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER, PART_CYLINDER_RIM, 1},
        {KIND_CONE_BY_CIRCLE_AND_A_NUMBER, PART_CONE_APEX, -1},
        {KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, PART_PRISM_RIM, 1},
        {KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER, PART_PYRAMID_APEX, -1},
        {KIND_SPHERE_BY_POINT_AND_A_NUMBER, PART_SPHERE_POLE, 1},
    };
    for (const HeightHandle &h : handles) {
        if (first->kind != h.kind || part.code != h.code || (h.index >= 0 && part.index != h.index)) continue;
        FigureObject *number = parent_at(first, 1);
        const NumberValue *value = number && is_free_number(number) ? get_number_data(number) : nullptr;
        if (!value) return nullptr;
        figure->drag.solid_height = 1;
        figure->drag.solid_height_start = value->value;
        return first;
    }
    FigureObject *net = first->kind == KIND_FACET_OF_NET ? parent_at(first, 0) : first;
    if (part.code == PART_NET_FACE && net && net->kind == KIND_NET_FREE) return net;
    return nullptr;
}

static int is_selected(const FigureObject *object) { return (object->flags & STATE_SELECTED) != 0; }

// The selection grab: every selected object, a vertex standing for its
// polygon, each replaced by the leaf members of its outermost group.
static int collect_selection(Figure *figure, FigureObject *target, DragSet *out) {
    for (FigureObject *selected = figure->objects->first; selected; selected = selected->next) {
        if (!is_selected(selected) || selected->kind == KIND_LINE_EDGE_OF_POLYGON) continue;
        // The walk goes on from the vertex: its polygon lies before it.
        FigureObject *object = selected;
        if (object->kind == KIND_POINT_VERTEX_OF_POLYGON && object != target && parent_at(object, 0))
            object = parent_at(object, 0);
        FigureObject *group = get_outermost_group(object);
        if (!group) {
            if (add_to_set(out, object) < 0) return 0;
            continue;
        }
        FigureObject **members = nullptr;
        int count = 0;
        if (get_group_leaf_objects(group, &members, &count, figure)) {
            int result = append_unique_objects(out, count, members);
            release_block(members);
            if (result < 0) return 0;
        }
    }
    return 1;
}

// Buttons, sliders, questions and calculators engage their part when the
// press holds one of them alone, without Ctrl and unselected.
static void engage_widget(Figure *figure, const Point2D *position) {
    DragState *drag = &figure->drag;
    if (drag->moved.count != 1 || drag->widget_part != WIDGET_NONE) return;
    FigureObject *object = drag->moved.objects[0];
    if (figure->pointer.button != 1 || (figure->pointer.press_modifiers & POINTER_MODIFIER_CTRL) ||
        is_selected(object))
        return;
    if (is_button_object(object)) {
        if (!is_button_active_in_tool(object, figure)) return;
        drag->widget_object = object;
        drag->widget_part = WIDGET_BUTTON;
        drag->widget_on_part = 1;
        // A button that comes back up by itself acts while it is held: its
        // release runs onUp, as it stays released.
        const ButtonData *data = get_button_data(object);
        if (data && data->style == BUTTON_AUTO_UP_TOGGLE) {
            run_object_event_script("onDown", object);
            evaluate_action_objects(figure);
        }
        return;
    }
    Box2D box;
    const Point2D at = widget_pointer(figure, object, position);
    make_pick_box(&box, &at);
    PickPart part;
    if (!pick_object_part(&box, &part, object)) return;
    if (is_calculator_object(object) && part.code == PART_CALCULATOR_KEY) {
        drag->widget_part = WIDGET_CALCULATOR_KEY;
        drag->widget_index = part.index;
    } else if (is_slider_object(object) && part.code == PART_SLIDER_DRAWN_PART && part.index == 1) {
        drag->widget_part = WIDGET_SLIDER_THUMB;
        const NumberValue *value = get_number_data(object);
        drag->slider_start_value = value ? value->value : 0.0;
    } else if (is_mcq_object(object) && part.code == PART_MCQ_RESPONSE_PART &&
               (part.index == 2 || part.index == 3)) {
        drag->widget_part = WIDGET_MCQ_ANSWER;
        drag->widget_index = part.extra;
    } else {
        return;
    }
    drag->widget_object = object;
    drag->widget_on_part = 1;
}

int grab_objects_at_press(Figure *figure, const Point2D *position) {
    if (!figure || !position || !figure->objects) return 0;
    PickRequest requests[2];
    make_grab_requests(requests, position);
    PickAnswer answers[2];
    int picked = pick_figure_objects_together(figure, 2, requests, answers);
    return grab_objects_with_picks(figure, position, picked ? requests : nullptr, answers);
}

int grab_objects_with_picks(Figure *figure, const Point2D *position, const PickRequest *requests,
                            PickAnswer *answers) {
    if (!figure || !position || !figure->objects || !answers) return 0;
    DragState *drag = &figure->drag;
    clear_drag_state(figure);
    // In the 3D view the screen plane is where the pointer is, not the page.
    Point2D screen = figure->view_3d ? figure->last_pointer_cm : *position;
    drag->start_x = drag->last_x = position->x;
    drag->start_y = drag->last_y = position->y;
    drag->start_screen_x = drag->last_screen_x = screen.x;
    drag->start_screen_y = drag->last_screen_y = screen.y;
    drag->rotation_grab_x = drag->piece_start_x = position->x;
    drag->rotation_grab_y = drag->piece_start_y = position->y;
    int selected = figure->counters[COUNT_SELECTED] - figure->counters[COUNT_SELECTED_EDGES];

    // The outline pick, or the interior pick when the outline found nothing.
    if (!requests) return 1;
    int outline = answers[0].count > 0;
    PickPart first_part = outline ? requests[0].hit_part : PickPart{PART_NONE, 0, 0};
    int count = outline ? answers[0].count : answers[1].count;
    FigureObject **picks = outline ? answers[0].objects : answers[1].objects;
    release_block(outline ? answers[1].objects : answers[0].objects);
    answers[0] = answers[1] = PickAnswer{0, nullptr};
    drop_coincident_hits(picks, &count);
    if (count == 0) {
        release_block(picks);
        return finish_drag_sets(figure);
    }
    drag->grabbed = 1;
    FigureObject *first_hit = picks[0];
    DragSet candidates = {0, 0, nullptr, 0, nullptr};
    FigureObject *template_object = find_template_of(picks, count);
    if (template_object)
        add_to_set(&candidates, template_object);
    else
        append_unique_objects(&candidates, count, picks);
    release_block(picks);

    FigureObject *target = outline ? choose_drag_target(figure, candidates.objects, candidates.count) : nullptr;
    if (!target) target = target_by_part(figure, first_hit, &first_part, position);
    int uniform = has_uniform_objects(figure);
    if (uniform && target && target->kind == KIND_POINT_FREE) add_uniform_candidates(figure, &candidates);

    int all_selected = candidates.count > 0;
    int any_template = 0;
    for (int i = 0; i < candidates.count; ++i) {
        if (!is_selected(candidates.objects[i])) all_selected = 0;
        if (candidates.objects[i]->flags & STATE_TEMPLATE) any_template = 1;
    }
    int selection_grab = selected > 1 && ((target && is_selected(target) && !(target->flags & STATE_TEMPLATE)) ||
                                          (!target && all_selected && !any_template));
    int use_constraint = 0;
    DragSet from = {0, 0, nullptr, 0, nullptr};
    if (!selection_grab) {
        int handled = grab_handle(figure, target, position, &first_part);
        for (int i = 0; !handled && i < candidates.count; ++i)
            handled = grab_handle(figure, candidates.objects[i], position, &first_part);
        if (!handled && target) {
            add_to_set(&drag->moved, target);
            drag->grabbed_directly = 1;
        } else if (!handled) {
            FigureObject *first_template = nullptr;
            for (int i = 0; i < candidates.count && !first_template; ++i)
                if (candidates.objects[i]->flags & STATE_TEMPLATE) first_template = candidates.objects[i];
            if (first_template) {
                add_to_set(&drag->templates, first_template);
            } else {
                grab_pieces_at_press(figure, candidates.objects, candidates.count, position);
                append_unique_objects(&from, candidates.count, candidates.objects);
                use_constraint = 1;
            }
        }
    } else {
        collect_selection(figure, target, &from);
        if (from.count == 1 && (from.objects[0]->kind == KIND_POINT_ON || from.objects[0]->kind == KIND_POINT_IN)) {
            add_to_set(&drag->moved, from.objects[0]);
            drag->grabbed_directly = 1;
            from.count = 0;
        }
    }
    if (drag->moved.count == 0 && from.count > 0) {
        TranslationConstraint constraint = {0, {0.0, 0.0}};
        if (!collect_moved_objects(figure, 0, from.count, from.objects, &drag->moved,
                                   use_constraint ? &constraint : nullptr)) {
            release_drag_set(&drag->moved);
            // Without the constraint a lock still forbids the move: what was
            // collected before the locked object met would move alone.
            if (use_constraint &&
                !collect_moved_objects(figure, 0, from.count, from.objects, &drag->moved, nullptr))
                release_drag_set(&drag->moved);
        }
        clear_drag_marks(figure);
    }
    release_drag_set(&from);
    release_drag_set(&candidates);
    engage_widget(figure, position);
    return finish_sets(figure, uniform);
}

// ---------------------------------------------------------------------------
// Drag step.

static int read_point(FigureObject *point, Point2D *out) {
    const Point2D *at = is_object_defined(point) ? get_point_coords(point) : nullptr;
    if (!at) return 0;
    *out = *at;
    return 1;
}

// Where a point on or in an object gets to when asked to move by d; the
// point is put back exactly as it was. A trial is no move: only the point is
// recomputed, quietly, so that its traces take no stamp there and nothing
// that depends on it is disturbed.
static int try_constrained_step(FigureObject *point, const Point2D *d, Point2D *achieved) {
    Point2D from;
    if (!read_point(point, &from)) return 0;
    Point2D asked = {from.x + d->x, from.y + d->y};
    Point2D reached = from;
    union {
        PointOnData on;
        PointInData in;
    } saved;
    const size_t size = point->kind == KIND_POINT_ON ? sizeof saved.on : sizeof saved.in;
    void *payload = get_object_payload(point);
    memcpy(&saved, payload, size);
    ObjectList *list = point->owner;
    if (list) ++list->locus_sampling;
    const int placed = point->kind == KIND_POINT_ON ? place_point_on_object(point, &asked)
                                                    : place_point_in_region(point, &asked);
    if (placed == 1) {
        point->evaluated = 0;
        read_point(point, &reached);
    }
    if (list && list->locus_sampling > 0) --list->locus_sampling;
    memcpy(payload, &saved, size);
    point->evaluated = 1;
    point->defined = 1;
    mark_pick_entry_stale(point);
    achieved->x = reached.x - from.x;
    achieved->y = reached.y - from.y;
    return 1;
}

// Pass 0: the constrained points shrink the displacement for everything, or
// cancel the step (a point in stopped by its border). 0 when cancelled.
static int limit_displacement(DragSet *moved, Point2D *d) {
    for (int i = 0; i < moved->count; ++i) {
        FigureObject *object = moved->objects[i];
        if (object->kind != KIND_POINT_ON && object->kind != KIND_POINT_IN) continue;
        Point2D achieved;
        if (!try_constrained_step(object, d, &achieved)) continue;
        if (object->kind == KIND_POINT_IN && d->x != 0.0 && d->y != 0.0 &&
            achieved.x * achieved.x + achieved.y * achieved.y < POINT_IN_REACH * (d->x * d->x + d->y * d->y))
            return 0;
        // The whole step the point could make becomes everyone's: taken
        // axis by axis, the asked step would leave the point's own line, and
        // its projection back would move it less still (a point dragged
        // along a slanted carrier fell behind the pointer) while the other
        // members moved on without it.
        if (fabs(achieved.x) < fabs(d->x) || fabs(achieved.y) < fabs(d->y)) *d = achieved;
    }
    return 1;
}

static int translate_point(FigureObject *point, const Point2D *d) {
    Point2D at;
    if (!read_point(point, &at)) return 0;
    at.x += d->x;
    at.y += d->y;
    return change_point_position(point, &at);
}

// Turns a regular polygon so that the vertex comes under the pointer: its
// defining point turns about the centre by the vertex's angle to the pointer
// and takes the pointer's distance from the centre.
static int turn_regular_polygon(Figure *figure, FigureObject *polygon, FigureObject *vertex, const Point2D *pointer,
                                int snap, int modifiers) {
    FigureObject *centre_point = parent_at(polygon, 0);
    FigureObject *defining = parent_at(polygon, 1);
    Point2D centre, from, at;
    if (!read_point(centre_point, &centre) || !read_point(vertex ? vertex : defining, &from) ||
        !read_point(defining, &at))
        return 0;
    double turn = atan2(pointer->y - centre.y, pointer->x - centre.x) - atan2(from.y - centre.y, from.x - centre.x);
    double angle = atan2(at.y - centre.y, at.x - centre.x) + turn;
    if (snap) snap_angle(&angle, figure, modifiers);
    double distance = hypot(pointer->x - centre.x, pointer->y - centre.y);
    Point2D placed = {centre.x + distance * cos(angle), centre.y + distance * sin(angle)};
    return change_point_position(defining, &placed);
}

static int turn_line(Figure *figure, FigureObject *line, const Point2D *pointer, int modifiers) {
    Point2D origin, old_direction;
    if (!query_line_origin_direction(line, &origin, &old_direction)) return 0;
    Point2D direction = {pointer->x - origin.x, pointer->y - origin.y};
    double length = hypot(direction.x, direction.y);
    if (!(length > 0.0)) return 0;
    direction.x /= length;
    direction.y /= length;
    if (line->kind == KIND_LINE_BY_POINT_AND_DIRECTION &&
        direction.x * old_direction.x + direction.y * old_direction.y < 0.0) {
        direction.x = -direction.x;
        direction.y = -direction.y;
    }
    double angle = atan2(direction.y, direction.x);
    if (snap_angle(&angle, figure, modifiers)) direction = Point2D{cos(angle), sin(angle)};
    return change_line_direction(line, &direction);
}

static int resize_circle(Figure *figure, FigureObject *circle, const Point2D *pointer, int modifiers) {
    Point2D centre;
    if (!read_point(parent_at(circle, 0), &centre)) return 0;
    double radius = hypot(pointer->x - centre.x, pointer->y - centre.y);
    if (snap_length_to_grid(figure, &radius, modifiers) && radius < MIN_SNAPPED_RADIUS) radius = MIN_SNAPPED_RADIUS;
    return change_circle_radius(circle, radius);
}

// Any line or ray carries its direction in its line data: the stored
// direction alone belongs to the lines by a point and a direction.
static int extend_smart_line(Figure *figure, FigureObject *line, const Point2D *pointer, int which, int modifiers) {
    Point2D origin, direction;
    if (!query_line_origin_direction(line, &origin, &direction)) return 0;
    double sign = which == 1 ? -1.0 : 1.0;
    Point2D end = {pointer->x + sign * SMART_LINE_OVERSHOOT * direction.x,
                   pointer->y + sign * SMART_LINE_OVERSHOOT * direction.y};
    snap_to_grid(figure, &end, modifiers);
    return extend_smartline_to_point(line, &end, which);
}

// ---------------------------------------------------------------------------
// Widgets placed by their grab offset: one row per kind with its anchor's
// getter and setter (texts and buttons: the lower-left corner; containers,
// questions, sliders and the calculator: the top-left corner; images: the
// centre).

static int is_free_media(const FigureObject *object) { return object->kind == KIND_MEDIA_FREE; }

static int read_media_centre(FigureObject *object, Point2D *out) {
    return read_free_media_position(object, out);
}

// The image's own store keeps the centre; what is drawn of it follows.
static int place_free_media(FigureObject *object, const Point2D *at) {
    if (store_free_media_position(object, at) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

static int read_mcq_anchor(FigureObject *object, Point2D *out) {
    const McqData *question = get_mcq_data(object);
    if (!question) return 0;
    *out = question->position;
    return 1;
}


struct AnchorRow {
    int grab_kind;
    int (*matches)(const FigureObject *object);
    int (*read)(FigureObject *object, Point2D *out);
    int (*place)(FigureObject *object, const Point2D *at);
};

// Buttons first: a text button is a text too.
static const AnchorRow ANCHOR_ROWS[] = {
    {GRAB_BUTTON, is_button_object, query_button_position, change_button_position},
    {GRAB_TEXT, is_text_object, query_text_position, change_text_position},
    {GRAB_MEDIA, is_free_media, read_media_centre, place_free_media},
    {GRAB_SLIDER, is_slider_object, read_slider_position, change_slider_position},
    {GRAB_MCQ, is_mcq_object, read_mcq_anchor, change_mcq_position},
    {GRAB_CONTAINER, is_container_object, read_container_position, change_container_position},
    {GRAB_CALCULATOR, is_calculator_object, query_calculator_position, change_calculator_position},
};

static const AnchorRow *anchor_row_of(const FigureObject *object) {
    for (const AnchorRow &row : ANCHOR_ROWS)
        if (row.matches(object)) return &row;
    return nullptr;
}

// The free points a container holds follow it.
static void carry_container_points(DragSet *moved, FigureObject *container, const Point2D *shift) {
    const ContainerData *data = get_container_data(container);
    for (int i = 0; data && i < data->member_count; ++i) {
        FigureObject *member = data->members[i];
        if (member && member->kind == KIND_POINT_FREE && !drag_set_contains(moved, member))
            translate_point(member, shift);
    }
}

// Alone of its kind, the widget is placed at the pointer plus its grab
// offset, snapped; several of a kind are translated, texts with their glue
// suspended meanwhile.
static int move_anchored(Figure *figure, FigureObject *object, const AnchorRow *row, int alone,
                         const Point2D *pointer, const Point2D *d, int modifiers) {
    Point2D at;
    if (!row->read(object, &at)) return 0;
    DragState *drag = &figure->drag;
    // In the 3D view an upright widget follows the pointer on the screen plane.
    int upright = figure->view_3d && is_screen_aligned_object(object);
    Point2D to = upright ? figure->last_pointer_cm : *pointer;
    Point2D start = upright ? Point2D{drag->start_screen_x, drag->start_screen_y}
                            : Point2D{drag->start_x, drag->start_y};
    Point2D step = upright ? Point2D{to.x - drag->last_screen_x, to.y - drag->last_screen_y} : *d;
    Point2D placed = {at.x + step.x, at.y + step.y};
    if (alone) {
        GrabOffset *offset = &drag->grab_offsets[row->grab_kind];
        if (!offset->set) {
            offset->set = 1;
            offset->x = at.x - start.x;
            offset->y = at.y - start.y;
        }
        placed = Point2D{to.x + offset->x, to.y + offset->y};
        snap_to_grid(figure, &placed, modifiers);
    }
    int suspended = !alone && object->kind == KIND_TEXT_GLUE && store_glued_text_mode(object, 0) == 1;
    int result = row->place(object, &placed);
    if (suspended) store_glued_text_mode(object, 1);
    if (result != 1) return 0;
    if (row->grab_kind == GRAB_CONTAINER) {
        Point2D shift = {placed.x - at.x, placed.y - at.y};
        carry_container_points(&figure->drag.moved, object, &shift);
    }
    if (row->grab_kind == GRAB_CALCULATOR) figure->calculator_position = placed;
    return 1;
}

// ---------------------------------------------------------------------------
// Handles.

// The smallest side an image keeps under a corner drag.
static const double MIN_MEDIA_SIDE = 0.25;
// The shortest slider a resize leaves.
static const double MIN_SLIDER_LENGTH = 3.0;
// A thumb dragged farther than this from its slider goes back.
static const double SLIDER_THUMB_REACH = 1.5;
// The key that drags the calculator's result out.
static const int CALCULATOR_RESULT_KEY = 22;

// The size handle is the lower-right corner; the top edge stays. A free
// text resizes its box, a text zone changes its size.
static int resize_text(Figure *figure, FigureObject *text, const Point2D *pointer, int modifiers) {
    Point2D at;
    double width = 0.0, height = 0.0;
    if (!read_box_object_frame(text, &at, &width, &height)) return 0;
    Point2D p = widget_pointer(figure, text, pointer);
    snap_to_grid(figure, &p, modifiers);
    double top = at.y + height;
    double new_width = p.x - at.x > 0.0 ? p.x - at.x : 0.0;
    double new_height = top - p.y > 0.0 ? top - p.y : 0.0;
    // A text zone keeps at least its minimum size.
    if (change_text_size(text, new_width, new_height) != 1) return 0;
    double taken_width = new_width, taken_height = new_height;
    if (!query_text_size(&taken_height, text, &taken_width)) taken_height = new_height;
    Point2D moved_to = {at.x, top - taken_height};
    change_text_position(text, &moved_to);
    // A zone's lines wrap at its width: they follow the new one, or the
    // text would run past a narrower zone and be cut.
    if (is_text_zone_object(text)) rewrap_text_zone(figure, text);
    return 1;
}

// Twice the pointer's distance from the centre on each axis; without Ctrl
// the height keeps the aspect taken at the first step.
static int resize_media(Figure *figure, FigureObject *media, const Point2D *pointer, int modifiers) {
    DragState *drag = &figure->drag;
    const MediaData *data = get_media_object_data(media);
    Point2D centre;
    if (!data || !read_media_centre(media, &centre)) return 0;
    if (!drag->media_aspect_set) {
        double w = hypot(data->corners[1].x - data->corners[0].x, data->corners[1].y - data->corners[0].y);
        double h = hypot(data->corners[2].x - data->corners[1].x, data->corners[2].y - data->corners[1].y);
        drag->media_aspect = w > 0.0 ? h / w : 1.0;
        drag->media_aspect_set = 1;
    }
    Point2D p = *pointer;
    snap_to_grid(figure, &p, modifiers);
    double width = 2.0 * fabs(p.x - centre.x);
    double height = 2.0 * fabs(p.y - centre.y);
    if (!(modifiers & POINTER_MODIFIER_CTRL)) height = width * drag->media_aspect;
    if (width <= MIN_MEDIA_SIDE || height <= MIN_MEDIA_SIDE) return 0;
    return change_media_size(media, width, height);
}

// The larger extent from the slider's corner to the pointer is the new
// length on its axis; the thickness stays.
static int resize_slider(Figure *figure, FigureObject *slider, const Point2D *pointer, int modifiers) {
    const SliderData *data = get_slider_data(slider);
    if (!data) return 0;
    Point2D p = widget_pointer(figure, slider, pointer);
    snap_to_grid(figure, &p, modifiers);
    double a = p.x - data->position.x;
    double b = data->position.y - p.y;
    double thickness = data->horizontal ? data->height : data->width;
    if (b >= a) return b >= MIN_SLIDER_LENGTH ? change_slider_size(slider, thickness, b) : 0;
    return a >= MIN_SLIDER_LENGTH ? change_slider_size(slider, a, thickness) : 0;
}

static int resize_container(Figure *figure, FigureObject *container, const Point2D *pointer, int modifiers) {
    Point2D at;
    if (!read_container_position(container, &at)) return 0;
    Point2D p = *pointer;
    snap_to_grid(figure, &p, modifiers);
    if (change_container_size(container, p.x - at.x, at.y - p.y) != 1) return 0;
    arrange_container_tokens(container, nullptr, nullptr);
    return 1;
}

// The unit direction, across the hinge axis a from its start, in which the
// folded face reaches out; 0 when its corners give none.
static int net_face_reach(FigureObject *net, int id, const Point3D &start, const Point3D &a, Point3D *out) {
    Point3D normal;
    Point3D *corners = nullptr;
    int count = 0, convex = 0;
    double farthest = 0.0;
    if (read_net_face(net, &normal, id, &count, &corners, &convex)) {
        for (int i = 0; i < count; ++i) {
            Point3D r = across_axis(sub3(corners[i], start), a);
            double length = sqrt(dot3(r, r));
            if (length > farthest) {
                farthest = length;
                *out = Point3D{r.x / length, r.y / length, r.z / length};
            }
        }
    }
    release_block(corners);
    return farthest > 0.0;
}

// The point of the pointer's ray that the grabbed point of a net face can
// reach turning about its hinge: where the ray meets the circle the grabbed
// point sweeps, else the point of the ray nearest the hinge. Turning toward
// the ray's near end instead would leave the face seen edge on, and seen
// from the top always upright. Seen slanting, the ray meets the circle on
// both sides of the face's way round; of the two the one next to where the
// grabbed point is now is taken (the nearer to the eye when the face gives
// no direction), so the face never jumps to the other at a small move.
static Point3D net_fold_target(Figure *figure, FigureObject *net, int id) {
    const Point3D &n = figure->last_ray_near;
    Point3D end, start, normal;
    if (!read_net_face_hinge(net, &end, &start, id, &normal)) return n;
    Point3D a = sub3(end, start);
    double length = sqrt(dot3(a, a));
    if (!(length > 1e-12)) return n;
    a = Point3D{a.x / length, a.y / length, a.z / length};
    const Point3D d = across_axis(sub3(figure->last_ray_far, n), a);
    const Point3D w = across_axis(sub3(n, start), a);
    const Point3D ray = sub3(figure->last_ray_far, n);
    double qa = dot3(d, d);
    if (!(qa > 1e-12)) return n;
    double radius = figure->drag.net_fold_radius;
    double qb = dot3(w, d);
    double qc = dot3(w, w) - radius * radius;
    double disc = qb * qb - qa * qc;
    if (!(radius > 0.0 && disc >= 0.0)) return along3(n, ray, -qb / qa);
    double first = (-qb - sqrt(disc)) / qa, second = (-qb + sqrt(disc)) / qa;
    Point3D reach{0.0, 0.0, 0.0};
    if (net_face_reach(net, id, start, a, &reach)) {
        const Point3D grabbed = along3(Point3D{0.0, 0.0, 0.0}, reach, radius);
        const Point3D at_first = sub3(along3(w, d, first), grabbed);
        const Point3D at_second = sub3(along3(w, d, second), grabbed);
        // Where both are as near (the pointer back from the edge of the
        // face's reach), the one nearer the eye.
        if (dot3(at_second, at_second) < dot3(at_first, at_first) - FOLD_TIE_SHARE * radius * radius)
            first = second;
    }
    return along3(n, ray, first);
}

// A face of a free net turns about its hinge toward the pointer's ray in the
// 3D view (its fold angle snaps with Shift); on the page the net is glued
// again.
static int fold_net(Figure *figure, FigureObject *net, int modifiers) {
    int id = figure->drag.widget_index;
    // The last move left the face unfolded until the net is evaluated again,
    // which the view's drawing may not have done yet: the face is read folded.
    evaluate_object(net);
    Point3D target = figure->view_3d ? net_fold_target(figure, net, id) : figure->last_ray_near;
    int result = figure->view_3d ? fold_net_face_toward(net, id, &target) : reglue_net_faces(net);
    if (result != 1) return 0;
    double angle = 0.0;
    if (figure->view_3d && read_net_hinge_angle(net, &angle, id) && snap_angle(&angle, figure, modifiers))
        store_net_hinge_angle(angle, net, id);
    invalidate_dependants(net);
    return 1;
}

// The number under a solid's height: its start value plus the pointer's
// rise on the screen plane, at least 0, snapped as a length.
static int drag_solid_height(Figure *figure, FigureObject *solid, const Point2D *pointer, int modifiers) {
    DragState *drag = &figure->drag;
    double screen_y = figure->view_3d ? figure->last_pointer_cm.y : pointer->y;
    double value = drag->solid_height_start + (screen_y - drag->start_screen_y);
    if (value < 0.0) value = 0.0;
    snap_length_to_grid(figure, &value, modifiers);
    return change_number_value(parent_at(solid, 1), value);
}

static int drag_handle(Figure *figure, FigureObject *object, const Point2D *pointer, int modifiers) {
    DragState *drag = &figure->drag;
    switch (drag->widget_part) {
    case WIDGET_HANDLE:
        if (drag->widget_index == PART_MEDIA_CORNER) return resize_media(figure, object, pointer, modifiers);
        if (drag->widget_index == PART_TEXT_CORNER) return resize_text(figure, object, pointer, modifiers);
        return extend_smart_line(figure, object, pointer, drag->handle_which, modifiers);
    case WIDGET_CONTAINER_RESIZE: return resize_container(figure, object, pointer, modifiers);
    case WIDGET_SLIDER_RESIZE: return resize_slider(figure, object, pointer, modifiers);
    case WIDGET_NET_FOLD: return fold_net(figure, object, modifiers);
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Widget presses: the pressed part keeps its still-on flag, a slider's value
// follows its thumb, a calculator's result is dragged out.

static int is_widget_press(int part) {
    return part == WIDGET_BUTTON || part == WIDGET_MCQ_ANSWER || part == WIDGET_CALCULATOR_KEY ||
           part == WIDGET_SLIDER_THUMB || part == WIDGET_CONTAINER_REDUCE || part == WIDGET_CONTAINER_OPEN ||
           part == WIDGET_CONTAINER_OPACIFY;
}

static int is_still_on(Figure *figure, const Point2D *pointer) {
    DragState *drag = &figure->drag;
    PickPart part;
    if (!drag->widget_object) return 0;
    const Point2D at = widget_pointer(figure, drag->widget_object, pointer);
    if (!part_under(drag->widget_object, &at, &part)) return 0;
    switch (drag->widget_part) {
    case WIDGET_BUTTON: return 1;
    case WIDGET_MCQ_ANSWER:
        return part.code == PART_MCQ_RESPONSE_PART && (part.index == 2 || part.index == 3) &&
               part.extra == drag->widget_index;
    case WIDGET_CALCULATOR_KEY: return part.code == PART_CALCULATOR_KEY && part.index == drag->widget_index;
    default: return part.code == drag->widget_index;  // a container's header button
    }
}

static int follow_slider_thumb(Figure *figure, FigureObject *slider, const Point2D *pointer) {
    DragState *drag = &figure->drag;
    double distance = -1.0;
    const Point2D at = widget_pointer(figure, slider, pointer);
    if (compute_object_distance(&at, slider, &distance) == 1 && distance <= SLIDER_THUMB_REACH) {
        drag->widget_on_part = 1;
        if (set_slider_value_at_point(slider, &at) != 1) return 0;
        invalidate_dependants(slider);
        return 1;
    }
    drag->widget_on_part = 0;
    return change_number_value(slider, drag->slider_start_value);
}

static int release_handler(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

// The first step that finds a result to give makes a calculator-result
// number and its label; the label then follows the pointer.
static int drag_calculator_result(Figure *figure, FigureObject *calculator, const Point2D *pointer) {
    DragState *drag = &figure->drag;
    if (!drag->pending_object && !drag->pending_object_deleted && can_drop_calculator_result(figure, calculator, nullptr)) {
        ObjectList *list = figure->objects;
        int before = list->count;
        FigureObject *number = create_calculator_result_of(list, calculator);
        const int new_number = list->count != before;
        before = list->count;
        FigureObject *label = number ? create_glued_text(list, &number, 1) : nullptr;
        const int new_label = list->count != before;
        FigureObject *made[2] = {number, label};
        int set_up = label != nullptr;
        // A new label refers to the number, or it has no text to show.
        int slot = 1;
        if (set_up && new_label) set_up = add_object_link(label, number, &slot) >= 0;
        for (FigureObject *object : made)
            if (object && set_up) set_up = on_tool_object_created(object, figure) >= 0;
        if (!set_up) {
            // Half made (memory ran out): what this step made goes again.
            if (label && new_label) delete_object_cascade(list, &label, release_handler, figure);
            if (number && new_number) delete_object_cascade(list, &number, release_handler, figure);
            return 0;
        }
        for (FigureObject *object : made) on_tool_object_committed(object, figure);
        drag->pending_object = label;
    }
    if (!drag->pending_object) return 0;
    // Upright in the 3D view, the label follows the pointer on the screen.
    const Point2D at = widget_pointer(figure, drag->pending_object, pointer);
    return change_text_position(drag->pending_object, &at);
}

static int drag_widget_press(Figure *figure, const Point2D *pointer) {
    DragState *drag = &figure->drag;
    FigureObject *widget = drag->widget_object;
    if (!widget) return 0;
    if (drag->widget_part == WIDGET_SLIDER_THUMB) return follow_slider_thumb(figure, widget, pointer);
    drag->widget_on_part = is_still_on(figure, pointer);
    if (drag->widget_part == WIDGET_CALCULATOR_KEY && drag->widget_index == CALCULATOR_RESULT_KEY)
        return drag_calculator_result(figure, widget, pointer);
    return 0;
}

// ---------------------------------------------------------------------------
// Drop targets.

// The first object picked at the position (outlines) that the test
// accepts; objects locked for the pointer too when asked, and through the
// controls over it when asked. A pick that memory cut short finds nothing,
// and says so when asked.
static FigureObject *first_picked(Figure *figure, const Point2D *position, int (*accept)(Figure *, FigureObject *),
                                  int take_locked = 0, int *out_failed = nullptr, int through_controls = 0) {
    int count = 0;
    FigureObject **picks = nullptr;
    FigureObject *found = nullptr;
    PickRequest request = grab_request(position, PICK_MODE_OUTLINE);
    request.take_locked = take_locked;
    request.through_controls = through_controls;
    const int picked = pick_figure_objects(figure, &request, &count, &picks) == 1;
    if (picked)
        for (int i = 0; i < count && !found; ++i)
            if (accept(figure, picks[i])) found = picks[i];
    release_block(picks);
    if (out_failed) *out_failed = !picked;
    return found;
}

static int is_text_drop(Figure *figure, FigureObject *object) {
    return object->kind == KIND_TEXT_FREE && !drag_set_contains(&figure->drag.moved, object);
}

static int is_container_drop(Figure *figure, FigureObject *object) {
    return is_container_object(object) && !drag_set_contains(&figure->drag.moved, object);
}

// A single dragged text over a free text: the target ends the text edit
// whenever it changes.
static void update_text_drop_target(Figure *figure, const Point2D *pointer) {
    DragState *drag = &figure->drag;
    FigureObject *dragged = drag->moved.count == 1 ? drag->moved.objects[0] : nullptr;
    FigureObject *target = nullptr;
    if (is_pointer_tool(figure) && dragged && is_text_object(dragged) && !is_button_object(dragged))
        target = first_picked(figure, pointer, is_text_drop);
    if (target == drag->text_drop_target) return;
    end_text_edit(figure);
    drag->text_drop_target = target;
}

// The container under the first member; hovered unless both locks hold it.
// A container that both locks hold (as a pupil meets it) is a target all
// the same: the locks keep the pointer from moving or editing it, not
// tokens from landing in it. A button or slider placed on the container
// does not hide it: the token dropped there lies in the box.
static void update_container_target(Figure *figure, const Point2D *pointer) {
    DragState *drag = &figure->drag;
    Point2D at = *pointer;
    if (drag->moved.count > 0 && is_point_object(drag->moved.objects[0])) read_point(drag->moved.objects[0], &at);
    FigureObject *target = first_picked(figure, &at, is_container_drop, 1, &drag->container_target_unknown, 1);
    drag->container_target = target;
    if (!target) return;
    int locked = is_pointer_tool(figure) && is_move_lock_active(figure) && is_edit_lock_active(figure) &&
                 is_object_move_locked(figure, target) && is_object_edit_locked(figure, target);
    if (!locked) set_object_flags(figure, target, 1, STATE_HOVERED);
}

static int grab_kind_of(const FigureObject *object) {
    const AnchorRow *row = anchor_row_of(object);
    return row ? row->grab_kind : -1;
}

static int translate_model3(FigureObject *model, const Point2D *d) {
    Point2D at;
    if (!query_model3_position(model, &at)) return 0;
    at.x += d->x;
    at.y += d->y;
    return change_model3_position(model, &at);
}

// 1 when a facet showing the face a fold turns is locked in place: the
// lock tool, pressed on a net's face, locks that facet, not the net.
static int is_folding_face_locked(Figure *figure, const FigureObject *net) {
    if (figure->drag.widget_part != WIDGET_NET_FOLD || !net || net->kind != KIND_NET_FREE) return 0;
    for (int i = 0; i < net->dependant_count; ++i) {
        const FigureObject *facet = net->dependants[i];
        int id = 0;
        if (facet && facet->kind == KIND_FACET_OF_NET && query_facet_index(facet, &id) == 1 &&
            id == figure->drag.widget_index && is_object_move_locked(figure, facet))
            return 1;
    }
    return 0;
}

// Move locks stop the whole step: a locked member, the free point that
// defines the regular polygon of a member vertex, or the locked facet of the
// face a member net folds.
static int is_step_locked(Figure *figure, const DragSet *moved) {
    if (!is_move_lock_active(figure)) return 0;
    for (int i = 0; i < moved->count; ++i) {
        FigureObject *object = moved->objects[i];
        if (is_object_move_locked(figure, object)) return 1;
        if (is_turning_vertex(object) && is_object_move_locked(figure, parent_at(parent_at(object, 0), 1)))
            return 1;
        if (is_folding_face_locked(figure, object)) return 1;
    }
    return 0;
}

// A member still gliding back from a refused drop stops where it is taken
// up: the glide would otherwise pull it away from where this drag puts it,
// even out of the container that takes it at the release.
static void stop_member_glides(Figure *figure, const DragSet *moved) {
    int stopped = 0;
    for (int i = 0; i < figure->effect_count; ++i) {
        VisualEffect *effect = &figure->effects[i];
        if (!effect->active || effect->type != EFFECT_GLIDE || !drag_set_contains(moved, effect->object)) continue;
        stop_visual_effect(effect);
        stopped = 1;
    }
    if (stopped) compact_visual_effects(figure);
}

// A member placed on the page rather than upright on the screen.
static int has_page_member(const DragSet *set) {
    for (int i = 0; i < set->count; ++i)
        if (set->objects[i] && !is_screen_aligned_object(set->objects[i])) return 1;
    return 0;
}

int drag_waits_off_page(Figure *figure) {
    if (!figure || !is_pointer_page_point_unseen(figure)) return 0;
    const DragState *drag = &figure->drag;
    // Pressed widgets, handles and a solid's height follow the screen or the
    // pointer's ray, which the sky does not stop.
    if (is_widget_press(drag->widget_part)) return 0;
    int line_end = drag->widget_part == WIDGET_HANDLE && drag->widget_index == PART_LINE_HANDLE;
    if (drag->widget_part != WIDGET_NONE && !line_end) return 0;
    if (drag->solid_height && drag->moved.count == 1) return 0;
    return drag->pieces.count > 0 || has_page_member(&drag->moved);
}

int drag_objects(Figure *figure, int modifiers, const Point2D *pointer) {
    if (!figure || !pointer) return 0;
    DragState *drag = &figure->drag;
    DragSet *moved = &drag->moved;
    int refresh = figure->pointer.refresh;
    Point2D d = {pointer->x - drag->last_x, pointer->y - drag->last_y};
    if (d.x == 0.0 && d.y == 0.0 && !refresh) return 0;
    // A refresh before any step changed anything (the press held still, a
    // modifier key) starts no drag: a point pressed beside its centre would
    // jump to the pointer, or onto the grid, with no move of the pointer.
    if (d.x == 0.0 && d.y == 0.0 && !figure->pointer.changed) return 0;
    if (is_widget_press(drag->widget_part)) return drag_widget_press(figure, pointer);
    if (moved->count == 0 || is_step_locked(figure, moved)) return 0;
    // Handles change their object; a smart line's end goes with the members.
    int line_end = drag->widget_part == WIDGET_HANDLE && drag->widget_index == PART_LINE_HANDLE;
    if (drag->widget_part != WIDGET_NONE && !line_end)
        return drag_handle(figure, moved->objects[0], pointer, modifiers) == 1;
    if (drag->solid_height && moved->count == 1)
        return drag_solid_height(figure, moved->objects[0], pointer, modifiers) == 1;
    if (!limit_displacement(moved, &d)) return 0;
    if (d.x == 0.0 && d.y == 0.0 && !refresh) return 0;
    stop_member_glides(figure, moved);

    int points = 0;
    int counts[GRAB_KIND_COUNT] = {0};
    for (int i = 0; i < moved->count; ++i) {
        if (is_point_object(moved->objects[i])) {
            ++points;
            continue;
        }
        int kind = grab_kind_of(moved->objects[i]);
        if (kind >= 0) ++counts[kind];
    }
    int shift = (modifiers & POINTER_MODIFIER_SHIFT) != 0;
    int changed = 0;
    for (int i = 0; i < moved->count; ++i) {
        FigureObject *object = moved->objects[i];
        // Looked for only when it can matter: a point may carry many dependants.
        FigureObject *defined =
            object->kind == KIND_POINT_FREE && moved->count == 1 && shift ? polygon_defined_by(object) : nullptr;
        const AnchorRow *row = nullptr;
        int result = 0;
        if (drag->widget_part == WIDGET_HANDLE && is_smartline(object)) {
            result = extend_smart_line(figure, object, pointer, drag->handle_which, modifiers);
        } else if (is_turning_vertex(object)) {
            result = turn_regular_polygon(figure, parent_at(object, 0), object, pointer, 0, modifiers);
        } else if (defined && moved->count == 1 && shift) {
            result = turn_regular_polygon(figure, defined, nullptr, pointer, 1, modifiers);
        } else if (object->kind == KIND_POINT_FREE && points == 1 && drag->grabbed_directly && !shift) {
            Point2D placed = *pointer;
            snap_to_grid(figure, &placed, modifiers);
            result = change_point_position(object, &placed);
        } else if (is_point_object(object)) {
            result = translate_point(object, &d);
        } else if (is_radius_circle(object)) {
            result = resize_circle(figure, object, pointer, modifiers);
        } else if (is_line_by_direction(object)) {
            result = turn_line(figure, object, pointer, modifiers);
        } else if (object->kind == KIND_MODEL3_FREE) {
            result = translate_model3(object, &d);
        } else if (object->kind == KIND_NET_FREE) {
            // The net's own mover leaves its facets to be recomputed.
            result = translate_net(object, &d);
            if (result == 1) invalidate_dependants(object);
        } else if ((row = anchor_row_of(object)) != nullptr) {
            if (row->grab_kind == GRAB_BUTTON && !(figure->pointer.press_modifiers & POINTER_MODIFIER_CTRL) &&
                !is_selected(object))
                continue;
            result = move_anchored(figure, object, row, counts[row->grab_kind] == 1, pointer, &d, modifiers);
        }
        if (result == 1) changed = 1;
    }
    update_text_drop_target(figure, pointer);
    if (drag->container_drop) update_container_target(figure, pointer);
    // A rotation handle follows what it turns.
    if (changed && drag->rotation.count > 0) {
        drag->rotation_reference_x += d.x;
        drag->rotation_reference_y += d.y;
        drag->rotation_grab_x += d.x;
        drag->rotation_grab_y += d.y;
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Container drop at the release.

// The speed of the glide that takes a refused token back.
static const double TOKEN_RETURN_SPEED = 13.0;

// A refused token glides back to where the drag took it from (relative to
// its container when it has one), or is put there at once; it and its
// dependants are deselected.
static void send_token_back(Figure *figure, FigureObject *token) {
    ObjectRuntimeState *state = token->runtime;
    if (state && state->drag_point_count > 0 && state->drag_points) {
        Point2D start = state->drag_points[0];
        VisualEffect effect;
        zero_block(sizeof effect, &effect);
        effect.type = EFFECT_GLIDE;
        effect.object = token;
        effect.speed = TOKEN_RETURN_SPEED;
        effect.target_x = start.x;
        effect.target_y = start.y;
        Point2D corner;
        if (token->owner_container && read_container_position(token->owner_container, &corner)) {
            effect.reference = token->owner_container;
            effect.target_x -= corner.x;
            effect.target_y -= corner.y;
        }
        if (add_visual_effect(figure, &effect) != 1) change_point_position(token, &start);
    }
    set_object_selected(figure, token, 0);
    for (int i = 0; i < token->dependant_count; ++i) set_object_selected(figure, token->dependants[i], 0);
}

// Whether a container takes back a token it holds, judged as if the token
// were not among its members yet. The token is left last in the member
// order, where a drop puts a token the container takes, so that a grid
// lays it out after the others and it takes none of their cells.
static int accepts_own_member(Figure *figure, FigureObject *token, FigureObject *container) {
    ContainerData *data = get_container_data(container);
    if (!data) return 0;
    int kept = 0;
    for (int i = 0; i < data->member_count; ++i)
        if (data->members[i] != token) data->members[kept++] = data->members[i];
    if (kept == data->member_count) return container_accepts_object(figure, token, container) == 1;
    int count = data->member_count;
    for (int i = kept; i < count; ++i) data->members[i] = token;
    data->member_count = kept;
    int accepted = container_accepts_object(figure, token, container) == 1;
    data->member_count = count;
    return accepted;
}

static void drop_on_container(Figure *figure) {
    DragState *drag = &figure->drag;
    FigureObject *target = drag->container_target;
    if (drag->container_target_unknown) {
        // Memory ran out looking for the container under the drop: taken for
        // none, a held token would leave its container and a new one land
        // on it without joining it. Each goes back, in what it was in.
        for (int i = 0; i < drag->moved.count; ++i) {
            FigureObject *object = drag->moved.objects[i];
            if (object->owner_container || is_token_with_properties(object)) send_token_back(figure, object);
        }
        drag->container_target = nullptr;
        drag->container_target_unknown = 0;
        return;
    }
    int active = 0;
    get_active_layer(figure, &active);
    for (int i = 0; i < drag->moved.count; ++i) {
        FigureObject *object = drag->moved.objects[i];
        if (!target || !is_token_with_properties(object)) {
            FigureObject *held = object->owner_container;
            if (held) {
                remove_container_member(object, held);
                invalidate_dependants(held);
                set_dependants_layer(active, object, figure);
            }
            continue;
        }
        if (object->owner_container == target) {
            // Refused by the box it was already in (its rules changed since it
            // was filled): it goes back and is still counted there.
            if (!accepts_own_member(figure, object, target)) {
                send_token_back(figure, object);
                continue;
            }
            remove_container_member(object, target);
        }
        if (container_accepts_object(figure, object, target) == 1 && add_container_member(target, object) == 1) {
            invalidate_dependants(object);
            int layer = active;
            if (get_object_layer_count(object) == 1 && get_object_layer_at(target, 0, &layer) != 1) layer = active;
            if (get_object_layer_count(object) == 1) set_dependants_layer(layer, object, figure);
        } else {
            send_token_back(figure, object);
        }
    }
    if (target) arrange_container_tokens(target, nullptr, nullptr);
    drag->container_target = nullptr;
}

int finish_dragged_drop(Figure *figure) {
    if (!figure) return 0;
    DragState *drag = &figure->drag;
    int dropped = 0;
    if (drag->text_drop_target) {
        end_text_edit(figure);
        drag->text_drop_target = nullptr;
        dropped = 1;
    }
    if (drag->container_drop && drag->drag_applied) {
        drop_on_container(figure);
        dropped = 1;
    }
    return dropped;
}
