// Nets for the tests: polygons from corner lists, a list that frees net and
// model payloads with their objects, the cross-shaped net of the unit cube
// and the measure of how well a folded net closes.
#pragma once

#include "core/geometry/lines.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/nets.h"
#include "core/geometry/polygons.h"
#include "core/base/core_memory.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_lists.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

// The cross of six unit squares: the centre (the root), right, left, top and
// bottom around it, and the back square beyond the right one.
inline std::vector<std::vector<Point2D>> cube_cross_squares() {
    auto square = [](double x, double y) {
        return std::vector<Point2D>{{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
    };
    return {square(0, 0), square(1, 0), square(-1, 0), square(0, 1), square(0, -1), square(2, 0)};
}

// The largest distance from a face corner to the nearest corner of each
// other face that meets it, and how many corners of other faces lie within
// `tolerance` of each corner at the least and at the most.
struct NetClosure {
    int fewest_partners;
    int most_partners;
    double widest_gap;   // over the corners that should meet: the largest nearest distance
};

inline NetClosure measure_net_closure(const NetGraph *graph, double tolerance) {
    NetClosure closure = {1 << 30, 0, 0};
    for (int f = 0; f < graph->face_count; ++f) {
        const NetFace *face = graph->faces[f];
        for (int v = 0; v < face->vertex3_count; ++v) {
            const Point3D p = face->vertices3[v];
            int partners = 0;
            for (int g = 0; g < graph->face_count; ++g) {
                const NetFace *other = graph->faces[g];
                if (other == face) continue;
                double nearest = 1e300;
                for (int w = 0; w < other->vertex3_count; ++w) {
                    const Point3D q = other->vertices3[w];
                    nearest = fmin(nearest, sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                                                 (p.z - q.z) * (p.z - q.z)));
                }
                if (nearest <= tolerance) ++partners;
                // Corners a few degrees apart still count as meant to meet.
                if (nearest < 0.5) closure.widest_gap = fmax(closure.widest_gap, nearest);
            }
            closure.fewest_partners = partners < closure.fewest_partners ? partners : closure.fewest_partners;
            closure.most_partners = partners > closure.most_partners ? partners : closure.most_partners;
        }
    }
    return closure;
}

// A list for nets and 3D models, with polygons through new free points.
class NetFixture : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override {
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
    }
    FigureObject *polygon(const std::vector<Point2D> &corners) {
        std::vector<FigureObject *> points;
        for (const Point2D &corner : corners) points.push_back(create_free_point(list, corner.x, corner.y));
        FigureObject *object = create_polygon(list, points.data(), (int)points.size());
        EXPECT_TRUE(object);
        return object;
    }
    // The cube cross with every hinge at `angle`.
    FigureObject *cube_net(double angle) {
        FigureObject *net = create_net(list);
        for (const auto &square : cube_cross_squares()) {
            int id = 0;
            EXPECT_EQ(1, add_net_face(&id, polygon(square), net));
        }
        NetGraph *graph = *get_net_data(net);
        for (int i = 0; i < graph->face_count; ++i)
            if (graph->faces[i]->parent_hinge) store_net_hinge_angle(angle, net, graph->faces[i]->id);
        invalidate_dependants(net);
        return net;
    }
    ObjectList *list = nullptr;
};
