/*
 * Edits a QcmDefinition in place through a three-column table. The model maps each response to a
 * row and adds one last row for adding answers. The delegate builds widget editors for the
 * add/remove and correct columns, and the dialog keeps an editor open in every cell that has one.
 * Each editor's signal makes the delegate emit commitData, so the view writes the value through
 * setData straight into the definition; a click in column 0 inserts or deletes a response.
 * accept() first commits text still being typed, then closes the answer rows' editors.
 */
#include "panels/qcm_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <limits>

#include "ui_qcm_dialog.h"

// ---------------------------------------------------------------------------
// The model.

QCMModel::QCMModel(QcmDefinition *definition, QObject *parent) : QAbstractTableModel(parent), definition(definition) {}

int QCMModel::rowCount(const QModelIndex &parent) const {
    // Rows 0 to n-1 are the responses and row n is the add row, so three responses give four rows;
    // a valid parent would be a child index, which a flat table never has.
    return parent.isValid() ? 0 : definition->responses.size() + 1;
}

int QCMModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

// Column 0 holds only buttons, so it has no title.
QVariant QCMModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    if (section == 1) return tr("qcm_correct");
    if (section == 2) return tr("qcm_answers");
    return QVariant();
}

// Every row gets the base flags, but only response rows are editable; the dialog opens its editors
// directly, whatever these flags are.
Qt::ItemFlags QCMModel::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::ItemIsEnabled;
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.row() < definition->responses.size()) result |= Qt::ItemIsEditable;
    return result;
}

// Column 0 tells the delegate which button to show: with two responses, rows 0 and 1 give false
// and row 2, the add row, gives true. The add row has no correct flag or text to return.
QVariant QCMModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    const int answers = definition->responses.size();
    if (index.column() == 0) return index.row() == answers;
    if (index.row() >= answers) return QVariant();
    const QcmResponse *response = definition->responses.at(index.row());
    if (index.column() == 1) return response->correct;
    if (index.column() == 2) return response->text;
    return QVariant();
}

// Column 0 is a command, not a value: whatever the value, a write on the add row appends a new
// QcmResponse and a write on a response row deletes the response it takes out of the list. The
// begin/end pairs let the view shift its rows and persistent editors.
bool QCMModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const int answers = definition->responses.size();
    const int row = index.row();
    if (index.column() == 0) {
        if (row == answers) {
            // The new response goes in at index n, just before the add row, which moves down by
            // one.
            beginInsertRows(QModelIndex(), answers, answers);
            definition->responses.append(new QcmResponse);
            endInsertRows();
        } else if (row < answers) {
            beginRemoveRows(QModelIndex(), row, row);
            delete definition->responses.takeAt(row);
            endRemoveRows();
        }
        return true;
    }
    // Columns 1 and 2 of the add row hold nothing, so a write there changes nothing but still
    // reports success.
    if (row >= answers) return true;
    if (index.column() == 1) definition->responses[row]->correct = value.toBool();
    else if (index.column() == 2) definition->responses[row]->text = value.toString();
    else return true;
    // Only the edited cell changes, so one index bounds the range.
    Q_EMIT dataChanged(index, index);
    return true;
}

// ---------------------------------------------------------------------------
// The cell editors.

QCMItemEditor::QCMItemEditor(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 0);
    // Its own background hides whatever the view paints for the cell beneath the editor.
    setAutoFillBackground(true);
}

CorrectAnswerEditor::CorrectAnswerEditor(QWidget *parent) : QCMItemEditor(parent), box(new QCheckBox(this)) {
    layout()->addWidget(box);
    // The box keeps its own size, so that a click on it lands on its mark.
    static_cast<QHBoxLayout *>(layout())->addStretch();
    setFocusProxy(box);
    // clicked fires only on a user's click, not on setChecked, so loading a value in setEditorData
    // commits nothing.
    connect(box, &QCheckBox::clicked, this, &QCMItemEditor::dataModified);
}

bool CorrectAnswerEditor::correct() const { return box->isChecked(); }
void CorrectAnswerEditor::setCorrect(bool on) { box->setChecked(on); }

AddRemoveAnswerEditor::AddRemoveAnswerEditor(const QIcon &icon, QWidget *parent)
    : QCMItemEditor(parent), tool(new QToolButton(this)) {
    tool->setIcon(icon);
    tool->setAutoRaise(true);
    layout()->addWidget(tool);
    setFocusProxy(tool);
    // Any click commits; setModelData then writes to column 0, which adds or removes the row.
    connect(tool, &QToolButton::clicked, this, &QCMItemEditor::dataModified);
}

// ---------------------------------------------------------------------------
// The delegate.

QCMItemDelegate::QCMItemDelegate(QObject *parent) : QItemDelegate(parent) {}

QWidget *QCMItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const {
    if (index.column() == 0) {
        // The model's column 0 value picks the icon and tooltip: true only on the add row.
        const bool addRow = index.data(Qt::EditRole).toBool();
        auto *editor = new AddRemoveAnswerEditor(
            QIcon(addRow ? QStringLiteral(":/resources/bitmaps/add.png") : QStringLiteral(":/resources/bitmaps/remove.png")),
            parent);
        editor->button()->setToolTip(addRow ? tr("qcm_add_answer") : tr("qcm_remove_answer"));
        connect(editor, &QCMItemEditor::dataModified, this, &QCMItemDelegate::emitCommitData);
        return editor;
    }
    if (index.column() == 1) {
        auto *editor = new CorrectAnswerEditor(parent);
        connect(editor, &QCMItemEditor::dataModified, this, &QCMItemDelegate::emitCommitData);
        return editor;
    }
    // Column 2 holds a QString, for which the default factory gives a QLineEdit.
    QWidget *editor = QItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // Every answer's editor stays open and OK stores them all: the
        // default limit of 32767 characters would cut a long one untouched.
        line->setMaxLength(std::numeric_limits<int>::max());
        // Return commits at once; eventFilter turns the key into this signal.
        connect(line, &QLineEdit::returnPressed, this, &QCMItemDelegate::emitCommitData);
    }
    return editor;
}

// A different editor type in column 1 is left untouched.
void QCMItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    if (index.column() == 1) {
        if (auto *correct = qobject_cast<CorrectAnswerEditor *>(editor))
            correct->setCorrect(index.data(Qt::EditRole).toBool());
        return;
    }
    // The add and remove buttons show no value.
    if (index.column() == 0) return;
    QItemDelegate::setEditorData(editor, index);
}

void QCMItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    if (index.column() == 1) {
        if (auto *correct = qobject_cast<CorrectAnswerEditor *>(editor))
            model->setData(index, correct->correct(), Qt::EditRole);
        return;
    }
    if (index.column() == 0) {
        // The value true only triggers the write: the model adds or removes by row, whatever it
        // receives.
        model->setData(index, true, Qt::EditRole);
        return;
    }
    QItemDelegate::setModelData(editor, model, index);
}

// Return in an answer's text stores it and stays in the dialog: passed on,
// the key would also press the dialog's default button and close it.
bool QCMItemDelegate::eventFilter(QObject *object, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *line = qobject_cast<QLineEdit *>(object);
        if (line && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Emitting returnPressed by hand runs the commit connected in createEditor; returning
            // true keeps the key from the base filter and from the dialog.
            Q_EMIT line->returnPressed();
            return true;
        }
    }
    // Other keys and focus changes keep the base delegate's handling, including its commit when an
    // editor loses focus.
    return QItemDelegate::eventFilter(object, event);
}

void QCMItemDelegate::emitCommitData() {
    // sender() is the editor whose signal arrived, and commitData makes the view call setModelData
    // for that editor's index.
    if (auto *editor = qobject_cast<QWidget *>(sender())) Q_EMIT commitData(editor);
}

// ---------------------------------------------------------------------------
// The dialog.

QCMDialog::QCMDialog(ViewDocument *document, QcmDefinition *definition, QWidget *parent)
    : QDialog(parent), ui(new Ui::QCMDialogClass), document(document), definition(definition) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("qcm_dialog"));
    ui->singleChoiceRadioButton->setText(tr("qcm_single_choice"));
    ui->multiChoiceRadioButton->setText(tr("qcm_multiple_choices"));
    ui->questionLabel->setText(tr("qcm_question"));
    if (QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok)) ok->setText(tr("ok_btn"));
    if (QPushButton *cancel = ui->buttonBox->button(QDialogButtonBox::Cancel)) cancel->setText(tr("cancel_btn"));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QCMDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QCMDialog::reject);

    // Like the answers' line edits, the question has no practical length limit, so loading a long
    // question does not cut it.
    ui->questionEdit->setMaxLength(std::numeric_limits<int>::max());
    // setText and setChecked emit neither textEdited nor clicked, so loading these values does not
    // write them back through the slots.
    ui->questionEdit->setText(definition->text);
    (definition->unique ? ui->singleChoiceRadioButton : ui->multiChoiceRadioButton)->setChecked(true);

    answers = new QCMModel(definition, this);
    delegate = new QCMItemDelegate(this);
    ui->answersView->setModel(answers);
    ui->answersView->setItemDelegate(delegate);
    ui->answersView->verticalHeader()->hide();
    QHeaderView *header = ui->answersView->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    ui->answersView->setColumnWidth(0, 30);
    ui->answersView->setColumnWidth(1, 50);
    ui->answersView->setColumnWidth(2, 200);
    // Opens editors for every row present, the add row included; rows added later get theirs in
    // onRowsInserted.
    for (int row = 0; row < answers->rowCount(); ++row) openEditors(row);
    connect(answers, &QAbstractItemModel::rowsInserted, this, &QCMDialog::onRowsInserted);
}

QCMDialog::~QCMDialog() { delete ui; }

QRadioButton *QCMDialog::singleChoiceButton() const { return ui->singleChoiceRadioButton; }
QRadioButton *QCMDialog::multiChoiceButton() const { return ui->multiChoiceRadioButton; }
QLineEdit *QCMDialog::questionEdit() const { return ui->questionEdit; }
QTableView *QCMDialog::answersView() const { return ui->answersView; }
QDialogButtonBox *QCMDialog::buttonBox() const { return ui->buttonBox; }

// Column 0 on every row; the correct box and the text on answer rows only.
void QCMDialog::openEditors(int row) {
    // The add row gets only its button, since its other cells hold nothing.
    ui->answersView->openPersistentEditor(answers->index(row, 0));
    if (row < definition->responses.size()) {
        ui->answersView->openPersistentEditor(answers->index(row, 1));
        ui->answersView->openPersistentEditor(answers->index(row, 2));
    }
}

// Each keystroke goes straight into the definition.
void QCMDialog::on_questionEdit_textEdited(const QString &text) { definition->text = text; }

void QCMDialog::on_multiChoiceRadioButton_clicked(bool) { definition->unique = false; }

void QCMDialog::on_singleChoiceRadioButton_clicked(bool) { definition->unique = true; }

void QCMDialog::onRowsInserted(const QModelIndex &, int first, int last) {
    // Rows come in only before the add row, so each new row is a response and gets all three
    // editors; the add row's editor moves down with its index.
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < 3; ++column)
            ui->answersView->openPersistentEditor(answers->index(row, column));
    }
    // Scrolls to the bottom so the new answer and the add row stay in view.
    ui->answersView->verticalScrollBar()->setValue(ui->answersView->verticalScrollBar()->maximum());
}

void QCMDialog::commitTypedAnswers() {
    // Emitting the delegate's commitData for each text editor makes the view run setModelData,
    // just as a focus change would.
    for (int row = 0; row < definition->responses.size(); ++row) {
        if (QWidget *editor = ui->answersView->indexWidget(answers->index(row, 2)))
            Q_EMIT delegate->commitData(editor);
    }
}

void QCMDialog::accept() {
    // Taking the focus commits an answer text still being typed; so does an
    // explicit commit, for a window that is not active and gets no focus
    // events.
    setFocus();
    commitTypedAnswers();
    // Closing an editor does not commit its value, so this runs only after the commit above. The
    // column 0 buttons stay open.
    for (int row = 0; row < definition->responses.size(); ++row) {
        ui->answersView->closePersistentEditor(answers->index(row, 1));
        ui->answersView->closePersistentEditor(answers->index(row, 2));
    }
    QDialog::accept();
}
