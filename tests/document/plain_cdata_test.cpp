#include "core/document/plain_cdata.h"
#include "support/fuzz_document_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What expat gives for a section holding content, or "(refused)".
std::string ExpatSection(const std::string &content) {
    std::string out;
    return expat_cdata_section(content, &out) ? out : "(refused)";
}

// What the scan takes as plain, copied as the reader copies it; "(left)"
// when it leaves the section to expat.
std::string PlainSection(const std::string &content) {
    std::string out;
    int returns = -1;
    const int length = plain_cdata_section(content, &out, &returns);
    if (length < 0) return "(left)";
    EXPECT_EQ((int)content.size(), length);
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
        {"C1 \xc2\x80\xc2\x85\xc2\x9f]]>", 9},  // controls XML allows, passed on as they are
        {"delete \x7f]]>", 8},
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

// Carriage returns are counted sixteen bytes at a time: each once, whichever
// lane it is in and wherever a byte that stops the run (a "]", a multi-byte
// character) stands before or after it.
TEST(PlainCdata, CountsEveryCarriageReturnOfALongSection) {
    const char *stops[] = {"]", "\xc3\xa9"};
    for (const char *stop : stops)
        for (int at_return = 0; at_return < 48; ++at_return)
            for (int at_stop = 0; at_stop + 2 < 48; ++at_stop) {
                if (at_stop == at_return || at_stop + 1 == at_return) continue;
                std::string text(48, 'x');
                text[(size_t)at_return] = '\r';
                text.replace((size_t)at_stop, strlen(stop), stop);
                text += "\r\n]]>";
                int returns = -1;
                EXPECT_EQ((int)text.size() - 3, measure_plain_cdata(text.data(), (int)text.size(), &returns));
                EXPECT_EQ(2, returns) << stop << " " << at_return << " " << at_stop;
            }
}

// Long sections go sixty-four bytes at a time: a stop in any byte of a
// block is still found where it stands, and the returns of thousands of
// blocks (more than a byte lane can count alone) are each counted once.
TEST(PlainCdata, LongSectionsFindEveryStopAndCountEveryReturn) {
    for (int at = 0; at < 200; ++at) {
        std::string text(200, 'x');
        text[(size_t)at] = '\x01';
        text += "]]>";
        EXPECT_EQ(-1, measure_plain_cdata(text.data(), (int)text.size(), nullptr)) << at;
        text[(size_t)at] = ']';
        EXPECT_EQ(200, measure_plain_cdata(text.data(), (int)text.size(), nullptr)) << at;
    }
    const struct {
        const char *line;
        int lines;
    } cases[] = {
        {"\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r", 4000},  // a return in every lane of every block
        {"create_freepoint(1,0.5,2);\r\n", 3000},
        {"caf\xc3\xa9;\r\n", 2000},                      // the run stops at every line
    };
    for (const auto &c : cases) {
        std::string text;
        for (int i = 0; i < c.lines; ++i) text += c.line;
        text += "]]>";
        int counted = 0;
        for (char byte : text) counted += byte == '\r';
        int returns = -1;
        EXPECT_EQ((int)text.size() - 3, measure_plain_cdata(text.data(), (int)text.size(), &returns));
        EXPECT_EQ(counted, returns) << c.line;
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
