// The action dialog's table view.
#include "panels/action_view.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "panels/action_editors.h"
#include "panels/action_model.h"

namespace {
// Fixed pixel widths for the four columns of each event's group: add/remove, command, parameter
// and link toggle.
const int ADD_REMOVE_WIDTH = 30, COMMAND_WIDTH = 150, PARAMETER_WIDTH = 300, LINK_WIDTH = 30;
// Column 3 is the first group's link toggle; column 6 is the second event's parameter column (4 +
// 2).
const int LINK_COLUMN = 3, UP_PARAMETER_COLUMN = 6;
}  // namespace

void MyHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    // Returning without painting leaves that section blank, while its width still counts in the
    // header.
    if (logicalIndex == LINK_COLUMN) return;
    QHeaderView::paintSection(painter, rect, logicalIndex);
}

void MyTableView::paintEvent(QPaintEvent *event) { QTableView::paintEvent(event); }

ActionView::ActionView(ViewDocument *document, const ActionSet &source, int pageNumber, bool editable, QWidget *parent)
    : QWidget(parent), set(new ActionSet(source)) {
    set->updateLinks(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    table = new MyTableView(this);
    table->setHorizontalHeader(new MyHeaderView(table));
    layout->addWidget(table);
    // The model and the delegate are children of the table, so deleting the table deletes both;
    // that is why the destructor deletes the table before the set.
    actionModel = new ActionModel(set, editable, document, pageNumber, table);
    delegate = new ActionItemDelegate(table);
    table->setModel(actionModel);
    table->setItemDelegate(delegate);

    // The cells take the window colour, so the table shows the dialog's background rather than a
    // white sheet.
    QPalette colours = table->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    table->setPalette(colours);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab goes from editor to editor, not from cell to cell.
    table->setTabKeyNavigation(false);
    // The table itself takes no focus; only the editor widgets inside the cells do.
    table->setFocusPolicy(Qt::NoFocus);

    const int columns = actionModel->columnCount();
    // Steps one event group at a time: with 7 columns, first is 0 and then 4, and the guards drop
    // column 7, which does not exist; with 3 columns only 0..2 are set.
    for (int first = 0; first < columns; first += 4) {
        // A read-only dialog hides each add/remove column instead of sizing it.
        if (editable) table->setColumnWidth(first, ADD_REMOVE_WIDTH);
        else table->setColumnHidden(first, true);
        if (first + 1 < columns) table->setColumnWidth(first + 1, COMMAND_WIDTH);
        if (first + 2 < columns) table->setColumnWidth(first + 2, PARAMETER_WIDTH);
        if (first + 3 < columns) table->setColumnWidth(first + 3, LINK_WIDTH);
    }
    // Opens the editors over the whole table. With no rows, rowCount() - 1 is -1, so the range is
    // upside down and nothing opens.
    onDataChanged(actionModel->index(0, 0),
                  actionModel->index(actionModel->rowCount() - 1, actionModel->columnCount() - 1));
    connect(actionModel, &ActionModel::dataChanged, this, &ActionView::onDataChanged);
    connect(actionModel, &ActionModel::rowsInserted, this, &ActionView::onRowsInserted);
}

ActionView::~ActionView() {
    // The table and its editors go first: they read the set while closing.
    delete table;
    delete set;
}

void ActionView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) {
    // A range that is one cell, or upside down, opens no editors.
    if (topLeft == bottomRight || bottomRight.row() < topLeft.row()) return;
    const ActionSet &edited = *set;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            const QModelIndex index = actionModel->index(row, column);
            if (!index.isValid()) continue;
            // Closing first means each reported cell ends with an editor built over current data,
            // or with none.
            table->closePersistentEditor(index);
            const int event = ActionModel::eventOf(column);
            const int count = actionModel->commandCount(event);
            bool open = false;
            // The position in the group picks the rule. Add/remove always gets an editor. The
            // command chooser opens only where the cell shows no text and the row is at most the
            // command count: with 2 commands, rows 0..2 qualify. The parameter opens on rows
            // holding a command. The link opens only in column 3, on first-event commands whose
            // flags have bit 1.
            switch (column % 4) {
            case 0: open = true; break;
            case 1: open = index.data(Qt::DisplayRole).toString().isEmpty() && row <= count; break;
            case 2:
                open = row < count &&
                       !(column == UP_PARAMETER_COLUMN && (edited.events()[1].commands[row].flags & 2));
                break;
            default:
                open = column == LINK_COLUMN && row < actionModel->commandCount(0) &&
                       (edited.events()[0].commands[row].flags & 1);
                break;
            }
            if (open) table->openPersistentEditor(index);
        }
    }
    // The editors just opened or closed are new widgets, so the tab chain is rebuilt.
    updateTabOrder();
}

// The new row may not be laid out yet: the view's own scroll to the bottom
// lays it out first, then takes the scroll bar to its maximum.
void ActionView::onRowsInserted() { table->scrollToBottom(); }

QWidget *ActionView::cellEditor(int row, int column) const {
    // The persistent editor open on that cell, or null when none is open.
    return table->indexWidget(actionModel->index(row, column));
}

void ActionView::setTabNeighbours(QWidget *before, const QList<QWidget *> &after) {
    tabBefore = before;
    tabAfter = after;
    updateTabOrder();
}

void ActionView::updateTabOrder() {
    QList<QWidget *> chain;
    if (tabBefore) chain << tabBefore;
    for (int row = 0; row < actionModel->rowCount(); ++row) {
        for (int column = 0; column < actionModel->columnCount(); ++column) {
            QWidget *editor = cellEditor(row, column);
            if (!editor) continue;
            // Only the editor's own direct children that accept Tab join the chain; the editor
            // widget itself does not.
            for (QWidget *child : editor->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (child->focusPolicy() & Qt::TabFocus) chain << child;
        }
    }
    chain << tabAfter;
    // Links the chain pairwise; a chain of zero or one widget sets nothing.
    for (int i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void ActionView::reopenParameterEditors(const QString &commandName) {
    // Visits columns 2 and 6, the parameter column of each event group.
    for (int column = 2; column < actionModel->columnCount(); column += 4) {
        for (int row = 0; row < actionModel->rowCount(); ++row) {
            const QModelIndex index = actionModel->index(row, column);
            // Skips cells with no open editor and cells whose command has another name.
            if (!table->indexWidget(index) || index.data(Qt::EditRole).value<CommandType>().name != commandName)
                continue;
            // Closing and reopening builds the editor again from what the set holds now.
            table->closePersistentEditor(index);
            table->openPersistentEditor(index);
        }
    }
    updateTabOrder();
}

void ActionView::commitTypedText() {
    // The persistent editors live under the viewport; the search reaches line edits at any depth.
    for (QLineEdit *line : table->viewport()->findChildren<QLineEdit *>()) {
        // isModified marks user typing; clearing it keeps a second call from signalling the same
        // text again.
        if (!line->isModified()) continue;
        line->setModified(false);
        // The signal goes to the nearest enclosing ActionItemEditor. A line edit with no such
        // ancestor only loses its mark.
        for (QWidget *up = line->parentWidget(); up; up = up->parentWidget()) {
            if (auto *editor = qobject_cast<ActionItemEditor *>(up)) {
                Q_EMIT editor->dataModified();
                break;
            }
        }
    }
}
