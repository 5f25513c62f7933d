// Cost of the 3D pick pass, which runs on every pointer move in the 3D view:
// 1,000 solids on a grid (spheres, cylinders, cones, and prisms, pyramids
// and regular polyhedra, which are picked through the facets of all their
// faces), the pick ray sweeping the page from a camera above and aside.
// Goal: within the 1 ms per move set for picking.
#include <benchmark/benchmark.h>

#include "core/geometry/solid_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/objects/number_objects.h"

#include <math.h>
#include <vector>

static const int GRID = 32;          // solids on a GRID x GRID grid, 3 cm apart
static const double SPACING = 3.0;

static void join_figure(FigureObject *object, Figure *figure) {
    init_object_runtime(object, figure);
    add_object_layer(object, 1);
}

static FigureObject *number_object(Figure *figure, double value) {
    FigureObject *n = create_figure_object(figure->objects, KIND_NUMBER_FREE, sizeof(FigureObject) + sizeof(FreeNumberData),
                                           0, nullptr);
    NumberValue v = {value, NUMBER_DEFINED, UNIT_CLASS_LENGTH_TIME, 0, 0, 0, 0};
    store_free_number_value(n, &v);
    join_figure(n, figure);
    return n;
}

// A prism or pyramid on a square of side 2 about (x, y).
static FigureObject *solid_on_square(Figure *figure, int kind, double x, double y, FigureObject *height) {
    ObjectList *list = figure->objects;
    Point2D corners[4] = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}};
    FigureObject *points[4];
    for (int k = 0; k < 4; ++k) {
        points[k] = create_free_point(list, corners[k].x, corners[k].y);
        join_figure(points[k], figure);
    }
    FigureObject *base = create_polygon(list, points, 4);
    join_figure(base, figure);
    return kind == KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER ? create_prism(list, base, height)
                                                                 : create_pyramid(list, base, height);
}

static void add_facets(Figure *figure, FigureObject *solid) {
    int faces = 0;
    get_polyhedron_face_count(solid, &faces);
    for (int n = 0; n < faces; ++n) {
        FigureObject *facet = create_polyhedron_facet(figure->objects, solid, n);
        join_figure(facet, figure);
    }
}

struct Scene {
    Figure *figure;
    int solids;
    int facets;
};

static Scene make_scene(int count) {
    Scene scene = {create_figure(), 0, 0};
    Figure *figure = scene.figure;
    set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE);
    figure->view_3d = 1;
    ObjectList *list = figure->objects;
    for (int i = 0; i < count; ++i) {
        double x = SPACING * (i % GRID), y = SPACING * (i / GRID);
        double height = 1 + (i % 3);
        FigureObject *solid = nullptr;
        FigureObject *h = number_object(figure, height);
        switch (i % 8) {
        case 0:
        case 1: {
            FigureObject *foot = create_free_point(list, x, y);
            join_figure(foot, figure);
            solid = create_sphere(list, foot, h);
            break;
        }
        case 2:
        case 3: {
            FigureObject *centre = create_free_point(list, x, y);
            join_figure(centre, figure);
            FigureObject *circle = create_circle_by_center_and_radius(list, centre);
            change_circle_radius(circle, 1);
            join_figure(circle, figure);
            solid = i % 8 == 2 ? create_cylinder(list, circle, h) : create_cone(list, circle, h);
            break;
        }
        case 4: solid = solid_on_square(figure, KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, x, y, h); break;
        case 5: solid = solid_on_square(figure, KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER, x, y, h); break;
        default: {
            FigureObject *a = create_free_point(list, x, y), *b = create_free_point(list, x + 1, y);
            join_figure(a, figure);
            join_figure(b, figure);
            // Cubes and icosahedra.
            solid = create_regular_polyhedron(list, a, b, i % 8 == 6 ? 4 : 7);
            break;
        }
        }
        join_figure(solid, figure);
        is_object_defined(solid);
        ++scene.solids;
        if (is_polyhedron_object(solid)) {
            int before = list->count;
            add_facets(figure, solid);
            scene.facets += list->count - before;
        }
    }
    return scene;
}

static void free_scene(Scene *scene) { free_figure(&scene->figure); }

// One pointer move: the ray from the camera through a page point, then the
// pick under the pointer.
static void BM_PickPass3D(benchmark::State &state) {
    Scene scene = make_scene((int)state.range(0));
    Figure *figure = scene.figure;
    double side = SPACING * GRID;
    Point3D camera = {side / 2 + 20, -30, 60};
    int move = 0, hits = 0, moves = 0;
    for (auto _ : state) {
        // The pointer sweeps the grid in 61 steps, landing on and between solids.
        double u = (move % 61) / 61.0;
        ++move;
        Point2D at = {side * u, side * fmod(u * 7.3, 1.0)};
        figure->last_ray_near = camera;
        figure->last_ray_far = {2 * at.x - camera.x, 2 * at.y - camera.y, -camera.z};
        figure->last_pointer_cm = at;
        PickRequest request = {};
        request.point = &at;
        request.mode = PICK_MODE_OUTLINE;
        int count = 0;
        FigureObject **array = nullptr;
        pick_figure_objects(figure, &request, &count, &array);
        hits += request.hit_part.code != 0 || count > 0;
        ++moves;
        release_block(array);
    }
    state.counters["solids"] = scene.solids;
    state.counters["facets"] = scene.facets;
    state.counters["hit_share"] = moves ? (double)hits / moves : 0;
    free_scene(&scene);
}
BENCHMARK(BM_PickPass3D)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
