// Picking and the view transform (see picking.h). A pick walks the figure's
// cached layer draw order from the top down: first a 3D ray pass over the
// solids, then the plane pass over everything else. The test for hidden
// containers visits each object at most once per pick, however many paths
// lead to it through shared parents.
#include "core/objects/containers.h"
#include "core/model/picking.h"

#include "core/geometry/circles.h"
#include "core/geometry/lines.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/point_objects.h"
#include "core/graph/kind_rows.h"
#include "core/base/pick_table.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"
#include "core/objects/media_objects.h"
#include "core/objects/widget_boxes.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>

// ---------------------------------------------------------------------------
// Services.

static const PickingObjectServices g_default_services = {
    read_container_state,
    read_box_object_frame,
    read_media_frame,
    read_model3_frame,
};
static PickingObjectServices g_services = g_default_services;

int set_picking_object_services(const PickingObjectServices *services) {
    if (!services) {
        g_services = g_default_services;
        return 1;
    }
    if (!services->read_container_state || !services->read_box_frame ||
        !services->read_media_frame || !services->read_model3_frame)
        return 0;
    g_services = *services;
    return 1;
}

const PickingObjectServices *get_picking_object_services(void) { return &g_services; }

// ---------------------------------------------------------------------------
// View transform.

static double scale_x(const Figure *figure) { return figure->zoom * figure->pixels_per_cm_x; }
static double scale_y(const Figure *figure) { return figure->zoom * figure->pixels_per_cm_y; }

int pixel_to_figure_coord(Figure *figure, double *out_value, int axis, int pixel) {
    if (!out_value) return 0;
    *out_value = 0.0;
    if (!figure) return 0;
    if (axis == 'x') {
        if (scale_x(figure) == 0.0) return 0;
        // In doubles: a file may place the origin more than an int away
        // from the pixel.
        *out_value = ((double)pixel - figure->origin_x) / scale_x(figure);
        return 1;
    }
    if (axis != 'y' || scale_y(figure) == 0.0) return 0;
    *out_value = figure->y_flip ? ((double)figure->origin_y - pixel) / scale_y(figure)
                                : ((double)pixel - figure->origin_y) / scale_y(figure);
    return 1;
}

int figure_coord_to_pixel(Figure *figure, double *out_value, int axis, double cm) {
    if (!out_value) return 0;
    *out_value = 0.0;
    if (!figure) return 0;
    if (axis == 'x') {
        *out_value = scale_x(figure) * cm + figure->origin_x;
        return 1;
    }
    if (axis != 'y') return 0;
    *out_value = figure->y_flip ? figure->origin_y - scale_y(figure) * cm
                                : figure->origin_y + scale_y(figure) * cm;
    return 1;
}

// A pixel coordinate truncated toward zero; 0 when it is not finite or does
// not fit a whole pixel.
static int truncate_pixel(double value, int *out_pixel) {
    *out_pixel = 0;
    if (!isfinite(value) || value >= (double)INT_MAX || value <= (double)INT_MIN) return 0;
    *out_pixel = (int)value;
    return 1;
}

int screen_to_figure_pixel(int *out_x, Figure *figure, int *out_y, int pixel_x, int pixel_y) {
    if (out_x) *out_x = 0;
    if (out_y) *out_y = 0;
    if (!out_x || !out_y || !figure) return 0;
    int x = pixel_x;
    int y = pixel_y;
    if (!figure->view_3d) {
        figure->last_ray_near = Point3D{0, 0, 0};
        figure->last_ray_far = Point3D{0, 0, 0};
    } else {
        Point3D near_point = {0, 0, 0};
        Point3D far_point = {0, 0, 0};
        if (!figure->callbacks.services.screen_to_space ||
            figure->callbacks.services.screen_to_space(figure, pixel_x, pixel_y, &near_point,
                                                       &far_point) != 1)
            return 0;
        // A ray along the page never meets it.
        double dz = far_point.z - near_point.z;
        if (!(fabs(dz) >= 1e-8)) return 0;
        double h = near_point.z / dz;
        double page_x = near_point.x - h * (far_point.x - near_point.x);
        double page_y = near_point.y - h * (far_point.y - near_point.y);
        double px = 0, py = 0;
        figure_coord_to_pixel(figure, &px, 'x', page_x);
        figure_coord_to_pixel(figure, &py, 'y', page_y);
        if (!truncate_pixel(px, &x) || !truncate_pixel(py, &y)) return 0;
        figure->last_ray_near = near_point;
        figure->last_ray_far = far_point;
    }
    pixel_to_figure_coord(figure, &figure->last_pointer_cm.x, 'x', pixel_x);
    pixel_to_figure_coord(figure, &figure->last_pointer_cm.y, 'y', pixel_y);
    *out_x = x;
    *out_y = y;
    return 1;
}

int is_pointer_page_point_unseen(Figure *figure) {
    if (!figure || !figure->view_3d || !figure->callbacks.services.screen_to_space) return 0;
    const Point3D &near_point = figure->last_ray_near;
    const Point3D &far_point = figure->last_ray_far;
    double dz = far_point.z - near_point.z;
    if (!(fabs(dz) >= 1e-8)) return 0;
    // The page point lies at this part of the way from the near to the far end.
    double t = -near_point.z / dz;
    if (t > 1) return 1;
    if (t >= 0) return 0;
    // Before the near end it may still lie ahead of the eye: seen from above
    // the page (the ray through the view's centre going down to it), a ray
    // going up meets the page only behind the eye, and seen from below the
    // reverse.
    Point3D centre_near = {0, 0, 0};
    Point3D centre_far = {0, 0, 0};
    if (figure->callbacks.services.screen_to_space(figure, figure->width / 2, figure->height / 2, &centre_near,
                                                   &centre_far) != 1)
        return 0;
    return dz * (centre_far.z - centre_near.z) < 0 ? 1 : 0;
}

int project_figure_point(Point2D *point, Figure *figure) {
    if (!point || !figure) return 0;
    if (!figure->view_3d) return 1;
    if (!figure->callbacks.services.space_to_screen) return 0;
    double px = 0, py = 0;
    figure_coord_to_pixel(figure, &px, 'x', point->x);
    figure_coord_to_pixel(figure, &py, 'y', point->y);
    double sx = 0, sy = 0;
    if (figure->callbacks.services.space_to_screen(figure, px, py, &sx, &sy) != 1) return 0;
    int ix = 0, iy = 0;
    if (!truncate_pixel(sx, &ix) || !truncate_pixel(sy, &iy)) return 0;
    Point2D projected = {0, 0};
    if (!pixel_to_figure_coord(figure, &projected.x, 'x', ix) ||
        !pixel_to_figure_coord(figure, &projected.y, 'y', iy))
        return 0;
    *point = projected;
    return 1;
}

int make_pick_box(Box2D *out_box, const Point2D *point) {
    if (out_box) zero_block(sizeof *out_box, out_box);
    if (!out_box || !point) return 0;
    *out_box = Box2D{point->x - FIXED_PICK_BOX_HALF_SIZE, point->y - FIXED_PICK_BOX_HALF_SIZE,
                     point->x + FIXED_PICK_BOX_HALF_SIZE, point->y + FIXED_PICK_BOX_HALF_SIZE};
    return 1;
}

static Box2D box_around(const Point2D *p, double a) {
    return Box2D{p->x - a, p->y - a, p->x + a, p->y + a};
}

// ---------------------------------------------------------------------------
// Host tests of images and 3D models.

int hit_test_media_object(FigureObject *object, Figure *figure, const Point2D *point) {
    if (!object || !figure || !point || !figure->callbacks.services.hit_test_image) return -1;
    Point2D corners[4];
    char *key = nullptr;
    if (g_services.read_media_frame(object, corners, &key) != 1 || !key) {
        release_core_text(key);
        return -1;
    }
    double values[8];
    for (int i = 0; i < 4; ++i) {
        figure_coord_to_pixel(figure, &values[2 * i], 'x', corners[i].x);
        figure_coord_to_pixel(figure, &values[2 * i + 1], 'y', corners[i].y);
    }
    Point2D pixel = {0, 0};
    figure_coord_to_pixel(figure, &pixel.x, 'x', point->x);
    figure_coord_to_pixel(figure, &pixel.y, 'y', point->y);
    int answer = figure->callbacks.services.hit_test_image(figure, key, 8, values, &pixel);
    release_core_text(key);
    return answer == 1 ? 1 : 0;
}

// A space point in view pixels: x and y as on the page, z at the page scale.
static Point3D space_point_to_pixels(Figure *figure, const Point3D *p) {
    Point3D out = {0, 0, p->z * scale_x(figure)};
    figure_coord_to_pixel(figure, &out.x, 'x', p->x);
    figure_coord_to_pixel(figure, &out.y, 'y', p->y);
    return out;
}

int ray_pick_model3_object(FigureObject *object, Figure *figure, double *out_parameter,
                           Point3D *out_hit) {
    if (out_parameter) *out_parameter = 0;
    if (out_hit) *out_hit = Point3D{0, 0, 0};
    if (!object || !figure || !out_parameter || !out_hit) return 0;
    if (!is_model3_object(object) || !figure->view_3d || !figure->callbacks.services.pick_model)
        return 0;
    Point2D corners[4];
    double scale = 0;
    char *key = nullptr;
    if (g_services.read_model3_frame(object, corners, &scale, &key) != 1) {
        release_core_text(key);
        return 0;
    }
    double values[8];
    for (int i = 0; i < 4; ++i) {
        figure_coord_to_pixel(figure, &values[2 * i], 'x', corners[i].x);
        figure_coord_to_pixel(figure, &values[2 * i + 1], 'y', corners[i].y);
    }
    Point3D ray_near = space_point_to_pixels(figure, &figure->last_ray_near);
    Point3D ray_far = space_point_to_pixels(figure, &figure->last_ray_far);
    double t = -1;
    int answer = figure->callbacks.services.pick_model(figure, key, 8, values, scale * scale_x(figure),
                                                       &ray_near, &ray_far, &t);
    release_core_text(key);
    if (answer != 1 || !(t >= 0 && t <= 1)) return 0;
    const Point3D &n = figure->last_ray_near;
    const Point3D &f = figure->last_ray_far;
    *out_parameter = t;
    *out_hit = Point3D{n.x + t * (f.x - n.x), n.y + t * (f.y - n.y), n.z + t * (f.z - n.z)};
    return 1;
}

// ---------------------------------------------------------------------------
// Hidden containers of an object and of its ancestors.

// An open-addressing set of objects. Its array is the figure's walk cache,
// borrowed for the pick so that a pick on every pointer move does not
// allocate; a pick started while the cache is out uses an array of its own.
struct ObjectSet {
    int capacity;            // a power of two, or 0 before first use
    int count;
    int allocated;           // entries of the array
    FigureObject **keys;
};

// A whole-figure pick marks, once, every object that lies in a hidden
// container together with everything built from it, walking forwards from
// the few objects that lie in containers; a single object is tested by
// walking back over its own ancestors, stopping at the first hidden one.
struct PickContext {
    Figure *figure;
    const PickRequest *request;
    int whole_figure;
    int hidden_marked;   // the forward marking is done
    ObjectSet set;       // hidden objects, or the ancestors seen
    FigureObject **stack;  // objects still to visit
    int stack_capacity;
};

static size_t set_slot(const ObjectSet *set, const FigureObject *object) {
    uint64_t h = (uint64_t)(uintptr_t)object;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    size_t mask = (size_t)set->capacity - 1;
    size_t i = (size_t)h & mask;
    while (set->keys[i] && set->keys[i] != object) i = (i + 1) & mask;
    return i;
}

static int set_holds(const ObjectSet *set, const FigureObject *object) {
    return set->capacity && set->keys[set_slot(set, object)] == object ? 1 : 0;
}

// Makes room for a set of up to twice the figure's objects, so that it
// never has to grow during the pick.
static int open_set(PickContext *context) {
    if (context->set.capacity) return 1;
    Figure *figure = context->figure;
    int wanted = 64;
    while (wanted < 2 * (figure->objects->count + 1) && wanted < (1 << 29)) wanted *= 2;
    FigureObject **keys = figure->walk_cache;
    int allocated = figure->walk_cache_capacity;
    figure->walk_cache = nullptr;
    figure->walk_cache_capacity = 0;
    if (!keys) allocated = 0;
    if (allocated < wanted) {
        FigureObject **grown = static_cast<FigureObject **>(
            reallocate_block(sizeof(FigureObject *) * (size_t)wanted, keys));
        if (!grown) {
            figure->walk_cache = keys;
            figure->walk_cache_capacity = allocated;
            return 0;
        }
        keys = grown;
        allocated = wanted;
    }
    zero_block(sizeof(FigureObject *) * (size_t)wanted, keys);
    context->set.keys = keys;
    context->set.allocated = allocated;
    context->set.capacity = wanted;
    return 1;
}

// 1 when added or present already; 0 when memory runs out (or, for objects
// from outside the figure, the set would fill up).
static int set_add(PickContext *context, FigureObject *object) {
    if (!open_set(context)) return 0;
    size_t i = set_slot(&context->set, object);
    if (context->set.keys[i]) return 1;
    if (2 * (context->set.count + 1) > context->set.capacity) return 0;
    context->set.keys[i] = object;
    ++context->set.count;
    return 1;
}

static void release_context(PickContext *context) {
    Figure *figure = context->figure;
    if (context->set.keys) {
        if (figure && !figure->walk_cache) {
            figure->walk_cache = context->set.keys;
            figure->walk_cache_capacity = context->set.allocated;
        } else {
            release_block(context->set.keys);
        }
    }
    release_block(context->stack);
    zero_block(sizeof *context, context);
}

// The object's own container, that container's container and so on: 1 when
// one of them is defined and closed, iconized or opaque. The walk is bounded
// so that a container chain looping back on itself cannot hang it.
static int lies_in_hidden_container_chain(const FigureObject *object) {
    int steps = 0;
    for (FigureObject *c = object->owner_container; c && steps < 4096; c = c->owner_container, ++steps) {
        if (!is_object_defined(c)) continue;
        int closed = 0, iconized = 0, opaque = 0;
        if (g_services.read_container_state(c, &closed, &iconized, &opaque) == 1 &&
            (closed || iconized || opaque))
            return 1;
    }
    return 0;
}

static int push_frame(PickContext *context, int *count, FigureObject *object) {
    if (*count == context->stack_capacity) {
        int capacity = context->stack_capacity ? context->stack_capacity * 2 : 64;
        FigureObject **grown = static_cast<FigureObject **>(
            reallocate_block(sizeof(FigureObject *) * (size_t)capacity, context->stack));
        if (!grown) return 0;
        context->stack = grown;
        context->stack_capacity = capacity;
    }
    context->stack[(*count)++] = object;
    return 1;
}

// Marks hidden every object in a hidden container and everything built from
// it, each once; 0 when memory runs out.
static int mark_hidden_objects(PickContext *context) {
    for (FigureObject *root = context->figure->objects->first; root; root = root->next) {
        if (!root->owner_container || set_holds(&context->set, root)) continue;
        if (!lies_in_hidden_container_chain(root)) continue;
        int count = 0;
        if (!set_add(context, root) || !push_frame(context, &count, root)) return 0;
        while (count > 0) {
            FigureObject *current = context->stack[--count];
            for (int i = 0; i < current->dependant_count && current->dependants; ++i) {
                FigureObject *dependant = current->dependants[i];
                if (!dependant || set_holds(&context->set, dependant)) continue;
                if (!set_add(context, dependant) || !push_frame(context, &count, dependant)) return 0;
            }
        }
    }
    return 1;
}

// 1 when the object or an object it was built from lies in a hidden
// container, 0 when none does, -1 when memory runs out. Every object is
// visited once however many paths lead to it.
static int lies_in_hidden_container(PickContext *context, FigureObject *object) {
    if (!context->figure->container_count) return 0;
    if (context->whole_figure) {
        if (!context->hidden_marked) {
            if (!mark_hidden_objects(context)) return -1;
            context->hidden_marked = 1;
        }
        return set_holds(&context->set, object);
    }
    int count = 0;
    if (!set_add(context, object) || !push_frame(context, &count, object)) return -1;
    while (count > 0) {
        FigureObject *current = context->stack[--count];
        if (lies_in_hidden_container_chain(current)) return 1;
        for (int i = 0; i < current->parent_count && current->parents; ++i) {
            FigureObject *parent = current->parents[i];
            if (!parent || set_holds(&context->set, parent)) continue;
            if (!set_add(context, parent) || !push_frame(context, &count, parent)) return -1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Kind classes: what the pick asks of every object's kind, a column of its
// row, so that the walk over a large figure asks one row instead of a dozen
// predicates per object.

static int pick_kind_class(const FigureObject *object) {
    const KindRow *row = get_kind_row(object->kind);
    return row ? row->traits.pick_class : 0;
}

static int is_box_like(const FigureObject *object) { return pick_kind_class(object) & PICK_CLASS_BOX_LIKE; }

// ---------------------------------------------------------------------------
// The filter.

static int is_layer_id_pickable(const Figure *figure, int id);

// An interior-only request without hollow picking takes filled objects and
// images only.
static int needs_filled_interior(const Figure *figure, const PickRequest *request, int kind_class) {
    return request->mode == PICK_MODE_INTERIOR && !figure->modes.pick_hollow && !(kind_class & PICK_CLASS_MEDIA);
}

// 1 pickable, 0 not, -1 when memory runs out. With defer_filled the test
// of an interior-only request for a filled interior is left to the caller:
// such a request takes nothing but what its interior hits.
static int check_pickable_for(PickContext *context, const PickRequest *request, FigureObject *object,
                              int defer_filled, const PickEntry *fresh = nullptr) {
    Figure *figure = context->figure;
    if (object->flags & STATE_GHOST) return 0;
    int kind_class = fresh ? fresh->kind_class : pick_kind_class(object);
    // Edges, polyhedra and nets are picked through their facets.
    if (kind_class & PICK_CLASS_THROUGH_PARTS) return 0;
    if ((kind_class & PICK_CLASS_GROUP) && get_object_group(object)) return 0;
    if (request->exclude_media && (kind_class & PICK_CLASS_MEDIA)) return 0;
    if (fresh && fresh->layer_mode == PICK_LAYERS_ONE) {
        if (!is_layer_id_pickable(figure, fresh->layer)) return 0;
    } else if (!is_object_in_pickable_layer(figure, object)) {
        return 0;
    }
    if (request->skip_tool_picks && is_tool_in_progress(figure) && object->tool_use_count > 0) return 0;
    if (request->respect_hidden && (object->flags & STATE_HIDDEN) && figure->current_tool != TOOL_MASK &&
        figure->current_tool != TOOL_MASK_UNLOCKED)
        return 0;
    if (!defer_filled && needs_filled_interior(figure, request, kind_class) && !has_filled_interior(object))
        return 0;
    int hidden = lies_in_hidden_container(context, object);
    if (hidden < 0) return -1;
    return hidden ? 0 : 1;
}

static int check_pickable(PickContext *context, FigureObject *object) {
    return check_pickable_for(context, context->request, object, 0);
}

int is_pickable_object(const PickRequest *request, Figure *figure, FigureObject *object) {
    if (!request || !figure || !object) return 0;
    PickContext context = {};
    context.figure = figure;
    context.request = request;
    int answer = check_pickable(&context, object);
    release_context(&context);
    return answer == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The pick.

// Locked for the pointer and no generic command to run on a click.
static int is_locked_without_command(Figure *figure, FigureObject *object) {
    return is_object_locked_for_pointer(figure, object) && !run_generic_command(object, nullptr, 0);
}

// The part of a box-like object that the screen-space comparison stands for.
static int box_interior_code(const FigureObject *object) {
    if (is_button_object(object)) return PART_BUTTON_INTERIOR;
    if (is_calculator_object(object)) return PART_CALCULATOR_INTERIOR;
    if (is_slider_object(object)) return PART_SLIDER_INTERIOR;
    if (is_mcq_object(object)) return PART_MCQ_INTERIOR;
    return PART_TEXT_INTERIOR;
}

static int is_interior_code(int code) {
    switch (code) {
    case PART_POLYGON_INTERIOR:
    case PART_CIRCLE_INTERIOR:
    case PART_SECTOR_INTERIOR:
    case PART_BUTTON_CORNER:
    case PART_BUTTON_SIDE:
    case PART_BUTTON_INTERIOR:
    case PART_TEXT_INTERIOR:
    case PART_CONTAINER_INTERIOR:
    case PART_CONTAINER_HEADER:
    case PART_CONTAINER_HEADER_SHIFT_1:
    case PART_CONTAINER_HEADER_SHIFT_2:
    case PART_CALCULATOR_INTERIOR:
    case PART_SLIDER_INTERIOR:
    case PART_MCQ_INTERIOR:
        return 1;
    default:
        return 0;
    }
}

static int is_active_code(int code) {
    return code == PART_CALCULATOR_KEY || code == PART_SLIDER_DRAWN_PART || code == PART_MCQ_RESPONSE_PART;
}

// The parts by which a locked object without a command is still taken: the
// controls it carries.
static int is_part_of_locked_control(const PickPart *part) {
    switch (part->code) {
    case PART_BUTTON_CORNER:
    case PART_BUTTON_SIDE:
    case PART_BUTTON_INTERIOR:
    case PART_CONTAINER_INTERIOR:
    case PART_CONTAINER_HEADER:
    case PART_CONTAINER_HEADER_SHIFT_1:
    case PART_CONTAINER_HEADER_SHIFT_2:
    case PART_CALCULATOR_KEY:
        return 1;
    case PART_SLIDER_DRAWN_PART:
        return part->index == 1;
    case PART_MCQ_RESPONSE_PART:
        return part->index == 2 || part->index == 3;
    default:
        return 0;
    }
}

struct PickResult {
    int count;
    int capacity;
    FigureObject **objects;
};

// The array at least doubles past the first growth, so that a pick of many
// thousand hits does not copy its array once per few hits.
static int append_result(PickResult *result, FigureObject *object, int growth) {
    if (result->count == result->capacity) {
        int capacity = result->capacity + (result->capacity > growth ? result->capacity : growth);
        FigureObject **grown = static_cast<FigureObject **>(
            reallocate_block(sizeof(FigureObject *) * (size_t)capacity, result->objects));
        if (!grown) return 0;
        result->objects = grown;
        result->capacity = capacity;
    }
    result->objects[result->count++] = object;
    return 1;
}

// The object at (row, j) of the cached order, read afresh at every step: a
// host callback during the walk may rebuild the order, and a stale row
// pointer would then point at freed memory.
static FigureObject *draw_order_entry(const Figure *figure, int row, int j) {
    const LayerDrawOrder *order = &figure->draw_order;
    if (row >= order->layer_count || !order->counts || !order->rows) return nullptr;
    if (j >= order->counts[row] || !order->rows[row]) return nullptr;
    return order->rows[row][j];
}

static int draw_order_row_count(const Figure *figure, int row) {
    const LayerDrawOrder *order = &figure->draw_order;
    if (row >= order->layer_count || !order->counts) return 0;
    return order->counts[row];
}

// The header spans several cache lines; the payload follows it. Hints only.
static inline void prefetch_object(const FigureObject *object) {
    const char *at = reinterpret_cast<const char *>(object);
    for (int offset = 0; offset < (int)sizeof(FigureObject) + 128; offset += 64) __builtin_prefetch(at + offset);
}

// The walk is bound by memory: the objects a few steps down the row and
// the layer ids of nearer ones are asked for early. Hints only.
static void prefetch_ahead(const Figure *figure, int row, int j) {
    if (j >= 16) {
        if (const FigureObject *far = draw_order_entry(figure, row, j - 16)) prefetch_object(far);
    }
    if (j >= 8) {
        const FigureObject *near = draw_order_entry(figure, row, j - 8);
        if (near && near->layer_ids) __builtin_prefetch(near->layer_ids);
    }
}

// ---------------------------------------------------------------------------
// The pick table: what the walk reads first of each object, packed beside
// the object list (pick_table.h). An entry is filled again from its object
// when the walk meets it stale; a fresh one lets the walk pass over an
// object that no request can take without touching it.

// A box around everything a pick can hit of the object as it was last
// evaluated: points, circles (with their disc) and segments, never beyond
// their ends. 1 with the box widened against rounding, 0 for other kinds,
// or when the values are not all finite.
static int reach_bounds(FigureObject *object, Box2D *out) {
    const KindRow *row = get_kind_row(object->kind);
    if (!row) return 0;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    if (row->family == FAMILY_POINT && row->meets_rect == test_point_meets_rect && row->pick_part == pick_nothing &&
        row->point_coords) {
        const Point2D *at = row->point_coords(object);
        if (!at) return 0;
        xmin = xmax = at->x;
        ymin = ymax = at->y;
    } else if (row->family == FAMILY_CIRCLE && row->meets_rect == test_circle_meets_rect) {
        const CircleData *circle = get_circle_data(object);
        if (!circle) return 0;
        double r = fabs(circle->radius);
        xmin = circle->centre.x - r;
        xmax = circle->centre.x + r;
        ymin = circle->centre.y - r;
        ymax = circle->centre.y + r;
    } else if (row->family == FAMILY_LINE && row->pick_part == pick_line_part &&
               row->meets_rect == meets_rect_through_clip) {
        const LineData *line = get_line_data(object);
        if (!line || line->type != LINE_TYPE_SEGMENT) return 0;
        xmin = fmin(line->first.x, line->second.x);
        xmax = fmax(line->first.x, line->second.x);
        ymin = fmin(line->first.y, line->second.y);
        ymax = fmax(line->first.y, line->second.y);
    } else {
        return 0;
    }
    if (!isfinite(xmin) || !isfinite(ymin) || !isfinite(xmax) || !isfinite(ymax)) return 0;
    double size = fmax(fmax(fabs(xmin), fabs(xmax)), fmax(fabs(ymin), fabs(ymax)));
    double margin = 1e-9 * (1 + size);
    *out = Box2D{xmin - margin, ymin - margin, xmax + margin, ymax + margin};
    return 1;
}

// The entry as the object stands; reads it without evaluating anything.
static void describe_for_pick(FigureObject *object, PickEntry *out) {
    zero_block(sizeof *out, out);
    out->object = object;
    out->fresh = 1;
    out->kind_class = (uint8_t)pick_kind_class(object);
    out->state = (uint8_t)(((object->flags & STATE_GHOST) ? PICK_ENTRY_GHOST : 0) |
                           ((object->flags & STATE_HIDDEN) ? PICK_ENTRY_HIDDEN : 0));
    if (!object->layer_ids || object->layer_count <= 0) {
        out->layer_mode = PICK_LAYERS_NONE;
    } else if (object->layer_count == 1) {
        out->layer_mode = PICK_LAYERS_ONE;
        out->layer = object->layer_ids[0];
    } else {
        out->layer_mode = PICK_LAYERS_MANY;
    }
    out->reach = PICK_REACH_ANYWHERE;
    // An evaluated object that does not exist meets nothing; the shape of
    // one not evaluated is not known until it is.
    if (object->evaluated && !object->defined)
        out->reach = PICK_REACH_NOWHERE;
    else if (object->evaluated && reach_bounds(object, &out->bounds))
        out->reach = PICK_REACH_BOUNDS;
}

// The entry of the object at (row, j) of the figure's order, or none when
// the object has no entry there.
static PickEntry *pick_entry_at(const Figure *figure, int row, int j, const FigureObject *object) {
    const LayerDrawOrder *order = &figure->draw_order;
    const PickTable *table = figure->objects->pick_table;
    if (!table || !order->slots || row >= order->layer_count || !order->counts || j >= order->counts[row] ||
        !order->slots[row])
        return nullptr;
    int slot = order->slots[row][j];
    if (slot < 1 || slot > table->count) return nullptr;
    PickEntry *entry = pick_table_entry(table, slot - 1);
    return entry->object == object ? entry : nullptr;
}

static int is_layer_id_pickable(const Figure *figure, int id) {
    for (int i = 0; i < figure->layer_count; ++i)
        if (figure->layers[i].id == id) return (figure->layers[i].flags & LAYER_PICKABLE) != 0;
    return 0;
}

static int boxes_meet(const Box2D *a, const Box2D *b) {
    return a->xmin <= b->xmax && a->xmax >= b->xmin && a->ymin <= b->ymax && a->ymax >= b->ymin;
}

int check_pick_table(Figure *figure) {
    if (!figure || !figure->objects) return 0;
    ObjectList *list = figure->objects;
    const PickTable *table = list->pick_table;
    int listed = 0;
    for (FigureObject *object = list->first; object; object = object->next) {
        PickEntry *entry = get_pick_entry(object);
        if (!entry) return 0;
        ++listed;
        if (!entry->fresh) continue;
        PickEntry now;
        describe_for_pick(object, &now);
        if (now.kind_class != entry->kind_class || now.state != entry->state ||
            now.layer_mode != entry->layer_mode || now.reach != entry->reach)
            return 0;
        if (now.layer_mode == PICK_LAYERS_ONE && now.layer != entry->layer) return 0;
        if (now.reach == PICK_REACH_BOUNDS &&
            (now.bounds.xmin != entry->bounds.xmin || now.bounds.ymin != entry->bounds.ymin ||
             now.bounds.xmax != entry->bounds.xmax || now.bounds.ymax != entry->bounds.ymax))
            return 0;
    }
    int held = 0;
    for (int i = 0; table && i < table->count; ++i)
        if (pick_table_entry(table, i)->object) ++held;
    return held == listed ? 1 : 0;
}

int refresh_pick_table(Figure *figure) {
    if (!figure || !figure->objects) return 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        PickEntry *entry = get_pick_entry(object);
        if (entry && !entry->fresh) describe_for_pick(object, entry);
    }
    return 1;
}

// Kinds whose top rim or apex, when their height is a free number, is a
// handle of the solid: a click there leaves the plane to box-like objects.
static int is_height_handle(const FigureObject *object, const PickPart *part) {
    int kind = 0;
    switch (part->code) {
    case PART_CYLINDER_RIM: kind = part->index == 1 ? KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER : 0; break;
    case PART_PRISM_RIM: kind = part->index == 1 ? KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER : 0; break;
    case PART_SPHERE_POLE: kind = part->index == 1 ? KIND_SPHERE_BY_POINT_AND_A_NUMBER : 0; break;
    case PART_CONE_APEX: kind = KIND_CONE_BY_CIRCLE_AND_A_NUMBER; break;
    case PART_PYRAMID_APEX: kind = KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER; break;
    default: return 0;
    }
    return kind && object->kind == kind && is_free_number(get_parent(object, 1)) ? 1 : 0;
}

// The 3D ray pass: the nearest solid along the stored pick ray. 1 done, 0
// when memory runs out; *out_restricted when the plane pass is to consider
// box-like objects only.
static int ray_pass(PickContext *context, PickRequest *request, PickResult *result, int *out_restricted) {
    Figure *figure = context->figure;
    *out_restricted = 0;
    int tool_in_progress = is_tool_in_progress(figure);
    const Point3D ray_near = figure->last_ray_near;
    const Point3D ray_far = figure->last_ray_far;
    FigureObject *best = nullptr;
    double best_t = 0;
    PickPart best_part = {0, 0, 0};
    Point3D best_hit = {0, 0, 0};
    for (int row = figure->draw_order.layer_count - 1; row >= 0 && !best; --row) {
        for (int j = draw_order_row_count(figure, row) - 1; j >= 0; --j) {
            FigureObject *object = draw_order_entry(figure, row, j);
            if (!object) continue;
            const PickEntry *entry = pick_entry_at(figure, row, j, object);
            if (!((entry && entry->fresh ? entry->kind_class : pick_kind_class(object)) & PICK_CLASS_SOLID)) continue;
            int pickable = check_pickable(context, object);
            if (pickable < 0) return 0;
            if (!pickable) continue;
            PickPart part;
            double t = 0;
            Point3D hit;
            if (ray_pick_object(&part, &ray_near, &ray_far, object, &t, &hit) != 1) continue;
            if (is_model3_object(object) && figure->callbacks.services.pick_model &&
                ray_pick_model3_object(object, figure, &t, &hit) != 1)
                continue;
            if (t < 0) continue;
            // On a tie the upper object, tested first, stays.
            if (!best || t < best_t - 1e-8) {
                best = object;
                best_t = t;
                best_part = part;
                best_hit = hit;
            }
        }
    }
    if (!best) return 1;

    // The edge of a facet of a solid or net picks the solid or net.
    FigureObject *owner = get_parent(best, 0);
    if (best_part.code == PART_FACET_EDGE && is_facet_object(best) && owner &&
        (is_polyhedron_object(owner) || is_net_object(owner))) {
        double dx = ray_far.x - ray_near.x, dy = ray_far.y - ray_near.y, dz = ray_far.z - ray_near.z;
        double length = sqrt(dx * dx + dy * dy + dz * dz);
        if (length > 0) {
            Point3D start = {best_hit.x - 0.1 * dx / length, best_hit.y - 0.1 * dy / length,
                             best_hit.z - 0.1 * dz / length};
            PickPart part;
            double t = 0;
            Point3D hit;
            if (ray_pick_object(&part, &start, &ray_far, owner, &t, &hit) == 1) {
                best = owner;
                best_part = part;
            }
        }
    }

    if (request->take_locked || !is_locked_without_command(figure, best)) {
        if (!append_result(result, best, 1)) return 0;
        request->hit_part = best_part;
        request->hit_point = best_hit;
    }
    if (!tool_in_progress) {
        if (best_hit.z > 0.1 || best_part.code == PART_NET_FACE || is_height_handle(best, &best_part))
            *out_restricted = 1;
    }
    return 1;
}

// The screen-space test of a box-like object in the 3D view: its projected
// box against the pointer widened by a.
static int box_meets_pointer(Figure *figure, FigureObject *object, double a) {
    if (!is_object_defined(object)) return 0;
    Point2D position = {0, 0};
    double width = 0, height = 0;
    if (g_services.read_box_frame(object, &position, &width, &height) != 1) return 0;
    if (project_figure_point(&position, figure) != 1) return 0;
    const Point2D &p = figure->last_pointer_cm;
    return position.x <= p.x + a && position.x + width >= p.x - a && position.y <= p.y + a &&
           position.y + height >= p.y - a;
}

// One request of a shared walk: its own result, its own end of the walk and
// its own restriction from the ray pass.
struct PickSlot {
    PickRequest *request;
    PickResult result;
    int walking;      // 0 once its walk has stopped
    int restricted;   // box-like objects only
};

// What a shared walk learns of one object, each asked at most once.
struct ObjectFacts {
    FigureObject *object;
    int locked;       // -1 not asked yet
    int by_interior;  // -1 not asked yet
    int filled;       // -1 not asked yet
    int media_test;   // -2 not asked yet
};

static int fact_locked(Figure *figure, ObjectFacts *facts) {
    if (facts->locked < 0) facts->locked = is_locked_without_command(figure, facts->object);
    return facts->locked;
}

static int fact_by_interior(Figure *figure, ObjectFacts *facts) {
    if (facts->by_interior < 0) facts->by_interior = is_pickable_by_interior(facts->object, figure);
    return facts->by_interior;
}

static int fact_filled(ObjectFacts *facts) {
    if (facts->filled < 0) facts->filled = has_filled_interior(facts->object);
    return facts->filled;
}

static int fact_media_test(Figure *figure, ObjectFacts *facts, const Point2D *point) {
    if (facts->media_test == -2) facts->media_test = hit_test_media_object(facts->object, figure, point);
    return facts->media_test;
}

#define MAX_PICK_SLOTS 8

// One object of the plane pass for every slot at once: it is read and its
// shape tested once, whatever number of requests ask about it. 1 done, 0
// when memory runs out.
static int visit_object(PickContext *context, PickSlot *slots, int slot_count, const Box2D *pick_box, double a,
                        const Point2D *point, FigureObject *object, const PickEntry *fresh, int *walking) {
    Figure *figure = context->figure;
    int kind_class = fresh ? fresh->kind_class : pick_kind_class(object);
    if (kind_class & PICK_CLASS_SOLID) return 1;
    int box_like = kind_class & PICK_CLASS_BOX_LIKE;

    // Which slots may take the object; those that would ask for a
    // filled interior first ask it only when the interior is hit.
    int pickable[MAX_PICK_SLOTS];
    int deferred[MAX_PICK_SLOTS];
    int any = 0, any_direct = 0;
    for (int s = 0; s < slot_count; ++s) {
        pickable[s] = deferred[s] = 0;
        if (!slots[s].walking || (slots[s].restricted && !box_like)) continue;
        int answer = check_pickable_for(context, slots[s].request, object, 1, fresh);
        if (answer < 0) return 0;
        if (!answer) continue;
        pickable[s] = 1;
        deferred[s] = needs_filled_interior(figure, slots[s].request, kind_class);
        any = 1;
        if (!deferred[s]) any_direct = 1;
    }
    if (!any) return 1;
    ObjectFacts facts = {object, -1, -1, -1, -2};
    // Only requests for filled interiors ask: an object without one
    // is not even tested.
    if (!any_direct && !fact_filled(&facts)) return 1;

    Box2D box = *pick_box;
    int in_screen_space = 0;
    int screen_hit = 0;
    if (figure->view_3d && point && box_like) {
        if (is_screen_aligned_object(object)) {
            box = box_around(&figure->last_pointer_cm, a);
        } else {
            in_screen_space = 1;
            screen_hit = box_meets_pointer(figure, object, a);
        }
    }

    int outline_asked = 0;
    for (int s = 0; s < slot_count; ++s)
        if (pickable[s] && (slots[s].request->mode & PICK_MODE_OUTLINE)) outline_asked = 1;
    int hit = 0;
    if (outline_asked) {
        hit = in_screen_space ? screen_hit : object_meets_rect(object, &box);
        if (hit && point && (kind_class & PICK_CLASS_MEDIA) && !fact_filled(&facts) &&
            fact_media_test(figure, &facts, point) == 0)
            hit = 0;
    }

    PickPart part = {0, 0, 0};
    int part_interior = 0;   // the interior, outside images
    int media_interior = 0;  // an opaque pixel of an image
    int media_fill = 0;      // an image's filled frame
    int active_part = 0;
    if (point) {
        if (in_screen_space) {
            if (screen_hit) {
                part.code = box_interior_code(object);
                part_interior = 1;
            }
        } else if (pick_object_part(&box, &part, object) == 1) {
            if (part.code == PART_MEDIA_INTERIOR) {
                if (fact_media_test(figure, &facts, point) == 1)
                    media_interior = 1;
                else
                    media_fill = fact_filled(&facts);
            } else if (is_active_code(part.code)) {
                part_interior = active_part = 1;
            } else {
                part_interior = is_interior_code(part.code);
            }
        }
    }

    for (int s = 0; s < slot_count; ++s) {
        if (!pickable[s]) continue;
        PickSlot *slot = &slots[s];
        int mode = slot->request->mode;
        int take_locked = slot->request->take_locked;
        int stop = 0, taken = 0;
        const int hides = !(box_like && slot->request->through_controls);
        if ((mode & PICK_MODE_OUTLINE) && hit) {
            if (box_like && hides && point && fact_by_interior(figure, &facts)) stop = 1;
            if (take_locked || !fact_locked(figure, &facts)) taken = 1;
        }
        if (point) {
            int interior = part_interior || media_interior || media_fill;
            int active = active_part || (media_interior && mode == PICK_MODE_INTERIOR);
            if (interior && deferred[s] && !fact_filled(&facts)) continue;
            if (interior && hides && (active || fact_by_interior(figure, &facts))) stop = 1;
            if ((mode & PICK_MODE_INTERIOR) && interior &&
                (take_locked || !fact_locked(figure, &facts) || is_part_of_locked_control(&part)))
                taken = 1;
        }
        if (taken) {
            if (!append_result(&slot->result, object, 8)) return 0;
            if (figure->modes.pick_interior == PICK_INTERIOR_TOP && mode == PICK_MODE_INTERIOR) stop = 1;
        }
        if (stop) {
            slot->walking = 0;
            --*walking;
        }
    }
    return 1;
}

// 1 when no request still walking can take the object or stop at it,
// read from its fresh entry alone.
static int passes_over(const Figure *figure, const PickEntry *entry, const PickSlot *slots, int slot_count,
                       const Box2D *pick_box) {
    int kind_class = entry->kind_class;
    if (kind_class & (PICK_CLASS_SOLID | PICK_CLASS_THROUGH_PARTS)) return 1;
    if (entry->state & PICK_ENTRY_GHOST) return 1;
    if (entry->layer_mode == PICK_LAYERS_NONE) return 1;
    if (entry->layer_mode == PICK_LAYERS_ONE && !is_layer_id_pickable(figure, entry->layer)) return 1;
    if (entry->reach == PICK_REACH_NOWHERE) return 1;
    if (entry->reach == PICK_REACH_BOUNDS && !boxes_meet(&entry->bounds, pick_box)) return 1;
    int hidden = (entry->state & PICK_ENTRY_HIDDEN) && figure->current_tool != TOOL_MASK &&
                 figure->current_tool != TOOL_MASK_UNLOCKED;
    for (int s = 0; s < slot_count; ++s) {
        const PickRequest *request = slots[s].request;
        if (!slots[s].walking || (slots[s].restricted && !(kind_class & PICK_CLASS_BOX_LIKE))) continue;
        if (request->exclude_media && (kind_class & PICK_CLASS_MEDIA)) continue;
        if (request->respect_hidden && hidden) continue;
        return 0;
    }
    return 1;
}

// The plane pass over everything but solids for every slot at once: each
// object is read and its shape tested once, whatever number of requests ask
// about it, and an object whose fresh entry rules it out is not read at all.
// 1 done, 0 when memory runs out.
static int plane_pass_slots(PickContext *context, PickSlot *slots, int slot_count, const Box2D *pick_box,
                            double a, const Point2D *point) {
    Figure *figure = context->figure;
    int walking = 0;
    for (int s = 0; s < slot_count; ++s) walking += slots[s].walking;
    for (int row = figure->draw_order.layer_count - 1; row >= 0 && walking > 0; --row) {
        for (int j = draw_order_row_count(figure, row) - 1; j >= 0 && walking > 0; --j) {
            FigureObject *object = draw_order_entry(figure, row, j);
            if (!object) continue;
            PickEntry *entry = pick_entry_at(figure, row, j, object);
            if (entry && entry->fresh && passes_over(figure, entry, slots, slot_count, pick_box)) continue;
            if (!entry) prefetch_ahead(figure, row, j);
            // Visits come in runs (every line through a shared point): the
            // object a few steps down that its entry will not let the walk
            // pass over is asked for now, as the visit reads it at once.
            if (j >= 8) {
                FigureObject *ahead = draw_order_entry(figure, row, j - 8);
                const PickEntry *ahead_entry = ahead ? pick_entry_at(figure, row, j - 8, ahead) : nullptr;
                if (ahead_entry && ahead_entry->fresh && !passes_over(figure, ahead_entry, slots, slot_count, pick_box))
                    prefetch_object(ahead);
            }
            // A copy: what the visit runs (evaluations, host tests) may add
            // objects and move the table.
            PickEntry known;
            const PickEntry *fresh = nullptr;
            if (entry && entry->fresh) {
                known = *entry;
                fresh = &known;
            }
            if (!visit_object(context, slots, slot_count, pick_box, a, point, object, fresh, &walking)) return 0;
            // The walk has read the object and evaluated what it needed:
            // the entry is filled again for the next pick.
            entry = pick_entry_at(figure, row, j, object);
            if (entry && !entry->fresh) describe_for_pick(object, entry);
        }
    }
    return 1;
}

static void remove_result_entry(PickResult *result, int i) {
    for (int k = i + 1; k < result->count; ++k) result->objects[k - 1] = result->objects[k];
    --result->count;
}

// Texts and controls shown over a solid come before it; upright move-locked
// objects that are no control give way to what lies under them.
static void reorder_result(Figure *figure, const PickRequest *request, PickResult *result) {
    if (result->count <= 1) return;
    if (is_solid_object(result->objects[0])) {
        int i = 0;
        while (i + 1 < result->count && is_box_like(result->objects[i + 1])) {
            FigureObject *solid = result->objects[i];
            result->objects[i] = result->objects[i + 1];
            result->objects[i + 1] = solid;
            ++i;
        }
    }
    if (is_pointer_tool(figure) && figure->modes.move_lock_active && request->mode == PICK_MODE_OUTLINE &&
        request->point) {
        int i = 0;
        while (i < result->count - 1) {
            FigureObject *object = result->objects[i];
            int removed = is_object_move_locked(figure, object) && is_screen_aligned_object(object) &&
                          !is_pickable_by_interior(object, figure) && !is_calculator_object(object) &&
                          (!is_text_object(object) || is_object_edit_locked(figure, object)) &&
                          object->link_count == 0;
            if (removed)
                remove_result_entry(result, i);
            else
                ++i;
        }
    }
}

// An object on several shown layers is met once in each of them; it is one
// hit, at its uppermost place, or a tool that toggles a state would toggle it
// back. 0 when memory runs out.
static int drop_repeated_hits(Figure *figure, PickResult *result) {
    int repeated = 0;
    for (int i = 0; i < result->count && !repeated; ++i) repeated = result->objects[i]->layer_count > 1;
    if (!repeated) return 1;
    PickContext seen = {};
    seen.figure = figure;
    if (!open_set(&seen)) return 0;
    int kept = 0;
    for (int i = 0; i < result->count; ++i) {
        FigureObject *object = result->objects[i];
        if (object->layer_count > 1) {
            if (set_holds(&seen.set, object)) continue;
            set_add(&seen, object);
        }
        result->objects[kept++] = object;
    }
    result->count = kept;
    release_context(&seen);
    return 1;
}

int pick_figure_objects(Figure *figure, PickRequest *request, int *out_count, FigureObject ***out_array) {
    if (out_count) *out_count = 0;
    if (out_array) *out_array = nullptr;
    if (request) {
        clear_pick_part(&request->hit_part);
        request->hit_point = Point3D{0, 0, 0};
    }
    if (!figure || !figure->objects || !request || !out_count || !out_array) return 0;
    PickAnswer answer = {0, nullptr};
    if (!pick_figure_objects_together(figure, 1, request, &answer)) return 0;
    *out_count = answer.count;
    *out_array = answer.objects;
    return 1;
}

static int same_place(const PickRequest *a, const PickRequest *b) {
    if ((a->point != nullptr) != (b->point != nullptr) || (a->rectangle != nullptr) != (b->rectangle != nullptr))
        return 0;
    if (a->point && (a->point->x != b->point->x || a->point->y != b->point->y)) return 0;
    if (!a->point && a->rectangle) {
        const Box2D &r = *a->rectangle, &q = *b->rectangle;
        if (r.xmin != q.xmin || r.ymin != q.ymin || r.xmax != q.xmax || r.ymax != q.ymax) return 0;
    }
    return 1;
}

static void clear_answer(PickRequest *request, PickAnswer *answer) {
    clear_pick_part(&request->hit_part);
    request->hit_point = Point3D{0, 0, 0};
    answer->count = 0;
    answer->objects = nullptr;
}

int pick_figure_objects_together(Figure *figure, int request_count, PickRequest *requests, PickAnswer *answers) {
    if (!requests || !answers || request_count < 1) return 0;
    for (int i = 0; i < request_count; ++i) clear_answer(&requests[i], &answers[i]);
    if (!figure || !figure->objects) return 0;
    int shared = request_count <= MAX_PICK_SLOTS;
    for (int i = 0; i < request_count; ++i) {
        if (!requests[i].point && !requests[i].rectangle) return 0;
        if (!same_place(&requests[0], &requests[i])) shared = 0;
    }
    if (!shared) {
        for (int i = 0; i < request_count; ++i)
            if (!pick_figure_objects(figure, &requests[i], &answers[i].count, &answers[i].objects)) {
                for (int k = 0; k < i; ++k) release_block(answers[k].objects);
                for (int k = 0; k < request_count; ++k) clear_answer(&requests[k], &answers[k]);
                return 0;
            }
        return 1;
    }

    const Point2D *point = requests[0].point;
    double a = 0;
    pixels_to_figure_length(&a, figure, PICK_TOLERANCE_PIXELS);
    Box2D pick_box;
    if (point) {
        pick_box = box_around(point, a);
    } else {
        const Box2D &r = *requests[0].rectangle;
        pick_box = Box2D{fmin(r.xmin, r.xmax), fmin(r.ymin, r.ymax), fmax(r.xmin, r.xmax), fmax(r.ymin, r.ymax)};
    }
    if (!figure->draw_order.valid && build_layer_draw_order(figure) != 1) return 0;

    PickSlot slots[MAX_PICK_SLOTS];
    for (int i = 0; i < request_count; ++i) {
        slots[i].request = &requests[i];
        slots[i].result = PickResult{0, 0, nullptr};
        slots[i].restricted = 0;
        slots[i].walking =
            !(requests[i].mode == PICK_MODE_INTERIOR && figure->modes.pick_interior == PICK_INTERIOR_NONE);
    }
    PickContext context = {};
    context.figure = figure;
    context.whole_figure = 1;
    int ok = 1;
    for (int i = 0; i < request_count && ok; ++i) {
        PickRequest *request = &requests[i];
        if (!slots[i].walking || !point || !figure->view_3d || request->no_ray || !(request->mode & PICK_MODE_OUTLINE))
            continue;
        context.request = request;
        ok = ray_pass(&context, request, &slots[i].result, &slots[i].restricted);
    }
    if (ok) ok = plane_pass_slots(&context, slots, request_count, &pick_box, a, point);
    release_context(&context);
    for (int i = 0; i < request_count && ok; ++i) ok = drop_repeated_hits(figure, &slots[i].result);
    for (int i = 0; i < request_count; ++i) {
        PickResult *result = &slots[i].result;
        if (ok) reorder_result(figure, &requests[i], result);
        if (!ok || result->count == 0) {
            release_block(result->objects);
            clear_answer(&requests[i], &answers[i]);
            continue;
        }
        answers[i].count = result->count;
        answers[i].objects = result->objects;
    }
    return ok;
}
