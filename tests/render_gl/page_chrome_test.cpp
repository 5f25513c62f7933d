// Pixel tests of the page chrome: the background colour and image around the
// page (flat and tilted), the page border, the notebook frame of the player,
// the background-editing outline and the highlight rectangle. Needs an X
// server.
#include "core/render/page_chrome.h"

#include "gl_worker_harness.h"

namespace gl_workers {
namespace {

class PageChrome : public GlWorkerTest {};

SceneRecord with_background(SceneRecord record, double r, double g, double b) {
    record.background_color[0] = r;
    record.background_color[1] = g;
    record.background_color[2] = b;
    record.background_color[3] = 1;
    return record;
}

// The background colour fills the screen outside the page, flat or tilted,
// and covers what pass 0 drew there; the page keeps its sheet; a black
// border runs round the page's edge.
TEST_F(PageChrome, BackgroundFillsTheScreenAroundThePage) {
    const QColor background = rgb(0.2, 0.3, 0.4);
    for (double elevation : {90.0, 45.0}) {
        SCOPED_TRACE(elevation);
        SceneRecord record = with_background(scene(), 0.2, 0.3, 0.4);
        QImage image = widget_->frame([&] {
            view(1, elevation, 1);
            begin_gl_frame(&record);
            set_gl_pass_state(0);
            // Something of pass 0 that spills over the page's edge.
            glColor3d(1, 0, 0);
            glBegin(GL_QUADS);
            glVertex2d(-60, 100), glVertex2d(40, 100), glVertex2d(40, 200), glVertex2d(-60, 200);
            glEnd();
            draw_gl_page_background(&record, textures_);
        });
        snapshot(image, elevation == 90 ? "background" : "background_tilted");
        expect_pixel(image, QPoint(3, 3), background);
        expect_pixel(image, QPoint(kWidth - 3, kHeight - 3), background);
        expect_pixel(image, pixel(kPageWidth / 2, kPageHeight / 2), kWhite);
        if (elevation == 90) {
            expect_pixel(image, pixel(-30, 150), background);
            expect_pixel(image, pixel(20, 150), QColor(255, 0, 0));
            expect_pixel(image, pixel(-0.5, 300), QColor(0, 0, 0), 30);
        }
    }
}

// The background image: stretched over the viewport, or tiled from the
// page's corner; a texture of 0 or a tile below a pixel draws no image.
TEST_F(PageChrome, BackgroundImagesAreGuarded) {
    const unsigned int picture = textures_[TEXTURE_HINT_ROTATION_AXIS];
    struct Case {
        const char *name;
        int texture, tiled;
        double tile_width, tile_height;
        bool drawn;
    } cases[] = {
        {"stretched", (int)picture, 0, 0, 0, true}, {"tiled", (int)picture, 1, 40, 40, true},
        {"texture 0", 0, 0, 0, 0, false},          {"no image", -1, 0, 0, 0, false},
        {"tile of 0", (int)picture, 1, 0, 40, false}, {"tile below a pixel", (int)picture, 1, 40, 0.5, false},
    };
    const QColor background = rgb(0.2, 0.3, 0.4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SceneRecord record = with_background(scene(), 0.2, 0.3, 0.4);
        record.background_texture = c.texture;
        record.background_tiled = c.tiled;
        record.background_s_extent = record.background_t_extent = 1;
        record.background_tile_width = c.tile_width;
        record.background_tile_height = c.tile_height;
        record.background_opacity = 1;
        QImage image = widget_->frame([&] {
            view();
            begin_gl_frame(&record);
            set_gl_pass_state(0);
            draw_gl_page_background(&record, textures_);
        });
        if (std::string(c.name) == "tiled") snapshot(image, "background_tiled");
        QColor corner = image.pixelColor(3, 3);
        EXPECT_EQ(!c.drawn, near_color(corner, background, 3));
        expect_pixel(image, pixel(kPageWidth / 2, kPageHeight / 2), kWhite);
    }
}

// The notebook frame in pixels: the spiral in the left margin, the shadows
// round the page, the light grey around them; a page shorter than 16 pixels
// still shows its spiral (one texture row stretched).
TEST_F(PageChrome, NotebookFrameHasItsSpiralShadowsAndSurround) {
    for (double page_height : {kPageHeight, 10.0}) {
        SCOPED_TRACE(page_height);
        SceneRecord record = scene();
        record.page_height = page_height;
        QImage image = widget_->frame([&] {
            setup_gl_view(kWidth, kHeight, kPageWidth, page_height, 58, 8, 8, 8, 90, 0, 1, 0);
            begin_gl_frame(&record);
            set_gl_pass_state(0);
            set_gl_pass_state(4);
            draw_gl_notebook_frame(textures_);
        });
        if (page_height == kPageHeight) snapshot(image, "notebook");
        const GlViewState *v = get_gl_view_state();
        const int xl = (int)(kWidth / 2 - v->center_x), yt = (int)(kHeight / 2 - v->center_y);
        const int xr = xl + (int)kPageWidth, yb = yt + (int)page_height;
        expect_pixel(image, QPoint(xl - 30, yt + (int)page_height / 2), kSpiral);
        expect_pixel(image, QPoint(xl + 100, yt - 4), kShadow);
        expect_pixel(image, QPoint(xr + 4, yb + 4), kShadow);
        expect_pixel(image, QPoint(5, 5), QColor(231, 237, 243));
        expect_pixel(image, QPoint(kWidth - 5, kHeight - 5), QColor(231, 237, 243));
        expect_pixel(image, QPoint(xl + 100, yt + (int)page_height / 2), kWhite);
    }
}

// The marching outline in selection blue on the page's edge; the border, in
// a faint black, when the background is not being edited; the highlight
// rectangle only in pass 0. A small page at zoom 3 makes the bands wide.
TEST_F(PageChrome, OutlinesAndTheHighlightRectangle) {
    const double width = 200, height = 150, zoom = 3;
    auto at = [&](double x, double y) {
        return QPoint((int)floor(kWidth / 2.0 + zoom * (x - width / 2) + 5),
                      (int)floor(kHeight / 2.0 + zoom * (y - height / 2) + 5));
    };
    SceneRecord record = scene();
    record.page_width = width;
    record.page_height = height;
    auto frame = [&](const std::function<void()> &draw) {
        return widget_->frame([&] {
            setup_gl_view(kWidth, kHeight, width, height, 18, 18, 8, 8, 90, 0, zoom, 0);
            begin_gl_frame(&record);
            set_gl_pass_state(0);
            draw();
        });
    };
    QImage image = frame([&] {
        EXPECT_EQ(1, draw_gl_highlight_rect(20, 20, 60, 40, textures_));
        set_gl_pass_state(1);
        EXPECT_EQ(0, draw_gl_highlight_rect(20, 90, 60, 40, textures_));
        set_gl_pass_state(4);
        draw_gl_background_outline(textures_);
    });
    snapshot(image, "outlines");
    const QColor blue = rgb(kBlue[0], kBlue[1], kBlue[2]);
    expect_pixel(image, at(50, 20.2), blue, 3);
    expect_pixel(image, at(50, 40), kWhite, 0);
    expect_pixel(image, at(50, 90.2), kWhite, 0);
    expect_pixel(image, at(100, 1), over(kBlue[0], kBlue[1], kBlue[2], 0.8, kWhite), 4);
    expect_pixel(image, at(100, 7), kWhite, 0);
    QImage bordered = frame([&] {
        set_gl_pass_state(4);
        draw_gl_page_border(textures_);
    });
    expect_pixel(bordered, at(100, 0.5), over(0, 0, 0, 0.2, kWhite), 4);
    expect_pixel(bordered, at(100, 2), kWhite, 0);
}

}  // namespace
}  // namespace gl_workers
