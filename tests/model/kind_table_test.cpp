// The table of kind rows: every kind has a complete row in kind order, the
// rows agree with the families' own facts, payload copies go through the
// row, and tests can play a kind through an override row.
#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/facets.h"
#include "core/geometry/groups.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/nets.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/objects/traces.h"
#include "core/geometry/vectors.h"
#include "core/model/builders.h"
#include "core/model/object_accessors.h"
#include "core/model/object_styles.h"
#include "core/model/selection_sets.h"
#include "core/render/drawable_emitters.h"
#include "core/document/figure_keywords.h"
#include "core/graph/evaluation.h"
#include "core/graph/kind_rows.h"
#include "support/kind_overrides.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/core_memory.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/containers.h"
#include "core/objects/expression_objects.h"
#include "core/objects/macro_objects.h"
#include "core/objects/mcq_config.h"
#include "core/base/property_list.h"
#include "core/objects/calc_expression.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/graph/object_lists.h"
#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string.h>
#include <string>

namespace {

// Walks every kind from 1 to OBJECT_KIND_COUNT and requires each one to have a row whose kind
// matches its index, whose key carries the shared prefix and equals the kind's public key, whose
// family lies in the enum range, whose payload size is positive, and whose function slots are all
// filled. It then checks that indexes just outside the range are refused.
TEST(KindTableTest, EveryKindHasACompleteRowInKindOrder) {
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        const KindRow *row = get_kind_row(kind);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(kind, row->kind);
        ASSERT_NE(nullptr, row->key);
        // Nine is the length of "relation_", so this compares only the prefix and ignores the rest
        // of the key.
        EXPECT_EQ(0, strncmp(row->key, "relation_", 9));
        EXPECT_STREQ(row->key, get_object_kind_key(kind));
        // FAMILY_POINT and FAMILY_MCQ are used as the lowest and highest family values, so any
        // family added outside that pair fails here.
        EXPECT_GE(row->family, FAMILY_POINT);
        EXPECT_LE(row->family, FAMILY_MCQ);
        EXPECT_GT(row->payload_size, 0) << "every kind keeps its data in a payload";
        // The slots are checked one by one so a new row that leaves any of them unset fails under
        // the SCOPED_TRACE of its own kind number.
        EXPECT_NE(nullptr, row->evaluate);
        EXPECT_NE(nullptr, row->read_parameters);
        EXPECT_NE(nullptr, row->point_coords);
        EXPECT_NE(nullptr, row->copy_payload);
        EXPECT_NE(nullptr, row->release_payload);
        EXPECT_NE(nullptr, row->clip);
        EXPECT_NE(nullptr, row->meets_rect);
        EXPECT_NE(nullptr, row->pick_part);
        EXPECT_NE(nullptr, row->ray_pick);
        EXPECT_NE(nullptr, row->distance);
    }
    // Zero, a negative value and one past the count are the three ways to miss the table: below
    // the first kind, a sign error, and an off-by-one at the top.
    for (int outside : {0, -1, OBJECT_KIND_COUNT + 1}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(nullptr, get_kind_row(outside));
        // An override for a kind that has no row is refused with 0, even when the row offered is a
        // valid one (kind 1's).
        EXPECT_EQ(0, set_kind_row_override(outside, get_kind_row(1)));
        // The builder also answers 0 for these kinds, so a caller can treat a zero size as "no
        // such kind".
        EXPECT_EQ(0, get_builder_payload_size(outside));
    }
}

// The payload a builder allocates is the one the family module reads, and
// only point kinds answer with a position.
TEST(KindTableTest, RowsAgreeWithTheFamilies) {
    // Sums every family's payload-size getter for the kind. The sum equals the row's size only
    // when the getters together account for exactly that size, so a kind claimed with a nonzero
    // size by two families would overshoot and fail.
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        int family_size = get_point_payload_size(kind) + get_line_payload_size(kind) + get_circle_payload_size(kind) +
                          get_polygon_payload_size(kind) +
                          get_vector_payload_size(kind) + get_anglemark_payload_size(kind) +
                          get_conic_payload_size(kind) +
                          get_locus_payload_size(kind) + get_circlesector_payload_size(kind) +
                          get_trace_payload_size(kind) + get_group_payload_size(kind) +
                          get_polyhedron_payload_size(kind) + get_round_solid_payload_size(kind) +
                          get_facet_payload_size(kind) +
                          get_net_payload_size(kind) + get_model3_payload_size(kind) +
                          get_number_payload_size(kind) + get_macro_payload_size(kind) +
                          get_expression_payload_size(kind) + get_text_payload_size(kind) +
                          get_media_payload_size(kind) + get_activity_payload_size(kind);
        // Checks the row size and the builder size against the same sum, so the table, the builder
        // and the family modules have to agree three ways.
        EXPECT_EQ(family_size, get_kind_row(kind)->payload_size);
        EXPECT_EQ(family_size, get_builder_payload_size(kind));
        // Point kinds are left unchecked here; every other kind must carry point_coords_nothing
        // rather than a real coordinate reader.
        if (!is_point_kind(kind)) {
            EXPECT_EQ(point_coords_nothing, get_kind_row(kind)->point_coords);
        }
    }
    // A hand-written sample of kinds and the family each belongs to. It covers built kinds, a
    // macro instance and kinds from the interactive families, so a row that is put under the wrong
    // family is caught by name.
    const struct {
        int kind;
        int family;
    } families[] = {
        {KIND_POINT_BUILT, FAMILY_POINT},        {KIND_LINE_EDGE_OF_POLYGON, FAMILY_LINE},
        {KIND_LINE_VECTOR_BUILT, FAMILY_VECTOR}, {KIND_CIRCLE_ARC_BUILT, FAMILY_CIRCLE},
        {KIND_POLYGON_BUILT, FAMILY_POLYGON},    {KIND_MACRO_INSTANCE_MODEL3, FAMILY_MACRO},
        {KIND_FACET_OF_NET, FAMILY_FACET},       {KIND_ANGLEMARK_BUILT, FAMILY_ANGLE_MARK},
        {KIND_CIRCLESECTOR_BUILT, FAMILY_CIRCLE_SECTOR}, {KIND_MCQ, FAMILY_MCQ},
    };
    for (const auto &k : families) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(k.family, get_kind_row(k.kind)->family);
    }
}

// Copies payloads between objects of the same kind through copy_object_payload, with the target
// first and the source second. It checks that fields arrive, that different kinds or null objects
// are refused with 0, and that an MCQ copy carries its response list.
TEST(KindTableTest, PayloadCopyGoesThroughTheRow) {
    ObjectList *list = create_object_list();
    ASSERT_NE(nullptr, list);
    // Two free points at (1,2) and (5,6) serve as the parents of the segments and vectors below
    // and as a point-to-point copy pair.
    FigureObject *a = make_test_point(list, 1, 2), *b = make_test_point(list, 5, 6);
    // The second segment and the second vector share a kind with the first but have their parents
    // reversed, so a successful copy shows that payload data moves independently of parents.
    FigureObject *segment = make_test_object(list, KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *other = make_test_object(list, KIND_LINE_SEGMENT_BY_TWO_POINTS, {b, a});
    FigureObject *vector = make_test_object(list, KIND_LINE_VECTOR_BY_TWO_POINTS, {a, b});
    FigureObject *vector2 = make_test_object(list, KIND_LINE_VECTOR_BY_TWO_POINTS, {b, a});
    FigureObject *question = make_test_object(list, KIND_MCQ), *question2 = make_test_object(list, KIND_MCQ);

    // b takes a's payload, so b's coordinates become (1,2) in place of (5,6).
    EXPECT_EQ(1, copy_object_payload(b, a));
    EXPECT_EQ(1.0, get_point_coords(b)->x);
    EXPECT_EQ(2.0, get_point_coords(b)->y);

    // The segment's first point and type are written directly into its payload before the copy, so
    // the values read back from other can only have come from the copy.
    get_line_data(segment)->first = Point2D{7, 8};
    get_line_data(segment)->type = LINE_TYPE_SEGMENT;
    EXPECT_EQ(1, copy_object_payload(other, segment));
    EXPECT_EQ(7.0, get_line_data(other)->first.x);
    EXPECT_EQ(LINE_TYPE_SEGMENT, get_line_data(other)->type);

    // A segment and a point have different kinds, and the copy is refused with 0 rather than
    // reinterpreting one payload as the other.
    EXPECT_EQ(0, copy_object_payload(segment, a));           // kinds differ
    get_vector_data(vector)->end = Point2D{3, 4};
    EXPECT_EQ(1, copy_object_payload(vector2, vector));
    EXPECT_EQ(3.0, get_vector_data(vector2)->end.x);
    // Both questions are initialised before the response is added. The expected count of four
    // after the copy is the source's count after init_mcq_data plus the one added response, so the
    // target's own list must be replaced.
    ASSERT_EQ(1, init_mcq_data(question));
    ASSERT_EQ(1, init_mcq_data(question2));
    ASSERT_EQ(1, add_mcq_response(get_mcq_data(question), "Choix 4...", 0));
    EXPECT_EQ(1, copy_object_payload(question2, question));
    EXPECT_EQ(4, get_mcq_data(question2)->response_count);
    // A null target or a null source each gives 0.
    EXPECT_EQ(0, copy_object_payload(nullptr, a));
    EXPECT_EQ(0, copy_object_payload(a, nullptr));
    free_object_list(&list, nullptr, nullptr);
}

// The kinds whose payload owns texts, arrays or lists: each is filled with
// content of its own (tag 'S' for the source, 'T' for the target) and told as
// text, its owned blocks listed, so that a copy can be checked to be equal
// and separate.
static std::string owned_text(const char *text) { return text ? text : "-"; }
// Both helpers print a null text as "-", so an unset field and an empty one print differently and
// a lost pointer shows up in the told string.
static std::string buffer_text(const StringBuffer &buffer) { return owned_text(buffer.data); }
// Prefixes the tag to the text and hands back a fresh duplicate, so tagged('S', "icon.png") gives
// "Sicon.png". Source and target therefore never hold the same block or the same text.
static char *tagged(char tag, const char *text) { return duplicate_text((std::string(1, tag) + text).c_str()); }

static void fill_expression(FigureObject *object, char tag) {
    // The source and the target get different expression texts. The evaluation that follows gives
    // each a parsed form, so that the parsed tree is one of the owned blocks the copy must
    // duplicate.
    store_expression_text(object, tag == 'S' ? "a*b+1" : "x");
    evaluate_expression(object);
}
static std::string tell_expression(FigureObject *object) {
    ExpressionData *data = get_expression_data(object);
    // Tells the text, the variable count and whether a parse tree is present, so a copy that drops
    // the parsed form or the variables changes the result.
    return owned_text(data->text) + "|" + std::to_string(read_expression_variable_count(object)) +
           (data->parsed && data->parsed->tree ? "|parsed" : "|-");
}
// The text and the parsed form are the two blocks the expression owns. Neither may be shared
// between source and target after a copy.
static void blocks_expression(FigureObject *object, std::vector<const void *> *out) {
    ExpressionData *data = get_expression_data(object);
    *out = {data->text, data->parsed};
}

// One filler serves the three text kinds. Only the text-zone kind is initialised first; the others
// are written through get_text_data directly.
static void fill_text(FigureObject *object, char tag) {
    if (object->kind == KIND_TEXT_FREE_TEXT_ZONE) init_text_zone_data(object);
    TextData *text = get_text_data(object);
    text->markup = tagged(tag, "<p>text</p>");
    text->position = Point2D{tag == 'S' ? 1.0 : 2.0, 3};
    // The glued-text and text-zone parts are filled only when their accessor gives non-null, which
    // is what lets the same filler and teller serve plain, glued and zone texts.
    if (GluedTextData *glued = get_glued_text_data(object)) glued->parameter = tag == 'S' ? 0.25 : 0.75;
    if (TextZoneData *zone = get_text_zone_data(object)) zone->min_width = tag == 'S' ? 1 : 2;
}
static std::string tell_text(FigureObject *object) {
    TextData *text = get_text_data(object);
    // Tells the markup and the x position, plus the glued parameter and the zone minimum width
    // when the kind has them. With tag 'S' the x position is 1 and with 'T' it is 2.
    std::string told = owned_text(text->markup) + "|" + std::to_string(text->position.x);
    if (GluedTextData *glued = get_glued_text_data(object)) told += "|" + std::to_string(glued->parameter);
    if (TextZoneData *zone = get_text_zone_data(object)) told += "|" + std::to_string(zone->min_width);
    return told;
}
static void blocks_text(FigureObject *object, std::vector<const void *> *out) { *out = {get_text_data(object)->markup}; }

// A text button gets a tagged label markup and an icon button gets a tagged icon name; the other
// field keeps whatever init_button_data left. Source and target also get different styles.
static void fill_button(FigureObject *object, char tag) {
    init_button_data(object);
    ButtonData *button = get_button_data(object);
    button->command = tagged(tag, "onClick(select_tool(item_segment))");
    if (object->kind == KIND_BUTTON_TEXT) button->label.markup = tagged(tag, "<p>go</p>");
    else button->icon_name = tagged(tag, "icon.png");
    button->style = tag == 'S' ? BUTTON_TOGGLE : BUTTON_PUSH;
}
// Reports the command, the label, the icon name and the style. An unset label or icon prints as
// "-", so both button kinds can be compared by the same string.
static std::string tell_button(FigureObject *object) {
    ButtonData *button = get_button_data(object);
    return owned_text(button->command) + "|" + owned_text(button->label.markup) + "|" +
           owned_text(button->icon_name) + "|" + std::to_string(button->style);
}
// Lists the command, the label markup and the icon name. Any of them may be null for one of the
// two button kinds; the caller skips null entries.
static void blocks_button(FigureObject *object, std::vector<const void *> *out) {
    ButtonData *button = get_button_data(object);
    *out = {button->command, button->label.markup, button->icon_name};
}

// Source and target receive different property strings and different grid row counts, so the told
// strings differ before the copy.
static void fill_container(FigureObject *object, char tag) {
    init_container_data(object);
    store_container_properties(object, tag == 'S' ? "accept=\"red,blue\"" : "accept=\"*\"");
    store_container_grid(object, tag == 'S' ? 2 : 3, 4);
}
static std::string tell_container(FigureObject *object) {
    // read_container_properties hands back a block that is released right after it has been turned
    // into a string, so telling does not leak and does not keep a pointer into the payload.
    char *properties = nullptr;
    read_container_properties(object, &properties);
    ContainerData *data = get_container_data(object);
    std::string told = owned_text(properties) + "|" + std::to_string(data->grid_rows);
    release_block(properties);
    return told;
}
static void blocks_container(FigureObject *object, std::vector<const void *> *out) {
    // The property list, its text and its entries are three separate blocks. When the list is
    // null, all three entries are null and the caller skips them.
    PropertyList *list = get_container_data(object)->properties;
    *out = {list, list ? list->text : nullptr, list ? static_cast<const void *>(list->entries) : nullptr};
}

// The source gets two keys and the target one, each with its own expression and result buffers, so
// a copy must reallocate the key array at the source's length and not reuse the target's.
static void fill_calculator(FigureObject *object, char tag) {
    init_calculator_data(object);
    CalculatorData *data = get_calculator_data(object);
    data->key_count = tag == 'S' ? 2 : 1;
    data->keys = static_cast<CalculatorKey *>(alloc_zeroed_block(sizeof(CalculatorKey) * data->key_count));
    data->keys[0].code = tag == 'S' ? 7 : 9;
    assign_string_buffer(&data->expression, tag == 'S' ? "1+2" : "5");
    assign_string_buffer(&data->result, tag == 'S' ? "3" : "");
}
static std::string tell_calculator(FigureObject *object) {
    CalculatorData *data = get_calculator_data(object);
    // Tells the code of the last key. For the source that is keys[1], which the filler never sets;
    // for the target it is keys[0], which is 9. A copy that kept the target's key array would
    // therefore tell a different string.
    return buffer_text(data->expression) + "|" + buffer_text(data->result) + "|" + std::to_string(data->key_count) +
           "|" + std::to_string(data->keys ? data->keys[data->key_count - 1].code : -1);
}
static void blocks_calculator(FigureObject *object, std::vector<const void *> *out) {
    CalculatorData *data = get_calculator_data(object);
    *out = {data->keys, data->expression.data, data->result.data};
}

// Source and target differ in their range minimum (-2 against 0) and in the left value of part 1
// (0.5 against 1.5). The part array is the owned block whose duplication is checked.
static void fill_slider(FigureObject *object, char tag) {
    init_slider_data(object);
    store_slider_range(object, tag == 'S' ? -2 : 0, 8);
    get_slider_data(object)->parts[1].left = tag == 'S' ? 0.5 : 1.5;
}
static std::string tell_slider(FigureObject *object) {
    SliderData *data = get_slider_data(object);
    return std::to_string(data->minimum) + "|" + std::to_string(data->part_count) + "|" +
           std::to_string(data->parts[1].left);
}
static void blocks_slider(FigureObject *object, std::vector<const void *> *out) { *out = {get_slider_data(object)->parts}; }

// A question with a layout whose parts borrow its texts, as its evaluation
// leaves them.
static void fill_mcq(FigureObject *object, char tag) {
    init_mcq_data(object);
    McqData *data = get_mcq_data(object);
    assign_string_buffer(&data->question, tag == 'S' ? "Which?" : "Why?");
    if (tag == 'S') add_mcq_response(data, "Choix 4...", 1);
    // The layout parts are built by hand and point into the question's own buffers. Because
    // blocks_mcq lists each part's text, a copy whose parts still pointed at the source's buffers
    // would fail the no-sharing check.
    data->part_count = 2;
    data->parts = static_cast<McqLayoutPart *>(alloc_zeroed_block(2 * sizeof(McqLayoutPart)));
    data->parts[0] = McqLayoutPart{1, -1, 0, 1, data->question.data, data->font_name.data, "", 18, 0, 0, 1, 1};
    data->parts[1] = McqLayoutPart{2, 0, 0, 1, data->responses[1].text.data, "", "", 18, 0, 0, 1, 1};
}
static std::string tell_mcq(FigureObject *object) {
    McqData *data = get_mcq_data(object);
    std::string told = buffer_text(data->question) + "|" + buffer_text(data->font_name);
    // Every response text and every part's text and font name are added to the told string, so
    // both the response list and the borrowed layout pointers are compared after a copy.
    for (int i = 0; i < data->response_count; ++i) told += "|" + buffer_text(data->responses[i].text);
    for (int i = 0; i < data->part_count; ++i)
        told += "|" + owned_text(data->parts[i].text) + "/" + owned_text(data->parts[i].font_name);
    return told;
}
static void blocks_mcq(FigureObject *object, std::vector<const void *> *out) {
    McqData *data = get_mcq_data(object);
    *out = {data->question.data, data->font_name.data, data->responses, data->parts};
    for (int i = 0; i < data->response_count; ++i) out->push_back(data->responses[i].text.data);
    for (int i = 0; i < data->part_count; ++i) out->push_back(data->parts[i].text);
}

// One entry per kind under test. fill writes distinct content for a tag, tell turns the payload
// into a comparable string, and blocks lists the pointers the payload owns.
struct OwnedPayloadCase {
    int kind;
    void (*fill)(FigureObject *object, char tag);
    std::string (*tell)(FigureObject *object);
    void (*blocks)(FigureObject *object, std::vector<const void *> *out);
};

// The owned-payload kinds run through the same copy test. Text and button kinds appear more than
// once so that every variant of the shared fillers is exercised.
static const OwnedPayloadCase kOwnedPayloadCases[] = {
    {KIND_EXPRESSION, fill_expression, tell_expression, blocks_expression},
    {KIND_TEXT_FREE, fill_text, tell_text, blocks_text},
    {KIND_TEXT_FREE_TEXT_ZONE, fill_text, tell_text, blocks_text},
    {KIND_TEXT_GLUE, fill_text, tell_text, blocks_text},
    {KIND_BUTTON_TEXT, fill_button, tell_button, blocks_button},
    {KIND_BUTTON_ICON, fill_button, tell_button, blocks_button},
    {KIND_CONTAINER, fill_container, tell_container, blocks_container},
    {KIND_CALCULATOR, fill_calculator, tell_calculator, blocks_calculator},
    {KIND_SLIDER, fill_slider, tell_slider, blocks_slider},
    {KIND_MCQ, fill_mcq, tell_mcq, blocks_mcq},
};

// Through the kind's copy slot: a copy that runs out of memory at any of its
// allocations leaves the target as it was; the one that succeeds leaves an
// equal record that shares no owned block with the source and outlives it.
TEST(KindTableTest, PayloadCopiesDuplicateWhatTheyOwn) {
    // Each case uses a fresh list with its own source and target, so a failure in one kind leaves
    // no state behind for the next.
    for (const OwnedPayloadCase &c : kOwnedPayloadCases) {
        SCOPED_TRACE(get_object_kind_key(c.kind));
        ObjectList *list = create_object_list();
        ASSERT_NE(nullptr, list);
        FigureObject *source = make_test_object(list, c.kind), *target = make_test_object(list, c.kind);
        c.fill(source, 'S');
        c.fill(target, 'T');
        // The target is told before any copy is tried, so every refused attempt can be compared
        // against it.
        const std::string expected = c.tell(source), before = c.tell(target);
        // The source and the target must differ before the copy; otherwise a copy that did nothing
        // would pass the equality check below.
        ASSERT_NE(expected, before);
        int copied = 0;
        long successes = 0;
        // Tries the copy with the failure countdown set to 0, 1, 2 and so on until a copy
        // succeeds, up to 64 tries. successes is incremented after every try, including the
        // successful one, so a success at countdown n leaves successes at n+1.
        for (; successes < 64 && !copied; ++successes) {
            set_allocation_failure_countdown(successes);
            copied = copy_object_payload(target, source);
            // The countdown is turned off before the target is told, so the allocations made while
            // telling, such as the container's property text, cannot be failed by it.
            set_allocation_failure_countdown(-1);
            if (!copied) {
                // Every refused attempt must leave the target exactly as it was before. A partly
                // written target would show up here, along with the countdown at which it
                // happened.
                ASSERT_EQ(before, c.tell(target)) << "failing after " << successes << " allocations";
            }
        }
        ASSERT_EQ(1, copied);
        // A value above 1 means the try at countdown 0 did not succeed, so the copy made at least
        // one allocation and the loop really passed through a refused attempt.
        EXPECT_GT(successes, 1);  // the first failure was met and refused
        EXPECT_EQ(expected, c.tell(target));
        std::vector<const void *> theirs, ours;
        c.blocks(source, &theirs);
        c.blocks(target, &ours);
        // Every non-null block the target owns must be absent from the source's list. Null entries
        // are skipped because both objects may leave the same optional field unset.
        for (const void *block : ours)
            if (block) {
                EXPECT_EQ(theirs.end(), std::find(theirs.begin(), theirs.end(), block));
            }
        // The source's payload is released through the row's own release slot. The target is then
        // told again to show that it no longer depends on anything the source owned.
        get_kind_row(c.kind)->release_payload(source);
        EXPECT_EQ(expected, c.tell(target));
        free_object_list(&list, nullptr, nullptr);
    }
}

// Members and bound variables point back to one container or calculator: a
// copy leaves every link where it was.
TEST(KindTableTest, PayloadCopiesLeaveMembershipLinksAlone) {
    ObjectList *list = create_object_list();
    ASSERT_NE(nullptr, list);
    // Each container gets a member of its own before the copy, so the test can see whether the
    // copy moved, merged or kept the membership links.
    FigureObject *source = make_test_object(list, KIND_CONTAINER), *target = make_test_object(list, KIND_CONTAINER);
    FigureObject *theirs = make_test_point(list, 0, 0), *ours = make_test_point(list, 1, 1);
    ASSERT_EQ(1, init_container_data(source));
    ASSERT_EQ(1, init_container_data(target));
    ASSERT_EQ(1, add_container_member(source, theirs));
    ASSERT_EQ(1, add_container_member(target, ours));
    ASSERT_EQ(1, copy_object_payload(target, source));
    // After the copy the target still holds exactly one member, its own point, and each point
    // still names its original container as owner.
    ASSERT_EQ(1, get_container_data(target)->member_count);
    EXPECT_EQ(ours, get_container_data(target)->members[0]);
    EXPECT_EQ(target, ours->owner_container);
    EXPECT_EQ(source, theirs->owner_container);

    FigureObject *calculator = make_test_object(list, KIND_CALCULATOR);
    FigureObject *other = make_test_object(list, KIND_CALCULATOR);
    ASSERT_EQ(1, init_calculator_data(calculator));
    ASSERT_EQ(1, init_calculator_data(other));
    FigureObject *bound = make_test_point(list, 2, 2);
    CalculatorData *data = get_calculator_data(calculator);
    // The calculator's variable array is built by hand with one bound point, and the point's back
    // link is set to match. This mirrors a binding without going through any binding function.
    data->variables = static_cast<FigureObject **>(alloc_zeroed_block(sizeof(FigureObject *)));
    data->variables[0] = bound;
    data->variable_count = 1;
    bound->calculator = calculator;
    ASSERT_EQ(1, copy_object_payload(other, calculator));
    // The other calculator ends up with no variables, and the bound point keeps its link to the
    // first calculator, so the copy takes no part in binding.
    EXPECT_EQ(0, get_calculator_data(other)->variable_count);
    EXPECT_EQ(calculator, bound->calculator);
    free_object_list(&list, nullptr, nullptr);
}

// Counts the calls to play_undefined, so the override test can tell which evaluator actually ran.
int g_played_evaluations = 0;
// Stands in as an evaluator that always answers 0. The test expects evaluate_object to still
// return 1 while the vector's defined flag becomes 0.
int play_undefined(FigureObject *) {
    ++g_played_evaluations;
    return 0;
}

// An override row stands for the kind until it is removed; the table row is
// untouched.
TEST(KindTableTest, AnOverrideRowPlaysAKindUntilRemoved) {
    // Two points one unit apart give the vector parents that evaluate successfully through the
    // table row.
    ObjectList *list = create_object_list();
    ASSERT_NE(nullptr, list);
    FigureObject *a = make_test_point(list, 0, 0), *b = make_test_point(list, 1, 0);
    FigureObject *vector = make_test_object(list, KIND_LINE_VECTOR_BY_TWO_POINTS, {a, b});

    EXPECT_EQ(1, evaluate_object(vector));
    EXPECT_EQ(1, vector->defined);  // the vector's own evaluator

    const KindRow *table_row = get_kind_row(KIND_LINE_VECTOR_BY_TWO_POINTS);
    // The override is a full copy of the table row, so only the evaluate slot differs and every
    // other slot behaves as before.
    KindRow played = *table_row;
    played.evaluate = play_undefined;
    ASSERT_EQ(1, set_kind_row_override(KIND_LINE_VECTOR_BY_TWO_POINTS, &played));
    // While the override is set, get_kind_row hands back the caller's row by address. The override
    // row must therefore outlive its use, and here it lives on the stack until it is removed.
    EXPECT_EQ(&played, get_kind_row(KIND_LINE_VECTOR_BY_TWO_POINTS));
    // The evaluated flag is cleared before each evaluation that must reach the row's evaluator
    // again.
    vector->evaluated = 0;
    g_played_evaluations = 0;
    EXPECT_EQ(1, evaluate_object(vector));
    EXPECT_EQ(0, vector->defined);
    EXPECT_EQ(1, g_played_evaluations);

    // Passing nullptr removes the override and returns 1. The table row's address comes back
    // unchanged, and the counter stays at 1, which shows the played evaluator is no longer called.
    ASSERT_EQ(1, set_kind_row_override(KIND_LINE_VECTOR_BY_TWO_POINTS, nullptr));
    EXPECT_EQ(table_row, get_kind_row(KIND_LINE_VECTOR_BY_TWO_POINTS));
    vector->evaluated = 0;
    EXPECT_EQ(1, evaluate_object(vector));
    EXPECT_EQ(1, vector->defined);
    EXPECT_EQ(1, g_played_evaluations);
    free_object_list(&list, nullptr, nullptr);
}

// The traits of every row are complete and agree with the row's own slots and
// family: a new kind fills them all in its row, nowhere else.
TEST(KindTableTest, EveryRowCarriesConsistentTraits) {
    // These families are drawn and picked as boxes. The calculator belongs to the set, which is
    // why the calculator draw-class check below has to come before the box-like one.
    const uint64_t box_like = FAMILY_BIT_TEXT | FAMILY_BIT_BUTTON | FAMILY_BIT_CALCULATOR | FAMILY_BIT_SLIDER |
                              FAMILY_BIT_MCQ;
    const struct {
        int family;
        uint64_t bit;
    } own_bits[] = {
        {FAMILY_POINT, FAMILY_BIT_POINT},   {FAMILY_LINE, FAMILY_BIT_LINE},
        {FAMILY_VECTOR, FAMILY_BIT_VECTOR}, {FAMILY_CIRCLE, FAMILY_BIT_CIRCLE},
        {FAMILY_POLYGON, FAMILY_BIT_POLYGON}, {FAMILY_NUMBER, FAMILY_BIT_NUMBER},
        {FAMILY_LOCUS, FAMILY_BIT_LOCUS},   {FAMILY_CONIC, FAMILY_BIT_CONIC},
        {FAMILY_EXPRESSION, FAMILY_BIT_EXPRESSION}, {FAMILY_MEDIA, FAMILY_BIT_MEDIA},
        {FAMILY_MODEL3, FAMILY_BIT_MODEL3}, {FAMILY_TRACE, FAMILY_BIT_TRACE},
        {FAMILY_SOLID, FAMILY_BIT_SOLID},   {FAMILY_FACET, FAMILY_BIT_FACET},
        {FAMILY_ANGLE_MARK, FAMILY_BIT_ANGLEMARK}, {FAMILY_CIRCLE_SECTOR, FAMILY_BIT_CIRCLESECTOR},
        {FAMILY_GROUP, FAMILY_BIT_GROUP},   {FAMILY_NET, FAMILY_BIT_NET},
        {FAMILY_CONTAINER, FAMILY_BIT_CONTAINER}, {FAMILY_CALCULATOR, FAMILY_BIT_CALCULATOR},
        {FAMILY_ACTION, FAMILY_BIT_ACTION}, {FAMILY_SLIDER, FAMILY_BIT_SLIDER},
        {FAMILY_MCQ, FAMILY_BIT_MCQ},
    };
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        const KindRow *row = get_kind_row(kind);
        ASSERT_NE(nullptr, row);
        const KindTraits &t = row->traits;
        EXPECT_GE(t.object_class, 0);
        // Class 81 is the highest class in the hand-written cases, and class 0 is allowed only for
        // the one kind excepted below.
        EXPECT_LE(t.object_class, 81);
        if (kind != KIND_MACRO_INSTANCE_TEXT) {
            EXPECT_GT(t.object_class, 0) << "only macro-instance texts have no class";
        }
        // Any style bit outside the five named ones fails, so a row cannot declare a style the
        // style editor does not handle.
        EXPECT_EQ(0, t.style_mask & ~(STYLE_POINT_SHAPE | STYLE_PEN_SIZE | STYLE_PEN_COLOR | STYLE_FILLED |
                                      STYLE_FILL_COLOR));
        EXPECT_TRUE(t.drag_hint == 0 || t.drag_hint == 1);
        EXPECT_NE(0u, t.families);
        EXPECT_GE(t.drawable_type, DRAWABLE_POINT);
        EXPECT_LE(t.drawable_type, DRAWABLE_NOTHING);
        // Only a kind with a shape is drawn (traces draw their stamps through their model).
        if (row->clip == clip_nothing) {
            EXPECT_EQ(DRAWABLE_NOTHING, t.drawable_type);
        }
        if (t.drawable_type == DRAWABLE_NOTHING && !(t.families & FAMILY_BIT_TRACE)) {
            EXPECT_EQ(clip_nothing, row->clip);
        }
        // The row's family and the macro instances' bit.
        if (row->family == FAMILY_MACRO) {
            // A macro-family row must carry either the macro bit or the macro-instance bit. Which
            // one is not checked here.
            EXPECT_NE(0u, t.families & (FAMILY_BIT_MACRO | FAMILY_BIT_MACRO_INSTANCE));
        }
        // For every family in own_bits, a row of that family must have the family's own bit set
        // among its traits.
        for (const auto &own : own_bits)
            if (row->family == own.family) {
                EXPECT_NE(0u, t.families & own.bit);
            }
        // The pick class and the draw order follow from the families.
        EXPECT_EQ((t.families & box_like) != 0, (t.pick_class & PICK_CLASS_BOX_LIKE) != 0);
        EXPECT_EQ((t.families & FAMILY_BIT_SOLID) != 0, (t.pick_class & PICK_CLASS_SOLID) != 0);
        EXPECT_EQ((t.families & FAMILY_BIT_MEDIA) != 0, (t.pick_class & PICK_CLASS_MEDIA) != 0);
        // The calculator is box-like too, so this branch must come first. With the order swapped,
        // a calculator row would be required to use the text-or-control draw class.
        if (t.families & FAMILY_BIT_CALCULATOR) {
            EXPECT_EQ(DRAW_CLASS_CALCULATOR, t.draw_class);
        } else if (t.families & box_like) {
            EXPECT_EQ(DRAW_CLASS_TEXT_OR_CONTROL, t.draw_class);
        }
        // The traits are what the style, pick, draw-order and drawing functions answer.
        FigureObject sample = {};
        sample.kind = kind;
        EXPECT_NE(SHAPE_NONE, t.statement.shape) << "every kind is written and read";
        EXPECT_EQ(t.statement.shape, get_figure_statement_form(kind).shape);
        EXPECT_EQ(t.object_class, get_kind_class(kind));
        EXPECT_EQ(t.drawable_type, get_drawable_type(kind));
        EXPECT_EQ(t.draw_class, get_draw_class(&sample));
        EXPECT_EQ((t.families & FAMILY_BIT_POINT) != 0, is_point_object(&sample) != 0);
        EXPECT_EQ((t.families & FAMILY_BIT_SOLID) != 0, is_solid_object(&sample) != 0);
        // Traces and groups are left out of the style-mask comparison; every other kind must
        // report through get_kind_style_mask the mask its row declares.
        if (!(t.families & (FAMILY_BIT_TRACE | FAMILY_BIT_GROUP))) {
            EXPECT_EQ(t.style_mask, get_kind_style_mask(&sample));
        }
    }
}

// What the style, family, pick, draw-order and drawing tables said of a
// sample of kinds, written out by hand.
TEST(KindTableTest, RowTraitsGiveWhatTheSideTablesGave) {
    // The four style masks most sample kinds use, named so each case line below stays readable.
    const int point = STYLE_POINT_SHAPE | STYLE_PEN_COLOR, curve = STYLE_PEN_SIZE | STYLE_PEN_COLOR,
              region = STYLE_PEN_SIZE | STYLE_PEN_COLOR | STYLE_FILLED | STYLE_FILL_COLOR,
              text = STYLE_PEN_COLOR | STYLE_FILLED | STYLE_FILL_COLOR;
    // Each case gives a kind's class, style mask, drag hint, drawable, draw class, pick class and
    // family bits, compared field by field against the row's traits.
    const struct {
        int kind;
        int object_class;
        int style_mask;
        int drag_hint;
        int drawable;
        int draw_class;
        int pick_class;
        uint64_t families;
    } cases[] = {
        {KIND_POINT_FREE, 1, point, 1, DRAWABLE_POINT, DRAW_CLASS_ORDINARY, 0, FAMILY_BIT_POINT},
        {KIND_POINT_VERTEX_OF_POLYGON, 5, point, 0, DRAWABLE_POINT, DRAW_CLASS_ORDINARY, 0, FAMILY_BIT_POINT},
        {KIND_LINE_EDGE_OF_POLYGON, 15, curve, 0, DRAWABLE_LINE, DRAW_CLASS_ORDINARY, PICK_CLASS_THROUGH_PARTS,
         FAMILY_BIT_LINE},
        {KIND_LINE_VECTOR_BUILT, 19, curve, 0, DRAWABLE_VECTOR, DRAW_CLASS_ORDINARY, 0,
         FAMILY_BIT_LINE | FAMILY_BIT_VECTOR},
        {KIND_CIRCLE_BY_CENTER_AND_RADIUS, 20, region, 1, DRAWABLE_CIRCLE, DRAW_CLASS_ORDINARY, 0, FAMILY_BIT_CIRCLE},
        {KIND_CIRCLE_ARC_BUILT, 25, curve, 0, DRAWABLE_CIRCLE, DRAW_CLASS_ORDINARY, 0,
         FAMILY_BIT_CIRCLE | FAMILY_BIT_ARC},
        {KIND_NUMBER_FREE, 36, 0, 0, DRAWABLE_NOTHING, DRAW_CLASS_ORDINARY, 0, FAMILY_BIT_NUMBER},
        {KIND_MACRO_INSTANCE_VECTOR, 19, curve, 0, DRAWABLE_VECTOR, DRAW_CLASS_ORDINARY, 0,
         FAMILY_BIT_LINE | FAMILY_BIT_VECTOR | FAMILY_BIT_MACRO_INSTANCE},
        {KIND_MACRO_INSTANCE_TEXT, 0, text, 0, DRAWABLE_TEXT, DRAW_CLASS_TEXT_OR_CONTROL, PICK_CLASS_BOX_LIKE,
         FAMILY_BIT_TEXT | FAMILY_BIT_MACRO_INSTANCE},
        {KIND_MACRO_INSTANCE_TRACE, 69, 0, 0, DRAWABLE_NOTHING, DRAW_CLASS_TRACE, 0,
         FAMILY_BIT_TRACE | FAMILY_BIT_MACRO_INSTANCE},
        {KIND_MACRO_INSTANCE_PRISM, 46, 0, 0, DRAWABLE_SOLID, DRAW_CLASS_ORDINARY,
         PICK_CLASS_SOLID | PICK_CLASS_THROUGH_PARTS,
         FAMILY_BIT_MACRO_INSTANCE | FAMILY_BIT_POLYHEDRON | FAMILY_BIT_PRISM | FAMILY_BIT_SOLID},
        {KIND_MACRO_INSTANCE_SPHERE, 56, STYLE_FILL_COLOR, 0, DRAWABLE_SPHERE, DRAW_CLASS_ORDINARY, PICK_CLASS_SOLID,
         FAMILY_BIT_MACRO_INSTANCE | FAMILY_BIT_SPHERE | FAMILY_BIT_SOLID},
        {KIND_TEXT_FREE_TEXT_ZONE, 40, text, 1, DRAWABLE_TEXT, DRAW_CLASS_TEXT_OR_CONTROL, PICK_CLASS_BOX_LIKE,
         FAMILY_BIT_TEXT | FAMILY_BIT_TEXT_ZONE},
        {KIND_BUTTON_ICON, 43, 0, 0, DRAWABLE_ICON_BUTTON, DRAW_CLASS_TEXT_OR_CONTROL, PICK_CLASS_BOX_LIKE,
         FAMILY_BIT_BUTTON},
        {KIND_MEDIA_FREE, 65, STYLE_FILLED | STYLE_FILL_COLOR, 1, DRAWABLE_IMAGE, DRAW_CLASS_ORDINARY,
         PICK_CLASS_MEDIA, FAMILY_BIT_MEDIA},
        {KIND_MODEL3_FREE, 75, STYLE_FILL_COLOR, 1, DRAWABLE_MODEL, DRAW_CLASS_ORDINARY, PICK_CLASS_SOLID,
         FAMILY_BIT_MODEL3 | FAMILY_BIT_SOLID},
        {KIND_TRACE_BUILT, 69, 0, 0, DRAWABLE_NOTHING, DRAW_CLASS_TRACE, 0, FAMILY_BIT_TRACE},
        {KIND_FACET_OF_NET, 61, STYLE_PEN_SIZE | STYLE_PEN_COLOR | STYLE_FILL_COLOR, 1, DRAWABLE_FACET,
         DRAW_CLASS_ORDINARY, PICK_CLASS_SOLID, FAMILY_BIT_FACET | FAMILY_BIT_SOLID},
        {KIND_ANGLEMARK_BUILT, 71, curve, 0, DRAWABLE_CIRCLE, DRAW_CLASS_ORDINARY, 0, FAMILY_BIT_ANGLEMARK},
        {KIND_GROUP, 57, 0, 0, DRAWABLE_POLYGON, DRAW_CLASS_GROUP, PICK_CLASS_GROUP, FAMILY_BIT_GROUP},
        {KIND_NET_FREE, 58, 0, 0, DRAWABLE_SOLID, DRAW_CLASS_ORDINARY, PICK_CLASS_SOLID | PICK_CLASS_THROUGH_PARTS,
         FAMILY_BIT_NET | FAMILY_BIT_SOLID},
        {KIND_CONTAINER, 78, region, 0, DRAWABLE_CONTAINER, DRAW_CLASS_ORDINARY, 0, FAMILY_BIT_CONTAINER},
        {KIND_CALCULATOR, 79, 0, 0, DRAWABLE_CALCULATOR, DRAW_CLASS_CALCULATOR, PICK_CLASS_BOX_LIKE,
         FAMILY_BIT_CALCULATOR},
        {KIND_ACTION, 80, 0, 0, DRAWABLE_NOTHING, DRAW_CLASS_ORDINARY, 0, FAMILY_BIT_ACTION},
        {KIND_SLIDER, 44, text, 1, DRAWABLE_SLIDER, DRAW_CLASS_TEXT_OR_CONTROL, PICK_CLASS_BOX_LIKE,
         FAMILY_BIT_NUMBER | FAMILY_BIT_SLIDER},
        {KIND_MCQ, 81, text, 1, DRAWABLE_MCQ, DRAW_CLASS_TEXT_OR_CONTROL, PICK_CLASS_BOX_LIKE, FAMILY_BIT_MCQ},
    };
    // Every field is compared exactly, so a row that gains or loses a single family bit or pick
    // bit fails under its own kind number.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const KindTraits &t = get_kind_row(c.kind)->traits;
        EXPECT_EQ(c.object_class, t.object_class);
        EXPECT_EQ(c.style_mask, t.style_mask);
        EXPECT_EQ(c.drag_hint, t.drag_hint);
        EXPECT_EQ(c.drawable, t.drawable_type);
        EXPECT_EQ(c.draw_class, t.draw_class);
        EXPECT_EQ(c.pick_class, t.pick_class);
        EXPECT_EQ(c.families, t.families);
    }
    // A sample of statement shapes with their parent counts. Only the point-on, five-point conic,
    // attached model and action shapes expect a nonzero count here.
    const struct {
        int kind;
        int shape;
        int parent_count;
    } statements[] = {
        {KIND_POINT_ON, SHAPE_POINT_ON, 1},         {KIND_CONIC_BY_FIVE_POINTS, SHAPE_PARENTS, 5},
        {KIND_POLYGON_BY_N_POINTS, SHAPE_ALL_PARENTS, 0}, {KIND_MACRO_INSTANCE_CONE, SHAPE_COUNTED, 0},
        {KIND_NUMBER_BUILT, SHAPE_BUILT, 0},        {KIND_MODEL3_ATTACHED, SHAPE_ATTACHED_MODEL, 1},
        {KIND_CALCULATOR, SHAPE_FREE_POSITION, 0}, {KIND_ACTION, SHAPE_ACTION, 1},
    };
    for (const auto &c : statements) {
        SCOPED_TRACE(c.kind);
        FigureStatementForm form = get_figure_statement_form(c.kind);
        EXPECT_EQ(c.shape, form.shape);
        EXPECT_EQ(c.parent_count, form.parent_count);
    }
    // Out-of-range kinds give neutral answers rather than failing: no shape, class 0, and nothing
    // to draw.
    EXPECT_EQ(SHAPE_NONE, get_figure_statement_form(0).shape);
    EXPECT_EQ(0, get_kind_class(0));
    EXPECT_EQ(DRAWABLE_NOTHING, get_drawable_type(OBJECT_KIND_COUNT + 1));
}

// The habits agree with the statement shapes and the families: a keyword for
// every kind written with its own keyword, a builder for the shapes the
// reader builds through the row, an own position for every framed kind.
TEST(KindTableTest, EveryRowCarriesConsistentHabits) {
    // Checks every row's habits: the three function slots are set, keywords exist exactly for the
    // kinds not written through a build code, keywords read back to the right kind, and the build,
    // frame, number-store and behaviour flags agree with shapes and families.
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        const KindRow *row = get_kind_row(kind);
        ASSERT_NE(nullptr, row);
        const KindHabits &h = row->habits;
        ASSERT_NE(nullptr, h.shift_position);
        ASSERT_NE(nullptr, h.store_number);
        ASSERT_NE(nullptr, h.build_statement);
        const int shape = row->traits.statement.shape;
        // Built kinds take the keyword of their build code.
        EXPECT_EQ(shape != SHAPE_BUILT, h.keyword.name != nullptr);
        // Names come in long and short pairs, and so do aliases. A long name without its short
        // form, or the other way round, fails.
        EXPECT_EQ(h.keyword.name != nullptr, h.keyword.short_name != nullptr);
        EXPECT_EQ(h.keyword.alias != nullptr, h.keyword.short_alias != nullptr);
        if (h.keyword.name) {
            EXPECT_EQ('k', h.keyword.short_name[0]);
            EXPECT_STREQ(h.keyword.name, get_figure_keyword(0, kind, 0));
            EXPECT_STREQ(h.keyword.short_name, get_figure_keyword(0, kind, 1));
            // Macro instances share one keyword, read as the first of them.
            const int read_as = is_macro_instance_kind(kind) ? KIND_MACRO_INSTANCE_POINT : kind;
            for (const char *name : {h.keyword.name, h.keyword.short_name, h.keyword.alias, h.keyword.short_alias}) {
                if (!name) continue;
                int found = -1, code = -1;
                // Each name and alias must be found, must read back to the expected kind, and must
                // report build code 0, since these are kind keywords and not build-code keywords.
                ASSERT_EQ(1, find_figure_keyword(name, &found, &code)) << name;
                EXPECT_EQ(read_as, found) << name;
                EXPECT_EQ(0, code) << name;
            }
        } else {
            EXPECT_EQ(nullptr, get_figure_keyword(0, kind, 0));
        }
        // Only these four shapes are read through the row's build routine. Every other shape must
        // keep build_nothing, and every one of these four must replace it.
        const bool built_through_row = shape == SHAPE_PARENTS || shape == SHAPE_INDEXED ||
                                       shape == SHAPE_BOX_TEXT || shape == SHAPE_GLUED_TEXT;
        EXPECT_EQ(built_through_row, h.build_statement != build_nothing);
        // Any framed kind must have a real shift routine, since a frame needs a position that can
        // be moved.
        if (h.frame != KIND_FRAME_NONE) {
            EXPECT_NE(shift_nothing, h.shift_position) << "a frame has a position";
        }
        if (h.store_number != store_number_nothing) {
            EXPECT_NE(0u, row->traits.families & FAMILY_BIT_NUMBER);
        }
        // Texts and buttons move themselves and are chosen as movable.
        if (row->traits.families & (FAMILY_BIT_TEXT | FAMILY_BIT_BUTTON)) {
            EXPECT_NE(0, h.behaviour & KIND_MOVES_ITSELF);
            EXPECT_NE(0, h.behaviour & KIND_CHOSEN_AS_MOVABLE);
        }
        // Being locked for editing at creation implies being locked for moving. The text-zone case
        // below has the move lock alone, which this rule allows.
        if (h.behaviour & KIND_EDIT_LOCKED_AT_CREATION) {
            EXPECT_NE(0, h.behaviour & KIND_MOVE_LOCKED_AT_CREATION);
        }
    }
}

// What the switches on the kind said of a sample of kinds, written out by hand.
TEST(KindTableTest, RowHabitsGiveWhatTheSwitchesGave) {
    // Short names for the behaviour flags. locked combines the move and edit locks, as most
    // interactive kinds carry both.
    const int screen = KIND_SCREEN_ALIGNED, aligns = KIND_ALIGNS_GLUED_TEXT, own = KIND_OWN_COMMAND,
              locked = KIND_MOVE_LOCKED_AT_CREATION | KIND_EDIT_LOCKED_AT_CREATION, chosen = KIND_CHOSEN_AS_MOVABLE,
              box = KIND_VALUE_BOX, moves = KIND_MOVES_ITSELF;
    // Each case gives the expected keyword, short keyword, alias, exact behaviour flags, frame,
    // and whether the shift, number-store and build slots are real routines or the placeholder
    // ones.
    const struct {
        int kind;
        const char *keyword;
        const char *short_keyword;
        const char *alias;
        int behaviour;
        int frame;
        bool shifts;
        bool stores;
        bool builds;
    } cases[] = {
        {KIND_POINT_FREE, "create_freepoint", "k00", nullptr, chosen | moves, KIND_FRAME_NONE, true, false, false},
        {KIND_POINT_ON, "create_pointon", "k05", nullptr, chosen, KIND_FRAME_NONE, false, false, false},
        {KIND_POINT_IN, "create_pointin", "k06", nullptr, chosen | moves, KIND_FRAME_NONE, false, false, false},
        {KIND_POINT_VERTEX_OF_CIRCLE_SECTOR, "create_vertex_circlesector", "k03", nullptr, 0, KIND_FRAME_NONE, false,
         false, true},
        {KIND_POINT_BUILT, nullptr, nullptr, nullptr, 0, KIND_FRAME_NONE, false, false, false},
        {KIND_LINE_BY_POINT_AND_DIRECTION, "create_line1pt", "k10", nullptr, 0, KIND_FRAME_NONE, false, false, false},
        {KIND_CONIC_BY_FIVE_POINTS, "create_conic5pts", "k30", nullptr, 0, KIND_FRAME_NONE, false, false, true},
        {KIND_NUMBER_FREE, "create_freenumber", "k26", nullptr, aligns, KIND_FRAME_NONE, false, true, false},
        {KIND_NUMBER_FREE_SYMBOLIC, "create_freesymbolicnumber", "k55", nullptr, aligns, KIND_FRAME_NONE, false, true,
         false},
        {KIND_NUMBER_BUILT, nullptr, nullptr, nullptr, 0, KIND_FRAME_NONE, false, false, false},
        {KIND_MACRO, "create_macro", "k27", nullptr, own, KIND_FRAME_NONE, false, false, false},
        {KIND_MACRO_INSTANCE_NUMBER, "create_macroinst", "kmi", nullptr, 0, KIND_FRAME_NONE, false, false, false},
        {KIND_MACRO_INSTANCE_TEXT, "create_macroinst", "kmi", nullptr, chosen | moves, KIND_FRAME_NONE, false, false,
         false},
        {KIND_MACRO_INSTANCE_MEDIA, "create_macroinst", "kmi", nullptr, locked, KIND_FRAME_NONE, false, false, false},
        {KIND_EXPRESSION, "create_expression", "k28", nullptr, aligns, KIND_FRAME_NONE, false, false, false},
        {KIND_TEXT_FREE, "create_freetext", "k34", nullptr, screen | locked | chosen | box | moves,
         KIND_FRAME_AT_CORNER, true, false, true},
        {KIND_TEXT_FREE_TEXT_ZONE, "create_freetext_zone", "k58", nullptr,
         screen | KIND_MOVE_LOCKED_AT_CREATION | chosen | box | moves, KIND_FRAME_AT_CORNER, true, false, true},
        {KIND_TEXT_GLUE, "create_gluetext", "k35", nullptr, chosen | moves, KIND_FRAME_AT_CORNER, true, false, true},
        {KIND_BUTTON_ICON, "create_button_icon", "k39", nullptr, screen | own | locked | chosen | moves,
         KIND_FRAME_AT_CORNER, true, false, true},
        {KIND_MEDIA_FREE, "create_freemedia", "k43", nullptr, locked | chosen | moves, KIND_FRAME_CENTRED, true, false,
         true},
        {KIND_MEDIA_ATTACHED, "create_attachedmedia", "k44", nullptr, locked, KIND_FRAME_NONE, false, false, false},
        {KIND_MODEL3_FREE, "create_freemodel3", "k49", nullptr, chosen | moves, KIND_FRAME_CENTRED, true, false,
         false},
        {KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, "create_prism_pg_nb", "kz0", "create_zprism", 0,
         KIND_FRAME_NONE, false, false, true},
        {KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS, "create_reg_polyhedron_2pts", "kz2", nullptr, 0, KIND_FRAME_NONE,
         false, false, false},
        {KIND_FACET_OF_NET, "create_facet_net", "k47", nullptr, 0, KIND_FRAME_NONE, false, false, true},
        {KIND_NET_FREE, "create_freenet", "k42", nullptr, moves, KIND_FRAME_NONE, true, false, false},
        {KIND_CONTAINER, "create_container", "k41", nullptr, locked | chosen | moves, KIND_FRAME_HANGING, true, false,
         false},
        {KIND_CALCULATOR, "create_calculator", "k53", nullptr, screen | own | moves, KIND_FRAME_NONE, false, false,
         false},
        {KIND_ACTION, "create_action", "k54", nullptr, own, KIND_FRAME_NONE, false, false, false},
        {KIND_SLIDER, "create_freeslider", "k56", nullptr, screen | aligns | own | locked | chosen | box | moves,
         KIND_FRAME_HANGING, true, true, false},
        {KIND_MCQ, "create_freemcq", "k57", "create_freeqcm", screen | aligns | own | locked | chosen | box | moves,
         KIND_FRAME_HANGING, true, false, false},
    };
    // The behaviour flags are compared as a whole value, so an extra or a missing flag on any
    // sampled kind fails.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const KindHabits &h = get_kind_row(c.kind)->habits;
        EXPECT_STREQ(c.keyword, h.keyword.name);
        EXPECT_STREQ(c.short_keyword, h.keyword.short_name);
        EXPECT_STREQ(c.alias, h.keyword.alias);
        EXPECT_EQ(c.behaviour, h.behaviour);
        EXPECT_EQ(c.frame, h.frame);
        EXPECT_EQ(c.shifts, h.shift_position != shift_nothing);
        EXPECT_EQ(c.stores, h.store_number != store_number_nothing);
        EXPECT_EQ(c.builds, h.build_statement != build_nothing);
    }
    // The keywords that are not a kind's: statements and build codes.
    const struct {
        const char *name;
        int kind;
        int build_code;
    } others[] = {
        {"kat", STATEMENT_SET_ATTRIBUTES, 0},
        {"set_c_properties", STATEMENT_SET_C_PROPERTIES, 0},
        {"kpt04b", KIND_POINT_BUILT, BUILD_POINT_BUILT_TRANSLATE_BY_VECTOR},
        {"create_nb_copy", KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_COPY_OF_NUMBER},
        {"kzD", KIND_SPHERE_BY_POINT_AND_A_NUMBER, 0},
    };
    for (const auto &c : others) {
        SCOPED_TRACE(c.name);
        int kind = -1, code = -1;
        ASSERT_EQ(1, find_figure_keyword(c.name, &kind, &code));
        EXPECT_EQ(c.kind, kind);
        EXPECT_EQ(c.build_code, code);
    }
    // Asking with a build code gives that code's own keyword. Asking for a build code together
    // with a kind it does not belong to gives nullptr.
    EXPECT_STREQ("create_pt_transl_v", get_figure_keyword(BUILD_POINT_BUILT_TRANSLATE_BY_VECTOR, KIND_POINT_BUILT, 0));
    EXPECT_STREQ("klk", get_figure_keyword(0, STATEMENT_SET_LINKS, 1));
    EXPECT_EQ(nullptr, get_figure_keyword(BUILD_POINT_BUILT_ROTATE, KIND_POINT_FREE, 0));
}

}  // namespace
