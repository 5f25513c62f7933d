// The document's media store (see media_store.h).
#include "core/document/media_store.h"

#include "core/document/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/md5.h"
#include "core/geometry/model3_objects.h"
#include "core/model/figure.h"
#include "core/model/object_record.h"
#include "core/objects/media_payloads.h"
#include "core/objects/text_payloads.h"
#include "core/model/core_memory.h"
#include "core/render/model3d.h"

#include <string.h>

static const int MEDIA_LIST_CAPACITY = 16;

MediaEntry *new_media_entry(void) { return static_cast<MediaEntry *>(allocate_zeroed(sizeof(MediaEntry))); }

void free_media_entry(MediaEntry *entry) {
    if (!entry) return;
    release_block(entry->file_name);
    release_block(entry->data);
    free_model3d(entry->model);
    release_block(entry);
}

static int find_media_index(CoreDocument *document, const char *key) {
    if (!document || !key) return -1;
    for (int i = 0; i < get_ptr_array_count(document->media); ++i)
        if (strcmp(static_cast<MediaEntry *>(document->media->items[i])->key, key) == 0) return i;
    return -1;
}

MediaEntry *find_media(CoreDocument *document, const char *key) {
    int index = find_media_index(document, key);
    return index < 0 ? nullptr : static_cast<MediaEntry *>(document->media->items[index]);
}

static MediaEntry *make_entry(int type, int groups, const char *key, const char *file_name, int length,
                              const void *bytes) {
    MediaEntry *entry = new_media_entry();
    if (!entry) return nullptr;
    entry->type = type;
    entry->groups = groups;
    strcpy(entry->key, key);
    entry->data = static_cast<char *>(allocate_copy(bytes, (size_t)length));
    entry->size = length;
    if (file_name && *file_name) entry->file_name = duplicate_string(file_name);
    if (!entry->data || (file_name && *file_name && !entry->file_name)) {
        free_media_entry(entry);
        return nullptr;
    }
    return entry;
}

int store_media(const void *bytes, char *out_key, CoreDocument *document, int type, int groups,
                const char *key, const char *file_name, int length, MediaEntry **out_entry) {
    if (out_entry) *out_entry = nullptr;
    if (out_key) out_key[0] = '\0';
    if (!document || !bytes || length < 1) return 0;
    char computed[MD5_KEY_LENGTH + 1];
    if (key && *key) {
        if (strlen(key) > MEDIA_KEY_MAX_LENGTH) return 0;
    } else {
        compute_md5_key(bytes, length, computed);
        key = computed;
    }

    MediaEntry *entry = find_media(document, key);
    if (entry) {
        entry->groups |= groups;
        if (!entry->file_name && file_name && *file_name) entry->file_name = duplicate_string(file_name);
    } else {
        const int list_was_missing = document->media == nullptr;
        if (list_was_missing && !(document->media = create_ptr_array(MEDIA_LIST_CAPACITY))) return 0;
        entry = make_entry(type, groups, key, file_name, length, bytes);
        if (!entry || append_ptr_array(document->media, entry) != 0) {
            free_media_entry(entry);
            if (list_was_missing) {
                free_ptr_array(document->media);
                document->media = nullptr;
            }
            return 0;
        }
    }
    if (out_entry) *out_entry = entry;
    if (out_key) strcpy(out_key, entry->key);
    return 1;
}

int add_media(CoreDocument *document, int type, int groups, const char *key, const char *file_name,
              int length, const void *bytes, char *out_key) {
    return store_media(bytes, out_key, document, type, groups, key, file_name, length, nullptr);
}

int get_media_data(CoreDocument *document, const char *key, int *out_size, const char **out_bytes) {
    if (out_size) *out_size = 0;
    if (out_bytes) *out_bytes = nullptr;
    MediaEntry *entry = find_media(document, key);
    if (!entry || !out_size || !out_bytes) return 0;
    *out_size = entry->size;
    *out_bytes = entry->data;
    return 1;
}

Model3D *get_media_model(CoreDocument *document, const char *key) {
    MediaEntry *entry = find_media(document, key);
    if (!entry || entry->type != MEDIA_MODEL) return nullptr;
    if (!entry->model) entry->model = read_scene_model(entry->data, entry->size);
    return entry->model;
}

void release_media(CoreDocument *document, int type, int groups, const char *key) {
    int index = find_media_index(document, key);
    if (index < 0) return;
    MediaEntry *entry = static_cast<MediaEntry *>(document->media->items[index]);
    if (entry->type != type) return;
    entry->groups &= ~groups;
    if (entry->groups != 0) return;
    remove_ptr_array_at(index, document->media);
    free_media_entry(entry);
}

int free_document_media(CoreDocument *document) {
    if (!document) return 0;
    while (get_ptr_array_count(document->media) > 0)
        free_media_entry(static_cast<MediaEntry *>(pop_back_ptr_array(document->media)));
    free_ptr_array(document->media);
    document->media = nullptr;
    return 1;
}

static int names_key(const char *text, const char *key) { return text && strcmp(text, key) == 0; }

static int object_uses_media(FigureObject *object, int type, const char *key) {
    if (type == MEDIA_IMAGE) {
        const MediaData *media = get_media_object_data(object);
        if (media && names_key(media->file_name, key)) return 1;
        const ButtonData *button = get_button_data(object);
        return button && (names_key(button->icon_name, key) || (button->icon_name && names_key(button->command, key)));
    }
    const Model3Data *model = get_model3_data(object);
    return model && names_key(model->media_key, key);
}

int is_media_unused(CoreDocument *document, int type, int groups, const char *key) {
    if (!document || !key) return 0;
    if (groups != 0 && !(groups & (MEDIA_GROUP_IMAGES | MEDIA_GROUP_OBJECTS))) return 0;
    if (type == 0) {
        const MediaEntry *entry = find_media(document, key);
        type = entry ? entry->type : 0;
    }
    if (type != MEDIA_IMAGE && type != MEDIA_MODEL) return 0;
    if (!document->figure || !document->figure->objects) return 1;
    for (FigureObject *object = document->figure->objects->first; object; object = object->next)
        if (object_uses_media(object, type, key)) return 0;
    return 1;
}
