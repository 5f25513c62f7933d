// The core's formatted text: a UTF-8 text with runs of formatting over
// character ranges and the context the text layout attaches. This module
// holds the record and its life; the markup and the layout build on it.
// Ownership: a RichText owns its text, every run with its value and its
// context; a run's key is a static string and is never freed.
#pragma once

// One formatting run over characters start .. start + length - 1.
struct TextRun {
    const char *key;          // static: "Font", "Bold", "Italic", "Underline", "WR", "FC", "BC", "BBC", "EO", "Val"
    int value_size;           // bytes of the value; 0 without one
    unsigned char *value;     // owned, or none
    int start;                // characters
    int length;               // characters
    TextRun *next;            // the run made before this one
};

// What the text layout knows of the text's object. Boxes are page pixels,
// colours red, green, blue, alpha in 0..1.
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

// No characters when the text is none or empty.
struct RichText {
    char *text;               // owned UTF-8, or none
    TextRun *runs;            // owned chain, newest first
    RichTextContext *context; // owned, or none
};

// A new empty text; none when memory runs out.
RichText *create_rich_text(void);
// Frees the text, the runs and the context, keeping the record.
int clear_rich_text(RichText *text);
// Frees the record and everything it owns; nothing for none.
void free_rich_text(RichText *text);
// The UTF-8 text (borrowed); none for none.
const char *get_rich_text_string(const RichText *text);
// Replaces the text with a copy (none clears it), keeping the runs; 0 when
// the copy cannot be made, the old text then kept.
int set_rich_text_string(RichText *text, const char *string);
