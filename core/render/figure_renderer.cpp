// The figure renderer (see figure_renderer.h): the pass over the layers, the
// draw filter, the phases of one object with its style adjustments, and the
// overlays drawn after the objects.
#include "core/render/figure_renderer.h"

#include "core/geometry/model3_objects.h"
#include "core/geometry/plane_clipping.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/polygons.h"
#include "core/geometry/plane_outline.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_tools.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/picking.h"
#include "core/model/selection_sets.h"
#include "core/model/tool_state_queries.h"
#include "core/base/shape_records.h"
#include "core/model/visual_effects.h"
#include "core/model/text_layout.h"
#include "core/render/drawable_emitters.h"
#include "core/render/drawing_bridge.h"
#include "core/render/object_drawing.h"
#include "core/graph/graph_walk.h"
#include "core/tools/tool_state.h"
#include "core/tools/virtual_instruments.h"

#include <math.h>
#include <stdint.h>

// ---------------------------------------------------------------------------
// Objects in hidden containers: marked once per pass.

// An open-addressing set of objects, sized once for the whole figure.
struct HiddenObjectSet {
    int capacity;            // a power of two
    int count;
    FigureObject **keys;
};

static size_t hidden_slot(const HiddenObjectSet *set, const FigureObject *object) {
    uint64_t h = (uint64_t)(uintptr_t)object;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    const size_t mask = (size_t)set->capacity - 1;
    size_t i = (size_t)h & mask;
    while (set->keys[i] && set->keys[i] != object) i = (i + 1) & mask;
    return i;
}

static int hidden_holds(const HiddenObjectSet *set, const FigureObject *object) {
    return set && set->capacity && set->keys[hidden_slot(set, object)] == object;
}

// 1 when added or present; 0 when the set is full (it never is for objects of
// the figure: it holds twice their number).
static int hidden_add(HiddenObjectSet *set, FigureObject *object) {
    const size_t i = hidden_slot(set, object);
    if (set->keys[i]) return 1;
    if (2 * (set->count + 1) > set->capacity) return 0;
    set->keys[i] = object;
    ++set->count;
    return 1;
}

// The object's container, that container's container and so on: 1 when one
// of them is defined and closed, iconized or opaque, as for the pointer,
// which cannot take what such a container holds. Bounded against a chain
// that loops back on itself.
static int lies_in_hidden_container_chain(const FigureObject *object) {
    int steps = 0;
    for (FigureObject *c = object->owner_container; c && steps < 4096; c = c->owner_container, ++steps) {
        if (!is_object_defined(c)) continue;
        int closed = 0, iconized = 0, opaque = 0;
        const PickingObjectServices *services = get_picking_object_services();
        if (services->read_container_state(c, &closed, &iconized, &opaque) == 1 && (closed || iconized || opaque))
            return 1;
    }
    return 0;
}

// Marks every object in a hidden container and everything built on it, each
// once, walking forwards from the few objects that lie in containers. 0 when
// memory runs out (the set is then freed and the pass tests each object).
static int mark_hidden_objects(Figure *figure, HiddenObjectSet *set) {
    int capacity = 64;
    while (capacity < 2 * (figure->objects->count + 1) && capacity < (1 << 29)) capacity *= 2;
    set->keys = static_cast<FigureObject **>(alloc_zeroed_block(sizeof(FigureObject *) * (size_t)capacity));
    FigureObject **stack = static_cast<FigureObject **>(
        allocate_block(sizeof(FigureObject *) * (size_t)(figure->objects->count + 1)));
    set->capacity = set->keys ? capacity : 0;
    int sound = set->keys && stack;
    for (FigureObject *root = figure->objects->first; sound && root; root = root->next) {
        if (!root->owner_container || hidden_holds(set, root) || !lies_in_hidden_container_chain(root)) continue;
        int depth = 0;
        sound = hidden_add(set, root);
        stack[depth++] = root;
        while (sound && depth > 0) {
            FigureObject *current = stack[--depth];
            for (int i = 0; sound && i < current->dependant_count && current->dependants; ++i) {
                FigureObject *dependant = current->dependants[i];
                if (!dependant || hidden_holds(set, dependant)) continue;
                // Each object enters the stack once, so it never holds more than the figure.
                sound = hidden_add(set, dependant) && depth <= figure->objects->count;
                if (sound) stack[depth++] = dependant;
            }
        }
    }
    release_block(stack);
    if (!sound) {
        release_block(set->keys);
        set->keys = nullptr;
        set->capacity = 0;
    }
    return sound;
}

static int visit_ancestor(FigureObject *object, int depth, void *user_data) {
    return lies_in_hidden_container_chain(object) ? 2 : 1;
}

// One object outside a pass: its own ancestors, each once.
static int lies_in_hidden_container(Figure *figure, FigureObject *object, const HiddenObjectSet *marks) {
    if (!figure->container_count) return 0;
    if (marks) return hidden_holds(marks, object);
    return walk_object_graph(visit_ancestor, nullptr, figure, object, WALK_PARENTS) == 2;
}

// ---------------------------------------------------------------------------
// Filter.

int is_screen_widget(const FigureObject *object) {
    return object && (is_text_object(object) || is_button_object(object) || is_calculator_object(object) ||
                      is_slider_object(object) || is_mcq_object(object));
}

int needs_depth_offset(const FigureObject *object, const Figure *figure) {
    if (!object || !figure) return 0;
    if (object->flags & (STATE_TANGRAM | STATE_BLOCK_PATTERN)) return 1;
    return figure->view_3d && (is_solid_or_net_kind(object->kind) || is_facet_kind(object->kind) ||
                               is_cylinder_object(object));
}

int get_effect_visibility(const FigureObject *object, int *out_visible) {
    if (out_visible) *out_visible = 0;
    if (!object || !out_visible || !object->runtime || !object->runtime->effect_active) return 0;
    const Figure *figure = object->owner ? object->owner->owner : nullptr;
    if (!figure) return 0;
    for (int i = 0; i < figure->effect_count && figure->effects; ++i) {
        const VisualEffect &effect = figure->effects[i];
        if (!effect.active || effect.object != object) continue;
        // A hide fades the object out while it is drawn; a show has it appear
        // once it runs.
        if (effect.type == EFFECT_TIMED_HIDE) {
            *out_visible = 1;
            return 1;
        }
        if (effect.type == EFFECT_TIMED_SHOW) {
            *out_visible = object->runtime->effect_running ? 1 : 0;
            return 1;
        }
    }
    return 0;
}

static int category_switch(const DrawFilter *filter, FigureObject *object) {
    if (is_button_object(object)) return filter->buttons;
    if (is_text_object(object)) return filter->texts;
    if (is_slider_object(object)) return filter->sliders;
    if (is_mcq_object(object)) return filter->mcqs;
    if (is_calculator_object(object)) return filter->calculator;
    if (is_solid_object(object)) return filter->solids;
    return filter->plane_objects;
}

static int is_hidden_object_shown(Figure *figure, FigureObject *object) {
    int visible = 0;
    if (get_effect_visibility(object, &visible)) return 1;
    // A print or a package's picture is the page a pupil sees: the pale
    // hidden objects of the hide tools and the panel's highlight stay out.
    if (figure->drawing_for_output) return 0;
    if (object->flags & STATE_HIGHLIGHTED) return 1;
    if (figure->current_tool == TOOL_MASK) return 1;
    // The unlocked hide tool shows pale what it could show again: a pupil's
    // takes no text zone, whose hidden text would be read off the page.
    return figure->current_tool == TOOL_MASK_UNLOCKED &&
           !((object->flags & STATE_EDIT_LOCKED) && figure->modes.edit_lock_active) &&
           !(figure->modes.player_restrictions && object->kind == KIND_TEXT_FREE_TEXT_ZONE);
}

static int passes_filter(const DrawFilter *filter, Figure *figure, FigureObject *object,
                         const HiddenObjectSet *marks) {
    if (!figure || !object) return 0;
    // What a tool shows under the pointer is not the page's yet: a print or
    // a package's picture leaves it out, as the saved document does.
    if (figure->drawing_for_output && is_tool_made(object)) return 0;
    if (filter && !category_switch(filter, object)) return 0;
    if (is_group_object(object) && object->owner_group) return 0;
    if (is_tool_in_progress(figure) && is_redefinition_target(figure->tool_state, object)) return 0;
    if (!figure->drawing_for_output && is_tool_in_progress(figure) &&
        is_tool_related_object(0, figure->tool_state, object) && !is_object_picked(object) &&
        !((object->flags & STATE_GHOST) && figure->current_tool == TOOL_VIRTUAL_COMPASS && is_circle_object(object)))
        return 1;
    if (object->flags & STATE_GHOST) return 0;
    if (object->flags & STATE_HIDDEN) {
        if (!is_hidden_object_shown(figure, object)) return 0;
    } else {
        int visible = 1;
        if (get_effect_visibility(object, &visible) && !visible) return 0;
    }
    if (is_calculator_object(object) && figure->current_tool != TOOL_VIRTUAL_CALCULATOR) return 0;
    return !lies_in_hidden_container(figure, object, marks);
}

int passes_draw_filter(const DrawFilter *filter, Figure *figure, FigureObject *object) {
    return passes_filter(filter, figure, object, nullptr);
}

// ---------------------------------------------------------------------------
// Style adjustments.

// Depth offsets cycle over this many solids of a pass.
static const int DEPTH_CYCLE = 20;
// The depth step in pixels per pixel of a centimetre.
static const double DEPTH_STEP_PER_PIXEL = 0.001;

static int is_slider_or_zone(const FigureObject *object) {
    return is_slider_object(object) || is_text_zone_object(object);
}

// 1 when one of the object's links reaches an object carrying the state,
// counting sliders and text zones only when `all` is set.
static int links_to_state(const FigureObject *object, uint32_t state, int all) {
    for (int i = 0; i < get_link_count(object); ++i) {
        const FigureObject *target = get_link_target(i, object);
        if (target && (target->flags & state) && (all || !is_slider_or_zone(target))) return 1;
    }
    return 0;
}

// The calculator tool concerns the object: it is bound to the figure's
// calculator, or it is the calculator's own object.
static int is_bound_to_calculator(const Figure *figure, const FigureObject *object) {
    return figure->calculator_object && object &&
           (object == figure->calculator_object || object->calculator == figure->calculator_object);
}

static int links_to_calculator(const Figure *figure, const FigureObject *object) {
    for (int i = 0; i < get_link_count(object); ++i)
        if (is_bound_to_calculator(figure, get_link_target(i, object))) return 1;
    return 0;
}

static int links_to_tool_object(Figure *figure, const FigureObject *object) {
    for (int i = 0; i < get_link_count(object); ++i) {
        FigureObject *target = get_link_target(i, object);
        if (target && is_tool_related_object(0, figure->tool_state, target)) return 1;
    }
    return 0;
}

// The display flags that spread from linked objects to texts. A slider is
// no text, but one bound to the calculator tool's calculator shows so too.
static void spread_to_texts(Figure *figure, FigureObject *object, StyleAttributes *style) {
    const int calculator_tool = figure->current_tool == TOOL_VIRTUAL_CALCULATOR;
    if (calculator_tool && is_slider_or_zone(object) && is_bound_to_calculator(figure, object))
        style->display_flags |= DISPLAY_TOOL_RELATED;
    if (!is_text_object(object)) return;
    if (is_tool_in_progress(figure) && links_to_tool_object(figure, object))
        style->display_flags |= DISPLAY_TOOL_RELATED;
    if (calculator_tool && links_to_calculator(figure, object)) style->display_flags |= DISPLAY_TOOL_RELATED;
    if (links_to_state(object, STATE_HOVERED, calculator_tool)) style->display_flags |= DISPLAY_HOVERED;
    // A page drawn for output keeps no marks of the author's tool.
    if (figure->drawing_for_output) return;
    if (is_choose_tool(figure) && links_to_state(object, STATE_CHOSEN, 0)) style->display_flags |= DISPLAY_CHOSEN;
    if (figure->current_tool == TOOL_SELECT_SCORE && links_to_state(object, STATE_SCORE, 0))
        style->display_flags |= DISPLAY_SCORE;
}

static void adjust_depth_and_effect(FigureObject *object, DrawContext *context, StyleAttributes *style) {
    if (style->display_flags & DISPLAY_HIGHLIGHTED) style->display_flags |= DISPLAY_SELECTED;
    if (needs_depth_offset(object, context->figure)) {
        style->stamp_value = context->dash_offset;
        context->dash_counter = (context->dash_counter + 1) % DEPTH_CYCLE;
        context->dash_offset = context->dash_counter == 0 ? 0.0 : context->dash_offset + context->depth_step;
    }
    int visible = 0;
    if (get_effect_visibility(object, &visible)) style->display_flags &= ~DISPLAY_HIDDEN;
}

int get_drawing_style(FigureObject *object, DrawContext *context, StyleAttributes *style) {
    if (!object || !context || !context->figure || !style) return 0;
    Figure *figure = context->figure;
    if (!get_object_style(object, figure, style)) return 0;
    if (style->display_flags & DISPLAY_HIGHLIGHTED) style->display_flags |= DISPLAY_SELECTED;
    spread_to_texts(figure, object, style);
    if (object == figure->display.pressed_button) style->display_flags ^= DISPLAY_BUTTON_PUSHED;
    if (object->kind == KIND_LINE_EDGE_OF_POLYGON) style->display_flags &= ~DISPLAY_TOOL_PICKED;
    adjust_depth_and_effect(object, context, style);
    return 1;
}

// ---------------------------------------------------------------------------
// Phases.

static int is_shown_polygon_edge(Figure *figure, FigureObject *edge) {
    if (is_pointer_tool(figure) && (edge->flags & (STATE_HOVERED | STATE_HIGHLIGHTED))) return 1;
    return is_tool_in_progress(figure) && is_tool_related_object(0, figure->tool_state, edge);
}

static int ask_object(FigureObject *object, Figure *figure) {
    if (is_macro_object(object) || is_expression_object(object) || is_action_object(object)) return 0;
    if (is_number_object(object) && !is_slider_object(object) && !is_text_object(object)) return 0;
    if (object->kind == KIND_LINE_EDGE_OF_POLYGON && figure && !is_shown_polygon_edge(figure, object)) return 0;
    // A text is clipped by its box: one that takes the size of its content
    // gets it before the clip, or a text never laid out would stay an empty
    // box that no view shows. The text being edited keeps its box meanwhile.
    if (figure && get_drawable_type(object->kind) == DRAWABLE_TEXT && figure->edited_text != object)
        prepare_text_object_for_drawing(figure, object);
    return 1;
}

// The view rectangle as a polygon, all four edges inner when triangulated.
static int fill_view(Figure *figure, const Box2D *view, int triangulate, const StyleAttributes *style) {
    const Point2D corners[4] = {{view->xmin, view->ymin}, {view->xmax, view->ymin}, {view->xmax, view->ymax},
                                {view->xmin, view->ymax}};
    PolygonTriangle halves[2] = {{{corners[0], corners[1], corners[2]}, {0, 0, 0}},
                                 {{corners[2], corners[3], corners[0]}, {0, 0, 0}}};
    return emit_polygon(figure, 4, corners, triangulate ? 2 : 0, triangulate ? halves : nullptr, style);
}

// Phase 2: nothing of the object's outline lies in the view, which may lie
// wholly inside it.
static int draw_covering_object(FigureObject *object, DrawContext *context) {
    Figure *figure = context->figure;
    const int type = get_drawable_type(object->kind);
    const int solid = is_solid_object(object);
    if ((!has_filled_interior(object) && type != DRAWABLE_IMAGE && !solid) || is_group_object(object)) return 1;
    if (type == DRAWABLE_SECTOR || type == DRAWABLE_CONTAINER || type == DRAWABLE_CALCULATOR ||
        type == DRAWABLE_TEXT || type == DRAWABLE_TEXT_BUTTON || type == DRAWABLE_ICON_BUTTON)
        return 1;
    StyleAttributes style;
    if (!get_object_style(object, figure, &style)) return 1;
    adjust_depth_and_effect(object, context, &style);
    const int triangulate = context->options.core_triangulations;
    const Box2D &view = context->view;
    const Point2D centre = {(view.xmin + view.xmax) / 2, (view.ymin + view.ymax) / 2};
    if (type == DRAWABLE_POLYGON || type == DRAWABLE_CIRCLE || type == DRAWABLE_IMAGE) {
        PickPart part;
        clear_pick_part(&part);
        if (!pick_object_part(&view, &part, object)) return 1;
        if (part.code == PART_POLYGON_INTERIOR || part.code == PART_CIRCLE_INTERIOR)
            fill_view(figure, &view, triangulate, &style);
        else if (part.code == PART_MEDIA_INTERIOR) {
            DrawShape none;
            clear_draw_shape(&none);
            emit_object_drawable(object, &none, &style, figure, triangulate);
        }
        return 1;
    }
    const PrismData *prism = get_prism_data(object);
    const PyramidData *pyramid = prism ? nullptr : get_pyramid_data(object);
    if (prism || pyramid) {
        const SolidBase &base = prism ? prism->base : pyramid->base;
        int inside = 0;
        if (base.vertices && test_point_in_polygon(&centre, base.vertices, base.count, 0, &inside) && inside)
            emit_solid(figure, object, &style, triangulate);
        return 1;
    }
    // A 3D model stands over its frame: zoomed in within the frame, the view
    // still shows the model.
    if (type == DRAWABLE_MODEL) {
        const Model3Data *model = get_model3_data(object);
        int inside = 0;
        if (model && test_point_in_polygon(&centre, model->corners, 4, 0, &inside) && inside) {
            DrawShape none;
            clear_draw_shape(&none);
            emit_object_drawable(object, &none, &style, figure, triangulate);
        }
        return 1;
    }
    Point2D foot = {0, 0};
    double radius = 0;
    if (const SphereData *sphere = get_sphere_data(object)) {
        foot = sphere->foot;
        radius = sphere->diameter / 2;
    } else if (const CylinderData *cylinder = get_cylinder_data(object)) {
        foot = cylinder->base.centre;
        radius = cylinder->base.radius;
    } else if (const ConeData *cone = get_cone_data(object)) {
        foot = cone->base.centre;
        radius = cone->base.radius;
    } else {
        return 1;
    }
    if (hypot(centre.x - foot.x, centre.y - foot.y) <= radius) {
        DrawShape none;
        clear_draw_shape(&none);
        emit_object_drawable(object, &none, &style, figure, triangulate);
    }
    return 1;
}

// Room for the points of a cut piece: each side gives its corner and its two
// visible ends, and the view its four corners.
static int cut_capacity(int count) { return 3 * count + 4; }

// The part of a convex piece (corners in order) inside the view: its corners
// in the view, its sides' visible ends and the view's corners inside it, in
// order round their mean, into out (cut_capacity points). 0 when less than a
// triangle is left.
static int cut_piece_to_view(const Point2D *corners, int count, const Box2D *view, Point2D *out, int *out_count) {
    const Point2D low = {view->xmin, view->ymin}, high = {view->xmax, view->ymax};
    const int room = cut_capacity(count);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (is_point_in_box(&corners[i], &low, &high) == 1 && n < room) out[n++] = corners[i];
        PlaneClip clip;
        clip.count = 0;
        const Point2D &next = corners[(i + 1) % count];
        if (clip_line_to_box(&corners[i], &next, LINE_TYPE_SEGMENT, &low, &high, &clip) == 1)
            for (int k = 0; k < clip.count && n < room; ++k) out[n++] = clip.points[k];
    }
    const Point2D box[4] = {{view->xmin, view->ymin}, {view->xmax, view->ymin}, {view->xmax, view->ymax},
                            {view->xmin, view->ymax}};
    for (const Point2D &corner : box) {
        int left = 0, right = 0;
        for (int i = 0; i < count; ++i) {
            double side = 0;
            if (!line_side_distance(&corners[i], &corners[(i + 1) % count], &corner, &side)) continue;
            if (side > 0) right = 1;
            if (side < 0) left = 1;
        }
        if (!(left && right) && n < room) out[n++] = corner;
    }
    if (n < 3) return 0;
    Point2D mean = {0, 0};
    for (int i = 0; i < n; ++i) mean = Point2D{mean.x + out[i].x / n, mean.y + out[i].y / n};
    // Ordered by angle round the mean (a few dozen points at most).
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && atan2(out[j].y - mean.y, out[j].x - mean.x) <
                                     atan2(out[j - 1].y - mean.y, out[j - 1].x - mean.x);
             --j) {
            const Point2D t = out[j];
            out[j] = out[j - 1];
            out[j - 1] = t;
        }
    *out_count = n;
    return 1;
}

// A filled polygon with a corner far beyond the view, handed whole to the
// host, reaches the GL at coordinates that floats cannot place and its fill
// lands elsewhere or nowhere: each convex piece of it (the polygon, or its
// triangles) is cut to the view first. 1 when the fill was drawn so, 0 when
// the polygon goes whole (near enough, or neither convex nor triangulated).
static int emit_far_polygon_fill(FigureObject *object, const Box2D *view, const StyleAttributes *style,
                                 Figure *figure, int triangulate) {
    const Point2D *vertices = nullptr;
    int count = 0, convex = 0, regular = 0, regular_count = 0, step = 0;
    if (!style->filled || !is_polygon_kind(object->kind) || !query_polygon_vertices(object, &vertices, &count) ||
        count < 3)
        return 0;
    const Point2D low = {view->xmin, view->ymin}, high = {view->xmax, view->ymax};
    int far = 0;
    for (int i = 0; i < count && !far; ++i) far = is_far_from_box(&vertices[i], &low, &high);
    if (!far) return 0;
    query_polygon_info(object, &count, &convex, &regular, &regular_count, &step);
    if (!convex) convex = is_convex_outline(count, vertices) == 1;
    PolygonTriangle *triangles = nullptr;
    int triangle_count = 0;
    if (!convex && (!query_polygon_triangles(object, &triangles, &triangle_count) || triangle_count < 1)) {
        // No convex pieces to cut: drawn whole, as any polygon.
        release_block(triangles);
        return 0;
    }
    const int pieces = convex ? 1 : triangle_count;
    const int room = cut_capacity(convex ? count : 3);
    Point2D *cut = static_cast<Point2D *>(alloc_zeroed_block(sizeof(Point2D) * (size_t)room));
    PolygonTriangle *fan = static_cast<PolygonTriangle *>(alloc_zeroed_block(sizeof(PolygonTriangle) * (size_t)room));
    for (int k = 0; cut && fan && k < pieces; ++k) {
        int n = 0;
        const Point2D *corners = convex ? vertices : triangles[k].corner;
        if (!cut_piece_to_view(corners, convex ? count : 3, view, cut, &n)) continue;
        for (int i = 0; i + 2 < n; ++i) fan[i] = PolygonTriangle{{cut[0], cut[i + 1], cut[i + 2]}, {0, 0, 0}};
        emit_polygon(figure, n, cut, triangulate ? n - 2 : 0, triangulate ? fan : nullptr, style);
    }
    release_block(fan);
    release_block(cut);
    release_block(triangles);
    return 1;
}

static DrawObjectFunction g_draw_object_function;

void set_draw_object_function(DrawObjectFunction function) { g_draw_object_function = function; }

int draw_object(FigureObject *object, int phase, const DrawShape *shape, DrawContext *context) {
    if (g_draw_object_function) return g_draw_object_function(object, phase, shape, context);
    if (!object) return 0;
    Figure *figure = context ? context->figure : nullptr;
    if (phase == DRAW_PHASE_ASK) return ask_object(object, figure);
    if (!figure) return 1;
    if (phase == DRAW_PHASE_SHAPE) {
        if (!shape) return 1;
        StyleAttributes style;
        if (!get_drawing_style(object, context, &style)) return 1;
        const int type = get_drawable_type(object->kind);
        if (type == DRAWABLE_CALCULATOR) {
            context->deferred = object;
            return 1;
        }
        if (emit_far_polygon_fill(object, &context->view, &style, figure, context->options.core_triangulations)) {
            StyleAttributes outline = style;
            outline.filled = 0;
            emit_object_drawable(object, shape, &outline, figure, context->options.core_triangulations);
            return 1;
        }
        emit_object_drawable(object, shape, &style, figure, context->options.core_triangulations);
        return 1;
    }
    if (phase == DRAW_PHASE_OUTSIDE) return draw_covering_object(object, context);
    return 1;
}

// ---------------------------------------------------------------------------
// Overlays.

template <typename Slot>
static Slot slot_of(const Figure *figure, int index) {
    return reinterpret_cast<Slot>(figure->draw_callbacks.slots[index]);
}

static const double GUIDE_GREY[4] = {0.8, 0.8, 0.8, 1.0};
static const double GUIDE_WHITE[4] = {1.0, 1.0, 1.0, 1.0};
static const double BLACK[4] = {0.0, 0.0, 0.0, 1.0};
// The point shape of overlays whose style gives none: dit.
static const int OVERLAY_POINT_SHAPE = 7;

static int has_overlays(const PointerDisplay &d) {
    return d.point_count || d.segment_count || d.guide_point_count || d.guide_segment_count || d.tube_present ||
           d.quad_present || d.anchored_count || d.hint_key;
}

static void to_pixels_3d(const Figure *figure, const double *cm, double *out) {
    const double s = figure->zoom * figure->pixels_per_cm_x;
    figure_coord_to_pixel(const_cast<Figure *>(figure), &out[0], 'x', cm[0]);
    figure_coord_to_pixel(const_cast<Figure *>(figure), &out[1], 'y', cm[1]);
    out[2] = cm[2] * s;
}

static void draw_plane_overlays(Figure *figure, const DrawFilter *filter, const StyleAttributes *style) {
    const PointerDisplay &d = figure->display;
    CoreView *view = figure->draw_user_data;
    for (int i = 0; i < d.point_count && i < POINTER_PREVIEW_POINTS; ++i) {
        const PreviewPoint &p = d.points[i];
        const Point2D at = {p.x, p.y};
        if (!p.last_pass && filter->plane_objects) emit_point(figure, &at, style);
        FigurePointSlot overlay = slot_of<FigurePointSlot>(figure, DRAW_SLOT_OVERLAY_POINT);
        if (p.last_pass && filter->release_order && overlay) {
            double x = 0, y = 0;
            figure_coord_to_pixel(figure, &x, 'x', p.x);
            figure_coord_to_pixel(figure, &y, 'y', p.y);
            overlay(view, x, y, style);
        }
    }
    for (int i = 0; i < d.segment_count && i < POINTER_PREVIEW_SEGMENTS; ++i) {
        const PreviewSegment &s = d.segments[i];
        const Point2D a = {s.x1, s.y1}, b = {s.x2, s.y2};
        if (!s.last_pass && filter->plane_objects) emit_segment(figure, &a, &b, style);
        FigureSegmentSlot overlay = slot_of<FigureSegmentSlot>(figure, DRAW_SLOT_OVERLAY_SEGMENT);
        if (s.last_pass && filter->release_order && overlay) {
            double v[4] = {0, 0, 0, 0};
            figure_coord_to_pixel(figure, &v[0], 'x', a.x);
            figure_coord_to_pixel(figure, &v[1], 'y', a.y);
            figure_coord_to_pixel(figure, &v[2], 'x', b.x);
            figure_coord_to_pixel(figure, &v[3], 'y', b.y);
            overlay(view, v[0], v[1], v[2], v[3], style);
        }
    }
    if (!filter->plane_objects) return;
    if (d.quad_present) {
        if (d.quad_filled) {
            PolygonTriangle halves[2] = {{{d.quad[0], d.quad[1], d.quad[2]}, {1, 1, 0}},
                                         {{d.quad[2], d.quad[3], d.quad[0]}, {1, 1, 0}}};
            emit_polygon(figure, 4, d.quad, 2, halves, style);
        }
        if (slot_of<FigurePolylineSlot>(figure, DRAW_SLOT_POLYLINE)) emit_polyline(figure, 4, d.quad, style);
    }
    FigureQuadSlot hint = slot_of<FigureQuadSlot>(figure, DRAW_SLOT_HINT_IMAGE);
    if (d.hint_key && hint) {
        const double hx = d.hint_width / 2, hy = d.hint_height / 2;
        const double cm[8] = {d.hint_centre.x - hx, d.hint_centre.y - hy, d.hint_centre.x + hx, d.hint_centre.y - hy,
                              d.hint_centre.x + hx, d.hint_centre.y + hy, d.hint_centre.x - hx, d.hint_centre.y + hy};
        double v[8];
        for (int i = 0; i < 4; ++i) {
            figure_coord_to_pixel(figure, &v[2 * i], 'x', cm[2 * i]);
            figure_coord_to_pixel(figure, &v[2 * i + 1], 'y', cm[2 * i + 1]);
        }
        StyleAttributes unfilled = *style;
        unfilled.filled = 0;
        hint(view, d.hint_key, 8, v, &unfilled);
    }
}

static void draw_solid_overlays(Figure *figure, const StyleAttributes *base) {
    const PointerDisplay &d = figure->display;
    CoreView *view = figure->draw_user_data;
    StyleAttributes style = *base;
    if (FigurePoint3DSlot slot = slot_of<FigurePoint3DSlot>(figure, DRAW_SLOT_POINT_3D))
        for (int i = 0; i < d.guide_point_count && i < POINTER_GUIDE_POINTS; ++i) {
            const double cm[3] = {d.guide_points[i].x, d.guide_points[i].y, d.guide_points[i].z};
            double p[3];
            to_pixels_3d(figure, cm, p);
            copy_rgba(GUIDE_GREY, style.pen_color);
            slot(view, p, &style);
            style = *base;
        }
    if (FigureSegment3DSlot slot = slot_of<FigureSegment3DSlot>(figure, DRAW_SLOT_SEGMENT_3D))
        for (int i = 0; i < d.guide_segment_count && d.guide_segments; ++i) {
            double a[3], b[3];
            to_pixels_3d(figure, d.guide_segments + 6 * i, a);
            to_pixels_3d(figure, d.guide_segments + 6 * i + 3, b);
            copy_rgba(GUIDE_WHITE, style.pen_color);
            slot(view, a, b, &style);
            style = *base;
        }
    FigureTube3DSlot tube = slot_of<FigureTube3DSlot>(figure, DRAW_SLOT_TUBE_3D);
    if (d.tube_present && tube) {
        const double cm[3] = {d.tube_point.x, d.tube_point.y, d.tube_point.z};
        const double direction[3] = {d.tube_direction.x, d.tube_direction.y, d.tube_direction.z};
        double p[3];
        to_pixels_3d(figure, cm, p);
        copy_rgba(GUIDE_GREY, style.pen_color);
        tube(view, p, direction, d.tube_radius * figure->zoom * figure->pixels_per_cm_x, &style);
    }
}

static void draw_anchored_texts(Figure *figure, const StyleAttributes *base) {
    const PointerDisplay &d = figure->display;
    if (!slot_of<FigureRichTextSlot>(figure, DRAW_SLOT_RICH_TEXT)) return;
    StyleAttributes style = *base;
    style.display_flags = 0;
    for (int i = 0; i < d.anchored_count && d.anchored; ++i) {
        const AnchoredText &t = d.anchored[i];
        if (!t.text || !t.anchor) continue;
        Point2D position = {0, 0};
        double width = 0, height = 0;
        if (!query_text_position(t.anchor, &position) &&
            !get_picking_object_services()->read_box_frame(t.anchor, &position, &width, &height))
            continue;
        if (!is_screen_aligned_object(t.anchor)) project_figure_point(&position, figure);
        draw_text_string(&style, position.x + t.dx, position.y + t.dy, t.text, figure);
    }
}

static void draw_overlays(Figure *figure, const DrawFilter *filter) {
    if (!has_overlays(figure->display)) return;
    StyleAttributes style = figure->display.style;
    if (style.point_shape == 0) style.point_shape = OVERLAY_POINT_SHAPE;
    if (style.pen_size < 1) style.pen_size = 1;
    draw_plane_overlays(figure, filter, &style);
    if (filter->solids) draw_solid_overlays(figure, &style);
    if (filter->texts) draw_anchored_texts(figure, &style);
}

// The previews of the virtual instruments, each read into points: the tool,
// its preview, its slot, its most points and the switch its points need.
static int read_compass_preview(ToolState *tool, char **out_key, int *out_count, Point2D *out_points) {
    CompassPreview preview;
    int result = get_virtual_compass_preview(&preview, tool, out_key, out_count);
    out_points[0] = preview.centre;
    out_points[1] = preview.pencil;
    return result;
}
static int read_ruler_preview(ToolState *tool, char **out_key, int *out_count, Point2D *out_points) {
    RulerPreview preview;
    int result = get_virtual_ruler_preview(&preview, tool, out_key, out_count);
    out_points[0] = preview.start;
    out_points[1] = preview.end;
    return result;
}
static int read_protractor_preview(ToolState *tool, char **out_key, int *out_count, Point2D *out_points) {
    ProtractorPreview preview;
    int result = get_virtual_protractor_preview(tool, out_key, out_count, &preview);
    out_points[0] = preview.vertex;
    out_points[1] = preview.a;
    out_points[2] = preview.b;
    return result;
}
static int read_set_square_preview(ToolState *tool, char **out_key, int *out_count, Point2D *out_points) {
    SetSquarePreview preview;
    int result = get_virtual_triangle_draft_preview(tool, out_key, out_count, &preview);
    out_points[0] = preview.corner;
    out_points[1] = preview.second;
    return result;
}

struct InstrumentPreviewRow {
    int tool;
    int (*preview)(ToolState *tool, char **out_hint_key, int *out_count, Point2D *out_points);
    int slot;
    int points_max;
    int needs_solids;
};

static const InstrumentPreviewRow INSTRUMENT_PREVIEWS[] = {
    {TOOL_VIRTUAL_COMPASS, read_compass_preview, DRAW_SLOT_COMPASS_PREVIEW, 2, 1},
    {TOOL_VIRTUAL_RULER, read_ruler_preview, DRAW_SLOT_RULER_PREVIEW, 2, 0},
    {TOOL_VIRTUAL_PROTRACTOR, read_protractor_preview, DRAW_SLOT_PROTRACTOR_PREVIEW, 3, 0},
    {TOOL_VIRTUAL_TRIANGLE_DRAFT, read_set_square_preview, DRAW_SLOT_SET_SQUARE_PREVIEW, 2, 0},
};

static void draw_instrument_preview(Figure *figure, const DrawFilter *filter) {
    for (const InstrumentPreviewRow &row : INSTRUMENT_PREVIEWS) {
        if (figure->current_tool != row.tool) continue;
        FigurePreviewSlot slot = slot_of<FigurePreviewSlot>(figure, row.slot);
        if (!slot) return;
        char *key = nullptr;
        int count = 0;
        Point2D points[3];
        const int previewed = row.preview(figure->tool_state, &key, &count, points);
        if (!(row.needs_solids ? filter->solids : filter->plane_objects)) count = 0;
        if (previewed && key && count >= 1 && count <= row.points_max) {
            double v[6];
            for (int i = 0; i < count; ++i) {
                figure_coord_to_pixel(figure, &v[2 * i], 'x', points[i].x);
                figure_coord_to_pixel(figure, &v[2 * i + 1], 'y', points[i].y);
            }
            StyleAttributes style;
            zero_block(sizeof style, &style);
            copy_rgba(BLACK, style.pen_color);
            style.pen_size = 1;
            slot(figure->draw_user_data, key, 2 * count, v, &style);
        }
        release_block(key);
        return;
    }
}

// A back colour this dark (R + G + B) takes a white selection rectangle.
static const double DARK_BACK_SUM = 1.5;

static void draw_tooltip_and_selection(Figure *figure, const DrawFilter *filter) {
    StyleAttributes style;
    zero_block(sizeof style, &style);
    copy_rgba(BLACK, style.pen_color);
    style.pen_size = 1;
    FigureTooltipSlot tooltip = slot_of<FigureTooltipSlot>(figure, DRAW_SLOT_TOOLTIP);
    if (filter->tooltip && figure->modes.display_tooltip && tooltip) {
        const HoverDescription copy = figure->hover;
        tooltip(figure->draw_user_data, &copy, figure->pointer.x, figure->pointer.y, &style);
    }
    FigureBoxSlot rectangle = slot_of<FigureBoxSlot>(figure, DRAW_SLOT_SELECTION_RECT);
    if (filter->plane_objects && figure->pointer.rectangle && rectangle) {
        const double *back = figure->back_color;
        if (back[0] + back[1] + back[2] <= DARK_BACK_SUM) {
            const double white[4] = {1, 1, 1, 1};
            copy_rgba(white, style.pen_color);
        }
        style.display_flags = DISPLAY_SELECTED;
        const int x0 = figure->pointer.press_x, y0 = figure->pointer.press_y;
        const int x1 = figure->pointer.rectangle_x, y1 = figure->pointer.rectangle_y;
        rectangle(figure->draw_user_data, x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, fabs((double)x1 - x0),
                  fabs((double)y1 - y0), &style);
    }
}

// ---------------------------------------------------------------------------
// The pass.

// Screen widgets are offered to their clipping with a square this large
// (half side, cm) when the pass does not clip them to the view.
static const double WIDGET_HALF_SIDE = 1e8;

// Walks the copy; 0 when an object was deleted while it walked (the copy is
// then gone and what the pass remembered of the walk with it).
static int walk_order(Figure *figure, const DrawFilter *filter, const Box2D *rect, DrawContext *context) {
    const LayerDrawOrder *order = &figure->render_order;
    const Box2D widget_rect = {(rect->xmin + rect->xmax) / 2 - WIDGET_HALF_SIDE,
                               (rect->ymin + rect->ymax) / 2 - WIDGET_HALF_SIDE,
                               (rect->xmin + rect->xmax) / 2 + WIDGET_HALF_SIDE,
                               (rect->ymin + rect->ymax) / 2 + WIDGET_HALF_SIDE};
    FigureObject ***rows = order->rows;
    // The rows are read afresh at every step: a deletion releases them.
    for (int row = 0; order->rows == rows && row < order->layer_count; ++row)
        for (int j = 0; order->rows == rows && j < order->counts[row]; ++j) {
            FigureObject *object = order->rows[row] ? order->rows[row][j] : nullptr;
            if (!object || !passes_filter(filter, figure, object, context->hidden)) continue;
            const int widget_box = !filter->clip_widgets && is_screen_widget(object);
            draw_object_in_rect(object, widget_box ? &widget_rect : rect, context);
        }
    return order->rows == rows;
}

int draw_figure(Figure *figure, const DrawFilter *filter, const Box2D *rect) {
    if (!figure || !filter || !rect || !figure->objects) return 0;
    if (filter->rebuild_order) {
        release_layer_draw_order(&figure->render_order);
        get_layer_draw_order(figure, &figure->render_order);
        figure->last_drawn_rect = *rect;
    }
    DrawContext context;
    zero_block(sizeof context, &context);
    context.figure = figure;
    context.view = *rect;
    context.options = *filter;
    context.depth_step = figure->pixels_per_cm_x * figure->zoom * DEPTH_STEP_PER_PIXEL;
    HiddenObjectSet hidden = {0, 0, nullptr};
    if (figure->container_count && mark_hidden_objects(figure, &hidden)) context.hidden = &hidden;

    if (!walk_order(figure, filter, rect, &context)) context.deferred = nullptr;
    release_block(hidden.keys);
    if (filter->release_order) release_layer_draw_order(&figure->render_order);

    draw_overlays(figure, filter);
    draw_instrument_preview(figure, filter);
    if (filter->calculator && context.deferred) {
        StyleAttributes style;
        if (get_object_style(context.deferred, figure, &style)) emit_calculator(figure, context.deferred, &style);
    }
    draw_tooltip_and_selection(figure, filter);
    return 1;
}

// The draw-flag bits that make the renderer's switches, in the switches' order.
static const int g_draw_filter_bits[13] = {0x1000, 0x2000, 0x1,   0x2,   0x4,   0x10, 0x20,
                                           0x8,    0x40,   0x80,  0x100, 0x200, 0x400};

int draw_figure_rect(const FigurePixelRect *rect, int flags, Figure *figure, CoreView *view) {
    if (!rect || !figure || figure->drawing_in_progress) return 0;
    double scale_x = figure->pixels_per_cm_x * figure->zoom;
    if (scale_x == 0.0) return 0;
    double x0 = ((double)rect->x0 - figure->origin_x) / scale_x;
    double x1 = ((double)rect->x1 - figure->origin_x) / scale_x;
    double y0 = 0.0;
    double y1 = 0.0;
    if (!pixel_to_figure_coord(figure, &y0, 'y', rect->y0) ||
        !pixel_to_figure_coord(figure, &y1, 'y', rect->y1))
        return 0;
    // With the y axis up the top pixel row is the largest y: keep the box ordered.
    Box2D box = {x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0};

    int on[13];
    for (int i = 0; i < 13; ++i) on[i] = (flags & g_draw_filter_bits[i]) ? 1 : 0;
    DrawFilter filter = {on[0], on[1], on[2], on[3], on[4],  on[5], on[6],
                         on[7], on[8], on[9], on[10], on[11], on[12]};

    figure->drawing_in_progress = 1;
    figure->draw_user_data = view;
    int drawn = draw_figure(figure, &filter, &box);
    figure->draw_user_data = nullptr;
    figure->drawing_in_progress = 0;
    return drawn == 1 ? 1 : 0;
}
