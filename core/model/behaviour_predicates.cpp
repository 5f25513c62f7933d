// Tool and object behaviour predicates and the user-change counters (see
// behaviour_predicates.h).
#include "core/model/behaviour_predicates.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/figure_numbers.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/kind_rows.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/model/kind_dispatch.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/objects/action_tables.h"
#include "core/objects/calculator_object.h"
#include "core/objects/number_objects.h"
#include "core/base/tool_records.h"
#include "core/graph/graph_walk.h"
#include "core/model/object_walks.h"

#include <math.h>
#include <string.h>

// The exact, case-sensitive name a free symbolic number must carry to count as a user-change
// counter; is_user_change_counter compares against it with strcmp.
static const char USER_CHANGE_COUNTER_NAME[] = "object_user_change";
// The name of the symbolic number that marks a shown timer: apply_default_locks locks a glued text
// showing such a number against both moving and editing.
static const char TIMER_NUMBER_NAME[] = "timer";

// ---------------------------------------------------------------------------
// Kind tests.

// Number data: the number kinds, macro-instance numbers and sliders.
static int has_number_data(FigureObject *object) {
    if (!object) return 0;
    // Sliders and macro-instance numbers count as numbers even when get_number_data has no record
    // for them; is_non_boolean_number takes a null record as such a plain value.
    return get_number_data(object) != nullptr || object->kind == KIND_MACRO_INSTANCE_NUMBER ||
           object->kind == KIND_SLIDER;
}

static int number_build_code(const FigureObject *object) {
    ObjectKindParameters parameters;
    // 0 for any other kind or when the parameters cannot be read; callers only compare the code
    // against build codes, so such an object falls through their range tests.
    if (!object || object->kind != KIND_NUMBER_BUILT) return 0;
    if (!read_object_kind_parameters(object, &parameters)) return 0;
    return parameters.build_code;
}

static const char *symbolic_number_name(const FigureObject *object) {
    if (!object || object->kind != KIND_NUMBER_FREE_SYMBOLIC) return nullptr;
    // The kind test above is the only guard on this cast of the payload.
    return static_cast<const SymbolicNumberData *>(get_object_payload(object))->name;
}

static FigureObject *single_parent(const FigureObject *object) {
    // Exactly one parent is required: a glued text with two or more parents gets null here, so the
    // label, number and expression relations below all fail for it.
    if (!object || object->parent_count != 1 || !object->parents) return nullptr;
    return object->parents[0];
}

// ---------------------------------------------------------------------------
// Tool families.

static int current_tool_in(Figure *figure, int first, int last) {
    // Inclusive range test on the current tool id; a null figure is in no family.
    return figure && figure->current_tool >= first && figure->current_tool <= last ? 1 : 0;
}

int is_pointer_tool(Figure *figure) { return current_tool_in(figure, TOOL_POINTER, TOOL_POINTER); }
// Every tool id from TOOL_DELETE through TOOL_DELETE_UNLOCKED counts, the two ends included.
int is_delete_tool(Figure *figure) { return current_tool_in(figure, TOOL_DELETE, TOOL_DELETE_UNLOCKED); }
int is_choose_tool(Figure *figure) { return current_tool_in(figure, TOOL_CHOOSE_FIRST, TOOL_CHOOSE_LAST); }
int is_state_tool(Figure *figure) { return current_tool_in(figure, TOOL_STATE_FIRST, TOOL_STATE_LAST); }
int is_free_object_tool(Figure *figure) { return current_tool_in(figure, TOOL_FREE_OBJECT_FIRST, TOOL_FREE_OBJECT_LAST); }
int is_style_tool(Figure *figure) { return current_tool_in(figure, TOOL_STYLE_FIRST, TOOL_STYLE_LAST); }
int is_calculator_tool(Figure *figure) {
    return current_tool_in(figure, TOOL_VIRTUAL_CALCULATOR, TOOL_VIRTUAL_CALCULATOR);
}

int is_tool_in_progress(Figure *figure) {
    // A tool state whose family is 0 counts as idle, the same as no tool state.
    return figure && figure->tool_state && figure->tool_state->family != 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Object predicates.

// An object without a stored style has the default one: not filled, opaque fill.
int has_filled_interior(const FigureObject *object) {
    if (!object) return 0;
    // Buttons and the calculator are filled whatever their style says, and even without one.
    if (is_button_kind(object->kind) || object->kind == KIND_CALCULATOR) return 1;
    return object->style && object->style->filled ? 1 : 0;
}

int is_pickable_by_interior(const FigureObject *object, Figure *figure) {
    if (!has_filled_interior(object)) return 0;
    // The 1.0 default only ever applies to buttons and the calculator, since any other object
    // without a style was already refused by has_filled_interior.
    double fill_alpha = object->style ? object->style->fill_color[3] : 1.0;
    // For example alpha 0.9 fails here and goes on to the 3D and button tests.
    if (fill_alpha >= 0.95) return 1;
    // In the 3D view a translucent block-pattern or tangram piece still picks by its interior.
    if (figure && figure->view_3d && (object->flags & (STATE_BLOCK_PATTERN | STATE_TANGRAM))) return 1;
    return is_button_kind(object->kind) || object->kind == KIND_CALCULATOR ? 1 : 0;
}

// A glued text is upright when its first parent is, or when it shows a value
// that has no place in the figure (a free number, an expression, a widget, or
// a number computed from those).
static int is_screen_aligned_depth(const FigureObject *object, int depth) {
    // Bounds the climb through first parents at 64 levels; a deeper chain answers 0.
    if (!object || depth > 64) return 0;
    if (kind_has_behaviour(object->kind, KIND_SCREEN_ALIGNED)) return 1;
    if (object->kind != KIND_TEXT_GLUE) return 0;
    // The first parent is tested recursively, so a glued text on a glued text on an upright object
    // is upright too.
    if (object->parent_count >= 1 && object->parents &&
        is_screen_aligned_depth(object->parents[0], depth + 1))
        return 1;
    // The remaining tests need exactly one parent.
    const FigureObject *parent = single_parent(object);
    if (!parent) return 0;
    if (kind_has_behaviour(parent->kind, KIND_ALIGNS_GLUED_TEXT)) return 1;
    if (parent->kind != KIND_NUMBER_BUILT) return 0;
    // This relies on the build codes keeping their order: every code from the expression result
    // through boolean not counts, plus the copy of a number.
    int code = number_build_code(parent);
    return (code >= BUILD_NUMBER_BUILT_EXPRESSION_RESULT && code <= BUILD_NUMBER_BUILT_BOOLEAN_NOT) ||
           code == BUILD_NUMBER_BUILT_COPY_OF_NUMBER;
}

int is_screen_aligned_object(const FigureObject *object) { return is_screen_aligned_depth(object, 0); }

int is_text_resizable(int editing, Figure *figure, const FigureObject *object) {
    if (!object || !is_text_object(object)) return 0;
    // A negative editing flag is worked out from the figure: editing only when this very object is
    // the text being edited.
    if (editing < 0) editing = figure && figure->edited_text == object ? 1 : 0;
    // A free text resizes while it is edited or under the pointer tool; a text zone only while it
    // is not edited; any other text never.
    if (object->kind == KIND_TEXT_FREE) return editing || is_pointer_tool(figure) ? 1 : 0;
    if (object->kind == KIND_TEXT_FREE_TEXT_ZONE) return editing ? 0 : 1;
    return 0;
}

// A cleared calculator shows "0" as its result with automatic evaluation:
// that is no result of the pupil's, and a number clicked starts the
// calculation, as it does when nothing is shown.
int is_calculator_accepting_input(const FigureObject *object) {
    if (!object || object->kind != KIND_CALCULATOR) return 0;
    // The const_cast is there only because is_calculator_cleared takes a non-const object.
    return !is_calculator_result_shown(object) || is_calculator_cleared(const_cast<FigureObject *>(object)) ? 1 : 0;
}

int is_number_value_valid(FigureObject *object) {
    const NumberValue *number = get_number_data(object);
    // evaluate_object runs before any test, so this may recompute the object's value; all three of
    // a successful evaluation, the defined flag and the NUMBER_DEFINED state are needed.
    if (!number || evaluate_object(object) != 1 || !object->defined) return 0;
    return number->state == NUMBER_DEFINED ? 1 : 0;
}

int is_free_number(const FigureObject *object) {
    return object && (object->kind == KIND_NUMBER_FREE || object->kind == KIND_NUMBER_FREE_SYMBOLIC) ? 1 : 0;
}

int is_non_boolean_number(FigureObject *object) {
    if (!has_number_data(object)) return 0;
    const NumberValue *number = get_number_data(object);
    if (!number) return 1;  // sliders and macro-instance numbers carry plain values
    int boolean;
    // Without a defined value the unit class says nothing, so the build code decides: a condition
    // result or a boolean not counts as boolean.
    if (number->state != NUMBER_DEFINED) {
        int code = number_build_code(object);
        boolean = code == BUILD_NUMBER_BUILT_CONDITION_RESULT || code == BUILD_NUMBER_BUILT_BOOLEAN_NOT;
    } else {
        boolean = number->unit_class == UNIT_CLASS_BOOLEAN;
    }
    return boolean ? 0 : 1;
}

int uses_generic_command(FigureObject *object) {
    // Kinds with their own command and boolean numbers answer 0; any other object, numbers or not,
    // uses the generic command.
    if (!object || kind_has_behaviour(object->kind, KIND_OWN_COMMAND)) return 0;
    if (has_number_data(object) && !is_non_boolean_number(object)) return 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Glued-text relations.

static FigureObject *glued_single_parent(FigureObject *glued_text, FigureObject **out_object) {
    // The out pointer is cleared before the arguments are checked, so on any failure the caller
    // sees null.
    if (out_object) *out_object = nullptr;
    if (!glued_text || !out_object || glued_text->kind != KIND_TEXT_GLUE) return nullptr;
    return single_parent(glued_text);
}

int get_label_owner(FigureObject *glued_text, FigureObject **out_object) {
    FigureObject *parent = glued_single_parent(glued_text, out_object);
    // A label owner is neither an expression nor a number, except that a slider still counts as
    // one.
    if (!parent || parent->kind == KIND_EXPRESSION) return 0;
    if (has_number_data(parent) && parent->kind != KIND_SLIDER) return 0;
    *out_object = parent;
    return 1;
}

int get_displayed_number(FigureObject *glued_text, FigureObject **out_object) {
    FigureObject *parent = glued_single_parent(glued_text, out_object);
    // A glued text on a free number yields it; on a computed result number (for example an
    // expression result) it yields 0, because such a text shows the value rather than naming the
    // number.
    if (!parent || !has_number_data(parent) || parent->kind == KIND_SLIDER) return 0;
    int code = number_build_code(parent);
    if ((code >= BUILD_NUMBER_BUILT_EXPRESSION_RESULT && code <= BUILD_NUMBER_BUILT_BOOLEAN_NOT) ||
        code == BUILD_NUMBER_BUILT_COPY_OF_NUMBER)
        return 0;
    *out_object = parent;
    return 1;
}

int get_displayed_expression(FigureObject *glued_text, FigureObject **out_object) {
    FigureObject *parent = glued_single_parent(glued_text, out_object);
    if (!parent || parent->kind != KIND_EXPRESSION) return 0;
    *out_object = parent;
    return 1;
}

int get_last_number_parent(FigureObject *glued_text, FigureObject **out_object) {
    if (out_object) *out_object = nullptr;
    if (!glued_text || !out_object || glued_text->kind != KIND_TEXT_GLUE) return 0;
    // Unlike the single-parent relations, this takes the last of any number of parents, so it also
    // serves a text glued to several objects.
    if (glued_text->parent_count < 1 || !glued_text->parents) return 0;
    FigureObject *last = glued_text->parents[glued_text->parent_count - 1];
    if (!has_number_data(last)) return 0;
    *out_object = last;
    return 1;
}

// ---------------------------------------------------------------------------
// Services.

int is_button_active_in_tool(const FigureObject *button, Figure *figure) {
    if (!button || !figure || !is_button_kind(button->kind)) return 0;
    int tool = figure->current_tool;
    // Under the unlocked delete and mask tools a button stays in play only when it is edit-locked
    // and the edit lock is in force.
    if (tool == TOOL_DELETE_UNLOCKED || tool == TOOL_MASK_UNLOCKED) {
        if (!(is_object_edit_locked(figure, button) && is_edit_lock_active(figure))) return 0;
    } else if (tool == TOOL_MASK || tool == TOOL_LOCK_MOVE || tool == TOOL_LOCK_EDIT ||
               (tool >= TOOL_CHOOSE_FIRST && tool <= TOOL_CHOOSE_LAST)) {
        // Masking, the lock tools and every choose tool never activate buttons.
        return 0;
    } else if (tool == TOOL_MEDIA && figure->tool_parameters.media_flag) {
        return 0;
    }
    // Whichever case above passes, the button is active only when the current tool is in one of
    // these families or a construction is in progress.
    if (is_pointer_tool(figure) || is_delete_tool(figure) || is_state_tool(figure) ||
        is_tool_in_progress(figure) || is_style_tool(figure) || is_calculator_tool(figure))
        return 1;
    if (is_free_object_tool(figure)) {
        // Under free-object tools an icon button is always active; any other button only with a
        // tool between TOOL_FREE_NUMBER and TOOL_EXPRESSION.
        if (button->kind == KIND_BUTTON_ICON) return 1;
        return tool >= TOOL_FREE_NUMBER && tool <= TOOL_EXPRESSION ? 1 : 0;
    }
    return 0;
}

static int has_generic_command(const FigureObject *object) {
    // An empty command text counts as no command.
    return object && object->generic_command && object->generic_command[0] ? 1 : 0;
}

static int run_command_of(FigureObject *carrier, const char *event, int fire) {
    // With fire at 0 this is a lookup only: 1 is returned and nothing runs.
    if (fire) run_object_event_script(event, carrier);
    return 1;
}

int run_generic_command(FigureObject *object, const char *event, int fire) {
    if (!object || !uses_generic_command(object)) return 0;
    // Search order: the object's own command, then that of the number or expression its glued text
    // shows, then the first parent in order that has number data and a command.
    if (has_generic_command(object)) return run_command_of(object, event, fire);
    if (object->kind != KIND_TEXT_GLUE) return 0;
    FigureObject *shown = nullptr;
    if (get_displayed_number(object, &shown) || get_displayed_expression(object, &shown))
        if (has_generic_command(shown)) return run_command_of(shown, event, fire);
    for (int i = 0; i < object->parent_count && object->parents; ++i) {
        FigureObject *parent = object->parents[i];
        if (has_number_data(parent) && has_generic_command(parent)) return run_command_of(parent, event, fire);
    }
    return 0;
}

static int stop_at_uniform(FigureObject *object, int depth, void *unused) {
    // A uniform object answers 2 and any other 1; is_object_animatable accepts only a walk result
    // of 1.
    return object->flags & STATE_UNIFORM ? 2 : 1;
}

int is_object_animatable(Figure *figure, FigureObject *object) {
    if (!object || !is_animatable_point(object)) return 0;
    // A move-locked point is never animated, whatever its block.
    if (object->flags & STATE_MOVE_LOCKED) return 0;
    // A point in a uniform block (one of the object or its dependants) moves
    // only with its block.
    if (walk_object_graph(stop_at_uniform, nullptr, figure, object, WALK_DEPENDANTS) != 1) return 0;
    return is_move_blocked_by_lock(figure, object) ? 0 : 1;
}

int apply_default_locks(Figure *figure, FigureObject *object) {
    // Outside auto-lock mode nothing is changed and 0 comes back.
    if (!figure || !object || !figure->modes.auto_lock) return 0;
    int move_lock = 0;
    int edit_lock = 0;
    FigureObject *related = nullptr;
    if (object->kind == KIND_TEXT_GLUE) {
        // A label is edit-locked; a shown timer is locked whole; a text glued
        // to several objects is edit-locked.
        if (get_label_owner(object, &related)) {
            edit_lock = 1;
        } else if (get_displayed_number(object, &related) && symbolic_number_name(related) &&
                   strcmp(symbolic_number_name(related), TIMER_NUMBER_NAME) == 0) {
            move_lock = edit_lock = 1;
        } else {
            // For example a text glued to two objects is edit-locked but can still move.
            edit_lock = object->parent_count >= 2;
        }
    } else {
        move_lock = kind_has_behaviour(object->kind, KIND_MOVE_LOCKED_AT_CREATION);
        edit_lock = kind_has_behaviour(object->kind, KIND_EDIT_LOCKED_AT_CREATION);
    }
    // Both flags are written every time, so a lock set earlier is cleared when the kind does not
    // call for it.
    set_object_flags(figure, object, move_lock, STATE_MOVE_LOCKED);
    set_object_flags(figure, object, edit_lock, STATE_EDIT_LOCKED);
    return 1;
}

// ---------------------------------------------------------------------------
// User-change counters.

static int is_user_change_counter(const FigureObject *object) {
    const char *name = symbolic_number_name(object);
    return name && strcmp(name, USER_CHANGE_COUNTER_NAME) == 0;
}

FigureObject *find_user_change_counter(FigureObject *object) {
    // The back links are searched in order and the first counter found is returned; any later one
    // is ignored.
    if (!object || !object->back_links) return nullptr;
    for (int i = 0; i < object->back_link_count; ++i)
        if (is_user_change_counter(object->back_links[i])) return object->back_links[i];
    return nullptr;
}

int adjust_number_value(FigureObject *object, int relative, double x) {
    double current = 0.0;
    if (!has_number_data(object) || !query_number_value(object, &current)) return 0;
    // For example with current 2.0 and x 0.5, relative gives 2.5 and absolute gives 0.5.
    return change_number_value(object, relative ? current + x : x);
}

int write_user_change_counters(char **out_text, Figure *figure) {
    if (out_text) *out_text = nullptr;
    if (!out_text || !figure) return 0;
    // A figure without an object list answers 1 with a null text, the same as one without
    // counters.
    if (!figure->objects) return 1;
    // Zeroed, so text.data stays null when no entry gets appended, which gives the null result for
    // no counters.
    StringBuffer text = {};
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        if (!is_user_change_counter(object)) continue;
        // Called before object->id is read; a counter whose id is still 0 is skipped.
        object_id(figure->objects, object);
        double value = 0.0;
        if (object->id == 0 || !query_number_value(object, &value)) continue;
        // Room for any double in fixed notation (up to 309 integer digits):
        // a counter is never dropped for its size. One a script set to a
        // value one decimal would round keeps the digits that read it back,
        // or an undo would change it.
        char number[400];
        const int written = format_tenths_or_exact(number, sizeof number, value);
        // A failed or cut-off number skips the counter rather than writing a partial value.
        if (written < 0 || written >= (int)sizeof number) continue;
        char entry[420];
        // The entry buffer leaves 20 bytes beyond the number for the id, the parentheses and the
        // comma; one that still overflows is skipped.
        if (format_c_locale(entry, sizeof entry, "(%d,%s)", object->id, number) >= (int)sizeof entry) continue;
        // The comma goes only between entries; on a failed append the buffer is freed and 0
        // returned, with the out text still null.
        if ((text.length > 0 && !append_char_to_string_buffer(',', &text)) ||
            !append_to_string_buffer(entry, &text)) {
            free_string_buffer(&text);
            return 0;
        }
    }
    *out_text = text.data;
    return 1;
}

int read_user_change_counters(const char *text, Figure *figure) {
    if (!figure) return 0;
    // A null text has nothing to apply and counts as success.
    if (!text) return 1;
    const char *p = text;
    while (*p) {
        // Each entry is found by the next '(', then ',', then ')', so text between entries is
        // skipped; for "(12,3.0),(15,0.0)" the second turn starts at ",(15" and finds the next
        // '('. Trailing text without a full entry gives 0.
        const char *open = strchr(p, '(');
        if (!open) return 0;
        const char *comma = strchr(open + 1, ',');
        if (!comma) return 0;
        const char *close = strchr(comma + 1, ')');
        if (!close) return 0;
        int id = 0;
        double value = 0.0;
        // The id is read from just after '('; a non-number there, as in "(x,1)", stops the read
        // with 0.
        if (scan_c_locale(open + 1, "%d", &id) != 1) return 0;
        // "nan" and "inf" scan as numbers but are no value a counter can hold.
        if (scan_c_locale(comma + 1, "%lf", &value) != 1 || !isfinite(value)) return 0;
        // Only free numbers and sliders take the value; any other object refuses it.
        change_number_value(find_object_by_id(figure->objects, id), value);
        p = close + 1;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Macros by position.

FigureObject *find_nth_macro(Figure *figure, int n) {
    if (!figure || !figure->objects || n < 0) return nullptr;
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        if (object->kind == KIND_MACRO && n-- == 0) return object;
    return nullptr;
}

int get_macro_index(Figure *figure, const FigureObject *macro) {
    if (!figure || !figure->objects || !macro) return -1;
    int index = 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        if (object->kind != KIND_MACRO) continue;
        // Counts macros only, matching find_nth_macro, so find_nth_macro(figure,
        // get_macro_index(figure, m)) gives m back.
        if (object == macro) return index;
        ++index;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Text helpers of the action editor.

int format_figure_value_text(double x, char *out_buffer, const char *format) {
    if (!out_buffer) return 0;
    // The whole buffer is zeroed before printing, so its tail never holds earlier text.
    zero_block(FIGURE_NUMBER_SIZE, out_buffer);
    return format_figure_number(x, format, out_buffer);
}

// Only a backslash and a double quote: the action editor reads no other
// escape in a quoted parameter. The script is escaped for the figure text
// again when it is written; the control bytes that writing drops (all but
// line breaks and tabs) are dropped here already, so that the script runs
// alike before and after a save.
int escape_action_argument(char **out, const char *text) {
    if (!out) return 0;
    *out = nullptr;
    // Null and empty texts give 1 with no copy: an empty argument is represented by none.
    if (!text || !*text) return 1;
    size_t extra = 0;
    for (const char *p = text; *p; ++p)
        if (*p == '\\' || *p == '"') ++extra;
    char *copy = static_cast<char *>(allocate_block(strlen(text) + extra + 1));
    if (!copy) return 0;
    char *q = copy;
    for (const char *p = text; *p; ++p) {
        // Line breaks, carriage returns and tabs are the only control bytes kept.
        if ((unsigned char)*p < 32 && *p != '\n' && *p != '\r' && *p != '\t') continue;
        if (*p == '\\' || *p == '"') *q++ = '\\';
        *q++ = *p;
    }
    *q = '\0';
    *out = copy;
    return 1;
}

int unescape_action_argument(char **out, const char *text) {
    if (!out) return 0;
    *out = nullptr;
    // The result of unescape_figure_string is not checked, so 1 comes back whatever it left in
    // *out.
    unescape_figure_string(text, out);
    return 1;
}

// ---------------------------------------------------------------------------
// The calculator's result dragged out.

// The text whose value the result row shows: an operator typed without
// automatic evaluation shows the result of what precedes it, and waits for
// its operand. A new text, or null when none is left.
static char *query_shown_result_text(FigureObject *calculator) {
    char *expression = nullptr;
    if (!query_calculator_expression(calculator, &expression) || !expression) return nullptr;
    size_t length = strlen(expression);
    while (length > 0 && strchr("#*+-/", expression[length - 1])) --length;
    expression[length] = '\0';
    if (length > 0) return expression;
    release_block(expression);
    return nullptr;
}

FigureObject *create_calculator_result_of(ObjectList *list, FigureObject *calculator) {
    char *expression = nullptr;
    FigureObject *const *variables = nullptr;
    int count = 0;
    FigureObject *number = nullptr;
    // All three steps must succeed; the variable array is passed only when it has entries.
    if (list && (expression = query_shown_result_text(calculator)) &&
        query_calculator_variables(calculator, &variables, &count))
        number = create_calculator_result_number(list, count > 0 ? variables : nullptr, count, expression);
    // The expression text is released here on every path, the failing ones included.
    release_block(expression);
    return number;
}

static int release_trial_result(FigureObject *object, void *figure) {
    // Adapts release_deleted_object to the delete callback, which passes the figure as a void
    // pointer.
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

// "The calculator accepts input" cannot hold together with a shown result
// (accepting input means no result is shown), so the test asks for a
// result that is not the error text instead.
int can_drop_calculator_result(Figure *figure, FigureObject *calculator, char **out_text) {
    if (out_text) *out_text = nullptr;
    const CalculatorData *data = get_calculator_data(calculator);
    // A shown error refuses the drop at once.
    if (!figure || !figure->objects || !data || data->error) return 0;
    char *markup = nullptr, *result = nullptr, *expression = nullptr;
    int answer = 0;
    // Both the formatted markup and the result must be non-empty, and a shown result text must
    // remain after trimming operators.
    if (format_calculator_expression(&markup, calculator, &result) && markup && markup[0] && result && result[0] &&
        (expression = query_shown_result_text(calculator))) {
        // The creation is a trial: a grown object count means a new number was made, and it is
        // deleted at once so the figure is left as it was; if the count did not grow, an existing
        // equivalent number came back and the answer stays 0.
        const int before = figure->objects->count;
        FigureObject *number = create_calculator_result_of(figure->objects, calculator);
        if (number && figure->objects->count > before) {
            delete_object(figure->objects, figure, release_trial_result, &number);
            answer = 1;
            if (out_text) {
                *out_text = expression;
                expression = nullptr;
            }
        }
    }
    // Every text made here is released, whatever the answer.
    release_block(markup);
    release_block(result);
    release_block(expression);
    return answer;
}
