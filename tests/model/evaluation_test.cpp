// Lazy evaluation and invalidation: parents first, undefined parents, the
// kinds that survive an undefined result, aliases, traces and actions run
// after an evaluation, and the invalidation walks.
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/core_memory.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_links.h"
#include "core/graph/object_lists.h"
#include "core/geometry/groups.h"
#include "support/played_kinds.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// The evaluator stand-in: counts its calls and answers "undefined" for the
// objects listed.
std::map<const FigureObject *, int> g_calls;
std::vector<const FigureObject *> g_order;
std::set<const FigureObject *> g_undefined;
std::map<const FigureObject *, Point2D> g_points;
std::map<const FigureObject *, ObjectKindParameters> g_parameters;

int play_evaluator(FigureObject *object) {
    ++g_calls[object];
    g_order.push_back(object);
    return g_undefined.count(object) ? 0 : 1;
}

Point2D *play_point_coords(FigureObject *object) {
    auto found = g_points.find(object);
    return found == g_points.end() ? nullptr : &found->second;
}

int read_played_parameters(const FigureObject *object, ObjectKindParameters *out) {
    auto found = g_parameters.find(object);
    if (found == g_parameters.end()) return 0;
    *out = found->second;
    return 1;
}

class EvaluationTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_order.clear();
        g_undefined.clear();
        g_points.clear();
        g_parameters.clear();
        PlayedKinds stand_ins = {};
        stand_ins.evaluate = play_evaluator;
        stand_ins.point_coords = play_point_coords;
        stand_ins.read_parameters = read_played_parameters;
        play_kinds(&stand_ins);
        list = create_object_list();
        ASSERT_NE(nullptr, list);
    }
    void TearDown() override {
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
        play_kinds(nullptr);
    }
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}, size_t payload = 512) {
        FigureObject *object = create_figure_object(list, kind, sizeof(FigureObject) + payload, (int)parents.size(),
                                                    parents.empty() ? nullptr : parents.data());
        EXPECT_NE(nullptr, object);
        return object;
    }
    FigureObject *make_built_number(int code, std::vector<FigureObject *> parents) {
        FigureObject *number = make(KIND_NUMBER_BUILT, parents, sizeof(BuiltNumberData));
        static_cast<BuiltNumberData *>(get_object_payload(number))->build_code = code;
        return number;
    }
    void evaluate_everything() {
        for (FigureObject *o = list->first; o; o = o->next) ASSERT_EQ(1, evaluate_object(o));
    }

    ObjectList *list = nullptr;
};

TEST_F(EvaluationTest, UndefinedParentMakesDependantsUndefinedExceptNumbersAndTexts) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *l1 = make(KIND_LINE_BY_TWO_POINTS, {a, b});
    FigureObject *l2 = make(KIND_LINE_BY_TWO_POINTS, {b, c});
    FigureObject *cross = make(KIND_POINT_INTERS, {l1, l2});
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {cross, a});
    FigureObject *length = make_built_number(BUILD_NUMBER_BUILT_LENGTH, {segment});
    FigureObject *label = make(KIND_TEXT_GLUE, {length});
    FigureObject *circle = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {cross, a});
    g_undefined.insert(cross);  // parallel lines

    EXPECT_EQ(1, evaluate_object(label));
    EXPECT_EQ(1, evaluate_object(circle));
    struct Case {
        const char *name;
        FigureObject *object;
        int defined;
    } cases[] = {
        {"lines", l1, 1}, {"intersection", cross, 0}, {"segment", segment, 0},
        {"length", length, 1}, {"label", label, 1}, {"circle", circle, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(1, c.object->evaluated);
        EXPECT_EQ(c.defined, c.object->defined);
    }
    EXPECT_EQ(NUMBER_INDETERMINATE, get_number_data(length)->state);
    // Dependants of an undefined parent are never computed.
    EXPECT_EQ(0, g_calls[segment]);
    EXPECT_EQ(0, g_calls[circle]);
    EXPECT_EQ(1, g_calls[cross]);
}

// The walk stops at the first undefined parent: the parents after it stay
// unevaluated under an evaluated, undefined object. A change of such a parent
// leaves the object as it is (still undefined); a change of the undefined
// parent recomputes it.
TEST_F(EvaluationTest, LaterParentsOfAnUndefinedObjectMayStayUnevaluated) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *ray = make(KIND_LINE_RAY_BY_POINT_AND_DIRECTION, {a});
    FigureObject *middle = make(KIND_POINT_BUILT, {a, b});
    FigureObject *parallel = make(KIND_LINE_BUILT, {ray, middle});
    g_undefined.insert(ray);  // no direction

    EXPECT_EQ(1, evaluate_object(parallel));
    EXPECT_EQ(1, parallel->evaluated);
    EXPECT_EQ(0, parallel->defined);
    EXPECT_EQ(0, middle->evaluated);
    EXPECT_EQ(0, g_calls[middle]);
    EXPECT_EQ(0, g_calls[parallel]);

    invalidate_dependants(b);
    EXPECT_EQ(1, parallel->evaluated);

    g_undefined.erase(ray);
    invalidate_dependants(ray);
    EXPECT_EQ(0, parallel->evaluated);
    EXPECT_EQ(1, evaluate_object(parallel));
    EXPECT_EQ(1, parallel->defined);
    EXPECT_EQ(1, middle->evaluated);
    EXPECT_EQ(1, g_calls[parallel]);
}

TEST_F(EvaluationTest, ParentsFirstAndEachObjectOnceUntilInvalidated) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {a, b});
    FigureObject *on = make(KIND_POINT_ON, {line});
    FigureObject *circle = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {on, line});  // two paths to line
    FigureObject *never = make(KIND_POINT_INTERS, {line, line});
    g_undefined.insert(never);

    EXPECT_EQ(1, evaluate_object(circle));
    EXPECT_EQ((std::vector<const FigureObject *>{line, on, circle}), g_order);
    EXPECT_EQ(1, evaluate_object(circle));
    EXPECT_EQ(1, evaluate_object(never));
    EXPECT_EQ(0, never->defined);
    EXPECT_EQ(1, evaluate_object(never));
    EXPECT_EQ(1, g_calls[never]);  // an undefined result is kept as well
    EXPECT_EQ(4u, g_order.size());

    EXPECT_EQ(1, invalidate_dependants(on));
    EXPECT_EQ(1, evaluate_object(circle));
    EXPECT_EQ(1, g_calls[line]);
    EXPECT_EQ(2, g_calls[on]);
    EXPECT_EQ(2, g_calls[circle]);
}

TEST_F(EvaluationTest, InvalidateDependantsClearsExactlyTheDescendantsAndTheirGroups) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *on = make(KIND_POINT_ON, {segment});
    FigureObject *label = make(KIND_TEXT_GLUE, {b});
    FigureObject *other = make(KIND_LINE_BY_TWO_POINTS, {b, label});
    FigureObject *group = make(KIND_GROUP);
    FigureObject *holder = make(KIND_TEXT_FREE);
    FigureObject *far_holder = make(KIND_TEXT_FREE);
    FigureObject *segment_holder = make(KIND_TEXT_FREE);
    on->owner_group = group;
    // Texts showing a changed object, directly or through another text, are
    // laid out again.
    FigureObject *holders[1] = {holder};
    FigureObject *far_holders[1] = {far_holder};
    FigureObject *segment_holders[1] = {segment_holder};
    a->back_links = holders;
    a->back_link_count = 1;
    holder->back_links = far_holders;
    holder->back_link_count = 1;
    segment->back_links = segment_holders;
    segment->back_link_count = 1;
    evaluate_everything();
    holder->layout_fresh = far_holder->layout_fresh = segment_holder->layout_fresh = 1;

    EXPECT_EQ(1, invalidate_dependants(a));
    std::set<FigureObject *> cleared = {a, segment, on, group};
    for (FigureObject *o = list->first; o; o = o->next) {
        SCOPED_TRACE(o->kind);
        EXPECT_EQ(cleared.count(o) ? 0 : 1, o->evaluated);
    }
    EXPECT_EQ(0, holder->layout_fresh);
    EXPECT_EQ(0, far_holder->layout_fresh);
    EXPECT_EQ(0, segment_holder->layout_fresh);
    EXPECT_EQ(0, invalidate_dependants(nullptr));
    for (FigureObject *o : {a, holder, segment}) {
        o->back_links = nullptr;
        o->back_link_count = 0;
    }
    (void)other;
}

TEST_F(EvaluationTest, InvalidatePathsBetweenClearsOnlyThePaths) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_BUILT, {a});
    FigureObject *c = make(KIND_POINT_BUILT, {b});
    FigureObject *d = make(KIND_POINT_BUILT, {c});
    FigureObject *side = make(KIND_POINT_BUILT, {a});
    FigureObject *free_point = make(KIND_POINT_FREE);
    FigureObject *joined = make(KIND_LINE_BY_TWO_POINTS, {c, free_point});
    evaluate_everything();

    EXPECT_EQ(1, invalidate_paths_between(a, c, 1));
    for (FigureObject *o : {a, b, c}) EXPECT_EQ(0, o->evaluated);
    for (FigureObject *o : {d, side, free_point, joined}) EXPECT_EQ(1, o->evaluated);
    evaluate_everything();

    EXPECT_EQ(1, invalidate_paths_between(a, joined, 0));
    for (FigureObject *o : {a, b, c, joined}) EXPECT_EQ(0, o->evaluated);
    for (FigureObject *o : {d, side, free_point}) EXPECT_EQ(1, o->evaluated);
    evaluate_everything();

    EXPECT_EQ(0, invalidate_paths_between(side, c, 1));    // no path; side has no dependants
    EXPECT_EQ(0, invalidate_paths_between(b, side, 1));    // no path
    EXPECT_EQ(0, invalidate_paths_between(a, a, 0));
    EXPECT_EQ(1, invalidate_paths_between(a, a, 1));
    EXPECT_EQ(0, a->evaluated);
    EXPECT_EQ(1, b->evaluated);
    evaluate_everything();

    EXPECT_EQ(1, invalidate_path_to_driver(joined, b));
    for (FigureObject *o : {b, c, joined}) EXPECT_EQ(0, o->evaluated);
    for (FigureObject *o : {a, d, side, free_point}) EXPECT_EQ(1, o->evaluated);
    evaluate_everything();
    EXPECT_EQ(0, invalidate_path_to_driver(side, b));
    EXPECT_EQ(0, invalidate_path_to_driver(b, b));
    EXPECT_EQ(1, side->evaluated);
}

TEST_F(EvaluationTest, DescendantTests) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_BUILT, {a});
    FigureObject *c = make(KIND_LINE_BY_TWO_POINTS, {b, a});
    FigureObject *lone = make(KIND_POINT_FREE);
    struct Case {
        const char *name;
        FigureObject *ancestor;
        FigureObject *object;
        int include_self;
        int result;
    } cases[] = {
        {"grandchild", a, c, 0, 1}, {"child", b, c, 0, 1},    {"self excluded", a, a, 0, 0},
        {"self included", a, a, 1, 1}, {"upwards", c, a, 0, 0}, {"no dependants", lone, lone, 1, 0},
        {"unrelated", a, lone, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, is_descendant_or_self(c.ancestor, c.object, c.include_self));
    }
    EXPECT_EQ(1, is_descendant_of(c, a));
    EXPECT_EQ(0, is_descendant_of(a, c));
}

// Out of memory the walk cannot tell; "no" would let a redefinition or a
// merge make an object the parent of its own ancestor, so the answer must
// never be 0 then, and it reads as true in a guard.
TEST_F(EvaluationTest, DescendantTestThatRunsOutOfMemoryNeverAnswersNo) {
    FigureObject *root = make(KIND_POINT_FREE);
    FigureObject *left = make(KIND_POINT_BUILT, {root});
    FigureObject *right = make(KIND_POINT_BUILT, {root});
    FigureObject *top = make(KIND_LINE_BY_TWO_POINTS, {left, right});
    FigureObject *lone = make(KIND_POINT_FREE);
    FigureObject *beside = make(KIND_POINT_BUILT, {lone});
    struct Case {
        const char *name;
        FigureObject *ancestor;
        FigureObject *object;
        int answer;  // with memory enough
    } cases[] = {
        {"grandchild", root, top, 1}, {"child", left, top, 1}, {"unrelated", lone, top, 0}, {"upwards", beside, lone, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int cut_short = 0;
        for (long successes = 0; successes < 64; ++successes) {
            set_allocation_failure_countdown(successes);
            int answers[2] = {is_descendant_or_self(c.ancestor, c.object, 0), is_descendant_of(c.object, c.ancestor)};
            set_allocation_failure_countdown(-1);
            SCOPED_TRACE(successes);
            for (int answer : answers) {
                if (answer == -1) ++cut_short;
                else EXPECT_EQ(c.answer, answer);
            }
            if (answers[0] == c.answer && answers[1] == c.answer) break;
        }
        // Only a walk that needs memory can be cut short.
        if (c.ancestor->dependant_count > 0) {
            EXPECT_GT(cut_short, 0);
        }
    }
}

// A lattice in which every object depends on both objects of the level
// below has 2^levels paths; the walks must visit each object once.
TEST_F(EvaluationTest, WalksOverManyPathsVisitEachObjectOnce) {
    const int levels = 48;
    FigureObject *root = make(KIND_POINT_FREE);
    FigureObject *left = make(KIND_POINT_BUILT, {root});
    FigureObject *right = make(KIND_POINT_BUILT, {root});
    for (int i = 0; i < levels; ++i) {
        FigureObject *next_left = make(KIND_POINT_BUILT, {left, right});
        FigureObject *next_right = make(KIND_POINT_BUILT, {right, left});
        left = next_left;
        right = next_right;
    }
    FigureObject *top = make(KIND_LINE_BY_TWO_POINTS, {left, right});
    FigureObject *lone = make(KIND_POINT_FREE);
    FigureObject *beside = make(KIND_POINT_BUILT, {lone});
    EXPECT_EQ(1, evaluate_object(top));
    EXPECT_EQ(1, g_calls[top]);
    EXPECT_EQ(1, is_descendant_of(top, root));
    EXPECT_EQ(0, is_descendant_of(top, lone));
    EXPECT_EQ(1, invalidate_paths_between(root, top, 1));
    EXPECT_EQ(0, left->evaluated);
    EXPECT_EQ(1, invalidate_paths_between(lone, beside, 1));
    EXPECT_EQ(1, invalidate_dependants(root));
    EXPECT_EQ(1, evaluate_object(top));
    EXPECT_EQ(2, g_calls[top]);
}

// Texts that show texts that show a number: a change of the number lays out
// again every text that shows it, directly or through others, each holder
// once however many ways lead there.
TEST_F(EvaluationTest, LayoutsOverManyLinkPathsAreInvalidatedOnce) {
    struct Case {
        const char *name;
        int levels;
        int width;  // holders per level, each showing every holder below
    };
    const Case cases[] = {
        {"48 levels of two texts each showing both below", 48, 2},
        {"a chain of 2000 texts", 2000, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *number = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
        std::vector<FigureObject *> below = {number}, holders;
        for (int level = 0; level < c.levels; ++level) {
            std::vector<FigureObject *> row;
            for (int k = 0; k < c.width; ++k) {
                FigureObject *text = make(KIND_TEXT_FREE_TEXT_ZONE);
                for (FigureObject *target : below) {
                    int slot = 0;
                    ASSERT_EQ(LINK_ADDED, add_object_link(text, target, &slot));
                }
                row.push_back(text);
            }
            holders.insert(holders.end(), row.begin(), row.end());
            below = row;
        }
        FigureObject *apart = make(KIND_TEXT_FREE_TEXT_ZONE);
        for (FigureObject *o = list->first; o; o = o->next) o->layout_fresh = 1;
        ASSERT_EQ(1, invalidate_dependants(number));
        int fresh = 0;
        for (FigureObject *holder : holders) fresh += holder->layout_fresh;
        EXPECT_EQ(0, fresh);
        EXPECT_EQ(1, apart->layout_fresh);

        // From the first holder up, the holder itself kept as asked.
        for (FigureObject *o = list->first; o; o = o->next) o->layout_fresh = 1;
        ASSERT_EQ(1, invalidate_back_link_layouts(holders.front(), 0));
        EXPECT_EQ(1, holders.front()->layout_fresh);
        EXPECT_EQ(1, number->layout_fresh);
        fresh = 0;
        for (size_t i = (size_t)c.width; i < holders.size(); ++i) fresh += holders[i]->layout_fresh;
        EXPECT_EQ(0, fresh);
    }
}

// What a clear of root turns off: the evaluated objects reached from it over
// dependants (and owner groups while a group exists) through evaluated
// objects only, root included when evaluated.
std::set<FigureObject *> expected_cleared(FigureObject *root) {
    std::set<FigureObject *> out;
    if (!root->evaluated) return out;
    const bool groups = count_live_objects_of_kind(KIND_GROUP) > 0;
    std::deque<FigureObject *> queue = {root};
    out.insert(root);
    while (!queue.empty()) {
        FigureObject *current = queue.front();
        queue.pop_front();
        std::vector<FigureObject *> next(current->dependants, current->dependants + current->dependant_count);
        if (groups) next.push_back(current->owner_group);
        for (FigureObject *follower : next)
            if (follower && follower->evaluated && out.insert(follower).second) queue.push_back(follower);
    }
    return out;
}

// A point cleared again and again (as a drag does) has its followers listed
// once; what each clear turns off must stay what the walk over the dependant
// arrays turns off, whatever is evaluated, undefined or half invalidated
// (locus sampling), and whatever ties change between the clears.
TEST_F(EvaluationTest, RepeatedClearsOfOnePointClearWhatTheWalkClears) {
    std::mt19937 random(20260);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<FigureObject *> objects;
        const auto pick = [&](size_t below) { return objects[random() % below]; };
        for (int i = 0; i < 3; ++i) objects.push_back(make(KIND_POINT_FREE));
        const auto grow = [&] {
            std::vector<FigureObject *> parents;
            const int count = 1 + (int)(random() % 3);
            for (int p = 0; p < count; ++p) parents.push_back(pick(objects.size()));
            objects.push_back(make(KIND_POINT_BUILT, parents));
        };
        for (int i = 0; i < 30; ++i) grow();
        FigureObject *group = trial % 2 ? make(KIND_GROUP) : nullptr;
        if (group)
            for (int i = 0; i < 4; ++i) add_group_member(group, pick(objects.size()));
        FigureObject *root = objects[0];
        g_undefined.clear();

        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(round);
            // A state to clear from: some objects evaluated, some undefined
            // (their later parents may stay unevaluated), some paths cleared
            // as a locus sampling its driver leaves them.
            if (round % 4 == 1) g_undefined.insert(pick(objects.size()));
            if (round % 4 == 3) g_undefined.clear();
            for (int i = 0; i < 10; ++i) evaluate_object(pick(objects.size()));
            if (round % 3 == 2) invalidate_paths_between(root, pick(objects.size()), 1);
            // The ties change between clears: a new follower, an object
            // gone, a group member more; the next clears must see each.
            if (round == 4) grow();
            if (round == 7) {
                FigureObject *doomed = objects[3 + random() % 20];
                delete_object_cascade(list, &doomed, nullptr, nullptr);
                objects.clear();
                for (FigureObject *o = list->first; o; o = o->next)
                    if (o->kind != KIND_GROUP) objects.push_back(o);
            }
            if (round == 10 && group) add_group_member(group, objects.back());
            if (round == 4 || round == 7 || round == 10)
                for (int i = 0; i < 10; ++i) evaluate_object(pick(objects.size()));
            if (root != objects[0]) break;  // the point itself went
            std::map<FigureObject *, int> before;
            for (FigureObject *o = list->first; o; o = o->next) before[o] = o->evaluated;
            const std::set<FigureObject *> cleared = expected_cleared(root);
            clear_evaluated_marks(root);
            for (FigureObject *o = list->first; o; o = o->next)
                ASSERT_EQ(cleared.count(o) ? 0 : before[o], o->evaluated) << "object " << o->id;
        }
        EXPECT_NE(nullptr, list->follower_plan);
        free_object_list(&list, nullptr, nullptr);
        list = create_object_list();
        ASSERT_NE(nullptr, list);
    }
}

TEST_F(EvaluationTest, DeepChainEvaluatesInvalidatesAndDeletesWithoutRecursion) {
    const int length = 10000;
    FigureObject *root = make(KIND_POINT_FREE);
    FigureObject *last = root;
    for (int i = 1; i < length; ++i) last = make(KIND_POINT_BUILT, {last});
    EXPECT_EQ(1, evaluate_object(last));
    EXPECT_EQ((size_t)(length - 1), g_order.size());
    EXPECT_EQ(1, last->defined);
    EXPECT_EQ(1, is_descendant_of(last, root));
    EXPECT_EQ(1, invalidate_dependants(root));
    EXPECT_EQ(0, last->evaluated);
    EXPECT_EQ(1, evaluate_object(last));
    EXPECT_EQ(1, invalidate_paths_between(root, last, 1));
    EXPECT_EQ(0, last->evaluated);
    g_undefined.insert(root->dependants[0]);
    EXPECT_EQ(1, invalidate_dependants(root));
    EXPECT_EQ(1, evaluate_object(last));
    EXPECT_EQ(0, last->defined);
    EXPECT_EQ(1, delete_object_cascade(list, &root, nullptr, nullptr));
    EXPECT_EQ(0, list->count);
}

TEST_F(EvaluationTest, Aliases) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {a, b});
    FigureObject *on = make(KIND_POINT_ON, {line});
    FigureObject *copied = make(KIND_POINT_ON, {line});
    FigureObject *undefined_alias = make(KIND_POINT_INTERS, {line, line});
    FigureObject *follows_undefined = make(KIND_POINT_ON, {line});
    FigureObject *follows_line = make(KIND_POINT_ON, {line});
    FigureObject *own_alias = make(KIND_POINT_ON, {line});
    FigureObject *beneath = make(KIND_POINT_BUILT, {own_alias});
    FigureObject *self_alias = make(KIND_POINT_ON, {line});
    g_points[on] = Point2D{3, 4};
    g_points[copied] = Point2D{0, 0};
    g_undefined.insert(undefined_alias);

    copied->alias = on;
    EXPECT_EQ(1, evaluate_object(copied));
    EXPECT_EQ(1, copied->defined);
    EXPECT_EQ(3.0, g_points[copied].x);
    EXPECT_EQ(4.0, g_points[copied].y);
    EXPECT_EQ(0, g_calls[copied]);  // the alias stands in for its construction

    follows_undefined->alias = undefined_alias;
    EXPECT_EQ(1, evaluate_object(follows_undefined));
    EXPECT_EQ(0, follows_undefined->defined);

    follows_line->alias = line;
    EXPECT_EQ(1, evaluate_object(follows_line));
    EXPECT_EQ(nullptr, follows_line->alias);
    EXPECT_EQ(1, follows_line->defined);
    EXPECT_EQ(1, g_calls[follows_line]);

    // A point alias whose coordinates cannot be copied fails and is retried.
    FigureObject *no_coords = make(KIND_POINT_ON, {line});
    no_coords->alias = a;
    EXPECT_EQ(0, evaluate_object(no_coords));
    EXPECT_EQ(0, no_coords->evaluated);
    EXPECT_EQ(0, no_coords->defined);

    self_alias->alias = self_alias;
    EXPECT_EQ(0, evaluate_object(self_alias));
    EXPECT_EQ(0, self_alias->evaluated);

    // An alias that depends on its own object would evaluate without end: the
    // object reached again counts as undefined.
    own_alias->alias = beneath;
    EXPECT_EQ(1, evaluate_object(own_alias));
    EXPECT_EQ(1, own_alias->evaluated);
    EXPECT_EQ(0, own_alias->defined);
    EXPECT_EQ(0, own_alias->evaluating);
    EXPECT_EQ(0, beneath->evaluating);
    EXPECT_EQ(0, evaluate_object(nullptr));
}

TEST_F(EvaluationTest, KindsOutsideTheTableAreUndefinedAndFreeKindsDefined) {
    FigureObject *odd = make(96);
    FigureObject *text = make(KIND_TEXT_FREE);
    FigureObject *number = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    FigureObject *unplayed = make(KIND_MCQ);
    g_undefined.insert(unplayed);
    EXPECT_EQ(1, evaluate_object(odd));
    EXPECT_EQ(0, odd->defined);
    EXPECT_EQ(0, g_calls[odd]);
    EXPECT_EQ(1, evaluate_object(text));
    EXPECT_EQ(1, text->defined);
    EXPECT_EQ(1, evaluate_object(number));
    EXPECT_EQ(1, number->defined);
    EXPECT_EQ(0, g_calls[number]);
    EXPECT_EQ(1, evaluate_object(unplayed));
    EXPECT_EQ(0, unplayed->defined);
}

TEST_F(EvaluationTest, ToleratedUndefinedParents) {
    FigureObject *lines = make(KIND_LINE_BY_TWO_POINTS, {make(KIND_POINT_FREE), make(KIND_POINT_FREE)});
    FigureObject *gone = make(KIND_POINT_INTERS, {lines, lines});
    g_undefined.insert(gone);
    FigureObject *locus = make(KIND_LOCUS, {gone, lines});
    FigureObject *locus_second = make(KIND_LOCUS, {lines, gone});
    FigureObject *counter = make_built_number(BUILD_NUMBER_BUILT_INSIDE_COUNTER, {lines, gone});
    FigureObject *counter_first = make_built_number(BUILD_NUMBER_BUILT_INSIDE_COUNTER, {gone, lines});
    ObjectKindParameters counter_code = {};
    counter_code.build_code = BUILD_NUMBER_BUILT_INSIDE_COUNTER;
    g_parameters[counter] = g_parameters[counter_first] = counter_code;
    evaluate_everything();
    EXPECT_EQ(1, locus->defined);
    EXPECT_EQ(1, g_calls[locus]);
    EXPECT_EQ(0, locus_second->defined);
    EXPECT_EQ(0, g_calls[locus_second]);
    EXPECT_EQ(1, counter->defined);
    EXPECT_EQ(1, g_calls[counter]);
    // The first parent of an inside counter must exist; as a number it is
    // then indeterminate.
    EXPECT_EQ(0, g_calls[counter_first]);
    EXPECT_EQ(1, counter_first->defined);
    EXPECT_EQ(NUMBER_INDETERMINATE, get_number_data(counter_first)->state);
}

TEST_F(EvaluationTest, TracesAndActionsRunAfterTheirSource) {
    FigureObject *point = make(KIND_POINT_FREE);
    FigureObject *trace = make(KIND_TRACE, {point});
    FigureObject *number = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    FigureObject *action = make(KIND_ACTION, {number});
    FigureObject *later_action = make(KIND_ACTION, {point, number});

    EXPECT_EQ(1, evaluate_object(point));
    EXPECT_EQ(1, g_calls[trace]);
    EXPECT_EQ(1, invalidate_dependants(point));
    EXPECT_EQ(0, trace->evaluated);
    EXPECT_EQ(1, evaluate_object(point));
    EXPECT_EQ(2, g_calls[trace]);  // nobody asked for the trace

    EXPECT_EQ(1, evaluate_object(number));
    EXPECT_EQ(1, g_calls[action]);
    EXPECT_EQ(0, g_calls[later_action]);  // the number is not its first parent
}

TEST_F(EvaluationTest, AnActionWaitingForAnObjectInProgressIsLeftForLater) {
    // D is built on the number B; the action X hangs on B and also needs D.
    // Evaluating D evaluates B first, whose new value runs X while D is still
    // in progress: X must not be recorded as undefined for good.
    FigureObject *b = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    FigureObject *d = make(KIND_POINT_BUILT, {b});
    FigureObject *x = make(KIND_ACTION, {b, d});

    EXPECT_EQ(1, evaluate_object(d));
    EXPECT_EQ(1, d->defined);
    EXPECT_EQ(0, x->evaluated);
    EXPECT_EQ(0, g_calls[x]);
    EXPECT_EQ(1, evaluate_object(x));
    EXPECT_EQ(1, x->defined);
    EXPECT_EQ(1, g_calls[x]);
    EXPECT_EQ(1, g_calls[d]);
}

TEST_F(EvaluationTest, WriteFilter) {
    FigureObject *a = make(KIND_POINT_FREE);
    ObjectFilter refuse_all = {[](FigureObject *, void *) { return 0; }, nullptr};
    ObjectFilter empty = {nullptr, nullptr};
    EXPECT_EQ(1, passes_write_filter(nullptr, a));
    EXPECT_EQ(1, passes_write_filter(&empty, a));
    EXPECT_EQ(0, passes_write_filter(&refuse_all, a));
    EXPECT_EQ(0, passes_write_filter(nullptr, nullptr));
}

}  // namespace
