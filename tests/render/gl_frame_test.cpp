// The view of the GL frame computed without a GL context: its matrices, the
// conversions between page points, view pixels and picking rays, the style
// factors and the built-in resources.
#include "core/render/gl_frame.h"

#include <gtest/gtest.h>
#include <math.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/document/core_document.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/render/drawing_bridge.h"
#include "core/render/gl_lights.h"
#include "core/document/view_math.h"

namespace {

// Returns false at the first NaN or infinity among count consecutive doubles, so a count of 0
// gives true.
bool all_finite(const double *values, int count) {
    for (int i = 0; i < count; ++i)
        if (!isfinite(values[i])) return false;
    return true;
}

// Reading the table: at elevation 90 with perspective on, and at 120, the strength is 0 and the
// depth half range 10000. At 75 they are 0.00025 and 2000. At 60, at 30 and at 90 with perspective
// off they are 0.0005 and 1000, so every non-zero strength times its half range gives 0.5.
TEST(GlFrame, PerspectiveStrengthFollowsTheElevation) {
    struct Case {
        double elevation;
        int perspective;
        double k, depth_half_range;
    } cases[] = {
        {90, 1, 0, 10000}, {75, 1, 0.00025, 2000}, {60, 1, 0.0005, 1000},
        {30, 1, 0.0005, 1000}, {90, 0, 0.0005, 1000}, {120, 1, 0, 10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.elevation << " perspective " << c.perspective);
        // The arguments are a 1000 x 700 widget, a 793 x 561 page, the left, top, right and bottom
        // margins, then elevation, azimuth, zoom and the perspective switch. The results are read
        // back from the shared view state.
        ASSERT_EQ(1, compute_gl_view(1000, 700, 793, 561, 18, 18, 8, 8, c.elevation, 0, 1, c.perspective));
        EXPECT_NEAR(c.k, get_gl_view_state()->perspective_strength, 1e-15);
        EXPECT_NEAR(c.depth_half_range, get_gl_view_state()->depth_half_range, 1e-9);
        // A page point at z = 0 keeps w = 1: it is drawn at exactly zoom x its pixels.
        const double *p = get_view_matrices()->projection;
        EXPECT_DOUBLE_EQ(-c.k, p[14]);
        EXPECT_DOUBLE_EQ(1, p[15]);
    }
}

// The page's corners land where the flat view puts them: zoomed about the
// widget's centre, shifted by half the margin differences, y down.
TEST(GlFrame, FlatViewPutsThePageBetweenItsMargins) {
    struct Case {
        double zoom, left, top, right, bottom;
    } cases[] = {{1, 18, 18, 8, 8}, {1.5, 0, 0, 0, 0}, {0.5, 40, 10, 0, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoom);
        compute_gl_view(1000, 700, 793, 561, c.left, c.top, c.right, c.bottom, 90, 0, c.zoom, 0);
        const double corners[4][2] = {{0, 0}, {793, 0}, {793, 561}, {0, 561}};
        for (const auto &corner : corners) {
            const Point3D page_point = {corner[0], corner[1], 0};
            Point3D clip;
            ASSERT_EQ(1, project_point_to_clip(&page_point, &clip));
            // Clip coordinates run from -1 to 1; this maps them onto the 1000 x 700 widget with y
            // growing downward, so clip (0, 0) is the widget centre (500, 350).
            double window_x = (clip.x + 1) * 500, window_y_down = (1 - clip.y) * 350;
            // 396.5 and 280.5 are half the page's width and height. With zoom 1 and margins 18,
            // 18, 8, 8 the corner (0, 0) is expected at x = 500 - 396.5 + 5 = 108.5 and y = 350 -
            // 280.5 + 5 = 74.5. With zoom 0.5 and margins 40, 10, 0, 30 the corner (793, 0) is
            // expected at x = 500 + 198.25 + 20 = 718.25.
            EXPECT_NEAR(500 + c.zoom * (corner[0] - 396.5) + (c.left - c.right) / 2, window_x, 1e-9);
            EXPECT_NEAR(350 + c.zoom * (corner[1] - 280.5) + (c.top - c.bottom) / 2, window_y_down, 1e-9);
        }
        // The flat overlay of pass 4 and the projected overlay of the other
        // passes agree on a flat view.
        for (int pass : {0, 4}) {
            // pass is written straight into the shared view state, which map_page_point_to_overlay
            // reads.
            get_gl_view_state()->pass = pass;
            const Point2D page_point = {100, 50};
            Point2D overlay;
            ASSERT_EQ(1, map_page_point_to_overlay(&page_point, &overlay));
            // Pass 4 scales the page offset from the centre by zoom and adds the margin shift as
            // is; other passes keep the offset unscaled and divide the shift by zoom. With zoom
            // 0.5, left 40 and right 0, x is -148.25 + 20 = -128.25 in pass 4 and -296.5 + 40 =
            // -256.5 otherwise, a factor of exactly zoom apart.
            EXPECT_NEAR((100 - 396.5) * (pass == 4 ? c.zoom : 1) + (c.left - c.right) / 2 / (pass == 4 ? 1 : c.zoom),
                        overlay.x, 1e-9);
            EXPECT_NEAR((50 - 280.5) * (pass == 4 ? c.zoom : 1) + (c.top - c.bottom) / 2 / (pass == 4 ? 1 : c.zoom),
                        overlay.y, 1e-9);
        }
        // Puts pass back to 0 for the next case and for later tests that share the state.
        get_gl_view_state()->pass = 0;
    }
}

// Projecting a page point to the view and unprojecting the view point gives
// a ray through that page point (in cm), near end above the page.
TEST(GlFrame, ProjectThenUnprojectGivesARayThroughThePagePoint) {
    // The document supplies the figure whose size, flip, origin and zoom the projection reads; it
    // is freed at the end.
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    set_figure_size(figure, 793, 561);
    struct Case {
        double elevation, azimuth, zoom;
        int perspective, y_flip, origin_x, origin_y;
        double figure_zoom;
    } cases[] = {
        {90, 0, 1, 0, 1, 396, 280, 1},  {45, 30, 1.5, 1, 1, 100, 500, 1},
        {75, -120, 0.7, 1, 0, 0, 0, 2.5}, {90, 0, 2, 1, 1, -30, 40, 0.4},
    };
    const double points[][2] = {{0, 0}, {396.5, 280.5}, {700, 30}, {12.25, 540}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "elevation " << c.elevation << " azimuth " << c.azimuth);
        compute_gl_view(1000, 700, 793, 561, 18, 18, 8, 8, c.elevation, c.azimuth, c.zoom, c.perspective);
        // The figure fields are set after compute_gl_view, which takes none of them, and before
        // the projections that read them.
        figure->y_flip = c.y_flip;
        figure->origin_x = c.origin_x;
        figure->origin_y = c.origin_y;
        figure->zoom = c.figure_zoom;
        // Page offsets from the figure origin are divided by 37.8 times the figure zoom to give
        // centimetres. The point (700, 30) with origin (100, 500), zoom 1 and y flipped expects x
        // = 600 / 37.8 ≈ 15.87 and y = 470 / 37.8 ≈ 12.43.
        const double scale = 37.8 * c.figure_zoom;
        for (const auto &point : points) {
            double view_x = 0, view_y = 0;
            ASSERT_EQ(1, project_gl_point(figure, &view_x, &view_y, point[0], point[1]));
            Point3D far_point, near_point;
            // The view y from project_gl_point is turned into one counted from the opposite edge
            // of the figure before it is unprojected.
            ASSERT_EQ(1, unproject_gl_point(view_x, figure->height - view_y, figure, &far_point, &near_point));
            // The near end lies above the page, so the ray crosses z = 0 on its way from near to
            // far.
            EXPECT_GT(near_point.z, far_point.z);
            // h is the fraction of the way from near to far at which z reaches 0: near z 3 and far
            // z -1 give h = 3 / 4.
            double h = near_point.z / (near_point.z - far_point.z);
            double x = near_point.x + h * (far_point.x - near_point.x);
            double y = near_point.y + h * (far_point.y - near_point.y);
            double expected_y = (point[1] - c.origin_y) / scale;
            EXPECT_NEAR((point[0] - c.origin_x) / scale, x, 1e-9);
            // With y_flip set, the page's y is negated in the ray.
            EXPECT_NEAR(c.y_flip ? -expected_y : expected_y, y, 1e-9);
        }
    }
    Point3D far_point, near_point;
    // Without a figure the call returns 0.
    EXPECT_EQ(0, unproject_gl_point(1, 2, nullptr, &far_point, &near_point));
    free_document(document);
}

// A zero-sized widget or a zero, negative or NaN zoom would give infinite
// matrices and NaN picking rays; they are taken as one pixel and zoom 1.
TEST(GlFrame, DegenerateTargetsAndZoomsKeepTheViewFinite) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    set_figure_size(figure, 800, 600);
    struct Case {
        double width, height, zoom;
    } cases[] = {{0, 0, 1}, {-5, 700, 1}, {1000, 0.5, 1}, {1000, 700, 0}, {1000, 700, -2}, {1000, 700, NAN},
                 {NAN, 700, INFINITY}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " zoom " << c.zoom);
        // Every degenerate case is still accepted: compute_gl_view returns 1 rather than refusing
        // the view.
        ASSERT_EQ(1, compute_gl_view(c.width, c.height, 793, 561, 0, 0, 0, 0, 45, 10, c.zoom, 1));
        const ViewMatrices *view = get_view_matrices();
        EXPECT_TRUE(all_finite(view->projection, 16));
        EXPECT_TRUE(all_finite(view->model_view, 16));
        EXPECT_TRUE(all_finite(view->combined_inverse, 16));
        EXPECT_TRUE(all_finite(view->normal, 9));
        // Widths and heights of 0, -5, 0.5 or NaN come out as at least one pixel.
        EXPECT_GE(get_gl_view_state()->width, 1);
        EXPECT_GE(get_gl_view_state()->height, 1);
        Point3D far_point, near_point;
        // The picking ray is taken at the centre of the 800 x 600 figure and must be finite at
        // both ends.
        ASSERT_EQ(1, unproject_gl_point(400, 300, figure, &far_point, &near_point));
        EXPECT_TRUE(all_finite(&far_point.x, 3) && all_finite(&near_point.x, 3));
    }
    free_document(document);
}

// Reading the table: 0x10 fades to 0.75 at phase 1 and 0.25 at phase 0, 0x2 to 0.3 at phase 1, and
// 0x12 at phase 0 to 0.25 times 0.1. At phase 0.5, 0x200000 blinks to 0.7 for either phase_b, and
// 0x100000 pulses 0.5 while phase_a is 0.1 or 0.4 but 0 at 0.6. The halo is 3.15, or 5.25 with
// 0x220 | 0x1, and 5.25 times 0.6 with 0x80000 | 0x40000.
TEST(GlFrame, StyleFactorsFollowThePhase) {
    struct Case {
        float phase;
        unsigned flags;
        double phase_a, phase_b;
        double fade, blink, pulse, halo;
    } cases[] = {
        {0, 0, 0, 0, 1, 1, 0, 3.15},
        {1, 0x10, 0, 0, 0.75, 1, 0, 3.15},
        {0, 0x10, 0, 0, 0.25, 1, 0, 3.15},
        {1, 0x2, 0, 0, 0.3, 1, 0, 3.15},
        {0, 0x12, 0, 0, 0.25 * 0.1, 1, 0, 3.15},
        {0.5, 0x200000, 0, 0.2, 1, 0.7, 0, 3.15},
        {0.5, 0x200000, 0, 0.8, 1, 0.7, 0, 3.15},
        {0.5, 0x100000, 0.1, 0, 1, 1, 0.5, 3.15},
        {0.5, 0x100000, 0.4, 0, 1, 1, 0.5, 3.15},
        {0.5, 0x100000, 0.6, 0, 1, 1, 0, 3.15},
        {1, 0x200, 0, 0, 1, 1, 0, 3.15},
        {1, 0x220 | 0x1, 0, 0, 1, 1, 0, 5.25},
        {0, 0x80000 | 0x40000, 0, 0, 1, 1, 0, 5.25 * 0.6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << std::dec << " phase " << c.phase);
        // The factors read the phase from the shared view state, so it is set before each case and
        // put back to 0 after the loop.
        get_gl_view_state()->phase = c.phase;
        DrawStyle style = {};
        style.flags = c.flags;
        style.phase_a = c.phase_a;
        style.phase_b = c.phase_b;
        // The fade factor is computed from the flags alone; the other factors take the whole
        // style.
        EXPECT_NEAR(c.fade, get_style_fade_factor(c.flags), 1e-12);
        EXPECT_NEAR(c.blink, get_style_blink_factor(&style), 1e-12);
        // In every case the style opacity equals the blink factor.
        EXPECT_NEAR(c.blink, get_draw_style_opacity(&style), 1e-12);
        EXPECT_NEAR(c.pulse, get_style_pulse_factor(&style), 1e-12);
        EXPECT_NEAR(c.halo, get_style_halo_width(&style), 1e-12);
    }
    get_gl_view_state()->phase = 0;
}

TEST(GlFrame, ResourceTextsAreReadOnceAndAnUnreadableLightsTextLeavesTheLightsOff) {
    // SOURCE_DIR comes from the build; the shipped lights file is read whole, in binary.
    std::ifstream in(std::string(SOURCE_DIR) + "/resources/opengl/lights.xml", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string lights = buffer.str();
    GlResourceTexts texts = {};
    // The text is passed as a pointer with an explicit length.
    texts.lights = lights.data();
    texts.lights_length = (int)lights.size();
    ASSERT_EQ(1, load_gl_resource_models(&texts));
    // Shininess 56 comes from the shipped file, so its lights text was read.
    EXPECT_EQ(56, get_gl_lighting()->shininess);
    EXPECT_EQ(nullptr, get_gl_resource_model(GL_MODEL_COMPASS));  // no compass text was given
    // GL_MODEL_COUNT and -1 lie outside the model range and give no model.
    EXPECT_EQ(nullptr, get_gl_resource_model(GL_MODEL_COUNT));
    EXPECT_EQ(nullptr, get_gl_resource_model(-1));
    // A text cut off inside the shininess tag, 21 characters long.
    texts.lights = "<lighting><shininess>";
    texts.lights_length = 21;
    // The load as a whole still returns 1, while the lighting it read is left all off with
    // shininess 0.
    ASSERT_EQ(1, load_gl_resource_models(&texts));
    EXPECT_EQ(0, get_gl_lighting()->shininess);
    EXPECT_EQ(0, get_gl_lighting()->lights[0].on);
    // Without any texts the load returns 0.
    EXPECT_EQ(0, load_gl_resource_models(nullptr));
    // Releases the models the loads built.
    free_gl_resource_models();
}

}  // namespace
