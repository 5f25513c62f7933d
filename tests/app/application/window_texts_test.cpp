// Every key that the tool bars, the pages browser, the document dialogs and
// the About box hand to the translator has an English and a French text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "app/application/application_fixture.h"
#include "core/document/tool_table.h"

namespace {
QSet<QString> tableKeys(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    QSet<QString> keys;
    QRegularExpression id(QStringLiteral("<id>([^<]+)</id>"));
    for (auto match = id.globalMatch(text); match.hasNext();) keys.insert(match.next().captured(1));
    return keys;
}

// The texts of a form that are keys (the translator maps them; "--" and "/" stay).
QStringList formKeys(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    QStringList keys;
    QRegularExpression string(QStringLiteral("<string>([a-z_]+)</string>"));
    for (auto match = string.globalMatch(text); match.hasNext();) keys << match.next().captured(1);
    return keys;
}
}  // namespace

TEST(WindowTexts, EveryKeyHasAnEnglishAndAFrenchText) {
    const QSet<QString> english = tableKeys(QLatin1String(APP_SOURCE_DIR "/resources/languages/strings_en_US.xml"));
    const QSet<QString> french = tableKeys(QLatin1String(APP_SOURCE_DIR "/resources/languages/strings_fr_FR.xml"));
    QStringList keys = {
        // Express tool bar and title.
        "file_new_menu", "file_open_title", "file_save_menu", "edit_undo_menu", "edit_redo_menu", "reset_view",
        "start_locking", "stop_locking", "start_animation", "stop_animation", "tools_menu_view_in_player",
        "stop_full_screen", "start_full_screen", "help_about_menu", "file_close_menu", "read_only",
        // Dialogs' texts set from code, and the About box.
        "docproperties_score_max_default", "number_value_indeterminate", "help_about_title", "help_about_notice"};
    for (const ToolbarLayout *layout : {get_default_tools_layout(), get_default_actions_layout()})
        for (int g = 0; g < get_toolbar_group_count(layout); ++g)
            for (int e = 0; e < get_toolbar_group_size(layout, g); ++e) {
                const QString name = QString::fromLatin1(get_toolbar_entry_name(layout, g, e));
                if (name != QLatin1String("-")) keys << name;
            }
    for (const char *form : {"pages_browser.ui", "document_properties.ui", "document_settings.ui"})
        keys << formKeys(QLatin1String(APP_SOURCE_DIR "/app/") + QLatin1String(form));
    EXPECT_GT(keys.size(), 86 + 20 + 15);
    for (const QString &key : keys) {
        EXPECT_TRUE(english.contains(key)) << "no English text for " << key.toStdString();
        EXPECT_TRUE(french.contains(key)) << "no French text for " << key.toStdString();
    }
}
