#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QApplication>
#include <QTimer>
#include <QTemporaryDir>

#include "app/application.h"
#include "app/application_services.h"
#include "app/application/application_fixture.h"
#include "app/document.h"
#include "app/collection_prompts.h"
#include "app/main_window.h"
#include "ui_base/document_prompts.h"
#include "core/base/c_locale_numbers.h"
#include "core/document/core_application.h"
#include "core/document/document_input.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include <clocale>
#include "core/document/string_tables.h"
#include "support/fixed_core_clock.h"
#include "support/saved_document.h"

namespace {
Application *app() { return Application::instance(); }

// Restores the current folder and the application's own settings after a test
// that reads other files.
struct SettingsFixture : ::testing::Test {
    QTemporaryDir folder;
    QString startFolder = QDir::currentPath();
    QString write(const QByteArray &ini) {
        const QString path = folder.path() + QLatin1String("/settings.ini");
        EXPECT_TRUE(writeTextFile(path, ini));
        return path;
    }
    void TearDown() override {
        app()->loadSettings(app()->resourcesPath() + QLatin1String("/default_settings.ini"));
        app()->loadResources();
        QDir::setCurrent(startFolder);
    }
};

void closeAllWindows() {
    const QList<MainWindow *> open = app()->windows();
    for (MainWindow *window : open)
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// After closing every window: the file opened in a first window, and a
// second window whose new document has a change, as {owner, other}; both
// none when that did not come about.
struct TwoWindows {
    Document *owner = nullptr, *other = nullptr;
};
TwoWindows openBesideAChangedNewDocument(const QString &file) {
    closeAllWindows();
    if (!app()->openFile(file, 6, nullptr) || !app()->createMainWindow(CREATOR_EDITION, QString()) ||
        app()->windows().size() != 2)
        return TwoWindows();
    TwoWindows windows{app()->windows()[0]->document(), app()->windows()[1]->document()};
    if (insert_page(windows.other->coreDocument()) != 1) return TwoWindows();
    windows.other->processChanges();
    return windows;
}
}  // namespace

TEST_F(SettingsFixture, GridSizeIsReadOnlyInTheCreatorAndOnlyWhenPositive) {
    struct Case {
        const char *value;
        int edition;
        bool set;
        double size;
    } cases[] = {
        {"0", CREATOR_EDITION, false, -1}, {"-2", CREATOR_EDITION, false, -1}, {"abc", CREATOR_EDITION, false, -1},
        {"inf", CREATOR_EDITION, false, -1}, {"", CREATOR_EDITION, false, -1},  {"0.5", CREATOR_EDITION, true, 0.5},
        {"0.5", PLAYER_EDITION, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.edition ? " player" : " creator"));
        DefaultSettings settings;
        Application::readDefaultSettings(write(QByteArray("[Creator]\ngrid_size=") + c.value + "\n"), c.edition, settings);
        EXPECT_EQ(settings.gridSizeSet, c.set);
        EXPECT_DOUBLE_EQ(settings.gridSize, c.size);
    }
}

TEST_F(SettingsFixture, OpenFileIsDisabledOnlyInThePlayer) {
    struct Case {
        const char *ini;
        int edition;
        int expected;
    } cases[] = {
        {"[Player]\ndisable_open_file=true\n", PLAYER_EDITION, PLAYER_EDITION | EDITION_OPEN_DISABLED},
        {"[Player]\ndisable_open_file=true\n", CREATOR_EDITION, CREATOR_EDITION},
        {"[Player]\ndisable_open_file=false\n", PLAYER_EDITION, PLAYER_EDITION},
        {"", PLAYER_EDITION | EDITION_OPEN_DISABLED, PLAYER_EDITION},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        DefaultSettings settings;
        EXPECT_EQ(Application::readDefaultSettings(write(c.ini), c.edition, settings), c.expected);
    }
}

TEST_F(SettingsFixture, MissingFileGivesDefaultsAndTheWorkingFolderDecidesTheDefaultFile) {
    DefaultSettings settings;
    Application::readDefaultSettings(folder.path() + QLatin1String("/missing.ini"), CREATOR_EDITION, settings);
    EXPECT_EQ(settings.language, QString("en_US"));
    EXPECT_FALSE(settings.displayFps || settings.enableTurnPage || settings.enableTextView);
    EXPECT_FALSE(settings.workingDirectoryApplied);
    EXPECT_TRUE(settings.defaultFile.isNull());
    EXPECT_TRUE(settings.shortcuts.isEmpty());

    QDir(folder.path()).mkdir(QStringLiteral("work"));
    const QString work = QFileInfo(folder.path() + QLatin1String("/work")).canonicalFilePath();
    Application::readDefaultSettings(write("working_directory=" + work.toUtf8() +
                                           "\ndefault_file=start.rida\ndisplay_fps=true\n"
                                           "[Shortcuts]\npointer_tool=Ctrl+P\nline_tool=\n"),
                                     CREATOR_EDITION, settings);
    EXPECT_TRUE(settings.workingDirectoryApplied);
    EXPECT_TRUE(settings.displayFps);
    EXPECT_EQ(QDir::currentPath(), work);
    EXPECT_EQ(settings.defaultFile, work + QLatin1String("/start.rida"));
    EXPECT_EQ(settings.shortcuts.size(), 1);
    EXPECT_EQ(settings.shortcuts.value(QStringLiteral("pointer_tool")), QKeySequence(QStringLiteral("Ctrl+P")));

    // A missing absolute folder is ignored: the folder of the last run is used,
    // and the default file is taken in the program's folder.
    QSettings().setValue(QStringLiteral("currentDir"), folder.path());
    Application::readDefaultSettings(write("working_directory=" + work.toUtf8() + "/none\ndefault_file=start.rida\n"),
                                     CREATOR_EDITION, settings);
    EXPECT_FALSE(settings.workingDirectoryApplied);
    EXPECT_EQ(QDir::currentPath(), QFileInfo(folder.path()).canonicalFilePath());
    EXPECT_EQ(settings.defaultFile, QCoreApplication::applicationDirPath() + QLatin1String("/start.rida"));
    QSettings().remove(QStringLiteral("currentDir"));
}

// Switches written by hand read as meant: "no" and "off" are no switch-on.
TEST_F(SettingsFixture, SwitchesReadNoAndOffAsOff) {
    struct Case {
        const char *value;
        bool on;
    } cases[] = {{"true", true}, {"false", false}, {"no", false}, {"Off", false}, {"0", false},
                 {"", false},    {"yes", true},    {"On", true},  {"1", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        DefaultSettings settings;
        const QByteArray v = c.value;
        const int edition = Application::readDefaultSettings(
            write("display_fps=" + v + "\nenable_turn_page=" + v + "\n[Creator]\nenable_text_view=" + v +
                  "\n[Player]\ndisable_open_file=" + v + "\n"),
            PLAYER_EDITION, settings);
        EXPECT_EQ(settings.displayFps, c.on);
        EXPECT_EQ(settings.enableTurnPage, c.on);
        EXPECT_EQ(settings.enableTextView, c.on);
        EXPECT_EQ((edition & EDITION_OPEN_DISABLED) != 0, c.on);
    }
}

// The file is written by hand: in UTF-8 as a rule, and with the names as they
// are, commas included, which the INI format would take for list separators.
TEST_F(SettingsFixture, NamesWithAccentsOrCommasAreReadAsWritten) {
    const QString folderName = QString::fromUtf8("Maths, ann\xc3\xa9" "e 5");
    ASSERT_TRUE(QDir(folder.path()).mkdir(folderName));
    const QString work = QFileInfo(folder.path() + QLatin1Char('/') + folderName).canonicalFilePath();
    struct Case {
        QByteArray written;  // the default file's name in the file
        QString expected;
        bool latin1;  // the whole file in Latin-1
    } cases[] = {
        {"le\xc3\xa7on.rida", QString::fromUtf8("le\xc3\xa7on.rida"), false},
        {"Fractions, part 1.rida", QStringLiteral("Fractions, part 1.rida"), false},
        {"a,b.rida", QStringLiteral("a,b.rida"), false},
        {"\"quoted, kept.rida\"", QStringLiteral("quoted, kept.rida"), false},
        // A file saved in Latin-1 reads as it did.
        {"le\xe7on.rida", QString::fromUtf8("le\xc3\xa7on.rida"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        DefaultSettings settings;
        const QByteArray ini = "working_directory=" + (c.latin1 ? work.toLatin1() : work.toUtf8()) +
                               "\ndefault_file=" + c.written + "\n[Shortcuts]\nundo=Ctrl+K, Ctrl+C\nsettings=Ctrl+,\n";
        Application::readDefaultSettings(write(ini), CREATOR_EDITION, settings);
        EXPECT_TRUE(settings.workingDirectoryApplied);
        EXPECT_EQ(QDir::currentPath(), work);
        EXPECT_EQ(settings.defaultFile, work + QLatin1Char('/') + c.expected);
        EXPECT_EQ(settings.shortcuts.value(QStringLiteral("undo")).toString(), QStringLiteral("Ctrl+K, Ctrl+C"));
        EXPECT_EQ(settings.shortcuts.value(QStringLiteral("settings")).toString(), QStringLiteral("Ctrl+,"));
    }
    // Some editors put a byte-order mark before the first line.
    DefaultSettings settings;
    Application::readDefaultSettings(write("\xef\xbb\xbf" "language=fr_FR\ndefault_file=x.rida\n"), CREATOR_EDITION,
                                     settings);
    EXPECT_EQ(settings.language, QStringLiteral("fr_FR"));
}

TEST_F(SettingsFixture, FrenchLanguageLoadsTheFrenchTableAndLocale) {
    app()->loadSettings(write("language=fr_FR\n"));
    app()->loadResources();
    EXPECT_EQ(QLocale().name(), QString("fr_FR"));
    EXPECT_EQ(QCoreApplication::translate("Application", "file_open_title"), QString::fromUtf8("Ouvrir une activité"));
    // Qt's standard buttons take the texts of the yes and no keys.
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                    QMessageBox::Save | QMessageBox::Discard);
    EXPECT_EQ(box.button(QMessageBox::Save)->text(), QString("Oui"));
    EXPECT_EQ(box.button(QMessageBox::Discard)->text(), QString("Non"));

    app()->loadSettings(write("language=xx_XX\n"));  // no such table: nothing changes
    app()->loadResources();
    EXPECT_EQ(QLocale().name(), QString("fr_FR"));
    app()->loadSettings(write("language=en_US\n"));
    app()->loadResources();
    EXPECT_EQ(QLocale().name(), QString("en_US"));
    EXPECT_EQ(QCoreApplication::translate("Application", "file_open_title"), QString("Open an activity"));
}

// Qt's own file dialog, shown for opening, saving and choosing a folder,
// speaks the program's language: its labels, its buttons and its columns.
TEST_F(SettingsFixture, FileDialogsSpeakTheProgramsLanguage) {
    struct Case {
        const char *language;
        QFileDialog::AcceptMode mode;
        QFileDialog::FileMode files;
        QStringList shown;  // texts the dialog must show
    } cases[] = {
        {"fr_FR", QFileDialog::AcceptSave, QFileDialog::AnyFile,
         {"Regarder dans\u00a0:", "&Nom du fichier\u00a0:", "Type de fichier\u00a0:", "&Enregistrer", "Annuler", "Nom", "Taille",
          "Date de modification", "Ordinateur"}},
        {"fr_FR", QFileDialog::AcceptOpen, QFileDialog::ExistingFile, {"&Ouvrir"}},
        {"fr_FR", QFileDialog::AcceptOpen, QFileDialog::Directory, {"Dossier\u00a0:", "&Choisir"}},
        {"en_US", QFileDialog::AcceptSave, QFileDialog::AnyFile,
         {"Look in:", "File &name:", "Files of type:", "&Save", "Cancel", "Name", "Date modified"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " mode " + std::to_string(int(c.files)));
        app()->loadSettings(write(QByteArray("language=") + c.language + "\n"));
        app()->loadResources();
        QFileDialog dialog(nullptr, QStringLiteral("t"), QDir::tempPath());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(c.mode);
        dialog.setFileMode(c.files);
        QStringList texts;
        for (QLabel *label : dialog.findChildren<QLabel *>()) texts << label->text();
        for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) texts << button->text();
        for (QListView *places : dialog.findChildren<QListView *>(QStringLiteral("sidebar")))
            for (int row = 0; row < places->model()->rowCount(); ++row)
                texts << places->model()->index(row, 0).data().toString();
        for (QHeaderView *header : dialog.findChildren<QHeaderView *>())
            for (int column = 0; column < header->count(); ++column)
                texts << header->model()->headerData(column, Qt::Horizontal).toString();
        for (const QString &expected : c.shown)
            EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " in " << texts.join('|').toStdString();
    }
    // Saving over a file asks in the program's language too.
    app()->loadSettings(write("language=fr_FR\n"));
    app()->loadResources();
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("a.rida"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFileDialog dialog(nullptr, QStringLiteral("t"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(existing);
    QString asked;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    QMetaObject::invokeMethod(&dialog, "accept");
    EXPECT_EQ(asked, QString::fromUtf8("a.rida existe déjà.\nVoulez-vous le remplacer\u00a0?"));
    app()->loadSettings(write("language=en_US\n"));
    app()->loadResources();
}

// A document opened in either language, and where the desktop writes a
// decimal comma, saves to the same bytes: nothing the language or the
// locale chooses reaches the file.
TEST(ApplicationResources, DocumentsSaveAlikeInEitherLanguageAndLocale) {
    // The ids given to text zones come from the time of day: loads either
    // side of a second would differ.
    FixedCoreClock clock;
    Application *application = Application::instance();
    const std::string savedLocale = setlocale(LC_ALL, nullptr);
    QStringList files;
    for (const QString &name : QDir(QLatin1String(APP_SOURCE_DIR "/tests/data/documents"))
                                   .entryList({QStringLiteral("good_*.rida")}, QDir::Files))
        files << QLatin1String(APP_SOURCE_DIR "/tests/data/documents/") + name;
    for (const char *name : {"blank_pages.rida", "one_point.rida", "text_zones.rida"})
        files << QLatin1String(APP_SOURCE_DIR "/tests/data/app/") + QLatin1String(name);
    ASSERT_GE(files.size(), 5);
    struct Setting {
        const char *language;
        const char *locale;
    } settings[] = {{"en_US", "C"}, {"fr_FR", "fr_FR.UTF-8"}, {"fr_FR", "C"}, {"en_US", "de_DE.UTF-8"}};
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        std::string first;
        for (const Setting &setting : settings) {
            SCOPED_TRACE(std::string(setting.language) + " " + setting.locale);
            if (!setlocale(LC_ALL, setting.locale)) {
                ADD_FAILURE() << "locale " << setting.locale << " is missing";
                continue;
            }
            ASSERT_TRUE(application->loadLanguage(application->resourcesPath() + QLatin1String("/languages/strings_") +
                                                  QLatin1String(setting.language) + QLatin1String(".xml")));
            Document document(0, nullptr);
            ASSERT_TRUE(document.loadFile(file, 0));
            const std::string xml = saved_document_xml(document.coreDocument());
            if (first.empty()) first = xml;
            else EXPECT_EQ(first, xml);
        }
    }
    setlocale(LC_ALL, savedLocale.c_str());
    ASSERT_TRUE(application->loadLanguage(application->resourcesPath() + QLatin1String("/languages/strings_en_US.xml")));
}

// A damaged language file is refused and leaves the texts already loaded: the
// program does not fall back to showing every key.
TEST(ApplicationResources, ADamagedLanguageFileLeavesTheLoadedTexts) {
    const QString english = app()->resourcesPath() + QLatin1String("/languages/strings_en_US.xml");
    ASSERT_TRUE(app()->loadLanguage(english));
    QFile file(english);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QTemporaryDir folder;
    const QString damaged = folder.path() + QLatin1String("/strings_fr_FR.xml");
    for (const QByteArray &text : {xml.left(xml.size() / 2), QByteArray("<strings><string><id>x</id>"), QByteArray()}) {
        SCOPED_TRACE(text.size());
        ASSERT_TRUE(writeTextFile(damaged, text));
        EXPECT_FALSE(app()->loadLanguage(damaged));
        EXPECT_EQ(QCoreApplication::translate("Application", "file_open_title"), QString("Open an activity"));
        EXPECT_EQ(QLocale().name(), QString("en_US"));
    }
    ASSERT_TRUE(app()->loadLanguage(english));
}

TEST(ApplicationResources, EveryKeyTheCodeUsesHasATextInBothTables) {
    // Keys the shell passes through tr() and the keys the core hands over or
    // looks up: tool and page-action names, object kinds, pointer hints.
    QSet<QString> keys;
    const QRegularExpression trKey(QStringLiteral("\\b(?:tr|warning)\\(\"([a-z0-9_]+)\""));
    const QRegularExpression remapKey(QStringLiteral("\"([a-z][a-z0-9_]+)\"\\}"));
    // Figure-text statements ("create_action") are keywords of the file, not texts.
    const QRegularExpression coreKey(QStringLiteral("\"(relation_[a-z0-9_]+|(?!create_)[a-z0-9_]+_(?:tool|action))\""));
    const QRegularExpression hintKey(QStringLiteral("\"([a-z][a-z0-9]*_[a-z0-9_]*[a-z0-9])\""));
    struct Source {
        const char *folder;
        const char *files;
        const QRegularExpression *pattern;
    } sources[] = {{"app", "*.cpp", &trKey},
                   {"panels", "*.cpp", &trKey},
                   {"app", "translator.cpp", &remapKey},
                   {"core", "*.cpp", &coreKey},
                   {"core/tools", "*.cpp", &hintKey}};
    for (const Source &source : sources) {
        QDirIterator files(QLatin1String(APP_SOURCE_DIR "/") + QLatin1String(source.folder),
                           {QLatin1String(source.files)}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = source.pattern->globalMatch(text); match.hasNext();)
                keys.insert(match.next().captured(1));
        }
    }
    ASSERT_GT(keys.size(), 300);
    for (const char *language : {"en_US", "fr_FR"}) {
        SCOPED_TRACE(language);
        QFile file(QLatin1String(APP_SOURCE_DIR "/resources/languages/strings_") + QLatin1String(language) +
                   QLatin1String(".xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        StringTable *table = create_string_table(nullptr, 64);
        ASSERT_EQ(load_string_table(table, xml.constData(), xml.size(), STRING_GROUP_STRING), STRING_TABLE_LOADED);
        for (const QString &key : keys) {
            const char *text = lookup_string(table, key.toUtf8().constData());
            EXPECT_TRUE(text && *text) << key.toStdString();
        }
        free_string_table(&table);
    }
}

TEST(ApplicationResources, IconTableGivesEveryNamedCursorAndTheVersionIsRead) {
    for (int id : {4, 5, 6, 8, 9, 13}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(app()->cursor(id).shape(), Qt::BitmapCursor);
    }
    EXPECT_EQ(app()->cursor(10).shape(), Qt::IBeamCursor);
    EXPECT_EQ(app()->cursor(12).shape(), Qt::OpenHandCursor);
    EXPECT_EQ(app()->cursor(14).shape(), Qt::ArrowCursor);  // beyond the page's ids
    EXPECT_EQ(app()->cursor(0).shape(), Qt::ArrowCursor);
    for (const QCursor &named : {app()->cristalBallCursor(), app()->cristalBallHCursor(), app()->cristalBallVCursor(),
                                 app()->eraserCursor(), app()->brushCursor()})
        EXPECT_EQ(named.shape(), Qt::BitmapCursor);
    // The rotating finger keeps the finger's hot spot.
    EXPECT_EQ(app()->cursor(8).hotSpot(), app()->cursor(6).hotSpot());
    EXPECT_EQ(app()->editionFlags(), 0);
    int major = -1, minor = -1, revision = -1, build = -1;
    get_application_version(&major, &minor, &revision, &build);
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision));
    EXPECT_GE(major, 1);
}

TEST(ApplicationRecentFiles, KeepsTheFifteenMostRecentRidaFilesAndDropsDeletedOnes) {
    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 16; ++i) {
        files << folder.path() + QStringLiteral("/f%1.rida").arg(i);
        ASSERT_TRUE(writeTextFile(files.last(), "x"));  // only its name matters
    }
    const QString vuv = folder.path() + QLatin1String("/g.vuv");
    ASSERT_TRUE(writeTextFile(vuv, "x"));
    app()->clearRecentFiles();
    for (const QString &file : files)
        EXPECT_TRUE(app()->addRecentFile(file));
    EXPECT_FALSE(app()->addRecentFile(vuv));
    EXPECT_FALSE(app()->addRecentFile(folder.path() + QLatin1String("/missing.rida")));
    EXPECT_FALSE(app()->addRecentFile(QString()));
    QVector<QString> recent = app()->recentFiles();
    ASSERT_EQ(recent.size(), 15);
    EXPECT_EQ(recent.first(), files[1]);
    EXPECT_EQ(recent.last(), files[15]);
    EXPECT_TRUE(app()->addRecentFile(files[3]));  // moves to the end
    recent = app()->recentFiles();
    EXPECT_EQ(recent.size(), 15);
    EXPECT_EQ(recent.last(), files[3]);
    EXPECT_EQ(recent.count(files[3]), 1);

    ASSERT_TRUE(app()->saveRecentFiles());
    QFile::remove(files[5]);
    ASSERT_TRUE(app()->loadRecentFiles());
    recent = app()->recentFiles();
    EXPECT_EQ(recent.size(), 14);
    EXPECT_FALSE(recent.contains(files[5]));
    EXPECT_EQ(QSettings().value(QStringLiteral("recentFiles/file_00")).toString(), files[1]);
    app()->clearRecentFiles();
    app()->saveRecentFiles();
    EXPECT_FALSE(QSettings().contains(QStringLiteral("recentFiles/number")));
}

// One file reached by several names (a link to its folder, a "..") is one
// entry of the list, under the name that leads to it directly.
TEST(ApplicationRecentFiles, AFileReachedByAnotherNameIsListedOnce) {
    QTemporaryDir folder;
    const QString real = QFileInfo(folder.path()).canonicalFilePath() + QLatin1String("/real");
    ASSERT_TRUE(QDir().mkpath(real));
    const QString file = real + QLatin1String("/f.rida");
    ASSERT_TRUE(writeTextFile(file, "x"));
    ASSERT_TRUE(QFile::link(real, folder.path() + QLatin1String("/link")));
    app()->clearRecentFiles();
    EXPECT_TRUE(app()->addRecentFile(file));
    EXPECT_TRUE(app()->addRecentFile(folder.path() + QLatin1String("/link/f.rida")));
    EXPECT_TRUE(app()->addRecentFile(real + QLatin1String("/../real/f.rida")));
    EXPECT_EQ(app()->recentFiles(), QVector<QString>{file});
    app()->clearRecentFiles();
    app()->saveRecentFiles();
}

// A damaged or hand-edited count must neither stall the start nor lose the
// entries that are there.
TEST(ApplicationRecentFiles, AHugeStoredCountReadsOnlyTheEntriesThatExist) {
    QTemporaryDir folder;
    const QString first = folder.path() + QLatin1String("/first.rida");
    const QString second = folder.path() + QLatin1String("/second.rida");
    ASSERT_TRUE(writeTextFile(first, "x"));
    ASSERT_TRUE(writeTextFile(second, "x"));
    {
        QSettings user;
        user.remove(QStringLiteral("recentFiles"));
        user.setValue(QStringLiteral("recentFiles/number"), 2000000000);
        user.setValue(QStringLiteral("recentFiles/file_00"), first);
        user.setValue(QStringLiteral("recentFiles/file_01"), second);
    }
    // Reading two thousand million keys one by one would not end in a day.
    ASSERT_TRUE(app()->loadRecentFiles());
    EXPECT_EQ(app()->recentFiles(), (QVector<QString>{first, second}));
    app()->clearRecentFiles();
    app()->saveRecentFiles();
}

TEST(ApplicationWindows, UntitledNamesCountUpAndFilesGoIntoAnUntouchedWindow) {
    closeAllWindows();
    ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
    ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
    ASSERT_EQ(app()->windows().size(), 2);
    EXPECT_EQ(app()->windows()[0]->document()->fileName(), QString("Untitled 1"));
    EXPECT_EQ(app()->windows()[1]->document()->fileName(), QString("Untitled 2"));

    QTemporaryDir folder;
    const QString a = folder.path() + QLatin1String("/a.rida");
    ASSERT_TRUE(writeDocumentFile(a));
    EXPECT_TRUE(app()->openFile(a, 6, nullptr));
    ASSERT_EQ(app()->windows().size(), 2);  // loaded into the first untouched window
    EXPECT_EQ(app()->windows()[0]->document()->fileName(), QFileInfo(a).canonicalFilePath());
    // The same file again raises its window and stops a list of files there.
    EXPECT_FALSE(app()->openFile(a, 6, nullptr));
    EXPECT_TRUE(app()->windows()[1]->document()->isUntitled());
    // A missing file in a new window leaves no window behind.
    closeAllWindows();
    EXPECT_FALSE(app()->openFile(folder.path() + QLatin1String("/missing.rida"), 6, nullptr));
    EXPECT_TRUE(app()->windows().isEmpty());
}

// A new document whose only changes left no undo step (its properties, its
// page size) is not an untouched one, nor is one whose first text is still
// being typed (it counts only once its edit ends): a file opened next goes
// into a window of its own instead of replacing it without a word.
TEST(ApplicationWindows, AChangedNewDocumentIsNotReplacedByAnOpenedFile) {
    QTemporaryDir folder;
    const QString a = folder.path() + QLatin1String("/a.rida");
    ASSERT_TRUE(writeDocumentFile(a));
    struct Case {
        const char *name;
        std::function<void(Document *)> change;
        bool countedAtOnce;
    };
    const Case cases[] = {
        {"title",
         [](Document *d) {
             DocumentInfo info;
             info.title = QStringLiteral("Fractions");
             d->setProperties(info);
         },
         true},
        {"page size", [](Document *d) { d->setPageSize(12, 9); }, true},
        {"text being typed",
         [](Document *d) {
             d->setTool(QStringLiteral("text_tool"), true);
             d->mouseMove(0, 300, 300);
             d->mousePress(0, 300, 300);
             d->mouseRelease(0, 300, 300);
             if (QWidget *editor = app()->windows()[0]->textEditor())
                 QTest::keyClicks(editor, QStringLiteral("Lesson"));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        closeAllWindows();
        ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
        Document *fresh = app()->windows()[0]->document();
        c.change(fresh);
        if (c.countedAtOnce) {
            ASSERT_EQ(is_document_modified(fresh->coreDocument()), 1);
        }
        EXPECT_TRUE(app()->openFile(a, 6, nullptr));
        ASSERT_EQ(app()->windows().size(), 2);
        EXPECT_TRUE(app()->windows()[0]->document()->isUntitled());
        if (commit_document_text_edit(fresh->coreDocument()) == 1) fresh->processChanges();
        EXPECT_EQ(is_document_modified(app()->windows()[0]->document()->coreDocument()), 1);
        mark_document_saved(fresh->coreDocument());
    }
    closeAllWindows();
}

// A document saved under a name that reaches its file another way (a linked
// folder, a "..") is still that file: opening it again raises its window
// instead of showing the file twice, where one save would overwrite the other.
TEST(ApplicationWindows, AFileSavedUnderAnotherPathToItIsRecognisedWhenOpenedAgain) {
    QTemporaryDir folder;
    const QString real = folder.path() + QLatin1String("/real");
    ASSERT_TRUE(QDir().mkpath(real + QLatin1String("/sub")));
    ASSERT_TRUE(QFile::link(real, folder.path() + QLatin1String("/link")));
    struct Case {
        const char *savedAs, *openedAs;
    } cases[] = {
        {"/link/a.rida", "/real/a.rida"},
        {"/real/sub/../b.rida", "/real/b.rida"},
        {"/real/c.rida", "/link/c.rida"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.savedAs);
        closeAllWindows();
        ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
        Document *document = app()->windows()[0]->document();
        const QString savedAs = folder.path() + QLatin1String(c.savedAs);
        DocumentPrompts::saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
            return savedAs;
        };
        QStringList asked;
        DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) {
            asked << key;
            return QMessageBox::No;
        };
        ASSERT_TRUE(document->saveasFile());
        EXPECT_FALSE(app()->openFile(folder.path() + QLatin1String(c.openedAs), 6, nullptr));
        EXPECT_EQ(app()->windows().size(), 1);
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(' ')).toStdString();
        DocumentPrompts::restoreDefaults();
    }
    closeAllWindows();
}

// Saving a document under the file another window shows would leave two
// windows on one file, each save silently replacing the other's work: it is
// refused with a message, the file stays as it was and the dialog comes back.
TEST(ApplicationWindows, SaveAsOntoTheFileOfAnotherWindowIsRefused) {
    QTemporaryDir folder;
    const QString real = folder.path() + QLatin1String("/real");
    ASSERT_TRUE(QDir().mkpath(real + QLatin1String("/sub")));
    ASSERT_TRUE(QFile::link(real, folder.path() + QLatin1String("/link")));
    const QString a = real + QLatin1String("/a.rida");
    ASSERT_TRUE(writeDocumentFile(a));
    QFile original(a);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    struct Case {
        const char *name;
        QString choice;
        bool fromTheOwner;  // the window that holds the file saves
        bool saved;
    } cases[] = {
        {"the same name", a, false, false},
        {"through a link", folder.path() + QLatin1String("/link/a.rida"), false, false},
        {"through ..", real + QLatin1String("/sub/../a.rida"), false, false},
        {"the owner itself", a, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TwoWindows windows = openBesideAChangedNewDocument(a);
        ASSERT_TRUE(windows.owner && windows.other);
        Document *owner = windows.owner, *other = windows.other;
        QStringList proposed, asked;
        DocumentPrompts::saveFileName = [&](QWidget *, const QString &, const QString &shown, const QString &) {
            proposed << shown;
            return proposed.size() == 1 ? c.choice : QString();
        };
        DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) {
            asked << key;
            return QMessageBox::Ok;
        };
        Document *saving = c.fromTheOwner ? owner : other;
        EXPECT_EQ(saving->saveasFile(), c.saved);
        DocumentPrompts::restoreDefaults();
        if (c.saved) {
            EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(' ')).toStdString();
            mark_document_saved(other->coreDocument());
            continue;
        }
        EXPECT_EQ(asked, QStringList{QStringLiteral("file_open_in_other_window")});
        ASSERT_EQ(proposed.size(), 2);
        EXPECT_EQ(proposed[1], c.choice);
        EXPECT_TRUE(other->isUntitled());
        QFile file(a);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
        mark_document_saved(other->coreDocument());
    }
    closeAllWindows();
}

// Publishing onto the .vuv another window shows would replace that
// document's file under it: refused with the same message, the file as it
// was; the window that shows the file may publish over it.
TEST(ApplicationWindows, PublishingOntoTheFileOfAnotherWindowIsRefused) {
    QTemporaryDir folder;
    const QString shown = folder.path() + QLatin1String("/shown.vuv");
    {
        Document document(0, nullptr);
        ASSERT_TRUE(document.writeFile(&shown, nullptr));
    }
    QFile original(shown);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    for (bool fromTheOwner : {false, true}) {
        SCOPED_TRACE(fromTheOwner ? "the owner itself" : "another window");
        QStringList asked;
        DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) {
            asked << key;
            return QMessageBox::No;
        };
        const TwoWindows windows = openBesideAChangedNewDocument(shown);
        ASSERT_TRUE(windows.owner && windows.other);
        Document *owner = windows.owner, *other = windows.other;
        asked.clear();
        int dialogs = 0;
        DocumentPrompts::saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
            return ++dialogs == 1 ? shown : QString();
        };
        Document *publishing = fromTheOwner ? owner : other;
        EXPECT_EQ(publishing->publishFile(QString()), fromTheOwner);
        DocumentPrompts::restoreDefaults();
        if (!fromTheOwner) {
            EXPECT_EQ(asked, QStringList{QStringLiteral("file_open_in_other_window")});
            EXPECT_EQ(dialogs, 2) << "the dialog comes back";
            QFile file(shown);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes);
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(' ')).toStdString();
        }
        mark_document_saved(other->coreDocument());
        mark_document_saved(owner->coreDocument());
    }
    closeAllWindows();
}

// The message joins a later start's names with ";", which a file name may
// hold too: such a name arrives in pieces and is still the file opened.
TEST(ApplicationWindows, HandleMessageOpensAFileWhoseNameHoldsASemicolon) {
    closeAllWindows();
    QTemporaryDir folder;
    const QString odd = folder.path() + QLatin1String("/a;b.rida"), plain = folder.path() + QLatin1String("/c.rida");
    ASSERT_TRUE(writeDocumentFile(odd) && writeDocumentFile(plain));
    QStringList asked;
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        asked << key;
        return QMessageBox::Ok;
    };
    app()->handleMessage(odd + QLatin1Char(';') + plain);
    DocumentPrompts::restoreDefaults();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(' ')).toStdString();
    QStringList opened;
    for (MainWindow *window : app()->windows()) opened << window->document()->fileName();
    EXPECT_EQ(opened.join(QLatin1Char('|')).toStdString(),
              (QFileInfo(odd).canonicalFilePath() + QLatin1Char('|') + QFileInfo(plain).canonicalFilePath())
                  .toStdString());
    closeAllWindows();
}

// Quitting with several modified documents asks for each in turn, each time
// over a window that may be hidden by another: the box names the document it
// asks for, a saved one by its file and a new one by its name.
TEST(ApplicationWindows, QuittingNamesTheDocumentEachCloseQuestionIsAbout) {
    closeAllWindows();
    QTemporaryDir folder;
    const QString saved = folder.path() + QLatin1String("/lesson.rida");
    ASSERT_TRUE(writeDocumentFile(saved));
    ASSERT_TRUE(app()->openFile(saved, 6, nullptr));
    ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
    ASSERT_EQ(app()->windows().size(), 2);
    for (MainWindow *window : app()->windows()) {
        ASSERT_EQ(insert_page(window->document()->coreDocument()), 1);
        window->document()->processChanges();
    }
    // The first question is answered Discard, the second Cancel, which ends
    // the quitting with one window left.
    struct Asked {
        QString key, detail, name;
    };
    QVector<Asked> asked;
    DocumentPrompts::ask = [&](QWidget *parent, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        auto *window = qobject_cast<MainWindow *>(parent);
        const Document *document = window ? window->document() : nullptr;
        QString name;
        if (document)
            name = document->isUntitled() ? document->fileName() : QDir::toNativeSeparators(document->fileName());
        asked.append(Asked{key, DocumentPrompts::detail, name});
        return asked.size() == 1 ? QMessageBox::Discard : QMessageBox::Cancel;
    };
    app()->closeAllAndQuit();
    DocumentPrompts::restoreDefaults();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_NE(asked[0].name, asked[1].name);
    for (const Asked &a : asked) {
        SCOPED_TRACE(a.name.toStdString());
        EXPECT_EQ(a.key, QStringLiteral("confirm_on_close"));
        EXPECT_FALSE(a.name.isEmpty());
        EXPECT_TRUE(a.detail.endsWith(a.name)) << a.detail.toStdString();
    }
    EXPECT_TRUE(DocumentPrompts::detail.isEmpty()) << "the name is shown under that question only";
    EXPECT_EQ(app()->windows().size(), 1);
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) { return QMessageBox::Discard; };
    closeAllWindows();
    DocumentPrompts::restoreDefaults();
    EXPECT_TRUE(app()->windows().isEmpty());
}

// A relative name on the command line is the file of the folder the command
// was given in when it is there; otherwise the rules of the program's folder
// and of the current folder apply as they did.
TEST(ApplicationCommandLine, RelativeNamesAreFoundInTheFolderOfTheCommandFirst) {
    QTemporaryDir folder;
    const QString start = QFileInfo(folder.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(start + QLatin1String("/unit")));
    ASSERT_TRUE(writeTextFile(start + QLatin1String("/here.rida"), "x"));
    ASSERT_TRUE(writeTextFile(start + QLatin1String("/unit/there.rida"), "x"));
    const QString program = QCoreApplication::applicationDirPath();
    struct Case {
        QString argument, expected;
    } cases[] = {
        {QStringLiteral("here.rida"), start + QLatin1String("/here.rida")},
        {QStringLiteral("./here.rida"), start + QLatin1String("/here.rida")},
        {QStringLiteral("unit/there.rida"), start + QLatin1String("/unit/there.rida")},
        {QStringLiteral("unit/../here.rida"), start + QLatin1String("/here.rida")},
        {QStringLiteral("missing.rida"), QStringLiteral("missing.rida")},
        {QStringLiteral("docs/missing.rida"), program + QLatin1String("/docs/missing.rida")},
        {start + QLatin1String("/unit/there.rida"), start + QLatin1String("/unit/there.rida")},
        {QStringLiteral("/nowhere/a.rida"), QStringLiteral("/nowhere/a.rida")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        EXPECT_EQ(Application::commandLinePath(c.argument, start), c.expected);
    }
}

// A file named at start that cannot be opened is reported, and the program
// goes on with a new document instead of ending with the message.
TEST(ApplicationCommandLine, AFileThatDoesNotOpenLeavesANewDocumentOpen) {
    // Files named at start make their folder the current one.
    const QString startFolder = QDir::currentPath();
    QTemporaryDir folder;
    const QString damaged = folder.path() + QLatin1String("/damaged.rida");
    const QString good = folder.path() + QLatin1String("/good.rida");
    const QString missing = folder.path() + QLatin1String("/missing.rida");
    ASSERT_TRUE(writeTextFile(damaged, "<vuv_data><cps_document>cut"));
    ASSERT_TRUE(writeDocumentFile(good));
    struct Case {
        const char *name;
        QStringList paths;
        QString message;  // the box shown, none when empty
        bool untitled;    // the window left open holds a new document
    } cases[] = {
        {"damaged", {damaged}, QStringLiteral("file_parse_error"), true},
        {"missing", {missing}, QStringLiteral("file_open_error"), true},
        {"damaged before a good one", {damaged, good}, QStringLiteral("file_parse_error"), true},
        {"good", {good}, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        closeAllWindows();
        QStringList asked;
        DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) {
            asked << key;
            return QMessageBox::Ok;
        };
        app()->openAtStart(c.paths);
        DocumentPrompts::restoreDefaults();
        EXPECT_EQ(asked.join(QLatin1Char(' ')), c.message);
        ASSERT_EQ(app()->windows().size(), 1);
        EXPECT_EQ(app()->windows()[0]->document()->isUntitled(), c.untitled);
    }
    closeAllWindows();
    QDir::setCurrent(startFolder);
}

TEST(ApplicationWindows, HandleMessageOpensEachPartAndAnEmptyMessageANewWindow) {
    closeAllWindows();
    QTemporaryDir folder;
    const QString a = folder.path() + QLatin1String("/a.rida"), b = folder.path() + QLatin1String("/b.rida");
    ASSERT_TRUE(writeDocumentFile(a) && writeDocumentFile(b));
    app()->handleMessage(a + QLatin1String(";;") + b);
    ASSERT_EQ(app()->windows().size(), 2);
    EXPECT_EQ(app()->windows()[0]->document()->fileName(), QFileInfo(a).canonicalFilePath());
    EXPECT_EQ(app()->windows()[1]->document()->fileName(), QFileInfo(b).canonicalFilePath());
    app()->handleMessage(QStringLiteral(";"));
    ASSERT_EQ(app()->windows().size(), 3);
    EXPECT_TRUE(app()->windows()[2]->document()->isUntitled());
    EXPECT_EQ(app()->activationWindow(), app()->windows()[2]);
    closeAllWindows();
    EXPECT_TRUE(app()->windows().isEmpty());
    EXPECT_EQ(app()->activationWindow(), nullptr);
}

// A player whose settings forbid opening other files (flag 0x10) keeps the
// activity it shows when a later start names another file: the message only
// brings its window to the front, as its missing Open button would have it.
TEST(ApplicationWindows, AMessageOpensNothingWhereOpeningOtherFilesIsForbidden) {
    closeAllWindows();
    QTemporaryDir folder;
    const QString shown = folder.path() + QLatin1String("/shown.vuv"),
                  other = folder.path() + QLatin1String("/other.vuv");
    ASSERT_TRUE(writeDocumentFile(shown) && writeDocumentFile(other));
    ASSERT_TRUE(app()->createMainWindow(PLAYER_EDITION | EDITION_OPEN_DISABLED, shown));
    ASSERT_EQ(app()->windows().size(), 1);
    MainWindow *player = app()->windows()[0];
    for (const QString &message : {other, other + QLatin1String(";") + shown, QString()}) {
        SCOPED_TRACE(message.toStdString());
        app()->handleMessage(message);
        ASSERT_EQ(app()->windows().size(), 1);
        EXPECT_EQ(app()->windows()[0], player);
        EXPECT_EQ(QFileInfo(player->document()->fileName()).fileName(), QStringLiteral("shown.vuv"));
        EXPECT_EQ(app()->activationWindow(), player);
    }
    closeAllWindows();
}

// A file that is already open is raised, not opened again; the names after it
// are still opened, whether they came on the command line or from a later
// start. A file that fails to open still ends the walk.
TEST(ApplicationWindows, AFileAlreadyOpenDoesNotStopTheFilesAfterIt) {
    const QString startFolder = QDir::currentPath();
    QTemporaryDir folder;
    const QString a = folder.path() + QLatin1String("/a.rida"), b = folder.path() + QLatin1String("/b.rida"),
                  c = folder.path() + QLatin1String("/c.rida"), missing = folder.path() + QLatin1String("/none.rida");
    ASSERT_TRUE(writeDocumentFile(a) && writeDocumentFile(b) && writeDocumentFile(c));
    const auto names = []() {
        QStringList open;
        for (MainWindow *window : app()->windows()) open << QFileInfo(window->document()->fileName()).fileName();
        return open.join(QLatin1Char(' '));
    };
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) { return QMessageBox::No; };
    closeAllWindows();
    app()->openAtStart({a, a, b});
    EXPECT_EQ(names(), QStringLiteral("a.rida b.rida"));
    app()->handleMessage(b + QLatin1Char(';') + c);
    EXPECT_EQ(names(), QStringLiteral("a.rida b.rida c.rida"));
    closeAllWindows();
    app()->openAtStart({a, missing, b});
    EXPECT_EQ(names(), QStringLiteral("a.rida"));
    DocumentPrompts::restoreDefaults();
    closeAllWindows();
    QDir::setCurrent(startFolder);
}

// The window that ends up showing the file asked for becomes the activation
// window, which a later start's message raises last: a file loaded into a new
// document's window, or one already open, is not left behind the window that
// was active before.
TEST(ApplicationWindows, TheWindowShowingTheOpenedFileComesToTheFront) {
    const QString startFolder = QDir::currentPath();
    QTemporaryDir folder;
    const QString a = folder.path() + QLatin1String("/a.rida"), e = folder.path() + QLatin1String("/e.rida");
    ASSERT_TRUE(writeDocumentFile(a) && writeDocumentFile(e));
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) { return QMessageBox::No; };
    closeAllWindows();
    ASSERT_TRUE(app()->openFile(a, 6, nullptr));
    ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
    ASSERT_EQ(app()->windows().size(), 2);
    MainWindow *first = app()->windows()[0], *fresh = app()->windows()[1];
    app()->setActivationWindow(first);
    app()->handleMessage(e);
    ASSERT_EQ(app()->windows().size(), 2);
    EXPECT_EQ(fresh->document()->fileName(), QFileInfo(e).canonicalFilePath());
    EXPECT_EQ(app()->activationWindow(), fresh);
    app()->handleMessage(a);
    EXPECT_EQ(app()->activationWindow(), first);
    DocumentPrompts::restoreDefaults();
    closeAllWindows();
    QDir::setCurrent(startFolder);
}

// A string table whose name of new documents has no place for the number
// (a translation that lost its "%1") names every new document alike instead of
// looking for a free number for ever.
TEST(ApplicationWindows, ANewNameWithoutItsNumberIsUsedAsItStands) {
    QTemporaryDir folder;
    QFile english(app()->resourcesPath() + QLatin1String("/languages/strings_en_US.xml"));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    QByteArray xml = english.readAll();
    const QByteArray entry = "<id>new_file_name</id>\n    <value>Untitled %1</value>";
    ASSERT_TRUE(xml.contains(entry));
    xml.replace(entry, "<id>new_file_name</id>\n    <value>Untitled</value>");
    const QString table = folder.path() + QLatin1String("/strings_en_US.xml");
    ASSERT_TRUE(writeTextFile(table, xml));
    ASSERT_TRUE(app()->loadLanguage(table));
    closeAllWindows();
    EXPECT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
    EXPECT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
    ASSERT_TRUE(app()->loadLanguage(app()->resourcesPath() + QLatin1String("/languages/strings_en_US.xml")));
    ASSERT_EQ(app()->windows().size(), 2);
    for (MainWindow *window : app()->windows())
        EXPECT_EQ(window->document()->fileName(), QStringLiteral("Untitled"));
    closeAllWindows();
}

// Opening a file again that is open and unchanged only shows its window; the
// question whether to go back to the saved file is for a changed document,
// not for one whose pages were only turned.
TEST(ApplicationWindows, OpeningAnUnchangedOpenFileAgainAsksNothing) {
    const QString startFolder = QDir::currentPath();
    QTemporaryDir folder;
    const QString path = folder.path() + QLatin1String("/two.rida");
    {
        Document document(0, nullptr);
        ASSERT_EQ(insert_page(document.coreDocument()), 1);
        ASSERT_TRUE(document.writeFile(&path, nullptr));
    }
    QStringList asked;
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        asked << key;
        return QMessageBox::No;
    };
    closeAllWindows();
    ASSERT_TRUE(app()->openFile(path, 6, nullptr));
    Document *document = app()->windows()[0]->document();
    document->gotoPage(get_current_page_number(document->coreDocument()) == 1 ? 2 : 1);
    ASSERT_NE(get_current_page_number(document->coreDocument()), 1);
    ASSERT_NE(is_document_modified(document->coreDocument()), 1);
    EXPECT_FALSE(app()->openFile(path, 6, nullptr));
    EXPECT_EQ(asked, QStringList());
    ASSERT_EQ(insert_page(document->coreDocument()), 1);
    document->processChanges();
    EXPECT_FALSE(app()->openFile(path, 6, nullptr));
    EXPECT_EQ(asked, QStringList{QStringLiteral("file_revert_text")});
    DocumentPrompts::restoreDefaults();
    document = nullptr;
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) { return QMessageBox::Discard; };
    closeAllWindows();
    DocumentPrompts::restoreDefaults();
    QDir::setCurrent(startFolder);
}

TEST(ApplicationShortcuts, FocusedFieldsTakeKeysExceptSaveAndQuit) {
    QLineEdit field;
    field.show();
    field.setFocus();
    QApplication::setActiveWindow(&field);
    ASSERT_TRUE(field.hasFocus());
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool consumed;
    } cases[] = {
        {Qt::Key_Z, Qt::ControlModifier, true},
        {Qt::Key_S, Qt::ControlModifier, false},
        {Qt::Key_Q, Qt::ControlModifier, false},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::Key_Delete, Qt::NoModifier, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        QKeyEvent event(QEvent::ShortcutOverride, c.key, c.modifiers);
        EXPECT_EQ(app()->eventFilter(&field, &event), c.consumed);
    }
    QLineEdit unfocused;
    QKeyEvent event(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(app()->eventFilter(&unfocused, &event));
}

TEST_F(SettingsFixture, CommaLocaleOfTheDesktopKeepsDecimalPoints) {
    // QApplication sets the C library's locale from the environment: a
    // desktop in German writes decimal commas with printf.
    const std::string savedLocale = setlocale(LC_ALL, nullptr);
    if (!setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    char text[32];
    format_c_locale(text, sizeof text, "%.2f", 0.5);
    EXPECT_STREQ(text, "0.50");
    DefaultSettings settings;
    Application::readDefaultSettings(write("[Creator]\ngrid_size=0.5\n"), CREATOR_EDITION, settings);
    EXPECT_TRUE(settings.gridSizeSet);
    EXPECT_DOUBLE_EQ(settings.gridSize, 0.5);
    // A saved document writes its numbers (page size, view, styles) with
    // decimal points all the same.
    const QString path = folder.path() + QLatin1String("/saved.rida");
    ASSERT_TRUE(writeDocumentFile(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("\\d\\.\\d"))));
    EXPECT_FALSE(xml.contains(QRegularExpression(QStringLiteral("\\d,\\d{2,}")))) << xml.left(2000).toStdString();
    setlocale(LC_ALL, savedLocale.c_str());
}

TEST(ApplicationResources, BuiltInResourcesHoldTheVersionAndEveryModelOfTheSourceTree) {
    QStringList expected{QStringLiteral("settings/version.ini")};
    const QDir models(QLatin1String(APP_SOURCE_DIR "/resources/opengl"));
    for (const QString &model : models.entryList({QStringLiteral("*.xml")}, QDir::Files))
        expected << QLatin1String("opengl/") + model;
    for (const QString &entry : expected) {
        SCOPED_TRACE(entry.toStdString());
        QFile builtIn(QLatin1String(":/resources/") + entry);
        QFile source(QLatin1String(APP_SOURCE_DIR "/resources/") + entry);
        ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        EXPECT_EQ(builtIn.readAll(), source.readAll());
    }
}

// Publishing a collection reads its documents; it opens none for the user:
// the recent-files list stays the user's own.
TEST(ApplicationRecentFiles, PublishingACollectionLeavesTheListAsItWas) {
    QTemporaryDir folder;
    const QString mine = folder.path() + QLatin1String("/mine.rida");
    ASSERT_TRUE(writeTextFile(mine, "x"));  // only its name matters
    const QString unit = folder.path() + QLatin1String("/unit");
    ASSERT_TRUE(QDir().mkpath(unit + QLatin1String("/sub")));
    for (const QString &name : {QStringLiteral("/a.rida"), QStringLiteral("/sub/b.rida")}) {
        Document document(0, nullptr);
        const QString path = unit + name;
        ASSERT_TRUE(document.writeFile(&path, nullptr));
    }
    app()->clearRecentFiles();
    ASSERT_TRUE(app()->addRecentFile(mine));
    CollectionPrompts::chooseFolder = [unit](const QString &, const QString &) { return unit; };
    const bool published = Application::runPublishCollection();
    CollectionPrompts::restoreDefaults();
    ASSERT_TRUE(published);
    EXPECT_TRUE(QFileInfo::exists(folder.path() + QLatin1String("/unit-published/sub/b.vuv")));
    EXPECT_EQ(app()->recentFiles(), QVector<QString>{mine});
    app()->clearRecentFiles();
}
