// Polygons: evaluation per kind and build code with the regularity and
// convexity flags, the builders, the even-odd fill and its failure, the
// outline clip, part picks, distances, and the points on, in and at the
// vertices of polygons.
#include "core/geometry/polygons.h"

#include "core/geometry/plane_outline.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/render/object_drawing.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/render/figure_renderer.h"

#include "support/figure_list_fixture.h"
#include "support/object_fixtures.h"
#include "support/random_polygons.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Pi to double precision, for the pentagram's vertex angles and the rotation by a radian number.
const double kPi = 3.141592653589793;

// Adds a helper to FigureListTest that builds a polygon through fresh point objects in the
// fixture's list.
class PolygonsTest : public FigureListTest {
protected:
    // One new point object per vertex, in the given order, so the vertex order fixes the polygon's
    // winding.
    FigureObject *polygon(const std::vector<Point2D> &vertices) {
        std::vector<FigureObject *> points;
        for (const Point2D &v : vertices) points.push_back(point(v.x, v.y));
        // create_polygon's result is passed through, so a refused vertex list gives nullptr here
        // too.
        return create_polygon(list, points.data(), (int)points.size());
    }
};

// A plain PolygonData over the vertices, for the functions that take one.
struct OwnedPolygon {
    // Zero-initialised so that allocate_polygon_vertices starts from no buffers, flags or counts.
    PolygonData data = {};
    explicit OwnedPolygon(const std::vector<Point2D> &v) {
        // Vertices are written only after the buffer is sized to the list.
        allocate_polygon_vertices((int)v.size(), &data);
        for (size_t i = 0; i < v.size(); ++i) data.vertices[i] = v[i];
    }
    // Also frees any triangle buffer that ensure_polygon_triangulation added during a test.
    ~OwnedPolygon() { free_polygon_data(&data); }
};

// Half the cross product of two sides, positive for counter-clockwise corners: for (0, 0), (4, 0),
// (0, 3) it is 0.5 * (4 * 3 - 0 * 0) = 6.
double triangle_area(const PolygonTriangle &t) {
    return 0.5 * ((t.corner[1].x - t.corner[0].x) * (t.corner[2].y - t.corner[0].y) -
                  (t.corner[1].y - t.corner[0].y) * (t.corner[2].x - t.corner[0].x));
}

// The query hands the caller a block of its own; it is copied into a vector and released here, so
// callers need no cleanup.
std::vector<PolygonTriangle> triangles_of(FigureObject *object) {
    PolygonTriangle *triangles = nullptr;
    int count = 0;
    EXPECT_EQ(1, query_polygon_triangles(object, &triangles, &count));
    std::vector<PolygonTriangle> out(triangles, triangles + count);
    release_block(triangles);
    return out;
}

// Fields in the order query_polygon_info writes them, so case tables list {count, convex, regular,
// regular_count, step}.
struct Info {
    int count, convex, regular, regular_count, step;
};

Info info_of(FigureObject *object) {
    Info info = {};
    EXPECT_EQ(1, query_polygon_info(object, &info.count, &info.convex, &info.regular, &info.regular_count,
                                    &info.step));
    return info;
}

// What the drawing was handed: phase, shape count and the polyline's points.
struct DrawCall {
    FigureObject *object;
    int phase;
    int count;
    // A copy of 2 * count doubles, x and y pairs, so the record stands on its own after the call
    // returns.
    std::vector<double> polyline;
};
// Global because the draw hook is a plain function and the recorder ignores its context argument;
// each test clears it before drawing.
std::vector<DrawCall> g_calls;

int recording_draw(FigureObject *object, int phase, const DrawShape *shape, DrawContext *) {
    // A null shape is recorded with count -1, so calls without a shape still show in the list.
    DrawCall call = {object, phase, shape ? shape->count : -1, {}};
    if (shape && shape->polyline) call.polyline.assign(shape->polyline, shape->polyline + 2 * shape->count);
    g_calls.push_back(call);
    return 1;
}

}  // namespace

TEST_F(PolygonsTest, FlagsOfPolygonsThroughPointsAndRegularPolygons) {
    // on_centre is a separate point object placed where c is, so the builder accepts it; only the
    // same object as both centre and vertex is refused.
    FigureObject *c = point(0, 0), *p = point(2, 0), *on_centre = point(0, 0);
    struct Case {
        const char *name;
        FigureObject *object;
        Info expected;
    } cases[] = {
        {"three collinear points", polygon({{0, 0}, {1, 0}, {3, 0}}), {3, 1, 0, 0, 0}},
        {"a square through points", polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), {4, 1, 1, 4, 1}},
        {"a quadrilateral", polygon({{0, 0}, {3, 0}, {2, 1}, {0, 2}}), {4, 0, 0, 0, 0}},
        {"a square by centre", create_regular_polygon(list, c, p, 4, 1), {4, 1, 1, 4, 1}},
        {"a pentagram", create_regular_polygon(list, c, p, 5, 2), {5, 0, 1, 5, 2}},
        {"step n - 1 turns the other way", create_regular_polygon(list, c, p, 6, 5), {6, 1, 1, 6, 5}},
        {"first vertex on the centre", create_regular_polygon(list, c, on_centre, 3, 1), {3, 1, 1, 3, 1}},
    };
    // Three collinear points count as convex but not regular. A square through points is
    // recognised as regular with step 1. The pentagram is regular but not convex. Step 5 of 6
    // stays 5 and is still convex.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(nullptr, k.object);
        Info info = info_of(k.object);
        EXPECT_EQ(k.expected.count, info.count);
        EXPECT_EQ(k.expected.convex, info.convex);
        EXPECT_EQ(k.expected.regular, info.regular);
        EXPECT_EQ(k.expected.regular_count, info.regular_count);
        EXPECT_EQ(k.expected.step, info.step);
    }
    // The vertices run counter-clockwise from the first vertex, step by step.
    const PolygonData *star = get_polygon_data(cases[4].object);
    // Vertex i lies at angle i * step * 2 * pi / n = i * 4 * pi / 5 on the circle of radius 2. For
    // example, i = 1 sits at 144 degrees, about (-1.618, 1.176).
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(2 * cos(i * 4 * kPi / 5), star->vertices[i].x, 1e-12) << i;
        EXPECT_NEAR(2 * sin(i * 4 * kPi / 5), star->vertices[i].y, 1e-12) << i;
    }
    // A first vertex on the centre collapses every vertex onto it.
    const PolygonData *collapsed = get_polygon_data(cases[6].object);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, collapsed->vertices[i].x);
        EXPECT_EQ(0, collapsed->vertices[i].y);
    }
    // Only a polygon built as regular stores a shape; the pentagram's is 5 and 2.
    int count = 0, step = 0;
    EXPECT_EQ(1, query_regular_polygon_shape(cases[4].object, &count, &step));
    EXPECT_EQ(5, count);
    EXPECT_EQ(2, step);
    EXPECT_EQ(0, query_regular_polygon_shape(cases[0].object, &count, &step));
    // After the refusal the sum is 0 where it was 7, so both outputs were overwritten rather than
    // left from the previous call.
    EXPECT_EQ(0, count + step);
}

TEST_F(PolygonsTest, BuildersFindTheSameConstructionAndRefuseBadShapes) {
    FigureObject *a = point(0, 0), *b = point(1, 0), *c = point(0, 1);
    FigureObject *abc[] = {a, b, c}, *bca[] = {b, c, a}, *aab[] = {a, a, b};
    FigureObject *first = create_polygon(list, abc, 3);
    ASSERT_NE(nullptr, first);
    FigureObject *turned = create_polygon(list, bca, 3);
    ASSERT_NE(nullptr, turned);
    // The same points in another cyclic order make another polygon, not a match.
    EXPECT_NE(first, turned);
    int objects = list->count;
    // The identical order finds the existing object and adds nothing to the list.
    EXPECT_EQ(first, create_polygon(list, abc, 3));
    EXPECT_EQ(objects, list->count);
    // Refused: fewer than three points, a repeated point object, a count of zero, and a parent
    // that is not a point.
    EXPECT_EQ(nullptr, create_polygon(list, abc, 2));
    EXPECT_EQ(nullptr, create_polygon(list, aab, 3));
    EXPECT_EQ(nullptr, create_polygon(list, abc, 0));
    FigureObject *with_number[] = {a, b, number(1)};
    EXPECT_EQ(nullptr, create_polygon(list, with_number, 3));

    struct Shape {
        int count, step;
        bool accepted;
    } shapes[] = {
        {5, 2, true},   {5, 5, false}, {2, 1, false}, {5, 0, false},
        {1000, 1, true}, {1001, 1, false}, {100000000, 1, false},
    };
    // Count must exceed 2 and step must lie between 1 and count - 1, so 5 with 5, 2 with 1 and 5
    // with 0 fail. 1000 vertices pass, while 1001 and a hundred million fail.
    for (const Shape &s : shapes) {
        SCOPED_TRACE(testing::Message() << s.count << ", " << s.step);
        FigureObject *made = create_regular_polygon(list, a, b, s.count, s.step);
        EXPECT_EQ(s.accepted, made != nullptr);
        if (made) {
            // Asking again with the same points, count and step returns the object already made.
            EXPECT_EQ(made, create_regular_polygon(list, a, b, s.count, s.step));
        }
    }
    // Another count or step is another polygon; the centre must differ from the vertex.
    EXPECT_NE(create_regular_polygon(list, a, b, 5, 1), create_regular_polygon(list, a, b, 5, 2));
    // Centre and vertex must be different point objects, and the list must not be null.
    EXPECT_EQ(nullptr, create_regular_polygon(list, a, a, 4, 1));
    EXPECT_EQ(nullptr, create_regular_polygon(nullptr, a, b, 4, 1));
    // The bound holds for every way a count is stored.
    FigureObject *square = create_regular_polygon(list, a, b, 4, 1);
    // Storing a shape goes through the same vertex bound, and a polygon through points takes no
    // shape at all.
    EXPECT_EQ(0, store_regular_polygon_shape(square, REGULAR_POLYGON_MAX_VERTICES + 1, 1));
    EXPECT_EQ(0, store_regular_polygon_shape(first, 4, 1));
}

TEST_F(PolygonsTest, BuiltPolygonsTransformTheirSourceAndKeepItsFlags) {
    FigureObject *c = point(0, 0), *p = point(1, 0);
    FigureObject *star = create_regular_polygon(list, c, p, 5, 2);
    FigureObject *o = point(2, 0), *q = point(3, 1), *axis_a = point(0, 1), *axis_b = point(1, 1);
    FigureObject *axis = create_line_by_two_points(list, axis_a, axis_b);  // y = 1
    struct Case {
        const char *name;
        int code;
        std::vector<FigureObject *> operands;
        Point2D first;  // the image of the star's vertex (1, 0)
    } cases[] = {
        {"central symmetry", BUILD_POLYGON_BUILT_CENTRAL_SYMETRY, {o}, {3, 0}},
        {"axial symmetry", BUILD_POLYGON_BUILT_AXIAL_SYMETRY, {axis}, {1, 2}},
        {"translation by two points", BUILD_POLYGON_BUILT_TRANSLATE_BY_TWO_POINTS, {o, q}, {2, 1}},
        {"rotation by 90 degrees", BUILD_POLYGON_BUILT_ROTATE, {c, number(90, UNIT_CLASS_DEGREE)}, {0, 1}},
        {"rotation by pi radians", BUILD_POLYGON_BUILT_ROTATE, {c, number(kPi, UNIT_CLASS_RADIAN)}, {-1, 0}},
        {"dilation by -2", BUILD_POLYGON_BUILT_DILATE, {o, number(-2)}, {4, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<FigureObject *> parents = {star};
        parents.insert(parents.end(), k.operands.begin(), k.operands.end());
        // Parents are the source polygon followed by the operands. Traced for the star's vertex
        // (1, 0): symmetry about (2, 0) gives (3, 0); the mirror in y = 1 gives (1, 2); the shift
        // from (2, 0) to (3, 1) adds (1, 1); 90 degrees about the origin gives (0, 1); pi radians
        // gives (-1, 0); dilation by -2 about (2, 0) gives x = 2 - 2 * (1 - 2) = 4.
        FigureObject *image = create_built_polygon(list, k.code, parents.data(), (int)parents.size());
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(k.code, get_object_build_code(image));
        // Evaluated at once; the fill waits for its first use.
        EXPECT_EQ(1, image->evaluated);
        ASSERT_EQ(1, image->defined);
        const PolygonData *data = get_polygon_data(image);
        // No triangles yet; triangles_of below builds them, and the flag turns to 1.
        EXPECT_EQ(0, data->triangulation_valid);
        EXPECT_NEAR(k.first.x, data->vertices[0].x, 1e-12);
        EXPECT_NEAR(k.first.y, data->vertices[0].y, 1e-12);
        Info info = info_of(image);
        EXPECT_EQ(5, info.count);
        // Every transform here, reflections included, keeps count 5, non-convex, regular and step
        // 2 from the source.
        EXPECT_EQ(0, info.convex);
        EXPECT_EQ(1, info.regular);
        EXPECT_EQ(2, info.step);
        EXPECT_EQ(5, (int)triangles_of(image).size());  // the five tips
        EXPECT_EQ(1, data->triangulation_valid);
    }
    // A moved source invalidates the image's fill; an undefined number leaves
    // the image in the figure, undefined.
    FigureObject *undefined_angle[] = {star, c, number(5, UNIT_CLASS_DEGREE, NUMBER_INDETERMINATE)};
    FigureObject *rotated = create_built_polygon(list, BUILD_POLYGON_BUILT_ROTATE, undefined_angle, 3);
    ASSERT_NE(nullptr, rotated);
    // An indeterminate angle still yields an object, but it is undefined.
    EXPECT_EQ(0, is_object_defined(rotated));
    FigureObject *wrong[] = {star, c};
    // A rotation without its angle, a circle's build code and a first parent that is not a polygon
    // are each refused with nullptr.
    EXPECT_EQ(nullptr, create_built_polygon(list, BUILD_POLYGON_BUILT_ROTATE, wrong, 2));
    EXPECT_EQ(nullptr, create_built_polygon(list, BUILD_CIRCLE_BUILT_ROTATE, wrong, 2));
    FigureObject *not_polygon[] = {c, o};
    EXPECT_EQ(nullptr, create_built_polygon(list, BUILD_POLYGON_BUILT_CENTRAL_SYMETRY, not_polygon, 2));
    // The axial symmetry compares its parents in order, the others as a set.
    FigureObject *centre_first[] = {star, o};
    // Building twice from the same parents returns the object already made.
    EXPECT_EQ(create_built_polygon(list, BUILD_POLYGON_BUILT_CENTRAL_SYMETRY, centre_first, 2),
              create_built_polygon(list, BUILD_POLYGON_BUILT_CENTRAL_SYMETRY, centre_first, 2));
}

TEST_F(PolygonsTest, CopiesCarryTheFlagsAndDropTheFill) {
    OwnedPolygon square({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Flags are set by hand, since OwnedPolygon copies only vertices.
    square.data.convex = square.data.regular = 1;
    square.data.regular_vertex_count = 4;
    square.data.regular_step = 1;
    OwnedPolygon target({{5, 5}, {6, 5}, {5, 6}});
    // The target first gets a triangle buffer, so the copy can be seen to keep it.
    ASSERT_EQ(1, ensure_polygon_triangulation(&target.data));
    PolygonTriangle *buffer = target.data.triangles;
    ASSERT_EQ(1, copy_polygon_data(&target.data, &square.data));
    EXPECT_EQ(4, target.data.vertex_count);
    EXPECT_EQ(1, target.data.vertices[2].y);
    EXPECT_EQ(1, target.data.regular);
    EXPECT_EQ(4, target.data.regular_vertex_count);
    // The copy takes the source's vertices and regularity but marks the fill invalid, since the
    // old triangles belong to the old outline.
    EXPECT_EQ(0, target.data.triangulation_valid);
    EXPECT_EQ(buffer, target.data.triangles);  // kept as the next fill's buffer
    // Vertices are duplicated, not shared, so each OwnedPolygon frees its own.
    EXPECT_NE(square.data.vertices, target.data.vertices);
    // No source, or memory running out, leaves an empty target.
    EXPECT_EQ(0, copy_polygon_data(&target.data, nullptr));
    EXPECT_EQ(nullptr, target.data.vertices);
    EXPECT_EQ(nullptr, target.data.triangles);
    EXPECT_EQ(0, target.data.vertex_count);
    // Countdown 0 makes the next allocation fail; -1 turns failures off again. The failed copy
    // also leaves vertex_count at 0.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, copy_polygon_data(&target.data, &square.data));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(0, target.data.vertex_count);

    PolygonData empty = {};
    // Fewer than three vertices are refused.
    EXPECT_EQ(0, allocate_polygon_vertices(2, &empty));
    PolygonTriangle lonely;
    // A triangle pointer whose triangle_capacity is still 0 makes the call refuse even three
    // vertices.
    empty.triangles = &lonely;  // an array without capacity
    EXPECT_EQ(0, allocate_polygon_vertices(3, &empty));
}

TEST_F(PolygonsTest, FillIsEvenOddThroughThePlanarMap) {
    FigureObject *triangle = polygon({{0, 0}, {4, 0}, {0, 3}});
    std::vector<PolygonTriangle> one = triangles_of(triangle);
    // A triangle fills as itself: one triangle of area 6, with each of its edge flags set.
    ASSERT_EQ(1u, one.size());
    EXPECT_NEAR(6, triangle_area(one[0]), 1e-12);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(1, one[0].edge_flag[i]) << i;

    // On random simple polygons the triangles cover the shoelace area.
    std::mt19937 rng(12);
    // Seed 12 fixes the thirty polygons; sizes run from 4 to 15 through 4 + round % 12.
    for (int round = 0; round < 30; ++round) {
        std::vector<Point2D> v = random_simple_polygon(rng, 4 + round % 12);
        OwnedPolygon shape(v);
        SCOPED_TRACE(round);
        ASSERT_EQ(1, ensure_polygon_triangulation(&shape.data));
        double area = 0, sum = 0;
        compute_signed_area((int)v.size(), v.data(), &area);
        for (int i = 0; i < shape.data.triangle_count; ++i) {
            // Each triangle comes out counter-clockwise, so its area is positive.
            EXPECT_GT(triangle_area(shape.data.triangles[i]), 0);
            sum += triangle_area(shape.data.triangles[i]);
        }
        // The signed area's sign follows the random winding, so only its magnitude is compared.
        EXPECT_NEAR(fabs(area), sum, 1e-9);
    }

    // A pentagram is filled by parity: its tips, not its centre.
    FigureObject *star = create_regular_polygon(list, point(0, 0), point(0, 2), 5, 2);
    std::vector<PolygonTriangle> tips = triangles_of(star);
    const PolygonData *data = get_polygon_data(star);
    // A ray from the pentagram's centre crosses the outline an even number of times, so under
    // even-odd the centre is unfilled and no triangle holds it.
    for (const PolygonTriangle &t : tips) EXPECT_FALSE(in_triangle(t, {0, 0}));
    for (int i = 0; i < 5; ++i) {
        Point2D near_tip = {data->vertices[i].x * 0.9, data->vertices[i].y * 0.9};
        int covered = 0;
        for (const PolygonTriangle &t : tips) covered += in_triangle(t, near_tip);
        // A point 0.9 of the way out to each tip lies in exactly one triangle, so the tips are
        // filled without overlap.
        EXPECT_EQ(1, covered) << i;
    }
    // A collapsed polygon has an empty interior, which is no failure.
    FigureObject *dot = create_regular_polygon(list, point(1, 1), point(1, 1), 6, 1);
    // All six vertices sit at (1, 1): no triangles, while the query still returns 1.
    EXPECT_EQ(0u, triangles_of(dot).size());
}

// Self-crossing outlines on a grid whose points are a little off their places.
// Inserting a vertex again must find the vertex already there even when a thin
// triangle's edge passes closer than the merge distance: a second vertex on top
// of it would cut the outline, and the polygon would lose its fill.
TEST_F(PolygonsTest, OutlinesThroughNearlyCoincidentPlacesKeepTheirFill) {
    struct Case {
        std::vector<Point2D> vertices;
        double area;  // by the even-odd rule, from vertical slabs
    };
    const Case cases[] = {
        {{{4.0000000889406628, 0.99999994606736231}, {1.0000000143499566, 3.8538028595565111e-08},
          {5.9999999857370749, 5.0000000581994417}, {2.5850762106338046e-08, 1.9999999857088546},
          {9.5672435465564752e-08, 3.0000000161838063}, {-5.0723281401721234e-08, 0.99999999949799423},
          {4.9999999045576855, 3.0000000779102294}, {5.9999999228966123, 2.9362565493734162e-09},
          {2.9999999309252305, 4.000000066368977}, {2.9999999279114125, 5.0000000128332376},
          {1.0000000343011857, 0.99999992249279479}},
         7.85797543243},
        {{{2.000010728900782, 5.0002991642045087}, {2.0009084208045911, 4.9993637150357628},
          {4.0008125045062028, 4.9995192520353626}, {6.0005385109107241, -0.00082224984184490796},
          {6.5579552496389422e-05, 5.9995314312686494}, {1.9995370347013737, 4.0002070166676678},
          {1.9997625298806265, 3.9999901965929241}, {3.6750930255775296e-05, 0.00039023213615551927},
          {3.9998757951913353, -4.1741581783555121e-05}, {0.000719148472055156, 0.00042942795529797204},
          {5.9994640400473855, 2.9994284538838865}, {2.0005621562843312, 5.0007494001747306},
          {-7.8556357001580233e-05, 4.0009576264321334}, {4.9998958522862154, 6.0003737673278943},
          {4.999790493845798, 2.999458514527324}},
         11.1321830879},
        {{{0.9997737632773287, 3.9998939270019616}, {5.9995645716340933, 2.0004351803704354},
          {5.000818838000364, 1.0003973126112287}, {5.0002322714009431, 4.9999188530886052},
          {3.9998614475511851, 3.999244173128595}, {4.9999111544802215, 1.0002326948671918},
          {3.0003419633699044, 1.0005162050017438}, {4.9992543504839828, -6.9718273393240961e-05},
          {0.00068142735355871493, 5.0007415093727365}, {0.99993136336820454, 1.9995599538247806},
          {5.9991159015412556, 2.0000025458123178}, {3.9996996629508317, 2.0002087674008737},
          {3.9995144669159823, 3.9993632937801937}, {0.00094633491093818541, 4.9999167701111098}},
         10.8434538477},
        // Three edges from one vertex fan out by a millionth of a radian: the
        // next outline edge crosses them within 1e-7 of each other, and the
        // vertices made there are closer than the merge distance.
        {{{2.000239872674821, 1.0003652354181083}, {1.0009526802377522, 2.000890608609879},
          {1.9996161222307316, 6.0008806514702533}, {0.99930113578597279, 3.0001793624045794},
          {1.9990897541516679, 6.000809462984928}, {3.9992344320771229, 6.0005223012064182},
          {5.0000109172201421, 2.0004585843350569}, {5.9996702671308819, 2.0008329040895343},
          {3.0003431138895214, 4.0002280400661316}, {3.9999893371822726, 0.00025911536478821014},
          {4.0004255506773649, 0.00040659521819100351}, {0.9993083770416874, 3.000323862174985},
          {3.9995717954385928, -0.0001770508427158345}, {6.000089543133547, 5.0007262054654653}},
         14.5961674901},
    };
    for (const Case &c : cases) {
        // The expected area also labels any failure.
        SCOPED_TRACE(c.area);
        OwnedPolygon shape(c.vertices);
        ASSERT_EQ(1, ensure_polygon_triangulation(&shape.data));
        double sum = 0;
        for (int i = 0; i < shape.data.triangle_count; ++i) {
            // Every triangle must keep positive orientation, and together they must match the slab
            // area within 1e-6.
            EXPECT_GT(triangle_area(shape.data.triangles[i]), 0);
            sum += triangle_area(shape.data.triangles[i]);
        }
        EXPECT_NEAR(c.area, sum, 1e-6);
    }
}

// Far from the origin the angles between long edges fall below the map's
// convexity tolerance while their ends still lie apart: flipping the crossed
// edges out of a new side must not stop at quadrilaterals that are only just
// convex.
TEST_F(PolygonsTest, HugeSelfCrossingOutlinesKeepTheirFill) {
    struct Case {
        std::vector<Point2D> vertices;
        double area;  // by the even-odd rule, from vertical slabs
    };
    const Case cases[] = {
        {{{8e6, -2e6}, {7e6, -8e6}, {0, -9e6}, {8e6, -1e6}, {9e6, 1e6}, {8e6, -3e6}}, 2.55e13},
        {{{732597.58541562955, 386503.5212240555}, {440381.76079324691, 384289.63063888013},
          {835907.27419380308, 356162.61151922058}, {347927.69456901576, 295097.64093234774},
          {424423.96909663529, 837656.75441424281}, {984749.69146729342, 933275.09768001491},
          {563014.57051729283, 310736.58989820554}, {886203.1319083299, 422128.8716799572},
          {72143.924058612116, 349211.68728507374}, {264567.23533211334, 180870.71740125568},
          {802588.37052505801, 458183.50116635498}, {391664.00816907338, 774930.60863858543},
          {399856.72317181889, 285560.90935564623}, {982713.17744850193, 493113.54994848429},
          {880671.58208482643, 184215.969527618}},
         218030643639},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.area);
        OwnedPolygon shape(c.vertices);
        ASSERT_EQ(1, ensure_polygon_triangulation(&shape.data));
        double sum = 0;
        for (int i = 0; i < shape.data.triangle_count; ++i) {
            EXPECT_GT(triangle_area(shape.data.triangles[i]), 0);
            sum += triangle_area(shape.data.triangles[i]);
        }
        // The tolerance scales with the area: 1e-9 * 2.55e13 is about 25500, since an absolute
        // bound would fall below the rounding of coordinates this large.
        EXPECT_NEAR(c.area, sum, 1e-9 * c.area);
    }
}

TEST_F(PolygonsTest, FailedFillLeavesTheOutlineAndSaysSo) {
    FigureObject *square = polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    ASSERT_EQ(1, is_object_defined(square));
    int failures = 0;
    // Budgets 0, 3, ..., 198 let the allocation failure strike at different points of the fill;
    // some budgets let it finish.
    for (long budget = 0; budget < 200; budget += 3) {
        SCOPED_TRACE(budget);
        // Invalidation makes each round compute the vertices, and so the fill, again.
        invalidate_dependants(square);
        ASSERT_EQ(1, is_object_defined(square));
        // Both outputs start with values a failure must overwrite: a pointer to no block, and
        // count -1.
        PolygonTriangle *triangles = reinterpret_cast<PolygonTriangle *>(&failures);
        int count = -1;
        set_allocation_failure_countdown(budget);
        int result = query_polygon_triangles(square, &triangles, &count);
        set_allocation_failure_countdown(-1);
        const PolygonData *data = get_polygon_data(square);
        if (result == 1) {
            // A square fills as two triangles, and the returned block belongs to the caller.
            EXPECT_EQ(2, count);
            release_block(triangles);
            continue;
        }
        ++failures;
        EXPECT_EQ(nullptr, triangles);
        EXPECT_EQ(0, count);
        if (data->triangulation_valid) continue;  // only the copy ran out
        // Otherwise the object's own fill failed and kept no buffer: pointer null, count and
        // capacity 0.
        EXPECT_EQ(nullptr, data->triangles);
        EXPECT_EQ(0, data->triangle_count);
        EXPECT_EQ(0, data->triangle_capacity);
        // Outlined all the same.
        Box2D view = {-1, -1, 5, 5};
        DrawShape shape;
        clear_draw_shape(&shape);
        // The outline still clips: 8 points, the four edges as endpoint pairs.
        EXPECT_EQ(1, clip_polygon_to_rect(&shape, square, &view));
        EXPECT_EQ(8, shape.count);
        release_draw_shape(&shape);
        // The failure stands until the vertices are computed again.
        EXPECT_EQ(0, query_polygon_triangles(square, &triangles, &count));
        // A second query returns 0 without trying again, and the object records the failure.
        EXPECT_EQ(1, data->triangulation_failed);
    }
    // At least one budget must have failed, or the loop tested nothing.
    EXPECT_GT(failures, 0);
    invalidate_dependants(square);
    // Once invalidated, the fill succeeds again with two triangles.
    EXPECT_EQ(2u, triangles_of(square).size());
    // Vertices too far out for a map are refused, not walked.
    OwnedPolygon huge({{-1e308, 0}, {1e308, 0}, {0, 1e308}});
    // From -1e308 to 1e308 the span is 2e308, beyond the largest double (about 1.8e308). The call
    // returns 0 and leaves the fill invalid.
    EXPECT_EQ(0, ensure_polygon_triangulation(&huge.data));
    EXPECT_EQ(0, huge.data.triangulation_valid);
}

TEST_F(PolygonsTest, OutlineClipGivesVisiblePiecesAsPairs) {
    OwnedPolygon square({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    struct Case {
        const char *name;
        Box2D box;
        int result;
        int meets;  // the test form counts a touch in one point too
        std::vector<double> polyline;  // x, y pairs
    } cases[] = {
        {"whole, closing edge first", {-1, -1, 5, 5}, 1, 1, {0, 4, 0, 0, 0, 0, 4, 0, 4, 0, 4, 4, 4, 4, 0, 4}},
        {"one corner", {3, 3, 6, 6}, 1, 1, {4, 3, 4, 4, 4, 4, 3, 4}},
        {"touching a corner only", {4, 4, 5, 5}, 0, 1, {}},
        {"inside, meeting no edge", {1, 1, 2, 2}, 0, 0, {}},
        {"far away", {10, 10, 11, 11}, 0, 0, {}},
    };
    // Pieces come as endpoint pairs, starting with the closing edge: the whole square gives (0,
    // 4)-(0, 0), then edges 0 to 2. The box from (3, 3) to (6, 6) keeps only the two pieces at
    // corner (4, 4): (4, 3)-(4, 4) and (4, 4)-(3, 4).
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        DrawShape shape;
        clear_draw_shape(&shape);
        // A box that only touches corner (4, 4) draws nothing yet counts as meeting. A box
        // strictly inside meets no edge, because only the outline is clipped.
        EXPECT_EQ(k.result, clip_outline_to_box(&k.box, &square.data, &shape));
        ASSERT_EQ((int)k.polyline.size() / 2, shape.count);
        for (size_t i = 0; i < k.polyline.size(); ++i) EXPECT_NEAR(k.polyline[i], shape.polyline[i], 1e-12) << i;
        if (!k.result) {
            // With nothing drawn, no polyline is allocated.
            EXPECT_EQ(nullptr, shape.polyline);
        }
        release_draw_shape(&shape);
        // A null shape only asks whether the outline meets the box.
        EXPECT_EQ(k.meets, clip_outline_to_box(&k.box, &square.data, nullptr));
    }
    // A repeated vertex inside the box is drawn as its point twice.
    OwnedPolygon repeated({{0, 0}, {2, 0}, {2, 0}, {0, 2}});
    Box2D around = {1.5, -0.5, 2.5, 0.5};
    DrawShape shape;
    clear_draw_shape(&shape);
    ASSERT_EQ(1, clip_outline_to_box(&around, &repeated.data, &shape));
    // The clipped edges are (1.5, 0)-(2, 0), the zero-length (2, 0)-(2, 0) and (2, 0)-(1.5, 0.5).
    // That makes six points, where entries 4 and 6 are the x of the repeated vertex's piece.
    ASSERT_EQ(6, shape.count);
    EXPECT_EQ(2, shape.polyline[4]);
    EXPECT_EQ(2, shape.polyline[6]);
    release_draw_shape(&shape);
    // Memory running out draws nothing and keeps nothing.
    Box2D view = {-1, -1, 5, 5};
    set_allocation_failure_countdown(0);
    // Allocation failure returns 0 and leaves the shape empty: count 0 and no polyline.
    EXPECT_EQ(0, clip_outline_to_box(&view, &square.data, &shape));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(0, shape.count);
    EXPECT_EQ(nullptr, shape.polyline);
    PolygonData two = {};
    // No vertices, or a null shape and polygon, give 0.
    EXPECT_EQ(0, clip_outline_to_box(&view, &two, &shape));
    EXPECT_EQ(0, clip_polygon_to_rect(nullptr, nullptr, &view));
}

TEST_F(PolygonsTest, PicksVertexThenEdgeThenInterior) {
    FigureObject *square = polygon({{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}});  // edge 1 has length 0
    ASSERT_EQ(1, is_object_defined(square));
    struct Case {
        const char *name;
        Box2D box;
        int part, index, meets;
    } cases[] = {
        {"a vertex before its edges", {-0.5, -0.5, 0.5, 0.5}, PART_POLYGON_VERTEX, 0, 1},
        {"the repeated vertex's first index", {3.5, -0.5, 4.5, 0.5}, PART_POLYGON_VERTEX, 1, 1},
        {"an edge after a zero-length one", {3.5, 1, 4.5, 2}, PART_POLYGON_EDGE, 2, 1},
        {"the closing edge", {-0.5, 1, 0.5, 2}, PART_POLYGON_EDGE, 4, 1},
        {"inside, touching no edge", {1, 1, 2, 2}, PART_POLYGON_INTERIOR, 0, 0},
        {"outside", {5, 5, 6, 6}, PART_NONE, 0, 0},
    };
    // Vertex 0 wins over edges 0 and 4 through (0, 0). At (4, 0) the lower index, 1, of the two
    // equal vertices is chosen. The side x = 4 is edge 2, after zero-length edge 1, and the left
    // side is closing edge 4.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Preset to 9, so every field, index and extra included, must be written even when nothing
        // is picked.
        PickPart part = {9, 9, 9};
        EXPECT_EQ(k.part != PART_NONE, pick_object_part(&k.box, &part, square) == 1);
        EXPECT_EQ(k.part, part.code);
        EXPECT_EQ(k.index, part.index);
        EXPECT_EQ(0, part.extra);
        // object_meets_rect counts outline contact only, so the interior box reports 0.
        EXPECT_EQ(k.meets, object_meets_rect(square, &k.box));
    }
    // A non-convex outline: the notch is outside.
    FigureObject *notched = polygon({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    PickPart part;
    Box2D in_notch = {1.9, 2.9, 2.1, 3.1}, in_body = {0.9, 0.9, 1.1, 1.1};
    // The notch apex is (2, 1), so (2, 3) lies between the edges to (4, 4) and (0, 4), outside the
    // polygon, while (1, 1) is in the body.
    EXPECT_EQ(0, pick_object_part(&in_notch, &part, notched));
    EXPECT_EQ(1, pick_object_part(&in_body, &part, notched));
    EXPECT_EQ(PART_POLYGON_INTERIOR, part.code);
}

TEST_F(PolygonsTest, DrawnDistancesAndCentres) {
    FigureObject *a = point(0, 0);
    FigureObject *quad = polygon({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
    Point2D outside = {6, 1}, inside = {1, 1};
    double distance = -1;
    // From (6, 1) the nearest edge is x = 4, two away.
    EXPECT_EQ(1, compute_object_distance(&outside, quad, &distance));
    EXPECT_NEAR(2, distance, 1e-12);
    // An inside point gets its distance to the outline, not 0: (1, 1) is 1 from both x = 0 and y =
    // 0.
    EXPECT_EQ(1, compute_object_distance(&inside, quad, &distance));
    EXPECT_NEAR(1, distance, 1e-12);
    Point2D centre;
    // The centre of the 4 by 2 rectangle is (2, 1).
    EXPECT_EQ(1, query_polygon_center(quad, &centre));
    EXPECT_NEAR(2, centre.x, 1e-12);
    EXPECT_NEAR(1, centre.y, 1e-12);
    EXPECT_EQ(1, compute_polygon_object_centroid(quad, &centre));
    EXPECT_EQ(0, compute_polygon_object_centroid(a, &centre));
    // A point object is refused, and the centre's x is set to 0 rather than left at 2.
    EXPECT_EQ(0, centre.x);

    // Through the dispatch: the outline drawn, an undefined polygon not.
    Box2D view = {-1, -1, 5, 5};
    // Each polygon kind has a shape, a part pick and a distance in the dispatch rows.
    EXPECT_EQ(1, kind_has_shape_function(KIND_POLYGON_BY_N_POINTS));
    EXPECT_EQ(1, kind_has_part_pick_function(KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT));
    EXPECT_EQ(1, kind_has_distance_function(KIND_POLYGON_BUILT));
    FigureObject *c = point(1, 1), *p = point(3, 1);
    FigureObject *hexagon = create_regular_polygon(list, c, p, 6, 1);
    ASSERT_EQ(1, object_meets_rect(hexagon, &view));
    FigureObject *by_zero[] = {hexagon, c, number(0)};
    FigureObject *image = create_built_polygon(list, BUILD_POLYGON_BUILT_ROTATE, by_zero, 3);
    ASSERT_EQ(1, is_object_defined(image));
    // A rotation by a unitless 0 keeps the image defined, and vertex 3 equals the hexagon's
    // exactly, not merely nearly.
    EXPECT_EQ(get_polygon_data(hexagon)->vertices[3].x, get_polygon_data(image)->vertices[3].x);
}

TEST_F(PolygonsTest, PointsOnInAndAtTheVerticesOfPolygons) {
    FigureObject *quad = polygon({{0, 0}, {4, 0}, {4, 2}, {0, 2}});  // convex, not regular
    ASSERT_EQ(0, info_of(quad).convex);

    // On the outline: placed by projection, moved with the polygon.
    FigureObject *on = create_point_on_object(list, quad);
    ASSERT_NE(nullptr, on);
    Point2D near_right = {5, 1}, at;
    // (5, 1) is projected onto the nearest edge, x = 4, landing at (4, 1), the middle of edge 1.
    ASSERT_EQ(1, change_point_position(on, &near_right));
    ASSERT_EQ(1, query_point_position(on, &at));
    EXPECT_NEAR(4, at.x, 1e-12);
    EXPECT_NEAR(1, at.y, 1e-12);
    // Parent 2 is the vertex (4, 2). Moved to (6, 2), edge 1 runs from (4, 0) to (6, 2), and the
    // point keeps its place at the middle, (5, 1).
    move(get_parent(quad, 2), 6, 2);  // the right edge leans out
    ASSERT_EQ(1, query_point_position(on, &at));
    EXPECT_NEAR(5, at.x, 1e-12);

    // In a convex region it stays where it was placed.
    FigureObject *in = create_point_in_region(list, quad);
    Point2D target = {1, 1.5};
    // Placed at (1, 1.5), inside the region, it is kept there within 1e-9.
    ASSERT_EQ(1, change_point_position(in, &target));
    ASSERT_EQ(1, query_point_position(in, &at));
    EXPECT_NEAR(1, at.x, 1e-9);
    EXPECT_NEAR(1.5, at.y, 1e-9);
    // A non-convex region cannot hold it.
    move(get_parent(quad, 2), 2, 0.5);
    EXPECT_EQ(0, is_object_defined(in));
    move(get_parent(quad, 2), 4, 2);
    EXPECT_EQ(1, is_object_defined(in));

    // Vertex points: a vertex of a polygon through points is that point; an
    // index beyond the polygon stays undefined.
    FigureObject *c = point(0, 0), *p = point(2, 0);
    FigureObject *triangle = create_regular_polygon(list, c, p, 3, 1);
    // For a polygon through points, the vertex object is the parent point itself. For a regular
    // polygon, index 0 is the given point p.
    EXPECT_EQ(get_parent(quad, 1), create_polygon_vertex(list, quad, 1));
    EXPECT_EQ(p, create_polygon_vertex(list, triangle, 0));
    FigureObject *second = create_polygon_vertex(list, triangle, 1);
    // Vertex 1 of the triangle about the origin with radius 2 lies at 120 degrees: (2 cos 120, 2
    // sin 120) = (-1, sqrt 3).
    ASSERT_EQ(1, query_point_position(second, &at));
    EXPECT_NEAR(-1, at.x, 1e-12);
    EXPECT_NEAR(sqrt(3.0), at.y, 1e-12);
    for (int index : {3, 7, -1}) {
        FigureObject *beyond = create_polygon_vertex(list, triangle, index);
        // Indices 3, 7 and -1 still create an object, but it is undefined.
        ASSERT_NE(nullptr, beyond);
        EXPECT_EQ(0, is_object_defined(beyond)) << index;
    }

    // The outline animation walks on around the corner and the closing edge.
    FigureObject *walker = create_point_on_object(list, quad);
    ASSERT_EQ(1, store_point_on_parameter(walker, 3.5));  // middle of the closing edge (0, 2) -> (0, 0)
    struct Step {
        double distance, x, y;
    } steps[] = {{1.5, 0.5, 0}, {-1, 0, 0.5}, {13, 0.5, 0}, {3, 3.5, 0}};
    // Distances are arc lengths along an outline of perimeter 12. From (0, 1), 1.5 passes (0, 0)
    // and goes 0.5 along edge 0 to (0.5, 0). Then -1 goes back past (0, 0) to (0, 0.5). Then 13 is
    // one lap plus 1, ending at (0.5, 0). A further 3 reaches (3.5, 0).
    for (const Step &s : steps) {
        SCOPED_TRACE(s.distance);
        AnimationStep step = {s.distance, 0, 0};
        ASSERT_EQ(1, advance_animated_point(&step, walker));
        EXPECT_EQ(1, step.moved);
        // A closed outline has no end, so end_reached stays 0 even after a full lap.
        EXPECT_EQ(0, step.end_reached);
        ASSERT_EQ(1, query_point_position(walker, &at));
        EXPECT_NEAR(s.x, at.x, 1e-9);
        EXPECT_NEAR(s.y, at.y, 1e-9);
    }
    EXPECT_EQ(1, is_animatable_point(walker));
}

TEST_F(PolygonsTest, ThroughTheKindRows) {
    FigureObject *c = point(0, 0), *p = point(2, 0);
    FigureObject *star = create_regular_polygon(list, c, p, 5, 2);
    FigureObject *triangle = polygon({{0, 0}, {1, 0}, {0, 1}});
    FigureObject *square = create_regular_polygon(list, c, p, 4, 1);
    FigureObject *operands[] = {square, c};
    // The central symmetry of the square about c gives a built polygon for the key table.
    FigureObject *image = create_built_polygon(list, BUILD_POLYGON_BUILT_CENTRAL_SYMETRY, operands, 2);
    // Keys, build codes and kind parameters as the rows read them.
    struct Key {
        FigureObject *object;
        const char *key;
    } keys[] = {
        {star, "relation_polygon_regular_by_center_and_point_pentagram"},
        {square, "relation_polygon_regular_by_center_and_point_square"},
        {triangle, "relation_polygon_by_n_points_triangle"},
        {image, "relation_polygon_built_central_symetry"},
    };
    // Each key is a text the caller releases. The regular kinds add a shape word, pentagram or
    // square, and a polygon through three points adds triangle.
    for (const Key &k : keys) {
        char *text = get_relation_key(k.object);
        EXPECT_STREQ(k.key, text);
        release_core_text(text);
    }
    EXPECT_EQ(BUILD_POLYGON_BUILT_CENTRAL_SYMETRY, get_object_build_code(image));
    // A polygon that is not built has build code 0.
    EXPECT_EQ(0, get_object_build_code(star));

    // Drawn as the outline's pieces; a view inside the polygon gets phase 2,
    // which fills it.
    set_draw_object_function(recording_draw);
    g_calls.clear();
    Box2D view = {-5, -5, 5, 5}, inside = {-0.1, -0.1, 0.1, 0.1};
    ASSERT_EQ(1, draw_object_in_rect(square, &view, nullptr));
    // Three calls for the square in the view; the middle one carries the outline as 8 points.
    ASSERT_EQ(3u, g_calls.size());
    EXPECT_EQ(DRAW_PHASE_SHAPE, g_calls[1].phase);
    EXPECT_EQ(8, g_calls[1].count);
    // The square about (0, 0) through (2, 0) has vertices (2, 0), (0, 2), (-2, 0), (0, -2), and
    // the closing edge from the last comes first.
    EXPECT_NEAR(0, g_calls[1].polyline[0], 1e-12);  // the closing edge from (0, -2)
    EXPECT_NEAR(-2, g_calls[1].polyline[1], 1e-12);
    g_calls.clear();
    ASSERT_EQ(1, draw_object_in_rect(square, &inside, nullptr));
    // A view wholly inside meets no edge, and the middle call gets DRAW_PHASE_OUTSIDE.
    EXPECT_EQ(DRAW_PHASE_OUTSIDE, g_calls[1].phase);

    // A trace of the square draws its stamps through the polygon copy.
    FigureObject *templ = create_regular_polygon(list, c, p, 3, 1);
    FigureObject *trace = make_test_object(list, KIND_TRACE);
    const PolygonData *stamp = get_polygon_data(square);
    void *slots[2] = {(void *)stamp, nullptr};
    // One filled slot of two holds the square's data, and templ is the object the stamp is drawn
    // as.
    TraceRing ring = {TRACED_POLYGON, 2, slots, 1, templ};
    g_calls.clear();
    ASSERT_EQ(1, draw_trace_ring(trace, &ring, &view, nullptr));
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ(templ, g_calls[0].object);
    EXPECT_EQ(8, g_calls[0].count);
    // The stamp's four vertices are copied into the triangle template before the single draw call,
    // which reports templ with the square's 8 outline points.
    EXPECT_EQ(4, get_polygon_data(templ)->vertex_count);
    // Restores the default hook, so later drawing is not recorded.
    set_draw_object_function(nullptr);

    // A payload copy is deep: the copy owns its own vertices, and both are
    // freed with their objects.
    FigureObject *copy = create_regular_polygon(list, p, c, 5, 2);
    // The copy starts as a pentagram about p through c. The payload copy replaces its vertices
    // with star's, in a buffer of its own, and carries step 2 over.
    ASSERT_EQ(1, copy_object_payload(copy, star));
    const PolygonData *from = get_polygon_data(star), *to = get_polygon_data(copy);
    EXPECT_NE(from->vertices, to->vertices);
    EXPECT_EQ(0, memcmp(from->vertices, to->vertices, sizeof(Point2D) * 5));
    int count = 0, step = 0;
    ASSERT_EQ(1, query_regular_polygon_shape(copy, &count, &step));
    EXPECT_EQ(2, step);

    // The edges of a regular polygon read its vertices.
    FigureObject *edge = create_polygon_edge(list, square, 3);
    Point2D first, second;
    // Edge 3 joins vertex 3 at (0, -2) to vertex 0 at (2, 0), so its first point has y -2 and its
    // second x 2.
    ASSERT_EQ(1, query_line_points(edge, &first, &second));
    EXPECT_NEAR(-2, first.y, 1e-12);
    EXPECT_NEAR(2, second.x, 1e-12);
}
