// 3D-model objects: the frame of each kind of carrier, the stored sizes and
// key, the drawing data, the pick box and its rebuilding, and the copy.
#include "core/geometry/model3_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/graph/kind_rows.h"
#include "core/model/object_accessors.h"
#include "core/document/model3d.h"
#include "core/document/model_placement.h"

#include "support/net_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>

namespace {

// Fixture helpers that build and size models on the fixture's list. Every change they make is
// checked to succeed, so a refused setter fails the test at the point of the call.
class Model3Test : public NetFixture {
protected:
    // Width and height go through change_model3_size, and the vertical size goes through
    // change_model3_scale. The same model is returned so that calls can nest inside a case table.
    FigureObject *sized(FigureObject *model, double width, double height, double vertical) {
        EXPECT_EQ(1, change_model3_size(model, width, height));
        EXPECT_EQ(1, change_model3_scale(model, vertical));
        return model;
    }
    // The given position becomes the centre of the frame. For example, width 4 and height 2 placed
    // at (1,1) give corners (-1,0) to (3,2), as the first case below expects.
    FigureObject *free_model(double x, double y, double width, double height, double vertical) {
        FigureObject *model = create_free_model3(list);
        Point2D at = {x, y};
        EXPECT_EQ(1, change_model3_position(model, &at));
        return sized(model, width, height, vertical);
    }
};

// The expected values trace each carrier. On the point (2,2), a 2 by 1 model is centred there. On
// the segment of length 6, width 3 stretches by 6/3 = 2, so height 1 becomes ±1 about the segment
// and the vertical size 2 becomes scale 4. A triangle gives the parallelogram
// (0,0),(2,0),(2,1),(0,1), whose third corner is v1+v2-v0, and its stored sizes 9 by 9 play no
// part.
TEST_F(Model3Test, FramesFollowTheirCarrier) {
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 6, 0);
    FigureObject *c = create_free_point(list, 2, 2);
    FigureObject *segment = create_segment(list, a, b);
    // This segment runs from c to a second point also at (2,2), so it has zero length.
    FigureObject *same = create_segment(list, c, create_free_point(list, 2, 2));
    // For the undefined cases the expected corners and scale are all zero, so the query must clear
    // its outputs rather than leave them.
    struct Case {
        const char *name;
        FigureObject *model;
        int defined;
        Point2D corners[4];
        double scale;
    } cases[] = {
        {"free, centred", free_model(1, 1, 4, 2, 3), 1, {{-1, 0}, {3, 0}, {3, 2}, {-1, 2}}, 3},
        {"on a point", sized(create_attached_model3(list, c), 2, 1, 5), 1, {{1, 1.5}, {3, 1.5}, {3, 2.5}, {1, 2.5}}, 5},
        {"across a segment, scaled with it", sized(create_attached_model3(list, segment), 3, 1, 2), 1,
         {{0, -1}, {6, -1}, {6, 1}, {0, 1}}, 4},
        {"segment of zero length", sized(create_attached_model3(list, same), 3, 1, 2), 0, {}, 0},
        {"triangle: the parallelogram at its first vertex",
         sized(create_attached_model3(list, polygon({{0, 0}, {2, 0}, {0, 1}})), 9, 9, 2), 1,
         {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 2},
        {"quadrilateral", sized(create_attached_model3(list, polygon({{0, 0}, {3, 0}, {4, 2}, {-1, 1}})), 1, 1, 0.5),
         1, {{0, 0}, {3, 0}, {4, 2}, {-1, 1}}, 0.5},
        {"pentagon (as a file may give it)",
         sized(make_test_object(list, KIND_MODEL3_ATTACHED, {polygon({{0, 0}, {2, 0}, {3, 1}, {1, 3}, {-1, 1}})}), 1, 1, 1),
         0, {}, 0},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(t.model);
        Point2D corners[4];
        // Scale starts at -1 so that an undefined case shows it is written as 0, not left
        // unchanged.
        double scale = -1;
        EXPECT_EQ(t.defined, query_model3_corners(t.model, corners, &scale));
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(t.corners[i].x, corners[i].x, 1e-12) << i;
            EXPECT_NEAR(t.corners[i].y, corners[i].y, 1e-12) << i;
        }
        EXPECT_DOUBLE_EQ(t.scale, scale);
    }
    // Width 0 across a segment has no scale: undefined.
    FigureObject *flat = cases[2].model;
    ASSERT_EQ(1, change_model3_size(flat, 0, 1));
    EXPECT_EQ(0, is_object_defined(flat));
    double vertical = 0;
    // While the model is undefined, the scale query still answers 2, the stored vertical size, and
    // not the derived 4.
    ASSERT_EQ(1, query_model3_scale(flat, &vertical));
    EXPECT_EQ(2, vertical) << "the stored scale is the vertical size";
    // The segment turns: the frame follows.
    ASSERT_EQ(1, change_model3_size(flat, 3, 1));
    // After this move the segment runs from (0,0) to (0,6). With a stretch of 2, corner 0 lands
    // one unit to the right at (1,0) and corner 1 at (1,6), the same side that held y = -1 when
    // the segment lay along the x axis.
    Point2D up = {0, 6};
    ASSERT_EQ(1, change_point_position(b, &up));
    Point2D corners[4];
    double scale = 0;
    ASSERT_EQ(1, query_model3_corners(flat, corners, &scale));
    EXPECT_NEAR(1, corners[0].x, 1e-12);
    EXPECT_NEAR(1, corners[1].x, 1e-12);
    EXPECT_NEAR(6, corners[1].y, 1e-12);
}

TEST_F(Model3Test, SizesMustBeFiniteAndNotNegative) {
    FigureObject *model = free_model(0, 0, 4, 2, 3);
    // The values include a tiny negative, NaN and both infinities. Zero is not among them, since
    // sizes of 0 are accepted below.
    const double bad[] = {-1, -1e-300, NAN, INFINITY, -INFINITY};
    for (double value : bad) {
        SCOPED_TRACE(value);
        EXPECT_EQ(0, change_model3_size(model, value, 1));
        EXPECT_EQ(0, change_model3_size(model, 1, value));
        EXPECT_EQ(0, change_model3_scale(model, value));
        Point2D at = {value, 0};
        // Position takes negative finite coordinates and refuses only non-finite ones, unlike the
        // sizes.
        EXPECT_EQ(isfinite(value) ? 1 : 0, change_model3_position(model, &at));
    }
    // Every refused call above left the stored 4, 2 and 3 untouched.
    double width = 0, height = 0, vertical = 0;
    ASSERT_EQ(1, query_model3_size(model, &width, &height));
    ASSERT_EQ(1, query_model3_scale(model, &vertical));
    EXPECT_EQ(4, width);
    EXPECT_EQ(2, height);
    EXPECT_EQ(3, vertical);
    EXPECT_EQ(1, change_model3_size(model, 0, 0));
    // Other kinds are refused with cleared outputs.
    FigureObject *point = create_free_point(list, 1, 1);
    // Other kinds are refused. Both outputs are preset to 9, so the zero sums show each output was
    // cleared.
    EXPECT_EQ(0, change_model3_size(point, 1, 1));
    EXPECT_EQ(0, query_model3_size(point, &width, &height));
    EXPECT_EQ(0, width + height);
    Point2D corners[4] = {{9, 9}};
    double scale = 9;
    EXPECT_EQ(0, query_model3_corners(point, corners, &scale));
    EXPECT_EQ(0, corners[0].x + scale);
}

TEST_F(Model3Test, MediaKeyIsCopiedInAndOut) {
    FigureObject *model = free_model(0, 0, 1, 1, 1);
    // The stored key is a copy of the argument. The query returns another copy, with a different
    // pointer, which the caller frees with release_core_text.
    ASSERT_EQ(1, change_model3_file(model, "a3f9"));
    char *key = nullptr;
    ASSERT_EQ(1, query_model3_file(model, &key));
    EXPECT_STREQ("a3f9", key);
    EXPECT_NE(get_model3_data(model)->media_key, key);
    release_core_text(key);
    Point2D corners[4];
    double scale = 0;
    // read_model3_frame returns the corners, the scale and a fresh key copy in one call. That copy
    // is released too.
    ASSERT_EQ(1, read_model3_frame(model, corners, &scale, &key));
    EXPECT_STREQ("a3f9", key);
    EXPECT_EQ(1, scale);
    release_core_text(key);

    Model3Data copy;
    zero_block(sizeof copy, &copy);
    PickPart part;
    Point3D start = {0, 0, 5}, end = {0, 0, -5}, hit;
    double t = 0;
    // The pick builds the model's pick box first, so the copy below can show that the box is not
    // carried over.
    ASSERT_EQ(1, ray_pick_model3(model, &part, &hit, &start, &end, &t));
    ASSERT_TRUE(get_model3_data(model)->pick_box.solid);
    // The copy gets its own key buffer and the sizes, but a null box. clear_model3_data then
    // releases what the copy holds without touching the source.
    ASSERT_EQ(1, copy_model3_data(&copy, get_model3_data(model)));
    EXPECT_STREQ("a3f9", copy.media_key);
    EXPECT_NE(get_model3_data(model)->media_key, copy.media_key);
    EXPECT_EQ(nullptr, copy.pick_box.solid) << "the copy builds its own box";
    EXPECT_EQ(1, copy.width);
    clear_model3_data(&copy);
    // An empty key is stored as a null key rather than an empty string.
    ASSERT_EQ(1, change_model3_file(model, ""));
    EXPECT_EQ(nullptr, get_model3_data(model)->media_key);
}

// The model is 2 by 2 at the origin with vertical size 3, so the box spans x and y from -1 to 1
// and z from 0 to 3.
TEST_F(Model3Test, PickBoxStandsOnTheFrameAndFollowsIt) {
    FigureObject *model = free_model(0, 0, 2, 2, 3);
    struct Ray {
        Point3D start, end;
    };
    // Every part field starts at 9 and must come back as zero whether or not the ray hits.
    auto pick = [&](const Ray &ray, double *t) {
        PickPart part = {9, 9, 9};
        Point3D hit;
        int result = ray_pick_model3(model, &part, &hit, &ray.start, &ray.end, t);
        EXPECT_EQ(0, part.code + part.index + part.extra);
        return result;
    };
    Ray down = {{0, 0, 10}, {0, 0, -10}};
    Ray above = {{-5, 0, 3.5}, {5, 0, 3.5}};
    Ray side = {{-5, 0.5, 1}, {5, 0.5, 1}};
    double t = 0;
    ASSERT_EQ(1, is_object_defined(model));
    EXPECT_EQ(1, pick(down, &t));
    // The ray falls from z 10 to z -10, a length of 20, and meets the lid at z 3, so t = (10-3)/20
    // = 0.35.
    EXPECT_NEAR(0.35, t, 1e-12) << "the lid at the vertical size";
    EXPECT_EQ(0, pick(above, &t));
    // A miss also resets t to 0.
    EXPECT_EQ(0, t);
    EXPECT_EQ(1, pick(side, &t));
    // The ray runs from x -5 to x 5 and enters at the side x = -1, so t = 4/10 = 0.4.
    EXPECT_NEAR(0.4, t, 1e-12);
    Point2D away = {20, 0};
    ASSERT_EQ(1, change_model3_position(model, &away));
    ASSERT_EQ(1, is_object_defined(model));
    // Moving the frame drops the old box. The next pick rebuilds it at x 20, so the old ray misses
    // and the moved one hits.
    EXPECT_EQ(nullptr, get_model3_data(model)->pick_box.solid) << "dropped with the old frame";
    EXPECT_EQ(0, pick(down, &t));
    Ray moved = {{20, 0, 10}, {20, 0, -10}};
    EXPECT_EQ(1, pick(moved, &t));
    // A model without width has no box to pick.
    ASSERT_EQ(1, change_model3_size(model, 0, 2));
    ASSERT_EQ(1, is_object_defined(model));
    EXPECT_EQ(0, pick(moved, &t));
}

// On a quadrilateral that is no parallelogram the model is drawn over the
// parallelogram on corners 0, 2 and 3: the pick box stands where it is drawn,
// so that a click on any part of the model meets it.
TEST_F(Model3Test, PickBoxStandsWhereTheModelIsDrawn) {
    const std::vector<Point2D> quad = {{0, 0}, {3, 0}, {4, 2}, {-1, 1}};
    FigureObject *model = sized(create_attached_model3(list, polygon(quad)), 1, 1, 2);
    ASSERT_EQ(1, is_object_defined(model));
    Model3D unit_box = {};
    unit_box.xmax = unit_box.ymax = unit_box.zmax = 1;
    Point3D origin, u, v, w;
    // The placement maps the unit box onto the drawn model, and origin, u, v and w form its affine
    // frame. The test uses that frame to confirm where each case point lies.
    ASSERT_EQ(1, compute_model_placement(get_model3_data(model)->corners, &origin, 2, &u, &v, &w, &unit_box));
    struct Case {
        const char *name;
        Point2D at;
        int met;
    } cases[] = {
        {"inside the quadrilateral and the drawing", {1, 0.5}, 1},
        {"drawn beyond the quadrilateral's side", {4.2, 1.2}, 1},
        {"inside the quadrilateral, nothing drawn", {2.5, 0.2}, 0},
        {"outside both", {-1, -1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The point at height 1 is taken relative to the origin. solve_in_basis turns it into
        // coefficients on u, v and w, and x and y within [0,1] mean the point is under the
        // drawing.
        Point3D foot = {c.at.x - origin.x, c.at.y - origin.y, 1 - origin.z};
        ASSERT_EQ(1, solve_in_basis(&foot, &u, &v, &w));
        const int drawn = foot.x >= 0 && foot.x <= 1 && foot.y >= 0 && foot.y <= 1;
        ASSERT_EQ(c.met, drawn) << "the case lies as its name says";
        const Point3D start = {c.at.x, c.at.y, 10}, end = {c.at.x, c.at.y, -10};
        PickPart part;
        Point3D hit;
        double t = -1;
        EXPECT_EQ(c.met, ray_pick_model3(model, &part, &hit, &start, &end, &t));
        // The vertical size is 2, so the lid at z 2 is met at t = (10-2)/20 = 0.4.
        EXPECT_NEAR(c.met ? 0.4 : 0, t, 1e-12) << "the lid at the vertical size";
    }
}

// The frame is the rectangle (-2,-1) to (2,1), and the clipped sides come back as pairs of end
// points.
TEST_F(Model3Test, DrawingGivesTheVisibleSidesAsPairs) {
    FigureObject *model = free_model(0, 0, 4, 2, 1);
    ASSERT_EQ(1, is_object_defined(model));
    struct Case {
        const char *name;
        Box2D box;
        int visible;
        int count;
    } cases[] = {
        {"whole frame", {-5, -5, 5, 5}, 1, 8},
        {"left half", {-5, -5, 0, 5}, 1, 6},
        {"inside, touching nothing", {-1, -0.5, 1, 0.5}, 0, 0},
        {"far away", {10, 10, 11, 11}, 0, 0},
        {"touching a corner only", {2, 1, 3, 3}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrawShape shape;
        clear_draw_shape(&shape);
        EXPECT_EQ(c.visible, clip_model3_to_rect(model, &c.box, &shape));
        EXPECT_EQ(c.count, shape.count);
        // No pair may be a single point.
        for (int i = 0; i < shape.count; i += 2)
            EXPECT_TRUE(shape.points[i].x != shape.points[i + 1].x || shape.points[i].y != shape.points[i + 1].y);
    }
    Box2D corner = {2, 1, 3, 3};
    // With no shape to fill, meeting the corner alone counts as visible.
    EXPECT_EQ(1, clip_model3_to_rect(model, &corner, nullptr)) << "without a shape a touch counts";
    ASSERT_EQ(1, change_model3_size(model, 0, 2));
    ASSERT_EQ(1, is_object_defined(model));
    Box2D all = {-5, -5, 5, 5};
    DrawShape shape;
    clear_draw_shape(&shape);
    // Width 0 leaves a side of zero length, and nothing is visible even without a shape.
    EXPECT_EQ(0, clip_model3_to_rect(model, &all, &shape)) << "a side of zero length";
    EXPECT_EQ(0, shape.count);
    EXPECT_EQ(0, clip_model3_to_rect(model, &all, nullptr));
}

}  // namespace

namespace {

// These calls go through the generic kind functions and must reach the model routines.
TEST_F(Model3Test, KindTableRowsReachTheModel) {
    FigureObject *model = free_model(0, 0, 2, 2, 3);
    ASSERT_EQ(1, change_model3_file(model, "key"));
    Point3D start = {0, 0, 10}, end = {0, 0, -10}, hit;
    PickPart part = {9, 9, 9};
    double t = 0;
    ASSERT_EQ(1, ray_pick_object(&part, &start, &end, model, &t, &hit));
    EXPECT_EQ(0, part.code + part.index + part.extra) << "models answer part code 0";
    // The lid sits at the vertical size 3.
    EXPECT_NEAR(3, hit.z, 1e-12);
    Box2D crossing = {0.5, -5, 5, 5}, inside = {-0.5, -0.5, 0.5, 0.5};
    // The crossing box cuts the edge x = 1. The box strictly inside the frame meets no edge, so it
    // answers 0 because only the outline counts.
    EXPECT_EQ(1, object_meets_rect(model, &crossing));
    EXPECT_EQ(0, object_meets_rect(model, &inside));

    FigureObject *copy = create_free_model3(list);
    // The payload copy carries the frame, with corner 0 at x = -1 for a 2 by 2 model, the scale 3,
    // and a separate key buffer with the same text.
    ASSERT_EQ(1, copy_object_payload(copy, model));
    Point2D corners[4];
    double scale = 0;
    ASSERT_EQ(1, query_model3_corners(copy, corners, &scale));
    EXPECT_EQ(-1, corners[0].x);
    EXPECT_EQ(3, scale);
    EXPECT_NE(get_model3_data(model)->media_key, get_model3_data(copy)->media_key);
    EXPECT_STREQ("key", get_model3_data(copy)->media_key);
    // The copy is deleted through the list so that its own key is released.
    ASSERT_EQ(1, delete_object(list, nullptr, nullptr, &copy));
}

}  // namespace
