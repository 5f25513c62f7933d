#include "app/application_services.h"
#include "app/document.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <locale.h>
#include <string>

#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_writer.h"
#include "core/document/pages.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "tests/support/fixed_core_clock.h"
#include "tests/support/saved_document.h"

namespace {

// Points, a line, a circle and a segment on page 1, a point on page 2, four
// pages and a page script.
void BuildDocument(CoreDocument *core) {
    Figure *figure = core->figure;
    ObjectList *list = figure->objects;
    FigureObject *a = create_free_point(list, 1.5, 2.25);
    FigureObject *b = create_free_point(list, -3.125, 0.5);
    FigureObject *c = create_free_point(list, 4, -1.75);
    create_line_by_two_points(list, a, b);
    create_circle_by_center_and_point(list, a, c);
    create_segment(list, b, c);
    ASSERT_EQ(1, insert_page(core));
    ASSERT_EQ(1, set_page_action(core, "onEnter(hide_objects($1))"));
    create_free_point(list, 0.75, 0.75);
    ASSERT_EQ(1, goto_next_page(core));
}

}  // namespace

// A document saved as .rida or .vuv and opened again writes the same XML,
// also where the locale writes a decimal comma.
TEST(DocumentRoundTrip, SavedAndReopenedGivesTheSameXml) {
    QTemporaryDir dir;
    const char *locales[] = {"C", "de_DE.UTF-8"};
    const char *extensions[] = {".rida", ".vuv"};
    for (const char *locale : locales) {
        if (!setlocale(LC_ALL, locale)) {
            ADD_FAILURE() << "locale " << locale << " is missing";
            continue;
        }
        for (const char *extension : extensions) {
            SCOPED_TRACE(std::string(locale) + extension);
            Document saved(0, nullptr);
            BuildDocument(saved.coreDocument());
            const std::string xml = saved_document_xml(saved.coreDocument());
            EXPECT_NE(std::string::npos, xml.find("3.125")) << "numbers keep their point";
            DocumentPrompts::saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
                return dir.filePath(QStringLiteral("round") + QLatin1String(extension));
            };
            ASSERT_TRUE(saved.saveasFile());
            Document opened(0, nullptr);
            ASSERT_TRUE(opened.loadFile(saved.fileName(), 0));
            EXPECT_EQ(xml, saved_document_xml(opened.coreDocument()));
            EXPECT_EQ(4, get_page_count(opened.coreDocument()));
            EXPECT_EQ(7, opened.coreDocument()->figure->objects->count);
            EXPECT_NE(std::string::npos, xml.find("hide_objects")) << "the page script is written";
        }
    }
    setlocale(LC_ALL, "C");
    DocumentPrompts::restoreDefaults();
}

// A pupil's work written back by the player and opened there again is the
// same work, and writing it back once more changes no byte: the pages, the
// objects, the page shown and the author's copy all survive.
TEST(DocumentRoundTrip, PlayerWriteBackReopensToTheSameWork) {
    // The pupil's elapsed time is written in seconds: a second turning
    // between two writes would make them differ.
    FixedCoreClock clock;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exercise.vuv"));
    {
        Document author(0, nullptr);
        BuildDocument(author.coreDocument());
        ASSERT_TRUE(author.writeFile(&path, nullptr));
    }
    const int playerFlags = WINDOW_PLAYER | WINDOW_WRITE_BACK | WINDOW_NEVER_ASK;
    std::string firstXml;
    int objects = 0;
    {
        Document pupil(playerFlags, nullptr);
        ASSERT_TRUE(pupil.loadFile(path, 0));
        create_free_point(pupil.coreDocument()->figure->objects, 2.5, -0.5);
        ASSERT_EQ(1, set_current_page(pupil.coreDocument(), 3, 0));
        objects = pupil.coreDocument()->figure->objects->count;
        ASSERT_TRUE(pupil.confirmClose());
        firstXml = saved_document_xml(pupil.coreDocument());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    Document again(playerFlags, nullptr);
    ASSERT_TRUE(again.loadFile(path, 0));
    EXPECT_EQ(3, get_current_page_number(again.coreDocument()));
    EXPECT_EQ(4, get_page_count(again.coreDocument()));
    EXPECT_EQ(objects, again.coreDocument()->figure->objects->count);
    EXPECT_EQ(firstXml, saved_document_xml(again.coreDocument()));
    EXPECT_FALSE(again.originalCopy().isEmpty()) << "the author's copy is kept";
    ASSERT_TRUE(again.confirmClose());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written == file.readAll()) << "a second write-back changes nothing";
}
