// The action dialog: edits a copy of one action script (of an object or of
// the current page) in a table of events and commands. It stores nothing:
// its owner connects accepted(), then reads actionSet() and objectId().
// It is window modal, except while objects are chosen on the page, and
// deletes itself when it closes. Its position is remembered by the Document
// for the next action dialog of that document.
#pragma once

#include <QDialog>
#include <QVector>

#include "ui_base/action_parameters.h"
#include "ui_base/tool_window.h"

class ActionView;
class ViewDocument;
class QCheckBox;
namespace Ui {
class ActionDialogClass;
}

class ActionDialog : public QDialog {
    Q_OBJECT
public:
    ActionDialog(ViewDocument *document, int objectId, ActionSet *set, bool editable, QWidget *parent);
    ~ActionDialog() override;

    ActionSet actionSet() const;
    int objectId() const { return object; }
    ActionView *view() const { return actionView; }
    QCheckBox *autoUpBox() const { return autoUp; }
    ViewDocument *viewDocument() const { return document; }
    // Whether OK would now store another script than the one the dialog
    // opened with (text still being typed in a cell counts).
    bool isEdited();

public Q_SLOTS:
    void accept() override;
    void reject() override;
    void onChecked(bool checked);
    // The document was replaced (opened over, reverted): what the dialog
    // edits is gone, and neither OK nor Cancel may act on the new one.
    void onDocumentLoaded();
    // Pages were inserted, moved or removed: the goto_page targets follow
    // their pages, as the document's own scripts do.
    void followPages();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    Ui::ActionDialogClass *ui;
    ViewDocument *document;
    ActionView *actionView = nullptr;
    QCheckBox *autoUp = nullptr;
    int object;
    // The script as the dialog opened it, in the form OK would store.
    QString openedScript;
    int openedType = 0;
    // The own layer of each page by number, as the pages were at the last
    // look: what a goto_page target names.
    QVector<int> pageLayers;
};
