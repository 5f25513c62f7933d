// Seeded click sequences with every construction tool (a third of them
// snapped to the grid) over a figure with crossing polygons and degenerate
// objects (coincident points, a zero segment and circle, parallel lines),
// driven as the host drives the figure: clicks (some with Ctrl), Escape,
// Backspace, Enter, an abort and tool changes. What a construction left
// half-built must go with it, and a click that completes one keeps what its
// press showed.
// CONSTRUCTION_SEQUENCES_RUNS and CONSTRUCTION_SEQUENCES_FIRST_SEED ask for
// other runs (400 from 39,600,000 by default); every run shares the one
// figure, which grows as they go, so a failing seed is repeated by running
// from the first seed up to it.
#include "core/base/object_kinds.h"
#include "core/base/tool_ids.h"
#include "core/model/figure_tools.h"
#include "support/stress_runs.h"
#include "support/tool_fixtures.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ConstructionSequencesTest : public ToolFigureTest {
public:
    void SetUp() override {
        ToolFigureTest::SetUp();
        FigureObject *a = point(0, 0), *c = point(2, 3);
        keep(create_segment(list, a, point(4, 0)));
        keep(create_circle_by_center_and_point(list, a, c));
        keep(create_line_by_two_points(list, point(-5, -3), point(-2, 3)));
        keep(create_vector_by_two_points(list, point(-6, 4), point(-3, 5)));
        polygon({{6, 0}, {9, 0}, {9, 3}});
        polygon({{1, -1}, {3, -1}, {3, 1}, {1, 1}});  // across the segment
        polygon({{7, -1}, {10, 2}, {5, 2}});          // across the first triangle
        keep(create_segment(list, point(11, 0), point(11, 0)));
        keep(create_circle_by_center_and_point(list, point(13, 0), point(13, 0)));
        keep(create_line_by_two_points(list, point(0, 6), point(3, 6)));
        keep(create_line_by_two_points(list, point(0, 7), point(3, 7)));
        polygon({{14, 0}, {14, 0}, {15, 1}});
    }
    void polygon(std::vector<Point2D> at) {
        std::vector<FigureObject *> points;
        for (const Point2D &p : at) points.push_back(point(p.x, p.y));
        keep(create_polygon(list, points.data(), (int)points.size()));
    }
    // The objects that stand in the figure: neither the tool's own nor
    // waiting for deletion nor ghosts (the compass keeps its circle as one).
    std::set<FigureObject *> standing() const {
        std::set<FigureObject *> objects;
        for (FigureObject *o = list->first; o; o = o->next)
            if (o->tool_use_count == 0 && !(o->flags & STATE_GHOST) && !is_deferred(o)) objects.insert(o);
        return objects;
    }
    bool is_deferred(const FigureObject *o) const {
        for (int i = 0; i < tool()->deferred.count; ++i)
            if (tool()->deferred.objects[i] == o) return true;
        return false;
    }
    bool held_by_tool(FigureObject *o) const {
        return o == tool()->hovered || tool_list_contains(tool(), TOOL_LIST_PICKED, o) ||
               tool_list_contains(tool(), TOOL_LIST_CANDIDATES, o) ||
               tool_list_contains(tool(), TOOL_LIST_AUXILIARY, o);
    }
    // An object the tool still counts but no longer holds would neither be
    // committed nor let go of.
    std::string stray_counts() const {
        std::ostringstream out;
        for (FigureObject *o = list->first; o; o = o->next)
            if (o->tool_use_count > 0 && !held_by_tool(o)) out << " kind " << o->kind << " counted " << o->tool_use_count;
        return out.str();
    }
    static std::string kinds_between(const std::set<FigureObject *> &from, const std::set<FigureObject *> &to) {
        std::ostringstream out;
        for (FigureObject *o : to)
            if (!from.count(o)) out << " +kind " << o->kind;
        for (FigureObject *o : from)
            if (!to.count(o)) out << " -object";
        return out.str();
    }
    // One click as the host sends it; what the press showed must be what a
    // completing release keeps.
    std::string checked_click(Point2D at, int modifiers, const std::set<FigureObject *> &idle, bool *committed) {
        move(at.x + 0.5, at.y + 0.3, modifiers);
        move(at.x, at.y, modifiers);
        figure_pointer_press(figure, px(at.x), py(at.y), 1, modifiers);
        ToolState *state = tool();
        std::set<FigureObject *> shown;
        std::vector<std::pair<FigureObject *, Point2D>> places;
        const ToolObjectList *lists[] = {&state->candidates, &state->picked, &state->auxiliary};
        for (const ToolObjectList *l : lists)
            for (int i = 0; i < l->count; ++i) shown.insert(l->objects[i]);
        for (int i = 0; i < state->candidates.count; ++i)
            if (is_point_object(state->candidates.objects[i]))
                places.push_back({state->candidates.objects[i], where(state->candidates.objects[i])});
        if (state->hovered) shown.insert(state->hovered);
        const bool completes = state->step == TOOL_STEP_COMPLETE;
        pointer_engine_release(figure);
        *committed = completes;
        if (!completes) return "";
        std::ostringstream out;
        for (FigureObject *o : standing())
            if (!idle.count(o) && !shown.count(o)) out << " a kind " << o->kind << " that was not shown;";
        for (const auto &place : places) {
            if (!listed(place.first)) {
                out << " a shown point that is gone;";
                continue;
            }
            const Point2D now = where(place.first);
            const bool both_undefined = isnan(now.x) && isnan(place.second.x);
            if (!both_undefined && (now.x != place.second.x || now.y != place.second.y))
                out << " a point shown elsewhere;";
        }
        return out.str();
    }
};

TEST_F(ConstructionSequencesTest, LeavingAConstructionLeavesNothingAndACommitKeepsWhatWasShown) {
    // The points, the middles of sides, crossings, places on the circle,
    // inside the polygons, the degenerate objects and empty places.
    const std::vector<Point2D> places = {
        {0, 0},   {4, 0},      {2, 3},      {2, 0},  {6, 0},  {9, 0},  {9, 3},    {7.5, 0}, {9, 1.5}, {-5, -3},
        {-2, 3},  {-3.5, 0},   {3, -3},     {1, 1},  {8, 1},  {-6, 4}, {-3, 5},   {5, 5},   {-4, -4}, {3.6056, 0},
        {0, 3.6056}, {1, 0},   {3, 0},      {8, 0},  {9, 1},  {6, 1},  {8.5, 2},  {2, 1},   {3, -1},  {11, 0},
        {12, 0},  {13, 0},     {1.5, 6},    {2, 7},  {14, 0}, {14.5, 0.5}, {15, 1}};
    std::vector<int> tools;
    for (int id = TOOL_POINT; id <= TOOL_BOOLEAN_XOR; ++id) tools.push_back(id);
    for (int id = TOOL_VIRTUAL_COMPASS; id <= TOOL_VIRTUAL_TRIANGLE_DRAFT; ++id) tools.push_back(id);
    const int runs = env_number("CONSTRUCTION_SEQUENCES_RUNS", 400);
    const int first = env_number("CONSTRUCTION_SEQUENCES_FIRST_SEED", 39600000);
    const int steps = 12;
    auto run_seed = [&](uint64_t seed) {
        StressRandom random(seed, 0x5e9);
        const int tool_id = tools[(size_t)random.below((int)tools.size())];
        use(tool_id);
        // Every third run snaps the clicks to the grid.
        figure->grid_magnetism = seed % 3 == 0;
        std::set<FigureObject *> idle = standing();
        std::ostringstream log;
        log << "seed " << seed << ", tool " << tool_id << ":";
        for (int step = 0; step < steps; ++step) {
            Point2D at = places[(size_t)random.below((int)places.size())];
            if (random.below(3) == 0) {
                at.x += 0.05 * (random.below(5) - 2);
                at.y += 0.05 * (random.below(5) - 2);
            }
            const int action = random.below(12);
            if (action < 7) {
                const int modifiers = random.below(6) == 0 ? POINTER_MODIFIER_CTRL : 0;
                log << " click " << at.x << " " << at.y << (modifiers ? " ctrl" : "");
                bool committed = false;
                const std::string shown = checked_click(at, modifiers, idle, &committed);
                if (!shown.empty()) return log.str() + ": the commit kept" + shown;
                // A commit may start the next construction at once (the
                // crossing tool takes the pair under the pointer).
                if (committed || tool()->picked.count == 0) idle = standing();
                continue;
            }
            if (action == 11) {
                log << " enter";
                const bool completes = tool()->step == TOOL_STEP_COMPLETE;
                figure_enter_key(figure);
                if (completes || tool()->picked.count == 0) idle = standing();
                continue;
            }
            const bool had_picks = tool()->picked.count > 0;
            switch (action) {
            case 7:
                log << " escape";
                cancel_figure_tool(figure);
                break;
            case 8: {
                const int next = tools[(size_t)random.below((int)tools.size())];
                log << " tool " << next;
                use(next);
                break;
            }
            case 9:
                log << " abort";
                abort_figure_tool(figure);
                break;
            default:
                log << " backspace";
                figure_backspace_key(figure);
                break;
            }
            if (tool()->picked.count > 0) continue;
            // Over an empty place the tool shows at most a point of its own.
            move(30, 30);
            const std::set<FigureObject *> now = standing();
            if (had_picks && now != idle)
                return log.str() + ": leaving the construction left" + kinds_between(idle, now);
            const std::string stray = stray_counts();
            if (!stray.empty()) return log.str() + ": the tool still counts" + stray;
            idle = now;
            if (figure->current_tool == TOOL_POINTER) use(tool_id);
        }
        reset_tool_state(tool());
        return std::string();
    };
    int failures = 0;
    for (int seed = first; seed < first + runs && failures < 5; ++seed) {
        const std::string failed = run_seed((uint64_t)seed);
        if (!failed.empty()) {
            ++failures;
            ADD_FAILURE() << failed;
        }
    }
}

}  // namespace
