#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include "app/application.h"
#include "ui_base/resource_provider.h"
#include "ui_base/translator.h"
#include "app/application/application_fixture.h"
#include "core/document/string_tables.h"

namespace {
// A table of a few texts, hot spots and one picture in two forms.
const char TABLE_XML[] =
    "<t><string>"
    "<id>ok_btn</id><value>Fine</value>"
    "<id>yes_btn</id><value>Sure</value>"
    "<id>no_btn</id><value>Never</value>"
    "<id>cancel_btn</id><value>Back</value>"
    "<id>Save</id><value>Save as key</value>"
    "<id>12</id><value>twelve</value>"
    "<id>2</id><value>two</value>"
    "<id>title-string</id><value>Title</value>"
    "<id>colordialog_hue</id><value>Tint</value>"
    "</string><int>"
    "<id>finger_cursor_24_hotspot_x</id><value>7</value>"
    "<id>finger_cursor_24_hotspot_y</id><value>3</value>"
    "<id>finger_rotation_cursor_24_hotspot_x</id><value>20</value>"
    "</int></t>";

// A 2 x 2 PNG, red, and the same in blue.
QByteArray pngOf(Qt::GlobalColor colour, int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct TableFixture : ::testing::Test {
    StringTable *table = nullptr;
    Translator translator;
    void SetUp() override {
        table = create_string_table(nullptr, 16);
        ASSERT_EQ(load_string_table(table, TABLE_XML, int(sizeof TABLE_XML - 1), STRING_GROUP_STRING | STRING_GROUP_INT),
                  STRING_TABLE_LOADED);
        const QByteArray pictures = "<t><bitmap><id>finger_rotation_cursor_24</id><value encoding=\"base64\">" +
                                    pngOf(Qt::red, 4).toBase64() +
                                    "</value><id>finger_rotation_cursor_24_color</id><value encoding=\"base64\">" +
                                    pngOf(Qt::blue, 6).toBase64() + "</value></bitmap></t>";
        ASSERT_EQ(load_string_table(table, pictures.constData(), pictures.size(), STRING_GROUP_BITMAP),
                  STRING_TABLE_LOADED);
        ASSERT_TRUE(translator.setResourceProvider(table));
    }
    void TearDown() override { free_string_table(&table); }
};
}  // namespace

TEST_F(TableFixture, TranslateMapsQtTextsOntoKeysByContext) {
    struct Case {
        const char *context;
        const char *source;
        const char *expected;  // none: no text, Qt shows the source
    } cases[] = {
        {"QMessageBox", "OK", "Fine"},
        {nullptr, "OK", "Fine"},
        {"QDialogButtonBox", "Save", "Sure"},
        {"QDialogButtonBox", "Discard", "Never"},
        {"QPlatformTheme", "Save", "Sure"},
        {"QGnomeTheme", "&Save", "Sure"},
        {"QGnomeTheme", "&OK", "Fine"},
        {"QGnomeTheme", "&Cancel", "Back"},
        {"QGnomeTheme", "Close without Saving", "Never"},
        {"Other", "Save", "Save as key"},     // a context row never matches elsewhere
        {nullptr, "Save", "Save as key"},
        {"QColorDialog", "Hu&e:", "Tint"},
        {"Other", "Hu&e:", nullptr},
        {"Any", "2", "2"},                     // shown as it stands, never looked up
        {"Any", "*", "*"},
        {"Any", "12", "twelve"},
        {"Any", "3", nullptr},
        {"Any", "ok", nullptr},                // case-sensitive
        {"Any", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.context ? c.context : "-") + " / " + (c.source ? c.source : "null"));
        const QString text = translator.translate(c.context, c.source);
        if (c.expected)
            EXPECT_EQ(text, QString::fromUtf8(c.expected));
        else
            EXPECT_TRUE(text.isNull()) << text.toStdString();
    }
}

TEST(Translator, WithoutTableItIsEmptyAndEveryTextShowsItsKey) {
    Translator translator;
    EXPECT_TRUE(translator.isEmpty());
    EXPECT_FALSE(translator.setResourceProvider(nullptr));
    EXPECT_TRUE(translator.translate("QMessageBox", "OK").isNull());
    StringTable *empty = create_string_table(nullptr, 4);
    ASSERT_TRUE(translator.setResourceProvider(empty));
    EXPECT_FALSE(translator.isEmpty());
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(QCoreApplication::translate("Anything", "some_missing_key"), QString("some_missing_key"));
    QCoreApplication::removeTranslator(&translator);
    free_string_table(&empty);
}

TEST_F(TableFixture, CursorPrefersTheColourPictureAndReadsTheHotSpotKey) {
    const ResourceProvider provider(table);
    const QCursor rotation = provider.cursor("finger_rotation_cursor_24", "finger_cursor_24");
    ASSERT_EQ(rotation.shape(), Qt::BitmapCursor);
    EXPECT_EQ(rotation.pixmap().width(), 6);  // the colour picture
    EXPECT_EQ(rotation.hotSpot(), QPoint(7, 3));
    const QCursor ownSpot = provider.cursor("finger_rotation_cursor_24");
    EXPECT_EQ(ownSpot.hotSpot(), QPoint(20, 0));  // a missing hot-spot number is 0
    EXPECT_EQ(provider.cursor("no_such_cursor").shape(), Qt::ArrowCursor);
    EXPECT_EQ(provider.cursor(nullptr).shape(), Qt::ArrowCursor);
    EXPECT_TRUE(provider.image("no_such_picture").isNull());
    EXPECT_EQ(provider.image("finger_rotation_cursor_24").size(), QSize(4, 4));
    EXPECT_TRUE(ResourceProvider().string("ok_btn").isNull());
    EXPECT_EQ(provider.string("ok_btn"), QString("Fine"));
}

TEST_F(TableFixture, WidgetTreeTranslatesWholeKeysWithTheSuffixOnly) {
    QCoreApplication::installTranslator(&translator);
    QWidget root;
    auto *group = new QGroupBox(QStringLiteral("title-string"), &root);
    auto *label = new QLabel(QStringLiteral("title-string"), group);
    auto *plain = new QLabel(QStringLiteral("title"), group);
    auto *check = new QCheckBox(QStringLiteral("title-string"), &root);
    auto *tabs = new QTabWidget(&root);
    tabs->addTab(new QWidget, QStringLiteral("title-string"));
    tabs->addTab(new QWidget, QStringLiteral("ok_btn"));
    // A subclass is not one of the named classes and stays as it is.
    auto *own = new QCommandLinkButton(QStringLiteral("title-string"), &root);
    translateWidgetTree(&root);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(group->title(), QString("Title"));
    EXPECT_EQ(label->text(), QString("Title"));
    EXPECT_EQ(plain->text(), QString("title"));
    EXPECT_EQ(check->text(), QString("Title"));
    EXPECT_EQ(tabs->tabText(0), QString("Title"));
    EXPECT_EQ(tabs->tabText(1), QString("ok_btn"));
    EXPECT_EQ(own->text(), QString("title-string"));
}

namespace {
// Installed below the translator under test, it is asked only for the texts
// that translator has none for, and notes them.
struct MissingTexts : QTranslator {
    mutable QSet<QString> sources;
    QString translate(const char *context, const char *sourceText, const char *, int) const override {
        // Paper names are kept as they are known; key names are not shown in
        // these dialogs but share words with them ("Forward").
        if (sourceText && qstrcmp(context, "QPageSize") != 0 && qstrcmp(context, "QShortcut") != 0)
            sources.insert(QString::fromUtf8(sourceText));
        return QString();
    }
    bool isEmpty() const override { return false; }
};

// Every text a person can read in a widget tree: labels, buttons, titles,
// tabs, list entries, column headers, tool tips and menu entries.
void collectTexts(QWidget *root, QSet<QString> &texts) {
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        texts << w->toolTip();
        if (auto *button = qobject_cast<QAbstractButton *>(w)) texts << button->text();
        if (auto *label = qobject_cast<QLabel *>(w)) texts << label->text();
        if (auto *group = qobject_cast<QGroupBox *>(w)) texts << group->title();
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
        if (auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        if (auto *header = qobject_cast<QHeaderView *>(w))
            if (header->model())
                for (int i = 0; i < header->model()->columnCount(); ++i)
                    texts << header->model()->headerData(i, Qt::Horizontal).toString();
    }
    // Context-menu entries wait as actions until their menu is opened.
    for (QAction *action : root->findChildren<QAction *>()) texts << action->text() << action->toolTip();
    texts.remove(QString());
}
}  // namespace

// Qt's own file and print dialogs stand where the program asks for a file or
// prints a page: in French none of their texts may stay in English.
TEST(Translator, QtDialogsOfTheProgramShowNoEnglishTextInFrench) {
    QFile file(QLatin1String(APP_SOURCE_DIR "/resources/languages/strings_fr_FR.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    StringTable *french = create_string_table(nullptr, 1024);
    ASSERT_EQ(load_string_table(french, xml.constData(), xml.size(), STRING_GROUP_STRING), STRING_TABLE_LOADED);
    MissingTexts missing;
    Translator translator;
    ASSERT_TRUE(translator.setResourceProvider(french));
    QCoreApplication::installTranslator(&missing);
    QCoreApplication::installTranslator(&translator);  // asked first

    QSet<QString> shown;
    {
        QFileDialog open(nullptr, translator.translate("", "file_open_title"), QDir::tempPath(), QStringLiteral("*.rida"));
        open.setOption(QFileDialog::DontUseNativeDialog);
        open.show();
        QCoreApplication::processEvents();
        collectTexts(&open, shown);
        QFileDialog folder(nullptr, QString(), QDir::tempPath());
        folder.setOption(QFileDialog::DontUseNativeDialog);
        folder.setFileMode(QFileDialog::Directory);
        folder.setOption(QFileDialog::ShowDirsOnly);
        folder.show();
        QCoreApplication::processEvents();
        collectTexts(&folder, shown);
        QPrinter printer;
        QPrintDialog print(&printer);
        print.show();
        QCoreApplication::processEvents();
        collectTexts(&print, shown);
        shown << print.windowTitle();
        // The printer's properties open as a modal dialog of their own.
        auto *properties = print.findChild<QPushButton *>(QStringLiteral("properties"));
        ASSERT_TRUE(properties);
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                collectTexts(dialog, shown);
                shown << dialog->windowTitle();
                dialog->reject();
            }
        });
        properties->click();
        QPageSetupDialog setup(&printer);
        collectTexts(setup.findChild<QWidget *>(QStringLiteral("QPageSetupWidget")) ? setup.findChild<QWidget *>(QStringLiteral("QPageSetupWidget")) : &setup, shown);
    }
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::removeTranslator(&missing);
    free_string_table(&french);

    // The check itself: the dialogs were read.
    for (const char *expected : {"&Nouveau dossier", "Tout imprimer", "Imprimante", "Propri\xc3\xa9t\xc3\xa9s de l'imprimante", "Paysage"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected;
    // A text of two letters or more that came back without a French text is
    // English on the screen (digits, signs and single letters read alike).
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2}"));
    for (const QString &text : missing.sources)
        if (shown.contains(text) && text.contains(word))
            ADD_FAILURE() << "shown in English: " << text.toStdString();
}
