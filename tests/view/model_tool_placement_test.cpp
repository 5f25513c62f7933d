// An imported 3D Studio model placed on the page with the 3D-model tool: the
// media panel's "use" arms the tool with the model's key and sizes, and a
// click on the page view builds the object.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/listed_objects.h"
#include "core/document/media_store.h"
#include "core/document/tool_table.h"
#include "core/geometry/model3_objects.h"
#include "core/base/core_memory.h"
#include "core/model/builders.h"
#include "core/graph/object_queries.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/document/model3d.h"
#include "support/model_3ds_fixtures.h"
#include "tests/view/view_fixture.h"

TEST(ModelToolPlacement, AnImportedTexturedCubeIsPlacedWithTheModelTool) {
    QTemporaryDir dir;
    QFile model(dir.filePath(QStringLiteral("cube.3ds")));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(QByteArray::fromStdString(f3ds::textured_cube("C:\\MAPS\\WOOD.JPG")));
    model.close();
    QFile texture(dir.filePath(QStringLiteral("wood.jpg")));
    ASSERT_TRUE(texture.open(QIODevice::WriteOnly));
    texture.write("JPEG bytes");
    texture.close();

    ViewFixture f;
    ASSERT_TRUE(f.exposed);
    char key[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_TRUE(f.document->addMedia(model.fileName(), MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key, true));
    const Model3D *cube = f.document->model3d(QString::fromLatin1(key));
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(1u, cube->texture_count) << "the texture beside the model, found ignoring case";
    f.document->useModelMedia(QString::fromLatin1(key));
    ASSERT_EQ(find_tool_id("model3_tool"), get_current_tool(f.document->coreDocument(), nullptr));

    QTest::mouseClick(f.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 350));
    FigureObject *placed = nullptr;
    for (FigureObject *o = f.document->coreDocument()->figure->objects->first; o; o = o->next)
        if (o->kind == KIND_MODEL3_FREE) placed = o;
    ASSERT_NE(nullptr, placed);
    char *placedKey = nullptr;
    ASSERT_EQ(1, read_model3_file_name(&placedKey, placed));
    EXPECT_STREQ(key, placedKey);
    release_core_text(placedKey);
    double width = 0, height = 0;
    ASSERT_EQ(1, read_model3_size(placed, &width, &height));
    // The cube is 2 units wide: between 1 and 15, it keeps its size.
    EXPECT_NEAR(2.0, width, 1e-9);
    EXPECT_NEAR(2.0, height, 1e-9);
}

// A flat model (one quad, no thickness) is sized with height 0 by the tool;
// a pointer click on it still picks it.
TEST(ModelToolPlacement, AFlatModelPlacedWithTheToolIsPickedByAClick) {
    QTemporaryDir dir;
    QFile model(dir.filePath(QStringLiteral("quad.3ds")));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(QByteArray::fromStdString(f3ds::file(f3ds::object(
        "quad", f3ds::trimesh(f3ds::vertices({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}) + f3ds::faces({0, 1, 2, 0, 2, 3}))))));
    model.close();

    ViewFixture f;
    ASSERT_TRUE(f.exposed);
    char key[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_TRUE(f.document->addMedia(model.fileName(), MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key, true));
    f.document->useModelMedia(QString::fromLatin1(key));
    QTest::mouseClick(f.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 350));
    Figure *figure = f.document->coreDocument()->figure;
    FigureObject *placed = nullptr;
    for (FigureObject *o = figure->objects->first; o; o = o->next)
        if (o->kind == KIND_MODEL3_FREE) placed = o;
    ASSERT_NE(nullptr, placed);
    f.document->setPointerTool();
    ASSERT_EQ(0, list_selected_objects(f.document->coreDocument()));
    // A pointer click on the quad, as the view hands it on.
    double x = 0, y = 0;
    f.view->widgetToPage(505, 355, &x, &y);
    CoreDocument *core = f.document->coreDocument();
    document_pointer_move(core, 0, 0, int(x), int(y));
    document_pointer_press(core, 1, 0, int(x), int(y));
    document_pointer_release(core, 1, 0, int(x), int(y));
    EXPECT_EQ(1, list_selected_objects(core)) << "the quad under the pointer";
}

// On a quadrilateral that is no parallelogram the model stands over the
// parallelogram on corners 0, 2 and 3, out of the quadrilateral on one side:
// a click where it is drawn there picks it.
TEST(ModelToolPlacement, AModelOnAQuadrilateralIsPickedWhereItIsDrawn) {
    QTemporaryDir dir;
    QFile model(dir.filePath(QStringLiteral("cube.3ds")));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(QByteArray::fromStdString(f3ds::textured_cube()));
    model.close();

    ViewFixture f;
    ASSERT_TRUE(f.exposed);
    char key[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_TRUE(f.document->addMedia(model.fileName(), MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key, true));
    CoreDocument *core = f.document->coreDocument();
    Figure *figure = core->figure;
    int layer = 0;
    ASSERT_EQ(1, get_active_layer(figure, &layer));
    auto add = [figure, layer](FigureObject *object) {
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure);
        object_id(figure->objects, object);
        EXPECT_EQ(1, set_object_layers(object, 1, &layer));
        return object;
    };
    // Places are given as page pixels, 40 to a unit, y up, around a pixel
    // near the middle of the page, and clicked there.
    double px = 0, py = 0;
    f.view->widgetToPage(400, 350, &px, &py);
    auto pixel_of = [&](Point2D at) { return QPoint(int(px + 40 * at.x), int(py - 40 * at.y)); };
    auto figure_point = [&](Point2D at) {
        const QPoint pixel = pixel_of(at);
        int fx = 0, fy = 0;
        Point2D cm = {0, 0};
        EXPECT_EQ(1, screen_to_figure_pixel(&fx, figure, &fy, pixel.x(), pixel.y()));
        EXPECT_EQ(1, pixel_to_figure_coord(figure, &cm.x, 'x', fx));
        EXPECT_EQ(1, pixel_to_figure_coord(figure, &cm.y, 'y', fy));
        return cm;
    };
    const Point2D quad[4] = {{0, 0}, {3, 0}, {4, 2}, {-1, 1}};
    FigureObject *points[4];
    for (int i = 0; i < 4; ++i) {
        const Point2D at = figure_point(quad[i]);
        points[i] = add(create_free_point(figure->objects, at.x, at.y));
    }
    FigureObject *placed = add(create_attached_model3(figure->objects, add(create_polygon(figure->objects, points, 4))));
    ASSERT_EQ(1, change_model3_size(placed, 1, 1));
    ASSERT_EQ(1, change_model3_scale(placed, 2));
    ASSERT_EQ(1, change_model3_file(placed, key));
    f.document->setPointerTool();
    f.document->processChanges();
    f.view->updateGL();
    ASSERT_EQ(0, list_selected_objects(core));

    struct Case {
        const char *name;
        Point2D at;
    } cases[] = {
        {"inside the quadrilateral", {1, 0.5}},
        {"beyond the side from corner 1 to corner 2", {4.2, 1.2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint pixel = pixel_of(c.at);
        document_pointer_move(core, 0, 0, pixel.x(), pixel.y());
        document_pointer_press(core, 1, 0, pixel.x(), pixel.y());
        document_pointer_release(core, 1, 0, pixel.x(), pixel.y());
        EXPECT_EQ(1, list_selected_objects(core));
        EXPECT_EQ(1, is_object_selected(figure, placed)) << "the model drawn under the pointer";
        set_all_objects_selected(figure, 0, 0);
    }
}
