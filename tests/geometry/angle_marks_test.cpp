// Angle marks: the derived arc (radius rule, reflex angles, square corners)
// of marks by three points and of transformed marks, the drawing shape and
// rectangle test, the size setter, the record copy, the parent checks and the
// builders' search.
#include "core/geometry/angle_marks.h"

#include "core/geometry/point_objects.h"
#include "core/geometry/vectors.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/render/object_drawing.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/render/figure_renderer.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

#include "support/object_fixtures.h"
#include "support/trace_drawing.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

const double kDegree = 0.017453292519943295;

// The shapes the drawing was handed in phase 1.
std::vector<DrawShape> g_drawn;

Point2D polar(double radius, double degrees) {
    return {radius * cos(degrees * kDegree), radius * sin(degrees * kDegree)};
}

class AngleMarksTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    FigureObject *point(Point2D at) { return create_free_point(list, at.x, at.y); }
    FigureObject *mark(Point2D a, Point2D b, Point2D c) { return create_angle_mark(list, point(a), point(b), point(c)); }
    FigureObject *built(int code, std::vector<FigureObject *> parents) {
        return create_built_angle_mark(list, code, parents.data(), (int)parents.size());
    }
    ObjectList *list = nullptr;
};

enum Image { AS_BUILT, AXIAL_IN_Y_AXIS, DILATED_BY_MINUS_2 };

TEST_F(AngleMarksTest, MarksAsOneTable) {
    struct Case {
        const char *name;
        Point2D a, b, c;
        double size;              // < 0: the builder's size
        int at_most_180;
        Image image;
        int defined;
        double radius, sweep, start;   // degrees for the angles
        int right_angle;
    };
    const Case cases[] = {
        {"size 1 on sides 0.1", polar(0.1, 0), {0, 0}, polar(0.1, 60), 1, 1, AS_BUILT, 1, 0.15, 60, 0, 0},
        {"the builder's size", polar(2, 10), {0, 0}, polar(2, 50), -1, 1, AS_BUILT, 1, 0.3, 40, 10, 0},
        {"within 0.001 degree of right", polar(1, 0), {0, 0}, polar(1, 90.0009), -1, 1, AS_BUILT, 1, 0.3, 90.0009, 0, 1},
        {"90.01 degrees", polar(1, 0), {0, 0}, polar(1, 90.01), -1, 1, AS_BUILT, 1, 0.3, 90.01, 0, 0},
        {"90.002 degrees", polar(1, 0), {0, 0}, polar(1, 90.002), -1, 1, AS_BUILT, 1, 0.3, 90.002, 0, 0},
        {"200 degrees at most 180", polar(1, 0), {0, 0}, polar(1, 200), -1, 1, AS_BUILT, 1, 0.3, 160, 200, 0},
        {"200 degrees", polar(1, 0), {0, 0}, polar(1, 200), -1, 0, AS_BUILT, 1, 0.3, 200, 0, 0},
        {"exactly 180 degrees", {1, 0}, {0, 0}, {-1, 0}, -1, 1, AS_BUILT, 1, 0.3, 180, 0, 0},
        {"A on the vertex", {0, 0}, {0, 0}, {1, 1}, -1, 1, AS_BUILT, 0, 0, 0, 0, 0},
        {"C on the vertex", {1, 1}, {2, 2}, {2, 2}, -1, 1, AS_BUILT, 0, 0, 0, 0, 0},
        {"axial image of 30 degrees", polar(1, 0), {0, 0}, polar(1, 30), -1, 0, AXIAL_IN_Y_AXIS, 1, 0.3, 30, 150, 0},
        {"dilated by -2", polar(2, 0), {0, 0}, polar(2, 60), -1, 1, DILATED_BY_MINUS_2, 1, 0.6, 60, 180, 0},
        {"reflex side of a right angle", polar(1, 0), {0, 0}, polar(1, 270), -1, 1, AS_BUILT, 1, 0.3, 90, 270, 1},
    };
    FigureObject *o = point({0, 0}), *y_axis = create_line_by_two_points(list, o, point({0, 1}));
    FigureObject *minus_two = make_test_number(list, -2, UNIT_CLASS_LENGTH_TIME, NUMBER_DEFINED);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *source = mark(c.a, c.b, c.c);
        ASSERT_NE(nullptr, source);
        if (c.size >= 0) {
            ASSERT_EQ(1, store_anglemark_size(c.size, source));
        }
        ASSERT_EQ(1, store_anglemark_at_most_180(source, c.at_most_180));
        FigureObject *object = source;
        if (c.image == AXIAL_IN_Y_AXIS) object = built(BUILD_ANGLEMARK_BUILT_AXIAL_SYMETRY, {source, y_axis});
        if (c.image == DILATED_BY_MINUS_2) object = built(BUILD_ANGLEMARK_BUILT_DILATE, {source, o, minus_two});
        ASSERT_NE(nullptr, object);
        Point2D centre;
        double radius = -1;
        ASSERT_EQ(c.defined, query_anglemark_geometry(object, &centre, &radius));
        const AngleMarkData *data = get_anglemark_data(object);
        Box2D wide = {-10, -10, 10, 10};
        if (!c.defined) {
            EXPECT_EQ(0, radius);
            EXPECT_EQ(0, data->arc.circle.radius);  // no arc is kept
            EXPECT_EQ(0, object_meets_rect(object, &wide));
            continue;
        }
        EXPECT_NEAR(c.radius, radius, 1e-12);
        EXPECT_NEAR(data->vertex.x, centre.x, 1e-12);
        EXPECT_NEAR(data->vertex.y, centre.y, 1e-12);
        EXPECT_NEAR(c.sweep * kDegree, data->arc.sweep, 1e-9);
        EXPECT_NEAR(c.start * kDegree, data->arc.circle.phase, 1e-9);
        EXPECT_EQ(c.right_angle, data->right_angle);
        // The arc runs from its first end to its second, both on the circle.
        Point2D first = polar(c.radius, c.start), second = polar(c.radius, c.start + c.sweep);
        EXPECT_NEAR(centre.x + first.x, data->arc.first_end.x, 1e-9);
        EXPECT_NEAR(centre.y + first.y, data->arc.first_end.y, 1e-9);
        EXPECT_NEAR(centre.x + second.x, data->arc.second_end.x, 1e-9);
        EXPECT_NEAR(centre.y + second.y, data->arc.second_end.y, 1e-9);
        // Drawn whole: one arc piece between its ends, or the two far sides
        // of the square of side r whose first side runs along the start.
        DrawShape shape;
        clear_draw_shape(&shape);
        ASSERT_EQ(1, clip_anglemark_to_rect(object, &wide, &shape));
        ASSERT_EQ(c.right_angle ? 4 : 2, shape.count);
        EXPECT_EQ(c.right_angle, shape.points_as_polyline);
        Point2D far_corner = polar(c.radius * sqrt(2.0), c.start + 45);
        Point2D expected = c.right_angle ? far_corner : second;
        EXPECT_NEAR(centre.x + first.x, shape.points[0].x, 1e-9);
        EXPECT_NEAR(centre.y + first.y, shape.points[0].y, 1e-9);
        EXPECT_NEAR(centre.x + expected.x, shape.points[1].x, 1e-9);
        EXPECT_NEAR(centre.y + expected.y, shape.points[1].y, 1e-9);
        if (c.right_angle) {
            Point2D last = polar(c.radius, c.start + 90);
            EXPECT_NEAR(centre.x + last.x, shape.points[3].x, 1e-9);
            EXPECT_NEAR(centre.y + last.y, shape.points[3].y, 1e-9);
        }
    }
}

// A transformed mark takes its source's size and flags with every
// evaluation; only a dilation changes the size.
TEST_F(AngleMarksTest, ImagesFollowTheirSource) {
    FigureObject *a = point(polar(2, 0)), *b = point({0, 0}), *c = point(polar(2, 200));
    FigureObject *source = create_angle_mark(list, a, b, c);
    FigureObject *shift = built(BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_TWO_POINTS, {source, b, point({5, 1})});
    FigureObject *turned = built(BUILD_ANGLEMARK_BUILT_ROTATE,
                                 {source, b, make_test_number(list, 90, UNIT_CLASS_DEGREE, NUMBER_DEFINED)});
    ASSERT_EQ(1, is_object_defined(shift));
    EXPECT_NEAR(160 * kDegree, get_anglemark_data(shift)->arc.sweep, 1e-9);
    EXPECT_NEAR(5, get_anglemark_data(shift)->vertex.x, 1e-12);
    ASSERT_EQ(1, store_anglemark_size(0.5, source));
    ASSERT_EQ(1, store_anglemark_at_most_180(source, 0));
    invalidate_dependants(source);
    ASSERT_EQ(1, is_object_defined(shift));
    const AngleMarkData *image = get_anglemark_data(shift);
    EXPECT_EQ(0.5, image->size);
    EXPECT_EQ(0, image->at_most_180);
    EXPECT_NEAR(200 * kDegree, image->arc.sweep, 1e-9);
    EXPECT_EQ(BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_TWO_POINTS, get_object_build_code(shift));
    ASSERT_EQ(1, is_object_defined(turned));
    EXPECT_NEAR(90 * kDegree, get_anglemark_data(turned)->arc.circle.phase, 1e-9);
    // A side point moved onto the vertex leaves the mark and its images
    // undefined, the mark without its arc.
    Point2D onto_vertex = {0, 0};
    ASSERT_EQ(1, change_point_position(a, &onto_vertex));
    EXPECT_EQ(0, is_object_defined(source));
    EXPECT_EQ(0, is_object_defined(shift));
    EXPECT_EQ(0, get_anglemark_data(source)->arc.circle.radius);
    EXPECT_EQ(0, get_anglemark_data(source)->arc.sweep);
}

// Sides along one ray make a zero angle, with or without the at-most-180
// flag: the rounding of the two side angles must not wrap it to a full
// turn. A side a hair clockwise of the other still makes a reflex angle.
TEST_F(AngleMarksTest, SidesAlongOneRayMarkAZeroAngle) {
    struct Case {
        Point2D a, b, c;
        double sweep;
    } cases[] = {
        {{1, 1}, {0, 0}, {3, 3}, 0},
        {{-13, -9}, {11, -7}, {-25, -10}, 0},
        {{36, 97}, {-14, 17}, {6, 49}, 0},
        {{-49, -19}, {1, 1}, {-39, -15}, 0},
        {{98, 2}, {8, -18}, {26, -14}, 0},
        {{-44, 14}, {-11, -7}, {-33, 7}, 0},
        {{1, 0}, {0, 0}, {1, -1e-7}, 6.283185307179586 - 1e-7},
    };
    for (const Case &c : cases) {
        for (int at_most_180 = 0; at_most_180 <= 1; ++at_most_180) {
            SCOPED_TRACE(testing::Message() << "A(" << c.a.x << ", " << c.a.y << ") flag " << at_most_180);
            AngleMarkData m = {};
            m.first = c.a;
            m.vertex = c.b;
            m.third = c.c;
            m.size = 1;
            m.at_most_180 = at_most_180;
            ASSERT_EQ(1, complete_angle_mark(&m));
            double expected = at_most_180 && c.sweep > M_PI ? 6.283185307179586 - c.sweep : c.sweep;
            EXPECT_NEAR(expected, m.arc.sweep, 2e-8);  // arc cosine near an axis
        }
    }
}

// The third point made from the first by a construction that keeps it on the
// ray from the vertex (a dilation about the vertex by a positive ratio, then
// maybe a turn of the whole mark): rounding puts it a hair to either side of
// that ray, and the mark and its measure must still be a zero angle, not a
// full turn, whether or not the mark is kept within 180 degrees (a document
// may clear that flag).
TEST_F(AngleMarksTest, ConstructedPointsOnOneRayMarkAZeroAngle) {
    struct Case {
        Point2D a, b;
        double ratio;
        double turn;  // degrees about (3, -2); 0 for none
    } cases[] = {
        {{-5.5, -3.5}, {0, 0}, 1.3, 0},
        {{-5.5, -3.5}, {-0.9, -0.9}, 2.5, 0},
        {{-5.5, -2.8}, {0.9, -2.7}, 1.5, 0},
        {{-5.5, -2.8}, {-0.6, -2.7}, 0.3, 0},
        {{1, 0}, {0, 0}, 2, 37},
        {{4, 1}, {-1, 2}, 0.7, 123},
    };
    for (const Case &c : cases) for (int at_most_180 = 0; at_most_180 <= 1; ++at_most_180) {
        SCOPED_TRACE(testing::Message() << "A(" << c.a.x << ", " << c.a.y << ") ratio " << c.ratio << " turn "
                                        << c.turn << " flag " << at_most_180);
        FigureObject *a = point(c.a), *b = point(c.b);
        FigureObject *ratio = make_test_number(list, c.ratio, UNIT_CLASS_LENGTH_TIME, NUMBER_DEFINED);
        FigureObject *third = create_point_dilation(list, a, b, ratio);
        FigureObject *marked = create_angle_mark(list, a, b, third);
        ASSERT_NE(nullptr, marked);
        ASSERT_EQ(1, store_anglemark_at_most_180(marked, at_most_180));
        invalidate_dependants(marked);
        if (c.turn != 0) {
            FigureObject *angle = make_test_number(list, c.turn, UNIT_CLASS_DEGREE, NUMBER_DEFINED);
            marked = create_angle_mark_rotation(list, marked, point({3, -2}), angle);
            ASSERT_NE(nullptr, marked);
        }
        FigureObject *measure = create_angle_mark_number(list, marked);
        ASSERT_EQ(1, evaluate_object(measure));
        ASSERT_EQ(1, is_object_defined(marked));
        EXPECT_NEAR(0, get_anglemark_data(marked)->arc.sweep, 1e-7);
        NumberValue value;
        ASSERT_EQ(1, read_defined_number(measure, &value));
        EXPECT_NEAR(0, value.value, 1e-5);
    }
}

// The size setter refuses what would leave the mark without a usable
// radius; the mark keeps its size.
TEST_F(AngleMarksTest, SizeSetterKeepsTheSizeOnRefusal) {
    FigureObject *m = mark({1, 0}, {0, 0}, {0, 1});
    const struct {
        double size;
        int accepted;
    } cases[] = {{0.7, 1}, {0, 1}, {-0.1, 0}, {NAN, 0}, {INFINITY, 0}, {-INFINITY, 0}};
    double kept = get_anglemark_data(m)->size;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(c.accepted, store_anglemark_size(c.size, m));
        if (c.accepted) kept = c.size;
        EXPECT_EQ(kept, get_anglemark_data(m)->size);
        invalidate_dependants(m);
        double radius = 0;
        Point2D centre;
        ASSERT_EQ(1, query_anglemark_geometry(m, &centre, &radius));
        EXPECT_TRUE(isfinite(radius));
    }
    EXPECT_EQ(0, store_anglemark_size(1, point({0, 0})));
    EXPECT_EQ(0, store_anglemark_size(1, nullptr));
}

// The mark's own copy moves the whole record, derived arc included, and
// nothing beyond it: a built mark's build code survives.
TEST_F(AngleMarksTest, CopyIsTheWholeMarkRecord) {
    FigureObject *m = mark({1, 0}, {0, 0}, {-1, 1});
    ASSERT_EQ(1, is_object_defined(m));
    BuiltAngleMarkData target;
    target.build_code = BUILD_ANGLEMARK_BUILT_ROTATE;
    ASSERT_EQ(1, copy_anglemark_data(get_anglemark_data(m), &target.mark));
    const AngleMarkData *source = get_anglemark_data(m);
    EXPECT_EQ(source->third.x, target.mark.third.x);
    EXPECT_EQ(source->size, target.mark.size);
    EXPECT_EQ(source->at_most_180, target.mark.at_most_180);
    EXPECT_EQ(source->arc.sweep, target.mark.arc.sweep);
    EXPECT_EQ(source->arc.second_end.y, target.mark.arc.second_end.y);
    EXPECT_EQ(BUILD_ANGLEMARK_BUILT_ROTATE, target.build_code);
    EXPECT_EQ(0, copy_anglemark_data(nullptr, &target.mark));
    EXPECT_EQ(0, copy_anglemark_data(source, nullptr));
}

TEST_F(AngleMarksTest, DrawingShapeAndRectangleTest) {
    // A square corner turned by a quarter: its far sides from (0, 0.3).
    FigureObject *corner = mark({0, 1}, {0, 0}, {-1, 0});
    FigureObject *arc = mark({1, 0}, {0, 0}, polar(1, 45));
    ASSERT_EQ(1, is_object_defined(corner));
    ASSERT_EQ(1, is_object_defined(arc));
    struct Case {
        const char *name;
        FigureObject *const *object;
        Box2D box;
        int visible, count;
        std::vector<Point2D> points;
    };
    const Case cases[] = {
        {"both sides of the corner", &corner, {-5, -5, 5, 5}, 1, 4, {{0, 0.3}, {-0.3, 0.3}, {-0.3, 0.3}, {-0.3, 0}}},
        {"one side cut by the box", &corner, {-0.2, 0.1, 1, 1}, 1, 2, {{0, 0.3}, {-0.2, 0.3}}},
        {"inside the corner, off its sides", &corner, {-0.2, 0.1, -0.1, 0.2}, 0, 0, {}},
        {"the whole arc", &arc, {-5, -5, 5, 5}, 1, 2, {polar(0.3, 0), polar(0.3, 45)}},
        {"inside the arc's sector", &arc, {0.1, 0.01, 0.15, 0.05}, 0, 0, {}},
        {"the arc cut by the box", &arc, {0.25, -1, 1, 0.1}, 1, 2, {polar(0.3, 0), {sqrt(0.09 - 0.01), 0.1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrawShape shape;
        clear_draw_shape(&shape);
        shape.count = 7;
        EXPECT_EQ(c.visible, clip_anglemark_to_rect(*c.object, &c.box, &shape));
        EXPECT_EQ(c.visible, test_anglemark_meets_rect(*c.object, &c.box));
        EXPECT_EQ(c.visible, object_meets_rect(*c.object, &c.box));
        ASSERT_EQ(c.count, shape.count);
        EXPECT_EQ(*c.object == corner && c.visible ? 1 : 0, shape.points_as_polyline);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_NEAR(c.points[i].x, shape.points[i].x, 1e-12) << i;
            EXPECT_NEAR(c.points[i].y, shape.points[i].y, 1e-12) << i;
        }
        release_draw_shape(&shape);
    }
    // The shape function needs a shape; marks have no part pick or distance.
    Box2D wide = {-5, -5, 5, 5};
    EXPECT_EQ(0, clip_anglemark_to_rect(arc, &wide, nullptr));
    PickPart part;
    EXPECT_EQ(0, pick_object_part(&wide, &part, arc));
    double d = -1;
    Point2D from = {0, 0};
    EXPECT_EQ(0, compute_object_distance(&from, arc, &d));
    EXPECT_EQ(0, test_anglemark_meets_rect(point({0, 0}), &wide));
}

// A trace of marks draws each stamp through a template of the kind: the
// stamp's whole record enters the template, and each gets its own shape.
TEST_F(AngleMarksTest, TraceStampsDrawEachMarkWithItsOwnShape) {
    FigureObject *corner = mark({1, 0}, {0, 0}, {0, 1});
    FigureObject *arc = mark(polar(1, 30), {0, 0}, polar(1, 75));
    ASSERT_EQ(1, is_object_defined(corner));
    ASSERT_EQ(1, is_object_defined(arc));
    AngleMarkData stamps[2];
    ASSERT_EQ(1, copy_anglemark_data(get_anglemark_data(corner), &stamps[0]));
    ASSERT_EQ(1, copy_anglemark_data(get_anglemark_data(arc), &stamps[1]));
    void *slots[3] = {&stamps[0], &stamps[1], nullptr};
    FigureObject *trace = make_test_object(list, KIND_TRACE);
    FigureObject *templ = make_test_object(list, KIND_ANGLEMARK_BUILT, {}, sizeof(BuiltAngleMarkData));
    ASSERT_EQ(1, store_anglemark_build_code(templ, BUILD_ANGLEMARK_BUILT_ROTATE));
    TraceRing ring = {TRACED_ANGLE_MARK, 3, slots, 2, templ};
    Box2D view = {-5, -5, 5, 5};
    int drawn = draw_trace_ring_recorded(trace, &ring, &view, &g_drawn);
    ASSERT_EQ(1, drawn);
    ASSERT_EQ(2u, g_drawn.size());
    EXPECT_EQ(4, g_drawn[0].count);
    EXPECT_EQ(1, g_drawn[0].points_as_polyline);
    EXPECT_EQ(2, g_drawn[1].count);
    EXPECT_EQ(0, g_drawn[1].points_as_polyline);
    EXPECT_NEAR(polar(0.3, 30).x, g_drawn[1].points[0].x, 1e-12);
    // The template holds the last stamp, arc ends included, and keeps its
    // build code.
    const AngleMarkData *held = get_anglemark_data(templ);
    EXPECT_EQ(stamps[1].arc.second_end.x, held->arc.second_end.x);
    EXPECT_EQ(stamps[1].arc.second_end.y, held->arc.second_end.y);
    EXPECT_EQ(BUILD_ANGLEMARK_BUILT_ROTATE, get_object_build_code(templ));
}

TEST_F(AngleMarksTest, ParentChecks) {
    FigureObject *a = point({1, 0}), *b = point({0, 0}), *c = point({0, 1});
    FigureObject *m = create_angle_mark(list, a, b, c);
    FigureObject *segment = create_segment(list, a, b);
    FigureObject *vector = create_vector_by_two_points(list, a, c);
    FigureObject *k = make_test_number(list, 2, UNIT_CLASS_LENGTH_TIME, NUMBER_DEFINED);
    struct Case {
        const char *name;
        int kind, code;
        std::vector<FigureObject *> parents;
        int accepted;
    };
    const Case cases[] = {
        {"three points", KIND_ANGLEMARK_BY_THREE_POINTS, 0, {a, b, c}, 1},
        {"A and C the same", KIND_ANGLEMARK_BY_THREE_POINTS, 0, {a, b, a}, 0},
        {"a segment for a point", KIND_ANGLEMARK_BY_THREE_POINTS, 0, {a, b, segment}, 0},
        {"two points", KIND_ANGLEMARK_BY_THREE_POINTS, 0, {a, b}, 0},
        {"central symmetry", KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY, {m, a}, 1},
        {"axis a segment", KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_AXIAL_SYMETRY, {m, segment}, 1},
        {"axis a vector", KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_AXIAL_SYMETRY, {m, vector}, 1},
        {"axis a point", KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_AXIAL_SYMETRY, {m, a}, 0},
        {"by a vector", KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_VECTOR, {m, vector}, 1},
        {"by a segment", KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_VECTOR, {m, segment}, 0},
        {"by two points", KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_TWO_POINTS, {m, a, b}, 1},
        {"rotation", KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_ROTATE, {m, a, k}, 1},
        {"dilation without ratio", KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_DILATE, {m, a}, 0},
        {"a point as source", KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY, {c, a}, 0},
        {"a sector build code", KIND_ANGLEMARK_BUILT, BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_VECTOR, {m, vector}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.accepted, check_anglemark_parents(c.parents.data(), (int)c.parents.size(), c.kind, c.code));
    }
    EXPECT_EQ(0, check_anglemark_parents(nullptr, 3, KIND_ANGLEMARK_BY_THREE_POINTS, 0));
}

// The mark ABC is searched in order, a transformed mark as a set; a refused
// construction adds nothing. A new mark has size 0.3 and marks reflex angles
// by their complement.
TEST_F(AngleMarksTest, BuildersSearchForEquivalents) {
    FigureObject *a = point({1, 0}), *b = point({0, 0}), *c = point({0, 1}), *o = point({3, 3});
    FigureObject *abc = create_angle_mark(list, a, b, c);
    ASSERT_NE(nullptr, abc);
    EXPECT_EQ(ANGLE_MARK_DEFAULT_SIZE, get_anglemark_data(abc)->size);
    EXPECT_EQ(1, get_anglemark_data(abc)->at_most_180);
    int count = list->count;
    EXPECT_EQ(abc, create_angle_mark(list, a, b, c));
    EXPECT_EQ(count, list->count);
    FigureObject *cba = create_angle_mark(list, c, b, a);
    EXPECT_NE(abc, cba);
    count = list->count;
    EXPECT_EQ(nullptr, create_angle_mark(list, a, b, b));
    EXPECT_EQ(nullptr, create_angle_mark(list, a, b, nullptr));

    FigureObject *moved = built(BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_TWO_POINTS, {abc, b, o});
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(moved, built(BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_TWO_POINTS, {abc, b, o}));
    FigureObject *mirrored = built(BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY, {abc, o});
    EXPECT_NE(moved, mirrored);
    EXPECT_EQ(mirrored, built(BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY, {abc, o}));
    count = list->count;
    EXPECT_EQ(nullptr, built(BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY, {abc, abc}));
    EXPECT_EQ(nullptr, built(BUILD_VECTOR_BUILT_CENTRAL_SYMETRY, {abc, o}));
    EXPECT_EQ(count, list->count);
}

}  // namespace
