// Trace templates (see trace_templates.h): the template object of each traced
// family and its image builder, the placeholder operands of the built traces,
// the initialisers of the trace kinds and the rectangle test of the stamps.
#include "core/model/trace_templates.h"

#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/vectors.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_lists.h"
#include "core/model/builders.h"
#include "core/model/kind_dispatch.h"
#include "core/objects/macro_objects.h"
#include "core/objects/number_objects.h"
#include "core/objects/traces.h"

// ---------------------------------------------------------------------------
// The traced families: the template object a stamp is loaded into, and the
// family's image builder.

typedef FigureObject *(*TemplateFunction)(ObjectList *list);
// The shape shared by create_built_trace and the family workers: the build code, then the parents
// with the source first, then their count.
typedef FigureObject *(*ImageBuilderFunction)(ObjectList *list, int build_code, FigureObject *const *parents,
                                              int count);

struct TemplateFamily {
    TemplateFunction make_template;
    ImageBuilderFunction image;     // the family's transformation builder
    // The transformation index computed in build_trace_template is added to this code. Each
    // family's six codes must therefore be consecutive, in the same order as the trace's own
    // codes.
    int first_build_code;           // its central symmetry; the others follow
};

// The templates, built from free points at placeholder places that let every
// builder succeed; stamps and operands overwrite the values before use.
static FigureObject *point_at(ObjectList *list, double x, double y) { return create_free_point(list, x, y); }

// Each template function returns only the final object. Its helper points stay in the same list
// and are freed with it.
static FigureObject *point_template(ObjectList *list) {
    return create_midpoint(list, point_at(list, 1, 0), point_at(list, 0, 0));
}
static FigureObject *vector_template(ObjectList *list) {
    return create_vector_by_two_points(list, point_at(list, 1, 0), point_at(list, 0, 0));
}
static FigureObject *line_template(ObjectList *list) {
    return create_line_by_two_points(list, point_at(list, 1, 0), point_at(list, 0, 0));
}
static FigureObject *arc_template(ObjectList *list) {
    return create_arc_by_three_points(list, point_at(list, 1, 1), point_at(list, 0, 0), point_at(list, 1, 0));
}
static FigureObject *circle_template(ObjectList *list) {
    return create_circle_by_center_and_point(list, point_at(list, 1, 0), point_at(list, 0, 0));
}
static FigureObject *polygon_template(ObjectList *list) {
    FigureObject *corners[3] = {point_at(list, 0, 0), point_at(list, 1, 0), point_at(list, 1, 1)};
    return create_polygon(list, corners, 3);
}
static FigureObject *conic_template(ObjectList *list) {
    // Five distinct points on the unit circle, with 0.707 close to the half-diagonal, so the
    // five-point conic builder gets a well-spread set.
    return create_conic_by_five_points(list, point_at(list, 0.707, 0.707), point_at(list, -1, 0), point_at(list, 0, -1),
                                       point_at(list, 1, 0), point_at(list, 0, 1));
}
static FigureObject *locus_template(ObjectList *list) {
    // The locus is traced by the midpoint of v and a point t sliding on the segment from (0,0) to
    // v; t is the driving point.
    FigureObject *v = point_at(list, 1, 0);
    FigureObject *t = create_point_on_object(list, create_segment(list, point_at(list, 0, 0), v));
    return create_locus(list, create_midpoint(list, v, t), t);
}
static FigureObject *sector_template(ObjectList *list) {
    FigureObject *circle = create_circle_by_center_and_point(list, point_at(list, 1, 0), point_at(list, 0, 0));
    FigureObject *a = create_point_on_object(list, circle), *b = create_point_on_object(list, circle);
    Point2D first = {1, 1}, second = {0, 1};
    // Both points on the circle are moved to fixed places before the sector is built. Failing to
    // create or move either one gives no template.
    if (!a || !b || change_point_position(a, &first) != 1 || change_point_position(b, &second) != 1) return nullptr;
    return create_circle_sector_by_two_points(list, circle, a, b);
}
static FigureObject *media_template(ObjectList *list) { return create_attached_media(list, point_at(list, 1, 0)); }
static FigureObject *anglemark_template(ObjectList *list) {
    return create_angle_mark(list, point_at(list, 1, 1), point_at(list, 1, 0), point_at(list, 0, 0));
}

// The table is indexed directly by traced type, so row i must serve traced type i. Row 0 is empty,
// so type 0 yields no template. The sector row sits last, after the angle mark.
static const TemplateFamily kTemplateFamilies[] = {
    {nullptr, nullptr, 0},
    {point_template, create_transformed_point, BUILD_POINT_BUILT_CENTRAL_SYMETRY},
    {vector_template, create_built_vector, BUILD_VECTOR_BUILT_CENTRAL_SYMETRY},
    {line_template, create_built_line, BUILD_LINE_BUILT_CENTRAL_SYMETRY},
    {arc_template, create_transformed_arc, BUILD_CIRCLE_ARC_BUILT_CENTRAL_SYMETRY},
    {circle_template, create_built_circle, BUILD_CIRCLE_BUILT_CENTRAL_SYMETRY},
    {polygon_template, create_built_polygon, BUILD_POLYGON_BUILT_CENTRAL_SYMETRY},
    {conic_template, create_built_conic, BUILD_CONIC_BUILT_CENTRAL_SYMETRY},
    {locus_template, create_built_locus, BUILD_LOCUS_BUILT_CENTRAL_SYMETRY},
    {media_template, create_built_media, BUILD_MEDIA_BUILT_CENTRAL_SYMETRY},
    {anglemark_template, create_built_angle_mark, BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY},
    {sector_template, create_built_circle_sector, BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY},
};

static const TemplateFamily *template_family(int traced_type) {
    // The range check keeps the index inside the table.
    if (traced_type < TRACED_POINT || traced_type > TRACED_CIRCLE_SECTOR) return nullptr;
    return &kTemplateFamilies[traced_type];
}

// ---------------------------------------------------------------------------
// Template.

// A free number in the template list: the placeholder operand of rotations
// and dilations.
static FigureObject *template_number(ObjectList *list, double value) {
    FigureObject *number =
        create_figure_object(list, KIND_NUMBER_FREE, sizeof(FigureObject) + sizeof(FreeNumberData), 0, nullptr);
    NumberValue v;
    // The value is zeroed first, so every field other than value and state holds 0.
    zero_block(sizeof v, &v);
    v.value = value;
    v.state = NUMBER_DEFINED;
    // When creation fails, null is returned, and build_template_operands then reports 0.
    if (number) store_free_number_value(number, &v);
    return number;
}

// The placeholder operands of a transformation, built in the list; their
// count, or 0 when a builder fails.
static int build_template_operands(ObjectList *list, int transformation, FigureObject **operands) {
    // The operands are written from the second parent slot onwards; slot 0 is left for the source
    // template.
    switch (transformation) {
    case TRANSFORM_CENTRAL_SYMMETRY:
        operands[0] = point_at(list, 2, 2);
        return operands[0] ? 1 : 0;
    case TRANSFORM_AXIAL_SYMMETRY:
        operands[0] = create_line_by_point_and_direction(list, point_at(list, 2, 2));
        return operands[0] ? 1 : 0;
    case TRANSFORM_BY_VECTOR:
        operands[0] = create_vector_by_two_points(list, point_at(list, 3, 3), point_at(list, 2, 2));
        return operands[0] ? 1 : 0;
    case TRANSFORM_BY_TWO_POINTS:
        operands[0] = point_at(list, 2, 2);
        operands[1] = point_at(list, 3, 3);
        return operands[0] && operands[1] ? 2 : 0;
    case TRANSFORM_ROTATION:
    case TRANSFORM_DILATION:
        operands[0] = point_at(list, 2, 2);
        // The placeholder number is an angle of 0 for a rotation and a ratio of 1 for a dilation.
        operands[1] = template_number(list, transformation == TRANSFORM_ROTATION ? 0 : 1);
        return operands[0] && operands[1] ? 2 : 0;
    // An unknown transformation gives 0 operands, which makes build_trace_template fail.
    default: return 0;
    }
}

int build_trace_template(TraceData *data, int kind, int build_code) {
    if (!data) return 0;
    // Any old template is freed first, so a failed rebuild leaves the data with no template at all
    // rather than a stale one.
    free_trace_template(data);
    const TemplateFamily *family = template_family(data->traced_type);
    if (!family || !family->make_template) return 0;
    // Only a built trace needs a valid build code; plain traces pass 0, and the code is ignored
    // for them.
    if (kind == KIND_TRACE_BUILT && !is_trace_build_code(build_code)) return 0;
    ObjectList *list = create_object_list();
    if (!list) return 0;
    FigureObject *object = family->make_template(list);
    if (object && kind == KIND_TRACE_BUILT) {
        // For example, a trace's dilation code minus its central-symmetry code gives index 5. The
        // image builder then receives the family's central code plus 5, which is that family's
        // dilation.
        int transformation = build_code - BUILD_TRACE_BUILT_CENTRAL_SYMETRY;
        FigureObject *parents[3] = {object, nullptr, nullptr};
        int operands = build_template_operands(list, transformation, parents + 1);
        // The parent count is the operands plus the source. A rotation, for instance, passes the
        // template, a centre and a number: 3 parents.
        object = operands && family->image
                     ? family->image(list, family->first_build_code + transformation, parents, operands + 1)
                     : nullptr;
    }
    if (!object) {
        // On any failure the whole list is freed, helper points included, and the data keeps
        // neither a list nor an object.
        free_object_list(&list, nullptr, nullptr);
        return 0;
    }
    // The data owns the list; template_object points into that list and lives only as long as it
    // does.
    data->template_list = list;
    data->template_object = object;
    return 1;
}

int init_trace(FigureObject *object) {
    TraceData *data = object && object->kind == KIND_TRACE ? get_trace_data(object) : nullptr;
    if (!data) return 0;
    // The data is cleared before any check, so every early return leaves it empty.
    clear_trace_data(data);
    if (object->parent_count < 1 || !object->parents) return 0;
    data->traced_type = get_traced_type(object->parents[0]);
    if (!data->traced_type || !build_trace_template(data, KIND_TRACE, 0)) {
        // The type is reset so that a trace without a template carries no traced type either.
        data->traced_type = 0;
        return 0;
    }
    return 1;
}

int init_trace_built(FigureObject *object) {
    TraceData *data = object && object->kind == KIND_TRACE_BUILT ? get_trace_data(object) : nullptr;
    if (!data) return 0;
    clear_trace_data(data);
    // This reads back the code that create_built_trace stored before calling.
    int code = trace_build_code(object);
    const TraceData *source =
        object->parent_count > 0 && object->parents ? get_trace_data(object->parents[0]) : nullptr;
    if (!is_trace_build_code(code) || !source) return 0;
    // The copied data then gets its own template for the transformation. If either step fails,
    // everything is cleared again.
    if (copy_trace_data(source, data) != 1 || !build_trace_template(data, KIND_TRACE_BUILT, code)) {
        clear_trace_data(data);
        return 0;
    }
    return 1;
}

int init_macro_instance_trace(FigureObject *object) {
    TraceData *data = object && object->kind == KIND_MACRO_INSTANCE_TRACE ? get_trace_data(object) : nullptr;
    if (!data) return 0;
    clear_trace_data(data);
    int output = -1;
    // The macro is the first parent. The output index read from the instance selects the macro's
    // final object, whose trace data becomes the source; if the read fails, there is no source.
    FigureObject *macro = object->parent_count > 0 && object->parents ? object->parents[0] : nullptr;
    const TraceData *source = read_macro_instance_output(object, &output) == 1
                                  ? get_trace_data(get_macro_final_object(macro, output))
                                  : nullptr;
    if (!source) return 0;
    // Only the traced type and the ring size are taken from the source; none of its stamps are.
    data->traced_type = source->traced_type;
    if (resize_trace_ring(object, source->ring_size) != 1 || !build_trace_template(data, KIND_TRACE, 0)) {
        clear_trace_data(data);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Rectangle test.

int clip_trace_to_rect(FigureObject *object, const Box2D *box) {
    const TraceData *data = get_trace_data(object);
    if (!data || !box || !data->stamps || !data->template_object) return 0;
    FigureObject *template_object = data->template_object;
    // Both flags are set once, before the loop, so the template counts as evaluated and defined
    // for every stamp that is loaded into it.
    template_object->evaluated = 1;
    template_object->defined = 1;
    // The loop stops at the ring size or at the first empty slot, so the stamps are expected to be
    // packed from index 0. A stamp that fails to load is skipped rather than ending the test.
    for (int i = 0; i < data->ring_size && data->stamps[i]; ++i) {
        if (load_trace_stamp(data->stamps[i], data->traced_type, template_object) != 1) continue;
        // The test ends at the first stamp that meets the box. It returns 0 when none does,
        // including when the ring is empty.
        if (object_meets_rect(template_object, box)) return 1;
    }
    return 0;
}

