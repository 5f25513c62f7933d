// A figure's text as write_figure_buffer writes it (the figure text and its
// view text), for tests that compare what is written.
#pragma once

#include "core/base/core_memory.h"
#include "core/document/view_text.h"

#include <gtest/gtest.h>

#include <string>

inline std::string write_buffer(Figure *figure, const FigureWriteOptions *options = nullptr) {
    char *text = nullptr;
    int length = 0;
    EXPECT_EQ(1, write_figure_buffer(figure, options, &length, &text));
    std::string written = text ? std::string(text, (size_t)length) : std::string();
    release_block(text);
    return written;
}
