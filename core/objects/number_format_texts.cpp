// The process-wide number-format texts (see number_format_texts.h).
#include "core/objects/number_format_texts.h"

#include "core/base/core_memory.h"

// Static storage starts out null, so every text reads as none until the first set succeeds.
static char *g_texts[NUMBER_FORMAT_TEXT_COUNT];

int set_number_format_texts(const char *const texts[NUMBER_FORMAT_TEXT_COUNT]) {
    // All the copies are made before any stored text is touched. When one copy fails, the copies
    // made so far are released, and that is what keeps the old set whole.
    char *copies[NUMBER_FORMAT_TEXT_COUNT] = {};
    for (int i = 0; texts && i < NUMBER_FORMAT_TEXT_COUNT; ++i) {
        if (!texts[i]) continue;
        copies[i] = duplicate_text(texts[i]);
        if (!copies[i]) {
            for (int j = 0; j < i; ++j) release_block(copies[j]);
            return 0;
        }
    }
    // Only once every copy exists are the old texts released and replaced; an entry given as none
    // is stored as none.
    for (int i = 0; i < NUMBER_FORMAT_TEXT_COUNT; ++i) {
        release_block(g_texts[i]);
        g_texts[i] = copies[i];
    }
    return 1;
}

const char *get_number_format_text(int which) {
    if (which < 0 || which >= NUMBER_FORMAT_TEXT_COUNT) return nullptr;
    return g_texts[which];
}
