// The panels the page view opens on the document: the properties popup, the
// action dialog and the question editor.
#include <QApplication>
#include <QDialog>
#include <QPointer>

#include "app/document.h"
#include "core/document/listed_objects.h"
#include "ui_base/document_prompts.h"
#include "panels/action_dialog.h"
#include "panels/page_appearance_dialog.h"
#include "panels/properties_view.h"
#include "panels/qcm_dialog.h"

QWidget *Document::newPropertiesPopup(QWidget *parent) {
    auto *popup = new PropertiesView(this, parent);
    popup->hide();
    return popup;
}

bool Document::updatePropertiesPopup(QWidget *popup) {
    auto *properties = qobject_cast<PropertiesView *>(popup);
    return properties && properties->updateFromSelection();
}

QDialog *Document::newActionDialog(int objectId, ActionSet *set, bool editable, QWidget *parent) {
    return new ActionDialog(this, objectId, set, editable, parent);
}

int Document::actionDialogResult(QDialog *dialog, ActionSet *set) {
    auto *actions = qobject_cast<ActionDialog *>(dialog);
    if (!actions) return 0;
    if (set) *set = actions->actionSet();
    return actions->objectId();
}

// The dialogs of a kind open over the document in which something was edited
// (action scripts, page looks).
template <typename Dialog> static QList<QPointer<Dialog>> editedDialogs(Document *document) {
    QList<QPointer<Dialog>> found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<Dialog *>(top);
        if (dialog && dialog->isVisible() && dialog->viewDocument() == document && dialog->isEdited())
            found << dialog;
    }
    return found;
}

bool Document::hasEditedDialogs() {
    if (openQcm) {
        openQcm->commitTypedAnswers();
        if (openQcmDefinition->toString() != openQcmText) return true;
    }
    return !editedDialogs<PageAppearanceDialog>(this).isEmpty() || !editedDialogs<ActionDialog>(this).isEmpty();
}

void Document::applyEditedDialogs() {
    for (const QPointer<ActionDialog> &dialog : editedDialogs<ActionDialog>(this))
        if (dialog && dialog->isVisible()) dialog->accept();
    for (const QPointer<PageAppearanceDialog> &look : editedDialogs<PageAppearanceDialog>(this))
        if (look && look->isVisible()) look->applyAndClose();
    if (!openQcm) return;
    // The question editor runs in a loop of its own, whose caller would store
    // its OK only once the window has gone: it is stored here, and the editor
    // closed without its caller storing it again.
    openQcm->commitTypedAnswers();
    const QString text = openQcmDefinition->toString();
    QVector<int> ids = openQcmIds;
    openQcm->reject();
    if (text == openQcmText || ids.isEmpty()) return;
    if (list_objects_by_id(core, 1, ids.data()) == 1 && !setListedObjectQcmConfig(0, text))
        DocumentPrompts::ask(parentWindow, QMessageBox::Warning, QStringLiteral("qcm_not_stored"), QMessageBox::Ok,
                             QMessageBox::Ok);
}

bool Document::editQcm(QcmDefinition *definition, QWidget *parent) {
    QCMDialog dialog(this, definition, parent);
    openQcm = &dialog;
    openQcmDefinition = definition;
    openQcmText = definition->toString();
    openQcmIds = listedObjectIds(0);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    openQcm = nullptr;
    openQcmDefinition = nullptr;
    return accepted;
}
