// Sliders (see sliders.h): value placement, the value under a pointer, the
// layout of frame, thumb and bar, and the widget-box questions asked of it.
#include "core/objects/sliders.h"

#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/widget_boxes.h"

#include <math.h>

static const BoxPartCodes slider_parts = {PART_SLIDER_CORNER, PART_SLIDER_SIDE, PART_SLIDER_INTERIOR};
// Room the drawing offers for parts.
static const int SLIDER_DRAWN_PARTS_MAX = 10;

// The checks refuse a non-finite v, a range whose minimum is not below its maximum, and a range so
// wide that its width overflows to infinity, leaving *out_value unwritten in every refused case.
int compute_placed_slider_value(const SliderData *slider, double v, double *out_value) {
    if (!slider || !out_value || !isfinite(v)) return 0;
    const double min = slider->minimum, max = slider->maximum;
    if (!isfinite(min) || !isfinite(max) || !(min < max) || !isfinite(max - min)) return 0;
    if (v <= min) {
        *out_value = min;
        return 1;
    }
    if (v >= max) {
        *out_value = max;
        return 1;
    }
    // With the constraint off, or with fewer than two ticks (no step between them), the value that
    // is already inside the range stands as given.
    if (!slider->constraint || slider->tick_count < 2) {
        *out_value = v;
        return 1;
    }
    // Example: minimum 0, maximum 10, tick_count 5 gives step 2.5, and v = 6 gives steps = 2.4.
    const double step = (max - min) / (slider->tick_count - 1);
    const double steps = (v - min) / step;
    // Ticks closer together than the numbers tell apart: every value is one.
    if (!(step > 0) || !isfinite(steps)) {
        *out_value = v;
        return 1;
    }
    // The first qualifying tick lies next to the nearest one: look around it
    // rather than walk every tick.
    double nearest = ceil(steps - 0.5);
    // Continuing the example, nearest = ceil(1.9) = 2, so k starts at 1 and the loop checks ticks
    // 1, 2 and 3 (2.5, 5, 7.5). The ceil of steps − 0.5 rounds an exact half down, and starting
    // one tick below nearest means that a tick exactly half a step below v is the first one to
    // qualify.
    long k = nearest < 1 ? 0 : static_cast<long>(nearest) - 1;
    for (long end = k + 3; k < end && k < slider->tick_count; ++k) {
        // The last tick is the maximum: the sum can round past it (a value
        // out of range, which a reopened file places at the maximum) or
        // short of it (another value than the slider's end).
        const double tick = k == slider->tick_count - 1 ? max : min + k * step;
        // |6 − 2.5| = 3.5 exceeds half a step (1.25), so tick 1 is skipped, while |6 − 5| = 1
        // qualifies and the result is 5.
        if (fabs(v - tick) <= step / 2) {
            *out_value = tick;
            return 1;
        }
    }
    *out_value = max;
    return 1;
}

int place_slider_value(SliderData *slider, double v) {
    // The stored value and its state change only after the computation succeeds, so a refused v
    // leaves the old value and state.
    double placed = 0;
    if (!compute_placed_slider_value(slider, v, &placed)) return 0;
    slider->value.value = placed;
    slider->value.state = NUMBER_DEFINED;
    return 1;
}

int compute_slider_orientation(SliderData *slider) {
    if (!slider) return 0;
    // A square slider counts as horizontal.
    slider->horizontal = slider->height <= slider->width ? 1 : 0;
    return 1;
}

int set_slider_value_at_point(FigureObject *object, const Point2D *point) {
    SliderData *slider = get_slider_data(object);
    if (!slider || !point) return 0;
    // The orientation is refreshed from the current size before the extent is chosen, so the axis
    // used is never stale.
    compute_slider_orientation(slider);
    const double extent = slider->horizontal ? slider->width : slider->height;
    // A slider without extent has no place a point could stand for.
    if (!isfinite(extent) || extent == 0) return 0;
    // Example: x = 10, width 200, point x = 60 gives t = 0.25, and a range of 0 to 100 gives 25.
    // For a vertical slider, t grows as the point moves down from the top edge. Points outside the
    // slider give t below 0 or above 1, which placement clamps to the range.
    const double t = slider->horizontal ? (point->x - slider->position.x) / extent
                                        : (slider->position.y - point->y) / extent;
    return place_slider_value(slider, slider->minimum + t * (slider->maximum - slider->minimum));
}

int evaluate_slider(SliderData *slider) {
    // The layout needs parts[0] for the thumb and parts[1] for the bar, and it overwrites both on
    // every evaluation.
    if (!slider || !slider->parts || slider->part_count < 2) return 0;
    compute_slider_orientation(slider);
    const double x = slider->position.x, y = slider->position.y, w = slider->width, h = slider->height;
    const double span = slider->maximum - slider->minimum;
    double t = span > 0 ? (slider->value.value - slider->minimum) / span : 0;
    // A NaN t passes this clamp unchanged because both comparisons are false, so the next line
    // resets it to 0.
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    if (!isfinite(t)) t = 0;
    const double m = slider->frame_margin, L = slider->thumb_length, T = slider->thumb_thickness;
    const double B = slider->bar_thickness, r = slider->cross_ratio;
    // The margin widens the frame only along the slider's long axis: left and right for a
    // horizontal slider, up and down for a vertical one.
    const double dx = slider->horizontal ? m : 0, dy = slider->horizontal ? 0 : m;
    // Corners run upper-left, lower-left, lower-right, upper-right, with y decreasing downward.
    // read_slider_thumb_band reads f[0], f[1] and f[2] in this order.
    slider->frame[0] = Point2D{x - dx, y + dy};
    slider->frame[1] = Point2D{x - dx, y - h - dy};
    slider->frame[2] = Point2D{x + w + dx, y - h - dy};
    slider->frame[3] = Point2D{x + w + dx, y + dy};
    SliderPart *thumb = &slider->parts[0], *bar = &slider->parts[1];
    thumb->kind = SLIDER_PART_THUMB;
    bar->kind = SLIDER_PART_BAR;
    if (slider->horizontal) {
        // The thumb is centred on the value's place along the axis. Across the axis, r places the
        // part in the leftover room. Example: h = 20, T = 8, r = 0.5 gives top y − 6 and bottom y
        // − 14.
        thumb->left = x + w * t - L / 2;
        thumb->right = x + w * t + L / 2;
        thumb->top = y - (h - T) * r;
        thumb->bottom = thumb->top - T;
        bar->left = x;
        bar->right = x + w;
        bar->top = y - (h - B) * r;
        bar->bottom = bar->top - B;
    } else {
        thumb->left = x + (w - T) * r;
        thumb->right = thumb->left + T;
        // The thumb's centre moves down from the top as t grows, so the minimum sits at the top.
        thumb->top = y - t * h + L / 2;
        thumb->bottom = thumb->top - L;
        bar->left = x + (w - B) * r;
        bar->right = bar->left + B;
        bar->top = y;
        bar->bottom = y - h;
    }
    return 1;
}

int evaluate_slider_object(FigureObject *object) { return evaluate_slider(get_slider_data(object)); }

int read_slider_position(FigureObject *object, Point2D *out_position) {
    // The output is cleared before the object check, so callers see zeros on failure.
    if (out_position) *out_position = Point2D{0, 0};
    const SliderData *slider = get_slider_data(object);
    if (!slider || !out_position) return 0;
    *out_position = slider->position;
    return 1;
}

int read_slider_size(FigureObject *object, double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    const SliderData *slider = get_slider_data(object);
    if (!slider || !out_width || !out_height) return 0;
    *out_width = slider->width;
    *out_height = slider->height;
    return 1;
}

int change_slider_position(FigureObject *object, const Point2D *position) {
    SliderData *slider = get_slider_data(object);
    if (!slider || !position || !isfinite(position->x) || !isfinite(position->y)) return 0;
    slider->position = *position;
    // Dependants are invalidated only after the new position is stored.
    invalidate_dependants(object);
    return 1;
}

int change_slider_size(FigureObject *object, double width, double height) {
    SliderData *slider = get_slider_data(object);
    // Rejecting sizes of 0 or below keeps the extent used by set_slider_value_at_point nonzero
    // after this setter.
    if (!slider || !isfinite(width) || !isfinite(height) || !(width > 0) || !(height > 0)) return 0;
    slider->width = width;
    slider->height = height;
    // Orientation is recomputed here, so read_slider_option_flag reflects the new size before any
    // re-evaluation. The frame and parts do not change until evaluate_slider runs again.
    compute_slider_orientation(slider);
    invalidate_dependants(object);
    return 1;
}

int read_slider_range(FigureObject *object, double *out_minimum, double *out_maximum) {
    if (out_minimum) *out_minimum = 0;
    if (out_maximum) *out_maximum = 0;
    const SliderData *slider = get_slider_data(object);
    if (!slider || !out_minimum || !out_maximum) return 0;
    *out_minimum = slider->minimum;
    *out_maximum = slider->maximum;
    return 1;
}

int read_slider_constraint(FigureObject *object, int *out_constraint) {
    if (out_constraint) *out_constraint = 0;
    const SliderData *slider = get_slider_data(object);
    if (!slider || !out_constraint) return 0;
    *out_constraint = slider->constraint;
    return 1;
}

int read_slider_option_flag(FigureObject *object, int *out_horizontal) {
    if (out_horizontal) *out_horizontal = 0;
    const SliderData *slider = get_slider_data(object);
    if (!slider || !out_horizontal) return 0;
    *out_horizontal = slider->horizontal;
    return 1;
}

int read_slider_box(FigureObject *object, Point2D out_corners[4]) {
    if (!out_corners) return 0;
    zero_block(sizeof(Point2D) * 4, out_corners);
    const SliderData *slider = get_slider_data(object);
    if (!slider) return 0;
    // These are the frame corners as of the last evaluate_slider run.
    for (int i = 0; i < 4; ++i) out_corners[i] = slider->frame[i];
    return 1;
}

int read_slider_thumb_band(FigureObject *object, Point2D out_corners[4]) {
    if (!out_corners) return 0;
    zero_block(sizeof(Point2D) * 4, out_corners);
    const SliderData *slider = get_slider_data(object);
    if (!slider || !slider->parts || slider->part_count < 1) return 0;
    const SliderPart *thumb = &slider->parts[0];
    const Point2D *f = slider->frame;
    // The band starts as the whole frame, and the thumb's extent then replaces the frame's along
    // the slider's axis.
    double left = f[0].x, right = f[2].x, top = f[0].y, bottom = f[1].y;
    if (slider->horizontal) {
        left = thumb->left;
        right = thumb->right;
    } else {
        top = thumb->top;
        bottom = thumb->bottom;
    }
    out_corners[0] = Point2D{left, top};
    out_corners[1] = Point2D{left, bottom};
    out_corners[2] = Point2D{right, bottom};
    out_corners[3] = Point2D{right, top};
    return 1;
}

int clip_slider_to_rect(double x1, double y1, double x2, double y2, FigureObject *object, DrawShape *segments) {
    const Box2D rect = box_between_points(x1, y1, x2, y2);
    return clip_object_box(read_slider_box, object, &rect, segments);
}

int pick_slider_part(const Box2D *rect, FigureObject *object, PickPart *part) {
    if (part) *part = PickPart{0, 0, 0};
    const SliderData *slider = get_slider_data(object);
    Point2D corners[4];
    // read_slider_box fails when get_slider_data gives no slider, which also keeps slider non-null
    // for the loop below.
    if (!rect || !part || !read_slider_box(object, corners)) return 0;
    // Only the rect's centre is tested against the parts. The inequalities are strict, so a centre
    // on a part's edge misses it. Parts are tried in array order, so the thumb wins where it
    // overlaps the bar.
    const double cx = (rect->xmin + rect->xmax) / 2, cy = (rect->ymin + rect->ymax) / 2;
    for (int i = 0; slider->parts && i < slider->part_count; ++i) {
        const SliderPart *p = &slider->parts[i];
        if (cx > p->left && cx < p->right && cy > p->bottom && cy < p->top) {
            *part = PickPart{PART_SLIDER_DRAWN_PART, p->kind, 0};
            return 1;
        }
    }
    // When no drawn part contains the centre, the frame corners are tested for a corner, a side or
    // the interior.
    return pick_box_part(corners, rect, &slider_parts, part);
}

int compute_slider_distance(FigureObject *object, double *out_distance, const Point2D *point) {
    return compute_object_box_distance(read_slider_box, object, point, out_distance);
}

int query_slider_drawing(FigureObject *slider, int *out_orientation, int *out_tick_count, Point2D out_frame[4],
                         int *out_count, SliderPartBox *out_parts) {
    if (out_orientation) *out_orientation = 0;
    if (out_tick_count) *out_tick_count = 0;
    if (out_frame) zero_block(sizeof(Point2D) * 4, out_frame);
    if (out_count) *out_count = 0;
    const SliderData *data = get_slider_data(slider);
    // More parts than the drawing has room for are refused, and out_parts must hold part_count
    // entries.
    if (!data || !out_orientation || !out_tick_count || !out_frame || !out_count || !out_parts || !data->parts ||
        data->part_count < 1 || data->part_count > SLIDER_DRAWN_PARTS_MAX)
        return 0;
    *out_orientation = data->horizontal;
    *out_tick_count = data->tick_count;
    for (int i = 0; i < 4; ++i) out_frame[i] = data->frame[i];
    for (int i = 0; i < data->part_count; ++i) {
        const SliderPart *p = &data->parts[i];
        out_parts[i] = SliderPartBox{p->kind, p->left, p->bottom, p->right, p->top};
    }
    *out_count = data->part_count;
    return 1;
}
