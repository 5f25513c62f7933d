// Measures of solids and of the facets built on their faces against closed
// forms, before and after the solid changes size.
#include "core/base/object_kinds.h"
#include "core/geometry/facets.h"
#include "core/geometry/point_objects.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_lists.h"
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/model/object_accessors.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

const double PI = 3.14159265358979323846;

class SolidMeasuresTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    double value_of(FigureObject *number) {
        NumberValue record;
        EXPECT_EQ(1, query_number_record(number, &record));
        EXPECT_EQ(NUMBER_DEFINED, record.state);
        return record.value;
    }
    // The square of that side with a corner at the origin, and its corners.
    FigureObject *square(double side, FigureObject *corners[4]) {
        const double x[4] = {0, side, side, 0}, y[4] = {0, 0, side, side};
        for (int i = 0; i < 4; ++i) corners[i] = create_free_point(list, x[i], y[i]);
        return create_polygon(list, corners, 4);
    }
    ObjectList *list = nullptr;
};

// Area and volume per edge^2 and edge^3, the face count and the corners of
// a face of the five regular solids.
struct RegularSolid {
    const char *name;
    int type, faces, corners;
    double area, volume;
};

TEST_F(SolidMeasuresTest, RegularSolidsAndTheirFacetsMatchClosedFormsWhenResized) {
    const double r5 = sqrt(5.0);
    const RegularSolid solids[] = {
        {"tetrahedron", 3, 4, 3, sqrt(3.0), 1 / (6 * sqrt(2.0))},
        {"cube", 4, 6, 4, 6, 1},
        {"octahedron", 5, 8, 3, 2 * sqrt(3.0), sqrt(2.0) / 3},
        {"dodecahedron", 6, 12, 5, 3 * sqrt(25 + 10 * r5), (15 + 7 * r5) / 4},
        {"icosahedron", 7, 20, 3, 5 * sqrt(3.0), 5 * (3 + r5) / 12},
    };
    for (const RegularSolid &s : solids) {
        SCOPED_TRACE(s.name);
        FigureObject *a = create_free_point(list, 1, -2);
        FigureObject *b = create_free_point(list, 2.5, -1);
        FigureObject *solid = create_regular_polyhedron(list, a, b, s.type);
        ASSERT_NE(nullptr, solid);
        FigureObject *area = create_area_number(list, solid), *volume = create_volume_number(list, solid);
        ASSERT_NE(nullptr, area);
        ASSERT_NE(nullptr, volume);
        std::vector<FigureObject *> facets, perimeters, facet_areas;
        for (int n = 0; n < s.faces; ++n) {
            facets.push_back(create_polyhedron_facet(list, solid, n));
            ASSERT_NE(nullptr, facets.back());
            perimeters.push_back(create_length_number(list, facets.back()));
            facet_areas.push_back(create_area_number(list, facets.back()));
        }
        // A face beyond the last one gives no facet, or one that stays undefined.
        FigureObject *beyond = create_polyhedron_facet(list, solid, s.faces);
        if (beyond) {
            EXPECT_EQ(1, evaluate_object(beyond));
            EXPECT_EQ(0, is_object_defined(beyond));
        }
        for (double radius : {sqrt(1.5 * 1.5 + 1.0), 0.5, 7.0}) {
            SCOPED_TRACE(radius);
            Point2D at = {1 + radius, -2};
            ASSERT_EQ(1, place_free_point(b, &at));
            invalidate_dependants(b);
            double edge = 2 * radius * sin(PI / s.corners);
            EXPECT_NEAR(s.area * edge * edge, value_of(area), 1e-9 * edge * edge);
            EXPECT_NEAR(s.volume * edge * edge * edge, value_of(volume), 1e-9 * edge * edge * edge);
            double sum = 0;
            for (int n = 0; n < s.faces; ++n) {
                EXPECT_NEAR(s.corners * edge, value_of(perimeters[n]), 1e-9 * edge);
                sum += value_of(facet_areas[n]);
            }
            EXPECT_NEAR(value_of(area), sum, 1e-9 * edge * edge);
        }
    }
}

// A prism and a pyramid on a regular pentagon of radius 2 follow their height
// number: below the page, flat (a prism keeps two faces only) and back.
TEST_F(SolidMeasuresTest, PrismAndPyramidFacetsFollowTheirHeight) {
    const double radius = 2, side = 2 * radius * sin(PI / 5), apothem = radius * cos(PI / 5);
    const double base = 5 * side * apothem / 2;
    for (int pyramid = 0; pyramid <= 1; ++pyramid) {
        SCOPED_TRACE(pyramid ? "pyramid" : "prism");
        FigureObject *pentagon =
            create_regular_polygon(list, create_free_point(list, 0, 0), create_free_point(list, radius, 0), 5, 1);
        FigureObject *height = create_free_number(list, 3);
        FigureObject *solid = pyramid ? create_pyramid(list, pentagon, height) : create_prism(list, pentagon, height);
        ASSERT_NE(nullptr, solid);
        FigureObject *area = create_area_number(list, solid), *volume = create_volume_number(list, solid);
        const int faces = pyramid ? 6 : 7;
        std::vector<FigureObject *> facets, facet_areas;
        for (int n = 0; n < faces; ++n) {
            facets.push_back(create_polyhedron_facet(list, solid, n));
            facet_areas.push_back(create_area_number(list, facets.back()));
        }
        for (double h : {3.0, -1.5, 0.0, 4.0}) {
            SCOPED_TRACE(h);
            ASSERT_EQ(1, change_number_value(height, h));
            invalidate_dependants(height);
            double H = fabs(h);
            double lateral = pyramid ? 5 * side * sqrt(H * H + apothem * apothem) / 2 : 5 * side * H;
            double expected_area = h == 0 ? 2 * base : (pyramid ? base : 2 * base) + lateral;
            EXPECT_NEAR(expected_area, value_of(area), 1e-9);
            EXPECT_NEAR(pyramid ? base * H / 3 : base * H, value_of(volume), 1e-9);
            double sum = 0;
            int defined = 0;
            for (int n = 0; n < faces; ++n) {
                evaluate_object(facets[n]);
                if (!is_object_defined(facets[n])) continue;
                ++defined;
                sum += value_of(facet_areas[n]);
            }
            // A flat prism keeps its two base faces; a flat pyramid keeps all its faces.
            EXPECT_EQ(h == 0 && !pyramid ? 2 : faces, defined);
            EXPECT_NEAR(expected_area, sum, 1e-9);
        }
    }
}

// Heights far beyond any page still give the closed forms, or no value at all,
// never a wrong one: the side faces of a pyramid this tall have normals whose
// squared length overflows.
TEST_F(SolidMeasuresTest, VeryTallPyramidsKeepTheirSideFaces) {
    FigureObject *points[4];
    FigureObject *base = square(1, points);
    FigureObject *height = create_free_number(list, 1);
    FigureObject *pyramid = create_pyramid(list, base, height);
    FigureObject *area = create_area_number(list, pyramid), *volume = create_volume_number(list, pyramid);
    for (double h : {1e100, 1e200, -1e300}) {
        SCOPED_TRACE(h);
        ASSERT_EQ(1, change_number_value(height, h));
        invalidate_dependants(height);
        // Four triangles of base 1 and slant height sqrt(h^2 + 1/4).
        EXPECT_NEAR(1 + 2 * fabs(h), value_of(area), 1e-12 * fabs(h));
        EXPECT_NEAR(fabs(h) / 3, value_of(volume), 1e-12 * fabs(h));
    }
}

// The prism, its side face and the cone keep their closed forms at heights
// whose squares overflow, as the pyramid does: their lateral area, the
// face's area, perimeter and normal, and the cone's slant went to no value
// (or to a zero normal) while the volumes stayed right.
TEST_F(SolidMeasuresTest, VeryTallPrismsFacesAndConesKeepTheirMeasures) {
    FigureObject *points[4];
    FigureObject *base = square(2, points);
    FigureObject *height = create_free_number(list, 1);
    FigureObject *prism = create_prism(list, base, height);
    FigureObject *cone = create_cone(list, create_circle_by_center_and_point(list, points[0], points[1]), height);
    FigureObject *side = create_polyhedron_facet(list, prism, 2);
    ASSERT_TRUE(prism && cone && side);
    FigureObject *prism_area = create_area_number(list, prism), *prism_volume = create_volume_number(list, prism);
    FigureObject *side_area = create_area_number(list, side), *side_length = create_length_number(list, side);
    FigureObject *cone_area = create_area_number(list, cone), *cone_volume = create_volume_number(list, cone);
    for (double h : {1.0, 1e100, 1e200, -1e300}) {
        SCOPED_TRACE(h);
        ASSERT_EQ(1, change_number_value(height, h));
        invalidate_dependants(height);
        const double H = fabs(h), tolerance = 1e-12 * (H + 1);
        EXPECT_NEAR(8 * H + 8, value_of(prism_area), tolerance);
        EXPECT_NEAR(4 * H, value_of(prism_volume), tolerance);
        EXPECT_NEAR(2 * H, value_of(side_area), tolerance);
        EXPECT_NEAR(2 * H + 4, value_of(side_length), tolerance);
        // The cone on the circle of radius 2: pi r (slant) + pi r^2, slant = hypot(h, r).
        EXPECT_NEAR(2 * PI * hypot(H, 2) + 4 * PI, value_of(cone_area), 1e-12 * (2 * PI * H + 4 * PI));
        EXPECT_NEAR(4 * PI * H / 3, value_of(cone_volume), tolerance * 4);
        // The side on the edge from (0, 2) to (0, 0) keeps a unit normal.
        const FacetData *facet = get_facet_data(side);
        ASSERT_TRUE(facet);
        EXPECT_NEAR(1, sqrt(facet->normal.x * facet->normal.x + facet->normal.y * facet->normal.y +
                            facet->normal.z * facet->normal.z), 1e-12);
    }
}

// The base facet of a solid on a crossed quadrilateral measures the region
// it fills, as the base polygon and the solid's area count it; a non-convex
// base that does not cross itself keeps its plain area.
TEST_F(SolidMeasuresTest, BaseFacetsMeasureTheRegionACrossedBaseFills) {
    struct Case {
        const char *name;
        std::vector<Point2D> corners;
        bool pyramid;
        int face;
        double area;
    };
    const std::vector<Point2D> crossed = {{0, 0}, {4, 4}, {4, 0}, {0, 4}};
    const std::vector<Point2D> ell = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
    // The five-pointed star of radius 2: its points fill, the pentagon they
    // cross around stays empty, as on the page.
    std::vector<Point2D> star;
    for (int k = 0; k < 5; ++k) star.push_back({2 * cos(PI / 2 + k * 4 * PI / 5), 2 * sin(PI / 2 + k * 4 * PI / 5)});
    const double inner = 2 * cos(2 * PI / 5) / cos(PI / 5);
    const double star_points = 5 * 2 * inner * sin(PI / 5) - 2.5 * inner * inner * sin(2 * PI / 5);
    const Case cases[] = {
        {"prism bottom on a crossed base", crossed, false, 0, 8},
        {"prism top on a crossed base", crossed, false, 1, 8},
        {"pyramid base on a crossed base", crossed, true, 0, 8},
        {"prism top on a star", star, false, 1, star_points},
        {"prism bottom on an L", ell, false, 0, 7},
        {"pyramid base on an L", ell, true, 0, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FigureObject *> points;
        for (const Point2D &p : c.corners) points.push_back(create_free_point(list, p.x, p.y));
        FigureObject *base = create_polygon(list, points.data(), (int)points.size());
        FigureObject *height = create_free_number(list, 2);
        FigureObject *solid = c.pyramid ? create_pyramid(list, base, height) : create_prism(list, base, height);
        ASSERT_TRUE(base && solid);
        FigureObject *facet = create_polyhedron_facet(list, solid, c.face);
        ASSERT_NE(nullptr, facet);
        FigureObject *base_area = create_area_number(list, base), *facet_area = create_area_number(list, facet);
        EXPECT_NEAR(c.area, value_of(base_area), 1e-12);
        EXPECT_NEAR(c.area, value_of(facet_area), 1e-12);
    }
}

}  // namespace
