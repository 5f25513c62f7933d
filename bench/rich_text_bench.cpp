// Cost of rich text on a long text: 10,000 characters with 1,000 runs of
// which 100 are references (goal: parsing, writing, the digest and showing
// the values of the references each within 2 ms), and the same at 20,000
// characters (goal: within 2.5 times, i.e. linear).
#include <benchmark/benchmark.h>

#include "long_markup.h"

#include "core/base/core_memory.h"
#include "core/objects/rich_text.h"

#include <string>

namespace {

struct LongText {
    std::string markup;
    RichText *rt;
    explicit LongText(int chars) : markup(long_markup(chars, true)), rt(create_rich_text()) {
        parse_rich_text_markup(rt, markup.c_str());
        for (int slot = 1; slot <= chars / 100; ++slot)
            add_rich_text_value_run(rt, slot, 0, 0, 1, 0, 2, 0, 1234.5 + slot);
    }
    ~LongText() { free_rich_text(rt); }
    bool ok(benchmark::State &state) const {
        if (count_utf8_chars(rt->text) == state.range(0)) return true;
        state.SkipWithError("the long text does not read");
        return false;
    }
};

void BM_Parse(benchmark::State &state) {
    LongText text((int)state.range(0));
    if (!text.ok(state)) return;
    RichText *rt = create_rich_text();
    for (auto _ : state) benchmark::DoNotOptimize(parse_rich_text_markup(rt, text.markup.c_str()));
    free_rich_text(rt);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.markup.size());
}

void BM_Write(benchmark::State &state) {
    LongText text((int)state.range(0));
    if (!text.ok(state)) return;
    for (auto _ : state) {
        char *out = nullptr;
        write_rich_text_markup(text.rt, &out);
        benchmark::DoNotOptimize(out);
        release_core_text(out);
    }
}

void BM_Digest(benchmark::State &state) {
    LongText text((int)state.range(0));
    if (!text.ok(state)) return;
    unsigned char digest[MD5_DIGEST_BYTES];
    for (auto _ : state) {
        compute_rich_text_md5(text.rt, digest);
        benchmark::DoNotOptimize(digest);
    }
}

// What the in-place editor shows: every reference replaced by its value.
void BM_ShowValues(benchmark::State &state) {
    LongText text((int)state.range(0));
    if (!text.ok(state)) return;
    for (auto _ : state) {
        RichText *shown = copy_rich_text_with_values(text.rt);
        benchmark::DoNotOptimize(shown);
        free_rich_text(shown);
    }
}

BENCHMARK(BM_Parse)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Digest)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowValues)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
