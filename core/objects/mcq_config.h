// The definition text of a multiple-choice question: the editor writes it,
// the figure text carries it as the question's configuration, and the core
// reads it back into the question's payload. Also the question's fonts.
//
// The text is a run of statements name(attribute="value",...); in the order
// config(type, button), question(text, font_name, font_style, font_size) and
// one response(text, font_name, font_style, font_size, check, correct, value)
// per response. Inside a value a backslash comes before every backslash and
// double quote. Blanks may stand between the parts of a statement.
//
// Invariants:
// (1) A text is read whole or not at all: when parse_mcq_config gives 0 the
//     payload is exactly as it was.
// (2) A text is damaged, and refused, when a statement or a value is not
//     closed, anything but blanks stands between statements, a font_size is
//     not a decimal integer, a value is not a finite number, a text is longer
//     than MCQ_MAX_TEXT_LENGTH bytes, there are more than MCQ_MAX_RESPONSES
//     responses, or no statement at all is found.
//     Unknown statements and attributes are skipped, and of several config or
//     question statements the first counts; missing attributes take their
//     defaults (font "Arial", size 18, empty style, off, value 0; without a
//     question statement the question is empty), and a type or button that is
//     missing or unknown keeps the payload's.
// (3) A single-choice question read with several checked responses keeps
//     only the first checked.
#pragma once

#include "core/objects/activity_payloads.h"

// More responses than a page can show; the bound keeps a damaged text from
// asking for unbounded memory.
enum { MCQ_MAX_RESPONSES = 100 };
// Bytes of one text (question, response, font name or style) once read.
enum { MCQ_MAX_TEXT_LENGTH = 16384 };

// A new definition text of the question (the caller frees it); 0 and no text
// for a missing payload or when memory runs out.
int write_mcq_config(const McqData *question, char **out_text);
// Reads a definition text into the question: its type, button, question,
// fonts and responses. Position, margins and sizes are kept; the layout,
// which borrows the old texts, is dropped until the next evaluation.
// 0, with nothing changed, for a damaged text or when memory runs out.
int parse_mcq_config(McqData *question, const char *text);

// The two above on a question object; 0 for other objects.
int read_mcq_config_text(FigureObject *question, char **out_text);
int apply_mcq_config_text(FigureObject *question, const char *text);

// Appends a response with that text in the default font ("Arial" 18, no
// style), unchecked; a correct one is worth 1, another 0. 0 with nothing
// appended when memory runs out or the question has MCQ_MAX_RESPONSES.
int add_mcq_response(McqData *question, const char *text, int correct);
// The question text becomes "Question..."; 0 when memory runs out (the old
// text is kept).
int set_default_mcq_question(McqData *question);
// Sets the question's font (a missing or empty name is "Arial", a size not
// above 0 is 18, a missing style empty) and gives it to every response; 0
// with nothing changed when memory runs out.
int store_mcq_fonts(const char *font_name, int size, McqData *question, const char *style);
// The question's font, else the first response's non-empty name (with its
// style) and positive size; defaults "Arial", no style and 18. The texts are
// borrowed from the question until it changes.
int read_mcq_font(const McqData *question, const char **out_name, const char **out_style, int *out_size);
