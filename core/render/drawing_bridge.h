// The drawing bridge: the one road by which the core draws. A host view makes
// a CoreView, binds it to a document, registers its 32 drawing functions and
// asks it to draw once per pass. Binding puts the view's forwarders into the
// figure's drawing slots; the renderer calls only those slots, and each
// forwarder converts the core's style into a DrawStyle and calls the host
// with the host pointer first. The view also sets the figure's view geometry,
// draws the page grid and lends the host's text-editor table to the figure.
// Coordinates handed to the host are view pixels; colours are RGBA in 0..1.
// Invariants: (1) the host pointer is set only inside draw_core_view, which
// refuses to nest; (2) while a document is bound, the figure slots point,
// segment, vector, polyline, polygon, circle, disc, rich text, text button
// and icon button are null exactly when the host left the matching function
// empty (the renderer falls back on others), and every other forwarder
// returns 0 without calling an empty host function; (3) every record and
// array handed to the host lives only for that call.
#pragma once

#include "core/base/text_editor_records.h"

#include <stdint.h>

struct CoreDocument;
struct CoreView;
struct Figure;
struct HoverDescription;
struct RichText;
struct StyleAttributes;
struct TextEditorCallbacks;

// The style handed with every host call but the tooltip.
struct DrawStyle {
    int point_shape;          // 1..8 (the point-shape keys vct .. dil), else 0
    double pen_color[4];
    int pen_size;
    int filled;
    double fill_color[4];
    uint32_t flags;           // DrawStyleFlag bits
    double depth_offset;      // pixels
    double phase_a;           // valid with DRAW_STYLE_PHASE_A
    double phase_b;           // valid with DRAW_STYLE_PHASE_B
};

// DrawStyle::flags: the display flags of the core style, bit for bit, and one
// the button forwarders add.
enum DrawStyleFlag {
    DRAW_STYLE_TANGRAM = 0x1000,          // only with bevelled blocks
    DRAW_STYLE_BLOCK_PATTERN = 0x2000,    // only with bevelled blocks
    DRAW_STYLE_PHASE_A = 0x100000,
    DRAW_STYLE_PHASE_B = 0x200000,
    DRAW_STYLE_SELECTS_CURRENT_TOOL = 0x400000,
    DRAW_STYLE_KNOWN_FLAGS = 0x7FFFFF
};

// Widget records. Four corners are eight doubles x0, y0 .. x3, y3 in pixels;
// a part's corners run (x0, y1), (x0, y0), (x1, y0), (x1, y1) of its box.
struct CalculatorKeyDrawing {
    const char *name;         // "0".."9", "CLEAR" ... ; none: not drawn
    int hovered;
    int pressed;
    double corners[8];
};

struct CalculatorDrawing {
    const char *expression;   // with its variable tags, or none
    const char *result;       // or none
    double frame[8];
    CalculatorKeyDrawing *keys;
    int key_count;            // at most 30
};

struct SliderPartDrawing {
    const char *name;         // "THUMB" or "BAR"; none: not drawn
    int hovered;
    int pressed;
    double corners[8];
};

struct SliderDrawing {
    double frame[8];
    int orientation;          // 1: the thumb moves along x
    int tick_count;
    SliderPartDrawing *parts;
    int part_count;           // at most 10
};

struct McqAreaDrawing {
    const char *name;         // "QUESTION_AREA", "RESPONSE_AREA", "RESPONSE_CHECKBOX"; none: not drawn
    int hovered;
    int pressed;              // a response: checked, inverted while pressed
    int released_by_other;    // checked while another response is pressed
    int radio;                // 1 radio buttons, 0 check boxes
    double corners[8];
    const char *text;         // or none
    const char *font_name;
    const char *font_style;
    int font_size;
};

struct McqDrawing {
    double frame[8];
    McqAreaDrawing *areas;
    int area_count;
};

// Host functions: the host pointer first, the style last; the core ignores
// their results. Points in 3D are three doubles (x, y pixels, z scaled as
// lengths); "corners" are eight doubles, announced by the count 8.
typedef int (*HostTooltipFunction)(void *host, const char *text);
typedef int (*HostBoxFunction)(void *host, double x, double y, double width, double height, const DrawStyle *style);
typedef int (*HostPointFunction)(void *host, double x, double y, const DrawStyle *style);
typedef int (*HostSegmentFunction)(void *host, double x1, double y1, double x2, double y2, const DrawStyle *style);
typedef int (*HostPolylineFunction)(void *host, int count, const double *vertices, const DrawStyle *style);
typedef int (*HostPolygonFunction)(void *host, int edge_count, const double *edges, int triangle_count,
                                   const double *triangles, int flag_count, const int *edge_flags,
                                   const DrawStyle *style);
typedef int (*HostCircleFunction)(void *host, double x, double y, double radius, const DrawStyle *style);
typedef int (*HostRichTextFunction)(void *host, const RichText *text, double x, double y, double width,
                                    double height, const DrawStyle *style);
typedef int (*HostButtonFunction)(void *host, const char *text, double x, double y, double width,
                                  double height, const DrawStyle *style);
typedef int (*HostQuadFunction)(void *host, const char *key, int count, const double *corners,
                                const DrawStyle *style);
typedef int (*HostCalculatorFunction)(void *host, const CalculatorDrawing *calculator, const DrawStyle *style);
typedef int (*HostSliderFunction)(void *host, const SliderDrawing *slider, const DrawStyle *style);
typedef int (*HostMcqFunction)(void *host, const McqDrawing *mcq, const DrawStyle *style);
typedef int (*HostRoundSolidFunction)(void *host, double x, double y, double radius, double height,
                                      const DrawStyle *style);
typedef int (*HostPoint3DFunction)(void *host, const double *point, const DrawStyle *style);
typedef int (*HostSegment3DFunction)(void *host, const double *a, const double *b, const DrawStyle *style);
typedef int (*HostTube3DFunction)(void *host, const double *point, const double *direction, double radius,
                                  const DrawStyle *style);
typedef int (*HostFaces3DFunction)(void *host, int vertex_count, const double *vertices, int triangle_count,
                                   const double *triangles, int flag_count, const int *edge_flags,
                                   const DrawStyle *style);
typedef int (*HostPreviewFunction)(void *host, const char *hint_key, int count, const double *points,
                                   const DrawStyle *style);
typedef int (*HostModelFunction)(void *host, const char *key, int count, const double *corners, double scale,
                                 const DrawStyle *style);

// The host's 32 functions in slot order; any may be empty.
struct ViewCallbacks {
    HostTooltipFunction show_tooltip;                 // 0
    HostBoxFunction draw_selection_rect;              // 1: x, y, width, height >= 0
    HostPointFunction draw_point;                     // 2
    HostSegmentFunction draw_segment;                 // 3
    HostSegmentFunction draw_vector;                  // 4: tail, head
    HostPolylineFunction draw_polyline;               // 5: 2 doubles per vertex
    HostPolygonFunction draw_polygon;                 // 6: 4 per edge, 6 per triangle, 3 flags per triangle
    HostCircleFunction draw_circle;                   // 7: outline in the pen colour
    HostCircleFunction draw_disc;                     // 8: filled in the fill colour
    HostRichTextFunction draw_rich_text;              // 9: top-left corner
    HostButtonFunction draw_text_button;              // 10: label, top-left corner
    HostButtonFunction draw_icon_button;              // 11: icon file name, top-left corner
    HostQuadFunction draw_image;                      // 12: media key
    HostQuadFunction draw_hint_image;                 // 13: hint key
    HostCalculatorFunction draw_calculator;           // 14
    HostSliderFunction draw_slider;                   // 15
    HostMcqFunction draw_mcq;                         // 16
    HostRoundSolidFunction draw_cylinder;             // 17: base centre, radius, height
    HostRoundSolidFunction draw_cone;                 // 18
    HostCircleFunction draw_sphere;                   // 19: centre, diameter
    HostPoint3DFunction draw_point_3d;                // 20
    HostSegment3DFunction draw_segment_3d;            // 21
    HostTube3DFunction draw_tube_3d;                  // 22: the direction unscaled
    HostFaces3DFunction draw_faces_3d;                // 23: 3 per vertex, 9 per triangle
    HostPreviewFunction draw_compass_preview;         // 24: 2 doubles per point
    HostPreviewFunction draw_ruler_preview;           // 25
    HostPreviewFunction draw_protractor_preview;      // 26
    HostPreviewFunction draw_set_square_preview;      // 27
    HostModelFunction draw_model;                     // 28: media key, corners, scale
    HostPointFunction draw_overlay_point;             // 29
    HostSegmentFunction draw_overlay_segment;         // 30
    HostBoxFunction draw_text_zone_frame;             // 31: bottom-left corner
};

// Owned by the host view; the document and the text-editor table are borrowed.
struct CoreView {
    CoreDocument *document;               // or none: unbound
    void *host;                           // only during draw_core_view
    ViewCallbacks callbacks;
    TextEditorCallbacks *text_editor;
    int drawing;                          // inside draw_core_view
};

// Figure drawing slots (FigureDrawCallbacks): the view first, the core's style
// last, otherwise the arguments of the matching host function, except:
// the tooltip takes the description and the pointer position; the rich text
// takes a reference to the text (nothing drawn for none); the buttons take
// their action text before the style.
typedef int (*FigureTooltipSlot)(CoreView *view, const HoverDescription *hover, double x, double y,
                                 const StyleAttributes *style);
typedef int (*FigureBoxSlot)(CoreView *view, double x, double y, double width, double height,
                             const StyleAttributes *style);
typedef int (*FigurePointSlot)(CoreView *view, double x, double y, const StyleAttributes *style);
typedef int (*FigureSegmentSlot)(CoreView *view, double x1, double y1, double x2, double y2,
                                 const StyleAttributes *style);
typedef int (*FigurePolylineSlot)(CoreView *view, int count, const double *vertices, const StyleAttributes *style);
typedef int (*FigurePolygonSlot)(CoreView *view, int edge_count, const double *edges, int triangle_count,
                                 const double *triangles, int flag_count, const int *edge_flags,
                                 const StyleAttributes *style);
typedef int (*FigureCircleSlot)(CoreView *view, double x, double y, double radius, const StyleAttributes *style);
typedef int (*FigureButtonSlot)(CoreView *view, const char *text, double x, double y, double width,
                                double height, const char *action, const StyleAttributes *style);
typedef int (*FigureQuadSlot)(CoreView *view, const char *key, int count, const double *corners,
                              const StyleAttributes *style);
typedef int (*FigureCalculatorSlot)(CoreView *view, const CalculatorDrawing *calculator,
                                    const StyleAttributes *style);
typedef int (*FigureSliderSlot)(CoreView *view, const SliderDrawing *slider, const StyleAttributes *style);
typedef int (*FigureMcqSlot)(CoreView *view, const McqDrawing *mcq, const StyleAttributes *style);
typedef int (*FigureRoundSolidSlot)(CoreView *view, double x, double y, double radius, double height,
                                    const StyleAttributes *style);
typedef int (*FigurePoint3DSlot)(CoreView *view, const double *point, const StyleAttributes *style);
typedef int (*FigureSegment3DSlot)(CoreView *view, const double *a, const double *b, const StyleAttributes *style);
typedef int (*FigureTube3DSlot)(CoreView *view, const double *point, const double *direction, double radius,
                                const StyleAttributes *style);
typedef int (*FigureFaces3DSlot)(CoreView *view, int vertex_count, const double *vertices, int triangle_count,
                                 const double *triangles, int flag_count, const int *edge_flags,
                                 const StyleAttributes *style);
typedef int (*FigurePreviewSlot)(CoreView *view, const char *hint_key, int count, const double *points,
                                 const StyleAttributes *style);
typedef int (*FigureModelSlot)(CoreView *view, const char *key, int count, const double *corners, double scale,
                               const StyleAttributes *style);

// The view rectangle of a pass in view pixels; with the y flip on, the top
// row shows the largest y in cm.
struct PixelRect {
    int top, left, bottom, right;
};

// Draw flags of draw_core_view.
enum CoreViewDrawFlag {
    CORE_VIEW_DRAW_TOOLTIP = 0x1,
    CORE_VIEW_DRAW_BUTTONS = 0x2,
    CORE_VIEW_DRAW_TEXTS = 0x4,
    CORE_VIEW_DRAW_CALCULATOR = 0x8,
    CORE_VIEW_DRAW_SLIDERS = 0x10,
    CORE_VIEW_DRAW_MCQS = 0x20,
    CORE_VIEW_DRAW_PLANE = 0x40,
    CORE_VIEW_DRAW_SOLIDS = 0x80,
    CORE_VIEW_DRAW_CORE_TRIANGLES = 0x200,
    CORE_VIEW_DRAW_CLIP_WIDGETS = 0x400,
    CORE_VIEW_DRAW_FIRST_PASS = 0x1000,   // the page grid first; rebuild the draw order
    CORE_VIEW_DRAW_LAST_PASS = 0x2000     // release the draw order; last-pass overlays
};

// Every entry returns 0 for a null view and does nothing else.
// A new unbound view; none when memory runs out.
CoreView *create_core_view(void);
// Frees the view; the figure's slots stay as they are.
int free_core_view(CoreView *view);
Figure *get_core_view_figure(CoreView *view);
// Binds the document (none unbinds) and installs the figure's slots.
int set_core_view_document(CoreView *view, CoreDocument *document);
// The 32 host functions in registration order: slots 0..16, then 29, 30, 31,
// then 17..28. The figure's slots are installed again when a document is bound.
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
    HostPreviewFunction draw_set_square_preview, HostModelFunction draw_model);
// Lends the table to the view and to the bound figure.
int set_core_view_text_editor(CoreView *view, TextEditorCallbacks *table);
// Pixels per cm of the bound figure, kept only when both are positive and finite.
int set_core_view_scale(CoreView *view, double pixels_per_cm_x, double pixels_per_cm_y);
// Stores the y flip; a pointer position is re-run through the pointer move so
// that hover and drag follow the new transform.
int set_core_view_y_flip(CoreView *view, int flag);
// Stores the view size and puts the origin at its centre (halves truncated);
// 0 for a negative size, nothing changed.
int set_core_view_size(CoreView *view, int width, int height);
// One drawing pass: stamps the document clock as the time of the last
// drawing, draws the grid first with CORE_VIEW_DRAW_FIRST_PASS, then the
// figure in the rectangle. 1 also when the drawing failed or the view is
// unbound; 0 for a nested call, which changes nothing.
int draw_core_view(CoreView *view, const PixelRect *rect, void *host, int flags);

// The core style as the host sees it: the point shape 1..8 kept (others 0),
// pen, fill and depth offset copied, the known flags copied (the block flags
// only with the bound document's bevelled blocks), each effect phase only
// with its flag. No style gives all zeros. 0 only without an output.
int convert_core_view_style(CoreView *view, const StyleAttributes *style, DrawStyle *out);
// 1 when the action text's first command is select_tool naming the document's
// current tool.
int command_selects_current_tool(CoreDocument *document, const char *action_text);
