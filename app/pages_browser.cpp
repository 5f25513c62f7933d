// The pages browser (see pages_browser.h).
#include "app/pages_browser.h"

#include <QAbstractItemView>
#include <QAction>

#include "app/document.h"
#include "core/document/pages.h"
#include "ui_pages_browser.h"

PagesBrowser::PagesBrowser(Document *document, QWidget *parent)
    : QFrame(parent), ui(new Ui_PagesBrowserClass), document(document) {
    ui->setupUi(this);
    // A style that pops the list up over the whole screen would ignore the
    // form's limit of visible items: a long document's numbers scroll in a
    // list of that many instead.
    ui->comboBox->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    ui->comboBox->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(document, &Document::documentLoaded, this, &PagesBrowser::onPagesChanged);
    connect(document, &Document::documentPagesChanged, this, &PagesBrowser::onPagesChanged);
    nextAction = new QAction(QIcon(QStringLiteral(":/resources/bitmaps/page_next.png")), QString(), this);
    nextAction->setShortcut(QKeySequence(Qt::Key_PageDown));
    connect(nextAction, &QAction::triggered, document, &Document::gotoNextPage);
    previousAction = new QAction(QIcon(QStringLiteral(":/resources/bitmaps/page_previous.png")), QString(), this);
    previousAction->setShortcut(QKeySequence(Qt::Key_PageUp));
    connect(previousAction, &QAction::triggered, document, &Document::gotoPreviousPage);
    ui->leftButton->setDefaultAction(previousAction);
    ui->rightButton->setDefaultAction(nextAction);
    onPagesChanged();
    if (document->isPlayerMode())
        ui->comboBox->hide();
    else
        connect(ui->comboBox, static_cast<void (QComboBox::*)(int)>(&QComboBox::currentIndexChanged), this,
                &PagesBrowser::onCurrentIndexChanged);
}

PagesBrowser::~PagesBrowser() { delete ui; }

QToolButton *PagesBrowser::leftButton() const { return ui->leftButton; }
QToolButton *PagesBrowser::rightButton() const { return ui->rightButton; }
QComboBox *PagesBrowser::comboBox() const { return ui->comboBox; }
QLabel *PagesBrowser::label() const { return ui->label; }

void PagesBrowser::onPagesChanged() {
    CoreDocument *core = document->coreDocument();
    // While the background is edited, new objects go to the layer of the page
    // shown: no control may turn the page, the combo box included.
    const bool editing = is_background_editing(core) == 1;
    if (editing) {
        previousAction->setEnabled(false);
        nextAction->setEnabled(false);
        ui->label->setEnabled(false);
    } else {
        previousAction->setEnabled(has_previous_page(core) == 1);
        nextAction->setEnabled(has_next_page(core) == 1);
        ui->label->setEnabled(true);
    }
    ui->comboBox->setEnabled(!editing);
    const int count = get_page_count(core);
    const int current = get_current_page_number(core);
    // The behaviour decides, not the combo box's visibility: a new window
    // loads its file before it is first shown.
    if (!document->isPlayerMode()) {
        refilling = true;
        ui->comboBox->clear();
        QStringList numbers;
        numbers.reserve(count);
        for (int i = 1; i <= count; ++i) numbers << QString::number(i);
        ui->comboBox->addItems(numbers);
        ui->comboBox->setCurrentIndex(current - 1);
        ui->comboBox->setMinimumContentsLength(count < 10 ? 1 : count < 100 ? 2 : 3);
        ui->label->setText(QStringLiteral("/%2").arg(count));
        refilling = false;
    } else {
        ui->label->setText(QStringLiteral("%1/%2").arg(current).arg(count));
    }
}

void PagesBrowser::onCurrentIndexChanged(int index) {
    if (refilling || index < 0) return;
    document->gotoPage(index + 1);
}
