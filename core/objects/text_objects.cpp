// Placeholder text-object services (see text_objects.h): replaced when the
// text objects land.
#include "core/objects/text_objects.h"

#include "core/document/figure_numbers.h"
#include "core/model/core_memory.h"
#include "core/objects/number_objects.h"

// Each of these four bodies ignores its arguments and returns none or 0.
RichText *get_cached_rich_text(Figure *figure, FigureObject *text_object) { return nullptr; }

int drop_dead_object_refs(RichText *rich_text, FigureObject *text_object) { return 0; }

int fit_text_object_box(FigureObject *text_object, Figure *figure) { return 0; }

char *read_text_object_string(Figure *figure, int unused, FigureObject *text_object) {
    return nullptr;
}

// Every failing path leaves *out_text null, and figure and with_unit are not used. The result is 1
// only when the copy of the formatted value was made, and the caller then owns that copy.
int read_number_display_text(FigureObject *number, Figure *figure, int with_unit, char **out_text) {
    if (!out_text) return 0;
    *out_text = nullptr;
    const NumberValue *value = get_number_data(number);
    if (!value) return 0;
    char text[FIGURE_NUMBER_SIZE];
    if (!format_figure_number(value->value, nullptr, text)) return 0;
    *out_text = duplicate_string(text);
    return *out_text ? 1 : 0;
}
