// Transformations of point arrays in place.
#include "core/geometry/point_transforms.h"

#include <math.h>

// The last angle of a rotation with its cosine and sine.
struct RotationCache {
    double angle;
    double cosine;
    double sine;
};

// Each cache starts at angle 0 with cosine 1 and sine 0, which are the true values, so it is never
// inconsistent. Vectors and points keep separate caches, so calls that alternate between them with
// different angles do not evict each other's values.
static RotationCache g_vector_rotation = {0, 1, 0};
static RotationCache g_points_rotation = {0, 1, 0};

static void update_rotation_cache(RotationCache *cache, double angle) {
    // The comparison is exact, so cos and sin are computed again only for an angle that differs in
    // any bit from the last one.
    if (angle == cache->angle) return;
    cache->angle = angle;
    cache->cosine = cos(angle);
    cache->sine = sin(angle);
}

int offset_points(int n, const Point2D *vector, Point2D *points) {
    if (!vector || !points) return -1;
    // A zero vector returns 1 at once and leaves the array untouched.
    if (vector->x == 0 && vector->y == 0) return 1;
    for (int i = 0; i < n; ++i) {
        points[i].x += vector->x;
        points[i].y += vector->y;
    }
    return 1;
}

int translate_points(const Point2D *q, const Point2D *p, int n, Point2D *points) {
    if (!q || !p || !points) return -1;
    if (q->x == p->x && q->y == p->y) return 1;
    double dx = q->x - p->x, dy = q->y - p->y;
    for (int i = 0; i < n; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return 1;
}

int rotate_vector2d(Point2D *vector, double angle) {
    if (!vector) return -1;
    if (angle == 0) return 1;
    update_rotation_cache(&g_vector_rotation, angle);
    double c = g_vector_rotation.cosine, s = g_vector_rotation.sine;
    double x = vector->x, y = vector->y;
    vector->x = c * x - s * y;
    // This is a counter-clockwise rotation: (1, 0) turned by π/2 gives about (0, 1).
    vector->y = c * y + s * x;
    return 1;
}

int rotate_points(int n, Point2D *points, const Point2D *centre, double angle) {
    if (!points || !centre) return -1;
    if (angle == 0) return 1;
    update_rotation_cache(&g_points_rotation, angle);
    double c = g_points_rotation.cosine, s = g_points_rotation.sine;
    for (int i = 0; i < n; ++i) {
        // Each point turns about the centre through its offset from it.
        double dx = points[i].x - centre->x, dy = points[i].y - centre->y;
        points[i].x = centre->x + (c * dx - s * dy);
        points[i].y = centre->y + (c * dy + s * dx);
    }
    return 1;
}

int dilate_points(double k, int n, const Point2D *centre, Point2D *points) {
    if (!centre || !points) return -1;
    if (k == 1) return 1;
    for (int i = 0; i < n; ++i) {
        // With C = (1, 1) and p = (3, 1), k = 2 gives (5, 1). k = 0 sends every point to C, and a
        // negative k carries it through C to the other side.
        points[i].x = centre->x + k * (points[i].x - centre->x);
        points[i].y = centre->y + k * (points[i].y - centre->y);
    }
    return 1;
}

int reflect_points_in_point(const Point2D *centre, int n, Point2D *points) {
    if (!centre || !points) return -1;
    for (int i = 0; i < n; ++i) {
        // With C = (1, 2), p = (3, 5) becomes (-1, -1).
        points[i].x = 2 * centre->x - points[i].x;
        points[i].y = 2 * centre->y - points[i].y;
    }
    return 1;
}

int reflect_points_in_line(Point2D *points, const Point2D *a, const Point2D *b, int n) {
    if (!points || !a || !b) return -1;
    double dx = b->x - a->x, dy = b->y - a->y;
    double length2 = dx * dx + dy * dy;
    // A zero-length axis returns 0 with the array unchanged.
    if (length2 == 0) return 0;
    for (int i = 0; i < n; ++i) {
        // Here s locates the foot F of the perpendicular from p on AB, and the image is 2F − p.
        // With A = (0, 0), B = (2, 0) and p = (1, 3): s = 0.5, F = (1, 0), and the result is (1,
        // −3).
        double s = ((points[i].x - a->x) * dx + (points[i].y - a->y) * dy) / length2;
        double fx = a->x + s * dx, fy = a->y + s * dy;
        points[i].x = 2 * fx - points[i].x;
        points[i].y = 2 * fy - points[i].y;
    }
    return 1;
}
