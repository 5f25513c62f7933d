// Figures saved while some of their objects are undefined (crossings that
// have parted, images in a mirror shrunk to a point, a ratio of 0) read back
// with every object on its own construction: moved back, each one returns
// to where the figure that was saved would have put it.
#include "core/document/view_text.h"
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/model/text_editing.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OwnedFigure {
    Figure *figure = create_figure();
    ObjectList *list() { return figure->objects; }
    ~OwnedFigure() { free_figure(&figure); }
};

// Returns what write_figure_buffer writes, copied by its reported length rather than up to a first
// NUL, and gives the buffer back with release_block. A null buffer gives an empty string, which
// then reads back as an empty figure.
std::string write_text(Figure *figure) {
    char *text = nullptr;
    int length = 0;
    EXPECT_EQ(1, write_figure_buffer(figure, nullptr, &length, &text));
    std::string written = text ? std::string(text, (size_t)length) : std::string();
    release_block(text);
    return written;
}

// The objects in list order.
std::vector<FigureObject *> objects_of(ObjectList *list) {
    std::vector<FigureObject *> objects;
    // Walks the next links from first, so the vector's order is the list order that the twin
    // lookups below pair by index.
    for (FigureObject *o = list->first; o; o = o->next) objects.push_back(o);
    return objects;
}

// The ASSERT inside this void helper returns only from the helper, so a refused move is reported
// but the test goes on with the point where it was.
void move(FigureObject *p, double x, double y) {
    Point2D to = {x, y};
    ASSERT_EQ(1, change_point_position(p, &to));
}

}  // namespace

TEST(DegenerateFiguresReopen, CrossingsAndImagesComeBackOnTheirOwnPlaces) {
    OwnedFigure saved;
    ObjectList *list = saved.list();
    // Circles of radius 2 about (0,0) and (3,0) meet at x = 1.5, y = ±sqrt(4 - 2.25) ≈ ±1.32, the
    // values the checks at the end look for.
    FigureObject *o1 = create_free_point(list, 0, 0), *o2 = create_free_point(list, 3, 0);
    FigureObject *k1 = create_circle_by_center_and_point(list, o1, create_free_point(list, 2, 0));
    FigureObject *k2 = create_circle_by_center_and_point(list, o2, create_free_point(list, 5, 0));
    Point2D upper = {1.5, 1.3}, lower = {1.5, -1.3};
    // The hint point picks which of the two crossings each object follows: up takes the one near y
    // = 1.3, down the one near y = -1.3.
    FigureObject *up = create_intersection_point(list, k1, k2, &upper);
    FigureObject *down = create_intersection_point(list, k1, k2, &lower);
    ASSERT_NE(nullptr, up);
    ASSERT_NE(nullptr, down);
    // The segment from (0,0) to (1,1) lies on the line y = x, so the image of (3,0) is (0,3).
    FigureObject *m1 = create_free_point(list, 0, 0), *m2 = create_free_point(list, 1, 1);
    FigureObject *mirror = create_segment(list, m1, m2);
    FigureObject *image = create_point_axial_symmetry(list, create_free_point(list, 3, 0), mirror);
    ASSERT_NE(nullptr, image);
    // Part the circles and shrink the mirror, then save.
    move(o2, 9, 0);
    move(m2, 0, 0);
    EXPECT_EQ(0, is_object_defined(up));
    EXPECT_EQ(0, is_object_defined(image));
    // The text is written while up and image are undefined, so what it records must still let them
    // return later.
    const std::string text = write_text(saved.figure);

    OwnedFigure read;
    ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), read.figure, nullptr));
    // The read figure is expected to keep the saved list order, so objects are paired by index;
    // the size check guards that pairing.
    std::vector<FigureObject *> before = objects_of(list), after = objects_of(read.list());
    ASSERT_EQ(before.size(), after.size());
    // Maps an object of the saved figure to the object at the same index in the read figure, or
    // nullptr when the object is not in the saved list.
    auto twin = [&](FigureObject *o) {
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i] == o) return after[i];
        return (FigureObject *)nullptr;
    };
    // The same sequence runs first on the saved figure and then on the figure read back, so the
    // read figure must answer exactly as the saved one does.
    for (int copy = 0; copy < 2; ++copy) {
        auto pick = [&](FigureObject *o) { return copy ? twin(o) : o; };
        SCOPED_TRACE(copy ? "read back" : "saved");
        EXPECT_EQ(0, is_object_defined(pick(up)));
        EXPECT_EQ(0, is_object_defined(pick(image)));
        // Moving o2 back to (3,0) and m2 back to (1,1) restores both constructions; each undefined
        // object must then be defined again.
        move(pick(o2), 3, 0);
        move(pick(m2), 1, 1);
        ASSERT_EQ(1, is_object_defined(pick(up)));
        ASSERT_EQ(1, is_object_defined(pick(down)));
        ASSERT_EQ(1, is_object_defined(pick(image)));
        EXPECT_NEAR(1.5, get_point_coords(pick(up))->x, 1e-12);
        // Only the sign side is checked for y, since the crossings are at about ±1.32: up must
        // still be the upper crossing and down the lower, not swapped.
        EXPECT_GT(get_point_coords(pick(up))->y, 1);
        EXPECT_LT(get_point_coords(pick(down))->y, -1);
        // The image must be (0,3), the reflection of (3,0) in y = x.
        EXPECT_NEAR(0, get_point_coords(pick(image))->x, 1e-12);
        EXPECT_NEAR(3, get_point_coords(pick(image))->y, 1e-12);
    }
}

namespace {

// Wraps the text in the font markup used for the zone. The result points into a static string, so
// it is valid only until the next call; type_into_zone uses it at once.
const char *zone_markup(const char *text) {
    static std::string markup;
    markup = std::string("<FONT face=\"Arial\" size=\"18\">") + text + "</FONT>";
    return markup.c_str();
}

// After the content changes, the layout is invalidated and every object is re-evaluated, so
// objects built on the zone see the new number before the next check.
void type_into_zone(Figure *figure, FigureObject *zone, const char *text) {
    ASSERT_EQ(1, change_text_content(zone, zone_markup(text)));
    invalidate_text_layout(zone, figure);
    evaluate_all_objects(figure->objects, nullptr);
}

}  // namespace

// A text zone whose text is a number serves as a number: results, conditions
// and shapes built on it come back from the saved text whatever the zone
// held when it was saved, and follow what is typed into it afterwards.
TEST(DegenerateFiguresReopen, ObjectsBuiltOnATextZoneComeBack) {
    struct Case {
        const char *saved_text;
        int defined;
    } cases[] = {{"3", 1}, {"abc", 0}, {"", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved_text);
        OwnedFigure saved;
        ObjectList *list = saved.list();
        FigureObject *zone = create_text_zone(list);
        ASSERT_NE(nullptr, zone);
        // The zone holds "3" while the dependent objects are built, so each is made with a defined
        // number. Only afterwards does the case's text replace it, just before saving.
        type_into_zone(saved.figure, zone, "3");
        FigureObject *expression = create_expression(list, "x+1");
        FigureObject *answer = create_free_number(list, 3);
        // With the zone as the expression's one variable, "x+1" gives 6 once the zone holds 5.
        FigureObject *result = create_expression_result_number(list, expression, &zone, 1);
        FigureObject *equal = create_condition_number(list, zone, answer, "eq");
        FigureObject *negation = create_boolean_not_number(list, zone);
        // "$a*2" uses the zone as its one argument, so 5 in the zone gives 10.
        FigureObject *sum = create_calculator_result_number(list, &zone, 1, "$a*2");
        FigureObject *circle = create_compass_circle_by_number(list, zone, create_free_point(list, 0, 0));
        FigureObject *turned =
            create_point_rotation(list, create_free_point(list, 1, 0), create_free_point(list, 0, 0), zone);
        // All six builders must succeed before the zone is changed.
        for (FigureObject *o : {result, equal, negation, sum, circle, turned}) ASSERT_NE(nullptr, o);
        type_into_zone(saved.figure, zone, c.saved_text);
        const std::string text = write_text(saved.figure);

        OwnedFigure read;
        ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), read.figure, nullptr));
        // The read figure is evaluated before it is compared, since numbers are only computed by
        // evaluation.
        evaluate_all_objects(read.list(), nullptr);
        std::vector<FigureObject *> before = objects_of(list), after = objects_of(read.list());
        ASSERT_EQ(before.size(), after.size());
        auto twin = [&](FigureObject *o) {
            for (size_t i = 0; i < before.size(); ++i)
                if (before[i] == o) return after[i];
            return (FigureObject *)nullptr;
        };
        // What the saved figure showed, the figure read shows.
        for (FigureObject *o : {result, equal, negation, sum, circle, turned}) {
            SCOPED_TRACE(get_object_kind(o));
            EXPECT_EQ(is_object_defined(o), is_object_defined(twin(o)));
            NumberValue shown, back;
            // Objects with no number record, such as the circle and the turned point, are compared
            // only on whether they are defined.
            if (query_number_record(o, &shown) != 1) continue;
            ASSERT_EQ(1, query_number_record(twin(o), &back));
            // A number read back is defined exactly when the saved text was a number, and
            // indeterminate otherwise.
            EXPECT_EQ(c.defined ? NUMBER_DEFINED : NUMBER_INDETERMINATE, back.state);
            EXPECT_EQ(shown.state, back.state);
            EXPECT_EQ(shown.value, back.value);
        }
        EXPECT_EQ(c.defined, is_object_defined(twin(circle)));
        // Typing 5 into the read zone must re-drive everything built on it, whatever it held when
        // it was saved.
        type_into_zone(read.figure, twin(zone), "5");
        NumberValue value;
        ASSERT_EQ(1, query_number_record(twin(result), &value));
        EXPECT_EQ(6, value.value);
        ASSERT_EQ(1, query_number_record(twin(equal), &value));
        // The condition compares the zone with answer, which is 3, so 5 gives 0.
        EXPECT_EQ(0, value.value);
        ASSERT_EQ(1, query_number_record(twin(sum), &value));
        EXPECT_EQ(10, value.value);
        ASSERT_EQ(1, is_object_defined(twin(circle)));
    }
}
