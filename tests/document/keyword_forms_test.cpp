// The two keyword forms of the figure and view texts: a figure written with
// short keywords and one written with long keywords read back to the same
// figure, each writes the other's text again, and a text mixing both forms
// statement by statement (and key by key) reads as either.
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/figure_keywords.h"
#include "core/document/undo_history.h"
#include "core/document/figure_text_reader.h"
#include "core/document/view_text.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/evaluation.h"
#include "core/model/object_state.h"
#include "core/objects/macro_objects.h"
#include "tests/support/figure_fixture.h"

#include "tests/support/written_figure.h"
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Owns one figure for a test's scope: it is created on construction and freed on destruction, so a
// failing ASSERT that returns early still releases it.
struct FormsFigure {
    Figure *figure = create_figure();
    ~FormsFigure() { free_figure(&figure); }
};

// Hands the reader the string's bytes with an explicit length, so no terminator is needed; the
// tests expect 1 from a text that reads.
int read_text(Figure *figure, const std::string &text) {
    return read_figure_buffer(text.data(), (int)text.size(), figure, nullptr);
}

// The two write options differ only in their first field; the first test checks that the text
// written with kLong holds select( and the one written with kShort holds s00( instead.
const FigureWriteOptions kLong = {0, 1, 1, 0, 1, 1};
const FigureWriteOptions kShort = {1, 1, 1, 0, 1, 1};

struct StateName {
    const char *long_name, *short_name;
};
// Long and short keywords of the view's state statements, used by mix_forms inside the view, where
// find_figure_keyword is not consulted; a state missing from this table stays long in the mixed
// text.
const StateName kStateNames[] = {
    {"select", "s00"},       {"mask", "s01"},       {"ghost", "s02"},    {"movelock", "s04a"}, {"editlock", "s04b"},
    {"freeze_timer", "s09"}, {"animate", "s03"},    {"template", "s06"}, {"tangram", "s07"},   {"blockpattern", "s08"},
    {"uniform", "s05"},      {"score", "s12"},      {"unmask", "s10"},   {"moveunlock", "s11"},
};

// The long text with the keyword of every other statement (and every other
// attribute key of set_attributes) put in its short form.
std::string mix_forms(const std::string &long_text) {
    // Statements are split on CRLF, and a last piece without one runs to the end of the text;
    // every statement, that one included, is written back followed by CRLF.
    std::string mixed;
    size_t start = 0;
    int line = 0;
    int in_view = 0;
    while (start < long_text.size()) {
        size_t end = long_text.find("\r\n", start);
        if (end == std::string::npos) end = long_text.size();
        std::string statement = long_text.substr(start, end - start);
        // Once a line beginning with <cg_view is met, in_view stays set, so every later statement
        // is looked up in the state table rather than among the figure keywords.
        if (statement.compare(0, 8, "<cg_view") == 0) in_view = 1;
        const size_t open = statement.find('(');
        // Only lines that hold an opening parenthesis and do not begin with < are counted, because
        // ++line is evaluated only after both tests pass. The second, fourth and later even ones
        // of them get the short keyword: statements one and three stay long, while two and four
        // turn short.
        if (open != std::string::npos && statement[0] != '<' && (++line % 2 == 0)) {
            const std::string name = statement.substr(0, open);
            std::string replaced;
            if (in_view) {
                for (const StateName &state : kStateNames)
                    if (name == state.long_name) replaced = state.short_name;
            } else {
                int kind = -1, build_code = -1;
                // A name the keyword table does not know, or one whose short form comes back null,
                // leaves replaced empty and the statement untouched.
                if (find_figure_keyword(name.c_str(), &kind, &build_code)) {
                    const char *short_name = get_figure_keyword(build_code, kind, 1);
                    if (short_name) replaced = short_name;
                }
            }
            if (!replaced.empty()) statement = replaced + statement.substr(open);
        }
        // A statement that begins with kat( or set_attributes( after the renaming above has its
        // attribute keys alternated as well.
        if (statement.compare(0, 4, "kat(") == 0 || statement.compare(0, 15, "set_attributes(") == 0) {
            // Every other key of the statement short.
            int key_turn = 0;
            // Keys are tried in id order, not in text order, and key_turn counts only the keys
            // found: the first, third and later odd ones stay long, while the even ones become
            // short. The leading comma and the =" after it tie each match to a key in the list,
            // and only its first occurrence is replaced.
            for (int id = 0; id < FIGURE_ATTRIBUTE_KEY_COUNT; ++id) {
                const std::string long_key = std::string(",") + get_attribute_key(id, 0) + "=\"";
                const size_t at = statement.find(long_key);
                if (at == std::string::npos || (++key_turn % 2) == 1) continue;
                statement.replace(at, long_key.size(), std::string(",") + get_attribute_key(id, 1) + "=\"");
            }
        }
        mixed += statement;
        mixed += "\r\n";
        // Steps past the CRLF; after the last piece end equals the size, so start lands past the
        // end and the loop stops.
        start = end + 2;
    }
    return mixed;
}

} // namespace

TEST(KeywordForms, ShortAndLongTextsReadToTheSameFigureAndWriteEachOther) {
    FormsFigure source;
    FigureFixture fixture = {source.figure, {}};
    // Selecting one made object puts a select statement into the view, which the checks for
    // select( and s00( below rely on.
    build_every_kind_figure(&fixture);
    set_object_selected(source.figure, fixture.made[1], 1);
    const std::string long_text = write_buffer(source.figure, &kLong);
    const std::string short_text = write_buffer(source.figure, &kShort);
    // The texts must differ, or the reads below would not exercise the short keywords at all.
    ASSERT_NE(long_text, short_text);
    EXPECT_NE(std::string::npos, long_text.find("\r\nselect("));
    EXPECT_NE(std::string::npos, short_text.find("s00("));

    FormsFigure from_long, from_short, from_mixed;
    ASSERT_EQ(1, read_text(from_long.figure, long_text));
    ASSERT_EQ(1, read_text(from_short.figure, short_text));
    const std::string mixed = mix_forms(long_text);
    EXPECT_NE(std::string::npos, mixed.find("k"));
    // The reader must accept a text whose keywords switch form from one statement to the next.
    ASSERT_EQ(1, read_text(from_mixed.figure, mixed));
    // Each read figure is evaluated before its objects are counted and before it is written again.
    for (Figure *figure : {from_long.figure, from_short.figure, from_mixed.figure})
        evaluate_all_objects(figure->objects, nullptr);
    EXPECT_EQ(source.figure->objects->count, from_long.figure->objects->count);
    EXPECT_EQ(source.figure->objects->count, from_short.figure->objects->count);
    EXPECT_EQ(source.figure->objects->count, from_mixed.figure->objects->count);

    // Each reading writes both texts again.
    EXPECT_EQ(long_text, write_buffer(from_long.figure, &kLong));
    // The long reading written with short keywords must equal the source's short text byte for
    // byte, and so must each other pairing of reading and form.
    EXPECT_EQ(short_text, write_buffer(from_long.figure, &kShort));
    EXPECT_EQ(long_text, write_buffer(from_short.figure, &kLong));
    EXPECT_EQ(short_text, write_buffer(from_short.figure, &kShort));
    EXPECT_EQ(long_text, write_buffer(from_mixed.figure, &kLong));
    EXPECT_EQ(short_text, write_buffer(from_mixed.figure, &kShort));
}

// The states and attributes the every-kind figure leaves out, in both forms.
TEST(KeywordForms, EveryStateAndRareAttributeReadsInBothForms) {
    FormsFigure source;
    FigureFixture fixture = {source.figure, {}};
    build_every_kind_figure(&fixture);
    Figure *figure = source.figure;
    FigureObject *macro = nullptr, *action = nullptr, *timer = nullptr, *built_number = nullptr, *polygon = nullptr,
                 *segment = nullptr, *free_point = nullptr;
    // macro, built_number, polygon and segment keep the first object of their kind, while action,
    // timer and free_point, which are set without a null check, end on the last one.
    for (FigureObject *o = figure->objects->first; o; o = o->next) {
        if (o->kind == KIND_MACRO && !macro) macro = o;
        if (o->kind == KIND_ACTION) action = o;
        if (o->kind == KIND_NUMBER_FREE_SYMBOLIC) timer = o;
        if (o->kind == KIND_NUMBER_BUILT && !built_number) built_number = o;
        if (o->kind == KIND_POLYGON_BY_N_POINTS && !polygon) polygon = o;
        if (o->kind == KIND_LINE_SEGMENT_BY_TWO_POINTS && !segment) segment = o;
        if (o->kind == KIND_POINT_FREE) free_point = o;
    }
    ASSERT_TRUE(macro && action && timer && built_number && polygon && segment && free_point);
    // A second text with quotes and a backslash, and a facet with quotes, make the writer escape
    // them in both forms.
    ASSERT_EQ(1, replace_optional_text(&get_macro_data(macro)->second_text, "mid \"point\" \\ maker"));
    ActionTable *table = get_action_data(action);
    ASSERT_EQ(1, replace_optional_text(&table->reason, "onPositive"));
    ASSERT_EQ(1, store_number_facet(built_number, "x \"facet\""));
    // Each of the following calls sets a state or value the every-kind figure lacks, so each gives
    // a statement or key checked below.
    set_object_flags(figure, segment, 1, STATE_GHOST);
    set_object_tangram(figure, polygon, 1);
    set_object_flags(figure, free_point, 1, STATE_UNIFORM);
    set_object_score(figure, built_number, 1);
    set_timer_frozen(figure, timer, 1);
    set_object_selected(figure, free_point, 1);

    const std::string long_text = write_buffer(figure, &kLong);
    const std::string short_text = write_buffer(figure, &kShort);
    // The two lists are in matching order: each long piece, such as ghost(, pairs with the short
    // piece at the same place, here s02(.
    for (const char *piece : {"description=\"", "actionexecutedreason=\"onPositive\"", "facet=\"", "ghost(",
                              "tangram(", "uniform(", "score(", "freeze_timer(", "select("})
        EXPECT_NE(std::string::npos, long_text.find(piece)) << piece;
    for (const char *piece : {"a24=\"", "a22=\"onPositive\"", "a14=\"", "s02(", "s07(", "s05(", "s12(", "s09(",
                              "s00("})
        EXPECT_NE(std::string::npos, short_text.find(piece)) << piece;

    // The long, short and mixed texts must each read to a figure that writes both original texts
    // back unchanged.
    for (const std::string &text : {long_text, short_text, mix_forms(long_text)}) {
        FormsFigure copy;
        ASSERT_EQ(1, read_text(copy.figure, text));
        evaluate_all_objects(copy.figure->objects, nullptr);
        EXPECT_EQ(long_text, write_buffer(copy.figure, &kLong));
        EXPECT_EQ(short_text, write_buffer(copy.figure, &kShort));
    }
}

// Texts typed over several lines (comments, scripts, labels) keep their line
// breaks through both forms.
TEST(KeywordForms, LineBreaksInQuotedTextsSurviveBothForms) {
    FormsFigure source;
    FigureObject *point = create_free_point(source.figure->objects, 1, 2);
    // The comment mixes a bare LF, a CRLF, a tab and quotes, so the writer's handling of each
    // inside a quoted text is read back.
    ASSERT_EQ(1, replace_optional_text(&point->comment, "first line\nsecond \"line\"\r\nthird\tcolumn"));
    // A script whose statements are split by a line break and that holds quoted arguments.
    ASSERT_EQ(1, replace_optional_text(&point->generic_command, "onClick(show_objects(\"a\");\nhide_objects(\"b\"))"));
    for (const FigureWriteOptions *options : {&kLong, &kShort}) {
        const std::string text = write_buffer(source.figure, options);
        FormsFigure copy;
        ASSERT_EQ(1, read_text(copy.figure, text));
        FigureObject *read = copy.figure->objects->first;
        ASSERT_NE(nullptr, read);
        EXPECT_STREQ(point->comment, read->comment);
        EXPECT_STREQ(point->generic_command, read->generic_command);
        // Writing the copy in the same form must give the same text again, so nothing is lost or
        // added on either pass.
        EXPECT_EQ(text, write_buffer(copy.figure, options));
    }
}

// Other control bytes inside quotes are left out as if they were not there,
// as the writer leaves them out: read from memory or byte by byte, the
// figure writes a text that reads back to that same text. An escape before
// one applies to the byte kept after it.
TEST(KeywordForms, OtherControlBytesInQuotedTextsAreLeftOut) {
    // Traced through the reader, the kat value reads as a, control byte, b, LF, c, backslash,
    // control byte, backslash, backslash, backslash, quote, d. The control bytes are dropped. The
    // first escape skips its control byte and applies to the next backslash, keeping it, and the
    // escaped quote after that is kept too. The point's comment is therefore ab LF c backslash
    // quote d. The kpr text holds another control byte inside escaped quotes.
    const std::string text = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">\n") +
                             "k00(1,0,0);kpr(1,\"class=\\\"corner\\\",weight=\\\"\x1d\\\"\");\n" +
                             "kat(1,a07=\"a\x01" "b\nc\\\x02\\\\\"d\");\n</de_figure>";
    std::string written[2];
    for (int bytewise = 0; bytewise < 2; ++bytewise) {
        SCOPED_TRACE(bytewise ? "byte by byte" : "in memory");
        FormsFigure figure;
        // The second pass reads through read_memory_source_byte one byte at a time instead of from
        // the whole buffer.
        if (bytewise) {
            FigureMemorySource memory = {0, (int)text.size(), text.data()};
            ASSERT_EQ(1, read_figure_text(figure.figure->objects, nullptr, read_memory_source_byte, &memory));
        } else {
            ASSERT_EQ(1, read_text(figure.figure, text));
        }
        FigureObject *point = figure.figure->objects->first;
        ASSERT_NE(nullptr, point);
        EXPECT_STREQ("ab\nc\\\"d", point->comment);
        evaluate_all_objects(figure.figure->objects, nullptr);
        // The writer's output must read back to itself, with the dropped bytes gone for good.
        written[bytewise] = write_buffer(figure.figure, &kLong);
        FormsFigure again;
        ASSERT_EQ(1, read_text(again.figure, written[bytewise]));
        evaluate_all_objects(again.figure->objects, nullptr);
        EXPECT_EQ(written[bytewise], write_buffer(again.figure, &kLong));
    }
    EXPECT_EQ(written[0], written[1]);
}

// The same comment through a saved and reopened document, and through the
// undo of a later edit, which re-reads the figure from its short-keyword
// snapshot.
TEST(KeywordForms, LineBreaksInACommentSurviveSaveAndUndo) {
    const char *comment = "Hint:\nlook at the angles\r\n\tthen measure";
    CoreDocument *document = create_document();
    FigureObject *point = create_free_point(document->figure->objects, 1, 2);
    ASSERT_EQ(1, replace_optional_text(&point->comment, comment));
    char *text = nullptr;
    int length = 0;
    ASSERT_EQ(1, save_document_xml(document, &length, &text, 0, 0, 0));
    CoreDocument *reopened = create_document();
    int error = -1;
    ASSERT_EQ(1, load_document_xml_reason(reopened, length, text, &error)) << error;
    release_block(text);
    ASSERT_NE(nullptr, reopened->figure->objects->first);
    EXPECT_STREQ(comment, reopened->figure->objects->first->comment);

    // A second point is added inside an undo step and then undone, which must leave one point
    // whose comment still holds every line break.
    ASSERT_EQ(1, begin_undo_point(reopened, 0));
    create_free_point(reopened->figure->objects, 3, 4);
    ASSERT_EQ(1, commit_undo_point(reopened));
    ASSERT_EQ(1, undo_document(reopened));
    ASSERT_EQ(1, reopened->figure->objects->count);
    EXPECT_STREQ(comment, reopened->figure->objects->first->comment);
    free_document(reopened);
    free_document(document);
}
