// Transformation tools (see transformation_tools.h): the roles of the picks,
// the search for the missing one under the pointer, the builder of the
// transformed kind and the hint of the hovered role.
#include "core/tools/transformation_tools.h"

#include "core/model/builders.h"
#include "core/model/object_accessors.h"
#include "core/base/object_record.h"
#include "core/tools/construction_tools.h"
#include "core/tools/tool_state.h"

enum {
    FAMILY_CENTRAL = 27,
    FAMILY_AXIAL = 28,
    FAMILY_TWO_POINT = 29,
    FAMILY_VECTOR = 30,
    FAMILY_TRANSLATION = 31,
    FAMILY_ROTATION = 32,
    FAMILY_DILATION = 33
};

// The transformations, in the column order of the builder rows.
enum { T_CENTRAL, T_AXIAL, T_VECTOR, T_TWO_POINT, T_ROTATION, T_DILATION, T_COUNT };

// What an object is to the construction.
enum { ROLE_NONE = -1, ROLE_POINT, ROLE_SECOND_POINT, ROLE_AXIS, ROLE_VECTOR, ROLE_NUMBER, ROLE_OBJECT };

typedef FigureObject *(*BuildOne)(ObjectList *, FigureObject *, FigureObject *);
typedef FigureObject *(*BuildTwo)(ObjectList *, FigureObject *, FigureObject *, FigureObject *);

static int is_straight(const FigureObject *object) { return is_line_object(object) && !is_vector_object(object); }

// The transformable kinds in the order in which they are tested, each with
// its builder per transformation.
struct TransformableRow {
    int (*test)(const FigureObject *);
    BuildOne central, axial, vector;
    BuildTwo two_point, rotation, dilation;
};

#define TRANSFORMABLE_ROW(test, name)                                                                   \
    {test, create_##name##_central_symmetry, create_##name##_axial_symmetry,                            \
     create_##name##_vector_translation, create_##name##_two_point_translation, create_##name##_rotation, \
     create_##name##_dilation}

static const TransformableRow TRANSFORMABLES[] = {
    TRANSFORMABLE_ROW(is_point_object, point),
    TRANSFORMABLE_ROW(is_vector_object, vector),
    TRANSFORMABLE_ROW(is_straight, line),
    TRANSFORMABLE_ROW(is_circlesector_object, circle_sector),
    TRANSFORMABLE_ROW(is_arc_object, arc),
    TRANSFORMABLE_ROW(is_circle_object, circle),
    TRANSFORMABLE_ROW(is_polygon_object, polygon),
    TRANSFORMABLE_ROW(is_locus_object, locus),
    TRANSFORMABLE_ROW(is_conic_object, conic),
    TRANSFORMABLE_ROW(is_media_object, media),
    TRANSFORMABLE_ROW(is_trace_object, trace),
    TRANSFORMABLE_ROW(is_anglemark_object, angle_mark),
};

static const TransformableRow *transformable_row(const FigureObject *object) {
    if (!object) return nullptr;
    for (const TransformableRow &row : TRANSFORMABLES)
        if (row.test(object)) return &row;
    return nullptr;
}
static int is_transformable(const FigureObject *object) { return transformable_row(object) != nullptr; }

// The defining objects a transformation needs.
struct TransformNeeds {
    int points, axis, vector, number;
};
static const TransformNeeds NEEDS[T_COUNT] = {
    {1, 0, 0, 0},  // central symmetry: the centre
    {0, 1, 0, 0},  // axial symmetry: the axis
    {0, 0, 1, 0},  // translation by a vector
    {2, 0, 0, 0},  // translation by two points: start, end
    {1, 0, 0, 1},  // rotation: centre, angle
    {1, 0, 0, 1},  // dilation: centre, ratio
};

// The objects of a construction by role, filled in pick order.
struct TransformRoles {
    FigureObject *points[2];
    int point_count;
    FigureObject *axis, *vector, *number, *object;
};

// The role the object takes next; ROLE_NONE when it fits none. A point is
// a defining object while one is missing, so the first of two points picked
// for a central symmetry is its centre.
static int take_role(TransformRoles *roles, const TransformNeeds *needs, FigureObject *object) {
    if (is_point_object(object) && roles->point_count < needs->points) {
        roles->points[roles->point_count++] = object;
        return roles->point_count == 1 ? ROLE_POINT : ROLE_SECOND_POINT;
    }
    if (needs->axis && !roles->axis && is_straight(object)) {
        roles->axis = object;
        return ROLE_AXIS;
    }
    if (needs->vector && !roles->vector && is_vector_object(object)) {
        roles->vector = object;
        return ROLE_VECTOR;
    }
    if (needs->number && !roles->number && is_number_object(object)) {
        roles->number = object;
        return ROLE_NUMBER;
    }
    if (!roles->object && is_transformable(object)) {
        roles->object = object;
        return ROLE_OBJECT;
    }
    return ROLE_NONE;
}

static int transformation_of_family(int family, int by_vector) {
    switch (family) {
    case FAMILY_CENTRAL: return T_CENTRAL;
    case FAMILY_AXIAL: return T_AXIAL;
    case FAMILY_TWO_POINT: return T_TWO_POINT;
    case FAMILY_VECTOR: return T_VECTOR;
    case FAMILY_ROTATION: return T_ROTATION;
    case FAMILY_DILATION: return T_DILATION;
    default: return by_vector ? T_VECTOR : T_TWO_POINT;
    }
}

// The hovered object: the missing defining objects first, then the object
// to transform. The translation tool looks for the points of the two-point
// half and, with at most one pick, for the vector of the other half.
static FigureObject *find_hovered(ToolState *state, ToolEvent *event, const TransformNeeds *needs,
                                  const TransformRoles *roles, int *created) {
    *created = 0;
    FigureObject *found = nullptr;
    if (roles->point_count < needs->points)
        found = pick_point_beside_picks(state, event, event->ctrl ? 0x0f : POINT_SOURCE_EXISTING, created);
    if (!found && needs->axis && !roles->axis) {
        found = first_unpicked_tool_object(state, event, is_straight);
        if (!found) found = pick_tool_segment(&state->objects, event, SEGMENT_SOURCE_POLYGON_EDGE, created);
    }
    if (!found && needs->vector && !roles->vector) found = first_unpicked_tool_object(state, event, is_vector_object);
    if (!found && needs->number && !roles->number) found = first_unpicked_tool_object(state, event, is_number_object);
    if (!found && !roles->object) {
        found = first_unpicked_tool_object(state, event, is_transformable);
        if (!found) found = pick_point_beside_picks(state, event, 0x1f, created);
    }
    if (found && tool_list_contains(state, TOOL_LIST_PICKED, found)) refuse_tool_pick(state, &found, created);
    return found;
}

static FigureObject *build_image(ObjectList *list, int transformation, const TransformRoles *roles) {
    const TransformableRow *row = transformable_row(roles->object);
    if (!row) return nullptr;
    switch (transformation) {
    case T_CENTRAL: return row->central(list, roles->object, roles->points[0]);
    case T_AXIAL: return row->axial(list, roles->object, roles->axis);
    case T_VECTOR: return row->vector(list, roles->object, roles->vector);
    case T_TWO_POINT: return row->two_point(list, roles->object, roles->points[0], roles->points[1]);
    case T_ROTATION: return row->rotation(list, roles->object, roles->points[0], roles->number);
    default: return row->dilation(list, roles->object, roles->points[0], roles->number);
    }
}

static int is_complete(const TransformNeeds *needs, const TransformRoles *roles) {
    return roles->object && roles->point_count == needs->points && (!needs->axis || roles->axis) &&
           (!needs->vector || roles->vector) && (!needs->number || roles->number);
}

// Hint keys by the hovered object's role, with nothing picked and later.
struct TransformHintRow {
    int transformation;
    const char *first[ROLE_OBJECT + 1];
    const char *later[ROLE_OBJECT + 1];
};

static const TransformHintRow HINTS[] = {
    {T_CENTRAL,
     {"object_point_reflection_reflection_in_x", nullptr, nullptr, nullptr, nullptr,
      "object_point_reflection_reflection_of_x"},
     {"object_point_reflection_in_x", nullptr, nullptr, nullptr, nullptr, "object_point_reflection_of_x"}},
    {T_AXIAL,
     {nullptr, nullptr, "object_line_reflection_reflection_in_x", nullptr, nullptr,
      "object_line_reflection_reflection_of_x"},
     {nullptr, nullptr, "object_line_reflection_in_x", nullptr, nullptr, "object_line_reflection_of_x"}},
    {T_VECTOR,
     {nullptr, nullptr, nullptr, "object_translation_translation_by_x", nullptr,
      "object_translation_translation_of_x"},
     {nullptr, nullptr, nullptr, "object_translation_by_x", nullptr, "object_translation_of_x"}},
    {T_TWO_POINT,
     {"object_translation_translation_mapping_x", nullptr, nullptr, nullptr, nullptr,
      "object_translation_translation_of_x"},
     {"object_translation_mapping_x", "object_translation_mapping_to_x", nullptr, nullptr, nullptr,
      "object_translation_of_x"}},
    {T_ROTATION,
     {"object_rotation_rotation_around_x", nullptr, nullptr, nullptr, "object_rotation_rotation_by_x",
      "object_rotation_rotation_of_x"},
     {"object_rotation_around_x", nullptr, nullptr, nullptr, "object_rotation_by_x", "object_rotation_of_x"}},
    {T_DILATION,
     {"object_dilation_dilation_from_x", nullptr, nullptr, nullptr, "object_dilation_dilation_by_x",
      "object_dilation_dilation_of_x"},
     {"object_dilation_from_x", nullptr, nullptr, nullptr, "object_dilation_by_x", "object_dilation_of_x"}},
};

int run_transformation_tool(ToolState *state, ToolEvent *event) {
    int family = state->family;
    int picks = state->picked.count;
    int vector_picked = 0;
    for (int i = 0; i < picks; ++i)
        if (is_vector_object(get_tool_pick(state, i))) vector_picked = 1;

    // Where the tool may still go either way, look for both halves' objects.
    TransformNeeds search = NEEDS[transformation_of_family(family, vector_picked)];
    if (family == FAMILY_TRANSLATION && !vector_picked && picks <= 1) search.vector = 1;
    TransformRoles roles = {};
    for (int i = 0; i < picks; ++i) take_role(&roles, &search, get_tool_pick(state, i));
    int created = 0;
    FigureObject *found = find_hovered(state, event, &search, &roles, &created);

    // The vector half of the translation tool is taken once a vector is in,
    // while it is still open: with start and end picked, a vector under the
    // pointer is the object to move.
    int transformation =
        transformation_of_family(family, vector_picked || (search.vector && is_vector_object(found)));
    const TransformNeeds *needs = &NEEDS[transformation];
    roles = TransformRoles{};
    int fits = 1;
    for (int i = 0; i < picks; ++i)
        if (take_role(&roles, needs, get_tool_pick(state, i)) == ROLE_NONE) fits = 0;
    int role = found && fits ? take_role(&roles, needs, found) : ROLE_NONE;
    if (role == ROLE_NONE && found) refuse_tool_pick(state, &found, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;

    if (hovered && is_complete(needs, &roles)) {
        int before = state->objects->count;
        FigureObject *image = build_image(state->objects, transformation, &roles);
        // The image of the centre, or of a point of the axis, is the point
        // itself: nothing to build.
        int is_input = image == roles.object || image == roles.points[0] || image == roles.points[1] ||
                       image == roles.axis || image == roles.vector || image == roles.number;
        if (!image || is_input) {
            set_tool_hovered(state, nullptr, 0);
            hovered = nullptr;
        } else {
            add_built_candidate(state, image, before);
        }
    }
    if (hovered) {
        for (const TransformHintRow &row : HINTS) {
            if (row.transformation != transformation) continue;
            const char *key = (picks == 0 ? row.first : row.later)[role];
            if (key) set_tool_hint(state, hovered, key);
        }
    }
    return state->step;
}
