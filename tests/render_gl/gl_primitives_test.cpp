// Pixel tests of the flat GL primitives on a white sheet, seen from above:
// point sprites and their halo, ribbons (width, joins, closed outlines),
// arrows, fills and shadows, discs, image quads, the bevelled frame and the
// halo rectangle. Needs an X server.
#include "core/render/gl_primitives.h"

#include "core/render/drawing_bridge.h"
#include "gl_worker_harness.h"

#include <string.h>

#include <algorithm>

namespace gl_workers {
namespace {

class GlPrimitives : public GlWorkerTest {
protected:
    // One pass-0 frame on a white sheet at the zoom.
    QImage pass0(const std::function<void()> &draw, double zoom = 1) {
        SceneRecord record = scene();
        return widget_->frame([&] {
            view(zoom);
            begin_gl_frame(&record);
            set_gl_pass_state(0);
            draw();
        });
    }
};

DrawStyle pen(double r, double g, double b, int size = 2) {
    DrawStyle style = {};
    style.pen_color[0] = r;
    style.pen_color[1] = g;
    style.pen_color[2] = b;
    style.pen_color[3] = 1;
    style.pen_size = size;
    return style;
}

DrawStyle fill(double r, double g, double b, double a = 1) {
    DrawStyle style = {};
    style.fill_color[0] = r;
    style.fill_color[1] = g;
    style.fill_color[2] = b;
    style.fill_color[3] = a;
    style.filled = 1;
    return style;
}

// Every shape's sprite has its mark (a disc of 6 of 16 texels) in the pen
// colour at its centre, and the sheet just beyond its half-size of 10
// overlay units, that is 10 x zoom pixels. A selected point adds the white
// underlay (12 texels) and the blue halo (the whole sprite) round the mark.
TEST_F(GlPrimitives, PointSpritesShowTheirMarkHaloAndUnderlay) {
    const double zoom = 2, x = 400, y = 280;
    const double texel = 10.0 / 16 * zoom;  // pixels per texel
    for (int shape = 0; shape <= 8; ++shape) {
        SCOPED_TRACE(shape);
        DrawStyle plain = pen(0.8, 0.1, 0.1);
        plain.point_shape = shape;
        DrawStyle selected = plain;
        selected.flags = 0x8;
        QImage image = pass0(
            [&] {
                gl_draw_point(x, y, &plain, textures_);
                gl_draw_point(x + 100, y, &selected, textures_);
                // Not its pass.
                gl_draw_overlay_point(x, y + 60, &plain, textures_);
            },
            zoom);
        if (shape == 1) snapshot(image, "points");
        const QPoint centre = pixel(x, y, zoom), chosen = pixel(x + 100, y, zoom);
        expect_pixel(image, centre, rgb(0.8, 0.1, 0.1));
        expect_pixel(image, centre + QPoint((int)(10 * zoom) + 2, 0), kWhite);
        expect_pixel(image, centre + QPoint(0, (int)(10 * zoom) + 2), kWhite);
        expect_pixel(image, chosen, rgb(0.8, 0.1, 0.1));
        expect_pixel(image, chosen + QPoint((int)(9 * texel), 0), kWhite, 3);
        expect_pixel(image, chosen + QPoint((int)(14.5 * texel), 0), over(kBlue[0], kBlue[1], kBlue[2], 0.8, kWhite), 4);
        expect_pixel(image, chosen + QPoint((int)(10 * zoom) + 2, 0), kWhite);
        expect_pixel(image, pixel(x, y + 60, zoom), kWhite);
    }
}

// A segment: the pen colour on its centre line over a width of 1.4 x pen
// size x zoom pixels; a right-angle polyline rounds its outer corner; a
// closed polyline joins at its start; an arrow ends in its head's tip.
TEST_F(GlPrimitives, RibbonsHaveTheirWidthJoinsAndArrowHeads) {
    const double zoom = 2;
    DrawStyle style = pen(0.1, 0.2, 0.9, 5);
    const double turn[6] = {200, 200, 300, 200, 300, 300};
    const double square[10] = {400, 200, 460, 200, 460, 260, 400, 260, 400, 200};
    QImage image = pass0(
        [&] {
            gl_draw_segment(200, 150, 400, 150, &style, textures_);
            gl_draw_polyline(6, turn, &style, textures_);
            gl_draw_polyline(10, square, &style, textures_);
            gl_draw_arrow(200, 350, 300, 350, &style, textures_);
            // A null vector draws nothing and leaves no NaN behind.
            gl_draw_arrow(250, 400, 250, 400, &style, textures_);
        },
        zoom);
    snapshot(image, "ribbons");
    const QColor blue = rgb(0.1, 0.2, 0.9);
    const QPoint mid = pixel(300, 150, zoom);
    expect_pixel(image, mid, blue);
    int width = 0;
    for (int dy = -30; dy <= 30; ++dy) width += near_color(image.pixelColor(mid + QPoint(0, dy)), blue, 40);
    EXPECT_NEAR(1.4 * 5 * zoom, width, 2);
    // The half-width is 3.5 units: outside the corner (300, 200) along
    // (1, -1), 2.9 units out is inside the round join, 4.3 units (the square
    // corner's 4.9 would be painted) is not.
    const double s = 1 / sqrt(2.0);
    expect_pixel(image, pixel(300 + 2.9 * s, 200 - 2.9 * s, zoom), blue, 40);
    expect_pixel(image, pixel(300 + 4.3 * s, 200 - 4.3 * s, zoom), kWhite, 40);
    // The closed square's start corner (400, 200) is rounded like its others.
    expect_pixel(image, pixel(400 - 2.9 * s, 200 - 2.9 * s, zoom), blue, 40);
    expect_pixel(image, pixel(460 + 2.9 * s, 260 + 2.9 * s, zoom), blue, 40);
    // The arrow's head is 8 p long with its tip at the head: p = 3.5 units.
    expect_pixel(image, pixel(299, 350, zoom), blue, 40);
    expect_pixel(image, pixel(300 - 8 * 3.5 + 2, 350 + 10, zoom), blue, 40);
    // Its round cap reaches 3.5 units beyond the head, no further.
    expect_pixel(image, pixel(306, 350, zoom), kWhite, 40);
    expect_pixel(image, pixel(250, 400, zoom), kWhite, 0);
}

// The fill colour over its triangles; a template's drop shadow shows at
// (+4, +4) beyond the fill; a disc of the fill colour is round.
TEST_F(GlPrimitives, FillsShadowsAndDiscs) {
    DrawStyle plain = fill(0.2, 0.7, 0.3);
    DrawStyle template_style = plain;
    template_style.flags = 0x400;
    const double triangles[12] = {100, 100, 200, 100, 200, 200, 100, 100, 200, 200, 100, 200};
    const double moved[12] = {300, 100, 400, 100, 400, 200, 300, 100, 400, 200, 300, 200};
    DrawStyle disc = fill(0.9, 0.5, 0.1);
    QImage image = pass0([&] {
        gl_draw_polygon(0, nullptr, 12, triangles, 0, nullptr, &plain, textures_);
        gl_draw_polygon(0, nullptr, 12, moved, 0, nullptr, &template_style, textures_);
        gl_draw_disc(600, 300, 50, &disc);
    });
    snapshot(image, "fills");
    const QColor green = rgb(0.2, 0.7, 0.3), shadow = rgb(0.6, 0.4, 0.4);
    expect_pixel(image, pixel(150, 150), green);
    expect_pixel(image, pixel(202, 202), kWhite);
    expect_pixel(image, pixel(350, 150), green);
    expect_pixel(image, pixel(402, 202), shadow);
    expect_pixel(image, pixel(306, 202), shadow);
    expect_pixel(image, pixel(298, 150), kWhite);
    const QColor orange = rgb(0.9, 0.5, 0.1);
    expect_pixel(image, pixel(600, 300), orange);
    expect_pixel(image, pixel(600 + 45 * 0.7071, 300 + 45 * 0.7071), orange);
    expect_pixel(image, pixel(600 + 48 * 0.7071 + 2, 300 + 48 * 0.7071 + 2), kWhite);
    expect_pixel(image, pixel(600 + 53, 300), kWhite);
}

// A disc far larger than the page (a big circle, or one seen zoomed in)
// keeps its fill up to its rim wherever the rim crosses the page: the fill
// meets the circle's line, which the core draws a pixel true.
TEST_F(GlPrimitives, LargeDiscsAreFilledUpToTheirRim) {
    struct Case {
        const char *name;
        double cx, cy, radius, zoom;
        double angles[2];   // of rim points in the window (radians, y down)
    };
    const Case cases[] = {
        {"centre far below the page", 400, 40561, 40261, 1, {-M_PI / 2 - 0.00745, -M_PI / 2 + 0.00745}},
        {"centre far left of the page", -9000, 280, 9300, 1, {-0.01936, 0.01936}},
        {"zoomed in", 4400, 280, 4000, 2, {M_PI - 0.0325, M_PI + 0.0325}},
        {"centre very far below the page", 400, 1e10 + 561, 1e10 + 261, 1, {-M_PI / 2 - 3e-8, -M_PI / 2 + 3e-8}},
    };
    const QColor orange = rgb(0.9, 0.5, 0.1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrawStyle disc = fill(0.9, 0.5, 0.1);
        QImage image = pass0([&] { gl_draw_disc(c.cx, c.cy, c.radius, &disc); }, c.zoom);
        snapshot(image, "large_disc");
        for (double angle : c.angles) {
            const double nx = cos(angle), ny = sin(angle);
            const double x = c.cx + c.radius * nx, y = c.cy + c.radius * ny;
            const double d = 3 / c.zoom;  // three pixels on the screen
            expect_pixel(image, pixel(x - d * nx, y - d * ny, c.zoom), orange, 40);
            expect_pixel(image, pixel(x + d * nx, y + d * ny, c.zoom), kWhite, 40);
        }
    }
}

// A fill whose corners lie very far off the page (a polygon on the meeting
// point of two nearly parallel lines) still ends where its edge crosses the
// page, under the outline drawn there.
TEST_F(GlPrimitives, FillsWithFarCornersEndAtTheirEdges) {
    struct Case {
        const char *name;
        double far;   // page pixels from the page to the corners
    };
    const Case cases[] = {{"far", 3.78e8}, {"farther", 1e10}};
    const QColor green = rgb(0.2, 0.7, 0.3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The edge from the first corner to the second runs along y = x - 110
        // through (400, 290); the fill lies above it, towards the third.
        const double triangles[6] = {400 - c.far, 290 - c.far, 400 + c.far, 290 + c.far, 400 + c.far, 290 - c.far};
        DrawStyle plain = fill(0.2, 0.7, 0.3);
        QImage image = pass0([&] { gl_draw_polygon(0, nullptr, 6, triangles, 0, nullptr, &plain, textures_); });
        snapshot(image, (std::string("far_fill_") + c.name).c_str());
        const double s = 3 / sqrt(2.0);   // three pixels across the edge
        for (double x : {250.0, 400.0, 550.0}) {
            expect_pixel(image, pixel(x + s, x - 110 - s), green, 40);
            expect_pixel(image, pixel(x - s, x - 110 + s), kWhite, 40);
        }
    }
}

// An image quad shows its 2 x 2 texture; the hint image shows the rotation
// axis picture only for its key; the halo rectangle is blue round its box.
TEST_F(GlPrimitives, ImagesHintsAndHalos) {
    const GLuint picture = textures_[TEXTURE_HINT_ROTATION_AXIS];
    // Corners run (x0, y1), (x0, y0), (x1, y0), (x1, y1).
    const double corners[8] = {100, 300, 100, 100, 300, 100, 300, 300};
    const double hint[8] = {400, 300, 400, 100, 600, 100, 600, 300};
    const double other[8] = {650, 300, 650, 100, 850, 100, 850, 300};
    DrawStyle style = {};
    DrawStyle halo = pen(0, 0, 0, 2);
    halo.flags = 0x8;
    QImage image = pass0([&] {
        draw_gl_image_quad(picture, 0, 8, corners, &style, 0, 0, 1, 1, textures_);
        gl_draw_hint_image("hint_view_object_rotation_axis", 8, hint, &style, textures_);
        gl_draw_hint_image("another_hint", 8, other, &style, textures_);
        draw_gl_halo_rect(100, 400, 200, 100, &halo, textures_);
    });
    snapshot(image, "images");
    // (s0, t0) sits at the fourth corner (x1, y1), (s1, t0) at the third.
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), yellow(255, 255, 0);
    expect_pixel(image, pixel(250, 250), red);
    expect_pixel(image, pixel(250, 150), green);
    expect_pixel(image, pixel(150, 250), blue);
    expect_pixel(image, pixel(150, 150), yellow);
    expect_pixel(image, pixel(550, 250), red);
    expect_pixel(image, pixel(750, 200), kWhite, 0);
    // The halo's blue band lies just outside the box, the inside stays white.
    const QColor halo_blue = over(kBlue[0], kBlue[1], kBlue[2], 0.8, kWhite);
    expect_pixel(image, pixel(200, 400 - 3.5), halo_blue, 6);
    expect_pixel(image, pixel(200, 450), kWhite, 0);
}

// The bevelled frame of a text zone, in pass 4's flat overlay: light bands
// along the edges at y and x + width, dark ones along y - height and x.
TEST_F(GlPrimitives, BevelFrameIsLightBelowAndRightDarkAboveAndLeft) {
    DrawStyle zone = {};
    zone.flags = 0x20000;
    DrawStyle plain = {};
    SceneRecord record = scene();
    QImage image = widget_->frame([&] {
        view();
        begin_gl_frame(&record);
        set_gl_pass_state(0);
        EXPECT_EQ(0, gl_draw_bevel_frame(100, 300, 200, 100, &zone));  // not its pass
        set_gl_pass_state(4);
        gl_draw_bevel_frame(100, 300, 200, 100, &zone);
        gl_draw_bevel_frame(400, 300, 200, 100, &plain);
    });
    snapshot(image, "bevel");
    const QColor light = rgb(0.9, 0.9, 0.9), dark = rgb(0.5, 0.5, 0.5);
    expect_pixel(image, pixel(200, 300), light);
    expect_pixel(image, pixel(300, 250), light);
    expect_pixel(image, pixel(200, 200), dark);
    expect_pixel(image, pixel(100, 250), dark);
    expect_pixel(image, pixel(200, 250), kWhite, 0);
    expect_pixel(image, pixel(500, 300), kWhite, 0);
}

// The thinnest lines (pen size 1, as the grid and default outlines) with the
// program's own line profile, filtered as the page view filters it: wherever
// a line lies between pixel centres, vertical or horizontal, at zoom 1 or 2,
// some pixel across it takes at least 40% of the pen colour.
TEST_F(GlPrimitives, ThinLinesInkAPixelAtEverySubPixelOffset) {
    QImage profile(QStringLiteral(SOURCE_DIR "/resources/bitmaps/lines/line_full.png"));
    ASSERT_FALSE(profile.isNull());
    profile = profile.convertToFormat(QImage::Format_Grayscale8);
    std::vector<unsigned char> texels;
    for (int y = 0; y < profile.height(); ++y)
        for (int x = 0; x < profile.width(); ++x) texels.push_back(profile.constScanLine(y)[x]);
    unsigned int table[TEXTURE_SLOT_COUNT];
    memcpy(table, textures_, sizeof table);
    widget_->makeCurrent();
    GLuint line = 0;
    glGenTextures(1, &line);
    glBindTexture(GL_TEXTURE_2D, line);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, 0x812F);  // clamp to edge
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, profile.width(), profile.height(), 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 texels.data());
    table[TEXTURE_LINE_FULL] = line;
    const DrawStyle black = pen(0, 0, 0, 1);
    const int steps = 8;
    for (double zoom : {1.0, 2.0}) {
        // A vertical and a horizontal line per offset of k / 8 pixel.
        auto at = [&](int k) { return 300 + 10 * k + (double)k / steps / zoom; };
        QImage image = pass0(
            [&] {
                for (int k = 0; k < steps; ++k) {
                    gl_draw_segment(at(k), 200, at(k), 240, &black, table);
                    gl_draw_segment(420, at(k), 460, at(k), &black, table);
                }
            },
            zoom);
        if (zoom == 1) snapshot(image, "thin_lines");
        for (int k = 0; k < steps; ++k) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", offset " << k << "/" << steps);
            int darkest_across_x = 255, darkest_across_y = 255;
            for (int d = -3; d <= 3; ++d) {
                const QPoint across_x = pixel(at(k), 220, zoom) + QPoint(d, 0);
                const QPoint across_y = pixel(440, at(k), zoom) + QPoint(0, d);
                darkest_across_x = std::min(darkest_across_x, image.pixelColor(across_x).red());
                darkest_across_y = std::min(darkest_across_y, image.pixelColor(across_y).red());
            }
            EXPECT_LE(darkest_across_x, 153) << "vertical line";
            EXPECT_LE(darkest_across_y, 153) << "horizontal line";
        }
    }
    glDeleteTextures(1, &line);
}

}  // namespace
}  // namespace gl_workers
