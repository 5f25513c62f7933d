#include "panels/properties_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include "core/document/document_input.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/base/core_memory.h"
#include "ui_properties_view.h"
#include "view/view_document.h"

namespace {

const int IDS_ROLE = Qt::UserRole;

// The object classes this window tells apart.
enum {
    CLASS_NUMBER = 36,
    CLASS_TIMER = 37,
    CLASS_NUMBER_BUILT = 38,
    CLASS_LABEL = 41,
    CLASS_PRISM = 45,
    CLASS_POLYHEDRON_BUILT = 50,
    CLASS_NET = 58,
    CLASS_NET_BUILT = 59,
    CLASS_EXPRESSION = 63,
    CLASS_ACTION = 80
};

// The comment as typed: toPlainText() would turn its non-breaking spaces
// (French typography puts them before ":" and between a number and its unit)
// into plain ones; the raw text keeps them, with its block and line
// separators made line breaks.
QString commentText(const QTextEdit *edit) {
    QString text = edit->document()->toRawText();
    for (QChar &c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    return text;
}

bool isNumberClass(int objectClass) {
    return objectClass == CLASS_NUMBER || objectClass == CLASS_TIMER || objectClass == CLASS_NUMBER_BUILT;
}

QVector<int> idsOf(const QTreeWidgetItem *item) {
    return item ? item->data(0, IDS_ROLE).value<QVector<int>>() : QVector<int>();
}

void setBold(QTreeWidgetItem *item, bool bold) {
    if (!item) return;
    QFont font = item->font(0);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    item->setFont(0, font);
}

// Lists objects by the given ids; the size of the set.
int listByIds(ViewDocument *document, const QVector<int> &ids) {
    return ids.isEmpty() ? 0 : list_objects_by_id(document->coreDocument(), ids.size(), ids.constData());
}

// Gives or takes the selection and the page mark (bits 0x20 and 0x40) of each
// object of an entry: the object and its label. Each is listed by its own id
// just before: a change dispatches, and what answers it (this window's boxes,
// the other panels) lists other objects meanwhile.
void markObjects(ViewDocument *document, const QVector<int> &ids, int values) {
    for (int id : ids)
        if (list_objects_by_id(document->coreDocument(), 1, &id) == 1) document->setListedObjectStates(0, values, 0x60);
}

}  // namespace

PropertiesView::PropertiesView(ViewDocument *document, QWidget *parent)
    : QWidget(parent, Qt::Tool), ui(new Ui::PropertiesViewClass), document(document) {
    qRegisterMetaType<QVector<int>>("QVector<int>");
    ui->setupUi(this);
    setWindowTitle(tr("properties_title"));
    ui->contructionGroupBox->setTitle(tr("properties_construction"));
    ui->statesGroupBox->setTitle(tr("properties_state"));
    ui->commentGroupBox->setTitle(tr("properties_comment"));
    ui->hiddenState->setText(tr("properties_state_hidden"));
    ui->lockedMoveState->setText(tr("properties_state_locked_move"));
    ui->animatedState->setText(tr("properties_state_animated"));
    ui->lockedEditState->setText(tr("properties_state_locked_edit"));

    QTreeWidget *tree = ui->treeWidget;
    tree->setMouseTracking(true);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(true);
    // The current entry looks the same whether or not the window is active.
    QPalette palette = tree->palette();
    const QColor highlight = palette.color(QPalette::Inactive, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, text);
    }
    tree->setPalette(palette);
    tree->installEventFilter(this);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &PropertiesView::onItemDoubleClicked);
    // While the comment has the focus, keys edit it rather than trigger the
    // main window's shortcuts: this window counts as part of it, and Page Up
    // or Page Down would turn the page under the comment being typed.
    ui->textEdit->installEventFilter(QCoreApplication::instance());
    if (document) connect(document, &ViewDocument::documentLoaded, this, &PropertiesView::onDocumentLoaded);
    // Empty until a selection is shown; nothing is asked of the document yet,
    // as the view that makes this window may not be laid out.
    tree->setEnabled(false);
    updateStates();
    updateComment();
}

PropertiesView::~PropertiesView() { delete ui; }

QTreeWidget *PropertiesView::tree() const { return ui->treeWidget; }
QCheckBox *PropertiesView::hiddenBox() const { return ui->hiddenState; }
QCheckBox *PropertiesView::lockedMoveBox() const { return ui->lockedMoveState; }
QCheckBox *PropertiesView::animatedBox() const { return ui->animatedState; }
QCheckBox *PropertiesView::lockedEditBox() const { return ui->lockedEditState; }
QTextEdit *PropertiesView::commentEdit() const { return ui->textEdit; }

void PropertiesView::dispatch() { document->processChanges(); }

bool PropertiesView::updateFromSelection() {
    if (updating) return false;
    CoreDocument *core = document->coreDocument();
    const int count = list_selected_objects(core);
    bool show = false;
    const int first = count >= 1 ? get_listed_object_type(core, 0) : 0;
    // A number shown by its label (and watched by its action) stands for all.
    if ((count == 2 || count == 3) &&
        (first == CLASS_NUMBER || first == CLASS_TIMER || first == CLASS_NUMBER_BUILT || first == CLASS_EXPRESSION) &&
        get_listed_object_type(core, 1) == CLASS_LABEL &&
        (count == 2 || get_listed_object_type(core, 2) == CLASS_ACTION)) {
        show = true;
    } else if (count == 1) {
        show = true;
    } else if (count >= 2) {
        // A solid or a net is selected with its faces.
        show = (first >= CLASS_PRISM && first <= CLASS_POLYHEDRON_BUILT) || first == CLASS_NET ||
               first == CLASS_NET_BUILT;
    }
    navigation.clear();
    buildTree(show ? 0 : -1);
    return true;
}

void PropertiesView::buildTree(int index) {
    CoreDocument *core = document->coreDocument();
    updating = true;
    const int count = index >= 0 ? list_object_and_parents(core, index) : 0;
    QTreeWidget *tree = ui->treeWidget;
    tree->clear();
    tree->setEnabled(false);
    QTreeWidgetItem *objectEntry = nullptr;
    if (index >= 0 && count >= 1) {
        if (!navigation.isEmpty()) {
            auto *back = new QTreeWidgetItem(tree, QStringList{QStringLiteral("..")});
            back->setIcon(0, QIcon(QStringLiteral(":/resources/bitmaps/back.png")));
            back->setData(0, IDS_ROLE, QVariant::fromValue(QVector<int>()));
        }
        objectEntry = new QTreeWidgetItem(tree);
        tree->setEnabled(true);
        for (int i = 1; i < count; ++i) {
            const QVector<int> ids = document->listedObjectIds(i);
            // A number without a label has nothing on the page to show for it.
            if (isNumberClass(get_listed_object_type(core, i)) && ids.size() < 2) continue;
            char *relation = get_listed_object_relation(core, i);
            auto *child = new QTreeWidgetItem(objectEntry);
            child->setText(0, tr(relation ? relation : ""));
            child->setData(0, IDS_ROLE, QVariant::fromValue(ids));
            release_core_text(relation);
        }
        char *relation = get_listed_object_relation(core, 0);
        objectEntry->setText(0, tr(relation ? relation : ""));
        release_core_text(relation);
        objectEntry->setData(0, IDS_ROLE, QVariant::fromValue(document->listedObjectIds(0)));
        objectEntry->setExpanded(true);
        clear_selection(core);
        dispatch();
    }
    clear_hover(core);
    dispatch();
    clear_highlight_marks(core);
    dispatch();
    updating = false;
    if (objectEntry) {
        tree->setCurrentItem(objectEntry);
    } else {
        updating = true;
        currentIds.clear();
        updating = false;
        updateStates();
        updateComment();
    }
}

void PropertiesView::on_treeWidget_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous) {
    if (updating) return;
    updating = true;
    if (previous) {
        setBold(previous, false);
        markObjects(document, idsOf(previous), 0);
    }
    if (current) {
        setBold(current, true);
        currentIds = idsOf(current);
        markObjects(document, currentIds, 0x60);
    } else {
        currentIds.clear();
    }
    updating = false;
    updateStates();
    updateComment();
}

bool PropertiesView::listCurrentObject() {
    return !currentIds.isEmpty() && listByIds(document, currentIds.mid(0, 1)) == 1;
}

void PropertiesView::updateStates() {
    int values = 0, applicable = 0;
    const bool listed = listCurrentObject() && document->listedObjectStates(0, &values, &applicable);
    const struct {
        QCheckBox *box;
        int bit;
    } boxes[] = {{ui->hiddenState, 1}, {ui->animatedState, 2}, {ui->lockedEditState, 4}, {ui->lockedMoveState, 8}};
    const bool was = updating;
    updating = true;
    for (const auto &row : boxes) {
        row.box->setEnabled(listed && (applicable & row.bit));
        row.box->setChecked(listed && (values & row.bit));
    }
    updating = was;
}

void PropertiesView::updateComment() {
    bool has = false;
    QString text;
    const bool listed = listCurrentObject() && document->listedObjectComment(0, &has, &text);
    const bool was = updating;
    updating = true;
    // Every object can carry a comment; the flag only says whether it has one
    // yet, so it must not keep the box closed to a first comment.
    ui->textEdit->setEnabled(listed);
    const QString shown = listed ? text : QString();
    const int shownId = listed ? currentIds.first() : 0;
    if (commentText(ui->textEdit) != shown) ui->textEdit->setPlainText(shown);
    // The box's own undo and redo would otherwise take back, into the object
    // now shown, what was typed for the one before when both comments read
    // alike (setPlainText, which starts the history again, is then skipped).
    else if (shownId != commentObjectId) ui->textEdit->document()->clearUndoRedoStacks();
    commentObjectId = shownId;
    updating = was;
}

void PropertiesView::setState(int mask, int value) {
    if (listCurrentObject()) document->setListedObjectStates(0, value, mask);
}

void PropertiesView::setComment(const QString &text) {
    if (listCurrentObject()) document->setListedObjectComment(0, text);
}

void PropertiesView::on_textEdit_textChanged() {
    if (updating) return;
    setComment(commentText(ui->textEdit));
}

void PropertiesView::onItemDoubleClicked(QTreeWidgetItem *item, int) {
    if (!item) return;
    if (item->parent()) {
        // A labelled parent lists its label too: the first id names it.
        const QVector<int> ids = idsOf(item);
        if (ids.isEmpty()) return;
        QTreeWidget *tree = ui->treeWidget;
        const QTreeWidgetItem *shown = tree->topLevelItem(navigation.isEmpty() ? 0 : 1);
        const QVector<int> shownIds = idsOf(shown);
        if (shownIds.isEmpty() || listByIds(document, ids.mid(0, 1)) != 1) return;
        navigation.append(shownIds.first());
        buildTree(0);
        return;
    }
    if (idsOf(item).isEmpty() && !navigation.isEmpty()) {
        const int id = navigation.takeLast();
        if (listByIds(document, QVector<int>{id}) == 1) buildTree(0);
    }
}

void PropertiesView::on_animatedState_clicked(bool checked) {
    setState(2, checked ? 2 : 0);
    updateStates();
}

void PropertiesView::on_hiddenState_clicked(bool checked) {
    if (checked) setState(1, 1);
    else setState(0x21, 0x20);   // shown again, and selected
    updateStates();
}

void PropertiesView::on_lockedEditState_clicked(bool checked) {
    setState(4, checked ? 4 : 0);
    updateStates();
}

void PropertiesView::on_lockedMoveState_clicked(bool checked) {
    setState(8, checked ? 8 : 0);
    updateStates();
}

void PropertiesView::onToolsChanged() {
    if (isVisible() && !document->isPointerTool()) hide();
}

void PropertiesView::onDocumentLoaded() {
    // The entries name objects by runtime ids, which the new document gives
    // to other objects: the boxes and the comment would change those.
    navigation.clear();
    buildTree(-1);
    if (isVisible()) hide();
}

void PropertiesView::updateValues() {
    updateStates();
    updateComment();
}

void PropertiesView::showEvent(QShowEvent *event) {
    connect(document, &ViewDocument::selectionChanged, this, &PropertiesView::updateFromSelection, Qt::UniqueConnection);
    connect(document, &ViewDocument::selectionValuesChanged, this, &PropertiesView::updateValues, Qt::UniqueConnection);
    connect(document, &ViewDocument::toolsChanged, this, &PropertiesView::onToolsChanged, Qt::UniqueConnection);
    clear_hover(document->coreDocument());
    dispatch();
    QWidget::showEvent(event);
}

void PropertiesView::hideEvent(QHideEvent *event) {
    disconnect(document, &ViewDocument::selectionChanged, this, &PropertiesView::updateFromSelection);
    disconnect(document, &ViewDocument::selectionValuesChanged, this, &PropertiesView::updateValues);
    disconnect(document, &ViewDocument::toolsChanged, this, &PropertiesView::onToolsChanged);
    clear_highlight_marks(document->coreDocument());
    dispatch();
    QWidget::hideEvent(event);
}

void PropertiesView::enterEvent(QEvent *event) {
    clear_hover(document->coreDocument());
    dispatch();
    if (parentWidget() && parentWidget()->window()->isActiveWindow()) activateWindow();
    QWidget::enterEvent(event);
}

void PropertiesView::leaveEvent(QEvent *event) {
    if (!ui->textEdit->hasFocus() && isActiveWindow() && parentWidget()) parentWidget()->window()->activateWindow();
    QWidget::leaveEvent(event);
}

void PropertiesView::keyPressEvent(QKeyEvent *event) {
    if (isActiveWindow() && event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PropertiesView::event(QEvent *event) {
    if (event->type() == QEvent::NonClientAreaMouseMove && !isModal() && isActiveWindow() && parentWidget())
        parentWidget()->window()->activateWindow();
    return QWidget::event(event);
}

// Return on an entry acts as a double click on it, once per key press; the
// tree's own handling of the key is left out so it does not act twice.
bool PropertiesView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ui->treeWidget && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
            onItemDoubleClicked(ui->treeWidget->currentItem(), 0);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
