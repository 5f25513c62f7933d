// The drawing bridge: which host function each figure slot reaches, the
// slots a host leaves empty, the style conversion, the button, widget and
// tooltip forwarders, the page grid, the view geometry and the draw entry.
#include "core/render/drawing_bridge.h"

#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/document/string_tables.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/object_styles.h"
#include "core/objects/rich_text.h"
#include "core/model/text_layout.h"
#include "core/base/hover_record.h"
#include "core/model/hover_description.h"

#include "render/recording_host.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// SetUp gives both axes this scale, so half a centimetre is 18.9 pixels. That is the step the grid
// tests expect when nothing else sets the spacing.
const double kPixelsPerCm = 37.8;
// Used for the triangular grid. The slanted lines have slope √3 or 1/√3, and the rows are √3/2 ×
// 18.9 ≈ 16.37 pixels apart.
const double kSqrt3 = 1.7320508075688772;
// With this tool selected, the button cases expect an action that names point_tool to be marked.
// With TOOL_POINTER selected, the same action is not marked.
const int kPointTool = 34;

// Each test gets a fresh document and view, bound in the order a host uses. The figure's slots go
// through the recording callbacks, so every host call lands in `host.calls`.
class DrawingBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        document = create_document();
        ASSERT_NE(nullptr, document);
        view = create_core_view();
        ASSERT_NE(nullptr, view);
        // The calling order of a host view.
        set_core_view_document(view, document);
        // Flip, scale and callbacks are set before the size. The 800×600 size then puts the figure
        // origin at (400, 300), the centre the grid walks are measured from.
        set_core_view_y_flip(view, 1);
        set_core_view_scale(view, kPixelsPerCm, kPixelsPerCm);
        register_callbacks(view, recording_callbacks());
        set_core_view_size(view, 800, 600);
    }
    void TearDown() override {
        // Restores -1, the value the widget test goes back to after forcing an allocation failure.
        // A test that stops between those two calls then leaves no failure armed for the frees.
        set_allocation_failure_countdown(-1);
        free_core_view(view);
        free_document(document);
    }
    Figure *figure() { return document->figure; }
    PageGrid &grid() { return get_current_page_record(document)->grid; }
    // The raw function the bridge installed in the figure's table. It is null for the slots whose
    // host function was registered empty.
    FigureDrawSlot slot(int index) { return figure()->draw_callbacks.slots[index]; }
    // The figure's slots as the renderer calls them inside a draw.
    void enter_draw() { view->host = &host; }
    // The length excludes the terminating zero. A table that fails to load stops the test, so the
    // tooltip cases never run against a half-filled table.
    void load_strings(const char *xml) {
        ASSERT_EQ(STRING_TABLE_LOADED, load_string_table(document->string_table, xml, (int)strlen(xml),
                                                         STRING_GROUP_STRING));
    }
    // Keeps only the recorded calls for one host slot. The grid tests ask for slot 3, which the
    // segment case shows is where DRAW_SLOT_SEGMENT lands.
    std::vector<HostCall> calls_to(int host_slot) {
        std::vector<HostCall> found;
        for (const HostCall &call : host.calls)
            if (call.slot == host_slot) found.push_back(call);
        return found;
    }
    CoreDocument *document = nullptr;
    CoreView *view = nullptr;
    RecordingHost host;
};

// Shape 3 lies inside the 1–8 range the conversion keeps. Only the fourth pen colour component is
// set; every other field is zero from the initializer.
StyleAttributes pen_style(int pen_size) {
    StyleAttributes style = {};
    style.point_shape = 3;
    style.pen_size = pen_size;
    style.pen_color[3] = 1;
    return style;
}

// One figure slot driven as the renderer drives it: the host slot it must
// reach and the numbers the host must get.
struct SlotCase {
    // Label shown by SCOPED_TRACE, so a failure names its slot.
    const char *name;
    // Index into `draw_callbacks.slots` of the figure.
    int figure_slot;
    // The slot number the recorder must log for this call. The tooltip's 0 also keeps the tooltip
    // out of the pen-size check.
    int host_slot;
    // The numbers the recorder logs for the call. For the array slots these are the counts, not
    // the coordinates: the polygon logs {12, 6, 3}.
    std::vector<double> numbers;
    // Casts the generic slot to its real signature and calls it with fixed arguments.
    std::function<int(FigureDrawSlot, CoreView *, const StyleAttributes *)> call;
};

// The arrays and records the cases hand over.
double g_values[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
// Three entries, matching the count of 3 that the polygon and 3D-faces cases pass alongside this
// array.
int g_flags[3] = {1, 0, 1};
// Widget records live in static storage, so the pointers the cases hand over stay valid after
// slot_cases returns.
CalculatorKeyDrawing g_keys[1] = {{"CLEAR", 0, 0, {0}}};
SliderPartDrawing g_slider_parts[1] = {{"THUMB", 1, 0, {0}}};
McqAreaDrawing g_areas[1] = {{"QUESTION_AREA", 0, 0, 0, 1, {0}, "Which?", "Arial", "", 12}};

// Only reinterprets the pointer type. Each case must pick the signature its slot really has,
// because a call through a mismatched function type is undefined behaviour.
template <typename Slot>
Slot as(FigureDrawSlot slot) {
    return reinterpret_cast<Slot>(slot);
}

// Builds one case per figure slot. The first test checks the count against FIGURE_DRAW_SLOT_COUNT,
// so a new slot without a case fails it. `rich_text` and `hover` are captured as pointers, so they
// must outlive the returned cases.
std::vector<SlotCase> slot_cases(RichText **rich_text, const HoverDescription *hover) {
    // Static, so the record address each lambda takes stays valid across calls to slot_cases.
    static CalculatorDrawing calculator = {"1+2", "3", {0}, g_keys, 1};
    static SliderDrawing slider = {{0}, 1, 5, g_slider_parts, 1};
    static McqDrawing mcq = {{0}, g_areas, 1};
    // A local copy of the array pointer, which the `[=]` lambdas capture by value.
    const double *v = g_values;
    return {
        {"tooltip", DRAW_SLOT_TOOLTIP, 0, {},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureTooltipSlot>(f)(w, hover, 1, 2, s); }},
        {"point", DRAW_SLOT_POINT, 2, {1, 2},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigurePointSlot>(f)(w, 1, 2, s); }},
        {"segment", DRAW_SLOT_SEGMENT, 3, {1, 2, 3, 4},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureSegmentSlot>(f)(w, 1, 2, 3, 4, s); }},
        {"vector", DRAW_SLOT_VECTOR, 4, {1, 2, 3, 4},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureSegmentSlot>(f)(w, 1, 2, 3, 4, s); }},
        {"polyline", DRAW_SLOT_POLYLINE, 5, {6},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigurePolylineSlot>(f)(w, 6, v, s); }},
        {"polygon", DRAW_SLOT_POLYGON, 6, {12, 6, 3},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) {
             // The same 18-value array serves as both vertex arrays, read as 12 values and 6
             // values. The 3 flags come from g_flags.
             return as<FigurePolygonSlot>(f)(w, 12, v, 6, v, 3, g_flags, s);
         }},
        {"circle", DRAW_SLOT_CIRCLE, 7, {1, 2, 3},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureCircleSlot>(f)(w, 1, 2, 3, s); }},
        {"disc", DRAW_SLOT_DISC, 8, {1, 2, 3},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureCircleSlot>(f)(w, 1, 2, 3, s); }},
        {"rich text", DRAW_SLOT_RICH_TEXT, 9, {1, 2, 3, 4},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) {
             // The slot takes the address of the caller's RichText pointer, not the text itself.
             return as<FigureRichTextSlot>(f)(w, rich_text, 1, 2, 3, 4, s);
         }},
        {"text button", DRAW_SLOT_TEXT_BUTTON, 10, {1, 2, 3, 4},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) {
             // A null action, so the button is never marked as selecting the current tool.
             return as<FigureButtonSlot>(f)(w, "OK", 1, 2, 3, 4, nullptr, s);
         }},
        {"icon button", DRAW_SLOT_ICON_BUTTON, 11, {1, 2, 3, 4},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) {
             // Same signature and arguments as the text button; only the string and the target
             // slot differ.
             return as<FigureButtonSlot>(f)(w, "next.png", 1, 2, 3, 4, nullptr, s);
         }},
        {"image", DRAW_SLOT_IMAGE, 12, {8},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureQuadSlot>(f)(w, "key", 8, v, s); }},
        {"hint image", DRAW_SLOT_HINT_IMAGE, 13, {8},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureQuadSlot>(f)(w, "hint", 8, v, s); }},
        {"calculator", DRAW_SLOT_CALCULATOR, 14, {1},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureCalculatorSlot>(f)(w, &calculator, s); }},
        {"slider", DRAW_SLOT_SLIDER, 15, {1},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureSliderSlot>(f)(w, &slider, s); }},
        {"multiple choice", DRAW_SLOT_MCQ, 16, {1},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureMcqSlot>(f)(w, &mcq, s); }},
        {"selection rectangle", DRAW_SLOT_SELECTION_RECT, 1, {1, 2, 3, 4},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureBoxSlot>(f)(w, 1, 2, 3, 4, s); }},
        {"cylinder", DRAW_SLOT_CYLINDER, 17, {1, 2, 3, 4},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureRoundSolidSlot>(f)(w, 1, 2, 3, 4, s); }},
        {"cone", DRAW_SLOT_CONE, 18, {1, 2, 3, 4},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureRoundSolidSlot>(f)(w, 1, 2, 3, 4, s); }},
        {"sphere", DRAW_SLOT_SPHERE, 19, {1, 2, 3},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureCircleSlot>(f)(w, 1, 2, 3, s); }},
        {"3D point", DRAW_SLOT_POINT_3D, 20, {1, 2, 3},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigurePoint3DSlot>(f)(w, v, s); }},
        {"3D segment", DRAW_SLOT_SEGMENT_3D, 21, {1, 2, 3, 4, 5, 6},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureSegment3DSlot>(f)(w, v, v + 3, s); }},
        {"3D tube", DRAW_SLOT_TUBE_3D, 22, {1, 2, 3, 4, 5, 6, 7},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureTube3DSlot>(f)(w, v, v + 3, 7, s); }},
        {"3D faces", DRAW_SLOT_FACES_3D, 23, {9, 9, 3},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) {
             // Nine values per array and three flags, the 3D counterpart of the polygon case.
             return as<FigureFaces3DSlot>(f)(w, 9, v, 9, v, 3, g_flags, s);
         }},
        {"model", DRAW_SLOT_MODEL, 28, {8, 2.5},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureModelSlot>(f)(w, "m", 8, v, 2.5, s); }},
        {"compass preview", DRAW_SLOT_COMPASS_PREVIEW, 24, {4},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigurePreviewSlot>(f)(w, "k", 4, v, s); }},
        {"ruler preview", DRAW_SLOT_RULER_PREVIEW, 25, {4},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigurePreviewSlot>(f)(w, "k", 4, v, s); }},
        {"protractor preview", DRAW_SLOT_PROTRACTOR_PREVIEW, 26, {6},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigurePreviewSlot>(f)(w, "k", 6, v, s); }},
        {"set-square preview", DRAW_SLOT_SET_SQUARE_PREVIEW, 27, {4},
         [=](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigurePreviewSlot>(f)(w, "k", 4, v, s); }},
        {"overlay point", DRAW_SLOT_OVERLAY_POINT, 29, {1, 2},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigurePointSlot>(f)(w, 1, 2, s); }},
        {"overlay segment", DRAW_SLOT_OVERLAY_SEGMENT, 30, {1, 2, 3, 4},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureSegmentSlot>(f)(w, 1, 2, 3, 4, s); }},
        {"text-zone frame", DRAW_SLOT_TEXT_ZONE_FRAME, 31, {1, 2, 3, 4},
         [](FigureDrawSlot f, CoreView *w, const StyleAttributes *s) { return as<FigureBoxSlot>(f)(w, 1, 2, 3, 4, s); }},
    };
}

// "hint_on" with a class-14 object becomes "Point on this segment". "hint_set" with variable r and
// a new class-20 object becomes "Give r to a new circle", the ":to" qualifier picking the
// "a_new_circle:to" entry.
const char kTooltipStrings[] =
    "<r><string>"
    "<id>hint_on</id><value>Point on ${0}</value>"
    "<id>this_segment</id><value>this segment</value>"
    "<id>hint_set</id><value>Give ${varname} to ${0:to}</value>"
    "<id>a_new_circle:to</id><value>a new circle</value>"
    "</string></r>";

// The zeroing clears every field, then the subtypes are set to -1 rather than left at 0. The
// strings are stored through const_cast, so nothing may write through them.
HoverDescription hover_of(const char *key, int object_class, int new_flag, const char *variable = nullptr) {
    HoverDescription hover = {};
    hover.hint_key = const_cast<char *>(key);
    hover.object_class = object_class;
    hover.new_flag = new_flag;
    hover.number_subtype = hover.line_subtype = hover.conic_subtype = -1;
    hover.polygon_vertex_count = hover.polyhedron_subtype = -1;
    hover.variable_name = const_cast<char *>(variable);
    return hover;
}

}  // namespace

// Drives every figure slot once inside a draw. Each must make exactly one host call, on the
// expected host slot, with the host taken from the view, the expected numbers, and the pen size
// converted from the style.
TEST_F(DrawingBridgeTest, EveryFigureSlotReachesItsHostFunction) {
    load_strings(kTooltipStrings);
    RichText *text = create_rich_text();
    set_rich_text_string(text, "abc");
    // Class 14 with "hint_on" gives the tooltip a text, so the tooltip slot reaches its host
    // function here as well.
    HoverDescription hover = hover_of("hint_on", 14, 0);
    const StyleAttributes style = pen_style(3);
    std::vector<SlotCase> cases = slot_cases(&text, &hover);
    ASSERT_EQ((size_t)FIGURE_DRAW_SLOT_COUNT, cases.size());
    enter_draw();
    for (const SlotCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so the single-call check sees only this slot's call.
        host.calls.clear();
        ASSERT_NE(nullptr, slot(c.figure_slot));
        EXPECT_EQ(1, c.call(slot(c.figure_slot), view, &style));
        ASSERT_EQ(1u, host.calls.size());
        const HostCall &call = host.calls[0];
        EXPECT_EQ(c.host_slot, call.slot);
        EXPECT_EQ(&host, call.host);
        EXPECT_EQ(c.numbers, call.numbers);
        // The tooltip (host slot 0) is left out of the pen-size check.
        if (c.host_slot != 0) {
            EXPECT_EQ(3, call.style.pen_size);
        }
    }
    free_rich_text(text);
}

// With an all-empty callback table, registration still returns 1. The slots from point to icon
// button are left null, and every other slot is installed but returns 0 without calling the host.
TEST_F(DrawingBridgeTest, EmptyHostFunctionsLeaveFallbackSlotsEmptyAndOthersSilent) {
    ASSERT_EQ(1, register_callbacks(view, ViewCallbacks{}));
    load_strings(kTooltipStrings);
    RichText *text = create_rich_text();
    HoverDescription hover = hover_of("hint_on", 14, 0);
    const StyleAttributes style = pen_style(1);
    enter_draw();
    for (const SlotCase &c : slot_cases(&text, &hover)) {
        SCOPED_TRACE(c.name);
        // Relies on the slots from DRAW_SLOT_POINT to DRAW_SLOT_ICON_BUTTON being contiguous in
        // the enumeration.
        if (c.figure_slot >= DRAW_SLOT_POINT && c.figure_slot <= DRAW_SLOT_ICON_BUTTON) {
            EXPECT_EQ(nullptr, slot(c.figure_slot));
            continue;
        }
        ASSERT_NE(nullptr, slot(c.figure_slot));
        EXPECT_EQ(0, c.call(slot(c.figure_slot), view, &style));
    }
    // No silent slot may have reached the recorder.
    EXPECT_TRUE(host.calls.empty());

    // Registering again fills them.
    register_callbacks(view, recording_callbacks());
    // A second registration replaces the empty table, so the nulled slots are filled again.
    for (int index = DRAW_SLOT_POINT; index <= DRAW_SLOT_ICON_BUTTON; ++index) EXPECT_NE(nullptr, slot(index));
    free_rich_text(text);
}

// Shapes 1–8 are kept and any other value becomes 0. Only listed flag bits are copied: -1 gives
// 0x7FFFFF when blocks are bevelled, and 0x7FFFFF without 0x3000 when they are not. Phase A takes
// fade_opacity (0.25) only with 0x100000, and phase B takes effect_phase (0.75) only with
// 0x200000.
TEST_F(DrawingBridgeTest, StyleConversion) {
    struct Case {
        const char *name;
        int point_shape;
        int display_flags;
        int bevelled;
        int shape;
        uint32_t flags;
        double phase_a, phase_b;
    } cases[] = {
        {"first shape kept", 1, 0, 1, 1, 0, 0, 0},
        {"last shape kept", 8, 0, 1, 8, 0, 0, 0},
        {"shape 0 stays 0", 0, 0, 1, 0, 0, 0, 0},
        {"shape 9 becomes 0", 9, 0, 1, 0, 0, 0, 0},
        {"negative shape becomes 0", -2, 0, 1, 0, 0, 0, 0},
        {"listed flags copied", 5, 0x1 | 0x200 | 0x4000 | 0x40000, 1, 5, 0x1 | 0x200 | 0x4000 | 0x40000, 0, 0},
        {"unlisted flags dropped", 5, (int)0x80800000u, 1, 5, 0, 0, 0},
        {"every flag with bevelled blocks", 5, -1, 1, 5, 0x7FFFFF, 0.25, 0.75},
        {"block flags need bevelled blocks", 5, -1, 0, 5, 0x7FFFFF & ~0x3000u, 0.25, 0.75},
        {"tangram block bevelled", 5, 0x1000, 1, 5, 0x1000, 0, 0},
        {"tangram block flat", 5, 0x1000, 0, 5, 0, 0, 0},
        {"block pattern flat", 5, 0x2000, 0, 5, 0, 0, 0},
        {"phase A only with its flag", 5, 0x100000, 1, 5, 0x100000, 0.25, 0},
        {"phase B only with its flag", 5, 0x200000, 1, 5, 0x200000, 0, 0.75},
        {"no phase without the flags", 5, 0x400, 1, 5, 0x400, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Read from the document at each conversion, so the same style converts differently when
        // this changes.
        document->blocks_realistic = c.bevelled;
        StyleAttributes style = {};
        style.point_shape = c.point_shape;
        const double pen[4] = {0.1, 0.2, 0.3, 0.4}, fill[4] = {0.5, 0.6, 0.7, 0.8};
        memcpy(style.pen_color, pen, sizeof pen);
        memcpy(style.fill_color, fill, sizeof fill);
        style.pen_size = 4;
        style.filled = 1;
        style.alpha_variant = 1;
        style.display_flags = c.display_flags;
        style.stamp_value = 2.5;
        style.fade_opacity = 0.25;
        style.effect_phase = 0.75;
        DrawStyle out;
        // Fills the output with a pattern first, so any field the conversion leaves unwritten
        // fails its check. This includes the phases, which must be written as 0 when their flag is
        // off.
        memset(&out, 0xAB, sizeof out);
        ASSERT_EQ(1, convert_core_view_style(view, &style, &out));
        EXPECT_EQ(c.shape, out.point_shape);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pen[i], out.pen_color[i]);
            EXPECT_EQ(fill[i], out.fill_color[i]);
        }
        EXPECT_EQ(4, out.pen_size);
        EXPECT_EQ(1, out.filled);
        EXPECT_EQ(c.flags, out.flags);
        // The depth offset comes from stamp_value.
        EXPECT_EQ(2.5, out.depth_offset);
        EXPECT_EQ(c.phase_a, out.phase_a);
        EXPECT_EQ(c.phase_b, out.phase_b);
    }

    // No source style: zeros, and the host is still called.
    DrawStyle zero = {};
    DrawStyle out;
    memset(&out, 0xAB, sizeof out);
    // A missing source style still succeeds and writes an all-zero style.
    EXPECT_EQ(1, convert_core_view_style(view, nullptr, &out));
    EXPECT_EQ(0, memcmp(&zero, &out, sizeof out));
    // Without an output there is nothing to convert into, so the call returns 0.
    EXPECT_EQ(0, convert_core_view_style(view, nullptr, nullptr));
    enter_draw();
    // The point slot with a null style still calls the host, handing it the zeroed style.
    EXPECT_EQ(1, as<FigurePointSlot>(slot(DRAW_SLOT_POINT))(view, 1, 2, nullptr));
    ASSERT_EQ(1u, host.calls.size());
    EXPECT_EQ(0, memcmp(&zero, &host.calls[0].style, sizeof zero));
}

// A button is marked only when its action starts with onClick(select_tool(NAME…)) and NAME names
// the current tool. A trailing argument is allowed. Another command first, a near-miss name, an
// empty argument, or no script or action leave it unmarked.
TEST_F(DrawingBridgeTest, ButtonsWhoseActionSelectsTheCurrentToolAreMarked) {
    struct Case {
        const char *name;
        int tool;
        const char *action;
        bool marked;
    } cases[] = {
        {"point tool current", kPointTool, "onClick(select_tool(point_tool))", true},
        {"pointer tool current", TOOL_POINTER, "onClick(select_tool(point_tool))", false},
        {"with the one-shot argument", kPointTool, "onClick(select_tool(point_tool,0))", true},
        {"selecting the pointer tool under it", TOOL_POINTER, "onClick(select_tool(pointer_tool))", true},
        {"select_tool not first", kPointTool, "onClick(hide_objects($1);select_tool(point_tool))", false},
        {"another name", kPointTool, "onClick(select_tool(point_tools))", false},
        {"another command", kPointTool, "onClick(select_tools(point_tool))", false},
        {"no argument", kPointTool, "onClick(select_tool())", false},
        {"not a script", kPointTool, "select_tool", false},
        {"no action", kPointTool, nullptr, false},
    };
    const StyleAttributes style = pen_style(1);
    enter_draw();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Changes the figure's current tool before each case; the marking is decided at the moment
        // of the call.
        ASSERT_EQ(1, select_figure_tool(figure(), c.tool, nullptr));
        // Text and icon buttons share the rule, so both are checked with the same action.
        for (int index : {DRAW_SLOT_TEXT_BUTTON, DRAW_SLOT_ICON_BUTTON}) {
            host.calls.clear();
            EXPECT_EQ(1, as<FigureButtonSlot>(slot(index))(view, "label", 1, 2, 3, 4, c.action, &style));
            ASSERT_EQ(1u, host.calls.size());
            EXPECT_EQ("label", host.calls[0].text);
            EXPECT_EQ(c.marked, (host.calls[0].style.flags & DRAW_STYLE_SELECTS_CURRENT_TOOL) != 0);
        }
    }
}

// The calculator, slider and question records reach the host as copies. The copy sits at a
// different, non-null address and carries the same part names; the nameless second key is expected
// as "-".
TEST_F(DrawingBridgeTest, WidgetRecordsAreCopiedForTheCall) {
    CalculatorKeyDrawing keys[2] = {{"7", 1, 0, {0}}, {nullptr, 0, 0, {0}}};
    SliderPartDrawing parts[2] = {{"BAR", 0, 0, {0}}, {"THUMB", 0, 1, {0}}};
    McqAreaDrawing areas[2] = {{"QUESTION_AREA", 0, 0, 0, 0, {0}, "Q", "Arial", "", 10},
                               {"RESPONSE_CHECKBOX", 0, 1, 0, 0, {0}, nullptr, nullptr, nullptr, 0}};
    CalculatorDrawing calculator = {"1+", nullptr, {0}, keys, 2};
    SliderDrawing slider = {{0}, 1, 3, parts, 2};
    McqDrawing mcq = {{0}, areas, 2};
    const StyleAttributes style = pen_style(1);
    // The slot pointers are taken before enter_draw; only the calls themselves need the host in
    // the view.
    FigureCalculatorSlot draw_calculator = as<FigureCalculatorSlot>(slot(DRAW_SLOT_CALCULATOR));
    FigureSliderSlot draw_slider = as<FigureSliderSlot>(slot(DRAW_SLOT_SLIDER));
    FigureMcqSlot draw_mcq = as<FigureMcqSlot>(slot(DRAW_SLOT_MCQ));
    enter_draw();

    struct Case {
        const char *name;
        std::function<int()> call;
        const void *record;
        const void *parts;
        std::vector<std::string> names;
    } cases[] = {
        {"calculator", [&] { return draw_calculator(view, &calculator, &style); }, &calculator, keys, {"7", "-"}},
        {"slider", [&] { return draw_slider(view, &slider, &style); }, &slider, parts, {"BAR", "THUMB"}},
        {"multiple choice", [&] { return draw_mcq(view, &mcq, &style); }, &mcq, areas,
         {"QUESTION_AREA", "RESPONSE_CHECKBOX"}},
    };
    // For each widget, both the record and its array must sit at new addresses in the host call.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        EXPECT_EQ(1, c.call());
        ASSERT_EQ(1u, host.calls.size());
        // A copy of the record and a fresh copy of its array, freed after the call.
        EXPECT_NE(c.record, host.calls[0].record);
        EXPECT_NE(c.parts, host.calls[0].parts_address);
        EXPECT_NE(nullptr, host.calls[0].parts_address);
        EXPECT_EQ(c.names, host.calls[0].parts);
    }

    // Empty arrays: calculators and sliders are skipped, a question is drawn without one.
    calculator.key_count = 0;
    slider.part_count = 0;
    mcq.area_count = 0;
    host.calls.clear();
    EXPECT_EQ(0, draw_calculator(view, &calculator, &style));
    EXPECT_EQ(0, draw_slider(view, &slider, &style));
    EXPECT_EQ(1, draw_mcq(view, &mcq, &style));
    ASSERT_EQ(1u, host.calls.size());
    EXPECT_EQ(16, host.calls[0].slot);
    EXPECT_EQ(nullptr, host.calls[0].parts_address);

    // No record, no style, or no memory for the copy: nothing is called.
    calculator.key_count = 2;
    mcq.area_count = 2;
    host.calls.clear();
    EXPECT_EQ(0, draw_calculator(view, nullptr, &style));
    EXPECT_EQ(0, draw_calculator(view, &calculator, nullptr));
    EXPECT_EQ(0, draw_mcq(view, nullptr, &style));
    // A countdown of 0 makes the next allocation fail. Both copies then fail, and the slots return
    // 0 before reaching the host.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, draw_calculator(view, &calculator, &style));
    EXPECT_EQ(0, draw_mcq(view, &mcq, &style));
    set_allocation_failure_countdown(-1);
    EXPECT_TRUE(host.calls.empty());
}

// The tooltip slot formats the hover hint from the string table and draws only when it yields a
// text. A missing key, a null key, or a class with no usable designation give 0 and no call.
TEST_F(DrawingBridgeTest, TooltipShowsTheFormattedDescription) {
    load_strings(kTooltipStrings);
    FigureTooltipSlot tooltip = as<FigureTooltipSlot>(slot(DRAW_SLOT_TOOLTIP));
    const StyleAttributes style = pen_style(1);
    struct Case {
        const char *name;
        HoverDescription hover;
        const char *text;  // none: the host is not called
    } cases[] = {
        {"designation", hover_of("hint_on", 14, 0), "Point on this segment"},
        {"variable and qualified designation", hover_of("hint_set", 20, 1, "r"), "Give r to a new circle"},
        {"key missing from the table", hover_of("hint_gone", 14, 0), nullptr},
        {"no key", hover_of(nullptr, 14, 0), nullptr},
        {"no designation", hover_of("hint_on", 20, 0), nullptr},
    };
    enter_draw();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        // Returns 1 only when a text is drawn.
        EXPECT_EQ(c.text ? 1 : 0, tooltip(view, &c.hover, 10, 20, &style));
        if (!c.text) {
            EXPECT_TRUE(host.calls.empty());
            continue;
        }
        ASSERT_EQ(1u, host.calls.size());
        // Tooltips land on host slot 0.
        EXPECT_EQ(0, host.calls[0].slot);
        EXPECT_EQ(c.text, host.calls[0].text);
    }
    // A null hover description is refused.
    EXPECT_EQ(0, tooltip(view, nullptr, 10, 20, &style));
}

// ---------------------------------------------------------------------------
// The page grid.

namespace {

// The endpoints of one segment call, taken from its first four numbers.
struct Line {
    double x1, y1, x2, y2;
};

// Reads four numbers per call, so it must only be given segment calls (slot 3).
std::vector<Line> lines_of(const std::vector<HostCall> &calls) {
    std::vector<Line> lines;
    for (const HostCall &call : calls)
        lines.push_back({call.numbers[0], call.numbers[1], call.numbers[2], call.numbers[3]});
    return lines;
}

// The sorted positions of the lines for which `pick` gives one.
std::vector<double> positions(const std::vector<Line> &lines, std::function<bool(const Line &, double *)> pick) {
    std::vector<double> at;
    double value;
    for (const Line &line : lines)
        if (pick(line, &value)) at.push_back(value);
    std::sort(at.begin(), at.end());
    return at;
}

// The position is written even for a line that is not vertical; only the return value decides
// whether it is kept.
bool vertical(const Line &line, double *x) {
    *x = line.x1;
    return line.x1 == line.x2;
}

bool horizontal(const Line &line, double *y) {
    *y = line.y1;
    return line.y1 == line.y2;
}

// Lines evenly `step` apart through `origin`, from the first within a step of
// `low` to the last within a step of `high`.
void expect_even_walk(const std::vector<double> &at, double origin, double step, double low, double high) {
    ASSERT_FALSE(at.empty());
    EXPECT_GE(at.front(), low - 1e-9);
    EXPECT_LT(at.front(), low + step);
    EXPECT_LE(at.back(), high + 1e-9);
    EXPECT_GT(at.back(), high - step);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(step, at[i] - at[i - 1], 1e-9);
    // The remainder may land just under a whole step through rounding, so a gap close to either 0
    // or the step counts as on a line.
    double offset = fmod(fabs(origin - at.front()), step);
    EXPECT_TRUE(offset < 1e-6 || step - offset < 1e-6) << "the origin is not on a line";
}

}  // namespace

// The figure's zoom must not change the square grid. At 0.5 and at 3 the lines stay 18.9 pixels
// apart, span the whole view, and keep the same count.
TEST_F(DrawingBridgeTest, SquareGridIsHalfACentimetreAtAnyZoom) {
    grid().visible = 1;
    // Fields in the order top, left, bottom, right, as the wide-strip case of the rectangle test
    // shows. Here that is 600 rows by 800 columns.
    const PixelRect rect = {0, 0, 600, 800};
    std::vector<Line> first;
    for (double zoom : {0.5, 3.0}) {
        SCOPED_TRACE(zoom);
        ASSERT_EQ(1, set_figure_scale(figure(), zoom));
        host.calls.clear();
        ASSERT_EQ(1, draw_core_view(view, &rect, &host, CORE_VIEW_DRAW_FIRST_PASS));
        std::vector<Line> lines = lines_of(calls_to(3));
        // The figure is empty, so every host call of this pass must be a grid segment.
        ASSERT_EQ(host.calls.size(), lines.size());
        for (const HostCall &call : host.calls) {
            EXPECT_EQ(1, call.style.pen_size);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(0.5, call.style.pen_color[i]);
        }
        for (const Line &line : lines) {
            // Vertical lines run from row 0 to 600, and horizontal ones from column 0 to 800.
            if (line.x1 == line.x2) {
                EXPECT_EQ(0, line.y1);
                EXPECT_EQ(600, line.y2);
            } else {
                EXPECT_EQ(0, line.x1);
                EXPECT_EQ(800, line.x2);
            }
        }
        expect_even_walk(positions(lines, vertical), 400, 18.9, 0, 800);
        expect_even_walk(positions(lines, horizontal), 300, 18.9, 0, 600);
        if (first.empty()) first = lines;
        EXPECT_EQ(first.size(), lines.size());
    }
}

// Pixel steps at 37.8 px/cm: page spacing 0.5 cm gives 18.9. The creator override of 1 cm gives
// 37.8, but not in the player. Zero, negative or NaN spacing falls back to 18.9. A step of 0.99 px
// or less draws nothing, while exactly 1 px draws.
TEST_F(DrawingBridgeTest, GridSpacingIsTheOneTheFigureSnapsTo) {
    double override_spacing = 1.0;
    const double kNan = nan("");
    struct Case {
        const char *name;
        double page_spacing;
        bool override_set;
        int player;
        double step;  // pixels between lines; 0: no lines
    } cases[] = {
        {"page spacing", 0.5, false, 0, 18.9},
        {"creator override", 0.5, true, 0, 37.8},
        {"no override in the player", 0.5, true, 1, 18.9},
        {"zero spacing", 0, false, 0, 18.9},
        {"negative spacing", -1, false, 0, 18.9},
        {"not a number", kNan, false, 0, 18.9},
        {"below a pixel", 1e-9, false, 0, 0},
        {"just below a pixel", 0.99 / kPixelsPerCm, false, 0, 0},
        {"one pixel", 1.0 / kPixelsPerCm, false, 0, 1.0},
    };
    grid().visible = 1;
    const PixelRect rect = {0, 0, 600, 800};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid().spacing = c.page_spacing;
        document->grid_override = c.override_set ? &override_spacing : nullptr;
        document->player_mode = c.player;
        // A button drag in the edit-buttons mode sets the snapping step for a moment.
        set_figure_grid_step(figure(), 0.1);
        host.calls.clear();
        ASSERT_EQ(1, draw_core_view(view, &rect, &host, CORE_VIEW_DRAW_FIRST_PASS));
        std::vector<Line> lines = lines_of(calls_to(3));
        if (c.step == 0) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        expect_even_walk(positions(lines, vertical), 400, c.step, 0, 800);
        expect_even_walk(positions(lines, horizontal), 300, c.step, 0, 600);
    }
    // Clears the pointer to the local before the test returns.
    document->grid_override = nullptr;
}

// Origins two billion pixels away in either direction. For all three shapes, the walk must start
// near the view rather than step from the origin.
TEST_F(DrawingBridgeTest, GridFromAFarOriginDrawsOnlyLinesInTheView) {
    grid().visible = 1;
    const PixelRect rect = {0, 0, 600, 800};
    for (int shape : {0, 1, 2}) {
        for (int origin : {-2000000000, 2000000000}) {
            // At 18.9 px the bound is 4 × (42.3 + 31.7 + 4) ≈ 312 calls.
            SCOPED_TRACE(testing::Message() << "shape " << shape << " origin " << origin);
            grid().shape = shape;
            set_figure_origin(figure(), origin, origin);
            host.calls.clear();
            ASSERT_EQ(1, draw_core_view(view, &rect, &host, CORE_VIEW_DRAW_FIRST_PASS));
            // At most the lines of a view-sized walk of each family.
            EXPECT_LT(host.calls.size(), 4 * (800 / 18.9 + 600 / 18.9 + 4));
        }
    }
}

// A page read from a file may be far larger than the settings offer (50 cm):
// its grid would be millions of lines drawn on every frame, and the window
// would stop answering. Such a grid is not drawn, as one finer than a pixel;
// the largest page the settings make keeps its finest grid.
TEST_F(DrawingBridgeTest, AGridOfMoreLinesThanAPageCanShowIsNotDrawn) {
    grid().visible = 1;
    struct Case {
        const char *name;
        int width, height;   // the page in pixels
        double spacing;      // cm
        bool lines;
    } cases[] = {
        {"the largest page at a pixel", 1890, 1890, 1.0 / kPixelsPerCm, true},
        {"a long page at half a centimetre", 378000, 600, 0.5, false},
        {"a tall page at half a centimetre", 800, 378000, 0.5, false},
    };
    for (const Case &c : cases) {
        for (int shape : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << " shape " << shape);
            grid().shape = shape;
            grid().spacing = c.spacing;
            // The origin goes to the page centre, and the rectangle covers the whole page, so
            // every line of the grid would fall in the drawn area.
            set_figure_size(figure(), c.width, c.height);
            set_figure_origin(figure(), c.width / 2, c.height / 2);
            const PixelRect rect = {0, 0, c.height, c.width};
            host.calls.clear();
            ASSERT_EQ(1, draw_core_view(view, &rect, &host, CORE_VIEW_DRAW_FIRST_PASS));
            const size_t lines = lines_of(calls_to(3)).size();
            if (c.lines) EXPECT_GT(lines, 1000u);
            else EXPECT_EQ(0u, lines);
        }
    }
}

// Shape 1 draws horizontal rows and lines of slope √3; shape 2 draws vertical columns and lines of
// slope 1/√3. Rows or columns are about 16.37 pixels apart. Every end must lie on the view border,
// whether the origin is central or near a corner.
TEST_F(DrawingBridgeTest, TriangularGridLinesEndOnTheViewBorder) {
    grid().visible = 1;
    const PixelRect rect = {0, 0, 600, 800};
    const double step = 18.9, row_step = kSqrt3 / 2 * step;
    const double kEps = 1e-6;
    for (int shape : {1, 2}) {
        for (const Point2D origin : {Point2D{400, 300}, Point2D{90, 530}, Point2D{790, 20}}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << " origin " << origin.x << "," << origin.y);
            grid().shape = shape;
            set_figure_origin(figure(), (int)origin.x, (int)origin.y);
            host.calls.clear();
            ASSERT_EQ(1, draw_core_view(view, &rect, &host, CORE_VIEW_DRAW_FIRST_PASS));
            std::vector<Line> lines = lines_of(calls_to(3));
            int slanted = 0;
            for (const Line &line : lines) {
                for (Point2D end : {Point2D{line.x1, line.y1}, Point2D{line.x2, line.y2}}) {
                    // Each end must lie inside the view, with a small tolerance for rounding.
                    EXPECT_TRUE(end.x > -kEps && end.x < 800 + kEps && end.y > -kEps && end.y < 600 + kEps);
                    EXPECT_TRUE(fabs(end.x) < kEps || fabs(end.x - 800) < kEps || fabs(end.y) < kEps ||
                                fabs(end.y - 600) < kEps)
                        << end.x << "," << end.y;
                }
                // Axis-aligned lines are left to the row walk below; only slanted lines are
                // counted here.
                if (line.x1 == line.x2 || line.y1 == line.y2) continue;
                ++slanted;
                double slope = fabs((line.y2 - line.y1) / (line.x2 - line.x1));
                EXPECT_NEAR(shape == 1 ? kSqrt3 : 1 / kSqrt3, slope, 1e-9);
            }
            // Guards against a pass that draws only rows, which would leave the slope check with
            // nothing to test.
            EXPECT_GT(slanted, 20);
            if (shape == 1) {
                EXPECT_TRUE(positions(lines, vertical).empty());
                expect_even_walk(positions(lines, horizontal), origin.y, row_step, 0, 600);
            } else {
                EXPECT_TRUE(positions(lines, horizontal).empty());
                expect_even_walk(positions(lines, vertical), origin.x, row_step, 0, 800);
            }
        }
    }
}

// Grid lines appear only when the grid is visible and the pass is the first pass; the plane pass
// draws none. The draw returns 1 in every case.
TEST_F(DrawingBridgeTest, HiddenGridDrawsNoLinesAndTheFigureStillDraws) {
    const PixelRect rect = {0, 0, 600, 800};
    struct Case {
        const char *name;
        int visible;
        int flags;
        bool lines;
    } cases[] = {
        {"hidden", 0, CORE_VIEW_DRAW_FIRST_PASS, false},
        {"visible", 1, CORE_VIEW_DRAW_FIRST_PASS, true},
        {"visible, not the first pass", 1, CORE_VIEW_DRAW_PLANE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid().visible = c.visible;
        // Zeroed so the first pass can be seen writing its own rectangle.
        figure()->last_drawn_rect = Box2D{0, 0, 0, 0};
        host.calls.clear();
        EXPECT_EQ(1, draw_core_view(view, &rect, &host, c.flags));
        EXPECT_EQ(c.lines, !host.calls.empty());
        // The renderer keeps the rectangle of a pass that rebuilds its order.
        if (c.flags & CORE_VIEW_DRAW_FIRST_PASS) {
            EXPECT_NE(0, figure()->last_drawn_rect.xmax);
        }
    }
}

// ---------------------------------------------------------------------------
// View geometry and the draw entry.

TEST_F(DrawingBridgeTest, ViewSizePutsTheOriginAtTheCentre) {
    struct Case {
        int width, height, result, origin_x, origin_y;
    } cases[] = {
        {801, 601, 1, 400, 300},
        {800, 600, 1, 400, 300},
        {1, 0, 1, 0, 0},
        {-2, 10, 0, 0, 0},  // refused: the last size stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(c.result, set_core_view_size(view, c.width, c.height));
        EXPECT_EQ(c.origin_x, figure()->origin_x);
        EXPECT_EQ(c.origin_y, figure()->origin_y);
        if (c.result) {
            EXPECT_EQ(c.width, figure()->width);
            EXPECT_EQ(c.height, figure()->height);
        }
    }
}

// For the wide strip, columns 20–620 minus the 400 origin give −380 to 220 pixels. With y up, rows
// 10–110 become 290 down to 190. Each is divided by 37.8 px/cm, or by 75.6 at zoom 2.
TEST_F(DrawingBridgeTest, PixelRectReachesTheRendererInCentimetres) {
    struct Case {
        const char *name;
        double zoom;
        int y_flip;
        PixelRect rect;
        Box2D box;
    } cases[] = {
        {"whole view", 1, 1, {0, 0, 600, 800}, {-400 / 37.8, -300 / 37.8, 400 / 37.8, 300 / 37.8}},
        {"wide strip", 1, 1, {10, 20, 110, 620}, {-380 / 37.8, 190 / 37.8, 220 / 37.8, 290 / 37.8}},
        {"tall strip, zoom 2", 2, 1, {0, 390, 600, 430}, {-10 / 75.6, -300 / 75.6, 30 / 75.6, 300 / 75.6}},
        {"tall strip, y down", 1, 0, {0, 390, 500, 430}, {-10 / 37.8, -300 / 37.8, 30 / 37.8, 200 / 37.8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The zoom set here persists into the next case, so every case sets its own.
        set_figure_scale(figure(), c.zoom);
        set_core_view_y_flip(view, c.y_flip);
        EXPECT_EQ(1, draw_core_view(view, &c.rect, &host, CORE_VIEW_DRAW_FIRST_PASS));
        const Box2D &box = figure()->last_drawn_rect;
        EXPECT_NEAR(c.box.xmin, box.xmin, 1e-12);
        EXPECT_NEAR(c.box.ymin, box.ymin, 1e-12);
        EXPECT_NEAR(c.box.xmax, box.xmax, 1e-12);
        EXPECT_NEAR(c.box.ymax, box.ymax, 1e-12);
    }
}

// A visible grid on 800×600 draws 43 vertical lines (3.1 to 796.9) and 31 horizontal ones (16.5 to
// 583.5), 74 in all. The check keeps that count so the nested draw below can be shown to add none.
TEST_F(DrawingBridgeTest, DrawEntryStampsTheClockAndHoldsTheHostOnlyWhileDrawing) {
    grid().visible = 1;
    const PixelRect rect = {0, 0, 600, 800};
    ASSERT_EQ(1, draw_core_view(view, &rect, &host, CORE_VIEW_DRAW_FIRST_PASS));
    const size_t expected = host.calls.size();
    ASSERT_EQ(74u, expected);
    host.calls.clear();

    document->clock_ms = 1234.5;
    int nested = -1;
    // Runs on each host call. It checks that the view holds the host during the draw, and starts
    // one nested draw from inside the first call only.
    host.on_call = [&](const HostCall &call) {
        EXPECT_EQ(&host, view->host);
        if (nested == -1) nested = draw_core_view(view, &rect, &host, CORE_VIEW_DRAW_FIRST_PASS);
    };
    EXPECT_EQ(1, draw_core_view(view, &rect, &host, CORE_VIEW_DRAW_FIRST_PASS));
    EXPECT_EQ(0, nested) << "a nested draw is refused";
    EXPECT_EQ(expected, host.calls.size()) << "the nested draw drew nothing";
    for (const HostCall &call : host.calls) EXPECT_EQ(&host, call.host);
    EXPECT_EQ(nullptr, view->host);
    // The outer draw stamps the document clock into last_redraw.
    EXPECT_EQ(1234.5, document->last_redraw);

    // A draw of the figure in progress through another road is refused too.
    host.on_call = nullptr;
    host.calls.clear();
    // The figure's own in-progress mark also refuses a draw, with 0 and no calls.
    figure()->drawing_in_progress = 1;
    EXPECT_EQ(0, draw_core_view(view, &rect, &host, CORE_VIEW_DRAW_FIRST_PASS));
    figure()->drawing_in_progress = 0;
    EXPECT_TRUE(host.calls.empty());

    // Unbound: nothing drawn, still 1.
    ASSERT_EQ(1, set_core_view_document(view, nullptr));
    EXPECT_EQ(nullptr, get_core_view_figure(view));
    EXPECT_EQ(1, draw_core_view(view, &rect, &host, CORE_VIEW_DRAW_FIRST_PASS | 0x7F));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(nullptr, view->host);
}

// A scale that is zero, negative, infinite or NaN on either axis is ignored, but the call still
// returns 1. Any nonzero flip becomes 1, and the text-editor table is stored on both the view and
// the figure.
TEST_F(DrawingBridgeTest, GeometryAndEditorSettersReachTheFigure) {
    struct Scale {
        double x, y;
        bool kept;
    } scales[] = {{40, 30, true}, {0, 37.8, false}, {37.8, -1, false}, {INFINITY, 37.8, false}, {nan(""), 1, false}};
    for (const Scale &s : scales) {
        SCOPED_TRACE(testing::Message() << s.x << " " << s.y);
        // Reset to 20 each round, so an ignored scale shows as 20.
        set_core_view_scale(view, 20, 20);
        EXPECT_EQ(1, set_core_view_scale(view, s.x, s.y));
        EXPECT_EQ(s.kept ? s.x : 20, figure()->pixels_per_cm_x);
        EXPECT_EQ(s.kept ? s.y : 20, figure()->pixels_per_cm_y);
    }
    for (int flag : {0, 5, 1}) {
        EXPECT_EQ(1, set_core_view_y_flip(view, flag));
        EXPECT_EQ(flag ? 1 : 0, figure()->y_flip);
    }
    TextEditorCallbacks table = {};
    EXPECT_EQ(1, set_core_view_text_editor(view, &table));
    EXPECT_EQ(&table, view->text_editor);
    EXPECT_EQ(&table, figure()->text_editor);
}

// Uses no fixture. Every entry point given a null view returns 0, and get_core_view_figure returns
// null.
TEST(DrawingBridge, EveryEntryRefusesANullView) {
    PixelRect rect = {0, 0, 10, 10};
    std::function<int()> entries[] = {
        [] { return free_core_view(nullptr); },
        [] { return set_core_view_document(nullptr, nullptr); },
        [] { return register_callbacks(nullptr, recording_callbacks()); },
        [] { return set_core_view_text_editor(nullptr, nullptr); },
        [] { return set_core_view_scale(nullptr, 37.8, 37.8); },
        [] { return set_core_view_y_flip(nullptr, 1); },
        [] { return set_core_view_size(nullptr, 10, 10); },
        [&] { return draw_core_view(nullptr, &rect, nullptr, 0x1fff); },
    };
    for (size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i) EXPECT_EQ(0, entries[i]()) << "entry " << i;
    EXPECT_EQ(nullptr, get_core_view_figure(nullptr));
}

// The anchor (1, 2) cm sits at pixel (437.8, 224.4). The box handed to the rich-text slot starts
// 0.75 cm above the anchor, at row 196.05, with width 37.8 and height 28.35, so the text sits
// above its anchor.
TEST_F(DrawingBridgeTest, PlainStringReachesTheRichTextSlotAboveItsAnchor) {
    const StyleAttributes style = pen_style(1);
    // The string path finds the view through the figure's draw_user_data.
    figure()->draw_user_data = view;
    enter_draw();
    EXPECT_EQ(1, draw_text_string(&style, 1.0, 2.0, "x = 3", figure()));
    ASSERT_EQ(1u, host.calls.size());
    EXPECT_EQ(9, host.calls[0].slot);
    EXPECT_EQ("x = 3", host.calls[0].text);
    const std::vector<double> box = {400 + 37.8, 300 - 2 * 37.8 - 0.75 * 37.8, 37.8, 0.75 * 37.8};
    ASSERT_EQ(4u, host.calls[0].numbers.size());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], host.calls[0].numbers[i], 1e-9);
    // A null string draws nothing and returns 0.
    EXPECT_EQ(0, draw_text_string(&style, 1.0, 2.0, nullptr, figure()));
    // Cleared so the figure does not keep a pointer to the view when it is freed.
    figure()->draw_user_data = nullptr;
}
