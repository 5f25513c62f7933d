// Image objects: the corners of each kind and carrier, the built images
// against the plane transformations, the stored values, the frame, the box
// questions through the kind table and the pick with the host's image test.
#include "core/objects/media_objects.h"

#include "core/document/core_document.h"
#include "core/geometry/point_transforms.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/selection_sets.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/base/shape_records.h"
#include "core/objects/containers.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_objects.h"

#include "support/figure_list_fixture.h"
#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <vector>

namespace {

// The image key used throughout; the tests only compare it as text and check that every key handed
// back or copied is a separate string equal to it.
const char *const kKey = "0123456789abcdef0123456789abcdef";

// Fixture on FigureListTest, which supplies list and the point and number helpers; each helper
// returns the image so calls can nest inside the case tables below.
class MediaObjectsTest : public FigureListTest {
protected:
    // Uses EXPECT rather than ASSERT so it can sit inside aggregate initialisers; the image is
    // returned even if the size was refused, and the later corner check then reports the failure.
    FigureObject *sized(FigureObject *image, double width, double height) {
        EXPECT_EQ(1, change_media_size(image, width, height));
        return image;
    }
    // A free image is placed by its centre: free_image(1, 1, 4, 2) spans x from -1 to 3 and y from
    // 0 to 2, as the first corner case checks.
    FigureObject *free_image(double x, double y, double width, double height) {
        FigureObject *image = create_free_media(list);
        Point2D at = {x, y};
        EXPECT_EQ(1, store_free_media_position(image, &at));
        return sized(image, width, height);
    }
    // A fresh point object is made for each corner, in the given order, so the order of corners is
    // the order of the polygon's vertices.
    FigureObject *polygon(const std::vector<Point2D> &corners) {
        std::vector<FigureObject *> points;
        for (const Point2D &c : corners) points.push_back(point(c.x, c.y));
        return create_polygon(list, points.data(), (int)points.size());
    }
    // The corners of a defined image; 0 and zeros otherwise.
    static int corners_of(FigureObject *image, Point2D corners[4]) {
        // The key copy is released at once because only the corners are wanted; a defined image
        // without a file leaves key at nullptr.
        char *key = nullptr;
        int result = read_media_frame(image, corners, &key);
        release_core_text(key);
        return result;
    }
    // The 1e-12 tolerance absorbs rounding in transformed corners; the message names the corner
    // that differs.
    static void expect_corners(const Point2D expected[4], const Point2D actual[4]) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(expected[i].x, actual[i].x, 1e-12) << "corner " << i;
            EXPECT_NEAR(expected[i].y, actual[i].y, 1e-12) << "corner " << i;
        }
    }
};

TEST_F(MediaObjectsTest, CornersOfEachKindAndCarrier) {
    // a, b and c are shared by several cases, so a segment and a line are built on the same
    // points.
    FigureObject *a = point(0, 0), *b = point(2, 0), *c = point(2, 2);
    FigureObject *container = create_container(list);
    ASSERT_NE(nullptr, container);
    Point2D box[4];
    // The box is read before the image is made so the container case can state its corners by
    // reordering them.
    ASSERT_EQ(1, read_container_box(container, box));
    // The ends differ by only 1e-9, below the least length the segment case accepts, so this image
    // is undefined although its ends are distinct.
    FigureObject *short_segment = create_segment(list, point(5, 5), point(5 + 1e-9, 5));
    // Worked cases: on c = (2, 2) a 2 by 1 image is centred there, from (1, 1.5) to (3, 2.5);
    // along (0,0)-(2,0) a 4 by 2 size keeps its 2:1 ratio, so width 2 gives height 1 about the
    // segment; the triangle's size 9 by 9 is ignored and the fourth corner (2, 1) completes the
    // parallelogram at (0, 0). Undefined cases expect zeroed corners, hence their empty
    // initialisers.
    struct Case {
        const char *name;
        FigureObject *image;
        int defined;
        Point2D corners[4];
    } cases[] = {
        {"free, centred on its position", free_image(1, 1, 4, 2), 1, {{-1, 0}, {3, 0}, {3, 2}, {-1, 2}}},
        {"on a point", sized(create_attached_media(list, c), 2, 1), 1, {{1, 1.5}, {3, 1.5}, {3, 2.5}, {1, 2.5}}},
        {"along a segment, its proportions kept", sized(create_attached_media(list, create_segment(list, a, b)), 4, 2),
         1, {{0, -0.5}, {2, -0.5}, {2, 0.5}, {0, 0.5}}},
        {"triangle: the parallelogram at its first vertex",
         sized(create_attached_media(list, polygon({{0, 0}, {2, 0}, {0, 1}})), 9, 9), 1,
         {{0, 0}, {2, 0}, {2, 1}, {0, 1}}},
        {"quadrilateral: its vertices", sized(create_attached_media(list, polygon({{0, 0}, {3, 0}, {4, 2}, {-1, 1}})), 1, 1),
         1, {{0, 0}, {3, 0}, {4, 2}, {-1, 1}}},
        {"container: its box, from its lower-left corner", sized(create_attached_media(list, container), 1, 1), 1,
         {box[1], box[2], box[3], box[0]}},
        {"pentagon (as a file may give it)",
         sized(make_test_object(list, KIND_MEDIA_ATTACHED, {polygon({{0, 0}, {2, 0}, {3, 1}, {1, 3}, {-1, 1}})},
                                sizeof(MediaData)),
               1, 1),
         0, {}},
        {"a line that is not a segment",
         sized(make_test_object(list, KIND_MEDIA_ATTACHED, {create_line_by_two_points(list, a, c)}, sizeof(MediaData)),
               1, 1),
         0, {}},
        {"segment whose ends coincide",
         sized(create_attached_media(list, create_segment(list, point(3, 3), point(3, 3))), 4, 2), 0, {}},
        {"segment shorter than the least length", sized(create_attached_media(list, short_segment), 4, 2), 0, {}},
        {"free without a size", create_free_media(list), 0, {}},
        {"on a point without a size", create_attached_media(list, point(7, 7)), 0, {}},
        {"segment, no width", create_attached_media(list, create_segment(list, b, c)), 0, {}},
    };
    // Each image is checked both for its defined flag and for its four corners, in order, so a
    // wrong starting corner or direction also fails.
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        ASSERT_NE(nullptr, t.image);
        Point2D corners[4];
        EXPECT_EQ(t.defined, corners_of(t.image, corners));
        expect_corners(t.corners, corners);
    }
    // A size read from a file that is not finite makes the image undefined.
    FigureObject *image = cases[0].image;
    // NaN is written straight into the data because change_media_size refuses it;
    // invalidate_dependants then makes the defined state be worked out again from the changed
    // width.
    get_media_object_data(image)->width = NAN;
    invalidate_dependants(image);
    EXPECT_EQ(0, is_object_defined(image));
}

// A picture in a container stands upright like a free one: corner 0 at the
// lower left, then counter-clockwise (the box itself starts at its top left).
TEST_F(MediaObjectsTest, PictureInAContainerIsUpright) {
    FigureObject *container = create_container(list);
    ASSERT_NE(nullptr, container);
    ContainerData *data = get_container_data(container);
    ASSERT_NE(nullptr, data);
    // The position is the box's top left: x from 1 to 7 and y from -2 down to -5, so the upright
    // image starts at (1, -5). The 4 by 2 size does not shrink it; it fills the box.
    data->position = Point2D{1, -2};
    data->width = 6;
    data->height = 3;
    invalidate_dependants(container);
    FigureObject *image = sized(create_attached_media(list, container), 4, 2);
    ASSERT_NE(nullptr, image);
    Point2D corners[4];
    ASSERT_EQ(1, corners_of(image, corners));
    const Point2D upright[4] = {{1, -5}, {7, -5}, {7, -2}, {1, -2}};
    expect_corners(upright, corners);
}

// Each bad value is refused for either dimension, while a position only has to be finite, so x = 0
// or -1 is stored but NaN and infinities are not.
TEST_F(MediaObjectsTest, SettersRefuseSizesNotFiniteAndAboveZero) {
    FigureObject *image = free_image(0, 0, 4, 2);
    const double bad[] = {0, -1, NAN, INFINITY, -INFINITY};
    for (double value : bad) {
        SCOPED_TRACE(value);
        EXPECT_EQ(0, change_media_size(image, value, 1));
        EXPECT_EQ(0, change_media_size(image, 1, value));
        Point2D at = {value, 0};
        EXPECT_EQ(isfinite(value) ? 1 : 0, store_free_media_position(image, &at));
    }
    double width = 0, height = 0;
    // After every refused call the size is still 4 by 2, so a refusal leaves the stored values
    // alone.
    ASSERT_EQ(1, read_media_size(image, &width, &height));
    EXPECT_EQ(4, width);
    EXPECT_EQ(2, height);
    // A point is not an image: the setters and readers return 0, and the readers write zeros, so
    // width + height is 0 and centre.x goes from 9 to 0.
    FigureObject *p = point(1, 1);
    EXPECT_EQ(0, change_media_size(p, 1, 1));
    EXPECT_EQ(0, change_media_file(p, kKey));
    EXPECT_EQ(0, read_media_size(p, &width, &height));
    EXPECT_EQ(0, width + height);
    Point2D centre = {9, 9};
    EXPECT_EQ(0, read_free_media_position(p, &centre));
    EXPECT_EQ(0, centre.x);
}

// The frame gives a copy of the key; an image without one has none, an
// undefined image no frame at all.
TEST_F(MediaObjectsTest, FrameAndKeyAreCopies) {
    FigureObject *image = free_image(0, 0, 2, 2);
    Point2D corners[4];
    char *key = nullptr;
    ASSERT_EQ(1, read_media_frame(image, corners, &key));
    EXPECT_EQ(nullptr, key);
    ASSERT_EQ(1, change_media_file(image, kKey));
    ASSERT_EQ(1, read_media_frame(image, corners, &key));
    EXPECT_STREQ(kKey, key);
    // Compares pointers: the frame's key is a different allocation from the stored name, so
    // releasing it leaves the image's own key in place.
    EXPECT_NE(get_media_object_data(image)->file_name, key);
    release_core_text(key);
    EXPECT_EQ(-1, corners[0].x);
    // An empty key clears the stored name to nullptr instead of storing an empty string.
    ASSERT_EQ(1, change_media_file(image, ""));
    EXPECT_EQ(nullptr, get_media_object_data(image)->file_name);

    FigureObject *unsized = create_free_media(list);
    // Corners and key are preset to non-zero values so the check shows that a failed read zeroes
    // the corners and sets key to nullptr.
    corners[0] = Point2D{5, 5};
    key = reinterpret_cast<char *>(1);
    EXPECT_EQ(0, read_media_frame(unsized, corners, &key));
    EXPECT_EQ(nullptr, key);
    EXPECT_EQ(0, corners[0].x);
}

// The copy first gets a different key so the check shows copy_object_payload replaces it with an
// equal but separate string, and also carries the position over.
TEST_F(MediaObjectsTest, CopiesOwnTheirKey) {
    FigureObject *image = free_image(3, 4, 2, 1);
    ASSERT_EQ(1, change_media_file(image, kKey));
    FigureObject *copy = create_free_media(list);
    ASSERT_EQ(1, change_media_file(copy, "ffffffffffffffffffffffffffffffff"));
    ASSERT_EQ(1, copy_object_payload(copy, image));
    EXPECT_STREQ(kKey, get_media_object_data(copy)->file_name);
    EXPECT_NE(get_media_object_data(image)->file_name, get_media_object_data(copy)->file_name);
    Point2D centre;
    ASSERT_EQ(1, read_free_media_position(copy, &centre));
    EXPECT_EQ(3, centre.x);
    EXPECT_EQ(4, centre.y);
    // Copying a free image's payload into an attached image returns 0, since the kinds differ.
    EXPECT_EQ(0, copy_object_payload(create_attached_media(list, point(0, 0)), image)) << "another kind";
}

// Every build code transforms the source's corners as the plane
// transformations do; the image follows its source and operands.
TEST_F(MediaObjectsTest, BuiltImagesTransformTheCornersOfTheirSource) {
    // Centred at (1, 1) with size 2 by 2, so its corners are s below; the key set next is expected
    // on every built image.
    FigureObject *source = free_image(1, 1, 2, 2);  // (0, 0) (2, 0) (2, 2) (0, 2)
    ASSERT_EQ(1, change_media_file(source, kKey));
    FigureObject *o = point(3, 0), *p = point(0, -1), *q = point(1, -1), *start = point(1, 1), *end = point(4, 3);
    FigureObject *axis = create_line_by_two_points(list, p, q);
    FigureObject *vector = create_vector_by_two_points(list, start, end);
    // The angle carries the degree unit and is turned into radians by pi/180 in the expected
    // rotation; -2 is a plain ratio, so the dilation also flips the image through c.
    FigureObject *angle = number(90, UNIT_CLASS_DEGREE), *ratio = number(-2);
    const Point2D s[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const Point2D c = {3, 0}, a1 = {0, -1}, a2 = {1, -1}, from = {1, 1}, to = {4, 3};
    // expected applies the matching transform helper in place to a copy of s; the vector from (1,
    // 1) to (4, 3) moves every corner by (3, 2), the same as the two-point move.
    struct Case {
        const char *name;
        int code;
        std::vector<FigureObject *> operands;
        std::function<void(Point2D *)> expected;
    } cases[] = {
        {"central symmetry", BUILD_MEDIA_BUILT_CENTRAL_SYMETRY, {o}, [&](Point2D *v) { reflect_points_in_point(&c, 4, v); }},
        {"axial symmetry", BUILD_MEDIA_BUILT_AXIAL_SYMETRY, {axis}, [&](Point2D *v) { reflect_points_in_line(v, &a1, &a2, 4); }},
        {"by a vector", BUILD_MEDIA_BUILT_TRANSLATE_BY_VECTOR, {vector}, [&](Point2D *v) { translate_points(&to, &from, 4, v); }},
        {"by two points", BUILD_MEDIA_BUILT_TRANSLATE_BY_TWO_POINTS, {start, end},
         [&](Point2D *v) { translate_points(&to, &from, 4, v); }},
        {"rotation in degrees", BUILD_MEDIA_BUILT_ROTATE, {o, angle},
         [&](Point2D *v) { rotate_points(4, v, &c, 90 * 0.017453292519943295); }},
        {"dilation", BUILD_MEDIA_BUILT_DILATE, {o, ratio}, [&](Point2D *v) { dilate_points(-2, 4, &c, v); }},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        // The source always comes first among the parents, followed by the operands the code
        // needs.
        std::vector<FigureObject *> parents = {source};
        parents.insert(parents.end(), t.operands.begin(), t.operands.end());
        FigureObject *image = create_built_media(list, t.code, parents.data(), (int)parents.size());
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(KIND_MEDIA_BUILT, image->kind);
        Point2D expected[4] = {s[0], s[1], s[2], s[3]};
        t.expected(expected);
        Point2D corners[4];
        ASSERT_EQ(1, corners_of(image, corners));
        expect_corners(expected, corners);
        // A built image takes its key and width from its source.
        EXPECT_STREQ(kKey, get_media_object_data(image)->file_name);
        EXPECT_EQ(2, get_media_object_data(image)->width);
        // Asking again with the same code and parents returns the existing image, not a second
        // one.
        EXPECT_EQ(image, create_built_media(list, t.code, parents.data(), (int)parents.size())) << "found again";
    }
    // The image follows its source.
    FigureObject *moved = create_built_media(list, BUILD_MEDIA_BUILT_TRANSLATE_BY_TWO_POINTS,
                                             std::vector<FigureObject *>{source, start, end}.data(), 3);
    // Moving the centre to (11, 1) puts source corner 0 at (10, 0); the (3, 2) move gives (13, 2).
    Point2D there = {11, 1};
    ASSERT_EQ(1, store_free_media_position(source, &there));
    invalidate_dependants(source);
    Point2D corners[4];
    ASSERT_EQ(1, corners_of(moved, corners));
    EXPECT_NEAR(13, corners[0].x, 1e-12);
    EXPECT_NEAR(2, corners[0].y, 1e-12);
    // The move from B to A is another image than the move from A to B.
    FigureObject *back = create_built_media(list, BUILD_MEDIA_BUILT_TRANSLATE_BY_TWO_POINTS,
                                            std::vector<FigureObject *>{source, end, start}.data(), 3);
    ASSERT_NE(nullptr, back);
    EXPECT_NE(moved, back);
    ASSERT_EQ(1, corners_of(back, corners));
    EXPECT_NEAR(7, corners[0].x, 1e-12);
    // A rotation by an undefined number is built, and undefined.
    FigureObject *unknown = number(0, UNIT_CLASS_DEGREE, NUMBER_INDETERMINATE);
    FigureObject *rotated = create_built_media(list, BUILD_MEDIA_BUILT_ROTATE,
                                               std::vector<FigureObject *>{source, o, unknown}.data(), 3);
    ASSERT_NE(nullptr, rotated);
    EXPECT_EQ(0, is_object_defined(rotated));
    // Wrong operands are refused.
    EXPECT_EQ(nullptr, create_built_media(list, BUILD_MEDIA_BUILT_CENTRAL_SYMETRY,
                                          std::vector<FigureObject *>{source, axis}.data(), 2));
    EXPECT_EQ(nullptr, create_built_media(list, BUILD_MEDIA_BUILT_ROTATE,
                                          std::vector<FigureObject *>{o, o, angle}.data(), 3));
}

TEST_F(MediaObjectsTest, BoxQuestionsThroughTheKindTable) {
    FigureObject *image = free_image(0, 0, 4, 2);  // (-2, -1) .. (2, 1)
    ASSERT_EQ(1, is_object_defined(image));
    // Each pick gives a rectangle, the part code and the part index; corner 2 is the upper right
    // (2, 1) and side 0 the bottom edge from corner 0 to corner 1.
    struct Pick {
        const char *name;
        Box2D rect;
        int code, index;
    } picks[] = {
        {"a corner, though the centre lies inside", {1.9, 0.5, 2.1, 1.1}, PART_MEDIA_CORNER, 2},
        {"an edge", {-0.1, -1.1, 0.1, -0.9}, PART_MEDIA_SIDE, 0},
        {"the inside", {-0.1, -0.1, 0.1, 0.1}, PART_MEDIA_INTERIOR, 0},
        {"outside", {5, 5, 6, 6}, 0, 0},
    };
    for (const Pick &t : picks) {
        SCOPED_TRACE(t.name);
        // The part is preset to 9s so a miss must reset code and index to 0.
        PickPart part = {9, 9, 9};
        // The corner case shows a corner wins over the interior when both lie under the rectangle.
        EXPECT_EQ(t.code ? 1 : 0, pick_object_part(&t.rect, &part, image));
        EXPECT_EQ(t.code, part.code);
        EXPECT_EQ(t.index, part.index);
    }
    Box2D inside = {-1, -0.5, 1, 0.5}, far_away = {10, 10, 11, 11};
    EXPECT_EQ(1, object_meets_rect(image, &inside)) << "a rectangle inside the image sees it";
    EXPECT_EQ(0, object_meets_rect(image, &far_away));
    DrawShape shape;
    // The shape is zeroed before clipping so its count starts from 0.
    zero_block(sizeof shape, &shape);
    Box2D left = {-5, -5, 0, 5};
    ASSERT_EQ(1, clip_media_to_rect(left.xmin, left.ymin, left.xmax, left.ymax, image, &shape));
    EXPECT_EQ(6, shape.count) << "two half edges and the left edge";
    double distance = -1;
    Point2D outside = {5, 0};
    // From (5, 0) the nearest edge is x = 2, giving distance 3.
    ASSERT_EQ(1, compute_object_distance(&outside, image, &distance));
    EXPECT_DOUBLE_EQ(3, distance);
    // An undefined image is found nowhere.
    FigureObject *unsized = create_free_media(list);
    PickPart part;
    EXPECT_EQ(0, pick_object_part(&inside, &part, unsized));
    EXPECT_EQ(0, object_meets_rect(unsized, &inside));
}

// A turned or mirrored image is a slanted quadrilateral: a rectangle meets it
// where the picture lies, not wherever it falls between two opposite corners
// (a selection rectangle drawn beside it took it, one drawn inside it did not).
TEST_F(MediaObjectsTest, TurnedImagesMeetTheRectanglesOverThePictureOnly) {
    FigureObject *source = free_image(0, 0, 4, 2);  // (-2, -1) .. (2, 1)
    FigureObject *o = point(0, 0);
    // Rotated 45 degrees about the origin, so its corner span no longer matches the picture's
    // area.
    FigureObject *turned = create_media_rotation(list, source, o, number(45, UNIT_CLASS_DEGREE));
    // Corners (-0.71, -2.12) (2.12, 0.71) (0.71, 2.12) (-2.12, -0.71), then
    // mirrored in the x axis.
    FigureObject *mirrored = create_media_axial_symmetry(list, turned, create_line_by_two_points(list, o, point(1, 0)));
    ASSERT_EQ(1, is_object_defined(turned));
    ASSERT_EQ(1, is_object_defined(mirrored));
    // Rectangle (0.5, -2)-(0.6, -1.9) lies between corners 0 and 2 of the turned image but below
    // its edge from (-0.71, -2.12) to (2.12, 0.71), where y = x - 1.41 is about -0.86 at x = 0.55;
    // (1.2, 0.1)-(1.3, 0.2) lies outside that span yet inside the picture. The mirrored cases flip
    // y.
    struct Case {
        const char *name;
        FigureObject *image;
        Box2D rect;
        int meets;
    } cases[] = {
        {"turned: beside the picture, between corners 0 and 2", turned, {0.5, -2.0, 0.6, -1.9}, 0},
        {"turned: inside the picture, off that span", turned, {1.2, 0.1, 1.3, 0.2}, 1},
        {"turned: over a corner", turned, {2.0, 0.5, 2.3, 0.9}, 1},
        {"turned: around the whole picture", turned, {-3, -3, 3, 3}, 1},
        {"turned: far away", turned, {5, 5, 6, 6}, 0},
        {"mirrored: beside the picture, between corners 0 and 2", mirrored, {0.5, 1.9, 0.6, 2.0}, 0},
        {"mirrored: inside the picture, off that span", mirrored, {1.2, -0.2, 1.3, -0.1}, 1},
        {"upright source: inside", source, {-1, -0.5, 1, 0.5}, 1},
        {"upright source: beside", source, {2.1, -0.5, 2.2, 0.5}, 0},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.meets, object_meets_rect(t.image, &t.rect));
    }
}

// ---------------------------------------------------------------------------
// The pick of a real figure asks the host whether the pixel under the
// pointer is opaque: here the left half of every image.

int g_hit_calls = 0;

// Host hook: opaque only when a key is given and u is below 0.5, the left half; every call is
// counted so the test can see the pick asked the host.
int left_half_opaque(CoreDocument *, const char *key, double u, double v) {
    ++g_hit_calls;
    return key && u < 0.5 ? 1 : 0;
}

TEST(MediaObjectsPick, TransparentPixelsLetClicksThrough) {
    // A real document is needed because the hook belongs to the document and picking runs over its
    // figure.
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    FigureObject *image = create_free_media(figure->objects);
    ASSERT_NE(nullptr, image);
    Point2D at = {0, 0};
    ASSERT_EQ(1, store_free_media_position(image, &at));
    ASSERT_EQ(1, change_media_size(image, 4, 2));
    ASSERT_EQ(1, change_media_file(image, kKey));
    // The image is put in layer 1 and the draw order is marked stale before any pick runs.
    add_object_layer(image, 1);
    invalidate_layer_draw_order(figure);
    ASSERT_EQ(1, is_object_defined(image));
    document->image_hit_test = left_half_opaque;
    // The image spans x from -2 to 2, so x = -1 lies in its opaque left half and x = 1 in the
    // transparent right half; both the interior and the outline pass honour the hook.
    struct Case {
        const char *name;
        Point2D point;
        int mode;
        bool picked;
    } cases[] = {
        {"opaque half, interior pass", {-1, 0}, PICK_MODE_INTERIOR, true},
        {"transparent half, interior pass", {1, 0}, PICK_MODE_INTERIOR, false},
        {"opaque half, outline pass", {-1, 0}, PICK_MODE_OUTLINE, true},
        {"transparent half, outline pass", {1, 0}, PICK_MODE_OUTLINE, false},
        {"far away", {10, 10}, PICK_MODE_INTERIOR | PICK_MODE_OUTLINE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PickRequest request = {};
        request.point = &c.point;
        request.mode = c.mode;
        int count = -1;
        FigureObject **picked = nullptr;
        // The call returns 1 even when nothing is hit, with count 0; picked is released in every
        // case.
        ASSERT_EQ(1, pick_figure_objects(figure, &request, &count, &picked));
        EXPECT_EQ(c.picked ? 1 : 0, count);
        if (count > 0) {
            EXPECT_EQ(image, picked[0]);
        }
        release_block(picked);
    }
    // g_hit_calls is never reset, so the check only asks that the hook was called at least once.
    EXPECT_GT(g_hit_calls, 0);
    free_document(document);
}

}  // namespace
