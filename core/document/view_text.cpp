// The view text, and the writer and reader of the combined figure and view
// text in memory (see view_text.h).
#include "core/document/view_text.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/pick_table.h"
#include "core/base/figure_numbers.h"
#include "core/document/figure_text_reader.h"
#include "core/document/figure_text_writer.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/point_objects.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/kind_dispatch.h"
#include "core/model/selection_sets.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/graph/kind_rows.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/tools/tool_state.h"
#include "core/graph/object_lists.h"

#include <math.h>
#include <stdlib.h>
#include <limits.h>
#include <string.h>

namespace {

const char kViewStartTag[] = "<cg_view version=\"1.0.1\" format=\"1.0\">";
const char kViewEndTag[] = "</cg_view>";
// A view statement or tag reaching this length is damage.
const int VIEW_STATEMENT_LIMIT = 1023;
const int LINE_BUFFER_MINIMUM = 128;
const int BYTES_PER_OBJECT_ESTIMATE = 64;

const FigureWriteOptions kDocumentOptions = {0, 1, 1, 0, 0, 0};

// The object states in writing order: long name, short name, flag.
struct StateRow {
    const char *long_name;
    const char *short_name;
    uint32_t flag;
};

constexpr StateRow kStateRows[] = {
    {"select", "s00", STATE_SELECTED},
    {"mask", "s01", STATE_HIDDEN},
    {"ghost", "s02", STATE_GHOST},
    {"movelock", "s04a", STATE_MOVE_LOCKED},
    {"editlock", "s04b", STATE_EDIT_LOCKED},
    {"freeze_timer", "s09", STATE_TIMER_FROZEN},
    {"animate", "s03", STATE_ANIMATED},
    {"template", "s06", STATE_TEMPLATE},
    {"tangram", "s07", STATE_TANGRAM},
    {"blockpattern", "s08", STATE_BLOCK_PATTERN},
    {"uniform", "s05", STATE_UNIFORM},
    {"score", "s12", STATE_SCORE},
};

constexpr uint32_t row_flags(void) {
    uint32_t flags = 0;
    for (const StateRow &row : kStateRows) flags |= row.flag;
    return flags;
}
// Every flag a state row writes; the animation row also looks at the runtime.
constexpr uint32_t kStateRowFlags = row_flags();

// The names the reader accepts besides those of kStateRows.
struct StateAlias {
    const char *name;
    uint32_t flag;
    int on;
};

const StateAlias kStateAliases[] = {
    {"lock", STATE_MOVE_LOCKED, 1},   {"unlock", STATE_MOVE_LOCKED, 0}, {"shrink", STATE_UNIFORM, 1},
    {"unmask", STATE_HIDDEN, 0},      {"s10", STATE_HIDDEN, 0},         {"moveunlock", STATE_MOVE_LOCKED, 0},
    {"s11", STATE_MOVE_LOCKED, 0},
};

// The mode statements after set_pickinterior_mode, in writing order.
const char *const kModeStatements[] = {
    "set_pickhollow_mode",         "set_freerotation_mode",      "set_blockmagnetization_mode",
    "set_displaytooltip_mode",     "set_selectionrect_mode",     "set_dragfigure_mode",
    "set_calc_exp_togglebtn_mode", "set_calc_exp_dpyvalues_mode", "set_edittext_oneclick_mode",
    "set_uncheck_qcmbutton_onclick_mode", "set_move_lock_active_mode", "set_edit_lock_active_mode",
};

// Older spellings of mode statements.
struct ModeAlias {
    const char *name;
    const char *statement;
};

const ModeAlias kModeAliases[] = {
    {"set_animationmode", "set_animation_mode"},
    {"set_pickinteriormode", "set_pickinterior_mode"},
    {"set_pickhollowmode", "set_pickhollow_mode"},
};

// ---------------------------------------------------------------------------
// Writing.

// The line buffer the pieces are appended to; long keywords end each piece
// with CR LF.
struct LineSink {
    StringBuffer text;
    int line_ends;
};

int append_text_line_sized(const char *piece, int length, void *data) {
    LineSink *sink = static_cast<LineSink *>(data);
    StringBuffer *text = &sink->text;
    const int end_length = sink->line_ends ? 2 : 0;
    // The piece and its line end in one copy; the buffer is sized ahead,
    // so it nearly always has the room already.
    if (!(text->data && length >= 0 && length + end_length < text->capacity - text->length) &&
        !reserve_string_buffer(text, length + end_length))
        return 0;
    char *at = text->data + text->length;
    if (length > 0) memcpy(at, piece, (size_t)length);
    memcpy(at + length, "\r\n", (size_t)end_length);
    text->length += length + end_length;
    text->data[text->length] = '\0';
    return 1;
}

int append_text_line(const char *piece, void *data) {
    return append_text_line_sized(piece, piece ? (int)strlen(piece) : 0, data);
}

int emit(ViewTextSink sink, void *data, const char *piece) { return sink(piece, data) == 1; }

struct WriterFilterData {
    Figure *figure;
    int selected_only;
    int tool_in_progress;  // asked once: no tool step runs while a text is written
    // The last solid or net whose facets were judged, and whether any of
    // them is selected: the facets of one solid follow one another.
    const FigureObject *judged_solid;
    int judged_selected;
};

// 1 when the solid or net is selected or one of its facets is.
int has_selected_facet(WriterFilterData *data, const FigureObject *solid) {
    if (solid->flags & STATE_SELECTED) return 1;
    if (data->judged_solid == solid) return data->judged_selected;
    int selected = 0;
    for (int i = 0; i < solid->dependant_count && !selected; ++i) {
        const FigureObject *dependant = solid->dependants[i];
        selected = dependant && is_facet_kind(dependant->kind) && (dependant->flags & STATE_SELECTED);
    }
    data->judged_solid = solid;
    data->judged_selected = selected;
    return selected;
}

// 1 when one of the object's own vertex points is selected: a vertex picked
// alone stands for the line, polygon, arc or sector it belongs to, which
// deleting it takes along, so a cut must copy that object with it.
int has_selected_vertex(const FigureObject *object) {
    for (int i = 0; i < object->dependant_count; ++i) {
        const FigureObject *dependant = object->dependants[i];
        if (dependant && (dependant->flags & STATE_SELECTED) && is_vertex_kind(dependant->kind) &&
            dependant->parent_count > 0 && dependant->parents[0] == object)
            return 1;
    }
    return 0;
}

// Whether a copy of the selection takes the object as chosen (not only as
// what a chosen object needs).
int is_chosen_for_copy(WriterFilterData *data, FigureObject *object) {
    if (is_vertex_kind(object->kind) && object->parent_count > 0) {
        const FigureObject *owner = object->parents[0];
        return (owner->flags & STATE_SELECTED) || has_selected_vertex(owner) ? 1 : 0;
    }
    if (object->flags & STATE_SELECTED) return 1;
    if (has_selected_vertex(object)) return 1;
    // A face picked on a solid or net brings the whole solid along, and the
    // solid its every face: one face alone would paste a solid whose other
    // faces are there but never drawn (deleting a face takes its solid too).
    if (is_facet_kind(object->kind) && object->parent_count > 0 && object->parents[0] &&
        is_solid_or_net_kind(object->parents[0]->kind))
        return has_selected_facet(data, object->parents[0]);
    return 0;
}

int accept_for_write(FigureObject *object, void *user_data) {
    WriterFilterData *data = static_cast<WriterFilterData *>(user_data);
    if ((object->flags & STATE_GHOST) && object->parent_count == 0 && object->dependant_count == 0) return 0;
    if (object->kind == KIND_CALCULATOR) return 0;
    // Objects the construction in progress has made are not the user's yet;
    // an existing object it only holds as a candidate still is.
    if (data->tool_in_progress && is_tool_made(object)) return 0;
    if (!data->selected_only) return 1;
    return is_chosen_for_copy(data, object);
}

int writer_size_slot(const FigureWriteOptions *options) {
    if (options->selected_only) return 0;
    return options->short_keywords ? 1 : 2;
}

} // namespace

int is_copied_as_chosen(FigureObject *object) {
    if (!object) return 0;
    WriterFilterData data = {nullptr, 1, 0, nullptr, 0};
    return is_chosen_for_copy(&data, object);
}

int write_object_states(FigureObject *object, Figure *figure, int short_flag, int selection_flag,
                        ViewTextSink sink, void *data) {
    if (!object || !figure || !sink || object->file_id <= 0) return 0;
    char line[256];
    // Most objects carry no state: their rows are passed over at once.
    const int stated = (object->flags & kStateRowFlags) ||
                       (object->runtime && animation_records_alive() && object->runtime->animation);
    for (const StateRow &row : kStateRows) {
        if (!stated) break;
        const char *name = short_flag ? row.short_name : row.long_name;
        if (row.flag == STATE_ANIMATED) {
            // An animated point whose speed was never set is written with
            // the settings it runs with, so that it is read back animated.
            if (!(object->flags & STATE_ANIMATED) && (!object->runtime || !object->runtime->animation)) continue;
            AnimationParameters parameters;
            get_animation_parameters(&parameters, object, figure);
            char speed[FIGURE_NUMBER_SIZE];
            format_figure_number(parameters.speed, nullptr, speed);
            format_c_locale(line, sizeof line, "%s(%d,%s,%s,%d,%d);", name, object->file_id, speed,
                            parameters.unit == 1 ? "rpm" : "cms", parameters.direction ? 1 : 0,
                            (object->flags & STATE_ANIMATED) ? 1 : 0);
            if (!emit(sink, data, line)) return 0;
            continue;
        }
        if (!(object->flags & row.flag)) continue;
        if (row.flag == STATE_SELECTED && !selection_flag) continue;
        format_c_locale(line, sizeof line, "%s(%d);", name, object->file_id);
        if (!emit(sink, data, line)) return 0;
    }
    // A facet shown or movable under its hidden or locked solid or net, and a
    // label shown beside its hidden owner, say so: reading the owner's state
    // gives them its own.
    // The kind is asked first: the owner is fetched only for the few kinds it matters to.
    const int owned = object->parent_count > 0 && (is_facet_kind(object->kind) || object->kind == KIND_TEXT_GLUE);
    FigureObject *owner = owned ? object->parents[0] : nullptr;
    const int facet = owner && is_facet_kind(object->kind);
    const int label = owner && object->kind == KIND_TEXT_GLUE;
    if ((facet || label) && (owner->flags & STATE_HIDDEN) && !(object->flags & STATE_HIDDEN)) {
        format_c_locale(line, sizeof line, "%s(%d);", short_flag ? "s10" : "unmask", object->file_id);
        if (!emit(sink, data, line)) return 0;
    }
    if (facet && (owner->flags & STATE_MOVE_LOCKED) && !(object->flags & STATE_MOVE_LOCKED)) {
        format_c_locale(line, sizeof line, "%s(%d);", short_flag ? "s11" : "moveunlock", object->file_id);
        if (!emit(sink, data, line)) return 0;
    }
    return 1;
}

int write_view_statements(Figure *figure, ViewTextSink sink, void *data) {
    if (!figure || !sink) return 0;
    char line[512];
    for (int i = 0; i < figure->layer_count; ++i) {
        const LayerEntry &layer = figure->layers[i];
        char words[64] = "";
        static const char *const names[3] = {"active", "pickable", "drawable"};
        for (int bit = 0; bit < 3; ++bit)
            if (layer.flags & (1 << bit)) {
                if (words[0]) strcat(words, "|");
                strcat(words, names[bit]);
            }
        format_c_locale(line, sizeof line, "add_layer(%d,%s);", layer.id, words[0] ? words : "none");
        if (!emit(sink, data, line)) return 0;
    }
    char a[FIGURE_NUMBER_SIZE], b[FIGURE_NUMBER_SIZE], c[FIGURE_NUMBER_SIZE], d[FIGURE_NUMBER_SIZE];
    format_figure_number(figure->zoom, nullptr, a);
    format_c_locale(line, sizeof line, "set_scale(%s);", a);
    if (!emit(sink, data, line)) return 0;
    format_c_locale(line, sizeof line, "set_origin(%d,%d);", figure->origin_x, figure->origin_y);
    if (!emit(sink, data, line)) return 0;
    format_c_locale(line, sizeof line, "set_size(%d,%d);", figure->width, figure->height);
    if (!emit(sink, data, line)) return 0;
    format_figure_number(figure->back_color[0], "%.6lf", a);
    format_figure_number(figure->back_color[1], "%.6lf", b);
    format_figure_number(figure->back_color[2], "%.6lf", c);
    format_figure_number(figure->back_color[3], "%.6lf", d);
    format_c_locale(line, sizeof line, "set_backcolor(%s,%s,%s,%s);", a, b, c, d);
    if (!emit(sink, data, line)) return 0;
    format_c_locale(line, sizeof line, "set_animation_mode(%d);", figure->animation_mode ? 1 : 0);
    if (!emit(sink, data, line)) return 0;
    format_c_locale(line, sizeof line, "set_timer_mode(%d);", figure->timer_mode ? 1 : 0);
    if (!emit(sink, data, line)) return 0;
    int pick = figure->modes.pick_interior;
    if (pick >= 0 && pick <= 2) {
        static const char *const words[3] = {"none", "all", "top"};
        format_c_locale(line, sizeof line, "set_pickinterior_mode(%s);", words[pick]);
    } else {
        format_c_locale(line, sizeof line, "set_pickinterior_mode(%d);", pick);
    }
    if (!emit(sink, data, line)) return 0;
    for (const char *statement : kModeStatements) {
        int value = 0;
        get_figure_mode_by_statement(figure, statement, &value);
        format_c_locale(line, sizeof line, "%s(%d);", statement, value ? 1 : 0);
        if (!emit(sink, data, line)) return 0;
    }
    return 1;
}

namespace {

// The states of the written objects, from every object of the list in list
// order: the array lets the objects ahead be fetched early, where a walk of
// the list would wait on each object for the address of the next.
// *out_ascending is 0 when the file ids do not ascend in list order (nothing
// is written then); in_order: the writer found they do. Otherwise
// *flags_seen gets the flags of every object added.
int write_listed_states(FigureObject *const *listed, int count, int in_order, Figure *figure,
                        const FigureWriteOptions *options, ViewTextSink sink, void *data, int *out_ascending,
                        uint32_t *flags_seen) {
    *out_ascending = 0;
    int highest = 0;
    for (int i = 0; !in_order && i < count; ++i) {
        if (i + 8 < count) __builtin_prefetch(&listed[i + 8]->file_id);
        const int id = listed[i]->file_id;
        if (id <= 0) continue;
        if (id <= highest) return 1;
        highest = id;
    }
    *out_ascending = 1;
    const int animations = animation_records_alive();
    for (int i = 0; i < count; ++i) {
        // Flags, kind and file id lie on different lines of the header.
        if (i + 8 < count) fetch_object_header(listed[i + 8]);
        if (animations && i + 4 < count && listed[i + 4]->file_id > 0 && listed[i + 4]->runtime)
            __builtin_prefetch(listed[i + 4]->runtime);
        *flags_seen |= listed[i]->flags;
        if (listed[i]->file_id > 0 &&
            !write_object_states(listed[i], figure, options->short_keywords, options->selection_states, sink, data))
            return 0;
    }
    return 1;
}

// 1 when write_object_states may write a line for the object: a state flag,
// an animation, or a facet or label whose owner's state may be written for it.
int may_write_object_states(const FigureObject *object) {
    return (object->flags & kStateRowFlags) ||
           (object->runtime && animation_records_alive() && object->runtime->animation) ||
           (object->parent_count > 0 && (is_facet_kind(object->kind) || object->kind == KIND_TEXT_GLUE));
}

// As write_view_text, with the list's objects in list order when the figure
// text writer gathered them (none: the list is walked), and whether it wrote
// them in that order (write_figure_text_listed). *out_flags (may be none):
// the union of the flags of the listed objects when the walk over them read
// them all, else every bit.
int write_view_text_listed(Figure *figure, const FigureWriteOptions *options, ViewTextSink sink, void *data,
                           FigureObject *const *listed, int listed_count, int in_order,
                           const FigureWriteNotes *notes, uint32_t *out_flags) {
    if (out_flags) *out_flags = ~0u;
    if (!figure || !figure->objects || !sink) return 0;
    if (!options) options = &kDocumentOptions;
    if (!emit(sink, data, kViewStartTag)) return 0;
    // The figure writer noted the objects that may have a state, in list
    // order, which is file-id order here: only they are fetched again.
    if (listed && listed_count == figure->objects->count && in_order && notes && notes->complete &&
        notes->wanted == may_write_object_states) {
        for (int i = 0; i < notes->gathered_count; ++i)
            if (!write_object_states(notes->gathered[i], figure, options->short_keywords, options->selection_states,
                                     sink, data))
                return 0;
        if (out_flags) *out_flags = notes->flags;
        if (options->view_statements && !write_view_statements(figure, sink, data)) return 0;
        return emit(sink, data, kViewEndTag);
    }
    // In file-id order, the order the reader meets the objects in. The
    // writer usually numbers the objects in list order: no table then.
    if (listed && listed_count == figure->objects->count) {
        int ascending = 0;
        uint32_t flags_seen = 0;
        if (!write_listed_states(listed, listed_count, in_order, figure, options, sink, data, &ascending,
                                 &flags_seen))
            return 0;
        if (ascending) {
            if (out_flags) *out_flags = flags_seen;
            if (options->view_statements && !write_view_statements(figure, sink, data)) return 0;
            return emit(sink, data, kViewEndTag);
        }
    }
    int highest = 0;
    int ascending = 1;
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        if (object->file_id > 0) {
            if (object->file_id <= highest) ascending = 0;
            else highest = object->file_id;
        }
    if (ascending) {
        int ok = 1;
        for (FigureObject *object = figure->objects->first; ok && object; object = object->next)
            if (object->file_id > 0)
                ok = write_object_states(object, figure, options->short_keywords, options->selection_states, sink, data);
        if (!ok) return 0;
        if (options->view_statements && !write_view_statements(figure, sink, data)) return 0;
        return emit(sink, data, kViewEndTag);
    }
    FigureObject **by_id = nullptr;
    if (highest > 0) {
        by_id = static_cast<FigureObject **>(allocate_cleared(sizeof(FigureObject *) * (size_t)(highest + 1)));
        if (!by_id) return 0;
        for (FigureObject *object = figure->objects->first; object; object = object->next)
            if (object->file_id > 0) by_id[object->file_id] = object;
    }
    int ok = 1;
    for (int id = 1; ok && id <= highest; ++id)
        if (by_id[id])
            ok = write_object_states(by_id[id], figure, options->short_keywords, options->selection_states, sink, data);
    release_block(by_id);
    if (!ok) return 0;
    if (options->view_statements && !write_view_statements(figure, sink, data)) return 0;
    return emit(sink, data, kViewEndTag);
}

} // namespace

int write_view_text(Figure *figure, const FigureWriteOptions *options, ViewTextSink sink, void *data) {
    return write_view_text_listed(figure, options, sink, data, nullptr, 0, 0, nullptr, nullptr);
}

int write_figure_buffer(Figure *figure, const FigureWriteOptions *options, int *out_length,
                        char **out_buffer) {
    FigureObject **listed = nullptr;
    int count = 0;
    int ok = write_figure_buffer_listed(figure, options, out_length, out_buffer, &listed, &count, nullptr);
    release_block(listed);
    return ok;
}

int write_figure_buffer_listed(Figure *figure, const FigureWriteOptions *options, int *out_length,
                               char **out_buffer, FigureObject ***out_listed, int *out_count, uint32_t *out_flags) {
    *out_listed = nullptr;
    *out_count = 0;
    if (out_flags) *out_flags = ~0u;
    if (out_length) *out_length = 0;
    if (out_buffer) *out_buffer = nullptr;
    if (!figure || !figure->objects || !out_length || !out_buffer) return 0;
    // An image showing the media tool's held item is written with its own
    // file and size; the next move shows the held item again.
    apply_pending_media(figure->tool_state);
    if (!options) options = &kDocumentOptions;
    ObjectList *list = figure->objects;

    int slot = writer_size_slot(options);
    LineSink sink;
    sink.line_ends = options->short_keywords ? 0 : 1;
    // The last write of the same kind gives the size; before the first, a
    // large figure takes about this much per object, where growing by steps
    // would move the whole text about twenty times.
    const int last_size = figure->writer_sizes[slot];
    const int estimate = list->count < INT_MAX / BYTES_PER_OBJECT_ESTIMATE ? list->count * BYTES_PER_OBJECT_ESTIMATE : 0;
    int hint = (last_size > 0 ? last_size : estimate) + LINE_BUFFER_MINIMUM;
    if (!init_string_buffer(&sink.text, hint > LINE_BUFFER_MINIMUM ? hint : LINE_BUFFER_MINIMUM) || !sink.text.data)
        return 0;

    int saved[FIGURE_WRITER_SWITCH_COUNT];
    for (int i = 0; i < FIGURE_WRITER_SWITCH_COUNT; ++i) saved[i] = list->writer_switches[i];
    list->writer_switches[WRITER_SHORT_KEYWORDS] = options->short_keywords ? 1 : 0;
    list->writer_switches[WRITER_TIMER_VALUES] = options->timer_values ? 1 : 0;
    list->writer_switches[WRITER_USER_CHANGE_VALUES] = options->user_change_values ? 1 : 0;
    list->writer_switches[WRITER_SELECTION_COPY] = options->selected_only ? 1 : 0;
    WriterFilterData filter_data = {figure, options->selected_only ? 1 : 0, is_tool_in_progress(figure), nullptr, 0};
    ObjectFilter filter = {accept_for_write, &filter_data};
    FigureObject **listed = nullptr;
    int listed_count = 0, in_order = 0;
    FigureWriteNotes notes = {may_write_object_states, nullptr, 0, 0, 0};
    int ok =
        write_figure_text_listed_sized(append_text_line, append_text_line_sized, &sink, list, &filter, &listed,
                                       &listed_count, &in_order, &notes) == 1 &&
        write_view_text_listed(figure, options, append_text_line, &sink, listed, listed_count, in_order, &notes,
                               out_flags) == 1;
    release_block(notes.gathered);
    for (int i = 0; i < FIGURE_WRITER_SWITCH_COUNT; ++i) list->writer_switches[i] = saved[i];
    if (!ok) {
        release_block(listed);
        free_string_buffer(&sink.text);
        return 0;
    }
    *out_listed = listed;
    *out_count = listed ? listed_count : 0;
    trim_string_buffer(&sink.text);
    figure->writer_sizes[slot] = sink.text.length;
    *out_length = sink.text.length;
    *out_buffer = sink.text.data;
    return 1;
}

// ---------------------------------------------------------------------------
// Reading.

namespace {

// File id -> object for the objects of the last figure text read.
struct ViewReadContext {
    Figure *figure;
    FigureObject **by_file_id;   // owned; none: search the list
    int capacity;
    uint32_t *written;           // owned, by file id: the states the text gives each object
    int checking;                // 1: statements are parsed, nothing is set
    int init_runtime;            // 1: the walk that indexes the objects gives each its runtime state
    int finish_objects;          // 1: that walk also does the figure read's closing work (finish_read_object)
    // The objects whose restored states may differ from those written: those
    // the walk found carrying any, and every object whose flags changed while
    // the statements were applied. An object written with a state got it from
    // a statement, so it is one of them.
    FlagChangeLog touched;
};

// States that rules tie to those of other objects (a solid's facets, a
// polygon's edges, a point's label, the numbers under a locked result, no
// selection of a hidden object, no animation of the corners of a template):
// each object read gets back exactly its own.
const uint32_t kRestoredStates =
    STATE_SELECTED | STATE_HIDDEN | STATE_GHOST | STATE_MOVE_LOCKED | STATE_EDIT_LOCKED | STATE_ANIMATED;

FigureObject *find_view_object(const ViewReadContext *c, int file_id) {
    if (file_id <= 0) return nullptr;
    if (c->by_file_id) return file_id < c->capacity ? c->by_file_id[file_id] : nullptr;
    for (FigureObject *object = c->figure->objects->first; object; object = object->next)
        if (object->file_id == file_id) return object;
    return nullptr;
}

int init_runtime_visitor(FigureObject *object, void *figure);

// The objects from `object` on take the figure's list as their owner.
void adopt_objects_from(FigureObject *object, ObjectList *list) {
    for (; object; object = object->next) object->owner = list;
}

int build_file_id_index(ViewReadContext *c) {
    // One walk: the table grows as higher ids come (the reader's ids mostly
    // come in order), as each walk of a large figure costs a memory fetch per object.
    // With init_runtime the objects have just been moved into the figure's
    // list, and the walk also makes them its own. The objects ahead are
    // asked for through the pick table: the walk waits on memory otherwise.
    ObjectList *list = c->figure->objects;
    int walked = 0;
    for (FigureObject *object = list->first; object; object = object->next) {
        fetch_pick_slot_walk_fields(list, walked++ + PICK_FETCH_AHEAD);
        if (c->init_runtime) {
            object->owner = list;
            if (c->finish_objects) finish_read_object(object);
            init_runtime_visitor(object, c->figure);
        }
        int id = object->file_id;
        if (id <= 0) continue;
        if (id >= c->capacity) {
            // A whole list just read is numbered 1..count: one allocation
            // then; a paste numbers only its own objects.
            int capacity = c->capacity ? c->capacity * 2 : c->init_runtime ? list->count + 1 : 256;
            if (capacity < 256) capacity = 256;
            while (capacity <= id) capacity *= 2;
            FigureObject **objects = static_cast<FigureObject **>(
                reallocate_block(sizeof(FigureObject *) * (size_t)capacity, c->by_file_id));
            if (objects) c->by_file_id = objects;
            uint32_t *written =
                static_cast<uint32_t *>(reallocate_block(sizeof(uint32_t) * (size_t)capacity, c->written));
            if (written) c->written = written;
            if (!objects || !written) return 0;
            for (int i = c->capacity; i < capacity; ++i) {
                c->by_file_id[i] = nullptr;
                c->written[i] = 0;
            }
            c->capacity = capacity;
        }
        // The first object with an id keeps it, as the list search would find.
        if (c->by_file_id[id]) continue;
        c->by_file_id[id] = object;
        if (object->flags & kRestoredStates) append_flag_change(&c->touched, object);
    }
    return 1;
}

char *trim_text(char *text) {
    while (*text == ' ') ++text;
    size_t n = strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    return text;
}

// Cuts "a,b,c" in place into at most `limit` trimmed fields; the count.
int split_fields(char *text, char **fields, int limit) {
    int count = 0;
    char *start = text;
    for (char *p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            int end = *p == '\0';
            *p = '\0';
            if (count == limit) return limit + 1;
            fields[count++] = trim_text(start);
            if (end) break;
            start = p + 1;
        }
    }
    return count;
}

int field_int(const char *text, int *out) {
    char *end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < -2147483647L || value > 2147483647L) return 0;
    *out = (int)value;
    return 1;
}

int field_number(const char *text, double *out) {
    char *end = nullptr;
    double value = parse_c_locale_double(text, &end);
    if (end == text || *end != '\0' || !isfinite(value)) return 0;
    *out = value;
    return 1;
}

// Sets one state of the object through the figure's setters.
int apply_state(Figure *figure, FigureObject *object, uint32_t flag, int on) {
    switch (flag) {
    case STATE_SELECTED: return set_object_selected(figure, object, on);
    case STATE_HIDDEN: return set_object_hidden(figure, object, on);
    case STATE_MOVE_LOCKED: return set_object_move_locked(figure, object, on);
    case STATE_EDIT_LOCKED: return set_object_edit_locked(figure, object, on);
    case STATE_TEMPLATE: return set_object_template(figure, object, on);
    case STATE_TANGRAM: return set_object_tangram(figure, object, on);
    case STATE_BLOCK_PATTERN: return set_object_blockpattern(figure, object, on);
    case STATE_SCORE: return set_object_score(figure, object, on);
    case STATE_TIMER_FROZEN: {
        if (object->kind != KIND_NUMBER_FREE_SYMBOLIC || object->parent_count != 0) return 1;
        const SymbolicNumberData *data = static_cast<const SymbolicNumberData *>(get_object_payload(object));
        if (!data->name || strcmp(data->name, "timer") != 0) return 1;
        return set_timer_frozen(figure, object, on);
    }
    default: return set_object_flags(figure, object, on, flag);
    }
}

// -1 not a state statement, 0 unparsable, 1 applied (or its object not found).
int apply_state_statement(const char *name, char *arguments, ViewReadContext *c) {
    uint32_t flag = 0;
    int on = 1;
    int found = 0;
    for (int pass = 0; pass < 2 && !found; ++pass)
        for (const StateRow &row : kStateRows)
            if (strcmp(name, pass == 0 ? row.short_name : row.long_name) == 0) {
                flag = row.flag;
                found = 1;
                break;
            }
    for (const StateAlias &alias : kStateAliases)
        if (!found && strcmp(name, alias.name) == 0) {
            flag = alias.flag;
            on = alias.on;
            found = 1;
        }
    if (!found) return -1;
    char *fields[6];
    int count = split_fields(arguments, fields, 5);
    int file_id = 0;
    if (count < 1 || count > 5 || !field_int(fields[0], &file_id)) return 0;
    if (flag != STATE_ANIMATED) {
        if (count != 1) return 0;
        if (c->checking) return 1;
        FigureObject *object = find_view_object(c, file_id);
        if (object) apply_state(c->figure, object, flag, on);
        if (object && c->written) {
            if (on)
                c->written[file_id] |= flag;
            else
                c->written[file_id] &= ~flag;
            // A move lock stops the object's animation.
            if (on && flag == STATE_MOVE_LOCKED) c->written[file_id] &= ~STATE_ANIMATED;
        }
        return 1;
    }
    AnimationParameters parameters;
    zero_block(sizeof parameters, &parameters);
    int direction = 0, running = 1;
    if (count < 4 || !field_number(fields[1], &parameters.speed) || !field_int(fields[3], &direction)) return 0;
    if (strcmp(fields[2], "rpm") == 0)
        parameters.unit = 1;
    else if (strcmp(fields[2], "cms") != 0)
        return 0;
    if (count == 5 && !field_int(fields[4], &running)) return 0;
    parameters.direction = direction ? 1 : 0;
    parameters.restart = 1;
    if (c->checking) return 1;
    FigureObject *object = find_view_object(c, file_id);
    if (!object) return 1;
    // Settings without room to keep them would leave the point at speed 0.
    if (!set_animation_parameters(c->figure, object, &parameters)) return 0;
    // A point that cannot move stays still; one that could but found no room
    // in the list of moving objects fails the read.
    if (!set_object_animated(c->figure, object, running == 1 ? 1 : 0) && running == 1 &&
        is_animatable_point(object))
        return 0;
    if (c->written) {
        // What the point took (one that cannot move stays still); running
        // takes its move lock off.
        const uint32_t animated = object->flags & STATE_ANIMATED;
        c->written[file_id] = (c->written[file_id] & ~STATE_ANIMATED) | animated;
        if (animated) c->written[file_id] &= ~STATE_MOVE_LOCKED;
    }
    return 1;
}

int apply_layer_statement(char *arguments, Figure *figure, int checking) {
    char *fields[3];
    int id = 0;
    if (split_fields(arguments, fields, 2) != 2 || !field_int(fields[0], &id)) return 0;
    if (checking) return 1;
    int flags = 0;
    if (strstr(fields[1], "pickable")) flags |= LAYER_PICKABLE;
    if (strstr(fields[1], "drawable")) flags |= LAYER_DRAWABLE;
    if (!set_layer_flags(id, figure, flags)) return 0;
    return !strstr(fields[1], "active") || activate_layer(figure, id, nullptr);
}

// -1 not a view statement, 0 unparsable, 1 applied. While checking, the
// setters' own refusals are foreseen and nothing is set.
int apply_figure_statement(const char *name, char *arguments, Figure *figure, int checking) {
    char *fields[5];
    if (strcmp(name, "set_trackingmode") == 0) return 1;
    if (strcmp(name, "add_layer") == 0) return apply_layer_statement(arguments, figure, checking);
    if (strcmp(name, "set_scale") == 0) {
        double zoom = 0.0;
        if (split_fields(arguments, fields, 1) != 1 || !field_number(fields[0], &zoom) || zoom <= 0.0) return 0;
        if (checking) return zoom >= MINIMUM_FIGURE_ZOOM && zoom <= MAXIMUM_FIGURE_ZOOM ? 1 : 0;
        return set_figure_scale(figure, zoom) ? 1 : 0;
    }
    if (strcmp(name, "set_origin") == 0 || strcmp(name, "set_size") == 0) {
        int x = 0, y = 0;
        if (split_fields(arguments, fields, 2) != 2 || !field_int(fields[0], &x) || !field_int(fields[1], &y))
            return 0;
        if (checking) return name[4] == 'o' || (x >= 0 && y >= 0) ? 1 : 0;
        return (name[4] == 'o' ? set_figure_origin(figure, x, y) : set_figure_size(figure, x, y)) ? 1 : 0;
    }
    if (strcmp(name, "set_backcolor") == 0) {
        double rgba[4];
        if (split_fields(arguments, fields, 4) != 4) return 0;
        for (int i = 0; i < 4; ++i)
            if (!field_number(fields[i], &rgba[i])) return 0;
        if (checking) return 1;
        return set_figure_backcolor(rgba[0], rgba[1], rgba[2], rgba[3], figure) ? 1 : 0;
    }
    const char *statement = name;
    for (const ModeAlias &alias : kModeAliases)
        if (strcmp(name, alias.name) == 0) statement = alias.statement;
    int current = 0;
    if (!get_figure_mode_by_statement(figure, statement, &current)) return -1;
    if (split_fields(arguments, fields, 1) != 1) return 0;
    int value = 0;
    if (strcmp(statement, "set_pickinterior_mode") == 0) {
        static const char *const words[3] = {"none", "all", "top"};
        value = -1;
        for (int i = 0; i < 3; ++i)
            if (strcmp(fields[0], words[i]) == 0) value = i;
        if (value < 0 && !field_int(fields[0], &value)) return 0;
    } else if (!field_int(fields[0], &value)) {
        return 0;
    }
    if (!checking) set_figure_mode_by_statement(figure, statement, value);
    return 1;
}

// 1 applied, 0 unparsable, -1 a name nobody knows (skipped by the reader).
int apply_statement(const char *statement, ViewReadContext *c) {
    const char *open = strchr(statement, '(');
    size_t length = strlen(statement);
    if (!open || length < 2 || statement[length - 1] != ')') return 0;
    char name[64];
    size_t name_length = (size_t)(open - statement);
    if (name_length == 0 || name_length >= sizeof name) return -1;
    memcpy(name, statement, name_length);
    name[name_length] = '\0';
    char *arguments = duplicate_text(open + 1);
    if (!arguments) return 0;
    arguments[strlen(arguments) - 1] = '\0';
    int result = apply_state_statement(trim_text(name), arguments, c);
    if (result < 0) result = apply_figure_statement(trim_text(name), arguments, c->figure, c->checking);
    release_block(arguments);
    return result;
}

int is_tag(const char *tag, const char *name) { return strncmp(tag, name, strlen(name)) == 0; }

// Reads the view text; 1 at its end tag or when no tag follows.
int read_view_statements(const char *text, int length, int *position, ViewReadContext *c) {
    char buffer[VIEW_STATEMENT_LIMIT + 1];
    int n = 0;
    int p = *position;
    // The start tag.
    while (p < length && text[p] != '<') ++p;
    if (p >= length) {
        *position = p;
        return 1;
    }
    while (p < length && text[p] != '>') {
        if ((unsigned char)text[p] >= 32) {
            if (n >= VIEW_STATEMENT_LIMIT) return 0;
            buffer[n++] = text[p];
        }
        ++p;
    }
    if (p >= length) return 0;
    buffer[n] = '\0';
    ++p;
    if (!is_tag(buffer, "<cg_view")) return 0;

    n = 0;
    int depth = 0, in_tag = 0;
    for (; p < length; ++p) {
        char byte = text[p];
        if ((unsigned char)byte < 32) continue;
        if (n == 0 && byte == ' ') continue;
        if (n >= VIEW_STATEMENT_LIMIT) return 0;
        if (in_tag) {
            buffer[n++] = byte;
            if (byte != '>') continue;
            buffer[n] = '\0';
            *position = p + 1;
            return is_tag(buffer, "</cg_view") ? 1 : 0;
        }
        if (byte == '<') {
            if (n != 0) return 0;
            in_tag = 1;
            buffer[n++] = byte;
            continue;
        }
        if (byte == '(') ++depth;
        if (byte == ')' && --depth < 0) return 0;
        if (byte == ';' && depth == 0) {
            buffer[n] = '\0';
            if (apply_statement(trim_text(buffer), c) == 0) return 0;
            n = 0;
            continue;
        }
        buffer[n++] = byte;
    }
    return 0;
}

int init_runtime_visitor(FigureObject *object, void *figure) {
    if (!object->runtime) init_object_runtime(object, static_cast<Figure *>(figure));
    return 1;
}

// Moves an object that has a position of its own (free points, texts not
// glued at an offset, buttons, free images and models, containers, sliders).
void shift_own_position(FigureObject *object, double dx, double dy) {
    const KindRow *row = get_kind_row(object->kind);
    if (!row || !row->habits.shift_position(object, dx, dy)) return;
    object->evaluated = 0;
    mark_pick_entry_stale(object);
}

// Puts the objects read on the active layer and shifts those with a
// position of their own by the paste offset (cm, as seen on the screen).
int place_read_objects(Figure *figure, FigureObject *first_read, const PasteOptions *options) {
    int active = 0;
    if (options->place_on_active_layer && !get_active_layer(figure, &active)) return 0;
    double dy = figure->y_flip ? options->offset_y : -options->offset_y;
    for (FigureObject *object = first_read; object; object = object->next) {
        if (object->file_id <= 0) continue;
        if (options->place_on_active_layer && (!clear_object_layers(object) || !add_object_layer(object, active)))
            return 0;
        if (options->offset_given) shift_own_position(object, options->offset_x, dy);
    }
    return 1;
}

int release_deleted_object_handler_for_read(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

void delete_objects_after(Figure *figure, FigureObject *last_before) {
    ObjectList *list = figure->objects;
    while (list->last && list->last != last_before) {
        FigureObject *object = list->last;
        if (!delete_object_cascade(list, &object, release_deleted_object_handler_for_read, figure)) break;
    }
}

} // namespace

int apply_view_statement(const char *statement, Figure *figure) {
    if (!statement || !figure || !figure->objects) return 0;
    ViewReadContext context = {figure, nullptr, 0, nullptr, 0, 0, 0, {}};
    return apply_statement(statement, &context) == 1 ? 1 : 0;
}

// Gives each indexed object back exactly the restored states written for it:
// the rules applied statement by statement may have changed the states of
// objects whose own states come later or earlier in the text. Only the
// objects noted in touched can differ; all are visited when the note is
// incomplete.
int restore_written_states(ViewReadContext *c) {
    if (c->touched.overflowed) {
        for (int id = 1; id < c->capacity; ++id)
            if (c->by_file_id[id] &&
                !restore_object_flags(c->figure, c->by_file_id[id], kRestoredStates, c->written[id]))
                return 0;
        return 1;
    }
    for (int i = 0; i < c->touched.count; ++i) {
        FigureObject *object = c->touched.objects[i];
        const int id = object->file_id;
        if (id <= 0 || id >= c->capacity || c->by_file_id[id] != object) continue;
        if (!restore_object_flags(c->figure, object, kRestoredStates, c->written[id])) return 0;
    }
    return 1;
}

// read_view_text; with init_runtime, its walk of the objects also gives each
// its runtime state, one walk less over a large figure just read; with
// finish_objects it also does the closing work the figure read left to it
// (FigureReadOptions::walk_left). checked: the caller has checked the whole
// text already.
static int read_view_text_of(Figure *figure, const char *text, int length, int *position, int init_runtime,
                             int checked, int finish_objects) {
    if (!figure || !figure->objects || !text || !position || *position < 0) return 0;
    // The whole text is checked before any statement is applied, so that a
    // refused text leaves the layers, the view and the modes as they were.
    ViewReadContext context = {figure, nullptr, 0, nullptr, 1, init_runtime, finish_objects, {}};
    context.touched.figure = figure;
    int checked_position = *position;
    if (!checked && read_view_statements(text, length, &checked_position, &context) != 1) return 0;
    context.checking = 0;
    int result = build_file_id_index(&context);
    if (result) {
        watch_flag_changes(&context.touched);
        result = read_view_statements(text, length, position, &context);
        watch_flag_changes(nullptr);
    }
    if (result == 1) result = restore_written_states(&context);
    free_flag_change_log(&context.touched);
    release_block(context.by_file_id);
    release_block(context.written);
    return result;
}

int read_view_text(Figure *figure, const char *text, int length, int *position) {
    return read_view_text_of(figure, text, length, position, 0, 0, 0);
}

int replace_figure_from_buffer(const char *buffer, int length, Figure *figure, int (*clear)(Figure *figure)) {
    if (!buffer || length <= 0 || !figure || !figure->objects || !clear) return 0;
    // The list reads as the figure's own would: same hooks, same figure.
    ObjectList *fresh = create_object_list();
    if (!fresh) return 0;
    fresh->owner = figure;
    fresh->hooks = figure->objects->hooks;
    // The objects read, and below their runtime states, come one after
    // another from a run rather than from an allocation each.
    BlockRun run = {nullptr, 0, 0};
    fresh->block_run = &run;
    FigureMemorySource source = {0, length, buffer};
    // The view text's walk below does the read's closing work too.
    FigureReadOptions read_options = {nullptr, nullptr, 1, 0, nullptr, 0};
    int ok = read_figure_text(fresh, &read_options, read_memory_source_byte, &source) == 1;
    release_block(read_options.remapped_command);
    // Every macro read is new here: what one handed another goes with them
    // either way.
    keep_handed_descriptions(&read_options);
    ViewReadContext check = {figure, nullptr, 0, nullptr, 1, 0, 0, {}};
    int checked_position = source.position;
    ok = ok && read_view_statements(buffer, length, &checked_position, &check) == 1;
    if (!ok) {
        // Objects that never joined the figure: nothing of it names them.
        free_object_list(&fresh, nullptr, nullptr);
        end_block_run(&run);
        return 0;
    }
    // Only memory can fail from here on. The old objects, the layer table and
    // the animation list wait aside until the new ones are in, so that a
    // failure gives them back instead of leaving the figure empty; a tool
    // chosen again may make its own object at once (the calculator tool shows
    // the calculator), which waits aside while the objects read fill the
    // emptied list, and comes back after them.
    ObjectList *kept = create_object_list();
    ObjectList *held = create_object_list();
    if (!kept || !held) {
        free_object_list(&kept, nullptr, nullptr);
        free_object_list(&held, nullptr, nullptr);
        free_object_list(&fresh, nullptr, nullptr);
        end_block_run(&run);
        return 0;
    }
    kept->owner = figure;
    kept->hooks = figure->objects->hooks;
    // The tool lets go of its objects (and deletes those it made) while
    // they are still the figure's.
    abort_figure_tool(figure);
    if (figure->objects->first) move_all_objects(figure->objects, kept);
    LayerEntry *old_layers = figure->layers;
    const int old_layer_count = figure->layer_count, old_layer_room = figure->layer_room;
    figure->layers = nullptr;
    figure->layer_count = figure->layer_room = 0;
    FigureObject **old_animated = figure->animated_objects;
    const int old_animated_count = figure->animated_count, old_animation_mode = figure->animation_mode;
    figure->animated_objects = nullptr;
    figure->animated_count = 0;
    // Emptying the figure would delete the calculator tool's calculator from
    // the figure's list, where it no longer is: it goes with the others.
    FigureObject *old_calculator = figure->calculator_object;
    figure->calculator_object = nullptr;
    clear(figure);
    if (figure->objects->first) move_all_objects(figure->objects, held);
    // The objects take the figure's list as their owner in the view text's
    // walk (read_view_text_of with init_runtime), not in a walk of their own.
    move_object_chain(fresh, figure->objects);
    free_object_list(&fresh, nullptr, nullptr);
    figure->objects->block_run = &run;
    const int read = read_view_text_of(figure, buffer, length, &source.position, 1, 1, read_options.walk_left) == 1;
    figure->objects->block_run = nullptr;
    end_block_run(&run);
    if (!read) {
        adopt_objects_from(figure->objects->first, figure->objects);
        delete_objects_after(figure, nullptr);
        move_all_objects(kept, figure->objects);
        release_block(figure->layers);
        figure->layers = old_layers;
        figure->layer_count = old_layer_count;
        figure->layer_room = old_layer_room;
        release_block(figure->animated_objects);
        figure->animated_objects = old_animated;
        figure->animated_count = old_animated_count;
        figure->animation_mode = old_animation_mode;
        invalidate_layer_draw_order(figure);
        // What the tool chosen again made is there among the old objects.
        delete_all_objects(release_deleted_object_handler_for_read, held, figure);
        figure->calculator_object = old_calculator;
    } else {
        delete_all_objects(release_deleted_object_handler_for_read, kept, figure);
        if (!figure->layers) {
            // The room stays for the layers the page sets next.
            figure->layers = old_layers;
            figure->layer_room = old_layer_room;
        } else {
            release_block(old_layers);
        }
        release_block(old_animated);
    }
    while (held->first) {
        FigureObject *object = held->first;
        unlink_object_from_list(object, held);
        append_object_to_list(figure->objects, object);
    }
    free_object_list(&held, nullptr, nullptr);
    free_object_list(&kept, release_deleted_object_handler_for_read, figure);
    return read ? 1 : 0;
}

int read_figure_buffer(const char *buffer, int length, Figure *figure, PasteOptions *options) {
    if (!buffer || length <= 0 || !figure || !figure->objects) return 0;
    ObjectList *list = figure->objects;
    FigureObject *last_before = list->last;
    // A pasted copy of the score object does not take the document's score
    // from an object that has it: the pupil's answers there still count.
    FigureObject *kept_score = nullptr;
    for (FigureObject *object = list->first; options && object && !kept_score; object = object->next)
        if (object->flags & STATE_SCORE) kept_score = object;
    FigureMemorySource source = {0, length, buffer};
    FigureReadOptions read_options = {options ? options->caller_text : nullptr, nullptr, 0, 0, nullptr, 0};
    if (read_figure_text(list, &read_options, read_memory_source_byte, &source) != 1) return 0;
    FigureObject *first_read = last_before ? last_before->next : list->first;
    for_each_object(list, figure, init_runtime_visitor);
    int ok = !options || place_read_objects(figure, first_read, options);
    ok = ok && read_view_text(figure, buffer, length, &source.position) == 1;
    if (!ok) {
        release_block(read_options.remapped_command);
        take_back_handed_descriptions(&read_options);
        delete_objects_after(figure, last_before);
        for (FigureObject *object = list->first; object; object = object->next) object->file_id = 0;
        return 0;
    }
    keep_handed_descriptions(&read_options);
    if (kept_score && !(kept_score->flags & STATE_SCORE)) set_object_score(figure, kept_score, 1);
    // The caller's command comes back renumbered with the objects read.
    if (options && read_options.remapped_command) {
        release_block(options->result_text);
        options->result_text = read_options.remapped_command;
    } else {
        release_block(read_options.remapped_command);
    }
    return 1;
}
