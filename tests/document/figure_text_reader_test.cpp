// The figure text reader: the round trip of every kind the builders make, the
// edge cases of finding, splitting and parsing statements, the attribute scan,
// and the table of damaged texts, each of which leaves the figure as it was.
#include "core/document/figure_text_reader.h"
#include "core/document/view_text.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/intersection_points.h"
#include "core/geometry/lines.h"
#include "core/geometry/nets.h"
#include "core/geometry/point_objects.h"
#include "core/objects/action_tables.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/text_zones.h"
#include "core/objects/macro_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/text_payloads.h"
#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "tests/support/figure_fixture.h"

#include "tests/support/written_figure.h"
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <locale.h>
#include <random>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

struct OwnedFigure {
    Figure *figure = create_figure();
    ObjectList *list() { return figure->objects; }
    ~OwnedFigure() { free_figure(&figure); }
};

int read_text(Figure *figure, const std::string &text, PasteOptions *options = nullptr) {
    return read_figure_buffer(text.data(), (int)text.size(), figure, options);
}

// Read as a file (0), or pasted half a unit further along both axes (1).
PasteOptions half_unit_paste(int given) {
    PasteOptions options;
    zero_block(sizeof options, &options);
    options.offset_given = given;
    options.offset_x = options.offset_y = 0.5;
    return options;
}

// The objects of a list in file-id order (the text's order).
std::vector<FigureObject *> by_file_id(ObjectList *list) {
    std::vector<FigureObject *> objects((size_t)list->count + 1, nullptr);
    for (FigureObject *o = list->first; o; o = o->next)
        if (o->file_id > 0 && o->file_id <= list->count) objects[(size_t)o->file_id] = o;
    return objects;
}

int file_id_of(const FigureObject *object) { return object ? object->file_id : -1; }

// The style attributes the kind's mask says the text carries.
void expect_same_style(FigureObject *x, FigureObject *y) {
    ASSERT_EQ(x->style != nullptr, y->style != nullptr);
    if (!x->style) return;
    int mask = get_kind_style_mask(x);
    const StoredStyle &a = *x->style, &b = *y->style;
    struct Field {
        int bit;
        double x, y;
    } fields[] = {
        {STYLE_POINT_SHAPE, (double)a.point_shape, (double)b.point_shape},
        {STYLE_PEN_SIZE, a.pen_size, b.pen_size},
        {STYLE_ALPHA_VARIANT, (double)a.alpha_variant, (double)b.alpha_variant},
        {STYLE_FILL_COLOR, (mask & STYLE_FILLED) ? (double)a.filled : 1.0, (double)b.filled},
        {STYLE_PEN_COLOR, a.pen_color[0], b.pen_color[0]}, {STYLE_PEN_COLOR, a.pen_color[3], b.pen_color[3]},
        {STYLE_FILL_COLOR, a.fill_color[2], b.fill_color[2]}, {STYLE_FILL_COLOR, a.fill_color[3], b.fill_color[3]},
    };
    for (const Field &field : fields)
        if (mask & field.bit) {
            EXPECT_EQ(field.x, field.y) << field.bit;
        }
}

// Compares two figures object by object in text order: kind, build code and
// kind parameters, parents, positions, attributes, states.
void expect_same_objects(ObjectList *a, ObjectList *b) {
    ASSERT_EQ(a->count, b->count);
    std::vector<FigureObject *> xs = by_file_id(a), ys = by_file_id(b);
    for (size_t i = 1; i < xs.size(); ++i) {
        SCOPED_TRACE(i);
        FigureObject *x = xs[i], *y = ys[i];
        ASSERT_TRUE(x && y);
        ASSERT_EQ(x->kind, y->kind);
        ObjectKindParameters px, py;
        read_object_kind_parameters(x, &px);
        read_object_kind_parameters(y, &py);
        EXPECT_EQ(px.build_code, py.build_code);
        EXPECT_EQ(px.intersection_index, py.intersection_index);
        ASSERT_EQ(x->parent_count, y->parent_count);
        for (int p = 0; p < x->parent_count; ++p) EXPECT_EQ(file_id_of(x->parents[p]), file_id_of(y->parents[p]));
        EXPECT_EQ(x->defined, y->defined);
        Point2D at_x = {0, 0}, at_y = {0, 0};
        if (read_point_position(x, &at_x) && read_point_position(y, &at_y) && x->defined) {
            EXPECT_NEAR(at_x.x, at_y.x, 1e-9);
            EXPECT_NEAR(at_x.y, at_y.y, 1e-9);
        }
        EXPECT_EQ(x->flags, y->flags);
        EXPECT_EQ(x->id, y->id);
        EXPECT_STREQ(x->comment, y->comment);
        EXPECT_STREQ(x->generic_command, y->generic_command);
        ASSERT_EQ(x->layer_count, y->layer_count);
        for (int l = 0; l < x->layer_count; ++l) EXPECT_EQ(x->layer_ids[l], y->layer_ids[l]);
        ASSERT_EQ(x->link_count, y->link_count);
        for (int l = 0; l < x->link_count; ++l) {
            EXPECT_EQ(x->links[l].slot, y->links[l].slot);
            EXPECT_EQ(file_id_of(x->links[l].target), file_id_of(y->links[l].target));
        }
        expect_same_style(x, y);
        char *props_x = nullptr, *props_y = nullptr;
        get_property_list_text(x, &props_x);
        get_property_list_text(y, &props_y);
        EXPECT_STREQ(props_x, props_y);
        release_block(props_x);
        release_block(props_y);
    }
}

} // namespace

TEST(FigureTextRoundTrip, EveryKindReadsBackAndWritesTheSameText) {
    const char *locales[] = {"C", "de_DE.UTF-8"};
    for (const char *locale : locales) {
        // The German locale may be missing: then the C locale runs twice.
        setlocale(LC_ALL, locale);
        for (int short_keywords = 0; short_keywords <= 1; ++short_keywords) {
            SCOPED_TRACE(std::string(locale) + (short_keywords ? " short" : " long"));
            OwnedFigure source;
            FigureFixture fixture = {source.figure, {}};
            build_every_kind_figure(&fixture);
            const FigureWriteOptions options = {short_keywords, 1, 1, 0, 1, 0};
            std::string text = write_buffer(source.figure, &options);
            // The first statement after the start tag (a macro keeps its own text).
            size_t first = text.find('>') + 1;
            while (text[first] == '\r' || text[first] == '\n') ++first;
            EXPECT_EQ(short_keywords ? "k00(1," : "create_freepoint(1,", text.substr(first, short_keywords ? 6 : 19));
            // Numbers keep the decimal point in every locale.
            EXPECT_NE(std::string::npos, text.find("=\"2.5\""));

            OwnedFigure copy;
            ASSERT_EQ(1, read_text(copy.figure, text));
            evaluate_all_objects(copy.list(), nullptr);
            expect_same_objects(source.list(), copy.list());
            FigureObject *animated = copy.list()->first;
            while (animated && !(animated->flags & STATE_ANIMATED)) animated = animated->next;
            ASSERT_NE(nullptr, animated);
            AnimationParameters parameters;
            get_animation_parameters(&parameters, animated, copy.figure);
            EXPECT_EQ(1.5, parameters.speed);
            EXPECT_EQ(1, parameters.unit);
            EXPECT_EQ(1, parameters.direction);
            EXPECT_EQ(text, write_buffer(copy.figure, &options));
            // Every kind of the fixture is in the text.
            for (FigureObject *o : fixture.made) EXPECT_GT(o->file_id, 0);
            // Images come back with every build code, defined.
            int image_codes = 0;
            for (FigureObject *o = copy.list()->first; o; o = o->next)
                if (o->kind == KIND_MEDIA_BUILT) {
                    EXPECT_EQ(1, is_object_defined(o));
                    image_codes |= 1 << (static_cast<BuiltMediaData *>(get_object_payload(o))->build_code -
                                         BUILD_MEDIA_BUILT_CENTRAL_SYMETRY);
                }
            EXPECT_EQ(0x3F, image_codes);
        }
    }
    setlocale(LC_ALL, "C");
}

TEST(FigureTextReader, EdgeCasesOfFindingAndSplitting) {
    struct Case {
        const char *name;
        const char *text;
        int result;
        int objects;
    } cases[] = {
        {"no tag at all", "create_freepoint(1,0,0);", 1, 0},
        {"document before the figure",
         "<?xml version=\"1.0\"?><vuv_data><properties a=\"b\"/><![CDATA[<de_figure version=\"1.0.1.228\" "
         "format=\"1.0\">create_freepoint(1,0,0);</de_figure>",
         1, 1},
        {"older start tag and backslash end tag", "<cg_figure version=\"1.0.1\">k00(1,1,2);<\\cg_figure>", 1, 1},
        {"quoted \");\" is not a statement end",
         "<de_figure>create_freepoint(1,0,0);set_attributes(1,comments=\"a); b(\");</de_figure>", 1, 1},
        {"line ends and blanks between statements", "<de_figure>\r\n  k00(1,0,0);\r\n\tk00(2,1,0); \r\n</de_figure>",
         1, 2},
        {"segment naming unread points", "<de_figure>create_segment(3,1,2);</de_figure>", 0, 0},
        {"set_links without pairs", "<de_figure>k00(1,0,0);set_links(1);</de_figure>", 0, 0},
        {"ended inside a tag", "<de_fig", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedFigure f;
        EXPECT_EQ(c.result, read_text(f.figure, c.text));
        EXPECT_EQ(c.objects, f.list()->count);
    }
}

// Coordinates read exactly as strtod reads them: the short decimals that one
// division gives and those left to the general reading alike.
TEST(FigureTextReader, NumbersReadAsStrtodReadsThem) {
    const char *numbers[] = {"0", "-0", "0.1", "-12.5", "00.25", "4.999997500000209", "0.0049999991666667",
                             "29.900000000000002", "9007199254740991", "9007199254740993", "123456789012345678",
                             "0.0000000000000000000001", "0.00000000000000000000001", "1e-7", "1e300", "5.", ".5",
                             "4.9406564584124654e-324", "2.2250738585072009e-308", "0.30000000000000004",
                             "1234567890123456789012"};
    for (const char *number : numbers) {
        SCOPED_TRACE(number);
        OwnedFigure f;
        std::string text = std::string("<de_figure>create_freepoint(1,") + number + ", " + number + ");</de_figure>";
        ASSERT_EQ(1, read_text(f.figure, text));
        Point2D at = {1, 1};
        ASSERT_EQ(1, read_point_position(f.list()->first, &at));
        double expected = strtod(number, nullptr);
        EXPECT_EQ(0, memcmp(&expected, &at.x, sizeof expected));
        EXPECT_EQ(0, memcmp(&expected, &at.y, sizeof expected));
    }
}

// Decimals of up to 19 digits and 27 decimals, the shapes saved coordinates
// take, read bit for bit as strtod reads them, ties and near-ties included.
TEST(FigureTextReader, LongDecimalsReadAsStrtodReadsThem) {
    std::mt19937_64 random(52);
    std::vector<std::string> numbers = {"9007199254740993", "9007199254740995", "18014398509481987",
                                        "0.000000000000000000000000001", "0.000000000000000000000000000",
                                        "9999999999999999999", "1.0000000000000000000", "-0.30000000000000004"};
    for (int i = 0; i < 20000; ++i) {
        const int count = 1 + (int)(random() % 19);
        std::string digits;
        for (int d = 0; d < count; ++d) digits += (char)('0' + random() % 10);
        const int decimals = (int)(random() % (count < 28 ? count + 1 : 28));
        std::string number = digits.substr(0, digits.size() - (size_t)decimals);
        if (number.empty()) number = "0";
        if (decimals > 0) number += "." + digits.substr(digits.size() - (size_t)decimals);
        if (random() % 4 == 0) number = "-" + number;
        numbers.push_back(number);
    }
    // With 27 decimals the quotient keeps the fewest bits, so only there does
    // the remainder decide a rounding that looks like a tie.
    for (int i = 0; i < 60000; ++i) {
        std::string number = "0.00000000";
        for (int d = 0; d < 19; ++d) number += (char)('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
        numbers.push_back(number);
    }
    // Neighbours of doubles written with 17 digits: the last digit one up and
    // one down lands beside a halfway point.
    for (int i = 0; i < 2000; ++i) {
        char written[40];
        snprintf(written, sizeof written, "%.16f", std::ldexp((double)(random() >> 11), -(int)(random() % 60)));
        numbers.push_back(written);
    }
    int checked = 0;
    for (const std::string &number : numbers) {
        OwnedFigure f;
        std::string text = "<de_figure>create_freepoint(1," + number + ",0);</de_figure>";
        ASSERT_EQ(1, read_text(f.figure, text)) << number;
        Point2D at = {1, 1};
        ASSERT_EQ(1, read_point_position(f.list()->first, &at));
        double expected = strtod(number.c_str(), nullptr);
        ASSERT_EQ(0, memcmp(&expected, &at.x, sizeof expected)) << number;
        ++checked;
    }
    EXPECT_EQ((int)numbers.size(), checked);
}

// Decimals whose value is a power of two exactly, and their neighbours one
// unit of the last place away: the quotient by the power of five is then
// exactly the top bit, or just below or above it, where the numerator's
// shift changes and the remainder alone tells an exact value from a near one.
TEST(FigureTextReader, DecimalsBesidePowersOfTwoReadAsStrtodReadsThem) {
    std::vector<std::string> numbers;
    uint64_t five = 1;
    for (int decimals = 0; decimals <= 27; ++decimals, five *= 5) {
        for (uint64_t digits = five; digits <= 9999999999999999998ull; digits *= 2) {
            for (uint64_t near : {digits - 1, digits, digits + 1}) {
                std::string text = std::to_string(near);
                if (decimals > 0) {
                    if (text.size() <= (size_t)decimals) text.insert(0, (size_t)decimals + 1 - text.size(), '0');
                    text.insert(text.size() - (size_t)decimals, ".");
                }
                numbers.push_back(text);
                numbers.push_back("-" + text);
            }
            if (digits > 9999999999999999998ull / 2) break;
        }
    }
    for (const std::string &number : numbers) {
        OwnedFigure f;
        ASSERT_EQ(1, read_text(f.figure, "<de_figure>create_freepoint(1," + number + ",0);</de_figure>")) << number;
        Point2D at = {1, 1};
        ASSERT_EQ(1, read_point_position(f.list()->first, &at));
        double expected = strtod(number.c_str(), nullptr);
        ASSERT_EQ(0, memcmp(&expected, &at.x, sizeof expected)) << number;
    }
}

// A byte that is no digit, at every place of a decimal's digits (each place of
// a step that takes several digits at once): the text is read as strtod
// reads it when strtod reads all of it, and refused otherwise.
TEST(FigureTextReader, StrayBytesAmongDigitsAreReadOrRefusedAsStrtodDoes) {
    const char strays[] = {'x', '.', 'e', '-', '+', '/', ':', ' '};
    const char *numbers[] = {"7", "12", "0.5", "1.25", "3.14159265", "-0.0049999991666667", "4.999997500000209",
                             "1.2000000000000002", "12345678.123456789"};
    int read = 0, refused = 0;
    for (const char *number : numbers) {
        const std::string plain = number;
        for (size_t at = 0; at <= plain.size(); ++at) {
            for (char stray : strays) {
                for (int replace = 0; replace < 2; ++replace) {
                    if (replace && at == plain.size()) continue;
                    std::string text = plain;
                    if (replace) text[at] = stray;
                    else text.insert(at, 1, stray);
                    if (text.front() == ' ' || text.back() == ' ') continue;  // blanks around arguments are trimmed
                    SCOPED_TRACE(text);
                    char *end = nullptr;
                    const double expected = strtod(text.c_str(), &end);
                    const bool whole = end != text.c_str() && *end == '\0' && std::isfinite(expected);
                    OwnedFigure f;
                    const int result = read_text(f.figure, "<de_figure>create_freepoint(1," + text + ",0);</de_figure>");
                    ASSERT_EQ(whole ? 1 : 0, result);
                    if (!whole) {
                        ++refused;
                        continue;
                    }
                    ++read;
                    Point2D position = {1, 1};
                    ASSERT_EQ(1, read_point_position(f.list()->first, &position));
                    ASSERT_EQ(0, memcmp(&expected, &position.x, sizeof expected));
                }
            }
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, read);
}

// The statement read where it lies and its blanked form read by the general
// reading, each after the same statements: the same answer, objects and text.
static void expect_read_alike(const std::string &before, const std::string &statement, const std::string &blanked) {
    OwnedFigure plain, general;
    const int plain_result = read_text(plain.figure, "<de_figure>" + before + statement + ";</de_figure>");
    const int general_result = read_text(general.figure, "<de_figure>" + before + blanked + ";</de_figure>");
    EXPECT_EQ(general_result, plain_result);
    EXPECT_EQ(general.list()->count, plain.list()->count);
    EXPECT_EQ(write_buffer(general.figure), write_buffer(plain.figure));
}

// A create statement whose arguments are plain ids and decimals is read where
// it lies; the same statement with blanks after its commas takes the general
// reading. Both must give the same answer, the same objects and the same text
// written back, whatever the statement holds.
TEST(FigureTextReader, PlainCreateStatementsReadAsTheGeneralReadingReadsThem) {
    const std::string before = "create_freepoint(1,0,0);create_freepoint(2,3,4);create_segment(3,1,2);";
    const char *statements[] = {
        "create_freepoint(4,1.5,-2.25)", "create_freepoint(4,-0,0.30000000000000004)",
        "create_freepoint(4,4.999997500000209,1e5)", "create_freepoint(4,+1,2)", "create_freepoint(4,.5,5.)",
        "create_freepoint(4,0x10,1)", "create_freepoint(4,1234567890123456789012,1)", "create_freepoint(4,1,2,3)",
        "create_freepoint(4,1)", "create_freepoint(4,,1)", "create_freepoint(4,-,1)", "create_freepoint(4,1.,.)",
        "create_freepoint(004,1,2)", "create_freepoint(0,1,2)", "create_freepoint(-4,1,2)",
        "create_freepoint(3,1,2)", "create_freepoint(1234567890,1,2)", "create_freepoint(99999,1,2)",
        "create_freepoint(4,\"1\",2)", "create_pt_mid2pts(4,1,2)", "create_pt_mid2pts(4,01,2)",
        "create_pt_mid2pts(4,1,9)", "create_pt_mid2pts(4,1,3)", "create_pt_mid2pts(4,1)", "create_pt_mid2pts(4,1,2,2)",
        "create_pt_mid2pts(4,+1,2)", "create_segment(4,2,1)", "create_segment(4,1,1)", "create_line2pts(4,1,2)",
        "create_pointon(4,3,1.5,2,0.5)", "create_pointon(4,3,1.5,2)", "create_pointon(4,1,0,0,0.5)",
        "create_pointon(4,3,1,2,1e-3)", "create_pointon(4,9,1,2,0.5)", "create_ln_perpen(4,3,1)",
        "create_ln_perpen(4,1,3)", "create_ln_perpen(4,3)", "create_ln_perpen(4,3,1,2)", "create_ln_perpen(4,3,9)",
        "create_ln_parall(4,3,2)", "create_ln_perpbis_2p(4,1,2)", "create_ln_anglebis(4,1,2,1)",
        "create_ln_anglebis(4,2,1,2)", "create_pt_rotate(4,1,2,3)", "create_pt_midseg(4,3)",
        "create_pt_midseg(4,1)",
    };
    for (const char *statement : statements) {
        std::string blanked = statement;
        for (size_t at = blanked.find(','); at != std::string::npos; at = blanked.find(',', at + 2))
            blanked.insert(at + 1, 1, ' ');
        SCOPED_TRACE(statement);
        expect_read_alike(before, statement, blanked);
    }
}

// The smart-line settings every line is written with are read where they lie;
// the same statement with a blank after its id takes the general reading.
TEST(FigureTextReader, PlainSmartLineStatementsReadAsTheGeneralReadingReadsThem) {
    const std::string before =
        "create_freepoint(1,0,0);create_freepoint(2,3,4);create_line2pts(3,1,2);create_segment(4,1,2);";
    const std::string long_zero = "0." + std::string(150, '0') + "1";
    const std::string statements[] = {
        "set_attributes(3,smartline=\"1,0,1,0,1\")", "set_attributes(3,smartline=\"0,2.5,0,1e1,1\")",
        "set_attributes(3,a08=\"1,0.5,1,1.5,0\")", "set_attributes(3,smartline=\" 1, 0.5 ,1, 2,1\")",
        "set_attributes(3,smartline=\"1,0.5,1,1.5,0 and more\")", "set_attributes(3,smartline=\"1,0.5,1,1.5\")",
        "set_attributes(3,smartline=\"1,-0.5,1,1.5,0\")", "set_attributes(3,smartline=\"1,0,1,0,1\"x\"5\")",
        "set_attributes(3,smartline=\"1,0,1,0,1\"\"\")", "set_attributes(3,smartline=\"\")",
        "set_attributes(3,smartline=)", "set_attributes(3,smartline\"1,0,1,0,1\")",
        "set_attributes(3,smartlin=\"1,0,1,0,1\")", "set_attributes(3,smartlinex=\"1,0,1,0,1\")",
        "set_attributes(3,smartline=\"1,0,1,0,1\",a08=\"0,1,0,1,0\")", "set_attributes(3,a08=<1,0,1,0,1>)",
        "set_attributes(3,smartline=\"1," + long_zero + ",1,0,1\")", "set_attributes(4,smartline=\"1,2,1,3,1\")",
        "set_attributes(1,smartline=\"1,2,1,3,1\")", "set_attributes(9,smartline=\"1,2,1,3,1\")",
        "set_attributes(03,smartline=\"1,2,1,3,1\")", "set_attributes(0,smartline=\"1,2,1,3,1\")",
    };
    for (const std::string &statement : statements) {
        std::string blanked = statement;
        blanked.insert(blanked.find(',') + 1, 1, ' ');
        SCOPED_TRACE(statement);
        expect_read_alike(before, statement, blanked);
    }
}

// Statements with more arguments than the split keeps inline, with commas
// inside quotes, read every argument.
TEST(FigureTextReader, LongArgumentListsAndQuotedCommasSplit) {
    OwnedFigure f;
    std::string text = "<de_figure>";
    std::string polygon = "create_polygon(41";
    for (int i = 1; i <= 40; ++i) {
        text += "create_freepoint(" + std::to_string(i) + "," + std::to_string(i % 7) + "," + std::to_string(i / 7) +
                ");";
        polygon += "," + std::to_string(i);
    }
    text += polygon + ");set_attributes(41,comments=\"a,b,,c\");</de_figure>";
    ASSERT_EQ(1, read_text(f.figure, text));
    FigureObject *read_polygon = f.list()->last;
    ASSERT_EQ(KIND_POLYGON_BY_N_POINTS, read_polygon->kind);
    ASSERT_EQ(40, read_polygon->parent_count);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(i + 1, read_polygon->parents[i]->file_id);
    ASSERT_NE(nullptr, read_polygon->comment);
    EXPECT_STREQ("a,b,,c", read_polygon->comment);
}

// An object's layers are a set in the order first listed. Each id was looked
// for among those before it: a list of most of a million ids in a few
// megabytes took minutes to read.
TEST(FigureTextReader, LayerListsKeepEachIdOnceInItsFirstPlace) {
    struct Case {
        const char *layers;
        std::vector<int> ids;
    } cases[] = {{"3,1,3,2,1", {3, 1, 2}}, {"", {}}, {"0, -4 ,0", {0, -4}}, {"2147483647,-2147483648", {INT_MAX, INT_MIN}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layers);
        OwnedFigure f;
        ASSERT_EQ(1, read_text(f.figure, std::string("<de_figure>create_freepoint(1,0,0);set_attributes(1,layer=\"") +
                                             c.layers + "\");</de_figure>"));
        FigureObject *point = f.list()->first;
        ASSERT_EQ((int)c.ids.size(), get_object_layer_count(point));
        for (int i = 0; i < (int)c.ids.size(); ++i) {
            int id = 0;
            ASSERT_EQ(1, get_object_layer_at(point, i, &id));
            EXPECT_EQ(c.ids[(size_t)i], id);
        }
    }
    const int count = 900000;   // the commas of a statement are fewer than a million
    std::string many = "<de_figure>create_freepoint(1,0,0);set_attributes(1,layer=\"";
    for (int i = 0; i < count; ++i) many += std::to_string(count - i) + ",";
    many += "7\");</de_figure>";
    OwnedFigure f;
    ASSERT_EQ(1, read_text(f.figure, many));
    FigureObject *point = f.list()->first;
    ASSERT_EQ(count, get_object_layer_count(point));
    int first = 0, last = 0;
    ASSERT_EQ(1, get_object_layer_at(point, 0, &first));
    ASSERT_EQ(1, get_object_layer_at(point, count - 1, &last));
    EXPECT_EQ(count, first);
    EXPECT_EQ(1, last);
    EXPECT_EQ(1, is_object_in_layer(point, 7));
}

TEST(FigureTextReader, AttributesAreScannedOnceOutsideQuotes) {
    OwnedFigure f;
    const std::string text =
        "<de_figure>k00(1,0,0);k00(2,1,0);k14(3,1,2);"
        // A comment holding what looks like keys, a command ending in a backslash.
        "kat(3,a05=\"4\",comments=\"a05 =\\\"9\\\", pensize=\\\"7\\\"\",commandgeneric=\"C:\\\\\",layer =\"8\","
        "a01=\"3\",pensize=\"5\");"
        "kat(1,pointshape=\"sql\",pencolor=\"2,-1,0.5,1\",identifier=\"77\");"
        "</de_figure>";
    ASSERT_EQ(1, read_text(f.figure, text));
    FigureObject *segment = f.list()->last;
    ASSERT_EQ(1, segment->layer_count);  // the short key wins over the long one
    EXPECT_EQ(4, segment->layer_ids[0]);
    EXPECT_STREQ("a05 =\"9\", pensize=\"7\"", segment->comment);
    EXPECT_STREQ("C:\\", segment->generic_command);
    ASSERT_NE(nullptr, segment->style);
    EXPECT_EQ(3, segment->style->pen_size);
    FigureObject *point = f.list()->first;
    ASSERT_NE(nullptr, point->style);
    EXPECT_EQ(6, point->style->point_shape);
    EXPECT_EQ(1, point->style->pen_color[0]);  // clamped to 0..1
    EXPECT_EQ(0, point->style->pen_color[1]);
    EXPECT_EQ(77, point->id);
}

TEST(FigureTextReader, SmartLineAndAngleMarkSettings) {
    OwnedFigure f;
    ASSERT_EQ(1, read_text(f.figure,
                           "<de_figure>k00(1,0,0);k00(2,1,0);k00(3,0,1);k11(4,1,2);kat(4,a08=\"0,0.25,1,2,0\");"
                           "k14(5,1,3);kat(5,a08=\"1,1,1,1,1\");k48(6,2,1,3);kat(6,a10=\"0.5\",a11=\"7\");"
                           "k48(7,3,1,2);kat(7,a11=\"0\");k48(8,1,2,3);kat(8,a11=\"-1\");</de_figure>"));
    FigureObject *line = f.list()->first->next->next->next;
    const LineData *data = get_line_data(line);
    EXPECT_EQ(0, data->smart);
    EXPECT_EQ(0.25, data->start_minimum);
    EXPECT_EQ(2, data->end_minimum);
    // Segments keep no smart-line settings.
    EXPECT_EQ(0, get_line_data(line->next)->start_minimum);
    FigureObject *marked = f.list()->last->previous->previous;
    const AngleMarkData *mark = get_anglemark_data(marked);
    EXPECT_EQ(0.5, mark->size);
    // Stored as 0 or 1: any value but 0 sets the flag.
    EXPECT_EQ(1, mark->at_most_180);
    EXPECT_EQ(0, get_anglemark_data(marked->next)->at_most_180);
    EXPECT_EQ(1, get_anglemark_data(marked->next->next)->at_most_180);
}

// Flags and minima of a line's smart-line value, in the spellings a text may
// hold: blanks, signs and what follows the last flag read as scanf reads them;
// the form the writer gives (one-digit flags, plain decimals) is read in
// place, and each value is read in both keyword forms.
TEST(FigureTextReader, SmartLineValuesReadInEverySpelling) {
    const std::string long_field = "0." + std::string(70, '0');
    struct Case {
        std::string value;
        int read;
        int smart, start_follows, end_follows;
        double start_minimum, end_minimum;
    };
    const Case cases[] = {
        {"1,0.5,1,1.5,0", 1, 1, 1, 0, 0.5, 1.5},
        {"0,1e-3,0,2.5e1,1", 1, 0, 0, 1, 0.001, 25},
        {" 1, 0.5 ,1, 2,1", 1, 1, 1, 1, 0.5, 2},
        {"+1,0.5,-1,1.5,7", 1, 1, 1, 1, 0.5, 1.5},
        {"1,0.5,1,1.5,0 and more", 1, 1, 1, 0, 0.5, 1.5},
        {"1,0.5,1,1.5", 0, 0, 0, 0, 0, 0},
        {"1,,1,1.5,0", 0, 0, 0, 0, 0, 0},
        {"1,-0.5,1,1.5,0", 0, 0, 0, 0, 0, 0},
        {"1,0.5,x,1.5,0", 0, 0, 0, 0, 0, 0},
        {"1,0,1,0,1", 1, 1, 1, 1, 0, 0},
        {"0,2.5,0,1.25,0", 1, 0, 0, 0, 2.5, 1.25},
        {"1,0.1,0,4.999997500000209,1", 1, 1, 0, 1, 0.1, 4.999997500000209},
        {"12,0.5,3,2,1", 1, 1, 1, 1, 0.5, 2},
        {"1,1e1,1,0.5 ,0", 1, 1, 1, 0, 10, 0.5},
        {" 0,0,1,0,1x", 1, 0, 1, 1, 0, 0},
        {"1,-0,1,0,1", 1, 1, 1, 1, 0, 0},
        {"1," + long_field + ",1,0,1", 0, 0, 0, 0, 0, 0},
        {"x,0,1,0,1", 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases)
        for (const bool short_keywords : {true, false}) {
            SCOPED_TRACE(c.value + (short_keywords ? " (short keywords)" : ""));
            OwnedFigure f;
            const std::string text =
                short_keywords ? "<de_figure>k00(1,0,0);k00(2,1,0);k11(3,1,2);kat(3,a08=\"" + c.value + "\");</de_figure>"
                               : "<de_figure>create_freepoint(1,0,0);create_freepoint(2,1,0);create_line2pts(3,1,2);"
                                 "set_attributes(3,smartline=\"" + c.value + "\");</de_figure>";
            ASSERT_EQ(c.read, read_text(f.figure, text));
            if (!c.read) {
                EXPECT_EQ(0, f.list()->count);
                continue;
            }
            const LineData *data = get_line_data(f.list()->last);
            EXPECT_EQ(c.smart, data->smart);
            EXPECT_EQ(c.start_follows, data->start_follows);
            EXPECT_EQ(c.end_follows, data->end_follows);
            EXPECT_EQ(c.start_minimum, data->start_minimum);
            EXPECT_EQ(c.end_minimum, data->end_minimum);
        }
}

TEST(FigureTextReader, AnIdKeepsNamingTheObjectABuilderReturnsAgain) {
    OwnedFigure f;
    // Statement 4 builds the midpoint statement 3 built; both ids name it.
    ASSERT_EQ(1, read_text(f.figure, "<de_figure>k00(1,0,0);k00(2,2,0);kpt00(3,1,2);kpt00(4,1,2);"
                                     "kat(3,a07=\"three\");kat(4,a15=\"44\");k14(5,4,1);</de_figure>"));
    EXPECT_EQ(4, f.list()->count);
    FigureObject *midpoint = f.list()->first->next->next;
    EXPECT_EQ(midpoint, f.list()->last->parents[0]);
    EXPECT_STREQ("three", midpoint->comment);
    EXPECT_EQ(44, midpoint->id);
}

// Two results on one expression and the same numbers that bind them to its
// variables in turn differently are two numbers with their own values.
TEST(FigureTextReader, ExpressionResultsBindingTheirNumbersDifferentlyStayApart) {
    OwnedFigure f;
    ASSERT_EQ(1, read_text(f.figure, "<de_figure>create_freenumber(1,1);create_freenumber(2,2);"
                                     "create_expression(3,\"b-a\");"
                                     "create_nb_expression_result(4,3,1,2);set_attributes(4,facet=\"a,b\");"
                                     "create_nb_expression_result(5,3,1,2);set_attributes(5,facet=\"b,a\");"
                                     "</de_figure>"));
    ASSERT_EQ(5, f.list()->count);
    const std::vector<FigureObject *> objects = by_file_id(f.list());
    const double expected[2] = {2 - 1, 1 - 2};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        NumberValue value;
        evaluate_object(objects[(size_t)(4 + i)]);
        ASSERT_EQ(1, read_defined_number(objects[(size_t)(4 + i)], &value));
        EXPECT_EQ(expected[i], value.value);
    }
}

// The file-id lookup: the cache first, then the list; nothing for ids that
// no object carries or that cannot be ids.
TEST(FigureTextReader, FindObjectByFileIdAsksTheCacheThenTheList) {
    OwnedFigure f;
    ASSERT_EQ(1, read_text(f.figure, "<de_figure>k00(1,0,0);k00(2,2,0);k00(3,4,0);</de_figure>"));
    std::vector<FigureObject *> objects = by_file_id(f.list());
    // A cache whose entry differs from the list shows which one answered.
    FigureObject *cached[3] = {nullptr, objects[3], nullptr};
    const FileIdTable cache = {cached, 3, 3};
    struct Case {
        const FileIdTable *cache;
        ObjectList *list;
        int id;
        FigureObject *expected;
    } cases[] = {
        {&cache, f.list(), 1, objects[3]},  {&cache, f.list(), 2, objects[2]}, {&cache, f.list(), 3, objects[3]},
        {&cache, nullptr, 1, objects[3]},   {&cache, nullptr, 2, nullptr},     {nullptr, f.list(), 1, objects[1]},
        {&cache, f.list(), 4, nullptr},     {&cache, f.list(), 0, nullptr},    {&cache, f.list(), -2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.expected, find_object_by_file_id(c.cache, c.list, c.id));
    }
}

TEST(FigureTextReader, DamagedTextsLeaveTheFigureAsItWas) {
    const char *bad[] = {
        "<de_figure>k00(1,0,0);",                                  // cut after a statement
        "<de_figure>k00(1,0,0);k00(2,1",                           // cut inside one
        "<de_figure>k00(1,0,0);create_nothing(2);</de_figure>",    // unknown keyword
        "<de_figure>kmi(1,5);</de_figure>",                        // macro instance of nothing
        "<de_figure>k00(1,0);</de_figure>",                        // too few arguments
        "<de_figure>k00(1,0,0,0);</de_figure>",                    // too many
        "<de_figure>k00(1,0,0);k00(1,1,1);</de_figure>",           // duplicate id
        "<de_figure>k00(1,0,0);k14(2,1,7);</de_figure>",           // unread id
        "<de_figure>k00(1,0,0);k40(2,1,9);</de_figure>",           // group listing an unread object
        "<de_figure>k00(1,nan,0);</de_figure>",
        "<de_figure>k00(1,inf,0);</de_figure>",
        "<de_figure>k00(1,1e999,0);</de_figure>",
        "<de_figure>k00(2147483647,0,0);</de_figure>",             // huge id
        "<de_figure>k00(99999999999,0,0);</de_figure>",
        "<de_figure>k00(1,0,0);k00(2,1,0);k25(3,1,2,2000000000,1);</de_figure>",  // huge count
        "<de_figure>k00(1,0,0);k00(2,1,0);k25(3,1,2,-5,1);</de_figure>",
        "<de_figure>k00(1,0,0);k45(2,1,-1);</de_figure>",          // negative trace length
        "<de_figure>k00(1,0,0);k45(2,1,999999999);</de_figure>",
        "<de_figure>k00(1,0,0);kat(1,a01=\"nan\");</de_figure>",
        // A pen size is drawn and exchanged as an int.
        "<de_figure>k00(1,0,0);k00(2,1,0);k14(3,1,2);kat(3,a01=\"1e300\");</de_figure>",
        "<de_figure>k00(1,0,0);k00(2,1,0);k14(3,1,2);kat(3,a01=\"2147483648\");</de_figure>",
        "<de_figure>k00(1,0,0);kat(1,a01=\"1);</de_figure>",      // unclosed quote
        "<de_figure>k00(1,0,0);k00(2<de_figure>);</de_figure>",    // "<" inside a statement
        "<de_figure>k00(1,0,0);k00(2,1,1));</de_figure>",          // depth below 0
        "<de_figure>k00(1,0,0);</other>",
        "<de_figure>k00(1,0,0);klk(1,1,5);</de_figure>",           // link to an unread object
        "<de_figure>k00(1,0,0);</de_figure><cg_view>s01(1,);</cg_view>",         // unparsable view statement
        "<de_figure>k00(1,0,0);</de_figure><cg_view>set_scale(nan);</cg_view>",
        "<de_figure>k00(1,0,0);</de_figure><cg_view>set_scale(1e300);</cg_view>",
        "<de_figure>k00(1,0,0);</de_figure><cg_view>s03(1,1,knots,0);</cg_view>",
        "<de_figure>k00(1,0,0);</de_figure><cg_view>s01(1);",       // view text cut
        "<de_figure>k00(1,0,0);</de_figure><other_view>",
        "<de_figure>k00(1,0,0);k57(2,1,1,\"question(text=\\\"open);\");</de_figure>",  // damaged question
        "<de_figure>k00(1,0,0);k57(2,1,1,\"\");</de_figure>",                          // question without a definition
        "<de_figure>k00(1,0,0);k57(2,1,1);</de_figure>",
        "<de_figure>k00(1,0,0);k57(2,nan,1,\"config(type=\\\"unique\\\");\");</de_figure>",
        // A slider needs a length and a thickness to be drawn and dragged.
        "<de_figure>k56(1,0,0,0,0.35,-5,5,0);</de_figure>",
        "<de_figure>k56(1,0,0,5,0,-5,5,0);</de_figure>",
        "<de_figure>k56(1,0,0,-5,0.35,-5,5,0);</de_figure>",
        "<de_figure>k56(1,0,0,5,-0.35,-5,5,0,\"cm\");</de_figure>",
        "<de_figure>k56(1,0,0,-0,0.35,-5,5,0);</de_figure>",
        // A net without faces could never be written again.
        "<de_figure>create_freenet(9,\"\");</de_figure>",
        "<de_figure>k42(1,\" \");</de_figure>",
        // Only the end tag itself ends a figure text, inside a macro too.
        "<de_figure>k00(1,0,0);</de_figure)>",
        "<de_figure>k00(1,0,0);</de_figurex>",
        "<de_figure>create_macro(1,2,5,6,1,7,<de_figure</de_figure)>;</de_figure>",
        // A macro whose initials and finals name nothing of its definition.
        "<de_figure>create_macro(1,2,5,6,1,7,<de_figure></de_figure>);</de_figure>",
        // Ids naming one object twice: an input repeated, an output
        // repeated, an input that is its output.
        "<de_figure>create_macro(1,2,1,1,1,2,<de_figure>k00(1,0,0);k00(2,1,0);</de_figure>);</de_figure>",
        "<de_figure>create_macro(1,1,1,2,2,2,<de_figure>k00(1,0,0);k00(2,1,0);</de_figure>);</de_figure>",
        "<de_figure>create_macro(1,1,1,1,1,<de_figure>k00(1,0,0);</de_figure>);</de_figure>",
        "<de_figure>k27(1,2,1,2,1,5,<de_figure>k00(1,0,0);k00(2,2,0);kpt00(3,1,2);</de_figure>);</de_figure>",
        // Counts far beyond the ids given, up to the largest int.
        "<de_figure>create_macro(1,2147483647,1,2,1,3,<de_figure>k00(1,0,0);k00(2,4,0);kpt00(3,1,2);</de_figure>);"
        "</de_figure>",
        "<de_figure>create_macro(1,2147483646,1,2,1,3,<de_figure>k00(1,0,0);k00(2,4,0);kpt00(3,1,2);</de_figure>);"
        "</de_figure>",
        "<de_figure>create_macro(1,2,1,2,2147483647,3,<de_figure>k00(1,0,0);k00(2,4,0);kpt00(3,1,2);</de_figure>);"
        "</de_figure>",
        "<de_figure>create_macro(1,2,1,2,2147483645,3,<de_figure>k00(1,0,0);k00(2,4,0);kpt00(3,1,2);</de_figure>);"
        "</de_figure>",
    };
    OwnedFigure f;
    FigureFixture fixture = {f.figure, {}};
    build_every_kind_figure(&fixture);
    const std::string before = write_buffer(f.figure);
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        PasteOptions options;
        zero_block(sizeof options, &options);
        EXPECT_EQ(0, read_text(f.figure, text, &options));
        EXPECT_EQ(before, write_buffer(f.figure));
        // An undo snapshot that does not read leaves the construction alone.
        EXPECT_EQ(0, restore_figure_text(f.figure, text, (int)strlen(text)));
        EXPECT_EQ(0, load_figure_text(f.figure, (int)strlen(text), text));
        EXPECT_EQ(before, write_buffer(f.figure));
    }
}

TEST(FigureTextReader, EveryWrittenSpellingOfTheEndTagEndsTheText) {
    const char *ends[] = {"</de_figure>", "</cg_figure>", "<\\de_figure>", "<\\cg_figure>"};
    for (const char *end : ends) {
        SCOPED_TRACE(end);
        OwnedFigure f;
        EXPECT_EQ(1, read_text(f.figure, std::string("<de_figure>k00(1,0,0);") + end));
        EXPECT_EQ(1, f.list()->count);
    }
}

namespace {
// Figure texts nested in figure texts: each byte source, at its first byte,
// reads the next level's text as a macro definition would.
struct NestedSource {
    ObjectList *list;
    int level;
    int levels;
    FigureMemorySource memory;
    int inner_result;
};

int nested_byte(void *data, char *out) {
    NestedSource *source = static_cast<NestedSource *>(data);
    if (source->memory.position == 0 && source->level < source->levels) {
        NestedSource inner = {source->list, source->level + 1, source->levels, source->memory, 1};
        inner.memory.position = 0;
        source->inner_result = read_figure_text(source->list, nullptr, nested_byte, &inner) && inner.inner_result;
    }
    return read_memory_source_byte(&source->memory, out);
}
} // namespace

TEST(FigureTextReader, NestedTextsAreReadSixteenDeepAtMost) {
    const char text[] = "<de_figure></de_figure>";
    struct Case {
        int levels;
        int result;
    } cases[] = {{16, 1}, {17, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.levels);
        OwnedFigure f;
        NestedSource outer = {f.list(), 1, c.levels, {0, (int)strlen(text), text}, 1};
        int result = read_figure_text(f.list(), nullptr, nested_byte, &outer);
        EXPECT_EQ(c.result, result && outer.inner_result);
    }
}

TEST(FigureTextReader, PasteGoesOnTheActiveLayerAndMovesOnScreen) {
    struct Case {
        int y_flip;
        double expected_y;
    } cases[] = {{1, 2.5}, {0, 1.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y_flip);
        OwnedFigure f;
        f.figure->y_flip = c.y_flip;
        set_layer_flags(3, f.figure, LAYER_PICKABLE | LAYER_DRAWABLE);
        activate_layer(f.figure, 3, nullptr);
        FigureObject *existing = create_free_point(f.list(), 9, 9);
        PasteOptions options = half_unit_paste(1);
        options.place_on_active_layer = 1;
        ASSERT_EQ(1, read_text(f.figure, "<de_figure>k00(1,1,2);kat(1,a05=\"1,2\");</de_figure>", &options));
        FigureObject *pasted = f.list()->last;
        Point2D at = {0, 0};
        read_point_position(pasted, &at);
        EXPECT_EQ(1.5, at.x);
        EXPECT_EQ(c.expected_y, at.y);
        ASSERT_EQ(1, pasted->layer_count);
        EXPECT_EQ(3, pasted->layer_ids[0]);
        read_point_position(existing, &at);
        EXPECT_EQ(9, at.x);
        EXPECT_EQ(0, existing->file_id);
    }
}

TEST(FigureTextReader, EqualMacrosMergeAndSolidInstancesRead) {
    OwnedFigure f;
    const std::string definition = "<de_figure>k00(1,0,0);k00(2,2,0);kpt00(3,1,2);</de_figure>";
    const std::string text = "<de_figure>k00(1,0,0);k00(2,2,0);k27(3,2,1,2,1,3," + definition + ");k27(4,2,1,2,1,3," +
                             definition + ");kmi(5,4,1,2,0);</de_figure>";
    ASSERT_EQ(1, read_text(f.figure, text));
    std::vector<FigureObject *> macros;
    FigureObject *instance = nullptr;
    for (FigureObject *o = f.list()->first; o; o = o->next) {
        if (o->kind == KIND_MACRO) macros.push_back(o);
        if (o->kind == KIND_MACRO_INSTANCE_POINT) instance = o;
    }
    ASSERT_EQ(1u, macros.size());
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(macros[0], instance->parents[0]);

    // A macro whose output is a solid: its instance (kind 52) reads back.
    OwnedFigure source;
    FigureFixture fixture = {source.figure, {}};
    build_every_kind_figure(&fixture);
    std::string written = write_buffer(source.figure);
    OwnedFigure copy;
    ASSERT_EQ(1, read_text(copy.figure, written));
    int solid_instances = 0;
    for (FigureObject *o = copy.list()->first; o; o = o->next) solid_instances += o->kind == KIND_MACRO_INSTANCE_PRISM;
    EXPECT_EQ(1, solid_instances);
}

// A macro's description is its own text: read in either spelling, kept,
// and written back, so that saving a file does not lose it.
TEST(FigureTextReader, MacroDescriptionsSurviveARoundTrip) {
    const std::string definition = "<de_figure>k00(1,0,0);k00(2,2,0);kpt00(3,1,2);</de_figure>";
    const struct {
        const char *attributes;
        const char *description;
    } cases[] = {
        {"set_attributes(1,description=\"Middle \\\"of\\\" two\");", "Middle \"of\" two"},
        {"kat(1,a24=\"a \\\\ b\");", "a \\ b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attributes);
        OwnedFigure f;
        const std::string text = "<de_figure>create_macro(1,2,1,2,1,3," + definition + ");" + c.attributes +
                                 "</de_figure>";
        ASSERT_EQ(1, read_text(f.figure, text));
        FigureObject *macro = f.list()->first;
        ASSERT_NE(nullptr, macro);
        ASSERT_EQ(KIND_MACRO, macro->kind);
        ASSERT_NE(nullptr, get_macro_data(macro)->second_text);
        EXPECT_STREQ(c.description, get_macro_data(macro)->second_text);

        const std::string written = write_buffer(f.figure);
        OwnedFigure copy;
        ASSERT_EQ(1, read_text(copy.figure, written)) << written;
        ASSERT_NE(nullptr, copy.list()->first);
        ASSERT_NE(nullptr, get_macro_data(copy.list()->first)->second_text) << written;
        EXPECT_STREQ(c.description, get_macro_data(copy.list()->first)->second_text);
        EXPECT_EQ(written, write_buffer(copy.figure));
    }
}

// A pasted macro equal to one the figure holds merges into it; its
// description is not lost when the macro kept has none of its own.
TEST(FigureTextReader, MergedMacroKeepsADescription) {
    const std::string definition = "<de_figure>k00(1,0,0);k00(2,2,0);kpt00(3,1,2);</de_figure>";
    const struct {
        const char *existing, *pasted, *expected;
    } cases[] = {
        {nullptr, "Pasted", "Pasted"},
        {"Kept", "Pasted", "Kept"},
        {"Kept", nullptr, "Kept"},
        {nullptr, nullptr, nullptr},
    };
    auto macro_text = [&](const char *description) {
        std::string text = "<de_figure>create_macro(1,2,1,2,1,3," + definition + ");";
        if (description) text += std::string("set_attributes(1,description=\"") + description + "\");";
        return text + "</de_figure>";
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.existing ? c.existing : "-") + " / " + (c.pasted ? c.pasted : "-"));
        OwnedFigure f;
        ASSERT_EQ(1, read_text(f.figure, macro_text(c.existing)));
        PasteOptions options = half_unit_paste(1);
        ASSERT_EQ(1, read_text(f.figure, macro_text(c.pasted), &options));
        ASSERT_EQ(1, f.list()->count) << "the pasted macro merged into the one there";
        const char *description = get_macro_data(f.list()->first)->second_text;
        if (c.expected) {
            ASSERT_NE(nullptr, description);
            EXPECT_STREQ(c.expected, description);
        } else {
            EXPECT_EQ(nullptr, description);
        }
    }
    // Two equal macros of one file: the second one's description stays too.
    OwnedFigure f;
    ASSERT_EQ(1, read_text(f.figure, "<de_figure>create_macro(1,2,1,2,1,3," + definition +
                                         ");create_macro(2,2,1,2,1,3," + definition +
                                         ");set_attributes(2,description=\"Second\");</de_figure>"));
    ASSERT_EQ(1, f.list()->count);
    ASSERT_NE(nullptr, get_macro_data(f.list()->first)->second_text);
    EXPECT_STREQ("Second", get_macro_data(f.list()->first)->second_text);
}

// A paste refused short of memory leaves the macro already there as it was:
// the description the pasted macro handed it on merging went back with the
// paste. It stayed on the macro kept.
TEST(FigureTextReader, ARefusedPasteTakesBackTheDescriptionAMergedMacroHanded) {
    const std::string definition = "<de_figure>k00(1,0,0);k00(2,2,0);kpt00(3,1,2);</de_figure>";
    const std::string existing = "<de_figure>create_macro(1,2,1,2,1,3," + definition + ");</de_figure>";
    const std::string pasted = "<de_figure>create_macro(1,2,1,2,1,3," + definition +
                               ");set_attributes(1,description=\"Pasted\");</de_figure>";
    int done = 0, refused = 0;
    for (long successes = 0; successes < 20000 && !done; ++successes) {
        SCOPED_TRACE(successes);
        OwnedFigure f;
        ASSERT_EQ(1, read_text(f.figure, existing));
        FigureObject *macro = f.list()->first;
        PasteOptions options = half_unit_paste(1);
        set_allocation_failure_countdown(successes);
        const int result = read_text(f.figure, pasted, &options);
        set_allocation_failure_countdown(-1);
        ASSERT_EQ(macro, f.list()->first);
        ASSERT_EQ(1, f.list()->count);
        const char *description = get_macro_data(macro)->second_text;
        if (result == 1) {
            done = 1;
            ASSERT_NE(nullptr, description);
            EXPECT_STREQ("Pasted", description);
        } else {
            ++refused;
            EXPECT_TRUE(description == nullptr || *description == '\0') << description;
        }
    }
    EXPECT_EQ(1, done);
    EXPECT_GT(refused, 0);
}

TEST(FigureTextReader, PasteMovesEveryObjectWithAPositionOfItsOwn) {
    OwnedFigure f;
    PasteOptions options = half_unit_paste(1);
    ASSERT_EQ(1, read_text(f.figure,
                           "<de_figure>k34(1,1,2,1,1,\"t\");k38(2,3,4,1,1,\"b\");k43(3,5,6,1,1,\"m.png\");"
                           "k00(4,0,0);k00(5,1,0);k14(6,4,5);k35(7,6,7,8,1,1,0,\"glued\");</de_figure>",
                           &options));
    FigureObject *text = f.list()->first;
    FigureObject *button = text->next;
    FigureObject *media = button->next;
    EXPECT_EQ(1.5, get_text_data(text)->position.x);
    EXPECT_EQ(2.5, get_text_data(text)->position.y);
    EXPECT_EQ(3.5, get_button_data(button)->position.x);
    EXPECT_EQ(5.5, static_cast<FreeMediaData *>(get_object_payload(media))->centre.x);
    // A text glued at its carrier follows the carrier, not the offset.
    EXPECT_EQ(7, get_text_data(f.list()->last)->position.x);
}

// A pasted free net lands beside its original with the same offset as the
// points and texts pasted with it, its faces folded as they were; read as a
// file it stays where it was written.
TEST(FigureTextReader, PasteMovesAFreeNetWithItsFoldsKept) {
    const std::string text =
        "<de_figure>k34(1,1,2,1,1,\"t\");"
        "k42(2,\"node(1,3,(0,0),(2,0),(0,1.5));node(2,3,(2,0),(2,1.5),(0,1.5));"
        "link(2,1,0.5,(2,0),(0,1.5));\");</de_figure>";
    for (int pasted = 0; pasted <= 1; ++pasted) {
        SCOPED_TRACE(pasted);
        OwnedFigure f;
        PasteOptions options = half_unit_paste(pasted);
        ASSERT_EQ(1, read_text(f.figure, text, &options));
        FigureObject *label = f.list()->first;
        FigureObject *net = label->next;
        ASSERT_EQ(KIND_NET_FREE, net->kind);
        const double dx = get_text_data(label)->position.x - 1, dy = get_text_data(label)->position.y - 2;
        EXPECT_EQ(0.5 * pasted, dx);
        ASSERT_EQ(1, evaluate_object(net));
        const NetGraph *graph = *get_net_data(net);
        ASSERT_EQ(2, graph->face_count);
        const Point2D written[2][3] = {{{0, 0}, {2, 0}, {0, 1.5}}, {{2, 0}, {2, 1.5}, {0, 1.5}}};
        for (int i = 0; i < 2; ++i) {
            const NetFace *face = graph->faces[i];
            ASSERT_EQ(3, face->vertex3_count);
            for (int v = 0; v < 3; ++v) {
                EXPECT_DOUBLE_EQ(written[i][v].x + dx, face->outline.vertices[v].x);
                EXPECT_DOUBLE_EQ(written[i][v].y + dy, face->outline.vertices[v].y);
            }
        }
        // The root lies on the page where its outline is; the hinge keeps its angle.
        EXPECT_DOUBLE_EQ(dx, graph->faces[0]->vertices3[0].x);
        EXPECT_DOUBLE_EQ(0, graph->faces[0]->vertices3[0].z);
        double angle = 0;
        ASSERT_EQ(1, read_net_hinge_angle(net, &angle, 2));
        EXPECT_EQ(0.5, angle);
        EXPECT_GT(graph->faces[1]->vertices3[1].z, 0.1);
    }
}

// Buttons read back where they were written and as large, also once they are
// evaluated again (a change to the button or a redraw asks for that): a text
// button's label holds the box it is evaluated from.
TEST(FigureTextReader, ButtonsKeepTheirBoxThroughAnEvaluation) {
    const struct {
        const char *statement;
    } cases[] = {
        {"create_button_text(1,-9,-6,2,1.5,\"<FONT face=\\\"Arial\\\" size=\\\"18\\\">Go</FONT>\");"},
        {"create_button_icon(1,-9,-6,2,1.5,\"icons/next.png\");"},
    };
    for (const auto &c : cases) {
        // Read as a file, and pasted half a unit further.
        for (int pasted = 0; pasted <= 1; ++pasted) {
            SCOPED_TRACE(std::string(c.statement) + (pasted ? " pasted" : ""));
            const std::string text = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">\n") +
                                     c.statement + "\n</de_figure>";
            OwnedFigure f;
            PasteOptions options = half_unit_paste(pasted);
            ASSERT_EQ(1, read_text(f.figure, text, &options));
            FigureObject *button = f.list()->first;
            ASSERT_NE(nullptr, button);
            invalidate_dependants(button);
            ASSERT_EQ(1, evaluate_object(button));
            const ButtonData *data = get_button_data(button);
            ASSERT_NE(nullptr, data);
            EXPECT_EQ(-9.0 + 0.5 * pasted, data->position.x);
            EXPECT_EQ(-6.0 + 0.5 * pasted, data->position.y);
            EXPECT_EQ(2.0, data->width);
            EXPECT_EQ(1.5, data->height);
            if (!pasted) {
                const std::string written = write_buffer(f.figure);
                EXPECT_NE(std::string::npos, written.find(std::string(c.statement).substr(0, 30))) << written;
            }
        }
    }
}

TEST(FigureTextReader, QuestionsReadTheirDefinitionAndMoveWithAPaste) {
    const std::string text = "<de_figure>k57(1,2,3,\"config(type=\\\"multiple\\\");question(text=\\\"Q \\\\\\\"x\\\\\\\"\\\");"
                             "response(text=\\\"a\\\",correct=\\\"on\\\",value=\\\"0.5\\\");\");</de_figure>";
    for (int offset = 0; offset <= 1; ++offset) {
        SCOPED_TRACE(offset);
        OwnedFigure f;
        PasteOptions options = half_unit_paste(offset);
        ASSERT_EQ(1, read_text(f.figure, text, &options));
        const McqData *question = get_mcq_data(f.list()->first);
        ASSERT_NE(nullptr, question);
        EXPECT_EQ(2 + 0.5 * offset, question->position.x);
        EXPECT_EQ(MCQ_MULTIPLE, question->type);
        EXPECT_STREQ("Q \"x\"", question->question.data);
        ASSERT_EQ(1, question->response_count);
        EXPECT_EQ(1, question->responses[0].correct);
        EXPECT_EQ(0.5, question->responses[0].value);
    }
}

// An action given a script that does not parse keeps it and fires nothing;
// the figure that holds it is saved, and must open again as it was.
TEST(FigureTextReader, AnActionWithAMalformedScriptReadsBackAsItWasWritten) {
    const char *scripts[] = {"onPositive(hide_objects($1)", "onNul(show_objects($1);x", "onPositive", "(((", ""};
    for (const char *script : scripts) {
        SCOPED_TRACE(script);
        OwnedFigure f;
        FigureObject *number = create_free_number(f.list(), 2);
        FigureObject *action = get_or_create_number_action(f.list(), number);
        ASSERT_NE(nullptr, action);
        store_action_object_script(action, script);
        ASSERT_STREQ(script, get_action_data(action)->text);
        const std::string written = write_buffer(f.figure);
        for (int undo = 0; undo <= 1; ++undo) {
            OwnedFigure again;
            ASSERT_EQ(1, undo ? restore_figure_text(again.figure, written.data(), (int)written.size())
                              : read_text(again.figure, written));
            ASSERT_EQ(2, again.list()->count);
            const ActionTable *table = get_action_data(again.list()->last);
            ASSERT_NE(nullptr, table);
            EXPECT_STREQ(script, table->text);
            EXPECT_EQ(get_action_data(action)->row_count, table->row_count);
            // Reading gives the objects their runtime ids; from then on the
            // text stays the same.
            const std::string once = write_buffer(again.figure);
            OwnedFigure twice;
            ASSERT_EQ(1, read_text(twice.figure, once));
            EXPECT_EQ(once, write_buffer(twice.figure));
        }
    }
}

void move_free_point(FigureObject *point, double x, double y) {
    const Point2D to = {x, y};
    ASSERT_EQ(1, change_point_position(point, &to));
    invalidate_dependants(point);
}

// A label placed by hand next to what it is glued to comes back there after
// a save and after an undo, and goes on following its carrier as before.
TEST(FigureTextReader, LabelsPlacedByHandComeBackWhereTheyWere) {
    struct Case {
        const char *carrier;
        Point2D placed;
    } cases[] = {{"point", {1.5, 1.4}},  {"segment", {3.0, 1.6}}, {"circle", {1.2, 3.5}},
                 {"angle", {1.8, 1.75}},  {"distance", {2.5, 1.05}}, {"number", {6, 6}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.carrier);
        OwnedFigure f;
        FigureObject *a = create_free_point(f.list(), 1, 1), *b = create_free_point(f.list(), 4, 1);
        FigureObject *apex = create_free_point(f.list(), 1, 4);
        std::vector<FigureObject *> parents;
        const std::string carrier = c.carrier;
        if (carrier == "point") parents = {a};
        if (carrier == "segment") parents = {create_segment(f.list(), a, b)};
        if (carrier == "circle") parents = {create_circle_by_center_and_point(f.list(), a, b)};
        if (carrier == "angle") parents = {b, a, apex, create_three_point_angle_number(f.list(), b, a, apex)};
        if (carrier == "distance") parents = {a, b, create_distance_number(f.list(), a, b)};
        if (carrier == "number") parents = {create_free_number(f.list(), 2)};
        FigureObject *label = create_glued_text(f.list(), parents.data(), (int)parents.size());
        ASSERT_NE(nullptr, label);
        evaluate_all_objects(f.list(), nullptr);
        ASSERT_EQ(1, store_text_position(label, &c.placed));
        evaluate_all_objects(f.list(), nullptr);
        const Point2D placed = get_text_data(label)->position;
        const std::string written = write_buffer(f.figure);
        for (int undo = 0; undo <= 1; ++undo) {
            OwnedFigure again;
            ASSERT_EQ(1, undo ? restore_figure_text(again.figure, written.data(), (int)written.size())
                              : read_text(again.figure, written));
            evaluate_all_objects(again.list(), nullptr);
            FigureObject *read = again.list()->last;
            ASSERT_EQ(KIND_TEXT_GLUE, read->kind);
            EXPECT_NEAR(placed.x, get_text_data(read)->position.x, 1e-9);
            EXPECT_NEAR(placed.y, get_text_data(read)->position.y, 1e-9);
            EXPECT_EQ(get_glued_text_data(label)->detached, get_glued_text_data(read)->detached);
            // Both labels follow their carriers alike.
            move_free_point(again.list()->first, 2, 0.5);
            move_free_point(a, 2, 0.5);
            evaluate_all_objects(f.list(), nullptr);
            evaluate_all_objects(again.list(), nullptr);
            EXPECT_NEAR(get_text_data(label)->position.x, get_text_data(read)->position.x, 1e-9);
            EXPECT_NEAR(get_text_data(label)->position.y, get_text_data(read)->position.y, 1e-9);
            move_free_point(a, 1, 1);
            evaluate_all_objects(f.list(), nullptr);
        }
    }
}

// Every crossing of a pair keeps its own point through a save, also those
// the curves do not reach now (undefined, written at 0, 0 when they never
// stood anywhere): none may fall onto another point of the pair.
TEST(FigureTextReader, IntersectionPointsKeepTheirCrossingsWhenUndefined) {
    OwnedFigure f;
    auto triangle = [&](Point2D p, Point2D q, Point2D r) {
        FigureObject *corners[3] = {create_free_point(f.list(), p.x, p.y), create_free_point(f.list(), q.x, q.y),
                                    create_free_point(f.list(), r.x, r.y)};
        return create_polygon(f.list(), corners, 3);
    };
    // Two triangles crossing twice, of the six crossings two triangles may have.
    FigureObject *first = triangle({0, 0}, {4, 0}, {0, 4});
    FigureObject *second = triangle({3, -1}, {6, -1}, {6, 2});
    const int maximum = max_intersection_count(first, second);
    ASSERT_GT(maximum, 2);
    std::vector<FigureObject *> points;
    for (int index = 0; index < maximum; ++index) {
        FigureObject *point = create_intersection_point_at_index(f.list(), first, second, index);
        ASSERT_NE(nullptr, point);
        points.push_back(point);
    }
    EXPECT_EQ(points[0], create_intersection_point_at_index(f.list(), first, second, 0)) << "one point per crossing";
    EXPECT_EQ(nullptr, create_intersection_point_at_index(f.list(), first, second, maximum));
    evaluate_all_objects(f.list(), nullptr);
    int defined = 0;
    for (FigureObject *point : points) defined += point->defined;
    ASSERT_GT(defined, 0);
    ASSERT_LT(defined, maximum);
    const std::string written = write_buffer(f.figure);
    OwnedFigure again;
    ASSERT_EQ(1, read_text(again.figure, written));
    ASSERT_EQ(f.list()->count, again.list()->count);
    std::vector<FigureObject *> read = by_file_id(again.list());
    for (size_t i = 0; i < points.size(); ++i) {
        int index = -1;
        ASSERT_EQ(1, read_intersection_index(read[(size_t)points[i]->file_id], &index));
        EXPECT_EQ((int)i, index);
    }
}

// A point that stands nowhere now (a crossing whose line moved off the
// circle, a point on an arc whose points fell in line) is written where it last
// stood, and reads back there: a second save writes the same text.
TEST(FigureTextReader, APointThatStandsNowhereKeepsWhereItLastStood) {
    struct Case {
        const char *name;
        const char *written;  // what the point's statement ends with
        FigureObject *(*build)(ObjectList *list, FigureObject *circle, FigureObject *line);
        int moved;  // 0: the line moves off the circle; 1: the arc's middle point into line
    } cases[] = {
        {"crossing", ",0,1,1);",
         [](ObjectList *list, FigureObject *circle, FigureObject *line) {
             const Point2D near = {0, 1};
             return create_intersection_point(list, circle, line, &near);
         },
         0},
        {"point on an arc", ",2,0.5);",
         [](ObjectList *list, FigureObject *, FigureObject *line) {
             FigureObject *arc = create_arc_by_three_points(list, create_free_point(list, 2, 0), line->parents[1],
                                                            create_free_point(list, -2, 0));
             FigureObject *on = create_point_on_object(list, arc);
             store_point_on_parameter(on, 0.5);
             return on;
         },
         1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        OwnedFigure f;
        FigureObject *centre = create_free_point(f.list(), 0, 0);
        FigureObject *through = create_free_point(f.list(), 1, 0);
        FigureObject *circle = create_circle_by_center_and_point(f.list(), centre, through);
        FigureObject *low = create_free_point(f.list(), 0, -2);
        FigureObject *high = create_free_point(f.list(), 0, 2);
        FigureObject *line = create_line_by_two_points(f.list(), low, high);
        FigureObject *point = k.build(f.list(), circle, line);
        ASSERT_NE(nullptr, point);
        evaluate_all_objects(f.list(), nullptr);
        ASSERT_TRUE(is_object_defined(point));
        const Point2D off = {5, 0}, onto = {0, 0};
        if (k.moved == 0) {
            for (FigureObject *end : {low, high}) {
                Point2D away = *get_point_coords(end);
                away.x = off.x;
                ASSERT_EQ(1, change_point_position(end, &away));
            }
        } else {
            ASSERT_EQ(1, change_point_position(high, &onto));
        }
        evaluate_all_objects(f.list(), nullptr);
        ASSERT_FALSE(is_object_defined(point));
        const std::string written = write_buffer(f.figure);
        ASSERT_NE(std::string::npos, written.find(k.written)) << written;
        OwnedFigure again;
        ASSERT_EQ(1, read_text(again.figure, written));
        evaluate_all_objects(again.list(), nullptr);
        EXPECT_EQ(written, write_buffer(again.figure));
    }
}

TEST(FigureTextReader, SnapshotsAndFilesReplaceTheFigureOnlyWhenWhole) {
    struct Case {
        const char *name;
        int (*read)(Figure *figure, const std::string &text);
    } cases[] = {
        {"undo snapshot",
         [](Figure *figure, const std::string &text) { return restore_figure_text(figure, text.data(), (int)text.size()); }},
        {"file", [](Figure *figure, const std::string &text) { return load_figure_text(figure, (int)text.size(), text.data()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedFigure f;
        create_free_point(f.list(), 9, 9);
        create_free_point(f.list(), 8, 8);
        // Whole: the figure holds exactly what the text holds.
        ASSERT_EQ(1, c.read(f.figure, "<de_figure>k00(1,1,2);</de_figure>"));
        ASSERT_EQ(1, f.list()->count);
        Point2D at = {0, 0};
        read_point_position(f.list()->first, &at);
        EXPECT_EQ(1, at.x);
        // Cut short after a good statement: nothing is replaced.
        EXPECT_EQ(0, c.read(f.figure, "<de_figure>k00(1,5,5);k00(2,6"));
        ASSERT_EQ(1, f.list()->count);
        read_point_position(f.list()->first, &at);
        EXPECT_EQ(1, at.x);
    }
}

// A file or snapshot read replaces the figure: the objects read are to be
// evaluated again, and runtime ids that repeat are renewed, whether the
// closing work is done by the read's own walk (a script or ids to look
// after) or by the walk that makes the objects the figure's.
TEST(FigureTextReader, AFigureReplacedByATextFinishesEveryObjectItRead) {
    struct Case {
        const char *name;
        const char *text;
        int distinct_ids;  // the runtime ids the points hold afterwards, 500 among them
    } cases[] = {
        {"no id, no script", "", 0},
        {"one id", "kat(1,a15=\"500\");", 1},
        {"a repeated id", "kat(1,a15=\"500\");kat(2,a15=\"500\");", 2},
        {"a script", "kat(1,a15=\"500\",a06b=\"onClick(show($500))\");", 1},
    };
    for (const Case &c : cases) {
        for (int snapshot = 0; snapshot < 2; ++snapshot) {
            SCOPED_TRACE(std::string(c.name) + (snapshot ? ", undo snapshot" : ", file"));
            OwnedFigure f;
            create_free_point(f.list(), 9, 9);
            const std::string text = std::string("<de_figure>create_freepoint(1,0,0);create_freepoint(2,4,0);"
                                                 "create_pt_mid2pts(3,1,2);create_line2pts(4,1,2);create_ln_perpen(5,4,3);create_pointon(6,5,0,0,0);create_circle2pts(7,1,2);create_segment(8,1,2);") +
                                     c.text + "</de_figure>";
            ASSERT_EQ(1, snapshot ? restore_figure_text(f.figure, text.data(), (int)text.size())
                                  : load_figure_text(f.figure, (int)text.size(), text.data()));
            ASSERT_EQ(8, f.list()->count);
            std::vector<FigureObject *> read = by_file_id(f.list());
            for (int id = 1; id <= 8; ++id) {
                ASSERT_NE(nullptr, read[(size_t)id]);
                EXPECT_EQ(0, read[(size_t)id]->evaluated) << id;
                EXPECT_EQ(f.list(), read[(size_t)id]->owner) << id;
                EXPECT_NE(nullptr, read[(size_t)id]->runtime) << id;
            }
            if (c.distinct_ids > 0) {
                EXPECT_EQ(500, read[1]->id);
            }
            if (c.distinct_ids == 2) {
                EXPECT_NE(0, read[2]->id);
                EXPECT_NE(500, read[2]->id);
            } else {
                EXPECT_EQ(0, read[2]->id);
            }
            Point2D middle = {0, 0};
            ASSERT_EQ(1, evaluate_object(read[3]));
            read_point_position(read[3], &middle);
            EXPECT_EQ(2, middle.x);
        }
    }
}

TEST(FigureTextReader, ACallersCommandIsRemappedWithTheObjectsRead) {
    OwnedFigure f;
    FigureObject *existing = create_free_point(f.list(), 0, 0);
    existing->id = 500;
    PasteOptions options;
    zero_block(sizeof options, &options);
    options.caller_text = duplicate_text("onClick(hide($500))");
    // The pasted point carries id 500 too, and a script naming itself.
    ASSERT_EQ(1, read_text(f.figure,
                           "<de_figure>k00(1,1,1);kat(1,a15=\"500\",a06b=\"onClick(show($500))\");</de_figure>",
                           &options));
    FigureObject *pasted = f.list()->last;
    EXPECT_EQ(500, existing->id);
    ASSERT_NE(500, pasted->id);
    const std::string reference = "$" + std::to_string(pasted->id);
    ASSERT_NE(nullptr, options.result_text);
    EXPECT_NE(std::string::npos, std::string(options.result_text).find("hide(" + reference + ")"));
    EXPECT_NE(std::string::npos, std::string(pasted->generic_command).find("show(" + reference + ")"));
    // The button that carried the command is gone again.
    EXPECT_EQ(2, f.list()->count);
    free_paste_options(&options);
}

// A number drawing random values shows the same values when its figure is
// read back, from a file or an undo snapshot, and when it is evaluated again.
TEST(FigureTextReader, RandomResultsKeepTheirDrawnValues) {
    struct Case {
        const char *name;
        FigureObject *(*make)(ObjectList *list, FigureObject *a);
    } cases[] = {
        {"expression result",
         [](ObjectList *list, FigureObject *a) {
             FigureObject *expression = create_expression(list, "a+rand()+rand()");
             return create_expression_result_number(list, expression, &a, 1);
         }},
        {"calculator result",
         [](ObjectList *list, FigureObject *a) { return create_calculator_result_number(list, &a, 1, "$a+rand()"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedFigure f;
        FigureObject *a = create_free_number(f.list(), 2);
        FigureObject *number = c.make(f.list(), a);
        ASSERT_NE(nullptr, number);
        evaluate_all_objects(f.list(), nullptr);
        NumberValue drawn, again;
        ASSERT_EQ(1, read_defined_number(number, &drawn));
        invalidate_dependants(number);
        ASSERT_EQ(1, evaluate_object(number));
        ASSERT_EQ(1, read_defined_number(number, &again));
        EXPECT_EQ(drawn.value, again.value);
        const std::string written = write_buffer(f.figure);
        OwnedFigure read;
        ASSERT_EQ(1, read_text(read.figure, written));
        evaluate_all_objects(read.list(), nullptr);
        ASSERT_EQ(1, read_defined_number(read.list()->last, &again)) << written;
        EXPECT_EQ(drawn.value, again.value) << written;
        // Written again, the text holds the same values.
        const auto values_of = [](const std::string &text) {
            size_t at = text.find("randomsequence=\"");
            return at == std::string::npos ? std::string() : text.substr(at, text.find('"', at + 16) - at);
        };
        EXPECT_NE("", values_of(written)) << written;
        EXPECT_EQ(values_of(written), values_of(write_buffer(read.figure)));
    }
}

namespace {
// A label placed beside a crossing that stands nowhere when the figure is
// saved keeps its offset: when the crossing comes back, so does the label,
// beside it where it was placed.
TEST(FigureTextReader, ALabelOfAPointThatStandsNowhereKeepsItsOffset) {
    OwnedFigure f;
    FigureObject *centre = create_free_point(f.list(), 0, 0);
    FigureObject *through = create_free_point(f.list(), 1, 0);
    FigureObject *circle = create_circle_by_center_and_point(f.list(), centre, through);
    FigureObject *low = create_free_point(f.list(), 0, -2);
    FigureObject *high = create_free_point(f.list(), 0, 2);
    create_line_by_two_points(f.list(), low, high);
    const Point2D near = {0, 1};
    FigureObject *crossing = create_intersection_point(f.list(), circle, f.list()->last, &near);
    FigureObject *label = create_glued_text(f.list(), &crossing, 1);
    ASSERT_NE(nullptr, label);
    evaluate_all_objects(f.list(), nullptr);
    const Point2D placed = {0.4, 1.3};
    ASSERT_EQ(1, store_text_position(label, &placed));
    // The line moves off the circle.
    for (FigureObject *end : {low, high}) {
        Point2D away = *get_point_coords(end);
        away.x = 5;
        ASSERT_EQ(1, change_point_position(end, &away));
    }
    evaluate_all_objects(f.list(), nullptr);
    ASSERT_FALSE(is_object_defined(crossing));
    const std::string written = write_buffer(f.figure);
    for (int undo = 0; undo <= 1; ++undo) {
        SCOPED_TRACE(undo);
        OwnedFigure again;
        ASSERT_EQ(1, undo ? restore_figure_text(again.figure, written.data(), (int)written.size())
                          : read_text(again.figure, written));
        evaluate_all_objects(again.list(), nullptr);
        EXPECT_EQ(written, write_buffer(again.figure));
        std::vector<FigureObject *> read = by_file_id(again.list());
        // The line comes back onto the circle in both figures.
        for (int i : {3, 4}) {
            FigureObject *end = i == 3 ? low : high;
            Point2D back = *get_point_coords(end);
            back.x = 0;
            ASSERT_EQ(1, change_point_position(end, &back));
            ASSERT_EQ(1, change_point_position(read[(size_t)file_id_of(end)], &back));
        }
        evaluate_all_objects(f.list(), nullptr);
        evaluate_all_objects(again.list(), nullptr);
        FigureObject *read_label = again.list()->last;
        ASSERT_EQ(KIND_TEXT_GLUE, read_label->kind);
        EXPECT_NEAR(0.4, get_text_data(label)->position.x, 1e-9);
        EXPECT_NEAR(1.3, get_text_data(label)->position.y, 1e-9);
        EXPECT_NEAR(0.4, get_text_data(read_label)->position.x, 1e-9);
        EXPECT_NEAR(1.3, get_text_data(read_label)->position.y, 1e-9);
        for (FigureObject *end : {low, high}) {
            Point2D away = *get_point_coords(end);
            away.x = 5;
            ASSERT_EQ(1, change_point_position(end, &away));
        }
        evaluate_all_objects(f.list(), nullptr);
    }
}
}  // namespace

namespace {
// A label placed by hand beside each other kind of carrier reads back where
// it was, and follows its carrier as the one written does.
TEST(FigureTextReader, LabelsOnEveryOtherCarrierComeBackAndFollowAlike) {
    const char *carriers[] = {"polygon", "arc",       "mark", "sector", "conic",
                              "locus",   "on circle", "ray",  "line",   "ellipse"};
    for (const char *name : carriers) {
        SCOPED_TRACE(name);
        OwnedFigure f;
        FigureObject *a = create_free_point(f.list(), 1, 1), *b = create_free_point(f.list(), 4, 1);
        FigureObject *apex = create_free_point(f.list(), 1, 4);
        FigureObject *d = create_free_point(f.list(), -1, 2), *e = create_free_point(f.list(), 3, -2);
        const std::string c = name;
        FigureObject *carrier = nullptr;
        if (c == "polygon") {
            FigureObject *corners[3] = {a, b, apex};
            carrier = create_polygon(f.list(), corners, 3);
        }
        if (c == "arc") carrier = create_arc_by_three_points(f.list(), b, apex, d);
        if (c == "mark") carrier = create_angle_mark(f.list(), b, a, apex);
        if (c == "sector")
            carrier = create_circle_sector_by_two_points(f.list(), create_circle_by_center_and_point(f.list(), a, b),
                                                         b, apex);
        if (c == "conic") carrier = create_conic_by_five_points(f.list(), a, b, apex, d, e);
        if (c == "ellipse") carrier = create_ellipse_by_foci(f.list(), a, b, apex);
        if (c == "locus") {
            FigureObject *driver = create_point_on_object(f.list(), create_segment(f.list(), a, b));
            carrier = create_locus(f.list(), create_midpoint(f.list(), driver, apex), driver);
        }
        if (c == "on circle") carrier = create_point_on_object(f.list(), create_circle_by_center_and_point(f.list(), a, b));
        if (c == "ray") carrier = create_ray_by_two_points(f.list(), a, b);
        if (c == "line") carrier = create_line_by_two_points(f.list(), a, b);
        ASSERT_NE(nullptr, carrier);
        FigureObject *label = create_glued_text(f.list(), &carrier, 1);
        ASSERT_NE(nullptr, label);
        evaluate_all_objects(f.list(), nullptr);
        const Point2D want = {2.3, 2.9};
        ASSERT_EQ(1, store_text_position(label, &want));
        evaluate_all_objects(f.list(), nullptr);
        const Point2D placed = get_text_data(label)->position;
        const std::string written = write_buffer(f.figure);
        OwnedFigure again;
        ASSERT_EQ(1, read_text(again.figure, written));
        evaluate_all_objects(again.list(), nullptr);
        FigureObject *read = again.list()->last;
        ASSERT_EQ(KIND_TEXT_GLUE, read->kind);
        EXPECT_NEAR(placed.x, get_text_data(read)->position.x, 1e-9);
        EXPECT_NEAR(placed.y, get_text_data(read)->position.y, 1e-9);
        move_free_point(again.list()->first, 2, 0.5);
        move_free_point(a, 2, 0.5);
        evaluate_all_objects(f.list(), nullptr);
        evaluate_all_objects(again.list(), nullptr);
        EXPECT_NEAR(get_text_data(label)->position.x, get_text_data(read)->position.x, 1e-6);
        EXPECT_NEAR(get_text_data(label)->position.y, get_text_data(read)->position.y, 1e-6);
    }
}
}  // namespace

namespace {
// A segment label, an angle label and a distance label hanging on a crossing
// that stands nowhere when the figure is saved keep their place along the
// segment, the bisector or the distance, and their offset: when the crossing
// comes back after a reopen or an undo, each is where it was placed.
TEST(FigureTextReader, LabelsOnAPointThatStandsNowhereKeepTheirPlace) {
    const char *carriers[] = {"segment", "angle", "distance"};
    for (int run = 0; run < 6; ++run) {
        const int which = run / 2, undo = run % 2;
        SCOPED_TRACE(std::string(carriers[which]) + (undo ? " undo" : " reopen"));
        OwnedFigure f;
        FigureObject *centre = create_free_point(f.list(), 0, 0);
        FigureObject *through = create_free_point(f.list(), 1, 0);
        FigureObject *circle = create_circle_by_center_and_point(f.list(), centre, through);
        FigureObject *low = create_free_point(f.list(), 0, -2);
        FigureObject *high = create_free_point(f.list(), 0, 2);
        FigureObject *line = create_line_by_two_points(f.list(), low, high);
        const Point2D near = {0, 1};
        FigureObject *crossing = create_intersection_point(f.list(), circle, line, &near);
        FigureObject *far = create_free_point(f.list(), 3, 3);
        FigureObject *other = create_free_point(f.list(), 3, 0);
        std::vector<FigureObject *> parents;
        if (which == 0) parents = {create_segment(f.list(), crossing, far)};
        if (which == 1)
            parents = {far, crossing, other, create_three_point_angle_number(f.list(), far, crossing, other)};
        if (which == 2) parents = {crossing, far, create_distance_number(f.list(), crossing, far)};
        FigureObject *label = create_glued_text(f.list(), parents.data(), (int)parents.size());
        ASSERT_NE(nullptr, label);
        evaluate_all_objects(f.list(), nullptr);
        const Point2D placed = {which == 1 ? 1.2 : 1.6, which == 1 ? 1.1 : 2.5};
        ASSERT_EQ(1, store_text_position(label, &placed));
        evaluate_all_objects(f.list(), nullptr);
        const Point2D before = get_text_data(label)->position;
        for (FigureObject *end : {low, high}) {
            Point2D away = *get_point_coords(end);
            away.x = 5;
            ASSERT_EQ(1, change_point_position(end, &away));
        }
        evaluate_all_objects(f.list(), nullptr);
        const std::string written = write_buffer(f.figure);
        OwnedFigure again;
        ASSERT_EQ(1, undo ? restore_figure_text(again.figure, written.data(), (int)written.size())
                          : read_text(again.figure, written));
        evaluate_all_objects(again.list(), nullptr);
        std::vector<FigureObject *> read = by_file_id(again.list());
        for (FigureObject *end : {low, high}) {
            Point2D back = *get_point_coords(end);
            back.x = 0;
            ASSERT_EQ(1, change_point_position(read[(size_t)file_id_of(end)], &back));
        }
        evaluate_all_objects(again.list(), nullptr);
        FigureObject *read_label = again.list()->last;
        EXPECT_NEAR(before.x, get_text_data(read_label)->position.x, 1e-9);
        EXPECT_NEAR(before.y, get_text_data(read_label)->position.y, 1e-9);
    }
}
}  // namespace

// The tokens of a container are read before it and keep their places, far
// from it or not, or being a container held by another.
TEST(FigureTextReader, TokensKeepTheirPlacesBeforeTheirContainers) {
    struct Case {
        const char *name;
        const char *statements;
    } cases[] = {
        {"tokens next to their container",
         "create_freepoint(1,0,0);create_freepoint(2,1,1);create_container(3,-5,5,10,10,2,1);"},
        {"tokens far from their container",
         "create_freepoint(1,0,0);create_freepoint(2,1,1);create_freepoint(3,2,2);create_freepoint(4,3,3);"
         "create_container(5,-5,5,10,10,4,1);create_freepoint(6,4,4);create_freepoint(7,5,5);"},
        {"two containers, tokens interleaved",
         "create_freepoint(1,0,0);create_freepoint(2,1,1);create_freepoint(3,2,2);create_freepoint(4,3,3);"
         "create_container(5,-5,5,10,10,3,1);create_freepoint(6,4,4);create_container(7,-5,5,10,10,4,2,6);"},
        {"a container held by another",
         "create_freepoint(1,0,0);create_container(2,-5,5,10,10,1);create_freepoint(3,1,1);"
         "create_container(4,-5,5,10,10,3,2);create_freepoint(5,2,2);"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedFigure f;
        const std::string text = std::string("<de_figure>") + c.statements + "</de_figure>";
        ASSERT_EQ(1, read_text(f.figure, text));
        int expected = 1;
        for (FigureObject *o = f.list()->first; o; o = o->next) EXPECT_EQ(expected++, o->file_id);
        EXPECT_EQ(expected - 1, f.list()->count);
    }
}

// A read into a figure (a paste, a reopened page) short of memory is whole or
// refused: its objects whose runtime ids those of the figure already use take
// new ones, or nothing is read. Out of memory at that step the read answered
// success with the ids repeated, so that a script naming one of them reached
// either object.
TEST(FigureTextReader, AReadShortOfMemoryLeavesNoRuntimeIdRepeated) {
    const char text[] = "<de_figure version=\"1.0.1.228\" format=\"1.0\">k00(1,0,0);kat(1,a15=\"4321\");"
                        "k00(2,1,1);kat(2,a15=\"5678\");k00(3,2,2);</de_figure>";
    int pasted = 0, refused = 0;
    for (long successes = 0; successes < 10000 && !pasted; ++successes) {
        Figure *figure = create_figure();
        FigureObject *first = create_free_point(figure->objects, 5, 5), *second = create_free_point(figure->objects, 6, 6);
        ASSERT_EQ(1, set_object_id(first, 4321));
        ASSERT_EQ(1, set_object_id(second, 5678));
        FigureMemorySource source = {0, (int)sizeof text - 1, text};
        set_allocation_failure_countdown(successes);
        const int result = read_figure_text(figure->objects, nullptr, read_memory_source_byte, &source);
        set_allocation_failure_countdown(-1);
        SCOPED_TRACE(successes);
        if (result == 1) {
            pasted = 1;
            EXPECT_EQ(5, figure->objects->count);
        } else {
            ++refused;
            EXPECT_EQ(2, figure->objects->count);
        }
        std::vector<int> ids;
        for (FigureObject *o = figure->objects->first; o; o = o->next)
            if (o->id != 0) ids.push_back(o->id);
        for (size_t i = 0; i < ids.size(); ++i)
            for (size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]);
        EXPECT_EQ(4321, first->id);
        EXPECT_EQ(5678, second->id);
        free_figure(&figure);
    }
    EXPECT_EQ(1, pasted);
    EXPECT_GT(refused, 0);
}

// An object belongs to one group at most, as a token to one container: a
// text that names it in a second group is damaged and refused whole. The
// second group took the member from the first, which read back emptied.
TEST(FigureTextReader, AMemberOfTwoGroupsIsRefused) {
    const std::string start = "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);"
                              "create_freepoint(2,1,1);create_freepoint(3,2,2);";
    const struct Case {
        const char *statements;
        int read;
    } cases[] = {
        {"create_group(4,1,2);create_group(5,3);", 1},
        {"create_group(4,1,1,2);", 1},
        {"create_group(4,1,2);create_group(5,4,3);", 1},  // a group held by another
        {"create_group(4,1,2);create_group(5,2,3);", 0},
        {"create_group(4,1,2);create_group(5,1,2);", 0},
        {"create_group(4,1,2);create_group(5,4);create_group(6,4,3);", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statements);
        const std::string text = start + c.statements + "</de_figure>";
        Figure *figure = create_figure();
        create_free_point(figure->objects, 9, 9);
        EXPECT_EQ(c.read, read_figure_buffer(text.data(), (int)text.size(), figure, nullptr));
        if (!c.read) {
            EXPECT_EQ(1, figure->objects->count);
        }
        free_figure(&figure);
    }
}
