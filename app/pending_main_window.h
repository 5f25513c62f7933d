// Stand-in for the main window and its Document until they join the shell:
// a window that owns a document record with the flags it was created with, a
// file name, and the few answers the application object asks of a document.
// Closing asks confirmClose and then emits closed().
#pragma once

#include <QMainWindow>
#include <QString>

struct CoreDocument;

class PendingDocument : public QObject {
    Q_OBJECT
public:
    PendingDocument(int flags, QObject *parent);
    ~PendingDocument() override;

    int windowFlags() const { return flags; }
    bool isPlayerMode() const { return flags & 0x01; }
    bool isUntitled() const { return untitled; }
    QString fileName() const { return currentFileName; }
    void setFileName(const QString &name);
    bool canUndo() const { return false; }
    bool canRedo() const { return false; }
    bool confirmClose() { return true; }
    // A file that exists and reads; the document then carries its name.
    bool loadFile(const QString &path, int options);
    bool revertFile(int options) { return true; }
    int loadCount() const { return loads; }

Q_SIGNALS:
    void documentNameChanged();

private:
    int flags;
    bool untitled = true;
    int loads = 0;
    QString currentFileName;
    CoreDocument *core = nullptr;
};

class PendingMainWindow : public QMainWindow {
    Q_OBJECT
public:
    PendingMainWindow(int flags, const QString &applicationDir, QWidget *parent = nullptr);

    int windowFlags() const { return flags; }
    PendingDocument *document() const { return doc; }
    void showInitialState() { show(); }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateTitle();

    int flags;
    PendingDocument *doc;
};
