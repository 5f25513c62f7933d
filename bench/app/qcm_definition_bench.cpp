// A 100-answer multiple-choice definition read and written by the editor's
// text functions (goal: each within 1 ms), beside the core reading the same
// text into a question.
#include <benchmark/benchmark.h>

#include "core/model/builders.h"
#include "core/graph/object_graph.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"
#include "core/graph/object_lists.h"
#include "panels/qcm_definition.h"

namespace {

// Answers may be several (unique is false), and the question and answers hold quotes, <, &, markup
// and backslashes, so the writer has to escape them. Every third answer (0, 3, 6, …) is correct,
// and the values cycle 0 to 4.
QcmDefinition hundredAnswers() {
    QcmDefinition definition;
    definition.unique = false;
    definition.text = QStringLiteral("Which of these numbers are \"prime\"? (a<b & c)");
    definition.font_name = QStringLiteral("Times New Roman");
    definition.font_size = QStringLiteral("18");
    for (int i = 0; i < 100; ++i) {
        auto *response = new QcmResponse;
        response->text = QStringLiteral("Answer number %1 with <b>markup</b> & \\ escapes").arg(i);
        response->correct = i % 3 == 0;
        response->value = QString::number(i % 5);
        definition.responses.append(response);
    }
    return definition;
}

void BM_QcmWrite100(benchmark::State &state) {
    const QcmDefinition definition = hundredAnswers();
    for (auto _ : state) benchmark::DoNotOptimize(definition.toString());
}
BENCHMARK(BM_QcmWrite100)->Unit(benchmark::kMicrosecond);

void BM_QcmRead100(benchmark::State &state) {
    // The text is written once by the editor's writer, so the reader is timed on exactly what the
    // writer produces.
    const QString text = hundredAnswers().toString();
    for (auto _ : state) {
        QcmDefinition read(text);
        benchmark::DoNotOptimize(read.responses.size());
    }
    state.counters["bytes"] = text.toUtf8().size();
}
BENCHMARK(BM_QcmRead100)->Unit(benchmark::kMicrosecond);

// The core's reader of the same text, for scale.
void BM_QcmCoreRead100(benchmark::State &state) {
    // One question is made before the loop, and the same UTF-8 text is parsed into it in every
    // pass.
    const QByteArray text = hundredAnswers().toString().toUtf8();
    ObjectList *list = create_object_list();
    McqData *question = get_mcq_data(create_mcq(list));
    for (auto _ : state) benchmark::DoNotOptimize(parse_mcq_config(question, text.constData()));
    // The list and the question in it are freed only after all the passes.
    free_object_list(&list, nullptr, nullptr);
}
BENCHMARK(BM_QcmCoreRead100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
