// Builders of expressions, macro definitions and macro instances (see
// builders.h). Expressions and macros are evaluated at once and deleted
// again only when their evaluation cannot run; an instance copies the
// drawn extent of a line and the stored style of the final it stands for.
#include "core/model/builders.h"

#include "core/geometry/lines.h"
#include "core/objects/traces.h"
#include "core/model/trace_templates.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_styles.h"
#include "core/objects/expression_objects.h"
#include "core/objects/macro_objects.h"

#include <string.h>

// Deletes the new object when its evaluation at creation cannot run.
static FigureObject *keep_when_evaluated(ObjectList *list, FigureObject *object) {
    // Only a result of exactly 1 keeps the object. Any other result discards it and gives null, so
    // callers see creation and first evaluation as one step that either succeeds whole or leaves
    // nothing.
    if (evaluate_object(object) == 1) return object;
    discard_builder_object(list, object);
    return nullptr;
}

FigureObject *create_expression(ObjectList *list, const char *text) {
    FigureObject *expression = create_builder_object(list, KIND_EXPRESSION, nullptr, 0);
    if (!expression) return nullptr;
    // The text is stored before the first evaluation is tried. A failed store discards the object
    // without evaluating it.
    if (store_expression_text(expression, text) != 1) {
        discard_builder_object(list, expression);
        return nullptr;
    }
    return keep_when_evaluated(list, expression);
}

FigureObject *create_macro(ObjectList *list, FigureObject *const *initials, int initial_count,
                           FigureObject *const *finals, int final_count) {
    // At least one initial and one final object are required, and both arrays must be given.
    if (!list || !initials || !finals || initial_count < 1 || final_count < 1) return nullptr;
    FigureObject *macro = create_builder_object(list, KIND_MACRO, nullptr, 0);
    if (!macro) return nullptr;
    if (define_macro_from_objects(initial_count, macro, list, initials, final_count, finals) != 1) {
        discard_builder_object(list, macro);
        return nullptr;
    }
    // On failure keep_when_evaluated has already discarded the macro, so there is nothing left to
    // release here.
    if (!keep_when_evaluated(list, macro)) return nullptr;
    // The comparison with existing macros is made only after the new one is defined and evaluated.
    // When an equal macro exists, the new one is dropped and the existing one returned, so
    // repeated definitions yield one object.
    FigureObject *equal = find_equal_macro(list, macro);
    if (!equal) return macro;
    discard_builder_object(list, macro);
    return equal;
}

static int *copy_ids(const int *ids, int count) {
    // The byte size is count times sizeof(int); for example, 3 ids with a 4-byte int copy 12
    // bytes.
    return static_cast<int *>(allocate_copy(ids, sizeof(int) * (size_t)count));
}

static int are_file_ids(const int *ids, int count) {
    // Every id must be at least 1, and a single id of 0 or below rejects the whole list.
    for (int i = 0; i < count; ++i)
        if (ids[i] < 1) return 0;
    return 1;
}

FigureObject *create_macro_from_definition(ObjectList *list, const char *text, int initial_count,
                                           const int *initial_ids, int final_count, const int *final_ids) {
    if (!list || !text || !*text || initial_count < 1 || final_count < 1 || !initial_ids || !final_ids ||
        !are_file_ids(initial_ids, initial_count) || !are_file_ids(final_ids, final_count))
        return nullptr;
    FigureObject *macro = create_builder_object(list, KIND_MACRO, nullptr, 0);
    if (!macro) return nullptr;
    MacroData *data = get_macro_data(macro);
    data->text_length = (int)strlen(text);
    data->text = duplicate_text(text);
    data->initial_count = initial_count;
    // Each copy is attempted only when the one before it succeeded. A null final_ids therefore
    // stands for a failure at any of the three steps, and it is the only check needed.
    data->initial_ids = data->text ? copy_ids(initial_ids, initial_count) : nullptr;
    data->final_count = final_count;
    data->final_ids = data->initial_ids ? copy_ids(final_ids, final_count) : nullptr;
    if (!data->final_ids) {
        clear_macro_data(data);
        discard_builder_object(list, macro);
        return nullptr;
    }
    return keep_when_evaluated(list, macro);
}

// The drawn extent of a line-like instance follows its final line.
static int copy_final_line_extent(FigureObject *instance, FigureObject *final_object) {
    const LineData *source = get_line_data(final_object);
    LineData *target = get_line_data(instance);
    return source && target && copy_line_extent(source, target) == 1;
}

FigureObject *create_macro_instance(ObjectList *list, int parent_count, FigureObject *const *parents,
                                    int output_index) {
    // parents[0] must be the macro, so at least one more parent is required beside it.
    if (!has_builder_arguments(list, parents, parent_count) || parent_count < 2) return nullptr;
    FigureObject *macro = parents[0];
    if (!is_macro_object(macro)) return nullptr;
    // Its private construction must have been read for its objects to exist.
    evaluate_object(macro);
    if (!check_macro_instance_parents(parents, parent_count)) return nullptr;
    FigureObject *final_object = get_macro_final_object(macro, output_index);
    int kind = 0;
    size_t size = 0;
    // The instance's kind and payload size both come from the chosen final object and are passed
    // straight to create_figure_object.
    if (!final_object || !match_macro_instance_kind(&kind, final_object, nullptr, &size)) return nullptr;

    EquivalenceKey key;
    memset(&key, 0, sizeof key);
    // The output index is part of the key, so instances of the same macro on the same parents stay
    // distinct when they stand for different finals.
    key.output_index = output_index;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, parent_count, kind, 0, &key, PARENTS_SAME_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;

    FigureObject *instance = create_figure_object(list, kind, size, parent_count, parents);
    if (!instance) return nullptr;
    // Each later step runs only while made is still true. The first failure skips the rest, and
    // the instance is then discarded whole.
    int made = store_macro_instance_output(instance, output_index) == 1;
    if (made && is_trace_object(instance)) made = init_macro_instance_trace(instance) == 1;
    if (made && is_line_object(instance)) made = copy_final_line_extent(instance, final_object);
    // A style is copied only when the final object has one stored. Otherwise the instance keeps
    // the style it was created with.
    if (made && has_stored_style(final_object)) {
        StoredStyle style;
        made = read_stored_style(final_object, &style) == 1 && store_object_style(&style, instance) == 1;
    }
    if (!made) {
        discard_builder_object(list, instance);
        return nullptr;
    }
    // Polygon instances are the only ones evaluated here, and that evaluation's result is not
    // checked.
    if (is_polygon_object(instance)) evaluate_object(instance);
    return instance;
}
