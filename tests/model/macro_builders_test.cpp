// Builders of macro definitions and instances. Reading a macro's text is not
// built, so the tests play the macro kind's evaluation: a known text gives a
// private construction of two initial points and its finals (a midpoint, a
// smart line, and for one text an expression, which no instance stands for).
#include "core/model/builders.h"

#include "core/geometry/lines.h"
#include "core/objects/traces.h"
#include "core/base/core_memory.h"
#include "core/graph/kind_rows.h"
#include "support/kind_overrides.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_styles.h"
#include "core/objects/macro_objects.h"
#include "core/tools/tool_state.h"
#include "core/graph/object_lists.h"

#include "support/builder_calls.h"

#include <gtest/gtest.h>
#include <string.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// play_macro_reading compares whole texts, so only these three strings give a construction.
// kTwoOutputs gives two finals, and the other two give three; any other text reads as nothing and
// leaves an undefined macro.
const char *const kTwoOutputs = "k00 midpoint and line";
const char *const kThreeOutputs = "k00 midpoint, line and expression";
const char *const kTraceOutput = "k00 midpoint, line and a trace of the midpoint";

// The private construction of a played macro: the initials A, B and the
// finals midpoint(A, B), line AB with a drawn extent of its own and, for the
// three outputs, an expression.
int play_macro_reading(FigureObject *macro) {
    // Clears any earlier private construction so each reading starts from none. The same call
    // undoes a partial build on every failure path below, so a failed reading keeps no private
    // objects.
    MacroData *data = get_macro_data(macro);
    free_macro_private_objects(data);
    int with_trace = strcmp(data->text, kTraceOutput) == 0;
    // Worked through: kTwoOutputs gives 2, kThreeOutputs or kTraceOutput gives 3, and any other
    // text gives 0, which returns 0 as an unread text. The count is only a flag here: three final
    // slots are allocated and filled whatever it is.
    int outputs = strcmp(data->text, kTwoOutputs) == 0 ? 2 : strcmp(data->text, kThreeOutputs) == 0 || with_trace ? 3 : 0;
    if (!outputs) return 0;
    data->objects = create_object_list();
    // Two initial and three final slots are zero-filled. A third final is built even for
    // kTwoOutputs; the definition's own final count is what keeps it out of reach.
    data->initial_objects = static_cast<FigureObject **>(alloc_zeroed_block(2 * sizeof(FigureObject *)));
    data->final_objects = static_cast<FigureObject **>(alloc_zeroed_block(3 * sizeof(FigureObject *)));
    // Under an armed allocation countdown any of these may be null, and returning 0 after freeing
    // leaves the macro unread rather than half built.
    if (!data->objects || !data->initial_objects || !data->final_objects) {
        free_macro_private_objects(data);
        return 0;
    }
    // A at (0, 0) and B at (2, 0), so the midpoint final lies at (1, 0).
    FigureObject *a = create_free_point(data->objects, 0, 0);
    FigureObject *b = create_free_point(data->objects, 2, 0);
    data->initial_objects[0] = a;
    data->initial_objects[1] = b;
    data->final_objects[0] = create_midpoint(data->objects, a, b);
    FigureObject *line = create_line_by_two_points(data->objects, a, b);
    data->final_objects[1] = line;
    // The third final traces the midpoint only for kTraceOutput; both other texts get an
    // expression there instead.
    data->final_objects[2] = with_trace ? create_trace(data->objects, data->final_objects[0], nullptr)
                                        : create_expression(data->objects, "x*2");
    // Seven slots are the ring size the trace instance test expects to see copied. A null trace
    // skips the resize and is caught by the check just below.
    if (with_trace && data->final_objects[2] && resize_trace_ring(data->final_objects[2], 7) != 1) {
        free_macro_private_objects(data);
        return 0;
    }
    // One check after all creations: any missing object fails the whole reading, and the private
    // construction is freed.
    if (!a || !b || !data->final_objects[0] || !line || !data->final_objects[2]) {
        free_macro_private_objects(data);
        return 0;
    }
    // Puts a drawn extent on the final line with values the line instance test compares one by
    // one: 2.5, 1.25, 3 and 4, with the valid flag set.
    LineData *extent = get_line_data(line);
    extent->start_minimum = 2.5;
    extent->end_minimum = 1.25;
    extent->start_extent = 3;
    extent->end_extent = 4;
    extent->extent_valid = 1;
    return 1;
}

// Count and call order of objects handed to the tool state's created callback; SetUp resets both
// before each test.
int g_created = 0;
std::vector<FigureObject *> g_collected;

// Records in call order and reports success, so the apply test can compare the list against the
// instances in output order.
int record_created(FigureObject *object, Figure *) {
    g_collected.push_back(object);
    ++g_created;
    return 1;
}

class MacroBuildersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies the macro kind row and swaps in play_macro_reading as its evaluation, so every
        // macro made in these tests reads its text through that function. TearDown removes the
        // override.
        row = *get_kind_row(KIND_MACRO);
        row.evaluate = play_macro_reading;
        set_kind_row_override(KIND_MACRO, &row);
        list = create_object_list();
        // p at (1, 1) and q at (5, 1) serve as macro inputs. The circle about p through q serves
        // as a final for the writer test, a wrong-family input and a non-macro first parent.
        p = create_free_point(list, 1, 1);
        q = create_free_point(list, 5, 1);
        circle = create_circle_by_center_and_point(list, p, q);
        g_created = 0;
        g_collected.clear();
    }
    void TearDown() override {
        // Disarms any allocation countdown a test left set, so the frees below cannot fail.
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
        set_kind_row_override(KIND_MACRO, nullptr);
    }
    // Initial ids are always 1 and 2; finals are ids 3 and 4, and a final count of 3 adds id 5.
    FigureObject *macro(const char *text, int final_count = 2) {
        const int initial_ids[2] = {1, 2};
        const int final_ids[3] = {3, 4, 5};
        return create_macro_from_definition(list, text, 2, initial_ids, final_count, final_ids);
    }

    KindRow row;
    ObjectList *list = nullptr;
    FigureObject *p, *q, *circle;
};

TEST_F(MacroBuildersTest, DefinitionsAreRefusedUnlessComplete) {
    const int ids[2] = {1, 2};
    // zero has 0 as its second id and negative has -1 first, so ids of 0 and below are both
    // covered.
    const int zero[2] = {1, 0};
    const int negative[2] = {-1, 2};
    struct Case {
        const char *name;
        const char *text;
        int initial_count;
        const int *initial_ids;
        int final_count;
        const int *final_ids;
    } cases[] = {
        {"empty text", "", 2, ids, 2, ids},
        {"no text", nullptr, 2, ids, 2, ids},
        {"no initials", kTwoOutputs, 0, ids, 2, ids},
        {"no finals", kTwoOutputs, 2, ids, 0, ids},
        {"initial ids missing", kTwoOutputs, 2, nullptr, 2, ids},
        {"final ids missing", kTwoOutputs, 2, ids, 2, nullptr},
        {"an initial id 0", kTwoOutputs, 2, zero, 2, ids},
        {"a final id below 0", kTwoOutputs, 2, ids, 2, negative},
    };
    // Each incomplete definition goes through expect_builder_calls with REFUSED; SCOPED_TRACE
    // names the case on failure.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        expect_builder_calls(list, [&] {
            return create_macro_from_definition(list, k.text, k.initial_count, k.initial_ids, k.final_count,
                                                k.final_ids);
        }, REFUSED);
    }
    // A complete definition owns copies of its text and ids and is read at once.
    char text[64];
    // Text and ids live in local buffers that are overwritten right after creation. The macro
    // still showing the old values proves it holds its own copies.
    strcpy(text, kTwoOutputs);
    int initial_ids[2] = {7, 8};
    int final_ids[2] = {9, 10};
    FigureObject *made = create_macro_from_definition(list, text, 2, initial_ids, 2, final_ids);
    ASSERT_NE(nullptr, made);
    text[0] = 'X';
    initial_ids[0] = final_ids[1] = 0;
    const MacroData *data = get_macro_data(made);
    EXPECT_STREQ(kTwoOutputs, data->text);
    EXPECT_EQ((int)strlen(kTwoOutputs), data->text_length);
    EXPECT_EQ(7, data->initial_ids[0]);
    EXPECT_EQ(10, data->final_ids[1]);
    // Both flags set right after the builder returns show the text was read by play_macro_reading
    // during creation.
    EXPECT_EQ(1, made->evaluated);
    EXPECT_EQ(1, made->defined);
    ASSERT_NE(nullptr, get_macro_final_object(made, 1));
    // Index 2 is null although the reading built a third final, because this definition declares
    // only two finals.
    EXPECT_EQ(nullptr, get_macro_final_object(made, 2));
    // A text that does not read leaves an undefined macro, and each call makes one.
    expect_builder_calls(list, [&] { return macro("k00 nothing"); }, ALWAYS_NEW);
    // list->last is the macro just made by the last call, and an unknown text leaves it undefined.
    EXPECT_EQ(0, list->last->defined);
}

TEST_F(MacroBuildersTest, EqualMacrosAreFoundAndDefinitionsFromObjectsWaitForTheWriter) {
    FigureObject *first = macro(kTwoOutputs);
    FigureObject *same = macro(kTwoOutputs);
    // Differs from first only in its second final id, 6 instead of 4. The temporary vectors live
    // until the end of the full expression, which covers the call.
    FigureObject *other_finals = create_macro_from_definition(list, kTwoOutputs, 2, std::vector<int>{1, 2}.data(), 2,
                                                              std::vector<int>{3, 6}.data());
    FigureObject *other_text = macro(kThreeOutputs);
    // A macro with no definition compares unequal to everything, itself included.
    FigureObject *bare = create_builder_object(list, KIND_MACRO, nullptr, 0);
    struct Case {
        const char *name;
        FigureObject *a, *b;
        int equal;
    } cases[] = {
        {"itself", first, first, 1},
        {"same text and ids", first, same, 1},
        {"other final ids", first, other_finals, 0},
        {"other text", first, other_text, 0},
        {"an empty macro", first, bare, 0},
        {"an empty macro itself", bare, bare, 0},
        {"a point", first, p, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Both argument orders are checked, so the comparison must be symmetric.
        EXPECT_EQ(k.equal, compare_macros(k.a, k.b));
        EXPECT_EQ(k.equal, compare_macros(k.b, k.a));
    }
    // Of the two equal macros the earlier one is found. other_finals finds nothing although it is
    // in the list, so the search skips the macro passed in.
    EXPECT_EQ(first, find_equal_macro(list, same));
    EXPECT_EQ(nullptr, find_equal_macro(list, other_finals));

    // A construction written into a macro by the figure text writer: the
    // second definition of the same construction is the first macro.
    FigureObject *initials[2] = {p, q};
    FigureObject *finals[1] = {circle};
    FigureObject *defined = nullptr;
    // NEW_THEN_REUSED: the first call makes a macro from the objects, and a repeat returns that
    // same macro.
    expect_builder_calls(list, [&] { return create_macro(list, initials, 2, finals, 1); }, NEW_THEN_REUSED,
                         &defined);
    ASSERT_NE(nullptr, defined);
    const MacroData *data = get_macro_data(defined);
    EXPECT_EQ(2, data->initial_count);
    EXPECT_EQ(1, data->final_count);
    // The definition text holds the writer's output for the circle built from p and q.
    EXPECT_NE(nullptr, strstr(data->text, "create_circle2pts("));
    expect_builder_calls(list, [&] { return create_macro(list, initials, 0, finals, 1); }, REFUSED);
    expect_builder_calls(list, [&] { return create_macro(list, nullptr, 2, finals, 1); }, REFUSED);
}

TEST_F(MacroBuildersTest, InstancesOfEachOutput) {
    FigureObject *definition = macro(kTwoOutputs);
    // An instance's parents are the definition first, then the inputs in initial order.
    FigureObject *parents[3] = {definition, p, q};
    // Swapped inputs still make an instance; its kind of 0 only skips the output checks below.
    FigureObject *swapped[3] = {definition, q, p};
    FigureObject *wrong_family[3] = {definition, p, circle};
    FigureObject *repeated[3] = {definition, p, p};
    FigureObject *unread[3] = {macro("k00 unknown"), p, q};
    FigureObject *not_a_macro[3] = {circle, p, q};
    struct Case {
        const char *name;
        std::function<FigureObject *()> builder;
        int expectation;
        int kind;
    } cases[] = {
        {"the midpoint", [&] { return create_macro_instance(list, 3, parents, 0); }, NEW_THEN_REUSED,
         KIND_MACRO_INSTANCE_POINT},
        {"the line", [&] { return create_macro_instance(list, 3, parents, 1); }, NEW_THEN_REUSED,
         KIND_MACRO_INSTANCE_LINE},
        {"the inputs swapped", [&] { return create_macro_instance(list, 3, swapped, 0); }, NEW_THEN_REUSED, 0},
        {"output 2 of two", [&] { return create_macro_instance(list, 3, parents, 2); }, REFUSED, 0},
        {"output -1", [&] { return create_macro_instance(list, 3, parents, -1); }, REFUSED, 0},
        {"one input too few", [&] { return create_macro_instance(list, 2, parents, 0); }, REFUSED, 0},
        {"a circle for a point", [&] { return create_macro_instance(list, 3, wrong_family, 0); }, REFUSED, 0},
        {"an input twice", [&] { return create_macro_instance(list, 3, repeated, 0); }, REFUSED, 0},
        {"a macro that does not read", [&] { return create_macro_instance(list, 3, unread, 0); }, REFUSED, 0},
        {"no macro first", [&] { return create_macro_instance(list, 3, not_a_macro, 0); }, REFUSED, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *made = nullptr;
        expect_builder_calls(list, k.builder, k.expectation, &made);
        // Cases with no kind are checked only by their expectation.
        if (!k.kind) continue;
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(k.kind, made->kind);
        int output = -1;
        EXPECT_EQ(1, read_macro_instance_output(made, &output));
        // The output index read back is 1 for the line instance and 0 for the midpoint.
        EXPECT_EQ(k.kind == KIND_MACRO_INSTANCE_LINE ? 1 : 0, output);
        // An instance points at the definition's final for the output it stands for.
        EXPECT_EQ(get_macro_final_object(definition, output), get_instance_macro_object(made));
    }
}

// A line instance is drawn over the stretch its final line is drawn over, and
// an instance takes the stored style of its final.
TEST_F(MacroBuildersTest, InstancesTakeTheLineExtentAndStyleOfTheirFinal) {
    FigureObject *definition = macro(kTwoOutputs);
    // A zeroed style with three nonzero fields is stored on final 0, the midpoint.
    StoredStyle style = {};
    style.point_shape = 3;
    style.pen_size = 2.5;
    style.fill_color[1] = 0.5;
    ASSERT_EQ(1, store_object_style(&style, get_macro_final_object(definition, 0)));
    FigureObject *parents[3] = {definition, p, q};
    FigureObject *point = create_macro_instance(list, 3, parents, 0);
    FigureObject *line = create_macro_instance(list, 3, parents, 1);
    ASSERT_NE(nullptr, point);
    ASSERT_NE(nullptr, line);
    ASSERT_NE(nullptr, point->style);
    // The whole stored style is compared byte by byte, not field by field.
    EXPECT_EQ(0, memcmp(&style, point->style, sizeof style));
    // The final line got no stored style, so its instance gets none.
    EXPECT_EQ(nullptr, line->style);
    const LineData *final_line = get_line_data(get_macro_final_object(definition, 1));
    const LineData *copied = get_line_data(line);
    ASSERT_NE(nullptr, copied);
    // The remaining extent values are the ones play_macro_reading wrote onto the final line.
    EXPECT_EQ(final_line->smart, copied->smart);
    EXPECT_EQ(2.5, copied->start_minimum);
    EXPECT_EQ(1.25, copied->end_minimum);
    EXPECT_EQ(3, copied->start_extent);
    EXPECT_EQ(4, copied->end_extent);
    EXPECT_EQ(1, copied->extent_valid);
}

// A trace instance starts with an empty ring of its final trace's size and a
// template of its own.
TEST_F(MacroBuildersTest, ATraceInstanceStartsWithAnEmptyRingOfItsFinalsSize) {
    // A final count of 3 makes output 2, the trace, reachable.
    FigureObject *definition = macro(kTraceOutput, 3);
    FigureObject *parents[3] = {definition, p, q};
    FigureObject *instance = create_macro_instance(list, 3, parents, 2);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(KIND_MACRO_INSTANCE_TRACE, instance->kind);
    const TraceData *final_trace = get_trace_data(get_macro_final_object(definition, 2));
    const TraceData *ring = get_trace_data(instance);
    ASSERT_NE(nullptr, ring);
    EXPECT_EQ(7, ring->ring_size);
    EXPECT_EQ(final_trace->traced_type, ring->traced_type);
    EXPECT_EQ(0, ring->next_index);
    ASSERT_NE(nullptr, ring->stamps);
    for (int i = 0; i < ring->ring_size; ++i) EXPECT_EQ(nullptr, ring->stamps[i]);
    EXPECT_NE(nullptr, ring->template_object);
    // The instance's template must be its own object, not the final trace's.
    EXPECT_NE(final_trace->template_object, ring->template_object);
}

TEST_F(MacroBuildersTest, ApplyingAMacroBuildsEveryOutputOrNone) {
    // The tool state's created callback feeds g_collected and g_created.
    ToolState *state = create_tool_state(list);
    ToolCallbacks callbacks = {};
    callbacks.created = record_created;
    set_tool_state_callbacks(&callbacks, state);
    FigureObject *inputs[2] = {p, q};

    // All outputs built: each new one is handed to the construction in order.
    FigureObject *two = macro(kTwoOutputs);
    int before = list->count;
    // Both outputs of kTwoOutputs become new objects in the list.
    ASSERT_EQ(1, instantiate_macro(list, two, inputs, 2, state));
    ASSERT_EQ(before + 2, list->count);
    FigureObject *parents[3] = {two, p, q};
    // These calls return the existing instances, so the vector shows the callback saw them in
    // output order.
    EXPECT_EQ((std::vector<FigureObject *>{create_macro_instance(list, 3, parents, 0),
                                           create_macro_instance(list, 3, parents, 1)}),
              g_collected);
    // Again: the outputs exist, nothing new is made or handed over.
    EXPECT_EQ(1, instantiate_macro(list, two, inputs, 2, state));
    EXPECT_EQ(before + 2, list->count);
    EXPECT_EQ(2, g_created);

    // The third output fails: the output made by this call goes again, the
    // one that existed before stays.
    FigureObject *three = macro(kThreeOutputs, 3);
    FigureObject *three_parents[3] = {three, p, q};
    // Output 0 of three exists before the apply. The apply then fails at output 2, the expression,
    // which no instance stands for.
    FigureObject *existing = create_macro_instance(list, 3, three_parents, 0);
    ASSERT_NE(nullptr, existing);
    // The graph snapshot shows the point instance made during the failed apply was removed again.
    const std::vector<std::vector<FigureObject *>> graph = snapshot_graph(list);
    EXPECT_EQ(0, instantiate_macro(list, three, inputs, 2, state));
    EXPECT_EQ(graph, snapshot_graph(list));
    EXPECT_TRUE(list_contains(list, existing));
    EXPECT_EQ(2, g_created);

    // Refused: no inputs, a null input array, a point as the macro and a null list.
    EXPECT_EQ(0, instantiate_macro(list, two, inputs, 0, state));
    EXPECT_EQ(0, instantiate_macro(list, two, nullptr, 2, state));
    EXPECT_EQ(0, instantiate_macro(list, p, inputs, 2, state));
    EXPECT_EQ(0, instantiate_macro(nullptr, two, inputs, 2, state));
    free_tool_state(&state);
}

TEST_F(MacroBuildersTest, AllocationFailureAtAnyStepLeavesEverythingAsBefore) {
    FigureObject *definition = macro(kTwoOutputs);
    FigureObject *parents[3] = {definition, p, q};
    std::vector<std::pair<const char *, std::function<FigureObject *()>>> builders = {
        {"definition", [&] { return macro(kThreeOutputs, 3); }},
        {"instance", [&] { return create_macro_instance(list, 3, parents, 1); }},
    };
    for (const auto &builder : builders) {
        SCOPED_TRACE(builder.first);
        // Each builder runs under failing allocations with 80 as the bound given to the helper.
        expect_clean_allocation_failures(list, builder.second, 80);
    }
    FigureObject *inputs[2] = {p, q};
    const std::vector<std::vector<FigureObject *>> graph = snapshot_graph(list);
    // Lets that many allocations succeed before the next fails, until an apply succeeds. Every
    // failed attempt must leave the graph as the snapshot shows it. No tool state is passed, so no
    // callback runs.
    for (long successes = 0; successes < 40; ++successes) {
        SCOPED_TRACE(successes);
        set_allocation_failure_countdown(successes);
        int applied = instantiate_macro(list, definition, inputs, 2, nullptr);
        set_allocation_failure_countdown(-1);
        if (applied) break;
        EXPECT_EQ(graph, snapshot_graph(list));
    }
}

}  // namespace
