// An imported 3D Studio model placed on the page with the 3D-model tool: the
// media panel's "use" arms the tool with the model's key and sizes, and a
// click on the page view builds the object.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/document/core_document.h"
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
