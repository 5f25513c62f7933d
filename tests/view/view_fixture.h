// A page view on a fresh Document, shown, sized and made the active window
// (an inactive window ignores input).
#pragma once

#include <QApplication>
#include <QGLFormat>
#include <QTest>

#include <memory>

#include "app/document.h"
#include "view/graphic_view.h"

inline QGLFormat viewFormat() {
    QGLFormat format(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::StencilBuffer | QGL::AlphaChannel);
    return format;
}

// The view with the buffer swap reachable, so that a frame can be read back.
class ProbeView : public GraphicView {
public:
    using GraphicView::GraphicView;
    using QGLWidget::setAutoBufferSwap;
    using GraphicView::resizeGL;
    // A scaled screen without one: device pixels per widget pixel (0: the screen's).
    double deviceScale = 0;
    double devicePixelScale() const override {
        return deviceScale > 0 ? deviceScale : GraphicView::devicePixelScale();
    }
    // The frame as drawn, before any swap.
    QImage frame() {
        setAutoBufferSwap(false);
        updateGL();
        QImage image = grabFrameBuffer();
        setAutoBufferSwap(true);
        return image;
    }
};

struct ViewFixture {
    explicit ViewFixture(int windowFlags = 0, int width = 1000, int height = 700)
        : document(new Document(windowFlags, nullptr)),
          view(new ProbeView(document.get(), viewFormat(), nullptr)) {
        view->resize(width, height);
        view->show();
        exposed = QTest::qWaitForWindowExposed(view.get());
        // No window manager under Xvfb: activation is given, not asked for.
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        active = QTest::qWaitForWindowActive(view.get());
        document->setActive(true);
        view->updateGL();
    }
    ~ViewFixture() {
        view.reset();
        document.reset();
    }
    bool exposed = false, active = false;
    std::unique_ptr<Document> document;
    std::unique_ptr<ProbeView> view;
};
