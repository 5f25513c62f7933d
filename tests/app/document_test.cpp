#include "app/application_services.h"
#include "app/document.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/listed_objects.h"
#include "core/document/document_scripts.h"
#include "core/document/document_settings.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/base/core_clock.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/base/object_record.h"
#include "core/base/property_list.h"
#include "core/base/core_memory.h"
#include "core/model/builders.h"
#include "core/model/selection_attributes.h"

namespace {

// Records the signals of a document in the order they come.
struct SignalLog {
    explicit SignalLog(Document *document) {
        const std::pair<void (Document::*)(), const char *> signals_[] = {
            {&Document::documentLoaded, "loaded"},
            {&Document::documentChanged, "changed"},
            {&Document::documentNameChanged, "name"},
            {&Document::parentDocumentsChanged, "parents"},
            {&Document::selectionChanged, "selection"},
            {&Document::selectionValuesChanged, "values"},
            {&Document::documentPagesChanged, "pages"},
            {&Document::documentNextPage, "next"},
            {&Document::documentPreviousPage, "previous"},
            {&Document::pageStatesChanged, "states"},
            {&Document::toolbarChanged, "toolbar"},
            {&Document::toolsChanged, "tools"},
            {&Document::mediaListChanged, "media"},
            {&Document::cursorChanged, "cursor"},
        };
        for (const auto &s : signals_) {
            const std::string name = s.second;
            QObject::connect(document, s.first, [this, name] { names.push_back(name); });
        }
    }
    std::vector<std::string> names;
};

using Names = std::vector<std::string>;

}  // namespace

// The change word becomes signals in one fixed order, each at most once.
TEST(Document, ChangeBitsBecomeSignalsInOrder) {
    Document document(0, nullptr);
    struct Case {
        uint32_t bits;
        Names names;
    } cases[] = {
        {0x001, {"changed"}},
        {0x002, {"tools"}},
        {0x004, {"cursor"}},
        {0x008, {"changed", "pages", "states"}},
        {0x010, {"states"}},
        {0x020, {"pages", "states"}},
        {0x040, {"media"}},
        {0x100, {"changed", "selection"}},
        {0x200, {"changed", "values"}},
        {0x400, {"next"}},
        {0x800, {"previous"}},
        {0xF7F, {"next", "previous", "changed", "tools", "cursor", "selection", "values", "pages", "states", "media"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        SignalLog log(&document);
        document.coreDocument()->changes = c.bits;
        document.processChanges();
        EXPECT_EQ(c.names, log.names);
        EXPECT_EQ(0u, document.coreDocument()->changes);
        document.disconnect();
    }
}

// Queued host actions are taken; the core runs a queued goto_page itself.
TEST(Document, HostActionsAreTakenFromTheQueue) {
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    ASSERT_EQ(1, add_pending_host_action(core, "onClick", "goto_page", "2"));
    ASSERT_TRUE(core->changes & CHANGE_HOST_ACTIONS);
    document.processChanges();
    EXPECT_EQ(nullptr, core->pending_host_actions) << "the queue was taken";
    EXPECT_EQ(2, get_current_page_number(core));
    SignalLog log(&document);
    document.processChanges();
    EXPECT_EQ((Names{"changed", "tools", "cursor", "selection", "pages", "states"}), log.names)
        << "the page change is signalled at the next pass";
}

// The clock only runs while the window is active, and then jumps to the real
// time since construction; it is monotonic.
TEST(Document, TicksWhileInactiveDoNothing) {
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    QThread::msleep(30);
    document.advanceClock();
    EXPECT_EQ(0.0, core->clock_ms);
    document.setActive(true);
    document.advanceClock();
    const double first = core->clock_ms;
    EXPECT_GE(first, 30.0);
    QThread::msleep(5);
    document.advanceClock();
    EXPECT_GT(core->clock_ms, first);
}

// Deactivation pauses an animated document and activation resumes it; a
// document that is not animated is left alone.
TEST(Document, DeactivationPausesTheAnimation) {
    struct Case {
        int animated;
        int whileInactive;
        int afterwards;
    } cases[] = {{1, 0, 1}, {0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.animated);
        Document document(0, nullptr);
        CoreDocument *core = document.coreDocument();
        set_document_animated(core, c.animated);
        document.setActive(true);
        document.setActive(false);
        EXPECT_EQ(c.whileInactive, core->figure->animation_mode);
        document.setActive(true);
        EXPECT_EQ(c.afterwards, core->figure->animation_mode);
    }
}

// A document loaded while the window is inactive (a script's open_document
// behind the box that asks to save the one it replaces) is not set going when
// the window comes back: only an animated document resumes, whatever the one
// that was paused was.
TEST(Document, ActivationResumesOnlyAnAnimatedDocument) {
    QTemporaryDir dir;
    struct Case {
        int pausedAnimated, loadedAnimated;
    } cases[] = {{1, 0}, {1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pausedAnimated * 10 + c.loadedAnimated);
        const QString path = dir.filePath(QStringLiteral("loaded%1.rida").arg(c.loadedAnimated));
        {
            Document author(0, nullptr);
            set_document_animated(author.coreDocument(), c.loadedAnimated);
            ASSERT_TRUE(author.writeFile(&path, nullptr));
        }
        Document document(0, nullptr);
        set_document_animated(document.coreDocument(), c.pausedAnimated);
        document.setActive(true);
        document.setActive(false);
        ASSERT_TRUE(document.loadFile(path, 0x01));
        ASSERT_EQ(c.loadedAnimated, get_document_animated(document.coreDocument()));
        document.setActive(true);
        EXPECT_EQ(c.loadedAnimated, document.coreDocument()->figure->animation_mode);
        EXPECT_EQ(c.loadedAnimated, document.coreDocument()->figure->timer_mode);
    }
}

// The save-as dialog stops the clock and the animation while it is open and
// gives both back on every way out, a cancelled dialog too.
TEST(Document, SaveAsDialogPausesAndResumes) {
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QString choice;
        bool saved;
    } cases[] = {
        {"cancelled", QString(), false},
        {"saved", dir.filePath(QStringLiteral("saved.rida")), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Document document(0, nullptr);
        CoreDocument *core = document.coreDocument();
        set_document_animated(core, 1);
        document.setActive(true);
        int animationDuringDialog = -1;
        bool activeDuringDialog = true;
        DocumentPrompts::saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
            animationDuringDialog = core->figure->animation_mode;
            activeDuringDialog = document.isActive();
            return c.choice;
        };
        EXPECT_EQ(c.saved, document.saveasFile());
        EXPECT_EQ(0, animationDuringDialog);
        EXPECT_FALSE(activeDuringDialog);
        EXPECT_EQ(1, document.coreDocument()->figure->animation_mode);
        EXPECT_TRUE(document.isActive());
        EXPECT_EQ(c.saved ? c.choice : QString(), document.fileName());
        EXPECT_EQ(!c.saved, document.isUntitled());
    }
    DocumentPrompts::restoreDefaults();
}

// Alpha 15 lets a click through; 16 does not. x runs left to right, y bottom
// to top.
TEST(Document, ImageHitTestByAlpha) {
    Document document(0, nullptr);
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 15));    // top left
    image.setPixel(1, 0, qRgba(0, 0, 0, 16));    // top right
    image.setPixel(0, 1, qRgba(0, 0, 0, 255));   // bottom left
    image.setPixel(1, 1, qRgba(0, 0, 0, 0));     // bottom right
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    char key[33] = {};
    ASSERT_EQ(1, add_media(document.coreDocument(), 1, 1, nullptr, "a.png", png.size(), png.constData(), key));
    struct Case {
        double x, y;
        int opaque;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x * 10 + c.y);
        EXPECT_EQ(c.opaque, Document::imageHitTestCallback(document.coreDocument(), key, c.x, c.y));
    }
    EXPECT_EQ(0, Document::imageHitTestCallback(document.coreDocument(), nullptr, 0, 0));
}

TEST(Document, QtKeysMapToCoreKeyCodes) {
    struct Case {
        int qtKey;
        int code;
    } cases[] = {
        {Qt::Key_Escape, 1}, {Qt::Key_Return, 2}, {Qt::Key_Enter, 2}, {Qt::Key_Backspace, 3},
        {Qt::Key_Delete, 4}, {Qt::Key_Clear, 4}, {Qt::Key_Control, 5}, {Qt::Key_Shift, 6},
        {Qt::Key_Plus, 7}, {Qt::Key_Minus, 8}, {Qt::Key_Asterisk, 9}, {Qt::Key_Slash, 10},
        {Qt::Key_Comma, 11}, {Qt::Key_Period, 11}, {Qt::Key_0, 12}, {Qt::Key_9, 21}, {Qt::Key_F1, 0},
        {Qt::Key_A, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.qtKey);
        EXPECT_EQ(c.code, Document::coreKeyCode(c.qtKey));
    }
    // A key without a code still reaches the core.
    Document document(0, nullptr);
    document.coreDocument()->changes = 0;
    document.keyPress(Qt::Key_F1);
    EXPECT_EQ(0x107u, document.coreDocument()->changes);
    EXPECT_EQ(1, has_open_undo_point(document.coreDocument()));
    document.keyRelease(Qt::Key_F1);
    EXPECT_EQ(0, has_open_undo_point(document.coreDocument()));
}

TEST(Document, CommentsAreStoredEscaped) {
    struct Case {
        QString typed, stored;
    } cases[] = {
        {QStringLiteral("a < b & c"), QStringLiteral("a &lt; b &amp; c")},
        {QStringLiteral("&lt;"), QStringLiteral("&amp;lt;")},
        {QStringLiteral("x > 1"), QStringLiteral("x &gt; 1")},
        // The figure text keeps no control character: line breaks and tabs
        // go as references, and a typed reference stays as typed.
        {QStringLiteral("line 1\nline 2\tend"), QStringLiteral("line 1&#10;line 2&#9;end")},
        {QStringLiteral("&#10;"), QStringLiteral("&amp;#10;")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString text = c.typed;
        Document::escapeXmlText(text);
        EXPECT_EQ(c.stored, text);
        Document::unescapeXmlText(text);
        EXPECT_EQ(c.typed, text);
    }
}

TEST(Document, GotoPageDeselectsAndTurns) {
    Document document(0, nullptr);
    SignalLog log(&document);
    document.gotoPage(3);
    EXPECT_EQ(3, get_current_page_number(document.coreDocument()));
    document.gotoPage(9);
    EXPECT_EQ(3, get_current_page_number(document.coreDocument()));
    EXPECT_EQ("changed", log.names.front());
}

// The set-up for each behaviour, and that it leaves the document unmodified.
const long long SET_UP_SECONDS = 1700000000;

TEST(Document, SetUpForCreatorAndPlayer) {
    struct Case {
        int flags;
        int locked;
        int animated;
        int player;
    } cases[] = {{0, 0, 0, 0}, {WINDOW_PLAYER, 1, 1, 1}};
    // The player's clock starts at the core clock's time, here a fixed one.
    set_core_clock([]() -> long long { return SET_UP_SECONDS; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        Document document(c.flags, nullptr);
        CoreDocument *core = document.coreDocument();
        int locked = -1;
        get_document_locked(core, &locked);
        EXPECT_EQ(c.locked, locked);
        EXPECT_EQ(c.animated, get_document_animated(core));
        EXPECT_EQ(c.player, core->player_mode);
        EXPECT_EQ(&document, core->host);
        EXPECT_EQ(0, is_document_modified(core));
        EXPECT_EQ(c.player ? SET_UP_SECONDS : 0, core->clock_start);
        EXPECT_EQ(!c.player, get_document_text_editing(core));
    }
    set_core_clock(nullptr);
}

// With the calculator tool current, a change of the figure's calculator mode
// is copied into the page and signalled as a page-state change.
TEST(Document, CalculatorModeReachesThePage) {
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    ASSERT_EQ(1, set_current_tool(core, TOOL_VIRTUAL_CALCULATOR, 0, nullptr));
    document.processChanges();
    const int pageMode = get_page_calc_values_mode(core);
    core->figure->modes.calc_values_in_expressions = !pageMode;
    SignalLog log(&document);
    core->changes = CHANGE_CONTENT;
    document.processChanges();
    EXPECT_EQ((Names{"changed", "states"}), log.names);
    EXPECT_EQ(!pageMode, get_page_calc_values_mode(core));
}

// The panels' lists of token classes and property names, as lists: empty
// parts kept, no list for a figure without tokens.
TEST(Document, TokenClassesAndPropertyNamesAsLists) {
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    EXPECT_TRUE(document.tokenClassNames().isEmpty());
    EXPECT_TRUE(document.tokenPropertyNames().isEmpty());
    FigureObject *token = create_free_point(core->figure->objects, 1, 1);
    ASSERT_NE(nullptr, token);
    token->properties = static_cast<PropertyList *>(alloc_zeroed_block(sizeof(PropertyList)));
    ASSERT_EQ(1, parse_property_list(token->properties, "class=\"square,red\",mass=\"2\""));
    EXPECT_EQ(QStringList({QStringLiteral("square"), QStringLiteral("red")}), document.tokenClassNames());
    EXPECT_EQ(QStringList({QStringLiteral("class"), QStringLiteral("mass")}), document.tokenPropertyNames());
}

// An attribute from a panel goes to the selection with the pointer tool.
TEST(Document, SelectionAttributeReachesTheSelectedObjects) {
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    FigureObject *point = create_free_point(core->figure->objects, 1, 1);
    ASSERT_NE(nullptr, point);
    ASSERT_EQ(1, set_object_selected(core->figure, point, 1));
    AttributeValue colour = {};
    colour.id = 3;
    colour.type = ATTRIBUTE_COLOR;
    colour.color[0] = 1;
    colour.color[3] = 1;
    EXPECT_TRUE(document.setSelectionAttribute(colour, true));
    StyleAttributes style = {};
    ASSERT_EQ(1, get_object_style(point, core->figure, &style));
    EXPECT_EQ(1.0, style.pen_color[0]);
}

// A decoded image is kept until removed; a key that gives nothing is asked
// again, so that bytes added later show.
TEST(Document, MediaImageCachesOnlySuccesses) {
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const QByteArray md5Key = "0123456789abcdef0123456789abcdef";
    const QString key = QString::fromLatin1(md5Key);
    EXPECT_TRUE(document.mediaImage(key).isNull());
    EXPECT_TRUE(document.mediaImage(QString()).isNull());
    ASSERT_EQ(1, add_media(core, 1, 1, md5Key.constData(), "a.png", png.size(), png.constData(), nullptr));
    EXPECT_EQ(QSize(3, 2), document.mediaImage(key).size());
    // The cache answers once the bytes are gone, until the image is removed.
    release_media(core, 1, 1, md5Key.constData());
    EXPECT_EQ(QSize(3, 2), document.mediaImage(key).size());
    document.removeCachedImage(key);
    EXPECT_TRUE(document.mediaImage(key).isNull());
    // Bytes that do not decode are not cached either.
    const QByteArray cut = png.left(png.size() / 2);
    ASSERT_EQ(1, add_media(core, 1, 1, md5Key.constData(), "b.png", cut.size(), cut.constData(), nullptr));
    EXPECT_TRUE(document.mediaImage(key).isNull());
    release_media(core, 1, 1, md5Key.constData());
    ASSERT_EQ(1, add_media(core, 1, 1, md5Key.constData(), "a.png", png.size(), png.constData(), nullptr));
    EXPECT_EQ(QSize(3, 2), document.mediaImage(key).size());
}

// A comment of several lines comes back as typed from the saved document.
TEST(Document, CommentLinesSurviveSavingAndReading) {
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    FigureObject *point = create_free_point(core->figure->objects, 1, 1);
    ASSERT_NE(nullptr, point);
    ASSERT_EQ(1, init_object_runtime(point, core->figure));
    ASSERT_EQ(1, object_id(core->figure->objects, point));
    int id = point->id;
    ASSERT_EQ(1, list_objects_by_id(core, 1, &id));
    const QString typed = QStringLiteral("first < line\nsecond\tline");
    ASSERT_TRUE(document.setListedObjectComment(0, typed));

    char *text = nullptr;
    int length = 0;
    ASSERT_EQ(1, save_document_xml(core, &length, &text, 0, 0, 0));
    Document reread(0, nullptr);
    CoreDocument *again = reread.coreDocument();
    ASSERT_EQ(1, load_document_xml(again, length, text));
    release_block(text);
    ASSERT_NE(nullptr, again->figure->objects->first);
    FigureObject *read = again->figure->objects->first;
    ASSERT_EQ(1, object_id(again->figure->objects, read));
    id = read->id;
    ASSERT_EQ(1, list_objects_by_id(again, 1, &id));
    bool has = false;
    QString comment;
    ASSERT_TRUE(reread.listedObjectComment(0, &has, &comment));
    EXPECT_TRUE(has);
    EXPECT_EQ(typed, comment);
}
