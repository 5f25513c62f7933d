// The page appearance dialog on a real Document: what OK writes (current
// page or every page, one undo step), what the other ways out leave (the
// page untouched, chosen images purged), keyboard editing, refused image
// files, a document loaded under the open dialog, French texts and the
// screenshot.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/application.h"
#include "app/document.h"
#include "core/base/core_memory.h"
#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "panels/media_prompts.h"
#include "support/fixed_core_clock.h"
#include "support/saved_document.h"
#include "panels/page_appearance_dialog.h"
#include "ui_base/palette.h"

namespace {

struct Fixture {
    QTemporaryDir folder;
    Document document{0, nullptr};
    QPointer<PageAppearanceDialog> dialog;
    QStringList warnings;
    QString chosen;   // what the file dialog answers

    Fixture() {
        MediaPrompts::openFileName = [this](const QString &, const QString &, const QString &) { return chosen; };
        MediaPrompts::warn = [this](QWidget *, const QString &text) { warnings << text; };
    }
    ~Fixture() {
        delete dialog.data();
        MediaPrompts::restoreDefaults();
    }
    CoreDocument *core() { return document.coreDocument(); }
    QString image(const char *name, QColor color) {
        QImage picture(8, 6, QImage::Format_ARGB32);
        picture.fill(color);
        const QString path = folder.filePath(QLatin1String(name));
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }
    QString background(const char *name) {
        char key[33] = {0};
        EXPECT_TRUE(document.addMedia(image(name, Qt::blue), 1, 4, key, true));
        return QString::fromLatin1(key);
    }
    void open() {
        dialog = new PageAppearanceDialog(&document, nullptr);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
    }
    template <typename T = QWidget>
    T *w(const char *name) {
        T *found = dialog->findChild<T *>(QLatin1String(name));
        EXPECT_NE(nullptr, found) << name;
        return found;
    }
    QAbstractButton *button(QDialogButtonBox::StandardButton which) {
        return w<QDialogButtonBox>("buttonBox")->button(which);
    }
    int undoSteps() {
        int steps = 0;
        for (const UndoStep *s = core()->undo_history ? core()->undo_history->undo_stack : nullptr; s; s = s->next)
            ++steps;
        return steps;
    }
    bool hasMedia(const QString &key) { return get_media_type(core(), key.toLatin1().constData()) != 0; }
};

void setSheetImage(Document &document, const QString &key) {
    LayerAppearance sheet = document.pageSheetAppearance();
    LayerAppearance background = document.pageBackgroundAppearance();
    sheet.imageKey = key;
    ASSERT_TRUE(document.setPageAppearance(sheet, background, false));
}

}  // namespace

// Cancel, Escape and the window's close button all leave the page as it was
// and drop the image chosen meanwhile; an image a page uses stays.
TEST(PageAppearanceDialog, LeavingWithoutOkPurgesChosenImages) {
    const char *const ways[] = {"Cancel", "Escape", "close"};
    for (const char *way : ways) {
        SCOPED_TRACE(way);
        Fixture f;
        const QString used = f.background("used.png");
        setSheetImage(f.document, used);
        FixedCoreClock clock;
        mark_document_saved(f.core());
        const std::string before = saved_document_xml(f.core());
        f.open();
        EXPECT_EQ(used, f.w<QComboBox>("fgImageComboBox")->currentData().toString());
        f.chosen = f.image("chosen.png", Qt::red);
        QTest::mouseClick(f.w<QToolButton>("fgImageSelectButton"), Qt::LeftButton);
        const QString chosenKey = f.dialog->sheetLayer().imageKey;
        ASSERT_FALSE(chosenKey.isEmpty());
        EXPECT_NE(used, chosenKey);
        EXPECT_TRUE(f.hasMedia(chosenKey));
        EXPECT_EQ(QStringLiteral("chosen.png"), f.w<QComboBox>("fgImageComboBox")->currentText());
        if (QLatin1String(way) == QLatin1String("Cancel"))
            QTest::mouseClick(f.button(QDialogButtonBox::Cancel), Qt::LeftButton);
        else if (QLatin1String(way) == QLatin1String("Escape"))
            QTest::keyClick(f.dialog, Qt::Key_Escape);
        else
            f.dialog->close();
        QApplication::processEvents();
        QTest::qWait(10);
        EXPECT_TRUE(f.dialog.isNull() || !f.dialog->isVisible());
        EXPECT_FALSE(f.hasMedia(chosenKey));
        EXPECT_TRUE(f.hasMedia(used));
        EXPECT_EQ(used, f.document.pageSheetAppearance().imageKey);
        // Nothing was changed, so nothing is left to save.
        EXPECT_EQ(before, saved_document_xml(f.core()));
        EXPECT_EQ(0, is_document_modified(f.core()));
    }
}

// OK with "all pages" gives every page the two layers in one undo step;
// without it only the current page changes. A colour keeps its opacity.
TEST(PageAppearanceDialog, OkWritesCurrentOrEveryPage) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "all pages" : "current page");
        Fixture f;
        const int pages = get_page_count(f.core());
        ASSERT_EQ(1, add_page_after_current(f.core()));
        ASSERT_EQ(pages + 1, get_page_count(f.core()));
        const int other = pages;
        set_current_page_number(f.core(), 0);
        const QColor before = f.document.pageSheetAppearance().color;
        f.open();
        const QColor translucent(200, 30, 40, 128);
        Q_EMIT f.dialog->sheetPicker()->colorChanged(translucent);
        EXPECT_EQ(translucent, f.w<QToolButton>("fgColorButton")->palette().color(QPalette::Button));
        f.w<QCheckBox>("applyAllCheckBox")->setChecked(all);
        const int steps = f.undoSteps();
        QTest::mouseClick(f.button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(steps + 1, f.undoSteps());
        EXPECT_EQ(translucent.rgba(), f.document.pageSheetAppearance().color.rgba());
        set_current_page_number(f.core(), other);
        EXPECT_EQ((all ? translucent : before).rgba(), f.document.pageSheetAppearance().color.rgba());
    }
}

// The dialog is not modal: the author may turn, move or remove pages while it
// is open. OK writes to the page it was opened for, wherever that page now
// is, and to no other; a page removed meanwhile gives its look to none.
TEST(PageAppearanceDialog, OkWritesThePageItWasOpenedFor) {
    enum Change { TURNED, MOVED, REMOVED };
    for (Change change : {TURNED, MOVED, REMOVED}) {
        SCOPED_TRACE(change == TURNED ? "turned" : change == MOVED ? "moved" : "removed");
        Fixture f;
        while (get_page_count(f.core()) < 3) f.document.insertPage();
        ASSERT_EQ(1, set_current_page(f.core(), 1, 0));
        const QColor before = f.document.pageSheetAppearance().color;
        f.open();
        const QColor chosen(20, 140, 60);
        Q_EMIT f.dialog->sheetPicker()->colorChanged(chosen);
        if (change == MOVED) {
            ASSERT_EQ(1, move_current_page(f.core(), 3));
        }
        if (change == REMOVED) {
            ASSERT_EQ(1, remove_current_page(f.core()));
        }
        const int count = get_page_count(f.core());
        ASSERT_EQ(1, set_current_page(f.core(), 2, 0));
        QTest::mouseClick(f.button(QDialogButtonBox::Ok), Qt::LeftButton);
        const int opened = change == MOVED ? 3 : change == REMOVED ? 0 : 1;
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(n);
            ASSERT_EQ(1, set_current_page(f.core(), n, 0));
            EXPECT_EQ((n == opened ? chosen : before).rgba(), f.document.pageSheetAppearance().color.rgba());
        }
    }
}

// Pages of some older files draw on another page's layer and own none. OK
// writes the page the dialog was opened on, whichever page is shown then; it
// wrote the page shown. A page added or removed in front of it takes the
// dialog away, and no page changes.
TEST(PageAppearanceDialog, OkWritesThePageItWasOpenedForThatOwnsNoLayer) {
    struct Case {
        const char *name;
        std::function<void(Document &)> meanwhile;
        int written;   // the page that takes the colour; 0 for none
    } cases[] = {
        {"turned to the third page", [](Document &d) { set_current_page(d.coreDocument(), 3, 0); }, 2},
        {"a page inserted before it",
         [](Document &d) {
             set_current_page(d.coreDocument(), 1, 0);
             d.insertPage();
             set_current_page(d.coreDocument(), 2, 0);
         },
         0},
        {"removed",
         [](Document &d) {
             d.removePage();
             set_current_page(d.coreDocument(), 2, 0);
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        while (get_page_count(f.core()) < 3) f.document.insertPage();
        const int first = get_numbered_page_own_layer(f.core(), 1);
        const int second = get_numbered_page_own_layer(f.core(), 2);
        QByteArray xml = QByteArray::fromStdString(saved_document_xml(f.core()));
        // Page 2 draws on page 1's layer; no page marks its own.
        const QByteArray own = QStringLiteral("<layer id=\"%1\" main=\"true\"/>").arg(second).toLatin1();
        ASSERT_TRUE(xml.contains(own));
        xml.replace(own, QStringLiteral("<layer id=\"%1\"/>").arg(first).toLatin1());
        xml.replace(" main=\"true\"", "");
        ASSERT_TRUE(f.document.finishLoading(xml.size(), xml.constData(), false));
        ASSERT_EQ(1, set_current_page(f.core(), 2, 0));
        ASSERT_EQ(0, get_page_own_layer(f.core()));
        const QColor before = f.document.pageSheetAppearance().color;
        f.open();
        const QColor chosen(20, 140, 60);
        Q_EMIT f.dialog->sheetPicker()->colorChanged(chosen);
        c.meanwhile(f.document);
        f.document.processChanges();
        if (f.dialog) QTest::mouseClick(f.button(QDialogButtonBox::Ok), Qt::LeftButton);
        for (int n = 1; n <= get_page_count(f.core()); ++n) {
            SCOPED_TRACE(n);
            ASSERT_EQ(1, set_current_page(f.core(), n, 0));
            EXPECT_EQ((n == c.written ? chosen : before).rgba(), f.document.pageSheetAppearance().color.rgba());
        }
        mark_document_saved(f.core());
    }
}

// A page removed while the dialog is open frees its own layer, and the next
// page added is given that layer: the dialog must not take the new page for
// its own. It goes with its page, and OK can reach no page.
TEST(PageAppearanceDialog, APageAddedAfterItsPageWentIsNotItsPage) {
    struct Case {
        const char *name;
        std::function<void(Document &)> takeAway;
    } cases[] = {
        {"removed", [](Document &d) { d.removePage(); }},
        {"its insertion undone", [](Document &d) { EXPECT_TRUE(d.undo()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        while (get_page_count(f.core()) < 3) f.document.insertPage();
        ASSERT_EQ(1, set_current_page(f.core(), 2, 0));
        f.document.insertPage();
        ASSERT_EQ(get_current_page_number(f.core()), 3);
        const QColor before = f.document.pageSheetAppearance().color;
        const int layer = get_page_own_layer(f.core());
        f.open();
        Q_EMIT f.dialog->sheetPicker()->colorChanged(QColor(20, 140, 60));
        c.takeAway(f.document);
        ASSERT_EQ(find_page_by_own_layer(f.core(), layer), 0);
        f.document.insertPage();
        ASSERT_NE(find_page_by_own_layer(f.core(), layer), 0) << "the new page has the old page's own layer";
        if (f.dialog && f.dialog->isVisible()) QTest::mouseClick(f.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(f.dialog) << "the dialog went with its page";
        for (int n = 1; n <= get_page_count(f.core()); ++n) {
            SCOPED_TRACE(n);
            ASSERT_EQ(1, set_current_page(f.core(), n, 0));
            EXPECT_EQ(before.rgba(), f.document.pageSheetAppearance().color.rgba());
        }
    }
}

// Keyboard only: Tab to the sheet's slider, Page Up, the position combo box
// by arrow key, the background image set to none; OK stores what is shown.
TEST(PageAppearanceDialog, KeyboardEditsReachTheLayers) {
    Fixture f;
    const QString key = f.background("back.png");
    LayerAppearance sheet = f.document.pageSheetAppearance();
    LayerAppearance background = f.document.pageBackgroundAppearance();
    sheet.alleviation = 0.333;
    background.imageKey = key;
    ASSERT_TRUE(f.document.setPageAppearance(sheet, background, false));
    f.open();
    auto *slider = f.w<QSlider>("fgAlleviationSlider");
    EXPECT_EQ(33, slider->value());
    // Tab reaches the slider from the position box before it.
    f.w<QComboBox>("fgPosition")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);   // stretch -> tile
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(slider, QApplication::focusWidget());
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_EQ(58, slider->value());
    EXPECT_DOUBLE_EQ(0.58, f.dialog->sheetLayer().alleviation);
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(0.57, f.dialog->sheetLayer().alleviation);
    auto *bgImage = f.w<QComboBox>("bgImageComboBox");
    EXPECT_EQ(key, bgImage->currentData().toString());
    bgImage->setFocus();
    QTest::keyClick(bgImage, Qt::Key_Up);
    EXPECT_EQ(0, bgImage->currentIndex());
    QTest::keyClick(f.dialog, Qt::Key_Return);   // OK is the default button
    const LayerAppearance stored = f.document.pageSheetAppearance();
    EXPECT_DOUBLE_EQ(0.57, stored.alleviation);
    EXPECT_TRUE(stored.tile);
    EXPECT_TRUE(f.document.pageBackgroundAppearance().imageKey.isEmpty());
}

// Restore Defaults shows the default layers but writes nothing; Cancel then
// leaves the page as it was.
TEST(PageAppearanceDialog, RestoreDefaultsThenCancelKeepsThePage) {
    Fixture f;
    LayerAppearance sheet = f.document.pageSheetAppearance();
    LayerAppearance background = f.document.pageBackgroundAppearance();
    sheet.color = QColor(10, 20, 30);
    sheet.tile = true;
    ASSERT_TRUE(f.document.setPageAppearance(sheet, background, false));
    f.open();
    QTest::mouseClick(f.button(QDialogButtonBox::RestoreDefaults), Qt::LeftButton);
    EXPECT_EQ(QColor(Qt::white).rgba(), f.dialog->sheetLayer().color.rgba());
    EXPECT_EQ(0, f.w<QComboBox>("fgPosition")->currentIndex());
    QTest::mouseClick(f.button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(QColor(10, 20, 30).rgba(), f.document.pageSheetAppearance().color.rgba());
    EXPECT_TRUE(f.document.pageSheetAppearance().tile);
}

// Files that are not pictures we can show are named in a message and added
// to nothing; the layer keeps its image.
TEST(PageAppearanceDialog, RefusedImageFilesLeaveTheLayer) {
    Fixture f;
    const QString used = f.background("used.png");
    setSheetImage(f.document, used);
    f.open();
    QByteArray png;
    {
        QFile good(f.image("whole.png", Qt::green));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        png = good.readAll();
    }
    // A PNG header claiming 20000 x 20000 pixels.
    QByteArray huge = png;
    const char side[4] = {0, 0, 0x4E, 0x20};
    huge.replace(16, 4, side, 4);
    huge.replace(20, 4, side, 4);
    // With its checksum right, so that only the size refuses it.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(huge.constData() + 12), 17));
    const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    huge.replace(29, 4, crcBytes, 4);
    struct Case {
        const char *name;
        QByteArray bytes;
        bool readable;
    };
    const Case cases[] = {{"truncated.png", png.left(png.size() / 2), true},
                          {"huge.png", huge, true},
                          {"text.png", "not a picture", true},
                          {"locked.png", png, false}};
    const int mediaBefore = count_media(f.core(), 0, 0xFF);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = f.folder.filePath(QLatin1String(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        if (!c.readable) {
            file.setPermissions(QFileDevice::WriteOwner);
            // The superuser reads it anyway: nothing to show there.
            if (QFileInfo(path).isReadable()) continue;
        }
        f.chosen = path;
        f.warnings.clear();
        QTest::mouseClick(f.w<QToolButton>("fgImageSelectButton"), Qt::LeftButton);
        ASSERT_EQ(1, f.warnings.size());
        EXPECT_TRUE(f.warnings[0].contains(QLatin1String(c.name)));
        EXPECT_EQ(used, f.dialog->sheetLayer().imageKey);
        EXPECT_EQ(mediaBefore, count_media(f.core(), 0, 0xFF));
    }
}

// Another document loaded under the open dialog closes it; OK can no longer
// write the old layers into the new page.
TEST(PageAppearanceDialog, LoadingAnotherDocumentClosesIt) {
    Fixture f;
    const QString path = f.folder.filePath(QStringLiteral("other.rida"));
    ASSERT_TRUE(f.document.writeFile(&path, nullptr));
    const QString key = f.background("old.png");
    f.open();
    f.chosen = f.image("chosen.png", Qt::red);
    QTest::mouseClick(f.w<QToolButton>("fgImageSelectButton"), Qt::LeftButton);
    ASSERT_FALSE(f.dialog->sheetLayer().imageKey.isEmpty());
    QPushButton *ok = qobject_cast<QPushButton *>(f.button(QDialogButtonBox::Ok));
    ASSERT_TRUE(f.document.loadFile(path, 0));
    QApplication::processEvents();
    QTest::qWait(10);
    EXPECT_TRUE(f.dialog.isNull() || !f.dialog->isVisible());
    if (!f.dialog.isNull()) ok->click();
    EXPECT_TRUE(f.document.pageSheetAppearance().imageKey.isEmpty());
    EXPECT_FALSE(f.hasMedia(key));
}

// OK that changes the page tells the windows: the page is drawn again, and
// the undo button and the modified mark follow.
TEST(PageAppearanceDialog, OkThatChangesThePageSignalsTheChange) {
    Fixture f;
    mark_document_saved(f.core());
    f.open();
    Q_EMIT f.dialog->sheetPicker()->colorChanged(QColor(40, 200, 90));
    f.document.processChanges();   // what the clock would have passed on by now
    QSignalSpy changed(&f.document, &Document::documentChanged);
    QTest::mouseClick(f.button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(1, changed.count());
    EXPECT_EQ(1, is_document_modified(f.core()));
}

TEST(PageAppearanceDialog, NoKeyShowsInFrenchAndScreenshots) {
    for (const char *language : {"fr_FR", "en_US"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Application::instance()->loadLanguage(QStringLiteral(SOURCE_DIR "/resources/languages/strings_") +
                                                          QLatin1String(language) + QLatin1String(".xml")));
        Fixture f;
        f.background("paper.png");
        f.open();
        EXPECT_FALSE(f.dialog->windowTitle().contains(QLatin1String("appearance_")));
        for (QWidget *w : f.dialog->findChildren<QWidget *>()) {
            QString shown;
            if (auto *box = qobject_cast<QGroupBox *>(w)) shown = box->title();
            else if (auto *b = qobject_cast<QAbstractButton *>(w)) shown = b->text();
            else if (auto *label = qobject_cast<QLabel *>(w)) shown = label->text();
            else if (auto *combo = qobject_cast<QComboBox *>(w)) shown = combo->itemText(0);
            EXPECT_FALSE(shown.contains(QLatin1String("appearance_"))) << w->objectName().toStdString();
        }
        QTest::qWait(50);
        QDir().mkpath(QStringLiteral(BUILD_DIR "/screenshots"));
        const QString name = QLatin1String(language) == QLatin1String("fr_FR") ? "page-appearance-fr.png"
                                                                               : "page-appearance.png";
        EXPECT_TRUE(f.dialog->grab().toImage().save(QStringLiteral(BUILD_DIR "/screenshots/") + name));
    }
}

// OK with nothing changed leaves the page exactly as read from its file: a
// centred image stays centred and the stored colours keep every digit, so
// the page is not marked modified. A colour that was changed still reaches
// the page, and the position a file gave stays while only the colour moves.
TEST(PageAppearanceDialog, OkKeepsWhatTheDialogDoesNotShow) {
    Fixture f;
    const QString key = f.background("centred.png");
    Page *page = get_current_page_record(f.core());
    ASSERT_NE(nullptr, page);
    for (PageAppearance *layer : {&page->sheet, &page->background}) {
        release_block(layer->image_key);
        layer->image_key = duplicate_text(key.toLatin1().constData());
        layer->position_mode = 2;   // the file's "center"
        layer->alleviation = 0.333;
        set_appearance_colour(layer, 0.98, 0.1, 0.7, 0.55);
    }
    PageAppearance sheetBefore = {}, backgroundBefore = {};
    ASSERT_EQ(1, get_page_appearances(f.core(), &sheetBefore, &backgroundBefore));
    mark_document_saved(f.core());

    f.open();
    QTest::mouseClick(f.button(QDialogButtonBox::Ok), Qt::LeftButton);
    f.document.processChanges();
    page = get_current_page_record(f.core());
    EXPECT_EQ(1, page_appearances_equal(&sheetBefore, &page->sheet));
    EXPECT_EQ(1, page_appearances_equal(&backgroundBefore, &page->background));
    EXPECT_EQ(2, page->sheet.position_mode);
    EXPECT_EQ(0.98, page->sheet.color[0]);
    EXPECT_EQ(0, is_document_modified(f.core()));

    // Only the sheet's colour changes: the centred position stays.
    f.open();
    Q_EMIT f.dialog->sheetPicker()->colorChanged(QColor(40, 200, 90));
    QTest::mouseClick(f.button(QDialogButtonBox::Ok), Qt::LeftButton);
    page = get_current_page_record(f.core());
    EXPECT_EQ(QColor(40, 200, 90).rgba(), f.document.pageSheetAppearance().color.rgba());
    EXPECT_EQ(2, page->sheet.position_mode);
    EXPECT_EQ(1, page_appearances_equal(&backgroundBefore, &page->background));
    EXPECT_EQ(1, is_document_modified(f.core()));

    // Choosing the tile position still tiles, and stretch then stretches.
    for (int index : {1, 0}) {
        f.open();
        f.w<QComboBox>("fgPosition")->setCurrentIndex(index);
        QTest::mouseClick(f.button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(index == 1 ? 1 : 0, get_current_page_record(f.core())->sheet.position_mode) << index;
    }
    release_block(sheetBefore.image_key);
    release_block(backgroundBefore.image_key);
}

// An image chosen and kept with OK, then replaced by the same file edited
// since, both changes undone and redone: the dialog opened again lists the
// file once, the picture the page shows.
TEST(PageAppearanceDialog, ReplacedImageListedOnceAfterUndoAndRedo) {
    Fixture f;
    QString key;
    for (QColor colour : {QColor(Qt::red), QColor(Qt::green)}) {
        f.open();
        f.chosen = f.image("chosen.png", colour);
        QTest::mouseClick(f.w<QToolButton>("fgImageSelectButton"), Qt::LeftButton);
        key = f.dialog->sheetLayer().imageKey;
        ASSERT_FALSE(key.isEmpty());
        QTest::mouseClick(f.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(key, f.document.pageSheetAppearance().imageKey);
        delete f.dialog.data();
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(f.document.undo());
        ASSERT_TRUE(f.document.undo());
        ASSERT_TRUE(f.document.redo());
        ASSERT_TRUE(f.document.redo());
        ASSERT_EQ(key, f.document.pageSheetAppearance().imageKey);
        f.open();
        for (const char *name : {"fgImageComboBox", "bgImageComboBox"}) {
            SCOPED_TRACE(name);
            QComboBox *box = f.w<QComboBox>(name);
            QStringList items;
            for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
            EXPECT_EQ(2, box->count()) << items.join(QStringLiteral(", ")).toStdString();
        }
        EXPECT_EQ(key, f.w<QComboBox>("fgImageComboBox")->currentData().toString());
        delete f.dialog.data();
    }
}
