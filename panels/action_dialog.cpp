// The action dialog's window: the event labels above the table, the auto-up
// box of toggle buttons, OK and Cancel.
#include "panels/action_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QRegularExpression>

#include "core/document/document_input.h"
#include "core/document/pages.h"
#include "panels/action_view.h"
#include "ui_action_dialog.h"
#include "view/view_document.h"

namespace {
// Fixed spacers that line each event's label up with its command column.
const int EDITABLE_LABEL_OFFSETS[2] = {30, 275};
const int FIXED_LABEL_OFFSETS[2] = {0, 217};
const int AUTO_UP_OFFSET = 33;
// The first event's label is as wide as its columns less the spacer that
// follows it, so that the second label starts over the second command column.
const int EDITABLE_FIRST_LABEL_WIDTH = 30 + 150 + 300 + 30 + 30 - 30 - 275;
const int FIXED_FIRST_LABEL_WIDTH = 150 + 300 + 30 - 217;
const int BOLD_WEIGHT = 75;

const char *eventLabelKey(const QString &event) {
    static const char *const KEYS[][2] = {
        {"onClick", "action_on_click"}, {"onDown", "action_on_down"}, {"onUp", "action_on_up"},
        {"onTrue", "action_on_true"},   {"onFalse", "action_on_false"}, {"onEnter", "action_on_enter"},
    };
    for (const auto &row : KEYS)
        if (event == QLatin1String(row[0])) return row[1];
    return nullptr;
}

// The own layer of each page, by number.
QVector<int> ownPageLayers(CoreDocument *core) {
    QVector<int> layers;
    const int pages = core ? get_page_count(core) : 0;
    for (int n = 1; n <= pages; ++n) layers << get_numbered_page_own_layer(core, n);
    return layers;
}

// Each goto_page page number of the set that named the page whose own layer
// was before[number - 1] now names that page where it stands; a page that
// went keeps its number, as the document's scripts keep it. True when a
// target changed.
bool followPageTargets(ActionSet *set, const QVector<int> &before, CoreDocument *core) {
    static const QRegularExpression number(QStringLiteral("^(\\s*)(\\d+)(\\s*)$"));
    bool changed = false;
    for (ActionEvent &event : set->events()) {
        for (CommandType &command : event.commands) {
            if (command.name != QLatin1String("goto_page") || command.params.isEmpty()) continue;
            const QRegularExpressionMatch match = number.match(command.params[0]);
            if (!match.hasMatch()) continue;
            bool read = false;
            const int page = match.captured(2).toInt(&read);
            if (!read || page < 1 || page > before.size() || before[page - 1] == 0) continue;
            const int now = find_page_by_own_layer(core, before[page - 1]);
            if (now == 0 || now == page) continue;
            command.params[0] = match.captured(1) + QString::number(now) + match.captured(3);
            changed = true;
        }
    }
    return changed;
}
}  // namespace

ActionDialog::ActionDialog(ViewDocument *document, int objectId, ActionSet *set, bool editable, QWidget *parent)
    : QDialog(parent), ui(new Ui::ActionDialogClass), document(document), object(objectId) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (document && document->hasActionDialogPosition()) move(document->actionDialogPosition());
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ActionDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &ActionDialog::reject);
    if (document) connect(document, &ViewDocument::documentLoaded, this, &ActionDialog::onDocumentLoaded);
    // An object's dialog finds its object again by id, which an undo or a
    // redo may have given to another object.
    if (document && objectId > 0)
        connect(document, &ViewDocument::figureRestored, this, &ActionDialog::onDocumentLoaded);

    const ActionSet edited = set ? *set : ActionSet();
    for (int i = 0; i < edited.events().size(); ++i) {
        const QString name = edited.events()[i].name;
        const int offset = i < 2 ? (editable ? EDITABLE_LABEL_OFFSETS[i] : FIXED_LABEL_OFFSETS[i]) : 0;
        ui->headersLayout->addSpacing(offset);
        const char *key = eventLabelKey(name);
        auto *label = new QLabel(key ? tr(key) : QString(), this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        QFont bold = label->font();
        bold.setWeight(BOLD_WEIGHT);
        label->setFont(bold);
        if (i == 0 && edited.events().size() == 2)
            label->setFixedWidth(editable ? EDITABLE_FIRST_LABEL_WIDTH : FIXED_FIRST_LABEL_WIDTH);
        ui->headersLayout->addWidget(label);
        if (name == QLatin1String("onUp")) {
            ui->headersLayout->addSpacing(AUTO_UP_OFFSET);
            autoUp = new QCheckBox(tr("action_dialog_auto_up"), this);
            autoUp->setChecked(edited.type() == ACTION_TOGGLE_AUTO_UP);
            connect(autoUp, &QCheckBox::clicked, this, &ActionDialog::onChecked);
            ui->headersLayout->addWidget(autoUp);
        }
    }
    ui->headersLayout->addStretch();
    const int page = document && document->coreDocument() ? get_current_page_number(document->coreDocument()) : 0;
    actionView = new ActionView(document, edited, page, editable, this);
    ui->viewLayout->addWidget(actionView);
    if (edited.events().size() == 1) resize(width() / 2 + 20, height());
    ActionSet opened = actionView->actionSet();
    opened.syncLinkedParameters();
    openedScript = opened.toString();
    openedType = opened.type();
    if (document) {
        pageLayers = ownPageLayers(document->coreDocument());
        connect(document, &ViewDocument::documentPagesChanged, this, &ActionDialog::followPages);
    }
    actionView->setTabNeighbours(autoUp, {ui->buttonBox->button(QDialogButtonBox::Ok),
                                          ui->buttonBox->button(QDialogButtonBox::Cancel)});
}

ActionDialog::~ActionDialog() { delete ui; }

void ActionDialog::followPages() {
    CoreDocument *core = document ? document->coreDocument() : nullptr;
    if (!core || !actionView) return;
    const QVector<int> before = pageLayers;
    pageLayers = ownPageLayers(core);
    if (pageLayers == before) return;
    // The script as opened follows too: a renumbering alone is no edit.
    ActionSet opened(openedType, openedScript);
    if (followPageTargets(&opened, before, core)) openedScript = opened.toString();
    followPageTargets(&actionView->actionSet(), before, core);
    // The page lists show the pages there are now.
    actionView->reopenParameterEditors(QStringLiteral("goto_page"));
}

ActionSet ActionDialog::actionSet() const { return actionView ? actionView->actionSet() : ActionSet(); }

void ActionDialog::onChecked(bool checked) { actionView->actionSet().setAutoUp(checked); }

void ActionDialog::accept() {
    // OK reached by its mnemonic takes no focus: the text being typed is
    // written first, as a click on OK would have done.
    actionView->commitTypedText();
    if (document && document->isChooseTool()) document->validChooseTool();
    ActionSet &edited = actionView->actionSet();
    edited.syncLinkedParameters();
    QDialog::accept();
    if (document) document->clearSelection();
}

bool ActionDialog::isEdited() {
    actionView->commitTypedText();
    ActionSet now = actionView->actionSet();
    now.syncLinkedParameters();
    return now.type() != openedType || now.toString() != openedScript;
}

void ActionDialog::onDocumentLoaded() {
    // Those told of OK or Cancel would write the script, or remove the new
    // button, by an id or a page that now names something else (the document
    // was replaced, or the object's figure read again by an undo or a redo).
    disconnect(this, &QDialog::accepted, nullptr, nullptr);
    disconnect(this, &QDialog::rejected, nullptr, nullptr);
    QDialog::reject();
}

void ActionDialog::reject() {
    if (document && document->isChooseTool()) document->setPointerTool();
    QDialog::reject();
    if (document) document->clearSelection();
}

void ActionDialog::enterEvent(QEvent *event) {
    if (document && document->coreDocument()) {
        clear_hover(document->coreDocument());
        document->processChanges();
    }
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (windowModality() == Qt::NonModal && owner && owner->isActiveWindow()) activateWindow();
    QDialog::enterEvent(event);
}

void ActionDialog::leaveEvent(QEvent *event) {
    returnActivationOnLeave(this);
    QDialog::leaveEvent(event);
}

void ActionDialog::moveEvent(QMoveEvent *event) {
    if (document) document->setActionDialogPosition(pos());
    event->accept();
}
