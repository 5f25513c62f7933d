/*
 * Exercises the document-level settings calls: properties and uid, page size, modes and saved
 * switches, the per-kind style palette, the current-attribute path, the stored-copy check, the
 * keyword table and the score object. Most tests change one setting and then read back both the
 * value and the document's settings_modified flag or changes bit mask. They reset those to 0
 * first, so each expectation sees only the effect of the call under test. get_current_attribute
 * and set_current_attribute answer from state set up beforehand, either a tool chosen with
 * select_figure_tool or a selection gathered by collect_selection_attributes. In that second case
 * they read and write the selected objects rather than the palette.
 */
#include "core/document/core_document.h"
#include "core/document/document_keywords.h"
#include "core/document/document_settings.h"
#include "core/document/pages.h"
#include "core/base/tool_settings.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/model/builders.h"
#include "core/geometry/groups.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/selection_attributes.h"

#include "tests/support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <string>

TEST(DocumentSettings, PropertiesChangeOnlyWhenATextDiffers) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    DocumentProperties properties = {"Title", "About", "geometry"};
    // The first set on a fresh document counts as a change, so the flag is cleared before the
    // table runs.
    ASSERT_EQ(1, set_document_properties(document, &properties));
    EXPECT_EQ(1, document->settings_modified);
    document->settings_modified = 0;

    // Each case is applied in order on top of the previous one. An identical set leaves the flag
    // at 0, and each keyword change marks it, including "" to null and back. Repeating null
    // changes nothing, so the empty string and a missing keyword are kept distinct.
    struct Case {
        DocumentProperties properties;
        int modified;
    } cases[] = {
        {{"Title", "About", "geometry"}, 0},
        {{"Title", "About", "geometry, circles"}, 1},
        {{"Title", "About", ""}, 1},
        {{"Title", "About", nullptr}, 1},
        {{"Title", "About", nullptr}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.properties.keywords ? c.properties.keywords : "(none)");
        document->settings_modified = 0;
        ASSERT_EQ(1, set_document_properties(document, &c.properties));
        EXPECT_EQ(c.modified, document->settings_modified);
        DocumentProperties read = {};
        ASSERT_EQ(1, get_document_properties(document, &read));
        EXPECT_STREQ("Title", read.title);
        if (c.properties.keywords) {
            EXPECT_STREQ(c.properties.keywords, read.keywords);
            // A pointer differing from the caller's proves the setter stores its own copy of the
            // text rather than the caller's buffer.
            EXPECT_NE(c.properties.keywords, read.keywords) << "a copy is kept";
        } else {
            EXPECT_EQ(nullptr, read.keywords);
        }
    }
    char *uid = nullptr;
    ASSERT_EQ(1, set_document_uid(document, "{1234}"));
    ASSERT_EQ(1, get_document_uid(document, &uid));
    EXPECT_STREQ("{1234}", uid);
    // The uid getter hands out a block the caller owns, so it is returned with release_block.
    release_block(uid);
    free_document(document);
}

TEST(DocumentSettings, PageSizesThatAreNoSizesAreRefused) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    int width = 0, height = 0;
    ASSERT_EQ(1, get_document_page_pixel_size(document, &width, &height));
    EXPECT_EQ(793, width);
    EXPECT_EQ(561, height);

    // Refused sizes are zero, negative, NaN, infinite or huge, 6e7 included; a tiny positive size
    // such as 0.001 is still accepted.
    struct Case {
        double width, height;
        int accepted;
    } cases[] = {
        {0, 10, 0}, {10, 0, 0}, {-1, 10, 0}, {10, -1, 0}, {NAN, 10, 0}, {10, NAN, 0}, {INFINITY, 10, 0},
        {1e300, 10, 0}, {10, 1e300, 0}, {6e7, 10, 0}, {29.7, 21.0, 1}, {0.001, 0.001, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Resetting to a known size on each pass lets a refused case check that the old 21 x 14.85
        // survives unchanged.
        ASSERT_EQ(1, set_document_page_size(document, 21.0, 14.85));
        document->changes = 0;
        document->settings_modified = 0;
        EXPECT_EQ(c.accepted, set_document_page_size(document, c.width, c.height));
        double w = 0, h = 0;
        get_document_page_size(document, &w, &h);
        EXPECT_EQ(c.accepted ? c.width : 21.0, w);
        EXPECT_EQ(c.accepted ? c.height : 14.85, h);
        // Only an accepted size sets the 0x8 bit in changes and marks the settings; a refusal
        // leaves both at 0.
        EXPECT_EQ(c.accepted ? 0x8u : 0u, document->changes);
        EXPECT_EQ(c.accepted, document->settings_modified);
        EXPECT_EQ(1, get_document_page_pixel_size(document, &width, &height));
        // Even after an extreme accepted size the derived pixel size must not come out negative.
        EXPECT_GE(width, 0);
    }
    document->changes = 0;
    ASSERT_EQ(1, set_document_page_size(document, 21.0, 14.85));
    EXPECT_EQ(0x8u, document->changes) << "the bit is set also when nothing changed";
    free_document(document);
}

TEST(DocumentSettings, ModesAndSavedSettings) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;

    // Locked is both locks.
    ASSERT_EQ(1, set_document_locked(document, 0));
    // With only the move lock on, the document does not read as locked; locked needs both locks.
    figure->modes.move_lock_active = 1;
    int locked = -1;
    ASSERT_EQ(1, get_document_locked(document, &locked));
    EXPECT_EQ(0, locked);
    document->settings_modified = 0;
    ASSERT_EQ(1, set_document_locked(document, 1));
    // Setting locked to 1 also turns on the edit lock and marks the settings as modified.
    EXPECT_EQ(1, figure->modes.edit_lock_active);
    EXPECT_EQ(1, document->settings_modified);
    ASSERT_EQ(1, get_document_locked(document, &locked));
    EXPECT_EQ(1, locked);

    // Each pair is a boolean switch: any nonzero value such as 7 counts as on, and the getter
    // reads back 0 or 1.
    struct Setting {
        int (*get)(CoreDocument *);
        int (*set)(CoreDocument *, int);
    } settings[] = {
        {get_document_bevel_blocks, set_document_bevel_blocks},
        {get_document_undo_enabled, set_document_undo_enabled},
        {get_document_pages_browser, set_document_pages_browser},
        {get_document_tooltips, set_document_tooltips},
        {get_document_animated, set_document_animated},
    };
    for (const Setting &s : settings) {
        SCOPED_TRACE(&s - settings);
        const int was = s.get(document);
        document->settings_modified = 0;
        // Writing 7 when the switch is already on, or 0 when it is off, is the same value and must
        // not mark the document.
        ASSERT_EQ(1, s.set(document, was ? 7 : 0));
        EXPECT_EQ(0, document->settings_modified) << "same value";
        ASSERT_EQ(1, s.set(document, was ? 0 : 7));
        EXPECT_EQ(1, document->settings_modified);
        EXPECT_EQ(was ? 0 : 1, s.get(document));
    }
    // The animated switch mirrors figure->animation_mode, and turning it on also starts a nonzero
    // timer_mode.
    EXPECT_EQ(get_document_animated(document), figure->animation_mode);
    ASSERT_EQ(1, set_document_animated(document, 1));
    EXPECT_EQ(1, figure->animation_mode);
    EXPECT_NE(0, figure->timer_mode);

    document->changes = 0;
    ASSERT_EQ(1, set_document_tooltip_display(document, 0));
    EXPECT_EQ(0, get_document_tooltip_display(document));
    // The tooltip display switch is reported through the 0x1 bit of changes rather than through
    // settings_modified.
    EXPECT_EQ(0x1u, document->changes);

    ASSERT_EQ(1, set_document_grid_override(document, 2.0));
    EXPECT_EQ(2.0, figure->grid_step);
    // A negative step is not stored as given: the expected grid step afterwards is 0.5, and a NaN
    // step then leaves it at 0.5.
    ASSERT_EQ(1, set_document_grid_override(document, -3));
    EXPECT_EQ(0.5, figure->grid_step);
    ASSERT_EQ(1, set_document_grid_override(document, NAN));
    EXPECT_EQ(0.5, figure->grid_step);
    ASSERT_EQ(1, clear_document_grid_override(document));
    // Clearing the override frees it and leaves the pointer null.
    EXPECT_EQ(nullptr, document->grid_override);

    // Editing texts in place starts allowed; the switch is the session's own
    // and never marks the document.
    EXPECT_EQ(1, get_document_text_editing(document));
    document->settings_modified = 0;
    ASSERT_EQ(1, set_document_text_editing(document, 0));
    EXPECT_EQ(0, get_document_text_editing(document));
    EXPECT_EQ(0, document->settings_modified);
    // A null document is refused with 0 rather than dereferenced.
    EXPECT_EQ(0, set_document_text_editing(nullptr, 1));

    double x = 0, y = 0;
    // The expected results imply 37.8 pixels per centimetre on both axes: 378 / 37.8 = 10 and 75.6
    // / 37.8 = 2.
    pixels_to_page_cm(document, 378, 75.6, &x, &y);
    EXPECT_NEAR(10.0, x, 1e-12);
    EXPECT_NEAR(2.0, y, 1e-12);
    free_document(document);
}

TEST(DocumentSettings, PaletteEntriesOutsideThePaletteReadAsLines) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    // Distinct pen sizes for the line and group entries show which entry a lookup actually
    // returned.
    document->style_palette[STYLE_KIND_LINE].pen_size = 7;
    document->style_palette[STYLE_KIND_GROUP].pen_size = 9;
    struct Case {
        int kind, pen_size;
    } cases[] = {{-5, 7}, {-2, 7}, {-1, 7}, {24, 7}, {1000, 7}, {STYLE_KIND_GROUP, 9}, {STYLE_KIND_LINE, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        StylePaletteEntry entry = {};
        // The entry is copied into the caller's struct, and that struct's address is returned.
        ASSERT_EQ(&entry, get_style_palette_entry(&entry, document, c.kind));
        EXPECT_EQ(c.pen_size, entry.pen_size);
    }
    StylePaletteEntry entry = {};
    EXPECT_EQ(nullptr, get_style_palette_entry(&entry, nullptr, 0));
    free_document(document);
}

TEST(DocumentSettings, AttributesFollowTheToolsStyleKind) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    // A marked fill component lets the circle case show that the value comes from the palette
    // entry of the tool's style kind.
    document->style_palette[STYLE_KIND_CIRCLE].fill_color[1] = 0.25;
    document->style_palette[STYLE_KIND_LINE].pen_size = 3;

    struct Case {
        int tool;
        int attribute;
        int result;
        int state;
        int value_type;
    } cases[] = {
        {42, 5, 1, 0, -1},   // the segment tool's lines have no fill
        {49, 5, 1, 5, 3},    // the circle tool gives the palette's fill colour
        {42, 2, 1, 5, 0},    // pen size of lines
        {34, 1, 1, 5, 0},    // point shape of points
        {34, 2, 1, 0, -1},   // points have no pen size
        {42, 7, 1, 0, -1},   // an attribute of no palette group
        {14, 5, 0, 0, -1},   // the mask tool has no style kind
        {118, 3, 1, 0, -1},  // spheres have no pen colour
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool * 100 + c.attribute);
        ToolSettings settings = {};
        ASSERT_EQ(1, select_figure_tool(document->figure, c.tool, &settings));
        AttributeValue value = {};
        value.id = c.attribute;
        // Presetting type to -1 shows which answers leave the value untouched, while the state of
        // 0 or 5 tells whether the attribute applies.
        value.type = -1;
        EXPECT_EQ(c.result, get_current_attribute(document, &value));
        EXPECT_EQ(c.state, value.state);
        EXPECT_EQ(c.value_type, value.type);
    }

    ToolSettings settings = {};
    ASSERT_EQ(1, select_figure_tool(document->figure, TOOL_CIRCLE, &settings));
    AttributeValue value = {};
    value.id = 5;
    ASSERT_EQ(1, get_current_attribute(document, &value));
    EXPECT_EQ(0.25, value.color[1]);
    value.color[1] = 0.75;
    document->changes = 0;
    // With 0 as the last argument the write goes to the palette entry of the current tool's kind
    // and sets the 0x200 bit of changes.
    ASSERT_EQ(1, set_current_attribute(document, &value, 0));
    EXPECT_EQ(0.75, document->style_palette[STYLE_KIND_CIRCLE].fill_color[1]);
    EXPECT_EQ(0x200u, document->changes);

    ASSERT_EQ(1, select_figure_tool(document->figure, TOOL_SEGMENT, &settings));
    value.color[1] = 0.5;
    // A fill sent with the segment tool chosen still returns 1, but changes neither the line entry
    // nor the circle entry.
    ASSERT_EQ(1, set_current_attribute(document, &value, 0)) << "answered, though lines take no fill";
    EXPECT_EQ(0.75, document->style_palette[STYLE_KIND_CIRCLE].fill_color[1]);
    EXPECT_EQ(0.0, document->style_palette[STYLE_KIND_LINE].fill_color[1]);
    ASSERT_EQ(1, select_figure_tool(document->figure, TOOL_MASK, &settings));
    // A tool with no style kind, such as the mask tool, makes the set fail with 0.
    EXPECT_EQ(0, set_current_attribute(document, &value, 0));
    free_document(document);
}

TEST(DocumentSettings, StoredCopyDiffersOnceTheDocumentMoved) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    // A fresh document matches its stored copy.
    EXPECT_EQ(0, check_document_differs(document));
    EXPECT_EQ(0, document->copy_differs);
    ASSERT_EQ(1, set_current_page(document, 2, 0));
    ASSERT_EQ(1, set_page_azimuth(document, 30));
    // Changing the azimuth of page 2 and returning to page 1 is enough to make the stored copy
    // differ.
    ASSERT_EQ(1, set_current_page(document, 1, 0));
    EXPECT_EQ(1, check_document_differs(document));
    ASSERT_EQ(1, set_current_page(document, 2, 0));
    // Putting the azimuth back to 0 does not clear the flag.
    ASSERT_EQ(1, set_page_azimuth(document, 0));
    ASSERT_EQ(1, set_current_page(document, 1, 0));
    EXPECT_EQ(1, check_document_differs(document)) << "kept once set";

    CoreDocument *moved = create_document();
    // Only switching to page 3 on another fresh document also counts as differing.
    ASSERT_EQ(1, set_current_page(moved, 3, 0));
    EXPECT_EQ(1, check_document_differs(moved));
    free_document(moved);
    free_document(document);
}

TEST(DocumentKeywords, NamesAndIdsFindEachOtherInAnyCase) {
    int rows = 0;
    // The range runs one past each end so that ids with no name are checked too.
    for (int id = -1; id <= 70; ++id) {
        SCOPED_TRACE(id);
        const char *name = get_document_keyword(id);
        if (!name) {
            // Ids 1 to 63 have names except 19 and 21, so 63 - 2 = 61 rows are expected to equal
            // DOCUMENT_KEYWORD_COUNT.
            EXPECT_TRUE(id < 1 || id > 63 || id == 19 || id == 21);
            continue;
        }
        ++rows;
        EXPECT_EQ(id, find_document_keyword(name));
        std::string upper(name);
        for (char &c : upper) c = (char)toupper((unsigned char)c);
        // Lookup ignores letter case, so the upper-cased name finds the same id.
        EXPECT_EQ(id, find_document_keyword(upper.c_str()));
    }
    EXPECT_EQ(DOCUMENT_KEYWORD_COUNT, rows);
    struct Case {
        const char *name;
        int id;
    } cases[] = {{"cps_document", 8}, {"CPS_Document", 8}, {"md5", 63}, {"value", 1}, {"background_image", 62},
                 {"background", 6}, {"vuv", 0}, {"", 0}, {nullptr, 0}, {"layers ", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(none)");
        EXPECT_EQ(c.id, find_document_keyword(c.name));
    }
    EXPECT_STREQ("layer", get_document_keyword(20));
    EXPECT_STREQ("layer", get_document_keyword(20)) << "the cached row";

    DocumentKeyword a = {1, "Page"}, b = {2, "page"}, c = {3, "pages"}, none = {4, nullptr};
    // Keyword comparison ignores case, so "Page" and "page" are equal and "page" sorts before
    // "pages".
    EXPECT_EQ(0, compare_document_keywords(&a, &b));
    EXPECT_GT(0, compare_document_keywords(&b, &c));
    // A null keyword or a null name on either side gives 1 rather than a crash.
    EXPECT_EQ(1, compare_document_keywords(&a, nullptr));
    EXPECT_EQ(1, compare_document_keywords(&none, &a));
    EXPECT_EQ(1, strings_equal("a", "a"));
    // strings_equal, unlike keyword lookup, is case-sensitive, and two nulls count as unequal.
    EXPECT_EQ(0, strings_equal("a", "A"));
    EXPECT_EQ(0, strings_equal(nullptr, nullptr));
}

TEST(DocumentSettings, WithThePointerToolAttributesAreTheSelections) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    FigureObject *a = make_test_point(figure->objects, 0, 0);
    FigureObject *b = make_test_point(figure->objects, 1, 0);
    FigureObject *segment = make_test_object(figure->objects, KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    StyleAttributes style = {};
    get_object_style(segment, figure, &style);
    style.pen_size = 4;
    set_object_style(figure, &style, segment);
    set_object_selected(figure, segment, 1);

    // Gathering the selection makes the current attributes answer for the selected segment instead
    // of for the palette.
    ASSERT_EQ(1, collect_selection_attributes(document, 1, 0));
    AttributeValue value = {};
    value.id = ATTRIBUTE_PEN_SIZE;
    ASSERT_EQ(1, get_current_attribute(document, &value));
    // One selected object with that attribute reads as a single, changeable value.
    EXPECT_EQ(ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE, value.state);
    EXPECT_EQ(4, value.int_value);

    value.int_value = 6;
    document->changes = 0;
    // With 1 as the last argument the value is written into the selected objects; the palette
    // entry keeps its size of 2.
    ASSERT_EQ(1, set_current_attribute(document, &value, 1));
    EXPECT_EQ(0x200u, document->changes);
    get_object_style(segment, figure, &style);
    EXPECT_EQ(6, style.pen_size);
    EXPECT_EQ(2, document->style_palette[STYLE_KIND_LINE].pen_size) << "the palette stays";
    free_document(document);
}

// An edit-locked shape keeps its fill when the fill of a group it belongs to
// changes (everything selected, say): the group's pass to its members took no
// notice of the lock that keeps the shape's own attributes from changing.
TEST(DocumentSettings, AGroupFillLeavesAnEditLockedMemberAlone) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    ObjectList *objects = figure->objects;
    FigureObject *a = create_free_point(objects, 0, 0), *b = create_free_point(objects, 2, 0);
    FigureObject *c = create_free_point(objects, 0, 2);
    FigureObject *corners[3] = {a, b, c};
    FigureObject *polygon = create_polygon(objects, corners, 3);
    FigureObject *circle = create_circle_by_center_and_point(objects, a, b);
    FigureObject *group = create_group(objects);
    ASSERT_TRUE(polygon && circle && group);
    ASSERT_EQ(1, add_group_member(group, polygon));
    ASSERT_EQ(1, add_group_member(group, circle));
    for (FigureObject *object = objects->first; object; object = object->next) {
        // Each object needs its runtime data and default style before its style can be read or
        // changed.
        ASSERT_EQ(1, init_object_runtime(object, figure));
        ASSERT_EQ(1, apply_default_style(object, figure));
    }
    set_object_edit_locked(figure, circle, 1);
    // Locking the circle turns on the figure's edit lock mode.
    ASSERT_EQ(1, figure->modes.edit_lock_active);
    StyleAttributes locked_before = {};
    ASSERT_EQ(1, get_object_style(circle, figure, &locked_before));
    // Both the group and the locked circle are selected, so the fill reaches the circle both
    // directly and through the group.
    for (FigureObject *selected : {group, circle}) set_object_selected(figure, selected, 1);

    ASSERT_EQ(1, collect_selection_attributes(document, 1, 0));
    AttributeValue value = {};
    value.id = ATTRIBUTE_FILL_COLOR;
    ASSERT_EQ(1, get_current_attribute(document, &value));
    const double red[4] = {0.9, 0.1, 0.1, 1};
    memcpy(value.color, red, sizeof value.color);
    set_current_attribute(document, &value, 1);

    StyleAttributes style = {};
    ASSERT_EQ(1, get_object_style(polygon, figure, &style));
    // The unlocked polygon takes the new red fill through the group.
    EXPECT_EQ(0.9, style.fill_color[0]) << "the free member takes the group's fill";
    ASSERT_EQ(1, get_object_style(circle, figure, &style));
    // Every fill component and the filled flag of the locked circle must match what it had before.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(locked_before.fill_color[i], style.fill_color[i]) << "component " << i;
    EXPECT_EQ(locked_before.filled, style.filled);
    free_document(document);
}

// The score object set by its id (0: none) is one undo step each time.
TEST(DocumentSettings, TheScoreObjectIsSetByIdAsOneUndoStep) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    ObjectList *objects = document->figure->objects;
    FigureObject *numbers[2] = {create_free_number(objects, 3), create_free_number(objects, 4)};
    ASSERT_TRUE(numbers[0] && numbers[1]);
    // Ids are assigned by object_id before they can name the score object; both must be positive
    // and distinct.
    ASSERT_EQ(1, object_id(objects, numbers[0]));
    ASSERT_EQ(1, object_id(objects, numbers[1]));
    const int a = numbers[0]->id, b = numbers[1]->id;
    ASSERT_TRUE(a > 0 && b > 0 && a != b);
    // Clearing the history makes the first undo in the table go back exactly to the first set.
    reset_document_undo(document);
    const auto score = [document] {
        FigureObject *object = nullptr;
        double value = 0;
        get_document_score(document, &value, &object);
        return object ? object->id : 0;
    };
    // Each step returns its result and is followed by a read of the score object's id, 0 meaning
    // none. Sets, undo and redo move between a and b. Setting 0 clears the score, and its undo
    // brings b back. The unknown id 999 and the id -1 fail and keep b.
    const struct {
        int (*step)(CoreDocument *, int);
        int argument;
        int result, expected;
    } steps[] = {
        {set_document_score_object, a, 1, a},
        {set_document_score_object, b, 1, b},
        {[](CoreDocument *d, int) { return undo_document(d); }, 0, 1, a},
        {[](CoreDocument *d, int) { return redo_document(d); }, 0, 1, b},
        {set_document_score_object, 0, 1, 0},
        {[](CoreDocument *d, int) { return undo_document(d); }, 0, 1, b},
        {set_document_score_object, 999, 0, b},  // no such object
        {set_document_score_object, -1, 0, b},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        EXPECT_EQ(steps[i].result, steps[i].step(document, steps[i].argument)) << "step " << i;
        EXPECT_EQ(steps[i].expected, score()) << "step " << i;
    }
    // A null document makes the setter fail with 0.
    EXPECT_EQ(0, set_document_score_object(nullptr, a));
    free_document(document);
}

// A question's result as the score: no number until the pupil answers (the
// properties dialog then says indeterminate, not 0), then the result, and
// again no number once the answers are cleared.
TEST(DocumentSettings, TheScoreOfAnUnansweredQuestionIsNoNumber) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    ObjectList *objects = document->figure->objects;
    FigureObject *question = create_mcq(objects);
    ASSERT_NE(nullptr, question);
    FigureObject *result = create_mcq_result_number(objects, question);
    ASSERT_NE(nullptr, result);
    // The question's result number is made the score object with a weight of 1.
    ASSERT_EQ(1, set_object_score(document->figure, result, 1));
    const auto score = [document, result](const char *when) {
        SCOPED_TRACE(when);
        double value = 0;
        FigureObject *object = nullptr;
        EXPECT_EQ(1, get_document_score(document, &value, &object));
        EXPECT_EQ(result, object);
        return value;
    };
    // With nothing checked, the score reads as NaN rather than 0, though the call still succeeds
    // and names the result object.
    EXPECT_TRUE(isnan(score("nothing checked")));
    int changed = 0;
    ASSERT_EQ(1, toggle_mcq_response(question, 0, &changed));  // the correct one
    EXPECT_EQ(1.0, score("the correct answer checked"));
    ASSERT_EQ(1, toggle_mcq_response(question, 1, &changed));
    // Checking a wrong answer next to the correct one drops the score from 1.0 to 0.0.
    EXPECT_EQ(0.0, score("a wrong answer checked"));
    ASSERT_EQ(1, clear_mcq_responses(question));
    // Clearing the answers brings the score back to NaN.
    EXPECT_TRUE(isnan(score("answers cleared")));
    free_document(document);
}

// The palette is saved with the document: a new default style is a change to
// save (or be asked about on closing), one that changes nothing is not.
TEST(DocumentSettings, APaletteChangeMarksTheDocumentModified) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    ToolSettings settings = {};
    ASSERT_EQ(1, select_figure_tool(document->figure, TOOL_CIRCLE, &settings));
    // Marking the document saved gives a clean starting point, so later changes can be seen by
    // is_document_modified.
    mark_document_saved(document);
    ASSERT_EQ(0, is_document_modified(document));

    AttributeValue value = {};
    value.id = 2;
    ASSERT_EQ(1, get_current_attribute(document, &value));
    // Writing back the pen size just read changes nothing, so the document stays unmodified.
    ASSERT_EQ(1, set_current_attribute(document, &value, 0));
    EXPECT_EQ(0, is_document_modified(document)) << "the same pen size again";
    value.id = 7;   // no palette group
    value.int_value = 1;
    ASSERT_EQ(1, set_current_attribute(document, &value, 0));
    EXPECT_EQ(0, is_document_modified(document));

    value = {};
    value.id = 3;
    value.color[0] = 1;
    value.color[3] = 1;
    // A new pen colour for the circle kind does change the palette and marks the document
    // modified, yet adds no undo step.
    ASSERT_EQ(1, set_current_attribute(document, &value, 0));
    EXPECT_EQ(1, is_document_modified(document));
    EXPECT_FALSE(can_undo(document)) << "the palette keeps no undo steps";
    free_document(document);
}
