// Number payloads: which objects carry a NumberValue, and the owned texts.
#include "core/model/core_memory.h"
#include "core/model/object_graph.h"
#include "core/model/object_kinds.h"
#include "core/objects/number_objects.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

class NumberObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    FigureObject *make(int kind, size_t payload) {
        return create_figure_object(list, kind, sizeof(FigureObject) + payload, 0, nullptr);
    }
    ObjectList *list = nullptr;
};

TEST_F(NumberObjectsTest, NumberDataOfTheNumberKinds) {
    FigureObject *free_number = make(KIND_NUMBER_FREE, sizeof(FreeNumberData));
    FigureObject *symbolic = make(KIND_NUMBER_FREE_SYMBOLIC, sizeof(SymbolicNumberData));
    FigureObject *built = make(KIND_NUMBER_BUILT, sizeof(BuiltNumberData));
    FigureObject *point = make(KIND_POINT_FREE, 0);
    const NumberValue value = {4.5, 0, 2, 0, 0, 0, 0};
    ASSERT_EQ(1, store_free_number_value(free_number, &value));
    EXPECT_EQ(4.5, get_number_data(free_number)->value);
    EXPECT_EQ(2, get_number_data(free_number)->unit_class);
    ASSERT_EQ(1, store_symbolic_number_value(symbolic, &value));
    EXPECT_EQ(4.5, get_number_data(symbolic)->value);
    EXPECT_NE(nullptr, get_number_data(built));
    EXPECT_EQ(nullptr, get_number_data(point));
    EXPECT_EQ(nullptr, get_number_data(nullptr));
    // Each store takes only its own kind.
    EXPECT_EQ(0, store_free_number_value(symbolic, &value));
    EXPECT_EQ(0, store_symbolic_number_value(free_number, &value));
    EXPECT_EQ(0, store_free_number_value(free_number, nullptr));
}

TEST_F(NumberObjectsTest, NamesAndFacetsAreOwnedCopies) {
    FigureObject *symbolic = make(KIND_NUMBER_FREE_SYMBOLIC, sizeof(SymbolicNumberData));
    FigureObject *built = make(KIND_NUMBER_BUILT, sizeof(BuiltNumberData));
    char name[] = "timer";
    ASSERT_EQ(1, store_symbolic_number_name(symbolic, name));
    name[0] = 'X';
    auto *data = static_cast<SymbolicNumberData *>(get_object_payload(symbolic));
    EXPECT_STREQ("timer", data->name);
    ASSERT_EQ(1, store_symbolic_number_name(symbolic, "object_user_change"));
    EXPECT_EQ(0, store_symbolic_number_name(symbolic, ""));
    EXPECT_EQ(0, store_symbolic_number_name(built, "timer"));
    EXPECT_STREQ("object_user_change", data->name);

    ASSERT_EQ(1, store_number_facet(built, "lt"));
    char *facet = nullptr;
    ASSERT_EQ(1, read_number_facet(built, &facet));
    EXPECT_STREQ("lt", facet);
    release_block(facet);
    ASSERT_EQ(1, store_number_facet(built, ""));  // an empty text stores none
    ASSERT_EQ(1, read_number_facet(built, &facet));
    EXPECT_EQ(nullptr, facet);
    EXPECT_EQ(0, read_number_facet(symbolic, &facet));
    ASSERT_EQ(1, store_number_facet(built, "a,b"));
    // The list frees the texts with the objects (checked by the sanitizer build).
}

}  // namespace
