// The Document's media: image and 3D Studio files read into the core's media
// store, the media and 3D-model tools prepared for a chosen item, previews,
// and the document's properties.
#include "app/document.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

#include "ui_base/media_decoder.h"
#include "core/document/built_in_models.h"
#include "core/document/core_document.h"
#include "core/document/document_settings.h"
#include "core/document/media_store.h"
#include "core/base/tool_settings.h"
#include "core/document/tool_table.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/document/model3d.h"
#include "view/graphic_view.h"

namespace {

const int ONE_SHOT_DEFAULT = -1;
// The largest side of a new 3D model object, in cm, lies in this range.
const double MODEL_SIDE_MIN = 1.0;
const double MODEL_SIDE_MAX = 15.0;
// The page side of a model flat along x or y (a wall standing on the page):
// a frame side of 0 is never drawn and cannot be picked.
const double MODEL_FLAT_SIDE = 0.1;

// The bytes of a regular file through the core's reader (which refuses FIFOs,
// devices and files above 64 MiB), owned by the returned array.
QByteArray readWholeFile(const QString &path) {
    int size = 0;
    char *block = readResourceFile(QFile::encodeName(path).constData(), &size);
    if (!block) return QByteArray();
    QByteArray bytes(block, size);
    release_block(block);
    return bytes;
}

// The images list shows pictures on the page's white: pure white becomes
// transparent. Bytes that do not decode are kept as they are.
QByteArray cleanedImageBytes(const QByteArray &bytes) {
    QImage image = MediaDecoder::decode(bytes);
    if (image.isNull()) return bytes;
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF) row[x] = 0x00FFFFFF;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return bytes;
    return png;
}

// The current folder is the process's: put back whatever happens in between.
class CurrentFolderScope {
public:
    explicit CurrentFolderScope(const QString &folder) : saved(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolderScope() { QDir::setCurrent(saved); }

private:
    QString saved;
};

}  // namespace

bool Document::addMedia(const QString &path, int type, int groups, char *keyOut, bool withFileName) {
    if (keyOut) keyOut[0] = '\0';
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) return false;
    if (type != MEDIA_IMAGE && type != MEDIA_MODEL) return false;
    const QString folder = info.absolutePath();
    const int listed = count_media(core, type, groups);
    bool added = false;
    {
        // A 3D Studio model names its texture files beside it.
        CurrentFolderScope scope(folder);
        const QByteArray bytes = readWholeFile(info.absoluteFilePath());
        const QByteArray name = withFileName ? info.fileName().toUtf8() : QByteArray();
        if (bytes.isEmpty()) {
            added = false;
        } else if (type == MEDIA_IMAGE) {
            const QByteArray stored = groups == MEDIA_GROUP_IMAGES ? cleanedImageBytes(bytes) : bytes;
            added = add_media(core, MEDIA_IMAGE, groups, nullptr, name.constData(), stored.size(), stored.constData(),
                              keyOut) == 1;
        } else {
            const QString previewPath = QDir(folder).filePath(QStringLiteral("preview.png"));
            const QByteArray preview = QFileInfo(previewPath).isFile() ? readWholeFile(previewPath) : QByteArray();
            added = add_model_media(core, name.constData(), groups, bytes.size(), bytes.constData(), keyOut,
                                    preview.size(), preview.isEmpty() ? nullptr : preview.constData()) == 1;
        }
    }
    // The library is saved with the document, yet keeps no undo step: a new
    // entry is a change that closing must ask about. A background stays only
    // while a page shows it, and the page change is the step that counts.
    if (added && groups != MEDIA_GROUP_BACKGROUNDS && count_media(core, type, groups) != listed)
        core->settings_modified = 1;
    QSettings().setValue(QStringLiteral("mediaDir"), folder + QLatin1Char('/'));
    return added;
}

void Document::imageToolSettings(ToolSettings *parameters, const QString &key) {
    if (!parameters) return;
    *parameters = ToolSettings();
    parameters->media_key = duplicate_text(key.toLatin1().constData());
    double perCmX = 0, perCmY = 0;
    get_figure_pixels_per_cm(core->figure, &perCmX, &perCmY);
    QImage image = mediaImage(key);
    // A medium without a picture is drawn as the missing-image picture: it is
    // placed at that picture's size, as 0 x 0 would make an object that is
    // never drawn, cannot be picked, and keeps the medium in use.
    if (image.isNull() && missingImage) image = *missingImage;
    if (perCmX > 0 && perCmY > 0) {
        parameters->media_width = image.width() / perCmX;
        parameters->media_height = image.height() / perCmY;
    }
    parameters->media_flag = 1;
}

void Document::modelToolSettings(ToolSettings *parameters, const QString &key) {
    if (!parameters) return;
    *parameters = ToolSettings();
    parameters->model_key = duplicate_text(key.toLatin1().constData());
    const Model3D *model = model3d(key);
    // A listed model whose text does not read (a damaged file) is drawn as
    // the model-not-found placeholder: it is placed at that size, as 0 x 0
    // would make an object that is never drawn, cannot be picked, and keeps
    // the model in use.
    const bool listed = get_media_type(core, key.toLatin1().constData()) == MEDIA_MODEL;
    if (!model && listed) model = get_not_found_model();
    if (model || listed) {
        double *d = parameters->model_extent;
        get_model3d_extent(model, &d[0], &d[1], &d[2]);
        const double largest = std::max(d[0], std::max(d[1], d[2]));
        if (!(largest > 0)) {
            // A model flat on every axis (one point, or no vertices) has no
            // size to scale: it is placed as a unit cube.
            d[0] = d[1] = d[2] = 1;
        } else {
            const double factor = largest < MODEL_SIDE_MIN   ? MODEL_SIDE_MIN / largest
                                  : largest > MODEL_SIDE_MAX ? MODEL_SIDE_MAX / largest
                                                             : 1.0;
            for (int axis = 0; axis < 3; ++axis) d[axis] *= factor;
            // Flat along z it lies on the page and is drawn flat.
            for (int axis = 0; axis < 2; ++axis)
                if (!(d[axis] > 0)) d[axis] = MODEL_FLAT_SIDE;
        }
    }
    parameters->model_flag = 0;
}

void Document::useImageMedia(const QString &key) {
    ToolSettings parameters;
    imageToolSettings(&parameters, key);
    if (get_current_tool(core, nullptr) == TOOL_POINTER) {
        const int changed = apply_media_to_selection(core, MEDIA_IMAGE, parameters.media_key, parameters.media_width,
                                                     parameters.media_height, 0);
        if (changed > 0) Q_EMIT mediaListChanged();
        else set_current_tool(core, TOOL_MEDIA, ONE_SHOT_DEFAULT, &parameters);
    } else {
        set_current_tool(core, TOOL_MEDIA, ONE_SHOT_DEFAULT, &parameters);
    }
    release_core_text(parameters.media_key);
    processChanges();
}

void Document::useModelMedia(const QString &key) {
    ToolSettings parameters;
    modelToolSettings(&parameters, key);
    const double *d = parameters.model_extent;
    if (get_current_tool(core, nullptr) == TOOL_POINTER) {
        const int changed = apply_media_to_selection(core, MEDIA_MODEL, parameters.model_key, d[0], d[1], d[2]);
        if (changed > 0) Q_EMIT mediaListChanged();
        else set_current_tool(core, TOOL_MODEL3, ONE_SHOT_DEFAULT, &parameters);
    } else {
        set_current_tool(core, TOOL_MODEL3, ONE_SHOT_DEFAULT, &parameters);
    }
    release_core_text(parameters.model_key);
    processChanges();
}

bool Document::isMediaUnused(int type, int groups, const QString &key) {
    return is_media_unused(core, type, groups, key.toLatin1().constData()) == 1;
}

void Document::releaseMedia(int type, int groups, const QString &key) {
    const int listed = count_media(core, type, groups);
    release_media(core, type, groups, key.toLatin1().constData());
    if (count_media(core, type, groups) != listed) core->settings_modified = 1;
}

QStringList Document::backgroundMediaNames() {
    QStringList names;
    const int count = count_media(core, 0, MEDIA_GROUP_BACKGROUNDS);
    for (int i = 0; i < count; ++i)
        if (const char *key = get_media_key(core, 0, MEDIA_GROUP_BACKGROUNDS, i)) names << QString::fromLatin1(key);
    return names;
}

QString Document::mediaName(const QString &key) {
    return QString::fromUtf8(get_media_name(core, key.toLatin1().constData()));
}

Model3D *Document::model3d(const QString &key) { return get_media_model(core, key.toLatin1().constData()); }

QImage Document::modelPreviewImage(const QString &key) {
    const Model3D *model = model3d(key);
    if (model && model->preview && model->preview_size > 0) {
        const QImage image = MediaDecoder::decode(reinterpret_cast<const char *>(model->preview), model->preview_size);
        if (!image.isNull()) return image;
    }
    return QImage(QStringLiteral(":/resources/bitmaps/3ds.png"));
}

DocumentInfo Document::properties() {
    DocumentInfo info;
    DocumentProperties texts = {};
    if (get_document_properties(core, &texts) != 1) return info;
    info.title = QString::fromUtf8(texts.title);
    info.description = QString::fromUtf8(texts.description);
    info.keywords = QString::fromUtf8(texts.keywords);
    return info;
}

bool Document::setProperties(const DocumentInfo &info) {
    // A file may hold a text as an empty element, which reads as an empty
    // text where an edit gives none: the same nothing is no change to save.
    const DocumentInfo current = properties();
    if (info.title == current.title && info.description == current.description && info.keywords == current.keywords)
        return true;
    const QByteArray title = info.title.toUtf8(), description = info.description.toUtf8(),
                     keywords = info.keywords.toUtf8();
    // An empty text passes none.
    const DocumentProperties texts = {title.isEmpty() ? nullptr : title.constData(),
                                      description.isEmpty() ? nullptr : description.constData(),
                                      keywords.isEmpty() ? nullptr : keywords.constData()};
    if (set_document_properties(core, &texts) == 0) return false;
    Q_EMIT documentNameChanged();
    processChanges();
    return true;
}
