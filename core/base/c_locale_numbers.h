// Number formatting and parsing in the C locale whatever the process locale,
// so that a decimal comma never reaches or is expected in a text the core
// writes or reads. Every number the core puts into or reads from a text goes
// through these (or through functions built on them).
#pragma once

#include <stddef.h>

// snprintf under the C locale: returns the length the full text needs, or a
// negative value on a format error.
int format_c_locale(char *out, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// strtod under the C locale: "." is the decimal point, never ",".
double parse_c_locale_double(const char *text, char **end);
// sscanf under the C locale: the number of fields read, or EOF.
int scan_c_locale(const char *text, const char *format, ...)
    __attribute__((format(scanf, 2, 3)));
