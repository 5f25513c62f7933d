// Picking and the view transform: the outline and interior passes over filled
// and hollow shapes under each pick-interior mode, hidden containers of an
// object and of its ancestors, the 3D ray pass, rectangles in drawing order,
// and the conversions between view pixels and figure coordinates. Kinds whose
// families are not built are played through dispatch rows of the test's own:
// each played object is an axis-aligned box.
#include "core/model/picking.h"

#include "core/geometry/point_objects.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/selection_sets.h"
#include "core/tools/tool_state.h"
#include "support/played_kinds.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <map>
#include <set>
#include <vector>

namespace {

// A played object: its box with the part codes of its corners, sides and
// interior, and what the 3D ray finds on it.
struct PlayedShape {
    Box2D box;
    int corner_code, side_code, interior_code;
    int ray_hit;
    double ray_t;
    PickPart ray_part;
    Point3D ray_point;
};

std::map<const FigureObject *, PlayedShape> g_shapes;
std::vector<Point3D> g_ray_starts;   // the start of each ray cast at a played solid

bool overlaps(const Box2D &a, const Box2D &b) {
    return a.xmin <= b.xmax && a.xmax >= b.xmin && a.ymin <= b.ymax && a.ymax >= b.ymin;
}
bool strictly_inside(const Box2D &r, const Box2D &s) {
    return r.xmin > s.xmin && r.xmax < s.xmax && r.ymin > s.ymin && r.ymax < s.ymax;
}

int play_clip(FigureObject *, const Box2D *, DrawShape *) { return 0; }
// A polygon meets the box by its outline: the box overlaps the shape without
// lying inside it; a text or container by its whole box.
int play_meets(FigureObject *object, const Box2D *rect) {
    auto it = g_shapes.find(object);
    if (it == g_shapes.end() || !overlaps(*rect, it->second.box)) return 0;
    if (object->kind != KIND_POLYGON_BY_N_POINTS) return 1;
    return strictly_inside(*rect, it->second.box) ? 0 : 1;
}
int play_pick(FigureObject *object, const Box2D *rect, PickPart *part) {
    auto it = g_shapes.find(object);
    if (it == g_shapes.end() || !overlaps(*rect, it->second.box)) return 0;
    const PlayedShape &s = it->second;
    const Point2D corners[4] = {{s.box.xmin, s.box.ymin}, {s.box.xmax, s.box.ymin},
                                {s.box.xmax, s.box.ymax}, {s.box.xmin, s.box.ymax}};
    for (int i = 0; i < 4; ++i) {
        if (corners[i].x >= rect->xmin && corners[i].x <= rect->xmax && corners[i].y >= rect->ymin &&
            corners[i].y <= rect->ymax) {
            *part = PickPart{s.corner_code, i, 0};
            return 1;
        }
    }
    *part = PickPart{strictly_inside(*rect, s.box) ? s.interior_code : s.side_code, 0, 0};
    return 1;
}
int play_ray(FigureObject *object, const Point3D *start, const Point3D *, PickPart *part, double *t,
             Point3D *hit) {
    g_ray_starts.push_back(*start);
    auto it = g_shapes.find(object);
    if (it == g_shapes.end() || !it->second.ray_hit) return 0;
    *part = it->second.ray_part;
    *t = it->second.ray_t;
    *hit = it->second.ray_point;
    return 1;
}
int play_distance(FigureObject *, const Point2D *, double *) { return 0; }

int evaluate_played(FigureObject *) { return 1; }

std::map<const FigureObject *, int> g_container_state;   // closed | iconized | opaque bits
std::map<const FigureObject *, std::pair<Point2D, Point2D>> g_box_frames;  // position, size

int read_played_container_state(FigureObject *c, int *closed, int *iconized, int *opaque) {
    auto it = g_container_state.find(c);
    *closed = *iconized = *opaque = 0;
    if (it == g_container_state.end()) return 0;
    *closed = it->second & 1;
    *iconized = (it->second >> 1) & 1;
    *opaque = (it->second >> 2) & 1;
    return 1;
}
int read_played_box_frame(FigureObject *o, Point2D *position, double *width, double *height) {
    auto it = g_box_frames.find(o);
    if (it == g_box_frames.end()) return 0;
    *position = it->second.first;
    *width = it->second.second.x;
    *height = it->second.second.y;
    return 1;
}
int read_no_media(FigureObject *, Point2D corners[4], char **key) {
    for (int i = 0; i < 4; ++i) corners[i] = Point2D{0, 0};
    *key = nullptr;
    return 0;
}
int read_no_model(FigureObject *, Point2D corners[4], double *scale, char **key) {
    for (int i = 0; i < 4; ++i) corners[i] = Point2D{0, 0};
    *scale = 0;
    *key = nullptr;
    return 0;
}

const int kPlayedKinds[] = {
    KIND_POLYGON_BY_N_POINTS, KIND_TEXT_FREE, KIND_CONTAINER, KIND_SPHERE_BY_POINT_AND_A_NUMBER,
    KIND_FACET_OF_POLYHEDRON, KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER,
};
KindRow g_rows[sizeof kPlayedKinds / sizeof kPlayedKinds[0]];

// The view's ray through a pixel: straight down through the page point under
// it, tilted by the camera's lean.
double g_lean = 0;
int ray_through_pixel(Figure *figure, int x, int y, Point3D *n, Point3D *f) {
    double cx = (x - figure->origin_x) / (figure->zoom * figure->pixels_per_cm_x);
    double cy = (figure->origin_y - y) / (figure->zoom * figure->pixels_per_cm_y);
    *n = Point3D{cx + 10 * g_lean, cy, 10};
    *f = Point3D{cx - 10 * g_lean, cy, -10};
    return 1;
}
int flat_ray(Figure *, int, int, Point3D *n, Point3D *f) {
    *n = Point3D{0, 0, 5};
    *f = Point3D{10, 0, 5};
    return 1;
}
int nan_ray(Figure *, int, int, Point3D *n, Point3D *f) {
    *n = Point3D{NAN, 0, 5};
    *f = Point3D{0, 0, -5};
    return 1;
}
// The camera shows each page pixel 3 pixels right and 2 up.
int shifted_screen(Figure *, double x, double y, double *sx, double *sy) {
    *sx = x + 3.4;
    *sy = y - 2.6;
    return 1;
}

typedef std::vector<FigureObject *> Objects;

int forget_object(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

class PickingTest : public ::testing::Test {
protected:
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE));
        figure->origin_x = 100;
        figure->origin_y = 400;
        figure->y_flip = 1;
        figure->zoom = 1;
        for (size_t i = 0; i < sizeof kPlayedKinds / sizeof kPlayedKinds[0]; ++i) {
            g_rows[i] = *get_kind_row(kPlayedKinds[i]);
            g_rows[i].clip = play_clip;
            g_rows[i].meets_rect = play_meets;
            g_rows[i].pick_part = play_pick;
            g_rows[i].ray_pick = play_ray;
            g_rows[i].distance = play_distance;
            set_kind_row_override(kPlayedKinds[i], &g_rows[i]);
        }
        PlayedKinds stand_ins = {nullptr, evaluate_played, nullptr};
        play_kinds(&stand_ins);
        PickingObjectServices services = {read_played_container_state, read_played_box_frame, read_no_media,
                                          read_no_model};
        set_picking_object_services(&services);
        g_lean = 0;
    }
    void TearDown() override {
        free_figure(&figure);
        for (int kind : kPlayedKinds) set_kind_row_override(kind, nullptr);
        play_kinds(nullptr);
        set_picking_object_services(nullptr);
        g_shapes.clear();
        g_container_state.clear();
        g_box_frames.clear();
        g_ray_starts.clear();
    }
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}) {
        FigureObject *object = create_figure_object(figure->objects, kind, sizeof(FigureObject) + 512,
                                                    (int)parents.size(), parents.empty() ? nullptr : parents.data());
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure);
        add_object_layer(object, 1);
        invalidate_layer_draw_order(figure);
        return object;
    }
    FigureObject *point(double x, double y, std::vector<FigureObject *> parents = {}) {
        FigureObject *p = make(KIND_POINT_FREE, parents);
        Point2D at = {x, y};
        place_free_point(p, &at);
        return p;
    }
    FigureObject *played(int kind, Box2D box, std::vector<FigureObject *> parents = {}) {
        FigureObject *object = make(kind, parents);
        int first = kind == KIND_TEXT_FREE ? PART_TEXT_CORNER
                    : kind == KIND_CONTAINER ? PART_CONTAINER_CORNER : PART_POLYGON_VERTEX;
        g_shapes[object] = PlayedShape{box, first, first + 1, first + 2, 0, 0, {0, 0, 0}, {0, 0, 0}};
        return object;
    }
    FigureObject *polygon(Box2D box, int filled, double fill_alpha) {
        FigureObject *p = played(KIND_POLYGON_BY_N_POINTS, box);
        StoredStyle style = {};
        style.filled = filled;
        style.pen_color[3] = 1;
        style.fill_color[3] = fill_alpha;
        store_object_style(&style, p);
        return p;
    }
    FigureObject *solid(int kind, double t, PickPart part, Point3D at, std::vector<FigureObject *> parents = {}) {
        FigureObject *s = make(kind, parents);
        g_shapes[s] = PlayedShape{{0, 0, 0, 0}, 0, 0, 0, 1, t, part, at};
        return s;
    }
    std::vector<FigureObject *> pick(PickRequest request) {
        last = request;
        int count = -1;
        FigureObject **array = nullptr;
        EXPECT_EQ(1, pick_figure_objects(figure, &last, &count, &array));
        std::vector<FigureObject *> out(array, array + count);
        if (count == 0) {
            EXPECT_EQ(nullptr, array);
        }
        release_block(array);
        return out;
    }
    std::vector<FigureObject *> pick_at(double x, double y, int mode) {
        Point2D at = {x, y};
        PickRequest request = {};
        request.point = &at;
        request.mode = mode;
        return pick(request);
    }
    void enter_3d_view() {
        figure->view_3d = 1;
        figure->callbacks.services.screen_to_space = ray_through_pixel;
    }
    // Puts the pointer over a page point (cm) through the 3D view.
    void pointer_at(double x, double y) {
        double px = 0, py = 0;
        figure_coord_to_pixel(figure, &px, 'x', x);
        figure_coord_to_pixel(figure, &py, 'y', y);
        int fx = 0, fy = 0;
        ASSERT_EQ(1, screen_to_figure_pixel(&fx, figure, &fy, (int)lround(px), (int)lround(py)));
    }
    void remove(FigureObject *object) {
        g_shapes.erase(object);
        delete_object_cascade(figure->objects, &object, forget_object, figure);
        invalidate_layer_draw_order(figure);
    }
    Figure *figure = nullptr;
    PickRequest last = {};
};

// Two overlapping filled polygons, a click in their common interior away from
// every outline, and a click on the upper outline over the lower interior.
TEST_F(PickingTest, OutlineAndInteriorPassesOverOpaqueAndTranslucentFills) {
    struct Case {
        const char *name;
        double upper_alpha;
        int upper_filled;
        int pick_interior, pick_hollow;
        int mode;
        double x;
        bool lower, upper;   // expected order: upper before lower
    } cases[] = {
        {"opaque, outline pass stops at the upper interior", 1.0, 1, 1, 0, 1, 3, false, false},
        {"opaque, interior pass, all", 1.0, 1, 1, 0, 2, 3, false, true},
        {"opaque, interior pass, top", 1.0, 1, 2, 0, 2, 3, false, true},
        {"opaque, both passes", 1.0, 1, 1, 0, 3, 3, false, true},
        {"translucent, outline pass stops at the lower interior", 0.5, 1, 1, 0, 1, 3, false, false},
        {"translucent, interior pass, all", 0.5, 1, 1, 0, 2, 3, true, true},
        {"translucent, interior pass, top", 0.5, 1, 2, 0, 2, 3, false, true},
        {"translucent, both passes, top only holds for the interior pass", 0.5, 1, 2, 0, 3, 3, true, true},
        {"alpha 0.95 counts as opaque", 0.95, 1, 1, 0, 2, 3, false, true},
        {"interior pass, none", 1.0, 1, 0, 0, 2, 3, false, false},
        {"hollow upper, pickhollow off", 1.0, 0, 1, 0, 2, 3, true, false},
        {"hollow upper, pickhollow on", 1.0, 0, 1, 1, 2, 3, true, true},
        {"upper outline over the lower interior", 1.0, 1, 1, 0, 1, 2, false, true},
        {"upper outline, interior pass", 1.0, 1, 1, 0, 2, 2, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        FigureObject *lower = polygon({0, 0, 4, 4}, 1, 1.0);
        FigureObject *upper = polygon({2, 2, 6, 6}, c.upper_filled, c.upper_alpha);
        figure->modes.pick_interior = c.pick_interior;
        figure->modes.pick_hollow = c.pick_hollow;
        Objects expected;
        if (c.upper) expected.push_back(upper);
        if (c.lower) expected.push_back(lower);
        EXPECT_EQ(expected, pick_at(c.x, 3, c.mode));
    }
}

TEST_F(PickingTest, FailuresAndEmptyResults) {
    point(1, 1);
    Point2D at = {1, 1};
    PickRequest request = {};
    request.point = &at;
    request.mode = PICK_MODE_OUTLINE;
    request.hit_part = PickPart{5, 5, 5};
    int count = 7;
    FigureObject **array = nullptr;
    EXPECT_EQ(0, pick_figure_objects(nullptr, &request, &count, &array));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, request.hit_part.code);
    EXPECT_EQ(0, pick_figure_objects(figure, nullptr, &count, &array));
    EXPECT_EQ(0, pick_figure_objects(figure, &request, nullptr, &array));
    EXPECT_EQ(0, pick_figure_objects(figure, &request, &count, nullptr));
    PickRequest nothing = {};
    nothing.mode = PICK_MODE_OUTLINE;
    EXPECT_EQ(0, pick_figure_objects(figure, &nothing, &count, &array));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, array);

    EXPECT_EQ(1u, pick_at(1, 1, PICK_MODE_OUTLINE).size());
    EXPECT_EQ(0u, pick_at(3, 3, PICK_MODE_OUTLINE).size());
    // A point is an outline only: the interior pass finds no filled interior.
    figure->modes.pick_hollow = 0;
    EXPECT_EQ(0u, pick_at(1, 1, PICK_MODE_INTERIOR).size());
}

// Memory running out anywhere in a pick (the draw order, the hidden set, the
// result) fails it cleanly, with nothing handed out.
TEST_F(PickingTest, OutOfMemoryFailsWithNothingHandedOut) {
    FigureObject *container = make(KIND_CONTAINER);
    g_container_state[container] = 1;
    FigureObject *inside = point(5, 5);
    inside->owner_container = container;
    for (int i = 0; i < 12; ++i) point(0.1 * i, 0.1 * i);
    Box2D all = {-1, -1, 2, 2};
    int succeeded = 0;
    for (long successes = 0; successes < 200 && !succeeded; ++successes) {
        invalidate_layer_draw_order(figure);
        PickRequest request = {};
        request.rectangle = &all;
        request.mode = PICK_MODE_OUTLINE;
        int count = -1;
        FigureObject **array = reinterpret_cast<FigureObject **>(&count);
        set_allocation_failure_countdown(successes);
        int result = pick_figure_objects(figure, &request, &count, &array);
        set_allocation_failure_countdown(-1);
        if (result == 1) {
            succeeded = 1;
            EXPECT_EQ(12, count);
        } else {
            EXPECT_EQ(0, count);
            EXPECT_EQ(nullptr, array);
        }
        release_block(array);
    }
    EXPECT_EQ(1, succeeded);
    inside->owner_container = nullptr;
}

// The objects of a closed, iconized or opaque container are never picked,
// nor anything built from them, however deep the nesting.
TEST_F(PickingTest, NothingInsideAHiddenContainerIsPicked) {
    FigureObject *outer = played(KIND_CONTAINER, {20, 20, 30, 30});
    FigureObject *inner = played(KIND_CONTAINER, {21, 21, 29, 29});
    inner->owner_container = outer;
    FigureObject *token = point(1, 1);
    token->owner_container = inner;
    FigureObject *loose = point(2, 2);
    // Built from the token through a lattice of shared parents.
    FigureObject *a = point(3, 1, {token}), *b = point(4, 1, {token});
    FigureObject *c = point(5, 1, {a, b}), *d = point(6, 1, {a, b});
    FigureObject *far = point(7, 1, {c, d, loose});

    struct Case {
        const char *name;
        int outer_state, inner_state;
        bool inner_undefined;
        bool hidden;
    } cases[] = {
        {"both open", 0, 0, false, false},
        {"inner closed", 0, 1, false, true},
        {"inner iconized", 0, 2, false, true},
        {"inner opaque", 0, 4, false, true},
        {"outer closed", 1, 0, false, true},
        {"a closed container that is not defined is ignored", 0, 1, true, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        g_container_state[outer] = k.outer_state;
        g_container_state[inner] = k.inner_state;
        // Containers are free objects, defined unless their evaluation says
        // otherwise: the inner one is played as evaluated and undefined.
        outer->evaluated = inner->evaluated = 0;
        if (k.inner_undefined) {
            inner->evaluated = 1;
            inner->defined = 0;
        }
        PickRequest request = {};
        request.mode = PICK_MODE_OUTLINE;
        for (FigureObject *o : {token, a, b, c, d, far}) {
            EXPECT_EQ(k.hidden ? 0 : 1, is_pickable_object(&request, figure, o)) << o->id;
            Point2D at = {0, 0};
            ASSERT_EQ(1, query_point_position(o, &at));
            Objects found = pick_at(at.x, at.y, PICK_MODE_OUTLINE);
            EXPECT_EQ(k.hidden ? Objects{} : Objects{o}, found) << at.x;
        }
        EXPECT_EQ(1, is_pickable_object(&request, figure, loose));
        EXPECT_EQ(Objects{loose}, pick_at(2, 2, PICK_MODE_OUTLINE));
    }
    // The containers keep no member list yet to untie their members on deletion.
    token->owner_container = inner->owner_container = nullptr;
}

TEST_F(PickingTest, FilterOfFlagsKindsLayersAndTools) {
    FigureObject *p = point(1, 1);
    PickRequest request = {};
    request.mode = PICK_MODE_OUTLINE;
    EXPECT_EQ(1, is_pickable_object(&request, figure, p));
    EXPECT_EQ(0, is_pickable_object(nullptr, figure, p));
    EXPECT_EQ(0, is_pickable_object(&request, nullptr, p));

    // Hidden objects: found under every tool unless the request respects
    // hiding; then only under the mask tools.
    set_object_hidden(figure, p, 1);
    struct Case { int tool; int respect; int pickable; } cases[] = {
        {TOOL_POINTER, 0, 1}, {TOOL_MASK, 0, 1}, {TOOL_POINTER, 1, 0},
        {TOOL_MASK, 1, 1}, {TOOL_MASK_UNLOCKED, 1, 1}, {TOOL_LOCK_MOVE, 1, 0},
    };
    Point2D at = {1, 1};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " respect " << c.respect);
        figure->current_tool = c.tool;
        request.respect_hidden = c.respect;
        EXPECT_EQ(c.pickable, is_pickable_object(&request, figure, p));
        PickRequest at_point = request;
        at_point.point = &at;
        EXPECT_EQ(c.pickable ? Objects{p} : Objects{}, pick(at_point));
    }
    figure->current_tool = TOOL_POINTER;
    request.respect_hidden = 0;
    set_object_hidden(figure, p, 0);

    set_object_flags(figure, p, 1, STATE_GHOST);
    EXPECT_EQ(0, is_pickable_object(&request, figure, p));
    set_object_flags(figure, p, 0, STATE_GHOST);

    ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_DRAWABLE));
    EXPECT_EQ(0, is_pickable_object(&request, figure, p));
    ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_PICKABLE | LAYER_DRAWABLE));

    FigureObject *edge = make(KIND_LINE_EDGE_OF_POLYGON);
    FigureObject *prism = make(KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER);
    FigureObject *net = make(KIND_NET_FREE);
    FigureObject *facet = make(KIND_FACET_OF_POLYHEDRON);
    for (FigureObject *o : {edge, prism, net}) EXPECT_EQ(0, is_pickable_object(&request, figure, o)) << o->kind;
    EXPECT_EQ(1, is_pickable_object(&request, figure, facet));

    // What the tool in progress holds already.
    p->tool_use_count = 1;
    request.skip_tool_picks = 1;
    EXPECT_EQ(1, is_pickable_object(&request, figure, p));  // no tool in progress
    figure->tool_state->family = 9;  // the segment tool
    EXPECT_EQ(0, is_pickable_object(&request, figure, p));
    request.skip_tool_picks = 0;
    EXPECT_EQ(1, is_pickable_object(&request, figure, p));
    figure->tool_state->family = 0;
    p->tool_use_count = 0;
}

// Images: left out on request; in the interior pass without pickhollow they
// count whether filled or not, an unfilled point does not.
TEST_F(PickingTest, FilterOfImagesAndHollowObjects) {
    FigureObject *image = make(KIND_MEDIA_FREE);
    FigureObject *p = point(1, 1);
    figure->modes.pick_hollow = 0;
    struct Case { int mode; int exclude_media; int image_pickable, point_pickable; } cases[] = {
        {PICK_MODE_OUTLINE, 0, 1, 1},
        {PICK_MODE_OUTLINE, 1, 0, 1},
        {PICK_MODE_INTERIOR, 0, 1, 0},
        {PICK_MODE_INTERIOR, 1, 0, 0},
        {PICK_MODE_OUTLINE | PICK_MODE_INTERIOR, 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " exclude_media " << c.exclude_media);
        PickRequest request = {};
        request.mode = c.mode;
        request.exclude_media = c.exclude_media;
        EXPECT_EQ(c.image_pickable, is_pickable_object(&request, figure, image));
        EXPECT_EQ(c.point_pickable, is_pickable_object(&request, figure, p));
    }
}

// A fully locked object is not taken by the pointer unless it carries a
// command to run; it still stops the walk by its interior.
TEST_F(PickingTest, LockedObjectsAreTakenOnlyWithACommand) {
    FigureObject *lower = polygon({0, 0, 4, 4}, 1, 1.0);
    FigureObject *upper = polygon({2, 2, 6, 6}, 1, 0.5);
    set_object_move_locked(figure, upper, 1);
    set_object_edit_locked(figure, upper, 1);
    figure->modes.pick_interior = PICK_INTERIOR_ALL;
    EXPECT_EQ(Objects{}, pick_at(2, 5, PICK_MODE_OUTLINE));
    EXPECT_EQ(Objects{lower}, pick_at(3, 3, PICK_MODE_INTERIOR));
    ASSERT_EQ(1, set_object_command(upper, "open"));
    EXPECT_EQ(Objects{upper}, pick_at(2, 5, PICK_MODE_OUTLINE));
    EXPECT_EQ((Objects{upper, lower}), pick_at(3, 3, PICK_MODE_INTERIOR));
}

TEST_F(PickingTest, RectanglePicksInDrawingOrderTopmostFirst) {
    FigureObject *p1 = point(1, 1), *p2 = point(2, 2), *outside = point(9, 9), *p3 = point(3, 1);
    (void)outside;
    FigureObject *text = played(KIND_TEXT_FREE, {4, 0, 5, 1});
    FigureObject *poly = polygon({2.5, 0.5, 3.5, 1.5}, 1, 1.0);
    Box2D corners_reversed = {3.5, 2.5, 0.5, 0.5};
    PickRequest request = {};
    request.rectangle = &corners_reversed;
    request.mode = PICK_MODE_OUTLINE;
    // Texts are drawn above the other objects of their layer; otherwise the
    // later object is the upper one. The polygon's interior stops nothing
    // without a point.
    EXPECT_EQ((Objects{poly, p3, p2, p1}), pick(request));
    Box2D wide = {0, 0, 6, 3};
    request.rectangle = &wide;
    EXPECT_EQ((Objects{text, poly, p3, p2, p1}), pick(request));
    // No part pass without a point.
    request.mode = PICK_MODE_INTERIOR;
    EXPECT_EQ(Objects{}, pick(request));
}

// An object on two shown layers is drawn in each, but it is one hit, at the
// place of its upper copy, at a point and in a rectangle.
TEST_F(PickingTest, AnObjectOnTwoShownLayersIsOneHit) {
    ASSERT_EQ(1, set_layer_flags(2, figure, LAYER_PICKABLE | LAYER_DRAWABLE));
    FigureObject *below = point(1, 1);
    FigureObject *both = point(1, 1);
    add_object_layer(both, 2);
    FigureObject *shade = polygon({0, 0, 4, 4}, 1, 0.5);
    add_object_layer(shade, 2);
    FigureObject *upper = point(1, 1);
    invalidate_layer_draw_order(figure);
    EXPECT_EQ((Objects{both, upper, below}), pick_at(1, 1, PICK_MODE_OUTLINE));
    figure->modes.pick_interior = PICK_INTERIOR_ALL;
    EXPECT_EQ(Objects{shade}, pick_at(2, 3, PICK_MODE_INTERIOR));
    Box2D wide = {0, 0, 6, 6};
    PickRequest request = {};
    request.rectangle = &wide;
    request.mode = PICK_MODE_OUTLINE | PICK_MODE_INTERIOR;
    EXPECT_EQ((Objects{shade, both, upper, below}), pick(request));
}

TEST_F(PickingTest, PixelAndFigureConversionsBothWays) {
    figure->pixels_per_cm_x = 40;
    figure->pixels_per_cm_y = 20;
    figure->zoom = 2;
    struct Case { int flip; int pixel_x, pixel_y; double x, y; } cases[] = {
        {1, 100, 400, 0, 0}, {1, 180, 360, 1, 1}, {1, 20, 480, -1, -2},
        {0, 180, 440, 1, 1}, {0, 100, 300, 0, -2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixel_x);
        figure->y_flip = c.flip;
        double x = 0, y = 0, px = 0, py = 0;
        ASSERT_EQ(1, pixel_to_figure_coord(figure, &x, 'x', c.pixel_x));
        ASSERT_EQ(1, pixel_to_figure_coord(figure, &y, 'y', c.pixel_y));
        EXPECT_DOUBLE_EQ(c.x, x);
        EXPECT_DOUBLE_EQ(c.y, y);
        ASSERT_EQ(1, figure_coord_to_pixel(figure, &px, 'x', x));
        ASSERT_EQ(1, figure_coord_to_pixel(figure, &py, 'y', y));
        EXPECT_DOUBLE_EQ(c.pixel_x, px);
        EXPECT_DOUBLE_EQ(c.pixel_y, py);
        // Outside the 3D view the pixel stays and the pointer is stored in cm.
        figure->last_ray_near = Point3D{1, 2, 3};
        int fx = 0, fy = 0;
        ASSERT_EQ(1, screen_to_figure_pixel(&fx, figure, &fy, c.pixel_x, c.pixel_y));
        EXPECT_EQ(c.pixel_x, fx);
        EXPECT_EQ(c.pixel_y, fy);
        EXPECT_DOUBLE_EQ(c.x, figure->last_pointer_cm.x);
        EXPECT_DOUBLE_EQ(c.y, figure->last_pointer_cm.y);
        EXPECT_EQ(0, figure->last_ray_near.z);
    }
    double length = 0;
    ASSERT_EQ(1, pixels_to_figure_length(&length, figure, 6));
    EXPECT_DOUBLE_EQ(6.0 / 80, length);

    double value = 5;
    EXPECT_EQ(0, pixel_to_figure_coord(nullptr, &value, 'x', 3));
    EXPECT_EQ(0, value);
    value = 5;
    EXPECT_EQ(0, figure_coord_to_pixel(figure, &value, 'z', 3));
    EXPECT_EQ(0, value);
    EXPECT_EQ(0, pixels_to_figure_length(nullptr, figure, 6));
    Box2D box;
    Point2D at = {1, 2};
    ASSERT_EQ(1, make_pick_box(&box, &at));
    EXPECT_DOUBLE_EQ(0.8, box.xmin);
    EXPECT_DOUBLE_EQ(2.2, box.ymax);
    EXPECT_EQ(0, make_pick_box(&box, nullptr));
}

// A file may give any int as the origin: a pixel on the other side of it is
// more than an int away, and must still convert to the place it shows.
TEST_F(PickingTest, PixelsFarFromAnOriginAtTheIntLimitsConvert) {
    figure->pixels_per_cm_x = figure->pixels_per_cm_y = 40;
    figure->zoom = 1;
    struct Case { int origin_x, origin_y, flip, pixel; } cases[] = {
        {-INT_MAX, INT_MAX, 1, 100}, {INT_MAX, -INT_MAX, 1, -100},
        {-INT_MAX, -INT_MAX, 0, 100}, {INT_MAX, INT_MAX, 0, -100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin_x << "," << c.origin_y << " flip " << c.flip);
        ASSERT_EQ(1, set_figure_origin(figure, c.origin_x, c.origin_y));
        figure->y_flip = c.flip;
        double x = 0, y = 0;
        ASSERT_EQ(1, pixel_to_figure_coord(figure, &x, 'x', c.pixel));
        ASSERT_EQ(1, pixel_to_figure_coord(figure, &y, 'y', c.pixel));
        EXPECT_DOUBLE_EQ(((double)c.pixel - c.origin_x) / 40, x);
        EXPECT_DOUBLE_EQ((c.flip ? (double)c.origin_y - c.pixel : (double)c.pixel - c.origin_y) / 40, y);
    }
}

TEST_F(PickingTest, ThroughTheThreeDViewOntoThePage) {
    enter_3d_view();
    figure->pixels_per_cm_x = figure->pixels_per_cm_y = 40;
    g_lean = 0.25;   // the ray leans, but crosses the page under the pixel
    int fx = 0, fy = 0;
    ASSERT_EQ(1, screen_to_figure_pixel(&fx, figure, &fy, 100 + 400, 400 - 200));
    EXPECT_EQ(100 + 400, fx);
    EXPECT_EQ(400 - 200, fy);
    EXPECT_DOUBLE_EQ(10, figure->last_pointer_cm.x);
    EXPECT_DOUBLE_EQ(5, figure->last_pointer_cm.y);
    EXPECT_DOUBLE_EQ(12.5, figure->last_ray_near.x);
    EXPECT_DOUBLE_EQ(7.5, figure->last_ray_far.x);

    // A ray along the page, or one that is not a number, is refused and
    // leaves the stored ray alone.
    struct Bad { const char *name; int (*ray)(Figure *, int, int, Point3D *, Point3D *); } bad[] = {
        {"parallel", flat_ray}, {"not a number", nan_ray}, {"no host", nullptr},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.name);
        figure->callbacks.services.screen_to_space = b.ray;
        fx = fy = 9;
        EXPECT_EQ(0, screen_to_figure_pixel(&fx, figure, &fy, 10, 10));
        EXPECT_EQ(0, fx);
        EXPECT_EQ(0, fy);
        EXPECT_DOUBLE_EQ(12.5, figure->last_ray_near.x);
    }

    // The page point the camera shows where the given one would be.
    Point2D point = {1, 1};
    EXPECT_EQ(0, project_figure_point(&point, figure));   // no camera
    figure->callbacks.services.space_to_screen = shifted_screen;
    ASSERT_EQ(1, project_figure_point(&point, figure));
    EXPECT_DOUBLE_EQ(43 / 40.0, point.x);   // 140 + 3.4 truncated to 143
    EXPECT_DOUBLE_EQ(43 / 40.0, point.y);   // 360 - 2.6 truncated to 357
    figure->view_3d = 0;
    point = Point2D{1, 1};
    ASSERT_EQ(1, project_figure_point(&point, figure));
    EXPECT_EQ(1, point.x);
}

// The ray pass keeps the nearest solid, the upper one on a tie, and
// lets a click above the page reach only texts and controls.
TEST_F(PickingTest, RayPassNearestSolidAndTies) {
    enter_3d_view();
    FigureObject *page_point = point(1, 1);
    struct Case {
        const char *name;
        double lower_t, upper_t;
        double hit_z;
        bool lower_wins;
    } cases[] = {
        {"upper nearer", 0.5, 0.3, 0, false},
        {"lower nearer", 0.3, 0.5, 0, true},
        {"lower nearer by 1e-8 or less: the upper stays", 0.3 - 0.5e-8, 0.3, 0, false},
        {"lower nearer by more than 1e-8", 0.3, 0.3 + 2e-8, 0, true},
        {"hit above the page", 0.5, 0.3, 0.5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *lower = solid(KIND_SPHERE_BY_POINT_AND_A_NUMBER, c.lower_t,
                                    PickPart{PART_SPHERE_SURFACE, 0, 0}, Point3D{1, 1, c.hit_z});
        FigureObject *upper = solid(KIND_SPHERE_BY_POINT_AND_A_NUMBER, c.upper_t,
                                    PickPart{PART_SPHERE_SURFACE, 0, 0}, Point3D{1, 1, c.hit_z});
        pointer_at(1, 1);
        Objects found = pick_at(1, 1, PICK_MODE_OUTLINE);
        FigureObject *winner = c.lower_wins ? lower : upper;
        if (c.hit_z > 0.1)
            EXPECT_EQ(Objects{winner}, found);
        else
            EXPECT_EQ((Objects{winner, page_point}), found);
        EXPECT_EQ(PART_SPHERE_SURFACE, last.hit_part.code);
        EXPECT_DOUBLE_EQ(c.hit_z, last.hit_point.z);
        // No ray pass for the interior pass, or when the request asks none.
        PickRequest request = {};
        Point2D at = {1, 1};
        request.point = &at;
        request.mode = PICK_MODE_OUTLINE;
        request.no_ray = 1;
        EXPECT_EQ(Objects{page_point}, pick(request));
        remove(lower);
        remove(upper);
    }
}

// A click on the top rim of a cylinder whose height is a free number grabs
// that height: the plane pass then looks at texts and controls only.
TEST_F(PickingTest, HeightHandleOfASolidRestrictsThePlanePass) {
    enter_3d_view();
    FigureObject *page_point = point(1, 1);
    FigureObject *base = make(KIND_CIRCLE_BY_CENTER_AND_RADIUS);
    FigureObject *free_height = make(KIND_NUMBER_FREE);
    FigureObject *built_height = make(KIND_NUMBER_BUILT);
    struct Case {
        const char *name;
        FigureObject *height;
        int part, index;
        bool tool_in_progress;
        bool restricted;
    } cases[] = {
        {"top rim, free height", free_height, PART_CYLINDER_RIM, 1, false, true},
        {"bottom rim", free_height, PART_CYLINDER_RIM, 0, false, false},
        {"top rim, built height", built_height, PART_CYLINDER_RIM, 1, false, false},
        {"side", free_height, PART_CYLINDER_SIDE, 0, false, false},
        {"top rim while a tool is in progress", free_height, PART_CYLINDER_RIM, 1, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *cylinder = solid(KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER, 0.5, PickPart{c.part, c.index, 0},
                                       Point3D{1, 1, 0}, {base, c.height});
        figure->tool_state->family = c.tool_in_progress ? 9 : 0;
        pointer_at(1, 1);
        EXPECT_EQ(c.restricted ? Objects{cylinder} : (Objects{cylinder, page_point}),
                  pick_at(1, 1, PICK_MODE_OUTLINE));
        remove(cylinder);
    }
    figure->tool_state->family = 0;
}

// With the pointer tool and the move lock on, an upright move-locked label
// gives way to what lies under it, unless nothing does.
TEST_F(PickingTest, MoveLockedUprightLabelGivesWay) {
    figure->modes.edit_lock_active = 0;   // locked, but not for the pointer
    FigureObject *p = point(1, 1);
    FigureObject *text = played(KIND_TEXT_FREE, {0, 0, 2, 2});
    struct Case {
        const char *name;
        bool move_locked, edit_locked, move_lock_mode, point_below;
        bool removed;
    } cases[] = {
        {"move- and edit-locked text over a point", true, true, true, true, true},
        {"the last entry stays", true, true, true, false, false},
        {"a text that is not edit-locked stays", true, false, true, true, false},
        {"not move-locked", false, true, true, true, false},
        {"move lock mode off", true, true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_object_move_locked(figure, text, c.move_locked);
        set_object_edit_locked(figure, text, c.edit_locked);
        figure->modes.move_lock_active = c.move_lock_mode;
        Objects found = pick_at(c.point_below ? 1 : 1.8, c.point_below ? 1 : 1.8, PICK_MODE_OUTLINE);
        Objects expected;
        if (!c.removed) expected.push_back(text);
        if (c.point_below) expected.push_back(p);
        EXPECT_EQ(expected, found);
    }
}

// A click on a facet's edge picks its solid; inside it, the facet. The ray
// at the solid starts 0.1 before the facet's hit.
TEST_F(PickingTest, FacetEdgePicksItsSolid) {
    enter_3d_view();
    FigureObject *prism = solid(KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, 0.4,
                                PickPart{PART_PRISM_FACE, 2, 0}, Point3D{0, 0, 3});
    FigureObject *facet = solid(KIND_FACET_OF_POLYHEDRON, 0.6, PickPart{PART_FACET_EDGE, 1, 0},
                                Point3D{2, 0, 0.05}, {prism});
    pointer_at(2, 0);
    g_ray_starts.clear();
    EXPECT_EQ(Objects{prism}, pick_at(2, 0, PICK_MODE_OUTLINE));
    EXPECT_EQ(PART_PRISM_FACE, last.hit_part.code);
    EXPECT_EQ(2, last.hit_part.index);
    EXPECT_DOUBLE_EQ(0.05, last.hit_point.z);   // the facet's hit point stays
    ASSERT_EQ(2u, g_ray_starts.size());         // the prism itself is never tested directly
    EXPECT_NEAR(0.15, g_ray_starts[1].z, 1e-12);

    g_shapes[facet].ray_part = PickPart{PART_FACET_INTERIOR, 0, 0};
    EXPECT_EQ(Objects{facet}, pick_at(2, 0, PICK_MODE_OUTLINE));
}

// An upright text in the 3D view is found at the pointer's page position
// whatever the camera, and comes before the solid it is shown over.
TEST_F(PickingTest, UprightTextInTheThreeDViewComesBeforeTheSolid) {
    enter_3d_view();
    FigureObject *ball = solid(KIND_SPHERE_BY_POINT_AND_A_NUMBER, 0.5, PickPart{PART_SPHERE_SURFACE, 0, 0},
                               Point3D{0, 0, 0});
    FigureObject *text = played(KIND_TEXT_FREE, {3, 3, 5, 4});
    for (double lean : {0.0, 0.3, -0.7}) {
        SCOPED_TRACE(lean);
        g_lean = lean;
        pointer_at(4, 3.5);
        // The request's point is where the ray meets the page; the text is
        // tested at the pointer's own position.
        Objects found = pick_at(4 - 10 * lean, 3.5, PICK_MODE_OUTLINE);
        EXPECT_EQ((Objects{text, ball}), found);
    }
    (void)ball;
}

// One walk for several requests gives each request what it gets alone: the
// grab's picks (outline, then interior, without images), the hover's (with
// images and what the tool holds) and a rectangle, over a figure that mixes
// filled, translucent and hollow shapes, texts, images, a closed container
// with its token, hidden, ghost and locked objects, a layer that is drawn but
// not picked, and solids under the 3D view, in every pick-interior mode.
TEST_F(PickingTest, OneWalkForSeveralRequestsAnswersEachAsAlone) {
    ASSERT_EQ(1, set_layer_flags(2, figure, LAYER_DRAWABLE));
    polygon({0, 0, 4, 4}, 1, 1.0);
    polygon({2, 2, 6, 6}, 1, 0.5);
    polygon({1, 1, 3, 5}, 0, 1.0);
    played(KIND_TEXT_FREE, {3, 3, 5, 4});
    FigureObject *locked = polygon({2.5, 0.5, 5, 3}, 1, 0.5);
    set_object_move_locked(figure, locked, 1);
    set_object_edit_locked(figure, locked, 1);
    FigureObject *image = make(KIND_MEDIA_FREE);
    (void)image;
    FigureObject *container = played(KIND_CONTAINER, {5, 5, 7, 7});
    g_container_state[container] = 1;
    FigureObject *token = point(3, 3);
    token->owner_container = container;
    point(3, 3, {token});
    point(3, 3);
    set_object_hidden(figure, point(2, 2), 1);
    set_object_flags(figure, point(2, 2), 1, STATE_GHOST);
    FigureObject *elsewhere = point(3, 2);
    elsewhere->layer_ids[0] = 2;
    FigureObject *held = point(2, 3);
    held->tool_use_count = 1;
    point(4, 4);
    solid(KIND_SPHERE_BY_POINT_AND_A_NUMBER, 0.5, PickPart{PART_SPHERE_SURFACE, 0, 0}, Point3D{3, 3, 0});
    invalidate_layer_draw_order(figure);

    auto request = [](const Point2D *at, const Box2D *rectangle, int mode, int respect, int skip, int media) {
        PickRequest r = {};
        r.point = at;
        r.rectangle = rectangle;
        r.mode = mode;
        r.respect_hidden = respect;
        r.skip_tool_picks = skip;
        r.exclude_media = media;
        return r;
    };
    int compared = 0;
    for (int view_3d : {0, 1}) {
        if (view_3d) enter_3d_view();
        for (int interior_mode : {PICK_INTERIOR_NONE, PICK_INTERIOR_ALL, PICK_INTERIOR_TOP})
            for (int hollow : {0, 1})
                for (int tool : {TOOL_POINTER, TOOL_MASK})
                    for (double x = 0; x <= 7; x += 0.5)
                        for (double y = 0; y <= 7; y += 0.5) {
                            SCOPED_TRACE(testing::Message() << "3D " << view_3d << " interior " << interior_mode
                                                            << " hollow " << hollow << " tool " << tool << " at "
                                                            << x << ", " << y);
                            figure->modes.pick_interior = interior_mode;
                            figure->modes.pick_hollow = hollow;
                            figure->modes.move_lock_active = figure->modes.edit_lock_active = 1;
                            figure->current_tool = tool;
                            figure->tool_state->family = tool == TOOL_MASK ? 9 : 0;
                            if (view_3d) pointer_at(x, y);
                            Point2D at = {x, y};
                            Box2D rectangle = {x - 1, y - 1, x, y};
                            PickRequest requests[] = {
                                request(&at, nullptr, PICK_MODE_OUTLINE, 1, 1, 1),
                                request(&at, nullptr, PICK_MODE_INTERIOR, 1, 1, 1),
                                request(&at, nullptr, PICK_MODE_OUTLINE, 1, 0, 0),
                                request(&at, nullptr, PICK_MODE_INTERIOR, 1, 0, 0),
                                request(&at, nullptr, PICK_MODE_OUTLINE | PICK_MODE_INTERIOR, 0, 0, 0),
                            };
                            const int n = sizeof requests / sizeof requests[0];
                            PickAnswer answers[n];
                            ASSERT_EQ(1, pick_figure_objects_together(figure, n, requests, answers));
                            for (int i = 0; i < n; ++i) {
                                SCOPED_TRACE(i);
                                PickRequest alone = requests[i];
                                int count = -1;
                                FigureObject **array = nullptr;
                                ASSERT_EQ(1, pick_figure_objects(figure, &alone, &count, &array));
                                EXPECT_EQ(Objects(array, array + count),
                                          Objects(answers[i].objects, answers[i].objects + answers[i].count));
                                EXPECT_EQ(alone.hit_part.code, requests[i].hit_part.code);
                                EXPECT_EQ(alone.hit_part.index, requests[i].hit_part.index);
                                EXPECT_EQ(alone.hit_point.z, requests[i].hit_point.z);
                                compared += count > 0;
                                release_block(array);
                                release_block(answers[i].objects);
                            }
                            PickRequest rectangles[] = {
                                request(nullptr, &rectangle, PICK_MODE_OUTLINE | PICK_MODE_INTERIOR, 1, 1, 0),
                                request(nullptr, &rectangle, PICK_MODE_OUTLINE, 0, 0, 1),
                            };
                            PickAnswer in_rectangle[2];
                            ASSERT_EQ(1, pick_figure_objects_together(figure, 2, rectangles, in_rectangle));
                            for (int i = 0; i < 2; ++i) {
                                int count = -1;
                                FigureObject **array = nullptr;
                                ASSERT_EQ(1, pick_figure_objects(figure, &rectangles[i], &count, &array));
                                EXPECT_EQ(Objects(array, array + count),
                                          Objects(in_rectangle[i].objects,
                                                  in_rectangle[i].objects + in_rectangle[i].count));
                                release_block(array);
                                release_block(in_rectangle[i].objects);
                            }
                        }
    }
    // The walks found something often enough to mean something.
    EXPECT_GT(compared, 1000);
    figure->tool_state->family = 0;
    held->tool_use_count = 0;
    token->owner_container = nullptr;
}

}  // namespace
