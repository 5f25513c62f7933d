// Layout of the figure's texts: the per-object rich-text cache, the values of
// referenced numbers, fitting, drawing and in-place editing through the
// host's TextEditorCallbacks (text_layout.h). Measuring and the default font
// are in core/objects/text_measure.cpp.
#include "core/model/text_layout.h"

#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/model/text_editing.h"
#include "core/model/timers.h"
#include "core/objects/calc_expression.h"
#include "core/objects/number_objects.h"
#include "core/objects/rich_text.h"
#include "core/objects/text_payloads.h"
#include "core/base/text_editor_records.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// The box of draw_text_string, in units of s: as wide as a centimetre, and
// three quarters of it high.
static const double STRING_BOX_HEIGHT = 0.75;
// The box a rebuilt reference list starts from, in cm, before it is fitted.
static const double REFERENCE_LIST_WIDTH = 12.0;
static const double REFERENCE_LIST_HEIGHT = 1.0;
// The host's editor box never goes below this many pixels a side.
static const int MIN_EDIT_BOX_PIXELS = 2;

// ---------------------------------------------------------------------------
// Units and boxes.

// Pixels per cm at the figure's zoom; 0 without a usable scale.
static double pixel_scale(const Figure *figure) {
    double s = figure->zoom * figure->pixels_per_cm_x;
    return isfinite(s) && s > 0 ? s : 0;
}

// The object's box in figure units when it is defined, its corner projected
// into the 3D view unless the object stays upright on the screen.
static int read_text_box(Figure *figure, FigureObject *object, Point2D *out_position, double *out_width,
                         double *out_height) {
    const TextData *data = get_text_data(object);
    if (!data || !is_object_defined(object)) return 0;
    Point2D position = data->position;
    if (!isfinite(position.x) || !isfinite(position.y) || !isfinite(data->width) || !isfinite(data->height))
        return 0;
    if (!is_screen_aligned_object(object) && !project_figure_point(&position, figure)) return 0;
    *out_position = position;
    *out_width = data->width;
    *out_height = data->height;
    return 1;
}

// The pixel rectangle of a box whose lower-left corner is at position.
static int box_pixel_rect(Figure *figure, const Point2D *position, double width, double height,
                          TextEditorRect *out) {
    double s = pixel_scale(figure);
    double x = 0, y = 0;
    if (s == 0 || !figure_coord_to_pixel(figure, &x, 'x', position->x) ||
        !figure_coord_to_pixel(figure, &y, 'y', position->y))
        return 0;
    *out = TextEditorRect{x, y - s * height, s * width, s * height};
    return 1;
}

static int text_pixel_rect(Figure *figure, FigureObject *object, TextEditorRect *out) {
    Point2D position = {0, 0};
    double width = 0, height = 0;
    return read_text_box(figure, object, &position, &width, &height) &&
           box_pixel_rect(figure, &position, width, height, out);
}

// Sets the box size; when the height changes the box moves so that its upper
// edge stays. A glued text's offset from its glue point moves with it, so
// that the glue keeps the new place.
static int set_box_keeping_top(FigureObject *object, double width, double height) {
    TextData *data = get_text_data(object);
    if (!data) return 0;
    double old_height = data->height;
    if (!change_text_size(object, width, height)) return 0;
    double shift = old_height - data->height;
    if (shift != 0) {
        data->position.y += shift;
        if (GluedTextData *glued = get_glued_text_data(object)) glued->offset.y += shift;
    }
    return 1;
}

// A size in pixels set as the box, in cm.
static int set_box_from_pixels(Figure *figure, FigureObject *object, double pixel_width, double pixel_height) {
    double width = 0, height = 0;
    if (!pixels_to_figure_length(&width, figure, pixel_width) ||
        !pixels_to_figure_length(&height, figure, pixel_height))
        return 0;
    return set_box_keeping_top(object, width, height);
}

// ---------------------------------------------------------------------------
// The cache.

RichText *get_cached_rich_text(Figure *figure, FigureObject *text_object) {
    if (!get_text_data(text_object)) return nullptr;
    if (!text_object->runtime && !init_object_runtime(text_object, figure)) return nullptr;
    ObjectRuntimeState *state = text_object->runtime;
    if (state->text_cache && !state->text_cache_stale) return state->text_cache;

    const char *markup = get_text_data(text_object)->markup;
    if (!markup || !*markup) {
        free_rich_text(state->text_cache);
        state->text_cache = nullptr;
        state->text_cache_stale = 1;
        return nullptr;
    }
    RichText *fresh = create_rich_text();
    if (!fresh) return nullptr;
    // A failed parse leaves the record empty: damaged markup shows nothing.
    parse_rich_text_markup(fresh, markup);
    free_rich_text(state->text_cache);
    state->text_cache = fresh;
    state->text_cache_stale = 0;
    return fresh;
}

int mark_text_cache_stale(Figure *figure, FigureObject *text_object) {
    if (!get_text_data(text_object)) return 0;
    if (!text_object->runtime && !init_object_runtime(text_object, figure)) return 0;
    text_object->runtime->text_cache_stale = 1;
    return 1;
}

int mark_text_cache_dirty(FigureObject *text_object, Figure *figure) {
    if (!mark_text_cache_stale(figure, text_object)) return 0;
    if (text_object->parent_count > 0) {
        text_object->layout_fresh = 0;
        return 1;
    }
    return fit_text_object_box(text_object, figure);
}

int prepare_text_object_layout(FigureObject *text_object, Figure *figure) {
    if (!figure || !get_text_data(text_object)) return 0;
    if (text_object->layout_fresh) return 1;
    drop_dead_object_refs(get_cached_rich_text(figure, text_object), text_object);
    fit_text_object_box(text_object, figure);
    text_object->layout_fresh = 1;
    return 1;
}

// 1 when the text holds a reference to an object of the figure.
static int has_object_reference(const RichText *text) {
    for (const TextRun *run = text ? text->runs : nullptr; run; run = run->next) {
        int flag = 0, slot = 0;
        if (read_object_ref_run(run, &flag, &slot) && flag == 0) return 1;
    }
    return 0;
}

int prepare_text_object_for_drawing(Figure *figure, FigureObject *text_object) {
    if (!figure || !get_text_data(text_object)) return 0;
    // Only a free text, a text zone or a button keeps the box it was given;
    // a glued text or one showing linked objects is as large as its content.
    if (text_object->link_count == 0 && text_object->parent_count == 0) {
        // A reference with no link left (a document saved so) shows no
        // number: it goes, and the box fits what is left.
        if (!has_object_reference(get_cached_rich_text(figure, text_object))) return 1;
        text_object->layout_fresh = 0;
    }
    return prepare_text_object_layout(text_object, figure);
}

int fit_text_object_box(FigureObject *text_object, Figure *figure) {
    if (!figure || !get_text_data(text_object)) return 0;
    if (text_object->kind == KIND_TEXT_FREE_TEXT_ZONE) return 1;
    RichText *text = get_cached_rich_text(figure, text_object);
    if (!text) return 0;
    refresh_rich_text_values(text_object, text);
    double size[2];
    host_measure_rich_text(figure->text_editor, text, 0, 1, size);
    return set_box_from_pixels(figure, text_object, size[0], size[1]);
}

// What drop_dead_object_refs needs of a reference once its run may be gone.
struct ReferenceSpan {
    int start, length, link_slot;
};

int drop_dead_object_refs(RichText *rich_text, FigureObject *text_object) {
    if (!rich_text || !text_object) return 0;
    RunList *refs = collect_rich_text_runs(rich_text, RICH_TEXT_RUN_KEYS[RUN_KEY_OBJECT_REF]);
    if (!refs) return 1;
    // Last characters first, so that a removal never moves a span still to do.
    sort_run_list(refs, 1);
    ReferenceSpan *spans = static_cast<ReferenceSpan *>(allocate_block((size_t)refs->count * sizeof(ReferenceSpan)));
    int count = 0;
    for (int i = 0; spans && i < refs->count; ++i) {
        int flag = 0, slot = 0;
        const TextRun *run = get_run_list_item(refs, i);
        if (read_object_ref_run(run, &flag, &slot) && flag == 0 && !find_link_target(text_object, slot))
            spans[count++] = ReferenceSpan{run->start, run->length, slot};
    }
    free_run_list(refs);
    if (!spans) return 0;
    int removed = 0;
    for (int i = 0; i < count; ++i) {
        const ReferenceSpan &span = spans[i];
        if (i > 0 && span.start == spans[i - 1].start) continue;  // one character, several runs
        remove_runs_by_key_at(&rich_text->runs, RICH_TEXT_RUN_KEYS[RUN_KEY_OBJECT_REF], span.start);
        if (span.length > 0) remove_rich_text_range(rich_text, span.start, span.length);
        removed = 1;
    }
    release_block(spans);
    if (!removed) return 1;
    char *markup = nullptr;
    int stored = write_rich_text_markup(rich_text, &markup) && change_text_content(text_object, markup);
    release_block(markup);
    return stored;
}

int move_text_object_references(FigureObject *text_object, int from_slot, int to_slot) {
    const TextData *data = get_text_data(text_object);
    if (!data) return 0;
    if (!data->markup || !*data->markup) return 1;
    RichText *text = create_rich_text();
    if (!text) return 0;
    int stored = 1;
    if (parse_rich_text_markup(text, data->markup) && move_rich_text_references(text, from_slot, to_slot) > 0) {
        char *markup = nullptr;
        stored = write_rich_text_markup(text, &markup) && change_text_content(text_object, markup);
        release_block(markup);
        if (stored && text_object->runtime) text_object->runtime->text_cache_stale = 1;
    }
    free_rich_text(text);
    return stored;
}

// ---------------------------------------------------------------------------
// Values of referenced numbers.

// Decimals by the way a built number was made; -1: those of the number it
// copies.
static const struct {
    int build_code;
    int decimals;
} BUILT_NUMBER_DECIMALS[] = {
    {BUILD_NUMBER_BUILT_COORDINATE_X, 1},         {BUILD_NUMBER_BUILT_COORDINATE_Y, 1},
    {BUILD_NUMBER_BUILT_DISTANCE, 1},             {BUILD_NUMBER_BUILT_LENGTH, 1},
    {BUILD_NUMBER_BUILT_AREA, 1},                 {BUILD_NUMBER_BUILT_VOLUME, 1},
    {BUILD_NUMBER_BUILT_SLOPE, 1},                {BUILD_NUMBER_BUILT_CONTAINER_PROPERTY, 1},
    {BUILD_NUMBER_BUILT_SLIDER_VALUE, 1},         {BUILD_NUMBER_BUILT_EXPRESSION_RESULT, 2},
    {BUILD_NUMBER_BUILT_CALCULATOR_RESULT, 2},    {BUILD_NUMBER_BUILT_COPY_OF_NUMBER, -1},
    {BUILD_NUMBER_BUILT_ANGLE_BY_THREE_POINTS, 0}, {BUILD_NUMBER_BUILT_ANGLE_BY_ARCCIRCLE, 0},
    {BUILD_NUMBER_BUILT_ANGLE_BY_ANGLEMARK, 0},   {BUILD_NUMBER_BUILT_ANGLE_BY_CIRCLESECTOR, 0},
    {BUILD_NUMBER_BUILT_INSIDE_COUNTER, 0},       {BUILD_NUMBER_BUILT_CONDITION_RESULT, 0},
    {BUILD_NUMBER_BUILT_BOOLEAN_NOT, 0},          {BUILD_NUMBER_BUILT_CARDINAL, 0},
    {BUILD_NUMBER_BUILT_MCQ_RESULT, 0},
};
// Decimals of the number-like kinds that are not built numbers.
static const struct {
    int kind;
    int decimals;
} NUMBER_KIND_DECIMALS[] = {
    {KIND_NUMBER_FREE, 8}, {KIND_TEXT_FREE_TEXT_ZONE, 8}, {KIND_SLIDER, 8}, {KIND_NUMBER_FREE_SYMBOLIC, 0},
};
// Anything else that carries a number.
static const int OTHER_NUMBER_DECIMALS = 1;

int get_number_display_decimals(FigureObject *number) {
    // Copies of copies are followed only so far: a chain cannot be a cycle,
    // but a damaged document should not walk forever.
    for (int depth = 0; number && depth < 64; ++depth) {
        if (number->kind != KIND_NUMBER_BUILT) {
            for (const auto &row : NUMBER_KIND_DECIMALS)
                if (row.kind == number->kind) return row.decimals;
            return OTHER_NUMBER_DECIMALS;
        }
        int code = get_object_build_code(number);
        int decimals = OTHER_NUMBER_DECIMALS;
        for (const auto &row : BUILT_NUMBER_DECIMALS)
            if (row.build_code == code) decimals = row.decimals;
        if (decimals >= 0) return decimals;
        number = number->parent_count > 0 && number->parents ? number->parents[0] : nullptr;
    }
    return OTHER_NUMBER_DECIMALS;
}

static int is_condition_number(FigureObject *number) {
    int code = get_object_build_code(number);
    return number->kind == KIND_NUMBER_BUILT &&
           (code == BUILD_NUMBER_BUILT_CONDITION_RESULT || code == BUILD_NUMBER_BUILT_BOOLEAN_NOT);
}

// Adds the Val run of one link target; 1 when none is due.
static int add_value_of(RichText *text, int link_slot, FigureObject *target) {
    if (!target || target->kind == KIND_EXPRESSION) return 1;
    if (!get_number_data(target) && target->kind != KIND_TEXT_FREE_TEXT_ZONE) return 1;
    NumberValue value;
    int decimals = 0;
    if (query_number_record(target, &value)) {
        decimals = get_number_display_decimals(target);
    } else {
        zero_block(sizeof value, &value);
        value.state = NUMBER_INDETERMINATE;
    }
    int boolean = value.unit_class == UNIT_CLASS_BOOLEAN ||
                  (value.state != NUMBER_DEFINED && is_condition_number(target));
    return add_rich_text_value_run(text, link_slot, value.unit_class, value.state, value.cm_power,
                                   value.second_power, decimals, boolean, value.value)
               ? 1
               : 0;
}

int refresh_rich_text_values(FigureObject *text_object, RichText *rich_text) {
    if (!text_object || !rich_text) return 0;
    remove_runs_by_key(&rich_text->runs, RICH_TEXT_RUN_KEYS[RUN_KEY_VALUE]);
    int done = 1;
    for (int i = 0; i < text_object->link_count; ++i)
        done &= add_value_of(rich_text, text_object->links[i].slot, text_object->links[i].target);
    return done;
}

// The Val run of the slot, newest first as the display takes it.
static const TextRun *find_value_run(const RichText *text, int link_slot, NumberDisplay *out) {
    for (const TextRun *run = text->runs; run; run = run->next)
        if (read_value_run(run, out) && out->link_slot == link_slot) return run;
    return nullptr;
}

int read_number_display_text(FigureObject *number, Figure *figure, int localised, char **out_text) {
    if (!out_text) return 0;
    *out_text = nullptr;
    if (!number) return 0;
    FigureObject *shown_by = number->dependant_count > 0 && number->dependants ? number->dependants[0] : nullptr;
    int slot = 0;
    RichText *text = nullptr;
    if (number->kind != KIND_SLIDER && !get_text_data(number) && shown_by && get_text_data(shown_by) &&
        get_link_slot(shown_by, number, &slot))
        text = get_cached_rich_text(figure, shown_by);
    NumberDisplay display;
    // A number no text shows (a slider, a number without its label) has no
    // display text: the caller formats its value its own way, where the
    // figure text's exponent form ("1.5E+002") would show.
    if (!text || !refresh_rich_text_values(shown_by, text) || !find_value_run(text, slot, &display)) return 0;
    display.localised = localised ? 1 : 0;
    *out_text = format_number_text(&display);
    return *out_text ? 1 : 0;
}

char *read_text_object_string(Figure *figure, int unused, FigureObject *text_object) {
    const char *text = get_rich_text_string(get_cached_rich_text(figure, text_object));
    return text ? duplicate_text(text) : nullptr;
}

// Empty only when known to be: without memory to read its markup a text is
// not taken for empty, or ending its edit would delete it. (Damaged markup
// shows nothing, and is empty.)
int is_text_object_empty(Figure *figure, FigureObject *text_object) {
    const TextData *data = get_text_data(text_object);
    if (!data || !data->markup || !*data->markup) return 1;
    if (get_rich_text_string(get_cached_rich_text(figure, text_object))) return 0;
    // The cache may be one that a parse out of memory left empty: the markup
    // is read again aside, and counts only when read without a failure.
    const unsigned long failures = count_allocation_failures();
    RichText *probe = create_rich_text();
    if (probe) parse_rich_text_markup(probe, data->markup);
    const int empty = count_allocation_failures() == failures && !get_rich_text_string(probe);
    free_rich_text(probe);
    return empty;
}

// ---------------------------------------------------------------------------
// Context.

static void copy_colour(double *target, const double *source) {
    for (int i = 0; i < 4; ++i) target[i] = source[i];
}

int init_rich_text_context(FigureObject *text_object, RichText *rich_text, Figure *figure) {
    if (!text_object || !rich_text) return 0;
    RichTextContext *context = rich_text->context;
    if (!context) context = static_cast<RichTextContext *>(alloc_zeroed_block(sizeof(RichTextContext)));
    if (!context) return 0;
    zero_block(sizeof *context, context);
    rich_text->context = context;

    FigureObject *related = nullptr;
    if (text_object->kind == KIND_TEXT_FREE_TEXT_ZONE) {
        context->text_zone = 1;
        context->zone_has_value = get_number_data(text_object) ? 1 : 0;
    } else if (get_displayed_number(text_object, &related)) {
        context->displays_number = 1;
    } else if (get_displayed_expression(text_object, &related)) {
        context->displays_expression = 1;
    } else if (get_label_owner(text_object, &related)) {
        context->labels_object = 1;
    } else if (get_last_number_parent(text_object, &related)) {
        context->last_parent_number = 1;
    }

    static const double BLACK[4] = {0, 0, 0, 1}, WHITE[4] = {1, 1, 1, 1};
    copy_colour(context->pen_color, BLACK);
    copy_colour(context->fill_color, WHITE);
    StoredStyle style;
    if (figure && read_stored_style(text_object, &style)) {
        copy_colour(context->pen_color, style.pen_color);
        copy_colour(context->fill_color, style.fill_color);
        context->filled = style.filled ? 1 : 0;
    }
    return 1;
}

int free_rich_text_context(RichText *rich_text) {
    if (!rich_text) return 0;
    if (rich_text->context) {
        zero_block(sizeof *rich_text->context, rich_text->context);
        release_block(rich_text->context);
        rich_text->context = nullptr;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Drawing and fonts.

static void colour_bytes(const double colour[4], int out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = (int)(colour[i] * 255);
}

static int is_opaque_black(const double colour[4]) {
    return colour[0] == 0 && colour[1] == 0 && colour[2] == 0 && colour[3] == 1;
}

// Every FC run gives way to one over the whole text in the style's pen colour.
static int set_rich_text_color_from_style(RichText *text, const StyleAttributes *style) {
    remove_runs_by_key(&text->runs, RICH_TEXT_RUN_KEYS[RUN_KEY_FORE_COLOR]);
    int rgba[4];
    colour_bytes(style->pen_color, rgba);
    return add_rich_text_fore_color_run(text, 0, count_utf8_chars(text->text), rgba) ? 1 : 0;
}

static int call_draw_slot(Figure *figure, RichText *text, const TextEditorRect *rect, const StyleAttributes *style) {
    FigureRichTextSlot slot = reinterpret_cast<FigureRichTextSlot>(figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT]);
    slot(figure->draw_user_data, &text, rect->x, rect->y, rect->width, rect->height, style);
    return 1;
}

int draw_text_object(Figure *figure, FigureObject *text_object, const StyleAttributes *style) {
    if (!figure || !text_object || !style) return 0;
    if (!figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT]) return 1;
    prepare_text_object_for_drawing(figure, text_object);
    RichText *text = get_cached_rich_text(figure, text_object);
    TextEditorRect rect;
    if (!get_rich_text_string(text) || !text_pixel_rect(figure, text_object, &rect)) return 0;
    // The pen colour is this drawing's: left in the cached text, it would
    // pass for the text's own colour, and a later pen colour (another, or
    // black) would never show.
    const int pen_coloured =
        !find_rich_text_run(text, RICH_TEXT_RUN_KEYS[RUN_KEY_FORE_COLOR]) && !is_opaque_black(style->pen_color);
    if (pen_coloured) set_rich_text_color_from_style(text, style);
    refresh_rich_text_values(text_object, text);
    const int drawn = call_draw_slot(figure, text, &rect, style);
    if (pen_coloured) remove_runs_by_key(&text->runs, RICH_TEXT_RUN_KEYS[RUN_KEY_FORE_COLOR]);
    return drawn;
}

// A new text holding the string in the font, or none (also for a string that
// is not valid UTF-8).
static RichText *plain_text_in_font(const char *string, const char *face, double size) {
    RichText *text = create_rich_text();
    if (!text || !set_rich_text_string(text, string) ||
        !add_rich_text_font_run(text, 0, count_utf8_chars(text->text), face, size)) {
        free_rich_text(text);
        return nullptr;
    }
    return text;
}

int draw_text_string(const StyleAttributes *style, double x, double y, const char *text, Figure *figure) {
    if (!style || !text || !figure) return 0;
    FigureDrawSlot slot = figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT];
    if (!slot) return 1;
    double size = 0;
    const char *face = nullptr;
    get_default_font(figure, &size, &face);
    Point2D at = {x, y};
    TextEditorRect rect;
    if (!box_pixel_rect(figure, &at, 1.0, STRING_BOX_HEIGHT, &rect)) return 0;
    RichText *rich = plain_text_in_font(text, face, size);
    if (!rich) return 0;
    int pen[4], fill[4];
    colour_bytes(style->pen_color, pen);
    colour_bytes(style->fill_color, fill);
    int made = add_rich_text_fore_color_run(rich, 0, count_utf8_chars(rich->text), pen) != nullptr;
    if (made && style->filled)
        made = add_rich_text_color_run(rich, fill, RICH_TEXT_RUN_KEYS[RUN_KEY_BOX_COLOR], 0, 0) != nullptr;
    if (made) call_draw_slot(figure, rich, &rect, style);
    free_rich_text(rich);
    return made ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Editing in place.

// The closure of one edit: the core's half (what is edited) and the half the
// host holds (the notifier, whose owner is this record).
struct TextEditClosure {
    Figure *figure;
    FigureObject *object;
    int object_id;            // so that a deleted object is not taken for another
    TextEditNotifier notifier;
};

static FigureObject *edited_object(const TextEditClosure *closure) {
    Figure *figure = closure->figure;
    FigureObject *object = closure->object;
    return figure && object && figure->edited_text == object && object->id == closure->object_id ? object
                                                                                                  : nullptr;
}

int on_text_edit_box_resized(void *owner, int width, int height) {
    const TextEditClosure *closure = static_cast<const TextEditClosure *>(owner);
    FigureObject *object = closure ? edited_object(closure) : nullptr;
    if (!object || !is_text_resizable(1, closure->figure, object)) return 0;
    return set_box_from_pixels(closure->figure, object, width < MIN_EDIT_BOX_PIXELS ? MIN_EDIT_BOX_PIXELS : width,
                               height < MIN_EDIT_BOX_PIXELS ? MIN_EDIT_BOX_PIXELS : height);
}

void free_text_edit_closure(void *owner) {
    if (!owner) return;
    zero_block(sizeof(TextEditClosure), owner);
    release_block(owner);
}

static TextEditClosure *make_text_edit_closure(Figure *figure, FigureObject *object) {
    TextEditClosure *closure = static_cast<TextEditClosure *>(alloc_zeroed_block(sizeof(TextEditClosure)));
    if (!closure) return nullptr;
    *closure = TextEditClosure{figure, object, object->id,
                               TextEditNotifier{closure, on_text_edit_box_resized, free_text_edit_closure}};
    return closure;
}

// The cache of a glued text showing a number becomes its digits: the value
// is edited, not the reference.
static RichText *take_number_digits(ObjectRuntimeState *state) {
    RichText *digits = copy_rich_text_with_values(state->text_cache);
    if (!digits) return nullptr;
    remove_runs_by_key(&digits->runs, RICH_TEXT_RUN_KEYS[RUN_KEY_OBJECT_REF]);
    free_rich_text(state->text_cache);
    state->text_cache = digits;
    return digits;
}

int open_text_editor_on_object(Figure *figure, FigureObject *text_object) {
    if (!figure || !mark_text_cache_stale(figure, text_object)) return 0;
    RichText *text = get_cached_rich_text(figure, text_object);
    ObjectRuntimeState *state = text_object->runtime;
    if (!text) {
        // No markup yet: the editor starts from an empty text. (A markup
        // that cannot be read gives an empty text, not none: begin_text_edit
        // refuses such a text before it comes here.)
        const char *markup = get_text_data(text_object)->markup;
        if (markup && *markup) return 0;
        text = create_rich_text();
        if (!text) return 0;
        state->text_cache = text;
    }
    TextEditorRect rect;
    if (!text_pixel_rect(figure, text_object, &rect)) return 0;
    FigureObject *number = nullptr;
    if (get_displayed_number(text_object, &number)) {
        // The text was parsed afresh: its values must be in before the
        // references can show them as digits.
        refresh_rich_text_values(text_object, text);
        text = take_number_digits(state);
        if (!text) return 0;
    }
    refresh_rich_text_values(text_object, text);
    if (!get_rich_text_string(text) && !find_rich_text_leading_run(text, RICH_TEXT_RUN_KEYS[RUN_KEY_FONT])) {
        double size = 0;
        const char *face = nullptr;
        get_default_font(figure, &size, &face);
        add_rich_text_font_run(text, 0, 0, face, size);
    }
    if (!init_rich_text_context(text_object, text, figure)) return 0;
    if (text->context->text_zone) {
        text->context->box_x = rect.x;
        text->context->box_y = rect.y;
        text->context->box_width = rect.width;
        text->context->box_height = rect.height;
    }
    TextEditClosure *closure = make_text_edit_closure(figure, text_object);
    int taken = closure && host_begin_text_edit(figure->text_editor, text, &rect, &closure->notifier);
    if (!taken) free_text_edit_closure(closure);
    free_rich_text_context(text);
    return taken ? 1 : 0;
}

int close_text_editor(FigureObject *text_object, int *out_empty, Figure *figure) {
    if (out_empty) *out_empty = 0;
    if (!figure || !text_object || !out_empty) return 0;
    TextEditorCallbacks *table = figure->text_editor;
    if (table && table->end_edit) table->end_edit(table);
    *out_empty = is_text_object_empty(figure, text_object);
    return 1;
}

// The value typed into a text showing a number: a formula without variables
// that evaluates, else indeterminate; a timer takes no truth value.
static void read_typed_value(const char *typed, FigureObject *number, NumberValue *out) {
    zero_block(sizeof *out, out);
    out->state = NUMBER_INDETERMINATE;
    CalcExpression expression;
    calc_init_expression(&expression);
    NumberValue result;
    int count = 0;
    if (calc_parse_expression(typed, &expression) == 1 && expression.tree &&
        calc_get_variable_count(&expression, &count) && count == 0 &&
        calc_evaluate_expression(&expression, nullptr, &result) == 1 &&
        !(result.unit_class == UNIT_CLASS_BOOLEAN && is_timer_object(number)))
        *out = result;
    calc_free_expression(&expression);
}

// 1 when the edited text is the one the editor was given: the number as the
// text shows it, made from the stored markup as take_number_digits makes it.
static int is_shown_number_text(FigureObject *text_object, const char *edited) {
    const char *markup = get_text_data(text_object)->markup;
    RichText *stored = create_rich_text();
    RichText *digits = nullptr;
    if (stored && parse_rich_text_markup(stored, markup) && refresh_rich_text_values(text_object, stored))
        digits = copy_rich_text_with_values(stored);
    const char *shown = digits ? get_rich_text_string(digits) : nullptr;
    const int same = shown && edited && strcmp(shown, edited) == 0;
    free_rich_text(digits);
    free_rich_text(stored);
    return same;
}

// The edited text of a number display becomes "-" referencing the number;
// 0 when the number is not linked from the text. A text given back as it was
// shown leaves the number alone: what the label shows may stand for more
// than it says (a big-scalar text, digits cut to the decimals shown), and
// reading it back would make the number indeterminate or round it.
static int store_typed_number(RichText *edited, FigureObject *text_object, FigureObject *number) {
    if (!is_shown_number_text(text_object, get_rich_text_string(edited))) {
        NumberValue value;
        read_typed_value(get_rich_text_string(edited), number, &value);
        change_number_record(number, &value);
    }
    int slot = 0;
    if (!get_link_slot(text_object, number, &slot)) return 0;
    return replace_rich_text_range(edited, 0, count_utf8_chars(edited->text), "-") &&
           add_rich_text_object_ref(edited, 0, slot);
}

// typed: the editor's text is what the user typed over the shown one, and a
// number's or an expression's label passes it on to what it shows. A text
// the host only laid out again (a box fitted outside an edit) comes back as
// it was given, references and all: read as typed, a label's reference would
// make its number indeterminate.
static int store_editor_text(Figure *figure, FigureObject *text_object, int typed) {
    if (!figure || !get_text_data(text_object)) return 0;
    RichText *edited = create_rich_text();
    if (!edited) return 0;
    // The host builds the text through the core's allocators and cannot say
    // when one failed: a text it could not copy whole (cut short, without
    // its fonts or references, or empty) is not stored over the object's.
    const unsigned long failures = count_allocation_failures();
    host_read_edited_text(edited, figure->text_editor);
    if (count_allocation_failures() != failures) {
        free_rich_text(edited);
        return 0;
    }
    FigureObject *shown = nullptr;
    int keep_going = 1;
    // An emptied label changes neither its number nor its expression: the
    // label goes when the edit ends, and what it showed may stay in use.
    if (typed && get_rich_text_string(edited) && get_displayed_number(text_object, &shown)) {
        keep_going = store_typed_number(edited, text_object, shown);
    } else if (typed && get_rich_text_string(edited) && *get_rich_text_string(edited) &&
               get_displayed_expression(text_object, &shown)) {
        change_expression_text(shown, get_rich_text_string(edited));
    }
    int stored = 0;
    char *markup = nullptr;
    // A markup that could not be written is not stored: the text keeps its
    // content rather than lose it.
    if (keep_going && write_rich_text_markup(edited, &markup) && change_text_content(text_object, markup)) {
        mark_text_cache_dirty(text_object, figure);
        stored = 1;
    }
    release_block(markup);
    free_rich_text(edited);
    if (keep_going) return stored;
    // The value went to a number the text does not reference: the text keeps
    // its content, and its cache loses the digits the editor was given.
    mark_text_cache_dirty(text_object, figure);
    return 1;
}

int read_back_text_editor(Figure *figure, FigureObject *text_object) {
    return store_editor_text(figure, text_object, 1);
}

int apply_edit_box_size_to_text(Figure *figure, FigureObject *text_object, double width, double height) {
    if (!figure || !get_text_data(text_object)) return 0;
    double s = pixel_scale(figure);
    RichText *text = get_cached_rich_text(figure, text_object);
    if (!text || s == 0 || !init_rich_text_context(text_object, text, figure)) return 0;
    double taken[2];
    int fitted = host_fit_text_edit_box(taken, figure->text_editor, text, width * s, height * s);
    free_rich_text_context(text);
    if (fitted != 1 || !set_box_from_pixels(figure, text_object, taken[0], taken[1])) return 0;
    if (figure->edited_text == text_object) return mark_text_cache_stale(figure, text_object);
    // The host laid the text out again to fit it: its wraps come back.
    return store_editor_text(figure, text_object, 0);
}

int rewrap_text_zone(Figure *figure, FigureObject *zone) {
    // While any text is edited the host's fitting works on that edit.
    if (!figure || !is_text_zone_object(zone) || figure->edited_text) return 0;
    RichText *text = get_cached_rich_text(figure, zone);
    TextEditorRect rect;
    if (!get_rich_text_string(text) || !text_pixel_rect(figure, zone, &rect) ||
        !init_rich_text_context(zone, text, figure))
        return 0;
    // The host lays a zone out in the box its context gives, as when it is
    // opened for editing.
    text->context->box_x = rect.x;
    text->context->box_y = rect.y;
    text->context->box_width = rect.width;
    text->context->box_height = rect.height;
    double taken[2];
    int fitted = host_fit_text_edit_box(taken, figure->text_editor, text, rect.width, rect.height);
    free_rich_text_context(text);
    return fitted == 1 ? read_back_text_editor(figure, zone) : 0;
}

int hit_test_text_reference(Figure *figure, FigureObject *text_object, const Point2D *point,
                            FigureObject **out_found) {
    if (out_found) *out_found = nullptr;
    if (!figure || !text_object || !point || !out_found || text_object->link_count == 0) return 0;
    prepare_text_object_layout(text_object, figure);
    RichText *text = get_cached_rich_text(figure, text_object);
    TextEditorRect rect;
    double x = 0, y = 0;
    // In the 3D view the box is where the text shows on the screen: the page
    // point is looked for where it shows too.
    Point2D at = *point;
    project_figure_point(&at, figure);
    if (!text || !text_pixel_rect(figure, text_object, &rect) || !figure_coord_to_pixel(figure, &x, 'x', at.x) ||
        !figure_coord_to_pixel(figure, &y, 'y', at.y))
        return 0;
    Point2D inside = {x - rect.x, y - rect.y};
    int index = host_rich_text_index_at(figure->text_editor, &rect, text, &inside);
    for (const TextRun *run = text->runs; run; run = run->next) {
        int flag = 0, slot = 0;
        if (!read_object_ref_run(run, &flag, &slot) || flag != 0) continue;
        if (index >= run->start && index < run->start + run->length) {
            *out_found = find_link_target(text_object, slot);
            return *out_found ? 1 : 0;
        }
    }
    return 0;
}

int insert_reference_into_editor(FigureObject *referenced, FigureObject *text_object, Figure *figure) {
    if (!referenced || !figure || !get_text_data(text_object)) return 0;
    int slot = 0;
    if (add_object_link(text_object, referenced, &slot) < 0) return 0;
    RichText *reference = create_rich_text();
    int made = reference && set_rich_text_string(reference, "-") && add_rich_text_object_ref(reference, 0, slot) &&
               refresh_rich_text_values(text_object, reference);
    TextEditorCallbacks *table = figure->text_editor;
    if (made && table && table->insert) table->insert(table, reference);
    free_rich_text(reference);
    return made ? 1 : 0;
}

int rebuild_text_value_references(Figure *figure, FigureObject *text_object) {
    if (!figure || !get_text_data(text_object)) return 0;
    if (text_object->link_count == 0) return 1;
    int *slots = static_cast<int *>(allocate_block((size_t)text_object->link_count * sizeof(int)));
    if (!slots) return 0;
    int count = 0;
    for (int i = 0; i < text_object->link_count; ++i)
        if (get_number_data(text_object->links[i].target)) slots[count++] = text_object->links[i].slot;
    double size = 0;
    const char *face = nullptr;
    get_default_font(figure, &size, &face);
    char *markup = count > 0 ? build_reference_list_markup((int)size, face, count, slots) : nullptr;
    release_block(slots);
    if (count > 0 && !markup) return 0;
    int done = change_text_content(text_object, markup) &&
               change_text_size(text_object, REFERENCE_LIST_WIDTH, REFERENCE_LIST_HEIGHT);
    release_block(markup);
    mark_text_cache_stale(figure, text_object);
    text_object->layout_fresh = 0;
    return done;
}
