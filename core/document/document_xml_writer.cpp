// The document XML writer (see document_xml_writer.h): the layout of the
// document text, its value forms, the escaping of every text and the base64
// copy of the document part.
#include "core/document/document_xml_writer.h"

#include "core/document/base64.h"
#include "core/base/c_locale_numbers.h"
#include "core/document/core_application.h"
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_keywords.h"
#include "core/document/document_settings.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/document/view_text.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static const char *const STYLE_KIND_NAMES[STYLE_KIND_COUNT] = {
    "point", "line", "vector", "circle", "arccircle", "polygon", "locus", "conic",
    "text", "textzone", "button", "prism", "pyramid", "regularpolyhedron", "net", "cylinder",
    "cone", "sphere", "model3", "slider", "qcm", "facet", "media", "group"};

static const char *const POINT_SHAPE_NAMES[8] = {"vct", "vcl", "dct", "dcl", "sqt", "sql", "dit", "dil"};

const char *get_style_kind_name(int style_kind) {
    return style_kind >= 0 && style_kind < STYLE_KIND_COUNT ? STYLE_KIND_NAMES[style_kind] : nullptr;
}

const char *get_point_shape_name(int code) { return code >= 1 && code <= 8 ? POINT_SHAPE_NAMES[code - 1] : nullptr; }

// Which palette values each style kind writes, in the order written.
enum { WRITES_PEN_COLOR = 1, WRITES_PEN_SIZE = 2, WRITES_FILLED = 4, WRITES_FILL_COLOR = 8,
       WRITES_POINT_SHAPE = 16, WRITES_FONT = 32 };
static const int LINE_VALUES = WRITES_PEN_COLOR | WRITES_PEN_SIZE;
static const int AREA_VALUES = WRITES_PEN_COLOR | WRITES_PEN_SIZE | WRITES_FILLED | WRITES_FILL_COLOR;
static const int TEXT_VALUES = WRITES_PEN_COLOR | WRITES_FILLED | WRITES_FILL_COLOR | WRITES_FONT;
static const int SOLID_VALUES = WRITES_PEN_COLOR | WRITES_PEN_SIZE | WRITES_FILL_COLOR;
static const int WIDGET_VALUES = WRITES_PEN_COLOR | WRITES_FILLED | WRITES_FILL_COLOR;

static const int STYLE_KIND_VALUES[STYLE_KIND_COUNT] = {
    WRITES_PEN_COLOR | WRITES_POINT_SHAPE,            // point
    LINE_VALUES, LINE_VALUES, AREA_VALUES, LINE_VALUES, AREA_VALUES, LINE_VALUES, LINE_VALUES,
    TEXT_VALUES, TEXT_VALUES,                         // text, textzone
    WRITES_PEN_COLOR | WRITES_PEN_SIZE | WRITES_FONT, // button
    SOLID_VALUES, SOLID_VALUES, SOLID_VALUES, SOLID_VALUES,
    WRITES_FILL_COLOR, WRITES_FILL_COLOR, WRITES_FILL_COLOR, WRITES_FILL_COLOR,  // round solids, model3
    WIDGET_VALUES, WIDGET_VALUES,                     // slider, qcm
    SOLID_VALUES,                                     // facet
    AREA_VALUES,                                      // media
    WRITES_FILLED | WRITES_FILL_COLOR};               // group

static const char *const GRID_SHAPE_NAMES[3] = {"square", "triangular_horizontal", "triangular_vertical"};
static const char *const IMAGE_POSITION_NAMES[3] = {"stretch", "tile", "center"};

// The base64 copy reserves this much per stored line before writing them.
static const int COPY_LINE_RESERVE = 80;

// ---------------------------------------------------------------------------
// The output: a text buffer whose first failed append fails the whole write.

namespace {

struct XmlWriter {
    TextBuffer buffer;
    int failed;
    int snapshot;      // the undo history's structure snapshot
    int no_score;      // 1: no object is known to be the score, so the figure need not be searched for one
};

void put_bytes(XmlWriter *w, int count, const char *bytes) {
    if (!w->failed && append_text_bytes(&w->buffer, count, bytes) != 1) w->failed = 1;
}

void put(XmlWriter *w, const char *text) { put_bytes(w, (int)strlen(text), text); }

// Numbers go through the core's C-locale formatting: a decimal comma of the
// desktop's locale must never reach the file.
template <typename... Args> void putf(XmlWriter *w, const char *format, Args... args) {
    if (!w->failed && append_text_format(&w->buffer, format, args...) != 1) w->failed = 1;
}

void escaped(XmlWriter *w, const char *text, int attribute) {
    if (!w->failed && text && append_xml_escaped(&w->buffer, text, -1, attribute) != 1) w->failed = 1;
}

void tabs(XmlWriter *w, int depth) {
    static const char TABS[] = "\t\t\t\t\t\t\t\t";
    put_bytes(w, depth < 8 ? depth : 8, TABS);
}

const char *tag(int id) {
    const char *name = get_document_keyword(id);
    return name ? name : "";
}

void open_line(XmlWriter *w, int depth, int id) {
    tabs(w, depth);
    put(w, "<");
    put(w, tag(id));
    put(w, ">\n");
}

void close_line(XmlWriter *w, int depth, int id) {
    tabs(w, depth);
    put(w, "</");
    put(w, tag(id));
    put(w, ">\n");
}

// <tag>text</tag> on one line, the text escaped.
void text_line(XmlWriter *w, int depth, int id, const char *text) {
    tabs(w, depth);
    put(w, "<");
    put(w, tag(id));
    put(w, ">");
    escaped(w, text, 0);
    put(w, "</");
    put(w, tag(id));
    put(w, ">\n");
}

const char *flag(int on) { return on ? "true" : "false"; }

// A number that would read back as "nan" or "inf" would make the file
// unreadable; such values are written as 0.
double finite_or_zero(double value) { return isfinite(value) ? value : 0.0; }

void colour_text(char *out, size_t size, const double *c) {
    format_c_locale(out, size, "(%.3g, %.3g, %.3g, %.3g)", finite_or_zero(c[0]), finite_or_zero(c[1]), finite_or_zero(c[2]), finite_or_zero(c[3]));
}

void colour_line(XmlWriter *w, int depth, int id, const double *c) {
    char text[128];
    colour_text(text, sizeof text, c);
    text_line(w, depth, id, text);
}

void int_line(XmlWriter *w, int depth, int id, int value) {
    char text[16];
    format_c_locale(text, sizeof text, "%d", value);
    text_line(w, depth, id, text);
}

} // namespace

// ---------------------------------------------------------------------------
// Escaping.

// The length of the UTF-8 sequence at s (at most `left` bytes) when it is a
// well-formed encoding of a character XML allows, else 0.
static int xml_char_length(const unsigned char *s, int left) {
    unsigned c = s[0];
    if (c < 0x80) return 1;
    int n;
    unsigned code;
    if (c >= 0xC2 && c <= 0xDF) n = 2, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, code = c & 0x07;
    else return 0;
    if (left < n) return 0;
    for (int i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates, the two non-characters XML excludes and
    // values above U+10FFFF.
    if ((n == 3 && code < 0x800) || (n == 4 && code < 0x10000) || code > 0x10FFFF) return 0;
    if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return 0;
    return n;
}

int append_xml_escaped(TextBuffer *buffer, const char *text, int count, int attribute) {
    if (!buffer) return 0;
    if (!text) return 1;
    if (count < 0) count = (int)strlen(text);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    int run = 0;  // bytes at s that go out as they are
    for (int i = 0; i < count;) {
        const char *replacement = nullptr;
        int skip = 1;
        unsigned c = s[i];
        if (c == '&') replacement = "&amp;";
        else if (c == '<') replacement = "&lt;";
        else if (c == '>') replacement = "&gt;";
        else if (c == '"' && attribute) replacement = "&quot;";
        else if (c == '\r') replacement = "&#13;";
        else if (c == '\t' && attribute) replacement = "&#9;";
        else if (c == '\n' && attribute) replacement = "&#10;";
        else if (c < 0x20 && c != '\t' && c != '\n') replacement = "";
        else if (c >= 0x80) {
            int n = xml_char_length(s + i, count - i);
            if (n == 0) replacement = "\xEF\xBF\xBD";
            else skip = n;
        }
        if (!replacement) {
            i += skip;
            ++run;
            run += skip - 1;
            continue;
        }
        if (append_text_bytes(buffer, run, text + i - run) != 1 || append_text(buffer, replacement) != 1) return 0;
        run = 0;
        i += 1;
    }
    return append_text_bytes(buffer, run, text + count - run) == 1 ? 1 : 0;
}

static int append_sanitized_text(TextBuffer *buffer, const char *text, int count);

// The figure text goes into a character-data section unescaped; it is made
// valid the same way, and a "]]>" in it is split across two sections.
// It goes straight into the document: a failure fails the whole write.
static void put_character_data(XmlWriter *w, const char *text, int length) {
    if (w->failed) return;
    int start = 0;
    // Each "]]>" is found by its ">", which memchr finds at memory speed.
    for (int j = 2; j < length; ++j) {
        const char *close = static_cast<const char *>(memchr(text + j, '>', (size_t)(length - j)));
        if (!close) break;
        j = (int)(close - text);
        const int i = j - 2;
        if (text[i] == ']' && text[i + 1] == ']') {
            if (!append_sanitized_text(&w->buffer, text + start, i + 2 - start) ||
                append_text(&w->buffer, "]]><![CDATA[") != 1) {
                w->failed = 1;
                return;
            }
            start = i + 2;
        }
    }
    if (!append_sanitized_text(&w->buffer, text + start, length - start)) w->failed = 1;
}

static int append_sanitized_text(TextBuffer *buffer, const char *text, int count) {
    if (!buffer || !text || count < 0) return 0;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    int run = 0;
    for (int i = 0; i < count;) {
#if defined(__SSE2__)
        // Printable ASCII and line ends, nearly all of a figure text, pass
        // sixteen bytes at a time: a signed byte above 0x1F is printable
        // ASCII, and tab, line feed and carriage return are kept as they are.
        if (i + 16 <= count) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            __m128i kept = _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F));
            kept = _mm_or_si128(kept, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
            kept = _mm_or_si128(kept, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
            kept = _mm_or_si128(kept, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
            if (_mm_movemask_epi8(kept) == 0xFFFF) {
                i += 16;
                run += 16;
                continue;
            }
        }
#endif
        // Printable ASCII passes eight bytes at a time: no byte below 0x20
        // (it would borrow into its top bit) nor above 0x7F.
        uint64_t eight = 0;
        if (i + 8 <= count && (memcpy(&eight, s + i, 8),
                               ((eight - 0x2020202020202020ull) | eight) & 0x8080808080808080ull) == 0) {
            i += 8;
            run += 8;
            continue;
        }
        unsigned c = s[i];
        int n = c >= 0x80 ? xml_char_length(s + i, count - i) : 1;
        int dropped = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
        if (n > 0 && !dropped) {
            i += n;
            run += n;
            continue;
        }
        if (append_text_bytes(buffer, run, text + i - run) != 1) return 0;
        if (!dropped && append_text(buffer, "\xEF\xBF\xBD") != 1) return 0;
        run = 0;
        ++i;
    }
    return append_text_bytes(buffer, run, text + count - run) == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Sections.

static void write_properties(XmlWriter *w, CoreDocument *document) {
    open_line(w, 0, DOC_CPS_PROPERTIES);
    const char *texts[3] = {document->title, document->description, document->keywords};
    const int ids[3] = {DOC_TITLE, DOC_DESCRIPTION, DOC_KEYWORDS};
    for (int i = 0; i < 3; ++i)
        if (texts[i] && *texts[i]) text_line(w, 1, ids[i], texts[i]);

    int found = 0;
    FigureScore score = {0, 0.0};
    if (!w->no_score) get_figure_score(document->figure, &found, &score);
    if (found || document->score_max >= 0) {
        tabs(w, 1);
        putf(w, "<%s min=\"0\"", tag(DOC_SCORE));
        if (document->score_max >= 0) putf(w, " max=\"%d\"", document->score_max);
        if (!found) {
            put(w, "/>\n");
        } else {
            if (score.defined && isfinite(score.value)) putf(w, ">%g", score.value);
            else put(w, ">?");
            putf(w, "</%s>\n", tag(DOC_SCORE));
        }
    }
    update_document_elapsed_time(document);
    if (document->elapsed_seconds > 0) {
        char text[24];
        format_c_locale(text, sizeof text, "%lu", (unsigned long)(uint32_t)document->elapsed_seconds);
        text_line(w, 1, DOC_ELAPSED_TIME, text);
    }
    close_line(w, 0, DOC_CPS_PROPERTIES);
}

static void write_appearance(XmlWriter *w, int id, const PageAppearance *appearance) {
    open_line(w, 4, id);
    colour_line(w, 5, DOC_COLOR, appearance->color);
    int position = appearance->position_mode >= 0 && appearance->position_mode <= 2 ? appearance->position_mode : 0;
    tabs(w, 5);
    putf(w, "<%s position=\"%s\" alleviation=\"%.3g\"><%s>", tag(DOC_IMAGE), IMAGE_POSITION_NAMES[position],
         finite_or_zero(appearance->alleviation), tag(DOC_MD5));
    escaped(w, appearance->image_key, 0);
    putf(w, "</%s></%s>\n", tag(DOC_MD5), tag(DOC_IMAGE));
    close_line(w, 4, id);
}

static void write_view_angle(XmlWriter *w, int id, int locked, double current, double initial, int keeps) {
    tabs(w, 3);
    if (w->snapshot) {
        // Undo and redo give every page back the angles it was turned to,
        // to the last bit, not only the page being viewed.
        putf(w, "<%s value=\"%.17g\"", tag(id), finite_or_zero(initial));
        if (locked) put(w, " locked=\"true\"");
        if (current != initial) putf(w, " current=\"%.17g\"", finite_or_zero(current));
        put(w, "/>\n");
        return;
    }
    putf(w, "<%s value=\"%.3g\"", tag(id), finite_or_zero(keeps ? current : initial));
    if (locked) put(w, " locked=\"true\"");
    else if (!keeps && current != initial) putf(w, " current=\"%.3g\"", finite_or_zero(current));
    put(w, "/>\n");
}

static void write_page(XmlWriter *w, CoreDocument *document, const Page *page) {
    open_line(w, 2, DOC_PAGE);
    if (page->name) text_line(w, 3, DOC_NAME, page->name);
    open_line(w, 3, DOC_APPEARANCE);
    write_appearance(w, DOC_SHEET, &page->sheet);
    write_appearance(w, DOC_BACKGROUND, &page->background);
    close_line(w, 3, DOC_APPEARANCE);
    tabs(w, 3);
    putf(w, "<%s mode=\"%s\" settable_mode=\"%s\"/>\n", tag(DOC_CALCULATOR), page->calc_values_mode ? "num" : "alg",
         flag(page->calc_toggle_mode));
    if (page->style_palette_shown) {
        tabs(w, 3);
        putf(w, "<%s displayed=\"true\"/>\n", tag(DOC_STYLE_PALETTE));
    }
    write_view_angle(w, DOC_AZIMUTH, page->azimuth_locked, page->azimuth, page->initial_azimuth,
                     document->keeps_view_angles);
    write_view_angle(w, DOC_ELEVATION, page->elevation_locked, page->elevation, page->initial_elevation,
                     document->keeps_view_angles);
    open_line(w, 3, DOC_LAYERS);
    // Only the own layer's first cell is marked: the reader puts each marked
    // cell first, and a page listing its own layer twice (as a damaged file
    // may) would come back in another order.
    int main_written = 0;
    for (int i = 0; i < get_ptr_array_count(page->layers); ++i) {
        const DocumentLayer *layer = static_cast<const DocumentLayer *>(get_ptr_array_item(page->layers, i));
        const int main = !main_written && layer->id == page->own_layer_id;
        main_written = main_written || main;
        tabs(w, 4);
        putf(w, "<%s id=\"%d\"%s/>\n", tag(DOC_LAYER), layer->id, main ? " main=\"true\"" : "");
    }
    close_line(w, 3, DOC_LAYERS);
    if (page->action) text_line(w, 3, DOC_ACTION, page->action);
    // A hidden grid keeps what was chosen for it: Shift still snaps to it and
    // showing it again must give it back. Left at the defaults it writes
    // nothing, so such files stay as they were.
    if (page->grid.visible || !is_default_page_grid(&page->grid)) {
        open_line(w, 3, DOC_GRID);
        text_line(w, 4, DOC_VISIBLE, flag(page->grid.visible));
        text_line(w, 4, DOC_MAGNETIC, flag(page->grid.magnetic));
        text_line(w, 4, DOC_SHAPE, page->grid.shape >= 0 && page->grid.shape <= 2 ? GRID_SHAPE_NAMES[page->grid.shape]
                                                                                  : "UNKNOWN");
        char spacing[32];
        format_c_locale(spacing, sizeof spacing, "%g", finite_or_zero(page->grid.spacing));
        text_line(w, 4, DOC_SIZE, spacing);
        colour_line(w, 4, DOC_COLOR, page->grid.further);
        close_line(w, 3, DOC_GRID);
    }
    close_line(w, 2, DOC_PAGE);
}

static void write_structure(XmlWriter *w, CoreDocument *document, int with_current) {
    putf(w, "<%s format=\"0.1\">\n", tag(DOC_CPS_DOCUMENT_STRUCTURE));
    open_line(w, 1, DOC_LAYOUT);
    tabs(w, 2);
    putf(w, "<%s width=\"%gcm\" height=\"%gcm\"/>\n", tag(DOC_SIZE), finite_or_zero(document->page_width),
         finite_or_zero(document->page_height));
    close_line(w, 1, DOC_LAYOUT);
    open_line(w, 1, DOC_LAYERLIST);
    for (int i = 0; i < get_ptr_array_count(document->layers); ++i) {
        const DocumentLayer *layer = static_cast<const DocumentLayer *>(get_ptr_array_item(document->layers, i));
        tabs(w, 2);
        putf(w, "<%s id=\"%d\"", tag(DOC_LAYER), layer->id);
        if (layer->name) {
            put(w, " name=\"");
            escaped(w, layer->name, 1);
            put(w, "\"");
        }
        put(w, "/>\n");
    }
    close_line(w, 1, DOC_LAYERLIST);
    tabs(w, 1);
    if (with_current) putf(w, "<%s current=\"%d\">\n", tag(DOC_PAGELIST), document->current_page);
    else open_line(w, 0, DOC_PAGELIST);
    for (int i = 0; i < get_page_count(document); ++i)
        write_page(w, document, static_cast<const Page *>(get_ptr_array_item(document->pages, i)));
    close_line(w, 1, DOC_PAGELIST);
    close_line(w, 0, DOC_CPS_DOCUMENT_STRUCTURE);
}

static void write_settings(XmlWriter *w, CoreDocument *document) {
    putf(w, "<%s format=\"0.2\">\n", tag(DOC_CPS_SETTINGS));
    const struct { int id; const char *attribute; int on; } switches[4] = {
        {DOC_TOOLTIPS, "enabled", document->tooltips_enabled},
        {DOC_UNDOREDO, "enabled", document->undo_enabled},
        {DOC_PAGESBROWSER, "enabled", document->pages_browser_enabled},
        {DOC_BLOCKS, "realistic", document->blocks_realistic}};
    for (const auto &s : switches) {
        tabs(w, 1);
        putf(w, "<%s %s=\"%s\"/>\n", tag(s.id), s.attribute, flag(s.on));
    }
    text_line(w, 1, DOC_ANIMATED, flag(document->animated));
    const Figure *figure = document->figure;
    text_line(w, 1, DOC_LOCKED, flag(figure && figure->modes.move_lock_active && figure->modes.edit_lock_active));
    for (int kind = 0; kind < STYLE_KIND_COUNT; ++kind) {
        const StylePaletteEntry *entry = &document->style_palette[kind];
        const int values = STYLE_KIND_VALUES[kind];
        open_line(w, 1, DOC_ATTRIBUTES);
        text_line(w, 2, DOC_ID, STYLE_KIND_NAMES[kind]);
        if (values & WRITES_PEN_COLOR) colour_line(w, 2, DOC_PENCOLOR, entry->pen_color);
        if (values & WRITES_PEN_SIZE) int_line(w, 2, DOC_PENSIZE, entry->pen_size);
        if (values & WRITES_FILLED) text_line(w, 2, DOC_FILLED, flag(entry->filled));
        if (values & WRITES_FILL_COLOR) colour_line(w, 2, DOC_FILLCOLOR, entry->fill_color);
        if (values & WRITES_POINT_SHAPE) {
            const char *name = get_point_shape_name(entry->point_shape);
            if (name) text_line(w, 2, DOC_POINTSHAPE, name);
            else int_line(w, 2, DOC_POINTSHAPE, entry->point_shape);
        }
        if (values & WRITES_FONT) {
            text_line(w, 2, DOC_FONTFACE, document->default_font_name ? document->default_font_name : "");
            int_line(w, 2, DOC_FONTSIZE, document->default_font_size);
        }
        close_line(w, 1, DOC_ATTRIBUTES);
    }
    close_line(w, 0, DOC_CPS_SETTINGS);
}

// Images listed for the media panel or as 3D objects that no object uses are
// left out; an entry that is also a page background always stays.
static int is_dropped(CoreDocument *document, const MediaEntry *entry) {
    if (entry->groups & MEDIA_GROUP_BACKGROUNDS) return 0;
    if (!(entry->groups & (MEDIA_GROUP_IMAGES | MEDIA_GROUP_OBJECTS))) return 0;
    return is_media_unused(document, entry->type, entry->groups, entry->key);
}

static void write_media(XmlWriter *w, CoreDocument *document, int drop_unused) {
    putf(w, "\n<%s format=\"0.3\">\n", tag(DOC_CPS_MEDIALIST));
    for (int i = 0; i < get_ptr_array_count(document->media); ++i) {
        const MediaEntry *entry = static_cast<const MediaEntry *>(get_ptr_array_item(document->media, i));
        if (entry->type != MEDIA_IMAGE && entry->type != MEDIA_MODEL) continue;
        if (drop_unused && is_dropped(document, entry)) continue;
        const int id = entry->type == MEDIA_IMAGE ? DOC_IMAGE : DOC_MODEL3D;
        tabs(w, 1);
        putf(w, "<%s", tag(id));
        if (entry->groups & 7) {
            put(w, " group=\"");
            const char *names[3] = {"images", "objects", "backgrounds"};
            const char *separator = "";
            for (int bit = 0; bit < 3; ++bit)
                if (entry->groups & (1 << bit)) {
                    put(w, separator);
                    put(w, names[bit]);
                    separator = ",";
                }
            put(w, "\"");
        }
        put(w, ">\n");
        text_line(w, 2, DOC_MD5, entry->key);
        if (entry->file_name) text_line(w, 2, DOC_NAME, entry->file_name);
        if (entry->type == MEDIA_IMAGE) {
            tabs(w, 2);
            putf(w, "<%s encoding=\"base64\">\n", tag(DOC_VALUE));
            if (!w->failed && base64_encode_lines(&w->buffer, "\t\t", entry->size, entry->data) != 1) w->failed = 1;
            put(w, "\n");
            close_line(w, 2, DOC_VALUE);
        } else {
            // The stored <scene> text is itself XML and goes in as it is.
            put_bytes(w, entry->size, entry->data);
        }
        close_line(w, 1, id);
    }
    close_line(w, 0, DOC_CPS_MEDIALIST);
}

static void write_toolbar(XmlWriter *w, const ToolbarLayout *layout) {
    putf(w, "\n<%s format=\"0.1\">\n", tag(DOC_CPS_TOOLBAR));
    for (int group = 0; group < get_toolbar_group_count(layout); ++group) {
        const int size = get_toolbar_group_size(layout, group);
        if (size == 0) continue;
        open_line(w, 1, DOC_TOOLSET);
        for (int entry = 0; entry < size; ++entry)
            text_line(w, 2, DOC_TOOL, get_toolbar_entry_name(layout, group, entry));
        close_line(w, 1, DOC_TOOLSET);
    }
    close_line(w, 0, DOC_CPS_TOOLBAR);
}

static void write_stored_copy(XmlWriter *w, CoreDocument *document) {
    const int count = get_ptr_array_count(document->stored_copy);
    if (!w->failed && reserve_text_buffer(COPY_LINE_RESERVE * count, &w->buffer) != 1) w->failed = 1;
    putf(w, "<%s encoding=\"base64\" different=\"%s\">\n", tag(DOC_CPS_DOCUMENT_COPY), flag(document->copy_differs));
    for (int i = 0; i < count; ++i) {
        escaped(w, static_cast<const char *>(get_ptr_array_item(document->stored_copy, i)), 0);
        put(w, "\n");
    }
    close_line(w, 0, DOC_CPS_DOCUMENT_COPY);
}

static void write_declaration(XmlWriter *w) {
    put(w, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    open_line(w, 0, DOC_VUV_DATA);
}

// Hands the text out, or frees it when any append failed.
static int finish(XmlWriter *w, int *out_length, char **out_text) {
    if (w->failed) {
        free_text_buffer(&w->buffer);
        return 0;
    }
    // Never hand out a missing block for a successful write.
    if (!w->buffer.data && reserve_text_buffer(1, &w->buffer) != 1) {
        free_text_buffer(&w->buffer);
        return 0;
    }
    // Not part of the text: callers that read it as a string stop there.
    if (w->buffer.length >= w->buffer.capacity && reserve_text_buffer(1, &w->buffer) != 1) {
        free_text_buffer(&w->buffer);
        return 0;
    }
    w->buffer.data[w->buffer.length] = '\0';
    *out_length = w->buffer.length;
    *out_text = w->buffer.data;
    return 1;
}

// ---------------------------------------------------------------------------
// Entries.

// Stores the typing of an in-place text edit so far as an undo step of its
// own; the edit goes on, and what is typed next is the next step, which the
// edit's end commits. The step is the one the edit's own point opened (at the
// click that began it): a new point would leave out what that click made, and
// undoing would bring a new text back empty.
// Any other edit under way (a point dragged) is split the same way: undone
// to the save, the document is as saved.
static void end_edit_under_way(CoreDocument *document) {
    if (!is_text_editing(document->figure)) {
        split_open_undo_point(document);
        return;
    }
    if (!has_open_undo_point(document)) open_text_edit_undo_point(document, 0);
    commit_text_edit(document->figure);
    commit_undo_point(document);
    open_text_edit_undo_point(document, 0);
}

int save_document_xml(CoreDocument *document, int *out_length, char **out_text, int make_copy, int keep_copy,
                      int drop_unused_media) {
    if (out_length) *out_length = 0;
    if (out_text) *out_text = nullptr;
    if (!document || !document->figure || !out_length || !out_text) return 0;
    end_edit_under_way(document);

    const FigureWriteOptions options = {0, 1, 1, 0, 0, 0};
    char *figure_text = nullptr;
    int figure_length = 0;
    FigureObject **listed = nullptr;
    int listed_count = 0;
    uint32_t listed_flags = ~0u;
    if (write_figure_buffer_listed(document->figure, &options, &figure_length, &figure_text, &listed,
                                   &listed_count, &listed_flags) != 1)
        return 0;
    // The score's search walks the list; the flags the view text's walk saw,
    // or else the writer's array of the list's objects read with the ones
    // ahead fetched early, tell whether any can be it.
    int no_score = listed && listed_count == document->figure->objects->count;
    const int walk = listed_flags & STATE_SCORE;
    for (int i = 0; walk && no_score && i < listed_count; ++i) {
        if (i + 8 < listed_count) __builtin_prefetch(&listed[i + 8]->flags);
        if (listed[i]->flags & STATE_SCORE) no_score = 0;
    }
    release_block(listed);
    if (keep_copy && !make_copy) check_document_differs(document);

    XmlWriter w = {{0, 0, nullptr}, 0, 0, no_score};
    // The figure text is nearly all of the document: room for it at once
    // rather than a move of the whole buffer at each step of growth.
    // The block is left uncleared: every byte up to the length is written,
    // and finish ends the text with a NUL.
    const int first_capacity = figure_length < INT_MAX - 65536 ? figure_length + 65536 : 0;
    w.buffer.data = first_capacity > 0 ? static_cast<char *>(allocate_block((size_t)first_capacity)) : nullptr;
    if (w.buffer.data) w.buffer.capacity = first_capacity;
    else w.failed = 1;
    int major = 0, minor = 0, revision = 0, build = 0;
    get_application_version(&major, &minor, &revision, &build);
    write_declaration(&w);
    const int document_start = w.buffer.length;
    putf(&w, "<%s version=\"%d.%d.%d (%d)\" platform=\"Windows\">\n", tag(DOC_CPS_DOCUMENT), major, minor, revision,
         build);
    write_properties(&w, document);
    put(&w, "<![CDATA[\n");
    put_character_data(&w, figure_text, figure_length);
    release_block(figure_text);
    put(&w, "]]>\n\n");
    write_structure(&w, document, keep_copy && !make_copy);
    put(&w, "\n");
    write_settings(&w, document);
    if (document->toolbar_layout) write_toolbar(&w, document->toolbar_layout);
    if (document->media) write_media(&w, document, drop_unused_media);
    close_line(&w, 0, DOC_CPS_DOCUMENT);
    const int document_end = w.buffer.length;

    if (make_copy) {
        putf(&w, "<%s encoding=\"base64\" different=\"false\">\n", tag(DOC_CPS_DOCUMENT_COPY));
        if (!w.failed) {
            // The copy is encoded from a block of its own: the buffer moves while it grows.
            char *part = static_cast<char *>(allocate_copy(w.buffer.data + document_start,
                                                           (size_t)(document_end - document_start)));
            if (!part || base64_encode_lines(&w.buffer, "\t", document_end - document_start, part) != 1)
                w.failed = 1;
            release_block(part);
        }
        put(&w, "\n");
        close_line(&w, 0, DOC_CPS_DOCUMENT_COPY);
    } else if (keep_copy && document->stored_copy) {
        write_stored_copy(&w, document);
    }
    close_line(&w, 0, DOC_VUV_DATA);
    return finish(&w, out_length, out_text);
}

int write_structure_snapshot(CoreDocument *document, int *out_length, char **out_text) {
    if (out_length) *out_length = 0;
    if (out_text) *out_text = nullptr;
    if (!document || !out_length || !out_text) return 0;
    XmlWriter w = {{0, 0, nullptr}, 0, 1, 0};
    write_declaration(&w);
    write_structure(&w, document, 0);
    close_line(&w, 0, DOC_VUV_DATA);
    return finish(&w, out_length, out_text);
}

int is_xml_text(const char *text, int count) {
    if (!text || count < 0) return 0;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    for (int i = 0; i < count;) {
        unsigned c = s[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return 0;
        int n = c >= 0x80 ? xml_char_length(s + i, count - i) : 1;
        if (n == 0) return 0;
        i += n;
    }
    return 1;
}
