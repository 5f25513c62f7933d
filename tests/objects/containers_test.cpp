// Containers: acceptance by class and limit, membership without cycles, the
// box and its sizes, the arrangement of tokens, and stores that keep the
// container as it was when memory runs out.
#include "core/geometry/groups.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/containers.h"
#include "core/base/property_list.h"
#include "core/graph/object_lists.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

namespace {

// Each test gets its own object list from SetUp. Every object the helpers create lives in that
// list and is freed with it in TearDown, so no test frees its objects one by one.
class ContainersTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override {
        // The countdown goes back to -1 before the list is freed, so a failure a test left armed
        // cannot hit the frees.
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
    }
    // Builds a container whose position is its top-left corner, reaching w to the right and h
    // downward: container(1, 2, 3, 2) spans x 1..4 and y 0..2. Properties go through
    // store_container_properties, and evaluation comes last so what the box derives from its data
    // exists before a test reads it.
    FigureObject *container(double x, double y, double w, double h, const char *properties = nullptr) {
        FigureObject *c = create_container(list);
        ContainerData *data = get_container_data(c);
        data->position = Point2D{x, y};
        data->width = w;
        data->height = h;
        if (properties) {
            EXPECT_EQ(1, store_container_properties(c, properties));
        }
        evaluate_object(c);
        return c;
    }
    // A token is a free point; its properties are parsed straight into a zeroed list on the point
    // rather than through a container store.
    FigureObject *token(double x, double y, const char *properties = nullptr) {
        FigureObject *p = create_free_point(list, x, y);
        if (properties) {
            p->properties = static_cast<PropertyList *>(alloc_zeroed_block(sizeof(PropertyList)));
            EXPECT_EQ(1, parse_property_list(p->properties, properties));
        }
        evaluate_object(p);
        return p;
    }
    // Starts at NaN so a point whose position cannot be read fails every EXPECT_NEAR against it.
    static Point2D at(FigureObject *point) {
        Point2D p{NAN, NAN};
        query_point_position(point, &p);
        return p;
    }
    ObjectList *list = nullptr;
};

// Each case builds a fresh 4×4 box, fills it with the held members and asks whether one more token
// may join. A token needs properties and a class, and without an accept list nothing is accepted.
// One matching class of several is enough ("red,circle"), and names match exactly, case included.
// A limit such as square[2] refuses a third square but not a circle, an unreadable count is
// skipped, empty or negative counts do not limit, and a closed box accepts nothing.
TEST_F(ContainersTest, AcceptanceByClassAndLimit) {
    struct Case {
        const char *rules;       // the container's properties
        int closed;
        const char *held[3];     // class values of the members already held
        const char *token;       // the token's properties
        int accepted;
    } cases[] = {
        {"accept=\"*\"", 0, {}, "mass=\"2\"", 0},                                  // no class
        {"accept=\"*\"", 0, {}, "class=\"square\"", 1},
        {"limit=\"*[3]\"", 0, {}, "class=\"square\"", 0},                          // no accept
        {"accept=\"square,circle\"", 0, {}, "class=\"triangle\"", 0},
        {"accept=\"square,circle\"", 0, {}, "class=\"red,circle\"", 1},
        {"accept=\"square,circle\"", 0, {}, "class=\"Square\"", 0},                // exact names
        {"accept=\"square,circle\",limit=\"square[2]\"", 0, {"square", "square"}, "class=\"square\"", 0},
        {"accept=\"square,circle\",limit=\"square[2]\"", 0, {"square", "square"}, "class=\"circle\"", 1},
        {"accept=\"square,circle\",limit=\"square[2]\"", 0, {"square", "circle"}, "class=\"square\"", 1},
        {"accept=\"*\",limit=\"*[3]\"", 0, {"a", "b", "c"}, "class=\"d\"", 0},
        {"accept=\"*\",limit=\"*[3]\"", 0, {"a", "b"}, "class=\"d\"", 1},
        {"accept=\"*\",limit=\"d[x],*[3]\"", 0, {"a", "b"}, "class=\"d\"", 1},   // unreadable item skipped
        {"accept=\"*\",limit=\"d[],d[-1]\"", 0, {"d", "d"}, "class=\"d\"", 1},
        {"accept=\"*\"", 1, {}, "class=\"square\"", 0},                             // closed
        {"accept=\"*\"", 0, {}, nullptr, 0},                                         // no properties
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rules) + " / " + (c.token ? c.token : "(none)"));
        FigureObject *box = container(0, 0, 4, 4, c.rules);
        // closed is set on the data after the box is built, so the same properties serve open and
        // closed cases.
        get_container_data(box)->closed = c.closed;
        for (const char *held : c.held) {
            // Unused slots of held are null and skipped.
            if (!held) continue;
            std::string props = std::string("class=\"") + held + "\"";
            // Members and the candidate sit at (1, -1), inside the box that spans x 0..4 and y
            // -4..0.
            ASSERT_EQ(1, add_container_member(box, token(1, -1, props.c_str())));
        }
        EXPECT_EQ(c.accepted, container_accepts_object(nullptr, token(1, -1, c.token), box));
    }
}

// Class names are as long as the author makes them: a long one is accepted
// and limited like a short one.
TEST_F(ContainersTest, LongClassNamesAreAcceptedAndLimited) {
    // other is name with one more letter in front, so name is a suffix of it; its refusal by the
    // accept list shows that a match needs the whole name.
    const std::string name(300, 'k');
    const std::string other = "x" + name;
    const std::string accept = "accept=\"" + name + "\"";
    const std::string limited = "accept=\"*\",limit=\"" + name + "[1]\"";
    const std::string token_class = "class=\"" + name + "\"";
    const std::string other_class = "class=\"" + other + "\"";
    FigureObject *box = container(0, 0, 4, 4, accept.c_str());
    EXPECT_EQ(1, container_accepts_object(nullptr, token(1, -1, token_class.c_str()), box));
    EXPECT_EQ(0, container_accepts_object(nullptr, token(1, -1, other_class.c_str()), box));
    // Only the long class is limited to one. Once one such member is held a second is refused,
    // while the other class still passes the accept-all list.
    FigureObject *full = container(0, 0, 4, 4, limited.c_str());
    ASSERT_EQ(1, add_container_member(full, token(1, -1, token_class.c_str())));
    EXPECT_EQ(0, container_accepts_object(nullptr, token(1, -1, token_class.c_str()), full));
    EXPECT_EQ(1, container_accepts_object(nullptr, token(1, -1, other_class.c_str()), full));
}

// One token moves between two boxes. Adding it again to its own box still answers 1 but keeps a
// single entry, and adding it to another box takes it out of the first, whose member array is
// released when it empties.
TEST_F(ContainersTest, MembershipMovesBetweenContainersAndCountsClasses) {
    FigureObject *first = container(0, 0, 2, 2, "accept=\"*\"");
    FigureObject *second = container(5, 0, 2, 2, "accept=\"*\"");
    FigureObject *t = token(1, -1, "class=\"a,b\"");
    ASSERT_EQ(1, add_container_member(first, t));
    ASSERT_EQ(1, add_container_member(first, t));  // already in: once
    EXPECT_EQ(1, get_container_data(first)->member_count);
    ASSERT_EQ(1, add_container_member(second, t));
    EXPECT_EQ(0, get_container_data(first)->member_count);
    EXPECT_EQ(nullptr, get_container_data(first)->members);
    EXPECT_EQ(second, t->owner_container);
    int count = -1;
    // Classes are counted per comma-separated item: the token "a,b" counts once for "b" and not at
    // all for "ab".
    EXPECT_EQ(1, count_container_class(second, "b", &count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(1, count_container_class(second, "ab", &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(1, remove_container_member(t, second));
    EXPECT_EQ(nullptr, t->owner_container);
    EXPECT_EQ(0, get_container_data(second)->member_count);
}

// Outer holds inner, inner holds the group and the group holds boxed, so outer encloses every
// other object here. Any add that puts outer, or the group, under something it encloses would
// close a cycle.
TEST_F(ContainersTest, CyclesAreRefused) {
    FigureObject *outer = container(0, 0, 9, 9);
    FigureObject *inner = container(1, -1, 3, 3);
    FigureObject *group = create_group(list);
    FigureObject *boxed = container(2, -2, 1, 1);
    ASSERT_EQ(1, add_container_member(outer, inner));
    ASSERT_EQ(1, add_group_member(group, boxed));
    ASSERT_EQ(1, add_container_member(inner, group));
    struct Case {
        const char *name;
        FigureObject *holder;
        FigureObject *object;
    } cases[] = {
        {"itself", outer, outer},
        {"directly", inner, outer},
        {"through a nested container", boxed, outer},
        {"through a group", boxed, group},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous owner is kept to show that a refused add leaves the object where it was
        // instead of taking it out of its container.
        FigureObject *was = c.object->owner_container;
        EXPECT_EQ(0, add_container_member(c.holder, c.object));
        EXPECT_EQ(was, c.object->owner_container);
    }
    // After all the refusals, outer still holds only inner and boxed is still empty.
    EXPECT_EQ(1, get_container_data(outer)->member_count);
    EXPECT_EQ(0, get_container_data(boxed)->member_count);
    // A group counts the members of containers as nested too.
    EXPECT_EQ(0, add_group_member(group, outer));
    // The refused group add leaves outer outside any group.
    EXPECT_EQ(nullptr, outer->owner_group);
}

// Builds a chain 100000 deep in which each new container holds the one before, so last encloses
// first through 99999 levels. object_holds_object must reach the bottom, and putting last into
// first would close the chain into a cycle.
TEST_F(ContainersTest, DeepNestingIsWalkedWithoutRecursion) {
    const int depth = 100000;
    FigureObject *first = create_container(list);
    FigureObject *last = first;
    for (int i = 1; i < depth; ++i) {
        FigureObject *next = create_container(list);
        ASSERT_EQ(1, add_container_member(next, last));
        last = next;
    }
    EXPECT_EQ(1, object_holds_object(last, first));
    EXPECT_EQ(0, add_container_member(first, last));
    // The refusal leaves first empty.
    EXPECT_EQ(0, get_container_data(first)->member_count);
}

TEST_F(ContainersTest, BoxHeaderAndSizes) {
    FigureObject *c = container(1, 2, 3, 2);
    Point2D corners[4];
    // Corners come in the order top-left, bottom-left, bottom-right, top-right, as expected shows
    // for the box at (1, 2) of size 3×2.
    ASSERT_EQ(1, read_container_box(c, corners));
    const Point2D expected[4] = {{1, 2}, {1, 0}, {4, 0}, {4, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].x, corners[i].x) << i;
        EXPECT_EQ(expected[i].y, corners[i].y) << i;
    }
    // Header button 2 of this box, with a button width of 0.25, spans x 1 + 2·0.25 = 1.5 to 1.75
    // and hangs from the top edge y 2 down to 1.75, a square. Index 3 is past the three buttons
    // and is refused.
    ASSERT_EQ(1, read_container_header_quad(get_container_data(c), corners, 2));
    EXPECT_DOUBLE_EQ(1.5, corners[0].x);
    EXPECT_DOUBLE_EQ(1.75, corners[3].x);
    EXPECT_DOUBLE_EQ(1.75, corners[1].y);
    EXPECT_EQ(0, read_container_header_quad(get_container_data(c), corners, 3));
    // Box edge and inside picking (parts 39..41) come with the shared box
    // tests of texts and buttons; they are checked against this box there.

    struct Case {
        // Each case starts from a fresh 3×2 box. A width of 0.5 is stored but reads back as 1, and
        // a NaN or infinite size is refused so the box keeps 3×2. An iconized box refuses a new
        // size and reads as 1×1.
        int iconized;
        double width, height;
        int stored;
        double read_width, read_height;
    } cases[] = {
        {0, 0.5, 4.0, 1, 1.0, 4.0},
        {0, 6.0, 5.0, 1, 6.0, 5.0},
        {0, NAN, 5.0, 0, 3.0, 2.0},
        {0, 5.0, INFINITY, 0, 3.0, 2.0},
        {1, 6.0, 5.0, 0, 1.0, 1.0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.width);
        FigureObject *box = container(1, 2, 3, 2);
        get_container_data(box)->iconized = k.iconized;
        EXPECT_EQ(k.stored, store_container_size(box, k.width, k.height));
        double w = 0, h = 0;
        ASSERT_EQ(1, read_container_size(box, &w, &h));
        EXPECT_EQ(k.read_width, w);
        EXPECT_EQ(k.read_height, h);
        ASSERT_EQ(1, read_container_box(box, corners));
        // The box's bottom edge follows the size that reads back: for the iconized box, y is 2 - 1
        // = 1.
        EXPECT_EQ(2 - k.read_height, corners[1].y);
    }
    // A point is no container, so the call fails; the three outputs, all started at -1, must be
    // reset, which their sum of 0 checks.
    int closed = -1, iconized = -1, opaque = -1;
    FigureObject *point = token(0, 0);
    EXPECT_EQ(0, read_container_state(point, &closed, &iconized, &opaque));
    EXPECT_EQ(0, closed + iconized + opaque);
}

// The cases run in turn on one box, so each change is judged against the case before. A fresh box
// reads 0, 0, 0, so storing those reports no change. closed = 7 is kept as 1, which it already
// was, so it reports none either.
TEST_F(ContainersTest, StateFlagsReportAChange) {
    FigureObject *c = container(0, 0, 2, 2);
    struct Case {
        int closed, iconized, opaque;
        int changed;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {7, 0, 0, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.closed * 100 + k.iconized * 10 + k.opaque);
        EXPECT_EQ(k.changed, store_container_state(c, k.closed, k.iconized, k.opaque));
        int closed = -1, iconized = -1, opaque = -1;
        ASSERT_EQ(1, read_container_state(c, &closed, &iconized, &opaque));
        EXPECT_EQ(k.closed ? 1 : 0, closed);
        EXPECT_EQ(k.iconized, iconized);
        EXPECT_EQ(k.opaque, opaque);
    }
    // A plain point is refused.
    EXPECT_EQ(0, store_container_state(create_free_point(list, 0, 0), 1, 1, 1));
}

// The 3×2 box with top-left (10, 20) is split into unit cells centred at x 10.5, 11.5, 12.5 and y
// 19.5, 18.5, and members take cells in the order they joined. a goes to its nearest cell, (11.5,
// 18.5). b is nearest that same cell but finds it taken, so it gets (10.5, 18.5). far, at (50,
// 50), gets the nearest cell still free, (12.5, 19.5), which beats (12.5, 18.5) by one unit in y.
TEST_F(ContainersTest, GridCellsTakeTokensInMemberOrder) {
    FigureObject *c = container(10, 20, 3, 2);
    ASSERT_EQ(1, store_container_grid(c, 2, 3));
    FigureObject *a = token(11.6, 18.4);
    FigureObject *b = token(11.3, 18.5);
    FigureObject *far = token(50, 50);
    for (FigureObject *t : {a, b, far}) ASSERT_EQ(1, add_container_member(c, t));
    ASSERT_EQ(1, arrange_container_tokens(c, nullptr, nullptr));
    struct Case {
        FigureObject *point;
        double x, y;
    } cases[] = {{a, 11.5, 18.5}, {b, 10.5, 18.5}, {far, 12.5, 19.5}};
    for (const Case &k : cases) {
        Point2D p = at(k.point);
        EXPECT_NEAR(k.x, p.x, 1e-12);
        EXPECT_NEAR(k.y, p.y, 1e-12);
    }
    const Point2D cells[2] = {{0, 0}, {1, 0}};
    const int taken[2] = {1, 1};
    Point2D near{0.9, 0};
    // From (0.9, 0) the closer of the two cells is index 1; with no cells there is nothing to find
    // and the answer is -1.
    EXPECT_EQ(1, find_nearest_free_cell(&near, 2, cells, taken));
    EXPECT_EQ(-1, find_nearest_free_cell(&near, 0, cells, taken));
}

// Counts its calls through user_data and answers 0. The test below still expects the tokens to
// move, so here it only counts the moves.
int refuse_moves(FigureObject *, const Point2D *, void *user_data) {
    ++*static_cast<int *>(user_data);
    return 0;
}

// A member outside the box, or on or near its outline, moves along the line from the centre (2, 2)
// toward it, to three quarters of the way from the centre to where that line meets the outline.
// For (10, 2) the line meets x = 4 at t = 0.25, so the point goes to 2 + 0.75·2 = 3.5. For (6, 6)
// it meets the corner (4, 4) and goes to (3.5, 3.5).
TEST_F(ContainersTest, PointsOutsideArePulledThreeQuartersOfTheWayIn) {
    FigureObject *c = container(0, 4, 4, 4);  // centre (2, 2)
    struct Case {
        double x, y;
        double to_x, to_y;
    } cases[] = {
        {10, 2, 2 + 0.75 * 2, 2},      // meets the right edge at t = 0.25
        {2, -6, 2, 2 - 0.75 * 2},
        {6, 6, 2 + 1.5, 2 + 1.5},      // through the corner
        {3, 3, 3, 3},                  // inside: stays
        // On the outline, or near enough for its pick to meet it: a token
        // left there would sit across the box's border.
        {4.0004, 2, 2 + 0.75 * 2, 2},  // just beyond the right edge
        {4, 2, 2 + 0.75 * 2, 2},       // on the right edge
        {3.9997, 2, 2 + 0.75 * 2, 2},  // just within it
        {2, 0, 2, 2 - 0.75 * 2},       // on the bottom edge
        {4, 4, 2 + 1.5, 2 + 1.5},      // on a corner
        {0.1, 4, 0.1, 4},              // on a header button: inside, stays
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.x);
        FigureObject *t = token(k.x, k.y);
        ASSERT_EQ(1, add_container_member(c, t));
        // Set again after each join: arranging still runs on an iconized box.
        get_container_data(c)->iconized = 1;  // ignored while arranging
        int refused = 0;
        ASSERT_EQ(1, arrange_container_tokens(c, refuse_moves, &refused));
        Point2D p = at(t);
        EXPECT_NEAR(k.to_x, p.x, 1e-12);
        EXPECT_NEAR(k.to_y, p.y, 1e-12);
        // The callback runs exactly once for a token that moves and not at all for one that stays.
        EXPECT_EQ(k.to_x != k.x || k.to_y != k.y ? 1 : 0, refused);
        // Taking the token out again leaves the box empty for the next case.
        remove_container_member(t, c);
    }
}

// get_list_item picks the comma-separated item at index. An index past the end or below 0 fails,
// and so does a missing text. An empty item, as in "a,,c" at 1 or "" at 0, succeeds with a null
// item.
TEST_F(ContainersTest, ListItems) {
    struct Case {
        int index;
        const char *text;
        int result;
        const char *item;
    } cases[] = {
        {2, "a,b,c", 1, "c"}, {0, "a,b,c", 1, "a"}, {3, "a,b,c", 0, nullptr},
        {1, "a,,c", 1, nullptr}, {0, "", 1, nullptr}, {-1, "a", 0, nullptr}, {0, nullptr, 0, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.index);
        // A non-null starting value shows that each call sets the output, to null where no item
        // comes back.
        char *item = reinterpret_cast<char *>(1);
        EXPECT_EQ(k.result, get_list_item(k.index, k.text, &item));
        if (k.item) {
            ASSERT_NE(nullptr, item);
            EXPECT_STREQ(k.item, item);
        } else {
            EXPECT_EQ(nullptr, item);
        }
        // Releases what each call returned, null included.
        release_block(item);
    }
}

// held gives nest one member, and t starts in other. Each pass arms the allocation-failure
// countdown one step later and disarms it right after the call. Until a pass succeeds, every
// failure must leave both containers as they were.
TEST_F(ContainersTest, MemoryFailureLeavesTheContainerAsItWas) {
    FigureObject *nest = container(0, 0, 5, 5);
    FigureObject *held = token(1, -1, "class=\"a\"");
    ASSERT_EQ(1, add_container_member(nest, held));
    ASSERT_EQ(1, store_container_properties(nest, "accept=\"a\""));
    FigureObject *other = container(9, 0, 5, 5);
    FigureObject *t = token(1, -2);
    ASSERT_EQ(1, add_container_member(other, t));
    for (long step = 0;; ++step) {
        SCOPED_TRACE(step);
        set_allocation_failure_countdown(step);
        int added = add_container_member(nest, t);
        set_allocation_failure_countdown(-1);
        if (added) break;
        EXPECT_EQ(1, get_container_data(nest)->member_count);
        EXPECT_EQ(other, t->owner_container);
        EXPECT_EQ(1, get_container_data(other)->member_count);
    }
    EXPECT_EQ(nest, t->owner_container);
    // Same for replacing nest's properties, reading the text back each time: the old text until a
    // store succeeds, then the new one.
    for (long step = 0;; ++step) {
        SCOPED_TRACE(step);
        set_allocation_failure_countdown(step);
        int stored = store_container_properties(nest, "accept=\"b,c\",limit=\"b[1]\"");
        set_allocation_failure_countdown(-1);
        char *text = nullptr;
        ASSERT_EQ(1, read_container_properties(nest, &text));
        if (stored) {
            EXPECT_STREQ("accept=\"b,c\",limit=\"b[1]\"", text);
            release_block(text);
            break;
        }
        EXPECT_STREQ("accept=\"a\"", text);
        release_block(text);
    }
    // Storing this text succeeds and leaves nest with no property list at all.
    ASSERT_EQ(1, store_container_properties(nest, "x=\"\""));
    EXPECT_EQ(nullptr, get_container_data(nest)->properties);
}

// The header quads the drawing reads are the three header buttons in order;
// anything but a container answers with all twelve corners cleared.
TEST_F(ContainersTest, HeaderQuadsAreTheThreeHeaderButtons) {
    // Box at (-1, 3) of width 4. Each quad from query_container_header_quads must equal what
    // read_container_header_quad gives for that button, and button i starts at x -1 + i·width on
    // the top edge y 3.
    FigureObject *box = container(-1, 3, 4, 2);
    ContainerData *data = get_container_data(box);
    Point2D quads[3][4];
    ASSERT_EQ(1, query_container_header_quads(box, quads));
    for (int button = 0; button < 3; ++button) {
        SCOPED_TRACE(button);
        Point2D one[4];
        ASSERT_EQ(1, read_container_header_quad(data, one, button));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(one[k].x, quads[button][k].x) << k;
            EXPECT_EQ(one[k].y, quads[button][k].y) << k;
        }
        EXPECT_DOUBLE_EQ(-1 + button * data->header_button_width, quads[button][0].x);
        EXPECT_DOUBLE_EQ(3, quads[button][0].y);
    }
    EXPECT_GT(data->header_button_width, 0);

    FigureObject *point = token(0, 0);
    for (FigureObject *other : {point, static_cast<FigureObject *>(nullptr)}) {
        SCOPED_TRACE(other ? "point" : "no object");
        // Every corner is filled with 7 first, so the zeroing after a refusal can be seen.
        for (int h = 0; h < 3; ++h)
            for (int k = 0; k < 4; ++k) quads[h][k] = Point2D{7, 7};
        EXPECT_EQ(0, query_container_header_quads(other, quads));
        for (int h = 0; h < 3; ++h)
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(0, quads[h][k].x);
                EXPECT_EQ(0, quads[h][k].y);
            }
    }
    // With nowhere to write the quads, even a container is refused.
    EXPECT_EQ(0, query_container_header_quads(box, nullptr));
}

}  // namespace

// Only a free point that carries nothing but its labels, images and models is
// a token; the joined lists give classes and property names in object order,
// repeats kept, and none for a figure without any.
TEST(ContainerTokens, TokenRuleAndTheJoinedLists) {
    // The figure starts empty: collecting classes succeeds and gives no text.
    Figure *figure = create_figure();
    ASSERT_NE(nullptr, figure);
    ObjectList *list = figure->objects;
    // Works like the fixture's token helper: properties are parsed directly into a zeroed list.
    auto with_properties = [](FigureObject *object, const char *text) {
        object->properties = static_cast<PropertyList *>(alloc_zeroed_block(sizeof(PropertyList)));
        EXPECT_EQ(1, parse_property_list(object->properties, text));
    };
    char *text = nullptr;
    EXPECT_EQ(1, collect_token_classes(figure, &text));
    EXPECT_EQ(nullptr, text);

    FigureObject *labelled = create_free_point(list, 0, 0);
    FigureObject *label_parents[1] = {labelled};
    // labelled gets a glued text and, per the cases, is still a token.
    ASSERT_NE(nullptr, create_glued_text(list, label_parents, 1));
    with_properties(labelled, "class=\"square,red\",mass=\"2\"");
    FigureObject *plain = create_free_point(list, 1, 0);
    with_properties(plain, "class=\"square\"");
    FigureObject *carrier = create_free_point(list, 2, 0);
    with_properties(carrier, "class=\"circle\"");
    ASSERT_NE(nullptr, create_segment(list, carrier, plain));  // a segment makes both ends no tokens
    // bare has no properties: a token, but not one with properties.
    FigureObject *bare = create_free_point(list, 3, 0);

    struct Case {
        FigureObject *point;
        int token, with_properties;
    } cases[] = {{labelled, 1, 1}, {plain, 0, 0}, {carrier, 0, 0}, {bare, 1, 0}, {nullptr, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(c.token, is_token_point(c.point));
        EXPECT_EQ(c.with_properties, is_token_with_properties(c.point));
    }

    // Classes come from tokens only, so plain's and carrier's classes are left out.
    ASSERT_EQ(1, collect_token_classes(figure, &text));
    EXPECT_STREQ("square,red", text);
    release_core_text(text);
    // Property names come from every object with properties, token or not, in object order with
    // repeats kept. labelled gives class and mass, then plain and carrier give one class each.
    ASSERT_EQ(1, collect_property_names(figure, &text));
    EXPECT_STREQ("class,mass,class,class", text);
    release_core_text(text);

    // A countdown of 0 fails the first allocation: the join fails and the output, which starts as
    // a placeholder, is cleared to null.
    set_allocation_failure_countdown(0);
    text = reinterpret_cast<char *>(1);
    EXPECT_EQ(0, collect_property_names(figure, &text));
    EXPECT_EQ(nullptr, text);
    set_allocation_failure_countdown(-1);
    // A null figure is refused.
    EXPECT_EQ(0, collect_token_classes(nullptr, &text));
    free_figure(&figure);
}
