// The real boxes and dialogs of the prompts (see document_prompts.h).
#include "ui_base/document_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QSpacerItem>

// The narrowest error box, and the room the title bar's buttons take.
static const int MIN_BOX_WIDTH = 360;
static const int TITLE_BAR_MARGIN = 160;

static QMessageBox::StandardButton showBox(QWidget *parent, QMessageBox::Icon icon, const QString &key,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
    // Boxes are asked for by key; the installed translator gives the text.
    QMessageBox box(icon, QApplication::applicationName(), QObject::tr(qPrintable(key)), buttons, parent);
    box.setDefaultButton(defaultButton);
    if (!DocumentPrompts::detail.isEmpty()) box.setInformativeText(DocumentPrompts::detail);
    // A box sizes itself to its text: a short one would cut the title. The
    // title bar also holds the window buttons, hence the margin.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int width = qMax(MIN_BOX_WIDTH, box.fontMetrics().horizontalAdvance(box.windowTitle()) + TITLE_BAR_MARGIN);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

static QString showSaveDialog(QWidget *parent, const QString &titleKey, const QString &proposed,
                              const QString &filter) {
    return QFileDialog::getSaveFileName(parent, QObject::tr(qPrintable(titleKey)), proposed, filter);
}

DocumentPrompts::AskFunction DocumentPrompts::ask = showBox;
DocumentPrompts::SaveNameFunction DocumentPrompts::saveFileName = showSaveDialog;
QString DocumentPrompts::detail;

void DocumentPrompts::restoreDefaults() {
    ask = showBox;
    saveFileName = showSaveDialog;
}

QString DocumentPrompts::completedName(QWidget *parent, const QString &typed, const QString &extension,
                                       const QStringList &kept) {
    for (const QString &ending : kept)
        if (typed.endsWith(ending, Qt::CaseInsensitive)) return typed;
    const QString name = typed + extension;
    if (!QFileInfo::exists(name)) return name;
    const QString form = QCoreApplication::translate("DocumentPrompts", "confirm_file_overwrite");
    const QString shown = QDir::toNativeSeparators(name);
    const QString text = form.contains(QLatin1String("%1")) ? form.arg(shown) : form + QLatin1Char(' ') + shown;
    return ask(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
                   QMessageBox::Yes
               ? name
               : QString();
}
