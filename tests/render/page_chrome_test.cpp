// The page chrome's arithmetic without GL.
#include "core/render/page_chrome.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

// Each height is paired with its expected turn count below; the last two heights are NaN and
// negative.
TEST(NotebookSpiral, TurnsEvery16PixelsAndNoneOnAShortPage) {
    const double heights[] = {0, 15.9, 16, 40, 561, NAN, -20};
    // A turn is counted only for each whole 16 pixels: 40 gives 2, 561 gives 35, and 15.9 gives
    // none.
    const int turns[] = {0, 0, 1, 2, 35, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(turns[i], get_notebook_spiral_turns(heights[i])) << heights[i];
}

}  // namespace
