// Pixel tests of the GL frame in a small GL widget: the sheet and its image
// layer, the tilted view, the passes' GL state and the translucent faces.
// Pixels are read back with grabFrameBuffer (top row first). Needs an X
// server; set GL_TEST_SNAPSHOT_DIR to keep a picture of the frames.
#include <algorithm>
#include <memory>
#include <string>

#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/render/gl_lights.h"
#include "core/render/gl_solids.h"
#include "core/base/core_arrays.h"
#include "core/document/model3d.h"
#include "core/document/model_import.h"
#include "core/document/model_placement.h"
#include "core/render/model_drawing.h"
#include "core/render/translucent_faces.h"
#include "core/document/view_math.h"
#include "gl_worker_harness.h"
#include "support/document_fixtures.h"
#include "support/model_3ds_fixtures.h"

namespace {

using namespace gl_workers;

class GlFrameGl : public GlWidgetTest {
protected:
    void SetUp() override {
        GlWidgetTest::SetUp();
        clear_gl_lighting();
        clear_transparent_queue();
    }
    void TearDown() override {
        widget_->makeCurrent();
        for (GLuint texture : textures_) glDeleteTextures(1, &texture);
        textures_.clear();
    }

    // A 2 x 2 texture: red, green on the first row, blue, yellow on the second.
    GLuint checker() {
        const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        textures_.push_back(texture);
        return texture;
    }
    // The lights of the built-in resources, for lit models.
    bool loadLights() {
        const std::string lights = read_source_file("resources/opengl/lights.xml");
        GlResourceTexts texts = {};
        texts.lights = lights.data();
        texts.lights_length = (int)lights.size();
        free_gl_resource_models();
        return load_gl_resource_models(&texts) == 1;
    }
    // One frame of the model placed over a 200-pixel square at the page's
    // centre, seen from above with culling on.
    QImage framePlacedModel(const Model3D *model, double height) {
        const double centre_x = kPageWidth / 2, centre_y = kPageHeight / 2, half = 100;
        const double corners[8] = {centre_x - half, centre_y - half, centre_x + half, centre_y - half,
                                   centre_x + half, centre_y + half, centre_x - half, centre_y + half};
        SceneRecord record = scene(1, 1, 1, 1);
        return widget_->frame([&] {
            view(1, 90, 1);
            begin_gl_frame(&record);
            set_gl_pass_state(0);
            set_gl_pass_state(1);
            EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
            const double color[4] = {1, 1, 1, 1};
            EXPECT_EQ(1, draw_gl_placed_model(model, corners, color, height, 0));
            set_gl_pass_state(2);
            set_gl_pass_state(3);
            set_gl_pass_state(4);
        });
    }
    // The page's centre shows a lit red face.
    static void expect_red_centre(const QImage &image, const char *what) {
        const QColor centre = image.pixelColor(pixel(kPageWidth / 2, kPageHeight / 2));
        EXPECT_GT(centre.red(), 150) << what << ": " << centre.red() << " " << centre.green() << " " << centre.blue();
        EXPECT_LT(centre.green(), 60);
        EXPECT_LT(centre.blue(), 60);
    }
    std::vector<GLuint> textures_;
};

void expect_color(const QImage &image, QPoint at, QColor expected, int tolerance = 2) {
    QColor got = image.pixelColor(at);
    SCOPED_TRACE(testing::Message() << "pixel " << at.x() << "," << at.y() << " got " << got.red() << " "
                                    << got.green() << " " << got.blue() << ", expected " << expected.red() << " "
                                    << expected.green() << " " << expected.blue());
    EXPECT_NEAR(expected.red(), got.red(), tolerance);
    EXPECT_NEAR(expected.green(), got.green(), tolerance);
    EXPECT_NEAR(expected.blue(), got.blue(), tolerance);
}

// The sheet colour laid over white by its alpha, just inside each page
// corner; the pixels just outside are left as they were.
TEST_F(GlFrameGl, SheetCoversThePageBetweenItsMargins) {
    // An unreadable lights text leaves the lights off; the frame still draws.
    EXPECT_EQ(0, read_gl_lights("<lighting>", 10));
    SceneRecord record = scene(0.2, 0.4, 0.6, 0.5);
    QImage image = widget_->frame([&] {
        view();
        begin_gl_frame(&record);
    });
    snapshot(image, "sheet");
    const QColor sheet = rgb(0.6, 0.7, 0.8);
    const double inside[4][2] = {{1.5, 1.5}, {kPageWidth - 1.5, 1.5}, {1.5, kPageHeight - 1.5},
                                 {kPageWidth - 1.5, kPageHeight - 1.5}};
    const double outside[4][2] = {{-1.5, -1.5}, {kPageWidth + 1.5, -1.5}, {-1.5, kPageHeight + 1.5},
                                  {kPageWidth + 1.5, kPageHeight + 1.5}};
    for (int i = 0; i < 4; ++i) {
        expect_color(image, pixel(inside[i][0], inside[i][1]), sheet);
        expect_color(image, pixel(outside[i][0], outside[i][1]), kClear, 0);
    }
}

TEST_F(GlFrameGl, SheetImagesAreStretchedOrTiled) {
    widget_->makeCurrent();
    const int texture = (int)checker();
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), yellow(255, 255, 0), white(255, 255, 255);
    struct Probe {
        double x, y;
        QColor color;
    };
    struct Case {
        const char *name;
        int texture, tiled;
        double tile_width, tile_height;
        std::vector<Probe> probes;
        double page_size = 0;  // view pixels; 0 for the scene's own
    } cases[] = {
        {"stretched", texture, 0, 0, 0,
         {{100, 100, red}, {700, 100, green}, {100, 500, blue}, {700, 500, yellow}}},
        {"tiled", texture, 1, 100, 80,
         {{25, 20, red}, {75, 20, green}, {25, 60, blue}, {125, 20, red}, {775, 545, yellow}}},
        {"texture 0", 0, 0, 0, 0, {{100, 100, white}, {700, 500, white}}},
        {"tile of 0", texture, 1, 0, 80, {{25, 20, white}, {75, 60, white}}},
        {"tile below a pixel", texture, 1, 100, 0.5, {{25, 20, white}}},
        // A page of a thousand kilometres: its billions of tiles are not drawn.
        {"tiles beyond count", texture, 1, 100, 80, {{25, 20, white}, {75, 60, white}}, 3.78e10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SceneRecord record = scene(1, 1, 1, 1);
        record.sheet_texture = c.texture;
        record.sheet_tiled = c.tiled;
        record.sheet_s_extent = 1;
        record.sheet_t_extent = 1;
        record.sheet_tile_width = c.tile_width;
        record.sheet_tile_height = c.tile_height;
        if (c.page_size > 0) record.page_width = record.page_height = c.page_size;
        QImage image = widget_->frame([&] {
            view();
            begin_gl_frame(&record);
        });
        if (std::string(c.name) == "tiled") snapshot(image, "tiled_sheet");
        for (const Probe &probe : c.probes) expect_color(image, pixel(probe.x, probe.y), probe.color);
    }
}

// Seen at 45 degrees, the page's far (top) edge is narrower than its near edge.
TEST_F(GlFrameGl, TiltedSheetNarrowsTowardsItsFarEdge) {
    SceneRecord record = scene(0, 0, 0, 1);
    QImage image = widget_->frame([&] {
        view(1, 45, 1);
        begin_gl_frame(&record);
    });
    snapshot(image, "tilted_sheet");
    auto is_sheet = [&](int x, int y) { return image.pixelColor(x, y).red() < 5 && image.pixelColor(x, y).blue() < 5; };
    int top = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
        if (is_sheet(kWidth / 2, y)) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GE(top, 0);
    ASSERT_GT(bottom, top + 10);
    auto width_at = [&](int y) {
        int count = 0;
        for (int x = 0; x < kWidth; ++x) count += is_sheet(x, y);
        return count;
    };
    EXPECT_LT(width_at(top + 2) + 20, width_at(bottom - 2));
    EXPECT_LT(bottom - top, kPageHeight);  // foreshortened
}

// The GL state each pass sets, read back from GL.
TEST_F(GlFrameGl, EachPassSetsItsGlState) {
    struct Row {
        int pass;
        bool depth_test, depth_writes, lighting, culling, blending, stencil;
    } rows[] = {
        {0, false, false, false, false, true, false}, {1, true, true, true, true, false, false},
        {2, true, true, true, true, false, false},     {3, true, true, true, true, false, false},
        {4, false, false, false, false, true, false},
    };
    SceneRecord record = scene(1, 1, 1, 1);
    widget_->frame([&] {
        view(1, 60, 1);
        begin_gl_frame(&record);
        for (const Row &row : rows) {
            SCOPED_TRACE(row.pass);
            set_gl_pass_state(row.pass);
            EXPECT_EQ(row.pass, get_gl_pass());
            GLboolean depth_mask = GL_FALSE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
            EXPECT_EQ(row.depth_test, (bool)glIsEnabled(GL_DEPTH_TEST));
            EXPECT_EQ(row.depth_writes, (bool)depth_mask);
            EXPECT_EQ(row.lighting, (bool)glIsEnabled(GL_LIGHTING));
            EXPECT_EQ(row.culling, (bool)glIsEnabled(GL_CULL_FACE));
            EXPECT_EQ(row.blending, (bool)glIsEnabled(GL_BLEND));
            EXPECT_EQ(row.stencil, (bool)glIsEnabled(GL_STENCIL_TEST));
            GLint value = 0;
            if (row.depth_test) {
                glGetIntegerv(GL_DEPTH_FUNC, &value);
                EXPECT_EQ(GL_LEQUAL, value);
                glGetIntegerv(GL_CULL_FACE_MODE, &value);
                EXPECT_EQ(GL_BACK, value);
            }
            if (row.blending) {
                glGetIntegerv(GL_BLEND_SRC, &value);
                EXPECT_EQ(GL_SRC_ALPHA, value);
                glGetIntegerv(GL_BLEND_DST, &value);
                EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, value);
            }
            EXPECT_EQ(GL_NO_ERROR, (int)glGetError());
        }
    });
}

// Translucent faces drawn in pass 4 after being queued in pass 1. With no
// light on and a white ambient light model, a face shows its own colour, so
// the blend order shows in the pixels.
TEST_F(GlFrameGl, TranslucentFacesAreBlendedFarToNear) {
    const double red[4] = {1, 0, 0, 0.5}, blue[4] = {0, 0, 1, 0.5};
    auto style_of = [](const double *color) {
        DrawStyle style = {};
        for (int i = 0; i < 4; ++i) style.fill_color[i] = color[i];
        return style;
    };
    // A quad over x 300..500, y 200..400 whose height runs from z0 at x = 300
    // to z1 at x = 500.
    auto quad = [](double z0, double z1, const DrawStyle &style) {
        const double a[3] = {300, 200, z0}, b[3] = {500, 200, z1}, c[3] = {500, 400, z1}, d[3] = {300, 400, z0};
        queue_transparent_triangle(nullptr, a, b, c, nullptr, nullptr, &style, 3);
        queue_transparent_triangle(nullptr, a, c, d, nullptr, nullptr, &style, 3);
    };
    struct Case {
        const char *name;
        std::function<void()> queue;
        QPoint left_probe, right_probe;
        QColor left, right;
    } cases[] = {
        // Red rises from 50 to 150 above the page, blue falls: blue is nearer
        // on the left, red on the right.
        {"crossing",
         [&] {
             quad(50, 150, style_of(red));
             quad(150, 50, style_of(blue));
         },
         pixel(330, 300), pixel(470, 300), rgb(0.5, 0.25, 0.75), rgb(0.75, 0.25, 0.5)},
        // The same plane: queue order, whatever the depth.
        {"coplanar",
         [&] {
             quad(80, 80, style_of(blue));
             quad(80, 80, style_of(red));
         },
         pixel(330, 300), pixel(470, 300), rgb(0.75, 0.25, 0.5), rgb(0.75, 0.25, 0.5)},
        // Beyond 8,192 queued triangles nothing more is drawn.
        {"full queue",
         [&] {
             DrawStyle faint = style_of(red);
             faint.fill_color[3] = 0.001;
             for (int i = 0; i < TRANSPARENT_QUEUE_SIZE; ++i) {
                 const double a[3] = {10, 10, 5}, b[3] = {12, 10, 5}, c[3] = {10, 12, 5};
                 queue_transparent_triangle(nullptr, a, b, c, nullptr, nullptr, &faint, 3);
             }
             quad(80, 80, style_of(blue));
         },
         pixel(330, 300), pixel(470, 300), QColor(255, 255, 255), QColor(255, 255, 255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SceneRecord record = scene(1, 1, 1, 1);
        QImage image = widget_->frame([&] {
            view(1, 90, 1);
            begin_gl_frame(&record);
            const float white[4] = {1, 1, 1, 1};
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
            set_gl_pass_state(0);
            set_gl_pass_state(1);
            c.queue();
            set_gl_pass_state(2);
            set_gl_pass_state(3);
            set_gl_pass_state(4);
        });
        if (std::string(c.name) == "crossing") snapshot(image, "translucent");
        expect_color(image, c.left_probe, c.left, 3);
        expect_color(image, c.right_probe, c.right, 3);
    }
}

// The model-not-found placeholder placed over a page quadrilateral, seen from
// above with the shipped lights: the cross on its top shows its material lit
// by the viewer's light and the light from above; the box's top shows around
// it. Corners given clockwise give the same picture.
TEST_F(GlFrameGl, PlacedModelShowsItsLitColours) {
    const std::string lights = read_source_file("resources/opengl/lights.xml");
    const std::string placeholder = read_source_file("resources/opengl/model-not-found.xml");
    GlResourceTexts texts = {};
    texts.not_found = placeholder.data();
    texts.not_found_length = (int)placeholder.size();
    texts.lights = lights.data();
    texts.lights_length = (int)lights.size();
    free_gl_resource_models();
    ASSERT_EQ(1, load_gl_resource_models(&texts));
    const Model3D *model = get_gl_resource_model(GL_MODEL_NOT_FOUND);
    ASSERT_NE(nullptr, model);
    const double centre_x = kPageWidth / 2, centre_y = kPageHeight / 2, half = 100;
    const Point2D counter_clockwise[4] = {{centre_x - half, centre_y - half}, {centre_x + half, centre_y - half},
                                          {centre_x + half, centre_y + half}, {centre_x - half, centre_y + half}};
    const Point2D clockwise[4] = {counter_clockwise[3], counter_clockwise[2], counter_clockwise[1],
                                  counter_clockwise[0]};
    auto draw = [&](const Point2D *corners) {
        SceneRecord record = scene(1, 1, 1, 1);
        return widget_->frame([&] {
            view(1, 90, 1);
            begin_gl_frame(&record);
            set_gl_pass_state(0);
            set_gl_pass_state(1);
            // Culling stays on as the pass set it: the placement takes the
            // front face from the matrices, whose y runs down the page.
            ASSERT_TRUE(glIsEnabled(GL_CULL_FACE));
            const double flat[8] = {corners[0].x, corners[0].y, corners[1].x, corners[1].y,
                                    corners[2].x, corners[2].y, corners[3].x, corners[3].y};
            const double color[4] = {1, 1, 1, 1};
            ASSERT_EQ(1, draw_gl_placed_model(model, flat, color, 50, 0));
            GLint front_face = 0;
            glGetIntegerv(GL_FRONT_FACE, &front_face);
            EXPECT_EQ(GL_CCW, front_face);
            EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
            set_gl_pass_state(2);
            set_gl_pass_state(3);
            set_gl_pass_state(4);
        });
    };
    QImage ccw = draw(counter_clockwise), cw = draw(clockwise);
    snapshot(ccw, "model_not_found");
    // Lit from straight above by lights 0 and 1: each channel is the
    // material's colour times the sum of their ambient and diffuse parts.
    const double light = (37 + 176 + 147) / 255.0;
    auto lit = [&](double r, double g, double b) {
        return rgb(std::min(1.0, r * light), std::min(1.0, g * light), std::min(1.0, b * light));
    };
    const QPoint centre = pixel(centre_x, centre_y);
    expect_color(ccw, centre, lit(0.85, 0.1, 0.1), 6);
    expect_color(ccw, pixel(centre_x - 0.8 * half, centre_y), lit(0.6, 0.6, 0.62), 6);
    expect_color(ccw, pixel(centre_x + 1.5 * half, centre_y), QColor(255, 255, 255), 0);
    EXPECT_TRUE(ccw == cw);
    free_gl_resource_models();
}

// A textured quad shows its 2 x 2 texture; a mesh with fewer normals than
// vertices is drawn unlit, in its material's colour, with lighting on; a
// triangle with an index outside the vertices is dropped whole, in place and
// pushed out, and the triangles after it keep their corners.
TEST_F(GlFrameGl, MeshesShowTheirTextureAndDrawUnlitWithoutNormals) {
    widget_->makeCurrent();
    const GLuint texture = checker();
    const double corners[12] = {300, 200, 0, 500, 200, 0, 500, 400, 0, 300, 400, 0};
    const double uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const double up[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const int triangles[6] = {0, 1, 2, 0, 2, 3};
    // The same two with a bad one between them.
    const int with_bad[9] = {0, 1, 2, 0, 9, 1, 0, 2, 3};
    ModelTexture image = {};
    image.gl_name = texture;
    ModelMaterial material = {};
    material.texture = &image;
    material.ambiant[0] = material.ambiant[1] = material.ambiant[2] = 1;
    ModelMesh mesh = {};
    mesh.vertex_count = 4;
    mesh.uv_count = 4;
    mesh.vertices = const_cast<double *>(corners);
    mesh.uvs = const_cast<double *>(uvs);
    mesh.material = &material;
    const double white[4] = {1, 1, 1, 1};
    struct Case {
        const char *name;
        bool lit;
        unsigned normal_count;
        bool bad_index;
        double offset;
    } cases[] = {
        {"unlit, textured", false, 4, false, 0},
        {"lit, no normals", true, 0, false, 0},
        {"lit, too few normals", true, 3, false, 0},
        {"a bad index, in place", false, 4, true, 0},
        {"a bad index, pushed out", false, 4, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mesh.normal_count = c.normal_count;
        mesh.normals = c.normal_count ? const_cast<double *>(up) : nullptr;
        mesh.triangles = const_cast<int *>(c.bad_index ? with_bad : triangles);
        mesh.triangle_count = c.bad_index ? 3 : 2;
        SceneRecord record = scene(1, 1, 1, 1);
        QImage image_frame = widget_->frame([&] {
            view(1, 90, 1);
            begin_gl_frame(&record);
            set_gl_pass_state(c.lit ? 1 : 0);
            glDisable(GL_CULL_FACE);
            draw_model_mesh(&mesh, white, c.offset);
            EXPECT_EQ(c.lit, (bool)glIsEnabled(GL_LIGHTING));
            // Pushed out, the texture stays on as the material set it.
            EXPECT_EQ(c.offset != 0, (bool)glIsEnabled(GL_TEXTURE_2D));
            glDisable(GL_TEXTURE_2D);
        });
        // One probe in each texel, both triangles covered.
        expect_color(image_frame, pixel(350, 250), QColor(255, 0, 0));
        expect_color(image_frame, pixel(480, 220), QColor(0, 255, 0));
        expect_color(image_frame, pixel(320, 380), QColor(0, 0, 255));
        expect_color(image_frame, pixel(450, 350), QColor(255, 255, 0));
    }
}

// An imported 3D Studio model is drawn from outside with culling on: its
// faces wind counter-clockwise seen from outside in the file, as 3D Studio
// stores them, and the import turns its y round. Seen from above, a box with
// a red lid and a grey floor shows the lid lit, not the floor from inside;
// so does the model read back from the <scene> text a document keeps.
TEST_F(GlFrameGl, ImportedModelShowsItsOutsideFaces) {
    ASSERT_TRUE(loadLights());
    const std::string lid = f3ds::object(
        "lid", f3ds::trimesh(f3ds::vertices({-1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1}) +
                             f3ds::faces({0, 1, 2, 0, 2, 3}, f3ds::face_material("red", 2))));
    const std::string floor = f3ds::object(
        "floor", f3ds::trimesh(f3ds::vertices({-1, -1, -1, -1, 1, -1, 1, 1, -1, 1, -1, -1}) +
                               f3ds::faces({0, 1, 2, 0, 2, 3}, f3ds::face_material("grey", 2))));
    const std::string bytes = f3ds::file(f3ds::material("red", f3ds::colour(0xA020, 255, 0, 0)) +
                                         f3ds::material("grey", f3ds::colour(0xA020, 128, 128, 128)) + lid + floor);
    Model3D *imported = import_3ds_model(0, int(bytes.size()), bytes.data(), nullptr);
    ASSERT_NE(nullptr, imported);
    TextBuffer scene_text = {};
    ASSERT_EQ(1, write_scene_model(&scene_text, imported));
    Model3D *kept = read_scene_model(scene_text.data, scene_text.length);
    free_text_buffer(&scene_text);
    ASSERT_NE(nullptr, kept);
    for (Model3D *model : {imported, kept}) {
        SCOPED_TRACE(model == imported ? "imported" : "read back from its scene text");
        const QImage image = framePlacedModel(model, 50);
        snapshot(image, "imported_lidded_box");
        expect_red_centre(image, "the lid, lit");
    }
    free_model3d(kept);
    free_model3d(imported);
    free_gl_resource_models();
}

// A flat imported model (a single quad, no thickness) gets height 0 from the
// model tool: it still shows its lit face on the page, whatever its height.
TEST_F(GlFrameGl, FlatImportedModelShowsOnThePage) {
    ASSERT_TRUE(loadLights());
    const std::string lid = f3ds::object(
        "lid", f3ds::trimesh(f3ds::vertices({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}) +
                             f3ds::faces({0, 1, 2, 0, 2, 3}, f3ds::face_material("red", 2))));
    const std::string bytes = f3ds::file(f3ds::material("red", f3ds::colour(0xA020, 255, 0, 0)) + lid);
    Model3D *model = import_3ds_model(0, int(bytes.size()), bytes.data(), nullptr);
    ASSERT_NE(nullptr, model);
    for (double height : {50.0, 0.0}) {
        SCOPED_TRACE(height);
        expect_red_centre(framePlacedModel(model, height), "the quad, lit");
    }
    free_model3d(model);
    free_gl_resource_models();
}

}  // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
