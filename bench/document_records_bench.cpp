// The document records' hot paths: a text looked up by key through a
// document's table into the application's 1,000 texts (every hint, page name
// and number format goes this way), and the decoding and hashing of media
// bytes when a document loads (goal: 200 MB/s or more each, so that media
// never dominate a load).
#include "core/document/base64.h"
#include "core/base/core_arrays.h"
#include "core/base/md5.h"
#include "core/document/string_tables.h"
#include "core/base/core_memory.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace {

const int KEY_COUNT = 1000;
const int MEDIA_BYTES = 10 * 1000 * 1000;

std::string KeyName(int i) { return "hint_key_" + std::to_string(i * 7919 % 100003); }

void LookupThroughFallback(benchmark::State &state) {
    std::string xml = "<strings><string>";
    for (int i = 0; i < KEY_COUNT; ++i)
        xml += "<id>" + KeyName(i) + "</id><value>Text number " + std::to_string(i) + "</value>";
    xml += "</string></strings>";
    StringTable *ui = create_string_table(nullptr, KEY_COUNT);
    StringTable *document = create_string_table(ui, 1);
    load_string_table(ui, xml.data(), (int)xml.size(), STRING_GROUP_STRING);
    std::vector<std::string> keys;
    for (int i = 0; i < KEY_COUNT; ++i) keys.push_back(KeyName(i));
    std::mt19937 random(5);
    std::vector<int> order(4096);
    for (int &i : order) i = (int)(random() % KEY_COUNT);
    size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup_string(document, keys[order[n++ & 4095]].c_str()));
    }
    state.SetItemsProcessed(state.iterations());
    free_string_table(&document);
    free_string_table(&ui);
}
BENCHMARK(LookupThroughFallback);

const std::vector<unsigned char> &MediaBytes() {
    static std::vector<unsigned char> bytes;
    if (bytes.empty()) {
        std::mt19937 random(11);
        bytes.resize(MEDIA_BYTES);
        for (unsigned char &b : bytes) b = (unsigned char)random();
    }
    return bytes;
}

// 10 MB of media as the document writer stores them: base64 lines indented
// by two tabs.
void DecodeMedia(benchmark::State &state) {
    const std::vector<unsigned char> &bytes = MediaBytes();
    TextBuffer buffer = {};
    base64_encode_lines(&buffer, "\t\t", (int)bytes.size(), bytes.data());
    std::string text(buffer.data, buffer.length);
    free_text_buffer(&buffer);
    for (auto _ : state) {
        unsigned char *decoded = nullptr;
        benchmark::DoNotOptimize(base64_decode_alloc(&decoded, text.c_str()));
        release_block(decoded);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(DecodeMedia)->Unit(benchmark::kMillisecond);

void HashMedia(benchmark::State &state) {
    const std::vector<unsigned char> &bytes = MediaBytes();
    for (auto _ : state) {
        char key[MD5_KEY_LENGTH + 1];
        benchmark::DoNotOptimize(compute_md5_key(bytes.data(), (int)bytes.size(), key));
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(HashMedia)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
