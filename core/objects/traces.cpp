// Traces (see traces.h): the stamp records of each traced type, the ring
// with its recording and resizing, the transformation of the stamps through
// a built trace's template, and the parent checks. The template itself is
// built in core/model/trace_templates.cpp.
#include "core/objects/traces.h"

#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/parent_checks.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/vectors.h"
#include "core/graph/object_queries.h"
#include "core/base/core_memory.h"
#include "core/base/pick_table.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/media_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

#include <math.h>

// ---------------------------------------------------------------------------
// The traced families: what a stamp holds and how it is copied and freed.
// The template object a stamp is loaded into, and the family's image
// builder, come with the template construction (core/model/trace_templates.h).

typedef void *(*StampPayloadFunction)(FigureObject *object);
// A stamp copier returns 1 on success; copy_stamp_payload treats any other result as failure.
typedef int (*StampCopyFunction)(const void *source, void *target);
typedef int (*StampReleaseFunction)(void *stamp);

// One row per traced type, indexed by its TRACED_ code, telling how to reach, copy and release
// what a stamp of that type holds.
struct TracedFamily {
    size_t stamp_size;              // 0: the family cannot be traced yet
    // Returns the part of a live object that a stamp mirrors, in the same layout as the stamp.
    StampPayloadFunction payload;
    StampCopyFunction copy;
    StampReleaseFunction release;   // none: the stamp owns nothing
};

// These wrappers give each family's getter and copier the single signature the table needs; a
// getter's none for a wrong kind passes straight through.
static void *point_payload(FigureObject *object) { return get_point_coords(object); }
static void *vector_payload(FigureObject *object) { return get_vector_data(object); }
static void *line_payload(FigureObject *object) { return get_line_data(object); }
static void *arc_payload(FigureObject *object) { return get_arc_data(object); }
static void *circle_payload(FigureObject *object) { return get_circle_data(object); }
static void *polygon_payload(FigureObject *object) { return get_polygon_data(object); }
static void *anglemark_payload(FigureObject *object) { return get_anglemark_data(object); }

static int copy_point_stamp(const void *source, void *target) {
    return copy_point_coords(static_cast<const Point2D *>(source), static_cast<Point2D *>(target));
}
static int copy_vector_stamp(const void *source, void *target) {
    return copy_vector_data(static_cast<const VectorData *>(source), static_cast<VectorData *>(target));
}
// A stamped smart line keeps the stretch it showed: what it reached by
// following its points becomes its fixed minimum.
static int copy_line_stamp(const void *source, void *target) {
    LineData *line = static_cast<LineData *>(target);
    if (copy_line_data(static_cast<const LineData *>(source), line) != 1) return 0;
    // Example: a line whose start follows its points with extent 3 is stamped with start minimum 3
    // and start_follows cleared. The stamp then shows the same stretch when loaded back.
    if (line->start_follows) line->start_minimum = line->start_extent;
    if (line->end_follows) line->end_minimum = line->end_extent;
    line->start_follows = 0;
    line->end_follows = 0;
    return 1;
}
static int copy_arc_stamp(const void *source, void *target) {
    return copy_arc_data(static_cast<const ArcData *>(source), static_cast<ArcData *>(target));
}
static int copy_circle_stamp(const void *source, void *target) {
    return copy_circle_data(static_cast<const CircleData *>(source), static_cast<CircleData *>(target));
}
static int copy_polygon_stamp(const void *source, void *target) {
    // copy_polygon_data takes the target first, like the conic, locus and media copiers; these
    // wrappers put the arguments in the table's source-then-target order.
    return copy_polygon_data(static_cast<PolygonData *>(target), static_cast<const PolygonData *>(source));
}
static int release_polygon_stamp(void *stamp) { return free_polygon_data(static_cast<PolygonData *>(stamp)); }
static void *conic_payload(FigureObject *object) { return get_conic_data(object); }
static int copy_conic_stamp(const void *source, void *target) {
    return copy_conic_data(static_cast<ConicPayload *>(target), static_cast<const ConicPayload *>(source));
}
static int release_conic_stamp(void *stamp) { return release_conic_record(static_cast<ConicPayload *>(stamp)); }
static void *locus_payload(FigureObject *object) { return get_locus_data(object); }
static int copy_locus_stamp(const void *source, void *target) {
    return copy_locus_data(static_cast<LocusPayload *>(target), static_cast<const LocusPayload *>(source));
}
static int release_locus_stamp(void *stamp) { return release_locus_payload(static_cast<LocusPayload *>(stamp)); }
static void *media_payload(FigureObject *object) { return get_media_object_data(object); }
static int copy_media_stamp(const void *source, void *target) {
    return copy_media_data(static_cast<MediaData *>(target), static_cast<const MediaData *>(source));
}
static int release_media_stamp(void *stamp) {
    // Only the file name is owned by a media stamp; the stamp block itself is freed by
    // free_trace_stamp.
    release_block(static_cast<MediaData *>(stamp)->file_name);
    return 1;
}
static void *sector_payload(FigureObject *object) { return get_circlesector_data(object); }
static int copy_sector_stamp(const void *source, void *target) {
    return copy_circlesector_data(static_cast<const CircleSectorData *>(source),
                                  static_cast<CircleSectorData *>(target));
}
static int copy_anglemark_stamp(const void *source, void *target) {
    return copy_anglemark_data(static_cast<const AngleMarkData *>(source), static_cast<AngleMarkData *>(target));
}

#define STAMP_OF(type) sizeof(type)
// Row 0 is empty so a TRACED_ code can index the table directly. The rows must stay in the order
// of the TRACED_ codes from TRACED_POINT to TRACED_CIRCLE_SECTOR, since traced_family reads row
// traced_type.
static const TracedFamily kTracedFamilies[] = {
    {0, nullptr, nullptr, nullptr},
    {STAMP_OF(Point2D), point_payload, copy_point_stamp, nullptr},
    {STAMP_OF(VectorData), vector_payload, copy_vector_stamp, nullptr},
    {STAMP_OF(LineData), line_payload, copy_line_stamp, nullptr},
    {STAMP_OF(ArcData), arc_payload, copy_arc_stamp, nullptr},
    {STAMP_OF(CircleData), circle_payload, copy_circle_stamp, nullptr},
    {STAMP_OF(PolygonData), polygon_payload, copy_polygon_stamp, release_polygon_stamp},
    {STAMP_OF(ConicPayload), conic_payload, copy_conic_stamp, release_conic_stamp},
    {STAMP_OF(LocusPayload), locus_payload, copy_locus_stamp, release_locus_stamp},
    {STAMP_OF(MediaData), media_payload, copy_media_stamp, release_media_stamp},
    {STAMP_OF(AngleMarkData), anglemark_payload, copy_anglemark_stamp, nullptr},
    {STAMP_OF(CircleSectorData), sector_payload, copy_sector_stamp, nullptr},
};

static const TracedFamily *traced_family(int traced_type) {
    // None for a code outside the table's range or for a row whose stamp size is 0.
    if (traced_type < TRACED_POINT || traced_type > TRACED_CIRCLE_SECTOR) return nullptr;
    const TracedFamily *family = &kTracedFamilies[traced_type];
    return family->stamp_size > 0 ? family : nullptr;
}

// ---------------------------------------------------------------------------
// Payload.

int get_trace_payload_size(int kind) {
    // A plain trace's payload is its TraceData; a built trace's payload adds its build code.
    if (kind == KIND_TRACE) return static_cast<int>(sizeof(TraceData));
    if (kind == KIND_TRACE_BUILT) return static_cast<int>(sizeof(BuiltTraceData));
    return 0;
}

// The trace record of the three trace kinds; for a built trace and a macro-instance trace it is a
// member of their payload.
TraceData *get_trace_data(FigureObject *object) {
    if (!object) return nullptr;
    if (object->kind == KIND_TRACE) return static_cast<TraceData *>(get_object_payload(object));
    if (object->kind == KIND_TRACE_BUILT) return &static_cast<BuiltTraceData *>(get_object_payload(object))->trace;
    if (object->kind == KIND_MACRO_INSTANCE_TRACE)
        return &static_cast<MacroInstanceTraceData *>(get_object_payload(object))->trace;
    return nullptr;
}

const TraceData *get_trace_data(const FigureObject *object) {
    return get_trace_data(const_cast<FigureObject *>(object));
}

// Reports the ring's capacity, not how many stamps it holds; the result is 0, with the output
// cleared, for a non-trace.
int read_trace_length(const FigureObject *object, int *out_size) {
    if (out_size) *out_size = 0;
    const TraceData *data = get_trace_data(object);
    if (!data || !out_size) return 0;
    *out_size = data->ring_size;
    return 1;
}

FigureObject *get_trace_template(FigureObject *trace) {
    const TraceData *data = get_trace_data(trace);
    return data ? data->template_object : nullptr;
}

int is_trace_build_code(int code) {
    // The build codes form one contiguous range, and kTransformationParentCounts is indexed by the
    // offset into it.
    return code >= BUILD_TRACE_BUILT_CENTRAL_SYMETRY && code <= BUILD_TRACE_BUILT_DILATE;
}

int store_trace_build_code(FigureObject *object, int build_code) {
    // Only a built trace stores a code, and only one within the transformation range.
    if (!object || object->kind != KIND_TRACE_BUILT || !is_trace_build_code(build_code)) return 0;
    static_cast<BuiltTraceData *>(get_object_payload(object))->build_code = build_code;
    return 1;
}

int trace_build_code(const FigureObject *object) {
    return object && object->kind == KIND_TRACE_BUILT
               ? static_cast<const BuiltTraceData *>(get_object_payload(object))->build_code
               : 0;
}

// ---------------------------------------------------------------------------
// Stamps.

void *new_trace_stamp(int traced_type) {
    // A zeroed block of the family's stamp size; none for a type that cannot be traced.
    const TracedFamily *family = traced_family(traced_type);
    return family ? alloc_zeroed_block(family->stamp_size) : nullptr;
}

int free_trace_stamp(int traced_type, void *stamp) {
    if (!stamp) return 0;
    const TracedFamily *family = traced_family(traced_type);
    // The family's release frees what the stamp owns, then the block itself is freed; for an
    // unknown type only the block is freed. The result is 1 for any non-null stamp.
    if (family && family->release) family->release(stamp);
    release_block(stamp);
    return 1;
}

void *get_stamp_payload(FigureObject *object, int traced_type) {
    const TracedFamily *family = traced_family(traced_type);
    // None for an untraceable type or a null object.
    return family && object ? family->payload(object) : nullptr;
}

int copy_stamp_payload(const void *source, void *target, int traced_type) {
    const TracedFamily *family = traced_family(traced_type);
    if (!family || !source || !target) return 0;
    // The copier's result is narrowed to 1 or 0.
    return family->copy(source, target) == 1 ? 1 : 0;
}

// Copies the object's current state into the stamp, so copy_line_stamp turns a followed stretch
// into the stamp's fixed minimum.
int store_trace_stamp(FigureObject *object, int traced_type, void *stamp) {
    // A smart line's extent is computed when read; the stamp keeps it.
    if (traced_type == TRACED_LINE) compute_smart_line_extent(object);
    return copy_stamp_payload(get_stamp_payload(object, traced_type), stamp, traced_type);
}

// The reverse of store_trace_stamp: the stamp's contents are copied into the object's payload.
int load_trace_stamp(const void *stamp, int traced_type, FigureObject *object) {
    return copy_stamp_payload(stamp, get_stamp_payload(object, traced_type), traced_type);
}

// A locus stamp is not copied into the template. The template's own record is saved in the loan
// and the stamp's record is placed over it by plain struct assignment. The template then shares
// whatever the stamp's record points to until return_trace_stamp puts its own record back. Other
// types are loaded by a full copy and leave the loan zeroed.
int lend_trace_stamp(const void *stamp, int traced_type, FigureObject *template_object, TraceStampLoan *loan) {
    if (!loan) return 0;
    zero_block(sizeof *loan, loan);
    if (traced_type != TRACED_LOCUS) return load_trace_stamp(stamp, traced_type, template_object);
    LocusPayload *held = get_locus_data(template_object);
    // The result is -1 when the template holds no locus record and 0 for a null stamp; in both
    // cases the loan stays unlent.
    if (!held) return -1;
    if (!stamp) return 0;
    loan->lent = 1;
    loan->own = *held;
    *held = *static_cast<const LocusPayload *>(stamp);
    return 1;
}

int return_trace_stamp(FigureObject *template_object, TraceStampLoan *loan) {
    // With nothing lent there is nothing to restore, and the result is 1.
    if (!loan || !loan->lent) return 1;
    LocusPayload *held = get_locus_data(template_object);
    // The saved record is put back and the loan marked unlent, so a second return does nothing.
    if (!held) return 0;
    *held = loan->own;
    loan->lent = 0;
    return 1;
}

// Walks from slot 0 and stops at the first empty slot, which assumes the stamps fill the ring from
// its start. The array and its size stay, and recording resumes at slot 0.
int free_trace_stamps(TraceData *data) {
    if (!data) return 0;
    for (int i = 0; i < data->ring_size && data->stamps; ++i) {
        if (!data->stamps[i]) break;
        free_trace_stamp(data->traced_type, data->stamps[i]);
        data->stamps[i] = nullptr;
    }
    data->next_index = 0;
    return 1;
}

// Frees every stamp, whatever gaps lie between them, and the array.
static void free_stamp_array(TraceData *data) {
    // Unlike free_trace_stamps, this loop does not stop at an empty slot.
    for (int i = 0; i < data->ring_size && data->stamps; ++i)
        if (data->stamps[i]) free_trace_stamp(data->traced_type, data->stamps[i]);
    release_block(data->stamps);
    data->stamps = nullptr;
}

int free_trace_template(TraceData *data) {
    if (!data) return 0;
    // The list is freed and both pointers are cleared together.
    if (data->template_list) free_object_list(&data->template_list, nullptr, nullptr);
    data->template_list = nullptr;
    data->template_object = nullptr;
    return 1;
}

int clear_trace_data(TraceData *data) {
    // Stamps are freed before the record is zeroed, while traced_type still selects their release.
    if (!data) return 0;
    free_stamp_array(data);
    free_trace_template(data);
    zero_block(sizeof *data, data);
    return 1;
}

int free_trace_data(FigureObject *object) {
    TraceData *data = get_trace_data(object);
    return data ? clear_trace_data(data) : 0;
}

// ---------------------------------------------------------------------------
// Traced type.

int get_traced_type(FigureObject *object) {
    if (!object) return 0;
    if (is_point_object(object)) return TRACED_POINT;
    if (is_vector_object(object)) return TRACED_VECTOR;
    if (is_line_object(object)) return TRACED_LINE;
    // A sector is tested before an arc, and an arc before a circle. An object passing several of
    // these tests takes the first type matched, and 0 is returned when none matches.
    if (is_circlesector_object(object)) return TRACED_CIRCLE_SECTOR;
    if (is_arc_object(object)) return TRACED_ARC;
    if (is_circle_object(object)) return TRACED_CIRCLE;
    if (is_polygon_object(object)) return TRACED_POLYGON;
    if (is_conic_object(object)) return TRACED_CONIC;
    if (is_locus_object(object)) return TRACED_LOCUS;
    if (is_media_object(object)) return TRACED_MEDIA;
    if (is_anglemark_object(object)) return TRACED_ANGLE_MARK;
    return 0;
}

// ---------------------------------------------------------------------------
// Recording and the built traces.

int evaluate_trace(FigureObject *object) {
    // Only a plain trace records; built traces are filled by evaluate_trace_built.
    TraceData *data = object && object->kind == KIND_TRACE ? get_trace_data(object) : nullptr;
    if (!data || object->parent_count < 1 || !object->parents || !object->parents[0]) return 0;
    FigureObject *traced = object->parents[0];
    const NumberValue *control = nullptr;
    // A second parent controls the recording and must carry number data.
    if (object->parent_count >= 2) {
        control = get_number_data(object->parents[1]);
        if (!control) return 0;
    }
    // A missing ring, an empty ring or an out-of-range index records nothing and fails.
    if (!data->stamps || data->ring_size <= 0 || data->next_index < 0 || data->next_index >= data->ring_size)
        return 0;
    // An undefined control, or one whose size exceeds TRACE_CONTROL_LIMIT, skips the stamp but
    // still succeeds. The negated test also skips a NaN value, for which every comparison is
    // false.
    if (control && (control->state != NUMBER_DEFINED || !(fabs(control->value) <= TRACE_CONTROL_LIMIT))) return 1;
    void **slot = &data->stamps[data->next_index];
    // Once the ring is full the slot holds the oldest stamp, which is overwritten in place; an
    // empty slot gets a new stamp.
    if (!*slot) *slot = new_trace_stamp(data->traced_type);
    if (!*slot) return 0;
    // A failed store frees the stamp and leaves the index where it was, so no half-written stamp
    // stays in the ring.
    if (store_trace_stamp(traced, data->traced_type, *slot) != 1) {
        free_trace_stamp(data->traced_type, *slot);
        *slot = nullptr;
        return 0;
    }
    // Example: with ring size 4 and index 3, the next stamp goes to slot 0.
    data->next_index = (data->next_index + 1) % data->ring_size;
    return 1;
}

// Parent count of each transformation: the source and its operands.
static const int kTransformationParentCounts[] = {2, 2, 2, 3, 3, 3};

// The real operand's value into the template operand of the same role.
static int load_template_operand(FigureObject *real, FigureObject *placeholder) {
    // The placeholder's family chooses how the operand is read: as a point, then a vector, then a
    // line, and otherwise as a number.
    if (is_point_object(placeholder)) {
        Point2D *to = get_point_coords(placeholder);
        return to && read_point_position(real, to) ? 1 : 0;
    }
    if (is_vector_object(placeholder)) {
        VectorData *to = get_vector_data(placeholder);
        return to && read_vector_points(real, &to->start, &to->end) == 1 ? 1 : 0;
    }
    if (is_line_object(placeholder)) {
        LineData *to = get_line_data(placeholder);
        if (!to) return 0;
        if (read_line_points(real, &to->first, &to->second, &to->type) == 1) return 1;
        // A real operand that gives no line points is read as a vector instead, its two ends
        // becoming the points of a full line.
        to->type = LINE_TYPE_LINE;
        return read_vector_points(real, &to->first, &to->second);
    }
    NumberValue *to = get_number_data(placeholder);
    const NumberValue *from = get_number_data(real);
    // A number operand, the rotation angle or the dilation ratio, is copied value for value.
    return to && from ? copy_number_value(from, to) : 0;
}

// Copies the source trace's stamps, then runs each one through the template. Each stamp is loaded
// into the template's source, the image is evaluated, and the image's state is stored back over
// the same stamp.
int evaluate_trace_built(FigureObject *object) {
    TraceData *data = object && object->kind == KIND_TRACE_BUILT ? get_trace_data(object) : nullptr;
    if (!data) return 0;
    int code = trace_build_code(object);
    FigureObject *image = data->template_object;
    const TraceData *source =
        object->parent_count > 0 && object->parents ? get_trace_data(object->parents[0]) : nullptr;
    if (!is_trace_build_code(code) || !image || !image->parents || !source) return 0;
    // The table is indexed by build code minus BUILD_TRACE_BUILT_CENTRAL_SYMETRY. Central
    // symmetry, axial symmetry and translation by a vector take 2 parents; translation by two
    // points, rotation and dilation take 3, as check_trace_parents requires.
    int count = kTransformationParentCounts[code - BUILD_TRACE_BUILT_CENTRAL_SYMETRY];
    // Both the template image and the built trace must have exactly the transformation's parent
    // count.
    if (image->parent_count != count || object->parent_count != count) return 0;
    // An operand that is undefined (a mirror whose points met, a centre at a
    // crossing that has gone) leaves no transformation: the stamps of the
    // last one would stand frozen where the image no longer is.
    for (int i = 1; i < count; ++i) {
        if (!object->parents[i] || !object->parents[i]->defined ||
            !load_template_operand(object->parents[i], image->parents[i])) {
            free_trace_stamps(data);
            return 0;
        }
    }
    // Every template parent, the source placeholder included, is marked evaluated and defined, so
    // evaluating the image uses the loaded values as they stand; their pick entries are marked
    // stale.
    for (int i = 0; i < count; ++i) {
        image->parents[i]->evaluated = 1;
        image->parents[i]->defined = 1;
        mark_pick_entry_stale(image->parents[i]);
    }
    // The source's ring is copied in, and each copied stamp is then transformed in place.
    if (copy_trace_data(source, data) != 1) return 0;
    FigureObject *image_source = image->parents[0];
    int type = data->traced_type;
    // Stops at the first empty slot, so only the stamps that fill the ring from slot 0 are
    // transformed.
    for (int i = 0; i < data->ring_size && data->stamps && data->stamps[i]; ++i) {
        int loaded = load_trace_stamp(data->stamps[i], type, image_source);
        // For a line, the extent just loaded is also set on the image, so the image's stretch
        // matches the stamped one.
        if (loaded && type == TRACED_LINE) copy_line_extent(get_line_data(image_source), get_line_data(image));
        // Clearing evaluated makes evaluate_object recompute the image for each stamp.
        image->evaluated = 0;
        mark_pick_entry_stale(image);
        if (!loaded || evaluate_object(image) != 1 || !image->defined ||
            store_trace_stamp(image, type, data->stamps[i]) != 1) {
            // An untransformed copy must not be shown as the image.
            free_trace_stamps(data);
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Ring.

int resize_trace_ring(FigureObject *object, int n) {
    TraceData *data = get_trace_data(object);
    // Sizes run from 0 to TRACE_MAX_LENGTH; asking for the current size succeeds without any
    // change.
    if (!data || n < 0 || n > TRACE_MAX_LENGTH) return 0;
    if (n == data->ring_size) return 1;
    void **ring = nullptr;
    if (n > 0) {
        // Size 0 allocates no new array: every stamp is freed and the trace ends with no ring.
        ring = static_cast<void **>(alloc_zeroed_block(sizeof(void *) * static_cast<size_t>(n)));
        if (!ring) return 0;
    }
    // Oldest to newest: from the next index to the end, then from the start;
    // each run ends at its first empty slot. Writing round the new ring keeps
    // the newest n in age order, and after a growth the oldest sits at slot 0.
    int size = data->ring_size;
    // An out-of-range index is taken as 0.
    int w = data->next_index >= 0 && data->next_index < size ? data->next_index : 0;
    int b = 0;
    for (int pass = 0; pass < 2; ++pass) {
        int from = pass == 0 ? w : 0, to = pass == 0 ? size : w;
        for (int j = from; j < to && data->stamps; ++j) {
            void *stamp = data->stamps[j];
            if (!stamp) break;
            // Each stamp moved is nulled in the old array, so the later free_stamp_array frees
            // only the stamps left behind after a gap.
            data->stamps[j] = nullptr;
            if (n == 0) {
                free_trace_stamp(data->traced_type, stamp);
                continue;
            }
            // With more stamps than n, the writer wraps and frees the oldest stamp already placed.
            // Example: five full slots s0 to s4, next index 2, n = 3. Then s2, s3 and s4 go to
            // slots 0, 1 and 2, s0 replaces s2 and s1 replaces s3. The ring holds s0, s1, s4, with
            // next index 2 at s4, the oldest.
            if (ring[b]) free_trace_stamp(data->traced_type, ring[b]);
            ring[b] = stamp;
            b = (b + 1) % n;
        }
    }
    free_stamp_array(data);
    data->stamps = ring;
    data->ring_size = n;
    // After a growth this is the first empty slot; after a wrap it is the oldest stamp, the next
    // one to be overwritten.
    data->next_index = b;
    return 1;
}

// Clears the data but for its template, which the trace keeps.
static void clear_keeping_template(TraceData *data) {
    ObjectList *list = data->template_list;
    FigureObject *template_object = data->template_object;
    // The list is detached so clear_trace_data does not free it, and both pointers are restored
    // after the zeroing.
    data->template_list = nullptr;
    clear_trace_data(data);
    data->template_list = list;
    data->template_object = template_object;
}

int copy_trace_data(const TraceData *source, TraceData *target) {
    if (!source || !target) return 0;
    if (source == target) return 1;
    // A different type or size cannot reuse the target's stamps, so they are first freed with
    // their own type. Otherwise the existing stamps are overwritten in place.
    if (target->traced_type != source->traced_type || target->ring_size != source->ring_size)
        clear_keeping_template(target);
    target->traced_type = source->traced_type;
    target->ring_size = source->ring_size;
    target->next_index = source->next_index;
    if (!source->stamps) {
        // A source without stamps leaves the target without any.
        free_stamp_array(target);
        return 1;
    }
    int ok = 1;
    // Only a target without an array gets a fresh one; an existing array is reused at the same
    // size.
    if (!target->stamps && source->ring_size > 0) {
        target->stamps =
            static_cast<void **>(alloc_zeroed_block(sizeof(void *) * static_cast<size_t>(source->ring_size)));
        ok = target->stamps != nullptr;
    }
    for (int i = 0; ok && i < source->ring_size; ++i) {
        if (!source->stamps[i]) {
            // A gap in the source becomes a gap in the target, freeing any stamp that stood there.
            if (target->stamps[i]) free_trace_stamp(target->traced_type, target->stamps[i]);
            target->stamps[i] = nullptr;
            continue;
        }
        if (!target->stamps[i]) target->stamps[i] = new_trace_stamp(target->traced_type);
        ok = target->stamps[i] && copy_stamp_payload(source->stamps[i], target->stamps[i], target->traced_type);
    }
    if (ok) return 1;
    // On failure the target loses all its stamps but keeps its template, and 0 is returned.
    clear_keeping_template(target);
    return 0;
}

// ---------------------------------------------------------------------------
// Parent checks.

int check_trace_parents(FigureObject *const *parents, int count, int kind, int build_code) {
    // Any missing parent refuses.
    if (!has_all_parents(parents, count)) return 0;
    if (kind == KIND_TRACE)
        return (count == 1 || (count == 2 && is_number_object(parents[1]))) && get_traced_type(parents[0]) != 0;
    // A built trace starts from a trace, and each transformation then fixes the count and type of
    // its operands.
    if (kind != KIND_TRACE_BUILT || !is_trace_object(parents[0])) return 0;
    switch (build_code) {
    case BUILD_TRACE_BUILT_CENTRAL_SYMETRY: return count == 2 && is_point_object(parents[1]);
    case BUILD_TRACE_BUILT_AXIAL_SYMETRY: return count == 2 && is_line_object(parents[1]);
    case BUILD_TRACE_BUILT_TRANSLATE_BY_VECTOR: return count == 2 && is_vector_object(parents[1]);
    case BUILD_TRACE_BUILT_TRANSLATE_BY_TWO_POINTS:
        return count == 3 && is_point_object(parents[1]) && is_point_object(parents[2]);
    case BUILD_TRACE_BUILT_ROTATE:
    case BUILD_TRACE_BUILT_DILATE:
        return count == 3 && is_point_object(parents[1]) && is_number_object(parents[2]);
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Accessors.

int change_trace_length(FigureObject *object, int n) { return resize_trace_ring(object, n); }

int clear_trace(FigureObject *object) {
    TraceData *data = get_trace_data(object);
    // Empties the ring but keeps its size and the template.
    return data ? free_trace_stamps(data) : 0;
}
