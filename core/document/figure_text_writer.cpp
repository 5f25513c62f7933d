// The figure text writer (see figure_text_writer.h): the walk that orders the
// objects, and the create, set_links, set_attributes and set_properties
// statements of each object.
#include "core/document/figure_text_writer.h"
#include "core/base/pick_table.h"
#include "core/base/core_arrays.h"

#include "core/base/c_locale_numbers.h"
#include "core/document/figure_keywords.h"
#include "core/base/figure_numbers.h"
#include "core/geometry/angle_marks.h"
#include "core/geometry/circles.h"
#include "core/geometry/facets.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/net_text.h"
#include "core/geometry/solid_objects.h"
#include "core/geometry/groups.h"
#include "core/geometry/intersection_points.h"
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/objects/traces.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_styles.h"
#include "core/objects/action_tables.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"
#include "core/objects/expression_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/text_payloads.h"
#include "core/objects/macro_objects.h"
#include "core/objects/macro_instances.h"
#include "core/objects/number_objects.h"
#include "core/base/property_list.h"
#include "core/base/figure_records.h"
#include "core/base/tool_records.h"
#include "core/model/action_interpreter.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/object_accessors.h"

#include <charconv>
#include <string.h>

namespace {

const char kFigureStartTag[] = "<de_figure version=\"1.0.1.228\" format=\"1.0\">";
const char kFigureEndTag[] = "</de_figure>";
// At most this many writes into nothing before the text: a script that
// keeps changing what sets it off stops after a few nested runs.
const int WRITE_PASS_LIMIT = 8;
// The file id of an object whose prerequisites are being written.
const int FILE_ID_IN_PROGRESS = -1;
// The words of the regular polyhedron types 3..7.
const char *const kPolyhedronWords[5] = {"regular_tetrahedron", "cube", "regular_octahedron", "regular_dodecahedron",
                                         "regular_icosahedron"};
// The point-shape names of codes 1..8.
const char *const kPointShapeNames[8] = {"vct", "vcl", "dct", "dcl", "sqt", "sql", "dit", "dil"};

struct WriteContext {
    FigureTextSink sink;
    FigureTextSizedSink sized_sink;  // none: sink
    void *sink_data;
    ObjectList *list;
    const ObjectFilter *filter;
    int short_keywords;
    int timer_values;
    int user_change_values;
    int selection_copy;
    // In a copy of chosen objects, those that a written locus is built on:
    // they are written with their construction, never free.
    const PointerSet *locus_constructions;
    int next_file_id;
    StringBuffer statement;
    // The attribute keys, found once per write rather than searched per
    // attribute.
    const char *attribute_keys[FIGURE_ATTRIBUTE_KEY_COUNT];
    int attribute_key_lengths[FIGURE_ATTRIBUTE_KEY_COUNT];
    const char *last_keyword;  // the last statement's keyword and its length
    int last_keyword_length;
};

int accepts(const WriteContext *context, FigureObject *object) {
    const ObjectFilter *filter = context->filter;
    if (!filter || !filter->callback) return 1;
    return filter->callback(object, filter->user_data) ? 1 : 0;
}

// The kind whose statement an object takes when written free; 0 when it
// cannot be written without its parents.
int free_kind_of(const FigureObject *object) {
    int kind = object->kind;
    if ((kind >= KIND_POINT_FREE && kind <= KIND_POINT_BUILT) || kind == KIND_MACRO_INSTANCE_POINT)
        return KIND_POINT_FREE;
    if (kind == KIND_NUMBER_FREE || kind == KIND_NUMBER_BUILT || kind == KIND_MACRO_INSTANCE_NUMBER)
        return KIND_NUMBER_FREE;
    if (kind == KIND_NUMBER_FREE_SYMBOLIC) return kind;
    if (kind == KIND_GROUP && get_group_member_count(const_cast<FigureObject *>(object)) == 0) return kind;
    return 0;
}

// Numbers, whose value stands for them when a parent is not written.
int is_number_kind(int kind) {
    return kind == KIND_NUMBER_FREE || kind == KIND_NUMBER_FREE_SYMBOLIC || kind == KIND_NUMBER_BUILT ||
           kind == KIND_MACRO_INSTANCE_NUMBER;
}

int decide_written_free(const WriteContext *context, FigureObject *object) {
    if (!free_kind_of(object)) return 0;
    if (pointer_set_contains(context->locus_constructions, object)) return 0;
    if (!accepts(context, object)) return 1;
    // A number, or in a copy of chosen objects a point, taken without what it
    // is built on keeps only its value or position.
    if (is_number_kind(object->kind) || (context->selection_copy && is_point_kind(object->kind))) {
        // A macro instance's first parent is its macro, which the user never
        // picks: it goes along, and only the instance's inputs decide. In a
        // macro's text the inputs are left to the filter only to be written
        // free: a number measured on them stays built on them.
        for (int i = 0; i < object->parent_count; ++i)
            if (object->parents[i]->kind != KIND_MACRO && !accepts(context, object->parents[i]) &&
                !is_macro_flagged(object->parents[i]))
                return 1;
        if (object->kind == KIND_NUMBER_FREE_SYMBOLIC)
            for (int i = 0; i < object->link_count; ++i)
                if (!accepts(context, object->links[i].target) && !is_macro_flagged(object->links[i].target))
                    return 1;
    }
    return 0;
}

// Appending to the statement under construction; each gives 0 on a memory failure.
// A statement is a few dozen bytes appended in many small pieces, each
// written straight into its text.

// Where length bytes and a terminator can be written in place after the
// statement's text, grown first if need be; none when memory runs out.
inline char *statement_room(WriteContext *c, int length) {
    StringBuffer *s = &c->statement;
    if (!(s->data && length < s->capacity - s->length) && !reserve_string_buffer(s, length)) return nullptr;
    return s->data + s->length;
}

// The statement's text now ends at end, written in place.
inline int end_statement_at(WriteContext *c, char *end) {
    *end = '\0';
    c->statement.length = (int)(end - c->statement.data);
    return 1;
}

inline int put_bytes(WriteContext *c, const char *text, int length) {
    char *at = length >= 0 ? statement_room(c, length) : nullptr;
    if (!at) return 0;
    memcpy(at, text, (size_t)length);
    return end_statement_at(c, at + length);
}

// A literal's length is known without a strlen.
template <size_t N> inline int put(WriteContext *c, const char (&text)[N]) { return put_bytes(c, text, (int)N - 1); }

int put_text(WriteContext *c, const char *text) { return !text || put_bytes(c, text, (int)strlen(text)); }

const int INT_TEXT_ROOM = 16;  // a comma, a sign and ten digits

int put_int(WriteContext *c, int value) {
    char *at = statement_room(c, INT_TEXT_ROOM);
    return at && end_statement_at(c, std::to_chars(at, at + INT_TEXT_ROOM, value).ptr);
}

int put_number(WriteContext *c, double value, const char *format) {
    char text[FIGURE_NUMBER_SIZE];
    int length = format_figure_number_length(value, format, text);
    return length >= 0 && put_bytes(c, text, length);
}

// ",", then the quoted, escaped text.
int put_quoted(WriteContext *c, const char *text) {
    char *escaped = nullptr;
    if (!escape_figure_string(text, &escaped)) return 0;
    int ok = put(c, "\"") && put_text(c, escaped) && put(c, "\"");
    release_block(escaped);
    return ok;
}

// The comma and the digits go into the statement in one piece.
int put_arg_int(WriteContext *c, int value) {
    char *at = statement_room(c, INT_TEXT_ROOM);
    if (!at) return 0;
    *at = ',';
    return end_statement_at(c, std::to_chars(at + 1, at + INT_TEXT_ROOM, value).ptr);
}
// The comma and the number go into the statement in one piece.
int put_arg_number(WriteContext *c, double value) {
    char *at = statement_room(c, FIGURE_NUMBER_SIZE + 1);
    if (!at) return 0;
    *at = ',';
    const int length = format_figure_number_length(value, nullptr, at + 1);
    if (length < 0) {
        *at = '\0';  // the statement stays as it was
        return 0;
    }
    return end_statement_at(c, at + 1 + length);
}

int begin_statement(WriteContext *c, int build_code, int kind, int file_id) {
    const char *keyword = get_figure_keyword(build_code, kind, c->short_keywords);
    if (!keyword) return 0;
    c->statement.length = 0;
    if (c->statement.data) c->statement.data[0] = '\0';
    // Runs of objects of one kind share a keyword: it is measured once per run.
    if (keyword != c->last_keyword) {
        c->last_keyword = keyword;
        c->last_keyword_length = (int)strlen(keyword);
    }
    // The keyword, the bracket and the id go into the statement in one piece.
    const int length = c->last_keyword_length;
    char *at = statement_room(c, length + 1 + INT_TEXT_ROOM);
    if (!at) return 0;
    memcpy(at, keyword, (size_t)length);
    at[length] = '(';
    at += length + 1;
    return end_statement_at(c, std::to_chars(at, at + INT_TEXT_ROOM, file_id).ptr);
}

int flush_statement(WriteContext *c) {
    if (!put(c, ");")) return 0;
    if (c->sized_sink) return c->sized_sink(c->statement.data, c->statement.length, c->sink_data) == 1;
    return c->sink(c->statement.data, c->sink_data) == 1;
}

int put_position(WriteContext *c, FigureObject *object) {
    Point2D at = {0.0, 0.0};
    // Objects are evaluated when next needed: a point that nothing has shown
    // since what it depends on moved (one on a layer of another page) still
    // holds its old coordinates. The ones written are the current ones, as
    // the reader finds them again from the point's definition. A free
    // point's position is its definition: nothing to bring up to date.
    if (object->kind != KIND_POINT_FREE) evaluate_object(object);
    read_point_position(object, &at);
    return put_arg_number(c, at.x) && put_arg_number(c, at.y);
}

int put_parents(WriteContext *c, FigureObject *object) {
    for (int i = 0; i < object->parent_count; ++i) {
        int id = object->parents[i] ? object->parents[i]->file_id : 0;
        if (id <= 0) return 0;
        if (!put_arg_int(c, id)) return 0;
    }
    return 1;
}

// The value and the quoted unit text of a number written as a free number.
int put_number_value(WriteContext *c, FigureObject *object) {
    // A measure written free (copied without what it measures) gives its
    // value now, which nothing may have recomputed since its parents
    // changed; a free number's value is its definition.
    if (object->kind != KIND_NUMBER_FREE) evaluate_object(object);
    const NumberValue *value = get_number_data(object);
    NumberValue zero = {0.0, 0, 0, 0, 0, 0, 0.0};
    if (!value) value = &zero;
    char unit[UNIT_SUFFIX_SIZE];
    format_unit_suffix(unit, value);
    if (!put_arg_number(c, value->value)) return 0;
    return !unit[0] || (put(c, ",") && put_quoted(c, unit));
}

int vertex_index_of(FigureObject *object) {
    const VertexPointData *data = static_cast<const VertexPointData *>(get_object_payload(object));
    return data ? data->vertex_index : 0;
}

int put_create_values(WriteContext *c, FigureObject *object, int shape) {
    switch (shape) {
    case SHAPE_FREE_POSITION: {
        if (object->kind != KIND_CALCULATOR) return put_position(c, object);
        const CalculatorData *calculator = get_calculator_data(object);
        return calculator && put_arg_number(c, calculator->position.x) && put_arg_number(c, calculator->position.y);
    }
    case SHAPE_BOX_TEXT:
    case SHAPE_GLUED_TEXT: {
        Point2D at = {0, 0};
        double width = 0, height = 0;
        const char *text = nullptr;
        if (object->kind == KIND_BUTTON_TEXT || object->kind == KIND_BUTTON_ICON) {
            const ButtonData *button = get_button_data(object);
            if (!button) return 0;
            at = button->position;
            width = button->width;
            height = button->height;
            text = object->kind == KIND_BUTTON_TEXT ? button->label.markup : button->icon_name;
        } else if (object->kind == KIND_MEDIA_FREE) {
            const FreeMediaData *media = static_cast<const FreeMediaData *>(get_object_payload(object));
            at = media->centre;
            width = media->media.width;
            height = media->media.height;
            text = media->media.file_name;
        } else {
            // A glued text's position follows its carrier: the one written is
            // the current one, which the reader keeps it at.
            if (shape == SHAPE_GLUED_TEXT) evaluate_object(object);
            const TextData *data = get_text_data(object);
            if (!data) return 0;
            at = data->position;
            width = data->width;
            height = data->height;
            text = data->markup;
        }
        if (!put_arg_number(c, at.x) || !put_arg_number(c, at.y) || !put_arg_number(c, width) ||
            !put_arg_number(c, height))
            return 0;
        if (shape == SHAPE_GLUED_TEXT) {
            const GluedTextData *glued = get_glued_text_data(object);
            if (!glued || !put_arg_int(c, glued->detached ? 1 : 0)) return 0;
        }
        return put(c, ",") && put_quoted(c, text ? text : "");
    }
    case SHAPE_ATTACHED_MEDIA: {
        const MediaData *media = get_media_object_data(object);
        return media && put_arg_number(c, media->width) && put_arg_number(c, media->height) && put(c, ",") &&
               put_quoted(c, media->file_name ? media->file_name : "");
    }
    case SHAPE_CONTAINER: {
        const ContainerData *container = get_container_data(object);
        if (!container || !put_arg_number(c, container->position.x) || !put_arg_number(c, container->position.y) ||
            !put_arg_number(c, container->width) || !put_arg_number(c, container->height))
            return 0;
        for (int i = 0; i < container->member_count; ++i)
            if (container->members[i]->file_id > 0 && !put_arg_int(c, container->members[i]->file_id)) return 0;
        return 1;
    }
    case SHAPE_ACTION: {
        char *script = nullptr;
        int ok = read_action_object_script(object, &script) && put(c, ",") && put_quoted(c, script ? script : "");
        release_block(script);
        return ok;
    }
    case SHAPE_SLIDER: {
        const SliderData *slider = get_slider_data(object);
        if (!slider) return 0;
        char unit[UNIT_SUFFIX_SIZE];
        format_unit_suffix(unit, &slider->value);
        return put_arg_number(c, slider->position.x) && put_arg_number(c, slider->position.y) &&
               put_arg_number(c, slider->width) && put_arg_number(c, slider->height) &&
               put_arg_number(c, slider->minimum) && put_arg_number(c, slider->maximum) &&
               put_arg_number(c, slider->value.value) && (!unit[0] || (put(c, ",") && put_quoted(c, unit)));
    }
    case SHAPE_MCQ: {
        const McqData *question = get_mcq_data(object);
        char *definition = nullptr;
        int ok = question && write_mcq_config(question, &definition) && put_arg_number(c, question->position.x) &&
                 put_arg_number(c, question->position.y) && put(c, ",") && put_quoted(c, definition);
        release_block(definition);
        return ok;
    }
    case SHAPE_POINT_ON: {
        const PointOnData *data = static_cast<const PointOnData *>(get_object_payload(object));
        return put_position(c, object) && put_arg_number(c, data->parameter);
    }
    case SHAPE_POINT_IN: {
        const PointInData *data = static_cast<const PointInData *>(get_object_payload(object));
        return put_position(c, object) && put_arg_number(c, data->first) && put_arg_number(c, data->second);
    }
    case SHAPE_INTERSECTION: {
        int index = -1;
        read_intersection_index(object, &index);
        return put_position(c, object) && put_arg_int(c, index);
    }
    case SHAPE_INDEXED: {
        int index = 0;
        if (object->kind == KIND_LINE_EDGE_OF_POLYGON)
            get_polygon_edge_index(&index, object);
        else if (is_point_kind(object->kind))
            index = vertex_index_of(object);
        else if (!get_facet_index(object, &index))
            return 0;
        return put_arg_int(c, index);
    }
    case SHAPE_QUOTED_TEXT: {
        char *text = nullptr;
        int ok = object->kind == KIND_EXPRESSION ? read_expression_text(object, &text) : write_net_text(object, &text);
        ok = ok && put(c, ",") && put_quoted(c, text ? text : "");
        release_block(text);
        return ok;
    }
    case SHAPE_POLYHEDRON: {
        int type = 0;
        read_polyhedron_type(object, &type);
        // Other types have no word: such a solid cannot be saved.
        if (type < 3 || type > 7) return 0;
        return put(c, ",") && put_text(c, kPolyhedronWords[type - 3]);
    }
    case SHAPE_FREE_MODEL:
    case SHAPE_ATTACHED_MODEL: {
        double width = 0, height = 0, scale = 0;
        char *key = nullptr;
        read_model3_size(object, &width, &height);
        read_model3_parameter(object, &scale);
        // A reference that could not be copied out would be written empty,
        // and the model reopened without its model.
        int ok = read_model3_file_name(&key, object);
        if (shape == SHAPE_FREE_MODEL) {
            Point2D at = {0, 0};
            read_free_model3_position(object, &at);
            ok = ok && put_arg_number(c, at.x) && put_arg_number(c, at.y);
        }
        ok = ok && put_arg_number(c, width) && put_arg_number(c, height) && put_arg_number(c, scale) &&
             put(c, ",") && put_quoted(c, key ? key : "");
        release_core_text(key);
        return ok;
    }
    case SHAPE_MACRO: {
        const MacroData *data = get_macro_data(object);
        if (!data || !data->text || data->initial_count < 1 || data->final_count < 1) return 0;
        if (!put_arg_int(c, data->initial_count)) return 0;
        for (int i = 0; i < data->initial_count; ++i)
            if (!put_arg_int(c, data->initial_ids[i])) return 0;
        if (!put_arg_int(c, data->final_count)) return 0;
        for (int i = 0; i < data->final_count; ++i)
            if (!put_arg_int(c, data->final_ids[i])) return 0;
        return put(c, ",") && put_text(c, data->text);
    }
    case SHAPE_DIRECTION: {
        Point2D direction = {0.0, 0.0};
        read_line_direction(object, &direction);
        return put_arg_number(c, direction.x) && put_arg_number(c, direction.y);
    }
    case SHAPE_RADIUS: {
        const CircleData *circle = get_circle_data(object);
        return circle && put_arg_number(c, circle->radius);
    }
    case SHAPE_REGULAR_POLYGON: {
        int step = 0, count = 0;
        read_regular_polygon_shape(object, &step, &count);
        return put_arg_int(c, count) && put_arg_int(c, step);
    }
    case SHAPE_COUNTED: {
        int count = 0;
        if (object->kind == KIND_TRACE ? !read_trace_length(object, &count)
                                       : !read_macro_instance_output(object, &count))
            return 0;
        return put_arg_int(c, count);
    }
    case SHAPE_FREE_NUMBER: return put_number_value(c, object);
    case SHAPE_SYMBOLIC_NUMBER: {
        const SymbolicNumberData *data = static_cast<const SymbolicNumberData *>(get_object_payload(object));
        return put(c, ",") && put_quoted(c, data->name ? data->name : "");
    }
    case SHAPE_MEMBERS: {
        int count = 0;
        FigureObject *const *members = get_group_members(object, &count);
        for (int i = 0; i < count; ++i)
            if (members[i]->file_id > 0 && !put_arg_int(c, members[i]->file_id)) return 0;
        return 1;
    }
    case SHAPE_PARENTS:
    case SHAPE_ALL_PARENTS:
    case SHAPE_BUILT: return 1;
    default: return 0;
    }
}

int write_create_statement(WriteContext *c, FigureObject *object, int written_free) {
    int kind = written_free ? free_kind_of(object) : object->kind;
    FigureStatementForm form = get_figure_statement_form(kind);
    if (form.shape == SHAPE_NONE) return 0;
    int build_code = 0;
    if (form.shape == SHAPE_BUILT) {
        ObjectKindParameters parameters;
        read_object_kind_parameters(object, &parameters);
        build_code = parameters.build_code;
        int wanted = get_build_code_parent_count(build_code);
        if (wanted == 0 || (wanted > 0 && wanted != object->parent_count)) return 0;
    }
    if (!begin_statement(c, build_code, kind, object->file_id)) return 0;
    if (!written_free && !put_parents(c, object)) return 0;
    if (written_free && kind == KIND_NUMBER_FREE) {
        if (!put_number_value(c, object)) return 0;
    } else if (written_free && kind == KIND_POINT_FREE) {
        if (!put_position(c, object)) return 0;
    } else if (!put_create_values(c, object, form.shape)) {
        return 0;
    }
    return flush_statement(c);
}

int write_links_statement(WriteContext *c, FigureObject *object) {
    int written = 0;
    for (int i = 0; i < object->link_count; ++i) {
        const ObjectLink &link = object->links[i];
        if (!link.target || link.target->file_id <= 0) continue;
        if (!written && !begin_statement(c, 0, STATEMENT_SET_LINKS, object->file_id)) return 0;
        written = 1;
        if (!put_arg_int(c, link.slot) || !put_arg_int(c, link.target->file_id)) return 0;
    }
    return !written || flush_statement(c);
}

// One attribute: ",key=\"value\"" with the value already formed.
struct AttributeWriter {
    WriteContext *context;
    int object_file_id;
    int started;
};

int open_attribute(AttributeWriter *w, int key) {
    WriteContext *c = w->context;
    if (!w->started) {
        if (!begin_statement(c, 0, STATEMENT_SET_ATTRIBUTES, w->object_file_id)) return 0;
        w->started = 1;
    }
    if (key < 0 || key >= FIGURE_ATTRIBUTE_KEY_COUNT) return 0;
    return put(c, ",") &&
           (!c->attribute_keys[key] || put_bytes(c, c->attribute_keys[key], c->attribute_key_lengths[key])) &&
           put(c, "=");
}

int put_plain_attribute(AttributeWriter *w, int key, const char *value) {
    return open_attribute(w, key) && put(w->context, "\"") && put_text(w->context, value) && put(w->context, "\"");
}

// Control bytes are not written: a text of nothing else writes no attribute,
// as an empty one does, so that it reads back as none.
static int writes_nothing(const char *value) {
    for (const char *p = value; p && *p; ++p)
        if ((unsigned char)*p >= 32) return 0;
    return 1;
}

int put_quoted_attribute(AttributeWriter *w, int key, const char *value) {
    if (writes_nothing(value)) return 1;
    return open_attribute(w, key) && put_quoted(w->context, value);
}

int put_color_attribute(AttributeWriter *w, int key, const double *rgba) {
    if (!open_attribute(w, key) || !put(w->context, "\"")) return 0;
    for (int i = 0; i < 4; ++i)
        if ((i > 0 && !put(w->context, ",")) || !put_number(w->context, rgba[i], "%.6lf")) return 0;
    return put(w->context, "\"");
}

int put_number_attribute(AttributeWriter *w, int key, double value) {
    char text[FIGURE_NUMBER_SIZE];
    return format_figure_number(value, "%.6lf", text) && put_plain_attribute(w, key, text);
}

int put_int_attribute(AttributeWriter *w, int key, int value) {
    char text[16];
    *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
    return put_plain_attribute(w, key, text);
}

int put_style_attributes(AttributeWriter *w, FigureObject *object) {
    const StoredStyle *style = object->style;
    if (!style) return 1;
    int mask = get_kind_style_mask(object);
    if (mask & STYLE_POINT_SHAPE) {
        char text[16];
        if (style->point_shape >= 1 && style->point_shape <= 8)
            format_c_locale(text, sizeof text, "%s", kPointShapeNames[style->point_shape - 1]);
        else
            format_c_locale(text, sizeof text, "%d", style->point_shape);
        if (!put_plain_attribute(w, ATTRIBUTE_POINT_SHAPE, text)) return 0;
    }
    if ((mask & STYLE_PEN_SIZE) && !put_number_attribute(w, ATTRIBUTE_PEN_SIZE, style->pen_size)) return 0;
    if ((mask & STYLE_PEN_COLOR) && !put_color_attribute(w, ATTRIBUTE_PEN_COLOR, style->pen_color)) return 0;
    if (mask & STYLE_FILL_COLOR) {
        int filled = (mask & STYLE_FILLED) ? (style->filled ? 1 : 0) : 1;
        if (!put_int_attribute(w, ATTRIBUTE_FILLED, filled) ||
            !put_color_attribute(w, ATTRIBUTE_FILL_COLOR, style->fill_color))
            return 0;
    }
    if ((mask & STYLE_ALPHA_VARIANT) && !put_int_attribute(w, ATTRIBUTE_ALPHA_VARIANT, style->alpha_variant ? 1 : 0))
        return 0;
    return 1;
}

int put_layer_attribute(AttributeWriter *w, FigureObject *object) {
    if (object->layer_count <= 0) return 1;
    if (!open_attribute(w, ATTRIBUTE_LAYER) || !put(w->context, "\"")) return 0;
    for (int i = 0; i < object->layer_count; ++i)
        if ((i > 0 && !put(w->context, ",")) || !put_int(w->context, object->layer_ids[i])) return 0;
    return put(w->context, "\"");
}

// A line a macro makes starts drawn as its macro's line; only a stretch the
// author changed since needs writing, and files that hold none write back as
// they were.
int has_stretch_of_its_macro(FigureObject *object, const LineData *line) {
    if (object->kind != KIND_MACRO_INSTANCE_LINE) return 0;
    const LineData *own = get_line_data(get_instance_macro_object(object));
    return own && own->smart == line->smart && own->start_minimum == line->start_minimum &&
           own->start_follows == line->start_follows && own->end_minimum == line->end_minimum &&
           own->end_follows == line->end_follows;
}

// Lines and rays carry their smart-line settings, those a macro makes too;
// segments and edges do not.
int put_smart_line_attribute(AttributeWriter *w, FigureObject *object) {
    if (!is_smart_line_kind(object->kind)) return 1;
    const LineData *line = get_line_data(object);
    if (!line || (line->type != LINE_TYPE_LINE && line->type != LINE_TYPE_RAY)) return 1;
    if (has_stretch_of_its_macro(object, line)) return 1;
    char start[FIGURE_NUMBER_SIZE], end[FIGURE_NUMBER_SIZE], text[3 * FIGURE_NUMBER_SIZE];
    if (!format_figure_number(line->start_minimum, "%.6lf", start) ||
        !format_figure_number(line->end_minimum, "%.6lf", end))
        return 0;
    // "%d,%s,%d,%s,%d" without the printer: the flags are 0 or 1.
    char *at = text;
    *at++ = line->smart ? '1' : '0';
    *at++ = ',';
    at = stpcpy(at, start);
    *at++ = ',';
    *at++ = line->start_follows ? '1' : '0';
    *at++ = ',';
    at = stpcpy(at, end);
    *at++ = ',';
    *at++ = line->end_follows ? '1' : '0';
    *at = '\0';
    return put_plain_attribute(w, ATTRIBUTE_SMART_LINE, text);
}

int put_angle_mark_attributes(AttributeWriter *w, FigureObject *object) {
    const AngleMarkData *mark = get_anglemark_data(object);
    if (!mark) return 1;
    return put_number_attribute(w, ATTRIBUTE_ANGLE_MARK_SIZE, mark->size) &&
           put_int_attribute(w, ATTRIBUTE_ANGLE_MARK_IS_180, mark->at_most_180 ? 1 : 0);
}

int put_number_attributes(AttributeWriter *w, FigureObject *object) {
    if (object->kind == KIND_NUMBER_BUILT) {
        const BuiltNumberData *data = static_cast<const BuiltNumberData *>(get_object_payload(object));
        if (data->facet && *data->facet && !put_quoted_attribute(w, ATTRIBUTE_FACET, data->facet)) return 0;
        // The values the number drew last, so that it reads back showing them.
        const char *random = data->random_state ? data->random_state : data->random_sequence;
        if (random && *random && !put_quoted_attribute(w, ATTRIBUTE_RANDOM_SEQUENCE, random)) return 0;
    }
    if (object->kind == KIND_NUMBER_FREE_SYMBOLIC) {
        const SymbolicNumberData *data = static_cast<const SymbolicNumberData *>(get_object_payload(object));
        const char *name = data->name ? data->name : "";
        char value[FIGURE_NUMBER_SIZE], unit[UNIT_SUFFIX_SIZE], text[FIGURE_NUMBER_SIZE + UNIT_SUFFIX_SIZE + 2];
        format_unit_suffix(unit, &data->value);
        // Without its running value (an undo step never rewinds a timer, its
        // value is kept aside), a timer still has its unit, under a value of 0.
        if (!w->context->timer_values && strcmp(name, "timer") == 0) {
            if (!unit[0]) return 1;
            format_c_locale(text, sizeof text, "0,%s", unit);
            return put_plain_attribute(w, ATTRIBUTE_NUMBER_SYMBOL_VALUE, text);
        }
        if (!w->context->user_change_values && strcmp(name, "object_user_change") == 0) return 1;
        if (!format_figure_number(data->value.value, nullptr, value)) return 0;
        format_c_locale(text, sizeof text, unit[0] ? "%s,%s" : "%s%s", value, unit);
        return put_plain_attribute(w, ATTRIBUTE_NUMBER_SYMBOL_VALUE, text);
    }
    return 1;
}

// Buttons' style and state, sliders' ticks and constraint, text zones'
// minimum size, an action's last reason.
int put_activity_attributes(AttributeWriter *w, FigureObject *object) {
    const ButtonData *button = get_button_data(object);
    if (button) {
        const char *text = "default";
        if (button->style == BUTTON_PUSH) text = "push_button";
        if (button->style == BUTTON_AUTO_UP_TOGGLE) text = "auto_up_toggle_button";
        if (button->style == BUTTON_TOGGLE)
            text = button->state == BUTTON_PUSHED ? "toggle_button|pushed" : "toggle_button|released";
        if (!put_plain_attribute(w, ATTRIBUTE_BUTTON_STYLE_STATE, text)) return 0;
    }
    const SliderData *slider = get_slider_data(object);
    if (slider && (!put_int_attribute(w, ATTRIBUTE_SLIDER_NTICKS, slider->tick_count) ||
                   !put_int_attribute(w, ATTRIBUTE_SLIDER_CONSTRAINT, slider->constraint ? 1 : 0)))
        return 0;
    const TextZoneData *zone = get_text_zone_data(object);
    if (zone) {
        char a[FIGURE_NUMBER_SIZE], b[FIGURE_NUMBER_SIZE], text[2 * FIGURE_NUMBER_SIZE + 2];
        if (!format_figure_number(zone->min_width, nullptr, a) || !format_figure_number(zone->min_height, nullptr, b))
            return 0;
        format_c_locale(text, sizeof text, "%s,%s", a, b);
        if (!put_plain_attribute(w, ATTRIBUTE_TEXT_ZONE_MIN_SIZE, text)) return 0;
    }
    const ContainerData *container = get_container_data(object);
    if (container) {
        char text[64] = "";
        if (container->closed) strcat(text, "closed");
        if (container->iconized) strcat(text, text[0] ? "|iconized" : "iconized");
        if (container->opaque) strcat(text, text[0] ? "|opaque" : "opaque");
        char grid[32];
        format_c_locale(grid, sizeof grid, "%d,%d", container->grid_rows > 0 ? container->grid_rows : 0,
                        container->grid_columns > 0 ? container->grid_columns : 0);
        if (!put_plain_attribute(w, ATTRIBUTE_CONTAINER_STATE, text[0] ? text : "default") ||
            !put_plain_attribute(w, ATTRIBUTE_CONTAINER_GRID, grid))
            return 0;
    }
    const CalculatorData *calculator = get_calculator_data(object);
    if (calculator) {
        char text[96];
        format_c_locale(text, sizeof text, "%s%s%s%s", calculator->config.cellphone_keyboard ? "kbd_cellphone" : "kbd_standard",
                        calculator->config.automatic_evaluation ? "" : "|manual_eval",
                        calculator->config.value_display ? "" : "|symbols_dpy",
                        calculator->config.expression_mode_button ? "" : "|no_expr_mode_button");
        if (!put_plain_attribute(w, ATTRIBUTE_CALCULATOR_CONFIG, text)) return 0;
    }
    const ActionTable *table = get_action_data(object);
    // Written as stored: the reason is one of the event names.
    if (table && table->reason && *table->reason &&
        !put_plain_attribute(w, ATTRIBUTE_ACTION_EXECUTED_REASON, table->reason))
        return 0;
    return 1;
}

int write_attributes_statement(WriteContext *c, FigureObject *object) {
    AttributeWriter w = {c, object->file_id, 0};
    if (!put_style_attributes(&w, object)) return 0;
    if (object->id != 0 && !put_int_attribute(&w, ATTRIBUTE_IDENTIFIER, object->id)) return 0;
    if (!put_layer_attribute(&w, object)) return 0;
    if (object->generic_command && *object->generic_command &&
        !put_quoted_attribute(&w, ATTRIBUTE_COMMAND_GENERIC, object->generic_command))
        return 0;
    // Most objects of a large figure are points and lines with none of
    // these: one test of the kind spares them a look at every payload.
    if (writes_payload_attributes(object->kind)) {
        const ButtonData *button = get_button_data(object);
        if (button && button->command && *button->command &&
            !put_quoted_attribute(&w, ATTRIBUTE_COMMAND, button->command))
            return 0;
        const MacroData *macro = object->kind == KIND_MACRO ? get_macro_data(object) : nullptr;
        if (macro && macro->second_text && *macro->second_text &&
            !put_quoted_attribute(&w, ATTRIBUTE_DESCRIPTION, macro->second_text))
            return 0;
        if (!put_smart_line_attribute(&w, object)) return 0;
        if (!put_angle_mark_attributes(&w, object)) return 0;
        if (!put_number_attributes(&w, object)) return 0;
        if (!put_activity_attributes(&w, object)) return 0;
    }
    if (object->comment && *object->comment && !put_quoted_attribute(&w, ATTRIBUTE_COMMENTS, object->comment))
        return 0;
    return !w.started || flush_statement(c);
}

int write_properties_statement(WriteContext *c, FigureObject *object) {
    char *text = nullptr;
    if (!get_property_list_text(object, &text)) return 0;
    int ok = !text || !*text ||
             (begin_statement(c, 0, STATEMENT_SET_PROPERTIES, object->file_id) && put(c, ",") &&
              put_quoted(c, text) && flush_statement(c));
    release_block(text);
    text = nullptr;
    const ContainerData *container = get_container_data(object);
    // Rules that could not be copied out fail the write rather than go missing.
    if (ok && container && container->properties && !write_property_list(container->properties, &text)) ok = 0;
    if (ok && text && *text)
        ok = begin_statement(c, 0, STATEMENT_SET_C_PROPERTIES, object->file_id) && put(c, ",") &&
             put_quoted(c, text) && flush_statement(c);
    release_block(text);
    return ok;
}

// The pictures, 3D models and labels attached to the points among a
// container's members go with the container; in a write of chosen objects
// those left out by the filter would otherwise stay behind (context none: all
// of them). A label is a glued text on the point alone.
FigureObject *attached_to_member(const WriteContext *c, const ContainerData *container, int index) {
    for (int m = 0; m < container->member_count; ++m) {
        FigureObject *member = container->members[m];
        if (!is_point_kind(member->kind)) continue;
        for (int d = 0; d < member->dependant_count; ++d) {
            FigureObject *attached = member->dependants[d];
            const int label = attached->kind == KIND_TEXT_GLUE && attached->parent_count == 1;
            if (!label && attached->kind != KIND_MEDIA_ATTACHED && attached->kind != KIND_MODEL3_ATTACHED) continue;
            if (c && accepts(c, attached)) continue;
            if (index-- == 0) return attached;
        }
    }
    return nullptr;
}

// The prerequisites of an object, in the order they are written: its
// parents (unless written free), the objects it holds links to, a group's
// members, a container's members and what is attached to them. Links may
// form cycles: a link target already in progress is left out (set_links then
// leaves it out too).
FigureObject *prerequisite(const WriteContext *c, FigureObject *object, int written_free, int index,
                           int *out_may_cycle) {
    *out_may_cycle = 0;
    if (!written_free) {
        if (index < object->parent_count) return object->parents[index];
        index -= object->parent_count;
    }
    int skip_links = written_free && object->kind == KIND_NUMBER_FREE_SYMBOLIC;
    if (!skip_links) {
        if (index < object->link_count) {
            *out_may_cycle = 1;
            return object->links[index].target;
        }
        index -= object->link_count;
    }
    if (object->kind == KIND_GROUP) {
        int count = 0;
        FigureObject *const *members = get_group_members(object, &count);
        if (index < count) return members[index];
    }
    const ContainerData *container = get_container_data(object);
    if (!container) return nullptr;
    if (index < container->member_count) return container->members[index];
    return attached_to_member(c, container, index - container->member_count);
}

struct WriteFrame {
    FigureObject *object;
    int written_free;
    int next;   // index of the next prerequisite to visit
};

struct WriteStack {
    WriteFrame *frames;
    int count;
    int capacity;
};

int push_frame(WriteStack *stack, WriteContext *c, FigureObject *object) {
    if (stack->count == stack->capacity) {
        int capacity = stack->capacity ? stack->capacity * 2 : 64;
        void *grown = reallocate_block(sizeof(WriteFrame) * (size_t)capacity, stack->frames);
        if (!grown) return 0;
        stack->frames = static_cast<WriteFrame *>(grown);
        stack->capacity = capacity;
    }
    WriteFrame &frame = stack->frames[stack->count++];
    frame.object = object;
    frame.written_free = decide_written_free(c, object);
    frame.next = 0;
    object->file_id = FILE_ID_IN_PROGRESS;
    return 1;
}

int finish_object(WriteContext *c, FigureObject *object, int written_free) {
    object->file_id = c->next_file_id++;
    return write_create_statement(c, object, written_free) && write_links_statement(c, object) &&
           write_attributes_statement(c, object) && write_properties_statement(c, object);
}

// Writes the object and whatever it needs first, without recursion.
int write_figure_object(WriteContext *c, WriteStack *stack, FigureObject *root) {
    if (root->file_id != 0) return 1;
    // An object with nothing to write before it (a free point, a free
    // number) is written at once, without a frame of the walk.
    if (root->parent_count == 0 && root->link_count == 0 && root->kind != KIND_GROUP && root->kind != KIND_CONTAINER)
        return finish_object(c, root, decide_written_free(c, root));
    stack->count = 0;
    if (!push_frame(stack, c, root)) return 0;
    while (stack->count > 0) {
        WriteFrame *frame = &stack->frames[stack->count - 1];
        int may_cycle = 0;
        FigureObject *next = prerequisite(c, frame->object, frame->written_free, frame->next, &may_cycle);
        if (next) {
            ++frame->next;
            if (next->file_id > 0) continue;
            if (next->file_id == FILE_ID_IN_PROGRESS) {
                if (may_cycle) continue;
                return 0;
            }
            if (!push_frame(stack, c, next)) return 0;
            continue;
        }
        FigureObject *object = frame->object;
        int written_free = frame->written_free;
        --stack->count;
        if (!finish_object(c, object, written_free)) return 0;
    }
    return 1;
}

// Adds every object the locus is built on, parents of parents included, to
// the set; 1 when one was new, 0 when none, -1 when memory ran out.
int add_locus_construction(PointerSet *set, PtrArray *pending, FigureObject *locus) {
    int added = 0;
    clear_ptr_array(pending);
    if (append_ptr_array(pending, locus) != 0) return -1;
    while (FigureObject *object = static_cast<FigureObject *>(pop_back_ptr_array(pending))) {
        for (int i = 0; i < object->parent_count; ++i) {
            const int inserted = pointer_set_insert(set, object->parents[i]);
            if (inserted < 0 || (inserted > 0 && append_ptr_array(pending, object->parents[i]) != 0)) return -1;
            if (inserted > 0) added = 1;
        }
    }
    return added;
}

// A locus is defined only while the point it traces follows the point on an
// object that drives it: written over free points, it could not be read
// back. In a copy of chosen objects, every locus the write reaches keeps the
// construction it is built on. The walk follows the write's own
// prerequisites, and again once that construction brings more objects in.
// 0 when memory ran out.
int find_locus_constructions(WriteContext *c, FigureObject **listed, int listed_count, PointerSet *out) {
    PointerSet reached = {nullptr, 0, 0};
    PtrArray *pending = create_ptr_array(64);
    PtrArray *ancestors = create_ptr_array(64);
    int ok = pending && ancestors;
    for (int changed = 1; ok && changed;) {
        changed = 0;
        free_pointer_set(&reached);
        clear_ptr_array(pending);
        FigureObject *next_listed = c->list->first;
        for (int i = 0; ok; ++i) {
            FigureObject *start = listed ? (i < listed_count ? listed[i] : nullptr) : next_listed;
            if (!start) break;
            if (!listed) next_listed = start->next;
            if (!accepts(c, start)) continue;
            const int inserted = pointer_set_insert(&reached, start);
            if (inserted < 0 || (inserted > 0 && append_ptr_array(pending, start) != 0)) ok = 0;
            while (ok) {
                FigureObject *object = static_cast<FigureObject *>(pop_back_ptr_array(pending));
                if (!object) break;
                if (object->kind == KIND_LOCUS) {
                    const int added = add_locus_construction(out, ancestors, object);
                    if (added < 0) ok = 0;
                    if (added > 0) changed = 1;
                }
                const int written_free = decide_written_free(c, object);
                int may_cycle = 0;
                FigureObject *needed = nullptr;
                for (int k = 0; ok && (needed = prerequisite(c, object, written_free, k, &may_cycle)) != nullptr; ++k) {
                    const int met = pointer_set_insert(&reached, needed);
                    if (met < 0 || (met > 0 && append_ptr_array(pending, needed) != 0)) ok = 0;
                }
            }
        }
    }
    free_pointer_set(&reached);
    free_ptr_array(pending);
    free_ptr_array(ancestors);
    return ok;
}

// While the redefinition tool shows a point as another one, the point holds
// the other's coordinates and whatever hangs on it (a label, an angle's
// label, a crossing) is laid out from them. A save or an undo step keeps the
// figure without the preview: for the write the point takes back its own
// coordinates, which wait in the tool state, and the preview comes back
// after. So do the points built on it: one that is undefined without the
// preview keeps the place it had before it.
struct ShownPoint {
    FigureObject *point;
    FigureObject *alias;
    const ToolState *tool;
};

// Exchanges the points' present places and those kept from before the
// preview: done twice, it leaves both as they were.
void exchange_kept_positions(const ToolState *tool) {
    for (int i = 0; i < tool->kept_position_count; ++i) {
        ToolKeptPosition &kept = tool->kept_positions[i];
        if (Point2D *at = get_point_coords(kept.point)) {
            const Point2D present = *at;
            *at = kept.at;
            kept.at = present;
        }
    }
}

ShownPoint set_aside_shown_point(ObjectList *list, FigureObject *point) {
    ShownPoint shown = {nullptr, nullptr, nullptr};
    const Figure *figure = point && point->alias ? list->owner : nullptr;
    const ToolState *tool = figure ? figure->tool_state : nullptr;
    Point2D *at = tool && tool->redefined_position_saved ? get_point_coords(point) : nullptr;
    if (!at) return shown;
    shown.point = point;
    shown.alias = point->alias;
    shown.tool = tool;
    point->alias = nullptr;
    *at = tool->redefined_position;
    exchange_kept_positions(tool);
    // What the writer reads itself (glued texts, point positions) is
    // evaluated as it is written; nothing else runs here.
    invalidate_dependants(point);
    evaluate_object(point);
    return shown;
}

void restore_shown_point(const ShownPoint &shown) {
    if (!shown.point) return;
    shown.point->alias = shown.alias;
    exchange_kept_positions(shown.tool);
    invalidate_dependants(shown.point);
    evaluate_object(shown.point);
}

} // namespace

FigureObject *get_written_prerequisite(FigureObject *object, int written_free, int index) {
    int may_cycle = 0;
    return object && index >= 0 ? prerequisite(nullptr, object, written_free, index, &may_cycle) : nullptr;
}

int is_written_free_in_copy(FigureObject *object, const ObjectFilter *filter) {
    if (!object) return 0;
    WriteContext context = {};
    context.filter = filter;
    context.selection_copy = 1;
    return decide_written_free(&context, object);
}

int write_figure_text(FigureTextSink sink, void *sink_data, ObjectList *list, const ObjectFilter *filter) {
    FigureObject **listed = nullptr;
    int count = 0;
    int ok = write_figure_text_listed(sink, sink_data, list, filter, &listed, &count, nullptr);
    release_block(listed);
    return ok;
}

int write_figure_text_listed(FigureTextSink sink, void *sink_data, ObjectList *list, const ObjectFilter *filter,
                             FigureObject ***out_listed, int *out_count, int *out_in_order) {
    return write_figure_text_listed_sized(sink, nullptr, sink_data, list, filter, out_listed, out_count,
                                          out_in_order, nullptr);
}

namespace {

// The sink of a write that only brings the figure up to date.
int discard_piece(const char *, void *) { return 1; }

// Whether some action object waits for its evaluation: only then can
// bringing points and texts up to date for the write run a script.
int has_waiting_action(const ObjectList *list, FigureObject *const *listed, int listed_count) {
    if (list->script_notes <= 0 || count_live_objects_of_kind(KIND_ACTION) <= 0) return 0;
    if (listed) {
        for (int i = 0; i < listed_count; ++i)
            if (listed[i]->kind == KIND_ACTION && !listed[i]->evaluated) return 1;
        return 0;
    }
    for (const FigureObject *object = list->first; object; object = object->next)
        if (object->kind == KIND_ACTION && !object->evaluated) return 1;
    return 0;
}

// Deletes the container tokens that scripts asked to delete while objects
// were held (a pass of the write, or an evaluation before it), so that the
// text is the figure they left; the array of the list's objects is then
// gathered again, or dropped for a walk of the list when it has no room. Not
// while a tool is under way, a point is set aside for the write or a
// deletion runs: those hold objects of their own. 1 when something went.
int carry_out_deferred_deletions(ObjectList *list, FigureObject ***listed_address, int *listed_count,
                                 int listed_room, int point_set_aside) {
    Figure *figure = list->owner;
    if (!figure || figure->objects != list || figure->deferred_deletion_count == 0 || point_set_aside ||
        list->deletion_batch || is_tool_in_progress(figure) || flush_deferred_token_deletions(figure) != 1)
        return 0;
    FigureObject **listed = *listed_address;
    if (!listed) return 1;
    if (list->count > listed_room) {
        release_block(listed);
        *listed_address = nullptr;
        *listed_count = 0;
        return 1;
    }
    int count = 0;
    for (FigureObject *object = list->first; object; object = object->next) listed[count++] = object;
    *listed_count = count;
    return 1;
}

// The write evaluates what it gives as it goes (points, glued texts): an
// action those values set off would change objects written already, and the
// text would hold the figure half before its script. While a script may run,
// the write is first made into nothing, in the same order, so that
// everything is evaluated exactly as the write does it; again while that ran
// a script, whose changes the next one takes in. Tokens a script deletes go
// between passes, when no pass holds any object (inside one the deletion
// waits). The text is then written from a figure the write changes no more.
// 0 when memory runs out.
int run_scripts_the_write_sets_off(WriteContext *context, WriteStack *stack, ObjectList *list,
                                   FigureObject ***listed_address, int *listed_count, int listed_room,
                                   int point_set_aside) {
    const FigureTextSink sink = context->sink;
    const FigureTextSizedSink sized_sink = context->sized_sink;
    PointerSet locus_constructions = {nullptr, 0, 0};
    int ok = 1;
    carry_out_deferred_deletions(list, listed_address, listed_count, listed_room, point_set_aside);
    for (int pass = 0; ok && pass < WRITE_PASS_LIMIT && has_waiting_action(list, *listed_address, *listed_count);
         ++pass) {
        FigureObject **listed = *listed_address;
        const unsigned requested = count_requested_action_commands();
        context->sink = discard_piece;
        context->sized_sink = nullptr;
        context->next_file_id = 1;
        if (context->selection_copy) {
            ok = find_locus_constructions(context, listed, *listed_count, &locus_constructions);
            context->locus_constructions = &locus_constructions;
        }
        if (listed) {
            for (int i = 0; ok && i < *listed_count; ++i)
                if (listed[i]->file_id == 0 && accepts(context, listed[i]))
                    ok = write_figure_object(context, stack, listed[i]);
        } else {
            for (FigureObject *object = list->first; ok && object; object = object->next)
                if (object->file_id == 0 && accepts(context, object)) ok = write_figure_object(context, stack, object);
        }
        for (FigureObject *object = list->first; object; object = object->next) object->file_id = 0;
        free_pointer_set(&locus_constructions);
        context->locus_constructions = nullptr;
        const int ran = count_requested_action_commands() != requested;
        const int deleted = carry_out_deferred_deletions(list, listed_address, listed_count, listed_room,
                                                         point_set_aside);
        if (!ran && !deleted) break;
    }
    context->sink = sink;
    context->sized_sink = sized_sink;
    context->next_file_id = 1;
    return ok;
}

// Appends the object to the notes' gathered objects; 0 when memory runs out.
int gather_noted(FigureWriteNotes *notes, int *capacity, FigureObject *object) {
    if (notes->gathered_count == *capacity) {
        const int grown = *capacity > 0 ? *capacity * 2 : 256;
        FigureObject **moved = static_cast<FigureObject **>(
            reallocate_block(sizeof(FigureObject *) * (size_t)grown, notes->gathered));
        if (!moved) return 0;
        notes->gathered = moved;
        *capacity = grown;
    }
    notes->gathered[notes->gathered_count++] = object;
    return 1;
}

} // namespace

int write_figure_text_listed_sized(FigureTextSink sink, FigureTextSizedSink sized_sink, void *sink_data,
                                   ObjectList *list, const ObjectFilter *filter, FigureObject ***out_listed,
                                   int *out_count, int *out_in_order, FigureWriteNotes *notes) {
    if (notes) {
        notes->gathered = nullptr;
        notes->gathered_count = 0;
        notes->flags = 0;
        notes->complete = 0;
    }
    *out_listed = nullptr;
    *out_count = 0;
    if (out_in_order) *out_in_order = 0;
    if (!sink || !list) return 0;
    if (sink(kFigureStartTag, sink_data) != 1) return 0;
    // The walk that clears the file ids also gathers the objects: the write
    // then goes through the array, fetching the objects ahead, instead of
    // waiting on each object for the address of the next. Without memory
    // for it the list is walked.
    FigureObject **listed = list->count > 0 ? static_cast<FigureObject **>(
                                                  allocate_block(sizeof(FigureObject *) * (size_t)list->count))
                                            : nullptr;
    int listed_count = 0;
    int walked = 0;
    FigureObject *shown_point = nullptr;
    for (FigureObject *object = list->first; object; object = object->next) {
        fetch_pick_slot_walk_fields(list, walked++ + PICK_FETCH_AHEAD);
        object->file_id = 0;
        if (object->alias) shown_point = object;
        if (listed && listed_count < list->count) listed[listed_count++] = object;
        else if (listed) {
            release_block(listed);
            listed = nullptr;
        }
    }

    WriteContext context;
    zero_block(sizeof context, &context);
    context.sink = sink;
    context.sized_sink = sized_sink;
    context.sink_data = sink_data;
    context.list = list;
    context.filter = filter;
    context.short_keywords = list->writer_switches[WRITER_SHORT_KEYWORDS] ? 1 : 0;
    context.timer_values = list->writer_switches[WRITER_TIMER_VALUES] ? 1 : 0;
    context.user_change_values = list->writer_switches[WRITER_USER_CHANGE_VALUES] ? 1 : 0;
    context.selection_copy = list->writer_switches[WRITER_SELECTION_COPY] ? 1 : 0;
    context.next_file_id = 1;
    for (int key = 0; key < FIGURE_ATTRIBUTE_KEY_COUNT; ++key) {
        context.attribute_keys[key] = get_attribute_key(key, context.short_keywords);
        context.attribute_key_lengths[key] = context.attribute_keys[key] ? (int)strlen(context.attribute_keys[key]) : 0;
    }
    WriteStack stack = {nullptr, 0, 0};
    const ShownPoint shown = set_aside_shown_point(list, shown_point);
    PointerSet locus_constructions = {nullptr, 0, 0};
    int ok = init_string_buffer(&context.statement, 256) && context.statement.data;
    const int listed_room = listed_count;
    ok = ok && run_scripts_the_write_sets_off(&context, &stack, list, &listed, &listed_count, listed_room,
                                              shown.point != nullptr);
    if (ok && context.selection_copy) {
        ok = find_locus_constructions(&context, listed, listed_count, &locus_constructions);
        context.locus_constructions = &locus_constructions;
    }
    // An object brought along before its turn (a parent later in the list)
    // takes an id out of list order: every turn that writes more than its
    // own object says so.
    int in_order = listed != nullptr;
    if (listed) {
        // The notes are taken from each object just written or passed over,
        // still at hand.
        int noting = notes && notes->wanted;
        int gathered_capacity = 0;
        uint32_t flags = 0;
        for (int i = 0; ok && i < listed_count; ++i) {
            if (i + 8 < listed_count) fetch_object_header(listed[i + 8]);
            FigureObject *object = listed[i];
            const int first_id = context.next_file_id;
            if (object->file_id == 0 && accepts(&context, object)) ok = write_figure_object(&context, &stack, object);
            if (context.next_file_id - first_id > 1) in_order = 0;
            if (noting) {
                flags |= object->flags;
                if (object->file_id > 0 && notes->wanted(object) && !gather_noted(notes, &gathered_capacity, object))
                    noting = 0;
            }
        }
        // A point shown elsewhere is evaluated again below: its notes may
        // no longer hold.
        if (notes) {
            notes->flags = flags;
            notes->complete = ok && noting && !shown.point;
        }
    } else {
        for (FigureObject *object = list->first; ok && object; object = object->next)
            if (object->file_id == 0 && accepts(&context, object)) ok = write_figure_object(&context, &stack, object);
    }
    restore_shown_point(shown);
    release_block(stack.frames);
    free_string_buffer(&context.statement);
    free_pointer_set(&locus_constructions);
    if (!ok) {
        release_block(listed);
        // Objects left in progress by the failure get no file id.
        for (FigureObject *object = list->first; object; object = object->next)
            if (object->file_id < 0) object->file_id = 0;
        return 0;
    }
    if (sink(kFigureEndTag, sink_data) != 1) {
        release_block(listed);
        return 0;
    }
    *out_listed = listed;
    *out_count = listed ? listed_count : 0;
    if (out_in_order) *out_in_order = in_order;
    return 1;
}

// ---------------------------------------------------------------------------
// Macro definitions: the construction from the initials to the finals as
// figure text. What the walk from the finals reaches is written; the
// initials, rejected by the filter, are written free where their kind can
// be, so that the text starts from them.

namespace {

struct MacroFilterData {
    FigureObject *const *initials;
    int initial_count;
    // Per initial: 1 when no final reaches it, so that nothing written
    // brings it along and it is written itself.
    const int *unreached;
};

// The construction between the initials and the finals: what the walk from
// the finals reached, the initials apart unless no final reaches them.
int accept_macro_object(FigureObject *object, void *user_data) {
    const MacroFilterData *data = static_cast<const MacroFilterData *>(user_data);
    if (!is_macro_flagged(object)) return 0;
    for (int i = 0; i < data->initial_count; ++i)
        if (data->initials[i] == object) return data->unreached[i];
    return 1;
}

int append_piece(const char *piece, void *buffer) {
    return append_to_string_buffer(piece, static_cast<StringBuffer *>(buffer));
}

// No null, no repeat among the initials or the finals, none in both.
int are_distinct_macro_ends(FigureObject *const *initials, int initial_count, FigureObject *const *finals,
                            int final_count) {
    for (int i = 0; i < initial_count + final_count; ++i) {
        FigureObject *object = i < initial_count ? initials[i] : finals[i - initial_count];
        if (!object) return 0;
        for (int j = 0; j < i; ++j)
            if ((j < initial_count ? initials[j] : finals[j - initial_count]) == object) return 0;
    }
    return 1;
}

// Every final has an instance kind that stands for it: a final of another
// family (a container, a question, an expression) is never made by an
// application, so the macro could not be applied to anything.
int have_instance_kinds(FigureObject *const *finals, int final_count) {
    for (int i = 0; i < final_count; ++i) {
        int kind = 0;
        if (match_macro_instance_kind(&kind, finals[i], nullptr, nullptr) != 1 || !is_macro_instance_kind(kind))
            return 0;
    }
    return 1;
}

// A locus the macro's text holds keeps the construction it is built on: an
// input, or what an input is built on (a locus turned, an instance of a
// locus), is written over free points as an input's defining points are, and
// such a locus would not read back, so the macro could never be applied.
// The loci written are the flagged ones and those an unflagged walk from an
// input meets before a point or number, which is written free; everything
// each one is built on is flagged, up to the inputs (whose own parents stay
// out). 0 when memory ran out.
int is_macro_initial(const FigureObject *object, FigureObject *const *initials, int initial_count) {
    for (int i = 0; i < initial_count; ++i)
        if (initials[i] == object) return 1;
    return 0;
}

int push_parents(PtrArray *pending, const FigureObject *object) {
    for (int i = 0; object->parents && i < object->parent_count; ++i)
        if (object->parents[i] && append_ptr_array(pending, object->parents[i]) != 0) return 0;
    return 1;
}

int flag_locus_constructions(ObjectList *list, FigureObject *const *initials, int initial_count) {
    PtrArray *loci = create_ptr_array(16);
    PtrArray *pending = create_ptr_array(16);
    PointerSet seen = {nullptr, 0, 0};
    int ok = loci && pending;
    for (FigureObject *object = list->first; ok && object; object = object->next) {
        if (!is_macro_flagged(object)) continue;
        if (object->kind == KIND_LOCUS)
            ok = append_ptr_array(loci, object) == 0;
        else if (!free_kind_of(object) && is_macro_initial(object, initials, initial_count))
            ok = push_parents(pending, object);
    }
    while (FigureObject *object = ok ? static_cast<FigureObject *>(pop_back_ptr_array(pending)) : nullptr) {
        if (is_macro_flagged(object) || free_kind_of(object)) continue;
        const int met = pointer_set_insert(&seen, object);
        if (met < 0) ok = 0;
        if (met <= 0) continue;
        ok = object->kind == KIND_LOCUS ? append_ptr_array(loci, object) == 0 : push_parents(pending, object);
    }
    while (FigureObject *locus = ok ? static_cast<FigureObject *>(pop_back_ptr_array(loci)) : nullptr) {
        locus->flags |= STATE_MACRO_MARK;
        ok = push_parents(pending, locus);
        while (FigureObject *object = ok ? static_cast<FigureObject *>(pop_back_ptr_array(pending)) : nullptr) {
            if (is_macro_flagged(object)) continue;
            object->flags |= STATE_MACRO_MARK;
            if (object->kind == KIND_LOCUS || !is_macro_initial(object, initials, initial_count))
                ok = push_parents(pending, object);
        }
    }
    free_pointer_set(&seen);
    free_ptr_array(loci);
    free_ptr_array(pending);
    return ok;
}

// Whether the flagged objects hold a macro already as deep as macros nest.
int holds_deepest_macro(ObjectList *list) {
    for (FigureObject *object = list->first; object; object = object->next) {
        if (object->kind != KIND_MACRO || !is_macro_flagged(object)) continue;
        evaluate_object(object);
        if (get_macro_nesting_level(object) >= MACRO_MAX_NESTING) return 1;
    }
    return 0;
}

int *collect_file_ids(FigureObject *const *objects, int count) {
    int *ids = static_cast<int *>(allocate_block(sizeof(int) * (size_t)count));
    if (!ids) return nullptr;
    for (int i = 0; i < count; ++i) {
        ids[i] = objects[i] ? objects[i]->file_id : 0;
        if (ids[i] <= 0) {
            release_block(ids);
            return nullptr;
        }
    }
    return ids;
}

} // namespace

int define_macro_from_objects(int initial_count, FigureObject *macro, ObjectList *list,
                              FigureObject *const *initials, int final_count, FigureObject *const *finals) {
    MacroData *data = get_macro_data(macro);
    if (!data) return 0;
    const int was_empty = !data->text && !data->initial_ids && !data->final_ids && !data->objects;
    clear_macro_data(data);
    if (!was_empty || !list || !initials || !finals || initial_count < 1 || final_count < 1) return 0;
    if (!are_distinct_macro_ends(initials, initial_count, finals, final_count) ||
        !have_instance_kinds(finals, final_count))
        return 0;
    if (check_macro_reachability(list, initial_count, initials, final_count, finals) != 1) {
        clear_macro_flags(list);
        return 0;
    }
    // The text starts from the initials: only what the finals reach from
    // them (and the free objects they use) is written.
    clear_macro_flags(list);
    for (int i = 0; i < final_count; ++i) flag_macro_reachable(finals[i], initial_count, initials);
    // An initial that the finals do not stand on (a segment whose end points
    // the finals use) is still an input: it is written whole, and moving its
    // defining points to the input moves the finals.
    int *unreached = static_cast<int *>(allocate_block(sizeof(int) * (size_t)initial_count));
    if (!unreached) {
        clear_macro_flags(list);
        return 0;
    }
    // Only a defining point that an input moves makes the finals follow it:
    // an initial without one the finals use is no input of theirs, and the
    // definition is refused, as nothing writes it.
    for (int i = 0; i < initial_count; ++i) {
        unreached[i] = 0;
        if (is_macro_flagged(initials[i])) continue;
        for (int j = 0; j < initials[i]->parent_count && !unreached[i]; ++j)
            unreached[i] = is_pushed_defining_point(initials[i], j) && is_macro_flagged(initials[i]->parents[j]);
    }
    for (int i = 0; i < initial_count; ++i)
        if (unreached[i]) initials[i]->flags |= STATE_MACRO_MARK;
    // A macro over instances of the deepest macros would save but never read.
    if (!flag_locus_constructions(list, initials, initial_count) || holds_deepest_macro(list)) {
        release_block(unreached);
        clear_macro_flags(list);
        return 0;
    }
    MacroFilterData filter_data = {initials, initial_count, unreached};
    ObjectFilter filter = {accept_macro_object, &filter_data};
    StringBuffer text;
    if (!init_string_buffer(&text, 1024) || !text.data) {
        release_block(unreached);
        clear_macro_flags(list);
        return 0;
    }
    int saved[FIGURE_WRITER_SWITCH_COUNT];
    for (int i = 0; i < FIGURE_WRITER_SWITCH_COUNT; ++i) saved[i] = list->writer_switches[i];
    const int macro_switches[FIGURE_WRITER_SWITCH_COUNT] = {0, 1, 1, 0};
    for (int i = 0; i < FIGURE_WRITER_SWITCH_COUNT; ++i) list->writer_switches[i] = macro_switches[i];
    int ok = write_figure_text(append_piece, &text, list, &filter);
    for (int i = 0; i < FIGURE_WRITER_SWITCH_COUNT; ++i) list->writer_switches[i] = saved[i];
    clear_macro_flags(list);
    release_block(unreached);
    int *initial_ids = ok ? collect_file_ids(initials, initial_count) : nullptr;
    int *final_ids = initial_ids ? collect_file_ids(finals, final_count) : nullptr;
    if (!final_ids) {
        release_block(initial_ids);
        free_string_buffer(&text);
        return 0;
    }
    data->text_length = text.length;
    data->text = text.data;
    data->initial_count = initial_count;
    data->initial_ids = initial_ids;
    data->final_count = final_count;
    data->final_ids = final_ids;
    return 1;
}

int writes_payload_attributes(int kind) {
    switch (kind) {
    case KIND_BUTTON_TEXT:
    case KIND_BUTTON_ICON:
    case KIND_MACRO:
    case KIND_ANGLEMARK_BY_THREE_POINTS:
    case KIND_ANGLEMARK_BUILT:
    case KIND_MACRO_INSTANCE_ANGLE_MARK:
    case KIND_NUMBER_BUILT:
    case KIND_NUMBER_FREE_SYMBOLIC:
    case KIND_SLIDER:
    case KIND_TEXT_FREE_TEXT_ZONE:
    case KIND_CONTAINER:
    case KIND_CALCULATOR:
    case KIND_ACTION: return 1;
    default: return is_smart_line_kind(kind) ? 1 : 0;
    }
}
