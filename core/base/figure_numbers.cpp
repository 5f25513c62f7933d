// Figure-text numbers, unit suffixes and string escapes (see figure_numbers.h).
#include "core/base/figure_numbers.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/core_memory.h"
#include "core/base/number_value.h"

#include <charconv>
#include <math.h>
#include <stdlib.h>
#include <stdint.h>
#include <string.h>
#include <system_error>

// Removes trailing zeros of the fraction and then a bare trailing point;
// returns the new end.
static char *trim_fraction(char *mantissa, char *end) {
    if (!memchr(mantissa, '.', (size_t)(end - mantissa))) return end;
    while (end > mantissa && end[-1] == '0') --end;
    if (end > mantissa && end[-1] == '.') --end;
    return end;
}

// The precision of a caller's "%.Nf" or "%.Nlf" format, else -1 (the format
// is then handed to the C library).
static int fixed_format_precision(const char *format) {
    if (format[0] != '%' || format[1] != '.') return -1;
    const char *p = format + 2;
    int precision = 0;
    if (*p < '0' || *p > '9') return -1;
    while (*p >= '0' && *p <= '9' && precision < 100) precision = precision * 10 + (*p++ - '0');
    if (*p == 'l') ++p;
    return p[0] == 'f' && p[1] == '\0' && precision <= 40 ? precision : -1;
}

// std::to_chars with a precision prints the correctly rounded digits that
// printf prints for "%.Nf" and "%.NE", never looks at the locale, and is
// many times faster; the exponent comes as "e-06" and is rewritten below.
static char *print_number(char *first, char *last, double value, bool fixed, int precision) {
    std::to_chars_result result = std::to_chars(
        first, last, value, fixed ? std::chars_format::fixed : std::chars_format::scientific, precision);
    return result.ec == std::errc() ? result.ptr : nullptr;
}

static bool reads_back_to(const char *first, const char *last, double value) {
    double parsed = 0.0;
    const char *digits = *first == '-' ? first + 1 : first;
    std::from_chars_result result = std::from_chars(digits, last, parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last) return false;
    return (*first == '-' ? -parsed : parsed) == value;
}

__extension__ typedef unsigned __int128 Wide;

// 5^0 .. 5^27 and 10^0 .. 10^17: m 5^p stays below 2^117 for p <= 27.
static const unsigned long long kFives[28] = {
    1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull, 78125ull, 390625ull, 1953125ull, 9765625ull,
    48828125ull, 244140625ull, 1220703125ull, 6103515625ull, 30517578125ull, 152587890625ull,
    762939453125ull, 3814697265625ull, 19073486328125ull, 95367431640625ull, 476837158203125ull,
    2384185791015625ull, 11920928955078125ull, 59604644775390625ull, 298023223876953125ull,
    1490116119384765625ull, 7450580596923828125ull};
static const unsigned long long kTens[18] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull, 1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull,
    1000000000000000ull, 10000000000000000ull, 100000000000000000ull};

// A finite normal value as m 2^e, and whether the double below it lies half
// as far as the one above (m the first of its binade).
struct BinaryValue {
    unsigned long long m;
    int e;
    bool narrow_below;
};

static BinaryValue binary_value(double value) {
    unsigned long long bits = 0;
    memcpy(&bits, &value, sizeof bits);
    const int biased = (int)((bits >> 52) & 0x7FF);
    const unsigned long long fraction = bits & ((1ull << 52) - 1);
    return BinaryValue{fraction | (1ull << 52), biased - 1075, fraction == 0 && biased > 1};
}

// |value| 10^p = m 5^p / 2^k with k = -(e + p), which every caller keeps
// between 1 and 100; round_scaled rounds it to the nearest integer, a tie to
// the even one, as the printer does.
static unsigned long long floor_scaled(const BinaryValue &b, int p) {
    return (unsigned long long)(((Wide)b.m * kFives[p]) >> -(b.e + p));
}

static unsigned long long round_scaled(const BinaryValue &b, int p) {
    const int k = -(b.e + p);
    const Wide scaled = (Wide)b.m * kFives[p];
    unsigned long long quotient = (unsigned long long)(scaled >> k);
    const Wide rest = scaled - ((Wide)quotient << k), half = (Wide)1 << (k - 1);
    if (rest > half || (rest == half && (quotient & 1))) ++quotient;
    return quotient;
}

// round_scaled, and whether its n 10^-p reads back to the value: it lies
// within half a unit of the value's last place (half that below the first
// of a binade), a tie going to the even m as a reader rounds. Scaled by
// 2^(k+1) the distance is twice what the rounding left or added, against
// 5^p; the product is formed once for both.
static bool round_scaled_reads_back(const BinaryValue &b, int p, unsigned long long *out) {
    const int k = -(b.e + p);
    const Wide scaled = (Wide)b.m * kFives[p];
    unsigned long long quotient = (unsigned long long)(scaled >> k);
    const Wide rest = scaled - ((Wide)quotient << k), half = (Wide)1 << (k - 1);
    const bool up = rest > half || (rest == half && (quotient & 1));
    if (up) ++quotient;
    *out = quotient;
    Wide gap = 2 * (up ? ((Wide)1 << k) - rest : rest);
    if (!up && rest != 0 && b.narrow_below) gap *= 2;
    return gap < kFives[p] || (gap == kFives[p] && !(b.m & 1));
}

static const char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The eight digits of v < 10^8, leading zeros kept: its two halves are
// written independently of each other.
static void put_eight_digits(char *out, uint32_t v) {
    const uint32_t high = v / 10000, low = v % 10000;
    memcpy(out, kPairs + 2 * (high / 100), 2);
    memcpy(out + 2, kPairs + 2 * (high % 100), 2);
    memcpy(out + 4, kPairs + 2 * (low / 100), 2);
    memcpy(out + 6, kPairs + 2 * (low % 100), 2);
}

// Writes the count digits of n (leading zeros kept), eight and then two at
// a time, and returns the end.
static char *put_digits(char *out, unsigned long long n, int count) {
    int i = count;
    for (; i >= 8; i -= 8) {
        const unsigned long long q = n / 100000000ull;
        put_eight_digits(out + i - 8, (uint32_t)(n - q * 100000000ull));
        n = q;
    }
    uint32_t rest = (uint32_t)(n % 100000000ull);  // its last digits are those left to write
    for (; i >= 2; i -= 2, rest /= 100) memcpy(out + i - 2, kPairs + 2 * (rest % 100), 2);
    if (i) out[0] = (char)('0' + rest % 10);
    return out + count;
}

// The point and the decimals (15 or 16) digits of 0 < part < 10^decimals,
// leading zeros kept, at point: two blocks of eight digits ending at the
// last place. For 15 the first block starts on the point itself (its first
// digit is a zero), and the point is put back after it. A last block of
// zeros, which the caller would only trim again, is left out.
static char *put_point_and_fraction(char *point, unsigned long long part, int decimals) {
    char *fraction = point + 1;
    const unsigned long long high = part / 100000000ull;
    const uint32_t low = (uint32_t)(part - high * 100000000ull);
    put_eight_digits(fraction + decimals - 16, (uint32_t)high);
    *point = '.';
    if (low == 0) return fraction + decimals - 8;
    put_eight_digits(fraction + decimals - 8, low);
    return fraction + decimals;
}

// The end of the digits once trailing zeros are cut; a digit other than
// zero (or the point) comes before end. Eight at a time first: most
// coordinates have only a few decimals.
static char *trim_zeros(char *end) {
    uint64_t eight = 0;
    while (memcpy(&eight, end - 8, 8), eight == 0x3030303030303030ull) end -= 8;
    while (end[-1] == '0') --end;
    return end;
}

// The "%.15lf" text when it reads back to value, else the "%.16lf" text, with
// trailing zeros and a bare point removed, for 1e-5 <= |value| <= 100: both
// roundings and the read-back test are exact integer sums on m 2^e, which
// the printer and the reader would otherwise spend most of a save on.
// Below 1, sixteen decimals can be too few digits to tell a value from its
// neighbours (0.1 + 0.2 would come back as 0.3): such a value is written with
// the fewest decimals that read back to it, or reopening and undoing would
// move points by a few units in their last place.
static size_t fixed_form(double value, char *out) {
    const BinaryValue b = binary_value(value);
    int decimals = 15;
    unsigned long long n = 0;
    if (!round_scaled_reads_back(b, decimals, &n)) {
        if (!round_scaled_reads_back(b, ++decimals, &n)) {
            char *end = std::to_chars(out, out + FIGURE_NUMBER_SIZE - 1, value, std::chars_format::fixed).ptr;
            *end = '\0';
            return (size_t)(end - out);
        }
    }
    // The two divisors written out, so that each division is a multiplication.
    unsigned long long whole, part;
    if (decimals == 15) {
        whole = n / 1000000000000000ull;
        part = n % 1000000000000000ull;
    } else {
        whole = n / 10000000000000000ull;
        part = n % 10000000000000000ull;
    }
    char *end = out;
    if (value < 0) *end++ = '-';
    // |value| <= 100 here: the whole part has at most three digits.
    if (whole < 10) {
        *end++ = (char)('0' + whole);
    } else if (whole < 100) {
        memcpy(end, kPairs + 2 * whole, 2);
        end += 2;
    } else {
        end = std::to_chars(end, end + 24, whole).ptr;
    }
    if (part) end = trim_zeros(put_point_and_fraction(end, part, decimals));
    *end = '\0';
    return (size_t)(end - out);
}

// The same for the exponent form, "%.15E" else "%.16E", where the scaled
// value fits the sums: 100 < |value| < 1e15 and 1e-11 <= |value| < 1e-5
// (decimal exponents 2..14 and -11..-6). 0 outside them.
static size_t exponent_form(double value, char *out) {
    const double magnitude = fabs(value);
    if (!((magnitude > 100.0 && magnitude < 1e15) || (magnitude >= 1e-11 && magnitude < 1e-5))) return 0;
    const BinaryValue b = binary_value(value);
    // The decimal exponent, so that the first 16 digits are an integer in
    // 10^15 .. 10^16 - 1 before rounding.
    int power = (int)floor(log10(magnitude));
    for (int tries = 0; tries < 2; ++tries) {
        const int p = 15 - power;
        if (p < 1 || p > 26 || -(b.e + p) < 2) return 0;
        const unsigned long long q = floor_scaled(b, p);
        if (q < kTens[15]) --power;
        else if (q >= kTens[16]) ++power;
        else break;
    }
    int p = 15 - power;
    if (p < 1 || p > 26 || -(b.e + p) < 2) return 0;
    int digits = 16;
    unsigned long long n = 0;
    if (!round_scaled_reads_back(b, p, &n)) {
        n = round_scaled(b, ++p);
        digits = 17;
    }
    if (n < kTens[digits - 1] || n > kTens[digits]) return 0;
    if (n == kTens[digits]) {  // rounded up to the next power of ten
        n /= 10;
        ++power;
    }
    char *end = out;
    if (value < 0) *end++ = '-';
    // The digits go one place to the right, the first then moves in front of
    // the point; trailing zeros and a bare point go.
    char *first = end;
    end = put_digits(first + 1, n, digits);
    first[0] = first[1];
    first[1] = '.';
    end = trim_zeros(end);
    if (end[-1] == '.') --end;
    *end++ = 'E';
    *end++ = power < 0 ? '-' : '+';
    end = put_digits(end, (unsigned long long)(power < 0 ? -power : power), 3);
    *end = '\0';
    return (size_t)(end - out);
}

// An integer below 10^15 in the exponent form: its digits are exact, so the
// "%.15E" text is its digits with the exponent.
static size_t integer_exponent_form(double value, char *out) {
    double magnitude = fabs(value);
    if (!(magnitude >= 1.0 && magnitude < 1e15) || magnitude != floor(magnitude)) return 0;
    char digits[24] = "";
    std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, (unsigned long long)magnitude);
    size_t count = (size_t)(r.ptr - digits);
    size_t kept = count;
    while (kept > 1 && digits[kept - 1] == '0') --kept;
    size_t length = 0;
    if (value < 0) out[length++] = '-';
    out[length++] = digits[0];
    if (kept > 1) {
        out[length++] = '.';
        memcpy(out + length, digits + 1, kept - 1);
        length += kept - 1;
    }
    int power = (int)count - 1;
    if (power != 0) {
        out[length++] = 'E';
        out[length++] = '+';
        char power_text[8];
        std::to_chars_result e = std::to_chars(power_text, power_text + sizeof power_text, power);
        for (size_t pad = (size_t)(e.ptr - power_text); pad < 3; ++pad) out[length++] = '0';
        memcpy(out + length, power_text, (size_t)(e.ptr - power_text));
        length += (size_t)(e.ptr - power_text);
    }
    out[length] = '\0';
    return length;
}

int format_figure_number(double value, const char *format, char *out) {
    return format_figure_number_length(value, format, out) >= 0 ? 1 : 0;
}

int format_figure_number_length(double value, const char *format, char *out) {
    if (!out) return -1;
    out[0] = '\0';
    // Only finite numbers reach a text: readers refuse the others. The state
    // of a special number travels in its unit text ("ind", "inf").
    if (isnan(value)) value = 0.0;
    if (isinf(value)) value = value > 0 ? NON_FINITE_STAND_IN : -NON_FINITE_STAND_IN;
    double magnitude = fabs(value);
    char text[FIGURE_NUMBER_SIZE];
    char *text_end = nullptr;
    // printf's own letter for a caller's format; "E" for the "%.16E" form.
    bool printed_by_library = false;
    if (format && *format && magnitude < 100.0) {
        int precision = fixed_format_precision(format);
        if (precision >= 0) {
            text_end = print_number(text, text + sizeof text, value, true, precision);
        } else {
            int n = format_c_locale(text, sizeof text, format, value);
            if (n < 0) return -1;
            text_end = text + (n < (int)sizeof text ? n : (int)sizeof text - 1);
            printed_by_library = true;
        }
    } else {
        if (magnitude >= 1e-5 && magnitude <= 100.0) return (int)fixed_form(value, out);
        if (value == 0.0) {  // "%.15E" reads back: "0" or "-0" once trimmed
            strcpy(out, signbit(value) ? "-0" : "0");
            return signbit(value) ? 2 : 1;
        }
        size_t quick = integer_exponent_form(value, out);
        if (!quick) quick = exponent_form(value, out);
        if (quick) return (int)quick;
        // The rest of the exponent form (zero, beyond 1e15, below 1e-11): an
        // exact printer shows the binary representation error in the last
        // digit (1e-6 as 9.9999999999999995E-007); one digit less is written
        // instead whenever it reads back to the very same value.
        text_end = print_number(text, text + sizeof text, value, false, 15);
        if (!text_end || !reads_back_to(text, text_end, value))
            text_end = print_number(text, text + sizeof text, value, false, 16);
    }
    if (!text_end) return -1;

    char *exponent = text;
    while (exponent < text_end && *exponent != 'e' && *exponent != 'E') ++exponent;
    char *mantissa_end = trim_fraction(text, exponent);
    // A caller's format may fill the text: the joined text is cut to the room.
    char joined[FIGURE_NUMBER_SIZE + 32];
    size_t length = (size_t)(mantissa_end - text);
    memcpy(joined, text, length);
    if (exponent < text_end) {
        *text_end = '\0';
        long power = strtol(exponent + 1, nullptr, 10);
        if (power != 0) {
            // A non-zero exponent with at least three digits: E+002, E-300.
            joined[length++] = printed_by_library ? *exponent : 'E';
            joined[length++] = power < 0 ? '-' : '+';
            char digits[24];
            std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, power < 0 ? -power : power);
            size_t count = (size_t)(r.ptr - digits);
            for (size_t pad = count; pad < 3; ++pad) joined[length++] = '0';
            memcpy(joined + length, digits, count);
            length += count;
        }
    }
    if (length > FIGURE_NUMBER_SIZE - 1) length = FIGURE_NUMBER_SIZE - 1;
    memcpy(out, joined, length);
    out[length] = '\0';
    return (int)length;
}

int format_unit_suffix(char *out, const NumberValue *number) {
    if (!out) return 0;
    out[0] = '\0';
    if (!number) return 0;
    if (number->state == NUMBER_INFINITE) {
        strcpy(out, "inf");
        return 1;
    }
    if (number->state == NUMBER_INDETERMINATE) {
        strcpy(out, "ind");
        return 1;
    }
    switch (number->unit_class) {
    case UNIT_CLASS_DEGREE: strcpy(out, "deg"); return 1;
    case UNIT_CLASS_RADIAN: strcpy(out, "rad"); return 1;
    case UNIT_CLASS_BOOLEAN: strcpy(out, "bool"); return 1;
    default: break;
    }
    if (number->cm_power != 0 && number->second_power != 0)
        format_c_locale(out, UNIT_SUFFIX_SIZE, "cm[%d],sec[%d]", number->cm_power, number->second_power);
    else if (number->cm_power != 0)
        format_c_locale(out, UNIT_SUFFIX_SIZE, "cm[%d]", number->cm_power);
    else if (number->second_power != 0)
        format_c_locale(out, UNIT_SUFFIX_SIZE, "sec[%d]", number->second_power);
    return 1;
}

// The integer in brackets right after the first occurrence of word + "[".
static int read_bracketed_power(const char *text, const char *word) {
    char pattern[8];
    format_c_locale(pattern, sizeof pattern, "%s[", word);
    const char *at = strstr(text, pattern);
    if (!at) return 0;
    int power = 0;
    if (scan_c_locale(at + strlen(pattern), "%d", &power) != 1) return 0;
    return power;
}

int parse_unit_suffix(NumberValue *number, const char *text) {
    if (!number) return 0;
    number->state = NUMBER_DEFINED;
    number->unit_class = UNIT_CLASS_LENGTH_TIME;
    number->cm_power = 0;
    number->second_power = 0;
    if (!text) return 0;
    if (strstr(text, "inf"))
        number->state = NUMBER_INFINITE;
    else if (strstr(text, "ind"))
        number->state = NUMBER_INDETERMINATE;
    if (strstr(text, "deg"))
        number->unit_class = UNIT_CLASS_DEGREE;
    else if (strstr(text, "rad"))
        number->unit_class = UNIT_CLASS_RADIAN;
    else if (strstr(text, "bool"))
        number->unit_class = UNIT_CLASS_BOOLEAN;
    else {
        number->cm_power = read_bracketed_power(text, "cm");
        number->second_power = read_bracketed_power(text, "sec");
    }
    return 1;
}

int escape_figure_string(const char *text, char **out) {
    if (!out) return 0;
    *out = nullptr;
    if (!text || !*text) return 1;
    size_t extra = 0;
    for (const char *p = text; *p; ++p)
        if (*p == '\\' || *p == '"' || *p == '>') ++extra;
    char *copy = static_cast<char *>(allocate_block(strlen(text) + extra + 1));
    if (!copy) return 0;
    char *q = copy;
    for (const char *p = text; *p; ++p) {
        // Other control bytes are not allowed in XML; line breaks and tabs
        // are, and the reader keeps them inside quotes (a comment or script
        // typed over several lines).
        if ((unsigned char)*p < 32 && *p != '\n' && *p != '\r' && *p != '\t') continue;
        // The document keeps the figure text in a character-data section,
        // which the ">" of a "]]>" would end.
        int closes_section = *p == '>' && q - copy >= 2 && q[-1] == ']' && q[-2] == ']';
        if (*p == '\\' || *p == '"' || closes_section) *q++ = '\\';
        *q++ = *p;
    }
    *q = '\0';
    *out = copy;
    return 1;
}

int unescape_figure_string(const char *text, char **out) {
    if (!out) return 0;
    *out = nullptr;
    if (!text) return 1;
    char *copy = static_cast<char *>(allocate_block(strlen(text) + 1));
    if (!copy) return 0;
    char *q = copy;
    for (const char *p = text; *p; ++p) {
        if (*p == '\\' && p[1]) ++p;
        *q++ = *p;
    }
    *q = '\0';
    *out = copy;
    return 1;
}
