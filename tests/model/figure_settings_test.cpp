// Figure settings: the modes and their view-text statements, the view
// transform with the pointer kept in place, back colour and grid clamps, the
// active layer, the selection-set entries and the score.
#include "core/base/tool_settings.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/objects/number_objects.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

// Each test gets a fresh figure, released in TearDown.
class FigureSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
    }
    void TearDown() override { free_figure(&figure); }
    // Creates an object of the given kind with payload bytes after the FigureObject header and no
    // parents, then sets up its runtime record for this figure.
    FigureObject *make(int kind, size_t payload = 0) {
        FigureObject *object = create_figure_object(figure->objects, kind, sizeof(FigureObject) + payload, 0, nullptr);
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure);
        return object;
    }
    // Puts the pointer at a view pixel the way a pointer move does.
    void place_pointer(int pixel_x, int pixel_y) {
        // screen_to_figure_pixel writes the figure pixel through its first and third arguments;
        // the test that follows reads last_pointer_cm straight after this call.
        ASSERT_EQ(1, screen_to_figure_pixel(&figure->pointer.x, figure, &figure->pointer.y, pixel_x, pixel_y));
        figure->pointer.has_position = 1;
    }
    Figure *figure = nullptr;
};

// The default is PICK_INTERIOR_TOP; 3, -1 and 100 are refused and leave the stored value, while 2
// is taken and reads back as PICK_INTERIOR_TOP.
TEST_F(FigureSettingsTest, PickInteriorModeRefusesValuesOutsideItsRange) {
    EXPECT_EQ(PICK_INTERIOR_TOP, figure->modes.pick_interior);
    EXPECT_EQ(1, set_figure_pickinterior_mode(figure, PICK_INTERIOR_NONE));
    for (int bad : {3, -1, 100}) {
        EXPECT_EQ(0, set_figure_pickinterior_mode(figure, bad)) << bad;
        EXPECT_EQ(PICK_INTERIOR_NONE, figure->modes.pick_interior) << bad;
    }
    EXPECT_EQ(1, set_figure_pickinterior_mode(figure, 2));
    EXPECT_EQ(PICK_INTERIOR_TOP, figure->modes.pick_interior);
    EXPECT_EQ(0, set_figure_pickinterior_mode(nullptr, 1));
}

TEST_F(FigureSettingsTest, SwitchModesStoreZeroOrOneAndRoundTripThroughTheirStatements) {
    const char *statements[] = {
        "set_animation_mode", "set_timer_mode", "set_pickhollow_mode", "set_freerotation_mode",
        "set_blockmagnetization_mode", "set_displaytooltip_mode", "set_selectionrect_mode",
        "set_dragfigure_mode", "set_edittext_oneclick_mode", "set_uncheck_qcmbutton_onclick_mode",
        "set_move_lock_active_mode", "set_edit_lock_active_mode", "set_calc_exp_togglebtn_mode",
        "set_calc_exp_dpyvalues_mode",
    };
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        int value = -1;
        // Any nonzero value, such as 7, is stored as 1, and 0 as 0; each statement is read back
        // through its get counterpart.
        EXPECT_EQ(1, set_figure_mode_by_statement(figure, statement, 7));
        EXPECT_EQ(1, get_figure_mode_by_statement(figure, statement, &value));
        EXPECT_EQ(1, value);
        EXPECT_EQ(1, set_figure_mode_by_statement(figure, statement, 0));
        EXPECT_EQ(1, get_figure_mode_by_statement(figure, statement, &value));
        EXPECT_EQ(0, value);
    }
    // The direct setters land in the same fields.
    EXPECT_EQ(1, set_figure_edit_lock_active_mode(figure, -5));
    EXPECT_EQ(1, figure->modes.edit_lock_active);
    EXPECT_EQ(1, set_figure_animation_mode(figure, 2));
    EXPECT_EQ(1, figure->animation_mode);

    // One calculator statement keeps the other half of the pair.
    const int both[2] = {1, 1};
    // The pair is written as one call; the dpyvalues statement below changes only index 1, so
    // index 0 stays 1.
    ASSERT_EQ(1, set_figure_calc_modes(both, figure));
    EXPECT_EQ(1, set_figure_mode_by_statement(figure, "set_calc_exp_dpyvalues_mode", 0));
    int pair[2] = {-1, -1};
    EXPECT_EQ(1, get_figure_calc_modes(pair, figure));
    EXPECT_EQ(1, pair[0]);
    EXPECT_EQ(0, pair[1]);

    int value = 9;
    // The pick-interior statement goes through the range check, so 3 is refused and the fresh
    // figure's 2 reads back.
    EXPECT_EQ(0, set_figure_mode_by_statement(figure, "set_pickinterior_mode", 3));
    EXPECT_EQ(1, get_figure_mode_by_statement(figure, "set_pickinterior_mode", &value));
    EXPECT_EQ(2, value);
    // An unknown statement is refused by both calls, and the get still writes 0 over the 9 it was
    // given.
    EXPECT_EQ(0, set_figure_mode_by_statement(figure, "set_unknown_mode", 1));
    EXPECT_EQ(0, get_figure_mode_by_statement(figure, "set_unknown_mode", &value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(0, set_figure_mode_by_statement(figure, nullptr, 1));
}

TEST_F(FigureSettingsTest, ZoomHasAFloorAndMustBeFinite) {
    double zoom = 0;
    // 0.0005 lies under the floor: the call fails and the zoom stays at its default 1.0.
    EXPECT_EQ(0, set_figure_scale(figure, 0.0005));
    EXPECT_EQ(1, get_figure_scale(figure, &zoom));
    EXPECT_DOUBLE_EQ(1.0, zoom);
    EXPECT_EQ(1, set_figure_scale(figure, MINIMUM_FIGURE_ZOOM));
    EXPECT_EQ(1, get_figure_scale(figure, &zoom));
    EXPECT_DOUBLE_EQ(0.001, zoom);
    // Zero, negative, NaN and infinite zooms are all refused, leaving the floor value set above.
    for (double bad : {0.0, -2.0, (double)NAN, (double)INFINITY}) EXPECT_EQ(0, set_figure_scale(figure, bad)) << bad;
    EXPECT_DOUBLE_EQ(0.001, figure->zoom);
}

// The zoom has a ceiling as it has a floor: far beyond it (a view text may
// give any number) every object lies pixels beyond the view's reach or at an
// infinite pixel, and a click turns into a figure point next to nothing, so
// the page could be neither seen nor worked on.
TEST_F(FigureSettingsTest, ZoomHasACeiling) {
    struct Case {
        double zoom;
        int taken;
    } cases[] = {{MAXIMUM_FIGURE_ZOOM, 1}, {999.5, 1}, {1000.5, 0}, {1e7, 0}, {1e300, 0}, {1.7e308, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoom);
        // Each case starts from zoom 2.0, so a refused value shows as the zoom still being 2.0;
        // 999.5 is taken and 1000.5 refused.
        ASSERT_EQ(1, set_figure_scale(figure, 2.0));
        EXPECT_EQ(c.taken, set_figure_scale(figure, c.zoom));
        EXPECT_DOUBLE_EQ(c.taken ? c.zoom : 2.0, figure->zoom);
    }
}

TEST_F(FigureSettingsTest, ViewTransformEntries) {
    int x = -1, y = -1;
    // The origin starts at (0, 0) and the pixels per centimetre at 37.8 on both axes.
    EXPECT_EQ(1, get_figure_origin(&x, figure, &y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(1, set_figure_origin(figure, 120, -40));
    EXPECT_EQ(1, get_figure_origin(&x, figure, &y));
    EXPECT_EQ(120, x);
    EXPECT_EQ(-40, y);

    double ppx = 0, ppy = 0;
    EXPECT_EQ(1, get_figure_pixels_per_cm(figure, &ppx, &ppy));
    EXPECT_DOUBLE_EQ(37.8, ppx);
    EXPECT_DOUBLE_EQ(37.8, ppy);

    int w = -1, h = -1;
    EXPECT_EQ(1, set_figure_size(figure, 800, 600));
    // A negative width is refused and the 800 by 600 size set before stays.
    EXPECT_EQ(0, set_figure_size(figure, -1, 600));
    EXPECT_EQ(1, get_figure_size(figure, &w, &h));
    EXPECT_EQ(800, w);
    EXPECT_EQ(600, h);

    // With a null figure the getters fail but zero their outputs.
    EXPECT_EQ(0, get_figure_origin(&x, nullptr, &y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, get_figure_size(nullptr, &w, &h));
    EXPECT_EQ(0, w);
}

TEST_F(FigureSettingsTest, ViewChangesKeepThePointerOnItsScreenPixel) {
    ASSERT_EQ(1, set_figure_origin(figure, 100, 400));
    // At 37.8 pixels per cm, pixel x 478 lies 378 pixels right of origin x 100 and pixel y 22 lies
    // 378 pixels above origin y 400, which is 10 cm on each axis.
    place_pointer(478, 22);  // 378 pixels = 10 cm right of and above the origin
    EXPECT_NEAR(10.0, figure->last_pointer_cm.x, 1e-9);
    EXPECT_NEAR(10.0, figure->last_pointer_cm.y, 1e-9);

    // Zoom 2.0 gives 75.6 pixels per cm; the pointer keeps its pixel and its position becomes 378
    // / 75.6 = 5 cm on each axis.
    ASSERT_EQ(1, set_figure_scale(figure, 2.0));
    EXPECT_EQ(478, figure->pointer.x);
    EXPECT_EQ(22, figure->pointer.y);
    EXPECT_NEAR(5.0, figure->last_pointer_cm.x, 1e-9);
    EXPECT_NEAR(5.0, figure->last_pointer_cm.y, 1e-9);

    // With the origin at (0, 0) the same pixel is 478 / 75.6, about 6.32 cm right, and 22 / 75.6,
    // about 0.29 cm below the origin, hence the minus sign.
    ASSERT_EQ(1, set_figure_origin(figure, 0, 0));
    EXPECT_EQ(478, figure->pointer.x);
    EXPECT_EQ(22, figure->pointer.y);
    EXPECT_NEAR(478 / 75.6, figure->last_pointer_cm.x, 1e-9);
    EXPECT_NEAR(-22 / 75.6, figure->last_pointer_cm.y, 1e-9);

    // Many zoom steps do not walk the pointer away.
    for (double zoom : {1.3, 0.7, 3.1, 0.9, 1.0, 2.7, 1.1}) ASSERT_EQ(1, set_figure_scale(figure, zoom));
    // After seven zoom changes the pixel is still exactly the one placed, with no rounding drift.
    EXPECT_EQ(478, figure->pointer.x);
    EXPECT_EQ(22, figure->pointer.y);
}

TEST_F(FigureSettingsTest, BackColourAndGridStepAreClamped) {
    // Components are clamped into [0, 1]: 1.5 becomes 1, -0.2 becomes 0 and the alpha of 2 becomes
    // 1.
    EXPECT_EQ(1, set_figure_backcolor(1.5, -0.2, 0.5, 2, figure));
    double rgba[4] = {};
    EXPECT_EQ(1, get_figure_backcolor(figure, rgba));
    const double expected[4] = {1, 0, 0.5, 1};
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(expected[i], rgba[i]) << i;
    // A NaN component is stored as 0.
    EXPECT_EQ(1, set_figure_backcolor(NAN, 0.25, 0.75, 1, figure));
    EXPECT_EQ(1, get_figure_backcolor(figure, rgba));
    EXPECT_DOUBLE_EQ(0.0, rgba[0]);
    EXPECT_DOUBLE_EQ(0.25, rgba[1]);
    EXPECT_EQ(0, set_figure_backcolor(0, 0, 0, 0, nullptr));

    // A step that is not positive, and NaN, store 0.5; positive steps, small or large, are kept.
    struct Case { double given, stored; } cases[] = {{-1, 0.5}, {0, 0.5}, {0.25, 0.25}, {2, 2}, {NAN, 0.5}};
    for (const Case &c : cases) {
        double step = 0;
        EXPECT_EQ(1, set_figure_grid_step(figure, c.given));
        EXPECT_EQ(1, get_figure_grid_step(figure, &step));
        EXPECT_DOUBLE_EQ(c.stored, step) << c.given;
    }
}

TEST_F(FigureSettingsTest, ChangingTheActiveLayerEndsAOneShotToolButNotTheScoreTool) {
    ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_DRAWABLE));
    ASSERT_EQ(1, set_layer_flags(2, figure, LAYER_DRAWABLE));
    // The one-shot setting is passed with every tool selected below.
    ToolSettings one_shot = {};
    one_shot.one_shot = 1;

    // hover_delay_after is the hover flag after the layer change: set to 1 before each case, it is
    // cleared whenever the active layer actually changes, and kept by the second case, where layer
    // 2 is already active.
    struct Case { int tool, layer, tool_after, hover_delay_after; } cases[] = {
        {40, 2, TOOL_POINTER, 0},  // changed: back to the pointer tool
        {40, 2, 40, 1},            // already active: nothing happens
        {23, 1, 23, 0},
        {97, 2, 97, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_EQ(1, select_figure_tool(figure, c.tool, &one_shot));
        figure->modes.hover_delay_elapsed = 1;
        // The first case moves the active bit from layer 1 to 2, the third back to 1 and the
        // fourth to 2 again; tools 23 and 97 stay through their changes.
        EXPECT_EQ(1, set_figure_active_layer(figure, c.layer));
        EXPECT_EQ(c.tool_after, figure->current_tool);
        EXPECT_EQ(c.hover_delay_after, figure->modes.hover_delay_elapsed);
        int active = 0;
        EXPECT_EQ(1, get_figure_active_layer(figure, &active));
        EXPECT_EQ(c.layer, active);
    }
    // An id with no layer entry is refused.
    EXPECT_EQ(0, set_figure_active_layer(figure, 99));

    // Clearing the layers leaves a null table, and get_figure_active_layer then fails with 0
    // written over the -1.
    ASSERT_EQ(1, clear_figure_layers(figure));
    EXPECT_EQ(0, figure->layer_count);
    EXPECT_EQ(nullptr, figure->layers);
    int active = -1;
    EXPECT_EQ(0, get_figure_active_layer(figure, &active));
    EXPECT_EQ(0, active);
}

TEST_F(FigureSettingsTest, SelectionSetEntriesByIndex) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    int ids[] = {4, 9};
    // The set is built by hand: a gets its own copy of two layer ids, and the set array holds a
    // then b.
    a->layer_ids = static_cast<int *>(allocate_copy(ids, sizeof ids));
    a->layer_count = 2;
    figure->selection.objects = static_cast<FigureObject **>(allocate_cleared(2 * sizeof(FigureObject *)));
    figure->selection.objects[0] = a;
    figure->selection.objects[1] = b;
    figure->selection.count = 2;

    int count = -1;
    EXPECT_EQ(1, get_selection_set_count(figure, &count));
    EXPECT_EQ(2, count);

    int *layers = nullptr;
    // The layers come back in a new block, not a's own array, which the caller releases.
    ASSERT_EQ(1, get_selection_set_object_layers(&count, figure, 0, &layers));
    ASSERT_EQ(2, count);
    ASSERT_NE(a->layer_ids, layers);
    EXPECT_EQ(4, layers[0]);
    EXPECT_EQ(9, layers[1]);
    release_block(layers);
    // b lists no layers, so the count is 0 and no block is made.
    ASSERT_EQ(1, get_selection_set_object_layers(&count, figure, 1, &layers));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, layers);
    // Index 2 is one past the end of a two-entry set, and -1 is below it; both are refused.
    EXPECT_EQ(0, get_selection_set_object_layers(&count, figure, 2, &layers));
    EXPECT_EQ(0, get_selection_set_object_layers(&count, figure, -1, &layers));

    // Marking index 1 sets b's STATE_SELECTED flag and raises the selected counter to 1.
    EXPECT_EQ(1, mark_selection_set_object_selected(figure, 1));
    EXPECT_TRUE(b->flags & STATE_SELECTED);
    EXPECT_EQ(1, figure->counters[COUNT_SELECTED]);
    EXPECT_EQ(0, mark_selection_set_object_selected(figure, 2));
}

TEST_F(FigureSettingsTest, SelectionSetFillsWithTheShownSelectedObjects) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *hidden = make(KIND_POINT_FREE);
    make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    // b, hidden and a are selected in that order, and hidden is then hidden, so it is left out of
    // the set.
    set_object_selected(figure, b, 1);
    set_object_selected(figure, hidden, 1);
    set_object_hidden(figure, hidden, 1);
    set_object_selected(figure, a, 1);

    ASSERT_EQ(1, fill_selection_set_with_selected(figure));
    int count = -1;
    ASSERT_EQ(1, get_selection_set_count(figure, &count));
    ASSERT_EQ(2, count);
    // The set follows list order, so a, made first, comes before b although b was selected first.
    EXPECT_EQ(a, figure->selection.objects[0]);  // list order, not selection order
    EXPECT_EQ(b, figure->selection.objects[1]);

    // Deselects every object, so refilling gives an empty set.
    set_all_objects_selected(figure, 0, 0);
    ASSERT_EQ(1, fill_selection_set_with_selected(figure));
    ASSERT_EQ(1, get_selection_set_count(figure, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, fill_selection_set_with_selected(nullptr));
}

TEST_F(FigureSettingsTest, ScoreComesFromTheFirstScoreObject) {
    int found = -1;
    FigureScore score = {5, 5.0};
    // With no score object the call still succeeds, reporting found 0 and overwriting the defined
    // flag given as 5.
    EXPECT_EQ(1, get_figure_score(figure, &found, &score));
    EXPECT_EQ(0, found);
    EXPECT_EQ(0, score.defined);

    FigureObject *number = make(KIND_NUMBER_FREE, sizeof(FreeNumberData));
    // An indeterminate 7.5 makes the object found yet undefined, and the value reads back as 0
    // rather than 7.5.
    NumberValue value = {7.5, NUMBER_INDETERMINATE, 0, 0, 0, 0, 0};
    ASSERT_EQ(1, store_free_number_value(number, &value));
    ASSERT_EQ(1, set_object_score(figure, number, 1));
    EXPECT_EQ(1, get_figure_score(figure, &found, &score));
    EXPECT_EQ(1, found);
    EXPECT_EQ(0, score.defined);
    EXPECT_DOUBLE_EQ(0.0, score.value);

    // Once the number is defined, the score takes its 7.5.
    value.state = NUMBER_DEFINED;
    ASSERT_EQ(1, store_free_number_value(number, &value));
    EXPECT_EQ(1, get_figure_score(figure, &found, &score));
    EXPECT_EQ(1, score.defined);
    EXPECT_DOUBLE_EQ(7.5, score.value);
    EXPECT_EQ(0, get_figure_score(nullptr, &found, &score));
}

}  // namespace
