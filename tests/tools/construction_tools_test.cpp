// The frame of the construction-tool state machine: refused runs, the
// cleaning of the pick list, previews that end with the next run, and a
// builder that yields nothing.
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/tool_ids.h"
#include "core/base/tool_settings.h"
#include "core/tools/construction_tools.h"
#include "core/graph/object_lists.h"
#include "support/tool_fixtures.h"

#include <string>
#include <vector>

namespace {

enum { SEGMENT_TOOL = 42, MIDPOINT_TOOL = 39, POINT_INTER_TOOL = 37 };

class ConstructionToolsTest : public ToolFigureTest {};

TEST_F(ConstructionToolsTest, RefusedRunsChangeNothingButThePosition) {
    FigureObject *a = point(0, 0);
    use(SEGMENT_TOOL);
    move(0, 0);
    ASSERT_EQ(a, tool()->hovered);
    ObjectList *other = create_object_list();
    FigureObject *one[1] = {a};
    struct Case {
        const char *name;
        ObjectList *l;
        int family;
        int pick_count;
        FigureObject **picks;
        int result;
    } cases[] = {
        {"foreign list", other, 9, 0, nullptr, -2},
        {"negative count", list, 9, -1, nullptr, -3},
        {"no picks but an array", list, 9, 0, one, -3},
        {"picks without an array", list, 9, 1, nullptr, -3},
        {"family 0", list, 0, 0, nullptr, -98},
        {"family above 80", list, 81, 0, nullptr, -99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tool()->family = c.family;
        ToolEvent event = {};
        event.position = Point2D{7.5, -2.5};
        event.pick_count = c.pick_count;
        event.picks = c.picks;
        int before = count();
        EXPECT_EQ(c.result, run_tool_machine(c.l, tool(), &event));
        EXPECT_EQ(before, count());
        EXPECT_EQ(a, tool()->hovered);
        EXPECT_EQ(1, tool()->step);
        EXPECT_EQ(std::string("line_segment_by_x"), hint());
        EXPECT_EQ(7.5, tool()->pointer.x);
        EXPECT_EQ(-2.5, tool()->pointer.y);
        EXPECT_EQ(1, tool()->position_valid);
        tool()->pointer = Point2D{0, 0};
    }
    tool()->family = 9;
    ToolEvent event = {};
    EXPECT_EQ(-1, run_tool_machine(nullptr, tool(), &event));
    EXPECT_EQ(-1, run_tool_machine(list, nullptr, &event));
    EXPECT_EQ(-1, run_tool_machine(list, tool(), nullptr));
    free_object_list(&other, nullptr, nullptr);
}

TEST_F(ConstructionToolsTest, PreviewsLeaveThePickListAndEdgesGoLast) {
    FigureObject *square[4] = {point(0, 0), point(4, 0), point(4, 4), point(0, 4)};
    FigureObject *polygon = keep(create_polygon(list, square, 4));
    FigureObject *edge = keep(create_polygon_edge(list, polygon, 0));
    FigureObject *segment = keep(create_segment(list, point(2, -2), point(2, 2)));
    use(SEGMENT_TOOL);
    move(-5, -5);  // a free point preview
    FigureObject *preview = tool()->hovered;
    ASSERT_NE(nullptr, preview);
    FigureObject *made_candidate = create_free_point(list, 9, 9);
    add_tool_candidate(made_candidate, tool(), 1);
    FigureObject *picks[5] = {edge, made_candidate, polygon, segment, preview};
    ToolEvent event = {};
    event.position = Point2D{2, 0};
    event.pick_count = 5;
    event.picks = picks;
    run_tool_machine(list, tool(), &event);
    // The candidate is the tool's own: out; the hovered preview stays listed
    // (it is not a candidate), the edge goes behind every other object.
    ASSERT_EQ(4, event.pick_count);
    EXPECT_EQ(polygon, event.picks[0]);
    EXPECT_EQ(segment, event.picks[1]);
    EXPECT_EQ(preview, event.picks[2]);
    EXPECT_EQ(edge, event.picks[3]);
    // The previous candidate went with the run.
    // (Its memory may be reused by a new preview, so it is looked for by
    // where it stood.)
    for (FigureObject *o = list->first; o; o = o->next) {
        if (is_point_object(o) && is_object_defined(o)) {
            EXPECT_FALSE(where(o).x == 9 && where(o).y == 9);
        }
    }
}

TEST_F(ConstructionToolsTest, ABuilderYieldingNothingLeavesStepOneAndTheHint) {
    FigureObject *a = point(0, 0);
    use(MIDPOINT_TOOL);
    int before = count();
    move(0, 0);
    EXPECT_EQ(a, tool()->hovered);
    EXPECT_EQ(0, tool()->candidates.count);
    EXPECT_EQ(1, tool()->step);
    EXPECT_EQ(std::string("midpoint_midpoint_of_x"), hint());
    EXPECT_EQ(before, count());
}

TEST_F(ConstructionToolsTest, NoPreviewLeaksOverManyMoves) {
    point(0, 0);
    FigureObject *l1 = point(-6, -6);
    keep(create_line_by_two_points(list, l1, point(6, 6)));
    keep(create_line_by_two_points(list, point(-6, 6), point(6, -6)));
    struct Case { int tool; int clicks; } cases[] = {{SEGMENT_TOOL, 1}, {MIDPOINT_TOOL, 0}, {POINT_INTER_TOOL, 0},
                                                     {34, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        int before = count();
        use(c.tool);
        if (c.clicks) click(0, 0);
        int most = 0;
        for (int i = 0; i < 10000; ++i) {
            // Over empty page, a line, the crossing and back.
            static const double xs[4] = {3, 2, 0.05, -4};
            static const double ys[4] = {-1, 2, 0, -4};
            move(xs[i % 4] + (i % 7) * 0.01, ys[i % 4]);
            if (count() - before > most) most = count() - before;
        }
        EXPECT_LE(most, 3);
        use(TOOL_POINTER);
        EXPECT_EQ(before, count());
    }
}

// Memory that runs out anywhere in a construction leaves no object without
// its layer or runtime state: the construction completes, or what it made
// goes again.
TEST_F(ConstructionToolsTest, OutOfMemoryLeavesNoHalfMadeObject) {
    struct Case {
        const char *name;
        int tool;
        std::vector<Point2D> clicks;
        int made;
    } cases[] = {{"point", 34, {{1, 1}}, 1},
                 {"segment", SEGMENT_TOOL, {{0, 0}, {3, 0}}, 3},
                 {"free number and its label", 26, {{1, 1}}, 2},
                 {"text", 24, {{1, 1}}, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int completed = 0;
        for (long successes = 0; successes < 400 && !completed; ++successes) {
            SCOPED_TRACE(successes);
            TearDown();
            SetUp();
            use(c.tool);
            set_allocation_failure_countdown(successes);
            for (const Point2D &at : c.clicks) {
                move(at.x, at.y);
                figure_pointer_press(figure, px(at.x), py(at.y), 1, 0);
                pointer_engine_release(figure);
            }
            set_allocation_failure_countdown(-1);
            for (FigureObject *object = list->first; object; object = object->next) {
                EXPECT_NE(nullptr, object->runtime) << "kind " << object->kind;
                EXPECT_GT(object->layer_count, 0) << "kind " << object->kind;
            }
            completed = count() == c.made;
            if (HasFailure()) break;
        }
        EXPECT_TRUE(completed);
    }
}

// A double click clicks one place twice. The first click makes a point there
// (a free point on empty ground, a point on the circle under the pointer) and
// picks it; the second must not make another point on top of it: the pick
// stays alone, and the construction the next clicks complete has distinct
// points and is defined (a circle or bisector through two equal points was
// committed undefined, a polygon with a doubled vertex).
TEST_F(ConstructionToolsTest, ClickingOnePlaceTwicePicksOnePoint) {
    // Far below the clicks: an axis along y = -8, a region around (-6, -12)
    // and a macro of two points giving their midpoint; or a line through
    // the place along y = 0.
    enum { NOTHING, AXIS = 1, REGION = 2, MACRO = 4, LINE = 8 };
    struct Case {
        const char *name;
        int tool;
        bool on_circle;             // the place lies on a circle, else on empty ground
        std::vector<Point2D> then;  // clicks that complete the construction
        int made_kind;
        int furniture = NOTHING;
        int modifiers = 0;  // held at every click
    } cases[] = {
        {"triangle", TOOL_TRIANGLE, false, {{4, 0}, {2, 3}}, KIND_POLYGON_BY_N_POINTS},
        {"quadrilateral", TOOL_QUADRILATERAL, false, {{4, 0}, {4, 3}, {0, 3}}, KIND_POLYGON_BY_N_POINTS},
        {"polygon", TOOL_POLYGON, false, {{4, 0}, {2, 3}, {0, 0}}, KIND_POLYGON_BY_N_POINTS},
        {"circle through three points", TOOL_CIRCLE_BY_3_POINTS, false, {{4, 0}, {2, 3}}, KIND_CIRCLE_BY_THREE_POINTS},
        {"arc through three points", TOOL_ARC_OF_CIRCLE, false, {{2, 3}, {4, 0}}, KIND_CIRCLE_ARC_BY_THREE_POINTS},
        {"angle bisector", TOOL_ANGLE_BISECTOR, false, {{4, 0}, {2, 3}}, KIND_LINE_BUILT},
        {"midpoint", TOOL_POINT_MIDDLE, false, {{4, 0}}, KIND_POINT_BUILT},
        {"perpendicular bisector", TOOL_PERPENDICULAR_BISECTOR, false, {{4, 0}}, KIND_LINE_BUILT},
        {"compass by two points", TOOL_CIRCLE_COMPASS, false, {{4, 0}, {2, 3}}, KIND_CIRCLE_BUILT},
        {"triangle on a circle", TOOL_TRIANGLE, true, {{4, 0}, {2, 3}}, KIND_POLYGON_BY_N_POINTS},
        {"circle through three points on a circle", TOOL_CIRCLE_BY_3_POINTS, true, {{4, 0}, {2, 3}},
         KIND_CIRCLE_BY_THREE_POINTS},
        {"segment on a circle", TOOL_SEGMENT, true, {{4, 0}}, KIND_LINE_SEGMENT_BY_TWO_POINTS},
        {"midpoint on a circle", TOOL_POINT_MIDDLE, true, {{4, 0}}, KIND_POINT_BUILT},
        {"ellipse on a circle", TOOL_CONIC_ELLIPSE, true, {{4, 0}, {2, 3}}, KIND_CONIC_ELLIPSIS_FFP},
        {"compass by two points on a line with Ctrl", TOOL_CIRCLE_COMPASS, false, {{4, 0}, {2, 3}},
         KIND_CIRCLE_BUILT, LINE, POINTER_MODIFIER_CTRL},
        // The solid tools leave the construction's own points out of the pick
        // list: the place of the pick tells.
        {"cube", TOOL_RP_CUBE, false, {{4, 0}}, KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS},
        // Measures, transformations, instruments and macros pick points too.
        {"angle", TOOL_ANGLE_OF_3_POINTS, false, {{4, 0}, {2, 3}}, KIND_NUMBER_BUILT},
        {"angle on a circle", TOOL_ANGLE_OF_3_POINTS, true, {{4, 0}, {2, 3}}, KIND_NUMBER_BUILT},
        {"distance with Ctrl", TOOL_DISTANCE, false, {{4, 0}}, KIND_NUMBER_BUILT, NOTHING, POINTER_MODIFIER_CTRL},
        {"inside counter", TOOL_INSIDE_COUNTER, false, {{-8, -10}}, KIND_NUMBER_BUILT, REGION},
        {"centre of a central symmetry", TOOL_CENTRAL_SYMETRY, false, {{4, 0}}, KIND_POINT_BUILT},
        {"start of a translation", TOOL_TRANSLATION, false, {{4, 0}, {2, 3}}, KIND_POINT_BUILT},
        {"point of an axial symmetry", TOOL_AXIAL_SYMETRY, false, {{0, -8}}, KIND_POINT_BUILT, AXIS},
        {"ruler", TOOL_VIRTUAL_RULER, false, {{4, 0}}, KIND_LINE_SEGMENT_BY_TWO_POINTS},
        {"ruler on a circle", TOOL_VIRTUAL_RULER, true, {{4, 0}}, KIND_LINE_SEGMENT_BY_TWO_POINTS},
        {"protractor", TOOL_VIRTUAL_PROTRACTOR, false, {{4, 0}, {2, 3}}, KIND_NUMBER_BUILT},
        {"protractor on a circle", TOOL_VIRTUAL_PROTRACTOR, true, {{4, 0}, {2, 3}}, KIND_NUMBER_BUILT},
        {"macro", TOOL_MACRO_INSTANCIATION, false, {{4, 0}}, KIND_MACRO_INSTANCE_POINT, MACRO},
        {"macro on a circle", TOOL_MACRO_INSTANCIATION, true, {{4, 0}}, KIND_MACRO_INSTANCE_POINT, MACRO},
    };
    const double left = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Centred below the place, through a point far from every click.
        if (c.on_circle) keep(create_circle_by_center_and_point(list, point(left, -5), point(left - 5, -5)));
        if (c.furniture & AXIS) keep(create_line_by_two_points(list, point(-9, -8), point(12, -8)));
        if (c.furniture & LINE) keep(create_line_by_two_points(list, point(-9, 0), point(12, 0)));
        if (c.furniture & REGION) keep(create_circle_by_center_and_point(list, point(-6, -12), point(-8, -12)));
        ToolSettings settings = {};
        const ToolSettings *chosen = nullptr;
        if (c.furniture & MACRO) {
            FigureObject *ends[2] = {point(-9, -9), point(-7, -9)};
            FigureObject *middle = keep(create_midpoint(list, ends[0], ends[1]));
            ASSERT_NE(nullptr, keep(create_macro(list, ends, 2, &middle, 1)));
            settings.macro_ordinal = 0;
            chosen = &settings;
        }
        ASSERT_EQ(1, select_figure_tool(figure, c.tool, chosen));
        FigureObject *last_before = list->last;
        const int before = count();
        for (int i = 0; i < 2; ++i) {
            click(left, c.on_circle ? 0.05 : 0, c.modifiers);
            move(left, c.on_circle ? 0.05 : 0, c.modifiers);  // the host moves the pointer to the release
        }
        EXPECT_EQ(1, tool()->picked.count);
        EXPECT_EQ(before + 1, count()) << "a point on top of the first";
        for (const Point2D &at : c.then) {
            click(left + at.x, at.y, c.modifiers);
            move(left + at.x, at.y, c.modifiers);
        }
        EXPECT_EQ(0, tool()->picked.count);
        use(TOOL_POINTER);
        FigureObject *made = nullptr;
        std::vector<Point2D> points;
        for (FigureObject *o = last_before ? last_before->next : list->first; o; o = o->next) {
            if (o->kind == c.made_kind && !made) made = o;
            if (!is_point_object(o)) continue;
            const Point2D at = where(o);
            for (const Point2D &other : points)
                EXPECT_FALSE(fabs(at.x - other.x) < 1e-9 && fabs(at.y - other.y) < 1e-9)
                    << "two points at " << at.x << " " << at.y;
            points.push_back(at);
        }
        ASSERT_NE(nullptr, made) << "nothing of kind " << c.made_kind << " was made";
        EXPECT_TRUE(is_object_defined(made));
    }
}

}  // namespace
