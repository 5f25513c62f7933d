// Builders of texts, buttons, images and the activity objects (see
// builders.h): most have no parents and start with their kind's defaults;
// glued texts, attached and built images and number actions are found again
// among the dependants of their first parent.
#include "core/model/builders.h"

#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"

// A new object without parents whose initialiser must succeed.
static FigureObject *create_initialised(ObjectList *list, int kind, int (*init)(FigureObject *object)) {
    // A creation that returns null skips the initialiser and is passed straight back; an object
    // whose init returns anything but 1 is removed from the list again, so the caller gets null
    // and no half-built object remains.
    FigureObject *object = create_builder_object(list, kind, nullptr, 0);
    if (object && init(object) != 1) {
        discard_builder_object(list, object);
        return nullptr;
    }
    return object;
}

// The equivalent among the first parent's dependants; *done is 1 when the
// builder is finished (found, or a failed search).
static FigureObject *find_existing(FigureObject *const *parents, int count, int kind, int build_code,
                                   int order_mode, int *done) {
    // found starts null, so a search that sets nothing gives the caller null rather than garbage.
    FigureObject *found = nullptr;
    int result = find_builder_equivalent(parents, count, kind, build_code, nullptr, order_mode, &found);
    *done = result != EQUIVALENT_NONE;
    return found;
}

// ---------------------------------------------------------------------------
// Texts and buttons.

FigureObject *create_free_text(ObjectList *list) {
    return create_builder_object(list, KIND_TEXT_FREE, nullptr, 0);
}

FigureObject *create_text_zone(ObjectList *list) {
    FigureObject *zone = create_builder_object(list, KIND_TEXT_FREE_TEXT_ZONE, nullptr, 0);
    if (zone) init_text_zone_data(zone);
    return zone;
}

FigureObject *create_glued_text(ObjectList *list, FigureObject *const *parents, int count) {
    // count < 1 is rejected because the equivalence search goes through the first parent's
    // dependants.
    if (!has_builder_arguments(list, parents, count) || count < 1 ||
        !check_text_parents(parents, count, KIND_TEXT_GLUE))
        return nullptr;
    int done = 0;
    // Glued texts search with PARENTS_ANY_ORDER, attached images with PARENTS_SAME_ORDER, and
    // built images take the mode from their build code.
    FigureObject *found = find_existing(parents, count, KIND_TEXT_GLUE, 0, PARENTS_ANY_ORDER, &done);
    // Once the search ends, whether it found something or failed, found is returned as it stands,
    // possibly null; a new text is built only when the result was EQUIVALENT_NONE.
    if (done) return found;
    FigureObject *text = create_builder_object(list, KIND_TEXT_GLUE, parents, count);
    if (text && init_glued_text_data(text) != 1) {
        discard_builder_object(list, text);
        return nullptr;
    }
    return text;
}

FigureObject *create_text_button(ObjectList *list) {
    return create_initialised(list, KIND_BUTTON_TEXT, init_button_data);
}

FigureObject *create_icon_button(ObjectList *list) {
    return create_initialised(list, KIND_BUTTON_ICON, init_button_data);
}

// ---------------------------------------------------------------------------
// Images.

FigureObject *create_free_media(ObjectList *list) {
    return create_builder_object(list, KIND_MEDIA_FREE, nullptr, 0);
}

FigureObject *create_attached_media(ObjectList *list, FigureObject *carrier) {
    // The carrier's address serves as a one-element parent array, so the multi-parent checks and
    // search apply unchanged.
    if (!has_builder_arguments(list, &carrier, 1) || !check_media_parents(&carrier, 1, KIND_MEDIA_ATTACHED, 0))
        return nullptr;
    int done = 0;
    FigureObject *found = find_existing(&carrier, 1, KIND_MEDIA_ATTACHED, 0, PARENTS_SAME_ORDER, &done);
    if (done) return found;
    // Attached images get no initialiser and no evaluation, unlike built images.
    return create_builder_object(list, KIND_MEDIA_ATTACHED, &carrier, 1);
}

FigureObject *create_built_media(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    if (!has_builder_arguments(list, parents, count) || count < 1 ||
        !check_media_parents(parents, count, KIND_MEDIA_BUILT, build_code))
        return nullptr;
    int done = 0;
    FigureObject *found =
        find_existing(parents, count, KIND_MEDIA_BUILT, build_code, build_code_order_mode(build_code), &done);
    if (done) return found;
    FigureObject *image = create_builder_object(list, KIND_MEDIA_BUILT, parents, count);
    if (!image) return nullptr;
    // The build code is stored before the image is evaluated. An image whose store fails is
    // discarded and never reaches evaluate_object.
    if (store_media_build_code(image, build_code) != 1) {
        discard_builder_object(list, image);
        return nullptr;
    }
    // Built images are the only objects in this file evaluated at creation.
    evaluate_object(image);
    return image;
}

// ---------------------------------------------------------------------------
// Containers, calculator, number actions, sliders and questions.

FigureObject *create_container(ObjectList *list) {
    return create_initialised(list, KIND_CONTAINER, init_container_data);
}

FigureObject *get_or_create_calculator(ObjectList *list) {
    if (!list) return nullptr;
    // The walk returns the first calculator in list order, so repeated calls give back the same
    // object instead of adding another.
    for (FigureObject *object = list->first; object; object = object->next)
        if (object->kind == KIND_CALCULATOR) return object;
    return create_initialised(list, KIND_CALCULATOR, init_calculator_data);
}

FigureObject *get_or_create_number_action(ObjectList *list, FigureObject *number) {
    // An object without number data gets no action.
    if (!has_builder_arguments(list, &number, 1) || !get_number_data(number)) return nullptr;
    // The null check on dependants guards a positive count with no array. Only an action whose
    // single parent is this number is reused; an action with further parents is passed over and a
    // new one is built.
    for (int i = 0; i < number->dependant_count && number->dependants; ++i) {
        FigureObject *action = number->dependants[i];
        if (action && action->kind == KIND_ACTION && action->parent_count == 1 && action->parents[0] == number)
            return action;
    }
    return create_builder_object(list, KIND_ACTION, &number, 1);
}

// Like containers and the calculator, sliders and the objects from create_mcq are discarded when
// their initialiser does not return 1.
FigureObject *create_slider(ObjectList *list) {
    return create_initialised(list, KIND_SLIDER, init_slider_data);
}

FigureObject *create_mcq(ObjectList *list) {
    return create_initialised(list, KIND_MCQ, init_mcq_data);
}
