// The stand-in main window.
#include "app/pending_main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>

#include "app/document.h"

// The unnamed directory argument is not used; the window's flags are passed on to the Document it
// creates.
PendingMainWindow::PendingMainWindow(int flags, const QString &, QWidget *parent)
    : QMainWindow(parent), flags(flags), doc(new Document(flags, this)) {
    setObjectName(QStringLiteral("DorvoOvraPlayer.app"));
    auto *page = new QLabel(this);
    page->setAlignment(Qt::AlignCenter);
    // Without auto-fill the label would not paint the white Window colour set in its palette.
    page->setAutoFillBackground(true);
    QPalette sheet = page->palette();
    sheet.setColor(QPalette::Window, Qt::white);
    page->setPalette(sheet);
    setCentralWidget(page);
    resize(800, 600);
    connect(doc, &Document::documentNameChanged, this, &PendingMainWindow::updateTitle);
    connect(doc, &Document::documentLoaded, this, &PendingMainWindow::updateTitle);
    // One direct call gives a new window its title before either signal fires.
    updateTitle();
}

// The Document has no QObject parent: the window deletes it.
PendingMainWindow::~PendingMainWindow() { delete doc; }

void PendingMainWindow::updateTitle() {
    // Only the last part of the path is shown; for "/home/u/plan.txt" the title reads "plan.txt -
    // " and the application name, and an empty file name leaves the application name alone.
    const QString name = doc->fileName().isEmpty() ? QString() : QFileInfo(doc->fileName()).fileName();
    setWindowTitle(name.isEmpty() ? QCoreApplication::applicationName()
                                  : name + QLatin1String(" - ") + QCoreApplication::applicationName());
    if (auto *page = qobject_cast<QLabel *>(centralWidget()))
        page->setText(name);
}

void PendingMainWindow::closeEvent(QCloseEvent *event) {
    // Ignoring the event keeps the window open, and closed() is then not emitted.
    if (!doc->confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT closed();
}

void PendingMainWindow::changeEvent(QEvent *event) {
    // The Document is told on every activation change whether this window is now active; the base
    // class still handles the event.
    if (event->type() == QEvent::ActivationChange)
        doc->setActive(isActiveWindow());
    QMainWindow::changeEvent(event);
}
