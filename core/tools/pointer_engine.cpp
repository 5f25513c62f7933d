// The pointer engine (see pointer_engine.h). The move entry is the heart: it
// detects the start of a drag, hands drags to the drag handlers, runs the
// construction-tool state machine with a fresh ToolEvent while a construction
// tool is active or else asks the hover for the object under the pointer, and
// chooses the cursor. The press remembers the press and grabs; the release
// commits the tool step, carries out clicks and widget presses, and fires the
// clicked object's onClick last.
#include "core/objects/containers.h"
#include "core/tools/pointer_engine.h"
#include "core/model/pointer_state.h"

#include "core/model/behaviour_predicates.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_tools.h"
#include "core/model/hover_description.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/model/selection_sets.h"
#include "core/model/text_editing.h"
#include "core/model/visual_effects.h"
#include "core/objects/action_tables.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/calculator_object.h"
#include "core/objects/text_payloads.h"
#include "core/objects/mcq_questions.h"
#include "core/tools/click_actions.h"
#include "core/tools/construction_tools.h"
#include "core/tools/drag.h"
#include "core/tools/hover_hints.h"
#include "core/tools/pieces.h"
#include "core/tools/snapping.h"
#include "core/tools/tool_state.h"

#include <limits.h>
#include <math.h>

// Tool families whose picks need more than outlines, or leave previews out.
enum {
    TOOL_FAMILY_POINT = 1,
    TOOL_FAMILY_POINT_IN = 3,
    TOOL_FAMILY_VOLUME = 45,
    TOOL_FAMILY_BOOLEAN_FIRST = 47,
    TOOL_FAMILY_BOOLEAN_LAST = 49,
    TOOL_FAMILY_NUMBER_COPY = 53,
    TOOL_FAMILY_USER_CHANGE_COUNTER = 60,
    TOOL_FAMILY_TRACE = 61,
    TOOL_FAMILY_ONE_CLICK_NET = 69,
    TOOL_FAMILY_CONTAINER = 70,
    TOOL_FAMILY_TEXT_ZONE = 71
};

static const char USER_CHANGE_COUNTER_KEY[] = "object_user_change";

// ---------------------------------------------------------------------------
// Positions.

static Point2D figure_position_of(Figure *figure, int x, int y) {
    Point2D position = {0.0, 0.0};
    pixel_to_figure_coord(figure, &position.x, 'x', x);
    pixel_to_figure_coord(figure, &position.y, 'y', y);
    return position;
}

static int pointer_left_press(const PointerState *p) {
    int dx = p->x - p->press_x;
    int dy = p->y - p->press_y;
    return dx >= DRAG_THRESHOLD_PIXELS || -dx >= DRAG_THRESHOLD_PIXELS || dy >= DRAG_THRESHOLD_PIXELS ||
           -dy >= DRAG_THRESHOLD_PIXELS;
}

// ---------------------------------------------------------------------------
// Hovered flags.

struct HoverClearing {
    Figure *figure;
};

static int clear_hovered_flag(FigureObject *object, void *user_data) {
    Figure *figure = static_cast<HoverClearing *>(user_data)->figure;
    if (object->flags & STATE_HOVERED) set_object_flags(figure, object, 0, STATE_HOVERED);
    return figure->counters[COUNT_HOVERED] > 0 ? 1 : 0;
}

static void clear_hovered_flags(Figure *figure) {
    if (figure->counters[COUNT_HOVERED] <= 0 || !figure->objects) return;
    HoverClearing clearing = {figure};
    for_each_object(figure->objects, &clearing, clear_hovered_flag);
}

// ---------------------------------------------------------------------------
// Press.

// The picks a press makes at once: the grab's two, then the hover's.
struct PressPicks {
    Point2D position;
    PickRequest requests[4];
    PickAnswer answers[4];
    int hover_count;   // hover requests after the grab's two; 0 for none
};

static int move_pointer(Figure *figure, int modifiers, int x, int y, PressPicks *picks);

int pointer_engine_press(Figure *figure, int button, int modifiers, int x, int y) {
    if (!figure || figure->pointer.pressed) return 0;
    clear_hover_info(figure);
    zero_block(sizeof figure->pointer, &figure->pointer);
    figure->pointer.cursor = CURSOR_DEFAULT;
    clear_drag_state(figure);
    PointerState *p = &figure->pointer;
    p->modifiers = modifiers;
    p->press_origin_x = figure->origin_x;
    p->press_origin_y = figure->origin_y;
    p->pressed = 1;
    p->x = p->press_x = p->rectangle_x = x;
    p->y = p->press_y = p->rectangle_y = y;
    p->button = button;
    p->press_modifiers = modifiers;
    // The grab and the hover that follows it ask about the same position:
    // one walk of the figure answers both.
    PressPicks picks;
    zero_block(sizeof picks, &picks);
    if (button == 1) {
        Point2D position = figure_position_of(figure, x, y);
        figure->drag.start_x = figure->drag.last_x = position.x;
        figure->drag.start_y = figure->drag.last_y = position.y;
        figure->drag.start_screen_x = figure->drag.last_screen_x = position.x;
        figure->drag.start_screen_y = figure->drag.last_screen_y = position.y;
        picks.position = position;
        make_grab_requests(picks.requests, &picks.position);
        // A construction in progress runs its own pick instead of the hover.
        if (figure->objects && !is_tool_in_progress(figure))
            picks.hover_count = make_hover_requests(figure, &picks.position, picks.requests + 2);
        int picked = figure->objects &&
                     pick_figure_objects_together(figure, 2 + picks.hover_count, picks.requests, picks.answers);
        if (!picked) picks.hover_count = 0;
        grab_objects_with_picks(figure, &position, picked ? picks.requests : nullptr, picks.answers);
    }
    p->in_press = 1;
    move_pointer(figure, modifiers, x, y, &picks);
    for (int i = 0; i < 4; ++i) release_block(picks.answers[i].objects);
    return 1;
}

// ---------------------------------------------------------------------------
// Move: the drag step.

static int is_widget_held(const DragState *drag) {
    return drag->widget_part == WIDGET_BUTTON || drag->widget_part == WIDGET_SLIDER_THUMB ||
           drag->widget_part == WIDGET_MCQ_ANSWER;
}

static void set_grab_cursor(Figure *figure) {
    DragState *drag = &figure->drag;
    PointerState *p = &figure->pointer;
    switch (drag->widget_part) {
    case WIDGET_NONE:
        p->cursor = is_pointer_tool(figure) && !p->changed ? CURSOR_DEFAULT : CURSOR_DRAG;
        return;
    case WIDGET_SLIDER_THUMB:
        p->cursor = p->moved ? CURSOR_DRAG : drag->widget_on_part ? CURSOR_WIDGET_PRESSED : CURSOR_DEFAULT;
        return;
    case WIDGET_CALCULATOR_KEY:
        if (drag->widget_object) set_object_flags(figure, drag->widget_object, 1, STATE_HOVERED);
        if (drag->widget_index == 22) {
            p->cursor = drag->pending_object ? CURSOR_RESULT_DRAG : CURSOR_DEFAULT;
            return;
        }
        p->cursor = drag->widget_on_part ? CURSOR_WIDGET_PRESSED : CURSOR_DEFAULT;
        return;
    case WIDGET_BUTTON:
    case WIDGET_MCQ_ANSWER:
    case WIDGET_CONTAINER_REDUCE:
    case WIDGET_CONTAINER_OPEN:
    case WIDGET_CONTAINER_OPACIFY:
        p->cursor = drag->widget_on_part ? CURSOR_WIDGET_PRESSED : CURSOR_DEFAULT;
        return;
    default:
        p->cursor = CURSOR_DRAG;
        return;
    }
}

// The origin a view drag gives: a file may place the origin at the int
// limits, and a drag past them stops there instead of wrapping round.
static int panned_origin(int press_origin, int press, int now) {
    const double origin = (double)press_origin + ((double)now - press);
    return origin >= (double)INT_MAX ? INT_MAX : origin <= (double)INT_MIN ? INT_MIN : (int)origin;
}

static void run_drag_step(Figure *figure, const Point2D *position) {
    PointerState *p = &figure->pointer;
    DragState *drag = &figure->drag;
    int pointer_tool = is_pointer_tool(figure);
    if (drag->templates.count > 0 && pointer_tool && p->moved) duplicate_template(figure);
    int applied = 0;
    if (drag_waits_off_page(figure)) return;
    if (pointer_tool || p->moved) {
        // A rotation drag only turns: a step whose snapped angle is the one
        // already applied turns nothing, and must not move the pieces along.
        const int rotating = ((p->modifiers & POINTER_MODIFIER_CTRL) || drag->rotation_handle) &&
                             drag->rotation.count > 0;
        if (rotating) {
            applied = rotate_pieces(figure, p->modifiers, position);
        } else {
            applied = drag_pieces(figure, p->modifiers, position);
            if (!applied) applied = drag_objects(figure, p->modifiers, position);
        }
        drag->last_x = position->x;
        drag->last_y = position->y;
        drag->last_screen_x = figure->view_3d ? figure->last_pointer_cm.x : position->x;
        drag->last_screen_y = figure->view_3d ? figure->last_pointer_cm.y : position->y;
    }
    if (applied) {
        drag->drag_applied = 1;
        p->changed = 1;
        if (drag->widget_part == WIDGET_NET_FOLD) p->moved = 1;
    }
    if (drag->grabbed) set_grab_cursor(figure);
    // Over the sky of the 3D view the page point lies behind the viewer: the
    // rectangle would reach back over the near side of the page. It waits
    // where the pointer last showed the page, as a drag does.
    if (!is_pointer_page_point_unseen(figure)) {
        p->rectangle_x = p->x;
        p->rectangle_y = p->y;
    }
    if (p->moved && !drag->grabbed) {
        if (figure->modes.selection_rect && !is_tool_in_progress(figure) && p->press_modifiers == 0) {
            p->rectangle = 1;
            p->cursor = CURSOR_SELECTION_RECT;
        }
        if (figure->modes.drag_figure && p->press_modifiers == POINTER_MODIFIER_CTRL) {
            figure->origin_x = panned_origin(p->press_origin_x, p->press_x, p->x);
            figure->origin_y = panned_origin(p->press_origin_y, p->press_y, p->y);
            p->cursor = CURSOR_PANNING;
            drag->panned = 1;
        }
    }
}

// ---------------------------------------------------------------------------
// Move: the construction tool.

// Families that pick interiors too.
static int pick_mode_of_family(int family, int ctrl) {
    if (family == TOOL_FAMILY_POINT) return ctrl ? PICK_MODE_OUTLINE : PICK_MODE_OUTLINE | PICK_MODE_INTERIOR;
    if (family >= 62 && family <= 69 && family != 67) return PICK_MODE_OUTLINE | PICK_MODE_INTERIOR;
    if (family == TOOL_FAMILY_REDEFINITION) return ctrl ? PICK_MODE_OUTLINE | PICK_MODE_INTERIOR : PICK_MODE_OUTLINE;
    return PICK_MODE_OUTLINE;
}

// Families that pick outlines without their previews first, then interiors.
static int picks_outline_then_interior(int family) {
    return family == TOOL_FAMILY_POINT_IN || (family >= 27 && family <= 33) || family == TOOL_FAMILY_MEDIA ||
           family == TOOL_FAMILY_TRACE || family == 72 || family == 73;
}

static int leaves_previews_out(int family) {
    return family == TOOL_FAMILY_MEDIA || (family >= 57 && family <= 59) || (family >= 62 && family <= 69);
}

static void pick_for_tool(Figure *figure, int family, const ToolEvent *event, int *out_count,
                          FigureObject ***out_array) {
    PickRequest request;
    zero_block(sizeof request, &request);
    request.point = &event->position;
    request.respect_hidden = 1;
    request.skip_tool_picks = leaves_previews_out(family);
    request.exclude_media = family == TOOL_FAMILY_MEDIA;
    if (picks_outline_then_interior(family) && (family != TOOL_FAMILY_MEDIA || event->media_held)) {
        request.mode = PICK_MODE_OUTLINE;
        request.skip_tool_picks = 1;
        if (pick_figure_objects(figure, &request, out_count, out_array) != 1 || *out_count > 0) return;
        request.mode = PICK_MODE_INTERIOR;
        if (family == TOOL_FAMILY_MEDIA) request.exclude_media = 0;
        request.skip_tool_picks = leaves_previews_out(family);
        pick_figure_objects(figure, &request, out_count, out_array);
        return;
    }
    request.mode = pick_mode_of_family(family, event->ctrl);
    pick_figure_objects(figure, &request, out_count, out_array);
}

static void fill_tool_event(Figure *figure, const Point2D *position, const Point2D *screen, ToolEvent *event) {
    zero_block(sizeof *event, event);
    const ToolParameters *t = &figure->tool_parameters;
    event->position = *position;
    event->screen_position = *screen;
    event->ctrl = (figure->pointer.modifiers & POINTER_MODIFIER_CTRL) ? 1 : 0;
    event->polygon_sides = t->polygon_sides;
    event->polygon_step = t->polygon_step;
    event->media_held = t->media_flag;
    event->media_width = t->media_width;
    event->media_height = t->media_height;
    event->media_key = t->media_key;
    event->model_held = t->model_flag;
    event->model_width = t->model_extent[0];
    event->model_height = t->model_extent[1];
    event->model_scale = t->model_extent[2];
    event->model_key = t->model_key;
    event->button_style = t->button_kind >= 0 && t->button_kind <= 2 ? t->button_kind + 1 : 1;
    event->button_state = 1;
    event->button_width = t->button_sizes[0];
    event->button_height = t->button_sizes[1];
    event->button_icon = t->button_texts[0];
    event->button_command = t->button_texts[1];
    event->trace_stamps = t->trace_parameter;
    event->polyhedron_type = t->polyhedron_type;
    event->solid_height = t->solid_number;
    event->ruler_draws_segments = 1;
    event->condition_operator = t->condition_operator;
    event->slider_length = t->slider_sizes[0];
    event->slider_height = t->slider_sizes[1];
    event->slider_minimum = t->slider_minimum;
    event->slider_maximum = t->slider_maximum;
    event->slider_value = t->slider_value;
    event->slider_constrained = t->slider_switch;
    event->slider_ticks = t->slider_step_count;
    event->mcq_text = t->mcq_text;
    event->text_zone_text = t->text_zone_content;
    event->text_zone_width = t->text_zone_size[0];
    event->text_zone_height = t->text_zone_size[1];
    event->macro = t->macro;
    if (figure->tool_state->family == TOOL_FAMILY_USER_CHANGE_COUNTER) event->counter_key = USER_CHANGE_COUNTER_KEY;
}

// A button active under the tool, a slider thumb or a question's answer box
// under the pointer stops the construction step: a click there is theirs.
static int find_widget_under_pointer(Figure *figure, const ToolEvent *event) {
    // Sliders and questions stand upright on the screen in the 3D view.
    Box2D box;
    make_pick_box(&box, figure->view_3d ? &figure->last_pointer_cm : &event->position);
    for (int i = 0; i < event->pick_count; ++i) {
        FigureObject *object = event->picks[i];
        if (is_button_object(object) && is_button_active_in_tool(object, figure)) return 1;
        if (!is_slider_object(object) && !is_mcq_object(object)) continue;
        PickPart part;
        if (!pick_object_part(&box, &part, object)) continue;
        int slider_thumb = part.code == PART_SLIDER_DRAWN_PART && part.index == 1;
        int answer_box = part.code == PART_MCQ_RESPONSE_PART && (part.index == 2 || part.index == 3);
        if (slider_thumb || answer_box) {
            set_object_flags(figure, object, 1, STATE_HOVERED);
            show_hovered_widget(figure, object, slider_thumb ? 1 : part.index, slider_thumb ? 0 : part.extra);
            return 1;
        }
    }
    return 0;
}

// The object a text or a glued label stands for, when a tool may pick it: a
// reference of the text under the pointer, or the label's owner.
static FigureObject *object_shown_by(Figure *figure, const Point2D *position, FigureObject *object, int family) {
    FigureObject *shown = nullptr;
    if (is_text_object(object)) shown = find_text_reference_at(figure, position, object);
    if (!shown && object->kind == KIND_TEXT_GLUE) get_label_owner(object, &shown);
    if (!shown || shown == object || !is_object_defined(shown)) return nullptr;
    if (is_number_object(shown) && !is_number_value_valid(shown)) return nullptr;
    if (is_boolean_number(shown) &&
        !((family >= TOOL_FAMILY_BOOLEAN_FIRST && family <= TOOL_FAMILY_BOOLEAN_LAST) ||
          family == TOOL_FAMILY_NUMBER_COPY))
        return nullptr;
    return shown;
}

static int lists_object(FigureObject *const *array, int count, const FigureObject *object) {
    for (int i = 0; i < count; ++i)
        if (array[i] == object) return 1;
    return 0;
}

// A text that stands for an object gives the object its place in the list
// and goes to the end; the object is listed once only. The result is a new
// array (the caller frees it), or none when no text stands for anything.
static FigureObject **substitute_shown_objects(Figure *figure, ToolEvent *event, int family) {
    int count = event->pick_count;
    FigureObject **shown = static_cast<FigureObject **>(alloc_zeroed_block(sizeof(FigureObject *) * (size_t)count));
    if (!shown) return nullptr;
    int texts = 0;
    for (int i = 0; i < count; ++i) {
        shown[i] = object_shown_by(figure, &event->position, event->picks[i], family);
        if (shown[i]) ++texts;
    }
    FigureObject **result = texts > 0 ? static_cast<FigureObject **>(
                                            allocate_block(sizeof(FigureObject *) * (size_t)(count + texts)))
                                      : nullptr;
    if (result) {
        int front = 0;
        for (int i = 0; i < count; ++i) {
            if (!shown[i])
                result[front++] = event->picks[i];
            else if (!lists_object(event->picks, count, shown[i]) && !lists_object(result, front, shown[i]))
                result[front++] = shown[i];
        }
        for (int i = 0; i < count; ++i)
            if (shown[i]) result[front++] = event->picks[i];
        event->picks = result;
        event->pick_count = front;
    }
    release_block(shown);
    return result;
}

// The polygons a one-click net may join to the one under the pointer:
// those shown on a drawable layer that are neither templates nor hidden.
static FigureObject **collect_net_polygons(Figure *figure, int *out_count) {
    *out_count = 0;
    FigureObject **array = nullptr;
    int capacity = 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        if (!is_polygon_object(object) || (object->flags & (STATE_TEMPLATE | STATE_HIDDEN | STATE_GHOST))) continue;
        if (!is_object_in_drawable_layer(figure, object)) continue;
        if (!append_selection_entry(&array, object, out_count, &capacity)) break;
    }
    return array;
}

// 1 when the machine ran; 0 when a widget under the pointer took the step.
// The screen-plane position goes with the page position: in the 3D view it
// is where the pointer is on the screen, which upright objects take.
static int run_construction_tool(Figure *figure, const Point2D *position, const Point2D *screen) {
    ToolState *state = figure->tool_state;
    int family = state->family;
    delete_deferred_tool_objects(state);
    // The point being redefined is previewed on the point it would become;
    // the picks must see it where it stands, or it hides that point from the
    // click that chooses it. The handler shows the preview again.
    FigureObject *redefined = family == TOOL_FAMILY_REDEFINITION ? get_tool_pick(state, 0) : nullptr;
    if (redefined && redefined->alias) set_redefinition_alias(state, redefined, nullptr);
    ToolEvent event;
    fill_tool_event(figure, position, screen, &event);
    int count = 0;
    FigureObject **picks = nullptr;
    pick_for_tool(figure, family, &event, &count, &picks);
    event.pick_count = count;
    event.picks = picks;
    if (find_widget_under_pointer(figure, &event)) {
        release_block(picks);
        // What the last run showed at the pointer's former place goes: it
        // stayed on the page away from the pointer, and a click on a widget
        // that does not take the press (a selected button) committed it there.
        clear_tool_list(TOOL_LIST_CANDIDATES, state, 1);
        set_tool_hovered(state, nullptr, 0);
        clear_tool_hint(state);
        state->step = TOOL_STEP_IN_PROGRESS;
        figure->pointer.cursor = CURSOR_FINGER;
        return 0;
    }
    FigureObject **substituted = count > 0 ? substitute_shown_objects(figure, &event, family) : nullptr;
    FigureObject **net_polygons = nullptr;
    // The one-click net joins the polygon under the pointer to the others.
    int polygon_under_pointer = 0;
    for (int i = 0; i < event.pick_count; ++i)
        if (is_polygon_object(event.picks[i])) polygon_under_pointer = 1;
    if (polygon_under_pointer && family == TOOL_FAMILY_ONE_CLICK_NET) {
        net_polygons = collect_net_polygons(figure, &event.net_polygon_count);
        event.net_polygons = net_polygons;
    }
    if (family == TOOL_FAMILY_VOLUME)
        for (int i = 0; i < event.pick_count; ++i)
            if (is_facet_object(event.picks[i]) && event.picks[i]->parent_count > 0 && event.picks[i]->parents)
                event.picks[i] = event.picks[i]->parents[0];
    snap_to_grid(figure, &event.position, figure->pointer.modifiers);
    snap_to_grid(figure, &event.screen_position, figure->pointer.modifiers);

    int marks = family == 48 || family == TOOL_FAMILY_NUMBER_COPY;
    int mark_before = 0;
    if (marks) {
        get_object_list_mark(&mark_before, figure->objects);
        set_object_list_mark(figure->objects, 1);
    }
    run_tool_machine(figure->objects, state, &event);
    if (marks) set_object_list_mark(figure->objects, mark_before);
    release_block(substituted);
    release_block(net_polygons);
    release_block(picks);

    int feedback = get_tool_pick_feedback(state);
    if (feedback == 1) figure->pointer.cursor = CURSOR_FINGER;
    if (feedback == 2) figure->pointer.cursor = CURSOR_PEN;
    if (!figure->pointer.moved && state->hint_key) {
        set_hover_info_for_object(state->hint_object, figure, state->hint_key, state->hint_object_is_new);
        // The variable the next pick fills goes with the hint: its text names
        // it through "${varname}".
        if (state->hint_variable && figure->hover.hint_key)
            figure->hover.variable_name = duplicate_text(state->hint_variable);
    }
    return 1;
}

static void note_committed_object(Figure *figure, FigureObject *created, int result);

// A rectangle tool dragged from a press on the empty page: the press gives
// the first corner and the release the other one, as two clicks would; so the
// frame is drawn by the drag instead of waiting at the release point for a
// second click.
static void take_corner_at_press(Figure *figure) {
    ToolState *state = figure->tool_state;
    DragState *drag = &figure->drag;
    PointerState *p = &figure->pointer;
    if (!is_tool_in_progress(figure) || !state || p->button != 1) return;
    if (state->family != TOOL_FAMILY_CONTAINER && state->family != TOOL_FAMILY_TEXT_ZONE) return;
    if (state->picked.count > 0 || drag->grabbed || drag->panned || is_widget_held(drag)) return;
    // The corner goes where the press was, not where the pointer wandered
    // before the drag threshold.
    Point2D press = figure_position_of(figure, p->press_x, p->press_y);
    const Point2D press_screen = {drag->start_screen_x, drag->start_screen_y};
    const int cursor = p->cursor;
    const int ran = run_construction_tool(figure, &press, &press_screen);
    p->cursor = cursor;   // the run at the pointer sets it
    if (!ran || !state->hovered) return;
    FigureObject *created = nullptr;
    int result = commit_tool_step(figure->objects, &created, state);
    if (result >= 0) note_committed_object(figure, created, result);
}

int pointer_engine_move(Figure *figure, int modifiers, int x, int y) {
    return move_pointer(figure, modifiers, x, y, nullptr);
}

// With the press's picks, the hover takes its answers from them when the
// pointer stands where they were made.
static int move_pointer(Figure *figure, int modifiers, int x, int y, PressPicks *picks) {
    if (!figure) return 0;
    PointerState *p = &figure->pointer;
    if (p->refresh) {
        if (!p->has_position) {
            p->refresh = 0;
            return 0;
        }
    } else {
        if (!p->in_press && p->has_position && x == p->x && y == p->y) return 1;
        p->x = x;
        p->y = y;
    }
    clear_hovered_flags(figure);
    clear_hover_info(figure);
    reset_hover_description(figure);
    forget_hovered_widgets(figure);
    p->has_position = 1;
    p->modifiers = modifiers;
    p->cursor = CURSOR_NONE;
    p->calculator_part = 0;
    int drag_started = 0;
    if (p->pressed && !p->moved && pointer_left_press(p)) p->moved = drag_started = 1;

    Point2D position = figure_position_of(figure, p->x, p->y);
    if (!p->in_press && p->pressed && p->button == 1) run_drag_step(figure, &position);
    if (drag_started) take_corner_at_press(figure);

    int tool_ran = 0;
    if (is_tool_in_progress(figure) && !is_widget_held(&figure->drag)) {
        run_construction_tool(figure, &position, figure->view_3d ? &figure->last_pointer_cm : &position);
        tool_ran = 1;
    }
    if (p->cursor == CURSOR_NONE) {
        if (is_widget_held(&figure->drag)) {
            p->cursor = CURSOR_WIDGET_PRESSED;
        } else if (tool_ran) {
            p->cursor = CURSOR_DEFAULT;
        } else {
            Point2D at = figure_position_of(figure, p->x, p->y);
            if (picks && picks->hover_count > 0 && at.x == picks->position.x && at.y == picks->position.y)
                p->cursor = update_pointer_hover_with_picks(figure, picks->requests + 2, picks->answers + 2,
                                                            picks->hover_count);
            else
                p->cursor = update_pointer_hover(figure);
            if (p->cursor == CURSOR_DEFAULT && is_choose_tool(figure)) p->cursor = CURSOR_CHOOSE;
        }
    }
    if (is_calculator_tool(figure) && figure->calculator_object) outline_calculator_variables(figure);
    show_pressed_widget(figure);
    p->in_press = 0;
    p->refresh = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Release.

static void flash_object(Figure *figure, FigureObject *object) {
    VisualEffect effect;
    zero_block(sizeof effect, &effect);
    effect.type = EFFECT_FADE_IN;
    effect.object = object;
    add_visual_effect(figure, &effect);
}

static void note_committed_object(Figure *figure, FigureObject *created, int result) {
    if (!created) return;
    if (result == 1 || tool_list_contains(figure->tool_state, TOOL_LIST_PICKED, created)) {
        flash_object(figure, created);
        if (result == 1)
            for (int i = 0; i < created->dependant_count; ++i) {
                FigureObject *dependant = created->dependants[i];
                flash_object(figure, dependant);
                for (int j = 0; j < dependant->dependant_count; ++j) flash_object(figure, dependant->dependants[j]);
            }
    }
    if (created->flags & (STATE_GHOST | STATE_HIDDEN)) return;
    if (!can_carry_new_label(figure, created))
        figure->last_touched = nullptr;
    else if (result != 1 || is_point_object(created))
        figure->last_touched = created;
}

// The tool step of a construction tool; 1 when the tool is to be left.
static int release_construction_tool(Figure *figure) {
    if ((figure->pointer.moved && figure->drag.grabbed) || figure->drag.panned) return 0;
    FigureObject *created = nullptr;
    int result = commit_tool_step(figure->objects, &created, figure->tool_state);
    if (result < 0) return 0;
    note_committed_object(figure, created, result);
    return result == 1 && figure->tool_parameters.one_shot;
}

static void release_button(Figure *figure) {
    FigureObject *button = figure->drag.widget_object;
    const ButtonData *data = get_button_data(button);
    if (!data) return;
    int style = data->style;
    int state = data->state;
    if (figure->drag.widget_on_part) {
        if (style == BUTTON_TOGGLE || style == BUTTON_AUTO_UP_TOGGLE) change_button_state(button, state == BUTTON_PUSHED ? BUTTON_RELEASED : BUTTON_PUSHED);
    } else if (style != BUTTON_AUTO_UP_TOGGLE) {
        return;
    }
    run_object_event_script(nullptr, button);
    evaluate_action_objects(figure);
}

int end_held_auto_up_button(Figure *figure) {
    if (!figure || !figure->pointer.pressed || figure->drag.widget_part != WIDGET_BUTTON) return 0;
    FigureObject *button = figure->drag.widget_object;
    const ButtonData *data = get_button_data(button);
    if (!data || data->style != BUTTON_AUTO_UP_TOGGLE) return 0;
    // It stays released: its script's event is onUp.
    run_object_event_script(nullptr, button);
    evaluate_action_objects(figure);
    return 1;
}

static void release_answer(Figure *figure) {
    FigureObject *question = figure->drag.widget_object;
    if (!figure->drag.widget_on_part) return;
    // Through the accessors: the question's layout copies the checks and its
    // score reads them, so both are worked out again before the next frame.
    int changed = 0;
    toggle_mcq_response(question, figure->drag.widget_index, &changed);
    if (!changed) {
        if (!figure->modes.uncheck_mcq_button_on_click) return;
        clear_mcq_responses(question);
    }
    FigureObject *counter = find_user_change_counter(question);
    if (counter) adjust_number_value(counter, 1, 1.0);
    if (figure->callbacks.notices.states_changed) figure->callbacks.notices.states_changed(figure);
}

static void release_container_button(Figure *figure) {
    DragState *drag = &figure->drag;
    if (!drag->widget_on_part || drag->moved.count < 1) return;
    FigureObject *container = drag->moved.objects[0];
    int closed = 0;
    int iconized = 0;
    int opaque = 0;
    read_container_state(container, &closed, &iconized, &opaque);
    if (drag->widget_part == WIDGET_CONTAINER_REDUCE) iconized = !iconized;
    if (drag->widget_part == WIDGET_CONTAINER_OPEN) closed = !closed;
    if (drag->widget_part == WIDGET_CONTAINER_OPACIFY) opaque = !opaque;
    // Through the accessor: reduced to its icon or opened out, the box
    // changes size, and an image fitted to it is placed again.
    change_container_state(closed, container, iconized, opaque);
    if (figure->callbacks.notices.states_changed) figure->callbacks.notices.states_changed(figure);
}

static void release_calculator_key(Figure *figure, int *leave_tool) {
    DragState *drag = &figure->drag;
    FigureObject *calculator = figure->calculator_object;
    if (!calculator || drag->widget_part != WIDGET_CALCULATOR_KEY || !drag->widget_on_part) return;
    press_calculator_button(calculator, drag->widget_index);
    // The display-mode button turns the figure's calculator mode, which the
    // page keeps and the calculator is opened with again.
    CalculatorConfig config;
    if (read_calculator_config(calculator, &config)) {
        figure->modes.calc_toggle_button = config.expression_mode_button ? 1 : 0;
        figure->modes.calc_values_in_expressions = config.value_display ? 1 : 0;
    }
    // Key 23 closes the calculator.
    if (drag->widget_index == 23) *leave_tool = 1;
}

// A result dragged out of the calculator and let go over it again is taken
// back: its number goes, and its label with it; let go elsewhere, it stays.
static void release_calculator_result(Figure *figure) {
    DragState *drag = &figure->drag;
    FigureObject *label = drag->pending_object;
    FigureObject *calculator = figure->calculator_object;
    if (!label || !calculator || drag->widget_part != WIDGET_CALCULATOR_KEY ||
        drag->widget_index != CALCULATOR_KEY_RESULT)
        return;
    // The calculator stands upright in the 3D view: the pointer is over it on
    // the screen, not at the page point seen there.
    const Point2D at = figure->view_3d && is_screen_aligned_object(calculator)
                           ? figure->last_pointer_cm
                           : figure_position_of(figure, figure->pointer.x, figure->pointer.y);
    Point2D box[4];
    int over = read_calculator_box(calculator, box);
    for (int i = 0; over && i < 4; ++i)
        if (!isfinite(box[i].x) || !isfinite(box[i].y)) over = 0;
    if (over) {
        const double left = fmin(box[0].x, box[2].x), right = fmax(box[0].x, box[2].x);
        const double bottom = fmin(box[0].y, box[2].y), top = fmax(box[0].y, box[2].y);
        over = at.x >= left && at.x <= right && at.y >= bottom && at.y <= top;
    }
    if (!over) {
        if (figure->callbacks.notices.objects_changed) figure->callbacks.notices.objects_changed(figure);
        return;
    }
    delete_pending_calculator_result(figure);
    if (figure->callbacks.notices.objects_deleted) figure->callbacks.notices.objects_deleted(figure);
}

// A click (not a drag) of the calculator tool beside its calculator puts the
// number its hint offered into the calculation.
static void release_calculator_number(Figure *figure, const Point2D *press_position) {
    const PointerState *p = &figure->pointer;
    const DragState *drag = &figure->drag;
    if (p->moved || drag->panned || drag->widget_part != WIDGET_NONE) return;
    FigureObject *number = find_calculator_number_at(figure, press_position);
    if (number) insert_into_tool_calculator(figure, number);
}

// The topmost object under the press position, outlines first.
static FigureObject *find_clicked_object(Figure *figure, const Point2D *position) {
    PickRequest request;
    zero_block(sizeof request, &request);
    request.point = position;
    request.respect_hidden = 1;
    FigureObject *found = nullptr;
    static const int modes[2] = {PICK_MODE_OUTLINE, PICK_MODE_INTERIOR};
    for (int mode : modes) {
        request.mode = mode;
        int count = 0;
        FigureObject **picks = nullptr;
        if (pick_figure_objects(figure, &request, &count, &picks) == 1 && count > 0) found = picks[0];
        release_block(picks);
        if (found) break;
    }
    return found;
}

int pointer_engine_release(Figure *figure) {
    if (!figure) return 0;
    clear_hovered_flags(figure);
    PointerState *p = &figure->pointer;
    DragState *drag = &figure->drag;
    int was_pressed = p->pressed;
    // The onClick test needs what the reset below clears.
    int pointer_tool = is_pointer_tool(figure);
    int moved = p->moved;
    int changed = p->changed;
    int left_press = was_pressed && p->button == 1;
    Point2D press_position = figure_position_of(figure, p->press_x, p->press_y);
    int leave_tool = 0;
    // The click's pick at the press position answers the onClick's question
    // too when the click leaves the tool and everything the pick reads as
    // it was (a pointer click only selects).
    ClickPickNote note = {0, nullptr};
    const int tool_before = figure->current_tool;

    if (left_press) {
        if (drag->widget_part == WIDGET_BUTTON && drag->widget_object) {
            release_button(figure);
        } else if (drag->widget_part == WIDGET_MCQ_ANSWER && drag->widget_object) {
            release_answer(figure);
        } else if (drag->widget_part != WIDGET_SLIDER_THUMB) {
            if (is_tool_in_progress(figure)) {
                leave_tool = release_construction_tool(figure);
            } else if (is_calculator_tool(figure)) {
                release_calculator_key(figure, &leave_tool);
                release_calculator_result(figure);
                release_calculator_number(figure, &press_position);
            } else if (is_free_object_tool(figure) || is_style_tool(figure) || pointer_tool ||
                       is_delete_tool(figure) || is_state_tool(figure) || is_choose_tool(figure)) {
                int leave = 0;
                run_tool_click_action_noting(figure, &leave, &note);
                if (leave) leave_tool = 1;
            }
            if (drag->widget_part == WIDGET_CONTAINER_REDUCE || drag->widget_part == WIDGET_CONTAINER_OPEN ||
                drag->widget_part == WIDGET_CONTAINER_OPACIFY)
                release_container_button(figure);
        }
    }
    if (was_pressed) {
        finish_dragged_drop(figure);
        group_snapped_pieces(figure);
        if (p->changed && figure->callbacks.notices.objects_moved) figure->callbacks.notices.objects_moved(figure);
    }

    clear_hover_info(figure);
    zero_block(sizeof figure->pointer, &figure->pointer);
    figure->pointer.cursor = CURSOR_DEFAULT;
    clear_drag_state(figure);
    show_pressed_widget(figure);
    forget_hovered_widgets(figure);

    if (was_pressed && pointer_tool && !moved) {
        const int noted = note.picked && !changed && figure->current_tool == tool_before;
        FigureObject *clicked = noted ? note.topmost : find_clicked_object(figure, &press_position);
        if (clicked && uses_generic_command(clicked)) run_generic_command(clicked, "onClick", 1);
    }
    // What the click selected goes; the working list of listed objects is
    // another record and says nothing about it.
    if (was_pressed && is_delete_tool(figure) && !is_figure_selection_empty(figure)) delete_selected_objects(figure);
    if (leave_tool && !is_pointer_tool(figure)) select_figure_tool(figure, TOOL_POINTER, nullptr);
    return was_pressed ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Probes.

int can_carry_new_label(Figure *figure, FigureObject *object) {
    if (!figure || !object || !figure->objects) return 0;
    ObjectList *list = figure->objects;
    int before = list->count;
    FigureObject *label = create_glued_text(list, &object, 1);
    if (!label || list->count == before) return 0;
    discard_builder_object(list, label);
    return 1;
}

