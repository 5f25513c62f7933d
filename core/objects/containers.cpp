// Containers (see containers.h): box, state, membership, acceptance and the
// arrangement of tokens.
#include "core/objects/containers.h"

#include "core/geometry/family_payloads.h"
#include "core/geometry/groups.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/base/figure_records.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/objects/activity_payloads.h"
#include "core/base/property_list.h"
#include "core/objects/widget_boxes.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// ---------------------------------------------------------------------------
// Box and state.

int read_container_position(FigureObject *container, Point2D *out_position) {
    // The output is set to (0, 0) before the data lookup, so a caller that passes a non-container
    // still gets a defined point back with the 0.
    if (out_position) *out_position = Point2D{0, 0};
    const ContainerData *data = get_container_data(container);
    if (!data || !out_position) return 0;
    *out_position = data->position;
    return 1;
}

// The size is refused while the container is iconized or when either length is not finite.
// Otherwise each length is raised to its minimum: with min_width 50, a width of 30 is stored as
// 50.
int store_container_size(FigureObject *container, double width, double height) {
    ContainerData *data = get_container_data(container);
    if (!data || data->iconized || !isfinite(width) || !isfinite(height)) return 0;
    data->width = width < data->min_width ? data->min_width : width;
    data->height = height < data->min_height ? data->min_height : height;
    return 1;
}

// Each out pointer is optional and is set to 0 first, so a failed read leaves every flag given as
// 0.
int read_container_state(FigureObject *container, int *out_closed, int *out_iconized, int *out_opaque) {
    if (out_closed) *out_closed = 0;
    if (out_iconized) *out_iconized = 0;
    if (out_opaque) *out_opaque = 0;
    const ContainerData *data = get_container_data(container);
    if (!data) return 0;
    if (out_closed) *out_closed = data->closed;
    if (out_iconized) *out_iconized = data->iconized;
    if (out_opaque) *out_opaque = data->opaque;
    return 1;
}

int read_container_grid(FigureObject *container, int *out_columns, int *out_rows) {
    if (out_columns) *out_columns = 0;
    if (out_rows) *out_rows = 0;
    const ContainerData *data = get_container_data(container);
    if (!data) return 0;
    if (out_columns) *out_columns = data->grid_columns;
    if (out_rows) *out_rows = data->grid_rows;
    return 1;
}

// Buttons 0, 1 and 2 sit side by side along the top edge, each starting one button width further
// right. With position (10, 20) and button width 5, button 2 has its corner at (20, 20). On a bad
// button index or null data the four corners stay (0, 0) and 0 is returned.
int read_container_header_quad(const ContainerData *data, Point2D out_corners[4], int button) {
    if (!out_corners) return 0;
    for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    if (!data || button < 0 || button > 2) return 0;
    Point2D corner{data->position.x + data->header_button_width * button, data->position.y};
    make_hanging_box(out_corners, &corner, data->header_button_width, data->header_button_height);
    return 1;
}

int query_container_header_quads(FigureObject *container, Point2D out_quads[3][4]) {
    if (!out_quads) return 0;
    const ContainerData *data = get_container_data(container);
    int read = 1;
    // The results are and-ed, so the answer is 1 only when all three quads were read; with no
    // container data all three come back zeroed.
    for (int button = 0; button < 3; ++button) read &= read_container_header_quad(data, out_quads[button], button);
    return read;
}

// The box family with the containers' codes; the header buttons come first.
static const BoxPartCodes container_parts = {PART_CONTAINER_CORNER, PART_CONTAINER_SIDE, PART_CONTAINER_INTERIOR};

int clip_container_to_rect(FigureObject *container, const Box2D *rect, DrawShape *shape) {
    // The shared box clipping reads the corners through read_container_box, so clipping follows
    // whatever box that reader reports.
    return clip_object_box(read_container_box, container, rect, shape);
}

int pick_container_part(FigureObject *container, const Box2D *rect, PickPart *part) {
    if (part) *part = PickPart{0, 0, 0};
    const ContainerData *data = get_container_data(container);
    if (!data || !rect || !part) return 0;
    // Only the pick rectangle's centre is tested against the header buttons, and the buttons come
    // before the box, so a click over a button never reports the box part beneath it.
    const Point2D centre{(rect->xmin + rect->xmax) / 2, (rect->ymin + rect->ymax) / 2};
    for (int button = 0; button < 3; ++button) {
        Point2D quad[4];
        read_container_header_quad(data, quad, button);
        // Inclusive test: quad[0] gives the left x and top y, quad[2] the right x, quad[1] the
        // bottom y. The part code is PART_CONTAINER_HEADER plus the button index, 0 to 2.
        if (centre.x >= quad[0].x && centre.x <= quad[2].x && centre.y >= quad[1].y && centre.y <= quad[0].y) {
            *part = PickPart{PART_CONTAINER_HEADER + button, 0, 0};
            return 1;
        }
    }
    Point2D corners[4];
    compute_container_box(corners, data);
    return pick_box_part(corners, rect, &container_parts, part);
}

// Same shared helper as clipping, so the distance is measured to the box that read_container_box
// reports.
int compute_container_distance(FigureObject *container, double *out_distance, const Point2D *point) {
    return compute_object_box_distance(read_container_box, container, point, out_distance);
}

// ---------------------------------------------------------------------------
// Membership.

// Members are drawn above their container: a change of membership changes
// the figure's draw order.
static void membership_changed(FigureObject *object) {
    // The figure is reached through the owner's owner. Clearing the valid flag makes the draw
    // order get rebuilt rather than patched.
    Figure *figure = object->owner ? object->owner->owner : nullptr;
    if (figure) figure->draw_order.valid = 0;
}

// The draw order is invalidated whenever the object has any container, even another one, but
// owner_container is cleared only when it is this container. Every entry equal to the object is
// dropped and the others keep their order. The call returns 1 even when the object was not a
// member.
int remove_container_member(FigureObject *object, FigureObject *container) {
    if (!object) return 0;
    if (object->owner_container) membership_changed(object);
    if (object->owner_container == container) object->owner_container = nullptr;
    ContainerData *data = get_container_data(container);
    if (!data) return 0;
    int kept = 0;
    for (int i = 0; i < data->member_count; ++i)
        if (data->members[i] != object) data->members[kept++] = data->members[i];
    data->member_count = kept;
    // An emptied array is released and set to null, so the next add grows it again from nothing.
    if (kept == 0) {
        release_block(data->members);
        data->members = nullptr;
    }
    return 1;
}

// An object already in this container returns 1 with nothing changed. It is refused when
// object_holds_object reports that it holds the container.
int add_container_member(FigureObject *container, FigureObject *object) {
    ContainerData *data = get_container_data(container);
    if (!data || !object) return 0;
    if (object->owner_container == container) return 1;
    if (object_holds_object(object, container)) return 0;
    // The array is grown before the object leaves its old container. A failed allocation therefore
    // returns 0 with every membership as it was.
    FigureObject **grown = static_cast<FigureObject **>(
        reallocate_block(sizeof(FigureObject *) * static_cast<size_t>(data->member_count + 1), data->members));
    if (!grown) return 0;
    data->members = grown;
    // The old container loses the object and its dependants are invalidated, just as the new
    // container's are below.
    if (FigureObject *old = object->owner_container) {
        remove_container_member(object, old);
        invalidate_dependants(old);
    }
    data->members[data->member_count++] = object;
    object->owner_container = container;
    membership_changed(object);
    // What counts or sums the container's members has to look again.
    invalidate_dependants(container);
    return 1;
}

// ---------------------------------------------------------------------------
// Acceptance.

// 1 when the comma-separated list holds the item [item, +length) exactly.
static int list_holds_piece(const char *list, const char *item, size_t length) {
    // Only whole pieces match, never prefixes: in "red,blue" the item "blu" of length 3 misses
    // both "red" and "blue". An empty piece, as in "a,,b", matches an item of length 0.
    if (!list || !item) return 0;
    for (const char *p = list;;) {
        const char *comma = strchr(p, ',');
        size_t piece = comma ? static_cast<size_t>(comma - p) : strlen(p);
        if (piece == length && strncmp(p, item, length) == 0) return 1;
        if (!comma) return 0;
        p = comma + 1;
    }
}

// A null item is never held.
static int list_holds(const char *list, const char *item) { return item && list_holds_piece(list, item, strlen(item)); }

// The value of the first "class" property is used; an object without properties has none.
static const char *class_list(const FigureObject *object) {
    const PropertyList *list = object ? object->properties : nullptr;
    if (!list) return nullptr;
    for (int i = 0; i < list->count; ++i)
        if (strcmp(list->entries[i].name, "class") == 0) return list->entries[i].value;
    return nullptr;
}

// Linear search; the first entry with that name wins.
static const char *property_value(const PropertyList *list, const char *name) {
    if (!list) return nullptr;
    for (int i = 0; i < list->count; ++i)
        if (strcmp(list->entries[i].name, name) == 0) return list->entries[i].value;
    return nullptr;
}

// Counts the members whose class list holds the piece exactly, using the same whole-piece rule as
// acceptance.
static int count_class_piece(const ContainerData *data, const char *class_name, size_t length) {
    int count = 0;
    for (int i = 0; i < data->member_count; ++i)
        if (list_holds_piece(class_list(data->members[i]), class_name, length)) ++count;
    return count;
}

int count_container_class(FigureObject *container, const char *class_name, int *out_count) {
    if (out_count) *out_count = 0;
    const ContainerData *data = get_container_data(container);
    if (!data || !class_name || !out_count) return 0;
    *out_count = count_class_piece(data, class_name, strlen(class_name));
    return 1;
}

// One limit item "name[N]": the length of the name and N; 0 when it does
// not read.
static int read_limit_item(const char *begin, const char *end, size_t *name_length, long *out) {
    const char *open = static_cast<const char *>(memchr(begin, '[', static_cast<size_t>(end - begin)));
    if (!open || end[-1] != ']' || open == begin) return 0;
    long n = 0;
    const char *p = open + 1;
    if (p == end - 1) return 0;
    for (; p < end - 1; ++p) {
        if (*p < '0' || *p > '9' || n > 100000000) return 0;
        n = n * 10 + (*p - '0');
    }
    *name_length = static_cast<size_t>(open - begin);
    *out = n;
    return 1;
}

// The token needs a non-empty class text and the container an "accept" list. A closed container
// refuses only once it is defined. "*" in accept takes any class; otherwise one of the token's
// classes has to be listed.
int container_accepts_object(Figure *figure, FigureObject *token, FigureObject *container) {
    (void)figure;
    const ContainerData *data = get_container_data(container);
    if (!data || !token || token == container || !is_token_with_properties(token)) return 0;
    if (container->defined && data->closed) return 0;
    const char *classes = class_list(token);
    if (!classes || !*classes) return 0;
    const char *accept = property_value(data->properties, "accept");
    if (!accept) return 0;
    int accepted = list_holds(accept, "*");
    // Walks the token's own comma-separated classes and stops at the first one the accept list
    // holds.
    for (const char *p = classes; !accepted;) {
        const char *comma = strchr(p, ',');
        accepted = list_holds_piece(accept, p, comma ? static_cast<size_t>(comma - p) : strlen(p));
        if (!comma) break;
        p = comma + 1;
    }
    if (!accepted) return 0;
    const char *limit = property_value(data->properties, "limit");
    if (!limit) return 1;
    long all_limit = -1;
    // Each "name[N]" refuses a token of that class once N members carry it. "*[N]" caps all
    // members, and a later one overrides an earlier one. Items that do not read are skipped. With
    // limit "red[2],*[5]", a red token meets refusal at two red members, and any token at five
    // members.
    for (const char *p = limit;;) {
        const char *comma = strchr(p, ',');
        const char *end = comma ? comma : p + strlen(p);
        size_t length = 0;
        long n = 0;
        if (end > p && read_limit_item(p, end, &length, &n)) {
            if (length == 1 && *p == '*') {
                all_limit = n;
            } else if (list_holds_piece(classes, p, length) && count_class_piece(data, p, length) >= n) {
                return 0;
            }
        }
        if (!comma) break;
        p = comma + 1;
    }
    // -1 means there was no "*" cap; "*[0]" refuses every token.
    return all_limit < 0 || data->member_count < all_limit;
}

// ---------------------------------------------------------------------------
// Arrangement.

int find_nearest_free_cell(const Point2D *point, int cell_count, const Point2D *cells, const int *taken) {
    // Squared distances are compared, and ties keep the lower index because the test is strict. A
    // null taken array counts every cell as free. When all cells are taken the nearest cell
    // overall comes back. With cells (0,0) and (2,0), point (0.5,0) and cell 0 taken, the answer
    // is 1.
    if (!point || !cells || cell_count <= 0) return -1;
    int best_free = -1, best = -1;
    double best_free_distance = 0, best_distance = 0;
    for (int i = 0; i < cell_count; ++i) {
        double dx = cells[i].x - point->x, dy = cells[i].y - point->y;
        double d = dx * dx + dy * dy;
        if (best < 0 || d < best_distance) best = i, best_distance = d;
        if ((!taken || !taken[i]) && (best_free < 0 || d < best_free_distance)) best_free = i, best_free_distance = d;
    }
    return best_free >= 0 ? best_free : best;
}

static void move_token(FigureObject *point, const Point2D *target, ContainerMoveCallback move, void *user_data) {
    // A callback answering 1 has moved the token itself; any other answer, or no callback, falls
    // back to change_point_position.
    if (move && move(point, target, user_data) == 1) return;
    change_point_position(point, target);
}

// A token nothing has evaluated since the figure was read (one on a page not
// shown yet) has no defined flag yet: it is asked for.
static int is_placed_member(FigureObject *object) {
    // The object is evaluated first so that its defined flag is current before it is read. Only
    // free points can be placed.
    return object && object->kind == KIND_POINT_FREE && evaluate_object(object) && object->defined;
}

// The parameter at which the line from the centre through the point first
// meets the box outline (beyond 1 for a point just within it); 0 when it
// meets none (the point is the centre).
static double outline_crossing(const Point2D *centre, const Point2D *point, const Point2D corners[4]) {
    // Each side is treated as a full line. Because the centre lies inside the box, the smallest
    // positive parameter is where the outline is really crossed. Centre (5,-5), box x 0..10 and y
    // 0..-10, point (20,-5): the right side gives t = 5/15 = 1/3, and the left side is negative.
    double dx = point->x - centre->x, dy = point->y - centre->y;
    double left = corners[0].x, right = corners[2].x, top = corners[0].y, bottom = corners[1].y;
    double best = 0;
    auto consider = [&](double t) {
        if (t > 0 && isfinite(t) && (best == 0 || t < best)) best = t;
    };
    if (dx != 0) {
        consider((left - centre->x) / dx);
        consider((right - centre->x) / dx);
    }
    if (dy != 0) {
        consider((top - centre->y) / dy);
        consider((bottom - centre->y) / dy);
    }
    return best;
}

// Whether a token stays where it is: its 0.001-square pick falls on a
// header button or inside the full box. On the outline (a corner or an
// edge) it would sit across the border, half out of the box: it is pulled
// in like a token outside.
static int lies_within_box(const ContainerData *data, const Point2D corners[4], const Point2D *point) {
    // Half of the 0.001 pick square, centred on the point.
    const double half = 0.0005;
    for (int button = 0; button < 3; ++button) {
        Point2D quad[4];
        read_container_header_quad(data, quad, button);
        if (point->x >= quad[0].x && point->x <= quad[2].x && point->y >= quad[1].y && point->y <= quad[0].y)
            return 1;
    }
    const Box2D pick{point->x - half, point->y - half, point->x + half, point->y + half};
    PickPart part;
    // Only the interior code counts as within; a corner or side hit means the token is pulled in.
    return pick_box_part(corners, &pick, &container_parts, &part) == 1 && part.code == PART_CONTAINER_INTERIOR;
}

// With a grid, tokens snap to cell centres. Without one, only tokens outside the box are pulled
// in. The full width and height are used even when the container is iconized.
int arrange_container_tokens(FigureObject *container, ContainerMoveCallback move, void *user_data) {
    ContainerData *data = get_container_data(container);
    if (!data) return 0;
    // The full size, whatever the iconized flag.
    Point2D corners[4];
    make_hanging_box(corners, &data->position, data->width, data->height);
    double w = data->width, h = data->height;
    int rows = data->grid_rows, columns = data->grid_columns;
    if (rows > 0 && columns > 0) {
        size_t cell_count = static_cast<size_t>(rows) * static_cast<size_t>(columns);
        // Grids above a million cells are refused before any allocation.
        if (cell_count > 1000000) return 0;
        // The grids of a page fit on the stack: a drop that has put a token
        // in the container cannot then fail to lay it out for want of memory.
        enum { STACK_CELLS = 256 };
        Point2D stack_cells[STACK_CELLS];
        int stack_taken[STACK_CELLS];
        const bool on_stack = cell_count <= STACK_CELLS;
        Point2D *cells = on_stack ? stack_cells : static_cast<Point2D *>(allocate_block(cell_count * sizeof(Point2D)));
        // Heap cells come from alloc_zeroed_block; the stack array is zeroed just below. Both are
        // needed because find_nearest_free_cell reads every flag.
        int *taken = on_stack ? stack_taken : static_cast<int *>(alloc_zeroed_block(cell_count * sizeof(int)));
        if (!cells || !taken) {
            release_block(cells);
            release_block(taken);
            return 0;
        }
        if (on_stack) zero_block(cell_count * sizeof(int), taken);
        // Rows run downward from the top edge. Position (0,10), width 4, height 2, two columns and
        // one row give cells (1,9) and (3,9).
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                cells[r * columns + c] = Point2D{data->position.x + w / columns * (c + 0.5),
                                                 data->position.y - h / rows * (r + 0.5)};
        // Members claim cells in array order, so an earlier member wins a cell two tokens are
        // nearest to. Once every cell is taken, later members go to the nearest cell even though
        // it is shared.
        for (int i = 0; i < data->member_count; ++i) {
            FigureObject *point = data->members[i];
            Point2D position;
            if (!is_placed_member(point) || query_point_position(point, &position) != 1) continue;
            int cell = find_nearest_free_cell(&position, static_cast<int>(cell_count), cells, taken);
            if (cell < 0) continue;
            taken[cell] = 1;
            // A token within 0.001 of its cell is left alone, which avoids needless moves.
            if (hypot(position.x - cells[cell].x, position.y - cells[cell].y) > 0.001)
                move_token(point, &cells[cell], move, user_data);
        }
        if (!on_stack) {
            release_block(cells);
            release_block(taken);
        }
        return 1;
    }
    // Box centre, from the top-left position.
    Point2D centre{data->position.x + w / 2, data->position.y - h / 2};
    for (int i = 0; i < data->member_count; ++i) {
        FigureObject *point = data->members[i];
        Point2D position;
        if (!is_placed_member(point) || query_point_position(point, &position) != 1) continue;
        if (lies_within_box(data, corners, &position)) continue;
        double t = outline_crossing(&centre, &position, corners);
        // The target is three quarters of the way from the centre to the outline crossing. In the
        // example above, x = 5 + 0.75 × 1/3 × 15 = 8.75.
        Point2D target{centre.x + 0.75 * t * (position.x - centre.x), centre.y + 0.75 * t * (position.y - centre.y)};
        move_token(point, &target, move, user_data);
    }
    return 1;
}

int query_container_position(FigureObject *object, Point2D *out_position) {
    return read_container_position(object, out_position);
}

// ---------------------------------------------------------------------------
// Properties.

int read_container_properties(FigureObject *container, char **out) {
    if (!out) return 0;
    *out = nullptr;
    const ContainerData *data = get_container_data(container);
    if (!data) return 0;
    return data->properties ? write_property_list(data->properties, out) : 1;
}

static void free_properties(PropertyList *list) {
    if (!list) return;
    clear_property_list(list);
    release_block(list);
}

// The new list is parsed before the old one is freed, so a parse or memory failure keeps the old
// properties. Empty text, or text that parses to no entries, clears them.
int store_container_properties(FigureObject *container, const char *text) {
    ContainerData *data = get_container_data(container);
    if (!data) return 0;
    PropertyList *parsed = nullptr;
    if (text && *text) {
        parsed = static_cast<PropertyList *>(alloc_zeroed_block(sizeof(PropertyList)));
        if (!parsed) return 0;
        if (!parse_property_list(parsed, text)) {
            free_properties(parsed);
            return 0;
        }
        if (parsed->count == 0) {
            free_properties(parsed);
            parsed = nullptr;
        }
    }
    free_properties(data->properties);
    data->properties = parsed;
    return 1;
}

// Each flag is stored as 0 or 1. The answer is 1 only when one of them changed, so 0 covers both a
// missing container and a call that changed nothing.
int store_container_state(FigureObject *container, int closed, int iconized, int opaque) {
    ContainerData *data = get_container_data(container);
    if (!data) return 0;
    closed = closed ? 1 : 0;
    iconized = iconized ? 1 : 0;
    opaque = opaque ? 1 : 0;
    int changed = data->closed != closed || data->iconized != iconized || data->opaque != opaque;
    data->closed = closed;
    data->iconized = iconized;
    data->opaque = opaque;
    return changed;
}

// ---------------------------------------------------------------------------
// Tokens: free points that carry nothing but their labels, images and models.

int is_token_point(const FigureObject *point) {
    // A token is a free point whose dependants are only labels (text glue with exactly one
    // parent), attached media or attached 3D models. Null entries in the dependant array are
    // skipped.
    if (!point || point->kind != KIND_POINT_FREE) return 0;
    for (int i = 0; i < point->dependant_count && point->dependants; ++i) {
        const FigureObject *dependant = point->dependants[i];
        if (!dependant) continue;
        const int label = dependant->kind == KIND_TEXT_GLUE && dependant->parent_count == 1;
        if (!label && dependant->kind != KIND_MEDIA_ATTACHED && dependant->kind != KIND_MODEL3_ATTACHED) return 0;
    }
    return 1;
}

int is_token_with_properties(const FigureObject *point) {
    // A token also needs at least one property to be offered to a container.
    return is_token_point(point) && point->properties && point->properties->count > 0 ? 1 : 0;
}

// The pieces an object gives to a joined list: the class text of a token, or
// the names of an object's properties.
enum JoinedPieces { TOKEN_CLASSES, PROPERTY_NAMES };

// For classes, a token gives at most one piece: its whole class text, commas included. An empty
// class text gives none, so no empty piece reaches the join. For names, each property is one
// piece.
static int object_piece_count(const FigureObject *object, int what) {
    if (what == TOKEN_CLASSES) {
        const char *classes = is_token_point(object) ? class_list(object) : nullptr;
        return classes && *classes ? 1 : 0;
    }
    return object->properties ? object->properties->count : 0;
}

// The index is ignored for classes because there is only one piece; a null property name counts as
// an empty piece.
static const char *object_piece(const FigureObject *object, int what, int index) {
    if (what == TOKEN_CLASSES) return class_list(object);
    const char *name = object->properties->entries[index].name;
    return name ? name : "";
}

// Joins every piece of every object of the figure with ",", in object order
// and repeats kept; none when there is none. The length first, then the copy.
static int join_object_pieces(const Figure *figure, int what, char **out) {
    // Each piece adds its length plus one, which covers the commas between pieces and the final
    // terminator. "a" and "bc" give 5 bytes for "a,bc". A total of 0 returns 1 with no text.
    if (out) *out = nullptr;
    if (!figure || !out) return 0;
    const FigureObject *first = figure->objects ? figure->objects->first : nullptr;
    size_t length = 0;
    for (const FigureObject *o = first; o; o = o->next)
        for (int i = 0, n = object_piece_count(o, what); i < n; ++i) length += strlen(object_piece(o, what, i)) + 1;
    if (length == 0) return 1;
    char *text = static_cast<char *>(allocate_block(length));
    if (!text) return 0;
    char *at = text;
    for (const FigureObject *o = first; o; o = o->next)
        for (int i = 0, n = object_piece_count(o, what); i < n; ++i) {
            // The comma goes before every piece but the first, judged by whether anything has been
            // written yet.
            if (at != text) *at++ = ',';
            const char *piece = object_piece(o, what, i);
            const size_t size = strlen(piece);
            memcpy(at, piece, size);
            at += size;
        }
    *at = '\0';
    *out = text;
    return 1;
}

// Class texts of tokens only, joined over the whole figure.
int collect_token_classes(Figure *figure, char **out) { return join_object_pieces(figure, TOKEN_CLASSES, out); }

// Property names of every object in the figure, repeats kept.
int collect_property_names(Figure *figure, char **out) { return join_object_pieces(figure, PROPERTY_NAMES, out); }
