// Pixel tests of the GL solids through the five passes, with the shipped
// lights: an opaque cube lit on its top, a translucent one blended with the
// sheet, the blue ring of a selected one, a faint one, the depth offset of
// cylinders (not cones), stacked tangram blocks and a placed model with its
// glow. Needs an X server.
#include "core/render/gl_solids.h"

#include <algorithm>
#include <string>

#include "core/render/drawing_bridge.h"
#include "core/render/gl_lights.h"
#include "core/document/model3d.h"
#include "gl_worker_harness.h"
#include "support/document_fixtures.h"

namespace gl_workers {
namespace {

// Lit from straight above by the shipped lights 0 and 1: each channel is the
// colour times the sum of their ambient and diffuse parts.
const double kLight = (37 + 176 + 147) / 255.0;
QColor lit(double r, double g, double b, double extra = 0) {
    return rgb(std::min(1.0, r * kLight + extra), std::min(1.0, g * kLight + extra), std::min(1.0, b * kLight + extra));
}

DrawStyle solid(double r, double g, double b, double a, unsigned flags = 0) {
    DrawStyle style = {};
    style.fill_color[0] = r;
    style.fill_color[1] = g;
    style.fill_color[2] = b;
    style.fill_color[3] = a;
    style.pen_color[3] = 1;
    style.filled = 1;
    style.flags = flags;
    return style;
}

class GlSolids : public GlWorkerTest {
protected:
    void SetUp() override {
        GlWorkerTest::SetUp();
        const std::string lights = read_source_file("resources/opengl/lights.xml");
        ASSERT_EQ(1, read_gl_lights(lights.data(), (int)lights.size()));
    }
    void TearDown() override { clear_gl_lighting(); }
    // A whole frame: the draw runs in each of passes 1 to 3.
    QImage passes(const std::function<void()> &draw, double elevation = 90) {
        SceneRecord record = scene();
        return widget_->frame([&] {
            view(1, elevation, 1);
            begin_gl_frame(&record);
            set_gl_pass_state(0);
            for (int pass = 1; pass <= 3; ++pass) {
                set_gl_pass_state(pass);
                draw();
            }
            set_gl_pass_state(4);
            EXPECT_EQ(GL_NO_ERROR, (int)glGetError());
        });
    }
};

// The six faces of a box over x0..x1, y0..y1, z 0..h, each as an outline and
// two triangles whose (v2 - v0) x (v1 - v0) points out of the box.
void draw_box(double x0, double y0, double x1, double y1, double h, const DrawStyle &style) {
    const double p[8][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0},
                            {x0, y0, h}, {x1, y0, h}, {x1, y1, h}, {x0, y1, h}};
    // Corners counter-clockwise about the outward normal (x, y, z right-handed).
    const int faces[6][4] = {{4, 5, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto &f : faces) {
        double outline[12], triangles[18];
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) outline[3 * k + i] = p[f[k]][i];
        const int order[6] = {0, 2, 1, 0, 3, 2};
        for (int k = 0; k < 6; ++k)
            for (int i = 0; i < 3; ++i) triangles[3 * k + i] = p[f[order[k]]][i];
        gl_draw_faces3d(12, outline, 18, triangles, 0, nullptr, &style);
    }
}

TEST_F(GlSolids, CubesAreLitTranslucentRingedOrFaint) {
    const DrawStyle opaque = solid(0.2, 0.4, 0.6, 1), translucent = solid(0.2, 0.4, 0.6, 0.5),
                    selected = solid(0.2, 0.4, 0.6, 1, 0x8), faint = solid(0.2, 0.4, 0.6, 1, 0x100);
    QImage image = passes([&] {
        draw_box(100, 100, 200, 200, 100, opaque);
        draw_box(300, 100, 400, 200, 100, translucent);
        draw_box(100, 300, 200, 400, 100, selected);
        draw_box(300, 300, 400, 400, 100, faint);
    });
    snapshot(image, "cubes");
    const QColor top = lit(0.2, 0.4, 0.6);
    expect_pixel(image, pixel(150, 150), top, 8);
    // Blended with the white sheet: lighter than the opaque top, not white.
    QColor glass = image.pixelColor(pixel(350, 150));
    EXPECT_GT(glass.red(), top.red() + 30);
    EXPECT_LT(glass.red(), 250);
    EXPECT_GT(glass.blue(), glass.red());
    // The selected cube: its own top with the highlight's emission inside,
    // the blue tint just outside its silhouette, the sheet further out.
    const QColor tinted = over(kBlue[0], kBlue[1], kBlue[2], 0.4, kWhite);
    expect_pixel(image, pixel(150, 350), lit(0.2, 0.4, 0.6, 0.2), 10);
    expect_pixel(image, pixel(201.5, 350), tinted, 6);
    expect_pixel(image, pixel(98.5, 350), tinted, 6);
    expect_pixel(image, pixel(150, 296.5), tinted, 6);
    expect_pixel(image, pixel(207, 350), kWhite, 0);
    expect_pixel(image, pixel(201.5, 150), kWhite, 0);
    // Faint: a tenth of the lit colour over the sheet.
    QColor ghost = image.pixelColor(pixel(350, 350));
    EXPECT_GT(ghost.red(), 200);
    EXPECT_LT(ghost.red(), 255);
}

// A translucent sphere is lit from outside like any other translucent solid:
// seen from above, its top is the lit colour blended with the sheet, lighter
// than the opaque lit colour as the cap of a translucent cylinder is, not
// the dark of a sphere lit from inside.
TEST_F(GlSolids, TranslucentSphereIsLitFromOutside) {
    const DrawStyle glass = solid(0.2, 0.4, 0.6, 0.5);
    QImage image = passes([&] {
        gl_draw_sphere(300, 300, 100, &glass);
        gl_draw_cylinder(600, 300, 50, 100, &glass);
    });
    snapshot(image, "translucent_sphere");
    const QColor opaque = lit(0.2, 0.4, 0.6);
    for (QColor c : {image.pixelColor(pixel(600, 300)), image.pixelColor(pixel(300, 300))}) {
        EXPECT_GT(c.red(), opaque.red() + 30);
        EXPECT_GT(c.green(), opaque.green() + 30);
        EXPECT_GT(c.blue(), c.red());
        EXPECT_LT(c.red(), 250);
    }
}

// A sphere on a negative number lies below the page, as large as the one on
// the opposite number: seen from above, its top is lit like the other's, not
// the dark of a sphere turned inside out, and selected, the ring round it is
// as wide.
TEST_F(GlSolids, ASphereBelowThePageIsLitFromOutside) {
    const DrawStyle opaque = solid(0.2, 0.4, 0.6, 1), selected = solid(0.2, 0.4, 0.6, 1, 0x8);
    QImage image = passes([&] {
        gl_draw_sphere(200, 200, 100, &opaque);
        gl_draw_sphere(400, 200, -100, &opaque);
        gl_draw_sphere(200, 400, 100, &selected);
        gl_draw_sphere(400, 400, -100, &selected);
    });
    snapshot(image, "sphere_below_the_page");
    // The tops, and the ring just outside the selected ones' silhouettes.
    const struct {
        double dx, row;
    } places[] = {{0, 200}, {0, 400}, {51.5, 400}, {-51.5, 400}};
    for (const auto &p : places) {
        SCOPED_TRACE(p.dx);
        SCOPED_TRACE(p.row);
        const QColor above = image.pixelColor(pixel(200 + p.dx, p.row));
        EXPECT_FALSE(near_color(above, kWhite, 30));
        expect_pixel(image, pixel(400 + p.dx, p.row), above, 8);
    }
}

// A cylinder on a negative number hangs below the page with its cap at the
// page: seen from above at a slant, the top of its silhouette is that cap,
// lit like the cap of the cylinder on the opposite number, not an open tube
// showing the sheet inside it.
TEST_F(GlSolids, ACylinderBelowThePageShowsItsCapAtThePage) {
    const DrawStyle opaque = solid(0.2, 0.4, 0.6, 1);
    QImage image = passes(
        [&] {
            gl_draw_cylinder(250, 300, 60, 80, &opaque);
            gl_draw_cylinder(550, 300, 60, -80, &opaque);
        },
        30);
    snapshot(image, "cylinder_below_the_page");
    // A little below the top of each silhouette, down its middle column.
    auto under_top = [&](double x) {
        const int column = pixel(x, 0).x();
        for (int y = 0; y < image.height(); ++y)
            if (!near_color(image.pixelColor(column, y), kWhite, 2) &&
                !near_color(image.pixelColor(column, y), kClear, 2))
                return image.pixelColor(column, y + 8);
        return kWhite;
    };
    const QColor above = under_top(250), below = under_top(550);
    EXPECT_FALSE(near_color(above, kWhite, 30));
    EXPECT_TRUE(near_color(below, above, 8)) << below.red() << " " << below.green() << " " << below.blue();
}

// A cone on a negative number hangs below the page, apex down: seen from
// above at a slant, the top of its silhouette is its base disc, lit like a
// cylinder's cap, and the tip below it is its side, turned away from the
// light above and darker; not one flat patch lit as if facing up.
TEST_F(GlSolids, AConeBelowThePageShowsItsBaseOnTopAndItsSideBelow) {
    const DrawStyle opaque = solid(0.2, 0.4, 0.6, 1);
    QImage image = passes(
        [&] {
            gl_draw_cone(550, 300, 60, -80, &opaque);
            gl_draw_cylinder(250, 300, 60, 80, &opaque);
        },
        30);
    snapshot(image, "cone_below_the_page");
    // Down the middle column of each: a little below the top of the
    // silhouette, and a little above its bottom.
    auto inside = [&](double x, bool top) {
        const int column = pixel(x, 0).x();
        auto solid_at = [&](int y) {
            const QColor c = image.pixelColor(column, y);
            return !near_color(c, kWhite, 2) && !near_color(c, kClear, 2);
        };
        int first = 0;
        while (first < image.height() && !solid_at(first)) ++first;
        int last = first;
        while (last + 1 < image.height() && solid_at(last + 1)) ++last;
        return image.pixelColor(column, top ? first + 8 : last - 4);
    };
    const QColor cap = inside(250, true), base = inside(550, true), tip = inside(550, false);
    EXPECT_FALSE(near_color(cap, kWhite, 30));
    EXPECT_TRUE(near_color(base, cap, 8)) << base.red() << " " << base.green() << " " << base.blue();
    EXPECT_LT(tip.blue() + 30, base.blue()) << tip.blue() << " " << base.blue();
}

// A translucent solid that a tool is working with (flag 0x8) is drawn once,
// as when it is plain or selected: only the ring round it shows the
// highlight, its faces are as pale as before and not laid twice.
TEST_F(GlSolids, TranslucentSolidsOfTheToolAreDrawnOnce) {
    struct Case {
        const char *name;
        std::function<void(const DrawStyle &)> draw;
    } cases[] = {
        {"sphere", [](const DrawStyle &style) { gl_draw_sphere(400, 300, 120, &style); }},
        {"cylinder", [](const DrawStyle &style) { gl_draw_cylinder(400, 300, 60, 80, &style); }},
        {"cone", [](const DrawStyle &style) { gl_draw_cone(400, 300, 60, 80, &style); }},
        {"cube", [](const DrawStyle &style) { draw_box(340, 240, 460, 360, 100, style); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DrawStyle plain = solid(0.2, 0.4, 0.6, 0.5), tool = solid(0.2, 0.4, 0.6, 0.5, 0x8);
        const QImage alone = passes([&] { c.draw(plain); });
        const QImage worked = passes([&] { c.draw(tool); });
        const QColor face = alone.pixelColor(pixel(410, 310));
        ASSERT_FALSE(near_color(face, kWhite, 20));
        expect_pixel(worked, pixel(410, 310), face, 2);
    }
}

// Seen from low down, the depth offset raises a cylinder's top; a cone keeps
// its height. Two stacked opaque tangram blocks: the one with the larger
// depth offset shows where they overlap, whatever the drawing order.
TEST_F(GlSolids, DepthOffsetsRaiseCylindersAndLiftStackedBlocks) {
    auto top_row = [](const QImage &image, int column) {
        for (int y = 0; y < image.height(); ++y)
            if (!near_color(image.pixelColor(column, y), kWhite, 2) &&
                !near_color(image.pixelColor(column, y), kClear, 2))
                return y;
        return -1;
    };
    auto column_of = [](double x) { return pixel(x, 0).x(); };
    struct Case {
        const char *name;
        bool cone;
    } cases[] = {{"cylinder", false}, {"cone", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int rows[2];
        for (int raised = 0; raised < 2; ++raised) {
            DrawStyle style = solid(0.8, 0.3, 0.2, 1);
            style.depth_offset = raised ? 40 : 0;
            QImage image = passes(
                [&] {
                    if (c.cone) gl_draw_cone(400, 300, 60, 80, &style);
                    else gl_draw_cylinder(400, 300, 60, 80, &style);
                },
                30);
            if (raised && !c.cone) snapshot(image, "cylinder");
            rows[raised] = top_row(image, column_of(400));
            ASSERT_GE(rows[raised], 0);
        }
        if (c.cone) EXPECT_EQ(rows[0], rows[1]);
        else EXPECT_LT(rows[1] + 10, rows[0]);
    }
    // Two squares overlapping over 150..200.
    const double left[12] = {100, 100, 200, 100, 200, 200, 100, 100, 200, 200, 100, 200};
    const double right[12] = {150, 120, 250, 120, 250, 220, 150, 120, 250, 220, 150, 220};
    const int flags[6] = {1, 1, 0, 0, 1, 1};
    DrawStyle low = solid(0.9, 0.1, 0.1, 1, 0x1000), high = solid(0.1, 0.1, 0.9, 1, 0x1000);
    high.depth_offset = 1;
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        QImage image = passes([&] {
            if (order) gl_draw_polygon(0, nullptr, 12, left, 6, flags, &low, textures_);
            gl_draw_polygon(0, nullptr, 12, right, 6, flags, &high, textures_);
            if (!order) gl_draw_polygon(0, nullptr, 12, left, 6, flags, &low, textures_);
        });
        if (order) snapshot(image, "tangram");
        QColor overlap = image.pixelColor(pixel(175, 160));
        EXPECT_GT(overlap.blue(), overlap.red() + 50) << overlap.red() << " " << overlap.blue();
        QColor only_low = image.pixelColor(pixel(120, 160));
        EXPECT_GT(only_low.red(), only_low.blue() + 50);
    }
}

// Tubes along a negative axis and rings about one are drawn; a segment of no
// length and a ring without a normal draw nothing (no NaN reaches GL).
TEST_F(GlSolids, TubesAndRingsOnNegativeAxesAndDegenerateOnes) {
    DrawStyle style = solid(1, 1, 1, 1);
    style.pen_color[0] = 0.9;
    style.pen_color[1] = 0.2;
    style.pen_color[2] = 0.2;
    style.pen_size = 3;
    const double a[3] = {300, 150, 20}, b[3] = {100, 150, 20}, centre[3] = {500, 300, 10};
    const double down[3] = {0, 0, -1}, zero[3] = {0, 0, 0};
    QImage image = passes([&] {
        const int pass3 = get_gl_pass() == 3;
        EXPECT_EQ(pass3, gl_draw_segment3d(a, b, &style));
        EXPECT_EQ(0, gl_draw_segment3d(a, a, &style));
        EXPECT_EQ(pass3, gl_draw_tube3d(centre, down, 60, &style));
        EXPECT_EQ(0, gl_draw_tube3d(centre, zero, 60, &style));
    });
    snapshot(image, "tubes");
    EXPECT_FALSE(near_color(image.pixelColor(pixel(200, 150)), kWhite, 30));
    EXPECT_FALSE(near_color(image.pixelColor(pixel(560, 300)), kWhite, 30));
    expect_pixel(image, pixel(500, 300), kWhite, 0);
}

// A 3D segment and a ring look the same whatever solid comes before or after
// them: a selected sphere's stencil mark (no colour writes), its pulsing
// blue emission and a faint cube's blending do not carry over to them.
TEST_F(GlSolids, SegmentsAndRingsKeepTheirLookBesideHighlightedAndFaintSolids) {
    DrawStyle pen = solid(1, 1, 1, 1);
    pen.pen_color[0] = 0.9;
    pen.pen_color[1] = 0.2;
    pen.pen_color[2] = 0.2;
    pen.pen_size = 3;
    const DrawStyle selected = solid(0.2, 0.4, 0.6, 1, 0x8), faint = solid(0.2, 0.4, 0.6, 1, 0x100);
    const double a[3] = {300, 150, 20}, b[3] = {100, 150, 20}, centre[3] = {500, 300, 10}, up[3] = {0, 0, 1};
    auto lines = [&] {
        gl_draw_segment3d(a, b, &pen);
        gl_draw_tube3d(centre, up, 60, &pen);
    };
    const QImage alone = passes(lines);
    const QColor segment = alone.pixelColor(pixel(200, 150)), ring = alone.pixelColor(pixel(560, 300));
    ASSERT_FALSE(near_color(segment, kWhite, 30));
    ASSERT_FALSE(near_color(ring, kWhite, 30));
    struct Case {
        const char *name;
        const DrawStyle *other;
        bool before;
    } cases[] = {{"selected before", &selected, true},
                 {"selected after", &selected, false},
                 {"faint before", &faint, true},
                 {"faint after", &faint, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = passes([&] {
            if (c.before) gl_draw_sphere(700, 500, 80, c.other);
            lines();
            if (!c.before) gl_draw_sphere(700, 500, 80, c.other);
        });
        expect_pixel(image, pixel(200, 150), segment, 2);
        expect_pixel(image, pixel(560, 300), ring, 2);
    }
}

// The model-not-found placeholder placed over a square, plain and selected:
// only the selected one has blue pixels round it.
TEST_F(GlSolids, PlacedModelsDrawAndGlow) {
    const std::string placeholder = read_source_file("resources/opengl/model-not-found.xml");
    const std::string lights = read_source_file("resources/opengl/lights.xml");
    GlResourceTexts texts = {};
    texts.lights = lights.data();
    texts.lights_length = (int)lights.size();
    texts.not_found = placeholder.data();
    texts.not_found_length = (int)placeholder.size();
    free_gl_resource_models();
    ASSERT_EQ(1, load_gl_resource_models(&texts));
    const double corners[8] = {100, 100, 300, 100, 300, 300, 100, 300};
    const double moved[8] = {400, 100, 600, 100, 600, 300, 400, 300};
    DrawStyle plain = solid(1, 1, 1, 1), chosen = solid(1, 1, 1, 1, 0x8);
    // Seen at an angle, where the walls pushed out along their normals show.
    QImage image = passes(
        [&] {
            gl_draw_model(nullptr, 8, corners, 50, &plain);
            gl_draw_model(nullptr, 8, moved, 50, &chosen);
        },
        60);
    snapshot(image, "models");
    const QColor tinted = over(kBlue[0], kBlue[1], kBlue[2], 0.4, kWhite);
    auto count_tinted = [&](int x0, int x1) {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = x0; x < x1; ++x) count += near_color(image.pixelColor(x, y), tinted, 6);
        return count;
    };
    EXPECT_EQ(0, count_tinted(0, pixel(350, 0).x()));
    EXPECT_GT(count_tinted(pixel(350, 0).x(), kWidth), 100);
    free_gl_resource_models();
}

// A textured model drawn grown (pulsing in pass 1, the glow's silhouette in
// pass 2) leaves no texturing on for the solids drawn after it: a cube after
// it keeps its own colour.
TEST_F(GlSolids, ATexturedModelLeavesNoTextureToTheSolidsAfterIt) {
    const std::string placeholder = read_source_file("resources/opengl/model-not-found.xml");
    Model3D *model = read_scene_model(placeholder.data(), (int)placeholder.size());
    ASSERT_NE(nullptr, model);
    ModelTexture red = {};
    red.gl_name = textures_[TEXTURE_NOTEBOOK_SPIRAL];
    ModelMaterial material = {};
    material.texture = &red;
    for (int i = 0; i < 3; ++i) material.ambiant[i] = material.diffuse[i] = 1;
    for (unsigned i = 0; i < model->mesh_count; ++i) model->meshes[i].material = &material;
    const double corners[8] = {100, 100, 300, 100, 300, 300, 100, 300};
    DrawStyle pulsing = solid(1, 1, 1, 1, 0x100000), chosen = solid(1, 1, 1, 1, 0x8);
    const DrawStyle plain = solid(0.2, 0.4, 0.6, 1), selected = solid(0.2, 0.4, 0.6, 1, 0x8);
    pulsing.phase_a = 0.1;
    ASSERT_GT(get_style_pulse_factor(&pulsing), 0);
    struct Case {
        const char *name;
        const DrawStyle *model_style, *cube_style;
        bool cube_first;
    } cases[] = {{"pulsing model, then a plain cube", &pulsing, &plain, false},
                 {"selected cube, then a selected model", &chosen, &selected, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DrawStyle &cube = *c.cube_style;
        const QImage alone = passes([&] { draw_box(500, 300, 600, 400, 100, cube); });
        const QImage both = passes([&] {
            if (c.cube_first) draw_box(500, 300, 600, 400, 100, cube);
            gl_draw_model(model, 8, corners, 50, c.model_style);
            if (!c.cube_first) draw_box(500, 300, 600, 400, 100, cube);
        });
        ASSERT_FALSE(near_color(alone.pixelColor(pixel(550, 350)), kWhite, 30));
        expect_pixel(both, pixel(550, 350), alone.pixelColor(pixel(550, 350)), 2);
    }
    free_model3d(model);
}

// A model with no face to show (a damaged file a document kept) is drawn
// as the placeholder of a missing model, where it drew nothing at all.
TEST_F(GlSolids, AModelWithoutFacesShowsAsMissing) {
    const std::string placeholder = read_source_file("resources/opengl/model-not-found.xml");
    const std::string lights = read_source_file("resources/opengl/lights.xml");
    GlResourceTexts texts = {};
    texts.lights = lights.data();
    texts.lights_length = (int)lights.size();
    texts.not_found = placeholder.data();
    texts.not_found_length = (int)placeholder.size();
    free_gl_resource_models();
    ASSERT_EQ(1, load_gl_resource_models(&texts));
    const double corners[8] = {100, 100, 300, 100, 300, 300, 100, 300};
    DrawStyle plain = solid(1, 1, 1, 1);
    Model3D empty = {};
    empty.xmax = empty.ymax = empty.zmax = 1;
    const QImage missing = passes([&] { gl_draw_model(nullptr, 8, corners, 50, &plain); }, 60);
    const QImage faceless = passes([&] { gl_draw_model(&empty, 8, corners, 50, &plain); }, 60);
    const QImage blank = passes([] {}, 60);
    EXPECT_NE(blank, missing);
    EXPECT_EQ(missing, faceless);
    free_gl_resource_models();
}

}  // namespace
}  // namespace gl_workers
