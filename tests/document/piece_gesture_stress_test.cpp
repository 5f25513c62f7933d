// Seeded runs of a pupil's gestures on tangram and block-pattern pieces
// through the document's input entries: drags of a piece's inside, turns by
// a vertex's handle or with Ctrl, Shift at the start, double clicks that
// flip, drags of a template, and in the middle of a press Escape, the held
// press, the timers' repeats and Shift or Ctrl changed; undo and redo between
// gestures. The page is seen flat or turned, with y up or down, as the
// creator or the player, some runs with pieces and a vertex move-locked
// under active move locks. After every step each piece keeps its shape (the
// distances between its vertices; a template's copies the template's), a
// group that kept its members kept its layout (unless a piece of it was held
// or dragged with Shift, which takes it out), a point held by a lock did not
// move, and the graph is whole; a gesture that made one step undoes to
// the text before it and redoes to the text after, and at the end the
// document opens again alike. PIECE_STRESS_RUNS, PIECE_STRESS_STEPS and
// PIECE_STRESS_FIRST_SEED ask for other runs (a first seed below 42910000
// counts from there); PIECE_STRESS_VERBOSE prints the log of a failing run.
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/pointer_records.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/undo_history.h"
#include "core/document/view_math.h"
#include "core/document/view_projection.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/groups.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"
#include "core/model/object_walks.h"
#include "core/model/picking.h"
#include "core/render/gl_frame.h"
#include "core/tools/pieces.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/gesture_runs.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace worked_documents;

const uint64_t FIRST_SEED = 42910000;

// Three tangram pieces, a square, an equilateral triangle and a square of
// block pattern lying within snapping reach of each other, a tangram
// pentagon, a block-pattern hexagon and a block-pattern triangle that is a
// template; the block triangle and the second block square are one group.
// The roles are given by the run.
const char FIGURE[] =
    "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
    "create_freepoint(1,-6,-4);\ncreate_freepoint(2,-2,-4);\ncreate_freepoint(3,-2,0);\n"
    "create_polygon(4,1,2,3);\n"
    "create_freepoint(5,1,1);\ncreate_freepoint(6,3,1);\ncreate_freepoint(7,3,3);\ncreate_freepoint(8,1,3);\n"
    "create_polygon(9,5,6,7,8);\n"
    "create_freepoint(10,4,-3);\ncreate_freepoint(11,7,-3);\ncreate_freepoint(12,8,-1);\n"
    "create_freepoint(13,5,-1);\ncreate_polygon(14,10,11,12,13);\n"
    "create_freepoint(15,-5,2);\ncreate_freepoint(16,-3,2);\ncreate_freepoint(17,-3,4);\n"
    "create_freepoint(18,-5,4);\ncreate_polygon(19,15,16,17,18);\n"
    "create_freepoint(20,-5,4.1);\ncreate_freepoint(21,-3,4.1);\ncreate_freepoint(22,-4,5.8320508075688772);\n"
    "create_polygon(23,20,21,22);\n"
    "create_freepoint(24,-2.9,2);\ncreate_freepoint(25,-0.9,2);\ncreate_freepoint(26,-0.9,4);\n"
    "create_freepoint(27,-2.9,4);\ncreate_polygon(28,24,25,26,27);\n"
    "create_freepoint(29,6,-6);\ncreate_freepoint(30,7,-6);\ncreate_regular_polygon(31,29,30,5,1);\n"
    "create_freepoint(32,0,-1.5);\ncreate_freepoint(33,-1,-1.5);\ncreate_regular_polygon(34,32,33,6,1);\n"
    "create_freepoint(35,-7,6);\ncreate_freepoint(36,-6,6);\ncreate_freepoint(37,-7,7.5);\n"
    "create_polygon(38,35,36,37);\n"
    "create_group(39,23,28);\n"
    "</de_figure>\n";

// The pieces in the order of the figure: 0 to 2, 6 tangram, the others block
// pattern, 8 the template.
const int TEMPLATE_PIECE = 8;

bool is_tangram_piece(size_t index) { return index < 3 || index == 6; }

std::vector<FigureObject *> pieces_of(Figure *figure) {
    std::vector<FigureObject *> pieces;
    for (FigureObject *o = figure->objects->first; o; o = o->next)
        if (o->kind == KIND_POLYGON_BY_N_POINTS || o->kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT)
            pieces.push_back(o);
    return pieces;
}

// The distances between every two vertices: the same for a piece moved,
// turned or mirrored, and only for it.
std::vector<double> shape_of(FigureObject *piece) {
    evaluate_object(piece);
    const Point2D *v = nullptr;
    int n = 0;
    if (read_polygon_outline(piece, &v, &n, nullptr) != 1) return {};
    std::vector<double> distances;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) distances.push_back(hypot(v[i].x - v[j].x, v[i].y - v[j].y));
    return distances;
}

Point2D centre_of(FigureObject *piece) {
    Point2D c = {0, 0};
    for (int i = 0; i < piece->parent_count; ++i) {
        Point2D at = {0, 0};
        read_point_position(piece->parents[i], &at);
        c.x += at.x / piece->parent_count;
        c.y += at.y / piece->parent_count;
    }
    return c;
}

bool same_distances(const std::vector<double> &a, const std::vector<double> &b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (fabs(a[k] - b[k]) > 1e-9) return false;
    return true;
}

// An outermost group's leaf members and the distances between all their
// vertices.
struct GroupLayout {
    std::vector<FigureObject *> members;
    std::vector<double> distances;
};

std::map<FigureObject *, GroupLayout> group_layouts(Figure *figure) {
    std::map<FigureObject *, GroupLayout> layouts;
    for (FigureObject *o = figure->objects->first; o; o = o->next) {
        if (o->kind != KIND_GROUP || get_owner_group(o)) continue;
        int direct = 0;
        FigureObject *const *own = get_group_members(o, &direct);
        FigureObject **members = nullptr;
        int count = 0;
        if (!own || direct < 1 || !get_piece_members(&members, &count, own[0], figure)) continue;
        GroupLayout &layout = layouts[o];
        layout.members.assign(members, members + count);
        release_block(members);
        std::vector<Point2D> points;
        for (FigureObject *m : layout.members)
            for (int i = 0; i < m->parent_count; ++i) {
                Point2D at = {0, 0};
                read_point_position(m->parents[i], &at);
                points.push_back(at);
            }
        for (size_t i = 0; i < points.size(); ++i)
            for (size_t j = i + 1; j < points.size(); ++j)
                layout.distances.push_back(hypot(points[i].x - points[j].x, points[i].y - points[j].y));
    }
    return layouts;
}

struct HeldPoint {
    FigureObject *point;
    Point2D at;
};

struct Run {
    CoreDocument *document = nullptr;
    StressRandom random;
    std::ostringstream log;
    std::vector<std::vector<double>> shapes;

    explicit Run(uint64_t seed) : random(seed, 53) {
        document = create_document();
        if (!document) return;
        Figure *figure = document->figure;
        paste_figure_text(figure, nullptr, (int)strlen(FIGURE), FIGURE);
        std::vector<FigureObject *> pieces = pieces_of(figure);
        for (size_t i = 0; i < pieces.size(); ++i)
            set_object_flags(figure, pieces[i], 1, is_tangram_piece(i) ? STATE_TANGRAM : STATE_BLOCK_PATTERN);
        set_object_flags(figure, pieces[TEMPLATE_PIECE], 1, STATE_TEMPLATE);
        // Read back as a file gives it, with the roles in the view text.
        reload_as_saved(document);
        figure = document->figure;
        figure->modes.free_rotation = 1;
        figure->modes.block_magnetization = 1;
        vary_view_by_seed(document, seed);
        if (seed % 7 == 4) figure->y_flip = 0;
        if (seed % 4 == 1) {
            figure->modes.move_lock_active = 1;
            pieces = pieces_of(figure);
            for (int k = 0; k < 2; ++k)
                set_object_flags(figure, pieces[random.below((int)pieces.size())], 1, STATE_MOVE_LOCKED);
            FigureObject *piece = pieces[random.below((int)pieces.size())];
            set_object_flags(figure, piece->parents[random.below(piece->parent_count)], 1, STATE_MOVE_LOCKED);
        }
        evaluate_all_objects(figure->objects, nullptr);
        reset_document_undo(document);
        for (FigureObject *piece : pieces_of(figure)) shapes.push_back(shape_of(piece));
    }
    ~Run() { free_document(document); }

    void pixel_of(Point2D at, int *x, int *y) {
        double px = 0, py = 0;
        figure_coord_to_pixel(document->figure, &px, 'x', at.x);
        figure_coord_to_pixel(document->figure, &py, 'y', at.y);
        *x = (int)lround(px);
        *y = (int)lround(py);
    }

    // Every piece has the shape it began with; a copy of the template has
    // the template's.
    std::string shape_fault() {
        std::vector<FigureObject *> pieces = pieces_of(document->figure);
        if (pieces.size() < shapes.size()) return "a piece is gone";
        for (size_t i = 0; i < pieces.size(); ++i) {
            const std::vector<double> &wanted = i < shapes.size() ? shapes[i] : shapes[TEMPLATE_PIECE];
            if (!same_distances(shape_of(pieces[i]), wanted))
                return "piece " + std::to_string(i) + " lost its shape";
        }
        return "";
    }

    std::vector<HeldPoint> held_points() {
        std::vector<HeldPoint> held;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next) {
            Point2D at = {0, 0};
            if (o->kind == KIND_POINT_FREE && is_move_blocked_by_lock(document->figure, o) &&
                read_point_position(o, &at))
                held.push_back({o, at});
        }
        return held;
    }

    // As the page view sends them: each pointer event first ends the held
    // state that the hold timer set.
    void press(int modifiers, int x, int y) {
        set_document_hover_elapsed(document, 0);
        document_pointer_press(document, 1, modifiers, x, y);
    }
    void move(int button, int modifiers, int x, int y) {
        set_document_hover_elapsed(document, 0);
        document_pointer_move(document, button, modifiers, x, y);
    }
    void release(int modifiers, int x, int y) {
        set_document_hover_elapsed(document, 0);
        document_pointer_release(document, 1, modifiers, x, y);
    }

    // A piece held (the drag repeat), or dragged with Shift from the start,
    // leaves its group and may join another, or its own again, where it
    // snaps.
    bool may_leave_group = false;

    void gesture() {
        static const int MODIFIERS[] = {0, 0, 0, 0, 0, 0, POINTER_MODIFIER_SHIFT, POINTER_MODIFIER_CTRL};
        std::vector<FigureObject *> pieces = pieces_of(document->figure);
        FigureObject *piece = pieces[random.below((int)pieces.size())];
        const Point2D centre = centre_of(piece);
        Point2D at = centre;
        const int kind = random.below(10);
        int modifiers = MODIFIERS[random.below(8)];
        if (kind >= 6) {
            // On the handle beside a vertex.
            Point2D vertex = {0, 0};
            read_point_position(piece->parents[random.below(piece->parent_count)], &vertex);
            at = {vertex.x + (centre.x - vertex.x) * 0.08, vertex.y + (centre.y - vertex.y) * 0.08};
        }
        int x = 0, y = 0;
        pixel_of(at, &x, &y);
        may_leave_group = (modifiers & POINTER_MODIFIER_SHIFT) != 0;
        move(0, modifiers, x, y);
        if (kind == 5) {
            log << "double click " << x << "," << y << "\n";
            press(0, x, y);
            release(0, x, y);
            set_document_hover_elapsed(document, 0);
            document_pointer_double_click(document, 1, modifiers, x, y);
            release(0, x, y);
            return;
        }
        log << "press " << x << "," << y << " modifiers " << modifiers;
        press(modifiers, x, y);
        for (int i = 0, moves = 1 + random.below(12); i < moves; ++i) {
            switch (random.below(16)) {
            case 0:
                log << " escape";
                strike_key(document, FIGURE_KEY_ESCAPE);
                continue;
            case 1:
                // The hold timer, then the drag-repeat timer.
                log << " held";
                may_leave_group = true;
                set_document_hover_elapsed(document, 1);
                repeat_document_drag_step(document);
                continue;
            case 2:
                log << " repeats";
                may_leave_group = true;
                repeat_document_drag_step(document);
                repeat_document_pointer_move(document);
                continue;
            case 3:
                modifiers ^= POINTER_MODIFIER_CTRL;
                log << " ctrl " << modifiers;
                break;
            case 4:
                modifiers ^= POINTER_MODIFIER_SHIFT;
                may_leave_group = may_leave_group || (modifiers & POINTER_MODIFIER_SHIFT);
                log << " shift " << modifiers;
                break;
            default: break;
            }
            // Long strides and the small steps that snap.
            const int reach = random.below(2) ? 61 : 9;
            x += random.below(reach) - reach / 2;
            y += random.below(reach) - reach / 2;
            log << " move " << x << "," << y;
            move(1, modifiers, x, y);
        }
        log << " release\n";
        release(modifiers, x, y);
    }

    std::string step() {
        switch (random.below(12)) {
        case 0:
            log << "undo\n";
            undo_document(document);
            return shape_fault();
        case 1:
            log << "redo\n";
            redo_document(document);
            return shape_fault();
        default: break;
        }
        const std::string before = saved(document);
        const UndoStep *top = document->undo_history->undo_stack;
        const std::map<FigureObject *, GroupLayout> groups_before = group_layouts(document->figure);
        const std::vector<HeldPoint> held = held_points();
        gesture();
        std::string fault = shape_fault();
        if (!fault.empty()) return fault;
        const std::string graph = graph_fault(document->figure->objects);
        if (!graph.empty()) return "the graph is broken: " + graph;
        for (const HeldPoint &h : held) {
            Point2D at = {0, 0};
            read_point_position(h.point, &at);
            if (at.x != h.at.x || at.y != h.at.y) return "a point held by a lock moved";
        }
        const std::map<FigureObject *, GroupLayout> groups_after = group_layouts(document->figure);
        for (const auto &group : groups_before) {
            if (may_leave_group) break;
            const auto found = groups_after.find(group.first);
            if (found == groups_after.end() || found->second.members != group.second.members) continue;
            if (!same_distances(found->second.distances, group.second.distances))
                return "a group's pieces moved apart";
        }
        const std::string after = saved(document);
        const UndoStep *made = document->undo_history->undo_stack;
        if (made == top) {
            if (!same_but_rounding(before, after)) {
                show_difference("without a step", before, after);
                return "the gesture changed the document without an undo step";
            }
            return "";
        }
        if (made->next != top) return "";
        fault = undo_redo_fault(document, before, after);
        if (!fault.empty()) return fault;
        return shape_fault();
    }
};

uint64_t seed_of(uint64_t seed) { return seed < FIRST_SEED ? FIRST_SEED + seed - 1 : seed; }

std::string run_pieces(uint64_t asked, int steps, bool verbose) {
    const uint64_t seed = seed_of(asked);
    Run run(seed);
    if (!run.document) return "seed " + std::to_string(seed) + ": no document";
    std::string fault;
    for (int i = 0; i < steps && fault.empty(); ++i) fault = run.step();
    if (fault.empty() && !reopens_alike(run.document)) fault = "the saved document does not open alike";
    if (fault.empty()) return "";
    return "seed " + std::to_string(seed) + ": " + fault + "\n" + (verbose ? run.log.str() : "");
}

TEST(PieceGestureStress, PiecesKeepTheirShapeAndUndoExactly) {
    EnglishApplication application;
    const GlViewState state = *get_gl_view_state();
    const ViewMatrices matrices = *get_view_matrices();
    run_stress_seeds("PIECE_STRESS", 40, 60, run_pieces);
    *get_gl_view_state() = state;
    *get_view_matrices() = matrices;
}

}  // namespace
