// What a pass draws can be picked where it is drawn: random curves at random
// zooms and origins, drawn through the bridge, then picked at the middle of
// every piece of line the host was given, before and after a point they are
// built on moves. Guards the pick's shortcuts (the pick table's boxes around
// what a pick can reach) against the drawing.
#include "core/geometry/family_payloads.h"
#include "core/model/figure_settings.h"

#include "render/render_fixture.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

class DrawPickAgreementTest : public RenderFixture {
protected:
    // The curve of the given sort through three free points; sectors stand
    // on a circle of their own.
    FigureObject *curve(int sort, FigureObject *a, FigureObject *b, FigureObject *c) {
        switch (sort) {
        case 0: return add(create_segment(list(), a, b));
        case 1: return add(create_circle_by_center_and_point(list(), a, b));
        case 2: return add(create_arc_by_three_points(list(), a, b, c));
        case 3: {
            FigureObject *points[3] = {a, b, c};
            return add(create_polygon(list(), points, 3));
        }
        case 4: return add(create_vector_by_two_points(list(), a, b));
        case 5: return add(create_line_by_two_points(list(), a, b));
        case 6: return add(create_ray_by_two_points(list(), a, b));
        case 7: return add(create_circle_by_three_points(list(), a, b, c));
        case 8: return add(create_angle_mark(list(), a, b, c));
        case 9: return add(create_ellipse_by_foci(list(), a, b, c));
        default: {
            FigureObject *circle = add(create_circle_by_center_and_point(list(), a, b));
            return circle ? add(create_circle_sector_by_two_points(list(), circle, b, c)) : nullptr;
        }
        }
    }
    // The middles of the pieces of line drawn with the marked pen (pixels).
    std::vector<std::pair<double, double>> drawnMiddles(int pen) {
        host.calls.clear();
        host_arrays().clear();
        draw(0x1000 | 0x2000 | 0x40);
        std::vector<std::pair<double, double>> middles;
        std::vector<int> polylinePens;
        for (const HostCall &call : host.calls) {
            if (call.slot == 5) polylinePens.push_back(call.style.pen_size);
            if ((call.slot == 3 || call.slot == 4) && call.style.pen_size == pen)
                middles.push_back({(call.numbers[0] + call.numbers[2]) / 2, (call.numbers[1] + call.numbers[3]) / 2});
        }
        size_t polyline = 0;
        for (const HostArrays &arrays : host_arrays()) {
            if (arrays.slot != 5) continue;
            if (polyline >= polylinePens.size() || polylinePens[polyline++] != pen) continue;
            const std::vector<double> &v = arrays.points;
            for (size_t i = 0; i + 3 < v.size(); i += 2) middles.push_back({(v[i] + v[i + 2]) / 2, (v[i + 1] + v[i + 3]) / 2});
        }
        return middles;
    }
    // Whether a press at the pixel (the view hands whole pixels on) picks the object.
    bool pickedAt(double x, double y, FigureObject *object) {
        Point2D at = {0, 0};
        pixel_to_figure_coord(figure(), &at.x, 'x', int(x));
        pixel_to_figure_coord(figure(), &at.y, 'y', int(y));
        PickRequest request = {};
        request.point = &at;
        request.mode = 1;
        int count = 0;
        FigureObject **array = nullptr;
        EXPECT_EQ(1, pick_figure_objects(figure(), &request, &count, &array));
        bool found = false;
        for (int i = 0; i < count; ++i) found |= array[i] == object;
        release_block(array);
        return found;
    }
};

}  // namespace

TEST_F(DrawPickAgreementTest, EveryDrawnPieceOfLineIsPickedWhereItIsDrawn) {
    const int kPen = 7;   // no other object draws with it
    int checked = 0;
    for (unsigned seed = 36700000; seed < 36700500; ++seed) {
        TearDown();
        SetUp();
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> coordinate(-6, 6), zoom(0.3, 3);
        figure()->view_3d = 0;
        ASSERT_EQ(1, set_figure_scale(figure(), zoom(rng)));
        ASSERT_EQ(1, set_figure_origin(figure(), 300 + int(rng() % 200), 200 + int(rng() % 200)));
        const int sort = int(rng() % 11);
        FigureObject *a = point(coordinate(rng), coordinate(rng));
        FigureObject *b = point(coordinate(rng), coordinate(rng));
        FigureObject *c = point(coordinate(rng), coordinate(rng));
        FigureObject *object = curve(sort, a, b, c);
        if (!object) continue;   // three points in a line make no arc
        StoredStyle style;
        ASSERT_EQ(1, read_stored_style(object, &style));
        style.pen_size = kPen;
        ASSERT_EQ(1, store_object_style(&style, object));
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                const Point2D to = {coordinate(rng), coordinate(rng)};
                ASSERT_EQ(1, change_point_position(b, &to));
            }
            for (const auto &middle : drawnMiddles(kPen)) {
                if (middle.first < 0 || middle.first > 800 || middle.second < 0 || middle.second > 600) continue;
                ++checked;
                ASSERT_TRUE(pickedAt(middle.first, middle.second, object))
                    << "seed " << seed << " sort " << sort << " round " << round << " at " << middle.first << ", "
                    << middle.second;
            }
        }
    }
    EXPECT_GT(checked, 10000);
}
