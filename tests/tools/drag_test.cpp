// Grabbing and dragging by the pointer: what a press grabs, what a
// translation moves, how each kind follows the pointer, and that dependants
// always equal a construction built afresh where the dragged point is.
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/undo_history.h"
#include "core/geometry/groups.h"
#include "core/geometry/lines.h"
#include "core/geometry/polygons.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure_settings.h"
#include "core/model/kind_dispatch.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/objects/number_objects.h"
#include "core/tools/drag.h"
#include "core/objects/traces.h"
#include "support/tool_fixtures.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

int forget_object(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

int place(FigureObject *point, Point2D at) { return change_point_position(point, &at); }

Point2D where_of(FigureObject *point) {
    const Point2D *at = is_object_defined(point) ? get_point_coords(point) : nullptr;
    return at ? *at : Point2D{NAN, NAN};
}

class DragTest : public ToolFigureTest {
protected:
    void SetUp() override {
        ToolFigureTest::SetUp();
        // Lines are clipped to the view.
        figure->width = figure->height = 1000;
        use(TOOL_POINTER);
    }
    // Press at a, move through the steps, release.
    void drag(Point2D a, std::vector<Point2D> steps, int modifiers = 0) {
        move(a.x, a.y, modifiers);
        ASSERT_EQ(1, figure_pointer_press(figure, px(a.x), py(a.y), 1, modifiers));
        for (const Point2D &s : steps) move(s.x, s.y, modifiers);
        ASSERT_EQ(1, pointer_engine_release(figure));
    }
    FigureObject *moved_first() const { return figure->drag.moved.count ? figure->drag.moved.objects[0] : nullptr; }
    static double distance(Point2D a, Point2D b) { return hypot(a.x - b.x, a.y - b.y); }
};

// Distances from a few probes describe an object's place for any kind.
std::vector<double> signature(FigureObject *object) {
    evaluate_object(object);
    std::vector<double> s;
    s.push_back(is_object_defined(object) ? 1.0 : 0.0);
    if (!is_object_defined(object)) return s;
    static const Point2D probes[] = {{-7.3, 2.1}, {4.4, -6.2}, {9.1, 8.7}, {0.3, 0.2}};
    for (const Point2D &p : probes) {
        double d = -1.0;
        compute_object_distance(&p, object, &d);
        s.push_back(d);
    }
    return s;
}

struct Construction {
    std::vector<FigureObject *> objects;
    std::vector<const char *> names;
};

// A free point A (with B, C, D, E) and dependants of every family built so
// far: segment, circle, line, intersection that exists only for some A,
// polygon, conic, sector, locus and an image by translation.
Construction build_on(ObjectList *list, FigureObject *a) {
    FigureObject *b = create_free_point(list, 3, 0);
    FigureObject *c = create_free_point(list, 0, 3);
    FigureObject *d = create_free_point(list, 5, 5);
    FigureObject *e = create_free_point(list, 5.5, 5);
    FigureObject *f = create_free_point(list, -2, 4);
    FigureObject *seg = create_segment(list, a, b);
    FigureObject *circle = create_circle_by_center_and_point(list, a, b);
    FigureObject *line = create_line_by_two_points(list, c, a);
    FigureObject *small = create_circle_by_center_and_point(list, d, e);
    FigureObject *horizontal = create_line_by_two_points(list, d, e);
    FigureObject *crossing = create_intersection_point(list, line, horizontal, nullptr);
    FigureObject *triangle[3] = {a, b, c};
    FigureObject *polygon = create_polygon(list, triangle, 3);
    FigureObject *conic = create_conic_by_five_points(list, a, b, c, d, f);
    FigureObject *sector = create_circle_sector_by_two_points(list, circle, b, c);
    FigureObject *driver = create_point_on_object(list, small);
    FigureObject *traced = create_midpoint(list, driver, a);
    FigureObject *locus = create_locus(list, traced, driver);
    FigureObject *vector = create_vector_by_two_points(list, d, e);
    FigureObject *image = create_point_vector_translation(list, a, vector);
    return {{seg, circle, line, crossing, polygon, conic, sector, locus, image},
            {"segment", "circle", "line", "intersection", "polygon", "conic", "sector", "locus", "image"}};
}

TEST_F(DragTest, DependantsEqualAFreshConstructionAtEveryStep) {
    FigureObject *a = point(0, 0);
    Construction dragged = build_on(list, a);
    for (FigureObject *object : dragged.objects) ASSERT_NE(nullptr, object);
    // At (7, 3) the line CA is parallel to DE and their intersection is gone.
    std::vector<Point2D> path = {{1, 0.5}, {4, 2}, {7, 3}, {6, 4}, {0.5, -1}};
    move(0, 0);
    ASSERT_EQ(1, figure_pointer_press(figure, px(0), py(0), 1, 0));
    int was_defined = 0, was_undefined = 0;
    for (const Point2D &p : path) {
        SCOPED_TRACE(testing::Message() << "A at " << p.x << "," << p.y);
        move(p.x, p.y);
        ASSERT_DOUBLE_EQ(p.x, where(a).x);
        ASSERT_DOUBLE_EQ(p.y, where(a).y);
        Figure *fresh = create_figure();
        Construction built = build_on(fresh->objects, create_free_point(fresh->objects, p.x, p.y));
        for (size_t i = 0; i < built.objects.size(); ++i) {
            SCOPED_TRACE(built.names[i]);
            std::vector<double> want = signature(built.objects[i]);
            std::vector<double> got = signature(dragged.objects[i]);
            ASSERT_EQ(want.size(), got.size());
            for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(want[k], got[k], 1e-9);
        }
        (is_object_defined(dragged.objects[3]) ? was_defined : was_undefined) = 1;
        free_figure(&fresh);
    }
    EXPECT_EQ(1, was_defined);
    EXPECT_EQ(1, was_undefined);  // the intersection left and came back with the point
    ASSERT_EQ(1, pointer_engine_release(figure));
}

// A chain of links hanging on the two points the link before left: the
// circle about p through q, the compass circle of radius pq about q, a point
// on each, the line through those two, its perpendicular through p, a point
// on that (half a step from p), the midpoint of the first point and that one,
// and the segment from the midpoint to the point on the compass circle. The
// midpoint and the point on the compass circle carry on.
std::vector<FigureObject *> build_mixed_chain(ObjectList *list, FigureObject *root, int links) {
    std::vector<FigureObject *> objects;
    FigureObject *q = create_free_point(list, 3, 4);
    FigureObject *p = root;
    for (int i = 0; i < links; ++i) {
        FigureObject *circle = create_circle_by_center_and_point(list, p, q);
        FigureObject *compass = create_compass_circle_by_two_points(list, p, q, q);
        FigureObject *on_circle = create_point_on_object(list, circle);
        FigureObject *on_compass = create_point_on_object(list, compass);
        FigureObject *line = create_line_by_two_points(list, on_circle, on_compass);
        FigureObject *perpendicular = create_perpendicular_line(list, line, p);
        FigureObject *on_line = create_point_on_object(list, perpendicular);
        store_point_on_parameter(on_line, 0.5);
        FigureObject *middle = create_midpoint(list, on_circle, on_line);
        FigureObject *segment = create_segment(list, middle, on_compass);
        objects.insert(objects.end(), {circle, compass, on_circle, on_compass, line, perpendicular, on_line, middle, segment});
        p = middle;
        q = on_compass;
    }
    return objects;
}

// What the drawing reads of an object of the chain: its defined flag, then
// its points, centre and radius, or line ends and drawn stretch.
std::vector<double> chain_state(FigureObject *object) {
    std::vector<double> s;
    s.push_back(is_object_defined(object) ? 1.0 : 0.0);
    if (!s.back()) return s;
    Point2D a, b;
    LineType type;
    CircleGeometry circle;
    if (const Point2D *at = get_point_coords(object)) {
        s.insert(s.end(), {at->x, at->y});
    } else if (read_line_points(object, &a, &b, &type) == 1) {
        s.insert(s.end(), {a.x, a.y, b.x, b.y, (double)type});
        for (int which = 1; which <= 2; ++which)
            if (read_smart_line_handle(object, &a, which) == 1) s.insert(s.end(), {a.x, a.y});
    } else if (read_circle_geometry(object, &circle) == 1) {
        s.insert(s.end(), {circle.centre.x, circle.centre.y, circle.radius, circle.phase});
    }
    return s;
}

// A drag step reads the last segment only (the others wait for the next
// frame); afterwards every object of the chain holds what a construction
// built afresh with the root where the pointer left it holds.
TEST_F(DragTest, MixedChainStepEqualsAFreshEvaluation) {
    const int links = 12;
    FigureObject *root = point(0, 0);
    std::vector<FigureObject *> chain = build_mixed_chain(list, root, links);
    for (FigureObject *object : chain) ASSERT_NE(nullptr, keep(object));
    FigureObject *last = chain.back();
    evaluate_object(last);
    move(0, 0);
    ASSERT_EQ(1, figure_pointer_press(figure, px(0), py(0), 1, 0));
    std::vector<Point2D> path = {{0.5, 0.25}, {-1, 1.5}, {2, -0.75}, {0.5, 0.25}, {-3, -2}};
    for (const Point2D &step : path) {
        SCOPED_TRACE(testing::Message() << "root at " << step.x << "," << step.y);
        move(step.x, step.y);
        ASSERT_EQ(root, moved_first());
        evaluate_object(last);
        Point2D at = where(root);
        ASSERT_DOUBLE_EQ(step.x, at.x);
        Figure *fresh = create_figure();
        std::vector<FigureObject *> built =
            build_mixed_chain(fresh->objects, create_free_point(fresh->objects, at.x, at.y), links);
        ASSERT_EQ(built.size(), chain.size());
        // Read last first, as the step did, then everything in list order.
        ASSERT_EQ(chain_state(built.back()), chain_state(last));
        int defined = 0;
        for (size_t i = 0; i < chain.size(); ++i) {
            SCOPED_TRACE(i);
            std::vector<double> want = chain_state(built[i]);
            EXPECT_EQ(want, chain_state(chain[i]));
            defined += want[0] == 1.0;
        }
        EXPECT_EQ((int)chain.size(), defined);
        free_figure(&fresh);
    }
    ASSERT_EQ(1, pointer_engine_release(figure));
}

TEST_F(DragTest, DragTargetAmongThePicks) {
    FigureObject *f1 = point(0, 0);
    FigureObject *f2 = point(0, 0);
    FigureObject *b = point(4, 0);
    FigureObject *seg = keep(create_segment(list, f1, b));
    FigureObject *on = keep(create_point_on_object(list, seg));
    FigureObject *centre = point(8, 8);
    FigureObject *tiny = keep(create_circle_by_center_and_radius(list, centre));
    change_circle_radius(tiny, 0.1);  // 2 pixels
    FigureObject *big = keep(create_circle_by_center_and_radius(list, centre));
    change_circle_radius(big, 2.0);
    FigureObject *square = keep(create_regular_polygon(list, point(-5, -5), point(-4, -5), 4, 1));
    FigureObject *v1 = keep(create_polygon_vertex(list, square, 1));
    FigureObject *v2 = keep(create_polygon_vertex(list, square, 2));
    FigureObject *dir_line = keep(create_line_by_point_and_direction(list, point(9, -9)));
    FigureObject *in_region = keep(create_point_in_region(list, square));
    struct Case {
        const char *name;
        std::vector<FigureObject *> picks;
        FigureObject *target;
    } cases[] = {
        {"two free points: the first", {f2, f1}, f2},
        {"free point and point on: the point on", {f1, on}, on},
        {"two free points and a point on: the first free point", {f1, f2, on}, f1},
        {"tiny radius circle beats its centre", {centre, tiny}, tiny},
        {"radius circle of 40 pixels loses to its centre", {centre, big}, centre},
        {"point in", {seg, in_region}, in_region},
        {"regular-polygon vertex: the last", {v1, v2}, v2},
        {"line by point and direction", {seg, dir_line}, dir_line},
        {"a segment alone: none", {seg}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.target, choose_drag_target(figure, c.picks.data(), (int)c.picks.size()));
    }
    // Move-locked objects are ignored while the locks are active.
    set_object_move_locked(figure, on, 1);
    figure->modes.move_lock_active = 1;
    FigureObject *picks[2] = {f1, on};
    EXPECT_EQ(f1, choose_drag_target(figure, picks, 2));
    EXPECT_EQ(nullptr, choose_drag_target(nullptr, picks, 2));
}

TEST_F(DragTest, MovedSetFollowsTheConstructionRules) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(3, 0);
    FigureObject *c = point(0, 3);
    FigureObject *n = keep(create_free_number(list, 2.0));
    FigureObject *seg = keep(create_segment(list, a, b));
    FigureObject *line_ab = keep(create_line_by_two_points(list, a, b));
    FigureObject *perp = keep(create_perpendicular_line(list, line_ab, c));
    FigureObject *by_numbers = keep(create_point_from_numbers(list, n, n));
    FigureObject *circle = keep(create_circle_by_center_and_point(list, a, b));
    FigureObject *sector = keep(create_circle_sector_by_point_and_number(list, circle, b, n));
    FigureObject *rotated = keep(create_point_rotation(list, b, c, n));
    FigureObject *compass_pts = keep(create_compass_circle_by_two_points(list, a, b, c));
    FigureObject *compass_num = keep(create_compass_circle_by_number(list, n, c));
    FigureObject *on = keep(create_point_on_object(list, circle));
    FigureObject *traced = keep(create_midpoint(list, on, c));
    FigureObject *locus = keep(create_locus(list, traced, on));
    FigureObject *vector = keep(create_vector_by_two_points(list, b, c));
    FigureObject *image = keep(create_point_vector_translation(list, a, vector));
    FigureObject *d = point(5, 5), *e = point(6, 5);
    FigureObject *two_point_image = keep(create_point_two_point_translation(list, a, d, e));
    FigureObject *dilated = keep(create_point_dilation(list, b, c, n));
    FigureObject *compass_on_end = keep(create_compass_circle_by_two_points(list, a, b, a));
    FigureObject *compass_segment = keep(create_compass_circle_by_segment(list, seg, c));
    FigureObject *ray = keep(create_ray_by_two_points(list, d, e));
    FigureObject *transferred = keep(create_measurement_transfer_point(list, n, ray));
    ASSERT_NE(nullptr, transferred);
    FigureObject *parallel = keep(create_parallel_line(list, line_ab, c));
    FigureObject *trace = keep(create_trace(list, traced, nullptr));
    FigureObject *prism_base[3] = {a, b, c};
    FigureObject *triangle = keep(create_polygon(list, prism_base, 3));
    FigureObject *prism = keep(create_prism(list, triangle, n));
    struct Case {
        const char *name;
        FigureObject *object;
        std::vector<FigureObject *> moved;
    } cases[] = {
        {"translation by two points: all three", two_point_image, {a, d, e}},
        {"dilation: object and centre, not the ratio", dilated, {b, c}},
        {"compass whose centre is one of its points: the two points", compass_on_end, {a, b}},
        {"compass by a segment: the centre", compass_segment, {c}},
        {"measurement transfer: the support only", transferred, {d, e}},
        {"parallel by a point: the point only", parallel, {c}},
        {"trace: nothing", trace, {}},
        {"prism on a number: the base only", prism, {a, b, c}},
        {"segment: both ends", seg, {a, b}},
        {"perpendicular by a point: the point only", perp, {c}},
        {"point from two numbers: nothing", by_numbers, {}},
        {"sector by circle, point and number: circle and point", sector, {a, b}},
        {"rotation: object and centre, not the angle", rotated, {b, c}},
        {"compass by two points and a distinct centre: the centre", compass_pts, {c}},
        {"compass by a number: the centre", compass_num, {c}},
        {"locus: the traced point only", locus, {a, b, c}},
        {"image by a vector: the point and the vector", image, {a, b, c}},
        {"number: never", n, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DragSet set = {};
        ASSERT_EQ(1, collect_moved_objects(figure, 0, 1, &c.object, &set, nullptr));
        std::vector<FigureObject *> got(set.objects, set.objects + set.count);
        std::vector<FigureObject *> want = c.moved;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(want, got);
        release_drag_set(&set);
        clear_drag_marks(figure);
    }
    // A move lock on a parent forbids the translation while locks are active.
    set_object_move_locked(figure, b, 1);
    figure->modes.move_lock_active = 1;
    DragSet set = {};
    EXPECT_EQ(0, collect_moved_objects(figure, 0, 1, &seg, &set, nullptr));
    release_drag_set(&set);
}

TEST_F(DragTest, DragsByPart) {
    figure->grid_step = 1.0;
    struct Result {
        Point2D a, b;
    };
    // Each case builds its own figure part, presses, drags and checks.
    {
        SCOPED_TRACE("segment: translated");
        FigureObject *a = point(0, 0), *b = point(4, 0);
        keep(create_segment(list, a, b));
        drag({2, 0}, {{2.5, 1}, {3, 2}});
        EXPECT_NEAR(1, where(a).x, 1e-9);
        EXPECT_NEAR(2, where(a).y, 1e-9);
        EXPECT_NEAR(5, where(b).x, 1e-9);
        EXPECT_NEAR(2, where(b).y, 1e-9);
    }
    {
        SCOPED_TRACE("segment with an end on a line: slides along it");
        FigureObject *p = point(0, -10), *q = point(10, -10);
        FigureObject *carrier = keep(create_line_by_two_points(list, p, q));
        FigureObject *on = keep(create_point_on_object(list, carrier));
        ASSERT_EQ(1, place(on, {2, -10}));
        FigureObject *free_end = point(2, -6);
        keep(create_segment(list, on, free_end));
        drag({2, -8}, {{3, -7}, {4, -6}});
        EXPECT_NEAR(4, where(on).x, 1e-9);
        EXPECT_NEAR(-10, where(on).y, 1e-9);
        EXPECT_NEAR(4, where(free_end).x, 1e-9);
        EXPECT_NEAR(-6, where(free_end).y, 1e-9);  // the step kept the constrained y
        EXPECT_NEAR(-10, where(p).y, 1e-9);
    }
    {
        SCOPED_TRACE("a polygon by its interior: the whole polygon is translated");
        FigureObject *q[3] = {point(-20, -20), point(-16, -20), point(-20, -16)};
        keep(create_polygon(list, q, 3));
        drag({-19, -19}, {{-18, -18}});
        EXPECT_NEAR(-19, where(q[0]).x, 1e-9);
        EXPECT_NEAR(-15, where(q[1]).x, 1e-9);
        EXPECT_NEAR(-15, where(q[2]).y, 1e-9);
    }
    {
        SCOPED_TRACE("ends on two crossing lines: the constraint is dropped, the lines move");
        FigureObject *p1 = point(20, 0), *p2 = point(30, 0), *q1 = point(20, 0), *q2 = point(20, 10);
        FigureObject *h = keep(create_line_by_two_points(list, p1, p2));
        FigureObject *v = keep(create_line_by_two_points(list, q1, q2));
        FigureObject *e1 = keep(create_point_on_object(list, h));
        FigureObject *e2 = keep(create_point_on_object(list, v));
        place(e1, {26, 0});
        place(e2, {20, 6});
        keep(create_segment(list, e1, e2));
        drag({23, 3}, {{24, 4}});
        EXPECT_NEAR(31, where(p2).x, 1e-9);
        EXPECT_NEAR(1, where(q2).y - 10, 1e-9);
    }
}

// An image grabbed by its interior moves with the pointer: its source and the
// points of its transformation move by the pointer's step (the centre, the
// mirror, the vector's ends, the start and end of a move), never its number.
TEST_F(DragTest, AnImageDraggedByItsInteriorFollowsThePointer) {
    struct Case {
        const char *name;
        int transformation;
    } cases[] = {
        {"central symmetry", 0}, {"axial symmetry", 1}, {"by a vector", 2},
        {"by two points", 3},    {"rotation", 4},       {"dilation", 5},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        const double x0 = 40.0 * t.transformation;  // each figure apart
        FigureObject *q[3] = {point(x0, 0), point(x0 + 4, 0), point(x0, 3)};
        FigureObject *source = keep(create_polygon(list, q, 3));
        FigureObject *o = point(x0 + 8, 2), *o2 = point(x0 + 8, 6);
        FigureObject *n = keep(create_free_number(list, t.transformation == 5 ? 2.0 : 90.0));
        FigureObject *image = nullptr;
        switch (t.transformation) {
        case 0: image = create_polygon_central_symmetry(list, source, o); break;
        case 1: image = create_polygon_axial_symmetry(list, source, keep(create_line_by_two_points(list, o, o2))); break;
        case 2: image = create_polygon_vector_translation(list, source, keep(create_vector_by_two_points(list, o, o2))); break;
        case 3: image = create_polygon_two_point_translation(list, source, o, o2); break;
        case 4: image = create_polygon_rotation(list, source, o, n); break;
        default: image = create_polygon_dilation(list, source, o, n); break;
        }
        ASSERT_NE(nullptr, keep(image));
        evaluate_object(image);
        const PolygonData *shape = get_polygon_data(image);
        ASSERT_EQ(3, shape->vertex_count);
        std::vector<Point2D> before(shape->vertices, shape->vertices + 3);
        const Point2D inside = {(before[0].x + before[1].x + before[2].x) / 3,
                                (before[0].y + before[1].y + before[2].y) / 3};
        drag(inside, {{inside.x + 0.5, inside.y + 0.25}, {inside.x + 1, inside.y + 0.5}});
        evaluate_object(image);
        shape = get_polygon_data(image);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(before[i].x + 1, shape->vertices[i].x, 1e-9) << i;
            EXPECT_NEAR(before[i].y + 0.5, shape->vertices[i].y, 1e-9) << i;
        }
        EXPECT_EQ(t.transformation == 5 ? 2.0 : 90.0, get_number_data(n)->value);
    }
}

TEST_F(DragTest, TurningAndResizingDrags) {
    figure->grid_step = 1.0;
    struct Case {
        const char *name;
        int modifiers;
        Point2D to;
        double expect;
    };
    FigureObject *origin = point(0, 0);
    FigureObject *line = keep(create_line_by_point_and_direction(list, origin));
    Case line_cases[] = {{"line turns to the pointer", 0, {3, 3.4}, atan2(3.4, 3)},
                         {"with Shift the angle snaps to 15 degrees", POINTER_MODIFIER_SHIFT, {3, 3.4}, M_PI / 4}};
    for (const Case &c : line_cases) {
        SCOPED_TRACE(c.name);
        turn_line_along_x(line);
        drag({0.6, 0}, {{c.to.x, c.to.y}}, c.modifiers);  // on the drawn part
        Point2D o, d;
        ASSERT_EQ(1, query_line_origin_direction(line, &o, &d));
        EXPECT_NEAR(c.expect, atan2(d.y, d.x), 1e-9);
    }
    FigureObject *centre = point(20, 20);
    FigureObject *circle = keep(create_circle_by_center_and_radius(list, centre));
    Case circle_cases[] = {{"radius follows", 0, {23.3, 20}, 3.3},
                           {"with Shift a multiple of the step", POINTER_MODIFIER_SHIFT, {23.3, 20}, 3.0},
                           {"with Shift at least 0.5", POINTER_MODIFIER_SHIFT, {20.3, 20}, 0.5}};
    for (const Case &c : circle_cases) {
        SCOPED_TRACE(c.name);
        change_circle_radius(circle, 2.0);
        drag({22, 20}, {{c.to.x, c.to.y}}, c.modifiers);
        Point2D at;
        double r = 0;
        ASSERT_EQ(1, query_circle_center_radius(circle, &at, &r));
        EXPECT_NEAR(c.expect, r, 1e-9);
        EXPECT_NEAR(20, where(centre).x, 1e-12);
    }
    // A regular polygon by a vertex: the vertex comes under the pointer.
    FigureObject *c0 = point(-20, 0);
    FigureObject *p0 = point(-18, 0);
    FigureObject *square = keep(create_regular_polygon(list, c0, p0, 4, 1));
    FigureObject *v1 = keep(create_polygon_vertex(list, square, 1));
    Point2D start = where(v1);
    drag(start, {{-20, -3}});
    EXPECT_NEAR(-20, where(v1).x, 1e-9);
    EXPECT_NEAR(-3, where(v1).y, 1e-9);
    EXPECT_NEAR(-20, where(c0).x, 1e-12);
    // By its defining point with Shift: the direction snaps to 15 degrees.
    drag(where(p0), {{-17, 0.4}}, POINTER_MODIFIER_SHIFT);
    Point2D turned = where(p0);
    double angle = atan2(turned.y, turned.x + 20);
    EXPECT_NEAR(0, fmod(angle + 1e-12, M_PI / 12), 1e-9);
    EXPECT_NEAR(hypot(3, 0.4), hypot(turned.x + 20, turned.y), 1e-9);
}

// A selected vertex stands for its polygon in a selection drag, and the
// walk over the selection goes on after the vertex, not from the polygon.
TEST_F(DragTest, ASelectedVertexMovesItsPolygonWithTheSelection) {
    FigureObject *centre = point(-20, 0);
    FigureObject *first = point(-18, 0);
    FigureObject *square = keep(create_regular_polygon(list, centre, first, 4, 1));
    FigureObject *vertex = keep(create_polygon_vertex(list, square, 2));
    FigureObject *other = point(10, 10);
    evaluate_object(vertex);
    ASSERT_EQ(1, set_object_selected(figure, vertex, 1));
    ASSERT_EQ(1, set_object_selected(figure, other, 1));
    drag({10, 10}, {{11, 12}});
    EXPECT_NEAR(11, where(other).x, 1e-9);
    EXPECT_NEAR(12, where(other).y, 1e-9);
    EXPECT_NEAR(-19, where(centre).x, 1e-9);
    EXPECT_NEAR(2, where(centre).y, 1e-9);
    EXPECT_NEAR(-17, where(first).x, 1e-9);
}

TEST_F(DragTest, HandlesPointsOnAndGroups) {
    {
        // Every line and ray, not only those by a point and a direction.
        FigureObject *origin = point(-30, -30);
        FigureObject *by_direction = keep(create_line_by_point_and_direction(list, origin));
        turn_line_along_x(by_direction);
        FigureObject *a = point(-30, -40), *b = point(-26, -40);
        FigureObject *by_points = keep(create_line_by_two_points(list, a, b));
        FigureObject *c = point(-30, -50), *d = point(-26, -50);
        FigureObject *ray = keep(create_ray_by_two_points(list, c, d));
        const struct Case {
            const char *name;
            FigureObject *line;
            int which;
            double outward;  // along x, the way the end goes out
        } cases[] = {{"line by a point and a direction", by_direction, 2, 1},
                     {"line by two points, its end", by_points, 2, 1},
                     {"line by two points, its start", by_points, 1, -1},
                     {"ray by two points", ray, 2, 1}};
        for (const Case &k : cases) {
            SCOPED_TRACE(k.name);
            Point2D handle;
            ASSERT_EQ(1, read_smart_line_handle(k.line, &handle, k.which));
            const double y = handle.y;
            drag(handle, {{handle.x + 3 * k.outward, y}});
            Point2D end;
            ASSERT_EQ(1, query_smartline_extremity(k.line, &end, k.which));
            EXPECT_GT((end.x - (handle.x + 3 * k.outward)) * k.outward, 0);  // 1.5 beyond the pointer
            EXPECT_NEAR(y, end.y, 1e-9);
        }
        EXPECT_NEAR(-30, where(origin).x, 1e-12);
        EXPECT_NEAR(-30, where(a).x, 1e-12);
        EXPECT_NEAR(-26, where(d).x, 1e-12);
    }
    {
        SCOPED_TRACE("point on a circle: stays on it");
        FigureObject *centre = point(30, 30);
        FigureObject *circle = keep(create_circle_by_center_and_point(list, centre, point(32, 30)));
        FigureObject *on = keep(create_point_on_object(list, circle));
        ASSERT_EQ(1, place(on, {32, 30}));
        drag({32, 30}, {{33, 32}});
        Point2D at = where(on);
        EXPECT_NEAR(2, hypot(at.x - 30, at.y - 30), 1e-9);
        EXPECT_NEAR(atan2(2, 3), atan2(at.y - 30, at.x - 30), 1e-6);
        EXPECT_NEAR(30, where(centre).x, 1e-12);
    }
    {
        SCOPED_TRACE("selection with a group: the whole group moves");
        FigureObject *a = point(-30, 30), *b = point(-26, 30), *c = point(-30, 34), *d = point(-20, 20);
        FigureObject *seg = keep(create_segment(list, a, b));
        FigureObject *group = keep(create_group(list));
        ASSERT_EQ(1, add_object_to_group(group, seg));
        ASSERT_EQ(1, add_object_to_group(group, d));
        set_object_selected(figure, seg, 1);
        set_object_selected(figure, c, 1);
        drag({-28, 30}, {{-27, 31}});
        EXPECT_NEAR(-29, where(a).x, 1e-9);
        EXPECT_NEAR(-29, where(c).x, 1e-9);
        EXPECT_NEAR(-19, where(d).x, 1e-9);
        EXPECT_NEAR(21, where(d).y, 1e-9);
    }
}

TEST_F(DragTest, LonePointsPointsInAndLocks) {
    figure->grid_step = 1.0;
    {
        SCOPED_TRACE("magnetism: the lone free point lands on the grid");
        figure->grid_magnetism = 1;
        FigureObject *a = point(0, 0);
        drag({0, 0}, {{1.3, 2.8}});
        EXPECT_DOUBLE_EQ(1, where(a).x);
        EXPECT_DOUBLE_EQ(3, where(a).y);
        SCOPED_TRACE("with Shift it is translated, not snapped");
        drag(where(a), {{2.35, 3.6}}, POINTER_MODIFIER_SHIFT);
        EXPECT_NEAR(2.35, where(a).x, 1e-9);
        EXPECT_NEAR(3.6, where(a).y, 1e-9);
        figure->grid_magnetism = 0;
        place(a, {-40, -40});
    }
    {
        SCOPED_TRACE("a point in pushed diagonally against its border stays");
        FigureObject *q[4] = {point(10, 10), point(12, 10), point(12, 12), point(10, 12)};
        FigureObject *square = keep(create_polygon(list, q, 4));
        FigureObject *in = keep(create_point_in_region(list, square));
        evaluate_object(in);
        ASSERT_EQ(1, place(in, {11.8, 11}));
        Point2D before = where(in);
        move(before.x, before.y);
        ASSERT_EQ(1, figure_pointer_press(figure, px(before.x), py(before.y), 1, 0));
        ASSERT_EQ(in, moved_first());
        move(before.x + 0.5, before.y + 0.5);
        EXPECT_NEAR(before.x, where(in).x, 1e-9);
        EXPECT_NEAR(before.y, where(in).y, 1e-9);
        ASSERT_EQ(1, pointer_engine_release(figure));
    }
    {
        SCOPED_TRACE("selection with a move-locked member under active locks: nothing moves");
        FigureObject *a = point(30, 0), *b = point(34, 0), *c = point(30, 4);
        FigureObject *seg = keep(create_segment(list, a, b));
        set_object_selected(figure, seg, 1);
        set_object_selected(figure, c, 1);
        set_object_move_locked(figure, c, 1);
        figure->modes.move_lock_active = 1;
        drag({32, 0}, {{33, 1}});
        EXPECT_DOUBLE_EQ(30, where(a).x);
        EXPECT_DOUBLE_EQ(30, where(c).x);
        SCOPED_TRACE("unlocked, the whole selection moves");
        set_object_move_locked(figure, c, 0);
        drag({32, 0}, {{33, 1}});
        EXPECT_NEAR(31, where(a).x, 1e-9);
        EXPECT_NEAR(31, where(c).x, 1e-9);
        EXPECT_NEAR(5, where(c).y, 1e-9);
    }
}

// A point on a slanted carrier, dragged the way a mouse goes (one pixel
// across, one pixel up, or a pixel on each axis), ends under the pointer: each
// step takes it where the pointer's step can take it on its carrier, not a
// part of that. What it pulls along moves with it, the shape kept.
TEST_F(DragTest, APointOnASlantedCarrierKeepsUpWithThePointer) {
    const double pixel = 1.0 / PIXELS_PER_CM;
    struct Case {
        const char *name;
        int circle;        // the carrier: a circle of radius 5, else a diagonal segment
        double turn;       // circle: how far round the pointer goes (radians)
    } cases[] = {
        {"diagonal segment, staircase of pixels", 0, 0},
        {"circle, a quarter turn", 1, M_PI / 2},
        {"circle, three quarters round", 1, 1.5 * M_PI},
    };
    double x0 = 0;  // each figure apart
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        x0 += 40;
        FigureObject *carrier =
            c.circle ? keep(create_circle_by_center_and_point(list, point(x0, 0), point(x0 + 5, 0)))
                     : keep(create_segment(list, point(x0 - 8, -8), point(x0 + 8, 8)));
        FigureObject *on = keep(create_point_on_object(list, carrier));
        const Point2D start = c.circle ? Point2D{x0 + 5, 0.1} : Point2D{x0, 0};
        ASSERT_EQ(1, place(on, start));
        evaluate_all_objects(list, nullptr);
        const Point2D from = where(on);
        std::vector<Point2D> path;
        if (c.circle) {
            // The pointer's pixels along the circle, one pixel or so apart.
            const int steps = (int)(5 * c.turn / pixel);
            for (int i = 1; i <= steps; ++i) {
                const double a = c.turn * i / steps;
                path.push_back({x0 + 5 * cos(a), 5 * sin(a)});
            }
        } else {
            for (int i = 1; i <= 60; ++i) {
                path.push_back({x0 + i * pixel, (i - 1) * pixel});
                path.push_back({x0 + i * pixel, i * pixel});
            }
        }
        drag(from, path);
        // Where the pointer was let go, on the pixel grid the host sends.
        const Point2D last = {(px(path.back().x) - ORIGIN) * pixel, (ORIGIN - py(path.back().y)) * pixel};
        Point2D want = last;
        if (c.circle) {
            const double r = hypot(last.x - x0, last.y);
            want = {x0 + 5 * (last.x - x0) / r, 5 * last.y / r};
        }
        // Within a fifth of a pixel.
        EXPECT_NEAR(want.x, where(on).x, pixel / 5);
        EXPECT_NEAR(want.y, where(on).y, pixel / 5);
    }
    {
        SCOPED_TRACE("a segment with an end on a slanted line, dragged sideways by its body");
        FigureObject *line = keep(create_line_by_two_points(list, point(-40, 0), point(-30, 10)));
        FigureObject *on = keep(create_point_on_object(list, line));
        ASSERT_EQ(1, place(on, {-38, 2}));
        FigureObject *free_end = point(-38, 6);
        keep(create_segment(list, on, free_end));
        evaluate_all_objects(list, nullptr);
        drag({-38, 4}, {{-37.5, 4}, {-37, 4}});
        // Half of each sideways step along the line, for both ends alike.
        EXPECT_NEAR(-37.5, where(on).x, 1e-9);
        EXPECT_NEAR(2.5, where(on).y, 1e-9);
        EXPECT_NEAR(-37.5, where(free_end).x, 1e-9);
        EXPECT_NEAR(6.5, where(free_end).y, 1e-9);
    }
}

// A grab that a move lock forbids moves nothing: a polygon does not lose its
// shape around a locked vertex, nor a group its layout around a locked member.
TEST_F(DragTest, AGrabThatALockForbidsMovesNothing) {
    struct Case {
        const char *name;
        int grouped;   // the triangle shares a group with a second one
        int locked;    // 0..2 a vertex of the dragged triangle, 3 the other triangle
    } cases[] = {
        {"the first vertex locked", 0, 0},
        {"the last vertex locked", 0, 2},
        {"a vertex of the grouped triangle locked", 1, 1},
        {"the other triangle of the group locked", 1, 3},
    };
    figure->modes.move_lock_active = 1;
    double x = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        x += 30;
        FigureObject *corners[3] = {point(x, 0), point(x + 4, 0), point(x, 4)};
        FigureObject *triangle = keep(create_polygon(list, corners, 3));
        FigureObject *other_corners[3] = {point(x + 10, 0), point(x + 14, 0), point(x + 10, 4)};
        FigureObject *other = keep(create_polygon(list, other_corners, 3));
        if (k.grouped) {
            FigureObject *group = keep(create_group(list));
            ASSERT_EQ(1, add_object_to_group(group, triangle));
            ASSERT_EQ(1, add_object_to_group(group, other));
        }
        set_object_move_locked(figure, k.locked < 3 ? corners[k.locked] : other, 1);
        evaluate_all_objects(list, nullptr);
        drag({x + 1, 1}, {{x + 2, 2}});
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(i == 1 ? x + 4 : x, where(corners[i]).x) << "corner " << i;
            EXPECT_DOUBLE_EQ(i == 2 ? 4 : 0, where(corners[i]).y) << "corner " << i;
        }
        EXPECT_DOUBLE_EQ(x + 10, where(other_corners[0]).x);
    }
}

TEST_F(DragTest, DeletionMidDragAndLongChains) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(3, 0);
    FigureObject *seg = keep(create_segment(list, a, b));
    move(1.5, 0);
    ASSERT_EQ(1, figure_pointer_press(figure, px(1.5), py(0), 1, 0));
    ASSERT_EQ(2, figure->drag.moved.count);
    FigureObject *doomed = b;
    delete_object_cascade(list, &doomed, forget_object, figure);
    EXPECT_EQ(1, figure->drag.moved.count);
    EXPECT_EQ(a, moved_first());
    EXPECT_EQ(0, drag_set_contains(&figure->drag.moved, b));
    move(2.5, 1);
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_NEAR(1, where(a).x, 1e-9);
    (void)seg;

    // A press on the last of a long chain of translated images walks no
    // deeper than the heap: each point is the one before translated by the
    // step between the two before it.
    FigureObject *root = point(-10, -10);
    FigureObject *second = point(-10, -9.99999);
    FigureObject *before = root, *last = second;
    const int chain = 100000;
    for (int i = 0; i < chain; ++i) {
        FigureObject *next = keep(create_point_two_point_translation(list, last, before, last));
        ASSERT_NE(nullptr, next);
        before = last;
        last = next;
    }
    evaluate_object(last);
    Point2D at = where(last);
    EXPECT_NEAR(-8.99999, at.y, 1e-6);
    DragSet set = {};
    ASSERT_EQ(1, collect_moved_objects(figure, 0, 1, &last, &set, nullptr));
    EXPECT_EQ(2, set.count);
    EXPECT_TRUE(drag_set_contains(&set, root));
    EXPECT_TRUE(drag_set_contains(&set, second));
    release_drag_set(&set);
    clear_drag_marks(figure);
    ASSERT_EQ(1, grab_objects_at_press(figure, &at));
    EXPECT_EQ(2, figure->drag.moved.count);
    clear_drag_state(figure);
}

// Through the document's entries a drag is one undo step, and undo puts
// every dependant back where it was.
TEST(DocumentDrag, ADragIsOneUndoStepThatPutsEveryDependantBack) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    figure->width = figure->height = 1000;
    set_figure_origin(figure, 500, 500);
    figure->view_3d = 0;  // pixels are page pixels
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_POINTER, nullptr));
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 0, 0);
    Construction built = build_on(list, a);
    for (FigureObject *object = list->first; object; object = object->next) {
        on_tool_object_created(object, figure);
        on_tool_object_committed(object, figure);
    }
    // Every object in list order: undo rebuilds the objects from the saved text.
    auto snapshot = [&] {
        std::vector<std::vector<double>> all;
        for (FigureObject *object = figure->objects->first; object; object = object->next)
            all.push_back(signature(object));
        return all;
    };
    auto pixel = [&](double x, double y, int *px_out, int *py_out) {
        double fx = 0, fy = 0;
        figure_coord_to_pixel(figure, &fx, 'x', x);
        figure_coord_to_pixel(figure, &fy, 'y', y);
        *px_out = (int)lround(fx);
        *py_out = (int)lround(fy);
    };
    std::vector<std::vector<double>> before = snapshot();
    int x = 0, y = 0;
    pixel(0, 0, &x, &y);
    ASSERT_EQ(0, can_undo(document));
    ASSERT_EQ(1, document_pointer_move(document, 1, 0, x, y));
    ASSERT_EQ(1, document_pointer_press(document, 1, 0, x, y));
    for (int step = 1; step <= 4; ++step) {
        pixel(step * 0.7, step * 0.4, &x, &y);
        ASSERT_EQ(1, document_pointer_move(document, 1, 0, x, y));
    }
    ASSERT_EQ(1, document_pointer_release(document, 1, 0, x, y));
    EXPECT_GT(where_of(a).x, 2.0);
    EXPECT_NE(before, snapshot());
    ASSERT_EQ(1, can_undo(document));
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(0, can_undo(document));  // the whole drag was one step
    std::vector<std::vector<double>> after = snapshot();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "object " << i);
        ASSERT_EQ(before[i].size(), after[i].size());
        for (size_t k = 0; k < before[i].size(); ++k) EXPECT_NEAR(before[i][k], after[i][k], 1e-9);
    }
    (void)built;
    free_document(document);
}

// A press on a vertex of a uniform block grabs the whole block, however the
// figure's objects lie on its layers (one row of the draw order holding them
// all, objects on two layers, an object the figure does not draw).
TEST_F(DragTest, PressGrabsTheUniformBlockOnAnyLayers) {
    struct Case {
        const char *name;
        int uniform, second_layer, undrawn;
        int moved;
    };
    static const Case cases[] = {
        {"one row, uniform", 1, 0, 0, 3},       {"one row, plain", 0, 0, 0, 1},
        {"two layers, uniform", 1, 1, 0, 3},    {"two layers, plain", 0, 1, 0, 1},
        {"undrawn object, uniform", 1, 0, 1, 3}, {"undrawn object, plain", 0, 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        FigureObject *p = point(0, 0), *q = point(4, 0), *r = point(0, 4);
        FigureObject *corners[3] = {p, q, r};
        FigureObject *triangle = keep(create_polygon(list, corners, 3));
        ASSERT_NE(nullptr, triangle);
        if (c.uniform) {
            ASSERT_EQ(1, set_object_flags(figure, triangle, 1, STATE_UNIFORM));
        }
        if (c.second_layer) {
            ASSERT_EQ(1, set_layer_flags(2, figure, LAYER_DRAWABLE | LAYER_PICKABLE));
            ASSERT_EQ(1, add_object_layer(point(9, 9), 2));
        }
        if (c.undrawn) {
            ASSERT_NE(nullptr, create_free_point(list, 9, 8));
        }
        move(0, 0);
        ASSERT_EQ(1, figure_pointer_press(figure, px(0), py(0), 1, 0));
        EXPECT_EQ(c.moved, figure->drag.moved.count);
        EXPECT_EQ(1, drag_set_contains(&figure->drag.moved, p));
        EXPECT_EQ(c.uniform, drag_set_contains(&figure->drag.moved, q));
        EXPECT_EQ(c.uniform, drag_set_contains(&figure->drag.moved, r));
        ASSERT_EQ(1, pointer_engine_release(figure));
    }
}

}  // namespace

// A press held still on a point (the host repeats the last move while the
// button is held, and a modifier key re-runs it) moves nothing: the point
// stayed where it was when pressed a little beside its centre, and landed on
// the grid under magnetism, though the pointer never moved. The first real
// move still takes it to the pointer.
TEST_F(DragTest, APressHeldStillMovesNothing) {
    figure->grid_step = 1.0;
    struct Case {
        const char *name;
        int magnetism;
        void (*refresh)(Figure *);
    } cases[] = {
        {"the pointer repeat", 0, [](Figure *f) { repeat_figure_pointer_move(f); }},
        {"the pointer repeat under magnetism", 1, [](Figure *f) { repeat_figure_pointer_move(f); }},
        {"a modifier key", 1, [](Figure *f) { update_pointer_modifiers(f, POINTER_MODIFIER_CTRL); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        figure->grid_magnetism = c.magnetism;
        FigureObject *a = point(0.3, 0.2);
        const int x = px(0.3) + 2, y = py(0.2) - 1;
        ASSERT_EQ(1, figure_pointer_move(figure, x, y, 0));
        ASSERT_EQ(1, figure_pointer_press(figure, x, y, 1, 0));
        ASSERT_EQ(a, moved_first());
        c.refresh(figure);
        EXPECT_EQ(0.3, where(a).x);
        EXPECT_EQ(0.2, where(a).y);
        EXPECT_EQ(0, figure->pointer.changed);
        ASSERT_EQ(1, figure_pointer_move(figure, x + 1, y, 0));
        EXPECT_NE(0.3, where(a).x);
        ASSERT_EQ(1, pointer_engine_release(figure));
        ASSERT_EQ(1, place(a, {-40, -40}));
    }
    figure->grid_magnetism = 0;
}

namespace {

// The point stamps of a trace, oldest first.
std::vector<Point2D> trace_points(FigureObject *trace) {
    const TraceData *data = get_trace_data(trace);
    std::vector<Point2D> result;
    for (int pass = 0; data && data->stamps && pass < 2; ++pass) {
        int from = pass == 0 ? data->next_index : 0, to = pass == 0 ? data->ring_size : data->next_index;
        for (int j = from; j < to && data->stamps[j]; ++j) result.push_back(*static_cast<Point2D *>(data->stamps[j]));
    }
    return result;
}

// The drawn stretch each stamp of a traced line kept, oldest first.
std::vector<std::pair<double, double>> trace_stretches(FigureObject *trace) {
    const TraceData *data = get_trace_data(trace);
    std::vector<std::pair<double, double>> result;
    for (int pass = 0; data && data->stamps && pass < 2; ++pass) {
        int from = pass == 0 ? data->next_index : 0, to = pass == 0 ? data->ring_size : data->next_index;
        for (int j = from; j < to && data->stamps[j]; ++j) {
            const LineData *line = static_cast<const LineData *>(data->stamps[j]);
            result.push_back({line->start_extent, line->end_extent});
        }
    }
    return result;
}

}  // namespace

// A traced point on or in an object leaves one stamp per drag step, where
// it got to: the trial moves that find how far it may go are no positions.
TEST_F(DragTest, ADraggedTracedPointStampsOncePerStep) {
    struct Case {
        const char *name;
        int in_region;
        double x;
    } cases[] = {{"point on a circle", 0, 30}, {"point in a circle", 1, -30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *centre = point(c.x, 30);
        FigureObject *circle = keep(create_circle_by_center_and_point(list, centre, point(c.x + 4, 30)));
        FigureObject *p = keep(c.in_region ? create_point_in_region(list, circle) : create_point_on_object(list, circle));
        ASSERT_NE(nullptr, p);
        evaluate_object(p);
        Point2D start = c.in_region ? Point2D{c.x + 2, 31.5} : Point2D{c.x + 4, 30};
        ASSERT_EQ(1, place(p, start));
        FigureObject *trace = keep(create_trace(list, p, nullptr));
        ASSERT_NE(nullptr, trace);
        ASSERT_EQ(1, change_trace_length(trace, 50));
        ASSERT_EQ(1, evaluate_object(trace));
        ASSERT_EQ(1u, trace_points(trace).size());

        move(start.x, start.y);
        ASSERT_EQ(1, figure_pointer_press(figure, px(start.x), py(start.y), 1, 0));
        const DragSet &moved = figure->drag.moved;
        ASSERT_TRUE(std::find(moved.objects, moved.objects + moved.count, p) != moved.objects + moved.count);
        const Point2D steps[] = {{start.x, start.y + 0.5}, {start.x - 0.5, start.y + 1}, {start.x - 1, start.y + 1.2}};
        std::vector<Point2D> reached = {start};
        for (const Point2D &s : steps) {
            move(s.x, s.y);
            ASSERT_EQ(1, evaluate_object(trace));  // the view draws
            reached.push_back(where(p));
        }
        ASSERT_EQ(1, pointer_engine_release(figure));
        ASSERT_EQ(1, evaluate_object(trace));

        std::vector<Point2D> stamps = trace_points(trace);
        ASSERT_EQ(reached.size(), stamps.size());
        for (size_t i = 0; i < stamps.size(); ++i) {
            EXPECT_NEAR(reached[i].x, stamps[i].x, 1e-12) << i;
            EXPECT_NEAR(reached[i].y, stamps[i].y, 1e-12) << i;
        }
    }
}

// A smart line's drawn stretch is computed when read; a trace of the line
// reads it for every stamp, so each stamp keeps the stretch the line showed
// at that step, out to the point on it, not the one of a step before.
TEST_F(DragTest, ATracedSmartLineStampsTheStretchOfEachStep) {
    FigureObject *a = point(0, 0);
    FigureObject *b = point(2, 0);
    FigureObject *line = keep(create_line_by_two_points(list, a, b));
    ASSERT_NE(nullptr, line);
    ASSERT_EQ(1, get_line_data(line)->smart);
    FigureObject *far = keep(create_point_on_object(list, line));
    ASSERT_NE(nullptr, far);
    ASSERT_EQ(1, store_point_on_parameter(far, 3));
    FigureObject *trace = keep(create_trace(list, line, nullptr));
    ASSERT_NE(nullptr, trace);
    ASSERT_EQ(1, change_trace_length(trace, 50));
    ASSERT_EQ(1, evaluate_object(trace));
    auto shown = [&]() {
        EXPECT_EQ(1, compute_smart_line_extent(line));
        const LineData *data = get_line_data(line);
        return std::make_pair(data->start_extent, data->end_extent);
    };
    std::vector<std::pair<double, double>> want = {shown()};
    EXPECT_NEAR(6, want[0].second, 1e-12);  // out to the point on the line

    move(0, 0);
    ASSERT_EQ(1, figure_pointer_press(figure, px(0), py(0), 1, 0));
    ASSERT_EQ(a, moved_first());
    for (const Point2D &s : {Point2D{-1, 0}, Point2D{-3, 0.5}, Point2D{1, -0.5}}) {
        move(s.x, s.y);
        ASSERT_EQ(1, evaluate_object(trace));  // the view draws
        want.push_back(shown());
    }
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_NEAR(3 * hypot(2 - 1, 0.5), want.back().second, 1e-12);
    EXPECT_EQ(want, trace_stretches(trace));
}
