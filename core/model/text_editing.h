// The figure's side of in-place text editing and of pasting a copied number as
// a live copy with its label.
// Provisional: the functions declared here have bodies in pending_services.cpp
// until text_editing.cpp is built.
#pragma once

#include "core/geometry/geometry_types.h"
#include "core/model/object_styles.h"

struct Figure;
struct FigureObject;
struct PasteOptions;

// What a copy recorded so that a later paste can make a linked copy.
struct ReferencePasteState {
    int source_id;               // runtime id of the copied number or text zone; 0 none
    double label_x, label_y;
    int screen_aligned;
    StyleAttributes label_style;
    char *label_markup;          // owned
    int link_slot;
};

int is_text_editing(Figure *figure);
int commit_text_edit(Figure *figure);
int end_text_edit(Figure *figure);
int measure_plain_text(Figure *figure, double *out_width, double *out_height, const char *text,
                       const char *font_face, double size);
int copy_text_object_text(Figure *figure, char **out_text, FigureObject *object);
int reset_reference_paste_state(Figure *figure);
int record_reference_paste_source(const char *figure_text, int length, Figure *figure);
int paste_dynamic_reference(Figure *figure, const PasteOptions *placement);
// The object referenced by the text under the position (cm) inside the text
// object, or the expression the text shows; none when the text is locked for
// the pointer or nothing is there.
FigureObject *find_text_reference_at(Figure *figure, const Point2D *position, FigureObject *text_object);
