// The figure record: creation defaults, emptying and release, undo restore,
// callback tables, drawing, keys, hooks and the deletion of the selection.
#include "core/base/tool_settings.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/geometry/groups.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"
#include "core/objects/calculator_object.h"
#include "core/objects/number_objects.h"
#include "core/base/property_list.h"
#include "core/render/figure_renderer.h"
#include "core/graph/object_lists.h"
#include "core/model/text_editing.h"
#include "core/objects/text_payloads.h"
#include "tests/support/fake_text_metrics.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// What the host callbacks saw.
struct HostLog {
    // Each counter counts the calls made to its callback since SetUp reset the log.
    int deleted = 0;
    int changed = 0;
    int tool_changed = 0;
    // Each host action is recorded as event|command|arguments, with a null event or null arguments
    // written as empty text.
    std::vector<std::string> actions;
};
// The callbacks get only the figure, so what they saw goes into this global, which SetUp resets
// for every test.
HostLog g_host;

int on_deleted(Figure *) { return ++g_host.deleted; }
int on_changed(Figure *) { return ++g_host.changed; }
int on_tool_changed(Figure *) { return ++g_host.tool_changed; }
int on_host_action(Figure *, const char *event, const char *command, const char *arguments) {
    g_host.actions.push_back(std::string(event ? event : "") + "|" + command + "|" + (arguments ? arguments : ""));
    return 1;
}

// The object's runtime id, given one when it has none.
int listed_id(Figure *figure, FigureObject *object) {
    // object_id gives the object an id if it has none; its return value is not used, the field is
    // read afterwards.
    object_id(figure->objects, object);
    return object->id;
}

class FigureTest : public ::testing::Test {
protected:
    // The fixture installs the four notify callbacks on a fresh figure, so tests can count
    // deletions and tool changes and read the host actions.
    void SetUp() override {
        g_host = HostLog();
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        FigureNotifyCallbacks notices = {};
        notices.objects_changed = on_changed;
        notices.objects_deleted = on_deleted;
        notices.host_action = on_host_action;
        notices.tool_changed = on_tool_changed;
        ASSERT_EQ(1, set_figure_notify_callbacks(&notices, figure));
    }
    void TearDown() override {
        free_figure(&figure);
        // free_figure sets the caller's pointer to null.
        EXPECT_EQ(nullptr, figure);
    }
    // Creates an object of the kind with the given parents and 512 payload bytes by default; with
    // no parents a null array and a count of 0 are passed.
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}, size_t payload = 512) {
        FigureObject *object = create_figure_object(figure->objects, kind, sizeof(FigureObject) + payload,
                                                    (int)parents.size(), parents.empty() ? nullptr : parents.data());
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure);
        return object;
    }
    void put_on_layer(FigureObject *object, int layer_id) {
        // The layer id array grows by one through reallocate_block; the assertion comes before the
        // pointer is replaced, so a failed growth leaves the old array on the object.
        int *ids = static_cast<int *>(reallocate_block(sizeof(int) * (size_t)(object->layer_count + 1), object->layer_ids));
        ASSERT_NE(nullptr, ids);
        ids[object->layer_count++] = layer_id;
        object->layer_ids = ids;
    }
    // Selects through set_object_flags rather than by writing the flag field directly.
    void select(FigureObject *object) { set_object_flags(figure, object, 1, STATE_SELECTED); }
    // Compares pointers only and never dereferences the object, so it also answers for objects
    // already deleted.
    bool alive(FigureObject *object) {
        for (FigureObject *o = figure->objects->first; o; o = o->next)
            if (o == object) return true;
        return false;
    }
    Figure *figure = nullptr;
};

TEST_F(FigureTest, NewFigureHasItsDefaults) {
    Figure *f = figure;
    EXPECT_EQ(TOOL_POINTER, f->current_tool);
    EXPECT_EQ(1.0, f->zoom);
    EXPECT_EQ(0, f->origin_x);
    EXPECT_EQ(0, f->origin_y);
    EXPECT_EQ(37.8, f->pixels_per_cm_x);
    EXPECT_EQ(37.8, f->pixels_per_cm_y);
    for (double component : f->back_color) EXPECT_EQ(1.0, component);
    EXPECT_EQ(0.5, f->grid_step);
    EXPECT_EQ(0, f->grid_shape);
    EXPECT_EQ(0, f->grid_magnetism);
    EXPECT_EQ(1, f->y_flip);
    EXPECT_EQ(1, f->timer_mode);
    EXPECT_EQ(0, f->animation_mode);
    EXPECT_EQ(CURSOR_DEFAULT, f->pointer.cursor);
    // The whole FigureModes record is compared byte for byte with this positional list, so its
    // values follow the field order, with pick_interior first at 2.
    const FigureModes expected = {2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1};
    EXPECT_EQ(0, memcmp(&expected, &f->modes, sizeof expected));
    EXPECT_EQ(-1, f->hover.number_subtype);
    EXPECT_EQ(-1, f->hover.line_subtype);
    EXPECT_EQ(-1, f->hover.conic_subtype);
    EXPECT_EQ(-1, f->hover.polygon_vertex_count);
    EXPECT_EQ(-1, f->hover.polyhedron_subtype);
    ASSERT_NE(nullptr, f->objects);
    EXPECT_EQ(f, f->objects->owner);
    EXPECT_NE(nullptr, f->objects->hooks.run_action);
    EXPECT_NE(nullptr, f->objects->hooks.release_string);
    EXPECT_NE(nullptr, f->tool_state);
    for (int counter : f->counters) EXPECT_EQ(0, counter);
    EXPECT_EQ(1, is_figure_selection_empty(f));
}

TEST_F(FigureTest, CreateFailsCleanlyWhenMemoryRunsOut) {
    // A countdown of 0 makes the very first allocation fail, so no figure is made at all.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(nullptr, create_figure());
    set_allocation_failure_countdown(1);  // the record only: no list, no tool state
    Figure *bare = create_figure();
    // -1 turns the failures off again, before any assertion can stop the test with them still on.
    set_allocation_failure_countdown(-1);
    ASSERT_NE(nullptr, bare);
    EXPECT_EQ(nullptr, bare->objects);
    EXPECT_EQ(nullptr, bare->tool_state);
    // A figure with no object list refuses deletion and layer counting, yet it still frees.
    EXPECT_EQ(0, delete_selected_objects(bare));
    int count = -1;
    EXPECT_EQ(0, count_layer_objects(bare, 1, &count));
    EXPECT_EQ(1, free_figure(&bare));
    EXPECT_EQ(nullptr, bare);
}

TEST_F(FigureTest, FreeReleasesEverythingTheFigureOwns) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *text = make(KIND_TEXT_FREE);
    add_object_link(text, segment, nullptr);
    put_on_layer(segment, 3);
    segment->comment = duplicate_text("comment");
    segment->generic_command = duplicate_text("onClick(hide_objects($1))");
    segment->properties = static_cast<PropertyList *>(alloc_zeroed_block(sizeof(PropertyList)));
    parse_property_list(segment->properties, "class=\"a,b\"");
    FigureObject *timer = make(KIND_NUMBER_FREE_SYMBOLIC, {}, sizeof(SymbolicNumberData));
    store_symbolic_number_name(timer, "timer");
    select(segment);
    set_object_flags(figure, a, 1, STATE_ANIMATED);
    set_layer_flags(3, figure, LAYER_ACTIVE | LAYER_DRAWABLE);
    figure->tool_parameters.media_key = duplicate_text("key");
    figure->tool_parameters.mcq_text = duplicate_text("mcq");
    FigureBlock *block = static_cast<FigureBlock *>(alloc_zeroed_block(sizeof(FigureBlock)));
    block->size = 16;
    block->data = allocate_block(16);
    figure->block_lists[1] = block;
    figure->block_total = 16;
    figure->hover.hint_key = duplicate_text("hint");
    figure->reference_paste.label_markup = duplicate_text("<markup/>");
    // The figure now owns objects with links, layers, comments, commands and properties, an
    // animated point, a layer, tool strings, a block list, hover and paste texts and a draw slot
    // record.
    figure->draw_slot_record = allocate_block(8);
    // The sanitizer build reports anything left behind.
    ASSERT_EQ(1, free_figure(&figure));
    EXPECT_EQ(nullptr, figure);
    // The pointer is null after the first free, so a second free, and a null address, return 0.
    EXPECT_EQ(0, free_figure(&figure));
    EXPECT_EQ(0, free_figure(nullptr));
}

TEST_F(FigureTest, ClearEmptiesAndKeepsSettings) {
    FigureObject *a = make(KIND_POINT_FREE);
    make(KIND_LINE_BY_POINT_AND_DIRECTION, {a});
    select(a);
    set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_DRAWABLE);
    figure->zoom = 2.5;
    figure->origin_x = 40;
    figure->modes.pick_interior = 0;
    figure->timer_mode = 0;
    figure->animation_mode = 1;
    FigureDrawSlot table[FIGURE_DRAW_TABLE_SIZE] = {};
    // Table entry 2 lands in the DRAW_SLOT_POINT slot, which clear_figure has to leave in place.
    table[2] = reinterpret_cast<FigureDrawSlot>(&on_changed);
    set_figure_draw_callbacks(table, figure);
    figure->last_touched = a;
    figure->current_tool = TOOL_LINE;

    // Clearing empties objects, layers, last_touched and the selected counter, puts back the
    // pointer tool and stops animation, while zoom, origin, modes, timer mode and draw callbacks
    // stay.
    ASSERT_EQ(1, clear_figure(figure));
    EXPECT_EQ(0, figure->objects->count);
    EXPECT_EQ(nullptr, figure->objects->first);
    EXPECT_EQ(0, figure->layer_count);
    EXPECT_EQ(nullptr, figure->last_touched);
    EXPECT_EQ(0, figure->counters[COUNT_SELECTED]);
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
    EXPECT_EQ(0, figure->animation_mode);
    EXPECT_EQ(2.5, figure->zoom);
    EXPECT_EQ(40, figure->origin_x);
    EXPECT_EQ(0, figure->modes.pick_interior);
    EXPECT_EQ(0, figure->timer_mode);  // the timer mode survives
    EXPECT_NE(nullptr, figure->draw_callbacks.slots[DRAW_SLOT_POINT]);
    EXPECT_EQ(0, clear_figure(nullptr));
}

TEST_F(FigureTest, RestoreRefusesAnEmptySnapshotWithoutTouchingTheFigure) {
    make(KIND_POINT_FREE);
    set_layer_flags(1, figure, LAYER_ACTIVE);
    select_figure_tool(figure, TOOL_LINE, nullptr);
    // Eight zero bytes passed with length 8: a buffer of the right size holding no text.
    const char empty_text[8] = "";
    struct Case {
        const char *name;
        const char *buffer;
        int length;
    } cases[] = {
        {"no buffer", nullptr, 10},
        {"zero length", "de_figure", 0},
        {"negative length", "de_figure", -3},
        {"empty text", empty_text, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each refused restore leaves the one object, the one layer and the tool selected above as
        // they were.
        EXPECT_EQ(0, restore_figure_text(figure, c.buffer, c.length));
        EXPECT_EQ(1, figure->objects->count);
        EXPECT_EQ(1, figure->layer_count);
        EXPECT_EQ(40, figure->current_tool);
    }
    EXPECT_EQ(0, restore_figure_text(nullptr, "x", 1));
    // load_figure_text refuses a zero length even with a buffer given.
    EXPECT_EQ(0, load_figure_text(figure, 0, "x"));
    EXPECT_EQ(1, figure->objects->count);
}

TEST_F(FigureTest, ClearKeepingToolKeepsToolAndPointer) {
    make(KIND_POINT_FREE);
    ToolSettings settings = {};
    settings.one_shot = 1;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_TEXT, &settings));
    figure->tool_parameters.mcq_text = duplicate_text("question");
    // The move gives the pointer a known position and the shift modifier, which the clear keeps.
    ASSERT_EQ(1, figure_pointer_move(figure, 30, 40, POINTER_MODIFIER_SHIFT));
    ASSERT_EQ(1, clear_figure_keep_tool(figure));
    EXPECT_EQ(0, figure->objects->count);
    // 24 is the value the tool selected above is expected to read back as.
    EXPECT_EQ(24, figure->current_tool);
    EXPECT_EQ(1, figure->tool_parameters.one_shot);
    EXPECT_EQ(1, figure->pointer.has_position);
    EXPECT_EQ(30, figure->pointer.x);
    EXPECT_EQ(POINTER_MODIFIER_SHIFT, figure->pointer.modifiers);
    // The macro instantiation tool does not survive without its macro.
    make(KIND_MACRO);
    settings.macro_ordinal = 0;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_MACRO_INSTANCIATION, &settings));
    clear_figure_keep_tool(figure);
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
}

// Everything the tool's parameter block holds, as text.
std::string describe_tool_parameters(const ToolParameters &p) {
    // Null strings print as "(none)" so that an absent string and an empty one give different
    // text.
    auto text = [](const char *s) { return std::string(s ? s : "(none)"); };
    char numbers[1024];
    // All numeric fields go into one line, then the strings follow, so two snapshots of the block
    // compare with one string equality.
    snprintf(numbers, sizeof numbers,
             "%d %d %d %d %g %g %d %g %g %g %d %d %g %g %d %g %g %g %g %g %d %d %d %d %g %g %g %g %g %g %d %d %g %g",
             p.one_shot, p.polygon_sides, p.polygon_step, p.polyhedron_type, p.media_width, p.media_height,
             p.media_flag, p.model_extent[0], p.model_extent[1], p.model_extent[2], p.model_flag, p.button_kind,
             p.button_sizes[0], p.button_sizes[1], p.trace_parameter, p.solid_number, p.color[0], p.color[1],
             p.color[2], p.color[3], p.color_switches[0], p.color_switches[1], p.pen_size, p.point_shape,
             p.animation_parameter, p.slider_sizes[0], p.slider_sizes[1], p.slider_minimum, p.slider_maximum,
             p.slider_value, p.slider_switch, p.slider_step_count, p.text_zone_size[0], p.text_zone_size[1]);
    return std::string(numbers) + " | " + text(p.media_key) + " | " + text(p.model_key) + " | " +
           text(p.button_texts[0]) + " | " + text(p.button_texts[1]) + " | " + text(p.button_command) + " | " +
           text(p.condition_operator) + " | " + text(p.mcq_text) + " | " + text(p.text_zone_content);
}

// An undo or redo empties the figure under the tool in use: every tool comes
// back with the parameters it had, however many steps are taken.
TEST_F(FigureTest, ClearKeepingToolKeepsEveryToolsParameters) {
    ToolSettings settings = {};
    settings.one_shot = 1;
    settings.media_width = 2;
    settings.media_height = 3;
    settings.media_key = const_cast<char *>("picture");
    settings.media_flag = 1;
    settings.model_extent[0] = settings.model_extent[1] = settings.model_extent[2] = 1.5;
    settings.model_key = const_cast<char *>("model");
    settings.button_kind = 1;
    settings.button_sizes[0] = settings.button_sizes[1] = 2.5;
    settings.command_text = const_cast<char *>("first");
    settings.second_text = const_cast<char *>("second");
    settings.trace_parameter = 40;
    settings.solid_number = 2.5;
    settings.color[0] = settings.color[3] = 0.5;
    settings.color_switches[0] = 1;
    settings.pen_size = 3;
    settings.point_shape = 4;
    settings.animation_parameter = 0.25;
    settings.slider_sizes[0] = settings.slider_sizes[1] = 2;
    settings.slider_maximum = 10;
    settings.slider_value = 4;
    settings.slider_step_count = 6;
    settings.mcq_text = const_cast<char *>("question");
    settings.text_zone_content = const_cast<char *>("Write here");
    // Every tool id up to 131 is tried; the macro tools need a macro object and are skipped, as
    // are ids the figure refuses or stores as another tool.
    for (int tool = TOOL_POINTER; tool <= 131; ++tool) {
        if (tool == TOOL_MACRO_CREATION || tool == TOOL_MACRO_INSTANCIATION) continue;
        if (select_figure_tool(figure, tool, &settings) != 1 || figure->current_tool != tool) continue;
        SCOPED_TRACE(tool);
        // The snapshot is taken right after the selection, and each of three clears in a row must
        // give it back unchanged.
        const std::string selected = describe_tool_parameters(figure->tool_parameters);
        for (int step = 1; step <= 3; ++step) {
            ASSERT_EQ(1, clear_figure_keep_tool(figure));
            EXPECT_EQ(tool, figure->current_tool);
            EXPECT_EQ(selected, describe_tool_parameters(figure->tool_parameters)) << "after step " << step;
        }
    }
}

TEST_F(FigureTest, ServiceAndNotifyTablesAreCopied) {
    // Null tables are refused, and the notify table installed by SetUp stays in place after the
    // refusal.
    EXPECT_EQ(0, set_figure_service_callbacks(nullptr, figure));
    EXPECT_EQ(0, set_figure_notify_callbacks(nullptr, figure));
    EXPECT_EQ(on_deleted, figure->callbacks.notices.objects_deleted);  // kept after a refusal
    FigureServiceCallbacks services = {};
    services.free_string = [](Figure *, char *text) {
        release_block(text);
        return 1;
    };
    ASSERT_EQ(1, set_figure_service_callbacks(&services, figure));
    // The fields set in the table are copied in, and those left zero stay null in the figure.
    EXPECT_EQ(services.free_string, figure->callbacks.services.free_string);
    EXPECT_EQ(nullptr, figure->callbacks.services.screen_to_space);
}

TEST_F(FigureTest, DrawTableEntriesGoToTheirSlots) {
    // Distinct non-null values stand for the functions; slots 25..28 keep theirs.
    static char marks[FIGURE_DRAW_TABLE_SIZE + 4];
    FigureDrawSlot table[FIGURE_DRAW_TABLE_SIZE];
    // Each table entry is the address of its own mark, so the slot it lands in tells which entry
    // went where.
    for (int i = 0; i < FIGURE_DRAW_TABLE_SIZE; ++i) table[i] = reinterpret_cast<FigureDrawSlot>(&marks[i]);
    // Slots 25 to 28 are given the extra mark beyond the table, so a slot the call leaves alone is
    // seen to keep it.
    for (int slot = 25; slot <= 28; ++slot)
        figure->draw_callbacks.slots[slot] = reinterpret_cast<FigureDrawSlot>(&marks[FIGURE_DRAW_TABLE_SIZE]);
    ASSERT_EQ(1, set_figure_draw_callbacks(table, figure));
    // Returns the 1-based position of the mark found in a slot, or 0 when the slot holds none of
    // them.
    auto entry_in = [&](int slot) {
        for (int i = 0; i < FIGURE_DRAW_TABLE_SIZE + 1; ++i)
            if (figure->draw_callbacks.slots[slot] == reinterpret_cast<FigureDrawSlot>(&marks[i])) return i + 1;
        return 0;
    };
    EXPECT_EQ(1, entry_in(DRAW_SLOT_TOOLTIP));
    EXPECT_EQ(2, entry_in(DRAW_SLOT_SELECTION_RECT));
    // Slots 1 to 15 take entries 3 to 17, e.g. slot 1 holds table[2]; slots 17 to 24 take
    // table[slot], and slots 29 to 31 take entries 26 to 28, e.g. slot 29 holds table[25].
    for (int slot = 1; slot <= 15; ++slot) EXPECT_EQ(slot + 2, entry_in(slot)) << slot;
    for (int slot = 17; slot <= 24; ++slot) EXPECT_EQ(slot + 1, entry_in(slot)) << slot;
    for (int slot = 25; slot <= 28; ++slot) EXPECT_EQ(FIGURE_DRAW_TABLE_SIZE + 1, entry_in(slot)) << slot;
    for (int slot = 29; slot <= 31; ++slot) EXPECT_EQ(slot - 3, entry_in(slot)) << slot;
    EXPECT_EQ(0, set_figure_draw_callbacks(nullptr, figure));
}

TEST_F(FigureTest, DrawRectIsRefusedWhileADrawRuns) {
    FigurePixelRect rect = {0, 0, 200, 100};
    // The rectangle's address serves only as a distinct view pointer and is never used as a view
    // here.
    CoreView *view = reinterpret_cast<CoreView *>(&rect);
    // A drawing callback that calls back into the figure finds the flag set.
    figure->drawing_in_progress = 1;
    figure->draw_user_data = view;
    // While the in-progress flag is set a nested draw is refused and leaves the flag and user data
    // to the outer draw.
    EXPECT_EQ(0, draw_figure_rect(&rect, 0x1fff, figure, view));
    EXPECT_EQ(1, figure->drawing_in_progress);  // the outer draw still owns it
    EXPECT_EQ(view, figure->draw_user_data);
    figure->drawing_in_progress = 0;
    figure->draw_user_data = nullptr;

    // A draw that runs leaves the flag at 0 and the user data null when it returns.
    EXPECT_EQ(1, draw_figure_rect(&rect, 0x1fff, figure, view));
    EXPECT_EQ(0, figure->drawing_in_progress);
    EXPECT_EQ(nullptr, figure->draw_user_data);
    EXPECT_EQ(0, draw_figure_rect(nullptr, 0, figure, view));
    EXPECT_EQ(0, draw_figure_rect(&rect, 0, nullptr, view));
}

TEST_F(FigureTest, KeyCodesOutsideTheTableAreRefused) {
    struct Case {
        int key;
        int press, release;
    } cases[] = {
        {0, 0, 0}, {-1, 0, 0}, {22, 0, 0}, {FIGURE_KEY_PLUS, 0, 0}, {FIGURE_KEY_DIGIT_9, 0, 0},
        {FIGURE_KEY_ESCAPE, 1, 0}, {FIGURE_KEY_ENTER, 1, 0}, {FIGURE_KEY_CTRL, 1, 1}, {FIGURE_KEY_SHIFT, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.press, figure_key_press(figure, c.key));
        EXPECT_EQ(c.release, figure_key_release(figure, c.key));
        EXPECT_EQ(0, figure_key_press(nullptr, c.key));
    }
    // Calculator keys act only under the calculator tool: they type into the
    // calculator it shows.
    select_figure_tool(figure, TOOL_VIRTUAL_CALCULATOR, nullptr);
    ASSERT_NE(nullptr, figure->calculator_object);
    EXPECT_EQ(1, figure_key_press(figure, FIGURE_KEY_DIGIT_9));
    EXPECT_EQ(1, figure_key_press(figure, FIGURE_KEY_PLUS));
    // The digit codes are consecutive, so FIGURE_KEY_DIGIT_0 + 1 types a 1.
    EXPECT_EQ(1, figure_key_press(figure, FIGURE_KEY_DIGIT_0 + 1));
    char *expression = nullptr;
    // The three presses typed "9+1" into the calculator the tool showed; the expression comes back
    // in a block the caller releases.
    ASSERT_EQ(1, read_calculator_expression(figure->calculator_object, &expression));
    EXPECT_STREQ("9+1", expression);
    release_block(expression);
}

TEST_F(FigureTest, ModifierKeysNeedAKnownPointer) {
    // The press is accepted, yet without a known pointer position no modifier is recorded.
    EXPECT_EQ(1, figure_key_press(figure, FIGURE_KEY_CTRL));
    EXPECT_EQ(0, figure->pointer.modifiers);  // no position known: nothing changes
    ASSERT_EQ(1, figure_pointer_move(figure, 10, 20, 0));
    EXPECT_EQ(1, figure_key_press(figure, FIGURE_KEY_CTRL));
    EXPECT_EQ(POINTER_MODIFIER_CTRL, figure->pointer.modifiers);
    EXPECT_EQ(1, figure_key_press(figure, FIGURE_KEY_SHIFT));
    EXPECT_EQ(POINTER_MODIFIER_CTRL | POINTER_MODIFIER_SHIFT, figure->pointer.modifiers);
    EXPECT_EQ(1, figure_key_release(figure, FIGURE_KEY_CTRL));
    EXPECT_EQ(POINTER_MODIFIER_SHIFT, figure->pointer.modifiers);
    // A negative value keeps the current modifiers, and the pointer position stays as the move
    // left it.
    EXPECT_EQ(1, update_pointer_modifiers(figure, -1));  // negative keeps them
    EXPECT_EQ(POINTER_MODIFIER_SHIFT, figure->pointer.modifiers);
    EXPECT_EQ(10, figure->pointer.x);
    EXPECT_EQ(20, figure->pointer.y);
}

TEST_F(FigureTest, EscapeReturnsAOneShotFreeObjectToolToThePointer) {
    ToolSettings settings = {};
    settings.one_shot = 1;
    select_figure_tool(figure, TOOL_FREE_NUMBER, &settings);
    figure_pointer_move(figure, 5, 6, POINTER_MODIFIER_CTRL);
    // The counter is reset so that only the tool change made by escape is counted.
    g_host.tool_changed = 0;
    EXPECT_EQ(1, figure_key_press(figure, FIGURE_KEY_ESCAPE));
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
    EXPECT_EQ(1, g_host.tool_changed);
    EXPECT_EQ(1, figure->pointer.has_position);  // position and modifiers survive
    EXPECT_EQ(POINTER_MODIFIER_CTRL, figure->pointer.modifiers);
}

TEST_F(FigureTest, PointerEntriesConvertAndForward) {
    figure->origin_x = 100;
    figure->origin_y = 200;
    // With the origin at (100, 200), pixel x 137 lies 37 pixels to the right, 37 / 37.8 cm, and
    // pixel y 200 - 378 lies 378 pixels above the origin, 10 cm.
    ASSERT_EQ(1, figure_pointer_move(figure, 137, 200 - 378, 0));
    EXPECT_NEAR(37.0 / 37.8, figure->last_pointer_cm.x, 1e-12);
    EXPECT_NEAR(10.0, figure->last_pointer_cm.y, 1e-12);
    ASSERT_EQ(1, figure_pointer_press(figure, 137, 0, 1, 0));
    EXPECT_EQ(1, figure->pointer.pressed);
    // A second press is refused while the first is still held.
    EXPECT_EQ(0, figure_pointer_press(figure, 137, 0, 1, 0));  // a press is in progress
    EXPECT_EQ(0, figure_pointer_move(nullptr, 1, 1, 0));
    // With view_3d set, a move needs the screen_to_space service, and this figure has none, so the
    // move fails.
    figure->view_3d = 1;  // no screen-to-space service: no conversion
    EXPECT_EQ(0, figure_pointer_move(figure, 1, 1, 0));
}

TEST_F(FigureTest, HooksServeOnlyTheirOwnList) {
    ObjectList *list = figure->objects;
    ObjectList *foreign = create_object_list();
    // Every hook first checks that the list is the figure's own; the foreign list is refused.
    EXPECT_EQ(0, figure_run_action_hook(foreign, "onClick", "open_url", "x", figure));
    // An empty or null command is refused before the host sees it; only the valid call is
    // recorded.
    EXPECT_EQ(0, figure_run_action_hook(list, "onClick", "", "x", figure));
    EXPECT_EQ(0, figure_run_action_hook(list, "onClick", nullptr, "x", figure));
    EXPECT_EQ(1, figure_run_action_hook(list, "onClick", "open_url", "http://a", figure));
    ASSERT_EQ(1u, g_host.actions.size());
    EXPECT_EQ("onClick|open_url|http://a", g_host.actions[0]);

    FigureObject *number = make(KIND_NUMBER_FREE, {}, sizeof(FreeNumberData));
    get_number_data(number)->value = 2.5;
    // The output is preset to a non-null value, so the check shows the hook writes null when it
    // refuses.
    char *text = reinterpret_cast<char *>(1);
    EXPECT_EQ(0, figure_number_text_hook(foreign, number, 0, &text, figure));
    EXPECT_EQ(nullptr, text);
    // No text shows the number: no display text, and nothing to release.
    text = reinterpret_cast<char *>(1);
    EXPECT_EQ(0, figure_number_text_hook(list, number, 0, &text, figure));
    EXPECT_EQ(nullptr, text);

    double width = 1, height = 1;
    // Measuring empty text fails and zeroes both sizes.
    EXPECT_EQ(0, figure_measure_text_hook(list, "", "Arial", 12, &width, &height, figure));
    EXPECT_EQ(0.0, width);
    EXPECT_EQ(0.0, height);
    EXPECT_EQ(0, figure_text_markup_hook(foreign, number, &text, figure));
    EXPECT_EQ(nullptr, text);
    // The foreign list belongs to the test and is freed here.
    free_object_list(&foreign, nullptr, nullptr);
}

TEST_F(FigureTest, DeletingASegmentTakesItsUnusedEndPoints) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *ab = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *bc = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {b, c});
    select(ab);
    // Deleting ab takes a, which nothing else uses, and keeps b, which bc still uses, leaving b
    // with one dependant.
    ASSERT_EQ(1, delete_selected_objects(figure));
    EXPECT_FALSE(alive(ab));
    EXPECT_FALSE(alive(a));
    EXPECT_TRUE(alive(b));  // bc still uses it
    EXPECT_TRUE(alive(c));
    EXPECT_TRUE(alive(bc));
    EXPECT_EQ(1, b->dependant_count);
    // The deleted callback runs once per deletion call, not once per object removed.
    EXPECT_EQ(1, g_host.deleted);
    EXPECT_EQ(0, figure->counters[COUNT_SELECTED]);
    EXPECT_EQ(1, is_figure_selection_empty(figure));
}

TEST_F(FigureTest, DeletingAVertexTakesItsPolygonAndThePolygonsPoints) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS, {a, b, c});
    FigureObject *vertex = make(KIND_POINT_VERTEX_OF_POLYGON, {polygon});
    FigureObject *other = make(KIND_POINT_FREE);
    select(vertex);
    // The vertex is built on the polygon, and deleting it takes the polygon and its three points,
    // so only other is left.
    ASSERT_EQ(1, delete_selected_objects(figure));
    EXPECT_EQ(1, figure->objects->count);
    EXPECT_TRUE(alive(other));
    EXPECT_EQ(1, g_host.deleted);
}

// The vertices of a tangram or block-pattern piece are ghosts while the piece
// stands. A deleted piece hands back the points that stay (used by another
// object, labelled) as points the user sees and picks again, unless another
// piece still has them: a ghost is neither drawn nor picked, and nothing
// else ever clears it.
TEST_F(FigureTest, ADeletedPieceGivesBackTheVerticesThatStay) {
    const uint32_t families[] = {STATE_TANGRAM, STATE_BLOCK_PATTERN};
    // Each family runs on fresh objects, and the last deletion empties the page for the next one.
    for (uint32_t family : families) {
        SCOPED_TRACE(family);
        FigureObject *a = make(KIND_POINT_FREE);
        FigureObject *b = make(KIND_POINT_FREE);
        FigureObject *c = make(KIND_POINT_FREE);
        FigureObject *d = make(KIND_POINT_FREE);
        FigureObject *e = make(KIND_POINT_FREE);
        FigureObject *piece = make(KIND_POLYGON_BY_N_POINTS, {a, b, c});
        FigureObject *other_piece = make(KIND_POLYGON_BY_N_POINTS, {c, d, e});
        FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, d});
        FigureObject *label = make(KIND_TEXT_GLUE, {b});
        ASSERT_EQ(1, set_object_flags(figure, piece, 1, family));
        ASSERT_EQ(1, set_object_flags(figure, other_piece, 1, family));
        // Flagging the pieces makes their vertices ghosts, and with them the label built on vertex
        // b.
        ASSERT_TRUE(is_object_ghost(figure, a) && is_object_ghost(figure, label));
        select(piece);
        ASSERT_EQ(1, delete_selected_objects(figure));
        ASSERT_FALSE(alive(piece));
        ASSERT_TRUE(alive(a) && alive(b) && alive(c) && alive(segment) && alive(label));
        EXPECT_FALSE(is_object_ghost(figure, a)) << "kept by the segment";
        EXPECT_FALSE(is_object_ghost(figure, b)) << "kept by its label";
        EXPECT_FALSE(is_object_ghost(figure, label));
        // c is shared with other_piece, so it stays a ghost; d and e belong only to other_piece.
        EXPECT_TRUE(is_object_ghost(figure, c)) << "still a vertex of the other piece";
        EXPECT_TRUE(is_object_ghost(figure, d) && is_object_ghost(figure, e));
        // A piece that goes with a deleted vertex gives back the others.
        select(d);
        ASSERT_EQ(1, delete_selected_objects(figure));
        ASSERT_FALSE(alive(other_piece));
        ASSERT_TRUE(alive(c) && alive(e));
        EXPECT_FALSE(is_object_ghost(figure, c));
        EXPECT_FALSE(is_object_ghost(figure, e));
        // Two pieces on f that go with it give back the points they shared.
        FigureObject *f = make(KIND_POINT_FREE);
        FigureObject *g = make(KIND_POINT_FREE);
        FigureObject *h = make(KIND_POINT_FREE);
        FigureObject *k = make(KIND_POINT_FREE);
        FigureObject *pieces[2] = {make(KIND_POLYGON_BY_N_POINTS, {f, g, h}), make(KIND_POLYGON_BY_N_POINTS, {f, h, k})};
        for (FigureObject *p : pieces) ASSERT_EQ(1, set_object_flags(figure, p, 1, family));
        // Deleting f takes both pieces built on it, and g, h and k come back.
        select(f);
        ASSERT_EQ(1, delete_selected_objects(figure));
        ASSERT_FALSE(alive(pieces[0]) || alive(pieces[1]));
        for (FigureObject *p : {g, h, k}) {
            ASSERT_TRUE(alive(p));
            EXPECT_FALSE(is_object_ghost(figure, p));
        }
        // Selects every object so that the deletion below empties the page.
        set_all_objects_selected(figure, 1, 0);
        ASSERT_EQ(1, delete_selected_objects(figure));
        ASSERT_EQ(0, figure->objects->count);
    }
}

TEST_F(FigureTest, ATextLeftEmptyByADeletionGoesToo) {
    FigureObject *point = make(KIND_POINT_FREE);
    FigureObject *label = make(KIND_TEXT_FREE);
    // The text is linked to the point without a slot; with the point deleted the text holds
    // nothing and goes too, in the same deletion.
    ASSERT_EQ(LINK_ADDED, add_object_link(label, point, nullptr));
    select(point);
    ASSERT_EQ(1, delete_selected_objects(figure));
    EXPECT_EQ(0, figure->objects->count);
    EXPECT_EQ(1, g_host.deleted);
}

// A text showing a number that goes with a deleted point loses the number's
// character, and goes too when nothing else is left in it.
TEST_F(FigureTest, ATextLosesTheNumbersThatGoWithADeletedObject) {
    const struct {
        const char *markup;
        // kept is the markup expected once the reference goes; null means the text is expected to
        // go as well.
        const char *kept;  // nullptr: the text goes
    } cases[] = {
        {"<FONT face=\"Arial\" size=\"18\">AB = <REF ref=\"1\">-</REF> cm</FONT>",
         "<FONT face=\"Arial\" size=\"18\">AB =  cm</FONT>"},
        {"<FONT face=\"Arial\" size=\"18\"><REF ref=\"1\">-</REF></FONT>", nullptr},
    };
    FakeTextHost host;
    install_fake_text_slots(&host);
    // Markup edits and measuring go through the fake host, whose metrics fix the width checked
    // below; the editor is cleared before the host goes out of scope.
    figure->text_editor = &host.table;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.markup);
        FigureObject *a = make(KIND_POINT_FREE);
        FigureObject *b = make(KIND_POINT_FREE);
        FigureObject *distance = make(KIND_NUMBER_BUILT, {a, b});
        FigureObject *text = make(KIND_TEXT_FREE);
        ASSERT_EQ(1, change_text_content(text, c.markup));
        // Slot 1 matches the ref="1" element of the markup.
        int slot = 1;
        ASSERT_EQ(LINK_ADDED, add_object_link(text, distance, &slot));
        select(a);
        ASSERT_EQ(1, delete_selected_objects(figure));
        ASSERT_FALSE(alive(distance));
        ASSERT_EQ(c.kept != nullptr, alive(text));
        if (c.kept) {
            EXPECT_STREQ(c.kept, get_text_data(text)->markup);
            // What is left, "AB =  cm", is 8 characters, so the box is 8 fake character widths
            // divided by 37.8 pixels per cm.
            EXPECT_DOUBLE_EQ(8 * FAKE_CHAR_WIDTH / 37.8, get_text_data(text)->width) << "the box fits what is left";
            // The kept text is selected so that deleting b next also takes it and leaves the page
            // empty for the next case.
            select(text);
        }
        select(b);
        ASSERT_EQ(1, delete_selected_objects(figure));
        EXPECT_EQ(0, figure->objects->count);
    }
    figure->text_editor = nullptr;
}

// The texts emptied by a deletion go wherever they stand: after a kept text,
// and right after a label of their own, which goes with them (the walk over
// the marked texts then goes on from the head).
TEST_F(FigureTest, TextsLeftEmptyGoWhereverTheyStand) {
    FakeTextHost host;
    install_fake_text_slots(&host);
    figure->text_editor = &host.table;
    const char *only_number = "<FONT face=\"Arial\" size=\"18\"><REF ref=\"1\">-</REF></FONT>";
    FigureObject *unrelated = make(KIND_POINT_FREE);
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *first = make(KIND_NUMBER_BUILT, {a, b});
    FigureObject *second = make(KIND_NUMBER_BUILT, {a, b});
    auto text_showing = [&](FigureObject *number, const char *markup) {
        FigureObject *text = make(KIND_TEXT_FREE);
        EXPECT_EQ(1, change_text_content(text, markup));
        int slot = 1;
        EXPECT_EQ(LINK_ADDED, add_object_link(text, number, &slot));
        return text;
    };
    FigureObject *kept = text_showing(first, "<FONT face=\"Arial\" size=\"18\">AB = <REF ref=\"1\">-</REF> cm</FONT>");
    FigureObject *emptied = text_showing(first, only_number);
    FigureObject *labelled = text_showing(second, only_number);
    FigureObject *label = make(KIND_TEXT_GLUE, {labelled});
    // The label is moved in front of the text it is built on, so the list runs kept, emptied,
    // label, labelled, last.
    ASSERT_EQ(1, move_object_before(labelled, label, figure->objects));
    FigureObject *last = text_showing(first, only_number);
    select(a);
    // Deleting a takes both numbers, built on a and b, and b with them; every text showing only a
    // number goes, and so does the label built on one of them.
    ASSERT_EQ(1, delete_selected_objects(figure));
    std::vector<FigureObject *> survivors;
    for (FigureObject *o = figure->objects->first; o; o = o->next) survivors.push_back(o);
    EXPECT_EQ((std::vector<FigureObject *>{unrelated, b, kept}), survivors);
    EXPECT_STREQ("<FONT face=\"Arial\" size=\"18\">AB =  cm</FONT>", get_text_data(kept)->markup);
    // The check mark used to flag emptied texts is cleared on every survivor.
    for (FigureObject *o : survivors) EXPECT_EQ(0u, o->flags & STATE_TEXT_CHECK_MARK);
    (void)emptied;
    (void)last;
    figure->text_editor = nullptr;
}

TEST_F(FigureTest, EditLockProtectsOnlyWhileActive) {
    FigureObject *locked = make(KIND_POINT_FREE);
    // The edit lock is active by default, so the locked object stays selected and alive, and the
    // deleted callback is not called.
    set_object_flags(figure, locked, 1, STATE_SELECTED | STATE_EDIT_LOCKED);
    ASSERT_EQ(1, delete_selected_objects(figure));
    EXPECT_TRUE(alive(locked));
    EXPECT_EQ(0, g_host.deleted);
    figure->modes.edit_lock_active = 0;
    ASSERT_EQ(1, delete_selected_objects(figure));
    EXPECT_FALSE(alive(locked));
    EXPECT_EQ(1, g_host.deleted);
    // Once the lock is off the object goes and the edit-locked counter drops back to 0.
    EXPECT_EQ(0, figure->counters[COUNT_EDIT_LOCKED]);
}

// A helper object that an edit lock holds stays when the object it served
// goes, as long as the lock is active: a pupil deleting a free segment keeps
// the locked point it ends at, and a free vertex the locked polygon.
TEST_F(FigureTest, AnEditLockedHelperStaysWhileTheLockIsActive) {
    for (int active = 0; active < 2; ++active) {
        SCOPED_TRACE(active ? "edit lock active" : "edit lock off");
        figure->modes.edit_lock_active = active;
        FigureObject *a = make(KIND_POINT_FREE);
        FigureObject *b = make(KIND_POINT_FREE);
        FigureObject *ab = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
        set_object_edit_locked(figure, a, 1);
        select(ab);
        // Deleting the segment always takes b; a stays only while the lock is active, and then
        // with no dependants left.
        ASSERT_EQ(1, delete_selected_objects(figure));
        EXPECT_FALSE(alive(ab));
        EXPECT_FALSE(alive(b));
        EXPECT_EQ(active ? true : false, alive(a));
        if (active) {
            EXPECT_EQ(0, a->dependant_count);
        }

        FigureObject *p = make(KIND_POINT_FREE);
        FigureObject *q = make(KIND_POINT_FREE);
        FigureObject *r = make(KIND_POINT_FREE);
        FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS, {p, q, r});
        FigureObject *vertex = make(KIND_POINT_VERTEX_OF_POLYGON, {polygon});
        set_object_edit_locked(figure, polygon, 1);
        select(vertex);
        ASSERT_EQ(1, delete_selected_objects(figure));
        EXPECT_FALSE(alive(vertex));
        EXPECT_EQ(active ? true : false, alive(polygon));
        EXPECT_EQ(active ? true : false, alive(p));
        // With the lock active both locked objects, a and the polygon, are still counted; with it
        // off both have gone.
        EXPECT_EQ(active ? 2 : 0, figure->counters[COUNT_EDIT_LOCKED]);
        // Leave the page empty for the next round.
        figure->modes.edit_lock_active = 0;
        set_all_objects_selected(figure, 1, 0);
        ASSERT_EQ(1, delete_selected_objects(figure));
        ASSERT_EQ(0, figure->objects->count);
    }
}

// A group is not kept with fewer than two members, however its members go:
// deleted themselves, or taken with a point they are built on. The members
// left over stay, ungrouped; a nested group left whole stays a group.
TEST_F(FigureTest, AGroupIsNotKeptWithFewerThanTwoMembers) {
    struct Case {
        const char *name;
        int members;       // triangles of the inner group (the outer holds it and one more)
        int deleted;       // 0: the first triangle, 1: its first vertex, 2: a vertex all triangles share
        bool inner_stays;  // the inner group is still there afterwards
        bool outer_stays;
    } cases[] = {
        {"member deleted", 2, 0, false, false},
        {"member taken with its vertex", 2, 1, false, false},
        {"every member taken with a shared vertex", 2, 2, false, false},
        {"one of three taken with its vertex", 3, 1, true, true},
        {"the outer group's other member taken with its vertex", 2, 3, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *shared = make(KIND_POINT_FREE);
        // Makes a triangle on the given first vertex, or on a new point, with two new points.
        auto triangle = [&](FigureObject *first) {
            FigureObject *a = first ? first : make(KIND_POINT_FREE);
            return make(KIND_POLYGON_BY_N_POINTS, {a, make(KIND_POINT_FREE), make(KIND_POINT_FREE)});
        };
        std::vector<FigureObject *> triangles;
        FigureObject *inner = make(KIND_GROUP), *outer = make(KIND_GROUP);
        for (int i = 0; i < c.members; ++i) {
            triangles.push_back(triangle(c.deleted == 2 ? shared : nullptr));
            ASSERT_EQ(1, add_group_member(inner, triangles.back()));
        }
        FigureObject *other = triangle(nullptr);
        ASSERT_EQ(1, add_group_member(outer, inner));
        ASSERT_EQ(1, add_group_member(outer, other));
        // deleted 3 picks the first vertex of the outer group's other member, so only that member
        // goes.
        FigureObject *chosen = c.deleted == 0   ? triangles[0]
                               : c.deleted == 1 ? triangles[0]->parents[0]
                               : c.deleted == 2 ? shared
                                                : other->parents[0];
        select(chosen);
        ASSERT_EQ(1, delete_selected_objects(figure));
        EXPECT_EQ(c.inner_stays, alive(inner));
        EXPECT_EQ(c.outer_stays, alive(outer));
        // Every group that is left has at least two members, and every object's group is still in
        // the list.
        for (FigureObject *o = figure->objects->first; o; o = o->next) {
            if (o->kind == KIND_GROUP) {
                EXPECT_GE(get_group_member_count(o), 2);
            }
            if (o->owner_group) {
                EXPECT_TRUE(alive(o->owner_group));
            }
        }
        if (c.inner_stays) {
            EXPECT_EQ(c.outer_stays ? outer : nullptr, inner->owner_group);
        }
        if (alive(other)) {
            EXPECT_EQ(c.outer_stays ? outer : nullptr, other->owner_group);
        }
        // Empties the page so each case starts from nothing.
        ASSERT_EQ(1, clear_figure(figure));
    }
}

// Deleting the selection gives the same survivors in the same order, and the
// same selection set, whether or not it could make its index of the list (it
// resumes its search where the last one stopped and strikes the deleted
// objects off the set at the end; without memory it searches from the head
// and removes each object as it goes). The cases put marked parents before
// the point where the search resumes, a dependant before its parent, a
// protected object at the head, and an object twice in the set.
TEST_F(FigureTest, DeletingTheSelectionKeepsItsResultWithoutMemoryForItsIndex) {
    // Self names the fixture type, so the case builders, plain function pointers, can call make
    // and select through the test pointer.
    typedef std::remove_pointer<decltype(this)>::type Self;
    struct Case {
        const char *name;
        // Builds the figure into named objects, selects, fills the set.
        void (*build)(Self *test, std::vector<FigureObject *> &named, std::vector<int> &set_ids);
        const char *survivors;  // names in list order
        const char *set_after;  // names in set order
    };
    static const Case cases[] = {
        {"the second half selected",
         [](Self *t, std::vector<FigureObject *> &n, std::vector<int> &ids) {
             for (int i = 0; i < 6; ++i) n.push_back(t->make(KIND_POINT_FREE));
             for (int i = 3; i < 6; ++i) t->select(n[i]);
             // The set is f, b, e; b is not selected, so once d, e and f go, b is all that is left
             // in it.
             ids = {listed_id(t->figure, n[5]), listed_id(t->figure, n[1]), listed_id(t->figure, n[4])};
         },
         "abc", "b"},
        {"segments whose sole end points are marked behind the search",
         [](Self *t, std::vector<FigureObject *> &n, std::vector<int> &ids) {
             for (int i = 0; i < 5; ++i) n.push_back(t->make(KIND_POINT_FREE));
             n.push_back(t->make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {n[1], n[2]}));
             n.push_back(t->make(KIND_POINT_FREE));
             n.push_back(t->make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {n[3], n[4]}));
             t->select(n[5]);
             t->select(n[7]);
             // Only the two segments are selected; the points b, c, d and e serve nothing else and
             // go with them, leaving a and g.
             for (FigureObject *o : n) ids.push_back(listed_id(t->figure, o));
         },
         "ag", "ag"},
        {"a dependant listed before its parent goes with it",
         [](Self *t, std::vector<FigureObject *> &n, std::vector<int> &ids) {
             for (int i = 0; i < 3; ++i) n.push_back(t->make(KIND_POINT_FREE));
             FigureObject *segment = t->make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {n[0], n[1]});
             n.push_back(segment);
             // The segment is moved in front of b, giving the order a d b c, with e added after.
             ASSERT_EQ(1, move_object_before(n[1], segment, t->figure->objects));  // a d b c
             n.push_back(t->make(KIND_POINT_FREE));
             t->select(n[1]);
             t->select(n[4]);
             ids = {listed_id(t->figure, n[3]), listed_id(t->figure, n[0]), listed_id(t->figure, n[4]), listed_id(t->figure, n[2])};
         },
         "ac", "ac"},
        {"the object the search resumes at goes with a later one",
         [](Self *t, std::vector<FigureObject *> &n, std::vector<int> &ids) {
             for (int i = 0; i < 4; ++i) n.push_back(t->make(KIND_POINT_FREE));
             n.push_back(t->make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {n[1], n[0]}));
             n.push_back(t->make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {n[2], n[0]}));
             ASSERT_EQ(1, move_object_before(n[1], n[4], t->figure->objects));
             // The order is now a e b f c d; selecting b, c and d takes e, built on b, and f,
             // built on c, and leaves only a.
             ASSERT_EQ(1, move_object_before(n[2], n[5], t->figure->objects));  // a e b f c d
             for (int i = 1; i < 4; ++i) t->select(n[i]);
             for (FigureObject *o : n) ids.push_back(listed_id(t->figure, o));
         },
         "a", "a"},
        {"a protected object at the head stays",
         [](Self *t, std::vector<FigureObject *> &n, std::vector<int> &ids) {
             for (int i = 0; i < 4; ++i) n.push_back(t->make(KIND_POINT_FREE));
             // The locked object at the head stays because the edit lock is active by default.
             set_object_flags(t->figure, n[0], 1, STATE_SELECTED | STATE_EDIT_LOCKED);
             t->select(n[2]);
             t->select(n[3]);
             ids = {listed_id(t->figure, n[3]), listed_id(t->figure, n[0]), listed_id(t->figure, n[2]), listed_id(t->figure, n[1])};
         },
         "ab", "ab"},
        {"an object twice in the set, and a set emptied",
         [](Self *t, std::vector<FigureObject *> &n, std::vector<int> &ids) {
             for (int i = 0; i < 3; ++i) n.push_back(t->make(KIND_POINT_FREE));
             t->select(n[1]);
             t->select(n[2]);
             // c is listed twice in the set; both of its entries and b's go, leaving the set
             // empty.
             ids = {listed_id(t->figure, n[2]), listed_id(t->figure, n[1]), listed_id(t->figure, n[2])};
         },
         "a", ""},
    };
    for (const Case &c : cases) {
        // Each case runs twice: once as is, and once with every allocation failing during the
        // deletion.
        for (int starved = 0; starved < 2; ++starved) {
            SCOPED_TRACE(std::string(c.name) + (starved ? ", without memory" : ""));
            clear_figure(figure);
            std::vector<FigureObject *> named;
            std::vector<int> ids;
            c.build(this, named, ids);
            // The set takes the ids in the given order, duplicates included, so its count equals
            // the number of ids.
            ASSERT_EQ(1, select_objects_by_id(figure, (int)ids.size(), ids.data()));
            ASSERT_EQ((int)ids.size(), figure->selection.count);
            auto name_of = [&](const FigureObject *object) {
                for (size_t i = 0; i < named.size(); ++i)
                    if (named[i] == object) return std::string(1, (char)('a' + i));
                return std::string("?");
            };
            // A countdown of 0 makes allocations fail until -1 is set right after the call.
            if (starved) set_allocation_failure_countdown(0);
            const int result = delete_selected_objects(figure);
            set_allocation_failure_countdown(-1);
            EXPECT_EQ(1, result);
            std::string survivors, set_after;
            for (FigureObject *o = figure->objects->first; o; o = o->next) survivors += name_of(o);
            for (int i = 0; i < figure->selection.count; ++i) set_after += name_of(figure->selection.objects[i]);
            EXPECT_EQ(c.survivors, survivors);
            EXPECT_EQ(c.set_after, set_after);
            // An empty set holds a null array, and a non-empty one never does.
            EXPECT_EQ(figure->selection.count == 0, figure->selection.objects == nullptr);
        }
    }
}

TEST_F(FigureTest, DeletionNeedsThePointerOrADeleteTool) {
    FigureObject *point = make(KIND_POINT_FREE);
    select(point);
    select_figure_tool(figure, TOOL_LINE, nullptr);
    // Under the line tool the deletion is refused.
    EXPECT_EQ(0, delete_selected_objects(figure));
    select_figure_tool(figure, TOOL_DELETE_UNLOCKED, nullptr);
    select(point);  // selecting a delete tool deselects everything
    // Under the delete tool the delete key removes the selection.
    EXPECT_EQ(1, figure_key_press(figure, FIGURE_KEY_DELETE));
    EXPECT_FALSE(alive(point));
    EXPECT_EQ(0, delete_selected_objects(nullptr));
}

TEST_F(FigureTest, PasteOptionsFollowTheActiveLayer) {
    PasteOptions options;
    // Without an active layer the options are refused.
    EXPECT_EQ(0, make_paste_options(figure, nullptr, &options));  // no active layer
    set_layer_flags(4, figure, LAYER_ACTIVE | LAYER_DRAWABLE);
    // With the active layer still empty the paste goes onto it with no offset.
    ASSERT_EQ(1, make_paste_options(figure, nullptr, &options));
    EXPECT_EQ(1, options.place_on_active_layer);
    EXPECT_EQ(0, options.offset_given);
    FigureObject *point = make(KIND_POINT_FREE);
    put_on_layer(point, 4);
    int count = 0;
    EXPECT_EQ(1, count_layer_objects(figure, 4, &count));
    EXPECT_EQ(1, count);
    // Once the layer holds an object the paste is given an offset of 0.5 on each axis.
    ASSERT_EQ(1, make_paste_options(figure, nullptr, &options));
    EXPECT_EQ(1, options.offset_given);
    EXPECT_EQ(0.5, options.offset_x);
    EXPECT_EQ(0.5, options.offset_y);
    PasteOptions caller = {0, 1, 2.0, -1.0, duplicate_text("onClick(goto_page(2))"), nullptr};
    // The caller's offset is used, and its text is copied into a new string that
    // free_paste_options releases.
    ASSERT_EQ(1, make_paste_options(figure, &caller, &options));
    EXPECT_EQ(2.0, options.offset_x);
    EXPECT_EQ(-1.0, options.offset_y);
    EXPECT_STREQ("onClick(goto_page(2))", options.caller_text);
    EXPECT_NE(caller.caller_text, options.caller_text);
    free_paste_options(&options);
    caller.result_text = duplicate_text("already");
    // A caller whose result_text is already set is refused by both paste calls.
    EXPECT_EQ(0, paste_figure_text(figure, &caller, 9, "de_figure"));
    EXPECT_EQ(0, paste_figure_dynamic(&caller, figure));
    free_paste_options(&caller);
}

TEST_F(FigureTest, BlockListsAndToolStringsAreFreed) {
    for (int list = 0; list < 2; ++list)
        for (int i = 0; i < 3; ++i) {
            FigureBlock *block = static_cast<FigureBlock *>(alloc_zeroed_block(sizeof(FigureBlock)));
            block->size = 10 * (list + 1);
            block->data = allocate_block((size_t)block->size);
            // Each block goes at the head of its list: three blocks of 10 on list 0 and three of
            // 20 on list 1, 90 in total.
            block->next = figure->block_lists[list];
            figure->block_lists[list] = block;
            figure->block_total += block->size;
        }
    int total = -1;
    FigureBlock *empty = nullptr;
    // Freeing an empty list succeeds and sets the total to 0.
    EXPECT_EQ(1, free_block_list(&total, &empty));
    EXPECT_EQ(0, total);
    ASSERT_EQ(1, free_figure_block_lists(figure));
    EXPECT_EQ(nullptr, figure->block_lists[0]);
    EXPECT_EQ(nullptr, figure->block_lists[1]);
    EXPECT_EQ(0, figure->block_total);

    figure->tool_parameters.button_texts[1] = duplicate_text("b");
    figure->tool_parameters.condition_operator = duplicate_text("lt");
    figure->tool_parameters.pen_size = 3;
    // The strings are freed and set to null, and the numeric fields such as pen_size are zeroed as
    // well.
    ASSERT_EQ(1, free_tool_parameter_strings(figure));
    EXPECT_EQ(nullptr, figure->tool_parameters.condition_operator);
    EXPECT_EQ(0, figure->tool_parameters.pen_size);
}

TEST_F(FigureTest, ClockEntriesReportWithoutAFigure) {
    // Without a figure the animation and effects steps answer -1, while the timer step answers 0.
    EXPECT_EQ(-1, advance_figure_animation(33, nullptr));
    EXPECT_EQ(-1, advance_figure_effects(33, nullptr));
    EXPECT_EQ(0, advance_figure_timers(33, nullptr));  // the timer step fails plainly
    EXPECT_EQ(0, advance_figure_animation(33, figure));  // animation off
    char *saved = duplicate_text("timerMode=run,(4021,12.0)");
    // A refused load leaves the text with its owner; an accepted one takes it and sets the
    // caller's pointer to null.
    EXPECT_EQ(0, load_figure_timer_state(nullptr, &saved));
    EXPECT_NE(nullptr, saved);  // a refused call leaves the text to its owner
    EXPECT_EQ(1, load_figure_timer_state(figure, &saved));
    EXPECT_EQ(nullptr, saved);
    saved = duplicate_text("(1,2)");
    EXPECT_EQ(1, load_user_change_counters(figure, &saved));
    EXPECT_EQ(nullptr, saved);
}

TEST_F(FigureTest, SelectionCopyNeedsThePointerTool) {
    char *buffer = reinterpret_cast<char *>(1);
    int length = -1;
    figure->reference_paste.source_id = 12;
    figure->reference_paste.label_markup = duplicate_text("x");
    select_figure_tool(figure, TOOL_LINE, nullptr);
    // The copy is refused under the line tool, with null and 0 written to the outputs.
    EXPECT_EQ(0, copy_figure_selection(figure, &buffer, &length));
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(0, length);
    // The reference paste source and label are reset even though the copy is refused.
    EXPECT_EQ(0, figure->reference_paste.source_id);  // reset before the tool check
    EXPECT_EQ(nullptr, figure->reference_paste.label_markup);
}

}  // namespace
