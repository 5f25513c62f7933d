// Rich text: the UTF-8 text of every text the figure shows, with a chain of
// attribute runs (font, emphasis, colours, references to numbers, wrap marks);
// its markup, which is how text objects store it; its MD5 digest, by which the
// host keeps one rendered image per distinct text; and the display text of a
// referenced number. Positions and lengths count characters (UTF-8 sequences),
// never bytes.
// Invariants, kept by every function here:
//   (1) The text is null (no characters) or non-empty, valid UTF-8 (RFC 3629:
//       no overlong forms, no surrogates, nothing above U+10FFFF).
//   (2) Every run lies inside the text: 0 <= start, 0 <= length and
//       start + length <= the number of characters. No run is left open.
//   (3) A run's key is one of the shared key strings of RICH_TEXT_RUN_KEYS,
//       never freed; keys are compared by content.
//   (4) A run's value is none or a block {32-bit byte count n; n bytes}, owned
//       by the run and overwritten with zeros when freed.
// A function that fails changes nothing, unless it says otherwise.
#pragma once

#include "core/base/md5.h"

#include <stdint.h>

enum RichTextRunKey {
    RUN_KEY_FONT,       // value: double size in points, then the face with its NUL
    RUN_KEY_BOLD,       // value: '1' (on) or '0' (off), then a NUL
    RUN_KEY_ITALIC,
    RUN_KEY_UNDERLINE,
    RUN_KEY_WRAP,       // "WR": a line break the host's editor made before this
                        // character, so that the text wraps the same way when
                        // drawn; no value, length 0
    RUN_KEY_FORE_COLOR, // "FC": four 32-bit ints red, green, blue, alpha, 0..255
    RUN_KEY_BACK_COLOR, // "BC": as FC, behind the characters
    RUN_KEY_BOX_COLOR,  // "BBC": as FC, behind the whole box; start 0, length 0
    RUN_KEY_OBJECT_REF, // "EO": 32-bit flag word (0 for a live reference) and the
                        // link slot number of the referenced object; the one
                        // character it covers stands for that object's value
    RUN_KEY_VALUE,      // "Val": a NumberDisplay; start 0, length 0
    RUN_KEY_COUNT
};

// "Font", "Bold", "Italic", "Underline", "WR", "FC", "BC", "BBC", "EO", "Val".
// BBC and Val runs exist only at run time: the markup never holds them.
extern const char *const RICH_TEXT_RUN_KEYS[RUN_KEY_COUNT];

enum {
    RICH_TEXT_MAX_FACE_BYTES = 127,  // a longer face cannot be read back from markup
    RICH_TEXT_MAX_DECIMALS = 20      // more digits than a double holds
};

struct TextRun {
    const char *key;       // invariant (3)
    unsigned char *value;  // invariant (4)
    int start;
    int length;
    TextRun *next;
};

// What the text layout knows of the text's object, attached while the host
// works on the text (built and read there); a copy of a text copies it byte
// for byte. Boxes are page pixels, colours red, green, blue, alpha in 0..1.
struct RichTextContext {
    int displays_number;
    int displays_expression;
    int labels_object;
    int last_parent_number;   // the last parent carries a number
    int text_zone;
    int zone_has_value;
    double box_x, box_y, box_width, box_height;
    double pen_color[4];
    double fill_color[4];
    int filled;
};

struct RichText {
    char *text;                // owned; invariant (1)
    TextRun *runs;             // owned chain, newest first
    RichTextContext *context;  // owned, or none
};

// The 48 bytes of a Val run's value: a referenced number as it is shown.
// Fields value to second_power are those of the number's NumberValue.
struct NumberDisplay {
    int32_t link_slot;      // the slot that EO runs of the same text name
    int32_t reserved;       // always 0
    double value;
    int32_t state;          // 0 defined, 1 infinite, 2 indeterminate
    int32_t unit_class;     // 0 powers of length, 1 degrees, 2 radians
    int32_t cm_power;       // 1 length, 2 area, 3 volume, 0 none
    int32_t second_power;   // carried along, not shown
    int32_t decimals;       // digits after the point: below 0 as 0, above 20 as 20
    int32_t boolean_flag;   // shown as a truth value
    int32_t show_unit;
    int32_t localised;      // the localised truth texts and the thousands separator
};

// Pointers into the caller's runs, which the list does not own.
struct RunList {
    int capacity;
    int count;
    TextRun **items;
};

// --- UTF-8 -----------------------------------------------------------------
// 1 to 4 for a lead byte 0xxxxxxx, 110xxxxx, 1110xxxx, 11110xxx; 0 otherwise.
int utf8_sequence_length(unsigned char lead);
// Complete, valid sequences in text; a byte that starts none counts nothing.
int count_utf8_chars(const char *text);

// --- Record and text -------------------------------------------------------
RichText *create_rich_text(void);
// Frees text, runs and context; the record stays, empty.
int clear_rich_text(RichText *rt);
void free_rich_text(RichText *rt);
// A deep copy (text, runs with copies of their values, context) whose chain
// lists the runs in the order of the original, so that the copy has its
// original's digest; none when memory runs out.
RichText *copy_rich_text(const RichText *rt);
// The text (not a copy); none when it has no characters.
const char *get_rich_text_string(const RichText *rt);
// Replaces the text by a copy of text (none or "" empties it); runs that reach
// past the new end are cut at it, and references whose character is gone are
// removed. 0, nothing changed, for text that is not valid UTF-8.
int set_rich_text_string(RichText *rt, const char *text);
// Removes count characters from `from`, or replaces them by s. Runs follow the
// edit: with e = from + count and k the characters of s, a start inside
// (from, e) moves to from, an end inside (from, e] to from + k, and everything
// at or after e shifts by k - count; a wrap mark stays of length 0. 0, nothing
// changed, for a range outside the text, a negative argument, a replacement
// of fewer than 1 character, s not valid UTF-8, or memory running out.
int remove_rich_text_range(RichText *rt, int from, int count);
int replace_rich_text_range(RichText *rt, int from, int count, const char *s);
// A copy in which the character of each live reference shows the display text
// of the newest Val run of its slot (localised flag cleared), as replacing
// them one by one from the last would; of several references on one
// character the newest shows. None when memory runs out.
RichText *copy_rich_text_with_values(const RichText *rt);
// MD5 over the text's bytes, then for each run in chain order its key's bytes,
// its value's n bytes and its start and length as 32-bit little-endian ints.
// out is cleared first and stays cleared for a missing record.
int compute_rich_text_md5(const RichText *rt, unsigned char out[MD5_DIGEST_BYTES]);

// --- Runs ------------------------------------------------------------------
// Each adder pushes one run onto the front of the chain and returns it; none,
// nothing added, when the run would leave the text (invariant (2)) or memory
// runs out. A face must be shorter than 128 bytes and hold no '"' or '>', a
// size must be finite and fit an int, so that the markup can carry them.
TextRun *add_rich_text_font_run(RichText *rt, int start, int length, const char *face, double size);
// Every Font run takes the face (keeping its size), or the size.
int set_rich_text_font_face(RichText *rt, const char *face);
int set_rich_text_font_size(RichText *rt, double size);
TextRun *add_rich_text_bold_run(RichText *rt, int start, int length, int on);
TextRun *add_rich_text_italic_run(RichText *rt, int start, int length, int on);
TextRun *add_rich_text_underline_run(RichText *rt, int start, int length, int on);
// key: "FC", "BC" or "BBC" (a BBC run always lies at 0 with length 0). The
// components are clamped into 0..255.
TextRun *add_rich_text_color_run(RichText *rt, const int rgba[4], const char *key, int start, int length);
TextRun *add_rich_text_fore_color_run(RichText *rt, int start, int length, const int rgba[4]);
TextRun *add_rich_text_back_color_run(RichText *rt, int start, int length, const int rgba[4]);
// position may be the end of the text.
TextRun *add_rich_text_wrap_mark(RichText *rt, int position);
// A live reference over the character at position.
TextRun *add_rich_text_object_ref(RichText *rt, int position, int link_slot);
// A Val run at 0 of length 0, shown with its unit, localised.
TextRun *add_rich_text_value_run(RichText *rt, int link_slot, int unit_class, int state, int cm_power,
                                 int second_power, int decimals, int boolean_flag, double value);

// The first run of the chain with the key; with the key that starts at 0.
TextRun *find_rich_text_run(const RichText *rt, const char *key);
TextRun *find_rich_text_leading_run(const RichText *rt, const char *key);
// A new list of the runs with the key in chain order; none when there is none.
RunList *collect_rich_text_runs(const RichText *rt, const char *key);

// The same over a bare chain. collect_runs_ending_at lists the runs whose last
// character is pos (start + length = pos + 1).
TextRun *find_run_by_key(TextRun *chain, const char *key);
RunList *collect_runs_by_key(TextRun *chain, const char *key);
RunList *collect_runs_starting_at(TextRun *chain, int pos);
RunList *collect_runs_ending_at(TextRun *chain, int pos);
// Unlink and free every run with the key (and that start), keeping the order
// of the others; the number removed.
int remove_runs_by_key(TextRun **chain, const char *key);
int remove_runs_by_key_at(TextRun **chain, const char *key, int start);
void free_run_chain(TextRun *chain);

// Typed readers of a run's value; 0 with the outputs cleared when the run is
// missing or its value is not of that form. *face points into the value.
int read_font_run(const TextRun *run, double *size, const char **face);
int read_color_run(const TextRun *run, int rgba[4]);
int read_object_ref_run(const TextRun *run, int *flag, int *link_slot);
int read_value_run(const TextRun *run, NumberDisplay *display);
// The live references under from_slot refer to to_slot; the number moved.
int move_rich_text_references(RichText *rt, int from_slot, int to_slot);
// The alpha (0..255, held there) of a colour run; 0 when the run is not one.
int change_color_run_alpha(TextRun *run, int alpha);

// Opening order: start ascending, Font before the other keys, shorter key
// names first, then names by byte value, then the longer run first (so that
// a run of one key and start encloses the shorter). Closing order is exactly
// the reverse. Runs equal in all of these keep their order.
int sort_run_list(RunList *list, int closing_order);
RunList *create_run_list(void);
// Doubles the capacity.
int grow_run_list(RunList *list);
int add_run_list_item(RunList *list, TextRun *run);
// Frees the array and the record, not the runs.
void free_run_list(RunList *list);
TextRun *get_run_list_item(const RunList *list, int index);

// --- Markup ----------------------------------------------------------------
// Clears the record, then reads the markup: 1, or 0 with the record cleared
// on malformed markup (a tag without its '>', an entity without its ';', a
// rejected tag) or when memory runs out. None or "" gives an empty record.
// Each tag, entity and character is read once, adding to the text exactly
// the characters that runs count: "<br/>" and "<br />" a line feed, an
// unknown entity or a byte that starts no complete sequence nothing. A tag
// left open is closed at the end of the text; a reference with no character
// after it is dropped.
int parse_rich_text_markup(RichText *rt, const char *markup);
// 1 and a new markup in *out (none for an empty text without tags to write);
// 0 with *out none when memory runs out. Reading the result back gives the
// same text and runs, but that references are written over one character
// and runs that write nothing (BBC, Val, emptied references) are left out.
int write_rich_text_markup(const RichText *rt, char **out);
// `<FONT face="face" size="size">` + markup + "</FONT>"; the markup alone
// without a face. None when memory runs out or the face cannot be written.
char *wrap_in_font_markup(const char *face, int size, const char *markup);
// The font frame around `<REF ref="slot">-</REF>` per slot, joined by ", " and
// in parentheses when there is more than one.
char *build_reference_list_markup(int size, const char *face, int count, const int *link_slots);

// --- Numbers ---------------------------------------------------------------
// Appends the display text of the number to *out (a heap text or none), with
// the number-format texts (number_format_texts.h); 0 when memory runs out.
int format_number_display(const NumberDisplay *display, char **out);
// A new text of the display; none when memory runs out.
char *format_number_text(const NumberDisplay *display);
