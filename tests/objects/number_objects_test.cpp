// Number payloads: which objects carry a NumberValue, the owned texts, the
// reset of a built number, and values that are not finite.
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/expression_objects.h"
#include "core/objects/macro_objects.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/graph/object_lists.h"
#include "core/graph/object_queries.h"
#include "core/base/core_clock.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

// Each test gets its own ObjectList from SetUp, and TearDown frees it together with every object
// created in it, so objects made here are never released one by one.
class NumberObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    // Creates an object of the given kind with `payload` bytes reserved after the FigureObject
    // header and no parents (a count of 0 and a null array). A payload of 0 gives a bare object,
    // such as the point in the first test.
    FigureObject *make(int kind, size_t payload) {
        return create_figure_object(list, kind, sizeof(FigureObject) + payload, 0, nullptr);
    }
    ObjectList *list = nullptr;
};

// get_number_data answers for every number kind. Free and symbolic numbers read back what their
// store wrote, a built number has number data before anything is stored, and a point or a null
// object has none.
TEST_F(NumberObjectsTest, NumberDataOfTheNumberKinds) {
    FigureObject *free_number = make(KIND_NUMBER_FREE, sizeof(FreeNumberData));
    FigureObject *symbolic = make(KIND_NUMBER_FREE_SYMBOLIC, sizeof(SymbolicNumberData));
    FigureObject *built = make(KIND_NUMBER_BUILT, sizeof(BuiltNumberData));
    FigureObject *point = make(KIND_POINT_FREE, 0);
    // The braces fill NumberValue in field order. Only the first field (value 4.5) and the third
    // (unit_class 2) are checked below; the others stay zero.
    const NumberValue value = {4.5, 0, 2, 0, 0, 0, 0};
    ASSERT_EQ(1, store_free_number_value(free_number, &value));
    EXPECT_EQ(4.5, get_number_data(free_number)->value);
    EXPECT_EQ(2, get_number_data(free_number)->unit_class);
    ASSERT_EQ(1, store_symbolic_number_value(symbolic, &value));
    EXPECT_EQ(4.5, get_number_data(symbolic)->value);
    EXPECT_NE(nullptr, get_number_data(built));
    EXPECT_EQ(nullptr, get_number_data(point));
    EXPECT_EQ(nullptr, get_number_data(nullptr));
    // Each store takes only its own kind.
    EXPECT_EQ(0, store_free_number_value(symbolic, &value));
    EXPECT_EQ(0, store_symbolic_number_value(free_number, &value));
    // A null value pointer is refused as well, with 0.
    EXPECT_EQ(0, store_free_number_value(free_number, nullptr));
}

// Stored names and facets are the object's own copies. Later writes to the caller's buffer do not
// reach them, and empty or wrong-kind stores leave the previous text in place.
TEST_F(NumberObjectsTest, NamesAndFacetsAreOwnedCopies) {
    FigureObject *symbolic = make(KIND_NUMBER_FREE_SYMBOLIC, sizeof(SymbolicNumberData));
    FigureObject *built = make(KIND_NUMBER_BUILT, sizeof(BuiltNumberData));
    char name[] = "timer";
    ASSERT_EQ(1, store_symbolic_number_name(symbolic, name));
    // Only the caller's buffer changes here, so the name that was stored must still read "timer".
    name[0] = 'X';
    auto *data = static_cast<SymbolicNumberData *>(get_object_payload(symbolic));
    EXPECT_STREQ("timer", data->name);
    // This name replaces "timer". The empty-name store and the store on a built number after it
    // both return 0, and the check that follows shows they left this text as it was.
    ASSERT_EQ(1, store_symbolic_number_name(symbolic, "object_user_change"));
    EXPECT_EQ(0, store_symbolic_number_name(symbolic, ""));
    EXPECT_EQ(0, store_symbolic_number_name(built, "timer"));
    EXPECT_STREQ("object_user_change", data->name);

    ASSERT_EQ(1, store_number_facet(built, "lt"));
    // read_number_facet hands back a copy that the caller releases with release_block. After the
    // empty store it still succeeds, but gives null.
    char *facet = nullptr;
    ASSERT_EQ(1, read_number_facet(built, &facet));
    EXPECT_STREQ("lt", facet);
    release_block(facet);
    ASSERT_EQ(1, store_number_facet(built, ""));  // an empty text stores none
    ASSERT_EQ(1, read_number_facet(built, &facet));
    EXPECT_EQ(nullptr, facet);
    // A symbolic number has no facet to read, so the read returns 0.
    EXPECT_EQ(0, read_number_facet(symbolic, &facet));
    // This facet stays stored so that TearDown, when it frees the list, has a text to release.
    ASSERT_EQ(1, store_number_facet(built, "a,b"));
    // The list frees the texts with the objects (checked by the sanitizer build).
}

// For each store, allocation is made to fail after 0, 1, 2, ... successful allocations until the
// store succeeds. Every failed attempt must leave the old text in the field, and the successful
// one must show the new text.
TEST_F(NumberObjectsTest, NameAndFacetStoresKeepTheOldTextWhenMemoryRunsOut) {
    FigureObject *symbolic = make(KIND_NUMBER_FREE_SYMBOLIC, sizeof(SymbolicNumberData));
    FigureObject *built = make(KIND_NUMBER_BUILT, sizeof(BuiltNumberData));
    ASSERT_EQ(1, store_symbolic_number_name(symbolic, "timer"));
    ASSERT_EQ(1, store_number_facet(built, "lt"));
    // Addresses of the payload fields are taken once. After each attempt the check reads the field
    // itself, whatever the store left in it.
    auto *name = &static_cast<SymbolicNumberData *>(get_object_payload(symbolic))->name;
    auto *facet = &static_cast<BuiltNumberData *>(get_object_payload(built))->facet;
    // One row per store function: the object it writes to, the field that holds its text, and the
    // texts expected before and after a success.
    struct Step {
        const char *name;
        int (*store)(FigureObject *, const char *);
        FigureObject *object;
        char **field;
        const char *old_text, *new_text;
    } steps[] = {
        {"symbolic name", store_symbolic_number_name, symbolic, name, "timer", "object_user_change"},
        {"facet", store_number_facet, built, facet, "lt", "$a*$b"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        int done = 0;
        // Each attempt allows one more successful allocation than the last, so each allocation the
        // store makes fails once in turn. The bound of 8 stops the loop, and done must be 1 when
        // it ends.
        for (long successes = 0; successes < 8 && !done; ++successes) {
            set_allocation_failure_countdown(successes);
            done = step.store(step.object, step.new_text);
            // -1 switches failure injection off before the comparison, so the check and the next
            // attempt allocate normally.
            set_allocation_failure_countdown(-1);
            EXPECT_STREQ(done ? step.new_text : step.old_text, *step.field);
        }
        EXPECT_EQ(1, done);
    }
}

// Kinds that embed a NumberValue in a larger payload. get_number_data returns the address of that
// embedded field, as the pointer equalities show, so writing through it changes the object.
TEST_F(NumberObjectsTest, NumberDataOfTheNumberLikeKinds) {
    FigureObject *instance = make(KIND_MACRO_INSTANCE_NUMBER, sizeof(MacroInstanceNumberData));
    FigureObject *zone = make(KIND_TEXT_FREE_TEXT_ZONE, sizeof(TextZoneData));
    FigureObject *slider = make(KIND_SLIDER, sizeof(SliderData));
    FigureObject *text = make(KIND_TEXT_FREE, sizeof(TextData));
    ASSERT_NE(nullptr, get_number_data(instance));
    // The pointer compared is the value field inside the macro instance's own payload, not a copy
    // of it.
    EXPECT_EQ(&static_cast<MacroInstanceNumberData *>(get_object_payload(instance))->value, get_number_data(instance));
    EXPECT_EQ(&get_slider_data(slider)->value, get_number_data(slider));
    EXPECT_EQ(nullptr, get_number_data(text));
    // A text zone counts as a number only while its text is one.
    EXPECT_EQ(nullptr, get_number_data(zone));
    // Setting has_value by hand puts the zone in number mode. The same object then reports the
    // address of its embedded value.
    get_text_zone_data(zone)->has_value = 1;
    EXPECT_EQ(&get_text_zone_data(zone)->value, get_number_data(zone));
}

// A value that is not finite is kept as an undefined state, whichever way it
// arrives, and nothing built on the number takes it.
TEST_F(NumberObjectsTest, ValuesThatAreNotFiniteAreNeverDefined) {
    // Each row gives the value handed in, the state expected afterwards and the value expected
    // stored. NaN is stored as 0, and each infinity as 1e100 with its sign, so the stored value is
    // always finite.
    struct Case {
        double given;
        int state;
        double stored;
    } cases[] = {
        {2.5, NUMBER_DEFINED, 2.5},
        {-1.7e308, NUMBER_DEFINED, -1.7e308},
        {NAN, NUMBER_INDETERMINATE, 0},
        {INFINITY, NUMBER_INFINITE, 1e100},
        {-INFINITY, NUMBER_INFINITE, -1e100},
    };
    // The point depends on both numbers, so its definedness follows theirs.
    FigureObject *number = create_free_number(list, 1);
    FigureObject *symbolic = create_symbolic_number(list, "timer");
    FigureObject *point = create_point_from_numbers(list, number, symbolic);
    ASSERT_NE(nullptr, point);
    // Each case starts from two defined numbers, restored to 1 at the end of the loop. That is why
    // the point must be defined before the change.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_EQ(1, is_object_defined(point));
        ASSERT_EQ(1, change_number_value(number, c.given));
        ASSERT_EQ(1, change_number_value(symbolic, c.given));
        // Both numbers must hold the same state and stored value, and evaluate_free_number must
        // return 1 only for NUMBER_DEFINED. For INFINITY: state NUMBER_INFINITE, stored 1e100,
        // evaluation 0.
        for (FigureObject *changed : {number, symbolic}) {
            EXPECT_EQ(c.state, get_number_data(changed)->state);
            EXPECT_EQ(c.stored, get_number_data(changed)->value);
            EXPECT_EQ(c.state == NUMBER_DEFINED, evaluate_free_number(changed));
        }
        // Both numbers just took the same value, so the point is defined exactly when that value's
        // state is NUMBER_DEFINED.
        EXPECT_EQ(c.state == NUMBER_DEFINED, is_object_defined(point));
        NumberValue read;
        // read_defined_number returns 1 only for a defined number, so it refuses the NaN and
        // infinite cases.
        EXPECT_EQ(c.state == NUMBER_DEFINED, read_defined_number(number, &read));
        // A number created from the value directly must get the same state as one changed to that
        // value.
        FigureObject *made = create_free_number(list, c.given);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(c.state, get_number_data(made)->state);
        // Values go back to 1 so that the next case starts from a defined point.
        change_number_value(number, 1);
        change_number_value(symbolic, 1);
    }
}

// init_number_built zeroes the value and unit class and nulls the three texts, but keeps the build
// code. For an expression result it also needs an expression parent and fills the facet from it.
TEST_F(NumberObjectsTest, InitialisingABuiltNumberResetsItsValueAndTexts) {
    FigureObject *a = create_free_number(list, 1);
    // A single parent, the free number a, passed as a one-element array by its address.
    FigureObject *built = create_figure_object(list, KIND_NUMBER_BUILT, sizeof(FigureObject) + sizeof(BuiltNumberData),
                                               1, &a);
    ASSERT_EQ(1, store_number_build_code(built, BUILD_NUMBER_BUILT_BOOLEAN_NOT));
    BuiltNumberData *data = static_cast<BuiltNumberData *>(get_object_payload(built));
    // The fields are made non-zero by hand so the reset can be seen.
    data->value.value = 3;
    data->value.unit_class = UNIT_CLASS_BOOLEAN;
    ASSERT_EQ(1, store_number_facet(built, "eq"));
    // These texts are copies made by duplicate_text; after init the fields must be null.
    data->random_sequence = duplicate_text("1,2");
    data->random_state = duplicate_text("7");
    ASSERT_EQ(1, init_number_built(built));
    EXPECT_EQ(0, data->value.value);
    EXPECT_EQ(0, data->value.unit_class);
    EXPECT_EQ(nullptr, data->facet);
    EXPECT_EQ(nullptr, data->random_sequence);
    EXPECT_EQ(nullptr, data->random_state);
    EXPECT_EQ(BUILD_NUMBER_BUILT_BOOLEAN_NOT, data->build_code);

    // An expression result needs its expression first; its facet names the
    // expression's variables in order, none for a text that does not parse.
    ASSERT_EQ(1, store_number_build_code(built, BUILD_NUMBER_BUILT_EXPRESSION_RESULT));
    // The only parent is a plain number, not an expression, so init for an expression result
    // refuses.
    EXPECT_EQ(0, init_number_built(built));
    struct Case {
        const char *text;
        const char *facet;
    } cases[] = {{"x+1", "x"}, {"b*a+b", "b,a"}, {"2*3", nullptr}, {"x+", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        FigureObject *expression = create_expression(list, c.text);
        ASSERT_NE(nullptr, expression);
        // Each result is a new built number whose one parent is the expression just made.
        FigureObject *result = create_figure_object(list, KIND_NUMBER_BUILT,
                                                    sizeof(FigureObject) + sizeof(BuiltNumberData), 1, &expression);
        ASSERT_EQ(1, store_number_build_code(result, BUILD_NUMBER_BUILT_EXPRESSION_RESULT));
        EXPECT_EQ(1, init_number_built(result));
        EXPECT_STREQ(c.facet, static_cast<BuiltNumberData *>(get_object_payload(result))->facet);
    }
    // a is a free number, not a built one, so init refuses it.
    EXPECT_EQ(0, init_number_built(a));
    // Build codes 85 and 107 are refused, and return 0.
    EXPECT_EQ(0, store_number_build_code(built, 85));
    EXPECT_EQ(0, store_number_build_code(built, 107));
}

// Counts calls to counting_random. It is never reset, so draws continue from one case to the next.
int g_next_draw = 0;
// Returns 1000, 2000, ..., 30000 in turn and then wraps. A fresh draw therefore gives a value
// different from the one before it, and a value that moves between evaluations means a new draw
// was made.
int counting_random() { return 1000 + 1000 * (g_next_draw++ % 30); }

// A random expression result holds still and keeps what it shows in its
// state, also after its formula was edited to draw more values than the state
// held: each evaluation drew the new ones afresh, so the number changed at
// every redraw and a reopened file showed yet another value.
TEST_F(NumberObjectsTest, ARandomResultHoldsStillAfterItsFormulaDrawsMore) {
    // Replaces the generator behind rand() in formulas for this test. The nullptr at the end sets
    // it back.
    set_core_random(counting_random);
    struct Case {
        const char *first, *edited;
    } cases[] = {{"rand()", "rand()+rand()"}, {"2*rand()", "rand()+10*rand()+100*rand()"}, {"1", "rand()"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edited);
        FigureObject *expression = create_expression(list, c.first);
        ASSERT_NE(nullptr, expression);
        FigureObject *number = create_expression_result_number(list, expression, nullptr, 0);
        ASSERT_NE(nullptr, number);
        // The first evaluation, with the first formula, fills the held random state before the
        // text changes.
        ASSERT_EQ(1, evaluate_object(number));
        ASSERT_EQ(1, change_expression_text(expression, c.edited));
        // The edited formula needs more draws than the state holds. The value shown after this
        // evaluation is the one that must hold from here on.
        ASSERT_EQ(1, evaluate_object(number));
        NumberValue shown, again;
        ASSERT_EQ(1, read_defined_number(number, &shown));
        // invalidate_dependants forces the number to be evaluated again. With counting_random, any
        // new draw would change the value, so equal values mean nothing new was drawn.
        for (int i = 0; i < 3; ++i) {
            invalidate_dependants(expression);
            ASSERT_EQ(1, evaluate_object(number));
            ASSERT_EQ(1, read_defined_number(number, &again));
            EXPECT_EQ(shown.value, again.value);
        }
        // What a save writes (the state) gives the shown value again.
        const BuiltNumberData *data = static_cast<const BuiltNumberData *>(get_object_payload(number));
        ASSERT_NE(nullptr, data->random_state);
        NumberValue replayed;
        // The expression is computed again from the random_state text alone, as a reopened file
        // would do. It must give back the value that was shown.
        ASSERT_EQ(1, compute_expression_value(expression, 0, nullptr, nullptr, data->random_state, &replayed));
        EXPECT_EQ(shown.value, replayed.value);
    }
    set_core_random(nullptr);
}

// A quarter of the generator's range, then three quarters ever after.
int g_low_draws = 0;
// The first call returns CORE_RANDOM_MAX / 4 and every later call returns 3 * (CORE_RANDOM_MAX /
// 4). The test expects the first draw to leave sqrt(rand()-0.5) undefined and a later draw not to.
int low_then_high_random() { return g_low_draws++ == 0 ? CORE_RANDOM_MAX / 4 : 3 * (CORE_RANDOM_MAX / 4); }

// A random result whose draw leaves it undefined holds still too, and keeps
// that draw in its state: it drew afresh at every evaluation, so a number
// shown undefined turned into a value by itself, and a reopened file showed a
// value where the saved page showed none.
TEST_F(NumberObjectsTest, ARandomResultLeftUndefinedByItsDrawHoldsStill) {
    // Two builders of the same random formula, one from an expression object and one from
    // calculator text, so that both paths keep an undefined draw.
    struct Case {
        const char *name;
        FigureObject *(*make)(ObjectList *list);
    } cases[] = {
        {"expression result",
         [](ObjectList *l) {
             FigureObject *expression = create_expression(l, "sqrt(rand()-0.5)");
             return expression ? create_expression_result_number(l, expression, nullptr, 0) : nullptr;
         }},
        {"calculator result",
         [](ObjectList *l) { return create_calculator_result_number(l, nullptr, 0, "sqrt(rand()-0.5)"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is reset for each case so that the number's first draw is the low one.
        g_low_draws = 0;
        set_core_random(low_then_high_random);
        FigureObject *number = c.make(list);
        ASSERT_NE(nullptr, number);
        // The result is not checked here, because the first draw is expected to leave the number
        // undefined.
        evaluate_object(number);
        NumberValue value;
        ASSERT_EQ(0, read_defined_number(number, &value)) << "the first draw gives no square root";
        for (int i = 0; i < 3; ++i) {
            invalidate_dependants(number);
            // evaluated is cleared by hand as well, so evaluate_object runs the formula again
            // instead of keeping the last result. A fresh draw would now be the high value and
            // define the number.
            number->evaluated = 0;
            evaluate_object(number);
            EXPECT_EQ(0, read_defined_number(number, &value)) << "evaluated again, it draws nothing new";
        }
        const BuiltNumberData *data = static_cast<const BuiltNumberData *>(get_object_payload(number));
        ASSERT_NE(nullptr, data->random_state) << "what a save writes";
        double kept = 0;
        // The held state starts with the draw as text. Parsed with "%lf" it must be below 0.5, the
        // low draw that gave no square root.
        ASSERT_EQ(1, sscanf(data->random_state, "%lf", &kept));
        EXPECT_LT(kept, 0.5);
        set_core_random(nullptr);
    }
}

// A slider in tenths drives formulas that take whole parts: at each tick the
// formula gives the whole number its value shows, though the tick's value
// (min + k * step) misses the tenth by its rounding.
TEST_F(NumberObjectsTest, FormulasOnASliderInTenthsTakeTheWholeNumbersItShows) {
    // Range 0 to 1 with 11 ticks gives ticks at 0, 0.1, ..., 1, one for each k.
    FigureObject *slider = create_slider(list);
    ASSERT_NE(nullptr, slider);
    ASSERT_EQ(1, store_slider_range(slider, 0, 1));
    ASSERT_EQ(1, store_slider_tick_count(slider, 11));
    ASSERT_EQ(1, store_slider_constraint(slider, 1));
    const struct {
        const char *formula;
        // The expected result for tick k is k for ceil, floor and trunc. For "10*x#3" it is k / 3
        // in integer division, so k = 7 gives 2.
        int (*expected)(int tenths);
    } rows[] = {
        {"ceil(10*x)", [](int k) { return k; }},
        {"floor(10*x)", [](int k) { return k; }},
        {"trunc(x/0.1)", [](int k) { return k; }},
        {"10*x#3", [](int k) { return k / 3; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.formula);
        FigureObject *formula = create_expression(list, row.formula);
        ASSERT_NE(nullptr, formula);
        // The slider is the formula's only input, passed as a one-element array by its address.
        FigureObject *result = create_expression_result_number(list, formula, &slider, 1);
        ASSERT_NE(nullptr, result);
        for (int k = 0; k <= 10; ++k) {
            SCOPED_TRACE(k);
            NumberValue tick = {};
            // k / 10.0 is the slider's value for tick k. ceil(10*x) and floor(10*x) must both give
            // k, so the formula must see exactly k after multiplying by ten.
            tick.value = k / 10.0;
            // change_number_record takes a whole NumberValue. The zeroed fields other than value
            // leave nothing else set.
            ASSERT_EQ(1, change_number_record(slider, &tick));
            evaluate_object(result);
            NumberValue value;
            ASSERT_EQ(1, read_defined_number(result, &value));
            EXPECT_EQ(row.expected(k), value.value);
        }
    }
}

}  // namespace
