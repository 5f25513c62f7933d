// Clearing and releasing the shape and part records.
#include "core/base/core_memory.h"
#include "core/base/shape_records.h"

#include <gtest/gtest.h>

namespace {

// clear_draw_shape is called first because the shape is declared without initializing its fields.
TEST(ShapeRecords, ReleaseFreesThePolylineAndClears) {
    DrawShape shape;
    ASSERT_EQ(1, clear_draw_shape(&shape));
    EXPECT_EQ(0, shape.count);
    EXPECT_EQ(nullptr, shape.polyline);
    shape.count = 4;
    // A block of eight doubles from allocate_block stands as the polyline for release_draw_shape
    // to free.
    shape.polyline = static_cast<double *>(allocate_block(sizeof(double) * 8));
    shape.points_as_polyline = 1;
    shape.extra_count = 2;
    ASSERT_EQ(1, release_draw_shape(&shape));
    EXPECT_EQ(0, shape.count);
    EXPECT_EQ(nullptr, shape.polyline);
    EXPECT_EQ(0, shape.points_as_polyline);
    EXPECT_EQ(0, shape.extra_count);
    // A null shape gives 0, where the calls on a real shape give 1.
    EXPECT_EQ(0, release_draw_shape(nullptr));

    PickPart part = {PART_TEXT_SIDE, 2, 1};
    ASSERT_EQ(1, clear_pick_part(&part));
    EXPECT_EQ(PART_NONE, part.code);
    EXPECT_EQ(0, part.index);
    EXPECT_EQ(0, part.extra);
}

// These checks pin the numeric values of the part codes, so renumbering any of them fails here.
TEST(ShapeRecords, PartCodesKeepTheirNumbers) {
    EXPECT_EQ(1, PART_LINE_END);
    EXPECT_EQ(16, PART_MEDIA_INTERIOR);
    EXPECT_EQ(33, PART_BUTTON_CORNER);
    EXPECT_EQ(36, PART_TEXT_CORNER);
    EXPECT_EQ(44, PART_CONTAINER_HEADER_SHIFT_2);
    EXPECT_EQ(51, PART_SLIDER_DRAWN_PART);
    EXPECT_EQ(54, PART_MCQ_RESPONSE_PART);
}

}  // namespace
