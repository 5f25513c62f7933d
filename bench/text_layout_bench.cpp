// Cost of laying out a long text: 10,000 characters with 1,000 runs of which
// 100 reference numbers the text links. Goals: fitting its box within 2 ms,
// and drawing the cached text (every frame) within 100 us; the same at 20,000
// characters within 2.5 times (linear). The host's own measuring and
// painting are left out: its slots return at once.
#include <benchmark/benchmark.h>

#include "long_markup.h"

#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/model/text_editing.h"
#include "core/objects/number_objects.h"
#include "core/objects/rich_text.h"
#include "core/model/text_layout.h"
#include "core/objects/text_payloads.h"
#include "core/render/drawing_bridge.h"

#include <string>

namespace {

void quick_measure(TextEditorCallbacks *, const RichText *, int, int, double, double, double out[2]) {
    out[0] = 400;
    out[1] = 300;
}

int quick_draw(CoreView *, RichText *const *text, double, double, double, double, const StyleAttributes *) {
    benchmark::DoNotOptimize(*text);
    return 1;
}

// A figure holding the long text, linked to one free number per reference.
struct LongTextFigure {
    Figure *figure;
    FigureObject *text;
    TextEditorCallbacks host = {};

    explicit LongTextFigure(int chars) : figure(create_figure()), text(nullptr) {
        host.measure = quick_measure;
        figure->text_editor = &host;
        figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT] = reinterpret_cast<FigureDrawSlot>(quick_draw);
        text = create_figure_object(figure->objects, KIND_TEXT_FREE, sizeof(FigureObject) + sizeof(TextData), 0,
                                    nullptr);
        init_object_runtime(text, figure);
        for (int slot = 1; slot <= chars / 100; ++slot) {
            FigureObject *number = create_figure_object(figure->objects, KIND_NUMBER_FREE,
                                                        sizeof(FigureObject) + sizeof(FreeNumberData), 0, nullptr);
            init_object_runtime(number, figure);
            NumberValue value = {1234.5 + slot, NUMBER_DEFINED, 0, 1, 0, 0, 0};
            store_free_number_value(number, &value);
            int used = slot;
            add_object_link(text, number, &used);
        }
        change_text_content(text, long_markup(chars, false).c_str());
        get_text_data(text)->width = get_text_data(text)->height = 1;
    }
    ~LongTextFigure() {
        figure->text_editor = nullptr;
        free_figure(&figure);
    }
    bool ok(benchmark::State &state) {
        RichText *cached = get_cached_rich_text(figure, text);
        if (cached && count_utf8_chars(cached->text) == state.range(0)) return true;
        state.SkipWithError("the long text does not read");
        return false;
    }
};

void BM_FitBox(benchmark::State &state) {
    LongTextFigure f((int)state.range(0));
    if (!f.ok(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(fit_text_object_box(f.text, f.figure));
}

void BM_DrawCachedText(benchmark::State &state) {
    LongTextFigure f((int)state.range(0));
    if (!f.ok(state)) return;
    StyleAttributes style = {};
    style.pen_color[3] = 1;
    draw_text_object(f.figure, f.text, &style);  // prepares once
    for (auto _ : state) benchmark::DoNotOptimize(draw_text_object(f.figure, f.text, &style));
}

BENCHMARK(BM_FitBox)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawCachedText)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
