// Family payload readers (see family_payloads.h): the one place that knows
// which geometric module stores which payload.
#include "core/geometry/family_payloads.h"

#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/facets.h"
#include "core/geometry/groups.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/plane_outline.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/geometry/vectors.h"
#include "core/base/core_memory.h"
#include "core/base/pick_table.h"
#include "core/graph/evaluation.h"
#include "core/graph/kind_rows.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_queries.h"

#include <math.h>
#include <string.h>

// Reads the geometry stored in the payloads of lines, vectors, circles and arcs, polygons,
// sectors, angle marks, conics, loci, points, facets and solids, through each module's accessor.
// Each has_finite check passes when its accessor finds no payload, so has_finite_geometry can run
// all of them on any object and only the matching ones decide. The read helpers clear their
// outputs first and return 1 when the payload exists; the query wrappers additionally require a
// defined object. Conic and locus readers return -1 when the object has no such payload.
static void clear_point(Point2D *point) {
    if (point) point->x = point->y = 0;
}

// An object without line data fails the read, so it is never reported as a segment.
int is_segment_object(const FigureObject *object) {
    LineType type;
    return read_line_points(object, nullptr, nullptr, &type) == 1 && type == LINE_TYPE_SEGMENT;
}

// Non-lines and lines whose smart flag is off both give 0.
int is_smartline(const FigureObject *object) {
    int on = 0;
    return read_line_smart_switch(object, &on) == 1 && on ? 1 : 0;
}

int is_line_or_ray(FigureObject *object) {
    LineType type;
    // Undefined lines are excluded here, unlike in is_segment_object, which does not test
    // definition.
    if (!is_object_defined(object) || read_line_points(object, nullptr, nullptr, &type) != 1) return 0;
    return type == LINE_TYPE_LINE || type == LINE_TYPE_RAY;
}

static int is_finite_point(const Point2D *p) { return isfinite(p->x) && isfinite(p->y); }

// An arc counts as finite only if its circle, its sweep and both end points are all finite.
static int is_finite_arc(const ArcData *arc) {
    return is_finite_point(&arc->circle.centre) && isfinite(arc->circle.radius) && isfinite(arc->circle.phase) &&
           isfinite(arc->sweep) && is_finite_point(&arc->first_end) && is_finite_point(&arc->second_end);
}

static int is_finite_hom_point(const HomPoint2D *p) { return isfinite(p->x) && isfinite(p->y) && isfinite(p->w); }

int has_finite_line_geometry(const FigureObject *object) {
    const LineData *line = get_line_data(object);
    // A missing line payload counts as finite, because the check only rejects what it can read.
    return !line || (is_finite_point(&line->first) && is_finite_point(&line->second));
}

int has_finite_vector_geometry(const FigureObject *object) {
    const VectorData *vector = get_vector_data(object);
    return !vector || (is_finite_point(&vector->start) && is_finite_point(&vector->end));
}

int has_finite_circle_geometry(const FigureObject *object) {
    // Arc data, when present, decides alone; otherwise the circle payload is checked.
    if (const ArcData *arc = get_arc_data(object)) return is_finite_arc(arc);
    const CircleData *circle = get_circle_data(object);
    return !circle || (is_finite_point(&circle->centre) && isfinite(circle->radius) && isfinite(circle->phase));
}

int has_finite_polygon_geometry(const FigureObject *object) {
    const PolygonData *polygon = get_polygon_data(object);
    // A polygon without a vertex array passes, as does a non-polygon.
    for (int i = 0; polygon && polygon->vertices && i < polygon->vertex_count; ++i)
        if (!is_finite_point(&polygon->vertices[i])) return 0;
    return 1;
}

int has_finite_sector_geometry(const FigureObject *object) {
    const CircleSectorData *sector = get_circlesector_data(object);
    return !sector || (is_finite_point(&sector->first) && is_finite_point(&sector->centre) &&
                       is_finite_point(&sector->second) && is_finite_arc(&sector->arc));
}

int has_finite_angle_mark_geometry(const FigureObject *object) {
    const AngleMarkData *mark = get_anglemark_data(object);
    return !mark || (is_finite_point(&mark->first) && is_finite_point(&mark->vertex) &&
                     is_finite_point(&mark->third) && is_finite_arc(&mark->arc));
}

int has_finite_conic_geometry(const FigureObject *object) {
    const ConicPayload *conic = get_conic_data(object);
    // A conic with no record passes, like any missing payload.
    if (!conic || !conic->record) return 1;
    const ConicRecord *r = conic->record;
    // All six coefficients, every stored point, the homogeneous points and the centre must be
    // finite.
    const double coefficients[] = {r->a, r->b, r->c, r->f, r->g, r->h};
    for (double value : coefficients)
        if (!isfinite(value)) return 0;
    for (const Point2D &p : r->points)
        if (!is_finite_point(&p)) return 0;
    return is_finite_hom_point(&r->base) && is_finite_hom_point(&r->P) && is_finite_hom_point(&r->T) &&
           is_finite_hom_point(&r->Q) && is_finite_hom_point(&r->D) && is_finite_point(&r->centre);
}

static int is_finite_point3(const Point3D *p) { return isfinite(p->x) && isfinite(p->y) && isfinite(p->z); }

static int is_finite_round_base(const CircleData *base, double height) {
    return is_finite_point(&base->centre) && isfinite(base->radius) && isfinite(height);
}

// Walks the topology's lists in place: no face loop is gathered, so that the
// check costs no allocation on the drag's path. A face normal of vertices far
// out is where the overflow shows first (its cross product is not finite).
int has_finite_solid_geometry(const FigureObject *object) {
    FigureObject *o = const_cast<FigureObject *>(object);
    // Sphere, cylinder and cone are tried in turn, and the first payload found decides.
    if (const SphereData *sphere = get_sphere_data(o))
        return is_finite_point(&sphere->foot) && isfinite(sphere->diameter);
    if (const CylinderData *cylinder = get_cylinder_data(o))
        return is_finite_round_base(&cylinder->base, cylinder->height);
    if (const ConeData *cone = get_cone_data(o)) return is_finite_round_base(&cone->base, cone->height);
    // A pyramid's apex is one of its vertices.
    const PolyhedronData *data = get_polyhedron_solid(object);
    // A solid without topology passes; otherwise every vertex position is checked first, then
    // every face normal.
    if (!data || !data->solid || !data->solid->topology) return 1;
    for (const SolidVertex *v = data->solid->topology->vertices; v; v = v->next)
        if (!is_finite_point3(&v->position)) return 0;
    for (const SolidFace *f = data->solid->topology->faces; f; f = f->next)
        if (!is_finite_point3(&f->normal)) return 0;
    return 1;
}

int has_finite_geometry(const FigureObject *object) {
    // The checks short-circuit in order, so a non-finite line stops before the conic and solid
    // walks.
    return has_finite_line_geometry(object) && has_finite_vector_geometry(object) &&
           has_finite_circle_geometry(object) && has_finite_polygon_geometry(object) &&
           has_finite_sector_geometry(object) && has_finite_angle_mark_geometry(object) &&
           has_finite_conic_geometry(object) && has_finite_solid_geometry(object);
}

int read_line_points(const FigureObject *object, Point2D *out_p, Point2D *out_q, LineType *out_type) {
    clear_point(out_p);
    clear_point(out_q);
    // Null outputs are skipped, so a caller can ask only for the parts it needs, as
    // is_segment_object does with just the type.
    if (out_type) *out_type = 0;
    const LineData *line = get_line_data(object);
    if (!line) return 0;
    if (out_p) *out_p = line->first;
    if (out_q) *out_q = line->second;
    if (out_type) *out_type = line->type;
    return 1;
}

int read_line_smart_switch(const FigureObject *object, int *out_on) {
    if (out_on) *out_on = 0;
    const LineData *line = get_line_data(object);
    if (!line) return 0;
    // Any nonzero smart value is reported as 1.
    if (out_on) *out_on = line->smart ? 1 : 0;
    return 1;
}

int read_vector_points(const FigureObject *object, Point2D *out_start, Point2D *out_end) {
    clear_point(out_start);
    clear_point(out_end);
    const VectorData *vector = get_vector_data(object);
    if (!vector) return 0;
    if (out_start) *out_start = vector->start;
    if (out_end) *out_end = vector->end;
    return 1;
}

int read_circle_geometry(const FigureObject *object, CircleGeometry *out) {
    // Zeroed first, so a plain circle reports is_arc 0 and zero arc fields.
    if (out) zero_block(sizeof *out, out);
    const CircleData *circle = get_circle_data(object);
    if (!circle || !out) return 0;
    out->centre = circle->centre;
    out->radius = circle->radius;
    out->phase = circle->phase;
    // For an arc, start is the arc circle's phase, while centre, radius and phase above still come
    // from the circle payload.
    const ArcData *arc = get_arc_data(object);
    if (arc) {
        out->is_arc = 1;
        out->start = arc->circle.phase;
        out->sweep = arc->sweep;
        out->first_end = arc->first_end;
        out->second_end = arc->second_end;
    }
    return 1;
}

int read_polygon_outline(const FigureObject *object, const Point2D **out_vertices, int *out_count,
                         int *out_convex) {
    if (out_vertices) *out_vertices = nullptr;
    if (out_count) *out_count = 0;
    if (out_convex) *out_convex = 0;
    const PolygonData *polygon = get_polygon_data(object);
    if (!polygon) return 0;
    if (out_vertices) *out_vertices = polygon->vertices;
    // A missing array reports count 0 whatever vertex_count holds, so a caller looping over count
    // entries never reads through a null pointer.
    if (out_count) *out_count = polygon->vertices ? polygon->vertex_count : 0;
    if (out_convex) *out_convex = polygon->convex;
    return 1;
}

int read_circlesector_points(const FigureObject *object, Point2D out_points[3]) {
    if (out_points)
        for (int i = 0; i < 3; ++i) clear_point(&out_points[i]);
    const CircleSectorData *sector = get_circlesector_data(object);
    if (!sector || !out_points) return 0;
    // Output order is the first point, the centre, then the second point.
    out_points[0] = sector->first;
    out_points[1] = sector->centre;
    out_points[2] = sector->second;
    return 1;
}

int read_conic_point_at(const FigureObject *object, double s, Point2D *out_position,
                        Point2D *out_direction) {
    clear_point(out_position);
    clear_point(out_direction);
    const ConicPayload *conic = get_conic_data(object);
    // Here -1 means the object is not a conic; 0 below means a conic whose point could not be
    // evaluated, with the outputs left at zero.
    if (!conic) return -1;
    Point2D position;
    if (!conic->record || conic_point_at_parameter(conic->record, &position, s) != 1) return 0;
    if (out_position) *out_position = position;
    // A tangent of vanishing weight leaves the direction null.
    if (out_direction) conic_tangent_at_parameter(s, conic->record, out_direction);
    return 1;
}

int project_on_conic_object(const FigureObject *object, const Point2D *x, double *out_s) {
    if (out_s) *out_s = 0;
    const ConicPayload *conic = get_conic_data(object);
    if (!conic) return -1;
    double t = 0;
    // Without a nearest point (an empty record, no finite candidate) the
    // point keeps its parameter.
    if (!conic->record || !x || project_point_on_conic(conic->record, x, nullptr, &t, nullptr) != 1) return 0;
    if (out_s) *out_s = t;
    return 1;
}

int read_locus_point_at(const FigureObject *object, double s, Point2D *out_position,
                        Point2D *out_direction) {
    clear_point(out_position);
    clear_point(out_direction);
    const LocusPayload *locus = get_locus_data(object);
    if (!locus) return -1;
    // The locus reader's result is returned unchanged, after -1 has been given for a non-locus.
    return get_locus_point_at(s, locus, out_direction, out_position);
}

int project_on_locus_object(const FigureObject *object, const Point2D *x, double *out_s) {
    if (out_s) *out_s = 0;
    const LocusPayload *locus = get_locus_data(object);
    if (!locus) return -1;
    // The projector's own result codes reach the caller unchanged.
    return project_point_on_locus(locus, x, nullptr, out_s, nullptr);
}

int query_point_position(FigureObject *object, Point2D *out_position) {
    clear_point(out_position);
    // Only defined point objects answer; an undefined point gives 0 and the origin.
    if (!out_position || !is_point_object(object) || !is_object_defined(object)) return 0;
    Point2D *position = get_point_coords(object);
    if (!position) return 0;
    *out_position = *position;
    return 1;
}

int change_point_position(FigureObject *object, const Point2D *position) {
    if (!object || !position) return 0;
    int stored = 0;
    // Each point kind has its own placement rule; any other kind is refused without touching the
    // graph.
    switch (object->kind) {
    case KIND_POINT_FREE: stored = place_free_point(object, position); break;
    case KIND_POINT_ON: stored = place_point_on_object(object, position); break;
    case KIND_POINT_IN: stored = place_point_in_region(object, position); break;
    default: return 0;
    }
    if (stored != 1) return 0;
    // Dependants are invalidated only after a successful store, so a refused placement leaves them
    // as they were.
    invalidate_dependants(object);
    return 1;
}

int query_line_points(FigureObject *object, Point2D *out_p, Point2D *out_q) {
    clear_point(out_p);
    clear_point(out_q);
    // Both outputs are required, and an undefined line answers 0 with zero points.
    if (!out_p || !out_q || !is_object_defined(object)) return 0;
    return read_line_points(object, out_p, out_q, nullptr) == 1 ? 1 : 0;
}

int query_line_type(const FigureObject *object, LineType *out_type) {
    if (out_type) *out_type = 0;
    // The type is read even for an undefined line, unlike in query_line_points.
    if (!out_type) return 0;
    return read_line_points(object, nullptr, nullptr, out_type) == 1 ? 1 : 0;
}

int query_facet_polygon(FigureObject *object, Point3D **out_vertices, int *out_count, Point3D *out_normal,
                        int *out_convex) {
    // Passing null makes read_facet_geometry zero every output and return 0, so an undefined or
    // non-facet object gets the same cleared results.
    if (!is_facet_object(object) || !is_object_defined(object))
        return read_facet_geometry(nullptr, out_count, out_vertices, out_normal, out_convex);
    return read_facet_geometry(object, out_count, out_vertices, out_normal, out_convex);
}

int query_polygon_triangles(FigureObject *object, PolygonTriangle **out_triangles, int *out_count) {
    if (out_triangles) *out_triangles = nullptr;
    if (out_count) *out_count = 0;
    // Requires a defined object, and any result from read_polygon_triangles other than 1 becomes
    // 0.
    if (!out_triangles || !out_count || !is_object_defined(object)) return 0;
    return read_polygon_triangles(object, out_triangles, out_count) == 1 ? 1 : 0;
}
