// Click actions (see click_actions.h). A click picks at the press position,
// outlines first; a rectangle picks inside it. The flag tools walk passes
// over the picked objects (points, lines and arcs, groups, pieces, anything)
// and act in the first pass that has an object their filter accepts; the
// style tools do the same with apply_style_tool; the free-object tools make
// a new text, number, timer, expression or button, or edit the one clicked.
#include "core/tools/click_actions.h"

#include "core/model/behaviour_predicates.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/picking.h"
#include "core/model/text_editing.h"
#include "core/model/timers.h"
#include "core/objects/calculator_object.h"
#include "core/tools/hover_hints.h"
#include "core/tools/pick_filters.h"
#include "core/tools/pointer_engine.h"

#include <math.h>

// A rectangle of zero width or height is widened by this much.
static const double RECTANGLE_MIN_SIDE = 1e-8;
// A new text box when the default font cannot be measured.
static const double FALLBACK_TEXT_WIDTH = 0.01;
static const double FALLBACK_TEXT_HEIGHT = 0.75;
static const double MIN_TEXT_SIDE = 0.01;

// ---------------------------------------------------------------------------
// The flag of each state tool: one row over the setters of object_state.h.

typedef int (*FlagSetter)(Figure *figure, FigureObject *object, int on);
typedef int (*FlagTest)(Figure *figure, const FigureObject *object);
typedef int (*FlagClearAll)(Figure *figure, int on, int only_drawable);

struct FlagToolRow {
    int first_tool, last_tool;
    FlagSetter set;
    FlagTest test;
    FlagClearAll clear_all;   // none: the flag is never cleared on all objects
};

static const FlagToolRow FLAG_TOOLS[] = {
    {TOOL_POINTER, TOOL_DELETE_UNLOCKED, set_object_selected, is_object_selected, set_all_objects_selected},
    {TOOL_CHOOSE_FIRST, TOOL_CHOOSE_LAST, set_object_chosen, is_object_chosen, set_all_objects_chosen},
    {TOOL_MASK, TOOL_MASK_UNLOCKED, set_object_hidden, is_object_hidden, set_all_objects_hidden},
    {TOOL_LOCK_MOVE, TOOL_LOCK_MOVE, set_object_move_locked, is_object_move_locked, set_all_objects_move_locked},
    {TOOL_LOCK_EDIT, TOOL_LOCK_EDIT, set_object_edit_locked, is_object_edit_locked, set_all_objects_edit_locked},
    {TOOL_ANIMATE, TOOL_ANIMATE, set_object_animated, is_object_animated, nullptr},
    {TOOL_BLOCK_PATTERN, TOOL_BLOCK_PATTERN, set_object_blockpattern, is_object_blockpattern, set_all_objects_blockpattern},
    {TOOL_TANGRAM_BLOCK, TOOL_TANGRAM_BLOCK, set_object_tangram, is_object_tangram, set_all_objects_tangram},
    {TOOL_TEMPLATE, TOOL_TEMPLATE, set_object_template, is_object_template, set_all_objects_template},
    {TOOL_FREEZETIMER, TOOL_FREEZETIMER, set_timer_frozen, is_timer_frozen, nullptr},
    {TOOL_SELECT_SCORE, TOOL_SELECT_SCORE, set_object_score, is_object_score, clear_all_objects_score},
};


static const FlagToolRow *find_flag_tool(int tool) {
    for (const FlagToolRow &row : FLAG_TOOLS)
        if (tool >= row.first_tool && tool <= row.last_tool) return &row;
    return nullptr;
}

static void notify(Figure *figure, int (*notice)(Figure *)) {
    if (notice) notice(figure);
}

// ---------------------------------------------------------------------------
// Picking.

struct ClickPick {
    int rectangle;
    Point2D press;
    int count;
    FigureObject **objects;
};

static Point2D pixel_position(Figure *figure, int x, int y) {
    Point2D at = {0.0, 0.0};
    pixel_to_figure_coord(figure, &at.x, 'x', x);
    pixel_to_figure_coord(figure, &at.y, 'y', y);
    return at;
}

// Under the player restrictions a rectangle stays inside the page shown.
static void clamp_to_page(Figure *figure, Box2D *box) {
    if (!figure->modes.player_restrictions || figure->width <= 0 || figure->height <= 0) return;
    Point2D a = pixel_position(figure, 0, 0), b = pixel_position(figure, figure->width, figure->height);
    box->xmin = fmax(box->xmin, fmin(a.x, b.x));
    box->ymin = fmax(box->ymin, fmin(a.y, b.y));
    box->xmax = fmin(box->xmax, fmax(a.x, b.x));
    box->ymax = fmin(box->ymax, fmax(a.y, b.y));
}

// 0 for a drag that drew no rectangle: nothing to act on.
static int pick_for_click(Figure *figure, ClickPick *pick) {
    zero_block(sizeof *pick, pick);
    const PointerState *p = &figure->pointer;
    pick->press = pixel_position(figure, p->press_x, p->press_y);
    if (p->moved && !p->rectangle) return 0;
    PickRequest request;
    zero_block(sizeof request, &request);
    request.respect_hidden = 1;
    request.skip_tool_picks = 1;
    if (p->moved) {
        pick->rectangle = 1;
        Point2D to = pixel_position(figure, p->rectangle_x, p->rectangle_y);
        Box2D box = {fmin(pick->press.x, to.x), fmin(pick->press.y, to.y), fmax(pick->press.x, to.x),
                     fmax(pick->press.y, to.y)};
        if (box.xmax - box.xmin == 0.0) box.xmax += RECTANGLE_MIN_SIDE;
        if (box.ymax - box.ymin == 0.0) box.ymax += RECTANGLE_MIN_SIDE;
        clamp_to_page(figure, &box);
        request.rectangle = &box;
        request.mode = PICK_MODE_OUTLINE | PICK_MODE_INTERIOR;
        pick_figure_objects(figure, &request, &pick->count, &pick->objects);
        return 1;
    }
    request.point = &pick->press;
    request.mode = PICK_MODE_OUTLINE;
    pick_figure_objects(figure, &request, &pick->count, &pick->objects);
    if (pick->count == 0) {
        release_block(pick->objects);
        pick->objects = nullptr;
        request.mode = PICK_MODE_INTERIOR;
        pick_figure_objects(figure, &request, &pick->count, &pick->objects);
    }
    return 1;
}

// Which objects a pass takes.
enum { PASS_POINTS, PASS_LINES, PASS_GROUPS, PASS_PIECES, PASS_ANY };

static int in_pass(const FigureObject *object, int pass) {
    switch (pass) {
    case PASS_POINTS: return is_point_object(object);
    case PASS_LINES: return is_line_object(object) || is_circle_object(object);
    case PASS_GROUPS: return is_group_object(object);
    case PASS_PIECES:
        return is_polygon_object(object) && (object->flags & (STATE_TANGRAM | STATE_BLOCK_PATTERN));
    default: return 1;
    }
}

// ---------------------------------------------------------------------------
// Pointer, delete, state and choose tools.

// The object a tool acts on for the picked one: the timer or number shown.
static FigureObject *acted_object(Figure *figure, FigureObject *object) {
    int tool = figure->current_tool;
    FigureObject *shown = nullptr;
    if (tool == TOOL_TIMER_CHOOSE || tool == TOOL_FREEZETIMER) {
        if (is_timer_object(object)) return object;
        return get_displayed_number(object, &shown) && is_timer_object(shown) ? shown : nullptr;
    }
    if (tool == TOOL_VALUABLE_CHOOSE || tool == TOOL_INCREMENT_CHOOSE || tool == TOOL_SELECT_SCORE) {
        // Only a label stands for what it shows; a free text, a text zone, a
        // slider or a question that the filter took is taken itself.
        if (is_number_object(object) || object->kind != KIND_TEXT_GLUE) return object;
        if (get_displayed_number(object, &shown) && shown && is_free_number(shown)) return shown;
        if (get_displayed_expression(object, &shown) && shown) return shown;
        return get_last_number_parent(object, &shown) ? shown : nullptr;
    }
    return object;
}

static int selects(int tool) { return tool >= TOOL_POINTER && tool <= TOOL_DELETE_UNLOCKED; }

static int new_flag_value(const FlagToolRow *row, Figure *figure, FigureObject *object, int modifiers) {
    int on = row->test(figure, object);
    if (selects(figure->current_tool)) return (modifiers & POINTER_MODIFIER_CTRL) ? !on : 1;
    if (modifiers & POINTER_MODIFIER_CTRL) return 1;
    if (modifiers & POINTER_MODIFIER_SHIFT) return 0;
    return !on;
}

// Marks that come with a set flag: the animation speed, an opaque piece.
static void complete_flag(Figure *figure, FigureObject *object, int tool) {
    if (tool == TOOL_ANIMATE) {
        AnimationParameters parameters;
        if (get_animation_parameters(&parameters, object, figure) == 1) {
            parameters.speed = figure->tool_parameters.animation_parameter;
            set_animation_parameters(figure, object, &parameters);
        }
    } else if (tool == TOOL_BLOCK_PATTERN || tool == TOOL_TANGRAM_BLOCK) {
        StyleAttributes style;
        if (get_object_style(object, figure, &style) == 1) {
            style.display_flags = 0;
            style.fill_color[3] = 1.0;
            set_object_style(figure, &style, object);
        }
    }
}

static int run_flag_tool(Figure *figure, const FlagToolRow *row, const ClickPick *pick) {
    int tool = figure->current_tool;
    int modifiers = figure->pointer.press_modifiers;
    int changed = 0;
    if (pick->count == 0) {
        int clear = row->clear_all &&
                    ((tool == TOOL_POINTER && modifiers == 0) || tool == TOOL_DELETE ||
                     tool == TOOL_DELETE_UNLOCKED || tool == TOOL_SELECT_SCORE ||
                     (tool != TOOL_POINTER && modifiers == POINTER_MODIFIER_CTRL));
        if (clear && tool == TOOL_MASK_UNLOCKED) {
            // The pupil's hide tool shows again only what a click of it could
            // show: what the author hid and locked stays hidden, and so does
            // what lies on other pages only.
            for (FigureObject *object = figure->objects->first; object; object = object->next)
                if ((object->flags & STATE_HIDDEN) && is_object_in_pickable_layer(figure, object) &&
                    passes_tool_pick_filter(figure, object, modifiers))
                    set_object_hidden(figure, object, 0);
            changed = 1;
        } else if (clear) {
            row->clear_all(figure, 0, 0);
            changed = tool != TOOL_POINTER;
        }
        return changed;
    }
    if ((tool == TOOL_POINTER && modifiers == 0) || tool == TOOL_DELETE || tool == TOOL_DELETE_UNLOCKED)
        set_all_objects_selected(figure, 0, 0);
    // One object at most carries the score: a click marking each object of
    // its pass in turn would leave the mark on the last, not the one hinted.
    int first_only = !pick->rectangle && (selects(tool) || tool == TOOL_SELECT_SCORE);
    for (int pass = pick->rectangle ? PASS_ANY : PASS_POINTS; pass <= PASS_ANY; ++pass) {
        int acted = 0;
        for (int i = 0; i < pick->count; ++i) {
            FigureObject *object = pick->objects[i];
            if (!in_pass(object, pass) || !passes_tool_pick_filter(figure, object, modifiers)) continue;
            FigureObject *target = acted_object(figure, object);
            if (!target) continue;
            int on = new_flag_value(row, figure, target, modifiers);
            int was = row->test(figure, target);
            row->set(figure, target, on);
            if (on && !was && row->test(figure, target)) complete_flag(figure, target, tool);
            if (row->test(figure, target) != was) changed = 1;
            acted = 1;
            if (first_only) break;
        }
        if (acted) break;
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Style tools.

// The fill tool on empty space paints the background with what the tool
// holds: the colour and the opacity each only when set.
static int paint_background(Figure *figure) {
    const ToolParameters *t = &figure->tool_parameters;
    if (!t->color_switches[0] && !t->color_switches[1]) return 0;
    const double *back = figure->back_color;
    double rgba[4] = {back[0], back[1], back[2], back[3]};
    if (t->color_switches[0])
        for (int i = 0; i < 3; ++i) rgba[i] = t->color[i];
    if (t->color_switches[1]) rgba[3] = t->color[3];
    return set_figure_backcolor(rgba[0], rgba[1], rgba[2], rgba[3], figure) == 1;
}

static int run_style_tool(Figure *figure, const ClickPick *pick) {
    int modifiers = figure->pointer.press_modifiers;
    if (pick->count == 0) return figure->current_tool == TOOL_SET_FILL_COLOR && !pick->rectangle ? paint_background(figure) : 0;
    static const int passes[] = {PASS_POINTS, PASS_LINES, PASS_GROUPS, PASS_ANY};
    int changed = 0;
    // Each object is restyled once, in the first pass that takes it.
    for (int i = 0; i < pick->count; ++i) pick->objects[i]->flags &= ~STATE_DELETE_MARK;
    for (int pass : passes) {
        int acted = 0;
        for (int i = 0; i < pick->count; ++i) {
            FigureObject *object = pick->objects[i];
            if ((object->flags & STATE_DELETE_MARK) || !in_pass(object, pass)) continue;
            if (!passes_tool_pick_filter(figure, object, modifiers)) continue;
            object->flags |= STATE_DELETE_MARK;
            if (apply_style_tool(figure, object)) changed = 1;
            acted = 1;
            // A click restyles every point, or else one object.
            if (!pick->rectangle && pass != PASS_POINTS) break;
        }
        if (acted && !pick->rectangle) break;
    }
    for (int i = 0; i < pick->count; ++i) pick->objects[i]->flags &= ~STATE_DELETE_MARK;
    return changed;
}

// ---------------------------------------------------------------------------
// One-click editing.

struct OneClickRow {
    int tool;
    int (*takes)(FigureObject *object);
};

static int is_edited_text_kind(FigureObject *object) {
    return object->kind == KIND_TEXT_FREE || object->kind == KIND_TEXT_FREE_TEXT_ZONE ||
           object->kind == KIND_BUTTON_TEXT;
}

static int is_number_label(FigureObject *object) {
    FigureObject *n = nullptr;
    return get_displayed_number(object, &n) && n && !is_timer_object(n);
}

static int is_timer_label(FigureObject *object) {
    FigureObject *n = nullptr;
    return get_displayed_number(object, &n) && n && is_timer_object(n);
}

static int is_expression_label(FigureObject *object) {
    FigureObject *e = nullptr;
    return get_displayed_expression(object, &e) && e;
}

// A label of a valid calculator result: its first parent is the result.
static int is_calculator_result_label(FigureObject *object) {
    if (object->kind != KIND_TEXT_GLUE || object->parent_count < 1 || !object->parents) return 0;
    FigureObject *result = object->parents[0];
    ObjectKindParameters parameters;
    return result && read_object_kind_parameters(result, &parameters) == 1 &&
           parameters.build_code == BUILD_NUMBER_BUILT_CALCULATOR_RESULT && is_number_value_valid(result);
}

// The calculator result row comes first: its label also shows a number.
static const OneClickRow ONE_CLICK[] = {
    {TOOL_TEXT, is_edited_text_kind},
    {TOOL_VIRTUAL_CALCULATOR, is_calculator_result_label},
    {TOOL_FREE_TIMER, is_timer_label},
    {TOOL_FREE_NUMBER, is_number_label},
    {TOOL_EXPRESSION, is_expression_label},
};

int insert_into_tool_calculator(Figure *figure, FigureObject *number) {
    FigureObject *calculator = figure->calculator_object;
    if (!calculator || !number) return 0;
    if (!can_insert_into_calculator(calculator, number)) press_calculator_button(calculator, CALCULATOR_KEY_CLEAR);
    if (insert_object_into_calculator(calculator, number) == 1) return 1;
    press_calculator_button(calculator, CALCULATOR_KEY_CLEAR);
    return 0;
}

static int is_edit_locked_now(Figure *figure, const FigureObject *object) {
    return object && is_edit_lock_active(figure) && (object->flags & STATE_EDIT_LOCKED);
}

int is_text_edit_locked_now(Figure *figure, FigureObject *text) {
    if (!figure || !text) return 0;
    if (is_edit_locked_now(figure, text)) return 1;
    FigureObject *shown = nullptr;
    if (!get_displayed_number(text, &shown)) get_displayed_expression(text, &shown);
    return is_edit_locked_now(figure, shown);
}

// 1 when the click was taken for editing; *out_tool and *out_text then say
// what to switch to at the end of the release.
static int find_one_click_edit(Figure *figure, const ClickPick *pick, int *out_tool, FigureObject **out_text) {
    if (!figure->modes.edit_text_one_click || !is_pointer_tool(figure) || pick->rectangle || pick->count != 1)
        return 0;
    FigureObject *object = pick->objects[0];
    if (is_text_edit_locked_now(figure, object)) return 0;
    for (const OneClickRow &row : ONE_CLICK)
        if (row.takes(object)) {
            *out_tool = row.tool;
            *out_text = object;
            return 1;
        }
    return 0;
}

// ---------------------------------------------------------------------------
// Free-object tools.

static void default_text_size(Figure *figure, double *width, double *height) {
    *width = FALLBACK_TEXT_WIDTH;
    *height = FALLBACK_TEXT_HEIGHT;
    double w = 0.0, h = 0.0;
    if (measure_plain_text(figure, &w, &h, "", nullptr, 0.0) == 1 && w > 0 && h > 0) {
        *width = w < MIN_TEXT_SIDE ? MIN_TEXT_SIDE : w;
        *height = h < MIN_TEXT_SIDE ? MIN_TEXT_SIDE : h;
    }
}

static int is_text_tool_target(int tool, FigureObject *object) {
    switch (tool) {
    case TOOL_BUTTON: return is_button_object(object);
    case TOOL_TEXT: return is_text_object(object) && !is_button_object(object);
    case TOOL_FREE_NUMBER:
    case TOOL_FREE_TIMER: {
        // Each edits its own kind, as its hint says: the number tool over a
        // timer's label offers a new number, and the timer tool the reverse.
        FigureObject *n = nullptr;
        return is_text_object(object) && get_displayed_number(object, &n) && n &&
               (is_timer_object(n) ? 1 : 0) == (tool == TOOL_FREE_TIMER ? 1 : 0);
    }
    case TOOL_EXPRESSION:
        return object->kind == KIND_TEXT_GLUE && object->parent_count == 1 && object->parents &&
               object->parents[0] && object->parents[0]->kind == KIND_EXPRESSION;
    default: return 0;
    }
}

// The number a click on the object offers the edited text: a number, the
// number a text refers to under the pointer, or the number a label shows,
// also one whose value its label does not take typed (a calculator's or an
// expression's result, a condition, a linked copy).
static FigureObject *shown_number(Figure *figure, const Point2D *at, FigureObject *object) {
    if (is_number_object(object)) return object;
    if (!is_text_object(object)) return nullptr;
    FigureObject *referenced = find_text_reference_at(figure, at, object);
    if (referenced && is_number_object(referenced)) return referenced;
    FigureObject *n = nullptr;
    if (get_displayed_number(object, &n) == 1) return n;
    int slot = 0;
    FigureObject *parent = object->kind == KIND_TEXT_GLUE && object->parent_count == 1 && object->parents
                               ? object->parents[0]
                               : nullptr;
    return parent && is_number_object(parent) && get_link_slot(object, parent, &slot) == 1 ? parent : nullptr;
}

static void place_new_text(Figure *figure, FigureObject *text, Point2D at) {
    double width = 0.0, height = 0.0;
    default_text_size(figure, &width, &height);
    if (is_screen_aligned_object(text)) project_figure_point(&at, figure);
    if (figure->y_flip) at.y -= height;
    change_text_position(text, &at);
    change_text_size(text, width, height);
}

// Sets up an object the click made as a tool would; its locks wait until its
// edit has begun.
// 0 when memory ran out before it was set up.
static int adopt_new(Figure *figure, FigureObject *object) {
    if (!object) return 0;
    if (on_tool_object_created(object, figure) < 0) return 0;
    set_object_flags(figure, object, 0, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    return 1;
}

static int release_handler(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

// The new object of the tool at the press position; *out_number gets the
// number or expression the new label shows.
static FigureObject *create_free_object(Figure *figure, Point2D at, FigureObject *anchor, FigureObject **out_number) {
    ObjectList *list = figure->objects;
    *out_number = nullptr;
    FigureObject *shown = nullptr;
    FigureObject *text = nullptr;
    const int before = list->count;
    switch (figure->current_tool) {
    case TOOL_TEXT:
        text = anchor ? create_glued_text(list, &anchor, 1) : create_free_text(list);
        break;
    case TOOL_FREE_NUMBER: shown = create_free_number(list, 0.0); break;
    case TOOL_FREE_TIMER: shown = create_symbolic_number(list, "timer"); break;
    case TOOL_EXPRESSION: shown = create_expression(list, ""); break;
    case TOOL_BUTTON: {
        text = create_text_button(list);
        if (!text) break;
        char *command = nullptr;
        FigureServiceCallbacks *s = &figure->callbacks.services;
        if (s->get_new_button_command && s->get_new_button_command(figure, &command) == 1 && command)
            change_button_command(text, command);
        if (command && s->free_string) s->free_string(figure, command);
        int kind = figure->tool_parameters.button_kind;
        change_button_style(text, kind >= 0 && kind <= 2 ? kind + 1 : 1);
        change_button_state(text, 1);
        break;
    }
    default: return nullptr;
    }
    int set_up = 1;
    if (shown) {
        set_up = adopt_new(figure, shown);
        if (set_up && figure->current_tool == TOOL_FREE_TIMER) register_timer(shown, figure);
        if (set_up) text = create_glued_text(list, &shown, 1);
    }
    const int text_is_new = list->count > before + (shown ? 1 : 0);
    if (!text || !set_up || !adopt_new(figure, text)) {
        // Half made (memory ran out): what the click made goes again.
        if (text && text_is_new) delete_object_cascade(list, &text, release_handler, figure);
        if (shown) delete_object_cascade(list, &shown, release_handler, figure);
        return nullptr;
    }
    *out_number = shown;
    // A new label too starts where the click was, glued to the nearest place
    // of its object, not to the object's first end; a label the object
    // already had stays where it is.
    if (text_is_new) place_new_text(figure, text, at);
    notify(figure, figure->callbacks.notices.objects_changed);
    return text;
}

// 0, beginning nothing, when memory runs out for the link of the text to
// the number it shows.
static int begin_editing(Figure *figure, FigureObject *text, FigureObject *number, int is_new) {
    int layer = 0;
    get_active_layer(figure, &layer);
    FigureObject *both[2] = {text, number};
    for (FigureObject *object : both) {
        if (!object) continue;
        // A text shown from another layer (a page's background) stays there
        // alone: on the page's own layer too, it would go with the page.
        if (!is_object_in_drawable_layer(figure, object)) add_object_layer(object, layer);
        set_object_hidden(figure, object, 0);
    }
    if (number) {
        int slot = 0;
        if (add_object_link(text, number, &slot) < 0) return 0;
    }
    int began = begin_text_edit(figure, text) == 1;
    if (began)
        for (FigureObject *object : both)
            if (object) set_object_flags(figure, object, 1, STATE_TEXT_EDITED);
    if (is_new) apply_default_locks(figure, text);
    return 1;
}

static void end_editing(Figure *figure) {
    commit_text_edit(figure);
    end_text_edit(figure);
}

static int run_free_object_tool(Figure *figure, const ClickPick *pick, int *leave) {
    int tool = figure->current_tool;
    int one_shot = figure->tool_parameters.one_shot;
    FigureObject *edited = get_edited_text_object(figure);
    FigureObject *insert = nullptr, *target = nullptr, *anchor = nullptr;
    if (!pick->rectangle) {
        if (tool == TOOL_TEXT && edited && edited->kind == KIND_TEXT_FREE) {
            int on_edited = 0;
            for (int i = 0; i < pick->count; ++i) on_edited |= pick->objects[i] == edited;
            for (int i = 0; i < pick->count && !on_edited && !insert; ++i)
                insert = shown_number(figure, &pick->press, pick->objects[i]);
        }
        for (int i = 0; i < pick->count && !insert && !target; ++i)
            if (is_text_tool_target(tool, pick->objects[i]) && !is_text_edit_locked_now(figure, pick->objects[i]))
                target = pick->objects[i];
        // A label the object has already is edited as it is, with its own
        // place and locks; one that may not be edited is no anchor.
        for (int pass = 0; pass < 2 && tool == TOOL_TEXT && !insert && !target && !anchor; ++pass)
            for (int i = 0; i < pick->count && !anchor && !target; ++i) {
                FigureObject *o = pick->objects[i];
                FigureObject *label = nullptr;
                if ((pass == 0) != (is_point_object(o) != 0) || !find_text_tool_label(figure, o, &label)) continue;
                if (label)
                    target = label;
                else
                    anchor = o;
            }
    }
    if (insert) return insert_text_reference(figure, insert) == 1;
    if (edited && target == edited) return 0;
    if (edited && one_shot && (pick->rectangle || (!target && !anchor))) {
        end_editing(figure);
        *leave = 1;
        return 1;
    }
    if (edited) {
        // A drag that moved something was no click on another target.
        if (figure->drag.drag_applied) return 0;
        end_editing(figure);
        // A temporary tool edits one text; a text zone clicked is edited next.
        if (one_shot && !(target && is_text_zone_object(target))) {
            *leave = 1;
            return 1;
        }
    }
    FigureObject *number = nullptr;
    int is_new = !target;
    if (is_new) {
        target = create_free_object(figure, pick->press, anchor, &number);
        if (!target) return 0;
    } else {
        FigureObject *shown = nullptr;
        if (get_displayed_number(target, &shown) || get_displayed_expression(target, &shown)) number = shown;
    }
    if (!begin_editing(figure, target, number, is_new)) {
        // A new label left unlinked would never show its number's value:
        // the number goes again, and its label with it.
        if (is_new && number) delete_object_cascade(figure->objects, &number, release_handler, figure);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Entry.

int run_tool_click_action(Figure *figure, int *out_leave_tool) {
    return run_tool_click_action_noting(figure, out_leave_tool, nullptr);
}

int run_tool_click_action_noting(Figure *figure, int *out_leave_tool, ClickPickNote *out_note) {
    if (out_note) *out_note = ClickPickNote{0, nullptr};
    if (out_leave_tool) *out_leave_tool = 0;
    if (!figure || !figure->objects || !out_leave_tool) return 0;
    ClickPick pick;
    int picked = pick_for_click(figure, &pick);
    if (out_note && picked && !pick.rectangle) *out_note = ClickPickNote{1, pick.count > 0 ? pick.objects[0] : nullptr};
    int changed = 0;
    int tool = figure->current_tool;
    int one_click_tool = 0;
    FigureObject *one_click_text = nullptr;
    if (!picked) {
        release_block(pick.objects);
        return 0;
    }
    const FlagToolRow *row = find_flag_tool(tool);
    if (find_one_click_edit(figure, &pick, &one_click_tool, &one_click_text)) {
        release_block(pick.objects);
        if (select_figure_tool(figure, one_click_tool, nullptr) != 1) return 0;
        if (one_click_tool == TOOL_VIRTUAL_CALCULATOR) return insert_into_tool_calculator(figure, one_click_text->parents[0]);
        figure->tool_parameters.one_shot = 1;
        FigureObject *number = nullptr;
        if (!get_displayed_number(one_click_text, &number)) get_displayed_expression(one_click_text, &number);
        begin_editing(figure, one_click_text, number, 0);
        return 1;
    }
    if (row) {
        changed = run_flag_tool(figure, row, &pick);
        if (changed) notify(figure, figure->callbacks.notices.states_changed);
        // A temporary delete tool too: the release deletes, then leaves it.
        if (tool != TOOL_POINTER && figure->tool_parameters.one_shot) *out_leave_tool = 1;
    } else if (is_style_tool(figure)) {
        changed = run_style_tool(figure, &pick);
        if (changed) notify(figure, figure->callbacks.notices.states_changed);
        if (figure->tool_parameters.one_shot) *out_leave_tool = 1;
    } else if (is_free_object_tool(figure)) {
        changed = run_free_object_tool(figure, &pick, out_leave_tool);
    }
    release_block(pick.objects);
    return changed;
}
