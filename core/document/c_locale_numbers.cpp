// C-locale number formatting and parsing (see c_locale_numbers.h). The C
// locale is made current for the calling thread only, for the length of one
// call, so other threads and the host's own locale are not disturbed.
#include "core/document/c_locale_numbers.h"

#include <locale.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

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

double parse_c_locale_double(const char *text, char **end) {
    if (!text) {
        if (end) *end = nullptr;
        return 0.0;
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
