// Provisional bodies of the services whose modules are not built yet (see
// pending_services.h): functions under their own future names, the pending_
// services the model calls, and the slots of the kind table's placeholder
// rows. Each block names the module that replaces it; when that module lands,
// its block is deleted here. The bodies do the least that keeps the figure
// consistent and its memory sound: nothing here builds, evaluates, animates
// or edits anything the later modules are responsible for.
#include "core/geometry/model3_objects.h"
#include "core/model/animation.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/builders.h"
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
#include "core/objects/activity_payloads.h"
#include "core/objects/rich_text.h"
#include "core/objects/glued_texts.h"
#include "core/objects/text_zones.h"
#include "core/document/tool_settings.h"
#include "core/objects/macro_objects.h"
#include "core/objects/number_objects.h"
#include "core/objects/property_list.h"
#include "core/tools/tool_state.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

// ---------------------------------------------------------------------------
// 3D Studio files: none imports until the importer lands.

Model3D *import_3ds_model(int preview_size, int size, const void *data, const void *preview) { return nullptr; }

// ---------------------------------------------------------------------------
// Placeholder slots of the kind table.

int pending_evaluate(FigureObject *object) { return 0; }

int pending_read_parameters(const FigureObject *object, ObjectKindParameters *out) { return 1; }

int pending_copy_payload(FigureObject *target, const FigureObject *source) { return 0; }

int pending_release_payload(FigureObject *object) { return 1; }

// ---------------------------------------------------------------------------
// Called from object_styles.cpp.

// The number a glued text shows: its single parent when that carries a number
// that is neither a slider nor an internal result. Only timers matter here,
// and a timer is a free named number, so the parent kind decides.
FigureObject *pending_get_displayed_number(FigureObject *text) {
    if (!text || text->kind != KIND_TEXT_GLUE || text->parent_count != 1 || !text->parents) return nullptr;
    FigureObject *parent = text->parents[0];
    if (!parent) return nullptr;
    if (parent->kind == KIND_NUMBER_FREE || parent->kind == KIND_NUMBER_FREE_SYMBOLIC ||
        parent->kind == KIND_MACRO_INSTANCE_NUMBER)
        return parent;
    if (parent->kind == KIND_NUMBER_BUILT) {
        ObjectKindParameters parameters;
        read_object_kind_parameters(parent, &parameters);
        int code = parameters.build_code;
        if (code == BUILD_NUMBER_BUILT_COPY_OF_NUMBER ||
            (code >= BUILD_NUMBER_BUILT_EXPRESSION_RESULT && code <= BUILD_NUMBER_BUILT_BOOLEAN_NOT))
            return nullptr;
        return parent;
    }
    return nullptr;
}


// ---------------------------------------------------------------------------
// Called from figure_tools.cpp.





// Objects drawn upright in screen space in the 3D view.
int pending_is_screen_aligned_object(const FigureObject *object) {
    if (!object) return 0;
    switch (object->kind) {
    case KIND_TEXT_FREE: case KIND_TEXT_FREE_TEXT_ZONE: case KIND_BUTTON_TEXT: case KIND_BUTTON_ICON:
    case KIND_CALCULATOR: case KIND_SLIDER: case KIND_MCQ:
        return 1;
    case KIND_TEXT_GLUE:
        break;
    default:
        return 0;
    }
    if (object->parent_count < 1 || !object->parents || !object->parents[0]) return 0;
    const FigureObject *parent = object->parents[0];
    if (parent->kind != KIND_TEXT_GLUE && pending_is_screen_aligned_object(parent)) return 1;
    if (object->parent_count != 1) return 0;
    switch (parent->kind) {
    case KIND_NUMBER_FREE: case KIND_NUMBER_FREE_SYMBOLIC: case KIND_EXPRESSION: case KIND_SLIDER:
    case KIND_MCQ:
        return 1;
    case KIND_NUMBER_BUILT: {
        ObjectKindParameters parameters;
        if (!read_object_kind_parameters(parent, &parameters)) return 0;
        int code = parameters.build_code;
        return (code >= 98 && code <= 101) || code == 106;
    }
    default:
        return 0;
    }
}

int pending_change_object_position(FigureObject *object, Point2D position) {
    if (is_text_object(object)) return change_text_position(object, &position);
    return 0;
}

// ---------------------------------------------------------------------------
// Called from the drag.

int pending_drop_calculator_result(FigureObject *calculator) { return 0; }

FigureObject *pending_create_calculator_result_number(ObjectList *list, FigureObject *calculator) {
    return nullptr;
}
