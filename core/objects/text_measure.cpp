// Measuring texts through the host's rich-text functions and the figure's
// default font (text_measure.h).
#include "core/objects/text_measure.h"

#include "core/base/core_memory.h"
#include "core/base/figure_records.h"
#include "core/base/text_editor_records.h"
#include "core/objects/rich_text.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// The sample whose height is the line height of a font.
static const char LINE_SAMPLE[] = "p,P";

// ---------------------------------------------------------------------------
// The host's slots.

int host_draw_rich_text(TextEditorCallbacks *table, const TextEditorRect *rect, const RichText *text,
                        double scale_x, double scale_y) {
    if (!table || !table->draw || !rect || !text) return 0;
    // The host's own result is not reported: 1 means only that the slot was called.
    table->draw(table, rect, text, scale_x, scale_y);
    return 1;
}

int host_measure_rich_text(TextEditorCallbacks *table, const RichText *text, double max_width, double scale,
                           double out_size[2]) {
    if (!out_size) return 0;
    // The fallback is written first, so a missing table, slot or text leaves 100 × 50. With a
    // host, the size is zeroed before the call, so a host that writes nothing gives 0 × 0.
    out_size[0] = HOST_TEXT_WIDTH;
    out_size[1] = HOST_TEXT_HEIGHT;
    if (!table || !table->measure || !text) return 0;
    out_size[0] = out_size[1] = 0;
    table->measure(table, text, 0, 0, max_width, scale, out_size);
    return 1;
}

int host_rich_text_index_at(TextEditorCallbacks *table, const TextEditorRect *rect, const RichText *text,
                            const Point2D *point) {
    if (!table || !table->hit_test || !rect || !text || !point) return 0;
    return table->hit_test(table, rect, text, point);
}

int host_begin_text_edit(TextEditorCallbacks *table, RichText *text, const TextEditorRect *rect,
                         TextEditNotifier *notifier) {
    if (!table || !table->begin_edit || !text || !rect) return 0;
    table->begin_edit(table, text, rect, notifier);
    return 1;
}

int host_read_edited_text(RichText *text, TextEditorCallbacks *table) {
    if (!text) return 0;
    // Clearing first means a missing host leaves the text empty.
    clear_rich_text(text);
    if (!table || !table->store) return 0;
    table->store(table, text);
    return 1;
}

int host_fit_text_edit_box(double out_size[2], TextEditorCallbacks *table, const RichText *text, double width,
                           double height) {
    if (!out_size) return 0;
    out_size[0] = width;
    out_size[1] = height;
    if (!table || !table->fit_box || !text) return 0;
    // Only a host answer of exactly 1 counts as success. Any other answer returns 0, even though
    // the host may have written out_size.
    return table->fit_box(table, text, width, height, out_size) == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Fonts and sizes.

int pixels_to_figure_length(double *out_length, Figure *figure, double n) {
    if (!out_length) return 0;
    *out_length = 0.0;
    // Example: zoom 2 at 40 pixels per cm gives a scale of 80, so 160 pixels become 2 cm. The x
    // factor serves for heights as well.
    double scale = figure ? figure->zoom * figure->pixels_per_cm_x : 0.0;
    // A zero scale, including a missing figure, would divide by zero, so the output stays 0 and 0
    // is returned.
    if (scale == 0.0) return 0;
    *out_length = n / scale;
    return 1;
}

int get_default_font(Figure *figure, double *out_size, const char **out_face) {
    if (!out_size || !out_face) return 0;
    const char *face = nullptr;
    double size = 0;
    if (figure && figure->callbacks.services.get_default_font)
        figure->callbacks.services.get_default_font(figure, &face, &size);
    *out_face = face && *face ? face : DEFAULT_TEXT_FACE;
    *out_size = isfinite(size) && size > 0 && size < 1e6 ? size : DEFAULT_TEXT_SIZE;
    return 1;
}

int wrap_text_in_default_font(Figure *figure, char **out_text, const char *markup) {
    if (!out_text) return 0;
    *out_text = nullptr;
    if (!figure) return 0;
    double size = 0;
    const char *face = nullptr;
    // get_default_font cannot fail with both outputs given, so its result is not checked.
    get_default_font(figure, &size, &face);
    *out_text = wrap_in_font_markup(face, (int)size, markup ? markup : "");
    return *out_text ? 1 : 0;
}

// Measures markup unwrapped at scale 1 and gives the size in cm.
static int measure_markup(Figure *figure, const char *markup, double *out_width, double *out_height) {
    // figure is dereferenced without a check, so callers must pass a non-null one. The host
    // measures with max_width 0 (unlimited) at scale 1.
    RichText *text = create_rich_text();
    if (!text) return 0;
    double size[2] = {0, 0};
    int parsed = parse_rich_text_markup(text, markup);
    // Without a host the fallback size stands.
    if (parsed) host_measure_rich_text(figure->text_editor, text, 0, 1, size);
    int done = parsed && pixels_to_figure_length(out_width, figure, size[0]) && pixels_to_figure_length(out_height, figure, size[1]);
    free_rich_text(text);
    return done;
}

// The plain text as markup, escaped as the markup writer escapes it.
static char *escape_plain_text(const char *string) {
    RichText *text = create_rich_text();
    char *markup = nullptr;
    // A write that succeeds but yields no markup becomes an empty string. A failure returns
    // nullptr.
    if (text && set_rich_text_string(text, string) && write_rich_text_markup(text, &markup) && !markup)
        markup = duplicate_text("");
    free_rich_text(text);
    return markup;
}

int measure_string_in_font(const char *face, Figure *figure, const char *text, double size, double *out_width,
                           double *out_height) {
    return measure_emphasized_string_in_font(face, figure, text, size, 0, out_width, out_height);
}

// The escaped text inside the emphasis tags, in the order the line sample
// takes them (some emphasis asked).
static char *emphasized_markup(const char *escaped, int emphasis) {
    const int bold = emphasis & TEXT_EMPHASIS_BOLD, italic = emphasis & TEXT_EMPHASIS_ITALIC,
              underline = emphasis & TEXT_EMPHASIS_UNDERLINE;
    // sizeof counts the literal's terminator, so length covers the text, all six tags and the
    // final NUL.
    const size_t length = strlen(escaped) + sizeof "<B><I><U></U></I></B>";
    char *markup = static_cast<char *>(allocate_block(length));
    if (!markup) return nullptr;
    // Tags open as B, I, U and close in reverse order, matching the line sample in
    // measure_markup_in_first_font.
    snprintf(markup, length, "%s%s%s%s%s%s%s", bold ? "<B>" : "", italic ? "<I>" : "", underline ? "<U>" : "",
             escaped, underline ? "</U>" : "", italic ? "</I>" : "", bold ? "</B>" : "");
    return markup;
}

int measure_emphasized_string_in_font(const char *face, Figure *figure, const char *text, double size, int emphasis,
                                      double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    if (!figure || !out_width || !out_height) return 0;
    double default_size = 0;
    const char *default_face = nullptr;
    get_default_font(figure, &default_size, &default_face);
    // Without a face, the default size replaces the caller's as well. With a face, the caller's
    // size is used as given.
    if (!face) {
        face = default_face;
        size = default_size;
    }
    int empty = !text || !*text;
    // An empty text is measured as "1" so it keeps a line height, and its width is zeroed
    // afterwards.
    char *escaped = escape_plain_text(empty ? "1" : text);
    // Plain text, the common case, is wrapped as it stands.
    emphasis &= TEXT_EMPHASIS_BOLD | TEXT_EMPHASIS_ITALIC | TEXT_EMPHASIS_UNDERLINE;
    char *emphasized = escaped && emphasis ? emphasized_markup(escaped, emphasis) : nullptr;
    // When the tag allocation fails, inner is null, so nothing is measured and the call reports 0.
    const char *inner = emphasis ? emphasized : escaped;
    char *markup = inner ? wrap_in_font_markup(face, (int)size, inner) : nullptr;
    int done = markup && measure_markup(figure, markup, out_width, out_height);
    release_block(escaped);
    release_block(emphasized);
    release_block(markup);
    if (!done) *out_width = *out_height = 0;
    if (empty) *out_width = 0;
    return done ? 1 : 0;
}

int measure_markup_in_first_font(const char *markup, Figure *figure, double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    if (!figure || !out_width || !out_height) return 0;
    RichText *style = create_rich_text();
    if (!style) return 0;
    // The parse result is ignored: markup that does not parse yields no runs, which leaves the
    // default font and no emphasis.
    parse_rich_text_markup(style, markup);
    double size = 0;
    const char *face = nullptr;
    get_default_font(figure, &size, &face);
    // run_face points into style, which is freed before the font is used, so the face is copied
    // out. A face too long for the buffer drops both the run's face and its size in favour of the
    // defaults.
    char face_copy[RICH_TEXT_MAX_FACE_BYTES + 1];
    const char *run_face = nullptr;
    double run_size = 0;
    if (read_font_run(find_rich_text_run(style, RICH_TEXT_RUN_KEYS[RUN_KEY_FONT]), &run_size, &run_face) &&
        strlen(run_face) < sizeof face_copy) {
        strcpy(face_copy, run_face);
        face = face_copy;
        size = run_size;
    }
    // Each emphasis is taken from whether the markup holds a run with that key at all.
    int bold = find_rich_text_run(style, RICH_TEXT_RUN_KEYS[RUN_KEY_BOLD]) != nullptr;
    int italic = find_rich_text_run(style, RICH_TEXT_RUN_KEYS[RUN_KEY_ITALIC]) != nullptr;
    int underline = find_rich_text_run(style, RICH_TEXT_RUN_KEYS[RUN_KEY_UNDERLINE]) != nullptr;
    free_rich_text(style);
    char sample[64];
    // The longest sample is 21 bytes of tags, the 3-byte line sample and a NUL, well inside 64
    // bytes.
    snprintf(sample, sizeof sample, "%s%s%s%s%s%s%s", bold ? "<B>" : "", italic ? "<I>" : "",
             underline ? "<U>" : "", LINE_SAMPLE, underline ? "</U>" : "", italic ? "</I>" : "", bold ? "</B>" : "");
    // As with the other wrappers, the run's size is truncated to an integer.
    char *wrapped = wrap_in_font_markup(face, (int)size, sample);
    int done = wrapped && measure_markup(figure, wrapped, out_width, out_height);
    release_block(wrapped);
    if (!done) *out_width = *out_height = 0;
    return done ? 1 : 0;
}
