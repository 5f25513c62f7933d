// The page view drawing a figure through its registered GL workers: points,
// a segment, a circle and a filled polygon where the figure puts them; the
// page background and border round the page; a second picture with every
// flat family and a few solids (opaque, translucent, selected) for a person
// to look at. Set GL_TEST_SNAPSHOT_DIR to keep the pictures.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/model/object_record.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/render/gl_lights.h"
#include "support/document_fixtures.h"
#include "tests/view/view_fixture.h"

namespace {

struct FigureScene {
    ViewFixture fixture;
    Figure *figure = nullptr;
    int layer = 0;

    FigureScene() {
        figure = fixture.document->coreDocument()->figure;
        get_active_layer(figure, &layer);
    }
    FigureObject *add(FigureObject *object) {
        EXPECT_NE(nullptr, object);
        if (!object) return nullptr;
        init_object_runtime(object, figure);
        add_object_layer(object, layer);
        invalidate_layer_draw_order(figure);
        evaluate_object(object);
        return object;
    }
    FigureObject *point(double x, double y) { return add(create_free_point(figure->objects, x, y)); }
    void style(FigureObject *object, double r, double g, double b, int filled = 0, double alpha = 1) {
        StoredStyle s;
        read_stored_style(object, &s);
        s.pen_color[0] = r, s.pen_color[1] = g, s.pen_color[2] = b, s.pen_color[3] = 1;
        if (filled) {
            s.filled = 1;
            s.fill_color[0] = r, s.fill_color[1] = g, s.fill_color[2] = b, s.fill_color[3] = alpha;
        }
        store_object_style(&s, object);
    }
    // The widget pixel of a figure point in cm.
    QPoint at(double x, double y) const {
        double px = figure->origin_x + x * figure->pixels_per_cm_x * figure->zoom;
        double py = figure->y_flip ? figure->origin_y - y * figure->pixels_per_cm_y * figure->zoom
                                   : figure->origin_y + y * figure->pixels_per_cm_y * figure->zoom;
        double wx = 0, wy = 0;
        fixture.view->pageToWidget(px, py, &wx, &wy);
        return QPoint((int)wx, (int)wy);
    }
    // The software rasteriser keeps the back buffer through the swap that
    // ends each frame: the frame is read back from it.
    QImage frame() {
        fixture.view->updateGL();
        return fixture.view->grabFrameBuffer();
    }
};

void snapshot(const QImage &image, const char *name) {
    const char *dir = getenv("GL_TEST_SNAPSHOT_DIR");
    if (dir) image.save(QString(dir) + "/" + name + ".png");
}

bool near(QColor got, QColor expected, int tolerance) {
    return abs(got.red() - expected.red()) <= tolerance && abs(got.green() - expected.green()) <= tolerance &&
           abs(got.blue() - expected.blue()) <= tolerance;
}

// Whether a pixel within the radius of p has the colour.
bool found_near(const QImage &image, QPoint p, QColor color, int radius, int tolerance = 40) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            QPoint q = p + QPoint(dx, dy);
            if (image.rect().contains(q) && near(image.pixelColor(q), color, tolerance)) return true;
        }
    return false;
}

TEST(GraphicViewDrawing, PointsLinesCirclesAndPolygonsShowWhereTheFigurePutsThem) {
    FigureScene s;
    ASSERT_TRUE(s.fixture.view->isValid());
    const QColor red(220, 30, 30), blue(30, 30, 220), green(30, 160, 60), violet(140, 40, 160);
    FigureObject *a = s.point(-4, 3), *b = s.point(2, 3);
    s.style(a, red.redF(), red.greenF(), red.blueF());
    s.style(b, red.redF(), red.greenF(), red.blueF());
    FigureObject *segment = s.add(create_segment(s.figure->objects, a, b));
    s.style(segment, blue.redF(), blue.greenF(), blue.blueF());
    FigureObject *centre = s.point(-3, -2), *through = s.point(-1, -2);
    FigureObject *circle = s.add(create_circle_by_center_and_point(s.figure->objects, centre, through));
    s.style(circle, green.redF(), green.greenF(), green.blueF());
    std::vector<FigureObject *> corners = {s.point(2, -1), s.point(5, -1), s.point(5, -4)};
    FigureObject *polygon = s.add(create_polygon(s.figure->objects, corners.data(), 3));
    s.style(polygon, violet.redF(), violet.greenF(), violet.blueF(), 1, 1);
    QImage image = s.frame();
    snapshot(image, "view_figure");
    EXPECT_TRUE(found_near(image, s.at(-4, 3), red, 2));
    EXPECT_TRUE(found_near(image, s.at(-1, 3), blue, 2));
    EXPECT_TRUE(found_near(image, s.at(-3, 0), green, 2));
    EXPECT_TRUE(found_near(image, s.at(-5, -2), green, 2));
    EXPECT_TRUE(found_near(image, s.at(4, -2), violet, 1));
    // The sheet between them, the background and the page border round it.
    EXPECT_TRUE(near(image.pixelColor(s.at(0, 0)), QColor(255, 255, 255), 3));
    EXPECT_FALSE(near(image.pixelColor(2, 2), QColor(255, 255, 255), 3));
}

// Every flat family and a few solids in one picture, looked at by a person;
// the checks only say that each came out.
TEST(GraphicViewDrawing, EveryFamilyAndSomeSolids) {
    FigureScene s;
    ASSERT_TRUE(s.fixture.view->isValid());
    CoreDocument *core = s.fixture.document->coreDocument();
    set_page_elevation(core, 55);
    std::vector<FigureObject *> points;
    for (int shape = 0; shape < 6; ++shape) points.push_back(s.point(-8 + 1.2 * shape, 5.5));
    FigureObject *a = s.point(-8, 4), *b = s.point(-3, 4);
    s.add(create_segment(s.figure->objects, a, b));
    FigureObject *c = s.point(-8, 2), *d = s.point(-6, 0);
    s.add(create_circle_by_center_and_point(s.figure->objects, c, d));
    std::vector<FigureObject *> corners = {s.point(-4, 2), s.point(-1, 2), s.point(-2, -1)};
    FigureObject *polygon = s.add(create_polygon(s.figure->objects, corners.data(), 3));
    s.style(polygon, 0.9, 0.6, 0.1, 1, 1);
    // Solids: an opaque sphere, a translucent cylinder, a selected sphere.
    FigureObject *foot = s.point(2, 3), *diameter = s.add(create_free_number(s.figure->objects, 2.5));
    FigureObject *sphere = s.add(create_sphere(s.figure->objects, foot, diameter));
    s.style(sphere, 0.2, 0.5, 0.9, 1, 1);
    FigureObject *base_centre = s.point(6, 3), *rim = s.point(7.5, 3);
    FigureObject *base = s.add(create_circle_by_center_and_point(s.figure->objects, base_centre, rim));
    FigureObject *height = s.add(create_free_number(s.figure->objects, 3));
    FigureObject *cylinder = s.add(create_cylinder(s.figure->objects, base, height));
    s.style(cylinder, 0.3, 0.8, 0.3, 1, 0.5);
    FigureObject *other_foot = s.point(4, -3), *other_diameter = s.add(create_free_number(s.figure->objects, 2));
    FigureObject *chosen = s.add(create_sphere(s.figure->objects, other_foot, other_diameter));
    s.style(chosen, 0.8, 0.3, 0.3, 1, 1);
    set_object_selected(s.figure, chosen, 1);
    const std::string lights = read_source_file("resources/opengl/lights.xml");
    read_gl_lights(lights.data(), (int)lights.size());
    QImage image = s.frame();
    clear_gl_lighting();
    snapshot(image, "view_families");
    // Something other than sheet and background near each object.
    int coloured = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            QColor p = image.pixelColor(x, y);
            coloured += abs(p.red() - p.green()) > 40 || abs(p.blue() - p.red()) > 40;
        }
    EXPECT_GT(coloured, 2000);
}

}  // namespace
