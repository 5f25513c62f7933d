// C-locale number formatting and parsing (see c_locale_numbers.h). The C
// locale is made current for the calling thread only, for the length of one
// call, so other threads and the host's own locale are not disturbed.
#include "core/base/c_locale_numbers.h"

#include <charconv>
#include <locale.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <system_error>

// Created once and kept for the life of the process.
static locale_t c_locale(void) {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return locale;
}

// Makes the C locale current for this thread while it lives.
struct CLocaleScope {
    locale_t previous;
    CLocaleScope() : previous((locale_t)0) {
        locale_t c = c_locale();
        if (c) previous = uselocale(c);
    }
    ~CLocaleScope() {
        if (previous) uselocale(previous);
    }
};

int format_c_locale(char *out, size_t size, const char *format, ...) {
    if (!format) return -1;
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(out, size, format, args);
    va_end(args);
    return n;
}

int format_fixed_c_locale(char *out, size_t size, int decimals, double value) {
    if (decimals < 0) decimals = 0;
    // Exactly halfway at `decimals` decimals means an odd multiple of
    // 2^-(decimals + 1): such a value ends in that 5 and nothing after it.
    // One step outward makes printf round it away from zero.
    const double scaled = ldexp(value, decimals + 1);
    if (isfinite(scaled) && scaled == floor(scaled) && fabs(fmod(scaled, 2.0)) == 1.0)
        value = nextafter(value, value > 0 ? INFINITY : -INFINITY);
    return format_c_locale(out, size, "%.*f", decimals, value);
}

int format_tenths_or_exact(char *out, size_t size, double value) {
    int length = format_c_locale(out, size, "%.1lf", value);
    for (int digits = 15; digits <= 17; ++digits) {
        if (length < 0 || (size_t)length >= size || parse_c_locale_double(out, nullptr) == value) return length;
        length = format_c_locale(out, size, "%.*g", digits, value);
    }
    return length;
}

// The plain decimal form ([sign] digits [. digits] [e [sign] digits]) that
// std::from_chars reads exactly as strtod does, without switching locale;
// false for what only strtod reads (hex, "inf", "nan") or when it is out of
// range, which strtod then reads with its own rules.
static bool parse_plain_decimal(const char *text, double *value, const char **stop) {
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!((*p >= '0' && *p <= '9') || *p == '.')) return false;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
    const char *last = p;
    while ((*last >= '0' && *last <= '9') || *last == '.' || *last == 'e' || *last == 'E' || *last == '-' ||
           *last == '+')
        ++last;
    double parsed = 0.0;
    std::from_chars_result result = std::from_chars(p, last, parsed, std::chars_format::general);
    if (result.ec != std::errc()) return false;
    *value = negative ? -parsed : parsed;
    *stop = result.ptr;
    return true;
}

double parse_c_locale_double(const char *text, char **end) {
    if (!text) {
        if (end) *end = nullptr;
        return 0.0;
    }
    double value = 0.0;
    const char *stop = nullptr;
    if (parse_plain_decimal(text, &value, &stop)) {
        if (end) *end = const_cast<char *>(stop);
        return value;
    }
    CLocaleScope scope;
    return strtod(text, end);
}

int scan_c_locale(const char *text, const char *format, ...) {
    if (!text || !format) return EOF;
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    int n = vsscanf(text, format, args);
    va_end(args);
    return n;
}

int compare_c_locale_no_case(const char *a, const char *b) {
    for (;; ++a, ++b) {
        const int x = *a >= 'A' && *a <= 'Z' ? *a - 'A' + 'a' : (unsigned char)*a;
        const int y = *b >= 'A' && *b <= 'Z' ? *b - 'A' + 'a' : (unsigned char)*b;
        if (x != y || !x) return x - y;
    }
}
