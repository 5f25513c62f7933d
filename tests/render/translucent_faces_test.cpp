// The queue and the splitting tree of translucent faces, read through the
// drawing order the GL drawing emits (no GL context needed).
#include "core/render/translucent_faces.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"

namespace {

TransparentTriangle triangle(const double (&v)[9], double red, int group = 3) {
    TransparentTriangle t = {};
    for (int i = 0; i < 9; ++i) t.vertices[i] = v[i];
    for (int i = 0; i < 3; ++i) t.normals[3 * i + 2] = 1;
    t.color[0] = red;
    t.color[3] = 0.5;
    t.group = group;
    return t;
}

int append(const double (&v)[9], double red, int group = 3) {
    const TransparentTriangle t = triangle(v, red, group);
    return append_transparent_triangle(&t);
}

void queue_quad(double x0, double x1, double z0, double z1, double red) {
    // Two triangles over x0..x1 and y -0.5..0.5, depth z0 at x0 to z1 at x1.
    append({x0, -0.5, z0, x1, -0.5, z1, x1, 0.5, z1}, red);
    append({x0, -0.5, z0, x1, 0.5, z1, x0, 0.5, z0}, red);
}

std::vector<int> drawing_order() {
    build_transparent_tree();
    std::vector<int> order(TRANSPARENT_POOL_SIZE);
    order.resize(order_transparent_faces(order.data(), (int)order.size()));
    return order;
}

double centroid(const TransparentTriangle &t, int axis) {
    return (t.vertices[axis] + t.vertices[3 + axis] + t.vertices[6 + axis]) / 3;
}

// The depth of the plane of quad a (red 0.25) or b (red 0.75) at x.
double depth_of_quad(double red, double x) { return red < 0.5 ? 0.5 + 0.25 * x : 0.5 - 0.25 * x; }

// Two quads crossing at x = 0: each is split by the other's plane, and every
// piece is drawn after every piece behind it.
TEST(TranslucentFaces, CrossingQuadsAreSplitAndDrawnFarToNear) {
    clear_transparent_queue();
    queue_quad(-1, 1, 0.25, 0.75, 0.25);  // a: nearer on the left
    queue_quad(-1, 1, 0.75, 0.25, 0.75);  // b: nearer on the right
    std::vector<int> order = drawing_order();
    ASSERT_GT(order.size(), 4u);
    for (size_t i = 0; i < order.size(); ++i) {
        const TransparentTriangle &earlier = get_transparent_node(order[i])->triangle;
        double x = centroid(earlier, 0);
        for (size_t j = i + 1; j < order.size(); ++j) {
            const TransparentTriangle &later = get_transparent_node(order[j])->triangle;
            if (later.color[0] == earlier.color[0]) continue;
            double later_x = centroid(later, 0);
            // Pieces of the two quads on the same side of the crossing.
            if ((x < 0) != (later_x < 0)) continue;
            SCOPED_TRACE(testing::Message() << "pieces " << order[i] << " then " << order[j]);
            EXPECT_GE(depth_of_quad(earlier.color[0], x), depth_of_quad(later.color[0], x));
        }
    }
    // Nothing of either quad is lost: the pieces cover both areas.
    double area[2] = {0, 0};
    for (int index : order) {
        const double *v = get_transparent_node(index)->triangle.vertices;
        double cross = (v[3] - v[0]) * (v[7] - v[1]) - (v[4] - v[1]) * (v[6] - v[0]);
        area[get_transparent_node(index)->triangle.color[0] < 0.5 ? 0 : 1] += fabs(cross) / 2;
    }
    EXPECT_NEAR(2, area[0], 1e-12);
    EXPECT_NEAR(2, area[1], 1e-12);
}

TEST(TranslucentFaces, CoplanarTrianglesAreDrawnTogetherInQueueOrder) {
    clear_transparent_queue();
    append({0, 0, 0.5, 1, 0, 0.5, 0, 1, 0.5}, 0.1);
    append({0, 0, 0.8, 1, 0, 0.8, 0, 1, 0.8}, 0.2);  // behind
    append({-1, 0, 0.5, 0, 0, 0.5, 0, -1, 0.5}, 0.3);
    append({5, 5, 0.5, 6, 5, 0.5, 5, 6, 0.5}, 0.4);
    std::vector<int> order = drawing_order();
    std::vector<double> reds;
    for (int index : order) reds.push_back(get_transparent_node(index)->triangle.color[0]);
    EXPECT_EQ((std::vector<double>{0.2, 0.1, 0.3, 0.4}), reds);
}

TEST(TranslucentFaces, GroupsOrderTheInsertionAndSliversAreDropped) {
    clear_transparent_queue();
    // Queued first, but group 4 makes a lower plane than group 0.
    append({0, 0, 0.2, 1, 0, 0.2, 0, 1, 0.2}, 0.4, 4);
    append({0, 0, 0.7, 1, 0, 0.7, 0, 1, 0.7}, 0.1, 0);
    // A sliver: three corners on one line, seen edge-on.
    append({0, 0, 0.1, 1, 1, 0.3, 2, 2, 0.5}, 0.9, 0);
    EXPECT_EQ(2, build_transparent_tree());
    EXPECT_EQ(0.1, get_transparent_node(0)->triangle.color[0]);
    std::vector<int> order = drawing_order();
    ASSERT_EQ(2u, order.size());
    EXPECT_EQ(0.1, get_transparent_node(order[0])->triangle.color[0]);
    EXPECT_EQ(0.4, get_transparent_node(order[1])->triangle.color[0]);
}

// The deepest tree: parallel triangles queued near to far each go below the
// last one. Built and walked without recursion; the 8,193rd is dropped.
TEST(TranslucentFaces, AFullQueueOfParallelTrianglesIsDrawnBackToFront) {
    clear_transparent_queue();
    for (int i = 0; i < TRANSPARENT_QUEUE_SIZE; ++i) {
        double z = (double)i / TRANSPARENT_QUEUE_SIZE;
        ASSERT_EQ(1, append({0, 0, z, 1, 0, z, 0, 1, z}, z));
    }
    EXPECT_EQ(0, append({0, 0, 1, 1, 0, 1, 0, 1, 1}, 1));
    EXPECT_EQ(TRANSPARENT_QUEUE_SIZE, get_transparent_queue_count());
    std::vector<int> order = drawing_order();
    ASSERT_EQ((size_t)TRANSPARENT_QUEUE_SIZE, order.size());
    for (size_t i = 1; i < order.size(); ++i)
        ASSERT_GT(get_transparent_node(order[i - 1])->triangle.color[0],
                  get_transparent_node(order[i])->triangle.color[0]);
    clear_transparent_queue();
    EXPECT_EQ(0, get_transparent_queue_count());
}

// Queued triangles are projected through the frame's view, faded and blinked,
// and take the missing normals from the others.
TEST(TranslucentFaces, QueuedTrianglesAreProjectedWithTheirAlphaAndNormals) {
    compute_gl_view(1000, 700, 800, 600, 0, 0, 0, 0, 90, 0, 1, 1);
    get_gl_view_state()->pass = 1;
    get_gl_view_state()->phase = 1;
    clear_transparent_queue();
    DrawStyle style = {};
    style.fill_color[0] = 0.5;
    style.fill_color[3] = 0.8;
    style.flags = 0x10;  // picked: alpha x 0.75 at phase 1
    const double v1[3] = {400, 300, 0}, v2[3] = {500, 300, 0}, v3[3] = {400, 400, 0};
    const double up[3] = {0, 0, 1}, side[3] = {1, 0, 0};
    ASSERT_EQ(1, queue_transparent_triangle(nullptr, v1, v2, v3, nullptr, nullptr, &style, 2));
    ASSERT_EQ(1, queue_transparent_triangle(side, v1, v2, v3, up, nullptr, &style, 2));
    style.fill_color[3] = 0;
    EXPECT_EQ(0, queue_transparent_triangle(side, v1, v2, v3, up, nullptr, &style, 2));
    ASSERT_EQ(2, get_transparent_queue_count());
    const TransparentTriangle *own = get_transparent_queue_entry(0);
    EXPECT_NEAR(0.6, own->color[3], 1e-7);
    EXPECT_EQ(2, own->group);
    EXPECT_NEAR(0, own->vertices[0], 1e-12);        // the page centre is the screen centre
    EXPECT_NEAR(0.2, own->vertices[3], 1e-12);      // 100 pixels of 1000
    EXPECT_NEAR(-2.0 / 7, own->vertices[7], 1e-12); // y down the page is down the screen
    // The face's own normal (v3 - v1) x (v2 - v1) for all three corners.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(own->normals[2], own->normals[3 * k + 2]);
    const TransparentTriangle *given = get_transparent_queue_entry(1);
    EXPECT_NE(given->normals[0], given->normals[3]);   // n1 kept
    EXPECT_EQ(given->normals[5], given->normals[8]);   // n3 takes n2
    get_gl_view_state()->pass = 0;
    get_gl_view_state()->phase = 0;
    clear_transparent_queue();
}

}  // namespace
