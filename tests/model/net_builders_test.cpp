// Builders of nets and 3D models: parentless objects are new every time, an
// attached model is found again on its carrier, unsuitable carriers fail,
// and nothing is evaluated at creation.
#include "core/geometry/model3_objects.h"
#include "core/geometry/nets.h"
#include "core/model/builders.h"
#include "core/model/object_accessors.h"

#include "support/net_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Checks the net and 3D-model builders on the fixture's object list. Two parentless builds are
// compared by address. The attached-model builder then runs over a table of carriers, and the
// list's object count shows whether each call added an object. Null lists are passed last.
class NetBuildersTest : public NetFixture {};

TEST_F(NetBuildersTest, ParentlessObjectsAreNewAndAttachedModelsAreShared) {
    FigureObject *net = create_net(list);
    FigureObject *second_net = create_net(list);
    ASSERT_TRUE(net && second_net);
    // Two calls on the same list must give two distinct objects, so a parentless net is never
    // looked up again.
    EXPECT_NE(net, second_net);
    EXPECT_EQ(KIND_NET_FREE, net->kind);
    // get_net_data hands back the address of the net's data slot, and on a fresh net that slot
    // holds null.
    EXPECT_EQ(nullptr, *get_net_data(net));
    EXPECT_EQ(0, net->evaluated);

    FigureObject *model = create_free_model3(list);
    ASSERT_TRUE(model);
    EXPECT_NE(model, create_free_model3(list));
    EXPECT_EQ(0, get_model3_data(model)->width);
    EXPECT_EQ(nullptr, get_model3_data(model)->media_key);

    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 2, 0);
    FigureObject *segment = create_segment(list, a, b);
    FigureObject *line = create_line_by_two_points(list, a, b);
    FigureObject *number = make_test_number(list, 2, 0, 0);
    FigureObject *triangle = polygon({{0, 0}, {1, 0}, {0, 1}});
    FigureObject *square = polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    FigureObject *pentagon = polygon({{0, 0}, {2, 0}, {3, 1}, {1, 3}, {-1, 1}});
    // accepted is 1 where an attached model must be made. The carriers that must fail include a
    // full line, a pentagon, a number, the net built above and null.
    struct Case {
        const char *name;
        FigureObject *carrier;
        int accepted;
    } cases[] = {
        {"point", a, 1}, {"segment", segment, 1}, {"full line", line, 0},
        {"triangle", triangle, 1}, {"quadrilateral", square, 1}, {"pentagon", pentagon, 0},
        {"number", number, 0}, {"net", net, 0}, {"none", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken before the call, so a refusal must leave it unchanged and a success
        // must raise it by exactly one.
        int count = list->count;
        FigureObject *attached = create_attached_model3(list, c.carrier);
        EXPECT_EQ(c.accepted, attached != nullptr);
        if (!attached) {
            EXPECT_EQ(count, list->count);
            continue;
        }
        EXPECT_EQ(count + 1, list->count);
        EXPECT_EQ(0, attached->evaluated);
        // The second call on an accepted carrier must return the first model, and the next check
        // shows it added nothing.
        EXPECT_EQ(attached, create_attached_model3(list, c.carrier)) << "found again";
        EXPECT_EQ(count + 1, list->count);
    }
    // A null list makes both parentless builders return null.
    EXPECT_EQ(nullptr, create_net(nullptr));
    EXPECT_EQ(nullptr, create_free_model3(nullptr));
}

}  // namespace
