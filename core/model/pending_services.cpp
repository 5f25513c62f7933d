// Provisional bodies of the construction-model services that the figure and
// object records call before their own modules are built. Each block names the
// module that replaces it; when that module lands, its block is deleted here
// and the declarations stay where they are. The bodies do the least that keeps
// the figure consistent and its memory sound: nothing here builds, evaluates,
// animates or edits anything the later modules are responsible for.
#include "core/model/action_interpreter.h"
#include "core/model/animation.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/core_memory.h"
#include "core/model/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/object_accessors.h"
#include "core/model/object_graph.h"
#include "core/model/object_kinds.h"
#include "core/model/object_links.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/pending_services.h"
#include "core/model/picking.h"
#include "core/model/selection_sets.h"
#include "core/model/shape_records.h"
#include "core/model/text_editing.h"
#include "core/document/tool_settings.h"
#include "core/objects/number_objects.h"
#include "core/objects/property_list.h"
#include "core/tools/tool_state.h"

#include <string.h>

// ---------------------------------------------------------------------------
// Object accessors of kinds whose payloads are not built yet.

int query_text_position(FigureObject *object, Point2D *out_position) {
    if (out_position) *out_position = Point2D{0, 0};
    return 0;
}

int query_container_position(FigureObject *object, Point2D *out_position) {
    if (out_position) *out_position = Point2D{0, 0};
    return 0;
}

int change_text_position(FigureObject *object, const Point2D *position) { return 0; }

// No object carries an action script yet: no event runs.
int fire_object_event(const char *event, FigureObject *object) { return 0; }

// ---------------------------------------------------------------------------
// Text editing and reference pasting: replaced when text_editing.cpp lands.
// No text can be edited yet.

int is_text_editing(Figure *figure) { return figure && figure->edited_text ? 1 : 0; }

int commit_text_edit(Figure *figure) { return figure ? 1 : 0; }

int end_text_edit(Figure *figure) {
    if (!figure) return 0;
    figure->edited_text = nullptr;
    return 1;
}

int measure_plain_text(Figure *figure, double *out_width, double *out_height, const char *text,
                       const char *font_face, double size) {
    if (out_width) *out_width = 0.0;
    if (out_height) *out_height = 0.0;
    return 0;
}

int copy_text_object_text(Figure *figure, char **out_text, FigureObject *object) {
    if (out_text) *out_text = nullptr;
    return 0;
}

int reset_reference_paste_state(Figure *figure) {
    if (!figure) return 0;
    release_block(figure->reference_paste.label_markup);
    zero_block(sizeof figure->reference_paste, &figure->reference_paste);
    return 1;
}

int record_reference_paste_source(const char *figure_text, int length, Figure *figure) { return 0; }

int paste_dynamic_reference(Figure *figure, const PasteOptions *placement) { return 0; }

// No text carries references yet.
FigureObject *find_text_reference_at(Figure *figure, const Point2D *position, FigureObject *text_object) {
    return nullptr;
}

// ---------------------------------------------------------------------------
// Object action interpreter: replaced when action_interpreter.cpp lands. No
// command is known yet, so every command goes on to the host.

int execute_object_action(const char *command, const char *arguments, Figure *figure,
                          const char *event, int *out_known) {
    if (!figure || !command || !event || !out_known) return 0;
    *out_known = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Groups: replaced when the group kind lands. No group exists yet.

int is_group_member(FigureObject *group, FigureObject *object) { return 0; }

int get_group_member_count(FigureObject *group) { return 0; }

// ---------------------------------------------------------------------------
// Containers: replaced when the container kind lands. No container exists yet.

int arrange_container_tokens(FigureObject *container, FigureObject *token, Figure *figure) {
    return 0;
}

// ---------------------------------------------------------------------------
// Frames and states of the interactive families: replaced when containers,
// texts, buttons, calculators, sliders, questions, images and 3D models land.
// No object carries such a payload yet.

int read_container_state(FigureObject *container, int *out_closed, int *out_iconized,
                         int *out_opaque) {
    if (out_closed) *out_closed = 0;
    if (out_iconized) *out_iconized = 0;
    if (out_opaque) *out_opaque = 0;
    return 0;
}

int read_box_object_frame(FigureObject *object, Point2D *out_position, double *out_width,
                          double *out_height) {
    if (out_position) *out_position = Point2D{0, 0};
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    return 0;
}

int read_media_frame(FigureObject *object, Point2D out_corners[4], char **out_key) {
    if (out_corners)
        for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    if (out_key) *out_key = nullptr;
    return 0;
}

int read_model3_frame(FigureObject *object, Point2D out_corners[4], double *out_scale,
                      char **out_key) {
    if (out_corners)
        for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    if (out_scale) *out_scale = 0;
    if (out_key) *out_key = nullptr;
    return 0;
}

// ---------------------------------------------------------------------------
// Glued texts: replaced when the text objects land. None keeps a free offset.

int has_glued_text_free_offset(const FigureObject *text) { return 0; }
