// The translator's remap of Qt's built-in texts and the widget-tree walk.
#include "ui_base/translator.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <cstring>

namespace {
struct RemapRow {
    const char *context;  // none: any context
    const char *text;
    const char *key;
};

// Searched in order. Qt 5 takes the standard button texts from its platform
// theme, so the button-box rows are repeated for the generic and the GNOME
// theme contexts.
const RemapRow REMAP_ROWS[] = {
    {nullptr, "OK", "ok_btn"},
    {nullptr, "Cancel", "cancel_btn"},
    {nullptr, "&Yes", "yes_btn"},
    {nullptr, "&No", "no_btn"},
    {"QDialogButtonBox", "Restore Defaults", "restore_defaults_btn"},
    {"QDialogButtonBox", "Save", "yes_btn"},
    {"QDialogButtonBox", "Discard", "no_btn"},
    {"QPlatformTheme", "Restore Defaults", "restore_defaults_btn"},
    {"QPlatformTheme", "Save", "yes_btn"},
    {"QPlatformTheme", "Discard", "no_btn"},
    {"QGnomeTheme", "&OK", "ok_btn"},
    {"QGnomeTheme", "&Save", "yes_btn"},
    {"QGnomeTheme", "&Cancel", "cancel_btn"},
    {"QGnomeTheme", "Close without Saving", "no_btn"},
    {"QMenuBar", "About %1", "help_about_title"},
    {"QShortcut", "Del", "key_delete"},
    {nullptr, "&Undo", "edit_undo_menu"},
    {nullptr, "&Redo", "edit_redo_menu"},
    {nullptr, "Cu&t", "edit_cut_menu"},
    {nullptr, "&Copy", "edit_copy_menu"},
    {nullptr, "&Paste", "edit_paste_menu"},
    {nullptr, "Delete", "edit_delete_menu"},
    {nullptr, "Select All", "edit_selectall_menu"},
    {"QColorDialog", "Hu&e:", "colordialog_hue"},
    {"QColorDialog", "&Sat:", "colordialog_saturation"},
    {"QColorDialog", "&Val:", "colordialog_value"},
    {"QColorDialog", "&Red:", "colordialog_red"},
    {"QColorDialog", "&Green:", "colordialog_green"},
    {"QColorDialog", "Bl&ue:", "colordialog_blue"},
    {"QColorDialog", "A&lpha channel:", "colordialog_alpha"},
    {"QColorDialog", "&Basic colors", "colordialog_basic_colors"},
    {"QColorDialog", "&Custom colors", "colordialog_custom_colors"},
    {"QColorDialog", "&Define Custom Colors >>:", "colordialog_custom_colors_define"},
    {"QColorDialog", "&Add to Custom Colors", "colordialog_custom_colors_add"},
    {"QColorDialog", "Select color", "colordialog_select_color"},
    // Qt's own file dialog stands where the system's dialog, already in the
    // user's language, would: without these rows it spoke English in French.
    {"QFileDialog", "Look in:", "filedialog_look_in"},
    {"QFileDialog", "File &name:", "filedialog_file_name"},
    {"QFileDialog", "Directory:", "filedialog_folder"},
    {"QFileDialog", "Files of type:", "filedialog_files_of_type"},
    {"QFileDialog", "&Open", "filedialog_open"},
    {"QFileDialog", "&Save", "filedialog_save"},
    {"QFileDialog", "&Choose", "filedialog_choose"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "filedialog_replace"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.", "filedialog_not_found"},
    {"QFileSystemModel", "Name", "filedialog_column_name"},
    {"QFileSystemModel", "Size", "filedialog_column_size"},
    {"QFileSystemModel", "Type", "filedialog_column_type"},
    {"QFileSystemModel", "Date Modified", "filedialog_column_date"},
    {nullptr, "Computer", "filedialog_computer"},
    {nullptr, "Folder", "filedialog_folder_type"},
    {nullptr, "%1 File", "filedialog_file_type"},
};

// Single characters that are shown as they stand (signs and small digits
// written on buttons).
const char LITERAL_CHARACTERS[] = "*+-012";

const char KEY_SUFFIX[] = "-string";

bool endsWithKeySuffix(const QString &text) { return text.endsWith(QLatin1String(KEY_SUFFIX), Qt::CaseSensitive); }

QString translated(const QString &text) { return Translator::tr(text.toLocal8Bit().constData()); }
}  // namespace

bool Translator::setResourceProvider(StringTable *table) {
    if (!table)
        return false;
    provider = ResourceProvider(table);
    return true;
}

const char *Translator::remapKey(const char *context, const char *sourceText) {
    if (!sourceText)
        return nullptr;
    for (const RemapRow &row : REMAP_ROWS) {
        if (row.context && (!context || std::strcmp(row.context, context) != 0))
            continue;
        if (std::strcmp(row.text, sourceText) == 0)
            return row.key;
    }
    return sourceText;
}

QString Translator::translate(const char *context, const char *sourceText, const char *, int) const {
    if (sourceText && sourceText[0] && !sourceText[1] && std::strchr(LITERAL_CHARACTERS, sourceText[0]))
        return QString::fromLatin1(sourceText);
    return provider.string(remapKey(context, sourceText));
}

bool Translator::isEmpty() const { return provider.stringTable() == nullptr; }

void translateWidgetTree(QWidget *root) {
    if (!root)
        return;
    for (QObject *child : root->children()) {
        if (child->isWidgetType())
            translateWidgetTree(static_cast<QWidget *>(child));
    }
    const char *className = root->metaObject()->className();
    if (std::strcmp(className, "QGroupBox") == 0) {
        auto *box = static_cast<QGroupBox *>(root);
        if (endsWithKeySuffix(box->title()))
            box->setTitle(translated(box->title()));
    } else if (std::strcmp(className, "QCheckBox") == 0 || std::strcmp(className, "QToolButton") == 0 ||
               std::strcmp(className, "QPushButton") == 0) {
        auto *button = static_cast<QAbstractButton *>(root);
        if (endsWithKeySuffix(button->text()))
            button->setText(translated(button->text()));
    } else if (std::strcmp(className, "QLabel") == 0) {
        auto *label = static_cast<QLabel *>(root);
        if (endsWithKeySuffix(label->text()))
            label->setText(translated(label->text()));
    } else if (std::strcmp(className, "QTabWidget") == 0) {
        auto *tabs = static_cast<QTabWidget *>(root);
        for (int i = 0; i < tabs->count(); ++i) {
            if (endsWithKeySuffix(tabs->tabText(i)))
                tabs->setTabText(i, translated(tabs->tabText(i)));
        }
    }
}
