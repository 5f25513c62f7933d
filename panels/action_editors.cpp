// The cell editors of the action table and their parameter formats.
#include "panels/action_editors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyleOptionMenuItem>
#include <QToolButton>

#include <limits>

#include "ui_base/resource_provider.h"
#include "ui_base/whole_file.h"
#include "core/document/document_settings.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "view/view_document.h"

namespace {

// Translates the key as a message, fills in the values, shows a box titled with the application
// name and returns the button that closed it.
QMessageBox::StandardButton showBox(QWidget *parent, QMessageBox::Icon icon, const QString &key,
                                    const QStringList &values, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
    // One pass over the placeholders: a value holding "%2" (a file name may)
    // is not filled in again.
    QString text = QObject::tr(qPrintable(key));
    // Each branch fills every placeholder in a single arg() call, so a box takes at most three
    // values and any further ones are ignored. For example, "copy_to_local" with {"a.wav",
    // "/docs/lesson/data"} fills %1 and %2 together.
    if (values.size() == 1) text = text.arg(values[0]);
    else if (values.size() == 2) text = text.arg(values[0], values[1]);
    else if (values.size() >= 3) text = text.arg(values[0], values[1], values[2]);
    QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // exec() returns the standard button that was clicked, which is why the cast to StandardButton
    // holds.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// The default file hook: a native open dialog with no parent widget that returns an empty string
// when cancelled.
QString showOpenDialog(const QString &caption, const QString &start, const QString &filter) {
    return QFileDialog::getOpenFileName(nullptr, caption, start, filter);
}

// Goes through ActionEditorPrompts::ask rather than showBox, so a replaced ask hook also receives
// the error and warning boxes. The answer is ignored because the only button offered is Ok.
void showError(QWidget *parent, const char *key, const QStringList &values, QMessageBox::Icon icon) {
    ActionEditorPrompts::ask(parent, icon, QLatin1String(key), values, QMessageBox::Ok, QMessageBox::Ok);
}

// The gap between the choose button and its OK and Cancel buttons in ObjectListEditor.
const int SPACER_WIDTH = 5;

// The name to show and store for a command of the command table.
QString commandIconKey(const QString &name) {
    // The lock and unlock commands take their keys from the move names. Every other name just gets
    // the suffix, so "goto_page" becomes "goto_page_cmd".
    if (name == QLatin1String("lock_objects")) return QStringLiteral("move_lock_objects_cmd");
    if (name == QLatin1String("unlock_objects")) return QStringLiteral("move_unlock_objects_cmd");
    return name + QLatin1String("_cmd");
}

// Null when there is no view document or no core document; actionResourceIcon takes that null as
// its table.
StringTable *tableOf(ViewDocument *document) {
    return document && document->coreDocument() ? get_document_string_table(document->coreDocument()) : nullptr;
}

// Only a whole base-10 number counts, so decimalOr("7", 0) gives 7, while decimalOr("", 3) and
// decimalOr("0x10", 3) give 3.
int decimalOr(const QString &text, int fallback) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

// A number parameter as the script runs it: a quoted value counts without
// its quotes there, so the editor must not show (and store back) another.
int numberParameterOr(const QString &text, int fallback) { return decimalOr(unquoteActionParameter(text), fallback); }

// The list of a combo box is drawn as a menu, whose items keep a column for
// the check mark and the icon and margins beside the name; the combo box
// sizes its list by the names and icons alone, so the longest names were
// drawn cut in the middle. The list is made as wide as a menu of the same
// items would be.
void fitListToNames(QComboBox *combo) {
    // The option describes one menu item of the combo box's font and icon size, so the style
    // measures each name the way the popup will draw it.
    QStyleOptionMenuItem option;
    option.initFrom(combo);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::Exclusive;
    option.maxIconWidth = combo->iconSize().width() + 4;
    option.font = combo->font();
    option.fontMetrics = QFontMetrics(option.font);
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
        option.text = combo->itemText(i);
        option.icon = combo->itemIcon(i);
        // The bare text size goes in, and sizeFromContents adds the check column, the icon and the
        // margins. With no items, widest stays 0.
        const QSize name(option.fontMetrics.horizontalAdvance(option.text), option.fontMetrics.height());
        widest = qMax(widest, combo->style()->sizeFromContents(QStyle::CT_MenuItem, &option, name, combo).width());
    }
    // Both frame sides and a scroll bar width are added, so the names still fit when the list has
    // to scroll.
    QAbstractItemView *list = combo->view();
    list->setMinimumWidth(widest + 2 * list->frameWidth() +
                          combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

}  // namespace

// Both hooks are static function pointers shared by every editor. Assigning another function
// redirects all prompts and file choices until restoreDefaults puts showBox and showOpenDialog
// back.
ActionEditorPrompts::AskFunction ActionEditorPrompts::ask = showBox;
ActionEditorPrompts::OpenNameFunction ActionEditorPrompts::openFileName = showOpenDialog;

void ActionEditorPrompts::restoreDefaults() {
    ask = showBox;
    openFileName = showOpenDialog;
}

// Icons are cached for the whole run under the table's address in hex plus the key, so the same
// key in two tables is cached twice. A missing picture caches an empty QIcon and is not looked up
// again.
QIcon actionResourceIcon(StringTable *table, const QString &key) {
    static QHash<QString, QIcon> cache;
    const QString cacheKey = QString::number(quintptr(table), 16) + QLatin1Char(':') + key;
    auto found = cache.constFind(cacheKey);
    if (found != cache.constEnd()) return *found;
    const QPixmap picture = ResourceProvider(table).pixmap(key.toLatin1().constData());
    const QIcon icon = picture.isNull() ? QIcon() : QIcon(picture);
    cache.insert(cacheKey, icon);
    return icon;
}

// ---------------------------------------------------------------------------

ActionItemEditor::ActionItemEditor(QWidget *parent) : QWidget(parent) {
    // The row layout is created on the editor itself, so subclasses reach it through layout() and
    // append their widgets after the base's.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 0);
    // The cell is filled white so the table's cell text does not show through the editor.
    // IsLinkedEditor turns this fill off.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

AddRemoveEditor::AddRemoveEditor(const QIcon &icon, QWidget *parent) : ActionItemEditor(parent) {
    toolButton = new QToolButton(this);
    toolButton->setAutoRaise(true);
    toolButton->setIcon(icon);
    layout()->addWidget(toolButton);
    // The editor holds no state: a click only reports dataModified, and the view decides what the
    // add or remove does.
    connect(toolButton, &QToolButton::clicked, this, &ActionItemEditor::dataModified);
}

IsLinkedEditor::IsLinkedEditor(QWidget *parent) : ActionItemEditor(parent) {
    setAutoFillBackground(false);
    toolButton = new QToolButton(this);
    toolButton->setAutoRaise(true);
    layout()->addWidget(toolButton);
    connect(toolButton, &QToolButton::clicked, this, &ActionItemEditor::dataModified);
}

void IsLinkedEditor::setCommand(CommandType command) {
    // Bit value 2 of the flags marks a linked command. Here it only picks the icon and tooltip,
    // and a click reports dataModified without changing any flag.
    const bool linked = command.flags & 2;
    toolButton->setIcon(QIcon(linked ? QStringLiteral(":/resources/bitmaps/link_on.png")
                                     : QStringLiteral(":/resources/bitmaps/link_off.png")));
    toolButton->setToolTip(linked ? tr("action_link_on_tooltip") : tr("action_link_off_tooltip"));
}

// ---------------------------------------------------------------------------

StringEditor::StringEditor(QWidget *parent) : ActionItemEditor(parent) {
    line = new QLineEdit(this);
    // Not cut at the default 32767 characters: leaving the field stores it.
    line->setMaxLength(std::numeric_limits<int>::max());
    layout()->addWidget(line);
    // editingFinished fires on Return or when focus leaves, so each keystroke is not a separate
    // commit.
    connect(line, &QLineEdit::editingFinished, this, &ActionItemEditor::dataModified);
}

void StringEditor::setCommand(CommandType command) {
    // The name is kept so command() returns the same command. Parameters after the first are not
    // kept; subclasses append their own.
    name = command.name;
    // The stored value is shown without its quotes, and command() quotes it again, so an unchanged
    // field writes back an equal parameter.
    line->setText(command.params.isEmpty() ? QString() : unquoteActionParameter(command.params[0]));
}

CommandType StringEditor::command() {
    CommandType result;
    result.name = name;
    result.params << quoteActionParameter(line->text());
    return result;
}

// copyToDocumentFolder decides whether a file outside the document folder is offered for copying
// into its data folder.
FileNameEditor::FileNameEditor(ViewDocument *document, const QString &filter, bool copyToDocumentFolder,
                               QWidget *parent)
    : StringEditor(parent), document(document), filter(filter), copy(copyToDocumentFolder) {
    button = new QToolButton(this);
    button->setIcon(QIcon(QStringLiteral(":/resources/bitmaps/folder.png")));
    layout()->addWidget(button);
    connect(button, &QToolButton::clicked, this, &FileNameEditor::onButtonClicked);
}

void FileNameEditor::onButtonClicked() {
    const QString dir = document ? document->documentDir() : QString();
    QString start = line->text();
    // A relative name in the field is resolved against the document folder, so the dialog opens
    // where the script would look for the file.
    if (!dir.isEmpty() && QFileInfo(start).isRelative()) start = QDir(dir).filePath(start);
    const QString chosen = ActionEditorPrompts::openFileName(tr("file_open_title"), start, filter);
    if (chosen.isEmpty()) return;
    QString text;
    // False means the user cancelled or the copy failed. The field then keeps its old text and no
    // change is reported.
    if (!placeChosenFile(this, dir, chosen, copy, &text)) return;
    line->setText(text);
    Q_EMIT dataModified();
}

// Puts the text to store in *text and returns true, or returns false with *text untouched. With
// folder /docs/lesson, /docs/lesson/sounds/a.wav is stored as "sounds/a.wav" without a question.
// With copy on, /music/a.wav gives "../../music/a.wav", which starts with "..", so the user is
// asked: Yes copies it and stores "data/a.wav", and No stores the climbing path.
bool FileNameEditor::placeChosenFile(QWidget *parent, const QString &documentDir, const QString &chosen, bool copy,
                                     QString *text) {
    const QFileInfo file(chosen);
    // A document never saved has no folder: a path relative to the working
    // directory would not resolve once the document is saved elsewhere, and
    // a "data" folder there would belong to no document.
    if (documentDir.isEmpty()) {
        *text = file.absoluteFilePath();
        return true;
    }
    QDir folder(documentDir);
    const QString relative = folder.relativeFilePath(file.absoluteFilePath());
    // relativeFilePath returns an absolute path when no relative one exists, such as on another
    // drive, so that case also counts as outside the folder. With copy off, the relative path is
    // stored even when it climbs out.
    if (!copy || (QDir::isRelativePath(relative) && !relative.startsWith(QLatin1String("..")))) {
        *text = relative;
        return true;
    }
    // This path only appears in the question; the copy itself goes through the data QDir below.
    const QString dataPath = QDir::cleanPath(folder.absoluteFilePath(QStringLiteral("data")));
    const QMessageBox::StandardButton answer = ActionEditorPrompts::ask(
        parent, QMessageBox::Question, QStringLiteral("copy_to_local"), {file.fileName(), dataPath},
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::No) {
        *text = relative;
        return true;
    }
    // The data folder is created only when it cannot be entered. The second cd() makes sure the
    // new folder really is usable before anything is copied.
    QDir data(folder);
    if (!data.cd(QStringLiteral("data"))) {
        if (!folder.mkdir(QStringLiteral("data"))) {
            showError(parent, "mkdir_error", {QStringLiteral("data")}, QMessageBox::Critical);
            return false;
        }
        if (!data.cd(QStringLiteral("data"))) {
            showError(parent, "chdir_error", {QStringLiteral("data")}, QMessageBox::Critical);
            return false;
        }
    }
    // The stored text always uses a forward slash and the bare file name, whatever the platform's
    // separator.
    const QString newText = QLatin1String("data/") + file.fileName();
    const QString target = data.filePath(file.fileName());
    QString backup;
    // A file of the same name is already in data. No keeps that file and points the command at it
    // without copying the chosen one.
    if (QFileInfo::exists(target)) {
        const QMessageBox::StandardButton overwrite =
            ActionEditorPrompts::ask(parent, QMessageBox::Question, QStringLiteral("confirm_file_overwrite"), {target},
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (overwrite == QMessageBox::Cancel) return false;
        if (overwrite == QMessageBox::No) {
            *text = newText;
            return true;
        }
        // The chosen file may be the one already there: nothing to copy.
        if (QFileInfo(target).canonicalFilePath() == file.canonicalFilePath()) {
            *text = newText;
            return true;
        }
        // The backup is named like "a.wav.bak". A stale backup is removed first because a rename
        // onto an existing name fails. Note that this removal happens before the read-only check
        // below.
        backup = file.fileName() + QLatin1String(".bak");
        if (data.exists(backup)) data.remove(backup);
        if (!QFileInfo(target).isWritable()) {
            showError(parent, "file_readonly_error", {target}, QMessageBox::Critical);
            return false;
        }
        // The old file is moved aside rather than deleted. If the copy fails, it is renamed back,
        // so the data folder ends as it began.
        if (!data.rename(file.fileName(), backup)) {
            showError(parent, "old_file_rename_error", {file.fileName(), backup, data.absolutePath()},
                      QMessageBox::Critical);
            return false;
        }
    }
    if (!copyFileWhole(file.absoluteFilePath(), target)) {
        showError(parent, "file_copy_error", {chosen, target}, QMessageBox::Critical);
        if (!backup.isEmpty()) data.rename(backup, file.fileName());
        return false;
    }
    // The backup is removed only after a successful copy. If that removal fails, a warning is
    // shown but the new name is still stored.
    if (!backup.isEmpty() && !data.remove(backup))
        showError(parent, "old_file_remove_warning", {data.filePath(backup)}, QMessageBox::Warning);
    *text = newText;
    return true;
}

PlaySoundEditor::PlaySoundEditor(ViewDocument *document, QWidget *parent)
    : FileNameEditor(document, QStringLiteral("*.wav *.mp3"), true, parent) {
    auto *label = new QLabel(tr("action_repeat_label"), this);
    repeat = new QSpinBox(this);
    // The repeat count runs from 1 to 999999. The spin box clamps a loaded value to that range.
    repeat->setRange(1, 999999);
    repeat->setSingleStep(1);
    repeat->setValue(1);
    label->setBuddy(repeat);
    layout()->addWidget(label);
    layout()->addWidget(repeat);
    // Every value change reports an edit. setCommand blocks this signal, so loading a command does
    // not count as one.
    connect(repeat, QOverload<int>::of(&QSpinBox::valueChanged), this, &ActionItemEditor::dataModified);
}

void PlaySoundEditor::setCommand(CommandType command) {
    StringEditor::setCommand(command);
    const QSignalBlocker quiet(repeat);
    // The second parameter is the repeat count, read without its quotes. A missing or non-numeric
    // count shows 1, so a stored "\"3\"" shows 3.
    repeat->setValue(command.params.size() > 1 ? numberParameterOr(command.params[1], 1) : 1);
}

CommandType PlaySoundEditor::command() {
    CommandType result = StringEditor::command();
    // The count is written back as a bare number after the quoted file name.
    result.params << QString::number(repeat->value());
    return result;
}

// ---------------------------------------------------------------------------

GotoPageEditor::GotoPageEditor(ViewDocument *document, QWidget *parent) : ActionItemEditor(parent) {
    // The item order is previous, next, first, one item per page, then last. With 5 pages, the
    // count is 9: "1" is index 3, "5" is index 7, and last is index 8.
    combo = new QComboBox(this);
    combo->addItem(tr("page_previous"));
    combo->addItem(tr("page_next"));
    combo->addItem(tr("page_first"));
    const int pages = document && document->coreDocument() ? get_page_count(document->coreDocument()) : 0;
    for (int page = 1; page <= pages; ++page) combo->addItem(QString::number(page));
    combo->addItem(tr("page_last"));
    fitListToNames(combo);
    layout()->addWidget(combo);
    // The stretch keeps the combo box at its own width at the left of the cell.
    static_cast<QHBoxLayout *>(layout())->addStretch();
    // activated fires only for a user's choice, so setCurrentIndex in setCommand reports no edit.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, &ActionItemEditor::dataModified);
}

void GotoPageEditor::setCommand(CommandType command) {
    if (command.params.isEmpty()) return;
    const QString &page = command.params[0];
    // The page count is recovered from the list by subtracting the four named items.
    const int pages = combo->count() - 4;
    if (page == QLatin1String("previous")) combo->setCurrentIndex(0);
    else if (page == QLatin1String("next")) combo->setCurrentIndex(1);
    else if (page == QLatin1String("first")) combo->setCurrentIndex(2);
    else if (page == QLatin1String("last")) combo->setCurrentIndex(combo->count() - 1);
    else {
        const int n = decimalOr(page, 0);
        // A number n selects index n + 2, so with 5 pages "3" selects 5 and "9" selects -1, an
        // empty box. Zero and any text that is not a decimal number both read as 0 and select
        // index 2.
        combo->setCurrentIndex(n >= 0 && n < pages + 1 ? n + 2 : -1);
    }
}

CommandType GotoPageEditor::command() {
    CommandType result;
    result.name = QStringLiteral("goto_page");
    const int item = combo->currentIndex();
    static const char *const NAMED[] = {"previous", "next", "first"};
    // Page items store their shown number. With no current item, currentText() is empty and an
    // empty parameter is written.
    if (item >= 0 && item < 3) result.params << QLatin1String(NAMED[item]);
    else if (item == combo->count() - 1) result.params << QStringLiteral("last");
    else result.params << combo->currentText();
    return result;
}

PrintEditor::PrintEditor(QWidget *parent) : ActionItemEditor(parent) {
    combo = new QComboBox(this);
    // The shown names are translated, while the item data keeps the word that goes into the
    // script.
    combo->addItem(QIcon(QStringLiteral(":/resources/bitmaps/orientation_landscape.png")),
                   tr("orientation_landscape"), QStringLiteral("landscape"));
    combo->addItem(QIcon(QStringLiteral(":/resources/bitmaps/orientation_portrait.png")), tr("orientation_portrait"),
                   QStringLiteral("portrait"));
    fitListToNames(combo);
    layout()->addWidget(combo);
    static_cast<QHBoxLayout *>(layout())->addStretch();
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, &ActionItemEditor::dataModified);
}

void PrintEditor::setCommand(CommandType command) {
    int item = 0;
    // A parameter selects portrait only when its first capture is "orientation" and its second is
    // "portrait". Anything else, or no parameters at all, shows landscape.
    QRegExp keyValue = keyValueRegExp();
    for (const QString &parameter : command.params) {
        if (keyValue.exactMatch(parameter) && keyValue.cap(1) == QLatin1String("orientation") &&
            keyValue.cap(2) == QLatin1String("portrait"))
            item = 1;
    }
    combo->setCurrentIndex(item);
}

CommandType PrintEditor::command() {
    CommandType result;
    result.name = QStringLiteral("print_page");
    // Exactly one parameter is written, orientation="landscape" or orientation="portrait"; any
    // other parameters of the loaded command are not kept.
    result.params << QLatin1String("orientation=\"") + combo->currentData().toString() + QLatin1Char('"');
    return result;
}

// ---------------------------------------------------------------------------

CommandEditor::CommandEditor(ViewDocument *document, QWidget *parent) : ActionItemEditor(parent), document(document) {
    combo = new QComboBox(this);
    // Up to 28 commands are visible before the list scrolls.
    combo->setMaxVisibleItems(28);
    StringTable *table = tableOf(document);
    for (const QString &name : actionCommandNames())
        combo->addItem(actionResourceIcon(table, commandIconKey(name)), tr(qPrintable(name)), name);
    fitListToNames(combo);
    layout()->addWidget(combo);
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this] {
        // The running choice is delivered to its editor before this commit:
        // the view takes no commit while another one is being written.
        if (this->document && this->document->isChooseTool()) this->document->validChooseTool();
        Q_EMIT dataModified();
    });
}

// A known name selects its item. Any other name, including the empty one of a new command, selects
// a placeholder at index 0.
void CommandEditor::setCommand(CommandType command) {
    const int item = combo->findData(command.name);
    if (item >= 0) {
        combo->setCurrentIndex(item);
        return;
    }
    // The placeholder has empty data, and the check on item 0 inserts it at most once however
    // often setCommand runs.
    if (combo->count() > 0 && !combo->itemData(0).toString().isEmpty()) {
        combo->insertItem(0, tr("action_select_command"));
        fitListToNames(combo);
    }
    combo->setCurrentIndex(0);
}

CommandType CommandEditor::command() {
    // A choice on the page still running belongs to the command it was
    // started for: it is delivered before the table changes under it.
    if (document && document->isChooseTool()) document->validChooseTool();
    const QString name = combo->currentData().toString();
    // The placeholder gives a default CommandType; a real choice gives a command carrying only its
    // name.
    return name.isEmpty() ? CommandType() : CommandType(name);
}

ToolEditor::ToolEditor(ViewDocument *document, QWidget *parent) : ActionItemEditor(parent) {
    combo = new QComboBox(this);
    StringTable *table = tableOf(document);
    // The tools are read from the default toolbar layout in group order. Null names and "-"
    // separators are skipped.
    const ToolbarLayout *tools = get_default_tools_layout();
    const int groups = get_toolbar_group_count(tools);
    for (int group = 0; group < groups; ++group) {
        const int size = get_toolbar_group_size(tools, group);
        for (int entry = 0; entry < size; ++entry) {
            const char *name = get_toolbar_entry_name(tools, group, entry);
            if (!name || !qstrcmp(name, "-")) continue;
            const QString tool = QLatin1String(name);
            // The tool's own name is both its icon key and its stored data.
            combo->addItem(actionResourceIcon(table, tool), tr(name), tool);
        }
    }
    fitListToNames(combo);
    // The one-shot box sits between two literal parentheses after the tool list.
    oneShot = new QCheckBox(tr("action_oneshot_checkbox"), this);
    layout()->addWidget(combo);
    layout()->addWidget(new QLabel(QStringLiteral("("), this));
    layout()->addWidget(oneShot);
    layout()->addWidget(new QLabel(QStringLiteral(")"), this));
    connect(oneShot, &QCheckBox::clicked, this, &ActionItemEditor::dataModified);
    // A tool choice goes through toolSelected, which sets the one-shot box before the edit is
    // reported.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, &ToolEditor::toolSelected);
}

void ToolEditor::setCommand(CommandType command) {
    if (command.params.isEmpty()) return;
    // The tool is the command's own even when the list does not offer it or
    // the one-shot flag is left out: showing the first tool of the list
    // instead, the editor wrote that tool back at the next click on the box.
    const QString &tool = command.params[0];
    const int item = combo->findData(tool);
    combo->setCurrentIndex(item);
    // unlistedTool holds an unknown tool's name while the index stays -1, so command() writes that
    // name back.
    unlistedTool = item < 0 ? tool : QString();
    // The one-shot box is usable only for a tool that is_tool_enabled reports as enabled.
    oneShot->setEnabled(is_tool_enabled(find_tool_id(tool.toLatin1().constData())) != 0);
    // Without the flag the scripts select the tool one-shot.
    oneShot->setChecked(command.params.size() < 2 || command.params[1] == QLatin1String("1"));
}

CommandType ToolEditor::command() {
    CommandType result;
    result.name = QStringLiteral("select_tool");
    // A disabled one-shot box always writes "0", whatever its check state.
    result.params << (combo->currentIndex() < 0 ? unlistedTool : combo->currentData().toString())
                  << QLatin1String(oneShot->isEnabled() && oneShot->isChecked() ? "1" : "0");
    return result;
}

void ToolEditor::toolSelected(int index) {
    const QString tool = combo->itemData(index).toString();
    // Moving from a disabled tool to an enabled one checks the box again, giving the scripts'
    // one-shot default. Moving between enabled tools keeps the user's choice.
    if (is_tool_enabled(find_tool_id(tool.toLatin1().constData())) != 0) {
        if (!oneShot->isEnabled()) oneShot->setChecked(true);
        oneShot->setEnabled(true);
    } else {
        oneShot->setEnabled(false);
    }
    Q_EMIT dataModified();
}

// ---------------------------------------------------------------------------

int pageNumberOf(ViewDocument *document, int pageLayer, int pageNumber) {
    // A layer of 0 or no core document means the stored page number stands. Otherwise the page is
    // found by its own layer, and callers treat a result of 0 as a page that is gone.
    CoreDocument *core = document ? document->coreDocument() : nullptr;
    if (!core || pageLayer == 0) return pageNumber;
    return find_page_by_own_layer(core, pageLayer);
}

ObjectListEditor::ObjectListEditor(ViewDocument *document, int pageNumber, QWidget *parent, int pageLayer)
    : ActionItemEditor(parent), document(document), pageNumber(pageNumber), pageLayer(pageLayer) {
    choose = new QPushButton(QIcon(QStringLiteral(":/resources/bitmaps/choose_objects.png")),
                             tr("action_select_objects"), this);
    choose->setToolTip(tr("action_select_objects_tooltip"));
    ok = new QToolButton(this);
    ok->setIcon(QIcon(QStringLiteral(":/resources/bitmaps/ok.png")));
    ok->setToolTip(tr("action_select_objects_ok_tooltip"));
    cancel = new QToolButton(this);
    cancel->setIcon(QIcon(QStringLiteral(":/resources/bitmaps/cancel.png")));
    cancel->setToolTip(tr("action_select_objects_cancel_tooltip"));
    // OK and Cancel stay hidden until this editor's choice is running. Their visibility is also
    // what lets onChooseToolValidated accept a result.
    ok->hide();
    cancel->hide();
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->addWidget(choose);
    row->addSpacing(SPACER_WIDTH);
    row->addWidget(ok);
    row->addWidget(cancel);
    connect(choose, &QPushButton::clicked, this, &ObjectListEditor::onChooseButtonClicked);
    if (document) {
        // OK and Cancel act on the document's choose tool directly. The editor then hears back
        // through toolsChanged and chooseToolEnded.
        connect(ok, &QToolButton::clicked, document, &ViewDocument::validChooseTool);
        connect(cancel, &QToolButton::clicked, document, &ViewDocument::setPointerTool);
        connect(document, &ViewDocument::toolsChanged, this, &ObjectListEditor::updateButtons);
        connect(document, &ViewDocument::chooseToolEnded, this, &ObjectListEditor::onChooseToolValidated);
    }
}

void ObjectListEditor::setCommand(CommandType command) {
    // The whole command is kept, so subclasses can read its non-reference parameters and later
    // carry its name and flags.
    edited = command;
    updateObjectList();
}

void ObjectListEditor::onChooseButtonClicked() {
    if (!document) return;
    // A choice already running, possibly another editor's, is delivered before this one starts.
    if (document->isChooseTool()) document->validChooseTool();
    // choosing marks this editor as the one that owns the choice, so every other editor's
    // updateButtons returns at once.
    choosing = true;
    // The choose tool takes the objects already chosen, not the periods or
    // counts that follow them.
    CommandType chosen = edited;
    chosen.params = objectReferences();
    document->setChooseTool(chosen);
}

void ObjectListEditor::updateButtons() {
    // Only the editor that started the choice reacts to tool changes.
    if (!choosing || !document) return;
    const bool running = document->isChooseTool();
    choose->setEnabled(!running);
    ok->setVisible(running);
    cancel->setVisible(running);
    auto *dialog = qobject_cast<QDialog *>(window());
    if (running) {
        // The user clicks on the page and turns pages while the dialog stays.
        if (dialog && dialog->windowModality() != Qt::NonModal) {
            // Qt applies a modality change only while the window is hidden, so the dialog is
            // hidden and shown again. Its position is saved and restored around the show.
            const QPoint at = dialog->pos();
            dialog->hide();
            dialog->setWindowModality(Qt::NonModal);
            dialog->move(at);
            dialog->show();
            // The next click goes to the page: its window is made active now.
            // Hiding the dialog took the activation away, and a dialog shown
            // again without modality does not take it back, so no window
            // would be active and the page view would drop that first click
            // (the dialog asks for the activation again while the pointer is
            // over it).
            QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            if (owner) owner->activateWindow();
            // Escape on the page would only clear the chosen objects and
            // leave the tool running, so that OK then kept the old list:
            // here it ends the choice as Cancel does.
            if (owner && !escape) {
                // The shortcut is created once on the owner window. It goes when the choice ends
                // below or, through deleteLater, when the editor is destroyed.
                escape = new QShortcut(QKeySequence(Qt::Key_Escape), owner, nullptr, nullptr, Qt::WindowShortcut);
                connect(escape, &QShortcut::activated, document, &ViewDocument::setPointerTool);
                connect(this, &QObject::destroyed, escape, &QObject::deleteLater);
            }
        }
        return;
    }
    choosing = false;
    delete escape;
    // A dialog that is still window modal was never switched, so there is nothing to restore and
    // the page is not changed.
    if (dialog && dialog->windowModality() == Qt::WindowModal) return;
    // The user may have turned pages while choosing, so the editor's own page is shown again
    // before the dialog becomes modal.
    returnToOwnPage();
    if (dialog) {
        const QPoint at = dialog->pos();
        dialog->hide();
        dialog->setWindowModality(Qt::WindowModal);
        dialog->move(at);
        dialog->show();
    }
}

void ObjectListEditor::onChooseToolValidated(QString ids) {
    // A hidden OK button means this editor did not start the running choice, so the result belongs
    // to someone else.
    if (ok->isHidden()) return;
    // The references may be followed by quoted positions or values, whose
    // commas are theirs. Nothing chosen leaves the one empty parameter a
    // fresh command has.
    QStringList params = ids.isEmpty() ? QStringList{QString()} : splitActionParameters(ids);
    // A value that followed the objects (a fade time) is not the choice's: it
    // stays after the new objects. Locating and valuing bring their own.
    const bool bringsValues =
        edited.name == QLatin1String("locate_objects") || edited.name == QLatin1String("valuate_objects");
    if (!ids.isEmpty() && !bringsValues)
        for (const QString &parameter : edited.params)
            if (!parameter.isEmpty() && !isActionObjectReference(parameter)) params << parameter;
    edited.params = params;
    returnToOwnPage();
    updateObjectList();
    Q_EMIT dataModified();
}

void ObjectListEditor::returnToOwnPage() {
    // A page removed meanwhile has no number: the current page stays.
    const int page = ownPageNumber();
    if (page != 0 && document && document->coreDocument() && get_current_page_number(document->coreDocument()) != page)
        document->gotoPage(page);
}

// Keeps only the object references, in their stored order, and drops periods, counts and other
// values.
QStringList ObjectListEditor::objectReferences() const {
    QStringList references;
    for (const QString &parameter : edited.params)
        if (isActionObjectReference(parameter)) references << parameter;
    return references;
}

void ObjectListEditor::updateObjectList() {
    QVector<int> ids;
    for (const QString &reference : objectReferences()) {
        bool isNumber = false;
        // The id is the trimmed text after the first '$', or the whole reference when it has no
        // '$', so "$ 12" gives 12. References that are not numbers are skipped.
        const int id = reference.mid(reference.indexOf(QLatin1Char('$')) + 1).trimmed().toInt(&isNumber, 10);
        if (isNumber) ids << id;
    }
    // The default look and tooltip are restored first, so the red text appears only while some
    // chosen objects lie elsewhere.
    choose->setPalette(QPalette());
    choose->setToolTip(tr("action_select_objects_tooltip"));
    if (ids.isEmpty() || !document || !document->coreDocument()) return;
    CoreDocument *core = document->coreDocument();
    // The objects are listed in the core before the view's list of their pages is read.
    list_objects_by_id(core, ids.size(), ids.constData());
    const int ownPage = ownPageNumber();
    QStringList places;
    for (int page : document->listedObjectsPages()) {
        QString place;
        // Each place is named once. With own page 2 and objects on pages 2 and 4, the tooltip adds
        // "4" and the button text turns red.
        if (page != 0 && page != ownPage) place = QString::number(page);
        // Page 0 counts as the background only while the editor's own page is current and
        // page_has_background does not report 1.
        if (page == 0 && get_current_page_number(core) == ownPage && page_has_background(core) != 1)
            place = tr("background");
        if (!place.isEmpty() && !places.contains(place)) places << place;
    }
    if (places.isEmpty()) return;
    choose->setToolTip(tr("action_select_objects_tooltip") + QLatin1Char('\n') +
                       tr("action_select_multipage_objects_tooltip").arg(places.join(QStringLiteral(", "))));
    QPalette red = choose->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    choose->setPalette(red);
}

// ---------------------------------------------------------------------------

PulseEditor::PulseEditor(ViewDocument *document, int pageNumber, QWidget *parent, int pageLayer)
    : ObjectListEditor(document, pageNumber, parent, pageLayer) {
    auto *label = new QLabel(tr("action_pulse_period_label"), this);
    period = new QSpinBox(this);
    // The period runs from 100 to 10000 in steps of 100, starting at 1000. The count runs from 1
    // to 999, starting at 1.
    period->setRange(100, 10000);
    period->setSingleStep(100);
    period->setValue(1000);
    count = new QSpinBox(this);
    count->setRange(1, 999);
    count->setSingleStep(1);
    count->setValue(1);
    label->setBuddy(period);
    layout()->addWidget(label);
    layout()->addWidget(period);
    layout()->addWidget(count);
    connect(period, QOverload<int>::of(&QSpinBox::valueChanged), this, &ActionItemEditor::dataModified);
    connect(count, QOverload<int>::of(&QSpinBox::valueChanged), this, &ActionItemEditor::dataModified);
}

void PulseEditor::setCommand(CommandType command) {
    ObjectListEditor::setCommand(command);
    QStringList others;
    for (const QString &parameter : command.params)
        if (!isActionObjectReference(parameter)) others << parameter;
    const QSignalBlocker quietPeriod(period), quietCount(count);
    // The first two non-reference parameters are the period and the count, read without quotes.
    // For {"$1", "500"}, the editor shows period 500 and count 998. A missing or non-numeric
    // period shows 1000.
    period->setValue(others.size() > 0 ? numberParameterOr(others[0], 1000) : 1000);
    count->setValue(others.size() > 1 ? numberParameterOr(others[1], 998) : 998);
}

CommandType PulseEditor::command() {
    CommandType result;
    result.name = edited.name;
    result.flags = edited.flags;
    // The name and flags come from the loaded command. The parameters are rebuilt as references,
    // then period, then count, so any other values are dropped.
    result.params = objectReferences();
    result.params << QString::number(period->value()) << QString::number(count->value());
    return result;
}

HideShowEditor::HideShowEditor(ViewDocument *document, int pageNumber, QWidget *parent, int pageLayer)
    : ObjectListEditor(document, pageNumber, parent, pageLayer) {
    auto *label = new QLabel(tr("action_hideshow_period_label"), this);
    period = new QSpinBox(this);
    // The period runs from 0 to 10000 in steps of 100, and 0 is both the start and the fallback.
    period->setRange(0, 10000);
    period->setSingleStep(100);
    period->setValue(0);
    label->setBuddy(period);
    layout()->addWidget(label);
    layout()->addWidget(period);
    connect(period, QOverload<int>::of(&QSpinBox::valueChanged), this, &ActionItemEditor::dataModified);
}

void HideShowEditor::setCommand(CommandType command) {
    ObjectListEditor::setCommand(command);
    QString first;
    for (const QString &parameter : command.params) {
        if (!isActionObjectReference(parameter)) {
            first = parameter;
            break;
        }
    }
    const QSignalBlocker quiet(period);
    // The first non-reference parameter is the period. When there is none, the empty text reads as
    // 0.
    period->setValue(numberParameterOr(first, 0));
}

CommandType HideShowEditor::command() {
    CommandType result;
    result.name = edited.name;
    result.flags = edited.flags;
    result.params = objectReferences();
    // The references are written first, followed by a single period as a bare number.
    result.params << QString::number(period->value());
    return result;
}
