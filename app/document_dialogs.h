// The two dialogs in which a document describes itself: its properties
// (title, description, keywords, the score object and the maximum score) and
// its settings (page size, bevelled blocks, and in the player tool tips, undo
// and the pages browser). Both are made with new: the settings dialog deletes
// itself when it closes; the properties dialog hides while the score object
// is picked on the page and comes back when another tool is chosen. Numbers
// are shown and read in the locale of their fields' validators.
#pragma once

#include <QDialog>
#include <QLocale>

#include "app/document.h"

class Ui_DocumentPropertiesClass;
class Ui_DocumentSettingsClass;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;

// Named apart from the core's DocumentProperties record.
class DocumentPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    DocumentPropertiesDialog(Document *document, QWidget *parent);
    ~DocumentPropertiesDialog() override;

    void showScore();
    // Read by the tests.
    QLineEdit *titleEdit() const;
    QTextEdit *descriptionEdit() const;
    QLineEdit *keywordsEdit() const;
    QToolButton *scoreButton() const;
    QLabel *scoreValue() const;
    QLineEdit *scoreMaxEdit() const;
    // Cancelling also gives back the score object the dialog opened with.
    void reject() override;

public Q_SLOTS:
    void on_scoreButton_clicked();
    void onToolsChanged();
    void accept() override;
    // The window's document was replaced (opened over, reverted): the dialog
    // goes without writing anything into the new one.
    void onDocumentLoaded();

private:
    Ui_DocumentPropertiesClass *ui;
    Document *document;
    DocumentInfo info;
    bool picking = false;
    bool documentReplaced = false;
    int initialScoreId = 0;    // runtime id of the score object when opened; 0: none
    int pickUndoDepth = -1;    // undo steps when the first pick began; -1: no pick yet
    int initialMaximum = -1;   // the stored maximum score
    QString shownMaximum;      // the maximum field's text as first shown
    QString shownDescription;  // the description field's text as first shown
};

class DocumentSettings : public QDialog {
    Q_OBJECT
public:
    DocumentSettings(Document *document, QWidget *parent);
    ~DocumentSettings() override;

    // Read by the tests.
    QLineEdit *widthEdit() const;
    QLineEdit *heightEdit() const;
    QCheckBox *bevelCheckBox() const;
    QCheckBox *tooltipsCheckBox() const;
    QCheckBox *undoRedoCheckBox() const;
    QCheckBox *pagesBrowserCheckBox() const;

public Q_SLOTS:
    void accept() override;

private:
    // The value of a size field in its validator's locale; false (with the
    // field selected and focused) when it does not read.
    bool readSize(QLineEdit *edit, double *value);
    // A size field as it was shown: the stored size, which it stands for.
    bool readSize(QLineEdit *edit, const QString &shown, double initial, double *value);

    Ui_DocumentSettingsClass *ui;
    Document *document;
    double initialWidth = -1;
    double initialHeight = -1;
    QString shownWidth, shownHeight;  // the fields' texts as first shown
    bool initialTooltips = false;
    bool initialBevel = false;
    bool initialUndo = false;
    bool initialPagesBrowser = false;
};
