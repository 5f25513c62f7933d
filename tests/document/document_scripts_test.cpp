#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_scripts.h"
#include "core/document/pages.h"
#include "core/base/tool_settings.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/base/object_record.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_reader.h"
#include "core/document/undo_history.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/object_state.h"
#include "core/document/tool_table.h"
#include "core/objects/buttons.h"
#include "core/objects/text_payloads.h"
#include "core/geometry/family_payloads.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/saved_document.h"
#include "tests/support/written_figure.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::vector<std::string>> Commands;  // name, then arguments

Commands CommandsOf(const ActionScript *script) {
    Commands commands;
    for (int i = 0; i < get_action_command_count(script); ++i) {
        std::vector<std::string> command = {get_action_command_name(script, i)};
        for (int a = 0; a < get_action_command_arg_count(script, i); ++a)
            command.push_back(get_action_command_arg(script, i, a));
        commands.push_back(command);
    }
    return commands;
}

}  // namespace

TEST(DocumentScripts, ParsingTable) {
    struct Case {
        const char *text;
        int result;
        const char *event;
        Commands commands;
        const char *kept;  // the text after parsing
    } cases[] = {
        {"onClick(open_url(a,b);print_page())", 1, "onClick", {{"open_url", "a", "b"}, {"print_page"}},
         "onClick(open_url(a,b);print_page())"},
        {"onClick(hide_objects($1)", 1, "onClick", {{"hide_objects", "$1"}}, "onClick(hide_objects($1)"},
        {"no parenthesis", 0, nullptr, {}, "no parenthesis"},
        {"onClick(open_url(\"https://example.org/wiki/Set_(mathematics)\"))", 1, "onClick",
         {{"open_url", "\"https://example.org/wiki/Set_(mathematics)\""}},
         "onClick(open_url(\"https://example.org/wiki/Set_(mathematics)\"))"},
        {"onClick(open_document(\"a, b.vuv\",x))", 1, "onClick", {{"open_document", "\"a, b.vuv\"", "x"}},
         "onClick(open_document(\"a, b.vuv\",x))"},
        {"onClick(play_sound(\"say \\\"hi)\\\", then\"))", 1, "onClick",
         {{"play_sound", "\"say \\\"hi)\\\", then\""}}, "onClick(play_sound(\"say \\\"hi)\\\", then\"))"},
        {"onClick(hide_objects($3););", 1, "onClick", {{"hide_objects", "$3"}}, "onClick(hide_objects($3);)"},
        {"onClick(a(1););onDown(b(2););", 1, "onClick", {{"a", "1"}}, "onClick(a(1);)"},
        {"onClick(a(1));onDown(b(2))", 1, "onClick", {{"a", "1"}}, "onClick(a(1))"},
        {"onClick(a(1,,))", 1, "onClick", {{"a", "1", "", ""}}, "onClick(a(1,,))"},
        {"onClick(open_url(\"unclosed))", 0, "onClick", {}, nullptr},
        {"onClick(open_url", 0, "onClick", {}, nullptr},
        {"onClick(a(C:\\dir\\))", 1, "onClick", {{"a", "C:\\dir\\"}}, "onClick(a(C:\\dir\\))"},
        {"(a())", 1, "", {{"a"}}, "(a())"},
        // Only a text read whole is taken.
        {"onClick(hide_objects($1)show_objects($2))", 0, "onClick", {}, nullptr},
        {"onEnter(goto_page(next)x;select_tool(point_tool))", 0, "onEnter", {}, nullptr},
        {"onClick(a(1))x", 0, "onClick", {}, nullptr},
        {"onClick(a(1);;b(2))", 0, "onClick", {}, nullptr},
        {"(()()()", 0, "", {}, nullptr},
        {"onClick(a(1)) \r\n", 1, "onClick", {{"a", "1"}}, "onClick(a(1))"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ActionScript *script = create_action_script();
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(c.result, load_action_script(script, c.text));
        EXPECT_EQ(c.result ? ACTION_SCRIPT_PARSED : ACTION_SCRIPT_FAILED, script->status);
        if (c.event) {
            EXPECT_STREQ(c.event, script->event);
        } else {
            EXPECT_EQ(nullptr, script->event);
        }
        EXPECT_EQ(c.commands, CommandsOf(script));
        if (c.kept) {
            EXPECT_STREQ(c.kept, get_action_script_source(script));
        }
        free_action_script(script);
    }
    EXPECT_EQ(-1, load_action_script(nullptr, "a(b())"));
}

TEST(DocumentScripts, ARefusedScriptNamesThePlace) {
    struct Case {
        const char *text;
        int error;   // byte offset, -1 when read
    } cases[] = {
        {"onEnter(goto_page(next)x;select_tool(point_tool))", 23},
        {"onClick(hide_objects($1)show_objects($2))", 24},
        {"onClick(a(1))x", 13},
        {"onClick(open_url", 8},   // a command without "("
        {"no parenthesis", 0},
        {"onClick(a(1));onDown(b(2))", -1},
        {"onClick(hide_objects($1)", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ActionScript *script = create_action_script();
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(c.error < 0 ? 1 : 0, load_action_script(script, c.text));
        EXPECT_EQ(c.error, script->error_at);
        free_action_script(script);
    }
}

TEST(DocumentScripts, WrittenFormsParseAndWriteBack) {
    const char *round_trips[] = {
        "onClick(open_url(a,b);print_page())",
        "onClick(open_url(\"https://example.org/wiki/Set_(mathematics)\"))",
        "onEnter(goto_page(3);select_tool(point_tool,0))",
    };
    for (const char *text : round_trips) {
        SCOPED_TRACE(text);
        ActionScript *script = create_action_script();
        ASSERT_EQ(1, load_action_script(script, text));
        ASSERT_EQ(1, write_action_script(script));
        EXPECT_STREQ(text, get_action_script_source(script));
        free_action_script(script);
    }
    // The object tables' written form parses to the same commands.
    ActionScript *object_form = create_action_script();
    ActionScript *plain_form = create_action_script();
    ASSERT_EQ(1, load_action_script(object_form, "onClick(hide_objects($3);show_objects($4,$5););"));
    ASSERT_EQ(1, load_action_script(plain_form, "onClick(hide_objects($3);show_objects($4,$5))"));
    EXPECT_EQ(CommandsOf(plain_form), CommandsOf(object_form));
    ASSERT_EQ(1, set_action_command_arg(1, object_form, "$9"));
    EXPECT_STREQ("onClick(hide_objects($3);show_objects($9,$5))", get_action_script_source(object_form));
    EXPECT_EQ(0, set_action_command_arg(2, object_form, "x"));
    EXPECT_EQ(nullptr, get_action_command_name(object_form, 2));
    EXPECT_EQ(nullptr, get_action_command_arg(object_form, 0, 1));
    EXPECT_EQ(0, get_action_command_arg_count(object_form, -1));
    free_action_script(object_form);
    free_action_script(plain_form);

    ActionScript *built = create_action_script();
    EXPECT_EQ(1, build_action_script("open_url", built, "onClick", "\"a,b\""));
    EXPECT_STREQ("onClick(open_url(\"a,b\"))", get_action_script_source(built));
    EXPECT_EQ((Commands{{"open_url", "\"a,b\""}}), CommandsOf(built));
    EXPECT_EQ(0, build_action_script("", built, "onClick", "x"));
    EXPECT_EQ(0, get_action_command_count(built));
    free_action_script(built);
}

TEST(DocumentScripts, ChangeWordIsReadOnce) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    take_document_changes(document);
    EXPECT_EQ(1, mark_document_redraw(document));
    EXPECT_EQ(0x5u, take_document_changes(document));
    EXPECT_EQ(0u, take_document_changes(document));
    EXPECT_EQ(0u, take_document_changes(nullptr));
    free_document(document);
}

namespace {

struct QueueCase {
    const char *command;
    const char *arguments;
    int current_page;  // before the queue is taken
    int handed_back;   // the script comes back to the host
    int page_after;
};

}  // namespace

TEST(DocumentScripts, QueuedGotoPageRunsInTheCore) {
    const QueueCase cases[] = {
        {"goto_page", "next", 3, 1, 3},     {"goto_page", "3", 1, 0, 3},      {"goto_page", "abc", 1, 1, 1},
        {"goto_page", "next", 1, 0, 2},     {"goto_page", "previous", 2, 0, 1}, {"goto_page", "first", 3, 0, 1},
        {"goto_page", "last", 1, 0, 3},     {"goto_page", "4", 1, 1, 1},      {"goto_page", "99999999999", 2, 1, 2},
        {"goto_page", "1,2", 2, 1, 2},      {"open_url", "\"http://a.b/c,d\"", 1, 1, 1},
    };
    for (const QueueCase &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.arguments);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ASSERT_EQ(1, set_current_page(document, c.current_page, 0));
        take_document_changes(document);
        ASSERT_EQ(1, add_pending_host_action(document, "onClick", c.command, c.arguments));
        EXPECT_EQ(0x80u, take_document_changes(document) & 0x80u);
        PtrArray *left = take_pending_host_actions(document, 1);
        EXPECT_EQ(nullptr, document->pending_host_actions);
        EXPECT_EQ(c.page_after, document->current_page);
        ASSERT_EQ(c.handed_back, get_ptr_array_count(left));
        if (left) {
            ActionScript *script = static_cast<ActionScript *>(left->items[0]);
            EXPECT_STREQ("onClick", script->event);
            EXPECT_STREQ(c.command, get_action_command_name(script, 0));
            if (std::string(c.command) == "goto_page") {
                EXPECT_EQ(ACTION_SCRIPT_NOT_RUN, script->status);
            }
            free_action_script(script);
            free_ptr_array(left);
        }
        free_document(document);
    }
}

TEST(DocumentScripts, QueuedSelectToolRunsInTheCore) {
    struct Case {
        int current_tool;
        const char *arguments;
        int tool_after;
        int one_shot_after;
        int handed_back;
    } cases[] = {
        {42, "segment_tool", 1, 0, 0},   {1, "point_tool,0", 34, 0, 0}, {1, "point_tool", 34, 1, 0},
        {1, "no_such_tool", 1, 0, 1},    {101, "point_tool", 101, -1, 1}, {1, "", 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ToolSettings settings = {};
        ASSERT_EQ(1, select_figure_tool(document->figure, c.current_tool, &settings));
        ASSERT_EQ(1, add_pending_host_action(document, "onClick", "select_tool", c.arguments));
        PtrArray *left = take_pending_host_actions(document, 1);
        EXPECT_EQ(c.tool_after, document->figure->current_tool);
        if (c.one_shot_after >= 0) {
            EXPECT_EQ(c.one_shot_after, document->figure->tool_parameters.one_shot);
        }
        EXPECT_EQ(c.handed_back, get_ptr_array_count(left));
        for (int i = 0; i < get_ptr_array_count(left); ++i) free_action_script(static_cast<ActionScript *>(left->items[i]));
        free_ptr_array(left);
        free_document(document);
    }
}

TEST(DocumentScripts, TakingTheQueueWithoutRunningFreesIt) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    EXPECT_EQ(1, add_pending_host_action(document, "onClick", nullptr, "x")) << "nothing to queue";
    EXPECT_EQ(nullptr, document->pending_host_actions);
    ASSERT_EQ(1, add_pending_host_action(document, "onClick", "goto_page", "3"));
    ASSERT_EQ(1, add_pending_host_action(document, "onClick", "open_url", "a"));
    EXPECT_EQ(nullptr, take_pending_host_actions(document, 0));
    EXPECT_EQ(nullptr, document->pending_host_actions);
    EXPECT_EQ(1, document->current_page) << "nothing ran";
    EXPECT_EQ(nullptr, take_pending_host_actions(document, 1)) << "the queue is empty";
    EXPECT_EQ(0, add_pending_host_action(nullptr, "onClick", "a", "b"));

    // A goto_page while the background is edited does nothing.
    ASSERT_EQ(1, set_background_editing(document, 1));
    ASSERT_EQ(1, add_pending_host_action(document, "onClick", "goto_page", "2"));
    PtrArray *left = take_pending_host_actions(document, 1);
    EXPECT_EQ(1, document->current_page);
    ASSERT_EQ(1, get_ptr_array_count(left));
    free_action_script(static_cast<ActionScript *>(left->items[0]));
    free_ptr_array(left);

    // A queue left over is freed with the document.
    ASSERT_EQ(1, add_pending_host_action(document, "onClick", "open_url", "a"));
    free_document(document);
}

TEST(DocumentScripts, AllocationFailuresLeaveTheQueueAsItWas) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    ASSERT_EQ(1, add_pending_host_action(document, "onClick", "open_url", "first"));
    // Every allocation of one queuing fails in turn, then none does.
    int queued = 0;
    for (long successes = 0; !queued && successes < 100; ++successes) {
        SCOPED_TRACE(successes);
        set_allocation_failure_countdown(successes);
        queued = add_pending_host_action(document, "onClick", "open_url", "\"a,b\",c");
        set_allocation_failure_countdown(-1);
        ASSERT_EQ(queued ? 2 : 1, get_ptr_array_count(document->pending_host_actions));
    }
    EXPECT_EQ(1, queued);
    ActionScript *script = static_cast<ActionScript *>(document->pending_host_actions->items[1]);
    EXPECT_EQ((Commands{{"open_url", "\"a,b\"", "c"}}), CommandsOf(script));

    // Parsing and writing under failing allocations: no half-built command.
    int written = 0;
    for (long successes = 0; !written && successes < 100; ++successes) {
        set_allocation_failure_countdown(successes);
        const int parsed = load_action_script(script, "onClick(a(1,2);b(3))");
        written = parsed == 1 && write_action_script(script) == 1;
        set_allocation_failure_countdown(-1);
        if (parsed != 1) {
            EXPECT_EQ(0, get_action_command_count(script));
        }
    }
    EXPECT_STREQ("onClick(a(1,2);b(3))", get_action_script_source(script));
    free_document(document);
}

TEST(DocumentScripts, FirstCommandIsFoundWithoutCopying) {
    struct Case {
        const char *text;
        int found;
        const char *name, *argument;
    } cases[] = {
        {"onClick(select_tool(segment_tool,0))", 1, "select_tool", "segment_tool"},
        {"onClick(print_page();goto_page(2))", 1, "print_page", ""},
        {"onClick(open_url(\"a,b)\",c))", 1, "open_url", "\"a,b)\""},
        {"onClick(hide_objects($3););", 1, "hide_objects", "$3"},
        {"onClick(open_url(\"unclosed))", 0, "", ""},
        {"no command", 0, "", ""},
        {"onClick()", 0, "", ""},
        {nullptr, 0, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        const char *name = nullptr, *argument = nullptr;
        int name_length = -1, argument_length = -1;
        EXPECT_EQ(c.found, find_first_action_command(c.text, &name, &name_length, &argument, &argument_length));
        EXPECT_EQ(c.name, name ? std::string(name, (size_t)name_length) : std::string());
        EXPECT_EQ(c.argument, argument ? std::string(argument, (size_t)argument_length) : std::string());
    }
}

namespace {

// Two pages: on the first a locked push button whose script turns to the second, on
// the second a point that the page's own script hides when it is entered.
const char CLICKED_PAGE_TURN_XML[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<vuv_data>
<cps_document version="1.0.0 (1)" platform="Windows">
<cps_properties>
</cps_properties>
<![CDATA[
<de_figure version="1.0.1.228" format="1.0">
create_button_icon(1,-2,1,4,2,"next_page_action");
set_attributes(1,layer="2",command="onClick(goto_page(2))",buttonstylestate="push_button|released");
create_freepoint(2,3,3);
set_attributes(2,identifier="500",layer="3");
</de_figure>
<cg_view version="1.0.1" format="1.0">
movelock(1);
editlock(1);
</cg_view>
]]>
<cps_document_structure format="0.1">
	<layout><size width="21cm" height="14.85cm"/></layout>
	<layerlist><layer id="1"/><layer id="2"/><layer id="3"/></layerlist>
	<pagelist>
		<page><name>One</name><layers><layer id="2" main="true"/><layer id="1"/></layers></page>
		<page><name>Two</name><action>onEnter(hide_objects($500))</action>
			<layers><layer id="3" main="true"/><layer id="1"/></layers></page>
	</pagelist>
</cps_document_structure>
<cps_settings format="0.2"><undoredo enabled="true"/></cps_settings>
</cps_document>
</vuv_data>
)xml";

}  // namespace

namespace {

// The document read from xml with no undo step yet, shown flat at 20 pixels
// a centimetre about pixel (500, 500), with the pointer tool; none when it
// does not read.
CoreDocument *LoadOnPlainView(const char *xml) {
    CoreDocument *document = create_document();
    if (!document) return nullptr;
    if (load_document_xml(document, (int)strlen(xml), xml) != 1) {
        free_document(document);
        return nullptr;
    }
    reset_document_undo(document);
    Figure *figure = document->figure;
    figure->view_3d = 0;
    figure->width = figure->height = 1000;
    figure->pixels_per_cm_x = figure->pixels_per_cm_y = 20;
    set_figure_scale(figure, 1.0);
    set_figure_origin(figure, 500, 500);
    set_current_tool(document, TOOL_POINTER, -1, nullptr);
    return document;
}

// Clicks the middle of the figure's first object, a button whose position
// is its lower-left corner; what the press gave.
int ClickFirstButton(CoreDocument *document) {
    const Figure *figure = document->figure;
    const ButtonData *button = get_button_data(figure->objects->first);
    const double x = button->position.x + button->width / 2;
    const double y = button->position.y + button->height / 2;
    const int px = (int)lround(figure->origin_x + x * figure->pixels_per_cm_x * figure->zoom);
    const int py = (int)lround(figure->origin_y - y * figure->pixels_per_cm_y * figure->zoom);
    document_pointer_move(document, 1, 0, px, py);
    const int pressed = document_pointer_press(document, 1, 0, px, py);
    document_pointer_release(document, 1, 0, px, py);
    return pressed;
}

}  // namespace

// A click whose script turns the page is a step of its own: undoing it goes
// back to the page the click was made on, and takes back what the entered
// page's script did there.
TEST(DocumentScripts, APageTurnedByAClickIsUndone) {
    CoreDocument *document = LoadOnPlainView(CLICKED_PAGE_TURN_XML);
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    FigureObject *point = find_object_by_id(figure->objects, 500);
    ASSERT_NE(nullptr, point);
    ASSERT_EQ(1, get_current_page_number(document));

    ASSERT_NE(nullptr, get_button_data(figure->objects->first));
    ASSERT_EQ(1, ClickFirstButton(document));
    // The host takes the queue after the click, as its change dispatch does.
    if (PtrArray *left = take_pending_host_actions(document, 1)) {
        while (get_ptr_array_count(left) > 0) free_action_script(static_cast<ActionScript *>(pop_front_ptr_array(left)));
        free_ptr_array(left);
    }
    ASSERT_EQ(2, get_current_page_number(document));
    ASSERT_EQ(1, is_object_hidden(figure, point));

    EXPECT_EQ(1, can_undo(document));
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(1, get_current_page_number(document));
    point = find_object_by_id(figure->objects, 500);
    ASSERT_NE(nullptr, point);
    EXPECT_EQ(0, is_object_hidden(figure, point));

    // Redo brings the page's work back and leaves the pupil where they are.
    ASSERT_EQ(1, redo_document(document));
    EXPECT_EQ(1, get_current_page_number(document));
    point = find_object_by_id(figure->objects, 500);
    ASSERT_NE(nullptr, point);
    EXPECT_EQ(1, is_object_hidden(figure, point));
    free_document(document);
}

namespace {

// Takes the queue as the host's change dispatch does, pass after pass, until
// nothing is queued; the page shown when each print_page reached the host.
std::vector<int> PagesPrinted(CoreDocument *document) {
    std::vector<int> printed;
    for (int pass = 0; pass < 5 && document->pending_host_actions; ++pass) {
        PtrArray *left = take_pending_host_actions(document, 1);
        while (get_ptr_array_count(left) > 0) {
            ActionScript *script = static_cast<ActionScript *>(pop_front_ptr_array(left));
            if (strcmp(get_action_command_name(script, 0), "print_page") == 0)
                printed.push_back(get_current_page_number(document));
            free_action_script(script);
        }
        free_ptr_array(left);
    }
    return printed;
}

}  // namespace

// A script that prints the page and then turns it prints the page it was
// clicked on: the turn waits for the print queued before it, however the
// queue is taken (by the click's release or by the host).
TEST(DocumentScripts, APrintQueuedBeforeAPageTurnPrintsThePageItWasAskedOn) {
    const struct Case {
        const char *name;
        const char *script;
        std::vector<int> pages_printed;
    } cases[] = {
        {"print, then turn", "onClick(print_page();goto_page(2))", {1}},
        {"print, another command, then turn", "onClick(print_page();open_url(\"a\");goto_page(next))", {1}},
        {"turn, then print", "onClick(goto_page(2);print_page())", {2}},
        {"print, turn, print", "onClick(print_page();goto_page(2);print_page())", {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int clicked = 0; clicked < 2; ++clicked) {
            SCOPED_TRACE(clicked ? "clicked" : "queued");
            // The button of the two pages runs the case's script.
            std::string xml = CLICKED_PAGE_TURN_XML;
            const std::string turn = "onClick(goto_page(2))";
            std::string script = c.script;
            for (size_t at = script.find('"'); at != std::string::npos; at = script.find('"', at))
                script.replace(at, 1, "&quot;");
            xml.replace(xml.find(turn), turn.size(), script);
            CoreDocument *document = LoadOnPlainView(xml.c_str());
            ASSERT_NE(nullptr, document);
            ASSERT_EQ(1, get_current_page_number(document));
            if (clicked) {
                ASSERT_EQ(1, ClickFirstButton(document));
            } else {
                // As the object's script queues them: one command each.
                ActionScript *parsed = create_action_script();
                ASSERT_EQ(1, load_action_script(parsed, c.script));
                for (int i = 0; i < get_action_command_count(parsed); ++i) {
                    std::string arguments;
                    for (int a = 0; a < get_action_command_arg_count(parsed, i); ++a)
                        arguments += (a ? "," : "") + std::string(get_action_command_arg(parsed, i, a));
                    ASSERT_EQ(1, add_pending_host_action(document, "onClick", get_action_command_name(parsed, i),
                                                         arguments.c_str()));
                }
                free_action_script(parsed);
            }
            EXPECT_EQ(c.pages_printed, PagesPrinted(document));
            EXPECT_EQ(2, get_current_page_number(document));
            EXPECT_EQ(nullptr, document->pending_host_actions);
            if (clicked) {
                // The click's page turn is undone, waiting for the print or not.
                ASSERT_EQ(1, undo_document(document));
                EXPECT_EQ(1, get_current_page_number(document));
            }
            free_document(document);
        }
    }
}

namespace {

// One toggle button whose script hides point 500 when it goes down and shows
// it when it comes up; its style is put in by the test.
const char TOGGLE_XML[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<vuv_data>
<cps_document version="1.0.0 (1)" platform="Windows">
<cps_properties>
</cps_properties>
<![CDATA[
<de_figure version="1.0.1.228" format="1.0">
create_button_icon(1,-2,1,4,2,"hideshow_action");
set_attributes(1,layer="2",command="onDown(hide_objects($500));onUp(show_objects($500))",buttonstylestate="STYLE|released");
create_freepoint(2,3,3);
set_attributes(2,identifier="500",layer="2");
</de_figure>
<cg_view version="1.0.1" format="1.0">
</cg_view>
]]>
<cps_document_structure format="0.1">
	<layout><size width="21cm" height="14.85cm"/></layout>
	<layerlist><layer id="1"/><layer id="2"/></layerlist>
	<pagelist>
		<page><name>One</name><layers><layer id="2" main="true"/><layer id="1"/></layers></page>
	</pagelist>
</cps_document_structure>
<cps_settings format="0.2"><undoredo enabled="true"/></cps_settings>
</cps_document>
</vuv_data>
)xml";

}  // namespace

// Each click of a toggle button is one step: undo takes back both what its
// script did and the button's own state, redo brings both again.
TEST(DocumentScripts, ToggleClicksAreUndoneWithTheirScripts) {
    for (const char *style : {"toggle_button", "auto_up_toggle_button"}) {
        SCOPED_TRACE(style);
        std::string xml = TOGGLE_XML;
        xml.replace(xml.find("STYLE"), 5, style);
        CoreDocument *document = LoadOnPlainView(xml.c_str());
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        auto button = [&]() { return get_button_data(figure->objects->first); };
        auto hidden = [&]() {
            FigureObject *point = find_object_by_id(figure->objects, 500);
            return point ? is_object_hidden(figure, point) : -1;
        };
        ASSERT_NE(nullptr, button());
        auto click = [&]() { ClickFirstButton(document); };
        const bool auto_up = strcmp(style, "auto_up_toggle_button") == 0;
        struct Step {
            const char *what;
            int hidden;
            int state;
        };
        std::vector<Step> expected;
        click();
        // A toggle stays down and hides; an auto-up one hides while held and
        // shows again at its release.
        expected.push_back({"first click", auto_up ? 0 : 1, auto_up ? BUTTON_RELEASED : BUTTON_PUSHED});
        EXPECT_EQ(expected.back().hidden, hidden()) << expected.back().what;
        EXPECT_EQ(expected.back().state, button()->state) << expected.back().what;
        if (auto_up) {
            free_document(document);
            continue;
        }
        click();
        EXPECT_EQ(0, hidden()) << "second click";
        EXPECT_EQ(BUTTON_RELEASED, button()->state) << "second click";
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(1, hidden()) << "undo of the second click";
        EXPECT_EQ(BUTTON_PUSHED, button()->state) << "undo of the second click";
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(0, hidden()) << "undo of the first click";
        EXPECT_EQ(BUTTON_RELEASED, button()->state) << "undo of the first click";
        ASSERT_EQ(1, redo_document(document));
        EXPECT_EQ(1, hidden()) << "redo of the first click";
        EXPECT_EQ(BUTTON_PUSHED, button()->state) << "redo of the first click";
        // A click after the redo carries on from the state brought back.
        click();
        EXPECT_EQ(0, hidden()) << "click after redo";
        EXPECT_EQ(BUTTON_RELEASED, button()->state) << "click after redo";
        free_document(document);
    }
}

namespace {

// A button on the first page turns to the second; the second and third pages
// each hide their point on entry and turn to the other, for ever.
const char PAGE_LOOP_XML[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<vuv_data>
<cps_document version="1.0.0 (1)" platform="Windows">
<cps_properties>
</cps_properties>
<![CDATA[
<de_figure version="1.0.1.228" format="1.0">
create_button_icon(1,-2,1,4,2,"next_page_action");
set_attributes(1,layer="2",command="onClick(goto_page(2))",buttonstylestate="push_button|released");
create_freepoint(2,3,3);
set_attributes(2,identifier="500",layer="3");
create_freepoint(3,5,3);
set_attributes(3,identifier="501",layer="4");
</de_figure>
<cg_view version="1.0.1" format="1.0">
</cg_view>
]]>
<cps_document_structure format="0.1">
	<layout><size width="21cm" height="14.85cm"/></layout>
	<layerlist><layer id="1"/><layer id="2"/><layer id="3"/><layer id="4"/></layerlist>
	<pagelist>
		<page><name>One</name><layers><layer id="2" main="true"/><layer id="1"/></layers></page>
		<page><name>Two</name><action>onEnter(hide_objects($500);goto_page(3))</action>
			<layers><layer id="3" main="true"/><layer id="1"/></layers></page>
		<page><name>Three</name><action>onEnter(hide_objects($501);goto_page(2))</action>
			<layers><layer id="4" main="true"/><layer id="1"/></layers></page>
	</pagelist>
</cps_document_structure>
<cps_settings format="0.2"><undoredo enabled="true"/></cps_settings>
</cps_document>
</vuv_data>
)xml";

// Takes the queue as the host's change dispatch does; the pages turned.
int RunHostPass(CoreDocument *document) {
    const int before = get_current_page_number(document);
    if (PtrArray *left = take_pending_host_actions(document, 1)) {
        while (get_ptr_array_count(left) > 0) free_action_script(static_cast<ActionScript *>(pop_front_ptr_array(left)));
        free_ptr_array(left);
    }
    return get_current_page_number(document) != before ? 1 : 0;
}

}  // namespace

// Pages whose entry scripts turn to each other go on turning, one page a pass,
// until an undo takes the click back: the page turn still queued by the last
// page entered must not carry the pupil away from the page the undo restored.
TEST(DocumentScripts, UndoStopsPagesThatTurnToEachOther) {
    CoreDocument *document = LoadOnPlainView(PAGE_LOOP_XML);
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    auto hidden = [&](int id) {
        FigureObject *point = find_object_by_id(figure->objects, id);
        return point ? is_object_hidden(figure, point) : -1;
    };
    ASSERT_NE(nullptr, get_button_data(figure->objects->first));
    ASSERT_EQ(1, ClickFirstButton(document));
    ASSERT_EQ(2, get_current_page_number(document));
    // Each pass turns the page once more.
    for (int pass = 0; pass < 4; ++pass) {
        ASSERT_EQ(1, RunHostPass(document)) << pass;
        EXPECT_EQ(pass % 2 ? 2 : 3, get_current_page_number(document)) << pass;
    }
    EXPECT_EQ(1, hidden(500));
    EXPECT_EQ(1, hidden(501));

    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(1, get_current_page_number(document));
    EXPECT_EQ(0, RunHostPass(document));
    EXPECT_EQ(1, get_current_page_number(document));
    EXPECT_EQ(0, hidden(500));
    EXPECT_EQ(0, hidden(501));
    EXPECT_EQ(nullptr, document->pending_host_actions);

    // Redo brings the click's work back and leaves the pupil where they are.
    ASSERT_EQ(1, redo_document(document));
    EXPECT_EQ(0, RunHostPass(document));
    EXPECT_EQ(1, get_current_page_number(document));
    EXPECT_EQ(1, hidden(500));
    free_document(document);
}

namespace {

// Tokens 90 (with a label, 91) in container 42; moving point 82 left of the
// origin makes the radius of the circle that point 8 lies on negative, and
// the number's action then empties the container. Only the writer, bringing
// point 8 up to date, evaluates that number.
const char EMPTIED_BY_A_WRITE_XML[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<vuv_data>
<cps_document version="1.0.0 (1)" platform="Windows">
<cps_properties>
</cps_properties>
<![CDATA[
<de_figure version="1.0.1.228" format="1.0">
create_freepoint(1,-5,5);
set_attributes(1,identifier="90",layer="2");
create_gluetext(2,1,0.5,0.5,2.5,0.5,0,"<p>label</p>");
set_attributes(2,identifier="91",layer="2");
create_container(3,-6,6,6,4,1);
set_attributes(3,identifier="42",layer="2");
create_freepoint(4,1,0);
set_attributes(4,identifier="82",layer="2");
create_nb_xcoord(5,4);
set_attributes(5,layer="2");
create_freepoint(6,0,0);
set_attributes(6,layer="2");
create_cc_compass_nb(7,5,6);
set_attributes(7,layer="2");
create_pointon(8,7,1,0,0);
set_attributes(8,layer="2");
create_action(9,5,"onNegative(delete_container_tokens($42));");
set_attributes(9,layer="2");
</de_figure>
<cg_view version="1.0.1" format="1.0">
</cg_view>
]]>
<cps_document_structure format="0.1">
	<layout><size width="20cm" height="15cm"/></layout>
	<layerlist><layer id="1"/><layer id="2"/></layerlist>
	<pagelist>
		<page><name>Page 1</name><layers><layer id="2" main="true"/><layer id="1"/></layers></page>
	</pagelist>
</cps_document_structure>
<cps_settings format="0.2"><undoredo enabled="true"/></cps_settings>
</cps_document>
</vuv_data>
)xml";

std::string FigureShown(CoreDocument *document) {
    const FigureWriteOptions options = {0, 1, 1, 0, 0, 0};
    return write_buffer(document->figure, &options);
}

}  // namespace

// Tokens a script deletes while the figure is written are gone once the
// write ends, whether that write is the save or the undo point of the next
// step: the saved file has them gone too, and reopened shows what the
// document showed. Undo brings the tokens back exactly with the move that
// emptied the container, redo takes them again.
TEST(DocumentScripts, TokensEmptiedByAWriteStayDeletedInTheFileAndUndo) {
    for (int next_step_first : {0, 1}) {
        SCOPED_TRACE(next_step_first ? "written first by the next step's undo point" : "written first by the save");
        CoreDocument *document = LoadOnPlainView(EMPTIED_BY_A_WRITE_XML);
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        const int count = figure->objects->count;
        const std::string before = FigureShown(document);
        ASSERT_NE(nullptr, find_object_by_id(figure->objects, 90));

        ASSERT_EQ(1, begin_undo_point(document, 0));
        const Point2D left = {-1, 0};
        ASSERT_EQ(1, change_point_position(find_object_by_id(figure->objects, 82), &left));
        ASSERT_EQ(1, commit_undo_point(document));
        std::string emptied;
        if (next_step_first) {
            ASSERT_EQ(1, begin_undo_point(document, 0));
            EXPECT_EQ(nullptr, find_object_by_id(figure->objects, 90)) << "left to a later clock step";
            emptied = FigureShown(document);
            const Point2D further = {-2, 0};
            ASSERT_EQ(1, change_point_position(find_object_by_id(figure->objects, 82), &further));
            ASSERT_EQ(1, commit_undo_point(document));
        }

        const std::string xml = saved_document_xml(document);
        EXPECT_EQ(nullptr, find_object_by_id(figure->objects, 90));
        EXPECT_EQ(nullptr, find_object_by_id(figure->objects, 91));
        EXPECT_EQ(count - 2, figure->objects->count);
        EXPECT_EQ(std::string::npos, xml.find("<p>label</p>"));
        const std::string shown = FigureShown(document);
        CoreDocument *reopened = create_document();
        ASSERT_NE(nullptr, reopened);
        ASSERT_EQ(1, load_document_xml(reopened, (int)xml.size(), xml.data()));
        EXPECT_EQ(shown, FigureShown(reopened));
        free_document(reopened);

        if (next_step_first) {
            ASSERT_EQ(1, undo_document(document));
            EXPECT_EQ(emptied, FigureShown(document));
        }
        ASSERT_EQ(1, undo_document(document));
        EXPECT_NE(nullptr, find_object_by_id(figure->objects, 90));
        EXPECT_EQ(before, FigureShown(document));
        ASSERT_EQ(1, redo_document(document));
        EXPECT_EQ(nullptr, find_object_by_id(figure->objects, 90));
        if (next_step_first) {
            EXPECT_EQ(emptied, FigureShown(document));
            ASSERT_EQ(1, redo_document(document));
        }
        EXPECT_EQ(shown, FigureShown(document));
        free_document(document);
    }
}

namespace {

// A button sets number 60 from 1 to 0; number 61, its negation, which
// nothing shows, then turns true, and its action hides point 90. The file
// carries no event of an earlier evaluation of the action.
const char UNSHOWN_CONDITION_XML[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<vuv_data>
<cps_document version="1.0.0 (1)" platform="Windows">
<cps_properties>
</cps_properties>
<![CDATA[
<de_figure version="1.0.1.228" format="1.0">
create_button_icon(1,-6,-6,2,1,"icons/a.png");
set_attributes(1,identifier="94",layer="2",command="onClick(valuate_objects($60,\"0\"));",buttonstylestate="push_button");
create_freenumber(2,1);
set_attributes(2,identifier="60",layer="2");
create_nb_not(3,2);
set_attributes(3,identifier="61",layer="2");
create_freepoint(4,-5,5);
set_attributes(4,identifier="90",layer="2");
create_action(5,3,"onTrue(hide_objects($90));onFalse(show_objects($90));");
set_attributes(5,layer="2");
</de_figure>
<cg_view version="1.0.1" format="1.0">
</cg_view>
]]>
<cps_document_structure format="0.1">
	<layout><size width="20cm" height="15cm"/></layout>
	<layerlist><layer id="1"/><layer id="2"/></layerlist>
	<pagelist>
		<page><name>Page 1</name><layers><layer id="2" main="true"/><layer id="1"/></layers></page>
	</pagelist>
</cps_document_structure>
<cps_settings format="0.2"><undoredo enabled="true"/></cps_settings>
</cps_document>
</vuv_data>
)xml";

}  // namespace

// An action read without the event of an earlier evaluation starts from the
// value it watches when the document opens, as one read with that event
// does: the first change fires, whether a click makes it when nothing has
// evaluated the action yet (nothing shows its value), or the entered page's
// script makes it as the document opens, before anything is drawn. The
// start is written with the document.
TEST(DocumentScripts, AnOpenedActionFiresAtTheFirstChange) {
    struct Case {
        const char *name;
        bool stored;    // the file carries the event of the last evaluation
        bool entering;  // the page's script makes the change, not a click
    } cases[] = {{"click, no event stored", false, false},
                 {"page script, no event stored", false, true},
                 {"page script, event stored", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml = UNSHOWN_CONDITION_XML;
        if (c.stored) xml.replace(xml.find("set_attributes(5,layer=\"2\")"), 27,
                                  "set_attributes(5,layer=\"2\",actionexecutedreason=\"onFalse\")");
        if (c.entering)
            xml.replace(xml.find("<page><name>Page 1</name>"), 25,
                        "<page><name>Page 1</name><action>onEnter(valuate_objects($60,\"0\"))</action>");
        CoreDocument *document = LoadOnPlainView(xml.c_str());
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        if (!c.entering) {
            EXPECT_EQ(0, is_object_hidden(figure, find_object_by_id(figure->objects, 90))) << "opening runs nothing";
            EXPECT_NE(std::string::npos, saved_document_xml(document).find("actionexecutedreason=\"onFalse\""));
            ASSERT_EQ(1, ClickFirstButton(document));
        }
        // What a frame does: every action is brought up to date.
        evaluate_action_objects(figure);
        EXPECT_EQ(1, is_object_hidden(figure, find_object_by_id(figure->objects, 90)))
            << "the first change fired onTrue";
        free_document(document);
    }
}
