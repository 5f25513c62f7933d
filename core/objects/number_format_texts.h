// The seven process-wide texts with which numbers are shown: decimal and
// thousands separators, the texts of indeterminate, infinite and too big
// values, and the two boolean texts. They come from the UI string table each
// time it loads and are read by the formatting of displayed numbers.
#pragma once

enum NumberFormatText {
    NUMBER_TEXT_DECIMAL_SEPARATOR,
    NUMBER_TEXT_THOUSAND_SEPARATOR,
    NUMBER_TEXT_INDETERMINATE,
    NUMBER_TEXT_INFINITE,
    NUMBER_TEXT_BIG_SCALAR,
    NUMBER_TEXT_TRUE,
    NUMBER_TEXT_FALSE,
    NUMBER_FORMAT_TEXT_COUNT
};

// Replaces all seven with copies of texts (any may be none; a missing array
// clears them all). 0 when memory runs out, the old texts then kept whole.
int set_number_format_texts(const char *const texts[NUMBER_FORMAT_TEXT_COUNT]);
// The stored text (owned here, valid until the next set), or none.
const char *get_number_format_text(int which);
