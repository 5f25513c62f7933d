// A host text engine for tests, without a display: the eight TextEditorCallbacks
// slots lay a text out at 10 px per character and 20 px per line (a line ends
// at a line feed, at a WR mark or where the given width is full), times the
// scale, and record every call. The edit slots keep the notifier and hand
// back a markup the test chose.
#pragma once

#include "core/model/text_editing.h"
#include "core/objects/rich_text.h"

#include <math.h>
#include <string.h>
#include <string>
#include <vector>

static const double FAKE_CHAR_WIDTH = 10.0;
static const double FAKE_LINE_HEIGHT = 20.0;

struct FakeTextCall {
    std::string slot;             // "draw", "measure", "hit", "begin", "insert", "end", "store", "fit"
    std::string text;             // the text's characters
    std::vector<double> numbers;  // the numeric arguments in order
    int run_count = 0;
    bool has_context = false;
    RichTextContext context = {};  // a copy, when there was one
};

struct FakeTextHost {
    TextEditorCallbacks table;    // first: the slots get its address
    std::vector<FakeTextCall> calls;
    std::string stored_markup;    // what slot 6 gives back
    TextEditNotifier *notifier = nullptr;
    std::vector<int> last_runs;   // keys (RichTextRunKey) of the last inserted text's runs
};

// A line of the layout: the index of its first character and how many
// characters it shows (its line feed is its own, not shown).
struct FakeLine {
    int first, count;
};

inline std::vector<FakeLine> fake_lines(const RichText *text, double width) {
    std::vector<FakeLine> lines;
    const char *s = text && text->text ? text->text : "";
    int n = count_utf8_chars(s);
    if (n == 0) return lines;
    std::vector<bool> wrap_before(n + 1, false);
    for (const TextRun *run = text->runs; run; run = run->next)
        if (strcmp(run->key, RICH_TEXT_RUN_KEYS[RUN_KEY_WRAP]) == 0 && run->start > 0 && run->start <= n)
            wrap_before[run->start] = true;
    int per_line = width > 0.1 ? (int)floor(width / FAKE_CHAR_WIDTH) : 0;
    if (width > 0.1 && per_line < 1) per_line = 1;
    FakeLine current = {0, 0};
    const char *at = s;
    for (int i = 0; i < n; ++i) {
        int length = utf8_sequence_length((unsigned char)*at);
        if (length == 0) length = 1;
        if (*at == '\n') {
            lines.push_back(current);
            current = FakeLine{i + 1, 0};
        } else {
            if (wrap_before[i] || (per_line > 0 && current.count == per_line)) {
                lines.push_back(current);
                current = FakeLine{i, 0};
            }
            ++current.count;
        }
        at += length;
    }
    lines.push_back(current);
    return lines;
}

inline void fake_size(const RichText *text, double width, double scale, double out[2]) {
    std::vector<FakeLine> lines = fake_lines(text, width);
    int widest = 0;
    for (const FakeLine &line : lines) widest = line.count > widest ? line.count : widest;
    out[0] = widest * FAKE_CHAR_WIDTH * scale;
    out[1] = (double)lines.size() * FAKE_LINE_HEIGHT * scale;
}

inline FakeTextHost *fake_host(TextEditorCallbacks *table) { return reinterpret_cast<FakeTextHost *>(table); }

inline FakeTextCall &record_fake_call(TextEditorCallbacks *table, const char *slot, const RichText *text,
                                      std::vector<double> numbers) {
    FakeTextCall call;
    call.slot = slot;
    call.text = text && text->text ? text->text : "";
    call.numbers = numbers;
    for (const TextRun *run = text ? text->runs : nullptr; run; run = run->next) ++call.run_count;
    if (text && text->context) {
        call.has_context = true;
        call.context = *text->context;
    }
    fake_host(table)->calls.push_back(call);
    return fake_host(table)->calls.back();
}

inline void fake_draw(TextEditorCallbacks *table, const TextEditorRect *rect, const RichText *text, double sx,
                      double sy) {
    record_fake_call(table, "draw", text, {rect->x, rect->y, rect->width, rect->height, sx, sy});
}

inline void fake_measure(TextEditorCallbacks *table, const RichText *text, int, int, double width, double scale,
                         double out[2]) {
    record_fake_call(table, "measure", text, {width, scale});
    fake_size(text, width, scale, out);
}

// The character under the point, laid out in the rectangle's width; -1 beside it.
inline int fake_hit_test(TextEditorCallbacks *table, const TextEditorRect *rect, const RichText *text,
                         const Point2D *point) {
    record_fake_call(table, "hit", text, {rect->x, rect->y, rect->width, rect->height, point->x, point->y});
    std::vector<FakeLine> lines = fake_lines(text, rect->width);
    int line = (int)floor(point->y / FAKE_LINE_HEIGHT);
    int column = (int)floor(point->x / FAKE_CHAR_WIDTH);
    if (point->x < 0 || point->y < 0 || line >= (int)lines.size() || column >= lines[line].count) return -1;
    return lines[line].first + column;
}

inline void fake_begin_edit(TextEditorCallbacks *table, RichText *text, const TextEditorRect *rect,
                            TextEditNotifier *notifier) {
    record_fake_call(table, "begin", text, {rect->x, rect->y, rect->width, rect->height});
    fake_host(table)->notifier = notifier;
}

inline void fake_insert(TextEditorCallbacks *table, const RichText *text) {
    record_fake_call(table, "insert", text, {});
    std::vector<int> &keys = fake_host(table)->last_runs;
    keys.clear();
    for (const TextRun *run = text->runs; run; run = run->next)
        for (int k = 0; k < RUN_KEY_COUNT; ++k)
            if (strcmp(run->key, RICH_TEXT_RUN_KEYS[k]) == 0) keys.push_back(k);
}

// Closing drops the edit: the notifier's finished function runs last.
inline void fake_end_edit(TextEditorCallbacks *table) {
    record_fake_call(table, "end", nullptr, {});
    TextEditNotifier *notifier = fake_host(table)->notifier;
    fake_host(table)->notifier = nullptr;
    if (notifier && notifier->finished) notifier->finished(notifier->owner);
}

inline void fake_store(TextEditorCallbacks *table, RichText *text) {
    record_fake_call(table, "store", text, {});
    parse_rich_text_markup(text, fake_host(table)->stored_markup.c_str());
}

// The editor takes the width asked (at least one character) and the height
// of the text laid out in it.
inline int fake_fit_box(TextEditorCallbacks *table, const RichText *text, double width, double height,
                        double out[2]) {
    record_fake_call(table, "fit", text, {width, height});
    if (!out) return 0;
    double size[2];
    fake_size(text, width < FAKE_CHAR_WIDTH ? FAKE_CHAR_WIDTH : width, 1, size);
    out[0] = width < FAKE_CHAR_WIDTH ? FAKE_CHAR_WIDTH : width;
    out[1] = size[1];
    return 1;
}

inline void install_fake_text_slots(FakeTextHost *host) {
    host->table = TextEditorCallbacks{fake_draw,  fake_measure, fake_hit_test, fake_begin_edit,
                                      fake_insert, fake_end_edit, fake_store,  fake_fit_box};
}

// The calls of one slot.
inline std::vector<FakeTextCall> fake_calls(const FakeTextHost &host, const std::string &slot) {
    std::vector<FakeTextCall> found;
    for (const FakeTextCall &call : host.calls)
        if (call.slot == slot) found.push_back(call);
    return found;
}
