// Pieces (see pieces.h): template copies, the rigid drag of tangram and
// block-pattern pieces with their magnetisation, the rotation handle, the
// flip and the grouping at the release. A dragged piece caches, in its own
// runtime drag buffers, the points it moves with their start positions and
// its outline at the drag start; clear_drag_state frees them.
#include "core/tools/pieces.h"

#include "core/geometry/groups.h"
#include "core/geometry/plane_circles.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/point_transforms.h"
#include "core/geometry/polygons.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_tools.h"
#include "core/graph/kind_rows.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/objects/containers.h"
#include "core/model/hover_description.h"
#include "core/tools/drag.h"
#include "core/graph/graph_walk.h"
#include "core/model/object_walks.h"
#include "core/tools/hover_hints.h"
#include "core/tools/pointer_engine.h"
#include "core/tools/snapping.h"

#include <math.h>

// A vertex or edge this near another piece snaps to it.
static const double MAGNET_REACH = 0.25;
// Edges shorter than this give no direction to align.
static const double MAGNET_MIN_EDGE = 0.1;
// Block-pattern edges align only when their lengths agree this well.
static const double BLOCK_LENGTH_RATIO = 0.99;
// Both length tests must pass. Lengths 1.0 and 1.005 give a ratio of 0.995 and a difference of
// 0.005, and both pass. Lengths 2.0 and 2.018 give a ratio of 0.991, which passes, but a
// difference of 0.018, which fails, so longer edges need closer absolute agreement.
static const double BLOCK_LENGTH_DIFFERENCE = 0.015;
// Edges at most 10 degrees apart align.
static const double MAGNET_COS = 0.98480775301220805936;  // cos 10 degrees
// Cosines this close count as one angle: ties go to the longer edge, then
// to the first.
static const double COS_TIE = 1e-8;
// The rotation handle: never this near the reference point; a vertex is
// itself within VERTEX_REACH; the handle radius lies between the bounds.
static const double HANDLE_AWAY_FROM_REFERENCE = 0.5;
// Only objects that are not pieces skip a vertex this close to the pointer, which leaves that
// vertex to be grabbed as a point.
static const double HANDLE_VERTEX_REACH = 0.1;
// The radius is a quarter of the vertex's distance from the reference, clamped to these bounds. A
// vertex 1.6 away gets 0.4, one 0.4 away gets 0.25, and one 4 away gets 0.5.
static const double HANDLE_RADIUS_MIN = 0.25;
static const double HANDLE_RADIUS_MAX = 0.5;
// A polygon vertex whose two neighbours lie in opposite directions (negative dot, normalised cross
// below this) sits on a straight angle and carries no handle.
static const double STRAIGHT_ANGLE_CROSS = 1e-8;
// A regular polygon turns about its centre only when moving its point leaves
// the centre within this distance.
static const double CENTRE_STILL = 1e-8;
// A locked point this near the turn's reference is its pivot: the turn leaves
// it in place (a regular polygon's centroid and centre differ by rounding).
static const double LOCKED_PIVOT_REACH = 1e-9;

// Drag buffers of the dragged piece (object_state.h).
enum { CACHE_POINTS = PIECE_CACHE_POINTS, CACHE_STARTS = PIECE_CACHE_STARTS, CACHE_OUTLINE = PIECE_CACHE_OUTLINE };

// Fails, leaving *out untouched, when the point is null, undefined or has no coordinates; callers
// rely on that to skip such points.
static int read_point(FigureObject *point, Point2D *out) {
    const Point2D *at = point && is_object_defined(point) ? get_point_coords(point) : nullptr;
    if (!at) return 0;
    *out = *at;
    return 1;
}

// Judges the kind only; the tangram and block-pattern flags are tested by is_piece.
static int is_piece_polygon(const FigureObject *object) {
    return object && (object->kind == KIND_POLYGON_BY_N_POINTS ||
                      object->kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT);
}

// Only n-point and regular polygons carrying either family flag count; grab_pieces_at_press
// reduces a prism to its base before this test.
static int is_piece(const FigureObject *object) {
    return is_piece_polygon(object) && (object->flags & (STATE_TANGRAM | STATE_BLOCK_PATTERN));
}

// The flag counts only while the figure's move lock is active; with it off, flagged objects move
// freely.
static int move_locked(Figure *figure, const FigureObject *object) {
    return is_move_lock_active(figure) && (object->flags & STATE_MOVE_LOCKED);
}

// The first parent that is a defining point: a regular polygon's centre and a
// vector's origin follow from the others.
static int first_defining_parent(const FigureObject *object) {
    // Gives the index from which rotation checks and turns start, so parent 0 of these two kinds
    // is skipped.
    return object->kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT ||
                   object->kind == KIND_LINE_VECTOR_BY_TWO_POINTS
               ? 1
               : 0;
}

// Needs at least one parent. A null parent, a parent that is not a free point, or a move-locked
// parent refuses the whole object, so a piece built on a dependent point is never dragged rigidly.
static int all_parents_free_unlocked(Figure *figure, const FigureObject *object) {
    if (object->parent_count < 1 || !object->parents) return 0;
    for (int i = 0; i < object->parent_count; ++i) {
        FigureObject *p = object->parents[i];
        if (!p || p->kind != KIND_POINT_FREE || move_locked(figure, p)) return 0;
    }
    return 1;
}

// Adapts release_deleted_object to the callback shape delete_object_cascade takes, passing the
// figure through the void pointer.
static int delete_handler(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

// A figure without the notice installed is simply not told.
static void notify(Figure *figure, int (*notice)(Figure *)) {
    if (notice) notice(figure);
}

// ---------------------------------------------------------------------------
// Members and reference point.

int get_piece_members(FigureObject ***out_array, int *out_count, FigureObject *piece, Figure *figure) {
    // Outputs are cleared first, so a failure leaves a null array and a zero count.
    if (out_array) *out_array = nullptr;
    if (out_count) *out_count = 0;
    if (!out_array || !out_count || !piece) return 0;
    // A grouped piece yields every leaf of its outermost group. An ungrouped one yields a freshly
    // allocated one-element array. Either way the caller frees the array with release_block.
    FigureObject *group = get_outermost_group(piece);
    if (group) return get_group_leaf_objects(group, out_array, out_count, figure);
    FigureObject **one = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *)));
    if (!one) return 0;
    one[0] = piece;
    *out_array = one;
    *out_count = 1;
    return 1;
}

// A polygon is evaluated first, so its centroid reflects the current parent positions. A vector's
// centre is its first parent. A segment's centre is the midpoint of its ends: (0,0) and (2,4) give
// (1,2). Other kinds fail and the caller skips them.
static int member_centre(FigureObject *member, Point2D *out) {
    if (is_polygon_object(member)) {
        evaluate_object(member);
        return is_object_defined(member) && compute_polygon_object_centroid(member, out) == 1;
    }
    if (member->parent_count < 2 || !member->parents) return 0;
    Point2D a, b;
    if (!read_point(member->parents[0], &a)) return 0;
    if (member->kind == KIND_LINE_VECTOR_BY_TWO_POINTS) {
        *out = a;
        return 1;
    }
    if (member->kind != KIND_LINE_SEGMENT_BY_TWO_POINTS || !read_point(member->parents[1], &b)) return 0;
    out->x = (a.x + b.x) / 2;
    out->y = (a.y + b.y) / 2;
    return 1;
}

int get_piece_reference_point(FigureObject *object, Figure *figure, Point2D *out_point) {
    // The output is zeroed first, so a failure reports (0,0).
    if (out_point) out_point->x = out_point->y = 0.0;
    if (!object || !out_point) return 0;
    FigureObject **members = nullptr;
    int count = 0;
    if (!get_piece_members(&members, &count, object, figure)) return 0;
    Point2D sum = {0.0, 0.0};
    int found = 0;
    // The reference is the plain mean of the member centres, not weighted by area: centroids (0,0)
    // and (2,2) give (1,1) whatever the sizes. Members whose centre cannot be read are left out of
    // the mean, and if none can be read the call fails.
    for (int i = 0; i < count; ++i) {
        Point2D c;
        if (!member_centre(members[i], &c)) continue;
        sum.x += c.x;
        sum.y += c.y;
        ++found;
    }
    release_block(members);
    if (!found) return 0;
    out_point->x = sum.x / found;
    out_point->y = sum.y / found;
    return 1;
}

// ---------------------------------------------------------------------------
// Rotation handle.

static int is_turnable_kind(const FigureObject *object) {
    // Segments, vectors and the two piece polygon kinds only; every other kind never rotates.
    return object->kind == KIND_LINE_SEGMENT_BY_TWO_POINTS || object->kind == KIND_LINE_VECTOR_BY_TWO_POINTS ||
           is_piece_polygon(object);
}

// Moving the regular polygon's point 1 along x must leave its centre still.
// The point gets its stored coordinates back exactly.
static int centre_stays(FigureObject *polygon) {
    // can_rotate_piece has checked that both parents exist before calling this.
    FigureObject *centre_point = polygon->parents[0];
    FigureObject *point = polygon->parents[1];
    Point2D stored, centre, moved_centre;
    if (!read_point(point, &stored) || !read_point(centre_point, &centre)) return 0;
    // The probe moves the point one unit in x. If the centre moves along with the point by more
    // than CENTRE_STILL, the test fails.
    Point2D probe = {stored.x + 1.0, stored.y};
    int ok = change_point_position(point, &probe) == 1;
    if (ok) {
        evaluate_object(centre_point);
        ok = read_point(centre_point, &moved_centre) &&
             hypot(moved_centre.x - centre.x, moved_centre.y - centre.y) <= CENTRE_STILL;
    }
    // Runs whether or not the probe succeeded, so the figure is left as it was found; the polygon
    // is then evaluated again from the restored point.
    change_point_position(point, &stored);
    evaluate_object(polygon);
    return ok;
}

int can_rotate_piece(Figure *figure, FigureObject *object) {
    // Nothing rotates unless the figure's free-rotation mode is on.
    if (!figure || !object || !figure->modes.free_rotation) return 0;
    if ((object->flags & STATE_TEMPLATE) || move_locked(figure, object) || !is_turnable_kind(object)) return 0;
    int first = first_defining_parent(object);
    // At least one defining parent must exist past the ones skipped.
    if (object->parent_count <= first || !object->parents) return 0;
    int line_like = !is_piece_polygon(object);
    // Every defining parent must be a free point that is not a template, not held in a container
    // and not blocked by a move lock; any failure refuses the turn.
    for (int i = first; i < object->parent_count; ++i) {
        FigureObject *p = object->parents[i];
        if (!p || p->kind != KIND_POINT_FREE || (p->flags & STATE_TEMPLATE) || p->owner_container) return 0;
        if (is_move_blocked_by_lock(figure, p)) return 0;
        FigureObject *uniform = nullptr;
        // A segment or vector with a uniform dependant on one of its points is refused; polygons
        // are not checked this way.
        if (line_like && find_uniform_dependant(p, figure, &uniform)) return 0;
    }
    // This check comes last because it moves and restores a point; the earlier refusals avoid the
    // probe.
    if (object->kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT && !centre_stays(object)) return 0;
    return 1;
}

// The vertices the handles sit at: a polygon's, a segment's two ends.
static int read_handle_vertices(FigureObject *object, const Point2D **out, int *out_count, Point2D ends[2]) {
    // A polygon needs at least one vertex. A segment or vector hands back its two ends through
    // ends, which the caller owns, so the returned pointer stays valid while it is used.
    if (is_polygon_object(object)) return query_polygon_vertices(object, out, out_count) == 1 && *out_count > 0;
    if (object->parent_count < 2 || !read_point(object->parents[0], &ends[0]) ||
        !read_point(object->parents[1], &ends[1]))
        return 0;
    *out = ends;
    *out_count = 2;
    return 1;
}

// The pointer is on a handle when it is more than 0.5 from the reference and within the clamped
// radius of a qualifying vertex; the first such vertex answers.
int is_on_rotation_handle(Figure *figure, const Point2D *pointer, const Point2D *reference, FigureObject *object) {
    if (!pointer || !reference || !object) return 0;
    if (hypot(pointer->x - reference->x, pointer->y - reference->y) <= HANDLE_AWAY_FROM_REFERENCE) return 0;
    const Point2D *v = nullptr;
    int n = 0;
    Point2D ends[2];
    if (!read_handle_vertices(object, &v, &n, ends)) return 0;
    // Tests the family flags directly, not is_piece; its caller in this file reaches it only after
    // can_rotate_piece has refused templates.
    int piece = (object->flags & (STATE_TANGRAM | STATE_BLOCK_PATTERN)) != 0;
    int polygon = is_polygon_object(object);
    for (int i = 0; i < n; ++i) {
        const Point2D &q = v[i];
        double to_pointer = hypot(pointer->x - q.x, pointer->y - q.y);
        if (!piece && to_pointer <= HANDLE_VERTEX_REACH) continue;
        double radius = hypot(q.x - reference->x, q.y - reference->y) / 4;
        if (radius < HANDLE_RADIUS_MIN) radius = HANDLE_RADIUS_MIN;
        if (radius > HANDLE_RADIUS_MAX) radius = HANDLE_RADIUS_MAX;
        if (to_pointer > radius) continue;
        // Only polygons with three or more vertices are tested. Neighbours are taken cyclically,
        // so vertex 0's previous neighbour is the last vertex.
        if (polygon && n >= 3) {
            const Point2D &prev = v[(i + n - 1) % n];
            const Point2D &next = v[(i + 1) % n];
            Point2D a = {prev.x - q.x, prev.y - q.y}, b = {next.x - q.x, next.y - q.y};
            double la = hypot(a.x, a.y), lb = hypot(b.x, b.y);
            if (la > 0 && lb > 0) {
                double dot = (a.x * b.x + a.y * b.y) / (la * lb);
                double cross = (a.x * b.y - a.y * b.x) / (la * lb);
                // Neighbours at (-1,0) and (1,0) around a vertex at the origin give a dot of -1
                // and a cross of 0. That is a straight angle, so the vertex is passed over.
                if (dot < 0 && fabs(cross) < STRAIGHT_ANGLE_CROSS) continue;
            }
        }
        return 1;
    }
    return 0;
}

// The rotation set: the point parents of the group's leaf members. The
// whole group turns or none of it: under active move locks a locked point,
// or a locked object built on one (another member among them), refuses it.
static int fill_rotation_set(Figure *figure, FigureObject *object, const Point2D *reference) {
    // Appends to the figure's rotation set without clearing it, so callers pass it empty. A
    // refusal releases the whole set and leaves no partial set. On success the reference is stored
    // and the running angle reset to zero for rotate_pieces.
    FigureObject **members = nullptr;
    int count = 0;
    if (!get_piece_members(&members, &count, object, figure)) return 0;
    DragSet *set = &figure->drag.rotation;
    int ok = 1;
    for (int i = 0; i < count && ok; ++i) {
        FigureObject *m = members[i];
        // Alone, a regular polygon turns about its centre and a vector about
        // its origin: that point stays, so it is not turned (which would
        // only make it creep) and its lock, pinning the object there, does
        // not hold the turn back.
        const int pivots = count == 1 ? first_defining_parent(m) : 0;
        // Non-point parents are skipped. Shared points are appended once, so a vertex shared by
        // two members turns once.
        for (int p = pivots; p < m->parent_count && ok; ++p)
            if (m->parents[p] && is_point_object(m->parents[p]))
                ok = !is_move_blocked_by_lock(figure, m->parents[p]) &&
                     append_unique_objects(set, 1, &m->parents[p]) >= 0;
    }
    release_block(members);
    if (!ok) {
        release_drag_set(set);
        return 0;
    }
    // The reference is stored only when the set was accepted.
    figure->drag.rotation_reference_x = reference->x;
    figure->drag.rotation_reference_y = reference->y;
    figure->drag.rotation_angle = 0.0;
    return 1;
}

static int is_line_segment_like(const FigureObject *object) {
    return object->kind == KIND_LINE_SEGMENT_BY_TWO_POINTS || object->kind == KIND_LINE_VECTOR_BY_TWO_POINTS;
}

int grab_pieces_at_press(Figure *figure, FigureObject *const *candidates, int count, const Point2D *position) {
    // A negative count, or a positive count with no array, is rejected outright.
    if (!figure || !position || count < 0 || (count > 0 && !candidates)) return 0;
    DragState *drag = &figure->drag;
    int filled = 0;
    // Candidates are tried in order until one lands in the pieces set; the loop does not run at
    // all if the set already holds an object.
    for (int i = 0; i < count && drag->pieces.count == 0; ++i) {
        FigureObject *c = candidates[i];
        // A prism is dragged through the polygon it stands on, its first parent.
        if (c && c->kind == KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER && c->parent_count > 0)
            c = c->parents[0];
        if (!c || (c->flags & STATE_TEMPLATE) || move_locked(figure, c) || !is_piece(c)) continue;
        // Pieces resting on any dependent or locked point are skipped, since a rigid drag moves
        // every parent.
        if (!all_parents_free_unlocked(figure, c)) continue;
        if (append_unique_objects(&drag->pieces, 1, &c) > 0) filled = 1;
    }
    // Segments and vectors first, then a handle under the press, then any.
    for (int pass = 0; pass < 3 && drag->rotation.count == 0; ++pass) {
        for (int i = 0; i < count && drag->rotation.count == 0; ++i) {
            FigureObject *c = candidates[i];
            if (!c || (pass == 0) != (is_line_segment_like(c) != 0)) continue;
            if (!can_rotate_piece(figure, c)) continue;
            Point2D reference;
            if (!get_piece_reference_point(c, figure, &reference)) continue;
            int on_handle = is_on_rotation_handle(figure, position, &reference, c);
            if (pass == 1 && !on_handle) continue;
            if (fill_rotation_set(figure, c, &reference)) {
                // Records whether the press was on a handle; in pass 2 the object was taken
                // although the press was elsewhere.
                drag->rotation_handle = on_handle;
                filled = 1;
            }
        }
    }
    // Returns 1 when either a piece or a rotation set was taken.
    return filled;
}

// ---------------------------------------------------------------------------
// Template duplication.

// Sets up a new object as the tools do, with the source's flags (less the
// template, selection and locks), stored style and property list.
static int adopt_copy(Figure *figure, FigureObject *copy, FigureObject *source) {
    // A negative answer from on_tool_object_created refuses the copy. The copy takes the source's
    // flags, then loses the template, selection and both lock flags; with auto-lock on, default
    // locks are applied afresh. The style loses its display flags. A null property text means the
    // source has none, which counts as success.
    if (on_tool_object_created(copy, figure) < 0) return 0;
    copy_object_flags(source, figure, copy);
    set_object_flags(figure, copy, 0, STATE_TEMPLATE | STATE_SELECTED | STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    if (figure->modes.auto_lock) apply_default_locks(figure, copy);
    StyleAttributes style;
    if (get_object_style(source, figure, &style) == 1) {
        style.display_flags = 0;
        set_object_style(figure, &style, copy);
    }
    char *properties = nullptr;
    if (get_property_list_text(source, &properties) != 1) return 0;
    int ok = !properties || set_property_list_text(properties, copy) == 1;
    release_block(properties);
    return ok;
}

// The objects a copy made so far, room for all of them taken beforehand.
struct CopyLedger {
    // The capacity is fixed when the ledger is made; note_copy silently drops objects beyond it.
    int count;
    int capacity;
    FigureObject **objects;
};

static FigureObject *note_copy(CopyLedger *ledger, FigureObject *object) {
    // A null object, such as a failed create, is not noted but is still passed back, so the caller
    // sees the failure.
    if (object && ledger->count < ledger->capacity) ledger->objects[ledger->count++] = object;
    return object;
}

static void delete_copies(Figure *figure, CopyLedger *ledger) {
    // Latest first: every dependant of a copy was made after it and is gone
    // before it.
    for (int i = ledger->count - 1; i >= 0; --i) {
        FigureObject *object = ledger->objects[i];
        if (object) delete_object_cascade(figure->objects, &object, delete_handler, figure);
    }
    // The ledger's array is not released here; its owner does that.
    ledger->count = 0;
}

static FigureObject *copy_point(Figure *figure, CopyLedger *ledger, FigureObject *source) {
    Point2D at;
    if (!read_point(source, &at)) return nullptr;
    // The new point is noted before adopt_copy runs, so a point whose adoption fails is still in
    // the ledger for deletion.
    FigureObject *point = note_copy(ledger, create_free_point(figure->objects, at.x, at.y));
    if (!point || !adopt_copy(figure, point, source)) return nullptr;
    return point;
}

static int duplicate_polygon(Figure *figure, FigureObject *polygon, CopyLedger *ledger) {
    // Every parent is copied as a free point, a regular polygon's centre included, so the copy
    // stands on independent points at the source's positions.
    int n = polygon->parent_count;
    if (n < 1 || !polygon->parents) return 0;
    // The new points are the last n noted.
    for (int i = 0; i < n; ++i)
        if (!copy_point(figure, ledger, polygon->parents[i])) return 0;
    // Any failed copy_point has already returned, so these n points are exactly the last entries;
    // the ledger's capacity of n + 2 keeps all of them noted.
    FigureObject **points = ledger->objects + ledger->count - n;
    FigureObject *copy = nullptr;
    if (polygon->kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT) {
        int step = 0, count = 0;
        // A regular polygon needs both its centre and its point, plus its stored step and vertex
        // count; the copy is built on the new centre and point.
        if (n < 2 || read_regular_polygon_shape(polygon, &step, &count) != 1) return 0;
        copy = create_regular_polygon(figure->objects, points[0], points[1], count, step);
    } else {
        copy = create_polygon(figure->objects, points, n);
    }
    if (!note_copy(ledger, copy) || !adopt_copy(figure, copy, polygon)) return 0;
    DragState *drag = &figure->drag;
    // The moved set is replaced by the new points, so the drag that continues from the press
    // carries the copy, not the template.
    release_drag_set(&drag->moved);
    if (append_unique_objects(&drag->moved, n, points) < 0) return 0;
    Point2D reference;
    // When the copy qualifies, a rotation set and a pieces set are taken for it, replacing the
    // template's, so the same press can turn it or drag it rigidly.
    if (can_rotate_piece(figure, copy) && get_piece_reference_point(copy, figure, &reference)) {
        release_drag_set(&drag->rotation);
        if (!fill_rotation_set(figure, copy, &reference)) return 0;
    }
    if (is_piece(copy) && !(copy->flags & STATE_TEMPLATE)) {
        release_drag_set(&drag->pieces);
        if (append_unique_objects(&drag->pieces, 1, &copy) < 0) return 0;
    }
    return 1;
}

static int duplicate_carried(Figure *figure, FigureObject *object, CopyLedger *ledger) {
    // Only objects with exactly one parent, the point that carries them, are copied.
    if (object->parent_count != 1 || !object->parents) return 0;
    FigureObject *carrier = copy_point(figure, ledger, object->parents[0]);
    if (!carrier) return 0;
    // Anything other than attached media is made with create_attached_model3; duplicate_template
    // sends only these two kinds here.
    FigureObject *copy = object->kind == KIND_MEDIA_ATTACHED ? create_attached_media(figure->objects, carrier)
                                                             : create_attached_model3(figure->objects, carrier);
    if (!note_copy(ledger, copy)) return 0;
    const KindRow *row = get_kind_row(object->kind);
    // The kind row's payload copier carries over what the source holds; a kind without one refuses
    // the copy.
    if (!row || !row->copy_payload || row->copy_payload(copy, object) != 1) return 0;
    // Dependants are invalidated after the payload is set, so they are recomputed from it.
    invalidate_dependants(copy);
    if (!adopt_copy(figure, copy, object)) return 0;
    DragState *drag = &figure->drag;
    release_drag_set(&drag->moved);
    // Only the carrier point is dragged; the carried object follows it.
    if (append_unique_objects(&drag->moved, 1, &carrier) < 0) return 0;
    if (is_token_with_properties(carrier)) {
        // Without its start the copy would land on a container without
        // joining it: not made then.
        if (!store_drag_start_points(figure, 1, &carrier)) return 0;
        drag->container_drop = 1;
    }
    return 1;
}

int duplicate_template(Figure *figure) {
    // Works only when exactly one template was picked at the press.
    if (!figure || !figure->objects || figure->drag.templates.count != 1) return 0;
    FigureObject *source = figure->drag.templates.objects[0];
    // A polygon's points and the polygon, or a carrier and what it carries.
    CopyLedger ledger = {0, (source->parent_count > 0 ? source->parent_count : 0) + 2, nullptr};
    ledger.objects = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)ledger.capacity));
    int made = 0;
    if (!ledger.objects)
        made = 0;
    else if (is_piece_polygon(source))
        made = duplicate_polygon(figure, source, &ledger);
    else if (source->kind == KIND_MEDIA_ATTACHED || source->kind == KIND_MODEL3_ATTACHED)
        made = duplicate_carried(figure, source, &ledger);
    // The template set is emptied whatever the outcome.
    release_drag_set(&figure->drag.templates);
    // On failure, every noted object is first taken out of the moved, rotation and pieces sets, so
    // those sets keep no pointers to deleted objects. The objects are then deleted latest first.
    if (!made) {
        DragState *drag = &figure->drag;
        for (int i = 0; i < ledger.count; ++i)
            if (ledger.objects[i]) {
                remove_drag_set_object(&drag->moved, ledger.objects[i]);
                remove_drag_set_object(&drag->rotation, ledger.objects[i]);
                remove_drag_set_object(&drag->pieces, ledger.objects[i]);
            }
        delete_copies(figure, &ledger);
        release_block(ledger.objects);
        return 0;
    }
    release_block(ledger.objects);
    // Listeners hear of the change only when copies were made.
    notify(figure, figure->callbacks.notices.objects_changed);
    return 1;
}

// ---------------------------------------------------------------------------
// Piece drag: the cache.

struct PieceCache {
    // A view of the three drag buffers in the piece's runtime state. It owns nothing and stays
    // valid until those buffers are freed.
    int point_count;
    FigureObject **points;   // the members' point parents, each once
    Point2D *starts;         // their positions at the drag start
    int segment_count;
    Point2D *segments;       // the outline at the drag start, two points each
};

static void read_cache(FigureObject *piece, PieceCache *cache) {
    // Leaves the cache zeroed when the piece has no runtime state or no point buffer; a null
    // points field tells drag_pieces to build the cache.
    zero_block(sizeof *cache, cache);
    ObjectRuntimeState *state = piece->runtime;
    if (!state || !state->drag_buffers[CACHE_POINTS].data) return;
    cache->points = static_cast<FigureObject **>(state->drag_buffers[CACHE_POINTS].data);
    cache->point_count = state->drag_buffers[CACHE_POINTS].size;
    cache->starts = static_cast<Point2D *>(state->drag_buffers[CACHE_STARTS].data);
    cache->segments = static_cast<Point2D *>(state->drag_buffers[CACHE_OUTLINE].data);
    cache->segment_count = state->drag_buffers[CACHE_OUTLINE].size;
}

// The outline a piece is snapped by: its group's outline, else its edges.
static int read_piece_outline(FigureObject *piece, Point2D **out, int *out_count) {
    *out = nullptr;
    *out_count = 0;
    // A group's outline edges are copied because the returned array belongs to the group, so the
    // caller always owns and frees *out.
    FigureObject *group = get_outermost_group(piece);
    const Point2D *edges = nullptr;
    int n = 0;
    if (group && get_group_outline_edges(group, &edges, &n) == 1 && n > 0) {
        *out = static_cast<Point2D *>(allocate_copy(edges, sizeof(Point2D) * 2 * (size_t)n));
        *out_count = *out ? n : 0;
        return *out != nullptr;
    }
    const Point2D *v = nullptr;
    // A polygon needs at least two vertices to give an outline.
    if (query_polygon_vertices(piece, &v, &n) != 1 || n < 2) return 0;
    Point2D *s = static_cast<Point2D *>(allocate_block(sizeof(Point2D) * 2 * (size_t)n));
    if (!s) return 0;
    // The edges close the polygon: vertices A, B, C give AB, BC and CA, six points in all.
    for (int i = 0; i < n; ++i) {
        s[2 * i] = v[i];
        s[2 * i + 1] = v[(i + 1) % n];
    }
    *out = s;
    *out_count = n;
    return 1;
}

static int build_cache(Figure *figure, FigureObject *piece) {
    // Only a piece with runtime state can cache. On any failure nothing is installed and every
    // partial allocation is freed; on success the piece's old buffers are freed before the new
    // ones go in.
    if (!piece->runtime) return 0;
    FigureObject **members = nullptr;
    int member_count = 0;
    if (!get_piece_members(&members, &member_count, piece, figure)) return 0;
    DragSet points = {0, 0, nullptr, 0, nullptr};
    int ok = 1;
    for (int i = 0; i < member_count && ok; ++i) {
        FigureObject *m = members[i];
        // A locked member would move with the others: the group stays.
        if (!all_parents_free_unlocked(figure, m) || move_locked(figure, m)) ok = 0;
        // Parents are gathered once each, so a point shared by two members is moved once.
        for (int p = 0; p < m->parent_count && ok; ++p) ok = append_unique_objects(&points, 1, &m->parents[p]) >= 0;
    }
    release_block(members);
    Point2D *starts = nullptr;
    FigureObject **kept = nullptr;
    Point2D *outline = nullptr;
    int segment_count = 0;
    // A group with no points gives no cache.
    if (ok && points.count > 0) {
        starts = static_cast<Point2D *>(allocate_block(sizeof(Point2D) * (size_t)points.count));
        // The point list is copied because the set's own array is released below.
        kept = static_cast<FigureObject **>(allocate_copy(points.objects, sizeof(FigureObject *) * (size_t)points.count));
        ok = starts && kept;
        // Start positions are read now, so each later step places every point at its start plus
        // the pointer's displacement instead of adding offsets step after step.
        for (int i = 0; ok && i < points.count; ++i) ok = read_point(points.objects[i], &starts[i]);
        if (ok) ok = read_piece_outline(piece, &outline, &segment_count);
    } else {
        ok = 0;
    }
    if (!ok) {
        release_block(starts);
        release_block(kept);
        release_block(outline);
        release_drag_set(&points);
        return 0;
    }
    free_drag_state_cache(1, &piece);
    DragBuffer *b = piece->runtime->drag_buffers;
    b[CACHE_POINTS].data = kept;
    b[CACHE_POINTS].size = points.count;
    b[CACHE_STARTS].data = starts;
    b[CACHE_STARTS].size = points.count;
    b[CACHE_OUTLINE].data = outline;
    b[CACHE_OUTLINE].size = segment_count;
    release_drag_set(&points);
    return 1;
}

// Takes the piece out of its outermost group; a group left with fewer than
// two members goes.
static void detach_piece(Figure *figure, FigureObject *piece) {
    // Walks upward from the piece's owner. While an owner has fewer than two members, its lone
    // remaining member moves into the next outer group (if any), and the owner is taken out and
    // deleted. Example: P and Q in G, and G inside H with R. Removing P leaves G with Q alone, so
    // Q joins H and G is deleted; H then holds R and Q and the walk stops.
    FigureObject *owner = get_owner_group(piece);
    if (!owner) return;
    remove_object_from_group(piece, owner);
    int deleted = 0;
    while (owner && get_group_member_count(owner) < 2) {
        FigureObject *outer = get_owner_group(owner);
        int count = 0;
        FigureObject *const *members = get_group_members(owner, &count);
        FigureObject *last = count == 1 ? members[0] : nullptr;
        if (last) remove_object_from_group(last, owner);
        if (outer) {
            remove_object_from_group(owner, outer);
            if (last) add_object_to_group(outer, last);
        }
        FigureObject *doomed = owner;
        delete_object_cascade(figure->objects, &doomed, delete_handler, figure);
        deleted = 1;
        owner = outer;
    }
    // One deletion notice covers all the groups removed.
    if (deleted) notify(figure, figure->callbacks.notices.objects_deleted);
}

// ---------------------------------------------------------------------------
// Magnetisation.

struct MagnetMatch {
    // One match between the displaced outline and a candidate polygon: the matched point on each
    // side, their distance, and up to two edge vectors leaving each point, from which a turn is
    // chosen.
    double distance;
    Point2D moved_point, candidate_point;
    Point2D moved_edges[2], candidate_edges[2];   // vectors leaving the matched point
    int moved_edge_count, candidate_edge_count;
};

struct MagnetResult {
    // 0 means no snap. The angle and partner are set only for 2, so a nearest-pair snap only
    // translates and groups with nothing.
    int found;           // 1 a nearest pair, 2 an aligned pair
    Point2D from;        // the matched point of the displaced outline
    double angle;
    Point2D centre;      // where it goes: the partner's matched point
    FigureObject *partner;
    Point2D highlight_points[2];
    int highlight_point_count;
    Point2D highlight_segment[2];
};

static Point2D sub(Point2D a, Point2D b) { return {a.x - b.x, a.y - b.y}; }
static double length(Point2D v) { return hypot(v.x, v.y); }

static Point2D nearest_on_segment(Point2D p, Point2D a, Point2D b) {
    // Projects p onto segment ab with t clamped to [0,1]. For a (0,0) and b (2,0), p (1,1) gives t
    // 0.5 and (1,0), while p (3,1) gives t 1.5, clamped to (2,0). A zero-length segment returns a.
    Point2D ab = sub(b, a);
    double l2 = ab.x * ab.x + ab.y * ab.y;
    double t = l2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l2 : 0.0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return {a.x + t * ab.x, a.y + t * ab.y};
}

// Compares exactly. Outline ends come from the same vertex values shifted by the same
// displacement, so equal ends stay bit-equal.
static int same_point(Point2D a, Point2D b) { return a.x == b.x && a.y == b.y; }

// The moved outline's edges leaving an end of segment s: along s first, then
// the outline segment that shares that end.
static void moved_edges_at_end(const Point2D *seg, int n, int s, int end, MagnetMatch *m) {
    // When no other segment shares that end exactly, only the edge along s is given.
    Point2D at = seg[2 * s + end];
    m->moved_edges[0] = sub(seg[2 * s + 1 - end], at);
    m->moved_edge_count = 1;
    for (int k = 0; k < n; ++k) {
        if (k == s) continue;
        for (int e = 0; e < 2; ++e)
            if (same_point(seg[2 * k + e], at)) {
                m->moved_edges[1] = sub(seg[2 * k + 1 - e], at);
                m->moved_edge_count = 2;
                return;
            }
    }
}

// Finds the nearest pair between the displaced outline and the candidate.
static int match_candidate(const Point2D *seg, int n, const Point2D *v, int vn, int tangram, MagnetMatch *best) {
    // Starting at infinity lets the first pair win; with no segments or vertices nothing is found.
    best->distance = HUGE_VAL;
    int best_s = -1, best_end = 0, best_v = -1;
    for (int s = 0; s < n; ++s)
        for (int i = 0; i < vn; ++i)
            for (int end = 0; end < 2; ++end) {
                double d = length(sub(seg[2 * s + end], v[i]));
                // The strict comparison keeps the first pair when distances tie.
                if (d < best->distance) {
                    best->distance = d;
                    best_s = s;
                    best_end = end;
                    best_v = i;
                }
            }
    if (best_s < 0) return 0;
    // 0 vertex to vertex, 1 moved end inside a candidate edge, 2 candidate
    // vertex inside a moved segment.
    int how = 0, edge = -1;
    // Only tangram pieces, and only when no vertex pair is within reach, try vertex-to-edge
    // matches both ways: each moved segment's start against each candidate edge, and each
    // candidate vertex against each moved segment.
    if (tangram && best->distance > MAGNET_REACH) {
        for (int s = 0; s < n; ++s)
            for (int i = 0; i < vn; ++i) {
                Point2D a = v[i], b = v[(i + 1) % vn];
                Point2D on = nearest_on_segment(seg[2 * s], a, b);
                double d = length(sub(seg[2 * s], on));
                if (d < best->distance) {
                    best->distance = d;
                    how = 1, best_s = s, best_end = 0, edge = i;
                    best->candidate_point = on;
                }
                on = nearest_on_segment(v[i], seg[2 * s], seg[2 * s + 1]);
                d = length(sub(v[i], on));
                if (d < best->distance) {
                    best->distance = d;
                    how = 2, best_s = s, best_v = i;
                    best->moved_point = on;
                }
            }
    }
    // Example: a moved vertex at (1.1,0) and a candidate vertex at (1,0) are 0.1 apart, within the
    // 0.25 reach, so they match vertex to vertex.
    if (best->distance > MAGNET_REACH) return 0;
    if (how == 0 || how == 1) {
        best->moved_point = seg[2 * best_s + best_end];
        moved_edges_at_end(seg, n, best_s, best_end, best);
    } else {
        // For a candidate vertex inside a moved segment, the moved edges run from that inside
        // point to both ends of the segment.
        best->moved_edges[0] = sub(seg[2 * best_s], best->moved_point);
        best->moved_edges[1] = sub(seg[2 * best_s + 1], best->moved_point);
        best->moved_edge_count = 2;
    }
    if (how == 1) {
        // For a moved end inside a candidate edge, the candidate edges run from the inside point
        // to both ends of that edge; otherwise they run to the candidate vertex's two neighbours.
        best->candidate_edges[0] = sub(v[edge], best->candidate_point);
        best->candidate_edges[1] = sub(v[(edge + 1) % vn], best->candidate_point);
    } else {
        best->candidate_point = v[best_v];
        best->candidate_edges[0] = sub(v[(best_v + vn - 1) % vn], best->candidate_point);
        best->candidate_edges[1] = sub(v[(best_v + 1) % vn], best->candidate_point);
    }
    best->candidate_edge_count = 2;
    return 1;
}

struct EdgePair {
    // The best pairing of one moved edge with one candidate edge: its cosine, the shorter of the
    // two lengths, and the indices into the match's edge arrays.
    int found;
    double cosine;
    double shorter;
    int moved, candidate;
};

static EdgePair align_edges(const MagnetMatch *m, int block) {
    // Every pairing is tried. The highest cosine wins; ties within COS_TIE go to the pair whose
    // shorter edge is longer, then to the first. The start cosine of -2 is below any real one. No
    // threshold applies here; magnetise applies it.
    EdgePair best = {0, -2.0, 0.0, 0, 0};
    for (int i = 0; i < m->moved_edge_count; ++i)
        for (int j = 0; j < m->candidate_edge_count; ++j) {
            double la = length(m->moved_edges[i]), lb = length(m->candidate_edges[j]);
            // Written with negation, so a NaN length is also skipped.
            if (!(la > MAGNET_MIN_EDGE) || !(lb > MAGNET_MIN_EDGE)) continue;
            double shorter = la < lb ? la : lb, longer = la < lb ? lb : la;
            // Block-pattern edges must agree in length by both the ratio and the difference;
            // tangram edges of any lengths can pair.
            if (block && !(shorter / longer > BLOCK_LENGTH_RATIO && longer - shorter < BLOCK_LENGTH_DIFFERENCE))
                continue;
            Point2D a = m->moved_edges[i], b = m->candidate_edges[j];
            // Both vectors leave the matched point, so a cosine near 1 means the edges lie along
            // the same side.
            double cosine = (a.x * b.x + a.y * b.y) / (la * lb);
            int better = !best.found || cosine > best.cosine + COS_TIE ||
                         (fabs(cosine - best.cosine) <= COS_TIE && shorter > best.shorter);
            if (better) best = {1, cosine, shorter, i, j};
        }
    return best;
}

static int is_magnet_candidate(Figure *figure, FigureObject *object, uint32_t family, FigureObject *const *members,
                               int member_count) {
    // Candidates share the dragged piece's family flag, are visible, are neither templates nor
    // ghosts, are defined, lie on a drawable layer, and are not members of the dragged piece's own
    // group, so a group never snaps to itself.
    if (!is_piece_polygon(object) || !(object->flags & family)) return 0;
    if (object->flags & (STATE_HIDDEN | STATE_TEMPLATE | STATE_GHOST)) return 0;
    if (!is_object_defined(object) || !is_object_in_drawable_layer(figure, object)) return 0;
    for (int i = 0; i < member_count; ++i)
        if (members[i] == object) return 0;
    return 1;
}

static int box_meets_vertices(const Box2D *box, const Point2D *v, int n) {
    // The bounds are inclusive, so boxes that merely touch count. At least one vertex is needed.
    Box2D own = {v[0].x, v[0].y, v[0].x, v[0].y};
    for (int i = 1; i < n; ++i) {
        own.xmin = fmin(own.xmin, v[i].x), own.xmax = fmax(own.xmax, v[i].x);
        own.ymin = fmin(own.ymin, v[i].y), own.ymax = fmax(own.ymax, v[i].y);
    }
    return own.xmax >= box->xmin && own.xmin <= box->xmax && own.ymax >= box->ymin && own.ymin <= box->ymax;
}

static void magnetise(Figure *figure, FigureObject *piece, const PieceCache *cache, Point2D d,
                      MagnetResult *result) {
    // The cached start outline is displaced by d and matched against each candidate near it. An
    // aligned pair within 10 degrees wins, taking the best cosine across candidates; failing that,
    // the nearest matched pair is used. With no cached segments, or when allocation fails, nothing
    // is found.
    zero_block(sizeof *result, result);
    int n = cache->segment_count;
    if (n < 1) return;
    Point2D *seg = static_cast<Point2D *>(allocate_block(sizeof(Point2D) * 2 * (size_t)n));
    if (!seg) return;
    // Candidates wholly outside the moved outline's box, widened by the
    // reach, cannot come near it: most pieces are passed over at once.
    Box2D reach = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i < 2 * n; ++i) {
        seg[i] = {cache->segments[i].x + d.x, cache->segments[i].y + d.y};
        reach.xmin = fmin(reach.xmin, seg[i].x - MAGNET_REACH);
        reach.ymin = fmin(reach.ymin, seg[i].y - MAGNET_REACH);
        reach.xmax = fmax(reach.xmax, seg[i].x + MAGNET_REACH);
        reach.ymax = fmax(reach.ymax, seg[i].y + MAGNET_REACH);
    }
    FigureObject **members = nullptr;
    int member_count = 0;
    get_piece_members(&members, &member_count, piece, figure);
    // A piece flagged tangram looks only for tangram partners; any other piece looks for
    // block-pattern ones.
    uint32_t family = piece->flags & STATE_TANGRAM ? STATE_TANGRAM : STATE_BLOCK_PATTERN;
    int tangram = family == STATE_TANGRAM;
    // The threshold starts at cos 10 degrees and rises to each accepted cosine, so a later
    // candidate must beat the best so far; a tie goes to the candidate whose shorter edge is
    // longer.
    double threshold = MAGNET_COS, threshold_shorter = 0.0;
    MagnetMatch chosen_match, nearest_match;
    zero_block(sizeof chosen_match, &chosen_match);
    zero_block(sizeof nearest_match, &nearest_match);
    EdgePair chosen_pair = {0, 0, 0, 0, 0};
    FigureObject *chosen = nullptr, *nearest = nullptr;
    for (FigureObject *c = figure->objects->first; c; c = c->next) {
        if (!is_magnet_candidate(figure, c, family, members, member_count)) continue;
        const Point2D *v = nullptr;
        int vn = 0;
        if (query_polygon_vertices(c, &v, &vn) != 1 || vn < 2 || !box_meets_vertices(&reach, v, vn)) continue;
        MagnetMatch m;
        if (!match_candidate(seg, n, v, vn, tangram, &m)) continue;
        // The nearest match is kept whether or not its edges align, as the fallback.
        if (!nearest || m.distance < nearest_match.distance) {
            nearest = c;
            nearest_match = m;
        }
        // Only block-pattern pieces face the length test in align_edges.
        EdgePair pair = align_edges(&m, !tangram);
        if (!pair.found) continue;
        int take = pair.cosine > threshold + COS_TIE ||
                   (fabs(pair.cosine - threshold) <= COS_TIE && pair.shorter > threshold_shorter);
        if (!take) continue;
        threshold = pair.cosine;
        threshold_shorter = pair.shorter;
        chosen = c;
        chosen_match = m;
        chosen_pair = pair;
    }
    release_block(members);
    release_block(seg);
    if (chosen) {
        const MagnetMatch &m = chosen_match;
        Point2D a = m.moved_edges[chosen_pair.moved], b = m.candidate_edges[chosen_pair.candidate];
        result->found = 2;
        result->from = m.moved_point;
        // The signed angle from moved edge a to candidate edge b. For a (1,0) and b (1,0.1), the
        // cross is 0.1 and the dot 1, so atan2 gives about 0.0997 radians, and turning by it lays
        // a along b.
        result->angle = atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
        result->centre = m.candidate_point;
        result->partner = chosen;
        double lb = length(b);
        Point2D u = {b.x / lb, b.y / lb};
        // The highlight runs from the partner point p along b for the shorter edge length, and the
        // segment is extended by the reach at both ends. For p (0,0), b (2,0) and a shorter length
        // of 1, the points are (0,0) and (1,0) and the segment runs from (-0.25,0) to (1.25,0).
        Point2D v = {u.x * chosen_pair.shorter, u.y * chosen_pair.shorter};
        Point2D p = m.candidate_point;
        result->highlight_points[0] = p;
        result->highlight_points[1] = {p.x + v.x, p.y + v.y};
        result->highlight_point_count = 2;
        result->highlight_segment[0] = {p.x - MAGNET_REACH * u.x, p.y - MAGNET_REACH * u.y};
        result->highlight_segment[1] = {p.x + v.x + MAGNET_REACH * u.x, p.y + v.y + MAGNET_REACH * u.y};
    } else if (nearest) {
        // The fallback only translates: no angle and no partner.
        result->found = 1;
        result->from = nearest_match.moved_point;
        result->centre = nearest_match.candidate_point;
        result->highlight_points[0] = nearest_match.candidate_point;
        result->highlight_point_count = 1;
    }
}

static void show_magnet(Figure *figure, const MagnetResult *m) {
    PointerDisplay *display = &figure->display;
    // Appends to the pointer display up to its fixed capacities, and highlights beyond them are
    // dropped; the alignment segment is shown only for an aligned snap.
    for (int i = 0; i < m->highlight_point_count && display->point_count < POINTER_PREVIEW_POINTS; ++i) {
        PreviewPoint &p = display->points[display->point_count++];
        p.x = m->highlight_points[i].x;
        p.y = m->highlight_points[i].y;
        p.last_pass = 1;
    }
    if (m->found == 2 && display->segment_count < POINTER_PREVIEW_SEGMENTS) {
        PreviewSegment &s = display->segments[display->segment_count++];
        s.x1 = m->highlight_segment[0].x;
        s.y1 = m->highlight_segment[0].y;
        s.x2 = m->highlight_segment[1].x;
        s.y2 = m->highlight_segment[1].y;
        s.last_pass = 1;
    }
}

// Marks the piece, or its whole group, hovered.
static void hover_piece(Figure *figure, FigureObject *piece) {
    FigureObject **members = nullptr;
    int count = 0;
    // If the member list cannot be built, nothing is hovered.
    if (!get_piece_members(&members, &count, piece, figure)) return;
    for (int i = 0; i < count; ++i) set_object_hovered(1, members[i], figure);
    release_block(members);
}

// A rotation set the press took from the piece's group (it holds the
// piece's points) is taken again from the piece alone.
static void narrow_rotation_to_piece(Figure *figure, FigureObject *piece) {
    DragSet *set = &figure->drag.rotation;
    if (set->count == 0) return;
    // The set is left alone unless it holds every point parent of the piece, that is, unless it
    // was taken from this piece or its group.
    for (int i = 0; i < piece->parent_count; ++i)
        if (piece->parents[i] && is_point_object(piece->parents[i]) && !drag_set_contains(set, piece->parents[i]))
            return;
    // The set is rebuilt from the piece alone. After detach_piece the piece is in no group, so
    // get_piece_members returns just the piece. A piece that cannot rotate keeps an empty set.
    release_drag_set(set);
    Point2D reference;
    if (can_rotate_piece(figure, piece) && get_piece_reference_point(piece, figure, &reference))
        fill_rotation_set(figure, piece, &reference);
}

int drag_pieces(Figure *figure, int modifiers, const Point2D *pointer) {
    // Moves the one piece in the pieces set rigidly by the pointer's displacement since the drag
    // start, together with its group unless it was detached, and snaps it when block magnetisation
    // is on. Points are placed from their cached starts on each step. Partners are cleared here
    // and recorded at the end for group_snapped_pieces.
    if (!figure || !pointer || figure->drag.pieces.count != 1) return 0;
    DragState *drag = &figure->drag;
    FigureObject *piece = drag->pieces.objects[0];
    drag->magnet_partners[0] = drag->magnet_partners[1] = nullptr;
    int refresh = figure->pointer.refresh;
    // A step is skipped when the pointer has not moved, unless this is a refresh or the piece is
    // held.
    if (!(refresh && !drag->held) && pointer->x == drag->last_x && pointer->y == drag->last_y && !drag->held)
        return 0;
    // Shift on the first step, before any step was applied, or a held piece, takes the piece out
    // of its group so it moves alone.
    if ((!drag->drag_applied && (modifiers & POINTER_MODIFIER_SHIFT)) || drag->held) {
        detach_piece(figure, piece);
        // A refresh may have cached the piece with its group already, and
        // the press took the group's points to turn: the piece now moves and
        // turns alone.
        free_drag_state_cache(1, &piece);
        narrow_rotation_to_piece(figure, piece);
    }
    drag->held = 0;
    // These checks run only before the first applied step: a template, a locked or non-piece
    // object, or one on dependent or locked points is not dragged.
    if (!drag->drag_applied &&
        ((piece->flags & STATE_TEMPLATE) || move_locked(figure, piece) || !is_piece(piece) ||
         !all_parents_free_unlocked(figure, piece)))
        return 0;
    PieceCache cache;
    read_cache(piece, &cache);
    // The cache is built on the first step and again after a rotation has freed it.
    if (!cache.points) {
        if (!build_cache(figure, piece)) return 0;
        read_cache(piece, &cache);
    }
    // The displacement is measured from where the drag started; rotate_pieces resets that start
    // after a turn.
    Point2D d = {pointer->x - drag->piece_start_x, pointer->y - drag->piece_start_y};
    MagnetResult magnet;
    zero_block(sizeof magnet, &magnet);
    if (figure->modes.block_magnetization) magnetise(figure, piece, &cache, d, &magnet);
    // Without an aligned snap the angle stays zero, so c is 1, s is 0 and the rotation does
    // nothing.
    double c = cos(magnet.angle), s = sin(magnet.angle);
    int moved = 0;
    for (int i = 0; i < cache.point_count; ++i) {
        Point2D at = {cache.starts[i].x + d.x, cache.starts[i].y + d.y};
        if (magnet.found) {
            // Placed from the partner's point: the matched vertex lands on it
            // exactly, where adding an offset to it missed by a few bits.
            Point2D r = sub(at, magnet.from);
            // Example: with from (1,0), centre (1.05,0) and angle 0, a point whose displaced
            // position is (2,0) gives r (1,0) and lands at (2.05,0), so the whole piece shifts by
            // the snap's 0.05.
            if (magnet.found == 2) r = {c * r.x - s * r.y, s * r.x + c * r.y};
            at = {magnet.centre.x + r.x, magnet.centre.y + r.y};
        }
        Point2D was;
        if (!read_point(cache.points[i], &was)) continue;
        // Points already where they belong are not written, so a piece that stays still changes
        // nothing.
        if (same_point(was, at)) continue;
        if (change_point_position(cache.points[i], &at) == 1) moved = 1;
    }
    show_magnet(figure, &magnet);
    // After a move, the rotation reference follows the piece's new centre and the grab restarts at
    // the pointer with the angle at zero, so a later turn begins from the moved position.
    if (moved && drag->rotation.count > 0) {
        Point2D reference;
        if (get_piece_reference_point(piece, figure, &reference)) {
            drag->rotation_reference_x = reference.x;
            drag->rotation_reference_y = reference.y;
        }
        drag->rotation_grab_x = pointer->x;
        drag->rotation_grab_y = pointer->y;
        drag->rotation_angle = 0.0;
    }
    // With both locks active under the pointer tool, a piece or partner carrying both lock flags
    // is not hovered.
    int both_locks = is_pointer_tool(figure) && is_move_lock_active(figure) && is_edit_lock_active(figure);
    const uint32_t locks = STATE_MOVE_LOCKED | STATE_EDIT_LOCKED;
    if (!(both_locks && (piece->flags & locks) == locks)) hover_piece(figure, piece);
    if (magnet.partner && !(both_locks && (magnet.partner->flags & locks) == locks))
        hover_piece(figure, magnet.partner);
    // The partners are recorded for group_snapped_pieces at the release; the second is null
    // without an aligned snap.
    drag->magnet_partners[0] = piece;
    drag->magnet_partners[1] = magnet.partner;
    // A piece held where its snap puts it was dragged too: the object drag
    // must not take the step and move it off by the pointer's displacement.
    return moved || magnet.found ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Rotation.

static void show_rotation_axis(Figure *figure, const Point2D *reference) {
    set_hover_info("hint_view_object_rotation_axis", figure, 0, 0);
    show_rotation_highlight(figure, reference);
}

int rotate_pieces(Figure *figure, int modifiers, const Point2D *pointer) {
    // Turns each free point of the rotation set about the stored reference by the change in the
    // pointer's angle, measured from the grab point, since the last applied step.
    if (!figure || !pointer || figure->drag.rotation.count == 0) return 0;
    DragState *drag = &figure->drag;
    // Unlike drag_pieces, a held piece does not force a step here.
    if (!figure->pointer.refresh && pointer->x == drag->last_x && pointer->y == drag->last_y) return 0;
    Point2D reference = {drag->rotation_reference_x, drag->rotation_reference_y};
    Point2D grab = {drag->rotation_grab_x, drag->rotation_grab_y};
    double angle = 0.0;
    if (compute_oriented_angle(&grab, &angle, &reference, pointer) != 1) return 0;
    // Angles above pi are taken as negative: 3pi/2 becomes -pi/2, so a small turn the other way
    // stays small.
    if (angle > M_PI) angle -= 2 * M_PI;
    snap_angle(&angle, figure, modifiers);
    // Only the increment is applied: with 0.3 already turned and a new angle of 0.5, the points
    // turn by 0.2.
    double turn = angle - drag->rotation_angle;
    if (turn == 0.0) return 0;
    // A point held by a move lock never turns. The set may hold one the
    // press did not check (a uniform piece hanging on the turned object
    // joins it whole), or the reference may have left a pinned pivot: a
    // locked point the turn would carry off holds the whole turn back, and
    // one on the reference is left exactly where it is.
    const int locks = is_move_lock_active(figure);
    for (int i = 0; locks && i < drag->rotation.count; ++i) {
        FigureObject *point = drag->rotation.objects[i];
        Point2D at;
        if (point->kind != KIND_POINT_FREE || !read_point(point, &at) || !is_move_blocked_by_lock(figure, point))
            continue;
        // A blocked point farther than LOCKED_PIVOT_REACH from the reference refuses the whole
        // turn before anything moves.
        if (hypot(at.x - reference.x, at.y - reference.y) > LOCKED_PIVOT_REACH) return 0;
    }
    double c = cos(turn), s = sin(turn);
    int moved = 0;
    for (int i = 0; i < drag->rotation.count; ++i) {
        FigureObject *point = drag->rotation.objects[i];
        Point2D at;
        // Points in the set that are not free points are skipped.
        if (point->kind != KIND_POINT_FREE || !read_point(point, &at)) continue;
        // A blocked point on the reference stays exactly where it is while the others turn.
        if (locks && is_move_blocked_by_lock(figure, point)) continue;
        Point2D r = sub(at, reference);
        Point2D to = {reference.x + c * r.x - s * r.y, reference.y + s * r.x + c * r.y};
        if (change_point_position(point, &to) == 1) moved = 1;
    }
    if (!moved) return 0;
    // The turn takes the piece off any snap an earlier step of this press
    // found: its partner must not be grouped with it at the release.
    drag->magnet_partners[0] = drag->magnet_partners[1] = nullptr;
    // The running angle grows only by what was applied.
    drag->rotation_angle += turn;
    show_rotation_axis(figure, &reference);
    // The piece caches hold pre-turn positions, so they are freed and the drag start is moved to
    // the pointer. The next drag_pieces step rebuilds the cache from the turned points and
    // measures from here.
    if (drag->pieces.count > 0) {
        free_drag_state_cache(drag->pieces.count, drag->pieces.objects);
        drag->piece_start_x = pointer->x;
        drag->piece_start_y = pointer->y;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Grouping at the release.

static int join_group(Figure *figure, FigureObject *group, FigureObject *object) {
    // Succeeds only when add_object_to_group answers 1; the figure is not used.
    return add_object_to_group(group, object) == 1;
}

// A piece joining a group moves to the group's layer.
static int join_group_on_its_layer(Figure *figure, FigureObject *group, FigureObject *piece) {
    if (!join_group(figure, group, piece)) return 0;
    // The piece and its dependants take the group's first layer; a group with no layer ids leaves
    // the layer unchanged.
    if (group->layer_count > 0 && group->layer_ids) set_dependants_layer(group->layer_ids[0], piece, figure);
    return 1;
}

int group_snapped_pieces(Figure *figure) {
    // At the release, groups the two partners the last drag step snapped. Only block-pattern
    // pieces are grouped, so tangram snaps never group. Partners already in one outermost group
    // are left as they are. If one is grouped, the other joins that group; otherwise a new group
    // takes both, or both of their outermost groups.
    if (!figure || !figure->objects) return 0;
    FigureObject *a = figure->drag.magnet_partners[0];
    FigureObject *b = figure->drag.magnet_partners[1];
    if (!a || !b || a == b) return 0;
    if (!(a->flags & STATE_BLOCK_PATTERN) || !(b->flags & STATE_BLOCK_PATTERN)) return 0;
    if (!is_polygon_interior_draggable(figure, a) || !is_polygon_interior_draggable(figure, b)) return 0;
    FigureObject *ga = get_outermost_group(a);
    FigureObject *gb = get_outermost_group(b);
    if (ga && ga == gb) return 0;
    if (ga && !gb) return join_group_on_its_layer(figure, ga, b);
    if (gb && !ga) return join_group_on_its_layer(figure, gb, a);
    FigureObject *group = create_group(figure->objects);
    if (!group) return 0;
    FigureObject *first = ga ? ga : a, *second = gb ? gb : b;
    // If either join or the tool's setup of the new group fails, both are taken out of it and the
    // new group is deleted.
    if (!join_group(figure, group, first) || !join_group(figure, group, second) ||
        on_tool_object_created(group, figure) < 0) {
        if (ga) join_group(figure, ga, a);
        remove_object_from_group(first, group);
        remove_object_from_group(second, group);
        delete_object_cascade(figure->objects, &group, delete_handler, figure);
        return 0;
    }
    // Listeners are told only when a new group was made; joining an existing group sends no
    // notice.
    notify(figure, figure->callbacks.notices.objects_changed);
    return 1;
}

// ---------------------------------------------------------------------------
// Flip.

int can_flip_piece(Figure *figure, FigureObject *object) {
    // Every parent must be a free point not blocked by a move lock, and no dependant may have a
    // uniform dependant; an object with no parents cannot flip.
    if (!figure || !object || object->parent_count < 1 || !object->parents) return 0;
    for (int i = 0; i < object->parent_count; ++i) {
        FigureObject *p = object->parents[i];
        if (!p || p->kind != KIND_POINT_FREE) return 0;
        if (is_move_blocked_by_lock(figure, p)) return 0;
    }
    for (int i = 0; i < object->dependant_count; ++i) {
        FigureObject *uniform = nullptr;
        if (find_uniform_dependant(object->dependants[i], figure, &uniform)) return 0;
    }
    return 1;
}

int flip_object(Figure *figure, FigureObject *object, int vertical) {
    // Mirrors the object, or its whole outermost group, in a line through the group's reference
    // point: a vertical line when vertical is nonzero, otherwise a horizontal one. Either all
    // members flip or none does. Returns 1 when any point moved.
    if (!figure || !object) return 0;
    FigureObject **members = nullptr;
    int count = 0;
    if (!get_piece_members(&members, &count, object, figure)) return 0;
    int ok = 1;
    // One member that cannot flip stops the loop and refuses the whole group.
    for (int i = 0; i < count && ok; ++i) ok = can_flip_piece(figure, members[i]);
    Point2D reference;
    if (ok) ok = get_piece_reference_point(object, figure, &reference);
    // Members sharing a point (a square cut along its diagonal) mirror it once.
    DragSet points = {0, 0, nullptr, 0, nullptr};
    for (int i = 0; i < count && ok; ++i)
        ok = append_unique_objects(&points, members[i]->parent_count, members[i]->parents) >= 0;
    release_block(members);
    int moved = 0;
    if (ok) {
        Point2D a = reference;
        // The mirror line runs through the reference and a point one unit away. With reference
        // (1,1) and vertical 0, the line is y = 1 and (2,3) goes to (2,-1); with vertical 1, the
        // line is x = 1 and (2,3) goes to (0,3).
        Point2D b = vertical ? Point2D{reference.x, reference.y + 1.0} : Point2D{reference.x + 1.0, reference.y};
        for (int i = 0; i < points.count; ++i) {
            Point2D at;
            if (!read_point(points.objects[i], &at)) continue;
            reflect_points_in_line(&at, &a, &b, 1);
            if (change_point_position(points.objects[i], &at) == 1) moved = 1;
        }
    }
    // The point set is released on every path.
    release_drag_set(&points);
    return moved;
}

int flip_selection_set_polygon(Figure *figure, int axis) {
    // The axis must be 0 or 1 and is passed on as vertical. Selected objects are tried in order,
    // and the first n-point or regular polygon that flips ends the call; family flags are not
    // tested here.
    if (!figure || (axis != 0 && axis != 1)) return 0;
    for (int i = 0; i < figure->selection.count && figure->selection.objects; ++i) {
        FigureObject *object = figure->selection.objects[i];
        if (is_piece_polygon(object) && flip_object(figure, object, axis) == 1) return 1;
    }
    return 0;
}
