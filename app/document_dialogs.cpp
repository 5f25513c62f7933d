// The document properties and settings dialogs (see document_dialogs.h).
#include "app/document_dialogs.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>
#include <limits>

#include "core/base/object_record.h"
#include "ui_base/decimal_mark_validator.h"
#include "core/document/document_settings.h"
#include "core/document/undo_history.h"
#include "core/document/tool_table.h"
#include "ui_document_properties.h"
#include "ui_document_settings.h"

namespace {
const int MAX_SCORE = 9999;
const double MIN_PAGE_CM = 1;
const double MAX_PAGE_CM = 50;
const double SIZE_TOLERANCE = 1e-12;

// Numbers in the fields carry no group separators: "1 000" would not read back.
QLocale fieldLocale(const QValidator *validator) {
    QLocale locale = validator ? validator->locale() : QLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

bool sameSize(double a, double b) { return std::fabs(a - b) <= SIZE_TOLERANCE * std::max(std::fabs(a), std::fabs(b)); }

// The description as plain text: toPlainText() would turn its non-breaking
// spaces (French typography puts them before ":" and inside quotes) into
// plain ones; the raw text keeps them, with its block and line separators
// made line breaks.
QString descriptionText(const QTextEdit *edit) {
    QString text = edit->document()->toRawText();
    for (QChar &c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    return text;
}

// The runtime id of the document's score object; 0 when there is none.
int scoreObjectId(Document *document) {
    FigureObject *object = nullptr;
    double value = 0;
    get_document_score(document->coreDocument(), &value, &object);
    return object ? object->id : 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Properties.

DocumentPropertiesDialog::DocumentPropertiesDialog(Document *document, QWidget *parent)
    : QDialog(parent), ui(new Ui_DocumentPropertiesClass), document(document) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *validator = new QIntValidator(0, MAX_SCORE, this);
    validator->setLocale(QLocale());
    ui->scoreMaxEdit->setValidator(validator);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &DocumentPropertiesDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &DocumentPropertiesDialog::reject);
    connect(document, &Document::documentLoaded, this, &DocumentPropertiesDialog::onDocumentLoaded);
    // A line edit cuts its text at 32767 characters by default: a longer
    // title or keyword list read from a file would be cut by OK.
    ui->titleEdit->setMaxLength(std::numeric_limits<int>::max());
    ui->keywordsEdit->setMaxLength(std::numeric_limits<int>::max());
    info = document->properties();
    initialScoreId = scoreObjectId(document);
    ui->titleEdit->setText(info.title);
    ui->descriptionEdit->setPlainText(info.description);
    shownDescription = descriptionText(ui->descriptionEdit);
    ui->keywordsEdit->setText(info.keywords);
    showScore();
    ui->titleEdit->setFocus();
    const int maximum = get_document_score_max(document->coreDocument());
    if (maximum == -1) {
        const QString text = tr("docproperties_score_max_default");
        const int dash = text.indexOf(QLatin1Char('-'));
        ui->scoreMaxEdit->setText(dash < 0 ? text : text.mid(dash + 1));
    } else {
        ui->scoreMaxEdit->setText(fieldLocale(validator).toString(maximum));
    }
    initialMaximum = maximum;
    shownMaximum = ui->scoreMaxEdit->text();
}

// Its connections to the document go with it; the document itself may be
// gone already: the window deletes its document before its child windows.
DocumentPropertiesDialog::~DocumentPropertiesDialog() { delete ui; }

QLineEdit *DocumentPropertiesDialog::titleEdit() const { return ui->titleEdit; }
QTextEdit *DocumentPropertiesDialog::descriptionEdit() const { return ui->descriptionEdit; }
QLineEdit *DocumentPropertiesDialog::keywordsEdit() const { return ui->keywordsEdit; }
QToolButton *DocumentPropertiesDialog::scoreButton() const { return ui->scoreButton; }
QLabel *DocumentPropertiesDialog::scoreValue() const { return ui->scoreValue; }
QLineEdit *DocumentPropertiesDialog::scoreMaxEdit() const { return ui->scoreMaxEdit; }

void DocumentPropertiesDialog::showScore() {
    double value = 0;
    FigureObject *object = nullptr;
    const int state = get_document_score(document->coreDocument(), &value, &object);
    if (!object) {
        ui->scoreValue->setText(QStringLiteral("--.--"));
    } else if (state == 1 && std::isfinite(value)) {
        QString shown = QStringLiteral("%1").arg(value, 0, 'f', 2);
        // A hair below 0 (0.3 - 0.1 - 0.2) rounds to nothing: no "-0.00".
        if (shown == QLatin1String("-0.00")) shown.remove(0, 1);
        ui->scoreValue->setText(shown);
    } else {
        ui->scoreValue->setText(tr("number_value_indeterminate"));
    }
}

void DocumentPropertiesDialog::on_scoreButton_clicked() {
    // The redo steps that the pick would free are kept for a Cancel.
    if (pickUndoDepth < 0) pickUndoDepth = begin_returnable_edits(document->coreDocument());
    hide();
    document->setTool(QStringLiteral("select_score_tool"), true);
    picking = true;
    connect(document, &Document::toolsChanged, this, &DocumentPropertiesDialog::onToolsChanged);
}

void DocumentPropertiesDialog::onToolsChanged() {
    if (get_current_tool(document->coreDocument(), nullptr) == TOOL_SELECT_SCORE) return;
    disconnect(document, &Document::toolsChanged, this, &DocumentPropertiesDialog::onToolsChanged);
    picking = false;
    showScore();
    show();
    // The maximum is what a new score needs next.
    activateWindow();
    ui->scoreMaxEdit->setFocus();
}

void DocumentPropertiesDialog::onDocumentLoaded() {
    // While the score is picked the window is free, and a file opened into it
    // or a revert replaces the document: its texts, maximum and score object
    // are not this dialog's to change.
    documentReplaced = true;
    if (picking) {
        disconnect(document, &Document::toolsChanged, this, &DocumentPropertiesDialog::onToolsChanged);
        picking = false;
    }
    reject();
}

void DocumentPropertiesDialog::accept() {
    if (documentReplaced) return;
    const QString text = ui->scoreMaxEdit->text().trimmed();
    FigureObject *object = nullptr;
    double value = 0;
    get_document_score(document->coreDocument(), &value, &object);
    int maximum = -1;
    bool read = true;
    // Left as shown, the field holds the stored maximum, which a file may give
    // beyond what the field takes typed: it is kept rather than refused.
    if (ui->scoreMaxEdit->text() == shownMaximum && !text.isEmpty()) {
        maximum = initialMaximum;
    } else if (!text.isEmpty()) {
        maximum = fieldLocale(ui->scoreMaxEdit->validator()).toInt(text, &read);
        read = read && maximum >= 0 && maximum <= MAX_SCORE;
    }
    // A score needs a maximum; a maximum must read.
    if ((object && text.isEmpty()) || !read) {
        ui->scoreMaxEdit->selectAll();
        ui->scoreMaxEdit->setFocus();
        return;
    }
    info.title = ui->titleEdit->text();
    // Left as shown, the field holds the stored description, whose line ends
    // a file may give as CR LF, CR or line separators where the field shows
    // plain breaks: it is kept as stored rather than rewritten.
    const QString description = descriptionText(ui->descriptionEdit);
    if (description != shownDescription) info.description = description;
    info.keywords = ui->keywordsEdit->text();
    document->setProperties(info);
    set_document_score_max(document->coreDocument(), maximum);
    if (pickUndoDepth >= 0) end_returnable_edits(document->coreDocument());
    document->processChanges();
    QDialog::accept();
}

void DocumentPropertiesDialog::reject() {
    // A score object picked (or cleared) on the page is part of what is
    // cancelled: it would otherwise stay, without the maximum it needs.
    if (!documentReplaced && scoreObjectId(document) != initialScoreId) {
        set_document_score_object(document->coreDocument(), initialScoreId);
        // The pick and its putting back are no edit: no steps are left whose
        // undo would bring the cancelled pick back, nor a change to save.
        // The redo steps that the pick freed come back with them.
        if (pickUndoDepth >= 0) drop_returned_undo_steps(document->coreDocument(), pickUndoDepth);
        document->processChanges();
    }
    // Whatever is still kept for a Cancel goes, also when the document was
    // replaced meanwhile.
    if (pickUndoDepth >= 0) end_returnable_edits(document->coreDocument());
    QDialog::reject();
}

// ---------------------------------------------------------------------------
// Settings.

DocumentSettings::DocumentSettings(Document *document, QWidget *parent)
    : QDialog(parent), ui(new Ui_DocumentSettingsClass), document(document) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    for (QLineEdit *edit : {ui->widthEdit, ui->heightEdit}) {
        auto *validator = new DecimalMarkValidator(MIN_PAGE_CM, MAX_PAGE_CM, 2, true, edit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale());
        edit->setValidator(validator);
    }
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &DocumentSettings::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &DocumentSettings::reject);
    CoreDocument *core = document->coreDocument();
    double width = 0, height = 0;
    if (get_document_page_size(core, &width, &height) != 1) width = height = 0;
    initialWidth = width;
    initialHeight = height;
    const QLocale locale = fieldLocale(ui->widthEdit->validator());
    ui->widthEdit->setText(locale.toString(width, 'g', 6));
    ui->heightEdit->setText(locale.toString(height, 'g', 6));
    shownWidth = ui->widthEdit->text();
    shownHeight = ui->heightEdit->text();
    initialTooltips = get_document_tooltips(core) == 1;
    initialBevel = get_document_bevel_blocks(core) == 1;
    initialPagesBrowser = get_document_pages_browser(core) == 1;
    // The stored flag in both behaviours: a creator showing it on whatever is
    // stored could never turn a player's undo back on.
    initialUndo = get_document_undo_enabled(core) == 1;
    ui->tooltipsCheckBox->setChecked(initialTooltips);
    ui->bevelCheckBox->setChecked(initialBevel);
    ui->undoRedoCheckBox->setChecked(initialUndo);
    ui->pagesBrowserCheckBox->setChecked(initialPagesBrowser);
}

DocumentSettings::~DocumentSettings() { delete ui; }

QLineEdit *DocumentSettings::widthEdit() const { return ui->widthEdit; }
QLineEdit *DocumentSettings::heightEdit() const { return ui->heightEdit; }
QCheckBox *DocumentSettings::bevelCheckBox() const { return ui->bevelCheckBox; }
QCheckBox *DocumentSettings::tooltipsCheckBox() const { return ui->tooltipsCheckBox; }
QCheckBox *DocumentSettings::undoRedoCheckBox() const { return ui->undoRedoCheckBox; }
QCheckBox *DocumentSettings::pagesBrowserCheckBox() const { return ui->pagesBrowserCheckBox; }

bool DocumentSettings::readSize(QLineEdit *edit, double *value) {
    bool read = edit->hasAcceptableInput();
    QString text = edit->text();
    DecimalMarkValidator::useLocaleMark(text, fieldLocale(edit->validator()), true);
    if (read) *value = fieldLocale(edit->validator()).toDouble(text, &read);
    read = read && *value >= MIN_PAGE_CM && *value <= MAX_PAGE_CM;
    if (!read) {
        edit->selectAll();
        edit->setFocus();
    }
    return read;
}

// A field left as shown holds the document's own size, which a file may give
// beyond what the field takes typed (over 50 cm, more than two decimals): it
// is kept as stored rather than refused, or no other setting could be changed.
bool DocumentSettings::readSize(QLineEdit *edit, const QString &shown, double initial, double *value) {
    if (edit->text() == shown && initial > 0) {
        *value = initial;
        return true;
    }
    return readSize(edit, value);
}

void DocumentSettings::accept() {
    double width = 0, height = 0;
    if (!readSize(ui->widthEdit, shownWidth, initialWidth, &width) ||
        !readSize(ui->heightEdit, shownHeight, initialHeight, &height))
        return;
    if (!sameSize(width, initialWidth) || !sameSize(height, initialHeight)) document->setPageSize(width, height);
    CoreDocument *core = document->coreDocument();
    if (ui->tooltipsCheckBox->isChecked() != initialTooltips)
        document->setTooltipsEnabled(ui->tooltipsCheckBox->isChecked());
    if (ui->bevelCheckBox->isChecked() != initialBevel) document->setBevelBlocks(ui->bevelCheckBox->isChecked());
    if (ui->undoRedoCheckBox->isChecked() != initialUndo) {
        set_document_undo_enabled(core, ui->undoRedoCheckBox->isChecked() ? 1 : 0);
        document->processChanges();
    }
    if (ui->pagesBrowserCheckBox->isChecked() != initialPagesBrowser) {
        set_document_pages_browser(core, ui->pagesBrowserCheckBox->isChecked() ? 1 : 0);
        document->processChanges();
    }
    QDialog::accept();
}
