// The row of large buttons above every main window's page (new, open, save,
// undo, redo, reset view, lock, animation, view in player or full screen,
// about, close) with the document's title in the middle. Which buttons exist
// depends on the behaviour and the window flags; their states follow the
// Document's signals. The Document and the MenuHandler are borrowed.
#pragma once

#include <QString>
#include <QToolBar>
#include <QWidget>

class Document;
class MenuHandler;
class QAction;
class QFont;

class TitleWidget : public QWidget {
    Q_OBJECT
public:
    TitleWidget(Document *document, QWidget *parent);

    QString title() const { return fullTitle; }
    QString shownText() const { return shown; }
    Qt::Alignment textAlignment() const { return alignment; }
    // Sets the title and elides it to the widget's width.
    void setTitle(const QString &title);

    // The longest start of title, cut between whole characters, that fits in
    // width pixels with "..." after it ("" when none does); the title itself
    // when it fits. Lays the title out once instead of measuring each shorter
    // start again. fits says which case it was.
    static QString elidedTitle(const QString &title, const QFont &font, int width, bool *fits);

public Q_SLOTS:
    void onDocumentNameChanged();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    Document *document;
    QString fullTitle;
    QString shown;
    Qt::Alignment alignment = Qt::AlignCenter;
};

class ExpressToolbar : public QToolBar {
    Q_OBJECT
public:
    ExpressToolbar(Document *document, MenuHandler *handler, QWidget *parent);

    // Read by the tests and the main window.
    QAction *undoAction() const { return undo; }
    QAction *redoAction() const { return redo; }
    QAction *resetViewAction() const { return resetView; }
    QAction *resetViewSeparator() const { return resetSeparator; }
    QAction *lockAction() const { return lock; }
    QAction *animateAction() const { return animate; }
    QAction *fullScreenAction() const { return fullScreen; }
    QAction *closeAction() const { return closing; }
    TitleWidget *titleWidget() const { return titleView; }

public Q_SLOTS:
    void onDocumentLoaded();
    void onParentDocumentsChanged();
    void onDocumentChanged();
    void toggleLockedState();
    void toggleAnimatedState();

private:
    Document *document;
    MenuHandler *handler;
    QAction *undo = nullptr;
    QAction *redo = nullptr;
    QAction *resetView = nullptr;
    QAction *resetSeparator = nullptr;
    QAction *animate = nullptr;
    QAction *lock = nullptr;
    QAction *fullScreen = nullptr;
    QAction *closing = nullptr;
    TitleWidget *titleView = nullptr;
};
