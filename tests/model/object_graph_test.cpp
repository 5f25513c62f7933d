// The object graph: creation with parents, cascading deletion, the search for
// an equivalent object, merging, incidence by construction and relation keys.
#include "core/base/core_memory.h"
#include "core/geometry/circles.h"
#include "core/geometry/lines.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"
#include "support/played_kinds.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <math.h>
#include <string.h>
#include <map>
#include <set>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

// Kind parameters of objects whose kind module is not built, played per object.
std::map<const FigureObject *, ObjectKindParameters> g_parameters;

// Returns 1 and copies the parameters registered by make_with for this exact object pointer; for
// any other object it returns 0 and leaves *out untouched. SetUp installs it through play_kinds as
// the read_parameters hook.
int read_played_parameters(const FigureObject *object, ObjectKindParameters *out) {
    auto found = g_parameters.find(object);
    if (found == g_parameters.end()) return 0;
    *out = found->second;
    return 1;
}

// What a deletion handler saw, in order.
std::vector<const FigureObject *> g_deleted;

// Returns 1 for every object; the tests only look at the order recorded in g_deleted.
int record_deletion(FigureObject *object, void *) {
    g_deleted.push_back(object);
    return 1;
}

// The (kept, duplicate) pairs passed to the merge handler, in call order; cleared in SetUp.
std::vector<std::pair<FigureObject *, FigureObject *>> g_merged;

int record_merge(FigureObject *kept, FigureObject *duplicate, void *) {
    g_merged.push_back({kept, duplicate});
    return 1;
}

// Each test gets a fresh object list and empty globals, and the played kind parameters answer for
// objects registered through make_with.
class ObjectGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The maps are keyed by object address, so entries left by an earlier test could match a
        // new object that reuses a freed address; clearing them first prevents that.
        g_parameters.clear();
        g_deleted.clear();
        g_merged.clear();
        // Zero-initialised so that read_parameters is the only hook set.
        PlayedKinds stand_ins = {};
        stand_ins.read_parameters = read_played_parameters;
        play_kinds(&stand_ins);
        list = create_object_list();
        // A fatal assertion here stops the test before any object is made on a null list.
        ASSERT_NE(nullptr, list);
    }
    void TearDown() override {
        // The null handlers mean objects still in the list are freed without being reported to
        // g_deleted.
        free_object_list(&list, nullptr, nullptr);
        play_kinds(nullptr);
        // -1 is the value the tests use to turn allocation failures off again, so a test that
        // stops early while a countdown is set cannot make the next test's allocations fail.
        set_allocation_failure_countdown(-1);
    }
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}, size_t payload = 512) {
        // The size is the object header plus the payload. An empty parents vector is passed as a
        // null array with count 0, the combination creation accepts; a positive count with a null
        // array is refused.
        FigureObject *object = create_figure_object(list, kind, sizeof(FigureObject) + payload, (int)parents.size(),
                                                    parents.empty() ? nullptr : parents.data());
        // A failed creation is reported but not fatal, so the test continues and the caller
        // receives null.
        EXPECT_NE(nullptr, object);
        return object;
    }
    // An object whose kind parameters are played by the stand-in.
    FigureObject *make_with(int kind, std::vector<FigureObject *> parents, int build_code,
                            EquivalenceKey key = EquivalenceKey{}, int intersection_index = 0) {
        // The parameters are keyed by the new object's address, so read_played_parameters answers
        // for this object only; the build code, equivalence key and intersection index are what
        // the search and the equivalence rules then read.
        FigureObject *object = make(kind, parents);
        ObjectKindParameters parameters = {};
        parameters.build_code = build_code;
        parameters.key = key;
        parameters.intersection_index = intersection_index;
        g_parameters[object] = parameters;
        return object;
    }
    // Built numbers carry their build code in the payload itself, not in g_parameters. The facet,
    // such as a condition operator like "lt", is optional and is stored only when it is given.
    FigureObject *make_built_number(int code, const char *facet, std::vector<FigureObject *> parents) {
        FigureObject *number = make(KIND_NUMBER_BUILT, parents, sizeof(BuiltNumberData));
        static_cast<BuiltNumberData *>(get_object_payload(number))->build_code = code;
        if (facet) {
            EXPECT_EQ(1, store_number_facet(number, facet));
        }
        return number;
    }
    static std::vector<FigureObject *> dependants(const FigureObject *object) {
        // The dependants array is copied into a vector so that a whole list, including its order,
        // can be compared in a single assertion.
        return std::vector<FigureObject *>(object->dependants, object->dependants + object->dependant_count);
    }
    int list_count() const { return list->count; }

    ObjectList *list = nullptr;
};

// Each parent's dependants grow in creation order, whatever position the parent has in the new
// object's parents: b is first in other but second in segment, and both objects still appear as
// {other, segment} in both lists.
TEST_F(ObjectGraphTest, CreationAppendsToEachParentInCallOrder) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *other = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {b, a});
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    EXPECT_EQ((std::vector<FigureObject *>{other, segment}), dependants(a));
    EXPECT_EQ((std::vector<FigureObject *>{other, segment}), dependants(b));
    ASSERT_EQ(2, segment->parent_count);
    EXPECT_EQ(a, segment->parents[0]);
    EXPECT_EQ(b, segment->parents[1]);
    EXPECT_EQ(KIND_LINE_SEGMENT_BY_TWO_POINTS, segment->kind);
    // A new object starts with id 0, is not evaluated, points back at its list, and is appended at
    // the end of the list.
    EXPECT_EQ(0, segment->id);
    EXPECT_EQ(0, segment->evaluated);
    EXPECT_EQ(list, segment->owner);
    EXPECT_EQ(segment, list->last);
}

// Every refused call must return null and leave the list and both parents exactly as they were.
TEST_F(ObjectGraphTest, RefusedCreationChangesNothing) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *with_hole[2] = {a, nullptr};
    FigureObject *pair[2] = {a, b};
    struct Case {
        const char *name;
        ObjectList *list;
        size_t size;
        int count;
        FigureObject **parents;
    } cases[] = {
        {"size below the header", list, sizeof(FigureObject) - 1, 2, pair},
        {"negative count", list, sizeof(FigureObject), -1, pair},
        {"missing parent", list, sizeof(FigureObject), 2, with_hole},
        {"count without array", list, sizeof(FigureObject), 2, nullptr},
        {"no list", nullptr, sizeof(FigureObject), 2, pair},
    };
    // The list count and the parents' dependant counts are checked after every case, so a case
    // that adds a partial tie before failing shows up under its own trace name. The "no list" case
    // is checked against the fixture's list, which it must not touch.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nullptr, create_figure_object(c.list, KIND_LINE_SEGMENT_BY_TWO_POINTS, c.size, c.count, c.parents));
        EXPECT_EQ(2, list_count());
        EXPECT_EQ(0, a->dependant_count);
        EXPECT_EQ(0, b->dependant_count);
    }
}

TEST_F(ObjectGraphTest, AllocationFailureDuringCreationLeavesNoTrace) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *pair[2] = {a, b};
    int refused = 0;
    // Rounds set the countdown to 0 through 5, so the failure falls at a different allocation of
    // the creation each time.
    for (long successes = 0; successes < 6; ++successes) {
        set_allocation_failure_countdown(successes);
        FigureObject *segment =
            create_figure_object(list, KIND_LINE_SEGMENT_BY_TWO_POINTS, sizeof(FigureObject), 2, pair);
        // Failures are turned off again at once, so the checks and the deletion below can allocate
        // freely.
        set_allocation_failure_countdown(-1);
        if (segment) {
            // A creation that got through is deleted at once, so every round starts from the same
            // two bare points.
            delete_object_cascade(list, &segment, nullptr, nullptr);
            continue;
        }
        ++refused;
        SCOPED_TRACE(successes);
        EXPECT_EQ(2, list_count());
        EXPECT_EQ(0, a->dependant_count);
        EXPECT_EQ(0, b->dependant_count);
    }
    // Failures at the object, its parent array and each parent's growth.
    EXPECT_GE(refused, 3);
}

// A parent given twice is listed twice among its dependants, and deleting the child removes both
// entries but reports the child only once.
TEST_F(ObjectGraphTest, RepeatedParentIsListedTwiceAndRemovedTwice) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *twice = make(KIND_NUMBER_BUILT, {a, a}, sizeof(BuiltNumberData));
    FigureObject *after = make(KIND_LINE_BY_TWO_POINTS, {a, b});
    EXPECT_EQ((std::vector<FigureObject *>{twice, twice, after}), dependants(a));
    EXPECT_EQ(1, delete_object_cascade(list, &twice, record_deletion, nullptr));
    EXPECT_EQ(nullptr, twice);
    EXPECT_EQ((std::vector<FigureObject *>{after}), dependants(a));
    EXPECT_EQ(1u, g_deleted.size());
}

// a's dependants are segment, circle and twice, in that order. The expected deletion order is
// circle, on, segment, twice, a, which means each dependant's own dependants are finished before
// it. circle is reached through a and through on but is handed over only once.
TEST_F(ObjectGraphTest, CascadeDeletesDependantsFirstAndEachOnce) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *on = make(KIND_POINT_ON, {segment});
    FigureObject *circle = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {a, on});  // reached twice
    FigureObject *twice = make(KIND_NUMBER_BUILT, {a, a}, sizeof(BuiltNumberData));
    FigureObject *keep = make(KIND_POINT_ON, {b});
    FigureObject *root = a;
    EXPECT_EQ(1, delete_object_cascade(list, &root, record_deletion, nullptr));
    EXPECT_EQ(nullptr, root);
    EXPECT_EQ((std::vector<const FigureObject *>{circle, on, segment, twice, a}), g_deleted);
    EXPECT_EQ((std::vector<FigureObject *>{keep}), dependants(b));
    // Only b and keep survive. The list's first and last links must point at them, not at removed
    // objects.
    EXPECT_EQ(2, list_count());
    EXPECT_EQ(b, list->first);
    EXPECT_EQ(keep, list->last);
}

// Random constructions with shared and repeated parents: a deletion removes
// exactly the object and its descendants, each once, and leaves every
// survivor's parents and dependants matching.
TEST_F(ObjectGraphTest, CascadeKeepsTheGraphConsistent) {
    // A fixed seed makes every round reproducible, so a failure can be traced back through its
    // round number.
    srand(11);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<FigureObject *> objects;
        for (int i = 0; i < 80; ++i) {
            std::vector<FigureObject *> parents;
            // The first object has no parents; every later one gets 0 to 3 parents drawn with
            // replacement, so shared and repeated parents both occur.
            int count = objects.empty() ? 0 : rand() % 4;
            for (int k = 0; k < count; ++k) parents.push_back(objects[rand() % objects.size()]);
            objects.push_back(make(KIND_POINT_BUILT, parents));
        }
        // The victim may be any object, from a root with many descendants to a leaf with none.
        FigureObject *victim = objects[rand() % objects.size()];
        std::set<const FigureObject *> doomed;
        for (FigureObject *o : objects)  // creation order is a topological order
            if (o == victim || is_descendant_of(o, victim)) doomed.insert(o);
        // The ties are recorded before the deletion because the deleted objects' arrays can no
        // longer be read afterwards.
        std::vector<std::pair<const FigureObject *, const FigureObject *>> parents_before;  // (parent, child)
        for (FigureObject *o : objects)
            for (int i = 0; i < o->parent_count; ++i) parents_before.push_back({o->parents[i], o});
        g_deleted.clear();
        ASSERT_EQ(1, delete_object_cascade(list, &victim, record_deletion, nullptr));
        // The size check catches an object handed over twice, which the set comparison alone would
        // hide.
        EXPECT_EQ(doomed.size(), g_deleted.size());
        EXPECT_EQ(doomed, std::set<const FigureObject *>(g_deleted.begin(), g_deleted.end()));
        // Each parent entry adds 1 and each dependant entry subtracts 1 for the same (parent,
        // child) pair. Every pair nets to zero only if both sides list the tie equally often,
        // including repeated parents.
        std::map<std::pair<const FigureObject *, const FigureObject *>, int> ties;
        for (FigureObject *o = list->first; o; o = o->next) {
            for (int i = 0; i < o->parent_count; ++i) {
                ASSERT_NE(nullptr, o->parents[i]);
                // No survivor may keep a parent that was deleted.
                EXPECT_EQ(0u, doomed.count(o->parents[i]));
                ++ties[{o->parents[i], o}];
            }
            for (int i = 0; i < o->dependant_count; ++i) {
                ASSERT_NE(nullptr, o->dependants[i]);
                --ties[{o, o->dependants[i]}];
            }
        }
        for (const auto &tie : ties) EXPECT_EQ(0, tie.second);
        // A dependant is deleted before each object it depends on.
        std::map<const FigureObject *, size_t> position;
        for (size_t i = 0; i < g_deleted.size(); ++i) position[g_deleted[i]] = i;
        // Only ties where both the parent and the child were deleted constrain the order.
        for (const auto &tie : parents_before)
            if (position.count(tie.first) && position.count(tie.second)) {
                EXPECT_LT(position[tie.second], position[tie.first]);
            }
        // Emptying the list makes every round start from nothing.
        EXPECT_EQ(1, delete_all_objects(nullptr, list, nullptr));
    }
}

// Labels on a measure and on its point: a label leaves its measure's point
// while that point is itself being deleted. Survivors sharing parents with
// the deleted objects keep exactly their own ties, in order.
TEST_F(ObjectGraphTest, CascadeThroughSharedParentsKeepsSurvivorsWhole) {
    // Each round ties four objects to p, q or both: measure on p, label on p and measure, shared
    // on q, measure and p, and kept on q alone. Deleting p dooms everything except q and the kept
    // points.
    FigureObject *p = make(KIND_POINT_FREE);
    FigureObject *q = make(KIND_POINT_FREE);
    std::vector<FigureObject *> doomed = {p};
    std::vector<FigureObject *> kept;
    for (int i = 0; i < 50; ++i) {
        FigureObject *measure = make(KIND_NUMBER_BUILT, {p}, sizeof(BuiltNumberData));
        FigureObject *label = make(KIND_TEXT_GLUE, {p, measure});
        FigureObject *shared = make(KIND_TEXT_GLUE, {q, measure, p});
        kept.push_back(make(KIND_POINT_BUILT, {q}));
        // All of these lie below p, either directly or through measure.
        doomed.insert(doomed.end(), {measure, label, shared});
    }
    FigureObject *root = p;
    ASSERT_EQ(1, delete_object_cascade(list, &root, record_deletion, nullptr));
    EXPECT_EQ(std::set<const FigureObject *>(doomed.begin(), doomed.end()),
              std::set<const FigureObject *>(g_deleted.begin(), g_deleted.end()));
    EXPECT_EQ(doomed.size(), g_deleted.size());
    // Fifty shared objects leave q's dependants, and q must end with exactly the kept points,
    // still in creation order.
    EXPECT_EQ(kept, dependants(q));
    EXPECT_EQ((int)kept.size() + 1, list_count());
    EXPECT_EQ(q, list->first);
    // Each kept point still has q as its only parent.
    for (FigureObject *k : kept) EXPECT_EQ(q, k->parents[0]);
}

// Deletion is refused with a null list, a null pointer-to-pointer, or a pointer that holds null.
TEST_F(ObjectGraphTest, DeleteArgumentsAndEmptyPointer) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *none = nullptr;
    EXPECT_EQ(0, delete_object_cascade(nullptr, &a, nullptr, nullptr));
    EXPECT_EQ(0, delete_object_cascade(list, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, delete_object_cascade(list, &none, nullptr, nullptr));
    // Unlike the cascade, delete_object returns 1 for a pointer that holds null, and 0 without a
    // list.
    EXPECT_EQ(1, delete_object(list, nullptr, nullptr, &none));
    EXPECT_EQ(0, delete_object(nullptr, nullptr, nullptr, &a));
    // A successful deletion nulls the caller's pointer and leaves the list empty.
    EXPECT_EQ(1, delete_object(list, nullptr, record_deletion, &a));
    EXPECT_EQ(nullptr, a);
    EXPECT_EQ(0, list_count());
}

// A chain of 10000 objects, each built on the one before.
TEST_F(ObjectGraphTest, DeepChainDeletesWithoutRecursion) {
    const int length = 10000;
    FigureObject *root = make(KIND_POINT_FREE);
    FigureObject *previous = root;
    for (int i = 1; i < length; ++i) previous = make(KIND_POINT_BUILT, {previous});
    FigureObject *last = previous;
    EXPECT_EQ(1, delete_object_cascade(list, &root, record_deletion, nullptr));
    ASSERT_EQ((size_t)length, g_deleted.size());
    // The deepest object is handed over first, consistent with dependants being deleted before the
    // objects they depend on.
    EXPECT_EQ(last, g_deleted.front());
    EXPECT_EQ(0, list_count());
}

// Every occurrence of the value is removed and the rest keep their order: {a, b, a, b} without a
// becomes {b, b}.
TEST_F(ObjectGraphTest, RemoveFromObjectArrayKeepsOrderAndFreesWhenEmpty) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    int count = 4;
    // The array comes from allocate_block because the function releases it once it becomes empty.
    FigureObject **array = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * 4));
    array[0] = a;
    array[1] = b;
    array[2] = a;
    array[3] = b;
    EXPECT_EQ(1, remove_from_object_array(&count, &array, a));
    ASSERT_EQ(2, count);
    EXPECT_EQ(b, array[0]);
    EXPECT_EQ(b, array[1]);
    EXPECT_EQ(1, remove_from_object_array(&count, &array, b));
    EXPECT_EQ(0, count);
    // When the last entry goes, the array is freed and the caller's pointer is set to null.
    EXPECT_EQ(nullptr, array);
    int positive = 1;
    FigureObject **missing = nullptr;
    // A positive count with a null array is refused, and so is a null count pointer.
    EXPECT_EQ(0, remove_from_object_array(&positive, &missing, a));
    EXPECT_EQ(0, remove_from_object_array(nullptr, &missing, a));
}

// Argument checks and the two parent order modes of the equivalence search, run against a single
// line (a, b).
TEST_F(ObjectGraphTest, EquivalenceSearchArgumentsAndOrderModes) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {a, b});
    FigureObject *ab[2] = {a, b};
    FigureObject *ba[2] = {b, a};
    FigureObject *hole[2] = {b, nullptr};
    FigureObject *found = a;

    struct Case {
        const char *name;
        int count;
        FigureObject **parents;
        int kind;
        int mode;
        int result;
        FigureObject *found;
    } cases[] = {
        {"same order, mode 1", 2, ab, KIND_LINE_BY_TWO_POINTS, PARENTS_SAME_ORDER, EQUIVALENT_FOUND, line},
        {"swapped, mode 0", 2, ba, KIND_LINE_BY_TWO_POINTS, PARENTS_ANY_ORDER, EQUIVALENT_FOUND, line},
        {"swapped, mode 1", 2, ba, KIND_LINE_BY_TWO_POINTS, PARENTS_SAME_ORDER, EQUIVALENT_NONE, nullptr},
        {"other kind", 2, ab, KIND_LINE_SEGMENT_BY_TWO_POINTS, PARENTS_ANY_ORDER, EQUIVALENT_NONE, nullptr},
        {"fewer parents", 1, ab, KIND_LINE_BY_TWO_POINTS, PARENTS_ANY_ORDER, EQUIVALENT_NONE, nullptr},
        {"no parents", 0, ab, KIND_LINE_BY_TWO_POINTS, PARENTS_ANY_ORDER, EQUIVALENT_ERROR_NO_PARENTS, nullptr},
        {"no array", 2, nullptr, KIND_LINE_BY_TWO_POINTS, PARENTS_ANY_ORDER, EQUIVALENT_ERROR_NO_PARENTS, nullptr},
        {"missing parent", 2, hole, KIND_LINE_BY_TWO_POINTS, PARENTS_ANY_ORDER, EQUIVALENT_ERROR_MISSING_PARENT,
         nullptr},
        {"order mode 2", 2, ab, KIND_LINE_BY_TWO_POINTS, 2, EQUIVALENT_ERROR_ORDER_MODE, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // found is reset to a non-null value before each call, so the expected null shows that
        // every outcome other than "found" clears the output.
        found = a;
        EXPECT_EQ(c.result, find_equivalent_object(c.count, c.parents, c.kind, 0, nullptr, c.mode, &found));
        EXPECT_EQ(c.found, found);
    }
}

// The search also compares the build code, the kind parameters in the key and the condition text
// of built numbers.
TEST_F(ObjectGraphTest, EquivalenceSearchComparesBuildCodeAndKindParameter) {
    FigureObject *n1 = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    FigureObject *n2 = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    FigureObject *point = make_with(KIND_POINT_BUILT, {n1, n2}, BUILD_POINT_BUILT_BY_TWO_NUMBERS);
    FigureObject *o = make(KIND_POINT_FREE);
    FigureObject *p = make(KIND_POINT_FREE);
    EquivalenceKey pentagon = {};
    pentagon.vertex_count = 5;
    pentagon.step = 1;
    FigureObject *regular = make_with(KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT, {o, p}, 0, pentagon);
    FigureObject *lt = make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, "lt", {n1, n2});

    FigureObject *n12[2] = {n1, n2};
    FigureObject *n21[2] = {n2, n1};
    FigureObject *op[2] = {o, p};
    FigureObject *found = nullptr;
    // The point is found only when the parents are in its order and the build code given is 3;
    // with 1, nothing is found.
    EXPECT_EQ(1, find_equivalent_object(2, n12, KIND_POINT_BUILT, 3, nullptr, PARENTS_SAME_ORDER, &found));
    EXPECT_EQ(point, found);
    EXPECT_EQ(0, find_equivalent_object(2, n21, KIND_POINT_BUILT, 3, nullptr, PARENTS_SAME_ORDER, &found));
    EXPECT_EQ(0, find_equivalent_object(2, n12, KIND_POINT_BUILT, 1, nullptr, PARENTS_SAME_ORDER, &found));

    EquivalenceKey key = pentagon;
    // The key's vertex count and step are compared with the played parameters: a pentagon with
    // step 1 matches, but step 2 does not.
    EXPECT_EQ(1, find_equivalent_object(2, op, KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT, 0, &key, 1, &found));
    EXPECT_EQ(regular, found);
    key.step = 2;
    EXPECT_EQ(0, find_equivalent_object(2, op, KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT, 0, &key, 1, &found));
    // Without a key no parameter is compared.
    EXPECT_EQ(1, find_equivalent_object(2, op, KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT, 0, nullptr, 1, &found));

    EquivalenceKey text = {};
    text.text = "lt";
    // For a built condition number the key's text is compared with its stored facet. "gt" does not
    // match "lt", and a key whose text is null finds nothing either.
    EXPECT_EQ(1, find_equivalent_object(2, n12, KIND_NUMBER_BUILT, 100, &text, PARENTS_SAME_ORDER, &found));
    EXPECT_EQ(lt, found);
    text.text = "gt";
    EXPECT_EQ(0, find_equivalent_object(2, n12, KIND_NUMBER_BUILT, 100, &text, PARENTS_SAME_ORDER, &found));
    text.text = nullptr;
    EXPECT_EQ(0, find_equivalent_object(2, n12, KIND_NUMBER_BUILT, 100, &text, PARENTS_SAME_ORDER, &found));
}

// The walk over the first parent's dependants, as the search did it alone:
// kind, build code, parent count, then the parents in order or as a multiset.
int walked_equivalent(int count, FigureObject *const *parents, int kind, int build_code, int mode,
                      FigureObject **out) {
    *out = nullptr;
    // For example, with mode PARENTS_ANY_ORDER the query (a, a, b) matches a candidate with
    // parents (a, b, a) but not one with (a, b, b).
    std::multiset<FigureObject *> wanted(parents, parents + count);
    for (int i = 0; i < parents[0]->dependant_count; ++i) {
        FigureObject *candidate = parents[0]->dependants[i];
        ObjectKindParameters parameters;
        // The build code is read through the same kind parameter hook the search uses, so played
        // parameters take part in both.
        read_object_kind_parameters(candidate, &parameters);
        if (candidate->kind != kind || parameters.build_code != build_code || candidate->parent_count != count)
            continue;
        bool same = mode == PARENTS_SAME_ORDER
                        ? std::equal(parents, parents + count, candidate->parents)
                        : std::multiset<FigureObject *>(candidate->parents, candidate->parents + count) == wanted;
        if (!same) continue;
        *out = candidate;
        return EQUIVALENT_FOUND;
    }
    return EQUIVALENT_NONE;
}

// A parent shared by many objects is searched through the list's index: every
// query over a few points, in both order modes, must give the walk's answer,
// also with duplicates (the first in the parent's order wins), after a
// deletion and after a merge moved dependants to another parent.
TEST_F(ObjectGraphTest, EquivalenceSearchOnAWidelySharedParentGivesTheWalksAnswer) {
    // Four points, each given 48 unrelated dependants below, then a handful of objects that the
    // queries can actually hit.
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *d = make(KIND_POINT_FREE);
    // Enough dependants of each point that the search no longer walks them.
    for (FigureObject *shared : {a, b, c, d})
        for (int i = 0; i < 24; ++i) {
            // The extra free point makes each of these lines distinct, so they pad a, b, c and d
            // without becoming answers.
            make(KIND_LINE_BY_TWO_POINTS, {shared, make(KIND_POINT_FREE)});
            make(KIND_POINT_ON, {shared});
        }
    make(KIND_LINE_BY_TWO_POINTS, {a, b});
    make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {b, a});
    // Two built points with the same parents in opposite orders and different build codes.
    make_with(KIND_POINT_BUILT, {c, a}, BUILD_POINT_BUILT_CENTRAL_SYMETRY);
    make_with(KIND_POINT_BUILT, {a, c}, BUILD_POINT_BUILT_BY_TWO_NUMBERS);
    // The same multiset of parents in two orders, with a repeated.
    make(KIND_CIRCLE_BY_THREE_POINTS, {a, b, a});
    make(KIND_CIRCLE_BY_THREE_POINTS, {a, a, b});
    make(KIND_POINT_ON, {a});
    FigureObject *first_copy = make(KIND_LINE_BY_TWO_POINTS, {c, d});
    make(KIND_LINE_BY_TWO_POINTS, {d, c});  // a duplicate, later in the order

    const int kinds[] = {KIND_LINE_BY_TWO_POINTS, KIND_LINE_SEGMENT_BY_TWO_POINTS, KIND_POINT_BUILT,
                         KIND_CIRCLE_BY_THREE_POINTS, KIND_POINT_ON};
    // Code 0 is what plain kinds carry; the other two match only the built points.
    const int codes[] = {0, BUILD_POINT_BUILT_CENTRAL_SYMETRY, BUILD_POINT_BUILT_BY_TWO_NUMBERS};
    auto compare_all = [&](const char *stage) {
        SCOPED_TRACE(stage);
        std::vector<FigureObject *> points = {a, b, c, d};
        int found_some = 0;
        for (int count = 1; count <= 3; ++count)
            for (int tuple = 0; tuple < 64; ++tuple) {
                FigureObject *parents[3];
                int code_of_tuple = tuple;
                // The tuple's low base-4 digits pick the parents from a, b, c, d. For count 2,
                // tuple 6 gives points[2], points[1], that is (c, b).
                for (int i = 0; i < count; ++i, code_of_tuple /= 4) parents[i] = points[code_of_tuple % 4];
                // If any digits remain, the tuple is at least 4^count and repeats a smaller
                // tuple's parents. For count 1, tuple 5 leaves 1 and is skipped, since tuple 1
                // already gives (b). For count 3 all 64 tuples are distinct.
                if (code_of_tuple && count < 3) continue;  // each tuple once
                for (int kind : kinds)
                    for (int code : codes)
                        for (int mode : {PARENTS_ANY_ORDER, PARENTS_SAME_ORDER}) {
                            FigureObject *expected = nullptr;
                            FigureObject *found = nullptr;
                            // Every kind, code and mode is tried for each tuple, so the queries
                            // that must find nothing are covered as well.
                            int walked = walked_equivalent(count, parents, kind, code, mode, &expected);
                            ASSERT_EQ(walked, find_equivalent_object(count, parents, kind, code, nullptr, mode, &found))
                                << "kind " << kind << " code " << code << " mode " << mode << " tuple " << tuple;
                            ASSERT_EQ(expected, found);
                            found_some += walked;
                        }
            }
        // This guards against a comparison that passes only because both sides found nothing.
        EXPECT_GT(found_some, 10);
    };
    compare_all("built");
    FigureObject *doomed = first_copy;
    // With the first (c, d) line gone, an any-order query for (c, d) must now return the later (d,
    // c) line.
    ASSERT_EQ(1, delete_object_cascade(list, &doomed, nullptr, nullptr));
    compare_all("a duplicate deleted");
    // This line's second parent is d, so the merge below changes its parents.
    make(KIND_LINE_BY_TWO_POINTS, {b, d});
    // d's dependants now name c: the line (b, d) becomes (b, c), and so on.
    ASSERT_EQ(1, merge_objects(c, d, nullptr, nullptr, nullptr));
    compare_all("merged");
}

// An index over thousands of objects, grown past several blocks of entries,
// thinned and filled again: every line is found on its two points, in either
// order, and a deleted one is not.
TEST_F(ObjectGraphTest, EquivalenceIndexOfThousandsOfObjectsFindsEachOne) {
    // One point shared by 4001 lines, each line also standing on a point of its own.
    FigureObject *shared = make(KIND_POINT_FREE);
    std::vector<FigureObject *> points, lines;
    auto grow = [&](int count) {
        for (int i = 0; i < count; ++i) {
            points.push_back(make(KIND_POINT_FREE));
            lines.push_back(make(KIND_LINE_BY_TWO_POINTS, {shared, points.back()}));
        }
    };
    FigureObject *found = nullptr;
    FigureObject *first[2] = {shared, nullptr};
    grow(1);
    first[1] = points[0];
    // With a single line the search already succeeds, before the index has grown at all.
    ASSERT_EQ(1, find_equivalent_object(2, first, KIND_LINE_BY_TWO_POINTS, 0, nullptr, PARENTS_ANY_ORDER, &found));
    grow(2500);
    // Every third line from the first 2501 is deleted (indices 0, 3, 6 and so on), and its slot is
    // nulled to mark it as gone.
    for (size_t i = 0; i < lines.size(); i += 3) {
        FigureObject *doomed = lines[i];
        ASSERT_EQ(1, delete_object_cascade(list, &doomed, nullptr, nullptr));
        lines[i] = nullptr;
    }
    grow(1500);
    for (size_t i = 0; i < lines.size(); ++i)
        for (int mode : {PARENTS_ANY_ORDER, PARENTS_SAME_ORDER}) {
            FigureObject *either[2][2] = {{shared, points[i]}, {points[i], shared}};
            for (int order = 0; order < 2; ++order) {
                found = nullptr;
                // A live line is expected whenever the query is in its stored order or the mode
                // ignores order. For example, live line i queried as (points[i], shared) in
                // same-order mode gives 0.
                const int expected = lines[i] && (order == 0 || mode == PARENTS_ANY_ORDER) ? 1 : 0;
                ASSERT_EQ(expected, find_equivalent_object(2, either[order], KIND_LINE_BY_TWO_POINTS, 0, nullptr,
                                                           mode, &found))
                    << "line " << i << " order " << order << " mode " << mode;
                if (expected) {
                    ASSERT_EQ(lines[i], found);
                }
            }
        }
}

// A widely shared first parent beside parents with few dependants: the
// search looks among those few, and must still give the walk's answer for
// every query, with duplicates (the first in the first parent's order wins),
// repeated parents and kinds that are never equivalent, also after a merge
// and a deletion.
TEST_F(ObjectGraphTest, EquivalenceSearchBesideALittleSharedParentGivesTheWalksAnswer) {
    // a has more than 24 dependants while b, c and d each have only a few, so the search can look
    // among those few instead of a's.
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *d = make(KIND_POINT_FREE);
    // These 24 lines pad a's dependants; their second points are never queried.
    for (int i = 0; i < 24; ++i) make(KIND_LINE_BY_TWO_POINTS, {a, make(KIND_POINT_FREE)});
    // (a, c) comes before (c, a) among a's dependants, so it is the walk's answer for an any-order
    // (a, c) query until it is deleted.
    FigureObject *later_copy = make(KIND_LINE_BY_TWO_POINTS, {a, c});
    make(KIND_LINE_BY_TWO_POINTS, {c, a});
    make(KIND_LINE_BY_TWO_POINTS, {a, d});
    make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {b, a});
    make_with(KIND_POINT_BUILT, {a, b}, BUILD_POINT_BUILT_CENTRAL_SYMETRY);
    make(KIND_CIRCLE_BY_THREE_POINTS, {a, b, b});
    make(KIND_CIRCLE_BY_THREE_POINTS, {b, a, b});
    make(KIND_POINT_ON, {a});

    const int kinds[] = {KIND_LINE_BY_TWO_POINTS, KIND_LINE_SEGMENT_BY_TWO_POINTS, KIND_POINT_BUILT,
                         KIND_CIRCLE_BY_THREE_POINTS, KIND_POINT_ON};
    auto compare_all = [&](const char *stage) {
        SCOPED_TRACE(stage);
        const std::vector<std::vector<FigureObject *>> queries = {
            {a}, {a, b}, {b, a}, {a, c}, {c, a}, {a, d}, {a, a}, {a, b, b}, {b, a, b}, {a, a, b}, {a, c, d}};
        int found_some = 0;
        for (const std::vector<FigureObject *> &parents : queries)
            for (int kind : kinds)
                for (int code : {0, (int)BUILD_POINT_BUILT_CENTRAL_SYMETRY})
                    for (int mode : {PARENTS_ANY_ORDER, PARENTS_SAME_ORDER}) {
                        FigureObject *expected = nullptr;
                        FigureObject *found = nullptr;
                        const int count = (int)parents.size();
                        int walked = walked_equivalent(count, parents.data(), kind, code, mode, &expected);
                        ASSERT_EQ(walked, find_equivalent_object(count, parents.data(), kind, code, nullptr, mode, &found))
                            << "kind " << kind << " code " << code << " mode " << mode << " parents " << count;
                        ASSERT_EQ(expected, found);
                        found_some += walked;
                    }
        EXPECT_GT(found_some, 10);
    };
    compare_all("built");
    // After d is merged into c, the former (a, d) line also has parents (a, c), adding a third
    // candidate for that query.
    ASSERT_EQ(1, merge_objects(c, d, nullptr, nullptr, nullptr));
    compare_all("merged");
    FigureObject *doomed = later_copy;
    ASSERT_EQ(1, delete_object_cascade(list, &doomed, nullptr, nullptr));
    compare_all("a duplicate deleted");
}

// Lines between every two of many points, each point shared by more objects
// than are walked: the index alone answers, grown, thinned and filled again.
TEST_F(ObjectGraphTest, EquivalenceIndexOfEveryLineBetweenManyPointsFindsEachOne) {
    // 72 points joined pairwise give 2556 lines, so each point is shared by 71 of them.
    const int n = 72;
    std::vector<FigureObject *> points;
    for (int i = 0; i < n; ++i) points.push_back(make(KIND_POINT_FREE));
    std::map<std::pair<int, int>, FigureObject *> lines;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) lines[{i, j}] = make(KIND_LINE_BY_TWO_POINTS, {points[i], points[j]});
    int step = 0;
    for (auto &line : lines)
        if (step++ % 3 == 0) {
            // The cascade nulls line.second, which marks the pair as deleted for the checks below.
            ASSERT_EQ(1, delete_object_cascade(list, &line.second, nullptr, nullptr));
        }
    for (auto &line : lines)
        if (!line.second && (line.first.first + line.first.second) % 2)
            line.second = make(KIND_LINE_BY_TWO_POINTS, {points[line.first.second], points[line.first.first]});
    for (const auto &line : lines) {
        FigureObject *ends[2] = {points[line.first.first], points[line.first.second]};
        FigureObject *found = nullptr;
        // Deleted pairs that were not rebuilt must find nothing and report null. Every other pair
        // must return exactly its current line.
        ASSERT_EQ(line.second ? 1 : 0,
                  find_equivalent_object(2, ends, KIND_LINE_BY_TWO_POINTS, 0, nullptr, PARENTS_ANY_ORDER, &found))
            << line.first.first << " " << line.first.second;
        ASSERT_EQ(line.second, found);
    }
}

// A repeated parent must be matched as often as it is repeated: (a, a) is not
// (a, b), and (O, u, u) is not (O, u, v).
TEST_F(ObjectGraphTest, EquivalenceMatchesEachParentOnce) {
    // Condition numbers on (a, a) and vector sums on (O, u, u) test how a repeated parent is
    // counted.
    FigureObject *a = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    FigureObject *b = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    FigureObject *on_aa = make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, "eq", {a, a});
    FigureObject *origin = make(KIND_POINT_FREE);
    FigureObject *u = make(KIND_POINT_FREE);
    FigureObject *v = make(KIND_POINT_FREE);
    FigureObject *sum_uu = make(KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, {origin, u, u});

    FigureObject *ab[2] = {a, b};
    FigureObject *aa[2] = {a, a};
    FigureObject *ouv[3] = {origin, u, v};
    FigureObject *ouu[3] = {origin, u, u};
    EquivalenceKey eq = {};
    eq.text = "eq";
    FigureObject *found = nullptr;
    // The multiset {a, b} is not {a, a}, even though both queries contain a.
    EXPECT_EQ(0, find_equivalent_object(2, ab, KIND_NUMBER_BUILT, 100, &eq, PARENTS_ANY_ORDER, &found));
    EXPECT_EQ(1, find_equivalent_object(2, aa, KIND_NUMBER_BUILT, 100, &eq, PARENTS_ANY_ORDER, &found));
    EXPECT_EQ(on_aa, found);
    EXPECT_EQ(0, find_equivalent_object(3, ouv, KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, 0, nullptr,
                                        PARENTS_ANY_ORDER, &found));
    EXPECT_EQ(1, find_equivalent_object(3, ouu, KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, 0, nullptr,
                                        PARENTS_ANY_ORDER, &found));
    EXPECT_EQ(sum_uu, found);

    FigureObject *on_ab = make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, "eq", {a, b});
    FigureObject *on_ba = make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, "eq", {b, a});
    // The check gives the same answer with its arguments either way round. "eq" on (a, b) equals
    // "eq" on (b, a), but differs from "eq" on (a, a).
    EXPECT_EQ(0, are_objects_equivalent(on_aa, on_ab));
    EXPECT_EQ(0, are_objects_equivalent(on_ab, on_aa));
    EXPECT_EQ(1, are_objects_equivalent(on_ab, on_ba));
    FigureObject *sum_uv = make(KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, {origin, u, v});
    EXPECT_EQ(0, are_objects_equivalent(sum_uu, sum_uv));
}

// How are_objects_equivalent treats each kind: which parent orders count, which parameters are
// compared, and which kinds never count as copies.
TEST_F(ObjectGraphTest, EquivalenceOfObjectsByKindRules) {
    FigureObject *n1 = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    FigureObject *n2 = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    FigureObject *lt12 = make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, "lt", {n1, n2});
    FigureObject *lt21 = make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, "lt", {n2, n1});
    FigureObject *eq12 = make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, "eq", {n1, n2});
    FigureObject *eq21 = make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, "eq", {n2, n1});
    // Condition numbers with no operator stored.
    FigureObject *bare12 = make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, nullptr, {n1, n2});
    FigureObject *bare21 = make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, nullptr, {n2, n1});
    FigureObject *sum12 = make_built_number(BUILD_NUMBER_BUILT_DISTANCE, nullptr, {n1, n2});
    FigureObject *sum21 = make_built_number(BUILD_NUMBER_BUILT_DISTANCE, nullptr, {n2, n1});

    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS, {a, b, c});
    EquivalenceKey first = {};
    EquivalenceKey second = {};
    second.polygon_vertex_index = 1;
    // The three vertices differ only in the polygon_vertex_index of their played key.
    FigureObject *v0 = make_with(KIND_POINT_VERTEX_OF_POLYGON, {polygon}, 0, first);
    FigureObject *v1 = make_with(KIND_POINT_VERTEX_OF_POLYGON, {polygon}, 0, second);
    FigureObject *v0_again = make_with(KIND_POINT_VERTEX_OF_POLYGON, {polygon}, 0, first);
    FigureObject *l1 = make(KIND_LINE_BY_TWO_POINTS, {a, b});
    FigureObject *l2 = make(KIND_LINE_BY_TWO_POINTS, {b, c});
    // The intersections differ only in their played intersection_index.
    FigureObject *x0 = make_with(KIND_POINT_INTERS, {l1, l2}, 0, EquivalenceKey{}, 0);
    FigureObject *x0_again = make_with(KIND_POINT_INTERS, {l1, l2}, 0, EquivalenceKey{}, 0);
    FigureObject *x1 = make_with(KIND_POINT_INTERS, {l1, l2}, 0, EquivalenceKey{}, 1);
    FigureObject *on1 = make(KIND_POINT_ON, {l1});
    FigureObject *on2 = make(KIND_POINT_ON, {l1});
    FigureObject *ray_ab = make(KIND_LINE_RAY_BY_TWO_POINTS, {a, b});
    FigureObject *ray_ba = make(KIND_LINE_RAY_BY_TWO_POINTS, {b, a});
    FigureObject *seg_ab = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *seg_ba = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {b, a});
    FigureObject *free_a = make(KIND_POINT_FREE);
    FigureObject *free_b = make(KIND_POINT_FREE);

    struct Case {
        const char *name;
        FigureObject *x;
        FigureObject *y;
        int equivalent;
    } cases[] = {
        {"condition lt swapped", lt12, lt21, 0},
        {"condition eq swapped", eq12, eq21, 1},
        {"condition without operator swapped", bare12, bare21, 1},
        {"condition operators differ", lt12, eq12, 0},
        {"other number code swapped", sum12, sum21, 1},
        {"polygon vertices of other indexes", v0, v1, 0},
        {"polygon vertices of one index", v0, v0_again, 1},
        {"intersections of one index", x0, x0_again, 1},
        {"intersections of other indexes", x0, x1, 0},
        {"points on one line", on1, on2, 0},
        {"rays swapped", ray_ab, ray_ba, 0},
        {"segments swapped", seg_ab, seg_ba, 1},
        {"itself", seg_ab, seg_ab, 0},
        {"no parents", free_a, free_b, 0},
        {"missing", seg_ab, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equivalent, are_objects_equivalent(c.x, c.y));
    }
    // "xor" counts as symmetric, while "lte", the empty string and null do not.
    EXPECT_EQ(1, is_symmetric_condition("xor"));
    EXPECT_EQ(0, is_symmetric_condition("lte"));
    EXPECT_EQ(0, is_symmetric_condition(""));
    EXPECT_EQ(0, is_symmetric_condition(nullptr));
}

// Merging duplicate into kept moves duplicate's dependants to kept. Any moved object that now
// equals an existing one is merged too: x_duplicate becomes (kept, line), the same as x_kept.
TEST_F(ObjectGraphTest, MergeMovesDependantsAndMergesThoseThatBecomeEqual) {
    FigureObject *o = make(KIND_POINT_FREE);
    FigureObject *p = make(KIND_POINT_FREE);
    FigureObject *q = make(KIND_POINT_FREE);
    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {p, q});
    FigureObject *kept = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {o, p});
    FigureObject *duplicate = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {o, p});
    FigureObject *x_kept = make_with(KIND_POINT_INTERS, {kept, line}, 0);
    FigureObject *x_duplicate = make_with(KIND_POINT_INTERS, {duplicate, line}, 0);
    FigureObject *on = make(KIND_POINT_ON, {duplicate});
    // on_x is built on x_duplicate, so it must follow into x_kept when x_duplicate is merged.
    FigureObject *on_x = make(KIND_POINT_ON, {x_duplicate});  // follows its intersection

    // The evaluated flags are set so the test can see which ones the merge clears.
    kept->evaluated = on->evaluated = 1;
    EXPECT_EQ(1, merge_objects(kept, duplicate, record_merge, record_deletion, nullptr));
    ASSERT_EQ(1u, g_merged.size());
    EXPECT_EQ(x_kept, g_merged[0].first);
    EXPECT_EQ(x_duplicate, g_merged[0].second);
    // The duplicate intersection is handed to the deletion handler. The duplicate circle itself is
    // not: it is left for the caller.
    EXPECT_EQ((std::vector<const FigureObject *>{x_duplicate}), g_deleted);
    // kept's own dependant x_kept comes first, then the moved on; x_duplicate was not added.
    EXPECT_EQ((std::vector<FigureObject *>{x_kept, on}), dependants(kept));
    EXPECT_EQ(kept, on->parents[0]);
    // A moved dependant has a new parent, so it is marked for evaluation again, while kept keeps
    // its flag.
    EXPECT_EQ(0, on->evaluated);
    EXPECT_EQ(1, kept->evaluated);
    EXPECT_EQ(x_kept, on_x->parents[0]);
    EXPECT_EQ(0, duplicate->dependant_count);
    // The duplicate is left with no dependants and a null array.
    EXPECT_EQ(nullptr, duplicate->dependants);
    // The caller deletes the duplicate; the kept objects stay.
    EXPECT_EQ(1, delete_object_cascade(list, &duplicate, nullptr, nullptr));
    EXPECT_EQ((std::vector<FigureObject *>{x_kept, on}), dependants(kept));
    // p's dependants lose only the deleted duplicate circle; line and kept remain in order.
    EXPECT_EQ((std::vector<FigureObject *>{line, kept}), dependants(p));
}

// Circles drawn about one centre with radii of their own, and lines or rays
// drawn through one point in directions of their own, share their only
// parent: when that point is merged into another (a redefinition), each keeps
// its value and none is taken for a copy of another, while one with the same
// value still is a copy.
TEST_F(ObjectGraphTest, MergeKeepsObjectsThatDifferInTheirOwnValue) {
    // Objects 0 and 2 of each case share a value, while 1 and 3 differ from both, so only one pair
    // may merge.
    const struct Case {
        const char *name;
        int kind;
        double values[4];  // the radius, or the angle of the direction in radians
    } cases[] = {
        {"circles by centre and radius", KIND_CIRCLE_BY_CENTER_AND_RADIUS, {1, 2, 1, 2.5}},
        {"lines by point and direction", KIND_LINE_BY_POINT_AND_DIRECTION, {0, 1, 0, 2}},
        {"rays by point and direction", KIND_LINE_RAY_BY_POINT_AND_DIRECTION, {0.5, 3.6, 0.5, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The merge record is per case, because all three cases share one test.
        g_merged.clear();
        FigureObject *point = make(KIND_POINT_FREE);
        FigureObject *kept = make(KIND_POINT_FREE);
        std::vector<FigureObject *> objects;
        for (double value : c.values) {
            objects.push_back(make(c.kind, {point}));
            if (c.kind == KIND_CIRCLE_BY_CENTER_AND_RADIUS) {
                get_circle_data(objects.back())->radius = value;
            } else {
                // A direction is stored as the unit vector of its angle.
                const Point2D direction = {cos(value), sin(value)};
                ASSERT_EQ(1, store_line_direction(&direction, objects.back()));
            }
        }
        EXPECT_EQ(0, are_objects_equivalent(objects[1], objects[0]));
        EXPECT_EQ(1, are_objects_equivalent(objects[2], objects[0]));

        // Merging point into kept moves all four objects onto kept. There they share their only
        // parent and are compared by their own values.
        EXPECT_EQ(1, merge_objects(kept, point, record_merge, nullptr, nullptr));
        // Only the second object of the first value went, into the first.
        ASSERT_EQ(1u, g_merged.size());
        // The first object of a value is kept and the later one, objects[2], is merged into it.
        EXPECT_EQ(objects[0], g_merged[0].first);
        EXPECT_EQ(objects[2], g_merged[0].second);
        EXPECT_EQ((std::vector<FigureObject *>{objects[0], objects[1], objects[3]}), dependants(kept));
    }
}

// Refused merges must leave the graph unchanged.
TEST_F(ObjectGraphTest, MergeRefusals) {
    FigureObject *o = make(KIND_POINT_FREE);
    FigureObject *p = make(KIND_POINT_FREE);
    FigureObject *circle = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {o, p});
    FigureObject *on = make(KIND_POINT_ON, {circle});
    ObjectList *other = create_object_list();
    // An object in a second list, used to check that merges across lists are refused.
    FigureObject *stranger = create_figure_object(other, KIND_POINT_FREE, sizeof(FigureObject), 0, nullptr);
    // on depends on circle, so merging circle into on is refused.
    EXPECT_EQ(0, merge_objects(on, circle, nullptr, nullptr, nullptr));  // would depend on itself
    EXPECT_EQ(0, merge_objects(o, o, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, merge_objects(nullptr, o, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, merge_objects(o, stranger, nullptr, nullptr, nullptr));
    EXPECT_EQ(circle, on->parents[0]);
    EXPECT_EQ(1, circle->dependant_count);
    // The fixture frees only its own list, so the second one is freed here.
    free_object_list(&other, nullptr, nullptr);
}

TEST_F(ObjectGraphTest, RelationKeys) {
    FigureObject *o = make(KIND_POINT_FREE);
    FigureObject *p = make(KIND_POINT_FREE);
    FigureObject *q = make(KIND_POINT_FREE);
    EquivalenceKey key = {};
    // Both lambdas overwrite the shared key before each object, so no field carries over from the
    // previous object.
    auto regular = [&](int count, int step) {
        key = EquivalenceKey{};
        key.vertex_count = count;
        key.step = step;
        return make_with(KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT, {o, p}, 0, key);
    };
    auto triangle = [&](int count) {
        key = EquivalenceKey{};
        key.vertex_count = count;
        return make_with(KIND_POLYGON_BY_N_POINTS, {o, p, q}, 0, key);
    };
    key = EquivalenceKey{};
    key.polyhedron_type = 4;
    // The cube's key is set through the shared key before the lambdas use it.
    FigureObject *cube = make_with(KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS, {o, p}, 0, key);
    FigureObject *timer = make(KIND_NUMBER_FREE_SYMBOLIC, {}, sizeof(SymbolicNumberData));
    store_symbolic_number_name(timer, "timer");
    FigureObject *changes = make(KIND_NUMBER_FREE_SYMBOLIC, {}, sizeof(SymbolicNumberData));
    store_symbolic_number_name(changes, "object_user_change");
    // An object of kind 96, for which get_relation_key returns null below.
    FigureObject *odd = make(96);

    struct Case {
        FigureObject *object;
        const char *key;
    } cases[] = {
        {regular(5, 2), "relation_polygon_regular_by_center_and_point_pentagram"},
        {regular(5, 3), "relation_polygon_regular_by_center_and_point_pentagram"},
        {regular(5, 1), "relation_polygon_regular_by_center_and_point_pentagon"},
        {regular(8, 1), "relation_polygon_regular_by_center_and_point_octagon"},
        {regular(7, 1), "relation_polygon_regular_by_center_and_point"},
        {regular(6, 2), "relation_polygon_regular_by_center_and_point"},
        {triangle(3), "relation_polygon_by_n_points_triangle"},
        {triangle(4), "relation_polygon_by_n_points_quadrangle"},
        {triangle(5), "relation_polygon_by_n_points"},
        {o, "relation_point_free"},
        {make_with(KIND_POINT_BUILT, {o, p}, BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS),
         "relation_point_built_middle_of_two_points"},
        {make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, "lt", {timer, changes}),
         "relation_number_built_condition_result_lt"},
        {make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, "plus", {timer, changes}),
         "relation_number_built_condition_result"},
        {make_built_number(BUILD_NUMBER_BUILT_LENGTH, nullptr, {timer}), "relation_number_built_length"},
        {cube, "relation_polyhedron_regular_by_two_points_cube"},
        {timer, "relation_number_free_symbolic_timer"},
        {changes, "relation_number_free_symbolic_user_change"},
        {make(KIND_MCQ), "relation_mcq"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        char *text = get_relation_key(c.object);
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ(c.key, text);
        // Each key is an allocated text that the caller releases.
        release_core_text(text);
    }
    EXPECT_EQ(nullptr, get_relation_key(odd));
    EXPECT_EQ(nullptr, get_relation_key(nullptr));
}

// Whether a point lies on an object because of how one of them was built.
TEST_F(ObjectGraphTest, IncidenceByConstruction) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {b, c});
    FigureObject *on = make(KIND_POINT_ON, {segment});
    FigureObject *cross = make_with(KIND_POINT_INTERS, {segment, line}, 0);
    FigureObject *middle = make_with(KIND_POINT_BUILT, {segment}, BUILD_POINT_BUILT_MIDDLE_OF_SEGMENT);
    FigureObject *triangle = make(KIND_POLYGON_BY_N_POINTS, {a, b, c});
    // Edge index 2 of the triangle (a, b, c) is its last edge. The cases below expect it to join c
    // and a, not to pass through b.
    EquivalenceKey last_edge = {};
    last_edge.edge_index = 2;
    FigureObject *edge = make_with(KIND_LINE_EDGE_OF_POLYGON, {triangle}, 0, last_edge);

    struct Case {
        const char *name;
        FigureObject *point;
        FigureObject *object;
        int incident;
    } cases[] = {
        {"point on the segment", on, segment, 1},
        {"first end", a, segment, 1},
        {"second end", b, segment, 1},
        {"free point elsewhere", c, segment, 0},
        {"intersection, first parent", cross, segment, 1},
        {"intersection, second parent", cross, line, 1},
        {"middle of the segment", middle, segment, 1},
        {"vertex of the polygon", c, triangle, 1},
        {"last edge from the last vertex", c, edge, 1},
        {"last edge from the first vertex", a, edge, 1},
        {"last edge and the middle vertex", b, edge, 0},
        {"a segment is no point", segment, line, 0},
        {"missing object", a, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.incident, is_incident_by_construction(c.point, c.object));
    }
}

// find_parent_index returns the first position: for (a, a) that is 0. It returns -1 when the
// object is not a parent or when the child is null.
TEST_F(ObjectGraphTest, ParentIndexAndSameParents) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *ab = make(KIND_LINE_BY_TWO_POINTS, {a, b});
    FigureObject *ab2 = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *ba = make(KIND_LINE_BY_TWO_POINTS, {b, a});
    FigureObject *aa = make(KIND_LINE_BY_TWO_POINTS, {a, a});
    EXPECT_EQ(1, find_parent_index(ab, b));
    EXPECT_EQ(0, find_parent_index(aa, a));
    EXPECT_EQ(-1, find_parent_index(ab, ab2));
    EXPECT_EQ(-1, find_parent_index(nullptr, a));
    // Parents must match in order, and two objects with no parents do not count as having the same
    // parents.
    EXPECT_EQ(1, have_same_parents(ab, ab2));
    EXPECT_EQ(0, have_same_parents(ab, ba));
    EXPECT_EQ(0, have_same_parents(a, b));
}


// Incidence rules for kinds whose points, centres or edges are parents of their own.
TEST_F(ObjectGraphTest, IncidenceThroughTheObjectsConstruction) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *d = make(KIND_POINT_FREE);
    FigureObject *direction_line = make(KIND_LINE_BY_POINT_AND_DIRECTION, {a});
    FigureObject *direction_ray = make(KIND_LINE_RAY_BY_POINT_AND_DIRECTION, {b});
    FigureObject *ray = make(KIND_LINE_RAY_BY_TWO_POINTS, {a, b});
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *parallel = make_with(KIND_LINE_BUILT, {ray, c}, BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT);
    FigureObject *mirror = make_with(KIND_LINE_BUILT, {ray, c}, BUILD_LINE_BUILT_AXIAL_SYMETRY);
    FigureObject *by_centre = make(KIND_CIRCLE_BY_CENTER_AND_POINT, {a, b});
    FigureObject *by_three = make(KIND_CIRCLE_BY_THREE_POINTS, {a, b, c});
    // A compass circle on (a, b, a), where the point b and the repeated a decide the incidence.
    FigureObject *compass_points = make_with(KIND_CIRCLE_BUILT, {a, b, a}, BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS);
    FigureObject *compass_apart = make_with(KIND_CIRCLE_BUILT, {a, b, c}, BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS);
    FigureObject *compass_segment = make_with(KIND_CIRCLE_BUILT, {segment, b}, BUILD_CIRCLE_BUILT_COMPASS_BY_SEGMENT);
    FigureObject *compass_circle = make_with(KIND_CIRCLE_BUILT, {by_centre, b}, BUILD_CIRCLE_BUILT_COMPASS_BY_CIRCLE);
    FigureObject *ellipse = make(KIND_CONIC_ELLIPSIS_FFP, {a, b, c});
    FigureObject *parabola = make(KIND_CONIC_PARABOLA_FP, {ray, d});
    EquivalenceKey hexagon = {};
    hexagon.vertex_count = 6;
    hexagon.step = 1;
    FigureObject *regular = make_with(KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT, {a, b}, 0, hexagon);
    EquivalenceKey first_edge = {};
    EquivalenceKey middle_edge = {};
    EquivalenceKey last_edge = {};
    middle_edge.edge_index = 2;
    last_edge.edge_index = 5;
    // Edges 0, 2 and 5 of a regular hexagon built on a and b. The cases expect only the first and
    // last edges to pass through b.
    FigureObject *regular_first = make_with(KIND_LINE_EDGE_OF_POLYGON, {regular}, 0, first_edge);
    FigureObject *regular_middle = make_with(KIND_LINE_EDGE_OF_POLYGON, {regular}, 0, middle_edge);
    FigureObject *regular_last = make_with(KIND_LINE_EDGE_OF_POLYGON, {regular}, 0, last_edge);

    struct Case {
        const char *name;
        FigureObject *point;
        FigureObject *object;
        int incident;
    } cases[] = {
        {"line through its point", a, direction_line, 1},
        {"ray from its point", b, direction_ray, 1},
        {"ray through its second point", b, ray, 1},
        {"parallel through its point", c, parallel, 1},
        {"mirror image is not through the point", c, mirror, 0},
        {"circle through its point", b, by_centre, 1},
        {"circle and its centre", a, by_centre, 0},
        {"circle through three points", c, by_three, 1},
        {"compass centred on one of its points", b, compass_points, 1},
        {"compass and its own centre", a, compass_points, 0},
        {"compass centred elsewhere", b, compass_apart, 0},
        {"compass by a segment from one end", a, compass_segment, 1},
        {"compass by a circle through the centre", a, compass_circle, 1},
        {"ellipse through its point", c, ellipse, 1},
        {"ellipse and a focus", a, ellipse, 0},
        {"parabola through its point", d, parabola, 1},
        {"first edge of a regular polygon", b, regular_first, 1},
        {"last edge of a regular polygon", b, regular_last, 1},
        {"other edge of a regular polygon", b, regular_middle, 0},
        {"regular polygon through its point", b, regular, 1},
        {"a free point lies on nothing by its own construction", d, segment, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.incident, is_incident_by_construction(c.point, c.object));
    }
}

// The hooks of the list, answered by the test.
struct HookRecord {
    std::string event, command, arguments;
    int with_unit = -1;
    int released = 0;
    int answer = 1;
    const char *text = "3.5";
};
// Global because the hooks are plain functions with no context argument; the test resets it first.
HookRecord g_hooks;

int run_action_hook(ObjectList *, const char *event, const char *command, const char *arguments, Figure *) {
    // Null strings are recorded as empty so they can be compared.
    g_hooks.event = event ? event : "";
    g_hooks.command = command ? command : "";
    g_hooks.arguments = arguments ? arguments : "";
    return g_hooks.answer;
}

// Each call hands out a fresh copy of g_hooks.text, or null when it is null.
int number_text_hook(ObjectList *, FigureObject *, int with_unit, char **out_text, Figure *) {
    g_hooks.with_unit = with_unit;
    *out_text = g_hooks.text ? duplicate_text(g_hooks.text) : nullptr;
    return g_hooks.answer;
}

int markup_hook(ObjectList *, FigureObject *, char **out_text, Figure *) {
    *out_text = duplicate_text("<b>x</b>");
    return 1;
}

// Width is twice the size and height equals it, so a size of 10 gives 20 by 10.
int measure_hook(ObjectList *, const char *, const char *, double size, double *out_width, double *out_height,
                 Figure *) {
    *out_width = 2 * size;
    *out_height = size;
    return 1;
}

// Counts the strings handed back before releasing them, so the test can see every one that
// returns.
void release_hook(void *text) {
    ++g_hooks.released;
    release_block(text);
}

TEST_F(ObjectGraphTest, RequestsReachTheHooksOfTheList) {
    // The hook record is global, so values from an earlier test are cleared.
    g_hooks = HookRecord();
    FigureObject *number = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    FigureObject *text = make(KIND_TEXT_FREE);
    char *out = nullptr;
    // Starting at 7 shows that a refused extent request sets both outputs to 0.
    double width = 7, height = 7;

    // No hooks: every request is refused and clears its outputs.
    EXPECT_EQ(0, request_action_command(list, "Show", "onClick", "$1"));
    EXPECT_EQ(0, request_value_text(&out, list, number));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, request_text_extent(list, &width, "abc", &height, "Sans", 10));
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);

    list->hooks.run_action = run_action_hook;
    list->hooks.number_text = number_text_hook;
    list->hooks.text_markup = markup_hook;
    list->hooks.measure_text = measure_hook;

    // An empty command and a null event are both refused before the hook runs, as the still-empty
    // command shows.
    EXPECT_EQ(0, request_action_command(list, "", "onClick", nullptr));
    EXPECT_EQ(0, request_action_command(list, "Show", nullptr, nullptr));
    EXPECT_EQ("", g_hooks.command);
    ASSERT_EQ(1, request_action_command(list, "Show", "onClick", "$1"));
    EXPECT_EQ("onClick", g_hooks.event);
    EXPECT_EQ("Show", g_hooks.command);
    EXPECT_EQ("$1", g_hooks.arguments);
    // Only an answer of 1 counts as accepted; 2 is reported as 0.
    g_hooks.answer = 2;
    EXPECT_EQ(0, request_action_command(list, "Show", "onClick", "$1"));
    g_hooks.answer = 1;

    // The copy is the caller's; the hook's own string goes back through the
    // release hook, also when it was empty.
    list->hooks.release_string = release_hook;
    ASSERT_EQ(1, request_value_text(&out, list, number));
    EXPECT_STREQ("3.5", out);
    EXPECT_EQ(0, g_hooks.with_unit);
    EXPECT_EQ(1, g_hooks.released);
    release_block(out);
    // An empty text is refused and out stays null, but the hook's string is still handed back.
    g_hooks.text = "";
    EXPECT_EQ(0, request_value_text(&out, list, number));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(2, g_hooks.released);
    // Without a release hook, the request still works and still hands out a copy.
    list->hooks.release_string = nullptr;
    g_hooks.text = "4";
    ASSERT_EQ(1, request_value_text(&out, list, number));
    EXPECT_STREQ("4", out);
    release_block(out);

    // Measuring an empty text is refused.
    EXPECT_EQ(0, request_text_extent(list, &width, "", &height, "Sans", 10));
    ASSERT_EQ(1, request_text_extent(list, &width, "abc", &height, "Sans", 10));
    EXPECT_EQ(20, width);
    EXPECT_EQ(10, height);

    // The markup hook answers only for the text object; for the number, the request is refused and
    // out is null.
    EXPECT_EQ(0, request_object_text(&out, list, number));
    EXPECT_EQ(nullptr, out);
    ASSERT_EQ(1, request_object_text(&out, list, text));
    EXPECT_STREQ("<b>x</b>", out);
    release_block(out);
}


// A polygon whose interior may be dragged moves its free vertices: any lock on
// them, or (with locks enforced) on what hangs on them, forbids it.
TEST(PolygonInteriorDrag, FreeUnlockedVerticesOnly) {
    // Uses a whole figure rather than the fixture's list, because locks and modes belong to the
    // figure.
    Figure *figure = create_figure();
    ASSERT_NE(nullptr, figure);
    ObjectList *list = figure->objects;
    auto make = [&](int kind, std::vector<FigureObject *> parents) {
        FigureObject *object = create_figure_object(list, kind, sizeof(FigureObject) + 512, (int)parents.size(),
                                                    parents.empty() ? nullptr : parents.data());
        EXPECT_NE(nullptr, object);
        // Each object is set up for the figure, so the lock and flag calls below have state to
        // change.
        init_object_runtime(object, figure);
        return object;
    };
    FigureObject *a = make(KIND_POINT_FREE, {});
    FigureObject *b = make(KIND_POINT_FREE, {});
    FigureObject *c = make(KIND_POINT_FREE, {});
    FigureObject *triangle = make(KIND_POLYGON_BY_N_POINTS, {a, b, c});
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *label = make(KIND_TEXT_GLUE, {c});
    FigureObject *on = make(KIND_POINT_ON, {segment});
    // bent has on, a point built on the segment, as a vertex, so its interior cannot be dragged.
    FigureObject *bent = make(KIND_POLYGON_BY_N_POINTS, {a, on, c});
    FigureObject *built = make(KIND_POLYGON_BUILT, {triangle, a});

    // Only the triangle of free points is draggable; the built polygon, a segment and a null
    // figure all give 0.
    EXPECT_EQ(1, is_polygon_interior_draggable(figure, triangle));
    EXPECT_EQ(0, is_polygon_interior_draggable(figure, bent));
    EXPECT_EQ(0, is_polygon_interior_draggable(figure, built));
    EXPECT_EQ(0, is_polygon_interior_draggable(figure, segment));
    EXPECT_EQ(0, is_polygon_interior_draggable(nullptr, triangle));

    // Locks on what hangs on the vertices count only while locks are enforced;
    // a locked label is carried along.
    figure->modes.move_lock_active = 0;
    set_object_move_locked(figure, segment, 1);
    set_object_move_locked(figure, label, 1);
    // With locks not enforced, the locked segment hanging on a and b does not matter.
    EXPECT_EQ(1, is_polygon_interior_draggable(figure, triangle));
    figure->modes.move_lock_active = 1;
    EXPECT_EQ(0, is_polygon_interior_draggable(figure, triangle));
    set_object_move_locked(figure, segment, 0);
    // With the segment unlocked, the still-locked label on c does not forbid the drag.
    EXPECT_EQ(1, is_polygon_interior_draggable(figure, triangle));
    figure->modes.move_lock_active = 0;

    // A locked or template vertex, or a locked or template polygon, always
    // forbids it.
    const uint32_t fixed[] = {STATE_MOVE_LOCKED, STATE_TEMPLATE};
    // Each flag is set and cleared again on the vertex and then on the polygon, so the final check
    // shows nothing was left set.
    for (uint32_t flag : fixed) {
        SCOPED_TRACE(flag);
        set_object_flags(figure, b, 1, flag);
        EXPECT_EQ(0, is_polygon_interior_draggable(figure, triangle));
        set_object_flags(figure, b, 0, flag);
        set_object_flags(figure, triangle, 1, flag);
        EXPECT_EQ(0, is_polygon_interior_draggable(figure, triangle));
        set_object_flags(figure, triangle, 0, flag);
        EXPECT_EQ(1, is_polygon_interior_draggable(figure, triangle));
    }
    // The figure owns the list and every object made in it.
    free_figure(&figure);
}

}  // namespace

// Clearing a whole list hands every object over exactly once, what was built
// on an object before it, and leaves no tie behind: a free point shared by a
// fan of objects that also stand on points of their own.
TEST_F(ObjectGraphTest, DeletingAllObjectsHandsEachOverOnceDependantsFirst) {
    // Every one of the 50 rounds adds a point of its own, a line on it and the shared point, and a
    // number on the line, the shared point and the line again.
    FigureObject *shared = make(KIND_POINT_FREE);
    std::vector<FigureObject *> made{shared};
    for (int i = 0; i < 50; ++i) {
        FigureObject *own = make(KIND_POINT_FREE);
        FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {own, shared});
        FigureObject *label = make(KIND_NUMBER_BUILT, {line, shared, line}, sizeof(BuiltNumberData));
        made.insert(made.end(), {own, line, label});
    }
    // Deleting the whole list reports every object, leaves it empty and clears both of its ends.
    ASSERT_EQ(1, delete_all_objects(record_deletion, list, nullptr));
    EXPECT_EQ(0, list_count());
    EXPECT_EQ(nullptr, list->first);
    EXPECT_EQ(nullptr, list->last);
    ASSERT_EQ(made.size(), g_deleted.size());
    std::map<const FigureObject *, size_t> position;
    for (size_t i = 0; i < g_deleted.size(); ++i) position[g_deleted[i]] = i;
    // As many distinct objects as calls shows that none was handed over twice.
    EXPECT_EQ(made.size(), position.size());
    // made holds shared first, then each round's own point, line and number at i, i + 1 and i + 2.
    for (size_t i = 1; i < made.size(); i += 3) {
        SCOPED_TRACE(i);
        EXPECT_LT(position[made[i + 1]], position[made[i]]);      // line before its own point
        EXPECT_LT(position[made[i + 2]], position[made[i + 1]]);  // label before its line
        EXPECT_LT(position[made[i + 2]], position[shared]);
    }
}
