// Widgets and instruments in a 1000 x 700 GL widget (needs an X server): a
// five-pass frame with 100 widgets (four-response questions, sliders and
// calculators) and the four instrument previews (ghost compass, ruler,
// protractor with its sector, set square), beside the same page without
// them; and the pure parts: a compass pose, a ruler's ticks in view and a
// slider asking for two thousand million ticks. Goal: the frame within
// 33 ms.
#include <math.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/render/gl_primitives.h"
#include "core/render/instrument_drawing.h"
#include "core/render/widget_drawing.h"
#include "gl_bench_widget.h"

namespace {

using namespace gl_bench;

// Creates the QApplication once, on first call, with a one-name argv; argc and argv are static
// because Qt requires them to stay valid for the application's whole life, and the application is
// never deleted.
QApplication *application() {
    static int argc = 1;
    static char name[] = "bench_gl_widgets";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return app;
}

// Reads the whole file from the source tree's resources/opengl folder into a string, in binary
// mode so no bytes are translated.
std::string read_model(const char *name) {
    std::ifstream file(std::string(SOURCE_DIR) + "/resources/opengl/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One GL texture name per slot, created when the widget is first made and handed to every drawing
// call that takes textures.
unsigned int g_textures[TEXTURE_SLOT_COUNT];

// Built once: the QApplication must exist before any widget, and the texture and model uploads
// below need the widget's context, which open_bench_widget leaves current.
BenchWidget *widget() {
    static BenchWidget *w = [] {
        application();
        BenchWidget *made = open_bench_widget();
        // Every slot gets the same 32 x 32 RGBA image with every byte 200: a uniform grey whose
        // alpha is about 0.78.
        std::vector<unsigned char> texels(32 * 32 * 4, 200);
        glGenTextures(TEXTURE_SLOT_COUNT, g_textures);
        for (unsigned int name : g_textures) {
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        }
        // Static so the buffers whose pointers go into texts stay alive after this lambda returns,
        // for as long as the loaded models might use them.
        static const std::string lights = read_model("lights.xml"), compass = read_model("compasses.xml"),
                                 ruler = read_model("ruler.xml"), draft = read_model("draft.xml"),
                                 protractor = read_model("protractor.xml");
        // Zero-initialised, so any field not set below stays null or zero.
        GlResourceTexts texts = {};
        texts.lights = lights.data(), texts.lights_length = (int)lights.size();
        texts.compass = compass.data(), texts.compass_length = (int)compass.size();
        texts.ruler = ruler.data(), texts.ruler_length = (int)ruler.size();
        // The set square's model comes from draft.xml.
        texts.set_square = draft.data(), texts.set_square_length = (int)draft.size();
        texts.protractor = protractor.data(), texts.protractor_length = (int)protractor.size();
        load_gl_resource_models(&texts);
        return made;
    }();
    return w;
}

// Writes a rectangle's four corners as eight doubles in the order (x0,y0), (x0,y1), (x1,y1),
// (x1,y0); corners(out, 10, 10, 80, 60) gives 10,10, 10,60, 80,60, 80,10. out needs room for
// eight.
void corners(double *out, double x0, double y0, double x1, double y1) {
    const double c[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
    memcpy(out, c, sizeof c);
}

// 100 widgets over the page: 34 questions of four responses, 33 sliders
// with ten ticks, 33 calculators of 24 keys.
struct Widgets {
    // Each widget points into these vectors (nine areas per question, two parts per slider, 24
    // keys per calculator), so they are sized once in the constructor and never grown afterwards.
    std::vector<McqAreaDrawing> areas;
    std::vector<McqDrawing> mcqs;
    std::vector<SliderPartDrawing> slider_parts;
    std::vector<SliderDrawing> sliders;
    std::vector<CalculatorKeyDrawing> keys;
    std::vector<CalculatorDrawing> calculators;
    Widgets() {
        static const char *names[] = {"7", "8", "9", "/", "4", "5", "6", "*", "1", "2", "3", "-",
                                      "0", ".", "=", "+", "CLEAR", "DELETE", "CLOSE", "EXPRESSION_DISPLAY_MODE",
                                      "RESULT", "EXPRESSION", "TITLE", "RESULT_SYMBOL"};
        // Sizes are set before any pointer is taken, so the pointers stored in mcqs, sliders and
        // calculators remain valid.
        areas.resize(34 * 9);
        mcqs.resize(34);
        slider_parts.resize(33 * 2);
        sliders.resize(33);
        keys.resize(33 * 24);
        calculators.resize(33);
        for (int i = 0; i < 100; ++i) {
            // A grid of 10 columns by 10 rows, 77 apart across and 54 down: i = 23 sits at x = 10
            // + 3 * 77 = 241, y = 10 + 2 * 54 = 118.
            double x = 10 + (i % 10) * 77, y = 10 + (i / 10) * 54;
            // i % 3 picks the kind and i / 3 indexes that kind's vector: i = 0, 3, ..., 99 gives
            // 34 questions (0 to 33), i = 1, ..., 97 gives 33 sliders and i = 2, ..., 98 gives 33
            // calculators.
            if (i % 3 == 0 && i / 3 < 34) {
                McqDrawing &m = mcqs[i / 3];
                corners(m.frame, x, y, x + 70, y + 50);
                // Area 0 is the question; response r uses area 1 + 2r and its checkbox 2 + 2r.
                // Only the checkboxes get corners, eight units square and 10 apart; radio
                // alternates and only response 1 is pressed.
                McqAreaDrawing *a = &areas[9 * (i / 3)];
                a[0].name = "QUESTION_AREA";
                for (int r = 0; r < 4; ++r) {
                    a[1 + 2 * r].name = "RESPONSE_AREA";
                    a[2 + 2 * r].name = "RESPONSE_CHECKBOX";
                    a[2 + 2 * r].radio = r % 2;
                    a[2 + 2 * r].pressed = r == 1;
                    corners(a[2 + 2 * r].corners, x + 2, y + 10 + 10 * r, x + 10, y + 18 + 10 * r);
                }
                m.areas = a;
                m.area_count = 9;
            } else if (i % 3 == 1) {
                SliderDrawing &s = sliders[i / 3];
                // The bar spans the frame's width, and the thumb is a narrow rectangle over its
                // middle, taller than the bar.
                SliderPartDrawing *p = &slider_parts[2 * (i / 3)];
                corners(s.frame, x, y, x + 70, y + 30);
                p[0].name = "BAR";
                corners(p[0].corners, x + 5, y + 8, x + 65, y + 14);
                p[1].name = "THUMB";
                corners(p[1].corners, x + 30, y + 4, x + 36, y + 18);
                s.orientation = 1;
                s.tick_count = 10;
                s.parts = p;
                s.part_count = 2;
            } else {
                CalculatorDrawing &c = calculators[i / 3];
                CalculatorKeyDrawing *k = &keys[24 * (i / 3)];
                corners(c.frame, x, y, x + 70, y + 50);
                // Keys in six columns at an 11-unit pitch and four rows at 12, each 10 x 10; key
                // 5, named "5", is drawn pressed.
                for (int j = 0; j < 24; ++j) {
                    k[j].name = names[j];
                    k[j].pressed = j == 5;
                    corners(k[j].corners, x + 2 + (j % 6) * 11, y + 2 + (j / 6) * 12, x + 12 + (j % 6) * 11,
                            y + 12 + (j / 6) * 12);
                }
                c.keys = k;
                c.key_count = 24;
            }
        }
    }
};

// Pen black and opaque (its colour left at zero), fill opaque light grey.
DrawStyle plain_style() {
    DrawStyle style = {};
    style.pen_color[3] = 1;
    style.fill_color[0] = style.fill_color[1] = style.fill_color[2] = 0.8;
    style.fill_color[3] = 1;
    return style;
}

// Pass 0 queues the ruler, protractor and set square models and draws their graduations and the
// protractor's fan at once; pass 1 draws the compass hints; every other pass draws nothing here.
void instrument_previews(int pass) {
    DrawStyle face;
    get_instrument_face_style(&face);
    DrawStyle pen = {};
    // Graduations are black with INSTRUMENT_GRADUATION_ALPHA as their alpha; pen_size is reset per
    // tick.
    pen.pen_color[3] = INSTRUMENT_GRADUATION_ALPHA;
    if (pass == 0) {
        RulerFrame ruler;
        const double a[2] = {100, 450}, b[2] = {478, 450};
        compute_ruler_frame(a, b, &ruler);
        queue_model_transparent(get_gl_resource_model(GL_MODEL_RULER), ruler.model_origin, ruler.model_x,
                                ruler.model_y, ruler.model_z, &face);
        double first, last;
        const double clip[4] = {0, 0, kPageWidth, kPageHeight};
        // Only the ticks whose indices fall between first and last, inclusive, are drawn; a zero
        // return means none are in the clip and the loop is skipped.
        if (get_ruler_tick_range(&ruler, clip, &first, &last))
            for (double i = first; i <= last; ++i) {
                InstrumentTick tick;
                get_ruler_tick(&ruler, i, &tick);
                pen.pen_size = tick.pen_size;
                gl_draw_segment_mode(tick.start[0], tick.start[1], tick.end[0], tick.end[1], &pen, g_textures, 1);
            }
        const double points[6] = {550, 400, 650, 400, 600, 330};
        ProtractorFrame pf;
        compute_protractor_frame(6, points, &pf);
        // Room for 200 points; the capacity is passed in and n is how many were written.
        double fan[2 * 200];
        int n = get_protractor_fan(&pf, fan, 200);
        glColor4d(0.5, 0.5, 1, 0.15);
        glBegin(GL_TRIANGLE_FAN);
        for (int i = 0; i < n; ++i) glVertex2d(fan[2 * i], fan[2 * i + 1]);
        glEnd();
        queue_model_transparent(get_gl_resource_model(GL_MODEL_PROTRACTOR), pf.model_origin, pf.model_x,
                                pf.model_y, pf.model_z, &face);
        // One tick per degree, 0 to 180 inclusive: 181 ticks.
        for (int x = 0; x <= 180; ++x) {
            InstrumentTick tick;
            get_protractor_tick(&pf, x, &tick);
            pen.pen_size = tick.pen_size;
            gl_draw_segment_mode(tick.start[0], tick.start[1], tick.end[0], tick.end[1], &pen, g_textures, 1);
        }
        const double square[4] = {200, 300, 215, 300};
        double origin[3], x[3], y[3], z[3];
        compute_set_square_frame(4, square, origin, x, y, z);
        queue_model_transparent(get_gl_resource_model(GL_MODEL_SET_SQUARE), origin, x, y, z, &face);
    } else if (pass == 1) {
        DrawStyle style = plain_style();
        const double points[4] = {400, 300, 650, 300};
        gl_draw_compass_hints("virtual_compass_pick_circle", 4, points, &style);
    }
}

// Without widgets only the pass states are set over the sheet, the baseline frame; with them the
// instrument previews run in every pass and the widgets are drawn in pass 4 only.
void frame(bool with_widgets, const Widgets &widgets) {
    SceneRecord record = white_sheet();
    setup_gl_view(kWidth, kHeight, kPageWidth, kPageHeight, 18, 18, 8, 8, 90, 0, 1, 0);
    begin_gl_frame(&record);
    DrawStyle style = plain_style();
    for (int pass = 0; pass <= 4; ++pass) {
        set_gl_pass_state(pass);
        if (!with_widgets) continue;
        instrument_previews(pass);
        if (pass != 4) continue;
        for (const McqDrawing &m : widgets.mcqs) gl_draw_mcq_frame(&m, &style, g_textures);
        for (const SliderDrawing &s : widgets.sliders) gl_draw_slider(&s, &style, g_textures);
        for (const CalculatorDrawing &c : widgets.calculators) gl_draw_calculator(&c, &style, g_textures);
    }
}

void BM_PageFrame(benchmark::State &state) {
    BenchWidget *w = widget();
    w->makeCurrent();
    // Built once, outside the timed loop, and shared by both arguments.
    static const Widgets widgets;
    const bool with_widgets = state.range(0) != 0;
    for (auto _ : state) {
        frame(with_widgets, widgets);
        w->swapBuffers();
        glFinish();
    }
    state.SetLabel(with_widgets ? "100 widgets and 4 instruments" : "page alone");
}
// Argument 0 times the page alone, 1 adds the widgets and instruments; wall time is reported
// because glFinish waits on the GPU.
BENCHMARK(BM_PageFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(0)->Arg(1);

// The pencil moves along x in steps of 0.37 and returns to 0 after passing 500, so the
// needle-to-pencil distance includes zero at the start of each cycle.
void BM_CompassPose(benchmark::State &state) {
    const double needle[2] = {0, 0};
    double r = 0;
    for (auto _ : state) {
        const double pencil[2] = {r, 0};
        CompassPose pose;
        benchmark::DoNotOptimize(compute_compass_pose(needle, pencil, &pose));
        r = r > 500 ? 0 : r + 0.37;
    }
}
BENCHMARK(BM_CompassPose);

// A ruler a script moved 10^7 cm away: only the ticks in view are read.
void BM_LongRulerTicks(benchmark::State &state) {
    // Endpoints far off either side of the 1000 x 700 clip: work follows the tick range returned
    // for the clip, not the ruler's length.
    const double a[2] = {-3.78e8, 300}, b[2] = {3.78e8, 300}, clip[4] = {0, 0, 1000, 700};
    RulerFrame ruler;
    compute_ruler_frame(a, b, &ruler);
    for (auto _ : state) {
        double first, last, sum = 0;
        get_ruler_tick_range(&ruler, clip, &first, &last);
        for (double i = first; i <= last; ++i) {
            InstrumentTick tick;
            get_ruler_tick(&ruler, i, &tick);
            // Summing a field and passing it to DoNotOptimize keeps the tick calls from being
            // removed.
            sum += tick.start[0];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LongRulerTicks)->Unit(benchmark::kMicrosecond);

// A slider asking for two thousand million ticks: one band.
void BM_SliderTicksBounded(benchmark::State &state) {
    // The view state is computed without drawing; the pass is set to 4, as when widgets are drawn,
    // and restored to 0 at the end so later benchmarks start from pass 0.
    compute_gl_view(kWidth, kHeight, kPageWidth, kPageHeight, 18, 18, 8, 8, 90, 0, 1, 0);
    get_gl_view_state()->pass = 4;
    SliderPartDrawing bar = {};
    bar.name = "BAR";
    corners(bar.corners, 100, 100, 400, 110);
    SliderDrawing slider = {};
    corners(slider.frame, 90, 90, 410, 130);
    slider.orientation = 1;
    // Either 10 or 2,000,000,000 ticks; the loop below runs as many times as
    // get_slider_tick_rect_count returns, whatever tick_count holds.
    slider.tick_count = state.range(0);
    slider.parts = &bar;
    slider.part_count = 1;
    for (auto _ : state) {
        int count = get_slider_tick_rect_count(&slider, &bar);
        double rect[4], sum = 0;
        for (int k = 0; k < count; ++k) {
            get_slider_tick_rect(&slider, &bar, k, rect);
            sum += rect[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    get_gl_view_state()->pass = 0;
}
BENCHMARK(BM_SliderTicksBounded)->Arg(10)->Arg(2000000000)->Unit(benchmark::kMicrosecond);

}  // namespace

// The QApplication is made lazily by the first widget() call, not by main.
BENCHMARK_MAIN();
