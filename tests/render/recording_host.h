// A host for the drawing-bridge tests: 32 functions that log every call with
// its view slot, its numbers, its text and the DrawStyle it received, and the
// registration of any of them in the bridge's registration order.
#pragma once

#include "core/objects/rich_text.h"
#include "core/render/drawing_bridge.h"

#include <functional>
#include <string>
#include <vector>

// One logged call. log fills in the slot, host, numbers and style, and the slot's own function
// then adds text, record or parts as its arguments allow. Fields it leaves alone keep the empty
// values log gave them.
struct HostCall {
    int slot;                         // ViewCallbacks slot 0..31
    void *host;                       // the host pointer received
    // Counts stand in for arrays here. A polyline logs only its count, and a polygon or faces call
    // logs its three counts, while the array itself is reached through record.
    std::vector<double> numbers;      // numeric arguments in order, counts included
    std::string text;                 // the string argument, or the rich text's string
    // Only the pointer is stored, not the data behind it. Reading through it later depends on the
    // caller still holding that memory.
    const void *record;               // a widget record, rich text or array as received
    std::vector<std::string> parts;   // the part names of a widget's copied array ("-" for none)
    const void *parts_address;        // that array as received
    // log copies the style only when one is passed. The tooltip passes none, so its style keeps
    // the zero value given at construction.
    DrawStyle style;                  // zeros for the tooltip
};

// The object a test hands to the bridge as its host pointer; each recording function casts that
// pointer back to this type.
struct RecordingHost {
    std::vector<HostCall> calls;
    // done calls this with the call just appended. A test can therefore copy data out of record
    // while the bridge's pointer is still the one it passed.
    std::function<void(const HostCall &)> on_call;   // runs after each call is logged
};

namespace recording {

// Appends the call to the host's list and returns a reference to the stored element so the caller
// can add text or record. The reference holds only until the next push_back on that list, and
// every caller finishes with it before calling done.
inline HostCall &log(void *host, int slot, std::vector<double> numbers, const DrawStyle *style) {
    // A null host is logged here instead of being dereferenced. These calls never reach on_call,
    // because done skips a null host.
    static RecordingHost stray;   // calls that came without a host pointer
    RecordingHost *recorder = host ? static_cast<RecordingHost *>(host) : &stray;
    // The initializer follows HostCall's field order: empty text, null record, no parts, null
    // parts address and a zero style.
    HostCall call = {slot, host, numbers, "", nullptr, {}, nullptr, {}};
    if (style) call.style = *style;
    recorder->calls.push_back(call);
    return recorder->calls.back();
}

// Runs the host's hook on its newest call and always returns 1. With a null host or no hook it
// only returns 1.
inline int done(void *host) {
    RecordingHost *recorder = static_cast<RecordingHost *>(host);
    if (recorder && recorder->on_call) recorder->on_call(recorder->calls.back());
    return 1;
}

// Keeps the array's address even when it is null, and copies one name per element, with "-" for a
// null name. Part only needs a name member, so calculator keys, slider parts and question areas
// all share this.
template <typename Part>
void log_parts(HostCall &call, const Part *parts, int count) {
    call.parts_address = parts;
    for (int i = 0; parts && i < count; ++i) call.parts.push_back(parts[i].name ? parts[i].name : "-");
}

// Slot 0 carries only text, and a null text is logged as empty.
inline int tooltip(void *host, const char *text) {
    log(host, 0, {}, nullptr).text = text ? text : "";
    return done(host);
}
// The slot is a template argument, so one signature serves several slots, as box<1> and box<31>
// do.
template <int Slot>
int box(void *host, double x, double y, double w, double h, const DrawStyle *s) {
    log(host, Slot, {x, y, w, h}, s);
    return done(host);
}
template <int Slot>
int point(void *host, double x, double y, const DrawStyle *s) {
    log(host, Slot, {x, y}, s);
    return done(host);
}
template <int Slot>
int segment(void *host, double x1, double y1, double x2, double y2, const DrawStyle *s) {
    log(host, Slot, {x1, y1, x2, y2}, s);
    return done(host);
}
// Logs the count as its only number and keeps the vertex pointer in record. render_fixture's
// capture functions copy the doubles themselves.
inline int polyline(void *host, int count, const double *v, const DrawStyle *s) {
    log(host, 5, {(double)count}, s).record = v;
    return done(host);
}
// Only the three counts and the edge array's pointer are logged; the triangle and flag arrays are
// left out here.
inline int polygon(void *host, int ec, const double *e, int tc, const double *t, int fc, const int *f,
                   const DrawStyle *s) {
    log(host, 6, {(double)ec, (double)tc, (double)fc}, s).record = e;
    return done(host);
}
template <int Slot>
int circle(void *host, double x, double y, double r, const DrawStyle *s) {
    log(host, Slot, {x, y, r}, s);
    return done(host);
}
// Logs the rectangle and the rich text's string, empty when get_rich_text_string gives null. The
// rich text itself stays reachable through record.
inline int rich_text(void *host, const RichText *text, double x, double y, double w, double h, const DrawStyle *s) {
    HostCall &call = log(host, 9, {x, y, w, h}, s);
    call.record = text;
    call.text = get_rich_text_string(text) ? get_rich_text_string(text) : "";
    return done(host);
}
// Buttons log their rectangle as four numbers and their label as text, with a null label logged as
// empty.
template <int Slot>
int button(void *host, const char *text, double x, double y, double w, double h, const DrawStyle *s) {
    log(host, Slot, {x, y, w, h}, s).text = text ? text : "";
    return done(host);
}
// Image-like calls log the count, the key as text and the pointer to the corner array.
template <int Slot>
int quad(void *host, const char *key, int count, const double *corners, const DrawStyle *s) {
    HostCall &call = log(host, Slot, {(double)count}, s);
    call.text = key ? key : "";
    call.record = corners;
    return done(host);
}
// Logs the key count and every key name, with the whole drawing kept in record.
inline int calculator(void *host, const CalculatorDrawing *c, const DrawStyle *s) {
    HostCall &call = log(host, 14, {(double)c->key_count}, s);
    call.record = c;
    log_parts(call, c->keys, c->key_count);
    return done(host);
}
inline int slider(void *host, const SliderDrawing *d, const DrawStyle *s) {
    HostCall &call = log(host, 15, {(double)d->part_count}, s);
    call.record = d;
    log_parts(call, d->parts, d->part_count);
    return done(host);
}
// Slot 16 logs the area count and area names. QuestionRedrawTest's on_call casts record back to
// McqDrawing to read each area's text and pressed state.
inline int mcq(void *host, const McqDrawing *d, const DrawStyle *s) {
    HostCall &call = log(host, 16, {(double)d->area_count}, s);
    call.record = d;
    log_parts(call, d->areas, d->area_count);
    return done(host);
}
template <int Slot>
int round_solid(void *host, double x, double y, double r, double h, const DrawStyle *s) {
    log(host, Slot, {x, y, r, h}, s);
    return done(host);
}
// Reads three coordinates from p here, and three each from a and b in segment_3d. The bridge must
// pass arrays at least that long.
inline int point_3d(void *host, const double *p, const DrawStyle *s) {
    log(host, 20, {p[0], p[1], p[2]}, s);
    return done(host);
}
inline int segment_3d(void *host, const double *a, const double *b, const DrawStyle *s) {
    log(host, 21, {a[0], a[1], a[2], b[0], b[1], b[2]}, s);
    return done(host);
}
// Seven numbers: the point, then the direction, then the radius.
inline int tube_3d(void *host, const double *p, const double *d, double r, const DrawStyle *s) {
    log(host, 22, {p[0], p[1], p[2], d[0], d[1], d[2], r}, s);
    return done(host);
}
inline int faces_3d(void *host, int vc, const double *v, int tc, const double *t, int fc, const int *f,
                    const DrawStyle *s) {
    log(host, 23, {(double)vc, (double)tc, (double)fc}, s).record = v;
    return done(host);
}
template <int Slot>
int preview(void *host, const char *key, int count, const double *points, const DrawStyle *s) {
    HostCall &call = log(host, Slot, {(double)count}, s);
    call.text = key ? key : "";
    call.record = points;
    return done(host);
}
// Logs the count and scale as numbers, and the key and corners as quad does.
inline int model(void *host, const char *key, int count, const double *corners, double scale, const DrawStyle *s) {
    HostCall &call = log(host, 28, {(double)count, scale}, s);
    call.text = key ? key : "";
    call.record = corners;
    return done(host);
}

}  // namespace recording

// All 32 recording functions in slot order.
inline ViewCallbacks recording_callbacks() {
    using namespace recording;
    // Each entry's position in the list is its slot, which is why the template arguments rise with
    // it; for example, circle<19> is the twentieth entry.
    return ViewCallbacks{
        tooltip,          box<1>,           point<2>,         segment<3>,       segment<4>,     polyline,
        polygon,          circle<7>,        circle<8>,        rich_text,        button<10>,     button<11>,
        quad<12>,         quad<13>,         calculator,       slider,           mcq,            round_solid<17>,
        round_solid<18>,  circle<19>,       point_3d,         segment_3d,       tube_3d,        faces_3d,
        preview<24>,      preview<25>,      preview<26>,      preview<27>,      model,          point<29>,
        segment<30>,      box<31>,
    };
}

// Registers the functions of a ViewCallbacks in the bridge's registration
// order: slots 0..16, then 29, 30, 31, then 17..28.
inline int register_callbacks(CoreView *view, const ViewCallbacks &c) {
    // Each argument is taken from the struct by field name. Every function therefore stays on its
    // own slot even though the registration order differs from the slot order.
    return register_core_view_callbacks(
        view, c.show_tooltip, c.draw_selection_rect, c.draw_point, c.draw_segment, c.draw_vector, c.draw_polyline,
        c.draw_polygon, c.draw_circle, c.draw_disc, c.draw_rich_text, c.draw_text_button, c.draw_icon_button,
        c.draw_image, c.draw_hint_image, c.draw_calculator, c.draw_slider, c.draw_mcq, c.draw_overlay_point,
        c.draw_overlay_segment, c.draw_text_zone_frame, c.draw_cylinder, c.draw_cone, c.draw_sphere,
        c.draw_point_3d, c.draw_segment_3d, c.draw_tube_3d, c.draw_faces_3d, c.draw_compass_preview,
        c.draw_ruler_preview, c.draw_protractor_preview, c.draw_set_square_preview, c.draw_model);
}
