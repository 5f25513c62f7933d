// Helpers for driving the construction-tool state machine directly: one run
// with a given pick list and event, one commit, and a snapshot of the
// figure's objects to check that runs alone change nothing.
#pragma once

#include "core/tools/construction_tools.h"
#include "support/tool_fixtures.h"

#include <initializer_list>
#include <vector>

class ToolRunTest : public ToolFigureTest {
public:
    // One run at (x, y) with these objects under the pointer, in this order.
    int run(double x, double y, std::initializer_list<FigureObject *> under, int ctrl = 0) {
        event = ToolEvent{};
        return run_event(x, y, std::vector<FigureObject *>(under), ctrl);
    }
    // The same with the event's other fields as the test left them in `event`.
    int run_event(double x, double y, std::vector<FigureObject *> under, int ctrl = 0) {
        picks = under;
        event.position = Point2D{x, y};
        event.screen_position = event.position;
        event.ctrl = ctrl;
        event.pick_count = (int)picks.size();
        event.picks = picks.empty() ? nullptr : picks.data();
        return run_tool_machine(list, tool(), &event);
    }
    int commit() { return commit_tool_step(list, nullptr, tool()); }
    // Run and commit: the object picked or the construction kept.
    int pick(double x, double y, std::initializer_list<FigureObject *> under, int ctrl = 0) {
        run(x, y, under, ctrl);
        return commit();
    }

    struct Snapshot {
        std::vector<FigureObject *> objects;
        std::vector<unsigned> flags;
        std::vector<int> uses;
        bool operator==(const Snapshot &o) const {
            return objects == o.objects && flags == o.flags && uses == o.uses;
        }
    };
    Snapshot snapshot() const {
        Snapshot s;
        for (FigureObject *o = list->first; o; o = o->next) {
            s.objects.push_back(o);
            s.flags.push_back(o->flags);
            s.uses.push_back(o->tool_use_count);
        }
        return s;
    }
    // Moves without a click, then a move over nothing: the figure is back as
    // it was (the last run's previews go with a reset).
    void expect_moves_change_nothing(int tool_id, std::vector<FigureObject *> under, int moves = 10000) {
        use(tool_id);
        Snapshot before = snapshot();
        for (int i = 0; i < moves; ++i) {
            std::vector<FigureObject *> now = (i % 3 == 0) ? std::vector<FigureObject *>() : under;
            run_event(0.001 * (i % 100), 0.002 * (i % 50), now, i % 7 == 0);
        }
        reset_tool_state(tool());
        Snapshot after = snapshot();
        EXPECT_TRUE(before == after) << "tool " << tool_id << ": " << before.objects.size() << " objects before, "
                                     << after.objects.size() << " after";
        for (size_t i = 0; i < before.objects.size() && i < after.objects.size(); ++i)
            EXPECT_TRUE(before.objects[i] == after.objects[i] && before.flags[i] == after.flags[i] &&
                        before.uses[i] == after.uses[i])
                << "tool " << tool_id << ", object " << i << " of kind " << before.objects[i]->kind;
    }

    ToolEvent event{};
    std::vector<FigureObject *> picks;
};
