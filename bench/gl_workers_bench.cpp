// The GL workers in a 1000 x 700 GL widget (needs an X server): the ribbon's
// geometry and drawing per segment, an opaque sphere, and the whole
// five-pass frame of a 1,000-object figure through the page view's table of
// real workers beside a bare clear-and-swap frame of the same run. Goal: the
// full frame within 33 ms and within 3x the bare frame.
#include <math.h>

#include <vector>

#include "core/document/core_document.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/render/gl_primitives.h"
#include "core/render/gl_solids.h"
#include "core/render/gl_view_entries.h"
#include "core/render/page_chrome.h"
#include "gl_bench_widget.h"

namespace {

using namespace gl_bench;

QApplication *application() {
    static int argc = 1;
    static char name[] = "bench_gl_workers";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return app;
}

unsigned int g_textures[TEXTURE_SLOT_COUNT];

BenchWidget *widget() {
    static BenchWidget *w = [] {
        application();
        BenchWidget *made = open_bench_widget();
        // Every slot a small soft profile, as the real pictures are.
        std::vector<unsigned char> texels(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) texels[y * 32 + x] = (unsigned char)(255 * fabs(sin(M_PI * (y + 0.5) / 32)));
        glGenTextures(TEXTURE_SLOT_COUNT, g_textures);
        for (unsigned int name : g_textures) {
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 32, 32, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
        }
        return made;
    }();
    return w;
}

// The white sheet on a light grey page background.
SceneRecord page_scene() {
    SceneRecord record = white_sheet();
    record.background_color[0] = record.background_color[1] = record.background_color[2] = 0.9;
    record.background_color[3] = 1;
    return record;
}

std::vector<double> zigzag(int segments) {
    std::vector<double> points;
    for (int i = 0; i <= segments; ++i) {
        points.push_back(50 + 700.0 * i / segments);
        points.push_back(100 + (i % 2) * 30 + 200 * sin(0.01 * i));
    }
    return points;
}

// Without GL: the vertex table of a 1,000-segment polyline with its joins.
void BM_RibbonGeometry(benchmark::State &state) {
    const std::vector<double> points = zigzag(1000);
    RibbonGeometry geometry = {};
    for (auto _ : state) {
        compute_ribbon_geometry(&geometry, (int)points.size(), points.data(), 2, 0);
        benchmark::DoNotOptimize(geometry.count);
    }
    free_ribbon_geometry(&geometry);
    state.counters["us_per_segment"] = benchmark::Counter(
        (double)state.iterations() * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RibbonGeometry)->Unit(benchmark::kMicrosecond);

// The styled polyline drawn in pass 0 (line and halo), finished by GL.
void BM_RibbonDraw(benchmark::State &state) {
    BenchWidget *w = widget();
    w->makeCurrent();
    const std::vector<double> points = zigzag(1000);
    DrawStyle style = {};
    style.pen_color[3] = 1;
    style.pen_size = 2;
    style.flags = 0x8;
    const SceneRecord record = page_scene();
    setup_gl_view(kWidth, kHeight, kPageWidth, kPageHeight, 18, 18, 8, 8, 90, 0, 1, 1);
    begin_gl_frame(&record);
    set_gl_pass_state(0);
    for (auto _ : state) {
        gl_draw_polyline((int)points.size(), points.data(), &style, g_textures);
        glFinish();
    }
    state.counters["us_per_segment"] = benchmark::Counter(
        (double)state.iterations() * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RibbonDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Opaque spheres (5,120 triangles each) in pass 1, finished by GL.
void BM_OpaqueSphere(benchmark::State &state) {
    BenchWidget *w = widget();
    w->makeCurrent();
    DrawStyle style = {};
    style.fill_color[0] = 0.3;
    style.fill_color[2] = 0.8;
    style.fill_color[3] = 1;
    const SceneRecord record = page_scene();
    setup_gl_view(kWidth, kHeight, kPageWidth, kPageHeight, 18, 18, 8, 8, 60, 20, 1, 1);
    begin_gl_frame(&record);
    set_gl_pass_state(0);
    set_gl_pass_state(1);
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) gl_draw_sphere(100 + 60 * i, 280, 40, &style);
        glFinish();
    }
    state.counters["us_per_sphere"] = benchmark::Counter(
        (double)state.iterations() * 10, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpaqueSphere)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareFrame(benchmark::State &state) { time_bare_frames(state, widget()); }
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 objects (argument 3): 600 points, 300 segments between them and 100
// circles, drawn through the table the page view registers, with the page
// background and border as the page view draws them; argument 0 draws the
// frame and its chrome without objects.
void BM_FullFrame(benchmark::State &state) {
    BenchWidget *w = widget();
    w->makeCurrent();
    CoreDocument *document = create_document();
    CoreView *view = create_core_view();
    set_core_view_document(view, document);
    set_core_view_scale(view, 37.8, 37.8);
    set_core_view_y_flip(view, 1);
    set_core_view_size(view, (int)kPageWidth, (int)kPageHeight);
    ViewCallbacks entries = {};
    fill_gl_view_entries(&entries);
    register_view_entries(view, &entries);
    ObjectList *list = document->figure->objects;
    std::vector<FigureObject *> points;
    const int kinds = (int)state.range(0);
    for (int i = 0; i < 600 && kinds; ++i) points.push_back(create_free_point(list, -9 + 0.03 * i, 6 * sin(0.1 * i)));
    for (int i = 0; i < 300 && kinds > 1; ++i) evaluate_object(create_segment(list, points[2 * i], points[2 * i + 1]));
    for (int i = 0; i < 100 && kinds > 2; ++i)
        evaluate_object(create_circle_by_center_and_point(list, points[6 * i], points[6 * i + 3]));
    const PixelRect rect = {0, 0, (int)kPageHeight, (int)kPageWidth};
    SceneRecord record = page_scene();
    ViewHost host = {g_textures, nullptr};
    for (auto _ : state) {
        setup_gl_view(kWidth, kHeight, kPageWidth, kPageHeight, 18, 18, 8, 8, 60, 20, 1, 1);
        begin_gl_frame(&record);
        for (int pass = 0; pass < 5; ++pass) {
            set_gl_pass_state(pass);
            draw_core_view(view, &rect, &host, kPassFlags[pass]);
            if (pass == 0) draw_gl_page_background(&record, g_textures);
        }
        draw_gl_page_border(g_textures);
        w->swapBuffers();
        glFinish();
    }
    free_core_view(view);
    free_document(document);
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(0)->Arg(3);

}  // namespace

BENCHMARK_MAIN();
