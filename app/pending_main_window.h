// Stand-in for the main window until it joins the shell: a window that owns
// its Document, made with the window flags, showing the document's name.
// Closing asks the document's confirmClose and then emits closed().
#pragma once

#include <QMainWindow>
#include <QString>

class Document;

class PendingMainWindow : public QMainWindow {
    Q_OBJECT
public:
    PendingMainWindow(int flags, const QString &applicationDir, QWidget *parent = nullptr);
    ~PendingMainWindow() override;

    int windowFlags() const { return flags; }
    Document *document() const { return doc; }
    void showInitialState() { show(); }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateTitle();

    int flags;
    Document *doc;
};
