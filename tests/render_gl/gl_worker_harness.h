// A GL widget for the pixel tests of the GL workers: a 1000 x 700 frame with
// the page view's texture table filled with small pictures made here (alpha
// discs for the point levels, opaque line profiles, a 2 x 2 checker for
// images, flat colours for the notebook chrome), so that each probe's
// expected colour is known. Frames are read back with grabFrameBuffer (top
// row first); set GL_TEST_SNAPSHOT_DIR to keep pictures of them.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QImage>
#include <QThread>

#include <functional>
#include <math.h>
#include <stdlib.h>
#include <vector>

#include "core/render/gl_frame.h"
#include "core/render/gl_primitives.h"

namespace gl_workers {

const int kWidth = 1000, kHeight = 700;
const double kPageWidth = 793, kPageHeight = 561;
const double kMargins[4] = {18, 18, 8, 8};  // left, top, right, bottom
const QColor kClear(10, 20, 30);
// Radii of the point levels' discs, in texels of 32 (the sprite's half-size
// is 16 texels): level 1 the mark, level 2 the underlay; level 3 is full.
const double kMarkTexels = 6, kUnderlayTexels = 12;
// The flat colours of the chrome pictures.
const QColor kSpiral(200, 0, 0), kShadow(0, 120, 0);

inline QApplication *gl_application() {
    static int argc = 1;
    static char name[] = "tests_render_gl";
    static char *argv[] = {name, nullptr};
    static QApplication *app =
        qApp ? static_cast<QApplication *>(QCoreApplication::instance()) : new QApplication(argc, argv);
    return app;
}

class WorkerWidget : public QGLWidget {
public:
    WorkerWidget()
        : QGLWidget(QGLFormat(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::StencilBuffer | QGL::AlphaChannel)) {
        setAutoBufferSwap(false);
        setFixedSize(kWidth, kHeight);
    }
    QSize surface_size() const { return surface_size_; }
    QImage frame(const std::function<void()> &draw) {
        draw_ = draw;
        updateGL();
        draw_ = nullptr;
        return grabFrameBuffer();
    }

protected:
    void resizeGL(int width, int height) override {
        surface_size_ = QSize(width, height);
        glViewport(0, 0, width, height);
    }
    void paintGL() override {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(kClear.redF(), kClear.greenF(), kClear.blueF(), 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (draw_) draw_();
    }

private:
    std::function<void()> draw_;
    QSize surface_size_;
};

// One widget for a whole suite: opened, mapped and sized before the first
// test, so that every frame of the suite is drawn at the same size.
class GlWidgetTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        gl_application();
        widget_ = new WorkerWidget();
        widget_->show();
        // The widget paints only once the window system has mapped it.
        for (int i = 0; i < 400 && !(widget_->testAttribute(Qt::WA_Mapped) &&
                                     widget_->surface_size() == QSize(kWidth, kHeight));
             ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        // The software rasteriser takes the window's new size at a buffer
        // swap; frames are read back without swapping.
        widget_->makeCurrent();
        widget_->swapBuffers();
    }
    static void TearDownTestSuite() {
        delete widget_;
        widget_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(widget_->isValid()) << "no GL context";
        ASSERT_TRUE(widget_->testAttribute(Qt::WA_Mapped)) << "the window was not mapped";
        ASSERT_EQ(QSize(kWidth, kHeight), widget_->surface_size());
    }

    static SceneRecord scene(double r = 1, double g = 1, double b = 1, double a = 1) {
        SceneRecord record = {};
        record.page_width = kPageWidth;
        record.page_height = kPageHeight;
        record.sheet_texture = -1;
        record.background_texture = -1;
        record.sheet_color[0] = r;
        record.sheet_color[1] = g;
        record.sheet_color[2] = b;
        record.sheet_color[3] = a;
        record.sheet_opacity = 1;
        return record;
    }
    static void view(double zoom = 1, double elevation = 90, int perspective = 0, double azimuth = 0) {
        setup_gl_view(kWidth, kHeight, kPageWidth, kPageHeight, kMargins[0], kMargins[1], kMargins[2], kMargins[3],
                      elevation, azimuth, zoom, perspective);
    }
    // The window pixel (top row first) of a page point in the flat view.
    static QPoint pixel(double x, double y, double zoom = 1) {
        return QPoint((int)floor(kWidth / 2.0 + zoom * (x - kPageWidth / 2) + (kMargins[0] - kMargins[2]) / 2),
                      (int)floor(kHeight / 2.0 + zoom * (y - kPageHeight / 2) + (kMargins[1] - kMargins[3]) / 2));
    }
    static void snapshot(const QImage &image, const char *name) {
        const char *dir = getenv("GL_TEST_SNAPSHOT_DIR");
        if (dir) image.save(QString(dir) + "/" + name + ".png");
    }

    static inline WorkerWidget *widget_ = nullptr;
};

// The widget with the page view's texture table filled (see the top).
class GlWorkerTest : public GlWidgetTest {
protected:
    static void SetUpTestSuite() {
        GlWidgetTest::SetUpTestSuite();
        make_textures();
    }
    static void TearDownTestSuite() {
        widget_->makeCurrent();
        glDeleteTextures(TEXTURE_SLOT_COUNT, textures_);
        GlWidgetTest::TearDownTestSuite();
    }

    static GLuint upload(int size, GLenum format, const std::vector<unsigned char> &texels, bool repeat) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, format, size, size, 0, format, GL_UNSIGNED_BYTE, texels.data());
        return name;
    }
    static GLuint alpha_disc(double radius_texels) {
        std::vector<unsigned char> texels(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                texels[y * 32 + x] = hypot(x + 0.5 - 16, y + 0.5 - 16) <= radius_texels ? 255 : 0;
        return upload(32, GL_ALPHA, texels, false);
    }
    static GLuint flat_rgba(QColor color, int size = 4) {
        std::vector<unsigned char> texels;
        for (int i = 0; i < size * size; ++i) {
            texels.push_back((unsigned char)color.red());
            texels.push_back((unsigned char)color.green());
            texels.push_back((unsigned char)color.blue());
            texels.push_back(255);
        }
        return upload(size, GL_RGBA, texels, true);
    }
    static void make_textures() {
        for (int shape = 0; shape <= 8; ++shape) {
            textures_[get_point_texture_slot(shape, 1)] = alpha_disc(kMarkTexels);
            textures_[get_point_texture_slot(shape, 2)] = alpha_disc(kUnderlayTexels);
            textures_[get_point_texture_slot(shape, 3)] = alpha_disc(100);
        }
        std::vector<unsigned char> full(16 * 16, 255);
        for (int slot : {TEXTURE_LINE_FULL, TEXTURE_LINE_CRAPO, TEXTURE_LINE_BACKGROUND_OUTLINE})
            textures_[slot] = upload(16, GL_ALPHA, full, true);
        std::vector<unsigned char> full32(32 * 32, 255);
        for (int slot : {TEXTURE_ARROW, TEXTURE_ARROW_BLURRED, TEXTURE_ARROW_CRAPO})
            textures_[slot] = upload(32, GL_ALPHA, full32, false);
        textures_[TEXTURE_HINT_ROTATION_AXIS] = checker();
        textures_[TEXTURE_NOTEBOOK_SPIRAL] = flat_rgba(kSpiral);
        for (int slot = TEXTURE_NOTEBOOK_SHADOW_N; slot <= TEXTURE_NOTEBOOK_SHADOW_SW; ++slot)
            textures_[slot] = flat_rgba(kShadow);
    }
    // Red, green on the first row, blue, yellow on the second.
    static GLuint checker() {
        const std::vector<unsigned char> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
        return upload(2, GL_RGBA, texels, false);
    }

    static inline unsigned int textures_[TEXTURE_SLOT_COUNT] = {};
};

inline bool near_color(QColor got, QColor expected, int tolerance) {
    return abs(got.red() - expected.red()) <= tolerance && abs(got.green() - expected.green()) <= tolerance &&
           abs(got.blue() - expected.blue()) <= tolerance;
}

inline void expect_pixel(const QImage &image, QPoint at, QColor expected, int tolerance = 3) {
    QColor got = image.pixelColor(at);
    EXPECT_TRUE(near_color(got, expected, tolerance))
        << "pixel " << at.x() << "," << at.y() << " got " << got.red() << " " << got.green() << " " << got.blue()
        << ", expected " << expected.red() << " " << expected.green() << " " << expected.blue();
}

inline QColor rgb(double r, double g, double b) { return QColor::fromRgbF(r, g, b); }
// Colour a over b with a's alpha.
inline QColor over(double r, double g, double b, double a, QColor under) {
    return QColor::fromRgbF(a * r + (1 - a) * under.redF(), a * g + (1 - a) * under.greenF(),
                            a * b + (1 - a) * under.blueF());
}

const QColor kWhite(255, 255, 255);
const double kBlue[3] = {81 / 255.0, 163 / 255.0, 230 / 255.0};

}  // namespace gl_workers
