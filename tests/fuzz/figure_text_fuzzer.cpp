// libFuzzer target of the figure and view text readers: any bytes are refused
// or read to a figure whose written text reads back, and written again is the
// same text (what fuzz_figure_text_once asks, and more, in one read and one
// read back). Seed it with a copy of tests/data/fuzz/figure_text/.
#include "support/fuzz_figure_text.h"

#include <stdint.h>
#include <stdlib.h>

#include <string>

namespace {

std::string written(Figure *figure) {
    char *text = nullptr;
    int length = 0;
    if (write_figure_buffer(figure, nullptr, &length, &text) != 1) abort();
    std::string out(text, (size_t)length);
    release_block(text);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_view_text_once(data, size);
    if (size > (1u << 20)) return 0;
    Figure *figure = create_figure();
    if (figure && read_figure_buffer(reinterpret_cast<const char *>(data), (int)size, figure, nullptr) == 1) {
        evaluate_all_objects(figure->objects, nullptr);
        const std::string first = written(figure);
        Figure *again = create_figure();
        if (!again || read_figure_buffer(first.data(), (int)first.size(), again, nullptr) != 1) abort();
        evaluate_all_objects(again->objects, nullptr);
        if (written(again) != first) abort();
        free_figure(&again);
    }
    free_figure(&figure);
    return 0;
}
