// The definition text of multiple-choice questions: writing it from the
// payload, reading it back whole or not at all, and the question's fonts.
#include "core/objects/mcq_config.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/core_memory.h"
#include "core/base/number_value.h"

#include <limits.h>
#include <math.h>
#include <string.h>

static const char *const kDefaultFont = "Arial";
static const int kDefaultFontSize = 18;

// An empty buffer reads as "", so writers and font readers never hand out null.
static const char *text_of(const StringBuffer *buffer) { return buffer->data ? buffer->data : ""; }

// Frees the three buffers only; the McqResponse record stays with whoever holds it.
static void free_response(McqResponse *response) {
    free_string_buffer(&response->text);
    free_string_buffer(&response->font_name);
    free_string_buffer(&response->font_style);
}

// Frees each response's buffers, then the array itself. The loop skips a null array.
static void free_responses(McqResponse *responses, int count) {
    for (int i = 0; i < count && responses; ++i) free_response(&responses[i]);
    release_block(responses);
}

// The layout borrows the question's texts: it goes whenever they change.
static void drop_layout(McqData *question) {
    release_block(question->parts);
    question->parts = nullptr;
    question->part_count = 0;
}

// A new buffer holding a copy of text; 1 for an empty text (no data).
static int copy_into_buffer(const char *text, StringBuffer *out) {
    zero_block(sizeof *out, out);
    return assign_string_buffer(out, text ? text : "");
}

// Takes the response over when the array grows; 0, the response left with
// the caller, when memory runs out.
static int append_response(McqData *question, McqResponse *response) {
    // Grows by one slot per call, up to MCQ_MAX_RESPONSES. The record is copied by value, so its
    // buffers now belong to the array. question->responses is replaced only when the new block
    // exists.
    if (question->response_count >= MCQ_MAX_RESPONSES) return 0;
    McqResponse *grown = static_cast<McqResponse *>(
        reallocate_block(sizeof(McqResponse) * (size_t)(question->response_count + 1), question->responses));
    if (!grown) return 0;
    grown[question->response_count++] = *response;
    question->responses = grown;
    return 1;
}

// A correct response scores 1.0 and any other 0.0, with the default font and an empty style. On
// failure its buffers are freed and the question, layout included, is unchanged.
int add_mcq_response(McqData *question, const char *text, int correct) {
    if (!question) return 0;
    McqResponse response;
    zero_block(sizeof response, &response);
    response.font_size = kDefaultFontSize;
    response.correct = correct ? 1 : 0;
    response.value = correct ? 1.0 : 0.0;
    if (copy_into_buffer(text, &response.text) && copy_into_buffer(kDefaultFont, &response.font_name) &&
        append_response(question, &response)) {
        drop_layout(question);
        return 1;
    }
    free_response(&response);
    return 0;
}

int set_default_mcq_question(McqData *question) {
    if (!question) return 0;
    StringBuffer text;
    // The new text is made before the old one is freed, so a failed copy leaves the question as it
    // was.
    if (!copy_into_buffer("Question...", &text)) return 0;
    free_string_buffer(&question->question);
    question->question = text;
    drop_layout(question);
    return 1;
}

int store_mcq_fonts(const char *font_name, int size, McqData *question, const char *style) {
    if (!question) return 0;
    const char *name = font_name && *font_name ? font_name : kDefaultFont;
    // A null or empty name takes "Arial", and a size of 0 or below takes 18.
    if (size <= 0) size = kDefaultFontSize;
    // Every copy is made before anything changes: names and styles of the
    // question, then of each response.
    int count = 2 * (question->response_count + 1);
    // Pairs of name and style: the question's pair is at 0 and 1, and response i's pair at 2i+2
    // and 2i+3. For example, 2 responses need 6 buffers.
    StringBuffer *copies = static_cast<StringBuffer *>(alloc_zeroed_block(sizeof(StringBuffer) * (size_t)count));
    int made = copies != nullptr;
    for (int i = 0; made && i < count; i += 2)
        made = copy_into_buffer(name, &copies[i]) && copy_into_buffer(style, &copies[i + 1]);
    if (!made) {
        for (int i = 0; copies && i < count; ++i) free_string_buffer(&copies[i]);
        release_block(copies);
        return 0;
    }
    free_string_buffer(&question->font_name);
    free_string_buffer(&question->font_style);
    question->font_name = copies[0];
    question->font_style = copies[1];
    question->font_size = size;
    for (int i = 0; i < question->response_count; ++i) {
        McqResponse *response = &question->responses[i];
        free_string_buffer(&response->font_name);
        free_string_buffer(&response->font_style);
        response->font_name = copies[2 * i + 2];
        response->font_style = copies[2 * i + 3];
        response->font_size = size;
    }
    // Only the array goes; its buffers were moved into the question and responses.
    release_block(copies);
    drop_layout(question);
    return 1;
}

// The defaults are written first. The question's font wins when its name is non-empty; otherwise
// the first response with a name supplies name and style. A size of 0 or below is replaced by the
// first positive response size. The returned texts borrow the question's buffers.
int read_mcq_font(const McqData *question, const char **out_name, const char **out_style, int *out_size) {
    if (out_name) *out_name = kDefaultFont;
    if (out_style) *out_style = "";
    if (out_size) *out_size = kDefaultFontSize;
    if (!question) return 0;
    const StringBuffer *name = nullptr, *style = nullptr;
    int size = question->font_size;
    if (question->font_name.length > 0) {
        name = &question->font_name;
        style = &question->font_style;
    }
    for (int i = 0; i < question->response_count; ++i) {
        const McqResponse *response = &question->responses[i];
        if (!name && response->font_name.length > 0) {
            name = &response->font_name;
            style = &response->font_style;
        }
        if (size <= 0 && response->font_size > 0) size = response->font_size;
    }
    if (out_name && name) *out_name = text_of(name);
    if (out_style && style) *out_style = text_of(style);
    if (out_size && size > 0) *out_size = size;
    return 1;
}

// ---------------------------------------------------------------------------
// Writing.

// name="value" with a backslash before each backslash and double quote;
// a comma before every attribute but the first of its statement.
static int append_attribute(StringBuffer *out, const char *name, const char *value, int first) {
    if ((!first && !append_char_to_string_buffer(',', out)) || !append_to_string_buffer(name, out) ||
        !append_to_string_buffer("=\"", out))
        return 0;
    for (const char *p = value ? value : ""; *p; ++p)
        if (((*p == '\\' || *p == '"') && !append_char_to_string_buffer('\\', out)) ||
            !append_char_to_string_buffer(*p, out))
            return 0;
    return append_char_to_string_buffer('"', out);
}

// Never the first attribute, so a comma always precedes it. 16 bytes hold any 32-bit int in
// decimal.
static int append_int_attribute(StringBuffer *out, const char *name, int value) {
    char digits[16];
    format_c_locale(digits, sizeof digits, "%d", value);
    return append_attribute(out, name, digits, 0);
}

// The attributes text, font_name, font_style and font_size.
static int append_font_texts(StringBuffer *out, const StringBuffer *text, const StringBuffer *name,
                             const StringBuffer *style, int size) {
    // text opens the statement, so it is the only attribute written without a leading comma.
    return append_attribute(out, "text", text_of(text), 1) && append_attribute(out, "font_name", text_of(name), 0) &&
           append_attribute(out, "font_style", text_of(style), 0) && append_int_attribute(out, "font_size", size);
}

static int append_response_statement(StringBuffer *out, const McqResponse *response) {
    // The value is formatted into its own buffer before the statement starts. That buffer is freed
    // on success and failure alike.
    StringBuffer value;
    zero_block(sizeof value, &value);
    int ok = append_figure_number(response->value, &value) && append_to_string_buffer("response(", out) &&
             append_font_texts(out, &response->text, &response->font_name, &response->font_style,
                               response->font_size) &&
             append_attribute(out, "check", response->checked ? "on" : "off", 0) &&
             append_attribute(out, "correct", response->correct ? "on" : "off", 0) &&
             append_attribute(out, "value", text_of(&value), 0) && append_to_string_buffer(");", out);
    free_string_buffer(&value);
    return ok;
}

// Writes config(type="...",button="...");question(...); followed by one response(...); per
// response. Any type other than MCQ_UNIQUE is written as "multiple", and any button other than
// MCQ_RADIO as "checkbox". The returned text is the buffer's data and passes to the caller.
int write_mcq_config(const McqData *question, char **out_text) {
    if (!out_text) return 0;
    *out_text = nullptr;
    if (!question) return 0;
    StringBuffer out;
    zero_block(sizeof out, &out);
    int ok = append_to_string_buffer("config(", &out) &&
             append_attribute(&out, "type", question->type == MCQ_UNIQUE ? "unique" : "multiple", 1) &&
             append_attribute(&out, "button", question->button == MCQ_RADIO ? "radio" : "checkbox", 0) &&
             append_to_string_buffer(");question(", &out) &&
             append_font_texts(&out, &question->question, &question->font_name, &question->font_style,
                               question->font_size) &&
             append_to_string_buffer(");", &out);
    for (int i = 0; ok && i < question->response_count; ++i)
        ok = append_response_statement(&out, &question->responses[i]);
    if (!ok) {
        free_string_buffer(&out);
        return 0;
    }
    *out_text = out.data;
    return 1;
}

// ---------------------------------------------------------------------------
// Reading.

enum McqKey { KEY_TYPE, KEY_BUTTON, KEY_TEXT, KEY_FONT_NAME, KEY_FONT_STYLE, KEY_FONT_SIZE,
              // The order must match kKeyNames, which values[] is indexed by.
              KEY_CHECK, KEY_CORRECT, KEY_VALUE, KEY_COUNT };
static const char *const kKeyNames[KEY_COUNT] = {"type",      "button", "text",    "font_name", "font_style",
                                                 "font_size", "check",  "correct", "value"};

// A value as it stands in the text, escapes and all, between its quotes.
struct RawValue {
    // Points into the source text: not terminated, with escapes still in place.
    const char *start;
    int length;
    // Set for the first occurrence of a key only; later repeats are skipped.
    int found;
};

// One statement: its name and the first value of each known attribute.
struct Statement {
    const char *name;
    int name_length;
    // Unknown keys are parsed but not stored.
    RawValue values[KEY_COUNT];
};

static int is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

static const char *skip_blanks(const char *p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return p;
}

static const char *read_word(const char *p, const char **out_start, int *out_length) {
    *out_start = p;
    while (is_word_char(*p)) ++p;
    *out_length = (int)(p - *out_start);
    return p;
}

static int word_is(const char *start, int length, const char *word) {
    // Comparing lengths first keeps a prefix from matching, so "text" does not match "text_x".
    return (int)strlen(word) == length && strncmp(start, word, (size_t)length) == 0;
}

// Reads the statement at p into out; the position after its ";", or none
// when it is not well formed.
static const char *read_statement(const char *p, Statement *out) {
    // Accepts name ( key="value" , ... ) ; with blanks between tokens and empty parentheses
    // allowed.
    zero_block(sizeof *out, out);
    p = read_word(p, &out->name, &out->name_length);
    if (out->name_length == 0) return nullptr;
    p = skip_blanks(p);
    if (*p++ != '(') return nullptr;
    p = skip_blanks(p);
    if (*p != ')') {
        for (;;) {
            const char *key = nullptr;
            int key_length = 0;
            p = skip_blanks(read_word(skip_blanks(p), &key, &key_length));
            if (key_length == 0 || *p++ != '=') return nullptr;
            p = skip_blanks(p);
            if (*p++ != '"') return nullptr;
            const char *start = p;
            while (*p && *p != '"') p += (*p == '\\' && p[1]) ? 2 : 1;
            if (*p != '"') return nullptr;
            for (int k = 0; k < KEY_COUNT; ++k)
                if (!out->values[k].found && word_is(key, key_length, kKeyNames[k]))
                    out->values[k] = RawValue{start, (int)(p - start), 1};
            p = skip_blanks(p + 1);
            if (*p == ')') break;
            if (*p++ != ',') return nullptr;
        }
    }
    // p sits on ")" here after both the empty list and the break, so p + 1 steps past it.
    p = skip_blanks(p + 1);
    return *p == ';' ? p + 1 : nullptr;
}

// The value with its escapes removed, as a new buffer; 0 when it is too long
// or memory runs out.
static int unescape_value(const RawValue *value, StringBuffer *out) {
    zero_block(sizeof *out, out);
    // A missing or empty value gives an empty buffer and still succeeds.
    if (!value->found || value->length == 0) return 1;
    char *text = static_cast<char *>(allocate_block((size_t)value->length + 1));
    if (!text) return 0;
    int length = 0;
    for (int i = 0; i < value->length; ++i) {
        // read_statement left every backslash of a value followed by a character inside it, so i
        // stays below length.
        if (value->start[i] == '\\') ++i;
        text[length++] = value->start[i];
    }
    text[length] = '\0';
    // The limit applies to the unescaped length. For example, the raw a\"b (4 bytes) becomes a"b
    // with length 3 and capacity 5.
    if (length > MCQ_MAX_TEXT_LENGTH) {
        release_block(text);
        return 0;
    }
    out->data = text;
    out->length = length;
    out->capacity = value->length + 1;
    return 1;
}

static int raw_is(const RawValue *value, const char *word) {
    return value->found && word_is(value->start, value->length, word);
}

// A decimal integer; missing, empty or not above 0: the default size.
static int read_font_size(const RawValue *value, int *out) {
    *out = kDefaultFontSize;
    if (!value->found || value->length == 0) return 1;
    const char *p = value->start, *end = value->start + value->length;
    int negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (p == end) return 0;
    long long size = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9') return 0;
        size = size * 10 + (*p - '0');
        if (size > INT_MAX) return 0;
    }
    if (!negative && size > 0) *out = (int)size;
    return 1;
}

// A finite number in the C locale; missing or empty: 0.
static int read_value(const RawValue *value, double *out) {
    *out = 0.0;
    if (!value->found || value->length == 0) return 1;
    // A value written with many digits reads too: a long one is copied aside.
    char room[64];
    // Values shorter than 64 bytes are terminated on the stack; longer ones get a block of their
    // own.
    char *digits = value->length < (int)sizeof room
                       ? room
                       : static_cast<char *>(allocate_block((size_t)value->length + 1));
    if (!digits) return 0;
    memcpy(digits, value->start, (size_t)value->length);
    digits[value->length] = '\0';
    char c = digits[0];
    // Neither blanks, words ("nan", "inf") nor hexadecimal forms.
    int ok = ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') && !strpbrk(digits, "xX");
    char *end = nullptr;
    const double number = ok ? parse_c_locale_double(digits, &end) : 0.0;
    ok = ok && end && !*end && isfinite(number);
    if (digits != room) release_block(digits);
    if (ok) *out = number;
    return ok;
}

// The texts and font of a question or response statement.
static int read_font_texts(const Statement *s, StringBuffer *text, StringBuffer *name, StringBuffer *style,
                           int *size) {
    if (!unescape_value(&s->values[KEY_TEXT], text) || !unescape_value(&s->values[KEY_FONT_NAME], name) ||
        !unescape_value(&s->values[KEY_FONT_STYLE], style) || !read_font_size(&s->values[KEY_FONT_SIZE], size))
        return 0;
    // An empty font name falls back to "Arial", so every question and response read here has a
    // name.
    return name->length > 0 || copy_into_buffer(kDefaultFont, name);
}

// Releases what a draft owns; its fields are the parts of a payload that a
// definition text replaces.
static void free_draft(McqData *draft) {
    // Frees the fields a definition text supplies; the layout is left to drop_layout.
    free_string_buffer(&draft->question);
    free_string_buffer(&draft->font_name);
    free_string_buffer(&draft->font_style);
    free_responses(draft->responses, draft->response_count);
}

static int read_response(const Statement *s, McqData *draft) {
    McqResponse response;
    zero_block(sizeof response, &response);
    int ok = read_font_texts(s, &response.text, &response.font_name, &response.font_style, &response.font_size) &&
             read_value(&s->values[KEY_VALUE], &response.value);
    // Only the exact word on counts; off, a missing key or anything else reads as 0.
    response.checked = raw_is(&s->values[KEY_CHECK], "on");
    response.correct = raw_is(&s->values[KEY_CORRECT], "on");
    if (ok && append_response(draft, &response)) return 1;
    free_response(&response);
    return 0;
}

// Reads the whole text into the draft; 0 when it is damaged or memory runs out.
static int read_definition(const char *text, McqData *draft) {
    // Only the first config and question statements count and later ones are skipped. Every
    // response is appended, and other statement names are parsed and ignored. A config without
    // type or button keeps the draft's seeded values.
    int statements = 0, question_read = 0, config_read = 0;
    const char *p = skip_blanks(text);
    while (*p) {
        Statement s;
        p = read_statement(p, &s);
        if (!p) return 0;
        p = skip_blanks(p);
        ++statements;
        if (word_is(s.name, s.name_length, "config") && !config_read) {
            config_read = 1;
            if (raw_is(&s.values[KEY_TYPE], "unique")) draft->type = MCQ_UNIQUE;
            if (raw_is(&s.values[KEY_TYPE], "multiple")) draft->type = MCQ_MULTIPLE;
            if (raw_is(&s.values[KEY_BUTTON], "radio")) draft->button = MCQ_RADIO;
            if (raw_is(&s.values[KEY_BUTTON], "checkbox")) draft->button = MCQ_CHECKBOX;
        } else if (word_is(s.name, s.name_length, "question") && !question_read) {
            question_read = 1;
            if (!read_font_texts(&s, &draft->question, &draft->font_name, &draft->font_style, &draft->font_size))
                return 0;
        } else if (word_is(s.name, s.name_length, "response")) {
            if (!read_response(&s, draft)) return 0;
        }
    }
    // Text holding only blanks has no statement and is refused.
    if (statements == 0) return 0;
    // Without a question statement the draft still gets the default font name and size.
    if (!question_read) {
        draft->font_size = kDefaultFontSize;
        if (!copy_into_buffer(kDefaultFont, &draft->font_name)) return 0;
    }
    // A single-choice question keeps only its first checked response.
    if (draft->type == MCQ_UNIQUE && draft->response_count > 1) {
        int seen = 0;
        for (int i = 0; i < draft->response_count; ++i) {
            // For example, checked flags 0,1,1 become 0,1,0. A multiple-choice question keeps all
            // of them.
            if (draft->responses[i].checked && seen) draft->responses[i].checked = 0;
            seen = seen || draft->responses[i].checked;
        }
    }
    return 1;
}

int parse_mcq_config(McqData *question, const char *text) {
    if (!question || !text) return 0;
    McqData draft;
    zero_block(sizeof draft, &draft);
    // The draft starts from the current type and button, so a config that omits them keeps them.
    draft.type = question->type;
    draft.button = question->button;
    if (!read_definition(text, &draft)) {
        free_draft(&draft);
        return 0;
    }
    // The old texts and responses are freed only after the whole text was read, then the draft's
    // buffers move in. On failure the question is untouched.
    free_draft(question);
    question->type = draft.type;
    question->button = draft.button;
    question->question = draft.question;
    question->font_name = draft.font_name;
    question->font_style = draft.font_style;
    question->font_size = draft.font_size;
    question->response_count = draft.response_count;
    question->responses = draft.responses;
    drop_layout(question);
    return 1;
}

int read_mcq_config_text(FigureObject *question, char **out_text) {
    if (out_text) *out_text = nullptr;
    // A null payload makes write_mcq_config return 0, with the text left null.
    return write_mcq_config(get_mcq_data(question), out_text);
}

int apply_mcq_config_text(FigureObject *question, const char *text) {
    // A null payload or text returns 0 without changing anything.
    return parse_mcq_config(get_mcq_data(question), text);
}
