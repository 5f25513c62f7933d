// The attributes panel on a real Document: the refresh as a table of
// selections and widget states, each control's request as the core sees it
// with the undo steps it leaves, the keyboard, both languages, and the
// screenshots of the panel and of a colour picker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/document.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/base/object_record.h"
#include "core/graph/object_graph.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/selection_attributes.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/sliders.h"
#include "core/model/text_editing.h"
#include "core/objects/text_payloads.h"
#include "panels/attributes_view.h"
#include "support/object_fixtures.h"
#include "ui_base/document_prompts.h"
#include "ui_base/palette.h"

namespace {

struct Panel {
    Document document{0, nullptr};
    QWidget host;
    AttributesView *view = nullptr;
    int layer = 0;

    Panel() {
        host.resize(360, 640);
        view = new AttributesView(&host, &document, nullptr);
        view->resize(360, 640);
        get_active_layer(figure(), &layer);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
        QApplication::setActiveWindow(&host);
        document.setActive(true);
    }
    CoreDocument *core() { return document.coreDocument(); }
    Figure *figure() { return core()->figure; }
    template <typename T = QWidget>
    T *w(const char *name) {
        T *found = view->findChild<T *>(QLatin1String(name));
        EXPECT_NE(nullptr, found) << name;
        return found;
    }
    FigureObject *add(FigureObject *object) {
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure());
        add_object_layer(object, layer);
        invalidate_layer_draw_order(figure());
        evaluate_object(object);
        return object;
    }
    FigureObject *point(double x, double y) { return add(create_free_point(figure()->objects, x, y)); }
    FigureObject *circle(double x) { return add(create_circle_by_center_and_point(figure()->objects, point(x, 0), point(x + 1, 0))); }
    FigureObject *segment(double y) { return add(create_segment(figure()->objects, point(0, y), point(2, y))); }
    FigureObject *slider() {
        FigureObject *s = add(create_slider(figure()->objects));
        return s;
    }
    FigureObject *movingPoint(double x) { return add(create_point_on_object(figure()->objects, circle(x))); }

    // Select exactly these, then let the Document signal it.
    void select(std::vector<FigureObject *> objects) {
        clear_selection(core());
        for (FigureObject *o : objects) set_object_selected(figure(), o, 1);
        core()->changes |= 0x100;
        document.processChanges();
    }
    // Gives every selected object a value through the core, without undo.
    void give(std::vector<FigureObject *> objects, AttributeValue value) {
        select(objects);
        collect_selection_attributes(core(), 1, 0);
        set_current_attribute(core(), &value, 0);
        document.processChanges();
    }
    AttributeValue read(std::vector<FigureObject *> objects, int id) {
        select(objects);
        collect_selection_attributes(core(), 1, 0);
        AttributeValue value = {};
        value.id = id;
        get_current_attribute(core(), &value);
        return value;
    }
    // Picks a cell of the fill colour picker, as a click in its popup does.
    void pickFillCell(int cell) {
        Palette *fill = view->fillPicker();
        QMenu *menu = qobject_cast<QMenu *>(fill->popup);
        ASSERT_NE(nullptr, menu);
        menu->popup(QPoint(200, 200));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QPoint centre = fill->cellsLabel()->cellCentre(cell);
        QTest::mousePress(fill->cellsLabel(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseRelease(fill->cellsLabel(), Qt::LeftButton, Qt::NoModifier, centre);
        menu->close();
    }
    // The steps on the undo stack (an Undo rebuilds the figure's objects, so
    // the tests count rather than undo, and find objects again by place).
    int undoSteps() {
        int steps = 0;
        for (const UndoStep *step = core()->undo_history ? core()->undo_history->undo_stack : nullptr; step;
             step = step->next)
            ++steps;
        return steps;
    }
    int indexOf(FigureObject *object) {
        int i = 0;
        for (FigureObject *o = get_first_object(figure()->objects); o; o = o->next, ++i)
            if (o == object) return i;
        return -1;
    }
    FigureObject *at(int index) {
        FigureObject *o = get_first_object(figure()->objects);
        for (int i = 0; o && i < index; ++i) o = o->next;
        return o;
    }
};

AttributeValue intValue(int id, int v) {
    AttributeValue a = {};
    a.id = id;
    a.int_value = v;
    return a;
}
AttributeValue realValue(int id, double v, double v2 = 0) {
    AttributeValue a = {};
    a.id = id;
    a.real = v;
    a.real2 = v2;
    return a;
}
AttributeValue colourValue(int id, double r, double g, double b, double alpha = 1) {
    AttributeValue a = {};
    a.id = id;
    a.color[0] = r, a.color[1] = g, a.color[2] = b, a.color[3] = alpha;
    return a;
}

QPoint sliderHandle(QSlider *slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// What a refresh shows, for the table.
struct Shown {
    bool colors, style, points, strokes, anim, speed, texts, sliders;
    int checkedPoint;   // 0 none
    QString speedText;
    int speedSlider;
};

Shown shown(Panel &p) {
    Shown s;
    s.colors = p.w("colorsGroupBox")->isEnabled();
    s.style = p.w("styleGroupBox")->isEnabled();
    s.points = p.w("pointStyleFrame")->isEnabled();
    s.strokes = p.w("strokeStyleFrame")->isEnabled();
    s.anim = p.w("animGroupBox")->isEnabled();
    s.speed = p.w("animSpeedFrame")->isEnabled();
    s.texts = p.w("textsGroupBox")->isEnabled();
    s.sliders = p.w("slidersGroupBox")->isEnabled();
    s.checkedPoint = 0;
    const char *names[] = {"pointVctButton", "pointVclButton", "pointDctButton", "pointDclButton",
                           "pointSqtButton", "pointSqlButton", "pointDitButton", "pointDilButton"};
    for (int i = 0; i < 8; ++i)
        if (p.w<QToolButton>(names[i])->isChecked()) s.checkedPoint = i + 1;
    s.speedText = p.w<QLabel>("animLabel")->text();
    s.speedSlider = p.w<QSlider>("animSlider")->value();
    return s;
}

}  // namespace

TEST(AttributesView, RefreshShowsTheSelection) {
    Panel p;
    FigureObject *a = p.point(0, 0), *b = p.point(1, 1);
    p.give({a}, intValue(1, 5));
    p.give({b}, intValue(1, 8));
    FigureObject *red = p.segment(2), *blue = p.segment(3);
    p.give({red}, colourValue(3, 1, 0, 0));
    p.give({blue}, colourValue(3, 0, 0, 1));
    FigureObject *fast = p.movingPoint(5), *back = p.movingPoint(8), *quick = p.movingPoint(11);
    p.give({fast}, realValue(8, 2.25));
    p.give({back}, realValue(8, -2.25));
    p.give({quick}, realValue(8, 15));
    FigureObject *s1 = p.slider(), *s2 = p.slider();
    p.give({s1}, realValue(9, 0.5, 2.7));
    p.give({s2}, realValue(9, -3, 3));
    p.give({s1}, intValue(11, 7));

    struct Row {
        const char *name;
        std::vector<FigureObject *> selection;
        std::function<void(Panel &, const Shown &)> check;
    };
    const Row rows[] = {
        {"nothing selected", {},
         [](Panel &, const Shown &s) {
             EXPECT_FALSE(s.colors || s.style || s.anim || s.texts || s.sliders);
             EXPECT_EQ(0, s.checkedPoint);
         }},
        {"one point of shape 5", {a},
         [](Panel &, const Shown &s) {
             EXPECT_TRUE(s.style && s.points);
             EXPECT_EQ(5, s.checkedPoint);
             EXPECT_FALSE(s.sliders);
         }},
        {"two points of different shapes", {a, b},
         [](Panel &, const Shown &s) {
             EXPECT_TRUE(s.points);
             EXPECT_EQ(0, s.checkedPoint);
         }},
        {"one red segment", {red},
         [](Panel &p, const Shown &s) {
             EXPECT_TRUE(s.colors);
             const QPalette pal = p.w<QToolButton>("penColorButton")->palette();
             EXPECT_EQ(QColor(Qt::white), pal.color(QPalette::Active, QPalette::Window));
             EXPECT_EQ(QColor(255, 0, 0), pal.color(QPalette::Active, QPalette::Button));
             EXPECT_EQ(QColor(255, 0, 0), p.view->penPicker()->currentColor());
         }},
        {"segments of different colours", {red, blue},
         [](Panel &p, const Shown &) {
             const QPalette pal = p.w<QToolButton>("penColorButton")->palette();
             EXPECT_EQ(QColor(Qt::black), pal.color(QPalette::Active, QPalette::Window));
             EXPECT_EQ(255, p.view->penPicker()->alphaSlider()->value());
         }},
        {"speed 2.25", {fast},
         [](Panel &, const Shown &s) {
             EXPECT_TRUE(s.anim && s.speed);
             EXPECT_EQ(23, s.speedSlider);
             EXPECT_EQ(QStringLiteral("2.3 cm/s"), s.speedText);
         }},
        {"speed -2.25", {back},
         [](Panel &, const Shown &s) {
             EXPECT_EQ(-23, s.speedSlider);
             EXPECT_EQ(QStringLiteral("-2.3 cm/s"), s.speedText);
         }},
        {"speed 15", {quick},
         [](Panel &, const Shown &s) {
             EXPECT_EQ(100, s.speedSlider);
             EXPECT_EQ(QStringLiteral("15.0 cm/s"), s.speedText);
         }},
        {"differing speeds", {fast, back},
         [](Panel &, const Shown &s) {
             EXPECT_EQ(0, s.speedSlider);
             EXPECT_EQ(QString(), s.speedText);
         }},
        {"range 0.5 to 2.7", {s1},
         [](Panel &p, const Shown &s) {
             EXPECT_TRUE(s.sliders);
             EXPECT_EQ(0, p.w<QSpinBox>("minSpinBox")->value());
             EXPECT_EQ(2, p.w<QSpinBox>("maxSpinBox")->value());
             EXPECT_EQ(7, p.w<QSpinBox>("ticksSpinBox")->value());
         }},
        {"differing ranges", {s1, s2},
         [](Panel &p, const Shown &) {
             EXPECT_EQ(0, p.w<QSpinBox>("minSpinBox")->value());
             EXPECT_EQ(10, p.w<QSpinBox>("maxSpinBox")->value());
             EXPECT_EQ(QColor(0xA0, 0xA0, 0xA4), p.w<QSpinBox>("minSpinBox")->palette().color(QPalette::Active, QPalette::Text));
             EXPECT_EQ(11, p.w<QSpinBox>("ticksSpinBox")->value());
         }},
    };
    reset_document_undo(p.core());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        p.select(row.selection);
        row.check(p, shown(p));
        // No refresh sends a request.
        EXPECT_FALSE(can_undo(p.core()));
        EXPECT_FALSE(is_document_modified(p.core()));
    }

    // A choose tool disables every group but the sliders', which keeps its state.
    p.select({s1});
    p.document.setTool(QStringLiteral("choose_tool"), true);
    p.view->updateView();
    const Shown choosing = shown(p);
    EXPECT_FALSE(choosing.colors || choosing.style || choosing.anim || choosing.texts);
    EXPECT_TRUE(choosing.sliders);

    // The circle tool shows its style entry: colours and pen size, no point row.
    p.document.setTool(QStringLiteral("circle_tool"), true);
    p.view->updateView();
    const Shown circleTool = shown(p);
    EXPECT_TRUE(circleTool.colors && circleTool.strokes);
    EXPECT_FALSE(circleTool.points);

    // A hidden panel ignores the document; showing it refreshes it at once.
    p.document.setPointerTool();
    p.select({a});
    p.host.hide();
    p.select({});
    EXPECT_EQ(5, shown(p).checkedPoint);
    p.host.show();
    EXPECT_EQ(0, shown(p).checkedPoint);
}

TEST(AttributesView, RequestsAsTheCoreSeesThemAndTheirUndoSteps) {
    Panel p;
    FigureObject *a = p.point(0, 0), *b = p.point(1, 1);
    FigureObject *disk = p.circle(4);
    FigureObject *moving = p.movingPoint(9);
    FigureObject *s1 = p.slider();
    p.give({s1}, realValue(9, 0.5, 2.7));
    p.give({moving}, realValue(8, 2.25));

    // A point button: one request to both points, one step.
    reset_document_undo(p.core());
    p.select({a, b});
    QTest::mouseClick(p.w<QToolButton>("pointSqlButton"), Qt::LeftButton);
    EXPECT_EQ(6, p.read({a}, 1).int_value);
    EXPECT_EQ(6, p.read({b}, 1).int_value);
    EXPECT_EQ(1, p.undoSteps());

    // A fill colour picked on an unfilled circle: the colour and the filling
    // are one step, and one Undo brings both back.
    StyleAttributes before = {};
    get_object_style(disk, p.figure(), &before);
    ASSERT_EQ(0, before.filled);
    reset_document_undo(p.core());
    p.select({disk});
    p.pickFillCell(16);
    StyleAttributes after = {};
    get_object_style(disk, p.figure(), &after);
    EXPECT_EQ(1, after.filled);
    EXPECT_DOUBLE_EQ(1.0, after.fill_color[0]);
    EXPECT_DOUBLE_EQ(0.0, after.fill_color[1]);
    EXPECT_EQ(1, p.undoSteps());
    const int diskIndex = p.indexOf(disk), movingIndex = p.indexOf(moving), sliderIndex = p.indexOf(s1);
    ASSERT_TRUE(p.document.undo());
    disk = p.at(diskIndex);
    moving = p.at(movingIndex);
    s1 = p.at(sliderIndex);
    StyleAttributes undone = {};
    get_object_style(disk, p.figure(), &undone);
    EXPECT_EQ(0, undone.filled);
    EXPECT_DOUBLE_EQ(before.fill_color[0], undone.fill_color[0]);
    EXPECT_DOUBLE_EQ(before.fill_color[1], undone.fill_color[1]);
    EXPECT_FALSE(can_undo(p.core()));

    // The speed slider: a key step, a wheel step and a drag of the handle are
    // one step each.
    QSlider *speed = p.w<QSlider>("animSlider");
    struct SpeedCase {
        const char *name;
        std::function<void()> act;
    } speedCases[] = {
        {"key", [&] { QTest::keyClick(speed, Qt::Key_Right); }},
        {"wheel",
         [&] {
             QWheelEvent wheel(QPointF(5, 5), speed->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(speed, &wheel);
         }},
        {"handle drag",
         [&] {
             const QPoint h = sliderHandle(speed);
             QTest::mousePress(speed, Qt::LeftButton, Qt::NoModifier, h);
             for (int dx = 5; dx <= 25; dx += 5) {
                 QMouseEvent move(QEvent::MouseMove, h + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                 QApplication::sendEvent(speed, &move);
             }
             QTest::mouseRelease(speed, Qt::LeftButton, Qt::NoModifier, h + QPoint(25, 0));
         }},
    };
    for (const SpeedCase &c : speedCases) {
        SCOPED_TRACE(c.name);
        p.select({moving});
        reset_document_undo(p.core());
        const double was = p.read({moving}, 8).real;
        p.select({moving});
        c.act();
        const double now = p.read({moving}, 8).real;
        EXPECT_NE(was, now);
        EXPECT_DOUBLE_EQ(speed->value() / 10.0, now);
        EXPECT_EQ(1, p.undoSteps());
    }

    // Tabbing through the slider boxes sends nothing; a typed maximum goes
    // with the minimum as the core gave it (0.5, not the 0 shown).
    p.select({s1});
    reset_document_undo(p.core());
    QSpinBox *minBox = p.w<QSpinBox>("minSpinBox"), *maxBox = p.w<QSpinBox>("maxSpinBox"),
             *ticks = p.w<QSpinBox>("ticksSpinBox");
    for (QSpinBox *box : {minBox, maxBox, ticks}) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Tab);
    }
    EXPECT_FALSE(can_undo(p.core()));
    AttributeValue range = p.read({s1}, 9);
    EXPECT_DOUBLE_EQ(0.5, range.real);
    EXPECT_DOUBLE_EQ(2.7, range.real2);
    p.select({s1});
    maxBox->setFocus();
    maxBox->selectAll();
    QTest::keyClicks(maxBox, QStringLiteral("8"));
    QTest::keyClick(maxBox, Qt::Key_Return);
    range = p.read({s1}, 9);
    EXPECT_DOUBLE_EQ(0.5, range.real);
    EXPECT_DOUBLE_EQ(8, range.real2);
    // A maximum below the minimum is not sent.
    p.select({s1});
    maxBox->setFocus();
    maxBox->selectAll();
    QTest::keyClicks(maxBox, QStringLiteral("-4"));
    QTest::keyClick(maxBox, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(8, p.read({s1}, 9).real2);
    p.select({s1});
    ticks->setFocus();
    ticks->selectAll();
    QTest::keyClicks(ticks, QStringLiteral("5"));
    QTest::keyClick(ticks, Qt::Key_Return);
    EXPECT_EQ(5, p.read({s1}, 11).int_value);
    EXPECT_EQ(2, p.undoSteps());
}

// Over sliders of differing ranges (the boxes show a grey 0 and 10) a typed
// bound reaches every slider, and the other bound stays each slider's own;
// a slider the typed bound would leave without a range keeps its range.
TEST(AttributesView, ATypedBoundLeavesEachSliderItsOtherBound) {
    struct Range {
        double minimum, maximum;
    };
    struct Case {
        const char *name;
        const char *box;
        const char *typed;
        Range first, second;
    } cases[] = {
        {"maximum", "maxSpinBox", "30", {2, 30}, {-5, 30}},
        {"minimum", "minSpinBox", "-10", {-10, 20}, {-10, 5}},
        {"minimum above one maximum", "minSpinBox", "8", {8, 20}, {-5, 5}},
        {"maximum below one minimum", "maxSpinBox", "1", {2, 20}, {-5, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        FigureObject *first = p.slider(), *second = p.slider();
        p.give({first}, realValue(9, 2, 20));
        p.give({second}, realValue(9, -5, 5));
        p.select({first, second});
        reset_document_undo(p.core());
        QSpinBox *box = p.w<QSpinBox>(c.box);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        double minimum = 0, maximum = 0;
        read_slider_range(first, &minimum, &maximum);
        EXPECT_DOUBLE_EQ(c.first.minimum, minimum);
        EXPECT_DOUBLE_EQ(c.first.maximum, maximum);
        read_slider_range(second, &minimum, &maximum);
        EXPECT_DOUBLE_EQ(c.second.minimum, minimum);
        EXPECT_DOUBLE_EQ(c.second.maximum, maximum);
        EXPECT_EQ(1, p.undoSteps());
    }
}

// A typed range that a slider refuses (no range left between its bounds)
// still comes back through the Document: the page and the panel show what
// the core holds, both when another slider took the bound and when none did
// (the box then shows the slider's own bound again, not the one refused).
TEST(AttributesView, ARangeRefusedBySomeSliderIsStillSignalled) {
    struct Range {
        double minimum, maximum;
    };
    struct Case {
        const char *name;
        std::vector<Range> sliders;
        const char *typed;
        std::vector<Range> after;
        int shownMinimum;   // what a refresh shows in the box
        int steps;
    } cases[] = {
        {"one slider takes it, one refuses", {{2, 20}, {-5, 5}}, "8", {{8, 20}, {-5, 5}}, 0, 1},
        {"the only slider refuses it", {{2, 20}}, "20", {{2, 20}}, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        std::vector<FigureObject *> sliders;
        for (const Range &r : c.sliders) {
            sliders.push_back(p.slider());
            p.give({sliders.back()}, realValue(9, r.minimum, r.maximum));
        }
        p.select(sliders);
        reset_document_undo(p.core());
        QSignalSpy values(&p.document, &ViewDocument::selectionValuesChanged);
        QSignalSpy changed(&p.document, &ViewDocument::documentChanged);
        QSpinBox *box = p.w<QSpinBox>("minSpinBox");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        for (size_t i = 0; i < sliders.size(); ++i) {
            double minimum = 0, maximum = 0;
            read_slider_range(sliders[i], &minimum, &maximum);
            EXPECT_DOUBLE_EQ(c.after[i].minimum, minimum) << i;
            EXPECT_DOUBLE_EQ(c.after[i].maximum, maximum) << i;
        }
        EXPECT_EQ(c.steps, p.undoSteps());
        EXPECT_GE(values.count(), 1);
        EXPECT_GE(changed.count(), 1);
        EXPECT_EQ(0u, p.core()->changes & 0x200) << "the change waits for a later dispatch";
        EXPECT_EQ(c.shownMinimum, box->value());
    }
}

// A slider chosen with nothing to undo, and a number typed into one of its
// boxes without leaving it.
static QSpinBox *typeIntoSliderBox(Panel &p, FigureObject *slider, const char *box, const char *typed) {
    p.select({slider});
    reset_document_undo(p.core());
    QSpinBox *spin = p.w<QSpinBox>(box);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::fromLatin1(typed));
    return spin;
}

// A save from the keyboard, the menu or the tool bar leaves the focus in the
// box a bound or tick count is being typed into: the file holds the number
// the box shows, and the box keeps the focus.
TEST(AttributesView, ASaveWhileANumberIsTypedKeepsTheNumber) {
    struct Case {
        const char *box;
        const char *typed;
        enum { MINIMUM, MAXIMUM, TICKS } field;
    } cases[] = {{"maxSpinBox", "30", Case::MAXIMUM}, {"minSpinBox", "-4", Case::MINIMUM}, {"ticksSpinBox", "7", Case::TICKS}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        QTemporaryDir dir;
        Panel p;
        FigureObject *s = p.slider();
        QSpinBox *box = typeIntoSliderBox(p, s, c.box, c.typed);
        ASSERT_TRUE(box->hasFocus());
        const QString path = dir.filePath(QStringLiteral("typed.rida"));
        ASSERT_TRUE(p.document.writeFile(&path, nullptr));

        double minimum = 0, maximum = 0;
        read_slider_range(s, &minimum, &maximum);
        const int ticks = get_slider_data(s)->tick_count;
        const double held[3] = {minimum, maximum, (double)ticks};
        EXPECT_DOUBLE_EQ(QString::fromLatin1(c.typed).toDouble(), held[c.field]);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        const QByteArray expected = c.field == Case::TICKS ? QByteArray("slidernticks=\"") + c.typed + "\""
                                               : QByteArray(",") + c.typed + ",";
        EXPECT_TRUE(saved.contains(expected)) << saved.mid(saved.indexOf("create_freeslider"), 120).toStdString();
        EXPECT_EQ(0, is_document_modified(p.core())) << "saved with the number";
        EXPECT_TRUE(box->hasFocus()) << "the typing may go on";
    }
}

// The panel's picture buttons take no focus: a click on one while a bound or
// tick count is being typed sends the number before the button's own change,
// whose refresh would otherwise put the old number back in the box.
TEST(AttributesView, AButtonClickedWhileANumberIsTypedKeepsTheNumber) {
    const struct {
        const char *box, *typed, *button;
    } cases[] = {{"maxSpinBox", "30", "stroke3Button"}, {"minSpinBox", "-4", "stroke1Button"},
                 {"ticksSpinBox", "7", "stroke3Button"}, {"maxSpinBox", "25", "boldButton"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " then " + c.button);
        Panel p;
        FigureObject *s = p.slider();
        FigureObject *line = p.segment(2);
        FigureObject *text = p.add(make_test_object(p.figure()->objects, KIND_TEXT_FREE, {}, sizeof(TextData)));
        change_text_content(text, "<FONT face=\"Arial\" size=\"12\">t</FONT>");
        p.select({s, line, text});
        reset_document_undo(p.core());
        QSpinBox *spin = p.w<QSpinBox>(c.box);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QString::fromLatin1(c.typed));
        QToolButton *button = p.w<QToolButton>(c.button);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);

        double minimum = 0, maximum = 0;
        read_slider_range(s, &minimum, &maximum);
        const double held = QByteArray(c.box) == "minSpinBox"   ? minimum
                            : QByteArray(c.box) == "maxSpinBox" ? maximum
                                                                : get_slider_data(s)->tick_count;
        EXPECT_DOUBLE_EQ(QString::fromLatin1(c.typed).toDouble(), held);
        EXPECT_EQ(QString::fromLatin1(c.typed).toInt(), spin->value());
        EXPECT_EQ(2, p.undoSteps()) << "the number, then the button's change";
    }
}

// Closing (or quitting) while a bound or tick count is being typed: the
// number the box shows is an edit like any other, and the question before
// closing is asked for it.
TEST(AttributesView, ClosingWhileANumberIsTypedAsksToSaveIt) {
    const struct {
        const char *box, *typed;
    } cases[] = {{"maxSpinBox", "30"}, {"minSpinBox", "-4"}, {"ticksSpinBox", "7"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        Panel p;
        FigureObject *s = p.slider();
        QSpinBox *box = typeIntoSliderBox(p, s, c.box, c.typed);
        ASSERT_TRUE(box->hasFocus());
        QStringList asked;
        DocumentPrompts::ask = [&asked](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) {
            asked << key;
            return QMessageBox::Cancel;
        };
        const bool closed = p.document.confirmClose();
        DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton defaultButton) { return defaultButton; };
        EXPECT_FALSE(closed) << "the close was cancelled";
        EXPECT_EQ(QStringList{QStringLiteral("confirm_on_close")}, asked);
        EXPECT_EQ(1, is_document_modified(p.core()));
    }
}

// Typing the very number a box already shows is still an edit: the shown
// bound may be a truncation (0 for 0.5), or the grey stand-in of differing
// values, and the user means the number typed.
TEST(AttributesView, TypingTheShownNumberStillSendsIt) {
    struct Case {
        const char *name;
        std::vector<AttributeValue> ranges;
        const char *box;
        const char *typed;
        int id;
        double expectedMinimum, expectedMaximum;
        int expectedTicks;
    } cases[] = {
        {"truncated minimum", {realValue(9, 0.5, 2.7)}, "minSpinBox", "0", 9, 0, 2.7, 0},
        {"grey minimum", {realValue(9, 2, 20), realValue(9, -5, 5)}, "minSpinBox", "0", 9, 0, 0, 0},
        {"grey tick count", {realValue(9, 0, 10), realValue(9, 0, 10)}, "ticksSpinBox", "11", 11, 0, 0, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        std::vector<FigureObject *> sliders;
        for (const AttributeValue &range : c.ranges) {
            sliders.push_back(p.slider());
            p.give({sliders.back()}, range);
        }
        if (c.id == 11) p.give({sliders.back()}, intValue(11, 5));
        p.select(sliders);
        reset_document_undo(p.core());
        QSpinBox *box = p.w<QSpinBox>(c.box);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        for (FigureObject *slider : sliders) {
            if (c.id == 9) {
                double minimum = 0, maximum = 0;
                read_slider_range(slider, &minimum, &maximum);
                EXPECT_DOUBLE_EQ(c.expectedMinimum, minimum);
                if (sliders.size() == 1) {
                    EXPECT_DOUBLE_EQ(c.expectedMaximum, maximum);
                }
            } else {
                EXPECT_EQ(c.expectedTicks, get_slider_data(slider)->tick_count);
            }
        }
        EXPECT_EQ(1, p.undoSteps());
    }
}

// A fill colour picked fills every object it reaches, also when only some of
// them were filled (the check box partly checked): one step, undone at once.
TEST(AttributesView, AFillColourPickedFillsEveryObjectItColours) {
    struct Case {
        const char *name;
        bool firstFilled;
        Qt::CheckState shownBefore;
    } cases[] = {
        {"none filled", false, Qt::Unchecked},
        {"some filled", true, Qt::PartiallyChecked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        FigureObject *first = p.circle(0), *second = p.circle(4);
        p.give({first, second}, intValue(4, 0));
        if (c.firstFilled) p.give({first}, intValue(4, 1));
        reset_document_undo(p.core());
        p.select({first, second});
        EXPECT_EQ(c.shownBefore, p.w<QCheckBox>("filledCheckBox")->checkState());
        p.pickFillCell(16);
        for (FigureObject *disk : {first, second}) {
            StyleAttributes style = {};
            get_object_style(disk, p.figure(), &style);
            EXPECT_EQ(1, style.filled);
            EXPECT_DOUBLE_EQ(1.0, style.fill_color[0]);
            EXPECT_DOUBLE_EQ(0.0, style.fill_color[1]);
        }
        EXPECT_EQ(Qt::Checked, p.w<QCheckBox>("filledCheckBox")->checkState());
        EXPECT_EQ(1, p.undoSteps());
        const int firstIndex = p.indexOf(first), secondIndex = p.indexOf(second);
        ASSERT_TRUE(p.document.undo());
        StyleAttributes undone = {};
        get_object_style(p.at(firstIndex), p.figure(), &undone);
        EXPECT_EQ(c.firstFilled ? 1 : 0, undone.filled);
        get_object_style(p.at(secondIndex), p.figure(), &undone);
        EXPECT_EQ(0, undone.filled);
    }
}

TEST(AttributesView, KeyboardReachesEveryControl) {
    Panel p;
    FigureObject *a = p.point(0, 0);
    FigureObject *c = p.circle(3);
    FigureObject *moving = p.movingPoint(6);
    FigureObject *slider = p.slider();
    FigureObject *zone = p.add(make_test_object(p.figure()->objects, KIND_TEXT_FREE, {}, sizeof(TextData)));
    change_text_content(zone, "<FONT face=\"Arial\" size=\"12\">ab</FONT>");
    p.select({a, c, moving, slider, zone});
    ASSERT_TRUE(p.w("textsGroupBox")->isEnabled());
    ASSERT_TRUE(p.w("slidersGroupBox")->isEnabled());
    // Every control is on the Tab chain of the window.
    std::vector<QWidget *> visited;
    QWidget *first = p.w("penColorButton");
    first->setFocus();
    QApplication::processEvents();
    QWidget *at = QApplication::focusWidget();
    for (int i = 0; i < 80 && at; ++i) {
        visited.push_back(at);
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (at == first) break;
    }
    // A row of exclusive buttons is one stop (its first button while none is
    // checked); the arrows move along it.
    for (const char *name : {"penColorButton", "fillColorButton", "filledCheckBox", "pointDilButton", "stroke1Button",
                             "animCheckBox", "animSlider", "textFontComboBox", "textSizeComboBox", "boldButton",
                             "italicButton", "underlineButton", "minSpinBox", "maxSpinBox", "ticksSpinBox",
                             "discreteSliderCheckBox"}) {
        QWidget *w = p.w(name);
        EXPECT_NE(visited.end(), std::find(visited.begin(), visited.end(), w)) << name;
    }
    QToolButton *firstPoint = p.w<QToolButton>("pointDilButton");
    firstPoint->setFocus();
    QTest::keyClick(firstPoint, Qt::Key_Right);
    EXPECT_EQ(p.w("pointDitButton"), QApplication::focusWidget());
    // Space on a point button acts.
    reset_document_undo(p.core());
    QToolButton *dil = p.w<QToolButton>("pointDilButton");
    dil->setFocus();
    QTest::keyClick(dil, Qt::Key_Space);
    EXPECT_EQ(8, p.read({a}, 1).int_value);
    p.select({a, c, moving, slider, zone});

    // A colour button opens its picker; arrows and Return pick a cell;
    // Escape closes it.
    QToolButton *pen = p.w<QToolButton>("penColorButton");
    pen->setFocus();
    QTimer::singleShot(0, [&] {
        QMenu *menu = qobject_cast<QMenu *>(p.view->penPicker()->popup);
        ASSERT_TRUE(menu && menu->isVisible());
        QWidget *focus = QApplication::focusWidget();
        if (focus != p.view->penPicker()->cellsLabel()) {
            QTest::keyClick(menu, Qt::Key_Down);
            focus = QApplication::focusWidget();
        }
        EXPECT_EQ(p.view->penPicker()->cellsLabel(), focus);
        QTest::keyClick(focus, Qt::Key_Down);
        QTest::keyClick(focus, Qt::Key_Down);
        QTest::keyClick(focus, Qt::Key_Return);   // row 3, first cell: FF0000
        QTest::keyClick(focus, Qt::Key_Escape);
    });
    QTest::keyClick(pen, Qt::Key_Space);
    QTRY_VERIFY(!p.view->penPicker()->popup->isVisible());
    const AttributeValue colour = p.read({c}, 3);
    EXPECT_DOUBLE_EQ(1.0, colour.color[0]);
    EXPECT_DOUBLE_EQ(0.0, colour.color[1]);
}

TEST(AttributesView, NoKeyShowsInEnglishOrFrench) {
    for (const char *language : {"en_US", "fr_FR"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Application::instance()->loadLanguage(QStringLiteral(SOURCE_DIR "/resources/languages/strings_") +
                                                          QLatin1String(language) + QLatin1String(".xml")));
        Panel p;
        EXPECT_FALSE(p.view->windowTitle().startsWith(QLatin1String("panel_")));
        for (QWidget *w : p.view->findChildren<QWidget *>()) {
            const QString tip = w->toolTip();
            EXPECT_FALSE(tip.contains(QLatin1String("panel_"))) << w->objectName().toStdString();
            if (auto *box = qobject_cast<QGroupBox *>(w)) {
                EXPECT_FALSE(box->title().contains(QLatin1String("panel_")));
            }
            if (auto *check = qobject_cast<QCheckBox *>(w)) {
                EXPECT_FALSE(check->text().contains(QLatin1String("panel_")));
            }
        }
    }
    Application::instance()->loadLanguage(QStringLiteral(SOURCE_DIR "/resources/languages/strings_en_US.xml"));
}

TEST(AttributesView, Screenshots) {
    Panel p;
    FigureObject *red = p.segment(2), *disk = p.circle(4), *moving = p.movingPoint(9);
    p.give({red}, colourValue(3, 0.8, 0.1, 0.1));
    p.give({disk}, colourValue(3, 0.1, 0.3, 0.9));
    p.give({moving}, realValue(8, 2.25));
    p.select({red, disk, moving});
    QDir().mkpath(QStringLiteral(BUILD_DIR "/screenshots"));
    const QImage panel = p.host.grab().toImage();
    EXPECT_TRUE(panel.save(QStringLiteral(BUILD_DIR "/screenshots/attributes-panel.png")));
    // The mixed pen colours show their picture on the pen button.
    QToolButton *pen = p.w<QToolButton>("penColorButton");
    const QImage button = pen->grab().toImage();
    QMenu *menu = qobject_cast<QMenu *>(p.view->fillPicker()->popup);
    menu->popup(p.host.mapToGlobal(QPoint(40, 80)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_TRUE(menu->grab().toImage().save(QStringLiteral(BUILD_DIR "/screenshots/colour-picker.png")));
    menu->close();
    int colours = 0;
    QRgb last = 0;
    for (int x = 2; x < button.width() - 2; ++x) {
        const QRgb c = button.pixel(x, button.height() / 2);
        colours += c != last;
        last = c;
    }
    EXPECT_GT(colours, 3);
}

TEST(AttributesView, TextsAndMixedColours) {
    Panel p;
    auto text = [&](const char *markup) {
        FigureObject *t = p.add(make_test_object(p.figure()->objects, KIND_TEXT_FREE, {}, sizeof(TextData)));
        change_text_content(t, markup);
        return t;
    };
    FigureObject *odd = text("<FONT face=\"Verdana\" size=\"11\">ab</FONT>");
    FigureObject *plain = text("<FONT face=\"Arial\" size=\"12\">cd</FONT>");
    // A size the list lacks shows no current item; a listed one is current.
    p.select({odd});
    EXPECT_TRUE(p.w("textsGroupBox")->isEnabled());
    EXPECT_EQ(-1, p.w<QComboBox>("textSizeComboBox")->currentIndex());
    EXPECT_EQ(QStringLiteral("Verdana"), p.w<QComboBox>("textFontComboBox")->currentText());
    p.select({plain});
    EXPECT_EQ(QStringLiteral("12"), p.w<QComboBox>("textSizeComboBox")->currentText());

    // The choosers and the emphasis buttons send one request each.
    reset_document_undo(p.core());
    p.select({odd, plain});
    QComboBox *sizes = p.w<QComboBox>("textSizeComboBox");
    sizes->setFocus();
    sizes->setCurrentIndex(sizes->findText(QStringLiteral("24")));
    Q_EMIT sizes->textActivated(QStringLiteral("24"));
    EXPECT_EQ(24, p.read({odd}, ATTRIBUTE_FONT_SIZE).int_value);
    p.select({odd, plain});
    QComboBox *faces = p.w<QComboBox>("textFontComboBox");
    Q_EMIT faces->textActivated(QStringLiteral("Times New Roman"));
    AttributeValue face = p.read({plain}, ATTRIBUTE_FONT_FACE);
    EXPECT_STREQ("Times New Roman", face.text);
    release_block(face.text);
    p.select({odd, plain});
    QTest::mouseClick(p.w<QToolButton>("boldButton"), Qt::LeftButton);
    EXPECT_EQ(1, p.read({odd, plain}, ATTRIBUTE_BOLD).int_value);
    EXPECT_EQ(3, p.undoSteps());

    // Differing pen colours: a picked cell goes to both with the alpha the
    // picker was given.
    FigureObject *s1 = p.segment(1), *s2 = p.segment(2);
    p.give({s1}, colourValue(3, 1, 0, 0, 0.5));
    p.give({s2}, colourValue(3, 0, 0, 1, 1));
    p.select({s1, s2});
    Palette *pen = p.view->penPicker();
    EXPECT_EQ(127, pen->alphaSlider()->value());
    reset_document_undo(p.core());
    QTest::mousePress(pen->cellsLabel(), Qt::LeftButton, Qt::NoModifier, pen->cellsLabel()->cellCentre(17));
    QTest::mouseRelease(pen->cellsLabel(), Qt::LeftButton, Qt::NoModifier, pen->cellsLabel()->cellCentre(17));
    for (FigureObject *s : {s1, s2}) {
        const AttributeValue c = p.read({s}, ATTRIBUTE_PEN_COLOR);
        EXPECT_DOUBLE_EQ(1.0, c.color[0]);
        EXPECT_DOUBLE_EQ(1.0, c.color[1]);
        EXPECT_DOUBLE_EQ(0.0, c.color[2]);
        EXPECT_NEAR(127 / 255.0, c.color[3], 1e-9);
    }
    EXPECT_EQ(1, p.undoSteps());
}

// Over differing colours the opacity slider alone makes every object more
// or less transparent in its own colour: the red, green and blue the picker
// last held (another selection's) go to nobody. A cell picked afterwards
// still gives all of them its colour.
TEST(AttributesView, AnOpacityOverDifferingColoursKeepsEachColour) {
    for (int pen : {1, 0}) {
        SCOPED_TRACE(pen ? "pen" : "fill");
        const int id = pen ? ATTRIBUTE_PEN_COLOR : ATTRIBUTE_FILL_COLOR;
        Panel p;
        FigureObject *green = p.circle(0), *blue = p.circle(4), *red = p.circle(8);
        p.give({green}, colourValue(id, 0, 0.6, 0, 1));
        p.give({blue}, colourValue(id, 0, 0, 1, 1));
        p.give({red, green, blue}, intValue(ATTRIBUTE_FILLED, 1));
        p.give({red}, colourValue(id, 1, 0, 0, 1));
        p.select({red});   // the picker now holds red
        p.select({green, blue});
        reset_document_undo(p.core());
        Palette *picker = pen ? p.view->penPicker() : p.view->fillPicker();
        QSlider *alpha = picker->alphaSlider();
        Q_EMIT alpha->sliderPressed();
        alpha->setValue(102);
        Q_EMIT alpha->sliderReleased();
        const struct { FigureObject *object; double r, g, b; } kept[] = {{green, 0, 0.6, 0}, {blue, 0, 0, 1}};
        for (const auto &k : kept) {
            const AttributeValue c = p.read({k.object}, id);
            EXPECT_DOUBLE_EQ(k.r, c.color[0]);
            EXPECT_DOUBLE_EQ(k.g, c.color[1]);
            EXPECT_DOUBLE_EQ(k.b, c.color[2]);
            EXPECT_NEAR(102 / 255.0, c.color[3], 1e-9);
        }
        EXPECT_EQ(1, p.undoSteps());

        p.select({green, blue});
        QTest::mousePress(picker->cellsLabel(), Qt::LeftButton, Qt::NoModifier, picker->cellsLabel()->cellCentre(17));
        QTest::mouseRelease(picker->cellsLabel(), Qt::LeftButton, Qt::NoModifier, picker->cellsLabel()->cellCentre(17));
        for (FigureObject *o : {green, blue}) {
            const AttributeValue c = p.read({o}, id);
            EXPECT_DOUBLE_EQ(1.0, c.color[0]);
            EXPECT_DOUBLE_EQ(1.0, c.color[1]);
            EXPECT_DOUBLE_EQ(0.0, c.color[2]);
        }
    }
}

// A text whose characters differ in colour but share an opacity: the picker
// shows that opacity, keeps it while it is dragged, and a cell picked over
// the text keeps it too, as it does over objects of differing colours.
TEST(AttributesView, ATextOfSeveralColoursShowsAndKeepsItsOpacity) {
    Panel p;
    FigureObject *t = p.add(make_test_object(p.figure()->objects, KIND_TEXT_FREE, {}, sizeof(TextData)));
    change_text_content(t, "<FC color=\"255 0 0 128\">a</FC><FC color=\"0 0 255 128\">b</FC>");
    p.select({t});
    Palette *picker = p.view->penPicker();
    QSlider *alpha = picker->alphaSlider();
    EXPECT_EQ(QColor(Qt::black), p.w<QToolButton>("penColorButton")->palette().color(QPalette::Active, QPalette::Window));
    EXPECT_EQ(128, alpha->value());

    Q_EMIT alpha->sliderPressed();
    alpha->setValue(60);
    EXPECT_EQ(60, alpha->value());
    Q_EMIT alpha->sliderReleased();
    AttributeValue c = p.read({t}, ATTRIBUTE_PEN_COLOR);
    EXPECT_EQ(ATTRIBUTE_MIXED | ATTRIBUTE_CHANGEABLE, c.state);
    EXPECT_NEAR(60 / 255.0, c.color[3], 1e-9);

    p.select({t});
    EXPECT_EQ(60, alpha->value());
    QTest::mousePress(picker->cellsLabel(), Qt::LeftButton, Qt::NoModifier, picker->cellsLabel()->cellCentre(17));
    QTest::mouseRelease(picker->cellsLabel(), Qt::LeftButton, Qt::NoModifier, picker->cellsLabel()->cellCentre(17));
    c = p.read({t}, ATTRIBUTE_PEN_COLOR);
    EXPECT_EQ(ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE, c.state);
    EXPECT_DOUBLE_EQ(1.0, c.color[0]);
    EXPECT_DOUBLE_EQ(1.0, c.color[1]);
    EXPECT_DOUBLE_EQ(0.0, c.color[2]);
    EXPECT_NEAR(60 / 255.0, c.color[3], 1e-9);
}

// Presses the speed slider's handle and drags it 60 pixels on, the button
// still held; where the handle was pressed.
static QPoint beginSpeedDrag(QSlider *speed) {
    const QPoint h = sliderHandle(speed);
    QTest::mousePress(speed, Qt::LeftButton, Qt::NoModifier, h);
    QMouseEvent move(QEvent::MouseMove, h + QPoint(60, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(speed, &move);
    return h;
}

// The selection deleted while the speed slider is dragged (the Delete key
// reaches the page meanwhile): the deletion is a step, and so is the speed
// the drag gave before it, which is not lost from the history.
TEST(AttributesView, ADeletionDuringASpeedDragLeavesTheDragUndoable) {
    Panel p;
    FigureObject *moving = p.movingPoint(3);
    p.give({moving}, realValue(ATTRIBUTE_ANIMATION_SPEED, 1.0));
    const int index = p.indexOf(moving);
    reset_document_undo(p.core());
    p.select({moving});
    QSlider *speed = p.w<QSlider>("animSlider");
    const QPoint h = beginSpeedDrag(speed);
    const double dragged = p.read({moving}, ATTRIBUTE_ANIMATION_SPEED).real;
    ASSERT_NE(1.0, dragged);
    p.select({moving});
    ASSERT_EQ(1, delete_selection(p.core()));
    p.document.processChanges();
    QTest::mouseRelease(speed, Qt::LeftButton, Qt::NoModifier, h + QPoint(60, 0));
    EXPECT_EQ(2, p.undoSteps());

    ASSERT_TRUE(p.document.undo());
    ASSERT_NE(nullptr, p.at(index));
    EXPECT_DOUBLE_EQ(dragged, p.read({p.at(index)}, ATTRIBUTE_ANIMATION_SPEED).real);
    ASSERT_TRUE(p.document.undo());
    EXPECT_DOUBLE_EQ(1.0, p.read({p.at(index)}, ATTRIBUTE_ANIMATION_SPEED).real);
    EXPECT_FALSE(can_undo(p.core()));
}

// Likewise a paste while the speed slider is dragged (the shortcut reaches
// the window meanwhile): the speed the drag gave before it stays undoable.
TEST(AttributesView, APasteDuringASpeedDragLeavesTheDragUndoable) {
    Panel p;
    FigureObject *moving = p.movingPoint(3);
    p.give({moving}, realValue(ATTRIBUTE_ANIMATION_SPEED, 1.0));
    const int index = p.indexOf(moving);
    p.select({moving});
    ASSERT_EQ(1, copy_selection(p.core()));
    reset_document_undo(p.core());
    p.select({moving});
    QSlider *speed = p.w<QSlider>("animSlider");
    const QPoint h = beginSpeedDrag(speed);
    const double dragged = p.read({moving}, ATTRIBUTE_ANIMATION_SPEED).real;
    ASSERT_NE(1.0, dragged);
    ASSERT_EQ(1, paste_clipboard(p.core()));
    p.document.processChanges();
    QTest::mouseRelease(speed, Qt::LeftButton, Qt::NoModifier, h + QPoint(60, 0));

    while (p.document.undo()) {
    }
    ASSERT_NE(nullptr, p.at(index));
    EXPECT_DOUBLE_EQ(1.0, p.read({p.at(index)}, ATTRIBUTE_ANIMATION_SPEED).real);
}

TEST(AttributesView, ValuesBeyondTheWidgetsAreHeldBeforeConverting) {
    Panel p;
    FigureObject *moving = p.movingPoint(3), *backwards = p.movingPoint(6);
    FigureObject *slider = p.slider();
    p.give({moving}, realValue(8, 1e300));
    p.give({backwards}, realValue(8, -1e300));
    p.give({slider}, realValue(9, -1e12, 1e12));
    p.select({moving});
    EXPECT_EQ(100, p.w<QSlider>("animSlider")->value());
    EXPECT_TRUE(p.w<QLabel>("animLabel")->text().endsWith(QLatin1String(" cm/s")));
    EXPECT_FALSE(p.w<QLabel>("animLabel")->text().startsWith(QLatin1Char('-')));
    p.select({backwards});
    EXPECT_EQ(-100, p.w<QSlider>("animSlider")->value());
    EXPECT_TRUE(p.w<QLabel>("animLabel")->text().startsWith(QLatin1Char('-')));
    p.select({slider});
    const AttributeValue range = p.read({slider}, 9);
    p.select({slider});
    if (range.real2 > 9999) {
        EXPECT_EQ(9999, p.w<QSpinBox>("maxSpinBox")->value());
        EXPECT_EQ(-9999, p.w<QSpinBox>("minSpinBox")->value());
    }
    // The refresh sent nothing back.
    EXPECT_EQ(range.real, p.read({slider}, 9).real);
}

// A document keeps each colour component with six decimals, so a byte
// colour comes back a hair below or above k/255. The panel shows the byte
// that was picked, and moving only the opacity keeps it.
TEST(AttributesView, ColoursReadFromADocumentKeepTheirBytes) {
    Panel p;
    FigureObject *segment = p.segment(1);
    for (int byte : {2, 128, 254}) {
        SCOPED_TRACE(byte);
        char written[32];
        snprintf(written, sizeof written, "%.6f", byte / 255.0);
        const double stored = atof(written);
        p.give({segment}, colourValue(ATTRIBUTE_PEN_COLOR, stored, 0, stored, 1));
        p.select({segment});
        const QColor expected(byte, 0, byte, 255);
        EXPECT_EQ(expected, p.w<QToolButton>("penColorButton")->palette().color(QPalette::Active, QPalette::Button));
        EXPECT_EQ(expected, p.view->penPicker()->currentColor());
        p.view->penPicker()->alphaSlider()->setValue(100);
        const AttributeValue after = p.read({segment}, ATTRIBUTE_PEN_COLOR);
        EXPECT_NEAR(byte / 255.0, after.color[0], 1e-9);
        EXPECT_NEAR(byte / 255.0, after.color[2], 1e-9);
        EXPECT_NEAR(100 / 255.0, after.color[3], 1e-9);
    }
}

// The style palette is saved with three significant digits, so a picked byte
// comes back up to an eighth of a byte off (76/255 as 0.298, 200/255 as
// 0.784). With a tool chosen the panel shows the tool's default colour as the
// byte that was picked, and moving only the opacity keeps it.
TEST(AttributesView, PaletteColoursReadFromADocumentKeepTheirBytes) {
    Panel p;
    p.document.setTool(QStringLiteral("circle_tool"), true);
    for (int byte : {25, 76, 111, 127, 200}) {
        SCOPED_TRACE(byte);
        char written[32];
        snprintf(written, sizeof written, "%.3g", byte / 255.0);
        const double stored = atof(written);
        StylePaletteEntry &entry = p.core()->style_palette[STYLE_KIND_CIRCLE];
        const double colour[4] = {stored, 0, stored, stored};
        memcpy(entry.pen_color, colour, sizeof entry.pen_color);
        p.view->updateView();
        const QColor expected(byte, 0, byte, byte);
        EXPECT_EQ(expected, p.w<QToolButton>("penColorButton")->palette().color(QPalette::Active, QPalette::Button));
        EXPECT_EQ(expected, p.view->penPicker()->currentColor());
        p.view->penPicker()->alphaSlider()->setValue(100);
        EXPECT_NEAR(byte / 255.0, entry.pen_color[0], 1e-9);
        EXPECT_NEAR(byte / 255.0, entry.pen_color[2], 1e-9);
        EXPECT_NEAR(100 / 255.0, entry.pen_color[3], 1e-9);
    }
}
