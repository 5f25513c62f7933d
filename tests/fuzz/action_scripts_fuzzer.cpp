// libFuzzer target of the action scripts a document's pages and objects
// carry, run against a figure that holds every kind of object
// (fuzz_action_script_once). Seed it with a copy of
// tests/data/fuzz/action_scripts/.
#include "support/fuzz_worked_documents.h"

#include <fstream>
#include <sstream>

namespace {
std::string fixture;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::ifstream file(SOURCE_DIR "/tests/data/fuzz/figure_text/every_kind_with_view.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    fixture = text.str();
    if (fixture.empty()) {
        fprintf(stderr, "the figure of every kind is missing\n");
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (fuzz_action_script_once(fixture, data, size) < 0) abort();
    return 0;
}
