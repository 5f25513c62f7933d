// Builders of solids and facets: parent checks, the search for an existing
// equivalent, and new objects left unevaluated.
#include "core/geometry/solid_objects.h"
#include "core/model/builders.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"

#include "support/solid_fixtures.h"

#include <gtest/gtest.h>

namespace {

using SolidBuildersTest = SolidFixture;

// A polyhedron is found again only by the same two points in the same order with the same type; a
// reversed pair or another accepted type builds a new one, and types 8 and 2, a repeated point or
// a number in place of a point are refused.
TEST_F(SolidBuildersTest, RegularPolyhedraAreFoundAgainByPointsAndType) {
    FigureObject *a = point(0, 0), *b = point(2, 0);
    FigureObject *cube = create_regular_polyhedron(list, a, b, 4);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(0, cube->evaluated);
    int count = list->count;
    struct Case {
        const char *name;
        FigureObject *first, *second;
        int type;
        int same;      // 1: the cube again; 0: a new object; -1: refused
    } cases[] = {
        {"the cube again", a, b, 4, 1},
        {"another type", a, b, 5, 0},
        {"the points reversed", b, a, 4, 0},
        {"type 8", a, b, 8, -1},
        {"type 2", a, b, 2, -1},
        {"one point twice", a, a, 4, -1},
        {"a number for a point", a, number(1), 4, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken again before each case, so each check measures only that call.
        count = list->count;
        FigureObject *built = create_regular_polyhedron(list, c.first, c.second, c.type);
        // A refused build returns null and must add nothing to the list.
        if (c.same < 0) {
            EXPECT_EQ(nullptr, built);
            EXPECT_EQ(count, list->count);
        } else if (c.same) {
            EXPECT_EQ(cube, built);
            EXPECT_EQ(count, list->count);
        } else {
            // A new object adds exactly one entry to the list.
            ASSERT_NE(nullptr, built);
            EXPECT_NE(cube, built);
            EXPECT_EQ(count + 1, list->count);
        }
    }
}

TEST_F(SolidBuildersTest, PrismsAndPyramidsAreBuiltUnevaluated) {
    FigureObject *base = polygon({{0, 0}, {4, 0}, {0, 3}}), *h = number(2);
    struct Case {
        const char *name;
        FigureObject *(*build)(ObjectList *, FigureObject *, FigureObject *);
        int solid_kind;
    } cases[] = {{"prism", create_prism, SOLID_PRISM}, {"pyramid", create_pyramid, SOLID_PYRAMID}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *solid = c.build(list, base, h);
        ASSERT_NE(nullptr, solid);
        // The base is copied, the solid waits for the first evaluation.
        EXPECT_EQ(0, solid->evaluated);
        // The polyhedron's solid stays null until the first evaluation; is_object_defined below is
        // what fills it.
        EXPECT_EQ(nullptr, get_polyhedron_solid(solid)->solid);
        EXPECT_EQ(c.solid_kind, get_polyhedron_solid(solid)->kind);
        int count = list->count;
        // The same base and height give back the same solid; the height as base, the base twice,
        // or a point as base are refused, and only the new point adds to the list.
        EXPECT_EQ(solid, c.build(list, base, h));
        EXPECT_EQ(nullptr, c.build(list, h, base));
        EXPECT_EQ(nullptr, c.build(list, base, base));
        EXPECT_EQ(nullptr, c.build(list, point(1, 1), h));
        EXPECT_EQ(count + 1, list->count);   // the point only
        ASSERT_EQ(1, is_object_defined(solid));
        EXPECT_NE(nullptr, get_polyhedron_solid(solid)->solid);
    }
}

// Cylinder and cone take a circle and sphere takes a point, each with a number as second parent; a
// repeated call returns the existing solid without adding anything.
TEST_F(SolidBuildersTest, RoundSolidsAreFoundAgainAsASet) {
    FigureObject *c = circle(0, 0, 1), *p = point(0, 0), *h = number(2);
    struct Case {
        const char *name;
        FigureObject *(*build)(ObjectList *, FigureObject *, FigureObject *);
        FigureObject *first;
        int kind;
    } cases[] = {
        {"cylinder", create_cylinder, c, KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER},
        {"cone", create_cone, c, KIND_CONE_BY_CIRCLE_AND_A_NUMBER},
        {"sphere", create_sphere, p, KIND_SPHERE_BY_POINT_AND_A_NUMBER},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *solid = k.build(list, k.first, h);
        ASSERT_NE(nullptr, solid);
        EXPECT_EQ(k.kind, solid->kind);
        EXPECT_EQ(0, solid->evaluated);
        int count = list->count;
        EXPECT_EQ(solid, k.build(list, k.first, h));
        EXPECT_EQ(count, list->count);
        // The parents in the wrong roles are refused.
        EXPECT_EQ(nullptr, k.build(list, h, k.first));
        EXPECT_EQ(nullptr, k.build(list, k.first, k.first));
        // A missing second parent is refused too.
        EXPECT_EQ(nullptr, k.build(list, k.first, nullptr));
        EXPECT_EQ(count, list->count);
    }
    // The first parent's kind must match the solid: a sphere refuses a circle, a cylinder refuses
    // a point.
    EXPECT_EQ(nullptr, create_sphere(list, c, h));
    EXPECT_EQ(nullptr, create_cylinder(list, p, h));
}

// Facets are keyed by polyhedron and face index: face 0 is found again, face 3 is new, while index
// -1, a point as parent, or create_net_facet on the cube return null.
TEST_F(SolidBuildersTest, FacetsAreFoundAgainByFaceIndex) {
    FigureObject *cube = create_regular_polyhedron(list, point(0, 0), point(2, 0), 4);
    FigureObject *top = create_polyhedron_facet(list, cube, 0);
    ASSERT_NE(nullptr, top);
    int n = -1;
    // get_facet_index reads back the face index stored at creation, here 0.
    ASSERT_EQ(1, get_facet_index(top, &n));
    EXPECT_EQ(0, n);
    int count = list->count;
    EXPECT_EQ(top, create_polyhedron_facet(list, cube, 0));
    EXPECT_EQ(count, list->count);
    FigureObject *side = create_polyhedron_facet(list, cube, 3);
    ASSERT_NE(nullptr, side);
    EXPECT_NE(top, side);
    EXPECT_EQ(count + 1, list->count);
    count = list->count;
    EXPECT_EQ(nullptr, create_polyhedron_facet(list, cube, -1));
    EXPECT_EQ(nullptr, create_polyhedron_facet(list, point(1, 1), 0));
    EXPECT_EQ(nullptr, create_net_facet(list, cube, 0));
    EXPECT_EQ(count + 1, list->count);   // the point only
}

}  // namespace
