// The media panel on a real Document: which files count as media, the
// library scan, library items armed, abandoned, placed and clicked twice,
// removal that asks about the item it removes, batches with bad files
// (named once, only the added ones counted), the keys it consumes, the
// choose tools, the drag, French texts and the screenshot.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/application.h"
#include "app/document.h"
#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/document/document_xml_writer.h"
#include "core/base/core_arrays.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/document/document_input.h"
#include "core/document/tool_table.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_tools.h"
#include "core/objects/media_objects.h"
#include "core/geometry/model3_objects.h"
#include "core/model/tool_state_queries.h"
#include "core/objects/media_payloads.h"
#include "panels/media_prompts.h"
#include "panels/media_view.h"
#include "support/model_3ds_fixtures.h"

namespace {

QByteArray pngBytes(QColor color, int w = 8, int h = 6) {
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A PNG whose header claims 20000 x 20000 pixels, checksum right.
QByteArray hugePng() {
    QByteArray bytes = pngBytes(Qt::green);
    const char side[4] = {0, 0, 0x4E, 0x20};
    bytes.replace(16, 4, side, 4);
    bytes.replace(20, 4, side, 4);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData() + 12), 17));
    const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    bytes.replace(29, 4, crcBytes, 4);
    return bytes;
}

QByteArray triangleModel() {
    using namespace f3ds;
    return QByteArray::fromStdString(
        file(object("t", trimesh(vertices({0, 0, 0, 2, 0, 0, 0, 1, 0}) + faces({0, 1, 2})))));
}

bool write(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Panel {
    QTemporaryDir program;
    QTemporaryDir files;
    Document document{0, nullptr};
    QWidget host;
    MediaView *view = nullptr;
    QStringList warnings;
    int dialogs = 0;
    QStringList chosen;

    Panel() {
        const QString library = program.path() + QStringLiteral("/resources/library");
        write(library + QStringLiteral("/images/b.JPG"), pngBytes(Qt::red));   // any content: listed by name
        write(library + QStringLiteral("/images/a.png"), pngBytes(Qt::blue));
        write(library + QStringLiteral("/images/c.jpeg"), pngBytes(Qt::blue));
        write(library + QStringLiteral("/images/d.gif"), pngBytes(Qt::blue));
        write(library + QStringLiteral("/images/broken.png"), "not a picture");
        write(library + QStringLiteral("/objects/box/box.3ds"), triangleModel());
        write(library + QStringLiteral("/objects/box/lid.3ds"), triangleModel());
        write(library + QStringLiteral("/objects/box/preview.png"), pngBytes(Qt::yellow));
        write(library + QStringLiteral("/objects/.hidden/secret.3ds"), triangleModel());
        MediaPrompts::warn = [this](QWidget *, const QString &text) { warnings << text; };
        MediaPrompts::openFileNames = [this](const QString &, const QString &, const QString &, const QString &) {
            ++dialogs;
            return chosen;
        };
        host.resize(240, 460);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new MediaView(&host, &document, program.path());
        layout->addWidget(view);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        QApplication::setActiveWindow(&host);
        document.setActive(true);
    }
    ~Panel() { MediaPrompts::restoreDefaults(); }
    CoreDocument *core() { return document.coreDocument(); }
    int tool() { return get_current_tool(core(), nullptr); }
    int mediaCount(int group) { return count_media(core(), 0, group); }
    QString file(const char *name, const QByteArray &bytes) {
        const QString path = files.filePath(QLatin1String(name));
        EXPECT_TRUE(write(path, bytes));
        return path;
    }
    QToolButton *button(const char *name) { return view->findChild<QToolButton *>(QLatin1String(name)); }
    // As a mouse click does: the item becomes current, then is clicked.
    void click(QListWidget *list, int row) {
        list->setCurrentRow(row);
        Q_EMIT list->itemClicked(list->item(row));
    }
    // The armed media tool puts its item on the page.
    void place() {
        document.mousePress(0, 200, 200);
        document.mouseRelease(0, 200, 200);
        document.processChanges();
    }
};

}  // namespace

TEST(MediaView, IsMediaFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(write(dir.filePath("photo.JPG"), "x"));
    ASSERT_TRUE(write(dir.filePath("photo.jpeg"), "x"));
    ASSERT_TRUE(write(dir.filePath("model.3DS"), "x"));
    ASSERT_TRUE(write(dir.filePath("nosuffix"), "x"));
    ASSERT_TRUE(write(dir.filePath("notes.txt"), "x"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.png")));
    struct Case {
        const char *name;
        bool accepted;
        int kind, group;
    } const cases[] = {{"photo.JPG", true, 1, 1},  {"photo.jpeg", true, 1, 1}, {"model.3DS", true, 2, 2},
                       {"nosuffix", false, 0, 0},  {"notes.txt", false, 0, 0}, {"folder.png", false, 0, 0},
                       {"missing.png", false, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int kind = -1, group = -1;
        EXPECT_EQ(c.accepted, MediaView::isMediaFile(dir.filePath(QLatin1String(c.name)), &kind, &group));
        EXPECT_EQ(c.kind, kind);
        EXPECT_EQ(c.group, group);
        EXPECT_EQ(c.accepted, MediaView::isMediaFile(dir.filePath(QLatin1String(c.name)), nullptr, nullptr));
    }
}

// Only .png and .jpg images, by name ignoring case; each .3ds of a model
// folder with its folder's preview; folders starting with a dot skipped.
TEST(MediaView, LibraryScan) {
    Panel p;
    QListWidget *images = p.view->media2dLibraryList();
    QStringList names;
    for (int i = 0; i < images->count(); ++i)
        names << QFileInfo(images->item(i)->data(Qt::UserRole + 1).toString()).fileName();
    EXPECT_EQ((QStringList{"a.png", "b.JPG", "broken.png"}), names);
    QListWidget *models = p.view->media3dLibraryList();
    QStringList modelNames;
    for (int i = 0; i < models->count(); ++i) {
        modelNames << QFileInfo(models->item(i)->data(Qt::UserRole + 1).toString()).fileName();
        EXPECT_TRUE(models->item(i)->data(Qt::UserRole).toString().isEmpty());
        EXPECT_FALSE(models->item(i)->icon().isNull());
    }
    EXPECT_EQ((QStringList{"box.3ds", "lid.3ds"}), modelNames);
    EXPECT_EQ(p.view->tabs()->widget(0), p.view->tabs()->currentWidget());
}

// An item without a picture would be drawn as nothing, with a name or not
// at all: a library file or a document image that does not decode shows the
// missing-image picture the page shows, so that it can be seen and clicked.
TEST(MediaView, PicturesThatDoNotDecodeShowAsMissing) {
    Panel p;
    char named[MEDIA_KEY_MAX_LENGTH + 1], unnamed[MEDIA_KEY_MAX_LENGTH + 1], shown[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_EQ(1, add_media(p.core(), MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "torn.png", 3, "abc", named));
    ASSERT_EQ(1, add_media(p.core(), MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, nullptr, 3, "xyz", unnamed));
    const QByteArray png = pngBytes(Qt::red);
    ASSERT_EQ(1, add_media(p.core(), MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, nullptr, png.size(), png.constData(),
                           shown));
    p.view->updateAllMediaList();
    const QImage missing(QStringLiteral(":/resources/bitmaps/image-not-found.png"));
    ASSERT_FALSE(missing.isNull());
    const QPixmap missingIcon = p.view->media2dLibraryList()->item(2)->icon().pixmap(48, 48);
    ASSERT_FALSE(missingIcon.isNull()) << "broken.png in the library";
    QListWidget *list = p.view->media2dList();
    ASSERT_EQ(3, list->count());
    for (int row = 0; row < list->count(); ++row) {
        SCOPED_TRACE(row);
        const QPixmap icon = list->item(row)->icon().pixmap(48, 48);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(row < 2, icon.toImage() == missingIcon.toImage());
        EXPECT_GT(list->visualItemRect(list->item(row)).width(), 0);
    }
    // A library model without its preview shows the placeholder of models.
    QTemporaryDir bare;
    ASSERT_TRUE(write(bare.path() + QStringLiteral("/resources/library/objects/bare/bare.3ds"), triangleModel()));
    MediaView view(nullptr, &p.document, bare.path());
    ASSERT_EQ(1, view.media3dLibraryList()->count());
    const QPixmap modelIcon = view.media3dLibraryList()->item(0)->icon().pixmap(48, 48);
    ASSERT_FALSE(modelIcon.isNull());
    EXPECT_NE(missingIcon.toImage(), modelIcon.toImage());
}

// A library image armed and abandoned leaves the document again; clicked
// twice it is stored once; placed, it stays and shows in the document list.
// A library file that cannot be added arms nothing.
TEST(MediaView, LibraryItemsArmedAbandonedPlaced) {
    Panel p;
    QListWidget *library = p.view->media2dLibraryList();
    p.click(library, 0);
    EXPECT_EQ(99, p.tool());
    EXPECT_EQ(1, p.mediaCount(1));
    EXPECT_TRUE(p.view->selection().fromLibrary);
    p.document.setPointerTool();
    EXPECT_EQ(0, p.mediaCount(1));
    p.click(library, 0);
    p.click(library, 0);
    EXPECT_EQ(1, p.mediaCount(1));
    EXPECT_EQ(99, p.tool());
    p.place();
    EXPECT_TRUE(p.document.isMediaUnused(1, 1, library->item(0)->data(Qt::UserRole).toString()) == false);
    EXPECT_EQ(1, p.mediaCount(1));
    EXPECT_EQ(1, p.view->media2dList()->count());
    EXPECT_EQ(0, p.view->selection().kind);

    p.document.setPointerTool();
    p.click(library, 2);   // broken.png
    EXPECT_EQ(1, p.warnings.size());
    EXPECT_TRUE(p.warnings.value(0).contains(QLatin1String("broken.png")));
    EXPECT_NE(99, p.tool());
    EXPECT_EQ(1, p.mediaCount(1));
    EXPECT_EQ(0, p.view->selection().kind);
}

// Removal asks about the item it removes: arm unused A, arrow key onto B
// that an object shows, Delete: B stays. On A itself Delete removes it.
TEST(MediaView, RemovalAsksAboutTheItemItRemoves) {
    Panel p;
    ASSERT_EQ(1, p.view->addMediaFiles({p.file("b.png", pngBytes(Qt::blue))}));
    QListWidget *list = p.view->media2dList();
    const QString b = list->item(0)->data(Qt::UserRole).toString();
    // An image object of the page shows B.
    FigureObject *shown = create_free_media(p.core()->figure->objects);
    ASSERT_NE(nullptr, shown);
    ASSERT_EQ(1, change_media_file(shown, b.toLatin1().constData()));
    ASSERT_FALSE(p.document.isMediaUnused(1, 1, b));
    ASSERT_EQ(1, p.view->addMediaFiles({p.file("a.png", pngBytes(Qt::red))}));
    ASSERT_EQ(2, list->count());
    const int rowA = list->item(0)->data(Qt::UserRole).toString() == b ? 1 : 0;
    const int rowB = 1 - rowA;
    p.click(list, rowA);
    ASSERT_EQ(99, p.tool());
    ASSERT_TRUE(p.document.isMediaUnused(1, 1, list->item(rowA)->data(Qt::UserRole).toString()));
    QStringList removed;
    QObject::connect(p.view, &MediaView::media2dRemoved, [&removed](QString key) { removed << key; });
    EXPECT_TRUE(p.button("removeButton")->isEnabled());
    EXPECT_EQ(rowA, list->currentRow());
    QTest::keyClick(list, rowB > rowA ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_EQ(rowB, list->currentRow());
    EXPECT_FALSE(p.button("removeButton")->isEnabled());
    QTest::keyClick(list, Qt::Key_Delete);
    p.view->on_removeButton_clicked();
    EXPECT_EQ(2, p.mediaCount(1));
    EXPECT_TRUE(removed.isEmpty());
    QTest::keyClick(list, rowB > rowA ? Qt::Key_Left : Qt::Key_Right);
    EXPECT_TRUE(p.button("removeButton")->isEnabled());
    const QString a = list->item(rowA)->data(Qt::UserRole).toString();
    QTest::keyClick(list, Qt::Key_Minus);
    EXPECT_EQ(1, p.mediaCount(1));
    EXPECT_EQ(QStringList{a}, removed);
    EXPECT_EQ(1, list->count());
}

// The same with the pointer resting on the image: the armed picture A is
// shown there in place of B until the pointer moves on, yet B is still the
// image's own and Delete on it leaves it in the document.
TEST(MediaView, RemovalKeepsThePictureOfAnImageShowingTheArmedOne) {
    Panel p;
    ASSERT_EQ(2, p.view->addMediaFiles({p.file("a.png", pngBytes(Qt::red, 40, 40)),
                                        p.file("b.png", pngBytes(Qt::blue, 40, 40))}));
    QListWidget *list = p.view->media2dList();
    const QString b = list->item(1)->data(Qt::UserRole).toString();
    p.click(list, 1);
    p.place();
    p.document.setPointerTool();
    p.click(list, 0);
    ASSERT_EQ(99, p.tool());
    for (int x : {300, 250, 210, 201, 200}) p.document.mouseMove(0, x, 200);
    p.document.processChanges();
    FigureObject *image = p.core()->figure->objects->first;
    ASSERT_NE(nullptr, image);
    ASSERT_EQ(list->item(0)->data(Qt::UserRole).toString(), QString::fromLatin1(get_media_object_data(image)->file_name))
        << "the image shows the armed picture";
    QTest::keyClick(list, Qt::Key_Right);
    ASSERT_EQ(1, list->currentRow());
    EXPECT_FALSE(p.button("removeButton")->isEnabled());
    QTest::keyClick(list, Qt::Key_Delete);
    p.view->on_removeButton_clicked();
    p.document.setPointerTool();
    EXPECT_EQ(b, QString::fromLatin1(get_media_object_data(image)->file_name));
    EXPECT_EQ(1, get_media_type(p.core(), b.toLatin1().constData())) << "the image keeps its picture";
    EXPECT_EQ(2, list->count());
}

// The window around the panel has its own Delete (the page's): while a list
// has the focus, Delete removes the chosen media, or does nothing when none
// is chosen, and the window's Delete does not run.
TEST(MediaView, DeleteInAListIsThePanelsNotTheWindows) {
    Panel p;
    QAction windowDelete(&p.host);
    windowDelete.setShortcut(QKeySequence::Delete);
    p.host.addAction(&windowDelete);
    int windowDeletes = 0;
    QObject::connect(&windowDelete, &QAction::triggered, [&windowDeletes] { ++windowDeletes; });
    ASSERT_EQ(1, p.view->addMediaFiles({p.file("a.png", pngBytes(Qt::red))}));
    QListWidget *list = p.view->media2dList();
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(1, p.mediaCount(1)) << "nothing chosen: nothing removed";
    p.click(list, 0);
    ASSERT_TRUE(p.button("removeButton")->isEnabled());
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(0, p.mediaCount(1));
    EXPECT_EQ(0, windowDeletes);
    // Keys with Ctrl are still the window's.
    QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
    windowDelete.setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Delete));
    QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(1, windowDeletes);
}

// One batch: good files added and counted, the refused ones named in one
// message, other files ignored without a word.
TEST(MediaView, BatchWithBadFiles) {
    Panel p;
    const QStringList paths = {p.file("good.png", pngBytes(Qt::red)),
                               p.file("truncated.png", pngBytes(Qt::red, 40, 40).left(60)),
                               p.file("huge.png", hugePng()),
                               p.file("text.png", "not a picture"),
                               p.file("good.3ds", triangleModel()),
                               p.file("refused.3ds", "not a 3D Studio file"),
                               p.file("readme.txt", "words")};
    EXPECT_EQ(2, p.view->addMediaFiles(paths));
    EXPECT_EQ(1, p.mediaCount(1));
    EXPECT_EQ(1, p.mediaCount(2));
    ASSERT_EQ(1, p.warnings.size());
    for (const char *name : {"truncated.png", "huge.png", "text.png", "refused.3ds"})
        EXPECT_TRUE(p.warnings[0].contains(QLatin1String(name))) << name;
    for (const char *name : {"good.png", "good.3ds", "readme.txt"})
        EXPECT_FALSE(p.warnings[0].contains(QLatin1String(name))) << name;
    EXPECT_EQ(1, p.view->media2dList()->count());
    EXPECT_EQ(1, p.view->media3dList()->count());
    EXPECT_EQ(QStringLiteral("good.png"), p.view->media2dList()->item(0)->text());
    // A mixture switches no tab; only models switch to the 3D tab.
    EXPECT_EQ(p.view->tabs()->widget(0), p.view->tabs()->currentWidget());
    EXPECT_EQ(1, p.view->addMediaFiles({p.file("other.3ds", triangleModel() + QByteArray(4, '\0'))}));
    EXPECT_EQ(p.view->tabs()->widget(1), p.view->tabs()->currentWidget());
}

// "+" and Delete are consumed even when they do nothing; a choose tool
// disables the whole panel.
TEST(MediaView, KeysAndChooseTools) {
    Panel p;
    QListWidget *list = p.view->media2dList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(0, p.mediaCount(1));
    p.button("addButton")->setEnabled(false);
    QTest::keyClick(list, Qt::Key_Plus);
    EXPECT_EQ(0, p.dialogs);
    p.button("addButton")->setEnabled(true);
    p.chosen = QStringList{p.file("k.png", pngBytes(Qt::red))};
    QTest::keyClick(list, Qt::Key_Plus);
    EXPECT_EQ(1, p.dialogs);
    EXPECT_EQ(1, p.mediaCount(1));
    set_current_tool(p.core(), TOOL_CHOOSE_FIRST, -1, nullptr);
    p.document.processChanges();
    Q_EMIT p.document.toolsChanged();
    EXPECT_FALSE(p.view->isEnabled());
    p.document.setPointerTool();
    EXPECT_TRUE(p.view->isEnabled());
}

// A drag from a list: the internal format with no content, the framed
// 32 x 32 picture hanging below right of the pointer, a copy; the tool is
// reset when it ends.
TEST(MediaView, DragOntoThePage) {
    Panel p;
    QStringList formats;
    QImage picture;
    QPoint hotSpot;
    MediaPrompts::runDrag = [&](QDrag *drag) {
        formats = drag->mimeData()->formats();
        picture = drag->pixmap().toImage();
        hotSpot = drag->hotSpot();
        EXPECT_EQ(99, get_current_tool(p.core(), nullptr));
        return Qt::IgnoreAction;
    };
    QListWidget *library = p.view->media2dLibraryList();
    library->setCurrentRow(0);
    const QPoint at = library->visualItemRect(library->item(0)).center();
    QTest::mousePress(library->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent move(QEvent::MouseMove, at + QPoint(20, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(library->viewport(), &move);
    EXPECT_EQ(QStringList{"VUVInternalMimeData"}, formats);
    EXPECT_EQ(QSize(32, 32), picture.size());
    EXPECT_EQ(qRgb(0, 0, 0), picture.pixel(0, 0) | 0xFF000000);
    EXPECT_EQ(qRgb(255, 255, 255), picture.pixel(1, 1) | 0xFF000000);
    EXPECT_EQ(QPoint(-13, -19), hotSpot);
    EXPECT_NE(99, p.tool());
    QTest::mouseRelease(library->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

TEST(MediaView, FrenchAndScreenshot) {
    for (const char *language : {"fr_FR", "en_US"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Application::instance()->loadLanguage(QStringLiteral(SOURCE_DIR "/resources/languages/strings_") +
                                                          QLatin1String(language) + QLatin1String(".xml")));
        Panel p;
        p.view->addMediaFiles({p.file("sun.png", pngBytes(QColor(250, 200, 0), 40, 30)),
                               p.file("sea.png", pngBytes(QColor(20, 90, 200), 30, 40))});
        for (int i = 0; i < p.view->tabs()->count(); ++i)
            EXPECT_FALSE(p.view->tabs()->tabText(i).contains(QLatin1String("panel_")));
        EXPECT_FALSE(p.view->windowTitle().contains(QLatin1String("panel_")));
        if (QLatin1String(language) == QLatin1String("en_US")) {
            QTest::qWait(50);
            QDir().mkpath(QStringLiteral(BUILD_DIR "/screenshots"));
            EXPECT_TRUE(p.host.grab().toImage().save(QStringLiteral(BUILD_DIR "/screenshots/media-panel.png")));
        }
    }
}

// An image placed, then deleted: its medium is unused, and clicking it arms
// the tool, whose item under the pointer is not a use, so the medium can be
// removed. Undoing the deletion brings the image back with its medium.
TEST(MediaView, DeletedImagesMediumRemovedThenUndone) {
    Panel p;
    ASSERT_EQ(1, p.view->addMediaFiles({p.file("a.png", pngBytes(Qt::red))}));
    QListWidget *list = p.view->media2dList();
    const QString a = list->item(0)->data(Qt::UserRole).toString();
    p.click(list, 0);
    ASSERT_EQ(99, p.tool());
    p.place();
    ASSERT_FALSE(p.document.isMediaUnused(1, 1, a));
    p.document.setPointerTool();
    select_all(p.core());
    ASSERT_EQ(1, delete_selection(p.core()));
    p.document.processChanges();
    ASSERT_TRUE(p.document.isMediaUnused(1, 1, a));
    p.click(list, 0);  // the pointer is still over the page: the tool shows the image there
    ASSERT_EQ(99, p.tool());
    EXPECT_TRUE(p.button("removeButton")->isEnabled());
    p.view->on_removeButton_clicked();
    EXPECT_EQ(0, p.mediaCount(1));
    EXPECT_EQ(0, list->count());

    ASSERT_TRUE(p.document.undo());
    EXPECT_FALSE(p.document.isMediaUnused(1, 1, a)) << "the image is back";
    EXPECT_EQ(1, get_media_type(p.core(), a.toLatin1().constData())) << "with its medium";
    ASSERT_EQ(1, list->count());
    EXPECT_EQ(a, list->item(0)->data(Qt::UserRole).toString());
}

// A library image armed in one document and left armed while another is
// opened: the other document's own copy of that picture stays in it.
TEST(MediaView, ArmedLibraryImageLeavesTheNextDocumentsMediaAlone) {
    Panel p;
    QListWidget *library = p.view->media2dLibraryList();
    const QString path = library->item(0)->data(Qt::UserRole + 1).toString();
    ASSERT_EQ(1, p.view->addMediaFiles({path}));
    int length = 0;
    char *text = nullptr;
    ASSERT_EQ(1, save_document_xml(p.core(), &length, &text, 0, 0, 0));
    const QByteArray other(text, length);
    core_free(text);
    QListWidget *list = p.view->media2dList();
    p.click(list, 0);
    ASSERT_TRUE(p.button("removeButton")->isEnabled());
    p.view->on_removeButton_clicked();
    ASSERT_EQ(0, p.mediaCount(1));

    p.click(library, 0);
    ASSERT_EQ(99, p.tool());
    ASSERT_TRUE(p.view->selection().fromLibrary);
    ASSERT_TRUE(p.document.finishLoading(other.size(), other.constData(), false));
    EXPECT_EQ(1, p.mediaCount(1)) << "the opened document keeps its picture";
    EXPECT_EQ(1, list->count());
    p.document.setPointerTool();
    EXPECT_EQ(1, p.mediaCount(1)) << "the opened document keeps its picture";
    EXPECT_EQ(0, p.view->selection().kind);
}

// Media added or removed through the panel are saved with the document but
// take no undo step: the window's modified mark, which follows the
// Document's documentChanged, must come on at once, not at some later edit.
TEST(MediaView, AddingAndRemovingMediaMarkTheWindowModifiedAtOnce) {
    Panel p;
    int signalled = 0;
    bool shownModified = false;
    QObject::connect(&p.document, &Document::documentChanged, [&] {
        ++signalled;
        shownModified = is_document_modified(p.core()) == 1;
    });
    struct Case {
        const char *name;
        std::function<void()> act;
    } cases[] = {
        {"added with +", [&] { p.chosen = QStringList{p.file("added.png", pngBytes(Qt::red))}; p.view->on_addButton_clicked(); }},
        {"dropped files", [&] { ASSERT_EQ(1, p.view->addMediaFiles({p.file("dropped.3ds", triangleModel())})); }},
        {"removed",
         [&] {
             p.view->tabs()->setCurrentIndex(0);
             p.click(p.view->media2dList(), 0);
             ASSERT_FALSE(shownModified);
             ASSERT_TRUE(p.button("removeButton")->isEnabled());
             p.view->on_removeButton_clicked();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mark_document_saved(p.core());
        p.document.processChanges();
        ASSERT_FALSE(shownModified);
        signalled = 0;
        c.act();
        EXPECT_EQ(1, is_document_modified(p.core()));
        EXPECT_GT(signalled, 0);
        EXPECT_TRUE(shownModified);
    }
}

// A library picture armed and then abandoned leaves the document; the
// document list, refilled meanwhile by files added with "+", must not keep
// showing it (placed from there it would show the missing picture). The
// same picture added with "+" is the author's own and stays.
TEST(MediaView, AbandonedLibraryImageLeavesTheListAndAddedCopiesStay) {
    struct Case {
        const char *name;
        QColor added;
        QStringList listed;
    } cases[] = {
        {"another picture added while armed", Qt::red, {QStringLiteral("other.png")}},
        {"the library picture added while armed", Qt::blue, {QStringLiteral("same.png")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        p.click(p.view->media2dLibraryList(), 0);  // a.png, blue
        ASSERT_EQ(99, p.tool());
        ASSERT_TRUE(p.view->selection().fromLibrary);
        const QString fileName = c.listed.value(0);
        ASSERT_EQ(1, p.view->addMediaFiles({p.file(fileName.toLatin1().constData(), pngBytes(c.added))}));
        p.document.setPointerTool();
        QStringList held, shown;
        for (int i = 0; i < p.mediaCount(1); ++i) held << QString::fromLatin1(get_media_key(p.core(), 0, 1, i));
        QListWidget *list = p.view->media2dList();
        QStringList names;
        for (int row = 0; row < list->count(); ++row) {
            shown << list->item(row)->data(Qt::UserRole).toString();
            names << list->item(row)->text();
        }
        EXPECT_EQ(held, shown);
        EXPECT_EQ(c.listed, names);
    }
}

// A library item whose picture or model the author had already added with
// "+" is that author's medium: armed and abandoned, it stays in the document
// and in its list, with the name it was added under.
TEST(MediaView, AbandonedLibraryItemKeepsTheSameMediumAddedBefore) {
    struct Case {
        const char *name;
        int group;
        std::function<QStringList(Panel &)> files;
        std::function<QListWidget *(MediaView *)> library, list;
        int tool;
    } cases[] = {
        {"picture", 1, [](Panel &p) { return QStringList{p.file("mine.png", pngBytes(Qt::blue))}; },
         [](MediaView *v) { return v->media2dLibraryList(); }, [](MediaView *v) { return v->media2dList(); }, 99},
        {"model", 2,
         [](Panel &p) {
             p.file("mine/preview.png", pngBytes(Qt::yellow));
             return QStringList{p.file("mine/mine.3ds", triangleModel())};
         },
         [](MediaView *v) { return v->media3dLibraryList(); }, [](MediaView *v) { return v->media3dList(); }, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        ASSERT_EQ(1, p.view->addMediaFiles(c.files(p)));
        QListWidget *list = c.list(p.view);
        ASSERT_EQ(1, list->count());
        const QString key = list->item(0)->data(Qt::UserRole).toString();
        p.click(c.library(p.view), 0);
        ASSERT_EQ(c.tool, p.tool());
        ASSERT_EQ(key, p.view->selection().key) << "the library file holds the same medium";
        p.document.setPointerTool();
        EXPECT_EQ(1, p.mediaCount(c.group));
        EXPECT_EQ(1, list->count());
        if (list->count() != 1) continue;
        EXPECT_EQ(key, list->item(0)->data(Qt::UserRole).toString());
        EXPECT_TRUE(list->item(0)->text().startsWith(QLatin1String("mine.")));
    }
}

// The armed library picture, shown in the document list by a refill (a file
// added meanwhile) and chosen there, is placed with its picture: choosing it
// must not release it from the document first.
TEST(MediaView, ArmedLibraryImageChosenInTheDocumentListIsPlacedWithIt) {
    Panel p;
    p.click(p.view->media2dLibraryList(), 0);
    const QString armed = p.view->selection().key;
    ASSERT_TRUE(p.view->selection().fromLibrary);
    ASSERT_EQ(1, p.view->addMediaFiles({p.file("other.png", pngBytes(Qt::red))}));
    QListWidget *list = p.view->media2dList();
    int row = -1;
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->data(Qt::UserRole).toString() == armed) row = r;
    ASSERT_GE(row, 0);
    p.click(list, row);
    ASSERT_EQ(99, p.tool());
    p.place();
    EXPECT_EQ(1, get_media_type(p.core(), armed.toLatin1().constData()));
    EXPECT_FALSE(p.document.isMediaUnused(1, 1, armed));
    p.document.setPointerTool();
    EXPECT_EQ(2, p.mediaCount(1));
    EXPECT_EQ(2, list->count());
}

// Random sessions of the panel (seeds 31400000 on): library and document
// items chosen, placed, abandoned, removed and added, objects selected,
// deleted, copied and pasted, undo and redo, reloads. After every step each
// medium an object shows is in the document, and each document list shows
// exactly the media of its group, but the armed library item that no object
// shows yet.
TEST(MediaView, RandomSessionsKeepEveryShownMediumAndTheListsTrue) {
    const int firstSeed = 31400000, seeds = 30, steps = 60;
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        SCOPED_TRACE(seed);
        Panel p;
        std::srand(unsigned(seed));
        const QStringList files = {p.file("x.png", pngBytes(Qt::red)), p.file("y.png", pngBytes(Qt::green)),
                                   p.file("m.3ds", triangleModel())};
        auto clickSome = [&p](QListWidget *list) {
            if (list->count() > 0) p.click(list, std::rand() % list->count());
        };
        for (int step = 0; step < steps; ++step) {
            const int op = std::rand() % 19;
            SCOPED_TRACE(testing::Message() << "step " << step << ", operation " << op);
            switch (op) {
            case 0: p.view->tabs()->setCurrentIndex(0); clickSome(p.view->media2dLibraryList()); break;
            case 1: p.view->tabs()->setCurrentIndex(1); clickSome(p.view->media3dLibraryList()); break;
            case 2: p.view->tabs()->setCurrentIndex(0); clickSome(p.view->media2dList()); break;
            case 3: p.view->tabs()->setCurrentIndex(1); clickSome(p.view->media3dList()); break;
            case 4:
            case 5: {
                const int x = 100 + std::rand() % 400, y = 100 + std::rand() % 300;
                p.document.mousePress(0, x, y);
                p.document.mouseRelease(0, x, y);
                p.document.processChanges();
                break;
            }
            case 6: p.document.setPointerTool(); break;
            case 7:
                p.document.setPointerTool();
                select_all(p.core());
                delete_selection(p.core());
                p.document.processChanges();
                break;
            case 8: p.document.undo(); p.document.processChanges(); break;
            case 9: p.document.redo(); p.document.processChanges(); break;
            case 10:
                if (p.button("removeButton")->isEnabled()) p.view->on_removeButton_clicked();
                break;
            case 11: p.view->addMediaFiles({files.value(std::rand() % files.size())}); break;
            case 12:
                p.document.setPointerTool();
                select_all(p.core());
                p.document.processChanges();
                break;
            case 13: {
                int length = 0;
                char *text = nullptr;
                ASSERT_EQ(1, save_document_xml(p.core(), &length, &text, 0, 0, 0));
                const QByteArray xml(text, length);
                core_free(text);
                ASSERT_TRUE(p.document.finishLoading(xml.size(), xml.constData(), false));
                p.document.processChanges();
                break;
            }
            case 14: p.view->tabs()->setCurrentIndex(std::rand() % 2); break;
            case 15: p.document.resetTool(); p.document.processChanges(); break;
            case 16:
                p.document.setPointerTool();
                select_all(p.core());
                copy_selection(p.core());
                p.document.processChanges();
                break;
            default:
                p.document.setPointerTool();
                if (op == 17) paste_clipboard(p.core());
                else paste_clipboard_dynamic(p.core());
                p.document.processChanges();
                break;
            }
            for (FigureObject *o = p.core()->figure->objects->first; o; o = o->next) {
                if (is_tool_made(o)) continue;
                const MediaData *image = get_media_object_data(o);
                if (image && image->file_name) {
                    ASSERT_EQ(1, get_media_type(p.core(), image->file_name));
                }
                const Model3Data *model = get_model3_data(o);
                if (model && model->media_key) {
                    ASSERT_EQ(2, get_media_type(p.core(), model->media_key));
                }
            }
            const MediaSelection armed = p.view->selection();
            for (int group : {1, 2}) {
                QListWidget *list = group == 1 ? p.view->media2dList() : p.view->media3dList();
                QStringList shown, held;
                for (int row = 0; row < list->count(); ++row) shown << list->item(row)->data(Qt::UserRole).toString();
                for (int i = 0; i < p.mediaCount(group); ++i)
                    held << QString::fromLatin1(get_media_key(p.core(), 0, group, i));
                for (const QString &key : shown) ASSERT_TRUE(held.contains(key)) << "group " << group;
                for (const QString &key : held)
                    if (!(armed.fromLibrary && armed.key == key)) {
                        ASSERT_TRUE(shown.contains(key)) << "group " << group;
                    }
            }
        }
    }
}
