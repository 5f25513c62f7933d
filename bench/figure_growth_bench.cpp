// Building, loading and saving figures that grow: free points, and a fan in
// which one shared point A is the first parent of most objects (per seven
// objects: a free point P, the midpoint of A and P, the circle about A
// through P, the line AP, its perpendicular through the midpoint, a point on
// that perpendicular, the segment AP). Each benchmark times 10,000 and
// 100,000 objects in the same iteration and prints the ratio (goal: within 12,
// that is linear; 1,000 objects shown beside them), and a load is timed against
// expat's bare parse of the same bytes (goal: within 2 at 100,000) and against
// the save of the same document; the heap the loaded document holds is shown
// beside them.
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "bench/growth.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <malloc.h>
#include <string>

namespace {

typedef void (*Shape)(ObjectList *list, int n);

void free_points(ObjectList *list, int n) {
    for (int i = 0; i < n; ++i) create_free_point(list, (i % 300) * 0.1, (i / 300) * 0.1);
}

void fan(ObjectList *list, int n) { build_fan(list, n); }

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double time_build(Shape shape, int n) {
    CoreDocument *document = create_document();
    auto start = std::chrono::steady_clock::now();
    shape(document->figure->objects, n);
    double took = seconds_since(start);
    free_document(document);
    return took;
}

void Build(benchmark::State &state, Shape shape) {
    double tiny = 0, small = 0, large = 0;
    time_build(shape, 100000);  // the heap grows once, before the timing
    for (auto _ : state) {
        tiny += time_build(shape, 1000);
        small += time_build(shape, 10000);
        large += time_build(shape, 100000);
    }
    state.counters["ms_1k"] = benchmark::Counter(tiny * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ms_10k"] = benchmark::Counter(small * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ms_100k"] = benchmark::Counter(large * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio_100k_to_10k"] = large / small;
}
void BuildFreePoints(benchmark::State &state) { Build(state, free_points); }
void BuildFan(benchmark::State &state) { Build(state, fan); }
BENCHMARK(BuildFreePoints)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BuildFan)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string saved_document(Shape shape, int n) {
    CoreDocument *document = create_document();
    shape(document->figure->objects, n);
    char *text = nullptr;
    int length = 0;
    save_document_xml(document, &length, &text, 0, 0, 0);
    std::string out(text ? text : "", (size_t)length);
    release_block(text);
    free_document(document);
    return out;
}

struct LoadTimes {
    double load, expat, save;
    double heap_bytes;  // what the loaded document holds on the heap
};

LoadTimes time_load(const std::string &text) {
    LoadTimes times = {0, 0, 0, 0};
    CoreDocument *document = create_document();
    const size_t held_before = mallinfo2().uordblks;
    auto start = std::chrono::steady_clock::now();
    int loaded = load_document_xml(document, (int)text.size(), text.data());
    times.load = seconds_since(start);
    times.heap_bytes = (double)mallinfo2().uordblks - (double)held_before;
    benchmark::DoNotOptimize(loaded);
    char *again = nullptr;
    int length = 0;
    start = std::chrono::steady_clock::now();
    save_document_xml(document, &length, &again, 0, 0, 0);
    times.save = seconds_since(start);
    release_block(again);
    free_document(document);
    start = std::chrono::steady_clock::now();
    XML_Parser parser = XML_ParserCreate("UTF-8");
    benchmark::DoNotOptimize(XML_Parse(parser, text.data(), (int)text.size(), XML_TRUE));
    XML_ParserFree(parser);
    times.expat = seconds_since(start);
    return times;
}

void Load(benchmark::State &state, Shape shape) {
    const std::string tiny_text = saved_document(shape, 1000);
    const std::string small_text = saved_document(shape, 10000);
    const std::string large_text = saved_document(shape, 100000);
    LoadTimes tiny = {0, 0, 0, 0}, small = {0, 0, 0, 0}, large = {0, 0, 0, 0};
    time_load(large_text);  // the heap grows once, before the timing
    for (auto _ : state) {
        tiny.load += time_load(tiny_text).load;
        LoadTimes s = time_load(small_text);
        LoadTimes l = time_load(large_text);
        small.load += s.load;
        large.load += l.load;
        large.expat += l.expat;
        large.save += l.save;
        large.heap_bytes = l.heap_bytes;
    }
    state.counters["MB_100k"] = (double)large_text.size() / 1e6;
    state.counters["ms_1k"] = benchmark::Counter(tiny.load * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ms_10k"] = benchmark::Counter(small.load * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ms_100k"] = benchmark::Counter(large.load * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["expat_ms_100k"] = benchmark::Counter(large.expat * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio_100k_to_10k"] = large.load / small.load;
    state.counters["ratio_to_expat"] = large.load / large.expat;
    state.counters["save_over_load"] = large.save / large.load;
    state.counters["heap_MB_100k"] = large.heap_bytes / 1e6;
}
void LoadFreePoints(benchmark::State &state) { Load(state, free_points); }
void LoadFan(benchmark::State &state) { Load(state, fan); }
BENCHMARK(LoadFreePoints)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadFan)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Fresh pages cost about 100 us each to fault in on the machines these run
// on, which would swamp the work measured and make it depend on what the
// heap kept from the run before: the heap keeps what it got, as a running
// program does after its first document.
int main(int argc, char **argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
