// Points animated along real paths by the document clock: the distances they
// cover, where they turn, and that ticks without a redraw between them lose
// no distance.
#include "core/base/c_locale_numbers.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/undo_history.h"
#include "core/document/tool_table.h"
#include "core/model/figure_settings.h"
#include "core/model/picking.h"
#include "core/model/builders.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/geometry/family_payloads.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

struct Tick {
    double t;
    double x, y;  // where the point stands after the tick
};

struct PathCase {
    const char *name;
    const char *figure;  // objects; the animated point is the only point on an object
    const char *animate;  // its animate statement
    std::vector<Tick> ticks;
    bool evaluate_each_tick;
};

std::string Document(const PathCase &c) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><vuv_data><cps_document version=\"1\"><![CDATA["
                       "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n") +
           c.figure + "set_attributes(9,layer=\"1\");\n</de_figure>\n<cg_view version=\"1.0.1\" format=\"1.0\">\n" + c.animate +
           "\nadd_layer(1,active|pickable|drawable);\n</cg_view>\n]]></cps_document></vuv_data>";
}

void RunPathCase(const PathCase &c) {
    SCOPED_TRACE(c.name);
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    const std::string text = Document(c);
    ASSERT_GT(load_document_xml(document, (int)text.size(), text.c_str()), 0);
    set_figure_animation(document, 1);
    FigureObject *point = nullptr;
    for (FigureObject *object = document->figure->objects->first; object && !point; object = object->next)
        if (object->kind == KIND_POINT_ON) point = object;
    ASSERT_NE(nullptr, point);
    ASSERT_TRUE(point->flags & STATE_ANIMATED);
    ASSERT_EQ(1, is_object_in_drawable_layer(document->figure, point));
    for (const Tick &tick : c.ticks) {
        SCOPED_TRACE(tick.t);
        ASSERT_EQ(1, advance_document_clock(document, tick.t));
        if (!c.evaluate_each_tick && &tick != &c.ticks.back()) continue;
        Point2D at = {0, 0};
        ASSERT_EQ(1, evaluate_object(point));
        ASSERT_EQ(1, query_point_position(point, &at));
        EXPECT_NEAR(tick.x, at.x, 1e-6);
        EXPECT_NEAR(tick.y, at.y, 1e-6);
    }
    free_document(document);
}

const char SEGMENT[] = "create_freepoint(1,-6,-3);\ncreate_freepoint(2,2,-3);\ncreate_segment(3,1,2);\n"
                       "create_pointon(9,3,-2,-3,0.5);\n";
const char CIRCLE[] = "create_freepoint(1,0,0);\ncreate_freepoint(2,2,0);\ncreate_circle2pts(3,1,2);\n"
                      "create_pointon(9,3,2,0,0);\n";
const char ARC[] = "create_freepoint(1,2,0);\ncreate_freepoint(2,0,2);\ncreate_freepoint(4,-2,0);\n"
                   "create_arccircle(3,1,2,4);\ncreate_pointon(9,3,2,0,0);\n";
const char SQUARE[] = "create_freepoint(1,0,0);\ncreate_freepoint(2,2,0);\ncreate_freepoint(4,2,2);\n"
                      "create_freepoint(5,0,2);\ncreate_polygon(3,1,2,4,5);\ncreate_pointon(9,3,1,0,0.5);\n";

TEST(AnimatedPaths, PointsCoverTheirDistanceAndTurnAtTheEnds) {
    const std::vector<PathCase> cases = {
        // 3 cm/s from the middle of an 8 cm segment: 3 cm on, stop at the end
        // and turn, 3 cm back.
        {"segment", SEGMENT, "animate(9,3,cms,0,1);",
         {{1000, -2, -3}, {2000, 1, -3}, {2500, 2, -3}, {3500, -1, -3}}, true},
        {"segment backward", SEGMENT, "animate(9,3,cms,1,1);",
         {{1000, -2, -3}, {2000, -5, -3}, {2500, -6, -3}, {3500, -3, -3}}, true},
        // The same ten steps of 0.3 cm each, drawn only at the end.
        {"segment, ticks without evaluation", SEGMENT, "animate(9,3,cms,0,1);",
         {{1000, -2, -3}, {1100, 0, 0}, {1200, 0, 0}, {1300, 0, 0}, {1400, 0, 0}, {1500, 0, 0},
          {1600, 0, 0}, {1700, 0, 0}, {1800, 0, 0}, {1900, 0, 0}, {2000, 1, -3}}, false},
        // A quarter of a circle of radius 2 in one second.
        {"circle", CIRCLE, "animate(9,3.14159265358979323846,cms,0,1);",
         {{1000, 2, 0}, {2000, 0, 2}, {3000, -2, 0}}, true},
        {"circle, ticks without evaluation", CIRCLE, "animate(9,3.14159265358979323846,cms,0,1);",
         {{1000, 2, 0}, {1250, 0, 0}, {1500, 0, 0}, {1750, 0, 0}, {2000, 0, 2}}, false},
        // A half circle of radius 2 from its first end: turned at the other.
        {"arc", ARC, "animate(9,3.14159265358979323846,cms,0,1);",
         {{1000, 2, 0}, {2000, 0, 2}, {3200, -2, 0}, {4200, 0, 2}}, true},
        // Around a 2 cm square from the middle of its first edge.
        {"polygon", SQUARE, "animate(9,2,cms,0,1);",
         {{1000, 1, 0}, {2000, 2, 1}, {3000, 1, 2}, {6000, 2, 1}}, true},
        {"polygon backward", SQUARE, "animate(9,2,cms,1,1);",
         {{1000, 1, 0}, {2000, 0, 1}, {3000, 1, 2}}, true},
        {"polygon, ticks without evaluation", SQUARE, "animate(9,2,cms,0,1);",
         {{1000, 1, 0}, {1250, 0, 0}, {1500, 0, 0}, {1750, 0, 0}, {2000, 2, 1}}, false},
    };
    for (const PathCase &c : cases) RunPathCase(c);
}

}  // namespace

namespace {

FigureObject *AnimatedPoint(CoreDocument *document) {
    for (FigureObject *object = document->figure->objects->first; object; object = object->next)
        if (object->kind == KIND_POINT_ON) return object;
    return nullptr;
}

double PointX(FigureObject *point) {
    Point2D at = {0, 0};
    evaluate_object(point);
    query_point_position(point, &at);
    return at.x;
}

// The case's document read, its page 800 by 600 pixels with the origin in
// the middle and pixels mapping straight to the page, animated, with no undo
// step yet and the tool chosen; none when any of it fails.
CoreDocument *RunningDocument(const PathCase &c, const char *tool) {
    CoreDocument *document = create_document();
    if (!document) return nullptr;
    const std::string text = Document(c);
    if (load_document_xml(document, (int)text.size(), text.c_str()) <= 0) {
        free_document(document);
        return nullptr;
    }
    Figure *figure = document->figure;
    set_figure_size(figure, 800, 600);
    set_figure_origin(figure, 400, 300);
    figure->view_3d = 0;
    set_document_animated(document, 1);
    reset_document_undo(document);
    if (set_current_tool(document, find_tool_id(tool), 0, nullptr) != 1) {
        free_document(document);
        return nullptr;
    }
    return document;
}

}  // namespace

// An undo or redo of an edit elsewhere reads the figure back: the point goes
// on moving at its speed from where it stands.
TEST(AnimatedPaths, APointMovesOnAfterAnUndoAndARedo) {
    const PathCase c = {"segment", SEGMENT, "animate(9,1,cms,0,1);", {}, true};
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    const std::string text = Document(c);
    ASSERT_GT(load_document_xml(document, (int)text.size(), text.c_str()), 0);
    set_document_animated(document, 1);
    reset_document_undo(document);
    ASSERT_EQ(1, advance_document_clock(document, 1000));
    ASSERT_EQ(1, advance_document_clock(document, 2000));
    EXPECT_NEAR(-1, PointX(AnimatedPoint(document)), 1e-9);
    ASSERT_EQ(1, begin_undo_point(document, 0));
    ASSERT_NE(nullptr, create_free_point(document->figure->objects, 5, 1));
    ASSERT_EQ(1, commit_undo_point(document));
    ASSERT_EQ(1, undo_document(document));
    ASSERT_NE(nullptr, AnimatedPoint(document));
    const double x = PointX(AnimatedPoint(document));
    // One tick to take up the clock again, then a second at 1 cm/s.
    ASSERT_EQ(1, advance_document_clock(document, 3000));
    ASSERT_EQ(1, advance_document_clock(document, 4000));
    EXPECT_NEAR(x + 1, PointX(AnimatedPoint(document)), 1e-9) << "after the undo";
    ASSERT_EQ(1, redo_document(document));
    const double y = PointX(AnimatedPoint(document));
    ASSERT_EQ(1, advance_document_clock(document, 5000));
    ASSERT_EQ(1, advance_document_clock(document, 6000));
    EXPECT_NEAR(y + 1, PointX(AnimatedPoint(document)), 1e-9) << "after the redo";
    free_document(document);
}

// A point on a line or ray turns back 40 cm from the line's first point and
// travels back, also when it starts out there or a late tick takes it well
// past the turn: it does not turn at every tick out there, stuck in place.
TEST(AnimatedPaths, APointOnALineOrRayTurnsOnceFarOut) {
    const char LINE[] = "create_freepoint(1,0,0);\ncreate_freepoint(2,1,0);\ncreate_line2pts(3,1,2);\n";
    const char RAY[] = "create_freepoint(1,0,0);\ncreate_freepoint(2,1,0);\ncreate_ray2pts(3,1,2);\n";
    const struct {
        const char *name, *support;
        double start;         // x of the point
        double late_tick_ms;  // one tick this late at the start, 0 for none
        double end;           // x after three seconds at 3 cm/s
    } cases[] = {
        // 1 cm out to the turn (overshooting it by less than one tick's
        // 0.099 cm), then 8 cm back.
        {"line", LINE, 39, 0, 32},
        {"ray", RAY, 39, 0, 32},
        // Starting 5 cm beyond the turn: turned by its first step, 9 cm back.
        {"line, beyond the turn", LINE, 45, 0, 36},
        {"ray, beyond the turn", RAY, 45, 0, 36},
        // A tick 500 ms late takes it 1 cm beyond the turn; then 7.5 cm back.
        {"line, late tick", LINE, 39.5, 500, 33.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char point[128];
        format_c_locale(point, sizeof point, "create_pointon(9,3,%g,0,%g);\n", c.start, c.start);
        const std::string figure = std::string(c.support) + point;
        const PathCase path = {c.name, figure.c_str(), "animate(9,3,cms,0,1);", {}, true};
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        const std::string text = Document(path);
        ASSERT_GT(load_document_xml(document, (int)text.size(), text.c_str()), 0);
        set_figure_animation(document, 1);
        FigureObject *animated = AnimatedPoint(document);
        ASSERT_NE(nullptr, animated);
        ASSERT_NEAR(c.start, PointX(animated), 1e-9);
        // Ticks of the host's timer for three seconds.
        ASSERT_EQ(1, advance_document_clock(document, 1000));
        for (double t = 1000 + c.late_tick_ms; t < 4000; t += 33) {
            ASSERT_EQ(1, advance_document_clock(document, t));
            PointX(animated);
        }
        ASSERT_EQ(1, advance_document_clock(document, 4000));
        const double x = PointX(animated);
        EXPECT_GT(x, c.end - 0.1);
        EXPECT_LT(x, c.end + 0.3);
        free_document(document);
    }
}

// A point animated along a segment, dragged while the clock runs: it stays
// under the pointer while it is held, and moves on at its speed from where
// it is let go.
TEST(AnimatedPaths, APointDraggedWhileItRunsFollowsThePointerThenMovesOn) {
    const PathCase c = {"segment", SEGMENT, "animate(9,1,cms,0,1);", {}, true};
    CoreDocument *document = RunningDocument(c, "pointer_tool");
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    FigureObject *point = AnimatedPoint(document);
    ASSERT_NE(nullptr, point);
    auto pixel = [&](double x, double y, int *px, int *py) {
        double fx = 0, fy = 0;
        figure_coord_to_pixel(figure, &fx, 'x', x);
        figure_coord_to_pixel(figure, &fy, 'y', y);
        *px = (int)lround(fx);
        *py = (int)lround(fy);
    };
    ASSERT_EQ(1, advance_document_clock(document, 1000));
    ASSERT_EQ(1, advance_document_clock(document, 1500));
    const double start = PointX(point);
    EXPECT_NEAR(-1.5, start, 1e-9);
    int px = 0, py = 0;
    pixel(start, -3, &px, &py);
    document_pointer_move(document, 0, 0, px, py);
    ASSERT_EQ(1, document_pointer_press(document, 1, 0, px, py));
    double t = 1500;
    for (int i = 1; i <= 20; ++i) {
        t += 33;
        document_pointer_move(document, 1, 0, px - i * 5, py);
        ASSERT_EQ(1, advance_document_clock(document, t));
        double fx = 0;
        pixel_to_figure_coord(figure, &fx, 'x', px - i * 5);
        SCOPED_TRACE(i);
        EXPECT_NEAR(fx, PointX(point), 0.03) << "under the pointer (within a pixel) while held";
    }
    double fx = 0;
    pixel_to_figure_coord(figure, &fx, 'x', px - 100);
    document_pointer_release(document, 1, 0, px - 100, py);
    const double released = PointX(point);
    EXPECT_NEAR(fx, released, 0.03);
    // One tick to take up the clock again, then a second at 1 cm/s.
    ASSERT_EQ(1, advance_document_clock(document, t + 1000));
    ASSERT_EQ(1, advance_document_clock(document, t + 2000));
    EXPECT_NEAR(released + 1, PointX(point), 1e-9) << "on at its speed from where it was let go";
    free_document(document);
}

// A speed at the edge of the numbers (a document may hold any finite speed)
// makes a tick's distance overflow, and a tiny radius turns an ordinary
// distance into an endless angle: the point must keep a real position and
// stay on its path, not become "not a number" for good.
TEST(AnimatedPaths, AnOverflowingStepLeavesThePointWhereItIs) {
    const char FREE[] = "create_freepoint(9,1,1);\n";
    const char REGION[] = "create_freepoint(1,0,0);\ncreate_freepoint(2,2,0);\ncreate_circle2pts(3,1,2);\n"
                          "create_pointin(9,3,0.5,0,0.25,0);\n";
    const char LINE[] = "create_freepoint(1,0,0);\ncreate_freepoint(2,1,0);\ncreate_line2pts(3,1,2);\n"
                        "create_pointon(9,3,0.5,0,0.5);\n";
    const char TINY_CIRCLE[] = "create_freepoint(1,0,0);\ncreate_freepoint(2,1e-300,0);\ncreate_circle2pts(3,1,2);\n"
                               "create_pointon(9,3,1e-300,0,0);\n";
    const struct {
        const char *name, *figure, *animate;
    } cases[] = {
        {"free point", FREE, "animate(9,1.7e308,cms,0,1);"},
        {"point in a disc", REGION, "animate(9,1.7e308,cms,0,1);"},
        {"segment", SEGMENT, "animate(9,1.7e308,cms,0,1);"},
        {"segment backward", SEGMENT, "animate(9,1.7e308,cms,1,1);"},
        {"line", LINE, "animate(9,1.7e308,cms,0,1);"},
        {"circle", CIRCLE, "animate(9,1.7e308,cms,0,1);"},
        {"arc", ARC, "animate(9,1.7e308,cms,0,1);"},
        {"polygon", SQUARE, "animate(9,1.7e308,cms,0,1);"},
        {"circle of radius 1e-300", TINY_CIRCLE, "animate(9,10,cms,0,1);"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PathCase path = {c.name, c.figure, c.animate, {}, true};
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        const std::string text = Document(path);
        ASSERT_GT(load_document_xml(document, (int)text.size(), text.c_str()), 0);
        set_figure_animation(document, 1);
        FigureObject *point = nullptr;
        for (FigureObject *object = document->figure->objects->first; object && !point; object = object->next)
            if (object->flags & STATE_ANIMATED) point = object;
        ASSERT_NE(nullptr, point);
        for (double t : {1000.0, 1033.0, 3000.0, 3033.0}) {
            SCOPED_TRACE(t);
            ASSERT_EQ(1, advance_document_clock(document, t));
            Point2D at = {0, 0};
            EXPECT_EQ(1, evaluate_object(point));
            EXPECT_TRUE(point->defined);
            EXPECT_EQ(1, query_point_position(point, &at));
            EXPECT_TRUE(isfinite(at.x) && isfinite(at.y)) << at.x << ", " << at.y;
        }
        free_document(document);
    }
}

// A click while a point runs: the point moves on between the press and the
// release, yet a click that changes nothing else makes no undo step (an undo
// would only pull the running point back). A click that creates something
// still makes its step, and undoing it keeps the running point's place out of
// the question: only the new point goes.
TEST(AnimatedPaths, AClickWhileAPointRunsMakesAStepOnlyForWhatItChanged) {
    const PathCase c = {"segment", SEGMENT, "animate(9,1,cms,0,1);", {}, true};
    const struct {
        const char *name, *tool;
        double x, y;   // where the click lands
        int steps;     // undo steps it makes
    } cases[] = {
        {"pointer on an empty place", "pointer_tool", 4, 3, 0},
        {"pointer on the running point", "pointer_tool", -1.5, -3, 0},
        {"point tool on an empty place", "point_tool", 4, 3, 1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        CoreDocument *document = RunningDocument(c, k.tool);
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        ASSERT_EQ(1, advance_document_clock(document, 1000));
        ASSERT_EQ(1, advance_document_clock(document, 1500));
        const int count = document->figure->objects->count;
        double fx = 0, fy = 0;
        figure_coord_to_pixel(figure, &fx, 'x', k.x);
        figure_coord_to_pixel(figure, &fy, 'y', k.y);
        const int px = (int)lround(fx), py = (int)lround(fy);
        document_pointer_move(document, 0, 0, px, py);
        ASSERT_EQ(1, document_pointer_press(document, 1, 0, px, py));
        ASSERT_EQ(1, advance_document_clock(document, 1533));
        ASSERT_EQ(1, advance_document_clock(document, 1566));
        document_pointer_release(document, 1, 0, px, py);
        EXPECT_EQ(k.steps, count_undo_steps(document));
        if (k.steps == 1) {
            EXPECT_EQ(count + 1, document->figure->objects->count);
            ASSERT_EQ(1, undo_document(document));
            EXPECT_EQ(count, document->figure->objects->count);
        }
        free_document(document);
    }
}

// A release whose press the view kept from the core (the window was not yet
// active, or the view was turning) after an undo: the running point has moved
// since the undo, which the release did not do. The release makes no step of
// that and leaves the redo there.
TEST(AnimatedPaths, AReleaseWithoutItsPressAfterAnUndoKeepsTheRedo) {
    const PathCase c = {"segment", SEGMENT, "animate(9,1,cms,0,1);", {}, true};
    const struct {
        const char *name;
        bool redo;    // the step was undone and redone, else only undone
        int steps;    // undo steps after the release
        bool can_redo;
    } cases[] = {
        {"after an undo", false, 0, true},
        {"after a redo", true, 1, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        CoreDocument *document = RunningDocument(c, "pointer_tool");
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        ASSERT_EQ(1, advance_document_clock(document, 1000));
        ASSERT_EQ(1, begin_undo_point(document, 0));
        ASSERT_NE(nullptr, create_free_point(figure->objects, 5, 1));
        ASSERT_EQ(1, commit_undo_point(document));
        ASSERT_EQ(1, undo_document(document));
        if (k.redo) {
            ASSERT_EQ(1, redo_document(document));
        }
        ASSERT_EQ(1, advance_document_clock(document, 1500));
        ASSERT_EQ(1, advance_document_clock(document, 2000));
        double fx = 0, fy = 0;
        figure_coord_to_pixel(figure, &fx, 'x', 4);
        figure_coord_to_pixel(figure, &fy, 'y', 3);
        document_pointer_release(document, 1, 0, (int)lround(fx), (int)lround(fy));
        EXPECT_EQ(k.steps, count_undo_steps(document));
        EXPECT_EQ(k.can_redo ? 1 : 0, can_redo(document));
        free_document(document);
    }
}

// A key pressed and released while a point runs: the point moves on between
// the press and the release, yet a key that changes nothing else makes no
// undo step (an undo would only pull the running point back, and the redo
// would go). A key that deletes something still makes its step, which an
// undo takes back. A second key pressed while the first is held, or Shift
// between them, keeps to the same rule.
TEST(AnimatedPaths, AKeyWhileAPointRunsMakesAStepOnlyForWhatItChanged) {
    const struct {
        const char *name;
        std::vector<int> keys;  // pressed in order, with a tick after each, then released in reverse
        bool select;            // the free point 5 selected first
        int steps;              // undo steps they make
    } cases[] = {
        {"escape", {FIGURE_KEY_ESCAPE}, false, 0},
        {"enter", {FIGURE_KEY_ENTER}, false, 0},
        {"a digit", {FIGURE_KEY_DIGIT_0 + 7}, false, 0},
        {"delete with nothing selected", {FIGURE_KEY_DELETE}, false, 0},
        {"shift, then escape", {FIGURE_KEY_SHIFT, FIGURE_KEY_ESCAPE}, false, 0},
        {"escape, then enter", {FIGURE_KEY_ESCAPE, FIGURE_KEY_ENTER}, false, 0},
        {"escape, shift, then enter", {FIGURE_KEY_ESCAPE, FIGURE_KEY_SHIFT, FIGURE_KEY_ENTER}, false, 0},
        {"delete with a point selected", {FIGURE_KEY_DELETE}, true, 1},
        {"escape, then delete with a point selected", {FIGURE_KEY_ESCAPE, FIGURE_KEY_DELETE}, true, 1},
    };
    const char FREE_POINT[] = "create_freepoint(5,4,3);\n";
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const std::string figure_text = std::string(SEGMENT) + FREE_POINT;
        const PathCase with_point = {"segment", figure_text.c_str(), "animate(9,1,cms,0,1);", {}, true};
        CoreDocument *document = RunningDocument(with_point, "pointer_tool");
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        const int count = figure->objects->count;
        if (k.select) {
            FigureObject *free_point = nullptr;  // the last free point, 5
            for (FigureObject *object = figure->objects->first; object; object = object->next)
                if (object->kind == KIND_POINT_FREE) free_point = object;
            ASSERT_NE(nullptr, free_point);
            ASSERT_EQ(1, set_object_flags(figure, free_point, 1, STATE_SELECTED));
        }
        double t = 1000;
        ASSERT_EQ(1, advance_document_clock(document, t));
        ASSERT_EQ(1, advance_document_clock(document, t += 500));
        for (int key : k.keys) {
            document_key_press(document, key);
            ASSERT_EQ(1, advance_document_clock(document, t += 33));
        }
        for (size_t i = k.keys.size(); i-- > 0;) {
            document_key_release(document, k.keys[i]);
            ASSERT_EQ(1, advance_document_clock(document, t += 33));
        }
        EXPECT_EQ(k.steps, count_undo_steps(document));
        if (k.steps == 1) {
            EXPECT_EQ(count - 1, figure->objects->count);
            ASSERT_EQ(1, undo_document(document));
            EXPECT_EQ(count, figure->objects->count);
        }
        free_document(document);
    }
}

// A click made while a key is still held and a point runs: the key's point
// holds only the running point's motion when the key changed nothing, and
// makes no step of it; a key that deleted something keeps its own step, which
// an undo takes back.
TEST(AnimatedPaths, AClickWhileAKeyIsHeldAndAPointRunsMakesAStepOnlyForTheKeysChange) {
    const struct {
        const char *name;
        int key;
        bool select;  // the free point 5 selected first
        int steps;    // undo steps the key and the click make
    } cases[] = {
        {"a key the figure does not use", 0, false, 0},
        {"escape", FIGURE_KEY_ESCAPE, false, 0},
        {"delete with a point selected", FIGURE_KEY_DELETE, true, 1},
    };
    const char FREE_POINT[] = "create_freepoint(5,4,3);\n";
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const std::string figure_text = std::string(SEGMENT) + FREE_POINT;
        const PathCase with_point = {"segment", figure_text.c_str(), "animate(9,1,cms,0,1);", {}, true};
        CoreDocument *document = RunningDocument(with_point, "pointer_tool");
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        const int count = figure->objects->count;
        if (k.select) {
            FigureObject *free_point = nullptr;  // the last free point, 5
            for (FigureObject *object = figure->objects->first; object; object = object->next)
                if (object->kind == KIND_POINT_FREE) free_point = object;
            ASSERT_NE(nullptr, free_point);
            ASSERT_EQ(1, set_object_flags(figure, free_point, 1, STATE_SELECTED));
        }
        double t = 1000;
        ASSERT_EQ(1, advance_document_clock(document, t));
        ASSERT_EQ(1, advance_document_clock(document, t += 500));
        document_key_press(document, k.key);
        ASSERT_EQ(1, advance_document_clock(document, t += 33));
        double fx = 0, fy = 0;
        figure_coord_to_pixel(figure, &fx, 'x', -5);
        figure_coord_to_pixel(figure, &fy, 'y', 3);
        const int px = (int)lround(fx), py = (int)lround(fy);
        document_pointer_move(document, 0, 0, px, py);
        ASSERT_EQ(1, document_pointer_press(document, 1, 0, px, py));
        ASSERT_EQ(1, advance_document_clock(document, t += 33));
        document_pointer_release(document, 1, 0, px, py);
        ASSERT_EQ(1, advance_document_clock(document, t += 33));
        document_key_release(document, k.key);
        EXPECT_EQ(k.steps, count_undo_steps(document));
        if (k.steps == 1) {
            EXPECT_EQ(count - 1, figure->objects->count);
            ASSERT_EQ(1, undo_document(document));
            EXPECT_EQ(count, figure->objects->count);
        }
        free_document(document);
    }
}
