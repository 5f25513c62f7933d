// The construction tool bars (see dorvo_toolbar.h).
#include "app/dorvo_toolbar.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QTimerEvent>

#include "app/application.h"
#include "app/document.h"
#include "ui_base/resource_provider.h"
#include "core/document/document_settings.h"
#include "core/document/tool_table.h"
#include "ui_base/action_parameters.h"

namespace {
// The lower-right corner of an item opens its menu at once.
const int CORNER_LEFT = 40;
// With CORNER_LEFT, the item's geometry is shrunk from the left and top to give the corner: an
// item spanning (0,0)-(59,49) has its corner at (40,30)-(59,49).
const int CORNER_TOP = 30;
// Returned for PM_SmallIconSize by DorvoToolbarStyle, so item and button icons are asked for at 40
// by 40 pixels.
const int ICON_SIZE = 40;

// The bar's press, release and double-click handlers ignore any other button or any held modifier,
// so the event goes on to the parent.
bool plainLeft(const QMouseEvent *event) {
    return event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
}
}  // namespace

// constructToolbar makes its separator entries with this constructor, giving them no text and no
// tool id.
ToolBarAction::ToolBarAction(QObject *parent) : QAction(parent) {}

// The id is what updateCurrentTool compares with the document's current tool to mark an entry.
ToolBarAction::ToolBarAction(int toolId, const QString &text, QObject *parent) : QAction(text, parent), id(toolId) {}

// ---------------------------------------------------------------------------

DorvoMenu::DorvoMenu(QWidget *parent) : QMenu(parent) {}

// Presses go to QMenu unchanged; the checked state is handled on release.
void DorvoMenu::mousePressEvent(QMouseEvent *event) { QMenu::mousePressEvent(event); }

// Choosing the group's already checked tool must trigger it again: the
// exclusive group would otherwise keep it as it is. A release the menu takes
// no choice from (the button held on the bar until the menu opened) leaves
// the tool checked, or the group would be left without one.
void DorvoMenu::mouseReleaseEvent(QMouseEvent *event) {
    // Handling the release triggers the action, and a rebuild in constructToolbar deletes every
    // action, so the pointer is guarded and read as null if that happens.
    QPointer<QAction> action = actionAt(event->pos());
    const bool wasChecked = action && action->isChecked();
    // Once unchecked, the action is toggled back on by the menu's trigger, which emits triggered
    // and so reaches DorvoToolbar::onActionTriggered again.
    if (wasChecked) action->setChecked(false);
    QMenu::mouseReleaseEvent(event);
    // If the menu took no choice, the action is still unchecked here and is checked again.
    if (wasChecked && action && !action->isChecked()) action->setChecked(true);
}

// Return or Enter on the checked item unchecks it so that the key's trigger checks it again and
// fires, as a release does; unlike a release, nothing re-checks it afterwards.
void DorvoMenu::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QAction *action = activeAction();
        if (action && action->isChecked()) action->setChecked(false);
    }
    QMenu::keyPressEvent(event);
}

// The bar connects leaved to updateCurrentTool and restoreMenuIcons, so an icon previewed by
// hovering is replaced by the current tool's.
void DorvoMenu::leaveEvent(QEvent *event) {
    QMenu::leaveEvent(event);
    shownId = 0;
    Q_EMIT leaved();
}

// ---------------------------------------------------------------------------

int DorvoToolbarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const {
    // Every other metric comes from AppStyle.
    if (metric == PM_SmallIconSize) return ICON_SIZE;
    return AppStyle::pixelMetric(metric, option, widget);
}

void DorvoToolbarStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const {
    // A null or disabled option uses the Disabled colours; otherwise State_Active picks Active or
    // Inactive.
    const QPalette::ColorGroup group =
        option && (option->state & State_Enabled)
            ? ((option->state & State_Active) ? QPalette::Active : QPalette::Inactive)
            : QPalette::Disabled;
    // Draws the bar's group items; if the option does not cast, drawing falls through to AppStyle.
    if (element == CE_MenuBarItem) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            painter->fillRect(item->rect, item->palette.brush(group, QPalette::Button));
            // A checked or selected item is drawn as a raised tool-button panel by the base style.
            if (item->checked || (item->state & State_Selected)) {
                QStyleOption panel(*item);
                panel.state |= State_Raised;
                baseStyle()->drawPrimitive(PE_PanelButtonTool, &panel, painter, widget);
            } else if (item->state & State_Raised) {
                static const QPixmap raised(QStringLiteral(":/resources/bitmaps/buttons/button_up.png"));
                if (!raised.isNull()) {
                    const QRect target = item->rect.adjusted(3, 1, -3, -1);
                    painter->save();
                    painter->setRenderHint(QPainter::SmoothPixmapTransform);
                    painter->drawPixmap(target, raised.scaled(target.size(), Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation));
                    painter->restore();
                }
            }
            // The pixmap size is divided by its device pixel ratio: at ratio 2 an 80 by 80 pixmap
            // fills 40 by 40 logical pixels, centred.
            const int size = pixelMetric(PM_SmallIconSize, option, widget);
            const QPixmap picture = item->icon.pixmap(size, size);
            if (!picture.isNull()) {
                const QRect at = QStyle::alignedRect(item->direction, Qt::AlignCenter,
                                                     picture.size() / picture.devicePixelRatio(), item->rect);
                painter->drawPixmap(at, picture);
            }
            // State_DownArrow marks a group with more than one entry; the arrow sits from 40
            // across and 31 down to the item's lower-right corner, near the corner that opens the
            // menu on press, and is forced enabled so it is never drawn greyed.
            if (item->state & State_DownArrow) {
                QStyleOptionMenuItem arrow(*item);
                arrow.state |= State_Enabled;
                arrow.rect = QRect(QPoint(item->rect.left() + 40, item->rect.top() + 31),
                                   QPoint(item->rect.right() - 2, item->rect.bottom() - 1));
                baseStyle()->drawPrimitive(PE_IndicatorSpinDown, &arrow, painter, widget);
            }
            // Returning here keeps AppStyle from drawing the item a second time.
            return;
        }
    } else if (element == CE_PushButton) {
        // Push buttons get the background, then a translucent overlay when selected, or a lighter
        // one when active.
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            painter->fillRect(button->rect, button->palette.brush(group, QPalette::Button));
            if (button->state & State_Selected)
                painter->fillRect(button->rect, QColor(160, 180, 220, 180));
            else if (button->state & State_Active)
                painter->fillRect(button->rect, QColor(180, 204, 255, 180));
            const int size = pixelMetric(PM_SmallIconSize, option, widget);
            const QPixmap picture = button->icon.pixmap(size, size);
            // The icon is centred at the 40-pixel size; the text is drawn only when there is no
            // icon.
            if (!picture.isNull()) {
                const QRect at = QStyle::alignedRect(button->direction, Qt::AlignCenter,
                                                     picture.size() / picture.devicePixelRatio(), button->rect);
                painter->drawPixmap(at, picture);
            } else if (!button->text.isEmpty()) {
                painter->drawText(button->rect, Qt::AlignCenter, button->text);
            }
            return;
        }
    }
    // Other elements, and options of the wrong type, are drawn by AppStyle.
    AppStyle::drawControl(element, option, painter, widget);
}

// ---------------------------------------------------------------------------

DorvoToolbar::DorvoToolbar(Document *document, QWidget *parent) : QMenuBar(parent), document(document) {
    // No desktop's global menu may take the bar.
    setNativeMenuBar(false);
    // setStyle does not take ownership, so the bar is made the style's parent and deletes it.
    barStyle = new DorvoToolbarStyle();
    barStyle->setParent(this);
    setStyle(barStyle);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (document) {
        // toolbarChanged rebuilds every group, while toolsChanged only moves the marks and icons
        // to the current tool.
        connect(document, &Document::toolbarChanged, this, &DorvoToolbar::constructToolbar);
        connect(document, &Document::toolsChanged, this, &DorvoToolbar::updateCurrentTool);
    }
}

DorvoToolbar::~DorvoToolbar() {
    // A pending hold timer is stopped with the bar.
    if (popupTimer) killTimer(popupTimer);
    // The menus are children of the bar: the bar's own deletion takes them.
}

// The layout is kept only as a pointer and read again on each rebuild, so it must outlive its time
// on the bar; a null layout gives an empty bar.
void DorvoToolbar::constructToolbarWith(const ToolbarLayout *layout) {
    shownLayout = layout;
    constructToolbar();
}

// Menus are deleted before the actions they show, then each group's actions, then the groups
// themselves.
void DorvoToolbar::clearGroups() {
    clear();
    qDeleteAll(menuList);
    menuList.clear();
    // The actions are the bar's children: they go with their groups, or every
    // rebuild would leave the last ones behind.
    for (QActionGroup *group : groupList) qDeleteAll(group->actions());
    qDeleteAll(groupList);
    groupList.clear();
}

void DorvoToolbar::constructToolbar() {
    clear();
    if (!shownLayout) {
        clearGroups();
        update();
        return;
    }
    clearGroups();
    // Strings and pictures come from the document's string table, or from a null table when there
    // is no document.
    ResourceProvider resources(document ? get_document_string_table(document->coreDocument()) : nullptr);
    const Application *application = Application::instance();
    const int groupCount = get_toolbar_group_count(shownLayout);
    for (int g = 0; g < groupCount; ++g) {
        // Each layout group becomes one exclusive action group and, through addMenuWithGroup, one
        // menu at the same index.
        auto *group = new QActionGroup(this);
        group->setExclusive(true);
        groupList.append(group);
        const int size = get_toolbar_group_size(shownLayout, g);
        for (int e = 0; e < size; ++e) {
            const char *name = get_toolbar_entry_name(shownLayout, g, e);
            if (!name) continue;
            // A "-" entry becomes a separator owned by its group; tool entries are owned by the
            // bar.
            if (qstrcmp(name, "-") == 0) {
                auto *separator = new ToolBarAction(group);
                separator->setSeparator(true);
                group->addAction(separator);
                continue;
            }
            const int id = get_toolbar_entry_tool(shownLayout, g, e);
            // A name the tool rows do not know shows itself and the stand-in icon.
            const ToolRow *row = find_tool_row(id);
            const QString key = QString::fromLatin1(name);
            QString text = tr(row ? row->hint_key : name);
            // A negative id whose name has a positive ::actionToolMode gets "..." after its text.
            if (id < 0 && ::actionToolMode(key) > 0) text += QLatin1String("...");
            auto *action = new ToolBarAction(id, text, this);
            if (application) {
                const auto &shortcuts = application->defaultSettings().shortcuts;
                // The shortcut is looked up by the entry's name in the application's default
                // settings.
                auto found = shortcuts.constFind(key);
                if (found != shortcuts.constEnd()) action->setShortcut(found.value());
            }
            // The object name is the tool name that onActionTriggered and selectGroupTool pass to
            // Document::setTool.
            action->setObjectName(key);
            // A row with no icon, or a name with no picture, falls back to the "undef_tool"
            // picture.
            QPixmap picture = row && !row->icon ? QPixmap() : resources.pixmap(row ? row->icon : name);
            if (picture.isNull()) picture = resources.pixmap("undef_tool");
            // The pixmap is kept on the action so that the menu's icon can be switched to it
            // later.
            action->setPixmap(picture);
            action->setIcon(QIcon(picture));
            action->setCheckable(true);
            group->addAction(action);
            connect(action, &QAction::triggered, this, &DorvoToolbar::onActionTriggered);
            connect(action, &QAction::hovered, this, &DorvoToolbar::onActionHovered);
        }
        addMenuWithGroup(group);
    }
    // Clearing lastShownTool keeps updateCurrentTool from returning early on an unchanged id.
    lastShownTool = 0;
    updateCurrentTool();
}

void DorvoToolbar::addMenuWithGroup(QActionGroup *group) {
    auto *menu = new DorvoMenu(this);
    menuList.append(menu);
    connect(menu, &DorvoMenu::leaved, this, &DorvoToolbar::updateCurrentTool);
    connect(menu, &DorvoMenu::leaved, this, &DorvoToolbar::restoreMenuIcons);
    connect(menu, &QMenu::aboutToHide, this, &DorvoToolbar::restoreMenuIcons);
    // The group's first tool is checked and lent its picture to the menu, so each group shows that
    // tool until another of its tools is current.
    menu->addActions(group->actions());
    const QList<QAction *> actions = group->actions();
    for (QAction *action : actions) {
        if (action->isSeparator()) continue;
        action->setChecked(true);
        menu->setIcon(QIcon(static_cast<ToolBarAction *>(action)->pixmap()));
        break;
    }
    // A shown id of 0 lets updateCurrentTool set the icon on its first pass.
    menu->setShownToolId(0);
    addMenu(menu);
}

void DorvoToolbar::updateCurrentTool() {
    if (!document) return;
    CoreDocument *core = document->coreDocument();
    int id = get_current_tool(core, nullptr);
    // A button tool is shown as the entry found for the button's tool name; in edit-buttons mode
    // the pointer is looked up as TOOL_NO_ENTRY instead.
    if (document->isButtonTool())
        id = find_tool_id(document->buttonToolName().toLatin1().constData());
    else if (document->isEditButtonsMode() && id == TOOL_POINTER)
        id = TOOL_NO_ENTRY;
    if (id == lastShownTool) return;
    lastShownTool = id;
    // Groups and menus share indexes; the loop stops at the shorter list.
    for (int g = 0; g < groupList.size() && g < menuList.size(); ++g) {
        DorvoMenu *menu = menuList[g];
        // Only the group holding the current tool keeps the flag, which initItemStyleOption draws
        // as checked.
        menu->setHoldsCurrentTool(false);
        for (QAction *entry : groupList[g]->actions()) {
            if (entry->isSeparator()) continue;
            auto *action = static_cast<ToolBarAction *>(entry);
            if (action->toolId() == id) {
                action->setChecked(true);
                menu->setHoldsCurrentTool(true);
                if (menu->shownToolId() != id) {
                    menu->setIcon(QIcon(action->pixmap()));
                    menu->setShownToolId(id);
                }
            } else if (action->isChecked() && action->toolId() != menu->shownToolId()) {
                menu->setIcon(QIcon(action->pixmap()));
                menu->setShownToolId(action->toolId());
            }
        }
    }
    update();
}

void DorvoToolbar::restoreMenuIcons() {
    // The sender is the menu whose leaved or aboutToHide fired; its shown id is reset so that its
    // icon is set again.
    if (auto *menu = qobject_cast<DorvoMenu *>(sender())) menu->setShownToolId(0);
    lastShownTool = 0;
    updateCurrentTool();
}

void DorvoToolbar::onActionHovered() {
    auto *action = qobject_cast<ToolBarAction *>(sender());
    if (!action) return;
    // The hovered action's group index names the menu whose icon previews it.
    const int index = groupList.indexOf(action->actionGroup());
    if (index < 0 || index >= menuList.size()) return;
    menuList[index]->setIcon(QIcon(action->pixmap()));
    update();
}

void DorvoToolbar::onActionTriggered() {
    QObject *action = sender();
    // Passing false lets edit-buttons mode turn the choice into a page button.
    if (action && document) document->setTool(action->objectName(), false);
}

void DorvoToolbar::selectGroupTool(QMenu *menu) {
    if (!menu || !document) return;
    // The group is exclusive, so at most one entry is checked, and that one is set.
    for (QAction *action : menu->actions())
        if (action->isChecked()) document->setTool(action->objectName(), false);
}

int DorvoToolbar::groupIndexOf(const QAction *menuAction) const {
    if (!menuAction) return -1;
    for (int i = 0; i < menuList.size(); ++i)
        if (menuList[i]->menuAction() == menuAction) return i;
    return -1;
}

int DorvoToolbar::groupIndexAt(const QPoint &pos) const { return groupIndexOf(actionAt(pos)); }

// Separators are counted, so a tool with a separator counts as two and gets a menu.
int DorvoToolbar::groupActionCount(int index) const {
    return index >= 0 && index < groupList.size() ? groupList[index]->actions().size() : 0;
}

bool DorvoToolbar::isMenuOpen() const {
    for (const DorvoMenu *menu : menuList)
        if (menu->isVisible()) return true;
    return false;
}

void DorvoToolbar::timerEvent(QTimerEvent *event) {
    if (event->timerId() != popupTimer) {
        QMenuBar::timerEvent(event);
        return;
    }
    // The timer fires once: it is stopped and cleared before use.
    killTimer(popupTimer);
    popupTimer = 0;
    // The pointer may have slid onto another group meanwhile: a one-tool group
    // offers no choice, and its tool is taken when the button is let go.
    const int index = groupIndexAt(lastPosition);
    if (index >= 0 && groupActionCount(index) > 1) setActiveAction(menuList[index]->menuAction());
}

void DorvoToolbar::mousePressEvent(QMouseEvent *event) {
    if (!plainLeft(event)) {
        event->ignore();
        return;
    }
    lastPosition = event->pos();
    const int index = groupIndexAt(event->pos());
    // A press while a menu is open closes every menu and takes the pressed group's checked tool.
    if (isMenuOpen()) {
        for (DorvoMenu *menu : menuList) menu->hide();
        if (index >= 0) selectGroupTool(menuList[index]);
        return;
    }
    if (index >= 0) {
        // A one-tool group does nothing on press; its release selects the tool.
        if (groupActionCount(index) < 2) return;
        const QRect corner = actionGeometry(menuList[index]->menuAction()).adjusted(CORNER_LEFT, CORNER_TOP, 0, 0);
        // Outside the corner a hold timer starts, replacing any running one; a press in the
        // corner, or outside any group, goes to the menu bar and opens the menu at once.
        if (!corner.contains(event->pos())) {
            if (popupTimer) killTimer(popupTimer);
            popupTimer = startTimer(HOLD_MS);
            return;
        }
    }
    QMenuBar::mousePressEvent(event);
}

void DorvoToolbar::mouseReleaseEvent(QMouseEvent *event) {
    if (!plainLeft(event)) {
        event->ignore();
        return;
    }
    const int index = groupIndexAt(event->pos());
    // A timer still running means the press was short: the group's checked tool is taken and no
    // menu opens.
    if (popupTimer) {
        killTimer(popupTimer);
        popupTimer = 0;
        if (index >= 0) selectGroupTool(menuList[index]);
        return;
    }
    if (index >= 0 && groupActionCount(index) < 2) {
        selectGroupTool(menuList[index]);
        return;
    }
    QMenuBar::mouseReleaseEvent(event);
    // Releasing outside every group brings back the pointer tool.
    if (index < 0 && document) document->setPointerTool();
}

void DorvoToolbar::mouseDoubleClickEvent(QMouseEvent *event) {
    // A double click is handled as a second press.
    if (plainLeft(event))
        mousePressEvent(event);
    else
        event->ignore();
}

void DorvoToolbar::mouseMoveEvent(QMouseEvent *event) {
    // The position is kept for the hold timer to find the group under the pointer.
    lastPosition = event->pos();
    // While a hold is pending the menu bar is not told of moves, so no menu opens early.
    if (popupTimer) return;
    if (event->buttons() != Qt::NoButton) {
        const int index = groupIndexAt(event->pos());
        // With a button held, only groups of more than one entry reach the menu bar.
        if (index >= 0 && groupActionCount(index) > 1) QMenuBar::mouseMoveEvent(event);
        return;
    }
    QMenuBar::mouseMoveEvent(event);
}

void DorvoToolbar::keyPressEvent(QKeyEvent *event) {
    // Return or Enter takes the active group's checked tool instead of opening its menu.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const int index = groupIndexOf(activeAction());
        if (index >= 0) selectGroupTool(menuList[index]);
        event->accept();
        return;
    }
    QMenuBar::keyPressEvent(event);
}

void DorvoToolbar::initItemStyleOption(QStyleOptionMenuItem *option, QAction *action) const {
    initStyleOption(option, action);
    const int index = groupIndexOf(action);
    if (index < 0) return;
    // The item shows its menu's icon, which is the current or last shown tool of that group, not
    // the menu's own action icon.
    option->icon = menuList[index]->icon();
    if (groupActionCount(index) > 1) option->state |= QStyle::State_DownArrow;
    // Raised is drawn only in edit-buttons mode and only for groups not holding the current tool.
    if (menuList[index]->holdsCurrentTool()) {
        option->checked = true;
        option->state |= QStyle::State_On;
    } else if (document && document->isEditButtonsMode()) {
        option->state |= QStyle::State_Raised;
    }
}

// As a menu bar, with each item's option from initItemStyleOption.
void DorvoToolbar::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    QRegion emptyArea(rect());
    for (QAction *action : actions()) {
        const QRect area = actionGeometry(action);
        if (area.isEmpty()) continue;
        // Items outside the repainted rectangle are not drawn but still left out of the empty
        // area.
        if (!event->rect().intersects(area)) {
            emptyArea -= area;
            continue;
        }
        QStyleOptionMenuItem option;
        initItemStyleOption(&option, action);
        option.rect = area;
        emptyArea -= area;
        painter.save();
        // Each item is clipped to its own geometry so that the style cannot draw over its
        // neighbours.
        painter.setClipRect(area);
        style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
        painter.restore();
    }
    // A nonzero panel width draws the frame in a border of that width on all four sides.
    const int frame = style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, this);
    if (frame) {
        QRegion borderRegion;
        borderRegion += QRect(0, 0, frame, height());
        borderRegion += QRect(width() - frame, 0, frame, height());
        borderRegion += QRect(0, 0, width(), frame);
        borderRegion += QRect(0, height() - frame, width(), frame);
        painter.setClipRegion(borderRegion);
        emptyArea -= borderRegion;
        QStyleOptionFrame frameOption;
        frameOption.rect = rect();
        frameOption.palette = palette();
        frameOption.state = QStyle::State_None;
        frameOption.lineWidth = frame;
        frameOption.midLineWidth = 0;
        style()->drawPrimitive(QStyle::PE_PanelMenuBar, &frameOption, &painter, this);
    }
    // The empty-area fill is clipped to what items and frame left uncovered.
    painter.setClipRegion(emptyArea);
    QStyleOptionMenuItem empty;
    empty.menuItemType = QStyleOptionMenuItem::EmptyArea;
    empty.checkType = QStyleOptionMenuItem::NotCheckable;
    empty.rect = rect();
    empty.palette = palette();
    empty.state = QStyle::State_None;
    style()->drawControl(QStyle::CE_MenuBarEmptyArea, &empty, &painter, this);
}
