// Text layout through a fake host text engine (10 px per character, 20 px
// per line): the host wrappers and their fallbacks, the cache, fitting,
// references and their values, drawing, fonts and measuring, and in-place
// editing of texts, numbers shown by texts and expressions.
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/graph/kind_rows.h"
#include "support/kind_overrides.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/text_editing.h"
#include "core/objects/expression_objects.h"
#include "core/objects/number_objects.h"
#include "core/objects/rich_text.h"
#include "core/model/text_layout.h"
#include "core/objects/text_payloads.h"
#include "core/render/drawing_bridge.h"

#include "support/fake_text_metrics.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string.h>
#include <string>
#include <vector>

namespace {

// 1 cm is 40 px; the page origin sits at (100, 500) px, y grows downwards.
const double PX = 40.0;
// With these values pixel_x(1) is 100 + 40 = 140 px and pixel_y(2) is 500 - 80 = 420 px. The
// expected boxes below are built from those two numbers.
const double ORIGIN_X = 100.0, ORIGIN_Y = 500.0;

// Stands in as the evaluate entry of the overridden kind rows. It reports every glued text and
// text zone as defined without looking at the object or its parents.
int always_defined(FigureObject *) { return 1; }

// What the figure's rich-text drawing slot received.
struct DrawnText {
    // The drawn string, or "" when the rich text holds none, so records compare as std::string.
    std::string text;
    // The box handed to the slot, in pixels.
    double x, y, width, height;
    // One entry per "FC" run whose colour could be read, as four integers compared against 0–255
    // values below.
    std::vector<std::vector<int>> fore_colours;
    // Set when any "BBC" run is present; a plain string gets one only when its style is filled.
    bool box_colour;
    // Counts "Val" runs, so a redraw can show that value runs were replaced rather than appended.
    int value_runs;
};
// Every call of the drawing slot appends here. SetUp and several loops clear it, so indexes count
// draws from that point.
std::vector<DrawnText> g_drawn;

// Installed as DRAW_SLOT_RICH_TEXT through reinterpret_cast. It copies the string and decoded run
// data into a DrawnText instead of keeping the RichText pointer, then reports success for every
// call.
int record_drawn_text(CoreView *, RichText *const *text, double x, double y, double width, double height,
                      const StyleAttributes *) {
    DrawnText drawn = {(*text)->text ? (*text)->text : "", x, y, width, height, {}, false, 0};
    // Runs form a singly linked list through next; every run is visited, so repeated keys are all
    // counted.
    for (const TextRun *run = (*text)->runs; run; run = run->next) {
        int rgba[4];
        // A colour run whose value cannot be read is skipped rather than recorded as zeros.
        if (strcmp(run->key, "FC") == 0 && read_color_run(run, rgba))
            drawn.fore_colours.push_back({rgba[0], rgba[1], rgba[2], rgba[3]});
        if (strcmp(run->key, "BBC") == 0) drawn.box_colour = true;
        if (strcmp(run->key, "Val") == 0) ++drawn.value_runs;
    }
    g_drawn.push_back(drawn);
    return 1;
}

// Face and size reported by give_default_font. SetUp resets them to null and 0, so a test that
// never sets them sees the figure fall back to its built-in default.
const char *g_font_face = nullptr;
double g_font_size = 0;
// Registered as the figure's get_default_font service. It hands out the globals as they are and
// always returns 1, so invalid faces or sizes reach the code under test unfiltered.
int give_default_font(Figure *, const char **out_name, double *out_size) {
    *out_name = g_font_face;
    *out_size = g_font_size;
    return 1;
}

// Each test gets a fresh figure at zoom 1 and 40 px per cm, wired to the fake host's slot table.
// Glued texts and text zones evaluate as defined.
class TextLayoutTest : public ::testing::Test {
protected:
    // Order matters: the figure must exist before its scale, origin and services are set. The fake
    // slots must be installed in host.table before the figure is pointed at that table.
    void SetUp() override {
        g_drawn.clear();
        g_font_face = nullptr;
        g_font_size = 0;
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        figure->zoom = 1;
        figure->pixels_per_cm_x = figure->pixels_per_cm_y = PX;
        set_figure_origin(figure, (int)ORIGIN_X, (int)ORIGIN_Y);
        // The figure keeps a pointer into host, which is a fixture member, so the table lives as
        // long as the figure.
        install_fake_text_slots(&host);
        figure->text_editor = &host.table;
        // Zero-initialised so that only the default-font entry is set; every other service stays
        // empty.
        FigureServiceCallbacks services = {};
        services.get_default_font = give_default_font;
        set_figure_service_callbacks(&services, figure);
        // Glued texts and text zones are played as defined.
        for (int kind : {KIND_TEXT_GLUE, KIND_TEXT_FREE_TEXT_ZONE}) {
            // The row is copied into the fixture's rows array and only evaluate is replaced. The
            // override pointer therefore stays valid until TearDown removes it.
            rows[kind] = *get_kind_row(kind);
            rows[kind].evaluate = always_defined;
            set_kind_row_override(kind, &rows[kind]);
        }
    }
    // Undoes SetUp in reverse: overrides first, then any open edit is ended while the host still
    // exists, then the editor is detached before the figure is freed.
    void TearDown() override {
        for (int kind : {KIND_TEXT_GLUE, KIND_TEXT_FREE_TEXT_ZONE}) set_kind_row_override(kind, nullptr);
        // A non-null notifier means the fake still holds an open edit and its closure.
        if (host.notifier) fake_end_edit(&host.table);  // the view goes with its editor
        figure->text_editor = nullptr;
        free_figure(&figure);
    }

    // Creates an object in the figure's object graph with 512 spare bytes past FigureObject. The
    // parents go in as a count and a pointer, with null for none. layout_fresh is cleared so the
    // next preparation lays the object out.
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}) {
        FigureObject *object = create_figure_object(figure->objects, kind, sizeof(FigureObject) + 512,
                                                    (int)parents.size(), parents.empty() ? nullptr : parents.data());
        // EXPECT rather than ASSERT because this helper returns a value, and gtest's ASSERT macros
        // only work in void functions.
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure);
        // Text zones carry extra zone data that must be initialised before their content is set.
        if (kind == KIND_TEXT_FREE_TEXT_ZONE) init_text_zone_data(object);
        object->layout_fresh = 0;
        return object;
    }
    // Position, width and height are in cm. The content is stored last, after the box is in place.
    FigureObject *make_text(int kind, const char *markup, double x, double y, double width, double height,
                            std::vector<FigureObject *> parents = {}) {
        FigureObject *text = make(kind, parents);
        TextData *data = get_text_data(text);
        data->position = Point2D{x, y};
        data->width = width;
        data->height = height;
        // change_text_content only stores the markup; the cached rich text is left alone until
        // marked stale.
        EXPECT_EQ(1, change_text_content(text, markup));
        return text;
    }
    // The NumberValue holds the value, the state and the unit class, with the remaining fields
    // zero. The edit tests set the fourth field to 1 and read it back as cm_power.
    FigureObject *make_number(double value, int unit_class = UNIT_CLASS_LENGTH_TIME) {
        FigureObject *number = make(KIND_NUMBER_FREE);
        NumberValue v = {value, NUMBER_DEFINED, unit_class, 0, 0, 0, 0};
        store_free_number_value(number, &v);
        return number;
    }
    // A built number takes its kind of value from the build code, which decides its display
    // decimals.
    FigureObject *make_built_number(int build_code, std::vector<FigureObject *> parents = {}) {
        FigureObject *number = make(KIND_NUMBER_BUILT, parents);
        store_number_build_code(number, build_code);
        return number;
    }
    // Returns the link slot that a "<REF ref=\"slot\">" element must name. Clearing layout_fresh
    // forces the next preparation to look at the new link.
    int link(FigureObject *text, FigureObject *target) {
        int slot = 0;
        EXPECT_EQ(LINK_ADDED, add_object_link(text, target, &slot));
        text->layout_fresh = 0;
        return slot;
    }
    // A null markup reads as "(none)", so tests can compare every case as strings.
    std::string markup_of(FigureObject *text) {
        const char *markup = get_text_data(text)->markup;
        return markup ? markup : "(none)";
    }
    // A text with the pixel origin of its box at (ORIGIN_X, ORIGIN_Y).
    static double pixel_x(double cm) { return ORIGIN_X + PX * cm; }
    // Y is subtracted because cm grow upwards while pixels grow downwards; for example pixel_y(3)
    // = 500 - 120 = 380.
    static double pixel_y(double cm) { return ORIGIN_Y - PX * cm; }

    Figure *figure = nullptr;
    FakeTextHost host;
    // One row per kind, indexed by kind number, hence the extra entry. Only the two overridden
    // kinds are filled.
    KindRow rows[OBJECT_KIND_COUNT + 1];
};

// ---------------------------------------------------------------------------
// Host wrappers.

TEST_F(TextLayoutTest, WrappersFallBackWithoutATableOrASlot) {
    // Without a table, or with a table whose slots are all null, every wrapper reports 0.
    // Measuring then falls back to HOST_TEXT_WIDTH and HOST_TEXT_HEIGHT, and fitting returns the
    // requested 77 × 33 unchanged.
    RichText *text = create_rich_text();
    ASSERT_EQ(1, parse_rich_text_markup(text, "abc"));
    TextEditorRect rect = {1, 2, 30, 20};
    Point2D point = {15, 5};
    TextEditorCallbacks empty = {};
    // Both the null table and an all-empty table must take the same fallbacks.
    for (TextEditorCallbacks *table : {(TextEditorCallbacks *)nullptr, &empty}) {
        SCOPED_TRACE(table ? "empty table" : "no table");
        double size[2] = {-1, -1};
        EXPECT_EQ(0, host_measure_rich_text(table, text, 0, 1, size));
        EXPECT_EQ(HOST_TEXT_WIDTH, size[0]);
        EXPECT_EQ(HOST_TEXT_HEIGHT, size[1]);
        EXPECT_EQ(0, host_rich_text_index_at(table, &rect, text, &point));
        EXPECT_EQ(0, host_draw_rich_text(table, &rect, text, 1, 1));
        TextEditNotifier notifier = {};
        EXPECT_EQ(0, host_begin_text_edit(table, text, &rect, &notifier));
        double fitted[2] = {0, 0};
        EXPECT_EQ(0, host_fit_text_edit_box(fitted, table, text, 77, 33));
        EXPECT_EQ(77, fitted[0]);
        EXPECT_EQ(33, fitted[1]);
    }
    // Reading back with no table still returns 0.
    EXPECT_EQ(0, host_read_edited_text(text, nullptr));
    EXPECT_EQ(nullptr, get_rich_text_string(text));  // cleared all the same
    free_rich_text(text);
}

TEST_F(TextLayoutTest, WrappersPassTheirArgumentsToTheSlots) {
    // With the fake's 10 px per character and 20 px per line, "ab<br/>cde" at scale 2 measures 3 ×
    // 10 × 2 = 60 wide and 2 × 20 × 2 = 80 high.
    RichText *text = create_rich_text();
    ASSERT_EQ(1, parse_rich_text_markup(text, "ab<br/>cde"));
    TextEditorRect rect = {1, 2, 100, 40};
    double size[2];
    EXPECT_EQ(1, host_measure_rich_text(&host.table, text, 0, 2, size));
    EXPECT_EQ(60, size[0]);
    EXPECT_EQ(80, size[1]);
    // With a wrap width of 20 px only two characters fit a line, so "ab", "cd" and "e" take 3
    // lines, which is 60 px.
    EXPECT_EQ(1, host_measure_rich_text(&host.table, text, 20, 1, size));  // wraps at 2 characters
    EXPECT_EQ(20, size[0]);
    EXPECT_EQ(60, size[1]);
    // on_d falls on the second line, second column. beside lies far right of any line, where the
    // index slot answers -1.
    Point2D on_d = {15, 25}, beside = {500, 5};
    EXPECT_EQ(4, host_rich_text_index_at(&host.table, &rect, text, &on_d));  // a, b, line feed, c, d
    EXPECT_EQ(-1, host_rich_text_index_at(&host.table, &rect, text, &beside));
    EXPECT_EQ(1, host_draw_rich_text(&host.table, &rect, text, 2, 3));
    host.stored_markup = "<B>x</B>";
    // The fake's read slot parses host.stored_markup into the text, so the bold markup becomes the
    // plain string "x".
    EXPECT_EQ(1, host_read_edited_text(text, &host.table));
    EXPECT_STREQ("x", get_rich_text_string(text));
    double fitted[2];
    // The text is now "x", so a 50 px wide box keeps its width and needs one 20 px line.
    EXPECT_EQ(1, host_fit_text_edit_box(fitted, &host.table, text, 50, 10));
    EXPECT_EQ(50, fitted[0]);
    EXPECT_EQ(20, fitted[1]);
    // The seven calls are two measures, two index lookups, one draw, one read and one fit. Index 4
    // is the draw, carrying the rect and then the two draw arguments.
    ASSERT_EQ(7u, host.calls.size());
    EXPECT_EQ((std::vector<double>{0, 2}), host.calls[0].numbers);
    EXPECT_EQ((std::vector<double>{1, 2, 100, 40, 2, 3}), host.calls[4].numbers);
    EXPECT_EQ("", host.calls[5].text);  // the store slot gets a cleared text
    free_rich_text(text);
}

// ---------------------------------------------------------------------------
// Fitting and the cache.

TEST_F(TextLayoutTest, FittingMeasuresTheTextAndKeepsTheUpperEdge) {
    struct Case {
        const char *markup;
        double width_px, height_px;
    } cases[] = {
        {"abc", 30, 20},
        {"<B>ab</B><br/>cdef", 40, 40},
        {"ab<wr/>cd<wr/>e", 20, 60},
        {"Tom &amp; Jerry", 110, 20},
        {"\xC3\xA9t\xC3\xA9", 30, 20},
    };
    // Each case starts from a 5 × 3 cm box at (1, 2). Fitting replaces the box by the measured
    // size. For "abc" that is 30 × 20 px, so 0.75 × 0.5 cm, with y moved to 5 - 0.5 = 4.5.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        FigureObject *text = make_text(KIND_TEXT_FREE, c.markup, 1, 2, 5, 3);
        host.calls.clear();
        // "Tom &amp; Jerry" measures as 11 characters, the entity counting once. The UTF-8 "été"
        // measures as 3 characters, not 5 bytes.
        EXPECT_EQ(1, fit_text_object_box(text, figure));
        const TextData *data = get_text_data(text);
        EXPECT_DOUBLE_EQ(c.width_px / PX, data->width);
        EXPECT_DOUBLE_EQ(c.height_px / PX, data->height);
        EXPECT_DOUBLE_EQ(2 + 3 - c.height_px / PX, data->position.y);  // top stays at 5
        EXPECT_EQ(1, data->position.x);
        ASSERT_EQ(1u, host.calls.size());
        // One measure call, with no wrap width and scale 1.
        EXPECT_EQ((std::vector<double>{0, 1}), host.calls[0].numbers);  // unwrapped, scale 1
    }
}

TEST_F(TextLayoutTest, FittingWithoutAHostTakesTheFallbackAndTextZonesKeepTheirBox) {
    // A text zone keeps the box it was given however long its content is, and fitting it asks
    // nothing of the host.
    FigureObject *zone = make_text(KIND_TEXT_FREE_TEXT_ZONE, "abcdef", 1, 2, 5, 3);
    EXPECT_EQ(1, fit_text_object_box(zone, figure));
    EXPECT_EQ(5, get_text_data(zone)->width);
    EXPECT_EQ(3, get_text_data(zone)->height);
    EXPECT_TRUE(host.calls.empty());

    // With no editor table, fitting a free text falls back to the wrapper's default size rather
    // than failing.
    figure->text_editor = nullptr;
    FigureObject *text = make_text(KIND_TEXT_FREE, "abc", 1, 2, 5, 3);
    EXPECT_EQ(1, fit_text_object_box(text, figure));
    EXPECT_DOUBLE_EQ(HOST_TEXT_WIDTH / PX, get_text_data(text)->width);
    EXPECT_DOUBLE_EQ(HOST_TEXT_HEIGHT / PX, get_text_data(text)->height);
}

TEST_F(TextLayoutTest, TheCacheIsParsedAgainOnlyWhenStale) {
    // The first call parses and caches; a second call returns the very same RichText.
    FigureObject *text = make_text(KIND_TEXT_FREE, "<I>one</I>", 0, 0, 1, 1);
    RichText *first = get_cached_rich_text(figure, text);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("one", get_rich_text_string(first));
    EXPECT_EQ(first, get_cached_rich_text(figure, text));

    // Changing the content leaves the cache alone until the text is marked stale.
    ASSERT_EQ(1, change_text_content(text, "two"));
    EXPECT_STREQ("one", get_rich_text_string(get_cached_rich_text(figure, text)));  // not yet stale
    ASSERT_EQ(1, mark_text_cache_stale(figure, text));
    EXPECT_STREQ("two", get_rich_text_string(get_cached_rich_text(figure, text)));
    // read_text_object_string returns a block the caller must free with release_block.
    char *plain = read_text_object_string(figure, 0, text);
    EXPECT_STREQ("two", plain);
    release_block(plain);
    EXPECT_EQ(0, is_text_object_empty(figure, text));

    // Damaged markup shows empty; its stored content stays as it was.
    ASSERT_EQ(1, change_text_content(text, "<B broken"));
    mark_text_cache_stale(figure, text);
    RichText *damaged = get_cached_rich_text(figure, text);
    ASSERT_NE(nullptr, damaged);
    EXPECT_EQ(nullptr, get_rich_text_string(damaged));
    EXPECT_EQ(1, is_text_object_empty(figure, text));
    EXPECT_EQ("<B broken", markup_of(text));

    // With no markup at all there is no cached rich text and no plain string.
    ASSERT_EQ(1, change_text_content(text, nullptr));
    mark_text_cache_stale(figure, text);
    EXPECT_EQ(nullptr, get_cached_rich_text(figure, text));
    EXPECT_EQ(nullptr, read_text_object_string(figure, 0, text));
    EXPECT_EQ(1, is_text_object_empty(figure, text));

    // A point has no text: there is no cache to return and marking it stale reports 0.
    FigureObject *point = make(KIND_POINT_FREE);
    EXPECT_EQ(nullptr, get_cached_rich_text(figure, point));
    EXPECT_EQ(0, mark_text_cache_stale(figure, point));
}

TEST_F(TextLayoutTest, MarkingDirtyLaysAGluedTextOutLaterAndRefitsAFreeTextAtOnce) {
    // The glued text hangs on a number, so the overridden evaluate applies to it.
    FigureObject *number = make_number(2);
    FigureObject *glued = make_text(KIND_TEXT_GLUE, "ab", 0, 0, 1, 1, {number});
    FigureObject *free_text = make_text(KIND_TEXT_FREE, "abcd", 0, 0, 1, 1);
    // Both start as fresh so that the call's effect on layout_fresh can be seen.
    glued->layout_fresh = free_text->layout_fresh = 1;
    // For the glued text, marking dirty only clears layout_fresh; its 1 cm width waits for the
    // next preparation.
    EXPECT_EQ(1, mark_text_cache_dirty(glued, figure));
    EXPECT_EQ(0, glued->layout_fresh);
    EXPECT_EQ(1, get_text_data(glued)->width);  // not fitted yet
    // A free text is refitted on the spot: "abcd" is 40 px, i.e. 1 cm, and it stays fresh.
    EXPECT_EQ(1, mark_text_cache_dirty(free_text, figure));
    EXPECT_EQ(1, free_text->layout_fresh);
    EXPECT_DOUBLE_EQ(40 / PX, get_text_data(free_text)->width);
}

// A reference whose number was deleted loses its character at the next
// preparation, and the stored markup follows; preparation runs once.
TEST_F(TextLayoutTest, PreparationDropsReferencesToUnlinkedObjects) {
    // Two numbers are linked and referenced; the second link is then removed, leaving its REF
    // pointing at an empty slot.
    FigureObject *kept = make_number(1);
    FigureObject *gone = make_number(2);
    FigureObject *text = make_text(KIND_TEXT_FREE, "", 0, 0, 1, 1);
    int kept_slot = link(text, kept);
    int gone_slot = link(text, gone);
    std::string markup = "a<REF ref=\"" + std::to_string(kept_slot) + "\">-</REF>b<REF ref=\"" +
                         std::to_string(gone_slot) + "\">-</REF>c";
    ASSERT_EQ(1, change_text_content(text, markup.c_str()));
    ASSERT_EQ(1, remove_object_link(text, gone));
    text->layout_fresh = 0;

    // Preparation drops the orphaned reference from both the cache ("a-bc") and the stored markup.
    // It then fits the four remaining characters to 40 px.
    EXPECT_EQ(1, prepare_text_object_layout(text, figure));
    EXPECT_EQ(1, text->layout_fresh);
    EXPECT_STREQ("a-bc", get_rich_text_string(get_cached_rich_text(figure, text)));
    EXPECT_EQ("a<REF ref=\"" + std::to_string(kept_slot) + "\">-</REF>bc", markup_of(text));
    EXPECT_DOUBLE_EQ(40 / PX, get_text_data(text)->width);

    host.calls.clear();
    // The text is fresh now, so a second preparation makes no host call.
    EXPECT_EQ(1, prepare_text_object_layout(text, figure));
    EXPECT_TRUE(host.calls.empty());
}

// ---------------------------------------------------------------------------
// Values of referenced numbers.

TEST_F(TextLayoutTest, DecimalsFollowTheKindAndTheWayANumberWasBuilt) {
    // The angle is built from a point. A copy of it must show the angle's 0 decimals, not a copy's
    // own count.
    FigureObject *point = make(KIND_POINT_FREE);
    FigureObject *angle = make_built_number(BUILD_NUMBER_BUILT_ANGLE_BY_THREE_POINTS, {point});
    struct Case {
        const char *name;
        FigureObject *number;
        int decimals;
    } cases[] = {
        {"free number", make_number(1), 8},
        {"text zone", make(KIND_TEXT_FREE_TEXT_ZONE), 8},
        {"symbolic", make(KIND_NUMBER_FREE_SYMBOLIC), 0},
        {"distance", make_built_number(BUILD_NUMBER_BUILT_DISTANCE, {point}), 1},
        {"slider value", make_built_number(BUILD_NUMBER_BUILT_SLIDER_VALUE, {point}), 1},
        {"expression result", make_built_number(BUILD_NUMBER_BUILT_EXPRESSION_RESULT, {point}), 2},
        {"calculator result", make_built_number(BUILD_NUMBER_BUILT_CALCULATOR_RESULT, {point}), 2},
        {"angle", angle, 0},
        {"condition", make_built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, {point}), 0},
        {"cardinal", make_built_number(BUILD_NUMBER_BUILT_CARDINAL, {point}), 0},
        {"copy of an angle", make_built_number(BUILD_NUMBER_BUILT_COPY_OF_NUMBER, {angle}), 0},
        {"copy of a free number", make_built_number(BUILD_NUMBER_BUILT_COPY_OF_NUMBER, {make_number(3)}), 8},
        {"macro-instance number", make(KIND_MACRO_INSTANCE_NUMBER), 1},
    };
    // Each case asks only the number itself; copies of a number take the decimals of the number
    // they copy (0 for the angle, 8 for the free number).
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.decimals, get_number_display_decimals(c.number));
    }
}

TEST_F(TextLayoutTest, ValuesAreOneRunPerLinkedNumberButNotExpressions) {
    // Five links: a length, a truth value, a text zone, an expression and a point.
    FigureObject *length = make_number(2.5);
    FigureObject *truth = make_number(1, UNIT_CLASS_BOOLEAN);
    FigureObject *zone = make_text(KIND_TEXT_FREE_TEXT_ZONE, "x+1", 0, 0, 1, 1);
    FigureObject *expression = make(KIND_EXPRESSION);
    FigureObject *point = make(KIND_POINT_FREE);
    FigureObject *text = make_text(KIND_TEXT_FREE, "-----", 0, 0, 1, 1);
    int slots[] = {link(text, length), link(text, truth), link(text, zone), link(text, expression), link(text, point)};
    RichText *rich = get_cached_rich_text(figure, text);
    // A value run for slot 99, which no link uses. Refreshing must remove it.
    ASSERT_NE(nullptr, add_rich_text_value_run(rich, 99, 0, 0, 0, 0, 0, 0, 7.0));  // stale: goes

    // After the refresh only the length, the truth value and the zone have value runs. The
    // expression and the point get none, and the slot 99 run is gone, hence the count of 3.
    ASSERT_EQ(1, refresh_rich_text_values(text, rich));
    struct Expected {
        int slot;
        double value;
        int state, unit_class, decimals, boolean;
    } expected[] = {
        {slots[0], 2.5, NUMBER_DEFINED, UNIT_CLASS_LENGTH_TIME, 8, 0},
        {slots[1], 1, NUMBER_DEFINED, UNIT_CLASS_BOOLEAN, 8, 1},
        {slots[2], 0, NUMBER_INDETERMINATE, 0, 0, 0},  // a text zone without a value
    };
    RunList *values = collect_rich_text_runs(rich, "Val");
    ASSERT_NE(nullptr, values);
    ASSERT_EQ(3, values->count);
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.slot);
        NumberDisplay display;
        bool found = false;
        // A first pass proves a run with this slot exists, so the field checks below cannot pass
        // by finding nothing.
        for (int i = 0; i < values->count; ++i)
            if (read_value_run(get_run_list_item(values, i), &display) && display.link_slot == e.slot) found = true;
        ASSERT_TRUE(found);
        // Then every run with the slot is checked field by field.
        for (int i = 0; i < values->count; ++i) {
            read_value_run(get_run_list_item(values, i), &display);
            if (display.link_slot != e.slot) continue;
            EXPECT_EQ(e.value, display.value);
            EXPECT_EQ(e.state, display.state);
            EXPECT_EQ(e.unit_class, display.unit_class);
            EXPECT_EQ(e.decimals, display.decimals);
            EXPECT_EQ(e.boolean, display.boolean_flag);
        }
    }
    free_run_list(values);
    (void)slots;
}

TEST_F(TextLayoutTest, ANumberShowsAsTheTextThatShowsItFormatsIt) {
    // The glued text's markup is just a reference to the number, so the number's display text is
    // that reference formatted.
    FigureObject *number = make_number(2.5);
    FigureObject *glued = make_text(KIND_TEXT_GLUE, "", 0, 0, 1, 1, {number});
    int slot = link(glued, number);
    std::string markup = "<REF ref=\"" + std::to_string(slot) + "\">-</REF>";
    ASSERT_EQ(1, change_text_content(glued, markup.c_str()));
    char *shown = nullptr;
    ASSERT_EQ(1, read_number_display_text(number, figure, 0, &shown));
    // The same NumberDisplay is built by hand and formatted directly; the two strings must match
    // character for character.
    NumberDisplay display = {slot, 0, 2.5, NUMBER_DEFINED, 0, 0, 0, 8, 0, 1, 0};
    char *expected = format_number_text(&display);
    EXPECT_STREQ(expected, shown);
    release_block(expected);
    release_block(shown);

    // A number no text shows has no display text: its caller formats it.
    FigureObject *alone = make_number(0.125);
    // A number that no text references yields 0 and a null string, and so does a null number.
    EXPECT_EQ(0, read_number_display_text(alone, figure, 1, &shown));
    EXPECT_EQ(nullptr, shown);
    EXPECT_EQ(0, read_number_display_text(nullptr, figure, 0, &shown));
    EXPECT_EQ(nullptr, shown);
}

// ---------------------------------------------------------------------------
// Context.

TEST_F(TextLayoutTest, TheContextSetsTheFirstMatchingKindFlagAndTheStyleColours) {
    // Each case gets a fresh context. The six flags are read in a fixed order and exactly one is
    // expected at most.
    FigureObject *number = make_number(1);
    FigureObject *expression = make(KIND_EXPRESSION);
    FigureObject *point = make(KIND_POINT_FREE);
    struct Case {
        const char *name;
        FigureObject *text;
        int flags[6];
    } cases[] = {
        {"text zone", make_text(KIND_TEXT_FREE_TEXT_ZONE, "a", 0, 0, 1, 1), {0, 0, 0, 0, 1, 0}},
        {"number", make_text(KIND_TEXT_GLUE, "a", 0, 0, 1, 1, {number}), {1, 0, 0, 0, 0, 0}},
        {"expression", make_text(KIND_TEXT_GLUE, "a", 0, 0, 1, 1, {expression}), {0, 1, 0, 0, 0, 0}},
        {"label", make_text(KIND_TEXT_GLUE, "a", 0, 0, 1, 1, {point}), {0, 0, 1, 0, 0, 0}},
        {"last parent a number", make_text(KIND_TEXT_GLUE, "a", 0, 0, 1, 1, {point, number}), {0, 0, 0, 1, 0, 0}},
        {"free text", make_text(KIND_TEXT_FREE, "a", 0, 0, 1, 1), {0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RichText *rich = get_cached_rich_text(figure, c.text);
        ASSERT_EQ(1, init_rich_text_context(c.text, rich, figure));
        // Only one context is attached at a time; it must be freed before the next init.
        const RichTextContext *k = rich->context;
        int flags[6] = {k->displays_number, k->displays_expression, k->labels_object, k->last_parent_number,
                        k->text_zone, k->zone_has_value};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(c.flags[i], flags[i]) << "flag " << i + 1;
        // Freeing the context detaches it from the rich text as well as releasing it.
        ASSERT_EQ(1, free_rich_text_context(rich));
        EXPECT_EQ(nullptr, rich->context);
    }

    // cases[5] is the free text.
    FigureObject *styled = cases[5].text;
    StoredStyle style = {};
    // The stored style is read first so that only the pen, fill and filled fields change.
    read_stored_style(styled, &style);
    double pen[4] = {0.5, 0.25, 0, 1}, fill[4] = {0, 1, 0, 0.5};
    memcpy(style.pen_color, pen, sizeof pen);
    memcpy(style.fill_color, fill, sizeof fill);
    style.filled = 1;
    ASSERT_EQ(1, store_object_style(&style, styled));
    RichText *rich = get_cached_rich_text(figure, styled);
    // With the figure the context takes the stored colours and filled flag. Without a figure it
    // takes an opaque black pen, an opaque white fill and filled 0.
    for (Figure *f : {figure, (Figure *)nullptr}) {
        ASSERT_EQ(1, init_rich_text_context(styled, rich, f));
        const double *expected_pen = f ? pen : (const double[4]){0, 0, 0, 1};
        const double *expected_fill = f ? fill : (const double[4]){1, 1, 1, 1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(expected_pen[i], rich->context->pen_color[i]);
            EXPECT_EQ(expected_fill[i], rich->context->fill_color[i]);
        }
        EXPECT_EQ(f ? 1 : 0, rich->context->filled);
        free_rich_text_context(rich);
    }
}

// ---------------------------------------------------------------------------
// Drawing.

StyleAttributes pen(double r, double g, double b, double a) {
    StyleAttributes style = {};
    style.pen_color[0] = r;
    style.pen_color[1] = g;
    style.pen_color[2] = b;
    style.pen_color[3] = a;
    return style;
}

TEST_F(TextLayoutTest, DrawingGivesTheBoxInPixelsAndColoursByThePenOnlyWithoutColourMarkup) {
    // From here on every rich-text draw reaches record_drawn_text.
    figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT] = reinterpret_cast<FigureDrawSlot>(record_drawn_text);
    struct Case {
        const char *name;
        const char *markup;
        StyleAttributes style;
        std::vector<std::vector<int>> colours;
    } cases[] = {
        {"black pen keeps the text's colours", "abc", pen(0, 0, 0, 1), {}},
        {"another pen colours the whole text", "abc", pen(1, 0.5, 0, 1), {{255, 127, 0, 255}}},
        {"a translucent black pen too", "abc", pen(0, 0, 0, 0.5), {{0, 0, 0, 127}}},
        {"colour markup stays", "a<FC color=\"1 2 3 4\">b</FC>c", pen(1, 0, 0, 1), {{1, 2, 3, 4}}},
    };
    // A 3 × 0.5 cm box at (1, 2) is drawn at x 140 px and y 420 - 20 = 400 px, the top edge, with
    // size 120 × 20 px.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_drawn.clear();
        FigureObject *text = make_text(KIND_TEXT_FREE, c.markup, 1, 2, 3, 0.5);
        // An opaque black pen adds no colour run. Any other pen adds one FC run over the text,
        // scaled to 0–255 and truncated (0.5 becomes 127). Existing FC markup keeps its own colour
        // and the pen is ignored.
        EXPECT_EQ(1, draw_text_object(figure, text, &c.style));
        ASSERT_EQ(1u, g_drawn.size());
        EXPECT_EQ("abc", g_drawn[0].text);
        EXPECT_DOUBLE_EQ(pixel_x(1), g_drawn[0].x);
        EXPECT_DOUBLE_EQ(pixel_y(2) - 0.5 * PX, g_drawn[0].y);
        EXPECT_DOUBLE_EQ(3 * PX, g_drawn[0].width);
        EXPECT_DOUBLE_EQ(0.5 * PX, g_drawn[0].height);
        EXPECT_EQ(c.colours, g_drawn[0].fore_colours);
    }
}

// The pen colour a text without colour markup is drawn in is the style's of
// each drawing: a text drawn red, then blue, then black is drawn blue, then
// in its own colours again, not in the first pen colour for ever.
TEST_F(TextLayoutTest, ATextWithoutColourMarkupFollowsEachPenColour) {
    figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT] = reinterpret_cast<FigureDrawSlot>(record_drawn_text);
    // One text drawn three times: each draw must use its own pen and leave no colour run behind
    // for the next.
    FigureObject *text = make_text(KIND_TEXT_FREE, "abc", 1, 2, 3, 0.5);
    const StyleAttributes red = pen(1, 0, 0, 1), blue = pen(0, 0, 1, 1), black = pen(0, 0, 0, 1);
    g_drawn.clear();
    EXPECT_EQ(1, draw_text_object(figure, text, &red));
    EXPECT_EQ(1, draw_text_object(figure, text, &blue));
    EXPECT_EQ(1, draw_text_object(figure, text, &black));
    ASSERT_EQ(3u, g_drawn.size());
    EXPECT_EQ((std::vector<std::vector<int>>{{255, 0, 0, 255}}), g_drawn[0].fore_colours);
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 0, 255, 255}}), g_drawn[1].fore_colours);
    EXPECT_EQ((std::vector<std::vector<int>>{}), g_drawn[2].fore_colours);
    EXPECT_EQ("abc", markup_of(text)) << "the stored text takes no colour";
}

TEST_F(TextLayoutTest, DrawingPreparesALinkedTextOnceAndShowsCurrentValues) {
    figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT] = reinterpret_cast<FigureDrawSlot>(record_drawn_text);
    const StyleAttributes black = pen(0, 0, 0, 1);
    // The text starts empty, then gets "n = " and a reference to the number 4.
    FigureObject *number = make_number(4);
    FigureObject *text = make_text(KIND_TEXT_FREE, "", 1, 2, 9, 9);
    int slot = link(text, number);
    ASSERT_EQ(1, change_text_content(text, ("n = <REF ref=\"" + std::to_string(slot) + "\">-</REF>").c_str()));
    // The first draw prepares the text: "n = -" is 5 characters, 50 px, and exactly one measure
    // call is made.
    EXPECT_EQ(1, draw_text_object(figure, text, &black));
    EXPECT_EQ(1, text->layout_fresh);
    EXPECT_DOUBLE_EQ(50 / PX, get_text_data(text)->width);  // fitted by the preparation
    ASSERT_EQ(1u, g_drawn.size());
    EXPECT_EQ(1, g_drawn[0].value_runs);
    EXPECT_EQ(1u, fake_calls(host, "measure").size());
    // The second draw makes no new measure call. Its single value run shows the run was replaced
    // rather than appended.
    EXPECT_EQ(1, draw_text_object(figure, text, &black));
    EXPECT_EQ(1u, fake_calls(host, "measure").size());
    EXPECT_EQ(1, g_drawn[1].value_runs);  // replaced, not added

    // A text with empty content draws nothing and reports 0.
    FigureObject *empty = make_text(KIND_TEXT_FREE, "", 1, 2, 1, 1);
    EXPECT_EQ(0, draw_text_object(figure, empty, &black));
    figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT] = nullptr;
    // With no drawing slot the call still reports success while recording nothing, so g_drawn
    // stays at two.
    EXPECT_EQ(1, draw_text_object(figure, text, &black));  // nothing to draw with
    EXPECT_EQ(2u, g_drawn.size());
}

// A free text read with a reference whose number is not linked any more
// loses the reference's character when it is drawn, and fits what is left.
TEST_F(TextLayoutTest, DrawingDropsAReferenceLeftWithoutItsNumber) {
    figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT] = reinterpret_cast<FigureDrawSlot>(record_drawn_text);
    const StyleAttributes black = pen(0, 0, 0, 1);
    // ref="1" names a slot this text never linked, so drawing drops it. The stored markup becomes
    // "AB =  cm", 8 characters, i.e. 80 px, or 2 cm.
    FigureObject *text = make_text(KIND_TEXT_FREE, "AB = <REF ref=\"1\">-</REF> cm", 1, 2, 9, 9);
    EXPECT_EQ(1, draw_text_object(figure, text, &black));
    EXPECT_EQ("AB =  cm", markup_of(text));
    EXPECT_DOUBLE_EQ(80 / PX, get_text_data(text)->width);
    ASSERT_EQ(1u, g_drawn.size());
    // The text was laid out by the first draw, so a second draw measures nothing more.
    EXPECT_EQ(1, draw_text_object(figure, text, &black));
    EXPECT_EQ(1u, fake_calls(host, "measure").size()) << "laid out once";
    figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT] = nullptr;
}

// A glued text is as large as its content: one never laid out (just edited,
// or read with an empty box) is fitted before it is drawn, its upper edge
// kept; a free text keeps the box it was given.
TEST_F(TextLayoutTest, DrawingLaysOutAGluedTextToItsContent) {
    figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT] = reinterpret_cast<FigureDrawSlot>(record_drawn_text);
    const StyleAttributes black = pen(0, 0, 0, 1);
    FigureObject *point = make(KIND_POINT_FREE);
    FigureObject *number = make_number(7);
    // Each case starts at (1, 2) with the given box, and "abc" always measures 30 × 20 px.
    struct Case {
        const char *name;
        int kind;
        std::vector<FigureObject *> parents;
        double width, height;  // the box it starts with, cm
        double drawn_width, drawn_height;  // px
    } cases[] = {
        {"label of a point read with an empty box", KIND_TEXT_GLUE, {point}, 0, 0, 30, 20},
        {"label of a point with a stale box", KIND_TEXT_GLUE, {point}, 2, 1, 30, 20},
        {"label of a number", KIND_TEXT_GLUE, {number}, 0, 0, 30, 20},
        {"free text", KIND_TEXT_FREE, {}, 2, 1, 2 * PX, 1 * PX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_drawn.clear();
        // The starting height sets the upper edge at 2 + height cm, which must be the drawn top.
        // For an empty box that is y 420 px; for a 1 cm box it is 380 px.
        FigureObject *text = make_text(c.kind, "abc", 1, 2, c.width, c.height, c.parents);
        EXPECT_EQ(0, text->layout_fresh);
        EXPECT_EQ(1, draw_text_object(figure, text, &black));
        ASSERT_EQ(1u, g_drawn.size());
        EXPECT_EQ("abc", g_drawn[0].text);
        EXPECT_DOUBLE_EQ(pixel_x(1), g_drawn[0].x);
        EXPECT_DOUBLE_EQ(pixel_y(2 + c.height), g_drawn[0].y);  // the upper edge stays
        // Glued texts end up 30 × 20 px whatever box they started with, and the stored box follows
        // in cm. The free text keeps its 2 × 1 cm, drawn 80 × 40 px.
        EXPECT_DOUBLE_EQ(c.drawn_width, g_drawn[0].width);
        EXPECT_DOUBLE_EQ(c.drawn_height, g_drawn[0].height);
        EXPECT_DOUBLE_EQ(c.drawn_width / PX, get_text_data(text)->width);
        EXPECT_DOUBLE_EQ(c.drawn_height / PX, get_text_data(text)->height);
    }
}

TEST_F(TextLayoutTest, APlainStringIsDrawnInTheDefaultFontWithABoxColourOnlyWhenFilled) {
    figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT] = reinterpret_cast<FigureDrawSlot>(record_drawn_text);
    // The same blue pen is used both ways; only the filled flag changes.
    for (int filled : {0, 1}) {
        SCOPED_TRACE(filled);
        g_drawn.clear();
        StyleAttributes style = pen(0, 0, 1, 1);
        style.filled = filled;
        // The string is drawn as written: "&" and "<3" are not read as markup.
        EXPECT_EQ(1, draw_text_string(&style, 1, 2, "Tom & Jerry <3", figure));
        ASSERT_EQ(1u, g_drawn.size());
        EXPECT_EQ("Tom & Jerry <3", g_drawn[0].text);
        EXPECT_EQ((std::vector<std::vector<int>>{{0, 0, 255, 255}}), g_drawn[0].fore_colours);
        // A box colour run appears only when the style is filled.
        EXPECT_EQ(filled == 1, g_drawn[0].box_colour);
        // The recorded top lies 0.75 cm, i.e. 30 px, above pixel_y(2), and the box is one cm (40
        // px) wide.
        EXPECT_DOUBLE_EQ(pixel_y(2) - 0.75 * PX, g_drawn[0].y);
        EXPECT_DOUBLE_EQ(PX, g_drawn[0].width);
    }
}

// ---------------------------------------------------------------------------
// Fonts and measuring.

TEST_F(TextLayoutTest, TheDefaultFontComesFromTheFigureOrIsArial18) {
    struct Case {
        const char *face;
        double size;
        const char *wrapped;
    } cases[] = {
        {nullptr, 0, "<FONT face=\"Arial\" size=\"18\"><B>x</B></FONT>"},
        {"", -3, "<FONT face=\"Arial\" size=\"18\"><B>x</B></FONT>"},
        {"Verdana", 12, "<FONT face=\"Verdana\" size=\"12\"><B>x</B></FONT>"},
    };
    // A null face, or an empty face with a negative size, falls back to Arial 18. A usable face
    // and size from the figure service are used as given.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wrapped);
        g_font_face = c.face;
        g_font_size = c.size;
        char *out = nullptr;
        // The text inside is kept as markup: the B element stays an element, not escaped text.
        ASSERT_EQ(1, wrap_text_in_default_font(figure, &out, "<B>x</B>"));  // markup stays markup
        EXPECT_STREQ(c.wrapped, out);
        release_block(out);
    }
    // The globals still hold Verdana 12 from the last case. A null text therefore gives an empty
    // FONT element in that font.
    char *out = nullptr;
    ASSERT_EQ(1, wrap_text_in_default_font(figure, &out, nullptr));
    EXPECT_STREQ("<FONT face=\"Verdana\" size=\"12\"></FONT>", out);
    release_block(out);
}

TEST_F(TextLayoutTest, PlainStringsAreMeasuredAsTheyAreWritten) {
    struct Case {
        const char *text;
        double width_px, height_px;
    } cases[] = {
        {"Tom & Jerry", 110, 20},  // & would break the markup unescaped
        {"a<b", 30, 20},           // < would swallow a character
        {"x > 1\ny", 50, 40},
        {"", 0, 20},               // as high as "1", no width
        {nullptr, 0, 20},
    };
    // Plain strings are escaped before measuring. "Tom & Jerry" counts 11 characters (110 px) and
    // "a<b" counts 3 (30 px).
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        double width = -1, height = -1;
        // "x > 1\ny" makes two lines; the longer, "x > 1", is 5 characters, so it measures 50 × 40
        // px. Empty and null strings still take one 20 px line with no width.
        ASSERT_EQ(1, measure_string_in_font("Courier", figure, c.text, 10, &width, &height));
        EXPECT_DOUBLE_EQ(c.width_px / PX, width);
        EXPECT_DOUBLE_EQ(c.height_px / PX, height);
    }
    double width = 0, height = 0;
    // Bytes that are not valid UTF-8 make the call fail with width 0, and a null figure makes it
    // fail as well.
    EXPECT_EQ(0, measure_string_in_font(nullptr, figure, "\xFF", 10, &width, &height));  // no UTF-8
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, measure_string_in_font(nullptr, nullptr, "a", 10, &width, &height));
}

TEST_F(TextLayoutTest, TheLineHeightOfAStyleIsMeasuredOnASampleInItsFirstFont) {
    struct Case {
        const char *markup;
        const char *expected_sample;
    } cases[] = {
        {"<FONT face=\"Times\" size=\"30\">x</FONT>", "p,P"},
        {"<B>x</B> <U>y</U>", "p,P"},
        {nullptr, "p,P"},
    };
    // Whatever the markup, the host is asked to measure the three-character sample "p,P": 30 px by
    // one 20 px line, i.e. 0.75 × 0.5 cm.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup ? c.markup : "(none)");
        host.calls.clear();
        double width = 0, height = 0;
        ASSERT_EQ(1, measure_markup_in_first_font(c.markup, figure, &width, &height));
        EXPECT_DOUBLE_EQ(30 / PX, width);
        EXPECT_DOUBLE_EQ(20 / PX, height);
        // One measure call per style, and its text must be the sample rather than the style's own
        // characters.
        ASSERT_EQ(1u, host.calls.size());
        EXPECT_EQ(c.expected_sample, host.calls[0].text);
    }
    // Emphasis travels with the sample: a bold and an underlined run give
    // their runs to it, and the first font gives its face.
    host.calls.clear();
    double width = 0, height = 0;
    // Here the sample carries three runs: the first font, bold and underline.
    measure_markup_in_first_font("<FONT face=\"Times\" size=\"30\"><B>x</B><U>y</U></FONT>", figure, &width, &height);
    ASSERT_EQ(1u, host.calls.size());
    EXPECT_EQ(3, host.calls[0].run_count);  // font, bold, underline
}

// ---------------------------------------------------------------------------
// Editing in place.

TEST_F(TextLayoutTest, OpeningTheEditorHandsTheTextItsBoxAndAClosure) {
    // An empty 3 × 1 cm free text at (1, 2), marked as the figure's edited text so the closure
    // will accept resizes.
    FigureObject *text = make_text(KIND_TEXT_FREE, "", 1, 2, 3, 1);
    figure->edited_text = text;
    ASSERT_EQ(1, open_text_editor_on_object(figure, text));
    std::vector<FakeTextCall> begins = fake_calls(host, "begin");
    ASSERT_EQ(1u, begins.size());
    // The begin call gets the box in pixels: x 140, top 500 - 120 = 380, width 120 and height 40.
    EXPECT_EQ((std::vector<double>{pixel_x(1), pixel_y(2) - PX, 3 * PX, PX}), begins[0].numbers);
    EXPECT_EQ(1, begins[0].run_count);  // an empty text gets the default font
    EXPECT_TRUE(begins[0].has_context);
    // The context built for the begin call is detached again once the call returns.
    ASSERT_NE(nullptr, text->runtime->text_cache);
    EXPECT_EQ(nullptr, text->runtime->text_cache->context);  // freed after
    ASSERT_NE(nullptr, host.notifier);

    // Dragging the box: at least 2 px a side, the upper edge kept.
    struct Drag {
        int width, height;
        double expected_width_px, expected_height_px;
    } drags[] = {{200, 80, 200, 80}, {1, 1, 2, 2}, {-5, 0, 2, 2}};
    // Each drag is passed to the closure in pixels. 200 × 80 becomes 5 × 2 cm, while 1 × 1 and -5
    // × 0 are raised to 2 × 2 px.
    for (const Drag &d : drags) {
        SCOPED_TRACE(d.width);
        EXPECT_EQ(1, host.notifier->resized(host.notifier->owner, d.width, d.height));
        EXPECT_DOUBLE_EQ(d.expected_width_px / PX, get_text_data(text)->width);
        EXPECT_DOUBLE_EQ(d.expected_height_px / PX, get_text_data(text)->height);
        // Whatever the size, position.y + height stays 3 cm, the original top.
        EXPECT_DOUBLE_EQ(3, get_text_data(text)->position.y + get_text_data(text)->height);
    }
    // Another object being edited: the closure no longer resizes this one.
    figure->edited_text = nullptr;
    EXPECT_EQ(0, host.notifier->resized(host.notifier->owner, 300, 300));
    figure->edited_text = text;

    int empty = -1;
    // The text is still empty, so closing reports empty = 1. The fake then has no notifier left.
    EXPECT_EQ(1, close_text_editor(text, &empty, figure));
    EXPECT_EQ(1, empty);
    EXPECT_EQ(nullptr, host.notifier);  // finished: the closure is freed
}

TEST_F(TextLayoutTest, ARefusedBeginFreesTheClosure) {
    FigureObject *text = make_text(KIND_TEXT_FREE, "abc", 1, 2, 3, 1);
    // With no begin slot the open fails.
    host.table.begin_edit = nullptr;
    EXPECT_EQ(0, open_text_editor_on_object(figure, text));
    // With no editor table at all the open fails too; either way no closure may survive.
    figure->text_editor = nullptr;
    EXPECT_EQ(0, open_text_editor_on_object(figure, text));
    // The sanitizer run finds any closure left behind.
}

TEST_F(TextLayoutTest, ATextZoneIsEditedInItsBoxAndIsNotResizedWhileEdited) {
    // A zone holding "3" in a 3 × 1 cm box at (1, 2).
    FigureObject *zone = make_text(KIND_TEXT_FREE_TEXT_ZONE, "3", 1, 2, 3, 1);
    figure->edited_text = zone;
    ASSERT_EQ(1, open_text_editor_on_object(figure, zone));
    std::vector<FakeTextCall> begins = fake_calls(host, "begin");
    ASSERT_EQ(1u, begins.size());
    // The zone's context marks it as a zone and carries its box in pixels: x 140 and width 120.
    EXPECT_EQ(1, begins[0].context.text_zone);
    EXPECT_EQ(pixel_x(1), begins[0].context.box_x);
    EXPECT_EQ(3 * PX, begins[0].context.box_width);
    // Resizing a zone being edited is refused and its 3 cm width stays.
    EXPECT_EQ(0, host.notifier->resized(host.notifier->owner, 400, 400));
    EXPECT_EQ(3, get_text_data(zone)->width);
    int empty = -1;
    // The zone still holds "3", so closing reports it as not empty.
    close_text_editor(zone, &empty, figure);
    EXPECT_EQ(0, empty);
}

// Typing into a text that shows a number sets the number.
TEST_F(TextLayoutTest, EditingAShownNumberStoresTheValueTyped) {
    struct Case {
        const char *typed;
        bool timer;
        int state;
        double value;
        int unit_class;
    } cases[] = {
        {"3,5", false, NUMBER_DEFINED, 3.5, UNIT_CLASS_LENGTH_TIME},
        {"2*3+1", false, NUMBER_DEFINED, 7, UNIT_CLASS_LENGTH_TIME},
        {"abc", false, NUMBER_INDETERMINATE, 0, 0},
        {"x+1", false, NUMBER_INDETERMINATE, 0, 0},
        {"true", false, NUMBER_DEFINED, 1, UNIT_CLASS_BOOLEAN},
        {"true", true, NUMBER_INDETERMINATE, 0, 0},  // a timer takes no truth value
        {"4", true, NUMBER_DEFINED, 4, UNIT_CLASS_LENGTH_TIME},
    };
    // Each case builds its own number and glued text. A timer is a symbolic number named "timer";
    // any other case uses a free number holding 9.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.timer ? " into a timer" : ""));
        FigureObject *number = nullptr;
        if (c.timer) {
            number = make(KIND_NUMBER_FREE_SYMBOLIC);
            ASSERT_EQ(1, store_symbolic_number_name(number, "timer"));
        } else {
            number = make_number(9);
        }
        FigureObject *glued = make_text(KIND_TEXT_GLUE, "", 1, 2, 3, 1, {number});
        int slot = link(glued, number);
        std::string ref = "<REF ref=\"" + std::to_string(slot) + "\">-</REF>";
        // The reference is wrapped in bold, so the read-back can show the typed text's format
        // surviving.
        ASSERT_EQ(1, change_text_content(glued, ("<B>" + ref + "</B>").c_str()));
        figure->edited_text = glued;
        host.calls.clear();
        ASSERT_EQ(1, open_text_editor_on_object(figure, glued));
        std::vector<FakeTextCall> begins = fake_calls(host, "begin");
        ASSERT_EQ(1u, begins.size());
        // The editor starts with the number's digits ("9", or "0" for the timer) instead of the
        // reference character. The cache then holds no "EO" run.
        EXPECT_EQ(c.timer ? "0" : "9", begins[0].text);  // the digits, not the reference
        EXPECT_EQ(nullptr, find_rich_text_run(glued->runtime->text_cache, "EO"));
        EXPECT_EQ(1, begins[0].context.displays_number);

        // The typed text is stored bold, as the fake editor would give it back.
        host.stored_markup = std::string("<B>") + c.typed + "</B>";
        // Reading back parses the typed text into the number. "3,5" reads as 3.5 and "2*3+1" as 7.
        // "abc" and "x+1" leave it indeterminate, and "true" sets boolean 1 except on the timer.
        ASSERT_EQ(1, read_back_text_editor(figure, glued));
        const NumberValue *stored = get_number_data(number);
        EXPECT_EQ(c.state, stored->state);
        EXPECT_EQ(c.value, stored->value);
        EXPECT_EQ(c.unit_class, stored->unit_class);
        // The text is the number's reference again, in the typed text's format.
        RichText *stored_text = create_rich_text();
        // The stored markup is parsed again: it must be one "-" character carrying an EO run with
        // the same slot and a Bold run.
        ASSERT_EQ(1, parse_rich_text_markup(stored_text, markup_of(glued).c_str()));
        EXPECT_STREQ("-", get_rich_text_string(stored_text));
        int flag = -1, stored_slot = 0;
        EXPECT_EQ(1, read_object_ref_run(find_rich_text_run(stored_text, "EO"), &flag, &stored_slot));
        EXPECT_EQ(slot, stored_slot);
        EXPECT_NE(nullptr, find_rich_text_run(stored_text, "Bold"));
        free_rich_text(stored_text);
        int empty = -1;
        close_text_editor(glued, &empty, figure);
        // The text holds a reference again, so closing reports it as not empty.
        EXPECT_EQ(0, empty);
        figure->edited_text = nullptr;
    }
}

TEST_F(TextLayoutTest, ANumberEditClosedAsItWasShownKeepsTheNumber) {
    // The editor shows the number as its label does; a text given back as it
    // was shown is no value typed, and the number keeps what it held.
    struct Case {
        const char *name;
        double value;
        int state;
    } cases[] = {
        {"beyond the big-scalar bound", 20000000, NUMBER_DEFINED},
        {"more digits than shown", 1.0 / 3, NUMBER_DEFINED},
        {"negative and big", -123456789.5, NUMBER_DEFINED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *number = make(KIND_NUMBER_FREE);
        // The fourth field is 1 here, and the read-back must keep it as cm_power.
        NumberValue v = {c.value, c.state, UNIT_CLASS_LENGTH_TIME, 1, 0, 0, 0};
        store_free_number_value(number, &v);
        FigureObject *glued = make_text(KIND_TEXT_GLUE, "", 1, 2, 3, 1, {number});
        int slot = link(glued, number);
        const std::string markup = "<REF ref=\"" + std::to_string(slot) + "\">-</REF>";
        ASSERT_EQ(1, change_text_content(glued, markup.c_str()));
        figure->edited_text = glued;
        host.calls.clear();
        // Each value is shown by the editor in its label format, which may hold fewer digits than
        // the value.
        ASSERT_EQ(1, open_text_editor_on_object(figure, glued));
        std::vector<FakeTextCall> begins = fake_calls(host, "begin");
        ASSERT_EQ(1u, begins.size());
        // The exact text the editor was opened with is handed back unchanged.
        host.stored_markup = begins[0].text;
        ASSERT_EQ(1, read_back_text_editor(figure, glued));
        const NumberValue *stored = get_number_data(number);
        EXPECT_EQ(c.state, stored->state) << "shown as " << begins[0].text;
        // Even where the shown digits differ from the value, as with 1/3 or 20000000, the stored
        // value must stay bit for bit what it was.
        EXPECT_EQ(c.value, stored->value) << "shown as " << begins[0].text;
        EXPECT_EQ(1, stored->cm_power);
        EXPECT_EQ(markup, markup_of(glued)) << "the label is the reference again";
        int empty = -1;
        close_text_editor(glued, &empty, figure);
        // Typed anew, the same number goes in as typed.
        figure->edited_text = glued;
        ASSERT_EQ(1, open_text_editor_on_object(figure, glued));
        // After reopening, a typed "12" is a new value and goes in as typed.
        host.stored_markup = "12";
        ASSERT_EQ(1, read_back_text_editor(figure, glued));
        EXPECT_EQ(12, get_number_data(number)->value);
        close_text_editor(glued, &empty, figure);
        figure->edited_text = nullptr;
    }
}

TEST_F(TextLayoutTest, EditingAShownExpressionStoresItsFormula) {
    // The expression holds "a+b" and its glued text shows the same characters.
    FigureObject *expression = make(KIND_EXPRESSION);
    ASSERT_EQ(1, store_expression_text(expression, "a+b"));
    FigureObject *glued = make_text(KIND_TEXT_GLUE, "a+b", 1, 2, 3, 1, {expression});
    host.stored_markup = "a*2";
    // Reading back stores the typed "a*2" as the expression's formula as well as the text's
    // markup. The text is left unfresh so that it is laid out again before its next use.
    ASSERT_EQ(1, read_back_text_editor(figure, glued));
    char *formula = nullptr;
    ASSERT_EQ(1, read_expression_text(expression, &formula));
    EXPECT_STREQ("a*2", formula);
    release_block(formula);
    EXPECT_EQ("a*2", markup_of(glued));
    EXPECT_EQ(0, glued->layout_fresh);  // laid out again before its next use
}

TEST_F(TextLayoutTest, ReadingBackStoresTheEditedMarkupAndRefitsAFreeText) {
    // A free text refitted after reading back: "new text" is 8 characters, 80 px, i.e. 2 cm.
    FigureObject *text = make_text(KIND_TEXT_FREE, "old", 1, 2, 3, 1);
    host.stored_markup = "<I>new text</I>";
    ASSERT_EQ(1, read_back_text_editor(figure, text));
    EXPECT_EQ("<I>new text</I>", markup_of(text));
    EXPECT_STREQ("new text", get_rich_text_string(get_cached_rich_text(figure, text)));
    EXPECT_DOUBLE_EQ(80 / PX, get_text_data(text)->width);
}

TEST_F(TextLayoutTest, TheEditBoxSizeIsAskedOfTheHost) {
    FigureObject *text = make_text(KIND_TEXT_FREE, "abcdef", 1, 2, 3, 1);
    // Not being edited: the host lays the text out again and it is read back.
    host.stored_markup = "abc<wr/>def";
    ASSERT_EQ(1, apply_edit_box_size_to_text(figure, text, 0.75, 5));
    std::vector<FakeTextCall> fits = fake_calls(host, "fit");
    ASSERT_EQ(1u, fits.size());
    // The fit is asked for 0.75 × 5 cm in pixels, 30 × 200, and carries a context.
    EXPECT_EQ((std::vector<double>{0.75 * PX, 5 * PX}), fits[0].numbers);
    EXPECT_TRUE(fits[0].has_context);
    EXPECT_EQ("abc<wr/>def", markup_of(text));

    // Being edited: the box takes the size the editor took; the cache goes stale.
    figure->edited_text = text;
    host.calls.clear();
    // While edited, the new width of 1 cm (40 px) holds four characters a line, so "abcdef" takes
    // two 20 px lines. The text's markup is not read back: no store call.
    ASSERT_EQ(1, apply_edit_box_size_to_text(figure, text, 1, 5));
    EXPECT_DOUBLE_EQ(1, get_text_data(text)->width);
    EXPECT_DOUBLE_EQ(40 / PX, get_text_data(text)->height);  // "abcdef" in four characters a line
    EXPECT_EQ(1, text->runtime->text_cache_stale);
    EXPECT_TRUE(fake_calls(host, "store").empty());

    // With no editor table the call fails and the box keeps its 1 cm width.
    figure->text_editor = nullptr;
    EXPECT_EQ(0, apply_edit_box_size_to_text(figure, text, 7, 7));
    EXPECT_DOUBLE_EQ(1, get_text_data(text)->width);
}

// A text zone is laid out again in its own box and keeps it; not while any
// text is edited (the host's fitting would work on that edit), nor a zone
// without characters, nor another kind of text.
TEST_F(TextLayoutTest, ATextZoneIsLaidOutAgainInItsOwnBox) {
    FigureObject *zone = make_text(KIND_TEXT_FREE_TEXT_ZONE, "abc def", 1, 2, 3, 1);
    FigureObject *other = make_text(KIND_TEXT_FREE, "other", 5, 5, 3, 1);
    host.stored_markup = "abc <wr/>def";
    // While another text is edited the zone is not rewrapped: no fit call and no markup change.
    figure->edited_text = other;
    EXPECT_EQ(0, rewrap_text_zone(figure, zone));
    figure->edited_text = nullptr;
    EXPECT_TRUE(fake_calls(host, "fit").empty());
    EXPECT_EQ("abc def", markup_of(zone));
    // A free text is not a zone and is refused outright.
    EXPECT_EQ(0, rewrap_text_zone(figure, other));

    // The fit is asked for the zone's own 3 × 1 cm box, 120 × 40 px, with a zone context. The
    // host's wrapped markup is stored while the width stays 3 cm.
    ASSERT_EQ(1, rewrap_text_zone(figure, zone));
    std::vector<FakeTextCall> fits = fake_calls(host, "fit");
    ASSERT_EQ(1u, fits.size());
    EXPECT_EQ((std::vector<double>{3 * PX, 1 * PX}), fits[0].numbers);
    EXPECT_TRUE(fits[0].context.text_zone);
    EXPECT_DOUBLE_EQ(3 * PX, fits[0].context.box_width);
    EXPECT_EQ("abc <wr/>def", markup_of(zone));
    EXPECT_DOUBLE_EQ(3, get_text_data(zone)->width);

    // An empty zone has nothing to wrap and is refused.
    FigureObject *empty = make_text(KIND_TEXT_FREE_TEXT_ZONE, "", 1, 2, 3, 1);
    EXPECT_EQ(0, rewrap_text_zone(figure, empty));
}

TEST_F(TextLayoutTest, HitTestingFindsTheReferencedObjectUnderThePoint) {
    FigureObject *number = make_number(5);
    FigureObject *text = make_text(KIND_TEXT_FREE, "", 1, 2, 9, 9);
    int slot = link(text, number);
    // "ab", a reference and "c": four characters, so 40 × 20 px once prepared.
    ASSERT_EQ(1, change_text_content(text, ("ab<REF ref=\"" + std::to_string(slot) + "\">-</REF>c").c_str()));
    // After preparation the box is 40 x 20 px with its top at y = 2 + 9 cm.
    struct Case {
        double x_px;
        FigureObject *expected;
    } cases[] = {{25, number}, {5, nullptr}, {35, nullptr}, {400, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x_px);
        // y is 10 px below the top at 11 cm, the middle of the one line.
        Point2D point = {1 + c.x_px / PX, 11 - 10 / PX};
        // found starts as a non-null marker, so a miss must visibly write null into it.
        FigureObject *found = reinterpret_cast<FigureObject *>(1);
        EXPECT_EQ(c.expected ? 1 : 0, hit_test_text_reference(figure, text, &point, &found));
        EXPECT_EQ(c.expected, found);
    }
    // A text without links or references hits nothing.
    FigureObject *unlinked = make_text(KIND_TEXT_FREE, "abc", 1, 2, 9, 9);
    Point2D point = {1, 2};
    FigureObject *found = nullptr;
    EXPECT_EQ(0, hit_test_text_reference(figure, unlinked, &point, &found));
    EXPECT_EQ(nullptr, found);
}

TEST_F(TextLayoutTest, InsertingAReferenceLinksTheObjectOnceAndHandsItsValueToTheEditor) {
    FigureObject *number = make_number(5);
    FigureObject *text = make_text(KIND_TEXT_FREE, "x", 1, 2, 3, 1);
    // Inserting the same number twice keeps one link. Each insert hands the editor one "-" with an
    // object-reference run and a value run, sorted here since their order is not fixed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(1, insert_reference_into_editor(number, text, figure));
        EXPECT_EQ(1, get_link_count(text));
        std::vector<FakeTextCall> inserts = fake_calls(host, "insert");
        ASSERT_EQ((size_t)round + 1, inserts.size());
        EXPECT_EQ("-", inserts[round].text);
        std::vector<int> keys = host.last_runs;
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ((std::vector<int>{RUN_KEY_OBJECT_REF, RUN_KEY_VALUE}), keys);
    }
    // A text cannot reference itself.
    EXPECT_EQ(0, insert_reference_into_editor(text, text, figure));  // nothing links to itself
}

TEST_F(TextLayoutTest, RebuildingMakesTheTextTheListOfItsNumbers) {
    FigureObject *a = make_number(1), *b = make_number(2);
    FigureObject *point = make(KIND_POINT_FREE);
    // Links go to a, to a point and to b, in that order, so the point sits between the two
    // numbers.
    FigureObject *text = make_text(KIND_TEXT_GLUE, "old", 1, 2, 3, 1, {a});
    int slot_a = link(text, a);
    link(text, point);
    int slot_b = link(text, b);
    text->layout_fresh = 1;
    // The rebuilt markup lists only the numbers, in link order, inside parentheses in the default
    // font. The point is skipped.
    ASSERT_EQ(1, rebuild_text_value_references(figure, text));
    EXPECT_EQ("<FONT face=\"Arial\" size=\"18\">(<REF ref=\"" + std::to_string(slot_a) + "\">-</REF>, <REF ref=\"" +
                  std::to_string(slot_b) + "\">-</REF>)</FONT>",
              markup_of(text));
    // The box becomes 12 × 1 and the text is left unfresh for the next layout.
    EXPECT_EQ(12, get_text_data(text)->width);
    EXPECT_EQ(1, get_text_data(text)->height);
    EXPECT_EQ(0, text->layout_fresh);
    EXPECT_STREQ("(-, -)", get_rich_text_string(get_cached_rich_text(figure, text)));

    // Only a point linked: no content.
    FigureObject *label = make_text(KIND_TEXT_GLUE, "old", 1, 2, 3, 1, {point});
    link(label, point);
    ASSERT_EQ(1, rebuild_text_value_references(figure, label));
    EXPECT_EQ("(none)", markup_of(label));
}

// Whatever allocation fails, nothing leaks and a text holds either its old
// markup or the whole new one.
TEST_F(TextLayoutTest, FailedAllocationsLeaveTextsWhole) {
    figure->draw_callbacks.slots[DRAW_SLOT_RICH_TEXT] = reinterpret_cast<FigureDrawSlot>(record_drawn_text);
    const StyleAttributes red = pen(1, 0, 0, 1);
    bool completed = false;
    // Each round lets the given number of allocations succeed before the next one fails. The loop
    // stops at the first round in which all five calls succeed, or after 400 rounds.
    for (long successes = 0; successes < 400 && !completed; ++successes) {
        SCOPED_TRACE(successes);
        // Every round builds fresh objects: a text whose second reference lost its link, and a
        // zone to edit.
        FigureObject *kept = make_number(1), *gone = make_number(2);
        FigureObject *text = make_text(KIND_TEXT_FREE, "", 1, 2, 3, 1);
        int kept_slot = link(text, kept), gone_slot = link(text, gone);
        std::string old_markup = "a<REF ref=\"" + std::to_string(kept_slot) + "\">-</REF>b<REF ref=\"" +
                                 std::to_string(gone_slot) + "\">-</REF>";
        std::string dropped = "a<REF ref=\"" + std::to_string(kept_slot) + "\">-</REF>b";
        ASSERT_EQ(1, change_text_content(text, old_markup.c_str()));
        remove_object_link(text, gone);
        FigureObject *zone = make_text(KIND_TEXT_FREE_TEXT_ZONE, "old", 1, 2, 3, 1);
        host.stored_markup = "<I>new</I>";

        // The countdown covers exactly the five calls below; it is switched off before any checks
        // allocate.
        set_allocation_failure_countdown(successes);
        int prepared = prepare_text_object_layout(text, figure);
        int drawn = draw_text_object(figure, text, &red);
        int opened = open_text_editor_on_object(figure, zone);
        int read = read_back_text_editor(figure, zone);
        int rebuilt = rebuild_text_value_references(figure, text);
        set_allocation_failure_countdown(-1);

        std::string text_markup = markup_of(text), zone_markup = markup_of(zone);
        // Rebuilt, the text is the list of its one number; otherwise as it was.
        const std::string rebuilt_markup =
            "<FONT face=\"Arial\" size=\"18\"><REF ref=\"" + std::to_string(kept_slot) + "\">-</REF></FONT>";
        // A successful rebuild leaves one number in the list, without parentheses. Any other
        // outcome leaves the old markup or the markup with the orphaned reference dropped, never a
        // part of either.
        if (rebuilt)
            EXPECT_EQ(rebuilt_markup, text_markup);
        else
            EXPECT_TRUE(text_markup == old_markup || text_markup == dropped) << text_markup;
        // A successful read-back leaves the zone with the new markup or with none; a failed one
        // leaves "old".
        EXPECT_TRUE(read ? zone_markup == "<I>new</I>" || zone_markup == "(none)" : zone_markup == "old")
            << zone_markup;
        // An open that succeeded leaves the fake holding an edit; ending it frees the closure
        // before the next round.
        if (host.notifier) fake_end_edit(&host.table);  // the host drops an edit it took
        // Only a round where every call succeeded ends the loop.
        completed = prepared && drawn && opened && read && rebuilt;
    }
    EXPECT_TRUE(completed);
}

// The figure's edit entries drive the same editor: a whole edit of a shown
// number, and a reference found under the pointer.
TEST_F(TextLayoutTest, TheFiguresEditEntriesGoThroughTheLayout) {
    FigureObject *number = make_number(9);
    FigureObject *glued = make_text(KIND_TEXT_GLUE, "", 1, 2, 3, 1, {number});
    int slot = link(glued, number);
    ASSERT_EQ(1, change_text_content(glued, ("<REF ref=\"" + std::to_string(slot) + "\">-</REF>").c_str()));
    // begin_text_edit records the glued text as the figure's edited text and opens the host
    // editor.
    ASSERT_EQ(1, begin_text_edit(figure, glued));
    EXPECT_EQ(glued, figure->edited_text);
    ASSERT_NE(nullptr, host.notifier);
    host.stored_markup = "3,5";
    // Committing reads the typed "3,5" back into the number as 3.5.
    EXPECT_EQ(1, commit_text_edit(figure));
    EXPECT_EQ(3.5, get_number_data(number)->value);
    EXPECT_EQ(1, end_text_edit(figure));
    EXPECT_EQ(nullptr, figure->edited_text);
    EXPECT_EQ(nullptr, host.notifier);  // the closure went with the edit
    // Of the calls made, the begin, store and end slots must appear exactly in that order.
    EXPECT_EQ((std::vector<std::string>{"begin", "store", "end"}),
              [&] {
                  std::vector<std::string> slots;
                  for (const FakeTextCall &call : host.calls)
                      if (call.slot == "begin" || call.slot == "store" || call.slot == "end") slots.push_back(call.slot);
                  return slots;
              }());

    // The reference character of a prepared text is found under the pointer.
    prepare_text_object_layout(glued, figure);
    const TextData *box = get_text_data(glued);
    // 5 px in from the left and 10 px below the top: on the first character, which is the
    // reference.
    Point2D on_reference = {box->position.x + 5 / PX, box->position.y + box->height - 10 / PX};
    EXPECT_EQ(number, find_text_reference_at(figure, &on_reference, glued));
}

TEST_F(TextLayoutTest, TheLocalisedFlagReachesTheDisplayOfAShownNumber) {
    FigureObject *truth = make_number(1, UNIT_CLASS_BOOLEAN);
    FigureObject *glued = make_text(KIND_TEXT_GLUE, "", 0, 0, 1, 1, {truth});
    int slot = link(glued, truth);
    ASSERT_EQ(1, change_text_content(glued, ("<REF ref=\"" + std::to_string(slot) + "\">-</REF>").c_str()));
    // The flag passed to read_number_display_text must give the same string as a display built
    // with that flag, for both values.
    for (int localised : {0, 1}) {
        SCOPED_TRACE(localised);
        NumberDisplay display = {slot, 0, 1, NUMBER_DEFINED, UNIT_CLASS_BOOLEAN, 0, 0, 8, 1, 1, localised};
        char *expected = format_number_text(&display);
        char *shown = nullptr;
        ASSERT_EQ(1, read_number_display_text(truth, figure, localised, &shown));
        EXPECT_STREQ(expected, shown);
        release_block(expected);
        release_block(shown);
    }
}

}  // namespace
