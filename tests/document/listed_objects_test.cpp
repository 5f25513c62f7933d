/*
 * Exercises a document's list of objects, filled by id or from the selection, through which a host
 * reads and changes each listed object by index: its states, pages, scripts, comment, id and glued
 * label, relation key, type, button command and question definition. Each test gets a fresh
 * document from the fixture and frees it afterwards. Objects made by hand are given runtime ids
 * before they are listed. Event runs put host commands on a pending queue that the tests take and
 * free. Several tests check that setting a script or running an event leaves the expected undo
 * steps and change flags, and that out-of-range indices, null events and scripts that do not read
 * return 0.
 */
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_scripts.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_links.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/objects/action_tables.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_questions.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "tests/support/object_fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class ListedObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        document = create_document();
        ASSERT_NE(nullptr, document);
        figure = document->figure;
    }
    void TearDown() override { free_document(document); }
    // Pages are numbered from 1 while the page array is indexed from 0, so page 2 reads items[1];
    // the result is that page's own layer id.
    int OwnLayer(int page) { return static_cast<Page *>(document->pages->items[page - 1])->own_layer_id; }
    // Objects made by hand get their runtime id here.
    FigureObject *Point() {
        // make_test_point leaves the id at 0, as AListedObjectWithoutAnIdIsGivenOne shows, and
        // listing by id needs a real id, so object_id assigns one at once.
        FigureObject *point = make_test_point(figure->objects, 0, 0);
        object_id(figure->objects, point);
        return point;
    }
    // Returns its argument so that creation and layer placement fit in one expression.
    FigureObject *OnLayer(FigureObject *object, int layer) {
        add_object_layer(object, layer);
        return object;
    }
    CoreDocument *document = nullptr;
    Figure *figure = nullptr;
};

}  // namespace

TEST_F(ListedObjectsTest, StatesApplyByObject) {
    FigureObject *a = Point();
    FigureObject *b = Point();
    // An edge built from the two points, which is given its id by hand like the points.
    FigureObject *edge = make_test_object(figure->objects, KIND_LINE_EDGE_OF_POLYGON, {a, b});
    object_id(figure->objects, edge);
    const int ids[] = {a->id, edge->id};
    // The call returns how many ids it listed, here 2, in the given order: index 0 is a and index
    // 1 is the edge.
    ASSERT_EQ(2, list_objects_by_id(document, 2, ids));

    int applicable = 0, values = 0;
    ASSERT_EQ(1, get_listed_object_states(document, 1, &applicable, &values));
    // The animated bit is masked off, so only the remaining applicable states are compared.
    EXPECT_EQ(LISTED_HOVERED | LISTED_SELECTED | LISTED_HIGHLIGHTED, applicable & ~LISTED_ANIMATED)
        << "an edge has no hidden or lock state";

    // Each case applies to index 0, the point, on top of the previous case, and only bits in mask
    // change, being set or cleared from values. First hidden is set. Then move-locked is set and
    // edit-locked cleared while hidden stays. Then selected is set, and the hidden bit in values
    // is ignored because it lies outside the mask. Then hidden is cleared and highlighted set.
    // Finally a zero mask changes nothing, whatever values holds.
    struct Case {
        int mask, values, expected;
    } cases[] = {
        {LISTED_HIDDEN, LISTED_HIDDEN, LISTED_HIDDEN},
        {LISTED_MOVE_LOCKED | LISTED_EDIT_LOCKED, LISTED_MOVE_LOCKED, LISTED_HIDDEN | LISTED_MOVE_LOCKED},
        {LISTED_SELECTED, LISTED_SELECTED | LISTED_HIDDEN, LISTED_HIDDEN | LISTED_MOVE_LOCKED | LISTED_SELECTED},
        {LISTED_HIDDEN | LISTED_HIGHLIGHTED, LISTED_HIGHLIGHTED, LISTED_MOVE_LOCKED | LISTED_SELECTED | LISTED_HIGHLIGHTED},
        {0, 0x7f, LISTED_MOVE_LOCKED | LISTED_SELECTED | LISTED_HIGHLIGHTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        // Changes are cleared in each case so the check below sees only this call's flags: a fixed
        // set for any nonzero mask and none for a zero mask.
        document->changes = 0;
        ASSERT_EQ(1, set_listed_object_states(document, 0, c.mask, c.values));
        EXPECT_EQ(c.mask ? 0x201u : 0u, document->changes);
        ASSERT_EQ(1, get_listed_object_states(document, 0, &applicable, &values));
        EXPECT_EQ(c.expected, values & ~LISTED_HOVERED);
    }
    // Only two objects are listed, so index 2 is out of range: 0 is returned and applicable is
    // cleared. A negative index is refused the same way when setting.
    EXPECT_EQ(0, get_listed_object_states(document, 2, &applicable, &values));
    EXPECT_EQ(0, applicable);
    EXPECT_EQ(0, set_listed_object_states(document, -1, 1, 1));
}

TEST_F(ListedObjectsTest, PagesOfTheListedObjects) {
    // The first entry of the document's layers serves as the background layer.
    const int background = static_cast<DocumentLayer *>(document->layers->items[0])->id;
    FigureObject *on_page_two = OnLayer(Point(), OwnLayer(2));
    FigureObject *on_background = OnLayer(Point(), background);
    FigureObject *also_page_two = OnLayer(Point(), OwnLayer(2));
    FigureObject *nowhere = Point();
    const int ids[] = {on_page_two->id, on_background->id, also_page_two->id, nowhere->id};
    ASSERT_EQ(4, list_objects_by_id(document, 4, ids));
    int count = 0;
    int *pages = nullptr;
    // Here four listed objects give two entries: both page-2 objects give a single 2, the
    // background object gives 0, and the object on no layer gives nothing.
    ASSERT_EQ(1, get_listed_objects_pages(document, &count, &pages));
    ASSERT_EQ(2, count);
    EXPECT_EQ(2, pages[0]);
    EXPECT_EQ(0, pages[1]) << "page 1 shows the background first, but not as its own layer";
    // The pages array belongs to the caller, who must release it.
    release_block(pages);

    // Listing replaces the earlier list. With only the layerless object listed, the count is 0 and
    // no array is handed back, so there is nothing to release.
    ASSERT_EQ(1, list_objects_by_id(document, 1, &nowhere->id));
    ASSERT_EQ(1, get_listed_objects_pages(document, &count, &pages));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, pages);
}

TEST_F(ListedObjectsTest, ScriptsCommentsAndIds) {
    take_document_changes(document);
    FigureObject *point = Point();
    FigureObject *number = make_test_number(figure->objects, 1, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
    // The action's one link is the number, which makes it the action watching that number; the
    // extra size is room for its ActionTable.
    FigureObject *action = make_test_object(figure->objects, KIND_ACTION, {number}, sizeof(ActionTable));
    object_id(figure->objects, number);
    object_id(figure->objects, action);
    ASSERT_EQ(1, store_action_object_script(action, "onTrue(open_url(t));onFalse(open_url(f))"));
    const int ids[] = {point->id, number->id, action->id};
    ASSERT_EQ(3, list_objects_by_id(document, 3, ids));

    // The point has no script yet, so nothing is returned and nothing needs releasing.
    EXPECT_EQ(nullptr, get_listed_object_action(document, 0));
    // A null command and style -1 are passed for an object that is not a button; the comma inside
    // the quoted argument must survive as part of the script.
    ASSERT_EQ(1, set_listed_object_action(document, 0, "onClick(open_url(\"a,b\"))", nullptr, -1));
    char *text = get_listed_object_action(document, 0);
    EXPECT_STREQ("onClick(open_url(\"a,b\"))", text);
    release_block(text);
    text = get_listed_object_action(document, 1);
    EXPECT_STREQ("onTrue(open_url(t));onFalse(open_url(f))", text) << "a number's script is its action's";
    release_block(text);

    // Events go through the figure to the host's queue; a number runs the
    // action object watching it.
    ASSERT_EQ(1, run_listed_object_event(document, 0, "onClick"));
    ASSERT_EQ(1, run_listed_object_event(document, 1, "onFalse"));
    EXPECT_EQ(0, run_listed_object_event(document, 0, nullptr));
    // The queue comes back in run order; each script is freed here, and then the array.
    PtrArray *left = take_pending_host_actions(document, 1);
    ASSERT_EQ(2, get_ptr_array_count(left));
    const char *expected[] = {"onClick(open_url(\"a,b\"))", "onFalse(open_url(f))"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(expected[i], get_action_script_source(static_cast<ActionScript *>(left->items[i])));
        free_action_script(static_cast<ActionScript *>(left->items[i]));
    }
    free_ptr_array(left);

    int has = -1;
    ASSERT_EQ(1, get_listed_object_comment(document, 0, &has, &text));
    EXPECT_EQ(0, has);
    ASSERT_EQ(1, set_listed_object_comment(document, 0, "a note"));
    ASSERT_EQ(1, get_listed_object_comment(document, 0, &has, &text));
    EXPECT_EQ(1, has);
    EXPECT_STREQ("a note", text);
    release_block(text);

    int id = 0, label = -1;
    // label is 0 because no text is glued to the point.
    ASSERT_EQ(1, get_listed_object_id(document, 0, &id, &label));
    EXPECT_EQ(point->id, id);
    EXPECT_EQ(0, label);
    text = get_listed_object_relation(document, 2);
    EXPECT_STREQ("relation_action", text);
    release_block(text);
    EXPECT_EQ(get_kind_class(KIND_POINT_FREE), get_listed_object_type(document, 0));
    // Index 3 is past the three listed objects, so the type is 0.
    EXPECT_EQ(0, get_listed_object_type(document, 3));

    // Changes are cleared so the flags checked after selecting come from the selection alone.
    document->changes = 0;
    ASSERT_EQ(1, select_listed_object(document, 0));
    EXPECT_EQ(1, is_object_selected(figure, point));
    EXPECT_EQ(0x100u, document->changes);
    ASSERT_EQ(1, list_selected_objects(document));
}

TEST_F(ListedObjectsTest, IconButtonsTakeScriptCommandAndStyle) {
    // The button is given its ButtonData payload, initialised and set to a plain toggle before it
    // is listed.
    FigureObject *button = make_test_object(figure->objects, KIND_BUTTON_ICON, {}, sizeof(ButtonData));
    ASSERT_EQ(1, init_button_data(button));
    get_button_data(button)->style = BUTTON_TOGGLE;
    object_id(figure->objects, button);
    ASSERT_EQ(1, list_objects_by_id(document, 1, &button->id));
    // The cases run in order on the same button. Style argument 2 made it an auto-up toggle, -1
    // kept that style, 1 made it a toggle again and 0 kept the toggle. A null command keeps the
    // command set before, as the second and fourth cases show.
    struct Case {
        int style_argument, style;
        const char *command, *command_after;
    } cases[] = {
        {2, BUTTON_AUTO_UP_TOGGLE, "next_page_action", "next_page_action"},
        {-1, BUTTON_AUTO_UP_TOGGLE, nullptr, "next_page_action"},
        {1, BUTTON_TOGGLE, "goto_page_action", "goto_page_action"},
        {0, BUTTON_TOGGLE, nullptr, "goto_page_action"},  // a toggle stays a toggle
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style_argument);
        ASSERT_EQ(1, set_listed_object_action(document, 0, "onDown(goto_page(2));onUp(goto_page(1))", c.command,
                                              c.style_argument));
        EXPECT_EQ(c.style, get_button_data(button)->style);
        char *command = get_listed_object_button_command(document, 0);
        EXPECT_STREQ(c.command_after, command);
        release_block(command);
    }
    // Every case gave the same script, which the button keeps.
    char *text = get_listed_object_action(document, 0);
    EXPECT_STREQ("onDown(goto_page(2));onUp(goto_page(1))", text);
    release_block(text);
    // A button has no question definition: none is returned and setting one fails.
    EXPECT_EQ(nullptr, get_listed_object_mcq_config(document, 0));
    EXPECT_EQ(0, set_listed_object_mcq_config(document, 0, "x"));
}

// The editor writes an answer it adds in its default font: the question's
// font, chosen for the whole question, is given back to every answer.
TEST_F(ListedObjectsTest, AQuestionsNewDefinitionKeepsItsFont) {
    FigureObject *question = create_mcq(figure->objects);
    ASSERT_NE(nullptr, question);
    object_id(figure->objects, question);
    // The font is set on the question before it is listed, so the definition below finds Times
    // bold 24 already chosen.
    ASSERT_EQ(1, change_mcq_font(question, "Times", 24, "bold"));
    ASSERT_EQ(1, list_objects_by_id(document, 1, &question->id));
    // The second response is written in Arial 18 with no style; once the definition is applied,
    // both responses read Times, bold, 24.
    const char *text =
        "config(type=\"unique\",button=\"radio\");"
        "question(text=\"Q?\",font_name=\"Times\",font_style=\"bold\",font_size=\"24\");"
        "response(text=\"old\",font_name=\"Times\",font_style=\"bold\",font_size=\"24\",value=\"0\",check=\"off\","
        "correct=\"on\");"
        "response(text=\"new\",font_name=\"Arial\",font_style=\"\",font_size=\"18\",value=\"0\",check=\"off\","
        "correct=\"off\");";
    ASSERT_EQ(1, set_listed_object_mcq_config(document, 0, text));
    const McqData *data = get_mcq_data(question);
    ASSERT_EQ(2, data->response_count);
    EXPECT_STREQ("Times", data->font_name.data);
    EXPECT_EQ(24, data->font_size);
    for (int i = 0; i < data->response_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ("Times", data->responses[i].font_name.data);
        EXPECT_STREQ("bold", data->responses[i].font_style.data);
        EXPECT_EQ(24, data->responses[i].font_size);
    }
}

// A question given a new definition starts again: its answers unchecked,
// whatever the text says, its change counter back to 0 and its result
// undefined until the next answer.
TEST_F(ListedObjectsTest, ANewDefinitionStartsTheQuestionAgain) {
    FigureObject *question = create_mcq(figure->objects);
    ASSERT_NE(nullptr, question);
    FigureObject *result = create_mcq_result_number(figure->objects, question);
    // A symbolic number linked to the question counts its user changes; it is set to 4 so that its
    // reset to 0 can be seen.
    FigureObject *counter = create_symbolic_number(figure->objects, "object_user_change");
    ASSERT_TRUE(result && counter);
    ASSERT_GE(add_object_link(counter, question, nullptr), 0);
    ASSERT_EQ(1, change_number_value(counter, 4));
    int changed = 0;
    // Checking response 0 and evaluating makes the result 1, so the undefined state later must
    // come from the new definition.
    ASSERT_EQ(1, toggle_mcq_response(question, 0, &changed));
    ASSERT_EQ(1, evaluate_object(result));
    double value = -1;
    ASSERT_EQ(1, query_number_value(result, &value));
    EXPECT_EQ(1.0, value);
    object_id(figure->objects, question);
    ASSERT_EQ(1, list_objects_by_id(document, 1, &question->id));
    // Both responses say check on, yet none is checked once the definition is applied.
    const char *text =
        "config(type=\"multiple\",button=\"checkbox\");"
        "question(text=\"Q?\",font_name=\"Arial\",font_style=\"\",font_size=\"18\");"
        "response(text=\"a\",font_name=\"Arial\",font_style=\"\",font_size=\"18\",value=\"1\",check=\"on\","
        "correct=\"on\");"
        "response(text=\"b\",font_name=\"Arial\",font_style=\"\",font_size=\"18\",value=\"0\",check=\"on\","
        "correct=\"on\");";
    ASSERT_EQ(1, set_listed_object_mcq_config(document, 0, text));
    const McqData *data = get_mcq_data(question);
    ASSERT_EQ(2, data->response_count);
    EXPECT_EQ(MCQ_MULTIPLE, data->type);
    EXPECT_EQ(0, has_checked_mcq_response(data));
    ASSERT_EQ(1, query_number_value(counter, &value));
    EXPECT_EQ(0.0, value);
    // The result is evaluated again without a check on the return, since with no answer it is not
    // expected to be defined.
    evaluate_object(result);
    NumberValue record;
    ASSERT_EQ(1, query_number_record(result, &record));
    EXPECT_NE(NUMBER_DEFINED, record.state) << "no answer, no result";
    // Both right answers checked give 2.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(1, toggle_mcq_response(question, i, &changed));
    ASSERT_EQ(1, evaluate_object(result));
    ASSERT_EQ(1, query_number_value(result, &value));
    EXPECT_EQ(2.0, value);
}

TEST_F(ListedObjectsTest, ANumbersScriptIsTheActionWatchingIt) {
    FigureObject *number = make_test_number(figure->objects, 1, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
    object_id(figure->objects, number);
    add_object_layer(number, OwnLayer(1));
    ASSERT_EQ(1, list_objects_by_id(document, 1, &number->id));
    EXPECT_EQ(nullptr, get_listed_object_action(document, 0));
    const int before = figure->objects->count;
    // Setting a script on a number that no action watches makes a new action, which the count
    // checks.
    ASSERT_EQ(1, set_listed_object_action(document, 0, "onFalse(open_url(f))", nullptr, -1));
    EXPECT_EQ(before + 1, figure->objects->count) << "an action object now watches the number";
    char *text = get_listed_object_action(document, 0);
    EXPECT_STREQ("onFalse(open_url(f))", text);
    release_block(text);
    // The event runs through that new action and queues one host script, freed here.
    ASSERT_EQ(1, run_listed_object_event(document, 0, "onFalse"));
    PtrArray *left = take_pending_host_actions(document, 1);
    ASSERT_EQ(1, get_ptr_array_count(left));
    free_action_script(static_cast<ActionScript *>(left->items[0]));
    free_ptr_array(left);
}

// A number's new action starts from the value the number has when the
// script is given: the first change after it fires, however late the action
// is first evaluated (a number that nothing shows is evaluated only when
// something asks for it). A script replaced later keeps the start.
TEST_F(ListedObjectsTest, ANumbersNewActionFiresAtTheFirstChange) {
    // Each case builds its own point and number in the same figure, so ids differ between cases
    // and the queue is emptied at the end of each.
    struct Case {
        const char *name;
        bool evaluated;  // the number was brought up to date before the script came
        bool replaced;   // a second script replaces the first before the change
    } cases[] = {{"shown number", true, false}, {"number nothing shows", false, false},
                 {"script replaced", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *target = OnLayer(Point(), OwnLayer(1));
        FigureObject *number = make_test_number(figure->objects, 0, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
        object_id(figure->objects, number);
        add_object_layer(number, OwnLayer(1));
        // Invalidating the number and clearing its evaluated flag leave it out of date; only the
        // shown-number case evaluates it before the script is given.
        invalidate_dependants(number);
        number->evaluated = 0;
        if (c.evaluated) evaluate_object(number);
        // The script hides the target on true and shows it on false, naming the target by id.
        const std::string hide = "onTrue(hide_objects($" + std::to_string(target->id) + "));onFalse(show_objects($" +
                                 std::to_string(target->id) + "))";
        ASSERT_EQ(1, list_objects_by_id(document, 1, &number->id));
        ASSERT_EQ(1, set_listed_object_action(document, 0, c.replaced ? "onTrue(open_url(a))" : hide.c_str(),
                                              nullptr, -1));
        // In the replaced case the first script is swapped for the hide script, and the start
        // value taken with the first script must carry over.
        if (c.replaced) {
            ASSERT_EQ(1, set_listed_object_action(document, 0, hide.c_str(), nullptr, -1));
        }
        EXPECT_EQ(0, is_object_hidden(figure, target)) << "giving the script runs nothing";

        // The value turns true, then a click's evaluation of the actions.
        get_number_data(number)->value = 1;
        invalidate_dependants(number);
        evaluate_action_objects(figure);
        EXPECT_EQ(1, is_object_hidden(figure, target)) << "the first change fired onTrue";
        get_number_data(number)->value = 0;
        invalidate_dependants(number);
        evaluate_action_objects(figure);
        EXPECT_EQ(0, is_object_hidden(figure, target));
        // The queue may be null when nothing was queued; otherwise each script is popped and
        // freed, and then the array.
        if (PtrArray *left = take_pending_host_actions(document, 1)) {
            while (get_ptr_array_count(left) > 0)
                free_action_script(static_cast<ActionScript *>(pop_front_ptr_array(left)));
            free_ptr_array(left);
        }
    }
}

// A script that does not read is refused whole: the number keeps the script
// its action runs, and no step is left to undo.
TEST_F(ListedObjectsTest, ANumbersBrokenScriptIsRefusedAndChangesNothing) {
    FigureObject *number = make_test_number(figure->objects, 1, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
    object_id(figure->objects, number);
    add_object_layer(number, OwnLayer(1));
    ASSERT_EQ(1, list_objects_by_id(document, 1, &number->id));
    ASSERT_EQ(1, set_listed_object_action(document, 0, "onFalse(open_url(f))", nullptr, -1));
    // The new action is the last object in the figure's list.
    FigureObject *action = figure->objects->last;
    ASSERT_EQ(KIND_ACTION, action->kind);
    const int objects = figure->objects->count;
    const int undoable = can_undo(document);
    // One script misses a closing parenthesis, one has an extra one, and one is an event with no
    // parentheses. Each must fail, leaving the object count, the action's text and row, the
    // modified flag and the undo state as they were.
    for (const char *broken : {"onFalse(open_url(g)", "onTrue(hide_objects($1)))", "onFalse"}) {
        SCOPED_TRACE(broken);
        // modified is cleared before each try so that any change a refused call made would show.
        document->modified = 0;
        EXPECT_EQ(0, set_listed_object_action(document, 0, broken, nullptr, -1));
        EXPECT_EQ(objects, figure->objects->count);
        EXPECT_STREQ("onFalse(open_url(f))", get_action_data(action)->text);
        ASSERT_EQ(1, get_action_data(action)->row_count) << "the action still fires";
        EXPECT_STREQ("f", get_action_data(action)->rows[0].arguments);
        EXPECT_EQ(0, document->modified);
        EXPECT_EQ(undoable, can_undo(document));
    }
}

// An event run from the object's menu is one undo step, as a click on the
// object is; a run that changes nothing (a host command only) leaves none.
TEST_F(ListedObjectsTest, AnEventRunIsOneUndoStep) {
    FigureObject *target = OnLayer(Point(), OwnLayer(1));
    FigureObject *scripted = OnLayer(Point(), OwnLayer(1));
    // Ids, not pointers: an undo builds the objects anew.
    int target_id = target->id, scripted_id = scripted->id;
    auto target_hidden = [&] {
        FigureObject *now = find_object_by_id(figure->objects, target_id);
        return now ? is_object_hidden(figure, now) : -1;
    };
    ASSERT_EQ(1, list_objects_by_id(document, 1, &scripted_id));
    const std::string script = "onClick(hide_objects($" + std::to_string(target->id) + "))";
    // The scripted point hides the target on a click, while the opener below only queues a host
    // command.
    ASSERT_EQ(1, set_listed_object_action(document, 0, script.c_str(), nullptr, -1));
    FigureObject *opener = OnLayer(Point(), OwnLayer(1));
    int opener_id = opener->id;
    ASSERT_EQ(1, list_objects_by_id(document, 1, &opener_id));
    ASSERT_EQ(1, set_listed_object_action(document, 0, "onClick(open_url(t))", nullptr, -1));
    // Undo history is cleared so that the steps checked below come only from the runs.
    reset_document_undo(document);
    ASSERT_EQ(0, can_undo(document));

    // Each run is preceded by listing by id, so the listed object is the one now in the figure.
    ASSERT_EQ(1, list_objects_by_id(document, 1, &scripted_id));
    ASSERT_EQ(1, run_listed_object_event(document, 0, "onClick"));
    ASSERT_EQ(1, target_hidden());
    ASSERT_EQ(1, can_undo(document));
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(0, target_hidden());
    // The undo leaves no further step, so the run made exactly one.
    EXPECT_EQ(0, can_undo(document));

    ASSERT_EQ(1, list_objects_by_id(document, 1, &opener_id));
    ASSERT_EQ(1, run_listed_object_event(document, 0, "onClick"));
    // A run that only queues a host command records no step.
    EXPECT_EQ(0, can_undo(document));

    // A step already open keeps the run: its commit undoes both.
    ASSERT_EQ(1, begin_undo_point(document, 0));
    ASSERT_EQ(1, list_objects_by_id(document, 1, &scripted_id));
    ASSERT_EQ(1, run_listed_object_event(document, 0, "onClick"));
    // The run does not commit the open step: it stays open until the commit, whose undo reverts
    // the hide.
    EXPECT_EQ(1, has_open_undo_point(document));
    ASSERT_EQ(1, commit_undo_point(document));
    ASSERT_EQ(1, target_hidden());
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(0, target_hidden());
    // The host commands queued by the opener's runs are freed here.
    if (PtrArray *left = take_pending_host_actions(document, 1)) {
        while (get_ptr_array_count(left) > 0)
            free_action_script(static_cast<ActionScript *>(pop_front_ptr_array(left)));
        free_ptr_array(left);
    }

    // A page the run turns to is part of its step.
    ASSERT_EQ(1, get_current_page_number(document));
    ASSERT_EQ(1, list_objects_by_id(document, 1, &opener_id));
    ASSERT_EQ(1, set_listed_object_action(document, 0, "onClick(goto_page(2))", nullptr, -1));
    reset_document_undo(document);
    ASSERT_EQ(1, list_objects_by_id(document, 1, &opener_id));
    ASSERT_EQ(1, run_listed_object_event(document, 0, "onClick"));
    // A page turn is done in the figure rather than queued for the host, so the queue is empty.
    EXPECT_EQ(nullptr, take_pending_host_actions(document, 1));
    ASSERT_EQ(2, get_current_page_number(document));
    ASSERT_EQ(1, can_undo(document));
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(1, get_current_page_number(document));
}

// The id list of an object names the glued text that shows it: a point's
// label, and the text that displays a number's value.
TEST_F(ListedObjectsTest, TheTextShowingAnObjectIsListedWithIt) {
    FigureObject *point = Point();
    FigureObject *number = create_free_number(figure->objects, 2);
    ASSERT_NE(nullptr, number);
    object_id(figure->objects, number);
    for (FigureObject *object : {point, number}) {
        int id = object->id, label = -1;
        ASSERT_EQ(1, list_objects_by_id(document, 1, &id));
        ASSERT_EQ(1, get_listed_object_id(document, 0, &id, &label));
        EXPECT_EQ(0, label);   // no text yet
        // A text is glued to this one object, after which the listed object's label is that text's
        // id.
        FigureObject *text = create_glued_text(figure->objects, &object, 1);
        ASSERT_NE(nullptr, text);
        object_id(figure->objects, text);
        ASSERT_EQ(1, get_listed_object_id(document, 0, &id, &label));
        EXPECT_EQ(text->id, label);
    }
}

// The construction tree names an image by its transformation, as the string
// tables do, not by the family word alone ("Constructed point" for every
// image); objects without a construction code keep their kind's key, the
// finer triangle or square keys having no texts.
TEST_F(ListedObjectsTest, ImagesAreNamedByTheirTransformation) {
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 4, 0);
    FigureObject *c = create_free_point(list, 1, 3), *o = create_free_point(list, 5, 5);
    FigureObject *corners[3] = {a, b, c};
    FigureObject *triangle = create_polygon(list, corners, 3);
    FigureObject *angle = create_free_number(list, 30);
    FigureObject *axis = create_line_by_two_points(list, a, o);
    // Images by rotation, axial symmetry, dilation and midpoint get keys naming their
    // construction, while the triangle and the free point keep their kind's key.
    struct Case {
        const char *key;
        FigureObject *object;
    } cases[] = {
        {"relation_point_built_rotate", create_point_rotation(list, c, o, angle)},
        {"relation_polygon_built_axial_symetry", create_polygon_axial_symmetry(list, triangle, axis)},
        {"relation_circle_built_dilate",
         create_circle_dilation(list, create_circle_by_center_and_point(list, o, c), a, angle)},
        {"relation_point_built_middle_of_two_points", create_midpoint(list, a, b)},
        {"relation_polygon_by_n_points", triangle},
        {"relation_point_free", a},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.key);
        ASSERT_NE(nullptr, t.object);
        // Each object gets its id only just before it is listed.
        object_id(list, t.object);
        ASSERT_EQ(1, list_objects_by_id(document, 1, &t.object->id));
        char *key = get_listed_object_relation(document, 0);
        EXPECT_STREQ(t.key, key);
        release_block(key);
    }
}

// An object listed before it was ever given an id gets one: its caller keeps
// the id to find the object again (a new button's dialog, a chosen object).
TEST_F(ListedObjectsTest, AListedObjectWithoutAnIdIsGivenOne) {
    FigureObject *point = make_test_point(figure->objects, 1, 2);
    // A test point starts with id 0; listing it from the selection must give it one.
    ASSERT_EQ(0, point->id);
    ASSERT_EQ(1, set_object_selected(figure, point, 1));
    ASSERT_EQ(1, list_selected_objects(document));
    int id = 0, label = -1;
    ASSERT_EQ(1, get_listed_object_id(document, 0, &id, &label));
    EXPECT_NE(0, id);
    EXPECT_EQ(point->id, id);
    // Listing by the id handed back finds the same object and does not renumber it.
    ASSERT_EQ(1, list_objects_by_id(document, 1, &id));
    int again = 0;
    ASSERT_EQ(1, get_listed_object_id(document, 0, &again, &label));
    EXPECT_EQ(id, again) << "the id stays";
}
// The figure's entry behind the listed-object events: a number runs the action
// object that depends on it; a boolean number without one runs nothing.
TEST_F(ListedObjectsTest, SelectionSetEventsRunThroughButtonsActionsAndGenericCommands) {
    FigureObject *point = Point();
    FigureObject *watched = make_test_number(figure->objects, 1, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
    FigureObject *action = make_test_object(figure->objects, KIND_ACTION, {watched}, sizeof(ActionTable));
    FigureObject *alone = make_test_number(figure->objects, 0, UNIT_CLASS_BOOLEAN, NUMBER_DEFINED);
    // The action's one link is the watched number; alone has no action watching it.
    for (FigureObject *o : {point, watched, action, alone}) object_id(figure->objects, o);
    ASSERT_EQ(1, store_action_object_script(action, "onFalse(open_url(f))"));
    const int ids[] = {point->id, watched->id, alone->id};
    ASSERT_EQ(3, list_objects_by_id(document, 3, ids));
    ASSERT_EQ(1, set_listed_object_action(document, 0, "onClick(open_url(p))", nullptr, -1));
    // Empties the host queue, freeing each script, and returns how many scripts were queued.
    auto drain = [this]() {
        int count = 0;
        if (PtrArray *queued = take_pending_host_actions(document, 1)) {
            while (get_ptr_array_count(queued) > 0) {
                free_action_script(static_cast<ActionScript *>(pop_front_ptr_array(queued)));
                ++count;
            }
            free_ptr_array(queued);
        }
        return count;
    };
    // Whatever setting the point's script queued is emptied first, so each count below covers one
    // run.
    drain();
    // Index 0 runs the point's click script, and index 1 runs the action watching its number.
    // Index 2 runs nothing because no action watches it. Indices 3 and -1 and a null event also
    // run nothing. Each run count must match the number of scripts queued.
    struct Case {
        int index;
        const char *event;
        int ran;
    } cases[] = {{0, "onClick", 1}, {1, "onFalse", 1}, {2, "onFalse", 0}, {3, "onClick", 0}, {-1, "onClick", 0},
                 {0, nullptr, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.ran, run_selection_set_object_event(figure, c.index, c.event));
        EXPECT_EQ(c.ran, drain());
    }
}
