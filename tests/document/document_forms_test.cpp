// Documents written by hand or by other tools: legal forms this program does
// not write itself must read as the same document as the plain form.
#include "core/base/core_clock.h"
#include "core/base/core_memory.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "support/document_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads a stored document from the test data folder.
std::string Corpus(const char *name) { return read_source_file(std::string("tests/data/documents/") + name); }

// The fixed time is fed to the save through both the clock and clock_start, so two saves made at
// different moments give the same text.
const long long FIXED_SECONDS = 1700000000;
long long fixed_clock() { return FIXED_SECONDS; }

// The search resumes past the inserted text, so a replacement that contains from is not matched
// again. Replacing "\n" with "\r\n" would otherwise never end.
std::string Replaced(std::string text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What a save gives after loading `text`; empty when the load refuses it.
std::string Resaved(const std::string &text, int *error) {
    CoreDocument *document = create_document();
    *error = -1;
    std::string saved;
    // Only a load that answers 1 is saved. A refused load leaves saved empty, which the caller
    // reads as refusal.
    if (load_document_xml_reason(document, (int)text.size(), text.data(), error) == 1) {
        set_core_clock(fixed_clock);
        document->clock_start = FIXED_SECONDS;
        char *out = nullptr;
        int length = 0;
        EXPECT_EQ(1, save_document_xml(document, &length, &out, 0, 0, 0));
        saved.assign(out ? out : "", (size_t)length);
        release_block(out);
        // The real clock is put back, so the fixed one does not leak into later tests.
        set_core_clock(nullptr);
    }
    free_document(document);
    return saved;
}

// A form names one way of writing the document and turns the plain text into that form.
struct Form {
    const char *what;
    std::string (*make)(const std::string &good);
};

// Each form changes only how the document is written, never what it says.
const Form kForms[] = {
    {"byte-order mark", [](const std::string &g) { return "\xEF\xBB\xBF" + g; }},
    {"CR LF line ends throughout",
     [](const std::string &g) { return Replaced(Replaced(g, "\r\n", "\n"), "\n", "\r\n"); }},
    {"no XML declaration", [](const std::string &g) { return g.substr(g.find("?>") + 2); }},
    {"declaration in lower case, single quotes, standalone",
     [](const std::string &g) {
         // Only this exact declaration is replaced. If the corpus wrote it another way, the text
         // would be unchanged, which the check against the plain text catches for the first file.
         return Replaced(g, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                         "<?xml version='1.0' encoding='utf-8' standalone='yes'?>");
     }},
    {"attributes in another order, single quotes, another platform",
     [](const std::string &g) {
         // The platform changes from Windows to Linux and the resave must still match, so the
         // platform read must not show in what is saved.
         return Replaced(Replaced(g, "version=\"0.0.0 (0)\" platform=\"Windows\"", "platform='Linux'  version='0.0.0 (0)'"),
                         "<image position=\"tile\" alleviation=\"0.25\">", "<image alleviation='0.25' position='tile'>");
     }},
    {"no indentation", [](const std::string &g) { return Replaced(g, "\n\t", "\n"); }},
    {"older figure tag names",
     [](const std::string &g) {
         // The end tag is matched together with the view start that follows it, so only the
         // figure's own end tag is renamed.
         return Replaced(Replaced(g, "<![CDATA[\n<de_figure", "<![CDATA[\n<cg_figure"), "</de_figure>\r\n<cg_view",
                         "</cg_figure>\r\n<cg_view");
     }},
    {"figure end tag with blanks before its close",
     [](const std::string &g) { return Replaced(g, "</de_figure>\r\n<cg_view", "</de_figure  >\r\n<cg_view"); }},
    {"figure and view start tags with attributes reordered",
     [](const std::string &g) {
         return Replaced(Replaced(g, "<![CDATA[\n<de_figure version=\"1.0.1.228\" format=\"1.0\">",
                                  "<![CDATA[\n<de_figure format='1.0'   version='1.0.1' >"),
                         "<cg_view version=\"1.0.1\" format=\"1.0\">", "<cg_view\tformat=\"1.0\" version=\"1.0.1\" >");
     }},
    {"figure section in pieces",
     [](const std::string &g) {
         // open lies just past the 9 characters of "<![CDATA[", and close at the first "]]>" after
         // it.
         const size_t open = g.find("<![CDATA[") + 9, close = g.find("]]>", open);
         // Each newline in the section ends one CDATA section and starts another, so the reader
         // must join the pieces into one text.
         return g.substr(0, open) + Replaced(g.substr(open, close - open), "\n", "\n]]><![CDATA[") + g.substr(close);
     }},
    {"figure text escaped instead of in a section",
     [](const std::string &g) {
         const size_t open = g.find("<![CDATA["), close = g.find("]]>", open);
         const std::string section = g.substr(open + 9, close - open - 9);
         // The & is escaped first, so the & in each &lt; and &gt; is not escaped again. close + 3
         // skips the "]]>".
         return g.substr(0, open) + Replaced(Replaced(Replaced(section, "&", "&amp;"), "<", "&lt;"), ">", "&gt;") +
                g.substr(close + 3);
     }},
    {"blanks inside statements",
     [](const std::string &g) {
         // Blanks go around parentheses, commas, = signs and semicolons, and a tab goes before a
         // statement.
         std::string t = Replaced(g, "\ncreate_freepoint(1,0,0);", "\ncreate_freepoint ( 1 , 0 , 0 ) ;");
         t = Replaced(t, "set_links(5,2,4);", "set_links( 5 , 2 , 4 );");
         t = Replaced(t, "\ncreate_polygon(17,1,2,3,5);", "\n\tcreate_polygon (17, 1, 2, 3, 5);");
         t = Replaced(t, "set_attributes(17,pensize=\"2.5\",pencolor", "set_attributes(17, pensize = \"2.5\", pencolor");
         t = Replaced(t, "create_freenumber(89,30,\"deg\");", "create_freenumber(89, 30, \"deg\");");
         return Replaced(Replaced(t, "mask(3);", "mask( 3 );\t"), "animate(19,1.5,rpm,1,1);", "animate(19, 1.5, rpm, 1, 1);");
     }},
    {"numbers in other forms",
     [](const std::string &g) {
         // Each number keeps its value in another spelling: +4.0E+000 is 4, .5 is 0.5, 15E-1 is
         // 1.5 and 1.250e0 is 1.25.
         std::string t = Replaced(g, "\ncreate_freepoint(2,4,0.5);", "\ncreate_freepoint(2,+4.0E+000,.5);");
         t = Replaced(t, "\ncreate_freepoint(5,-2,1.5);", "\ncreate_freepoint(5,-2.0000000000000000000000,15E-1);");
         t = Replaced(t, "\ncreate_circle1pt(14,2,1.25);", "\ncreate_circle1pt(14,2,1.250e0);");
         t = Replaced(t, "pensize=\"2.5\",pencolor=\"0.25,0,0,1\"", "pensize=\"25E-1\",pencolor=\"+.25, 0.0, 0E0,1.0\"");
         // This animate leaves out its last argument, so for the resave to match, the missing
         // argument must read as the 1 the plain form gives.
         t = Replaced(t, "animate(19,1.5,rpm,1,1);", "animate(19,+1.5E+000,rpm,1);");
         // 2.1E+1cm is 21cm, and 7.5E-001 below is 0.75.
         t = Replaced(t, "width=\"21cm\"", "width=\"2.1E+1cm\"");
         t = Replaced(t, "alleviation=\"0.25\"", "alleviation=\".25\"");
         t = Replaced(t, "<color>(0.5, 0.5, 0.5, 0.5)</color>", "<color>(.5,+0.5,5e-1,  0.50)</color>");
         return Replaced(t, "<size>0.75</size>", "<size>7.5E-001</size>");
     }},
    {"values given through references, comments and sections",
     [](const std::string &g) {
         // The comment is skipped and &#53; is the digit 5, so the size still reads as 0.75.
         std::string t = Replaced(g, "<size>0.75</size>", "<size>0.<!-- x -->7&#53;</size>");
         return Replaced(t, "<shape>triangular_vertical</shape>", "<shape><![CDATA[triangular_]]>vertical</shape>");
     }},
    {"attribute values in angle brackets, as older texts give them",
     [](const std::string &g) {
         std::string t = Replaced(g, "set_attributes(17,pensize=\"2.5\",pencolor=\"0.25,0,0,1\",filled=\"1\"",
                                  "set_attributes(17,pensize=<2.5>,pencolor=<0.25,0,0,1>,filled=<1>");
         // The point shape is given by a number instead of its name, and must read as the same
         // shape.
         return Replaced(t, "set_attributes(2,pointshape=\"dct\"", "set_attributes(2,pointshape=\"3\"");
     }},
    {"older names of view statements",
     [](const std::string &g) {
         // The older lock name is used, and a tracking-mode statement is added after mask(3); the
         // resave must match the plain form even so.
         return Replaced(Replaced(g, "\nmovelock(5);", "\nlock(5);"), "\nmask(3);", "\nmask(3);set_trackingmode(1);");
     }},
    {"media value with another attribute before its encoding",
     [](const std::string &g) {
         return Replaced(g, "<value encoding=\"base64\">", "<value xml:space=\"default\" encoding=\"base64\">");
     }},
    {"older page colour and image key forms",
     [](const std::string &g) {
         // The page colour moves out of the sheet to before the appearance element, as older texts
         // place it.
         std::string t = Replaced(g, "\t\t\t<appearance>\n\t\t\t\t<sheet>\n\t\t\t\t\t<color>(1, 1, 1, 1)</color>\n",
                                  "\t\t\t<color>(1, 1, 1, 1)</color>\n\t\t\t<appearance>\n\t\t\t\t<sheet>\n");
         // The image's md5 is given as an attribute of an empty element instead of a child.
         return Replaced(t, "<image position=\"tile\" alleviation=\"0.25\"><md5>9d7fc1ee747c510c9fde5fb41647abd5</md5></image>",
                         "<image md5=\"9d7fc1ee747c510c9fde5fb41647abd5\" position=\"tile\" alleviation=\"0.25\"/>");
     }},
    {"empty tags written with an end tag",
     [](const std::string &g) {
         // Empty elements are written with end tags, one of them with a line break inside.
         return Replaced(Replaced(g, "<azimuth value=\"0\" locked=\"true\"/>", "<azimuth value=\"0\" locked=\"true\"></azimuth>"),
                         "<tooltips enabled=\"false\"/>", "<tooltips enabled=\"false\">\n</tooltips>");
     }},
};

}  // namespace

TEST(DocumentForms, LegalFormsReadAsThePlainDocument) {
    // The same forms are applied to both stored documents.
    for (const char *name : {"good_figure_document.vuv", "good_document.rida"}) {
        const std::string good = Corpus(name);
        int error = 0;
        // The plain document resaved is what every form must give. An empty result means it was
        // refused, and the test stops for that file.
        const std::string expected = Resaved(good, &error);
        ASSERT_FALSE(expected.empty()) << name;
        for (const Form &form : kForms) {
            const std::string text = form.make(good);
            const std::string saved = Resaved(text, &error);
            SCOPED_TRACE(std::string(name) + ": " + form.what);
            // Every form applies to the first file; the second has less to change.
            if (name == std::string("good_figure_document.vuv")) {
                EXPECT_NE(good, text) << "the form changes nothing";
            }
            EXPECT_EQ(DOC_READ_OK, error);
            // Comparing with == keeps whole documents out of the failure message, which says only
            // whether the form was refused or read differently.
            EXPECT_TRUE(expected == saved) << (saved.empty() ? "refused" : "read differently");
        }
    }
}
