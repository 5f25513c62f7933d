// Rich text: the record's ownership, markup read and written back, malformed
// markup, the writer's tag order, range edits, copies with the values of references, the digest,
// number display texts in two locales, memory failures, and a seeded
// mutation run over markup and edits.
#include "core/base/core_memory.h"
#include "core/objects/number_format_texts.h"
#include "core/objects/rich_text.h"
#include "support/seeded_mutator.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Owns one RichText for the scope of a test: created on construction, freed on destruction. The
// markup constructor expects the parse to succeed and prints the markup if it does not.
struct Rich {
    RichText *rt = create_rich_text();
    Rich() {}
    explicit Rich(const char *markup) { EXPECT_EQ(1, parse_rich_text_markup(rt, markup)) << markup; }
    ~Rich() { free_rich_text(rt); }
};

// An empty text is held as null, so null maps to "".
std::string text_of(const RichText *rt) {
    const char *text = get_rich_text_string(rt);
    return text ? text : "";
}

// One run as "Key[start,length]" with its value: "Font[0,2]Arial/18",
// "Bold[1,1]1", "FC[0,1]1 2 3 4", "EO[0,1]#7", "WR[2,0]", "Val[0,0]#7".
std::string describe(const TextRun *run) {
    // Each typed reader is tried in turn, and the first that accepts the run sets the format. A
    // run that none accept but that has a value prints the bytes after its count as text, and one
    // with no value prints only "Key[start,length]". "!" follows a reference whose flag is set.
    std::string d = std::string(run->key) + "[" + std::to_string(run->start) + "," + std::to_string(run->length) + "]";
    double size;
    const char *face;
    int rgba[4], flag, slot;
    NumberDisplay display;
    if (read_font_run(run, &size, &face)) {
        d += std::string(face) + "/" + std::to_string((int)size);
    } else if (read_color_run(run, rgba)) {
        for (int i = 0; i < 4; ++i) d += (i ? " " : "") + std::to_string(rgba[i]);
    } else if (read_object_ref_run(run, &flag, &slot)) {
        d += "#" + std::to_string(slot) + (flag ? "!" : "");
    } else if (read_value_run(run, &display)) {
        d += "#" + std::to_string(display.link_slot);
    } else if (run->value) {
        // A value block starts with its 4-byte byte count, as make_run writes it, so any text
        // begins at offset 4.
        d += reinterpret_cast<const char *>(run->value + 4);
    }
    return d;
}

// The runs as a sorted, blank-separated list: chain order set aside.
std::string runs_of(const RichText *rt) {
    // Sorting makes the comparison independent of the order in which runs were pushed onto the
    // chain.
    std::vector<std::string> runs;
    for (const TextRun *run = rt->runs; run; run = run->next) runs.push_back(describe(run));
    std::sort(runs.begin(), runs.end());
    std::string joined;
    for (const std::string &r : runs) joined += (joined.empty() ? "" : " ") + r;
    return joined;
}

// Unlike runs_of, keeps chain order, for checks where order is the point.
std::string chain_of(const RichText *rt) {
    std::string joined;
    for (const TextRun *run = rt->runs; run; run = run->next) joined += (joined.empty() ? "" : " ") + describe(run);
    return joined;
}

std::string markup_of(const RichText *rt) {
    char *out = nullptr;
    // Writes and releases the markup. A null result, which is what an empty record writes, becomes
    // "".
    EXPECT_EQ(1, write_rich_text_markup(rt, &out));
    std::string markup = out ? out : "";
    release_core_text(out);
    return markup;
}

std::string digest_of(const RichText *rt) {
    // Hex digits high nibble first, two per byte, 32 for the digest.
    unsigned char digest[MD5_DIGEST_BYTES];
    compute_rich_text_md5(rt, digest);
    static const char HEX[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : digest) hex += std::string(1, HEX[b >> 4]) + HEX[b & 15];
    return hex;
}

// Strict UTF-8 (RFC 3629), written apart from the module's own reader.
bool is_valid_utf8(const std::string &s, int *chars) {
    *chars = 0;
    // The lead byte sets the sequence length. Continuation bytes, 0xC0, 0xC1 and bytes from 0xF5
    // up start nothing (n = 0), and a sequence running past the end is refused.
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int n = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
        if (!n || i + n > s.size()) return false;
        // 0x7F >> n keeps the lead byte's payload bits: for n = 2 that is the low five bits, and
        // six more bits come from each continuation byte.
        unsigned code = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) {
            unsigned char b = s[i + k];
            if ((b & 0xC0) != 0x80) return false;
            code = code << 6 | (b & 0x3F);
        }
        // Overlong three- and four-byte forms, code points past 0x10FFFF, surrogates and NUL are
        // refused. The 0xC2 lower bound already excludes overlong two-byte forms.
        if ((n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF) || code == 0)
            return false;
        i += n;
        ++*chars;
    }
    return true;
}

// Valid UTF-8 (null for no characters), every run inside the text, keys shared.
void expect_invariants(const RichText *rt) {
    // chars comes from the separate checker above. With no text it stays 0, so every run must then
    // be empty at position 0.
    int chars = 0;
    if (rt->text) {
        // When text is non-null it must hold at least one character, because an empty text is held
        // as null.
        EXPECT_NE('\0', rt->text[0]) << "an empty text is held as none";
        EXPECT_TRUE(is_valid_utf8(rt->text, &chars)) << rt->text;
    }
    for (const TextRun *run = rt->runs; run; run = run->next) {
        SCOPED_TRACE(describe(run));
        EXPECT_GE(run->start, 0);
        EXPECT_GE(run->length, 0);
        EXPECT_LE((long long)run->start + run->length, chars);
        // The run's key must be an entry of RICH_TEXT_RUN_KEYS, as std::find compares them.
        EXPECT_TRUE(std::find(RICH_TEXT_RUN_KEYS, RICH_TEXT_RUN_KEYS + RUN_KEY_COUNT, run->key) !=
                    RICH_TEXT_RUN_KEYS + RUN_KEY_COUNT);
        // A wrap mark always has length 0.
        if (!strcmp(run->key, "WR")) {
            EXPECT_EQ(0, run->length);
        }
    }
}

// What reading the written markup gives back for an edited record: a
// reference covers one character again, and one whose character went is gone.
std::string runs_after_round_trip(const RichText *rt) {
    // Edited records can hold references of length 0 or of more than one character. After a write
    // and a read, an empty reference is gone and any other covers one character, so this predicts
    // the runs that come back.
    std::vector<std::string> runs;
    for (const TextRun *run = rt->runs; run; run = run->next) {
        if (!strcmp(run->key, "EO")) {
            if (run->length == 0) continue;
            TextRun one = *run;
            one.length = 1;
            runs.push_back(describe(&one));
        } else {
            runs.push_back(describe(run));
        }
    }
    std::sort(runs.begin(), runs.end());
    std::string joined;
    for (const std::string &r : runs) joined += (joined.empty() ? "" : " ") + r;
    return joined;
}

const int RED[4] = {255, 0, 0, 255};

// The values shown the slow way: each live reference replaced on its own, the
// last first; of several references on one character the newest counts.
RichText *show_values_one_by_one(const RichText *rt) {
    // Works on a copy, so rt is untouched. References are gathered as EO runs; with none the copy
    // is returned as it is.
    RichText *copy = copy_rich_text(rt);
    RunList *refs = collect_rich_text_runs(copy, "EO");
    if (!refs) return copy;
    std::vector<const TextRun *> order(refs->items, refs->items + refs->count);
    // Latest start first, so replacing a character never shifts a reference not yet handled. The
    // sort is stable, so among references on one character the one collected first is taken, and
    // `last` skips the rest.
    std::stable_sort(order.begin(), order.end(), [](const TextRun *a, const TextRun *b) { return a->start > b->start; });
    std::vector<std::pair<TextRun *, std::string>> edits;
    int last = -1;
    for (const TextRun *ref : order) {
        int flag, slot;
        read_object_ref_run(ref, &flag, &slot);
        // Skipped: references flagged as not live, references whose character is gone (length
        // below 1), and any further reference on a character already replaced.
        if (flag || ref->length < 1 || ref->start == last) continue;
        // Value runs are searched from the front of the chain and the first with a matching slot
        // is used. A slot with no value run leaves its character as it is.
        for (const TextRun *run = copy->runs; run; run = run->next) {
            NumberDisplay display;
            if (!read_value_run(run, &display) || display.link_slot != slot) continue;
            // localised is cleared before formatting.
            display.localised = 0;
            char *shown = format_number_text(&display);
            // The formatted text is kept as a std::string because the block is released at once.
            edits.push_back({const_cast<TextRun *>(ref), shown});
            release_core_text(shown);
            last = ref->start;
            break;
        }
    }
    // Edits are applied only after all lookups, in descending start order, each replacing exactly
    // one character.
    for (auto &edit : edits) EXPECT_EQ(1, replace_rich_text_range(copy, edit.first->start, 1, edit.second.c_str()));
    free_run_list(refs);
    return copy;
}

// ---------------------------------------------------------------------------

TEST(RichTextUtf8, SequencesAndCounts) {
    // Lead bytes and the length utf8_sequence_length gives for each. 0 marks a continuation byte
    // or a byte that starts no sequence.
    struct Row {
        unsigned char lead;
        int length;
    } leads[] = {{'a', 1}, {0x7F, 1}, {0xC3, 2}, {0xE2, 3}, {0xF0, 4}, {0x80, 0}, {0xBF, 0}, {0xF8, 0}, {0xFF, 0}};
    for (const Row &r : leads) EXPECT_EQ(r.length, utf8_sequence_length(r.lead)) << (int)r.lead;

    struct Count {
        const char *text;
        int chars;
    } counts[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9t\xC3\xA9", 3},
        {"\xF0\x9F\x98\x80!", 2},        // four bytes count once
        {"a\xFF" "b", 2},                // a byte that starts nothing counts nothing
        {"a\xE2\x82", 1},                // cut short at the end: never past the NUL
        {"\xC0\xAF\xED\xA0\x80x", 1},    // overlong form and surrogate
        {"\xF4\x90\x80\x80y", 1},        // beyond U+10FFFF
    };
    for (const Count &c : counts) EXPECT_EQ(c.chars, count_utf8_chars(c.text)) << c.text;
    // A null text counts as 0 characters.
    EXPECT_EQ(0, count_utf8_chars(nullptr));
}

// markup -> text, runs (sorted), markup written back ("=" for the same).
struct MarkupRow {
    // written is "=" when the markup writes back exactly as given.
    const char *markup;
    const char *text;
    const char *runs;
    const char *written;
};

TEST(RichTextMarkup, ParsesAndWritesBack) {
    const MarkupRow rows[] = {
        {"<FONT face=\"Arial\" size=\"18\">a<B>b</B></FONT>", "ab", "Bold[1,1]1 Font[0,2]Arial/18", "="},
        {"x&amp;y<br/>z", "x&y\nz", "", "="},
        {"<REF ref=\"7\">-</REF>", "-", "EO[0,1]#7", "="},
        {"<b>x</b><P>y", "xy", "", "xy"},
        {"<FC color=\"10 20 30\">a</FC>", "a", "FC[0,1]10 20 30 1", "<FC color=\"10 20 30 1\">a</FC>"},
        {"<BC color=\"1 2 3 4\">a</BC>b", "ab", "BC[0,1]1 2 3 4", "="},
        {"<FONT face=\"T\" size=\"12.5\">a</FONT>", "a", "Font[0,1]T/12", "<FONT face=\"T\" size=\"12\">a</FONT>"},
        {"a<tab/>b<wr/>c", "a\tbc", "WR[3,0]", "="},
        {"&lt;&gt;&nl;", "<>\n", "", "&lt;&gt;<br/>"},
        {"<I>\xF0\x9F\x98\x80x</I><U>\xC3\xA9</U>", "\xF0\x9F\x98\x80x\xC3\xA9", "Italic[0,2]1 Underline[2,1]1", "="},
        {"<FONT face=\"Arial\" size=\"10\"></FONT>", "", "Font[0,0]Arial/10", "="},
        {"<FONT face=\"A\" size=\"9\"><B></B></FONT>", "", "Bold[0,0]1 Font[0,0]A/9", "="},
        {"<B>a<B>b</B>c</B>", "abc", "Bold[0,3]1 Bold[1,1]1", "="},
        {"<FONT face=\"A\" size=\"9\"><FONT face=\"B\" size=\"8\">x</FONT>y</FONT>", "xy",
         "Font[0,1]B/8 Font[0,2]A/9", "="},
        {"<B>a<I>b</B>c</I>", "abc", "Bold[0,2]1 Italic[1,2]1", "="},
        {"<B>a</REF>b</B>", "ab", "Bold[0,2]1", "<B>ab</B>"},     // </REF> closes nothing
        {"< B >x</ B >", "x", "Bold[0,1]1", "<B>x</B>"},
        {"<!-- note -->x<?pi?>", "x", "", "x"},                 // an invalid first token: skipped
        {"a>b", "a>b", "", "a&gt;b"},
        {"<FONT face=\"A\" size=\"3\" extra>x</FONT>", "x", "Font[0,1]A/3", "<FONT face=\"A\" size=\"3\">x</FONT>"},
        {"<br/ ><tab / >", "\n\t", "", "<br/><tab/>"},
        // The passes that used to disagree now read each piece once.
        {"&x;<B>a</B>", "a", "Bold[0,1]1", "<B>a</B>"},                    // unknown entity: nothing
        {"<br /><B>a</B>", "\na", "Bold[1,1]1", "<br/><B>a</B>"},          // <br /> is a line feed
        {"\xFF<B>a</B>\x80", "a", "Bold[0,1]1", "<B>a</B>"},               // stray bytes: nothing
        {"<B>a</B>\xF0\x9F", "a", "Bold[0,1]1", "<B>a</B>"},               // cut short at the end
        {"\xC0\xAF<I>b</I>\xED\xA0\x80", "b", "Italic[0,1]1", "<I>b</I>"},  // overlong, surrogate
        // Tags left open close at the end; a reference with nothing after it goes.
        {"<B>ab", "ab", "Bold[0,2]1", "<B>ab</B>"},
        {"<FONT face=\"A\" size=\"9\"><B>x", "x", "Bold[0,1]1 Font[0,1]A/9",
         "<FONT face=\"A\" size=\"9\"><B>x</B></FONT>"},
        {"a<REF ref=\"3\"></REF>", "a", "", "a"},
        {"<REF ref=\"3\"></REF><B>x</B>", "x", "Bold[0,1]1 EO[0,1]#3", "<REF ref=\"3\"><B>x</B></REF>"},
        // Numbers read as "%d" reads them, within an int; colours within 0..255.
        {"<FONT face=\"A\" size=\"99999999999\">x</FONT>", "x", "Font[0,1]A/0", "<FONT face=\"A\" size=\"0\">x</FONT>"},
        {"<FONT face=\"A\" size=\"big\">x</FONT>", "x", "Font[0,1]A/0", "<FONT face=\"A\" size=\"0\">x</FONT>"},
        {"<REF ref=\" -5\">x</REF>", "x", "EO[0,1]#-5", "<REF ref=\"-5\">x</REF>"},
        {"<FC color=\"300 -4 99999999999 7\">x</FC>", "x", "FC[0,1]255 0 0 1", "<FC color=\"255 0 0 1\">x</FC>"},
        {"<FC color=\"\">x</FC>", "x", "FC[0,1]0 0 0 1", "<FC color=\"0 0 0 1\">x</FC>"},
        {"", "", "", ""},
    };
    // Each row parses, checks text, sorted runs and invariants, then writes. Reading the written
    // markup must give the same text and runs even when the written form differs from the input.
    for (const MarkupRow &r : rows) {
        SCOPED_TRACE(r.markup);
        Rich rich(r.markup);
        EXPECT_EQ(r.text, text_of(rich.rt));
        EXPECT_EQ(r.runs, runs_of(rich.rt));
        expect_invariants(rich.rt);
        std::string written = markup_of(rich.rt);
        // "=" selects the input markup itself as the expected output.
        EXPECT_EQ(strcmp(r.written, "=") ? r.written : r.markup, written);
        Rich again(written.c_str());
        EXPECT_EQ(r.text, text_of(again.rt));
        EXPECT_EQ(r.runs, runs_of(again.rt));
    }
    Rich none;
    // Null markup succeeds and leaves an empty record; a null record is refused.
    EXPECT_EQ(1, parse_rich_text_markup(none.rt, nullptr));
    EXPECT_EQ(nullptr, none.rt->text);
    EXPECT_EQ(0, parse_rich_text_markup(nullptr, "x"));
}

TEST(RichTextMarkup, MalformedMarkupClearsTheRecord) {
    // A 128-character tag name or face is over the limit and refused, while 127 characters is
    // accepted; the two checks at the end test that edge.
    const std::string long_name(128, 'A');
    const std::string longest_name(127, 'A');
    const std::string long_face = "<FONT face=\"" + std::string(128, 'f') + "\" size=\"1\">x";
    const std::string malformed[] = {
        "<>", "<1>", "<br>", "<wr>", "<tab>", "</>", "</1>", "<=x>", "<\"q\">",
        "<FONT size=\"1\" face=\"A\">x", "<FONT face=\"A\">x", "<FONT face=A size=\"1\">", "<FONT face=\"a>b\" size=\"1\">",
        "<FONT face=\"A\" size=1>", "<REF ref=7>x", "<REF>x", "<FC color>x", "<BC colour=\"1 2 3\">x",
        "a<b", "a&b", "ok<B>x</B>&amp", "<" + long_name + ">", long_face,
    };
    for (const std::string &markup : malformed) {
        SCOPED_TRACE(markup);
        // Every record starts holding "<B>old</B>". A refused parse must clear it, not keep the
        // old text or runs.
        Rich rich("<B>old</B>");
        EXPECT_EQ(0, parse_rich_text_markup(rich.rt, markup.c_str()));
        EXPECT_EQ(nullptr, rich.rt->text);
        EXPECT_EQ(nullptr, rich.rt->runs);
    }
    Rich longest(("<" + longest_name + ">x").c_str());  // unknown but not too long: ignored
    EXPECT_EQ("x", text_of(longest.rt));
    // A face of 127 characters is accepted, and the text is one character.
    Rich face127(("<FONT face=\"" + std::string(127, 'f') + "\" size=\"1\">x").c_str());
    EXPECT_EQ(1, count_utf8_chars(face127.rt->text));
}

TEST(RichTextMarkup, WriterOrdersAndClosesTags) {
    struct Row {
        const char *name;
        const char *text;
        // Adds the row's runs by hand; null means no runs.
        void (*build)(RichText *);
        const char *markup;
    } rows[] = {
        {"empty text keeps its font", nullptr,
         [](RichText *rt) { add_rich_text_font_run(rt, 0, 0, "Arial", 12); }, "<FONT face=\"Arial\" size=\"12\"></FONT>"},
        {"empty runs close in reverse", nullptr,
         [](RichText *rt) {
             add_rich_text_bold_run(rt, 0, 0, 1);
             add_rich_text_font_run(rt, 0, 0, "Arial", 12);
         },
         "<FONT face=\"Arial\" size=\"12\"><B></B></FONT>"},
        {"escapes", "a<b>&\t\n", nullptr, "a&lt;b&gt;&amp;<tab/><br/>"},
        {"opening order: Font, shorter names, names", "ab",
         [](RichText *rt) {
             add_rich_text_italic_run(rt, 0, 2, 1);
             add_rich_text_bold_run(rt, 0, 2, 1);
             add_rich_text_fore_color_run(rt, 0, 2, RED);
             add_rich_text_font_run(rt, 0, 2, "F", 9);
             add_rich_text_back_color_run(rt, 0, 2, RED);
         },
         "<FONT face=\"F\" size=\"9\"><BC color=\"255 0 0 255\"><FC color=\"255 0 0 255\"><B><I>ab</I></B></FC></BC>"
         "</FONT>"},
        {"the longer run of a key and start encloses", "xyz",
         [](RichText *rt) {
             add_rich_text_font_run(rt, 0, 1, "B", 8);
             add_rich_text_font_run(rt, 0, 3, "A", 9);
         },
         "<FONT face=\"A\" size=\"9\"><FONT face=\"B\" size=\"8\">x</FONT>yz</FONT>"},
        {"empty runs in the text and at its end", "ab",
         [](RichText *rt) {
             add_rich_text_bold_run(rt, 1, 0, 1);
             add_rich_text_underline_run(rt, 2, 0, 1);
             add_rich_text_wrap_mark(rt, 1);
         },
         "a<wr/><B></B>b<U></U>"},
        {"sizes truncated; off emphasis written as on", "a",
         [](RichText *rt) {
             add_rich_text_font_run(rt, 0, 1, "X", -3.7);
             add_rich_text_bold_run(rt, 0, 1, 0);
         },
         "<FONT face=\"X\" size=\"-3\"><B>a</B></FONT>"},
        {"box colours and values are never written", "a",
         [](RichText *rt) {
             add_rich_text_color_run(rt, RED, "BBC", 0, 0);
             add_rich_text_value_run(rt, 4, 0, 0, 1, 0, 2, 0, 1.5);
             add_rich_text_object_ref(rt, 0, 4);
         },
         "<REF ref=\"4\">a</REF>"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Rich rich;
        // A row with no text passes null, which gives the empty text.
        ASSERT_EQ(1, set_rich_text_string(rich.rt, r.text));
        if (r.build) r.build(rich.rt);
        EXPECT_EQ(r.markup, markup_of(rich.rt));
    }
    Rich empty;
    // out is preset to junk, which shows that an empty record writes nullptr.
    char *out = reinterpret_cast<char *>(1);
    EXPECT_EQ(1, write_rich_text_markup(empty.rt, &out));
    EXPECT_EQ(nullptr, out);
    // A null record or a null out pointer is refused.
    EXPECT_EQ(0, write_rich_text_markup(nullptr, &out));
    EXPECT_EQ(0, write_rich_text_markup(empty.rt, nullptr));
}

// The text "abcdefgh" with runs before, across, inside and after the edited
// range [2, 5), a wrap mark and a reference inside it.
void build_edit_base(RichText *rt) {
    // Eight characters, indexed 0 to 7. The edited range [2, 5) covers c, d and e.
    set_rich_text_string(rt, "abcdefgh");
    add_rich_text_bold_run(rt, 0, 2, 1);       // before
    add_rich_text_italic_run(rt, 1, 5, 1);     // across its end
    add_rich_text_underline_run(rt, 3, 1, 1);  // inside
    add_rich_text_fore_color_run(rt, 6, 2, RED);  // after
    add_rich_text_back_color_run(rt, 0, 8, RED);  // around
    add_rich_text_wrap_mark(rt, 4);
    // Index 5 is f, the first character after the edited range.
    add_rich_text_object_ref(rt, 5, 9);       // on the first character after
}

// Each row edits a fresh base: a null s removes [from, from+count), otherwise s replaces it.
// Removing [2, 5) leaves Italic[1,5] with b and f, so Italic[1,2], shrinks the inner Underline to
// [2,0], and moves FC from 6 to 3.
TEST(RichTextEdit, RangesMoveTheRuns) {
    struct Row {
        int from, count;
        const char *s;  // none: a removal
        int result;
        const char *text;
        const char *runs;
    } rows[] = {
        {2, 3, nullptr, 1, "abfgh",
         "BC[0,5]255 0 0 255 Bold[0,2]1 EO[2,1]#9 FC[3,2]255 0 0 255 Italic[1,2]1 Underline[2,0]1 WR[2,0]"},
        {2, 3, "XY", 1, "abXYfgh",
         "BC[0,7]255 0 0 255 Bold[0,2]1 EO[4,1]#9 FC[5,2]255 0 0 255 Italic[1,4]1 Underline[2,2]1 WR[2,0]"},
        {2, 3, "\xF0\x9F\x98\x80", 1, "ab\xF0\x9F\x98\x80" "fgh",
         "BC[0,6]255 0 0 255 Bold[0,2]1 EO[3,1]#9 FC[4,2]255 0 0 255 Italic[1,3]1 Underline[2,1]1 WR[2,0]"},
        {5, 1, nullptr, 1, "abcdegh",
         "BC[0,7]255 0 0 255 Bold[0,2]1 EO[5,0]#9 FC[5,2]255 0 0 255 Italic[1,4]1 Underline[3,1]1 WR[4,0]"},
        {5, 1, "12", 1, "abcde12gh",
         "BC[0,9]255 0 0 255 Bold[0,2]1 EO[5,2]#9 FC[7,2]255 0 0 255 Italic[1,6]1 Underline[3,1]1 WR[4,0]"},
        {0, 8, nullptr, 1, "",
         "BC[0,0]255 0 0 255 Bold[0,0]1 EO[0,0]#9 FC[0,0]255 0 0 255 Italic[0,0]1 Underline[0,0]1 WR[0,0]"},
        {8, 0, nullptr, 1, "abcdefgh", nullptr},  // nothing removed
        // Bad arguments change nothing.
        {-1, 2, nullptr, 0, "abcdefgh", nullptr},
        {2, -1, nullptr, 0, "abcdefgh", nullptr},
        {7, 2, nullptr, 0, "abcdefgh", nullptr},
        {9, 0, nullptr, 0, "abcdefgh", nullptr},
        {2, 0, "x", 0, "abcdefgh", nullptr},
        {2, 1, "\xFF", 0, "abcdefgh", nullptr},
        {2, 1, "a\xE2\x82", 0, "abcdefgh", nullptr},
        {INT_MAX, 1, "x", 0, "abcdefgh", nullptr},
        {1, INT_MAX, nullptr, 0, "abcdefgh", nullptr},
    };
    for (const Row &r : rows) {
        // The trace reads "from+count", followed by "<- s" for a replacement.
        SCOPED_TRACE(std::to_string(r.from) + "+" + std::to_string(r.count) + (r.s ? std::string(" <- ") + r.s : ""));
        Rich rich;
        build_edit_base(rich.rt);
        std::string before = runs_of(rich.rt), digest = digest_of(rich.rt);
        int result = r.s ? replace_rich_text_range(rich.rt, r.from, r.count, r.s)
                         : remove_rich_text_range(rich.rt, r.from, r.count);
        EXPECT_EQ(r.result, result);
        EXPECT_EQ(r.text, text_of(rich.rt));
        // A null runs field means a refused edit or one that changes nothing. The runs must then
        // match the state before, and the digest must too.
        EXPECT_EQ(r.runs ? r.runs : before, runs_of(rich.rt));
        if (!r.runs) {
            EXPECT_EQ(digest, digest_of(rich.rt));
        }
        expect_invariants(rich.rt);
    }
    // The reference replaced by its value covers the value.
    Rich ref;
    // A one-character reference on "-" with a bold x after it.
    set_rich_text_string(ref.rt, "-x");
    add_rich_text_object_ref(ref.rt, 0, 1);
    add_rich_text_bold_run(ref.rt, 1, 1, 1);
    // The reference grows to cover both replacement characters, and the bold run moves from 1 to
    // 2.
    EXPECT_EQ(1, replace_rich_text_range(ref.rt, 0, 1, "12"));
    EXPECT_EQ("12x", text_of(ref.rt));
    EXPECT_EQ("Bold[2,1]1 EO[0,2]#1", runs_of(ref.rt));
    // A null replacement text is refused.
    EXPECT_EQ(0, replace_rich_text_range(ref.rt, 0, 1, nullptr));
    EXPECT_EQ(0, remove_rich_text_range(nullptr, 0, 1));
}

TEST(RichTextEdit, NewTextCutsRunsAtItsEnd) {
    Rich rich;
    build_edit_base(rich.rt);
    // Text that is not valid UTF-8 is refused and the old text stays.
    EXPECT_EQ(0, set_rich_text_string(rich.rt, "ab\xFF"));
    EXPECT_EQ("abcdefgh", text_of(rich.rt));
    // The new text has five characters. Runs are cut to end by 5: BC [0,8] becomes [0,5], FC [6,2]
    // becomes [5,0], Italic [1,5] becomes [1,4]. The reference on index 5 is dropped.
    EXPECT_EQ(1, set_rich_text_string(rich.rt, "abcde"));
    EXPECT_EQ("BC[0,5]255 0 0 255 Bold[0,2]1 FC[5,0]255 0 0 255 Italic[1,4]1 Underline[3,1]1 WR[4,0]",
              runs_of(rich.rt));
    // The empty text is held as null, and every run shrinks to [0,0].
    EXPECT_EQ(1, set_rich_text_string(rich.rt, ""));
    EXPECT_EQ(nullptr, rich.rt->text);
    expect_invariants(rich.rt);
    EXPECT_EQ(1, set_rich_text_string(rich.rt, "longer text"));  // runs stay where they are
    EXPECT_EQ("BC[0,0]255 0 0 255 Bold[0,0]1 FC[0,0]255 0 0 255 Italic[0,0]1 Underline[0,0]1 WR[0,0]",
              runs_of(rich.rt));
}

// Each adder returns the new run or null. A refused run must leave the chain's front as it was, so
// nothing was pushed.
TEST(RichTextRuns, AddersKeepRunsInsideTheText) {
    Rich rich;
    set_rich_text_string(rich.rt, "a\xF0\x9F\x98\x80z");  // three characters
    struct Row {
        const char *name;
        TextRun *(*add)(RichText *);
        const char *run;  // none: refused
    } rows[] = {
        {"font over all", [](RichText *rt) { return add_rich_text_font_run(rt, 0, 3, "Sans", 14.9); }, "Font[0,3]Sans/14"},
        {"font past the end", [](RichText *rt) { return add_rich_text_font_run(rt, 1, 3, "Sans", 14); }, nullptr},
        {"negative start", [](RichText *rt) { return add_rich_text_bold_run(rt, -1, 1, 1); }, nullptr},
        {"negative length", [](RichText *rt) { return add_rich_text_italic_run(rt, 0, -1, 1); }, nullptr},
        {"overflowing end", [](RichText *rt) { return add_rich_text_underline_run(rt, 2, INT_MAX, 1); }, nullptr},
        {"off", [](RichText *rt) { return add_rich_text_underline_run(rt, 2, 1, 0); }, "Underline[2,1]0"},
        {"face with a quote", [](RichText *rt) { return add_rich_text_font_run(rt, 0, 1, "a\"b", 9); }, nullptr},
        {"face with '>'", [](RichText *rt) { return add_rich_text_font_run(rt, 0, 1, "a>b", 9); }, nullptr},
        {"no face", [](RichText *rt) { return add_rich_text_font_run(rt, 0, 1, nullptr, 9); }, nullptr},
        {"size not finite", [](RichText *rt) { return add_rich_text_font_run(rt, 0, 1, "A", NAN); }, nullptr},
        {"size beyond int", [](RichText *rt) { return add_rich_text_font_run(rt, 0, 1, "A", 3e9); }, nullptr},
        {"colour clamped",
         [](RichText *rt) {
             const int rgba[4] = {-5, 300, 7, 1000};
             return add_rich_text_back_color_run(rt, 1, 1, rgba);
         },
         "BC[1,1]0 255 7 255"},
        {"box colour at 0", [](RichText *rt) { return add_rich_text_color_run(rt, RED, "BBC", 0, 0); },
         "BBC[0,0]255 0 0 255"},
        {"box colour elsewhere", [](RichText *rt) { return add_rich_text_color_run(rt, RED, "BBC", 1, 0); }, nullptr},
        {"colour of another key", [](RichText *rt) { return add_rich_text_color_run(rt, RED, "Bold", 0, 1); }, nullptr},
        {"wrap at the end", [](RichText *rt) { return add_rich_text_wrap_mark(rt, 3); }, "WR[3,0]"},
        {"wrap past the end", [](RichText *rt) { return add_rich_text_wrap_mark(rt, 4); }, nullptr},
        {"reference", [](RichText *rt) { return add_rich_text_object_ref(rt, 2, 5); }, "EO[2,1]#5"},
        {"reference at the end", [](RichText *rt) { return add_rich_text_object_ref(rt, 3, 5); }, nullptr},
        {"value", [](RichText *rt) { return add_rich_text_value_run(rt, 5, 0, 0, 1, 0, 2, 0, 2.5); }, "Val[0,0]#5"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The front is kept to show that a refused adder pushed nothing.
        TextRun *front = rich.rt->runs;
        TextRun *run = r.add(rich.rt);
        if (!r.run) {
            EXPECT_EQ(nullptr, run);
            EXPECT_EQ(front, rich.rt->runs);
            continue;
        }
        ASSERT_NE(nullptr, run);
        EXPECT_EQ(run, rich.rt->runs) << "pushed onto the front";
        EXPECT_EQ(r.run, describe(run));
    }
    expect_invariants(rich.rt);
    NumberDisplay display;
    // The value run added last reads back with these display fields.
    ASSERT_EQ(1, read_value_run(find_rich_text_run(rich.rt, "Val"), &display));
    EXPECT_EQ(1, display.show_unit);
    EXPECT_EQ(1, display.localised);
    EXPECT_EQ(2, display.decimals);
    EXPECT_EQ(1, display.cm_power);
    // A null record is refused and gets no run.
    EXPECT_EQ(nullptr, add_rich_text_bold_run(nullptr, 0, 0, 1));

    // Faces and sizes change together or not at all.
    ASSERT_NE(nullptr, add_rich_text_font_run(rich.rt, 1, 1, "Serif", 8));
    // Both font runs take the new face and size. The infinite size and the face with a quote are
    // refused and change neither.
    EXPECT_EQ(1, set_rich_text_font_face(rich.rt, "Mono"));
    EXPECT_EQ(1, set_rich_text_font_size(rich.rt, 20));
    EXPECT_EQ(0, set_rich_text_font_size(rich.rt, INFINITY));
    EXPECT_EQ(0, set_rich_text_font_face(rich.rt, "bad\"face"));
    RunList *fonts = collect_rich_text_runs(rich.rt, "Font");
    ASSERT_NE(nullptr, fonts);
    ASSERT_EQ(2, fonts->count);
    // The collected list starts with the newest font run, the one at 1.
    EXPECT_EQ("Font[1,1]Mono/20", describe(get_run_list_item(fonts, 0)));
    EXPECT_EQ("Font[0,3]Mono/20", describe(get_run_list_item(fonts, 1)));
    free_run_list(fonts);
}

// Markup gives runs for a lookup. find_rich_text_run returns the first run of a key in the chain,
// so Bold gives the later run, at 4.
TEST(RichTextRuns, ChainQueriesListsAndOrders) {
    Rich rich("<FONT face=\"A\" size=\"9\">ab<B>c</B><I>d</I></FONT><B>e</B><wr/>f");
    EXPECT_EQ("Bold[4,1]1", describe(find_rich_text_run(rich.rt, "Bold")));
    EXPECT_EQ(nullptr, find_rich_text_leading_run(rich.rt, "Bold"));
    EXPECT_EQ("Font[0,4]A/9", describe(find_rich_text_leading_run(rich.rt, "Font")));
    // A collection with no match gives null, not an empty list.
    EXPECT_EQ(nullptr, collect_rich_text_runs(rich.rt, "FC"));
    EXPECT_EQ(nullptr, find_rich_text_run(rich.rt, nullptr));

    struct Query {
        const char *name;
        RunList *list;
        const char *runs;  // in list order
    } queries[] = {
        {"by key", collect_runs_by_key(rich.rt->runs, "Bold"), "Bold[4,1]1 Bold[2,1]1"},
        {"starting at 2", collect_runs_starting_at(rich.rt->runs, 2), "Bold[2,1]1"},
        {"ending at 3", collect_runs_ending_at(rich.rt->runs, 3), "Italic[3,1]1 Font[0,4]A/9"},
        {"starting at 9", collect_runs_starting_at(rich.rt->runs, 9), ""},
    };
    for (Query &q : queries) {
        SCOPED_TRACE(q.name);
        std::string listed;
        // A null list reads as "", as for the query "starting at 9".
        for (int i = 0; q.list && i < q.list->count; ++i)
            listed += (i ? " " : "") + describe(get_run_list_item(q.list, i));
        EXPECT_EQ(q.runs, listed);
        if (q.list) {
            // Indexes outside 0 to count-1 give null.
            EXPECT_EQ(nullptr, get_run_list_item(q.list, -1));
            EXPECT_EQ(nullptr, get_run_list_item(q.list, q.list->count));
        }
        free_run_list(q.list);
    }

    // Orders of a mixed list; the closing order is the opening order reversed.
    Rich mixed;
    set_rich_text_string(mixed.rt, "abcdef");
    add_rich_text_italic_run(mixed.rt, 0, 2, 1);
    add_rich_text_wrap_mark(mixed.rt, 0);
    add_rich_text_bold_run(mixed.rt, 0, 1, 1);
    add_rich_text_bold_run(mixed.rt, 0, 3, 1);
    add_rich_text_font_run(mixed.rt, 1, 5, "A", 9);
    add_rich_text_font_run(mixed.rt, 0, 6, "B", 9);
    add_rich_text_fore_color_run(mixed.rt, 0, 2, RED);
    RunList *list = create_run_list();
    ASSERT_NE(nullptr, list);
    for (TextRun *run = mixed.rt->runs; run; run = run->next) ASSERT_EQ(1, add_run_list_item(list, run));
    // Seven runs were added, which needs a capacity of at least 8.
    EXPECT_GE(list->capacity, 8) << "grown by doubling from 4";
    // Expected opening order: by start, and among runs at one start Font first, then shorter key
    // names before longer and names in order, with the longer run of the same key first.
    const char *opening = "Font[0,6]B/9 FC[0,2]255 0 0 255 WR[0,0] Bold[0,3]1 Bold[0,1]1 Italic[0,2]1 Font[1,5]A/9";
    for (int closing = 0; closing < 2; ++closing) {
        SCOPED_TRACE(closing ? "closing" : "opening");
        EXPECT_EQ(1, sort_run_list(list, closing));
        std::vector<std::string> order;
        for (int i = 0; i < list->count; ++i) order.push_back(describe(list->items[i]));
        // The closing order, reversed, must equal the opening order.
        if (closing) std::reverse(order.begin(), order.end());
        std::string joined;
        for (const std::string &o : order) joined += (joined.empty() ? "" : " ") + o;
        EXPECT_EQ(opening, joined);
    }
    free_run_list(list);

    // Returns how many were removed: both Bold runs.
    EXPECT_EQ(2, remove_runs_by_key(&mixed.rt->runs, "Bold"));
    // Only font runs starting at the given position go: one at 1, none at 3.
    EXPECT_EQ(1, remove_runs_by_key_at(&mixed.rt->runs, "Font", 1));
    EXPECT_EQ(0, remove_runs_by_key_at(&mixed.rt->runs, "Font", 3));
    // The remaining runs keep their chain order, with the newest first.
    EXPECT_EQ("FC[0,2]255 0 0 255 Font[0,6]B/9 WR[0,0] Italic[0,2]1", chain_of(mixed.rt)) << "order kept";
}

TEST(RichTextCopy, CopiesKeepTheChainAndAreIndependent) {
    // The value run is added after parsing, so the copy also carries a run the markup cannot hold.
    Rich rich("<FONT face=\"A\" size=\"9\">a<B>b</B><REF ref=\"2\">-</REF></FONT>");
    add_rich_text_value_run(rich.rt, 2, 0, 0, 0, 0, 1, 0, 1.25);
    // The context is allocated by hand and the record takes it over; the copy must carry its
    // bytes.
    rich.rt->context = static_cast<RichTextContext *>(allocate_cleared(sizeof(RichTextContext)));
    rich.rt->context->text_zone = 1;
    rich.rt->context->box_width = 120;
    RichText *copy = copy_rich_text(rich.rt);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(text_of(rich.rt), text_of(copy));
    EXPECT_NE(rich.rt->text, copy->text);
    EXPECT_EQ(chain_of(rich.rt), chain_of(copy));
    EXPECT_EQ(digest_of(rich.rt), digest_of(copy));
    ASSERT_NE(nullptr, copy->context);
    // Compared byte for byte with memcmp.
    EXPECT_EQ(0, memcmp(rich.rt->context, copy->context, sizeof(RichTextContext)));
    // Edits to the copy must not reach the original, as the next two checks show.
    EXPECT_EQ(1, replace_rich_text_range(copy, 0, 1, "zz"));
    EXPECT_EQ(1, set_rich_text_font_face(copy, "B"));
    EXPECT_EQ("ab-", text_of(rich.rt));
    EXPECT_EQ("Font[0,3]A/9", describe(find_rich_text_run(rich.rt, "Font")));
    free_rich_text(copy);
    // Copying null gives null.
    EXPECT_EQ(nullptr, copy_rich_text(nullptr));
}

class RichTextNumbers : public ::testing::Test {
protected:
    // TearDown sets format texts back to none so a test's texts cannot leak into the next.
    void TearDown() override { set_number_format_texts(nullptr); }
    static void use_texts(const char *decimal, const char *thousands) {
        // Order of the texts as these tests use them: decimal mark, thousands separator, then the
        // texts for indeterminate, infinite, too big, true and false.
        const char *texts[NUMBER_FORMAT_TEXT_COUNT] = {decimal, thousands, "indet.", "inf.", "too big", "yes", "no"};
        ASSERT_EQ(1, set_number_format_texts(texts));
    }
};

TEST_F(RichTextNumbers, ReferencesShowTheirValues) {
    use_texts(",", " ");
    // References on positions 1, 3 and 4 of "a-b--", for slots 7, 9 and 4.
    Rich rich("<B>a<REF ref=\"7\">-</REF>b<REF ref=\"9\">-</REF></B><REF ref=\"4\">-</REF>");
    add_rich_text_value_run(rich.rt, 7, 0, 0, 0, 0, 2, 0, 3.5);
    // Slot 9 gets two value runs; the one added later is newer, as the comment on the next call
    // says.
    add_rich_text_value_run(rich.rt, 9, 1, 0, 0, 0, 0, 0, 1234.4);
    // A newer value of slot 9 hides the older; slot 4 has none.
    add_rich_text_value_run(rich.rt, 9, 1, 0, 0, 0, 0, 0, 1234.0);
    // Slot 12 has a value run but no reference, so it shows nothing.
    add_rich_text_value_run(rich.rt, 12, 0, 0, 0, 0, 0, 0, 5);
    RichText *shown = copy_rich_text_with_values(rich.rt);
    ASSERT_NE(nullptr, shown);
    // Not localised: no thousands separator; the decimal separator is ','.
    EXPECT_EQ("a3,5b1234\xC2\xB0-", text_of(shown));
    // Each reference widens to the text of its value: #7 covers "3,5" from 1, #9 covers five
    // characters from 5. Bold grows with the text to 10.
    EXPECT_EQ("Bold[0,10]1 EO[1,3]#7 EO[10,1]#4 EO[5,5]#9 Val[0,0]#12 Val[0,0]#7 Val[0,0]#9 Val[0,0]#9",
              runs_of(shown));
    expect_invariants(shown);
    EXPECT_EQ("a-b--", text_of(rich.rt)) << "the original is untouched";
    free_rich_text(shown);

    // Of two references on one character the newer shows.
    Rich twice;
    set_rich_text_string(twice.rt, "a-");
    // Two references on the same character; the value of slot 4, the newer, is shown.
    add_rich_text_object_ref(twice.rt, 1, 3);
    add_rich_text_object_ref(twice.rt, 1, 4);
    add_rich_text_value_run(twice.rt, 3, 0, 0, 0, 0, 0, 0, 3);
    add_rich_text_value_run(twice.rt, 4, 0, 0, 0, 0, 0, 0, 44);
    shown = copy_rich_text_with_values(twice.rt);
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ("a44", text_of(shown));
    EXPECT_EQ("EO[1,2]#3 EO[1,2]#4 Val[0,0]#3 Val[0,0]#4", runs_of(shown));
    free_rich_text(shown);

    // A reference flagged as not live, or whose character is gone, shows nothing.
    Rich dead;
    set_rich_text_string(dead.rt, "x-y");
    TextRun *ref = add_rich_text_object_ref(dead.rt, 1, 3);
    const int32_t dead_flag = 1;
    // The flag is written straight into the reference's value block after its 4-byte count,
    // marking it as not live.
    memcpy(ref->value + 4, &dead_flag, 4);
    add_rich_text_object_ref(dead.rt, 0, 3);
    // Removing character 0 leaves the reference that was on it with length 0, so neither reference
    // shows a value.
    remove_rich_text_range(dead.rt, 0, 1);
    add_rich_text_value_run(dead.rt, 3, 0, 0, 0, 0, 0, 0, 8);
    shown = copy_rich_text_with_values(dead.rt);
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ("-y", text_of(shown));
    free_rich_text(shown);
}

TEST(RichTextDigest, MatchesTheBytesWorkedOutByHand) {
    Rich rich("<FONT face=\"Arial\" size=\"18\">a<B>b</B></FONT>");
    // "ab", then chain order: "Bold" "1\0" 1 1, "Font" 18.0 "Arial\0" 0 2
    // (ints little-endian), MD5 of those 42 bytes.
    EXPECT_EQ("Bold[1,1]1 Font[0,2]Arial/18", chain_of(rich.rt));
    // The digest expected for those bytes.
    EXPECT_EQ("0089cda806e7faf96a658c7e82727e23", digest_of(rich.rt));
    Rich marks;
    set_rich_text_string(marks.rt, "x");
    add_rich_text_object_ref(marks.rt, 0, 7);
    add_rich_text_wrap_mark(marks.rt, 1);  // "WR", no value, 1 0; "EO", 0 7, 0 1
    // Digest of "x" with a reference and a wrap mark.
    EXPECT_EQ("f8595a4a96c0d0479fa2b05543301690", digest_of(marks.rt));
    Rich empty;
    // An empty record contributes no bytes, so this is the MD5 of empty input.
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", digest_of(empty.rt));
    unsigned char out[MD5_DIGEST_BYTES];
    // The buffer is prefilled so the check can see that a null record zeroes it and returns 0.
    memset(out, 0xAB, sizeof out);
    EXPECT_EQ(0, compute_rich_text_md5(nullptr, out));
    for (unsigned char b : out) EXPECT_EQ(0, b);
    // Any change of text, run or order changes it.
    Rich other("<FONT face=\"Arial\" size=\"18\">a<B>c</B></FONT>");
    EXPECT_NE(digest_of(rich.rt), digest_of(other.rt));
}

TEST(RichTextMarkup, FontFramesAndReferenceLists) {
    // Slots for the reference lists, used in this order.
    const int slots[] = {3, 12, 5};
    struct Row {
        const char *name;
        char *markup;
        const char *expected;  // none: refused
    } rows[] = {
        {"frame", wrap_in_font_markup("Arial", 14, "a&amp;b"), "<FONT face=\"Arial\" size=\"14\">a&amp;b</FONT>"},
        {"no face", wrap_in_font_markup(nullptr, 14, "a<B>b</B>"), "a<B>b</B>"},
        {"empty", wrap_in_font_markup("A", -2, nullptr), "<FONT face=\"A\" size=\"-2\"></FONT>"},
        {"bad face", wrap_in_font_markup("x\"y", 1, "a"), nullptr},
        {"one reference", build_reference_list_markup(10, "A", 1, slots), "<FONT face=\"A\" size=\"10\"><REF ref=\"3\">-</REF></FONT>"},
        {"three references", build_reference_list_markup(10, "A", 3, slots),
         "<FONT face=\"A\" size=\"10\">(<REF ref=\"3\">-</REF>, <REF ref=\"12\">-</REF>, <REF ref=\"5\">-</REF>)</FONT>"},
        {"none", build_reference_list_markup(10, nullptr, 0, nullptr), ""},
        {"missing slots", build_reference_list_markup(10, "A", 2, nullptr), nullptr},
    };
    // A null expected value means the builder refused and returned null. Any other result must
    // match exactly and is released.
    for (Row &r : rows) {
        SCOPED_TRACE(r.name);
        if (!r.expected) {
            EXPECT_EQ(nullptr, r.markup);
            continue;
        }
        ASSERT_NE(nullptr, r.markup);
        EXPECT_EQ(r.expected, std::string(r.markup));
        release_core_text(r.markup);
    }
    char *list = build_reference_list_markup(10, "A", 3, slots);
    Rich rich(list);
    release_core_text(list);
    EXPECT_EQ("(-, -, -)", text_of(rich.rt));
    // Reread, the list text has nine characters: references on the dashes at 1, 4 and 7, and the
    // font run covering all of it.
    EXPECT_EQ("EO[1,1]#3 EO[4,1]#12 EO[7,1]#5 Font[0,9]A/10", runs_of(rich.rt));
}

// Number display: value, state, unit class, cm power, decimals, truth flag,
// show-unit and localised flags, the format texts in use, expected text.
struct DisplayRow {
    // Fields copied into NumberDisplay for each row. state 0 is defined in these rows, 1 infinite
    // and 2 indeterminate.
    double value;
    int state, unit_class, cm_power, decimals, boolean_flag, show_unit, localised;
    int texts;  // 0 none, 1 blank and point, 2 point and comma, 3 long and multi-byte, 4 comma and point
    std::string shown;
};

// Every row runs under the "C" locale and again under a German one and must give the same text, so
// the output does not depend on the process locale. A missing locale is reported as a failure.
TEST_F(RichTextNumbers, DisplayTextsInBothLocales) {
    const std::string long_separator(200, '_');
    const DisplayRow rows[] = {
        {3.5, 0, 0, 0, 2, 0, 0, 0, 0, "3.5"},
        {2.0, 0, 0, 0, 2, 0, 0, 0, 0, "2"},
        {1230, 0, 0, 0, 2, 0, 0, 0, 0, "1230"},
        {-0.00000005, 0, 0, 0, 2, 0, 0, 0, 0, "0"},
        {-0.0001, 0, 0, 0, 2, 0, 0, 0, 0, "0"},
        {1e-7, 0, 0, 0, 9, 0, 0, 0, 0, "0"},
        {1.1e-7, 0, 0, 0, 9, 0, 0, 0, 0, "0.00000011"},
        {2.71828, 0, 0, 0, -1, 0, 0, 0, 0, "3"},
        // Exactly halfway goes away from zero: the area of a 1.5 cm square.
        {2.25, 0, 0, 2, 1, 0, 1, 0, 0, "2.3 cm\xC2\xB2"},
        {-0.125, 0, 0, 0, 2, 0, 0, 0, 0, "-0.13"},
        {-0.5, 0, 0, 0, 0, 0, 0, 0, 0, "-1"},
        {1234.5, 0, 0, 0, 0, 0, 0, 1, 1, "1 235"},
        {1.0 / 3, 0, 0, 0, 1000, 0, 0, 0, 0, "0.33333333333333331483"},  // 20 digits at most
        {1234567.891, 0, 0, 0, 2, 0, 0, 1, 1, "1 234 567.89"},
        {-123456, 0, 0, 0, 2, 0, 0, 1, 1, "-123 456"},
        {123, 0, 0, 0, 2, 0, 0, 1, 1, "123"},
        {0.1234567, 0, 0, 0, 7, 0, 0, 1, 1, "0.123 456 7"},
        // A separator that reads as a decimal mark never splits the decimals.
        {1234.41421356, 0, 0, 0, 8, 0, 0, 1, 4, "1,234.41421356"},
        {0.1234567, 0, 0, 0, 7, 0, 0, 1, 2, "0,1234567"},
        {1234567.891, 0, 0, 0, 2, 0, 0, 0, 1, "1234567.89"},       // not localised: no grouping
        {1234567.891, 0, 0, 0, 2, 0, 0, 1, 2, "1.234.567,89"},     // the grouping point stays a point
        {1234.5, 0, 0, 0, 1, 0, 0, 0, 2, "1234,5"},                // ',' is taken without the flag
        {1234567.5, 0, 0, 0, 1, 0, 0, 1, 3, "1" + long_separator + "234" + long_separator + "567\xD9\xAB" "5"},
        {1.5, 0, 0, 0, 1, 0, 0, 0, 3, "1.5"},                      // a multi-byte point needs the flag
        {20000000, 0, 0, 0, 2, 0, 0, 0, 0, "###"},
        {-10000000.5, 0, 0, 0, 2, 0, 0, 0, 1, "too big"},
        {10000000, 0, 0, 0, 0, 0, 0, 0, 0, "10000000"},
        {INFINITY, 0, 0, 0, 2, 0, 0, 0, 0, "###"},
        {NAN, 0, 0, 0, 2, 0, 0, 0, 0, "?"},                        // never shown as a number
        {5, 2, 0, 0, 2, 0, 0, 0, 0, "?"},
        {5, 1, 0, 0, 2, 0, 0, 0, 0, "INF"},
        {5, 2, 0, 0, 2, 0, 0, 0, 1, "indet."},
        {5, 1, 0, 0, 2, 0, 0, 0, 1, "inf."},
        {5, 7, 0, 0, 2, 0, 1, 0, 1, ""},
        {0, 0, 0, 0, 2, 1, 0, 0, 0, "False"},
        {2, 0, 0, 0, 2, 1, 0, 1, 0, "True"},
        {2, 0, 0, 0, 2, 1, 0, 0, 1, "True"},
        {2, 0, 0, 0, 2, 1, 0, 1, 1, "yes"},
        {0, 0, 0, 0, 2, 1, 0, 1, 1, "no"},
        {30, 0, 1, 0, 2, 0, 1, 0, 0, "30\xC2\xB0"},
        {1.5, 0, 2, 0, 2, 0, 1, 0, 0, "1.5rd"},
        {4, 0, 0, 1, 2, 0, 1, 0, 0, "4 cm"},
        {4, 0, 0, 2, 2, 0, 1, 0, 0, "4 cm\xC2\xB2"},
        {4, 0, 0, 3, 2, 0, 1, 0, 0, "4 cm\xC2\xB3"},
        {4, 0, 0, 2, 2, 0, 0, 0, 0, "4"},
        {4, 0, 0, 0, 2, 0, 1, 0, 0, "4"},
        {20000000, 0, 0, 1, 2, 0, 1, 0, 0, "###"},
    };
    for (const char *locale : {"C", "de_DE.UTF-8"}) {
        // The current locale is saved and set back after each pass.
        std::string saved = setlocale(LC_ALL, nullptr);
        if (!setlocale(LC_ALL, locale)) {
            ADD_FAILURE() << locale << " locale not installed";
            continue;
        }
        for (const DisplayRow &r : rows) {
            SCOPED_TRACE(std::string(locale) + ": " + r.shown);
            // Each row sets its own texts, so no row depends on the one before it.
            if (r.texts == 0) set_number_format_texts(nullptr);
            if (r.texts == 1) use_texts(".", " ");
            if (r.texts == 2) use_texts(",", ".");
            if (r.texts == 3) use_texts("\xD9\xAB" "x", long_separator.c_str());
            if (r.texts == 4) use_texts(".", ",");
            NumberDisplay d = {};
            d.link_slot = 1;
            d.value = r.value;
            d.state = r.state;
            d.unit_class = r.unit_class;
            d.cm_power = r.cm_power;
            d.decimals = r.decimals;
            d.boolean_flag = r.boolean_flag;
            d.show_unit = r.show_unit;
            d.localised = r.localised;
            char *text = format_number_text(&d);
            ASSERT_NE(nullptr, text);
            EXPECT_EQ(r.shown, text);
            release_core_text(text);
            // format_number_display appends to an existing text, which must keep its "= " prefix.
            char *appended = duplicate_text("= ");
            EXPECT_EQ(1, format_number_display(&d, &appended));
            EXPECT_EQ("= " + r.shown, appended);
            release_core_text(appended);
        }
        setlocale(LC_ALL, saved.c_str());
    }
    // A null display gives null, and appending from one is refused.
    EXPECT_EQ(nullptr, format_number_text(nullptr));
    EXPECT_EQ(0, format_number_display(nullptr, nullptr));
}

// Every allocation of an operation fails in turn: it reports the failure,
// leaves its record as it was (the parser: cleared) and leaks nothing.
TEST_F(RichTextNumbers, MemoryFailuresLeaveThingsAsTheyWere) {
    use_texts(",", ".");
    // Font, nested emphasis, a reference, a colour run and a wrap mark, so every kind of
    // allocation is reached.
    const char *markup =
        "<FONT face=\"A\" size=\"9\">a<B>b<I>c</I></B><REF ref=\"2\">-</REF><FC color=\"1 2 3 4\">d</FC><wr/>e</FONT>";
    Rich source(markup);
    // The value for slot 2, added by hand; with cm_power 1 and the comma texts it shows as
    // "12345,5 cm".
    add_rich_text_value_run(source.rt, 2, 0, 0, 1, 0, 2, 0, 12345.5);
    const std::string expected_markup = markup_of(source.rt);
    const std::string expected_digest = digest_of(source.rt);

    // The budget is raised until the parse succeeds. Each failing parse must leave the record
    // cleared, and 1000 attempts bound the loop.
    for (long budget = 0;; ++budget) {
        SCOPED_TRACE(budget);
        Rich target;
        set_allocation_failure_countdown(budget);
        int parsed = parse_rich_text_markup(target.rt, markup);
        set_allocation_failure_countdown(-1);
        if (parsed) {
            EXPECT_EQ(expected_markup, markup_of(target.rt));
            break;
        }
        EXPECT_EQ(nullptr, target.rt->text);
        EXPECT_EQ(nullptr, target.rt->runs);
        ASSERT_LT(budget, 1000);
    }
    for (long budget = 0;; ++budget) {
        SCOPED_TRACE(budget);
        // out is preset to junk, which shows that a failed write sets it to nullptr.
        char *out = reinterpret_cast<char *>(1);
        set_allocation_failure_countdown(budget);
        int written = write_rich_text_markup(source.rt, &out);
        set_allocation_failure_countdown(-1);
        if (written) {
            EXPECT_EQ(expected_markup, out);
            release_core_text(out);
            break;
        }
        EXPECT_EQ(nullptr, out);
        ASSERT_LT(budget, 1000);
    }
    for (long budget = 0;; ++budget) {
        SCOPED_TRACE(budget);
        set_allocation_failure_countdown(budget);
        RichText *copy = copy_rich_text(source.rt);
        // The value copy runs only if the plain copy succeeded, and both share one budget. A plain
        // copy made before a failure is freed either way.
        RichText *shown = copy ? copy_rich_text_with_values(source.rt) : nullptr;
        set_allocation_failure_countdown(-1);
        free_rich_text(copy);
        if (shown) {
            EXPECT_EQ("abc12345,5 cmde", text_of(shown));
            free_rich_text(shown);
            break;
        }
        ASSERT_LT(budget, 1000);
    }
    struct Edit {
        const char *name;
        int (*apply)(RichText *);
    } edits[] = {
        {"replace", [](RichText *rt) { return replace_rich_text_range(rt, 1, 2, "xyz"); }},
        {"remove", [](RichText *rt) { return remove_rich_text_range(rt, 1, 2); }},
        {"face", [](RichText *rt) { return set_rich_text_font_face(rt, "Other"); }},
        {"text", [](RichText *rt) { return set_rich_text_string(rt, "abcdefgh"); }},
        {"bold", [](RichText *rt) { return add_rich_text_bold_run(rt, 0, 1, 1) ? 1 : 0; }},
        {"colour", [](RichText *rt) { return add_rich_text_fore_color_run(rt, 0, 1, RED) ? 1 : 0; }},
        {"reference", [](RichText *rt) { return add_rich_text_object_ref(rt, 0, 3) ? 1 : 0; }},
        {"value", [](RichText *rt) { return add_rich_text_value_run(rt, 3, 0, 0, 0, 0, 0, 0, 1) ? 1 : 0; }},
    };
    for (const Edit &edit : edits) {
        for (long budget = 0;; ++budget) {
            SCOPED_TRACE(std::string(edit.name) + " " + std::to_string(budget));
            // A fresh copy for each budget, made before the countdown starts, so only the edit's
            // own allocations fail.
            RichText *rt = copy_rich_text(source.rt);
            ASSERT_NE(nullptr, rt);
            set_allocation_failure_countdown(budget);
            int done = edit.apply(rt);
            set_allocation_failure_countdown(-1);
            if (!done) {
                // A failed edit must leave the record as it was, which the unchanged digest shows.
                EXPECT_EQ(expected_digest, digest_of(rt));
            }
            free_rich_text(rt);
            if (done) break;
            ASSERT_LT(budget, 1000);
        }
    }
    for (long budget = 0;; ++budget) {
        NumberDisplay d = {};
        d.value = 1234567.25;
        d.decimals = 2;
        d.localised = 1;
        // held is created before the countdown, so only the formatter's allocations can fail. On
        // failure held must still read "x".
        char *held = duplicate_text("x");
        set_allocation_failure_countdown(budget);
        int done = format_number_display(&d, &held);
        set_allocation_failure_countdown(-1);
        EXPECT_EQ(done ? "x1.234.567,25" : "x", std::string(held));
        release_core_text(held);
        if (done) break;
        ASSERT_LT(budget, 100);
    }
}

// Seeded mutations of markup: whatever parses keeps the invariants and reads
// back from what it writes as the same text and runs; range edits keep the
// invariants and their results read back too.
TEST(RichTextMarkup, MutatedMarkupAndEditsRoundTrip) {
    const char *seeds[] = {
        "<FONT face=\"Arial\" size=\"18\">a<B>b</B></FONT>",
        "x&amp;y<br/>z<tab/>w<wr/>v",
        "<B>a<I>b<REF ref=\"7\">-</REF></I>c</B><U>\xF0\x9F\x98\x80\xC3\xA9</U>",
        "<FC color=\"1 2 3 4\"><BC color=\"5 6 7\">col</BC>our</FC>&lt;&gt;&nl;",
        "<FONT face=\"A\" size=\"9\"><FONT face=\"B\" size=\"8\">x</FONT>y</FONT><B></B>",
    };
    const char *fragments[] = {
        "<B>", "</B>", "<I>", "</I>", "<U>", "</U>", "<FONT face=\"X\" size=\"3\">", "</FONT>", "&amp;", "&x;",
        "&nl;", "<br />", "<wr/>", "<tab/>", "<REF ref=\"2\">", "</REF>", "<FC color=\"9 8 7\">", "</FC>",
        "<BC color=\"1\">", "</BC>", "\xF0\x9F\x98\x80", "\xE2\x82", "\xFF", "\xC3", "<", ">", "&", ";", "\"",
        " ", "/", "=", "q", "\xE2\x82\xAC",
    };
    const char *replacements[] = {"", "x", "\xC3\xA9", "\xF0\x9F\x98\x80z", "<&>", "\n\t", "\xFF", "a\xE2\x82"};
    // A fixed seed, so every run tries the same 3000 markups; SCOPED_TRACE prints the failing one.
    std::mt19937 random(20240611);
    auto pick = [&random](size_t n) { return (size_t)(random() % n); };
    int parsed = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        std::string markup = seeds[pick(5)];
        int mutations = 1 + (int)pick(4);
        for (int m = 0; m < mutations; ++m) {
            // Picks one mutation: insert a fragment, insert one byte from 1 to 255 (never NUL,
            // which would end the C string early), erase up to five bytes, copy in a substring of
            // up to eleven bytes, or cut the text short.
            size_t at = pick(markup.size() + 1);
            switch (pick(5)) {
            case 0: markup.insert(at, fragments[pick(sizeof fragments / sizeof *fragments)]); break;
            case 1: markup.insert(at, 1, (char)(1 + pick(255))); break;
            case 2: markup.erase(at, pick(6)); break;
            case 3: markup.insert(at, markup.substr(pick(markup.size() + 1), pick(12))); break;
            // Only ever shortens: the new size is at most the old one.
            default: markup.resize(std::min(markup.size(), at + pick(40))); break;
            }
        }
        SCOPED_TRACE(markup);
        Rich rich;
        if (!parse_rich_text_markup(rich.rt, markup.c_str())) {
            ASSERT_EQ(nullptr, rich.rt->text);
            ASSERT_EQ(nullptr, rich.rt->runs);
            continue;
        }
        ++parsed;
        expect_invariants(rich.rt);
        std::string written = markup_of(rich.rt);
        Rich again;
        ASSERT_EQ(1, parse_rich_text_markup(again.rt, written.c_str())) << written;
        ASSERT_EQ(text_of(rich.rt), text_of(again.rt)) << written;
        ASSERT_EQ(runs_of(rich.rt), runs_of(again.rt)) << written;
        // Writing the reread record must give the same markup, so the written form is a fixed
        // point.
        ASSERT_EQ(written, markup_of(again.rt));

        for (int e = 0; e < 6; ++e) {
            int chars = count_utf8_chars(rich.rt->text);
            // from runs from -1 to chars+1 and count from -1 to 3, so refused edits come up too.
            int from = (int)pick(chars + 3) - 1, count = (int)pick(5) - 1;
            std::string digest = digest_of(rich.rt);
            int done = pick(2) ? remove_rich_text_range(rich.rt, from, count)
                               : replace_rich_text_range(rich.rt, from, count, replacements[pick(8)]);
            if (!done) {
                ASSERT_EQ(digest, digest_of(rich.rt)) << "a refused edit changes nothing";
            }
            expect_invariants(rich.rt);
            std::string edited = markup_of(rich.rt);
            Rich back;
            ASSERT_EQ(1, parse_rich_text_markup(back.rt, edited.c_str())) << edited;
            ASSERT_EQ(text_of(rich.rt), text_of(back.rt)) << edited;
            // The record is compared with the runs its markup gives back: empty references
            // dropped, and others covering one character.
            ASSERT_EQ(runs_after_round_trip(rich.rt), runs_of(back.rt)) << edited;
        }
        // Values shown in one pass, as one reference after the other would.
        add_rich_text_value_run(rich.rt, 7, 0, 0, 1, 0, 2, 0, -12.25);
        // Two value runs for slot 2 and one for slot 7, so references in the seed (ref 7) and
        // inserted fragments (ref 2) have values, and slot 2 has a newer run hiding an older one.
        add_rich_text_value_run(rich.rt, 2, 1, pick(3) ? 0 : 2, 0, 0, 0, 0, 90);
        add_rich_text_value_run(rich.rt, 2, 0, 0, 0, 0, 0, 1, 1);
        RichText *shown = copy_rich_text_with_values(rich.rt);
        RichText *expected = show_values_one_by_one(rich.rt);
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(text_of(expected), text_of(shown));
        EXPECT_EQ(runs_of(expected), runs_of(shown));
        expect_invariants(shown);
        free_rich_text(shown);
        free_rich_text(expected);
    }
    // At least 1001 of the 3000 mutated markups must parse, so the checks after parsing are not
    // left mostly unrun.
    EXPECT_GT(parsed, 1000) << "the mutations should leave much markup readable";
}

// The rich-text inputs of the embedded texts' fuzz corpus (after the byte
// that picks the reader): each is read whole or refused with the record left
// empty, and what it writes reads back as the same text and runs.
TEST(RichTextMarkup, FuzzCorpusReadsWholeOrNotAtAll) {
    // Expected outcome for the corpus files checked by name; other rich_ files only have to keep
    // the rules.
    const struct {
        const char *file;
        int accepted;
        const char *text;
    } expected[] = {
        {"rich_lone_lt.txt", 0, ""},
        {"rich_odd_quoting.txt", 0, ""},
        {"rich_numeric_entities.txt", 1, "abc"},
        {"rich_unclosed.txt", 1, "openandneverclosed"},
        {"rich_nested_fonts.txt", 1, "deep"},
        {"rich_font_sizes.txt", 1, "xyz"},
    };
    const std::map<std::string, std::string> corpus = load_mutation_corpus("tests/data/fuzz/embedded_texts");
    int seen = 0;
    for (const auto &entry : corpus) {
        // Only rich_ files are used, and only non-empty ones, because the first byte is skipped.
        if (entry.first.rfind("rich_", 0) != 0 || entry.second.empty()) continue;
        SCOPED_TRACE(entry.first);
        ++seen;
        Rich rich;
        // The first byte picks the reader in the corpus, so the markup starts after it.
        const int accepted = parse_rich_text_markup(rich.rt, entry.second.c_str() + 1);
        for (const auto &row : expected) {
            if (entry.first != row.file) continue;
            EXPECT_EQ(row.accepted, accepted);
            EXPECT_EQ(row.text, text_of(rich.rt));
        }
        if (!accepted) {
            EXPECT_EQ(nullptr, rich.rt->text);
            EXPECT_EQ(nullptr, rich.rt->runs);
            continue;
        }
        expect_invariants(rich.rt);
        const std::string written = markup_of(rich.rt);
        Rich again;
        ASSERT_EQ(1, parse_rich_text_markup(again.rt, written.c_str())) << written;
        EXPECT_EQ(text_of(rich.rt), text_of(again.rt));
        EXPECT_EQ(runs_of(rich.rt), runs_of(again.rt));
        EXPECT_EQ(written, markup_of(again.rt));
    }
    // At least 14 rich_ inputs must be found, which guards against an empty or misplaced corpus.
    EXPECT_GE(seen, 14);
}

// A run made by hand, as the host's editor makes them: a value block of
// value_size bytes after its byte count.
TextRun *make_run(const char *key, int value_size, TextRun *next) {
    // Block: the run, then, when value_size is non-zero, a 4-byte count followed by value_size
    // zero bytes. The key pointer is stored, not copied.
    TextRun *run = static_cast<TextRun *>(alloc_zeroed_block(sizeof(TextRun)));
    run->key = key;
    if (value_size) {
        run->value = static_cast<unsigned char *>(alloc_zeroed_block(4 + (size_t)value_size));
        const int32_t count = value_size;
        memcpy(run->value, &count, 4);
    }
    run->next = next;
    return run;
}

TEST(RichText, OwnsItsTextRunsAndContext) {
    RichText *text = create_rich_text();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(nullptr, get_rich_text_string(text));
    ASSERT_EQ(1, set_rich_text_string(text, "a + b"));
    EXPECT_STREQ("a + b", get_rich_text_string(text));
    // A Bold, WR and FC chain built by hand. The record takes it over and frees it when cleared.
    text->runs = make_run("Bold", 2, make_run("WR", 0, make_run("FC", 16, nullptr)));
    text->context = static_cast<RichTextContext *>(alloc_zeroed_block(sizeof(RichTextContext)));

    // Clearing frees everything and keeps the record, which takes a new text.
    ASSERT_EQ(1, clear_rich_text(text));
    EXPECT_EQ(nullptr, text->text);
    EXPECT_EQ(nullptr, text->runs);
    EXPECT_EQ(nullptr, text->context);
    ASSERT_EQ(1, set_rich_text_string(text, "c"));
    text->runs = make_run("Italic", 2, nullptr);

    // A failed copy keeps the old text; none clears it; the runs stay.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, set_rich_text_string(text, "d"));
    set_allocation_failure_countdown(-1);
    EXPECT_STREQ("c", get_rich_text_string(text));
    EXPECT_EQ(1, set_rich_text_string(text, nullptr));
    EXPECT_EQ(nullptr, get_rich_text_string(text));
    EXPECT_NE(nullptr, text->runs);
    free_rich_text(text);

    // A null record is refused and freeing null does nothing.
    EXPECT_EQ(0, clear_rich_text(nullptr));
    EXPECT_EQ(0, set_rich_text_string(nullptr, "x"));
    EXPECT_EQ(nullptr, get_rich_text_string(nullptr));
    free_rich_text(nullptr);
}

}  // namespace
