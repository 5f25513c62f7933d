// Boxes of texts and the value of text zones (see text_zones.h).
#include "core/objects/text_zones.h"

#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/graph/object_queries.h"
#include "core/objects/calc_expression.h"
#include "core/objects/glued_texts.h"
#include "core/objects/text_payloads.h"
#include "core/objects/widget_boxes.h"

#include <math.h>

static int is_finite_point(const Point2D *point) {
    return point && isfinite(point->x) && isfinite(point->y);
}

static int is_usable_size(double width, double height) {
    return isfinite(width) && isfinite(height) && width >= 0 && height >= 0;
}

// The box of a text; a button's label is placed by its button.
static TextData *text_box_of(FigureObject *object) {
    // The button test comes first because a text button (67) has a text record. Without it, every
    // box operation here would reach a button's label.
    return get_button_data(object) ? nullptr : get_text_data(object);
}

int store_text_position(FigureObject *object, const Point2D *position) {
    TextData *text = text_box_of(object);
    if (!text || !is_finite_point(position)) return 0;
    // A glued text goes to place_glued_text, whose result is returned as is; the record's position
    // is not written here.
    if (object->kind == KIND_TEXT_GLUE) return place_glued_text(object, position);
    text->position = *position;
    return 1;
}

int store_text_box_size(FigureObject *object, double width, double height) {
    TextData *text = text_box_of(object);
    if (!text || !is_usable_size(width, height)) return 0;
    // Example: a zone with minimum width 0.25 asked for width 0.1 gets 0.25, while a free text
    // takes 0.1.
    if (const TextZoneData *zone = get_text_zone_data(object)) {
        width = fmax(width, zone->min_width);
        height = fmax(height, zone->min_height);
    }
    text->width = width;
    text->height = height;
    return 1;
}

int store_text_zone_min_size(FigureObject *object, double width, double height) {
    TextZoneData *zone = get_text_zone_data(object);
    if (!zone || !is_usable_size(width, height)) return 0;
    // The minimum is raised to at least the smallest zone, then the current box is stored again so
    // it grows to meet it. A minimum width of 2 over a box 1 wide makes the box 2 wide.
    zone->min_width = fmax(TEXT_ZONE_MIN_WIDTH, width);
    zone->min_height = fmax(TEXT_ZONE_MIN_HEIGHT, height);
    return store_text_box_size(object, zone->text.width, zone->text.height);
}

// The text read as an expression: a value only for one without variables.
static int read_zone_value(const char *text, NumberValue *out_value) {
    CalcExpression expression;
    calc_init_expression(&expression);
    int count = 0;
    // Each step runs only if the one before it succeeded: the text is parsed, has a tree, has zero
    // variables and is evaluated. A text such as x + 1 has a variable and gives no value.
    int found = calc_parse_expression(text, &expression) == 1 && expression.tree &&
                calc_get_variable_count(&expression, &count) == 1 && count == 0 &&
                calc_evaluate_expression(&expression, nullptr, out_value) == 1;
    // The expression is freed on every path, whichever step failed.
    calc_free_expression(&expression);
    return found;
}

int evaluate_text_free_text_zone(FigureObject *object) {
    TextZoneData *zone = get_text_zone_data(object);
    if (!zone) return 0;
    // The old value is cleared first, so any failure below leaves the zone with no number.
    zone->has_value = 0;
    zero_block(sizeof zone->value, &zone->value);
    zone->value.state = NUMBER_INDETERMINATE;
    char *plain = nullptr;
    request_object_text(&plain, object->owner, object);
    // The raw markup stands in when no plain text is returned.
    const char *text = plain ? plain : zone->text.markup;
    NumberValue value;
    zero_block(sizeof value, &value);
    // An empty text is not parsed.
    if (text && *text && read_zone_value(text, &value)) {
        zone->value = value;
        zone->has_value = 1;
    }
    release_block(plain);
    return 1;
}

int hold_read_text_zone_as_number(FigureObject *object) {
    TextZoneData *zone = get_text_zone_data(object);
    if (!zone) return 0;
    zero_block(sizeof zone->value, &zone->value);
    zone->value.state = NUMBER_INDETERMINATE;
    // has_value is 1 while the value stays indeterminate, so the zone counts as a number that has
    // no value yet.
    zone->has_value = 1;
    return 1;
}

int read_text_box_frame(FigureObject *object, Point2D *out_position, double *out_width,
                        double *out_height) {
    // Each output given is cleared first, so it reads zero even when the call fails.
    if (out_position) *out_position = Point2D{0, 0};
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    const TextData *text = text_box_of(object);
    if (!text || !out_position || !out_width || !out_height) return 0;
    *out_position = text->position;
    *out_width = text->width;
    *out_height = text->height;
    return 1;
}

int query_text_position(FigureObject *object, Point2D *out_position) {
    if (out_position) *out_position = Point2D{0, 0};
    const TextData *text = text_box_of(object);
    // An undefined text also fails, and its output is left zeroed.
    if (!text || !out_position || !is_object_defined(object)) return 0;
    *out_position = text->position;
    return 1;
}

int change_text_position(FigureObject *object, const Point2D *position) {
    if (store_text_position(object, position) != 1) return 0;
    // Dependants are invalidated only after the position was accepted.
    invalidate_dependants(object);
    return 1;
}

// ---------------------------------------------------------------------------
// The box family with the texts' part codes.

static const BoxPartCodes text_parts = {PART_TEXT_CORNER, PART_TEXT_SIDE, PART_TEXT_INTERIOR};

static int text_corners(FigureObject *object, Point2D corners[4]) {
    Point2D position;
    double width, height;
    // The four corners of the text's box are built from its frame. The result is 0 for an object
    // without a text box, and every box operation below passes that failure on.
    return read_text_box_frame(object, &position, &width, &height) &&
           make_frame_box(corners, &position, width, height);
}

int clip_text_to_rect(double x1, double y1, double x2, double y2, FigureObject *object, DrawShape *segments) {
    const Box2D rect = box_between_points(x1, y1, x2, y2);
    return clip_object_box(text_corners, object, &rect, segments);
}

int pick_text_part(const Box2D *rect, FigureObject *object, PickPart *part) {
    return pick_object_box_part(text_corners, object, rect, &text_parts, part);
}

int compute_text_distance(FigureObject *object, double *out_distance, const Point2D *point) {
    return compute_object_box_distance(text_corners, object, point, out_distance);
}
