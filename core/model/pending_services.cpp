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
#include "core/model/text_editing.h"
#include "core/document/tool_settings.h"
#include "core/objects/number_objects.h"
#include "core/objects/property_list.h"
#include "core/tools/tool_state.h"

#include <string.h>

// ---------------------------------------------------------------------------
// Object graph: replaced when object_graph.cpp lands. Creation and deletion are
// complete except the ties to groups, containers and calculators (only cleared
// here) and the payload release of kinds whose payloads do not exist yet.

static int grow_object_array(int *count, FigureObject ***array, FigureObject *object) {
    FigureObject **grown = static_cast<FigureObject **>(
        reallocate_block(sizeof(FigureObject *) * (size_t)(*count + 1), *array));
    if (!grown) return 0;
    grown[*count] = object;
    *array = grown;
    ++*count;
    return 1;
}

FigureObject *create_figure_object(ObjectList *list, int kind, size_t size, int parent_count,
                                   FigureObject *const *parents) {
    if (!list || size < sizeof(FigureObject) || parent_count < 0) return nullptr;
    if ((parent_count > 0 || parents) && !parents) return nullptr;
    for (int i = 0; i < parent_count; ++i)
        if (!parents[i]) return nullptr;

    FigureObject *object = static_cast<FigureObject *>(allocate_zeroed(size));
    if (!object) return nullptr;
    if (parent_count > 0) {
        object->parents =
            static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)parent_count));
        if (!object->parents) {
            release_block(object);
            return nullptr;
        }
        memcpy(object->parents, parents, sizeof(FigureObject *) * (size_t)parent_count);
        object->parent_count = parent_count;
        for (int i = 0; i < parent_count; ++i) {
            FigureObject *parent = parents[i];
            if (!grow_object_array(&parent->dependant_count, &parent->dependants, object)) {
                delete_object_cascade(list, &object, nullptr, nullptr);
                return nullptr;
            }
        }
    }
    object->kind = kind;
    append_object_to_list(list, object);
    return object;
}

int remove_from_object_array(int *count_address, FigureObject ***array_address,
                             FigureObject *object) {
    if (!count_address || !array_address) return 0;
    if (!*array_address) return *count_address > 0 ? 0 : 1;
    FigureObject **array = *array_address;
    int kept = 0;
    for (int i = 0; i < *count_address; ++i)
        if (array[i] != object) array[kept++] = array[i];
    if (kept == *count_address) return 1;
    *count_address = kept;
    if (kept == 0) {
        release_block(array);
        *array_address = nullptr;
        return 1;
    }
    FigureObject **shrunk =
        static_cast<FigureObject **>(reallocate_block(sizeof(FigureObject *) * (size_t)kept, array));
    if (shrunk) *array_address = shrunk;
    return 1;
}

int delete_object_cascade(ObjectList *list, FigureObject **object_address,
                          ObjectDeletionHandler handler, void *user_data) {
    if (!list || !object_address || !*object_address) return 0;
    FigureObject *object = *object_address;
    unlink_object_from_list(object, list);

    for (int i = 0; i < object->parent_count; ++i) {
        FigureObject *parent = object->parents[i];
        object->parents[i] = nullptr;
        if (parent) remove_from_object_array(&parent->dependant_count, &parent->dependants, object);
    }
    release_block(object->parents);
    object->parents = nullptr;
    object->parent_count = 0;

    for (int i = 0; i < object->dependant_count; ++i) {
        FigureObject *dependant = object->dependants[i];
        object->dependants[i] = nullptr;
        // The dependant's own parent pass takes it out of this array too.
        if (dependant) delete_object_cascade(list, &dependant, handler, user_data);
    }
    release_block(object->dependants);
    object->dependants = nullptr;
    object->dependant_count = 0;
    object->alias = nullptr;

    remove_all_back_links(object);
    remove_all_links(object);

    object->owner_group = nullptr;
    object->owner_container = nullptr;
    object->calculator = nullptr;

    release_block(object->layer_ids);
    object->layer_ids = nullptr;
    object->layer_count = 0;
    release_block(object->style);
    object->style = nullptr;
    if (object->properties) {
        clear_property_list(object->properties);
        release_block(object->properties);
        object->properties = nullptr;
    }
    release_block(object->comment);
    object->comment = nullptr;
    release_block(object->generic_command);
    object->generic_command = nullptr;

    switch (object->kind) {
    case KIND_NUMBER_FREE:
    case KIND_NUMBER_FREE_SYMBOLIC:
    case KIND_NUMBER_BUILT:
        free_number_data(object);
        break;
    default:
        break;
    }

    if (handler) handler(object, user_data);
    release_block(object);
    *object_address = nullptr;
    return 1;
}

int delete_object(ObjectList *list, void *user_data, ObjectDeletionHandler handler,
                  FigureObject **object_address) {
    if (!list || !object_address) return 0;
    if (*object_address) delete_object_cascade(list, object_address, handler, user_data);
    *object_address = nullptr;
    return 1;
}

// ---------------------------------------------------------------------------
// Evaluation: replaced when evaluation.cpp lands. No kind has an evaluator
// yet, so only the free kinds are defined.

static int is_free_kind(int kind) {
    return kind == KIND_POINT_FREE || kind == KIND_NUMBER_FREE || kind == KIND_NUMBER_FREE_SYMBOLIC ||
           kind == KIND_TEXT_FREE || kind == KIND_BUTTON_ICON || kind == KIND_CONTAINER;
}

int evaluate_object(FigureObject *object) {
    if (!object) return 0;
    if (object->evaluated) return 1;
    int defined = 1;
    for (int i = 0; i < object->parent_count; ++i) {
        if (evaluate_object(object->parents[i]) != 1) {
            object->defined = 0;
            return 0;
        }
        if (!object->parents[i]->defined) defined = 0;
    }
    object->evaluated = 1;
    object->defined = defined && is_free_kind(object->kind) ? 1 : 0;
    return 1;
}

int invalidate_dependants(FigureObject *object) {
    if (!object) return 0;
    for (int i = 0; i < object->back_link_count; ++i) object->back_links[i]->layout_fresh = 0;
    if (!object->evaluated) return 1;
    object->evaluated = 0;
    for (int i = 0; i < object->dependant_count; ++i) invalidate_dependants(object->dependants[i]);
    return 1;
}

// ---------------------------------------------------------------------------
// Object state: replaced when object_state.cpp lands. set_object_flags keeps
// the counters and the animated list but spreads nothing to related objects.

static const struct {
    uint32_t flag;
    int counter;
} g_counted_flags[] = {
    {STATE_SELECTED, COUNT_SELECTED},       {STATE_HOVERED, COUNT_HOVERED},
    {STATE_CHOSEN, COUNT_CHOSEN},           {STATE_ANIMATED, COUNT_ANIMATED},
    {STATE_HIDDEN, COUNT_HIDDEN},           {STATE_MOVE_LOCKED, COUNT_MOVE_LOCKED},
    {STATE_EDIT_LOCKED, COUNT_EDIT_LOCKED}, {STATE_TEMPLATE, COUNT_TEMPLATE},
    {STATE_TEXT_EDITED, COUNT_TEXT_EDITED}, {STATE_HIGHLIGHTED, COUNT_HIGHLIGHTED},
};

static void adjust_counters(Figure *figure, FigureObject *object, uint32_t old_flags, uint32_t new_flags) {
    for (const auto &counted : g_counted_flags) {
        int was = (old_flags & counted.flag) != 0;
        int is = (new_flags & counted.flag) != 0;
        if (was == is) continue;
        int step = is ? 1 : -1;
        figure->counters[counted.counter] += step;
        if (counted.flag == STATE_SELECTED && object->kind == KIND_LINE_EDGE_OF_POLYGON)
            figure->counters[COUNT_SELECTED_EDGES] += step;
        if (counted.flag == STATE_ANIMATED) {
            if (is)
                add_animated_object(object, figure);
            else
                remove_animated_object(figure, object);
        }
    }
}

int set_object_flags(Figure *figure, FigureObject *object, int on, uint32_t mask) {
    if (!figure || !object) return 0;
    uint32_t old_flags = object->flags;
    object->flags = on ? (old_flags | mask) : (old_flags & ~mask);
    adjust_counters(figure, object, old_flags, object->flags);
    return 1;
}

int release_object_flag_counts(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    uint32_t old_flags = object->flags;
    object->flags = 0;
    adjust_counters(figure, object, old_flags, 0);
    return 1;
}

int init_object_runtime(FigureObject *object, Figure *figure) {
    if (!object) return 0;
    if (figure) figure->draw_order.valid = 0;
    if (object->runtime) return 1;
    object->runtime = static_cast<ObjectRuntimeState *>(allocate_zeroed(sizeof(ObjectRuntimeState)));
    if (!object->runtime) return 0;
    if (figure) {
        if (object->kind == KIND_CONTAINER) ++figure->container_count;
        if ((get_number_data(object) || object->kind == KIND_TEXT_FREE_TEXT_ZONE) && figure->objects)
            object_id(figure->objects, object);
    }
    if (is_text_object(object)) object->layout_fresh = 1;
    return 1;
}

static void remove_from_drag_set(DragSet *set, FigureObject *object) {
    for (int i = 0; i < set->count; ++i)
        if (set->objects[i] == object) {
            set->count = 0;
            return;
        }
}

int release_deleted_object(FigureObject *object, Figure *figure) {
    if (!object || !figure) return 0;
    figure->draw_order.valid = 0;

    DragState *drag = &figure->drag;
    remove_from_drag_set(&drag->moved, object);
    remove_from_drag_set(&drag->rotation, object);
    remove_from_drag_set(&drag->templates, object);
    remove_from_drag_set(&drag->pieces, object);
    if (drag->pending_object == object) {
        drag->pending_object = nullptr;
        drag->pending_object_deleted = 1;
    }
    if (drag->widget_object == object) drag->widget_object = nullptr;
    if (drag->container_target == object) drag->container_target = nullptr;
    if (drag->magnet_partners[0] == object || drag->magnet_partners[1] == object)
        drag->magnet_partners[0] = drag->magnet_partners[1] = nullptr;

    if (is_tool_in_progress(figure) && is_tool_object(figure->tool_state, object, 0))
        reset_tool_state(figure->tool_state);

    if (figure->last_touched == object) figure->last_touched = nullptr;
    if (figure->calculator_object == object) figure->calculator_object = nullptr;
    if (figure->tool_parameters.macro == object) figure->tool_parameters.macro = nullptr;
    if (figure->edited_text == object) figure->edited_text = nullptr;

    forget_macro_object(figure->tool_state, object);
    remove_from_selection_set(figure, object);
    remove_object_effects(figure, object);
    unregister_timer(figure, object);

    if (figure->reference_paste.source_id != 0 && figure->reference_paste.source_id == object->id)
        reset_reference_paste_state(figure);

    release_object_flag_counts(figure, object);
    if (object->kind == KIND_CONTAINER && object->runtime) --figure->container_count;

    ObjectRuntimeState *state = object->runtime;
    if (state) {
        for (DragBuffer &buffer : state->drag_buffers) release_block(buffer.data);
        release_block(state->drag_points);
        release_block(state->text_cache);
        release_block(state->animation);
        release_block(state);
        object->runtime = nullptr;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Accessors and kind predicates: replaced when object_accessors.cpp lands.

int is_circle_object(const FigureObject *object) {
    if (!object) return 0;
    int k = object->kind;
    return (k >= KIND_CIRCLE_BY_CENTER_AND_RADIUS && k <= KIND_CIRCLE_ARC_BUILT) ||
           k == KIND_MACRO_INSTANCE_CIRCLE || k == KIND_MACRO_INSTANCE_CIRCLE_ARC;
}

int is_text_object(const FigureObject *object) {
    if (!object) return 0;
    int k = object->kind;
    return k == KIND_MACRO_INSTANCE_TEXT || (k >= KIND_TEXT_FREE && k <= KIND_BUTTON_TEXT);
}

// No calculator payload exists yet: no key can be applied.
int press_calculator_button(FigureObject *calculator, int key) { return 0; }

// ---------------------------------------------------------------------------
// Picking and view transform: replaced when picking.cpp lands.

int pixel_to_figure_coord(Figure *figure, double *out_value, int axis, int pixel) {
    if (!out_value) return 0;
    *out_value = 0.0;
    if (!figure) return 0;
    double scale_x = figure->zoom * figure->pixels_per_cm_x;
    double scale_y = figure->zoom * figure->pixels_per_cm_y;
    if (axis == 'x') {
        if (scale_x == 0.0) return 0;
        *out_value = (pixel - figure->origin_x) / scale_x;
        return 1;
    }
    if (axis != 'y' || scale_y == 0.0) return 0;
    *out_value = figure->y_flip ? (figure->origin_y - pixel) / scale_y : (pixel - figure->origin_y) / scale_y;
    return 1;
}

int screen_to_figure_pixel(int *out_x, Figure *figure, int *out_y, int pixel_x, int pixel_y) {
    if (!out_x || !out_y || !figure) return 0;
    *out_x = pixel_x;
    *out_y = pixel_y;
    if (!figure->view_3d) {
        figure->last_ray_near = Point3D{0, 0, 0};
        figure->last_ray_far = Point3D{0, 0, 0};
    } else {
        // The view ray met with the page plane z = 0, back in whole pixels.
        Point3D near_point = {0, 0, 0};
        Point3D far_point = {0, 0, 0};
        if (!figure->callbacks.services.screen_to_space ||
            figure->callbacks.services.screen_to_space(figure, pixel_x, pixel_y, &near_point, &far_point) != 1)
            return 0;
        double dz = far_point.z - near_point.z;
        if (dz == 0.0) return 0;
        double h = near_point.z / dz;
        double x = near_point.x - h * (far_point.x - near_point.x);
        double y = near_point.y - h * (far_point.y - near_point.y);
        double scale_x = figure->zoom * figure->pixels_per_cm_x;
        double scale_y = figure->zoom * figure->pixels_per_cm_y;
        *out_x = (int)(scale_x * x + figure->origin_x);
        *out_y = (int)(figure->y_flip ? figure->origin_y - scale_y * y : figure->origin_y + scale_y * y);
        figure->last_ray_near = near_point;
        figure->last_ray_far = far_point;
    }
    pixel_to_figure_coord(figure, &figure->last_pointer_cm.x, 'x', pixel_x);
    pixel_to_figure_coord(figure, &figure->last_pointer_cm.y, 'y', pixel_y);
    return 1;
}

// ---------------------------------------------------------------------------
// Selection sets and layer draw order: replaced when selection_sets.cpp lands.

int clear_selection_set(Figure *figure) {
    if (!figure) return 0;
    release_block(figure->selection.objects);
    figure->selection.objects = nullptr;
    figure->selection.count = 0;
    return 1;
}

int remove_from_selection_set(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    int before = figure->selection.count;
    remove_from_object_array(&figure->selection.count, &figure->selection.objects, object);
    return figure->selection.count != before ? 1 : 0;
}

int clear_layer_draw_order(LayerDrawOrder *order) {
    if (!order) return 0;
    for (int i = 0; i < order->layer_count; ++i)
        if (order->rows) release_block(order->rows[i]);
    release_block(order->rows);
    release_block(order->counts);
    zero_block(sizeof *order, order);
    return 1;
}

// ---------------------------------------------------------------------------
// Animation, effects and timers: replaced when animation.cpp lands. Nothing
// moves, fades or counts; the lists are kept consistent.

int add_animated_object(FigureObject *object, Figure *figure) {
    if (!object || !figure) return 0;
    for (int i = 0; i < figure->animated_count; ++i)
        if (figure->animated_objects[i] == object) return 1;
    return grow_object_array(&figure->animated_count, &figure->animated_objects, object);
}

int remove_animated_object(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    remove_from_object_array(&figure->animated_count, &figure->animated_objects, object);
    return 1;
}

int step_animation(Figure *figure, double time_ms) {
    if (!figure || figure->animation_mode > 3) return -1;
    if (figure->animation_mode == 0 || figure->animation_mode == 3) return 0;
    figure->animation_mode = 2;
    return 0;
}

int step_visual_effects(Figure *figure, double time_ms) { return figure ? 0 : -1; }

int remove_object_effects(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    int stopped = 0;
    for (int i = 0; i < figure->effect_count; ++i) {
        VisualEffect *effect = &figure->effects[i];
        if (effect->object == object || effect->reference == object) {
            zero_block(sizeof *effect, effect);
            stopped = 1;
        }
    }
    return stopped;
}

int clear_visual_effects(Figure *figure) {
    if (!figure) return 0;
    release_block(figure->effects);
    figure->effects = nullptr;
    figure->effect_count = 0;
    return 1;
}

int tick_timers(Figure *figure, double time_ms) { return figure ? 0 : -1; }

int unregister_timer(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    for (int i = 0; i < figure->timer_count; ++i) {
        if (figure->timers[i].timer == object) {
            figure->timers[i].timer = nullptr;
            figure->timers_need_compaction = 1;
            return 1;
        }
    }
    return 0;
}

int has_drawable_timers(Figure *figure) {
    if (!figure) return 0;
    for (int i = 0; i < figure->timer_count; ++i)
        if (is_object_in_drawable_layer(figure, figure->timers[i].timer)) return 1;
    return 0;
}

int set_drawable_timers_value(double value, Figure *figure) { return figure ? 1 : 0; }

int read_timer_state(const char *text, Figure *figure) { return figure ? 1 : 0; }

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

// ---------------------------------------------------------------------------
// Figure tools: replaced when figure_tools.cpp lands. Any tool id 1..131 is
// taken with its one-shot flag; no parameter is read and no tool machine is
// installed, so no construction is ever in progress.

int select_figure_tool(Figure *figure, int tool, const ToolSettings *settings) {
    if (!figure) return 0;
    commit_text_edit(figure);
    end_text_edit(figure);
    if (tool < 1 || tool > 131) return 0;
    free_tool_parameter_strings(figure);
    figure->tool_parameters.one_shot = settings && settings->one_shot ? 1 : 0;
    int changed = tool != figure->current_tool;
    figure->current_tool = tool;
    if (changed && figure->callbacks.notices.tool_changed) figure->callbacks.notices.tool_changed(figure);
    return 1;
}

int get_figure_tool(int *out_tool, ToolSettings *out_settings, Figure *figure) {
    if (out_tool) *out_tool = figure ? figure->current_tool : 1;
    if (out_settings) {
        zero_block(sizeof *out_settings, out_settings);
        if (figure) out_settings->one_shot = figure->tool_parameters.one_shot;
    }
    return figure && out_tool ? 1 : 0;
}

int cancel_figure_tool(Figure *figure) {
    if (!figure) return 0;
    clear_hover_info(figure);
    return select_figure_tool(figure, POINTER_TOOL, nullptr);
}

int figure_enter_key(Figure *figure) {
    if (!figure) return 0;
    if (figure->tool_parameters.one_shot) select_figure_tool(figure, POINTER_TOOL, nullptr);
    return 1;
}

int figure_backspace_key(Figure *figure) { return figure ? 1 : 0; }

// ---------------------------------------------------------------------------
// Figure settings: replaced when figure_settings.cpp lands. The setters store;
// the pointer refresh that follows a view change lands with them.

int set_figure_origin(Figure *figure, int x, int y) {
    if (!figure) return 0;
    figure->origin_x = x;
    figure->origin_y = y;
    return 1;
}

int set_figure_scale(Figure *figure, double zoom) {
    if (!figure || !(zoom >= 0.001)) return 0;
    figure->zoom = zoom;
    return 1;
}

int set_figure_calc_modes(const int pair[2], Figure *figure) {
    if (!pair || !figure) return 0;
    figure->modes.calc_toggle_button = pair[0] ? 1 : 0;
    figure->modes.calc_values_in_expressions = pair[1] ? 1 : 0;
    return 1;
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
// Behaviour predicates: replaced when behaviour_predicates.cpp lands.

int is_tool_in_progress(Figure *figure) {
    return figure && figure->tool_state && figure->tool_state->active ? 1 : 0;
}

int read_user_change_counters(const char *text, Figure *figure) { return figure ? 1 : 0; }

// ---------------------------------------------------------------------------
// Groups: replaced when the group kind lands. No group exists yet.

int is_group_member(FigureObject *group, FigureObject *object) { return 0; }

int get_group_member_count(FigureObject *group) { return 0; }
