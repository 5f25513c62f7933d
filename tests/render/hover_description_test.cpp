// The hover description: what each family of objects sets, the rules for
// glued texts, polygon edges, locked objects and used text zones, the conic
// and polyhedron sub-types, and clearing.
#include "core/model/hover_description.h"
#include "core/base/hover_record.h"

#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_tools.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/objects/number_objects.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace {

// The sub-type fields in order: number, line, conic, polygon vertex count,
// polyhedron.
struct Subtypes {
    // Each field holds one sub-type code from the hover record; -1 is the unset value, as kNone
    // and the clearing test show.
    int number, line, conic, polygon, polyhedron;
};

// Copies the five sub-type fields of the record into a Subtypes in the struct's order, so a whole
// expected set can be compared in one call.
Subtypes subtypes_of(const HoverDescription &h) {
    return {h.number_subtype, h.line_subtype, h.conic_subtype, h.polygon_vertex_count, h.polyhedron_subtype};
}

// Uses a separate EXPECT_EQ per field rather than an ASSERT, so a failure names each field that
// differs and all five are checked even when a case expects only one to be set.
void expect_subtypes(const Subtypes &expected, const HoverDescription &h) {
    Subtypes got = subtypes_of(h);
    EXPECT_EQ(expected.number, got.number);
    EXPECT_EQ(expected.line, got.line);
    EXPECT_EQ(expected.conic, got.conic);
    EXPECT_EQ(expected.polygon, got.polygon);
    EXPECT_EQ(expected.polyhedron, got.polyhedron);
}

// All five sub-types unset: the expected state after clearing and for objects with no sub-type,
// such as points, vectors and polygon edges.
const Subtypes kNone = {-1, -1, -1, -1, -1};

// Each test gets a fresh figure and builds its objects into that figure's object list, so objects
// from one test never reach the next.
class HoverDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp stops the test before list is read from a figure that was not made.
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        list = figure->objects;
    }
    void TearDown() override { free_figure(&figure); }
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    // Makes five new free points from the array, in array order, and the conic through them; the
    // same coordinates used twice give distinct points.
    FigureObject *five_point_conic(const Point2D (&p)[5]) {
        return create_conic_by_five_points(list, point(p[0].x, p[0].y), point(p[1].x, p[1].y),
                                           point(p[2].x, p[2].y), point(p[3].x, p[3].y), point(p[4].x, p[4].y));
    }
    // Vertices become new free points in the given order, and the polygon is told their count;
    // taking the vector by value lets callers pass a brace list.
    FigureObject *polygon(std::vector<Point2D> vertices) {
        std::vector<FigureObject *> points;
        for (const Point2D &v : vertices) points.push_back(point(v.x, v.y));
        return create_polygon(list, points.data(), (int)points.size());
    }
    // The tests read the figure's own record, which every set, copy and clear call below updates
    // in place.
    const HoverDescription &hover() { return figure->hover; }
    Figure *figure = nullptr;
    ObjectList *list = nullptr;
};

}  // namespace

// One object per family, each checked for its class code and for setting only its own sub-type;
// for example a boolean number gives class 36 with number sub-type 2, and a vector gives class 17
// with no line sub-type.
TEST_F(HoverDescriptionTest, EachFamilySetsOnlyItsOwnSubtype) {
    FigureObject *a = point(0, 0), *b = point(3, 1);
    FigureObject *timer = make_test_object(list, KIND_NUMBER_FREE_SYMBOLIC, {}, sizeof(SymbolicNumberData));
    store_symbolic_number_name(timer, "timer");
    FigureObject *square = create_regular_polygon(list, point(0, 0), point(1, 0), 4, 1);
    struct Case {
        const char *name;
        FigureObject *object;
        int object_class;
        Subtypes subtypes;
    } cases[] = {
        {"point", a, 1, kNone},
        {"number", make_test_number(list, 2, UNIT_CLASS_LENGTH_TIME, NUMBER_DEFINED), 36, {0, -1, -1, -1, -1}},
        {"boolean", make_test_number(list, 1, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED), 36, {2, -1, -1, -1, -1}},
        {"timer", timer, 37, {1, -1, -1, -1, -1}},
        {"line", create_line_by_two_points(list, a, b), 11, {-1, 0, -1, -1, -1}},
        {"ray", create_ray_by_two_points(list, a, b), 13, {-1, 1, -1, -1, -1}},
        {"segment", create_segment(list, a, b), 14, {-1, 2, -1, -1, -1}},
        {"vector: no line sub-type", create_vector_by_two_points(list, a, b), 17, kNone},
        {"square", square, 27, {-1, -1, -1, 4, -1}},
    };
    // The same call runs for every case with new flag 1; SCOPED_TRACE tags any failure with the
    // case name, and the record is overwritten by each call.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.object);
        ASSERT_EQ(1, set_hover_info_for_object(c.object, figure, "hint", 1));
        ASSERT_NE(nullptr, hover().hint_key);
        EXPECT_STREQ("hint", hover().hint_key);
        EXPECT_EQ(c.object_class, hover().object_class);
        EXPECT_EQ(1, hover().new_flag);
        expect_subtypes(c.subtypes, hover());
    }
    // Called again with flag 0 to read the regular-polygon fields: vertex count 4 and step 1 match
    // the arguments given to create_regular_polygon.
    ASSERT_EQ(1, set_hover_info_for_object(square, figure, "hint", 0));
    EXPECT_EQ(1, hover().convex);
    EXPECT_EQ(1, hover().regular);
    EXPECT_EQ(4, hover().regular_vertex_count);
    EXPECT_EQ(1, hover().regular_step);
}

// The conic sub-type follows the shape the five points fix: ellipse 1, a circle built as a general
// conic 101 rather than 1, hyperbola 2, parabola 3, and the two degenerate line cases 4 and 5.
TEST_F(HoverDescriptionTest, ConicsAreDesignatedByTheirShape) {
    struct Case {
        const char *name;
        Point2D points[5];
        int subtype;
    } cases[] = {
        {"ellipse", {{2, 0}, {0, 1}, {-2, 0}, {0, -1}, {1.2, 0.8}}, 1},
        {"circle built as a conic", {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0.6, 0.8}}, 101},
        {"hyperbola", {{1, 0}, {-1, 0}, {2, 1.7320508075688772}, {2, -1.7320508075688772}, {-3, 2.8284271247461903}},
         2},
        {"parabola", {{0, 0}, {1, 1}, {-1, 1}, {2, 4}, {-3, 9}}, 3},
        {"one line of a parallel pair", {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {3, 4}}, 4},
        {"two lines", {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 0.5}}, 5},
    };
    // Earlier conics stay in the figure; only the hover record is replaced by each call.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *conic = five_point_conic(c.points);
        ASSERT_NE(nullptr, conic);
        ASSERT_EQ(1, set_hover_info_for_object(conic, figure, "hint", 0));
        expect_subtypes({-1, -1, c.subtype, -1, -1}, hover());
    }
}

// Regular polyhedron types 3 to 7 give polyhedron sub-types 1 to 5 under one object class, 49.
TEST_F(HoverDescriptionTest, RegularPolyhedraAreDesignatedByTheirType) {
    struct Case {
        const char *name;
        int type;
        int subtype;
    } cases[] = {
        {"tetrahedron", 3, 1}, {"cube", 4, 2}, {"octahedron", 5, 3}, {"dodecahedron", 6, 4}, {"icosahedron", 7, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *solid = create_regular_polyhedron(list, point(0, 0), point(1, 0), c.type);
        ASSERT_NE(nullptr, solid);
        ASSERT_EQ(1, set_hover_info_for_object(solid, figure, "hint", 1));
        EXPECT_EQ(49, hover().object_class);
        expect_subtypes({-1, -1, -1, -1, c.subtype}, hover());
    }
    // A prism has a solid model but no regular type.
    FigureObject *base = polygon({{0, 0}, {2, 0}, {0, 2}});
    // The prism gets a defined number, 3, as its height; it reports class 45 and no polyhedron
    // sub-type.
    FigureObject *prism = create_prism(list, base, make_test_number(list, 3, UNIT_CLASS_LENGTH_TIME, NUMBER_DEFINED));
    ASSERT_NE(nullptr, prism);
    ASSERT_EQ(1, set_hover_info_for_object(prism, figure, "hint", 1));
    EXPECT_EQ(45, hover().object_class);
    expect_subtypes(kNone, hover());
}

// The two code maps differ by one step: code 2 gives conic 101 but no polyhedron, code 3 gives
// conic 2 and polyhedron 1, code 7 gives only polyhedron 5, and codes 0, 8 and -1 map to -1 in
// both.
TEST(HoverDescriptionCodes, ConicAndSolidCodesMapToSubtypes) {
    struct Case {
        int code;
        int conic;
        int polyhedron;
    } cases[] = {
        {0, -1, -1}, {1, 1, -1},  {2, 101, -1}, {3, 2, 1}, {4, 3, 2},
        {5, 4, 3},   {6, 5, 4},   {7, -1, 5},   {8, -1, -1}, {-1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.conic, get_hover_conic_subtype(c.code));
        EXPECT_EQ(c.polyhedron, get_hover_polyhedron_subtype(c.code));
    }
}

// A glued text linked to the timer reports the timer's class 37 and number sub-type 1; one with no
// link reports class 41 and no sub-type.
TEST_F(HoverDescriptionTest, GluedTextStandsForTheObjectItShows) {
    FigureObject *timer = make_test_object(list, KIND_NUMBER_FREE_SYMBOLIC, {}, sizeof(SymbolicNumberData));
    store_symbolic_number_name(timer, "timer");
    FigureObject *label = make_test_object(list, KIND_TEXT_GLUE);
    FigureObject *lonely = make_test_object(list, KIND_TEXT_GLUE);
    // This link from the label to the timer is what makes the label stand for it; LINK_ADDED
    // confirms it was newly made.
    ASSERT_EQ(LINK_ADDED, add_object_link(label, timer, nullptr));

    ASSERT_EQ(1, set_hover_info_for_object(label, figure, "hint", 0));
    EXPECT_EQ(37, hover().object_class);
    expect_subtypes({1, -1, -1, -1, -1}, hover());

    ASSERT_EQ(1, set_hover_info_for_object(lonely, figure, "hint", 0));
    EXPECT_EQ(41, hover().object_class);
    expect_subtypes(kNone, hover());
}

// A polygon edge reports class 15 and new flag 0 even when 1 is passed, with no line sub-type.
TEST_F(HoverDescriptionTest, PolygonEdgesAreAlwaysExisting) {
    FigureObject *triangle = polygon({{0, 0}, {4, 0}, {0, 3}});
    FigureObject *edge = create_polygon_edge(list, triangle, 0);
    ASSERT_NE(nullptr, edge);
    ASSERT_EQ(1, set_hover_info_for_object(edge, figure, "hint", 1));
    EXPECT_EQ(15, hover().object_class);
    EXPECT_EQ(0, hover().new_flag);
    expect_subtypes(kNone, hover());

    // The same holds when only the kind is given: an edge kind forces the flag to 0, while a plain
    // segment kind keeps 1 and class 14.
    ASSERT_EQ(1, set_hover_info("hint", figure, KIND_LINE_EDGE_OF_POLYGON, 1));
    EXPECT_EQ(0, hover().new_flag);
    ASSERT_EQ(1, set_hover_info("hint", figure, KIND_LINE_SEGMENT_BY_TWO_POINTS, 1));
    EXPECT_EQ(14, hover().object_class);
    EXPECT_EQ(1, hover().new_flag);
    expect_subtypes(kNone, hover());
}

// Only the pointer tool with both lock modes active, on a point carrying both lock flags, leaves
// no description: null key and class 0.
TEST_F(HoverDescriptionTest, ObjectLockedForThePointerHasNoDescription) {
    FigureObject *p = point(1, 1);
    p->flags |= STATE_MOVE_LOCKED | STATE_EDIT_LOCKED;
    struct Case {
        const char *name;
        int tool;
        int move_lock_active, edit_lock_active;
        bool described;
    } cases[] = {
        {"both locks under the pointer", TOOL_POINTER, 1, 1, false},
        {"edit lock off", TOOL_POINTER, 1, 0, true},
        {"move lock off", TOOL_POINTER, 0, 1, true},
        {"another tool", 34, 1, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the tool and both mode flags anew, so no state carries over from the
        // previous case.
        ASSERT_EQ(1, select_figure_tool(figure, c.tool, nullptr));
        figure->modes.move_lock_active = c.move_lock_active;
        figure->modes.edit_lock_active = c.edit_lock_active;
        ASSERT_EQ(1, set_hover_info_for_object(p, figure, "hint", 0));
        EXPECT_EQ(c.described, hover().hint_key != nullptr);
        EXPECT_EQ(c.described ? 1 : 0, hover().object_class);
        expect_subtypes(kNone, hover());
    }
}

// A free text zone reads as class 39 while its tool use count is 0 and as class 40 once it is 1.
TEST_F(HoverDescriptionTest, TextZonesWithoutValueReadAsTexts) {
    FigureObject *zone = make_test_object(list, KIND_TEXT_FREE_TEXT_ZONE);
    ASSERT_EQ(1, set_hover_info_for_object(zone, figure, "hint", 0));
    EXPECT_EQ(39, hover().object_class);
    // Once the tool has taken it, it keeps its own class.
    zone->tool_use_count = 1;
    ASSERT_EQ(1, set_hover_info_for_object(zone, figure, "hint", 0));
    EXPECT_EQ(40, hover().object_class);
}

TEST_F(HoverDescriptionTest, ClearingLeavesEverySubtypeUnset) {
    FigureObject *pentagon = create_regular_polygon(list, point(0, 0), point(1, 0), 5, 2);
    ASSERT_EQ(1, set_hover_info_for_object(pentagon, figure, "hint", 0));
    // Gives the record a variable name so the test can check that clearing resets it to null.
    figure->hover.variable_name = duplicate_text("x");
    EXPECT_EQ(5, hover().polygon_vertex_count);

    HoverDescription copy;
    // The copy holds the same hint_key pointer, not just equal text, and the regular step 2 given
    // to the pentagon.
    ASSERT_EQ(1, copy_hover_info(&copy, figure));
    EXPECT_EQ(hover().hint_key, copy.hint_key);
    EXPECT_EQ(2, copy.regular_step);

    ASSERT_EQ(1, clear_hover_info(figure));
    EXPECT_EQ(nullptr, hover().hint_key);
    EXPECT_EQ(nullptr, hover().variable_name);
    EXPECT_EQ(0, hover().object_class);
    expect_subtypes(kNone, hover());

    // Without an object only the key is kept.
    ASSERT_EQ(1, set_hover_info_for_object(nullptr, figure, "hint", 1));
    EXPECT_STREQ("hint", hover().hint_key);
    EXPECT_EQ(0, hover().object_class);
    expect_subtypes(kNone, hover());

    EXPECT_EQ(0, clear_hover_info(nullptr));
    EXPECT_EQ(0, set_hover_info("hint", nullptr, 1, 0));
    EXPECT_EQ(0, set_hover_info_for_object(pentagon, nullptr, "hint", 0));
    // Filling the copy with 0xAB bytes shows that copying from a null figure still writes the
    // destination, leaving a null key and class 0, while returning 0.
    memset(&copy, 0xAB, sizeof copy);
    EXPECT_EQ(0, copy_hover_info(&copy, nullptr));
    EXPECT_EQ(nullptr, copy.hint_key);
    EXPECT_EQ(0, copy.object_class);
}
