// Figures whose points stand near the largest doubles: an object computed
// from them may overflow. Whatever overflows must come out undefined (a
// number indeterminate) rather than defined with an infinite or not-a-number
// coordinate, length or value, which drawing, picking, measures and the
// figure text would all take as real. Figures of huge but finite values are
// saved and read back to the same text.
#include "core/document/view_text.h"
#include "core/geometry/facets.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/loci.h"
#include "core/geometry/nets.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/model/action_interpreter.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/objects/traces.h"

#include "tests/support/stress_runs.h"
#include "tests/support/written_figure.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct OwnedFigure {
    Figure *figure = create_figure();
    ObjectList *list() { return figure->objects; }
    ~OwnedFigure() { free_figure(&figure); }
};

// "" when the object is undefined or every value it holds is finite; else
// what is not.
std::string non_finite_value(FigureObject *o) {
    if (!is_object_defined(o)) return "";
    std::vector<std::pair<std::string, double>> values;
    auto add = [&](const char *what, Point2D p) {
        values.push_back({std::string(what) + ".x", p.x});
        values.push_back({std::string(what) + ".y", p.y});
    };
    Point2D p, q;
    LineType type;
    CircleGeometry circle;
    const Point2D *vertices = nullptr;
    int count = 0, convex = 0;
    Point2D sector[3];
    if (read_point_position(o, &p)) add("position", p);
    if (read_vector_points(o, &p, &q)) {
        add("start", p);
        add("end", q);
    }
    if (read_line_points(o, &p, &q, &type)) {
        add("first", p);
        add("second", q);
    }
    if (read_circle_geometry(o, &circle)) {
        add("centre", circle.centre);
        values.push_back({"radius", circle.radius});
        if (circle.is_arc) {
            add("first end", circle.first_end);
            add("second end", circle.second_end);
            values.push_back({"sweep", circle.sweep});
        }
    }
    if (read_polygon_outline(o, &vertices, &count, &convex))
        for (int i = 0; i < count; ++i) add("vertex", vertices[i]);
    if (read_circlesector_points(o, sector))
        for (const Point2D &s : sector) add("sector point", s);
    const NumberValue *number = get_number_data(o);
    if (number && number->state == NUMBER_DEFINED) values.push_back({"value", number->value});
    auto add3 = [&](const char *what, Point3D v) {
        add(what, {v.x, v.y});
        values.push_back({std::string(what) + ".z", v.z});
    };
    if (const PolyhedronData *solid = get_polyhedron_solid(o)) {
        const auto face = [](const SolidFaceInfo *info, void *user) {
            auto *add_face = static_cast<std::function<void(const SolidFaceInfo *)> *>(user);
            (*add_face)(info);
            return 1;
        };
        std::function<void(const SolidFaceInfo *)> add_face = [&](const SolidFaceInfo *info) {
            for (int i = 0; i < info->vertex_count; ++i) add3("solid vertex", info->vertices[i]);
            add3("face normal", info->normal);
        };
        if (solid->solid) for_each_solid_face(solid->solid, face, &add_face);
    }
    if (const FacetData *facet = get_facet_data(o)) {
        for (int i = 0; facet->vertices && i < facet->vertex_count; ++i) add3("facet vertex", facet->vertices[i]);
        add3("facet normal", facet->normal);
    }
    if (const SphereData *sphere = get_sphere_data(o)) {
        add("foot", sphere->foot);
        values.push_back({"diameter", sphere->diameter});
    }
    if (const LocusPayload *locus = get_locus_data(o))
        for (const LocusSample *sample = locus->samples; sample; sample = sample->next)
            if (!sample->undefined) add("locus sample", {sample->x, sample->y});
    NetGraph **net = get_net_data(o);
    for (int i = 0; net && *net && i < (*net)->face_count; ++i) {
        const NetFace *face = (*net)->faces[i];
        if (!face->folded) continue;
        for (int k = 0; k < face->vertex3_count; ++k) add3("net vertex", face->vertices3[k]);
        add3("net face normal", face->normal);
    }
    for (const auto *round : {get_cylinder_data(o), reinterpret_cast<CylinderData *>(get_cone_data(o))})
        if (round) {
            add("base centre", round->base.centre);
            values.push_back({"base radius", round->base.radius});
            values.push_back({"height", round->height});
        }
    for (const auto &value : values)
        if (!isfinite(value.second))
            return "kind " + std::to_string(o->kind) + " defined with " + value.first + " " +
                   std::to_string(value.second);
    return "";
}

// The first stamp of a trace that holds a value that is not finite, loaded
// into the trace's template as the drawing loads it; "" when none.
std::string non_finite_stamp(FigureObject *o) {
    TraceData *trace = get_trace_data(o);
    if (!trace || !is_object_defined(o) || !trace->template_object) return "";
    FigureObject *image = trace->template_object;
    for (int i = 0; trace->stamps && i < trace->ring_size && trace->stamps[i]; ++i) {
        if (trace->traced_type == TRACED_LOCUS) continue;
        if (load_trace_stamp(trace->stamps[i], trace->traced_type, image) != 1) continue;
        image->evaluated = image->defined = 1;
        std::string found = non_finite_value(image);
        if (!found.empty()) return "trace kind " + std::to_string(o->kind) + " stamp: " + found;
    }
    return "";
}

std::string first_non_finite(ObjectList *list) {
    evaluate_all_objects(list, nullptr);
    for (FigureObject *o = list->first; o; o = o->next) {
        std::string found = non_finite_value(o);
        if (found.empty()) found = non_finite_stamp(o);
        if (!found.empty()) return found;
    }
    return "";
}

}  // namespace

// A free point moved far out, as a running point or a drag moves it, and
// what is built on it: a circle through it keeps its finite radius while the
// square of the distance overflows, and only what really overflows turns
// undefined (a measure indeterminate). Moved back, everything is there again.
TEST(HugeCoordinates, OverflowingObjectsAreUndefinedNotInfinite) {
    const struct Reach {
        double value;
        int circle_defined;
    } reaches[] = {{1e296, 1}, {1e300, 1}, {-1e308, 1}, {1.7e308, 0}};
    for (const Reach &reach : reaches) {
        SCOPED_TRACE(testing::Message() << "reach " << reach.value);
        OwnedFigure owned;
        ObjectList *list = owned.list();
        FigureObject *a = create_free_point(list, 0, 0);
        FigureObject *b = create_free_point(list, 1, 1);
        FigureObject *c = create_free_point(list, 1, -2);
        FigureObject *circle = create_circle_by_center_and_point(list, a, b);
        FigureObject *on = create_point_on_object(list, circle);
        FigureObject *through_three = create_circle_by_three_points(list, a, b, c);
        FigureObject *crossing = create_intersection_point_at_index(list, create_line_by_two_points(list, b, c),
                                                                    create_perpendicular_bisector(list, a, b), 0);
        FigureObject *length = create_length_number(list, circle);
        Point2D far = {reach.value, -reach.value};
        ASSERT_EQ(1, change_point_position(b, &far));
        EXPECT_EQ("", first_non_finite(list));
        EXPECT_EQ(1, is_object_defined(b));
        EXPECT_EQ(reach.circle_defined, is_object_defined(circle));
        EXPECT_EQ(reach.circle_defined, is_object_defined(on));
        EXPECT_EQ(1, is_object_defined(length));
        Point2D near = {3, 4};
        ASSERT_EQ(1, change_point_position(b, &near));
        EXPECT_EQ("", first_non_finite(list));
        for (FigureObject *o : {circle, on, through_three, crossing, length}) EXPECT_EQ(1, is_object_defined(o));
        EXPECT_NEAR(10 * M_PI, get_number_data(length)->value, 1e-12);
    }
}

// Solids built on a polygon, two points, a circle or a point, and their
// facets, with a point or a height far out: the solid and its facet turn
// undefined where a vertex or a face normal overflows, and come back when
// the point or height does.
TEST(HugeCoordinates, SolidsAndFacetsAreUndefinedNotInfinite) {
    const struct Reach {
        double point;
        double height;
    } reaches[] = {{1e300, 1}, {-1e308, 2}, {1.7e308, 1}, {3, 1e300}, {3, -1.7e308}, {1e300, 1e300}};
    for (const Reach &reach : reaches) {
        SCOPED_TRACE(testing::Message() << "point " << reach.point << " height " << reach.height);
        OwnedFigure owned;
        ObjectList *list = owned.list();
        FigureObject *a = create_free_point(list, 0, 0);
        FigureObject *b = create_free_point(list, 2, 0);
        FigureObject *c = create_free_point(list, 1, 2);
        FigureObject *height = create_free_number(list, 1);
        FigureObject *triangle[] = {a, b, c};
        FigureObject *base = create_polygon(list, triangle, 3);
        FigureObject *circle = create_circle_by_center_and_point(list, a, b);
        std::vector<FigureObject *> solids = {create_prism(list, base, height), create_pyramid(list, base, height),
                                              create_cylinder(list, circle, height),
                                              create_cone(list, circle, height), create_sphere(list, c, height)};
        for (int type = 3; type <= 7; ++type) solids.push_back(create_regular_polyhedron(list, a, c, type));
        std::vector<FigureObject *> facets;
        for (FigureObject *solid : solids)
            if (get_polyhedron_solid(solid))
                for (int n = 0; n < 3; ++n) facets.push_back(create_polyhedron_facet(list, solid, n));
        EXPECT_EQ("", first_non_finite(list));
        for (FigureObject *o : solids) EXPECT_EQ(1, is_object_defined(o)) << "kind " << o->kind;
        Point2D far = {reach.point, -reach.point};
        ASSERT_EQ(1, change_point_position(c, &far));
        ASSERT_EQ(1, change_number_value(height, reach.height));
        EXPECT_EQ("", first_non_finite(list));
        Point2D near = {1, 2};
        ASSERT_EQ(1, change_point_position(c, &near));
        ASSERT_EQ(1, change_number_value(height, 1));
        EXPECT_EQ("", first_non_finite(list));
        for (FigureObject *o : solids) EXPECT_EQ(1, is_object_defined(o)) << "kind " << o->kind;
        for (FigureObject *o : facets) EXPECT_EQ(1, is_object_defined(o)) << "kind " << o->kind;
    }
}

// Nets whose faces were taken from polygons far out, folded about a hinge
// along an axis or across a diagonal, and their facets: no folded vertex or
// face normal may be defined and not finite.
TEST(HugeCoordinates, NetsFoldedFarOutHoldNoInfiniteValue) {
    const struct Shape {
        const char *name;
        Point2D first[3], second[3];  // faces sharing first[0..1]
    } shapes[] = {
        {"tall", {{0, 0}, {2, 0}, {1, 1}}, {{2, 0}, {0, 0}, {1, -2}}},
        {"diagonal", {{0, 0}, {1, 0}, {0, 1}}, {{1, 0}, {1, 1}, {0, 1}}},
    };
    for (const Shape &shape : shapes) {
        for (double reach : {3.0, 1e150, 1e300, -1e308, 1.7e308}) {
            SCOPED_TRACE(testing::Message() << shape.name << " reach " << reach);
            OwnedFigure owned;
            ObjectList *list = owned.list();
            // The tall shape stretches one corner; the diagonal one scales the whole.
            const bool tall = shape.name[0] == 't';
            auto place = [&](Point2D p, bool far) {
                return tall ? create_free_point(list, p.x, far ? reach : p.y)
                            : create_free_point(list, p.x * reach, p.y * reach);
            };
            FigureObject *first[3], *second[3];
            for (int i = 0; i < 3; ++i) {
                first[i] = place(shape.first[i], i == 2);
                second[i] = place(shape.second[i], false);
            }
            FigureObject *faces[] = {create_polygon(list, first, 3), create_polygon(list, second, 3)};
            FigureObject *net = create_net(list);
            evaluate_all_objects(list, nullptr);
            int count = 0, id = 0;
            for (FigureObject *face : faces) {
                int asked = 0;
                count += attach_polygon_to_net(net, face, &asked);
            }
            ASSERT_EQ(2, count);
            invalidate_dependants(net);
            for (int i = 0; i < count; ++i)
                if (read_net_face_id(net, i, &id) == 1) create_net_facet(list, net, id);
            EXPECT_EQ("", first_non_finite(list));
        }
    }
}

namespace {

// A coordinate between 1e150 and the largest double, of either sign: a
// third of them below 1e151 and a third below 1e160, where squares and
// products of two still fit.
double huge_value(StressRandom *random) {
    const int spans[] = {10000, 100000, 1590000};
    double exponent = 150 + random->below(spans[random->below(3)]) / 10000.0;  // 150 .. 308.9
    double value = pow(10.0, fmin(exponent, 308.25));
    return random->below(2) ? value : -value;
}

Point2D huge_point(StressRandom *random) {
    // Now and then a modest coordinate beside a huge one.
    Point2D p = {huge_value(random), huge_value(random)};
    if (random->below(4) == 0) p.x = random->below(200) - 100;
    if (random->below(4) == 0) p.y = random->below(200) - 100;
    return p;
}

// One object of every plane family built on the free points, the numbers
// and one another.
void build_families(ObjectList *list, FigureObject *const *f, std::vector<FigureObject *> *movable) {
    FigureObject *a = f[0], *b = f[1], *c = f[2], *d = f[3], *e = f[4];
    FigureObject *ab = create_line_by_two_points(list, a, b);
    FigureObject *cd = create_line_by_two_points(list, c, d);
    FigureObject *seg = create_segment(list, a, c);
    FigureObject *ray = create_ray_by_two_points(list, d, e);
    create_intersection_point_at_index(list, ab, cd, 0);
    create_intersection_point_at_index(list, seg, ray, 0);
    FigureObject *k1 = create_circle_by_center_and_point(list, a, c);
    FigureObject *k2 = create_circle_by_center_and_point(list, b, d);
    create_intersection_point_at_index(list, k1, k2, 0);
    create_intersection_point_at_index(list, k1, k2, 1);
    create_intersection_point_at_index(list, cd, k1, 0);
    FigureObject *perp = create_perpendicular_line(list, ab, c);
    create_parallel_line(list, ab, c);
    create_intersection_point_at_index(list, perp, ray, 0);
    FigureObject *bisector = create_perpendicular_bisector(list, a, d);
    create_angle_bisector(list, c, a, b);
    create_midpoint(list, c, e);
    FigureObject *k3 = create_circle_by_three_points(list, a, b, c);
    FigureObject *arc = create_arc_by_three_points(list, b, d, c);
    create_arc_endpoint(list, arc, 1);
    create_compass_circle_by_segment(list, seg, e);
    FigureObject *quad[] = {a, b, d, c};
    FigureObject *polygon = create_polygon(list, quad, 4);
    create_regular_polygon(list, e, a, 5, 2);
    FigureObject *vector = create_vector_by_two_points(list, a, d);
    FigureObject *other = create_vector_by_two_points(list, e, b);
    create_vector_sum(list, b, vector, other);
    FigureObject *angle = create_free_number(list, 30);
    FigureObject *ratio = create_free_number(list, -1.5);
    create_point_central_symmetry(list, c, d);
    create_point_axial_symmetry(list, c, ab);
    create_point_vector_translation(list, c, vector);
    create_point_rotation(list, c, e, angle);
    create_point_dilation(list, c, e, ratio);
    create_line_axial_symmetry(list, cd, perp);
    create_line_rotation(list, seg, d, angle);
    create_line_dilation(list, ray, e, ratio);
    create_vector_rotation(list, other, d, angle);
    create_circle_dilation(list, k1, e, ratio);
    create_circle_axial_symmetry(list, k2, cd);
    create_arc_rotation(list, arc, e, angle);
    create_polygon_rotation(list, polygon, e, angle);
    create_polygon_dilation(list, polygon, a, ratio);
    create_circle_sector_by_two_points(list, k3, d, e);
    FigureObject *mark = create_angle_mark(list, b, a, c);
    FigureObject *ellipse = create_ellipse_by_foci(list, a, b, c);
    create_hyperbola_by_foci(list, a, b, d);
    create_parabola_by_focus_and_vertex(list, c, e);
    FigureObject *conic = create_conic_by_five_points(list, a, b, c, d, e);
    create_intersection_point_at_index(list, conic, bisector, 0);
    create_intersection_point_at_index(list, ellipse, k2, 0);
    create_conic_rotation(list, ellipse, d, angle);
    create_distance_number(list, c, e);
    create_distance_number(list, c, ab);
    create_length_number(list, seg);
    create_length_number(list, k1);
    create_area_number(list, polygon);
    create_area_number(list, k2);
    create_slope_number(list, cd);
    create_arc_angle_number(list, arc);
    create_angle_mark_number(list, mark);
    create_three_point_angle_number(list, a, b, c);
    create_x_coordinate_number(list, e);
    FigureObject *length = create_length_number(list, seg);
    create_compass_circle_by_number(list, length, d);
    create_measurement_transfer_point(list, length, ray);
    create_measurement_transfer_point(list, length, k1);
    create_point_from_numbers(list, create_x_coordinate_number(list, a), create_y_coordinate_number(list, b));
    create_polygon_vertex(list, polygon, 2);
    create_polygon_edge(list, polygon, 1);
    create_segment_midpoint(list, seg);
    // Solids on the polygon, two points, the circles and a point, with the
    // segment's length or a modest number as height, and facets of them.
    FigureObject *prism = create_prism(list, polygon, length);
    create_pyramid(list, polygon, ratio);
    create_polyhedron_facet(list, prism, 1);
    for (int type = 3; type <= 7; ++type)
        create_polyhedron_facet(list, create_regular_polyhedron(list, a, e, type), type % 3);
    create_cylinder(list, k1, length);
    create_cone(list, k2, ratio);
    create_sphere(list, e, length);
    // Traces recording the polygon and a point, and images of them.
    FigureObject *polygon_trace = create_trace(list, polygon, nullptr);
    FigureObject *point_trace = create_trace(list, c, nullptr);
    for (FigureObject *trace : {polygon_trace, point_trace}) change_trace_length(trace, 16);
    create_trace_rotation(list, polygon_trace, d, angle);
    create_trace_dilation(list, point_trace, e, ratio);
    create_trace_axial_symmetry(list, polygon_trace, ab);
    // A locus of the midpoint of E and a point running round the first circle.
    FigureObject *driver = create_point_on_object(list, k1);
    FigureObject *locus = create_locus(list, create_midpoint(list, driver, e), driver);
    create_locus_rotation(list, locus, d, angle);
    create_intersection_point_at_index(list, locus, ab, 0);
    movable->push_back(driver);
    FigureObject *supports[] = {seg, k1, polygon, arc, ray, ab, ellipse, conic, locus};
    for (FigureObject *support : supports) movable->push_back(create_point_on_object(list, support));
    movable->push_back(create_point_in_region(list, k2));
    movable->push_back(create_point_in_region(list, polygon));
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// 1 when every line of part is a line of whole, in the same order.
bool holds_lines_in_order(const std::string &whole, const std::string &part) {
    std::vector<std::string> all = lines_of(whole);
    size_t at = 0;
    for (const std::string &line : lines_of(part)) {
        while (at < all.size() && all[at] != line) ++at;
        if (at == all.size()) return false;
        ++at;
    }
    return true;
}

std::string defined_flags(ObjectList *list) {
    evaluate_all_objects(list, nullptr);
    std::string flags;
    for (FigureObject *o = list->first; o; o = o->next) flags += is_object_defined(o) ? '1' : '0';
    return flags;
}

// Builds the families on huge points, then moves points (free ones, points
// on objects and in regions) to huge places: no object may ever be defined
// with a value that is not finite, and the figure reads back to the text it
// was saved as.
std::string run_huge_figure(uint64_t seed, int steps, bool verbose) {
    StressRandom random(seed, 0x48554745);
    OwnedFigure owned;
    ObjectList *list = owned.list();
    std::vector<FigureObject *> movable;
    FigureObject *free_points[5];
    for (FigureObject *&point : free_points) {
        Point2D p = huge_point(&random);
        point = create_free_point(list, p.x, p.y);
        movable.push_back(point);
    }
    build_families(list, free_points, &movable);
    const std::string where = "seed " + std::to_string(seed);
    for (int step = 0; step <= steps; ++step) {
        std::string found = first_non_finite(list);
        if (!found.empty()) return where + " step " + std::to_string(step) + ": " + found;
        if (step == steps) break;
        FigureObject *moved = movable[random.below((int)movable.size())];
        Point2D target = huge_point(&random);
        int changed = change_point_position(moved, &target);
        if (verbose) fprintf(stderr, "step %d: kind %d to %g %g: %d\n", step, moved->kind, target.x, target.y, changed);
    }
    // The reader names the numbers the builders left unnamed: the text read
    // back holds every line saved, in order, and is read back to itself.
    const std::string saved = write_buffer(owned.figure);
    std::string text = saved;
    for (int round = 0; round < 2; ++round) {
        OwnedFigure read;
        if (read_figure_buffer(text.data(), (int)text.size(), read.figure, nullptr) != 1)
            return where + ": the saved figure is not read back";
        std::string found = first_non_finite(read.list());
        if (!found.empty()) return where + " read back: " + found;
        if (defined_flags(read.list()) != defined_flags(list)) return where + ": other objects defined read back";
        const std::string again = write_buffer(read.figure);
        if (round == 0 ? !holds_lines_in_order(again, saved) : again != text) {
            if (verbose) fprintf(stderr, "SAVED\n%s\nREAD\n%s\n", text.c_str(), again.c_str());
            return where + ": the figure read back is written otherwise";
        }
        text = again;
    }
    return "";
}

}  // namespace

TEST(HugeCoordinates, NoObjectIsDefinedWithANonFiniteValue) {
    run_stress_seeds("HUGE_FIGURE", 40, 12, run_huge_figure);
}

// A label glued to a segment whose end a script sends far out, so far that
// the square of the segment's length overflows: saved and read back, the
// label stands where it stood. Read back, its placement was found again by
// projecting its position on the segment, which gave not-a-number for all of
// it: the label was drawn nowhere and written at 0,0.
TEST(HugeCoordinates, ALabelOnASegmentEndingFarOutReadsBackInPlace) {
    const char figure_text[] = "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
                               "create_freepoint(1,0,0);\nset_attributes(1,identifier=\"76\");\n"
                               "create_freepoint(2,4,0.5);\ncreate_segment(3,1,2);\n"
                               "create_gluetext(4,3,0.5,0.5,2.5,0.5,0,\"<p>label</p>\");\n"
                               "set_attributes(4,identifier=\"77\");\n</de_figure>\n";
    for (const char *far : {"1e200,5", "1e308,-1e308", "-3e160,1e160"}) {
        SCOPED_TRACE(far);
        OwnedFigure moved, read;
        ASSERT_EQ(1, read_figure_buffer(figure_text, (int)sizeof figure_text - 1, moved.figure, nullptr));
        evaluate_all_objects(moved.list(), nullptr);
        int known = 0;
        ASSERT_EQ(1, execute_object_action("locate_objects", (std::string("$76,\"") + far + "\"").c_str(),
                                           moved.figure, "onClick", &known));
        const std::string written = write_buffer(moved.figure);
        const GluedTextData *label = get_glued_text_data(find_object_by_id(moved.list(), 77));
        ASSERT_NE(nullptr, label);
        const Point2D placed = label->text.position;
        ASSERT_TRUE(isfinite(placed.x) && isfinite(placed.y));

        ASSERT_EQ(1, read_figure_buffer(written.data(), (int)written.size(), read.figure, nullptr));
        evaluate_all_objects(read.list(), nullptr);
        const GluedTextData *again = get_glued_text_data(find_object_by_id(read.list(), 77));
        ASSERT_NE(nullptr, again);
        EXPECT_DOUBLE_EQ(placed.x, again->text.position.x);
        EXPECT_DOUBLE_EQ(placed.y, again->text.position.y);
        EXPECT_TRUE(isfinite(again->offset.x) && isfinite(again->offset.y) && isfinite(again->parameter));
        EXPECT_EQ(written, write_buffer(read.figure));
    }
}
