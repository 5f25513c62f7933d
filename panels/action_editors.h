// The cell editors of the action table: one small widget per kind of command
// parameter, each a two-way mapping between a CommandType and its widgets.
// The delegate hands an editor its command (setCommand) and reads it back
// (command) whenever the editor emits dataModified(), on every user change.
// An editor is recreated whenever the model reports its cell changed, so it
// keeps no state that setCommand does not give it, except the object-list
// editors' choosing flag while the user picks objects on the page.
// Ownership: widgets belong to their editor; the Document is borrowed.
#pragma once

#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "ui_base/action_parameters.h"

class ViewDocument;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QSpinBox;
class QToolButton;
struct StringTable;

// The boxes and the open-file dialog the file editors show, replaceable by
// tests. `ask` gets the box's icon, the text's key with its %1..%3 values,
// the buttons and the default button, and returns the button pressed;
// `openFileName` returns the chosen path, empty when cancelled.
struct ActionEditorPrompts {
    using AskFunction = std::function<QMessageBox::StandardButton(
        QWidget *parent, QMessageBox::Icon icon, const QString &key, const QStringList &values,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)>;
    using OpenNameFunction =
        std::function<QString(const QString &caption, const QString &start, const QString &filter)>;
    static AskFunction ask;
    static OpenNameFunction openFileName;
    static void restoreDefaults();
};

// The icon of a resource picture, decoded once per table and key: the
// command and tool combo boxes show dozens of them each time they open.
QIcon actionResourceIcon(StringTable *table, const QString &key);

class ActionItemEditor : public QWidget {
    Q_OBJECT
public:
    explicit ActionItemEditor(QWidget *parent);
    virtual void setCommand(CommandType command) = 0;
    virtual CommandType command() = 0;

Q_SIGNALS:
    void dataModified();
};

class AddRemoveEditor : public ActionItemEditor {
    Q_OBJECT
public:
    AddRemoveEditor(const QIcon &icon, QWidget *parent);
    void setCommand(CommandType) override {}
    CommandType command() override { return CommandType(); }
    QToolButton *button() const { return toolButton; }

private:
    QToolButton *toolButton;
};

class IsLinkedEditor : public ActionItemEditor {
    Q_OBJECT
public:
    explicit IsLinkedEditor(QWidget *parent);
    void setCommand(CommandType command) override;
    CommandType command() override { return CommandType(); }
    QToolButton *button() const { return toolButton; }

private:
    QToolButton *toolButton;
};

class StringEditor : public ActionItemEditor {
    Q_OBJECT
public:
    explicit StringEditor(QWidget *parent);
    void setCommand(CommandType command) override;
    CommandType command() override;
    QLineEdit *lineEdit() const { return line; }

protected:
    QString name;
    QLineEdit *line;
};

class FileNameEditor : public StringEditor {
    Q_OBJECT
public:
    FileNameEditor(ViewDocument *document, const QString &filter, bool copyToDocumentFolder, QWidget *parent);
    QToolButton *folderButton() const { return button; }

    // Where a chosen file goes (the text the line takes, unquoted): relative
    // to the document's folder, copied into its "data" folder when asked, or
    // absolute for a document never saved. False when nothing changes
    // (cancelled or failed; the failures have been shown).
    static bool placeChosenFile(QWidget *parent, const QString &documentDir, const QString &chosen, bool copy,
                                QString *text);

public Q_SLOTS:
    void onButtonClicked();

protected:
    ViewDocument *document;
    QString filter;
    bool copy;
    QToolButton *button;
};

class PlaySoundEditor : public FileNameEditor {
    Q_OBJECT
public:
    PlaySoundEditor(ViewDocument *document, QWidget *parent);
    void setCommand(CommandType command) override;
    CommandType command() override;
    QSpinBox *repeatBox() const { return repeat; }

private:
    QSpinBox *repeat;
};

class GotoPageEditor : public ActionItemEditor {
    Q_OBJECT
public:
    GotoPageEditor(ViewDocument *document, QWidget *parent);
    void setCommand(CommandType command) override;
    CommandType command() override;
    QComboBox *comboBox() const { return combo; }

private:
    QComboBox *combo;
};

class PrintEditor : public ActionItemEditor {
    Q_OBJECT
public:
    explicit PrintEditor(QWidget *parent);
    void setCommand(CommandType command) override;
    CommandType command() override;
    QComboBox *comboBox() const { return combo; }

private:
    QComboBox *combo;
};

class CommandEditor : public ActionItemEditor {
    Q_OBJECT
public:
    CommandEditor(ViewDocument *document, QWidget *parent);
    void setCommand(CommandType command) override;
    CommandType command() override;
    QComboBox *comboBox() const { return combo; }

private:
    ViewDocument *document;
    QComboBox *combo;
};

class ToolEditor : public ActionItemEditor {
    Q_OBJECT
public:
    ToolEditor(ViewDocument *document, QWidget *parent);
    void setCommand(CommandType command) override;
    CommandType command() override;
    QComboBox *comboBox() const { return combo; }
    QCheckBox *oneShotBox() const { return oneShot; }

public Q_SLOTS:
    void toolSelected(int index);

private:
    QComboBox *combo;
    QCheckBox *oneShot;
    // The command's tool when the list does not offer it.
    QString unlistedTool;
};

// The current number of the page whose own layer is given (0 once that page
// was removed), or the number given when the page has no own layer.
int pageNumberOf(ViewDocument *document, int pageLayer, int pageNumber);

class ObjectListEditor : public ActionItemEditor {
    Q_OBJECT
public:
    ObjectListEditor(ViewDocument *document, int pageNumber, QWidget *parent, int pageLayer = 0);
    void setCommand(CommandType command) override;
    CommandType command() override { return edited; }
    QPushButton *chooseButton() const { return choose; }
    QToolButton *okButton() const { return ok; }
    QToolButton *cancelButton() const { return cancel; }
    bool isChoosing() const { return choosing; }

public Q_SLOTS:
    void updateButtons();
    void onChooseButtonClicked();
    void onChooseToolValidated(QString ids);

protected:
    void updateObjectList();
    // The object references of the edited command, in order.
    QStringList objectReferences() const;
    void returnToOwnPage();
    int ownPageNumber() const { return pageNumberOf(document, pageLayer, pageNumber); }

    ViewDocument *document;
    int pageNumber;
    int pageLayer;
    CommandType edited;
    bool choosing = false;
    QPushButton *choose;
    QToolButton *ok;
    QToolButton *cancel;
    // Escape on the page while this editor chooses.
    QPointer<QShortcut> escape;
};

class PulseEditor : public ObjectListEditor {
    Q_OBJECT
public:
    PulseEditor(ViewDocument *document, int pageNumber, QWidget *parent, int pageLayer = 0);
    void setCommand(CommandType command) override;
    CommandType command() override;
    QSpinBox *periodBox() const { return period; }
    QSpinBox *countBox() const { return count; }

private:
    QSpinBox *period;
    QSpinBox *count;
};

class HideShowEditor : public ObjectListEditor {
    Q_OBJECT
public:
    HideShowEditor(ViewDocument *document, int pageNumber, QWidget *parent, int pageLayer = 0);
    void setCommand(CommandType command) override;
    CommandType command() override;
    QSpinBox *periodBox() const { return period; }

private:
    QSpinBox *period;
};
