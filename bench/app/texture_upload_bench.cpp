// Uploading a large picture placed on the page: a 4000 x 3000 image becomes
// a 4096 x 4096 texture with its 12 mipmap levels. The levels together hold
// a third of the first one's texels, so the whole upload should cost little
// more than preparing the first level (goal: within twice the time of the
// same upload without mipmaps). Needs a display with OpenGL (Xvfb and Mesa
// will do).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGLFormat>
#include <QImage>
#include <QThread>

#include <GL/gl.h>

#include <memory>

#include "app/document.h"
#include "view/graphic_view.h"

namespace {

struct View {
    std::unique_ptr<Document> document{new Document(0, nullptr)};
    std::unique_ptr<GraphicView> view;
    View() {
        QGLFormat format(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::StencilBuffer | QGL::AlphaChannel);
        view.reset(new GraphicView(document.get(), format, nullptr));
        view->resize(800, 600);
        view->show();
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }
    ~View() {
        view.reset();
        document.reset();
    }
};

View *page = nullptr;

QImage photo() {
    QImage image(4000, 3000, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = qRgba(x % 256, y % 256, (x ^ y) % 256, 255);
    }
    return image;
}

void upload(benchmark::State &state, bool mipmaps) {
    const QImage image = photo();
    page->view->makeCurrent();
    for (auto _ : state) {
        TextureCacheEntry entry;
        entry.kind = TEXTURE_MEDIA_IMAGE;
        if (!page->view->uploadTexture(image, entry, mipmaps, false)) {
            state.SkipWithError("the texture was not uploaded");
            break;
        }
        glFinish();
        GLuint name = entry.texture;
        glDeleteTextures(1, &name);
    }
    page->view->doneCurrent();
}
void BM_UploadLargeImage(benchmark::State &state) { upload(state, true); }
void BM_UploadLargeImageWithoutMipmaps(benchmark::State &state) { upload(state, false); }
BENCHMARK(BM_UploadLargeImage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UploadLargeImageWithoutMipmaps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    page = new View();
    benchmark::RunSpecifiedBenchmarks();
    delete page;
    return 0;
}
