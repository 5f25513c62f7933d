// The object list: chaining, reordering, lookups and runtime ids.
#include "core/base/core_clock.h"
#include "core/base/core_memory.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_lists.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

long long g_now = 0;
long long fixed_clock() { return g_now; }

class ObjectListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = create_object_list();
        ASSERT_NE(nullptr, list);
        set_core_clock(fixed_clock);
    }
    void TearDown() override {
        free_object_list(&list, nullptr, nullptr);
        set_core_clock(nullptr);
    }
    FigureObject *add(int kind = KIND_POINT_FREE) {
        return create_figure_object(list, kind, sizeof(FigureObject) + 512, 0, nullptr);
    }
    // The chain from first, checked against count, last and owners.
    std::vector<FigureObject *> chain() {
        std::vector<FigureObject *> objects;
        FigureObject *previous = nullptr;
        for (FigureObject *o = list->first; o; o = o->next) {
            EXPECT_EQ(list, o->owner);
            EXPECT_EQ(previous, o->previous);
            objects.push_back(o);
            previous = o;
        }
        EXPECT_EQ(previous, list->last);
        EXPECT_EQ((int)objects.size(), list->count);
        return objects;
    }
    ObjectList *list = nullptr;
};

TEST_F(ObjectListTest, IdsInOneSecondAreConsecutive) {
    g_now = 1700000000LL;  // 22:13:20 UTC
    long long s = g_now % 86400;
    FigureObject *a = add(), *b = add(), *c = add();
    ASSERT_EQ(1, object_id(list, a));
    ASSERT_EQ(1, object_id(list, b));
    ASSERT_EQ(1, object_id(list, c));
    EXPECT_EQ(s, a->id);
    EXPECT_EQ(s + 1, b->id);
    EXPECT_EQ(s + 2, c->id);
}

TEST_F(ObjectListTest, IdAtMidnightIsOne) {
    g_now = 86400LL * 19000;
    FigureObject *a = add();
    object_id(list, a);
    EXPECT_EQ(1, a->id);
    // The next one skips the taken 1; ids are not wrapped at the day's end.
    FigureObject *b = add();
    object_id(list, b);
    EXPECT_EQ(2, b->id);
    g_now = 86400LL * 19000 + 86399;
    FigureObject *c = add(), *d = add();
    object_id(list, c);
    object_id(list, d);
    EXPECT_EQ(86399, c->id);
    EXPECT_EQ(86400, d->id);
}

TEST_F(ObjectListTest, IdScanRestartsUntilNoCollision) {
    g_now = 100;
    // Ids met out of order force a second pass: 101 is found before 100.
    FigureObject *a = add(), *b = add(), *c = add();
    a->id = 101;
    b->id = 100;
    object_id(list, c);
    EXPECT_EQ(102, c->id);
}

TEST_F(ObjectListTest, ExistingIdIsKeptAndDuplicatesRenumbered) {
    g_now = 500;
    FigureObject *a = add(), *b = add(), *c = add(), *d = add();
    a->id = 7;
    b->id = 7;
    c->id = 7;
    EXPECT_EQ(1, object_id(list, b));
    EXPECT_EQ(7, b->id);  // an id is never changed by object_id
    EXPECT_EQ(2, make_object_ids_unique(list));
    EXPECT_EQ(7, a->id);
    EXPECT_EQ(500, b->id);
    EXPECT_EQ(501, c->id);
    EXPECT_EQ(0, d->id);  // objects without id stay without
    EXPECT_EQ(0, make_object_ids_unique(list));
    EXPECT_EQ(0, object_id(nullptr, a));
    EXPECT_EQ(0, make_object_ids_unique(nullptr));
}

// The id the rule gives: from the clock's seconds since midnight (1 for 0)
// up to the first one no chained object has.
int rule_id(ObjectList *list) {
    long long id = g_now % 86400;
    if (id == 0) id = 1;
    std::set<long long> taken;
    for (FigureObject *o = list->first; o; o = o->next) taken.insert(o->id);
    while (taken.count(id)) ++id;
    return (int)id;
}

// Every way an id or the chain changes, in a long pseudo-random run: each new
// id must be the one the rule gives.
TEST_F(ObjectListTest, NewIdsFollowTheRuleWhateverChangedBefore) {
    std::vector<FigureObject *> loose;
    unsigned seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 16) % (unsigned)n);
    };
    auto pick = [&]() {
        int i = next(list->count), n = 0;
        FigureObject *o = list->first;
        while (n++ < i) o = o->next;
        return o;
    };
    const long long clocks[] = {86400LL * 5 + 40, 86400LL * 5 + 41, 86400LL * 6, 86400LL * 6 + 60};
    g_now = clocks[0];
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        int action = next(12);
        if (action < 4 || list->count < 3) {
            FigureObject *o = add();
            if (next(3)) {
                int expected = rule_id(list);
                ASSERT_EQ(1, object_id(list, o));
                ASSERT_EQ(expected, o->id);
            }
        } else if (action == 4) {
            FigureObject *o = pick();
            ASSERT_EQ(1, delete_object(list, nullptr, nullptr, &o));
        } else if (action == 5) {
            long long base = g_now % 86400;
            ASSERT_EQ(1, set_object_id(pick(), next(4) ? (int)base + next(40) : 0));
        } else if (action == 6) {
            FigureObject *o = pick();
            ASSERT_EQ(1, unlink_object_from_list(o, list));
            loose.push_back(o);
        } else if (action == 7 && !loose.empty()) {
            // An object outside the list takes the list's next id; joining
            // later may repeat an id, as a paste does.
            FigureObject *o = loose.back();
            if (o->id == 0) {
                int expected = rule_id(list);
                ASSERT_EQ(1, object_id(list, o));
                ASSERT_EQ(expected, o->id);
                if (next(2)) continue;  // its id is not the list's
            }
            loose.pop_back();
            ASSERT_EQ(1, append_object_to_list(list, o));
        } else if (action == 8) {
            FigureObject *anchor = pick(), *moved = pick();
            move_object_before(anchor, moved, list);
        } else if (action == 9) {
            make_object_ids_unique(list);
        } else if (action == 10) {
            g_now = clocks[next(4)];
        } else {
            FigureObject *o = pick();
            if (o->id == 0) {
                int expected = rule_id(list);
                ASSERT_EQ(1, object_id(list, o));
                ASSERT_EQ(expected, o->id);
            }
        }
    }
    for (FigureObject *o : loose) release_block(o);
}

TEST_F(ObjectListTest, IdWrittenDirectlyIsFoundOutWhenTheObjectChangesAgain) {
    g_now = 300;
    FigureObject *a = add(), *b = add(), *c = add();
    object_id(list, a);
    object_id(list, b);
    // As a reader or a paste might: b repeats a's id; 301 is free again.
    b->id = a->id;
    ASSERT_EQ(1, set_object_id(b, 0));
    ASSERT_EQ(1, object_id(list, b));
    EXPECT_EQ(301, b->id);
    ASSERT_EQ(1, object_id(list, c));
    EXPECT_EQ(302, c->id);
    // Leaving the list is the other moment a written id is noticed.
    c->id = 300;
    ASSERT_EQ(1, unlink_object_from_list(c, list));
    FigureObject *d = add();
    ASSERT_EQ(1, object_id(list, d));
    EXPECT_EQ(302, d->id);
    ASSERT_EQ(1, append_object_to_list(list, c));
    EXPECT_EQ(0, set_object_id(nullptr, 3));
}

TEST_F(ObjectListTest, IdsStayRightWhenMemoryRunsOut) {
    g_now = 1000;
    std::vector<FigureObject *> objects;
    for (int i = 0; i < 200; ++i) objects.push_back(add());
    FigureObject *fresh = add();
    // Without memory for the index nor for a walk, no id is given.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, object_id(list, fresh));
    EXPECT_EQ(0, fresh->id);
    set_allocation_failure_countdown(-1);
    ASSERT_EQ(1, object_id(list, fresh));
    EXPECT_EQ(1000, fresh->id);
    // An index that cannot grow is let go; later ids still follow the rule.
    set_allocation_failure_countdown(0);
    for (int i = 0; i < 200; ++i) set_object_id(objects[i], 1001 + i);
    set_allocation_failure_countdown(-1);
    FigureObject *late = add();
    ASSERT_EQ(1, object_id(list, late));
    EXPECT_EQ(1201, late->id);
}

TEST_F(ObjectListTest, FindByIdIgnoresZero) {
    FigureObject *a = add(), *b = add();
    b->id = 42;
    EXPECT_EQ(b, find_object_by_id(list, 42));
    EXPECT_EQ(nullptr, find_object_by_id(list, 0));  // a has id 0
    EXPECT_EQ(nullptr, find_object_by_id(list, 43));
    EXPECT_EQ(nullptr, find_object_by_id(nullptr, 42));
    EXPECT_EQ(0, a->id);
}

// The lookup by id answers from the id index when one object holds the id,
// and must give what a walk from the head gives, the first object with the id,
// through every change the index follows: ids repeated and made unique,
// objects leaving, joining and moving, ids cleared; and without memory for the
// index at all.
TEST_F(ObjectListTest, FindByIdGivesTheFirstObjectWithTheIdThroughEveryChange) {
    typedef void (*Step)(ObjectList *list, std::vector<FigureObject *> &objects);
    const struct {
        const char *name;
        Step step;
    } steps[] = {
        {"unique ids", [](ObjectList *, std::vector<FigureObject *> &) {}},
        {"c repeats a's id", [](ObjectList *, std::vector<FigureObject *> &o) { set_object_id(o[2], o[0]->id); }},
        {"c moves before a", [](ObjectList *l, std::vector<FigureObject *> &o) { move_object_before(o[0], o[2], l); }},
        {"made unique", [](ObjectList *l, std::vector<FigureObject *> &) { make_object_ids_unique(l); }},
        {"b leaves", [](ObjectList *l, std::vector<FigureObject *> &o) { unlink_object_from_list(o[1], l); }},
        {"b comes back last", [](ObjectList *l, std::vector<FigureObject *> &o) { append_object_to_list(l, o[1]); }},
        {"d's id cleared", [](ObjectList *, std::vector<FigureObject *> &o) { set_object_id(o[3], 0); }},
        {"d takes b's id", [](ObjectList *, std::vector<FigureObject *> &o) { set_object_id(o[3], o[1]->id); }},
        {"b's id cleared", [](ObjectList *, std::vector<FigureObject *> &o) { set_object_id(o[1], 0); }},
    };
    for (int starved = 0; starved < 2; ++starved) {
        free_object_list(&list, nullptr, nullptr);
        list = create_object_list();
        ASSERT_NE(nullptr, list);
        std::vector<FigureObject *> objects;
        for (int i = 0; i < 4; ++i) {
            objects.push_back(add());
            ASSERT_EQ(1, set_object_id(objects.back(), 100 + i));
        }
        for (const auto &step : steps) {
            SCOPED_TRACE(std::string(step.name) + (starved ? ", without memory" : ""));
            step.step(list, objects);
            if (starved) set_allocation_failure_countdown(0);
            std::vector<FigureObject *> found, walked;
            for (int id = 99; id <= 105; ++id) {
                found.push_back(find_object_by_id(list, id));
                FigureObject *first = nullptr;
                for (FigureObject *o = list->first; o && !first; o = o->next)
                    if (o->id == id) first = o;
                walked.push_back(first);
            }
            set_allocation_failure_countdown(-1);
            EXPECT_EQ(walked, found);
        }
    }
}

TEST_F(ObjectListTest, MoveBeforeReordersOnlyWhenNeeded) {
    FigureObject *a = add(), *b = add(), *c = add();
    EXPECT_EQ(1, move_object_before(c, a, list));  // a already before c
    EXPECT_EQ((std::vector<FigureObject *>{a, b, c}), chain());
    EXPECT_EQ(1, move_object_before(a, c, list));  // last before first
    EXPECT_EQ((std::vector<FigureObject *>{c, a, b}), chain());
    EXPECT_EQ(b, list->last);
    EXPECT_EQ(1, move_object_before(a, b, list));
    EXPECT_EQ((std::vector<FigureObject *>{c, b, a}), chain());
    EXPECT_EQ(0, move_object_before(a, a, list));
    EXPECT_EQ(0, move_object_before(nullptr, a, list));
    FigureObject stranger = {};
    EXPECT_EQ(1, move_object_before(a, &stranger, list));  // absent: nothing to move
    EXPECT_EQ((std::vector<FigureObject *>{c, b, a}), chain());
}

TEST_F(ObjectListTest, UnlinkKeepsTheChainWhole) {
    FigureObject *a = add(), *b = add(), *c = add();
    ASSERT_EQ(1, unlink_object_from_list(b, list));
    EXPECT_EQ(nullptr, b->owner);
    EXPECT_EQ(nullptr, b->next);
    EXPECT_EQ((std::vector<FigureObject *>{a, c}), chain());
    EXPECT_EQ(0, unlink_object_from_list(b, list));  // no longer chained
    ASSERT_EQ(1, unlink_object_from_list(c, list));
    EXPECT_EQ(a, list->last);
    ASSERT_EQ(1, unlink_object_from_list(a, list));
    EXPECT_EQ(nullptr, list->first);
    EXPECT_EQ(nullptr, list->last);
    EXPECT_EQ(0, list->count);
    // Unlinked objects can join again; the list then frees them.
    for (FigureObject *o : {a, b, c}) ASSERT_EQ(1, append_object_to_list(list, o));
    EXPECT_EQ((std::vector<FigureObject *>{a, b, c}), chain());
}

int count_visits(FigureObject *, void *data) {
    int *n = static_cast<int *>(data);
    return ++*n < 2 ? 1 : 0;
}

TEST_F(ObjectListTest, ForEachStopsAtFirstRefusal) {
    add();
    add();
    add();
    int visits = 0;
    EXPECT_EQ(1, for_each_object(list, &visits, count_visits));
    EXPECT_EQ(2, visits);
    EXPECT_EQ(0, for_each_object(list, &visits, nullptr));
    EXPECT_EQ(0, for_each_object(nullptr, &visits, count_visits));
}

TEST_F(ObjectListTest, WriteFlagAndMarkReadAsZeroOrOne) {
    int flag = -1;
    list->writer_switches[0] = 5;
    EXPECT_EQ(1, get_object_list_write_flag(&flag, list));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(1, set_object_list_mark(list, 9));
    EXPECT_EQ(1, list->tool_step_flag);
    EXPECT_EQ(1, get_object_list_mark(&flag, list));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(0, get_object_list_mark(&flag, nullptr));
    EXPECT_EQ(0, flag);
    EXPECT_EQ(0, get_object_list_write_flag(nullptr, list));
}

struct DeletionLog {
    ObjectList *list;
    std::vector<int> kinds;
    int hooks_seen;
};

int log_deletion(FigureObject *object, void *data) {
    DeletionLog *log = static_cast<DeletionLog *>(data);
    log->kinds.push_back(object->kind);
    if (log->list->owner || log->list->hooks.run_action || log->list->hooks.release_string) ++log->hooks_seen;
    return 1;
}

int refuse_action(ObjectList *, const char *, const char *, const char *, Figure *) { return 0; }

TEST_F(ObjectListTest, FreeListDeletesWithHooksAlreadyCleared) {
    FigureObject *a = add(KIND_POINT_FREE);
    FigureObject *parents[2] = {a, add(KIND_POINT_FREE)};
    create_figure_object(list, KIND_LINE_SEGMENT_BY_TWO_POINTS, sizeof(FigureObject), 2, parents);
    list->hooks.run_action = refuse_action;
    list->owner = reinterpret_cast<Figure *>(list);  // any non-null owner
    DeletionLog log = {list, {}, 0};
    ASSERT_EQ(1, free_object_list(&list, log_deletion, &log));
    EXPECT_EQ(nullptr, list);
    // The segment goes first, as a dependant of the first point.
    EXPECT_EQ((std::vector<int>{KIND_LINE_SEGMENT_BY_TWO_POINTS, KIND_POINT_FREE, KIND_POINT_FREE}),
              log.kinds);
    EXPECT_EQ(0, log.hooks_seen);
    EXPECT_EQ(0, free_object_list(&list, nullptr, nullptr));
    EXPECT_EQ(0, free_object_list(nullptr, nullptr, nullptr));
}

}  // namespace

namespace {
// The pairwise scan the ids were first given by: the reference the faster
// renumbering must agree with.
void reference_unique_ids(std::vector<int> &ids, long long start) {
    auto take = [&](size_t index) {
        long long candidate = start;
        for (bool met = true; met;) {
            met = false;
            for (int id : ids)
                if (id == candidate) {
                    ++candidate;
                    met = true;
                }
        }
        ids[index] = (int)candidate;
    };
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == 0) continue;
        for (size_t j = i + 1; j < ids.size(); ++j)
            if (ids[j] == ids[i]) {
                ids[j] = 0;
                take(j);
            }
    }
}
} // namespace

TEST_F(ObjectListTest, RenumberingGivesTheIdsOfThePairwiseScan) {
    // Lists where repeats interleave (A B B A), crowd the clock's second and
    // sit out of order, drawn from a small range so that ids repeat often.
    unsigned seed = 7;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        free_object_list(&list, nullptr, nullptr);
        list = create_object_list();
        g_now = 100 + (long long)(next() % 8);
        int count = 1 + (int)(next() % 40);
        std::vector<int> expected;
        for (int i = 0; i < count; ++i) {
            FigureObject *o = add();
            o->id = (int)(next() % 3 == 0 ? 0 : 96 + next() % 16);
            expected.push_back(o->id);
        }
        int repeats = 0;
        std::vector<int> before = expected;
        reference_unique_ids(expected, g_now % 86400);
        for (size_t i = 0; i < expected.size(); ++i) repeats += expected[i] != before[i];
        EXPECT_EQ(repeats, make_object_ids_unique(list));
        std::vector<int> got;
        for (FigureObject *o = list->first; o; o = o->next) got.push_back(o->id);
        EXPECT_EQ(expected, got);
    }
}
