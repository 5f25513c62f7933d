// Buttons (see buttons.h): payload accessors, the tool-item command shortcut
// and the box geometry over the shared widget box.
#include "core/objects/buttons.h"

#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/objects/text_payloads.h"
#include "core/objects/widget_boxes.h"

#include <math.h>
#include <string.h>

// These are the corner, side and interior part codes that pick_button_part reports for a hit.
static const BoxPartCodes button_parts = {PART_BUTTON_CORNER, PART_BUTTON_SIDE, PART_BUTTON_INTERIOR};

int evaluate_button_text(FigureObject *object) {
    // The kind is checked before the payload is fetched, so the label exists for this object.
    if (!object || object->kind != KIND_BUTTON_TEXT) return 0;
    ButtonData *button = get_button_data(object);
    // A text button's box follows its label: the button takes the label's position and size.
    button->position = button->label.position;
    button->width = button->label.width;
    button->height = button->label.height;
    return 1;
}

int store_button_position(FigureObject *object, const Point2D *point) {
    ButtonData *button = get_button_data(object);
    if (!button || !point || !isfinite(point->x) || !isfinite(point->y)) return 0;
    button->position = *point;
    // For a text button, the label is moved too so that the two stay together.
    if (object->kind == KIND_BUTTON_TEXT) button->label.position = *point;
    return 1;
}

int store_button_size(FigureObject *object, double width, double height) {
    ButtonData *button = get_button_data(object);
    // A size of zero is accepted, but a negative or non-finite width or height is refused and
    // nothing is stored.
    if (!button || !isfinite(width) || !isfinite(height) || width < 0 || height < 0) return 0;
    button->width = width;
    button->height = height;
    if (object->kind == KIND_BUTTON_TEXT) {
        button->label.width = width;
        button->label.height = height;
    }
    return 1;
}

static int read_in_range(int value, int highest, int *out) {
    // Values outside 1 to highest are refused; the output then keeps the 0 that the caller wrote
    // first.
    if (value < 1 || value > highest) return 0;
    *out = value;
    return 1;
}

int read_button_style(FigureObject *object, int *out_style) {
    if (out_style) *out_style = 0;
    ButtonData *button = get_button_data(object);
    return button && out_style ? read_in_range(button->style, BUTTON_AUTO_UP_TOGGLE, out_style) : 0;
}

int read_button_state(FigureObject *object, int *out_state) {
    if (out_state) *out_state = 0;
    ButtonData *button = get_button_data(object);
    return button && out_state ? read_in_range(button->state, BUTTON_PUSHED, out_state) : 0;
}

int read_button_command(FigureObject *object, char **out_command) {
    if (out_command) *out_command = nullptr;
    ButtonData *button = get_button_data(object);
    if (!button || !out_command) return 0;
    // A button without a command succeeds with a null output; the caller owns any text that is
    // duplicated.
    if (!button->command) return 1;
    *out_command = duplicate_text(button->command);
    return *out_command != nullptr;
}

// The script a push button runs to select the tool named by the text.
static char *select_tool_script(const char *tool) {
    // The allocation is the head without its NUL, plus the tool text, plus the tail with its NUL;
    // for example, the tool "item_line" takes 20 + 9 + 3 = 32 bytes and gives
    // "onClick(select_tool(item_line))".
    static const char head[] = "onClick(select_tool(", tail[] = "))";
    size_t n = strlen(tool);
    char *script = static_cast<char *>(allocate_block(sizeof head - 1 + n + sizeof tail));
    if (!script) return nullptr;
    memcpy(script, head, sizeof head - 1);
    memcpy(script + sizeof head - 1, tool, n);
    memcpy(script + sizeof head - 1 + n, tail, sizeof tail);
    return script;
}

int store_button_command(FigureObject *object, const char *command) {
    ButtonData *button = get_button_data(object);
    if (!button) return 0;
    char *stored = nullptr;
    if (command) {
        const char *tool = nullptr;
        // Only push buttons get the shortcut: a command that starts with "item_" is used whole as
        // the tool, and "set_tool " followed by at least one more character uses the rest, so
        // "set_tool item_arc" is stored as "onClick(select_tool(item_arc))".
        if (button->style == BUTTON_PUSH) {
            if (strncmp(command, "item_", 5) == 0) {
                tool = command;
            } else if (strncmp(command, "set_tool ", 9) == 0 && command[9]) {
                tool = command + 9;
            }
        }
        stored = tool ? select_tool_script(tool) : duplicate_text(command);
        // A null command clears the stored one; if the allocation fails, the old command is kept.
        if (!stored) return 0;
    }
    release_block(button->command);
    button->command = stored;
    return 1;
}

int read_button_icon_name(FigureObject *object, char **out_name) {
    if (out_name) *out_name = nullptr;
    if (!object || object->kind != KIND_BUTTON_ICON || !out_name) return 0;
    ButtonData *button = get_button_data(object);
    if (!button->icon_name) return 1;
    *out_name = duplicate_text(button->icon_name);
    return *out_name != nullptr;
}

int store_button_icon_name(FigureObject *object, const char *name) {
    if (!object || object->kind != KIND_BUTTON_ICON) return 0;
    ButtonData *button = get_button_data(object);
    char *stored = nullptr;
    // A null name clears the icon name; if the duplicate fails, 0 is returned and the old name is
    // kept.
    if (name && !(stored = duplicate_text(name))) return 0;
    release_block(button->icon_name);
    button->icon_name = stored;
    return 1;
}

int query_button_texts(FigureObject *button, char **out_text, char **out_command) {
    if (out_text) *out_text = nullptr;
    if (out_command) *out_command = nullptr;
    ButtonData *data = get_button_data(button);
    if (!data || !out_text || !out_command) return 0;
    // A text button shows its label markup, and any other button shows its icon name.
    const char *shown = button->kind == KIND_BUTTON_TEXT ? data->label.markup : data->icon_name;
    char *text = shown ? duplicate_text(shown) : nullptr;
    if (shown && !text) return 0;
    // If the command cannot be read, the duplicated text is released, so the function fails with
    // both outputs null.
    if (!read_button_command(button, out_command)) {
        release_block(text);
        return 0;
    }
    *out_text = text;
    return 1;
}

// This corner callback is shared by the clip, pick and distance helpers, and it fails for an
// object with no button payload.
static int button_corners(FigureObject *object, Point2D corners[4]) {
    ButtonData *button = get_button_data(object);
    return button && make_frame_box(corners, &button->position, button->width, button->height);
}

int clip_button_to_rect(double x1, double y1, double x2, double y2, FigureObject *object, DrawShape *segments) {
    const Box2D rect = box_between_points(x1, y1, x2, y2);
    return clip_object_box(button_corners, object, &rect, segments);
}

int pick_button_part(const Box2D *rect, FigureObject *object, PickPart *part) {
    return pick_object_box_part(button_corners, object, rect, &button_parts, part);
}

int compute_button_distance(FigureObject *object, double *out_distance, const Point2D *point) {
    return compute_object_box_distance(button_corners, object, point, out_distance);
}
