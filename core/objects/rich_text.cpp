// The life of the rich-text record (see rich_text.h).
#include "core/objects/rich_text.h"

#include "core/model/core_memory.h"

RichText *create_rich_text(void) { return static_cast<RichText *>(allocate_zeroed(sizeof(RichText))); }

int clear_rich_text(RichText *text) {
    if (!text) return 0;
    release_block(text->text);
    for (TextRun *run = text->runs; run;) {
        TextRun *next = run->next;
        release_block(run->value);
        release_block(run);
        run = next;
    }
    release_block(text->context);
    zero_block(sizeof *text, text);
    return 1;
}

void free_rich_text(RichText *text) {
    if (!text) return;
    clear_rich_text(text);
    release_block(text);
}

const char *get_rich_text_string(const RichText *text) { return text ? text->text : nullptr; }

int set_rich_text_string(RichText *text, const char *string) {
    if (!text) return 0;
    char *copy = nullptr;
    if (string && !(copy = duplicate_string(string))) return 0;
    release_block(text->text);
    text->text = copy;
    return 1;
}
