// The figure text together with its view text, written to and read from one
// memory buffer. The view text follows the figure text and records what the
// figure text does not: the state flags of the objects (named by their file
// ids) and, when asked, the figure's layers, view transform, size, back
// colour and modes.
#pragma once

#include "core/base/figure_write_options.h"

#include <stdint.h>

struct Figure;
struct FigureObject;
struct PasteOptions;

// Receives one NUL-terminated piece per call; 1 goes on.
typedef int (*ViewTextSink)(const char *piece, void *data);

// 1 with a new NUL-terminated buffer (the caller frees it) holding the figure
// text and the view text, and its length; 0 and no buffer on failure. No
// options: the document's (long keywords, timer and user-change values).
int write_figure_buffer(Figure *figure, const FigureWriteOptions *options, int *out_length,
                        char **out_buffer);
// As write_figure_buffer; on success *out_listed holds every object of the
// figure in list order (the caller releases it with release_block), or none
// when memory ran short, and *out_flags (may be none) the union of their
// flags as the view text's walk read them, or every bit when it did not
// read them all.
int write_figure_buffer_listed(Figure *figure, const FigureWriteOptions *options, int *out_length,
                               char **out_buffer, FigureObject ***out_listed, int *out_count, uint32_t *out_flags);
// Reads a figure text with its view text into the figure; with options, puts
// the objects read on the active layer and shifts them as a paste does, and
// an object of the figure that carries the score keeps it. Nothing changes
// unless the result is 1.
int read_figure_buffer(const char *buffer, int length, Figure *figure, PasteOptions *options);
// Replaces the figure's objects with those of a figure text and its view
// text, reading the text once: the objects are read into a list of their own
// and the view text is checked; only then is the figure emptied with clear
// and given them. A refused text leaves the figure as it was.
int replace_figure_from_buffer(const char *buffer, int length, Figure *figure, int (*clear)(Figure *figure));

// 1 when a copy of the selection writes the object as one the user chose: a
// selected object, the line, polygon, arc or sector of a selected vertex and
// its every vertex, every face of a solid or net one face of which is
// selected.
int is_copied_as_chosen(FigureObject *object);

// The view text of the objects that got a file id in the last write.
int write_view_text(Figure *figure, const FigureWriteOptions *options, ViewTextSink sink, void *data);
int write_object_states(FigureObject *object, Figure *figure, int short_flag, int selection_flag,
                        ViewTextSink sink, void *data);
int write_view_statements(Figure *figure, ViewTextSink sink, void *data);

// Reads the view text from the memory text at *position (just after a figure
// text): 1 at the end tag of cg_view or when no tag follows; 0 otherwise.
int read_view_text(Figure *figure, const char *text, int length, int *position);
// Applies one statement ("name(arguments)"); 1 when it was understood and
// applied. Objects are found by their file ids.
int apply_view_statement(const char *statement, Figure *figure);
