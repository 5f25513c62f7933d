// The page view drawing a figure through its registered GL workers: points,
// a segment, a circle and a filled polygon where the figure puts them; the
// page background and border round the page; a second picture with every
// flat family and a few solids (opaque, translucent, selected), each found
// in its colour where the tilted view shows it. Set GL_TEST_SNAPSHOT_DIR to keep the pictures.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/objects/containers.h"
#include "core/render/gl_frame.h"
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
    // The widget pixel of a figure point in cm as the last frame's view
    // (tilted, in perspective) shows it on the page.
    QPoint shown(double x, double y) const {
        const double zoom = figure->zoom;
        Point3D p = {figure->origin_x + x * figure->pixels_per_cm_x * zoom,
                     figure->y_flip ? figure->origin_y - y * figure->pixels_per_cm_y * zoom
                                    : figure->origin_y + y * figure->pixels_per_cm_y * zoom,
                     0};
        if (!project_point_to_clip(&p, &p)) return QPoint(-1, -1);
        const int w = fixture.view->width(), h = fixture.view->height();
        return QPoint(int((p.x + 1) / 2 * w), int((1 - p.y) / 2 * h));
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
// the checks find each object's own colour where the tilted view shows it.
TEST(GraphicViewDrawing, EveryFamilyAndSomeSolids) {
    FigureScene s;
    ASSERT_TRUE(s.fixture.view->isValid());
    CoreDocument *core = s.fixture.document->coreDocument();
    set_page_elevation(core, 55);
    // Each flat object in a colour no other object near it has.
    const QColor pointColours[] = {QColor(220, 30, 30), QColor(30, 160, 60), QColor(30, 30, 220),
                                   QColor(200, 30, 200), QColor(20, 170, 190), QColor(150, 90, 20)};
    const QColor segmentColour(120, 40, 170), circleColour(20, 120, 120), polygonColour(230, 153, 25);
    for (int shape = 0; shape < 6; ++shape) {
        const QColor &c = pointColours[shape];
        s.style(s.point(-8 + 1.2 * shape, 5.5), c.redF(), c.greenF(), c.blueF());
    }
    FigureObject *a = s.point(-8, 4), *b = s.point(-3, 4);
    FigureObject *segment = s.add(create_segment(s.figure->objects, a, b));
    s.style(segment, segmentColour.redF(), segmentColour.greenF(), segmentColour.blueF());
    FigureObject *c = s.point(-8, 2), *d = s.point(-6, 0);
    FigureObject *circle = s.add(create_circle_by_center_and_point(s.figure->objects, c, d));
    s.style(circle, circleColour.redF(), circleColour.greenF(), circleColour.blueF());
    std::vector<FigureObject *> corners = {s.point(-4, 2), s.point(-1, 2), s.point(-2, -1)};
    FigureObject *polygon = s.add(create_polygon(s.figure->objects, corners.data(), 3));
    s.style(polygon, polygonColour.redF(), polygonColour.greenF(), polygonColour.blueF(), 1, 1);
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

    // Flat objects in their own colour; lit solids by their dominant channel
    // (their shading varies), the translucent one paler but still green.
    auto colour = [](QColor expected) { return [expected](QColor p) { return near(p, expected, 60); }; };
    auto blueish = [](QColor p) { return p.blue() > p.red() + 60 && p.blue() > p.green() + 20; };
    auto reddish = [](QColor p) { return p.red() > p.green() + 60 && p.red() > p.blue() + 60; };
    auto greenish = [](QColor p) { return p.green() > p.red() + 10 && p.green() > p.blue() + 10; };
    const double angle = -M_PI / 3, radius = std::sqrt(8.0);
    struct Check {
        std::string name;
        double x, y;   // cm on the page
        std::function<bool(QColor)> shows;
        int within;    // pixels
    };
    std::vector<Check> checks;
    for (int shape = 0; shape < 6; ++shape)
        checks.push_back({"point " + std::to_string(shape), -8 + 1.2 * shape, 5.5, colour(pointColours[shape]), 3});
    checks.push_back({"segment", -5.5, 4, colour(segmentColour), 2});
    checks.push_back({"circle", -8 + radius * std::cos(angle), 2 + radius * std::sin(angle), colour(circleColour), 3});
    checks.push_back({"polygon", -7.0 / 3, 1, colour(polygonColour), 1});
    checks.push_back({"opaque sphere", 2, 3, blueish, 2});
    checks.push_back({"translucent cylinder", 6.5, 3, greenish, 3});
    checks.push_back({"selected sphere", 4, -3, reddish, 2});
    for (const Check &check : checks) {
        SCOPED_TRACE(check.name);
        const QPoint at = s.shown(check.x, check.y);
        bool found = false;
        for (int dy = -check.within; dy <= check.within && !found; ++dy)
            for (int dx = -check.within; dx <= check.within && !found; ++dx) {
                const QPoint q = at + QPoint(dx, dy);
                found = image.rect().contains(q) && check.shows(image.pixelColor(q));
            }
        EXPECT_TRUE(found) << "at " << at.x() << ", " << at.y();
    }
    // The sheet between them stays white.
    EXPECT_TRUE(near(image.pixelColor(s.shown(0, -4)), QColor(255, 255, 255), 3));
}

// A read-back document lists the token before its container; the token is
// still drawn on the container's opaque fill, where a pupil looks for it.
TEST(GraphicViewDrawing, TokensShowOnAnOpaqueContainerAsReadBack) {
    FigureScene s;
    ASSERT_TRUE(s.fixture.view->isValid());
    const char text[] = "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);"
                        "create_container(2,-3,3,6,6,1);</de_figure>";
    PasteOptions options;
    ASSERT_EQ(1, make_paste_options(s.figure, nullptr, &options));
    ASSERT_EQ(1, paste_figure_text(s.figure, &options, (int)sizeof text - 1, text));
    free_paste_options(&options);
    FigureObject *token = nullptr, *container = nullptr;
    for (FigureObject *o = s.figure->objects->first; o; o = o->next) {
        if (o->kind == KIND_POINT_FREE) token = o;
        if (o->kind == KIND_CONTAINER) container = o;
    }
    ASSERT_TRUE(token && container);
    ASSERT_EQ(container, token->owner_container);
    const QColor red(220, 30, 30), yellow(240, 220, 40);
    s.style(token, red.redF(), red.greenF(), red.blueF());
    s.style(container, yellow.redF(), yellow.greenF(), yellow.blueF(), 1, 1);
    evaluate_object(token);
    evaluate_object(container);
    QImage image = s.frame();
    snapshot(image, "view_container_token");
    EXPECT_TRUE(found_near(image, s.at(2, -2), yellow, 1));
    EXPECT_TRUE(found_near(image, s.at(0, 0), red, 1, 30));
}

}  // namespace
