// The construction tool bars of a creator window: their items and menus, the
// pointer on the items (short click, held button, corner, outside), keys, the
// edit-buttons mode and the picture an item shows before and after a menu is
// hovered.
#include <gtest/gtest.h>

#include <QActionGroup>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QTest>

#include "app/application.h"
#include "app/application/ui_test_support.h"
#include "app/document.h"
#include "app/dorvo_toolbar.h"
#include "app/main_window.h"
#include "ui_base/resource_provider.h"
#include "core/document/document_settings.h"
#include "core/document/tool_table.h"
#include "ui_base/action_parameters.h"

using namespace ui_test;

namespace {
const int CREATOR = 0x00;

int currentTool(Document *document) { return get_current_tool(document->coreDocument(), nullptr); }

QImage iconImage(const QIcon &icon) { return icon.pixmap(40, 40).toImage().convertToFormat(QImage::Format_ARGB32); }
QImage pixmapImage(const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

QStyleOptionMenuItem itemOption(DorvoToolbar *bar, int group) {
    QStyleOptionMenuItem option;
    bar->initItemStyleOption(&option, bar->menus().at(group)->menuAction());
    return option;
}

struct ShownWindow {
    MainWindow window{CREATOR, QString()};
    ShownWindow() {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    DorvoToolbar *tools() { return window.toolsToolbar(); }
    Document *document() { return window.document(); }
};
}  // namespace

TEST(DorvoToolbar, ItemsMenusTextsAndPictures) {
    MainWindow window(CREATOR, QString());
    DorvoToolbar *tools = window.toolsToolbar();
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(tools->isNativeMenuBar());
    ASSERT_EQ(tools->menus().size(), 11);
    ASSERT_EQ(tools->actions().size(), 11);
    EXPECT_TRUE(window.actionsToolbar()->actions().isEmpty()) << "the page actions wait for edit-buttons mode";
    for (int g = 0; g < 11; ++g) {
        SCOPED_TRACE(g);
        const bool arrow = itemOption(tools, g).state & QStyle::State_DownArrow;
        const bool calculator = tools->groups().at(g)->actions().first()->objectName() ==
                                QLatin1String("virtual_calculator_tool");
        EXPECT_EQ(arrow, !calculator) << "a down arrow on every group but the calculator";
        EXPECT_EQ(calculator, g == 10);
        for (QAction *action : tools->groups().at(g)->actions()) {
            if (action->isSeparator()) continue;
            auto *tool = static_cast<ToolBarAction *>(action);
            EXPECT_EQ(tool->toolId(), find_tool_id(tool->objectName().toLatin1().constData()));
            EXPECT_NE(tool->toolId(), 0);
            EXPECT_EQ(tool->pixmap().size(), QSize(40, 40)) << tool->objectName().toStdString();
            EXPECT_FALSE(tool->text().isEmpty());
            EXPECT_NE(tool->text(), tool->objectName()) << "every tool name has a text";
            EXPECT_TRUE(tool->isCheckable());
        }
    }
    // The page actions: three groups; "..." on exactly the entries that ask for settings.
    window.editButtonsAction()->trigger();
    DorvoToolbar *actions = window.actionsToolbar();
    ASSERT_EQ(actions->menus().size(), 3);
    int ellipses = 0, entries = 0;
    for (QActionGroup *group : actions->groups())
        for (QAction *action : group->actions()) {
            if (action->isSeparator()) continue;
            ++entries;
            auto *tool = static_cast<ToolBarAction *>(action);
            EXPECT_LT(tool->toolId(), 0);
            const bool settings = actionToolMode(tool->objectName()) > 0;
            EXPECT_EQ(tool->text().endsWith(QLatin1String("...")), settings) << tool->objectName().toStdString();
            ellipses += settings;
        }
    EXPECT_EQ(entries, 11);
    EXPECT_EQ(ellipses, 8);
    window.editButtonsAction()->trigger();
    EXPECT_TRUE(actions->actions().isEmpty());
}

// The bars list exactly the entries of the core's layouts, in order, and each
// item shows its tool row's text and icon.
TEST(DorvoToolbar, ItemsAreTheLayoutsToolRows) {
    MainWindow window(CREATOR, QString());
    window.editButtonsAction()->trigger();
    struct Bar {
        DorvoToolbar *bar;
        const ToolbarLayout *layout;
    } bars[] = {{window.toolsToolbar(), get_default_tools_layout()},
                {window.actionsToolbar(), get_default_actions_layout()}};
    ResourceProvider resources(get_document_string_table(window.document()->coreDocument()));
    for (const Bar &b : bars) {
        ASSERT_NE(b.layout, nullptr);
        ASSERT_EQ(b.bar->groups().size(), get_toolbar_group_count(b.layout));
        for (int g = 0; g < get_toolbar_group_count(b.layout); ++g) {
            const QList<QAction *> actions = b.bar->groups().at(g)->actions();
            ASSERT_EQ(actions.size(), get_toolbar_group_size(b.layout, g)) << g;
            EXPECT_EQ(b.bar->menus().at(g)->actions(), actions) << "a group's menu lists its items";
            for (int e = 0; e < actions.size(); ++e) {
                const char *name = get_toolbar_entry_name(b.layout, g, e);
                SCOPED_TRACE(name);
                auto *tool = static_cast<ToolBarAction *>(actions.at(e));
                if (qstrcmp(name, "-") == 0) {
                    EXPECT_TRUE(tool->isSeparator());
                    continue;
                }
                const ToolRow *row = find_tool_row_by_name(name);
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(tool->objectName(), QLatin1String(name));
                EXPECT_EQ(tool->toolId(), row->table.tool_id);
                EXPECT_TRUE(tool->text().startsWith(DorvoToolbar::tr(row->hint_key)));
                EXPECT_EQ(pixmapImage(tool->pixmap()),
                          pixmapImage(resources.pixmap(row->icon ? row->icon : "undef_tool")));
            }
        }
    }
}

TEST(DorvoToolbar, UnknownNamesShowTheUndefinedPicture) {
    const char *const names[] = {"point_tool", "no_such_tool"};
    ToolbarLayout *layout = build_toolbar_layout(names, 2);
    ASSERT_NE(layout, nullptr);
    MainWindow window(CREATOR, QString());
    DorvoToolbar bar(window.document(), nullptr);
    bar.constructToolbarWith(layout);
    ASSERT_EQ(bar.groups().size(), 1);
    auto *unknown = static_cast<ToolBarAction *>(bar.groups().at(0)->actions().at(1));
    EXPECT_EQ(unknown->toolId(), 0);
    EXPECT_FALSE(unknown->pixmap().isNull());
    EXPECT_NE(pixmapImage(unknown->pixmap()),
              pixmapImage(static_cast<ToolBarAction *>(bar.groups().at(0)->actions().at(0))->pixmap()));
    bar.constructToolbarWith(nullptr);
    EXPECT_TRUE(bar.actions().isEmpty());
    free_toolbar_layout(layout);
}

TEST(DorvoToolbar, ClickHoldCornerAndOutside) {
    ShownWindow shown;
    DorvoToolbar *tools = shown.tools();
    Document *document = shown.document();
    // A short click on the points group selects its checked tool.
    clickItem(tools, 1);
    EXPECT_EQ(currentTool(document), find_tool_id("point_tool"));
    EXPECT_FALSE(tools->isHoldPending());
    EXPECT_FALSE(tools->menus().at(1)->isVisible());
    // Holding the button opens the menu after the hold time, not before.
    QTest::mousePress(tools, Qt::LeftButton, Qt::NoModifier, itemPoint(tools, 2));
    EXPECT_TRUE(tools->isHoldPending());
    EXPECT_FALSE(tools->menus().at(2)->isVisible());
    EXPECT_TRUE(waitFor([&] { return tools->menus().at(2)->isVisible(); }));
    EXPECT_FALSE(tools->isHoldPending());
    // A press on the bar while a menu is open closes it and selects that group's tool.
    QTest::mousePress(tools, Qt::LeftButton, Qt::NoModifier, itemPoint(tools, 2));
    EXPECT_TRUE(waitFor([&] { return !tools->menus().at(2)->isVisible(); }));
    EXPECT_EQ(currentTool(document), find_tool_id("circle_and_compass_tool"));
    QTest::mouseRelease(tools, Qt::LeftButton, Qt::NoModifier, itemPoint(tools, 2));
    // The lower-right corner opens the menu at once.
    QTest::mousePress(tools, Qt::LeftButton, Qt::NoModifier, cornerPoint(tools, 1));
    EXPECT_FALSE(tools->isHoldPending());
    EXPECT_TRUE(tools->menus().at(1)->isVisible());
    tools->menus().at(1)->hide();
    // Choosing a tool in the menu selects it and it becomes the item's picture.
    ASSERT_TRUE(chooseFromMenu(tools, 1, QStringLiteral("segment_tool")));
    EXPECT_EQ(currentTool(document), find_tool_id("segment_tool"));
    auto *segment = static_cast<ToolBarAction *>(groupAction(tools, 1, QStringLiteral("segment_tool")));
    EXPECT_EQ(iconImage(tools->menus().at(1)->icon()), pixmapImage(segment->pixmap()));
    EXPECT_TRUE(itemOption(tools, 1).checked);
    EXPECT_FALSE(itemOption(tools, 2).checked);
    // The calculator (one tool) acts on the release, as a button.
    clickItem(tools, 10);
    EXPECT_EQ(currentTool(document), find_tool_id("virtual_calculator_tool"));
    // A click on the bar beside every item returns to the pointer.
    const QRect last = tools->actionGeometry(tools->menus().last()->menuAction());
    if (last.right() + 5 < tools->width()) {
        QTest::mouseClick(tools, Qt::LeftButton, Qt::NoModifier, QPoint(tools->width() - 3, last.center().y()));
        EXPECT_EQ(currentTool(document), 1);
    }
    // Other buttons and modifiers do nothing.
    clickItem(tools, 1);
    QTest::mouseClick(tools, Qt::RightButton, Qt::NoModifier, itemPoint(tools, 2));
    QTest::mouseClick(tools, Qt::LeftButton, Qt::ControlModifier, itemPoint(tools, 2));
    EXPECT_EQ(currentTool(document), find_tool_id("segment_tool"));
}

TEST(DorvoToolbar, ChoosingTheCheckedToolAgainSelectsItAgainAndReturnOnAGroup) {
    ShownWindow shown;
    DorvoToolbar *tools = shown.tools();
    Document *document = shown.document();
    ASSERT_TRUE(chooseFromMenu(tools, 1, QStringLiteral("line_tool")));
    document->setPointerTool();
    QSignalSpy spy(document, &Document::toolsChanged);
    ASSERT_TRUE(chooseFromMenu(tools, 1, QStringLiteral("line_tool")));
    EXPECT_EQ(currentTool(document), find_tool_id("line_tool"));
    EXPECT_GE(spy.count(), 1);
    EXPECT_TRUE(groupAction(tools, 1, QStringLiteral("line_tool"))->isChecked());
    // Return in an open menu on the checked entry selects it again too.
    document->setPointerTool();
    ASSERT_TRUE(holdItem(tools, 1));
    QMenu *menu = tools->menus().at(1);
    menu->setActiveAction(groupAction(tools, 1, QStringLiteral("line_tool")));
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !menu->isVisible(); }));
    letGo(tools, 1);
    EXPECT_EQ(currentTool(document), find_tool_id("line_tool"));
    // Return on the bar's active group selects that group's tool.
    document->setPointerTool();
    tools->setActiveAction(tools->menus().at(2)->menuAction());
    tools->menus().at(2)->hide();
    tools->setActiveAction(tools->menus().at(2)->menuAction());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(tools, &key);
    EXPECT_TRUE(key.isAccepted());
    EXPECT_EQ(currentTool(document), find_tool_id("circle_and_compass_tool"));
    for (QMenu *open : tools->menus()) open->hide();
}

// The button held on an item until its menu opens, then let go over the
// group's checked tool: the menu takes no choice from that release, and the
// tool stays the group's one. It used to be unchecked all the same, leaving
// the group without a tool: a short click on the item then did nothing.
TEST(DorvoToolbar, AHeldButtonLetGoOverTheCheckedToolKeepsTheGroupsTool) {
    ShownWindow shown;
    DorvoToolbar *tools = shown.tools();
    Document *document = shown.document();
    ASSERT_TRUE(holdItem(tools, 2));
    QMenu *menu = tools->menus().at(2);
    QAction *compass = groupAction(tools, 2, QStringLiteral("circle_and_compass_tool"));
    ASSERT_NE(compass, nullptr);
    ASSERT_TRUE(compass->isChecked());
    QTest::mouseRelease(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(compass).center());
    EXPECT_TRUE(compass->isChecked());
    menu->hide();
    EXPECT_TRUE(waitFor([&] { return !menu->isVisible(); }));
    document->setPointerTool();
    clickItem(tools, 2);
    EXPECT_EQ(currentTool(document), find_tool_id("circle_and_compass_tool"));
    // A click in the menu on the checked tool still selects it again.
    document->setPointerTool();
    ASSERT_TRUE(chooseFromMenu(tools, 2, QStringLiteral("circle_and_compass_tool")));
    EXPECT_EQ(currentTool(document), find_tool_id("circle_and_compass_tool"));
    EXPECT_TRUE(compass->isChecked());
}

// A button pressed on a group and slid, still held, onto another group before
// the hold time: the hold opens that group's menu when it has a choice to
// offer, and a one-tool group gets no menu; letting go over it selects its
// tool, as a click on it does.
TEST(DorvoToolbar, AHoldSlidOntoAnotherGroupOpensOnlyAMenuWithAChoice) {
    ShownWindow shown;
    DorvoToolbar *tools = shown.tools();
    Document *document = shown.document();
    const int calculator = tools->menus().size() - 1;
    ASSERT_EQ(tools->groups().at(calculator)->actions().size(), 1);
    auto slideHeld = [&](int from, int to) {
        QTest::mousePress(tools, Qt::LeftButton, Qt::NoModifier, itemPoint(tools, from));
        const QPoint at = itemPoint(tools, to);
        QMouseEvent move(QEvent::MouseMove, at, tools->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(tools, &move);
        EXPECT_TRUE(waitFor([&] { return !tools->isHoldPending(); }));
        QCoreApplication::processEvents();
    };
    slideHeld(2, calculator);
    for (QMenu *menu : tools->menus()) EXPECT_FALSE(menu->isVisible());
    QTest::mouseRelease(tools, Qt::LeftButton, Qt::NoModifier, itemPoint(tools, calculator));
    EXPECT_EQ(currentTool(document), find_tool_id("virtual_calculator_tool"));
    for (QMenu *menu : tools->menus()) EXPECT_FALSE(menu->isVisible());

    // Onto a group of several tools: its menu opens, as on a press there.
    document->setPointerTool();
    slideHeld(2, 1);
    EXPECT_TRUE(waitFor([&] { return tools->menus().at(1)->isVisible(); }));
    tools->menus().at(1)->hide();
    EXPECT_TRUE(waitFor([&] { return !tools->menus().at(1)->isVisible(); }));
    letGo(tools, 1);
}

// Hovering a tool in an open menu previews it on the item; leaving the menu
// puts the group's own picture back, even though the tool did not change.
TEST(DorvoToolbar, LeavingAMenuRestoresTheItemPicture) {
    ShownWindow shown;
    DorvoToolbar *tools = shown.tools();
    clickItem(tools, 1);
    auto *point = static_cast<ToolBarAction *>(groupAction(tools, 1, QStringLiteral("point_tool")));
    auto *ray = static_cast<ToolBarAction *>(groupAction(tools, 1, QStringLiteral("ray_tool")));
    ASSERT_TRUE(holdItem(tools, 1));
    DorvoMenu *menu = tools->menus().at(1);
    ray->hover();
    EXPECT_EQ(iconImage(menu->icon()), pixmapImage(ray->pixmap()));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(menu, &leave);
    EXPECT_EQ(iconImage(menu->icon()), pixmapImage(point->pixmap()));
    // Closing the menu from the keyboard restores it as well.
    ray->hover();
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !menu->isVisible(); }));
    letGo(tools, 1);
    EXPECT_EQ(iconImage(menu->icon()), pixmapImage(point->pixmap()));
    EXPECT_EQ(get_current_tool(shown.document()->coreDocument(), nullptr), find_tool_id("point_tool"));
    // The group of a tool that is not current shows its last used tool.
    ASSERT_TRUE(chooseFromMenu(tools, 2, QStringLiteral("arc_of_circle_tool")));
    auto *arc = static_cast<ToolBarAction *>(groupAction(tools, 2, QStringLiteral("arc_of_circle_tool")));
    clickItem(tools, 1);
    EXPECT_EQ(iconImage(tools->menus().at(2)->icon()), pixmapImage(arc->pixmap()));
    EXPECT_FALSE(itemOption(tools, 2).checked);
}

TEST(DorvoToolbar, EditButtonsModeAndButtonTools) {
    ShownWindow shown;
    DorvoToolbar *tools = shown.tools();
    Document *document = shown.document();
    shown.window.editButtonsAction()->trigger();
    ASSERT_TRUE(document->isEditButtonsMode());
    for (int g = 0; g < tools->menus().size(); ++g) {
        const QStyleOptionMenuItem option = itemOption(tools, g);
        EXPECT_FALSE(option.checked) << g;
        EXPECT_TRUE(option.state & QStyle::State_Raised) << g;
    }
    // A page action chosen in edit-buttons mode becomes a button to place; its
    // entry is shown as current meanwhile.
    DorvoToolbar *actions = shown.window.actionsToolbar();
    ASSERT_EQ(actions->menus().size(), 3);
    ASSERT_TRUE(chooseFromMenu(actions, 0, QStringLiteral("goto_page_action")));
    EXPECT_TRUE(document->isButtonTool());
    EXPECT_EQ(document->buttonToolName(), QStringLiteral("goto_page_action"));
    EXPECT_TRUE(itemOption(actions, 0).checked);
    EXPECT_FALSE(itemOption(actions, 1).checked);
    EXPECT_TRUE(groupAction(actions, 0, QStringLiteral("goto_page_action"))->isChecked());
    // A construction tool chosen in the mode becomes a push button selecting it.
    clickItem(tools, 1);
    EXPECT_TRUE(document->isButtonTool());
    EXPECT_TRUE(itemOption(tools, 1).checked);
    EXPECT_FALSE(itemOption(actions, 0).checked);
    // Screenshot of both bars in the mode, with a menu of the page actions open.
    ASSERT_TRUE(holdItem(actions, 0));
    QMenu *menu = actions->menus().at(0);
    saveScreen(shown.window.frameGeometry().united(menu->geometry()), QStringLiteral("toolbar_edit_buttons.png"), true);
    menu->hide();
    letGo(actions, 0);
    shown.window.editButtonsAction()->trigger();
    EXPECT_FALSE(document->isEditButtonsMode());
}

// The bar is rebuilt on a layout change and shows the current tool again
// even when the tool did not change.
TEST(DorvoToolbar, RebuiltBarShowsTheCurrentToolAgain) {
    ShownWindow shown;
    DorvoToolbar *tools = shown.tools();
    ASSERT_TRUE(chooseFromMenu(tools, 2, QStringLiteral("polygon_tool")));
    const int before = tools->menus().size();
    const int actions = tools->findChildren<ToolBarAction *>().size();
    tools->constructToolbar();
    tools->constructToolbar();
    ASSERT_EQ(tools->menus().size(), before);
    EXPECT_EQ(tools->findChildren<ToolBarAction *>().size(), actions) << "a rebuild leaves no actions behind";
    EXPECT_EQ(tools->findChildren<DorvoMenu *>().size(), before);
    EXPECT_TRUE(itemOption(tools, 2).checked);
    auto *polygon = static_cast<ToolBarAction *>(groupAction(tools, 2, QStringLiteral("polygon_tool")));
    ASSERT_NE(polygon, nullptr);
    EXPECT_TRUE(polygon->isChecked());
    EXPECT_EQ(iconImage(tools->menus().at(2)->icon()), pixmapImage(polygon->pixmap()));
}

TEST(DorvoToolbar, ScreenshotWithAGroupMenuOpen) {
    ShownWindow shown;
    DorvoToolbar *tools = shown.tools();
    clickItem(tools, 1);
    ASSERT_TRUE(holdItem(tools, 2));
    QMenu *menu = tools->menus().at(2);
    groupAction(tools, 2, QStringLiteral("triangle_tool"))->hover();
    menu->setActiveAction(groupAction(tools, 2, QStringLiteral("triangle_tool")));
    saveScreen(shown.window.frameGeometry().united(menu->geometry()), QStringLiteral("toolbar_menu_open.png"), true);
    menu->hide();
    letGo(tools, 2);
}

// Random runs of clicks, held buttons let go anywhere, choices by click and
// by Return, menus closed with Escape, and tools chosen elsewhere (a script,
// the pointer): every group keeps one checked tool, the group of the current
// tool alone is drawn as current, and each item shows its checked tool.
TEST(DorvoToolbar, RandomPointerAndKeyRunsKeepOneToolPerGroupAndShowTheCurrentOne) {
    for (quint32 seed : {31300000u, 31300001u, 31300002u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        ShownWindow shown;
        DorvoToolbar *tools = shown.tools();
        Document *document = shown.document();
        auto pickAction = [&](int group) -> QAction * {
            QList<QAction *> entries;
            for (QAction *action : tools->groups().at(group)->actions())
                if (!action->isSeparator()) entries << action;
            return entries.isEmpty() ? nullptr : entries.at(random.bounded(entries.size()));
        };
        for (int step = 0; step < 24; ++step) {
            const int group = random.bounded(tools->menus().size());
            QMenu *menu = tools->menus().at(group);
            const bool several = tools->groups().at(group)->actions().size() > 1;
            const int op = random.bounded(7);
            SCOPED_TRACE(QStringLiteral("step %1 op %2 group %3").arg(step).arg(op).arg(group).toStdString());
            QAction *action = pickAction(group);
            ASSERT_NE(action, nullptr);
            switch (op) {
            case 0:
                clickItem(tools, group);
                break;
            case 1:
            case 2:
            case 3:
                if (!several) break;
                ASSERT_TRUE(holdItem(tools, group));
                if (op == 1) {
                    QTest::mouseRelease(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                } else if (op == 2) {
                    QTest::mouseRelease(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                    QTest::keyClick(menu, Qt::Key_Escape);
                } else {
                    QTest::mouseRelease(tools, Qt::LeftButton, Qt::NoModifier, itemPoint(tools, group));
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                }
                ASSERT_TRUE(waitFor([menu] { return !menu->isVisible(); }));
                if (op != 2) {
                    EXPECT_EQ(currentTool(document), static_cast<ToolBarAction *>(action)->toolId());
                }
                break;
            case 4:
                document->setPointerTool();
                break;
            case 5:
                document->setTool(action->objectName(), true);
                break;
            default:
                if (!several) break;
                QTest::mousePress(tools, Qt::LeftButton, Qt::NoModifier, cornerPoint(tools, group));
                ASSERT_TRUE(waitFor([menu] { return menu->isVisible(); }));
                QTest::mouseRelease(tools, Qt::LeftButton, Qt::NoModifier, cornerPoint(tools, group));
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                ASSERT_TRUE(waitFor([menu] { return !menu->isVisible(); }));
                EXPECT_EQ(currentTool(document), static_cast<ToolBarAction *>(action)->toolId());
                break;
            }
            if (op == 0) {
                // A short click selects the group's checked tool.
                QAction *checked = tools->groups().at(group)->checkedAction();
                ASSERT_NE(checked, nullptr);
                EXPECT_EQ(currentTool(document), static_cast<ToolBarAction *>(checked)->toolId());
            }
            const int current = currentTool(document);
            for (int g = 0; g < tools->groups().size(); ++g) {
                int checkedCount = 0;
                bool holds = false;
                ToolBarAction *checked = nullptr;
                for (QAction *entry : tools->groups().at(g)->actions()) {
                    if (entry->isSeparator()) continue;
                    auto *tool = static_cast<ToolBarAction *>(entry);
                    if (tool->isChecked()) {
                        ++checkedCount;
                        checked = tool;
                    }
                    if (tool->toolId() == current) holds = true;
                }
                ASSERT_EQ(checkedCount, 1) << "group " << g;
                EXPECT_EQ(tools->menus().at(g)->holdsCurrentTool(), holds) << "group " << g;
                if (holds) {
                    EXPECT_EQ(checked->toolId(), current) << "group " << g;
                }
                EXPECT_EQ(iconImage(tools->menus().at(g)->icon()), pixmapImage(checked->pixmap())) << "group " << g;
            }
        }
        for (QMenu *open : tools->menus()) open->hide();
    }
}
