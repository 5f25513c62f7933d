// The action table's model and delegate.
#include "panels/action_model.h"

#include <QKeyEvent>
#include <QPainter>

#include "core/document/pages.h"
#include "panels/action_editors.h"
#include "panels/action_view.h"
#include "view/view_document.h"

namespace {
enum ColumnRole { ADD_REMOVE = 0, COMMAND = 1, PARAMETER = 2, LINK = 3 };
const int LINK_COLUMN = 3;
const int UP_PARAMETER_COLUMN = 6;
const int INVERSE_BIT = 1, LINKED_BIT = 2;
const char REMOVE_TEXT[] = "remove";
// The cell of a remove or link button's editor.
const char BUTTON_CELL[] = "buttonCell";

// The parameter editor of a command, by its name.
enum EditorKind { NO_EDITOR, GOTO_PAGE, STRING, OPEN_DOCUMENT, PLAY_SOUND, STOP_SOUND, TOOL, PRINT, PULSE, HIDE_SHOW,
                  OBJECT_LIST };

EditorKind editorKind(const QString &name) {
    struct Row {
        const char *name;
        EditorKind kind;
    };
    static const Row ROWS[] = {
        {"goto_page", GOTO_PAGE},
        {"open_url", STRING},
        {"open_document", OPEN_DOCUMENT},
        {"play_sound", PLAY_SOUND},
        {"stop_sound", STOP_SOUND},
        {"select_tool", TOOL},
        {"print_page", PRINT},
        {"pulse_objects", PULSE},
        {"hide_objects", HIDE_SHOW},
        {"show_objects", HIDE_SHOW},
        {"toggle_objects_visibility", OBJECT_LIST},
        {"animate_objects", OBJECT_LIST},
        {"deanimate_objects", OBJECT_LIST},
        {"lock_objects", OBJECT_LIST},
        {"unlock_objects", OBJECT_LIST},
        {"edit_lock_objects", OBJECT_LIST},
        {"edit_unlock_objects", OBJECT_LIST},
        {"locate_objects", OBJECT_LIST},
        {"valuate_objects", OBJECT_LIST},
        {"increment_objects", OBJECT_LIST},
        {"decrement_objects", OBJECT_LIST},
        {"freeze_timers", OBJECT_LIST},
        {"unfreeze_timers", OBJECT_LIST},
        {"reset_timers", OBJECT_LIST},
        {"unpulse_objects", OBJECT_LIST},
        {"delete_container_tokens", OBJECT_LIST},
    };
    for (const Row &row : ROWS)
        if (name == QLatin1String(row.name)) return row.kind;
    return NO_EDITOR;
}
}  // namespace

ActionModel::ActionModel(ActionSet *set, bool editable, ViewDocument *document, int pageNumber, QObject *parent)
    : QAbstractTableModel(parent), set(set), editable(editable), doc(document), page(pageNumber) {
    // Pages can be moved while objects are chosen on them: the page is known
    // by its own layer, as the page dialogs know theirs.
    CoreDocument *core = doc ? doc->coreDocument() : nullptr;
    if (core && pageNumber == get_current_page_number(core)) layer = get_page_own_layer(core);
}

int ActionModel::pageNumber() const { return pageNumberOf(doc, layer, page); }

int ActionModel::commandCount(int event) const {
    return set && event >= 0 && event < set->events().size() ? set->events()[event].commands.size() : 0;
}

int ActionModel::columnCount(const QModelIndex &parent) const {
    if (parent.isValid() || !set) return 0;
    const int events = set->events().size();
    return events == 1 ? 3 : events == 2 ? 7 : 0;
}

int ActionModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || !set) return 0;
    int longest = 0;
    for (int event = 0; event < set->events().size(); ++event) longest = qMax(longest, commandCount(event));
    return longest + (editable ? 1 : 0);
}

bool ActionModel::isChoosing() const { return doc && doc->isChooseTool(); }

QVariant ActionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    if (section % 4 == COMMAND) return tr("action_command");
    if (section % 4 == PARAMETER) return tr("action_parameter");
    return QVariant();
}

Qt::ItemFlags ActionModel::flags(const QModelIndex &index) const {
    // Qt's models give the root no flags (a model tester insists).
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int row = index.row(), column = index.column(), event = eventOf(column);
    if (row >= commandCount(event)) return result;
    bool canEdit = false;
    if (column == LINK_COLUMN) canEdit = set->events()[0].commands[row].flags & INVERSE_BIT;
    else if (column % 4 == ADD_REMOVE) canEdit = editable;
    else if (column == UP_PARAMETER_COLUMN) canEdit = !(set->events()[1].commands[row].flags & LINKED_BIT);
    else if (column % 4 == COMMAND) canEdit = editable && !isChoosing();
    else if (column % 4 == PARAMETER) canEdit = true;
    return canEdit ? result | Qt::ItemIsEditable : result;
}

QVariant ActionModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || !set) return QVariant();
    const int row = index.row(), column = index.column(), event = eventOf(column);
    if (event >= set->events().size()) return QVariant();
    const int count = commandCount(event);
    const bool addRow = column % 4 == COMMAND && row == count;
    if (row >= count && !addRow) return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    if (column % 4 == ADD_REMOVE) return editable ? QVariant(QLatin1String(REMOVE_TEXT)) : QVariant();
    if (column % 4 == COMMAND) {
        if (role == Qt::EditRole)
            return QVariant::fromValue(addRow ? CommandType() : set->events()[event].commands[row]);
        return addRow ? QString() : tr(qPrintable(set->events()[event].commands[row].name));
    }
    return QVariant::fromValue(set->events()[event].commands[row]);
}

bool ActionModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !set) return false;
    const int row = index.row(), column = index.column(), event = eventOf(column);
    if (event >= set->events().size()) return false;
    const int count = commandCount(event);
    switch (column == LINK_COLUMN ? int(LINK) : column % 4) {
    case ADD_REMOVE:
        if (isChoosing() || row >= count) return false;
        return removeCommand(row, event);
    case LINK:
        if (!isChoosing()) toggleLink(row);
        return true;
    default:
        break;
    }
    const CommandType command = value.value<CommandType>();
    if (command.name.isEmpty()) return true;
    QList<CommandType> &commands = set->events()[event].commands;
    if (column % 4 == COMMAND) {
        if (row == count) return appendCommand(row, column, command);
        if (row > count || commands[row].name == command.name) return true;
        commands[row] = command;
        set->updateLink(row);
        Q_EMIT dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
        return true;
    }
    if (row >= count) return true;
    CommandType edited = command;
    edited.flags = commands[row].flags;
    commands[row] = edited;
    if ((edited.flags & LINKED_BIT) && set->events().size() > 1) {
        set->copyParameters(row, event, 1 - event);
        // The edited cell's own editor already shows the value: reporting it
        // would recreate that editor, and an editor choosing objects on the
        // page would lose its choice (its OK and Cancel go with it).
        if (event == 0) Q_EMIT dataChanged(this->index(row, column + 1), this->index(row, column + 4));
        return true;
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

bool ActionModel::removeCommand(int row, int event) {
    const int count = commandCount(event);
    const int rowsBefore = rowCount();
    int longest = count - 1;
    for (int other = 0; other < set->events().size(); ++other)
        if (other != event) longest = qMax(longest, commandCount(other));
    const bool shrinks = longest + (editable ? 1 : 0) < rowsBefore;
    // The row announced is the one whose first column goes: the first event
    // owns that column, so its commands below move up; the second event's
    // removal takes the last row with it.
    const int removed = event == 0 ? row : rowsBefore - 1;
    if (shrinks) beginRemoveRows(QModelIndex(), removed, removed);
    set->events()[event].commands.removeAt(row);
    set->updateLinks(row);
    if (shrinks) endRemoveRows();
    const int last = qMin(shrinks ? count - 1 : count, rowCount() - 1);
    if (last >= row) Q_EMIT dataChanged(index(row, 0), index(last, columnCount() - 1));
    return true;
}

bool ActionModel::toggleLink(int row) {
    if (set->events().size() < 2 || row >= commandCount(0) || row >= commandCount(1)) return false;
    set->events()[0].commands[row].flags ^= LINKED_BIT;
    set->events()[1].commands[row].flags ^= LINKED_BIT;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

bool ActionModel::appendCommand(int row, int column, const CommandType &command) {
    const int rowsBefore = rowCount();
    int longest = row + 1;
    for (int other = 0; other < set->events().size(); ++other) longest = qMax(longest, commandCount(other));
    // Only a row that exists after the change is announced: in a table
    // without the add row, the shorter event's chooser row is already there.
    const bool grows = longest + (editable ? 1 : 0) > rowsBefore;
    // The new command's row is the one announced: the add row below it
    // moves down, and the rows above keep what they show.
    if (grows) beginInsertRows(QModelIndex(), row, row);
    set->events()[eventOf(column)].commands.append(command);
    set->updateLinks(row);
    if (grows) endInsertRows();
    // The whole row: a new pair may link, which shows the link toggle and
    // hides the onUp parameter editor; the next row gets the chooser.
    const int last = qMin(row + 1, rowCount() - 1);
    Q_EMIT dataChanged(index(row, 0), index(last, columnCount() - 1));
    return true;
}

// ---------------------------------------------------------------------------

QWidget *ActionItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const {
    const auto *model = qobject_cast<const ActionModel *>(index.model());
    ViewDocument *document = model ? model->document() : nullptr;
    const int page = model ? model->pageNumber() : 0;
    const int layer = model ? model->pageLayer() : 0;
    const QVariant display = index.data(Qt::DisplayRole);
    const CommandType command = display.value<CommandType>();
    ActionItemEditor *editor = nullptr;
    const int column = index.column();
    if (column % 4 == ADD_REMOVE) {
        if (display.toString() == QLatin1String(REMOVE_TEXT))
            editor = new AddRemoveEditor(QIcon(QStringLiteral(":/resources/bitmaps/remove.png")), parent);
    } else if (column % 4 == COMMAND) {
        editor = new CommandEditor(document, parent);
    } else if (column == LINK_COLUMN) {
        editor = new IsLinkedEditor(parent);
    } else {
        switch (editorKind(command.name)) {
        case GOTO_PAGE: editor = new GotoPageEditor(document, parent); break;
        case STRING: editor = new StringEditor(parent); break;
        case OPEN_DOCUMENT:
            editor = new FileNameEditor(document, QStringLiteral("*%1 *%2").arg(QLatin1String(".vuv"), QLatin1String(".rida")),
                                        false, parent);
            break;
        case PLAY_SOUND: editor = new PlaySoundEditor(document, parent); break;
        case STOP_SOUND: editor = new FileNameEditor(document, QStringLiteral("*.wav *.mp3"), true, parent); break;
        case TOOL: editor = new ToolEditor(document, parent); break;
        case PRINT: editor = new PrintEditor(parent); break;
        case PULSE: editor = new PulseEditor(document, page, parent, layer); break;
        case HIDE_SHOW: editor = new HideShowEditor(document, page, parent, layer); break;
        case OBJECT_LIST: editor = new ObjectListEditor(document, page, parent, layer); break;
        case NO_EDITOR: break;
        }
    }
    if (qobject_cast<AddRemoveEditor *>(editor) || qobject_cast<IsLinkedEditor *>(editor))
        editor->setProperty(BUTTON_CELL, QVariant::fromValue(QPersistentModelIndex(index)));
    if (editor) connect(editor, &ActionItemEditor::dataModified, this, &ActionItemDelegate::emitCommitData);
    return editor;
}

void ActionItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    if (auto *item = qobject_cast<ActionItemEditor *>(editor)) item->setCommand(index.data(Qt::EditRole).value<CommandType>());
}

void ActionItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    if (auto *item = qobject_cast<ActionItemEditor *>(editor))
        model->setData(index, QVariant::fromValue(item->command()), Qt::EditRole);
}

void ActionItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    if (index.column() != LINK_COLUMN) painter->fillRect(option.rect, Qt::white);
    QStyledItemDelegate::paint(painter, option, index);
}

QSize ActionItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    return QStyledItemDelegate::sizeHint(option, index);
}

void ActionItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const {
    editor->setGeometry(option.rect);
}

bool ActionItemDelegate::eventFilter(QObject *object, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Tab moves between the editors' widgets in the order the view set;
        // Enter and Escape reach the dialog's buttons.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
            key == Qt::Key_Escape)
            return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void ActionItemDelegate::emitCommitData() {
    auto *editor = qobject_cast<QWidget *>(sender());
    if (!editor) return;
    // A remove or link button takes no focus from a text being typed in
    // another cell: the text is written first, as leaving its field would
    // write it, or the change the click makes would reopen that cell's editor
    // without it. The click then goes to the button's cell, known beforehand:
    // writing the text may reopen the button's editor too.
    const QPersistentModelIndex clicked = editor->property(BUTTON_CELL).value<QPersistentModelIndex>();
    if (clicked.isValid()) {
        for (QObject *up = parent(); up; up = up->parent()) {
            if (auto *view = qobject_cast<ActionView *>(up)) {
                view->commitTypedText();
                break;
            }
        }
        if (clicked.isValid())
            const_cast<QAbstractItemModel *>(clicked.model())
                ->setData(clicked, QVariant::fromValue(CommandType()), Qt::EditRole);
        return;
    }
    Q_EMIT commitData(editor);
}
