// Animated points: the list the animated flag keeps, the clock step with its
// modes, restarts, direction changes and waiting on hidden pages. The point's
// own step along its path is a stand-in that records what it was asked.
#include "core/model/animation.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/base/shape_records.h"

#include "core/geometry/point_objects.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Every animated point is placed on this layer id. SetUp marks it active and drawable, and one
// test hides it by dropping the drawable flag.
const int PAGE = 3;

// Holds what recording_step was asked for. fail makes the step report failure, and at_end makes it
// report the end of the path.
struct StepLog {
    std::vector<double> distances;
    bool fail = false;
    bool at_end = false;
};
// A global, because the service slots are plain function pointers with no context argument. SetUp
// resets it for each test.
StepLog g_log;

// The outputs are cleared first, so a failed step reports neither a move nor an end. A step counts
// as moved only when its distance is not zero.
int recording_step(AnimationStep *step, FigureObject *) {
    step->moved = 0;
    step->end_reached = 0;
    if (g_log.fail) return 0;
    g_log.distances.push_back(step->distance);
    step->moved = step->distance != 0.0;
    step->end_reached = g_log.at_end;
    return 1;
}
// Writes the origin and returns 0. The same function fills all three position slots.
int no_position(FigureObject *, Point2D *out) {
    *out = Point2D{0, 0};
    return 0;
}
int no_move(FigureObject *, const Point2D *) { return 0; }

class AnimationTest : public ::testing::Test {
protected:
    // The services are installed before the figure is made. The call returns 1 only when every
    // slot is filled, as ServicesNeedEverySlot shows.
    void SetUp() override {
        g_log = StepLog();
        const AnimationObjectServices services = {recording_step, no_position, no_position,
                                                  no_position,    no_move,     no_move};
        ASSERT_EQ(1, set_animation_object_services(&services));
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        set_layer_flags(PAGE, figure, LAYER_ACTIVE | LAYER_DRAWABLE);
        figure->animation_mode = ANIMATION_MODE_RUN;
    }
    // Passing null puts back the default services, the same call that
    // DefaultServicesStepAFreePointThroughItsKind uses on purpose.
    void TearDown() override {
        free_figure(&figure);
        set_animation_object_services(nullptr);
    }
    // Builds a free point directly on the figure's list and puts it on PAGE through a one-entry
    // layer array. restart is 1, so the point's first step only records the time. Setting
    // STATE_ANIMATED through set_object_flags is what adds the point to the figure's animated
    // list.
    FigureObject *make_animated(double speed) {
        FigureObject *point = create_figure_object(figure->objects, KIND_POINT_FREE,
                                                   sizeof(FigureObject) + get_point_payload_size(KIND_POINT_FREE), 0, nullptr);
        EXPECT_NE(nullptr, point);
        init_object_runtime(point, figure);
        int *ids = static_cast<int *>(allocate_block(sizeof(int)));
        ids[0] = PAGE;
        point->layer_ids = ids;
        point->layer_count = 1;
        AnimationParameters parameters = {};
        parameters.speed = speed;
        parameters.restart = 1;
        set_animation_parameters(figure, point, &parameters);
        set_object_flags(figure, point, 1, STATE_ANIMATED);
        return point;
    }
    // Returns a copy, so reading it twice after a step shows the values stored by that step.
    AnimationParameters parameters_of(FigureObject *point) {
        AnimationParameters parameters;
        get_animation_parameters(&parameters, point, figure);
        return parameters;
    }
    Figure *figure = nullptr;
};

// Adding a listed point returns 1 but does not grow the list. Clearing the flag removes the point,
// and removing the last one leaves a null array. A failed allocation adds nothing.
TEST_F(AnimationTest, ListHoldsEachObjectOnce) {
    FigureObject *a = make_animated(1);
    FigureObject *b = make_animated(1);
    ASSERT_EQ(2, figure->animated_count);
    EXPECT_EQ(1, add_animated_object(a, figure));
    EXPECT_EQ(2, figure->animated_count);
    EXPECT_EQ(0, add_animated_object(nullptr, figure));
    set_object_flags(figure, a, 0, STATE_ANIMATED);
    ASSERT_EQ(1, figure->animated_count);
    EXPECT_EQ(b, figure->animated_objects[0]);
    EXPECT_EQ(1, remove_animated_object(figure, b));
    EXPECT_EQ(0, figure->animated_count);
    EXPECT_EQ(nullptr, figure->animated_objects);

    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, add_animated_object(a, figure));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(0, figure->animated_count);
}

// Distances are elapsed time times speed. At 1250, 250 ms at 2 units per second gives 0.5. The
// call at 1100 steps nothing and keeps 1250 as the last time, so at 1350, 100 ms times 2 gives
// 0.2, not 250 ms.
TEST_F(AnimationTest, PointsMoveByElapsedTimeTimesSpeed) {
    FigureObject *point = make_animated(2.0);  // 2 units per second
    EXPECT_EQ(0, step_animation(figure, 1000));  // the restart takes the time
    EXPECT_TRUE(g_log.distances.empty());
    EXPECT_EQ(0, parameters_of(point).restart);
    EXPECT_EQ(1, step_animation(figure, 1250));
    EXPECT_EQ(0, step_animation(figure, 1250));  // no time elapsed
    EXPECT_EQ(0, step_animation(figure, 1100));  // the clock went back
    EXPECT_EQ(1, step_animation(figure, 1350));
    ASSERT_EQ(2u, g_log.distances.size());
    EXPECT_DOUBLE_EQ(0.5, g_log.distances[0]);
    EXPECT_DOUBLE_EQ(0.2, g_log.distances[1]);
    EXPECT_EQ(1350, parameters_of(point).last_step_time);
}

// After both points have run, the restart mode makes the call at 5000 move nothing, however long
// the pause, and sets every point's time to 5000. The mode goes back to RUN, so at 5300 each point
// moves 300 ms times 1, which is 0.3.
TEST_F(AnimationTest, RestartModeMakesEveryPointWaitOneStep) {
    FigureObject *a = make_animated(1.0);
    FigureObject *b = make_animated(1.0);
    step_animation(figure, 0);
    step_animation(figure, 500);
    ASSERT_EQ(2u, g_log.distances.size());

    g_log.distances.clear();
    figure->animation_mode = ANIMATION_MODE_RESTART;
    EXPECT_EQ(0, step_animation(figure, 5000));  // waits, however long the pause was
    EXPECT_TRUE(g_log.distances.empty());
    EXPECT_EQ(ANIMATION_MODE_RUN, figure->animation_mode);
    EXPECT_EQ(5000, parameters_of(a).last_step_time);
    EXPECT_EQ(1, step_animation(figure, 5300));
    ASSERT_EQ(2u, g_log.distances.size());
    EXPECT_DOUBLE_EQ(0.3, g_log.distances[0]);
    EXPECT_DOUBLE_EQ(0.3, g_log.distances[1]);
    EXPECT_EQ(5300, parameters_of(b).last_step_time);
}

// OFF and NO_STEPS return 0 and keep their mode. Values outside the known modes, here 4 and -1,
// return -1 and are left unchanged. No point is stepped in any case.
TEST_F(AnimationTest, ModesWithoutStepsAndBadModes) {
    make_animated(1.0);
    struct Case {
        int mode;
        int result;
        int mode_after;
    } cases[] = {
        {ANIMATION_MODE_OFF, 0, ANIMATION_MODE_OFF},
        {ANIMATION_MODE_NO_STEPS, 0, ANIMATION_MODE_NO_STEPS},
        {4, -1, 4},
        {-1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        figure->animation_mode = c.mode;
        EXPECT_EQ(c.result, step_animation(figure, 1000));
        EXPECT_EQ(c.mode_after, figure->animation_mode);
    }
    EXPECT_TRUE(g_log.distances.empty());
    EXPECT_EQ(-1, step_animation(nullptr, 0));
}

// The step at 100 moves 0.1 and reports the end of the path, which sets direction to 1. The next
// 200 ms then give -0.2, the same speed with the sign turned.
TEST_F(AnimationTest, EndOfPathTurnsThePointBack) {
    FigureObject *point = make_animated(1.0);
    step_animation(figure, 0);
    g_log.at_end = true;
    step_animation(figure, 100);
    EXPECT_EQ(1, parameters_of(point).direction);
    g_log.at_end = false;
    step_animation(figure, 300);
    ASSERT_EQ(2u, g_log.distances.size());
    EXPECT_DOUBLE_EQ(0.1, g_log.distances[0]);
    EXPECT_DOUBLE_EQ(-0.2, g_log.distances[1]);
}

// The failed step at 100 returns 0, logs nothing and sets restart. So the call at 5000 only
// restarts, and only the 100 ms to 5100 are moved.
TEST_F(AnimationTest, PointThatCannotMoveWaitsAndStartsAfresh) {
    FigureObject *point = make_animated(1.0);
    step_animation(figure, 0);
    g_log.fail = true;
    EXPECT_EQ(0, step_animation(figure, 100));
    EXPECT_EQ(1, parameters_of(point).restart);
    g_log.fail = false;
    step_animation(figure, 5000);  // restarts here
    step_animation(figure, 5100);
    ASSERT_EQ(1u, g_log.distances.size());
    EXPECT_DOUBLE_EQ(0.1, g_log.distances[0]);
}

// With the page not drawable, the step returns 0 and sets restart instead of moving. Once the page
// shows, 9000 restarts the point and 9400 moves it 0.4.
TEST_F(AnimationTest, PointOnHiddenPageWaitsUntilItShows) {
    FigureObject *point = make_animated(1.0);
    step_animation(figure, 0);
    set_layer_flags(PAGE, figure, LAYER_ACTIVE);
    EXPECT_EQ(0, step_animation(figure, 1000));
    EXPECT_EQ(1, parameters_of(point).restart);
    set_layer_flags(PAGE, figure, LAYER_ACTIVE | LAYER_DRAWABLE);
    step_animation(figure, 9000);
    step_animation(figure, 9400);
    ASSERT_EQ(1u, g_log.distances.size());
    EXPECT_DOUBLE_EQ(0.4, g_log.distances[0]);

    // Listed but no longer flagged: left alone.
    point->flags &= ~STATE_ANIMATED;
    // The flag is cleared directly, not through set_object_flags, so the point stays listed yet is
    // not stepped.
    EXPECT_EQ(0, step_animation(figure, 9900));
    EXPECT_EQ(1u, g_log.distances.size());
}

TEST_F(AnimationTest, DefaultServicesStepAFreePointThroughItsKind) {
    set_animation_object_services(nullptr);
    FigureObject *point = make_animated(1.0);
    // The coordinates are copied before stepping, since get_point_coords points into the object
    // itself.
    Point2D before = *get_point_coords(point);
    step_animation(figure, 0);
    step_animation(figure, 100);
    Point2D after = *get_point_coords(point);
    EXPECT_FALSE(before.x == after.x && before.y == after.y);
}

TEST_F(AnimationTest, ServicesNeedEverySlot) {
    // The last slot is null, so the whole set is refused. The services installed earlier,
    // including recording_step, stay in place.
    AnimationObjectServices partial = {recording_step, no_position, no_position, no_position, no_move, nullptr};
    EXPECT_EQ(0, set_animation_object_services(&partial));
    EXPECT_EQ(recording_step, get_animation_object_services()->advance_point);
}

// append_pointer_entry grows a caller-owned array that the caller frees with release_block. It
// appends duplicates, refuses null, and keeps the count when allocation fails.
TEST_F(AnimationTest, PointerListGrows) {
    int count = 0;
    FigureObject **array = nullptr;
    FigureObject *a = make_animated(1);
    EXPECT_EQ(1, append_pointer_entry(a, &count, &array));
    EXPECT_EQ(1, append_pointer_entry(a, &count, &array));  // duplicates are the caller's business
    EXPECT_EQ(2, count);
    EXPECT_EQ(0, append_pointer_entry(nullptr, &count, &array));
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, append_pointer_entry(a, &count, &array));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(2, count);
    release_block(array);
}

}  // namespace
