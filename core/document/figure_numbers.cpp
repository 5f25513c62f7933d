// Figure-text numbers, unit suffixes and string escapes (see figure_numbers.h).
#include "core/document/figure_numbers.h"

#include "core/document/c_locale_numbers.h"
#include "core/model/core_memory.h"
#include "core/objects/number_value.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Removes trailing zeros of the fraction and then a bare trailing point.
static void trim_fraction(char *mantissa) {
    if (!strchr(mantissa, '.')) return;
    size_t n = strlen(mantissa);
    while (n > 0 && mantissa[n - 1] == '0') mantissa[--n] = '\0';
    if (n > 0 && mantissa[n - 1] == '.') mantissa[--n] = '\0';
}

int format_figure_number(double value, const char *format, char *out) {
    if (!out) return 0;
    out[0] = '\0';
    // Only finite numbers reach a text: readers refuse the others. The state
    // of a special number travels in its unit text ("ind", "inf").
    if (isnan(value)) value = 0.0;
    if (isinf(value)) value = value > 0 ? NON_FINITE_STAND_IN : -NON_FINITE_STAND_IN;
    double magnitude = fabs(value);
    char text[FIGURE_NUMBER_SIZE];
    if (format && *format && magnitude < 100.0) {
        if (format_c_locale(text, sizeof text, format, value) < 0) return 0;
    } else {
        int fixed = magnitude >= 1e-5 && magnitude <= 100.0;
        if (format_c_locale(text, sizeof text, fixed ? "%.16lf" : "%.16E", value) < 0) return 0;
        // An exact printer shows the binary representation error in the last
        // digit (1e-6 as 9.9999999999999995E-007); one digit less is written
        // instead whenever it reads back to the very same value.
        char shorter[FIGURE_NUMBER_SIZE];
        if (format_c_locale(shorter, sizeof shorter, fixed ? "%.15lf" : "%.15E", value) > 0 &&
            parse_c_locale_double(shorter, nullptr) == value)
            memcpy(text, shorter, sizeof text);
    }

    char *exponent = strpbrk(text, "Ee");
    char exponent_text[16] = "";
    if (exponent) {
        char letter = *exponent;
        *exponent = '\0';
        long power = strtol(exponent + 1, nullptr, 10);
        if (power != 0)
            format_c_locale(exponent_text, sizeof exponent_text, "%c%c%03ld", letter,
                            power < 0 ? '-' : '+', power < 0 ? -power : power);
    }
    trim_fraction(text);
    format_c_locale(out, FIGURE_NUMBER_SIZE, "%s%s", text, exponent_text);
    return 1;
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
        // Control bytes are dropped by the reader and not allowed in XML.
        if ((unsigned char)*p < 32) continue;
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
