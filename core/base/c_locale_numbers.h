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
// "%.*f" under the C locale, except that a value lying exactly halfway
// between two numbers of that many decimals goes away from zero, as pupils
// round (2.25 to one decimal is 2.3, 0.125 to two is 0.13), where printf
// takes the even digit. A value only near halfway in binary (2.675 is
// 2.67499...) rounds as printf does. Returns as format_c_locale.
int format_fixed_c_locale(char *out, size_t size, int decimals, double value);
// "%.1lf" of value when that reads back to it exactly (counts and times in
// tenths), else the fewest significant digits, 15 to 17, that do: a value
// kept aside in a text comes back unchanged. Returns as format_c_locale.
int format_tenths_or_exact(char *out, size_t size, double value);
// strtod under the C locale: "." is the decimal point, never ",".
double parse_c_locale_double(const char *text, char **end);
// strcasecmp under the C locale: only the ASCII letters fold, whatever the
// process locale (under Turkish rules "I" does not lower to "i"). Below,
// equal to or above 0 as strcmp.
int compare_c_locale_no_case(const char *a, const char *b);
// sscanf under the C locale: the number of fields read, or EOF.
int scan_c_locale(const char *text, const char *format, ...)
    __attribute__((format(scanf, 2, 3)));
