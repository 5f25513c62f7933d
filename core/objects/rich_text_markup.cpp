// The markup of rich text (see rich_text.h): the writer, the parser with its
// token scanner, and the font and reference frames that other texts build.
// Each tag, entity and character is read once, so that the text and the run
// positions cannot disagree.
#include "core/objects/rich_text.h"
#include "core/objects/rich_text_internal.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/core_memory.h"

#include <algorithm>
#include <limits.h>
#include <string.h>

// The tag name of each key's runs, in the order of RICH_TEXT_RUN_KEYS, and
// its closing tag: a wrap mark closes with nothing, and BBC and Val runs are
// never written.
static const char *const TAG_NAMES[RUN_KEY_COUNT] = {"FONT", "B", "I", "U", "wr", "FC", "BC", nullptr, "REF", nullptr};
static const char *const CLOSING_TAGS[RUN_KEY_COUNT] = {"</FONT>", "</B>", "</I>", "</U>", nullptr,
                                                        "</FC>",   "</BC>", nullptr, "</REF>", nullptr};

static void put_int(GrowingText *out, int value) {
    char digits[16];
    format_c_locale(digits, sizeof digits, "%d", value);
    append_growing_text(out, digits);
}

// Writes nothing when the run has no value of its form.
static void put_opening_tag(GrowingText *out, const TextRun *run) {
    switch (run_key_index(run->key)) {
    case RUN_KEY_FONT: {
        double size;
        const char *face;
        if (!read_font_run(run, &size, &face)) return;
        append_growing_text(out, "<FONT face=\"");
        append_growing_text(out, face);
        append_growing_text(out, "\" size=\"");
        put_int(out, is_writable_font_size(size) ? (int)size : 0);
        append_growing_text(out, "\">");
        return;
    }
    case RUN_KEY_BOLD: append_growing_text(out, "<B>"); return;
    case RUN_KEY_ITALIC: append_growing_text(out, "<I>"); return;
    case RUN_KEY_UNDERLINE: append_growing_text(out, "<U>"); return;
    case RUN_KEY_WRAP: append_growing_text(out, "<wr/>"); return;
    case RUN_KEY_FORE_COLOR:
    case RUN_KEY_BACK_COLOR: {
        int rgba[4];
        if (!read_color_run(run, rgba)) return;
        char attribute[64];
        format_c_locale(attribute, sizeof attribute, "%d %d %d %d", rgba[0], rgba[1], rgba[2], rgba[3]);
        append_growing_text(out, run_has_key(run, RUN_KEY_FORE_COLOR) ? "<FC color=\"" : "<BC color=\"");
        append_growing_text(out, attribute);
        append_growing_text(out, "\">");
        return;
    }
    case RUN_KEY_OBJECT_REF: {
        int flag, slot;
        if (!read_object_ref_run(run, &flag, &slot)) return;
        append_growing_text(out, "<REF ref=\"");
        put_int(out, slot);
        append_growing_text(out, "\">");
        return;
    }
    default: return;
    }
}

static void put_closing_tag(GrowingText *out, const TextRun *run) {
    int which = run_key_index(run->key);
    if (which < 0 || !CLOSING_TAGS[which]) return;
    append_growing_text(out, CLOSING_TAGS[which]);
}

// Runs whose tags the markup carries: not BBC or Val, not a run without the
// value of its form, not a reference whose character is gone.
static bool is_written(const TextRun *run, int chars) {
    if (run->start < 0 || run->length < 0 || (long long)run->start + run->length > chars) return false;
    switch (run_key_index(run->key)) {
    case RUN_KEY_FONT: return read_font_run(run, nullptr, nullptr) != 0;
    case RUN_KEY_BOLD: case RUN_KEY_ITALIC: case RUN_KEY_UNDERLINE: case RUN_KEY_WRAP: return true;
    case RUN_KEY_FORE_COLOR: case RUN_KEY_BACK_COLOR: {
        int rgba[4];
        return read_color_run(run, rgba) != 0;
    }
    case RUN_KEY_OBJECT_REF: return run->length > 0 && read_object_ref_run(run, nullptr, nullptr);
    default: return false;
    }
}

static bool has_closing_tag(const TextRun *run) {
    int which = run_key_index(run->key);
    return which >= 0 && CLOSING_TAGS[which];
}

static bool closes_earlier(const TextRun *a, const TextRun *b) {
    long long end_a = (long long)a->start + a->length, end_b = (long long)b->start + b->length;
    if (end_a != end_b) return end_a < end_b;
    return run_closes_before(a, b);
}

static void put_character(GrowingText *out, const char *at, int length) {
    switch (*at) {
    case '\t': append_growing_text(out, "<tab/>"); return;
    case '\n': append_growing_text(out, "<br/>"); return;
    case '&': append_growing_text(out, "&amp;"); return;
    case '<': append_growing_text(out, "&lt;"); return;
    case '>': append_growing_text(out, "&gt;"); return;
    default: append_growing_bytes(out, at, (size_t)length); return;
    }
}

int write_rich_text_markup(const RichText *rt, char **out) {
    if (!out) return 0;
    *out = nullptr;
    if (!rt) return 0;
    const char *text = rt->text ? rt->text : "";
    int chars = count_text_characters(text);

    int written = 0;
    for (const TextRun *run = rt->runs; run; run = run->next) written += is_written(run, chars);
    // Opening order for all runs; closing order for those with characters;
    // runs of length 0 close at once, in the reverse of their opening.
    TextRun **opens = nullptr, **closes = nullptr, **empties = nullptr;
    if (written > 0) {
        opens = static_cast<TextRun **>(allocate_block(3 * (size_t)written * sizeof(TextRun *)));
        if (!opens) return 0;
        closes = opens + written;
        empties = closes + written;
    }
    // Runs alike in every sort key open oldest first and close newest first,
    // so that reading the markup back rebuilds them in their chain order.
    int open_count = 0, close_count = 0;
    for (TextRun *run = rt->runs; run; run = run->next) {
        if (!is_written(run, chars)) continue;
        opens[open_count++] = run;
        if (run->length > 0 && has_closing_tag(run)) closes[close_count++] = run;
    }
    std::reverse(opens, opens + open_count);
    std::stable_sort(opens, opens + open_count, run_opens_before);
    std::stable_sort(closes, closes + close_count, closes_earlier);

    GrowingText markup = {};
    int next_open = 0, next_close = 0;
    const char *at = text;
    for (int p = 0;; ++p) {
        int empty_count = 0;
        for (; next_open < open_count && opens[next_open]->start == p; ++next_open) {
            put_opening_tag(&markup, opens[next_open]);
            if (opens[next_open]->length == 0 && has_closing_tag(opens[next_open]))
                empties[empty_count++] = opens[next_open];
        }
        while (empty_count > 0) put_closing_tag(&markup, empties[--empty_count]);
        if (p >= chars) break;
        // A byte that starts no valid sequence cannot be in the text
        // (invariant (1)); were it there, it would be dropped.
        int length = 0;
        while (*at && !(length = valid_utf8_sequence_at(at))) ++at;
        if (!*at) break;
        put_character(&markup, at, length);
        at += length;
        for (; next_close < close_count && closes[next_close]->start + closes[next_close]->length == p + 1;
             ++next_close)
            put_closing_tag(&markup, closes[next_close]);
    }
    release_block(opens);
    if (markup.failed) {
        release_growing_text(&markup);
        return 0;
    }
    *out = markup.data;
    return 1;
}

char *wrap_in_font_markup(const char *face, int size, const char *markup) {
    GrowingText out = {};
    if (face) {
        if (!is_writable_font_face(face)) return nullptr;
        append_growing_text(&out, "<FONT face=\"");
        append_growing_text(&out, face);
        append_growing_text(&out, "\" size=\"");
        put_int(&out, size);
        append_growing_text(&out, "\">");
    }
    append_growing_text(&out, markup);
    if (face) append_growing_text(&out, "</FONT>");
    if (out.failed) {
        release_growing_text(&out);
        return nullptr;
    }
    return out.data ? out.data : duplicate_text("");
}

char *build_reference_list_markup(int size, const char *face, int count, const int *link_slots) {
    if (count < 0 || (count > 0 && !link_slots)) return nullptr;
    GrowingText refs = {};
    if (count > 1) append_growing_text(&refs, "(");
    for (int i = 0; i < count; ++i) {
        if (i > 0) append_growing_text(&refs, ", ");
        append_growing_text(&refs, "<REF ref=\"");
        put_int(&refs, link_slots[i]);
        append_growing_text(&refs, "\">-</REF>");
    }
    if (count > 1) append_growing_text(&refs, ")");
    if (refs.failed) {
        release_growing_text(&refs);
        return nullptr;
    }
    char *markup = wrap_in_font_markup(face, size, refs.data ? refs.data : "");
    release_growing_text(&refs);
    return markup;
}

// ---------------------------------------------------------------------------
// Markup parser

enum MarkupTokenType {
    TOKEN_END,
    TOKEN_NAME,
    TOKEN_INTEGER,
    TOKEN_QUOTED,
    TOKEN_UNTERMINATED,  // a quote without its closing quote: no rule takes it
    TOKEN_SYMBOL,        // = ( ) < > , /
    TOKEN_INVALID
};

struct MarkupToken {
    int type;
    const char *begin;  // names, integers, symbols: the token; quoted: inside the quotes
    int length;
};

// Longer tag names are refused, as faces are (RICH_TEXT_MAX_FACE_BYTES).
static const int MARKUP_MAX_NAME_BYTES = 127;

static bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The next token of a tag's content [at, end); returns where the scan goes on.
static const char *scan_markup_token(const char *at, const char *end, MarkupToken *token) {
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')) ++at;
    token->begin = at;
    token->length = 0;
    if (at >= end) {
        token->type = TOKEN_END;
        return at;
    }
    const char *from = at;
    if (strchr("=()<>,/", *at)) {
        token->type = TOKEN_SYMBOL;
        token->length = 1;
        return at + 1;
    }
    if (*at == '"') {
        const char *close = static_cast<const char *>(memchr(at + 1, '"', (size_t)(end - at - 1)));
        if (!close) {
            token->type = TOKEN_UNTERMINATED;
            return end;
        }
        token->type = TOKEN_QUOTED;
        token->begin = at + 1;
        token->length = (int)(close - at - 1);
        return close + 1;
    }
    if (*at >= '0' && *at <= '9') {
        while (at < end && *at >= '0' && *at <= '9') ++at;
        token->type = TOKEN_INTEGER;
    } else if (is_ascii_letter(*at)) {
        while (at < end && (is_ascii_letter(*at) || *at == '-')) ++at;
        token->type = TOKEN_NAME;
    } else {
        token->type = TOKEN_INVALID;
        return at + 1;
    }
    token->length = (int)(at - from);
    return at;
}

static bool token_is(const MarkupToken *token, int type, const char *text) {
    if (token->type != type) return false;
    size_t n = strlen(text);
    return (size_t)token->length == n && memcmp(token->begin, text, n) == 0;
}

// Reads one int as "%d" does (blanks, a sign, digits) from [*at, end); false,
// and nothing read, when there is none or it does not fit an int.
static bool read_int(const char **at, const char *end, int *out) {
    const char *s = *at;
    while (s < end && (*s == ' ' || (*s >= '\t' && *s <= '\r'))) ++s;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) negative = *s++ == '-';
    if (s >= end || *s < '0' || *s > '9') return false;
    long long value = 0;
    for (; s < end && *s >= '0' && *s <= '9'; ++s) {
        value = value * 10 + (*s - '0');
        if (value > (long long)INT_MAX + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    *out = (int)value;
    *at = s;
    return true;
}

// Reads `name = "..."`: the quoted token, or false.
static bool read_attribute(const char **at, const char *end, const char *name, MarkupToken *quoted) {
    MarkupToken token;
    *at = scan_markup_token(*at, end, &token);
    if (!token_is(&token, TOKEN_NAME, name)) return false;
    *at = scan_markup_token(*at, end, &token);
    if (!token_is(&token, TOKEN_SYMBOL, "=")) return false;
    *at = scan_markup_token(*at, end, quoted);
    return quoted->type == TOKEN_QUOTED;
}

// Runs opened by tags and not closed yet, per key: the innermost on top.
struct OpenRuns {
    TextRun **items;
    int count;
    int capacity;
};

struct MarkupParser {
    GrowingText text;
    int chars;          // characters of the text so far: where a tag's run starts
    TextRun *runs;      // newest first
    OpenRuns open[RUN_KEY_COUNT];
    bool no_memory;
};

static bool push_open(OpenRuns *stack, TextRun *run) {
    if (stack->count == stack->capacity) {
        if (stack->capacity > INT_MAX / 2) return false;
        int capacity = stack->capacity ? stack->capacity * 2 : 8;
        TextRun **items =
            static_cast<TextRun **>(reallocate_block((size_t)capacity * sizeof(TextRun *), stack->items));
        if (!items) return false;
        stack->items = items;
        stack->capacity = capacity;
    }
    stack->items[stack->count++] = run;
    return true;
}

// Adds a run at the current character, taking value (none is a failed
// allocation but for a wrap mark); the run of an opening tag stays open.
static bool add_parsed_run(MarkupParser *parser, int which, unsigned char *value, int length, bool open) {
    TextRun *run = value || which == RUN_KEY_WRAP ? make_text_run(which, value, parser->chars, length) : nullptr;
    if (!run || (open && !push_open(&parser->open[which], run))) {
        if (run) free_text_run(run);
        parser->no_memory = true;
        return false;
    }
    run->next = parser->runs;
    parser->runs = run;
    return true;
}

static void add_parsed_character(MarkupParser *parser, const char *bytes, int length) {
    append_growing_bytes(&parser->text, bytes, (size_t)length);
    ++parser->chars;
}

// The key whose tags bear the name, or -1.
static int key_of_tag(const MarkupToken *name) {
    for (int which = 0; which < RUN_KEY_COUNT; ++which)
        if (TAG_NAMES[which] && token_is(name, TOKEN_NAME, TAG_NAMES[which])) return which;
    return -1;
}

// Closes the innermost open run of the tag's key; only the tags that leave
// their run open have any ("</REF>" closes nothing, nor does an unknown name).
static bool parse_closing_tag(MarkupParser *parser, const char *at, const char *end) {
    MarkupToken name;
    scan_markup_token(at, end, &name);
    if (name.type != TOKEN_NAME) return false;
    int which = key_of_tag(&name);
    if (which >= 0 && parser->open[which].count > 0) {
        TextRun *run = parser->open[which].items[--parser->open[which].count];
        run->length = parser->chars - run->start;
    }
    return true;
}

// One tag's content [at, end) at the current character: false when the tag
// is rejected (the parse then fails) or memory runs out.
static bool parse_rich_text_tag(MarkupParser *parser, const char *at, const char *end) {
    MarkupToken first;
    at = scan_markup_token(at, end, &first);
    if (first.type == TOKEN_INVALID) return true;  // "<!...>", "<?...>": not ours
    if (token_is(&first, TOKEN_SYMBOL, "/")) return parse_closing_tag(parser, at, end);
    if (first.type != TOKEN_NAME || first.length > MARKUP_MAX_NAME_BYTES) return false;

    if (token_is(&first, TOKEN_NAME, "FONT")) {
        MarkupToken face, size;
        if (!read_attribute(&at, end, "face", &face) || face.length > RICH_TEXT_MAX_FACE_BYTES) return false;
        if (!read_attribute(&at, end, "size", &size)) return false;
        const char *digits = size.begin;
        int points = 0;
        read_int(&digits, size.begin + size.length, &points);
        char name[RICH_TEXT_MAX_FACE_BYTES + 1];
        memcpy(name, face.begin, (size_t)face.length);
        name[face.length] = '\0';
        return add_parsed_run(parser, RUN_KEY_FONT, make_font_run_value(name, points), -1, true);
    }
    if (token_is(&first, TOKEN_NAME, "REF")) {
        MarkupToken slot;
        if (!read_attribute(&at, end, "ref", &slot)) return false;
        const char *digits = slot.begin;
        int link_slot = 0;
        read_int(&digits, slot.begin + slot.length, &link_slot);
        return add_parsed_run(parser, RUN_KEY_OBJECT_REF, make_ref_run_value(0, link_slot), 1, false);
    }
    bool line_feed = token_is(&first, TOKEN_NAME, "br");
    bool tab = token_is(&first, TOKEN_NAME, "tab");
    bool wrap = token_is(&first, TOKEN_NAME, "wr");
    if (line_feed || tab || wrap) {
        MarkupToken slash;
        scan_markup_token(at, end, &slash);
        if (!token_is(&slash, TOKEN_SYMBOL, "/")) return false;
        if (wrap) return add_parsed_run(parser, RUN_KEY_WRAP, nullptr, 0, false);
        add_parsed_character(parser, line_feed ? "\n" : "\t", 1);
        return true;
    }
    bool fore = token_is(&first, TOKEN_NAME, "FC");
    if (fore || token_is(&first, TOKEN_NAME, "BC")) {
        MarkupToken color;
        if (!read_attribute(&at, end, "color", &color)) return false;
        // As "%d %d %d %d" reads: components stop at the first that does not
        // read; a missing alpha is 1, other missing components 0.
        int rgba[4] = {0, 0, 0, 1};
        const char *digits = color.begin;
        for (int i = 0; i < 4 && read_int(&digits, color.begin + color.length, &rgba[i]); ++i) {
        }
        int which = fore ? RUN_KEY_FORE_COLOR : RUN_KEY_BACK_COLOR;
        return add_parsed_run(parser, which, make_color_run_value(rgba), -1, true);
    }
    int which = key_of_tag(&first);
    if (which == RUN_KEY_BOLD || which == RUN_KEY_ITALIC || which == RUN_KEY_UNDERLINE)
        return add_parsed_run(parser, which, make_flag_run_value(1), -1, true);
    return true;  // "<b>", "<P>": not ours
}

// The entity [at, end) between '&' and ';': its character, or none.
static const char *entity_character(const char *at, const char *end) {
    static const struct {
        const char *name;
        const char *character;
    } ENTITIES[] = {{"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"nl", "\n"}};
    for (const auto &entity : ENTITIES) {
        size_t n = strlen(entity.name);
        if ((size_t)(end - at) == n && memcmp(at, entity.name, n) == 0) return entity.character;
    }
    return nullptr;
}

static void free_parser(MarkupParser *parser, bool keep_results) {
    for (OpenRuns &stack : parser->open) release_block(stack.items);
    if (keep_results) return;
    release_growing_text(&parser->text);
    free_run_chain(parser->runs);
    parser->runs = nullptr;
}

int parse_rich_text_markup(RichText *rt, const char *markup) {
    if (!rt) return 0;
    clear_rich_text(rt);
    if (!markup || !*markup) return 1;
    // Characters are counted in an int.
    if (strlen(markup) >= (size_t)INT_MAX) return 0;

    MarkupParser parser = {};
    const char *at = markup;
    bool ok = true;
    while (ok && *at) {
        if (*at == '<') {
            const char *close = strchr(at + 1, '>');
            ok = close && parse_rich_text_tag(&parser, at + 1, close);
            at = close ? close + 1 : at;
        } else if (*at == '&') {
            const char *semicolon = strchr(at + 1, ';');
            ok = semicolon != nullptr;
            if (!ok) break;
            const char *character = entity_character(at + 1, semicolon);
            if (character) add_parsed_character(&parser, character, 1);
            at = semicolon + 1;
        } else {
            int length = valid_utf8_sequence_at(at);
            if (length) add_parsed_character(&parser, at, length);
            at += length ? length : 1;
        }
        if (parser.no_memory || parser.text.failed) ok = false;
    }
    if (!ok) {
        free_parser(&parser, false);
        return 0;
    }
    // Tags left open close at the end; a reference with no character after
    // it covers nothing and goes.
    for (OpenRuns &stack : parser.open) {
        for (int i = 0; i < stack.count; ++i) stack.items[i]->length = parser.chars - stack.items[i]->start;
    }
    int chars = parser.chars;
    remove_runs(&parser.runs, [chars](const TextRun *run) { return run->start >= chars && run->length > 0; });
    free_parser(&parser, true);
    rt->text = parser.text.data;
    rt->runs = parser.runs;
    return 1;
}
