// The kind table does not pick texts and buttons yet: tests that need them
// under the pointer play their boxes (a box meets a rectangle it overlaps)
// for as long as the record lives.
#pragma once

#include "core/model/kind_table.h"
#include "core/model/object_kinds.h"
#include "core/objects/widget_boxes.h"

#include <math.h>

inline int play_box_meets(FigureObject *object, const Box2D *rect) {
    Point2D c[4];
    if (read_box_object_corners(object, c) != 1) return 0;
    double xmin = fmin(c[0].x, c[2].x), xmax = fmax(c[0].x, c[2].x);
    double ymin = fmin(c[0].y, c[2].y), ymax = fmax(c[0].y, c[2].y);
    return rect->xmax >= xmin && rect->xmin <= xmax && rect->ymax >= ymin && rect->ymin <= ymax;
}

struct PlayedTextBoxes {
    static constexpr int COUNT = 4;
    KindRow rows[COUNT];
    const int kinds[COUNT] = {KIND_TEXT_FREE, KIND_TEXT_FREE_TEXT_ZONE, KIND_TEXT_GLUE, KIND_BUTTON_TEXT};
    PlayedTextBoxes() {
        for (int i = 0; i < COUNT; ++i) {
            rows[i] = *get_kind_row(kinds[i]);
            rows[i].meets_rect = play_box_meets;
            set_kind_row_override(kinds[i], &rows[i]);
        }
    }
    ~PlayedTextBoxes() {
        for (int kind : kinds) set_kind_row_override(kind, nullptr);
    }
    PlayedTextBoxes(const PlayedTextBoxes &) = delete;
    PlayedTextBoxes &operator=(const PlayedTextBoxes &) = delete;
};
