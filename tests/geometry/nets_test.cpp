// Nets: adding polygon faces, folding the cube cross closed, turning a face,
// moving, re-gluing, the 3D pick, drawing data, area, deep copy, and memory
// running out at every step of the editing operations.
#include "core/base/c_locale_numbers.h"
#include "core/geometry/net_text.h"
#include "core/geometry/nets.h"
#include "core/geometry/plane_outline.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/graph/kind_rows.h"
#include "core/model/object_accessors.h"

#include "support/net_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

// The value is pi/2 in radians, the fold that stands a hinged face square to its parent. The cube
// cross uses it, and it is the expected hinge angle after moving or regluing.
const double kRightAngle = 1.5707963267948966;

// Gives the whole net's state as one string, so a test can compare before and after an operation
// with a single equality. A net with no graph yet reads as "no graph". The written buffer is
// copied into the std::string and then released here.
std::string net_text(FigureObject *net) {
    if (!*get_net_data(net)) return "no graph";
    char *text = nullptr;
    EXPECT_EQ(1, write_net_text(net, &text));
    std::string result = text ? text : "";
    release_core_text(text);
    return result;
}

// Adds two readers over a net. graph gives the net's graph pointer, which is null until the first
// face is added. face_count gives -1 when the read fails, because count starts at -1 and the
// read's result is not checked.
class NetsTest : public NetFixture {
protected:
    NetGraph *graph(FigureObject *net) { return *get_net_data(net); }
    int face_count(FigureObject *net) {
        int count = -1;
        read_net_face_count(net, &count);
        return count;
    }
};

// An empty net is defined but has no graph. The first face becomes the root, with id 1 and hinge
// angle 0. A face that shares an edge with it gets id 2 and NET_INITIAL_HINGE_ANGLE.
TEST_F(NetsTest, FirstFaceIsTheFlatRootAndTheNextHingesAtTenDegrees) {
    FigureObject *net = create_net(list);
    ASSERT_TRUE(net);
    EXPECT_EQ(nullptr, graph(net));
    ASSERT_EQ(1, is_object_defined(net));

    int id = 0;
    ASSERT_EQ(1, add_net_face(&id, polygon({{0, 0}, {2, 0}, {0, 2}}), net));
    EXPECT_EQ(1, id);
    // Shares the hypotenuse within 0.015, in the other direction.
    ASSERT_EQ(1, add_net_face(&id, polygon({{2.01, 0}, {2, 2}, {0, 2.01}}), net));
    EXPECT_EQ(2, id);
    int root = 0;
    ASSERT_EQ(1, query_net_root_face_id(net, &root));
    EXPECT_EQ(1, root);
    double angle = -1;
    // read_net_hinge_angle takes the face id last.
    ASSERT_EQ(1, read_net_hinge_angle(net, &angle, 2));
    EXPECT_DOUBLE_EQ(NET_INITIAL_HINGE_ANGLE, angle);
    ASSERT_EQ(1, read_net_hinge_angle(net, &angle, 1));
    EXPECT_EQ(0, angle);
    // The axis is the parent's edge in the parent's vertex order.
    const NetHinge *hinge = find_net_face(graph(net), 2)->parent_hinge;
    // The root's corners run (0,0), (2,0), (0,2), so its shared edge goes from (2,0) to (0,2). The
    // axis keeps that direction even though the child lists the same edge the other way round,
    // with near-equal corners.
    EXPECT_EQ(2, hinge->axis_start.x);
    EXPECT_EQ(0, hinge->axis_end.x);
    EXPECT_EQ(2, hinge->axis_end.y);

    ASSERT_EQ(1, is_object_defined(net));
    Point3D normal, *vertices = nullptr;
    int count = 0, convex = 0;
    // The root is folded into the page: three corners, convex, normal +z and every z equal to 0.
    ASSERT_EQ(1, read_net_face(net, &normal, 1, &count, &vertices, &convex));
    EXPECT_EQ(3, count);
    EXPECT_EQ(1, convex);
    EXPECT_EQ(1, normal.z);
    for (int i = 0; i < count; ++i) EXPECT_EQ(0, vertices[i].z);
    release_block(vertices);
    // The child rises above the page, away from the root.
    ASSERT_EQ(1, read_net_face(net, &normal, 2, &count, &vertices, &convex));
    // Vertex 1 of the child is (2, 2), its only corner off the shared edge, so it is the corner
    // the fold lifts clearly above 0.
    for (int i = 0; i < count; ++i) EXPECT_GE(vertices[i].z, 0);
    EXPECT_GT(vertices[1].z, 0.1);
    release_block(vertices);
    // Stores are refused for the root, for a NaN or infinite angle, and for id 7, which has no
    // face.
    EXPECT_EQ(0, store_net_hinge_angle(1.0, net, 1)) << "the root has no hinge";
    EXPECT_EQ(0, store_net_hinge_angle(NAN, net, 2));
    EXPECT_EQ(0, store_net_hinge_angle(INFINITY, net, 2));
    EXPECT_EQ(0, store_net_hinge_angle(1.0, net, 7));
}

TEST_F(NetsTest, PolygonsThatCannotBeFacesAreRefusedAndLeaveTheNetAsItWas) {
    FigureObject *net = create_net(list);
    int id = 0;
    // Clockwise: stored counter-clockwise; the flat vertex (1, 0) goes.
    ASSERT_EQ(1, add_net_face(&id, polygon({{0, 0}, {0, 1}, {2, 1}, {2, 0}, {1, 0}}), net));
    // The corners are given clockwise, and (1,0) lies on the closing side from (2,0) back to
    // (0,0). The stored outline drops it and keeps four corners with signed area +2,
    // counter-clockwise.
    const PolygonData *outline = &graph(net)->faces[0]->outline;
    ASSERT_EQ(4, outline->vertex_count);
    double area = 0;
    compute_signed_area(outline->vertex_count, outline->vertices, &area);
    EXPECT_DOUBLE_EQ(2, area);
    std::string before = net_text(net);

    // Each case is a polygon that must be refused. asked_id is the id requested through
    // attach_polygon_to_net, and 1 is already taken by the root. "shares one corner only" touches
    // the face at (2,1) but has no common edge, and "all flat" has three collinear corners.
    struct Case {
        const char *name;
        std::vector<Point2D> corners;
        int asked_id;
    } cases[] = {
        {"not convex", {{2, 0}, {4, 0}, {3, 0.5}, {4, 1}, {2, 1}}, 0},
        {"shares no edge", {{5, 5}, {6, 5}, {6, 6}}, 0},
        {"shares one corner only", {{2, 1}, {3, 1}, {3, 2}}, 0},
        {"id taken", {{2, 0}, {3, 0}, {2, 1}}, 1},
        {"all flat", {{2, 0}, {3, 0}, {4, 0}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int asked = c.asked_id;
        // A refusal returns 0, writes -1 into the id and leaves the net's text exactly as it was.
        EXPECT_EQ(0, attach_polygon_to_net(net, polygon(c.corners), &asked));
        EXPECT_EQ(-1, asked);
        EXPECT_EQ(before, net_text(net));
    }
    // add_net_face refuses a null polygon the same way.
    EXPECT_EQ(0, add_net_face(&id, nullptr, net));
    EXPECT_EQ(-1, id);
}

TEST_F(NetsTest, IdsFillTheFirstGapAndBatchesAttachInLaterPasses) {
    FigureObject *net = create_net(list);
    int id = 1;
    // attach_polygon_to_net keeps a requested id while it is free: 1, then 3, leaving 2 as a gap.
    ASSERT_EQ(1, attach_polygon_to_net(net, polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), &id));
    id = 3;
    ASSERT_EQ(1, attach_polygon_to_net(net, polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}}), &id));
    EXPECT_EQ(3, id);
    // add_net_face ignores the 77 passed in and fills the gap at 2.
    id = 77;
    ASSERT_EQ(1, add_net_face(&id, polygon({{0, 1}, {1, 1}, {1, 2}, {0, 2}}), net));
    EXPECT_EQ(2, id) << "the tools' adder always takes the first free id";

    // The far square only touches the middle one, which comes after it.
    FigureObject *batch[] = {polygon({{4, 0}, {5, 0}, {5, 1}, {4, 1}}), nullptr,
                             polygon({{2, 0}, {3, 0}, {3, 1}, {2, 1}}),
                             polygon({{3, 0}, {4, 0}, {4, 1}, {3, 1}}),
                             polygon({{9, 9}, {10, 9}, {10, 10}})};
    // Ids 1, 2 and 3 are taken. The square at x 4..5 only shares an edge with the square at x
    // 3..4, which comes later, so it attaches in a later pass. The null entry and the far triangle
    // attach nowhere, yet the batch still returns 1 with 3 + 3 = 6 faces, and check_net_graph_tree
    // confirms the result is a tree.
    ASSERT_EQ(1, add_net_faces(batch, 5, net));
    EXPECT_EQ(6, face_count(net));
    EXPECT_EQ(1, check_net_graph_tree(graph(net)));
    FigureObject *strangers[] = {polygon({{9, 9}, {10, 9}, {10, 10}})};
    std::string before = net_text(net);
    // A batch where nothing attaches returns 0, and so does a count of 0; neither changes the
    // text.
    EXPECT_EQ(0, add_net_faces(strangers, 1, net));
    EXPECT_EQ(0, add_net_faces(strangers, 0, net));
    EXPECT_EQ(before, net_text(net));
}

TEST_F(NetsTest, BatchesFillEveryGapInTurn) {
    FigureObject *net = create_net(list);
    // Ids 1 and 4 are taken first. The three new squares fill 2 and 3 and then go on to 5. Read by
    // index, new faces follow the existing ones in order, giving 1, 4, 2, 3, 5.
    int id = 1;
    ASSERT_EQ(1, attach_polygon_to_net(net, polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), &id));
    id = 4;
    ASSERT_EQ(1, attach_polygon_to_net(net, polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}}), &id));
    FigureObject *batch[] = {polygon({{2, 0}, {3, 0}, {3, 1}, {2, 1}}), polygon({{3, 0}, {4, 0}, {4, 1}, {3, 1}}),
                             polygon({{4, 0}, {5, 0}, {5, 1}, {4, 1}})};
    ASSERT_EQ(1, add_net_faces(batch, 3, net));
    const int expected[] = {1, 4, 2, 3, 5};
    ASSERT_EQ(5, face_count(net));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        int read = 0;
        ASSERT_EQ(1, read_net_face_id(net, i, &read));
        EXPECT_EQ(expected[i], read);
    }
}

// Like net_text, but for a bare graph. It yields an empty string when no text comes back.
std::string graph_text(const NetGraph *graph) {
    char *text = nullptr;
    EXPECT_EQ(1, write_net_graph_text(graph, &text));
    std::string result = text ? text : "";
    release_core_text(text);
    return result;
}

// A large batch finds its parents through the faces' corners filed by place;
// it must attach every face where adding the polygons one by one, pass after
// pass, would: same parent (the first face in order sharing an edge), same
// edge, same id. Corners are jittered within the match tolerance across the
// filing cells' borders, squares are shuffled so that several passes run,
// some squares are split into triangles and a few polygons lie apart.
TEST_F(NetsTest, LargeBatchesAttachAsFacesAddedOneByOne) {
    // A fixed-seed linear congruential generator, so the jitter and the shuffle are the same on
    // every run. next(n) gives a value in [0, n) taken from the state's bits 16 and up.
    unsigned seed = 7;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 16) % (unsigned)n);
    };
    // next(1001) - 500 lies in -500..500, so each corner moves by at most 0.005 in each axis.
    // Neighbours' copies of a shared corner can therefore differ by up to 0.01.
    auto jitter = [&]() { return (next(1001) - 500) * 0.00001; };
    std::vector<FigureObject *> polygons;
    const double side = 0.3;
    // A 15 by 15 grid of squares of side 0.3, with every corner jittered on its own.
    for (int gx = 0; gx < 15; ++gx)
        for (int gy = 0; gy < 15; ++gy) {
            Point2D c[4];
            const int dx[4] = {0, 1, 1, 0}, dy[4] = {0, 0, 1, 1};
            for (int k = 0; k < 4; ++k) c[k] = {(gx + dx[k]) * side + jitter(), (gy + dy[k]) * side + jitter()};
            // Squares where gx + gy is 3, 10, 17 or 24 are cut along the c0-c2 diagonal. That is 4
            // + 11 + 12 + 5 = 32 squares, giving 225 + 32 = 257 grid polygons.
            if ((gx + gy) % 7 == 3) {
                polygons.push_back(polygon({c[0], c[1], c[2]}));
                polygons.push_back(polygon({c[0], c[2], c[3]}));
            } else {
                polygons.push_back(polygon({c[0], c[1], c[2], c[3]}));
            }
        }
    // Three unit triangles near (50, 50). Neighbouring ones meet only at one corner, such as (51,
    // 50), so none of them can attach.
    for (int k = 0; k < 3; ++k) polygons.push_back(polygon({{50.0 + k, 50}, {51.0 + k, 50}, {51.0 + k, 51}}));
    for (FigureObject *p : polygons) ASSERT_EQ(1, is_object_defined(p));
    // A Fisher-Yates shuffle driven by next.
    for (size_t i = polygons.size() - 1; i > 0; --i) std::swap(polygons[i], polygons[(size_t)next((int)i + 1)]);

    struct Case {
        const char *name;
        int start_faces;  // added one by one before the batch, ids with gaps
    } cases[] = {{"new net", 0}, {"net with faces", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetGraph *start = nullptr;
        int placed = 0;
        for (size_t i = 0; i < polygons.size() && placed < c.start_faces; ++i) {
            // The start faces take ids 2, 4 and 6. Polygons that do not yet fit the growing start
            // graph are skipped, because add_polygon_face returns 0 for them.
            int id = 2 * placed + 2;
            placed += add_polygon_face(&start, polygons[i], &id, NET_INITIAL_HINGE_ANGLE);
        }
        ASSERT_EQ(c.start_faces, placed);
        NetGraph *batched = nullptr, *one_by_one = nullptr;
        // Each side gets its own deep copy of the start graph. With no start faces, both begin
        // null.
        if (start) {
            ASSERT_EQ(1, copy_net_graph(&start, &batched));
            ASSERT_EQ(1, copy_net_graph(&start, &one_by_one));
        }
        EXPECT_EQ(1, add_polygon_faces(&batched, polygons.data(), (int)polygons.size(), NET_INITIAL_HINGE_ANGLE));
        std::vector<char> added(polygons.size(), 0);
        // The reference adds polygons one at a time, pass after pass, until a pass adds nothing.
        // The check runs before the final empty pass is counted, so passes counts only passes that
        // made progress, and at least 3 are expected.
        for (int progress = 1, passes = 0; progress; ++passes) {
            progress = 0;
            for (size_t i = 0; i < polygons.size(); ++i) {
                int id = 0;
                if (!added[i] && add_polygon_face(&one_by_one, polygons[i], &id, NET_INITIAL_HINGE_ANGLE)) {
                    added[i] = 1;
                    progress = 1;
                }
            }
            if (!progress) {
                EXPECT_LT(2, passes) << "the shuffle should need several passes";
            }
        }
        ASSERT_TRUE(batched && one_by_one);
        // Equal face counts and equal full text mean every face has the same parent, edge and id.
        ASSERT_LT(200, batched->face_count);
        EXPECT_EQ(one_by_one->face_count, batched->face_count);
        EXPECT_EQ(graph_text(one_by_one), graph_text(batched));
        // start is still null in the "new net" case.
        free_net_graph(&start);
        free_net_graph(&batched);
        free_net_graph(&one_by_one);
    }
}

TEST_F(NetsTest, CubeCrossAtRightAnglesFoldsClosed) {
    FigureObject *net = cube_net(kRightAngle);
    ASSERT_EQ(1, is_object_defined(net));
    // A tolerance of 1e-9 is used. Every folded corner must meet exactly two corners of other
    // faces, giving both a fewest and a most of 2.
    NetClosure closure = measure_net_closure(graph(net), 1e-9);
    EXPECT_EQ(2, closure.fewest_partners) << "every corner of the cube joins three faces";
    EXPECT_EQ(2, closure.most_partners);
    double area = 0;
    // Six unit squares give an area of 6, whatever the fold.
    ASSERT_EQ(1, compute_net_area(net, &area));
    EXPECT_NEAR(6, area, 1e-12);
    // Every face lies on a side of the unit cube over the root.
    for (int i = 0; i < graph(net)->face_count; ++i) {
        const NetFace *face = graph(net)->faces[i];
        for (int v = 0; v < face->vertex3_count; ++v) {
            // |c - 0.5| = 0.5 holds only for c = 0 or c = 1, so every corner must sit on a corner
            // of the unit cube.
            EXPECT_NEAR(0.5, fabs(face->vertices3[v].x - 0.5), 1e-9);
            EXPECT_NEAR(0.5, fabs(face->vertices3[v].y - 0.5), 1e-9);
            EXPECT_NEAR(0.5, fabs(face->vertices3[v].z - 0.5), 1e-9);
        }
    }
    // At 10 degrees it is nearly flat and open.
    FigureObject *open = cube_net(NET_INITIAL_HINGE_ANGLE);
    // At the initial hinge angle, some corner meets no other face (fewest_partners is 0).
    ASSERT_EQ(1, is_object_defined(open));
    EXPECT_EQ(0, measure_net_closure(graph(open), 1e-9).fewest_partners);
}

TEST_F(NetsTest, ReglueClosesACubeFoldedAFewDegreesOff) {
    struct Case {
        const char *name;
        double off[5];   // added to 90 degrees, hinge by hinge
    } cases[] = {
        {"all under", {-4, -3, -5, -2, -4}},
        {"all over", {3, 5, 2, 4, 3}},
        {"mixed", {-3, 4, 2, -5, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *net = cube_net(kRightAngle);
        // Faces 2..6 are the hinged ones. Each is set to 90 degrees plus its case's offset,
        // converted to radians.
        for (int face = 2; face <= 6; ++face)
            store_net_hinge_angle(kRightAngle + c.off[face - 2] * DEGREES_TO_RADIANS, net, face);
        // The angles are stored straight into the net, so its dependants are invalidated before it
        // is evaluated again.
        invalidate_dependants(net);
        ASSERT_EQ(1, is_object_defined(net));
        double before = measure_net_closure(graph(net), 1e-9).widest_gap;
        // The gap must be real at first (over 0.02) and below a tenth of that after regluing. Each
        // hinge must also end within 1.5 degrees of a right angle.
        ASSERT_GT(before, 0.02);
        ASSERT_EQ(1, reglue_net(net));
        ASSERT_EQ(1, is_object_defined(net));
        double after = measure_net_closure(graph(net), 1e-9).widest_gap;
        EXPECT_LT(after, before / 10);
        for (int face = 2; face <= 6; ++face) {
            double angle = 0;
            read_net_hinge_angle(net, &angle, face);
            EXPECT_NEAR(kRightAngle, angle, 1.5 * DEGREES_TO_RADIANS);
        }
    }
    // A closed cube has nothing left to glue.
    FigureObject *closed = cube_net(kRightAngle);
    // On a cube already closed, reglue_net succeeds and the text is unchanged.
    std::string before = net_text(closed);
    ASSERT_EQ(1, reglue_net(closed));
    EXPECT_EQ(before, net_text(closed));
}

TEST_F(NetsTest, TurningAFaceTowardsAPointPutsThePointInItsPlane) {
    FigureObject *net = cube_net(NET_INITIAL_HINGE_ANGLE);
    ASSERT_EQ(1, is_object_defined(net));
    struct Case {
        const char *name;
        int face;
        Point3D target;
    } cases[] = {
        {"right face straight up", 2, {1, 0.5, 3}},
        {"top face leaning out", 4, {0.5, 3, 1}},
        {"back face over the root", 6, {0.2, 0.5, 1}},
        {"below the page", 5, {0.5, -2, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Face 1 is the root and cannot turn, so each case turns a hinged face. The last case aims
        // below the page.
        ASSERT_EQ(1, fold_net_face(net, &c.target, c.face));
        ASSERT_EQ(1, is_object_defined(net));
        Point3D start, end, normal;
        ASSERT_EQ(1, get_net_hinge_axis(net, c.face, &start, &end, &normal));
        // The dot product of the face normal with (target - axis start) is the target's offset
        // from the face's plane. Zero means the turned face's plane contains the target.
        double offset = normal.x * (c.target.x - start.x) + normal.y * (c.target.y - start.y) +
                        normal.z * (c.target.z - start.z);
        EXPECT_NEAR(0, offset, 1e-9);
    }
    // A point on the hinge axis gives no direction.
    Point3D start, end, normal;
    // The axis midpoint and the axis start lie on the hinge line, so neither gives a direction and
    // both are refused, as is a NaN coordinate. The root has no hinge, and get_net_hinge_axis is
    // expected to leave zeroes in its outputs there.
    ASSERT_EQ(1, get_net_hinge_axis(net, 2, &start, &end, &normal));
    Point3D middle = {(start.x + end.x) / 2, (start.y + end.y) / 2, (start.z + end.z) / 2};
    EXPECT_EQ(0, fold_net_face(net, &middle, 2));
    EXPECT_EQ(0, fold_net_face(net, &start, 2));
    Point3D far = {NAN, 0, 0};
    EXPECT_EQ(0, fold_net_face(net, &far, 2));
    Point3D above = {0.5, 0.5, 2};
    EXPECT_EQ(0, fold_net_face(net, &above, 1)) << "the root has no hinge";
    EXPECT_EQ(0, get_net_hinge_axis(net, 1, &start, &end, &normal));
    EXPECT_EQ(0, start.x + end.x + normal.z);
}

TEST_F(NetsTest, MovingKeepsTheAnglesAndRefoldsFromTheMovedRoot) {
    FigureObject *net = cube_net(kRightAngle);
    ASSERT_EQ(1, is_object_defined(net));
    // Records every folded corner, face by face, to compare after the move.
    std::vector<Point3D> before;
    for (int i = 0; i < graph(net)->face_count; ++i)
        for (int v = 0; v < graph(net)->faces[i]->vertex3_count; ++v)
            before.push_back(graph(net)->faces[i]->vertices3[v]);
    Point2D shift = {3, -2};
    // move_net leaves the net unevaluated, and is_object_defined refolds it from the moved root.
    ASSERT_EQ(1, move_net(&shift, net));
    EXPECT_EQ(0, net->evaluated);
    ASSERT_EQ(1, is_object_defined(net));
    size_t k = 0;
    for (int i = 0; i < graph(net)->face_count; ++i) {
        double angle = 0;
        read_net_hinge_angle(net, &angle, graph(net)->faces[i]->id);
        // The root keeps angle 0 and every hinge keeps pi/2. Each corner moves by exactly (3, -2),
        // with z unchanged.
        EXPECT_DOUBLE_EQ(i == 0 ? 0 : kRightAngle, angle);
        for (int v = 0; v < graph(net)->faces[i]->vertex3_count; ++v, ++k) {
            const Point3D &p = graph(net)->faces[i]->vertices3[v];
            EXPECT_NEAR(before[k].x + 3, p.x, 1e-12);
            EXPECT_NEAR(before[k].y - 2, p.y, 1e-12);
            EXPECT_NEAR(before[k].z, p.z, 1e-12);
        }
    }
    // After one shift of 1.7e308, the same shift again would push x to about 3.4e308, past the
    // largest double. So it is refused like the infinite and NaN shifts, and the text stays the
    // same.
    Point2D far = {1.7e308, 0};
    ASSERT_EQ(1, move_net(&far, net));
    std::string text = net_text(net);
    for (Point2D bad : {Point2D{INFINITY, 0}, Point2D{0, NAN}, far}) {
        SCOPED_TRACE(bad.x);
        EXPECT_EQ(0, move_net(&bad, net)) << "non-finite, or beyond the largest double";
        EXPECT_EQ(text, net_text(net));
    }
}

TEST_F(NetsTest, RayPickFindsTheNearestFoldedFace) {
    FigureObject *net = cube_net(kRightAngle);
    ASSERT_EQ(1, is_object_defined(net));
    struct Case {
        const char *name;
        Point3D start, end;
        int hit;
        int face;
        double t;
    } cases[] = {
        {"down through the lid", {0.5, 0.5, 5}, {0.5, 0.5, -5}, 1, 6, 0.4},
        {"up through the bottom", {0.3, 0.3, -5}, {0.3, 0.3, 5}, 1, 1, 0.5},
        {"sideways through the left wall", {-4, 0.5, 0.5}, {6, 0.5, 0.5}, 1, 3, 0.4},
        {"beside the cube", {3, 3, 5}, {3, 3, -5}, 0, 0, 0},
        {"stops short", {0.5, 0.5, 5}, {0.5, 0.5, 2}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs are pre-filled with 9s, so the test sees what ray_pick_net writes on a hit
        // and on a miss.
        PickPart part = {9, 9, 9};
        double t = -1;
        Point3D hit = {9, 9, 9};
        // t is the fraction along start to end. For example, the lid at z 1 is 4 of the 10 units
        // down from z 5, so t = 0.4. The bottom at z 0 gives 0.5, and the wall at x 0 gives 0.4.
        // "stops short" ends at z 2, above the lid.
        EXPECT_EQ(c.hit, ray_pick_net(net, &hit, &c.start, &c.end, &t, &part));
        EXPECT_EQ(c.hit ? PART_NET_FACE : 0, part.code);
        EXPECT_EQ(c.face, part.index);
        EXPECT_EQ(0, part.extra);
        EXPECT_NEAR(c.t, t, 1e-12);
        if (!c.hit) {
            EXPECT_EQ(0, hit.x + hit.y + hit.z);
        }
    }
}

TEST_F(NetsTest, DrawingShowsTheFirstFoldedFaceInView) {
    FigureObject *net = cube_net(kRightAngle);
    ASSERT_EQ(1, is_object_defined(net));
    DrawShape shape;
    clear_draw_shape(&shape);
    // The box is given as x and y minimum, then x and y maximum. The four returned points sit at x
    // 1.2 or 1.8 (the box's sides, within 0.3 of 1.5) and at y 0 or 1, which is the square from x
    // 1 to 2 cut by the box.
    Box2D right = {1.2, -0.5, 1.8, 1.5};   // across the right square only
    ASSERT_EQ(1, clip_net_to_rect(net, &shape, &right));
    ASSERT_EQ(4, shape.count);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(1.5, shape.polyline[2 * i], 0.3 + 1e-12);
        EXPECT_EQ(0.5, fabs(shape.polyline[2 * i + 1] - 0.5)) << "the bottom and top sides";
    }
    release_draw_shape(&shape);
    Box2D away = {20, 20, 21, 21};
    // A box away from the net returns 0 and leaves the shape empty with a null polyline. A null
    // shape is refused.
    EXPECT_EQ(0, clip_net_to_rect(net, &shape, &away));
    EXPECT_EQ(0, shape.count);
    EXPECT_EQ(nullptr, shape.polyline);
    EXPECT_EQ(0, clip_net_to_rect(net, nullptr, &right));
}

TEST_F(NetsTest, DeepCopyIsEqualAndIndependent) {
    FigureObject *net = cube_net(kRightAngle);
    ASSERT_EQ(1, is_object_defined(net));
    NetGraph *copy = nullptr;
    // copy_net_graph takes pointers to the source and destination graph pointers.
    ASSERT_EQ(1, copy_net_graph(get_net_data(net), &copy));
    ASSERT_EQ(1, check_net_graph_tree(copy));
    char *text = nullptr;
    ASSERT_EQ(1, write_net_graph_text(copy, &text));
    EXPECT_EQ(net_text(net), text);
    release_core_text(text);
    // The folded state and the 3D corners are copied too, not just the flat layout.
    EXPECT_EQ(1, copy->faces[5]->folded);
    EXPECT_EQ(graph(net)->faces[5]->vertices3[2].z, copy->faces[5]->vertices3[2].z);
    Point2D shift = {1, 1};
    // Moving the copy leaves the original's first corner at x 0, so no outline storage is shared.
    translate_net_graph(copy, &shift);
    EXPECT_EQ(0, graph(net)->faces[0]->outline.vertices[0].x);
    // Copying over an existing graph replaces it; an empty source empties.
    ASSERT_EQ(1, copy_net_graph(get_net_data(net), &copy));
    EXPECT_EQ(0, copy->faces[0]->outline.vertices[0].x);
    NetGraph *none = nullptr;
    ASSERT_EQ(1, copy_net_graph(&none, &copy));
    EXPECT_EQ(nullptr, copy);
}

// Runs `operation` with memory running out after 0, 1, 2 ... allocations
// until it succeeds; after each failure the net's text must be as before.
template <typename Operation>
void expect_atomic_under_memory_failure(FigureObject *net, Operation operation) {
    // The countdown is reset to -1 before the check, so the allocation inside net_text is not made
    // to fail. Up to 500 budgets are tried.
    std::string before = net_text(net);
    for (long successes = 0; successes < 500; ++successes) {
        set_allocation_failure_countdown(successes);
        int result = operation();
        set_allocation_failure_countdown(-1);
        if (result == 1) return;
        ASSERT_EQ(before, net_text(net)) << "after " << successes << " allocations";
    }
    FAIL() << "never succeeded";
}

TEST_F(NetsTest, MemoryRunningOutAtAnyStepLeavesTheNetAsItWas) {
    std::vector<std::vector<Point2D>> squares = cube_cross_squares();
    FigureObject *net = create_net(list);
    std::vector<FigureObject *> faces;
    for (const auto &square : squares) {
        faces.push_back(polygon(square));
        ASSERT_EQ(1, is_object_defined(faces.back()));
    }
    // The first face creates the graph.
    expect_atomic_under_memory_failure(net, [&] {
        int id = 0;
        return add_polygon_face(get_net_data(net), faces[0], &id, NET_INITIAL_HINGE_ANGLE);
    });
    // The second face hinges to the first.
    expect_atomic_under_memory_failure(net, [&] {
        int id = 0;
        return add_polygon_face(get_net_data(net), faces[1], &id, NET_INITIAL_HINGE_ANGLE);
    });
    // The remaining four squares are added as one batch, starting at faces[2].
    expect_atomic_under_memory_failure(net, [&] {
        return add_polygon_faces(get_net_data(net), faces.data() + 2, 4, NET_INITIAL_HINGE_ANGLE);
    });
    ASSERT_EQ(6, face_count(net));
    // The target already holds one triangle. A failed copy must leave that triangle, and a full
    // copy must read the same as the source.
    FigureObject *target = create_net(list);
    int id = 0;
    ASSERT_EQ(1, add_net_face(&id, polygon({{7, 7}, {8, 7}, {8, 8}}), target));
    expect_atomic_under_memory_failure(target, [&] { return copy_net_graph(get_net_data(net), get_net_data(target)); });
    EXPECT_EQ(net_text(net), net_text(target));
    // Every hinge is set 0.05 radians short of a right angle so reglue has gaps to close. The net
    // is invalidated inside each attempt, so every try starts from a refolded net.
    for (int face = 2; face <= 6; ++face) store_net_hinge_angle(kRightAngle - 0.05, net, face);
    expect_atomic_under_memory_failure(net, [&] {
        invalidate_dependants(net);
        return reglue_net_faces(net);
    });
}

// A strip of `count` unit squares, each hinged to the one before.
std::string strip_text(int count, double angle) {
    // Square i spans x from i-1 to i, and its link names parent i-1 and the shared side at x =
    // i-1. For example, i = 2 gives
    // "node(2,4,(1,0),(2,0),(2,1),(1,1));link(2,1,0.001,(1,0),(1,1));". The angle uses %.17g, so
    // the double reads back exactly.
    std::string text;
    char buffer[256];
    for (int i = 1; i <= count; ++i) {
        snprintf(buffer, sizeof buffer, "node(%d,4,(%d,0),(%d,0),(%d,1),(%d,1));", i, i - 1, i, i, i - 1);
        text += buffer;
        if (i > 1) {
            format_c_locale(buffer, sizeof buffer, "link(%d,%d,%.17g,(%d,0),(%d,1));", i, i - 1, angle, i - 1, i - 1);
            text += buffer;
        }
    }
    return text;
}

// text is input. ok is written by the thread and read only after it is joined.
struct ChainRun {
    const char *text;
    int ok;
};

// ok is 1 only when reading, folding from the root, copying and the tree check all return 1. &&
// skips the later steps after a failure, and both graphs are freed either way.
void *fold_copy_and_free_chain(void *argument) {
    ChainRun *run = static_cast<ChainRun *>(argument);
    NetGraph *graph = nullptr, *copy = nullptr;
    run->ok = read_net_text(&graph, run->text) == 1 && fold_net_subtree(find_net_root(graph)) == 1 &&
              copy_net_graph(&graph, &copy) == 1 && check_net_graph_tree(copy) == 1;
    free_net_graph(&graph);
    free_net_graph(&copy);
    return nullptr;
}

TEST(NetChains, LongChainsFoldCopyAndFreeOnASmallStack) {
    // 40,000 faces in one chain on a 256 KiB stack: any walk that recursed
    // once per face would overflow it.
    std::string text = strip_text(40000, 0.001);
    // A 256 KiB stack for the worker thread. The result is read only after pthread_join.
    ChainRun run = {text.c_str(), 0};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, &attributes, fold_copy_and_free_chain, &run));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(1, run.ok);
}

// Nets of the tetrahedron and of a square pyramid with slanted hinges fold
// closed at the angle the faces make with their neighbours, the far corners
// meeting at the apex, whatever way round the triangles were drawn.
TEST_F(NetsTest, TriangleNetsFoldClosedAtTheirDihedralAngles) {
    // h is the height of an equilateral triangle of side 1.
    const double h = sqrt(3.0) / 2;
    struct Case {
        const char *name;
        std::vector<std::vector<Point2D>> faces;
        double angle;   // fold of every hinge from flat
        Point3D apex;
    };
    // The square pyramid of edge 1 with equilateral sides: its height is
    // 1/sqrt 2 and a side meets the base at arccos(1/sqrt 3).
    const Case cases[] = {
        {"tetrahedron",
         {{{0, 0}, {1, 0}, {0.5, h}}, {{1, 0}, {0, 0}, {0.5, -h}}, {{0.5, h}, {1.5, h}, {1, 0}},
          {{0, 0}, {0.5, h}, {-0.5, h}}},
         M_PI - acos(1.0 / 3.0), {0.5, h / 3, sqrt(2.0 / 3.0)}},
        {"square pyramid",
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {0.5, -h}, {1, 0}}, {{1, 0}, {1 + h, 0.5}, {1, 1}},
          {{1, 1}, {0.5, 1 + h}, {0, 1}}, {{0, 1}, {-h, 0.5}, {0, 0}}},
         M_PI - acos(1 / sqrt(3.0)), {0.5, 0.5, 1 / sqrt(2.0)}},
    };
    // The tetrahedron folds at about 180 - 70.53 = 109.47 degrees, with its apex sqrt(2/3), about
    // 0.816, above the base's centre. The pyramid folds at about 180 - 54.74 = 125.26 degrees.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *net = create_net(list);
        for (const auto &corners : c.faces) {
            int id = 0;
            ASSERT_EQ(1, add_net_face(&id, polygon(corners), net));
        }
        NetGraph *g = graph(net);
        ASSERT_EQ((int)c.faces.size(), g->face_count);
        for (int i = 0; i < g->face_count; ++i)
            if (g->faces[i]->parent_hinge) {
                // Only hinged faces get the angle, because storing on the root is refused.
                ASSERT_EQ(1, store_net_hinge_angle(c.angle, net, g->faces[i]->id));
            }
        invalidate_dependants(net);
        ASSERT_EQ(1, evaluate_object(net));
        ASSERT_EQ(1, is_object_defined(net));
        // Each side's corner off the root lies on the apex.
        for (int i = 1; i < g->face_count; ++i) {
            // Starting at index 1 skips the root. The nearest folded corner of every other face
            // must be within 1e-9 of the apex.
            const NetFace *face = g->faces[i];
            double nearest = 1e300;
            for (int v = 0; v < face->vertex3_count; ++v) {
                const Point3D &p = face->vertices3[v];
                nearest = fmin(nearest, sqrt((p.x - c.apex.x) * (p.x - c.apex.x) + (p.y - c.apex.y) * (p.y - c.apex.y) +
                                             (p.z - c.apex.z) * (p.z - c.apex.z)));
            }
            EXPECT_NEAR(0, nearest, 1e-9) << "face " << face->id;
        }
    }
}
}  // namespace

namespace {

// The rows of the kind table reach the net's own functions.
TEST_F(NetsTest, KindTableRowsReachTheNet) {
    // ray_pick_object takes its arguments in a different order from ray_pick_net. It hits the lid,
    // face 6, at z 1.
    FigureObject *net = cube_net(kRightAngle);
    Point3D start = {0.5, 0.5, 5}, end = {0.5, 0.5, -5}, hit;
    PickPart part;
    double t = 0;
    ASSERT_EQ(1, ray_pick_object(&part, &start, &end, net, &t, &hit));
    EXPECT_EQ(PART_NET_FACE, part.code);
    EXPECT_EQ(6, part.index);
    EXPECT_NEAR(1, hit.z, 1e-12);
    Point3D aside = {9, 9, 5}, below = {9, 9, -5};
    // A miss zeroes the part code, the part index and t.
    EXPECT_EQ(0, ray_pick_object(&part, &aside, &below, net, &t, &hit));
    EXPECT_EQ(0, part.code + part.index);
    EXPECT_EQ(0, t);
    Box2D box = {-5, -5, 5, 5};
    // Even a box around the whole net does not meet it.
    EXPECT_EQ(0, object_meets_rect(net, &box)) << "nets are picked by the ray only";

    // copy_object_payload gives the new net its own graph with the same text.
    FigureObject *copy = create_net(list);
    ASSERT_EQ(1, copy_object_payload(copy, net));
    EXPECT_NE(graph(net), graph(copy));
    EXPECT_EQ(net_text(net), net_text(copy));
    // Deleting frees the graph (the sanitizers check).
    int count = list->count;
    // Deleting removes exactly one object from the list.
    ASSERT_EQ(1, delete_object(list, nullptr, nullptr, &copy));
    EXPECT_EQ(count - 1, list->count);
}

}  // namespace

namespace {

// Facets of a net take the folded face of their id and follow the net.
TEST_F(NetsTest, FacetsFollowTheFoldedFaceOfTheirId) {
    // A facet can be made for id 9 even though no face has that id. Asking again for id 6 returns
    // the same facet object.
    FigureObject *net = cube_net(kRightAngle);
    FigureObject *lid = create_net_facet(list, net, 6);
    FigureObject *missing = create_net_facet(list, net, 9);
    ASSERT_TRUE(lid && missing);
    EXPECT_EQ(lid, create_net_facet(list, net, 6));
    struct Case {
        const char *name;
        double angle;     // of every hinge
        double lid_z;     // of the lid's first corner
    } cases[] = {{"closed", kRightAngle, 1}, {"flat", 0, 0}, {"half open", kRightAngle / 2, sqrt(0.5)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The expected lid height is 1 when closed, 0 when flat, and sqrt(0.5) with every hinge at
        // 45 degrees.
        for (int face = 2; face <= 6; ++face) store_net_hinge_angle(c.angle, net, face);
        invalidate_dependants(net);
        Point3D *vertices = nullptr, normal;
        int count = 0, convex = 0;
        // Each time, the facet must match face 6's folded corners, normal and convexity after the
        // refold.
        ASSERT_EQ(1, query_facet_polygon(lid, &vertices, &count, &normal, &convex));
        ASSERT_EQ(4, count);
        const NetFace *face = find_net_face(graph(net), 6);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(face->vertices3[i].x, vertices[i].x);
            EXPECT_EQ(face->vertices3[i].z, vertices[i].z);
        }
        EXPECT_NEAR(c.lid_z, fmax(vertices[0].z, vertices[3].z), 1e-12);
        EXPECT_EQ(face->normal.z, normal.z);
        EXPECT_EQ(1, convex);
        release_block(vertices);
        // A facet whose face is missing returns 0 and a null vertex block.
        EXPECT_EQ(0, query_facet_polygon(missing, &vertices, &count, &normal, &convex));
        EXPECT_EQ(nullptr, vertices);
    }
    // Deleting the net takes its facets with it.
    int count = list->count;
    // Deleting the net also removes its two facets, so the count drops by 3.
    ASSERT_EQ(1, delete_object(list, nullptr, nullptr, &net));
    EXPECT_EQ(count - 3, list->count);
}

}  // namespace
