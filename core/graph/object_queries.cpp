// Object queries (see object_queries.h). The kind predicates read the family
// bits of the kind rows; the number payload is reached through the row too.
#include "core/graph/object_queries.h"

#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/base/number_value.h"
#include "core/base/pick_table.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/evaluation.h"
#include "core/graph/kind_rows.h"
#include "core/graph/object_graph.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

// Built kinds and where their build code lives.
static const int kBuiltKinds[] = {KIND_POINT_BUILT,   KIND_LINE_BUILT,        KIND_LINE_VECTOR_BUILT,
                                  KIND_CIRCLE_BUILT,  KIND_CIRCLE_ARC_BUILT,  KIND_POLYGON_BUILT,
                                  KIND_NUMBER_BUILT,  KIND_LOCUS_BUILT,       KIND_CONIC_BUILT,
                                  KIND_MEDIA_BUILT,   KIND_TRACE_BUILT,       KIND_ANGLEMARK_BUILT,
                                  KIND_CIRCLESECTOR_BUILT};

// The number record an object carries, through its kind's row; none when it
// carries none.
static NumberValue *kind_number_data(const FigureObject *object) {
    // Answers questions about one object from its record and from its kind's row. Each kind
    // predicate tests one family bit of the row's traits, and the number payload comes from the
    // row's number_data reader, so an unknown kind or a row without a reader answers 0 or none.
    // Texts and parent arrays are handed out as new heap copies. Layer ids are kept as a
    // duplicate-free array in insertion order, and each change to them marks the object's pick
    // entry stale. The array helpers grow caller-owned arrays one element at a time.
    const KindRow *row = object ? get_kind_row(object->kind) : nullptr;
    if (!row || !row->number_data) return nullptr;
    return row->number_data(const_cast<FigureObject *>(object));
}

// 0 for a kind without a row, which makes every family predicate answer 0 for it.
static uint64_t kind_families(int kind) {
    const KindRow *row = get_kind_row(kind);
    return row ? row->traits.families : 0;
}

// && binds tighter than ?:, so a null object gives 0 before its kind is read.
static int has_family(const FigureObject *object, uint64_t bit) {
    return object && (kind_families(object->kind) & bit) ? 1 : 0;
}

int get_object_kind(const FigureObject *object) { return object ? object->kind : 0; }

// A linear look through kBuiltKinds; any other kind answers 0 without its parameters being read.
int get_object_build_code(const FigureObject *object) {
    if (!object) return 0;
    int built = 0;
    for (int kind : kBuiltKinds)
        if (object->kind == kind) built = 1;
    if (!built) return 0;
    // The row's parameter reader gives the build code of every built kind.
    ObjectKindParameters parameters;
    read_object_kind_parameters(object, &parameters);
    return parameters.build_code;
}

int is_object_defined(FigureObject *object) {
    // An evaluation that does not answer exactly 1 gives 0, whatever the defined flag held before.
    if (!object || evaluate_object(object) != 1) return 0;
    return object->defined ? 1 : 0;
}

int is_point_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_POINT); }

int is_line_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_LINE); }

int is_vector_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_VECTOR); }

int is_circle_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CIRCLE); }

int is_arc_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_ARC); }

int is_polygon_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_POLYGON); }

int is_macro_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_MACRO); }

int is_macro_instance_object(const FigureObject *object) {
    return has_family(object, FAMILY_BIT_MACRO_INSTANCE);
}

int is_expression_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_EXPRESSION); }

int is_action_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_ACTION); }

int is_locus_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_LOCUS); }

int is_conic_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CONIC); }

int is_text_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_TEXT); }

int is_text_zone_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_TEXT_ZONE); }

int is_button_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_BUTTON); }

int is_group_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_GROUP); }

int is_net_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_NET); }

int is_facet_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_FACET); }

int is_polyhedron_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_POLYHEDRON); }

int is_prism_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_PRISM); }

int is_pyramid_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_PYRAMID); }

int is_cylinder_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CYLINDER); }

int is_cone_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CONE); }

int is_sphere_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_SPHERE); }

int is_solid_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_SOLID); }

int is_media_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_MEDIA); }

int is_model3_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_MODEL3); }

int is_container_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CONTAINER); }

int is_calculator_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CALCULATOR); }

int is_slider_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_SLIDER); }

int is_mcq_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_MCQ); }

int is_trace_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_TRACE); }

int is_anglemark_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_ANGLEMARK); }

int is_circlesector_object(const FigureObject *object) {
    return has_family(object, FAMILY_BIT_CIRCLESECTOR);
}

// Text zones that carry a value answer through the number payload.
int is_number_object(const FigureObject *object) {
    if (!object) return 0;
    // A kind outside the number family still counts when its row hands out a NumberValue.
    return has_family(object, FAMILY_BIT_NUMBER) ||
           kind_number_data(object) != nullptr;
}

int is_boolean_number(const FigureObject *object) {
    const NumberValue *value = kind_number_data(object);
    if (!value) return 0;
    // A defined value answers by its unit class; an undefined one falls back to the build code, so
    // a built condition result or boolean not counts as boolean even before it has a value.
    if (value->state == NUMBER_DEFINED) return value->unit_class == UNIT_CLASS_BOOLEAN;
    int code = get_object_build_code(object);
    return code == BUILD_NUMBER_BUILT_CONDITION_RESULT || code == BUILD_NUMBER_BUILT_BOOLEAN_NOT;
}

int read_defined_number(FigureObject *object, NumberValue *out) {
    const NumberValue *value = kind_number_data(object);
    // NaN and infinities are refused as well as undefined states; on success the record is copied
    // whole, unit fields included.
    if (!value || !out || value->state != NUMBER_DEFINED || !isfinite(value->value)) return 0;
    *out = *value;
    return 1;
}

int get_parent_count(const FigureObject *object) {
    // A negative stored count reads as 0.
    return object && object->parent_count > 0 ? object->parent_count : 0;
}

FigureObject *get_parent(const FigureObject *object, int i) {
    // The index is checked against parent_count; out of range or a missing array gives null.
    if (!object || !object->parents || i < 0 || i >= object->parent_count) return nullptr;
    return object->parents[i];
}

int copy_parent_array(const FigureObject *object, int *out_count, FigureObject ***out_array) {
    // Outputs are cleared first, so every failure leaves the caller with count 0 and no array.
    if (out_count) *out_count = 0;
    if (out_array) *out_array = nullptr;
    if (!object || !out_count || !out_array) return 0;
    if (object->parent_count <= 0 || !object->parents) return 1;
    // Example: 3 parents copy 3 × sizeof(FigureObject *) bytes; the copy holds the pointers, not
    // the objects.
    size_t size = sizeof(FigureObject *) * static_cast<size_t>(object->parent_count);
    FigureObject **copy = static_cast<FigureObject **>(allocate_copy(object->parents, size));
    if (!copy) return 0;
    *out_array = copy;
    *out_count = object->parent_count;
    return 1;
}

int get_child_count(const FigureObject *object) {
    return object && object->dependant_count > 0 ? object->dependant_count : 0;
}

FigureObject *get_child(const FigureObject *object, int i) {
    if (!object || !object->dependants || i < 0 || i >= object->dependant_count) return nullptr;
    return object->dependants[i];
}

// Shared by both getters: no slot gives 0, a missing or empty text gives 1 with null, and
// otherwise 1 only when the duplicate was allocated.
static int copy_optional_text(const char *held, char **out_text) {
    if (out_text) *out_text = nullptr;
    if (!out_text) return 0;
    if (!held || !*held) return 1;
    *out_text = duplicate_text(held);
    return *out_text ? 1 : 0;
}

int get_object_comment(const FigureObject *object, char **out_text) {
    if (!object) {
        if (out_text) *out_text = nullptr;
        return 0;
    }
    return copy_optional_text(object->comment, out_text);
}

int set_object_comment(FigureObject *object, const char *text) {
    // The storing is done by replace_optional_text; a null object gives 0.
    return object ? replace_optional_text(&object->comment, text) : 0;
}

int get_object_command(const FigureObject *object, char **out_text) {
    if (!object) {
        if (out_text) *out_text = nullptr;
        return 0;
    }
    return copy_optional_text(object->generic_command, out_text);
}

int set_object_command(FigureObject *object, const char *text) {
    // The command is noted only after it was stored.
    if (!object || !replace_optional_text(&object->generic_command, text)) return 0;
    note_object_command_given(object);
    return 1;
}

int has_stored_style(const FigureObject *object) { return object && object->style ? 1 : 0; }

FigureObject *get_object_container(const FigureObject *object) {
    return object ? object->owner_container : nullptr;
}

int is_object_in_layer(const FigureObject *object, int id) {
    if (!object || !object->layer_ids) return 0;
    // Linear in the layer count.
    for (int i = 0; i < object->layer_count; ++i)
        if (object->layer_ids[i] == id) return 1;
    return 0;
}

int add_object_layer(FigureObject *object, int id) {
    if (!object) return 0;
    // A duplicate id is taken as success, with no growth and no stale mark.
    if (is_object_in_layer(object, id)) return 1;
    int count = object->layer_count > 0 ? object->layer_count : 0;
    // Grown by exactly one slot each call; a negative stored count is treated as 0.
    int *grown = static_cast<int *>(
        reallocate_block(sizeof(int) * static_cast<size_t>(count + 1), object->layer_ids));
    if (!grown) return 0;
    grown[count] = id;
    object->layer_ids = grown;
    object->layer_count = count + 1;
    // Each change to the layers marks the pick entry stale.
    mark_pick_entry_stale(object);
    return 1;
}

int set_object_layers(FigureObject *object, int count, const int *ids) {
    if (!object || count < 0 || (count > 0 && !ids)) return 0;
    // The new array is built in full before the old one is released, which is what leaves the
    // layers as they were on failure.
    int *kept = count > 0 ? static_cast<int *>(allocate_block(sizeof(int) * (size_t)count)) : nullptr;
    if (count > 0 && !kept) return 0;
    // A set rather than a look along the ids kept: a list of many thousand
    // ids would take time that grows with its square.
    PointerSet seen = {};
    int kept_count = 0;
    for (int i = 0; i < count; ++i) {
        // Less than 0 is failure, 0 an id already seen, anything else a new one. Example: ids 3,
        // 5, 3, 7 keep 3, 5, 7 with count 3.
        const int added = pointer_set_insert(&seen, pointer_set_int_key(ids[i]));
        if (added < 0) {
            free_pointer_set(&seen);
            release_block(kept);
            return 0;
        }
        if (added) kept[kept_count++] = ids[i];
    }
    free_pointer_set(&seen);
    // Only here is the old array released; with count 0, kept is null and the layers end empty.
    release_block(object->layer_ids);
    object->layer_ids = kept;
    object->layer_count = kept_count;
    mark_pick_entry_stale(object);
    return 1;
}

int copy_object_layers(FigureObject *target, const FigureObject *source) {
    if (!target || !source) return 0;
    // Goes through add_object_layer, so ids the target holds already are skipped; a failure stops
    // midway with the earlier ids added.
    for (int i = 0; i < source->layer_count; ++i)
        if (!add_object_layer(target, source->layer_ids[i])) return 0;
    return 1;
}

int clear_object_layers(FigureObject *object) {
    if (!object) return 0;
    release_block(object->layer_ids);
    object->layer_ids = nullptr;
    object->layer_count = 0;
    mark_pick_entry_stale(object);
    return 1;
}

int get_object_layer_count(const FigureObject *object) {
    // 0 also when the array is missing, so get_object_layer_at never reads a null array.
    return object && object->layer_ids && object->layer_count > 0 ? object->layer_count : 0;
}

int get_object_layer_at(const FigureObject *object, int i, int *out_id) {
    if (out_id) *out_id = 0;
    // out_id is cleared first; any index outside 0 to count − 1 gives 0.
    if (!out_id || i < 0 || i >= get_object_layer_count(object)) return 0;
    *out_id = object->layer_ids[i];
    return 1;
}

int free_string_array(int count, char **array) {
    if (!array) return 0;
    // Each of the first count elements is released, then the array itself.
    for (int i = 0; i < count; ++i) release_block(array[i]);
    release_block(array);
    return 1;
}

int append_string_copy(const char *text, int *count, char ***array) {
    if (!text || !count || !array || *count < 0) return 0;
    // The copy is made before the array grows and released again if the growth fails, so count and
    // array stay as they were.
    char *copy = duplicate_text(text);
    if (!copy) return 0;
    char **grown = static_cast<char **>(
        reallocate_block(sizeof(char *) * static_cast<size_t>(*count + 1), *array));
    if (!grown) {
        release_block(copy);
        return 0;
    }
    grown[*count] = copy;
    *array = grown;
    *count += 1;
    return 1;
}

int append_object_pointer(FigureObject ***array, int *count, FigureObject *object) {
    // A null object is appended like any other pointer; only the array, the count and a negative
    // count are checked.
    if (!array || !count || *count < 0) return 0;
    FigureObject **grown = static_cast<FigureObject **>(
        reallocate_block(sizeof(FigureObject *) * static_cast<size_t>(*count + 1), *array));
    if (!grown) return 0;
    grown[*count] = object;
    *array = grown;
    *count += 1;
    return 1;
}
