// A document drawn through the bridge into the recording host, for the
// emitter and renderer tests: objects join the figure on its active layer,
// the arrays of polylines, polygons and faces are kept for inspection, and a
// test can enter a draw to call the emitters directly.
#pragma once

#include "core/document/core_document.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/picking.h"
#include "core/model/selection_sets.h"
#include "core/render/drawing_bridge.h"

#include "render/recording_host.h"
#include "support/object_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

// The arrays of one polyline, polygon or faces call, in call order.
struct HostArrays {
    // 5, 6 or 23: the polyline, polygon or faces slot that produced these arrays.
    int slot;
    // Holds as many doubles as the call's count argument said, copied from the start of the array.
    std::vector<double> points;     // polyline vertices, polygon edges, face vertices
    std::vector<double> triangles;
    // Empty when the call passed a null flag array.
    std::vector<int> flags;
};

// One list shared by every test in the process. SetUp and TearDown clear it, so each test sees
// only its own calls.
inline std::vector<HostArrays> &host_arrays() {
    static std::vector<HostArrays> arrays;
    return arrays;
}

namespace capture {
// Copies the array before forwarding, since the recording host keeps only pointers, then logs the
// call as usual.
inline int polyline(void *host, int count, const double *v, const DrawStyle *s) {
    host_arrays().push_back({5, std::vector<double>(v, v + count), {}, {}});
    return recording::polyline(host, count, v, s);
}
inline int polygon(void *host, int ec, const double *e, int tc, const double *t, int fc, const int *f,
                   const DrawStyle *s) {
    // The edge array is always copied; triangles and flags are copied only when their pointers are
    // non-null.
    host_arrays().push_back({6, std::vector<double>(e, e + ec), t ? std::vector<double>(t, t + tc) : std::vector<double>(),
                             f ? std::vector<int>(f, f + fc) : std::vector<int>()});
    return recording::polygon(host, ec, e, tc, t, fc, f, s);
}
inline int faces(void *host, int vc, const double *v, int tc, const double *t, int fc, const int *f,
                 const DrawStyle *s) {
    host_arrays().push_back({23, std::vector<double>(v, v + vc), t ? std::vector<double>(t, t + tc) : std::vector<double>(),
                             f ? std::vector<int>(f, f + fc) : std::vector<int>()});
    return recording::faces_3d(host, vc, v, tc, t, fc, f, s);
}
}  // namespace capture

// The recording host with the array captures.
inline ViewCallbacks capturing_callbacks() {
    // Starts from the plain recording set and swaps in the three array captures; every other slot
    // logs as before.
    ViewCallbacks c = recording_callbacks();
    c.draw_polyline = capture::polyline;
    c.draw_polygon = capture::polygon;
    c.draw_faces_3d = capture::faces;
    return c;
}

// Pixels per centimetre on both axes, shared by SetUp and the to_px helpers.
const double kRenderPixelsPerCm = 37.8;

class RenderFixture : public ::testing::Test {
protected:
    // The view gets its document before the flip, scale, callbacks and size are set. layer
    // receives the figure's active layer, which add then puts every object on.
    void SetUp() override {
        host_arrays().clear();
        document = create_document();
        ASSERT_NE(nullptr, document);
        view = create_core_view();
        ASSERT_NE(nullptr, view);
        set_core_view_document(view, document);
        set_core_view_y_flip(view, 1);
        set_core_view_scale(view, kRenderPixelsPerCm, kRenderPixelsPerCm);
        use_callbacks(capturing_callbacks());
        set_core_view_size(view, 800, 600);
        ASSERT_EQ(1, get_active_layer(figure(), &layer));
    }
    void TearDown() override {
        // Disarms any allocation-failure countdown a test armed. It then detaches the view from
        // the figure before the view and document are freed.
        set_allocation_failure_countdown(-1);
        set_picking_object_services(nullptr);
        leave_draw();
        free_core_view(view);
        free_document(document);
        host_arrays().clear();
    }
    Figure *figure() { return document->figure; }
    ObjectList *list() { return figure()->objects; }
    void use_callbacks(const ViewCallbacks &callbacks) { register_callbacks(view, callbacks); }
    // The figure slots as the renderer calls them inside a draw.
    void enter_draw() {
        // Gives the emitters the same host and user data a draw would, so a test can call them
        // outside draw_core_view; leave_draw undoes both.
        view->host = &host;
        figure()->draw_user_data = view;
    }
    void leave_draw() {
        // Returns early when SetUp stopped before creating the view, and touches the figure only
        // when a document exists.
        if (!view) return;
        view->host = nullptr;
        if (document) figure()->draw_user_data = nullptr;
    }
    // The object on the active layer with its runtime state.
    FigureObject *add(FigureObject *object) {
        // EXPECT rather than ASSERT, so a null object is reported and the caller gets null back.
        EXPECT_NE(nullptr, object);
        if (!object) return nullptr;
        // Runtime state comes first, then the layer, then the layer draw order is marked stale so
        // the next draw includes the object.
        init_object_runtime(object, figure());
        add_object_layer(object, layer);
        invalidate_layer_draw_order(figure());
        return object;
    }
    FigureObject *point(double x, double y) { return add(create_free_point(list(), x, y)); }
    FigureObject *polygon(const std::vector<Point2D> &vertices) {
        std::vector<FigureObject *> points;
        // Each vertex first becomes a free point on the layer, so a polygon of n vertices adds n +
        // 1 objects.
        for (const Point2D &v : vertices) points.push_back(point(v.x, v.y));
        return add(create_polygon(list(), points.data(), (int)points.size()));
    }
    void set_filled(FigureObject *object, double alpha) {
        StoredStyle style;
        // The stored style is read first so every field other than fill and alpha keeps its value;
        // index 3 of the fill colour is the alpha.
        read_stored_style(object, &style);
        style.filled = 1;
        style.fill_color[3] = alpha;
        ASSERT_EQ(1, store_object_style(&style, object));
    }
    int draw(int flags) {
        const PixelRect rect = {0, 0, 600, 800};
        // Draws into the recording host with the given pass flags and returns draw_core_view's own
        // result.
        return draw_core_view(view, &rect, &host, flags);
    }
    std::vector<HostCall> calls_to(int host_slot) const {
        // Every logged call with that slot, in call order.
        std::vector<HostCall> found;
        for (const HostCall &call : host.calls)
            if (call.slot == host_slot) found.push_back(call);
        return found;
    }
    // Maps figure centimetres to view pixels with (0, 0) at (400, 300), the middle of the 800 by
    // 600 view, and y pointing down. For example, x = 1 gives 437.8 and y = 2 gives 224.4.
    double to_px_x(double x) const { return 400 + x * kRenderPixelsPerCm; }
    double to_px_y(double y) const { return 300 - y * kRenderPixelsPerCm; }

    CoreDocument *document = nullptr;
    CoreView *view = nullptr;
    RecordingHost host;
    // Filled in by SetUp from get_active_layer.
    int layer = 0;
};
