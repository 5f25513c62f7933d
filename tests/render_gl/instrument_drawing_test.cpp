// Pixel tests of the instruments: the ghost compass closed, bent and
// stretched, drawn with culling on and the same as with culling off (so its
// front faces are the ones facing the viewer); and the translucent ruler,
// protractor with its sector and set square queued for pass 4, with the
// ruler's and protractor's graduations. Needs an X server.
#include "core/render/instrument_drawing.h"

#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/document/model3d.h"
#include "core/render/translucent_faces.h"
#include "gl_worker_harness.h"
#include "support/document_fixtures.h"

#include <string>

namespace gl_workers {
namespace {

class InstrumentDrawingGl : public GlWorkerTest {
protected:
    static void SetUpTestSuite() {
        GlWorkerTest::SetUpTestSuite();
        static const std::string lights = read_source_file("resources/opengl/lights.xml");
        static const std::string compass = read_source_file("resources/opengl/compasses.xml");
        static const std::string ruler = read_source_file("resources/opengl/ruler.xml");
        static const std::string draft = read_source_file("resources/opengl/draft.xml");
        static const std::string protractor = read_source_file("resources/opengl/protractor.xml");
        GlResourceTexts texts = {};
        texts.lights = lights.data(), texts.lights_length = (int)lights.size();
        texts.compass = compass.data(), texts.compass_length = (int)compass.size();
        texts.ruler = ruler.data(), texts.ruler_length = (int)ruler.size();
        texts.set_square = draft.data(), texts.set_square_length = (int)draft.size();
        texts.protractor = protractor.data(), texts.protractor_length = (int)protractor.size();
        free_gl_resource_models();
        load_gl_resource_models(&texts);
    }
    static void TearDownTestSuite() {
        free_gl_resource_models();
        GlWorkerTest::TearDownTestSuite();
    }

    // The ghost in pass 1 under a tilted view; culling off when asked.
    QImage compass(const double *needle, const double *pencil, bool culling, double elevation = 35) {
        return widget_->frame([&] {
            SceneRecord record = scene();
            view(1, elevation, 0, 20);
            begin_gl_frame(&record);
            set_gl_pass_state(0);
            set_gl_pass_state(1);
            DrawStyle style = {};
            style.fill_color[0] = 0.3, style.fill_color[1] = 0.3, style.fill_color[2] = 0.3, style.fill_color[3] = 1;
            set_gl_opaque_solid_state(&style);
            if (!culling) glDisable(GL_CULL_FACE);
            GLint depth_before = 0, depth_after = 0, face_before = 0, face_after = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
            glGetIntegerv(GL_FRONT_FACE, &face_before);
            EXPECT_EQ(1, draw_gl_compass_ghost(&style, needle, pencil));
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
            glGetIntegerv(GL_FRONT_FACE, &face_after);
            EXPECT_EQ(depth_before, depth_after);
            EXPECT_EQ(face_before, face_after);
            EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
            set_gl_pass_state(2);
            set_gl_pass_state(3);
            set_gl_pass_state(4);
        });
    }
};

int differing_pixels(const QImage &a, const QImage &b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!near_color(a.pixelColor(x, y), b.pixelColor(x, y), 8)) ++count;
    return count;
}

int non_white_pixels(const QImage &image, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near_color(image.pixelColor(x, y), kWhite, 4)) ++count;
    return count;
}

TEST_F(InstrumentDrawingGl, CompassGhostPosesWithCullingOn) {
    ASSERT_NE(nullptr, get_gl_resource_model(GL_MODEL_COMPASS));
    const double needle[2] = {300, 330};
    struct Pose {
        const char *name;
        double opening;
    } poses[] = {{"compass_closed", 0}, {"compass_bent", 300}, {"compass_stretched", 500}};
    for (const Pose &pose : poses) {
        SCOPED_TRACE(pose.name);
        const double pencil[2] = {needle[0] + pose.opening, needle[1]};
        QImage culled = compass(needle, pencil, true), both = compass(needle, pencil, false);
        snapshot(culled, pose.name);
        EXPECT_GT(non_white_pixels(culled, QRect(0, 0, kWidth, kHeight)), 500);
        // Culling drops only faces that the depth test hides anyway.
        EXPECT_LT(differing_pixels(culled, both), 20);
    }
    // The pick-centre hint stands closed facing +x; other keys and passes
    // draw nothing.
    QImage hint = widget_->frame([&] {
        SceneRecord record = scene();
        view(1, 35, 0, 20);
        begin_gl_frame(&record);
        set_gl_pass_state(0);
        DrawStyle style = {};
        style.fill_color[3] = 1;
        EXPECT_EQ(0, gl_draw_compass_hints("virtual_compass_pick_center", 2, needle, &style));
        set_gl_pass_state(1);
        EXPECT_EQ(0, gl_draw_compass_hints("virtual_compass_other", 2, needle, &style));
        EXPECT_EQ(1, gl_draw_compass_hints("virtual_compass_pick_center", 2, needle, &style));
    });
    const double closed[2] = {needle[0], needle[1]};
    QImage reference = compass(needle, closed, true);
    EXPECT_LT(differing_pixels(hint, reference), 400);
}

// The three translucent instruments blend over the page; the graduations
// are drawn from the ticks.
TEST_F(InstrumentDrawingGl, TranslucentInstrumentsAndGraduations) {
    const Model3D *ruler = get_gl_resource_model(GL_MODEL_RULER);
    const Model3D *protractor = get_gl_resource_model(GL_MODEL_PROTRACTOR);
    const Model3D *set_square = get_gl_resource_model(GL_MODEL_SET_SQUARE);
    ASSERT_TRUE(ruler && protractor && set_square);
    // A grey sheet, so that the lit faces show.
    const QColor page = rgb(0.3, 0.3, 0.3);
    QImage image = widget_->frame([&] {
        SceneRecord record = scene(0.3, 0.3, 0.3);
        view(1);
        begin_gl_frame(&record);
        set_gl_pass_state(0);
        // Ruler of 10 cm from (100, 80).
        RulerFrame frame;
        const double a[2] = {100, 80}, b[2] = {478, 80};
        ASSERT_EQ(1, compute_ruler_frame(a, b, &frame));
        const double clip[4] = {0, 0, kPageWidth, kPageHeight};
        GLboolean blend_before = glIsEnabled(GL_BLEND), cull_before = glIsEnabled(GL_CULL_FACE);
        GLboolean depth_before = glIsEnabled(GL_DEPTH_TEST);
        ASSERT_EQ(1, draw_gl_ruler_preview(&frame, clip, textures_));
        // Protractor measuring 45.5 degrees at (400, 480).
        const double angle = 45.5 * M_PI / 180;
        const double points[6] = {400, 480, 500, 480, 400 + 100 * cos(angle), 480 - 100 * sin(angle)};
        ProtractorFrame pf;
        ASSERT_EQ(1, compute_protractor_frame(6, points, &pf));
        ASSERT_EQ(1, draw_gl_protractor_preview(&pf, textures_));
        // The previews leave the state as they found it.
        EXPECT_EQ(blend_before, glIsEnabled(GL_BLEND));
        EXPECT_EQ(cull_before, glIsEnabled(GL_CULL_FACE));
        EXPECT_EQ(depth_before, glIsEnabled(GL_DEPTH_TEST));
        // Set square at (580, 300), a leg of half a centimetre giving 5.95 cm.
        const double square[4] = {580, 300, 580 + 37.8 * 0.5, 300};
        DrawStyle any = {};
        const int before = get_transparent_queue_count();
        EXPECT_EQ(0, gl_draw_set_square_preview("virtual_set_square", 3, square, &any));
        EXPECT_EQ(1, gl_draw_set_square_preview("virtual_set_square", 4, square, &any));
        EXPECT_GT(get_transparent_queue_count(), before);
        set_gl_pass_state(1);
        set_gl_pass_state(2);
        set_gl_pass_state(3);
        set_gl_pass_state(4);
    });
    snapshot(image, "instruments");
    // Inside the ruler, away from its ticks: its lit faces over the page,
    // bluer than red.
    const QColor inside = image.pixelColor(pixel(300, 130));
    EXPECT_GT(inside.red(), page.red() + 20);
    EXPECT_GE(inside.blue(), inside.red());
    // The sector is bluer than the protractor alone beside it.
    const QColor sector = image.pixelColor(pixel(400 + 150 * cos(0.3), 480 - 150 * sin(0.3)));
    const QColor beside = image.pixelColor(pixel(400 + 150 * cos(1.2), 480 - 150 * sin(1.2)));
    EXPECT_GT(sector.blue(), beside.blue());
    // Away from all three: the page.
    expect_pixel(image, pixel(750, 80), page, 1);
}

// On the white page a pupil works on, each instrument's body shows as a
// pale blue tint over its whole face, flat or in the page's own view: the
// faces' highlight must not wash them out to white.
TEST_F(InstrumentDrawingGl, InstrumentBodiesShowOnAWhitePage) {
    struct Probe {
        const char *instrument;
        double x, y;
    } probes[] = {
        {"ruler", 300, 130},        {"ruler", 150, 140},         {"protractor", 400, 400},
        {"protractor", 250, 450},   {"set square leg", 590, 340}, {"set square base", 700, 310},
    };
    for (int perspective = 0; perspective <= 1; ++perspective) {
        SCOPED_TRACE(perspective ? "page view" : "flat view");
        QImage image = widget_->frame([&] {
            SceneRecord record = scene();
            view(1, 90, perspective);
            begin_gl_frame(&record);
            set_gl_pass_state(0);
            RulerFrame ruler;
            const double a[2] = {100, 80}, b[2] = {478, 80};
            ASSERT_EQ(1, compute_ruler_frame(a, b, &ruler));
            const double clip[4] = {0, 0, kPageWidth, kPageHeight};
            ASSERT_EQ(1, draw_gl_ruler_preview(&ruler, clip, textures_));
            // The centre alone: the model without the measured sector.
            const double centre[2] = {400, 480};
            ProtractorFrame protractor;
            ASSERT_EQ(1, compute_protractor_frame(2, centre, &protractor));
            ASSERT_EQ(1, draw_gl_protractor_preview(&protractor, textures_));
            const double square[4] = {580, 300, 580 + 37.8, 300};
            DrawStyle any = {};
            ASSERT_EQ(1, gl_draw_set_square_preview("virtual_set_square", 4, square, &any));
            // A translucent solid's face of the same colour keeps its highlight.
            set_gl_pass_state(1);
            DrawStyle glass = {};
            get_instrument_face_style(&glass);
            const double q[4][3] = {{650, 450, 0}, {750, 450, 0}, {750, 520, 0}, {650, 520, 0}};
            EXPECT_EQ(1, queue_transparent_triangle(nullptr, q[0], q[1], q[2], nullptr, nullptr, &glass, 3));
            EXPECT_EQ(1, queue_transparent_triangle(nullptr, q[0], q[2], q[3], nullptr, nullptr, &glass, 3));
            for (int pass = 2; pass <= 4; ++pass) set_gl_pass_state(pass);
        });
        snapshot(image, perspective ? "instruments_on_white_page_view" : "instruments_on_white");
        for (const Probe &probe : probes) {
            SCOPED_TRACE(probe.instrument);
            const QColor c = image.pixelColor(pixel(probe.x, probe.y));
            // At least a tenth darker than the page in red and green, with
            // the blue of the instruments' colour kept.
            EXPECT_LE(c.red(), 230);
            EXPECT_LE(c.green(), 230);
            EXPECT_GE(c.blue(), 250);
        }
        EXPECT_GT(image.pixelColor(pixel(700, 485)).red(), image.pixelColor(pixel(300, 130)).red());
        // Beside them: the page.
        expect_pixel(image, pixel(750, 80), kWhite, 0);
    }
}

}  // namespace
}  // namespace gl_workers
