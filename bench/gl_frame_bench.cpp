// Frames of the GL view in a 1000 x 700 GL widget (needs an X server): a bare
// clear-and-swap frame, and a whole five-pass frame of a 1,000-object figure
// through draw_core_view with a minimal GL host. Goal: the full frame within
// 33 ms and within 3x the bare frame of the same run. Also pass 4 alone with
// 1,000 and 8,192 queued translucent triangles (the splitting tree and its
// drawing), in ms.
#include <math.h>

#include "core/document/core_document.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/render/translucent_faces.h"
#include "gl_bench_widget.h"

namespace {

using namespace gl_bench;

BenchWidget *widget() {
    static BenchWidget *w = open_bench_widget();
    return w;
}

// The minimal GL host: flat points and polygon fills in pass 0.
int host_point(void *, double x, double y, const DrawStyle *style) {
    if (get_gl_pass() != 0) return 0;
    glColor4dv(style->pen_color);
    glBegin(GL_POINTS);
    glVertex2d(x, y);
    glEnd();
    return 1;
}

int host_polygon(void *, int, const double *, int triangle_count, const double *triangles, int, const int *,
                 const DrawStyle *style) {
    if (get_gl_pass() != 0) return 0;
    glColor4dv(style->fill_color);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < triangle_count; i += 2) glVertex2d(triangles[i], triangles[i + 1]);
    glEnd();
    return 1;
}

void BM_BareFrame(benchmark::State &state) { time_bare_frames(state, widget()); }
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);

void BM_FullFrame(benchmark::State &state) {
    BenchWidget *w = widget();
    w->makeCurrent();
    CoreDocument *document = create_document();
    CoreView *view = create_core_view();
    set_core_view_document(view, document);
    set_core_view_scale(view, 37.8, 37.8);
    set_core_view_size(view, (int)kPageWidth, (int)kPageHeight);
    register_core_view_callbacks(view, nullptr, nullptr, host_point, nullptr, nullptr, nullptr, host_polygon,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 1000; ++i)
        create_free_point(document->figure->objects, -10 + 0.02 * i, 7 * sin(0.1 * i));
    const PixelRect rect = {0, 0, (int)kPageHeight, (int)kPageWidth};
    const SceneRecord record = white_sheet();
    int host = 0;
    for (auto _ : state) {
        setup_gl_view(kWidth, kHeight, kPageWidth, kPageHeight, 18, 18, 8, 8, 60, 20, 1, 1);
        begin_gl_frame(&record);
        for (int pass = 0; pass < 5; ++pass) {
            set_gl_pass_state(pass);
            draw_core_view(view, &rect, &host, kPassFlags[pass]);
        }
        w->swapBuffers();
        glFinish();
    }
    free_core_view(view);
    free_document(document);
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

// Pass 4 alone: the queued triangles of a tessellated sphere seen from above,
// built into the tree and drawn.
void BM_TranslucentPass(benchmark::State &state) {
    BenchWidget *w = widget();
    w->makeCurrent();
    const int count = (int)state.range(0);
    const SceneRecord record = white_sheet();
    DrawStyle style = {};
    style.fill_color[0] = 0.3;
    style.fill_color[1] = 0.6;
    style.fill_color[3] = 0.5;
    setup_gl_view(kWidth, kHeight, kPageWidth, kPageHeight, 18, 18, 8, 8, 60, 20, 1, 1);
    auto queue_sphere = [&] {
        // Rings x sectors quads of two triangles each.
        int sectors = (int)state.range(1), rings = count / (2 * sectors);
        const double radius = 200, cx = kPageWidth / 2, cy = kPageHeight / 2;
        auto at = [&](int ring, int sector, double out[3]) {
            double theta = M_PI * ring / rings, phi = 2 * M_PI * sector / sectors;
            out[0] = cx + radius * sin(theta) * cos(phi);
            out[1] = cy + radius * sin(theta) * sin(phi);
            out[2] = radius + radius * cos(theta);
        };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < sectors; ++s) {
                double a[3], b[3], c[3], d[3];
                at(r, s, a);
                at(r + 1, s, b);
                at(r + 1, s + 1, c);
                at(r, s + 1, d);
                queue_transparent_triangle(nullptr, a, b, c, nullptr, nullptr, &style, 4);
                queue_transparent_triangle(nullptr, a, c, d, nullptr, nullptr, &style, 4);
            }
    };
    for (auto _ : state) {
        state.PauseTiming();
        begin_gl_frame(&record);
        set_gl_pass_state(0);
        set_gl_pass_state(1);
        queue_sphere();
        set_gl_pass_state(3);
        glFinish();
        state.ResumeTiming();
        set_gl_pass_state(4);
        glFinish();
    }
    state.counters["queued"] = get_transparent_queue_count();
}
// Triangles, sectors of the sphere.
BENCHMARK(BM_TranslucentPass)->Args({1000, 50})->Args({8192, 64})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete widget();
    return 0;
}
