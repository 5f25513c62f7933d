// The tokens panel (see container_view.h).
#include "panels/container_view.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QHideEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QRegExp>
#include <QRegExpValidator>
#include <QShowEvent>
#include <QToolTip>

#include <cmath>

#include "ui_base/translator.h"
#include "core/document/document_settings.h"
#include "core/base/core_memory.h"
#include "core/model/selection_attributes.h"
#include "ui_base/attributes_view_style.h"
#include "ui_base/decimal_mark_validator.h"
#include "ui_container_view.h"
#include "view/view_document.h"

namespace {

// Row text shown in place of the list's contents when the selected objects hold different values;
// the list is disabled while it is shown.
const QString MIXED = QStringLiteral("<xxxxx>");
// A row's number, kept beside the text the desktop locale shows.
const int NUMBER_ROLE = Qt::UserRole;
// A limit row's class and count ("*" for every class).
const int LIMIT_CLASS_ROLE = Qt::UserRole + 1;
const int LIMIT_COUNT_ROLE = Qt::UserRole + 2;

// Matches one name="value" entry of the token text, capturing the name (word characters and
// spaces) and the quoted value. For class="a,b",size="1.5" successive matches give ("class",
// "a,b") and then ("size", "1.5"); the comma between entries is skipped because a name cannot hold
// one.
const QRegExp &entryPattern() {
    static const QRegExp pattern(QStringLiteral("([\\w ]+)=\\\"([\\w-+ .,]*)\\\""));
    return pattern;
}
// Captures everything between the quotes of the accept entry of a container's rules text, for
// example a,*.
const QRegExp &acceptPattern() {
    static const QRegExp pattern(QStringLiteral("accept=\\\"([^\"]+)\\\""));
    return pattern;
}
// Captures the quoted list of the limit entry of the rules text, for example a[2],*[5].
const QRegExp &limitPattern() {
    static const QRegExp pattern(QStringLiteral("limit=\\\"([^\"]+)\\\""));
    return pattern;
}
// Splits one limit item into its class and count: "*[5]" gives "*" and "5". An item without a
// bracketed whole number does not match and is skipped by its callers.
const QRegExp &itemPattern() {
    static const QRegExp pattern(QStringLiteral("([^[]+)\\[(\\d+)\\]"));
    return pattern;
}

// The desktop's way of showing a number: 6 significant digits, no grouping.
QString shownNumber(double value) {
    // The default QLocale is the desktop's, so 1.5 shows as "1,5" where the comma is the decimal
    // mark, and 1234567 shows as 1.23457e+06 in 'g' form.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}

// Every digit the value holds: a value the author did not touch is written
// back as it was, whatever the six digits the panel shows of it.
QString storedNumber(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

}  // namespace

// Reads a number as stored in token text. A single comma is taken as the decimal mark, so "1,5"
// reads as 1.5, while "1,2,3" and "1,5.2" are refused. *value is zeroed first, so a refused text
// leaves 0 behind.
bool ContainerView::readStoredNumber(const QString &text, double *value) {
    if (value) *value = 0;
    QString t = text.trimmed();
    if (t.isEmpty() || t.count(QLatin1Char(',')) > 1) return false;
    if (t.contains(QLatin1Char(',')) && t.contains(QLatin1Char('.'))) return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    for (QChar c : t)
        if (!QStringLiteral("0123456789.+-eE").contains(c)) return false;   // no "nan", "inf"
    // The C locale with group separators refused, so a dot is only ever a decimal point and the
    // reading does not depend on the desktop's settings.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(t, &ok);
    if (!ok || !std::isfinite(number)) return false;
    if (value) *value = number;
    return true;
}

// Turns text typed in `locale` into the stored form: a German "-1,5" becomes "-1.5". It returns an
// empty string for anything that does not parse as a finite number, which callers take as "not a
// number yet".
QString ContainerView::typedToStored(const QString &typed, const QLocale &locale) {
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    QString text = typed.trimmed();
    DecimalMarkValidator::useLocaleMark(text, locale, false);
    const double number = strict.toDouble(text, &ok);
    if (!ok || !std::isfinite(number)) return QString();
    QString out;
    // Rewrites each character into its C form. Digits go through digitValue, so digits of other
    // scripts become ASCII 0 to 9. Any other character makes the whole text refused.
    for (QChar c : text) {
        if (c == locale.decimalPoint()) out += QLatin1Char('.');
        else if (c == locale.negativeSign()) out += QLatin1Char('-');
        else if (c == locale.positiveSign()) out += QLatin1Char('+');
        else if (c == locale.exponential() || c.toLower() == QLatin1Char('e')) out += QLatin1Char('e');
        else if (c.isDigit()) out += QChar(QLatin1Char(char('0' + c.digitValue())));
        else return QString();
    }
    // The rewritten text must also pass the stored reader, so whatever is sent can be read back by
    // updateView.
    double check = 0;
    if (!readStoredNumber(out, &check)) return QString();
    return out;
}

ContainerView::ContainerView(QWidget *parent, ViewDocument *document)
    : QWidget(parent), ui(new Ui::ContainerViewClass), document(document) {
    ui->setupUi(this);
    // Held true for the whole setup so the grid spin box slots do not send values while the form
    // is filled.
    updating = true;
    const QRegExp name(QStringLiteral("\\w+"));
    for (QComboBox *box : {ui->classesComboBox, ui->propertiesComboBox, ui->acceptComboBox})
        box->setValidator(new QRegExpValidator(name, box));
    // Any finite value is allowed, with up to 1000 decimals. Group separators are refused in
    // typing, so "1,000" cannot be read as one thousand in one locale and as one in another.
    auto *numberValidator = new DecimalMarkValidator(-std::numeric_limits<double>::infinity(),
                                                     std::numeric_limits<double>::infinity(), 1000, false,
                                                     ui->propertyValueEdit);
    QLocale typing;
    typing.setNumberOptions(QLocale::RejectGroupSeparator);
    numberValidator->setLocale(typing);
    ui->propertyValueEdit->setValidator(numberValidator);
    // A container limit is a whole count from 0 to 9999; on_addAcceptButton_clicked refuses
    // anything else with a tooltip.
    ui->limitEdit->setValidator(new QIntValidator(0, 9999, ui->limitEdit));
    ui->propertiesTreeWidget->setHeaderLabels({tr("panel_tokens_property"), tr("panel_tokens_value")});
    ui->acceptTreeWidget->setHeaderLabels({tr("panel_tokens_class"), tr("panel_tokens_limit")});
    if (document) connect(document, &ViewDocument::documentLoaded, this, &ContainerView::onDocumentLoaded);
    // Parented to the panel so it is freed with it; the group boxes only borrow it.
    panelStyle = new AttributesViewStyle;
    panelStyle->setParent(this);
    ui->classesGroupBox->setStyle(panelStyle);
    ui->acceptGroupBox->setStyle(panelStyle);
    connect(ui->classesListWidget, &QListWidget::itemClicked, this, &ContainerView::onTokenClassItemClicked);
    connect(ui->propertiesTreeWidget, &QTreeWidget::itemClicked, this, &ContainerView::onPropertiesItemClicked);
    connect(ui->acceptTreeWidget, &QTreeWidget::itemClicked, this, &ContainerView::onContainerAcceptItemClicked);
    // Enter in the limit field adds the accept row, just as the add button does.
    connect(ui->limitEdit, &QLineEdit::returnPressed, this, &ContainerView::on_addAcceptButton_clicked);
    // A key the field refuses says why, rather than vanishing without a word.
    ui->limitEdit->setToolTip(tr("panel_tokens_limit_refused"));
    ui->propertyValueEdit->setToolTip(tr("panel_tokens_value_refused"));
    // inputRejected fires when the validator drops a key; the tooltip then appears under the
    // field.
    connect(ui->limitEdit, &QLineEdit::inputRejected, this,
            [this] { showRefusal(ui->limitEdit, tr("panel_tokens_limit_refused")); });
    connect(ui->propertyValueEdit, &QLineEdit::inputRejected, this,
            [this] { showRefusal(ui->propertyValueEdit, tr("panel_tokens_value_refused")); });
    connect(ui->propertyValueEdit, &QLineEdit::returnPressed, this, &ContainerView::on_addPropertyButton_clicked);
    connect(ui->gridCheckbox, &QCheckBox::clicked, this, &ContainerView::onGridCheckboxClicked);
    translateWidgetTree(this);
    // While one of these has the focus, keys edit it rather than trigger the
    // window's shortcuts (Delete would delete the selected objects).
    QObject *filter = QCoreApplication::instance();
    for (QWidget *field : std::initializer_list<QWidget *>{
             ui->classesComboBox, ui->propertiesComboBox, ui->propertyValueEdit, ui->acceptComboBox, ui->limitEdit,
             ui->gridHeightSpinBox, ui->gridWidthSpinBox}) {
        // The filter object is the application itself, installed on each listed field.
        field->installEventFilter(filter);
        // An editable combo box passes its keys to its inner line edit, so that edit needs the
        // filter as well.
        if (auto *box = qobject_cast<QComboBox *>(field)) box->lineEdit()->installEventFilter(filter);
    }
    // Fills the name choices once at construction; later loads arrive through the documentLoaded
    // connection above.
    onDocumentLoaded();
    updating = false;
}

ContainerView::~ContainerView() { delete ui; }

QString ContainerView::allText() const { return tr("panel_tokens_all"); }

// Changes made while the panel was hidden were not heard, so showing it reconnects and refreshes
// at once. UniqueConnection keeps repeated shows from adding duplicate connections.
void ContainerView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!document) return;
    connect(document, &ViewDocument::selectionChanged, this, &ContainerView::updateView, Qt::UniqueConnection);
    connect(document, &ViewDocument::toolsChanged, this, &ContainerView::updateView, Qt::UniqueConnection);
    connect(document, &ViewDocument::selectionValuesChanged, this, &ContainerView::updateView, Qt::UniqueConnection);
    updateView();
}

// While hidden the panel no longer refreshes on selection or tool changes; showEvent catches up.
void ContainerView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (!document) return;
    disconnect(document, &ViewDocument::selectionChanged, this, &ContainerView::updateView);
    disconnect(document, &ViewDocument::toolsChanged, this, &ContainerView::updateView);
    disconnect(document, &ViewDocument::selectionValuesChanged, this, &ContainerView::updateView);
}

// Offered by both class choosers. The exact, case-sensitive check keeps each name once, so "Coin"
// and "coin" are separate entries.
void ContainerView::addClassName(const QString &name) {
    for (QComboBox *box : {ui->classesComboBox, ui->acceptComboBox})
        if (box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) box->addItem(name);
}

void ContainerView::addPropertyName(const QString &name) {
    // "class" is written from the class list, never as a property, so it is not offered as a
    // property name.
    if (name == QLatin1String("class")) return;
    if (ui->propertiesComboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        ui->propertiesComboBox->addItem(name);
}

void ContainerView::onDocumentLoaded() {
    // Saved and restored because the constructor calls this while updating is already true.
    const bool was = updating;
    updating = true;
    ui->classesComboBox->clear();
    ui->acceptComboBox->clear();
    // The entry that stands for every class always comes first in the accept chooser; clear()
    // removes it, so it is added again each time.
    ui->acceptComboBox->addItem(allText());
    if (document)
        for (const QString &name : document->tokenClassNames()) addClassName(name);
    // A document with no token classes gets three numbered default names, built from the
    // translated pattern with 1, 2 and 3.
    if (ui->classesComboBox->count() == 0)
        for (int i = 1; i <= 3; ++i) addClassName(tr("panel_tokens_default_class").arg(i));
    if (document)
        for (const QString &name : document->tokenPropertyNames()) addPropertyName(name);
    // With no property names in the document, the defaults come from one translated string split
    // on ';'.
    if (ui->propertiesComboBox->count() == 0)
        for (const QString &name : tr("panel_tokens_default_properties").split(QLatin1Char(';')))
            addPropertyName(name);
    updating = was;
}

void ContainerView::updateView() {
    // Everything is cleared and disabled first. The early return then leaves an empty, disabled
    // panel when there is no core, when the choose tool is active, or when
    // collect_selection_attributes does not answer 1.
    updating = true;
    ui->classesGroupBox->setEnabled(false);
    ui->classesListWidget->clear();
    ui->propertiesTreeWidget->clear();
    ui->acceptTreeWidget->clear();
    ui->gridCheckbox->setCheckState(Qt::Unchecked);
    ui->gridCheckbox->setEnabled(false);

    CoreDocument *core = document ? document->coreDocument() : nullptr;
    if (!core || document->isChooseTool() || collect_selection_attributes(core, 0, 1) != 1) {
        updating = false;
        return;
    }

    AttributeValue value = {};
    value.id = ATTRIBUTE_TOKEN_PROPERTIES;
    // Token properties: a single common text fills the class list and the property tree. Differing
    // values instead show the mixed row, and both lists are disabled so the write-back helpers
    // ignore them.
    if (get_current_attribute(core, &value) == 1) {
        QString text;
        if (value.state & ATTRIBUTE_CHANGEABLE) {
            ui->classesGroupBox->setEnabled(true);
            if (value.state & ATTRIBUTE_SINGLE) {
                if (value.text) text = QString::fromUtf8(value.text);
                ui->classesListWidget->setEnabled(true);
                ui->propertiesTreeWidget->setEnabled(true);
            } else {
                ui->classesListWidget->setEnabled(false);
                ui->propertiesTreeWidget->setEnabled(false);
                ui->classesListWidget->addItem(MIXED);
                ui->propertiesTreeWidget->addTopLevelItem(new QTreeWidgetItem(QStringList{MIXED}));
            }
        }
        if (!text.isEmpty()) {
            QRegExp entry = entryPattern();
            int at = 0;
            // Steps past each match. The qMax guarantees progress even after an empty match, so
            // the loop cannot spin on one position.
            while ((at = entry.indexIn(text, at)) >= 0) {
                const QString name = entry.cap(1);
                const QString stored = entry.cap(2);
                if (name == QLatin1String("class")) {
                    ui->classesListWidget->addItems(stored.split(QLatin1Char(',')));
                } else {
                    double number = 0;
                    // Only values that read as numbers get a row. A non-numeric value is absent
                    // from the tree, so propertiesText does not write it back on the next request.
                    if (readStoredNumber(stored, &number)) {
                        auto *row = new QTreeWidgetItem(QStringList{name, shownNumber(number)});
                        // The parsed double is kept alongside the locale text, because the shown
                        // text holds only six digits and uses the desktop's decimal mark.
                        row->setData(1, NUMBER_ROLE, number);
                        ui->propertiesTreeWidget->addTopLevelItem(row);
                    }
                }
                at += qMax(1, entry.matchedLength());
            }
        }
    }
    release_block(value.text);

    value = {};
    value.id = ATTRIBUTE_CONTAINER_RULES;
    // Refilled on each refresh so limits from an earlier selection are never written into the
    // current one.
    unshownLimits.clear();
    if (get_current_attribute(core, &value) == 1) {
        QString text;
        const bool changeable = value.state & ATTRIBUTE_CHANGEABLE;
        ui->acceptGroupBox->setEnabled(changeable);
        if (value.state & ATTRIBUTE_SINGLE) {
            if (value.text) text = QString::fromUtf8(value.text);
            ui->acceptTreeWidget->setEnabled(changeable);
        } else if (value.state & ATTRIBUTE_MIXED) {
            ui->acceptTreeWidget->setEnabled(false);
            ui->acceptTreeWidget->addTopLevelItem(new QTreeWidgetItem(QStringList{MIXED}));
        }
        QRegExp accept = acceptPattern();
        if (!text.isEmpty() && accept.indexIn(text) >= 0) {
            QList<QTreeWidgetItem *> rows, limitRows;
            // One row per accepted class. "*" is shown with the translated all-classes text, and
            // rulesText maps that text back to "*".
            for (const QString &piece : accept.cap(1).split(QLatin1Char(',')))
                rows << new QTreeWidgetItem(QStringList{piece == QLatin1String("*") ? allText() : piece});
            QRegExp limit = limitPattern();
            if (limit.indexIn(text, accept.matchedLength()) >= 0) {
                QRegExp item = itemPattern();
                for (const QString &piece : limit.cap(1).split(QLatin1Char(','))) {
                    if (item.indexIn(piece) < 0) continue;
                    const QString stored = item.cap(1);
                    const QString shown = stored == QLatin1String("*") ? allText() : stored;
                    const QString count = item.cap(2);
                    // A limit whose class already has an accept row goes into that row's second
                    // column. Otherwise it gets its own row, with an empty first column and the
                    // stored class and count in data roles. For accept="a,b",limit="a[2],*[5]" the
                    // result is row a showing 2, row b, and a row reading the all-classes text
                    // followed by " <= 5".
                    bool placed = false;
                    for (QTreeWidgetItem *row : rows)
                        if (row->text(0) == shown) {
                            row->setText(1, count);
                            placed = true;
                        }
                    if (!placed) {
                        auto *row = new QTreeWidgetItem(QStringList{QString(), shown + QLatin1String(" <= ") + count});
                        row->setData(0, LIMIT_CLASS_ROLE, stored);
                        row->setData(0, LIMIT_COUNT_ROLE, count);
                        limitRows << row;
                    }
                }
            }
            // Limit rows come after all accept rows, so clicking one of them (empty first column)
            // is ignored by onContainerAcceptItemClicked.
            ui->acceptTreeWidget->addTopLevelItems(rows + limitRows);
        } else if (!text.isEmpty()) {
            // Rules whose accept list was emptied keep their limits: adding
            // a class afterwards must not drop a total the author set.
            QRegExp limit = limitPattern();
            QRegExp item = itemPattern();
            if (limit.indexIn(text) >= 0)
                for (const QString &piece : limit.cap(1).split(QLatin1Char(',')))
                    if (item.indexIn(piece) >= 0) unshownLimits << qMakePair(item.cap(1), item.cap(2));
        }
    }
    release_block(value.text);

    value = {};
    value.id = ATTRIBUTE_CONTAINER_GRID;
    // Grid: ints[0] is the column count and ints[1] the row count. Values below 1 mean no grid:
    // the box stays unchecked and the spin boxes are disabled.
    if (get_current_attribute(core, &value) == 1) {
        if (value.state & ATTRIBUTE_CHANGEABLE) {
            ui->gridCheckbox->setEnabled(true);
            ui->gridHeightSpinBox->setEnabled(true);
            ui->gridWidthSpinBox->setEnabled(true);
        } else {
            ui->gridHeightSpinBox->setEnabled(false);
            ui->gridWidthSpinBox->setEnabled(false);
            // Resets to 1 x 1 when the grid cannot be changed. updating is still true here, so
            // these setValue calls send nothing.
            ui->gridHeightSpinBox->setValue(1);
            ui->gridWidthSpinBox->setValue(1);
        }
        if (value.state & ATTRIBUTE_SINGLE) {
            const int columns = value.ints[0], rows = value.ints[1];
            if (rows < 1 || columns < 1) {
                ui->gridHeightSpinBox->setEnabled(false);
                ui->gridWidthSpinBox->setEnabled(false);
            } else {
                ui->gridCheckbox->setCheckState(Qt::Checked);
                ui->gridWidthSpinBox->setValue(columns);
                ui->gridHeightSpinBox->setValue(rows);
            }
        } else if (value.state & ATTRIBUTE_MIXED) {
            // Partially checked means the selected containers disagree; applyGrid still counts
            // this as checked.
            ui->gridCheckbox->setCheckState(Qt::PartiallyChecked);
        }
    }
    release_block(value.text);
    updating = false;
}

// The attribute's text points into `bytes`, which lives only until this function returns, so the
// request must be made here.
void ContainerView::applyTextAttribute(int id, const QString &text) {
    if (!document) return;
    AttributeValue value = {};
    value.id = id;
    value.type = ATTRIBUTE_TEXT;
    const QByteArray bytes = text.toUtf8();
    value.text = const_cast<char *>(bytes.constData());
    document->setSelectionAttribute(value, true);
}

void ContainerView::applyGrid() {
    if (!document) return;
    AttributeValue value = {};
    value.id = ATTRIBUTE_CONTAINER_GRID;
    value.type = ATTRIBUTE_TWO_INTS;
    // Unchecked leaves both ints at zero, which updateView reads back as no grid. A partial check
    // sends the spin box values like a full one.
    if (ui->gridCheckbox->checkState() != Qt::Unchecked) {
        value.ints[0] = ui->gridWidthSpinBox->value();
        value.ints[1] = ui->gridHeightSpinBox->value();
    }
    document->setSelectionAttribute(value, true);
}

// Rebuilds the class entry from the list with one change applied. With list a,b: Add c gives
// class="a,b,c", Remove a gives class="b", and removing the last class gives an empty string. A
// disabled (mixed) list is skipped, so Add then sends just the new name.
QString ContainerView::classText(Operation operation, const QString &name) {
    QStringList classes;
    bool found = false;
    if (ui->classesListWidget->isEnabled()) {
        for (int i = 0; i < ui->classesListWidget->count(); ++i) {
            const QString item = ui->classesListWidget->item(i)->text();
            if (operation != NoOperation && item == name) {
                found = true;
                if (operation == RemoveOperation) continue;
            }
            classes << item;
        }
    }
    // A class added here is also offered in both choosers from now on.
    if (operation == AddOperation && !found) {
        classes << name;
        addClassName(name);
    }
    if (classes.isEmpty()) return QString();
    return QStringLiteral("class=\"%1\"").arg(classes.join(QLatin1Char(',')));
}

// Rebuilds the property entries with one change. Add replaces a row of the same name in place,
// keeping the order, or appends a new one. Remove drops the row. Rows without a name, and the
// whole tree while it is disabled, are skipped.
QStringList ContainerView::propertiesText(Operation operation, const QString &name, const QString &value) {
    QStringList entries;
    bool found = false;
    if (ui->propertiesTreeWidget->isEnabled()) {
        for (int i = 0; i < ui->propertiesTreeWidget->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = ui->propertiesTreeWidget->topLevelItem(i);
            const QString rowName = row->text(0);
            if (rowName.isEmpty()) continue;
            if (operation != NoOperation && rowName == name) {
                found = true;
                if (operation == AddOperation) entries << QStringLiteral("%1=\"%2\"").arg(name, value);
                continue;
            }
            // The number read when the row was made, not its shown text: the
            // desktop's separators would read differently (or not at all).
            const QVariant number = row->data(1, NUMBER_ROLE);
            if (number.isValid()) entries << QStringLiteral("%1=\"%2\"").arg(rowName, storedNumber(number.toDouble()));
        }
    }
    // An Add with an empty value and no existing row sends nothing new.
    if (operation == AddOperation && !found && !value.isEmpty()) {
        entries << QStringLiteral("%1=\"%2\"").arg(name, value);
        addPropertyName(name);
    }
    return entries;
}

// The class entry, if any, goes first, followed by the properties, for example
// class="a,b",size="2". Every request rewrites the whole token text, not one entry.
void ContainerView::sendTokenText(const QString &classes, const QStringList &entries) {
    QStringList all = entries;
    if (!classes.isEmpty()) all.prepend(classes);
    applyTextAttribute(ATTRIBUTE_TOKEN_PROPERTIES, all.join(QLatin1Char(',')));
}

void ContainerView::on_addClassButton_clicked() {
    // Reads the combo box's edit text, so a name typed but not yet in the list is used as it
    // stands.
    const QString name = ui->classesComboBox->currentText();
    if (name.isEmpty()) return;
    const QStringList entries = propertiesText(NoOperation, QString(), QString());
    sendTokenText(classText(AddOperation, name), entries);
}

void ContainerView::on_removeClassButton_clicked() {
    const QString name = ui->classesComboBox->currentText();
    if (name.isEmpty()) return;
    const QStringList entries = propertiesText(NoOperation, QString(), QString());
    sendTokenText(classText(RemoveOperation, name), entries);
}

void ContainerView::on_addPropertyButton_clicked() {
    const QString name = ui->propertiesComboBox->currentText();
    if (name.isEmpty() || ui->propertyValueEdit->text().isEmpty()) return;
    // The class entry is written from the class list: a property of that
    // name would be a second class entry, read back as classes.
    if (name == QLatin1String("class")) {
        showRefusal(ui->propertiesComboBox->lineEdit(), tr("panel_tokens_property_class_refused"));
        return;
    }
    // The same locale the number validator checked the typing against, or the desktop's if there
    // is none, so typed decimal marks are converted as the user saw them.
    const QLocale typing =
        ui->propertyValueEdit->validator() ? ui->propertyValueEdit->validator()->locale() : QLocale();
    const QString stored = typedToStored(ui->propertyValueEdit->text(), typing);
    if (stored.isEmpty()) return;   // half typed ("-", "1e"): not a number yet
    const QStringList entries = propertiesText(AddOperation, name, stored);
    sendTokenText(classText(NoOperation, QString()), entries);
}

void ContainerView::on_removePropertyButton_clicked() {
    const QString name = ui->propertiesComboBox->currentText();
    if (name.isEmpty()) return;
    const QStringList entries = propertiesText(RemoveOperation, name, QString());
    sendTokenText(classText(NoOperation, QString()), entries);
}

// Builds the full rules text with one change. It returns false only when Remove finds no matching
// row, and then nothing is sent. Add on a class that already has a row replaces its limit, and
// clears it when `limit` is empty.
bool ContainerView::rulesText(Operation operation, const QString &name, const QString &limit, QString *text) {
    QStringList accepted, limits;
    QList<QPair<QString, QString>> kept;   // limit rows: class, count
    bool found = false;
    // A disabled tree (mixed or unchangeable) is skipped for Add, so the accept list becomes just
    // the new class, and the held limits are skipped as well.
    const bool walk = operation == RemoveOperation || ui->acceptTreeWidget->isEnabled();
    if (walk) kept = unshownLimits;
    const QString all = allText();
    auto stored = [&all](const QString &shown) { return shown == all ? QStringLiteral("*") : shown; };
    for (int i = 0; walk && i < ui->acceptTreeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ui->acceptTreeWidget->topLevelItem(i);
        // Limit rows have an empty first column: their class and count are taken from the data
        // roles and treated like the held limits.
        if (row->text(0).isEmpty()) {
            if (row->data(0, LIMIT_CLASS_ROLE).isValid())
                kept << qMakePair(row->data(0, LIMIT_CLASS_ROLE).toString(), row->data(0, LIMIT_COUNT_ROLE).toString());
            continue;
        }
        const QString cls = stored(row->text(0));
        QString rowLimit = row->columnCount() > 1 ? row->text(1) : QString();
        if (operation == AddOperation && cls == name) {
            found = true;
            rowLimit = limit;
        } else if (operation == RemoveOperation && row->text(0) == name) {
            found = true;
            continue;
        }
        accepted << cls;
        if (!rowLimit.isEmpty()) limits << QStringLiteral("%1[%2]").arg(cls, rowLimit);
    }
    // A Remove that matched no row returns before *text is written.
    if (operation == RemoveOperation && !found) return false;
    if (operation == AddOperation && !found) {
        accepted << name;
        if (!limit.isEmpty()) limits << QStringLiteral("%1[%2]").arg(name, limit);
        addClassName(name);
    }
    // Limits of classes outside the accept list (a total "*[N]" while "*" is
    // not accepted) stay, unless an accept row of that class now has one.
    for (const auto &row : kept) {
        // Matching on the class followed by '[' keeps "a" from matching the item "ab[2]". For
        // example, a held "*[5]" is dropped once Add "*" with limit 3 has put "*[3]" in the list.
        const QString prefix = row.first + QLatin1Char('[');
        bool replaced = false;
        for (const QString &item : limits) replaced |= item.startsWith(prefix);
        if (!replaced) limits << QStringLiteral("%1[%2]").arg(row.first, row.second);
    }
    *text = QStringLiteral("accept=\"%1\"").arg(accepted.join(QLatin1Char(',')));
    if (!limits.isEmpty()) *text += QStringLiteral(",limit=\"%1\"").arg(limits.join(QLatin1Char(',')));
    return true;
}

void ContainerView::showRefusal(QLineEdit *field, const QString &message) {
    // Placed at the field's lower left corner, just under it.
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), message, field);
}

void ContainerView::on_addAcceptButton_clicked() {
    QString name = ui->acceptComboBox->currentText();
    if (name.isEmpty()) return;
    // A limit that is no whole number is refused with the reason, not
    // dropped: the class would be accepted without the limit asked for.
    if (!ui->limitEdit->text().isEmpty() && !ui->limitEdit->hasAcceptableInput()) {
        showRefusal(ui->limitEdit, tr("panel_tokens_limit_refused"));
        return;
    }
    // The displayed all-classes text is stored as "*".
    if (name == allText()) name = QStringLiteral("*");
    QString text;
    if (rulesText(AddOperation, name, ui->limitEdit->text(), &text)) applyTextAttribute(ATTRIBUTE_CONTAINER_RULES, text);
}

void ContainerView::on_removeAcceptButton_clicked() {
    // Passed as displayed, because rulesText compares Remove names with the shown row text.
    const QString name = ui->acceptComboBox->currentText();
    if (name.isEmpty()) return;
    QString text;
    if (rulesText(RemoveOperation, name, QString(), &text)) applyTextAttribute(ATTRIBUTE_CONTAINER_RULES, text);
}

// QCheckBox::clicked fires only for the user's clicks, not for setCheckState in updateView, so no
// updating check is needed here.
void ContainerView::onGridCheckboxClicked() { applyGrid(); }

void ContainerView::on_gridWidthSpinBox_valueChanged(int) {
    // setValue in updateView also triggers valueChanged; the guard keeps a refresh from sending
    // the value back.
    if (!updating) applyGrid();
}

void ContainerView::on_gridHeightSpinBox_valueChanged(int) {
    if (!updating) applyGrid();
}

void ContainerView::onTokenClassItemClicked(QListWidgetItem *item) {
    // Copies the class into the chooser, ready for the remove button.
    if (item) ui->classesComboBox->setEditText(item->text());
}

void ContainerView::onPropertiesItemClicked(QTreeWidgetItem *item, int) {
    // Rows with no name are ignored. The value copied is the locale-formatted shown text, which
    // typedToStored reads back with the typing locale.
    if (!item || item->text(0).isEmpty()) return;
    ui->propertiesComboBox->setEditText(item->text(0));
    ui->propertyValueEdit->setText(item->columnCount() > 1 ? item->text(1) : QString());
}

void ContainerView::onContainerAcceptItemClicked(QTreeWidgetItem *item, int) {
    // Limit rows and empty rows are ignored. An accept row fills the chooser and the limit field,
    // so adding again replaces that row's limit.
    if (!item || item->text(0).isEmpty()) return;
    ui->acceptComboBox->setEditText(item->text(0));
    ui->limitEdit->setText(item->columnCount() > 1 ? item->text(1) : QString());
}
