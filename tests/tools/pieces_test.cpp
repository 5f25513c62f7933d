// Pieces: template copies, piece drags with their magnetisation and
// grouping, the rotation handle and turn, and the flip.
#include "core/geometry/groups.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/polygons.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/selection_sets.h"
#include "core/tools/drag.h"
#include "core/tools/pieces.h"
#include "support/tool_fixtures.h"

#include <string.h>
#include <vector>

namespace {

const double DEG = 3.14159265358979323846 / 180.0;

int g_added = 0, g_deleted = 0;
int note_added(Figure *) { return ++g_added; }
int note_deleted(Figure *) { return ++g_deleted; }

class PiecesTest : public ToolFigureTest {
protected:
    void SetUp() override {
        ToolFigureTest::SetUp();
        figure->width = figure->height = 1000;
        use(TOOL_POINTER);
        g_added = g_deleted = 0;
        figure->callbacks.notices.objects_changed = note_added;
        figure->callbacks.notices.objects_deleted = note_deleted;
    }
    // A polygon of new free points, kept as a tool keeps it.
    FigureObject *polygon(std::vector<Point2D> at, uint32_t flags = 0) {
        std::vector<FigureObject *> points;
        for (const Point2D &p : at) points.push_back(point(p.x, p.y));
        FigureObject *object = keep(create_polygon(list, points.data(), (int)points.size()));
        if (object && flags) set_object_flags(figure, object, 1, flags);
        return object;
    }
    // A square of side s with its first vertex at v, its first edge at angle a.
    FigureObject *square(Point2D v, double a, double s, uint32_t flags) {
        Point2D u = {s * cos(a), s * sin(a)}, w = {-u.y, u.x};
        return polygon({v, {v.x + u.x, v.y + u.y}, {v.x + u.x + w.x, v.y + u.y + w.y}, {v.x + w.x, v.y + w.y}},
                       flags);
    }
    static Point2D vertex(FigureObject *polygon, int i) { return where(polygon->parents[i]); }
    // Drags the piece from the origin to d directly through the piece set.
    int drag_piece(FigureObject *piece, Point2D d, int modifiers = 0) {
        clear_drag_state(figure);
        DragSet *set = &figure->drag.pieces;
        append_unique_objects(set, 1, &piece);
        figure->drag.last_x = figure->drag.last_y = 1e9;
        return drag_pieces(figure, modifiers, &d);
    }
    void drag(Point2D a, std::vector<Point2D> steps, int modifiers = 0) {
        move(a.x, a.y, modifiers);
        ASSERT_EQ(1, figure_pointer_press(figure, px(a.x), py(a.y), 1, modifiers));
        for (const Point2D &s : steps) move(s.x, s.y, modifiers);
        ASSERT_EQ(1, pointer_engine_release(figure));
    }
    static double distance(Point2D a, Point2D b) { return hypot(a.x - b.x, a.y - b.y); }
    int groups() const {
        int n = 0;
        for (FigureObject *o = list->first; o; o = o->next) n += o->kind == KIND_GROUP;
        return n;
    }
};

TEST_F(PiecesTest, TemplateStaysAndItsCopyMoves) {
    FigureObject *t = polygon({{0, 0}, {2, 0}, {2, 2}}, STATE_TEMPLATE | STATE_TANGRAM | STATE_MOVE_LOCKED);
    Point2D first = vertex(t, 0);
    int before = count();
    drag({1, 0}, {{1.5, 0.5}, {3, 1}});
    EXPECT_EQ(before + 4, count()) << "three points and a polygon";
    EXPECT_EQ(0.0, distance(first, vertex(t, 0))) << "the template stays";
    FigureObject *copy = list->last;
    ASSERT_TRUE(is_polygon_object(copy));
    EXPECT_FALSE(copy->flags & (STATE_TEMPLATE | STATE_MOVE_LOCKED | STATE_SELECTED));
    EXPECT_TRUE(copy->flags & STATE_TANGRAM);
    EXPECT_NEAR(2.0, vertex(copy, 0).x, 1e-9);
    EXPECT_NEAR(1.0, vertex(copy, 0).y, 1e-9);
    EXPECT_EQ(1, g_added);
}

// A template copy that runs out of memory leaves no half-made copy behind.
TEST_F(PiecesTest, TemplateCopyOutOfMemoryLeavesNoHalfMadeCopy) {
    FigureObject *t = polygon({{0, 0}, {2, 0}, {2, 2}}, STATE_TEMPLATE | STATE_TANGRAM);
    const int before = count();
    int copied = 0;
    for (long successes = 0; successes < 300 && !copied; ++successes) {
        SCOPED_TRACE(successes);
        clear_drag_state(figure);
        append_unique_objects(&figure->drag.templates, 1, &t);
        set_allocation_failure_countdown(successes);
        copied = duplicate_template(figure);
        set_allocation_failure_countdown(-1);
        for (FigureObject *object = list->first; object; object = object->next) {
            EXPECT_NE(nullptr, object->runtime) << "kind " << object->kind;
            EXPECT_GT(object->layer_count, 0) << "kind " << object->kind;
        }
        EXPECT_EQ(copied ? before + 4 : before, count());
        if (HasFailure()) break;
    }
    EXPECT_EQ(1, copied);
}

// A template of many vertices (a traced outline) gives its copy like any other.
TEST_F(PiecesTest, TemplateOfManyVerticesIsCopied) {
    std::vector<Point2D> outline;
    const int n = 200;
    for (int i = 0; i < n; ++i) outline.push_back({3 * cos(2 * M_PI * i / n), 3 * sin(2 * M_PI * i / n)});
    FigureObject *t = polygon(outline, STATE_TEMPLATE | STATE_TANGRAM);
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(n, t->parent_count);
    const int before = count();
    drag({0, 1}, {{0.5, 1}, {10, 1}});
    ASSERT_EQ(before + n + 1, count());
    FigureObject *copy = list->last;
    ASSERT_TRUE(is_polygon_object(copy));
    ASSERT_EQ(n, copy->parent_count);
    EXPECT_FALSE(copy->flags & STATE_TEMPLATE);
    for (int i = 0; i < n; i += 37) EXPECT_LT(distance(vertex(copy, i), {outline[i].x + 10, outline[i].y}), 1e-9) << i;
    EXPECT_EQ(0.0, distance(vertex(t, 0), outline[0])) << "the template stays";
}

TEST_F(PiecesTest, RegularTemplateKeepsItsCountAndStep) {
    FigureObject *c = point(0, 0), *p = point(1, 0);
    FigureObject *t = keep(create_regular_polygon(list, c, p, 5, 2));
    set_object_flags(figure, t, 1, STATE_TEMPLATE);
    clear_drag_state(figure);
    append_unique_objects(&figure->drag.templates, 1, &t);
    ASSERT_EQ(1, duplicate_template(figure));
    FigureObject *copy = list->last;
    int step = 0, n = 0;
    ASSERT_EQ(1, read_regular_polygon_shape(copy, &step, &n));
    EXPECT_EQ(5, n);
    EXPECT_EQ(2, step);
    EXPECT_EQ(0, figure->drag.templates.count);
}

TEST_F(PiecesTest, CarriedModelTemplateGivesACopyOnANewPoint) {
    FigureObject *carrier = point(5, 5);
    FigureObject *model = keep(create_attached_model3(list, carrier));
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(1, store_model3_file_name(model, "boat.obj"));
    ASSERT_EQ(1, store_model3_size(model, 3, 2));
    set_object_flags(figure, model, 1, STATE_TEMPLATE);
    int before = count();
    // A press on the carrier finds the template hanging on it.
    drag({5, 5}, {{6, 5}, {8, 6}});
    ASSERT_EQ(before + 2, count());
    FigureObject *copy = list->last;
    ASSERT_EQ(KIND_MODEL3_ATTACHED, copy->kind);
    EXPECT_FALSE(copy->flags & STATE_TEMPLATE);
    char *key = nullptr;
    ASSERT_EQ(1, read_model3_file_name(&key, copy));
    EXPECT_STREQ("boat.obj", key);
    release_block(key);
    double w = 0, h = 0;
    ASSERT_EQ(1, read_model3_size(copy, &w, &h));
    EXPECT_EQ(3.0, w);
    EXPECT_EQ(2.0, h);
    EXPECT_LT(distance(where(copy->parents[0]), {8, 6}), 1e-9) << "the copy's carrier follows the pointer";
    EXPECT_EQ(0.0, distance(where(carrier), {5, 5})) << "the template stays";
}

TEST_F(PiecesTest, FailedDuplicationLeavesTheFigureAsItWas) {
    FigureObject *t = polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, STATE_TEMPLATE | STATE_BLOCK_PATTERN);
    set_property_list_text("colour=red", t);
    int before = count();
    int succeeded = 0;
    for (long k = 0; k < 400 && !succeeded; ++k) {
        SCOPED_TRACE(k);
        clear_drag_state(figure);
        append_unique_objects(&figure->drag.templates, 1, &t);
        g_added = 0;
        set_allocation_failure_countdown(k);
        int made = duplicate_template(figure);
        set_allocation_failure_countdown(-1);
        if (made) {
            succeeded = 1;
            EXPECT_EQ(before + 5, count());
            EXPECT_EQ(1, g_added);
        } else {
            EXPECT_EQ(before, count());
            EXPECT_EQ(0, g_added);
            EXPECT_EQ(0, figure->drag.moved.count + figure->drag.pieces.count + figure->drag.rotation.count);
        }
    }
    EXPECT_TRUE(succeeded);
}

// A copy of a token's template is dragged as a token: made at all, it goes
// into a container it is dropped on, and a refusal can send it back.
TEST_F(PiecesTest, ACopiedTokenIsDroppedAsATokenOrNotMade) {
    FigureObject *carrier = point(5, 5);
    ASSERT_EQ(1, set_property_list_text("class=\"boat\"", carrier));
    FigureObject *model = keep(create_attached_model3(list, carrier));
    ASSERT_NE(nullptr, model);
    set_object_flags(figure, model, 1, STATE_TEMPLATE);
    const int before = count();
    int succeeded = 0;
    for (long k = 0; k < 400 && !succeeded; ++k) {
        SCOPED_TRACE(k);
        clear_drag_state(figure);
        append_unique_objects(&figure->drag.templates, 1, &model);
        set_allocation_failure_countdown(k);
        const int made = duplicate_template(figure);
        set_allocation_failure_countdown(-1);
        if (made) {
            succeeded = 1;
            ASSERT_EQ(before + 2, count());
            EXPECT_EQ(1, figure->drag.container_drop);
        } else {
            EXPECT_EQ(before, count());
            EXPECT_EQ(0, figure->drag.moved.count);
        }
    }
    EXPECT_TRUE(succeeded);
}

TEST_F(PiecesTest, MagnetisationSnapsAlignsOrOnlyMoves) {
    // The fixed piece: a 2-square at the origin. The dragged one starts at
    // (10, 0) turned by `turn`; the drag brings its first vertex near (2, 0).
    struct Case {
        const char *name;
        uint32_t family;
        double turn_degrees, side, gap;
        int partner;      // 1 the fixed piece is the partner
        int aligned;      // the dragged piece ends axis-aligned on (2, 0)
        int snapped;      // its first vertex ends on (2, 0)
    } cases[] = {
        {"vertex on vertex, edges along", STATE_TANGRAM, 0, 2, 0.1, 1, 1, 1},
        {"9.9 degrees aligns", STATE_TANGRAM, 9.9, 2, 0.1, 1, 1, 1},
        {"10.1 degrees only moves", STATE_TANGRAM, 10.1, 2, 0.1, 0, 0, 1},
        {"-9.9 degrees aligns", STATE_TANGRAM, -9.9, 2, 0.1, 1, 1, 1},
        {"0.25 away still snaps", STATE_TANGRAM, 0, 2, 0.25, 1, 1, 1},
        {"0.26 away is left", STATE_BLOCK_PATTERN, 0, 2, 0.26, 0, 0, 0},
        {"a tangram edge 0.2 away snaps", STATE_TANGRAM, 0, 2, 0.2, 1, 1, 1},
        {"block edges 2 and 2.02 do not align", STATE_BLOCK_PATTERN, 0, 2.02, 0.1, 0, 0, 1},
        {"block edges 2 and 2.01 align", STATE_BLOCK_PATTERN, 0, 2.01, 0.1, 1, 1, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        free_figure(&figure);
        SetUp();
        FigureObject *fixed = square({0, 0}, 0, 2, k.family);
        FigureObject *moved = square({10, 0}, k.turn_degrees * DEG, k.side, k.family);
        Point2D d = {2 - 10 + k.gap, 0};
        drag_piece(moved, d);
        EXPECT_EQ(k.partner ? fixed : nullptr, figure->drag.magnet_partners[1]);
        Point2D v0 = vertex(moved, 0), v3 = vertex(moved, 3);
        if (k.snapped) {
            EXPECT_LT(distance(v0, {2, 0}), 1e-9);
        } else {
            EXPECT_GT(distance(v0, {2, 0}), 0.25);
        }
        if (k.aligned) {
            EXPECT_NEAR(v0.x, v3.x, 1e-9) << "the shared edge is vertical";
        } else if (k.snapped) {
            double turn = atan2(vertex(moved, 1).y - v0.y, vertex(moved, 1).x - v0.x);
            EXPECT_NEAR(k.turn_degrees * DEG, turn, 1e-9) << "not turned";
        }
    }
}

TEST_F(PiecesTest, TieGoesToTheFirstCandidate) {
    // Two fixed squares share the vertex (2, 0) at equal angles to the moved
    // one: the earlier in the object order is the partner.
    FigureObject *first = square({0, 0}, 0, 2, STATE_TANGRAM);
    square({0, -2}, 0, 2, STATE_TANGRAM);
    FigureObject *moved = square({10, 0}, 0, 2, STATE_TANGRAM);
    drag_piece(moved, {-8.05, 0.05});
    EXPECT_EQ(first, figure->drag.magnet_partners[1]);
}

TEST_F(PiecesTest, VertexOnlySnapGroupsNothing) {
    square({0, 0}, 0, 2, STATE_BLOCK_PATTERN);
    FigureObject *moved = square({10, 0}, 45 * DEG, 2, STATE_BLOCK_PATTERN);
    drag_piece(moved, {-8.1, 0.1});
    EXPECT_LT(distance(vertex(moved, 0), {2, 0}), 1e-9);
    EXPECT_EQ(nullptr, figure->drag.magnet_partners[1]);
    EXPECT_EQ(0, group_snapped_pieces(figure));
    EXPECT_EQ(1, figure->display.point_count) << "the matched point is shown";
}

TEST_F(PiecesTest, BlockPatternReleaseGroups) {
    struct Case {
        const char *name;
        int grouped_fixed, grouped_moved;
        int groups_after;
    } cases[] = {
        {"no group: a new one holds both", 0, 0, 1},
        {"the fixed piece's group takes the other", 1, 0, 1},
        {"two groups go into a new one", 1, 1, 3},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        free_figure(&figure);
        SetUp();
        FigureObject *fixed = square({0, 0}, 0, 2, STATE_BLOCK_PATTERN);
        FigureObject *moved = square({10, 0}, 0, 2, STATE_BLOCK_PATTERN);
        if (k.grouped_fixed) {
            FigureObject *g = keep(create_group(list));
            add_object_to_group(g, fixed);
            add_object_to_group(g, square({0, 8}, 0, 2, STATE_BLOCK_PATTERN));
        }
        if (k.grouped_moved) {
            FigureObject *g = keep(create_group(list));
            add_object_to_group(g, moved);
            add_object_to_group(g, square({10, 12}, 0, 2, STATE_BLOCK_PATTERN));
        }
        drag_piece(moved, {-7.95, 0.05});
        ASSERT_EQ(fixed, figure->drag.magnet_partners[1]);
        EXPECT_EQ(1, group_snapped_pieces(figure));
        EXPECT_EQ(k.groups_after, groups());
        EXPECT_EQ(get_outermost_group(fixed), get_outermost_group(moved));
        EXPECT_NE(nullptr, get_outermost_group(fixed));
    }
}

// The document's palette gives a new group its own style, unfilled and green
// by default; the snapped pieces keep theirs, whatever the grouping does.
int unfilled_green_default(Figure *, int, StyleAttributes *style) {
    style->filled = 0;
    const double green[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) style->fill_color[i] = green[i];
    return 1;
}

TEST_F(PiecesTest, GroupingKeepsEachPiecesOwnFill) {
    struct Case {
        const char *name;
        int grouped_fixed, grouped_moved;
    } cases[] = {
        {"no group: a new one holds both", 0, 0},
        {"the fixed piece's group takes the other", 1, 0},
        {"two groups go into a new one", 1, 1},
    };
    const double red[4] = {1, 0.1, 0.1, 1};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        free_figure(&figure);
        SetUp();
        figure->callbacks.services.get_class_default_style = unfilled_green_default;
        std::vector<FigureObject *> pieces = {square({0, 0}, 0, 2, STATE_BLOCK_PATTERN),
                                              square({10, 0}, 0, 2, STATE_BLOCK_PATTERN),
                                              square({0, 8}, 0, 2, STATE_BLOCK_PATTERN),
                                              square({10, 12}, 0, 2, STATE_BLOCK_PATTERN)};
        for (FigureObject *piece : pieces) {
            StyleAttributes style;
            ASSERT_EQ(1, get_object_style(piece, figure, &style));
            style.filled = 1;
            for (int i = 0; i < 4; ++i) style.fill_color[i] = red[i];
            ASSERT_EQ(1, set_object_style(figure, &style, piece));
        }
        FigureObject *fixed = pieces[0], *moved = pieces[1];
        if (k.grouped_fixed) {
            FigureObject *g = keep(create_group(list));
            add_object_to_group(g, fixed);
            add_object_to_group(g, pieces[2]);
        }
        if (k.grouped_moved) {
            FigureObject *g = keep(create_group(list));
            add_object_to_group(g, moved);
            add_object_to_group(g, pieces[3]);
        }
        drag_piece(moved, {-7.95, 0.05});
        ASSERT_EQ(fixed, figure->drag.magnet_partners[1]);
        ASSERT_EQ(1, group_snapped_pieces(figure));
        for (FigureObject *piece : pieces) {
            StyleAttributes style;
            ASSERT_EQ(1, get_object_style(piece, figure, &style));
            EXPECT_EQ(1, style.filled);
            for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(red[i], style.fill_color[i]) << i;
        }
        StyleAttributes own;
        ASSERT_EQ(1, get_object_style(get_outermost_group(fixed), figure, &own));
        EXPECT_EQ(0, own.filled) << "the group itself takes the palette's style";
    }
}

// Grouping two snapped pieces while memory runs out gives a whole group or
// none: no group without its layer or runtime state stays behind.
TEST_F(PiecesTest, GroupingOutOfMemoryLeavesNoHalfMadeGroup) {
    int grouped = 0;
    for (long successes = 0; successes < 100 && !grouped; ++successes) {
        SCOPED_TRACE(successes);
        free_figure(&figure);
        SetUp();
        FigureObject *fixed = square({0, 0}, 0, 2, STATE_BLOCK_PATTERN);
        FigureObject *moved = square({10, 0}, 0, 2, STATE_BLOCK_PATTERN);
        drag_piece(moved, {-7.95, 0.05});
        ASSERT_EQ(fixed, figure->drag.magnet_partners[1]);
        set_allocation_failure_countdown(successes);
        grouped = group_snapped_pieces(figure);
        set_allocation_failure_countdown(-1);
        EXPECT_EQ(grouped, groups());
        for (FigureObject *object = list->first; object; object = object->next) {
            EXPECT_NE(nullptr, object->runtime) << "kind " << object->kind;
            EXPECT_GT(object->layer_count, 0) << "kind " << object->kind;
        }
        EXPECT_EQ(grouped ? get_outermost_group(fixed) : nullptr, get_outermost_group(moved));
        if (HasFailure()) break;
    }
    EXPECT_EQ(1, grouped);
}

TEST_F(PiecesTest, PressMoveReleaseGroupsBlockPieces) {
    FigureObject *fixed = square({0, 0}, 0, 2, STATE_BLOCK_PATTERN);
    FigureObject *moved = square({10, 0}, 0, 2, STATE_BLOCK_PATTERN);
    // Press on the moved square's bottom edge and bring its corner to (2, 0).
    drag({11, 0}, {{8, 0.5}, {3.05, 0.05}});
    EXPECT_LT(distance(vertex(moved, 0), {2, 0}), 1e-9);
    ASSERT_NE(nullptr, get_outermost_group(moved));
    EXPECT_EQ(get_outermost_group(fixed), get_outermost_group(moved));
    // Tangram pieces are never grouped by a release.
    FigureObject *a = square({0, 10}, 0, 2, STATE_TANGRAM);
    FigureObject *b = square({10, 10}, 0, 2, STATE_TANGRAM);
    drag({11, 10}, {{8, 10.5}, {3.05, 10.05}});
    EXPECT_LT(distance(vertex(b, 0), {2, 10}), 1e-9);
    EXPECT_EQ(nullptr, get_outermost_group(a));
}

// A piece held on its snap stays there while the pointer wanders within
// reach: the step that finds it in place already is no step for the object
// drag, which moved it off by the pointer's displacement, and the release
// then grouped two pieces that did not touch.
TEST_F(PiecesTest, ASnappedPieceStaysOnItsSnapWithinReach) {
    FigureObject *fixed = square({0, 0}, 0, 2, STATE_BLOCK_PATTERN);
    FigureObject *moved = square({10, 0}, 0, 2, STATE_BLOCK_PATTERN);
    move(11, 1);
    ASSERT_EQ(1, figure_pointer_press(figure, px(11), py(1), 1, 0));
    for (Point2D step : std::vector<Point2D>{{8, 1}, {3, 1}, {3.05, 0.95}, {3.1, 1}}) {
        SCOPED_TRACE(step.x);
        move(step.x, step.y);
        if (step.x < 4) {
            EXPECT_NEAR(2, vertex(moved, 0).x, 1e-9);
            EXPECT_NEAR(0, vertex(moved, 0).y, 1e-9);
        }
    }
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_NEAR(2, vertex(moved, 0).x, 1e-9);
    ASSERT_NE(nullptr, get_outermost_group(moved));
    EXPECT_EQ(get_outermost_group(fixed), get_outermost_group(moved));
}

TEST_F(PiecesTest, ShiftAndTheHeldRepeatDetach) {
    struct Case {
        const char *name;
        int shift, held;
    } cases[] = {{"Shift at the first step", 1, 0}, {"the held repeat", 0, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        free_figure(&figure);
        SetUp();
        FigureObject *a = square({0, 0}, 0, 2, STATE_TANGRAM);
        FigureObject *b = square({0, 4}, 0, 2, STATE_TANGRAM);
        FigureObject *g = keep(create_group(list));
        add_object_to_group(g, a);
        add_object_to_group(g, b);
        clear_drag_state(figure);
        append_unique_objects(&figure->drag.pieces, 1, &a);
        figure->drag.held = k.held;
        figure->drag.last_x = figure->drag.last_y = 1e9;
        Point2D d = {20, 20};
        EXPECT_EQ(1, drag_pieces(figure, k.shift ? POINTER_MODIFIER_SHIFT : 0, &d));
        EXPECT_EQ(0, groups()) << "a group of two loses its group";
        EXPECT_EQ(1, g_deleted);
        EXPECT_NEAR(20.0, vertex(a, 0).x, 1e-9);
        EXPECT_NEAR(0.0, vertex(b, 0).x, 1e-9) << "the other piece stays";
    }
}

TEST_F(PiecesTest, RotationHandleTable) {
    FigureObject *plain = polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    FigureObject *piece = polygon({{10, 0}, {12, 0}, {12, 2}, {10, 2}}, STATE_TANGRAM);
    FigureObject *small = polygon({{20, 0}, {20.6, 0}, {20.6, 0.6}, {20, 0.6}});
    FigureObject *straight = polygon({{30, 0}, {31, 0}, {32, 0}, {32, 2}, {30, 2}});
    struct Case {
        const char *name;
        FigureObject *object;
        Point2D pointer;
        int on;
    } cases[] = {
        {"beside a corner", plain, {2.2, -0.1}, 1},
        {"on the vertex itself", plain, {2.05, 0}, 0},
        {"a piece's vertex is its handle", piece, {12.05, 0}, 1},
        {"beyond the radius", plain, {2.4, 0}, 0},
        {"far enough from a small polygon's centre", small, {20.7, 0.75}, 1},
        {"within 0.5 of the reference point", small, {20.6, 0.45}, 0},
        {"a straight-angle vertex", straight, {31, -0.2}, 0},
        {"the next real corner", straight, {32.1, -0.2}, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Point2D reference;
        ASSERT_EQ(1, get_piece_reference_point(k.object, figure, &reference));
        EXPECT_EQ(k.on, is_on_rotation_handle(figure, &k.pointer, &reference, k.object));
    }
}

TEST_F(PiecesTest, ShiftSnapsTheTotalTurn) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    FigureObject *segment = keep(create_segment(list, a, b));
    ASSERT_EQ(1, can_rotate_piece(figure, segment));
    clear_drag_state(figure);
    Point2D press = {4, 0};
    ASSERT_EQ(1, grab_pieces_at_press(figure, &segment, 1, &press));
    EXPECT_NEAR(2.0, figure->drag.rotation_reference_x, 1e-12);
    figure->drag.rotation_grab_x = 4;
    figure->drag.rotation_grab_y = 0;
    struct Step {
        double degrees;
        double expected;
    } steps[] = {{20, 15}, {37, 30}, {44, 45}, {-8, -15}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.degrees);
        Point2D pointer = {2 + 3 * cos(s.degrees * DEG), 3 * sin(s.degrees * DEG)};
        rotate_pieces(figure, POINTER_MODIFIER_SHIFT, &pointer);
        figure->drag.last_x = pointer.x;
        figure->drag.last_y = pointer.y;
        Point2D at = where(b);
        EXPECT_NEAR(s.expected * DEG, atan2(at.y, at.x - 2), 1e-9);
        EXPECT_NEAR(2.0, hypot(at.x - 2, at.y), 1e-9);
    }
    ASSERT_NE(nullptr, figure->display.hint_key);
    EXPECT_STREQ("hint_view_object_rotation_axis", figure->display.hint_key);
}

// A turn takes the whole group round, so under active move locks a locked
// member, or a locked point of one, holds the turn back for all of them.
TEST_F(PiecesTest, AGroupTurnsOnlyWithoutLockedMembers) {
    struct Case {
        const char *name;
        int lock;   // 0 nothing, 1 a point of the other member, 2 the other member
        int turns;
    } cases[] = {
        {"no lock: both members turn", 0, 1},
        {"a locked point of the other member", 1, 0},
        {"the other member locked", 2, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        free_figure(&figure);
        SetUp();
        figure->modes.move_lock_active = 1;
        FigureObject *a = point(0, 0), *b = point(4, 0);
        FigureObject *segment = keep(create_segment(list, a, b));
        FigureObject *c = point(0, 5), *d = point(4, 5);
        FigureObject *other = keep(create_segment(list, c, d));
        FigureObject *group = keep(create_group(list));
        ASSERT_EQ(1, add_object_to_group(group, segment));
        ASSERT_EQ(1, add_object_to_group(group, other));
        if (k.lock) set_object_move_locked(figure, k.lock == 1 ? d : other, 1);
        evaluate_all_objects(list, nullptr);
        ASSERT_EQ(1, can_rotate_piece(figure, segment));
        clear_drag_state(figure);
        Point2D press = {4, 0};
        grab_pieces_at_press(figure, &segment, 1, &press);
        EXPECT_EQ(k.turns ? 4 : 0, figure->drag.rotation.count);
        figure->drag.rotation_grab_x = 4;
        figure->drag.rotation_grab_y = 0;
        Point2D pointer = {2 + 3 * cos(30 * DEG), 3 * sin(30 * DEG)};
        rotate_pieces(figure, 0, &pointer);
        EXPECT_EQ(k.turns, distance(where(b), {4, 0}) > 0.1);
        EXPECT_EQ(k.turns, distance(where(d), {4, 5}) > 0.1);
    }
}

// A regular polygon turns about its centre and a vector about its origin: a
// teacher may pin either there with a move lock and leave it free to turn.
// The pivot is not turned at all, locked or not, so it stays to the bit; a
// lock on a point the turn does move still holds it back.
TEST_F(PiecesTest, APinnedPivotLetsItsObjectTurn) {
    struct Case {
        const char *name;
        int vector;   // 0 a regular polygon by centre and vertex, 1 a vector
        int lock;     // 0 nothing, 1 the pivot, 2 the other point
        int turns;
    } cases[] = {
        {"polygon, nothing locked", 0, 0, 1},
        {"polygon pinned at its centre", 0, 1, 1},
        {"polygon with its vertex locked", 0, 2, 0},
        {"vector, nothing locked", 1, 0, 1},
        {"vector pinned at its origin", 1, 1, 1},
        {"vector with its end locked", 1, 2, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        free_figure(&figure);
        SetUp();
        figure->modes.move_lock_active = 1;
        FigureObject *pivot = point(0.1, 0.3), *other = point(3.1, 0.3);
        FigureObject *object = keep(k.vector ? create_vector_by_two_points(list, pivot, other)
                                             : create_regular_polygon(list, pivot, other, 4, 1));
        ASSERT_NE(nullptr, object);
        if (k.lock) set_object_move_locked(figure, k.lock == 1 ? pivot : other, 1);
        evaluate_all_objects(list, nullptr);
        const Point2D pivot_before = where(pivot);
        clear_drag_state(figure);
        Point2D press = {3.1, 0.7};
        EXPECT_EQ(k.turns, grab_pieces_at_press(figure, &object, 1, &press));
        figure->drag.rotation_grab_x = 3.1;
        figure->drag.rotation_grab_y = 0.3;
        Point2D pointer = {0.1 + 3 * cos(30 * DEG), 0.3 + 3 * sin(30 * DEG)};
        rotate_pieces(figure, 0, &pointer);
        const Point2D pivot_after = where(pivot), at = where(other);
        EXPECT_EQ(0, memcmp(&pivot_before, &pivot_after, sizeof pivot_before)) << "the pivot stays to the bit";
        if (k.turns) {
            EXPECT_NEAR(30.0, atan2(at.y - 0.3, at.x - 0.1) / DEG, 1e-9);
            EXPECT_NEAR(3.0, distance(at, pivot_after), 1e-9);
        } else {
            EXPECT_EQ(0.0, distance(at, {3.1, 0.3}));
        }
    }
}

// A turn never carries off a point held by a move lock, however the point
// came into the turn: a piece that shares a vertex with the turned polygon
// joins the turn whole, so its locked vertex holds the turn back.
TEST_F(PiecesTest, ALockedPointOfAPieceJoiningTheTurnHoldsItBack) {
    figure->modes.move_lock_active = 1;
    FigureObject *r[4] = {point(0, 0), point(4, 0), point(4, 4), point(0, 4)};
    keep(create_polygon(list, r, 4));
    FigureObject *locked = point(7, 0);
    FigureObject *t[3] = {r[1], locked, point(5.5, 2)};
    FigureObject *piece = keep(create_polygon(list, t, 3));
    set_object_flags(figure, piece, 1, STATE_TANGRAM);
    set_object_move_locked(figure, locked, 1);
    evaluate_all_objects(list, nullptr);
    const int ctrl = POINTER_MODIFIER_CTRL;
    move(0, 2, ctrl);
    ASSERT_EQ(1, figure_pointer_press(figure, px(0), py(2), 1, ctrl));
    for (int degrees = 175; degrees >= 120; degrees -= 5) move(2 + 2 * cos(degrees * DEG), 2 + 2 * sin(degrees * DEG), ctrl);
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_EQ(0.0, distance(where(locked), {7, 0})) << "the locked vertex stays";
    EXPECT_EQ(0.0, distance(where(r[0]), {0, 0})) << "so nothing turns";
    EXPECT_EQ(0.0, distance(where(r[1]), {4, 0}));
}

// Nor does a piece drag take a group along when a member is move-locked
// under active locks: the locked member would move with it.
TEST_F(PiecesTest, AGroupWithALockedMemberIsNotDraggedAsAPiece) {
    figure->modes.move_lock_active = 1;
    FigureObject *dragged = square({0, 0}, 0, 2, STATE_BLOCK_PATTERN);
    FigureObject *locked = square({2, 0}, 0, 2, STATE_BLOCK_PATTERN);
    FigureObject *group = keep(create_group(list));
    ASSERT_EQ(1, add_object_to_group(group, dragged));
    ASSERT_EQ(1, add_object_to_group(group, locked));
    set_object_move_locked(figure, locked, 1);
    evaluate_all_objects(list, nullptr);
    EXPECT_EQ(0, drag_piece(dragged, {10, 10}));
    EXPECT_DOUBLE_EQ(0, vertex(dragged, 0).x);
    EXPECT_DOUBLE_EQ(2, vertex(locked, 0).x);
    // Unlocked, the group goes as one.
    set_object_move_locked(figure, locked, 0);
    EXPECT_EQ(1, drag_piece(dragged, {10, 10}));
    EXPECT_DOUBLE_EQ(10, vertex(dragged, 0).x);
    EXPECT_DOUBLE_EQ(12, vertex(locked, 0).x);
}

// Ctrl+Shift turns by whole 15 degree steps: a move whose snapped angle is
// the one already applied turns nothing, and must not drag the segment along
// with the pointer either.
TEST_F(PiecesTest, SnappedRotationNeverTranslates) {
    FigureObject *a = point(0, 0), *b = point(20, 0);
    keep(create_segment(list, a, b));
    const int ctrl = POINTER_MODIFIER_CTRL, both = POINTER_MODIFIER_CTRL | POINTER_MODIFIER_SHIFT;
    move(15, 0, ctrl);
    ASSERT_EQ(1, figure_pointer_press(figure, px(15), py(0), 1, ctrl));
    for (int degrees = 5; degrees <= 40; degrees += 5) {
        SCOPED_TRACE(degrees);
        move(10 + 5 * cos(degrees * DEG), 5 * sin(degrees * DEG), both);
        Point2D at_a = where(a), at_b = where(b);
        EXPECT_NEAR(10.0, (at_a.x + at_b.x) / 2, 1e-9) << "the centre stays";
        EXPECT_NEAR(0.0, (at_a.y + at_b.y) / 2, 1e-9) << "the centre stays";
        EXPECT_NEAR(20.0, distance(at_a, at_b), 1e-9);
        double turned = atan2(at_b.y - at_a.y, at_b.x - at_a.x) / DEG;
        EXPECT_NEAR(0.0, remainder(turned, 15.0), 1e-6) << "whole steps only";
    }
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_NEAR(45.0, atan2(where(b).y - where(a).y, where(b).x - where(a).x) / DEG, 1e-6);
}

TEST_F(PiecesTest, RegularPolygonWhoseCentreFollowsIsRefusedBitIdentical) {
    FigureObject *p = point(0.1, 0.3);
    FigureObject *x = keep(create_x_coordinate_number(list, p));
    FigureObject *zero = keep(create_free_number(list, 0.7));
    FigureObject *centre = keep(create_point_from_numbers(list, x, zero));
    FigureObject *follows = keep(create_regular_polygon(list, centre, p, 6, 1));
    FigureObject *c2 = point(5.1, 5.3), *p2 = point(6.1, 5.7);
    FigureObject *still = keep(create_regular_polygon(list, c2, p2, 6, 1));
    Point2D before = where(p), before2 = where(p2);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(0, can_rotate_piece(figure, follows));
        ASSERT_EQ(1, can_rotate_piece(figure, still));
    }
    Point2D after = where(p), after2 = where(p2);
    EXPECT_EQ(0, memcmp(&before, &after, sizeof before)) << "the refused polygon's point did not creep";
    EXPECT_EQ(0, memcmp(&before2, &after2, sizeof before2)) << "the accepted one's point did not creep";
}

TEST_F(PiecesTest, FlipMirrorsEachSharedPointOnce) {
    // A square cut along AC into ABC and ACD, grouped.
    FigureObject *a = point(0, 0), *b = point(2, 0), *c = point(2, 2), *d = point(0, 2);
    FigureObject *abc_points[] = {a, b, c}, *acd_points[] = {a, c, d};
    FigureObject *abc = keep(create_polygon(list, abc_points, 3));
    FigureObject *acd = keep(create_polygon(list, acd_points, 3));
    FigureObject *g = keep(create_group(list));
    add_object_to_group(g, abc);
    add_object_to_group(g, acd);
    ASSERT_EQ(1, flip_object(figure, abc, 1));
    EXPECT_LT(distance(where(a), {2, 0}), 1e-12);
    EXPECT_LT(distance(where(b), {0, 0}), 1e-12);
    EXPECT_LT(distance(where(c), {0, 2}), 1e-12);
    EXPECT_LT(distance(where(d), {2, 2}), 1e-12);
    // A horizontal flip about y = 1.
    ASSERT_EQ(1, flip_object(figure, acd, 0));
    EXPECT_LT(distance(where(a), {2, 2}), 1e-12);
}

TEST_F(PiecesTest, FlipMovesNothingWhenAMemberCannotFlip) {
    FigureObject *a = point(0, 0), *b = point(2, 0), *c = point(2, 2);
    FigureObject *tri = keep(create_polygon(list, std::vector<FigureObject *>{a, b, c}.data(), 3));
    FigureObject *x = keep(create_x_coordinate_number(list, c));
    FigureObject *y = keep(create_free_number(list, 5));
    FigureObject *bound = keep(create_point_from_numbers(list, x, y));
    FigureObject *other = keep(create_polygon(list, std::vector<FigureObject *>{a, c, bound}.data(), 3));
    FigureObject *g = keep(create_group(list));
    add_object_to_group(g, tri);
    add_object_to_group(g, other);
    Point2D before[3] = {where(a), where(b), where(c)};
    EXPECT_EQ(0, flip_object(figure, tri, 1));
    EXPECT_EQ(0.0, distance(before[0], where(a)));
    EXPECT_EQ(0.0, distance(before[1], where(b)));
    EXPECT_EQ(0.0, distance(before[2], where(c)));
}

TEST_F(PiecesTest, DoubleClickFlipsTheSelectedPolygon) {
    FigureObject *x = keep(create_x_coordinate_number(list, point(0, 9)));
    FigureObject *fixed_pts[] = {point(20, 0), point(22, 0), keep(create_point_from_numbers(list, x, x))};
    FigureObject *fixed = keep(create_polygon(list, fixed_pts, 3));
    FigureObject *tri = polygon({{0, 0}, {3, 0}, {0, 3}});
    set_object_selected(figure, fixed, 1);
    set_object_selected(figure, tri, 1);
    ASSERT_EQ(1, select_objects_by_filter(figure, filter_selected_visible));
    // The first selected polygon cannot flip; the next one does, vertically.
    ASSERT_EQ(1, flip_selection_set_polygon(figure, 1));
    EXPECT_LT(distance(vertex(tri, 0), {2, 0}), 1e-12);
    EXPECT_LT(distance(vertex(tri, 1), {-1, 0}), 1e-12);
    EXPECT_EQ(0.0, distance(vertex(fixed, 0), {20, 0}));
    EXPECT_EQ(0, flip_selection_set_polygon(figure, 2));
}

}  // namespace

// Turning a snapped piece with Ctrl, still in the same press, takes it off
// its snap: the partner of the earlier drag step is no partner any more, and
// the release must not group two pieces that no longer meet.
TEST_F(PiecesTest, APieceTurnedOffItsSnapIsNotGrouped) {
    square({0, 0}, 0, 2, STATE_BLOCK_PATTERN);
    FigureObject *moved = square({10, 0}, 0, 2, STATE_BLOCK_PATTERN);
    move(11.5, 0.5);
    ASSERT_EQ(1, figure_pointer_press(figure, px(11.5), py(0.5), 1, 0));
    move(8, 0.5);
    move(3.55, 0.55);
    ASSERT_NEAR(2, vertex(moved, 0).x, 1e-9) << "snapped";
    ASSERT_NE(nullptr, figure->drag.magnet_partners[1]);
    // About the moved square's centre (3, 1), some 60 degrees.
    move(3.67, 1.25, POINTER_MODIFIER_CTRL);
    EXPECT_GT(distance(vertex(moved, 0), {2, 0}), 0.25) << "turned off the snap";
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_EQ(nullptr, get_outermost_group(moved));
    EXPECT_EQ(0, groups());
}

// A snapped vertex lands on its partner's vertex to the last bit, wherever
// the two lie and whether or not the piece turns: the snap added an offset to
// the dragged vertex, which near the page's origin missed by a few bits, and
// the pieces then kept a hairline gap in the saved file.
TEST_F(PiecesTest, ASnappedVertexLandsExactlyOnItsPartner) {
    struct Case {
        const char *name;
        Point2D fixed_at;
        double fixed_turn, extra_turn;
        Point2D gap;
        uint32_t family;
    } cases[] = {
        {"beside the origin, not turned", {-2.0, 0.0003}, 0, 0, {0.2, 0.1}, STATE_BLOCK_PATTERN},
        {"beside the origin, turned", {-2.0, 0.0003}, 0.001, 3 * DEG, {0.2, 0.1}, STATE_BLOCK_PATTERN},
        {"across both axes", {-1.999, -0.0123456789}, 0.3, -4 * DEG, {0.24, -0.01}, STATE_BLOCK_PATTERN},
        {"a tangram piece", {-1.999, -0.0123456789}, 0.3, 5 * DEG, {0.15, -0.17}, STATE_TANGRAM},
        {"beside the origin, turned back", {-2.0, -0.0007}, 0.002, -2 * DEG, {0.21, -0.12}, STATE_BLOCK_PATTERN},
        {"on the y axis, turned", {-2.0, 0.00041}, 0, 7 * DEG, {0.22, 0.09}, STATE_TANGRAM},
        {"a tangram piece far out", {-31.7, 12.25}, 2.1, -6 * DEG, {-0.1, 0.2}, STATE_TANGRAM},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        free_figure(&figure);
        SetUp();
        FigureObject *fixed = square(k.fixed_at, k.fixed_turn, 2, k.family);
        FigureObject *moved = square({10, 10}, k.fixed_turn + k.extra_turn, 2, k.family);
        Point2D target = vertex(fixed, 1);
        drag_piece(moved, {target.x - 10 + k.gap.x, target.y - 10 + k.gap.y});
        EXPECT_EQ(fixed, figure->drag.magnet_partners[1]);
        int coincide = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                coincide += vertex(moved, i).x == vertex(fixed, j).x && vertex(moved, i).y == vertex(fixed, j).y;
        EXPECT_LE(1, coincide) << "the matched vertices coincide";
    }
}

// A press held still on a grouped piece: a refresh (a timer's step, a
// modifier key) before the hold repeat finds the piece with its group, and
// the repeat then takes it out of the group. The drag that follows moves the
// piece alone: it carried the whole former group along.
TEST_F(PiecesTest, APieceHeldOutOfItsGroupMovesAlone) {
    FigureObject *a = square({0, 0}, 0, 2, STATE_TANGRAM);
    FigureObject *b = square({2, 0}, 0, 2, STATE_TANGRAM);
    FigureObject *g = keep(create_group(list));
    add_object_to_group(g, a);
    add_object_to_group(g, b);
    move(1, 1);
    ASSERT_EQ(1, figure_pointer_press(figure, px(1), py(1), 1, 0));
    ASSERT_EQ(1, figure->drag.pieces.count);
    ASSERT_EQ(a, figure->drag.pieces.objects[0]);
    ASSERT_EQ(1, repeat_figure_pointer_move(figure));
    ASSERT_EQ(1, repeat_figure_drag_step(figure));
    EXPECT_EQ(0, groups()) << "the held piece left its group";
    move(1, 6);
    move(1, 11);
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_NEAR(10.0, vertex(a, 0).y, 1e-9);
    EXPECT_NEAR(0.0, vertex(b, 0).y, 1e-9) << "the other piece stays";
    EXPECT_NEAR(2.0, vertex(b, 0).x, 1e-9);
}

// A piece taken out of its group by a Shift drag turns alone when Ctrl then
// turns it in the same press: the turn took the whole former group round.
TEST_F(PiecesTest, APieceDetachedByShiftTurnsAlone) {
    FigureObject *a = square({0, 0}, 0, 2, STATE_TANGRAM);
    FigureObject *b = square({2, 0}, 0, 2, STATE_TANGRAM);
    FigureObject *g = keep(create_group(list));
    add_object_to_group(g, a);
    add_object_to_group(g, b);
    move(1, 1.5, POINTER_MODIFIER_SHIFT);
    ASSERT_EQ(1, figure_pointer_press(figure, px(1), py(1.5), 1, POINTER_MODIFIER_SHIFT));
    move(1, 6.5, POINTER_MODIFIER_SHIFT);
    move(1, 11.5, POINTER_MODIFIER_SHIFT);
    EXPECT_EQ(0, groups());
    ASSERT_NEAR(10.0, vertex(a, 0).y, 1e-9);
    // About a's centre (1, 11), a quarter turn.
    move(0.5, 11, POINTER_MODIFIER_CTRL);
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_NEAR(2.0, vertex(a, 0).x, 1e-9) << "a turned a quarter about its centre";
    EXPECT_NEAR(10.0, vertex(a, 0).y, 1e-9);
    const Point2D b_before[4] = {{2, 0}, {4, 0}, {4, 2}, {2, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(b_before[i].x, vertex(b, i).x, 1e-9) << "vertex " << i << " of the piece left behind";
        EXPECT_NEAR(b_before[i].y, vertex(b, i).y, 1e-9) << "vertex " << i << " of the piece left behind";
    }
}

// Grouping two grouped sides, one of them nested, that fails for want of
// memory leaves both sides as they were, inner groups included.
TEST_F(PiecesTest, FailedGroupingKeepsNestedGroupsWhole) {
    int grouped = 0;
    for (long successes = 0; successes < 100 && !grouped; ++successes) {
        SCOPED_TRACE(successes);
        free_figure(&figure);
        SetUp();
        FigureObject *fixed = square({0, 0}, 0, 2, STATE_BLOCK_PATTERN);
        FigureObject *fixed_next = square({-2, 0}, 0, 2, STATE_BLOCK_PATTERN);
        FigureObject *fixed_group = keep(create_group(list));
        add_object_to_group(fixed_group, fixed);
        add_object_to_group(fixed_group, fixed_next);
        FigureObject *moved = square({10, 0}, 0, 2, STATE_BLOCK_PATTERN);
        FigureObject *moved_next = square({12, 0}, 0, 2, STATE_BLOCK_PATTERN);
        FigureObject *third = square({14, 0}, 0, 2, STATE_BLOCK_PATTERN);
        FigureObject *inner = keep(create_group(list));
        add_object_to_group(inner, moved);
        add_object_to_group(inner, moved_next);
        FigureObject *outer = keep(create_group(list));
        add_object_to_group(outer, inner);
        add_object_to_group(outer, third);
        drag_piece(moved, {-7.95, 0.05});
        ASSERT_EQ(fixed, figure->drag.magnet_partners[1]);
        set_allocation_failure_countdown(successes);
        grouped = group_snapped_pieces(figure);
        set_allocation_failure_countdown(-1);
        EXPECT_EQ(inner, get_owner_group(moved));
        EXPECT_EQ(inner, get_owner_group(moved_next));
        EXPECT_EQ(outer, get_owner_group(inner));
        EXPECT_EQ(outer, get_owner_group(third));
        EXPECT_EQ(fixed_group, get_owner_group(fixed));
        if (grouped) {
            EXPECT_EQ(get_outermost_group(fixed), get_outermost_group(moved));
        } else {
            EXPECT_EQ(nullptr, get_owner_group(outer));
            EXPECT_EQ(nullptr, get_owner_group(fixed_group));
        }
        if (HasFailure()) break;
    }
    EXPECT_EQ(1, grouped);
}

// A dragged piece moves the points of its whole group, listed when the drag
// starts. A group mate deleted during the drag (the Delete key with the mate
// selected, the button still held) takes its points with it: the piece went
// on moving them through the list, in memory already freed.
TEST_F(PiecesTest, AGroupMateDeletedDuringTheDragIsNoLongerMoved) {
    FigureObject *piece = square({0, 0}, 0, 2, STATE_BLOCK_PATTERN);
    FigureObject *mate = square({2, 0}, 0, 2, STATE_BLOCK_PATTERN);
    FigureObject *group = keep(create_group(list));
    ASSERT_EQ(1, add_object_to_group(group, piece));
    ASSERT_EQ(1, add_object_to_group(group, mate));
    set_object_selected(figure, mate, 1);
    move(1, 0);
    ASSERT_EQ(1, figure_pointer_press(figure, px(1), py(0), 1, 0));
    move(1, -1);
    move(1, -2);
    ASSERT_EQ(1, figure->drag.pieces.count);
    ASSERT_LT(distance(vertex(piece, 0), {0, -2}), 1e-9);
    const int before = count();
    ASSERT_EQ(1, delete_selected_objects(figure));
    ASSERT_FALSE(listed(mate));
    ASSERT_LT(count(), before - 4) << "the mate's points went with it";
    move(1, -3);
    move(2, -4);
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_LT(distance(vertex(piece, 0), {1, -4}), 1e-9);
    EXPECT_LT(distance(vertex(piece, 2), {3, -2}), 1e-9);
}
