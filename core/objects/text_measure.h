// Measuring texts through the host's rich-text functions (the figure's
// TextEditorCallbacks, text_editor_records.h), and the figure's default font.
// The core measures no glyph itself. Lengths in figure units are cm; pixels
// are page pixels at the figure's zoom.
#pragma once

#include "core/base/geometry_types.h"

struct Figure;
struct RichText;
struct TextEditorCallbacks;
struct TextEditorRect;
struct TextEditNotifier;

// What measuring gives without a host, in pixels.
static const double HOST_TEXT_WIDTH = 100.0;
static const double HOST_TEXT_HEIGHT = 50.0;

// The default font when the figure gives none.
#define DEFAULT_TEXT_FACE "Arial"
static const double DEFAULT_TEXT_SIZE = 18.0;

// A length of n pixels in cm at the figure's zoom; 0 and the output 0
// without a figure or at a zero scale, 0 without an output.
int pixels_to_figure_length(double *out_length, Figure *figure, double n);

// --- The host's slots ------------------------------------------------------
// Each does nothing (and answers 0 or the stated fallback) without a table or
// without its slot.
int host_draw_rich_text(TextEditorCallbacks *table, const TextEditorRect *rect, const RichText *text,
                        double scale_x, double scale_y);
// max_width 0: unlimited. Fallback 100 x 50.
int host_measure_rich_text(TextEditorCallbacks *table, const RichText *text, double max_width, double scale,
                           double out_size[2]);
// The character index at the point (relative to the box); fallback 0.
int host_rich_text_index_at(TextEditorCallbacks *table, const TextEditorRect *rect, const RichText *text,
                            const Point2D *point);
// 1 when the host took the edit; on 0 the notifier is still the caller's.
int host_begin_text_edit(TextEditorCallbacks *table, RichText *text, const TextEditorRect *rect,
                         TextEditNotifier *notifier);
// Clears the text, then lets the host fill it with the edited text.
int host_read_edited_text(RichText *text, TextEditorCallbacks *table);
// 1 and the size the editor takes; fallback the requested size and 0.
int host_fit_text_edit_box(double out_size[2], TextEditorCallbacks *table, const RichText *text, double width,
                           double height);

// --- Fonts and sizes ---------------------------------------------------------
// Without a font from the figure, "Arial" 18; *out_face is borrowed.
int get_default_font(Figure *figure, double *out_size, const char **out_face);
// The markup (none: empty) in the default font; a new text.
int wrap_text_in_default_font(Figure *figure, char **out_text, const char *markup);
// The size in cm of a plain text (not markup) in a font (none: the default
// font); an empty text is as high as "1" and 0 wide.
int measure_string_in_font(const char *face, Figure *figure, const char *text, double size, double *out_width,
                           double *out_height);
// The same with emphasis: a bold or italic text is wider than the plain one,
// so it is measured as it is drawn. emphasis: TEXT_EMPHASIS_* flags, 0 for
// the plain text (exactly measure_string_in_font).
enum { TEXT_EMPHASIS_BOLD = 1, TEXT_EMPHASIS_ITALIC = 2, TEXT_EMPHASIS_UNDERLINE = 4 };
int measure_emphasized_string_in_font(const char *face, Figure *figure, const char *text, double size, int emphasis,
                                      double *out_width, double *out_height);
// The size in cm of "p,P" in the first font of the markup, with its emphasis:
// the line height of a style.
int measure_markup_in_first_font(const char *markup, Figure *figure, double *out_width, double *out_height);
