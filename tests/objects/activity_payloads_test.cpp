// Payloads of texts, buttons, images and activity objects: the defaults a
// new one starts with, the initialisers refusing other kinds, the plain
// stores, and the release of everything a payload owns (the sanitizer build
// finds a leak or a stale member link).
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/media_payloads.h"
#include "core/base/property_list.h"
#include "core/objects/text_payloads.h"
#include "core/graph/object_lists.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

namespace {

// Each test gets a fresh object list in SetUp, and TearDown frees it with null callbacks, so every
// object a test creates in the list is released there and shows up under the sanitizer if anything
// it owns leaks.
class ActivityPayloadsTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    ObjectList *list = nullptr;
};

// A new slider spans -5 to 5 with 11 ticks, one more than the span of 10, and starts defined at 0.
TEST_F(ActivityPayloadsTest, SliderDefaults) {
    const SliderData *slider = get_slider_data(create_slider(list));
    ASSERT_NE(nullptr, slider);
    EXPECT_EQ(-5, slider->minimum);
    EXPECT_EQ(5, slider->maximum);
    EXPECT_EQ(11, slider->tick_count);
    EXPECT_EQ(1, slider->constraint);
    EXPECT_EQ(0, slider->value.value);
    EXPECT_EQ(NUMBER_DEFINED, slider->value.state);
    EXPECT_EQ(5, slider->width);
    EXPECT_EQ(0.35, slider->height);
    EXPECT_EQ(1, slider->horizontal);
    EXPECT_EQ(0.3, slider->thumb_length);
    EXPECT_EQ(0.35, slider->thumb_thickness);
    EXPECT_EQ(0.18, slider->bar_thickness);
    EXPECT_EQ(0.15, slider->frame_margin);
    EXPECT_EQ(0.3, slider->cross_ratio);
    // ASSERT rather than EXPECT, so parts[1] is read only once two parts are known to be present.
    ASSERT_EQ(2, slider->part_count);
    EXPECT_EQ(SLIDER_PART_THUMB, slider->parts[0].kind);
    EXPECT_EQ(SLIDER_PART_BAR, slider->parts[1].kind);
}

// A new multiple-choice question has a placeholder question and three placeholder answers, all in
// Arial 18.
TEST_F(ActivityPayloadsTest, QuestionDefaults) {
    const McqData *question = get_mcq_data(create_mcq(list));
    ASSERT_NE(nullptr, question);
    EXPECT_STREQ("Question...", question->question.data);
    EXPECT_STREQ("Arial", question->font_name.data);
    EXPECT_EQ(18, question->font_size);
    EXPECT_EQ(0, question->font_style.length);
    EXPECT_EQ(MCQ_UNIQUE, question->type);
    EXPECT_EQ(MCQ_RADIO, question->button);
    EXPECT_EQ(0.1, question->margin_x);
    EXPECT_EQ(0.1, question->margin_y);
    EXPECT_EQ(0.6, question->button_width);
    EXPECT_EQ(0.6, question->button_height);
    // The loop below reads three responses, so the count must be confirmed first.
    ASSERT_EQ(3, question->response_count);
    const char *texts[3] = {"Choix 1...", "Choix 2...", "Choix 3..."};
    for (int i = 0; i < 3; ++i) {
        // Labels any failure inside the loop with the index of the response it came from.
        SCOPED_TRACE(i);
        const McqResponse &response = question->responses[i];
        EXPECT_STREQ(texts[i], response.text.data);
        EXPECT_STREQ("Arial", response.font_name.data);
        EXPECT_EQ(18, response.font_size);
        // Only the first choice starts as correct, with a value of 1.0; the other two are worth
        // 0.0 and none starts checked.
        EXPECT_EQ(i == 0, response.correct);
        EXPECT_EQ(i == 0 ? 1.0 : 0.0, response.value);
        EXPECT_EQ(0, response.checked);
    }
}

// A text zone starts with no value, and its number state is indeterminate rather than defined at
// zero.
TEST_F(ActivityPayloadsTest, TextZoneContainerAndCalculatorDefaults) {
    const TextZoneData *zone = get_text_zone_data(create_text_zone(list));
    ASSERT_NE(nullptr, zone);
    EXPECT_EQ(0, zone->has_value);
    EXPECT_EQ(NUMBER_INDETERMINATE, zone->value.state);
    EXPECT_EQ(TEXT_ZONE_MIN_WIDTH, zone->min_width);
    EXPECT_EQ(TEXT_ZONE_MIN_HEIGHT, zone->min_height);
    EXPECT_EQ(0.25, zone->text.width);
    EXPECT_EQ(0.45, zone->text.height);

    const ContainerData *container = get_container_data(create_container(list));
    ASSERT_NE(nullptr, container);
    EXPECT_EQ(1.0, container->min_width);
    EXPECT_EQ(1.0, container->min_height);
    EXPECT_EQ(0.25, container->header_button_width);
    EXPECT_EQ(0.25, container->header_button_height);
    // A new container has zero width, no members and no property list; the last test fills all
    // three in.
    EXPECT_EQ(0, container->width);
    EXPECT_EQ(0, container->member_count);
    EXPECT_EQ(nullptr, container->properties);

    // The calculator comes through get_or_create rather than a plain create, unlike the other
    // payloads here.
    const CalculatorData *calculator = get_calculator_data(get_or_create_calculator(list));
    ASSERT_NE(nullptr, calculator);
    EXPECT_EQ(1, calculator->config.cellphone_keyboard);
    EXPECT_EQ(1, calculator->config.expression_mode_button);
    EXPECT_EQ(1, calculator->config.automatic_evaluation);
    EXPECT_EQ(1, calculator->config.value_display);
    EXPECT_EQ(0, calculator->buttons_on_left);
    EXPECT_EQ(0.715, calculator->expression_height);
    EXPECT_EQ(0.815, calculator->mode_width);
    // The expression starts as the text "0" while the result string is empty, and there are no
    // error and no variables.
    EXPECT_STREQ("0", calculator->expression.data);
    EXPECT_EQ(0, calculator->result.length);
    EXPECT_EQ(0, calculator->error);
    EXPECT_EQ(0, calculator->variable_count);
}

// A free point has none of these payloads, so every initialiser, getter and store must refuse it.
TEST_F(ActivityPayloadsTest, InitialisersTakeOnlyTheirKind) {
    FigureObject *point = create_free_point(list, 0, 0);
    // All seven initialisers share one signature, so a single loop can try each of them on the
    // wrong kind and on null.
    int (*initialisers[])(FigureObject *) = {init_text_zone_data, init_glued_text_data, init_button_data,
                                            init_container_data, init_calculator_data, init_slider_data,
                                            init_mcq_data};
    for (auto init : initialisers) {
        EXPECT_EQ(0, init(point));
        EXPECT_EQ(0, init(nullptr));
    }
    EXPECT_EQ(nullptr, get_text_data(point));
    EXPECT_EQ(nullptr, get_media_object_data(point));
    EXPECT_EQ(0, store_slider_range(point, 0, 1));
    EXPECT_EQ(0, store_container_grid(point, 1, 1));
}

// Slider ranges and other slider fields are stored directly, with no dependency updates.
TEST_F(ActivityPayloadsTest, PlainStoresOfSlidersAndContainers) {
    FigureObject *slider_object = create_slider(list);
    SliderData *slider = get_slider_data(slider_object);
    struct Range {
        double minimum, maximum;
        int stored;
    } ranges[] = {{0, 1, 1}, {3, 3, 0}, {4, 3, 0}, {NAN, 1, 0}, {0, INFINITY, 0}, {-1e300, 1e300, 1}, {-1e308, 1e308, 0}};
    for (const Range &r : ranges) {
        SCOPED_TRACE(r.minimum);
        // The previous bounds are captured before each call, so a refused store can be checked as
        // leaving the range untouched.
        double minimum = slider->minimum, maximum = slider->maximum;
        EXPECT_EQ(r.stored, store_slider_range(slider_object, r.minimum, r.maximum));
        EXPECT_EQ(r.stored ? r.minimum : minimum, slider->minimum);
        EXPECT_EQ(r.stored ? r.maximum : maximum, slider->maximum);
    }
    // Asking for 1 tick returns success but leaves 2.
    EXPECT_EQ(1, store_slider_tick_count(slider_object, 1));
    EXPECT_EQ(2, slider->tick_count);
    // Likewise, a constraint of 5 is accepted but stored as 1.
    EXPECT_EQ(1, store_slider_constraint(slider_object, 5));
    EXPECT_EQ(1, slider->constraint);
    // Off the ticks: the stored value is then the value given.
    EXPECT_EQ(1, store_slider_constraint(slider_object, 0));
    // The state is infinite and the powers are nonzero on a degree value, to show which fields the
    // store keeps and which it overrides.
    NumberValue angle = {};
    angle.value = 30;
    angle.state = NUMBER_INFINITE;
    angle.unit_class = UNIT_CLASS_DEGREE;
    angle.cm_power = 2;
    angle.second_power = 1;
    // ASSERT, because the checks that follow read what this store wrote.
    ASSERT_EQ(1, store_slider_number_value(slider_object, &angle));
    EXPECT_EQ(30, slider->value.value);
    EXPECT_EQ(NUMBER_DEFINED, slider->value.state);  // always defined
    EXPECT_EQ(UNIT_CLASS_DEGREE, slider->value.unit_class);
    EXPECT_EQ(0, slider->value.cm_power);  // powers only for lengths and times
    // A NaN value is refused, and the earlier 30 stays in place.
    NumberValue bad = {};
    bad.value = NAN;
    EXPECT_EQ(0, store_slider_number_value(slider_object, &bad));
    EXPECT_EQ(30, slider->value.value);
}

// Every payload kind with what it owns filled in, deleted with the list.
TEST_F(ActivityPayloadsTest, DeletedPayloadsFreeWhatTheyOwn) {
    // The point becomes a member of the container, a calculator variable and a media anchor, so
    // deleting each holder must clear its link on the point.
    FigureObject *point = create_free_point(list, 0, 0);
    FigureObject *container = create_container(list);
    ContainerData *box = get_container_data(container);
    // Memory comes from the core allocator, so the list's release path can free it. Each link is
    // set in both directions: the member array and the point's back link.
    box->members = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *)));
    box->members[0] = point;
    box->member_count = 1;
    point->owner_container = container;
    // The block is zeroed before parsing, giving the parser an empty list to fill. The container
    // then owns both the block and the parsed entries.
    box->properties = static_cast<PropertyList *>(alloc_zeroed_block(sizeof(PropertyList)));
    parse_property_list(box->properties, "accept=\"*\"");
    FigureObject *calculator = get_or_create_calculator(list);
    CalculatorData *calc = get_calculator_data(calculator);
    calc->variables = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *)));
    calc->variables[0] = point;
    calc->variable_count = 1;
    point->calculator = calculator;
    // The calculator also owns its variable array, its result buffer and a zeroed key block.
    assign_string_buffer(&calc->result, "12");
    calc->keys = static_cast<CalculatorKey *>(alloc_zeroed_block(sizeof(CalculatorKey)));
    // The action table is bound to a new free number. Its text, reason and one row of event,
    // command and arguments are all heap copies that it owns.
    FigureObject *action = get_or_create_number_action(list, create_free_number(list, 1));
    ActionTable *table = get_action_data(action);
    table->text = duplicate_text("onTrue(hide_objects($1))");
    table->reason = duplicate_text("onTrue");
    table->rows = static_cast<ActionRow *>(alloc_zeroed_block(sizeof(ActionRow)));
    // The count matches the single row allocated, so freeing the rows visits exactly one.
    table->row_count = 1;
    table->rows[0].event = duplicate_text("onTrue");
    table->rows[0].command = duplicate_text("hide_objects");
    table->rows[0].arguments = duplicate_text("$1");
    FigureObject *zone = create_text_zone(list);
    get_text_data(zone)->markup = duplicate_text("3,5");
    FigureObject *button = create_text_button(list);
    get_button_data(button)->command = duplicate_text("onClick(goto_page(next))");
    get_button_data(button)->label.markup = duplicate_text("Next");
    FigureObject *icon = create_icon_button(list);
    get_button_data(icon)->icon_name = duplicate_text("next.png");
    // The media object is attached to the point; its duplicated file name is owned and released
    // with it.
    FigureObject *image = create_attached_media(list, point);
    get_media_object_data(image)->file_name = duplicate_text("0123456789abcdef0123456789abcdef");
    // A question and a slider are left with their defaults, so their own strings and parts are
    // released only by TearDown.
    create_mcq(list);
    create_slider(list);

    // A container or calculator that goes unbinds what it held.
    delete_object_cascade(list, &container, nullptr, nullptr);
    // Deleting the container cleared the back link on its former member.
    EXPECT_EQ(nullptr, point->owner_container);
    // The address of the pointer is passed, as with the container above.
    delete_object_cascade(list, &calculator, nullptr, nullptr);
    EXPECT_EQ(nullptr, point->calculator);
    // Freeing a zone's text payload reports success and nulls its markup, so TearDown later frees
    // the zone without touching that text again.
    EXPECT_EQ(1, free_text_data(zone));
    EXPECT_EQ(nullptr, get_text_data(zone)->markup);
    // The same free calls on objects without that payload return 0. This covers text and media on
    // the point and button data on the zone.
    EXPECT_EQ(0, free_text_data(point));
    EXPECT_EQ(0, free_button_data(zone));
    EXPECT_EQ(0, free_media_data(point));
}

}  // namespace
