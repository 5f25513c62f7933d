// What a multiple-choice question does: clicks on its responses, its score
// and its layout, measured through the host's text engine.
#include "core/objects/mcq_questions.h"

#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/objects/text_measure.h"
#include "core/objects/widget_boxes.h"

#include <math.h>
#include <string.h>

// The layout copies each response's check for drawing and picking: it
// follows the responses at once, not only at the next layout.
static void copy_checks_to_layout(McqData *question) {
    // The loop stops at once when there is no layout, so unchecking or clicking a question that
    // was never laid out only changes its responses.
    for (int i = 0; i < question->part_count && question->parts; ++i) {
        McqLayoutPart &part = question->parts[i];
        // The question-text part carries response -1, so only button and text parts take a check;
        // the bounds test also covers a layout older than the current responses.
        if (part.response >= 0 && part.response < question->response_count && question->responses)
            part.checked = question->responses[part.response].checked;
    }
}

int click_mcq_response(McqData *question, int index, int *out_changed) {
    if (out_changed) *out_changed = 0;
    // Rejected calls leave *out_changed at 0 and touch no response.
    if (!question || index < 0 || index >= question->response_count || !question->responses) return 0;
    McqResponse *responses = question->responses;
    int changed = 0;
    // A toggle always changes something, so changed is set without comparing.
    if (question->type == MCQ_MULTIPLE) {
        responses[index].checked = !responses[index].checked;
        changed = 1;
    } else {
        // Each response is set to whether it is the clicked one, and changed is raised only where
        // that differs: with checks [0,1,0], a click on 1 leaves changed 0, and a click on 2 gives
        // [0,0,1] with changed 1.
        for (int i = 0; i < question->response_count; ++i) {
            int wanted = i == index;
            if ((responses[i].checked != 0) != wanted) changed = 1;
            responses[i].checked = wanted;
        }
    }
    // The layout's checks follow at once, so drawing and picking see the click without a new
    // evaluation.
    copy_checks_to_layout(question);
    if (out_changed) *out_changed = changed;
    return 1;
}

int uncheck_mcq_responses(McqData *question) {
    if (!question) return 0;
    // Unchecking a question without responses still succeeds and returns 1.
    for (int i = 0; i < question->response_count && question->responses; ++i) question->responses[i].checked = 0;
    copy_checks_to_layout(question);
    return 1;
}

int has_checked_mcq_response(const McqData *question) {
    if (!question || !question->responses) return 0;
    for (int i = 0; i < question->response_count; ++i)
        if (question->responses[i].checked) return 1;
    return 0;
}

int compute_mcq_result(FigureObject *object, NumberValue *out_value) {
    if (!out_value) return 0;
    // The value is zeroed and made indeterminate before any early return, so every failure leaves
    // an indeterminate value.
    zero_block(sizeof *out_value, out_value);
    out_value->state = NUMBER_INDETERMINATE;
    const McqData *question = get_mcq_data(object);
    // This also covers a missing payload, since has_checked_mcq_response gives 0 for null.
    if (!has_checked_mcq_response(question)) return 0;
    int checked = 0, wrong = 0;
    for (int i = 0; i < question->response_count; ++i) {
        const McqResponse &response = question->responses[i];
        if (!response.checked) continue;
        ++checked;
        if (!response.correct) ++wrong;
    }
    // Multiple choice with two checked correct responses gives 2; one wrong checked response makes
    // it 0. Single choice gives 1 when checked exceeds wrong, meaning at least one checked
    // response is correct: one correct checked gives 1 > 0, one wrong checked gives 1 > 1, false,
    // so 0.
    if (question->type == MCQ_MULTIPLE)
        out_value->value = wrong ? 0 : checked;
    else
        out_value->value = checked > wrong ? 1 : 0;
    out_value->state = NUMBER_DEFINED;
    return 1;
}

// Null when the object or its owner is missing.
static Figure *figure_of(FigureObject *object) {
    return object && object->owner ? object->owner->owner : nullptr;
}

// The page draws the texts as markup, in which the editor writes &, <, >
// (and a file may write ") as entities: the text is measured as it shows.
static const struct {
    const char *entity;
    char character;
} kShownEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};

// The white space the page's markup folds: a run shows as one space, and
// none at the start of the text.
static int is_folded_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A copy of the text as the page shows it: those entities replaced by their
// characters and the white space folded (the caller frees it); none when
// memory runs out.
static char *shown_text(const char *text) {
    // The result is never longer than the input, because a replaced entity and a folded run only
    // shrink, so the input's length plus the terminator is enough.
    char *shown = static_cast<char *>(allocate_block(strlen(text) + 1));
    if (!shown) return nullptr;
    char *out = shown;
    while (*text) {
        // A run of any length becomes one space, dropped only at the start: "  a \n b " becomes "a
        // b ", trailing space kept.
        if (is_folded_space(*text)) {
            while (is_folded_space(*text)) ++text;
            if (out != shown) *out++ = ' ';
            continue;
        }
        int replaced = 0;
        for (const auto &e : kShownEntities) {
            const size_t length = strlen(e.entity);
            // Only a complete entity name, semicolon included, is replaced; "&amp" without it is
            // copied as it stands.
            if (*text == '&' && strncmp(text, e.entity, length) == 0) {
                *out++ = e.character;
                text += length;
                replaced = 1;
                break;
            }
        }
        if (!replaced) *out++ = *text++;
    }
    *out = '\0';
    return shown;
}

// A null style gives no emphasis, so this measures the plain font.
int measure_mcq_text(FigureObject *question, double *out_width, int size, const char *text,
                     const char *font_name, double *out_height) {
    return measure_styled_mcq_text(question, out_width, size, text, font_name, nullptr, out_height);
}

// The emphasis the page draws for a font style: each of its words "bold",
// "italic" and "underline" found in it.
static int style_emphasis(const char *font_style) {
    // Each word is found as a substring anywhere in the style, so "bold italic" gives bold and
    // italic together.
    if (!font_style) return 0;
    return (strstr(font_style, "bold") ? TEXT_EMPHASIS_BOLD : 0) |
           (strstr(font_style, "italic") ? TEXT_EMPHASIS_ITALIC : 0) |
           (strstr(font_style, "underline") ? TEXT_EMPHASIS_UNDERLINE : 0);
}

int measure_styled_mcq_text(FigureObject *question, double *out_width, int size, const char *text,
                            const char *font_name, const char *font_style, double *out_height) {
    // Both sizes are zeroed first, so any failure below reports an empty size.
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    Figure *figure = figure_of(question);
    if (!figure || !out_width || !out_height) return 0;
    // An empty or missing text succeeds with width and height 0, with no call to the text engine.
    if (!text || !*text) return 1;
    char *shown = shown_text(text);
    if (!shown) return 0;
    // A missing or empty font name is measured in "Arial"; the engine's own result is what is
    // returned.
    int measured = measure_emphasized_string_in_font(font_name && *font_name ? font_name : "Arial", figure, shown,
                                                     size, style_emphasis(font_style), out_width, out_height);
    release_block(shown);
    return measured;
}

static const char *text_or_empty(const StringBuffer &buffer) { return buffer.data ? buffer.data : ""; }

// The parts are freed and the count cleared together, so the count never describes freed parts.
static void drop_layout(McqData *question) {
    release_block(question->parts);
    question->parts = nullptr;
    question->part_count = 0;
}

// The y axis runs upwards here: the bottom lies height below the top.
static void place_part(McqLayoutPart *part, double left, double top, double width, double height) {
    part->left = left;
    part->top = top;
    part->right = left + width;
    part->bottom = top - height;
}

int evaluate_mcq(FigureObject *object) {
    McqData *question = get_mcq_data(object);
    if (!question) return 0;
    // The old layout goes first, so every failure below leaves the question without parts.
    drop_layout(question);
    if (!figure_of(object)) return 0;
    const char *question_text = text_or_empty(question->question);
    int has_question = *question_text != 0;
    // One part for a non-empty question text and two per response, a button and its text.
    int count = (has_question ? 1 : 0) + 2 * question->response_count;
    McqLayoutPart *parts = nullptr;
    if (count > 0) {
        parts = static_cast<McqLayoutPart *>(alloc_zeroed_block(count * sizeof(McqLayoutPart)));
        if (!parts) return 0;
    }
    double x0 = question->position.x, y0 = question->position.y;
    double mx = question->margin_x, my = question->margin_y;
    // The extents start at the position, so the box always reaches the anchor point.
    double right = x0, bottom = y0;
    int radio = question->button == MCQ_RADIO;
    int n = 0;
    double y = y0;
    if (has_question) {
        // Kind 1 is the question text; its response index -1 keeps it out of
        // copy_checks_to_layout.
        McqLayoutPart *part = &parts[n++];
        double width = 0, height = 0;
        // A null font name falls back to "Arial" inside the measuring; the part's texts are
        // borrowed from the payload.
        measure_styled_mcq_text(object, &width, question->font_size, question_text, question->font_name.data,
                                text_or_empty(question->font_style), &height);
        *part = McqLayoutPart{1, -1, 0, radio, question_text, text_or_empty(question->font_name),
                              text_or_empty(question->font_style), question->font_size, 0, 0, 0, 0};
        place_part(part, x0 + mx, y0 - my, width, height);
        y -= my + height;
    }
    // With y0 = 10, margin 0.2 and a question 1 high, y is 8.8 after the question and the first
    // response starts at 8.6; without a question it starts at 9.8.
    y -= my;  // without a question the first response starts one margin down
    for (int i = 0; i < question->response_count; ++i) {
        const McqResponse &response = question->responses[i];
        const char *font = text_or_empty(response.font_name);
        double sample_width = 0, line_height = 0;
        const char *style = text_or_empty(response.font_style);
        // The sample "p,P" gives the height of a line in this response's font and style, used only
        // to centre the button on the line.
        measure_styled_mcq_text(object, &sample_width, response.font_size, "p,P", font, style, &line_height);
        // Kind 3 is a response's button.
        McqLayoutPart *button = &parts[n++];
        *button = McqLayoutPart{3, i, response.checked, radio, nullptr, font, text_or_empty(response.font_style),
                                response.font_size, 0, 0, 0, 0};
        double lowered = line_height > question->button_height ? (line_height - question->button_height) / 2 : 0;
        place_part(button, x0 + mx, y - lowered, question->button_width, question->button_height);
        // Kind 2 is a response's text.
        McqLayoutPart *text = &parts[n++];
        double width = 0, height = 0;
        measure_styled_mcq_text(object, &width, response.font_size, text_or_empty(response.text), font, style,
                                &height);
        *text = McqLayoutPart{2, i, response.checked, radio, text_or_empty(response.text), font,
                              text_or_empty(response.font_style), response.font_size, 0, 0, 0, 0};
        place_part(text, button->right + mx, y, width, height);
        // The next row starts one margin below the lower of the button and the text.
        y = fmin(button->bottom, text->bottom) - my;
    }
    for (int i = 0; i < n; ++i) {
        right = fmax(right, parts[i].right);
        bottom = fmin(bottom, parts[i].bottom);
    }
    // One margin is added past the furthest part on the right and below, and neither size falls
    // under 0.5.
    double width = fmax(right + mx - x0, 0.5), height = fmax(y0 - bottom + my, 0.5);
    // A non-finite size discards the new parts, so the question keeps no layout and its old size
    // and box.
    if (!isfinite(width) || !isfinite(height)) {
        release_block(parts);
        return 0;
    }
    question->parts = parts;
    question->part_count = n;
    question->width = width;
    question->height = height;
    make_hanging_box(question->box, &question->position, width, height);
    return 1;
}

// ---------------------------------------------------------------------------
// The box family.

static const BoxPartCodes mcq_parts = {0, PART_MCQ_SIDE, PART_MCQ_INTERIOR};

// The box of a question that has a layout.
static McqData *laid_out(FigureObject *object) {
    // A question whose width or height is not positive counts as not laid out and has no box.
    McqData *question = get_mcq_data(object);
    return question && question->width > 0 && question->height > 0 ? question : nullptr;
}

static int mcq_box(FigureObject *object, Point2D out_corners[4]) {
    const McqData *data = laid_out(object);
    if (!data) return 0;
    for (int i = 0; i < 4; ++i) out_corners[i] = data->box[i];
    return 1;
}

int clip_mcq_to_rect(FigureObject *question, const Box2D *rect, DrawShape *shape) {
    return clip_object_box(mcq_box, question, rect, shape);
}

int pick_mcq_part(FigureObject *question, const Box2D *rect, PickPart *part) {
    // The part is cleared first, so every miss reports an empty part.
    if (part) *part = PickPart{0, 0, 0};
    const McqData *data = laid_out(question);
    if (!data || !rect || !part) return 0;
    // Only the centre of the pick rectangle is tested against the layout parts.
    const double cx = (rect->xmin + rect->xmax) / 2, cy = (rect->ymin + rect->ymax) / 2;
    for (int i = 0; i < data->part_count && data->parts; ++i) {
        const McqLayoutPart &p = data->parts[i];
        // A response text answers a click on the space around it too.
        const double mx = p.kind == 2 ? data->margin_x : 0, my = p.kind == 2 ? data->margin_y : 0;
        // Parts are tried in layout order, question text first, then for each response its button
        // before its text; the first hit wins, and edges are strict.
        if (cx > p.left - mx && cx < p.right + mx && cy > p.bottom - my && cy < p.top + my) {
            *part = PickPart{PART_MCQ_RESPONSE_PART, p.kind, p.response};
            return 1;
        }
    }
    // Outside every part, the box itself is picked for its sides and interior.
    return pick_box_part(data->box, rect, &mcq_parts, part);
}

int compute_mcq_distance(FigureObject *question, double *out_distance, const Point2D *point) {
    return compute_object_box_distance(mcq_box, question, point, out_distance);
}
