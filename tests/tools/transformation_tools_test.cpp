// Transformation tools driven through the state machine: the roles of the
// picks in any order, the builder of each transformed kind, the images that
// are their own inputs, the translation's two halves and the hint keys.
#include "core/base/object_kinds.h"
#include "support/tool_run_fixtures.h"

namespace {

enum { CENTRAL_TOOL = 65, AXIAL_TOOL = 66, TRANSLATION_TOOL = 67, ROTATION_TOOL = 68, DILATION_TOOL = 69 };

class TransformationToolsTest : public ToolRunTest {
protected:
    void SetUp() override {
        ToolRunTest::SetUp();
        a = point(0, 0);
        b = point(2, 0);
        p = point(1, 1);
        q = point(1, 2);
        // The axis lies on y = 0, so the reflection of P (1,1) in it is (1,-1), the image both
        // axial cases expect.
        axis = keep(create_line_by_two_points(list, a, b));
        m = keep(create_point_on_object(list, axis));
        v = keep(create_vector_by_two_points(list, a, b));
        w = keep(create_vector_by_two_points(list, p, q));
        pq = keep(create_segment(list, p, q));
        angle = keep(create_free_number(list, 90));
        ratio = keep(create_free_number(list, 2));
    }
public:
    // These fields are set in SetUp, and the case tables reach them through pointers to members,
    // so a table can be written before any object exists.
    FigureObject *a, *b, *p, *q, *m, *axis, *v, *w, *pq, *angle, *ratio;
};

TEST_F(TransformationToolsTest, RolesHintsAndImagesByPickOrder) {
    struct Step {
        // A pointer to one of the fixture's fields, read through this at run time (this->*under).
        FigureObject *TransformationToolsTest::*under;
        const char *hint;
        // The value run() should return for this pick: 1 while more picks are wanted, 2 once the
        // pick completes an image.
        int step;
    };
    // Worked images for P (1,1): in the centre A (0,0) it goes to (-1,-1); moved by AB = (2,0) it
    // goes to (3,1); scaled by 2 from A it goes to (2,2). Unused entries of steps stay zeroed, and
    // their null hint ends the walk.
    struct Case {
        const char *name;
        int tool;
        Step steps[4];
        int image_kind;
        Point2D image;  // point images only; NAN otherwise
    } cases[] = {
        {"centre first", CENTRAL_TOOL,
         {{&TransformationToolsTest::a, "object_point_reflection_reflection_in_x", 1},
          {&TransformationToolsTest::p, "object_point_reflection_of_x", 2}},
         KIND_POINT_BUILT, {-1, -1}},
        {"object first", CENTRAL_TOOL,
         {{&TransformationToolsTest::pq, "object_point_reflection_reflection_of_x", 1},
          {&TransformationToolsTest::a, "object_point_reflection_in_x", 2}},
         KIND_LINE_BUILT, {NAN, NAN}},
        {"axis first", AXIAL_TOOL,
         {{&TransformationToolsTest::axis, "object_line_reflection_reflection_in_x", 1},
          {&TransformationToolsTest::p, "object_line_reflection_of_x", 2}},
         KIND_POINT_BUILT, {1, -1}},
        {"reflected first", AXIAL_TOOL,
         {{&TransformationToolsTest::p, "object_line_reflection_reflection_of_x", 1},
          {&TransformationToolsTest::axis, "object_line_reflection_in_x", 2}},
         KIND_POINT_BUILT, {1, -1}},
        {"vector then point", TRANSLATION_TOOL,
         {{&TransformationToolsTest::v, "object_translation_translation_by_x", 1},
          {&TransformationToolsTest::p, "object_translation_of_x", 2}},
         KIND_POINT_BUILT, {3, 1}},
        {"point then vector", TRANSLATION_TOOL,
         {{&TransformationToolsTest::p, "object_translation_translation_mapping_x", 1},
          {&TransformationToolsTest::v, "object_translation_by_x", 2}},
         KIND_POINT_BUILT, {3, 1}},
        {"two points then object", TRANSLATION_TOOL,
         {{&TransformationToolsTest::a, "object_translation_translation_mapping_x", 1},
          {&TransformationToolsTest::b, "object_translation_mapping_to_x", 1},
          {&TransformationToolsTest::p, "object_translation_of_x", 2}},
         KIND_POINT_BUILT, {3, 1}},
        {"object then two points", TRANSLATION_TOOL,
         {{&TransformationToolsTest::pq, "object_translation_translation_of_x", 1},
          {&TransformationToolsTest::a, "object_translation_mapping_x", 1},
          {&TransformationToolsTest::b, "object_translation_mapping_to_x", 2}},
         KIND_LINE_BUILT, {NAN, NAN}},
        {"angle, centre, object", ROTATION_TOOL,
         {{&TransformationToolsTest::angle, "object_rotation_rotation_by_x", 1},
          {&TransformationToolsTest::a, "object_rotation_around_x", 1},
          {&TransformationToolsTest::p, "object_rotation_of_x", 2}},
         KIND_POINT_BUILT, {NAN, NAN}},
        {"object, centre, angle", ROTATION_TOOL,
         {{&TransformationToolsTest::pq, "object_rotation_rotation_of_x", 1},
          {&TransformationToolsTest::a, "object_rotation_around_x", 1},
          {&TransformationToolsTest::angle, "object_rotation_by_x", 2}},
         KIND_LINE_BUILT, {NAN, NAN}},
        {"ratio, centre, point", DILATION_TOOL,
         {{&TransformationToolsTest::ratio, "object_dilation_dilation_by_x", 1},
          {&TransformationToolsTest::a, "object_dilation_from_x", 1},
          {&TransformationToolsTest::p, "object_dilation_of_x", 2}},
         KIND_POINT_BUILT, {2, 2}},
        {"centre, point, ratio", DILATION_TOOL,
         {{&TransformationToolsTest::a, "object_dilation_dilation_from_x", 1},
          {&TransformationToolsTest::p, "object_dilation_of_x", 1},
          {&TransformationToolsTest::ratio, "object_dilation_by_x", 2}},
         KIND_POINT_BUILT, {2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(c.tool);
        FigureObject *image = nullptr;
        for (const Step &s : c.steps) {
            // A null hint marks the first unused entry of steps[4].
            if (!s.hint) break;
            FigureObject *under = this->*s.under;
            // A point is hovered at its own position so that the pointer lies on it. Other objects
            // are hovered at (5,5), where only the under list decides what is found.
            Point2D at = is_point_object(under) ? where(under) : Point2D{5, 5};
            EXPECT_EQ(s.step, run(at.x, at.y, {under}));
            EXPECT_EQ(under, tool()->hovered);
            EXPECT_STREQ(s.hint, hint());
            // The candidate is read before commit(), so after the last step image holds the built
            // image rather than a pick.
            image = candidate(0);
            // commit() reports 1 only for the pick that completes the transformation. Earlier
            // picks are committed with 0 and stay in the tool's pick list.
            EXPECT_EQ(s.step == 2 ? 1 : 0, commit());
        }
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(c.image_kind, image->kind);
        // A zero use count shows that the committed image stays on the page as an object of its
        // own.
        EXPECT_EQ(0, image->tool_use_count);  // kept
        if (!isnan(c.image.x)) {
            EXPECT_NEAR(c.image.x, where(image).x, 1e-9);
            EXPECT_NEAR(c.image.y, where(image).y, 1e-9);
        }
        // A completed transformation empties the pick list, so the next case starts from the first
        // role.
        EXPECT_EQ(0, tool()->picked.count);
    }
}

TEST_F(TransformationToolsTest, BuilderByTransformedKind) {
    FigureObject *r = point(3, 0), *s = point(0, 3);
    FigureObject *circle = keep(create_circle_by_center_and_point(list, p, r));
    FigureObject *arc = keep(create_arc_by_three_points(list, r, point(2, 2), s));
    FigureObject *sector = keep(create_circle_sector_by_two_points(list, circle, r, s));
    FigureObject *vertices[3] = {p, q, r};
    FigureObject *triangle = keep(create_polygon(list, vertices, 3));
    struct Case {
        FigureObject *object;
        int image_kind;
    } cases[] = {
        {v, KIND_LINE_VECTOR_BUILT}, {pq, KIND_LINE_BUILT},          {sector, KIND_CIRCLESECTOR_BUILT},
        {arc, KIND_CIRCLE_ARC_BUILT}, {circle, KIND_CIRCLE_BUILT},   {triangle, KIND_POLYGON_BUILT},
    };
    // The centre A is picked once and never released. Each case below only hovers an object,
    // without committing, so the same centre serves all of them.
    use(CENTRAL_TOOL);
    pick(-5, -5, {a});
    for (const Case &k : cases) {
        SCOPED_TRACE(k.image_kind);
        ASSERT_NE(nullptr, k.object);
        // With the centre already picked, hovering an object completes the reflection at once and
        // returns 2.
        EXPECT_EQ(2, run(5, 5, {k.object}));
        ASSERT_NE(nullptr, candidate(0));
        EXPECT_EQ(k.image_kind, candidate(0)->kind);
    }
}

TEST_F(TransformationToolsTest, PickOrdersGiveOneImage) {
    // The rotation of PQ about A: each pick order finds the image the first
    // one kept.
    FigureObject *TransformationToolsTest::*orders[3][3] = {
        {&TransformationToolsTest::angle, &TransformationToolsTest::a, &TransformationToolsTest::pq},
        {&TransformationToolsTest::pq, &TransformationToolsTest::a, &TransformationToolsTest::angle},
        {&TransformationToolsTest::a, &TransformationToolsTest::pq, &TransformationToolsTest::angle},
    };
    FigureObject *first = nullptr;
    use(ROTATION_TOOL);
    // Each order picks two roles and then hovers the third. Only the first order's image is kept
    // by commit(); the later orders must find that same object.
    for (auto &order : orders) {
        pick(5, 5, {this->*order[0]});
        pick(5, 5, {this->*order[1]});
        // The count is taken before the last pick, so an equal count afterwards means no duplicate
        // image was built.
        int objects = count();
        ASSERT_EQ(2, run(5, 5, {this->*order[2]}));
        if (!first) {
            first = candidate(0);
        } else {
            EXPECT_EQ(first, candidate(0));
            EXPECT_EQ(objects, count());
        }
        EXPECT_EQ(1, commit());
    }
}

TEST_F(TransformationToolsTest, InputsAsImagesPreviewNothing) {
    // A point made on the axis is its own image.
    use(AXIAL_TOOL);
    pick(5, 5, {axis});
    int objects = count();
    Point2D at = where(m);
    // M lies on the axis and is listed before it. Its image would be M itself, so the tool stays
    // at step 1 with nothing hovered and nothing built.
    EXPECT_EQ(1, run(at.x, at.y, {m, axis}));
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(0, tool()->candidates.count);
    EXPECT_EQ(objects, count());
    // A picked object is refused: the centre cannot be its own object.
    use(CENTRAL_TOOL);
    pick(0, 0, {a});
    // The centre already picked is under the pointer again. It is not taken as the object, and the
    // step stays at 1.
    EXPECT_EQ(1, run(0, 0, {a}));
    EXPECT_EQ(nullptr, tool()->hovered);
}

TEST_F(TransformationToolsTest, OfTwoVectorsTheFirstTranslates) {
    use(TRANSLATION_TOOL);
    pick(5, 5, {v});
    // With a vector already picked, the second vector is the object to move. The hint confirms
    // that w takes the object role, not the role of the translation vector.
    ASSERT_EQ(2, run(5, 5, {w}));
    EXPECT_STREQ("object_translation_of_x", hint());
    FigureObject *image = candidate(0);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(1, commit());
    // w runs from (1,1) to (1,2); moved by AB it starts at (3,1).
    Point2D start{}, end{};
    ASSERT_TRUE(is_object_defined(image));
    // read_vector_points gives 1 when both ends were read.
    ASSERT_EQ(1, read_vector_points(image, &start, &end));
    EXPECT_NEAR(3, start.x, 1e-9);
    EXPECT_NEAR(1, start.y, 1e-9);
    // Moving (1,2) by (2,0) gives an end at (3,2); only its y is checked.
    EXPECT_NEAR(2, end.y, 1e-9);
}

// With the start and end points picked, the translation tool is on its
// two-point half: a vector under the pointer is the object to move, not the
// vector of the other half.
TEST_F(TransformationToolsTest, TwoPickedPointsTranslateAVector) {
    use(TRANSLATION_TOOL);
    pick(0, 0, {a});
    pick(1, 1, {p});
    ASSERT_EQ(2, run(5, 5, {w}));
    EXPECT_STREQ("object_translation_of_x", hint());
    FigureObject *image = candidate(0);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(KIND_LINE_VECTOR_BUILT, image->kind);
    EXPECT_EQ(1, commit());
    // w runs from (1,1) to (1,2); moved by AP = (1,1) it starts at (2,2).
    Point2D start{}, end{};
    ASSERT_TRUE(is_object_defined(image));
    ASSERT_EQ(1, read_vector_points(image, &start, &end));
    EXPECT_NEAR(2, start.x, 1e-9);
    EXPECT_NEAR(2, start.y, 1e-9);
    EXPECT_NEAR(3, end.y, 1e-9);
}

TEST_F(TransformationToolsTest, PolygonEdgeServesAsAxis) {
    FigureObject *c = point(4, 4), *d = point(6, 4), *e = point(5, 6);
    FigureObject *vertices[3] = {c, d, e};
    FigureObject *triangle = keep(create_polygon(list, vertices, 3));
    use(AXIAL_TOOL);
    // Hovering the triangle at (5,4), on the side from C to D, yields an edge object that serves
    // as the axis y = 4.
    EXPECT_EQ(1, run(5, 4, {triangle}));
    ASSERT_NE(nullptr, tool()->hovered);
    EXPECT_EQ(KIND_LINE_EDGE_OF_POLYGON, tool()->hovered->kind);
    EXPECT_STREQ("object_line_reflection_reflection_in_x", hint());
    pick(5, 4, {triangle});
    ASSERT_EQ(2, run(1, 1, {p}));
    // Reflected in y = 4, P's y of 1 becomes 2·4 − 1 = 7.
    EXPECT_NEAR(7, where(candidate(0)).y, 1e-9);
}

TEST_F(TransformationToolsTest, MovesWithoutAClickChangeNothing) {
    const int tools[] = {CENTRAL_TOOL, AXIAL_TOOL, TRANSLATION_TOOL, ROTATION_TOOL, DILATION_TOOL};
    // Each tool gets 2000 moves over a point, a line, a vector and a number.
    for (int t : tools) expect_moves_change_nothing(t, {p, axis, v, angle}, 2000);
    // With picks made, moves over candidates still leave the kept objects as they were.
    use(CENTRAL_TOOL);
    pick(0, 0, {a});
    Snapshot before = snapshot();
    // The moves repeat over P with the centre picked. Each move rebuilds the same preview, so the
    // object count should not grow with the number of moves.
    for (int i = 0; i < 10000; ++i) run(1, 1, {p});
    // The one extra object is the single preview image of P in A.
    EXPECT_EQ(before.objects.size() + 1, snapshot().objects.size());  // the one preview image
    // Taking back the centre pick also removes the preview, so the page returns to its size before
    // the pick.
    undo_last_pick(list, tool());
    EXPECT_TRUE(before.objects.size() == snapshot().objects.size());
}

}  // namespace
