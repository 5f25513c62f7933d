// Activity object, trace, polyhedron, solid, net, macro and redefinition
// tools (see activity_tools.h).
#include "core/tools/activity_tools.h"

#include "core/geometry/loci.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/nets.h"
#include "core/geometry/point_objects.h"
#include "core/objects/traces.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/base/object_record.h"
#include "core/model/text_editing.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/macro_instances.h"
#include "core/objects/macro_objects.h"
#include "core/objects/media_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/sliders.h"
#include "core/tools/construction_tools.h"
#include "core/tools/tool_state.h"

#include <math.h>
#include <string.h>

enum {
    FAMILY_MODEL3 = 56,
    FAMILY_PRISM = 63,
    FAMILY_PYRAMID = 64,
    FAMILY_CYLINDER = 65,
    FAMILY_CONE = 66,
    FAMILY_SPHERE = 67,
    FAMILY_TEXT_ZONE = 71,
    FAMILY_MACRO_OUTPUTS = 73
};

// An image's centre or an icon button's centre this near the pointer takes
// the held item in its place.
static const double MEDIA_REPLACE_REACH = 0.5;
// The label of a new slider sits this far above the pointer.
static const double SLIDER_LABEL_RISE = 0.4;

// Counts the builder's result when the list grew past count_before.
static int is_new(const ToolState *state, int count_before) { return state->objects->count != count_before; }

static int read_point(FigureObject *point, Point2D *out) {
    const Point2D *at = point && is_object_defined(point) ? get_point_coords(point) : nullptr;
    if (!at) return 0;
    *out = *at;
    return 1;
}

static int is_picked(ToolState *state, const FigureObject *object) {
    return tool_list_contains(state, TOOL_LIST_PICKED, object);
}

// Deletes a builder's result that the tool does not keep, when it made it.
static void discard_new(ToolState *state, FigureObject *object, int created) {
    if (object && created) delete_tool_object(state, object);
}

// ---------------------------------------------------------------------------
// Families 55 and 56.

static int is_polygon_carrier(FigureObject *object) {
    if (!is_polygon_object(object) || !is_object_defined(object)) return 0;
    const Point2D *vertices = nullptr;
    int count = 0;
    if (!query_polygon_vertices(object, &vertices, &count)) return 0;
    return count == 3 || count == 4;
}

static int is_media_carrier(FigureObject *object) {
    return is_point_object(object) || is_segment_object(object) || is_container_object(object) ||
           is_polygon_carrier(object);
}

// The carrier under the pointer: an existing point, else (Ctrl) an edge or a
// point from every source, else a listed carrier or an edge.
static FigureObject *pick_media_carrier(ToolState *state, const ToolEvent *event, int *created) {
    *created = 0;
    FigureObject *found = pick_tool_point(state, event, POINT_SOURCE_EXISTING, created);
    if (!found && event->ctrl) {
        found = pick_tool_segment(&state->objects, event, SEGMENT_SOURCE_POLYGON_EDGE, created);
        if (!found) found = pick_tool_point(state, event, 0x1f, created);
    } else if (!found) {
        for (int i = 0; i < event->pick_count && !found; ++i)
            if (!is_tool_made(event->picks[i]) && is_media_carrier(event->picks[i])) found = event->picks[i];
        if (!found) found = pick_tool_segment(&state->objects, event, SEGMENT_SOURCE_POLYGON_EDGE, created);
    }
    if (found && is_picked(state, found)) refuse_tool_pick(state, &found, created);
    return found;
}

static int is_within_reach(const Point2D *at, const Point2D *pointer) {
    return hypot(at->x - pointer->x, at->y - pointer->y) <= MEDIA_REPLACE_REACH;
}

// An existing image or icon button near the pointer that the held image
// would replace.
static FigureObject *find_replaced_media(ToolState *state, const ToolEvent *event) {
    for (FigureObject *object = state->objects->first; object; object = object->next) {
        if (is_tool_made(object)) continue;
        Point2D at;
        if (object->kind == KIND_MEDIA_FREE) {
            if (read_free_media_position(object, &at) && is_within_reach(&at, &event->position)) return object;
        } else if (object->kind == KIND_BUTTON_ICON) {
            double width = 0, height = 0;
            if (query_button_position(object, &at) == 1 && query_button_size(object, &width, &height) == 1) {
                at.x += width / 2;
                at.y += height / 2;
                if (is_within_reach(&at, &event->position)) return object;
            }
        }
    }
    return nullptr;
}

static FigureObject *find_replaced_model(const ToolEvent *event) {
    for (int i = 0; i < event->pick_count; ++i)
        if (event->picks[i]->kind == KIND_MODEL3_FREE && !is_tool_made(event->picks[i])) return event->picks[i];
    return nullptr;
}

// What the next run puts back unless the click keeps the held item.
static void save_pending_media(ToolState *state, FigureObject *object) {
    release_core_text(state->pending_media_file);
    state->pending_media_file = nullptr;
    state->pending_media_width = state->pending_media_height = state->pending_media_scale = 0.0;
    if (is_model3_object(object)) {
        const Model3Data *data = get_model3_data(object);
        if (data) {
            state->pending_media_width = data->width;
            state->pending_media_height = data->height;
        }
        read_model3_parameter(object, &state->pending_media_scale);
        read_model3_file_name(&state->pending_media_file, object);
    } else if (is_button_object(object)) {
        query_button_icon(object, &state->pending_media_file);
    } else {
        const MediaData *data = get_media_object_data(object);
        if (data) {
            state->pending_media_width = data->width;
            state->pending_media_height = data->height;
            state->pending_media_file = duplicate_text(data->file_name ? data->file_name : "");
        }
    }
    // An object without a file still needs its restore: the empty key.
    if (!state->pending_media_file) state->pending_media_file = duplicate_text("");
}

static void apply_held_item(FigureObject *object, const ToolEvent *event) {
    if (is_model3_object(object)) {
        change_model3_size(object, event->model_width, event->model_height);
        change_model3_scale(object, event->model_scale);
        change_model3_file(object, event->model_key);
    } else if (is_button_object(object)) {
        change_button_icon(object, event->media_key);
    } else {
        change_media_size(object, event->media_width, event->media_height);
        change_media_file(object, event->media_key);
    }
}

int run_media_tool(ToolState *state, ToolEvent *event) {
    int model = state->family == FAMILY_MODEL3;
    int held = model ? event->model_held : event->media_held;
    int created = 0;
    FigureObject *carrier = pick_media_carrier(state, event, &created);
    set_tool_hovered(state, carrier, created);
    carrier = state->hovered;

    FigureObject *replaced = nullptr;
    if (!carrier && held) replaced = model ? find_replaced_model(event) : find_replaced_media(state, event);
    int before = state->objects->count;
    FigureObject *object = carrier ? (model ? create_attached_model3(state->objects, carrier)
                                            : create_attached_media(state->objects, carrier))
                                   : replaced ? replaced
                                              : (model ? create_free_model3(state->objects) : create_free_media(state->objects));
    if (!object) return state->step;
    int made = is_new(state, before);
    if (made && !carrier) {
        if (model)
            store_free_model3_position(object, &event->position);
        else
            store_free_media_position(object, &event->position);
        invalidate_dependants(object);
    }
    // Any existing object the held item is shown on gets its own back: the
    // one found near the pointer, and an attached image the builder found.
    if (!made && held) save_pending_media(state, object);
    if (made || held) apply_held_item(object, event);
    add_tool_candidate(object, state, made);
    state->step = TOOL_STEP_COMPLETE;
    if (carrier)
        set_tool_hint(state, carrier, model ? "model3_model3_attached_to_x" : "media_media_attached_to_x");
    else
        set_tool_hint(state, object, model ? "model3_x" : "media_x");
    return state->step;
}

// ---------------------------------------------------------------------------
// Families 57 to 59.

int run_icon_button_tool(ToolState *state, ToolEvent *event) {
    int before = state->objects->count;
    FigureObject *button = create_icon_button(state->objects);
    if (!button) return state->step;
    if (is_new(state, before)) {
        change_button_position(button, &event->position);
        change_button_size(button, event->button_width, event->button_height);
        change_button_icon(button, event->button_icon);
        change_button_command(button, event->button_command);
        change_button_style(button, event->button_style >= 1 && event->button_style <= 3 ? event->button_style : 1);
        change_button_state(button, 1);
    }
    add_built_candidate(state, button, before);
    set_tool_hint(state, button, "button_icon_x");
    return state->step;
}

// The model has no position or size setter for sliders: a new slider's
// frame is stored before anything depends on it.
static void place_new_slider(FigureObject *slider, const ToolEvent *event) {
    SliderData *data = get_slider_data(slider);
    if (!data) return;
    data->position = event->position;
    if (isfinite(event->slider_length) && event->slider_length > 0) data->width = event->slider_length;
    if (isfinite(event->slider_height) && event->slider_height > 0) data->height = event->slider_height;
    compute_slider_orientation(data);
    change_slider_range(slider, event->slider_minimum, event->slider_maximum);
    change_slider_constraint(slider, event->slider_constrained);
    change_slider_tick_count(slider, event->slider_ticks);
    place_slider_value(data, event->slider_value);
    invalidate_dependants(slider);
    evaluate_object(slider);
}

int run_slider_tool(ToolState *state, ToolEvent *event) {
    int before = state->objects->count;
    FigureObject *slider = create_slider(state->objects);
    if (!slider) return state->step;
    int made = is_new(state, before);
    if (made) place_new_slider(slider, event);
    add_built_candidate(state, slider, before);
    before = state->objects->count;
    FigureObject *number = create_slider_value_number(state->objects, slider);
    if (number) {
        add_tool_candidate(number, state, is_new(state, before));
        FigureObject *parents[2] = {slider, number};
        before = state->objects->count;
        FigureObject *label = create_glued_text(state->objects, parents, 2);
        if (label && is_new(state, before)) {
            Point2D at = {event->position.x, event->position.y + SLIDER_LABEL_RISE};
            int slot = 1;
            change_text_position(label, &at);
            if (add_object_link(label, number, &slot) != 1) {
                delete_tool_object(state, label);
                label = nullptr;
            }
            if (label) add_tool_candidate(label, state, 1);
        } else if (label) {
            add_tool_candidate(label, state, 0);
        }
    }
    set_tool_hint(state, slider, "free_slider_x");
    return state->step;
}

int run_mcq_tool(ToolState *state, ToolEvent *event) {
    int before = state->objects->count;
    FigureObject *question = create_mcq(state->objects);
    if (!question) return state->step;
    if (is_new(state, before)) {
        change_mcq_position(question, &event->position);
        if (event->mcq_text && event->mcq_text[0]) change_mcq_config_text(question, event->mcq_text);
        clear_mcq_responses(question);
    }
    add_built_candidate(state, question, before);
    set_tool_hint(state, question, "free_mcq_x");
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 61.

static int is_traceable(FigureObject *object) {
    return is_line_object(object) || is_circle_object(object) || is_polygon_object(object) ||
           is_conic_object(object) || is_locus_object(object) || is_media_object(object) ||
           is_anglemark_object(object) || is_circlesector_object(object);
}

static int is_control_number(FigureObject *object) { return is_number_object(object); }

int run_trace_tool(ToolState *state, ToolEvent *event) {
    FigureObject *first = get_tool_pick(state, 0);
    int need_number = !first || !is_number_object(first);
    int need_object = !first || is_number_object(first);
    FigureObject *found = nullptr;
    int created = 0;
    // A point under the pointer is what the user aims at, though it lies on
    // a line, circle or locus that the pick list may give first: the
    // midpoint of a segment is traced, not the segment.
    if (need_object) found = pick_unpicked_tool_point(state, event, 0x01, &created);
    for (int i = 0; i < event->pick_count && !found; ++i) {
        FigureObject *object = event->picks[i];
        if (is_tool_made(object) || is_picked(state, object)) continue;
        if ((need_number && is_control_number(object)) || (need_object && is_traceable(object))) found = object;
    }
    if (!found && need_object)
        found = pick_unpicked_tool_point(state, event, event->ctrl ? 0x1f : 0x07, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    if (first) {
        FigureObject *number = is_number_object(first) ? first : hovered;
        FigureObject *traced = number == first ? hovered : first;
        int before = state->objects->count;
        FigureObject *trace = create_trace(state->objects, traced, number);
        if (trace && is_new(state, before)) change_trace_length(trace, event->trace_stamps);
        add_built_candidate(state, trace, before);
        set_tool_hint(state, hovered, "trace_of_object_of_x");
    } else {
        set_tool_hint(state, hovered,
                      is_number_object(hovered) ? "trace_of_object_trace_controlled_by_x" : "trace_of_object_trace_of_x");
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 62.

static const char *const POLYHEDRON_HINTS[] = {
    "polyhedron_regular_tetrahedron_centered_at_x", "polyhedron_regular_cube_centered_at_x",
    "polyhedron_regular_octahedron_centered_at_x", "polyhedron_regular_dodecahedron_centered_at_x",
    "polyhedron_regular_icosahedron_centered_at_x"};

int run_regular_polyhedron_tool(ToolState *state, ToolEvent *event) {
    int created = 0;
    FigureObject *found = pick_point_beside_picks(state, event, 0x1f, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    if (state->picked.count == 1) {
        int before = state->objects->count;
        add_built_candidate(state,
                            create_regular_polyhedron(state->objects, get_tool_pick(state, 0), hovered,
                                                      event->polyhedron_type),
                            before);
        set_tool_hint(state, hovered, "polyhedron_regular_by_x");
    } else if (event->polyhedron_type >= 3 && event->polyhedron_type <= 7) {
        set_tool_hint(state, hovered, POLYHEDRON_HINTS[event->polyhedron_type - 3]);
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Families 63 to 67: one row per solid.

static int is_polygon_base(FigureObject *object) { return is_polygon_object(object); }
static int is_circle_base(FigureObject *object) { return is_circle_object(object) && !is_arc_object(object); }
static int is_point_base(FigureObject *object) { return is_point_object(object); }
static int is_prism_solid(FigureObject *object) { return is_prism_object(object); }
static int is_pyramid_solid(FigureObject *object) { return is_pyramid_object(object); }
static int is_cylinder_solid(FigureObject *object) { return is_cylinder_object(object); }
static int is_cone_solid(FigureObject *object) { return is_cone_object(object); }
static int is_sphere_solid(FigureObject *object) { return is_sphere_object(object); }

struct SolidRow {
    int family;
    int (*is_base)(FigureObject *);
    int (*is_solid)(FigureObject *);
    FigureObject *(*build)(ObjectList *, FigureObject *, FigureObject *);
    const char *hints[4];  // no pick: number, base; one pick: number, base
};

static const SolidRow SOLID_ROWS[] = {
    {FAMILY_PRISM, is_polygon_base, is_prism_solid, create_prism,
     {"z3d_prism_prism_with_height_defined_by_x", "z3d_prism_prism_with_base_x", "z3d_prism_with_height_defined_by_x",
      "z3d_prism_with_base_x"}},
    {FAMILY_PYRAMID, is_polygon_base, is_pyramid_solid, create_pyramid,
     {"z3d_pyramid_pyramid_with_height_defined_by_x", "z3d_pyramid_pyramid_with_base_x",
      "z3d_pyramid_with_height_defined_by_x", "z3d_pyramid_with_base_x"}},
    {FAMILY_CYLINDER, is_circle_base, is_cylinder_solid, create_cylinder,
     {"z3d_cylinder_cylinder_with_height_defined_by_x", "z3d_cylinder_cylinder_with_base_x",
      "z3d_cylinder_with_height_defined_by_x", "z3d_cylinder_with_base_x"}},
    {FAMILY_CONE, is_circle_base, is_cone_solid, create_cone,
     {"z3d_cone_cone_with_height_defined_by_x", "z3d_cone_cone_with_base_x", "z3d_cone_with_height_defined_by_x",
      "z3d_cone_with_base_x"}},
    {FAMILY_SPHERE, is_point_base, is_sphere_solid, create_sphere,
     {"z3d_sphere_sphere_with_height_defined_by_x", "z3d_sphere_sphere_with_base_x",
      "z3d_sphere_with_height_defined_by_x", "z3d_sphere_with_base_x"}},
};

static const SolidRow *find_solid_row(int family) {
    for (const SolidRow &row : SOLID_ROWS)
        if (row.family == family) return &row;
    return nullptr;
}

// A free number that already stands as the height of this kind of solid on
// the base, so that a second click on the base reuses it.
static FigureObject *find_height_number(const SolidRow *row, FigureObject *base) {
    for (int i = 0; i < base->dependant_count; ++i) {
        FigureObject *solid = base->dependants[i];
        if (!row->is_solid(solid) || solid->parent_count < 2 || solid->parents[0] != base) continue;
        FigureObject *number = solid->parents[1];
        if (number && number->kind == KIND_NUMBER_FREE && !is_tool_made(number)) return number;
    }
    return nullptr;
}

// The solid of base and height as a candidate; an undefined new one is
// deleted and the hovered slot released.
static int add_solid(ToolState *state, const SolidRow *row, FigureObject *base, FigureObject *number) {
    int before = state->objects->count;
    FigureObject *solid = row->build(state->objects, base, number);
    if (!solid) return 0;
    if (!is_object_defined(solid)) {
        discard_new(state, solid, is_new(state, before));
        set_tool_hovered(state, nullptr, 0);
        return 0;
    }
    return add_built_candidate(state, solid, before);
}

int run_solid_tool(ToolState *state, ToolEvent *event) {
    const SolidRow *row = find_solid_row(state->family);
    if (!row) return state->step;
    FigureObject *first = get_tool_pick(state, 0);
    int want_number = !first || !is_number_object(first);
    int want_base = !first || is_number_object(first);
    FigureObject *found = nullptr;
    for (int i = 0; i < event->pick_count && !found; ++i) {
        FigureObject *object = event->picks[i];
        if (is_tool_made(object) || is_picked(state, object)) continue;
        if ((want_number && is_number_object(object)) || (want_base && row->is_base(object))) found = object;
    }
    set_tool_hovered(state, found, 0);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    int hovered_number = is_number_object(hovered);
    set_tool_hint(state, hovered, row->hints[(first ? 2 : 0) + (hovered_number ? 0 : 1)]);
    if (first) {
        add_solid(state, row, hovered_number ? first : hovered, hovered_number ? hovered : first);
        return state->step;
    }
    if (hovered_number) return state->step;
    // A base alone: the height is reused or made with its default.
    FigureObject *number = find_height_number(row, hovered);
    int made = 0;
    if (!number) {
        double height = isfinite(event->solid_height) && event->solid_height >= 0.0001 ? event->solid_height : 3.0;
        int before = state->objects->count;
        number = create_free_number(state->objects, height);
        made = is_new(state, before);
    }
    if (!number) return state->step;
    if (add_solid(state, row, hovered, number))
        add_tool_candidate(number, state, made);
    else
        discard_new(state, number, made);
    return state->step;
}

// ---------------------------------------------------------------------------
// Families 68 and 69.

static int is_existing_polygon(FigureObject *object) { return is_polygon_object(object) && !is_tool_made(object); }

static FigureObject *listed_polygon(const ToolEvent *event) {
    for (int i = 0; i < event->pick_count; ++i)
        if (is_existing_polygon(event->picks[i])) return event->picks[i];
    return nullptr;
}

int run_free_net_tool(ToolState *state, ToolEvent *event) {
    FigureObject *polygon = listed_polygon(event);
    set_tool_hovered(state, polygon, 0);
    int picks = state->picked.count;
    int before = state->objects->count;
    FigureObject *net = create_net(state->objects);
    if (net && !is_new(state, before)) net = nullptr;
    int face = 0;
    for (int i = 0; net && i < picks; ++i)
        if (add_net_face(&face, get_tool_pick(state, i), net) != 1) {
            delete_tool_object(state, net);
            net = nullptr;
        }
    int joined = 0;
    if (net && polygon && !is_picked(state, polygon)) {
        joined = add_net_face(&face, polygon, net) == 1;
        if (!joined) set_tool_hovered(state, nullptr, 0);
    }
    // A polygon already picked is no further face: a click on it only ends
    // a net of two faces or more, and must not pick it a second time.
    if (polygon && is_picked(state, polygon) && picks < 2) set_tool_hovered(state, nullptr, 0);
    // An empty net shows nothing and would only be made and deleted again.
    int faces = 0;
    if (net && (!read_net_face_count(net, &faces) || faces == 0)) {
        delete_tool_object(state, net);
        net = nullptr;
    }
    if (!net) return state->step;
    add_tool_candidate(net, state, 1);
    if (picks >= 2 && !joined) {
        set_tool_hovered(state, nullptr, 0);
        state->step = TOOL_STEP_COMPLETE;
        set_tool_hint(state, net, "net_end_x");
    } else if (joined) {
        set_tool_hint(state, polygon, picks == 0 ? "net_add_x" : "net_and_x");
    }
    return state->step;
}

int run_one_click_net_tool(ToolState *state, ToolEvent *event) {
    FigureObject *polygon = listed_polygon(event);
    set_tool_hovered(state, polygon, 0);
    if (!polygon) return state->step;
    int before = state->objects->count;
    FigureObject *net = create_net(state->objects);
    if (!net || !is_new(state, before)) return state->step;
    int face = 0, faces = 0;
    if (add_net_face(&face, polygon, net) != 1 || !read_net_face_count(net, &faces) || faces != 1) {
        delete_tool_object(state, net);
        return state->step;
    }
    // The others in one pass, the clicked polygon left out, and so is a
    // polygon that is not there at the moment: the net refuses the whole
    // pass when one of them is undefined.
    int count = 0;
    FigureObject **others = event->net_polygon_count > 0 && event->net_polygons
                                ? static_cast<FigureObject **>(
                                      allocate_block(sizeof(FigureObject *) * (size_t)event->net_polygon_count))
                                : nullptr;
    for (int i = 0; others && i < event->net_polygon_count; ++i)
        if (event->net_polygons[i] != polygon && is_existing_polygon(event->net_polygons[i]) &&
            is_object_defined(event->net_polygons[i]))
            others[count++] = event->net_polygons[i];
    if (count > 0) add_net_faces(others, count, net);
    release_block(others);
    if (!read_net_face_count(net, &faces) || faces < 2) {
        delete_tool_object(state, net);
        return state->step;
    }
    state->net_one_click = 1;
    add_built_candidate(state, net, before);
    set_tool_hovered(state, nullptr, 0);
    set_tool_hint(state, net, "net_oneclic_x");
    return state->step;
}

// ---------------------------------------------------------------------------
// Families 70 and 71.

int run_frame_tool(ToolState *state, ToolEvent *event) {
    int text_zone = state->family == FAMILY_TEXT_ZONE;
    int created = 0;
    FigureObject *corner = pick_unpicked_tool_point(state, event, POINT_SOURCE_FREE, &created);
    set_tool_hovered(state, corner, created);
    corner = state->hovered;
    if (!corner) return state->step;
    if (created && state->callbacks.preview) state->callbacks.preview(corner, state->callbacks.figure);
    int picks = state->picked.count;
    if (picks == 0) state->press_corner = event->screen_position;

    Point2D first_at, second_at;
    FigureObject *first = get_tool_pick(state, 0);
    if (!read_point(first ? first : corner, &first_at) || !read_point(corner, &second_at)) return state->step;
    double width = 0, height = 0;
    if (first) {
        Point2D from = text_zone ? state->press_corner : first_at;
        Point2D to = text_zone ? event->screen_position : second_at;
        width = fmax(0.0, to.x - from.x);
        height = fmax(0.0, from.y - to.y);
    }
    int before = state->objects->count;
    FigureObject *object = text_zone ? create_text_zone(state->objects) : create_container(state->objects);
    if (!object) return state->step;
    if (text_zone) {
        change_text_zone_min_size(object, event->text_zone_width, event->text_zone_height);
        change_text_content(object, event->text_zone_text ? event->text_zone_text : "");
        // The zone starts where the first corner was pressed: on the screen
        // in the 3D view, where the zone stands upright, not at the page
        // point seen there.
        change_text_position(object, &state->press_corner);
        if (first) change_text_size(object, width, height);
    } else {
        change_container_position(object, &first_at);
        if (first) change_container_size(object, width, height);
    }
    add_tool_candidate(object, state, is_new(state, before));
    if (first) state->step = TOOL_STEP_COMPLETE;
    set_tool_hint(state, object, text_zone ? "freetext_zone_x" : "container_x");
    return state->step;
}

// ---------------------------------------------------------------------------
// Families 72 to 75.

int run_macro_list_tool(ToolState *state, ToolEvent *event) {
    int outputs = state->family == FAMILY_MACRO_OUTPUTS;
    int created = 0;
    FigureObject *found = pick_tool_point(state, event, POINT_SOURCE_EXISTING, &created);
    for (int i = 0; i < event->pick_count && !found; ++i)
        if (!is_tool_made(event->picks[i])) found = event->picks[i];
    // An object is an input or an output, never both.
    if (found && tool_list_contains(state, outputs ? TOOL_LIST_MACRO_INPUTS : TOOL_LIST_MACRO_OUTPUTS, found))
        found = nullptr;
    set_tool_hovered(state, found, 0);
    if (state->hovered) set_tool_hint(state, state->hovered, outputs ? "macro_output_x" : "macro_input_x");
    return state->step;
}

int run_macro_creation_tool(ToolState *state, ToolEvent *) {
    clear_tool_list(TOOL_LIST_PICKED, state, 1);
    set_tool_hovered(state, nullptr, 0);
    if (state->macro_inputs.count < 1 || state->macro_outputs.count < 1) return state->step;
    int before = state->objects->count;
    FigureObject *macro = create_macro(state->objects, state->macro_inputs.objects, state->macro_inputs.count,
                                       state->macro_outputs.objects, state->macro_outputs.count);
    // A refused macro keeps the author's choice of inputs and outputs; so
    // does one the figure could not set up, which the commit takes away.
    if (!add_built_candidate(state, macro, before) || state->set_up_failed) return state->step;
    while (pop_tool_list(state, TOOL_LIST_MACRO_INPUTS, 0)) {
    }
    while (pop_tool_list(state, TOOL_LIST_MACRO_OUTPUTS, 0)) {
    }
    return state->step;
}

static int macro_accepts(FigureObject *macro, FigureObject *object, int i) {
    return object && check_macro_output_kind(macro, object, i) == 1;
}

int run_macro_instantiation_tool(ToolState *state, ToolEvent *event) {
    FigureObject *macro = event->macro;
    int inputs = 0;
    if (!macro || !is_macro_object(macro) || !read_macro_input_count(macro, &inputs) || inputs < 1) {
        set_tool_hovered(state, nullptr, 0);
        return state->step;
    }
    int index = state->picked.count;
    if (index >= inputs) return state->step;
    FigureObject *found = nullptr;
    int created = 0;
    for (int i = 0; i < event->pick_count && !found; ++i) {
        FigureObject *object = event->picks[i];
        if (!is_tool_made(object) && !is_picked(state, object) && macro_accepts(macro, object, index)) found = object;
    }
    if (!found) {
        found = pick_point_beside_picks(state, event, 0x1f, &created);
        if (found && !macro_accepts(macro, found, index)) refuse_tool_pick(state, &found, &created);
    }
    if (!found) {
        found = pick_tool_segment(&state->objects, event, SEGMENT_SOURCE_SEGMENT | SEGMENT_SOURCE_POLYGON_EDGE,
                                  &created);
        if (found && (is_picked(state, found) || !macro_accepts(macro, found, index)))
            refuse_tool_pick(state, &found, &created);
    }
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    set_tool_hint(state, hovered,
                  index == 0                ? "macro_instanciation_instanciate_with_x"
                  : index == inputs - 1     ? "macro_instanciation_and_with_x"
                                            : "macro_instanciation_with_x");
    if (index != inputs - 1) return state->step;
    FigureObject **given =
        static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)inputs));
    if (!given) return state->step;
    for (int i = 0; i < index; ++i) given[i] = get_tool_pick(state, i);
    given[index] = hovered;
    // Inputs that already have every output complete the construction all
    // the same: nothing new is shown, and the click lets go of the picks, as
    // for any other construction that exists already.
    const int applied = instantiate_macro(state->objects, macro, given, inputs, state) == 1;
    release_block(given);
    if (applied) {
        state->step = TOOL_STEP_COMPLETE;
    } else {
        // Inputs no application is made of (a macro read with an output no
        // instance stands for) are refused: taken, the last one would leave
        // the tool holding every input, deaf to the clicks after it.
        set_tool_hovered(state, nullptr, 0);
        clear_tool_hint(state);
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 76.

// s is equivalent to r once its parent `merged` is `kept`. The parents are
// put back at once; the comparison itself changes nothing.
static int equivalent_once_merged(FigureObject *s, FigureObject *r, FigureObject *merged, FigureObject *kept) {
    int swapped[8];
    int count = 0;
    for (int j = 0; j < s->parent_count && count < 8; ++j)
        if (s->parents[j] == merged) {
            s->parents[j] = kept;
            swapped[count++] = j;
        }
    const int equivalent = count > 0 && are_objects_equivalent(s, r);
    for (int i = 0; i < count; ++i) s->parents[swapped[i]] = merged;
    return equivalent;
}

// Merging `merged` into `kept` would give some object one parent twice: an
// object built on both, or, as the merge goes on to merge the dependants it
// makes equivalent (two lines on the same two points), one built on two of
// those. No builder makes such an object (a line through one point, the
// crossing of a line with itself) and the saved figure could not be read.
static int merge_repeats_a_parent(FigureObject *kept, FigureObject *merged, int depth) {
    if (depth > 16) return 0;
    for (int i = 0; i < merged->dependant_count; ++i) {
        FigureObject *dependant = merged->dependants[i];
        for (int j = 0; j < dependant->parent_count; ++j)
            if (dependant->parents[j] == kept) return 1;
    }
    for (int i = 0; i < merged->dependant_count; ++i)
        for (int k = 0; k < kept->dependant_count; ++k) {
            FigureObject *s = merged->dependants[i], *r = kept->dependants[k];
            if (r != s && equivalent_once_merged(s, r, merged, kept) && merge_repeats_a_parent(r, s, depth + 1))
                return 1;
        }
    return 0;
}

// A look at the figure as a merge, and what it brings about, would leave it:
// the parent slots moved (each with the parent it held, put back at the end)
// and the objects merged away.
struct MergeLook {
    FigureObject **objects, **parents;
    int *slots;
    int count, room;
    FigureObject **gone;
    int gone_count, gone_room;
};

static int grow_look_block(void **block, size_t item, int room) {
    void *grown = reallocate_block(item * (size_t)room, *block);
    if (!grown) return 0;
    *block = grown;
    return 1;
}

static int is_gone(const MergeLook *look, const FigureObject *object) {
    for (int i = 0; i < look->gone_count; ++i)
        if (look->gone[i] == object) return 1;
    return 0;
}

static int is_gone_in_look(const FigureObject *object, void *look) {
    return is_gone(static_cast<const MergeLook *>(look), object);
}

// The object's dependants as the look stands: those it had that still stand
// on it, then those moved onto it; a new array (none for none) the caller
// releases. 0 when memory ran out.
static int look_dependants(const MergeLook *look, FigureObject *object, FigureObject ***out, int *out_count) {
    *out = nullptr;
    *out_count = 0;
    const int most = object->dependant_count + look->count;
    if (most == 0) return 1;
    FigureObject **found = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)most));
    if (!found) return 0;
    int count = 0;
    for (int i = 0; i < most; ++i) {
        FigureObject *d = i < object->dependant_count ? object->dependants[i] : look->objects[i - object->dependant_count];
        int on = 0;
        for (int j = 0; j < d->parent_count && !on; ++j) on = d->parents[j] == object;
        for (int k = 0; k < count && on; ++k) on = found[k] != d;
        if (on && !is_gone(look, d)) found[count++] = d;
    }
    *out = found;
    *out_count = count;
    return 1;
}

// `from` merged into `to` in the look: its dependants put on `to`, then the
// dependants that made equivalent merged in turn, as the merge itself does.
// 0 when memory ran out.
static int look_merge(MergeLook *look, FigureObject *from, FigureObject *to, int depth) {
    if (depth > 32) return 0;
    FigureObject **moving = nullptr;
    int moving_count = 0;
    if (!look_dependants(look, from, &moving, &moving_count)) return 0;
    int ok = 1;
    for (int i = 0; i < moving_count && ok; ++i)
        for (int j = 0; j < moving[i]->parent_count && ok; ++j) {
            if (moving[i]->parents[j] != from) continue;
            if (look->count == look->room) {
                const int room = look->room * 2 + 16;
                ok = grow_look_block(reinterpret_cast<void **>(&look->objects), sizeof(FigureObject *), room) &&
                     grow_look_block(reinterpret_cast<void **>(&look->parents), sizeof(FigureObject *), room) &&
                     grow_look_block(reinterpret_cast<void **>(&look->slots), sizeof(int), room);
                if (!ok) break;
                look->room = room;
            }
            moving[i]->parents[j] = to;
            look->objects[look->count] = moving[i];
            look->parents[look->count] = from;
            look->slots[look->count++] = j;
        }
    release_block(moving);
    if (ok && look->gone_count == look->gone_room) {
        const int room = look->gone_room * 2 + 16;
        ok = grow_look_block(reinterpret_cast<void **>(&look->gone), sizeof(FigureObject *), room);
        if (ok) look->gone_room = room;
    }
    if (!ok) return 0;
    look->gone[look->gone_count++] = from;
    for (;;) {
        FigureObject **around = nullptr;
        int count = 0;
        if (!look_dependants(look, to, &around, &count)) return 0;
        FigureObject *r = nullptr, *s = nullptr;
        for (int j = 1; j < count && !r; ++j)
            for (int i = 0; i < j && !r; ++i)
                if (are_objects_equivalent(around[j], around[i])) {
                    r = around[i];
                    s = around[j];
                }
        release_block(around);
        if (!r) return 1;
        if (!look_merge(look, s, r, depth + 1)) return 0;
    }
}

// A vertex taken stays in the look, as it does in the figure, and the object
// the merge makes that same vertex is folded into the earlier of the two.
// 0 when memory ran out.
static int look_fold_into_vertex(MergeLook *look, FigureObject *vertex) {
    for (int i = 0; i < look->gone_count; ++i)
        if (look->gone[i] == vertex) look->gone[i--] = look->gone[--look->gone_count];
    const int most = vertex->owner ? vertex->owner->count : 0;
    for (int pass = 0; pass < most; ++pass) {
        if (vertex->parent_count != 1 || !vertex->parents || !vertex->parents[0]) return 1;
        FigureObject **around = nullptr;
        int count = 0;
        if (!look_dependants(look, vertex->parents[0], &around, &count)) return 0;
        FigureObject *other = nullptr;
        for (int i = 0; i < count && !other; ++i)
            if (are_objects_equivalent(around[i], vertex)) other = around[i];
        release_block(around);
        if (!other) return 1;
        FigureObject *kept = earlier_in_list(vertex->owner, vertex, other);
        FigureObject *duplicate = kept == vertex ? other : vertex;
        if (!look_merge(look, duplicate, kept, 0)) return 0;
        vertex = kept;
    }
    return 1;
}

// After the merge, each object left standing for another one by
// construction (an image on its source, a sector vertex on its point, a
// parallel on its line, an edge on a segment joining its vertices) is folded
// into it, in turn, as the figure read again would have it, and merges what
// that makes equivalent: no object left may have one parent twice. The merge
// and the folds are made on the parents alone, for the look, and put back.
static int fold_repeats_a_parent(FigureObject *old_object, FigureObject *candidate) {
    MergeLook look;
    memset(&look, 0, sizeof look);
    // No room to look: refused rather than saved unreadable.
    int repeats = !look_merge(&look, old_object, candidate, 0);
    if (!repeats && is_vertex_kind(old_object->kind)) repeats = !look_fold_into_vertex(&look, old_object);
    const int most = old_object->owner ? old_object->owner->count : 0;
    for (int pass = 0; pass < most && !repeats; ++pass) {
        FigureObject *image = nullptr, *same = nullptr;
        for (FigureObject *o = old_object->owner->first; o && !same; o = o->next)
            if (!is_gone(&look, o) &&
                (same = o->kind == KIND_LINE_EDGE_OF_POLYGON
                            ? get_edge_segment_coincidence(o, is_gone_in_look, &look, look.objects, look.count)
                            : get_construction_coincidence(o)) != nullptr)
                image = o;
        if (!same) break;
        repeats = !look_merge(&look, image, same, 0);
    }
    for (int i = 0; i < look.count && !repeats; ++i) {
        FigureObject *object = look.objects[i];
        if (is_gone(&look, object)) continue;
        for (int j = 1; j < object->parent_count && !repeats; ++j)
            for (int k = 0; k < j && !repeats; ++k) repeats = object->parents[j] == object->parents[k];
    }
    // In reverse: a slot moved twice gets its first parent back last.
    while (look.count > 0) {
        --look.count;
        look.objects[look.count]->parents[look.slots[look.count]] = look.parents[look.count];
    }
    release_block(look.objects);
    release_block(look.parents);
    release_block(look.slots);
    release_block(look.gone);
    return repeats;
}

// Q may not take P's place when Q stands on P, when one of Q's dependants is
// built on P (the merge would make a cycle), when the merge would give an
// object one parent twice, when Q is held by a container, or when a locus
// would lose its driver or its traced point's dependence on it (the saved
// figure could not be read back).
static int refuses_redefinition(FigureObject *old_object, FigureObject *candidate) {
    if (is_descendant_of(candidate, old_object)) return 1;
    if (get_object_container(candidate)) return 1;
    if (merge_keeps_loci(candidate, old_object) != 1) return 1;
    // Also finds a dependant of Q built on P: one built on both.
    return merge_repeats_a_parent(candidate, old_object, 0) || fold_repeats_a_parent(old_object, candidate);
}

int run_redefinition_tool(ToolState *state, ToolEvent *event) {
    int sources = event->ctrl ? 0x3f : 0x1f;
    int created = 0;
    FigureObject *old_object = get_tool_pick(state, 0);
    if (!old_object) {
        FigureObject *found = pick_tool_point(state, event, sources, &created);
        set_tool_hovered(state, found, created);
        if (state->hovered) set_tool_hint(state, state->hovered, "redefinition_redefine_x");
        return state->step;
    }
    // The search sees the figure as it stands, not as the last preview left it.
    set_redefinition_alias(state, old_object, nullptr);
    FigureObject *found = pick_tool_point(state, event, sources, &created);
    if (found && found != old_object && refuses_redefinition(old_object, found))
        refuse_tool_pick(state, &found, &created);
    if (!found && is_point_object(old_object)) {
        found = pick_tool_point(state, event, POINT_SOURCE_FREE, &created);
        // A free point cannot drive a locus, nor carry its traced point's
        // dependence on the driver. Nor may it give an object one parent
        // twice: the merge onto it still merges what it makes equivalent (two
        // circles drawn alike about the point), and folds what that leaves.
        if (found && (merge_keeps_loci(found, old_object) != 1 || fold_repeats_a_parent(old_object, found)))
            refuse_tool_pick(state, &found, &created);
    }
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    set_redefinition_alias(state, old_object, hovered && hovered != old_object && is_point_object(hovered) ? hovered : nullptr);
    if (!hovered) return state->step;
    state->step = TOOL_STEP_COMPLETE;
    if (hovered != old_object && is_tool_made(hovered) && state->callbacks.preview)
        state->callbacks.preview(hovered, state->callbacks.figure);
    set_tool_hint(state, hovered, "redefinition_to_x");
    return state->step;
}
