// Traces: recording into the ring, shrinking and growing it in age order, the
// control number, stamped smart lines, built traces and the clearing of their
// source, every traced type recorded, drawn, resized and deleted, the
// template kept out of the figure's list, parent checks and style masks.
#include "core/objects/traces.h"
#include "core/model/trace_templates.h"

#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/vectors.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/render/object_drawing.h"
#include "core/graph/kind_rows.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_styles.h"
#include "core/objects/media_objects.h"
#include "core/objects/number_objects.h"
#include "core/render/figure_renderer.h"
#include "core/graph/object_lists.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// Each test gets a fresh object list; every object made through the helpers lives in it and is
// released with it in TearDown.
class TracesTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override {
        // Some tests install recording_draw as the global draw hook, so it is reset to none before
        // the list goes and no later test draws through it.
        set_draw_object_function(nullptr);
        free_object_list(&list, nullptr, nullptr);
    }
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    // Numbers default to the length/time unit class and the defined state; a control number made
    // this way with value 0 lets its trace record.
    FigureObject *number(double value, int unit_class = UNIT_CLASS_LENGTH_TIME) {
        return make_test_number(list, value, unit_class, NUMBER_DEFINED);
    }
    // Moves the point and recomputes what depends on it (the trace records).
    static void move(FigureObject *p, double x, double y, FigureObject *trace) {
        Point2D at = {x, y};
        // A failed ASSERT here returns only from this helper, not from the test that called it, so
        // the failure is reported but the test's later steps still run.
        ASSERT_EQ(1, change_point_position(p, &at));
        ASSERT_EQ(1, evaluate_object(trace));
    }
    ObjectList *list = nullptr;
};

// The point stamps oldest first.
std::vector<Point2D> point_stamps(FigureObject *trace) {
    // A missing trace or a trace with no ring yet reads as no stamps.
    const TraceData *data = get_trace_data(trace);
    std::vector<Point2D> result;
    if (!data || !data->stamps) return result;
    // Once the ring has wrapped, the slots from next_index to the end hold the oldest stamps, so
    // they are read first, then slots 0 up to next_index. Each pass stops at its first empty slot,
    // which is how a ring not yet full is read: with size 4 and two records, pass one meets a null
    // at slot 2 and pass two reads slots 0 and 1. The cast holds only for traces of points.
    for (int pass = 0; pass < 2; ++pass) {
        int from = pass == 0 ? data->next_index : 0, to = pass == 0 ? data->ring_size : data->next_index;
        for (int j = from; j < to && data->stamps[j]; ++j) result.push_back(*static_cast<Point2D *>(data->stamps[j]));
    }
    return result;
}

// Positions in these tests are whole numbers or exact images of them, so the x values are compared
// exactly as a vector.
std::vector<double> xs_of(const std::vector<Point2D> &points) {
    std::vector<double> xs;
    for (const Point2D &p : points) xs.push_back(p.x);
    return xs;
}

// One call to the draw hook: the object drawn, the phase, and the first point of its shape, or the
// origin when the shape gives none.
struct DrawCall {
    FigureObject *object;
    int phase;
    Point2D first;
};
// The hook is a plain function with no user data, so its calls gather in this global; each reader
// clears it first.
std::vector<DrawCall> g_calls;

int recording_draw(FigureObject *object, int phase, const DrawShape *shape, DrawContext *) {
    DrawCall call = {object, phase, {0, 0}};
    // A polyline is a flat array of coordinates, x then y, so its first point is elements 0 and 1;
    // other shapes hand over points directly.
    if (shape && shape->polyline && shape->count > 0) call.first = {shape->polyline[0], shape->polyline[1]};
    else if (shape && shape->count > 0) call.first = shape->points[0];
    g_calls.push_back(call);
    // Reports success on every call so the drawing goes on.
    return 1;
}

// The stamps drawn by the dispatch: phase 1 calls on the template.
int drawn_stamps(FigureObject *trace) {
    g_calls.clear();
    Box2D view = {-20, -20, 20, 20};
    // -1 marks a failed draw, kept apart from a count of zero.
    if (draw_object_in_rect(trace, &view, nullptr) != 1) return -1;
    int count = 0;
    for (const DrawCall &c : g_calls)
        if (c.phase == DRAW_PHASE_SHAPE && c.object != trace) ++count;
    return count;
}

}  // namespace

TEST_F(TracesTest, RingKeepsTheNewestAndPointsAtTheOldest) {
    FigureObject *p = point(0, 0);
    FigureObject *trace = create_trace(list, p, nullptr);
    ASSERT_NE(nullptr, trace);
    EXPECT_EQ(TRACED_POINT, get_trace_data(trace)->traced_type);
    // Nothing is recorded before the length is set.
    move(p, 9, 0, trace);
    EXPECT_TRUE(point_stamps(trace).empty());
    ASSERT_EQ(1, change_trace_length(trace, 3));
    // Ring of 3 fed x = 1..5: slots 0, 1, 2 take 1, 2, 3, then 4 and 5 overwrite slots 0 and 1, so
    // next_index is 2 and slot 2 holds 3, the oldest.
    for (int i = 1; i <= 5; ++i) move(p, i, 0, trace);
    EXPECT_EQ((std::vector<double>{3, 4, 5}), xs_of(point_stamps(trace)));
    EXPECT_EQ(2, get_trace_data(trace)->next_index);
    EXPECT_EQ(3.0, static_cast<Point2D *>(get_trace_data(trace)->stamps[2])->x);
    int size = 0;
    // read_trace_length reports the ring size set above, not the number of stamps held.
    ASSERT_EQ(1, read_trace_length(trace, &size));
    EXPECT_EQ(3, size);
    // Drawing and further evaluations record nothing more.
    EXPECT_EQ(1, is_object_defined(trace));
    EXPECT_EQ((std::vector<double>{3, 4, 5}), xs_of(point_stamps(trace)));
}

TEST_F(TracesTest, ResizingKeepsAgeOrder) {
    struct Case {
        const char *name;
        int size;
        int records;          // positions 1, 2, ... recorded before the resize
        int new_size;
        int next_after;       // the next index after the resize
        int records_after;    // further positions recorded after the resize
        std::vector<double> kept;
    };
    // Growing a full ring of 3 holding 2, 3, 4 lays them out from slot 0 with next_index 3, so two
    // more records fill slots 3 and 4 and a third overwrites the 2. A ring of 4 holding 1, 2 grows
    // with next_index still 2. Shrinking to 0 keeps nothing; the same size leaves next_index at 1.
    const Case cases[] = {
        // Slots 2, 3, 4, 0, 1 hold 3..7 oldest first; old slots 4, 0, 1 go to 2, 0, 1.
        {"a full ring of 5 shrunk to 3", 5, 7, 3, 2, 0, {5, 6, 7}},
        {"a full ring of 3 grown to 5 loses nothing", 3, 4, 5, 3, 2, {2, 3, 4, 5, 6}},
        {"then it wraps over its oldest", 3, 4, 5, 3, 3, {3, 4, 5, 6, 7}},
        {"a ring not yet full grows in place", 4, 2, 6, 2, 1, {1, 2, 3}},
        {"shrunk to nothing", 4, 6, 0, 0, 0, {}},
        {"the same size changes nothing", 3, 4, 3, 1, 0, {2, 3, 4}},
    };
    set_draw_object_function(recording_draw);
    // Each case makes its own point and trace in the same list, and the drawn count is checked
    // against the kept stamps, so the ring walk and the drawing must agree.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *p = point(0, 0);
        FigureObject *trace = create_trace(list, p, nullptr);
        ASSERT_EQ(1, change_trace_length(trace, c.size));
        int x = 0;
        for (int i = 0; i < c.records; ++i) move(p, ++x, 0, trace);
        ASSERT_EQ(1, change_trace_length(trace, c.new_size));
        EXPECT_EQ(c.new_size, get_trace_data(trace)->ring_size);
        EXPECT_EQ(c.next_after, get_trace_data(trace)->next_index);
        for (int i = 0; i < c.records_after; ++i) move(p, ++x, 0, trace);
        EXPECT_EQ(c.kept, xs_of(point_stamps(trace)));
        EXPECT_EQ((int)c.kept.size(), drawn_stamps(trace));
    }
    FigureObject *trace = create_trace(list, point(0, 0), nullptr);
    // A negative length is refused, as is a length change asked of an object that is not a trace.
    EXPECT_EQ(0, change_trace_length(trace, -1));
    EXPECT_EQ(0, change_trace_length(point(1, 1), 3));
}

TEST_F(TracesTest, ControlNumberPausesTheRecording) {
    FigureObject *p = point(0, 0), *control = number(0);
    FigureObject *trace = create_trace(list, p, control);
    ASSERT_NE(nullptr, trace);
    ASSERT_EQ(1, change_trace_length(trace, 20));
    struct Case {
        double value;
        int state;
        int records;
    };
    // Only a defined value within 0.075 of zero either way lets a move record: -0.075 records,
    // 0.0751 and -0.08 do not. An indeterminate or infinite state blocks recording even when the
    // value is 0.
    const Case cases[] = {
        {0, NUMBER_DEFINED, 1},      {0.05, NUMBER_DEFINED, 1},     {-0.075, NUMBER_DEFINED, 1},
        {0.0751, NUMBER_DEFINED, 0}, {-0.08, NUMBER_DEFINED, 0},    {12, NUMBER_DEFINED, 0},
        {0, NUMBER_INDETERMINATE, 0}, {0, NUMBER_INFINITE, 0},
    };
    double x = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        NumberValue v = {c.value, c.state, UNIT_CLASS_LENGTH_TIME, 0, 0, 0, 0};
        ASSERT_EQ(1, store_free_number_value(control, &v));
        // The trace depends on the control number, so its dependants are marked stale and the next
        // evaluation reads the new value.
        invalidate_dependants(control);
        // Each case moves the point to a new x, so a stamp recorded by this case is told apart by
        // its x.
        size_t before = point_stamps(trace).size();
        move(p, ++x, 0, trace);
        EXPECT_EQ(before + c.records, point_stamps(trace).size());
        if (c.records) {
            EXPECT_EQ(x, point_stamps(trace).back().x);
        }
    }
    // The same trace again is the same object, whatever the order.
    int count = list->count;
    EXPECT_EQ(trace, create_trace(list, p, control));
    EXPECT_EQ(count, list->count);
    // Leaving out the control gives a different trace, so the traced object alone does not pick
    // out an existing trace.
    EXPECT_NE(trace, create_trace(list, p, nullptr));
}

TEST_F(TracesTest, StampedSmartLineKeepsItsStretch) {
    FigureObject *a = point(0, 0), *b = point(1, 0);
    FigureObject *line = create_line_by_two_points(list, a, b);
    FigureObject *on = create_point_on_object(list, line);
    // The point on the line sits at x = 6, beyond b, and the smart line's stretch reaches out to
    // it.
    Point2D far = {6, 0};
    ASSERT_EQ(1, change_point_position(on, &far));
    FigureObject *trace = create_trace(list, line, nullptr);
    ASSERT_EQ(TRACED_LINE, get_trace_data(trace)->traced_type);
    ASSERT_EQ(1, change_trace_length(trace, 4));
    // b is set to where it already is; the evaluation that follows records the line's first stamp
    // into slot 0.
    move(b, 1, 0, trace);
    const LineData *stamp = static_cast<const LineData *>(get_trace_data(trace)->stamps[0]);
    ASSERT_NE(nullptr, stamp);
    // The stamp keeps the stretch as recorded, with both follow flags off, so it no longer tracks
    // points on the line.
    double end = stamp->end_minimum;
    EXPECT_GE(end, 6.0);
    EXPECT_EQ(0, stamp->start_follows);
    EXPECT_EQ(0, stamp->end_follows);

    // The point runs further along the line: the line grows, the stamp not.
    set_draw_object_function(recording_draw);
    Point2D farther = {15, 0};
    ASSERT_EQ(1, change_point_position(on, &farther));
    // Recomputing the line lets its span take in the point now at 15.
    ASSERT_EQ(1, is_object_defined(line));
    double span_start = 0, span_end = 0;
    measure_smart_line_span(line, &span_start, &span_end);
    EXPECT_GE(span_end, 15.0);
    g_calls.clear();
    Box2D view = {-20, -20, 20, 20};
    // draw_trace_stamps is called directly, not through the dispatch; one stamp was recorded,
    // hence one draw call.
    ASSERT_EQ(1, draw_trace_stamps(trace, &view, nullptr));
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ(end, stamp->end_minimum);
    // The template drawn for the stamp carries the stamp's end and flags, not the live line's,
    // which reaches 15.
    LineData *drawn = get_line_data(get_trace_template(trace));
    EXPECT_EQ(end, drawn->end_minimum);
    EXPECT_EQ(0, drawn->end_follows);
}

TEST_F(TracesTest, BuiltTracesTransformEveryStamp) {
    FigureObject *p = point(1, 0), *o = point(0, 0), *quarter = number(90, UNIT_CLASS_DEGREE);
    FigureObject *a = point(0, 0), *b = point(2, 1), *ratio = number(-2);
    FigureObject *axis = create_line_by_two_points(list, point(0, 0), point(0, 1));
    FigureObject *vector = create_vector_by_two_points(list, point(0, 0), point(0, 5));
    FigureObject *source = create_trace(list, p, nullptr);
    ASSERT_EQ(1, change_trace_length(source, 4));
    // The source holds (1,0), (2,0), (3,0) after these moves; p starts at (1,0), so the first move
    // sets it where it already is and still records.
    for (int i = 1; i <= 3; ++i) move(p, i, 0, source);
    struct Case {
        const char *name;
        std::function<FigureObject *()> build;
        std::vector<Point2D> expected;
    };
    // Worked images of (1,0): through o or in the y axis it goes to (-1,0), by the vector (0,5) to
    // (1,5), by a to b, that is (2,1), to (3,1), a quarter turn about o to (0,1), dilated by -2 to
    // (-2,0).
    const Case cases[] = {
        {"central symmetry", [&] { return create_trace_central_symmetry(list, source, o); },
         {{-1, 0}, {-2, 0}, {-3, 0}}},
        {"axial symmetry", [&] { return create_trace_axial_symmetry(list, source, axis); },
         {{-1, 0}, {-2, 0}, {-3, 0}}},
        {"by a vector", [&] { return create_trace_vector_translation(list, source, vector); },
         {{1, 5}, {2, 5}, {3, 5}}},
        {"by two points", [&] { return create_trace_two_point_translation(list, source, a, b); },
         {{3, 1}, {4, 1}, {5, 1}}},
        {"rotation", [&] { return create_trace_rotation(list, source, o, quarter); }, {{0, 1}, {0, 2}, {0, 3}}},
        {"dilation", [&] { return create_trace_dilation(list, source, o, ratio); }, {{-2, 0}, {-4, 0}, {-6, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int count = list->count;
        FigureObject *built = c.build();
        ASSERT_NE(nullptr, built);
        // Building adds exactly one object to the list, the built trace, whose first parent is the
        // source.
        EXPECT_EQ(count + 1, list->count);
        EXPECT_EQ(KIND_TRACE_BUILT, built->kind);
        EXPECT_EQ(source, built->parents[0]);
        ASSERT_EQ(1, is_object_defined(built));
        std::vector<Point2D> got = point_stamps(built);
        ASSERT_EQ(c.expected.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(c.expected[i].x, got[i].x, 1e-12);
            EXPECT_NEAR(c.expected[i].y, got[i].y, 1e-12);
        }
        // Its template lives in its own list.
        EXPECT_NE(list, get_trace_template(built)->owner);
        // Asking for the same image again returns the existing object and adds nothing.
        EXPECT_EQ(c.build(), built);
        EXPECT_EQ(count + 1, list->count);
    }

    // A new stamp of the source is rotated too.
    FigureObject *rotated = create_trace_rotation(list, source, o, quarter);
    // A fourth move fills the source ring of 4; the quarter turn takes (4,0) to (0,4).
    move(p, 4, 0, source);
    ASSERT_EQ(1, is_object_defined(rotated));
    ASSERT_EQ(4u, point_stamps(rotated).size());
    EXPECT_NEAR(4, point_stamps(rotated).back().y, 1e-12);
    // An angle that is not defined shows no stamp rather than unturned ones.
    NumberValue undefined = {90, NUMBER_INDETERMINATE, UNIT_CLASS_DEGREE, 0, 0, 0, 0};
    store_free_number_value(quarter, &undefined);
    invalidate_dependants(quarter);
    evaluate_object(rotated);
    EXPECT_TRUE(point_stamps(rotated).empty());
    NumberValue defined = {90, NUMBER_DEFINED, UNIT_CLASS_DEGREE, 0, 0, 0, 0};
    store_free_number_value(quarter, &defined);
    invalidate_dependants(quarter);
    // Defining the angle again brings back all four stamps, so the image is rebuilt from the
    // source rather than kept from before.
    evaluate_object(rotated);
    EXPECT_EQ(4u, point_stamps(rotated).size());
    // Clearing the source empties the image at its next recomputation.
    ASSERT_EQ(1, clear_trace(source));
    // clear_trace empties the slots and resets next_index but keeps the ring size, so the source
    // can record again without a new length.
    EXPECT_TRUE(point_stamps(source).empty());
    EXPECT_EQ(0, get_trace_data(source)->next_index);
    EXPECT_EQ(4, get_trace_data(source)->ring_size);
    Point2D moved_centre = {0, 0};
    // o is set to the place it already holds; the test relies on this step to have the rotated
    // image recomputed from the emptied source.
    change_point_position(o, &moved_centre);
    ASSERT_EQ(1, is_object_defined(rotated));
    EXPECT_TRUE(point_stamps(rotated).empty());
}

// An image whose mirror, centre or vector is itself undefined (a line
// through two points dragged together, a crossing of lines made parallel)
// shows no stamp, as one whose transformation fails does: it showed the
// stamps of its last transformation, frozen, and did not follow the source.
// Brought back, it shows every stamp of the source transformed again.
TEST_F(TracesTest, BuiltTraceOfAnUndefinedOperandShowsNoStamp) {
    FigureObject *p = point(1, 0);
    FigureObject *source = create_trace(list, p, nullptr);
    ASSERT_EQ(1, change_trace_length(source, 4));
    for (int i = 1; i <= 3; ++i) move(p, i, 0, source);
    FigureObject *m1 = point(0, 0), *m2 = point(0, 1);
    FigureObject *mirror = create_line_by_two_points(list, m1, m2);
    FigureObject *l1 = create_line_by_two_points(list, point(-1, 0), point(1, 0));
    FigureObject *l2_end = point(1, 1);
    FigureObject *l2 = create_line_by_two_points(list, point(-1, 1), l2_end);
    FigureObject *l3 = create_line_by_two_points(list, point(0, -1), point(0, 1));
    // centre is where l1 and l3 cross, (0,0), and other where l2 and l3 cross, (0,1), so the
    // translation is by (0,1) and the rotation a half turn about the origin.
    FigureObject *centre = create_intersection_point(list, l1, l3, nullptr);
    FigureObject *other = create_intersection_point(list, l2, l3, nullptr);
    ASSERT_NE(nullptr, centre);
    ASSERT_NE(nullptr, other);
    FigureObject *reflected = create_trace_axial_symmetry(list, source, mirror);
    FigureObject *turned = create_trace_rotation(list, source, centre, number(180, UNIT_CLASS_DEGREE));
    FigureObject *moved = create_trace_vector_translation(list, source, create_vector_by_two_points(list, centre, other));
    const std::vector<FigureObject *> images = {reflected, turned, moved};
    for (FigureObject *image : images) {
        ASSERT_NE(nullptr, image);
        ASSERT_EQ(1, is_object_defined(image));
        EXPECT_EQ(3u, point_stamps(image).size());
    }
    // The mirror's points meet and l1 turns parallel to l3: the mirror and
    // the centre are undefined.
    Point2D at = {0, 0};
    ASSERT_EQ(1, change_point_position(m2, &at));
    at = {-1, 1};
    // l2's two points meet as well, leaving l2 undefined like the mirror, and with it the crossing
    // other.
    ASSERT_EQ(1, change_point_position(l2_end, &at));
    // l1's second parent is the point made at (1,0); moving it to (-1,5) makes l1 the vertical x =
    // -1.
    FigureObject *l1_end = l1->parents[1];
    at = {-1, 5};
    ASSERT_EQ(1, change_point_position(l1_end, &at));
    ASSERT_EQ(0, is_object_defined(mirror));
    ASSERT_EQ(0, is_object_defined(centre));
    for (FigureObject *image : images) {
        SCOPED_TRACE(image == reflected ? "reflected" : image == turned ? "turned" : "moved");
        evaluate_object(image);
        EXPECT_TRUE(point_stamps(image).empty());
        Box2D everywhere = {-100, -100, 100, 100};
        // Even a box covering every former stamp gives 0, as the image holds no stamp.
        EXPECT_EQ(0, clip_trace_to_rect(image, &everywhere));
    }
    // A new stamp of the source meanwhile, then the operands come back.
    move(p, 4, 0, source);
    at = {0, 1};
    ASSERT_EQ(1, change_point_position(m2, &at));
    at = {1, 0};
    ASSERT_EQ(1, change_point_position(l1_end, &at));
    at = {1, 1};
    ASSERT_EQ(1, change_point_position(l2_end, &at));
    // Each image now holds four stamps, the one the source recorded while it was undefined
    // included: (4,0) mirrored in x = 0 or turned half about the origin gives (-4,0), and moved by
    // (0,1) gives (4,1).
    for (FigureObject *image : images) {
        ASSERT_EQ(1, is_object_defined(image));
        ASSERT_EQ(4u, point_stamps(image).size());
    }
    EXPECT_NEAR(-4, point_stamps(reflected).back().x, 1e-12);
    EXPECT_NEAR(-4, point_stamps(turned).back().x, 1e-12);
    EXPECT_NEAR(4, point_stamps(moved).back().x, 1e-12);
    EXPECT_NEAR(1, point_stamps(moved).back().y, 1e-12);
}

TEST_F(TracesTest, EveryTracedTypeRecordsDrawsResizesAndIsDeleted) {
    struct Case {
        const char *name;
        std::function<FigureObject *(FigureObject *)> make;  // from the point that moves
        int type;
        int template_kind;
    };
    // Each maker builds the object to trace from the moving point; template_kind is the kind of
    // the object drawn once per stamp.
    const Case cases[] = {
        {"point", [&](FigureObject *m) { return m; }, TRACED_POINT, KIND_POINT_BUILT},
        {"vector", [&](FigureObject *m) { return create_vector_by_two_points(list, point(0, 0), m); }, TRACED_VECTOR,
         KIND_LINE_VECTOR_BY_TWO_POINTS},
        {"segment", [&](FigureObject *m) { return create_segment(list, point(0, 0), m); }, TRACED_LINE,
         KIND_LINE_BY_TWO_POINTS},
        {"arc", [&](FigureObject *m) { return create_arc_by_three_points(list, point(-2, 0), m, point(2, 0)); },
         TRACED_ARC, KIND_CIRCLE_ARC_BY_THREE_POINTS},
        {"circle", [&](FigureObject *m) { return create_circle_by_center_and_point(list, point(0, 0), m); },
         TRACED_CIRCLE, KIND_CIRCLE_BY_CENTER_AND_POINT},
        {"polygon",
         [&](FigureObject *m) {
             FigureObject *corners[3] = {point(0, 0), point(1, 0), m};
             return create_polygon(list, corners, 3);
         },
         TRACED_POLYGON, KIND_POLYGON_BY_N_POINTS},
        {"conic",
         [&](FigureObject *m) {
             return create_conic_by_five_points(list, point(-3, 0), point(3, 0), point(0, -2), m, point(2, 1.4));
         },
         TRACED_CONIC, KIND_CONIC_BY_FIVE_POINTS},
        {"angle mark", [&](FigureObject *m) { return create_angle_mark(list, m, point(0, 0), point(1, 0)); },
         TRACED_ANGLE_MARK, KIND_ANGLEMARK_BY_THREE_POINTS},
        {"locus",
         [&](FigureObject *m) {
             // The traced locus is that of the midpoint of m and a driver running along the
             // segment from (-4,0) to (4,0).
             FigureObject *driver = create_point_on_object(list, create_segment(list, point(-4, 0), point(4, 0)));
             return create_locus(list, create_midpoint(list, driver, m), driver);
         },
         TRACED_LOCUS, KIND_LOCUS},
        {"circle sector",
         [&](FigureObject *m) {
             FigureObject *circle = create_circle_by_center_and_point(list, point(0, 0), m);
             return create_circle_sector_by_two_points(list, circle, point(3, 0), point(0, 3));
         },
         TRACED_CIRCLE_SECTOR, KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS},
        {"image",
         [&](FigureObject *m) {
             FigureObject *image = create_attached_media(list, create_segment(list, point(0, 0), m));
             EXPECT_EQ(1, change_media_size(image, 2, 1));
             EXPECT_EQ(1, change_media_file(image, "0123456789abcdef0123456789abcdef"));
             return image;
         },
         TRACED_MEDIA, KIND_MEDIA_ATTACHED},
    };
    set_draw_object_function(recording_draw);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *mover = point(0, 2);
        FigureObject *traced = c.make(mover);
        ASSERT_NE(nullptr, traced);
        // Counting after the traced object exists isolates what create_trace adds: the trace
        // alone, its template kept out of the list.
        int count = list->count;
        FigureObject *trace = create_trace(list, traced, nullptr);
        ASSERT_NE(nullptr, trace);
        EXPECT_EQ(count + 1, list->count);
        EXPECT_EQ(c.type, get_trace_data(trace)->traced_type);
        FigureObject *templ = get_trace_template(trace);
        ASSERT_NE(nullptr, templ);
        EXPECT_EQ(c.template_kind, templ->kind);
        EXPECT_NE(list, templ->owner);
        // Walks the whole list to check the template is nowhere in it.
        for (FigureObject *o = list->first; o; o = o->next) EXPECT_NE(templ, o);

        ASSERT_EQ(1, change_trace_length(trace, 4));
        // Five positions for a ring of four; the mover starts at (0,2), so even the first,
        // (0.5,2), is a real move.
        const double ys[] = {2, 2.5, 3, 3.5, 4};
        for (double y : ys) {
            Point2D at = {0.5, y};
            ASSERT_EQ(1, change_point_position(mover, &at));
            ASSERT_EQ(1, is_object_defined(traced));
        }
        EXPECT_EQ(4, drawn_stamps(trace));
        // The stamps are this trace's own copies, not the object's payload.
        EXPECT_NE(get_stamp_payload(traced, c.type), get_trace_data(trace)->stamps[0]);
        Box2D far_away = {100, 100, 101, 101}, view = {-20, -20, 20, 20};
        EXPECT_EQ(0, object_meets_rect(trace, &far_away));
        EXPECT_EQ(1, object_meets_rect(trace, &view));
        // Shrinking keeps the two newest; growing to 6 adds no stamps, so two are still drawn.
        ASSERT_EQ(1, change_trace_length(trace, 2));
        EXPECT_EQ(2, drawn_stamps(trace));
        ASSERT_EQ(1, change_trace_length(trace, 6));
        EXPECT_EQ(2, drawn_stamps(trace));
        // A copy through the kind row has stamps of its own (its control
        // number keeps it from recording).
        FigureObject *copy = create_trace(list, traced, number(1));
        ASSERT_NE(nullptr, copy);
        // After the payload copy, the copy draws the same two stamps, held at other addresses than
        // the trace's.
        ASSERT_EQ(1, copy_object_payload(copy, trace));
        EXPECT_NE(get_trace_data(copy)->stamps[0], get_trace_data(trace)->stamps[0]);
        EXPECT_EQ(2, drawn_stamps(copy));
        // Deleting the traced object deletes the traces with it.
        int before = list->count;
        FigureObject *doomed = traced;
        // Three objects go: the traced one and both traces; what the traced object was built from,
        // and the control number, stay.
        ASSERT_EQ(1, delete_object_cascade(list, &doomed, nullptr, nullptr));
        EXPECT_EQ(before - 3, list->count);
    }
}

TEST_F(TracesTest, TypesParentChecksAndStyleMasks) {
    FigureObject *a = point(0, 0), *b = point(1, 0), *c = point(1, 1), *n = number(1);
    FigureObject *vector = create_vector_by_two_points(list, a, b);
    FigureObject *arc = create_arc_by_three_points(list, a, c, b);
    FigureObject *circle = create_circle_by_center_and_point(list, a, b);
    FigureObject *trace = create_trace(list, a, nullptr);
    struct TypeCase {
        const char *name;
        FigureObject *object;
        int type;
    };
    const TypeCase types[] = {
        {"a vector as a vector", vector, TRACED_VECTOR},
        {"an arc as an arc", arc, TRACED_ARC},
        {"a circle", circle, TRACED_CIRCLE},
        {"a number cannot be traced", n, 0},
        {"a trace cannot be traced", trace, 0},
    };
    // Only figure objects map to a traced type; a number or another trace gives 0, and
    // create_trace then returns null.
    for (const TypeCase &t : types) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.type, get_traced_type(t.object));
        EXPECT_EQ(t.type != 0, create_trace(list, t.object, nullptr) != nullptr);
    }
    struct ParentCase {
        const char *name;
        int kind;
        int code;
        std::vector<FigureObject *> parents;
        int ok;
    };
    // A plain trace takes its traced object and at most a number. A built trace takes a trace
    // first, then operands fitting its build code: a point for a centre, a line or vector for a
    // mirror, a vector or two points for a translation, a point and a number for a rotation. A
    // dilation whose ratio is a point, or a build code of another kind, is refused.
    const ParentCase parents[] = {
        {"traced object and number", KIND_TRACE, 0, {circle, n}, 1},
        {"traced object and point", KIND_TRACE, 0, {circle, a}, 0},
        {"three parents", KIND_TRACE, 0, {circle, n, n}, 0},
        {"central symmetry", KIND_TRACE_BUILT, BUILD_TRACE_BUILT_CENTRAL_SYMETRY, {trace, a}, 1},
        {"central symmetry of a point", KIND_TRACE_BUILT, BUILD_TRACE_BUILT_CENTRAL_SYMETRY, {a, b}, 0},
        {"axial symmetry in a vector", KIND_TRACE_BUILT, BUILD_TRACE_BUILT_AXIAL_SYMETRY, {trace, vector}, 1},
        {"by a vector", KIND_TRACE_BUILT, BUILD_TRACE_BUILT_TRANSLATE_BY_VECTOR, {trace, vector}, 1},
        {"by a point", KIND_TRACE_BUILT, BUILD_TRACE_BUILT_TRANSLATE_BY_VECTOR, {trace, a}, 0},
        {"by two points", KIND_TRACE_BUILT, BUILD_TRACE_BUILT_TRANSLATE_BY_TWO_POINTS, {trace, a, a}, 1},
        {"rotation", KIND_TRACE_BUILT, BUILD_TRACE_BUILT_ROTATE, {trace, a, n}, 1},
        {"dilation by a point", KIND_TRACE_BUILT, BUILD_TRACE_BUILT_DILATE, {trace, a, b}, 0},
        {"a conic build code", KIND_TRACE_BUILT, BUILD_CONIC_BUILT_ROTATE, {trace, a, n}, 0},
    };
    for (const ParentCase &p : parents) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.ok, check_trace_parents(p.parents.data(), (int)p.parents.size(), p.kind, p.code));
    }
    // A null parent array is refused whatever the count.
    EXPECT_EQ(0, check_trace_parents(nullptr, 1, KIND_TRACE, 0));

    // An angle mark's stamp is a whole mark: its size, flags and arc too.
    FigureObject *mark = create_angle_mark(list, b, a, point(0, 2));
    // The arms from a toward (1,0) and (0,2) are a quarter turn apart, and the test expects
    // right_angle to be 1; the size is set to 0.7 before tracing.
    ASSERT_EQ(1, store_anglemark_size(0.7, mark));
    FigureObject *marks = create_trace(list, mark, nullptr);
    ASSERT_EQ(1, change_trace_length(marks, 2));
    // Marking the mark's dependants stale makes the next check evaluate the trace, which records
    // one stamp into slot 0.
    invalidate_dependants(mark);
    ASSERT_EQ(1, is_object_defined(marks));
    const AngleMarkData *stamp = static_cast<const AngleMarkData *>(get_trace_data(marks)->stamps[0]);
    const AngleMarkData *held = get_anglemark_data(mark);
    ASSERT_NE(nullptr, stamp);
    EXPECT_EQ(0.7, stamp->size);
    EXPECT_EQ(held->right_angle, stamp->right_angle);
    EXPECT_EQ(1, stamp->right_angle);
    EXPECT_EQ(held->arc.circle.radius, stamp->arc.circle.radius);
    EXPECT_EQ(held->arc.second_end.y, stamp->arc.second_end.y);
    EXPECT_NE(0, stamp->arc.second_end.y);
    EXPECT_EQ(0, get_kind_style_mask(make_test_object(list, KIND_TRACE)));  // no template
    // The mask follows the traced type through the template, so traces of a circle, a point and a
    // vector each give their own value.
    EXPECT_EQ(0x3E, get_kind_style_mask(create_trace(list, circle, nullptr)));
    EXPECT_EQ(0x25, get_kind_style_mask(trace));
    EXPECT_EQ(0x26, get_kind_style_mask(create_trace(list, vector, nullptr)));
}
