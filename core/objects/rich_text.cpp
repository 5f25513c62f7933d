// Rich text (see rich_text.h): the record and its runs, range edits, the
// digest and the display text of numbers; the markup is in rich_text_markup.cpp.
#include "core/objects/rich_text.h"
#include "core/objects/rich_text_internal.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/core_memory.h"
#include "core/objects/number_format_texts.h"

#include <algorithm>
#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <string.h>

// Runs point into this table, so run_key_index and run_has_key try pointer equality first and fall
// back to strcmp only for keys that came from elsewhere; the index order is the order of the
// RUN_KEY_* constants.
const char *const RICH_TEXT_RUN_KEYS[RUN_KEY_COUNT] = {"Font", "Bold", "Italic", "Underline", "WR",
                                                       "FC",   "BC",   "BBC",    "EO",        "Val"};

// A Val run's value block is a raw byte copy of NumberDisplay, and read_value_run accepts a block
// only when its size equals sizeof(NumberDisplay), so the size and these offsets must not change.
static_assert(sizeof(NumberDisplay) == 48 && offsetof(NumberDisplay, value) == 8 &&
                  offsetof(NumberDisplay, localised) == 44,
              "a Val run's value is the 48-byte display record");

// Values within this distance of zero are shown as 0, so that rounding noise
// of a construction never shows as "-0" or "1e-9".
static const double DISPLAY_ZERO = 1e-7;
// Beyond this magnitude a number shows the big-scalar text: the display has
// room for eight integer digits.
static const double DISPLAY_LIMIT = 10000000.0;

// ---------------------------------------------------------------------------
// UTF-8

int utf8_sequence_length(unsigned char lead) {
    // Judges by the lead byte alone and does not check the bytes that follow: 0xE2 gives 3, and a
    // continuation byte or 0xF8 and above gives 0.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

static bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Each byte is looked at only after the one before it passed, so that a
// sequence cut short by the end never reads past the NUL.
int valid_utf8_sequence_at(const char *text) {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    unsigned char c = s[0];
    // The NUL gives 0, so callers that loop on this stop at the end of the text.
    if (c < 0x80) return c ? 1 : 0;
    if (c < 0xC2) return 0;  // a continuation byte, or the lead of an overlong form
    if (c < 0xE0) return is_continuation(s[1]) ? 2 : 0;
    if (c < 0xF0) {
        unsigned char low = c == 0xE0 ? 0xA0 : 0x80;   // overlong below U+0800
        unsigned char high = c == 0xED ? 0x9F : 0xBF;  // surrogates
        // E0 takes only A0..BF as its second byte, so the overlong E0 80 80 is refused; ED takes
        // only 80..9F, which excludes the surrogate range.
        if (s[1] < low || s[1] > high) return 0;
        return is_continuation(s[2]) ? 3 : 0;
    }
    // F0 needs 90..BF and F4 needs 80..8F, so a four-byte sequence encodes a value from U+10000 to
    // U+10FFFF.
    if (c < 0xF5) {
        unsigned char low = c == 0xF0 ? 0x90 : 0x80;   // overlong below U+10000
        unsigned char high = c == 0xF4 ? 0x8F : 0xBF;  // beyond U+10FFFF
        if (s[1] < low || s[1] > high) return 0;
        if (!is_continuation(s[2])) return 0;
        return is_continuation(s[3]) ? 4 : 0;
    }
    // F5 and above never start a sequence.
    return 0;
}

// Invalid bytes are stepped over one at a time and not counted, so "a", 0xFF, "b" counts 2; the
// count stops growing at INT_MAX.
int count_utf8_chars(const char *text) {
    if (!text) return 0;
    int count = 0;
    while (*text) {
        int length = valid_utf8_sequence_at(text);
        text += length ? length : 1;
        if (length && count < INT_MAX) ++count;
    }
    return count;
}

// Characters of valid text (invariant (1)): every byte but the continuations.
int count_text_characters(const char *text) {
    // Valid for text that has passed measure_valid_text; on other text it counts every byte that
    // is not a continuation. The result is held at INT_MAX.
    if (!text) return 0;
    size_t count = 0;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(text); *s; ++s)
        count += !is_continuation(*s);
    return count > (size_t)INT_MAX ? INT_MAX : (int)count;
}

// 1 and the number of characters when text is valid UTF-8 with at most
// INT_MAX characters; the bytes before the NUL in *out_bytes.
static bool measure_valid_text(const char *text, int *out_chars, size_t *out_bytes) {
    *out_chars = 0;
    *out_bytes = 0;
    // A missing text measures as zero characters and zero bytes and counts as valid.
    if (!text) return true;
    const char *s = text;
    int count = 0;
    while (*s) {
        int length = valid_utf8_sequence_at(s);
        // Refuses the whole text at its first invalid sequence, or when one more character would
        // pass INT_MAX; set_rich_text_string and edit_range then change nothing.
        if (!length || count == INT_MAX) return false;
        s += length;
        ++count;
    }
    *out_chars = count;
    *out_bytes = (size_t)(s - text);
    return true;
}

// Byte offset of character index in valid text (its end for index = chars).
static size_t byte_offset(const char *text, int index) {
    // seen counts lead bytes, so the loop stops at the lead of character index; for "a", "é", "b"
    // (bytes 61 C3 A9 62) index 2 gives byte 3, and index 3 runs to the NUL and gives 4.
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    size_t at = 0;
    for (int seen = -1; s[at]; ++at) {
        if (!is_continuation(s[at]) && ++seen == index) return at;
    }
    return at;
}

// ---------------------------------------------------------------------------
// Keys and value blocks

int run_key_index(const char *key) {
    // -1 for a missing or unknown key.
    if (!key) return -1;
    for (int i = 0; i < RUN_KEY_COUNT; ++i)
        if (key == RICH_TEXT_RUN_KEYS[i]) return i;
    for (int i = 0; i < RUN_KEY_COUNT; ++i)
        if (strcmp(key, RICH_TEXT_RUN_KEYS[i]) == 0) return i;
    return -1;
}

bool run_has_key(const TextRun *run, int which) {
    // run->key must not be null, because strcmp runs whenever the pointers differ.
    return run->key == RICH_TEXT_RUN_KEYS[which] || strcmp(run->key, RICH_TEXT_RUN_KEYS[which]) == 0;
}

static bool same_key(const TextRun *run, const char *key) {
    return run->key == key || strcmp(run->key, key) == 0;
}

// A value block is a native int32 byte count followed by that many bytes; memcpy reads the count
// without assuming alignment. A missing block has size 0.
static int value_size(const unsigned char *value) {
    if (!value) return 0;
    int32_t n;
    memcpy(&n, value, sizeof n);
    return n;
}

// n must not be negative; the result is owned by the caller, or by the run it is given to.
static unsigned char *make_value(const void *bytes, int n) {
    unsigned char *value = static_cast<unsigned char *>(allocate_block(sizeof(int32_t) + (size_t)n));
    if (!value) return nullptr;
    int32_t count = n;
    memcpy(value, &count, sizeof count);
    memcpy(value + sizeof count, bytes, (size_t)n);
    return value;
}

static void free_value(unsigned char *value) {
    if (!value) return;
    // The whole block, count included, is zeroed before it is released.
    zero_block(sizeof(int32_t) + (size_t)value_size(value), value);
    release_block(value);
}

unsigned char *make_font_run_value(const char *face, double size) {
    // face must already pass is_writable_font_face, since the local buffer holds at most
    // RICH_TEXT_MAX_FACE_BYTES bytes and a NUL after the double; for "Arial" at 12 the payload is
    // 8 + 6 = 14 bytes.
    size_t face_bytes = strlen(face) + 1;
    unsigned char bytes[sizeof(double) + RICH_TEXT_MAX_FACE_BYTES + 1];
    memcpy(bytes, &size, sizeof size);
    memcpy(bytes + sizeof size, face, face_bytes);
    return make_value(bytes, (int)(sizeof size + face_bytes));
}

unsigned char *make_flag_run_value(int on) {
    // The flag is stored as a two-byte text, "1" or "0" and its NUL.
    const char bytes[2] = {on ? '1' : '0', '\0'};
    return make_value(bytes, 2);
}

unsigned char *make_color_run_value(const int rgba[4]) {
    int32_t bytes[4];
    // Each component is held in 0..255, so 300 is stored as 255 and -5 as 0; the payload is 16
    // bytes.
    for (int i = 0; i < 4; ++i) bytes[i] = rgba[i] < 0 ? 0 : rgba[i] > 255 ? 255 : rgba[i];
    return make_value(bytes, sizeof bytes);
}

unsigned char *make_ref_run_value(int flag, int link_slot) {
    // Two int32 words: the flag first, then the link slot.
    const int32_t bytes[2] = {flag, link_slot};
    return make_value(bytes, sizeof bytes);
}

bool is_writable_font_face(const char *face) {
    // A face is writable only when present, no longer than RICH_TEXT_MAX_FACE_BYTES, and free of
    // '"' and '>'.
    return face && strlen(face) <= RICH_TEXT_MAX_FACE_BYTES && !strchr(face, '"') && !strchr(face, '>');
}

// Sizes that are not finite, or whose magnitude reaches INT_MAX, are refused.
bool is_writable_font_size(double size) { return isfinite(size) && fabs(size) < (double)INT_MAX; }

int read_font_run(const TextRun *run, double *size, const char **face) {
    if (size) *size = 0;
    if (face) *face = nullptr;
    if (!run || !run->value || !run_has_key(run, RUN_KEY_FONT)) return 0;
    int n = value_size(run->value);
    const unsigned char *bytes = run->value + sizeof(int32_t);
    // The payload must hold the double and at least a NUL, and must end in a NUL, so the face read
    // from it is always terminated.
    if (n < (int)sizeof(double) + 1 || bytes[n - 1] != '\0') return 0;
    if (size) memcpy(size, bytes, sizeof(double));
    // The face points into the run's own block and stays valid only while the run keeps that
    // value.
    if (face) *face = reinterpret_cast<const char *>(bytes + sizeof(double));
    return 1;
}

int read_color_run(const TextRun *run, int rgba[4]) {
    if (rgba) memset(rgba, 0, 4 * sizeof(int));
    if (!run || !rgba || !run->value || value_size(run->value) != 4 * (int)sizeof(int32_t)) return 0;
    int i = run_key_index(run->key);
    // Only FC, BC and BBC runs carry a color; a 16-byte block under any other key is refused.
    if (i != RUN_KEY_FORE_COLOR && i != RUN_KEY_BACK_COLOR && i != RUN_KEY_BOX_COLOR) return 0;
    int32_t components[4];
    memcpy(components, run->value + sizeof(int32_t), sizeof components);
    for (int k = 0; k < 4; ++k) rgba[k] = components[k];
    return 1;
}

int change_color_run_alpha(TextRun *run, int alpha) {
    int rgba[4];
    if (!read_color_run(run, rgba)) return 0;
    const int32_t held = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    // The offset skips the size word and the R, G and B words, so only the fourth component
    // changes; alpha is held in 0..255.
    memcpy(run->value + 4 * sizeof(int32_t), &held, sizeof held);
    return 1;
}

int read_object_ref_run(const TextRun *run, int *flag, int *link_slot) {
    if (flag) *flag = 0;
    if (link_slot) *link_slot = 0;
    if (!run || !run->value || !run_has_key(run, RUN_KEY_OBJECT_REF) ||
        value_size(run->value) != 2 * (int)sizeof(int32_t))
        return 0;
    int32_t words[2];
    memcpy(words, run->value + sizeof(int32_t), sizeof words);
    if (flag) *flag = words[0];
    if (link_slot) *link_slot = words[1];
    return 1;
}

int move_rich_text_references(RichText *rt, int from_slot, int to_slot) {
    int moved = 0;
    for (TextRun *run = rt ? rt->runs : nullptr; run; run = run->next) {
        int flag = 0, slot = 0;
        // Only live references, those with flag 0, that point at from_slot are moved; the offset
        // skips the size word and the flag word.
        if (!read_object_ref_run(run, &flag, &slot) || flag != 0 || slot != from_slot) continue;
        const int32_t held = to_slot;
        memcpy(run->value + 2 * sizeof(int32_t), &held, sizeof held);
        ++moved;
    }
    return moved;
}

int read_value_run(const TextRun *run, NumberDisplay *display) {
    // The display is zeroed first, so a failed read leaves zeros rather than stale fields.
    if (display) memset(display, 0, sizeof *display);
    if (!run || !display || !run->value || !run_has_key(run, RUN_KEY_VALUE) ||
        value_size(run->value) != (int)sizeof(NumberDisplay))
        return 0;
    memcpy(display, run->value + sizeof(int32_t), sizeof *display);
    return 1;
}

// ---------------------------------------------------------------------------
// Run chains

void free_text_run(TextRun *run) {
    // Frees the run and its value block only; next is not followed.
    free_value(run->value);
    release_block(run);
}

void free_run_chain(TextRun *chain) {
    while (chain) {
        TextRun *next = chain->next;
        free_text_run(chain);
        chain = next;
    }
}

TextRun *make_text_run(int which, unsigned char *value, int start, int length) {
    TextRun *run = static_cast<TextRun *>(allocate_cleared(sizeof(TextRun)));
    if (!run) {
        // The run takes ownership of value even when its own allocation fails, so a caller never
        // frees a value it has passed here.
        free_value(value);
        return nullptr;
    }
    run->key = RICH_TEXT_RUN_KEYS[which];
    run->value = value;
    run->start = start;
    run->length = length;
    return run;
}

TextRun *find_run_by_key(TextRun *chain, const char *key) {
    if (!key) return nullptr;
    // Returns the first match in chain order; push_run puts new runs at the head, so this is the
    // newest run with that key.
    for (TextRun *run = chain; run; run = run->next)
        if (same_key(run, key)) return run;
    return nullptr;
}

// A new list of the runs that match, in chain order; none when none matches
// or memory runs out.
template <typename Match>
static RunList *collect_runs(TextRun *chain, Match match) {
    RunList *list = nullptr;
    for (TextRun *run = chain; run; run = run->next) {
        if (!match(run)) continue;
        // The list is created only at the first match, so null means either no match or a memory
        // failure, and callers tell the two apart by other means.
        if (!list && !(list = create_run_list())) return nullptr;
        if (!add_run_list_item(list, run)) {
            free_run_list(list);
            return nullptr;
        }
    }
    return list;
}

RunList *collect_runs_by_key(TextRun *chain, const char *key) {
    if (!key) return nullptr;
    return collect_runs(chain, [key](const TextRun *run) { return same_key(run, key); });
}

RunList *collect_runs_starting_at(TextRun *chain, int pos) {
    return collect_runs(chain, [pos](const TextRun *run) { return run->start == pos; });
}

RunList *collect_runs_ending_at(TextRun *chain, int pos) {
    return collect_runs(chain, [pos](const TextRun *run) {
        // A run ends at pos when its last character is pos; for example start 3 with length 2 ends
        // at 4. The sum is taken in long long so that it cannot overflow int.
        return (long long)run->start + run->length == (long long)pos + 1;
    });
}


int remove_runs_by_key(TextRun **chain, const char *key) {
    if (!key) return 0;
    // Removes every run with that key, wherever it lies.
    return remove_runs(chain, [key](const TextRun *run) { return same_key(run, key); });
}

int remove_runs_by_key_at(TextRun **chain, const char *key, int start) {
    if (!key) return 0;
    // Only runs with that key that start exactly at start are removed.
    return remove_runs(chain, [key, start](const TextRun *run) { return run->start == start && same_key(run, key); });
}

// ---------------------------------------------------------------------------
// Run lists

RunList *create_run_list(void) {
    RunList *list = static_cast<RunList *>(allocate_cleared(sizeof(RunList)));
    if (!list) return nullptr;
    // A new list starts with four zeroed slots and no items.
    list->items = static_cast<TextRun **>(alloc_zeroed_block(4 * sizeof(TextRun *)));
    if (!list->items) {
        release_block(list);
        return nullptr;
    }
    list->capacity = 4;
    return list;
}

int grow_run_list(RunList *list) {
    // Doubling is refused above INT_MAX / 2, so the new capacity always fits in int; when
    // allocation fails the list keeps its old storage.
    if (!list || list->capacity > INT_MAX / 2) return 0;
    int capacity = list->capacity > 0 ? list->capacity * 2 : 4;
    TextRun **items = static_cast<TextRun **>(alloc_zeroed_block((size_t)capacity * sizeof(TextRun *)));
    if (!items) return 0;
    move_block(items, list->items, (size_t)list->count * sizeof(TextRun *));
    release_block(list->items);
    list->items = items;
    list->capacity = capacity;
    return 1;
}

int add_run_list_item(RunList *list, TextRun *run) {
    // The list only borrows runs: free_run_list releases the item array and the record, never the
    // runs themselves.
    if (!list || !run) return 0;
    if (list->count >= list->capacity && !grow_run_list(list)) return 0;
    list->items[list->count++] = run;
    return 1;
}

void free_run_list(RunList *list) {
    if (!list) return;
    release_block(list->items);
    release_block(list);
}

TextRun *get_run_list_item(const RunList *list, int index) {
    if (!list || index < 0 || index >= list->count) return nullptr;
    return list->items[index];
}

// Font first, then shorter names, then names by byte value.
static int compare_keys(const char *a, const char *b) {
    // "Font" sorts before every other key, a shorter key before a longer one, and keys of equal
    // length sort by bytes, so "FC" comes before "Bold" and "BC" before "EO".
    if (a == b) return 0;
    bool font_a = strcmp(a, RICH_TEXT_RUN_KEYS[RUN_KEY_FONT]) == 0;
    bool font_b = strcmp(b, RICH_TEXT_RUN_KEYS[RUN_KEY_FONT]) == 0;
    if (font_a != font_b) return font_a ? -1 : 1;
    size_t length_a = strlen(a), length_b = strlen(b);
    if (length_a != length_b) return length_a < length_b ? -1 : 1;
    return strcmp(a, b);
}

static int compare_opening(const TextRun *a, const TextRun *b) {
    if (a->start != b->start) return a->start < b->start ? -1 : 1;
    int keys = compare_keys(a->key, b->key);
    if (keys) return keys;
    // For the same start and key the longer run opens first, so a run opens before any run it
    // encloses.
    if (a->length != b->length) return a->length > b->length ? -1 : 1;
    return 0;
}

bool run_opens_before(const TextRun *a, const TextRun *b) { return compare_opening(a, b) < 0; }
// The closing order is the exact reverse of the opening order, obtained by swapping the arguments.
bool run_closes_before(const TextRun *a, const TextRun *b) { return compare_opening(b, a) < 0; }

int sort_run_list(RunList *list, int closing_order) {
    if (!list) return 0;
    if (list->count > 1) {
        // stable_sort keeps runs that compare equal in their list order.
        if (closing_order)
            std::stable_sort(list->items, list->items + list->count, run_closes_before);
        else
            std::stable_sort(list->items, list->items + list->count, run_opens_before);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Record and text

RichText *create_rich_text(void) { return static_cast<RichText *>(allocate_cleared(sizeof(RichText))); }

static void free_context(RichTextContext *context) {
    if (!context) return;
    // The context is zeroed before it is released.
    zero_block(sizeof *context, context);
    release_block(context);
}

int clear_rich_text(RichText *rt) {
    // The text, the run chain and the context are freed and their pointers nulled; the record
    // itself stays and can be filled again.
    if (!rt) return 0;
    release_block(rt->text);
    free_run_chain(rt->runs);
    free_context(rt->context);
    rt->text = nullptr;
    rt->runs = nullptr;
    rt->context = nullptr;
    return 1;
}

void free_rich_text(RichText *rt) {
    if (!rt) return;
    clear_rich_text(rt);
    release_block(rt);
}

static TextRun *copy_run(const TextRun *run) {
    unsigned char *value = nullptr;
    if (run->value) {
        // The copy takes the size word as well, so the new block has the same layout.
        value = static_cast<unsigned char *>(
            allocate_copy(run->value, sizeof(int32_t) + (size_t)value_size(run->value)));
        if (!value) return nullptr;
    }
    TextRun *copy = static_cast<TextRun *>(allocate_cleared(sizeof(TextRun)));
    if (!copy) {
        free_value(value);
        return nullptr;
    }
    // The key pointer is shared rather than duplicated, and next is left null for the caller to
    // link.
    copy->key = run->key;
    copy->value = value;
    copy->start = run->start;
    copy->length = run->length;
    return copy;
}

RichText *copy_rich_text(const RichText *rt) {
    if (!rt) return nullptr;
    RichText *copy = create_rich_text();
    if (!copy) return nullptr;
    bool ok = true;
    if (rt->text) ok = (copy->text = duplicate_text(rt->text)) != nullptr;
    // tail always points at the link to fill next, so the copies keep the source chain's order.
    TextRun **tail = &copy->runs;
    for (const TextRun *run = rt->runs; ok && run; run = run->next) {
        ok = (*tail = copy_run(run)) != nullptr;
        if (ok) tail = &(*tail)->next;
    }
    if (ok && rt->context) {
        copy->context = static_cast<RichTextContext *>(allocate_copy(rt->context, sizeof(RichTextContext)));
        ok = copy->context != nullptr;
    }
    // free_rich_text also handles a copy that was only partly built, because every field of the
    // record starts out null.
    if (!ok) {
        free_rich_text(copy);
        return nullptr;
    }
    return copy;
}

const char *get_rich_text_string(const RichText *rt) { return rt ? rt->text : nullptr; }

int set_rich_text_string(RichText *rt, const char *text) {
    if (!rt) return 0;
    int chars;
    size_t bytes;
    // Invalid UTF-8 is refused with the record unchanged; an empty text is stored as no text,
    // because no copy is made for zero characters.
    if (!measure_valid_text(text, &chars, &bytes)) return 0;
    char *copy = nullptr;
    if (chars > 0 && !(copy = duplicate_text(text))) return 0;
    release_block(rt->text);
    rt->text = copy;
    // Runs keep their places; only what lies past the new end is cut.
    remove_runs(&rt->runs, [chars](const TextRun *run) {
        return run_has_key(run, RUN_KEY_OBJECT_REF) && run->length > 0 && run->start >= chars;
    });
    for (TextRun *run = rt->runs; run; run = run->next) {
        // Every other run is clamped to the new end: with 5 characters, start 3 and length 4
        // becomes length 2, and start 7 becomes start 5 with length 0.
        int end = (long long)run->start + run->length > chars ? chars : run->start + run->length;
        if (run->start > chars) run->start = chars;
        run->length = end - run->start;
    }
    return 1;
}

// The new places of a run's start and end after count characters at from were
// replaced by k characters.
static void move_run(TextRun *run, int from, int count, int k) {
    long long e = (long long)from + count;
    long long start = run->start, end = (long long)run->start + run->length;
    // For example, replacing the 2 characters at 3 by 5 (e = 5): a run over 6..7 moves to 9..10, a
    // run starting at 4 inside the range starts at 3 and ends at 9, and a run over 1..3 ends at 8,
    // spanning the whole new text.
    long long new_start = start <= from ? start : start >= e ? start - count + k : from;
    long long new_end = end <= from ? end : end > e ? end - count + k : (long long)from + k;
    run->start = (int)new_start;
    // A wrap mark is a point between characters, never a span.
    run->length = run_has_key(run, RUN_KEY_WRAP) ? 0 : (int)(new_end - new_start);
}

static int edit_range(RichText *rt, int from, int count, const char *s, bool replace) {
    // A replacement must replace at least one character and bring a text; a removal takes no text.
    if (!rt || from < 0 || count < 0 || (replace && (count < 1 || !s))) return 0;
    int chars = count_text_characters(rt->text);
    // This also refuses a from past the end, because chars - from is then negative.
    if (count > chars - from) return 0;
    int k = 0;
    size_t s_bytes = 0;
    if (replace && !measure_valid_text(s, &k, &s_bytes)) return 0;
    // The new character count is checked in long long before anything is built.
    if ((long long)chars - count + k > INT_MAX) return 0;
    // Nothing to do: the text and the runs stay as they are.
    if (count == 0 && k == 0) return 1;

    // Bytes before the range, the byte where the range ends, and the total length; the new text is
    // head, then s, then everything from tail on.
    size_t head = rt->text ? byte_offset(rt->text, from) : 0;
    size_t tail = rt->text ? byte_offset(rt->text, from + count) : 0;
    size_t total = rt->text ? strlen(rt->text) : 0;
    size_t length = head + s_bytes + (total - tail);
    char *text = nullptr;
    if (length > 0) {
        text = static_cast<char *>(allocate_block(length + 1));
        if (!text) return 0;
        move_block(text, rt->text, head);
        move_block(text + head, s, s_bytes);  // none for a removal
        move_block(text + head + s_bytes, rt->text + tail, total - tail);
        text[length] = '\0';
    }
    // A result of zero bytes is stored as no text.
    release_block(rt->text);
    rt->text = text;
    for (TextRun *run = rt->runs; run; run = run->next) move_run(run, from, count, k);
    return 1;
}

int remove_rich_text_range(RichText *rt, int from, int count) { return edit_range(rt, from, count, nullptr, false); }

int replace_rich_text_range(RichText *rt, int from, int count, const char *s) {
    return edit_range(rt, from, count, s, true);
}

// ---------------------------------------------------------------------------
// Adding runs

static bool run_fits(const RichText *rt, int start, int length) {
    // The whole span must lie within the text; a zero-length run may sit at the end, at the
    // character count itself.
    return start >= 0 && length >= 0 && (long long)start + length <= count_text_characters(rt->text);
}

static TextRun *push_run(RichText *rt, TextRun *run) {
    // A null run from a failed make_text_run is passed through; otherwise the run goes to the
    // head, so the chain runs from newest to oldest.
    if (!run) return nullptr;
    run->next = rt->runs;
    rt->runs = run;
    return run;
}

TextRun *add_rich_text_font_run(RichText *rt, int start, int length, const char *face, double size) {
    if (!rt || !run_fits(rt, start, length) || !is_writable_font_face(face) || !is_writable_font_size(size)) return nullptr;
    unsigned char *value = make_font_run_value(face, size);
    if (!value) return nullptr;
    return push_run(rt, make_text_run(RUN_KEY_FONT, value, start, length));
}

int set_rich_text_font_face(RichText *rt, const char *face) {
    if (!rt || !is_writable_font_face(face)) return 0;
    // Every new value is made before any is stored, so that running out of
    // memory leaves all the runs as they were.
    RunList *fonts = collect_rich_text_runs(rt, RICH_TEXT_RUN_KEYS[RUN_KEY_FONT]);
    // With no list, a font run that exists means memory ran out (0); when there is none, there is
    // nothing to change (1).
    if (!fonts) return find_rich_text_run(rt, RICH_TEXT_RUN_KEYS[RUN_KEY_FONT]) ? 0 : 1;
    unsigned char **values = static_cast<unsigned char **>(alloc_zeroed_block((size_t)fonts->count * sizeof(void *)));
    bool ok = values != nullptr;
    for (int i = 0; ok && i < fonts->count; ++i) {
        double size = 0;
        // A font run whose block does not read keeps size 0 in its new value.
        read_font_run(fonts->items[i], &size, nullptr);
        ok = (values[i] = make_font_run_value(face, size)) != nullptr;
    }
    // On failure every new value is freed and each run keeps its old one; when the values array
    // itself failed, this loop does not run.
    for (int i = 0; values && i < fonts->count; ++i) {
        if (!ok) {
            free_value(values[i]);
            continue;
        }
        free_value(fonts->items[i]->value);
        fonts->items[i]->value = values[i];
    }
    release_block(values);
    free_run_list(fonts);
    return ok ? 1 : 0;
}

int set_rich_text_font_size(RichText *rt, double size) {
    if (!rt || !is_writable_font_size(size)) return 0;
    for (TextRun *run = rt->runs; run; run = run->next) {
        // Only the size, the first eight payload bytes, is overwritten in place; the face stays,
        // and runs whose block does not read are skipped.
        if (read_font_run(run, nullptr, nullptr)) memcpy(run->value + sizeof(int32_t), &size, sizeof size);
    }
    return 1;
}

static TextRun *add_flag_run(RichText *rt, int which, int start, int length, int on) {
    if (!rt || !run_fits(rt, start, length)) return nullptr;
    unsigned char *value = make_flag_run_value(on);
    if (!value) return nullptr;
    return push_run(rt, make_text_run(which, value, start, length));
}

TextRun *add_rich_text_bold_run(RichText *rt, int start, int length, int on) {
    return add_flag_run(rt, RUN_KEY_BOLD, start, length, on);
}

TextRun *add_rich_text_italic_run(RichText *rt, int start, int length, int on) {
    return add_flag_run(rt, RUN_KEY_ITALIC, start, length, on);
}

TextRun *add_rich_text_underline_run(RichText *rt, int start, int length, int on) {
    return add_flag_run(rt, RUN_KEY_UNDERLINE, start, length, on);
}

TextRun *add_rich_text_color_run(RichText *rt, const int rgba[4], const char *key, int start, int length) {
    int which = run_key_index(key);
    if (!rt || !rgba || (which != RUN_KEY_FORE_COLOR && which != RUN_KEY_BACK_COLOR && which != RUN_KEY_BOX_COLOR))
        return nullptr;
    // A BBC run is accepted only at start 0 with length 0; FC and BC runs must fit within the
    // text.
    if (which == RUN_KEY_BOX_COLOR ? (start != 0 || length != 0) : !run_fits(rt, start, length)) return nullptr;
    unsigned char *value = make_color_run_value(rgba);
    if (!value) return nullptr;
    return push_run(rt, make_text_run(which, value, start, length));
}

TextRun *add_rich_text_fore_color_run(RichText *rt, int start, int length, const int rgba[4]) {
    return add_rich_text_color_run(rt, rgba, RICH_TEXT_RUN_KEYS[RUN_KEY_FORE_COLOR], start, length);
}

TextRun *add_rich_text_back_color_run(RichText *rt, int start, int length, const int rgba[4]) {
    return add_rich_text_color_run(rt, rgba, RICH_TEXT_RUN_KEYS[RUN_KEY_BACK_COLOR], start, length);
}

TextRun *add_rich_text_wrap_mark(RichText *rt, int position) {
    // A wrap mark has no value block and may sit at any position up to the end.
    if (!rt || !run_fits(rt, position, 0)) return nullptr;
    return push_run(rt, make_text_run(RUN_KEY_WRAP, nullptr, position, 0));
}

TextRun *add_rich_text_object_ref(RichText *rt, int position, int link_slot) {
    // A reference covers exactly one character and is created live, with flag 0.
    if (!rt || !run_fits(rt, position, 1)) return nullptr;
    unsigned char *value = make_ref_run_value(0, link_slot);
    if (!value) return nullptr;
    return push_run(rt, make_text_run(RUN_KEY_OBJECT_REF, value, position, 1));
}

TextRun *add_rich_text_value_run(RichText *rt, int link_slot, int unit_class, int state, int cm_power,
                                 int second_power, int decimals, int boolean_flag, double value) {
    if (!rt) return nullptr;
    NumberDisplay display = {};
    display.link_slot = link_slot;
    display.value = value;
    display.state = state;
    display.unit_class = unit_class;
    display.cm_power = cm_power;
    display.second_power = second_power;
    display.decimals = decimals;
    display.boolean_flag = boolean_flag;
    // Whether the unit is shown and whether the text is localised are always set here;
    // copy_rich_text_with_values turns localising off again when it shows the value.
    display.show_unit = 1;
    display.localised = 1;
    unsigned char *block = make_value(&display, sizeof display);
    if (!block) return nullptr;
    // The run's place is 0 with length 0; copy_rich_text_with_values finds it by link slot, not by
    // position.
    return push_run(rt, make_text_run(RUN_KEY_VALUE, block, 0, 0));
}

TextRun *find_rich_text_run(const RichText *rt, const char *key) {
    return rt ? find_run_by_key(rt->runs, key) : nullptr;
}

TextRun *find_rich_text_leading_run(const RichText *rt, const char *key) {
    if (!rt || !key) return nullptr;
    for (TextRun *run = rt->runs; run; run = run->next)
        if (run->start == 0 && same_key(run, key)) return run;
    return nullptr;
}

RunList *collect_rich_text_runs(const RichText *rt, const char *key) {
    return rt ? collect_runs_by_key(rt->runs, key) : nullptr;
}

// ---------------------------------------------------------------------------
// Values in place of references
//
// All references are replaced in one pass over the text. Replacing the one
// character at s by k characters moves every start and end beyond s by
// k - 1 (an end at s + 1 with them, so the reference covers its value), which
// is what replacing them one by one from the last would do.

// A reference to show: its character and the display text of its value.
struct ShownValue {
    // The character index of the reference in the text before any replacement.
    int at;
    // The character count of text; the reference's one character becomes this many.
    int chars;
    // The display text, owned until copy_rich_text_with_values frees it.
    char *text;
};

static bool value_slot_before(const TextRun *a, const TextRun *b) {
    NumberDisplay da, db;
    // A run whose block does not read compares as slot 0.
    read_value_run(a, &da);
    read_value_run(b, &db);
    return da.link_slot < db.link_slot;
}

static bool shown_before(const ShownValue &a, const ShownValue &b) { return a.at < b.at; }

// The newest Val run of the slot in values (sorted by slot, newest first
// within a slot), or none.
static const TextRun *find_value(const TextRun *const *values, int count, int slot, NumberDisplay *display) {
    // A lower-bound search for the first run whose slot is not below slot; display is overwritten
    // on each probe and holds the found run's record on success.
    int low = 0, high = count;
    while (low < high) {
        int middle = low + (high - low) / 2;
        read_value_run(values[middle], display);
        if (display->link_slot < slot)
            low = middle + 1;
        else
            high = middle;
    }
    // The value runs were sorted stably from chain order, which is newest first, so the lower
    // bound is the newest run of that slot.
    if (low < count && read_value_run(values[low], display) && display->link_slot == slot) return values[low];
    return nullptr;
}

// Where position p goes: shifted by what the references before it added.
static long long shifted(const ShownValue *shown, const long long *added, int count, int p) {
    // With references at 2 showing "3.5" and at 6 showing "7", added is {2, 2}: p = 2 stays 2, so
    // the reference keeps its start, and p = 3 becomes 5, so an end just after it covers all three
    // new characters.
    int low = 0, high = count;  // the first reference at or after p
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (shown[middle].at < p)
            low = middle + 1;
        else
            high = middle;
    }
    // added[i] is the total growth from references 0..i, and only references before p move it.
    return p + (low > 0 ? added[low - 1] : 0);
}

// Builds the new text into copy and moves its runs; false when memory runs
// out or the text would grow beyond INT_MAX characters.
static bool show_values(RichText *copy, ShownValue *shown, int count) {
    long long *added = static_cast<long long *>(allocate_block((size_t)count * sizeof(long long)));
    if (!added) return false;
    long long sum = 0;
    size_t bytes = strlen(copy->text);
    for (int i = 0; i < count; ++i) {
        sum += shown[i].chars - 1;
        added[i] = sum;
        // The replaced characters' bytes stay in the count, so the buffer is at least as large as
        // the new text.
        bytes += strlen(shown[i].text);
    }
    // The total growth is checked in long long before any memory is asked for.
    bool ok = (long long)count_text_characters(copy->text) + sum <= INT_MAX;
    char *text = ok ? static_cast<char *>(allocate_block(bytes + 1)) : nullptr;
    if (text) {
        const char *from = copy->text;
        char *to = text;
        int p = 0;
        for (int i = 0; i < count; ++i) {
            // p is the first character after the previous reference, so this is the byte length of
            // the unchanged stretch up to this reference.
            size_t before = byte_offset(from, shown[i].at - p);
            memcpy(to, from, before);
            to += before;
            from += before;
            // The reference's own character is skipped, not copied.
            from += valid_utf8_sequence_at(from);  // the replaced character
            size_t length = strlen(shown[i].text);
            memcpy(to, shown[i].text, length);
            to += length;
            p = shown[i].at + 1;
        }
        // The rest of the text is copied with its NUL.
        strcpy(to, from);
        // Runs are moved only after the text is built, and on failure they keep their places.
        for (TextRun *run = copy->runs; run; run = run->next) {
            long long start = shifted(shown, added, count, run->start);
            long long end = shifted(shown, added, count, run->start + run->length);
            run->start = (int)start;
            run->length = (int)(end - start);
        }
        release_block(copy->text);
        // An empty result is stored as no text, as elsewhere in this record.
        copy->text = text[0] ? text : nullptr;
        if (!copy->text) release_block(text);
    }
    release_block(added);
    return text != nullptr;
}

RichText *copy_rich_text_with_values(const RichText *rt) {
    // The copy is changed and returned; the source record is never touched.
    RichText *copy = copy_rich_text(rt);
    if (!copy) return nullptr;
    int value_count = 0, ref_count = 0;
    for (const TextRun *run = copy->runs; run; run = run->next) {
        value_count += run_has_key(run, RUN_KEY_VALUE);
        ref_count += run_has_key(run, RUN_KEY_OBJECT_REF);
    }
    // Without both a value and a reference nothing is replaced, and the plain copy is returned.
    if (value_count == 0 || ref_count == 0) return copy;

    const TextRun **values = static_cast<const TextRun **>(allocate_block((size_t)value_count * sizeof(TextRun *)));
    ShownValue *shown = static_cast<ShownValue *>(alloc_zeroed_block((size_t)ref_count * sizeof(ShownValue)));
    bool ok = values && shown;
    int count = 0;
    if (ok) {
        // Only runs whose block reads as a display are kept, so value_count is counted again.
        value_count = 0;
        NumberDisplay display;
        for (const TextRun *run = copy->runs; run; run = run->next)
            if (read_value_run(run, &display)) values[value_count++] = run;
        // The stable sort keeps the chain's newest-first order within each slot, which find_value
        // relies on.
        std::stable_sort(values, values + value_count, value_slot_before);
        for (const TextRun *ref = copy->runs; ok && ref; ref = ref->next) {
            int flag, slot;
            // A reference whose character was removed, or that is not live, shows nothing.
            if (!read_object_ref_run(ref, &flag, &slot) || flag != 0 || ref->length < 1) continue;
            if (!find_value(values, value_count, slot, &display)) continue;
            // Unlocalised display: no thousand separator, a "." point unless the decimal separator
            // text starts with ",", and "True" or "False" for booleans.
            display.localised = 0;
            shown[count].at = ref->start;
            shown[count].text = format_number_text(&display);
            shown[count].chars = count_text_characters(shown[count].text);
            // count advances even for a failed text, so the cleanup below sees every entry, and
            // the loop stops on the first failure.
            ok = shown[count++].text != nullptr;
        }
    }
    if (ok && count > 0) {
        // One value per character: the newest reference's, first in chain order.
        std::stable_sort(shown, shown + count, shown_before);
        // Among references on the same character the first kept is the first in chain order; the
        // rest are freed and dropped.
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (kept > 0 && shown[kept - 1].at == shown[i].at) {
                release_block(shown[i].text);
                continue;
            }
            shown[kept++] = shown[i];
        }
        count = kept;
        ok = show_values(copy, shown, count);
    }
    // The texts are freed in every case, because show_values copies their bytes into the new text.
    for (int i = 0; shown && i < count; ++i) release_block(shown[i].text);
    release_block(shown);
    release_block(values);
    if (!ok) {
        free_rich_text(copy);
        return nullptr;
    }
    return copy;
}

// ---------------------------------------------------------------------------
// Digest

static void update_md5_bytes(Md5Context *context, const void *bytes, size_t count) {
    const unsigned char *at = static_cast<const unsigned char *>(bytes);
    while (count > 0) {
        // update_md5 takes an int length, so longer inputs are fed in pieces of at most INT_MAX
        // bytes.
        int piece = count > (size_t)INT_MAX ? INT_MAX : (int)count;
        update_md5(context, at, piece);
        at += piece;
        count -= (size_t)piece;
    }
}

static void update_md5_int(Md5Context *context, int value) {
    // The int is hashed as four little-endian bytes, so the digest does not depend on the host's
    // byte order.
    uint32_t word = (uint32_t)value;
    const unsigned char bytes[4] = {(unsigned char)word, (unsigned char)(word >> 8), (unsigned char)(word >> 16),
                                    (unsigned char)(word >> 24)};
    update_md5(context, bytes, 4);
}

int compute_rich_text_md5(const RichText *rt, unsigned char out[MD5_DIGEST_BYTES]) {
    if (!out) return 0;
    // The digest is zeroed first, so a missing record leaves zeros and returns 0.
    memset(out, 0, MD5_DIGEST_BYTES);
    if (!rt) return 0;
    Md5Context context;
    init_md5(&context);
    // The digest covers the text, then for each run in chain order its key, its payload without
    // the size word, its start and its length; the same runs in another order give another digest.
    if (rt->text) update_md5_bytes(&context, rt->text, strlen(rt->text));
    for (const TextRun *run = rt->runs; run; run = run->next) {
        update_md5_bytes(&context, run->key, strlen(run->key));
        if (run->value) update_md5_bytes(&context, run->value + sizeof(int32_t), (size_t)value_size(run->value));
        update_md5_int(&context, run->start);
        update_md5_int(&context, run->length);
    }
    return final_md5(&context, out);
}

// ---------------------------------------------------------------------------
// Growing text

void append_growing_bytes(GrowingText *out, const char *bytes, size_t count) {
    // Once an append has failed, every later one is ignored, and the caller checks failed only at
    // the end.
    if (out->failed || count == 0) return;
    // Room is needed for the NUL as well; capacity starts at 64 and doubles, so length 60 plus 10
    // bytes needs 71 and grows to 128.
    if (out->length + count + 1 > out->capacity) {
        size_t capacity = out->capacity ? out->capacity : 64;
        while (capacity < out->length + count + 1) capacity *= 2;
        // On failure the old data stays in place, and release_growing_text frees it.
        char *grown = static_cast<char *>(reallocate_block(capacity, out->data));
        if (!grown) {
            out->failed = true;
            return;
        }
        out->data = grown;
        out->capacity = capacity;
    }
    memcpy(out->data + out->length, bytes, count);
    out->length += count;
    out->data[out->length] = '\0';
}

void append_growing_text(GrowingText *out, const char *text) {
    if (text) append_growing_bytes(out, text, strlen(text));
}

void release_growing_text(GrowingText *out) {
    // The record is reset to empty, ready to be used again.
    release_block(out->data);
    *out = GrowingText{};
}

// ---------------------------------------------------------------------------
// Number display

// The first character of a separator text: a whole UTF-8 sequence, or ".".
static void first_character(const char *text, char out[5]) {
    // An empty or invalid separator gives "."; out holds a sequence of up to four bytes and its
    // NUL.
    int length = text ? valid_utf8_sequence_at(text) : 0;
    if (!length) {
        strcpy(out, ".");
        return;
    }
    memcpy(out, text, (size_t)length);
    out[length] = '\0';
}

static const char *text_or(int which, const char *fallback) {
    const char *text = get_number_format_text(which);
    return text ? text : fallback;
}

// The digits of a defined value in range, trailing zeros and "-0" removed.
static void print_plain_number(double value, int decimals, char *out, size_t size) {
    // Values within DISPLAY_ZERO of zero print as 0, so -0.00000001 shows as "0".
    if (fabs(value) <= DISPLAY_ZERO) value = 0;
    // decimals is held in 0..RICH_TEXT_MAX_DECIMALS.
    decimals = decimals < 0 ? 0 : decimals > RICH_TEXT_MAX_DECIMALS ? RICH_TEXT_MAX_DECIMALS : decimals;
    format_fixed_c_locale(out, size, decimals, value);
    // Trailing zeros go and then a bare point: 2.500 becomes "2.5" and 3.000 becomes "3".
    char *point = strchr(out, '.');
    if (point) {
        char *last = out + strlen(out) - 1;
        while (last > point && *last == '0') *last-- = '\0';
        if (last == point) *point = '\0';
    }
    // A sign before nothing but zeros and points is dropped: -0.004 with 2 decimals prints
    // "-0.00", is trimmed to "-0", and ends as "0".
    if (out[0] == '-' && strspn(out + 1, "0.") == strlen(out + 1)) memmove(out, out + 1, strlen(out));
}

static void put_number(GrowingText *out, const NumberDisplay *display) {
    // Eight integer digits, a sign, a point and at most twenty decimals.
    char digits[64];
    print_plain_number(display->value, display->decimals, digits, sizeof digits);

    // Thousand grouping happens only in localised display and only with a non-empty separator
    // text.
    const char *separator = display->localised ? get_number_format_text(NUMBER_TEXT_THOUSAND_SEPARATOR) : nullptr;
    if (separator && !*separator) separator = nullptr;
    char point[5] = ".";
    const char *decimal = get_number_format_text(NUMBER_TEXT_DECIMAL_SEPARATOR);
    // Localised display uses the first character of the decimal separator text; otherwise the
    // point is "." unless that text starts with ",".
    if (decimal && *decimal) {
        if (display->localised)
            first_character(decimal, point);
        else if (*decimal == ',')
            strcpy(point, ",");
    }

    const char *integer = digits;
    // The sign is written first, so the grouping below counts digits only.
    if (*integer == '-') append_growing_bytes(out, integer++, 1);
    const char *fraction = strchr(integer, '.');
    int integer_digits = fraction ? (int)(fraction - integer) : (int)strlen(integer);
    for (int i = 0; i < integer_digits; ++i) {
        // A separator goes before each digit that leaves a multiple of three digits: "1234567"
        // with a space becomes "1 234 567".
        if (separator && i > 0 && (integer_digits - i) % 3 == 0) append_growing_text(out, separator);
        append_growing_bytes(out, integer + i, 1);
    }
    // An integer prints without a point.
    if (!fraction) return;
    append_growing_text(out, point);
    // A "," or "." among the decimals would read as a second decimal mark
    // ("1.414,213,56"): such a separator groups the integer part only.
    const char *fraction_separator = separator && strcmp(separator, ",") != 0 && strcmp(separator, ".") != 0
                                         ? separator
                                         : nullptr;
    // Decimals are grouped after every third digit, but not after the last: "1.4142135" with a
    // space becomes "1.414 213 5".
    for (int i = 1; fraction[i]; ++i) {
        append_growing_bytes(out, fraction + i, 1);
        if (fraction_separator && i % 3 == 0 && fraction[i + 1]) append_growing_text(out, fraction_separator);
    }
}

static void put_unit(GrowingText *out, const NumberDisplay *display) {
    // Unit class 1 takes a degree sign, class 2 takes "rd", and class 0 takes cm to the power 1, 2
    // or 3; any other combination shows no unit.
    if (display->unit_class == 1)
        append_growing_text(out, "\xC2\xB0");  // °
    else if (display->unit_class == 2)
        append_growing_text(out, "rd");
    else if (display->unit_class == 0 && display->cm_power == 1)
        append_growing_text(out, " cm");
    else if (display->unit_class == 0 && display->cm_power == 2)
        append_growing_text(out, " cm\xC2\xB2");  // ²
    else if (display->unit_class == 0 && display->cm_power == 3)
        append_growing_text(out, " cm\xC2\xB3");  // ³
}

static void put_number_display(GrowingText *out, const NumberDisplay *display) {
    // A defined value that is not a number cannot be shown as one.
    bool indeterminate = display->state == 2 || (display->state == 0 && isnan(display->value));
    // Tried in this order: indeterminate (state 2, or state 0 with NaN), infinite (state 1), any
    // other state prints nothing, then booleans, then values beyond DISPLAY_LIMIT, so 12345678
    // shows the big-scalar text; the fallbacks "?", "INF" and "###" apply when there is no format
    // text.
    if (indeterminate) {
        append_growing_text(out, text_or(NUMBER_TEXT_INDETERMINATE, "?"));
    } else if (display->state == 1) {
        append_growing_text(out, text_or(NUMBER_TEXT_INFINITE, "INF"));
    } else if (display->state != 0) {
        return;
    } else if (display->boolean_flag) {
        // Any non-zero value is true; unlocalised display always uses "True" or "False".
        bool truth = display->value != 0;
        const char *text = display->localised ? get_number_format_text(truth ? NUMBER_TEXT_TRUE : NUMBER_TEXT_FALSE)
                                              : nullptr;
        append_growing_text(out, text ? text : truth ? "True" : "False");
    } else if (display->value < -DISPLAY_LIMIT || display->value > DISPLAY_LIMIT) {
        append_growing_text(out, text_or(NUMBER_TEXT_BIG_SCALAR, "###"));
    } else {
        // Only an ordinary number carries a unit, and only when show_unit is set.
        put_number(out, display);
        if (display->show_unit) put_unit(out, display);
    }
}

int format_number_display(const NumberDisplay *display, char **out) {
    if (!display || !out) return 0;
    // The display is built in a temporary buffer that is released on both paths; 0 when growing
    // failed or append_string fails.
    GrowingText shown = {};
    put_number_display(&shown, display);
    int ok = !shown.failed && append_string(shown.data, out);
    release_growing_text(&shown);
    return ok;
}

char *format_number_text(const NumberDisplay *display) {
    if (!display) return nullptr;
    GrowingText shown = {};
    put_number_display(&shown, display);
    // The caller owns the result; null means that memory ran out.
    if (shown.failed) {
        release_growing_text(&shown);
        return nullptr;
    }
    // A display that prints nothing, such as a state other than 0, 1 or 2, gives a new empty text,
    // not null.
    return shown.data ? shown.data : duplicate_text("");
}
