// Every built-in resource the code names exists: a missing picture leaves a
// blank button, and nothing else would say so.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include "app/application/application_fixture.h"

namespace {
QString fileText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
}  // namespace

TEST(ResourcePaths, EveryResourceNamedInTheCodeLoads) {
    QSet<QString> paths;
    for (const char *folder : {"app", "view", "panels"}) {
        QDirIterator it(QStringLiteral(APP_SOURCE_DIR "/") + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files);
        while (it.hasNext()) {
            const QString text = fileText(it.next());
            // Whole paths; a path that ends with "/" is a folder that code
            // completes at run time.
            static const QRegularExpression named(QStringLiteral("\"(:/resources/[^\"]*[^/\"])\""));
            for (auto m = named.globalMatch(text); m.hasNext();) {
                const QString path = m.next().captured(1);
                if (!path.contains(QLatin1String("..."))) paths.insert(path);
            }
        }
    }
    // The page view's texture table names pictures under the bitmaps folder.
    const QString textures = fileText(QStringLiteral(APP_SOURCE_DIR "/view/graphic_view_textures.cpp"));
    static const QRegularExpression picture(QStringLiteral("\"([a-z_0-9/]+\\.png)\""));
    for (auto m = picture.globalMatch(textures); m.hasNext();)
        paths.insert(QStringLiteral(":/resources/bitmaps/") + m.next().captured(1));
    static const QRegularExpression point(QStringLiteral("ALPHA_POINT\\(\"(\\w+)\"\\)"));
    for (auto m = point.globalMatch(textures); m.hasNext();)
        paths.insert(QStringLiteral(":/resources/bitmaps/points/") + m.next().captured(1) + QLatin1String(".png"));

    // The scan found the kinds of names it must (whole paths, the texture
    // table's two forms), so that a scan finding nothing cannot pass.
    for (const char *known : {":/resources/bitmaps/page_insert.png", ":/resources/bitmaps/calc_settable_mode_on",
                              ":/resources/bitmaps/slider/bar_top.png", ":/resources/bitmaps/points/point_sqt3.png",
                              ":/resources/settings/version.ini"})
        EXPECT_TRUE(paths.contains(QLatin1String(known))) << known;
    for (const QString &path : paths) {
        // A name made from a pattern ("point_%1.png"): at least one picture
        // of that pattern is there, and each such picture loads.
        if (path.contains(QLatin1Char('%'))) {
            const QFileInfo info(path);
            QString wildcard = info.fileName();
            wildcard.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral("*"));
            const QStringList found = QDir(info.path()).entryList({wildcard}, QDir::Files);
            EXPECT_FALSE(found.isEmpty()) << path.toStdString() << " matches no resource";
            for (const QString &name : found)
                EXPECT_FALSE(QImage(info.path() + QLatin1Char('/') + name).isNull()) << name.toStdString();
            continue;
        }
        // A folder of resources: there, and not empty.
        if (QDir(path).exists()) {
            EXPECT_FALSE(QDir(path).entryList(QDir::Files).isEmpty()) << path.toStdString() << " is empty";
            continue;
        }
        if (path.endsWith(QLatin1String(".ini"))) {
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
            continue;
        }
        const QImage image(path);
        EXPECT_FALSE(image.isNull()) << path.toStdString() << " does not load";
    }
}
