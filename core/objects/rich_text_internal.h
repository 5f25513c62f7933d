// What rich_text.cpp shares with rich_text_markup.cpp, and no one else: the
// UTF-8 reading, the making of runs and their values, the tag orders and a
// growing text. Other modules use rich_text.h.
#pragma once

#include "core/objects/rich_text.h"

#include <stddef.h>

// Length of the complete, valid UTF-8 sequence at text, or 0 (also at the NUL).
int valid_utf8_sequence_at(const char *text);
// Characters of text valid by invariant (1).
int count_text_characters(const char *text);

// Index in RICH_TEXT_RUN_KEYS, or -1.
int run_key_index(const char *key);
bool run_has_key(const TextRun *run, int which);
// A new run owning value (freed here when the run cannot be made), or none.
TextRun *make_text_run(int which, unsigned char *value, int start, int length);
void free_text_run(TextRun *run);
unsigned char *make_font_run_value(const char *face, double size);
unsigned char *make_flag_run_value(int on);
unsigned char *make_color_run_value(const int rgba[4]);
unsigned char *make_ref_run_value(int flag, int link_slot);
// A face the markup can carry between its quotes and read back.
bool is_writable_font_face(const char *face);
// A size whose truncation "%d" can write.
bool is_writable_font_size(double size);
// The orders of sort_run_list.
bool run_opens_before(const TextRun *a, const TextRun *b);
bool run_closes_before(const TextRun *a, const TextRun *b);

// Unlinks and frees the runs that match, keeping the order of the others.
template <typename Match>
int remove_runs(TextRun **chain, Match match) {
    if (!chain) return 0;
    int removed = 0;
    TextRun **link = chain;
    while (*link) {
        TextRun *run = *link;
        if (match(run)) {
            *link = run->next;
            free_text_run(run);
            ++removed;
        } else {
            link = &run->next;
        }
    }
    return removed;
}

// A NUL-terminated text that doubles as it grows and remembers a failed
// growth, so that a writer tests once at the end.
struct GrowingText {
    char *data;  // none while empty
    size_t length;
    size_t capacity;
    bool failed;
};

void append_growing_bytes(GrowingText *out, const char *bytes, size_t count);
void append_growing_text(GrowingText *out, const char *text);
void release_growing_text(GrowingText *out);
