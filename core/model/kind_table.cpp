// The table of kind rows (see kind_table.h): one block per family, in kind
// order, one row per line; the shared "none" slots; the lookup tests replace
// to play kinds.
#include "core/graph/kind_rows.h"

#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/facets.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/groups.h"
#include "core/geometry/intersection_points.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/nets.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/objects/traces.h"
#include "core/model/trace_templates.h"
#include "core/geometry/vectors.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_styles.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/expression_objects.h"
#include "core/objects/macro_objects.h"
#include "core/objects/macro_instances.h"
#include "core/objects/media_objects.h"
#include "core/objects/sliders.h"
#include "core/objects/media_payloads.h"
#include "core/objects/action_tables.h"
#include "core/objects/buttons.h"
#include "core/objects/calculator_object.h"
#include "core/objects/containers.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/objects/glued_texts.h"
#include "core/objects/text_zones.h"
#include "core/objects/mcq_questions.h"
#include "core/model/text_layout.h"

#include <math.h>
#include <string.h>

// ---------------------------------------------------------------------------
// Shared slots.

int clip_nothing(FigureObject *, const Box2D *, DrawShape *) { return 0; }
// Shared slot for kinds with nothing to test against a rectangle: it answers 0, so no rectangle
// ever meets such an object. The drawing slots, clip_nothing above and the pick, ray and distance
// slots below, all follow this pattern: they return 0 and write nothing into the outputs they are
// given.
int meets_nothing(FigureObject *, const Box2D *) { return 0; }
// No part is ever picked: 0 is returned and the PickPart is left exactly as the caller passed it.
int pick_nothing(FigureObject *, const Box2D *, PickPart *) { return 0; }
// Ray slot of every kind that is not a solid, net, model or facet. It returns 0 without touching
// out_t, out_hit or part, so any zeroing of the outputs on a miss has to be done by the caller.
int ray_pick_nothing(FigureObject *, const Point3D *, const Point3D *, PickPart *, double *, Point3D *) {
    return 0;
}
// No distance is written: out_distance keeps whatever the caller stored before the call.
int distance_nothing(FigureObject *, const Point2D *, double *) { return 0; }
// Position slot of every kind without a point of its own. has_finite_point_results treats this
// null answer as finite, so these kinds pass the point half of the finite-results test.
Point2D *point_coords_nothing(FigureObject *) { return nullptr; }
// Rectangle slot shared by the line, vector, locus, trace, model, media, slider, container,
// calculator, question and group rows. As defined here it answers 0 whatever the object and
// rectangle.
int meets_rect_through_clip(FigureObject *, const Box2D *) { return 0; }
// Evaluator of kinds with nothing to compute from parents (free points, free texts, icon buttons,
// containers): it reports success without changing the payload.
int evaluate_free_object(FigureObject *) { return 1; }
// Extent slot of every kind outside kSmartExtentKinds; graph_slots picks it when kind_in_bits
// answers 0.
int extent_nothing(FigureObject *) { return 0; }

// A payload that owns no memory: nothing to free, copied as a whole record.
static int release_nothing(FigureObject *) { return 1; }
// The byte count comes from the source kind's row through get_kind_row. copy_object_payload has
// already checked that target and source share that kind, so both payloads have that size.
static int copy_plain_payload(FigureObject *target, const FigureObject *source) {
    const KindRow *row = get_kind_row(source->kind);
    // A kind with no row, or with a zero or negative payload size, copies nothing and reports
    // failure instead of calling memcpy with a bad length.
    if (!row || row->payload_size <= 0) return 0;
    // A byte-for-byte copy. A pointer in the payload would end up in both objects, which is why
    // only rows whose release is release_nothing, or whose data is copied again afterwards, use
    // this copy.
    memcpy(get_object_payload(target), get_object_payload(source), (size_t)row->payload_size);
    return 1;
}
// Copy slot of the three number kinds and of groups: copy_object_payload returns 0 for them,
// because this slot never answers 1.
static int copy_nothing(FigureObject *, const FigureObject *) { return 0; }

// A kind that carries no build code and no kind parameter.
static int read_no_parameters(const FigureObject *, ObjectKindParameters *) { return 1; }

// ---------------------------------------------------------------------------
// Adapters: the family functions in the slots' argument order.

static int read_intersection_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // The payload is cast to IntersectionPointData without a kind check. Only the
    // KIND_POINT_INTERS row names this reader, and that row is what keeps the cast right. The
    // index lands in intersection_index, not in the key union.
    out->intersection_index = static_cast<const IntersectionPointData *>(get_object_payload(object))->intersection_index;
    return 1;
}
static int read_line_vertex_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Fills key.line_vertex_index, which line_vertex_matches compares when two vertex-of-line
    // points share a parent line. The result is 1 whatever get_line_vertex_index does.
    get_line_vertex_index(&out->key.line_vertex_index, object);
    return 1;
}
static int read_polygon_vertex_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Fills key.polygon_vertex_index, compared by polygon_vertex_matches. Two vertices of one
    // polygon with indices 0 and 2 are then told apart although their parent is the same.
    get_polygon_vertex_index(&out->key.polygon_vertex_index, object);
    return 1;
}
static int read_circle_vertex_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Fills key.circle_vertex_index for polygon-free circle vertices; circle_vertex_matches reads
    // it back.
    get_circle_vertex_index(&out->key.circle_vertex_index, object);
    return 1;
}
static int read_sector_vertex_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Fills key.sector_vertex_index; sector_vertex_matches reads it back. build_sector_vertex
    // makes such points only for indices 0 to 2.
    get_circlesector_vertex_index(&out->key.sector_vertex_index, object);
    return 1;
}
static int read_built_point_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Built points keep the build code at the start of BuiltPointData. It goes to build_code,
    // outside the key union, so no key match function of this kind reads it.
    out->build_code = static_cast<const BuiltPointData *>(get_object_payload(object))->build_code;
    return 1;
}
static int read_edge_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // The edge index goes to key.edge_index; edge_index_matches is the key test of
    // KIND_LINE_EDGE_OF_POLYGON.
    get_polygon_edge_index(&out->key.edge_index, object);
    return 1;
}
static int read_built_line_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Same pattern for built lines: the payload is cast to BuiltLineData, matching the
    // KIND_LINE_BUILT row that names this reader.
    out->build_code = static_cast<const BuiltLineData *>(get_object_payload(object))->build_code;
    return 1;
}
static int read_built_circle_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Built circles: BuiltCircleData holds the build code, matching the KIND_CIRCLE_BUILT row.
    out->build_code = static_cast<const BuiltCircleData *>(get_object_payload(object))->build_code;
    return 1;
}
static int read_built_arc_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Built arcs: BuiltArcData, matching the KIND_CIRCLE_ARC_BUILT row.
    out->build_code = static_cast<const BuiltArcData *>(get_object_payload(object))->build_code;
    return 1;
}
static int read_built_vector_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Built vectors: BuiltVectorData, matching the KIND_LINE_VECTOR_BUILT row.
    out->build_code = static_cast<const BuiltVectorData *>(get_object_payload(object))->build_code;
    return 1;
}
static int read_built_anglemark_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Built angle marks: BuiltAngleMarkData, matching the KIND_ANGLEMARK_BUILT row.
    out->build_code = static_cast<const BuiltAngleMarkData *>(get_object_payload(object))->build_code;
    return 1;
}
static int read_built_conic_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // The built conic's payload is BuiltConicPayload, so its build code is read through the conic
    // module's getter rather than by a cast here.
    out->build_code = get_conic_build_code(object);
    return 1;
}
static int read_built_number_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Built numbers hand over two values: the build code, and the facet text as key.text.
    const BuiltNumberData *data = static_cast<const BuiltNumberData *>(get_object_payload(object));
    out->build_code = data->build_code;
    // built_number_matches compares this text only for calculator, condition and expression
    // results. For any other build code it is carried but never read.
    out->key.text = data->facet;
    return 1;
}

// clip_line_to_rect takes the rectangle first; this wrapper puts object, rectangle and shape in
// the slot's order.
static int clip_line_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    return clip_line_to_rect(rect, object, shape);
}
// The circle clipper takes (object, shape, rect); only the order changes.
static int clip_circle_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    return clip_circle_to_rect(object, shape, rect);
}
// pick_circle_part takes the rectangle first, like the line clipper.
static int pick_circle_object(FigureObject *object, const Box2D *rect, PickPart *part) {
    return pick_circle_part(rect, object, part);
}
// Conic payloads are copied through their ConicData views, target first. The result is whatever
// copy_conic_data returns, and copy_object_payload turns it into 1 only when it is exactly 1.
static int copy_conic_payload(FigureObject *target, const FigureObject *source) {
    return copy_conic_data(get_conic_data(target), get_conic_data(source));
}

// Polygons: the kind parameter (vertex count of a polygon by points, count
// and step of a regular polygon, build code of a built polygon), the copy and
// release of the owned arrays, and the functions in the slots' order.
static int read_polygon_vertex_count(const FigureObject *object, ObjectKindParameters *out) {
    // polygon_key_suffix reads this count back. 3 gives "_triangle", 4 gives "_quadrangle", and 5
    // or more gives no suffix.
    out->key.vertex_count = get_polygon_data(object)->vertex_count;
    return 1;
}
static int read_regular_polygon_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // read_regular_polygon_shape writes the step and then the vertex count.
    // regular_polygon_matches compares both, so a pentagon and a pentagram (step 2) on the same
    // parents are different objects.
    read_regular_polygon_shape(object, &out->key.step, &out->key.vertex_count);
    return 1;
}
static int read_built_polygon_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Built polygons: the build code from BuiltPolygonData, read by the KIND_POLYGON_BUILT row.
    out->build_code = static_cast<const BuiltPolygonData *>(get_object_payload(object))->build_code;
    return 1;
}
// Polygon payloads start with a PolygonData that owns arrays. The kind may add bytes after it;
// these are copied as raw bytes once the arrays have been duplicated.
static int copy_polygon_object(FigureObject *target, const FigureObject *source) {
    // The kind's own fields follow the PolygonData; the arrays are copied, never shared.
    const KindRow *row = get_kind_row(source->kind);
    // The tail length is payload_size minus sizeof(PolygonData). For KIND_POLYGON_BY_N_POINTS the
    // payload is PolygonData itself, so the tail is 0 bytes and the memcpy below copies nothing.
    // For the regular and built kinds the tail is their own fields.
    size_t size = static_cast<size_t>(row->payload_size), head = sizeof(PolygonData);
    // The arrays are copied first. If that copy fails, 0 is returned before the tail is written,
    // so the target's kind fields stay as they were.
    if (copy_polygon_data(get_polygon_data(target), get_polygon_data(source)) != 1) return 0;
    // Offsetting both payloads by head skips the PolygonData, whose pointers copy_polygon_data has
    // just filled. Copying it raw would overwrite the target's new arrays with the source's.
    memcpy(static_cast<char *>(get_object_payload(target)) + head,
           static_cast<const char *>(get_object_payload(source)) + head, size - head);
    return 1;
}
// Also the release slot of KIND_MACRO_INSTANCE_POLYGON, whose payload is reached through the same
// get_polygon_data.
static int release_polygon_object(FigureObject *object) { return free_polygon_data(get_polygon_data(object)); }
static int clip_polygon_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // With a null shape there is nothing to fill, so only the rectangle test runs. With a shape
    // the polygon is clipped into it. A caller can thus use this slot both to draw and to test.
    return shape ? clip_polygon_to_rect(shape, object, rect) : test_polygon_meets_rect(object, rect);
}
static int distance_to_polygon(FigureObject *object, const Point2D *position, double *out_distance) {
    // compute_polygon_distance takes the output before the position; only the argument order
    // changes here.
    return compute_polygon_distance(object, out_distance, position);
}

// Loci: the build code of 33, the copy and release of the owned samples,
// and the functions in the slots' order.
static int read_built_locus_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Only KIND_LOCUS_BUILT names this reader, so its payload is BuiltLocusData.
    out->build_code = static_cast<const BuiltLocusData *>(get_object_payload(object))->build_code;
    return 1;
}
static int copy_locus_object(FigureObject *target, const FigureObject *source) {
    // copy_locus_data duplicates the owned samples first. A failure there ends the copy with 0
    // before the build code is touched.
    if (copy_locus_data(get_locus_data(target), get_locus_data(source)) != 1) return 0;
    // Only the built locus has a BuiltLocusData payload with a build code after the locus data.
    // KIND_LOCUS (LocusPayload) skips this step, so nothing is written past its payload.
    if (source->kind == KIND_LOCUS_BUILT)
        static_cast<BuiltLocusData *>(get_object_payload(target))->build_code =
            static_cast<const BuiltLocusData *>(get_object_payload(source))->build_code;
    return 1;
}
// free_locus_data takes the whole object, not the locus data; also used by the locus macro
// instance row.
static int release_locus_object(FigureObject *object) { return free_locus_data(object); }
static int clip_locus_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // clip_locus_to_rect takes the rectangle first.
    return clip_locus_to_rect(rect, object, shape);
}
static int distance_to_locus(FigureObject *object, const Point2D *position, double *out_distance) {
    // compute_locus_distance takes (position, output, object); the wrapper reorders them.
    return compute_locus_distance(position, out_distance, object);
}

// Circle sectors: the build code of 88.
static int read_built_sector_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Built sectors: BuiltCircleSectorData holds the build code read by the
    // KIND_CIRCLESECTOR_BUILT row.
    out->build_code = static_cast<const BuiltCircleSectorData *>(get_object_payload(object))->build_code;
    return 1;
}
// Macros, expressions, texts, buttons, images and the activity objects: the
// functions of their modules in the slots' order.
// A macro's construction, once read, holds until its text changes (which
// frees it): reading it again at each evaluation would read every nested
// macro twice per level.
static int evaluate_macro_object(FigureObject *object) {
    MacroData *data = get_macro_data(object);
    // When check_macro_lists answers nonzero for these lists, the evaluation succeeds at once.
    // Otherwise evaluate_macro reads the construction, and its result is the evaluation's result.
    return check_macro_lists(data, 1) ? 1 : evaluate_macro(data);
}
static int copy_macro_payload(FigureObject *target, const FigureObject *source) {
    // const is cast away only to reach get_macro_data, which takes a non-const object;
    // copy_macro_data is given target first, then source.
    return copy_macro_data(get_macro_data(target), get_macro_data(const_cast<FigureObject *>(source)));
}
static int read_built_media_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Built media: BuiltMediaData, read by the KIND_MEDIA_BUILT row.
    out->build_code = static_cast<const BuiltMediaData *>(get_object_payload(object))->build_code;
    return 1;
}
// Releasing an action object clears its table; whatever clear_action_table reports is the release
// result.
static int release_action_object(FigureObject *object) { return clear_action_table(get_action_data(object)); }
static int read_macro_instance_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Unlike the other readers, this one can fail: its result is read_macro_instance_output's. The
    // output index it writes is what output_index_matches compares for every macro instance kind.
    return read_macro_instance_output(object, &out->key.output_index);
}

// Traces: the build code of kind 75, the ring copied with the build code (the
// target keeps its template), and the stamps' visibility as the clip.
static int read_built_trace_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // Built traces keep the build code in BuiltTraceData; only the KIND_TRACE_BUILT row names this
    // reader.
    out->build_code = static_cast<const BuiltTraceData *>(get_object_payload(object))->build_code;
    return 1;
}
static int copy_trace_object(FigureObject *target, const FigureObject *source) {
    // copy_trace_data takes the source first and the target second, the opposite of the slot. A
    // failed ring copy ends the copy with 0 before the build code is touched.
    if (copy_trace_data(get_trace_data(source), get_trace_data(target)) != 1) return 0;
    // Only KIND_TRACE_BUILT has a BuiltTraceData payload with a build code; a plain trace stops
    // after the ring.
    if (source->kind == KIND_TRACE_BUILT)
        static_cast<BuiltTraceData *>(get_object_payload(target))->build_code =
            static_cast<const BuiltTraceData *>(get_object_payload(source))->build_code;
    return 1;
}
static int clip_trace_object(FigureObject *object, const Box2D *rect, DrawShape *) {
    // The draw shape is dropped: clip_trace_to_rect receives only the object and the rectangle, so
    // whatever it answers is the clip result and the caller's shape is left as it was.
    return clip_trace_to_rect(object, rect);
}

// Solids and facets.
static int copy_prism_object(FigureObject *target, const FigureObject *source) {
    // The prism copy takes the source first; const is cast away only because get_prism_data takes
    // a non-const object.
    return copy_prism_data(get_prism_data(const_cast<FigureObject *>(source)), get_prism_data(target));
}
static int copy_pyramid_object(FigureObject *target, const FigureObject *source) {
    // Same order for pyramids: source data first, target data second.
    return copy_pyramid_data(get_pyramid_data(const_cast<FigureObject *>(source)), get_pyramid_data(target));
}
static int copy_polyhedron_object(FigureObject *target, const FigureObject *source) {
    // get_polyhedron_solid accepts the const source directly, so no cast is needed; the order is
    // still source, then target.
    return copy_polyhedron_data(get_polyhedron_solid(source), get_polyhedron_solid(target));
}
static int copy_facet_object(FigureObject *target, const FigureObject *source) {
    // The selector is written before the facet data is copied. If copy_facet_data then fails, the
    // target already holds the source's selector while the copy reports 0.
    static_cast<FacetObjectData *>(get_object_payload(target))->selector =
        static_cast<const FacetObjectData *>(get_object_payload(source))->selector;
    // Source first, target second, as for the other solid copies.
    return copy_facet_data(get_facet_data(const_cast<FigureObject *>(source)), get_facet_data(target));
}
static int clip_prism_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // Solid clippers take (object, shape, rect); this and the four wrappers below only reorder the
    // arguments.
    return clip_prism_to_rect(object, shape, rect);
}
static int clip_pyramid_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // Pyramid clip, same reordering as the prism.
    return clip_pyramid_to_rect(object, shape, rect);
}
static int clip_cylinder_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // Cylinder clip, same reordering.
    return clip_cylinder_to_rect(object, shape, rect);
}
static int clip_cone_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // Cone clip, same reordering.
    return clip_cone_to_rect(object, shape, rect);
}
static int clip_sphere_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // Sphere clip, same reordering.
    return clip_sphere_to_rect(object, shape, rect);
}
static int ray_pick_prism_object(FigureObject *object, const Point3D *start, const Point3D *end, PickPart *part,
                                 double *out_t, Point3D *out_hit) {
    // The solid ray pickers take the depth and hit point before the part. These wrappers keep the
    // slot's order (part, then out_t, then out_hit) for the dispatcher.
    return ray_pick_prism(object, start, end, out_t, out_hit, part);
}
static int ray_pick_pyramid_object(FigureObject *object, const Point3D *start, const Point3D *end, PickPart *part,
                                   double *out_t, Point3D *out_hit) {
    // Pyramid ray pick, same reordering as the prism.
    return ray_pick_pyramid(object, start, end, out_t, out_hit, part);
}
static int ray_pick_polyhedron_object(FigureObject *object, const Point3D *start, const Point3D *end,
                                      PickPart *part, double *out_t, Point3D *out_hit) {
    // Polyhedron ray pick; also the ray slot of KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS and its
    // macro instance.
    return ray_pick_polyhedron(object, start, end, out_t, out_hit, part);
}
static int ray_pick_cylinder_object(FigureObject *object, const Point3D *start, const Point3D *end, PickPart *part,
                                    double *out_t, Point3D *out_hit) {
    // Cylinder ray pick, same reordering.
    return ray_pick_cylinder(object, start, end, out_t, out_hit, part);
}
static int ray_pick_cone_object(FigureObject *object, const Point3D *start, const Point3D *end, PickPart *part,
                                double *out_t, Point3D *out_hit) {
    // Cone ray pick, same reordering.
    return ray_pick_cone(object, start, end, out_t, out_hit, part);
}
static int ray_pick_sphere_object(FigureObject *object, const Point3D *start, const Point3D *end, PickPart *part,
                                  double *out_t, Point3D *out_hit) {
    // Sphere ray pick, same reordering.
    return ray_pick_sphere(object, start, end, out_t, out_hit, part);
}
static int ray_pick_facet_object(FigureObject *object, const Point3D *start, const Point3D *end, PickPart *part,
                                 double *out_t, Point3D *out_hit) {
    // The facet picker has its own order, (object, out_t, part, start, end, out_hit); the wrapper
    // maps each slot argument to its place.
    return ray_pick_facet(object, out_t, part, start, end, out_hit);
}

// Nets and 3D models: the functions in the slots' order.
static int clip_net_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // Net clip: object, shape, rect, like the solids.
    return clip_net_to_rect(object, shape, rect);
}
static int ray_pick_net_object(FigureObject *object, const Point3D *start, const Point3D *end,
                               PickPart *part, double *out_t, Point3D *out_hit) {
    // ray_pick_net puts the hit point second and the part last.
    return ray_pick_net(object, out_hit, start, end, out_t, part);
}
static int ray_pick_model3_pick_box(FigureObject *object, const Point3D *start, const Point3D *end,
                                  PickPart *part, double *out_t, Point3D *out_hit) {
    // ray_pick_model3 puts the part and the hit point before the ray's ends.
    return ray_pick_model3(object, part, out_hit, start, end, out_t);
}

// Buttons: the box family in the slots' order; the rectangle test is the
// box's visibility test (a rectangle inside the box sees it).
static int clip_button_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // A null rectangle answers 0 without reaching the button code. Otherwise the rectangle is
    // passed as its four bounds, minima first.
    return rect ? clip_button_to_rect(rect->xmin, rect->ymin, rect->xmax, rect->ymax, object, shape) : 0;
}
static int button_meets_rect(FigureObject *object, const Box2D *rect) {
    // The same box call with a null shape serves as the rectangle test, so button rows do not need
    // the shared meets_rect_through_clip.
    return rect ? clip_button_to_rect(rect->xmin, rect->ymin, rect->xmax, rect->ymax, object, nullptr) : 0;
}
static int pick_button_object(FigureObject *object, const Box2D *rect, PickPart *part) {
    // pick_button_part takes the rectangle first.
    return pick_button_part(rect, object, part);
}
static int button_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    // compute_button_distance takes the output before the position.
    return compute_button_distance(object, out_distance, position);
}

// Images: the box family in the slots' order.
static int clip_media_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // Same guard as buttons: a null rectangle answers 0; otherwise the bounds go in as four
    // numbers.
    return rect ? clip_media_to_rect(rect->xmin, rect->ymin, rect->xmax, rect->ymax, object, shape) : 0;
}
static int pick_media_object(FigureObject *object, const Box2D *rect, PickPart *part) {
    // pick_media_part takes the rectangle first.
    return pick_media_part(rect, object, part);
}
static int media_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    // The output comes before the position, as for buttons.
    return compute_media_distance(object, out_distance, position);
}

// Sliders: the box family in the slots' order.
static int clip_slider_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // Sliders follow the box pattern: null rectangle gives 0, otherwise four bounds.
    return rect ? clip_slider_to_rect(rect->xmin, rect->ymin, rect->xmax, rect->ymax, object, shape) : 0;
}
static int pick_slider_object(FigureObject *object, const Box2D *rect, PickPart *part) {
    // pick_slider_part takes the rectangle first.
    return pick_slider_part(rect, object, part);
}
static int slider_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    // Output before position, as for the other boxes.
    return compute_slider_distance(object, out_distance, position);
}

// Texts: the box family in the slots' order; a rectangle inside the box
// sees it, as for buttons.
static int clip_text_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // Texts: null rectangle gives 0, otherwise the bounds as four numbers.
    return rect ? clip_text_to_rect(rect->xmin, rect->ymin, rect->xmax, rect->ymax, object, shape) : 0;
}
static int text_meets_rect(FigureObject *object, const Box2D *rect) {
    // The clip call with a null shape is the text rows' rectangle test, as for buttons.
    return rect ? clip_text_to_rect(rect->xmin, rect->ymin, rect->xmax, rect->ymax, object, nullptr) : 0;
}
static int pick_text_object(FigureObject *object, const Box2D *rect, PickPart *part) {
    // pick_text_part takes the rectangle first.
    return pick_text_part(rect, object, part);
}
static int text_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    // Output before position, as for the other boxes.
    return compute_text_distance(object, out_distance, position);
}

// The calculator: the box family in the slots' order.
static int clip_calculator_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // Calculator: null rectangle gives 0, otherwise the four bounds.
    return rect ? clip_calculator_to_rect(rect->xmin, rect->ymin, rect->xmax, rect->ymax, object, shape) : 0;
}
static int pick_calculator_object(FigureObject *object, const Box2D *rect, PickPart *part) {
    // pick_calculator_part takes the rectangle first.
    return pick_calculator_part(rect, object, part);
}
static int calculator_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    // Output before position.
    return compute_calculator_distance(object, out_distance, position);
}

// Containers and questions: the box family with their own codes.
static int container_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    // The container's distance; its clip and part pick go into CONTAINER_SLOTS unwrapped.
    return compute_container_distance(object, out_distance, position);
}
static int mcq_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    // The question's distance; its clip and part pick also go in unwrapped.
    return compute_mcq_distance(object, out_distance, position);
}
// Expressions copy in their module's order.
static int copy_expression_payload(FigureObject *target, const FigureObject *source) {
    // copy_expression_data takes the source first and is handed the objects themselves, not their
    // payloads.
    return copy_expression_data(source, target);
}

// ---------------------------------------------------------------------------
// The traits: what the style, pick, draw-order, drawing and figure-text
// tables ask of each kind, one line per kind in kind order (checked below at
// compile time). The pick class and draw class follow from the families.

#define FB(name) FAMILY_BIT_##name

// The attributes a kind's style can carry.
enum {
    // Shapeless kinds (numbers, macros, expressions, traces, actions) and the boxes drawn from
    // their own settings carry no style attribute.
    STYLE_OF_NOTHING = 0,
    // Points have a shape and a pen colour but no pen size.
    STYLE_OF_POINT = STYLE_POINT_SHAPE | STYLE_PEN_COLOR,
    // Open curves (lines, arcs, loci, conics, angle marks) have a pen but no fill.
    STYLE_OF_CURVE = STYLE_PEN_SIZE | STYLE_PEN_COLOR,
    // Closed regions add the filled switch and a fill colour to the curve's pen.
    STYLE_OF_REGION = STYLE_PEN_SIZE | STYLE_PEN_COLOR | STYLE_FILLED | STYLE_FILL_COLOR,
    // Texts have no pen size: only the pen colour and the optional fill.
    STYLE_OF_TEXT = STYLE_PEN_COLOR | STYLE_FILLED | STYLE_FILL_COLOR,
    // Images keep only the fill attributes; they have no pen.
    STYLE_OF_IMAGE = STYLE_FILLED | STYLE_FILL_COLOR,
    // Cylinders, cones, spheres and models carry only a fill colour; the polyhedra above use
    // STYLE_OF_NOTHING.
    STYLE_OF_SOLID = STYLE_FILL_COLOR,
    // Facets have pen size, pen colour and fill colour, but not the filled switch that regions
    // have.
    STYLE_OF_FACET = STYLE_PEN_SIZE | STYLE_PEN_COLOR | STYLE_FILL_COLOR
};

// The pick class is an OR of independent bits, so a kind can have several.
// KIND_MACRO_INSTANCE_PRISM gets SOLID and THROUGH_PARTS (POLYHEDRON). A slider (NUMBER|SLIDER)
// gets BOX_LIKE. Media get only MEDIA. Containers match none of the tests and get 0.
static constexpr int pick_class_of(int kind, uint64_t families) {
    // KIND_LINE_EDGE_OF_POLYGON is the one kind chosen by kind rather than by family: it is a
    // plain LINE in its families, yet it is picked through parts.
    return ((families & FB(SOLID)) ? PICK_CLASS_SOLID : 0) |
           ((families & (FB(TEXT) | FB(BUTTON) | FB(CALCULATOR) | FB(SLIDER) | FB(MCQ))) ? PICK_CLASS_BOX_LIKE : 0) |
           ((kind == KIND_LINE_EDGE_OF_POLYGON || (families & (FB(POLYHEDRON) | FB(NET)))) ? PICK_CLASS_THROUGH_PARTS : 0) |
           ((families & FB(MEDIA)) ? PICK_CLASS_MEDIA : 0) | ((families & FB(GROUP)) ? PICK_CLASS_GROUP : 0);
}

// Unlike the pick class, the draw class is a single value, and the first matching test wins. A
// text button (TEXT|BUTTON) is TEXT_OR_CONTROL, the traced macro instance (MACRO_INSTANCE|TRACE)
// is TRACE, and containers and media fall through to ORDINARY.
static constexpr int draw_class_of(uint64_t families) {
    return (families & FB(CALCULATOR))                                          ? DRAW_CLASS_CALCULATOR
           : (families & (FB(TEXT) | FB(BUTTON) | FB(SLIDER) | FB(MCQ)))         ? DRAW_CLASS_TEXT_OR_CONTROL
           : (families & FB(GROUP))                                             ? DRAW_CLASS_GROUP
           : (families & FB(TRACE))                                             ? DRAW_CLASS_TRACE
                                                                                : DRAW_CLASS_ORDINARY;
}

// The kind is kept next to the traits only so that traits_in_kind_order can check each line's
// place.
struct TraitsLine {
    int kind;
    KindTraits traits;
};

// The columns go into KindTraits in its own order: families move ahead of the drawable type, and
// the pick and draw classes are derived from kind and families between them.
#define TRAITS(kind, object_class, style_mask, drag_hint, drawable, statement, statement_parents, families) \
    {kind, {object_class, style_mask, drag_hint, families, drawable, pick_class_of(kind, families), draw_class_of(families), {statement, statement_parents}}}

// Several macro instance lines repeat the object class of their family's built kind (9 for points,
// 16 for lines, 24 for circles, 38 for numbers), while others, such as the prism at 46 against 45,
// do not.
static constexpr TraitsLine kKindTraits[] = {
    // Columns: kind, object class, style mask, drag hint, drawable type, figure-text
    // statement shape and its parent count (0 where it varies), families.
    TRAITS(KIND_POINT_FREE,                                    1,  STYLE_OF_POINT,   1, DRAWABLE_POINT,            SHAPE_FREE_POSITION,   0, FB(POINT)),
    TRAITS(KIND_POINT_ON,                                      6,  STYLE_OF_POINT,   1, DRAWABLE_POINT,            SHAPE_POINT_ON,        1, FB(POINT)),
    TRAITS(KIND_POINT_IN,                                      7,  STYLE_OF_POINT,   1, DRAWABLE_POINT,            SHAPE_POINT_IN,        1, FB(POINT)),
    TRAITS(KIND_POINT_INTERS,                                  8,  STYLE_OF_POINT,   0, DRAWABLE_POINT,            SHAPE_INTERSECTION,    2, FB(POINT)),
    TRAITS(KIND_POINT_VERTEX_OF_LINE,                          2,  STYLE_OF_POINT,   0, DRAWABLE_POINT,            SHAPE_INDEXED,         1, FB(POINT)),
    TRAITS(KIND_POINT_VERTEX_OF_POLYGON,                       5,  STYLE_OF_POINT,   0, DRAWABLE_POINT,            SHAPE_INDEXED,         1, FB(POINT)),
    TRAITS(KIND_POINT_VERTEX_OF_CIRCLE,                        3,  STYLE_OF_POINT,   0, DRAWABLE_POINT,            SHAPE_INDEXED,         1, FB(POINT)),
    TRAITS(KIND_POINT_VERTEX_OF_CIRCLE_SECTOR,                 4,  STYLE_OF_POINT,   0, DRAWABLE_POINT,            SHAPE_INDEXED,         1, FB(POINT)),
    TRAITS(KIND_POINT_BUILT,                                   9,  STYLE_OF_POINT,   0, DRAWABLE_POINT,            SHAPE_BUILT,           0, FB(POINT)),
    TRAITS(KIND_LINE_BY_POINT_AND_DIRECTION,                   10, STYLE_OF_CURVE,   1, DRAWABLE_LINE,             SHAPE_DIRECTION,       1, FB(LINE)),
    TRAITS(KIND_LINE_BY_TWO_POINTS,                            11, STYLE_OF_CURVE,   0, DRAWABLE_LINE,             SHAPE_PARENTS,         2, FB(LINE)),
    TRAITS(KIND_LINE_RAY_BY_POINT_AND_DIRECTION,               12, STYLE_OF_CURVE,   1, DRAWABLE_LINE,             SHAPE_DIRECTION,       1, FB(LINE)),
    TRAITS(KIND_LINE_RAY_BY_TWO_POINTS,                        13, STYLE_OF_CURVE,   0, DRAWABLE_LINE,             SHAPE_PARENTS,         2, FB(LINE)),
    TRAITS(KIND_LINE_SEGMENT_BY_TWO_POINTS,                    14, STYLE_OF_CURVE,   0, DRAWABLE_LINE,             SHAPE_PARENTS,         2, FB(LINE)),
    TRAITS(KIND_LINE_EDGE_OF_POLYGON,                          15, STYLE_OF_CURVE,   0, DRAWABLE_LINE,             SHAPE_INDEXED,         1, FB(LINE)),
    TRAITS(KIND_LINE_BUILT,                                    16, STYLE_OF_CURVE,   0, DRAWABLE_LINE,             SHAPE_BUILT,           0, FB(LINE)),
    TRAITS(KIND_LINE_VECTOR_BY_TWO_POINTS,                     17, STYLE_OF_CURVE,   0, DRAWABLE_VECTOR,           SHAPE_PARENTS,         2, FB(LINE) | FB(VECTOR)),
    TRAITS(KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS,          18, STYLE_OF_CURVE,   0, DRAWABLE_VECTOR,           SHAPE_PARENTS,         3, FB(LINE) | FB(VECTOR)),
    TRAITS(KIND_LINE_VECTOR_BUILT,                             19, STYLE_OF_CURVE,   0, DRAWABLE_VECTOR,           SHAPE_BUILT,           0, FB(LINE) | FB(VECTOR)),
    TRAITS(KIND_CIRCLE_BY_CENTER_AND_RADIUS,                   20, STYLE_OF_REGION,  1, DRAWABLE_CIRCLE,           SHAPE_RADIUS,          1, FB(CIRCLE)),
    TRAITS(KIND_CIRCLE_BY_CENTER_AND_POINT,                    21, STYLE_OF_REGION,  0, DRAWABLE_CIRCLE,           SHAPE_PARENTS,         2, FB(CIRCLE)),
    TRAITS(KIND_CIRCLE_BY_THREE_POINTS,                        22, STYLE_OF_REGION,  0, DRAWABLE_CIRCLE,           SHAPE_PARENTS,         3, FB(CIRCLE)),
    TRAITS(KIND_CIRCLE_ARC_BY_THREE_POINTS,                    23, STYLE_OF_CURVE,   0, DRAWABLE_CIRCLE,           SHAPE_PARENTS,         3, FB(CIRCLE) | FB(ARC)),
    TRAITS(KIND_CIRCLE_BUILT,                                  24, STYLE_OF_REGION,  0, DRAWABLE_CIRCLE,           SHAPE_BUILT,           0, FB(CIRCLE)),
    TRAITS(KIND_CIRCLE_ARC_BUILT,                              25, STYLE_OF_CURVE,   0, DRAWABLE_CIRCLE,           SHAPE_BUILT,           0, FB(CIRCLE) | FB(ARC)),
    TRAITS(KIND_POLYGON_BY_N_POINTS,                           26, STYLE_OF_REGION,  0, DRAWABLE_POLYGON,          SHAPE_ALL_PARENTS,     0, FB(POLYGON)),
    TRAITS(KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT,           27, STYLE_OF_REGION,  0, DRAWABLE_POLYGON,          SHAPE_REGULAR_POLYGON, 2, FB(POLYGON)),
    TRAITS(KIND_POLYGON_BUILT,                                 28, STYLE_OF_REGION,  0, DRAWABLE_POLYGON,          SHAPE_BUILT,           0, FB(POLYGON)),
    TRAITS(KIND_NUMBER_FREE,                                   36, STYLE_OF_NOTHING, 0, DRAWABLE_NOTHING,          SHAPE_FREE_NUMBER,     0, FB(NUMBER)),
    TRAITS(KIND_NUMBER_FREE_SYMBOLIC,                          37, STYLE_OF_NOTHING, 0, DRAWABLE_NOTHING,          SHAPE_SYMBOLIC_NUMBER, 0, FB(NUMBER)),
    TRAITS(KIND_NUMBER_BUILT,                                  38, STYLE_OF_NOTHING, 0, DRAWABLE_NOTHING,          SHAPE_BUILT,           0, FB(NUMBER)),
    TRAITS(KIND_LOCUS,                                         29, STYLE_OF_CURVE,   0, DRAWABLE_POLYGON,          SHAPE_PARENTS,         2, FB(LOCUS)),
    TRAITS(KIND_LOCUS_BUILT,                                   30, STYLE_OF_CURVE,   0, DRAWABLE_POLYGON,          SHAPE_BUILT,           0, FB(LOCUS)),
    TRAITS(KIND_CONIC_BY_FIVE_POINTS,                          31, STYLE_OF_CURVE,   0, DRAWABLE_POLYGON,          SHAPE_PARENTS,         5, FB(CONIC)),
    TRAITS(KIND_CONIC_ELLIPSIS_FFP,                            32, STYLE_OF_CURVE,   0, DRAWABLE_POLYGON,          SHAPE_PARENTS,         3, FB(CONIC)),
    TRAITS(KIND_CONIC_HYPERBOLA_FFP,                           33, STYLE_OF_CURVE,   0, DRAWABLE_POLYGON,          SHAPE_PARENTS,         3, FB(CONIC)),
    TRAITS(KIND_CONIC_PARABOLA_FP,                             34, STYLE_OF_CURVE,   0, DRAWABLE_POLYGON,          SHAPE_PARENTS,         2, FB(CONIC)),
    TRAITS(KIND_CONIC_BUILT,                                   35, STYLE_OF_CURVE,   0, DRAWABLE_POLYGON,          SHAPE_BUILT,           0, FB(CONIC)),
    TRAITS(KIND_MACRO,                                         64, STYLE_OF_NOTHING, 0, DRAWABLE_NOTHING,          SHAPE_MACRO,           0, FB(MACRO)),
    TRAITS(KIND_MACRO_INSTANCE_POINT,                          9,  STYLE_OF_POINT,   0, DRAWABLE_POINT,            SHAPE_COUNTED,         0, FB(POINT) | FB(MACRO_INSTANCE)),
    TRAITS(KIND_MACRO_INSTANCE_LINE,                           16, STYLE_OF_CURVE,   0, DRAWABLE_LINE,             SHAPE_COUNTED,         0, FB(LINE) | FB(MACRO_INSTANCE)),
    TRAITS(KIND_MACRO_INSTANCE_VECTOR,                         19, STYLE_OF_CURVE,   0, DRAWABLE_VECTOR,           SHAPE_COUNTED,         0, FB(LINE) | FB(VECTOR) | FB(MACRO_INSTANCE)),
    TRAITS(KIND_MACRO_INSTANCE_CIRCLE,                         24, STYLE_OF_REGION,  0, DRAWABLE_CIRCLE,           SHAPE_COUNTED,         0, FB(CIRCLE) | FB(MACRO_INSTANCE)),
    TRAITS(KIND_MACRO_INSTANCE_CIRCLE_ARC,                     25, STYLE_OF_CURVE,   0, DRAWABLE_CIRCLE,           SHAPE_COUNTED,         0, FB(CIRCLE) | FB(ARC) | FB(MACRO_INSTANCE)),
    TRAITS(KIND_MACRO_INSTANCE_NUMBER,                         38, STYLE_OF_NOTHING, 0, DRAWABLE_NOTHING,          SHAPE_COUNTED,         0, FB(NUMBER) | FB(MACRO_INSTANCE)),
    TRAITS(KIND_MACRO_INSTANCE_POLYGON,                        28, STYLE_OF_REGION,  0, DRAWABLE_POLYGON,          SHAPE_COUNTED,         0, FB(POLYGON) | FB(MACRO_INSTANCE)),
    TRAITS(KIND_MACRO_INSTANCE_LOCUS,                          30, STYLE_OF_CURVE,   0, DRAWABLE_POLYGON,          SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(LOCUS)),
    TRAITS(KIND_MACRO_INSTANCE_CONIC,                          35, STYLE_OF_CURVE,   0, DRAWABLE_POLYGON,          SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(CONIC)),
    TRAITS(KIND_MACRO_INSTANCE_TEXT,                           0,  STYLE_OF_TEXT,    0, DRAWABLE_TEXT,             SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(TEXT)),
    TRAITS(KIND_MACRO_INSTANCE_MEDIA,                          67, STYLE_OF_IMAGE,   0, DRAWABLE_IMAGE,            SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(MEDIA)),
    TRAITS(KIND_MACRO_INSTANCE_TRACE,                          69, STYLE_OF_NOTHING, 0, DRAWABLE_NOTHING,          SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(TRACE)),
    TRAITS(KIND_MACRO_INSTANCE_PRISM,                          46, STYLE_OF_NOTHING, 0, DRAWABLE_SOLID,            SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(POLYHEDRON) | FB(PRISM) | FB(SOLID)),
    TRAITS(KIND_MACRO_INSTANCE_PYRAMID,                        48, STYLE_OF_NOTHING, 0, DRAWABLE_SOLID,            SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(POLYHEDRON) | FB(PYRAMID) | FB(SOLID)),
    TRAITS(KIND_MACRO_INSTANCE_POLYHEDRON,                     50, STYLE_OF_NOTHING, 0, DRAWABLE_SOLID,            SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(POLYHEDRON) | FB(SOLID)),
    TRAITS(KIND_MACRO_INSTANCE_CYLINDER,                       52, STYLE_OF_SOLID,   0, DRAWABLE_CYLINDER_OR_CONE, SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(CYLINDER) | FB(SOLID)),
    TRAITS(KIND_MACRO_INSTANCE_CONE,                           54, STYLE_OF_SOLID,   0, DRAWABLE_CYLINDER_OR_CONE, SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(CONE) | FB(SOLID)),
    TRAITS(KIND_MACRO_INSTANCE_SPHERE,                         56, STYLE_OF_SOLID,   0, DRAWABLE_SPHERE,           SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(SPHERE) | FB(SOLID)),
    TRAITS(KIND_MACRO_INSTANCE_NET,                            59, STYLE_OF_NOTHING, 0, DRAWABLE_SOLID,            SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(NET) | FB(SOLID)),
    TRAITS(KIND_MACRO_INSTANCE_FACET,                          62, STYLE_OF_FACET,   0, DRAWABLE_MACRO_FACET,      SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(FACET) | FB(SOLID)),
    TRAITS(KIND_MACRO_INSTANCE_ANGLE_MARK,                     71, STYLE_OF_CURVE,   0, DRAWABLE_CIRCLE,           SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(ANGLEMARK)),
    TRAITS(KIND_MACRO_INSTANCE_CIRCLE_SECTOR,                  74, STYLE_OF_REGION,  0, DRAWABLE_SECTOR,           SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(CIRCLESECTOR)),
    TRAITS(KIND_MACRO_INSTANCE_MODEL3,                         77, STYLE_OF_SOLID,   0, DRAWABLE_MODEL,            SHAPE_COUNTED,         0, FB(MACRO_INSTANCE) | FB(MODEL3) | FB(SOLID)),
    TRAITS(KIND_EXPRESSION,                                    63, STYLE_OF_NOTHING, 0, DRAWABLE_NOTHING,          SHAPE_QUOTED_TEXT,     0, FB(EXPRESSION)),
    TRAITS(KIND_TEXT_FREE,                                     39, STYLE_OF_TEXT,    1, DRAWABLE_TEXT,             SHAPE_BOX_TEXT,        0, FB(TEXT)),
    TRAITS(KIND_TEXT_FREE_TEXT_ZONE,                           40, STYLE_OF_TEXT,    1, DRAWABLE_TEXT,             SHAPE_BOX_TEXT,        0, FB(TEXT) | FB(TEXT_ZONE)),
    TRAITS(KIND_TEXT_GLUE,                                     41, STYLE_OF_TEXT,    1, DRAWABLE_TEXT,             SHAPE_GLUED_TEXT,      0, FB(TEXT)),
    TRAITS(KIND_BUTTON_TEXT,                                   42, STYLE_OF_NOTHING, 0, DRAWABLE_TEXT_BUTTON,      SHAPE_BOX_TEXT,        0, FB(TEXT) | FB(BUTTON)),
    TRAITS(KIND_BUTTON_ICON,                                   43, STYLE_OF_NOTHING, 0, DRAWABLE_ICON_BUTTON,      SHAPE_BOX_TEXT,        0, FB(BUTTON)),
    TRAITS(KIND_MEDIA_FREE,                                    65, STYLE_OF_IMAGE,   1, DRAWABLE_IMAGE,            SHAPE_BOX_TEXT,        0, FB(MEDIA)),
    TRAITS(KIND_MEDIA_ATTACHED,                                66, STYLE_OF_IMAGE,   0, DRAWABLE_IMAGE,            SHAPE_ATTACHED_MEDIA,  1, FB(MEDIA)),
    TRAITS(KIND_MEDIA_BUILT,                                   67, STYLE_OF_IMAGE,   0, DRAWABLE_IMAGE,            SHAPE_BUILT,           0, FB(MEDIA)),
    TRAITS(KIND_MODEL3_FREE,                                   75, STYLE_OF_SOLID,   1, DRAWABLE_MODEL,            SHAPE_FREE_MODEL,      0, FB(MODEL3) | FB(SOLID)),
    TRAITS(KIND_MODEL3_ATTACHED,                               76, STYLE_OF_SOLID,   0, DRAWABLE_MODEL,            SHAPE_ATTACHED_MODEL,  1, FB(MODEL3) | FB(SOLID)),
    TRAITS(KIND_TRACE,                                         68, STYLE_OF_NOTHING, 0, DRAWABLE_NOTHING,          SHAPE_COUNTED,         0, FB(TRACE)),
    TRAITS(KIND_TRACE_BUILT,                                   69, STYLE_OF_NOTHING, 0, DRAWABLE_NOTHING,          SHAPE_BUILT,           0, FB(TRACE)),
    TRAITS(KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER,      45, STYLE_OF_NOTHING, 0, DRAWABLE_SOLID,            SHAPE_PARENTS,         2, FB(POLYHEDRON) | FB(PRISM) | FB(SOLID)),
    TRAITS(KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER,    47, STYLE_OF_NOTHING, 0, DRAWABLE_SOLID,            SHAPE_PARENTS,         2, FB(POLYHEDRON) | FB(PYRAMID) | FB(SOLID)),
    TRAITS(KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS,              49, STYLE_OF_NOTHING, 0, DRAWABLE_SOLID,            SHAPE_POLYHEDRON,      2, FB(POLYHEDRON) | FB(SOLID)),
    TRAITS(KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER,               51, STYLE_OF_SOLID,   0, DRAWABLE_CYLINDER_OR_CONE, SHAPE_PARENTS,         2, FB(CYLINDER) | FB(SOLID)),
    TRAITS(KIND_CONE_BY_CIRCLE_AND_A_NUMBER,                   53, STYLE_OF_SOLID,   0, DRAWABLE_CYLINDER_OR_CONE, SHAPE_PARENTS,         2, FB(CONE) | FB(SOLID)),
    TRAITS(KIND_SPHERE_BY_POINT_AND_A_NUMBER,                  55, STYLE_OF_SOLID,   0, DRAWABLE_SPHERE,           SHAPE_PARENTS,         2, FB(SPHERE) | FB(SOLID)),
    TRAITS(KIND_FACET_OF_POLYHEDRON,                           60, STYLE_OF_FACET,   0, DRAWABLE_FACET,            SHAPE_INDEXED,         1, FB(FACET) | FB(SOLID)),
    TRAITS(KIND_FACET_OF_NET,                                  61, STYLE_OF_FACET,   1, DRAWABLE_FACET,            SHAPE_INDEXED,         1, FB(FACET) | FB(SOLID)),
    TRAITS(KIND_ANGLEMARK_BY_THREE_POINTS,                     70, STYLE_OF_CURVE,   0, DRAWABLE_CIRCLE,           SHAPE_PARENTS,         3, FB(ANGLEMARK)),
    TRAITS(KIND_ANGLEMARK_BUILT,                               71, STYLE_OF_CURVE,   0, DRAWABLE_CIRCLE,           SHAPE_BUILT,           0, FB(ANGLEMARK)),
    TRAITS(KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS,       72, STYLE_OF_REGION,  0, DRAWABLE_SECTOR,           SHAPE_PARENTS,         3, FB(CIRCLESECTOR)),
    TRAITS(KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER, 73, STYLE_OF_REGION,  0, DRAWABLE_SECTOR,           SHAPE_PARENTS,         3, FB(CIRCLESECTOR)),
    TRAITS(KIND_CIRCLESECTOR_BUILT,                            74, STYLE_OF_REGION,  0, DRAWABLE_SECTOR,           SHAPE_BUILT,           0, FB(CIRCLESECTOR)),
    TRAITS(KIND_GROUP,                                         57, STYLE_OF_NOTHING, 0, DRAWABLE_POLYGON,          SHAPE_MEMBERS,         0, FB(GROUP)),
    TRAITS(KIND_NET_FREE,                                      58, STYLE_OF_NOTHING, 0, DRAWABLE_SOLID,            SHAPE_QUOTED_TEXT,     0, FB(NET) | FB(SOLID)),
    TRAITS(KIND_CONTAINER,                                     78, STYLE_OF_REGION,  0, DRAWABLE_CONTAINER,        SHAPE_CONTAINER,       0, FB(CONTAINER)),
    TRAITS(KIND_CALCULATOR,                                    79, STYLE_OF_NOTHING, 0, DRAWABLE_CALCULATOR,       SHAPE_FREE_POSITION,   0, FB(CALCULATOR)),
    TRAITS(KIND_ACTION,                                        80, STYLE_OF_NOTHING, 0, DRAWABLE_NOTHING,          SHAPE_ACTION,          1, FB(ACTION)),
    TRAITS(KIND_SLIDER,                                        44, STYLE_OF_TEXT,    1, DRAWABLE_SLIDER,           SHAPE_SLIDER,          0, FB(NUMBER) | FB(SLIDER)),
    TRAITS(KIND_MCQ,                                           81, STYLE_OF_TEXT,    1, DRAWABLE_MCQ,              SHAPE_MCQ,             0, FB(MCQ)),
};

static constexpr int traits_in_kind_order() {
    // The count of lines must equal OBJECT_KIND_COUNT; an extra or missing line makes the check
    // fail.
    int n = static_cast<int>(sizeof kKindTraits / sizeof kKindTraits[0]);
    if (n != OBJECT_KIND_COUNT) return 0;
    // Kinds are numbered from 1, so line i must hold kind i + 1. With kind_traits indexing by kind
    // - 1, any line out of place would hand a kind another kind's traits.
    for (int i = 0; i < n; ++i)
        if (kKindTraits[i].kind != i + 1) return 0;
    return 1;
}
// Evaluated while compiling: adding a kind without a traits line, or in the wrong place, stops the
// build.
static_assert(traits_in_kind_order(), "one traits line per kind, in kind order");

// There is no range check: kind must lie in 1..OBJECT_KIND_COUNT. Every caller here passes the
// kind of a row or of a kind switch.
static constexpr KindTraits kind_traits(int kind) { return kKindTraits[kind - 1].traits; }

// The look a new object of the kind wears over its style family's defaults.
static constexpr int default_look_of(int kind) {
    // The cases are listed by kind. For example, KIND_POINT_IN and KIND_LINE_SEGMENT_BY_TWO_POINTS
    // share the light green pen, and any kind not listed keeps its family's defaults.
    switch (kind) {
    case KIND_POINT_ON: return DEFAULT_LOOK_ORANGE_PEN;
    case KIND_POINT_IN:
    case KIND_LINE_SEGMENT_BY_TWO_POINTS: return DEFAULT_LOOK_LIGHT_GREEN_PEN;
    case KIND_POINT_INTERS: return DEFAULT_LOOK_CROSS;
    case KIND_POINT_VERTEX_OF_LINE:
    case KIND_POINT_VERTEX_OF_POLYGON:
    case KIND_POINT_VERTEX_OF_CIRCLE:
    case KIND_POINT_VERTEX_OF_CIRCLE_SECTOR: return DEFAULT_LOOK_LAVENDER_PEN;
    // Built points take no fixed look here: the answer defers to their build code.
    case KIND_POINT_BUILT: return DEFAULT_LOOK_BY_BUILD_CODE;
    default: return DEFAULT_LOOK_OF_FAMILY;
    }
}

// Where a new box's anchor goes from the position it is made at: questions
// and sliders half a width left and half a height up, buttons half a width
// left and half a height down, free texts one height down; others stay.
static constexpr CreationOffset creation_offset_of(int kind) {
    switch (kind) {
    case KIND_MCQ:
    // Questions and sliders share one offset, in widths and heights of the new box.
    case KIND_SLIDER: return {-0.5, 0.5};
    case KIND_BUTTON_TEXT:
    // Both button kinds share one offset.
    case KIND_BUTTON_ICON: return {-0.5, -0.5};
    case KIND_TEXT_FREE:
    case KIND_TEXT_FREE_TEXT_ZONE:
    // The macro instance text moves like the free texts, although its kind lies outside their
    // range.
    case KIND_MACRO_INSTANCE_TEXT: return {0.0, -1.0};
    // Every other kind, boxes such as containers and media included, keeps its anchor where it is
    // made.
    default: return {0.0, 0.0};
    }
}

// ---------------------------------------------------------------------------
// The habits: the figure-text keyword of each kind, what the tools and the
// arrangement ask of its objects, its own position, its number store and its
// statement builder; one line per kind in kind order (checked below).

int shift_nothing(FigureObject *, double, double) { return 0; }
// Number store of kinds with no storable number. Only the free number, symbolic number and slider
// lines name a real store.
int store_number_nothing(FigureObject *, const NumberValue *) { return 0; }
// Builder of kinds whose figure-text statement builds nothing by itself: the reader gets nullptr
// for them.
FigureObject *build_nothing(ObjectList *, FigureObject *const *, int, int) { return nullptr; }

// The own positions, moved by an offset.
static void shift_point(Point2D *at, double dx, double dy) {
    // The offsets are added in place, in the figure's units.
    at->x += dx;
    at->y += dy;
}
static int shift_free_point(FigureObject *object, double dx, double dy) {
    // The point starts at the origin, so it holds a value even if read_point_position leaves it
    // unwritten.
    Point2D point = {0, 0};
    read_point_position(object, &point);
    shift_point(&point, dx, dy);
    // The moved position is stored back through place_free_point rather than written into the
    // payload directly.
    place_free_point(object, &point);
    // A free point always reports that it moved, whatever the reading and placing did.
    return 1;
}
static int shift_text(FigureObject *object, double dx, double dy) {
    // Free texts and text zones move by their position field alone.
    shift_point(&get_text_data(object)->position, dx, dy);
    return 1;
}
// A glued text that follows its carrier keeps its place.
static int shift_glued_text(FigureObject *object, double dx, double dy) {
    GluedTextData *glued = get_glued_text_data(object);
    // A null payload or an attached glued text is left in place, and the shift still reports
    // success.
    if (glued && glued->detached) shift_point(&glued->text.position, dx, dy);
    return 1;
}
static int shift_button(FigureObject *object, double dx, double dy) {
    // The button's own position moves first; the label's position follows below.
    ButtonData *button = get_button_data(object);
    shift_point(&button->position, dx, dy);
    // A text button is evaluated from its label's box: it moves along.
    if (object->kind == KIND_BUTTON_TEXT) shift_point(&button->label.position, dx, dy);
    return 1;
}
static int shift_free_media(FigureObject *object, double dx, double dy) {
    // Free media are placed by their centre, which moves by the offset.
    shift_point(&static_cast<FreeMediaData *>(get_object_payload(object))->centre, dx, dy);
    return 1;
}
static int shift_free_model3(FigureObject *object, double dx, double dy) {
    Point2D point = {0, 0};
    // Same read, shift, store pattern as the free point, through the model's own getters; it
    // starts at the origin for the same reason.
    read_free_model3_position(object, &point);
    shift_point(&point, dx, dy);
    store_free_model3_position(object, &point);
    return 1;
}
static int shift_container(FigureObject *object, double dx, double dy) {
    // Containers move their anchor position only.
    shift_point(&get_container_data(object)->position, dx, dy);
    return 1;
}
static int shift_slider(FigureObject *object, double dx, double dy) {
    // Sliders move their anchor position only.
    shift_point(&get_slider_data(object)->position, dx, dy);
    return 1;
}
static int shift_mcq(FigureObject *object, double dx, double dy) {
    // Questions move their anchor position only.
    shift_point(&get_mcq_data(object)->position, dx, dy);
    return 1;
}
// A free net moves its faces and hinges; its folds stay as they are.
static int shift_free_net(FigureObject *object, double dx, double dy) {
    // The offset goes in as a Point2D, and translate_net's answer is the shift's answer, so unlike
    // the other shifts this one can report failure.
    Point2D by = {dx, dy};
    return translate_net(object, &by);
}

// The statement builders: the builders in the slot's argument order. The
// statement's shape fixes the parent count; an index out of the parent's
// range builds nothing.
#define BUILD_FROM_2(name, builder) \
    static FigureObject *name(ObjectList *list, FigureObject *const *p, int, int) { return builder(list, p[0], p[1]); }
// Three-parent form: p[0], p[1] and p[2] are read, while the count and index are ignored. p must
// therefore hold at least as many parents as the builder reads.
#define BUILD_FROM_3(name, builder) \
    static FigureObject *name(ObjectList *list, FigureObject *const *p, int, int) { return builder(list, p[0], p[1], p[2]); }
// Builders that take only the list: the parents, count and index are all ignored.
#define BUILD_EMPTY(name, builder) \
    static FigureObject *name(ObjectList *list, FigureObject *const *, int, int) { return builder(list); }
// For example, build_line hands the first two parents to create_line_by_two_points in the order
// the statement gave them.
BUILD_FROM_2(build_line, create_line_by_two_points)
BUILD_FROM_2(build_ray, create_ray_by_two_points)
BUILD_FROM_2(build_segment, create_segment)
BUILD_FROM_2(build_vector, create_vector_by_two_points)
BUILD_FROM_3(build_vector_sum, create_vector_sum)
BUILD_FROM_2(build_circle_by_centre_and_point, create_circle_by_center_and_point)
BUILD_FROM_3(build_circle_by_three_points, create_circle_by_three_points)
BUILD_FROM_3(build_arc, create_arc_by_three_points)
BUILD_FROM_2(build_locus, create_locus)
static FigureObject *build_conic(ObjectList *list, FigureObject *const *p, int, int) {
    // The five-point conic is the one builder that reads five parents.
    return create_conic_by_five_points(list, p[0], p[1], p[2], p[3], p[4]);
}
// The focus-based conics read their parents in order: two foci and then the point, or the focus
// and then the vertex for the parabola.
BUILD_FROM_3(build_ellipse, create_ellipse_by_foci)
BUILD_FROM_3(build_hyperbola, create_hyperbola_by_foci)
BUILD_FROM_2(build_parabola, create_parabola_by_focus_and_vertex)
BUILD_FROM_3(build_angle_mark, create_angle_mark)
BUILD_FROM_3(build_sector_by_two_points, create_circle_sector_by_two_points)
BUILD_FROM_3(build_sector_by_point_and_number, create_circle_sector_by_point_and_number)
BUILD_FROM_2(build_prism, create_prism)
BUILD_FROM_2(build_pyramid, create_pyramid)
BUILD_FROM_2(build_cylinder, create_cylinder)
BUILD_FROM_2(build_cone, create_cone)
BUILD_FROM_2(build_sphere, create_sphere)
static FigureObject *build_line_endpoint(ObjectList *list, FigureObject *const *p, int, int index) {
    // A line has two ends, so only index 0 or 1 builds anything. An index of 2 returns nullptr
    // without calling the builder.
    return index == 0 || index == 1 ? create_line_endpoint(list, p[0], index) : nullptr;
}
static FigureObject *build_arc_endpoint(ObjectList *list, FigureObject *const *p, int, int index) {
    // Arc endpoints follow the same two-index rule as lines.
    return index == 0 || index == 1 ? create_arc_endpoint(list, p[0], index) : nullptr;
}
static FigureObject *build_sector_vertex(ObjectList *list, FigureObject *const *p, int, int index) {
    // A sector has three vertices, 0 to 2; any other index builds nothing.
    return index >= 0 && index <= 2 ? create_circle_sector_vertex(list, p[0], index) : nullptr;
}
static FigureObject *build_polygon_vertex(ObjectList *list, FigureObject *const *p, int, int index) {
    // Only a negative index is refused here; a non-negative index goes to create_polygon_vertex as
    // given.
    return index >= 0 ? create_polygon_vertex(list, p[0], index) : nullptr;
}
static FigureObject *build_polygon_edge(ObjectList *list, FigureObject *const *p, int, int index) {
    // Edges follow the same rule: only a negative index is refused here.
    return index >= 0 ? create_polygon_edge(list, p[0], index) : nullptr;
}
static FigureObject *build_polyhedron_facet(ObjectList *list, FigureObject *const *p, int, int index) {
    // Polyhedron facets: only a negative index is refused.
    return index >= 0 ? create_polyhedron_facet(list, p[0], index) : nullptr;
}
static FigureObject *build_net_facet(ObjectList *list, FigureObject *const *p, int, int index) {
    // Net facets: only a negative index is refused.
    return index >= 0 ? create_net_facet(list, p[0], index) : nullptr;
}
// Free texts and text zones are built from the list alone; their content comes from elsewhere.
BUILD_EMPTY(build_free_text, create_free_text)
BUILD_EMPTY(build_text_zone, create_text_zone)
static FigureObject *build_glued_text(ObjectList *list, FigureObject *const *parents, int count, int) {
    // The glued text is the one builder handed the whole parent array with its count.
    return create_glued_text(list, parents, count);
}
// Both button kinds are built from the list alone.
BUILD_EMPTY(build_text_button, create_text_button)
BUILD_EMPTY(build_icon_button, create_icon_button)
BUILD_EMPTY(build_free_media, create_free_media)

struct HabitsLine {
    int kind;
    KindHabits habits;
};

// Behaviour bits are named without their prefix: HB(MOVES_ITSELF) stands for KIND_MOVES_ITSELF.
#define HB(name) KIND_##name
// All four spellings are null: the built kinds use this, so they have no keyword of their own.
#define NO_KEYWORD {nullptr, nullptr, nullptr, nullptr}
// A long and a short keyword, with no older spelling.
#define KEYWORD(name, short_name) {name, short_name, nullptr, nullptr}
// Both keywords plus an older long and short spelling that the reader also accepts.
#define KEYWORD2(name, short_name, alias, short_alias) {name, short_name, alias, short_alias}
// Maps the columns straight onto KindHabits in the same order.
#define HABITS(kind, keyword, behaviour, frame, shift, store, build) {kind, {keyword, behaviour, frame, shift, store, build}}

// All macro instance lines share the "create_macroinst" keyword; only the text and media instances
// set behaviour bits.
static constexpr HabitsLine kKindHabits[] = {
    // Columns: kind, figure-text keyword (long, short; then the older spelling the
    // reader accepts), behaviour bits, frame, own position, number store, statement builder.
    HABITS(KIND_POINT_FREE,                                    KEYWORD("create_freepoint", "k00"), HB(CHOSEN_AS_MOVABLE) | HB(MOVES_ITSELF), KIND_FRAME_NONE, shift_free_point, store_number_nothing, build_nothing),
    HABITS(KIND_POINT_ON,                                      KEYWORD("create_pointon", "k05"), HB(CHOSEN_AS_MOVABLE), KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_POINT_IN,                                      KEYWORD("create_pointin", "k06"), HB(CHOSEN_AS_MOVABLE) | HB(MOVES_ITSELF), KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_POINT_INTERS,                                  KEYWORD("create_pointinter", "k07"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_POINT_VERTEX_OF_LINE,                          KEYWORD("create_vertex_line", "k01"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_line_endpoint),
    HABITS(KIND_POINT_VERTEX_OF_POLYGON,                       KEYWORD("create_vertex_polygon", "k04"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_polygon_vertex),
    HABITS(KIND_POINT_VERTEX_OF_CIRCLE,                        KEYWORD("create_vertex_circle", "k02"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_arc_endpoint),
    HABITS(KIND_POINT_VERTEX_OF_CIRCLE_SECTOR,                 KEYWORD("create_vertex_circlesector", "k03"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_sector_vertex),
    HABITS(KIND_POINT_BUILT,                                   NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_LINE_BY_POINT_AND_DIRECTION,                   KEYWORD("create_line1pt", "k10"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_LINE_BY_TWO_POINTS,                            KEYWORD("create_line2pts", "k11"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_line),
    HABITS(KIND_LINE_RAY_BY_POINT_AND_DIRECTION,               KEYWORD("create_ray1pt", "k12"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_LINE_RAY_BY_TWO_POINTS,                        KEYWORD("create_ray2pts", "k13"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_ray),
    HABITS(KIND_LINE_SEGMENT_BY_TWO_POINTS,                    KEYWORD("create_segment", "k14"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_segment),
    HABITS(KIND_LINE_EDGE_OF_POLYGON,                          KEYWORD("create_edge_polygon", "k15"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_polygon_edge),
    HABITS(KIND_LINE_BUILT,                                    NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_LINE_VECTOR_BY_TWO_POINTS,                     KEYWORD("create_vector2pts", "k36"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_vector),
    HABITS(KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS,          KEYWORD("create_vector_sum", "k37"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_vector_sum),
    HABITS(KIND_LINE_VECTOR_BUILT,                             NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_CIRCLE_BY_CENTER_AND_RADIUS,                   KEYWORD("create_circle1pt", "k20"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_CIRCLE_BY_CENTER_AND_POINT,                    KEYWORD("create_circle2pts", "k21"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_circle_by_centre_and_point),
    HABITS(KIND_CIRCLE_BY_THREE_POINTS,                        KEYWORD("create_circle3pts", "k22"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_circle_by_three_points),
    HABITS(KIND_CIRCLE_ARC_BY_THREE_POINTS,                    KEYWORD("create_arccircle", "k23"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_arc),
    HABITS(KIND_CIRCLE_BUILT,                                  NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_CIRCLE_ARC_BUILT,                              NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_POLYGON_BY_N_POINTS,                           KEYWORD("create_polygon", "k24"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT,           KEYWORD("create_regular_polygon", "k25"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_POLYGON_BUILT,                                 NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_NUMBER_FREE,                                   KEYWORD("create_freenumber", "k26"), HB(ALIGNS_GLUED_TEXT), KIND_FRAME_NONE, shift_nothing, store_free_number_value, build_nothing),
    HABITS(KIND_NUMBER_FREE_SYMBOLIC,                          KEYWORD("create_freesymbolicnumber", "k55"), HB(ALIGNS_GLUED_TEXT), KIND_FRAME_NONE, shift_nothing, store_symbolic_number_value, build_nothing),
    HABITS(KIND_NUMBER_BUILT,                                  NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_LOCUS,                                         KEYWORD("create_locus", "k29"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_locus),
    HABITS(KIND_LOCUS_BUILT,                                   NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_CONIC_BY_FIVE_POINTS,                          KEYWORD("create_conic5pts", "k30"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_conic),
    HABITS(KIND_CONIC_ELLIPSIS_FFP,                            KEYWORD("create_ellipse2fo1pt", "k31"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_ellipse),
    HABITS(KIND_CONIC_HYPERBOLA_FFP,                           KEYWORD("create_hyperbola2fo1pt", "k32"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_hyperbola),
    HABITS(KIND_CONIC_PARABOLA_FP,                             KEYWORD("create_parabolafopt", "k33"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_parabola),
    HABITS(KIND_CONIC_BUILT,                                   NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO,                                         KEYWORD("create_macro", "k27"), HB(OWN_COMMAND), KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_POINT,                          KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_LINE,                           KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_VECTOR,                         KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_CIRCLE,                         KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_CIRCLE_ARC,                     KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_NUMBER,                         KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_POLYGON,                        KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_LOCUS,                          KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_CONIC,                          KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_TEXT,                           KEYWORD("create_macroinst", "kmi"), HB(CHOSEN_AS_MOVABLE) | HB(MOVES_ITSELF), KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_MEDIA,                          KEYWORD("create_macroinst", "kmi"), HB(MOVE_LOCKED_AT_CREATION) | HB(EDIT_LOCKED_AT_CREATION), KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_TRACE,                          KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_PRISM,                          KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_PYRAMID,                        KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_POLYHEDRON,                     KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_CYLINDER,                       KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_CONE,                           KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_SPHERE,                         KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_NET,                            KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_FACET,                          KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_ANGLE_MARK,                     KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_CIRCLE_SECTOR,                  KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MACRO_INSTANCE_MODEL3,                         KEYWORD("create_macroinst", "kmi"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_EXPRESSION,                                    KEYWORD("create_expression", "k28"), HB(ALIGNS_GLUED_TEXT), KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_TEXT_FREE,                                     KEYWORD("create_freetext", "k34"), HB(SCREEN_ALIGNED) | HB(MOVE_LOCKED_AT_CREATION) | HB(EDIT_LOCKED_AT_CREATION) | HB(CHOSEN_AS_MOVABLE) | HB(VALUE_BOX) | HB(MOVES_ITSELF), KIND_FRAME_AT_CORNER, shift_text, store_number_nothing, build_free_text),
    HABITS(KIND_TEXT_FREE_TEXT_ZONE,                           KEYWORD("create_freetext_zone", "k58"), HB(SCREEN_ALIGNED) | HB(MOVE_LOCKED_AT_CREATION) | HB(CHOSEN_AS_MOVABLE) | HB(VALUE_BOX) | HB(MOVES_ITSELF), KIND_FRAME_AT_CORNER, shift_text, store_number_nothing, build_text_zone),
    HABITS(KIND_TEXT_GLUE,                                     KEYWORD("create_gluetext", "k35"), HB(CHOSEN_AS_MOVABLE) | HB(MOVES_ITSELF), KIND_FRAME_AT_CORNER, shift_glued_text, store_number_nothing, build_glued_text),
    HABITS(KIND_BUTTON_TEXT,                                   KEYWORD("create_button_text", "k38"), HB(SCREEN_ALIGNED) | HB(OWN_COMMAND) | HB(MOVE_LOCKED_AT_CREATION) | HB(EDIT_LOCKED_AT_CREATION) | HB(CHOSEN_AS_MOVABLE) | HB(MOVES_ITSELF), KIND_FRAME_AT_CORNER, shift_button, store_number_nothing, build_text_button),
    HABITS(KIND_BUTTON_ICON,                                   KEYWORD("create_button_icon", "k39"), HB(SCREEN_ALIGNED) | HB(OWN_COMMAND) | HB(MOVE_LOCKED_AT_CREATION) | HB(EDIT_LOCKED_AT_CREATION) | HB(CHOSEN_AS_MOVABLE) | HB(MOVES_ITSELF), KIND_FRAME_AT_CORNER, shift_button, store_number_nothing, build_icon_button),
    HABITS(KIND_MEDIA_FREE,                                    KEYWORD("create_freemedia", "k43"), HB(MOVE_LOCKED_AT_CREATION) | HB(EDIT_LOCKED_AT_CREATION) | HB(CHOSEN_AS_MOVABLE) | HB(MOVES_ITSELF), KIND_FRAME_CENTRED, shift_free_media, store_number_nothing, build_free_media),
    HABITS(KIND_MEDIA_ATTACHED,                                KEYWORD("create_attachedmedia", "k44"), HB(MOVE_LOCKED_AT_CREATION) | HB(EDIT_LOCKED_AT_CREATION), KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MEDIA_BUILT,                                   NO_KEYWORD, HB(MOVE_LOCKED_AT_CREATION) | HB(EDIT_LOCKED_AT_CREATION), KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_MODEL3_FREE,                                   KEYWORD("create_freemodel3", "k49"), HB(CHOSEN_AS_MOVABLE) | HB(MOVES_ITSELF), KIND_FRAME_CENTRED, shift_free_model3, store_number_nothing, build_nothing),
    HABITS(KIND_MODEL3_ATTACHED,                               KEYWORD("create_attachedmodel3", "k50"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_TRACE,                                         KEYWORD("create_trace", "k45"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_TRACE_BUILT,                                   NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER,      KEYWORD2("create_prism_pg_nb", "kz0", "create_zprism", "kzA"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_prism),
    HABITS(KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER,    KEYWORD("create_pyramid_pg_nb", "kz1"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_pyramid),
    HABITS(KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS,              KEYWORD("create_reg_polyhedron_2pts", "kz2"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER,               KEYWORD2("create_cylinder_cc_nb", "kz3", "create_zcylinder", "kzB"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_cylinder),
    HABITS(KIND_CONE_BY_CIRCLE_AND_A_NUMBER,                   KEYWORD2("create_cone_cc_nb", "kz4", "create_zcone", "kzC"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_cone),
    HABITS(KIND_SPHERE_BY_POINT_AND_A_NUMBER,                  KEYWORD2("create_sphere_pt_nb", "kz5", "create_zsphere", "kzD"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_sphere),
    HABITS(KIND_FACET_OF_POLYHEDRON,                           KEYWORD("create_facet_polyhedron", "k46"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_polyhedron_facet),
    HABITS(KIND_FACET_OF_NET,                                  KEYWORD("create_facet_net", "k47"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_net_facet),
    HABITS(KIND_ANGLEMARK_BY_THREE_POINTS,                     KEYWORD("create_anglemark_3pts", "k48"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_angle_mark),
    HABITS(KIND_ANGLEMARK_BUILT,                               NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS,       KEYWORD("create_circlesector_cc2pts", "k51"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_sector_by_two_points),
    HABITS(KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER, KEYWORD("create_circlesector_ccptnb", "k52"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_sector_by_point_and_number),
    HABITS(KIND_CIRCLESECTOR_BUILT,                            NO_KEYWORD, 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_GROUP,                                         KEYWORD("create_group", "k40"), 0, KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_NET_FREE,                                      KEYWORD("create_freenet", "k42"), HB(MOVES_ITSELF), KIND_FRAME_NONE, shift_free_net, store_number_nothing, build_nothing),
    HABITS(KIND_CONTAINER,                                     KEYWORD("create_container", "k41"), HB(MOVE_LOCKED_AT_CREATION) | HB(EDIT_LOCKED_AT_CREATION) | HB(CHOSEN_AS_MOVABLE) | HB(MOVES_ITSELF), KIND_FRAME_HANGING, shift_container, store_number_nothing, build_nothing),
    HABITS(KIND_CALCULATOR,                                    KEYWORD("create_calculator", "k53"), HB(SCREEN_ALIGNED) | HB(OWN_COMMAND) | HB(MOVES_ITSELF), KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_ACTION,                                        KEYWORD("create_action", "k54"), HB(OWN_COMMAND), KIND_FRAME_NONE, shift_nothing, store_number_nothing, build_nothing),
    HABITS(KIND_SLIDER,                                        KEYWORD("create_freeslider", "k56"), HB(SCREEN_ALIGNED) | HB(ALIGNS_GLUED_TEXT) | HB(OWN_COMMAND) | HB(MOVE_LOCKED_AT_CREATION) | HB(EDIT_LOCKED_AT_CREATION) | HB(CHOSEN_AS_MOVABLE) | HB(VALUE_BOX) | HB(MOVES_ITSELF), KIND_FRAME_HANGING, shift_slider, store_slider_number_value, build_nothing),
    HABITS(KIND_MCQ,                                           KEYWORD2("create_freemcq", "k57", "create_freeqcm", "k57b"), HB(SCREEN_ALIGNED) | HB(ALIGNS_GLUED_TEXT) | HB(OWN_COMMAND) | HB(MOVE_LOCKED_AT_CREATION) | HB(EDIT_LOCKED_AT_CREATION) | HB(CHOSEN_AS_MOVABLE) | HB(VALUE_BOX) | HB(MOVES_ITSELF), KIND_FRAME_HANGING, shift_mcq, store_number_nothing, build_nothing),
};

static constexpr int habits_in_kind_order() {
    // Same check as for the traits: one line per kind.
    int n = static_cast<int>(sizeof kKindHabits / sizeof kKindHabits[0]);
    if (n != OBJECT_KIND_COUNT) return 0;
    for (int i = 0; i < n; ++i)
        if (kKindHabits[i].kind != i + 1) return 0;
    return 1;
}
// A missing or misplaced habits line stops the build.
static_assert(habits_in_kind_order(), "one habits line per kind, in kind order");

// There is no range check; the caller's kind must lie in 1..OBJECT_KIND_COUNT.
static constexpr KindHabits kind_habits(int kind) { return kKindHabits[kind - 1].habits; }

// ---------------------------------------------------------------------------
// The graph slots: glued texts and macro definitions answer for every kind;
// smart-line extents for the kinds with line data and those widening it;
// owners by their family; refined keys by kind.

static int group_member_leaves(FigureObject *group, FigureObject *member) { return remove_group_member(member, group); }
static int container_member_leaves(FigureObject *container, FigureObject *member) {
    // Same swap for containers.
    return remove_container_member(member, container);
}
// Kinds that own no members answer 0 when a member leaves.
static int member_leaves_nothing(FigureObject *, FigureObject *) { return 0; }
// Incidence slot of every family without a by-construction test: it answers 0.
static int incidence_nothing(FigureObject *, FigureObject *) { return 0; }
// Finite test of families that have no values to check, such as loci, traces, media, facets and
// groups: they always pass.
static int holds_no_geometry(const FigureObject *) { return 1; }
// Kinds that keep no references in text answer 1 when references move, as if the update succeeded.
static int references_move_nothing(FigureObject *, int, int) { return 1; }
static constexpr ReferenceMoveFunction references_moved_slot(int kind) {
    // In kind order the range runs from KIND_TEXT_FREE to KIND_BUTTON_TEXT: the free text, the
    // text zone, the glued text and the text button. The macro instance text is added by name, and
    // the icon button, which comes after the range, is left out.
    return kind == KIND_MACRO_INSTANCE_TEXT || (kind >= KIND_TEXT_FREE && kind <= KIND_BUTTON_TEXT)
               ? move_text_object_references
               : references_move_nothing;
}
// What a kind's evaluator computed, told finite by the kind's family alone:
// one call per evaluation, on the drag's path.
static int has_finite_point_results(const FigureObject *object) {
    const Point2D *p = get_point_coords(const_cast<FigureObject *>(object));
    // A kind with no point passes. Otherwise both coordinates must be finite, so a NaN or infinite
    // x alone fails.
    return !p || (isfinite(p->x) && isfinite(p->y));
}
static int has_finite_number_results(const FigureObject *object) {
    const NumberValue *value = get_number_data(const_cast<FigureObject *>(object));
    // A kind with no number data passes, and so does a number not in NUMBER_DEFINED, whatever its
    // stored value. Only a defined number with a non-finite value fails.
    return !value || value->state != NUMBER_DEFINED || isfinite(value->value);
}
// A macro's output may be of any family.
static int has_finite_macro_results(const FigureObject *object) {
    // Each of the three tests passes when its kind of data is absent, so whichever output the
    // instance holds decides the result.
    return has_finite_point_results(object) && has_finite_number_results(object) && has_finite_geometry(object);
}
static constexpr ObjectTestFunction finite_results_slot(int family) {
    // The slot is chosen by the row's family. Text and slider rows, buttons included since their
    // rows say FAMILY_TEXT, share the number test. Families not named here, such as locus, trace,
    // media, facet and group, get holds_no_geometry.
    return family == FAMILY_POINT           ? has_finite_point_results
           : family == FAMILY_NUMBER || family == FAMILY_TEXT || family == FAMILY_SLIDER
               ? has_finite_number_results
           : family == FAMILY_LINE          ? has_finite_line_geometry
           : family == FAMILY_VECTOR        ? has_finite_vector_geometry
           : family == FAMILY_CIRCLE        ? has_finite_circle_geometry
           : family == FAMILY_POLYGON       ? has_finite_polygon_geometry
           : family == FAMILY_CONIC         ? has_finite_conic_geometry
           : family == FAMILY_ANGLE_MARK    ? has_finite_angle_mark_geometry
           : family == FAMILY_CIRCLE_SECTOR ? has_finite_sector_geometry
           : family == FAMILY_SOLID         ? has_finite_solid_geometry
           : family == FAMILY_MACRO         ? has_finite_macro_results
                                            : holds_no_geometry;
}
// Kinds that do not react to a member's change answer 0.
static int member_changed_nothing(FigureObject *) { return 0; }
static FigureObject *const *members_nothing(FigureObject *, int *out_count) {
    // The count is set to 0 only when a count pointer is given; the null answer means no members.
    if (out_count) *out_count = 0;
    return nullptr;
}

static const char *polygon_key_suffix(const FigureObject *, const ObjectKindParameters *parameters) {
    // This count is the one read_polygon_vertex_count stored in the key.
    int count = parameters->key.vertex_count;
    if (count == 3) return "_triangle";
    if (count == 4) return "_quadrangle";
    // Any count other than 3 or 4 gets no suffix.
    return nullptr;
}
static const char *regular_polygon_key_suffix(const FigureObject *, const ObjectKindParameters *parameters) {
    int count = parameters->key.vertex_count;
    int step = parameters->key.step;
    // Five points joined every second (step 2) or every third (step 3) give the same star, so both
    // steps are named "_pentagram".
    if (count == 5 && (step == 2 || step == 3)) return "_pentagram";
    // Any other star step (for example, 6 vertices with step 2) gets no suffix.
    if (step != 1) return nullptr;
    switch (count) {
    case 3: return "_triangle";
    // Four vertices at step 1 give "_square" here, while a polygon by four points gives
    // "_quadrangle".
    case 4: return "_square";
    case 5: return "_pentagon";
    case 6: return "_hexagon";
    case 8: return "_octagon";
    // Seven vertices and counts above 8, except the listed ones, get no suffix.
    default: return nullptr;
    }
}
static const char *symbolic_number_key_suffix(const FigureObject *object, const ObjectKindParameters *) {
    const char *name = static_cast<const SymbolicNumberData *>(get_object_payload(object))->name;
    // A symbolic number without a name gets no suffix.
    if (!name) return nullptr;
    if (strcmp(name, "timer") == 0) return "_timer";
    // Only these two names get a suffix; any other symbolic number keeps the plain key.
    if (strcmp(name, "object_user_change") == 0) return "_user_change";
    return nullptr;
}
static const char *polyhedron_key_suffix(const FigureObject *, const ObjectKindParameters *parameters) {
    // The five names are indexed by the type minus 3.
    static const char *const polyhedra[] = {"_regular_tetrahedron", "_cube", "_regular_octahedron",
                                            "_regular_dodecahedron", "_regular_icosahedron"};
    int type = parameters->key.polyhedron_type;
    // Types 3 to 7 are named; type 4, for example, gives "_cube", while 2 or 8 give nullptr.
    return type >= 3 && type <= 7 ? polyhedra[type - 3] : nullptr;
}
static const char *key_suffix_nothing(const FigureObject *, const ObjectKindParameters *) { return nullptr; }

static constexpr KeySuffixFunction key_suffix_slot(int kind) {
    // Only these four kinds refine their key. Every other kind, including the built polygon, gets
    // key_suffix_nothing.
    return kind == KIND_POLYGON_BY_N_POINTS                    ? polygon_key_suffix
           : kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT  ? regular_polygon_key_suffix
           : kind == KIND_NUMBER_FREE_SYMBOLIC                 ? symbolic_number_key_suffix
           : kind == KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS     ? polyhedron_key_suffix
                                                               : key_suffix_nothing;
}

// Whether the kind parameter an object carries agrees with a key: the field
// that tells apart two objects of the kind built on the same parents.
static int output_index_matches(const ObjectKindParameters *object, const EquivalenceKey *key) {
    // Every macro instance kind is told apart by the output of the macro it stands for.
    return object->key.output_index == key->output_index;
}
static int line_vertex_matches(const ObjectKindParameters *object, const EquivalenceKey *key) {
    // Two endpoints of one line match only with the same end index.
    return object->key.line_vertex_index == key->line_vertex_index;
}
static int polygon_vertex_matches(const ObjectKindParameters *object, const EquivalenceKey *key) {
    // Compares polygon vertex indices, as written by read_polygon_vertex_parameters.
    return object->key.polygon_vertex_index == key->polygon_vertex_index;
}
static int circle_vertex_matches(const ObjectKindParameters *object, const EquivalenceKey *key) {
    // Compares circle vertex indices.
    return object->key.circle_vertex_index == key->circle_vertex_index;
}
static int sector_vertex_matches(const ObjectKindParameters *object, const EquivalenceKey *key) {
    // Compares sector vertex indices.
    return object->key.sector_vertex_index == key->sector_vertex_index;
}
static int edge_index_matches(const ObjectKindParameters *object, const EquivalenceKey *key) {
    // Compares polygon edge indices.
    return object->key.edge_index == key->edge_index;
}
static int regular_polygon_matches(const ObjectKindParameters *object, const EquivalenceKey *key) {
    // Both values must agree: a hexagon at step 1 and at step 2 on the same parents do not match.
    return object->key.vertex_count == key->vertex_count && object->key.step == key->step;
}
// Calculator and condition results are told apart by their expression or
// operator, expression results by the variables their numbers stand for:
// the same numbers bound to the variables of an edited text are another
// number.
static int built_number_matches(const ObjectKindParameters *object, const EquivalenceKey *key) {
    // Any other build code leaves built numbers on the same parents as the same number, whatever
    // the texts.
    if (object->build_code != BUILD_NUMBER_BUILT_CALCULATOR_RESULT &&
        object->build_code != BUILD_NUMBER_BUILT_CONDITION_RESULT &&
        object->build_code != BUILD_NUMBER_BUILT_EXPRESSION_RESULT)
        return 1;
    const char *a = object->key.text;
    const char *b = key->text;
    // The empty-equals-null rule holds only for expression results; a calculator result with ""
    // against one with null does not match.
    if (object->build_code == BUILD_NUMBER_BUILT_EXPRESSION_RESULT) {
        // No names and an empty list are the same.
        if (a && !*a) a = nullptr;
        // After this, "" and null both read as no names.
        if (b && !*b) b = nullptr;
    }
    // When at least one side is null, the two match only if both are null.
    if (!a || !b) return !a && !b;
    // Otherwise the texts must be equal character for character.
    return strcmp(a, b) == 0;
}
static int polyhedron_type_matches(const ObjectKindParameters *object, const EquivalenceKey *key) {
    // Different regular solids on the same two points, for example a cube and an octahedron, are
    // different objects.
    return object->key.polyhedron_type == key->polyhedron_type;
}
static int facet_index_matches(const ObjectKindParameters *object, const EquivalenceKey *key) {
    // Both facet kinds compare the facet index.
    return object->key.facet_index == key->facet_index;
}
// Kinds with no refining parameter: any key matches, and the parents alone decide.
static int any_key_matches(const ObjectKindParameters *, const EquivalenceKey *) { return 1; }

// Concentric circles drawn with radii of their own, or lines and rays drawn
// through one point in directions of their own, share their one parent: only
// that value tells them apart.
static int same_circle_radius(FigureObject *a, FigureObject *b) {
    const CircleData *x = get_circle_data(a), *y = get_circle_data(b);
    // Both objects must have circle data. The radii are compared exactly, so 2.0 and 2.0000001
    // count as different circles.
    return x && y && x->radius == y->radius;
}
static int same_line_direction(FigureObject *a, FigureObject *b) {
    Point2D x, y;
    // Both directions must be read. The components are compared exactly, so (1, 0) and (2, 0)
    // count as different, although they point the same way.
    return read_line_direction(a, &x) && read_line_direction(b, &y) && x.x == y.x && x.y == y.y;
}
// Kinds without such a value match on their parents alone.
static int no_own_values(FigureObject *, FigureObject *) { return 1; }
static constexpr SameObjectsFunction own_values_slot(int kind) {
    // Only the three kinds built from one parent plus a value of their own get a value test.
    return kind == KIND_CIRCLE_BY_CENTER_AND_RADIUS ? same_circle_radius
           : kind == KIND_LINE_BY_POINT_AND_DIRECTION || kind == KIND_LINE_RAY_BY_POINT_AND_DIRECTION
               ? same_line_direction
               : no_own_values;
}

static constexpr KeyMatchFunction key_match_slot(int kind) {
    // The family bit is tested first, so every macro instance kind, the facet instance included,
    // matches by output index rather than by its family's key.
    if (kind_traits(kind).families & FAMILY_BIT_MACRO_INSTANCE) return output_index_matches;
    switch (kind) {
    // Each indexed vertex or edge kind compares the index it read into the key.
    case KIND_POINT_VERTEX_OF_LINE: return line_vertex_matches;
    case KIND_POINT_VERTEX_OF_POLYGON: return polygon_vertex_matches;
    case KIND_POINT_VERTEX_OF_CIRCLE: return circle_vertex_matches;
    case KIND_POINT_VERTEX_OF_CIRCLE_SECTOR: return sector_vertex_matches;
    case KIND_LINE_EDGE_OF_POLYGON: return edge_index_matches;
    case KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT: return regular_polygon_matches;
    // Only built numbers go through the text comparison.
    case KIND_NUMBER_BUILT: return built_number_matches;
    case KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS: return polyhedron_type_matches;
    // Both facet kinds share the facet index test.
    case KIND_FACET_OF_POLYHEDRON:
    case KIND_FACET_OF_NET: return facet_index_matches;
    // Every other kind accepts any key.
    default: return any_key_matches;
    }
}

// The kinds whose parents are told apart by their place whatever the build
// code: a ray's start, a circle's centre, a polygon's vertex order, the
// inputs a macro instance hands to its macro in turn ...
static constexpr int parents_in_order_slot(int kind) {
    // Macro instances always count their parents in order, before the switch is reached.
    if (kind_traits(kind).families & FAMILY_BIT_MACRO_INSTANCE) return 1;
    switch (kind) {
    // Rays and vectors: start and end cannot be swapped.
    case KIND_LINE_RAY_BY_TWO_POINTS:
    case KIND_LINE_VECTOR_BY_TWO_POINTS:
    // Circles: the centre, or the order of points on the arc, matters.
    case KIND_CIRCLE_BY_CENTER_AND_POINT:
    case KIND_CIRCLE_BY_THREE_POINTS:
    case KIND_CIRCLE_ARC_BY_THREE_POINTS:
    // Polygons: the vertex order gives the outline.
    case KIND_POLYGON_BY_N_POINTS:
    case KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT:
    // A locus keeps its parents in place.
    case KIND_LOCUS:
    // The conic kinds keep their points in order, foci first where they have them.
    case KIND_CONIC_BY_FIVE_POINTS:
    case KIND_CONIC_ELLIPSIS_FFP:
    case KIND_CONIC_HYPERBOLA_FFP:
    case KIND_CONIC_PARABOLA_FP:
    case KIND_MACRO_INSTANCE_POINT:
    // The regular polyhedron's two points, the angle mark's three points and the sector's circle
    // and points keep their place.
    case KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS:
    case KIND_ANGLEMARK_BY_THREE_POINTS:
    case KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS:
    // The action object's parents are also ordered.
    case KIND_ACTION:
        return 1;
    default:
        // Every other kind treats its parents as a set when keys are compared.
        return 0;
    }
}

static constexpr KindGraphSlots graph_slots(int kind, int family) {
    // The slots come from two inputs. The kind decides the smart-line extent, key suffix, key
    // match, own values, parent order and reference moves. The row's family decides member
    // handling, incidence and the finite test, so macro instance rows (FAMILY_MACRO) get
    // incidence_nothing even when they stand for a point or a line.
    return {kind_in_bits(kSmartExtentKinds, kind) ? invalidate_smart_line_extent : extent_nothing,
            has_glued_text_offset,
            family == FAMILY_GROUP        ? group_member_leaves
            : family == FAMILY_CONTAINER  ? container_member_leaves
            : family == FAMILY_CALCULATOR ? unbind_calculator_variable
                                          : member_leaves_nothing,
            family == FAMILY_CALCULATOR ? refresh_bound_calculator : member_changed_nothing,
            family == FAMILY_GROUP ? get_group_members : members_nothing,
            get_macro_initial_object,
            get_macro_final_object,
            compare_macros,
            key_suffix_slot(kind),
            key_match_slot(kind),
            own_values_slot(kind),
            parents_in_order_slot(kind),
            family == FAMILY_POINT ? point_lies_on_by_construction : incidence_nothing,
            family == FAMILY_LINE      ? line_passes_through_by_construction
            : family == FAMILY_VECTOR  ? vector_passes_through_by_construction
            : family == FAMILY_LOCUS   ? locus_passes_through_by_construction
            : family == FAMILY_CIRCLE  ? circle_passes_through_by_construction
            : family == FAMILY_POLYGON ? polygon_passes_through_by_construction
            : family == FAMILY_CONIC   ? conic_passes_through_by_construction
                                       : incidence_nothing,
            finite_results_slot(family),
            references_moved_slot(kind)};
}

// ---------------------------------------------------------------------------
// The rows.

#define SIZE_OF(type) static_cast<int>(sizeof(type))

// Every slot named: kind, key, family, payload size, evaluate, parameters,
// position, copy, release, then the five drawing slots (clip, rectangle,
// part, ray, distance), usually one of the *_SLOTS lists below.
#define KIND_ROW(k, key, family, size, evaluate, parameters, coords, copy, release, ...) \
    {k, key, family, size, evaluate, parameters, coords, copy, release, __VA_ARGS__, kind_traits(k), get_number_data, kind_habits(k), \
     default_look_of(k), creation_offset_of(k), graph_slots(k, family)}

// Loci have no part pick and no ray pick; their distance goes through the reordering wrapper.
#define LOCUS_SLOTS clip_locus_object, meets_rect_through_clip, pick_nothing, ray_pick_nothing, distance_to_locus
// Traces are clipped through their stamps; they have no part, ray or distance.
#define STAMP_SLOTS clip_trace_object, meets_rect_through_clip, pick_nothing, ray_pick_nothing, distance_nothing
// Used by numbers, macros, expressions, actions and the number macro instance: every slot answers
// 0.
#define SHAPELESS_SLOTS clip_nothing, meets_nothing, pick_nothing, ray_pick_nothing, distance_nothing
// Points have a rectangle test of their own but no part pick.
#define POINT_SLOTS clip_point_to_rect, test_point_meets_rect, pick_nothing, ray_pick_nothing, compute_point_distance
// Lines can pick a part but are tested against rectangles through the shared slot.
#define LINE_SLOTS clip_line_object, meets_rect_through_clip, pick_line_part, ray_pick_nothing, compute_line_distance
// Circles have their own rectangle test and part pick.
#define CIRCLE_SLOTS clip_circle_object, test_circle_meets_rect, pick_circle_object, ray_pick_nothing, compute_circle_distance
// Polygons also have a rectangle test, although their clip can test on its own when given a null
// shape.
#define POLYGON_SLOTS clip_polygon_object, test_polygon_meets_rect, pick_polygon_part, ray_pick_nothing, distance_to_polygon
// Vectors are picked through their carrier line.
#define VECTOR_SLOTS clip_vector_to_rect, meets_rect_through_clip, pick_line_part, ray_pick_nothing, compute_vector_distance
// Angle marks can be drawn and tested, but not picked or measured.
#define ANGLE_MARK_SLOTS clip_anglemark_to_rect, test_anglemark_meets_rect, pick_nothing, ray_pick_nothing, distance_nothing
// Conics have a rectangle test and a distance, but no part pick.
#define CONIC_OBJECT_SLOTS clip_conic_to_rect, test_conic_meets_rect, pick_nothing, ray_pick_nothing, compute_conic_distance
// Sectors fill all four 2D slots.
#define SECTOR_SLOTS clip_circlesector_to_rect, test_circlesector_meets_rect, pick_circlesector_part, ray_pick_nothing, compute_circlesector_distance
// Nets are reached only by the 3D ray: they have no rectangle test, part pick or distance.
#define NET_SLOTS clip_net_object, meets_nothing, pick_nothing, ray_pick_net_object, distance_nothing
// Models are picked by the ray through the adapter above.
#define MODEL3_SLOTS clip_model3_to_rect, meets_rect_through_clip, pick_nothing, ray_pick_model3_pick_box, distance_nothing
// Sliders use the shared rectangle slot rather than a box test of their own.
#define SLIDER_SLOTS clip_slider_object, meets_rect_through_clip, pick_slider_object, ray_pick_nothing, slider_distance
// Buttons use their own box-visibility rectangle test.
#define BUTTON_SLOTS clip_button_object, button_meets_rect, pick_button_object, ray_pick_nothing, button_distance
// Media use the shared rectangle slot.
#define MEDIA_SLOTS clip_media_object, meets_rect_through_clip, pick_media_object, ray_pick_nothing, media_distance
// Texts use their own box-visibility rectangle test.
#define TEXT_SLOTS clip_text_object, text_meets_rect, pick_text_object, ray_pick_nothing, text_distance
// Containers take their clip and part pick straight from their module.
#define CONTAINER_SLOTS clip_container_to_rect, meets_rect_through_clip, pick_container_part, ray_pick_nothing, container_distance
// The calculator uses the shared rectangle slot.
#define CALCULATOR_SLOTS clip_calculator_object, meets_rect_through_clip, pick_calculator_object, ray_pick_nothing, calculator_distance
// Questions take their clip and part pick straight from their module.
#define MCQ_SLOTS clip_mcq_to_rect, meets_rect_through_clip, pick_mcq_part, ray_pick_nothing, mcq_distance

// Points alone expose a position through get_point_coords; their payloads are copied whole and own
// nothing.
#define POINT_ROW(k, key, type, evaluate, parameters) \
    KIND_ROW(k, key, FAMILY_POINT, SIZE_OF(type), evaluate, parameters, get_point_coords, copy_plain_payload, release_nothing, POINT_SLOTS)
// Line payloads own nothing: plain copy and no release.
#define LINE_ROW(k, key, type, evaluate, parameters) \
    KIND_ROW(k, key, FAMILY_LINE, SIZE_OF(type), evaluate, parameters, point_coords_nothing, copy_plain_payload, release_nothing, LINE_SLOTS)
// Circle and arc payloads own nothing.
#define CIRCLE_ROW(k, key, type, evaluate, parameters) \
    KIND_ROW(k, key, FAMILY_CIRCLE, SIZE_OF(type), evaluate, parameters, point_coords_nothing, copy_plain_payload, release_nothing, CIRCLE_SLOTS)
// Polygons own arrays, so they use the deep copy and the release above.
#define POLYGON_ROW(k, key, type, evaluate, parameters) \
    KIND_ROW(k, key, FAMILY_POLYGON, SIZE_OF(type), evaluate, parameters, point_coords_nothing, copy_polygon_object, release_polygon_object, POLYGON_SLOTS)
// Vector payloads own nothing.
#define VECTOR_ROW(k, key, type, evaluate, parameters) \
    KIND_ROW(k, key, FAMILY_VECTOR, SIZE_OF(type), evaluate, parameters, point_coords_nothing, copy_plain_payload, release_nothing, VECTOR_SLOTS)
// Angle mark payloads own nothing.
#define ANGLE_MARK_ROW(k, key, type, evaluate, parameters) \
    KIND_ROW(k, key, FAMILY_ANGLE_MARK, SIZE_OF(type), evaluate, parameters, point_coords_nothing, copy_plain_payload, release_nothing, ANGLE_MARK_SLOTS)
// Conics copy and free through the conic module.
#define CONIC_ROW(k, key, type, evaluate, parameters) \
    KIND_ROW(k, key, FAMILY_CONIC, SIZE_OF(type), evaluate, parameters, point_coords_nothing, copy_conic_payload, free_conic_data, CONIC_OBJECT_SLOTS)
// Sector payloads own nothing.
#define SECTOR_ROW(k, key, type, evaluate, parameters) \
    KIND_ROW(k, key, FAMILY_CIRCLE_SECTOR, SIZE_OF(type), evaluate, parameters, point_coords_nothing, copy_plain_payload, release_nothing, SECTOR_SLOTS)
// Solids are picked by the 3D ray only: no rectangle test, part pick or distance.
#define SOLID_ROW(k, key, type, evaluate, parameters, copy, release, clip, ray) \
    KIND_ROW(k, key, FAMILY_SOLID, SIZE_OF(type), evaluate, parameters, point_coords_nothing, copy, release, clip, meets_nothing, pick_nothing, ray, distance_nothing)
// Facets share one payload type and one kind reader; only the key and the evaluator vary.
#define FACET_ROW(k, key, evaluate) \
    KIND_ROW(k, key, FAMILY_FACET, SIZE_OF(FacetObjectData), evaluate, read_facet_kind_parameters, point_coords_nothing, copy_facet_object, free_facet_data, clip_facet_to_rect, meets_nothing, pick_nothing, ray_pick_facet_object, distance_nothing)
// Media copy and free through the media module.
#define MEDIA_ROW(k, key, type, evaluate, parameters) \
    KIND_ROW(k, key, FAMILY_MEDIA, SIZE_OF(type), evaluate, parameters, point_coords_nothing, copy_media_payload, free_media_data, MEDIA_SLOTS)
// Models take no kind parameter.
#define MODEL3_ROW(k, key, type, evaluate) \
    KIND_ROW(k, key, FAMILY_MODEL3, SIZE_OF(type), evaluate, read_no_parameters, point_coords_nothing, copy_model3_payload, free_model3_data, MODEL3_SLOTS)
// Kinds with a payload of their own and no point position.
#define PAYLOAD_ROW(k, key, family, type, evaluate, parameters, copy, release, slots) \
    KIND_ROW(k, key, family, SIZE_OF(type), evaluate, parameters, point_coords_nothing, copy, release, slots)
// Macro instances: the output index, then the payload of the family they
// stand for, drawn and picked by that family's functions.
#define INSTANCE_ROW(k, key, type, coords, release, ...) \
    KIND_ROW(k, key, FAMILY_MACRO, SIZE_OF(type), evaluate_macro_instance, read_macro_instance_parameters, coords, copy_macro_instance_payload, release, __VA_ARGS__)

// get_table_kind_row reads kKindRows[kind - 1], so each row must sit at its kind's place, while
// the traits and habits inside it are fetched by kind through kind_traits(k) and kind_habits(k).
// The macro instance net and model rows use KIND_ROW directly and copy through copy_net_payload
// and copy_model3_payload, where INSTANCE_ROW would name copy_macro_instance_payload. The free
// net's payload is a single NetGraph pointer.
const KindRow kKindRows[OBJECT_KIND_COUNT] = {
    // Points.
    POINT_ROW(KIND_POINT_FREE, "relation_point_free", FreePointData, evaluate_free_object, read_no_parameters),
    POINT_ROW(KIND_POINT_ON, "relation_point_on", PointOnData, evaluate_point_on, read_no_parameters),
    POINT_ROW(KIND_POINT_IN, "relation_point_in", PointInData, evaluate_point_in, read_no_parameters),
    POINT_ROW(KIND_POINT_INTERS, "relation_point_inters", IntersectionPointData, evaluate_point_inters, read_intersection_parameters),
    POINT_ROW(KIND_POINT_VERTEX_OF_LINE, "relation_point_vertex_of_line", VertexPointData, evaluate_point_vertex_of_line, read_line_vertex_parameters),
    POINT_ROW(KIND_POINT_VERTEX_OF_POLYGON, "relation_point_vertex_of_polygon", VertexPointData, evaluate_point_vertex_of_polygon, read_polygon_vertex_parameters),
    POINT_ROW(KIND_POINT_VERTEX_OF_CIRCLE, "relation_point_vertex_of_circle", VertexPointData, evaluate_point_vertex_of_circle, read_circle_vertex_parameters),
    POINT_ROW(KIND_POINT_VERTEX_OF_CIRCLE_SECTOR, "relation_point_vertex_of_circle_sector", VertexPointData, evaluate_point_vertex_of_circle_sector, read_sector_vertex_parameters),
    POINT_ROW(KIND_POINT_BUILT, "relation_point_built", BuiltPointData, evaluate_point_built, read_built_point_parameters),
    // Lines, rays and segments.
    LINE_ROW(KIND_LINE_BY_POINT_AND_DIRECTION, "relation_line_by_point_and_direction", LineDirectionData, evaluate_line_by_point_and_direction, read_no_parameters),
    LINE_ROW(KIND_LINE_BY_TWO_POINTS, "relation_line_by_two_points", LineData, evaluate_line_by_two_points, read_no_parameters),
    LINE_ROW(KIND_LINE_RAY_BY_POINT_AND_DIRECTION, "relation_line_ray_by_point_and_direction", LineDirectionData, evaluate_line_by_point_and_direction, read_no_parameters),
    LINE_ROW(KIND_LINE_RAY_BY_TWO_POINTS, "relation_line_ray_by_two_points", LineData, evaluate_line_by_two_points, read_no_parameters),
    LINE_ROW(KIND_LINE_SEGMENT_BY_TWO_POINTS, "relation_line_segment_by_two_points", LineData, evaluate_line_by_two_points, read_no_parameters),
    LINE_ROW(KIND_LINE_EDGE_OF_POLYGON, "relation_line_edge_of_polygon", PolygonEdgeData, evaluate_line_edge_of_polygon, read_edge_parameters),
    LINE_ROW(KIND_LINE_BUILT, "relation_line_built", BuiltLineData, evaluate_line_built, read_built_line_parameters),
    // Vectors.
    VECTOR_ROW(KIND_LINE_VECTOR_BY_TWO_POINTS, "relation_line_vector_by_two_points", VectorData, evaluate_line_vector_by_two_points, read_no_parameters),
    VECTOR_ROW(KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, "relation_line_vector_by_point_and_two_vectors", VectorData, evaluate_line_vector_by_point_and_two_vectors, read_no_parameters),
    VECTOR_ROW(KIND_LINE_VECTOR_BUILT, "relation_line_vector_built", BuiltVectorData, evaluate_line_vector_built, read_built_vector_parameters),
    // Circles and arcs.
    CIRCLE_ROW(KIND_CIRCLE_BY_CENTER_AND_RADIUS, "relation_circle_by_center_and_radius", CircleData, evaluate_circle_by_center_and_radius, read_no_parameters),
    CIRCLE_ROW(KIND_CIRCLE_BY_CENTER_AND_POINT, "relation_circle_by_center_and_point", CircleData, evaluate_circle_by_center_and_point, read_no_parameters),
    CIRCLE_ROW(KIND_CIRCLE_BY_THREE_POINTS, "relation_circle_by_three_points", CircleData, evaluate_circle_by_three_points, read_no_parameters),
    CIRCLE_ROW(KIND_CIRCLE_ARC_BY_THREE_POINTS, "relation_circle_arc_by_three_points", ArcData, evaluate_circle_arc_by_three_points, read_no_parameters),
    CIRCLE_ROW(KIND_CIRCLE_BUILT, "relation_circle_built", BuiltCircleData, evaluate_circle_built, read_built_circle_parameters),
    CIRCLE_ROW(KIND_CIRCLE_ARC_BUILT, "relation_circle_arc_built", BuiltArcData, evaluate_circle_arc_built, read_built_arc_parameters),
    // Polygons.
    POLYGON_ROW(KIND_POLYGON_BY_N_POINTS, "relation_polygon_by_n_points", PolygonData, evaluate_polygon_by_n_points, read_polygon_vertex_count),
    POLYGON_ROW(KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT, "relation_polygon_regular_by_center_and_point", RegularPolygonData, evaluate_polygon_regular_by_center_and_point, read_regular_polygon_parameters),
    POLYGON_ROW(KIND_POLYGON_BUILT, "relation_polygon_built", BuiltPolygonData, evaluate_polygon_built, read_built_polygon_parameters),
    // Numbers.
    KIND_ROW(KIND_NUMBER_FREE, "relation_number_free", FAMILY_NUMBER, SIZE_OF(FreeNumberData), evaluate_free_number, read_no_parameters, point_coords_nothing, copy_nothing, free_number_data, SHAPELESS_SLOTS),
    KIND_ROW(KIND_NUMBER_FREE_SYMBOLIC, "relation_number_free_symbolic", FAMILY_NUMBER, SIZE_OF(SymbolicNumberData), evaluate_free_number, read_no_parameters, point_coords_nothing, copy_nothing, free_number_data, SHAPELESS_SLOTS),
    KIND_ROW(KIND_NUMBER_BUILT, "relation_number_built", FAMILY_NUMBER, SIZE_OF(BuiltNumberData), evaluate_number_built, read_built_number_parameters, point_coords_nothing, copy_nothing, free_number_data, SHAPELESS_SLOTS),
    // Loci.
    KIND_ROW(KIND_LOCUS, "relation_locus", FAMILY_LOCUS, SIZE_OF(LocusPayload), evaluate_locus, read_no_parameters, point_coords_nothing, copy_locus_object, release_locus_object, LOCUS_SLOTS),
    KIND_ROW(KIND_LOCUS_BUILT, "relation_locus_built", FAMILY_LOCUS, SIZE_OF(BuiltLocusData), evaluate_locus_built, read_built_locus_parameters, point_coords_nothing, copy_locus_object, release_locus_object, LOCUS_SLOTS),
    // Conics.
    CONIC_ROW(KIND_CONIC_BY_FIVE_POINTS, "relation_conic_by_five_points", ConicPayload, evaluate_conic_by_points, read_no_parameters),
    CONIC_ROW(KIND_CONIC_ELLIPSIS_FFP, "relation_conic_ellipsis_ffp", ConicPayload, evaluate_conic_by_points, read_no_parameters),
    CONIC_ROW(KIND_CONIC_HYPERBOLA_FFP, "relation_conic_hyperbola_ffp", ConicPayload, evaluate_conic_by_points, read_no_parameters),
    CONIC_ROW(KIND_CONIC_PARABOLA_FP, "relation_conic_parabola_fp", ConicPayload, evaluate_conic_by_points, read_no_parameters),
    CONIC_ROW(KIND_CONIC_BUILT, "relation_conic_built", BuiltConicPayload, evaluate_conic_built, read_built_conic_parameters),
    // Macros and their instances (drawn as the family they stand for).
    KIND_ROW(KIND_MACRO, "relation_macro", FAMILY_MACRO, SIZE_OF(MacroData), evaluate_macro_object, read_no_parameters, point_coords_nothing, copy_macro_payload, free_macro_data, SHAPELESS_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_POINT, "relation_macro_instance_point", MacroInstancePointData, get_point_coords, release_nothing, POINT_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_LINE, "relation_macro_instance_line", MacroInstanceLineData, point_coords_nothing, release_nothing, LINE_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_VECTOR, "relation_macro_instance_vector", MacroInstanceVectorData, point_coords_nothing, release_nothing, VECTOR_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_CIRCLE, "relation_macro_instance_circle", MacroInstanceCircleData, point_coords_nothing, release_nothing, CIRCLE_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_CIRCLE_ARC, "relation_macro_instance_circle_arc", MacroInstanceArcData, point_coords_nothing, release_nothing, CIRCLE_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_NUMBER, "relation_macro_instance_number", MacroInstanceNumberData, point_coords_nothing, release_nothing, SHAPELESS_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_POLYGON, "relation_macro_instance_polygon", MacroInstancePolygonData, point_coords_nothing, release_polygon_object, POLYGON_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_LOCUS, "relation_macro_instance_locus", MacroInstanceLocusData, point_coords_nothing, release_locus_object, LOCUS_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_CONIC, "relation_macro_instance_conic", MacroInstanceConicPayload, point_coords_nothing, free_conic_data, CONIC_OBJECT_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_TEXT, "relation_macro_instance_text", MacroInstanceTextData, point_coords_nothing, free_text_data, TEXT_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_MEDIA, "relation_macro_instance_media", MacroInstanceMediaData, point_coords_nothing, free_media_data, MEDIA_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_TRACE, "relation_macro_instance_trace", MacroInstanceTraceData, point_coords_nothing, free_trace_data, STAMP_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_PRISM, "relation_macro_instance_prism", PrismInstanceData, point_coords_nothing, free_prism_data, clip_prism_object, meets_nothing, pick_nothing, ray_pick_prism_object, distance_nothing),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_PYRAMID, "relation_macro_instance_pyramid", PyramidInstanceData, point_coords_nothing, free_pyramid_data, clip_pyramid_object, meets_nothing, pick_nothing, ray_pick_pyramid_object, distance_nothing),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_POLYHEDRON, "relation_macro_instance_polyhedron", PolyhedronInstanceData, point_coords_nothing, free_polyhedron_data, clip_polyhedron_to_rect, meets_nothing, pick_nothing, ray_pick_polyhedron_object, distance_nothing),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_CYLINDER, "relation_macro_instance_cylinder", CylinderInstanceData, point_coords_nothing, release_nothing, clip_cylinder_object, meets_nothing, pick_nothing, ray_pick_cylinder_object, distance_nothing),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_CONE, "relation_macro_instance_cone", ConeInstanceData, point_coords_nothing, release_nothing, clip_cone_object, meets_nothing, pick_nothing, ray_pick_cone_object, distance_nothing),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_SPHERE, "relation_macro_instance_sphere", SphereInstanceData, point_coords_nothing, release_nothing, clip_sphere_object, meets_nothing, pick_nothing, ray_pick_sphere_object, distance_nothing),
    KIND_ROW(KIND_MACRO_INSTANCE_NET, "relation_macro_instance_net", FAMILY_MACRO, SIZE_OF(NetInstanceData), evaluate_macro_instance, read_macro_instance_parameters, point_coords_nothing, copy_net_payload, free_net_data, NET_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_FACET, "relation_macro_instance_facet", FacetObjectData, point_coords_nothing, free_facet_data, clip_facet_to_rect, meets_nothing, pick_nothing, ray_pick_facet_object, distance_nothing),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_ANGLE_MARK, "relation_macro_instance_angle_mark", MacroInstanceAngleMarkData, point_coords_nothing, release_nothing, ANGLE_MARK_SLOTS),
    INSTANCE_ROW(KIND_MACRO_INSTANCE_CIRCLE_SECTOR, "relation_macro_instance_circle_sector", MacroInstanceCircleSectorData, point_coords_nothing, release_nothing, SECTOR_SLOTS),
    KIND_ROW(KIND_MACRO_INSTANCE_MODEL3, "relation_macro_instance_model3", FAMILY_MACRO, SIZE_OF(Model3InstanceData), evaluate_macro_instance, read_macro_instance_parameters, point_coords_nothing, copy_model3_payload, free_model3_data, MODEL3_SLOTS),
    // Expressions.
    PAYLOAD_ROW(KIND_EXPRESSION, "relation_expression", FAMILY_EXPRESSION, ExpressionData, evaluate_expression, read_no_parameters, copy_expression_payload, free_expression_data, SHAPELESS_SLOTS),
    // Texts and buttons.
    PAYLOAD_ROW(KIND_TEXT_FREE, "relation_text_free", FAMILY_TEXT, TextData, evaluate_free_object, read_no_parameters, copy_text_payload, free_text_data, TEXT_SLOTS),
    PAYLOAD_ROW(KIND_TEXT_FREE_TEXT_ZONE, "relation_text_free_text_zone", FAMILY_TEXT, TextZoneData, evaluate_text_free_text_zone, read_no_parameters, copy_text_payload, free_text_data, TEXT_SLOTS),
    PAYLOAD_ROW(KIND_TEXT_GLUE, "relation_text_glue", FAMILY_TEXT, GluedTextData, evaluate_text_glue, read_no_parameters, copy_text_payload, free_text_data, TEXT_SLOTS),
    PAYLOAD_ROW(KIND_BUTTON_TEXT, "relation_button_text", FAMILY_TEXT, ButtonData, evaluate_button_text, read_no_parameters, copy_button_payload, free_button_data, BUTTON_SLOTS),
    PAYLOAD_ROW(KIND_BUTTON_ICON, "relation_button_icon", FAMILY_TEXT, ButtonData, evaluate_free_object, read_no_parameters, copy_button_payload, free_button_data, BUTTON_SLOTS),
    // Images.
    MEDIA_ROW(KIND_MEDIA_FREE, "relation_media_free", FreeMediaData, evaluate_media_free, read_no_parameters),
    MEDIA_ROW(KIND_MEDIA_ATTACHED, "relation_media_attached", MediaData, evaluate_media_attached, read_no_parameters),
    MEDIA_ROW(KIND_MEDIA_BUILT, "relation_media_built", BuiltMediaData, evaluate_media_built, read_built_media_parameters),
    // 3D models.
    MODEL3_ROW(KIND_MODEL3_FREE, "relation_model3_free", FreeModel3Data, evaluate_model3_free),
    MODEL3_ROW(KIND_MODEL3_ATTACHED, "relation_model3_attached", Model3Data, evaluate_model3_attached),
    // Traces.
    KIND_ROW(KIND_TRACE, "relation_trace", FAMILY_TRACE, SIZE_OF(TraceData), evaluate_trace, read_no_parameters, point_coords_nothing, copy_trace_object, free_trace_data, STAMP_SLOTS),
    KIND_ROW(KIND_TRACE_BUILT, "relation_trace_built", FAMILY_TRACE, SIZE_OF(BuiltTraceData), evaluate_trace_built, read_built_trace_parameters, point_coords_nothing, copy_trace_object, free_trace_data, STAMP_SLOTS),
    // Solids.
    SOLID_ROW(KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, "relation_polyhedron_prism_by_polygon_and_a_number", PrismData, evaluate_polyhedron_prism_by_polygon_and_a_number, read_no_parameters, copy_prism_object, free_prism_data, clip_prism_object, ray_pick_prism_object),
    SOLID_ROW(KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER, "relation_polyhedron_pyramid_by_polygon_and_a_number", PyramidData, evaluate_polyhedron_pyramid_by_polygon_and_a_number, read_no_parameters, copy_pyramid_object, free_pyramid_data, clip_pyramid_object, ray_pick_pyramid_object),
    SOLID_ROW(KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS, "relation_polyhedron_regular_by_two_points", PolyhedronData, evaluate_polyhedron_regular_by_two_points, read_polyhedron_kind_parameters, copy_polyhedron_object, free_polyhedron_data, clip_polyhedron_to_rect, ray_pick_polyhedron_object),
    SOLID_ROW(KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER, "relation_cylinder_by_circle_and_a_number", CylinderData, evaluate_cylinder_by_circle_and_a_number, read_no_parameters, copy_plain_payload, release_nothing, clip_cylinder_object, ray_pick_cylinder_object),
    SOLID_ROW(KIND_CONE_BY_CIRCLE_AND_A_NUMBER, "relation_cone_by_circle_and_a_number", ConeData, evaluate_cone_by_circle_and_a_number, read_no_parameters, copy_plain_payload, release_nothing, clip_cone_object, ray_pick_cone_object),
    SOLID_ROW(KIND_SPHERE_BY_POINT_AND_A_NUMBER, "relation_sphere_by_point_and_a_number", SphereData, evaluate_sphere_by_point_and_a_number, read_no_parameters, copy_plain_payload, release_nothing, clip_sphere_object, ray_pick_sphere_object),
    // Facets.
    FACET_ROW(KIND_FACET_OF_POLYHEDRON, "relation_facet_of_polyhedron", evaluate_facet_of_polyhedron),
    FACET_ROW(KIND_FACET_OF_NET, "relation_facet_of_net", evaluate_facet_of_net),
    // Angle marks.
    ANGLE_MARK_ROW(KIND_ANGLEMARK_BY_THREE_POINTS, "relation_anglemark_by_three_points", AngleMarkData, evaluate_anglemark_by_three_points, read_no_parameters),
    ANGLE_MARK_ROW(KIND_ANGLEMARK_BUILT, "relation_anglemark_built", BuiltAngleMarkData, evaluate_anglemark_built, read_built_anglemark_parameters),
    // Circle sectors.
    SECTOR_ROW(KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS, "relation_circlesector_by_a_circle_and_two_points", CircleSectorData, evaluate_circlesector_by_a_circle_and_two_points, read_no_parameters),
    SECTOR_ROW(KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER, "relation_circlesector_by_a_circle_a_point_and_a_number", CircleSectorData, evaluate_circlesector_by_a_circle_a_point_and_a_number, read_no_parameters),
    SECTOR_ROW(KIND_CIRCLESECTOR_BUILT, "relation_circlesector_built", BuiltCircleSectorData, evaluate_circlesector_built, read_built_sector_parameters),
    // Groups (they test their outline).
    KIND_ROW(KIND_GROUP, "relation_group", FAMILY_GROUP, SIZE_OF(GroupData), evaluate_group, read_no_parameters, point_coords_nothing, copy_nothing, free_group_data, clip_group_to_rect, meets_rect_through_clip, pick_nothing, ray_pick_nothing, distance_nothing),
    // Nets.
    KIND_ROW(KIND_NET_FREE, "relation_net_free", FAMILY_NET, SIZE_OF(NetGraph *), evaluate_net_free, read_no_parameters, point_coords_nothing, copy_net_payload, free_net_data, NET_SLOTS),
    // Containers.
    PAYLOAD_ROW(KIND_CONTAINER, "relation_container", FAMILY_CONTAINER, ContainerData, evaluate_free_object, read_no_parameters, copy_container_payload, free_container_data, CONTAINER_SLOTS),
    // Calculators.
    PAYLOAD_ROW(KIND_CALCULATOR, "relation_calculator", FAMILY_CALCULATOR, CalculatorData, evaluate_calculator, read_no_parameters, copy_calculator_payload, free_calculator_data, CALCULATOR_SLOTS),
    // Action objects.
    KIND_ROW(KIND_ACTION, "relation_action", FAMILY_ACTION, SIZE_OF(ActionTable), evaluate_action, read_no_parameters, point_coords_nothing, copy_action_payload, release_action_object, SHAPELESS_SLOTS),
    // Sliders.
    PAYLOAD_ROW(KIND_SLIDER, "relation_slider", FAMILY_SLIDER, SliderData, evaluate_slider_object, read_no_parameters, copy_slider_payload, free_slider_data, SLIDER_SLOTS),
    // Multiple-choice questions.
    PAYLOAD_ROW(KIND_MCQ, "relation_mcq", FAMILY_MCQ, McqData, evaluate_mcq, read_no_parameters, copy_mcq_payload, free_mcq_data, MCQ_SLOTS),
};

// ---------------------------------------------------------------------------
// Lookup.

KindRowLookup g_kind_row_lookup = nullptr;

const KindRow *get_table_kind_row(int kind) {
    // A number outside the kinds gives nullptr rather than an index outside the table.
    if (!is_object_kind(kind)) return nullptr;
    // The row is read from the table directly, at kind - 1.
    return &kKindRows[kind - 1];
}

// g_kind_row_lookup starts null, and passing nullptr returns it to that state.
void set_kind_row_lookup(KindRowLookup lookup) { g_kind_row_lookup = lookup; }

const char *get_object_kind_key(int kind) {
    // The same range check as for the rows.
    if (!is_object_kind(kind)) return nullptr;
    // For example, KIND_POINT_FREE gives "relation_point_free".
    return kKindRows[kind - 1].key;
}

int copy_object_payload(FigureObject *target, const FigureObject *source) {
    // Null objects, or objects of different kinds, are refused: the copy slots rely on both
    // payloads having the source kind's layout.
    if (!target || !source || target->kind != source->kind) return 0;
    // Copying an object onto itself succeeds at once, so no copy runs with the same buffer as both
    // source and target.
    if (target == source) return 1;
    // The row comes from get_kind_row, the same lookup the plain and polygon copies use for the
    // size.
    const KindRow *row = get_kind_row(source->kind);
    // Only an exact 1 from the slot counts as success. The numbers and groups, whose slot is
    // copy_nothing, always give 0.
    return row && row->copy_payload(target, source) == 1 ? 1 : 0;
}
