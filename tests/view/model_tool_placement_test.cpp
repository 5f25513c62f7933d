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
#include "core/model/figure.h"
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
