// Placeholder figure and view text buffers (see view_text.h): replaced when
// the figure text writer and reader land. Both refuse, so that no caller
// mistakes an empty text for a saved or restored figure.
#include "core/document/view_text.h"

int write_figure_buffer(Figure *figure, const FigureWriteOptions *options, int *out_length,
                        char **out_buffer) {
    if (out_length) *out_length = 0;
    if (out_buffer) *out_buffer = nullptr;
    return 0;
}

int read_figure_buffer(const char *buffer, int length, Figure *figure, PasteOptions *options) {
    return 0;
}
