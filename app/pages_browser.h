// The page navigator at the right of a main window's status bar: previous
// and next buttons (with PageUp and PageDown), the page number (a combo box
// of every page in the creator, a plain label in the player) and the count.
// It follows the Document's page signals; the Document is borrowed.
#pragma once

#include <QFrame>

class Document;
class QAction;
class QComboBox;
class QLabel;
class QToolButton;
class Ui_PagesBrowserClass;

class PagesBrowser : public QFrame {
    Q_OBJECT
public:
    PagesBrowser(Document *document, QWidget *parent);
    ~PagesBrowser() override;

    // Read by the tests.
    QToolButton *leftButton() const;
    QToolButton *rightButton() const;
    QComboBox *comboBox() const;
    QLabel *label() const;
    QAction *nextPageAction() const { return nextAction; }
    QAction *previousPageAction() const { return previousAction; }

public Q_SLOTS:
    void onPagesChanged();
    void onCurrentIndexChanged(int index);

private:
    Ui_PagesBrowserClass *ui;
    Document *document;
    QAction *nextAction = nullptr;
    QAction *previousAction = nullptr;
    bool refilling = false;
};
