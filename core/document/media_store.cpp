// The document's media store (see media_store.h).
#include "core/document/media_store.h"

#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/base/md5.h"
#include "core/document/model_import.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/geometry/model3_objects.h"
#include "core/model/figure.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/tool_state_queries.h"
#include "core/base/object_kinds.h"
#include "core/model/object_properties.h"
#include "core/base/object_record.h"
#include "core/base/tool_records.h"
#include "core/model/object_state.h"
#include "core/objects/macro_instances.h"
#include "core/objects/macro_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/text_payloads.h"
#include "core/base/core_memory.h"
#include "core/document/model3d.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

static const int MEDIA_LIST_CAPACITY = 16;

MediaEntry *new_media_entry(void) { return static_cast<MediaEntry *>(alloc_zeroed_block(sizeof(MediaEntry))); }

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

// Keys name entries in files and in objects: 32 hexadecimal digits, nothing
// longer than the key field, nothing a file could not hold.
static int is_media_key_text(const char *key) {
    int n = 0;
    for (; key[n]; ++n) {
        const char c = key[n];
        if (n >= MEDIA_KEY_MAX_LENGTH) return 0;
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return 0;
    }
    return n == MEDIA_KEY_MAX_LENGTH;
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
    if (file_name && *file_name) entry->file_name = duplicate_text(file_name);
    if (!entry->data || (file_name && *file_name && !entry->file_name)) {
        free_media_entry(entry);
        return nullptr;
    }
    return entry;
}

// Whether the entry holds exactly these bytes.
static int holds_text(const MediaEntry *entry, const void *bytes, int length) {
    return entry->size == length && memcmp(entry->data, bytes, (size_t)length) == 0;
}

// Reads a model entry's text into its model once: a text that is no model
// is marked so. 0 when memory ran out, the entry then read again next time.
static int build_entry_model(MediaEntry *entry) {
    if (entry->model || entry->model_refused) return 1;
    const unsigned long failures = count_allocation_failures();
    entry->model = read_scene_model(entry->data, entry->size);
    if (entry->model) return 1;
    if (count_allocation_failures() != failures) return 0;
    entry->model_refused = 1;
    return 1;
}

// A model entry whose text is no model (read from a damaged file) takes other
// text of its key that reads as one: shown mended, the entry would otherwise
// save the damage back. A text that reads stays. 1 when the entry took the
// text, 0 when it stays as it was, -1 when memory ran out (it stays too).
static int mend_model_text(MediaEntry *entry, const void *bytes, int length) {
    if (entry->type != MEDIA_MODEL || holds_text(entry, bytes, length)) return 0;
    if (!build_entry_model(entry)) return -1;
    if (entry->model) return 0;
    const unsigned long failures = count_allocation_failures();
    Model3D *model = read_scene_model(static_cast<const char *>(bytes), length);
    if (!model) return count_allocation_failures() != failures ? -1 : 0;
    char *text = static_cast<char *>(allocate_copy(bytes, (size_t)length));
    if (!text) {
        free_model3d(model);
        return -1;
    }
    release_block(entry->data);
    entry->data = text;
    entry->size = length;
    entry->model = model;
    entry->model_refused = 0;
    return 1;
}

static int store_media_entry(const void *bytes, char *out_key, CoreDocument *document, int type, int groups,
                             const char *key, const char *file_name, int length, MediaEntry **out_entry,
                             int merge) {
    if (out_entry) *out_entry = nullptr;
    if (out_key) out_key[0] = '\0';
    if (!document || !bytes || length < 1) return 0;
    char computed[MD5_KEY_LENGTH + 1];
    if (key && *key) {
        if (!is_media_key_text(key)) return 0;
        // Keys are digests in lowercase: one given in another case names the
        // same entry, as the document reader takes it.
        key = lowercase_media_key(strcpy(computed, key));
    } else {
        compute_md5_key(bytes, length, computed);
        key = computed;
    }

    MediaEntry *entry = merge ? find_media(document, key) : nullptr;
    // A picture and a model cannot share a key: joined, the entry would be
    // offered in the other medium's list and what names the later one would
    // find the wrong medium. The first stays as it is, as the reader keeps it.
    if (entry && entry->type != type) return 0;
    if (entry) {
        const int mended = mend_model_text(entry, bytes, length);
        if (mended < 0) return 0;
        if (mended) {
            // No undo step holds the list: closing must ask to save the mend.
            document->settings_modified = 1;
            document->changes |= CHANGE_MEDIA;
        }
        entry->groups |= groups;
        if (!entry->file_name && file_name && *file_name) entry->file_name = duplicate_text(file_name);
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

int store_media(const void *bytes, char *out_key, CoreDocument *document, int type, int groups,
                const char *key, const char *file_name, int length, MediaEntry **out_entry) {
    return store_media_entry(bytes, out_key, document, type, groups, key, file_name, length, out_entry, 1);
}

int store_media_unmerged(const void *bytes, char *out_key, CoreDocument *document, int type, int groups,
                         const char *key, const char *file_name, int length) {
    return store_media_entry(bytes, out_key, document, type, groups, key, file_name, length, nullptr, 0);
}

namespace {

// A key and the place of the entry or text that holds it.
struct KeyPlace {
    const char *key;
    int place;
};

int compare_key_places(const void *a, const void *b) {
    const KeyPlace *x = static_cast<const KeyPlace *>(a), *y = static_cast<const KeyPlace *>(b);
    const int by_key = strcmp(x->key, y->key);
    return by_key != 0 ? by_key : (x->place > y->place) - (x->place < y->place);
}

// The keys with their places, sorted by key then place; none without memory.
// key_at(i) gives the key at place i.
template <typename KeyAt> KeyPlace *sort_keys(int count, KeyAt key_at) {
    KeyPlace *sorted = static_cast<KeyPlace *>(allocate_block(sizeof(KeyPlace) * (size_t)(count > 0 ? count : 1)));
    if (!sorted) return nullptr;
    for (int i = 0; i < count; ++i) sorted[i] = KeyPlace{key_at(i), i};
    qsort(sorted, (size_t)count, sizeof(KeyPlace), compare_key_places);
    return sorted;
}

// The keys of the document's media entries, sorted as sort_keys sorts them.
KeyPlace *sort_media_keys(const PtrArray *media) {
    return sort_keys(get_ptr_array_count(media),
                     [media](int i) { return static_cast<const MediaEntry *>(media->items[i])->key; });
}

int find_sorted_key(const KeyPlace *sorted, int count, const char *key) {
    const KeyPlace wanted = {key, -1};
    const KeyPlace *low = sorted, *high = sorted + count;
    // The first place of the key, if any.
    while (low < high) {
        const KeyPlace *middle = low + (high - low) / 2;
        if (compare_key_places(middle, &wanted) < 0) low = middle + 1;
        else high = middle;
    }
    return low < sorted + count && strcmp(low->key, key) == 0 ? (int)(low - sorted) : -1;
}

} // namespace

int merge_media_of_one_key(CoreDocument *document, int *out_dropped) {
    if (out_dropped) *out_dropped = 0;
    if (!document) return 0;
    PtrArray *media = document->media;
    const int count = get_ptr_array_count(media);
    if (count < 2) return 1;
    KeyPlace *sorted = sort_media_keys(media);
    if (!sorted) return 0;
    // A first model entry whose text is no model (a damaged copy) gives way
    // to the first later text of its key that reads: the texts are read
    // before anything is joined, so that a lack of memory changes nothing.
    for (int run = 0, next = 1; run < count; run = next++) {
        MediaEntry *first = static_cast<MediaEntry *>(media->items[sorted[run].place]);
        for (; next < count && strcmp(sorted[next].key, sorted[run].key) == 0; ++next) {
            MediaEntry *later = static_cast<MediaEntry *>(media->items[sorted[next].place]);
            if (first->type != MEDIA_MODEL || later->type != MEDIA_MODEL || first->model ||
                holds_text(later, first->data, first->size))
                continue;
            if (!build_entry_model(first) || (!first->model && !build_entry_model(later))) {
                release_block(sorted);
                return 0;
            }
            if (first->model || later->model) break;
        }
        while (next < count && strcmp(sorted[next].key, sorted[run].key) == 0) ++next;
    }
    // Each later entry of a key joins the first, as store_media joins it.
    for (int run = 0; run < count;) {
        MediaEntry *first = static_cast<MediaEntry *>(media->items[sorted[run].place]);
        int next = run + 1;
        for (; next < count && strcmp(sorted[next].key, sorted[run].key) == 0; ++next) {
            MediaEntry *later = static_cast<MediaEntry *>(media->items[sorted[next].place]);
            // A picture and a model cannot share a key: joined, the entry's
            // groups would offer one medium as the other and the objects
            // naming the later one would find the wrong medium. The first
            // stays as it is; the later one is dropped and counted.
            if (later->type != first->type) {
                if (out_dropped) ++*out_dropped;
            } else {
                first->groups |= later->groups;
                // The good text found above takes the damaged one's place;
                // the damaged one leaves with the later entry.
                if (!first->model && first->model_refused && later->model) {
                    MediaEntry held = *first;
                    first->data = later->data;
                    first->size = later->size;
                    first->model = later->model;
                    first->model_refused = 0;
                    later->data = held.data;
                    later->size = held.size;
                    later->model = nullptr;
                }
            }
            if (later->type == first->type && !first->file_name && later->file_name) {
                first->file_name = later->file_name;
                later->file_name = nullptr;
            }
            free_media_entry(later);
            media->items[sorted[next].place] = nullptr;
        }
        run = next;
    }
    release_block(sorted);
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (media->items[i]) media->items[kept++] = media->items[i];
    media->count = kept;
    return 1;
}

int add_media(CoreDocument *document, int type, int groups, const char *key, const char *file_name,
              int length, const void *bytes, char *out_key) {
    return store_media(bytes, out_key, document, type, groups, key, file_name, length, nullptr);
}

static double largest_extent(const Model3D *model) {
    double dx = 0, dy = 0, dz = 0;
    get_model3d_extent(model, &dx, &dy, &dz);
    return dx > dy ? (dx > dz ? dx : dz) : (dy > dz ? dy : dz);
}

int add_imported_model_media(CoreDocument *document, ModelImporter importer, const char *file_name, int groups,
                             int size, const void *bytes, char *out_key, int preview_size, const void *preview) {
    if (out_key) out_key[0] = '\0';
    if (!document || !importer || !bytes || size < 1) return 0;
    Model3D *model = importer(preview_size, size, bytes, preview);
    // Refused before its text is written: a file of empty objects costs the
    // import about twenty times its size, and the text and its reading more.
    if (model && !model3d_has_area(model)) {
        free_model3d(model);
        model = nullptr;
    }
    if (!model) return 0;
    if (!model->preview && preview && preview_size > 0) {
        model->preview = static_cast<unsigned char *>(allocate_copy(preview, (size_t)preview_size));
        if (!model->preview) {
            free_model3d(model);
            return 0;
        }
        model->preview_size = preview_size;
    }
    TextBuffer text = {0, 0, nullptr};
    MediaEntry *entry = nullptr;
    // The document keeps the text, with reals to six decimals, and reopens
    // with it: the model shown and sized from now on is the one read back, so
    // that the page does not change on reopening. A model too small for the
    // text to hold its shape is refused rather than kept as a point.
    Model3D *kept = write_scene_model(&text, model) == 1 ? read_scene_model(text.data, text.length) : nullptr;
    // A saved document gives the scene back from its start tag through its
    // end tag: the line break after it is not kept, so that a reopened entry
    // holds the same bytes as its key's.
    while (text.length > 0 && (text.data[text.length - 1] == '\n' || text.data[text.length - 1] == '\r'))
        text.data[--text.length] = '\0';
    if (kept && !model3d_has_area(kept)) {
        free_model3d(kept);
        kept = nullptr;
    }
    if (kept && largest_extent(model) > 0 && !(largest_extent(kept) > 0)) {
        free_model3d(kept);
        kept = nullptr;
    }
    free_model3d(model);
    // The key is that of the text, computed by the store, which mends an
    // entry of the key whose text is no model (a damaged file).
    const int stored = kept && store_media(text.data, out_key, document, MEDIA_MODEL, groups, nullptr, file_name,
                                           text.length, &entry) == 1;
    free_text_buffer(&text);
    if (stored && !entry->model) entry->model = kept;
    else free_model3d(kept);
    return stored ? 1 : 0;
}

int add_model_media(CoreDocument *document, const char *file_name, int groups, int size, const void *bytes,
                    char *out_key, int preview_size, const void *preview) {
    return add_imported_model_media(document, import_3ds_model, file_name, groups, size, bytes, out_key,
                                    preview_size, preview);
}

static int entry_matches(const MediaEntry *entry, int type, int groups) {
    return (type == 0 || entry->type == type) && (groups == 0 || (entry->groups & groups));
}

int count_media(CoreDocument *document, int type, int groups) {
    if (!document) return 0;
    int count = 0;
    for (int i = 0; i < get_ptr_array_count(document->media); ++i)
        count += entry_matches(static_cast<MediaEntry *>(document->media->items[i]), type, groups);
    return count;
}

const char *get_media_key(CoreDocument *document, int type, int groups, int index) {
    if (!document || index < 0) return nullptr;
    for (int i = 0; i < get_ptr_array_count(document->media); ++i) {
        MediaEntry *entry = static_cast<MediaEntry *>(document->media->items[i]);
        if (entry_matches(entry, type, groups) && index-- == 0) return entry->key;
    }
    return nullptr;
}

const char *get_media_name(CoreDocument *document, const char *key) {
    MediaEntry *entry = find_media(document, key);
    return entry ? entry->file_name : nullptr;
}

int get_media_type(CoreDocument *document, const char *key) {
    MediaEntry *entry = find_media(document, key);
    return entry ? entry->type : 0;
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
    // A text that is no model is read once, not on every frame and pointer
    // move (only a good text of its key replaces it). Running out of memory
    // is no verdict on the text, and the next use tries again.
    build_entry_model(entry);
    return entry->model;
}

// Clears the group bits of the entry of that type and key; the entry, out of
// the list, when it is left in no group (none otherwise).
static MediaEntry *take_released_media(CoreDocument *document, int type, int groups, const char *key) {
    const int index = find_media_index(document, key);
    if (index < 0) return nullptr;
    MediaEntry *entry = static_cast<MediaEntry *>(document->media->items[index]);
    if (entry->type != type) return nullptr;
    entry->groups &= ~groups;
    if (entry->groups != 0) return nullptr;
    remove_ptr_array_at(index, document->media);
    return entry;
}

static int find_set_aside_index(CoreDocument *document, const char *key) {
    for (int i = 0; i < get_ptr_array_count(document->set_aside_media); ++i)
        if (strcmp(static_cast<MediaEntry *>(document->set_aside_media->items[i])->key, key) == 0) return i;
    return -1;
}

// An entry that left the list is kept for an undo or a redo that brings back
// what shows it; one entry per key is enough.
static void set_media_aside(CoreDocument *document, MediaEntry *entry) {
    if (!entry) return;
    if (find_set_aside_index(document, entry->key) >= 0 ||
        (!document->set_aside_media && !(document->set_aside_media = create_ptr_array(MEDIA_LIST_CAPACITY))) ||
        append_ptr_array(document->set_aside_media, entry) != 0)
        free_media_entry(entry);
}

void release_media(CoreDocument *document, int type, int groups, const char *key) {
    set_media_aside(document, take_released_media(document, type, groups, key));
}

static int is_media_shown_by_an_object(CoreDocument *document, int type, const char *key);

void release_background_media(CoreDocument *document, const char *key) {
    // A file may list a picture among the backgrounds alone that an image
    // object shows as well: it stays for the object, among the images.
    MediaEntry *entry = find_media(document, key);
    if (entry && entry->type == MEDIA_IMAGE && entry->groups == MEDIA_GROUP_BACKGROUNDS &&
        is_media_shown_by_an_object(document, MEDIA_IMAGE, key)) {
        entry->groups = MEDIA_GROUP_IMAGES;
        document->changes |= CHANGE_MEDIA;
        return;
    }
    set_media_aside(document, take_released_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, key));
}

// Puts the entry set aside at index back into the media list, in the given
// groups; 0 when memory runs out, and it stays aside.
static int return_set_aside_media(CoreDocument *document, int index, int groups) {
    if (!document->media && !(document->media = create_ptr_array(MEDIA_LIST_CAPACITY))) return 0;
    MediaEntry *entry = static_cast<MediaEntry *>(document->set_aside_media->items[index]);
    if (append_ptr_array(document->media, entry) != 0) return 0;
    remove_ptr_array_at(index, document->set_aside_media);
    entry->groups = groups;
    return 1;
}

int restore_background_media(CoreDocument *document, const char *key) {
    if (!document || !key || !*key) return 0;
    MediaEntry *entry = find_media(document, key);
    if (entry) {
        if (entry->type != MEDIA_IMAGE || (entry->groups & MEDIA_GROUP_BACKGROUNDS)) return 0;
        entry->groups |= MEDIA_GROUP_BACKGROUNDS;
        return 1;
    }
    const int index = find_set_aside_index(document, key);
    return index >= 0 && return_set_aside_media(document, index, MEDIA_GROUP_BACKGROUNDS);
}

int free_document_media(CoreDocument *document) {
    if (!document) return 0;
    PtrArray **lists[2] = {&document->media, &document->set_aside_media};
    for (PtrArray **list : lists) {
        while (get_ptr_array_count(*list) > 0) free_media_entry(static_cast<MediaEntry *>(pop_back_ptr_array(*list)));
        free_ptr_array(*list);
        *list = nullptr;
    }
    return 1;
}

static int names_key(const char *text, const char *key) { return text && strcmp(text, key) == 0; }

// The keys the object names for media of the type: its picture and, with an
// icon, an icon button's icon and command for images; its model for models.
static int keys_named_by(FigureObject *object, int type, const char *keys[3]) {
    int n = 0;
    if (type == MEDIA_IMAGE) {
        const MediaData *media = get_media_object_data(object);
        if (media && media->file_name) keys[n++] = media->file_name;
        const ButtonData *button = get_button_data(object);
        if (button && button->icon_name) {
            keys[n++] = button->icon_name;
            if (button->command) keys[n++] = button->command;
        }
        return n;
    }
    const Model3Data *model = get_model3_data(object);
    if (model && model->media_key) keys[n++] = model->media_key;
    return n;
}

static int object_uses_media(FigureObject *object, int type, const char *key) {
    const char *keys[3];
    const int n = keys_named_by(object, type, keys);
    for (int i = 0; i < n; ++i)
        if (names_key(keys[i], key)) return 1;
    return 0;
}

// A macro's construction puts its images and models on the page each time it
// is applied: the medium must stay in the document with the macro, even when
// the objects it was made from are gone.
static int macro_uses_media(FigureObject *macro, int type, const char *key, int depth) {
    const MacroData *data = macro->kind == KIND_MACRO ? get_macro_data(macro) : nullptr;
    if (!data || !data->objects || depth > MACRO_MAX_NESTING) return 0;
    for (FigureObject *object = data->objects->first; object; object = object->next)
        if (object_uses_media(object, type, key) || macro_uses_media(object, type, key, depth + 1)) return 1;
    return 0;
}

namespace {

// The sorted keys asked about, with whether each is still to be counted.
struct MissingImages {
    const KeyPlace *keys;
    int key_count;
    char *uncounted;
    int count;
};

void count_shown_key(MissingImages *missing, const char *key) {
    const int at = key ? find_sorted_key(missing->keys, missing->key_count, key) : -1;
    if (at < 0 || !missing->uncounted[at]) return;
    missing->uncounted[at] = 0;
    ++missing->count;
}

void count_shown_keys(MissingImages *missing, FigureObject *object, int depth) {
    const char *keys[3];
    const int n = keys_named_by(object, MEDIA_IMAGE, keys);
    for (int i = 0; i < n; ++i) count_shown_key(missing, keys[i]);
    const MacroData *data = object->kind == KIND_MACRO ? get_macro_data(object) : nullptr;
    if (!data || !data->objects || depth > MACRO_MAX_NESTING) return;
    for (FigureObject *inner = data->objects->first; inner; inner = inner->next)
        count_shown_keys(missing, inner, depth + 1);
}

} // namespace

int count_missing_shown_images(CoreDocument *document, const char *const *keys, int key_count) {
    if (!document || !keys || key_count < 1) return 0;
    KeyPlace *sorted = sort_keys(key_count, [keys](int i) { return keys[i]; });
    char *uncounted = static_cast<char *>(allocate_block((size_t)key_count));
    const int media_count = get_ptr_array_count(document->media);
    KeyPlace *held_sorted = sort_media_keys(document->media);
    if (!sorted || !uncounted || !held_sorted) {
        release_block(sorted);
        release_block(uncounted);
        release_block(held_sorted);
        return -1;
    }
    // A key asked twice counts once; one an entry holds is not missing.
    for (int i = 0; i < key_count; ++i)
        uncounted[i] = (i == 0 || strcmp(sorted[i].key, sorted[i - 1].key) != 0) &&
                       find_sorted_key(held_sorted, media_count, sorted[i].key) < 0;
    release_block(held_sorted);
    MissingImages missing = {sorted, key_count, uncounted, 0};
    for (int i = 0; i < get_ptr_array_count(document->pages); ++i) {
        const Page *page = static_cast<const Page *>(document->pages->items[i]);
        count_shown_key(&missing, page->sheet.image_key);
        count_shown_key(&missing, page->background.image_key);
    }
    Figure *figure = document->figure;
    const int tool_in_progress = figure && figure->objects && is_tool_in_progress(figure);
    for (FigureObject *object = figure && figure->objects ? figure->objects->first : nullptr; object;
         object = object->next)
        if (!(tool_in_progress && is_tool_made(object))) count_shown_keys(&missing, object, 1);
    release_block(sorted);
    release_block(uncounted);
    return missing.count;
}

char *lowercase_media_key(char *key) {
    if (!key || !is_media_key_text(key)) return key;
    for (char *c = key; *c; ++c)
        if (*c >= 'A' && *c <= 'F') *c = (char)(*c - 'A' + 'a');
    return key;
}

static void lowercase_keys_named_by(FigureObject *object, int depth) {
    MediaData *media = get_media_object_data(object);
    if (media) lowercase_media_key(media->file_name);
    ButtonData *button = get_button_data(object);
    if (button && button->icon_name) {
        lowercase_media_key(button->icon_name);
        lowercase_media_key(button->command);
    }
    Model3Data *model = get_model3_data(object);
    if (model) lowercase_media_key(model->media_key);
    const MacroData *data = object->kind == KIND_MACRO ? get_macro_data(object) : nullptr;
    if (!data || !data->objects || depth > MACRO_MAX_NESTING) return;
    for (FigureObject *inner = data->objects->first; inner; inner = inner->next)
        lowercase_keys_named_by(inner, depth + 1);
}

void lowercase_named_media_keys(CoreDocument *document) {
    if (!document || !document->figure || !document->figure->objects) return;
    // Without media no key names anything: a large figure read is not walked
    // once more for nothing.
    if (get_ptr_array_count(document->media) == 0) return;
    for (FigureObject *object = document->figure->objects->first; object; object = object->next)
        lowercase_keys_named_by(object, 1);
}

int is_image_shown_by_a_page(CoreDocument *document, const char *key) {
    if (!document || !key) return 0;
    for (int i = 0; i < get_ptr_array_count(document->pages); ++i) {
        const Page *page = static_cast<const Page *>(document->pages->items[i]);
        if (names_key(page->sheet.image_key, key) || names_key(page->background.image_key, key)) return 1;
    }
    return 0;
}

// The media tool shows its held picture on the image or icon button under
// the pointer and keeps that object's own picture aside until the pointer
// moves on or the tool ends: that picture is still the object's.
static int is_held_aside_by_tool(const Figure *figure, int type, const char *key) {
    const ToolState *state = figure->tool_state;
    if (!state || !state->pending_media_file) return 0;
    const int family = type == MEDIA_MODEL ? TOOL_FAMILY_MODEL3 : TOOL_FAMILY_MEDIA;
    return state->family == family && names_key(state->pending_media_file, key);
}

// Whether an object on any page, or a macro's construction, names the key
// for media of the type.
static int is_media_shown_by_an_object(CoreDocument *document, int type, const char *key) {
    if (!document->figure || !document->figure->objects) return 0;
    if (is_held_aside_by_tool(document->figure, type, key)) return 1;
    // What a tool shows while it works (the armed media tool's item under the
    // pointer) is not the page's yet, as for saving.
    const int tool_in_progress = is_tool_in_progress(document->figure);
    for (FigureObject *object = document->figure->objects->first; object; object = object->next) {
        if (tool_in_progress && is_tool_made(object)) continue;
        if (object_uses_media(object, type, key) || macro_uses_media(object, type, key, 1)) return 1;
    }
    return 0;
}

int is_media_unused(CoreDocument *document, int type, int groups, const char *key) {
    if (!document || !key) return 0;
    if (groups != 0 && !(groups & (MEDIA_GROUP_IMAGES | MEDIA_GROUP_OBJECTS))) return 0;
    const MediaEntry *entry = find_media(document, key);
    if (type == 0) type = entry ? entry->type : 0;
    if (type != MEDIA_IMAGE && type != MEDIA_MODEL) return 0;
    // A file that lists its pictures without groups puts a page's picture in
    // the images list alone: releasing it there, or leaving it out of a
    // published copy, would take it from the page.
    if (type == MEDIA_IMAGE && entry && entry->type == MEDIA_IMAGE && !(entry->groups & MEDIA_GROUP_BACKGROUNDS) &&
        is_image_shown_by_a_page(document, key))
        return 0;
    return !is_media_shown_by_an_object(document, type, key);
}

int restore_object_media(CoreDocument *document) {
    if (!document || !document->figure || !document->figure->objects) return 0;
    int restored = 0;
    // An entry that came back as a page's background alone (its list group
    // released while no object showed it) is listed again for the object
    // brought back, or the next change of the look would take it away.
    for (int i = 0; i < get_ptr_array_count(document->media); ++i) {
        MediaEntry *entry = static_cast<MediaEntry *>(document->media->items[i]);
        const int groups = entry->type == MEDIA_MODEL ? MEDIA_GROUP_OBJECTS : MEDIA_GROUP_IMAGES;
        if ((entry->type != MEDIA_IMAGE && entry->type != MEDIA_MODEL) || (entry->groups & groups) ||
            !is_media_shown_by_an_object(document, entry->type, entry->key))
            continue;
        entry->groups |= groups;
        restored = 1;
    }
    for (int i = 0; i < get_ptr_array_count(document->set_aside_media);) {
        MediaEntry *entry = static_cast<MediaEntry *>(document->set_aside_media->items[i]);
        // The same bytes added again since (a library item clicked anew)
        // are in the list already: the entry set aside is not needed, but
        // for its text when the key's text added since is a damaged model.
        if (MediaEntry *held = find_media(document, entry->key)) {
            const int mended = held->type == entry->type ? mend_model_text(held, entry->data, entry->size) : 0;
            if (mended < 0) {
                ++i;
                continue;
            }
            if (mended) {
                document->settings_modified = 1;
                restored = 1;
            }
            remove_ptr_array_at(i, document->set_aside_media);
            free_media_entry(entry);
            continue;
        }
        const int groups = entry->type == MEDIA_MODEL ? MEDIA_GROUP_OBJECTS : MEDIA_GROUP_IMAGES;
        if (!is_media_unused(document, entry->type, groups, entry->key) &&
            return_set_aside_media(document, i, groups)) {
            restored = 1;
            continue;
        }
        ++i;
    }
    if (restored) document->changes |= CHANGE_MEDIA;
    return restored;
}

// ---------------------------------------------------------------------------
// Giving a medium to the selection.

static int replace_key(char **held, const char *key) {
    char *copy = duplicate_text(key);
    if (!copy) return 0;
    release_block(*held);
    *held = copy;
    return 1;
}

static int is_size_above_zero(double value) { return isfinite(value) && value > 0; }

// The object's key and size when it is a free or attached object of the
// media type and they differ from the given ones; 0 otherwise.
static int needs_media(Figure *figure, FigureObject *object, int type, const char *key, double width,
                       double height, double depth, ObjectProperties *record) {
    const int image = type == MEDIA_IMAGE;
    const int kind = object->kind;
    if (image ? kind != KIND_MEDIA_FREE && kind != KIND_MEDIA_ATTACHED
              : kind != KIND_MODEL3_FREE && kind != KIND_MODEL3_ATTACHED)
        return 0;
    record->request_mask = image ? PROPERTY_IMAGE : PROPERTY_MODEL3;
    if (get_object_properties(figure, object, record) != 1) return 0;
    if (image)
        return !names_key(record->media_key, key) || record->media_width != width || record->media_height != height;
    return !names_key(record->model_key, key) || record->model_width != width || record->model_height != height ||
           record->model_scale != depth;
}

int apply_media_to_selection(CoreDocument *document, int type, const char *key, double width, double height,
                             double depth) {
    if (!document || !key || !document->figure || !document->figure->objects) return 0;
    if (type != MEDIA_IMAGE && type != MEDIA_MODEL) return 0;
    if (get_media_type(document, key) != type) return 0;
    if (!is_size_above_zero(width) || !is_size_above_zero(height)) return 0;
    if (type == MEDIA_MODEL && !(isfinite(depth) && depth >= 0)) return 0;
    Figure *figure = document->figure;
    ObjectProperties record;
    zero_block(sizeof record, &record);
    int changed = 0;
    int opened = 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        if (!is_object_selected(figure, object) ||
            !needs_media(figure, object, type, key, width, height, depth, &record))
            continue;
        if (!opened) opened = begin_undo_point(document, type == MEDIA_IMAGE ? 1 : 0) == 1;
        if (type == MEDIA_IMAGE) {
            if (!replace_key(&record.media_key, key)) continue;
            record.media_width = width;
            record.media_height = height;
            record.media_apply_size = 1;
        } else {
            if (!replace_key(&record.model_key, key)) continue;
            record.model_width = width;
            record.model_height = height;
            record.model_scale = depth;
            record.model_apply_size = 1;
        }
        if (set_object_properties(figure, &record, object) == 1) ++changed;
    }
    free_object_properties_strings(&record);
    if (opened) commit_undo_point(document);
    if (changed > 0) document->changes |= CHANGE_CONTENT;
    return changed;
}

// ---------------------------------------------------------------------------
// The importer's byte reader.

int read_stream_bytes(StreamReader *reader, int n, void *destination) {
    if (!reader || !destination || n < 0 || !reader->data || reader->size < 0 || reader->position < 0 ||
        reader->position > reader->size)
        return 0;
    const int left = reader->size - reader->position;
    const int count = n <= left ? n : left;
    memcpy(destination, reader->data + reader->position, (size_t)count);
    reader->position += count;
    return count == n ? 1 : 0;
}
