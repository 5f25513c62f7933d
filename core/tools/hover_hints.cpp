// Hover hints and highlights (see hover_hints.h). The pointer-type tools look
// for the object a click would act on in passes (points, handles or lines,
// turnable pieces, groups, pieces, anything); the free-object tools look for
// the text a click would edit or the object a new label would go on. The
// handle parts are one table of rows.
#include "core/tools/hover_hints.h"
#include "core/model/pointer_state.h"

#include "core/geometry/facets.h"
#include "core/geometry/nets.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/object_styles.h"
#include "core/model/builders.h"
#include "core/model/timers.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_tools.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/base/shape_records.h"
#include "core/model/text_editing.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/calculator_object.h"
#include "core/objects/containers.h"
#include "core/objects/media_objects.h"
#include "core/objects/sliders.h"
#include "core/objects/widget_boxes.h"
#include "core/model/hover_description.h"
#include "core/tools/pick_filters.h"
#include "core/tools/drag.h"
#include "core/tools/pieces.h"
#include "core/tools/pointer_engine.h"

#include <math.h>

// Handle arrows are this long in page units and are drawn with a pen this wide; show_corner_arrows
// uses both.
static const double HANDLE_ARROW_LENGTH = 0.3;
static const double HANDLE_ARROW_PEN = 2.0;
// The rotation axis runs as a 3D segment from height 0 up to this height above the reference
// point. It is drawn with the pen size below.
static const double ROTATION_AXIS_HEIGHT = 0.8;
static const double ROTATION_AXIS_PEN = 4.0;
// The pen for a cylinder's tube and for a net face's outline or hinge.
static const double SOLID_HANDLE_PEN = 2.0;
// A calculator variable's label sits this far above its object; over a
// slider it is moved down by this share of the slider's height.
static const double VARIABLE_LABEL_GAP = 0.1;
// Example: for a slider 1.0 high, the label's dy is 0.1 + (-0.8 × 1.0) = -0.7, so the label sits
// below the slider's anchor.
static const double VARIABLE_LABEL_SLIDER_SHIFT = -0.8;
// A net face's hinge is drawn this much longer at each end.
static const double HINGE_OVERHANG = 0.25;
// Heights this close count as the top of a prism.
static const double TOP_FACE_TOLERANCE = 1e-9;

// The passes of hover_pointer_tools, in order: 0 points, 1 handles, segments or arcs, 2 rotation
// (finds nothing), 3 groups, 4 pieces, 5 anything.
enum { MOST_PASSES = 6 };

// ---------------------------------------------------------------------------
// The highlight record (its reset is in pointer_state.cpp).

static void add_highlight_point(PointerDisplay *d, Point2D at) {
    // A full preview list drops the point without a word, so the highlight is just missing.
    if (d->point_count >= POINTER_PREVIEW_POINTS) return;
    PreviewPoint &p = d->points[d->point_count++];
    p.x = at.x;
    p.y = at.y;
    p.last_pass = 1;
}

static void add_highlight_segment(PointerDisplay *d, Point2D a, Point2D b) {
    // Same cap rule as the points: once POINTER_PREVIEW_SEGMENTS are stored, further segments are
    // ignored.
    if (d->segment_count >= POINTER_PREVIEW_SEGMENTS) return;
    PreviewSegment &s = d->segments[d->segment_count++];
    s.x1 = a.x;
    s.y1 = a.y;
    s.x2 = b.x;
    s.y2 = b.y;
    s.last_pass = 1;
}

int show_rotation_highlight(Figure *figure, const Point2D *reference) {
    if (!figure || !reference) return 0;
    PointerDisplay *d = &figure->display;
    // The old hint key is freed before the copy. If the copy fails, the display has no hint key
    // and the function returns 0.
    free_and_clear(&d->hint_key);
    if (!store_string_copy("hint_view_object_rotation_axis", &d->hint_key)) return 0;
    d->hint_centre = *reference;
    // The hint box is a 1 × 1 square centred on the reference point.
    d->hint_width = d->hint_height = 1.0;
    add_highlight_point(d, *reference);
    double *axis = static_cast<double *>(allocate_block(sizeof(double) * 6));
    // If this allocation fails, the hint and the highlight point are already set, but no axis is
    // drawn.
    if (!axis) return 0;
    axis[0] = axis[3] = reference->x;
    axis[1] = axis[4] = reference->y;
    axis[2] = 0.0;
    axis[5] = ROTATION_AXIS_HEIGHT;
    // The new axis replaces the whole guide segment list rather than adding to it. Any solid or
    // net guides already there are dropped.
    release_block(d->guide_segments);
    d->guide_segments = axis;
    d->guide_segment_count = 1;
    // The axis top is added as a guide point only while there is room; the axis segment does not
    // depend on it.
    if (d->guide_point_count < POINTER_GUIDE_POINTS)
        d->guide_points[d->guide_point_count++] = {reference->x, reference->y, ROTATION_AXIS_HEIGHT};
    d->style.pen_size = ROTATION_AXIS_PEN;
    return 1;
}

// Two arrows, each 0.3 long along one of the corner's edges, ending at it.
static void show_corner_arrows(PointerDisplay *d, const Point2D corners[4], int corner) {
    // An index outside 0..3 draws nothing and leaves the pen size as it was.
    if (corner < 0 || corner > 3) return;
    Point2D q = corners[corner];
    // The corner's two neighbours in the ring are its edge ends. Example: corner 0 uses corners[3]
    // and corners[1], and corner 3 uses corners[2] and corners[0].
    const Point2D *ends[2] = {&corners[(corner + 3) % 4], &corners[(corner + 1) % 4]};
    for (const Point2D *e : ends) {
        double l = hypot(e->x - q.x, e->y - q.y);
        // A zero-length or NaN edge is skipped, which avoids dividing by zero below.
        if (!(l > 0.0)) continue;
        // Example: corner (0,0) with neighbour (2,0) gives l = 2 and from = (0.3, 0). The arrow
        // runs from (0.3, 0) to the corner.
        Point2D from = {q.x + HANDLE_ARROW_LENGTH * (e->x - q.x) / l, q.y + HANDLE_ARROW_LENGTH * (e->y - q.y) / l};
        add_highlight_segment(d, from, q);
    }
    d->style.pen_size = HANDLE_ARROW_PEN;
}

// ---------------------------------------------------------------------------
// Handles: one row per part code a press would grab.

enum HandleShow { SHOW_LINE_END, SHOW_CORNER, SHOW_HEADER };

struct HandleRow {
    int part;
    // -1 matches any part index. Otherwise only the part with this index is a handle, e.g. only
    // text corner 1.
    int sub_part;     // -1 any
    int show;
    // Picks both the header quad (quads[button]) and the hint; it also offsets
    // WIDGET_CONTAINER_REDUCE when checking for a pressed button.
    int button;       // header button 0..2
};

static const HandleRow HANDLE_ROWS[] = {
    {PART_LINE_HANDLE, -1, SHOW_LINE_END, 0},
    {PART_MEDIA_CORNER, -1, SHOW_CORNER, 0},
    {PART_TEXT_CORNER, 1, SHOW_CORNER, 0},
    {PART_CONTAINER_CORNER, 2, SHOW_CORNER, 0},
    {PART_CONTAINER_HEADER, -1, SHOW_HEADER, 0},
    {PART_CONTAINER_HEADER_SHIFT_1, -1, SHOW_HEADER, 1},
    {PART_CONTAINER_HEADER_SHIFT_2, -1, SHOW_HEADER, 2},
    {PART_SLIDER_CORNER, 2, SHOW_CORNER, 0},
};

// The first row matching the part's code and index decides the answer. Whether the row is returned
// then depends only on press_takes_handle; later rows are not tried.
static const HandleRow *find_handle_row(Figure *figure, FigureObject *object, const PickPart *part) {
    for (const HandleRow &row : HANDLE_ROWS)
        if (row.part == part->code && (row.sub_part < 0 || row.sub_part == part->index))
            // No arrows or header strip where a press would take nothing.
            return press_takes_handle(figure, object, part) ? &row : nullptr;
    return nullptr;
}

// The readers are tried in this order: box objects, containers, sliders, then media frames. The
// first one that applies gives the answer.
static int read_frame_corners(FigureObject *object, Point2D corners[4]) {
    if (read_box_object_corners(object, corners) == 1) return 1;
    if (is_container_object(object)) return read_container_box(object, corners) == 1;
    if (is_slider_object(object)) return read_slider_box(object, corners) == 1;
    char *key = nullptr;
    // The key read alongside the media frame is not needed here and is released at once.
    int ok = read_media_frame(object, corners, &key) == 1;
    release_core_text(key);
    return ok;
}

static int is_several_selected(Figure *figure, const FigureObject *object) {
    // Selected edges are taken out of the count. Example: 3 selected objects of which 1 is an edge
    // gives 2, which counts as several.
    int selected = figure->counters[COUNT_SELECTED] - figure->counters[COUNT_SELECTED_EDGES];
    return (object->flags & STATE_SELECTED) && selected > 1;
}

static int may_grab_handle(Figure *figure, FigureObject *object) {
    // A move lock blocks handles only while move locks are active in the figure.
    int locked = is_move_lock_active(figure) && is_object_move_locked(figure, object);
    // Handles are offered only by the pointer tool, never by delete, state, style or choose tools,
    // and never on a member of a multi-selection.
    return is_pointer_tool(figure) && !locked && !is_several_selected(figure, object);
}

const char *get_container_header_hint(FigureObject *container, int button) {
    int closed = 0, iconized = 0, opaque = 0;
    // A failed state read or a button outside 0..2 gives null. hover_found then falls back to
    // "this_x".
    if (read_container_state(container, &closed, &iconized, &opaque) != 1 || button < 0 || button > 2)
        return nullptr;
    // Button 0 toggles iconized, button 1 toggles closed, and button 2 toggles opaque; each hint
    // names the action a click would take.
    if (button == 0) return iconized ? "container_restore_x" : "container_reduce_x";
    if (button == 1) return closed ? "container_open_x" : "container_close_x";
    return opaque ? "container_unopacify_x" : "container_opacify_x";
}

// ---------------------------------------------------------------------------
// Pointer-type tools.

struct HoverPick {
    Point2D position;
    Box2D box;
    int count;
    FigureObject **objects;
    // Only meaningful for objects[0]; pass 5 of hover_pointer_tools reads it for that object
    // alone.
    PickPart hit_part;       // the 3D ray's hit, for the first object
};

static PickRequest hover_request(const Point2D *position, int mode, int previews) {
    PickRequest request;
    // Zeroed first so any field not set below starts at zero.
    zero_block(sizeof request, &request);
    // The request keeps a pointer to the position, not a copy. The position must outlive the pick
    // made with the request.
    request.point = position;
    request.respect_hidden = 1;
    // Without previews, the tool's own preview objects are left out of the pick.
    request.skip_tool_picks = previews ? 0 : 1;
    request.mode = mode;
    return request;
}

// Forward declared because FREE_TOOLS comes later in the file, yet hover_pick_kind needs the
// lookup.
struct FreeToolRow;
static const FreeToolRow *find_free_tool(int tool);

// Whether the tool picks interiors when no outline is under the pointer and
// whether it sees its own previews; 0 when the tool describes nothing.
static int hover_pick_kind(Figure *figure, int *out_interiors, int *out_previews) {
    *out_interiors = *out_previews = 0;
    // Free-object tools pick outlines only and never see their previews.
    if (find_free_tool(figure->current_tool)) return 1;
    if (is_calculator_tool(figure)) {
        *out_interiors = 1;
        return 1;
    }
    // This list of tools must match the dispatch in describe_hover.
    if (is_pointer_tool(figure) || is_delete_tool(figure) || is_state_tool(figure) || is_style_tool(figure) ||
        is_choose_tool(figure)) {
        *out_interiors = *out_previews = 1;
        return 1;
    }
    return 0;
}

// The outline answer, or the interior one when the outline found nothing
// and the tool picks interiors; the other array is released.
static void take_hover_answers(HoverPick *pick, PickRequest *requests, PickAnswer *answers, int count) {
    // With a single request, the outline answer is always taken. With two, the interior answer is
    // used only when the outline found nothing.
    int outline = answers[0].count > 0 || count < 2;
    pick->count = outline ? answers[0].count : answers[1].count;
    pick->objects = outline ? answers[0].objects : answers[1].objects;
    pick->hit_part = outline ? requests[0].hit_part : requests[1].hit_part;
    // The pick keeps one array. The other is released here, so whoever holds the HoverPick owns
    // just the chosen one.
    if (count > 1) release_block(outline ? answers[1].objects : answers[0].objects);
}

static void pick_under_pointer(Figure *figure, HoverPick *pick, int interiors, int previews) {
    PickRequest requests[2] = {hover_request(&pick->position, PICK_MODE_OUTLINE, previews),
                               hover_request(&pick->position, PICK_MODE_INTERIOR, previews)};
    PickAnswer answers[2] = {{0, nullptr}, {0, nullptr}};
    // Both requests are built, but only the outline one is passed when interiors is 0.
    pick_figure_objects_together(figure, interiors ? 2 : 1, requests, answers);
    take_hover_answers(pick, requests, answers, interiors ? 2 : 1);
}

// Sliders, questions and the calculator stand upright on the screen in the
// 3D view: their parts are looked for under the pointer on the screen, not
// at the page point seen there. The box to look in, made in `room` then.
static const Box2D *widget_part_box(Figure *figure, const Box2D *box, Box2D *room) {
    // In the 2D view the page box serves as is, and `room` is left untouched.
    if (!figure->view_3d) return box;
    make_pick_box(room, &figure->last_pointer_cm);
    return room;
}

// The box an object's handles are looked for in: on the screen for what
// stands upright there in the 3D view (texts, sliders), as the press takes
// them; at the page point for what lies on the page.
static const Box2D *handle_box(Figure *figure, const FigureObject *object, const Box2D *box, Box2D *room) {
    return is_screen_aligned_object(object) ? widget_part_box(figure, box, room) : box;
}

// An active button, a slider thumb or a question's answer under the pointer:
// the press is theirs.
static int is_pressable_widget(Figure *figure, FigureObject *object, const Box2D *box) {
    // Hidden or ghost widgets never take the press.
    if (object->flags & (STATE_HIDDEN | STATE_GHOST)) return 0;
    // An active button takes the press wherever it is hit; sliders and questions only on certain
    // parts.
    if (is_button_object(object) && is_button_active_in_tool(object, figure)) return 1;
    if (!is_slider_object(object) && !is_mcq_object(object)) return 0;
    Box2D upright;
    box = widget_part_box(figure, box, &upright);
    PickPart part;
    if (!pick_object_part(box, &part, object)) return 0;
    // Only slider drawn part 1 and question response parts 2 or 3 count. The result is whatever
    // show_hovered_widget reports.
    if (part.code == PART_SLIDER_DRAWN_PART && part.index == 1) return show_hovered_widget(figure, object, 1, 0);
    if (part.code == PART_MCQ_RESPONSE_PART && (part.index == 2 || part.index == 3))
        return show_hovered_widget(figure, object, part.index, part.extra);
    return 0;
}

static int find_pressable_widget(Figure *figure, HoverPick *pick) {
    // The first pressable widget in pick order wins and is marked hovered.
    for (int i = 0; i < pick->count; ++i) {
        FigureObject *object = pick->objects[i];
        if (is_pressable_widget(figure, object, &pick->box)) {
            set_object_hovered(1, object, figure);
            return 1;
        }
    }
    return 0;
}

static int is_segment_or_arc(const FigureObject *object) {
    return is_line_object(object) || is_circle_object(object);
}

static int is_piece_object(const FigureObject *object) {
    // Both conditions are needed: the object must carry a tangram or block-pattern flag and be a
    // polygon.
    return (object->flags & (STATE_TANGRAM | STATE_BLOCK_PATTERN)) && is_polygon_object(object);
}

// Pass 2: the rotation hover over a piece that can be turned. It shows the
// axis and asks for the rotation cursor, but finds nothing: the later passes
// still name the object under the pointer.
static int hover_rotation(Figure *figure, FigureObject *object, const Point2D *pointer, int *cursor) {
    if (!can_rotate_piece(figure, object)) return 0;
    Point2D reference;
    if (!get_piece_reference_point(object, figure, &reference)) return 0;
    // Holding Ctrl shows the rotation anywhere over a turnable piece; without it, the pointer must
    // be on the rotation handle.
    if (!(figure->pointer.modifiers & POINTER_MODIFIER_CTRL) &&
        !is_on_rotation_handle(figure, pointer, &reference, object))
        return 0;
    *cursor = is_object_locked_for_pointer(figure, object) ? CURSOR_DEFAULT : CURSOR_ROTATION;
    show_rotation_highlight(figure, &reference);
    return 1;
}

// The object a hint names: a text stands for what it refers to under the
// pointer.
static FigureObject *designated(Figure *figure, FigureObject *object, const Point2D *position) {
    if (is_text_object(object) && !is_button_object(object)) {
        // A text that refers to nothing at this position names itself.
        FigureObject *shown = find_text_reference_at(figure, position, object);
        if (shown) return shown;
    }
    return object;
}

static int hover_found(Figure *figure, FigureObject *object, const PickPart *part, const HandleRow *handle,
                       const Point2D *position) {
    PointerDisplay *d = &figure->display;
    const char *key = "this_x";
    // A line-end handle highlights the parent point at the grabbed end and uses the
    // "this_extremity" hint.
    if (handle && handle->show == SHOW_LINE_END) {
        key = "this_extremity";
        Point2D ends[2];
        // The end the handle sits beyond: the first for sub-part 1, else the second.
        if (object->parent_count >= 1 && query_point_position(object->parents[0], &ends[0]) &&
            (part->index == 1 || object->parent_count < 2))
            add_highlight_point(d, ends[0]);
        else if (object->parent_count >= 2 && query_point_position(object->parents[1], &ends[1]))
            add_highlight_point(d, ends[1]);
    } else if (handle && handle->show == SHOW_HEADER) {
        // The hint depends on the button and the container's state; an unreadable state keeps
        // "this_x".
        key = get_container_header_hint(object, handle->button);
        if (!key) key = "this_x";
        Point2D quads[3][4];
        if (query_container_header_quads(object, quads) == 1) {
            // Only the quad of the button under the pointer is copied into the display.
            for (int i = 0; i < 4; ++i) d->quad[i] = quads[handle->button][i];
            d->quad_present = 1;
            // The quad is filled only while the pointer is down dragging that same button.
            // Example: button 1 matches drag.widget_part WIDGET_CONTAINER_REDUCE + 1.
            int pressed = figure->pointer.pressed && figure->drag.widget_on_part &&
                          figure->drag.widget_part == WIDGET_CONTAINER_REDUCE + handle->button;
            d->quad_filled = pressed;
        }
    } else if (handle && handle->show == SHOW_CORNER) {
        Point2D corners[4];
        // Arrows are drawn only when the frame corners can be read; the hint is set either way.
        if (read_frame_corners(object, corners)) show_corner_arrows(d, corners, part->index);
    }
    FigureObject *named = designated(figure, object, position);
    // The hint names the designated object, but both it and the picked object are marked hovered.
    set_hover_info_for_object(named, figure, key, 0);
    set_object_hovered(1, object, figure);
    if (named != object) set_object_hovered(1, named, figure);
    // The finger means a click will act; a locked object keeps the default cursor even though it
    // is described.
    return is_object_locked_for_pointer(figure, object) ? CURSOR_DEFAULT : CURSOR_FINGER;
}

// ---------------------------------------------------------------------------
// Solids' height handles and net faces (pass 5): one row per part a press
// would grab.

static void add_guide_point(PointerDisplay *d, Point3D at) {
    // A full guide point list drops the point without a word.
    if (d->guide_point_count < POINTER_GUIDE_POINTS) d->guide_points[d->guide_point_count++] = at;
}

// Appends 3D segments (six doubles each) to the display's guide list.
static int add_guide_segments(PointerDisplay *d, int count, const Point3D *ends) {
    // Nothing to add counts as success, and the list is left unchanged.
    if (count <= 0) return 1;
    int total = d->guide_segment_count + count;
    // `ends` holds two points per segment. Example: 2 stored segments plus 3 new gives room for 5
    // × 6 = 30 doubles, and the new ones fill indices 12..29.
    double *grown = static_cast<double *>(reallocate_block(sizeof(double) * 6 * (size_t)total, d->guide_segments));
    // On failure, the old list and count stay as they were.
    if (!grown) return 0;
    for (int i = 0; i < count; ++i) {
        double *s = grown + 6 * (d->guide_segment_count + i);
        s[0] = ends[2 * i].x, s[1] = ends[2 * i].y, s[2] = ends[2 * i].z;
        s[3] = ends[2 * i + 1].x, s[4] = ends[2 * i + 1].y, s[5] = ends[2 * i + 1].z;
    }
    d->guide_segments = grown;
    d->guide_segment_count = total;
    return 1;
}

// The facet of the prism lying at its top, if one was built.
static FigureObject *find_top_facet(FigureObject *prism, double height) {
    for (int i = 0; i < prism->dependant_count; ++i) {
        FigureObject *facet = prism->dependants[i];
        if (!facet || facet->kind != KIND_FACET_OF_POLYHEDRON) continue;
        int n = 0, convex = 0;
        Point3D *v = nullptr;
        Point3D normal;
        if (read_facet_geometry(facet, &n, &v, &normal, &convex) != 1) continue;
        // A facet with no vertices never counts as the top.
        int top = n > 0;
        // Every vertex must lie at the given height within TOP_FACE_TOLERANCE; one vertex off it
        // rejects the facet.
        for (int k = 0; k < n && top; ++k) top = fabs(v[k].z - height) <= TOP_FACE_TOLERANCE;
        // The vertex array from read_facet_geometry is released whether or not the facet matched.
        release_block(v);
        if (top) return facet;
    }
    return nullptr;
}

static int show_prism_top(Figure *figure, FigureObject *prism) {
    PrismData *data = get_prism_data(prism);
    // At least three base vertices are needed to outline a top.
    if (!data || data->base.count < 3 || !data->base.vertices) return 0;
    int n = data->base.count;
    Point3D *ends = static_cast<Point3D *>(allocate_block(sizeof(Point3D) * 2 * (size_t)n));
    if (!ends) return 0;
    for (int i = 0; i < n; ++i) {
        // The base edges are lifted to the top height, with the last vertex joined back to the
        // first. Example: a square base gives 4 segments.
        const Point2D &a = data->base.vertices[i], &b = data->base.vertices[(i + 1) % n];
        ends[2 * i] = {a.x, a.y, data->height};
        ends[2 * i + 1] = {b.x, b.y, data->height};
    }
    int ok = add_guide_segments(&figure->display, n, ends);
    release_block(ends);
    FigureObject *facet = find_top_facet(prism, data->height);
    StyleAttributes style;
    // The top facet's style is used when it was found, else the prism's; the pen is one size
    // heavier than that style's.
    if (get_object_style(facet ? facet : prism, figure, &style) == 1) {
        for (int i = 0; i < 4; ++i) figure->display.style.pen_color[i] = style.pen_color[i];
        figure->display.style.pen_size = style.pen_size + 1;
    }
    // The result reflects only the outline; a failed style read does not change it.
    return ok;
}

static int show_pyramid_apex(Figure *figure, FigureObject *pyramid) {
    PyramidData *data = get_pyramid_data(pyramid);
    if (!data) return 0;
    add_guide_point(&figure->display, data->apex);
    return 1;
}

static int show_cone_apex(Figure *figure, FigureObject *cone) {
    ConeData *data = get_cone_data(cone);
    if (!data) return 0;
    // The apex sits straight above the base centre, at the cone's height.
    add_guide_point(&figure->display, {data->base.centre.x, data->base.centre.y, data->height});
    return 1;
}

static int show_cylinder(Figure *figure, FigureObject *cylinder) {
    CylinderData *data = get_cylinder_data(cylinder);
    if (!data) return 0;
    PointerDisplay *d = &figure->display;
    d->tube_present = 1;
    // The tube starts at the base centre on z = 0, runs along +z and takes the base radius.
    d->tube_point = {data->base.centre.x, data->base.centre.y, 0.0};
    d->tube_direction = {0.0, 0.0, 1.0};
    d->tube_radius = data->base.radius;
    d->style.pen_size = SOLID_HANDLE_PEN;
    return 1;
}

static int show_sphere_centre(Figure *figure, FigureObject *sphere) {
    SphereData *data = get_sphere_data(sphere);
    if (!data) return 0;
    // The centre sits above the foot point, raised by half the diameter.
    add_guide_point(&figure->display, {data->foot.x, data->foot.y, data->diameter / 2});
    return 1;
}

struct SolidHandleRow {
    int kind;
    int part;
    // -1 matches any part index, otherwise only that index. Example: the prism shows its top only
    // for rim part 1.
    int sub_part;     // -1 any
    int (*show)(Figure *figure, FigureObject *solid);
};

static const SolidHandleRow SOLID_HANDLES[] = {
    {KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER, PART_CYLINDER_RIM, 1, show_cylinder},
    {KIND_CONE_BY_CIRCLE_AND_A_NUMBER, PART_CONE_APEX, -1, show_cone_apex},
    {KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, PART_PRISM_RIM, 1, show_prism_top},
    {KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER, PART_PYRAMID_APEX, -1, show_pyramid_apex},
    {KIND_SPHERE_BY_POINT_AND_A_NUMBER, PART_SPHERE_POLE, 1, show_sphere_centre},
};

// A net face: its outline when it is the root face or the net is selected,
// else its hinge lengthened at both ends (a hinge of no length shows nothing).
static int show_net_facet(Figure *figure, FigureObject *facet) {
    // The net is the facet's first parent; a facet without parents, or whose first parent is not a
    // free net, shows nothing.
    FigureObject *net = facet->parent_count > 0 && facet->parents ? facet->parents[0] : nullptr;
    int id = -1, root = -1;
    if (!net || net->kind != KIND_NET_FREE || get_facet_index(facet, &id) != 1) return 0;
    // When the root face id can't be read, root stays -1 and only a selected net shows the
    // outline.
    read_net_root_face_id(net, &root);
    PointerDisplay *d = &figure->display;
    d->style.pen_size = SOLID_HANDLE_PEN;
    if (id == root || (net->flags & STATE_SELECTED)) {
        int n = 0, convex = 0;
        Point3D *v = nullptr;
        Point3D normal;
        if (read_facet_geometry(facet, &n, &v, &normal, &convex) != 1) return 0;
        Point3D *ends = static_cast<Point3D *>(allocate_block(sizeof(Point3D) * 2 * (size_t)n));
        // A failed allocation skips the loop and returns 0; v is still released below.
        int ok = ends != nullptr;
        for (int i = 0; ok && i < n; ++i) {
            ends[2 * i] = v[i];
            ends[2 * i + 1] = v[(i + 1) % n];
        }
        if (ok) ok = add_guide_segments(d, n, ends);
        release_block(ends);
        release_block(v);
        return ok;
    }
    Point3D a, b, normal;
    // The hinge comes back as b then a in argument order, and u points from a to b.
    if (read_net_face_hinge(net, &b, &a, id, &normal) != 1) return 0;
    Point3D u = {b.x - a.x, b.y - a.y, b.z - a.z};
    double length = sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (!(length > 0.0) || !isfinite(length)) return 0;
    // k is the overhang as a share of the hinge. Example: a hinge 2 long gives k = 0.125, so each
    // end moves out 0.25 and the shown hinge is 2.5 long.
    double k = HINGE_OVERHANG / length;
    Point3D ends[2] = {{a.x - k * u.x, a.y - k * u.y, a.z - k * u.z}, {b.x + k * u.x, b.y + k * u.y, b.z + k * u.z}};
    return add_guide_segments(d, 1, ends);
}

int show_solid_handle(Figure *figure, FigureObject *object, const PickPart *part) {
    if (!figure || !object || !part) return 0;
    if (object->kind == KIND_FACET_OF_NET)
        return part->code == PART_FACET_INTERIOR && show_net_facet(figure, object);
    FigureObject *height = object->parent_count >= 2 && object->parents ? object->parents[1] : nullptr;
    // Every other solid needs a free number as its second parent; any other kind shows no handle.
    if (!height || height->kind != KIND_NUMBER_FREE) return 0;
    for (const SolidHandleRow &row : SOLID_HANDLES)
        if (row.kind == object->kind && row.part == part->code && (row.sub_part < 0 || row.sub_part == part->index))
            return row.show(figure, object);
    return 0;
}

static int hover_pointer_tools(Figure *figure, HoverPick *pick) {
    // A pressable widget under the pointer takes precedence over every pass.
    if (find_pressable_widget(figure, pick)) return CURSOR_WIDGET_PRESSED;
    int modifiers = figure->pointer.modifiers;
    const int style_tool = is_style_tool(figure);
    int rotation_cursor = 0;
    // Passes run in full order over the whole pick list. An object found in an earlier pass wins
    // over one that comes earlier in pick order but belongs to a later pass.
    for (int pass = 0; pass < MOST_PASSES; ++pass) {
        for (int i = 0; i < pick->count; ++i) {
            FigureObject *object = pick->objects[i];
            // The tool's pick filter, with the modifiers held, removes objects from every pass.
            if (!passes_tool_pick_filter(figure, object, modifiers)) continue;
            PickPart part;
            zero_block(sizeof part, &part);
            Box2D room;
            const HandleRow *handle = nullptr;
            switch (pass) {
            case 0:
                if (!is_point_object(object)) continue;
                break;
            case 1:
                if (may_grab_handle(figure, object) &&
                    pick_object_part(handle_box(figure, object, &pick->box, &room), &part, object))
                    handle = find_handle_row(figure, object, &part);
                // Without a handle, only segments and arcs pass; a handle on any object lets it
                // through.
                if (!handle && !is_segment_or_arc(object)) continue;
                break;
            case 2:
                // Only passes 0 and 1 returning nothing lead here. The first turnable piece sets
                // the rotation cursor, and its axis shows while later passes go on to name an
                // object.
                if (!rotation_cursor) hover_rotation(figure, object, &pick->position, &rotation_cursor);
                continue;
            case 3:
                if (!is_group_object(object)) continue;
                break;
            case 4:
                // A style tool's click has no pass for pieces: it restyles
                // the topmost object it accepts, and the hint names that.
                if (style_tool || !is_piece_object(object)) continue;
                break;
            default:
                // The first hit's part: a solid's height handle or a net face.
                if (i == 0 && may_grab_handle(figure, object)) show_solid_handle(figure, object, &pick->hit_part);
                break;
            }
            int cursor = hover_found(figure, object, &part, handle, &pick->position);
            // A rotation cursor set in pass 2 overrides the finger or default cursor from
            // hover_found.
            return rotation_cursor ? rotation_cursor : cursor;
        }
    }
    // Nothing found: the rotation cursor if one was set, else the default.
    return rotation_cursor ? rotation_cursor : CURSOR_DEFAULT;
}

// ---------------------------------------------------------------------------
// Free-object tools: the kind a click would create and the texts each edits.

struct FreeToolRow {
    int tool;
    int new_kind;                 // the object a click creates
    // Answers whether the tool edits this text. It may set out_shown to the object the text
    // displays, which the hint then names; otherwise out_shown is left unchanged.
    int (*edits)(Figure *figure, FigureObject *text, FigureObject **out_shown);
};

static int shows_number(FigureObject *text, FigureObject **out, int timer) {
    FigureObject *number = nullptr;
    if (!get_displayed_number(text, &number) || !number) return 0;
    // Timers and plain numbers are kept apart. Example: the free-number tool (timer 0) skips a
    // text showing a timer, and the timer tool skips plain numbers.
    int is_timer = is_timer_object(number) ? 1 : 0;
    if (is_timer != timer) return 0;
    *out = number;
    return 1;
}

static int edits_any_text(Figure *figure, FigureObject *text, FigureObject **out) {
    if (!is_text_object(text) || is_button_object(text)) return 0;
    FigureObject *shown = nullptr;
    // Every text except a button is editable by the text tool; a displayed number or expression,
    // if any, becomes the named object.
    if (get_displayed_number(text, &shown) || get_displayed_expression(text, &shown)) *out = shown;
    return 1;
}

static int edits_button(Figure *figure, FigureObject *text, FigureObject **out) {
    // Only button texts; out is never set, so the hint names the button itself.
    return text->kind == KIND_BUTTON_TEXT;
}

static int edits_number(Figure *figure, FigureObject *text, FigureObject **out) {
    return is_text_object(text) && shows_number(text, out, 0);
}

static int edits_timer(Figure *figure, FigureObject *text, FigureObject **out) {
    return is_text_object(text) && shows_number(text, out, 1);
}

static int edits_expression(Figure *figure, FigureObject *text, FigureObject **out) {
    FigureObject *shown = nullptr;
    if (!is_text_object(text) || !get_displayed_expression(text, &shown) || !shown) return 0;
    *out = shown;
    return 1;
}

static const FreeToolRow FREE_TOOLS[] = {
    {TOOL_TEXT, KIND_TEXT_FREE, edits_any_text},
    {TOOL_BUTTON, KIND_BUTTON_TEXT, edits_button},
    {TOOL_FREE_NUMBER, KIND_NUMBER_FREE, edits_number},
    {TOOL_FREE_TIMER, KIND_NUMBER_FREE_SYMBOLIC, edits_timer},
    {TOOL_EXPRESSION, KIND_EXPRESSION, edits_expression},
};

// Returns null for any tool not in FREE_TOOLS; hover_pick_kind and describe_hover both rely on
// this to tell the free-object tools apart.
static const FreeToolRow *find_free_tool(int tool) {
    for (const FreeToolRow &row : FREE_TOOLS)
        if (row.tool == tool) return &row;
    return nullptr;
}

// The glued text labelling the object, if any.
static FigureObject *find_object_label(FigureObject *object) {
    for (int i = 0; i < object->dependant_count; ++i) {
        FigureObject *label = object->dependants[i];
        FigureObject *owner = nullptr;
        // The first glued text among the dependants whose owner is this same object counts;
        // dependants that are null are skipped.
        if (label && label->kind == KIND_TEXT_GLUE && get_label_owner(label, &owner) && owner == object) return label;
    }
    return nullptr;
}

static int is_edit_locked_now(Figure *figure, const FigureObject *object) {
    // A lock counts only while edit locks are active in the figure.
    return object && is_edit_lock_active(figure) && (object->flags & STATE_EDIT_LOCKED);
}

int find_text_tool_label(Figure *figure, FigureObject *object, FigureObject **out_label) {
    if (out_label) *out_label = nullptr;
    if (!figure || !object || !out_label) return 0;
    // Polygon edges, solids and texts never take a label from the text tool.
    if (object->kind == KIND_LINE_EDGE_OF_POLYGON || is_solid_object(object) || is_text_object(object)) return 0;
    FigureObject *label = find_object_label(object);
    // A locked label is treated as absent, so the answer then depends on whether a new label could
    // be made.
    if (label && is_edit_locked_now(figure, label)) label = nullptr;
    // The probe creates a label and takes it back; it answers 0 for an
    // object whose label (a locked one) already exists.
    if (!label && !can_carry_new_label(figure, object)) return 0;
    *out_label = label;
    return 1;
}

// The text tool over an object that can carry a label: the label it has, or
// a new one.
static int hover_label_anchor(Figure *figure, HoverPick *pick) {
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < pick->count; ++i) {
            FigureObject *object = pick->objects[i];
            // Pass 0 takes only points and pass 1 only non-points, so a point under the pointer
            // wins over any other object.
            if ((pass == 0) != (is_point_object(object) != 0)) continue;
            FigureObject *label = nullptr;
            if (!find_text_tool_label(figure, object, &label)) continue;
            if (label) {
                set_hover_info_for_object(label, figure, "edit_x", 0);
                set_object_hovered(1, label, figure);
            } else {
                // No label yet: the hint describes a new glued text rather than a given object.
                set_hover_info("edit_x", figure, KIND_TEXT_GLUE, 1);
            }
            set_object_hovered(1, object, figure);
            return 1;
        }
    return 0;
}

static int hover_free_object_tools(Figure *figure, HoverPick *pick, const FreeToolRow *row) {
    // The creation hint is set first so it stays when nothing below replaces it; a pressable
    // widget clears it again.
    set_hover_info("edit_x", figure, row->new_kind, 1);
    if (find_pressable_widget(figure, pick)) {
        clear_hover_info(figure);
        return CURSOR_WIDGET_PRESSED;
    }
    FigureObject *edited = get_edited_text_object(figure);
    if (edited) {
        for (int i = 0; i < pick->count; ++i) {
            // Only the text being edited gets the resize or caret behaviour here.
            if (pick->objects[i] != edited) continue;
            PickPart part;
            Box2D room;
            // Text corner 1 of a resizable edited text shows arrows and the finger; anywhere else
            // on the text shows the edit cursor.
            if (is_text_resizable(-1, figure, edited) &&
                pick_object_part(handle_box(figure, edited, &pick->box, &room), &part, edited) &&
                part.code == PART_TEXT_CORNER && part.index == 1) {
                Point2D corners[4];
                if (read_box_object_corners(edited, corners) == 1)
                    show_corner_arrows(&figure->display, corners, part.index);
                return CURSOR_FINGER;
            }
            return CURSOR_TEXT_EDIT;
        }
        // A free text being edited takes references to numbers.
        if (row->tool == TOOL_TEXT && edited->kind == KIND_TEXT_FREE) {
            for (int i = 0; i < pick->count; ++i) {
                FigureObject *object = pick->objects[i];
                FigureObject *number = is_number_object(object) ? object : nullptr;
                if (!number && is_text_object(object)) get_displayed_number(object, &number);
                if (!number) continue;
                set_hover_info_for_object(number, figure, "edit_include_x", 0);
                set_object_hovered(1, number, figure);
                return CURSOR_FINGER;
            }
        }
        // A one-shot tool with a text in edit neither offers other texts nor a label.
        if (figure->tool_parameters.one_shot) {
            clear_hover_info(figure);
            return CURSOR_DEFAULT;
        }
    }
    for (int i = 0; i < pick->count; ++i) {
        FigureObject *text = pick->objects[i];
        FigureObject *shown = nullptr;
        if (!row->edits(figure, text, &shown)) continue;
        // An edit lock on either the text or the object it shows skips the text.
        if (is_edit_locked_now(figure, text) || is_edit_locked_now(figure, shown)) continue;
        FigureObject *named = shown ? shown : text;
        set_hover_info_for_object(named, figure, "edit_x", 0);
        set_object_hovered(1, named, figure);
        return CURSOR_TEXT_EDIT;
    }
    // The text tool: a label on the point or object under the pointer.
    if (row->tool == TOOL_TEXT) hover_label_anchor(figure, pick);
    return CURSOR_TEXT_TOOL;
}

// ---------------------------------------------------------------------------
// Calculator tool.

// The hint of a calculator key a click would press; none for the others.
static const char *calculator_key_hint(Figure *figure, FigureObject *calculator, int key, int *cursor) {
    // The result key hints only when a drop is possible, and then switches the cursor.
    if (key == CALCULATOR_KEY_RESULT) {
        if (can_drop_calculator_result(figure, calculator, nullptr)) {
            *cursor = CURSOR_RESULT_OPEN;
            return "calculator_dragdrop_ready";
        }
        return nullptr;
    }
    if (key == CALCULATOR_KEY_CLOSE) return "calculator_close";
    if (key == CALCULATOR_KEY_DISPLAY_MODE) {
        const CalculatorData *data = get_calculator_data(calculator);
        // The hint offers the other display mode: a calculator showing values offers the algebraic
        // mode, and otherwise the numerical one.
        return data && data->config.value_display ? "calculator_select_display_algebraic"
                                                  : "calculator_select_display_numerical";
    }
    // Other keys get no hint, and the caller keeps the finger cursor.
    return nullptr;
}

// The number a click would hand the calculator: a number, a text's referenced
// number or a label's owner, defined and with a valid value.
static FigureObject *number_for_calculator(Figure *figure, FigureObject *object, const Point2D *position) {
    FigureObject *number = nullptr;
    if (is_number_object(object))
        number = object;
    else if (is_text_object(object))
        number = find_text_reference_at(figure, position, object);
    // A label that shows a number refers to it wherever it is pointed at.
    if (!number && object->kind == KIND_TEXT_GLUE && !get_displayed_number(object, &number))
        get_label_owner(object, &number);
    // Undefined numbers and numbers without a valid value are never offered.
    if (!number || !is_number_object(number) || !is_object_defined(number) || !is_number_value_valid(number))
        return nullptr;
    return number;
}

// The first number under the pointer that the calculator tool's calculator
// would take; none while the calculator shows a result.
static FigureObject *first_calculator_number(Figure *figure, HoverPick *pick) {
    FigureObject *calculator = figure->calculator_object;
    // Without a calculator, or while it accepts no input, nothing is offered.
    if (!calculator || !is_calculator_accepting_input(calculator)) return nullptr;
    for (int i = 0; i < pick->count; ++i) {
        FigureObject *number = number_for_calculator(figure, pick->objects[i], &pick->position);
        if (number) return number;
    }
    return nullptr;
}

// The number a click of the calculator tool puts into its calculator, by the
// same rules as the hint that offers it: a widget or a calculator under the
// pointer takes the click.
static FigureObject *offered_calculator_number(Figure *figure, HoverPick *pick) {
    for (int i = 0; i < pick->count; ++i)
        if (is_pressable_widget(figure, pick->objects[i], &pick->box) || is_calculator_object(pick->objects[i]))
            return nullptr;
    return first_calculator_number(figure, pick);
}

FigureObject *find_calculator_number_at(Figure *figure, const Point2D *position) {
    if (!figure || !figure->objects || !position || !is_calculator_tool(figure)) return nullptr;
    HoverPick pick;
    zero_block(sizeof pick, &pick);
    pick.position = *position;
    make_pick_box(&pick.box, &pick.position);
    // Picks with interiors but without previews.
    pick_under_pointer(figure, &pick, 1, 0);
    FigureObject *number = offered_calculator_number(figure, &pick);
    // The pick array is released; the returned number is one of the figure's objects and is not
    // owned by the caller.
    release_block(pick.objects);
    return number;
}

static int hover_calculator_tool(Figure *figure, HoverPick *pick) {
    if (find_pressable_widget(figure, pick)) return CURSOR_WIDGET_PRESSED;
    for (int i = 0; i < pick->count; ++i) {
        FigureObject *calculator = pick->objects[i];
        if (!is_calculator_object(calculator)) continue;
        int cursor = CURSOR_FINGER;
        PickPart part;
        const char *key = nullptr;
        Box2D upright;
        // In the 3D view the keys are looked for under the pointer on the screen, as with other
        // upright widgets.
        if (pick_object_part(widget_part_box(figure, &pick->box, &upright), &part, calculator) &&
            part.code == PART_CALCULATOR_KEY) {
            // The key index is recorded both for the pointer and for the display's highlight.
            figure->pointer.calculator_part = part.index;
            figure->display.hovered_calculator_part = part.index;
            key = calculator_key_hint(figure, calculator, part.index, &cursor);
        }
        // Without a key hint the calculator is still marked hovered, with the finger cursor.
        if (key) set_hover_info_for_object(calculator, figure, key, 0);
        set_object_hovered(1, calculator, figure);
        return cursor;
    }
    FigureObject *number = first_calculator_number(figure, pick);
    if (!number) return CURSOR_DEFAULT;
    // A free variable slot gives the insert hint; otherwise the hint says the calculator would be
    // initialized with the number.
    int insertable = check_calculator_variable_slot(number, figure->calculator_object) == 1;
    set_hover_info_for_object(number, figure, insertable ? "calculator_insert_x" : "calculator_initialize_with_x", 0);
    set_object_hovered(1, number, figure);
    return CURSOR_FINGER;
}

// The objects that show a variable: a slider itself, else the texts that
// display it.
static int shows_variable(const FigureObject *object) {
    // Hidden and ghost objects never show a variable.
    return (is_slider_object(object) || is_text_object(object)) && !(object->flags & (STATE_HIDDEN | STATE_GHOST));
}

static int add_variable_label(Figure *figure, FigureObject *anchor, char letter) {
    PointerDisplay *d = &figure->display;
    AnchoredText *grown = static_cast<AnchoredText *>(
        reallocate_block(sizeof(AnchoredText) * (size_t)(d->anchored_count + 1), d->anchored));
    if (!grown) return 0;
    d->anchored = grown;
    // The label is the letter in parentheses, e.g. "(a)".
    char text[4] = {'(', letter, ')', '\0'};
    AnchoredText *label = &d->anchored[d->anchored_count];
    label->text = duplicate_text(text);
    if (!label->text) return 0;
    label->anchor = anchor;
    label->dx = 0.0;
    Point2D position;
    double width = 0.0, height = 0.0;
    if (is_slider_object(anchor)) {
        read_slider_size(anchor, &width, &height);
        label->dy = VARIABLE_LABEL_GAP + VARIABLE_LABEL_SLIDER_SHIFT * height;
    } else {
        read_box_object_frame(anchor, &position, &width, &height);
        // Other anchors get the label just above their frame. Example: a frame 0.5 high gives dy =
        // 0.6.
        label->dy = height + VARIABLE_LABEL_GAP;
    }
    ++d->anchored_count;
    return 1;
}

int outline_calculator_variables(Figure *figure) {
    FigureObject *calculator = figure ? figure->calculator_object : nullptr;
    const CalculatorData *data = get_calculator_data(calculator);
    // Returns 0 only when there is no calculator data; otherwise 1 even if nothing was marked.
    if (!data) return 0;
    for (int v = 0; v < data->variable_count && data->variables; ++v) {
        FigureObject *bound = data->variables[v];
        if (!bound) continue;
        FigureObject *first = nullptr;
        // A visible slider or text bound to the variable is itself marked and becomes the label
        // anchor.
        if (shows_variable(bound)) {
            set_object_hovered(1, bound, figure);
            first = bound;
        }
        for (int i = 0; i < bound->dependant_count; ++i) {
            FigureObject *text = bound->dependants[i];
            FigureObject *shown = nullptr;
            // Only dependant texts showing exactly this variable are marked; the first becomes the
            // anchor when the variable itself showed nothing.
            if (!shows_variable(text) || !get_displayed_number(text, &shown) || shown != bound) continue;
            set_object_hovered(1, text, figure);
            if (!first) first = text;
        }
        // Letters follow the variable's index: variable 0 gets "(a)" and variable 2 gets "(c)". No
        // letters are drawn while the calculator shows values.
        if (first && !data->config.value_display) add_variable_label(figure, first, (char)('a' + v));
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Entry.

static void hover_position(Figure *figure, HoverPick *pick) {
    // The page position comes from the pointer's pixels, and the pick box is built around it.
    pixel_to_figure_coord(figure, &pick->position.x, 'x', figure->pointer.x);
    pixel_to_figure_coord(figure, &pick->position.y, 'y', figure->pointer.y);
    make_pick_box(&pick->box, &pick->position);
}

// The description for the tool from the pick made.
static int describe_hover(Figure *figure, HoverPick *pick) {
    int cursor = CURSOR_DEFAULT;
    // The dispatch order and tool list match hover_pick_kind; a tool outside them keeps the
    // default cursor.
    const FreeToolRow *free_tool = find_free_tool(figure->current_tool);
    if (free_tool)
        cursor = hover_free_object_tools(figure, pick, free_tool);
    else if (is_calculator_tool(figure))
        cursor = hover_calculator_tool(figure, pick);
    else if (is_pointer_tool(figure) || is_delete_tool(figure) || is_state_tool(figure) ||
             is_style_tool(figure) || is_choose_tool(figure))
        cursor = hover_pointer_tools(figure, pick);
    // The pick array is released here in every case, so describe_hover owns it once called.
    release_block(pick->objects);
    return cursor;
}

int update_pointer_hover(Figure *figure) {
    if (!figure || !figure->objects) return CURSOR_DEFAULT;
    HoverPick pick;
    zero_block(sizeof pick, &pick);
    hover_position(figure, &pick);
    int interiors = 0, previews = 0;
    // A tool that describes nothing returns before any pick is made.
    if (!hover_pick_kind(figure, &interiors, &previews)) return CURSOR_DEFAULT;
    pick_under_pointer(figure, &pick, interiors, previews);
    return describe_hover(figure, &pick);
}

int make_hover_requests(Figure *figure, const Point2D *position, PickRequest *out_requests) {
    if (!figure || !position || !out_requests) return 0;
    int interiors = 0, previews = 0;
    if (!hover_pick_kind(figure, &interiors, &previews)) return 0;
    out_requests[0] = hover_request(position, PICK_MODE_OUTLINE, previews);
    out_requests[1] = hover_request(position, PICK_MODE_INTERIOR, previews);
    // The requests point at the caller's position, which must stay valid until they are answered.
    // Only the first request is meant to be used when 1 is returned.
    return interiors ? 2 : 1;
}

int update_pointer_hover_with_picks(Figure *figure, PickRequest *requests, PickAnswer *answers, int count) {
    if (!figure || !figure->objects || !requests || !answers || count < 1) return CURSOR_DEFAULT;
    HoverPick pick;
    zero_block(sizeof pick, &pick);
    // The position is taken again from the pointer's pixels; the requests' point is not read.
    hover_position(figure, &pick);
    take_hover_answers(&pick, requests, answers, count);
    // The arrays now belong to the pick and are released by describe_hover; clearing the answers
    // keeps the caller from releasing them a second time.
    for (int i = 0; i < count; ++i) answers[i] = PickAnswer{0, nullptr};
    return describe_hover(figure, &pick);
}
