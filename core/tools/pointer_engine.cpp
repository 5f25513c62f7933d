// The pointer engine's entries (see pointer_engine.h). reset_pointer_state and
// clear_drag_state are complete; press and move are placeholders replaced when
// the pointer engine lands: they keep the pointer state as the engine would
// but pick, drag, hover and run no tool.
#include "core/tools/pointer_engine.h"

#include "core/model/core_memory.h"
#include "core/model/figure.h"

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
    p->x = p->press_x = x;
    p->y = p->press_y = y;
    p->button = button;
    p->press_modifiers = modifiers;
    p->in_press = 1;
    pointer_engine_move(figure, modifiers, x, y);
    return 1;
}

int pointer_engine_move(Figure *figure, int modifiers, int x, int y) {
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
    p->has_position = 1;
    p->modifiers = modifiers;
    p->cursor = CURSOR_DEFAULT;
    p->calculator_part = 0;
    if (p->pressed && !p->moved && (x - p->press_x >= 5 || p->press_x - x >= 5 ||
                                    y - p->press_y >= 5 || p->press_y - y >= 5))
        p->moved = 1;
    p->in_press = 0;
    p->refresh = 0;
    return 1;
}

int reset_pointer_state(Figure *figure, int keep) {
    if (!figure) return 0;
    clear_hover_info(figure);
    PointerState kept = figure->pointer;
    zero_block(sizeof figure->pointer, &figure->pointer);
    if (keep) {
        figure->pointer.x = kept.x;
        figure->pointer.y = kept.y;
        figure->pointer.has_position = kept.has_position;
        figure->pointer.modifiers = kept.modifiers;
    }
    figure->pointer.cursor = CURSOR_DEFAULT;
    figure->pointer.calculator_part = 0;
    return 1;
}

static void free_drag_set(DragSet *set) {
    release_block(set->objects);
    set->objects = nullptr;
    set->count = 0;
    set->capacity = 0;
}

int clear_drag_state(Figure *figure) {
    if (!figure) return 0;
    free_drag_set(&figure->drag.moved);
    free_drag_set(&figure->drag.rotation);
    free_drag_set(&figure->drag.templates);
    free_drag_set(&figure->drag.pieces);
    clear_hover_info(figure);
    zero_block(sizeof figure->drag, &figure->drag);
    return 1;
}
