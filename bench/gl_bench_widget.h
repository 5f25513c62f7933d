// What the GL benchmarks share: a 1000 x 700 GL widget (needs an X server)
// that they draw into with the widget's context current, the page it shows
// and the draw flags of the five passes.
#pragma once

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGLWidget>
#include <QThread>

#include "core/render/gl_frame.h"

namespace gl_bench {

const int kWidth = 1000, kHeight = 700;
const double kPageWidth = 793, kPageHeight = 561;
// The draw flags of the five passes.
const int kPassFlags[5] = {0x1240, 0x3C0, 0x3C0, 0x3C0, 0x203F};

class BenchWidget : public QGLWidget {
public:
    BenchWidget()
        : QGLWidget(QGLFormat(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::StencilBuffer | QGL::AlphaChannel)) {
        setAutoBufferSwap(false);
        setFixedSize(kWidth, kHeight);
    }
};

// The page: a white sheet, no images.
inline SceneRecord white_sheet() {
    SceneRecord record = {};
    record.page_width = kPageWidth;
    record.page_height = kPageHeight;
    record.sheet_texture = -1;
    record.background_texture = -1;
    record.sheet_color[0] = record.sheet_color[1] = record.sheet_color[2] = record.sheet_color[3] = 1;
    return record;
}

// A shown widget with its context current; needs the QApplication.
inline BenchWidget *open_bench_widget() {
    BenchWidget *made = new BenchWidget();
    made->show();
    for (int i = 0; i < 400 && !made->testAttribute(Qt::WA_Mapped); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    made->makeCurrent();
    made->swapBuffers();  // the rasteriser takes the window's size at a swap
    return made;
}

// The frame with nothing in it, the measure the full frames are held to.
inline void time_bare_frames(benchmark::State &state, BenchWidget *widget) {
    widget->makeCurrent();
    for (auto _ : state) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        widget->swapBuffers();
        glFinish();
    }
}

}  // namespace gl_bench
