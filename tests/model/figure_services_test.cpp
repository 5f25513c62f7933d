// The figure's service tables: a figure made before any table is installed
// runs on the tables that do nothing, and installing the services gives the
// figure its tool machine, pointer engine and figure text.
#include "core/base/core_memory.h"
#include "core/base/figure_write_options.h"
#include "core/document/figure_text_hooks.h"
#include "core/model/figure.h"
#include "core/model/figure_services.h"

#include <gtest/gtest.h>

namespace {

class FigureServicesTest : public ::testing::Test {
protected:
    // The programs install the services at start-up; each case starts from
    // the tables that do nothing and puts the services back afterwards.
    void SetUp() override {
        set_figure_tool_hooks(nullptr);
        set_figure_text_hooks(nullptr);
    }
    void TearDown() override { install_figure_services(); }
};

TEST_F(FigureServicesTest, AFigureWithoutServicesHasNoToolStateAndRefusesPointerAndText) {
    ASSERT_NE(nullptr, get_figure_tool_hooks());
    ASSERT_NE(nullptr, get_figure_text_hooks());
    Figure *figure = create_figure();
    ASSERT_NE(nullptr, figure);
    ASSERT_NE(nullptr, figure->objects);
    EXPECT_EQ(nullptr, figure->tool_state);

    EXPECT_EQ(0, figure_pointer_press(figure, 10, 10, 1, 0));
    EXPECT_EQ(0, figure_pointer_move(figure, 12, 12, 0));
    char *buffer = reinterpret_cast<char *>(1);
    int length = -1;
    EXPECT_EQ(0, write_figure_and_view(nullptr, figure, &buffer, &length));
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(0, length);
    EXPECT_EQ(0, load_figure_text(figure, 3, "abc"));
    EXPECT_EQ(1, figure_key_press(figure, FIGURE_KEY_ESCAPE));
    EXPECT_EQ(1, free_figure(&figure));
    EXPECT_EQ(nullptr, figure);
}

TEST_F(FigureServicesTest, InstalledServicesGiveTheFigureItsToolStateAndFigureText) {
    install_figure_services();
    Figure *figure = create_figure();
    ASSERT_NE(nullptr, figure);
    EXPECT_NE(nullptr, figure->tool_state);

    char *buffer = nullptr;
    int length = 0;
    ASSERT_EQ(1, write_figure_and_view(nullptr, figure, &buffer, &length));
    ASSERT_NE(nullptr, buffer);
    EXPECT_GT(length, 0);
    EXPECT_EQ(1, load_figure_text(figure, length, buffer));
    release_block(buffer);
    EXPECT_EQ(1, free_figure(&figure));
}

}  // namespace
