// Triangulation time of polygons through the planar subdivision, as a polygon
// fill does it (start rectangle grown by 1, closing edge first, even-odd
// labelling, walk of the inside triangles), for random star-shaped polygons,
// regular stars and combs of 10 to 5000 vertices. Reports the success rate: a
// fill succeeds when every step answers 1 and the triangles cover the
// polygon's shoelace area.
#include <benchmark/benchmark.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/geometry/planar_subdivision.h"
#include "core/geometry/plane_outline.h"

namespace {

const double PI = 3.141592653589793;

enum Family { RANDOM_POLYGON = 0, STAR = 1, COMB = 2 };

std::vector<Point2D> make_polygon(int family, int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Point2D> v;
    if (family == RANDOM_POLYGON) {
        // Star-shaped about the origin: sorted random angles, random radii.
        std::vector<double> angles(n);
        for (double &a : angles) a = 2 * PI * unit(rng);
        std::sort(angles.begin(), angles.end());
        for (double a : angles) {
            double r = 10 * (0.3 + 0.7 * unit(rng));
            v.push_back({r * cos(a), r * sin(a)});
        }
    } else if (family == STAR) {
        double turn = 2 * PI * unit(rng);
        for (int i = 0; i < n; ++i) {
            double r = i % 2 ? 4 : 10, a = turn + 2 * PI * i / n;
            v.push_back({r * cos(a), r * sin(a)});
        }
    } else {
        // A base 10 wide with n/4 teeth of height 9 rising from it.
        int teeth = n / 4 > 1 ? n / 4 : 1;
        double width = 10.0 / teeth;
        v.push_back({0, 0});
        v.push_back({10, 0});
        for (int t = teeth - 1; t >= 0; --t) {
            double right = (t + 1) * width;
            v.push_back({right, 10});
            v.push_back({right - width / 2, 10});
            v.push_back({right - width / 2, 1});
            if (t > 0) v.push_back({t * width, 1});
        }
        v.push_back({0, 10});
    }
    return v;
}

struct Fill {
    double area;
    int triangles;
};

int add_triangle(const MapTriangle *t, void *user_data) {
    Fill *fill = static_cast<Fill *>(user_data);
    fill->area += 0.5 * ((t->corner[1].x - t->corner[0].x) * (t->corner[2].y - t->corner[0].y) -
                         (t->corner[1].y - t->corner[0].y) * (t->corner[2].x - t->corner[0].x));
    ++fill->triangles;
    return 1;
}

// 1 when the fill succeeded and covers the polygon's area.
int triangulate(const std::vector<Point2D> &v, Fill *fill) {
    double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
    for (const Point2D &p : v) {
        xmin = fmin(xmin, p.x), ymin = fmin(ymin, p.y);
        xmax = fmax(xmax, p.x), ymax = fmax(ymax, p.y);
    }
    fill->area = 0;
    fill->triangles = 0;
    PlanarMap *map = new_planar_map();
    if (!map) return 0;
    int n = (int)v.size();
    int code = start_planar_map(map, xmin - 1, ymin - 1, xmax + 1, ymax + 1);
    if (code == 1) code = insert_map_segment(v[n - 1].x, v[n - 1].y, v[0].x, v[0].y, map);
    for (int i = 0; code == 1 && i + 1 < n; ++i)
        code = insert_map_segment(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, map);
    if (code == 1) code = label_faces_by_parity(map);
    if (code == 1 && enumerate_map_triangles(map, add_triangle, fill) < 0) code = 0;
    free_planar_map(map);
    if (code != 1) return 0;
    double area;
    compute_signed_area(n, v.data(), &area);
    return fabs(fill->area - fabs(area)) <= 1e-9 * fabs(area);
}

void BM_triangulate_polygon(benchmark::State &state) {
    int family = (int)state.range(0);
    int n = (int)state.range(1);
    const int variants = 8;
    std::vector<std::vector<Point2D>> polygons;
    for (int k = 0; k < variants; ++k) polygons.push_back(make_polygon(family, n, 100 + k));
    long attempts = 0, successes = 0, triangles = 0;
    for (auto _ : state) {
        Fill fill;
        successes += triangulate(polygons[attempts % variants], &fill);
        triangles += fill.triangles;
        ++attempts;
    }
    state.counters["vertices"] = (double)polygons[0].size();
    state.counters["success_rate"] = attempts ? (double)successes / attempts : 0;
    state.counters["triangles"] = attempts ? (double)triangles / attempts : 0;
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)polygons[0].size());
}

void polygon_arguments(benchmark::internal::Benchmark *b) {
    b->ArgNames({"family", "n"});
    for (int family : {RANDOM_POLYGON, STAR, COMB})
        for (int n : {10, 100, 1000, 5000}) b->Args({family, n});
}
BENCHMARK(BM_triangulate_polygon)->Apply(polygon_arguments)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
