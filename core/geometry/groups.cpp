// Groups (see groups.h): membership with its owner links, the evaluation of
// the union outline of the member polygons through the planar map, and the
// clipping of that outline for the drawing and the pick test.
#include "core/geometry/groups.h"

#include "core/geometry/loci.h"
#include "core/geometry/planar_subdivision.h"
#include "core/geometry/plane_clipping.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/polygons.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_queries.h"

#include <stdint.h>

// The outline collector grows by this many segments when full.
static const int OUTLINE_GROWTH = 32;
// The polygon list grows to the needed size plus this margin.
static const int POLYGON_LIST_MARGIN = 8;

int get_group_payload_size(int kind) { return kind == KIND_GROUP ? static_cast<int>(sizeof(GroupData)) : 0; }

GroupData *get_group_data(FigureObject *object) {
    return object && object->kind == KIND_GROUP ? static_cast<GroupData *>(get_object_payload(object)) : nullptr;
}

const GroupData *get_group_data(const FigureObject *object) {
    return object && object->kind == KIND_GROUP ? static_cast<const GroupData *>(get_object_payload(object))
                                                : nullptr;
}

// ---------------------------------------------------------------------------
// Membership.

static int lists_member(const GroupData *data, const FigureObject *object) {
    for (int i = 0; i < data->member_count && data->members; ++i)
        if (data->members[i] == object) return 1;
    return 0;
}

// Containers and groups nest; the walk keeps its own stack and a set of the
// objects already seen, so a deep or shared nesting costs each set once.

struct SeenSet {
    FigureObject **slots;
    size_t capacity;       // a power of two
    size_t count;
};

static size_t hash_pointer(const FigureObject *object, size_t capacity) {
    uintptr_t v = reinterpret_cast<uintptr_t>(object);
    v ^= v >> 17;
    v *= 0x9E3779B97F4A7C15ull & UINTPTR_MAX;
    return static_cast<size_t>(v ^ (v >> 29)) & (capacity - 1);
}

static int seen_insert_slot(FigureObject **slots, size_t capacity, FigureObject *object) {
    size_t i = hash_pointer(object, capacity);
    while (slots[i]) {
        if (slots[i] == object) return 0;
        i = (i + 1) & (capacity - 1);
    }
    slots[i] = object;
    return 1;
}

// 1 when newly added, 0 when already there, -1 on memory failure.
static int seen_add(SeenSet *set, FigureObject *object) {
    if ((set->count + 1) * 2 > set->capacity) {
        size_t capacity = set->capacity ? set->capacity * 2 : 64;
        FigureObject **slots = static_cast<FigureObject **>(alloc_zeroed_block(capacity * sizeof(FigureObject *)));
        if (!slots) return -1;
        for (size_t i = 0; i < set->capacity; ++i)
            if (set->slots[i]) seen_insert_slot(slots, capacity, set->slots[i]);
        release_block(set->slots);
        set->slots = slots;
        set->capacity = capacity;
    }
    if (!seen_insert_slot(set->slots, set->capacity, object)) return 0;
    ++set->count;
    return 1;
}

// Walks up from inner through its owner containers and groups. 1 when outer
// is met; a memory failure answers 1 too, so that no cycle slips through.
int object_holds_object(FigureObject *outer, FigureObject *inner) {
    if (!outer || !inner) return 0;
    if (outer == inner) return 1;
    SeenSet seen{nullptr, 0, 0};
    FigureObject **stack = nullptr;
    size_t depth = 0, capacity = 0;
    int found = 0;
    FigureObject *next = inner;
    for (;;) {
        if (next) {
            int added = seen_add(&seen, next);
            if (added < 0) { found = 1; break; }
            if (added) {
                if (next == outer) { found = 1; break; }
                if (depth + 2 > capacity) {
                    size_t grown_capacity = capacity ? capacity * 2 : 32;
                    FigureObject **grown = static_cast<FigureObject **>(
                        reallocate_block(grown_capacity * sizeof(FigureObject *), stack));
                    if (!grown) { found = 1; break; }
                    stack = grown;
                    capacity = grown_capacity;
                }
                if (next->owner_container) stack[depth++] = next->owner_container;
                if (next->owner_group) stack[depth++] = next->owner_group;
            }
        }
        if (depth == 0) break;
        next = stack[--depth];
    }
    release_block(stack);
    release_block(seen.slots);
    return found;
}

int is_group_member(FigureObject *group, FigureObject *object) {
    const GroupData *data = get_group_data(group);
    if (!data || !object || object->owner_group != group) return 0;
    return lists_member(data, object);
}

FigureObject *get_owner_group(FigureObject *object) {
    if (!object || !object->owner_group) return nullptr;
    return is_group_member(object->owner_group, object) ? object->owner_group : nullptr;
}

FigureObject *const *get_group_members(FigureObject *group, int *out_count) {
    if (out_count) *out_count = 0;
    const GroupData *data = get_group_data(group);
    if (!data || !out_count || !data->members) return nullptr;
    *out_count = data->member_count;
    return data->members;
}

int get_group_member_count(FigureObject *group) {
    const GroupData *data = get_group_data(group);
    return data ? data->member_count - data->member_holes : 0;
}

int add_group_member(FigureObject *group, FigureObject *object) {
    GroupData *data = get_group_data(group);
    if (!data || !object) return 0;
    if (is_group_member(group, object)) return 1;
    // The group must not lie inside the object, through groups or containers.
    if (object_holds_object(object, group)) return 0;
    FigureObject **grown = static_cast<FigureObject **>(
        reallocate_block(sizeof(FigureObject *) * static_cast<size_t>(data->member_count + 1), data->members));
    if (!grown) return 0;
    data->members = grown;
    if (object->owner_group) remove_group_member(object, object->owner_group);
    data->members[data->member_count++] = object;
    object->owner_group = group;
    note_graph_changed(object->owner);
    note_graph_changed(group->owner);
    return 1;
}

// Below this many members a leaving member is struck off at once.
static const int GROUP_HOLES_MIN = 32;

// The members without those deleted (out of any list), in the same order; the
// array shrinks as remove_from_object_array leaves it.
static void drop_group_holes(FigureObject *group) {
    GroupData *data = get_group_data(group);
    if (!data || data->member_holes == 0) return;
    data->member_holes = 0;
    int kept = 0;
    for (int i = 0; i < data->member_count && data->members; ++i)
        if (!data->members[i] || data->members[i]->owner) data->members[kept++] = data->members[i];
    if (kept == data->member_count) return;
    data->member_count = kept;
    if (kept == 0) {
        release_block(data->members);
        data->members = nullptr;
        return;
    }
    FigureObject **shrunk =
        static_cast<FigureObject **>(reallocate_block(sizeof(FigureObject *) * (size_t)kept, data->members));
    if (shrunk) data->members = shrunk;
}

int remove_group_member(FigureObject *object, FigureObject *group) {
    if (!object) return 0;
    GroupData *data = get_group_data(group);
    note_graph_changed(object->owner);
    if (!data) {
        object->owner_group = nullptr;
        return 0;
    }
    note_graph_changed(group->owner);
    // A member that a deletion batch takes from a large group stays listed
    // until the batch ends, when the group drops all of them in one pass.
    if (!object->owner && group->owner && data->member_count >= GROUP_HOLES_MIN &&
        (data->member_holes > 0 || compact_at_batch_end(group->owner, group, drop_group_holes))) {
        ++data->member_holes;
    } else {
        remove_from_object_array(&data->member_count, &data->members, object);
    }
    if (object->owner_group == group) object->owner_group = nullptr;
    return 1;
}

// ---------------------------------------------------------------------------
// Evaluation.

static void free_outline(GroupData *data) {
    release_block(data->outline);
    data->outline = nullptr;
    data->outline_count = 0;
    data->outline_capacity = 0;
}

// Frees the polygons' arrays and empties the list; the list record stays.
static void empty_polygon_list(GroupPolygonList *list) {
    for (int i = 0; i < list->count; ++i) free_polygon_data(&list->items[i]);
    list->count = 0;
}

// Appends a copy of the polygon, growing the list to the need plus a margin.
static int append_polygon_copy(GroupPolygonList *list, const PolygonData *polygon) {
    if (list->count >= list->capacity) {
        int capacity = list->count + 1 + POLYGON_LIST_MARGIN;
        PolygonData *grown = static_cast<PolygonData *>(
            reallocate_block(sizeof(PolygonData) * static_cast<size_t>(capacity), list->items));
        if (!grown) return 0;
        zero_block(sizeof(PolygonData) * static_cast<size_t>(capacity - list->capacity), grown + list->capacity);
        list->items = grown;
        list->capacity = capacity;
    }
    PolygonData *target = &list->items[list->count];
    if (copy_polygon_data(target, polygon) != 1) return 0;
    ++list->count;
    return 1;
}

// The polygons of the members in member order; a nested group gives the
// polygons of its own last evaluation.
static int collect_polygons(GroupData *data) {
    if (!data->polygons) {
        data->polygons = static_cast<GroupPolygonList *>(alloc_zeroed_block(sizeof(GroupPolygonList)));
        if (!data->polygons) return 0;
    }
    GroupPolygonList *list = data->polygons;
    empty_polygon_list(list);
    for (int i = 0; i < data->member_count; ++i) {
        FigureObject *member = data->members[i];
        if (is_polygon_object(member)) {
            if (!append_polygon_copy(list, get_polygon_data(member))) return 0;
        } else if (member->kind == KIND_GROUP) {
            const GroupData *nested = get_group_data(member);
            for (int k = 0; nested->polygons && k < nested->polygons->count; ++k)
                if (!append_polygon_copy(list, &nested->polygons->items[k])) return 0;
        }
    }
    return list->count > 0;
}

int add_outline_edge(const MapOutlineEdge *edge, void *collector) {
    OutlineCollector *c = static_cast<OutlineCollector *>(collector);
    if (!edge || !c) return 0;
    ++c->edges_seen;
    if (!edge->side_flag) return 1;
    if (c->count >= c->capacity) {
        int capacity = c->capacity + OUTLINE_GROWTH;
        Point2D *grown =
            static_cast<Point2D *>(reallocate_block(sizeof(Point2D) * 2 * static_cast<size_t>(capacity), c->items));
        if (!grown) {
            c->memory_error = 1;
            return 0;
        }
        c->items = grown;
        c->capacity = capacity;
    }
    c->items[2 * c->count] = edge->start;
    c->items[2 * c->count + 1] = edge->end;
    ++c->count;
    return 1;
}

// Every edge of every polygon as a constraint of the map, in order, passing
// over the segments marked in skip (numbered in that order). 1; 0 for a
// memory failure; -1 with *failed set to the segment the map refused (the map
// may then be half split and must be discarded).
static int insert_polygon_edges(PlanarMap *map, const GroupPolygonList *list, const unsigned char *skip,
                                int *failed) {
    int index = 0;
    for (int i = 0; i < list->count; ++i) {
        const PolygonData *polygon = &list->items[i];
        int n = polygon->vertex_count;
        if (n < 2) continue;
        for (int k = 0; k < n; ++k, ++index) {
            if (skip[index]) continue;
            const Point2D *a = &polygon->vertices[k], *b = &polygon->vertices[(k + 1) % n];
            int code = insert_map_segment(a->x, a->y, b->x, b->y, map);
            if (code == MAP_NO_MEMORY) return 0;
            if (code < 0) {
                *failed = index;
                return -1;
            }
        }
    }
    return 1;
}

// A map of the polygons' edges labelled by union, or null. A segment the map
// refuses (nearly coincident outlines) is left out: the map is built again
// from scratch without it, so each refusal costs one rebuild at most.
static PlanarMap *build_union_map(const GroupPolygonList *list, const Box2D *box) {
    int total = 0;
    for (int i = 0; i < list->count; ++i)
        if (list->items[i].vertex_count >= 2) total += list->items[i].vertex_count;
    unsigned char *skip = static_cast<unsigned char *>(alloc_zeroed_block(static_cast<size_t>(total) + 1));
    if (!skip) return nullptr;
    PlanarMap *map = nullptr;
    for (int attempt = 0; attempt <= total; ++attempt) {
        map = new_planar_map();
        int failed = -1;
        int inserted = map && start_planar_map(map, box->xmin - 1, box->ymin - 1, box->xmax + 1, box->ymax + 1) == 1
                           ? insert_polygon_edges(map, list, skip, &failed)
                           : 0;
        if (inserted == 1 && label_faces_by_union(map) == 1) break;
        free_planar_map(map);
        map = nullptr;
        if (inserted != -1 || failed < 0 || failed >= total) break;
        skip[failed] = 1;
    }
    release_block(skip);
    return map;
}

// The union outline of the collected polygons into the group's outline; 1, or
// 0 with the outline freed.
static int build_union_outline(GroupData *data) {
    const GroupPolygonList *list = data->polygons;
    Box2D box = {0, 0, 0, 0};
    int first = 1;
    for (int i = 0; i < list->count; ++i)
        for (int k = 0; k < list->items[i].vertex_count; ++k) {
            const Point2D *v = &list->items[i].vertices[k];
            if (first || v->x < box.xmin) box.xmin = v->x;
            if (first || v->y < box.ymin) box.ymin = v->y;
            if (first || v->x > box.xmax) box.xmax = v->x;
            if (first || v->y > box.ymax) box.ymax = v->y;
            first = 0;
        }
    PlanarMap *map = build_union_map(list, &box);
    int ok = map != nullptr;
    OutlineCollector collector = {0, data->outline_capacity, data->outline, 0, 0};
    data->outline = nullptr;
    data->outline_count = 0;
    data->outline_capacity = 0;
    if (ok) ok = enumerate_outline_edges(map, add_outline_edge, &collector) >= 0 && !collector.memory_error;
    free_planar_map(map);
    data->outline = collector.items;
    data->outline_capacity = collector.capacity;
    data->outline_count = collector.count;
    if (ok) return 1;
    free_outline(data);
    return 0;
}

int evaluate_group(FigureObject *object) {
    GroupData *data = get_group_data(object);
    if (!data) return 0;
    if (!data->members) {
        data->member_count = 0;
        free_outline(data);
        return 0;
    }
    for (int i = 0; i < data->member_count; ++i) {
        FigureObject *member = data->members[i];
        if (!member || evaluate_object(member) != 1 || !member->defined) {
            free_outline(data);
            return 0;
        }
    }
    if (!collect_polygons(data)) {
        free_outline(data);
        return 0;
    }
    return build_union_outline(data);
}

int free_group_data(FigureObject *object) {
    GroupData *data = get_group_data(object);
    if (!data) return 0;
    free_outline(data);
    if (data->polygons) {
        empty_polygon_list(data->polygons);
        release_block(data->polygons->items);
        release_block(data->polygons);
    }
    note_graph_changed(object->owner);
    for (int i = 0; i < data->member_count && data->members; ++i)
        if (data->members[i] && data->members[i]->owner_group == object) {
            data->members[i]->owner_group = nullptr;
            note_graph_changed(data->members[i]->owner);
        }
    release_block(data->members);
    zero_block(sizeof *data, data);
    return 1;
}

// ---------------------------------------------------------------------------
// Drawing and the pick test: each segment clipped on its own, as the
// segments of a locus are.


int clip_group_outline_to_rect(const Box2D *box, const GroupData *data, DrawShape *shape) {
    if (!box || !data) return drop_shape_polyline(shape);
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    int appended = 0;
    for (int i = 0; i < data->outline_count && data->outline; ++i) {
        Point2D a = data->outline[2 * i], b = data->outline[2 * i + 1];
        int drawn = append_clipped_segment(&a, &b, &low, &high, shape);
        if (drawn < 0) return drop_shape_polyline(shape);
        if (drawn == 0) continue;
        if (!shape) return 1;
        appended = 1;
    }
    if (!appended) return drop_shape_polyline(shape);
    return 1;
}

int clip_group_to_rect(FigureObject *object, const Box2D *box, DrawShape *shape) {
    const GroupData *data = get_group_data(object);
    if (!data) {
        if (shape) clear_draw_shape(shape);
        return 0;
    }
    return clip_group_outline_to_rect(box, data, shape);
}

// ---------------------------------------------------------------------------
// Accessors.

int add_object_to_group(FigureObject *group, FigureObject *object) {
    FigureObject *former = object ? get_owner_group(object) : nullptr;
    int result = add_group_member(group, object);
    if (result == 1 && former && former != group) invalidate_dependants(former);
    invalidate_dependants(group);
    return result;
}

int remove_object_from_group(FigureObject *object, FigureObject *group) {
    int result = remove_group_member(object, group);
    if (get_group_data(group)) invalidate_dependants(group);
    return result;
}

int get_group_outline_edges(FigureObject *group, const Point2D **out_edges, int *out_count) {
    if (out_edges) *out_edges = nullptr;
    if (out_count) *out_count = 0;
    const GroupData *data = get_group_data(group);
    if (!data || !out_edges || !out_count || !is_object_defined(group)) return 0;
    if (data->outline_count <= 0 || !data->outline) return 0;
    *out_edges = data->outline;
    *out_count = data->outline_count;
    return 1;
}
