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
    for (FigureObject *o = list->first; o; o = o->next) objects.push_back(o);
    return objects;
}

void move(FigureObject *p, double x, double y) {
    Point2D to = {x, y};
    ASSERT_EQ(1, change_point_position(p, &to));
}

}  // namespace

TEST(DegenerateFiguresReopen, CrossingsAndImagesComeBackOnTheirOwnPlaces) {
    OwnedFigure saved;
    ObjectList *list = saved.list();
    FigureObject *o1 = create_free_point(list, 0, 0), *o2 = create_free_point(list, 3, 0);
    FigureObject *k1 = create_circle_by_center_and_point(list, o1, create_free_point(list, 2, 0));
    FigureObject *k2 = create_circle_by_center_and_point(list, o2, create_free_point(list, 5, 0));
    Point2D upper = {1.5, 1.3}, lower = {1.5, -1.3};
    FigureObject *up = create_intersection_point(list, k1, k2, &upper);
    FigureObject *down = create_intersection_point(list, k1, k2, &lower);
    ASSERT_NE(nullptr, up);
    ASSERT_NE(nullptr, down);
    FigureObject *m1 = create_free_point(list, 0, 0), *m2 = create_free_point(list, 1, 1);
    FigureObject *mirror = create_segment(list, m1, m2);
    FigureObject *image = create_point_axial_symmetry(list, create_free_point(list, 3, 0), mirror);
    ASSERT_NE(nullptr, image);
    // Part the circles and shrink the mirror, then save.
    move(o2, 9, 0);
    move(m2, 0, 0);
    EXPECT_EQ(0, is_object_defined(up));
    EXPECT_EQ(0, is_object_defined(image));
    const std::string text = write_text(saved.figure);

    OwnedFigure read;
    ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), read.figure, nullptr));
    std::vector<FigureObject *> before = objects_of(list), after = objects_of(read.list());
    ASSERT_EQ(before.size(), after.size());
    auto twin = [&](FigureObject *o) {
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i] == o) return after[i];
        return (FigureObject *)nullptr;
    };
    for (int copy = 0; copy < 2; ++copy) {
        auto pick = [&](FigureObject *o) { return copy ? twin(o) : o; };
        SCOPED_TRACE(copy ? "read back" : "saved");
        EXPECT_EQ(0, is_object_defined(pick(up)));
        EXPECT_EQ(0, is_object_defined(pick(image)));
        move(pick(o2), 3, 0);
        move(pick(m2), 1, 1);
        ASSERT_EQ(1, is_object_defined(pick(up)));
        ASSERT_EQ(1, is_object_defined(pick(down)));
        ASSERT_EQ(1, is_object_defined(pick(image)));
        EXPECT_NEAR(1.5, get_point_coords(pick(up))->x, 1e-12);
        EXPECT_GT(get_point_coords(pick(up))->y, 1);
        EXPECT_LT(get_point_coords(pick(down))->y, -1);
        EXPECT_NEAR(0, get_point_coords(pick(image))->x, 1e-12);
        EXPECT_NEAR(3, get_point_coords(pick(image))->y, 1e-12);
    }
}
