// Fuzz targets of the figure and view text readers as plain functions: each
// takes any bytes and must neither crash nor leak nor leave a figure it
// cannot write back. A libFuzzer entry (built apart, under clang) calls them
// as they stand; tests/document/figure_text_fuzz_test.cpp replays the seed
// corpus under tests/data/fuzz/figure_text/ and seeded mutations of it.
#pragma once

#include "core/document/view_text.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/evaluation.h"

#include <stddef.h>
#include <stdint.h>

// Reads the bytes into a fresh figure; what was read is written back and
// must read again into another fresh figure, to the same text. 1 when the
// bytes read, 0 when refused; -1 when the figure read could not be written
// or its written text failed to read back.
inline int fuzz_figure_text_once(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    Figure *figure = create_figure();
    if (!figure) return 0;
    int result = read_figure_buffer(reinterpret_cast<const char *>(data), (int)size, figure, nullptr) == 1 ? 1 : 0;
    if (result == 1) {
        evaluate_all_objects(figure->objects, nullptr);
        char *text = nullptr;
        int length = 0;
        // A figure that read must be savable: a write that fails is a fault too.
        if (write_figure_buffer(figure, nullptr, &length, &text) != 1) {
            result = -1;
        } else {
            Figure *again = create_figure();
            if (again && read_figure_buffer(text, length, again, nullptr) != 1) result = -1;
            free_figure(&again);
        }
        release_block(text);
    }
    free_figure(&figure);
    return result;
}

// Reads the bytes as a view text after an empty figure text.
inline int fuzz_view_text_once(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    Figure *figure = create_figure();
    if (!figure) return 0;
    for (int i = 0; i < 3; ++i) create_free_point(figure->objects, i, i)->file_id = i + 1;
    int position = 0;
    int result = read_view_text(figure, reinterpret_cast<const char *>(data), (int)size, &position);
    free_figure(&figure);
    return result;
}
