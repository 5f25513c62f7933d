// Nets: folding a whole net from its root (every evaluation after a hinge
// turned near the root), and reading the net text of a stored figure, for
// nets of growing size. The nets are combs of unit squares: a spine along x
// with a chain of squares rising from each, every hinge at 30 degrees.
// Also a whole strip of square polygons added to a new net at once, as the
// one-click net does on every pointer move.
#include "core/geometry/net_text.h"
#include "core/geometry/nets.h"
#include "core/model/builders.h"
#include "core/base/object_record.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_lists.h"

#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

std::string comb_text(int faces) {
    int teeth = (int)ceil(sqrt((double)faces));
    std::string text;
    char buffer[256];
    for (int id = 1; id <= faces; ++id) {
        int column = (id - 1) % teeth, row = (id - 1) / teeth;
        snprintf(buffer, sizeof buffer, "node(%d,4,(%d,%d),(%d,%d),(%d,%d),(%d,%d));", id, column, row,
                 column + 1, row, column + 1, row + 1, column, row + 1);
        text += buffer;
        if (row > 0)
            snprintf(buffer, sizeof buffer, "link(%d,%d,0.5235987755982988,(%d,%d),(%d,%d));", id,
                     id - teeth, column + 1, row, column, row);
        else if (column > 0)
            snprintf(buffer, sizeof buffer, "link(%d,%d,0.5235987755982988,(%d,0),(%d,1));", id, id - 1,
                     column, column);
        else
            continue;
        text += buffer;
    }
    return text;
}

void BM_FoldNet(benchmark::State &state) {
    std::string text = comb_text((int)state.range(0));
    NetGraph *graph = nullptr;
    if (read_net_text(&graph, text.c_str()) != 1) {
        state.SkipWithError("the net text was refused");
        return;
    }
    NetFace *root = find_net_root(graph);
    for (auto _ : state) {
        clear_net_subtree_folded(root);
        if (fold_net_subtree(root) != 1) state.SkipWithError("folding failed");
    }
    state.SetComplexityN(state.range(0));
    free_net_graph(&graph);
}
BENCHMARK(BM_FoldNet)->RangeMultiplier(10)->Range(10, 1000)->Complexity();

void BM_ReadNetText(benchmark::State &state) {
    std::string text = comb_text((int)state.range(0));
    for (auto _ : state) {
        NetGraph *graph = nullptr;
        if (read_net_text(&graph, text.c_str()) != 1) state.SkipWithError("the net text was refused");
        benchmark::DoNotOptimize(graph);
        free_net_graph(&graph);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_ReadNetText)->RangeMultiplier(10)->Range(10, 10000)->Complexity();

void BM_AddStripOfFaces(benchmark::State &state) {
    int count = (int)state.range(0);
    ObjectList *list = create_object_list();
    std::vector<FigureObject *> squares;
    FigureObject *bottom = create_free_point(list, 0, 0), *top = create_free_point(list, 0, 1);
    for (int i = 1; i <= count; ++i) {
        FigureObject *next_bottom = create_free_point(list, i, 0), *next_top = create_free_point(list, i, 1);
        FigureObject *corners[4] = {bottom, next_bottom, next_top, top};
        squares.push_back(create_polygon(list, corners, 4));
        bottom = next_bottom;
        top = next_top;
    }
    evaluate_all_objects(list, nullptr);
    for (auto _ : state) {
        NetGraph *graph = nullptr;
        if (add_polygon_faces(&graph, squares.data(), count, NET_INITIAL_HINGE_ANGLE) != 1 ||
            graph->face_count != count)
            state.SkipWithError("the strip was not added whole");
        free_net_graph(&graph);
    }
    state.SetComplexityN(state.range(0));
    free_object_list(&list, nullptr, nullptr);
}
BENCHMARK(BM_AddStripOfFaces)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Arg(4000)->Complexity()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
