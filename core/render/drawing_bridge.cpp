// The drawing bridge (see drawing_bridge.h): the CoreView entries, the 32
// forwarders installed in the figure's drawing slots, the style conversion
// and the page grid.
#include "core/render/drawing_bridge.h"

#include "core/document/core_document.h"
#include "core/document/designation_texts.h"
#include "core/document/document_scripts.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/object_styles.h"
#include "core/render/figure_renderer.h"
#include "core/tools/pointer_engine.h"

#include <math.h>
#include <string.h>

// ---------------------------------------------------------------------------
// Style conversion.

static const int POINT_SHAPE_COUNT = 8;  // vct, vcl, dct, dcl, sqt, sql, dit, dil

// Bevelled-block styling is only allowed when a view is attached to a document whose
// blocks_realistic setting is on; a missing view or document counts as off.
static int has_bevelled_blocks(const CoreView *view) {
    return view && view->document && view->document->blocks_realistic;
}

// Returns 0 only when out is null. A null style still yields 1 with an all-zero DrawStyle, which
// is what call_host hands the host for style-less calls. Fields left unset below stay zero because
// of the zero_block.
int convert_core_view_style(CoreView *view, const StyleAttributes *style, DrawStyle *out) {
    if (!out) return 0;
    zero_block(sizeof *out, out);
    if (!style) return 1;
    // Shapes outside 1..POINT_SHAPE_COUNT fall back to 0: a point_shape of 9 or -1 reaches the
    // host as 0, while 3 passes through unchanged.
    out->point_shape = style->point_shape >= 1 && style->point_shape <= POINT_SHAPE_COUNT ? style->point_shape : 0;
    memcpy(out->pen_color, style->pen_color, sizeof out->pen_color);
    out->pen_size = style->pen_size;
    out->filled = style->filled;
    memcpy(out->fill_color, style->fill_color, sizeof out->fill_color);
    // The core style's third drawing value carries the depth offset the
    // renderer gives stacked solids.
    out->depth_offset = style->stamp_value;
    // Bits the host does not know are dropped first. The tangram and block-pattern bits then
    // survive only when the document asks for bevelled blocks.
    uint32_t flags = (uint32_t)style->display_flags & DRAW_STYLE_KNOWN_FLAGS;
    if (!has_bevelled_blocks(view)) flags &= ~(uint32_t)(DRAW_STYLE_TANGRAM | DRAW_STYLE_BLOCK_PATTERN);
    out->flags = flags;
    // The phase values are copied only when their flag survived the masking; otherwise they keep
    // the zero from zero_block.
    if (flags & DRAW_STYLE_PHASE_A) out->phase_a = style->fade_opacity;
    if (flags & DRAW_STYLE_PHASE_B) out->phase_b = style->effect_phase;
    return 1;
}

// A span of an action text equal to a whole NUL-terminated word.
static int span_equals(const char *span, int length, const char *word) {
    // Both the length and the bytes must match, so a span that is only a prefix of the word fails.
    // A null word, for example a tool without a name, also fails.
    return word && (size_t)length == strlen(word) && memcmp(span, word, (size_t)length) == 0;
}

// Only the first action command in the text is examined. It must be named exactly select_tool and
// carry a non-empty argument equal to the current tool's name. Any missing document, figure or
// text, or a failed parse, gives 0.
int command_selects_current_tool(CoreDocument *document, const char *action_text) {
    if (!document || !document->figure || !action_text) return 0;
    const char *name = nullptr;
    const char *argument = nullptr;
    int name_length = 0, argument_length = 0;
    if (!find_first_action_command(action_text, &name, &name_length, &argument, &argument_length)) return 0;
    return span_equals(name, name_length, "select_tool") && argument_length > 0 &&
                   span_equals(argument, argument_length, get_tool_name(document->figure->current_tool))
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------
// Forwarders: one per slot; each converts the style on the stack and calls the
// host, or returns 0 when the host left the function empty.

template <typename Function, typename... Arguments>
static int call_host(CoreView *view, Function ViewCallbacks::*slot, const StyleAttributes *style,
                     Arguments... arguments) {
    // An empty host slot returns 0 before any conversion. That 0 is what lets the renderer treat
    // the slot as absent.
    if (!view || !(view->callbacks.*slot)) return 0;
    // The converted style lives on this stack frame, so the host's pointer to it is only valid
    // during the call.
    DrawStyle converted;
    convert_core_view_style(view, style, &converted);
    return (view->callbacks.*slot)(view->host, arguments..., &converted);
}

// Only the designation text built from the hover description reaches the host; the position and
// the style are not passed on. When no text can be formatted, nothing is shown and 0 is returned.
static int forward_tooltip(CoreView *view, const HoverDescription *hover, double x, double y,
                           const StyleAttributes *style) {
    if (!view || !view->callbacks.show_tooltip) return 0;
    const char *text = format_designation_text(view->document, hover);
    return text ? view->callbacks.show_tooltip(view->host, text) : 0;
}

static int forward_selection_rect(CoreView *view, double x, double y, double width, double height,
                                  const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_selection_rect, style, x, y, width, height);
}

static int forward_point(CoreView *view, double x, double y, const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_point, style, x, y);
}

static int forward_segment(CoreView *view, double x1, double y1, double x2, double y2, const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_segment, style, x1, y1, x2, y2);
}

static int forward_vector(CoreView *view, double x1, double y1, double x2, double y2, const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_vector, style, x1, y1, x2, y2);
}

static int forward_polyline(CoreView *view, int count, const double *vertices, const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_polyline, style, count, vertices);
}

static int forward_polygon(CoreView *view, int edge_count, const double *edges, int triangle_count,
                           const double *triangles, int flag_count, const int *edge_flags,
                           const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_polygon, style, edge_count, edges, triangle_count, triangles,
                     flag_count, edge_flags);
}

static int forward_circle(CoreView *view, double x, double y, double radius, const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_circle, style, x, y, radius);
}

static int forward_disc(CoreView *view, double x, double y, double radius, const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_disc, style, x, y, radius);
}

static int forward_rich_text(CoreView *view, RichText *const *text, double x, double y, double width,
                             double height, const StyleAttributes *style) {
    // The rich text arrives through a pointer to the figure's pointer; an empty pointer at either
    // level draws nothing.
    if (!text || !*text) return 0;
    const RichText *held = *text;
    return call_host(view, &ViewCallbacks::draw_rich_text, style, held, x, y, width, height);
}

// A button whose action selects the tool in use shows it.
static int forward_button(CoreView *view, HostButtonFunction ViewCallbacks::*slot, const char *text, double x,
                          double y, double width, double height, const char *action, const StyleAttributes *style) {
    // This does the same job as call_host for the two button slots. It also marks the style when
    // the button's action would select the tool that is already current, so the host can show that
    // button as active.
    if (!view || !(view->callbacks.*slot)) return 0;
    DrawStyle converted;
    convert_core_view_style(view, style, &converted);
    if (action && command_selects_current_tool(view->document, action))
        converted.flags |= DRAW_STYLE_SELECTS_CURRENT_TOOL;
    return (view->callbacks.*slot)(view->host, text, x, y, width, height, &converted);
}

static int forward_text_button(CoreView *view, const char *text, double x, double y, double width, double height,
                               const char *action, const StyleAttributes *style) {
    return forward_button(view, &ViewCallbacks::draw_text_button, text, x, y, width, height, action, style);
}

static int forward_icon_button(CoreView *view, const char *icon, double x, double y, double width, double height,
                               const char *action, const StyleAttributes *style) {
    return forward_button(view, &ViewCallbacks::draw_icon_button, icon, x, y, width, height, action, style);
}

static int forward_image(CoreView *view, const char *key, int count, const double *corners,
                         const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_image, style, key, count, corners);
}

static int forward_hint_image(CoreView *view, const char *key, int count, const double *corners,
                              const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_hint_image, style, key, count, corners);
}

// A fresh copy of a widget's part array for one host call; none for an empty
// or missing array or when memory runs out.
static void *copy_parts(const void *parts, int count, size_t part_size) {
    // A zero or negative count gives null as well. Callers treat null as failure, except
    // forward_mcq, which does not copy at all when there are no areas.
    if (!parts || count <= 0) return nullptr;
    return allocate_copy(parts, (size_t)count * part_size);
}

static int forward_calculator(CoreView *view, const CalculatorDrawing *calculator, const StyleAttributes *style) {
    // A null style is refused here, although call_host would accept one.
    if (!view || !view->callbacks.draw_calculator || !calculator || !style) return 0;
    CalculatorDrawing copy = *calculator;
    // The host receives a fresh copy of the key array, which is released right after the call. The
    // host must not keep the keys pointer past its return. A calculator with no keys gets a null
    // copy and is not drawn.
    copy.keys = static_cast<CalculatorKeyDrawing *>(copy_parts(calculator->keys, calculator->key_count,
                                                               sizeof(CalculatorKeyDrawing)));
    if (!copy.keys) return 0;
    int result = call_host(view, &ViewCallbacks::draw_calculator, style, (const CalculatorDrawing *)&copy);
    release_block(copy.keys);
    return result;
}

static int forward_slider(CoreView *view, const SliderDrawing *slider, const StyleAttributes *style) {
    if (!view || !view->callbacks.draw_slider || !slider || !style) return 0;
    SliderDrawing copy = *slider;
    copy.parts = static_cast<SliderPartDrawing *>(copy_parts(slider->parts, slider->part_count,
                                                             sizeof(SliderPartDrawing)));
    // A slider with no parts, or a failed allocation, returns 0 without calling the host.
    if (!copy.parts) return 0;
    int result = call_host(view, &ViewCallbacks::draw_slider, style, (const SliderDrawing *)&copy);
    release_block(copy.parts);
    return result;
}

// A question without areas is still drawn (its frame).
static int forward_mcq(CoreView *view, const McqDrawing *mcq, const StyleAttributes *style) {
    // A negative area count is refused outright.
    if (!view || !view->callbacks.draw_mcq || !mcq || !style || mcq->area_count < 0) return 0;
    McqDrawing copy = *mcq;
    // The areas pointer is cleared first. A question with zero areas then reaches the host with
    // null areas, and release_block is handed null afterwards.
    copy.areas = nullptr;
    if (mcq->area_count > 0) {
        copy.areas = static_cast<McqAreaDrawing *>(copy_parts(mcq->areas, mcq->area_count, sizeof(McqAreaDrawing)));
        if (!copy.areas) return 0;
    }
    int result = call_host(view, &ViewCallbacks::draw_mcq, style, (const McqDrawing *)&copy);
    release_block(copy.areas);
    return result;
}

static int forward_cylinder(CoreView *view, double x, double y, double radius, double height,
                            const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_cylinder, style, x, y, radius, height);
}

static int forward_cone(CoreView *view, double x, double y, double radius, double height,
                        const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_cone, style, x, y, radius, height);
}

static int forward_sphere(CoreView *view, double x, double y, double diameter, const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_sphere, style, x, y, diameter);
}

static int forward_point_3d(CoreView *view, const double *point, const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_point_3d, style, point);
}

static int forward_segment_3d(CoreView *view, const double *a, const double *b, const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_segment_3d, style, a, b);
}

static int forward_tube_3d(CoreView *view, const double *point, const double *direction, double radius,
                           const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_tube_3d, style, point, direction, radius);
}

static int forward_faces_3d(CoreView *view, int vertex_count, const double *vertices, int triangle_count,
                            const double *triangles, int flag_count, const int *edge_flags,
                            const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_faces_3d, style, vertex_count, vertices, triangle_count, triangles,
                     flag_count, edge_flags);
}

static int forward_compass_preview(CoreView *view, const char *key, int count, const double *points,
                                   const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_compass_preview, style, key, count, points);
}

static int forward_ruler_preview(CoreView *view, const char *key, int count, const double *points,
                                 const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_ruler_preview, style, key, count, points);
}

static int forward_protractor_preview(CoreView *view, const char *key, int count, const double *points,
                                      const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_protractor_preview, style, key, count, points);
}

static int forward_set_square_preview(CoreView *view, const char *key, int count, const double *points,
                                      const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_set_square_preview, style, key, count, points);
}

static int forward_model(CoreView *view, const char *key, int count, const double *corners, double scale,
                         const StyleAttributes *style) {
    return call_host(view, &ViewCallbacks::draw_model, style, key, count, corners, scale);
}

static int forward_overlay_point(CoreView *view, double x, double y, const StyleAttributes *style) {
    // The overlay and text-zone forwarders require a style. Most other forwarders accept a null
    // style and pass an all-zero one.
    if (!style) return 0;
    return call_host(view, &ViewCallbacks::draw_overlay_point, style, x, y);
}

static int forward_overlay_segment(CoreView *view, double x1, double y1, double x2, double y2,
                                   const StyleAttributes *style) {
    if (!style) return 0;
    return call_host(view, &ViewCallbacks::draw_overlay_segment, style, x1, y1, x2, y2);
}

static int forward_text_zone_frame(CoreView *view, double x, double y, double width, double height,
                                   const StyleAttributes *style) {
    if (!style) return 0;
    return call_host(view, &ViewCallbacks::draw_text_zone_frame, style, x, y, width, height);
}

// ---------------------------------------------------------------------------
// Installing the figure's slots.

template <typename Function>
static FigureDrawSlot as_slot(Function function) {
    // The cast erases each forwarder's signature. Every slot must be called back through the exact
    // function type of the forwarder stored in it, or the call is undefined.
    return reinterpret_cast<FigureDrawSlot>(function);
}

// The renderer has fallbacks for these ten slots, so they stay empty when the
// host's function is.
template <typename Function, typename HostFunction>
static FigureDrawSlot as_slot_if(Function function, HostFunction host_function) {
    // A slot is left null when the host left the matching function empty, so the renderer uses its
    // fallback instead of calling a forwarder that would return 0. For example, with no
    // draw_segment, segments go through polylines.
    return host_function ? as_slot(function) : nullptr;
}

// Does nothing until a document with a figure is attached. It must run again whenever the
// callbacks or the document change, because which slots are null depends on the host functions at
// install time.
static void install_core_view_callbacks(CoreView *view) {
    Figure *figure = get_core_view_figure(view);
    if (!figure) return;
    const ViewCallbacks &host = view->callbacks;
    // In the order set_figure_draw_callbacks copies.
    const FigureDrawSlot table[FIGURE_DRAW_TABLE_SIZE] = {
        as_slot(forward_tooltip),
        as_slot(forward_selection_rect),
        as_slot_if(forward_point, host.draw_point),
        as_slot_if(forward_segment, host.draw_segment),
        as_slot_if(forward_vector, host.draw_vector),
        as_slot_if(forward_polyline, host.draw_polyline),
        as_slot_if(forward_polygon, host.draw_polygon),
        as_slot_if(forward_circle, host.draw_circle),
        as_slot_if(forward_disc, host.draw_disc),
        as_slot_if(forward_rich_text, host.draw_rich_text),
        as_slot_if(forward_text_button, host.draw_text_button),
        as_slot_if(forward_icon_button, host.draw_icon_button),
        as_slot(forward_image),
        as_slot(forward_hint_image),
        as_slot(forward_calculator),
        as_slot(forward_slider),
        as_slot(forward_mcq),
        as_slot(forward_cylinder),
        as_slot(forward_cone),
        as_slot(forward_sphere),
        as_slot(forward_point_3d),
        as_slot(forward_segment_3d),
        as_slot(forward_tube_3d),
        as_slot(forward_faces_3d),
        as_slot(forward_model),
        as_slot(forward_overlay_point),
        as_slot(forward_overlay_segment),
        as_slot(forward_text_zone_frame),
    };
    // The table is copied by position, so its entries must stay in the figure's slot order. That
    // order differs from ViewCallbacks, where the overlay and text-zone functions come after
    // draw_model.
    set_figure_draw_callbacks(table, figure);
    FigureDrawSlot *slots = figure->draw_callbacks.slots;
    // The four preview forwarders are not part of the table. They are written straight into the
    // figure's slots after the copy.
    slots[DRAW_SLOT_COMPASS_PREVIEW] = as_slot(forward_compass_preview);
    slots[DRAW_SLOT_RULER_PREVIEW] = as_slot(forward_ruler_preview);
    slots[DRAW_SLOT_PROTRACTOR_PREVIEW] = as_slot(forward_protractor_preview);
    slots[DRAW_SLOT_SET_SQUARE_PREVIEW] = as_slot(forward_set_square_preview);
}

// ---------------------------------------------------------------------------
// The view entries.

CoreView *create_core_view(void) { return static_cast<CoreView *>(alloc_zeroed_block(sizeof(CoreView))); }

// The view is zeroed before release, so its stale host, document and callback pointers are not
// left in the freed block. The document it points at is not freed.
int free_core_view(CoreView *view) {
    if (!view) return 0;
    zero_block(sizeof *view, view);
    release_block(view);
    return 1;
}

// Null when the view has no document; the setters below then store nothing in a figure but still
// report success.
Figure *get_core_view_figure(CoreView *view) {
    return view && view->document ? view->document->figure : nullptr;
}

// Attaching a document installs the forwarders into its figure. Callbacks registered before the
// document was set take effect here.
int set_core_view_document(CoreView *view, CoreDocument *document) {
    if (!view) return 0;
    view->document = document;
    install_core_view_callbacks(view);
    return 1;
}

int register_core_view_callbacks(
    CoreView *view, HostTooltipFunction show_tooltip, HostBoxFunction draw_selection_rect,
    HostPointFunction draw_point, HostSegmentFunction draw_segment, HostSegmentFunction draw_vector,
    HostPolylineFunction draw_polyline, HostPolygonFunction draw_polygon, HostCircleFunction draw_circle,
    HostCircleFunction draw_disc, HostRichTextFunction draw_rich_text, HostButtonFunction draw_text_button,
    HostButtonFunction draw_icon_button, HostQuadFunction draw_image, HostQuadFunction draw_hint_image,
    HostCalculatorFunction draw_calculator, HostSliderFunction draw_slider, HostMcqFunction draw_mcq,
    HostPointFunction draw_overlay_point, HostSegmentFunction draw_overlay_segment,
    HostBoxFunction draw_text_zone_frame, HostRoundSolidFunction draw_cylinder, HostRoundSolidFunction draw_cone,
    HostCircleFunction draw_sphere, HostPoint3DFunction draw_point_3d, HostSegment3DFunction draw_segment_3d,
    HostTube3DFunction draw_tube_3d, HostFaces3DFunction draw_faces_3d, HostPreviewFunction draw_compass_preview,
    HostPreviewFunction draw_ruler_preview, HostPreviewFunction draw_protractor_preview,
    HostPreviewFunction draw_set_square_preview, HostModelFunction draw_model) {
    if (!view) return 0;
    // The functions are stored by position in the struct's field order, not in parameter order.
    // The overlay point, overlay segment and text-zone frame parameters come before draw_cylinder
    // but go last.
    view->callbacks = ViewCallbacks{
        show_tooltip,         draw_selection_rect,  draw_point,           draw_segment,
        draw_vector,          draw_polyline,        draw_polygon,         draw_circle,
        draw_disc,            draw_rich_text,       draw_text_button,     draw_icon_button,
        draw_image,           draw_hint_image,      draw_calculator,      draw_slider,
        draw_mcq,             draw_cylinder,        draw_cone,            draw_sphere,
        draw_point_3d,        draw_segment_3d,      draw_tube_3d,         draw_faces_3d,
        draw_compass_preview, draw_ruler_preview,   draw_protractor_preview, draw_set_square_preview,
        draw_model,           draw_overlay_point,   draw_overlay_segment, draw_text_zone_frame,
    };
    // Reinstalling lets a function that changes between empty and set take the renderer's fallback
    // slot in or out.
    install_core_view_callbacks(view);
    return 1;
}

// A question measures its texts through the host's text editor when it is
// laid out. One laid out before the figure had that editor (a document read
// into a fresh figure, all its pages at once) was measured with stand-in
// sizes: it is laid out again, and what follows its box with it.
static void invalidate_question_layouts(Figure *figure) {
    // Every question in the figure's object list is invalidated with its dependants. An empty
    // object list is skipped.
    for (FigureObject *object = figure->objects ? figure->objects->first : nullptr; object; object = object->next)
        if (is_mcq_object(object)) invalidate_dependants(object);
}

// The view keeps the table even without a figure. The figure's layouts are redone only when its
// table actually changes, so setting the same table again costs nothing.
int set_core_view_text_editor(CoreView *view, TextEditorCallbacks *table) {
    if (!view) return 0;
    view->text_editor = table;
    Figure *figure = get_core_view_figure(view);
    if (figure && figure->text_editor != table) {
        figure->text_editor = table;
        invalidate_question_layouts(figure);
    }
    return 1;
}

int set_core_view_scale(CoreView *view, double pixels_per_cm_x, double pixels_per_cm_y) {
    if (!view) return 0;
    Figure *figure = get_core_view_figure(view);
    // A zero, negative, infinite or NaN scale is ignored, yet the call still returns 1.
    if (figure && pixels_per_cm_x > 0 && pixels_per_cm_y > 0 && isfinite(pixels_per_cm_x) &&
        isfinite(pixels_per_cm_y)) {
        figure->pixels_per_cm_x = pixels_per_cm_x;
        figure->pixels_per_cm_y = pixels_per_cm_y;
    }
    return 1;
}

int set_core_view_y_flip(CoreView *view, int flag) {
    if (!view) return 0;
    Figure *figure = get_core_view_figure(view);
    if (!figure) return 1;
    figure->y_flip = flag ? 1 : 0;
    // With a known pointer position, the move is replayed at the same place with a refresh, so
    // hover and pointer state are recomputed under the new flip.
    if (figure->pointer.has_position) {
        figure->pointer.refresh = 1;
        pointer_engine_move(figure, figure->pointer.modifiers, figure->pointer.x, figure->pointer.y);
    }
    return 1;
}

int set_core_view_size(CoreView *view, int width, int height) {
    // Negative sizes are refused with 0; a zero size is accepted.
    if (!view || width < 0 || height < 0) return 0;
    Figure *figure = get_core_view_figure(view);
    if (!figure) return 1;
    set_figure_size(figure, width, height);
    // The origin goes to the view's centre with integer division: an 801 by 601 view gets its
    // origin at (400, 300).
    set_figure_origin(figure, width / 2, height / 2);
    return 1;
}

// ---------------------------------------------------------------------------
// The page grid. Lines start at the origin and walk outwards until they leave
// the view; each goes through the host's segment function.

// Below one pixel a grid is a grey wash, and its number of lines grows without
// bound as the spacing shrinks.
static const double MINIMUM_GRID_STEP = 1.0;
// The lines across the largest page the settings make (50 cm) at that finest
// step are under 2000; a page read from a file may be far larger, and its
// millions of lines, drawn on every frame, would stop the window answering.
static const double MAXIMUM_GRID_LINES = 10000.0;
// Slanted grid lines have slope plus or minus this value, so they lie at 60 degrees to the rows.
static const double SQRT3 = 1.7320508075688772;

// The grid in a frame (u, v): u along the slanted lines' points, v across the
// rows. Swapped, u is y and v is x (the vertical triangular grid).
struct GridPen {
    // The host's segment function is stored directly, so grid lines bypass the figure's slots and
    // the style conversion.
    HostSegmentFunction segment;
    void *host;
    DrawStyle style;
    int swapped;
    double u_size, v_size;    // view extent along u and v (pixels)
    // a is the u distance from the origin's point on its row to where a slanted line meets the
    // edge v = v_size; b is the distance to where it meets v = 0. Both are set by
    // draw_triangular_grid before any slanted line is drawn.
    double a, b;              // half-widths of a slanted line's run over the view
};

static void grid_segment(const GridPen *pen, double u1, double v1, double u2, double v2) {
    // Swapping exchanges the coordinates of both ends, so the same triangular construction gives
    // rows running vertically.
    if (pen->swapped)
        pen->segment(pen->host, v1, u1, v2, u2, &pen->style);
    else
        pen->segment(pen->host, u1, v1, u2, v2, &pen->style);
}

// A grid-line drawer takes the pen and one line's position along the walked axis.
typedef void (*GridLineFunction)(const GridPen *pen, double at);

// Lines at origin - k step (k = 0, 1, ...) while at >= low, then at origin +
// k step (k = 1, 2, ...) while at <= high (below high when strict). Each walk
// starts at the first line that can reach the view, so an origin far outside
// it costs no calls.
static void walk_grid_lines(const GridPen *pen, double origin, double step, double low, double high, int strict,
                            GridLineFunction line) {
    // Example: origin 500, step 40, view 0..300. k = ceil(200 / 40) = 5, so the first line is at
    // 300, then 260, and so on down to 20. Lines beyond the view are never visited.
    double k = origin > high ? ceil((origin - high) / step) : 0.0;
    for (double at = origin - k * step; at >= low; k += 1.0, at = origin - k * step) line(pen, at);
    // Example: origin -100, step 40, view 0..300. k = max(1, ceil(100 / 40)) = 3, so lines run 20,
    // 60, ... up to 300. A line exactly at high is kept unless strict. The fmax keeps k at least
    // 1, so the origin's own line is never drawn twice.
    k = origin < low ? fmax(1.0, ceil((low - origin) / step)) : 1.0;
    for (double at = origin + k * step; strict ? at < high : at <= high; k += 1.0, at = origin + k * step)
        line(pen, at);
}

static void grid_across(const GridPen *pen, double u) { grid_segment(pen, u, 0, u, pen->v_size); }

static void grid_along(const GridPen *pen, double v) { grid_segment(pen, 0, v, pen->u_size, v); }

// The line of slope sqrt 3 through (u0, the origin's v), its ends moved onto
// the view's border where they lie beyond it.
static void grid_falling(const GridPen *pen, double u0) {
    // Unclipped, the line runs from (u0 - b, 0) to (u0 + a, v_size). Each end over the border is
    // slid along the line to u = 0 or u = u_size, with v moved by sqrt 3 per unit of u.
    double u1 = u0 - pen->b, v1 = 0, u2 = u0 + pen->a, v2 = pen->v_size;
    if (u1 < 0) {
        u1 = 0;
        // On v = (u - (u0 - b)) times sqrt 3, putting u = 0 gives v = (b - u0) times sqrt 3.
        v1 = (pen->b - u0) * SQRT3;
    }
    if (u2 > pen->u_size) {
        u2 = pen->u_size;
        v2 = pen->v_size - (u0 + pen->a - pen->u_size) * SQRT3;
    }
    grid_segment(pen, u1, v1, u2, v2);
}

// The line of slope -sqrt 3 through the same points.
static void grid_rising(const GridPen *pen, double u0) {
    // This is the mirror of grid_falling. It runs from (u0 - a, v_size) down to (u0 + b, 0), with
    // each end clipped to the side border in the same way.
    double u1 = u0 - pen->a, v1 = pen->v_size, u2 = u0 + pen->b, v2 = 0;
    if (u1 < 0) {
        u1 = 0;
        v1 = pen->v_size - (pen->a - u0) * SQRT3;
    }
    if (u2 > pen->u_size) {
        u2 = pen->u_size;
        v2 = (u0 + pen->b - pen->u_size) * SQRT3;
    }
    grid_segment(pen, u1, v1, u2, v2);
}

// Rows (v_step apart times sqrt 3 / 2) and two families of slanted lines
// through the points u_step apart on the origin's row.
static void draw_triangular_grid(GridPen *pen, double u_origin, double v_origin, double u_step, double v_step) {
    // These follow from the origin row: going from v_origin to v_size moves a slope-sqrt-3 line
    // (v_size - v_origin) / sqrt 3 in u. The lines kept are those whose run can overlap 0..u_size,
    // hence the walk bounds -a..u_size + b and -b..u_size + a.
    pen->a = (pen->v_size - v_origin) / SQRT3;
    pen->b = v_origin / SQRT3;
    // Rows are sqrt 3 / 2 times v_step apart. With v_step = 40 px they are 34.64 px apart, and
    // when both steps are equal the slanted lines meet on every row, forming equilateral
    // triangles.
    walk_grid_lines(pen, v_origin, SQRT3 / 2 * v_step, 0, pen->v_size, 0, grid_along);
    walk_grid_lines(pen, u_origin, u_step, -pen->a, pen->u_size + pen->b, 0, grid_falling);
    // The walk is strict, so the rising line at u_size + a, which would meet the view only at a
    // corner, is not drawn.
    walk_grid_lines(pen, u_origin, u_step, -pen->b, pen->u_size + pen->a, 1, grid_rising);
}

static void draw_core_view_grid(CoreView *view, Figure *figure) {
    // The grid needs a host for this frame and a segment function. It is drawn straight through
    // the host with no fallback.
    if (!view->host || !view->callbacks.draw_segment) return;
    PageGrid grid;
    double spacing = 0;
    if (!get_page_grid(view->document, &grid) || !grid.visible) return;
    // The spacing the figure snaps to, not its momentary step.
    if (!get_page_grid_spacing(view->document, &spacing)) return;
    const double step_x = spacing * figure->pixels_per_cm_x;
    const double step_y = spacing * figure->pixels_per_cm_y;
    // Spacings under one pixel are skipped, as are non-finite ones; the negated comparison also
    // rejects NaN.
    if (!isfinite(step_x) || !isfinite(step_y) || !(step_x >= MINIMUM_GRID_STEP) || !(step_y >= MINIMUM_GRID_STEP))
        return;

    GridPen pen;
    zero_block(sizeof pen, &pen);
    pen.segment = view->callbacks.draw_segment;
    pen.host = view->host;
    // Only the colour and a 1-pixel pen are set; every other style field stays zero.
    memcpy(pen.style.pen_color, grid.further, sizeof pen.style.pen_color);
    pen.style.pen_size = 1;
    const double width = figure->width, height = figure->height;
    const double ox = figure->origin_x, oy = figure->origin_y;
    // Example: a 20000-pixel-wide view at a 1-pixel step would need 20000 lines, so no grid is
    // drawn at all.
    if (width / step_x > MAXIMUM_GRID_LINES || height / step_y > MAXIMUM_GRID_LINES) return;
    pen.u_size = width;
    pen.v_size = height;
    // Shape 1 is the triangular grid with horizontal rows. Shape 2 is the same grid with u and v
    // exchanged. Any other value gives the square grid.
    if (grid.shape == 1) {
        draw_triangular_grid(&pen, ox, oy, step_x, step_y);
    } else if (grid.shape == 2) {
        pen.swapped = 1;
        pen.u_size = height;
        pen.v_size = width;
        draw_triangular_grid(&pen, oy, ox, step_y, step_x);
    } else {
        // The square grid is vertical lines stepped along x, then horizontal lines stepped along
        // y, both starting from the origin.
        walk_grid_lines(&pen, ox, step_x, 0, width, 0, grid_across);
        walk_grid_lines(&pen, oy, step_y, 0, height, 0, grid_along);
    }
}

// ---------------------------------------------------------------------------
// Drawing.

int draw_core_view(CoreView *view, const PixelRect *rect, void *host, int flags) {
    // A call made while this view or its figure is already drawing returns 0 and draws nothing, so
    // a host callback cannot start a nested frame.
    if (!view) return 0;
    Figure *figure = get_core_view_figure(view);
    if (view->drawing || (figure && figure->drawing_in_progress)) return 0;
    if (!figure) return 1;
    // The redraw time is stamped from the document's clock before drawing begins.
    view->document->last_redraw = view->document->clock_ms;
    view->drawing = 1;
    // The host pointer is held only for this frame; the forwarders and the grid reach the host
    // through it, and it is cleared again before returning.
    view->host = host;
    // The grid is drawn only on the first pass and before the figure, so figure content lands on
    // top of it.
    if (flags & CORE_VIEW_DRAW_FIRST_PASS) draw_core_view_grid(view, figure);
    // Without a rectangle only the grid, if any, is drawn; the call still returns 1.
    if (rect) {
        const FigurePixelRect pixels = {rect->left, rect->top, rect->right, rect->bottom};
        draw_figure_rect(&pixels, flags, figure, view);
    }
    view->host = nullptr;
    view->drawing = 0;
    return 1;
}
