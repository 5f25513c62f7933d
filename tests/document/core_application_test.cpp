#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/base/core_arrays.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/document/string_tables.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_tools.h"
#include "core/objects/number_format_texts.h"
#include "core/document/document_input.h"
#include "core/document/undo_history.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_links.h"
#include "core/model/builders.h"
#include "core/model/text_editing.h"
#include "core/document/pages.h"
#include "core/graph/object_queries.h"
#include "core/model/picking.h"
#include "core/objects/text_payloads.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fake_text_metrics.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>

// Every key the core looks up in the UI texts so far.
static const char *const CORE_KEYS[] = {
    "page_new_name",          "page_new_duplicate_name", "background_default_name",
    "text_zone_default_content", "decimal_separator",     "thousand_separator",
    "number_value_indeterminate", "number_value_infinite", "number_value_big_scalar",
    "boolean_value_true",     "boolean_value_false",
};

TEST(CoreApplication, EnglishTextsAnswerEveryKeyOfTheCore) {
    const std::string xml = english_strings_text();
    ASSERT_FALSE(xml.empty());
    StringTable *table = create_string_table(nullptr, 64);
    EXPECT_EQ(STRING_TABLE_LOADED, load_string_table(table, xml.data(), (int)xml.size(), STRING_GROUP_STRING));
    free_string_table(&table);

    CoreApplication *application = create_core_application();
    ASSERT_EQ(1, load_ui_strings(application, xml.data(), (int)xml.size()));
    StringTable *ui = get_application_ui_strings(application);
    for (const char *key : CORE_KEYS) {
        SCOPED_TRACE(key);
        const char *text = lookup_string(ui, key);
        ASSERT_NE(nullptr, text);
        EXPECT_NE('\0', text[0]);
    }
    EXPECT_NE(nullptr, strstr(lookup_string(ui, "page_new_name"), "%1"));
    EXPECT_NE(nullptr, strstr(lookup_string(ui, "page_new_duplicate_name"), "%1"));
    EXPECT_NE(nullptr, strstr(lookup_string(ui, "page_new_duplicate_name"), "%2"));

    // The number-format texts wait for the display of numbers, in key order.
    for (int i = 0; i < NUMBER_FORMAT_TEXT_COUNT; ++i) {
        SCOPED_TRACE(CORE_KEYS[4 + i]);
        EXPECT_STREQ(lookup_string(ui, CORE_KEYS[4 + i]), get_number_format_text(i));
    }
    // A failed load empties the table and the texts with it.
    EXPECT_EQ(0, load_ui_strings(application, "<oops", 5));
    EXPECT_EQ(nullptr, lookup_string(ui, "page_new_name"));
    EXPECT_EQ(nullptr, get_number_format_text(NUMBER_TEXT_DECIMAL_SEPARATOR));
    free_core_application(application);
}

TEST(CoreApplication, TablesFallBackFromTextsToResources) {
    CoreApplication *application = create_core_application();
    ASSERT_NE(nullptr, application);
    EXPECT_EQ(application->resource_strings, application->ui_strings->fallback);
    EXPECT_EQ(-1, application->clip_source.layer_id);
    EXPECT_EQ(1, is_clipboard_empty(application));
    const std::string resources = "<r><int><id>n</id><value>3</value></int><string><id>s</id><value>x</value></string></r>";
    EXPECT_EQ(1, load_resource_strings(application, resources.data(), (int)resources.size()));
    EXPECT_EQ(3, lookup_int_string(application->ui_strings, "n"));
    EXPECT_EQ(nullptr, lookup_string(application->ui_strings, "s"));  // texts are not resources
    EXPECT_EQ(0, load_resource_strings(nullptr, resources.data(), (int)resources.size()));
    free_core_application(application);
}

TEST(CoreApplication, FreeingTheInstanceUnregistersIt) {
    CoreApplication *other = create_core_application();
    CoreApplication *application = create_core_application();
    EXPECT_EQ(application, set_core_application(application));
    free_core_application(other);
    EXPECT_EQ(application, get_core_application());
    free_core_application(application);
    EXPECT_EQ(nullptr, get_core_application());

    // A document made afterwards falls back on no table.
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    EXPECT_EQ(nullptr, document->string_table->fallback);
    free_document(document);
    EXPECT_EQ(0, free_core_application(nullptr));
}

TEST(CoreApplication, VersionAndIconSize) {
    set_application_version(3, 1, 4, 159);
    int major = 0, minor = 0, revision = 0, build = 0;
    get_application_version(&major, &minor, &revision, &build);
    EXPECT_EQ(3, major);
    EXPECT_EQ(1, minor);
    EXPECT_EQ(4, revision);
    EXPECT_EQ(159, build);
    get_application_version(nullptr, &minor, nullptr, nullptr);
    set_application_version(0, 0, 0, 0);

    CoreApplication *application = create_core_application();
    double width = 0, height = 0;
    EXPECT_EQ(1, get_default_button_icon_size(application, &width, &height));
    EXPECT_EQ(48, width);
    EXPECT_EQ(48, height);
    EXPECT_EQ(0, get_default_button_icon_size(nullptr, &width, &height));
    free_core_application(application);
}

// A copy that fails (another tool is current, memory runs out while the
// figure text is written) must leave the clipboard alone.
TEST(CoreApplication, FailedCopyKeepsTheClipboard) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    application->clip_text = duplicate_text("k00 earlier copy");
    application->clip_text_length = (int)strlen(application->clip_text);
    application->clip_source.document_uid = duplicate_text("source");
    application->clip_source.layer_id = 7;

    struct Case {
        const char *name;
        int tool;
        int out_of_memory;
    } cases[] = {{"pointer tool, out of memory", TOOL_POINTER, 1}, {"another tool", 34, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select_figure_tool(document->figure, c.tool, nullptr);
        if (c.out_of_memory) set_allocation_failure_countdown(0);
        EXPECT_EQ(0, copy_selection_to_clipboard(application, document));
        set_allocation_failure_countdown(-1);
        EXPECT_STREQ("k00 earlier copy", application->clip_text);
        EXPECT_EQ(16, application->clip_text_length);
        EXPECT_STREQ("source", application->clip_source.document_uid);
        EXPECT_EQ(7, application->clip_source.layer_id);
        EXPECT_EQ(0, is_clipboard_empty(application));
    }
    EXPECT_EQ(0, copy_selection_to_clipboard(application, nullptr));
    EXPECT_EQ(0, copy_selection_to_clipboard(nullptr, document));
    free_document(document);
}

TEST(CoreApplication, PasteNeedsClipboardAndFigure) {
    CoreApplication *application = create_core_application();
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    EXPECT_EQ(0, paste_from_clipboard(application, document, 0));
    EXPECT_EQ(0, paste_from_clipboard(nullptr, document, 0));

    // A paste that fails (a free point without its position) keeps the
    // clipboard's source as it was.
    application->clip_text = duplicate_text("<de_figure>k00(1);</de_figure>");
    application->clip_text_length = (int)strlen(application->clip_text);
    application->clip_source.document_uid = duplicate_text("elsewhere");
    EXPECT_EQ(0, paste_from_clipboard(application, document, 0));
    EXPECT_STREQ("elsewhere", application->clip_source.document_uid);
    EXPECT_EQ(-1, application->clip_source.layer_id);
    free_document(document);
    free_core_application(application);
}

namespace {

// A source document holding a figure text and a target to paste into, each
// with its own uid, freed together.
struct SourceAndTarget {
    CoreDocument *source = create_document();
    CoreDocument *target = create_document();
    SourceAndTarget() {
        store_string_copy("source", &source->uid);
        store_string_copy("target", &target->uid);
    }
    ~SourceAndTarget() {
        free_document(source);
        free_document(target);
    }
    // Loads the text into the source and selects the objects chosen.
    template <typename Chosen> int load_and_select(const std::string &text, Chosen chosen) {
        if (load_figure_text(source->figure, (int)text.size(), text.data()) != 1) return 0;
        for (FigureObject *o = source->figure->objects->first; o; o = o->next)
            if (chosen(o)) set_object_selected(source->figure, o, 1);
        return 1;
    }
    int count_in_target(int kind) const {
        int count = 0;
        for (FigureObject *o = target->figure->objects->first; o; o = o->next) count += o->kind == kind;
        return count;
    }
};

// The distance of a and b with the label that shows it, both with runtime
// ids (a linked paste names its number by id); the label, or none.
FigureObject *labelled_distance(Figure *figure, FigureObject *a, FigureObject *b, FigureObject **out_number) {
    FigureObject *number = create_distance_number(figure->objects, a, b);
    FigureObject *label = create_glued_text(figure->objects, &number, 1);
    int slot = 0;
    if (!label || add_object_link(label, number, &slot) != 1 ||
        change_text_content(label, "<FONT face=\"Arial\" size=\"12\"><REF ref=\"1\">-</REF></FONT>") != 1)
        return nullptr;
    object_id(figure->objects, number);
    object_id(figure->objects, label);
    *out_number = number;
    return label;
}

}  // namespace

// A copy carries the pictures its figure text shows, also those it holds only
// because a copied object needs them: the tokens of a copied container and
// the pictures stuck on its point tokens.
TEST(CoreApplication, ACopyCarriesEveryPictureItsTextShows) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    struct Case {
        const char *name;
        int selected_kind;
        int media;
        int attached;
    } cases[] = {
        {"the container alone: its tokens and their pictures come with it", KIND_CONTAINER, 2, 1},
        {"the picture token itself", KIND_MEDIA_FREE, 1, 0},
        {"the point token alone: no picture", KIND_POINT_FREE, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SourceAndTarget documents;
        CoreDocument *source = documents.source, *target = documents.target;
        ASSERT_TRUE(source && target);
        const char token_bytes[] = "token picture", stuck_bytes[] = "stuck picture";
        char token[40] = "", stuck[40] = "";
        ASSERT_EQ(1, add_media(source, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "token.png", (int)sizeof token_bytes,
                               token_bytes, token));
        ASSERT_EQ(1, add_media(source, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "stuck.png", (int)sizeof stuck_bytes,
                               stuck_bytes, stuck));
        const std::string text = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">"
                                             "create_freepoint(1,-6,-4);create_freemedia(2,-5,4,1,1,\"") +
                                 token + "\");create_container(3,-6,5,4,3,1,2);create_attachedmedia(4,1,1,0.75,\"" +
                                 stuck + "\");</de_figure>";
        ASSERT_EQ(1, documents.load_and_select(text, [&](const FigureObject *o) { return o->kind == c.selected_kind; }));
        ASSERT_EQ(1, copy_selection_to_clipboard(application, source));
        EXPECT_EQ(c.media, get_ptr_array_count(application->clip_media));
        ASSERT_EQ(1, paste_from_clipboard(application, target, 0));
        EXPECT_EQ(c.media, count_media(target, MEDIA_IMAGE, 0));
        EXPECT_EQ(c.attached, documents.count_in_target(KIND_MEDIA_ATTACHED));
    }
}

// An image that names the key of a model (a damaged file) does not carry the
// model's bytes across as a picture: the model object pasted with it finds
// its model, and the target lists no picture that the real one could never
// join, whichever object comes first.
TEST(CoreApplication, AModelNamedByAnImageIsPastedAsAModel) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    const struct Case {
        const char *name;
        bool image_first, with_model;
    } cases[] = {
        {"the image first", true, true},
        {"the model first", false, true},
        {"the image alone", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SourceAndTarget documents;
        CoreDocument *source = documents.source, *target = documents.target;
        ASSERT_TRUE(source && target);
        const char scene[] = "<scene/>";
        char key[40] = "";
        ASSERT_EQ(1, add_media(source, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, "cube.3ds", (int)strlen(scene), scene,
                               key));
        const std::string image = std::string("create_freemedia(1,-5,4,1,1,\"") + key + "\");";
        const std::string model = std::string("create_freemodel3(2,0,0,2,2,1,\"") + key + "\");";
        const std::string text = "<de_figure version=\"1.0.1.228\" format=\"1.0\">" +
                                 (c.image_first ? image + (c.with_model ? model : "") : model + image) + "</de_figure>";
        ASSERT_EQ(1, documents.load_and_select(text, [](const FigureObject *) { return true; }));
        ASSERT_EQ(1, copy_selection_to_clipboard(application, source));
        EXPECT_EQ(1, paste_from_clipboard(application, target, 0));
        EXPECT_EQ(0, count_media(target, MEDIA_IMAGE, 0));
        EXPECT_EQ(c.with_model ? 1 : 0, count_media(target, MEDIA_MODEL, MEDIA_GROUP_OBJECTS));
        EXPECT_EQ(c.with_model ? MEDIA_MODEL : 0, get_media_type(target, key));
        EXPECT_EQ(c.with_model ? 1 : 0, documents.count_in_target(KIND_MODEL3_FREE));
    }
}

// A document opened from a damaged file shows an object's medium missing: its
// model's text does not read, or its picture's bytes went under another key.
// Pasting an object that brings the good medium under that key shows it, and
// it stays: after the paste is undone (closing then asks to save, as the
// file still holds the damage) and once the document is saved and reopened.
// A picture no object showed before leaves the document unchanged once the
// paste is undone.
TEST(CoreApplication, APastedGoodMediumTakesThePlaceOfTheDamagedOne) {
    EnglishApplication english;
    const std::string model = "<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"3\">0 0 0 1 0 0 0 1 0"
                              "</vertices><triangles count=\"1\">0 1 2</triangles></object></objects></scene>";
    std::string damaged_model = model;
    damaged_model.replace(damaged_model.find("0 1 2<"), 5, "0 1 9");
    const struct Case {
        const char *name;
        int type;
        std::string good, damaged;
        const char *object;  // the figure text before the key
        bool shown;          // the damaged document shows the medium
    } cases[] = {
        {"a model whose text does not read", MEDIA_MODEL, model, damaged_model, "create_freemodel3(1,0,0,2,2,1,\"",
         true},
        {"a picture whose bytes went under another key", MEDIA_IMAGE, "good picture", "good pict",
         "create_freemedia(1,-5,4,1,1,\"", true},
        {"a picture the document does not show", MEDIA_IMAGE, "good picture", "good pict",
         "create_freemedia(1,-5,4,1,1,\"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SourceAndTarget documents;
        CoreDocument *source = documents.source, *target = documents.target;
        ASSERT_TRUE(source && target);
        const int groups = c.type == MEDIA_MODEL ? MEDIA_GROUP_OBJECTS : MEDIA_GROUP_IMAGES;
        char key[40] = "", damaged_key[40] = "";
        ASSERT_EQ(1, add_media(source, c.type, groups, nullptr, "good", (int)c.good.size(), c.good.data(), key));
        const std::string text = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">") + c.object + key +
                                 "\");</de_figure>";
        ASSERT_EQ(1, documents.load_and_select(text, [](const FigureObject *) { return true; }));

        // The damaged document, as read from its file.
        CoreDocument *damaged = create_document();
        ASSERT_NE(nullptr, damaged);
        ASSERT_EQ(1, add_media(damaged, c.type, groups, c.type == MEDIA_MODEL ? key : nullptr, "damaged",
                               (int)c.damaged.size(), c.damaged.data(), damaged_key));
        if (c.shown) {
            ASSERT_EQ(1, load_figure_text(damaged->figure, (int)text.size(), text.data()));
        }
        int length = 0;
        char *saved = nullptr;
        ASSERT_EQ(1, save_document_xml(damaged, &length, &saved, 0, 0, 0));
        free_document(damaged);
        ASSERT_EQ(1, load_document_xml(target, length, saved));
        release_block(saved);
        ASSERT_EQ(c.type == MEDIA_MODEL, get_media_type(target, key) == MEDIA_MODEL);
        ASSERT_EQ(nullptr, get_media_model(target, key));
        ASSERT_EQ(0, is_document_modified(target));

        ASSERT_EQ(1, copy_selection(source));
        ASSERT_EQ(1, paste_clipboard(target));
        ASSERT_EQ(1, undo_document(target));
        EXPECT_EQ(c.shown ? 1 : 0, is_document_modified(target)) << "closing asks to save the medium now shown";
        for (int reopened = 0; reopened < 2; ++reopened) {
            SCOPED_TRACE(reopened ? "saved and reopened" : "pasted, then undone");
            const MediaEntry *entry = find_media(target, key);
            ASSERT_NE(nullptr, entry);
            EXPECT_EQ(c.type, entry->type);
            EXPECT_EQ(c.good, std::string(entry->data, (size_t)entry->size));
            if (c.type == MEDIA_MODEL) {
                EXPECT_NE(nullptr, get_media_model(target, key));
            }
            ASSERT_EQ(1, save_document_xml(target, &length, &saved, 0, 0, 0));
            ASSERT_EQ(1, load_document_xml(target, length, saved));
            release_block(saved);
        }
    }
}

// A container copied alone brings its tokens with their labels, as it brings
// the pictures stuck on them; a token copied alone brings neither.
TEST(CoreApplication, ACopiedContainerKeepsTheLabelsOfItsTokens) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    struct Case {
        const char *name;
        int selected_kind;
        int points, labels;
    } cases[] = {
        {"the container alone", KIND_CONTAINER, 2, 2},
        {"a point token alone", KIND_POINT_FREE, 2, 0},
        {"the labels alone: their points come as their parents", KIND_TEXT_GLUE, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SourceAndTarget documents;
        ASSERT_TRUE(documents.source && documents.target);
        const std::string text =
            "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);create_freepoint(2,1,1);"
            "create_gluetext(3,1,0.5,0.5,2.5,0.5,0,\"<p>one</p>\");create_gluetext(4,2,0.5,0.5,2.5,0.5,0,"
            "\"<p>two</p>\");create_container(5,-3,3,6,6,1,2);</de_figure>";
        ASSERT_EQ(1, documents.load_and_select(text, [&](const FigureObject *o) { return o->kind == c.selected_kind; }));
        ASSERT_EQ(1, copy_selection_to_clipboard(application, documents.source));
        ASSERT_EQ(1, paste_from_clipboard(application, documents.target, 0));
        EXPECT_EQ(c.points, documents.count_in_target(KIND_POINT_FREE));
        EXPECT_EQ(c.labels, documents.count_in_target(KIND_TEXT_GLUE));
        for (FigureObject *o = documents.target->figure->objects->first; o; o = o->next)
            if (o->kind == KIND_TEXT_GLUE) {
                ASSERT_EQ(1, o->parent_count);
                EXPECT_EQ(KIND_POINT_FREE, o->parents[0]->kind);
            }
    }
}

// A construction copied whole keeps what macros build in it: the macro, which
// the user cannot pick, goes along with its instances, where they were pasted
// as free points that no longer follow their inputs. An instance copied
// without its inputs still keeps only its position.
TEST(CoreApplication, ACopiedMacroInstanceStaysBuiltWithItsInputs) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    struct Case {
        const char *name;
        bool inputs_too;
        int instances;
    } cases[] = {{"with its inputs", true, 1}, {"alone", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SourceAndTarget documents;
        ASSERT_TRUE(documents.source && documents.target);
        const std::string text =
            "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,1,3);create_freepoint(2,5,1);"
            "create_macro(3,2,1,2,1,3,<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);"
            "create_freepoint(2,4,0.5);create_pt_mid2pts(3,1,2);</de_figure>);create_macroinst(4,3,1,2,0);"
            "</de_figure>";
        ASSERT_EQ(1, documents.load_and_select(text, [&](const FigureObject *o) {
            return o->kind == KIND_MACRO_INSTANCE_POINT || (c.inputs_too && o->kind == KIND_POINT_FREE);
        }));
        ASSERT_EQ(1, copy_selection_to_clipboard(application, documents.source));
        ASSERT_EQ(1, paste_from_clipboard(application, documents.target, 0));
        EXPECT_EQ(c.instances, documents.count_in_target(KIND_MACRO_INSTANCE_POINT));
    }
}

// A vertex point picked alone stands for the line, polygon, arc or sector it
// belongs to, as a deletion takes that object with it: a cut (copy, then
// delete) of a vertex must put on the clipboard what it deletes, else the
// paste brings back nothing of the figure the cut took away.
TEST(CoreApplication, ACutVertexPastesBackWhatItsCutTook) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    struct Case {
        const char *name;
        const char *statements;
        int owner_kind, vertex_kind;
    } cases[] = {
        {"regular polygon", "create_regular_polygon(4,1,2,5,1);create_vertex_polygon(5,4,2);",
         KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT, KIND_POINT_VERTEX_OF_POLYGON},
        {"ray", "create_ray1pt(4,1,1,2);create_vertex_line(5,4,1);", KIND_LINE_RAY_BY_POINT_AND_DIRECTION,
         KIND_POINT_VERTEX_OF_LINE},
        {"circle sector", "create_circle2pts(6,1,2);create_circlesector_cc2pts(4,6,2,3);"
                          "create_vertex_circlesector(5,4,2);",
         KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS, KIND_POINT_VERTEX_OF_CIRCLE_SECTOR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SourceAndTarget documents;
        ASSERT_TRUE(documents.source && documents.target);
        const std::string text = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">"
                                             "create_freepoint(1,0,0);create_freepoint(2,3,0);create_freepoint(3,1,2);") +
                                 c.statements + "</de_figure>";
        ASSERT_EQ(1, documents.load_and_select(text, [&](const FigureObject *o) { return o->kind == c.vertex_kind; }));
        Figure *figure = documents.source->figure;
        evaluate_all_objects(figure->objects, nullptr);
        ASSERT_EQ(1, figure->counters[COUNT_SELECTED]);
        ASSERT_EQ(1, copy_selection_to_clipboard(application, documents.source));
        ASSERT_EQ(1, delete_selection(documents.source));
        int owners = 0;
        for (FigureObject *o = figure->objects->first; o; o = o->next) owners += o->kind == c.owner_kind;
        ASSERT_EQ(0, owners) << "the cut takes the vertex's owner";
        ASSERT_EQ(1, paste_from_clipboard(application, documents.target, 0));
        EXPECT_EQ(1, documents.count_in_target(c.owner_kind));
        EXPECT_EQ(1, documents.count_in_target(c.vertex_kind));
        for (FigureObject *o = documents.target->figure->objects->first; o; o = o->next) {
            if (o->kind != c.vertex_kind) continue;
            ASSERT_EQ(1, o->parent_count);
            EXPECT_EQ(c.owner_kind, o->parents[0]->kind) << "the vertex still belongs to its owner";
            EXPECT_NE(0, o->flags & STATE_SELECTED) << "what was picked is picked again";
        }
    }
}

// A locus exists only over its construction: the point it traces must follow
// the point on an object that drives it. Copied without the whole of that
// construction (alone, with the two points only, or as the dependant of a
// chosen point) it still pastes, built as it was, and follows its driver.
TEST(CoreApplication, ACopiedLocusKeepsItsConstruction) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    struct Case {
        const char *name;
        int loci, built_loci;
        bool (*chosen)(const FigureObject *o);
    } cases[] = {
        {"the locus alone", 1, 0, [](const FigureObject *o) { return o->kind == KIND_LOCUS; }},
        {"the locus with its traced and driving points", 1, 0,
         [](const FigureObject *o) {
             return o->kind == KIND_LOCUS || o->kind == KIND_POINT_ON || o->kind == KIND_POINT_BUILT;
         }},
        {"the driving point with what depends on it", 1, 1,
         [](const FigureObject *o) { return o->kind != KIND_POINT_FREE && o->kind != KIND_LINE_SEGMENT_BY_TWO_POINTS; }},
        {"its image alone", 1, 1, [](const FigureObject *o) { return o->kind == KIND_LOCUS_BUILT; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SourceAndTarget documents;
        ASSERT_TRUE(documents.source && documents.target);
        const std::string text =
            "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);create_freepoint(2,4,0);"
            "create_segment(3,1,2);create_pointon(4,3,0,0,0.25);create_freepoint(5,1,3);create_pt_mid2pts(6,4,5);"
            "create_locus(7,6,4);create_lc_ctrsym(8,7,5);</de_figure>";
        ASSERT_EQ(1, documents.load_and_select(text, c.chosen));
        ASSERT_EQ(1, copy_selection_to_clipboard(application, documents.source));
        ASSERT_EQ(1, paste_from_clipboard(application, documents.target, 0));
        EXPECT_EQ(c.loci, documents.count_in_target(KIND_LOCUS));
        EXPECT_EQ(c.built_loci, documents.count_in_target(KIND_LOCUS_BUILT));
        for (FigureObject *o = documents.target->figure->objects->first; o; o = o->next) {
            if (o->kind != KIND_LOCUS) continue;
            ASSERT_EQ(2, o->parent_count);
            EXPECT_EQ(KIND_POINT_BUILT, o->parents[0]->kind) << "the traced point still follows";
            EXPECT_EQ(KIND_POINT_ON, o->parents[1]->kind) << "the driver still runs on its segment";
            EXPECT_EQ(1, evaluate_object(o));
            EXPECT_EQ(1, o->defined);
        }
    }
}

// A linked paste pastes what the clipboard holds: once another copy, here or
// in another document, has replaced the number copied with its label, the
// number is no longer offered nor pasted.
TEST(CoreApplication, LinkedPasteFollowsTheClipboard) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    SourceAndTarget documents;
    Figure *figure = documents.source->figure;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_POINTER, nullptr));
    ASSERT_EQ(1, select_figure_tool(documents.target->figure, TOOL_POINTER, nullptr));
    FigureObject *a = create_free_point(figure->objects, 0, 0);
    FigureObject *b = create_free_point(figure->objects, 3, 4);
    FigureObject *number = nullptr;
    FigureObject *label = labelled_distance(figure, a, b, &number);
    ASSERT_NE(nullptr, label);
    auto select_number_and_label = [&]() {
        set_all_objects_selected(figure, 0, 0);
        set_object_selected(figure, number, 1);
        set_object_selected(figure, label, 1);
    };
    select_number_and_label();
    ASSERT_EQ(1, copy_selection_to_clipboard(application, documents.source));
    EXPECT_EQ(1, can_paste_dynamic(documents.source));
    const int count = figure->objects->count;
    ASSERT_EQ(1, paste_from_clipboard(application, documents.source, 1));
    EXPECT_EQ(count + 2, figure->objects->count) << "a copy of the number and its label";

    // Another document's copy replaces the clipboard.
    FigureObject *point = create_free_point(documents.target->figure->objects, 1, 1);
    set_object_selected(documents.target->figure, point, 1);
    ASSERT_EQ(1, copy_selection_to_clipboard(application, documents.target));
    EXPECT_EQ(0, can_paste_dynamic(documents.source));
    EXPECT_EQ(0, paste_from_clipboard(application, documents.source, 1));
    EXPECT_EQ(count + 2, figure->objects->count);

    // Copied again here, the number is offered again; a copy that fails
    // keeps the clipboard, and what it recorded is not offered.
    select_number_and_label();
    ASSERT_EQ(1, copy_selection_to_clipboard(application, documents.source));
    EXPECT_EQ(1, can_paste_dynamic(documents.source));
    set_object_selected(documents.target->figure, point, 1);
    ASSERT_EQ(1, copy_selection_to_clipboard(application, documents.target));
    int copied = 0;
    for (int successes = 0; successes < 400 && !copied; ++successes) {
        SCOPED_TRACE(successes);
        select_number_and_label();
        set_allocation_failure_countdown(successes);
        copied = copy_selection_to_clipboard(application, documents.source);
        set_allocation_failure_countdown(-1);
        if (!copied) {
            EXPECT_EQ(0, can_paste_dynamic(documents.source));
            EXPECT_EQ(0, paste_from_clipboard(application, documents.source, 1));
        }
    }
    EXPECT_EQ(1, copied);
    EXPECT_EQ(1, can_paste_dynamic(documents.source));
}

// A linked paste puts the new label where the copied one stands, shifted by
// the paste offset: laid out only once placed, it must not drop by its own
// height.
TEST(CoreApplication, ALinkedPasteLandsBesideTheCopiedLabel) {
    EnglishApplication english;
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    store_string_copy("here", &document->uid);
    Figure *figure = document->figure;
    FakeTextHost host;
    install_fake_text_slots(&host);
    figure->text_editor = &host.table;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_POINTER, nullptr));
    FigureObject *a = create_free_point(figure->objects, 0, 0);
    FigureObject *b = create_free_point(figure->objects, 3, 4);
    FigureObject *number = nullptr;
    FigureObject *label = labelled_distance(figure, a, b, &number);
    ASSERT_NE(nullptr, label);
    ASSERT_EQ(1, add_object_layer(number, get_page_own_layer(document)));
    ASSERT_EQ(1, add_object_layer(label, get_page_own_layer(document)));
    ASSERT_EQ(1, refresh_text_layout(figure, label, 1));
    evaluate_object(label);
    const TextData before = *get_text_data(label);
    ASSERT_GT(before.height, 0);

    set_all_objects_selected(figure, 0, 0);
    set_object_selected(figure, label, 1);
    ASSERT_EQ(1, copy_selection(document));
    ASSERT_EQ(1, paste_clipboard_dynamic(document));
    FigureObject *pasted = figure->objects->last;
    ASSERT_EQ(KIND_TEXT_GLUE, pasted->kind);
    ASSERT_NE(label, pasted);
    // As the next drawing does.
    ASSERT_EQ(1, refresh_text_layout(figure, pasted, 0));
    evaluate_object(pasted);
    const TextData *after = get_text_data(pasted);
    // The copied label's place as the page shows it, then the offset.
    Point2D expected = before.position;
    ASSERT_EQ(1, project_figure_point(&expected, figure));
    EXPECT_NEAR(before.height, after->height, 1e-9);
    EXPECT_NEAR(expected.x + 0.5, after->position.x, 1e-9);
    EXPECT_NEAR(expected.y + (figure->y_flip ? -0.5 : 0.5), after->position.y, 1e-9);
    figure->text_editor = nullptr;
    free_document(document);
}

// An undo or a redo keeps what a linked paste would paste while its number is
// still there: undoing the paste leaves it ready to paste again, and only an
// undo that takes the number away clears it.
TEST(CoreApplication, LinkedPasteOutlivesUndoWhileItsNumberStays) {
    EnglishApplication english;
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_POINTER, nullptr));
    begin_undo_point(document, 0);
    FigureObject *a = create_free_point(figure->objects, 0, 0);
    FigureObject *b = create_free_point(figure->objects, 3, 4);
    commit_undo_point(document);
    begin_undo_point(document, 0);
    FigureObject *number = nullptr;
    FigureObject *label = labelled_distance(figure, a, b, &number);
    ASSERT_NE(nullptr, label);
    commit_undo_point(document);
    set_all_objects_selected(figure, 0, 0);
    set_object_selected(figure, number, 1);
    set_object_selected(figure, label, 1);
    ASSERT_EQ(1, copy_selection(document));
    ASSERT_EQ(1, can_paste_dynamic(document));
    const int count = figure->objects->count;

    ASSERT_EQ(1, paste_clipboard_dynamic(document));
    EXPECT_EQ(count + 2, figure->objects->count);
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(count, figure->objects->count);
    EXPECT_EQ(1, can_paste_dynamic(document)) << "the paste undone, the number can be pasted again";
    ASSERT_EQ(1, redo_document(document));
    EXPECT_EQ(count + 2, figure->objects->count);
    EXPECT_EQ(1, can_paste_dynamic(document));
    ASSERT_EQ(1, undo_document(document));
    ASSERT_EQ(1, paste_clipboard_dynamic(document));
    EXPECT_EQ(count + 2, figure->objects->count);

    // Undoing back to before the number was made leaves nothing to paste.
    ASSERT_EQ(1, undo_document(document));
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(0, can_paste_dynamic(document));
    EXPECT_EQ(0, figure->reference_paste.source_id);
    ASSERT_EQ(1, redo_document(document));
    EXPECT_EQ(0, can_paste_dynamic(document)) << "a cleared state does not come back";
    free_document(document);
}

// A copied macro instance brings its macro along, and the macro puts all of
// its pictures on the page wherever it is applied next: the copy carries the
// media of every picture the macro makes, not only the instance's own.
TEST(CoreApplication, ACopiedMacroInstanceBringsEveryPictureOfItsMacro) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    SourceAndTarget documents;
    CoreDocument *source = documents.source, *target = documents.target;
    ASSERT_TRUE(source && target);
    char shown[40] = "", other[40] = "";
    ASSERT_EQ(1, add_media(source, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "shown.png", 5, "shown", shown));
    ASSERT_EQ(1, add_media(source, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "other.png", 5, "other", other));
    const std::string text =
        std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,3,3);"
                    "create_macro(2,1,1,2,2,3,<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);"
                    "create_attachedmedia(2,1,1,1,\"") +
        shown + "\");create_freemedia(3,0,0,1,1,\"" + other +
        "\");</de_figure>);create_macroinst(3,2,1,0);</de_figure>";
    ASSERT_EQ(1, documents.load_and_select(text, [](const FigureObject *o) {
        return o->kind == KIND_MACRO_INSTANCE_MEDIA || o->kind == KIND_POINT_FREE;
    }));
    ASSERT_EQ(1, copy_selection_to_clipboard(application, source));
    EXPECT_EQ(2, get_ptr_array_count(application->clip_media));
    ASSERT_EQ(1, paste_from_clipboard(application, target, 0));
    ASSERT_EQ(1, documents.count_in_target(KIND_MACRO));
    ASSERT_EQ(1, documents.count_in_target(KIND_MACRO_INSTANCE_MEDIA));
    for (const char *key : {shown, other}) {
        SCOPED_TRACE(key);
        int size = 0;
        const char *data = nullptr;
        ASSERT_EQ(1, get_media_data(target, key, &size, &data));
        EXPECT_EQ(5, size);
        EXPECT_EQ(0, is_media_unused(target, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key));
    }
}

// A vertex copied alone brings its owner, and so the macro that builds the
// owner: the pictures of that macro come along as they do for the instance.
TEST(CoreApplication, AVertexCopiedAloneBringsThePicturesOfItsOwnersMacro) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    SourceAndTarget documents;
    CoreDocument *source = documents.source, *target = documents.target;
    ASSERT_TRUE(source && target);
    char picture[40] = "";
    ASSERT_EQ(1, add_media(source, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "picture.png", 5, "image", picture));
    const std::string text =
        std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);"
                    "create_freepoint(2,4,0);create_freepoint(3,1,3);"
                    "create_macro(4,3,1,2,3,1,4,<de_figure version=\"1.0.1.228\" format=\"1.0\">"
                    "create_freepoint(1,0,0);create_freepoint(2,4,0);create_freepoint(3,0,3);"
                    "create_polygon(4,1,2,3);create_freemedia(5,0,0,1,1,\"") +
        picture + "\");</de_figure>);create_macroinst(5,4,1,2,3,0);create_vertex_polygon(6,5,1);</de_figure>";
    ASSERT_EQ(1, documents.load_and_select(
                     text, [](const FigureObject *o) { return o->kind == KIND_POINT_VERTEX_OF_POLYGON; }));
    ASSERT_EQ(1, source->figure->counters[COUNT_SELECTED]);
    ASSERT_EQ(1, copy_selection_to_clipboard(application, source));
    EXPECT_EQ(1, get_ptr_array_count(application->clip_media));
    ASSERT_EQ(1, paste_from_clipboard(application, target, 0));
    EXPECT_EQ(1, documents.count_in_target(KIND_MACRO_INSTANCE_POLYGON));
    int size = 0;
    const char *data = nullptr;
    EXPECT_EQ(1, get_media_data(target, picture, &size, &data));
}

// Select all takes the hidden objects of the page too, and the copy's text
// holds them: their pictures must come along, or the hidden picture pasted
// into another document shows nothing once it is shown again.
TEST(CoreApplication, ACopyCarriesThePicturesOfHiddenObjects) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    struct Case {
        const char *name;
        uint32_t flags;
    } cases[] = {{"shown", 0}, {"hidden", STATE_HIDDEN}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SourceAndTarget documents;
        CoreDocument *source = documents.source, *target = documents.target;
        ASSERT_TRUE(source && target);
        char key[40] = "";
        ASSERT_EQ(1, add_media(source, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "p.png", 7, "picture", key));
        const std::string text = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">"
                                             "create_freemedia(1,-5,4,1,1,\"") +
                                 key + "\");</de_figure>";
        ASSERT_EQ(1, documents.load_and_select(text, [](const FigureObject *) { return false; }));
        FigureObject *picture = source->figure->objects->first;
        if (c.flags) set_object_flags(source->figure, picture, 1, c.flags);
        // As select all does: the hidden objects of the page are chosen too.
        set_object_flags(source->figure, picture, 1, STATE_SELECTED);
        ASSERT_EQ(1, copy_selection_to_clipboard(application, source));
        ASSERT_EQ(1, paste_from_clipboard(application, target, 0));
        ASSERT_EQ(1, documents.count_in_target(KIND_MEDIA_FREE));
        int size = 0;
        const char *data = nullptr;
        ASSERT_EQ(1, get_media_data(target, key, &size, &data));
        EXPECT_EQ(0, memcmp("picture", data, 7));
        EXPECT_EQ(c.flags, target->figure->objects->first->flags & STATE_HIDDEN);
    }
}
