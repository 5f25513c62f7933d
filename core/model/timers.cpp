// Timer objects (see timers.h): the figure's timer list, the clock tick that
// counts their seconds, and the timer state text kept with undo steps. A timer
// is a free symbolic number, so its value is stored through that kind's store
// and everything built on it is invalidated.
#include "core/model/timers.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/text_editing.h"
#include "core/objects/number_objects.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

int is_timer_object(const FigureObject *object) {
    if (!object || object->kind != KIND_NUMBER_FREE_SYMBOLIC) return 0;
    const char *name = static_cast<const SymbolicNumberData *>(get_object_payload(object))->name;
    return name && strcmp(name, "timer") == 0 ? 1 : 0;
}

int copy_timer_entry(const TimerEntry *source, TimerEntry *destination) {
    if (!source || !destination) return 0;
    *destination = *source;
    return 1;
}

int append_timer_entry(const TimerEntry *entry, int *count, TimerEntry **array) {
    if (!entry || !count || !array || *count < 0) return 0;
    TimerEntry *grown =
        static_cast<TimerEntry *>(reallocate_block(sizeof(TimerEntry) * (size_t)(*count + 1), *array));
    if (!grown) return 0;
    copy_timer_entry(entry, &grown[(*count)++]);
    *array = grown;
    return 1;
}

static TimerEntry *find_timer_entry(Figure *figure, const FigureObject *object) {
    for (int i = 0; i < figure->timer_count; ++i)
        if (figure->timers[i].timer == object) return &figure->timers[i];
    return nullptr;
}

int register_timer(FigureObject *object, Figure *figure) {
    if (!object || !figure || !is_timer_object(object)) return 0;
    if (find_timer_entry(figure, object)) return 1;
    if (object->id == 0 && figure->objects) object_id(figure->objects, object);
    TimerEntry entry = {object, 1, 0.0, 0.0};
    return append_timer_entry(&entry, &figure->timer_count, &figure->timers);
}

int unregister_timer(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    TimerEntry *entry = find_timer_entry(figure, object);
    if (!entry) return 0;
    entry->timer = nullptr;
    figure->timers_need_compaction = 1;
    return 1;
}

int update_timer_list(Figure *figure) {
    if (!figure) return 0;
    if (!figure->timers_built) {
        figure->timers_built = 1;
        // A timer left out for memory is looked for again by the next update.
        for (FigureObject *object = figure->objects ? figure->objects->first : nullptr; object; object = object->next)
            if (is_timer_object(object) && !register_timer(object, figure)) figure->timers_built = 0;
    }
    if (figure->timers_need_compaction) {
        int kept = 0;
        for (int i = 0; i < figure->timer_count; ++i)
            if (figure->timers[i].timer) figure->timers[kept++] = figure->timers[i];
        figure->timer_count = kept;
        if (kept == 0) {
            release_block(figure->timers);
            figure->timers = nullptr;
        }
        figure->timers_need_compaction = 0;
    }
    return 1;
}

// The timer's evaluated value; 0 when it does not read.
static int read_timer_value(FigureObject *timer, double *out_value) {
    *out_value = 0.0;
    const NumberValue *number = get_number_data(timer);
    if (!number || evaluate_object(timer) != 1 || !timer->defined) return 0;
    *out_value = number->value;
    return 1;
}

// A new value keeping the unit. The count is a number again even when the
// timer held none (text typed into its label that did not read), or it would
// show "undefined" for good while it counts.
static int store_timer_value(FigureObject *timer, double value) {
    const NumberValue *current = get_number_data(timer);
    if (!current) return 0;
    NumberValue number = *current;
    number.value = value;
    number.state = NUMBER_DEFINED;
    if (!store_symbolic_number_value(timer, &number)) return 0;
    invalidate_dependants(timer);
    return 1;
}

int has_drawable_timers(Figure *figure) {
    if (!figure) return 0;
    int found = 0;
    for (int i = 0; i < figure->timer_count; ++i) {
        TimerEntry *entry = &figure->timers[i];
        if (!entry->timer) continue;
        if (is_object_in_drawable_layer(figure, entry->timer))
            found = 1;
        else
            entry->restart = 1;
    }
    return found;
}

int set_drawable_timers_value(double value, Figure *figure) {
    if (!figure) return 0;
    for (int i = 0; i < figure->timer_count; ++i) {
        TimerEntry *entry = &figure->timers[i];
        if (!entry->timer || !is_object_in_drawable_layer(figure, entry->timer)) continue;
        store_timer_value(entry->timer, value);
        entry->restart = 1;
    }
    return 1;
}

int set_timer_value(double value, FigureObject *timer, Figure *figure) {
    if (!timer || !figure) return 0;
    TimerEntry *entry = find_timer_entry(figure, timer);
    const NumberValue *current = get_number_data(timer);
    if (!entry || !current) return 0;
    NumberValue number = *current;
    number.value = value;
    number.state = NUMBER_DEFINED;
    if (!store_symbolic_number_value(timer, &number)) return 0;
    invalidate_dependants(timer);
    entry->restart = 1;
    return 1;
}

// The timer shown by the text being edited in place: it stands still while
// its digits are being typed over.
static FigureObject *held_timer(Figure *figure) {
    FigureObject *text = figure->edited_text;
    if (!is_text_editing(figure) || !text || text->parent_count != 1 || !text->parents) return nullptr;
    return is_timer_object(text->parents[0]) ? text->parents[0] : nullptr;
}

int tick_timers(Figure *figure, double time_ms) {
    if (!figure) return -1;
    update_timer_list(figure);
    if (figure->timer_mode == TIMER_MODE_STOP) return 0;
    int restart_all = figure->timer_mode == TIMER_MODE_START;
    FigureObject *held = held_timer(figure);
    int changed = 0;
    for (int i = 0; i < figure->timer_count; ++i) {
        TimerEntry *entry = &figure->timers[i];
        FigureObject *timer = entry->timer;
        if (!timer) {
            figure->timers_need_compaction = 1;
            continue;
        }
        if (!is_object_in_drawable_layer(figure, timer) || timer == held || (timer->flags & STATE_TIMER_FROZEN)) {
            entry->restart = 1;
            continue;
        }
        double current = 0.0;
        int reads = read_timer_value(timer, &current);
        if (entry->restart == 1 || restart_all) {
            entry->start_time = time_ms;
            entry->restart = 0;
            entry->base_value = floor(current);
            continue;
        }
        if (!(time_ms - entry->start_time > 0.0)) continue;
        double value = floor((time_ms - entry->start_time) * 0.001 + entry->base_value);
        if (!reads || value != current) {
            if (store_timer_value(timer, value)) changed = 1;
        }
    }
    figure->timer_mode = TIMER_MODE_RUN;
    return changed;
}

static const char *const g_timer_mode_words[] = {"stop", "start", "run"};

int write_timer_state(Figure *figure, char **out_text) {
    if (out_text) *out_text = nullptr;
    if (!figure || !out_text) return 0;
    update_timer_list(figure);
    if (!figure->timers) return 1;
    int mode = figure->timer_mode;
    if (mode < TIMER_MODE_STOP || mode > TIMER_MODE_RUN) mode = TIMER_MODE_RUN;
    StringBuffer buffer;
    if (!init_string_buffer(&buffer, 64)) return 0;
    int ok = append_to_string_buffer("timerMode=", &buffer) &&
             append_to_string_buffer(g_timer_mode_words[mode], &buffer);
    for (int i = 0; ok && i < figure->timer_count; ++i) {
        FigureObject *timer = figure->timers[i].timer;
        double value = 0.0;
        // A value that is no real number could not be read back.
        if (!timer || timer->id == 0 || !read_timer_value(timer, &value) || !isfinite(value)) continue;
        // A value one decimal would round (a script's, kept by a still
        // timer) is written with the digits that read it back, or an undo
        // would change it.
        char number[400];  // room for the longest finite value written with %.1lf
        const int written = format_tenths_or_exact(number, sizeof number, value);
        if (written < 0 || (size_t)written >= sizeof number) continue;
        char pair[420];
        int length = format_c_locale(pair, sizeof pair, ",(%d,%s)", timer->id, number);
        if (length < 0 || (size_t)length >= sizeof pair) continue;
        ok = append_to_string_buffer(pair, &buffer);
    }
    if (!ok) {
        free_string_buffer(&buffer);
        return 0;
    }
    *out_text = buffer.data;
    return 1;
}

static int is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads a whole integer that fills [start, end), blanks allowed around it.
static int read_whole_id(const char *start, const char *end, int *out_id) {
    char *stop = nullptr;
    errno = 0;
    long id = strtol(start, &stop, 10);
    if (stop == start || stop > end || errno == ERANGE || id < INT_MIN || id > INT_MAX) return 0;
    while (stop < end && is_blank(*stop)) ++stop;
    if (stop != end) return 0;
    *out_id = (int)id;
    return 1;
}

// Reads a finite real in the C locale that fills [start, end).
static int read_whole_real(const char *start, const char *end, double *out_value) {
    char *stop = nullptr;
    double value = parse_c_locale_double(start, &stop);
    if (stop == start || stop > end || !isfinite(value)) return 0;
    while (stop < end && is_blank(*stop)) ++stop;
    if (stop != end) return 0;
    *out_value = value;
    return 1;
}

static const char *skip_separators(const char *cursor) {
    while (*cursor == ',' || is_blank(*cursor)) ++cursor;
    return cursor;
}

// Walks a timer state text: an optional "timerMode=" with its word, then
// "(id,value)" pairs separated by commas. *out_mode is -1 when the text names
// no mode. With a figure, each pair's value goes to the timer of that id as it
// is read; without one the text is only checked. 0 for a text cut short or
// garbled. Nothing is allocated, so that a value read back after an undo
// cannot be lost for memory.
static int walk_timer_state(const char *text, int *out_mode, Figure *figure) {
    *out_mode = -1;
    const char *cursor = skip_separators(text);
    static const char key[] = "timerMode";
    if (strncmp(cursor, key, sizeof key - 1) == 0) {
        cursor += sizeof key - 1;
        if (*cursor == '=') ++cursor;
        for (int mode = TIMER_MODE_STOP; mode <= TIMER_MODE_RUN && *out_mode < 0; ++mode) {
            size_t length = strlen(g_timer_mode_words[mode]);
            if (strncmp(cursor, g_timer_mode_words[mode], length) == 0) {
                *out_mode = mode;
                cursor += length;
            }
        }
        if (*out_mode < 0) return 0;
    }
    for (cursor = skip_separators(cursor); *cursor; cursor = skip_separators(cursor)) {
        const char *comma = *cursor == '(' ? strchr(cursor + 1, ',') : nullptr;
        const char *close = comma ? strchr(comma + 1, ')') : nullptr;
        int id = 0;
        double value = 0.0;
        if (!close || !read_whole_id(cursor + 1, comma, &id) || !read_whole_real(comma + 1, close, &value))
            return 0;
        cursor = close + 1;
        if (!figure || id == 0) continue;
        TimerEntry *listed = nullptr;
        for (int j = 0; j < figure->timer_count && !listed; ++j)
            if (figure->timers[j].timer && figure->timers[j].timer->id == id) listed = &figure->timers[j];
        if (listed) {
            store_timer_value(listed->timer, value);
            listed->restart = 1;
            continue;
        }
        // A timer that memory kept out of the list is found in the figure; it
        // counts afresh once it is listed.
        for (FigureObject *object = figure->objects ? figure->objects->first : nullptr; object; object = object->next) {
            if (object->id != id || !is_timer_object(object)) continue;
            store_timer_value(object, value);
            break;
        }
    }
    return 1;
}

int read_timer_state(const char *text, Figure *figure) {
    if (!figure) return 0;
    if (!text) return 1;
    int mode = -1;
    if (!walk_timer_state(text, &mode, nullptr)) return 0;
    if (mode >= 0) figure->timer_mode = mode;
    update_timer_list(figure);
    walk_timer_state(text, &mode, figure);
    return 1;
}
