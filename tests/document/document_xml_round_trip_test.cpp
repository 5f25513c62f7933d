/*
 * Round-trip tests for the document's XML form: each test builds or loads a CoreDocument, saves it
 * with save_document_xml, loads the text back and compares bytes, fields or substrings. The three
 * save flags (make a copy, keep a copy, drop unused media) are passed through the Save helper, so
 * one document can be written both as an author's file carrying an encoded copy and as a plain or
 * player's file. The core clock is fixed through set_core_clock before any save that writes
 * time-dependent values and reset to nullptr at the end, so saves made at different moments match.
 * Loaded documents get the same clock_start and are evaluated once before saving again, so derived
 * values equal the source's.
 */
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/base/core_clock.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/objects/action_tables.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "support/document_fixtures.h"
#include "support/figure_fixture.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <string.h>

#include <string>

namespace {

// Fixed seconds value that both the clock and each document's clock_start use, so the time fields
// written by a save do not depend on when the test runs.
const long long FIXED_SECONDS = 1700000000;
long long fixed_clock() { return FIXED_SECONDS; }

// Zero-based page index into the document's page array; the second page is index 1, while
// set_current_page counts pages from 1.
Page *PageAt(CoreDocument *document, int index) {
    return static_cast<Page *>(get_ptr_array_item(document->pages, index));
}

// The field owns its block, so the old text is released before the duplicate of the new one is
// stored.
void SetText(char **field, const char *text) {
    release_block(*field);
    *field = duplicate_text(text);
}

// A document using every part of the file: pages with names, appearances
// and images, locked and turned view angles, grids, calculator modes, the
// palette shown, actions with quoted arguments, named layers holding markup,
// settings, palette, own tool bars, images and a model, properties holding
// "]]>", score, elapsed time and the objects of every kind.
CoreDocument *BuildRichDocument() {
    CoreDocument *document = create_document();
    // The fixture wraps the document's own figure, so the objects it builds belong to this
    // document and are freed with it.
    FigureFixture fixture = {document->figure, {}};
    build_every_kind_figure(&fixture);
    // The title holds "]]>", "&" and angle brackets; the first test checks that all of them come
    // out escaped as entities.
    SetText(&document->title, "Fractions ]]> & <more>");
    SetText(&document->description, "say \"hello\"\tthen\nbye");
    SetText(&document->keywords, "k1, k2");
    document->score_max = 5;
    document->elapsed_seconds = 3600;
    document->clock_start = FIXED_SECONDS;

    // Arbitrary bytes, including high ones, stored as image media to check that binary content
    // survives a save.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 1, 2, 3, 4, 5, 6, 7, 200, 255};
    // add_media writes the new entry's key here; the first page's image points at it below, so the
    // image counts as used.
    char image_key[40] = "";
    add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS, nullptr, "dot & co.png",
              (int)sizeof png, png, image_key);
    const char scene[] = "<scene><mesh name=\"cube\"><vertices>0 0 0 1 1 1</vertices></mesh></scene>";
    // A null key buffer is passed because nothing in the document refers to the model by key.
    add_media(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, "cube.3ds", (int)strlen(scene), scene, nullptr);

    SetText(&static_cast<DocumentLayer *>(document->layers->items[0])->name, "A & <B> \"C\"");
    Page *one = PageAt(document, 0);
    SetText(&one->name, "First <page>");
    SetText(&one->sheet.image_key, image_key);
    one->sheet.position_mode = PAGE_IMAGE_TILE;
    one->sheet.alleviation = 0.25;
    one->background.color[0] = 0.5;
    one->azimuth_locked = 1;
    one->grid.visible = 1;
    one->grid.shape = 2;
    one->grid.spacing = 0.75;
    one->style_palette_shown = 1;
    one->calc_values_mode = 0;
    // The action text holds quotes, "&" and a comma inside a quoted argument, all of which must
    // come back unchanged.
    SetText(&one->action, "onEnter(open_url(\"http://a/?b=1&c=2\");show_objects(\"x, y\"))");
    Page *two = PageAt(document, 1);
    two->initial_azimuth = 30;
    two->azimuth = 45;
    two->calc_toggle_mode = 0;
    document->tooltips_enabled = 0;
    document->pages_browser_enabled = 1;
    document->blocks_realistic = 0;
    document->style_palette[STYLE_KIND_POINT].pen_color[0] = 0.92;
    // A four-entry layout whose third entry is "--"; the count passed must match the array's
    // length.
    const char *tools[] = {"pointer_tool", "point_tool", "--", "segment_tool"};
    // The layout made by create_document is freed before it is replaced, so it does not leak.
    free_toolbar_layout(document->toolbar_layout);
    document->toolbar_layout = build_toolbar_layout(tools, 4);
    return document;
}

// Fails the current test, but does not stop it, if the save reports anything other than 1. The
// string is built with the returned length, so embedded zero bytes are kept, and a null text
// becomes an empty string.
std::string Save(CoreDocument *document, int make_copy, int keep_copy, int drop_unused) {
    char *text = nullptr;
    int length = 0;
    EXPECT_EQ(1, save_document_xml(document, &length, &text, make_copy, keep_copy, drop_unused));
    std::string out(text ? text : "", (size_t)length);
    release_block(text);
    return out;
}

}  // namespace

TEST(DocumentXmlRoundTrip, SaveLoadSaveGivesTheSameBytesInAnyLocale) {
    set_core_clock(fixed_clock);
    // setlocale with a null locale only queries; the result is copied at once because a later
    // setlocale call may overwrite the buffer it points to.
    const char *previous = setlocale(LC_ALL, nullptr);
    const std::string saved_locale = previous ? previous : "C";
    // A locale whose decimal separator is a comma checks that numbers are written and read the
    // same whatever the process locale is.
    const char *locales[] = {"C", "de_DE.UTF-8"};
    for (const char *locale : locales) {
        // A locale the system lacks is skipped rather than failed, so on a machine with only "C"
        // the test runs once.
        if (!setlocale(LC_ALL, locale)) continue;
        SCOPED_TRACE(locale);
        CoreDocument *document = BuildRichDocument();
        const std::string first = Save(document, 0, 0, 0);
        // Searches the first save for the escaped title, the score line, the elapsed time and the
        // second page's angles (30 initial, 45 current) as set in BuildRichDocument.
        EXPECT_NE(std::string::npos, first.find("<title>Fractions ]]&gt; &amp; &lt;more&gt;</title>"));
        EXPECT_NE(std::string::npos, first.find("<score min=\"0\" max=\"5\""));
        EXPECT_NE(std::string::npos, first.find("<elapsed_time>3600</elapsed_time>"));
        EXPECT_NE(std::string::npos, first.find("<azimuth value=\"30\" current=\"45\"/>"));
        CoreDocument *loaded = create_document();
        int error = -1;
        // The reason code is printed only when loading fails.
        ASSERT_EQ(1, load_document_xml_reason(loaded, (int)first.size(), first.data(), &error)) << error;
        // Given the source document's start time, so the time values the second save writes match
        // the first save.
        loaded->clock_start = FIXED_SECONDS;
        // As the host's first drawing does.
        evaluate_all_objects(loaded->figure->objects, nullptr);
        // The reloaded document must save to exactly the same bytes as the document it came from.
        EXPECT_EQ(first, Save(loaded, 0, 0, 0));
        free_document(loaded);
        free_document(document);
    }
    setlocale(LC_ALL, saved_locale.c_str());
    set_core_clock(nullptr);
}

TEST(DocumentXmlRoundTrip, AuthorsCopyDecodesToTheDocumentPartAndPlayersWriteItBack) {
    set_core_clock(fixed_clock);
    CoreDocument *author = BuildRichDocument();
    // Author's save: makes the copy and keeps it. start and end bound the cps_document element,
    // including its closing line end.
    const std::string file = Save(author, 1, 1, 0);
    const size_t start = file.find("<cps_document ");
    const size_t end = file.find("</cps_document>\n") + strlen("</cps_document>\n");
    // The copy is base64 text and is marked as not different, because it was made from the
    // document being saved.
    EXPECT_NE(std::string::npos, file.find("<cps_document_copy encoding=\"base64\" different=\"false\">"));

    CoreDocument *player = create_document();
    ASSERT_EQ(1, load_document_xml(player, (int)file.size(), file.data()));
    char *bytes = nullptr;
    int length = 0;
    // The copy a player's load keeps decodes to exactly the cps_document part of the file.
    ASSERT_EQ(1, get_document_copy(player, &length, &bytes));
    EXPECT_EQ(file.substr(start, end - start), std::string(bytes, length));
    release_block(bytes);

    // Moving to page 2 changes the document, so the next save must mark the copy as different
    // while writing it back unchanged.
    set_current_page(player, 2, 0);
    const std::string saved = Save(player, 0, 1, 0);
    EXPECT_NE(std::string::npos, saved.find("<pagelist current=\"2\">"));
    EXPECT_NE(std::string::npos, saved.find("different=\"true\""));
    const size_t copy = file.find("<cps_document_copy");
    // The encoded copy text: from just after the line holding the copy's opening tag up to the
    // closing tag. It must equal the corresponding span in the player's save.
    const std::string lines = file.substr(file.find('\n', copy) + 1, file.find("</cps_document_copy>") - file.find('\n', copy) - 1);
    const size_t saved_copy = saved.find("<cps_document_copy");
    EXPECT_EQ(lines, saved.substr(saved.find('\n', saved_copy) + 1,
                                  saved.find("</cps_document_copy>") - saved.find('\n', saved_copy) - 1));
    free_document(player);
    free_document(author);
    set_core_clock(nullptr);
}

// An author's save writes a new copy into the file; kept, the copy in memory
// is the one the file holds, and a later player save writes it back.
TEST(DocumentXmlRoundTrip, TheCopyAnAuthorsSaveWritesBecomesTheStoredOne) {
    set_core_clock(fixed_clock);
    CoreDocument *author = BuildRichDocument();
    const std::string first = Save(author, 1, 1, 0);
    CoreDocument *document = create_document();
    ASSERT_EQ(1, load_document_xml(document, (int)first.size(), first.data()));
    // Inserting a page changes the document, so the second author's save carries a different copy
    // from the first.
    ASSERT_EQ(1, insert_page(document));
    const std::string second = Save(document, 1, 1, 0);
    ASSERT_NE(first, second);

    // Texts without a whole, readable copy leave the stored one as it was.
    const std::string no_copy = Save(document, 0, 0, 0);
    std::string cut = second.substr(0, second.find("</cps_document_copy>"));
    std::string bad = second;
    bad.insert(bad.find("</cps_document_copy>"), "*");
    for (const std::string &refused : {no_copy, cut, bad}) {
        // Each refusal returns 0, and the stored copy stays the one read from the first file.
        EXPECT_EQ(0, keep_written_document_copy(document, (int)refused.size(), refused.data()));
        char *bytes = nullptr;
        int length = 0;
        ASSERT_EQ(1, get_document_copy(document, &length, &bytes));
        EXPECT_EQ(first.substr(first.find("<cps_document "),
                               first.find("</cps_document>\n") + strlen("</cps_document>\n") - first.find("<cps_document ")),
                  std::string(bytes, length));
        release_block(bytes);
    }

    // The second save holds a whole, readable copy, so it is accepted and replaces the stored one.
    ASSERT_EQ(1, keep_written_document_copy(document, (int)second.size(), second.data()));
    char *bytes = nullptr;
    int length = 0;
    ASSERT_EQ(1, get_document_copy(document, &length, &bytes));
    const size_t start = second.find("<cps_document ");
    const size_t end = second.find("</cps_document>\n") + strlen("</cps_document>\n");
    EXPECT_EQ(second.substr(start, end - start), std::string(bytes, length));
    release_block(bytes);
    // A player's save writes the kept copy back, line for line.
    const std::string played = Save(document, 0, 1, 0);
    const size_t copy = second.find("<cps_document_copy"), played_copy = played.find("<cps_document_copy");
    // Compares everything from the line end after each copy's opening tag to the end of the text,
    // so the copy and all that follows it must match.
    EXPECT_EQ(second.substr(second.find('\n', copy)), played.substr(played.find('\n', played_copy)));
    free_document(document);
    free_document(author);
    set_core_clock(nullptr);
}

TEST(DocumentXmlRoundTrip, SaveUnderAllocationFailureIsWholeOrNothing) {
    set_core_clock(fixed_clock);
    CoreDocument *document = BuildRichDocument();
    // Reference text, saved with failures off, that any successful save under the countdown must
    // equal.
    const std::string expected = Save(document, 1, 1, 0);
    int complete = 0;
    // Retries with a growing countdown until a save completes, capped at 100000 tries, so each
    // allocation point is reached in turn.
    for (long countdown = 0; countdown < 100000 && !complete; ++countdown) {
        char *text = nullptr;
        // length starts at -1 so a failed save is shown to reset it to 0, not just leave it alone.
        int length = -1;
        set_allocation_failure_countdown(countdown);
        const int result = save_document_xml(document, &length, &text, 1, 1, 0);
        // Reset right after the call, so only the save itself runs under the countdown, while the
        // checks and the load below allocate as usual.
        set_allocation_failure_countdown(-1);
        if (result == 1) {
            SCOPED_TRACE(countdown);
            EXPECT_EQ(expected, std::string(text, length));
            CoreDocument *loaded = create_document();
            EXPECT_EQ(1, load_document_xml(loaded, length, text));
            free_document(loaded);
            complete = 1;
        } else {
            // A failed save must leave no partial output: text null and length 0.
            ASSERT_EQ(nullptr, text);
            ASSERT_EQ(0, length);
        }
        release_block(text);
    }
    // Fails if no countdown below the cap let the save complete.
    EXPECT_EQ(1, complete);
    free_document(document);
    set_core_clock(nullptr);
}

TEST(DocumentXmlRoundTrip, UnusedMediaAreDroppedButBackgroundsStay) {
    CoreDocument *document = create_document();
    const char a[] = "image-a", b[] = "image-b", c[] = "<scene/>";
    char key_a[40], key_b[40], key_c[40];
    // Three media: a only in the images group, b also in the backgrounds group, c a model in the
    // objects group. Nothing in the document uses any of them.
    add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, nullptr, 7, a, key_a);
    add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS, nullptr, nullptr, 7, b, key_b);
    add_media(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, nullptr, 8, c, key_c);
    const std::string kept = Save(document, 0, 0, 0);
    // With drop_unused set, a and c are left out of the text, while b stays because it belongs to
    // the backgrounds group.
    const std::string dropped = Save(document, 0, 0, 1);
    EXPECT_NE(std::string::npos, kept.find(key_a));
    EXPECT_NE(std::string::npos, kept.find(key_c));
    EXPECT_EQ(std::string::npos, dropped.find(key_a));
    EXPECT_EQ(std::string::npos, dropped.find(key_c));
    EXPECT_NE(std::string::npos, dropped.find(key_b));
    free_document(document);
}

TEST(DocumentXmlRoundTrip, AMediaEntryWithAnUnknownGroupStaysInItsTypesDefaultGroup) {
    CoreDocument *document = create_document();
    const char image[] = "image-a", model[] = "<scene/>";
    char image_key[40], model_key[40];
    add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, nullptr, 7, image, image_key);
    add_media(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, nullptr, 8, model, model_key);
    const std::string written = Save(document, 0, 0, 0);
    free_document(document);
    // Replacement texts for the two media's group attributes: unknown names, an empty value, a
    // lone comma, or nothing at all.
    struct Case {
        const char *image_group, *model_group;
    } cases[] = {
        {"group=\"mystery\"", "group=\"\""},
        {"group=\",\"", "group=\"later\""},
        {"", ""},   // no attribute, as older files have none
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.image_group);
        std::string text = written;
        // Replaces the first occurrence of each group attribute; both must be present in the
        // written text.
        const size_t image_at = text.find("group=\"images\"");
        ASSERT_NE(std::string::npos, image_at);
        text.replace(image_at, strlen("group=\"images\""), c.image_group);
        const size_t model_at = text.find("group=\"objects\"");
        ASSERT_NE(std::string::npos, model_at);
        text.replace(model_at, strlen("group=\"objects\""), c.model_group);
        CoreDocument *loaded = create_document();
        int error = -1;
        ASSERT_EQ(1, load_document_xml_reason(loaded, (int)text.size(), text.data(), &error)) << error;
        // Each entry, whatever its attribute said, is counted in its type's default group: images
        // for the image, objects for the model.
        EXPECT_EQ(1, count_media(loaded, MEDIA_IMAGE, MEDIA_GROUP_IMAGES));
        EXPECT_EQ(1, count_media(loaded, MEDIA_MODEL, MEDIA_GROUP_OBJECTS));
        const std::string first = Save(loaded, 0, 0, 0);
        // Saving again restores the original group attributes, so the text equals the one written
        // before the edit, and a further load and save keeps it.
        EXPECT_EQ(written, first);
        CoreDocument *again = create_document();
        ASSERT_EQ(1, load_document_xml_reason(again, (int)first.size(), first.data(), &error)) << error;
        EXPECT_EQ(first, Save(again, 0, 0, 0));
        free_document(again);
        free_document(loaded);
    }
}

// A file written before the reader or the writer changed reads and writes
// back to the very same bytes: the rich document above, kept as saved then.
TEST(DocumentXmlRoundTrip, ASavedFileWritesBackByteForByte) {
    set_core_clock(fixed_clock);
    const std::string file = read_source_file("tests/data/documents/good_saved_rich_document.vuv");
    // An empty result means the data file could not be read, so the test stops before loading.
    ASSERT_FALSE(file.empty());
    CoreDocument *loaded = create_document();
    int error = -1;
    ASSERT_EQ(1, load_document_xml_reason(loaded, (int)file.size(), file.data(), &error)) << error;
    // Same start time and evaluation as in the first test, so derived values match the stored
    // file.
    loaded->clock_start = FIXED_SECONDS;
    // As the host's first drawing does.
    evaluate_all_objects(loaded->figure->objects, nullptr);
    EXPECT_EQ(file, Save(loaded, 0, 0, 0));
    free_document(loaded);
    set_core_clock(nullptr);
}

// The figure text goes into the document's character data as it is, but for
// what XML cannot hold: other control characters go, bytes that are not
// UTF-8 become U+FFFD; long plain runs and the odd byte among them alike.
TEST(DocumentXmlRoundTrip, TheFigureTextKeepsWhatXmlCanHold) {
    const struct Case {
        const char *name;
        std::string comment;
        std::string read_back;
    } cases[] = {
        {"plain", "a plain comment of some length, longer than eight bytes", "a plain comment of some length, longer than eight bytes"},
        {"accents", "d\xc3\xa9j\xc3\xa0 vu, caf\xc3\xa9 cr\xc3\xa8me", "d\xc3\xa9j\xc3\xa0 vu, caf\xc3\xa9 cr\xc3\xa8me"},
        {"controls", std::string("abcdefgh\x01ijklmnop\x1fqrstuvw\x7fxyz"), std::string("abcdefghijklmnopqrstuvw\x7fxyz")},
        {"Latin-1", "0123456789caf\xe9!0123456789", "0123456789caf\xef\xbf\xbd!0123456789"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        FigureObject *point = create_free_point(document->figure->objects, 1, 2);
        SetText(&point->comment, c.comment.c_str());
        const std::string saved = Save(document, 0, 0, 0);
        CoreDocument *loaded = create_document();
        ASSERT_EQ(1, load_document_xml(loaded, (int)saved.size(), saved.data()));
        // The new point is the only object, so it is first in the loaded list.
        ASSERT_NE(nullptr, loaded->figure->objects->first);
        const char *comment = loaded->figure->objects->first->comment;
        EXPECT_EQ(c.read_back, std::string(comment ? comment : ""));
        free_document(loaded);
        free_document(document);
    }
}

// The score line holds the value of the object carrying the score state,
// wherever it stands in the list, and says nothing of a value without one.
TEST(DocumentXmlRoundTrip, ScoreLineGivesTheValueOfTheScoreObject) {
    struct Case {
        int score_max;
        int with_score;
        const char *line;
    } cases[] = {
        {-1, 0, nullptr},
        {-1, 1, "<score min=\"0\">2.5</score>"},
        {4, 1, "<score min=\"0\" max=\"4\">2.5</score>"},
        {4, 0, "<score min=\"0\" max=\"4\"/>"},
    };
    for (const Case &c : cases) {
        // Distinct trace labels: max 4 with a score object gives 41, max -1 without one gives -10,
        // with one gives -9.
        SCOPED_TRACE(c.score_max * 10 + c.with_score);
        CoreDocument *document = create_document();
        ObjectList *list = document->figure->objects;
        // Twenty points before the number and one after it put the score object in the middle of
        // the list, not first or last.
        for (int i = 0; i < 20; ++i) create_free_point(list, i, -i);
        FigureObject *number = create_free_number(list, 2.5);
        create_free_point(list, 1, 1);
        if (c.with_score) number->flags |= STATE_SCORE;
        document->score_max = c.score_max;
        const std::string saved = Save(document, 0, 0, 0);
        if (c.line)
            EXPECT_NE(std::string::npos, saved.find(c.line));
        else
            EXPECT_EQ(std::string::npos, saved.find("<score"));
        free_document(document);
    }
}

// Resetting a played document to its author's copy: the copy's text, as the
// file holds it, rebuilds a document that reads back to the author's one.
TEST(DocumentXmlRoundTrip, TheAuthorsCopyRebuildsTheAuthorsDocument) {
    set_core_clock(fixed_clock);
    CoreDocument *author = BuildRichDocument();
    // plain is saved without a copy and is what the rebuilt document must save to; file carries
    // the encoded copy.
    const std::string plain = Save(author, 0, 0, 0);
    const std::string file = Save(author, 1, 1, 0);
    const std::string open_tag = "<cps_document_copy encoding=\"base64\" different=\"false\">";
    // The copy's text is taken from just after the opening tag to the closing tag, line ends
    // included.
    const size_t from = file.find(open_tag) + open_tag.size();
    const std::string copy_text = file.substr(from, file.find("</cps_document_copy>") - from);

    int length = 0;
    char *rebuilt = nullptr;
    // Decodes the copy text into document text that can be loaded like a file.
    ASSERT_EQ(1, rebuild_document_from_copy(copy_text.c_str(), &length, &rebuilt));
    CoreDocument *reset = create_document();
    int error = -1;
    ASSERT_EQ(1, load_document_xml_reason(reset, length, rebuilt, &error)) << error;
    release_block(rebuilt);
    reset->clock_start = FIXED_SECONDS;
    evaluate_all_objects(reset->figure->objects, nullptr);
    EXPECT_EQ(plain, Save(reset, 0, 0, 0));
    // It keeps the copy, so a further save writes it back.
    const std::string again = Save(reset, 0, 1, 0);
    // Saved with keep_copy set, the reset document writes the same encoded copy it was rebuilt
    // from.
    EXPECT_NE(std::string::npos, again.find(copy_text));
    free_document(reset);
    free_document(author);
    set_core_clock(nullptr);
}

// Scripts come back from a saved file character for character: a page's
// script in its element, a button's and an object's in the figure text.
TEST(DocumentXmlRoundTrip, ScriptsKeepEveryCharacter) {
    const char *scripts[] = {
        "onEnter(play_sound(\"a\\\"b\\\\c,(d);e \xc3\xa9 \xf0\x9f\x98\x80.wav\",2))",
        "onEnter(valuate_objects($1,\"line one\nline two\ttab\"))",
        "onEnter(open_url(\"http://a/?b=1&c=<2>]]>\"))",
        "  onEnter(goto_page(next))  ",
        "onEnter(valuate_objects($1,\"\\\\\"))",
        "onEnter(open_url(\"C:\\\\dir\\\\\"))\r\n",
        // Controls XML allows (C1 ones come with text decoded from a Windows
        // code page) beside line ends of every kind.
        "onEnter(valuate_objects($1,\"\xc2\x92quoted\xc2\x94 \xc2\x85 a\r\nb\rc\n\"))\r",
        "onEnter(valuate_objects($1,\"del \x7f a\r\nb\rc\n\"))\r",
    };
    for (const char *script : scripts) {
        SCOPED_TRACE(script);
        CoreDocument *document = create_document();
        // The same script goes to three places: the first page's action, the point's command and
        // an action object's table.
        SetText(&PageAt(document, 0)->action, script);
        FigureObject *point = create_free_point(document->figure->objects, 1, 2);
        ASSERT_EQ(1, set_object_command(point, script));
        // The action is made for a new free number; a null result stops the case.
        FigureObject *action = get_or_create_number_action(document->figure->objects,
                                                           create_free_number(document->figure->objects, 1));
        ASSERT_NE(nullptr, action);
        store_action_object_script(action, script);
        const std::string saved = Save(document, 0, 0, 0);
        CoreDocument *loaded = create_document();
        ASSERT_EQ(1, load_document_xml(loaded, (int)saved.size(), saved.data()));
        const char *page = PageAt(loaded, 0)->action;
        EXPECT_EQ(std::string(script), std::string(page ? page : "")) << "page";
        ASSERT_NE(nullptr, loaded->figure->objects->first);
        char *command = nullptr;
        get_object_command(loaded->figure->objects->first, &command);
        EXPECT_EQ(std::string(script), std::string(command ? command : "")) << "object";
        release_block(command);
        const FigureObject *read_action = nullptr;
        // Keeps the last action object in the loaded list; this document has only one.
        for (FigureObject *o = loaded->figure->objects->first; o; o = o->next)
            if (o->kind == KIND_ACTION) read_action = o;
        ASSERT_NE(nullptr, read_action);
        // get_action_data takes a non-const object, hence the cast; its text is the stored script.
        const char *table = get_action_data(const_cast<FigureObject *>(read_action))->text;
        EXPECT_EQ(std::string(script), std::string(table ? table : "")) << "action";
        free_document(loaded);
        free_document(document);
    }
}

// A page's grid keeps its spacing, shape, magnetism and colour while hidden:
// the figure snaps to it with Shift, and showing it again must give the grid
// the teacher chose, not the defaults. A hidden grid left at the defaults
// writes nothing, as before.
TEST(DocumentXmlRoundTrip, AHiddenGridKeepsItsSettings) {
    const struct Case {
        const char *name;
        int shape;
        double spacing;
        int magnetic;
        double colour[4];
    } cases[] = {
        {"wider square", 0, 1.25, 1, {0.5, 0.5, 0.5, 0.5}},
        {"triangular rows", 1, 0.5, 1, {0.5, 0.5, 0.5, 0.5}},
        {"triangular columns, not magnetic", 2, 2, 0, {0.5, 0.5, 0.5, 0.5}},
        {"coloured", 0, 0.5, 1, {0.25, 0.5, 0.75, 1}},
        {"not magnetic only", 0, 0.5, 0, {0.5, 0.5, 0.5, 0.5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        // The second page, index 1, gets the hidden grid; the first page is left as it is.
        PageGrid &grid = PageAt(document, 1)->grid;
        grid.visible = 0;
        grid.shape = c.shape;
        grid.spacing = c.spacing;
        grid.magnetic = c.magnetic;
        for (int i = 0; i < 4; ++i) grid.further[i] = c.colour[i];
        const std::string saved = Save(document, 0, 0, 0);
        CoreDocument *loaded = create_document();
        ASSERT_EQ(1, load_document_xml(loaded, (int)saved.size(), saved.data()));
        const PageGrid &read = PageAt(loaded, 1)->grid;
        EXPECT_EQ(0, read.visible);
        EXPECT_EQ(c.shape, read.shape);
        EXPECT_DOUBLE_EQ(c.spacing, read.spacing);
        EXPECT_EQ(c.magnetic, read.magnetic);
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(c.colour[i], read.further[i]) << i;
        // The loaded document must also write the hidden grid back to the same bytes.
        EXPECT_EQ(saved, Save(loaded, 0, 0, 0));
        // Shown again, the page's grid is the one chosen.
        PageAt(loaded, 1)->grid.visible = 1;
        // Showing page 2, index 1, copies its grid's spacing, shape and magnetism into the figure.
        ASSERT_EQ(1, set_current_page(loaded, 2, 0));
        EXPECT_DOUBLE_EQ(c.spacing, loaded->figure->grid_step);
        EXPECT_EQ(c.shape, loaded->figure->grid_shape);
        EXPECT_EQ(c.magnetic, loaded->figure->grid_magnetism);
        free_document(loaded);
        free_document(document);
    }
    CoreDocument *plain = create_document();
    ASSERT_NE(nullptr, plain);
    // A new document's grids are hidden and left at the defaults, so no grid element is written.
    EXPECT_EQ(std::string::npos, Save(plain, 0, 0, 0).find("<grid>"));
    free_document(plain);
}
