// The records through which the core hands its texts to the host: the host's
// rich-text functions (one table per page view), the box they work in, what
// the core hands along with an in-place edit, and the figure's rich-text
// drawing slot. The core's wrappers are in core/objects/text_measure.h and
// core/model/text_layout.h.
#pragma once

#include "core/base/geometry_types.h"

struct CoreView;
struct RichText;
struct StyleAttributes;
struct TextEditNotifier;

// A box of the page view in page pixels.
struct TextEditorRect {
    double x, y, width, height;
};

// The host's eight rich-text functions, through which the core draws,
// measures, hit-tests and edits its texts. One table per page view, owned by
// the view (which may keep its own fields after the slots); the core only
// borrows it. An empty slot is skipped: the core's wrappers fall back.
struct TextEditorCallbacks {
    // 0: paints the text in the box, scaled by (scale_x, scale_y).
    void (*draw)(TextEditorCallbacks *table, const TextEditorRect *rect, const RichText *text,
                 double scale_x, double scale_y);
    // 1: the size (width, height) of the text laid out in width, times scale;
    // the two ints are 0 and not read.
    void (*measure)(TextEditorCallbacks *table, const RichText *text, int unused_a, int unused_b,
                    double width, double scale, double out_size[2]);
    // 2: the character index under the point, -1 for none.
    int (*hit_test)(TextEditorCallbacks *table, const TextEditorRect *rect, const RichText *text,
                    const Point2D *point);
    // 3: opens the in-place editor on the text at the box's corner; the
    // notifier stays the core's.
    void (*begin_edit)(TextEditorCallbacks *table, RichText *text, const TextEditorRect *rect,
                       TextEditNotifier *notifier);
    // 4: inserts the text at the editor's cursor.
    void (*insert)(TextEditorCallbacks *table, const RichText *text);
    // 5: closes the editor.
    void (*end_edit)(TextEditorCallbacks *table);
    // 6: stores the edited text into a text the core has cleared.
    void (*store)(TextEditorCallbacks *table, RichText *text);
    // 7: fits the editor's box to the text; 1 when out_size was filled.
    int (*fit_box)(TextEditorCallbacks *table, const RichText *text, double width, double height,
                   double out_size[2]);
};

// What the core hands the host with an edit (slot 3): the host calls resized
// with the editor box's new size in page pixels while the user drags it, and
// finished once when it drops the edit, after which the owner is gone.
// Either function may be none.
struct TextEditNotifier {
    void *owner;
    int (*resized)(void *owner, int width, int height);
    void (*finished)(void *owner);
};

// The figure's drawing slot DRAW_SLOT_RICH_TEXT (figure_records.h), to which
// callers cast it: the box's top-left corner and its size in pixels.
typedef int (*FigureRichTextSlot)(CoreView *view, RichText *const *text, double x, double y, double width,
                                  double height, const StyleAttributes *style);
