// A page built by clicks, kept as a picture under the build tree for a person
// to look at (view_screenshot.png); each object shows where it was clicked.
#include <gtest/gtest.h>

#include <QDir>

#include "core/document/core_document.h"
#include "core/document/tool_table.h"
#include "core/model/figure.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "tests/view/view_fixture.h"

namespace {

void clickWith(ViewFixture &f, const char *tool, std::initializer_list<QPoint> points) {
    ASSERT_EQ(1, set_current_tool(f.document->coreDocument(), find_tool_id(tool), 0, nullptr));
    for (const QPoint &at : points) {
        QTest::mouseMove(f.view.get(), at);
        QTest::mouseClick(f.view.get(), Qt::LeftButton, Qt::NoModifier, at);
    }
}

}  // namespace

TEST(GraphicViewScreenshot, APageWithPointsLinesCirclesAndAPolygon) {
    ViewFixture f(0, 1000, 700);
    ASSERT_TRUE(f.document->setPageSize(21, 14.85));
    f.view->updateGL();
    clickWith(f, "point_tool", {{150, 150}, {200, 120}, {260, 170}});
    clickWith(f, "segment_tool", {{120, 400}, {400, 300}});
    clickWith(f, "line_tool", {{150, 600}, {850, 520}});
    clickWith(f, "circle_tool", {{600, 250}, {680, 250}});
    clickWith(f, "quadrilateral_tool", {{450, 450}, {600, 420}, {650, 560}, {480, 600}});
    int lines = 0, circles = 0, polygons = 0, points = 0;
    for (FigureObject *o = f.document->coreDocument()->figure->objects->first; o; o = o->next) {
        if (o->kind >= KIND_POINT_FREE && o->kind <= KIND_POINT_BUILT) ++points;
        if (o->kind >= KIND_LINE_BY_POINT_AND_DIRECTION && o->kind <= KIND_LINE_VECTOR_BUILT) ++lines;
        if (o->kind >= KIND_CIRCLE_BY_CENTER_AND_RADIUS && o->kind <= KIND_CIRCLE_ARC_BUILT) ++circles;
        if (o->kind >= KIND_POLYGON_BY_N_POINTS && o->kind <= KIND_POLYGON_BUILT) ++polygons;
    }
    EXPECT_GE(points, 3);
    EXPECT_EQ(2, lines);
    EXPECT_EQ(1, circles);
    EXPECT_EQ(1, polygons);
    const QImage frame = f.view->frame();
    const QString path = QDir(QStringLiteral(BUILD_DIR)).filePath(QStringLiteral("view_screenshot.png"));
    ASSERT_TRUE(frame.save(path));
    // Each object is drawn where it was clicked: ink (anything darker than
    // the sheet) on each point, on the segment, the line, the circle and the
    // polygon's sides; the sheet between them stays white.
    auto inkNear = [&frame](QPoint at) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QPoint q = at + QPoint(dx, dy);
                if (frame.rect().contains(q) && qGray(frame.pixel(q)) < 160) return true;
            }
        return false;
    };
    const struct {
        const char *name;
        QPoint at;
    } drawn[] = {
        {"first point", {150, 150}}, {"second point", {200, 120}}, {"third point", {260, 170}},
        {"segment", {260, 350}},     {"line", {500, 560}},         {"circle", {600, 170}},
        {"circle", {520, 250}},      {"polygon side", {525, 435}}, {"polygon side", {565, 580}},
    };
    for (const auto &object : drawn) {
        SCOPED_TRACE(object.name);
        EXPECT_TRUE(inkNear(object.at)) << object.at.x() << ", " << object.at.y();
    }
    for (const QPoint &empty : {QPoint(400, 150), QPoint(800, 300), QPoint(300, 480)}) {
        EXPECT_FALSE(inkNear(empty)) << empty.x() << ", " << empty.y();
    }
    double px = 0, py = 0;
    f.view->pageToWidget(10, 10, &px, &py);
    EXPECT_EQ(QColor(Qt::white), QColor(frame.pixel(int(px), int(py))));
}
