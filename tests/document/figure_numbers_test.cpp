// Figure-text numbers, unit suffixes and escapes, in any process locale.
#include "core/base/c_locale_numbers.h"
#include "core/base/figure_numbers.h"
#include "core/base/core_memory.h"
#include "core/base/number_value.h"

#include <gtest/gtest.h>
#include <cmath>
#include <stdlib.h>
#include <string.h>
#include <locale.h>
#include <stdio.h>
#include <charconv>
#include <string>

namespace {

struct NumberCase {
    double value;
    const char *format;
    const char *text;
};

const NumberCase kNumbers[] = {
    {0.5, nullptr, "0.5"},
    {2.0, nullptr, "2"},
    {0.0, nullptr, "0"},
    {-3.25, nullptr, "-3.25"},
    {100.0, nullptr, "100"},
    {150.0, nullptr, "1.5E+002"},
    {-0.000001, nullptr, "-1E-006"},
    {0.00001, nullptr, "0.00001"},
    {1e-300, nullptr, "1E-300"},
    {1.0 / 3.0, nullptr, "0.3333333333333333"},
    {1.1, nullptr, "1.1"},                                    // not 1.1000000000000001
    {123.45678901234567, nullptr, "1.2345678901234567E+002"},  // all 17 digits needed
    {2.346, "%.2lf", "2.35"},   // |x| < 100: the caller's format
    {1.5, "%.3lf", "1.5"},      // ... then trimmed like the rest
    {250.0, "%.2lf", "2.5E+002"},  // |x| >= 100: the caller's format is ignored
    {29.900000000000002, nullptr, "29.900000000000002"},  // 17 digits in the fixed form
    {0.30000000000000004, nullptr, "0.30000000000000004"},  // "%.16lf" would read back as 0.3
    {0.6000000000000001, nullptr, "0.6000000000000001"},    // "%.16lf" when "%.15lf" does not read back
    {0.0000152587890625, nullptr, "0.0000152587890625"},  // 2^-16: a tie at the 15th decimal
    {0.00012345678901234567, nullptr, "0.00012345678901234567"},
    {0.0001234567890123, nullptr, "0.0001234567890123"},
    {99.999999999999986, nullptr, "99.999999999999986"},
    {123456.78901234567, nullptr, "1.2345678901234567E+005"},
    {700000000000000.5, nullptr, "7.000000000000005E+014"},
    {999999999999999.88, nullptr, "9.999999999999999E+014"},
    {3.0000000000000009e-07, nullptr, "3.000000000000001E-007"},
    {9.9999999999999995e-07, nullptr, "1E-006"},
    {9.9999999999999994e-12, nullptr, "9.999999999999999E-012"},
    {-2.5e-09, nullptr, "-2.5E-009"},
    {-0.0, nullptr, "-0"},
    {1e300, nullptr, "1E+300"},
    {5e-324, nullptr, "4.940656458412465E-324"},  // subnormals: 16 digits that read back
    {4.9406564584124654e-320, nullptr, "4.940656458412465E-320"},
};

void expect_numbers() {
    for (const NumberCase &c : kNumbers) {
        SCOPED_TRACE(c.text);
        char out[FIGURE_NUMBER_SIZE] = "junk";
        ASSERT_EQ(1, format_figure_number(c.value, c.format, out));
        EXPECT_STREQ(c.text, out);
    }
}

TEST(FigureNumbers, FormatTrimsZerosAndExponent) {
    expect_numbers();
    EXPECT_EQ(0, format_figure_number(1.0, nullptr, nullptr));
}

TEST(FigureNumbers, ExponentFormReadsBackExactly) {
    double value = 101.0;
    for (int i = 0; i < 2000; ++i) {
        value = value * 1.000731 + 0.1 / 7.0;
        for (double x : {value, -value, value * 1e-9}) {  // the exponent form only
            char out[FIGURE_NUMBER_SIZE];
            ASSERT_EQ(1, format_figure_number(x, nullptr, out));
            ASSERT_EQ(x, parse_c_locale_double(out, nullptr)) << out;
        }
    }
}

// The printf-based writer the files on disk were written with: the figure
// writer keeps giving exactly these characters wherever they read back to
// the value. Where they do not (values below 1 that sixteen decimals cannot
// tell from their neighbours), it gives the shortest fixed text that does.
std::string exact_fixed_text(double value) {
    char text[FIGURE_NUMBER_SIZE];
    *std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed).ptr = '\0';
    return text;
}

// exact: as the figure writer writes now; without, as the files on disk
// were written, which is what reading them gives back.
std::string printf_figure_number(double value, const char *format, bool exact = true) {
    if (std::isnan(value)) value = 0.0;
    if (std::isinf(value)) value = value > 0 ? NON_FINITE_STAND_IN : -NON_FINITE_STAND_IN;
    double magnitude = std::fabs(value);
    char text[FIGURE_NUMBER_SIZE];
    if (format && *format && magnitude < 100.0) {
        format_c_locale(text, sizeof text, format, value);
    } else {
        int fixed = magnitude >= 1e-5 && magnitude <= 100.0;
        format_c_locale(text, sizeof text, fixed ? "%.16lf" : "%.16E", value);
        char shorter[FIGURE_NUMBER_SIZE];
        format_c_locale(shorter, sizeof shorter, fixed ? "%.15lf" : "%.15E", value);
        if (strtod(shorter, nullptr) == value) memcpy(text, shorter, sizeof text);
        else if (exact && fixed && strtod(text, nullptr) != value) return exact_fixed_text(value);
    }
    char *exponent = strpbrk(text, "Ee");
    char exponent_text[32] = "";
    if (exponent) {
        char letter = *exponent;
        *exponent = '\0';
        long power = strtol(exponent + 1, nullptr, 10);
        if (power != 0)
            snprintf(exponent_text, sizeof exponent_text, "%c%c%03ld", letter, power < 0 ? '-' : '+',
                     power < 0 ? -power : power);
    }
    if (strchr(text, '.')) {
        size_t n = strlen(text);
        while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
        if (n > 0 && text[n - 1] == '.') text[--n] = '\0';
    }
    return std::string(text) + exponent_text;
}

std::string figure_number(double value, const char *format) {
    char out[FIGURE_NUMBER_SIZE] = "junk";
    if (format_figure_number(value, format, out) != 1) return "failed";
    return out;
}

TEST(FigureNumbers, SameCharactersAsThePrintfWriter) {
    const double awkward[] = {
        0.1, 0.2, 0.3, 1e-7, 1e300, 1e-300, -0.0, 0.0, 5e-324, 2.2250738585072009e-308,
        2.2250738585072014e-308, 4.9406564584124654e-320, 1.7976931348623157e308, -1.7976931348623157e308,
        1e100, 1e-5, 0.00001, 0.0000099999999999999991, 100.0, 100.00000000000001, 99.999999999999986,
        1.0, 2.0, 3.0, -7.0, 42.0, 65536.0, 1e15, 1e16, 1e17, 123456789012345678.0, 9007199254740993.0,
        0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0, 10.0 / 3.0, 1.1, 4.35, 8.675309, 9.999999999999998, 99.99999999999999,
        0.30000000000000004, 2.9999999999999996, 5.551115123125783e-17, 1.2345678901234567e-12,
        123.45678901234567, 1e-6, -1e-6, 9.5, 0.5e-5, 1e21, 1e22, 1e23, 1.5, 1e-10, 3.14159265358979312,
        2.718281828459045, 6.02214076e23, 1.602176634e-19, 0.07, 7e-5, 4503599627370496.5, 1e308, 1e-308,
    };
    const char *formats[] = {nullptr, "%.6lf", "%.2lf", "%.3f", "%.0lf", "%g", "%.3e", "%.4E"};
    for (double x : awkward)
        for (double v : {x, -x})
            for (const char *format : formats)
                ASSERT_EQ(printf_figure_number(v, format), figure_number(v, format))
                    << std::hexfloat << v << " format " << (format ? format : "none");
    // Random bit patterns cover every exponent; a few walks cover the
    // neighbours of round numbers, where the shorter form is decided.
    unsigned long long state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double v;
        memcpy(&v, &state, sizeof v);
        if (i % 2) v = (double)(state >> 11) / (double)(1ull << 53) * (i % 4 == 1 ? 200.0 : 1e-3);
        ASSERT_EQ(printf_figure_number(v, nullptr), figure_number(v, nullptr)) << std::hexfloat << v;
        if (i % 16 == 0) {
            ASSERT_EQ(printf_figure_number(v, "%.6lf"), figure_number(v, "%.6lf")) << v;
        }
    }
    // Short decimals and integers, whose texts are decided without the
    // printer: every count of decimals, magnitudes on both sides of 8 and 100.
    for (int decimals = 0; decimals <= 17; ++decimals) {
        for (int i = 0; i < 20000; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            unsigned long long digits = state % (i % 3 == 0 ? 1000ull : i % 3 == 1 ? 1000000000000000ull : 100000000000000000ull);
            double v = (double)digits / std::pow(10.0, decimals);
            if (i % 5 == 0) v = (double)(state % 2000000000000000ull);
            if (i % 2) v = -v;
            ASSERT_EQ(printf_figure_number(v, nullptr), figure_number(v, nullptr)) << std::hexfloat << v;
        }
    }
    for (double round : {0.1, 1.0, 1e-5, 100.0, 0.25, 1e200, 3e-310, 8.0, 1e14, 1e15}) {
        double v = round;
        for (int i = 0; i < 64; ++i) v = std::nextafter(v, 0.0);
        for (int i = 0; i < 128; ++i, v = std::nextafter(v, 1e308))
            ASSERT_EQ(printf_figure_number(v, nullptr), figure_number(v, nullptr)) << std::hexfloat << v;
    }
}

// Every number written reads back to the value it was written from, so that
// saving, reopening and undoing move nothing; and a text written before
// (by the printf writer, however it rounded) is written again unchanged.
TEST(FigureNumbers, EveryTextReadsBackAndEarlierTextsStayAsTheyWere) {
    unsigned long long state = 0x2545F4914F6CDD1Dull;
    for (int i = 0; i < 300000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double v;
        memcpy(&v, &state, sizeof v);
        const double scales[] = {1.0, 1e-3, 1e-5, 100.0};
        if (i % 4) v = (double)(state >> 11) / (double)(1ull << 53) * scales[i % 4];
        if (!std::isfinite(v)) continue;
        if (i % 2) v = -v;
        const std::string text = figure_number(v, nullptr);
        ASSERT_EQ(v, parse_c_locale_double(text.c_str(), nullptr)) << std::hexfloat << v << " written " << text;
        const std::string earlier = printf_figure_number(v, nullptr, false);
        const double read = strtod(earlier.c_str(), nullptr);
        ASSERT_EQ(earlier, figure_number(read, nullptr)) << "an earlier file's " << earlier;
    }
}

TEST(CLocaleNumbers, ParseStopsWhereStrtodStops) {
    const char *texts[] = {"2.75,1", "  -3.5)", "+4", "-.5e3x", "1e", "1e+", "1e-7,", ".", "-", "+.", "abc", "",
                           "0x1p3", "inf", "-nan", "1e400", "-1e400", "1e-400", "4.9406564584124654E-324",
                           "00012.50", "7.", "1.5E+002);", "12e3e4", "1-2", "9007199254740993",
                           "0.1000000000000000055511151231257827021181583404541015625", "\t\n 8"};
    for (const char *text : texts) {
        char *end = nullptr;
        char *expected_end = nullptr;
        double expected = strtod(text, &expected_end);
        double value = parse_c_locale_double(text, &end);
        EXPECT_EQ(expected_end - text, end - text) << text;
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(value)) << text;
        } else {
            EXPECT_EQ(expected, value) << text;
        }
        EXPECT_EQ(std::signbit(expected), std::signbit(value)) << text;
    }
}

// A desktop whose locale writes a decimal comma must not change the texts.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        const char *current = setlocale(LC_NUMERIC, nullptr);
        saved = current ? current : "C";
        if (!setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
        char probe[16];
        snprintf(probe, sizeof probe, "%.1f", 0.5);
        ASSERT_STREQ("0,5", probe);  // the locale is really in force
    }
    void TearDown() override { setlocale(LC_NUMERIC, saved.c_str()); }
    std::string saved;
};

TEST_F(CommaLocale, FormatAndParseKeepThePoint) {
    expect_numbers();
    char *end = nullptr;
    EXPECT_EQ(2.75, parse_c_locale_double("2.75,1", &end));
    EXPECT_STREQ(",1", end);
    double x = 0;
    int n = 0;
    EXPECT_EQ(2, scan_c_locale("3.5;7", "%lf;%d", &x, &n));
    EXPECT_EQ(3.5, x);
    EXPECT_EQ(7, n);
    char text[32];
    format_c_locale(text, sizeof text, "%.2f", 1.25);
    EXPECT_STREQ("1.25", text);
    // The process locale itself is untouched.
    snprintf(text, sizeof text, "%.1f", 0.5);
    EXPECT_STREQ("0,5", text);
}

// Fixed decimals round a value exactly halfway away from zero, as taught,
// not to the even digit; a value only near halfway in binary is not moved.
TEST(CLocaleNumbers, FixedDecimalsRoundExactHalvesAwayFromZero) {
    const struct {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {2.25, 1, "2.3"},    // 1.5 cm squared, shown to one decimal
        {-2.25, 1, "-2.3"},
        {0.125, 2, "0.13"},  // 1/8
        {0.375, 2, "0.38"},  // already up under the even rule
        {0.5, 0, "1"},
        {2.5, 0, "3"},
        {-0.5, 0, "-1"},
        {4503599627370494.5, 0, "4503599627370495"},  // a half near the last one doubles hold
        {0.0009765625, 9, "0.000976563"},  // 2^-10
        {2.675, 2, "2.67"},  // 2.67499999999999982...
        {0.015, 2, "0.01"},  // 0.01499999999999999944...
        {2.35, 1, "2.4"},    // 2.35000000000000008...: printf's own rounding
        {1.0 / 3, 2, "0.33"},
        {0.25, 3, "0.250"},  // more decimals than the value has: nothing to round
        {0.25, -1, "0"},     // no decimals below 0: 0.25 is not halfway
        {1e300, 0, nullptr},  // beyond any halfway: printed as it is
    };
    char text[400];
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        char expected[400];
        if (c.text) {
            snprintf(expected, sizeof expected, "%s", c.text);
        } else {
            format_c_locale(expected, sizeof expected, "%.0f", c.value);
        }
        EXPECT_EQ((int)strlen(expected), format_fixed_c_locale(text, sizeof text, c.decimals, c.value));
        EXPECT_STREQ(expected, text);
    }
}

TEST(CLocaleNumbers, RefuseMissingTexts) {
    char *end = reinterpret_cast<char *>(1);
    EXPECT_EQ(0.0, parse_c_locale_double(nullptr, &end));
    EXPECT_EQ(nullptr, end);
    int unused = 0;
    EXPECT_EQ(EOF, scan_c_locale(nullptr, "%d", &unused));
    char out[4];
    EXPECT_EQ(5, format_c_locale(out, sizeof out, "%s", "12345"));  // cut, not overrun
    EXPECT_STREQ("123", out);
}

struct UnitCase {
    NumberValue number;  // value, state, unit class, cm power, second power
    const char *text;
};

TEST(UnitSuffix, WriteAndReadBack) {
    const UnitCase cases[] = {
        {{1, 0, 0, 0, 0, 0, 0}, ""},
        {{1, 1, 1, 2, 0, 0, 0}, "inf"},  // a special value is written instead of the unit
        {{1, 2, 0, 0, 0, 0, 0}, "ind"},
        {{1, 0, 1, 0, 0, 0, 0}, "deg"},
        {{1, 0, 2, 0, 0, 0, 0}, "rad"},
        {{1, 0, 3, 0, 0, 0, 0}, "bool"},
        {{1, 0, 0, 2, 0, 0, 0}, "cm[2]"},
        {{1, 0, 0, 0, -1, 0, 0}, "sec[-1]"},
        {{1, 0, 0, 1, -2, 0, 0}, "cm[1],sec[-2]"},
    };
    for (const UnitCase &c : cases) {
        SCOPED_TRACE(c.text);
        char out[UNIT_SUFFIX_SIZE] = "junk";
        ASSERT_EQ(1, format_unit_suffix(out, &c.number));
        EXPECT_STREQ(c.text, out);
        NumberValue read = {9.0, 5, 5, 5, 5, 0, 0};
        ASSERT_EQ(1, parse_unit_suffix(&read, out));
        EXPECT_EQ(9.0, read.value);  // the value is not the suffix's business
        EXPECT_EQ(c.number.state, read.state);
        if (c.number.state == 0) {
            EXPECT_EQ(c.number.unit_class, read.unit_class);
            EXPECT_EQ(c.number.cm_power, read.cm_power);
            EXPECT_EQ(c.number.second_power, read.second_power);
        }
    }
}

TEST(UnitSuffix, ReadFindsWordsAnywhere) {
    NumberValue n = {0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(1, parse_unit_suffix(&n, "x,ind,rad"));
    EXPECT_EQ(2, n.state);
    EXPECT_EQ(2, n.unit_class);
    ASSERT_EQ(1, parse_unit_suffix(&n, "sec[3],cm[-1]"));
    EXPECT_EQ(-1, n.cm_power);
    EXPECT_EQ(3, n.second_power);
    ASSERT_EQ(1, parse_unit_suffix(&n, "cm"));  // no bracket: no power
    EXPECT_EQ(0, n.cm_power);
    EXPECT_EQ(0, parse_unit_suffix(&n, nullptr));
    EXPECT_EQ(0, n.state);  // cleared before the refusal
    EXPECT_EQ(0, parse_unit_suffix(nullptr, "deg"));
    char out[UNIT_SUFFIX_SIZE] = "junk";
    EXPECT_EQ(0, format_unit_suffix(out, nullptr));
    EXPECT_STREQ("", out);
}

TEST(FigureStrings, EscapeRoundTrips) {
    const char *texts[] = {"plain", "say \"hi\"", "back\\slash", "\\\"\\"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        char *escaped = nullptr;
        char *back = nullptr;
        ASSERT_EQ(1, escape_figure_string(text, &escaped));
        for (const char *p = escaped; *p; ++p) {
            if (*p == '"') {
                EXPECT_EQ('\\', p[-1]);
            }
        }
        ASSERT_EQ(1, unescape_figure_string(escaped, &back));
        EXPECT_STREQ(text, back);
        release_block(escaped);
        release_block(back);
    }
    char *out = reinterpret_cast<char *>(1);
    EXPECT_EQ(1, escape_figure_string("", &out));
    EXPECT_EQ(nullptr, out);
    ASSERT_EQ(1, unescape_figure_string("end\\", &out));
    EXPECT_STREQ("end\\", out);  // a final lone backslash is kept
    release_block(out);
}

TEST(FigureNumbers, AppendToStringBuffer) {
    StringBuffer buffer;
    init_string_buffer(&buffer, 0);
    ASSERT_EQ(1, append_figure_number(0.25, &buffer));
    ASSERT_EQ(1, append_to_string_buffer(",", &buffer));
    ASSERT_EQ(1, append_figure_number(-1234.5, &buffer));
    EXPECT_STREQ("0.25,-1.2345E+003", buffer.data);
    EXPECT_EQ(0, append_figure_number(1, nullptr));
    free_string_buffer(&buffer);
}

}  // namespace
