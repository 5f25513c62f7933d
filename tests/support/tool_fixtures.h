// A figure for the tool and pointer tests: 20 pixels per cm with the origin at
// pixel (500, 500) and the y axis up, one active layer, objects kept as the
// tools keep them, and the pointer driven through the figure's pixel entries.
#pragma once

#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/tools/pointer_engine.h"
#include "core/tools/tool_state.h"

#include <gtest/gtest.h>
#include <math.h>

class ToolFigureTest : public ::testing::Test {
public:
    static constexpr double PIXELS_PER_CM = 20.0;
    static constexpr int ORIGIN = 500;

    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        figure->pixels_per_cm_x = figure->pixels_per_cm_y = PIXELS_PER_CM;
        set_figure_origin(figure, ORIGIN, ORIGIN);
        ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_DRAWABLE | LAYER_PICKABLE));
        list = figure->objects;
    }
    void TearDown() override { free_figure(&figure); }

    // An object the figure keeps, as a committed tool would leave it.
    FigureObject *keep(FigureObject *object) {
        if (!object) return nullptr;
        on_tool_object_created(object, figure);
        on_tool_object_committed(object, figure);
        return object;
    }
    FigureObject *point(double x, double y) { return keep(create_free_point(list, x, y)); }
    // Turns a line by point and direction to the x axis and evaluates it anew.
    static void turn_line_along_x(FigureObject *line) {
        Point2D along_x = {1, 0};
        store_line_direction(&along_x, line);
        invalidate_dependants(line);
        evaluate_object(line);
    }

    static int px(double x) { return ORIGIN + (int)lround(x * PIXELS_PER_CM); }
    static int py(double y) { return ORIGIN - (int)lround(y * PIXELS_PER_CM); }

    void use(int tool) { ASSERT_EQ(1, select_figure_tool(figure, tool, nullptr)); }
    int move(double x, double y, int modifiers = 0) { return figure_pointer_move(figure, px(x), py(y), modifiers); }
    // A click as the host sends it: the pointer arrives, presses, releases.
    void click(double x, double y, int modifiers = 0) {
        move(x, y, modifiers);
        ASSERT_EQ(1, figure_pointer_press(figure, px(x), py(y), 1, modifiers));
        ASSERT_EQ(1, pointer_engine_release(figure));
    }
    int count() const { return list->count; }
    // The object is still in the figure (a pointer the tool may have let go of
    // is compared, never read).
    bool listed(const FigureObject *object) const {
        for (FigureObject *o = list->first; o; o = o->next)
            if (o == object) return true;
        return false;
    }
    ToolState *tool() const { return figure->tool_state; }
    const char *hint() const { return tool()->hint_key ? tool()->hint_key : ""; }
    FigureObject *candidate(int i) const {
        return i < tool()->candidates.count ? tool()->candidates.objects[i] : nullptr;
    }
    static Point2D where(FigureObject *point) {
        const Point2D *at = is_object_defined(point) ? get_point_coords(point) : nullptr;
        return at ? *at : Point2D{NAN, NAN};
    }

    Figure *figure = nullptr;
    ObjectList *list = nullptr;
};
