// One construction of every plane family built beside the origin, then moved
// far away (1e3, 1e6, 1e9 units) and shrunk or grown (1e-6, 1e6): every
// object must come out defined exactly when it was beside the origin, and
// every position, length, angle and area must move and scale with the
// figure. The figures are then saved and read back, and must come back as
// they were saved.
//
// Tolerance: a far coordinate carries an absolute rounding of about
// offset * 2.2e-16, and a construction a few steps deep multiplies it by a
// few hundred at most; measured back in the units of the figure beside the
// origin this is 1e4 * DBL_EPSILON * (offset / scale), which at 1e9 is some
// 2e-3 of a unit (a twentieth of a millimetre), and 1e-9 everywhere else. A
// wrong formula or a wrong type is off by the size of the figure.
#include "core/document/view_text.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"

#include "support/object_fixtures.h"

#include "tests/support/written_figure.h"

#include <gtest/gtest.h>
#include <float.h>
#include <math.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct OwnedFigure {
    Figure *figure = create_figure();
    ObjectList *list() { return figure->objects; }
    ~OwnedFigure() { free_figure(&figure); }
};

// Where the figure beside the origin is placed: x -> offset + scale * x.
struct Placement {
    double offset, scale;
    Point2D at(double x, double y) const { return {offset + scale * x, offset + scale * y}; }
    Point2D back(Point2D p) const { return {(p.x - offset) / scale, (p.y - offset) / scale}; }
    double tolerance() const { return 1e-9 + 1e4 * DBL_EPSILON * (fabs(offset) / scale + 10); }
};

// One value read from an object, with the power of the scale it carries
// (0 angles and ratios, 1 lengths, 2 areas) and whether it is a coordinate.
struct Reading {
    std::string what;
    double value;
    int power;
    int axis;  // 0 none, 1 x, 2 y
};

// The objects whose values are compared, each with the power of the scale
// its number carries when it is a number.
struct Watched {
    std::string name;
    FigureObject *object;
    int number_power;
    double floor;  // the least tolerance, in units of the figure beside the origin
    int squared;   // found through a conic's equation, whose terms grow with the square of the offset
};

struct Construction {
    std::vector<Watched> watched;
};

// Probes around the figure, where the distance of every object is read.
const Point2D kProbes[] = {{0.5, -0.7}, {2.2, 1.9}, {-1.3, 2.4}};

void read_object(FigureObject *o, const Watched &w, const Placement &place, std::vector<Reading> *out) {
    auto add_point = [&](const std::string &what, Point2D p) {
        Point2D b = place.back(p);
        out->push_back({what + ".x", b.x, 0, 1});
        out->push_back({what + ".y", b.y, 0, 2});
    };
    int defined = is_object_defined(o);
    out->push_back({"defined", (double)defined, 0, 0});
    if (!defined) return;
    Point2D p, q;
    LineType type;
    CircleGeometry circle;
    const Point2D *vertices = nullptr;
    int count = 0, convex = 0;
    Point2D sector[3];
    if (is_point_object(o) && read_point_position(o, &p)) {
        add_point("point", p);
    } else if (read_vector_points(o, &p, &q)) {
        add_point("start", p);
        add_point("end", q);
    } else if (read_line_points(o, &p, &q, &type)) {
        double length = hypot(q.x - p.x, q.y - p.y);
        out->push_back({"direction.x", (q.x - p.x) / length, 0, 0});
        out->push_back({"direction.y", (q.y - p.y) / length, 0, 0});
        if (type == LINE_TYPE_LINE) {
            // Any point of the line will do: compare its foot from the origin.
            Point2D o0 = place.at(0, 0);
            double t = ((o0.x - p.x) * (q.x - p.x) + (o0.y - p.y) * (q.y - p.y)) / (length * length);
            add_point("foot", {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
        } else {
            add_point("p", p);
            if (type == LINE_TYPE_SEGMENT) add_point("q", q);
        }
    } else if (read_circle_geometry(o, &circle)) {
        add_point("centre", circle.centre);
        out->push_back({"radius", circle.radius, 1, 0});
        if (circle.is_arc) {
            add_point("first end", circle.first_end);
            add_point("second end", circle.second_end);
            out->push_back({"sweep", circle.sweep, 0, 0});
        }
    } else if (read_polygon_outline(o, &vertices, &count, &convex)) {
        out->push_back({"count", (double)count, 0, 0});
        out->push_back({"convex", (double)convex, 0, 0});
        for (int i = 0; i < count; ++i) add_point("vertex " + std::to_string(i), vertices[i]);
    } else if (read_circlesector_points(o, sector)) {
        for (int i = 0; i < 3; ++i) add_point("sector " + std::to_string(i), sector[i]);
    } else if (get_number_data(o)) {
        out->push_back({"value", get_number_data(o)->value, w.number_power, 0});
    }
    if (is_conic_object(o)) {
        int shape = -1;
        query_conic_type(o, &shape);
        out->push_back({"shape", (double)shape, 0, 0});
    }
    if (!get_number_data(o)) {
        for (const Point2D &probe : kProbes) {
            double distance = -1;
            Point2D at = place.at(probe.x, probe.y);
            int answer = compute_object_distance(&at, o, &distance);
            out->push_back({"distance answer", (double)answer, 0, 0});
            if (answer == 1) out->push_back({"distance", distance, 1, 0});
        }
    }
}

std::vector<std::vector<Reading>> read_all(const Construction &c, const Placement &place) {
    std::vector<std::vector<Reading>> all;
    for (const Watched &w : c.watched) {
        std::vector<Reading> readings;
        read_object(w.object, w, place, &readings);
        all.push_back(readings);
    }
    return all;
}

// The construction, its free points placed by the placement.
Construction build(ObjectList *list, const Placement &place) {
    Construction c;
    auto point = [&](double x, double y) {
        Point2D p = place.at(x, y);
        return create_free_point(list, p.x, p.y);
    };
    auto watch = [&](const char *name, FigureObject *o, int power = 0, double floor = 0, int squared = 0) {
        EXPECT_NE(nullptr, o) << name;
        if (o) c.watched.push_back({name, o, power, floor, squared});
        return o;
    };
    FigureObject *a = point(0, 0), *b = point(4, 0), *pc = point(1, 3), *d = point(3, 2), *e = point(-1, 1);
    FigureObject *f = point(2, -1);
    FigureObject *ab = watch("line AB", create_line_by_two_points(list, a, b));
    FigureObject *cd = watch("line CD", create_line_by_two_points(list, pc, d));
    FigureObject *seg = watch("segment AC", create_segment(list, a, pc));
    FigureObject *ray = watch("ray DE", create_ray_by_two_points(list, d, e));
    watch("AB x CD", create_intersection_point_at_index(list, ab, cd, 0));
    watch("segment x ray", create_intersection_point_at_index(list, seg, ray, 0));
    FigureObject *k1 = watch("circle A C", create_circle_by_center_and_point(list, a, pc));
    FigureObject *k2 = watch("circle B D", create_circle_by_center_and_point(list, b, d));
    watch("circles 0", create_intersection_point_at_index(list, k1, k2, 0));
    watch("circles 1", create_intersection_point_at_index(list, k1, k2, 1));
    watch("CD x circle 0", create_intersection_point_at_index(list, cd, k1, 0));
    watch("CD x circle 1", create_intersection_point_at_index(list, cd, k1, 1));
    FigureObject *perp = watch("perpendicular", create_perpendicular_line(list, ab, pc));
    FigureObject *par = watch("parallel", create_parallel_line(list, ab, pc));
    watch("parallel x AB", create_intersection_point_at_index(list, par, ab, 0));
    watch("perpendicular x ray", create_intersection_point_at_index(list, perp, ray, 0));
    FigureObject *bisector = watch("bisector", create_perpendicular_bisector(list, a, d));
    watch("angle bisector", create_angle_bisector(list, pc, a, b));
    watch("midpoint", create_midpoint(list, pc, e));
    FigureObject *k3 = watch("circle ABC", create_circle_by_three_points(list, a, b, pc));
    FigureObject *arc = watch("arc BDC", create_arc_by_three_points(list, b, d, pc));
    watch("arc end", create_arc_endpoint(list, arc, 1));
    FigureObject *through_arc = create_line_by_two_points(list, a, create_midpoint(list, pc, d));
    watch("arc x line", create_intersection_point_at_index(list, arc, through_arc, 1));
    watch("compass", create_compass_circle_by_segment(list, seg, e));
    FigureObject *quad[] = {a, b, d, pc};
    FigureObject *polygon = watch("polygon", create_polygon(list, quad, 4));
    watch("regular", create_regular_polygon(list, e, f, 5, 1));
    watch("star", create_regular_polygon(list, e, f, 5, 2));
    FigureObject *ef = create_line_by_two_points(list, e, f);
    watch("polygon x EF", create_intersection_point_at_index(list, polygon, ef, 0));
    FigureObject *vector = watch("vector", create_vector_by_two_points(list, a, d));
    FigureObject *angle = make_test_number(list, 30, UNIT_CLASS_DEGREE, NUMBER_DEFINED);
    FigureObject *ratio = make_test_number(list, -1.5, UNIT_CLASS_LENGTH_TIME, NUMBER_DEFINED);
    watch("central", create_point_central_symmetry(list, pc, d));
    watch("axial", create_point_axial_symmetry(list, pc, ab));
    watch("translated", create_point_vector_translation(list, pc, vector));
    watch("rotated", create_point_rotation(list, pc, e, angle));
    watch("dilated", create_point_dilation(list, pc, e, ratio));
    watch("line axial", create_line_axial_symmetry(list, cd, perp));
    watch("line rotated", create_line_rotation(list, seg, d, angle));
    watch("circle dilated", create_circle_dilation(list, k1, e, ratio));
    watch("arc rotated", create_arc_rotation(list, arc, e, angle));
    watch("arc axial", create_arc_axial_symmetry(list, arc, cd));
    watch("polygon rotated", create_polygon_rotation(list, polygon, f, angle));
    watch("polygon dilated", create_polygon_dilation(list, polygon, f, ratio));
    watch("sector", create_circle_sector_by_two_points(list, k3, d, e));
    watch("mark", create_angle_mark(list, b, a, pc));
    FigureObject *ellipse = watch("ellipse", create_ellipse_by_foci(list, a, b, pc));
    FigureObject *hyperbola = watch("hyperbola", create_hyperbola_by_foci(list, a, b, d));
    watch("parabola", create_parabola_by_focus_and_vertex(list, pc, e));
    FigureObject *conic = watch("conic", create_conic_by_five_points(list, a, b, pc, d, e));
    watch("conic x bisector", create_intersection_point_at_index(list, conic, bisector, 0), 0, 0, 1);
    watch("distance", create_distance_number(list, pc, e), 1);
    watch("length", create_length_number(list, seg), 1);
    watch("perimeter", create_length_number(list, k1), 1);
    watch("polygon area", create_area_number(list, polygon), 2);
    watch("circle area", create_area_number(list, k2), 2);
    watch("slope", create_slope_number(list, cd));
    watch("arc angle", create_arc_angle_number(list, arc));
    watch("mark angle", create_angle_mark_number(list, create_angle_mark(list, d, b, pc)));
    // Crossings that only touch: circles touching at the midpoint of their
    // centres, a line touching a circle, a circle through a polygon's vertex.
    FigureObject *m = create_midpoint(list, a, f);
    FigureObject *ka = watch("circle A M", create_circle_by_center_and_point(list, a, m));
    FigureObject *kf = watch("circle F M", create_circle_by_center_and_point(list, f, m));
    watch("touching circles", create_intersection_point_at_index(list, ka, kf, 0));
    FigureObject *radius = create_line_by_two_points(list, a, m);
    FigureObject *tangent = watch("tangent", create_perpendicular_line(list, radius, m));
    watch("tangent x circle", create_intersection_point_at_index(list, tangent, ka, 0));
    watch("tangent x other circle", create_intersection_point_at_index(list, tangent, kf, 0));
    watch("polygon x circle", create_intersection_point_at_index(list, polygon, k2, 0));
    // Conics met by circles and by one another.
    watch("ellipse x circle", create_intersection_point_at_index(list, ellipse, k2, 0), 0, 0, 1);
    watch("ellipse x hyperbola", create_intersection_point_at_index(list, ellipse, hyperbola, 0), 0, 0, 1);
    watch("hyperbola x line", create_intersection_point_at_index(list, hyperbola, cd, 0), 0, 0, 1);
    // Parallels built other ways than by the parallel tool: an image of a
    // line by a translation and by a half turn never meets it.
    FigureObject *moved = create_line_vector_translation(list, cd, vector);
    FigureObject *half_turn = create_line_central_symmetry(list, cd, f);
    watch("line x its translate", create_intersection_point_at_index(list, cd, moved, 0));
    watch("line x its half turn", create_intersection_point_at_index(list, cd, half_turn, 0));
    watch("translate x half turn", create_intersection_point_at_index(list, moved, half_turn, 0));
    watch("parallel x translated parallel",
          create_intersection_point_at_index(list, par, create_line_vector_translation(list, ab, vector), 0));
    // Three points on one line by construction have no circle through them.
    FigureObject *middle = create_midpoint(list, a, d);
    watch("circle through collinear points", create_circle_by_three_points(list, a, d, middle));
    watch("arc through collinear points", create_arc_by_three_points(list, a, middle, d));
    watch("straight angle bisector", create_angle_bisector(list, a, middle, d));
    watch("straight angle mark", create_angle_mark(list, a, middle, d));
    FigureObject *on_ab = create_point_on_object(list, ab);
    Point2D on_target = place.at(2.5, 0.3);
    EXPECT_EQ(1, place_point_on_object(on_ab, &on_target));
    invalidate_dependants(on_ab);
    watch("circle through points of a line", create_circle_by_three_points(list, a, on_ab, b));
    watch("collinear triangle", create_polygon(list, std::vector<FigureObject *>{a, on_ab, b}.data(), 3));
    // Vectors, sectors, ends and vertices.
    FigureObject *other = create_vector_by_two_points(list, e, f);
    watch("vector sum", create_vector_sum(list, b, vector, other));
    watch("vector rotated", create_vector_rotation(list, other, d, angle));
    FigureObject *turn = make_test_number(list, 100, UNIT_CLASS_DEGREE, NUMBER_DEFINED);
    FigureObject *wedge = watch("sector by angle", create_circle_sector_by_point_and_number(list, k2, pc, turn));
    watch("sector area", create_area_number(list, wedge), 2);
    watch("sector length", create_length_number(list, wedge), 1);
    watch("ray end", create_line_endpoint(list, ray, 0));
    watch("vertex", create_polygon_vertex(list, polygon, 2));
    watch("edge", create_polygon_edge(list, polygon, 1));
    watch("segment midpoint", create_segment_midpoint(list, seg));
    FigureObject *two = make_test_number(list, 2 * place.scale, UNIT_CLASS_LENGTH_TIME, NUMBER_DEFINED);
    NumberValue length_two = {2 * place.scale, NUMBER_DEFINED, UNIT_CLASS_LENGTH_TIME, 1, 0, 0, 0};
    change_number_record(two, &length_two);
    watch("compass by number", create_compass_circle_by_number(list, two, d));
    watch("laid off on ray", create_measurement_transfer_point(list, two, ray));
    watch("laid off on circle", create_measurement_transfer_point(list, two, k1));
    // Points on objects placed by a target, as a drag places them.
    FigureObject *supports[] = {seg, k1, polygon, arc, conic, ray, ab, ellipse, hyperbola};
    for (FigureObject *support : supports) {
        SCOPED_TRACE(testing::Message() << "support kind " << get_object_kind(support));
        FigureObject *on = create_point_on_object(list, support);
        Point2D target = place.at(1.7, 1.1);
        EXPECT_EQ(1, place_point_on_object(on, &target));
        invalidate_dependants(on);
        watch("point on", on);
    }
    FigureObject *regions[] = {k1, polygon};
    for (FigureObject *region : regions) {
        FigureObject *in = create_point_in_region(list, region);
        Point2D target = place.at(1.2, 0.9);
        EXPECT_EQ(1, place_point_in_region(in, &target));
        invalidate_dependants(in);
        watch("point in", in);
    }
    // A locus: the midpoint of E and a point running round the first circle.
    FigureObject *driver = create_point_on_object(list, k1);
    FigureObject *traced = create_midpoint(list, driver, e);
    // Sampled in figure units, so a large one is a few thousandths of its size
    // nearer or further than the same locus beside the origin.
    FigureObject *locus = watch("locus", create_locus(list, traced, driver), 0, 5e-3);
    watch("locus rotated", create_locus_rotation(list, locus, f, angle), 0, 5e-3);
    watch("locus dilated", create_locus_dilation(list, locus, f, ratio), 0, 5e-3);
    watch("locus x line", create_intersection_point_at_index(list, locus, ef, 0), 0, 5e-3);
    watch("locus x circle", create_intersection_point_at_index(list, locus, k3, 0), 0, 5e-3);
    FigureObject *on_locus = create_point_on_object(list, locus);
    Point2D locus_target = place.at(0.2, 1.1);
    EXPECT_EQ(1, place_point_on_object(on_locus, &locus_target));
    invalidate_dependants(on_locus);
    watch("point on locus", on_locus, 0, 5e-3);
    // Images of conics.
    watch("ellipse rotated", create_conic_rotation(list, ellipse, d, angle));
    watch("hyperbola reflected", create_conic_axial_symmetry(list, hyperbola, cd));
    watch("conic dilated", create_conic_dilation(list, conic, e, ratio));
    watch("conic turned", create_conic_central_symmetry(list, conic, f));
    watch("conic translated", create_conic_vector_translation(list, conic, vector));
    evaluate_all_objects(list, nullptr);
    return c;
}

void expect_same(const std::vector<std::vector<Reading>> &near, const std::vector<std::vector<Reading>> &far,
                 const Construction &c, const Placement &place, double scale_of_values) {
    ASSERT_EQ(near.size(), far.size());
    const double reach = fabs(place.offset) / place.scale + 10;
    for (size_t i = 0; i < near.size(); ++i) {
        SCOPED_TRACE(c.watched[i].name);
        // Ten thousand kilometres off, the terms of a conic's equation have
        // lost the centimetres of its shape: no crossing found through it
        // can be compared there.
        if (c.watched[i].squared && reach * reach * DBL_EPSILON > 1e-2) continue;
        ASSERT_EQ(near[i].size(), far[i].size());
        for (size_t j = 0; j < near[i].size(); ++j) {
            const Reading &n = near[i][j], &r = far[i][j];
            ASSERT_EQ(n.what, r.what);
            double value = r.value / pow(scale_of_values, r.power);
            double floor = c.watched[i].floor;
            if (c.watched[i].squared) floor = fmax(floor, 10 * DBL_EPSILON * reach * reach);
            double tolerance = fmax(place.tolerance(), floor) * (1 + fabs(n.value)) * (r.power == 2 ? 10 : 1);
            EXPECT_NEAR(n.value, value, tolerance) << n.what;
        }
    }
}

// Figures far off and large. Shrunk ones are left out: there the absolute
// tolerances of the geometry (1e-8 for a length or a cross product) are the
// size of the figure by design.
const Placement kPlacements[] = {{1e3 + 0.1, 1}, {-1e6 - 0.3, 1}, {1e9 + 0.7, 1}, {0, 1e3}, {1e6 + 0.1, 1e3}, {-1e4, 1e4}};

}  // namespace

TEST(FarFigures, EveryFamilyMovesAndScalesWithTheFigure) {
    const Placement home = {0, 1};
    OwnedFigure near;
    Construction near_c = build(near.list(), home);
    const auto near_readings = read_all(near_c, home);
    // Beside the origin every object is defined but the crossings that cannot
    // be: of parallels, of objects touching at a point they share by
    // construction, and the circles through points of one line.
    const std::set<std::string> undefined = {
        "parallel x AB", "touching circles", "tangent x circle", "tangent x other circle", "line x its translate",
        "line x its half turn", "translate x half turn", "parallel x translated parallel",
        "circle through collinear points", "arc through collinear points", "circle through points of a line"};
    for (size_t i = 0; i < near_c.watched.size(); ++i)
        EXPECT_EQ(undefined.count(near_c.watched[i].name) ? 0 : 1, is_object_defined(near_c.watched[i].object))
            << near_c.watched[i].name;
    for (const Placement &place : kPlacements) {
        SCOPED_TRACE(testing::Message() << "offset " << place.offset << " scale " << place.scale);
        OwnedFigure far;
        Construction far_c = build(far.list(), place);
        expect_same(near_readings, read_all(far_c, place), near_c, place, place.scale);
    }
}

TEST(FarFigures, FarFiguresReopenAsTheyWereSaved) {
    for (const Placement &place : kPlacements) {
        SCOPED_TRACE(testing::Message() << "offset " << place.offset << " scale " << place.scale);
        OwnedFigure saved;
        Construction saved_c = build(saved.list(), place);
        const auto saved_readings = read_all(saved_c, place);
        const std::string text = write_buffer(saved.figure);
        OwnedFigure read;
        ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), read.figure, nullptr));
        ASSERT_EQ(saved.list()->count, read.list()->count);
        // The watched objects at the same places in the list read back.
        std::vector<FigureObject *> before, after;
        for (FigureObject *o = saved.list()->first; o; o = o->next) before.push_back(o);
        for (FigureObject *o = read.list()->first; o; o = o->next) after.push_back(o);
        Construction read_c = saved_c;
        for (Watched &w : read_c.watched)
            for (size_t i = 0; i < before.size(); ++i)
                if (before[i] == w.object) w.object = after[i];
        evaluate_all_objects(read.list(), nullptr);
        expect_same(saved_readings, read_all(read_c, place), saved_c, place, 1);
    }
}
