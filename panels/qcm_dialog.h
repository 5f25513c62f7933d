// The multiple-choice editor: the question, single or multiple choice, and a
// table of answers (add or remove, correct or not, text) over a QcmDefinition
// that it edits in place. Each cell editor commits its value as it changes;
// the caller writes the definition back only when the dialog is accepted.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QItemDelegate>
#include <QWidget>

#include "ui_base/qcm_definition.h"

class ViewDocument;
class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;
class QTableView;
class QToolButton;

namespace Ui {
class QCMDialogClass;
}

// One row per answer and a last row that adds an answer; columns: add or
// remove, correct, text.
class QCMModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QCMModel(QcmDefinition *definition, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QcmDefinition *definition;
};

// The base of the cell editors: a row layout with side margins and its own
// background; dataModified() asks the delegate to commit.
class QCMItemEditor : public QWidget {
    Q_OBJECT
public:
    explicit QCMItemEditor(QWidget *parent = nullptr);
Q_SIGNALS:
    void dataModified();
};

class CorrectAnswerEditor : public QCMItemEditor {
    Q_OBJECT
    Q_PROPERTY(bool correct READ correct WRITE setCorrect USER true)
public:
    explicit CorrectAnswerEditor(QWidget *parent = nullptr);
    bool correct() const;
    void setCorrect(bool on);
    QCheckBox *checkBox() const { return box; }

private:
    QCheckBox *box;
};

class AddRemoveAnswerEditor : public QCMItemEditor {
    Q_OBJECT
public:
    AddRemoveAnswerEditor(const QIcon &icon, QWidget *parent = nullptr);
    QToolButton *button() const { return tool; }

private:
    QToolButton *tool;
};

class QCMItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit QCMItemDelegate(QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

public Q_SLOTS:
    void emitCommitData();
};

class QCMDialog : public QDialog {
    Q_OBJECT
public:
    QCMDialog(ViewDocument *document, QcmDefinition *definition, QWidget *parent = nullptr);
    ~QCMDialog() override;

    QCMModel *model() const { return answers; }
    QRadioButton *singleChoiceButton() const;
    QRadioButton *multiChoiceButton() const;
    QLineEdit *questionEdit() const;
    QTableView *answersView() const;
    QDialogButtonBox *buttonBox() const;
    // Writes an answer text still being typed into the definition.
    void commitTypedAnswers();

public Q_SLOTS:
    void on_questionEdit_textEdited(const QString &text);
    void on_multiChoiceRadioButton_clicked(bool checked);
    void on_singleChoiceRadioButton_clicked(bool checked);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void accept() override;

private:
    void openEditors(int row);

    Ui::QCMDialogClass *ui;
    ViewDocument *document;
    QcmDefinition *definition;
    QCMModel *answers;
    QCMItemDelegate *delegate;
};
