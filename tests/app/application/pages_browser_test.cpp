// The pages browser in the creator and the player: labels, the combo box,
// the buttons' states, background editing, keys, and a page's entry script
// run once when the combo box turns to it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <random>

#include "app/application.h"
#include "app/application/ui_test_support.h"
#include "app/document.h"
#include "app/main_window.h"
#include "app/pages_browser.h"
#include "panels/properties_view.h"
#include "core/document/core_document.h"
#include "core/document/document_settings.h"
#include "core/document/pages.h"
#include "core/model/figure.h"
#include "core/model/text_editing.h"
#include "core/objects/calculator_object.h"

using namespace ui_test;

namespace {
const int CREATOR = 0x00;
const int PLAYER = 0x01;

// Counts the addresses the host opens.
class UrlCounter : public QObject {
    Q_OBJECT
public:
    UrlCounter() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlCounter() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QStringList opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url.toString(); }
};

// A document of `count` pages; page 7 opens an address on entry.
QString writePagesFile(const QTemporaryDir &folder, int count, bool browserInPlayer = true) {
    Document document(0, nullptr);
    while (get_page_count(document.coreDocument()) < count) document.insertPage();
    document.gotoPage(7);
    EXPECT_TRUE(document.setPageAction(QStringLiteral("onEnter(open_url(\"http://example.org/seven\"));")));
    set_document_pages_browser(document.coreDocument(), browserInPlayer ? 1 : 0);
    const QString path = folder.filePath(QStringLiteral("pages.rida"));
    EXPECT_TRUE(document.writeFile(&path, nullptr));
    return path;
}

int pageOf(MainWindow &window) { return get_current_page_number(window.document()->coreDocument()); }
}  // namespace

TEST(PagesBrowser, TwelvePagesInThePlayerAndTheCreator) {
    QTemporaryDir folder;
    UrlCounter urls;
    const QString path = writePagesFile(folder, 12);
    MainWindow player(PLAYER, QString());
    ASSERT_TRUE(player.document()->loadFile(path, 0));
    player.document()->gotoPage(3);
    PagesBrowser *browser = player.pagesBrowser();
    EXPECT_FALSE(browser->isHidden()) << "the document asks for the browser in the player";
    EXPECT_TRUE(browser->comboBox()->isHidden());
    EXPECT_EQ(browser->label()->text(), QStringLiteral("3/12"));

    // A creator window opened with the file, as the program opens one.
    ASSERT_TRUE(Application::instance()->createMainWindow(CREATOR, path));
    MainWindow *creator = Application::instance()->windows().last();
    PagesBrowser *combo = creator->pagesBrowser();
    ASSERT_EQ(combo->comboBox()->count(), 12);
    EXPECT_EQ(combo->comboBox()->currentText(), QStringLiteral("1"));
    creator->document()->gotoPage(3);
    ASSERT_EQ(combo->comboBox()->count(), 12);
    EXPECT_EQ(combo->comboBox()->currentText(), QStringLiteral("3"));
    EXPECT_EQ(combo->comboBox()->minimumContentsLength(), 2);
    EXPECT_EQ(combo->label()->text(), QStringLiteral("/12"));
    EXPECT_TRUE(urls.opened.isEmpty());

    // The combo box turns to page 7, whose entry script runs once.
    combo->comboBox()->setCurrentIndex(6);
    EXPECT_EQ(get_current_page_number(creator->document()->coreDocument()), 7);
    EXPECT_EQ(urls.opened, QStringList{QStringLiteral("http://example.org/seven")});
    EXPECT_EQ(combo->comboBox()->currentIndex(), 6);
    // Refilling after a page change turns no page: next goes to 8 and stays.
    combo->rightButton()->click();
    EXPECT_EQ(get_current_page_number(creator->document()->coreDocument()), 8);
    EXPECT_EQ(combo->comboBox()->currentText(), QStringLiteral("8"));
    EXPECT_EQ(urls.opened.size(), 1);
    EXPECT_TRUE(combo->leftButton()->isEnabled());
    EXPECT_TRUE(combo->rightButton()->isEnabled());
    EXPECT_TRUE(combo->leftButton()->isVisible());
    saveWidget(combo, QStringLiteral("pages_browser_creator.png"));
    creator->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PagesBrowser, ButtonsAtTheEndsAndWhileTheBackgroundIsEdited) {
    MainWindow window(CREATOR, QString());
    Document *document = window.document();
    PagesBrowser *browser = window.pagesBrowser();
    document->gotoPage(1);
    EXPECT_FALSE(browser->leftButton()->isEnabled());
    const int count = get_page_count(document->coreDocument());
    ASSERT_GE(count, 1);
    while (get_page_count(document->coreDocument()) < 3) document->insertPage();
    EXPECT_EQ(browser->comboBox()->count(), get_page_count(document->coreDocument()));
    EXPECT_EQ(browser->comboBox()->minimumContentsLength(), 1);
    while (get_page_count(document->coreDocument()) > 3) document->removePage();
    document->gotoPage(1);
    EXPECT_FALSE(browser->leftButton()->isEnabled());
    EXPECT_TRUE(browser->rightButton()->isEnabled());
    document->gotoPage(2);
    EXPECT_TRUE(browser->leftButton()->isEnabled());
    EXPECT_TRUE(browser->rightButton()->isEnabled());
    document->gotoPage(3);
    EXPECT_TRUE(browser->leftButton()->isEnabled());
    EXPECT_FALSE(browser->rightButton()->isEnabled());
    document->gotoPage(2);
    // Editing the background: nothing may turn the page, the combo box included.
    document->editBackground(true);
    ASSERT_EQ(is_background_editing(document->coreDocument()), 1);
    EXPECT_FALSE(browser->leftButton()->isEnabled());
    EXPECT_FALSE(browser->rightButton()->isEnabled());
    EXPECT_FALSE(browser->label()->isEnabled());
    EXPECT_FALSE(browser->comboBox()->isEnabled());
    document->editBackground(false);
    EXPECT_TRUE(browser->comboBox()->isEnabled());
    EXPECT_TRUE(browser->label()->isEnabled());
    EXPECT_TRUE(browser->leftButton()->isEnabled());
}

TEST(PagesBrowser, PageKeysAndClicksInTheActiveWindow) {
    QTemporaryDir folder;
    UrlCounter urls;
    const QString path = writePagesFile(folder, 12);
    MainWindow window(PLAYER, QString());
    ASSERT_TRUE(window.document()->loadFile(path, 0));
    window.show();
    focus(&window);
    PagesBrowser *browser = window.pagesBrowser();
    QTest::keyClick(&window, Qt::Key_PageDown);
    EXPECT_EQ(pageOf(window), 2);
    EXPECT_EQ(browser->label()->text(), QStringLiteral("2/12"));
    QTest::keyClick(&window, Qt::Key_PageUp);
    EXPECT_EQ(pageOf(window), 1);
    for (int i = 0; i < 6; ++i) QTest::mouseClick(browser->rightButton(), Qt::LeftButton);
    EXPECT_EQ(pageOf(window), 7);
    EXPECT_EQ(urls.opened.size(), 1) << "entering page 7 by the button runs its script";
    QTest::mouseClick(browser->leftButton(), Qt::LeftButton);
    EXPECT_EQ(browser->label()->text(), QStringLiteral("6/12"));
    saveWidget(browser, QStringLiteral("pages_browser_player.png"));
}

TEST(PagesBrowser, ThePlayerHidesItWhenTheDocumentSaysSo) {
    QTemporaryDir folder;
    const QString path = writePagesFile(folder, 12, false);
    MainWindow window(PLAYER, QString());
    ASSERT_TRUE(window.document()->loadFile(path, 0));
    EXPECT_TRUE(window.pagesBrowser()->isHidden());
}

#include "pages_browser_test.moc"

// The list of a long document's page numbers shows at most 20 of them and
// scrolls, whatever the style would do with a combo box's list.
TEST(PagesBrowser, TheListOfManyPagesShowsTwentyAndScrolls) {
    MainWindow window(CREATOR, QString());
    Document *document = window.document();
    while (get_page_count(document->coreDocument()) < 60) document->insertPage();
    document->gotoPage(30);
    window.show();
    focus(&window);
    QComboBox *combo = window.pagesBrowser()->comboBox();
    ASSERT_EQ(combo->count(), 60);
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(list->isVisible());
    const int row = list->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    EXPECT_LE(list->viewport()->height(), 20 * row) << "at most 20 page numbers at once";
    EXPECT_GE(list->viewport()->height(), 10 * row);
    EXPECT_TRUE(list->verticalScrollBar()->maximum() > 0) << "the others by scrolling";
    EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << list->verticalScrollBarPolicy();
    combo->hidePopup();
    EXPECT_EQ(get_current_page_number(document->coreDocument()), 30) << "looking turns no page";
}

// A page chosen in the list leaves the keyboard with the list; the pointer
// moved onto the page brings the keys back to it. Left with the list, a digit
// typed for the calculator turned the page (the list jumps to the number
// typed) and never reached the calculator. The in-place editor keeps its keys
// as the pointer crosses the page.
TEST(PagesBrowser, ThePointerOnThePageTakesTheKeysBackFromTheList) {
    QTemporaryDir folder;
    const QString path = writePagesFile(folder, 12);
    MainWindow window(CREATOR, QString());
    Document *document = window.document();
    ASSERT_TRUE(document->loadFile(path, 0));
    window.show();
    focus(&window);
    GraphicView *view = window.pageView();
    QComboBox *combo = window.pagesBrowser()->comboBox();
    combo->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(pageOf(window), 2);
    ASSERT_EQ(QApplication::focusWidget(), combo);

    document->setTool(QStringLiteral("virtual_calculator_tool"), true);
    Figure *figure = get_document_figure(document->coreDocument());
    ASSERT_NE(nullptr, figure->calculator_object);
    const QPoint inside = view->rect().center();
    for (const QPoint &at : {inside, inside + QPoint(12, 7)}) {
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    EXPECT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
    EXPECT_EQ(pageOf(window), 2) << "a digit typed over the page turns no page";
    EXPECT_EQ(0, is_calculator_cleared(figure->calculator_object)) << "the digit reaches the calculator";

    document->setTool(QStringLiteral("text_tool"), true);
    clickPage(view, 300, 300);
    QWidget *editor = window.textEditor();
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(1, is_text_editing(figure));
    editor->setFocus();
    ASSERT_TRUE(waitFor([editor] { return editor->hasFocus(); }));
    for (const QPoint &at : {inside + QPoint(40, 40), inside + QPoint(-30, 60)}) {
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    EXPECT_TRUE(editor->hasFocus()) << "the text being typed keeps the keys";
    QTest::keyClick(editor, Qt::Key_Escape);

    // A comment typed in the properties window keeps the keys too, though the
    // pointer crosses the page of the window it belongs to.
    document->setTool(QStringLiteral("point_tool"), true);
    clickPage(view, 400, 200);
    document->setPointerTool();
    select_all(document->coreDocument());
    document->processChanges();
    auto *properties = qobject_cast<PropertiesView *>(view->propertiesWindow());
    ASSERT_NE(nullptr, properties);
    ASSERT_TRUE(properties->updateFromSelection());
    properties->show();
    focus(properties);
    properties->commentEdit()->setFocus();
    ASSERT_TRUE(waitFor([properties] { return properties->commentEdit()->hasFocus(); }));
    for (const QPoint &at : {inside + QPoint(-50, 20), inside + QPoint(20, -40)}) {
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    EXPECT_TRUE(properties->commentEdit()->hasFocus()) << "the comment being typed keeps the keys";
}

// Random page edits, turns, background editing, undo and redo: after each,
// the combo box lists every page with the current one chosen, and the
// buttons and the combo box are enabled as the document's page allows.
TEST(PagesBrowser, FollowsPageEditsUndoAndRedo) {
    MainWindow window(CREATOR, QString());
    Document *document = window.document();
    CoreDocument *core = document->coreDocument();
    PagesBrowser *browser = window.pagesBrowser();
    QComboBox *combo = browser->comboBox();
    std::mt19937 random(30400000);
    for (int step = 0; step < 300; ++step) {
        const int kind = int(random() % 9);
        switch (kind) {
        case 0: document->insertPage(); break;
        case 1: document->duplicatePage(); break;
        case 2: document->removePage(); break;
        case 3: document->movePageLeft(); break;
        case 4: document->movePageRight(); break;
        case 5: document->undo(); break;
        case 6: document->redo(); break;
        case 7: combo->setCurrentIndex(int(random() % unsigned(combo->count()))); break;
        default: document->editBackground(is_background_editing(core) != 1); break;
        }
        SCOPED_TRACE(QStringLiteral("step %1, kind %2").arg(step).arg(kind).toStdString());
        const int count = get_page_count(core);
        ASSERT_EQ(combo->count(), count);
        ASSERT_EQ(combo->currentIndex(), get_current_page_number(core) - 1);
        ASSERT_EQ(browser->label()->text(), QStringLiteral("/%1").arg(count));
        const bool editing = is_background_editing(core) == 1;
        ASSERT_EQ(combo->isEnabled(), !editing);
        ASSERT_EQ(browser->leftButton()->isEnabled(), !editing && has_previous_page(core) == 1);
        ASSERT_EQ(browser->rightButton()->isEnabled(), !editing && has_next_page(core) == 1);
    }
}
