// The number and unit texts of the figure text, and the escaping of its quoted
// strings. Numbers are written in the C locale whatever the user's locale.
#pragma once

struct NumberValue;

// Room a caller gives format_figure_number, and format_unit_suffix.
enum { FIGURE_NUMBER_SIZE = 64, UNIT_SUFFIX_SIZE = 48 };
// What an infinite value is written as (the "infinite" of coordinates).
static const double NON_FINITE_STAND_IN = 1e100;

// Writes value into out (FIGURE_NUMBER_SIZE bytes): "%.16lf" when
// 1e-5 <= |x| <= 100, else "%.16E" (a caller's format is used instead when
// |x| < 100); then a zero exponent is dropped, trailing zeros of the fraction
// and a bare trailing point are removed, and a non-zero exponent is put back
// with at least three digits: 0.5, 2, 0, 1.5E+002, -1E-006. Without a caller's
// format, a last digit that only shows the binary representation error is left
// out when the shorter text reads back to the same value, and a value that
// sixteen decimals cannot tell from its neighbours (some below 1) is written
// with the fewest decimals that read back to it: 0.30000000000000004.
// NaN is written 0 and the infinities +-NON_FINITE_STAND_IN.
int format_figure_number(double value, const char *format, char *out);
// The same, giving the length of the text written (or -1 on failure).
int format_figure_number_length(double value, const char *format, char *out);
// Writes the unit suffix of a number into out (UNIT_SUFFIX_SIZE bytes): "inf"
// or "ind" for a special value, else "deg", "rad", "bool", or "cm[n]" and
// "sec[m]" joined by "," (each left out when 0); empty for a plain number.
int format_unit_suffix(char *out, const NumberValue *number);
// Clears the state, unit class and powers of the number, then reads them from
// the words of a unit suffix found anywhere in text.
int parse_unit_suffix(NumberValue *number, const char *text);
// New copy with a backslash before each backslash and double quote and
// before the ">" of each "]]>", bytes below 32 but tab, LF and CR left out; none for none or an
// empty text (still 1).
int escape_figure_string(const char *text, char **out);
// New copy with each backslash escape replaced by the character it escapes; a
// final lone backslash is kept.
int unescape_figure_string(const char *text, char **out);
