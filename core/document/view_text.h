// The figure text together with its view part, written to and read from one
// memory buffer.
// Placeholder: until the figure text writer and reader land, nothing can be
// written or read (view_text.cpp).
#pragma once

struct Figure;
struct PasteOptions;

// The six switches of a write, each 0 or 1.
struct FigureWriteOptions {
    int short_keywords;
    int timer_values;
    int user_change_values;
    int selected_only;
    int view_statements;
    int selection_states;
};

// 1 with a new NUL-terminated buffer (the caller frees it) and its length.
int write_figure_buffer(Figure *figure, const FigureWriteOptions *options, int *out_length,
                        char **out_buffer);
// Reads a figure text with its view part into the figure, placing and shifting
// the objects as the options say and writing its result text into them.
int read_figure_buffer(const char *buffer, int length, Figure *figure, PasteOptions *options);
