#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/base/core_clock.h"
#include "core/base/core_memory.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_styles.h"
#include "core/geometry/model3_objects.h"
#include "core/objects/media_payloads.h"
#include "support/document_fixtures.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>

#include <string>

namespace {

std::string Corpus(const char *name) { return read_source_file(std::string("tests/data/documents/") + name); }

Page *PageAt(CoreDocument *document, int index) {
    return static_cast<Page *>(get_ptr_array_item(document->pages, index));
}

std::string Text(const char *text) { return text ? text : "(none)"; }

// Everything a load may change, as one text: the structure snapshot and the
// other records of the document.
std::string HeldState(CoreDocument *document) {
    char *snapshot = nullptr;
    int length = 0;
    EXPECT_EQ(1, write_structure_snapshot(document, &length, &snapshot));
    std::string state(snapshot ? snapshot : "", (size_t)length);
    release_block(snapshot);
    state += Text(document->title) + Text(document->description) + Text(document->keywords);
    state += std::to_string(document->score_max) + "/" + std::to_string(document->elapsed_seconds);
    state += std::to_string(document->tooltips_enabled) + std::to_string(document->undo_enabled) +
             std::to_string(document->pages_browser_enabled) + std::to_string(document->blocks_realistic) +
             std::to_string(document->animated) + std::to_string(document->current_page);
    state.append(reinterpret_cast<const char *>(document->style_palette), sizeof document->style_palette);
    state += Text(document->default_font_name) + std::to_string(document->default_font_size);
    for (int i = 0; i < get_ptr_array_count(document->media); ++i) {
        const MediaEntry *entry = static_cast<const MediaEntry *>(document->media->items[i]);
        state += std::string(entry->key) + std::to_string(entry->groups) + std::to_string(entry->size);
    }
    for (int i = 0; i < get_ptr_array_count(document->stored_copy); ++i)
        state += static_cast<const char *>(document->stored_copy->items[i]);
    return state;
}

const long long FIXED_SECONDS = 1700000000;
long long fixed_clock() { return FIXED_SECONDS; }

// The whole saved text, the figure included; the elapsed time stays as it is
// while the clock stands at its start.
std::string SavedText(CoreDocument *document) {
    set_core_clock(fixed_clock);
    document->clock_start = FIXED_SECONDS;
    char *text = nullptr;
    int length = 0;
    EXPECT_EQ(1, save_document_xml(document, &length, &text, 0, 0, 0));
    std::string saved(text ? text : "", (size_t)length);
    release_block(text);
    set_core_clock(nullptr);
    return saved;
}

int Load(CoreDocument *document, const std::string &text, int *error = nullptr) {
    return load_document_xml_reason(document, (int)text.size(), text.data(), error);
}

std::string Replaced(std::string text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(DocumentXmlReader, ReadsEveryPartOfAGoodDocument) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    int error = -1;
    ASSERT_EQ(1, Load(document, Corpus("good_document.rida"), &error));
    EXPECT_EQ(DOC_READ_OK, error);
    EXPECT_STREQ("a & b", document->title);
    EXPECT_EQ(5, document->score_max);
    EXPECT_EQ(42, document->elapsed_seconds);
    EXPECT_DOUBLE_EQ(24, document->page_width);
    EXPECT_DOUBLE_EQ(18, document->page_height);

    ASSERT_EQ(3, get_ptr_array_count(document->layers));
    EXPECT_STREQ("Back & <ground> \"x\"", static_cast<DocumentLayer *>(document->layers->items[0])->name);
    ASSERT_EQ(2, get_page_count(document));
    EXPECT_EQ(2, document->current_page);
    const Page *one = PageAt(document, 0);
    EXPECT_STREQ("One <1>", one->name);
    EXPECT_EQ(PAGE_IMAGE_TILE, one->sheet.position_mode);
    EXPECT_DOUBLE_EQ(0.5, one->sheet.alleviation);
    ASSERT_NE(nullptr, one->sheet.image_key);
    EXPECT_EQ(nullptr, one->background.image_key);
    EXPECT_DOUBLE_EQ(0.8, one->background.color[1]);
    EXPECT_EQ(0, one->calc_values_mode);
    EXPECT_EQ(1, one->calc_toggle_mode);
    EXPECT_EQ(1, one->style_palette_shown);
    EXPECT_DOUBLE_EQ(30, one->initial_azimuth);
    EXPECT_DOUBLE_EQ(45, one->azimuth);
    EXPECT_EQ(1, one->elevation_locked);
    EXPECT_DOUBLE_EQ(60, one->initial_elevation);
    EXPECT_EQ(2, one->own_layer_id);
    ASSERT_EQ(2, get_ptr_array_count(one->layers));
    EXPECT_STREQ("onEnter(show_objects(\"a, b\"))", one->action);
    EXPECT_EQ(1, one->grid.visible);
    EXPECT_EQ(0, one->grid.magnetic);
    EXPECT_EQ(2, one->grid.shape);
    EXPECT_DOUBLE_EQ(0.75, one->grid.spacing);
    EXPECT_DOUBLE_EQ(0.25, one->grid.further[1]);
    EXPECT_EQ(1, PageAt(document, 1)->calc_values_mode);

    EXPECT_EQ(0, document->tooltips_enabled);
    EXPECT_EQ(1, document->pages_browser_enabled);
    EXPECT_EQ(0, document->blocks_realistic);
    EXPECT_DOUBLE_EQ(0.92, document->style_palette[STYLE_KIND_POINT].pen_color[0]);
    EXPECT_EQ(5, document->style_palette[STYLE_KIND_POINT].point_shape);
    EXPECT_STREQ("Serif & Co", document->default_font_name);
    EXPECT_EQ(24, document->default_font_size);

    ASSERT_NE(nullptr, document->toolbar_layout);
    ASSERT_EQ(2, get_toolbar_group_count(document->toolbar_layout));
    EXPECT_EQ(2, get_toolbar_group_size(document->toolbar_layout, 0));
    EXPECT_STREQ("segment_tool", get_toolbar_entry_name(document->toolbar_layout, 1, 0));

    ASSERT_EQ(2, get_ptr_array_count(document->media));
    const MediaEntry *image = static_cast<const MediaEntry *>(document->media->items[0]);
    EXPECT_EQ(MEDIA_IMAGE, image->type);
    EXPECT_EQ(MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS, image->groups);
    EXPECT_STREQ(one->sheet.image_key, image->key);
    EXPECT_STREQ("dot.png", image->file_name);
    EXPECT_EQ(22, image->size);
    const MediaEntry *model = static_cast<const MediaEntry *>(document->media->items[1]);
    EXPECT_STREQ("0123456789abcdef0123456789abcdef", model->key);
    EXPECT_EQ(std::string("<scene><mesh a=\"1\"><v>0 0 0</v></mesh></scene>"), std::string(model->data, model->size));

    EXPECT_EQ(1, document->copy_differs);
    ASSERT_EQ(2, get_ptr_array_count(document->stored_copy));
    EXPECT_EQ('\t', static_cast<const char *>(document->stored_copy->items[0])[0]);
    char *bytes = nullptr;
    int length = 0;
    ASSERT_EQ(1, get_document_copy(document, &length, &bytes));
    EXPECT_EQ(std::string("<cps_document version=\"1.0.0 (0)\" platform=\"Windows\">\n</cps_document>\n"),
              std::string(bytes, length));
    release_block(bytes);
    EXPECT_EQ(0, document->modified);
    EXPECT_EQ(0, document->settings_modified);
    free_document(document);
}

TEST(DocumentXmlReader, RefusesEveryBadInputWithItsReasonAndChangesNothing) {
    const struct Case {
        const char *file;
        int error;
    } cases[] = {
        {"cut_in_properties.rida", DOC_READ_NOT_WELL_FORMED},
        {"cut_in_structure.rida", DOC_READ_NOT_WELL_FORMED},
        {"cut_in_media.rida", DOC_READ_NOT_WELL_FORMED},
        {"cut_before_end.rida", DOC_READ_NOT_WELL_FORMED},
        {"wrong_nesting.rida", DOC_READ_NOT_WELL_FORMED},
        {"unclosed_section.rida", DOC_READ_NOT_WELL_FORMED},
        {"not_xml.rida", DOC_READ_NOT_WELL_FORMED},
        {"empty.rida", DOC_READ_BAD_ARGUMENT},
        {"billion_laughs.rida", DOC_READ_DOCTYPE},
        {"external_entity.rida", DOC_READ_DOCTYPE},
        {"doctype_alone.rida", DOC_READ_DOCTYPE},
        {"nested_1000.rida", DOC_READ_TOO_DEEP},
        {"bad_base64_copy.rida", DOC_READ_BAD_BASE64},
        {"copy_not_base64_encoded.rida", DOC_READ_BAD_BASE64},
        {"malformed_page_key.rida", DOC_READ_BAD_KEY},
        {"malformed_media_key.rida", DOC_READ_BAD_KEY},
        {"utf16.rida", DOC_READ_NOT_UTF8},
        {"latin1.rida", DOC_READ_NOT_UTF8},
        {"latin1_declared.rida", DOC_READ_NOT_UTF8},
        {"invalid_utf8.rida", DOC_READ_NOT_UTF8},
        {"control_character.rida", DOC_READ_NOT_UTF8},
        {"broken_figure.rida", DOC_READ_BAD_FIGURE},
        {"empty_pagelist.rida", DOC_READ_BAD_STRUCTURE},
        {"unknown_page_layer.rida", DOC_READ_BAD_STRUCTURE},
        {"duplicate_layer_id.rida", DOC_READ_BAD_STRUCTURE},
        {"zero_layer_id.rida", DOC_READ_BAD_STRUCTURE},
        {"page_without_layers.rida", DOC_READ_BAD_STRUCTURE},
        {"zero_page_size.rida", DOC_READ_BAD_NUMBER},
        {"infinite_page_size.rida", DOC_READ_BAD_NUMBER},
        // 1e9 cm is more pixels than a page can have: no page would be shown.
        {"unshowable_page_size.rida", DOC_READ_BAD_NUMBER},
        {"nan_angle.rida", DOC_READ_BAD_NUMBER},
        {"nan_colour.rida", DOC_READ_BAD_NUMBER},
    };
    CoreDocument *held = create_document();
    ASSERT_NE(nullptr, held);
    ASSERT_EQ(1, Load(held, Corpus("good_figure_document.vuv")));
    const std::string before = HeldState(held) + SavedText(held);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = Corpus(c.file);
        ASSERT_TRUE(text.size() > 0 || c.error == DOC_READ_BAD_ARGUMENT);
        int error = -1;
        EXPECT_EQ(0, Load(held, text, &error));
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(before, HeldState(held) + SavedText(held));
        CoreDocument *fresh = create_document();
        EXPECT_EQ(0, Load(fresh, text));
        free_document(fresh);
    }
    free_document(held);
}

// A picture whose base64 value does not decode does not cost the whole
// document: the value is kept as its text, so that the page's picture shows
// as missing, the loss is reported, and a save writes the text back.
TEST(DocumentXmlReader, AnImageValueThatDoesNotDecodeIsKeptAsItsText) {
    const std::string good = Corpus("good_document.rida");
    const std::string value = "iVBORw0KGgoAAAANAQIDBAUGBwgJCg==";
    const std::string fileKey = "b2a6ee242ba78b9c13f95b37d498efd7";
    const struct Case {
        const char *name, *damaged;
    } cases[] = {
        {"letter outside the alphabet", "iVBORw*KGgoAAAANAQIDBAUGBwgJCg=="},
        {"cut short", "iVBORw0KGgoAAAANAQIDBAUGBwgJC"},
        {"letter after the padding", "iVBORw0KGgoAAAANAQIDBAUGBwgJCg==AA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Replaced(good, value, c.damaged);
        ASSERT_NE(good, text);
        CoreDocument *document = create_document();
        int error = -1, damaged = -1;
        ASSERT_EQ(1, load_document_xml_report(document, (int)text.size(), text.data(), &error, &damaged));
        EXPECT_EQ(DOC_READ_OK, error);
        EXPECT_EQ(1, damaged);
        EXPECT_EQ(2, get_page_count(document));
        // Nothing answers to the key the page asks for: its picture is missing.
        EXPECT_EQ(nullptr, find_media(document, fileKey.c_str()));
        ASSERT_EQ(1, count_media(document, MEDIA_IMAGE, 0));
        const char *key = get_media_key(document, MEDIA_IMAGE, 0, 0);
        ASSERT_NE(nullptr, key);
        const MediaEntry *entry = find_media(document, key);
        ASSERT_NE(nullptr, entry);
        // The value's text as it stands, its line breaks included.
        const std::string kept(entry->data, (size_t)entry->size);
        EXPECT_EQ("\n\t\t" + std::string(c.damaged) + "\n\t\t", kept);
        EXPECT_EQ(Text("dot.png"), Text(entry->file_name));

        // Saved and read again, the text is still there, now readable.
        const std::string saved = SavedText(document);
        CoreDocument *again = create_document();
        ASSERT_EQ(1, load_document_xml_report(again, (int)saved.size(), saved.data(), &error, &damaged));
        EXPECT_EQ(0, damaged);
        entry = find_media(again, key);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(kept, std::string(entry->data, (size_t)entry->size));
        free_document(again);
        free_document(document);
    }
}

// A value cut short by whole groups of four letters still decodes, to bytes
// whose digest is not the key the file gives: the page that shows the
// picture finds none, and the load counts the picture as damaged, as for a
// value that does not decode. A key changed in the media list alone damages
// nothing: the picture is stored under the digest of its bytes, which is
// the key the page asks for.
TEST(DocumentXmlReader, APictureWhoseBytesLostTheirKeyCountsAsDamaged) {
    const std::string good = Corpus("good_document.rida");
    const std::string fileKey = "b2a6ee242ba78b9c13f95b37d498efd7";
    const struct Case {
        const char *name, *from, *to;
        int damaged;
        bool page_finds_its_picture;
    } cases[] = {
        {"value cut by whole groups", "iVBORw0KGgoAAAANAQIDBAUGBwgJCg==", "iVBORw0KGgoAAAANAQIDBAUG", 1, false},
        {"one byte changed", "iVBORw0KGgoAAAANAQIDBAUGBwgJCg==", "iVBORw0KGgoAAAANAQIDBAUGBwgJCw==", 1, false},
        {"key changed in the media list", "\t\t<md5>b2a6ee242ba78b9c13f95b37d498efd7</md5>",
         "\t\t<md5>00000000000000000000000000000000</md5>", 0, true},
        {"as saved", "", "", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = *c.from ? Replaced(good, c.from, c.to) : good;
        if (*c.from) {
            ASSERT_NE(good, text);
        }
        CoreDocument *document = create_document();
        int error = -1, damaged = -1;
        ASSERT_EQ(1, load_document_xml_report(document, (int)text.size(), text.data(), &error, &damaged));
        EXPECT_EQ(DOC_READ_OK, error);
        EXPECT_EQ(c.damaged, damaged);
        EXPECT_EQ(c.page_finds_its_picture, find_media(document, fileKey.c_str()) != nullptr);
        EXPECT_EQ(1, count_media(document, MEDIA_IMAGE, 0)) << "the bytes are kept";
        free_document(document);
    }
}

// A picture and a model listed under one key cannot both be kept: the first
// listed stays as it is, in its own groups, and the later one is dropped and
// counted as damaged, so that the user learns why something shows nothing.
TEST(DocumentXmlReader, APictureAndAModelUnderOneKeyKeepTheFirst) {
    const std::string key = "b2a6ee242ba78b9c13f95b37d498efd7";
    const struct Case {
        const char *file;
        int type, groups;
    } cases[] = {
        {"good_image_and_model_share_a_key.rida", MEDIA_IMAGE, MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS},
        {"good_model_and_image_share_a_key.rida", MEDIA_MODEL, MEDIA_GROUP_OBJECTS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = Corpus(c.file);
        CoreDocument *document = create_document();
        int error = -1, damaged = -1;
        ASSERT_EQ(1, load_document_xml_report(document, (int)text.size(), text.data(), &error, &damaged));
        EXPECT_EQ(DOC_READ_OK, error);
        EXPECT_EQ(1, damaged);
        ASSERT_EQ(1, get_ptr_array_count(document->media));
        const MediaEntry *entry = find_media(document, key.c_str());
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(c.type, entry->type);
        EXPECT_EQ(c.groups, entry->groups);
        EXPECT_EQ(Text(c.type == MEDIA_IMAGE ? "dot.png" : "cube.3ds"), Text(entry->file_name));
        EXPECT_EQ(c.type == MEDIA_MODEL, get_media_model(document, key.c_str()) != nullptr);
        free_document(document);
    }
}

// Keys are digests written in lowercase. A file writing them in uppercase
// names the same media: the list, the pages and the objects read them as
// their lowercase form, so every picture and model is found again and
// nothing is reported damaged.
TEST(DocumentXmlReader, UppercaseMediaKeysNameTheSameMedia) {
    CoreDocument *source = create_document();
    ASSERT_NE(nullptr, source);
    char image_key[MEDIA_KEY_MAX_LENGTH + 1] = "", model_key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    const char scene[] = "<scene><mesh a=\"1\"><v>0 0 0</v></mesh></scene>";
    ASSERT_EQ(1, add_media(source, MEDIA_IMAGE, MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS, nullptr, "a.png", 3,
                           "abc", image_key));
    ASSERT_EQ(1, add_media(source, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, "m.3ds", (int)strlen(scene), scene,
                           model_key));
    FigureObject *image = create_free_media(source->figure->objects);
    FigureObject *model = create_free_model3(source->figure->objects);
    ASSERT_NE(nullptr, image);
    ASSERT_NE(nullptr, model);
    get_media_object_data(image)->file_name = duplicate_text(image_key);
    ASSERT_EQ(1, store_model3_file_name(model, model_key));
    PageAt(source, 0)->sheet.image_key = duplicate_text(image_key);
    const std::string saved = SavedText(source);
    free_document(source);

    std::string upper_image = image_key, upper_model = model_key;
    for (char &ch : upper_image) ch = (char)toupper((unsigned char)ch);
    for (char &ch : upper_model) ch = (char)toupper((unsigned char)ch);
    const std::string text = Replaced(Replaced(saved, image_key, upper_image), model_key, upper_model);
    ASSERT_EQ(std::string::npos, text.find(image_key));
    ASSERT_EQ(std::string::npos, text.find(model_key));

    CoreDocument *document = create_document();
    int error = -1, damaged = -1;
    ASSERT_EQ(1, load_document_xml_report(document, (int)text.size(), text.data(), &error, &damaged));
    EXPECT_EQ(DOC_READ_OK, error);
    EXPECT_EQ(0, damaged);
    EXPECT_EQ(2, get_ptr_array_count(document->media));
    EXPECT_NE(nullptr, find_media(document, image_key));
    EXPECT_NE(nullptr, get_media_model(document, model_key));
    EXPECT_EQ(Text(image_key), Text(PageAt(document, 0)->sheet.image_key));
    int images = 0, models = 0;
    for (FigureObject *object = document->figure->objects->first; object; object = object->next) {
        if (MediaData *media = get_media_object_data(object)) {
            ++images;
            EXPECT_EQ(Text(image_key), Text(media->file_name));
        }
        if (Model3Data *data = get_model3_data(object)) {
            ++models;
            EXPECT_EQ(Text(model_key), Text(data->media_key));
        }
    }
    EXPECT_EQ(1, images);
    EXPECT_EQ(1, models);
    EXPECT_EQ(0, is_media_unused(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, image_key));
    EXPECT_EQ(0, is_media_unused(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, model_key));
    free_document(document);
}

TEST(DocumentXmlReader, RefusesAttributesAboveTheLimit) {
    const std::string good = Corpus("good_document.rida");
    const struct Case {
        size_t size;
        int result;
    } cases[] = {{DOCUMENT_XML_MAX_ATTRIBUTE, 1}, {DOCUMENT_XML_MAX_ATTRIBUTE + 1, 0}, {10u << 20, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        std::string text = good;
        const std::string mark = "name=\"Second\"";
        text.replace(text.find(mark), mark.size(), "name=\"" + std::string(c.size, 'n') + "\"");
        CoreDocument *document = create_document();
        int error = -1;
        EXPECT_EQ(c.result, Load(document, text, &error));
        EXPECT_EQ(c.result ? DOC_READ_OK : DOC_READ_ATTRIBUTE_TOO_LONG, error);
        free_document(document);
    }
}

TEST(DocumentXmlReader, CurrentPageComesFromThePageListWithinItsRange) {
    const std::string good = Corpus("good_document.rida");
    const struct Case {
        const char *attribute;
        int current;
    } cases[] = {{" current=\"2\"", 2}, {"", 1}, {" current=\"7\"", 1}, {" current=\"0\"", 1}, {" current=\"-3\"", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attribute);
        std::string text = good;
        text.replace(text.find("<pagelist current=\"2\">"), 22, std::string("<pagelist") + c.attribute + ">");
        CoreDocument *document = create_document();
        ASSERT_EQ(1, Load(document, text));
        EXPECT_EQ(c.current, document->current_page);
        free_document(document);
    }
}

TEST(DocumentXmlReader, OlderFormsAndLenientValues) {
    const std::string good = Corpus("good_document.rida");
    struct Case {
        const char *name;
        const char *from;
        const char *to;
        int (*check)(CoreDocument *);
    };
    const Case cases[] = {
        {"document at the top", "<vuv_data>\n<cps_document", "<cps_document",
         [](CoreDocument *d) { return d->score_max == 5 ? 1 : 0; }},
        {"a negative maximum score is no maximum", "<score min=\"0\" max=\"5\"/>", "<score min=\"0\" max=\"-7\"/>",
         [](CoreDocument *d) { return d->score_max == -1 ? 1 : 0; }},
        {"azimuth without current", "<azimuth value=\"30\" current=\"45\"/>", "<azimuth value=\"30\"/>",
         [](CoreDocument *d) { return PageAt(d, 0)->azimuth == 30 && PageAt(d, 0)->initial_azimuth == 30 ? 1 : 0; }},
        {"point shape as a number", "<pointshape>sqt</pointshape>", "<pointshape>3</pointshape>",
         [](CoreDocument *d) { return d->style_palette[STYLE_KIND_POINT].point_shape == 8 ? 1 : 0; }},
        {"older tool tips setting", "<tooltips enabled=\"false\"/>", "<displaytooltips>true</displaytooltips>",
         [](CoreDocument *d) { return d->tooltips_enabled; }},
        {"older bevel blocks setting", "<blocks realistic=\"false\"/>", "<displaybevelblocks>true</displaybevelblocks>",
         [](CoreDocument *d) { return d->blocks_realistic; }},
        // A block's values belong to the kind its own id names: one that names
        // none (or names it after them) leaves the block before it alone.
        {"a default style block without its id changes no other kind",
         "<attributes>\n\t\t<id>text</id>", "<attributes>\n\t\t<pencolor>(0, 0, 1, 1)</pencolor>\n\t\t<id>text</id>",
         [](CoreDocument *d) {
             const StylePaletteEntry *point = &d->style_palette[STYLE_KIND_POINT];
             return point->pen_color[0] == 0.92 && point->pen_color[2] == 0.2 ? 1 : 0;
         }},
        {"animated setting", "<animated>false</animated>", "<animated>true</animated>",
         [](CoreDocument *d) { return d->animated; }},
        {"unknown tags are skipped", "<cps_settings format=\"0.2\">", "<cps_settings format=\"0.2\"><future a=\"1\"><tooltips enabled=\"true\"/></future>",
         [](CoreDocument *d) { return d->tooltips_enabled == 0 ? 1 : 0; }},
        {"a colour of three numbers is ignored", "(0.9, 0.8, 0.7, 1)", "(0.1, 0.1, 0.1)",
         [](CoreDocument *d) { return PageAt(d, 0)->background.color[1] != 0.1 ? 1 : 0; }},
        {"an image keyed wrongly is stored under its digest",
         "<md5>0123456789abcdef0123456789abcdef</md5>\n\t\t<name>cube", "<md5>0123456789abcdef0123456789abcdef</md5>\n\t\t<name>cube",
         [](CoreDocument *d) { return find_media(d, PageAt(d, 0)->sheet.image_key) ? 1 : 0; }},
        {"the page's own layer listed after its background comes first",
         "<layer id=\"2\" main=\"true\"/>\n\t\t\t\t<layer id=\"1\"/>",
         "<layer id=\"1\"/>\n\t\t\t\t<layer id=\"2\" main=\"true\"/>",
         [](CoreDocument *d) {
             const Page *page = PageAt(d, 0);
             return page->own_layer_id == 2 &&
                    static_cast<const DocumentLayer *>(get_ptr_array_item(page->layers, 0))->id == 2 &&
                    static_cast<const DocumentLayer *>(get_ptr_array_item(page->layers, 1))->id == 1 ? 1 : 0;
         }},
        // An older file marks no layer as the page's own: its first one is,
        // and the page is found by it when its action is edited.
        {"a page without a layer marked main owns its first layer",
         "<layer id=\"2\" main=\"true\"/>\n\t\t\t\t<layer id=\"1\"/>",
         "<layer id=\"2\"/>\n\t\t\t\t<layer id=\"1\"/>",
         [](CoreDocument *d) {
             const Page *page = PageAt(d, 0);
             return page->own_layer_id == 2 && find_page_by_own_layer(d, 2) == 1 ? 1 : 0;
         }},
        // ... unless an earlier page owns it: that page's action is not this one's.
        {"a page without a layer marked main leaves another page's own layer to it",
         "<layer id=\"3\" main=\"true\"/>", "<layer id=\"2\"/>",
         [](CoreDocument *d) {
             return PageAt(d, 0)->own_layer_id == 2 && PageAt(d, 1)->own_layer_id == 0 &&
                            find_page_by_own_layer(d, 2) == 1
                        ? 1
                        : 0;
         }},
        // ... nor a later page's: read first, it took that layer, both pages
        // owned it, and the later page's action went to it.
        {"a page without a layer marked main leaves a later page's own layer to it",
         "<layer id=\"2\" main=\"true\"/>", "<layer id=\"3\"/>",
         [](CoreDocument *d) {
             return PageAt(d, 0)->own_layer_id == 0 && PageAt(d, 1)->own_layer_id == 3 &&
                            find_page_by_own_layer(d, 3) == 2
                        ? 1
                        : 0;
         }},
        {"copy split at line breaks, not at the parser's chunks", "different=\"true\">\n", "different=\"true\">\nAB&#67;D\n",
         [](CoreDocument *d) {
             return get_ptr_array_count(d->stored_copy) == 3 &&
                    strcmp(static_cast<const char *>(d->stored_copy->items[0]), "ABCD") == 0 ? 1 : 0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = good;
        size_t at = text.find(c.from);
        ASSERT_NE(std::string::npos, at);
        text.replace(at, strlen(c.from), c.to);
        if (std::string(c.name) == "document at the top") text.replace(text.find("</vuv_data>"), 11, "");
        if (std::string(c.name) == "document at the top") {
            size_t copy = text.find("<cps_document_copy");
            text.erase(copy, text.find("</cps_document_copy>") + 21 - copy);
        }
        if (std::string(c.name) == "an image keyed wrongly is stored under its digest") {
            const std::string image_key = "<md5>" + text.substr(text.find("<md5>") + 5, 32) + "</md5>\n\t\t<name>dot";
            text.replace(text.find(image_key), 5 + 32, "<md5>ffffffffffffffffffffffffffffffff");
        }
        CoreDocument *document = create_document();
        int error = -1;
        ASSERT_EQ(1, Load(document, text, &error)) << error;
        EXPECT_EQ(1, c.check(document));
        free_document(document);
    }
}

// A layer list and page list of many thousands: every layer id was looked for
// along the whole list, and every page without a main layer walked all the
// pages before it, so that a crafted file of a few megabytes kept the program
// busy for minutes. What the pages hold is as the short lists give it.
TEST(DocumentXmlReader, LongLayerAndPageListsReadAsShortOnesDo) {
    const int layers = 300000, pages = 100000;
    const std::string good = Corpus("good_document.rida");
    std::string list;
    for (int id = 1; id <= layers; ++id) list += "<layer id=\"" + std::to_string(id) + "\"/>";
    // Pages that mark no main layer: each owns its first layer unless an
    // earlier page does (every second page lists the one before's again).
    std::string page_list;
    for (int i = 0; i < pages; ++i) {
        const int first = i % 2 ? i : i + 1;
        page_list += "<page><layers><layer id=\"" + std::to_string(first) + "\"/><layer id=\"" +
                     std::to_string(layers - i) + "\"/></layers></page>";
    }
    // Several marked main: the last read comes first, then those before it.
    page_list += "<page><layers><layer id=\"11\"/><layer id=\"12\" main=\"true\"/><layer id=\"13\"/>"
                 "<layer id=\"14\" main=\"true\"/></layers></page>";
    std::string text = good.substr(0, good.find("<layerlist>")) + "<layerlist>" + list + "</layerlist><pagelist>" +
                       page_list + good.substr(good.find("</pagelist>"));
    CoreDocument *document = create_document();
    int error = -1;
    ASSERT_EQ(1, Load(document, text, &error)) << error;
    EXPECT_EQ(layers, get_ptr_array_count(document->layers));
    ASSERT_EQ(pages + 1, get_page_count(document));
    for (int i : {0, 1, 2, 3, pages - 2, pages - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i % 2 ? 0 : i + 1, PageAt(document, i)->own_layer_id);
        EXPECT_EQ(layers - i, static_cast<const DocumentLayer *>(PageAt(document, i)->layers->items[1])->id);
    }
    const Page *last = PageAt(document, pages);
    EXPECT_EQ(14, last->own_layer_id);
    ASSERT_EQ(4, get_ptr_array_count(last->layers));
    const int order[] = {14, 12, 11, 13};
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_EQ(order[cell], static_cast<const DocumentLayer *>(last->layers->items[cell])->id);
    free_document(document);

    // An id listed twice is still refused at the end of a long list.
    document = create_document();
    EXPECT_EQ(0, Load(document, Replaced(text, "</layerlist>", "<layer id=\"1\"/></layerlist>"), &error));
    EXPECT_EQ(DOC_READ_BAD_STRUCTURE, error);
    free_document(document);
}

// A default style outside what an object's style holds is held as the figure
// text holds an object's (colours in 0..1, no negative pen size): taken as it
// stood, a new object wore it until the document was saved and opened again,
// and came back changed.
TEST(DocumentXmlReader, PaletteValuesAreHeldAsAnObjectsStyleIs) {
    const std::string text = Replaced(Replaced(Corpus("good_document.rida"), "(0.92, 0.1, 0.2, 1)", "(2, -1, 0.5, 1.5)"),
                                      "<id>text</id>",
                                      "<id>circle</id><pensize>-4</pensize><fillcolor>(0.5, 0.25, 3, -2)</fillcolor>"
                                      "</attributes><attributes><id>text</id>");
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    int error = -1;
    ASSERT_EQ(1, Load(document, text, &error)) << error;
    const StylePaletteEntry &point = document->style_palette[STYLE_KIND_POINT];
    const StylePaletteEntry &circle = document->style_palette[STYLE_KIND_CIRCLE];
    const double held_pen[4] = {1, 0, 0.5, 1}, held_fill[4] = {0.5, 0.25, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(held_pen[i], point.pen_color[i]) << i;
        EXPECT_EQ(held_fill[i], circle.fill_color[i]) << i;
    }
    EXPECT_EQ(0, circle.pen_size);

    // A point made now keeps its style through a save and a reopening.
    FigureObject *made = create_free_point(document->figure->objects, 1, 2);
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(1, apply_default_style(made, document->figure));
    StyleAttributes before;
    ASSERT_EQ(1, get_object_style(made, document->figure, &before));
    const std::string saved = SavedText(document);
    CoreDocument *reopened = create_document();
    ASSERT_EQ(1, Load(reopened, saved, &error)) << error;
    FigureObject *read = reopened->figure->objects->last;
    ASSERT_NE(nullptr, read);
    StyleAttributes after;
    ASSERT_EQ(1, get_object_style(read, reopened->figure, &after));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(before.pen_color[i], after.pen_color[i]) << i;
    EXPECT_TRUE(SavedText(document) == SavedText(reopened)) << "the reopened document saves as it was";
    free_document(reopened);
    free_document(document);
}

TEST(DocumentXmlReader, StructureSnapshotsRestoreLayersAndPagesOnly) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    ASSERT_EQ(1, Load(document, Corpus("good_document.rida")));
    char *snapshot = nullptr;
    int length = 0;
    ASSERT_EQ(1, write_structure_snapshot(document, &length, &snapshot));

    CoreDocument *other = create_document();
    ASSERT_NE(nullptr, other);
    const double width = other->page_width;
    // Mode 0 ignores a structure outside cps_document.
    ASSERT_EQ(1, read_document_elements(other, length, snapshot, DOCUMENT_READ_FILE));
    EXPECT_EQ(3, get_page_count(other));
    ASSERT_EQ(1, read_document_elements(other, length, snapshot, DOCUMENT_READ_STRUCTURE));
    EXPECT_EQ(2, get_page_count(other));
    EXPECT_DOUBLE_EQ(24, other->page_width);
    EXPECT_NE(width, other->page_width);
    EXPECT_EQ(nullptr, other->title);
    char *again = nullptr;
    int again_length = 0;
    ASSERT_EQ(1, write_structure_snapshot(other, &again_length, &again));
    EXPECT_EQ(std::string(snapshot, length), std::string(again, again_length));
    release_block(snapshot);
    release_block(again);
    free_document(other);
    free_document(document);
}

TEST(DocumentXmlReader, AuthorsCopyRebuildsAndMoves) {
    CoreDocument *document = create_document();
    ASSERT_EQ(1, Load(document, Corpus("good_document.rida")));
    const struct Case {
        const char *base64;
        int result;
    } cases[] = {{"PGNwc19kb2N1bWVudC8+Cg==", 1}, {"PGNwc19k<b2N1bWVudC8+Cg==", 0}, {"", 0}, {nullptr, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base64 ? c.base64 : "none");
        char *text = nullptr;
        int length = -1;
        EXPECT_EQ(c.result, rebuild_document_from_copy(c.base64, &length, &text));
        if (c.result) {
            EXPECT_NE(std::string::npos, std::string(text, length).find("<vuv_data>\n<cps_document/>\n<cps_document_copy"));
            CoreDocument *rebuilt = create_document();
            EXPECT_EQ(1, Load(rebuilt, std::string(text, length)));
            EXPECT_EQ(1, get_ptr_array_count(rebuilt->stored_copy));
            free_document(rebuilt);
        } else {
            EXPECT_EQ(nullptr, text);
            EXPECT_EQ(0, length);
        }
        release_block(text);
    }
    CoreDocument *target = create_document();
    EXPECT_EQ(1, take_document_copy(target, document));
    EXPECT_EQ(2, get_ptr_array_count(target->stored_copy));
    EXPECT_EQ(nullptr, document->stored_copy);
    EXPECT_EQ(0, take_document_copy(target, nullptr));
    free_document(target);
    free_document(document);
}

TEST(DocumentXmlReader, LoadUnderAllocationFailureGivesAllOrNothing) {
    const std::string text = Corpus("good_figure_document.vuv");
    CoreDocument *reference = create_document();
    ASSERT_EQ(1, Load(reference, text));
    const std::string expected = HeldState(reference) + SavedText(reference);
    free_document(reference);
    int loaded = 0;
    // Every early allocation, then ever sparser ones up to the whole load.
    for (long countdown = 0; countdown < 1000000 && !loaded; countdown += 1 + countdown / 64) {
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        set_allocation_failure_countdown(countdown);
        int result = Load(document, text);
        set_allocation_failure_countdown(-1);
        SCOPED_TRACE(countdown);
        if (result == 1) {
            EXPECT_EQ(expected, HeldState(document) + SavedText(document));
            loaded = 1;
        }
        free_document(document);
    }
    EXPECT_EQ(1, loaded);
}

// A page listing a layer twice (a damaged file) keeps its cells as read: the
// writer marked every cell of the own layer main, and the reader, which puts
// marked cells first, gave them back in another order.
TEST(DocumentXmlReader, APageListingALayerTwiceSavesAndReopensAlike) {
    const std::string good = Corpus("good_document.rida");
    const char *listed[] = {
        "<layer id=\"2\" main=\"true\"/><layer id=\"1\"/><layer id=\"2\"/><layer id=\"1\"/>",
        "<layer id=\"2\" main=\"true\"/><layer id=\"1\"/><layer id=\"2\" main=\"true\"/><layer id=\"1\"/>",
        "<layer id=\"1\"/><layer id=\"2\"/><layer id=\"1\"/>",
    };
    for (const char *cells : listed) {
        SCOPED_TRACE(cells);
        const std::string text =
            Replaced(good, "<layer id=\"2\" main=\"true\"/>\n\t\t\t\t<layer id=\"1\"/>", cells);
        ASSERT_NE(good, text);
        CoreDocument *document = create_document();
        ASSERT_EQ(1, Load(document, text));
        const std::string once = SavedText(document);
        CoreDocument *again = create_document();
        ASSERT_EQ(1, Load(again, once));
        EXPECT_EQ(once, SavedText(again));
        free_document(again);
        free_document(document);
    }
}

// The same over layer and page lists long enough to grow the reader's layer
// index and owned-layer set, loaded over an open document: a load that runs
// out of memory leaves that document exactly as it was.
TEST(DocumentXmlReader, LongListsUnderAllocationFailureGiveAllOrNothing) {
    const std::string good = Corpus("good_document.rida");
    std::string list, pages;
    for (int id = 1; id <= 150; ++id) list += "<layer id=\"" + std::to_string(id) + "\"/>";
    for (int i = 0; i < 60; ++i)
        pages += "<page><layers><layer id=\"" + std::to_string(i % 40 + 1) + "\"/><layer id=\"" +
                 std::to_string(150 - i) + "\"" + (i % 3 ? "" : " main=\"true\"") + "/></layers></page>";
    const std::string text = good.substr(0, good.find("<layerlist>")) + "<layerlist>" + list +
                             "</layerlist><pagelist>" + pages + good.substr(good.find("</pagelist>"));
    CoreDocument *reference = create_document();
    ASSERT_EQ(1, Load(reference, text));
    const std::string expected = HeldState(reference) + SavedText(reference);
    free_document(reference);
    CoreDocument *open = create_document();
    ASSERT_EQ(1, Load(open, good));
    const std::string before = HeldState(open) + SavedText(open);
    int loaded = 0;
    for (long countdown = 0; countdown < 1000000 && !loaded; countdown += 1 + countdown / 64) {
        SCOPED_TRACE(countdown);
        set_allocation_failure_countdown(countdown);
        const int result = Load(open, text);
        set_allocation_failure_countdown(-1);
        if (result == 1) {
            EXPECT_EQ(expected, HeldState(open) + SavedText(open));
            loaded = 1;
        } else {
            ASSERT_EQ(before, HeldState(open) + SavedText(open));
        }
    }
    EXPECT_EQ(1, loaded);
    free_document(open);
}

// The figure text reads the same whether its section is taken as it stands
// or left to expat, and what expat refuses there is still refused.
TEST(DocumentXmlReader, FigureSectionReadsTheSameTakenWholeOrFromExpat) {
    const std::string good = Corpus("good_figure_document.vuv");
    const size_t open = good.find("<![CDATA[");
    ASSERT_NE(std::string::npos, open);
    CoreDocument *reference = create_document();
    int error = -1;
    ASSERT_EQ(1, Load(reference, good, &error));
    const std::string expected = SavedText(reference);
    free_document(reference);

    const std::string unix_lines = Replaced(good, "\r\n", "\n");
    const std::string old_mac_lines = Replaced(unix_lines, "\n", "\r");
    const std::string section_in_comment = good.substr(0, open) + "<!-- <![CDATA[ -->" + good.substr(open);
    // The figure text in two sections, cut inside a statement: the second
    // follows the first, whether the first was read where it lies or copied.
    const std::string two_sections = Replaced(good, "create_freepoint(1,", "create_freepoint(1]]><![CDATA[,");
    const std::string two_sections_unix = Replaced(two_sections, "\r\n", "\n");
    // A byte the scan leaves to expat: the whole section goes to expat.
    const std::string with_c1_control = Replaced(good, "create_freepoint(1,", "create_freepoint(1,\xc2\x85");
    for (const std::string *text :
         {&good, &unix_lines, &old_mac_lines, &section_in_comment, &two_sections, &two_sections_unix}) {
        CoreDocument *document = create_document();
        EXPECT_EQ(1, Load(document, *text, &error));
        EXPECT_EQ(expected, SavedText(document));
        free_document(document);
    }
    CoreDocument *document = create_document();
    EXPECT_EQ(0, Load(document, with_c1_control, &error));
    EXPECT_EQ(DOC_READ_BAD_FIGURE, error);  // expat takes it; the figure text does not

    const struct {
        std::string text;
        int error;
    } refused[] = {
        {Replaced(good, "create_freepoint(1,", "create_freepoint(1,\x01"), DOC_READ_NOT_UTF8},
        {Replaced(good, "create_freepoint(1,", "create_freepoint(1,\xff"), DOC_READ_NOT_UTF8},
        {good.substr(0, good.find("]]>")), DOC_READ_NOT_WELL_FORMED},
        {Replaced(good, "]]>", "]]></x>"), DOC_READ_NOT_WELL_FORMED},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(0, Load(document, c.text, &error));
        EXPECT_EQ(c.error, error);
    }
    free_document(document);
}
