// The properties window over a real Document: what it shows for a selection,
// the walk up the construction and back, the state boxes and the comment,
// the page highlight, and the keys and tool changes that hide it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include "app/application/application_fixture.h"
#include "app/document.h"
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_writer.h"
#include "core/document/undo_history.h"
#include "core/document/listed_objects.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/graph/object_queries.h"
#include "panels/properties_view.h"

namespace {

class PropertiesViewTest : public ::testing::Test {
protected:
    Document document{0, nullptr};
    PropertiesView view{&document};
    Figure *figure() { return get_document_figure(document.coreDocument()); }
    ObjectList *list() { return figure()->objects; }
    FigureObject *add(FigureObject *object) {
        EXPECT_NE(object, nullptr);
        init_object_runtime(object, figure());
        object_id(list(), object);
        return object;
    }
    void selectOnly(FigureObject *object) {
        for (FigureObject *o = list()->first; o; o = o->next) set_object_selected(figure(), o, 0);
        set_object_selected(figure(), object, 1);
    }
    // The texts of the tree: top-level entries, each followed by its children
    // indented by two blanks.
    QStringList entries() {
        QStringList result;
        QTreeWidget *tree = view.tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = tree->topLevelItem(i);
            result << item->text(0);
            for (int c = 0; c < item->childCount(); ++c) result << QStringLiteral("  ") + item->child(c)->text(0);
        }
        return result;
    }
    QString text(const char *key) { return QCoreApplication::translate("Application", key); }
    void doubleClick(QTreeWidgetItem *item) {
        QTreeWidget *tree = view.tree();
        const QPoint at = tree->visualItemRect(item).center();
        // A real double click: a press and release, then the second press and
        // its release (a double-click event alone leaves the button held for
        // the rest of the run).
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QTreeWidgetItem *child(int top, int index) { return view.tree()->topLevelItem(top)->child(index); }
    void showView() {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
};

}  // namespace

TEST_F(PropertiesViewTest, NothingOrUnrelatedObjectsShowAnEmptyDisabledPanel) {
    FigureObject *a = add(create_free_point(list(), 0, 0));
    FigureObject *b = add(create_free_point(list(), 1, 0));
    for (int selected : {0, 2}) {
        SCOPED_TRACE(selected);
        set_object_selected(figure(), a, selected == 2);
        set_object_selected(figure(), b, selected == 2);
        EXPECT_TRUE(view.updateFromSelection());
        EXPECT_EQ(view.tree()->topLevelItemCount(), 0);
        EXPECT_FALSE(view.tree()->isEnabled());
        for (QCheckBox *box : {view.hiddenBox(), view.lockedMoveBox(), view.animatedBox(), view.lockedEditBox()}) {
            EXPECT_FALSE(box->isEnabled());
            EXPECT_FALSE(box->isChecked());
        }
        EXPECT_FALSE(view.commentEdit()->isEnabled());
        EXPECT_TRUE(view.commentEdit()->toPlainText().isEmpty());
    }
}

TEST_F(PropertiesViewTest, TheConstructionIsWalkedUpByDoubleClickAndBackByDotDot) {
    FigureObject *a = add(create_free_point(list(), 0, 0));
    FigureObject *b = add(create_free_point(list(), 4, 0));
    FigureObject *line = add(create_line_by_two_points(list(), a, b));
    FigureObject *p = add(create_point_on_object(list(), line));
    showView();
    selectOnly(p);
    ASSERT_TRUE(view.updateFromSelection());
    EXPECT_EQ(entries(), (QStringList{text("relation_point_on"), "  " + text("relation_line_by_two_points")}));
    EXPECT_EQ(view.tree()->currentItem(), view.tree()->topLevelItem(0));

    doubleClick(child(0, 0));
    saveScreenshot(&view, QStringLiteral("properties-panel.png"));
    EXPECT_EQ(entries(), (QStringList{"..", text("relation_line_by_two_points"), "  " + text("relation_point_free"),
                                      "  " + text("relation_point_free")}));
    // A double click on the shown object's own entry does nothing.
    doubleClick(view.tree()->topLevelItem(1));
    EXPECT_EQ(view.tree()->topLevelItemCount(), 2);

    doubleClick(view.tree()->topLevelItem(0));
    EXPECT_EQ(entries(), (QStringList{text("relation_point_on"), "  " + text("relation_line_by_two_points")}));
}

// A labelled parent lists two ids (the object and its label); it opens all
// the same.
TEST_F(PropertiesViewTest, ALabelledParentOpensAndANumberShowsOnlyWithItsLabel) {
    FigureObject *a = add(create_free_point(list(), 0, 0));
    FigureObject *b = add(create_free_point(list(), 4, 0));
    FigureObject *segment = add(create_segment(list(), a, b));
    add(create_glued_text(list(), &a, 1));
    FigureObject *number = add(create_free_number(list(), 2));
    FigureObject *circle = add(create_compass_circle_by_number(list(), number, b));
    showView();

    selectOnly(circle);
    ASSERT_TRUE(view.updateFromSelection());
    EXPECT_EQ(entries().size(), 2) << entries().join(QLatin1Char('|')).toStdString();   // the centre only

    add(create_glued_text(list(), &number, 1));
    selectOnly(circle);
    ASSERT_TRUE(view.updateFromSelection());
    EXPECT_EQ(entries().size(), 3) << entries().join(QLatin1Char('|')).toStdString();   // and the number

    selectOnly(segment);
    ASSERT_TRUE(view.updateFromSelection());
    ASSERT_EQ(view.tree()->topLevelItem(0)->childCount(), 2);
    doubleClick(child(0, 0));   // A, which has a label
    EXPECT_EQ(entries(), (QStringList{"..", text("relation_point_free")}));
}

TEST_F(PropertiesViewTest, StatesAndCommentFollowTheChosenEntry) {
    FigureObject *a = add(create_free_point(list(), 0, 0));
    showView();
    selectOnly(a);
    ASSERT_TRUE(view.updateFromSelection());
    EXPECT_TRUE(view.hiddenBox()->isEnabled());
    EXPECT_FALSE(view.hiddenBox()->isChecked());

    QTest::mouseClick(view.hiddenBox(), Qt::LeftButton);
    EXPECT_TRUE(is_object_hidden(figure(), a));
    EXPECT_TRUE(view.hiddenBox()->isChecked());
    QTest::mouseClick(view.hiddenBox(), Qt::LeftButton);
    EXPECT_FALSE(is_object_hidden(figure(), a));
    EXPECT_TRUE(is_object_selected(figure(), a));   // shown again and selected

    QTest::mouseClick(view.lockedMoveBox(), Qt::LeftButton);
    int values = 0, applicable = 0;
    int id = a->id;
    ASSERT_EQ(1, list_objects_by_id(document.coreDocument(), 1, &id));
    ASSERT_TRUE(document.listedObjectStates(0, &values, &applicable));
    EXPECT_TRUE(values & 8);

    // Typing stores the comment at each change; refilling the box does not.
    ASSERT_TRUE(view.commentEdit()->isEnabled());
    view.commentEdit()->setFocus();
    QTest::keyClicks(view.commentEdit(), QStringLiteral("a<b"));
    bool has = false;
    QString comment;
    ASSERT_EQ(1, list_objects_by_id(document.coreDocument(), 1, &id));
    ASSERT_TRUE(document.listedObjectComment(0, &has, &comment));
    EXPECT_EQ(comment, QStringLiteral("a<b"));
    ASSERT_TRUE(view.updateFromSelection());
    EXPECT_EQ(view.commentEdit()->toPlainText(), QStringLiteral("a<b"));
}

// The comment box's own undo and redo belong to the object it was typed for:
// once another object is shown they take back nothing, even when both
// comments read alike (empty), and neither comment changes.
TEST_F(PropertiesViewTest, AnUndoInTheCommentBoxDoesNotReachAnotherObject) {
    FigureObject *a = add(create_free_point(list(), 0, 0));
    FigureObject *b = add(create_free_point(list(), 4, 0));
    FigureObject *line = add(create_line_by_two_points(list(), a, b));
    FigureObject *p = add(create_point_on_object(list(), line));
    const QKeySequence keys[] = {QKeySequence::Undo, QKeySequence::Redo};
    for (const QKeySequence &key : keys) {
        SCOPED_TRACE(key.toString().toStdString());
        showView();
        selectOnly(p);
        ASSERT_TRUE(view.updateFromSelection());
        view.commentEdit()->setFocus();
        QTest::keyClicks(view.commentEdit(), QStringLiteral("x"));
        QTest::keyClick(view.commentEdit(), Qt::Key_Backspace);
        if (key == QKeySequence::Redo) {
            // Something to redo in the box: "x" taken back by its own undo.
            QTest::keyClicks(view.commentEdit(), QStringLiteral("x"));
            QTest::keySequence(view.commentEdit(), QKeySequence::Undo);
        }
        EXPECT_EQ(p->comment, nullptr) << (p->comment ? p->comment : "");
        view.tree()->setCurrentItem(child(0, 0));   // the line, without a comment
        ASSERT_TRUE(view.commentEdit()->isEnabled());
        view.commentEdit()->setFocus();
        QTest::keySequence(view.commentEdit(), key);
        EXPECT_TRUE(view.commentEdit()->toPlainText().isEmpty());
        EXPECT_EQ(line->comment, nullptr) << (line->comment ? line->comment : "");
        EXPECT_EQ(p->comment, nullptr) << (p->comment ? p->comment : "");
        view.hide();
    }
}

// French typography puts non-breaking spaces before ":" and inside numbers
// with units: a key typed into a comment that holds them, or typing one,
// must not turn them into plain spaces.
TEST_F(PropertiesViewTest, CommentsKeepTheirNonBreakingSpaces) {
    FigureObject *a = add(create_free_point(list(), 0, 0));
    ASSERT_EQ(1, set_object_comment(a, "Longueur\xC2\xA0: 5\xE2\x80\xAF" "cm"));
    showView();
    selectOnly(a);
    ASSERT_TRUE(view.updateFromSelection());
    const QString stored = QString::fromUtf8("Longueur\xC2\xA0: 5\xE2\x80\xAF" "cm");
    EXPECT_EQ(view.commentEdit()->document()->toRawText(), stored);
    view.commentEdit()->setFocus();
    view.commentEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(view.commentEdit(), QStringLiteral("s"));
    QTest::sendKeyEvent(QTest::Click, view.commentEdit(), Qt::Key_unknown, QString(QChar(0xA0)), Qt::NoModifier);
    QTest::keyClicks(view.commentEdit(), QStringLiteral("!"));
    bool has = false;
    QString comment;
    int id = a->id;
    ASSERT_EQ(1, list_objects_by_id(document.coreDocument(), 1, &id));
    ASSERT_TRUE(document.listedObjectComment(0, &has, &comment));
    EXPECT_EQ(comment, stored + QStringLiteral("s") + QChar(0xA0) + QStringLiteral("!"));
}

TEST_F(PropertiesViewTest, TheHighlightFollowsTheCurrentEntryAndGoesWithTheWindow) {
    FigureObject *a = add(create_free_point(list(), 0, 0));
    FigureObject *b = add(create_free_point(list(), 4, 0));
    FigureObject *line = add(create_line_by_two_points(list(), a, b));
    FigureObject *p = add(create_point_on_object(list(), line));
    showView();
    selectOnly(p);
    ASSERT_TRUE(view.updateFromSelection());
    EXPECT_TRUE(is_object_highlighted(figure(), p));
    view.tree()->setFocus();
    QTest::keyClick(view.tree(), Qt::Key_Down);   // arrows move the highlight
    EXPECT_EQ(view.tree()->currentItem(), child(0, 0));
    EXPECT_FALSE(is_object_highlighted(figure(), p));
    EXPECT_TRUE(is_object_highlighted(figure(), line));
    QTest::keyClick(view.tree(), Qt::Key_Return);   // Return descends, once
    EXPECT_EQ(entries().first(), QStringLiteral(".."));
    EXPECT_EQ(view.tree()->topLevelItem(1)->text(0), text("relation_line_by_two_points"));
    QTest::keyClick(view.tree(), Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(is_object_highlighted(figure(), line));
}

// An entry stands for its object and the label that shows it on the page:
// both are marked while the entry is current, and both let go after. A number
// is seen only through its label.
TEST_F(PropertiesViewTest, AnEntryMarksItsLabelToo) {
    FigureObject *a = add(create_free_point(list(), 0, 0));
    FigureObject *b = add(create_free_point(list(), 4, 0));
    FigureObject *labelA = add(create_glued_text(list(), &a, 1));
    FigureObject *segment = add(create_segment(list(), a, b));
    FigureObject *number = add(create_free_number(list(), 2.5));
    FigureObject *labelN = add(create_glued_text(list(), &number, 1));
    auto marked = [this](FigureObject *o) { return is_object_selected(figure(), o) && is_object_highlighted(figure(), o); };
    auto unmarked = [this](FigureObject *o) {
        return !is_object_selected(figure(), o) && !is_object_highlighted(figure(), o);
    };
    showView();

    selectOnly(segment);
    ASSERT_TRUE(view.updateFromSelection());
    QTreeWidgetItem *entryA = child(0, 0);
    ASSERT_NE(entryA, nullptr);
    ASSERT_EQ(entryA->data(0, Qt::UserRole).value<QVector<int>>(), (QVector<int>{a->id, labelA->id}));
    view.tree()->setCurrentItem(entryA);
    EXPECT_TRUE(marked(a));
    EXPECT_TRUE(marked(labelA));
    EXPECT_TRUE(unmarked(segment));
    view.tree()->setCurrentItem(view.tree()->topLevelItem(0));
    EXPECT_TRUE(marked(segment));
    EXPECT_TRUE(unmarked(a));
    EXPECT_TRUE(unmarked(labelA));

    selectOnly(number);   // a click on its label selects both
    set_object_selected(figure(), labelN, 1);
    ASSERT_TRUE(view.updateFromSelection());
    ASSERT_EQ(entries(), QStringList{text("relation_number_free")});
    EXPECT_TRUE(marked(number));
    EXPECT_TRUE(marked(labelN));
    view.hide();
    EXPECT_FALSE(is_object_highlighted(figure(), labelN));
}

TEST_F(PropertiesViewTest, AnotherToolHidesTheWindow) {
    FigureObject *a = add(create_free_point(list(), 0, 0));
    showView();
    selectOnly(a);
    ASSERT_TRUE(view.updateFromSelection());
    document.setTool(QStringLiteral("segment_tool"), true);
    EXPECT_FALSE(view.isVisible());
}

// A number is shown by its label: its own hidden state changes nothing on the
// page and never reads back as on, so the box that would set it is closed.
TEST_F(PropertiesViewTest, NumbersHaveNoHiddenBox) {
    FigureObject *a = add(create_free_point(list(), 0, 0));
    FigureObject *b = add(create_free_point(list(), 3, 0));
    FigureObject *numbers[] = {add(create_free_number(list(), 2.5)), add(create_distance_number(list(), a, b)),
                               add(create_expression(list(), "1+2"))};
    showView();
    for (FigureObject *number : numbers) {
        SCOPED_TRACE(number->id);
        selectOnly(number);
        ASSERT_TRUE(view.updateFromSelection());
        EXPECT_FALSE(view.hiddenBox()->isEnabled());
        EXPECT_FALSE(view.hiddenBox()->isChecked());
        QTest::mouseClick(view.hiddenBox(), Qt::LeftButton);
        EXPECT_FALSE(is_object_hidden(figure(), number));
    }
}

// The window's document replaced (a file opened into the window, a revert)
// while the panel shows an object: the panel lets go of it, so that the boxes
// and the comment do not act on whatever object of the new document has its id.
TEST_F(PropertiesViewTest, AReplacedDocumentIsNotEditedThroughTheOldIds) {
    FigureObject *a = add(create_free_point(list(), 0, 0));
    const int oldId = a->id;
    // The document that replaces it: a point with the same id.
    Document other{0, nullptr};
    Figure *otherFigure = get_document_figure(other.coreDocument());
    FigureObject *b = create_free_point(otherFigure->objects, 2, 2);
    ASSERT_NE(b, nullptr);
    init_object_runtime(b, otherFigure);
    object_id(otherFigure->objects, b);
    int length = 0;
    char *xml = nullptr;
    ASSERT_EQ(1, save_document_xml(other.coreDocument(), &length, &xml, 0, 0, 0));

    showView();
    selectOnly(a);
    ASSERT_TRUE(view.updateFromSelection());
    ASSERT_TRUE(view.commentEdit()->isEnabled());
    ASSERT_TRUE(document.finishLoading(length, xml, false));
    core_free(xml);
    QCoreApplication::processEvents();
    int id = oldId;
    ASSERT_EQ(1, list_objects_by_id(document.coreDocument(), 1, &id)) << "the new document has an object of that id";
    // Whatever the panel shows now, it is not the old object by its old id.
    if (view.isVisible() && view.commentEdit()->isEnabled()) {
        view.commentEdit()->setFocus();
        QTest::keyClicks(view.commentEdit(), QStringLiteral("x"));
    }
    if (view.isVisible() && view.hiddenBox()->isEnabled()) QTest::mouseClick(view.hiddenBox(), Qt::LeftButton);
    bool has = false;
    QString comment;
    ASSERT_EQ(1, list_objects_by_id(document.coreDocument(), 1, &id));
    ASSERT_TRUE(document.listedObjectComment(0, &has, &comment));
    EXPECT_TRUE(comment.isEmpty());
    int values = 0, applicable = 0;
    ASSERT_TRUE(document.listedObjectStates(0, &values, &applicable));
    EXPECT_FALSE(values & 1) << "not hidden through the old id";
    EXPECT_NE(is_document_modified(document.coreDocument()), 1);
}
