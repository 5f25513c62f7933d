#include "core/document/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/geometry/model3_objects.h"
#include "core/model/builders.h"
#include "core/model/core_memory.h"
#include "core/model/figure.h"
#include "core/objects/media_payloads.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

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
    EXPECT_EQ(nullptr, document->media);
    ASSERT_EQ(1, add_media(document, MEDIA_MODEL, 2, "given", nullptr, 1, "a", key));
    EXPECT_STREQ("given", key);
    EXPECT_EQ(nullptr, get_media_model(document, "given")) << "no scene text reads yet";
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
            get_media_object_data(image)->file_name = duplicate_string(image_key);
            ASSERT_EQ(1, store_model3_file_name(model, model_key));
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pass ? " (used)" : " (unused)"));
            EXPECT_EQ(pass ? c.after : c.before, is_media_unused(document, c.type, c.groups, c.key));
        }
    }
    free_document(document);
}
