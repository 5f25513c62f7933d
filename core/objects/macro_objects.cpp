// Macro definitions and the records of their instances (see macro_objects.h).
// The rows below say which instance kind stands for which family of final
// object, checked in order: the narrower families (vectors, arcs) first.
#include "core/objects/macro_objects.h"

#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/facets.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/nets.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/objects/traces.h"
#include "core/geometry/vectors.h"
#include "core/base/core_memory.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_queries.h"
#include "core/objects/expression_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/graph/object_lists.h"

#include <string.h>

MacroData *get_macro_data(FigureObject *object) {
    if (!object || object->kind != KIND_MACRO) return nullptr;
    return static_cast<MacroData *>(get_object_payload(object));
}

// Releases only what evaluate_macro builds (the private list and the two arrays that point into
// it), so the text and ids stay and the macro can be read again. All three pointers are reset
// together, keeping the arrays present only while the list is. Returns 0 only for null data.
int free_macro_private_objects(MacroData *data) {
    if (!data) return 0;
    if (data->objects) free_object_list(&data->objects, nullptr, nullptr);
    release_block(data->initial_objects);
    release_block(data->final_objects);
    data->objects = nullptr;
    data->initial_objects = nullptr;
    data->final_objects = nullptr;
    return 1;
}

// The private objects go first, then the owned texts and id arrays. The final zeroing leaves both
// counts at 0 and every pointer null.
int clear_macro_data(MacroData *data) {
    if (!data) return 0;
    free_macro_private_objects(data);
    release_block(data->text);
    release_block(data->initial_ids);
    release_block(data->final_ids);
    release_block(data->second_text);
    zero_block(sizeof *data, data);
    return 1;
}

// Returns 0 for anything that is not a macro, because get_macro_data then yields null.
int free_macro_data(FigureObject *macro) { return clear_macro_data(get_macro_data(macro)); }

// True only after the macro has been read: the list and both located arrays all exist.
static int has_private_objects(const MacroData *data) {
    return data && data->objects && data->initial_objects && data->final_objects;
}

// The result is an object of the macro's private list, not of the figure. The index is checked
// against initial_count.
FigureObject *get_macro_initial_object(FigureObject *macro, int index) {
    const MacroData *data = get_macro_data(macro);
    if (!has_private_objects(data) || index < 0 || index >= data->initial_count) return nullptr;
    return data->initial_objects[index];
}

FigureObject *get_macro_final_object(FigureObject *macro, int index) {
    const MacroData *data = get_macro_data(macro);
    if (!has_private_objects(data) || index < 0 || index >= data->final_count) return nullptr;
    return data->final_objects[index];
}

// The count is zeroed before any check, so a caller sees 0 on every failure. Only the payload is
// needed, not an evaluated private list.
int read_macro_input_count(FigureObject *macro, int *out_count) {
    if (out_count) *out_count = 0;
    const MacroData *data = get_macro_data(macro);
    if (!data || !out_count) return 0;
    *out_count = data->initial_count;
    return 1;
}

// The private list is not required, so unevaluated definitions still count as complete and can be
// compared or copied.
static int is_complete_definition(const MacroData *data) {
    return data && data->text && data->initial_count > 0 && data->initial_ids && data->final_count > 0 &&
           data->final_ids;
}

// Completeness is checked before identity, so even a == b gives 0 for an incomplete definition.
// Lengths and counts are compared before the text, and the text before the ids. For example, equal
// texts with final ids {3} and {4} give 0.
int compare_macros(FigureObject *a, FigureObject *b) {
    const MacroData *x = get_macro_data(a);
    const MacroData *y = get_macro_data(b);
    if (!is_complete_definition(x) || !is_complete_definition(y)) return 0;
    if (a == b) return 1;
    if (x->text_length != y->text_length || x->initial_count != y->initial_count ||
        x->final_count != y->final_count)
        return 0;
    if (strcmp(x->text, y->text) != 0) return 0;
    if (memcmp(x->initial_ids, y->initial_ids, sizeof(int) * (size_t)x->initial_count) != 0) return 0;
    return memcmp(x->final_ids, y->final_ids, sizeof(int) * (size_t)x->final_count) == 0 ? 1 : 0;
}

// Everything is built in a local record and evaluated there first. A failed copy or read clears
// only that record, and the destination is cleared and overwritten only after all of it succeeded.
// A destination equal to the source is rejected.
int copy_macro_data(MacroData *destination, const MacroData *source) {
    if (!destination || !is_complete_definition(source) || destination == source) return 0;
    MacroData copy;
    zero_block(sizeof copy, &copy);
    copy.text_length = source->text_length;
    copy.text = duplicate_text(source->text);
    copy.initial_count = source->initial_count;
    copy.initial_ids = static_cast<int *>(allocate_copy(source->initial_ids, sizeof(int) * (size_t)source->initial_count));
    copy.final_count = source->final_count;
    copy.final_ids = static_cast<int *>(allocate_copy(source->final_ids, sizeof(int) * (size_t)source->final_count));
    copy.second_text = source->second_text ? duplicate_text(source->second_text) : nullptr;
    // The second text counts as failed only when the source has one to copy.
    if (!copy.text || !copy.initial_ids || !copy.final_ids || (source->second_text && !copy.second_text) ||
        evaluate_macro(&copy) != 1) {
        clear_macro_data(&copy);
        return 0;
    }
    // The copy's evaluate_macro built its own private list, so the two definitions share no
    // private objects.
    clear_macro_data(destination);
    *destination = copy;
    return 1;
}

// ---------------------------------------------------------------------------
// Instances.

int *get_macro_instance_output(FigureObject *instance) {
    // Every instance payload starts with MacroInstanceHeader, so one cast reaches the output index
    // for all instance kinds.
    if (!instance || !is_macro_instance_kind(instance->kind)) return nullptr;
    return &static_cast<MacroInstanceHeader *>(get_object_payload(instance))->output_index;
}

// A non-instance gives -1 together with the return value 0.
int read_macro_instance_output(const FigureObject *instance, int *out_index) {
    if (!out_index) return 0;
    const int *index = get_macro_instance_output(const_cast<FigureObject *>(instance));
    *out_index = index ? *index : -1;
    return index ? 1 : 0;
}

// The bound comes from the definition's final_count, not from its private list, so an instance of
// a macro that has not been read yet can still store its index.
int store_macro_instance_output(FigureObject *instance, int index) {
    int *output = get_macro_instance_output(instance);
    if (!output || instance->parent_count < 1 || !instance->parents) return 0;
    const MacroData *data = get_macro_data(instance->parents[0]);
    if (!data || index < 0 || index >= data->final_count) return 0;
    *output = index;
    return 1;
}

// Numbers and texts are recognised by whether their payload can be read, not by a kind test.
static int has_number_value(const FigureObject *object) {
    return get_number_data(const_cast<FigureObject *>(object)) != nullptr;
}

static int has_text_data(const FigureObject *object) {
    return get_text_data(const_cast<FigureObject *>(object)) != nullptr;
}

// Traces stand for each other only with rings of one size.
static int same_trace_capacity(const FigureObject *a, const FigureObject *b) {
    // Compares the ring lengths read for both objects, each starting from 0.
    int first = 0, second = 0;
    read_trace_length(a, &first);
    read_trace_length(b, &second);
    return first == second;
}

// One row per family of final object: the kind that stands for it, the
// payload of that kind (the output index, then the family's payload; 0 for
// a family whose payload is not built, which no instance stands for yet),
// whether this module is the one that gives that size (nets and 3D models
// give their own), and for traces the test that two objects of the family
// may stand for each other.
struct InstanceRow {
    // The instance kind produced for this family.
    int kind;
    // The family test. The first row whose test holds claims the object.
    int (*belongs)(const FigureObject *object);
    // Bytes of the instance payload after the FigureObject header, starting with the output index.
    size_t payload_size;
    // 0 where get_macro_payload_size must not report this size.
    int sized_here;
    // An extra test for two objects of the same row, or null when the row alone decides.
    int (*interchangeable)(const FigureObject *a, const FigureObject *b);
};

// Rows are tried in order, so an object that passes two tests gets the earlier row. Each vector is
// taken before the line test and each arc before the circle test is reached. The last two rows map
// expressions and macros to their own kinds.
static const InstanceRow kInstanceRows[] = {
    {KIND_MACRO_INSTANCE_POINT, is_point_object, sizeof(MacroInstancePointData), 1, nullptr},
    {KIND_MACRO_INSTANCE_VECTOR, is_vector_object, sizeof(MacroInstanceVectorData), 1, nullptr},
    {KIND_MACRO_INSTANCE_LINE, is_line_object, sizeof(MacroInstanceLineData), 1, nullptr},
    {KIND_MACRO_INSTANCE_CIRCLE_ARC, is_arc_object, sizeof(MacroInstanceArcData), 1, nullptr},
    {KIND_MACRO_INSTANCE_CIRCLE, is_circle_object, sizeof(MacroInstanceCircleData), 1, nullptr},
    {KIND_MACRO_INSTANCE_NUMBER, has_number_value, sizeof(MacroInstanceNumberData), 1, nullptr},
    {KIND_MACRO_INSTANCE_POLYGON, is_polygon_object, sizeof(MacroInstancePolygonData), 1, nullptr},
    {KIND_MACRO_INSTANCE_LOCUS, is_locus_object, sizeof(MacroInstanceLocusData), 1, nullptr},
    {KIND_MACRO_INSTANCE_CONIC, is_conic_object, sizeof(MacroInstanceConicPayload), 1, nullptr},
    {KIND_MACRO_INSTANCE_TEXT, has_text_data, sizeof(MacroInstanceTextData), 1, nullptr},
    {KIND_MACRO_INSTANCE_MEDIA, is_media_object, sizeof(MacroInstanceMediaData), 1, nullptr},
    {KIND_MACRO_INSTANCE_TRACE, is_trace_object, sizeof(MacroInstanceTraceData), 1, same_trace_capacity},
    {KIND_MACRO_INSTANCE_PRISM, is_prism_object, sizeof(PrismInstanceData), 1, nullptr},
    {KIND_MACRO_INSTANCE_PYRAMID, is_pyramid_object, sizeof(PyramidInstanceData), 1, nullptr},
    {KIND_MACRO_INSTANCE_POLYHEDRON, is_polyhedron_object, sizeof(PolyhedronInstanceData), 1, nullptr},
    {KIND_MACRO_INSTANCE_CYLINDER, is_cylinder_object, sizeof(CylinderInstanceData), 1, nullptr},
    {KIND_MACRO_INSTANCE_CONE, is_cone_object, sizeof(ConeInstanceData), 1, nullptr},
    {KIND_MACRO_INSTANCE_SPHERE, is_sphere_object, sizeof(SphereInstanceData), 1, nullptr},
    {KIND_MACRO_INSTANCE_NET, is_net_object, sizeof(NetInstanceData), 0, nullptr},
    // Facets keep the output index where their own selector goes.
    {KIND_MACRO_INSTANCE_FACET, is_facet_object, sizeof(FacetObjectData), 1, nullptr},
    {KIND_MACRO_INSTANCE_ANGLE_MARK, is_anglemark_object, sizeof(MacroInstanceAngleMarkData), 1, nullptr},
    {KIND_MACRO_INSTANCE_CIRCLE_SECTOR, is_circlesector_object, sizeof(MacroInstanceCircleSectorData), 1, nullptr},
    {KIND_MACRO_INSTANCE_MODEL3, is_model3_object, sizeof(Model3InstanceData), 0, nullptr},
    // Expressions and macros stand for themselves.
    {KIND_EXPRESSION, is_expression_object, sizeof(ExpressionData), 0, nullptr},
    {KIND_MACRO, is_macro_object, sizeof(MacroData), 0, nullptr},
};

// Macros are answered before the instance-kind test. Instance rows with sized_here 0 (nets, 3D
// models) give 0 here.
int get_macro_payload_size(int kind) {
    if (kind == KIND_MACRO) return static_cast<int>(sizeof(MacroData));
    if (!is_macro_instance_kind(kind)) return 0;
    for (const InstanceRow &row : kInstanceRows)
        if (row.kind == kind && row.sized_here) return static_cast<int>(row.payload_size);
    return 0;
}

// A linear scan in table order. Returns null when no family claims the object, including for null.
static const InstanceRow *find_instance_row(const FigureObject *object) {
    if (!object) return nullptr;
    for (const InstanceRow &row : kInstanceRows)
        if (row.belongs(object)) return &row;
    return nullptr;
}

// The candidate belongs to the row of the object and may stand for it.
static int rows_match(const InstanceRow *row, const FigureObject *object, const FigureObject *candidate) {
    // The candidate must land on the very same first-matching row, so a vector candidate never
    // matches a line row.
    if (find_instance_row(candidate) != row) return 0;
    return !row->interchangeable || row->interchangeable(object, candidate);
}

// Both outputs are zeroed before any test. The size covers the whole record; for example, a point
// final gives KIND_MACRO_INSTANCE_POINT and sizeof(FigureObject) + sizeof(MacroInstancePointData).
int match_macro_instance_kind(int *out_kind, FigureObject *final_object, FigureObject *candidate,
                              size_t *out_size) {
    if (out_kind) *out_kind = 0;
    if (out_size) *out_size = 0;
    const InstanceRow *row = find_instance_row(final_object);
    if (!row || row->payload_size == 0) return 0;
    if (candidate && !rows_match(row, final_object, candidate)) return 0;
    if (out_kind) *out_kind = row->kind;
    if (out_size) *out_size = sizeof(FigureObject) + row->payload_size;
    return 1;
}

int check_macro_instance_parents(FigureObject *const *parents, int count) {
    if (!parents || count < 2) return 0;
    // A pairwise scan rejects null and repeated parents before the macro is looked at.
    for (int i = 0; i < count; ++i) {
        if (!parents[i]) return 0;
        for (int j = 0; j < i; ++j)
            if (parents[j] == parents[i]) return 0;
    }
    FigureObject *macro = parents[0];
    const MacroData *data = get_macro_data(macro);
    // The macro must have been read and take exactly one input per remaining parent. A macro with
    // 2 initials needs 3 parents.
    if (!has_private_objects(data) || data->initial_count < 1 || count != data->initial_count + 1) return 0;
    for (int i = 1; i < count; ++i) {
        // Parent i stands for private initial i - 1, and must share its row and, for traces, its
        // ring length.
        FigureObject *initial = data->initial_objects[i - 1];
        const InstanceRow *row = find_instance_row(initial);
        if (!row || !rows_match(row, initial, parents[i])) return 0;
    }
    return 1;
}
