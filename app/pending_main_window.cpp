// The stand-in main window and document.
#include "app/pending_main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "core/document/core_document.h"

PendingDocument::PendingDocument(int flags, QObject *parent) : QObject(parent), flags(flags) {
    core = create_document();
}

PendingDocument::~PendingDocument() {
    if (core)
        free_document(core);
}

void PendingDocument::setFileName(const QString &name) {
    currentFileName = name;
    Q_EMIT documentNameChanged();
}

bool PendingDocument::loadFile(const QString &path, int) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    untitled = false;
    ++loads;
    setFileName(QFileInfo(path).absoluteFilePath());
    return true;
}

PendingMainWindow::PendingMainWindow(int flags, const QString &, QWidget *parent)
    : QMainWindow(parent), flags(flags), doc(new PendingDocument(flags, this)) {
    setObjectName(QStringLiteral("DorvoOvraPlayer.app"));
    auto *page = new QLabel(this);
    page->setAlignment(Qt::AlignCenter);
    page->setAutoFillBackground(true);
    QPalette sheet = page->palette();
    sheet.setColor(QPalette::Window, Qt::white);
    page->setPalette(sheet);
    setCentralWidget(page);
    resize(800, 600);
    connect(doc, &PendingDocument::documentNameChanged, this, &PendingMainWindow::updateTitle);
    updateTitle();
}

void PendingMainWindow::updateTitle() {
    const QString name = doc->fileName().isEmpty() ? QString() : QFileInfo(doc->fileName()).fileName();
    setWindowTitle(name.isEmpty() ? QCoreApplication::applicationName()
                                  : name + QLatin1String(" - ") + QCoreApplication::applicationName());
    if (auto *page = qobject_cast<QLabel *>(centralWidget()))
        page->setText(name);
}

void PendingMainWindow::closeEvent(QCloseEvent *event) {
    if (!doc->confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT closed();
}
