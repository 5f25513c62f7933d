// A long rich-text markup for the text benchmarks: a tagged run every 10
// characters, one in ten of them a reference, every other a font, emphasis or
// colour over a few characters, with an entity and a two-byte letter now and
// then, and a line feed when asked.
#pragma once

#include <string>

inline std::string long_markup(int chars, bool line_feeds) {
    static const char *const OPEN[] = {"<B>", "<I>", "<U>", "<FC color=\"200 10 10 255\">",
                                       "<FONT face=\"Serif\" size=\"14\">", "<BC color=\"1 2 3 4\">"};
    static const char *const CLOSE[] = {"</B>", "</I>", "</U>", "</FC>", "</FONT>", "</BC>"};
    std::string markup;
    int written = 0, runs = 0;
    while (written < chars) {
        int block = chars - written < 10 ? chars - written : 10;
        if (runs % 10 == 9) {
            markup += "<REF ref=\"" + std::to_string(runs / 10 + 1) + "\">-</REF>";
            markup += std::string((size_t)(block - 1), 'r');
        } else {
            markup += "ab ";
            markup += OPEN[runs % 6];
            markup += runs % 7 == 0 ? "&amp;d" : line_feeds && runs % 11 == 0 ? "<br/>e" : "\xC3\xA9" "f";
            markup += CLOSE[runs % 6];
            markup += std::string((size_t)(block - 5), 'g');
        }
        written += block;
        ++runs;
    }
    return markup;
}
