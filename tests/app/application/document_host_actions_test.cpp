// Host actions run by a Document.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSignalSpy>

#include "app/application/application_fixture.h"
#include "app/application_services.h"
#include "app/document.h"
#include "core/document/document_scripts.h"
#include "panels/sound_clip.h"

class DocumentUrlCatcher : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url.toString(); }
};

namespace {
void run(Document &document, const char *text) {
    ActionScript *script = create_action_script();
    ASSERT_EQ(load_action_script(script, text), 1) << text;
    document.runHostAction(script);
    free_action_script(script);
}
}  // namespace

TEST(DocumentHostActions, CommandsRunThroughTheDocument) {
    QTemporaryDir folder;
    const QString start = QDir::currentPath();
    QDir::setCurrent(folder.path());
    QByteArray wave("RIFF\x2c\x03\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x20\x03\0\0", 44);
    wave += QByteArray(800, '\x80');
    ASSERT_TRUE(writeTextFile(folder.path() + QLatin1String("/bell.wav"), wave));
    QStringList warnings;
    DocumentPrompts::ask = [&warnings](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                       QMessageBox::StandardButton) {
        warnings << key;
        return QMessageBox::Ok;
    };
    {
        Document document(0, nullptr);
        QSignalSpy loaded(&document, &Document::documentLoaded);
        DocumentUrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        run(document, "onClick(open_url(\"https://example.org/\"))");
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        EXPECT_EQ(catcher.opened, QStringList{QStringLiteral("https://example.org/")});

        run(document, "onClick(play_sound(\"bell.wav\",3))");  // a new document: the current folder
        ASSERT_EQ(document.soundMap().count(), 1);
        EXPECT_EQ(document.soundMap().clip(QStringLiteral("bell.wav"))->repeatCount(), 3);
        document.stopAllSounds();
        EXPECT_EQ(document.soundMap().count(), 0);

        run(document, "onClick(reset_document())");  // nothing stored: nothing happens
        EXPECT_EQ(loaded.count(), 0);
        EXPECT_TRUE(document.isUntitled());

        int printed = 0;
        QObject::connect(&document, &Document::printRequest, [&printed](QPrinter *printer) {
            printed += printer && printer->pageLayout().orientation() == QPageLayout::Portrait;
        });
        run(document, "onClick(print_page(orientation=\"portrait\"))");
        // Without a printer the user is told; with one the view is asked to print.
        EXPECT_EQ(printed + warnings.count(QStringLiteral("invalid_default_printer_error")), 1);
    }
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
    QDir::setCurrent(start);
}

// With no printer set up, print_page says so instead of handing the view a
// printer that has nowhere to print.
TEST(DocumentHostActions, PrintPageWithoutAPrinterSaysSo) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is set up here";
    QStringList warnings;
    DocumentPrompts::ask = [&warnings](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                       QMessageBox::StandardButton) {
        warnings << key;
        return QMessageBox::Ok;
    };
    for (const char *script : {"onClick(print_page())", "onClick(print_page(orientation=\"portrait\"))"}) {
        SCOPED_TRACE(script);
        warnings.clear();
        Document document(0, nullptr);
        QSignalSpy requests(&document, &Document::printRequest);
        run(document, script);
        EXPECT_EQ(0, requests.count());
        EXPECT_EQ(warnings, QStringList{QStringLiteral("invalid_default_printer_error")});
    }
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
}

#include "document_host_actions_test.moc"
