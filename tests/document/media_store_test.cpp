#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/base/md5.h"
#include "core/document/undo_history.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/document/model3d.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/base/tool_ids.h"
#include "core/base/tool_settings.h"
#include "core/objects/buttons.h"
#include "core/objects/media_payloads.h"
#include "core/objects/text_payloads.h"
#include "tests/support/document_fixtures.h"

#include <gtest/gtest.h>
#include <string.h>

#include <math.h>

#include <set>
#include <string>
#include <vector>

TEST(MediaStore, OneEntryPerBytesLeavingWithItsLastGroup) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    const char bytes[] = "abc";
    char key[MEDIA_KEY_MAX_LENGTH + 1] = "x";
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "first.png", 3, bytes, key));
    EXPECT_STREQ("900150983cd24fb0d6963f7d28e17f72", key);
    MediaEntry *entry = nullptr;
    ASSERT_EQ(1, store_media(bytes, nullptr, document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, "second.png",
                             3, &entry));
    ASSERT_EQ(entry, find_media(document, key));
    EXPECT_EQ(MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS, entry->groups);
    EXPECT_STREQ("first.png", entry->file_name);
    int size = 0;
    const char *data = nullptr;
    ASSERT_EQ(1, get_media_data(document, key, &size, &data));
    EXPECT_EQ(3, size);
    EXPECT_EQ(0, memcmp(bytes, data, 3));

    struct Step {
        int type;
        int groups;
        bool remains;
    } steps[] = {{MEDIA_MODEL, MEDIA_GROUP_IMAGES, true},  // another type's release leaves it alone
                 {MEDIA_IMAGE, MEDIA_GROUP_IMAGES, true},
                 {MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, false}};
    for (const Step &step : steps) {
        release_media(document, step.type, step.groups, key);
        EXPECT_EQ(step.remains, find_media(document, key) != nullptr);
    }
    EXPECT_EQ(0, get_media_data(document, key, &size, &data));
    EXPECT_EQ(nullptr, data);
    free_document(document);
}

TEST(MediaStore, RefusesNothingToStoreAndForeignKeys) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char key[MEDIA_KEY_MAX_LENGTH + 1];
    EXPECT_EQ(0, add_media(document, MEDIA_IMAGE, 1, nullptr, nullptr, 0, "a", key));
    EXPECT_EQ(0, add_media(document, MEDIA_IMAGE, 1, nullptr, nullptr, 1, nullptr, key));
    EXPECT_EQ(0, add_media(nullptr, MEDIA_IMAGE, 1, nullptr, nullptr, 1, "a", key));
    EXPECT_EQ(0, add_media(document, MEDIA_IMAGE, 1, "0123456789abcdef0123456789abcdef0", nullptr, 1, "a", key));
    // A given key is 32 hexadecimal digits, as files and objects name entries.
    for (const char *foreign : {"given", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcde",
                                "0123456789abcdef 123456789abcdef"}) {
        SCOPED_TRACE(foreign);
        EXPECT_EQ(0, add_media(document, MEDIA_IMAGE, 1, foreign, nullptr, 1, "a", key));
        EXPECT_STREQ("", key);
    }
    EXPECT_EQ(nullptr, document->media);
    const char *given = "0123456789ABCDEF0123456789abcdef";
    ASSERT_EQ(1, add_media(document, MEDIA_MODEL, 2, given, nullptr, 1, "a", key));
    EXPECT_STREQ("0123456789abcdef0123456789abcdef", key) << "keys are written in lowercase";
    EXPECT_EQ(nullptr, get_media_model(document, given)) << "not a scene text";
    EXPECT_EQ(nullptr, get_media_model(document, "missing"));

    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, add_media(document, MEDIA_IMAGE, 1, nullptr, nullptr, 2, "bc", key));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(1, get_ptr_array_count(document->media));
    free_document(document);
}

TEST(MediaStore, UnusedMediaAreThoseNoObjectNames) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char image_key[40] = "", model_key[40] = "", background_key[40] = "";
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, nullptr, 3, "abc", image_key));
    ASSERT_EQ(1, add_media(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, nullptr, 8, "<scene/>", model_key));
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, nullptr, 3, "xyz", background_key));
    FigureObject *image = create_free_media(document->figure->objects);
    FigureObject *model = create_free_model3(document->figure->objects);
    ASSERT_NE(nullptr, image);
    ASSERT_NE(nullptr, model);
    const struct Case {
        const char *name;
        int type, groups;
        const char *key;
        int before, after;
    } cases[] = {
        {"image by its own type", 0, 0, image_key, 1, 0},
        {"image asked as an image", MEDIA_IMAGE, MEDIA_GROUP_IMAGES, image_key, 1, 0},
        {"model", MEDIA_MODEL, MEDIA_GROUP_OBJECTS, model_key, 1, 0},
        {"image asked as a model", MEDIA_MODEL, 0, image_key, 1, 1},
        {"background only", MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, background_key, 0, 0},
        {"unknown type", 3, 0, image_key, 0, 0},
    };
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            get_media_object_data(image)->file_name = duplicate_text(image_key);
            ASSERT_EQ(1, store_model3_file_name(model, model_key));
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pass ? " (used)" : " (unused)"));
            EXPECT_EQ(pass ? c.after : c.before, is_media_unused(document, c.type, c.groups, c.key));
        }
    }
    free_document(document);
}

namespace {

// A picture and a model: the two kinds of media objects show.
struct MediaCase {
    const char *name;
    int type, tool, groups;
    const char *bytes;
};
const MediaCase kMediaCases[] = {
    {"image", MEDIA_IMAGE, TOOL_MEDIA, MEDIA_GROUP_IMAGES, "abc"},
    {"model", MEDIA_MODEL, TOOL_MODEL3, MEDIA_GROUP_OBJECTS, "<scene/>"},
};

}  // namespace

// The image or model that the armed media tool shows under the pointer is
// the tool's, not the page's: it does not keep its medium in use, so the
// panel can still remove a medium whose last object was deleted. Placed, the
// object does use it.
TEST(MediaStore, TheArmedToolsPreviewDoesNotUseItsMedium) {
    for (const MediaCase &c : kMediaCases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
        ASSERT_EQ(1, add_media(document, c.type, c.groups, nullptr, nullptr, (int)strlen(c.bytes), c.bytes, key));
        ToolSettings settings;
        memset(&settings, 0, sizeof settings);
        settings.media_width = settings.media_height = 2;
        settings.model_extent[0] = settings.model_extent[1] = settings.model_extent[2] = 2;
        if (c.type == MEDIA_IMAGE)
            settings.media_key = key;
        else
            settings.model_key = key;
        ASSERT_EQ(1, set_current_tool(document, c.tool, 0, &settings));
        document_pointer_move(document, 0, 0, 40, 40);
        int previews = 0;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next) ++previews;
        ASSERT_EQ(1, previews) << "the tool shows its item under the pointer";
        EXPECT_EQ(1, is_media_unused(document, c.type, c.groups, key));
        document_pointer_press(document, 1, 0, 40, 40);
        document_pointer_release(document, 1, 0, 40, 40);
        set_current_tool(document, TOOL_POINTER, 0, nullptr);
        EXPECT_EQ(0, is_media_unused(document, c.type, c.groups, key)) << "placed";
        free_document(document);
    }
}

// The armed media tool shows its picture on the image under the pointer until
// the pointer moves on: meanwhile the image's own picture is held aside by
// the tool, and is still the page's. Taken for unused, it could be removed
// and the image would come back without it.
TEST(MediaStore, ThePictureOfAnImageShowingTheArmedToolsPictureStaysInUse) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char own[MEDIA_KEY_MAX_LENGTH + 1] = "", held[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, nullptr, 3, "abc", own));
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, nullptr, 3, "xyz", held));
    ToolSettings settings;
    memset(&settings, 0, sizeof settings);
    settings.media_width = settings.media_height = 2;
    settings.media_flag = 1;
    settings.media_key = own;
    ASSERT_EQ(1, set_current_tool(document, TOOL_MEDIA, 0, &settings));
    document_pointer_move(document, 0, 0, 40, 40);
    document_pointer_press(document, 1, 0, 40, 40);
    document_pointer_release(document, 1, 0, 40, 40);
    set_current_tool(document, TOOL_POINTER, 0, nullptr);
    FigureObject *image = document->figure->objects->first;
    ASSERT_NE(nullptr, image);
    ASSERT_STREQ(own, get_media_object_data(image)->file_name);

    settings.media_key = held;
    ASSERT_EQ(1, set_current_tool(document, TOOL_MEDIA, 0, &settings));
    for (int x : {80, 60, 45, 41, 40}) document_pointer_move(document, 0, 0, x, 40);
    ASSERT_STREQ(held, get_media_object_data(image)->file_name) << "the image shows the held picture";
    EXPECT_EQ(0, is_media_unused(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, own));

    set_current_tool(document, TOOL_POINTER, 0, nullptr);
    EXPECT_STREQ(own, get_media_object_data(image)->file_name) << "and its own again once the tool is left";
    EXPECT_EQ(0, is_media_unused(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, own));
    EXPECT_EQ(1, is_media_unused(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, held));
    free_document(document);
}

// Deleting the last image or model that shows a medium, then removing the
// medium from the panel, then undoing the deletion brings the object back
// with its medium: the removed entry is kept for the undo, bytes and all. A
// medium that no restored object names stays away; a redo leaves the medium
// in the list, unused, as the panel can remove it again.
TEST(MediaStore, UndoBringsBackTheMediumOfARestoredObject) {
    for (const MediaCase &c : kMediaCases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        char key[MEDIA_KEY_MAX_LENGTH + 1] = "", other[MEDIA_KEY_MAX_LENGTH + 1] = "";
        const int length = (int)strlen(c.bytes);
        ASSERT_EQ(1, add_media(document, c.type, c.groups, nullptr, "shown", length, c.bytes, key));
        ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, nullptr, 3, "xyz", other));
        FigureObject *object = c.type == MEDIA_IMAGE ? create_free_media(document->figure->objects)
                                                     : create_free_model3(document->figure->objects);
        ASSERT_NE(nullptr, object);
        if (c.type == MEDIA_IMAGE)
            get_media_object_data(object)->file_name = duplicate_text(key);
        else
            ASSERT_EQ(1, store_model3_file_name(object, key));
        ASSERT_EQ(0, is_media_unused(document, c.type, c.groups, key));

        ASSERT_EQ(1, set_object_selected(document->figure, object, 1));
        ASSERT_EQ(1, delete_selection(document));
        ASSERT_EQ(1, can_undo(document));
        ASSERT_EQ(1, is_media_unused(document, c.type, c.groups, key));
        release_media(document, c.type, c.groups, key);
        release_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, other);
        ASSERT_EQ(nullptr, find_media(document, key));
        document->changes = 0;

        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(0, is_media_unused(document, c.type, c.groups, key)) << "the object is back";
        const MediaEntry *entry = find_media(document, key);
        ASSERT_NE(nullptr, entry) << "and so is its medium";
        EXPECT_EQ(c.type, entry->type);
        EXPECT_EQ(c.groups, entry->groups);
        EXPECT_STREQ("shown", entry->file_name);
        int size = 0;
        const char *data = nullptr;
        ASSERT_EQ(1, get_media_data(document, key, &size, &data));
        EXPECT_EQ(std::string(c.bytes), std::string(data, size));
        EXPECT_EQ(nullptr, find_media(document, other)) << "named by no object";
        EXPECT_NE(0u, document->changes & CHANGE_MEDIA);

        ASSERT_EQ(1, redo_document(document));
        EXPECT_EQ(1, is_media_unused(document, c.type, c.groups, key));
        EXPECT_NE(nullptr, find_media(document, key));

        // Removed again, then the same bytes added anew before the undo: the
        // list keeps one entry under the key.
        release_media(document, c.type, c.groups, key);
        ASSERT_EQ(1, add_media(document, c.type, c.groups, nullptr, nullptr, length, c.bytes, key));
        ASSERT_EQ(1, undo_document(document));
        int entries = 0;
        for (int i = 0; i < get_ptr_array_count(document->media); ++i)
            entries += strcmp(static_cast<MediaEntry *>(document->media->items[i])->key, key) == 0;
        EXPECT_EQ(1, entries);
        EXPECT_EQ(0, is_media_unused(document, c.type, c.groups, key));
        free_document(document);
    }
}

TEST(MediaStore, CountsAndListsByTypeAndGroup) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    struct Entry {
        int type, groups;
        const char *bytes, *name;
    } entries[] = {{MEDIA_IMAGE, MEDIA_GROUP_IMAGES, "a", "a.png"},
                   {MEDIA_MODEL, MEDIA_GROUP_OBJECTS, "b", nullptr},
                   {MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, "c", "c.jpg"},
                   {MEDIA_IMAGE, MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS, "d", "d.gif"}};
    char keys[4][MEDIA_KEY_MAX_LENGTH + 1];
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(1, add_media(document, entries[i].type, entries[i].groups, nullptr, entries[i].name, 1,
                               entries[i].bytes, keys[i]));
    struct Case {
        int type, groups;
        std::vector<int> listed;
    } cases[] = {{0, 0, {0, 1, 2, 3}},
                 {0, MEDIA_GROUP_OBJECTS | MEDIA_GROUP_BACKGROUNDS, {1, 2, 3}},
                 {MEDIA_IMAGE, MEDIA_GROUP_IMAGES, {0, 3}},
                 {MEDIA_MODEL, MEDIA_GROUP_IMAGES, {}},
                 {MEDIA_MODEL, 0, {1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type * 10 + c.groups);
        ASSERT_EQ((int)c.listed.size(), count_media(document, c.type, c.groups));
        for (size_t i = 0; i < c.listed.size(); ++i)
            EXPECT_STREQ(keys[c.listed[i]], get_media_key(document, c.type, c.groups, (int)i));
        EXPECT_EQ(nullptr, get_media_key(document, c.type, c.groups, (int)c.listed.size()));
        EXPECT_EQ(nullptr, get_media_key(document, c.type, c.groups, -1));
    }
    EXPECT_STREQ("c.jpg", get_media_name(document, keys[2]));
    EXPECT_EQ(nullptr, get_media_name(document, keys[1]));
    EXPECT_EQ(MEDIA_MODEL, get_media_type(document, keys[1]));
    EXPECT_EQ(0, get_media_type(document, "0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(0, count_media(nullptr, 0, 0));
    free_document(document);
}

TEST(MediaStore, StreamReaderCopiesWhatRemainsAndRefusesBadRequests) {
    const unsigned char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        int position, n;
        int result, copied, after;
    } cases[] = {
        {0, 4, 1, 4, 4},     {5, 5, 1, 5, 10}, {5, 8, 0, 5, 10},  // 8 asked, 5 left: the 5, at the end
        {10, 1, 0, 0, 10},   {3, 0, 1, 0, 3},                     // nothing asked: nothing to miss
        {3, -1, 0, 0, 3},    {-1, 2, 0, 0, -1}, {11, 1, 0, 0, 11}, // refused, nothing read
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.n));
        StreamReader reader = {data, 10, c.position};
        unsigned char out[16];
        memset(out, 0xEE, sizeof out);
        EXPECT_EQ(c.result, read_stream_bytes(&reader, c.n, out));
        EXPECT_EQ(c.after, reader.position);
        for (int i = 0; i < c.copied; ++i) EXPECT_EQ(c.position + i, out[i]);
        EXPECT_EQ(0xEE, out[c.copied]);
    }
    StreamReader reader = {data, 10, 0};
    EXPECT_EQ(0, read_stream_bytes(&reader, 1, nullptr));
    EXPECT_EQ(0, read_stream_bytes(nullptr, 1, reader.position == 0 ? &reader : nullptr));
}

namespace {

// The tests' importer: the "file" is scene text already.
Model3D *import_scene_text(int, int size, const void *data, const void *) {
    return read_scene_model(static_cast<const char *>(data), size);
}

const char kModelFile[] =
    "<scene><textures count=\"1\"><texture id=\"0\" size=\"3\">AQID</texture></textures>"
    "<materials count=\"1\"><material id=\"0\"><texture_id>0</texture_id><ambiant>1 1 1</ambiant></material>"
    "</materials><objects count=\"1\"><object id=\"0\"><vertices count=\"3\">0 0 0 1 0 0 0 1 0</vertices>"
    "<triangles count=\"1\">0 1 2</triangles></object></objects></scene>";

int add_model(CoreDocument *document, char *key, int preview_size = 0, const void *preview = nullptr) {
    return add_imported_model_media(document, import_scene_text, "cube.3ds", MEDIA_GROUP_OBJECTS,
                                    (int)strlen(kModelFile), kModelFile, key, preview_size, preview);
}

}  // namespace

// The entry holds the model's scene text under the MD5 of that text, and
// keeps the model it was written from.
TEST(MediaStore, ModelsAreStoredAsTheirSceneText) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char key[MEDIA_KEY_MAX_LENGTH + 1] = "x";
    EXPECT_EQ(0, add_model_media(document, "cube.3ds", MEDIA_GROUP_OBJECTS, 3, "abc", key, 0, nullptr))
        << "not a 3D Studio file";
    EXPECT_STREQ("", key);
    const char preview[] = "PNG";
    ASSERT_EQ(1, add_model(document, key, 3, preview));
    MediaEntry *entry = find_media(document, key);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(MEDIA_MODEL, entry->type);
    EXPECT_STREQ("cube.3ds", entry->file_name);
    char text_key[MD5_KEY_LENGTH + 1];
    ASSERT_EQ(1, compute_md5_key(entry->data, entry->size, text_key));
    EXPECT_STREQ(text_key, key);
    ASSERT_NE(nullptr, entry->model);
    EXPECT_EQ(entry->model, get_media_model(document, key));
    ASSERT_EQ(3, entry->model->preview_size);
    EXPECT_EQ(0, memcmp(preview, entry->model->preview, 3));
    // Reading the stored text gives the same model back, preview included.
    Model3D *read = read_scene_model(entry->data, entry->size);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1u, read->texture_count);
    EXPECT_EQ(3, read->preview_size);
    free_model3d(read);
    // The same file again: one entry, the second model freed (ASan).
    Model3D *kept = entry->model;
    char again[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_EQ(1, add_model(document, again, 3, preview));
    EXPECT_STREQ(key, again);
    EXPECT_EQ(1, count_media(document, 0, 0));
    EXPECT_EQ(kept, find_media(document, key)->model);
    free_document(document);
}

// A picture and a model cannot share a key, whichever way the second comes
// (stored with its key, or a model imported whose scene text is the bytes
// of a picture): the first stays as it is, in its own groups, with its
// bytes and its model, and the second is refused, as the document reader
// drops it, rather than joined into an entry of the other medium.
TEST(MediaStore, APictureAndAModelUnderOneKeyKeepTheFirst) {
    CoreDocument *source = create_document();
    ASSERT_NE(nullptr, source);
    char model_key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_model(source, model_key));
    const MediaEntry *source_entry = find_media(source, model_key);
    ASSERT_NE(nullptr, source_entry);
    const std::string scene(source_entry->data, (size_t)source_entry->size);
    free_document(source);

    enum How { GIVEN_KEY, FROM_BYTES };
    const struct Case {
        int first;   // the type stored first
        How how;     // the other medium comes with the key given, or its bytes' own (a model imported)
    } cases[] = {{MEDIA_IMAGE, GIVEN_KEY}, {MEDIA_MODEL, GIVEN_KEY}, {MEDIA_IMAGE, FROM_BYTES}, {MEDIA_MODEL, FROM_BYTES}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first * 10 + c.how);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        const int first_groups = c.first == MEDIA_IMAGE ? MEDIA_GROUP_IMAGES : MEDIA_GROUP_OBJECTS;
        const int second = c.first == MEDIA_IMAGE ? MEDIA_MODEL : MEDIA_IMAGE;
        char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
        if (c.first == MEDIA_MODEL) {
            ASSERT_EQ(1, add_model(document, key));
        } else {
            ASSERT_EQ(1, store_media(scene.data(), key, document, MEDIA_IMAGE, first_groups, nullptr, "a.png",
                                     (int)scene.size(), nullptr));
        }
        ASSERT_STREQ(model_key, key);
        char second_key[MEDIA_KEY_MAX_LENGTH + 1] = "x";
        MediaEntry *given = reinterpret_cast<MediaEntry *>(1);
        if (c.how == FROM_BYTES && second == MEDIA_MODEL) {
            EXPECT_EQ(0, add_model(document, second_key));
        } else {
            const int second_groups = second == MEDIA_IMAGE ? MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS
                                                            : MEDIA_GROUP_OBJECTS;
            EXPECT_EQ(0, store_media(scene.data(), second_key, document, second, second_groups,
                                     c.how == GIVEN_KEY ? key : nullptr, "other", (int)scene.size(), &given));
            EXPECT_EQ(nullptr, given);
        }
        EXPECT_STREQ("", second_key);
        ASSERT_EQ(1, count_media(document, 0, 0));
        const MediaEntry *entry = find_media(document, key);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(c.first, entry->type);
        EXPECT_EQ(first_groups, entry->groups);
        EXPECT_STREQ(c.first == MEDIA_IMAGE ? "a.png" : "cube.3ds", entry->file_name);
        EXPECT_EQ(scene, std::string(entry->data, (size_t)entry->size));
        EXPECT_EQ(0, count_media(document, second, 0));
        EXPECT_EQ(c.first == MEDIA_MODEL, get_media_model(document, key) != nullptr);
        EXPECT_EQ(c.first == MEDIA_IMAGE, entry->model == nullptr) << "no model kept with a picture";
        free_document(document);
    }
}

// Keys are MD5 digests in lowercase: a key given in uppercase, or in mixed
// case, names the entry of its lowercase form, and a new entry is kept
// under the lowercase form, so that objects, pages and files find it.
TEST(MediaStore, KeysDifferingOnlyInCaseNameOneEntry) {
    const char *lower = "900150983cd24fb0d6963f7d28e17f72";   // the MD5 of "abc"
    const char *upper = "900150983CD24FB0D6963F7D28E17F72";
    const char *mixed = "900150983cD24fB0d6963F7d28e17F72";
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, store_media("abc", key, document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, upper, "a.png", 3, nullptr));
    EXPECT_STREQ(lower, key);
    ASSERT_EQ(1, store_media("abc", key, document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, nullptr, 3, nullptr));
    EXPECT_STREQ(lower, key);
    ASSERT_EQ(1, store_media("abc", key, document, MEDIA_IMAGE, MEDIA_GROUP_OBJECTS, mixed, nullptr, 3, nullptr));
    EXPECT_STREQ(lower, key);
    ASSERT_EQ(1, count_media(document, 0, 0));
    const MediaEntry *entry = find_media(document, lower);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS | MEDIA_GROUP_OBJECTS, entry->groups);
    // The last group released removes the one entry: no second stays behind.
    release_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS | MEDIA_GROUP_OBJECTS, lower);
    EXPECT_EQ(0, count_media(document, 0, 0));

    // Entries stored for joining afterwards are joined by their lowercase key.
    CoreDocument *joined = create_document();
    ASSERT_NE(nullptr, joined);
    for (const char *given : {upper, lower, mixed})
        ASSERT_EQ(1, store_media_unmerged("abc", key, joined, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, given, nullptr, 3));
    ASSERT_EQ(1, merge_media_of_one_key(joined));
    ASSERT_EQ(1, count_media(joined, 0, 0));
    EXPECT_NE(nullptr, find_media(joined, lower));
    free_document(joined);
    free_document(document);
}

// A document read into one that holds media already: a picture the file
// lists under the key of a model the document holds is dropped and counted
// as damaged, the model staying as it was.
TEST(MediaStore, AFileReadBesideAModelKeepsTheModel) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_model(document, key));
    const MediaEntry *model = find_media(document, key);
    ASSERT_NE(nullptr, model);
    const std::string scene(model->data, (size_t)model->size);

    CoreDocument *source = create_document();
    ASSERT_NE(nullptr, source);
    char image_key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_media(source, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "a.png", (int)scene.size(), scene.data(),
                           image_key));
    ASSERT_STREQ(key, image_key);
    int length = 0;
    char *text = nullptr;
    ASSERT_EQ(1, save_document_xml(source, &length, &text, 0, 0, 0));
    free_document(source);
    int error = -1, damaged = -1;
    EXPECT_EQ(1, load_document_xml_report(document, length, text, &error, &damaged));
    release_core_text(text);
    EXPECT_EQ(DOC_READ_OK, error);
    EXPECT_EQ(1, damaged);
    ASSERT_EQ(1, count_media(document, 0, 0));
    const MediaEntry *entry = find_media(document, key);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(MEDIA_MODEL, entry->type);
    EXPECT_EQ(MEDIA_GROUP_OBJECTS, entry->groups);
    EXPECT_STREQ("cube.3ds", entry->file_name);
    EXPECT_NE(nullptr, get_media_model(document, key));
    free_document(document);
}

// The model the document shows is the one it reopens with: the one read back
// from its scene text, whose reals have six decimals. A model too small for
// six decimals to hold its shape is refused, the list unchanged.
TEST(MediaStore, ImportedModelIsTheOneTheDocumentReopensWith) {
    struct Case {
        const char *name;
        const char *vertices;
        int added;
        double x;   // the second vertex's x as shown
    } cases[] = {
        {"more decimals than the text keeps", "0 0 0 1.23456789 0 0 0 1 0", 1, 1.234568},
        {"whole numbers", "0 0 0 2 0 0 0 1 0", 1, 2},
        {"shape below the sixth decimal", "0 0 0 0.0000002 0 0 0 0.0000001 0", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string("<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"3\">") +
                                 c.vertices + "</vertices><triangles count=\"1\">0 1 2</triangles></object></objects></scene>";
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        char key[MEDIA_KEY_MAX_LENGTH + 1] = "x";
        EXPECT_EQ(c.added, add_imported_model_media(document, import_scene_text, "tri.3ds", MEDIA_GROUP_OBJECTS,
                                                    (int)file.size(), file.data(), key, 0, nullptr));
        EXPECT_EQ(c.added, count_media(document, 0, 0));
        if (c.added) {
            const Model3D *shown = get_media_model(document, key);
            ASSERT_NE(nullptr, shown);
            MediaEntry *entry = find_media(document, key);
            Model3D *reopened = read_scene_model(entry->data, entry->size);
            ASSERT_NE(nullptr, reopened);
            EXPECT_EQ(c.x, shown->meshes[0].vertices[3]);
            EXPECT_EQ(reopened->meshes[0].vertices[3], shown->meshes[0].vertices[3]);
            EXPECT_EQ(reopened->xmax, shown->xmax);
            free_model3d(reopened);
        } else {
            EXPECT_STREQ("", key);
        }
        free_document(document);
    }
}

// A model is stored as the text a saved document gives back: reopened, its
// entry holds the same bytes under the same key, the digest of those bytes.
TEST(MediaStore, AnImportedModelReopensByteForByte) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char key[MEDIA_KEY_MAX_LENGTH + 1];
    ASSERT_EQ(1, add_model(document, key));
    const MediaEntry *imported = find_media(document, key);
    ASSERT_NE(nullptr, imported);
    char digest[MD5_KEY_LENGTH + 1];
    ASSERT_EQ(1, compute_md5_key(imported->data, imported->size, digest));
    EXPECT_STREQ(digest, key);
    int length = 0;
    char *text = nullptr;
    ASSERT_EQ(1, save_document_xml(document, &length, &text, 0, 0, 0));
    CoreDocument *reopened = create_document();
    ASSERT_NE(nullptr, reopened);
    ASSERT_EQ(1, load_document_xml(reopened, length, text));
    const MediaEntry *read = find_media(reopened, key);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(std::string(imported->data, imported->size), std::string(read->data, read->size));
    // Saved again, the document is written as it was the first time.
    int again_length = 0;
    char *again = nullptr;
    ASSERT_EQ(1, save_document_xml(reopened, &again_length, &again, 0, 0, 0));
    const std::string first(text, length), second(again, again_length);
    const size_t list = first.find("<cps_medialist"), list_again = second.find("<cps_medialist");
    ASSERT_NE(std::string::npos, list);
    ASSERT_NE(std::string::npos, list_again);
    EXPECT_EQ(first.substr(list, first.find("</cps_medialist>") - list),
              second.substr(list_again, second.find("</cps_medialist>") - list_again));
    release_block(text);
    release_block(again);
    free_document(reopened);
    free_document(document);
}

// A document may hold a model's key with a text that is no model (the file
// was damaged): its objects show the placeholder. Importing the model again
// mends the entry itself, so that the model is still there once the
// document is saved and reopened, not only on the screen until then; the
// document counts as changed, as the mended text is saved with it.
TEST(MediaStore, ImportingAModelAgainMendsItsDamagedEntry) {
    CoreDocument *source = create_document();
    ASSERT_NE(nullptr, source);
    char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_model(source, key));
    const MediaEntry *imported = find_media(source, key);
    ASSERT_NE(nullptr, imported);
    const std::string good(imported->data, imported->size);
    free_document(source);
    const std::string cut = good.substr(0, good.size() / 2);
    std::string bad_index = good;
    const size_t triangles = bad_index.find("0 1 2 ");
    ASSERT_NE(std::string::npos, triangles);
    bad_index.replace(triangles, 6, "0 1 9 ");
    for (const std::string &damaged : {cut, bad_index}) {
        SCOPED_TRACE(damaged);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        char stored[MEDIA_KEY_MAX_LENGTH + 1] = "";
        ASSERT_EQ(1, add_media(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key, "cube.3ds", (int)damaged.size(),
                               damaged.data(), stored));
        ASSERT_STREQ(key, stored);
        EXPECT_EQ(nullptr, get_media_model(document, key)) << "shown as the placeholder";
        mark_document_saved(document);

        char again[MEDIA_KEY_MAX_LENGTH + 1] = "";
        ASSERT_EQ(1, add_model(document, again));
        EXPECT_STREQ(key, again);
        EXPECT_EQ(1, count_media(document, 0, 0));
        EXPECT_EQ(1, is_document_modified(document)) << "closing asks to save the mended model";
        const MediaEntry *entry = find_media(document, key);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(good, std::string(entry->data, entry->size));
        EXPECT_NE(nullptr, get_media_model(document, key));

        int length = 0;
        char *text = nullptr;
        ASSERT_EQ(1, save_document_xml(document, &length, &text, 0, 0, 0));
        CoreDocument *reopened = create_document();
        ASSERT_NE(nullptr, reopened);
        ASSERT_EQ(1, load_document_xml(reopened, length, text));
        EXPECT_NE(nullptr, get_media_model(reopened, key)) << "the model survives saving";
        release_block(text);
        free_document(reopened);
        free_document(document);
    }
}

// A file that lists a key twice, the first copy damaged (a model whose text
// does not read, a picture whose value was cut), shows and keeps the good
// copy: the key names the good text or bytes once read, and again once the
// document is saved and reopened.
TEST(MediaStore, AKeyListedTwiceKeepsItsGoodCopyWhenTheDamagedOneComesFirst) {
    CoreDocument *source = create_document();
    ASSERT_NE(nullptr, source);
    char model_key[MEDIA_KEY_MAX_LENGTH + 1] = "", picture_key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_model(source, model_key));
    const std::string model(find_media(source, model_key)->data, (size_t)find_media(source, model_key)->size);
    const std::string picture = "0123456789";  // written as MDEyMzQ1Njc4OQ==
    ASSERT_EQ(1, add_media(source, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "a.png", (int)picture.size(),
                           picture.data(), picture_key));
    const std::string figure = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">"
                                           "create_freemodel3(1,0,0,2,2,1,\"") +
                               model_key + "\");create_freemedia(2,-5,4,1,1,\"" + picture_key + "\");</de_figure>";
    ASSERT_EQ(1, load_figure_text(source->figure, (int)figure.size(), figure.data()));
    int length = 0;
    char *text = nullptr;
    ASSERT_EQ(1, save_document_xml(source, &length, &text, 0, 0, 0));
    const std::string file(text, (size_t)length);
    release_block(text);
    free_document(source);

    const struct Case {
        const char *name, *tag, *good_part, *damaged_part;
        const char *key;
        int type;
        const std::string &good;
    } cases[] = {
        {"a model with a triangle past its vertices", "model3d", "0 1 2", "0 1 9", model_key, MEDIA_MODEL, model},
        {"a picture cut by a whole group", "image", "MDEyMzQ1Njc4OQ==", "MzQ1Njc4OQ==", picture_key, MEDIA_IMAGE,
         picture},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t start = file.find(std::string("\t<") + c.tag + " group=");
        const size_t end = file.find(std::string("</") + c.tag + ">\n", start);
        ASSERT_NE(std::string::npos, start);
        ASSERT_NE(std::string::npos, end);
        const std::string block = file.substr(start, end + strlen(c.tag) + 4 - start);
        std::string damaged_block = block;
        const size_t part = damaged_block.find(c.good_part);
        ASSERT_NE(std::string::npos, part);
        damaged_block.replace(part, strlen(c.good_part), c.damaged_part);
        const std::string damaged_file = file.substr(0, start) + damaged_block + file.substr(start);

        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ASSERT_EQ(1, load_document_xml(document, (int)damaged_file.size(), damaged_file.data()));
        for (int reopened = 0; reopened < 2; ++reopened) {
            SCOPED_TRACE(reopened ? "saved and reopened" : "as read");
            const MediaEntry *entry = find_media(document, c.key);
            ASSERT_NE(nullptr, entry);
            EXPECT_EQ(c.type, entry->type);
            EXPECT_EQ(c.good, std::string(entry->data, (size_t)entry->size));
            if (c.type == MEDIA_MODEL) {
                EXPECT_NE(nullptr, get_media_model(document, c.key));
            }
            EXPECT_EQ(0, is_document_modified(document)) << "the file holds the good copy itself";
            ASSERT_EQ(1, save_document_xml(document, &length, &text, 0, 0, 0));
            free_document(document);
            document = create_document();
            ASSERT_NE(nullptr, document);
            EXPECT_EQ(1, load_document_xml(document, length, text));
            release_block(text);
        }
        free_document(document);
    }
}

// A model removed from the list is kept aside for an undo; a damaged text of
// its key added since (pasted from a damaged document) does not make the
// undo throw the good one away: the entry brought back shows the model, and
// the document reopens with it.
TEST(MediaStore, AnUndoneRemovalMendsADamagedEntryAddedSince) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_model(document, key));
    const std::string good(find_media(document, key)->data, (size_t)find_media(document, key)->size);
    std::string damaged = good;
    damaged.replace(damaged.find("0 1 2 "), 6, "0 1 9 ");
    FigureObject *object = create_free_model3(document->figure->objects);
    ASSERT_NE(nullptr, object);
    ASSERT_EQ(1, store_model3_file_name(object, key));
    ASSERT_EQ(1, set_object_selected(document->figure, object, 1));
    ASSERT_EQ(1, delete_selection(document));
    release_media(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key);
    ASSERT_EQ(nullptr, find_media(document, key));
    ASSERT_EQ(1, add_media(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key, "damaged.3ds", (int)damaged.size(),
                           damaged.data(), nullptr));
    ASSERT_EQ(nullptr, get_media_model(document, key));

    ASSERT_EQ(1, undo_document(document));
    ASSERT_EQ(0, is_media_unused(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key)) << "the object is back";
    ASSERT_EQ(1, count_media(document, 0, 0));
    const MediaEntry *entry = find_media(document, key);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(good, std::string(entry->data, (size_t)entry->size));
    EXPECT_NE(nullptr, get_media_model(document, key));
    EXPECT_EQ(1, is_document_modified(document));
    free_document(document);
}

// A model that would place an object nothing draws and no click can pick is
// refused: such an object would also keep the model in the list for good.
TEST(MediaStore, AModelWithNothingToDrawIsRefused) {
    const char *head = "<scene><objects count=\"1\"><object id=\"0\">";
    const char *tail = "</object></objects></scene>";
    struct Case {
        const char *name;
        std::string scene;
        int added;
    } cases[] = {
        {"no object at all", "<scene></scene>", 0},
        {"an object without triangles",
         std::string(head) + "<vertices count=\"3\">0 0 0 1 0 0 0 1 0</vertices>" + tail, 0},
        {"triangles on one point", std::string(head) +
             "<vertices count=\"3\">0 0 0 0 0 0 0 0 0</vertices><triangles count=\"2\">0 1 2 0 0 0</triangles>" + tail, 0},
        {"triangles on one line", std::string(head) +
             "<vertices count=\"3\">0 0 0 1 1 1 2 2 2</vertices><triangles count=\"1\">0 1 2</triangles>" + tail, 0},
        {"one flat triangle beside empty ones", std::string(head) +
             "<vertices count=\"3\">0 0 0 1 0 0 0 1 0</vertices><triangles count=\"2\">0 0 0 0 1 2</triangles>" + tail, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Model3D *read = import_scene_text(0, (int)c.scene.size(), c.scene.data(), nullptr);
        ASSERT_NE(nullptr, read) << "a sound scene";
        free_model3d(read);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        char key[MEDIA_KEY_MAX_LENGTH + 1] = "x";
        EXPECT_EQ(c.added, add_imported_model_media(document, import_scene_text, "m.3ds", MEDIA_GROUP_OBJECTS,
                                                    (int)c.scene.size(), c.scene.data(), key, 0, nullptr));
        EXPECT_EQ(c.added, count_media(document, 0, 0));
        if (!c.added) {
            EXPECT_STREQ("", key);
        }
        free_document(document);
    }
}

// Every allocation of an addition may fail: the list stays as it was and
// nothing leaks (checked under ASan), until enough succeed.
TEST(MediaStore, FailedAllocationsLeaveTheListAsItWas) {
    struct Addition {
        const char *name;
        int (*add)(CoreDocument *document, char *key);
    } additions[] = {
        {"first image", [](CoreDocument *d, char *key) { return add_media(d, 1, 1, nullptr, "a.png", 3, "abc", key); }},
        {"model", [](CoreDocument *d, char *key) { return add_model(d, key, 3, "PNG"); }},
        {"second image", [](CoreDocument *d, char *key) { return add_media(d, 1, 4, nullptr, "b.png", 3, "xyz", key); }},
    };
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    for (const Addition &addition : additions) {
        SCOPED_TRACE(addition.name);
        const int before = count_media(document, 0, 0);
        int result = 0;
        long successes = 0;
        for (; successes < 1000 && result != 1; ++successes) {
            char key[MEDIA_KEY_MAX_LENGTH + 1] = "x";
            set_allocation_failure_countdown(successes);
            result = addition.add(document, key);
            set_allocation_failure_countdown(-1);
            if (result != 1) {
                EXPECT_EQ(before, count_media(document, 0, 0)) << successes;
                EXPECT_STREQ("", key);
            }
        }
        EXPECT_EQ(1, result);
        EXPECT_GT(successes, 1) << "at least one allocation was made to fail";
        EXPECT_EQ(before + 1, count_media(document, 0, 0));
    }
    free_document(document);
}

// Mending a damaged model entry with the good text of its key, as stored one
// by one (a paste) or joined after a read (a file listing the key twice),
// either takes the good text whole or, when memory runs out, changes nothing:
// the damaged text, the groups and the list stay as they were.
TEST(MediaStore, AMendThatRunsOutOfMemoryLeavesTheEntryAsItWas) {
    const std::string good = kModelFile;
    std::string damaged = good;
    damaged.replace(damaged.find("0 1 2<"), 5, "0 1 9");
    const char *key = "0123456789abcdef0123456789abcdef";
    for (const bool joined : {false, true}) {
        SCOPED_TRACE(joined ? "joined after a read" : "stored one by one");
        int result = 0;
        long successes = 0;
        for (; successes < 1000 && result != 1; ++successes) {
            CoreDocument *document = create_document();
            ASSERT_NE(nullptr, document);
            ASSERT_EQ(1, store_media_unmerged(damaged.data(), nullptr, document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key,
                                              "damaged.3ds", (int)damaged.size()));
            if (joined) {
                ASSERT_EQ(1, store_media_unmerged(good.data(), nullptr, document, MEDIA_MODEL, MEDIA_GROUP_IMAGES,
                                                  key, nullptr, (int)good.size()));
            }
            set_allocation_failure_countdown(successes);
            if (joined) {
                result = merge_media_of_one_key(document);
            } else {
                result = store_media(good.data(), nullptr, document, MEDIA_MODEL, MEDIA_GROUP_IMAGES, key, nullptr,
                                     (int)good.size(), nullptr);
            }
            set_allocation_failure_countdown(-1);
            const MediaEntry *entry = static_cast<const MediaEntry *>(document->media->items[0]);
            if (result == 1) {
                EXPECT_EQ(1, count_media(document, 0, 0));
                EXPECT_EQ(good, std::string(entry->data, (size_t)entry->size));
                EXPECT_EQ(MEDIA_GROUP_OBJECTS | MEDIA_GROUP_IMAGES, entry->groups);
                EXPECT_STREQ("damaged.3ds", entry->file_name);
                EXPECT_NE(nullptr, get_media_model(document, key));
            } else {
                SCOPED_TRACE(successes);
                EXPECT_EQ(damaged, std::string(entry->data, (size_t)entry->size));
                EXPECT_EQ(MEDIA_GROUP_OBJECTS, entry->groups);
                EXPECT_EQ(joined ? 2 : 1, get_ptr_array_count(document->media));
                EXPECT_EQ(0, is_document_modified(document));
            }
            free_document(document);
        }
        EXPECT_EQ(1, result);
        EXPECT_GT(successes, 1) << "at least one allocation was made to fail";
    }
}

namespace {

struct SelectedMedia {
    CoreDocument *document = create_document();
    FigureObject *free_image = nullptr, *attached = nullptr, *built = nullptr, *unselected = nullptr;
    FigureObject *model = nullptr;
    char image_key[MEDIA_KEY_MAX_LENGTH + 1] = "", model_key[MEDIA_KEY_MAX_LENGTH + 1] = "";

    SelectedMedia() {
        Figure *figure = document->figure;
        ObjectList *list = figure->objects;
        add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, nullptr, 3, "abc", image_key);
        add_model(document, model_key);
        free_image = create_free_media(list);
        FigureObject *point = create_free_point(list, 1, 1);
        attached = create_attached_media(list, point);
        FigureObject *centre = create_free_point(list, 0, 0);
        FigureObject *parents[2] = {free_image, centre};
        built = create_built_media(list, BUILD_MEDIA_BUILT_CENTRAL_SYMETRY, parents, 2);
        unselected = create_free_media(list);
        model = create_free_model3(list);
        for (FigureObject *object : {free_image, attached, built, model}) set_object_selected(figure, object, 1);
    }
    ~SelectedMedia() { free_document(document); }
};

double width_of(FigureObject *image) { return get_media_object_data(image)->width; }

}  // namespace

TEST(MediaStore, ApplyingMediaChangesTheSelectedImagesInOneUndoStep) {
    SelectedMedia m;
    ASSERT_NE(nullptr, m.built);
    CoreDocument *document = m.document;
    // Refused: nothing changes, no undo step.
    struct Refusal {
        const char *name;
        int type;
        const char *key;
        double width, height;
    } refusals[] = {
        {"unknown key", MEDIA_IMAGE, "0123456789abcdef0123456789abcdef", 3, 2},
        {"a model's key as an image", MEDIA_IMAGE, m.model_key, 3, 2},
        {"no key", MEDIA_IMAGE, nullptr, 3, 2},
        {"zero width (an image that did not decode)", MEDIA_IMAGE, m.image_key, 0, 0},
        {"negative height", MEDIA_IMAGE, m.image_key, 3, -2},
        {"not a number", MEDIA_IMAGE, m.image_key, NAN, 2},
        {"infinite", MEDIA_IMAGE, m.image_key, 3, INFINITY},
        {"other type", 3, m.image_key, 3, 2},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(0, apply_media_to_selection(document, r.type, r.key, r.width, r.height, 0));
        EXPECT_EQ(0, width_of(m.free_image));
        EXPECT_FALSE(can_undo(document));
    }
    document->changes = 0;
    EXPECT_EQ(2, apply_media_to_selection(document, MEDIA_IMAGE, m.image_key, 3, 2, 0));
    EXPECT_TRUE(document->changes & CHANGE_CONTENT);
    for (FigureObject *image : {m.free_image, m.attached}) {
        EXPECT_STREQ(m.image_key, get_media_object_data(image)->file_name);
        EXPECT_EQ(3, width_of(image));
        EXPECT_EQ(2, get_media_object_data(image)->height);
    }
    EXPECT_EQ(0, width_of(m.unselected));
    EXPECT_EQ(BUILD_MEDIA_BUILT_CENTRAL_SYMETRY, reinterpret_cast<BuiltMediaData *>(get_media_object_data(m.built))->build_code);
    ASSERT_TRUE(can_undo(document));
    // Nothing left to change: no step.
    EXPECT_EQ(0, apply_media_to_selection(document, MEDIA_IMAGE, m.image_key, 3, 2, 0));
    ASSERT_EQ(1, undo_document(document));
    EXPECT_FALSE(can_undo(document)) << "both images changed in one step";
    // Models take the key, the size and the depth.
    EXPECT_EQ(0, apply_media_to_selection(document, MEDIA_MODEL, m.model_key, 3, 2, NAN));
    EXPECT_EQ(1, apply_media_to_selection(document, MEDIA_MODEL, m.model_key, 3, 2, 1.5));
    // The undo rebuilt the figure: find the model again.
    FigureObject *model = document->figure->objects->first;
    while (model && model->kind != KIND_MODEL3_FREE) model = model->next;
    double scale = 0;
    ASSERT_EQ(1, query_model3_scale(model, &scale));
    EXPECT_EQ(1.5, scale);
}

// A file may list a model among the backgrounds: removing a page or changing
// a page's look, which drop the backgrounds no page shows, must still end,
// and the model stays as the file gave it.
TEST(MediaStore, AModelListedAmongBackgroundsDoesNotStopPageOperations) {
    const char *text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vuv_data><cps_document version=\"1.0.0 (1)\">\n"
        "<cps_properties></cps_properties>\n<![CDATA[\n]]>\n"
        "<cps_medialist format=\"0.3\">\n<model3d group=\"backgrounds\"><md5>0123456789abcdef0123456789abcdef</md5>"
        "<scene>x</scene></model3d>\n</cps_medialist>\n</cps_document></vuv_data>\n";
    const char *key = "0123456789abcdef0123456789abcdef";
    for (int operation = 0; operation < 2; ++operation) {
        SCOPED_TRACE(operation);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ASSERT_EQ(1, load_document_xml(document, (int)strlen(text), text));
        ASSERT_EQ(MEDIA_MODEL, get_media_type(document, key));
        if (operation == 0) {
            EXPECT_EQ(1, remove_current_page(document));
        } else {
            PageAppearance sheet;
            zero_block(sizeof sheet, &sheet);
            init_page_appearances(&sheet, nullptr);
            set_appearance_colour(&sheet, 1, 0, 0, 1);
            EXPECT_EQ(1, set_numbered_page_appearances(document, 1, &sheet, nullptr, 0));
        }
        const MediaEntry *entry = find_media(document, key);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(MEDIA_GROUP_BACKGROUNDS, entry->groups);
        free_document(document);
    }
}

// A macro made from a picture or a model stuck on a point puts it on the page
// each time it is applied: with the objects it was made from deleted, the
// medium is still in use, so the panel cannot remove it and a published
// copy keeps it.
TEST(MediaStore, AMacroThatPlacesAMediumKeepsItInUse) {
    for (const MediaCase &c : kMediaCases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
        ASSERT_EQ(1, add_media(document, c.type, c.groups, nullptr, nullptr, (int)strlen(c.bytes), c.bytes, key));
        ObjectList *list = document->figure->objects;
        FigureObject *point = create_free_point(list, 1, 1);
        ASSERT_NE(nullptr, point);
        FigureObject *shown = c.type == MEDIA_IMAGE ? create_attached_media(list, point)
                                                    : create_attached_model3(list, point);
        ASSERT_NE(nullptr, shown);
        if (c.type == MEDIA_IMAGE)
            get_media_object_data(shown)->file_name = duplicate_text(key);
        else
            ASSERT_EQ(1, store_model3_file_name(shown, key));
        FigureObject *macro = create_macro(list, &point, 1, &shown, 1);
        ASSERT_NE(nullptr, macro);
        ASSERT_EQ(1, set_object_selected(document->figure, shown, 1));
        ASSERT_EQ(1, delete_selection(document));
        int left = 0;
        for (FigureObject *o = list->first; o; o = o->next) left += o != macro;
        ASSERT_EQ(0, left) << "only the macro is left";

        EXPECT_EQ(0, is_media_unused(document, c.type, c.groups, key));
        int length = 0;
        char *xml = nullptr;
        ASSERT_EQ(1, save_document_xml(document, &length, &xml, 0, 0, 1));
        const std::string published(xml, (size_t)length);
        core_free(xml);
        const size_t media = published.find("<cps_medialist");
        ASSERT_NE(std::string::npos, media);
        EXPECT_NE(std::string::npos, published.find(std::string("<md5>") + key + "</md5>", media));
        free_document(document);
    }
}

// A file that lists its pictures without groups puts them all in the images
// list, a page's sheet picture too: no object shows it, yet the page does, so
// the panel cannot remove it and a published copy keeps it. Listed among the
// backgrounds as well, the images list may let it go, the page keeping it.
TEST(MediaStore, APageThatShowsAPictureListedOnlyAmongImagesKeepsItInUse) {
    const std::string good = read_source_file("tests/data/documents/good_document.rida");
    const char *key = "b2a6ee242ba78b9c13f95b37d498efd7";
    const struct Case {
        const char *name, *group;
        int groups, unused;
    } cases[] = {
        {"without groups", "<image>", MEDIA_GROUP_IMAGES, 0},
        {"among the backgrounds too", "<image group=\"images,backgrounds\">",
         MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = good;
        const std::string listed = "<image group=\"images,backgrounds\">";
        const size_t at = text.find(listed);
        ASSERT_NE(std::string::npos, at);
        text.replace(at, listed.size(), c.group);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ASSERT_EQ(1, load_document_xml(document, (int)text.size(), text.data()));
        const MediaEntry *entry = find_media(document, key);
        ASSERT_NE(nullptr, entry);
        ASSERT_EQ(c.groups, entry->groups);
        EXPECT_EQ(c.unused, is_media_unused(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key));
        int length = 0;
        char *xml = nullptr;
        ASSERT_EQ(1, save_document_xml(document, &length, &xml, 0, 0, 1));
        const std::string published(xml, (size_t)length);
        core_free(xml);
        EXPECT_NE(std::string::npos, published.find(std::string("\t\t<md5>") + key + "</md5>")) << "published";
        if (c.unused) release_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key);
        EXPECT_NE(nullptr, find_media(document, key));
        free_document(document);
    }
}

// Pictures chosen as a page's background, the look undone and redone: the
// document lists each picture once among the backgrounds at every step.
TEST(MediaStore, BackgroundListedOnceThroughUndoAndRedoOfTheLook) {
    struct Case {
        const char *name;
        bool second_picture;   // a second look replaces the first picture
        bool both_layers;      // the sheet and the background show it
        bool all_pages;        // on two pages
    } cases[] = {{"one picture", false, false, false},
                 {"replaced by another", true, false, false},
                 {"sheet and background", false, true, false},
                 {"all pages", false, false, true},
                 {"replaced on all pages, both layers", true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        if (c.all_pages) {
            ASSERT_EQ(1, insert_page(document));
        }
        reset_document_undo(document);
        auto listed = [document] { return count_media(document, 0, MEDIA_GROUP_BACKGROUNDS); };
        auto check = [&](const char *when) {
            SCOPED_TRACE(when);
            std::set<std::string> keys;
            for (int i = 0; i < count_media(document, 0, 0); ++i) keys.insert(get_media_key(document, 0, 0, i));
            EXPECT_EQ(int(keys.size()), count_media(document, 0, 0)) << "a key listed twice";
            char *text = nullptr;
            int length = 0;
            ASSERT_EQ(1, save_document_xml(document, &length, &text, 0, 0, 0));
            const std::string saved(text, (size_t)length);
            release_block(text);
            for (const std::string &key : keys) {
                int times = 0;
                // Counted in the stored media list (the pages name it too).
                const size_t list = saved.find("<cps_medialist");
                for (size_t at = saved.find("<md5>" + key, list); list != std::string::npos && at != std::string::npos;
                     at = saved.find("<md5>" + key, at + 1))
                    ++times;
                EXPECT_EQ(1, times) << "stored " << times << " times";
            }
        };
        int steps = 0;
        for (const char *bytes : {"abc", "defg"}) {
            if (bytes[0] == 'd' && !c.second_picture) break;
            char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
            ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, "sky.png",
                                   (int)strlen(bytes), bytes, key));
            PageAppearance sheet, background;
            init_page_appearances(&sheet, &background);
            sheet.image_key = key;
            background.image_key = c.both_layers ? key : nullptr;
            ASSERT_EQ(1, set_numbered_page_appearances(document, 1, &sheet, &background, c.all_pages ? 1 : 0));
            ++steps;
            check("set");
            EXPECT_EQ(1, listed());
        }
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            for (int i = 0; i < steps; ++i) {
                ASSERT_EQ(1, undo_document(document));
                check("undo");
            }
            EXPECT_EQ(0, listed());
            for (int i = 0; i < steps; ++i) {
                ASSERT_EQ(1, redo_document(document));
                check("redo");
            }
            EXPECT_EQ(1, listed());
        }
        free_document(document);
    }
}

// A picture chosen in the open page dialog, an undo meanwhile (which drops
// the backgrounds no page shows), then OK: the page shows the picture and
// the document lists it.
TEST(MediaStore, BackgroundChosenBeforeAnUndoStaysWithTheLookGivenAfter) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    PageAppearance sheet, background;
    init_page_appearances(&sheet, &background);
    ASSERT_EQ(1, set_appearance_colour(&sheet, 1, 0, 0, 1));
    ASSERT_EQ(1, set_numbered_page_appearances(document, 1, &sheet, nullptr, 0));
    char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, "sky.png", 3, "abc", key));
    ASSERT_EQ(1, undo_document(document));
    sheet.image_key = key;
    ASSERT_EQ(1, set_numbered_page_appearances(document, 1, &sheet, nullptr, 0));
    const MediaEntry *entry = find_media(document, key);
    ASSERT_NE(nullptr, entry) << "the picture the page shows is in the document";
    EXPECT_EQ(MEDIA_GROUP_BACKGROUNDS, entry->groups);
    PageAppearance shown, unused;
    ASSERT_EQ(1, get_page_appearances(document, &shown, &unused));
    EXPECT_STREQ(key, shown.image_key);
    release_block(shown.image_key);
    release_block(unused.image_key);
    free_document(document);
}

// Entries read in bulk are stored without a search and joined by key at the
// end: the list is then the one storing them one by one gives, in the same
// order, each entry with the groups of all its copies and the first file
// name given, and the copies' memory freed.
TEST(MediaStore, EntriesJoinedAfterwardsAreThoseStoredOneByOne) {
    const struct Store {
        int type, groups;
        const char *bytes, *file_name;
    } stores[] = {
        {MEDIA_IMAGE, MEDIA_GROUP_IMAGES, "abc", nullptr},
        {MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, "xyz", "x.png"},
        {MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, "abc", "a.png"},
        {MEDIA_MODEL, MEDIA_GROUP_OBJECTS, "<scene/>", nullptr},
        {MEDIA_IMAGE, MEDIA_GROUP_IMAGES, "abc", "later.png"},
        {MEDIA_IMAGE, MEDIA_GROUP_IMAGES, "xyz", "y.png"},
        {MEDIA_IMAGE, MEDIA_GROUP_OBJECTS, "123", ""},
    };
    CoreDocument *one_by_one = create_document(), *joined = create_document();
    ASSERT_NE(nullptr, one_by_one);
    ASSERT_NE(nullptr, joined);
    for (const Store &s : stores) {
        char key[MEDIA_KEY_MAX_LENGTH + 1] = "", unmerged_key[MEDIA_KEY_MAX_LENGTH + 1] = "";
        const int length = (int)strlen(s.bytes);
        ASSERT_EQ(1, store_media(s.bytes, key, one_by_one, s.type, s.groups, nullptr, s.file_name, length, nullptr));
        ASSERT_EQ(1, store_media_unmerged(s.bytes, unmerged_key, joined, s.type, s.groups, nullptr, s.file_name,
                                          length));
        EXPECT_STREQ(key, unmerged_key);
    }
    ASSERT_EQ(7, get_ptr_array_count(joined->media));
    ASSERT_EQ(1, merge_media_of_one_key(joined));
    ASSERT_EQ(4, get_ptr_array_count(one_by_one->media));
    ASSERT_EQ(4, get_ptr_array_count(joined->media));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const MediaEntry *a = static_cast<const MediaEntry *>(one_by_one->media->items[i]);
        const MediaEntry *b = static_cast<const MediaEntry *>(joined->media->items[i]);
        EXPECT_STREQ(a->key, b->key);
        EXPECT_EQ(a->type, b->type);
        EXPECT_EQ(a->groups, b->groups);
        EXPECT_EQ(std::string(a->file_name ? a->file_name : "-"), std::string(b->file_name ? b->file_name : "-"));
        EXPECT_EQ(std::string(a->data, (size_t)a->size), std::string(b->data, (size_t)b->size));
    }
    free_document(one_by_one);
    free_document(joined);
}

// Entries of one key but of the other medium are not joined: the first of
// the key stays with its own groups and name, each later one of the other
// type is dropped and counted, and a later one of the first's type joins it.
TEST(MediaStore, JoiningDropsAnEntryOfTheOtherMediumUnderTheSameKey) {
    const char *key = "0123456789abcdef0123456789abcdef";
    const struct Store {
        int type, groups;
        const char *bytes, *file_name;
    } stores[] = {
        {MEDIA_IMAGE, MEDIA_GROUP_IMAGES, "abc", nullptr},
        {MEDIA_MODEL, MEDIA_GROUP_OBJECTS, "<scene/>", "m.3ds"},
        {MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, "abc", "a.png"},
        {MEDIA_MODEL, MEDIA_GROUP_OBJECTS, "<scene/>", nullptr},
    };
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    for (const Store &s : stores)
        ASSERT_EQ(1, store_media_unmerged(s.bytes, nullptr, document, s.type, s.groups, key, s.file_name,
                                          (int)strlen(s.bytes)));
    int dropped = -1;
    ASSERT_EQ(1, merge_media_of_one_key(document, &dropped));
    EXPECT_EQ(2, dropped);
    ASSERT_EQ(1, get_ptr_array_count(document->media));
    const MediaEntry *entry = find_media(document, key);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(MEDIA_IMAGE, entry->type);
    EXPECT_EQ(MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS, entry->groups);
    EXPECT_STREQ("a.png", entry->file_name);
    EXPECT_EQ("abc", std::string(entry->data, (size_t)entry->size));
    free_document(document);
}

// The pictures a file names by keys no entry holds are counted once each when
// a page or an object (an image, an icon button, an image inside a macro)
// shows them, as asking key by key tells, in one walk of the objects.
TEST(MediaStore, MissingPicturesShownAreCountedOnceAsKeyByKey) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char held[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, nullptr, 3, "abc", held));
    const std::string by_page(32, '1'), by_image(32, '2'), by_icon(32, '3'), by_command(32, '4'),
        by_macro(32, '5'), by_nothing(32, '6'), by_model(32, '7');
    Page *page = static_cast<Page *>(get_ptr_array_item(document->pages, 0));
    ASSERT_NE(nullptr, page);
    page->background.image_key = duplicate_text(by_page.c_str());
    ObjectList *list = document->figure->objects;
    FigureObject *image = create_free_media(list);
    ASSERT_NE(nullptr, image);
    get_media_object_data(image)->file_name = duplicate_text(by_image.c_str());
    FigureObject *held_image = create_free_media(list);
    ASSERT_NE(nullptr, held_image);
    get_media_object_data(held_image)->file_name = duplicate_text(held);
    FigureObject *button = create_icon_button(list);
    ASSERT_NE(nullptr, button);
    ASSERT_EQ(1, store_button_icon_name(button, by_icon.c_str()));
    get_button_data(button)->command = duplicate_text(by_command.c_str());
    FigureObject *model = create_free_model3(list);
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(1, store_model3_file_name(model, by_model.c_str()));
    FigureObject *point = create_free_point(list, 1, 1);
    FigureObject *inner = create_attached_media(list, point);
    ASSERT_NE(nullptr, inner);
    get_media_object_data(inner)->file_name = duplicate_text(by_macro.c_str());
    FigureObject *macro = create_macro(list, &point, 1, &inner, 1);
    ASSERT_NE(nullptr, macro);
    ASSERT_EQ(1, set_object_selected(document->figure, inner, 1));
    ASSERT_EQ(1, delete_selection(document));

    const std::vector<std::string> keys = {by_page, by_image, held, by_icon, by_command, by_image, by_macro,
                                           by_nothing, by_model, by_page};
    int key_by_key = 0;
    std::set<std::string> asked;
    for (const std::string &key : keys)
        if (asked.insert(key).second && !find_media(document, key.c_str()))
            key_by_key += !is_media_unused(document, MEDIA_IMAGE, 0, key.c_str()) ||
                          is_image_shown_by_a_page(document, key.c_str());
    EXPECT_EQ(5, key_by_key) << "page, image, icon, command, macro";
    std::vector<const char *> texts;
    for (const std::string &key : keys) texts.push_back(key.c_str());
    EXPECT_EQ(key_by_key, count_missing_shown_images(document, texts.data(), (int)texts.size()));
    free_document(document);
}

// A picture that both an image object and the page's look show (a file
// lists it in both groups): the object deleted and the picture taken out of
// the images list, then the look changed. Undoing all of it brings the
// object back, and its picture must stay in the document: undoing the look
// drops the background, not the picture the object shows.
TEST(MediaStore, UndoneObjectKeepsAPictureItSharesWithAnUndoneLook) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES | MEDIA_GROUP_BACKGROUNDS, nullptr, "sky.png", 3,
                           "abc", key));
    FigureObject *object = create_free_media(document->figure->objects);
    ASSERT_NE(nullptr, object);
    get_media_object_data(object)->file_name = duplicate_text(key);
    reset_document_undo(document);

    PageAppearance sheet, background;
    init_page_appearances(&sheet, &background);
    sheet.image_key = key;
    ASSERT_EQ(1, set_numbered_page_appearances(document, 1, &sheet, nullptr, 0));
    ASSERT_EQ(1, set_object_selected(document->figure, object, 1));
    ASSERT_EQ(1, delete_selection(document));
    ASSERT_EQ(1, is_media_unused(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key));
    release_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key);
    sheet.image_key = nullptr;
    ASSERT_EQ(1, set_numbered_page_appearances(document, 1, &sheet, nullptr, 0));
    ASSERT_EQ(nullptr, find_media(document, key));

    for (int step = 3; step > 0; --step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(1, undo_document(document));
        if (step <= 2) {
            EXPECT_EQ(0, is_media_unused(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key)) << "the object is back";
            const MediaEntry *entry = find_media(document, key);
            ASSERT_NE(nullptr, entry) << "and so is its picture";
            EXPECT_NE(0, entry->groups & MEDIA_GROUP_IMAGES) << "listed among the images";
        }
    }
    free_document(document);
}

// A file may list a picture among the backgrounds alone while an image
// object shows it too: the page's look given another picture, the picture
// stays with the object, listed among the images.
TEST(MediaStore, APictureListedAsABackgroundAloneStaysWithTheObjectShowingIt) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, "sky.png", 3, "abc", key));
    FigureObject *object = create_free_media(document->figure->objects);
    ASSERT_NE(nullptr, object);
    get_media_object_data(object)->file_name = duplicate_text(key);
    PageAppearance sheet, background;
    init_page_appearances(&sheet, &background);
    sheet.image_key = key;
    ASSERT_EQ(1, set_numbered_page_appearances(document, 1, &sheet, nullptr, 0));
    reset_document_undo(document);

    sheet.image_key = nullptr;
    ASSERT_EQ(1, set_numbered_page_appearances(document, 1, &sheet, nullptr, 0));
    const MediaEntry *entry = find_media(document, key);
    ASSERT_NE(nullptr, entry) << "the object still shows it";
    EXPECT_EQ(MEDIA_GROUP_IMAGES, entry->groups);
    EXPECT_EQ(0, is_media_unused(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key));
    free_document(document);
}

// A model is drawn and hit-tested on every frame and pointer move: a stored
// text that is no model must not be read again each time, while a text that
// could not be read for lack of memory gets its model once memory is back.
TEST(MediaStore, ATextThatIsNoModelIsReadOnceAndALackOfMemoryIsTriedAgain) {
    const std::string plain = "<scene>\n<version>1.0</version>\n<objects count=\"1\">\n<object id=\"0\">\n"
                              "<vertices count=\"3\">0 0 0 1 0 0 0 1 0</vertices>\n"
                              "<triangles count=\"1\">0 1 2</triangles>\n</object>\n</objects>\n</scene>\n";
    const std::string damaged[] = {
        "<scene>\n<version>1.0</version>\n<objects count=\"1\">\n<object id=\"0\">\n"
        "<vertices count=\"3\">0 0 0 1 0 0 0 1 0</vertices>\n"
        "<triangles count=\"1\">0 1 7</triangles>\n</object>\n</objects>\n</scene>\n",  // index out of range
        plain.substr(0, plain.size() / 2),                                              // cut short
        "not a scene at all",
    };
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    for (const std::string &text : damaged) {
        SCOPED_TRACE(text);
        char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
        ASSERT_EQ(1, add_media(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, "m.scene", int(text.size()),
                               text.data(), key));
        EXPECT_EQ(nullptr, get_media_model(document, key));
        // Every allocation fails now: reading the text again would show.
        const unsigned long failures = count_allocation_failures();
        set_allocation_failure_countdown(0);
        for (int use = 0; use < 3; ++use) EXPECT_EQ(nullptr, get_media_model(document, key));
        set_allocation_failure_countdown(-1);
        EXPECT_EQ(failures, count_allocation_failures()) << "the refused text was read again";
    }
    char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
    ASSERT_EQ(1, add_media(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, "m.scene", int(plain.size()),
                           plain.data(), key));
    set_allocation_failure_countdown(0);
    EXPECT_EQ(nullptr, get_media_model(document, key));
    set_allocation_failure_countdown(-1);
    const Model3D *model = get_media_model(document, key);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(1u, model->mesh_count);
    EXPECT_EQ(model, get_media_model(document, key));
    free_document(document);
}
