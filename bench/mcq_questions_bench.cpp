// Laying out a multiple-choice question of N responses: two texts measured
// per response through the host's text engine (a fake one here, 10 px per
// character), then the parts stacked. A question of 100 responses must lay
// out well within the 33 ms tick, linear in the responses.
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"
#include "core/objects/mcq_questions.h"
#include "tests/support/fake_text_metrics.h"

#include <benchmark/benchmark.h>

#include <stdio.h>

namespace {

void BM_LayOutQuestion(benchmark::State &state) {
    const int responses = static_cast<int>(state.range(0));
    Figure *figure = create_figure();
    figure->zoom = 1;
    figure->pixels_per_cm_x = figure->pixels_per_cm_y = 40;
    FakeTextHost host;
    install_fake_text_slots(&host);
    figure->text_editor = &host.table;
    FigureObject *question = create_mcq(figure->objects);
    McqData *data = get_mcq_data(question);
    char text[64];
    for (int i = data->response_count; i < responses; ++i) {
        snprintf(text, sizeof text, "response number %d", i);
        add_mcq_response(data, text, i % 3 == 0);
    }
    for (auto _ : state) {
        host.calls.clear();  // the fake host records every call
        benchmark::DoNotOptimize(evaluate_mcq(question));
    }
    state.SetComplexityN(responses);
    figure->text_editor = nullptr;
    free_figure(&figure);
}
BENCHMARK(BM_LayOutQuestion)->Arg(10)->Arg(50)->Arg(MCQ_MAX_RESPONSES)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
