// The drawable emitters (see drawable_emitters.h): view-pixel conversion,
// the slot fallbacks, arc flattening and the widget records.
#include "core/render/drawable_emitters.h"

#include "core/geometry/circle_sectors.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/geometry/space_kernel.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_styles.h"
#include "core/model/picking.h"
#include "core/base/shape_records.h"
#include "core/objects/buttons.h"
#include "core/objects/calculator_object.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/containers.h"
#include "core/objects/sliders.h"
#include "core/model/text_layout.h"
#include "core/render/drawing_bridge.h"
#include "core/render/figure_renderer.h"

#include <math.h>
#include <string.h>

// ---------------------------------------------------------------------------
// Drawable types: a column of the kind rows.

int get_drawable_type(int kind) {
    // Looks up the kind's row and returns its drawable type; a kind with no row counts as
    // DRAWABLE_NOTHING, so emit_object_drawable falls to its default case and draws nothing.
    const KindRow *row = get_kind_row(kind);
    return row ? row->traits.drawable_type : (int)DRAWABLE_NOTHING;
}

// ---------------------------------------------------------------------------
// Slots and pixels.

template <typename Slot>
static Slot slot_of(const Figure *figure, int index) {
    // Each slot is stored untyped in the figure's slot table and cast here to the signature its
    // index implies. A null slot means the host gave no such hook, and every emitter below checks
    // for that before calling.
    return reinterpret_cast<Slot>(figure->draw_callbacks.slots[index]);
}

// cm to view pixels: x = ox + sx.x, y = oy + sy.y (sy < 0 with the y flip);
// lengths and z scale by `length`.
struct PixelMap {
    // For example, zoom 2, 10 pixels per cm on both axes, origin (100, 200) and y_flip set give sx
    // = 20 and sy = -20, so the cm point (3, 4) maps to pixel (160, 120). length takes sx, so
    // radii, widths and z use the x scale only.
    double ox, oy, sx, sy, length;
};

// Rebuilt from the figure on every emit, so a zoom, origin or flip change made between two calls
// is picked up by the next one.
static PixelMap pixel_map(const Figure *figure) {
    const double sx = figure->zoom * figure->pixels_per_cm_x;
    const double sy = figure->zoom * figure->pixels_per_cm_y;
    return PixelMap{(double)figure->origin_x, (double)figure->origin_y, sx, figure->y_flip ? -sy : sy, sx};
}

static double px(const PixelMap &m, double x) { return m.ox + m.sx * x; }
static double py(const PixelMap &m, double y) { return m.oy + m.sy * y; }

// Writes the four corners as x, y pairs in the order given, eight doubles in all, which is the
// flat layout the quad, model and widget slots take.
static void corners_to_pixels(const PixelMap &m, const Point2D corners[4], double out[8]) {
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = px(m, corners[i].x);
        out[2 * i + 1] = py(m, corners[i].y);
    }
}

// A part's box as the widget records want it: (x0, y1), (x0, y0), (x1, y0), (x1, y1).
static void box_to_pixels(const PixelMap &m, double x0, double y0, double x1, double y1, double out[8]) {
    // Corner 0 is (x0, y1), and the corners run through (x0, y0) and (x1, y0) to (x1, y1),
    // whatever the sign of the y scale.
    const Point2D corners[4] = {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}};
    corners_to_pixels(m, corners, out);
}

// A scratch array of doubles on the stack up to its size, allocated beyond.
template <int StackSize>
struct ScratchDoubles {
    // When count is at most StackSize, data points at this buffer and nothing is allocated; a
    // count of 0 also uses it. When the heap allocation fails, data is null, and every caller
    // checks for that before writing.
    double local[StackSize];
    double *data;
    explicit ScratchDoubles(size_t count)
        : data(count <= (size_t)StackSize ? local
                                          : static_cast<double *>(allocate_block(count * sizeof(double)))) {}
    ~ScratchDoubles() {
        if (data != local) release_block(data);
    }
};

// The int twin of ScratchDoubles, with the same stack-or-heap rule and the same null data on a
// failed allocation; it holds the per-corner edge flags passed next to the triangle arrays.
template <int StackSize>
struct ScratchInts {
    int local[StackSize];
    int *data;
    explicit ScratchInts(size_t count)
        : data(count <= (size_t)StackSize ? local : static_cast<int *>(allocate_block(count * sizeof(int)))) {}
    ~ScratchInts() {
        if (data != local) release_block(data);
    }
};

// A growing list of points in cm, on the stack up to 512.
struct PointList {
    // The first 512 points live here; data moves to a heap block once they are used up. count is
    // the number of points held and capacity the room in data.
    Point2D local[512];
    Point2D *data;
    int count;
    int capacity;
    // Sticky: once a growth fails, every later add is ignored, and callers must test this flag
    // before they trust data and count.
    int failed;
    PointList() : data(local), count(0), capacity(512), failed(0) {}
    ~PointList() {
        if (data != local) release_block(data);
    }
    void add(Point2D p) {
        if (failed) return;
        if (count == capacity) {
            // Grows by half plus 128, so the first growth goes from 512 to 512 + 256 + 128 = 896
            // points.
            const int grown_capacity = capacity + capacity / 2 + 128;
            Point2D *grown = static_cast<Point2D *>(allocate_block((size_t)grown_capacity * sizeof(Point2D)));
            if (!grown) {
                failed = 1;
                return;
            }
            // Only the count points in use are copied. The old block is released only when it was
            // on the heap, never the inline array.
            memcpy(grown, data, (size_t)count * sizeof(Point2D));
            if (data != local) release_block(data);
            data = grown;
            capacity = grown_capacity;
        }
        data[count++] = p;
    }
};

// ---------------------------------------------------------------------------
// Primitives.

int emit_point(Figure *figure, const Point2D *point, const StyleAttributes *style) {
    // A point has no fallback: with no point slot it returns 0 and draws nothing.
    if (!figure || !point) return 0;
    FigurePointSlot slot = slot_of<FigurePointSlot>(figure, DRAW_SLOT_POINT);
    if (!slot) return 0;
    const PixelMap m = pixel_map(figure);
    slot(figure->draw_user_data, px(m, point->x), py(m, point->y), style);
    return 1;
}

// Prefers the segment slot. Failing that, it passes the same two points to the polyline slot as
// four doubles; the count given is in doubles, not points.
int emit_segment(Figure *figure, const Point2D *a, const Point2D *b, const StyleAttributes *style) {
    if (!figure || !a || !b) return 0;
    const PixelMap m = pixel_map(figure);
    const double v[4] = {px(m, a->x), py(m, a->y), px(m, b->x), py(m, b->y)};
    if (FigureSegmentSlot slot = slot_of<FigureSegmentSlot>(figure, DRAW_SLOT_SEGMENT)) {
        slot(figure->draw_user_data, v[0], v[1], v[2], v[3], style);
        return 1;
    }
    if (FigurePolylineSlot slot = slot_of<FigurePolylineSlot>(figure, DRAW_SLOT_POLYLINE)) {
        slot(figure->draw_user_data, 4, v, style);
        return 1;
    }
    return 0;
}

// Barbs of a vector drawn without the vector slot (cm).
static const double VECTOR_BARB_LENGTH = 0.25;
// Both barb sizes are in cm, so they are mapped by the figure's scale like any other point and
// grow with the zoom.
static const double VECTOR_BARB_HALF_WIDTH = 0.0875;

int emit_vector(Figure *figure, const Point2D *tail, const Point2D *head, const StyleAttributes *style) {
    if (!figure || !tail || !head) return 0;
    // A host vector slot gets only the two ends in pixels and draws its own head.
    if (FigureSegmentSlot slot = slot_of<FigureSegmentSlot>(figure, DRAW_SLOT_VECTOR)) {
        const PixelMap m = pixel_map(figure);
        slot(figure->draw_user_data, px(m, tail->x), py(m, tail->y), px(m, head->x), py(m, head->y), style);
        return 1;
    }
    // The drawn fallback is built only when the host has the segment slot itself. A host with just
    // a polyline slot gets nothing, even though emit_segment could serve it.
    if (!slot_of<FigureSegmentSlot>(figure, DRAW_SLOT_SEGMENT)) return 0;
    Point2D u = {head->x - tail->x, head->y - tail->y};
    const double length = hypot(u.x, u.y);
    // A zero-length vector leaves u at (0, 0), so both barbs collapse onto the head and three
    // zero-length segments are sent.
    if (length > 0) {
        u.x /= length;
        u.y /= length;
    }
    const Point2D back = {head->x - VECTOR_BARB_LENGTH * u.x, head->y - VECTOR_BARB_LENGTH * u.y};
    // side is u turned a quarter turn clockwise and scaled to the half width. For tail (0, 0) and
    // head (1, 0), u is (1, 0), back is (0.75, 0), side is (0, -0.0875), and the barbs end at
    // (0.75, -0.0875) and (0.75, 0.0875).
    const Point2D side = {VECTOR_BARB_HALF_WIDTH * u.y, -VECTOR_BARB_HALF_WIDTH * u.x};
    const Point2D barb_plus = {back.x + side.x, back.y + side.y};
    const Point2D barb_minus = {back.x - side.x, back.y - side.y};
    emit_segment(figure, tail, head, style);
    emit_segment(figure, head, &barb_plus, style);
    emit_segment(figure, head, &barb_minus, style);
    return 1;
}

// Needs at least two points. With no polyline slot it sends one segment for each consecutive pair,
// so n points become n - 1 segment calls.
int emit_polyline(Figure *figure, int count, const Point2D *points, const StyleAttributes *style) {
    if (!figure || !points || count < 2) return 0;
    FigurePolylineSlot polyline = slot_of<FigurePolylineSlot>(figure, DRAW_SLOT_POLYLINE);
    FigureSegmentSlot segment = slot_of<FigureSegmentSlot>(figure, DRAW_SLOT_SEGMENT);
    const PixelMap m = pixel_map(figure);
    if (!polyline) {
        if (!segment) return 0;
        for (int i = 0; i + 1 < count; ++i)
            segment(figure->draw_user_data, px(m, points[i].x), py(m, points[i].y), px(m, points[i + 1].x),
                    py(m, points[i + 1].y), style);
        return 1;
    }
    // Two doubles per point. Up to 256 points fit on the stack; more take a heap block that is
    // freed when v leaves scope.
    ScratchDoubles<512> v(2 * (size_t)count);
    if (!v.data) return 0;
    for (int i = 0; i < count; ++i) {
        v.data[2 * i] = px(m, points[i].x);
        v.data[2 * i + 1] = py(m, points[i].y);
    }
    // The polyline slot's count is in doubles, 2 * count, not in points.
    polyline(figure->draw_user_data, 2 * count, v.data, style);
    return 1;
}

// Pieces of an outline meet when their ends differ by less than this (cm).
static const double OUTLINE_JOIN_TOLERANCE = 1e-8;

// point_count counts points, and each consecutive pair of points is one piece, so pairs is the
// number of pieces. points holds two doubles per point, and piece i starts at points[4 * i].
int emit_outline_runs(Figure *figure, int point_count, const double *points, const StyleAttributes *style) {
    if (!figure || !points || point_count < 2) return 0;
    const int pairs = point_count / 2;
    // Without a polyline slot each piece goes out as its own segment, and the joining below is
    // skipped.
    if (!slot_of<FigurePolylineSlot>(figure, DRAW_SLOT_POLYLINE)) {
        if (!slot_of<FigureSegmentSlot>(figure, DRAW_SLOT_SEGMENT)) return 0;
        for (int i = 0; i < pairs; ++i) {
            const Point2D a = {points[4 * i], points[4 * i + 1]}, b = {points[4 * i + 2], points[4 * i + 3]};
            emit_segment(figure, &a, &b, style);
        }
        return 1;
    }
    PointList run;
    // Each run starts with the start of the first piece and then gains one end per piece, so a
    // chain of k joined pieces becomes a polyline of k + 1 points.
    run.add(Point2D{points[0], points[1]});
    for (int i = 0; i < pairs; ++i) {
        const Point2D end = {points[4 * i + 2], points[4 * i + 3]};
        run.add(end);
        // The next piece wraps to piece 0, so the last piece's end is compared with the first
        // start. A closed outline then stays one run; an open one flushes here and leaves a
        // one-point run that the final check skips.
        const int next = (i + 1) % pairs;
        const Point2D next_start = {points[4 * next], points[4 * next + 1]};
        if (fabs(end.x - next_start.x) >= OUTLINE_JOIN_TOLERANCE ||
            fabs(end.y - next_start.y) >= OUTLINE_JOIN_TOLERANCE) {
            // A failed growth makes the run incomplete, so the whole outline is abandoned rather
            // than drawn in part.
            if (run.failed) return 0;
            emit_polyline(figure, run.count, run.data, style);
            run.count = 0;
            run.add(next_start);
        }
    }
    if (run.failed) return 0;
    if (run.count >= 2) emit_polyline(figure, run.count, run.data, style);
    return 1;
}

int emit_polygon(Figure *figure, int count, const Point2D *vertices, int triangle_count,
                 const PolygonTriangle *triangles, const StyleAttributes *style) {
    // A polygon slot is required and there is no fallback. A null triangle array is taken as zero
    // triangles, and the slot then gets null for both the corners and the flags.
    if (!figure || !vertices || count < 3) return 0;
    FigurePolygonSlot slot = slot_of<FigurePolygonSlot>(figure, DRAW_SLOT_POLYGON);
    if (!slot) return 0;
    if (!triangles) triangle_count = 0;
    const PixelMap m = pixel_map(figure);
    ScratchDoubles<512> edges(4 * (size_t)count);
    ScratchDoubles<512> corners(6 * (size_t)triangle_count);
    ScratchInts<256> flags(3 * (size_t)triangle_count);
    if (!edges.data || !corners.data || !flags.data) return 0;
    // Each edge takes four doubles, from vertex i to vertex i + 1, and the last edge wraps to
    // vertex 0. For n vertices that is n closed edges, or 4n doubles.
    for (int i = 0; i < count; ++i) {
        const Point2D &a = vertices[i], &b = vertices[(i + 1) % count];
        edges.data[4 * i] = px(m, a.x);
        edges.data[4 * i + 1] = py(m, a.y);
        edges.data[4 * i + 2] = px(m, b.x);
        edges.data[4 * i + 3] = py(m, b.y);
    }
    // Each triangle takes six doubles of corners and three ints of edge flags, kept in the
    // triangle's own corner order.
    for (int t = 0; t < triangle_count; ++t)
        for (int k = 0; k < 3; ++k) {
            corners.data[6 * t + 2 * k] = px(m, triangles[t].corner[k].x);
            corners.data[6 * t + 2 * k + 1] = py(m, triangles[t].corner[k].y);
            flags.data[3 * t + k] = triangles[t].edge_flag[k];
        }
    slot(figure->draw_user_data, 4 * count, edges.data, 6 * triangle_count, triangle_count ? corners.data : nullptr,
         3 * triangle_count, triangle_count ? flags.data : nullptr, style);
    return 1;
}

// Filled discs go only through the disc slot. The radius in cm is scaled by m.length into pixels.
int emit_disc(Figure *figure, const Point2D *centre, double radius, const StyleAttributes *style) {
    if (!figure || !centre) return 0;
    FigureCircleSlot slot = slot_of<FigureCircleSlot>(figure, DRAW_SLOT_DISC);
    if (!slot) return 0;
    const PixelMap m = pixel_map(figure);
    slot(figure->draw_user_data, px(m, centre->x), py(m, centre->y), radius * m.length, style);
    return 1;
}

// ---------------------------------------------------------------------------
// Arcs.

static const double TWO_PI = 6.283185307179586;
// Longest sweep of one Bezier piece: a quarter turn and 1e-4, so that a sweep
// of exactly a quarter turn is one piece.
static const double ARC_PIECE_SWEEP = 1.5708963267948965;
// Caps the number of Bezier pieces; a full turn of 2pi gives 1 + floor(3.9997) = 4, so the cap
// holds whenever arc_sweep limits the sweep to 2pi.
static const int ARC_PIECES_MAX = 4;
// Past this depth a piece is accepted flat or not, so one Bezier piece yields at most 2^8 = 256
// sub-pieces.
static const int ARC_SUBDIVISION_DEPTH = 8;
// Inner control points this close to the chord (pixels) end the subdivision.
static const double ARC_FLATNESS_PIXELS = 0.5;

struct Bezier {
    Point2D p[4];
};

static double distance_to_line(const Point2D &q, const Point2D &a, const Point2D &b, double chord) {
    // The cross product of the chord and a - q, divided by the chord length, is the perpendicular
    // distance from q to the line through a and b.
    return fabs((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) / chord;
}

static Point2D middle(const Point2D &a, const Point2D &b) { return Point2D{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Halves the curve until both inner control points lie within the tolerance
// of the chord; each accepted piece adds its control polygon to the list.
static void flatten_bezier(const Bezier &curve, double tolerance, int depth, PointList *list) {
    // A piece whose ends coincide has no chord to measure against and is dropped without adding
    // any points.
    const double chord = hypot(curve.p[3].x - curve.p[0].x, curve.p[3].y - curve.p[0].y);
    if (!(chord > 0)) return;
    const int flat = distance_to_line(curve.p[1], curve.p[0], curve.p[3], chord) <= tolerance &&
                     distance_to_line(curve.p[2], curve.p[0], curve.p[3], chord) <= tolerance;
    if (flat || depth >= ARC_SUBDIVISION_DEPTH) {
        // Only the first accepted piece adds its start point. Later pieces start where the
        // previous one ended, so each adds its three other control points, and adjacent pieces
        // share no duplicate point.
        if (list->count == 0) list->add(curve.p[0]);
        for (int k = 1; k < 4; ++k) list->add(curve.p[k]);
        return;
    }
    // De Casteljau halving at t = 1/2: mid is the point on the curve, and the two halves keep the
    // original curve's shape exactly.
    const Point2D p01 = middle(curve.p[0], curve.p[1]), p12 = middle(curve.p[1], curve.p[2]),
                  p23 = middle(curve.p[2], curve.p[3]);
    const Point2D p012 = middle(p01, p12), p123 = middle(p12, p23);
    const Point2D mid = middle(p012, p123);
    flatten_bezier(Bezier{{curve.p[0], p01, p012, mid}}, tolerance, depth + 1, list);
    flatten_bezier(Bezier{{mid, p123, p23, curve.p[3]}}, tolerance, depth + 1, list);
}

// The cubic of one piece from p0 to p3 about the centre: control points on
// the end tangents, f = 4d / 3p of the way to where the tangents meet.
static Bezier arc_piece_bezier(const Point2D &c, double r, const Point2D &p0, const Point2D &p3) {
    // With m the distance from the centre to the chord's midpoint, d = r - m is the sagitta and p
    // = r*r/m - m is the distance from the chord's midpoint to the tangent crossing t.
    const Point2D mid = middle(p0, p3);
    const double m = hypot(mid.x - c.x, mid.y - c.y);
    Bezier curve = {{p0, p0, p3, p3}};
    // When the ends are opposite each other (m = 0) or the geometry is degenerate, the control
    // points stay on the ends and the piece is a straight chord.
    if (!(m > 0)) return curve;
    const double d = r - m;
    const double p = r * r / m - m;
    if (!(p > 0)) return curve;
    // For a quarter turn with r = 1: m = 0.7071, d = 0.2929 and p = 0.7071, so f = 1.1716 / 2.1213
    // = 0.5523 of the unit distance from each end to t.
    const double f = 4 * d / (3 * p);
    const Point2D t = {c.x + (mid.x - c.x) * r * r / (m * m), c.y + (mid.y - c.y) * r * r / (m * m)};
    curve.p[1] = Point2D{p0.x + f * (t.x - p0.x), p0.y + f * (t.y - p0.y)};
    curve.p[2] = Point2D{p3.x + f * (t.x - p3.x), p3.y + f * (t.y - p3.y)};
    return curve;
}

// The sweep from the start angle to the end angle counter-clockwise, in
// (0, 2pi]; 0 for none. Reduced in one step, so that huge angles cannot
// stall it.
static double arc_sweep(double start, double end) {
    // Equal or non-finite angles give no sweep, so flatten_arc returns 0 and nothing is drawn.
    if (!isfinite(start) || !isfinite(end) || start == end) return 0;
    double h = end - start;
    if (!isfinite(h)) return 0;
    // Only a negative difference is wrapped. For start 0 and end -pi/2, fmod leaves -pi/2 and
    // adding 2pi gives 3pi/2. A positive difference is not reduced; anything past 2pi, such as
    // 7pi, is clamped to a full turn.
    if (h < 0) {
        h = fmod(h, TWO_PI);
        if (h < 0) h += TWO_PI;
    }
    return h > TWO_PI ? TWO_PI : h;
}

// The flattened arc in cm; 0 when there is nothing to draw or memory ran out.
static int flatten_arc(const Figure *figure, const ArcPiece *arc, PointList *list) {
    // The start and end points are taken as given and are not checked to lie on the circle of this
    // radius; the angles only set the sweep and the number of pieces.
    const double r = arc->radius;
    if (!(r > 0) || !isfinite(r)) return 0;
    const double h = arc_sweep(arc->start_angle, arc->end_angle);
    if (!(h > 0)) return 0;
    // A sweep of pi/2 gives 1 + floor(0.99994) = 1 piece, pi gives 2, 3pi/2 gives 3 and 2pi gives
    // 4.
    int pieces = 1 + (int)floor(h / ARC_PIECE_SWEEP);
    if (pieces > ARC_PIECES_MAX) pieces = ARC_PIECES_MAX;
    const double scale = figure->zoom * figure->pixels_per_cm_x;
    // The half-pixel tolerance is turned into cm. With a zero or negative scale it is 0, so every
    // piece is split to the full depth.
    const double tolerance = scale > 0 ? ARC_FLATNESS_PIXELS / scale : 0;
    const Point2D &c = arc->centre;
    const Point2D s = arc->start;
    Point2D from = s;
    for (int i = 1; i <= pieces; ++i) {
        Point2D to = arc->end;
        if (i < pieces) {
            // Inner piece ends are found by rotating the start point by i/pieces of the sweep
            // about the centre. The last piece ends exactly on arc->end, so rounding cannot leave
            // a gap there.
            const double a = h * i / pieces;
            to = Point2D{c.x + (s.x - c.x) * cos(a) - (s.y - c.y) * sin(a),
                         c.y + (s.x - c.x) * sin(a) + (s.y - c.y) * cos(a)};
        }
        flatten_bezier(arc_piece_bezier(c, r, from, to), tolerance, 0, list);
        from = to;
    }
    // Returns 0 when a growth failed or when every piece had a zero chord and fewer than two
    // points were collected.
    return !list->failed && list->count >= 2;
}

int emit_arc(Figure *figure, const ArcPiece *arc, int fill, int triangulate, const StyleAttributes *style) {
    if (!figure || !arc) return 0;
    PointList list;
    if (!flatten_arc(figure, arc, &list)) return 0;
    // An unfilled arc is sent as an open polyline through the flattened points.
    if (!fill) return emit_polyline(figure, list.count, list.data, style);
    const int n = list.count;
    // For a fill the centre is appended after the n arc points, closing the region as a pie slice.
    // emit_polygon's closing edge then runs from the centre back to the arc's start.
    list.add(arc->centre);
    if (list.failed) return 0;
    if (!triangulate) return emit_polygon(figure, list.count, list.data, 0, nullptr, style);
    // A fan from the centre: the arc edges are outline, the two radii at the
    // ends too, the inner radii not.
    const int fan = n - 1;
    PolygonTriangle local[128];
    PolygonTriangle *triangles =
        fan <= 128 ? local : static_cast<PolygonTriangle *>(allocate_block((size_t)fan * sizeof(PolygonTriangle)));
    if (!triangles) return 0;
    for (int i = 0; i < fan; ++i) {
        triangles[i].corner[0] = arc->centre;
        triangles[i].corner[1] = list.data[i];
        triangles[i].corner[2] = list.data[i + 1];
        // Edge flags are in corner order: edge 0 (centre to arc point) is outline only on the
        // first triangle, edge 1 (along the arc) always is, and edge 2 (arc point back to centre)
        // only on the last.
        triangles[i].edge_flag[0] = i == 0;
        triangles[i].edge_flag[1] = 1;
        triangles[i].edge_flag[2] = i == fan - 1;
    }
    const int drawn = emit_polygon(figure, list.count, list.data, fan, triangles, style);
    if (triangles != local) release_block(triangles);
    return drawn;
}

// The circle slot draws the whole outline in one call. Without it, the fallback needs at least the
// polyline slot or the segment slot.
int emit_circle(Figure *figure, const Point2D *centre, double radius, const StyleAttributes *style) {
    if (!figure || !centre) return 0;
    const PixelMap m = pixel_map(figure);
    if (FigureCircleSlot slot = slot_of<FigureCircleSlot>(figure, DRAW_SLOT_CIRCLE)) {
        slot(figure->draw_user_data, px(m, centre->x), py(m, centre->y), radius * m.length, style);
        return 1;
    }
    if (!slot_of<FigurePolylineSlot>(figure, DRAW_SLOT_POLYLINE) &&
        !slot_of<FigureSegmentSlot>(figure, DRAW_SLOT_SEGMENT))
        return 0;
    const double cx = centre->x, cy = centre->y;
    // Only the first quarter, counter-clockwise from angle 0 to pi/2, is flattened; the other
    // three are derived from its points.
    const ArcPiece quarter = {*centre, radius, {cx + radius, cy}, {cx, cy + radius}, 0.0, TWO_PI / 4};
    PointList list;
    if (!flatten_arc(figure, &quarter, &list)) return 0;
    // The result of each quarter's polyline is not checked, so the function returns 1 once the
    // first quarter has flattened.
    emit_polyline(figure, list.count, list.data, style);
    // The other quarters: mirrored alternately in x and in y, each reversed so
    // that the four run on around the circle.
    for (int q = 1; q < 4; ++q) {
        for (int i = 0; i < list.count; ++i) {
            // q = 1 mirrors in x, q = 2 in y and q = 3 in x again, each applied to the previous
            // quarter. For example, (r, 0)->(0, r) mirrored in x and reversed becomes (0, r)->(-r,
            // 0), which starts where the previous quarter ended.
            if (q % 2)
                list.data[i].x = 2 * cx - list.data[i].x;
            else
                list.data[i].y = 2 * cy - list.data[i].y;
        }
        for (int i = 0, j = list.count - 1; i < j; ++i, --j) {
            const Point2D t = list.data[i];
            list.data[i] = list.data[j];
            list.data[j] = t;
        }
        emit_polyline(figure, list.count, list.data, style);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Quads, buttons, texts and round solids.

int emit_image(Figure *figure, const Point2D corners[4], const char *key, const StyleAttributes *style) {
    // The corners are mapped to pixels in their given order; the key is passed through unchanged
    // and may be null.
    if (!figure || !corners) return 0;
    FigureQuadSlot slot = slot_of<FigureQuadSlot>(figure, DRAW_SLOT_IMAGE);
    if (!slot) return 0;
    double v[8];
    corners_to_pixels(pixel_map(figure), corners, v);
    slot(figure->draw_user_data, key, 8, v, style);
    return 1;
}

// As emit_image, but the model's scale is also turned from cm into pixels with the figure's x
// scale.
int emit_model(Figure *figure, const Point2D corners[4], const char *key, double scale, const StyleAttributes *style) {
    if (!figure || !corners) return 0;
    FigureModelSlot slot = slot_of<FigureModelSlot>(figure, DRAW_SLOT_MODEL);
    if (!slot) return 0;
    const PixelMap m = pixel_map(figure);
    double v[8];
    corners_to_pixels(m, corners, v);
    slot(figure->draw_user_data, key, 8, v, scale * m.length, style);
    return 1;
}

// The position of a box object as drawn: projected into the 3D view unless
// the object stays upright on the screen.
static Point2D drawn_position(Figure *figure, const FigureObject *object, Point2D position) {
    // project_figure_point works on the local copy, so the caller's frame is left unchanged.
    if (!is_screen_aligned_object(object)) project_figure_point(&position, figure);
    return position;
}

static int emit_button(Figure *figure, FigureObject *button, int slot_index, const StyleAttributes *style) {
    FigureButtonSlot slot = slot_of<FigureButtonSlot>(figure, slot_index);
    if (!slot) return 0;
    Point2D position = {0, 0};
    double width = 0, height = 0;
    // The box frame, then the texts, must both be read before anything is drawn; if either read
    // fails, nothing is sent.
    if (!get_picking_object_services()->read_box_frame(button, &position, &width, &height)) return 0;
    char *text = nullptr, *command = nullptr;
    if (!query_button_texts(button, &text, &command)) return 0;
    position = drawn_position(figure, button, position);
    const PixelMap m = pixel_map(figure);
    // The y passed is the anchor's pixel y less the height in pixels. Width and height go into
    // pixels with the x scale.
    slot(figure->draw_user_data, text, px(m, position.x), py(m, position.y) - height * m.length, width * m.length,
         height * m.length, command, style);
    // Both texts are freed right after the call, so the slot must copy any text it wants to keep.
    release_block(text);
    release_block(command);
    return 1;
}

static int emit_text_zone_frame(Figure *figure, FigureObject *text, const StyleAttributes *style) {
    FigureBoxSlot slot = slot_of<FigureBoxSlot>(figure, DRAW_SLOT_TEXT_ZONE_FRAME);
    // Only text-zone objects get a frame; other texts return 0 here while their text is still
    // drawn by the caller.
    if (!slot || !is_text_zone_object(text)) return 0;
    Point2D position = {0, 0};
    double width = 0, height = 0;
    if (!get_picking_object_services()->read_box_frame(text, &position, &width, &height)) return 0;
    position = drawn_position(figure, text, position);
    const PixelMap m = pixel_map(figure);
    slot(figure->draw_user_data, px(m, position.x), py(m, position.y), width * m.length, height * m.length, style);
    return 1;
}

static int emit_cylinder_or_cone(Figure *figure, FigureObject *object, const StyleAttributes *style) {
    // A cylinder is tried first, so an object with both kinds of data is drawn as a cylinder; the
    // cone query runs only when no cylinder data is found.
    const CylinderData *cylinder = get_cylinder_data(object);
    const ConeData *cone = cylinder ? nullptr : get_cone_data(object);
    if (!cylinder && !cone) return 0;
    const CircleData &base = cylinder ? cylinder->base : cone->base;
    const double height = cylinder ? cylinder->height : cone->height;
    FigureRoundSolidSlot slot = slot_of<FigureRoundSolidSlot>(figure, cylinder ? DRAW_SLOT_CYLINDER : DRAW_SLOT_CONE);
    // A radius that is zero, negative or NaN sends nothing.
    if (!slot || !(base.radius > 0)) return 0;
    const PixelMap m = pixel_map(figure);
    slot(figure->draw_user_data, px(m, base.centre.x), py(m, base.centre.y), base.radius * m.length,
         height * m.length, style);
    return 1;
}

static int emit_sphere(Figure *figure, FigureObject *object, const StyleAttributes *style) {
    const SphereData *sphere = get_sphere_data(object);
    FigureCircleSlot slot = slot_of<FigureCircleSlot>(figure, DRAW_SLOT_SPHERE);
    if (!sphere || !slot) return 0;
    const PixelMap m = pixel_map(figure);
    // The sphere's foot point and its diameter, not its radius, are what the slot receives, both
    // in pixels.
    slot(figure->draw_user_data, px(m, sphere->foot.x), py(m, sphere->foot.y), sphere->diameter * m.length, style);
    return 1;
}

// ---------------------------------------------------------------------------
// Facets and solids.

// Distance of the two faces of an opaque facet from its plane (pixels).
static const double FACET_FACE_OFFSET = 0.1;
// Fill alpha above which a facet is opaque and drawn as two faces.
static const double FACET_OPAQUE_ALPHA = 0.95;

int emit_facet(Figure *figure, int count, const Point3D *vertices, const Point3D *normal, int triangle_count,
               const FacetTriangle *triangles, const StyleAttributes *style) {
    // Vertices take three doubles each: pixel x, pixel y, and z scaled by m.length, with no y flip
    // on z.
    if (!figure || !vertices || count < 3) return 0;
    FigureFaces3DSlot slot = slot_of<FigureFaces3DSlot>(figure, DRAW_SLOT_FACES_3D);
    if (!slot) return 0;
    if (!triangles) triangle_count = 0;
    const PixelMap m = pixel_map(figure);
    ScratchDoubles<512> v(3 * (size_t)count);
    ScratchDoubles<512> t(9 * (size_t)triangle_count);
    ScratchInts<256> flags(3 * (size_t)triangle_count);
    if (!v.data || !t.data || !flags.data) return 0;
    for (int i = 0; i < count; ++i) {
        v.data[3 * i] = px(m, vertices[i].x);
        v.data[3 * i + 1] = py(m, vertices[i].y);
        v.data[3 * i + 2] = vertices[i].z * m.length;
    }
    for (int k = 0; k < triangle_count; ++k)
        for (int j = 0; j < 3; ++j) {
            const Point3D &c = triangles[k].corner[j];
            t.data[9 * k + 3 * j] = px(m, c.x);
            t.data[9 * k + 3 * j + 1] = py(m, c.y);
            t.data[9 * k + 3 * j + 2] = c.z * m.length;
            flags.data[3 * k + j] = triangles[k].outline[j];
        }
    CoreView *view = figure->draw_user_data;
    const double *tri = triangle_count ? t.data : nullptr;
    const int *tri_flags = triangle_count ? flags.data : nullptr;
    double length = normal ? sqrt(normal->x * normal->x + normal->y * normal->y + normal->z * normal->z) : 0;
    // A facet with no style is never treated as opaque.
    const int opaque = style && style->fill_color[3] > FACET_OPAQUE_ALPHA;
    // A facet without a plane (a prism of height 0) has no sides to push apart.
    if (!opaque || !(length > 0) || !isfinite(length)) {
        slot(view, 3 * count, v.data, 9 * triangle_count, tri, 3 * triangle_count,
             tri_flags, style);
        return 1;
    }
    double offset[3] = {FACET_FACE_OFFSET * normal->x / length, FACET_FACE_OFFSET * normal->y / length,
                        FACET_FACE_OFFSET * normal->z / length};
    // The offset is added to pixel coordinates, and py has already negated y under the flip, so
    // the offset's y is flipped too to keep it along the normal as drawn.
    if (figure->y_flip) offset[1] = -offset[1];
    // i % 3 picks the x, y or z part of the offset for each stored double, in both the vertex and
    // the triangle arrays.
    for (int i = 0; i < 3 * count; ++i) v.data[i] += offset[i % 3];
    for (int i = 0; i < 9 * triangle_count; ++i) t.data[i] += offset[i % 3];
    slot(view, 3 * count, v.data, 9 * triangle_count, tri, 3 * triangle_count, tri_flags,
         style);
    // The back face: pushed the other way, its order and windings reversed.
    for (int i = 0; i < 3 * count; ++i) v.data[i] -= 2 * offset[i % 3];
    for (int i = 0; i < 9 * triangle_count; ++i) t.data[i] -= 2 * offset[i % 3];
    // Reversing the vertex order flips the winding of the outline so the back face faces the other
    // way.
    for (int i = 0, j = count - 1; i < j; ++i, --j)
        for (int a = 0; a < 3; ++a) {
            const double swap = v.data[3 * i + a];
            v.data[3 * i + a] = v.data[3 * j + a];
            v.data[3 * j + a] = swap;
        }
    for (int k = 0; k < triangle_count; ++k) {
        double *c = t.data + 9 * k;
        for (int a = 0; a < 3; ++a) {
            // Swapping corners b and c in each triangle reverses its winding; the flag swap below
            // keeps each flag on the same edge.
            const double swap = c[3 + a];
            c[3 + a] = c[6 + a];
            c[6 + a] = swap;
        }
        // Corners a, c, b: the edges a-c, c-b, b-a carry the flags of c-a, b-c, a-b.
        int *f = flags.data + 3 * k;
        const int swap = f[0];
        f[0] = f[2];
        f[2] = swap;
    }
    slot(view, 3 * count, v.data, 9 * triangle_count, tri, 3 * triangle_count, tri_flags,
         style);
    return 1;
}

// A facet object through its queries.
static int emit_facet_object(Figure *figure, FigureObject *facet, const StyleAttributes *style, int triangulate) {
    // query_facet_polygon returns a new vertex array; the facet's triangles are queried only when
    // triangulate is set. Both blocks are freed after the single emit_facet call.
    if (!slot_of<FigureFaces3DSlot>(figure, DRAW_SLOT_FACES_3D)) return 0;
    Point3D *vertices = nullptr;
    int count = 0, convex = 0;
    Point3D normal = {0, 0, 0};
    if (!query_facet_polygon(facet, &vertices, &count, &normal, &convex)) return 0;
    FacetTriangle *triangles = nullptr;
    int triangle_count = 0;
    if (triangulate) query_facet_triangles(facet, &triangles, &triangle_count);
    const int drawn = emit_facet(figure, count, vertices, &normal, triangle_count, triangles, style);
    release_block(triangles);
    release_block(vertices);
    return drawn;
}

// The solid's flags that do not pass to its facets: the lock looks.
static const int SOLID_FLAGS_KEPT_FROM_FACETS = DISPLAY_MOVE_LOCKED | DISPLAY_EDIT_LOCKED;

int emit_solid(Figure *figure, FigureObject *solid, const StyleAttributes *style, int triangulate) {
    // Only polyhedron solids and nets are walked; their facets are drawn one by one as dependants,
    // and no drawing is made for the solid itself.
    if (!figure || !solid || !style || !slot_of<FigureFaces3DSlot>(figure, DRAW_SLOT_FACES_3D)) return 0;
    if (!get_polyhedron_solid(solid) && !is_net_object(solid)) return 0;
    int drawn = 0;
    for (int i = 0; i < solid->dependant_count && solid->dependants; ++i) {
        FigureObject *facet = solid->dependants[i];
        // Facets that are missing, undefined, of another kind, or rejected by the draw filter are
        // skipped, and the loop goes on with the next dependant.
        if (!facet || !is_facet_kind(facet->kind) || !is_object_defined(facet) ||
            !passes_draw_filter(nullptr, figure, facet))
            continue;
        StyleAttributes merged;
        if (!get_object_style(facet, figure, &merged)) continue;
        // Each facet keeps its own style and gains the solid's display flags except the two lock
        // flags. It also takes the solid's stamp value, and the fade and effect phase when the
        // solid's flags carry them.
        merged.display_flags |= style->display_flags & ~SOLID_FLAGS_KEPT_FROM_FACETS;
        merged.stamp_value = style->stamp_value;
        if (style->display_flags & DISPLAY_FADE) merged.fade_opacity = style->fade_opacity;
        if (style->display_flags & DISPLAY_EFFECT_PHASE) merged.effect_phase = style->effect_phase;
        // The result is 1 if any facet drew, and 0 if none did or the solid had no dependants.
        drawn |= emit_facet_object(figure, facet, &merged, triangulate);
    }
    return drawn;
}

// ---------------------------------------------------------------------------
// Containers.

int emit_container_box(Figure *figure, const Point2D corners[4], const Point2D headers[3][4], int locked,
                       int triangulate, const StyleAttributes *style) {
    // The fill uses two triangles, 0-1-2 and 2-3-0. Flags {1, 1, 0} mark their two box sides as
    // outline and the shared diagonal as not.
    if (!figure || !corners || !style) return 0;
    int drawn = 0;
    if (style->filled) {
        PolygonTriangle halves[2] = {{{corners[0], corners[1], corners[2]}, {1, 1, 0}},
                                     {{corners[2], corners[3], corners[0]}, {1, 1, 0}}};
        drawn |= emit_polygon(figure, 4, corners, triangulate ? 2 : 0, triangulate ? halves : nullptr, style);
    }
    // The outline repeats corner 0 at the end to close the box, since emit_polyline does not close
    // it.
    const Point2D outline[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    drawn |= emit_polyline(figure, 5, outline, style);
    // Header strips are drawn only when the box is not locked and headers were given.
    if (locked || !headers) return drawn;
    StyleAttributes plain = *style;
    // Headers are drawn in a one-pixel, unfilled, unselected and unhovered copy of the style, so
    // selection and hover stay on the box outline alone.
    plain.display_flags &= ~(DISPLAY_SELECTED | DISPLAY_HOVERED);
    plain.pen_size = 1;
    plain.filled = 0;
    for (int h = 0; h < 3; ++h) {
        const Point2D strip[5] = {headers[h][0], headers[h][1], headers[h][2], headers[h][3], headers[h][0]};
        drawn |= emit_polyline(figure, 5, strip, &plain);
    }
    return drawn;
}

static int emit_container(Figure *figure, FigureObject *container, int triangulate, const StyleAttributes *style) {
    Point2D corners[4];
    if (!read_container_box(container, corners)) return 0;
    Point2D headers[3][4];
    const int has_headers = query_container_header_quads(container, headers);
    // A lock flag counts only while the figure's matching lock mode is active; either lock then
    // hides the headers.
    const int locked = ((container->flags & STATE_MOVE_LOCKED) && figure->modes.move_lock_active) ||
                       ((container->flags & STATE_EDIT_LOCKED) && figure->modes.edit_lock_active);
    return emit_container_box(figure, corners, has_headers ? headers : nullptr, locked, triangulate, style);
}

// ---------------------------------------------------------------------------
// Widgets.

static const char *const CALCULATOR_KEY_NAMES[25] = {
    nullptr, "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "CLEAR", "DELETE", "=", "/", "*", "-", "+",
    "TITLE", "EXPRESSION", "RESULT_SYMBOL", "RESULT", "CLOSE", "EXPRESSION_DISPLAY_MODE"};
// Keys with code 1 to 24 are named from the table above; entry 0 is null, so a code outside that
// range gets a null name.
enum { CALCULATOR_KEYS_MAX = 30, CALCULATOR_DISPLAY_MODE_KEY = 24, SLIDER_PARTS_MAX = 10 };

int emit_calculator_parts(Figure *figure, FigureObject *calculator, const int config[4], const Point2D frame[4],
                          int count, const CalculatorPartBox *parts, const char *expression, const char *result,
                          const StyleAttributes *style) {
    // Up to CALCULATOR_KEYS_MAX keys fit the fixed key array; a count of zero or over that limit
    // sends nothing.
    if (!figure || !config || !frame || !parts) return 0;
    FigureCalculatorSlot slot = slot_of<FigureCalculatorSlot>(figure, DRAW_SLOT_CALCULATOR);
    if (!slot || count < 1 || count > CALCULATOR_KEYS_MAX) return 0;
    const PixelMap m = pixel_map(figure);
    const PointerDisplay &pointer = figure->display;
    const int pressing_this = calculator && pointer.pressed_calculator == calculator;
    CalculatorKeyDrawing keys[CALCULATOR_KEYS_MAX];
    for (int i = 0; i < count; ++i) {
        const CalculatorPartBox &part = parts[i];
        CalculatorKeyDrawing &key = keys[i];
        key.name = part.code >= 1 && part.code <= 24 ? CALCULATOR_KEY_NAMES[part.code] : nullptr;
        // Hover shows only while no calculator at all is pressed. The hovered part code is not
        // compared against this calculator.
        key.hovered = !pointer.pressed_calculator && part.code == pointer.hovered_calculator_part;
        const int pressed_now = pressing_this && part.code == pointer.pressed_calculator_part;
        key.pressed = pressed_now ? pointer.pressed_calculator_state : 0;
        // A key being pressed on this calculator with a nonzero press state is also drawn hovered.
        if (pressed_now && key.pressed) key.hovered = 1;
        if (part.code == CALCULATOR_DISPLAY_MODE_KEY) {
            // The display-mode key shows the value_display switch as pressed, and shows it
            // inverted while it is itself being pressed, so the switch's next state is shown
            // during the press.
            key.pressed = config[3] ? 1 : 0;
            if (pressed_now && pointer.pressed_calculator_state) key.pressed = !key.pressed;
        }
        box_to_pixels(m, part.x0, part.y0, part.x1, part.y1, key.corners);
    }
    CalculatorDrawing record;
    record.expression = expression;
    record.result = result;
    corners_to_pixels(m, frame, record.frame);
    record.keys = keys;
    record.key_count = count;
    // The record points at the local keys array and at the caller's texts, so it is valid only
    // during this call.
    slot(figure->draw_user_data, &record, style);
    return 1;
}

int emit_slider_parts(Figure *figure, FigureObject *slider, int orientation, int tick_count, const Point2D frame[4],
                      int count, const SliderPartBox *parts, const StyleAttributes *style) {
    if (!figure || !frame || !parts) return 0;
    FigureSliderSlot slot = slot_of<FigureSliderSlot>(figure, DRAW_SLOT_SLIDER);
    // Parts are limited to SLIDER_PARTS_MAX. Type 1 is named THUMB, type 2 BAR, and other types
    // get a null name.
    if (!slot || count < 1 || count > SLIDER_PARTS_MAX) return 0;
    const PixelMap m = pixel_map(figure);
    const PointerDisplay &pointer = figure->display;
    SliderPartDrawing drawn[SLIDER_PARTS_MAX];
    for (int i = 0; i < count; ++i) {
        const SliderPartBox &part = parts[i];
        SliderPartDrawing &d = drawn[i];
        d.name = part.type == 1 ? "THUMB" : part.type == 2 ? "BAR" : nullptr;
        // Hover and press count only for the hovered or pressed slider matching this one, so a
        // null slider shows neither.
        d.hovered = slider && pointer.hovered_slider == slider && part.type == pointer.hovered_slider_part;
        const int pressed_now = slider && pointer.pressed_slider == slider && part.type == pointer.pressed_slider_part;
        d.pressed = pressed_now ? pointer.pressed_slider_state : 0;
        if (d.pressed) d.hovered = 1;
        box_to_pixels(m, part.x0, part.y0, part.x1, part.y1, d.corners);
    }
    SliderDrawing record;
    corners_to_pixels(m, frame, record.frame);
    record.orientation = orientation;
    record.tick_count = tick_count;
    record.parts = drawn;
    record.part_count = count;
    slot(figure->draw_user_data, &record, style);
    return 1;
}

static const char *const MCQ_PART_NAMES[4] = {nullptr, "QUESTION_AREA", "RESPONSE_AREA", "RESPONSE_CHECKBOX"};
enum { MCQ_AREAS_ON_STACK = 11, MCQ_RESPONSE_AREA = 2, MCQ_RESPONSE_CHECKBOX = 3 };

// The check box of a response takes the hover and press of its text area.
static void share_area_with_checkbox(McqAreaDrawing *areas, const McqPartBox *parts, int count, int response) {
    // Finds the first response area with this response; with none, nothing is copied.
    const McqAreaDrawing *area = nullptr;
    for (int i = 0; i < count && !area; ++i)
        if (parts[i].type == MCQ_RESPONSE_AREA && parts[i].response == response) area = &areas[i];
    if (!area) return;
    for (int i = 0; i < count; ++i)
        if (parts[i].type == MCQ_RESPONSE_CHECKBOX && parts[i].response == response) {
            // Every check box of the response takes the area's three states, including any it had
            // from its own match in the main loop.
            areas[i].hovered = area->hovered;
            areas[i].pressed = area->pressed;
            areas[i].released_by_other = area->released_by_other;
        }
}

int emit_mcq_parts(Figure *figure, FigureObject *mcq, const Point2D frame[4], int count, const McqPartBox *parts,
                   const StyleAttributes *style) {
    // A negative count, or a positive count with no parts, is rejected. A count of 0 is sent as an
    // empty record.
    if (!figure || !frame || count < 0 || (count > 0 && !parts)) return 0;
    FigureMcqSlot slot = slot_of<FigureMcqSlot>(figure, DRAW_SLOT_MCQ);
    if (!slot) return 0;
    McqAreaDrawing local[MCQ_AREAS_ON_STACK];
    McqAreaDrawing *areas = local;
    if (count > MCQ_AREAS_ON_STACK)
        areas = static_cast<McqAreaDrawing *>(alloc_zeroed_block((size_t)count * sizeof(McqAreaDrawing)));
    if (!areas) return 0;
    // Zeroing both buffers means the text pointers start null, so the cleanup loop below can free
    // every area whether or not its texts were copied.
    zero_block((size_t)count * sizeof(McqAreaDrawing), areas);
    const PixelMap m = pixel_map(figure);
    const PointerDisplay &pointer = figure->display;
    const int hovering = mcq && pointer.hovered_mcq == mcq;
    const int pressing = mcq && pointer.pressed_mcq == mcq;
    int copied = 1;
    for (int i = 0; i < count; ++i) {
        const McqPartBox &part = parts[i];
        McqAreaDrawing &a = areas[i];
        a.name = part.type >= 1 && part.type <= 3 ? MCQ_PART_NAMES[part.type] : nullptr;
        a.radio = part.radio;
        a.font_size = part.font_size;
        // Texts are duplicated only for parts that have text; font name and style are copied
        // alongside. A failed copy clears copied, but the loop still finishes so every copy can be
        // freed.
        if (part.text) {
            a.text = duplicate_text(part.text);
            a.font_name = duplicate_text(part.font_name);
            a.font_style = duplicate_text(part.font_style);
            copied &= a.text && (!part.font_name || a.font_name) && (!part.font_style || a.font_style);
        }
        a.hovered = hovering && part.type == pointer.hovered_mcq_part && part.response == pointer.hovered_mcq_response;
        if (pressing && part.type == pointer.pressed_mcq_part && part.response == pointer.pressed_mcq_response) {
            a.pressed = pointer.pressed_mcq_state;
            a.hovered = 1;
        }
        // A checked response is shown as released while a different response of this question is
        // pressed.
        a.released_by_other = pressing && part.checked && part.response >= 0 &&
                              part.response != pointer.pressed_mcq_response;
        // A checked response inverts its press state: checked and not pressed draws as pressed,
        // and checked and pressed draws as not.
        if (part.checked && part.response >= 0) a.pressed = !a.pressed;
        box_to_pixels(m, part.x0, part.y0, part.x1, part.y1, a.corners);
    }
    // Shared after the loop, so a check box shows the final states of its response area, including
    // the inversion for checked parts.
    if (hovering && pointer.hovered_mcq_part == MCQ_RESPONSE_AREA && pointer.hovered_mcq_response >= 0)
        share_area_with_checkbox(areas, parts, count, pointer.hovered_mcq_response);
    if (pressing && pointer.pressed_mcq_part == MCQ_RESPONSE_AREA && pointer.pressed_mcq_response >= 0)
        share_area_with_checkbox(areas, parts, count, pointer.pressed_mcq_response);
    // The record is sent only when every text copy succeeded; the result returned is that same
    // success flag.
    if (copied) {
        McqDrawing record;
        corners_to_pixels(m, frame, record.frame);
        record.areas = count ? areas : nullptr;
        record.area_count = count;
        slot(figure->draw_user_data, &record, style);
    }
    // The copied texts are freed after the call, so the slot must copy any it keeps.
    for (int i = 0; i < count; ++i) {
        release_block(const_cast<char *>(areas[i].text));
        release_block(const_cast<char *>(areas[i].font_name));
        release_block(const_cast<char *>(areas[i].font_style));
    }
    if (areas != local) release_block(areas);
    return copied;
}

// A laid-out calculator: its four switches, box, key records (room for
// CALCULATOR_KEYS_MAX) and new copies of its shown texts; 0 before a layout.
static int query_calculator_drawing(FigureObject *calculator, int out_config[4], Point2D out_frame[4], int *out_count,
                                    CalculatorPartBox *out_parts, char **out_expression, char **out_result) {
    // The configuration and count are cleared first, so a failed query leaves zeros for the
    // caller.
    zero_block(sizeof(int) * 4, out_config);
    *out_count = 0;
    const CalculatorData *data = get_calculator_data(calculator);
    // A calculator with more keys than CALCULATOR_KEYS_MAX fails before anything is written to
    // out_parts, since the caller's array holds only that many.
    if (!data || data->key_count > CALCULATOR_KEYS_MAX || !read_calculator_box(calculator, out_frame) ||
        !format_calculator_expression(out_expression, calculator, out_result))
        return 0;
    out_config[0] = data->config.cellphone_keyboard;
    out_config[1] = data->config.expression_mode_button;
    out_config[2] = data->config.automatic_evaluation;
    out_config[3] = data->config.value_display;
    for (int i = 0; i < data->key_count; ++i) {
        const CalculatorKey &key = data->keys[i];
        // Keys are copied in order as code, left, bottom, right and top, which match the part
        // box's x0, y0, x1 and y1.
        out_parts[i] = CalculatorPartBox{key.code, key.left, key.bottom, key.right, key.top};
    }
    *out_count = data->key_count;
    return 1;
}

int emit_calculator(Figure *figure, FigureObject *calculator, const StyleAttributes *style) {
    if (!figure || !calculator || !slot_of<FigureCalculatorSlot>(figure, DRAW_SLOT_CALCULATOR)) return 0;
    int config[4] = {0, 0, 0, 0};
    Point2D frame[4];
    CalculatorPartBox parts[CALCULATOR_KEYS_MAX];
    int count = 0;
    char *expression = nullptr, *result = nullptr;
    // The expression and result texts are new copies and are freed after the draw, whatever the
    // draw returned.
    if (!query_calculator_drawing(calculator, config, frame, &count, parts, &expression, &result)) return 0;
    const int drawn = emit_calculator_parts(figure, calculator, config, frame, count, parts, expression, result, style);
    release_block(expression);
    release_block(result);
    return drawn;
}

static int emit_slider(Figure *figure, FigureObject *slider, const StyleAttributes *style) {
    if (!slot_of<FigureSliderSlot>(figure, DRAW_SLOT_SLIDER)) return 0;
    int orientation = 0, ticks = 0, count = 0;
    Point2D frame[4];
    SliderPartBox parts[SLIDER_PARTS_MAX];
    // The slider's frame and parts are filled into local arrays sized SLIDER_PARTS_MAX.
    if (!query_slider_drawing(slider, &orientation, &ticks, frame, &count, parts)) return 0;
    return emit_slider_parts(figure, slider, orientation, ticks, frame, count, parts, style);
}

// A question's laid-out box and a new array of its parts (the caller frees
// it; the texts are borrowed from the question); 0 before a layout.
static int query_mcq_drawing(FigureObject *mcq, Point2D out_frame[4], int *out_count, McqPartBox **out_parts) {
    // The frame, count and parts are cleared first, so a failed query leaves nothing for the
    // caller to free.
    zero_block(sizeof(Point2D) * 4, out_frame);
    *out_count = 0;
    *out_parts = nullptr;
    const McqData *question = get_mcq_data(mcq);
    // A question with no positive width and height has no layout and draws nothing.
    if (!question || !(question->width > 0) || !(question->height > 0)) return 0;
    McqPartBox *parts = nullptr;
    // A question with no parts still succeeds with count 0 and a null array, and is drawn as a
    // frame with no areas.
    if (question->part_count > 0 && question->parts) {
        parts = static_cast<McqPartBox *>(alloc_zeroed_block(question->part_count * sizeof(McqPartBox)));
        if (!parts) return 0;
        for (int i = 0; i < question->part_count; ++i) {
            const McqLayoutPart &p = question->parts[i];
            parts[i] = McqPartBox{p.kind,   p.response, p.checked, p.radio,  p.text, p.font_name,
                                  p.font_style, p.font_size, p.left,    p.bottom, p.right, p.top};
        }
    }
    for (int i = 0; i < 4; ++i) out_frame[i] = question->box[i];
    *out_count = parts ? question->part_count : 0;
    *out_parts = parts;
    return 1;
}

static int emit_mcq(Figure *figure, FigureObject *mcq, const StyleAttributes *style) {
    // The parts array comes from query_mcq_drawing and is freed here after the draw; its texts
    // stay owned by the question.
    if (!slot_of<FigureMcqSlot>(figure, DRAW_SLOT_MCQ)) return 0;
    Point2D frame[4];
    McqPartBox *parts = nullptr;
    int count = 0;
    if (!query_mcq_drawing(mcq, frame, &count, &parts)) return 0;
    const int drawn = emit_mcq_parts(figure, mcq, frame, count, parts, style);
    release_block(parts);
    return drawn;
}

// ---------------------------------------------------------------------------
// One object.

// A vector whose clipped head is its own head within this (cm) keeps its head.
static const double VECTOR_HEAD_TOLERANCE = 1e-8;

static int emit_circle_drawable(Figure *figure, FigureObject *object, const DrawShape *shape,
                                const StyleAttributes *style) {
    Point2D centre = {0, 0};
    double radius = 0;
    // Angle marks take their centre and radius from their own query; other circle-like kinds use
    // the circle query.
    const int mark = is_anglemark_object(object);
    const int found = mark ? query_anglemark_geometry(object, &centre, &radius)
                           : query_circle_center_radius(object, &centre, &radius);
    if (!found) return 0;
    int drawn = 0;
    // Arcs are never filled as discs; any other filled circle draws its disc first, under the
    // outline.
    if (style->filled && !is_arc_object(object)) drawn |= emit_disc(figure, &centre, radius, style);
    if (mark && shape->points_as_polyline) {
        double pairs[2 * DRAW_SHAPE_POINTS];
        // A shape count outside 1 to DRAW_SHAPE_POINTS is treated as 0, which emit_outline_runs
        // rejects, so only the disc can draw.
        const int n = shape->count > 0 && shape->count <= DRAW_SHAPE_POINTS ? shape->count : 0;
        for (int i = 0; i < n; ++i) {
            pairs[2 * i] = shape->points[i].x;
            pairs[2 * i + 1] = shape->points[i].y;
        }
        return drawn | emit_outline_runs(figure, n, pairs, style);
    }
    // DRAW_SHAPE_WHOLE_CIRCLE as the count means the outline is not clipped, and the full circle
    // is drawn.
    if (shape->count == DRAW_SHAPE_WHOLE_CIRCLE) return drawn | emit_circle(figure, &centre, radius, style);
    // Otherwise the points come in pairs of start and end, with params giving their angles; each
    // pair is one unfilled arc.
    for (int i = 0; i + 1 < shape->count && i + 1 < DRAW_SHAPE_POINTS; i += 2) {
        const ArcPiece piece = {centre, radius, shape->points[i], shape->points[i + 1], shape->params[i],
                                shape->params[i + 1]};
        drawn |= emit_arc(figure, &piece, 0, 0, style);
    }
    return drawn;
}

static int emit_polygon_drawable(Figure *figure, FigureObject *object, const DrawShape *shape,
                                 const StyleAttributes *style, int triangulate) {
    int drawn = 0;
    // Only polygon kinds are filled. Other kinds drawn as polygons get only their outline runs.
    if (style->filled && is_polygon_kind(object->kind)) {
        const Point2D *vertices = nullptr;
        int count = 0;
        if (query_polygon_vertices(object, &vertices, &count) && count >= 3) {
            PolygonTriangle *triangles = nullptr;
            int triangle_count = 0;
            if (triangulate) query_polygon_triangles(object, &triangles, &triangle_count);
            drawn |= emit_polygon(figure, count, vertices, triangle_count, triangles, style);
            release_block(triangles);
        }
    }
    if (shape->count > 0 && shape->polyline) drawn |= emit_outline_runs(figure, shape->count, shape->polyline, style);
    return drawn;
}

static int emit_sector_drawable(Figure *figure, FigureObject *object, const DrawShape *shape,
                                const StyleAttributes *style, int triangulate) {
    Point2D centre = {0, 0};
    double radius = 0;
    // A sector's fill is built from its own arc data, while its outline follows the shape's
    // clipped arcs and extra segments.
    if (!query_circlesector_geometry(object, &centre, &radius)) return 0;
    int drawn = 0;
    const CircleSectorData *sector = get_circlesector_data(object);
    if (style->filled && sector) {
        const ArcData &arc = sector->arc;
        // The fill's angles run from the circle's phase to phase plus sweep, and its end points
        // are the arc's two ends.
        ArcPiece own = {centre, radius, arc.first_end, arc.second_end, arc.circle.phase, arc.circle.phase + arc.sweep};
        // A clockwise sector is the same region swept the other way.
        if (arc.sweep < 0)
            own = ArcPiece{centre, radius, arc.second_end, arc.first_end, own.end_angle, own.start_angle};
        drawn |= emit_arc(figure, &own, 1, triangulate, style);
    }
    for (int i = 0; i + 1 < shape->count && i + 1 < DRAW_SHAPE_POINTS; i += 2) {
        const ArcPiece piece = {centre, radius, shape->points[i], shape->points[i + 1], shape->params[i],
                                shape->params[i + 1]};
        drawn |= emit_arc(figure, &piece, 0, 0, style);
    }
    // Extra points come in pairs, each pair drawn as one segment.
    for (int i = 0; i + 1 < shape->extra_count && i + 1 < DRAW_SHAPE_EXTRA; i += 2)
        drawn |= emit_segment(figure, &shape->extra[i], &shape->extra[i + 1], style);
    return drawn;
}

int emit_object_drawable(FigureObject *object, const DrawShape *shape, const StyleAttributes *style, Figure *figure,
                         int triangulate) {
    // Dispatches on the kind's drawable type. Most cases return 1 when something was sent to the
    // host and 0 otherwise.
    if (!object || !shape || !style || !figure) return 0;
    switch (get_drawable_type(object->kind)) {
        case DRAWABLE_POINT:
            // A point or line draws only when the shape holds exactly the number of points it
            // needs.
            return shape->count == 1 && emit_point(figure, &shape->points[0], style);
        case DRAWABLE_LINE:
            return shape->count == 2 && emit_segment(figure, &shape->points[0], &shape->points[1], style);
        case DRAWABLE_VECTOR: {
            Point2D tail = {0, 0}, head = {0, 0};
            if (shape->count != 2 || !query_vector_points(object, &tail, &head)) return 0;
            const Point2D &end = shape->points[1];
            // When the shape's end is the object's own head, within the tolerance, the vector is
            // drawn with its arrow. A shape clipped short of the head is drawn as a plain segment.
            if (fabs(end.x - head.x) < VECTOR_HEAD_TOLERANCE && fabs(end.y - head.y) < VECTOR_HEAD_TOLERANCE)
                return emit_vector(figure, &shape->points[0], &end, style);
            return emit_segment(figure, &shape->points[0], &end, style);
        }
        case DRAWABLE_CIRCLE:
            return emit_circle_drawable(figure, object, shape, style);
        case DRAWABLE_POLYGON:
            return emit_polygon_drawable(figure, object, shape, style, triangulate);
        case DRAWABLE_TEXT: {
            int drawn = 0;
            // A text being edited is not drawn here, but its zone frame still is.
            if (figure->edited_text != object) drawn |= draw_text_object(figure, object, style);
            return drawn | emit_text_zone_frame(figure, object, style);
        }
        case DRAWABLE_IMAGE: {
            Point2D corners[4];
            char *key = nullptr;
            // read_media_frame returns a new key, which is freed after the image is sent.
            if (!get_picking_object_services()->read_media_frame(object, corners, &key)) return 0;
            const int drawn = emit_image(figure, corners, key, style);
            release_block(key);
            return drawn;
        }
        case DRAWABLE_SOLID:
            return emit_solid(figure, object, style, triangulate);
        case DRAWABLE_CYLINDER_OR_CONE:
            return emit_cylinder_or_cone(figure, object, style);
        case DRAWABLE_SPHERE:
            return emit_sphere(figure, object, style);
        case DRAWABLE_MACRO_FACET:
            return emit_facet_object(figure, object, style, triangulate);
        case DRAWABLE_SECTOR:
            return emit_sector_drawable(figure, object, shape, style, triangulate);
        case DRAWABLE_MODEL: {
            Point2D corners[4];
            double scale = 0;
            char *key = nullptr;
            if (!get_picking_object_services()->read_model3_frame(object, corners, &scale, &key)) return 0;
            const int drawn = emit_model(figure, corners, key, scale, style);
            release_block(key);
            return drawn;
        }
        case DRAWABLE_TEXT_BUTTON:
            // A text button being edited draws nothing; icon buttons have no such check.
            return figure->edited_text != object && emit_button(figure, object, DRAW_SLOT_TEXT_BUTTON, style);
        case DRAWABLE_ICON_BUTTON:
            return emit_button(figure, object, DRAW_SLOT_ICON_BUTTON, style);
        case DRAWABLE_FACET: {
            FigureObject *solid = get_parent(object, 0);
            // A lone facet is drawn only when its parent solid is hidden; a facet with no parent
            // draws nothing.
            return solid && (solid->flags & STATE_HIDDEN) && emit_facet_object(figure, object, style, triangulate);
        }
        case DRAWABLE_CONTAINER:
            return emit_container(figure, object, triangulate, style);
        case DRAWABLE_SLIDER:
            return emit_slider(figure, object, style);
        case DRAWABLE_MCQ:
            return emit_mcq(figure, object, style);
        default:
            return 0;
    }
}
