// The Document's media: files read into the store (images cleaned for the
// images list, models with their textures and preview), the media and
// 3D-model tools, and the properties.
#include "app/document.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTextCodec>
#include <QTemporaryDir>
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/application_services.h"
#include "app/document_file_io.h"
#include "ui_base/media_decoder.h"
#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/document/undo_history.h"
#include "core/base/tool_settings.h"
#include "core/document/tool_table.h"
#include "core/geometry/model3_objects.h"
#include "core/model/builders.h"
#include "core/graph/object_queries.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/object_state.h"
#include "core/objects/media_payloads.h"
#include "core/document/model3d.h"
#include "support/model_3ds_fixtures.h"
#include "support/turned_photo.h"

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A textured cube naming the texture written at path and added to the
// document as a model; none when it was not taken.
const Model3D *importTexturedCube(Document &document, const QString &path, const char *texture, char *key) {
    if (!writeBytes(path, QByteArray::fromStdString(f3ds::textured_cube(texture))) ||
        !document.addMedia(path, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key, true))
        return nullptr;
    return document.model3d(QString::fromLatin1(key));
}

QByteArray storedBytes(Document &document, const char *key) {
    int size = 0;
    const char *bytes = nullptr;
    get_media_data(document.coreDocument(), key, &size, &bytes);
    return QByteArray(bytes, size);
}

// A picture half pure white, half red, as a JPEG file.
QByteArray photo() {
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x) image.setPixel(x, y, qRgb(200, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return bytes;
}

// One triangle spanning `extent` along x (none: a single vertex).
std::string modelOfExtent(float extent) {
    using namespace f3ds;
    if (extent == 0) return file(object("p", trimesh(vertices({3, 3, 3}))));
    return file(object("t", trimesh(vertices({0, 0, 0, extent, 0, 0, 0, extent / 2, 0}) + faces({0, 1, 2}))));
}

// The 3D Studio file of a model with nothing to draw is refused; a document
// may still hold such a model, as scene text with the given vertices and no
// triangle: its key, stored as the document reader stores it.
QString storedModelWithoutTriangles(Document &document, const QString &path, const std::vector<float> &xyz) {
    using namespace f3ds;
    if (!writeBytes(path, QByteArray::fromStdString(file(object("p", trimesh(vertices(xyz)))))) ||
        document.addMedia(path, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, false))
        return QString();
    std::string scene = "<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"" +
                        std::to_string(xyz.size() / 3) + "\">";
    // Written with a point whatever the locale: std::to_string follows it.
    for (float v : xyz) scene += QByteArray::number(double(v), 'g', 9).toStdString() + " ";
    scene += "</vertices></object></objects></scene>";
    char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    if (add_media(document.coreDocument(), MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, nullptr, int(scene.size()),
                  scene.data(), key) != 1)
        return QString();
    return QString::fromLatin1(key);
}

}  // namespace

TEST(DocumentMedia, ImagesListTurnsPureWhiteTransparentAndBackgroundsKeepTheirBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    const QByteArray jpeg = photo();
    ASSERT_TRUE(writeBytes(path, jpeg));
    Document document(0, nullptr);
    char key[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_TRUE(document.addMedia(path, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key, true));
    const QByteArray stored = storedBytes(document, key);
    EXPECT_EQ(QByteArray("png"), MediaDecoder::format(stored));
    const QImage original = MediaDecoder::decode(jpeg), cleaned = MediaDecoder::decode(stored);
    ASSERT_EQ(original.size(), cleaned.size());
    int whites = 0;
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x) {
            const QRgb o = original.pixel(x, y), c = cleaned.pixel(x, y);
            if ((o & 0xFFFFFF) == 0xFFFFFF) {
                ++whites;
                EXPECT_EQ(0, qAlpha(c)) << x << "," << y;
            } else {
                EXPECT_EQ(o | 0xFF000000u, c) << x << "," << y;
            }
        }
    EXPECT_GT(whites, 100);
    EXPECT_STREQ("photo.jpg", get_media_name(document.coreDocument(), key));

    char again[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_TRUE(document.addMedia(path, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, again, false));
    EXPECT_STREQ(key, again) << "the same image twice is one entry";
    EXPECT_EQ(1, count_media(document.coreDocument(), 0, 0));

    char background[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_TRUE(document.addMedia(path, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, background, false));
    EXPECT_EQ(jpeg, storedBytes(document, background));
    EXPECT_EQ(nullptr, get_media_name(document.coreDocument(), background));
    EXPECT_EQ(QStringList{QString::fromLatin1(background)}, document.backgroundMediaNames());
    EXPECT_EQ(dir.path() + QLatin1Char('/'), QSettings().value(QStringLiteral("mediaDir")).toString());
}

// A portrait photo from a camera held turned goes into the images list
// standing, as it is stored there without its orientation tag, and is
// placed as tall as it shows; a background keeps its bytes and shows the
// same.
TEST(DocumentMedia, APhotoTakenWithTheCameraTurnedIsStoredAndPlacedStanding) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("portrait.jpg"));
    const QByteArray jpeg = turnedPhoto(6);
    ASSERT_TRUE(writeBytes(path, jpeg));
    Document document(0, nullptr);
    char key[MEDIA_KEY_MAX_LENGTH + 1], background[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_TRUE(document.addMedia(path, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key, true));
    ASSERT_TRUE(document.addMedia(path, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, background, false));
    EXPECT_EQ(jpeg, storedBytes(document, background));
    const QImage stored = MediaDecoder::decode(storedBytes(document, key));
    EXPECT_EQ(QSize(32, 64), stored.size()) << "the images list holds the photo standing";
    EXPECT_EQ(QSize(32, 64), document.mediaImage(QString::fromLatin1(background)).size());
    ToolSettings parameters;
    document.imageToolSettings(&parameters, QString::fromLatin1(key));
    EXPECT_GT(parameters.media_height, parameters.media_width);
    release_core_text(parameters.media_key);
}

TEST(DocumentMedia, FilesThatCannotBeReadAreRefusedAndTheCurrentFolderComesBack) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(0, mkfifo(QFile::encodeName(fifo).constData(), 0600));
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(65LL * 1024 * 1024));
    }
    const QString notModel = dir.filePath(QStringLiteral("not.3ds"));
    ASSERT_TRUE(writeBytes(notModel, "not a 3D Studio file"));
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    ASSERT_TRUE(writeBytes(empty, ""));
    QDir(dir.path()).mkdir(QStringLiteral("folder.png"));
    struct Case {
        QString path;
        int type;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.png")), MEDIA_IMAGE},
        {dir.filePath(QStringLiteral("folder.png")), MEDIA_IMAGE},
        {fifo, MEDIA_IMAGE},
        {huge, MEDIA_IMAGE},
        {empty, MEDIA_IMAGE},
        {notModel, MEDIA_MODEL},
    };
    Document document(0, nullptr);
    // Another test may have left the process in a folder since deleted.
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    const QString before = QDir::currentPath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        char key[MEDIA_KEY_MAX_LENGTH + 1] = "x";
        EXPECT_FALSE(document.addMedia(c.path, c.type, MEDIA_GROUP_IMAGES, key, true));
        EXPECT_STREQ("", key);
        EXPECT_EQ(before, QDir::currentPath());
    }
    EXPECT_EQ(0, count_media(document.coreDocument(), 0, 0));
}

// Texture names are looked for by base name beside the model only.
TEST(DocumentMedia, ModelTexturesAreFoundBesideTheModelOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("model"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("model")));
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/wood.jpg"), "WOOD"));
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("secret.png")), "SECRET"));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("maps.png")));
    ASSERT_EQ(0, mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.png")).constData(), 0600));
    {
        QFile big(folder + QStringLiteral("/big.png"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(65LL * 1024 * 1024));
    }
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/preview.png"), photo()));
    struct Case {
        const char *texture;
        const char *bytes;   // none: no texture
    } cases[] = {
        {"wood.jpg", "WOOD"}, {"C:\\MAPS\\WOOD.JPG", "WOOD"}, {"Wood.Jpg", "WOOD"},       {"../secret.png", nullptr},
        {"maps.png", nullptr}, {"pipe.png", nullptr},          {"big.png", nullptr},        {"/etc/hostname", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texture);
        Document document(0, nullptr);
        char key[MEDIA_KEY_MAX_LENGTH + 1];
        const Model3D *model = importTexturedCube(document, folder + QStringLiteral("/cube.3ds"), c.texture, key);
        ASSERT_NE(nullptr, model);
        if (c.bytes) {
            ASSERT_EQ(1u, model->texture_count);
            EXPECT_EQ(QByteArray(c.bytes), QByteArray((const char *)model->textures[0].data, model->textures[0].size));
        } else {
            EXPECT_EQ(0u, model->texture_count);
        }
        EXPECT_FALSE(document.modelPreviewImage(QString::fromLatin1(key)).isNull());
        EXPECT_EQ(QSize(32, 16), document.modelPreviewImage(QString::fromLatin1(key)).size()) << "preview.png beside";
    }
}

// A model written on another system names its texture in that system's 8-bit
// code page ("Ch\xe2teau.jpg"); copied here, the file is named in UTF-8.
TEST(DocumentMedia, ModelTexturesNamedInLatin1AreFoundUnderTheirUtf8Names) {
    struct Utf8Names {
        QTextCodec *const saved = QTextCodec::codecForLocale();
        Utf8Names() { QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); }
        ~Utf8Names() { QTextCodec::setCodecForLocale(saved); }
    } utf8;
    QTemporaryDir dir;
    ASSERT_TRUE(writeBytes(dir.filePath(QString::fromUtf8("Ch\xc3\xa2teau.jpg")), "CASTLE"));
    struct Case {
        const char *texture;
        const char *bytes;   // none: no texture
    } cases[] = {
        {"Ch\xe2teau.jpg", "CASTLE"},
        {"C:\\MAPS\\CH\xc2TEAU.JPG", "CASTLE"},
        {"Ch\xc3\xa2teau.jpg", "CASTLE"},
        {"Ch\xe0teau.jpg", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texture);
        Document document(0, nullptr);
        char key[MEDIA_KEY_MAX_LENGTH + 1];
        const Model3D *model = importTexturedCube(document, dir.filePath(QStringLiteral("cube.3ds")), c.texture, key);
        ASSERT_NE(nullptr, model);
        EXPECT_EQ(c.bytes ? 1u : 0u, model->texture_count);
        if (c.bytes && model->texture_count == 1) {
            EXPECT_EQ(QByteArray(c.bytes), QByteArray((const char *)model->textures[0].data, model->textures[0].size));
        }
    }
}

TEST(DocumentMedia, ModelToolSizesPutTheLargestSideBetweenOneAndFifteen) {
    QTemporaryDir dir;
    struct Case {
        float extent;
        double x;   // the x size of the tool; y follows at half
        double z;
    } cases[] = {{0.2f, 1.0, 0}, {150, 15, 0}, {7, 7, 0}, {1, 1, 0}, {15, 15, 0}, {0, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extent);
        const QString path = dir.filePath(QStringLiteral("m.3ds"));
        ASSERT_TRUE(writeBytes(path, QByteArray::fromStdString(modelOfExtent(c.extent))));
        Document document(0, nullptr);
        char key[MEDIA_KEY_MAX_LENGTH + 1];
        if (c.extent == 0) {
            // A single vertex: the file is refused; held by a document, the
            // model is placed as a unit cube.
            const QString stored = storedModelWithoutTriangles(document, path, {3, 3, 3});
            ASSERT_FALSE(stored.isEmpty());
            qstrncpy(key, stored.toLatin1().constData(), sizeof key);
        } else {
            ASSERT_TRUE(document.addMedia(path, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key, false));
        }
        ToolSettings settings;
        document.modelToolSettings(&settings, QString::fromLatin1(key));
        EXPECT_STREQ(key, settings.model_key);
        EXPECT_NEAR(c.x, settings.model_extent[0], 1e-6);
        EXPECT_NEAR(c.extent == 0 ? 1 : c.x / 2, settings.model_extent[1], 1e-6);
        EXPECT_NEAR(c.z, settings.model_extent[2], 1e-6);
        EXPECT_EQ(0, settings.model_flag);
        release_core_text(settings.model_key);
        // A model without a preview shows the placeholder picture.
        EXPECT_EQ(QSize(64, 64), document.modelPreviewImage(QString::fromLatin1(key)).size());
    }
    Document document(0, nullptr);
    ToolSettings settings;
    document.modelToolSettings(&settings, QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(0, settings.model_extent[0]) << "no model, no size";
    release_core_text(settings.model_key);
    document.modelToolSettings(nullptr, QString());
}

// A model flat along x or y stands on the page like a wall: its frame keeps
// a side that can be drawn and picked; flat along z it lies on the page.
TEST(DocumentMedia, ModelToolGivesAFlatModelASideOnThePage) {
    QTemporaryDir dir;
    using namespace f3ds;
    struct Case {
        const char *name;
        std::vector<float> vertices;
        double extent[3];
    } cases[] = {
        {"flat along y", {0, 0, 0, 2, 0, 0, 2, 0, 1}, {2, 0.1, 1}},
        {"flat along x", {0, 0, 0, 0, 3, 0, 0, 3, 1}, {0.1, 3, 1}},
        {"flat along z", {0, 0, 0, 2, 0, 0, 2, 1, 0}, {2, 1, 0}},
        {"a vertical line", {0, 0, 0, 0, 0, 4}, {0.1, 0.1, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("wall.3ds"));
        Document document(0, nullptr);
        char key[MEDIA_KEY_MAX_LENGTH + 1];
        if (c.vertices.size() < 9) {
            // A line has no face to draw: only a document can hold it.
            const QString stored = storedModelWithoutTriangles(document, path, c.vertices);
            ASSERT_FALSE(stored.isEmpty());
            qstrncpy(key, stored.toLatin1().constData(), sizeof key);
        } else {
            ASSERT_TRUE(writeBytes(
                path, QByteArray::fromStdString(file(object("w", trimesh(vertices(c.vertices) + faces({0, 1, 2})))))));
            ASSERT_TRUE(document.addMedia(path, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key, false));
        }
        ToolSettings settings;
        document.modelToolSettings(&settings, QString::fromLatin1(key));
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(c.extent[axis], settings.model_extent[axis], 1e-6) << axis;
        release_core_text(settings.model_key);
    }
}

TEST(DocumentMedia, UsingAnImageChangesTheSelectedImageOrStartsTheMediaTool) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeBytes(path, photo()));
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    char key[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_TRUE(document.addMedia(path, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key, false));
    ToolSettings settings;
    document.imageToolSettings(&settings, QString::fromLatin1(key));
    double perCmX = 0, perCmY = 0;
    get_figure_pixels_per_cm(core->figure, &perCmX, &perCmY);
    EXPECT_NEAR(32 / perCmX, settings.media_width, 1e-9);
    EXPECT_NEAR(16 / perCmY, settings.media_height, 1e-9);
    EXPECT_EQ(1, settings.media_flag);
    release_core_text(settings.media_key);

    // Nothing selected: the media tool starts with the image.
    ASSERT_EQ(1, set_current_tool(core, TOOL_POINTER, 0, nullptr));
    int mediaSignals = 0;
    QObject::connect(&document, &Document::mediaListChanged, [&] { ++mediaSignals; });
    document.useImageMedia(QString::fromLatin1(key));
    ToolSettings current;
    EXPECT_EQ(99, get_current_tool(core, &current));
    EXPECT_NEAR(32 / perCmX, current.media_width, 1e-9);
    EXPECT_EQ(0, mediaSignals);

    // One image selected with the pointer: it takes the image.
    ASSERT_EQ(1, set_current_tool(core, TOOL_POINTER, 0, nullptr));
    FigureObject *image = create_free_media(core->figure->objects);
    ASSERT_NE(nullptr, image);
    ASSERT_EQ(1, set_object_selected(core->figure, image, 1));
    document.useImageMedia(QString::fromLatin1(key));
    EXPECT_EQ(1, get_current_tool(core, nullptr));
    EXPECT_STREQ(key, get_media_object_data(image)->file_name);
    EXPECT_EQ(1, mediaSignals);

    // Another tool: the media tool.
    ASSERT_EQ(1, set_current_tool(core, find_tool_id("model3_tool"), 0, nullptr));
    document.useImageMedia(QString::fromLatin1(key));
    EXPECT_EQ(99, get_current_tool(core, nullptr));
}

// A medium whose bytes do not decode (a damaged picture in an opened file)
// is shown as the missing-image picture: placed, it takes that picture's
// size, so that the page shows something to select and delete, where a
// 0 x 0 object was made that no one could see and that kept the medium in use.
TEST(DocumentMedia, AMediumWithoutAPictureIsPlacedAsTheMissingPicture) {
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    const QByteArray junk("not a picture at all");
    char key[MEDIA_KEY_MAX_LENGTH + 1] = {};
    ASSERT_EQ(1, add_media(core, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "broken.gif", junk.size(), junk.constData(),
                           key));
    ASSERT_TRUE(document.mediaImage(QString::fromLatin1(key)).isNull());
    const QImage missing(QStringLiteral(":/resources/bitmaps/image-not-found.png"));
    ASSERT_FALSE(missing.isNull());
    double perCmX = 0, perCmY = 0;
    get_figure_pixels_per_cm(core->figure, &perCmX, &perCmY);

    ASSERT_EQ(1, set_current_tool(core, TOOL_POINTER, 0, nullptr));
    document.useImageMedia(QString::fromLatin1(key));
    ToolSettings current;
    ASSERT_EQ(TOOL_MEDIA, get_current_tool(core, &current));
    EXPECT_NEAR(missing.width() / perCmX, current.media_width, 1e-9);
    EXPECT_NEAR(missing.height() / perCmY, current.media_height, 1e-9);

    document.mousePress(0, 300, 200);
    document.mouseRelease(0, 300, 200);
    FigureObject *placed = nullptr;
    for (FigureObject *o = core->figure->objects->first; o; o = o->next)
        if (o->kind == KIND_MEDIA_FREE) placed = o;
    ASSERT_NE(nullptr, placed);
    EXPECT_EQ(1, is_object_defined(placed)) << "the placed image has a size and shows";
    EXPECT_STREQ(key, get_media_object_data(placed)->file_name);
}

// A listed model whose text does not read (a damaged one in an opened file)
// is drawn as the model-not-found placeholder: placed, it takes a size, so
// that the page shows something to select and delete, where a 0 x 0 object
// was made that no one could see and that kept the model in use.
TEST(DocumentMedia, AModelWhoseTextDoesNotReadIsPlacedWithASize) {
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    const QByteArray damaged("<scene><objects count=\"2\"><object id=\"5\"/></objects></scene>");
    char key[MEDIA_KEY_MAX_LENGTH + 1] = {};
    ASSERT_EQ(1, add_media(core, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, "broken.3ds", damaged.size(),
                           damaged.constData(), key));
    ASSERT_EQ(nullptr, document.model3d(QString::fromLatin1(key)));

    ASSERT_EQ(1, set_current_tool(core, TOOL_POINTER, 0, nullptr));
    document.useModelMedia(QString::fromLatin1(key));
    ToolSettings current;
    ASSERT_EQ(TOOL_MODEL3, get_current_tool(core, &current));
    for (int axis = 0; axis < 3; ++axis) EXPECT_GT(current.model_extent[axis], 0) << axis;

    document.mousePress(0, 300, 200);
    document.mouseRelease(0, 300, 200);
    FigureObject *placed = nullptr;
    for (FigureObject *o = core->figure->objects->first; o; o = o->next)
        if (o->kind == KIND_MODEL3_FREE) placed = o;
    ASSERT_NE(nullptr, placed);
    double width = 0, height = 0;
    ASSERT_EQ(1, read_model3_size(placed, &width, &height));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_STREQ(key, get_model3_data(placed)->media_key);
}

TEST(DocumentMedia, UsingAModelStartsTheModelTool) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.3ds"));
    ASSERT_TRUE(writeBytes(path, QByteArray::fromStdString(modelOfExtent(0.5f))));
    Document document(0, nullptr);
    char key[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_TRUE(document.addMedia(path, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key, true));
    EXPECT_STREQ("m.3ds", get_media_name(document.coreDocument(), key));
    document.useModelMedia(QString::fromLatin1(key));
    ToolSettings current;
    EXPECT_EQ(100, get_current_tool(document.coreDocument(), &current));
    EXPECT_NEAR(1.0, current.model_extent[0], 1e-6);
    EXPECT_TRUE(document.isMediaUnused(MEDIA_MODEL, MEDIA_GROUP_OBJECTS, QString::fromLatin1(key)));
    document.releaseMedia(MEDIA_MODEL, MEDIA_GROUP_OBJECTS, QString::fromLatin1(key));
    EXPECT_EQ(0, count_media(document.coreDocument(), 0, 0));
}

TEST(DocumentMedia, PropertiesAreUtf8AndSurviveASaveAndAReload) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("props.rida"));
    const DocumentInfo info = {QStringLiteral("Élève & <cours>"), QStringLiteral("déjà vu ☃"),
                               QStringLiteral("géométrie, 三角形")};
    {
        Document document(0, nullptr);
        int named = 0;
        QObject::connect(&document, &Document::documentNameChanged, [&] { ++named; });
        EXPECT_EQ(QString(), document.properties().title);
        ASSERT_TRUE(document.setProperties(info));
        EXPECT_EQ(1, named);
        EXPECT_EQ(info.title, document.properties().title);
        ASSERT_TRUE(document.writeFile(&path, nullptr));
    }
    Document reopened(0, nullptr);
    ASSERT_TRUE(reopened.loadFile(path, 0));
    const DocumentInfo back = reopened.properties();
    EXPECT_EQ(info.title, back.title);
    EXPECT_EQ(info.description, back.description);
    EXPECT_EQ(info.keywords, back.keywords);
    // Empty texts pass none.
    ASSERT_TRUE(reopened.setProperties(DocumentInfo()));
    EXPECT_EQ(QString(), reopened.properties().description);
}

// The print command keeps its printer: the second dialog opens on the choices
// of the first. The test stands in for the page view's print slot.
TEST(DocumentMedia, ASecondPrintOpensOnTheChoicesOfTheFirst) {
    QTemporaryDir dir;
    Document document(0, nullptr);
    std::vector<QPrinter *> dialogPrinters, requested;
    QStringList warnings;
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        warnings << key;
        return QMessageBox::Ok;
    };
    QObject::connect(&document, &Document::printRequest, [&](QPrinter *printer) {
        requested.push_back(printer);
        EXPECT_EQ(300, printer->resolution());
        // A choice the first print leaves behind.
        printer->setPageOrientation(QPageLayout::Portrait);
        printer->setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    });
    std::vector<QPageLayout::Orientation> orientations;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialogPrinters.push_back(dialog->printer());
        orientations.push_back(dialog->printer()->pageLayout().orientation());
        dialog->accept();
    });
    timer.start(20);
    document.print();
    document.print();
    timer.stop();
    DocumentPrompts::restoreDefaults();
    ASSERT_EQ(2u, dialogPrinters.size());
    EXPECT_EQ(dialogPrinters[0], dialogPrinters[1]) << "one printer for the document's life";
    EXPECT_EQ(QPageLayout::Landscape, orientations[0]);
    EXPECT_EQ(QPageLayout::Portrait, orientations[1]);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(2u, requested.size());
}

// The media library is saved with the document: a picture put into it or
// taken out of it is a change that closing asks about, and adding the same
// picture again is none.
TEST(DocumentMedia, LibraryChangesMarkTheDocumentModified) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeBytes(path, photo()));
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    mark_document_saved(core);
    char key[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_TRUE(document.addMedia(path, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key, true));
    EXPECT_EQ(1, is_document_modified(core)) << "added";
    mark_document_saved(core);
    ASSERT_TRUE(document.addMedia(path, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key, true));
    EXPECT_EQ(0, is_document_modified(core)) << "added again";
    document.releaseMedia(MEDIA_IMAGE, MEDIA_GROUP_IMAGES, QString::fromLatin1(key));
    EXPECT_EQ(1, is_document_modified(core)) << "removed";
}

// Large pictures can take a document past what opening accepts (pictures are
// kept as PNG, and a .vuv file holds a second, encoded copy of the document):
// such a save fails, and the file written before stays and opens. The caps
// are lowered so that a picture of a few KiB shows it.
TEST(DocumentMedia, ASaveThatOpeningWouldRefuseFailsAndKeepsTheFileBefore) {
    struct LoweredCaps {
        DocumentSizeCaps kept = documentSizeCaps();
        LoweredCaps() { documentSizeCaps() = DocumentSizeCaps{48 * 1024, 48 * 1024}; }
        ~LoweredCaps() { documentSizeCaps() = kept; }
    } caps;
    // Noise does not compress: 100 x 100 pixels give a PNG of about 40 KiB.
    QImage noise(100, 100, QImage::Format_ARGB32);
    quint32 seed = 42970000u;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    QByteArray large;
    QBuffer buffer(&large);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(noise.save(&buffer, "PNG"));
    ASSERT_GT(large.size(), 32 * 1024);
    QTemporaryDir dir;
    for (const char *name : {"lesson.rida", "lesson.vuv"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        Document author(0, nullptr);
        create_free_point(author.coreDocument()->figure->objects, 1, 2);
        ASSERT_TRUE(author.writeFile(&path, nullptr));
        const QByteArray before = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
        ASSERT_EQ(1, add_media(author.coreDocument(), MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "photo.png",
                               large.size(), large.constData(), key));
        // A write that went through would leave a file whose opening shows a box.
        ASSERT_FALSE(author.writeFile(&path, nullptr));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == before) << "the file written before is left as it was";
        Document reader(0, nullptr);
        ASSERT_TRUE(reader.loadFile(path, 0));
        EXPECT_EQ(1, reader.coreDocument()->figure->objects->count);
        EXPECT_EQ(0, count_media(reader.coreDocument(), 0, 0));
    }
}
