// Walks over an object's dependants that read the figure's own state (move
// locks, selection, containers), and the compaction of a pick list by shape
// (see object_walks.h).
#include "core/model/object_walks.h"

#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/graph/graph_walk.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/objects/containers.h"

#include <math.h>

// Two lines count as one hit within this angle, and two circles within this
// distance of centre and radius.
static const double COINCIDENT_COS = 0.9998476951563913;  // cos 1 degree
static const double COINCIDENT_SIN = 0.0174524064372835;  // sin 1 degree
static const double COINCIDENT_CIRCLE = 0.1;

// What a hit is compared by: a line's point and unit direction, or a
// circle's centre and radius.
struct HitShape {
    int type;  // 0 neither, 1 line, 2 circle
    int bin;
    Point2D point, direction;
    double radius;
};

// Lines are binned by whole degrees of direction (mod 180), circles by tenths
// of radius, so that a hit is compared only with kept hits of its own and the
// neighbouring bins: a pick of many distinct lines stays near linear. A large
// pick takes more circle bins so that each holds few circles.
enum { LINE_BINS = 180, CIRCLE_BINS = 1024, CIRCLE_BINS_MAX = 16384 };

static void read_hit_shape(FigureObject *object, HitShape *shape, int circle_bins) {
    zero_block(sizeof *shape, shape);
    if (is_line_object(object) && query_line_origin_direction(object, &shape->point, &shape->direction)) {
        double length = hypot(shape->direction.x, shape->direction.y);
        if (!(length > 0.0)) return;
        shape->direction.x /= length;
        shape->direction.y /= length;
        double degrees = atan2(shape->direction.y, shape->direction.x) * (180.0 / 3.141592653589793);
        if (degrees < 0.0) degrees += 180.0;
        int bin = (int)degrees;
        shape->bin = bin >= LINE_BINS ? 0 : bin < 0 ? 0 : bin;
        shape->type = 1;
    } else if (is_circle_object(object) && query_circle_center_radius(object, &shape->point, &shape->radius) &&
               isfinite(shape->radius)) {
        double tenth = floor(shape->radius / COINCIDENT_CIRCLE);
        shape->bin = (int)fmod(tenth < 0 ? -tenth : tenth, (double)circle_bins);
        shape->type = 2;
    }
}

static int shapes_coincide(const HitShape *first, const HitShape *later) {
    if (first->type == 1) {
        const Point2D &d1 = first->direction;
        if (fabs(d1.x * later->direction.x + d1.y * later->direction.y) < COINCIDENT_COS) return 0;
        Point2D to = {later->point.x - first->point.x, later->point.y - first->point.y};
        double length = hypot(to.x, to.y);
        if (length == 0.0) return 1;
        return fabs((to.x * d1.y - to.y * d1.x) / length) <= COINCIDENT_SIN;
    }
    return fabs(first->radius - later->radius) <= COINCIDENT_CIRCLE &&
           hypot(first->point.x - later->point.x, first->point.y - later->point.y) <= COINCIDENT_CIRCLE;
}

int drop_coincident_hits(FigureObject **objects, int *count) {
    if (!count || (*count > 0 && !objects)) return 0;
    int n = *count;
    if (n <= 1) return 1;
    // One block: the shapes, the chain of kept hits per bin, the bin heads.
    int circle_bins = CIRCLE_BINS;
    while (circle_bins < CIRCLE_BINS_MAX && circle_bins * 4 < n) circle_bins *= 2;
    size_t size = sizeof(HitShape) * (size_t)n + sizeof(int) * ((size_t)n + LINE_BINS + circle_bins);
    HitShape *shapes = static_cast<HitShape *>(allocate_block(size));
    if (!shapes) return 0;
    int *next = reinterpret_cast<int *>(shapes + n);
    int *heads[3] = {nullptr, next + n, next + n + LINE_BINS};
    int bins[3] = {0, LINE_BINS, circle_bins};
    for (int b = 0; b < LINE_BINS + circle_bins; ++b) heads[1][b] = -1;
    int kept = 0;
    for (int j = 0; j < n; ++j) {
        // Many hits lie apart in memory: their header and payload are asked for ahead.
        if (j + 8 < n)
            for (int offset = 0; offset < (int)sizeof(FigureObject) + 128; offset += 64)
                __builtin_prefetch(reinterpret_cast<const char *>(objects[j + 8]) + offset);
        HitShape shape;
        read_hit_shape(objects[j], &shape, circle_bins);
        int duplicate = 0;
        for (int k = -1; k <= 1 && shape.type && !duplicate; ++k) {
            int bin = (shape.bin + k + bins[shape.type]) % bins[shape.type];
            for (int i = heads[shape.type][bin]; i >= 0 && !duplicate; i = next[i])
                duplicate = shapes_coincide(&shapes[i], &shape);
        }
        if (duplicate) continue;
        shapes[kept] = shape;
        if (shape.type) {
            next[kept] = heads[shape.type][shape.bin];
            heads[shape.type][shape.bin] = kept;
        }
        objects[kept++] = objects[j];
    }
    release_block(shapes);
    *count = kept;
    return 1;
}

// ---------------------------------------------------------------------------
// Walks of the pieces, the hover and the click actions.

static int find_move_locked(FigureObject *object, int depth, void *unused) {
    if (depth > 0 && is_carried_kind(object->kind)) return 1;
    return object->flags & STATE_MOVE_LOCKED ? 2 : 1;
}

int is_move_blocked_by_lock(Figure *figure, const FigureObject *object) {
    if (!figure || !object || !is_move_lock_active(figure)) return 0;
    // The walk only reads; it takes a mutable start for its frames.
    FigureObject *start = const_cast<FigureObject *>(object);
    return walk_object_graph(find_move_locked, nullptr, figure, start, WALK_DEPENDANTS) == 2 ? 1 : 0;
}

static int clear_selected(FigureObject *object, int depth, void *figure) {
    if (object->flags & STATE_SELECTED) set_object_selected(static_cast<Figure *>(figure), object, 0);
    return 1;
}

int deselect_with_dependants(FigureObject *object, Figure *figure) {
    if (!object) return 0;
    walk_object_graph(clear_selected, figure, figure, object, WALK_DEPENDANTS);
    return 1;
}

// A chain of containers holding containers is followed this far at most, so
// that a chain looping back on itself cannot hang the test.
enum { CONTAINER_CHAIN_LIMIT = 4096 };

int is_hidden_by_container(const FigureObject *object, int asked) {
    if (!object) return 0;
    int steps = 0;
    for (FigureObject *c = object->owner_container; c && steps < CONTAINER_CHAIN_LIMIT; c = c->owner_container, ++steps) {
        int closed = 0, iconized = 0, opaque = 0;
        if (read_container_state(c, &closed, &iconized, &opaque) != 1 || !is_object_defined(c)) continue;
        if (((asked & HIDDEN_BY_CLOSED) && closed) || ((asked & HIDDEN_BY_ICONIZED) && iconized) ||
            ((asked & HIDDEN_BY_OPAQUE) && opaque))
            return 1;
    }
    return 0;
}
