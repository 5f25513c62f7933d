// An imported 3D Studio cube drawn with its texture: the import's uvs,
// normals and texture bytes reach the GL drawing of a mesh. The picture is
// kept as screenshots/imported_textured_cube.png beside the test program.
#include "tests/render_gl/gl_worker_harness.h"

#include <QBuffer>
#include <QDir>

#include "core/base/core_memory.h"
#include "core/document/model3d.h"
#include "core/document/model_import.h"
#include "core/document/model_placement.h"
#include "core/render/model_drawing.h"
#include "support/model_3ds_fixtures.h"

namespace {

// A wood-coloured checker of 8 x 8 squares, as the texture file beside the model.
QImage checker() {
    QImage image(64, 64, QImage::Format_RGB32);
    // Each 8-pixel square's colour comes from the parity of its column plus row index: pixel (9,
    // 0) gives 1 + 0, odd, the light wood colour, and pixel (9, 8) gives 2, the dark one.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) image.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(200, 140, 70) : qRgb(90, 50, 20));
    return image;
}

}  // namespace

// The host's file reader: the one texture file the cube names.
char *readResourceFile(const char *name, int *size) {
    // The size is zeroed first, so every path that returns null reports 0 bytes.
    if (size) *size = 0;
    if (!name || QByteArray(name) != "wood.png") return nullptr;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    checker().save(&buffer, "PNG");
    // The PNG bytes go into a block from allocate_copy, and the size is set only when that block
    // exists.
    char *block = static_cast<char *>(allocate_copy(png.constData(), size_t(png.size())));
    if (block && size) *size = png.size();
    return block;
}

using gl_workers::GlWidgetTest;

// This suite needs only the shared widget, not the texture table of GlWorkerTest.
class ImportedModelGl : public GlWidgetTest {};

TEST_F(ImportedModelGl, ATexturedCubeShowsItsTexture) {
    const std::string bytes = f3ds::textured_cube("C:\\MAPS\\wood.png");
    Model3D *model = import_3ds_model(0, int(bytes.size()), bytes.data(), nullptr);
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(1u, model->texture_count);
    // Decoding the model's texture bytes as PNG shows that the import carried the reader's bytes
    // through.
    const QImage texture = QImage::fromData(model->textures[0].data, model->textures[0].size, "PNG");
    ASSERT_FALSE(texture.isNull());

    const QImage frame = widget_->frame([&] {
        // convertToGLFormat reorders the pixels to RGBA bytes and flips the rows bottom-first, as
        // glTexImage2D expects.
        const QImage gl = QGLWidget::convertToGLFormat(texture);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, gl.width(), gl.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, gl.bits());
        // The GL name goes into the model's texture record for the mesh drawing and is set back to
        // 0 once the name is deleted.
        model->textures[0].gl_name = name;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A box 5 by 3.5 units wide has the widget's 1000 by 700 aspect, so the cube is not
        // stretched.
        glOrtho(-2.5, 2.5, -1.75, 1.75, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(25, 1, 0, 0);
        glRotated(-35, 0, 1, 0);
        glEnable(GL_DEPTH_TEST);
        // paintGL clears only colour, so the depth buffer is cleared here before the depth test is
        // used.
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // A w of 0 makes the light directional, and the 0.5 ambient keeps both checker colours
        // visible on the faces turned away from it.
        const GLfloat position[4] = {1, 2, 3, 0}, white[4] = {1, 1, 1, 1}, ambient[4] = {0.5f, 0.5f, 0.5f, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        const double colour[4] = {1, 1, 1, 1};
        for (unsigned i = 0; i < model->mesh_count; ++i) draw_model_mesh(&model->meshes[i], colour, 0);
        // The suite shares one widget, so lighting and depth testing are turned off again for
        // later frames.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDeleteTextures(1, &name);
        model->textures[0].gl_name = 0;
    });
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    frame.save(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/imported_textured_cube.png"));
    snapshot(frame, "imported_textured_cube");

    // Inside the cube's outline both squares of the checker show, lit.
    int light = 0, dark = 0, clear = 0;
    // Every third pixel of the central 200 by 200 box is sampled: 67 by 67, or 4489 samples.
    for (int y = 250; y < 450; y += 3)
        for (int x = 400; x < 600; x += 3) {
            const QColor c = frame.pixelColor(x, y);
            if (c == gl_workers::kClear) ++clear;
            else if (c.red() > c.blue() + 40 && c.lightness() >= 75) ++light;
            else if (c.red() > c.blue() && c.lightness() < 60) ++dark;
        }
    EXPECT_EQ(0, clear) << "the cube covers the centre";
    EXPECT_GT(light, 100);
    EXPECT_GT(dark, 100);
    free_model3d(model);
}
