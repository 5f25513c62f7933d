// The construction tool bars: menu bars whose items are tool groups. Each
// item shows the picture of its group's last used tool; a click selects that
// tool, holding the button (or pressing the item's lower-right corner) opens
// the group's menu. A bar is built from a core ToolbarLayout and follows the
// Document's current tool.
// Ownership: a bar owns its menus, action groups and actions and its style;
// the Document and the layout are only borrowed.
#pragma once

#include <QAction>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPoint>

#include "ui_base/app_style.h"

class Document;
class QActionGroup;
class QStyleOptionMenuItem;
struct ToolbarLayout;

class ToolBarAction : public QAction {
    Q_OBJECT
public:
    explicit ToolBarAction(QObject *parent);
    ToolBarAction(int toolId, const QString &text, QObject *parent);

    int toolId() const { return id; }
    QPixmap pixmap() const { return picture; }
    void setPixmap(const QPixmap &pixmap) { picture = pixmap; }

private:
    int id = 0;   // 0 for a separator, negative for page actions
    QPixmap picture;
};

class DorvoMenu : public QMenu {
    Q_OBJECT
public:
    explicit DorvoMenu(QWidget *parent);

    int shownToolId() const { return shownId; }
    void setShownToolId(int id) { shownId = id; }
    bool holdsCurrentTool() const { return current; }
    void setHoldsCurrentTool(bool on) { current = on; }

Q_SIGNALS:
    void leaved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int shownId = 0;
    bool current = false;
};

class DorvoToolbarStyle : public AppStyle {
    Q_OBJECT
public:
    DorvoToolbarStyle() = default;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};

class DorvoToolbar : public QMenuBar {
    Q_OBJECT
public:
    // How long a press on a group item is held before its menu opens.
    static const int HOLD_MS = 400;

    DorvoToolbar(Document *document, QWidget *parent);
    ~DorvoToolbar() override;

    void constructToolbarWith(const ToolbarLayout *layout);
    const ToolbarLayout *toolbarLayout() const { return shownLayout; }
    void selectGroupTool(QMenu *menu);
    void initItemStyleOption(QStyleOptionMenuItem *option, QAction *action) const;

    // Read by the tests.
    const QList<DorvoMenu *> &menus() const { return menuList; }
    const QList<QActionGroup *> &groups() const { return groupList; }
    bool isHoldPending() const { return popupTimer != 0; }

public Q_SLOTS:
    void onActionTriggered();
    void onActionHovered();
    void constructToolbar();
    void addMenuWithGroup(QActionGroup *group);
    void updateCurrentTool();

private Q_SLOTS:
    // A menu left or closed shows its group's own tool again, not the one
    // last hovered in it.
    void restoreMenuIcons();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void clearGroups();
    int groupIndexAt(const QPoint &pos) const;
    int groupIndexOf(const QAction *menuAction) const;
    int groupActionCount(int index) const;
    bool isMenuOpen() const;

    Document *document;
    DorvoToolbarStyle *barStyle = nullptr;
    QList<DorvoMenu *> menuList;
    QList<QActionGroup *> groupList;
    int popupTimer = 0;
    QPoint lastPosition;
    const ToolbarLayout *shownLayout = nullptr;
    int lastShownTool = 0;
};
