// What a multiple-choice question does: the pupil's clicks on its responses,
// the score they give, and its layout measured through the host's text
// engine.
#pragma once

#include "core/objects/activity_payloads.h"
#include "core/base/number_value.h"

// A click on a response. Single choice: the clicked response becomes the only
// checked one (clicking the checked one changes nothing); multiple choice: it
// toggles. *out_changed (may be null) says whether anything changed; 0 for a
// missing payload or an index out of range.
int click_mcq_response(McqData *question, int index, int *out_changed);
// Every response unchecked; 0 for a missing payload.
int uncheck_mcq_responses(McqData *question);
// 1 when any response is checked.
int has_checked_mcq_response(const McqData *question);

// The score. Single choice: 1 when a checked response is correct, else 0.
// Multiple choice: how many are checked when all of them are correct, else 0.
// 0 with an indeterminate value while nothing is checked: the score exists
// only once the pupil answered.
int compute_mcq_result(FigureObject *question, NumberValue *out_value);

// The size in cm of a text in a font through the figure's text engine, as the
// page shows it: the entities &amp; &lt; &gt; &quot; as their characters. An
// empty text takes no room. 0 for an object outside a figure or when memory
// runs out.
int measure_mcq_text(FigureObject *question, double *out_width, int size, const char *text,
                     const char *font_name, double *out_height);
// The same in a font style ("bold", "italic", "underline" words, as the
// page draws it; none or empty: exactly measure_mcq_text).
int measure_styled_mcq_text(FigureObject *question, double *out_width, int size, const char *text,
                            const char *font_name, const char *font_style, double *out_height);
// Lays the question out from its position: its parts, width, height and box.
// 0, without a layout, for a question outside a figure or when memory runs
// out.
int evaluate_mcq(FigureObject *question);

// The box family over the laid-out box (none before a layout): the visible
// pieces of its edges (or, without a shape, its visibility) in a rectangle;
// the part under a pick rectangle: its centre inside a layout part (a
// response text enlarged by the margins) gives 54 with the part kind as index
// and the response as extra, else an edge 52, else the centre inside 53;
// the distance to the box's outline.
struct DrawShape;
struct PickPart;
int clip_mcq_to_rect(FigureObject *question, const Box2D *rect, DrawShape *shape);
int pick_mcq_part(FigureObject *question, const Box2D *rect, PickPart *part);
int compute_mcq_distance(FigureObject *question, double *out_distance, const Point2D *point);
