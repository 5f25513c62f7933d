/*
 * Tests the document XML writer: escaping for content and attributes, the structure snapshot of a
 * new document, a round trip of that snapshot through the reader, numbers that ignore the locale,
 * behaviour when an allocation fails, and the name tables for style kinds and point shapes. The
 * helpers wrap the C calls that return a heap buffer and a length. They copy the text into a
 * std::string and release the buffer, so each test works only with strings. Escaped and Snapshot
 * also expect a result of 1, so a failing writer is reported at the call.
 */
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/pages.h"
#include "core/model/builders.h"
#include "core/base/object_record.h"
#include "core/model/figure.h"
#include "core/base/core_memory.h"
#include "support/document_fixtures.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <string.h>

#include <string>

namespace {

std::string Escaped(const std::string &text, int attribute) {
    // The buffer starts zeroed, and its data can still be null if nothing was appended, so the
    // copy falls back to an empty string.
    TextBuffer buffer = {0, 0, nullptr};
    EXPECT_EQ(1, append_xml_escaped(&buffer, text.data(), (int)text.size(), attribute));
    std::string out(buffer.data ? buffer.data : "", (size_t)buffer.length);
    free_text_buffer(&buffer);
    return out;
}

std::string Snapshot(CoreDocument *document) {
    char *text = nullptr;
    int length = 0;
    // length and text are outputs only; a null text is read as empty text.
    EXPECT_EQ(1, write_structure_snapshot(document, &length, &text));
    std::string out(text ? text : "", (size_t)length);
    release_block(text);
    return out;
}

DocumentLayer *LayerAt(CoreDocument *document, int index) {
    // The document keeps layers and pages in untyped pointer arrays, so the item is cast to its
    // known type here.
    return static_cast<DocumentLayer *>(get_ptr_array_item(document->layers, index));
}

Page *PageAt(CoreDocument *document, int index) {
    return static_cast<Page *>(get_ptr_array_item(document->pages, index));
}

}  // namespace

// Each byte of a malformed sequence becomes one U+FFFD, so the cut E2 82 gives two and the
// surrogate ED A0 80 gives three. Controls other than tab, newline and CR are dropped, including
// the NUL inside the seven-byte string, so that case leaves "abcd". CR is written as &#13; even in
// content, while tab and newline are escaped only in attributes.
TEST(DocumentXmlWriter, EscapesEveryTextAndKeepsItWellFormed) {
    const struct Case {
        const char *name;
        std::string text;
        int attribute;
        std::string written;
    } cases[] = {
        {"markup", "a & <b> \"c\"", 0, "a &amp; &lt;b&gt; \"c\""},
        {"quote in an attribute", "say \"hi\"", 1, "say &quot;hi&quot;"},
        {"blanks in an attribute", "a\tb\nc", 1, "a&#9;b&#10;c"},
        {"blanks in content", "a\tb\nc", 0, "a\tb\nc"},
        {"carriage return", "a\r\nb", 0, "a&#13;\nb"},
        {"control characters", std::string("a\x01" "b\x1f" "c\0d", 7), 0, "abcd"},
        {"two-byte character", "caf\xc3\xa9", 0, "caf\xc3\xa9"},
        {"four-byte character", "\xf0\x9f\x98\x80", 1, "\xf0\x9f\x98\x80"},
        {"Latin-1 byte", "caf\xe9!", 0, "caf\xef\xbf\xbd!"},
        {"cut sequence at the end", "ab\xe2\x82", 0, "ab\xef\xbf\xbd\xef\xbf\xbd"},
        {"overlong slash", "\xc0\xaf", 0, "\xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate", "\xed\xa0\x80", 0, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"non-character", "\xef\xbf\xbf", 0, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = Escaped(c.text, c.attribute);
        EXPECT_EQ(c.written, written);
        // Each escaped result must also pass the writer's own XML check, not just match the
        // expected bytes.
        EXPECT_EQ(1, is_xml_text(written.data(), (int)written.size()));
    }
}

// The figure's section keeps what XML allows and replaces or drops the rest,
// wherever the bytes fall in the writer's steps of sixteen.
TEST(DocumentXmlWriter, FigureSectionDropsControlsAndReplacesBadBytesWhereverTheyFall) {
    for (int lead = 0; lead < 20; ++lead) {
        SCOPED_TRACE(lead);
        CoreDocument *document = create_document();
        FigureObject *point = create_free_point(document->figure->objects, 1, 2);
        ASSERT_NE(nullptr, point);
        // The padding is part of the searched string, so a match also proves the bytes around the
        // bad ones came through unchanged.
        const std::string pad((size_t)lead, 'x'), tail(20, 'y');
        point->comment = duplicate_text((pad + "a\x01" "b\xe9" "c\td" + tail).c_str());
        char *text = nullptr;
        int length = 0;
        ASSERT_EQ(1, save_document_xml(document, &length, &text, 0, 0, 0));
        const std::string saved(text, (size_t)length);
        release_block(text);
        // The figure text drops the control characters XML refuses and keeps
        // the tab; the section replaces the Latin-1 byte.
        EXPECT_NE(std::string::npos, saved.find(pad + "ab\xef\xbf\xbd" "c\td" + tail));
        EXPECT_EQ(1, is_xml_text(saved.data(), (int)saved.size()));
        free_document(document);
    }
}

TEST(DocumentXmlWriter, NewDocumentStructureHasThreePagesAndTheirLayers) {
    EnglishApplication english;
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    const std::string text = Snapshot(document);
    // The snapshot must begin with exactly this declaration and these opening elements.
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vuv_data>\n<cps_document_structure format=\"0.1\">\n"));
    EXPECT_NE(std::string::npos, text.find("\t\t<size width=\"21cm\" height=\"14.85cm\"/>\n"));
    size_t pages = 0, layers = 0;
    for (size_t at = text.find("<page>"); at != std::string::npos; at = text.find("<page>", at + 1)) ++pages;
    const size_t list = text.find("<layerlist>"), list_end = text.find("</layerlist>");
    // Counting is limited to the layer list. The trailing space keeps "<layerlist>" itself from
    // being counted.
    for (size_t at = text.find("<layer ", list); at < list_end; at = text.find("<layer ", at + 1)) ++layers;
    EXPECT_EQ(3u, pages);
    EXPECT_EQ(4u, layers);
    // A new document writes no current= attribute and no toolbar section.
    EXPECT_EQ(std::string::npos, text.find("current="));
    EXPECT_EQ(std::string::npos, text.find("<cps_toolbar"));
    free_document(document);
}

TEST(DocumentXmlWriter, StructureRoundTripsThroughTheReaderWithHostileNames) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    release_block(LayerAt(document, 0)->name);
    LayerAt(document, 0)->name = duplicate_text("A & <B> \"C\"\ttab \x02 caf\xe9");
    Page *page = PageAt(document, 1);
    release_block(page->name);
    // The name holds a CDATA terminator and a closing tag, and the action holds quotes and an
    // ampersand, so both must be escaped and then read back exactly.
    page->name = duplicate_text("]]> & </page>");
    page->action = duplicate_text("onEnter(open_url(\"http://x/?a=1&b=2\"))");
    page->grid.visible = 1;
    page->grid.shape = 1;
    page->grid.spacing = 0.75;
    page->sheet.color[0] = 0.9234;
    page->azimuth_locked = 1;
    page->initial_elevation = 33;
    page->style_palette_shown = 1;
    const std::string first = Snapshot(document);
    // The \x02 between the two spaces is dropped, leaving "tab  caf", and the Latin-1 é byte
    // becomes U+FFFD.
    EXPECT_NE(std::string::npos, first.find("name=\"A &amp; &lt;B&gt; &quot;C&quot;&#9;tab  caf\xef\xbf\xbd\""));
    // 0.9234 is written with three decimals, as 0.923.
    EXPECT_NE(std::string::npos, first.find("(0.923, 1, 1, 1)"));

    CoreDocument *other = create_document();
    ASSERT_NE(nullptr, other);
    ASSERT_EQ(1, read_document_elements(other, (int)first.size(), first.data(), DOCUMENT_READ_STRUCTURE));
    EXPECT_STREQ("]]> & </page>", PageAt(other, 1)->name);
    EXPECT_STREQ(page->action, PageAt(other, 1)->action);
    // A second snapshot equal to the first shows that writing, reading and writing again changes
    // nothing.
    EXPECT_EQ(first, Snapshot(other));
    free_document(other);
    free_document(document);
}

TEST(DocumentXmlWriter, NumbersAreWrittenInTheCLocale) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    document->page_width = 20.5;
    PageAt(document, 0)->grid.visible = 1;
    PageAt(document, 0)->grid.spacing = 0.25;
    const std::string plain = Snapshot(document);
    const char *previous = setlocale(LC_ALL, nullptr);
    // The name is copied because the string setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string saved = previous ? previous : "C";
    // German uses a decimal comma. If that locale is not installed, setlocale returns null and the
    // comparison is skipped.
    if (setlocale(LC_ALL, "de_DE.UTF-8")) {
        EXPECT_EQ(plain, Snapshot(document));
        setlocale(LC_ALL, saved.c_str());
    }
    EXPECT_NE(std::string::npos, plain.find("width=\"20.5cm\""));
    EXPECT_NE(std::string::npos, plain.find("<size>0.25</size>"));
    free_document(document);
}

TEST(DocumentXmlWriter, AnAllocationFailureAnywhereGivesNoText) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    // Forty extra pages make the snapshot much longer than the default three pages.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(1, add_page_after_current(document));
    const std::string expected = Snapshot(document);
    int written = 0;
    for (long countdown = 0; countdown < 200 && !written; ++countdown) {
        SCOPED_TRACE(countdown);
        char *text = nullptr;
        int length = -1;
        // Failure is armed only around the write and disarmed with -1 before any assertion
        // allocates.
        set_allocation_failure_countdown(countdown);
        const int result = write_structure_snapshot(document, &length, &text);
        set_allocation_failure_countdown(-1);
        if (result == 1) {
            EXPECT_EQ(expected, std::string(text, length));
            written = 1;
        } else {
            EXPECT_EQ(nullptr, text);
            // A failed write must clear length to 0, even though it started at -1, and must leave
            // text null.
            EXPECT_EQ(0, length);
        }
        release_block(text);
    }
    // The loop stops at the first success, which must come within 200 countdowns.
    EXPECT_EQ(1, written);
    free_document(document);
}

TEST(DocumentXmlWriter, NamesOfStyleKindsAndPointShapesReadBack) {
    for (int kind = 0; kind < STYLE_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(kind, style_kind_from_name(get_style_kind_name(kind)));
    }
    // Point shape codes run from 1 to 8, so 0 has no name.
    for (int code = 1; code <= 8; ++code) EXPECT_EQ(code, point_shape_from_name(get_point_shape_name(code)));
    EXPECT_EQ(nullptr, get_style_kind_name(STYLE_KIND_COUNT));
    // An unknown name gives -1 for a style kind but 0 for a point shape.
    EXPECT_EQ(-1, style_kind_from_name("Point"));
    EXPECT_EQ(0, point_shape_from_name("3"));
    EXPECT_EQ(nullptr, get_point_shape_name(0));
}
