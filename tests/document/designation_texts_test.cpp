// Designation texts: the key chosen for each kind of description, the
// filling of a hint's placeholders from a small string table, and the
// 512-byte result cut at a whole UTF-8 character.
#include "core/document/designation_texts.h"

#include "core/document/core_document.h"
#include "core/document/string_tables.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace {

// Builds a zeroed request with the class and new flag. Every subtype and the vertex count are set
// to -1, so no subtype rule applies unless a case sets one through with.
HoverDescription request(int object_class, int new_flag = 0) {
    HoverDescription r = {};
    r.object_class = object_class;
    r.new_flag = new_flag;
    r.number_subtype = r.line_subtype = r.conic_subtype = r.polygon_vertex_count = r.polyhedron_subtype = -1;
    return r;
}

// The class is 27 when regular is set and 26 otherwise. count is the vertex count, while
// regular_count and step describe the star form: the same count with a step of 1 or count - 1 is a
// plain polygon, and a step of 2 or 3 on five vertices is a star.
HoverDescription polygon(int count, int convex, int regular, int regular_count, int step) {
    HoverDescription r = request(regular ? 27 : 26);
    r.polygon_vertex_count = count;
    r.convex = convex;
    r.regular = regular;
    r.regular_vertex_count = regular_count;
    r.regular_step = step;
    return r;
}

// Returns a copy of r with one int field set through a pointer to member, so a table entry can
// change a single field inline.
HoverDescription with(HoverDescription r, int HoverDescription::*field, int value) {
    r.*field = value;
    return r;
}

// A 64-byte buffer holds every expected key. When choose_designation_key answers 0, "(none)"
// stands in so that a case can expect no key.
std::string key_of(const HoverDescription &r) {
    char key[64];
    return choose_designation_key(&r, key, (int)sizeof key) ? key : "(none)";
}

class DesignationTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        document = create_document();
        ASSERT_NE(nullptr, document);
    }
    void TearDown() override { free_document(document); }
    // Wraps the entries in one string group and loads them as STRING_GROUP_STRING. The load must
    // succeed, or the fixture stops the test.
    void load(const std::string &entries) {
        std::string xml = "<r><string>" + entries + "</string></r>";
        ASSERT_EQ(STRING_TABLE_LOADED,
                  load_string_table(document->string_table, xml.data(), (int)xml.size(), STRING_GROUP_STRING));
    }
    // One id/value pair in the form load expects.
    static std::string entry(const std::string &key, const std::string &value) {
        return "<id>" + key + "</id><value>" + value + "</value>";
    }
    CoreDocument *document = nullptr;
};

}  // namespace

TEST(DesignationKeys, FirstRuleThatAppliesNamesTheObject) {
    struct Case {
        const char *name;
        HoverDescription request;
        const char *key;
    } cases[] = {
        {"regular pentagon", polygon(5, 1, 1, 5, 1), "this_pentagon"},
        {"pentagon turning the other way", polygon(5, 1, 1, 5, 4), "this_pentagon"},
        {"pentagram", polygon(5, 0, 1, 5, 2), "this_pentagram"},
        {"pentagram turning the other way", polygon(5, 0, 1, 5, 3), "this_pentagram"},
        {"regular heptagon", polygon(7, 1, 1, 7, 1), "this_regular_polygon"},
        {"equilateral triangle", polygon(3, 1, 1, 3, 2), "this_equilateral_triangle"},
        {"octagon", polygon(8, 1, 1, 8, 7), "this_octagon"},
        {"octagram", polygon(8, 0, 1, 8, 3), "this_regular_polygon"},
        {"non-convex pentagon falls back to its class", polygon(5, 0, 0, 0, 0), "this_polygon"},
        {"convex pentagon", polygon(5, 1, 0, 0, 0), "this_convex_polygon"},
        {"any triangle", polygon(3, 1, 0, 0, 0), "this_triangle"},
        {"any quadrilateral", polygon(4, 0, 0, 0, 0), "this_quadrilateral"},
        {"a new square", with(polygon(4, 1, 1, 4, 3), &HoverDescription::new_flag, 1), "a_new_square"},
        {"timer", with(request(37), &HoverDescription::number_subtype, 1), "this_timer"},
        {"boolean", with(request(36), &HoverDescription::number_subtype, 2), "this_boolean"},
        {"unknown number type", with(request(36), &HoverDescription::number_subtype, 3), "this_number"},
        {"ray", with(request(13, 1), &HoverDescription::line_subtype, 1), "a_new_ray"},
        {"circle built as a conic", with(request(31), &HoverDescription::conic_subtype, 101), "this_circle"},
        {"two lines", with(request(31), &HoverDescription::conic_subtype, 5), "this_conic_two_lines"},
        {"unknown conic type", with(request(31), &HoverDescription::conic_subtype, 7), "this_conic"},
        {"cube", with(request(49), &HoverDescription::polyhedron_subtype, 2), "this_cube"},
        {"unknown solid type", with(request(49), &HoverDescription::polyhedron_subtype, 6), "this_polyhedron"},
        {"class only", request(81, 1), "a_new_mcq"},
        {"arc", request(25), "this_arc_of_circle"},
        {"no class", request(0), "(none)"},
        {"class beyond the table", request(82), "(none)"},
    };
    // Each case's request must pick exactly the expected key. The trace names the case when one
    // fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key, key_of(c.request));
    }
    // "a_new_mcq" needs 10 bytes with its NUL, more than the 8 here. The call must then answer 0
    // and leave the buffer empty, not still holding "x".
    char small[8] = "x";
    HoverDescription mcq = request(81, 1);
    EXPECT_EQ(0, choose_designation_key(&mcq, small, (int)sizeof small));
    EXPECT_STREQ("", small);
    EXPECT_EQ(0, choose_designation_key(nullptr, small, (int)sizeof small));
}

TEST_F(DesignationTextsTest, PlaceholdersAreFilled) {
    load(entry("plain", "Click here") + entry("on", "Point on ${0}.") + entry("of", "Middle of ${0:of} now") +
         entry("var", "Give ${varname} to ${0} or ${varname}") + entry("open", "Point on ${0 and more") +
         entry("bad_qualifier", "Point on ${0:gen}") + entry("this_segment", "this segment") +
         entry("this_segment:of", "this segment's") + entry("a_new_circle", "a new circle"));
    // segment has class 14 with no new flag, and circle has class 20 with it. The expected texts
    // show they are named by the entries this_segment and a_new_circle.
    HoverDescription segment = request(14);
    HoverDescription circle = request(20, 1);
    struct Case {
        const char *name;
        const char *key;
        HoverDescription designated;
        const char *variable;
        const char *text;  // none: no result
    } cases[] = {
        {"no placeholder", "plain", segment, nullptr, "Click here"},
        {"designation", "on", segment, nullptr, "Point on this segment."},
        {"qualified designation", "of", segment, nullptr, "Middle of this segment's now"},
        {"first varname only", "var", circle, "r", "Give r to a new circle or ${varname}"},
        {"varname without a name", "var", circle, nullptr, "Give ${varname} to a new circle or ${varname}"},
        {"no closing brace", "open", segment, nullptr, nullptr},
        {"qualified key missing", "bad_qualifier", segment, nullptr, nullptr},
        {"designation text missing", "on", request(20), nullptr, nullptr},
        {"hint key missing", "gone", segment, nullptr, nullptr},
        {"no hint key", nullptr, segment, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's request is copied so the hint key and variable name can be set per case. The
        // const_casts are needed because those fields are plain char pointers.
        HoverDescription r = c.designated;
        r.hint_key = const_cast<char *>(c.key);
        r.variable_name = const_cast<char *>(c.variable);
        const char *text = format_designation_text(document, &r);
        // A case with no text expects no result at all, rather than a partly filled one.
        if (!c.text) {
            EXPECT_EQ(nullptr, text);
            continue;
        }
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ(c.text, text);
    }
    HoverDescription r = segment;
    r.hint_key = const_cast<char *>("on");
    // A missing document or a missing request gives no text.
    EXPECT_EQ(nullptr, format_designation_text(nullptr, &r));
    EXPECT_EQ(nullptr, format_designation_text(document, nullptr));
    // A qualifier looks up the key with ":of" appended, here this_segment:of. A null qualifier
    // uses the plain key, and a null document gives nothing.
    EXPECT_STREQ("this segment's", designation_key_text(&segment, document, "of"));
    EXPECT_STREQ("this segment", designation_key_text(&segment, document, nullptr));
    EXPECT_EQ(nullptr, designation_key_text(&segment, nullptr, nullptr));
}

TEST_F(DesignationTextsTest, LongResultsAreCutAtAWholeCharacter) {
    // Joins n copies of s, used to build texts longer than the limit.
    auto repeat = [](const std::string &s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // UTF-8 characters of two, three and four bytes, so a cut may fall inside a character of any
    // length.
    const std::string two = "\xC3\xA9";          // é
    const std::string three = "\xE2\x82\xAC";    // €
    const std::string four = "\xF0\x9D\x9B\x91";  // a mathematical letter
    // With the 512-byte limit, the text can hold at most 511 bytes before its NUL. In "ab"
    // followed by two-byte letters, the letters start at even offsets, so byte 511 is a
    // continuation and the cut falls at 510. With a single "a", the letters start at odd offsets,
    // so 511 bytes end on a whole letter.
    struct Case {
        const char *name;
        std::string hint;
        std::string designation;
        std::string variable;
    } cases[] = {
        {"two-byte letters cut in the middle", "ab" + repeat(two, 300), "", ""},
        {"two-byte letters ending on the edge", "a" + repeat(two, 300), "", ""},
        {"three-byte signs", repeat(three, 200), "", ""},
        {"four-byte letters", "x" + repeat(four, 150), "", ""},
        {"designation across the edge", repeat("a", 505) + "${0}", repeat(three, 10), ""},
        {"long variable name", "Set ${varname} now", "", "v" + repeat(two, 400)},
        {"variable after a long designation", repeat("b", 200) + "${0} ${varname}", repeat(four, 100), "name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round loads its own long hint and its own text for this_segment.
        load(entry("long", c.hint) + entry("this_segment", c.designation));
        HoverDescription r = request(14);
        r.hint_key = const_cast<char *>("long");
        r.variable_name = c.variable.empty() ? nullptr : const_cast<char *>(c.variable.c_str());
        // Builds the uncut text the way the placeholders are filled: the first ${0} gets the
        // designation, and the first ${varname} gets the name, but only when a name is given.
        std::string full = c.hint;
        size_t at = full.find("${0}");
        if (at != std::string::npos) full.replace(at, 4, c.designation);
        at = full.find("${varname}");
        if (r.variable_name && at != std::string::npos) full.replace(at, 10, c.variable);
        // Every case must be longer than the limit, or no cut would be tested.
        ASSERT_GT(full.size(), (size_t)DESIGNATION_TEXT_SIZE);

        const char *text = format_designation_text(document, &r);
        ASSERT_NE(nullptr, text);
        const size_t length = strlen(text);
        EXPECT_LT(length, (size_t)DESIGNATION_TEXT_SIZE);
        // The result may lose at most one character (up to 4 bytes) to the cut, so with 512 its
        // length lies between 508 and 511.
        EXPECT_GT(length, (size_t)DESIGNATION_TEXT_SIZE - 5) << "cut more than one character";
        EXPECT_EQ(full.substr(0, length), std::string(text));
        // The next byte starts a character: nothing was split.
        EXPECT_NE(0x80, (unsigned char)full[length] & 0xC0);
        // The table is emptied so the next round's load starts from nothing.
        clear_string_table(document->string_table);
    }
}
