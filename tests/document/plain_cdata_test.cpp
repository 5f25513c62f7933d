#include "core/document/plain_cdata.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/base/core_clock.h"
#include "core/base/core_memory.h"
#include "support/document_fixtures.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What expat gives for a section holding content, or "(refused)".
std::string ExpatSection(const std::string &content) {
    const std::string doc = "<a><![CDATA[" + content + "]]></a>";
    std::string out;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &out);
    XML_SetCharacterDataHandler(parser, [](void *data, const XML_Char *text, int length) {
        static_cast<std::string *>(data)->append(text, (size_t)length);
    });
    const bool ok = XML_Parse(parser, doc.data(), (int)doc.size(), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok ? out : "(refused)";
}

// What the scan takes as plain, copied as the reader copies it; "(left)"
// when it leaves the section to expat.
std::string PlainSection(const std::string &content) {
    const std::string text = content + "]]></a>";
    int returns = -1;
    const int length = measure_plain_cdata(text.data(), (int)text.size(), &returns);
    if (length < 0) return "(left)";
    EXPECT_EQ((int)content.size(), length);
    std::string out((size_t)length, '\0');
    out.resize((size_t)copy_plain_cdata(text.data(), length, &out[0]));
    int counted = 0;
    for (char c : content) counted += c == '\r';
    EXPECT_EQ(counted, returns);
    return out;
}

} // namespace

TEST(PlainCdata, FindsTheEndAndLeavesWhatIsNotPlain) {
    const struct {
        const char *text;
        int length;
    } cases[] = {
        {"abc]]>", 3},
        {"]]>", 0},
        {"a]b]]c]]]>x]]>", 7},     // the first "]]>" closes, as in XML
        {"line\nnext\tcol]]>", 13},
        {"r\r\nr]]>", 4},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80]]>", 14},
        {"no end", -1},
        {"ends in ]]", -1},
        {"bell\x07]]>", -1},
        {"nul\0]]>", -1},
        {"cut \xc3]]>", -1},          // a lead byte without its trail
        {"overlong \xc0\x80]]>", -1},
        {"surrogate \xed\xa0\x80]]>", -1},
        {"not a character \xef\xbf\xbe]]>", -1},
        {"past the range \xf4\x90\x80\x80]]>", -1},
        {"stray trail \x80]]>", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const int size = c.text[0] == 'n' && c.text[1] == 'u' ? 7 : (int)strlen(c.text);
        EXPECT_EQ(c.length, measure_plain_cdata(c.text, size, nullptr));
    }
    // Long runs go sixteen bytes at a time: a stop in any lane is seen.
    for (int at = 0; at < 40; ++at) {
        std::string text(40, 'x');
        text[(size_t)at] = '\x01';
        text += "]]>";
        EXPECT_EQ(-1, measure_plain_cdata(text.data(), (int)text.size(), nullptr)) << at;
        text[(size_t)at] = ']';
        EXPECT_EQ(40, measure_plain_cdata(text.data(), (int)text.size(), nullptr)) << at;
    }
}

// Whatever the scan takes as plain, expat accepts and gives the same bytes:
// every byte, every pair of bytes, and three- and four-byte sequences over
// every lead byte with trail bytes at the edges of their ranges.
TEST(PlainCdata, TakesOnlyWhatExpatGivesTheSame) {
    std::vector<std::string> contents;
    for (int a = 0; a < 256; ++a) {
        contents.push_back(std::string("x") + (char)a + "y");
        for (int b = 0; b < 256; ++b) contents.push_back(std::string("x") + (char)a + (char)b + "y");
    }
    const int edges[] = {0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbd, 0xbe, 0xbf, 0xc0, 0xff};
    for (int lead = 0xe0; lead <= 0xff; ++lead)
        for (int b : edges)
            for (int c : edges) {
                contents.push_back(std::string("x") + (char)lead + (char)b + (char)c + "y");
                for (int d : edges) contents.push_back(std::string("x") + (char)lead + (char)b + (char)c + (char)d);
            }
    contents.push_back("a\r\nb\rc\r\r\nd\r");
    contents.push_back("\r");
    contents.push_back("\r\n\r\n");
    int taken = 0;
    for (const std::string &content : contents) {
        const std::string plain = PlainSection(content);
        if (plain == "(left)") continue;
        ++taken;
        ASSERT_EQ(ExpatSection(content), plain) << testing::PrintToString(content);
    }
    EXPECT_GT(taken, 1000);
}

namespace {

std::string Saved(CoreDocument *document) {
    set_core_clock([] { return 1700000000LL; });
    document->clock_start = 1700000000LL;
    char *text = nullptr;
    int length = 0;
    EXPECT_EQ(1, save_document_xml(document, &length, &text, 0, 0, 0));
    std::string saved(text ? text : "", (size_t)length);
    release_block(text);
    set_core_clock(nullptr);
    return saved;
}

int LoadText(CoreDocument *document, const std::string &text, int *error) {
    return load_document_xml_reason(document, (int)text.size(), text.data(), error);
}

std::string Replaced(std::string text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// The figure text reads the same whether its section is taken as it stands
// or left to expat, and what expat refuses there is still refused.
TEST(PlainCdata, DocumentsReadTheSameEitherWay) {
    const std::string good = read_source_file("tests/data/documents/good_figure_document.vuv");
    const size_t open = good.find("<![CDATA[");
    ASSERT_NE(std::string::npos, open);
    CoreDocument *reference = create_document();
    int error = -1;
    ASSERT_EQ(1, LoadText(reference, good, &error));
    const std::string expected = Saved(reference);
    free_document(reference);

    const std::string unix_lines = Replaced(good, "\r\n", "\n");
    const std::string old_mac_lines = Replaced(unix_lines, "\n", "\r");
    const std::string section_in_comment = good.substr(0, open) + "<!-- <![CDATA[ -->" + good.substr(open);
    // A byte the scan leaves to expat: the whole section goes to expat.
    const std::string with_c1_control = Replaced(good, "create_freepoint(1,", "create_freepoint(1,\xc2\x85");
    for (const std::string *text : {&good, &unix_lines, &old_mac_lines, &section_in_comment}) {
        CoreDocument *document = create_document();
        EXPECT_EQ(1, LoadText(document, *text, &error));
        EXPECT_EQ(expected, Saved(document));
        free_document(document);
    }
    CoreDocument *document = create_document();
    EXPECT_EQ(0, LoadText(document, with_c1_control, &error));
    EXPECT_EQ(DOC_READ_BAD_FIGURE, error);  // expat takes it; the figure text does not

    const struct {
        std::string text;
        int error;
    } refused[] = {
        {Replaced(good, "create_freepoint(1,", "create_freepoint(1,\x01"), DOC_READ_NOT_UTF8},
        {Replaced(good, "create_freepoint(1,", "create_freepoint(1,\xff"), DOC_READ_NOT_UTF8},
        {good.substr(0, good.find("]]>")), DOC_READ_NOT_WELL_FORMED},
        {Replaced(good, "]]>", "]]></x>"), DOC_READ_NOT_WELL_FORMED},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(0, LoadText(document, c.text, &error));
        EXPECT_EQ(c.error, error);
    }
    free_document(document);
}
