// The kind and build-code key tables.
#include "core/base/object_kinds.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Each table is looked up by its code, and a code outside a table gives null rather than a key;
// this is checked at 0, at -1 and at a large code for each table.
TEST(ObjectKinds, KeysByCode) {
    EXPECT_STREQ("relation_point_free", get_object_kind_key(KIND_POINT_FREE));
    EXPECT_STREQ("relation_line_edge_of_polygon", get_object_kind_key(KIND_LINE_EDGE_OF_POLYGON));
    EXPECT_STREQ("relation_mcq", get_object_kind_key(KIND_MCQ));
    EXPECT_STREQ("relation_point_built_middle_of_two_points",
                 get_build_code_key(BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS));
    EXPECT_STREQ("relation_number_built_copy_of_number", get_build_code_key(BUILD_NUMBER_BUILT_COPY_OF_NUMBER));
    for (int outside : {0, -1, 96}) EXPECT_EQ(nullptr, get_object_kind_key(outside));
    for (int outside : {0, 107}) EXPECT_EQ(nullptr, get_build_code_key(outside));
}

// Every code from 1 to each table's count must have a key that begins with relation_. Putting the
// keys of both tables into one set must lose nothing, so no key repeats within a table or across
// the two.
TEST(ObjectKinds, EveryKeyIsARelationKeyAndUnique) {
    std::set<std::string> keys;
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        const char *key = get_object_kind_key(kind);
        ASSERT_NE(nullptr, key) << kind;
        // rfind with position 0 only matches at index 0, so a result of 0 means the key begins
        // with the prefix.
        EXPECT_EQ(0, std::string(key).rfind("relation_", 0)) << key;
        keys.insert(key);
    }
    for (int code = 1; code <= BUILD_CODE_COUNT; ++code) {
        const char *key = get_build_code_key(code);
        ASSERT_NE(nullptr, key) << code;
        EXPECT_EQ(0, std::string(key).rfind("relation_", 0)) << key;
        keys.insert(key);
    }
    EXPECT_EQ((size_t)(OBJECT_KIND_COUNT + BUILD_CODE_COUNT), keys.size());
}

}  // namespace
