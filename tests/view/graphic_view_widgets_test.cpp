// The page view's texts of the activity widgets drawn through the view: the
// HTML each text routine receives (colour, emphasis, key labels, the French
// display texts, the error text), their pixels over the core's frames, and
// the text documents that load nothing outside the built-in resources; the
// picture build/screenshots/widgets-view.png.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/document/model3d.h"
#include "support/model_3ds_fixtures.h"
#include "core/document/string_tables.h"
#include "core/graph/object_lists.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_state.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_questions.h"
#include "core/render/gl_frame.h"
#include "tests/view/view_fixture.h"
#include "view/html_text_document.h"

namespace {

class WidgetView : public GraphicView {
public:
    using GraphicView::GraphicView;
    std::function<void(WidgetView *)> extra;
    int pass = 4;

protected:
    void paintGL() override {
        GraphicView::paintGL();
        if (!extra) return;
        setupProjection(false);
        set_gl_pass_state(pass);
        extra(this);
    }
};

struct WidgetScene {
    std::unique_ptr<Document> document{new Document(0, nullptr)};
    std::unique_ptr<WidgetView> view{new WidgetView(document.get(), viewFormat(), nullptr)};
    std::vector<GraphicView::HtmlTextCall> calls;

    WidgetScene() {
        view->resize(1000, 700);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        document->setActive(true);
        view->setHtmlTextRecorder([this](const GraphicView::HtmlTextCall &call) { calls.push_back(call); });
        view->updateGL();
        calls.clear();
    }
    ~WidgetScene() {
        view.reset();
        document.reset();
    }
    void loadLanguage(const char *language) {
        QFile file(QStringLiteral(SOURCE_DIR "/resources/languages/strings_") + QLatin1String(language) +
                   QStringLiteral(".xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        ASSERT_EQ(STRING_TABLE_LOADED, load_string_table(document->coreDocument()->string_table, xml.constData(),
                                                         xml.size(), STRING_GROUP_STRING));
    }
    QPointF page(double wx, double wy) const {
        double x = 0, y = 0;
        view->widgetToPage(wx, wy, &x, &y);
        return QPointF(x, y);
    }
    QImage frame() {
        calls.clear();
        view->updateGL();
        return view->grabFrameBuffer();
    }
    const GraphicView::HtmlTextCall *find(const QString &html) const {
        for (const auto &call : calls)
            if (call.html == html) return &call;
        return nullptr;
    }
};

DrawStyle penStyle(double r, double g, double b) {
    DrawStyle style;
    std::memset(&style, 0, sizeof style);
    style.pen_color[0] = r, style.pen_color[1] = g, style.pen_color[2] = b, style.pen_color[3] = 1;
    style.fill_color[0] = style.fill_color[1] = style.fill_color[2] = style.fill_color[3] = 1;
    style.pen_size = 1;
    return style;
}

// Corners of a box in the core's order: (x0, y1), (x0, y0), (x1, y0), (x1, y1)
// with the first corner its top-left in the view.
void boxCorners(double x, double y, double w, double h, double *c) {
    const double v[8] = {x, y, x, y + h, x + w, y + h, x + w, y};
    std::memcpy(c, v, sizeof v);
}

int countNear(const QImage &image, QColor color, int tolerance, QRect area) {
    int n = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <=
                tolerance)
                ++n;
        }
    return n;
}

struct CalculatorFixture {
    std::vector<CalculatorKeyDrawing> keys;
    CalculatorDrawing record;
    CalculatorFixture(QPointF origin, const char *expression, const char *result) {
        std::memset(&record, 0, sizeof record);
        boxCorners(origin.x(), origin.y(), 260, 300, record.frame);
        const char *names[] = {"TITLE", "CLOSE", "EXPRESSION", "RESULT", "RESULT_SYMBOL", "7", ".", "-",
                               "*",     "/",     "DELETE",     "CLEAR",  "+",             "NOT_A_KEY"};
        const double boxes[][4] = {{10, 5, 200, 25},    {225, 5, 25, 25},   {10, 35, 240, 40}, {30, 80, 220, 40},
                                   {10, 80, 20, 40},    {10, 130, 50, 40},  {70, 130, 50, 40}, {130, 130, 50, 40},
                                   {190, 130, 50, 40},  {10, 180, 50, 40},  {70, 180, 50, 40}, {130, 180, 50, 40},
                                   {190, 180, 50, 40},  {10, 230, 50, 40}};
        for (int i = 0; i < int(sizeof names / sizeof *names); ++i) {
            CalculatorKeyDrawing key;
            std::memset(&key, 0, sizeof key);
            key.name = names[i];
            boxCorners(origin.x() + boxes[i][0], origin.y() + boxes[i][1], boxes[i][2], boxes[i][3], key.corners);
            keys.push_back(key);
        }
        record.keys = keys.data();
        record.key_count = int(keys.size());
        record.expression = expression;
        record.result = result;
    }
};

}  // namespace

// A question and its responses: the pen colour as FF7F00, the emphasis tags
// in the order b, i, u inside it, the text at the area's corner.
TEST(GraphicViewWidgets, McqTextsCarryColourAndEmphasis) {
    WidgetScene s;
    McqAreaDrawing areas[4];
    std::memset(areas, 0, sizeof areas);
    const QPointF o = s.page(200, 200);
    const char *names[4] = {"QUESTION_AREA", "RESPONSE_AREA", "RESPONSE_AREA", "RESPONSE_CHECKBOX"};
    const char *texts[4] = {"Combien ?", "Douze", "", "x"};
    const char *styles[4] = {"bold italic", "underline italic bold", nullptr, "bold"};
    for (int i = 0; i < 4; ++i) {
        areas[i].name = names[i];
        areas[i].text = texts[i];
        areas[i].font_style = styles[i];
        areas[i].font_size = 20;
        boxCorners(o.x() + 20, o.y() + 20 + 50 * i, 200, 40, areas[i].corners);
    }
    McqDrawing mcq;
    std::memset(&mcq, 0, sizeof mcq);
    boxCorners(o.x(), o.y(), 400, 260, mcq.frame);
    mcq.areas = areas;
    mcq.area_count = 4;
    const DrawStyle style = penStyle(1, 0.5, 0);
    s.view->extra = [&](WidgetView *view) { EXPECT_EQ(1, view->drawQcm(&mcq, &style)); };
    const QImage image = s.frame();
    ASSERT_EQ(2u, s.calls.size());
    EXPECT_EQ(QStringLiteral("<font color=\"#FF7F00\"><b><i>Combien ?</i></b></font>"), s.calls[0].html);
    EXPECT_EQ(QStringLiteral("<font color=\"#FF7F00\"><b><i><u>Douze</u></i></b></font>"), s.calls[1].html);
    EXPECT_EQ(20, s.calls[0].pointSize);
    EXPECT_FALSE(s.calls[0].rightAligned);
    // Orange text at the question's corner.
    EXPECT_GT(countNear(image, QColor(255, 127, 0), 90, QRect(215, 215, 200, 45)), 10);

    // No style or no record: nothing.
    s.view->extra = [&](WidgetView *view) {
        EXPECT_EQ(0, view->drawQcm(&mcq, nullptr));
        EXPECT_EQ(0, view->drawQcm(nullptr, &style));
    };
    s.frame();
    EXPECT_TRUE(s.calls.empty());
}

// A question's text is drawn at its own size whatever the zoom: its image is
// as wide as the text laid out, the same image a box wide enough for it
// takes. Drawn in a box of its own width gone to the page and back, the
// width could come back a hair short, and the text lost its first column
// of pixels at about one zoom in twenty.
TEST(GraphicViewWidgets, McqTextsKeepTheirWholeWidthAtEveryZoom) {
    WidgetScene s;
    McqAreaDrawing area;
    std::memset(&area, 0, sizeof area);
    area.name = "RESPONSE_AREA";
    area.text = "Answer 12";
    area.font_size = 18;
    McqDrawing mcq;
    std::memset(&mcq, 0, sizeof mcq);
    mcq.areas = &area;
    mcq.area_count = 1;
    const DrawStyle style = penStyle(0, 0, 0);
    int cut = 0;
    for (int step = 0; step < 60; ++step) {
        const double zoom = 0.5 + 0.037 * step;
        SCOPED_TRACE(zoom);
        s.view->setZoom(zoom);
        const QPointF o = s.page(100, 100);
        boxCorners(o.x(), o.y(), 300, 100, mcq.frame);
        boxCorners(o.x() + 10, o.y() + 10, 200, 40, area.corners);
        // The page's own texts at this zoom first.
        s.view->extra = nullptr;
        s.frame();
        const int before = s.view->textRendersDone();
        s.view->extra = [&](WidgetView *view) {
            ASSERT_EQ(1, view->drawQcm(&mcq, &style));
            ASSERT_EQ(1u, s.calls.size());
            // The same text in a box far wider than it: never cut.
            const GraphicView::HtmlTextCall drawn = s.calls[0];
            EXPECT_TRUE(view->drawHtmlText(drawn.html, o.x() + 10, o.y() + 10, 100000, 0, "Arial", drawn.pointSize,
                                           0, 1.0, false));
        };
        s.frame();
        // One image for both draws.
        if (s.view->textRendersDone() - before > 1) ++cut;
    }
    EXPECT_EQ(0, cut) << "zooms at which the question's text was cut";
}

// A question is laid out from its texts as the page measures them. An opened
// document is read into a figure of its own, laid out before the page lends
// it those measures: its questions, on every page, were left laid out with
// stand-in sizes (every text 100 by 50 pixels), their frames far too large
// and their buttons below their answers, until an edit laid them out again.
TEST(GraphicViewWidgets, QuestionsOfAnOpenedDocumentAreLaidOutAsThePageMeasures) {
    QTemporaryDir folder;
    const QString firstPage = folder.filePath(QStringLiteral("question.rida"));
    {
        Document author(0, nullptr);
        ASSERT_TRUE(author.loadFile(QStringLiteral(SOURCE_DIR "/tests/data/app/one_point.rida"), 0));
        Figure *figure = get_document_figure(author.coreDocument());
        FigureObject *question = create_mcq(figure->objects);
        ASSERT_NE(nullptr, question);
        init_object_runtime(question, figure);
        object_id(figure->objects, question);
        int layer = 0;
        ASSERT_EQ(1, get_active_layer(figure, &layer));
        ASSERT_EQ(1, set_dependants_layer(layer, question, figure));
        ASSERT_TRUE(author.writeFile(&firstPage, nullptr));
    }
    const struct Case {
        const char *name;
        QString path;
        int page;
    } cases[] = {
        {"on the page shown", firstPage, 1},
        {"on another page", QStringLiteral(SOURCE_DIR "/tests/data/app/pupil_exercise.rida"), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        ASSERT_TRUE(f.document->loadFile(c.path, 0));
        f.document->gotoPage(c.page);
        f.document->processChanges();
        f.view->updateGL();
        Figure *figure = get_document_figure(f.document->coreDocument());
        FigureObject *question = nullptr;
        for (FigureObject *o = figure->objects->first; o && !question; o = o->next)
            if (get_mcq_data(o)) question = o;
        ASSERT_NE(nullptr, question);
        const McqData *data = get_mcq_data(question);
        ASSERT_GT(data->part_count, 0);
        const double width = data->width, height = data->height;
        const std::vector<McqLayoutPart> shown(data->parts, data->parts + data->part_count);
        // Laid out again now, with the page's measures.
        ASSERT_EQ(1, evaluate_mcq(question));
        EXPECT_DOUBLE_EQ(data->width, width);
        EXPECT_DOUBLE_EQ(data->height, height);
        ASSERT_EQ(int(shown.size()), data->part_count);
        for (int i = 0; i < data->part_count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(data->parts[i].left, shown[i].left);
            EXPECT_DOUBLE_EQ(data->parts[i].top, shown[i].top);
            EXPECT_DOUBLE_EQ(data->parts[i].right, shown[i].right);
            EXPECT_DOUBLE_EQ(data->parts[i].bottom, shown[i].bottom);
        }
    }
}

// The calculator's labels by key name, its displays rewritten in the
// document's language, the error text at 14 points in English and French.
TEST(GraphicViewWidgets, CalculatorLabelsAndDisplays) {
    WidgetScene s;
    s.loadLanguage("fr_FR");
    const QPointF o = s.page(300, 150);
    CalculatorFixture calculator(o, "2*<var_name>a</var_name>-1E6", "1234567.891");
    const DrawStyle style = penStyle(0, 0, 0);
    s.view->extra = [&](WidgetView *view) { view->drawCalculator(&calculator.record, &style); };
    QImage image = s.frame();
    QStringList labels;
    for (const auto &call : s.calls)
        if (!std::strcmp(call.routine, "calculator")) labels << call.html;
    EXPECT_EQ((QStringList{QStringLiteral("Calculatrice"), QStringLiteral("="), QStringLiteral("7"),
                           QStringLiteral(","), QStringLiteral("&minus;"), QStringLiteral("&times;"),
                           QStringLiteral("&divide;"), QStringLiteral("&larr;"), QStringLiteral("C"),
                           QStringLiteral("+")}),
              labels);
    const auto *result = s.find(QStringLiteral("1 234 567,891"));
    ASSERT_NE(nullptr, result);
    EXPECT_TRUE(result->rightAligned);
    EXPECT_EQ(18, result->pointSize);
    const auto *expression = s.find(QStringLiteral("2&times;<b>a</b>&minus;10<sup>6</sup>"));
    ASSERT_NE(nullptr, expression);
    EXPECT_FALSE(expression->rightAligned);
    // White label over its black shadow on the "7" key.
    const QRect seven(300, 150 + 100, 80, 100);
    EXPECT_GT(countNear(image, Qt::white, 40, seven), 5);

    for (const char *language : {"en_US", "fr_FR"}) {
        SCOPED_TRACE(language);
        WidgetScene t;
        t.loadLanguage(language);
        CalculatorFixture failed(t.page(300, 150), "1/0", "ERROR");
        t.view->extra = [&](WidgetView *view) { view->drawCalculator(&failed.record, &style); };
        t.frame();
        const QString error = QString::fromUtf8(language[0] == 'e' ? "Error" : "Erreur");
        const auto *call = t.find(error);
        ASSERT_NE(nullptr, call);
        EXPECT_EQ(14, call->pointSize);
    }

    // An empty result or expression draws no display text.
    calculator.record.result = "";
    calculator.record.expression = nullptr;
    s.frame();
    for (const auto &call : s.calls) EXPECT_STRNE("html", call.routine) << call.html.toStdString();
}

// The HTML of a document names files only the built-in resources may give:
// an endless file or a FIFO never reaches the layout.
TEST(GraphicViewWidgets, HtmlDocumentsLoadOnlyBuiltInResources) {
    EXPECT_TRUE(HtmlTextDocument::isLoadable(QUrl(QStringLiteral(":/resources/bitmaps/points/point_vcl1.png"))));
    EXPECT_TRUE(HtmlTextDocument::isLoadable(QUrl(QStringLiteral("qrc:/resources/x.png"))));
    for (const char *name : {"/dev/zero", "file:///dev/zero", "picture.png", "../x.png", "http://example.org/x.png"})
        EXPECT_FALSE(HtmlTextDocument::isLoadable(QUrl(QString::fromLatin1(name)))) << name;

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(0, mkfifo(fifo.toLocal8Bit().constData(), 0600));
    QElapsedTimer clock;
    clock.start();
    for (const QString &src : {QStringLiteral("/dev/zero"), fifo}) {
        HtmlTextDocument layout;
        layout.setHtml(QStringLiteral("<p>a<img src=\"%1\">b</p>").arg(src));
        EXPECT_GT(layout.size().width(), 0);
    }
    EXPECT_LT(clock.elapsed(), 5000);

    // A built-in picture is laid out at its size; the same picture from a
    // file is not read.
    const QString resource = QStringLiteral(":/resources/bitmaps/points/point_vcl1.png");
    const QImage picture(resource);
    ASSERT_FALSE(picture.isNull());
    const QString copy = folder.filePath(QStringLiteral("copy.png"));
    ASSERT_TRUE(picture.scaled(200, 200).save(copy));
    HtmlTextDocument fromResource, fromFile;
    fromResource.setHtml(QStringLiteral("<img src=\"%1\">").arg(resource));
    fromFile.setHtml(QStringLiteral("<img src=\"%1\">").arg(copy));
    EXPECT_GE(fromResource.size().width(), picture.width());
    EXPECT_LT(fromFile.size().width(), 100);

    // Through the view: a response naming the FIFO is drawn without blocking.
    WidgetScene s;
    McqAreaDrawing area;
    std::memset(&area, 0, sizeof area);
    area.name = "RESPONSE_AREA";
    const QByteArray text = QStringLiteral("oui<img src=\"%1\">").arg(fifo).toUtf8();
    area.text = text.constData();
    area.font_size = 14;
    const QPointF o = s.page(100, 100);
    boxCorners(o.x(), o.y(), 100, 30, area.corners);
    McqDrawing mcq;
    std::memset(&mcq, 0, sizeof mcq);
    boxCorners(o.x(), o.y(), 200, 100, mcq.frame);
    mcq.areas = &area;
    mcq.area_count = 1;
    const DrawStyle style = penStyle(0, 0, 0);
    s.view->extra = [&](WidgetView *view) { view->drawQcm(&mcq, &style); };
    clock.restart();
    s.frame();
    EXPECT_EQ(1u, s.calls.size());
    EXPECT_LT(clock.elapsed(), 5000);
}

// A question and a calculator, for a person to look at.
TEST(GraphicViewWidgets, Screenshot) {
    WidgetScene s;
    s.loadLanguage("en_US");
    McqAreaDrawing areas[5];
    std::memset(areas, 0, sizeof areas);
    const QPointF q = s.page(60, 80);
    const char *names[5] = {"QUESTION_AREA", "RESPONSE_CHECKBOX", "RESPONSE_AREA", "RESPONSE_CHECKBOX",
                            "RESPONSE_AREA"};
    const char *texts[5] = {"How many sides has a hexagon?", nullptr, "Six", nullptr, "Eight"};
    const char *styles[5] = {"bold", nullptr, "italic", nullptr, "underline"};
    const double at[5][2] = {{20, 20}, {20, 70}, {60, 70}, {20, 120}, {60, 120}};
    for (int i = 0; i < 5; ++i) {
        areas[i].name = names[i];
        areas[i].text = texts[i];
        areas[i].font_style = styles[i];
        areas[i].font_size = 16;
        areas[i].pressed = i == 1;
        boxCorners(q.x() + at[i][0], q.y() + at[i][1], i % 2 && i ? 30 : 300, 30, areas[i].corners);
    }
    McqDrawing mcq;
    std::memset(&mcq, 0, sizeof mcq);
    boxCorners(q.x(), q.y(), 360, 180, mcq.frame);
    mcq.areas = areas;
    mcq.area_count = 5;
    CalculatorFixture calculator(s.page(500, 80), "2*<var_name>a</var_name>+21E6/3", "1234567.891");
    const DrawStyle question = penStyle(0.1, 0.2, 0.6), body = penStyle(0, 0, 0);
    s.view->extra = [&](WidgetView *view) {
        view->drawQcm(&mcq, &question);
        view->drawCalculator(&calculator.record, &body);
    };
    const QImage image = s.frame();
    const QString folder = QDir(QStringLiteral(BUILD_DIR)).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("widgets-view.png"))));
}

namespace {

// A view that draws previews at the end of each frame in pass 0.
class PreviewView : public GraphicView {
public:
    using GraphicView::GraphicView;
    std::function<void(PreviewView *)> extra;

protected:
    void paintGL() override {
        GraphicView::paintGL();
        if (!extra) return;
        setupProjection(false);
        set_gl_pass_state(0);
        extra(this);
    }
};

}  // namespace

// The numbers of a ruler preview: every centimetre, the fifth ones bold and
// larger; whole points only; the protractor's 37 numbers, none for a
// measured point on the centre.
TEST(GraphicViewWidgets, InstrumentPreviewNumbers) {
    std::unique_ptr<Document> document(new Document(0, nullptr));
    std::unique_ptr<PreviewView> view(new PreviewView(document.get(), viewFormat(), nullptr));
    view->resize(1000, 700);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    std::vector<GraphicView::HtmlTextCall> calls;
    view->setHtmlTextRecorder([&](const GraphicView::HtmlTextCall &call) { calls.push_back(call); });
    DrawStyle style;
    std::memset(&style, 0, sizeof style);
    double x = 0, y = 0;
    view->widgetToPage(300, 300, &x, &y);
    const double ruler[4] = {x, y, x + 189, y};
    bool drawn = false;
    view->extra = [&](PreviewView *v) { drawn = v->drawRulerPreview("virtual_ruler_pick_endpoint", 4, ruler, &style); };
    calls.clear();
    view->updateGL();
    EXPECT_TRUE(drawn);
    QStringList texts;
    for (const auto &call : calls) texts << call.html + QStringLiteral("@") + QString::number(call.pointSize);
    EXPECT_EQ((QStringList{QStringLiteral("<b>0</b>@14"), QStringLiteral("1@12"), QStringLiteral("2@12"),
                           QStringLiteral("3@12"), QStringLiteral("4@12"), QStringLiteral("<b>5</b>@14")}),
              texts);

    // The end point needs two whole points; another key draws nothing.
    for (int count : {1, 2, 3}) {
        view->extra = [&](PreviewView *v) {
            drawn = v->drawRulerPreview("virtual_ruler_pick_endpoint", count, ruler, &style);
        };
        calls.clear();
        view->updateGL();
        EXPECT_FALSE(drawn) << count;
        EXPECT_TRUE(calls.empty()) << count;
    }
    view->extra = [&](PreviewView *v) { drawn = v->drawRulerPreview("no_such_hint", 4, ruler, &style); };
    view->updateGL();
    EXPECT_FALSE(drawn);

    // A ruler reaching 10^7 cm away numbers only what the view can show.
    const double far[4] = {x, y, x + 37.8e7, y};
    view->extra = [&](PreviewView *v) { drawn = v->drawRulerPreview("virtual_ruler_pick_endpoint", 4, far, &style); };
    calls.clear();
    QElapsedTimer clock;
    clock.start();
    view->updateGL();
    EXPECT_TRUE(drawn);
    EXPECT_LT(calls.size(), 200u);
    EXPECT_LT(clock.elapsed(), 5000);

    // Protractor: 19 graduations numbered on two scales, 90 once.
    for (int count : {2, 3, 6}) {
        const double points[6] = {x, y, x + 100, y, x, y};
        view->extra = [&](PreviewView *v) { drawn = v->drawProtractorPreview("hint", count, points, &style); };
        calls.clear();
        view->updateGL();
        EXPECT_TRUE(drawn) << count;
        EXPECT_EQ(37u, calls.size()) << count;
    }
}

// Two images of one medium share a texture, a selected one also its ghost; a
// key without image draws the not-found picture, cached under its own key; a
// damaged medium is the placeholder, the document unchanged.
TEST(GraphicViewWidgets, ImageMediaShareTexturesAndFallBack) {
    WidgetScene s;
    CoreDocument *core = s.document->coreDocument();
    QImage red(40, 20, QImage::Format_ARGB32);
    red.fill(QColor(200, 20, 20));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    char key[33] = {};
    ASSERT_EQ(1, add_media(core, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, "red.png", png.size(),
                           png.constData(), key));
    static const char damagedBytes[] = "\x89PNG\r\n\x1a\n not a picture";
    const QByteArray damaged(damagedBytes, sizeof damagedBytes - 1);
    char broken[33] = {};
    ASSERT_EQ(1, add_media(core, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, "broken.png", damaged.size(),
                           damaged.constData(), broken));
    auto kinds = [&](int kind) {
        int n = 0;
        for (const TextureCacheEntry *entry : s.view->textureCache()) n += entry->kind == kind;
        return n;
    };
    double a[8], b[8], c[8], d[8];
    boxCorners(s.page(100, 100).x(), s.page(100, 100).y(), 80, 40, a);
    boxCorners(s.page(300, 100).x(), s.page(300, 100).y(), 80, 40, b);
    boxCorners(s.page(500, 100).x(), s.page(500, 100).y(), 80, 40, c);
    boxCorners(s.page(700, 100).x(), s.page(700, 100).y(), 80, 40, d);
    s.view->pass = 0;
    DrawStyle plain = penStyle(0, 0, 0), selected = penStyle(0, 0, 0);
    selected.flags = 0x1;
    s.view->extra = [&](WidgetView *view) {
        EXPECT_TRUE(view->drawImage(key, 8, a, &plain));
        EXPECT_TRUE(view->drawImage(key, 8, b, &selected));
        EXPECT_TRUE(view->drawImage("no such medium", 8, c, &plain));
        EXPECT_TRUE(view->drawImage(broken, 8, d, &plain));
        EXPECT_FALSE(view->drawImage(key, 6, a, &plain));
        EXPECT_FALSE(view->drawImage(nullptr, 8, a, &plain));
    };
    const QImage image = s.frame();
    // The medium once, the not-found picture once for both missing ones.
    EXPECT_EQ(2, kinds(TEXTURE_MEDIA_IMAGE));
    EXPECT_EQ(1, kinds(TEXTURE_PALE_MEDIA_IMAGE));
    EXPECT_GT(countNear(image, QColor(200, 20, 20), 60, QRect(100, 100, 80, 40)), 1000);
    EXPECT_GT(countNear(image, QColor(200, 20, 20), 60, QRect(300, 100, 80, 40)), 1000);
    // The not-found picture's light ground where the medium is missing or
    // damaged, not the medium's red.
    EXPECT_LT(countNear(image, QColor(200, 20, 20), 60, QRect(500, 100, 80, 40)), 400);
    EXPECT_GT(countNear(image, QColor(235, 240, 247), 20, QRect(500, 100, 80, 40)), 1000);
    EXPECT_GT(countNear(image, QColor(235, 240, 247), 20, QRect(700, 100, 80, 40)), 1000);
    // A second frame adds nothing.
    s.frame();
    EXPECT_EQ(2, kinds(TEXTURE_MEDIA_IMAGE));
    EXPECT_EQ(1, kinds(TEXTURE_PALE_MEDIA_IMAGE));
}

// A model texture declaring 20,000 x 20,000 pixels is refused by the shared
// decoder before any pixel is made, and a damaged one too: each draws as one
// white pixel, cached, and the model is still drawn.
TEST(GraphicViewWidgets, ModelTexturesGoThroughTheSharedDecoder) {
    // A PNG signature and header announcing the giant size, no pixel data.
    QByteArray giant("\x89PNG\r\n\x1a\n", 8);
    QByteArray header("IHDR", 4);
    for (quint32 side : {20000u, 20000u})
        for (int shift = 24; shift >= 0; shift -= 8) header.append(char((side >> shift) & 0xFF));
    header.append("\x08\x06\x00\x00\x00", 5);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(header.constData()), uInt(header.size())));
    giant.append(QByteArray("\x00\x00\x00\x0D", 4)).append(header);
    for (int shift = 24; shift >= 0; shift -= 8) giant.append(char((crc >> shift) & 0xFF));
    for (const QByteArray &bytes : {giant, QByteArray("JPEG bytes")}) {
        QTemporaryDir dir;
        QFile model(dir.filePath(QStringLiteral("cube.3ds")));
        ASSERT_TRUE(model.open(QIODevice::WriteOnly));
        model.write(QByteArray::fromStdString(f3ds::textured_cube("C:\\MAPS\\WOOD.JPG")));
        model.close();
        QFile texture(dir.filePath(QStringLiteral("wood.jpg")));
        ASSERT_TRUE(texture.open(QIODevice::WriteOnly));
        texture.write(bytes);
        texture.close();
        WidgetScene s;
        s.view->pass = 0;
        char key[MEDIA_KEY_MAX_LENGTH + 1] = {};
        ASSERT_TRUE(s.document->addMedia(model.fileName(), MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key, true));
        Model3D *cube = s.document->model3d(QString::fromLatin1(key));
        ASSERT_NE(nullptr, cube);
        ASSERT_EQ(1u, cube->texture_count);
        double corners[8];
        boxCorners(s.page(400, 300).x(), s.page(400, 300).y(), 200, 200, corners);
        DrawStyle style = penStyle(0, 0, 0);
        int drawn = 0;
        s.view->extra = [&](WidgetView *view) { drawn = view->drawModel(key, 8, corners, 1, &style); };
        QElapsedTimer clock;
        clock.start();
        s.frame();
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_NE(0u, cube->textures[0].gl_name);
        int entries = 0;
        for (const TextureCacheEntry *entry : s.view->textureCache())
            if (entry->kind == TEXTURE_MODEL) {
                ++entries;
                EXPECT_LE(entry->width, 1);
            }
        EXPECT_EQ(1, entries);
        s.frame();
        entries = 0;
        for (const TextureCacheEntry *entry : s.view->textureCache()) entries += entry->kind == TEXTURE_MODEL;
        EXPECT_EQ(1, entries) << "an unchanged second frame adds nothing";
        (void)drawn;
    }
}
