// Measurement and number tools (see measurement_tools.h). A number and its
// label are the candidates. Searching the pick list builds the measure on
// each object in turn: the first one built is the result, and a trial that
// is not kept is deleted again at once.
#include "core/tools/measurement_tools.h"

#include "core/geometry/plane_circles.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/base/object_record.h"
#include "core/objects/expression_objects.h"
#include "core/tools/construction_tools.h"
#include "core/tools/tool_state.h"

#include <string.h>

// Only the families that the code compares by name are named; the other measure families appear as
// plain numbers in MEASURES.
enum {
    FAMILY_SLOPE = 42,
    FAMILY_LENGTH = 43,
    FAMILY_AREA = 44,
    FAMILY_BOOLEAN_NOT = 49,
    FAMILY_NUMBER_COPY = 53
};

// The symbolic name of the user-change counter, also the tool's event key.
static const char USER_CHANGE_NAME[] = "object_user_change";
// Expression results usually take few numbers: these fit on the stack.
enum { LOCAL_NUMBERS = 10 };

// Returns null when the object cannot carry the measure. The tools use that null return to test an
// object under the pointer.
typedef FigureObject *(*BuildMeasure)(ObjectList *, FigureObject *);

static int is_picked(ToolState *state, const FigureObject *object) {
    return tool_list_contains(state, TOOL_LIST_PICKED, object);
}

// The number as candidate, then its label, glued to the number and linked to
// it; the construction is complete. created: the number is new, which the
// caller tells from the list's count right after building it (letting go of
// a hovered object may take objects out of the list meanwhile).
static int add_number_and_label(ToolState *state, FigureObject *number, int created, Point2D position) {
    // Returns 1 only when both the number and its label are candidates, and only then is the step
    // set to complete. A refused number returns 0 without marking the set-up as failed.
    if (!number) return 0;
    ObjectList *list = state->objects;
    if (!add_tool_candidate(number, state, created)) return 0;
    // The label is glued at the given position, with the number as its single parent and as the
    // value it shows.
    GluedTextParameters label = {&number, 1, position};
    int text_created = 0;
    FigureObject *text = create_linked_glued_text(&label, list, &number, 1, &text_created);
    if (!text || !add_tool_candidate(text, state, text_created)) {
        // Memory ran out for the label: the measure alone would be committed
        // half made, so the next commit takes the construction back instead.
        state->set_up_failed = 1;
        return 0;
    }
    state->step = TOOL_STEP_COMPLETE;
    return 1;
}

// The pointer moved down by the height of the label that would show there,
// so that the label does not hide what the click was on.
static Point2D below_pointer(ToolState *state, const ToolEvent *event, FigureObject *number) {
    // Example: a label 0.4 high lowers y by 0.4. With no number, no text, or a failed size query,
    // the pointer position is returned as it is.
    Point2D at = event->position;
    ObjectList *list = state->objects;
    int before = list->count;
    FigureObject *text = number ? create_glued_text(list, &number, 1) : nullptr;
    double height = 0, width = 0;
    if (text && query_text_size(&height, text, &width) == 1) at.y -= height;
    // Only a text made here is discarded; an equivalent text already in the list stays.
    if (text && list->count != before) discard_builder_object(list, text);
    return at;
}

// ---------------------------------------------------------------------------
// Family 39.

int run_point_coordinates_tool(ToolState *state, ToolEvent *event) {
    // Works only on the first click, since the coordinates need only the point and complete at
    // once.
    if (state->picked.count > 0) return state->step;
    int created = 0;
    FigureObject *found = pick_tool_point(state, event, event->ctrl ? 0x1f : 0x07, &created);
    set_tool_hovered(state, found, created);
    FigureObject *point = state->hovered;
    if (!point) return state->step;
    set_tool_hint(state, point, "point_coordinates_coordinates_of_x");
    ObjectList *list = state->objects;
    // Each coordinate builder may return an existing number; whether it is new is read from the
    // list's growth right after that call.
    int before_x = list->count;
    FigureObject *x = create_x_coordinate_number(list, point);
    int new_x = x && list->count != before_x;
    int before_y = list->count;
    FigureObject *y = create_y_coordinate_number(list, point);
    int new_y = y && list->count != before_y;
    // If either coordinate cannot be built, only the numbers made here are removed, and the point
    // stays hovered with its hint.
    if (!x || !y) {
        if (new_x) discard_builder_object(list, x);
        if (new_y) discard_builder_object(list, y);
        return state->step;
    }
    FigureObject *text = nullptr;
    // Refused, a new x number is deleted there only while it is the last of
    // the list (no new y number after it).
    const int x_last = x == list->last;
    if (!add_tool_candidate(x, state, new_x)) {
        if (new_y) discard_builder_object(list, y);
        if (new_x && !x_last) discard_builder_object(list, x);
    } else if (add_tool_candidate(y, state, new_y)) {
        // The label depends on the point and on both numbers, and it shows the two numbers.
        FigureObject *parents[3] = {point, x, y};
        FigureObject *values[2] = {x, y};
        GluedTextParameters label = {parents, 3, event->position};
        int text_created = 0;
        text = create_linked_glued_text(&label, list, values, 2, &text_created);
        if (text && !add_tool_candidate(text, state, text_created)) text = nullptr;
    }
    if (!text) {
        // As for a measure: the coordinates without their label would be
        // committed half made.
        state->set_up_failed = 1;
        return state->step;
    }
    state->step = TOOL_STEP_COMPLETE;
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 40.

static int is_angle_object(const FigureObject *object) {
    return is_arc_object(object) || is_anglemark_object(object) || is_circlesector_object(object);
}

static FigureObject *build_angle_of_object(ObjectList *list, FigureObject *object) {
    if (is_arc_object(object)) return create_arc_angle_number(list, object);
    if (is_anglemark_object(object)) return create_angle_mark_number(list, object);
    return create_circle_sector_angle_number(list, object);
}

int run_angle_tool(ToolState *state, ToolEvent *event) {
    ObjectList *list = state->objects;
    int picks = state->picked.count;
    int created = 0;
    // An existing point not yet picked is preferred to every other choice.
    FigureObject *found = pick_unpicked_tool_point(state, event, POINT_SOURCE_EXISTING, &created);
    int angle_object = 0;
    // On the first click, an arc, an angle mark or a circle sector can be hovered instead; its
    // angle is then made in a single click.
    if (!found && picks == 0) {
        found = first_unpicked_tool_object(state, event, is_angle_object);
        angle_object = found != nullptr;
    }
    // A picked point under the pointer is refused, not covered by a new one.
    if (!found && !is_picked_point_under_pointer(state, event))
        found = pick_unpicked_tool_point(state, event, 0x1e, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    if (angle_object) {
        set_tool_hint(state, hovered, "number_angle_defined_by_x");
        int before = list->count;
        FigureObject *number = build_angle_of_object(list, hovered);
        add_number_and_label(state, number, list->count != before, event->position);
        return state->step;
    }
    static const char *const KEYS[3] = {"number_angle_by_x", "number_angle_defined_in_x", "number_angle_and_by_x"};
    set_tool_hint(state, hovered, KEYS[picks < 2 ? picks : 2]);
    // Three-point angle: the number is built only when the hovered point is the third one, after
    // the first point and the vertex.
    if (picks != 2) return state->step;
    FigureObject *a = get_tool_pick(state, 0), *vertex = get_tool_pick(state, 1);
    int before = list->count;
    FigureObject *number = create_three_point_angle_number(list, a, vertex, hovered);
    const Point2D *pa = is_object_defined(a) ? get_point_coords(a) : nullptr;
    const Point2D *po = is_object_defined(vertex) ? get_point_coords(vertex) : nullptr;
    const Point2D *pb = is_object_defined(hovered) ? get_point_coords(hovered) : nullptr;
    // The label goes at the vertex shifted by the bisector direction. If any point is undefined or
    // no bisector is found, it goes at the vertex alone, or at the pointer when the vertex is
    // undefined.
    Point2D at = po ? *po : event->position;
    Point2D direction{};
    if (pa && po && pb && compute_angle_bisector_direction(pa, pb, po, &direction) == 1)
        at = Point2D{at.x + direction.x, at.y + direction.y};
    add_number_and_label(state, number, list->count != before, at);
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 41.

static int is_distance_source(const FigureObject *object) {
    // Points, full circles (arcs are excluded) and unbounded lines take a distance. type starts as
    // a segment, so a failed read does not count as a line.
    if (is_point_object(object)) return 1;
    if (is_circle_object(object)) return !is_arc_object(object);
    LineType type = LINE_TYPE_SEGMENT;
    return is_line_object(object) && !is_vector_object(object) &&
           read_line_points(object, nullptr, nullptr, &type) == 1 && type == LINE_TYPE_LINE;
}

int run_distance_tool(ToolState *state, ToolEvent *event) {
    ObjectList *list = state->objects;
    int picks = state->picked.count;
    FigureObject *first = get_tool_pick(state, 0);
    int created = 0;
    // A point beside the picks comes first; with Ctrl, any point source (0x1f).
    FigureObject *found = pick_point_beside_picks(state, event, event->ctrl ? 0x1f : POINT_SOURCE_EXISTING, &created);
    if (!found && picks == 0) found = first_unpicked_tool_object(state, event, is_distance_source);
    // With one pick, each unpicked object is tested by building a trial distance to the first
    // pick. A new trial is removed at once, and the first object that succeeds is hovered.
    if (!found && picks == 1) {
        for (int i = 0; i < event->pick_count && !found; ++i) {
            FigureObject *object = event->picks[i];
            if (is_tool_made(object) || is_picked(state, object)) continue;
            int before = list->count;
            FigureObject *trial = create_distance_number(list, first, object);
            if (trial && list->count != before) discard_builder_object(list, trial);
            if (trial) found = object;
        }
        // If no object takes a distance, a point from the sources 0x1e is tried, unless a picked
        // point lies under the pointer.
        if (!found && !is_picked_point_under_pointer(state, event))
            found = pick_unpicked_tool_point(state, event, 0x1e, &created);
    }
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    set_tool_hint(state, hovered, picks == 0 ? "number_distance_from_x" : "number_distance_to_x");
    if (picks == 1) {
        int before = list->count;
        // Built again for real. The builder may now return an equivalent number, which is then not
        // new.
        FigureObject *number = create_distance_number(list, first, hovered);
        add_number_and_label(state, number, list->count != before, event->position);
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Families 42 to 45 and 50 to 52.

struct MeasureRow {
    int family;
    BuildMeasure build;
    const char *key;
};

// One builder per family, with its default hint key; measure_key can give a more precise key for
// some objects.
static const MeasureRow MEASURES[] = {
    {FAMILY_SLOPE, create_slope_number, "number_slope_of_x"},
    {FAMILY_LENGTH, create_length_number, "number_length_of_x"},
    {FAMILY_AREA, create_area_number, "number_area_of_x"},
    {45, create_volume_number, "number_volume_of_x"},
    {50, create_cardinal_number, "number_cardinal_of_x"},
    {51, create_mcq_result_number, "number_mcq_result_of_x"},
    {52, create_slider_value_number, "number_slider_value_of_x"},
};

// Example: the length tool over a full circle says circumference, and over a polygon says
// perimeter. The area tool over a solid says surface.
static const char *measure_key(const MeasureRow *row, const FigureObject *object) {
    if (row->family == FAMILY_LENGTH) {
        if (is_circle_object(object) && !is_arc_object(object)) return "number_circumference_of_x";
        if (is_polygon_object(object)) return "number_perimeter_of_x";
    }
    if (row->family == FAMILY_AREA && is_solid_object(object)) return "number_surface_of_x";
    return row->key;
}

int run_object_measure_tool(ToolState *state, ToolEvent *event) {
    const MeasureRow *row = nullptr;
    for (const MeasureRow &r : MEASURES)
        if (r.family == state->family) row = &r;
    if (!row) return state->step;
    ObjectList *list = state->objects;
    FigureObject *found = nullptr, *number = nullptr;
    int created = 0, number_created = 0;
    // The slope, and the length with Ctrl, first try a polygon edge made into a segment.
    if (row->family == FAMILY_SLOPE || (row->family == FAMILY_LENGTH && event->ctrl)) {
        FigureObject *edge = pick_tool_segment(&state->objects, event, SEGMENT_SOURCE_POLYGON_EDGE, &created);
        if (edge) {
            const int before = list->count;
            number = row->build(list, edge);
            number_created = list->count != before;
            if (number) {
                found = edge;
            } else if (created) {
                discard_builder_object(list, edge);
                created = 0;
            }
        }
    }
    // The innermost object first: the pick list ends with it.
    int backwards = event->ctrl && (row->family == FAMILY_LENGTH || row->family == FAMILY_AREA);
    // Skipped when the edge already gave the measure. Otherwise the first object whose build
    // succeeds is kept together with its number.
    for (int n = 0; n < event->pick_count && !found; ++n) {
        FigureObject *object = event->picks[backwards ? event->pick_count - 1 - n : n];
        if (is_tool_made(object)) continue;
        const int before = list->count;
        number = row->build(list, object);
        number_created = list->count != before;
        if (number) found = object;
    }
    set_tool_hovered(state, found, created);
    if (!found) return state->step;
    set_tool_hint(state, found, measure_key(row, found));
    add_number_and_label(state, number, number_created, event->position);
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 46.

static int is_region(const FigureObject *object) {
    return is_polygon_object(object) || (is_circle_object(object) && !is_arc_object(object));
}

int run_inside_counter_tool(ToolState *state, ToolEvent *event) {
    ObjectList *list = state->objects;
    int picks = state->picked.count;
    int created = 0;
    // Points come first (0x0f with Ctrl, else existing points), then an unpicked region, then any
    // point beside the picks.
    FigureObject *found = pick_point_beside_picks(state, event, event->ctrl ? 0x0f : POINT_SOURCE_EXISTING, &created);
    if (!found) found = first_unpicked_tool_object(state, event, is_region);
    if (!found) found = pick_point_beside_picks(state, event, 0x1f, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    // The first click only names what is picked; the count needs a region and at least one point.
    if (picks == 0) {
        set_tool_hint(state, hovered, "number_inside_counter_count_x");
        return state->step;
    }
    set_tool_hint(state, hovered, is_point_object(hovered) ? "number_inside_counter_x" : "number_inside_counter_in_x");
    FigureObject *region = nullptr;
    int point_count = 0;
    // Walks the picks and then the hovered object. Every point is counted, and only the first
    // region is kept; further regions are ignored.
    for (int i = 0; i <= picks; ++i) {
        FigureObject *object = i < picks ? get_tool_pick(state, i) : hovered;
        if (is_point_object(object)) ++point_count;
        else if (!region && is_region(object)) region = object;
    }
    // Example: picks {A, polygon} with B hovered give the region polygon and 2 points, so a count
    // is built.
    if (!region || point_count == 0) return state->step;
    // Sized from the count taken above and released after the build. If allocation fails, nothing
    // is built.
    FigureObject **points = (FigureObject **)allocate_block(sizeof *points * point_count);
    if (!points) return state->step;
    int n = 0;
    for (int i = 0; i <= picks; ++i) {
        FigureObject *object = i < picks ? get_tool_pick(state, i) : hovered;
        if (is_point_object(object)) points[n++] = object;
    }
    int before = list->count;
    FigureObject *number = create_inside_counter_number(list, region, points, n);
    add_number_and_label(state, number, list->count != before, event->position);
    release_block(points);
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 47.

static int has_variables(const FigureObject *object) {
    return is_expression_object(object) && read_expression_variable_count((FigureObject *)object) > 0;
}

int run_expression_instance_tool(ToolState *state, ToolEvent *event) {
    ObjectList *list = state->objects;
    int picks = state->picked.count;
    FigureObject *expression = get_tool_pick(state, 0);
    // The first pick is the expression. The next `variables` picks fill its variables in order,
    // and one more click places the result.
    int variables = expression ? read_expression_variable_count(expression) : 0;
    int created = 0;
    FigureObject *found = nullptr;
    // Example with 2 variables: at 0 picks an expression is searched, at 1 and 2 picks a number,
    // and at 3 picks a free point.
    if (picks == 0)
        found = first_unpicked_tool_object(state, event, has_variables);
    else if (picks <= variables)
        found = first_unpicked_tool_object(state, event, is_number_object);
    else
        found = pick_tool_point(state, event, POINT_SOURCE_FREE, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    // The name of the variable the next number fills.
    FigureObject *named = picks == 0 ? hovered : expression;
    // The number about to be picked fills variable picks - 1. At 0 picks, the hovered expression's
    // variable 0 is named.
    int next = picks == 0 ? 0 : picks - 1;
    if (named && next < read_expression_variable_count(named)) {
        char *name = nullptr;
        // The old name is released before the new one replaces it; if the read fails, the previous
        // name stays.
        if (read_expression_variable_name(named, next, &name) == 1) {
            release_block(state->hint_variable);
            state->hint_variable = name;
        }
    }
    if (!hovered) return state->step;
    // picks > variables is reached only after every variable is filled, so this is the placing
    // click.
    if (picks > variables && picks > 0) {
        // The placing click: a ghost point that only marks where the result goes.
        if (state->callbacks.preview) state->callbacks.preview(hovered, state->callbacks.figure);
        FigureObject *local[LOCAL_NUMBERS];
        // Up to LOCAL_NUMBERS numbers use the stack array; more use a block, released after the
        // build.
        FigureObject **numbers =
            variables <= LOCAL_NUMBERS ? local : (FigureObject **)allocate_block(sizeof *numbers * variables);
        if (!numbers) return state->step;
        // Pick 0 is the expression itself, so the numbers start at pick 1.
        for (int i = 0; i < variables; ++i) numbers[i] = get_tool_pick(state, i + 1);
        int before = list->count;
        FigureObject *number = create_expression_result_number(list, expression, numbers, variables);
        add_number_and_label(state, number, list->count != before, below_pointer(state, event, number));
        if (numbers != local) release_block(numbers);
        return state->step;
    }
    const char *key = picks == 0 ? "number_expression_instanciation_instanciate_x"
                      : picks == 1 ? "number_expression_instanciation_with_x"
                      : picks < variables ? "number_expression_instanciation_x"
                                          : "number_expression_instanciation_and_x";
    // The name is taken off the state while the hint is set. Whatever set_tool_hint leaves in the
    // field is released, and the name is put back for later events.
    char *variable = state->hint_variable;
    state->hint_variable = nullptr;
    set_tool_hint(state, hovered, key);
    release_block(state->hint_variable);
    state->hint_variable = variable;
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 48.

// The operators the condition tools know, with the numbers each compares.
enum { ANY_NUMBER, BOOLEAN_ONLY, NOT_BOOLEAN };
struct ConditionRow {
    const char *name;
    // ANY_NUMBER takes every number, BOOLEAN_ONLY only truth values, and NOT_BOOLEAN only numbers
    // that are not truth values.
    int accepts;
    const char *first_key, *second_key;
};

// The four orderings share one pair of generic keys; the operator itself is passed on as
// row->name.
static const ConditionRow CONDITIONS[] = {
    {"eq", ANY_NUMBER, "number_condition_eq_compare_x", "number_condition_eq_compare_and_x"},
    {"neq", ANY_NUMBER, "number_condition_neq_compare_x", "number_condition_neq_compare_and_x"},
    {"and", BOOLEAN_ONLY, "number_condition_and_compare_x", "number_condition_and_compare_and_x"},
    {"or", BOOLEAN_ONLY, "number_condition_or_compare_x", "number_condition_or_compare_and_x"},
    {"xor", BOOLEAN_ONLY, "number_condition_xor_compare_x", "number_condition_xor_compare_and_x"},
    {"lt", NOT_BOOLEAN, "number_condition_default_compare_x", "number_condition_default_compare_to_x"},
    {"lte", NOT_BOOLEAN, "number_condition_default_compare_x", "number_condition_default_compare_to_x"},
    {"gt", NOT_BOOLEAN, "number_condition_default_compare_x", "number_condition_default_compare_to_x"},
    {"gte", NOT_BOOLEAN, "number_condition_default_compare_x", "number_condition_default_compare_to_x"},
};

// A number tells whether it is a truth value once evaluated.
static int is_evaluated_boolean(const FigureObject *object) {
    FigureObject *number = const_cast<FigureObject *>(object);
    // Its result is dropped: the call only evaluates the number before the test.
    is_object_defined(number);
    return is_boolean_number(number);
}

static int condition_accepts(const ConditionRow *row, const FigureObject *object) {
    if (!is_number_object(object)) return 0;
    int boolean = is_evaluated_boolean(object);
    // Example: "and" with a truth value gives (1 == 1), so it is accepted; "lt" with a truth value
    // gives (0 == 1), so it is refused.
    return row->accepts == ANY_NUMBER || (row->accepts == BOOLEAN_ONLY) == (boolean != 0);
}

int run_condition_tool(ToolState *state, ToolEvent *event) {
    const ConditionRow *row = nullptr;
    // A missing operator matches no row.
    for (const ConditionRow &r : CONDITIONS)
        if (event->condition_operator && strcmp(r.name, event->condition_operator) == 0) row = &r;
    // An operator the tool does not know compares nothing.
    if (!row) {
        set_tool_hovered(state, nullptr, 0);
        return state->step;
    }
    FigureObject *found = nullptr;
    // Both operands go through the same rule: the first unpicked, non-candidate number the
    // operator accepts.
    for (int i = 0; i < event->pick_count && !found; ++i) {
        FigureObject *object = event->picks[i];
        if (condition_accepts(row, object) && !is_tool_made(object) && !is_picked(state, object)) found = object;
    }
    set_tool_hovered(state, found, 0);
    if (!found) return state->step;
    int picks = state->picked.count;
    set_tool_hint(state, found, picks == 0 ? row->first_key : row->second_key);
    // The second operand completes the condition, built with the first pick as the left operand.
    if (picks == 1) {
        ObjectList *list = state->objects;
        int before = list->count;
        FigureObject *number = create_condition_number(list, get_tool_pick(state, 0), found, row->name);
        add_number_and_label(state, number, list->count != before, below_pointer(state, event, number));
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Families 49 and 53.


int run_number_of_number_tool(ToolState *state, ToolEvent *event) {
    // Family 49 negates a truth value; every other family routed here copies a number.
    int negation = state->family == FAMILY_BOOLEAN_NOT;
    FigureObject *found = first_unpicked_tool_object(state, event, negation ? is_evaluated_boolean : is_number_object);
    set_tool_hovered(state, found, 0);
    if (!found) return state->step;
    set_tool_hint(state, found, negation ? "number_boolean_not_x" : "number_copy_x");
    ObjectList *list = state->objects;
    int before = list->count;
    FigureObject *number = negation ? create_boolean_not_number(list, found) : create_number_copy(list, found);
    // A single click completes, with the label placed below the pointer.
    add_number_and_label(state, number, list->count != before, below_pointer(state, event, number));
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 54.

static int is_expression(const FigureObject *object) { return is_expression_object(object); }
static int is_container(const FigureObject *object) { return is_container_object(object); }

int run_container_property_tool(ToolState *state, ToolEvent *event) {
    ObjectList *list = state->objects;
    int picks = state->picked.count;
    // On the first click, each object under the pointer is offered to the three builders in order.
    // The first number built completes the tool at once, always with the slider-value hint key.
    if (picks == 0) {
        static const BuildMeasure AT_ONCE[3] = {create_cardinal_number, create_mcq_result_number,
                                                create_slider_value_number};
        for (int i = 0; i < event->pick_count; ++i) {
            FigureObject *object = event->picks[i];
            if (is_tool_made(object)) continue;
            for (BuildMeasure build : AT_ONCE) {
                int before = list->count;
                FigureObject *number = build(list, object);
                if (!number) continue;
                const int number_created = list->count != before;
                set_tool_hovered(state, object, 0);
                set_tool_hint(state, object, "number_slider_value_of_x");
                add_number_and_label(state, number, number_created, event->position);
                return state->step;
            }
        }
    }
    FigureObject *pick = get_tool_pick(state, 0);
    FigureObject *found = nullptr;
    // Otherwise an expression and a container are paired in either order. The kind not yet picked
    // is searched, with expressions tried first.
    if (!is_expression_object(pick)) found = first_unpicked_tool_object(state, event, is_expression);
    if (!found && !is_container_object(pick)) found = first_unpicked_tool_object(state, event, is_container);
    set_tool_hovered(state, found, 0);
    if (!found) return state->step;
    int expression = is_expression_object(found);
    set_tool_hint(state, found,
                  picks == 0 ? (expression ? "number_container_property_evaluate_this_property"
                                           : "number_container_property_evaluate_for_this_x")
                             : (expression ? "number_container_property_this_property"
                                           : "number_container_property_for_this_x"));
    if (picks == 1) {
        // Roles follow the hovered object's kind: a hovered expression makes the pick the
        // container.
        FigureObject *container = expression ? pick : found;
        FigureObject *property = expression ? found : pick;
        int before = list->count;
        FigureObject *number = create_container_property_number(list, container, property);
        add_number_and_label(state, number, list->count != before, event->position);
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 60.

static int counts_user_changes(const FigureObject *object) {
    return object && (object->kind == KIND_MCQ || object->kind == KIND_TEXT_FREE_TEXT_ZONE);
}

// The counter that already links to the target, if any.
static FigureObject *find_user_change_counter(FigureObject *target) {
    // Returns the first back-linked free symbolic number named USER_CHANGE_NAME.
    for (int i = 0; i < target->back_link_count; ++i) {
        FigureObject *holder = target->back_links[i];
        const char *name = holder && holder->kind == KIND_NUMBER_FREE_SYMBOLIC ? get_symbolic_number_name(holder)
                                                                                : nullptr;
        if (name && strcmp(name, USER_CHANGE_NAME) == 0) return holder;
    }
    return nullptr;
}

int run_user_change_counter_tool(ToolState *state, ToolEvent *event) {
    // Acts only when the event's key is the counter's name; a missing key does nothing.
    if (!event->counter_key || strcmp(event->counter_key, USER_CHANGE_NAME) != 0) return state->step;
    ObjectList *list = state->objects;
    int picks = state->picked.count;
    int created = 0;
    // The first click takes a multiple-choice question or a free-text zone; a later click takes a
    // free point where the label goes.
    FigureObject *found = picks == 0 ? first_unpicked_tool_object(state, event, counts_user_changes)
                                     : pick_tool_point(state, event, POINT_SOURCE_FREE, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    if (picks > 0 && state->callbacks.preview) state->callbacks.preview(hovered, state->callbacks.figure);
    if (picks == 0) set_tool_hint(state, hovered, "number_of_user_change_x");
    FigureObject *target = picks > 0 ? get_tool_pick(state, 0) : hovered;
    // An existing counter of the target is reused as the candidate instead of making a second one.
    FigureObject *number = find_user_change_counter(target);
    int is_new = 0;
    if (!number) {
        number = create_symbolic_number(list, USER_CHANGE_NAME);
        if (!number) return state->step;
        // A counter that cannot be linked to its target is removed again, and nothing is offered.
        if (add_object_link(number, target, nullptr) < 0) {
            discard_builder_object(list, number);
            return state->step;
        }
        is_new = 1;
    }
    add_tool_candidate(number, state, is_new);
    GluedTextParameters label = {&number, 1, below_pointer(state, event, number)};
    int text_created = 0;
    FigureObject *text = create_linked_glued_text(&label, list, &number, 1, &text_created);
    if (text) add_tool_candidate(text, state, text_created);
    // A new counter with nothing picked waits for a second click to place it.
    if (!(picks == 0 && is_new)) state->step = TOOL_STEP_COMPLETE;
    return state->step;
}
