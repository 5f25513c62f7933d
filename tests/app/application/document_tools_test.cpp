// Tool selection through the Document: tools by name, the edit-buttons mode
// that makes buttons of tools, the choose tools and the action scripts of
// listed objects.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/document.h"
#include "core/document/core_document.h"
#include "core/document/document_scripts.h"
#include "core/document/listed_objects.h"
#include "core/document/media_store.h"
#include "core/geometry/model3_objects.h"
#include "core/objects/media_payloads.h"
#include "core/document/pages.h"
#include "core/document/string_tables.h"
#include "core/document/tool_table.h"
#include "core/base/tool_settings.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/objects/text_payloads.h"
#include "app/application/application_fixture.h"
#include "core/base/object_record.h"
#include "ui_base/action_parameters.h"

namespace {

const char HIDE_SHOW[] = "onDown(hide_objects());onUp(show_objects());";

class DocumentToolsTest : public ::testing::Test {
protected:
    Document document{0, nullptr};
    CoreDocument *core() { return document.coreDocument(); }
    Figure *figure() { return get_document_figure(core()); }
    int tool() { return get_current_tool(core(), nullptr); }
    QString buttonIcon() { return QString::fromLatin1(figure()->tool_parameters.button_texts[0]); }
    QString buttonScript() { return QString::fromLatin1(figure()->tool_parameters.button_texts[1]); }
    int objectCount() { return figure()->objects->count; }
    FigureObject *lastObject() { return figure()->objects->last; }
    void click(int x, int y) {
        document.mouseMove(0, x, y);
        document.mousePress(0, x, y);
        document.mouseRelease(0, x, y);
    }
    // An icon button on the page with that script and command; its id.
    int iconButton(const char *script, const char *command, int style) {
        FigureObject *button = create_icon_button(figure()->objects);
        EXPECT_NE(button, nullptr);
        if (!button) return 0;
        init_object_runtime(button, figure());
        get_button_data(button)->style = style + 1;   // a push button never becomes a toggle
        object_id(figure()->objects, button);
        const int id = button->id;
        listById(id);
        EXPECT_EQ(1, set_listed_object_action(core(), 0, script, command, style));
        return id;
    }
    void listById(int id) { ASSERT_EQ(1, list_objects_by_id(core(), 1, &id)); }
};

TEST_F(DocumentToolsTest, ToolsByNameAndTheirKinds) {
    document.setTool(QStringLiteral("segment_tool"), false);
    EXPECT_EQ(tool(), find_tool_id("segment_tool"));
    EXPECT_FALSE(document.isPointerTool());
    document.setTool(QStringLiteral("select_score_tool"), false);
    EXPECT_TRUE(document.isScoreTool());
    document.setTool(QStringLiteral("choose_tool"), true);
    EXPECT_TRUE(document.isChooseTool());
    EXPECT_FALSE(document.canUndo()) << "no undo while objects are chosen";
    document.setPointerTool();
    EXPECT_TRUE(document.isPointerTool());
}

TEST_F(DocumentToolsTest, EditButtonsModeMakesButtonsOfTools) {
    QSignalSpy toolbar(&document, &Document::toolbarChanged);
    document.setTool(QStringLiteral("circle_tool"), false);
    document.setEditButtonsMode(true);
    EXPECT_EQ(toolbar.count(), 1);
    EXPECT_TRUE(document.isPointerTool());

    struct Case {
        const char *name;
        int tool;
        const char *script;
        const char *icon;
        int mode;
        int toggle;
    } cases[] = {
        {"segment_tool", 101, "onClick(select_tool(segment_tool,1));", "segment_tool", 0, 0},
        {"pointer_tool", 101, "onClick(select_tool(pointer_tool,0));", "pointer_tool", 0, 0},
        {"next_page_action", 102, "onClick(goto_page(next));", "next_page_action", 0, 0},
        {"goto_page_action", 102, "onClick(goto_page(next));", "goto_page_action", 1, 0},
        {"hideshow_action", 102, "onDown(hide_objects());onUp(show_objects());", "hideshow_action", 1, 1},
        {"generic_push_action", 102, "onClick();", "", 2, 0},
        // A tool after an action tool that asks for settings asks for none.
        {"circle_tool", 101, "onClick(select_tool(circle_tool,1));", "circle_tool", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        document.setTool(QLatin1String(c.name), false);
        EXPECT_EQ(tool(), c.tool);
        EXPECT_TRUE(document.isButtonTool());
        EXPECT_EQ(buttonScript(), QLatin1String(c.script));
        EXPECT_EQ(buttonIcon(), QLatin1String(c.icon));
        EXPECT_EQ(figure()->tool_parameters.button_kind, c.toggle);
        EXPECT_EQ(figure()->tool_parameters.one_shot, 1);
        EXPECT_GT(figure()->tool_parameters.button_sizes[0], 0.0);
        EXPECT_EQ(document.buttonToolMode(), c.mode);
    }
    // Leaving the mode gives back the tool of before.
    document.setEditButtonsMode(false);
    EXPECT_EQ(tool(), find_tool_id("circle_tool"));
    EXPECT_EQ(toolbar.count(), 2);
}

// The two button tools each have one id: the push button that selects a tool
// is the one during which scripts switch no tool, the action button is the
// other, and only these two are the Document's button tools.
TEST_F(DocumentToolsTest, TheButtonToolsAreThePushAndActionButtons) {
    document.setEditButtonsMode(true);
    document.setTool(QStringLiteral("segment_tool"), false);
    EXPECT_EQ(tool(), TOOL_PUSH_BUTTON);
    document.setTool(QStringLiteral("next_page_action"), false);
    EXPECT_EQ(tool(), TOOL_ACTION_BUTTON);
    document.setEditButtonsMode(false);

    ToolSettings settings = {};
    for (int id = TOOL_FIRST; id <= TOOL_LAST; ++id) {
        if (id == TOOL_MACRO_INSTANCIATION || id == TOOL_MACRO_CREATION) continue;
        SCOPED_TRACE(id);
        ASSERT_EQ(1, set_current_tool(core(), id, 0, &settings));
        EXPECT_EQ(document.isButtonTool(), id == TOOL_PUSH_BUTTON || id == TOOL_ACTION_BUTTON);
    }
    for (int id : {(int)TOOL_PUSH_BUTTON, (int)TOOL_ACTION_BUTTON}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(1, set_current_tool(core(), id, 0, &settings));
        ActionScript *script = create_action_script();
        ASSERT_EQ(1, load_action_script(script, "onClick(select_tool(segment_tool,0))"));
        run_document_commands(script, core());
        free_action_script(script);
        EXPECT_EQ(tool(), id == TOOL_PUSH_BUTTON ? TOOL_PUSH_BUTTON : TOOL_SEGMENT);
    }
}

TEST_F(DocumentToolsTest, AClickInEditButtonsModePlacesTheToolsButton) {
    document.setEditButtonsMode(true);
    document.setTool(QStringLiteral("segment_tool"), false);
    const int before = objectCount();
    click(200, 150);
    ASSERT_EQ(objectCount(), before + 1);
    FigureObject *button = lastObject();
    EXPECT_TRUE(button->kind == KIND_BUTTON_ICON || button->kind == KIND_BUTTON_TEXT) << button->kind;
}

TEST_F(DocumentToolsTest, EditButtonsModeEndsWhenAnotherToolIsSelected) {
    document.setEditButtonsMode(true);
    QSignalSpy toolbar(&document, &Document::toolbarChanged);
    // A script (not the tool bar) selects an ordinary tool.
    ASSERT_EQ(1, set_current_tool(core(), find_tool_id("line_tool"), 0, nullptr));
    document.processChanges();
    EXPECT_FALSE(document.isEditButtonsMode());
    EXPECT_EQ(toolbar.count(), 1);

    // The pointer chosen again while it is current ends the mode too.
    document.setTool(QStringLiteral("circle_tool"), true);
    document.setEditButtonsMode(true);
    document.setPointerTool();
    EXPECT_FALSE(document.isEditButtonsMode());
    EXPECT_TRUE(document.isPointerTool());
}

// A score pick or an object choice waits on a dialog; entering the mode
// cancels it (the dialog comes back or forgets the choice), so leaving the
// mode must not start it again with nobody waiting: a click would then make
// an object the score silently, or choose objects for no one.
TEST_F(DocumentToolsTest, LeavingEditButtonsModeRestartsNoCancelledPick) {
    for (const char *name : {"select_score_tool", "choose_tool", "movelock_choose_tool"}) {
        SCOPED_TRACE(name);
        document.setTool(QLatin1String(name), true);
        ASSERT_EQ(tool(), find_tool_id(name));
        document.setEditButtonsMode(true);
        EXPECT_TRUE(document.isPointerTool());
        document.setEditButtonsMode(false);
        EXPECT_TRUE(document.isPointerTool());
        EXPECT_FALSE(document.isScoreTool() || document.isChooseTool());
    }
    // An ordinary tool still comes back.
    document.setTool(QStringLiteral("segment_tool"), true);
    document.setEditButtonsMode(true);
    document.setEditButtonsMode(false);
    EXPECT_EQ(tool(), find_tool_id("segment_tool"));
}

// An image or a model armed from the media panel is dropped when the pointer
// comes (the panel takes back what nothing uses); the media tool chosen again
// by its name alone would hold no item, and the next click would put an
// empty box on the page: leaving the mode gives the pointer instead.
TEST_F(DocumentToolsTest, LeavingEditButtonsModePlacesNoMediaWithoutItsItem) {
    const QByteArray picture("not a picture"), scene("<scene><objects count=\"1\"></objects></scene>");
    char image[MEDIA_KEY_MAX_LENGTH + 1] = {}, model[MEDIA_KEY_MAX_LENGTH + 1] = {};
    ASSERT_EQ(1, add_media(core(), MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "a.png", picture.size(),
                           picture.constData(), image));
    ASSERT_EQ(1, add_media(core(), MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, "a.3ds", scene.size(), scene.constData(),
                           model));
    struct Case {
        bool isModel;
        int tool;
        int kind;
    } cases[] = {{false, TOOL_MEDIA, KIND_MEDIA_FREE}, {true, TOOL_MODEL3, KIND_MODEL3_FREE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        document.setPointerTool();
        if (c.isModel) document.useModelMedia(QString::fromLatin1(model));
        else document.useImageMedia(QString::fromLatin1(image));
        ASSERT_EQ(tool(), c.tool);
        document.setEditButtonsMode(true);
        document.setEditButtonsMode(false);
        EXPECT_TRUE(document.isPointerTool());
        const int before = objectCount();
        click(300, 200);
        for (FigureObject *o = figure()->objects->first; o; o = o->next) {
            if (o->kind != c.kind) continue;
            const char *key = c.isModel ? get_model3_data(o)->media_key : get_media_object_data(o)->file_name;
            EXPECT_TRUE(key && *key) << "an object placed without its picture or model";
        }
        EXPECT_EQ(objectCount(), before);
    }
}

TEST_F(DocumentToolsTest, QuestionToolStartsWithThreeAnswers) {
    document.setTool(QStringLiteral("qcm_tool"), false);
    EXPECT_EQ(tool(), 107);
    const QString definition = QString::fromUtf8(figure()->tool_parameters.mcq_text);
    EXPECT_TRUE(definition.startsWith(QLatin1String("config(type=\"unique\"")));
    EXPECT_EQ(definition.count(QLatin1String("response(")), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(definition.contains(Document::tr("qcm_default_answer").arg(i))) << i;
}

TEST_F(DocumentToolsTest, ActionTextOfAGotoPageFollowsTheCurrentPage) {
    for (int i = 0; i < 7; ++i) insert_page(core());
    const ActionSet gotoFive(2, QStringLiteral("onClick(goto_page(5));"));
    struct Case {
        int page;
        const char *text;
    } cases[] = {{2, "next_page_action"}, {7, "previous_page_action"}, {5, "goto_page_action"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_EQ(1, set_current_page(core(), c.page, 0));
        EXPECT_EQ(document.actionText(gotoFive), QLatin1String(c.text));
    }
    EXPECT_EQ(document.actionText(ActionSet(2, QStringLiteral("onClick();"))), QString());
}

TEST_F(DocumentToolsTest, ActionTypesAndScriptsOfListedObjects) {
    const int button = iconButton(HIDE_SHOW, "hideshow_action", 1);
    ASSERT_NE(button, 0);
    listById(button);
    EXPECT_EQ(document.listedObjectActionType(0), 4);
    EXPECT_EQ(document.listedObjectButtonCommand(0), QStringLiteral("hideshow_action"));
    // A new script on a button without its own command, or with a generic
    // one, takes the command of the script; another command stays.
    struct Case {
        const char *command;
        const char *after;
    } cases[] = {{nullptr, "next_page_action"}, {"generic_push_action", "next_page_action"},
                 {"my_command", "my_command"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        const int id = iconButton(HIDE_SHOW, c.command, 0);
        listById(id);
        EXPECT_EQ(document.listedObjectActionType(0), 2);
        ASSERT_TRUE(document.setListedObjectAction(0, ActionSet(2, QStringLiteral("onClick(goto_page(next));"))));
        listById(id);
        EXPECT_EQ(document.listedObjectAction(0), QStringLiteral("onClick(goto_page(next));"));
        EXPECT_EQ(document.listedObjectButtonCommand(0), QLatin1String(c.after));
    }

    document.setTool(QStringLiteral("point_tool"), true);
    click(300, 200);
    ASSERT_EQ(get_object_kind(lastObject()), KIND_POINT_FREE);
    object_id(figure()->objects, lastObject());
    const int point = lastObject()->id;
    listById(point);
    EXPECT_EQ(document.listedObjectActionType(0), 32) << "an object other than a button or a truth value";
}

// The icon of a button follows its script only where a tool's icon stands
// for the new script: a command added to a hide/show button leaves it the
// hide/show icon, not a blank button.
TEST_F(DocumentToolsTest, AButtonKeepsItsToolsIconWhenNoToolStandsForItsScript) {
    struct Case {
        const char *label;
        const char *icon;
        const char *script;
        const char *after;
    } cases[] = {
        {"hide/show given its objects", "hideshow_action", "onDown(hide_objects($5,0));onUp(show_objects($5,0));",
         "hideshow_action"},
        {"hide/show given a second command", "hideshow_action",
         "onDown(hide_objects($5,0);open_url(\"http://example.org\"));onUp(show_objects($5,0));", "hideshow_action"},
        {"hide/show emptied", "hideshow_action", "onDown();onUp();", "hideshow_action"},
        {"hide/show made an animation", "hideshow_action", "onDown(animate_objects($5));onUp(deanimate_objects($5));",
         "animation_action"},
        {"a generic button given two commands", "generic_toggle_action",
         "onDown(hide_objects($5,0);open_url(\"http://example.org\"));onUp(show_objects($5,0));", ""},
        {"a button without icon given two commands", nullptr,
         "onDown(hide_objects($5,0);open_url(\"http://example.org\"));onUp(show_objects($5,0));", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const int id = iconButton(HIDE_SHOW, c.icon, 1);
        listById(id);
        const ActionSet set(4, QLatin1String(c.script));
        ASSERT_TRUE(document.setListedObjectAction(0, set));
        listById(id);
        EXPECT_EQ(document.listedObjectAction(0), set.hasCommands() ? QLatin1String(c.script) : QLatin1String(""));
        EXPECT_EQ(document.listedObjectButtonCommand(0), QLatin1String(c.after));
    }
}

// The object whose ids are chosen is kept by id: a refill of the shared
// selection set in between does not send the ids to another object.
TEST_F(DocumentToolsTest, ChosenIdsReachTheWaitingObjectThoughTheSetWasRefilled) {
    const int first = iconButton(HIDE_SHOW, "hideshow_action", 1);
    const int second = iconButton(HIDE_SHOW, "hideshow_action", 1);
    ASSERT_NE(first, second);
    listById(first);
    const ActionSet set(4, document.listedObjectAction(0));
    // What the page view does: start the choose tool, name the waiting object.
    document.setChooseTool(set.events()[0].commands[0]);
    EXPECT_TRUE(document.isChooseTool());
    listById(first);
    document.setChooseListedIndex(0);
    EXPECT_EQ(document.chooseListedObjectId(), first);
    QObject::connect(&document, &Document::chooseToolEnded, &document,
                     &Document::updateChosenObjectsForObjectVector);
    listById(second);   // what a panel's refresh does on selectionChanged
    Q_EMIT document.chooseToolEnded(QStringLiteral("$%1").arg(second));
    EXPECT_EQ(document.chooseListedObjectId(), 0);
    listById(first);
    EXPECT_EQ(document.listedObjectAction(0),
              QStringLiteral("onDown(hide_objects($%1));onUp(show_objects($%1));").arg(second));
    listById(second);
    EXPECT_EQ(document.listedObjectAction(0), QStringLiteral("onDown(hide_objects());onUp(show_objects());"));
    // The connection went with the hand-back: nothing waits any more.
    Q_EMIT document.chooseToolEnded(QStringLiteral("$1"));
    listById(first);
    EXPECT_TRUE(document.listedObjectAction(0).contains(QStringLiteral("$%1").arg(second)));
}

TEST_F(DocumentToolsTest, UpdateWithNoWaitingObjectDoesNothing) {
    const int button = iconButton(HIDE_SHOW, "hideshow_action", 1);
    listById(button);
    const QString before = document.listedObjectAction(0);
    document.updateChosenObjectsForObjectVector(QStringLiteral("$3"));
    listById(button);
    EXPECT_EQ(document.listedObjectAction(0), before);
}

TEST_F(DocumentToolsTest, PageActionsAndPasteDynamic) {
    EXPECT_EQ(document.pageAction(), QString());
    ASSERT_TRUE(document.setPageAction(QStringLiteral("onEnter(goto_page(next));")));
    EXPECT_EQ(document.pageAction(), QStringLiteral("onEnter(goto_page(next));"));
    document.setPageAction(QString());
    EXPECT_EQ(document.pageAction(), QString());
    EXPECT_FALSE(document.canPasteDynamic());
}

}  // namespace
