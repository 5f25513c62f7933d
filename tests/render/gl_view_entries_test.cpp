// The page view's registration table: slots kept in place, view slots left alone.
#include "core/render/gl_view_entries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Registration hands every slot of the table to the same slot of the view,
// although the bridge takes them in another order.
TEST(GlViewEntries, RegistrationKeepsEverySlotInItsPlace) {
    static_assert(sizeof(ViewCallbacks) == 32 * sizeof(void *), "32 function slots");
    ViewCallbacks entries;
    uintptr_t marks[32];
    for (int i = 0; i < 32; ++i) marks[i] = uintptr_t(0x1000 + 16 * i);   // never called
    std::memcpy(&entries, marks, sizeof entries);
    CoreView *view = create_core_view();
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(1, register_view_entries(view, &entries));
    EXPECT_EQ(0, std::memcmp(&entries, &view->callbacks, sizeof entries));
    EXPECT_EQ(0, register_view_entries(view, nullptr));
    EXPECT_EQ(0, register_view_entries(nullptr, &entries));
    free_core_view(view);
}

TEST(GlViewEntries, FillingLeavesTheViewsOwnSlotsAlone) {
    ViewCallbacks entries;
    std::memset(&entries, 0, sizeof entries);
    entries.show_tooltip = reinterpret_cast<HostTooltipFunction>(uintptr_t(0x2000));
    entries.draw_rich_text = reinterpret_cast<HostRichTextFunction>(uintptr_t(0x2010));
    ASSERT_EQ(1, fill_gl_view_entries(&entries));
    EXPECT_EQ(reinterpret_cast<HostTooltipFunction>(uintptr_t(0x2000)), entries.show_tooltip);
    EXPECT_EQ(reinterpret_cast<HostRichTextFunction>(uintptr_t(0x2010)), entries.draw_rich_text);
    EXPECT_EQ(0, fill_gl_view_entries(nullptr));
}

// The ghost compass and the slider are the core's workers.
TEST(GlViewEntries, InstrumentAndWidgetWorkersAreFilled) {
    ViewCallbacks entries;
    std::memset(&entries, 0, sizeof entries);
    ASSERT_EQ(1, fill_gl_view_entries(&entries));
    EXPECT_NE(nullptr, entries.draw_compass_preview);
    EXPECT_NE(nullptr, entries.draw_slider);
    EXPECT_NE(nullptr, entries.draw_set_square_preview);
    // Outside pass 1 and without a key the ghost draws nothing.
    const double points[4] = {0, 0, 100, 0};
    DrawStyle style = {};
    EXPECT_EQ(0, entries.draw_compass_preview(nullptr, nullptr, 4, points, &style));
    EXPECT_EQ(0, entries.draw_compass_preview(nullptr, "virtual_compass_pick_circle", 4, points, nullptr));
    // The set square needs a key and two whole points in pass 0.
    EXPECT_EQ(0, entries.draw_set_square_preview(nullptr, nullptr, 4, points, &style));
    EXPECT_EQ(0, entries.draw_set_square_preview(nullptr, "virtual_set_square", 3, points, &style));
}
