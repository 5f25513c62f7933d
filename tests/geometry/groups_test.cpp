// Groups: membership and its owner links, refused cycles, the union outline
// of the member polygons (nested groups included), undefined groups, the
// outline drawing and rectangle test, deletion of members and groups, the
// style mask, and evaluations that fail part way.
#include "core/geometry/groups.h"

#include "core/geometry/polygons.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/render/object_drawing.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_styles.h"
#include "core/render/figure_renderer.h"
#include "core/graph/object_lists.h"
#include "core/objects/containers.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

namespace {

class GroupsTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    // An axis-parallel square of side s with its lower left corner at (x, y).
    FigureObject *square(double x, double y, double s) {
        FigureObject *corners[4] = {point(x, y), point(x + s, y), point(x + s, y + s), point(x, y + s)};
        return create_polygon(list, corners, 4);
    }
    FigureObject *group_of(std::vector<FigureObject *> members) {
        FigureObject *group = create_group(list);
        for (FigureObject *member : members) EXPECT_EQ(1, add_object_to_group(group, member));
        return group;
    }
    std::vector<std::pair<Point2D, Point2D>> outline(FigureObject *group) {
        const Point2D *edges = nullptr;
        int count = 0;
        std::vector<std::pair<Point2D, Point2D>> result;
        if (get_group_outline_edges(group, &edges, &count) != 1) return result;
        for (int i = 0; i < count; ++i) result.push_back({edges[2 * i], edges[2 * i + 1]});
        return result;
    }
    int sweep_allocation_failures(FigureObject *group, const std::vector<std::pair<Point2D, Point2D>> &expected,
                                  long tries);
    ObjectList *list = nullptr;
};

double length_of(const std::vector<std::pair<Point2D, Point2D>> &segments) {
    double total = 0;
    for (const auto &s : segments) total += hypot(s.second.x - s.first.x, s.second.y - s.first.y);
    return total;
}

// Makes each allocation of the group's evaluation fail in turn, until one
// evaluation gets through: every failure leaves the group without outline,
// and the evaluation that succeeds gives the expected one. The number of
// failures.
int GroupsTest::sweep_allocation_failures(FigureObject *group,
                                          const std::vector<std::pair<Point2D, Point2D>> &expected, long tries) {
    int failures = 0;
    for (long successes = 0; successes < tries; ++successes) {
        invalidate_dependants(group);
        set_allocation_failure_countdown(successes);
        int result = evaluate_group(group);
        set_allocation_failure_countdown(-1);
        if (result == 1) {
            auto got = outline(group);
            EXPECT_EQ(expected.size(), got.size());
            EXPECT_NEAR(length_of(expected), length_of(got), 1e-9);
            break;
        }
        ++failures;
        EXPECT_EQ(0, get_group_data(group)->outline_count);
        EXPECT_EQ(nullptr, get_group_data(group)->outline);
    }
    return failures;
}

// 1 when some segment's midpoint lies strictly inside the box.
bool midpoint_inside(const std::vector<std::pair<Point2D, Point2D>> &segments, Box2D box) {
    for (const auto &s : segments) {
        double x = (s.first.x + s.second.x) / 2, y = (s.first.y + s.second.y) / 2;
        if (x > box.xmin + 1e-9 && x < box.xmax - 1e-9 && y > box.ymin + 1e-9 && y < box.ymax - 1e-9) return true;
    }
    return false;
}

struct DrawCall {
    FigureObject *object;
    int phase;
    int count;
};
std::vector<DrawCall> g_calls;

int recording_draw(FigureObject *object, int phase, const DrawShape *shape, DrawContext *) {
    g_calls.push_back({object, phase, shape ? shape->count : -1});
    return 1;
}

}  // namespace

TEST_F(GroupsTest, UnionOutlines) {
    struct Case {
        const char *name;
        std::vector<Box2D> squares;  // x, y, side, unused
        int segments;
        double length;
        Box2D hidden;  // no outline piece runs through its interior
    };
    const Case cases[] = {
        {"two overlapping squares", {{0, 0, 2, 0}, {1, 1, 2, 0}}, 8, 12, {1, 1, 2, 2}},
        {"a common edge is lost", {{0, 0, 1, 0}, {1, 0, 1, 0}}, 6, 6, {0.5, 0, 1.5, 1}},
        {"a square inside another", {{0, 0, 4, 0}, {1, 1, 1, 0}}, 4, 16, {0.5, 0.5, 3.5, 3.5}},
        {"apart", {{0, 0, 1, 0}, {3, 0, 1, 0}}, 8, 8, {1, 0, 3, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FigureObject *> members;
        for (const Box2D &s : c.squares) members.push_back(square(s.xmin, s.ymin, s.xmax));
        FigureObject *group = group_of(members);
        ASSERT_EQ(1, is_object_defined(group));
        auto segments = outline(group);
        EXPECT_EQ(c.segments, (int)segments.size());
        EXPECT_NEAR(c.length, length_of(segments), 1e-9);
        EXPECT_FALSE(midpoint_inside(segments, c.hidden));
    }
}

// Two nearly equal triangles whose last outline segment the planar map
// refuses (codes -2, -3 and -997): the group stays defined and outlines the
// union with the segments that went in, about one triangle's perimeter.
TEST_F(GroupsTest, NearlyEqualTrianglesKeepTheirOutline) {
    struct Case {
        const char *name;
        double first[6], second[6];
    };
    const Case cases[] = {
        {"degenerate piece",
         {-0.1924219505331628, 5.3103314763980975, 8.2578074677574165, 0.27610539957983704, -9.7649012964651298,
          1.2458437423972075},
         {-0.19240544698582054, 5.3103332740490243, 8.2577924493004904, 0.27611837365314568, -9.7648930269615359,
          1.2458508465266356}},
        {"lost corner",
         {-7.20833435725066, -3.8480892991684854, 2.0447340794867408, 9.039673018769264, 5.6841327583238144,
          -4.6379728221302594},
         {-7.2083233976436496, -3.8480879989475292, 2.0447352234774874, 9.0396815996339566, 5.6841406091981668,
          -4.6379849610410213}},
        {"too many pieces",
         {4.7983859765231252, 6.5242294772709108, 8.4361167453348074, -2.3007083597726421, -0.60759256415230922,
          -1.8905304185629745},
         {4.7983999787174119, 6.5242265794283467, 8.4360726211481971, -2.3007246664471843, -0.6075830663169558,
          -1.8905262544132997}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FigureObject *> members;
        double perimeter = 0;
        for (const double *t : {c.first, c.second}) {
            FigureObject *corners[3] = {point(t[0], t[1]), point(t[2], t[3]), point(t[4], t[5])};
            members.push_back(create_polygon(list, corners, 3));
        }
        for (int k = 0; k < 3; ++k)
            perimeter += hypot(c.first[2 * ((k + 1) % 3)] - c.first[2 * k],
                               c.first[2 * ((k + 1) % 3) + 1] - c.first[2 * k + 1]);
        FigureObject *group = group_of(members);
        EXPECT_EQ(1, is_object_defined(group));
        auto segments = outline(group);
        EXPECT_GE((int)segments.size(), 3);
        EXPECT_NEAR(perimeter, length_of(segments), 1e-3);
        // Memory running out during a rebuild fails the evaluation rather
        // than leaving out more segments.
        EXPECT_GT(sweep_allocation_failures(group, segments, 5000), 10);
    }
}

TEST_F(GroupsTest, NestedGroupsGiveTheirPolygons) {
    FigureObject *inner = group_of({square(1, 1, 2)});
    FigureObject *outer = group_of({square(0, 0, 2), inner, point(9, 9)});
    ASSERT_EQ(1, is_object_defined(outer));
    auto segments = outline(outer);
    EXPECT_EQ(8u, segments.size());
    EXPECT_NEAR(12, length_of(segments), 1e-9);
    EXPECT_EQ(outer, get_object_group(inner));
    int count = 0;
    FigureObject *const *members = get_group_members(inner, &count);
    ASSERT_EQ(1, count);
    EXPECT_EQ(inner, get_object_group(members[0]));
    EXPECT_EQ(outer, get_outermost_group(members[0]));
}

TEST_F(GroupsTest, UndefinedGroups) {
    FigureObject *a = point(0, 0), *b = point(0, 0);
    FigureObject *undefined_line = create_line_by_two_points(list, a, b);
    ASSERT_NE(nullptr, undefined_line);
    struct Case {
        const char *name;
        std::vector<FigureObject *> members;
    };
    const Case cases[] = {
        {"no member", {}},
        {"points and lines only", {point(1, 1), create_segment(list, point(0, 1), point(2, 3))}},
        {"one undefined member", {square(0, 0, 1), undefined_line}},
    };
    set_draw_object_function(recording_draw);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *group = group_of(c.members);
        EXPECT_EQ(0, is_object_defined(group));
        EXPECT_TRUE(outline(group).empty());
        Box2D view = {-5, -5, 5, 5};
        g_calls.clear();
        EXPECT_EQ(0, draw_object_in_rect(group, &view, nullptr));
        EXPECT_TRUE(g_calls.empty());
    }
    set_draw_object_function(nullptr);
}

TEST_F(GroupsTest, MembershipMovesAndInvalidates) {
    FigureObject *s = square(0, 0, 1);
    FigureObject *first = group_of({s}), *second = create_group(list);
    ASSERT_EQ(1, is_object_defined(first));
    ASSERT_EQ(0, is_object_defined(second));

    // Adding again changes nothing.
    EXPECT_EQ(1, add_object_to_group(first, s));
    EXPECT_EQ(1, get_group_member_count(first));

    // Moving it to another group: it leaves the first, both recompute.
    ASSERT_EQ(1, is_object_defined(first));
    ASSERT_EQ(1, add_object_to_group(second, s));
    EXPECT_EQ(0, first->evaluated);
    EXPECT_EQ(0, get_group_member_count(first));
    EXPECT_EQ(nullptr, get_group_data(first)->members);
    EXPECT_EQ(0, is_group_member(first, s));
    EXPECT_EQ(second, get_object_group(s));
    EXPECT_EQ(0, is_object_defined(first));
    EXPECT_EQ(1, is_object_defined(second));

    // Moving a vertex of a member recomputes the group.
    Point2D corner = {-1, -1};
    ASSERT_EQ(1, change_point_position(s->parents[0], &corner));
    EXPECT_EQ(0, second->evaluated);
    auto segments = outline(second);
    double expected = 0;
    const Point2D v[4] = {{-1, -1}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) expected += hypot(v[(i + 1) % 4].x - v[i].x, v[(i + 1) % 4].y - v[i].y);
    EXPECT_NEAR(expected, length_of(segments), 1e-9);

    // Removing the member: the array is freed, the link cleared.
    ASSERT_EQ(1, remove_object_from_group(s, second));
    EXPECT_EQ(nullptr, s->owner_group);
    EXPECT_EQ(nullptr, get_group_data(second)->members);
    EXPECT_EQ(0, is_object_defined(second));
    // A group that is no group clears the link and refuses.
    EXPECT_EQ(0, remove_object_from_group(s, s));
    EXPECT_EQ(0, add_object_to_group(s, first));
}

TEST_F(GroupsTest, CyclesAreRefused) {
    FigureObject *a = create_group(list), *b = create_group(list), *c = create_group(list);
    FigureObject *s = square(0, 0, 1);
    ASSERT_EQ(1, add_object_to_group(c, s));
    ASSERT_EQ(1, add_object_to_group(b, c));
    ASSERT_EQ(1, add_object_to_group(a, b));
    struct Case {
        const char *name;
        FigureObject *group;
        FigureObject *object;
    };
    const Case cases[] = {
        {"a group into itself", a, a},
        {"a group into its member", b, a},
        {"a group into a member of its member", c, a},
        {"a group into its own member through the member function", c, b},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *former = k.object->owner_group;
        EXPECT_EQ(0, add_group_member(k.group, k.object));
        EXPECT_EQ(0, add_object_to_group(k.group, k.object));
        EXPECT_EQ(former, k.object->owner_group);
    }
    EXPECT_EQ(1, get_group_member_count(a));
    EXPECT_EQ(1, get_group_member_count(b));
    EXPECT_EQ(1, get_group_member_count(c));
    // The walks over members and owners end.
    EXPECT_EQ(a, get_outermost_group(s));
    FigureObject **leaves = nullptr;
    int count = 0;
    ASSERT_EQ(1, get_group_leaf_objects(a, &leaves, &count, nullptr));
    ASSERT_EQ(1, count);
    EXPECT_EQ(s, leaves[0]);
    release_block(leaves);
    EXPECT_EQ(0x1E, get_kind_style_mask(a));
    ASSERT_EQ(1, is_object_defined(a));
    EXPECT_EQ(4u, outline(a).size());
}

TEST_F(GroupsTest, DeletionLeavesNoPointer) {
    FigureObject *kept = square(5, 5, 1), *doomed = square(0, 0, 1);
    FigureObject *group = group_of({doomed, kept, doomed->parents[0]});
    ASSERT_EQ(1, is_object_defined(group));
    // Deleting a vertex deletes the polygon too; neither stays a member.
    FigureObject *vertex = doomed->parents[0];
    ASSERT_EQ(1, delete_object_cascade(list, &vertex, nullptr, nullptr));
    int count = 0;
    FigureObject *const *members = get_group_members(group, &count);
    ASSERT_EQ(1, count);
    EXPECT_EQ(kept, members[0]);
    EXPECT_EQ(0, group->evaluated);
    EXPECT_EQ(4u, outline(group).size());
    // Deleting the group frees the members of their link.
    FigureObject *doomed_group = group;
    ASSERT_EQ(1, delete_object_cascade(list, &doomed_group, nullptr, nullptr));
    EXPECT_EQ(nullptr, kept->owner_group);
    EXPECT_EQ(nullptr, get_object_group(kept));
}

TEST_F(GroupsTest, DrawnAndTestedByItsOutline) {
    FigureObject *group = group_of({square(0, 0, 2), square(1, 1, 2)});
    set_draw_object_function(recording_draw);
    g_calls.clear();
    Box2D view = {-5, -5, 5, 5};
    ASSERT_EQ(1, draw_object_in_rect(group, &view, nullptr));
    ASSERT_EQ(3u, g_calls.size());
    EXPECT_EQ(DRAW_PHASE_SHAPE, g_calls[1].phase);
    EXPECT_EQ(16, g_calls[1].count);  // eight segments, two points each
    // Only the right half of the picture: the pieces are clipped.
    g_calls.clear();
    Box2D right = {2.5, -5, 5, 5};
    ASSERT_EQ(1, draw_object_in_rect(group, &right, nullptr));
    EXPECT_EQ(6, g_calls[1].count);  // bottom, right and top of the second square, cut
    set_draw_object_function(nullptr);

    struct Case {
        const char *name;
        Box2D rect;
        int meets;
    };
    const Case cases[] = {
        {"on an outer edge", {-0.1, 0.9, 0.1, 1.1}, 1},
        {"on a hidden edge, inside the union", {1.4, 0.9, 1.6, 1.1}, 0},
        {"in the overlap", {1.4, 1.4, 1.6, 1.6}, 0},
        {"outside", {4, 4, 5, 5}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.meets, object_meets_rect(group, &c.rect));
    }
    // Another kind has no group outline.
    DrawShape shape;
    clear_draw_shape(&shape);
    EXPECT_EQ(0, clip_group_to_rect(square(0, 0, 1), &view, &shape));
    EXPECT_EQ(0, shape.count);
}

TEST_F(GroupsTest, StyleMaskFollowsTheMembers) {
    FigureObject *text = make_test_object(list, KIND_TEXT_FREE);
    struct Case {
        const char *name;
        std::vector<FigureObject *> members;
        int mask;
    };
    const Case cases[] = {
        {"a polygon and a text", {square(0, 0, 1), text}, 0x1E},
        {"points only", {point(0, 0)}, 0x06},
        {"no member", {}, 0x06},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mask, get_kind_style_mask(group_of(c.members)));
    }
}

// Every allocation that can fail during an evaluation leaves the group
// undefined without outline, never with a wrong one, and nothing leaks.
TEST_F(GroupsTest, FailuresPartWayLeaveNoOutline) {
    FigureObject *group = group_of({square(0, 0, 2), square(1, 1, 2), square(0.5, -1, 1)});
    ASSERT_EQ(1, is_object_defined(group));
    const auto expected = outline(group);
    ASSERT_FALSE(expected.empty());
    EXPECT_GT(sweep_allocation_failures(group, expected, 2000), 10);
}

namespace {
int count_freed(FigureObject *, void *count) {
    ++*static_cast<int *>(count);
    return 1;
}
}  // namespace

// Freeing the whole list, the members no longer leave their groups and
// containers: owners made before their members (finished first) and after
// them (finished last), small and large, all go, each object once, and no
// member reads an owner gone before it (the sanitizer build checks).
TEST(GroupsAndContainers, FreeingTheWholeListFreesOwnersBeforeAndAfterTheirMembers) {
    for (int members : {3, 40}) {
        SCOPED_TRACE(members);
        ObjectList *list = create_object_list();
        ASSERT_NE(nullptr, list);
        FigureObject *early_group = create_group(list), *early_box = create_container(list);
        std::vector<FigureObject *> points;
        for (int i = 0; i < 4 * members; ++i) points.push_back(create_free_point(list, i, 0));
        FigureObject *late_group = create_group(list), *late_box = create_container(list);
        FigureObject *owners[4] = {early_group, early_box, late_group, late_box};
        for (int i = 0; i < 4 * members; ++i) {
            FigureObject *owner = owners[i / members];
            ASSERT_EQ(1, owner->kind == KIND_GROUP ? add_object_to_group(owner, points[(size_t)i])
                                                   : add_container_member(owner, points[(size_t)i]));
        }
        const int count = list->count;
        int freed = 0;
        ASSERT_EQ(1, free_object_list(&list, count_freed, &freed));
        EXPECT_EQ(count, freed);
    }
}
