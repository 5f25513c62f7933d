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
// One entry of the remap table: a Qt source text, within one context or any context, and the
// string-table key that answers it.
struct RemapRow {
    const char *context;  // none: any context
    // The exact source text, with mnemonic ampersands and trailing spaces: "&Save" and "Save" are
    // different rows, and "Show " only matches with its space.
    const char *text;
    // Passed to the provider in place of the text. Several rows share a key, so one string-table
    // entry serves, for example, the Save button of every theme context.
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
    // The rest of Qt's file dialog that a pupil or teacher meets: the tool
    // tips of its buttons, its context menus and the questions it asks.
    {"QFileDialog", "Back", "filedialog_back"},
    {"QFileDialog", "Forward", "filedialog_forward"},
    {"QFileDialog", "Parent Directory", "filedialog_parent"},
    {"QFileDialog", "Create New Folder", "filedialog_create_folder"},
    {"QFileDialog", "List View", "filedialog_list_view"},
    {"QFileDialog", "Detail View", "filedialog_detail_view"},
    {"QFileDialog", "&Rename", "filedialog_rename"},
    {"QFileDialog", "&Delete", "filedialog_delete"},
    {"QFileDialog", "Show &hidden files", "filedialog_show_hidden"},
    {"QFileDialog", "&New Folder", "filedialog_new_folder_menu"},
    {"QFileDialog", "New Folder", "filedialog_new_folder"},
    {"QFileDialog", "Show ", "filedialog_show_column"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "filedialog_delete_question"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?", "filedialog_write_protected"},
    {"QFileDialog", "Could not delete directory.", "filedialog_delete_failed"},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.", "filedialog_folder_not_found"},
    {"QFileDialog", "Directories", "filedialog_directories"},
    {"QFileDialog", "All Files (*)", "filedialog_all_files"},
    {"QFileDialog", "Recent Places", "filedialog_recent_places"},
    {"QFileDialog", "Remove", "filedialog_remove"},
    {"QFileDialog", "File", "filedialog_file"},
    {"QFileDialog", "Drive", "filedialog_drive"},
    {"QFileSystemModel", "Invalid filename", "filedialog_invalid_name"},
    {"QFileSystemModel", "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no punctuation marks.", "filedialog_name_refused"},
    // The context menu of a spin box.
    {"QAbstractSpinBox", "&Select All", "edit_selectall_menu"},
    {"QAbstractSpinBox", "&Step up", "spinbox_step_up"},
    {"QAbstractSpinBox", "Step &down", "spinbox_step_down"},
    // Key names in the shortcuts that menus show.
    {"QShortcut", "Shift", "key_shift"},
    {"QShortcut", "Home", "key_home"},
    {"QShortcut", "End", "key_end"},
    {"QShortcut", "PgUp", "key_page_up"},
    {"QShortcut", "PgDown", "key_page_down"},
    {"QShortcut", "Ins", "key_insert"},
    {"QShortcut", "Esc", "key_escape"},
    {"QShortcut", "Space", "key_space"},
    {"QShortcut", "Backspace", "key_backspace"},
    {"QShortcut", "Return", "key_return"},
    {"QShortcut", "Enter", "key_enter"},
    {"QShortcut", "Left", "key_left"},
    {"QShortcut", "Right", "key_right"},
    {"QShortcut", "Up", "key_up"},
    {"QShortcut", "Down", "key_down"},
    // Qt's print dialog, which the print command of a button opens, with its
    // printer properties and page setup.
    {"QPrintDialog", "Print", "print_title"},
    {"QPrintDialog", "&Print", "print_button"},
    {"QPrintDialog", "&Options >>", "print_options_show"},
    {"QPrintDialog", "&Options <<", "print_options_hide"},
    {"QPrintDialog", "Print to File (PDF)", "print_to_pdf"},
    {"QPrintDialog", "Local file", "print_local_file"},
    {"QPrintDialog", "Write PDF file", "print_write_pdf"},
    {"QPrintDialog", "All Pages", "print_all_pages"},
    {"QPrintDialog", "Odd Pages", "print_odd_pages"},
    {"QPrintDialog", "Even Pages", "print_even_pages"},
    {"QPrintDialog", "Print To File ...", "print_to_file_title"},
    {"QPrintDialog", "%1 is a directory.\nPlease choose a different file name.", "print_file_is_folder"},
    {"QPrintDialog", "File %1 is not writable.\nPlease choose a different file name.", "print_file_not_writable"},
    {"QPrintDialog", "%1 already exists.\nDo you want to overwrite it?", "print_file_exists"},
    {"QPrintDialog", "Invalid Pages Definition", "print_bad_pages_title"},
    {"QPrintDialog", "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define ranges and make sure ranges do not intersect with each other.", "print_bad_pages"},
    {"QPrintDialog", "Left to Right, Top to Bottom", "print_order_lr_tb"},
    {"QPrintDialog", "Left to Right, Bottom to Top", "print_order_lr_bt"},
    {"QPrintDialog", "Right to Left, Bottom to Top", "print_order_rl_bt"},
    {"QPrintDialog", "Right to Left, Top to Bottom", "print_order_rl_tb"},
    {"QPrintDialog", "Bottom to Top, Left to Right", "print_order_bt_lr"},
    {"QPrintDialog", "Bottom to Top, Right to Left", "print_order_bt_rl"},
    {"QPrintDialog", "Top to Bottom, Left to Right", "print_order_tb_lr"},
    {"QPrintDialog", "Top to Bottom, Right to Left", "print_order_tb_rl"},
    {"QPrintWidget", "Printer", "print_printer"},
    {"QPrintWidget", "&Name:", "print_printer_name"},
    {"QPrintWidget", "P&roperties", "print_properties_button"},
    {"QPrintWidget", "Location:", "print_location"},
    {"QPrintWidget", "Preview", "print_preview"},
    {"QPrintWidget", "Type:", "print_type"},
    {"QPrintWidget", "Output &file:", "print_output_file"},
    {"QPrintSettingsOutput", "Print range", "print_range"},
    {"QPrintSettingsOutput", "Print all", "print_range_all"},
    {"QPrintSettingsOutput", "Pages from", "print_range_from"},
    {"QPrintSettingsOutput", "to", "print_range_to"},
    {"QPrintSettingsOutput", "Pages", "print_range_pages"},
    {"QPrintSettingsOutput", "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.", "print_range_pages_tip"},
    {"QPrintSettingsOutput", "Current Page", "print_range_current"},
    {"QPrintSettingsOutput", "Selection", "print_range_selection"},
    {"QPrintSettingsOutput", "Page Set:", "print_page_set"},
    {"QPrintSettingsOutput", "Output Settings", "print_output_settings"},
    {"QPrintSettingsOutput", "Copies:", "print_copies_count"},
    {"QPrintSettingsOutput", "Collate", "print_collate"},
    {"QPrintSettingsOutput", "Reverse", "print_reverse"},
    {"QPrintSettingsOutput", "Copies", "print_copies_tab"},
    {"QPrintSettingsOutput", "Color Mode", "print_color_mode"},
    {"QPrintSettingsOutput", "Color", "print_color"},
    {"QPrintSettingsOutput", "Grayscale", "print_grayscale"},
    {"QPrintSettingsOutput", "Double Sided Printing", "print_duplex"},
    {"QPrintSettingsOutput", "Off", "print_duplex_off"},
    {"QPrintSettingsOutput", "Long side binding", "print_duplex_long"},
    {"QPrintSettingsOutput", "Short side binding", "print_duplex_short"},
    {"QPrintSettingsOutput", "Options", "print_options_tab"},
    {"QPrintPropertiesDialog", "Printer Properties", "print_properties_title"},
    {"QPrintPropertiesDialog", "Job Options", "print_job_options"},
    {"QPrintPropertiesWidget", "Page", "print_properties_page"},
    {"QPrintPropertiesWidget", "Advanced", "print_properties_advanced"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.", "print_properties_conflicts"},
    {"QPageSetupWidget", "Paper", "page_setup_paper"},
    {"QPageSetupWidget", "Page size:", "page_setup_size"},
    {"QPageSetupWidget", "Width:", "page_setup_width"},
    {"QPageSetupWidget", "Height:", "page_setup_height"},
    {"QPageSetupWidget", "Paper source:", "page_setup_source"},
    {"QPageSetupWidget", "Orientation", "page_setup_orientation"},
    {"QPageSetupWidget", "Portrait", "page_setup_portrait"},
    {"QPageSetupWidget", "Landscape", "page_setup_landscape"},
    {"QPageSetupWidget", "Reverse landscape", "page_setup_reverse_landscape"},
    {"QPageSetupWidget", "Reverse portrait", "page_setup_reverse_portrait"},
    {"QPageSetupWidget", "Margins", "page_setup_margins"},
    {"QPageSetupWidget", "top margin", "page_setup_top_margin"},
    {"QPageSetupWidget", "left margin", "page_setup_left_margin"},
    {"QPageSetupWidget", "right margin", "page_setup_right_margin"},
    {"QPageSetupWidget", "bottom margin", "page_setup_bottom_margin"},
    {"QPageSetupWidget", "Page Layout", "page_setup_layout"},
    {"QPageSetupWidget", "Page order:", "page_setup_order"},
    {"QPageSetupWidget", "Pages per sheet:", "page_setup_per_sheet"},
    {"QPageSetupWidget", "Millimeters (mm)", "page_setup_unit_mm"},
    {"QPageSetupWidget", "Inches (in)", "page_setup_unit_in"},
    {"QPageSetupWidget", "Points (pt)", "page_setup_unit_pt"},
    {"QPageSetupWidget", "Pica (P\xcc\xb8)", "page_setup_unit_pica"},
    {"QPageSetupWidget", "Didot (DD)", "page_setup_unit_didot"},
    {"QPageSetupWidget", "Cicero (CC)", "page_setup_unit_cicero"},
    {"QPageSetupWidget", "Custom", "page_setup_custom"},
    // The job options of a printer's properties, where the system prints
    // through a print server.
    {"QCupsJobWidget", "Job", "print_job_tab"},
    {"QCupsJobWidget", "Job Control", "print_job_control"},
    {"QCupsJobWidget", "Scheduled printing:", "print_job_schedule"},
    {"QCupsJobWidget", "Billing information:", "print_job_billing"},
    {"QCupsJobWidget", "Job priority:", "print_job_priority"},
    {"QCupsJobWidget", "Banner Pages", "print_job_banners"},
    {"QCupsJobWidget", "End:", "print_job_banner_end"},
    {"QCupsJobWidget", "Start:", "print_job_banner_start"},
    {"QCupsJobWidget", "Print Immediately", "print_job_now"},
    {"QCupsJobWidget", "Hold Indefinitely", "print_job_hold"},
    {"QCupsJobWidget", "Day (06:00 to 17:59)", "print_job_day"},
    {"QCupsJobWidget", "Night (18:00 to 05:59)", "print_job_night"},
    {"QCupsJobWidget", "Second Shift (16:00 to 23:59)", "print_job_second_shift"},
    {"QCupsJobWidget", "Third Shift (00:00 to 07:59)", "print_job_third_shift"},
    {"QCupsJobWidget", "Weekend (Saturday to Sunday)", "print_job_weekend"},
    {"QCupsJobWidget", "Specific Time", "print_job_at_time"},
    {"QCupsJobWidget", "None", "print_banner_none"},
    {"QCupsJobWidget", "Standard", "print_banner_standard"},
    {"QCupsJobWidget", "Unclassified", "print_banner_unclassified"},
    {"QCupsJobWidget", "Confidential", "print_banner_confidential"},
    {"QCupsJobWidget", "Classified", "print_banner_classified"},
    {"QCupsJobWidget", "Secret", "print_banner_secret"},
    {"QCupsJobWidget", "Top Secret", "print_banner_top_secret"},
};

// Single characters that are shown as they stand (signs and small digits
// written on buttons).
const char LITERAL_CHARACTERS[] = "*+-012";

// Widget texts that end in this, case-sensitively, are taken for string-table keys, and every
// other text a widget shows is left as it is.
const char KEY_SUFFIX[] = "-string";

// Only an exact ending counts: "Title-String", or "title-string " with a trailing space, is not
// taken for a key.
bool endsWithKeySuffix(const QString &text) { return text.endsWith(QLatin1String(KEY_SUFFIX), Qt::CaseSensitive); }

// Goes through Translator::tr, so QCoreApplication asks the installed translators with the context
// "Translator", and no context-bound row of the remap applies. Example: a label "save-string"
// matches no context-free row, so it is looked up under "save-string" itself.
QString translated(const QString &text) { return Translator::tr(text.toLocal8Bit().constData()); }
}  // namespace

// When given no table, the provider it has is kept, so a failed call never drops a table that was
// set earlier.
bool Translator::setResourceProvider(StringTable *table) {
    if (!table)
        return false;
    // The provider only borrows the table, so the table must stay alive for as long as this
    // translator can be asked.
    provider = ResourceProvider(table);
    return true;
}

// Returns the first matching row, so order decides between rows: a context-free row shadows any
// later row with the same text. Examples: ("QFileDialog", "&Save") skips the QGnomeTheme row and
// gives filedialog_save; ("QShortcut", "Delete") gives edit_delete_menu through its context-free
// row, while "Del" gives key_delete.
const char *Translator::remapKey(const char *context, const char *sourceText) {
    // A null text has no key, and the null goes back to the caller as it came.
    if (!sourceText)
        return nullptr;
    // There is no index, so every call of translate scans the rows from the top.
    for (const RemapRow &row : REMAP_ROWS) {
        // A row with a context is skipped unless Qt passed the same context, compared byte for
        // byte. A context-free row is tested on every call, including one with a null context.
        if (row.context && (!context || std::strcmp(row.context, context) != 0))
            continue;
        // Case-sensitive, whole-text comparison: a text that differs by a mnemonic, a space or a
        // letter's case finds no row.
        if (std::strcmp(row.text, sourceText) == 0)
            return row.key;
    }
    // An unmatched text stands for itself as its key. This is how every tr("some-key") of the
    // program reaches the table, and how an unlisted Qt text is looked up under its English
    // wording.
    return sourceText;
}

// The disambiguation and the count are ignored, so every use and every plural form of one text
// gets the same answer.
QString Translator::translate(const char *context, const char *sourceText, const char *, int) const {
    // A single sign, or the digit 0, 1 or 2, comes back as Latin-1 with no lookup: "+" and "1"
    // stay as they are, while "3" and "+1" still go to the table. The test of the first byte keeps
    // the empty text out, because strchr would otherwise find the literal string's terminating
    // zero.
    if (sourceText && sourceText[0] && !sourceText[1] && std::strchr(LITERAL_CHARACTERS, sourceText[0]))
        return QString::fromLatin1(sourceText);
    // A missing key yields a null string, which Qt takes as no translation. Qt then shows the
    // source text, so a widget keeps its key and an unlisted Qt text stays in English.
    return provider.string(remapKey(context, sourceText));
}

// Empty exactly while no table has been set, that is, until the first setResourceProvider call
// that is given a table.
bool Translator::isEmpty() const { return provider.stringTable() == nullptr; }

// Depth-first and post-order: the descendants of each widget are rewritten before the widget
// itself. Child windows parented to root, such as its dialogs, are reached as well, because they
// are among its children.
void translateWidgetTree(QWidget *root) {
    // A null root does nothing.
    if (!root)
        return;
    // children() also holds layouts, actions and other plain QObjects, and only widgets are
    // walked. The widgets placed in a layout are children of the widget, not of the layout, so
    // none is missed.
    for (QObject *child : root->children()) {
        // static_cast is enough because isWidgetType() has just confirmed a QWidget.
        if (child->isWidgetType())
            translateWidgetTree(static_cast<QWidget *>(child));
    }
    // metaObject() gives the most derived class that declares Q_OBJECT. So the name tests below
    // match exact Qt classes, and each static_cast goes to the class just matched. A subclass
    // declared without Q_OBJECT reports its base's name and is handled as that base.
    const char *className = root->metaObject()->className();
    if (std::strcmp(className, "QGroupBox") == 0) {
        auto *box = static_cast<QGroupBox *>(root);
        // A group box has only its title to rewrite, because the widgets inside it were handled by
        // the recursion.
        if (endsWithKeySuffix(box->title()))
            box->setTitle(translated(box->title()));
    } else if (std::strcmp(className, "QCheckBox") == 0 || std::strcmp(className, "QToolButton") == 0 ||
               std::strcmp(className, "QPushButton") == 0) {
        // The three classes share QAbstractButton's text and setText, so one cast serves them all.
        // The button's tool tip is not touched.
        auto *button = static_cast<QAbstractButton *>(root);
        // The suffix is tested first, so a text without it, such as one already translated, never
        // goes through tr again. A second walk changes nothing more unless a translation itself
        // ends in the suffix.
        if (endsWithKeySuffix(button->text()))
            button->setText(translated(button->text()));
    } else if (std::strcmp(className, "QLabel") == 0) {
        auto *label = static_cast<QLabel *>(root);
        // A rich-text label is tested on its raw markup, so a key wrapped in tags, such as
        // "<b>x-string</b>", does not end in the suffix and stays as it is.
        if (endsWithKeySuffix(label->text()))
            label->setText(translated(label->text()));
    } else if (std::strcmp(className, "QTabWidget") == 0) {
        auto *tabs = static_cast<QTabWidget *>(root);
        // Each tab's text is tested on its own. The pages themselves were rewritten by the
        // recursion, since they descend from the tab widget.
        for (int i = 0; i < tabs->count(); ++i) {
            if (endsWithKeySuffix(tabs->tabText(i)))
                tabs->setTabText(i, translated(tabs->tabText(i)));
        }
    }
}
