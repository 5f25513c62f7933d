// The tokens panel on a real Document: rules and property texts as rows,
// what each change writes under English, German and French desktops (stored
// numbers read in C form, typed ones stored in C form), differing and locked
// selections, the grid, one undo step per change, the keyboard, French, and
// the panel's screenshot.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/application_services.h"
#include "app/document.h"
#include "app/main_window.h"
#include "core/document/core_document.h"
#include "core/document/document_settings.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/model/selection_attributes.h"
#include "core/objects/containers.h"
#include "panels/container_view.h"

namespace {

// Sets the default QLocale for as long as the scope lives. `saved` is built before the constructor
// body runs, so it holds the default from before the change, and the destructor puts that default
// back.
struct LocaleScope {
    QLocale saved;
    explicit LocaleScope(const char *name) { QLocale::setDefault(QLocale(QLatin1String(name))); }
    ~LocaleScope() { QLocale::setDefault(saved); }
};

// Puts a ContainerView in a 260 by 560 host over its own Document, and gives helpers that build
// tokens and containers on the active layer, select them, set and read attributes, and count undo
// steps. A test that needs a locale creates its LocaleScope first and the Panel after it, so the
// view is built under that locale.
struct Panel {
    // Declared before `host`, so members are destroyed in reverse order: the host, and with it the
    // view it owns as a Qt child, goes before the document the view was given.
    Document document{0, nullptr};
    QWidget host;
    ContainerView *view = nullptr;
    // Filled by get_active_layer in the constructor; add() puts every object on this layer.
    int layer = 0;

    // The host is shown, exposed and made the active window before any key click or tooltip check
    // runs. If exposure fails, the EXPECT records a failure but construction carries on.
    Panel() {
        host.resize(260, 560);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ContainerView(&host, &document);
        layout->addWidget(view);
        get_active_layer(figure(), &layer);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
        QApplication::setActiveWindow(&host);
        document.setActive(true);
    }
    CoreDocument *core() { return document.coreDocument(); }
    Figure *figure() { return core()->figure; }
    // Finds a child of the view by object name. When the name is missing, it records a failure
    // that carries the name and still returns the null pointer.
    template <typename T = QWidget>
    T *w(const char *name) {
        T *found = view->findChild<T *>(QLatin1String(name));
        EXPECT_NE(nullptr, found) << name;
        return found;
    }
    // Every object goes through the same sequence before the panel can see it: runtime set up on
    // the figure, placed on the layer, draw order invalidated, then evaluated.
    FigureObject *add(FigureObject *object) {
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure());
        add_object_layer(object, layer);
        invalidate_layer_draw_order(figure());
        evaluate_object(object);
        return object;
    }
    // A token: a free point with a glued label.
    FigureObject *token(double x, const char *text = nullptr) {
        FigureObject *point = add(create_free_point(figure()->objects, x, 0));
        add(create_glued_text(figure()->objects, &point, 1));
        if (text) give({point}, 12, text);
        return point;
    }
    // The default rules accept every class. A null `rules` sets no attribute 13 at all, while an
    // empty string is still given. Like token(), this changes the selection.
    FigureObject *container(const char *rules = "accept=\"*\"") {
        FigureObject *box = add(create_container(figure()->objects));
        if (rules) give({box}, 13, rules);
        return box;
    }
    // Replaces the whole selection with `objects`; an empty vector leaves nothing selected.
    // processChanges is called last so the view refreshes from the new selection.
    void select(std::vector<FigureObject *> objects) {
        clear_selection(core());
        for (FigureObject *o : objects) set_object_selected(figure(), o, 1);
        core()->changes |= 0x100;
        document.processChanges();
    }
    // Collects the selection's attributes before setting one, so the new text goes to the objects
    // just selected. processChanges runs afterwards so the view and the undo history take in the
    // change.
    void give(std::vector<FigureObject *> objects, int id, const char *text) {
        select(objects);
        collect_selection_attributes(core(), 0, 1);
        AttributeValue value = {};
        value.id = id;
        value.type = ATTRIBUTE_TEXT;
        value.text = const_cast<char *>(text);
        set_current_attribute(core(), &value, 0);
        document.processChanges();
    }
    // Reselects `objects` and reads one attribute of that selection. When the value carries text,
    // the caller owns it; text() releases it with release_block.
    AttributeValue read(std::vector<FigureObject *> objects, int id) {
        select(objects);
        collect_selection_attributes(core(), 0, 1);
        AttributeValue value = {};
        value.id = id;
        get_current_attribute(core(), &value);
        return value;
    }
    // Selects `object` as a side effect. No text yields an empty QString, which is how "everything
    // removed" compares equal to "".
    QString text(FigureObject *object, int id) {
        AttributeValue value = read({object}, id);
        QString out = value.text ? QString::fromUtf8(value.text) : QString();
        release_block(value.text);
        return out;
    }
    // Counts the undo stack by following `next` from its head; with no undo history the count is
    // 0.
    int undoSteps() {
        int steps = 0;
        for (const UndoStep *step = core()->undo_history ? core()->undo_history->undo_stack : nullptr; step;
             step = step->next)
            ++steps;
        return steps;
    }
    void click(const char *button) { QTest::mouseClick(w<QToolButton>(button), Qt::LeftButton); }
    // Sets the combo's edit text directly, so no key events are sent.
    void type(const char *combo, const QString &text) { w<QComboBox>(combo)->setEditText(text); }
    // setText bypasses the key-by-key validator. RefusedKeysAndLimitsSayWhy relies on this to get
    // "abc" into the limit field so the refusal happens at the add.
    void typeField(const char *field, const QString &text) { w<QLineEdit>(field)->setText(text); }
};

// Renders each top-level row as "first|second", with an empty second part when the tree has a
// single column; a class with limit 2 comes out as "a|2".
QStringList rows(QTreeWidget *tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        out << row->text(0) + QLatin1Char('|') + (row->columnCount() > 1 ? row->text(1) : QString());
    }
    return out;
}

QStringList items(QListWidget *list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

// Each rules text gets a new container in one shared panel, selected alone. In the second case,
// accept a,b with limit a[2],*[5] gives a row "a|2", a row "b|" and the total as "|(all) <= 5".
TEST(ContainerView, RulesShowAsRows) {
    struct Case {
        const char *rules;
        QStringList rows;
    };
    // Asserting the English text here means expectations built from `all` match the literal
    // "(all)" that later tests type into the accept combo.
    const QString all = QApplication::translate("ContainerView", "panel_tokens_all");
    ASSERT_EQ(QStringLiteral("(all)"), all);
    const std::vector<Case> cases = {
        {"accept=\"*\"", {all + "|"}},
        {"accept=\"a,b\",limit=\"a[2],*[5]\"", {"a|2", "b|", "|" + all + " <= 5"}},
        {"accept=\"a,*\",limit=\"*[3]\"", {"a|", all + "|3"}},
        {"accept=\"red\",limit=\"red[x],blue[1]\"", {"red|", "|blue <= 1"}},   // a bad item is ignored
        {"limit=\"a[2]\"", {}},                                              // no accept entry: no rows
        {"accept=\"\"", {}},
    };
    Panel p;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rules);
        FigureObject *box = p.container(c.rules);
        p.select({box});
        EXPECT_EQ(c.rows, rows(p.w<QTreeWidget>("acceptTreeWidget")));
        // Only the enabled state is checked for containers that hold nothing; locked containers
        // are covered in ContainersThatHoldTokensAreShownLocked.
        EXPECT_TRUE(p.w("acceptGroupBox")->isEnabled());
        EXPECT_TRUE(p.w("acceptTreeWidget")->isEnabled());
    }
}

// Class entries land in the list and the other keys become property rows; the label key shows in
// neither. Stored numbers are read in C form and shown in the desktop locale: "1.234" appears as
// "1,234" under German, and 12345678 appears as "1,23457e+07" under French.
TEST(ContainerView, TokenTextsShowAsClassesAndRows) {
    struct Case {
        const char *locale;
        const char *text;
        QStringList classes;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"en_US", "class=\"red\",size=\"3\",label=\"x\"", {"red"}, {"size|3"}},
        {"de_DE", "weight=\"1.234\"", {}, {"weight|1,234"}},          // never 1234
        {"en_US", "weight=\"1,5\"", {}, {"weight|1.5"}},              // one comma is the point
        {"fr_FR", "weight=\"2.5\",big=\"12345678\"", {}, {"weight|2,5", "big|1,23457e+07"}},
        {"en_US", "w=\"1,234.5\",n=\"nan\",i=\"inf\"", {}, {}},       // no group separators, no nan
        {"en_US", "class=\"a,b\",n=\"-0.5\"", {"a", "b"}, {"n|-0.5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        // The scope is opened before the Panel, so each case's view is built under that case's
        // locale.
        LocaleScope scope(c.locale);
        Panel p;
        FigureObject *t = p.token(1, c.text);
        p.select({t});
        EXPECT_TRUE(p.w("classesGroupBox")->isEnabled());
        EXPECT_EQ(c.classes, items(p.w<QListWidget>("classesListWidget")));
        EXPECT_EQ(c.rows, rows(p.w<QTreeWidget>("propertiesTreeWidget")));
    }
}

// Each case creates the object from `start`, then runs its steps in order, each under its own
// locale in a new panel. Whatever text the previous panel left is copied onto a new object there,
// and the text after the last step must equal `written`.
TEST(ContainerView, EachChangeWritesTheWholeTextInCForm) {
    enum Kind { Token, Box };
    struct Step {
        const char *locale;
        std::function<void(Panel &)> act;
    };
    struct Case {
        const char *name;
        Kind kind;
        const char *start;
        std::vector<Step> steps;
        const char *written;
    };
    // Class steps type into the combo and click the button, with no keys sent to the field.
    auto addClass = [](const char *name) { return [=](Panel &p) { p.type("classesComboBox", name); p.click("addClassButton"); }; };
    auto removeClass = [](const char *name) { return [=](Panel &p) { p.type("classesComboBox", name); p.click("removeClassButton"); }; };
    // Sets the value with setText, so the value reaches the add button without going through the
    // key validator.
    auto setProperty = [](const char *name, const char *typed) {
        return [=](Panel &p) { p.type("propertiesComboBox", name); p.typeField("propertyValueEdit", typed); p.click("addPropertyButton"); };
    };
    // Typed key by key, as the validator sees each key.
    auto keyProperty = [](const char *name, const char *typed) {
        return [=](Panel &p) {
            p.type("propertiesComboBox", name);
            p.w<QLineEdit>("propertyValueEdit")->clear();
            QTest::keyClicks(p.w<QLineEdit>("propertyValueEdit"), QLatin1String(typed));
            p.click("addPropertyButton");
        };
    };
    // Removing needs only the name, so the value field is left as it is.
    auto removeProperty = [](const char *name) { return [=](Panel &p) { p.type("propertiesComboBox", name); p.click("removePropertyButton"); }; };
    // An empty limit adds the class with no limit of its own; "then c" shows c joining accept with
    // no entry in limit.
    auto accept = [](const char *name, const char *limit) {
        return [=](Panel &p) { p.type("acceptComboBox", name); p.typeField("limitEdit", limit); p.click("addAcceptButton"); };
    };
    auto refuse = [](const char *name) { return [=](Panel &p) { p.type("acceptComboBox", name); p.click("removeAcceptButton"); }; };
    // Typed values keep their digits and get a C point, as "2,50" becomes "2.50". Stored values
    // are rewritten whenever the whole text is written: "2.50" becomes "2.5" when a class is added
    // under German. "set in place" keeps property a in its first position.
    const std::vector<Case> cases = {
        {"German stored 1.234 stays", Token, "weight=\"1.234\"", {{"de_DE", addClass("a")}}, "class=\"a\",weight=\"1.234\""},
        {"French typed 2,5 then English", Token, "", {{"fr_FR", setProperty("weight", "2,5")}, {"en_US", addClass("a")}},
         "class=\"a\",weight=\"2.5\""},
        {"typed digits kept", Token, "", {{"fr_FR", setProperty("weight", "2,50")}}, "weight=\"2.50\""},
        {"German typed", Token, "", {{"de_DE", setProperty("weight", "-0,75")}}, "weight=\"-0.75\""},
        {"French keys 2.5", Token, "", {{"fr_FR", keyProperty("weight", "2.5")}}, "weight=\"2.5\""},
        {"German keys -0.75", Token, "", {{"de_DE", keyProperty("weight", "-0.75")}}, "weight=\"-0.75\""},
        {"French keys 2,5", Token, "", {{"fr_FR", keyProperty("weight", "2,5")}}, "weight=\"2.5\""},
        {"English keys 2.5", Token, "", {{"en_US", keyProperty("weight", "2.5")}}, "weight=\"2.5\""},
        // Languages whose decimal mark is neither a point nor a comma (the
        // Arabic one, U+066B) take a typed point too, and their own digits.
        {"Arabic keys 2.5", Token, "", {{"ar_EG", keyProperty("weight", "2.5")}}, "weight=\"2.5\""},
        {"Persian typed -0.75", Token, "", {{"fa_IR", setProperty("weight", "-0.75")}}, "weight=\"-0.75\""},
        {"Arabic digits typed", Token, "", {{"ar_EG", setProperty("weight", "\xD9\xA2\xD9\xAB\xD9\xA5")}},
         "weight=\"2.5\""},
        {"group separator refused", Token, "w=\"1\"", {{"en_US", setProperty("weight", "1,234")}}, "w=\"1\""},
        // Shown with six digits, written back with all of them: adding a
        // class must not change what the token weighs.
        {"every digit kept", Token, "pi=\"3.14159265\",big=\"1234567\"", {{"en_US", addClass("a")}},
         "class=\"a\",pi=\"3.14159265\",big=\"1234567\""},
        {"rewritten numbers", Token, "a=\"2.50\",b=\"1e+07\",c=\"0.0001\"", {{"de_DE", addClass("k")}},
         "class=\"k\",a=\"2.5\",b=\"1e+07\",c=\"0.0001\""},
        {"set in place", Token, "a=\"1\",b=\"2\"", {{"en_US", setProperty("a", "7.0")}}, "a=\"7.0\",b=\"2\""},
        {"label dropped", Token, "class=\"red\",size=\"3\",label=\"x\"", {{"en_US", addClass("blue")}},
         "class=\"red,blue\",size=\"3\""},
        {"class twice", Token, "class=\"red\"", {{"en_US", addClass("red")}}, "class=\"red\""},
        {"last class removed", Token, "class=\"red\",n=\"1\"", {{"en_US", removeClass("red")}}, "n=\"1\""},
        {"everything removed", Token, "n=\"1\"", {{"en_US", removeProperty("n")}}, ""},
        {"limit changed", Box, "accept=\"a,b\",limit=\"a[2]\"", {{"en_US", accept("a", "4")}}, "accept=\"a,b\",limit=\"a[4]\""},
        {"then c", Box, "accept=\"a,b\",limit=\"a[2]\"", {{"en_US", accept("a", "4")}, {"en_US", accept("c", "")}},
         "accept=\"a,b,c\",limit=\"a[4]\""},
        {"total limit kept", Box, "accept=\"a,b\",limit=\"a[2],*[5]\"", {{"en_US", accept("c", "")}},
         "accept=\"a,b,c\",limit=\"a[2],*[5]\""},
        {"total limit replaced", Box, "accept=\"a\",limit=\"*[5]\"", {{"en_US", accept("(all)", "3")}},
         "accept=\"a,*\",limit=\"*[3]\""},
        {"all accepted", Box, "accept=\"a\"", {{"en_US", accept("(all)", "")}}, "accept=\"a,*\""},
        // The panel sends accept="", which the core keeps as an empty rule list.
        {"last removed", Box, "accept=\"b\"", {{"en_US", refuse("b")}}, ""},
        {"remove unknown", Box, "accept=\"b\"", {{"en_US", refuse("z")}}, "accept=\"b\""},
        {"remove keeps total", Box, "accept=\"a,b\",limit=\"*[5]\"", {{"en_US", refuse("a")}}, "accept=\"b\",limit=\"*[5]\""},
        // Emptied, the accept list shows no rows; the total it had stays
        // with the class added next, and a class limit gives way to a new one.
        {"total kept past an emptied list", Box, "accept=\"a\",limit=\"*[5]\"",
         {{"en_US", refuse("a")}, {"en_US", accept("b", "")}}, "accept=\"b\",limit=\"*[5]\""},
        {"limits without accept", Box, "limit=\"a[2],*[5]\"", {{"en_US", accept("a", "4")}},
         "accept=\"a\",limit=\"a[4],*[5]\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous panel stays alive while the next one is built, so its text can still be
        // read; assigning `next` to `p` then destroys it.
        std::unique_ptr<Panel> p;
        FigureObject *object = nullptr;
        for (const Step &step : c.steps) {
            // The scope covers both creating the panel and running the step, so the view and the
            // action see the same locale.
            LocaleScope scope(step.locale);
            // A fresh panel per desktop locale, over the same document.
            auto next = std::make_unique<Panel>();
            if (!p) {
                // An empty token start passes nullptr, so no text is set. A container's start is
                // passed as it is.
                object = c.kind == Token ? next->token(1, *c.start ? c.start : nullptr) : next->container(c.start);
            } else {
                // Hand the document over: copy the text the last panel wrote.
                const QByteArray carried = p->text(object, c.kind == Token ? 12 : 13).toUtf8();
                // An empty carried text again means no text on the token, while a container gets
                // the carried text even when it is empty.
                object = c.kind == Token ? next->token(1, carried.isEmpty() ? nullptr : carried.constData())
                                         : next->container(carried.constData());
            }
            p = std::move(next);
            p->select({object});
            step.act(*p);
        }
        // Read back through the last panel: attribute 12 for tokens, 13 for containers.
        EXPECT_EQ(QString::fromUtf8(c.written), p->text(object, c.kind == Token ? 12 : 13));
    }
}

// What a field cannot take is refused with its reason shown at the field,
// and a limit that is no whole number never adds its class without it.
TEST(ContainerView, RefusedKeysAndLimitsSayWhy) {
    // The token is selected when the value field is tried and the container when the limit field
    // is tried, so each field belongs to the object kind it edits.
    Panel p;
    FigureObject *t = p.token(1, "class=\"a\"");
    FigureObject *box = p.container("accept=\"a\"");
    const QString limitReason = QApplication::translate("ContainerView", "panel_tokens_limit_refused");
    const QString valueReason = QApplication::translate("ContainerView", "panel_tokens_value_refused");
    // A text that does not start with the key prefix shows the lookup found a translation.
    EXPECT_FALSE(limitReason.startsWith(QLatin1String("panel_")));
    EXPECT_FALSE(valueReason.startsWith(QLatin1String("panel_")));
    // Each step shows a reason that differs from the one shown before it.
    struct Case {
        const char *name;
        const char *field;
        QString reason;
    } cases[] = {
        {"letters as a limit", "limitEdit", limitReason},
        {"letters as a value", "propertyValueEdit", valueReason},
    };
    // Sends "abc" key by key into the cleared, focused field. Each key is refused, so the field
    // stays empty and the tooltip carries that field's reason.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p.select({c.field == std::string("limitEdit") ? box : t});
        auto *field = p.w<QLineEdit>(c.field);
        field->clear();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("abc"));
        EXPECT_EQ("", field->text().toStdString()) << "refused in the field";
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(c.reason.toStdString(), QToolTip::text().toStdString());
    }

    // A limit put in the field some other way than typing is refused at the
    // add, and the rules stay as they were.
    p.select({box});
    // The combo names a new class, but "abc" reaches the field through setText, so the add itself
    // refuses it.
    p.type("acceptComboBox", "b");
    p.typeField("limitEdit", "abc");
    p.click("addAcceptButton");
    EXPECT_EQ("accept=\"a\"", p.text(box, 13).toStdString());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(limitReason.toStdString(), QToolTip::text().toStdString());
    // A whole number is taken.
    p.select({box});
    p.type("acceptComboBox", "b");
    p.w<QLineEdit>("limitEdit")->clear();
    // Typed as a key, "4" passes the validator, and b joins accept with its own b[4] limit.
    QTest::keyClicks(p.w("limitEdit"), QStringLiteral("4"));
    p.click("addAcceptButton");
    EXPECT_EQ("accept=\"a,b\",limit=\"b[4]\"", p.text(box, 13).toStdString());
    // Hiding the tooltip means the later visibility check must be met by a new one.
    QToolTip::hideText();

    // "class" is no property name: it would be a second class entry, its
    // value read back as a class.
    const QString classReason = QApplication::translate("ContainerView", "panel_tokens_property_class_refused");
    EXPECT_FALSE(classReason.startsWith(QLatin1String("panel_")));
    p.select({t});
    p.type("propertiesComboBox", "class");
    p.typeField("propertyValueEdit", "3");
    // The add is refused, so the token's text stays as it was.
    p.click("addPropertyButton");
    EXPECT_EQ("class=\"a\"", p.text(t, 12).toStdString());
    // Reselecting refreshes the class list from the document before it is compared.
    p.select({t});
    EXPECT_EQ(QStringList{"a"}, items(p.w<QListWidget>("classesListWidget")));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(classReason.toStdString(), QToolTip::text().toStdString());
    QToolTip::hideText();
}

// Two tokens with different texts show one placeholder item in both the list and the tree, and
// both widgets are disabled. A single class add is one undo step, and it writes the same whole
// text to both tokens, so the n="2" of b is gone afterwards.
TEST(ContainerView, DifferingTokensShowMixedAndTakeOneText) {
    Panel p;
    FigureObject *a = p.token(1, "class=\"red\"");
    FigureObject *b = p.token(3, "class=\"blue\",n=\"2\"");
    p.select({a, b});
    EXPECT_EQ(QStringList{"<xxxxx>"}, items(p.w<QListWidget>("classesListWidget")));
    EXPECT_EQ(QStringList{"<xxxxx>|"}, rows(p.w<QTreeWidget>("propertiesTreeWidget")));
    EXPECT_FALSE(p.w("classesListWidget")->isEnabled());
    EXPECT_FALSE(p.w("propertiesTreeWidget")->isEnabled());
    // Counted after the selection, so only the class add can account for the difference.
    const int before = p.undoSteps();
    p.type("classesComboBox", "green");
    p.click("addClassButton");
    EXPECT_EQ(before + 1, p.undoSteps());
    EXPECT_EQ(QStringLiteral("class=\"green\""), p.text(a, 12));
    EXPECT_EQ(QStringLiteral("class=\"green\""), p.text(b, 12));
}

// A container holding a token still shows its rules as rows, but its accept group and grid
// controls are disabled. The token inside it is not a free token, so the token group is disabled
// as well. A second container, given a grid while empty, stays editable and shows that grid.
TEST(ContainerView, ContainersThatHoldTokensAreShownLocked) {
    Panel p;
    FigureObject *box = p.container("accept=\"a\",limit=\"a[2]\"");
    FigureObject *t = p.token(1, "class=\"a\"");
    // The helper returns 1 when the member is taken; the test cannot proceed without a member.
    ASSERT_EQ(1, add_container_member(box, t));
    p.give({box}, 14, "");   // refresh the selection
    AttributeValue grid = {};
    // Attribute 14 carries two ints, the grid's width and height; here 3 by 2.
    grid.id = 14, grid.type = ATTRIBUTE_TWO_INTS, grid.ints[0] = 3, grid.ints[1] = 2;
    // The grid is set while the container is still empty.
    FigureObject *other = p.container("accept=\"a\"");
    p.select({other});
    // Collecting first makes the set apply to `other`, the container now selected.
    collect_selection_attributes(p.core(), 0, 1);
    set_current_attribute(p.core(), &grid, 0);
    p.select({box});
    EXPECT_EQ(QStringList{"a|2"}, rows(p.w<QTreeWidget>("acceptTreeWidget")));
    EXPECT_FALSE(p.w("acceptGroupBox")->isEnabled());
    EXPECT_FALSE(p.w("gridCheckbox")->isEnabled());
    EXPECT_FALSE(p.w("gridWidthSpinBox")->isEnabled());
    // The token in it is not a free token: the token group stays disabled.
    p.select({t});
    EXPECT_FALSE(p.w("classesGroupBox")->isEnabled());
    p.select({other});
    EXPECT_TRUE(p.w("acceptGroupBox")->isEnabled());
    EXPECT_EQ(Qt::Checked, p.w<QCheckBox>("gridCheckbox")->checkState());
    EXPECT_EQ(3, p.w<QSpinBox>("gridWidthSpinBox")->value());
    EXPECT_EQ(2, p.w<QSpinBox>("gridHeightSpinBox")->value());
}

// Checking the box sets a 1 by 1 grid, each arrow key on a spin box is one undo step, and
// unchecking writes 0 by 0. Two Up presses on the height take it from 1 to 3 and add two steps.
TEST(ContainerView, GridChangesAreOneStepEach) {
    Panel p;
    FigureObject *box = p.container();
    p.select({box});
    auto *check = p.w<QCheckBox>("gridCheckbox");
    auto *width = p.w<QSpinBox>("gridWidthSpinBox");
    auto *height = p.w<QSpinBox>("gridHeightSpinBox");
    // No grid: an unchecked box, disabled spin boxes.
    EXPECT_EQ(Qt::Unchecked, check->checkState());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_FALSE(width->isEnabled());
    auto grid = [&] {
        AttributeValue v = p.read({box}, 14);
        return std::make_pair(v.ints[0], v.ints[1]);
    };
    int steps = p.undoSteps();
    // The click lands 8 pixels from the box's left edge at half its height, on the check box
    // itself rather than elsewhere in its area.
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(8, check->height() / 2));
    EXPECT_EQ(std::make_pair(1, 1), grid());
    EXPECT_EQ(++steps, p.undoSteps());
    // Reselecting before each change lets the panel refresh from the document, which enables the
    // spin boxes once the grid exists.
    p.select({box});
    ASSERT_TRUE(width->isEnabled());
    width->setFocus();
    QTest::keyClick(width, Qt::Key_Up);
    EXPECT_EQ(std::make_pair(2, 1), grid());
    EXPECT_EQ(++steps, p.undoSteps());
    p.select({box});
    height->setFocus();
    QTest::keyClick(height, Qt::Key_Up);
    QTest::keyClick(height, Qt::Key_Up);
    EXPECT_EQ(std::make_pair(2, 3), grid());
    steps += 2;
    EXPECT_EQ(steps, p.undoSteps());
    p.select({box});
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(8, check->height() / 2));
    EXPECT_EQ(std::make_pair(0, 0), grid());
    EXPECT_EQ(++steps, p.undoSteps());
    // Differing grids: partially checked; a click counts it as checked.
    FigureObject *other = p.container();
    p.select({box, other});
    EXPECT_EQ(steps, p.undoSteps());
    AttributeValue g = {};
    g.id = 14, g.type = ATTRIBUTE_TWO_INTS, g.ints[0] = 4, g.ints[1] = 4;
    p.select({other});
    collect_selection_attributes(p.core(), 0, 1);
    set_current_attribute(p.core(), &g, 0);
    // Now box has 0 by 0 and other has 4 by 4, so the differing grids leave the check box
    // partially checked.
    p.select({box, other});
    EXPECT_EQ(Qt::PartiallyChecked, check->checkState());
}

// Return in the value field adds the property, and Return in the limit field adds the class; each
// of these, like the class button, is one undo step. The container's default rules accept "*", so
// adding b gives accept="*,b".
TEST(ContainerView, UndoStepsOfTextChanges) {
    Panel p;
    FigureObject *t = p.token(1, "class=\"a\"");
    FigureObject *box = p.container();
    int steps = p.undoSteps();
    p.select({t});
    p.type("classesComboBox", "b");
    p.click("addClassButton");
    EXPECT_EQ(++steps, p.undoSteps());
    p.select({t});
    p.type("propertiesComboBox", "weight");
    p.typeField("propertyValueEdit", "2");
    QTest::keyClick(p.w("propertyValueEdit"), Qt::Key_Return);
    EXPECT_EQ(++steps, p.undoSteps());
    EXPECT_EQ(QStringLiteral("class=\"a,b\",weight=\"2\""), p.text(t, 12));
    p.select({box});
    p.type("acceptComboBox", "b");
    p.typeField("limitEdit", "3");
    QTest::keyClick(p.w("limitEdit"), Qt::Key_Return);
    EXPECT_EQ(++steps, p.undoSteps());
    EXPECT_EQ(QStringLiteral("accept=\"*,b\",limit=\"b[3]\""), p.text(box, 13));
    // Clicking a row fills the fields with it.
    p.select({box});
    auto *tree = p.w<QTreeWidget>("acceptTreeWidget");
    // Row 0 is the row for every class that comes from "*", so row 1 is b.
    const QRect second = tree->visualItemRect(tree->topLevelItem(1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(QStringLiteral("b"), p.w<QComboBox>("acceptComboBox")->currentText());
    EXPECT_EQ(QStringLiteral("3"), p.w<QLineEdit>("limitEdit")->text());
}

// Actions on the host with window context stand in for the main window's Delete, Minus and Ctrl+S
// shortcuts. While an edit field has focus, Delete and Minus edit the text and leave the counters
// at 0, but Ctrl+S still reaches the window. Once the focus moves to a button, Delete triggers the
// action again.
TEST(ContainerView, FieldsKeepTheirKeysButCtrlSSaves) {
    Panel p;
    int deletes = 0, minus = 0, saves = 0;
    auto shortcut = [&](const QKeySequence &keys, int *count) {
        auto *action = new QAction(&p.host);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // Each action's lambda captures its own counter by pointer, so the three counts stay
        // apart.
        QObject::connect(action, &QAction::triggered, [count] { ++*count; });
        p.host.addAction(action);
    };
    shortcut(QKeySequence(Qt::Key_Delete), &deletes);
    shortcut(QKeySequence(Qt::Key_Minus), &minus);
    shortcut(QKeySequence(Qt::CTRL + Qt::Key_S), &saves);
    FigureObject *t = p.token(1, "class=\"a\",n=\"12\"");
    p.select({t});
    auto *value = p.w<QLineEdit>("propertyValueEdit");
    value->setText(QStringLiteral("125"));
    value->setFocus();
    ASSERT_TRUE(value->hasFocus());
    // With the cursor after "1", Delete removes the "2": "125" becomes "15". Minus at position 0
    // then gives "-15".
    value->setCursorPosition(1);
    QTest::keyClick(value, Qt::Key_Delete);
    EXPECT_EQ(QStringLiteral("15"), value->text());
    value->setCursorPosition(0);
    QTest::keyClick(value, Qt::Key_Minus);
    EXPECT_EQ(QStringLiteral("-15"), value->text());
    auto *classes = p.w<QComboBox>("classesComboBox");
    classes->setFocus();
    classes->setEditText(QStringLiteral("abc"));
    classes->lineEdit()->setCursorPosition(0);
    QTest::keyClick(classes->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(QStringLiteral("bc"), classes->currentText());
    EXPECT_EQ(0, deletes);
    EXPECT_EQ(0, minus);
    QTest::keyClick(classes->lineEdit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(1, saves);
    // The save shortcut leaves the token selected.
    EXPECT_EQ(1, is_object_selected(p.figure(), t));
    // Away from the fields the window's shortcuts work again.
    p.w("addClassButton")->setFocus();
    QTest::keyClick(p.w("addClassButton"), Qt::Key_Delete);
    EXPECT_EQ(1, deletes);
}

// Repeats the key checks in the real creator window, whose dock hosts the panel. The token is
// built by hand as in Panel::token, but on this window's document. Ctrl+S from the field has to
// save through the save-file prompt, and Delete from a button has to remove the token.
TEST(ContainerView, InTheCreatorWindowFieldsKeepDeleteAndMinus) {
    MainWindow window(CREATOR_EDITION, QStringLiteral(PROGRAM_DIR));
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    window.tokensDock()->show();
    window.tokensDock()->raise();
    auto *view = window.tokensDock()->findChild<ContainerView *>();
    ASSERT_NE(nullptr, view);
    Document *document = window.document();
    CoreDocument *core = document->coreDocument();
    int layer = 0;
    get_active_layer(core->figure, &layer);
    FigureObject *t = create_free_point(core->figure->objects, 1, 1);
    init_object_runtime(t, core->figure);
    add_object_layer(t, layer);
    FigureObject *label = create_glued_text(core->figure->objects, &t, 1);
    init_object_runtime(label, core->figure);
    add_object_layer(label, layer);
    invalidate_layer_draw_order(core->figure);
    set_object_selected(core->figure, t, 1);
    core->changes |= 0x100;
    document->processChanges();
    // The short wait lets the dock's view take in the new selection before its group is checked.
    QTest::qWait(20);
    ASSERT_TRUE(view->findChild<QWidget *>(QStringLiteral("classesGroupBox"))->isEnabled());

    auto *value = view->findChild<QLineEdit *>(QStringLiteral("propertyValueEdit"));
    value->setText(QStringLiteral("125"));
    value->setFocus();
    ASSERT_TRUE(value->hasFocus());
    value->setCursorPosition(1);
    QTest::keyClick(value, Qt::Key_Delete);
    value->setCursorPosition(0);
    QTest::keyClick(value, Qt::Key_Minus);
    EXPECT_EQ(QStringLiteral("-15"), value->text());
    EXPECT_EQ(1, is_object_selected(core->figure, t));
    // t was the first object created in this document, so it still being first shows that Delete
    // in the field removed nothing.
    EXPECT_EQ(t, get_first_object(core->figure->objects));

    QTemporaryDir folder;
    const QString path = folder.path() + QLatin1String("/tokens.rida");
    int asked = 0;
    // Replaced so the save goes to the temporary folder without a dialog; `asked` shows the prompt
    // ran once.
    DocumentPrompts::saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
        ++asked;
        return path;
    };
    QTest::keyClick(value, Qt::Key_S, Qt::ControlModifier);
    DocumentPrompts::restoreDefaults();
    // Set after the restore, so any later prompt takes its default button without a dialog.
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
    EXPECT_EQ(1, asked);
    EXPECT_TRUE(QFileInfo(path).isFile());
    // Away from the fields Delete is the window's again.
    view->findChild<QWidget *>(QStringLiteral("addClassButton"))->setFocus();
    QTest::keyClick(view->findChild<QWidget *>(QStringLiteral("addClassButton")), Qt::Key_Delete);
    // With focus on a button, Delete is the window's again, and t is no longer the first object.
    EXPECT_NE(t, get_first_object(core->figure->objects));
}

// For each language, loads its strings file and locale, then checks that no group title, button,
// label, tree header or first accept item still shows a key with the "panel_" prefix. The French
// pass also saves a screenshot. English strings are loaded again at the end so later tests find
// English text.
TEST(ContainerView, NoKeyShowsInEnglishOrFrench) {
    for (const char *language : {"en_US", "fr_FR"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Application::instance()->loadLanguage(QStringLiteral(SOURCE_DIR "/resources/languages/strings_") +
                                                          QLatin1String(language) + QLatin1String(".xml")));
        LocaleScope scope(language);
        Panel p;
        FigureObject *t = p.token(1, "class=\"rouge\",poids=\"2.5\"");
        // Created but not selected; the accept combo's first item is still checked below.
        p.container("accept=\"*,rouge\",limit=\"rouge[2]\"");
        p.select({t});
        EXPECT_FALSE(p.view->windowTitle().startsWith(QLatin1String("panel_")));
        for (QWidget *w : p.view->findChildren<QWidget *>()) {
            QString shown;
            if (auto *box = qobject_cast<QGroupBox *>(w)) shown = box->title();
            else if (auto *button = qobject_cast<QAbstractButton *>(w)) shown = button->text();
            else if (auto *label = qobject_cast<QLabel *>(w)) shown = label->text();
            EXPECT_FALSE(shown.contains(QLatin1String("panel_"))) << w->objectName().toStdString();
        }
        for (const char *name : {"propertiesTreeWidget", "acceptTreeWidget"}) {
            QTreeWidgetItem *header = p.w<QTreeWidget>(name)->headerItem();
            EXPECT_FALSE(header->text(0).contains(QLatin1String("panel_")));
            EXPECT_FALSE(header->text(1).contains(QLatin1String("panel_")));
        }
        auto *acceptBox = p.w<QComboBox>("acceptComboBox");
        EXPECT_FALSE(acceptBox->itemText(0).contains(QLatin1String("panel_")));
        // The text that stands for every class could never be typed as a class.
        EXPECT_FALSE(QRegExp(QStringLiteral("\\w+")).exactMatch(acceptBox->itemText(0)));
        // Despite its name, this holds the expected row for either language: a decimal comma under
        // French and a point under English.
        const QString french = QLatin1String(language) == QLatin1String("fr_FR") ? "poids|2,5" : "poids|2.5";
        EXPECT_EQ(QStringList{french}, rows(p.w<QTreeWidget>("propertiesTreeWidget")));
        if (QLatin1String(language) == QLatin1String("fr_FR")) {
            QDir().mkpath(QStringLiteral(BUILD_DIR "/screenshots"));
            QTest::qWait(50);
            p.host.grab().toImage().save(QStringLiteral(BUILD_DIR "/screenshots/tokens-panel-fr.png"));
        }
    }
    Application::instance()->loadLanguage(QStringLiteral(SOURCE_DIR "/resources/languages/strings_en_US.xml"));
}

// Selecting a token and a container together fills both the token and the container groups before
// the grab. The short wait lets pending paints run, and the save result is checked.
TEST(ContainerView, Screenshot) {
    Panel p;
    FigureObject *t = p.token(1, "class=\"red,small\",weight=\"2.5\",size=\"3\"");
    FigureObject *box = p.container("accept=\"red,blue\",limit=\"red[3],*[5]\"");
    p.select({t, box});
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral(BUILD_DIR "/screenshots"));
    const QImage tokens = p.host.grab().toImage();
    EXPECT_TRUE(tokens.save(QStringLiteral(BUILD_DIR "/screenshots/tokens-panel.png")));
}
