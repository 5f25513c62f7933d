// The application record: its string tables, the version numbers and the
// clipboard between documents (see core_application.h).
#include "core/document/core_application.h"

#include "core/base/core_arrays.h"
#include "core/document/built_in_models.h"
#include "core/document/core_document.h"
#include "core/document/figure_text_writer.h"
#include "core/document/media_store.h"
#include "core/document/string_tables.h"
#include "core/document/tool_table.h"
#include "core/document/view_text.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/geometry/model3_objects.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/object_state.h"
#include "core/model/object_properties.h"
#include "core/objects/macro_instances.h"
#include "core/objects/macro_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_format_texts.h"

#include <string.h>

static const int RESOURCE_TABLE_CAPACITY = 256;
static const int UI_TABLE_CAPACITY = 1024;
static const int RESOURCE_GROUPS = STRING_GROUP_BITMAP | STRING_GROUP_INT;
static const double PASTE_OFFSET = 0.5;             // cm, a second paste where the copy came from
static const double DEFAULT_BUTTON_ICON_SIZE = 48;  // pixels

// ObjectClass values whose objects bring media into the clipboard.
static const int CLASS_ICON_BUTTON = 43;
static const int CLASS_MEDIA_FIRST = 65, CLASS_MEDIA_LAST = 67;
static const int CLASS_MODEL_FIRST = 75, CLASS_MODEL_LAST = 77;

// The keys of the number-format texts, in NumberFormatText order.
static const char *const NUMBER_FORMAT_KEYS[NUMBER_FORMAT_TEXT_COUNT] = {
    "decimal_separator",      "thousand_separator",   "number_value_indeterminate",
    "number_value_infinite",  "number_value_big_scalar", "boolean_value_true",
    "boolean_value_false"};

static CoreApplication *g_application;
static int g_version[4];

CoreApplication *create_core_application(void) {
    CoreApplication *application = static_cast<CoreApplication *>(alloc_zeroed_block(sizeof(CoreApplication)));
    if (!application) return nullptr;
    application->resource_strings = create_string_table(nullptr, RESOURCE_TABLE_CAPACITY);
    if (application->resource_strings)
        application->ui_strings = create_string_table(application->resource_strings, UI_TABLE_CAPACITY);
    if (!application->ui_strings) {
        free_string_table(&application->resource_strings);
        release_block(application);
        return nullptr;
    }
    application->clip_source.layer_id = -1;
    return application;
}

static void free_clipboard_media(ClipboardMedia *media) {
    if (!media) return;
    release_block(media->file_name);
    release_block(media->data);
    release_block(media);
}

static void free_clipboard_media_list(PtrArray *list) {
    while (get_ptr_array_count(list) > 0) free_clipboard_media(static_cast<ClipboardMedia *>(pop_back_ptr_array(list)));
    free_ptr_array(list);
}

static void clear_clipboard(CoreApplication *application) {
    release_block(application->clip_text);
    application->clip_text = nullptr;
    application->clip_text_length = 0;
    release_block(application->clip_source.document_uid);
    application->clip_source.document_uid = nullptr;
    application->clip_source.layer_id = -1;
    free_clipboard_media_list(application->clip_media);
    application->clip_media = nullptr;
}

int free_core_application(CoreApplication *application) {
    if (!application) return 0;
    // The next document must not take a freed table as its fallback.
    if (g_application == application) g_application = nullptr;
    free_string_table(&application->ui_strings);
    free_string_table(&application->resource_strings);
    clear_clipboard(application);
    zero_block(sizeof *application, application);
    release_block(application);
    free_default_toolbar_layouts();
    free_built_in_models();
    return 1;
}

CoreApplication *set_core_application(CoreApplication *application) {
    g_application = application;
    return application;
}

CoreApplication *get_core_application(void) { return g_application; }

StringTable *get_application_ui_strings(CoreApplication *application) {
    return application ? application->ui_strings : nullptr;
}

void set_application_version(int major, int minor, int revision, int build) {
    g_version[0] = major;
    g_version[1] = minor;
    g_version[2] = revision;
    g_version[3] = build;
}

void get_application_version(int *out_major, int *out_minor, int *out_revision, int *out_build) {
    int *outs[4] = {out_major, out_minor, out_revision, out_build};
    for (int i = 0; i < 4; ++i)
        if (outs[i]) *outs[i] = g_version[i];
}

int load_resource_strings(CoreApplication *application, const char *xml, int length) {
    if (!application) return 0;
    clear_string_table(application->resource_strings);
    return load_string_table(application->resource_strings, xml, length, RESOURCE_GROUPS) == STRING_TABLE_LOADED;
}

int load_ui_strings(CoreApplication *application, const char *xml, int length) {
    if (!application) return 0;
    clear_string_table(application->ui_strings);
    int loaded = load_string_table(application->ui_strings, xml, length, STRING_GROUP_STRING) == STRING_TABLE_LOADED;
    const char *texts[NUMBER_FORMAT_TEXT_COUNT];
    for (int i = 0; i < NUMBER_FORMAT_TEXT_COUNT; ++i)
        texts[i] = lookup_string(application->ui_strings, NUMBER_FORMAT_KEYS[i]);
    set_number_format_texts(texts);
    return loaded;
}

int get_default_button_icon_size(CoreApplication *application, double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    if (!application || !out_width || !out_height) return 0;
    *out_width = DEFAULT_BUTTON_ICON_SIZE;
    *out_height = DEFAULT_BUTTON_ICON_SIZE;
    return 1;
}

// ---------------------------------------------------------------------------
// Clipboard.

int is_clipboard_empty(CoreApplication *application) {
    return !application || !application->clip_text ? 1 : 0;
}

static int active_layer_or_none(Figure *figure) {
    int id = 0;
    return get_figure_active_layer(figure, &id) ? id : -1;
}

static int has_clipboard_media(const PtrArray *list, const char *key) {
    for (int i = 0; i < get_ptr_array_count(list); ++i)
        if (strcmp(static_cast<const ClipboardMedia *>(list->items[i])->key, key) == 0) return 1;
    return 0;
}

// Appends a copy of the document's media entry of the key (unless the list
// already holds one); a key without an entry of the type is skipped. 0 when
// memory runs out.
static int copy_media_for_clipboard(PtrArray **list, CoreDocument *document, int type, int groups,
                                    const char *key) {
    if (*list && has_clipboard_media(*list, key)) return 1;
    const MediaEntry *entry = find_media(document, key);
    // An image naming a model's key (or a model a picture's) shows a missing
    // medium: copied as its own type, the other medium's bytes would take the
    // key in the target from the object that does show them.
    if (!entry || entry->type != (type == CLIP_MEDIA_IMAGE ? MEDIA_IMAGE : MEDIA_MODEL)) return 1;
    if (!*list && !(*list = create_ptr_array(4))) return 0;
    ClipboardMedia *media = static_cast<ClipboardMedia *>(alloc_zeroed_block(sizeof(ClipboardMedia)));
    if (!media) return 0;
    media->type = type;
    media->groups = groups;
    strcpy(media->key, entry->key);
    media->size = entry->size;
    media->data = static_cast<char *>(allocate_copy(entry->data, (size_t)entry->size));
    if (entry->file_name) media->file_name = duplicate_text(entry->file_name);
    if (!media->data || (entry->file_name && !media->file_name) || append_ptr_array(*list, media) != 0) {
        free_clipboard_media(media);
        return 0;
    }
    return 1;
}

// Adds a copy of the medium an object of the class shows under the key (none
// for other objects); releases the key. 0 when memory ran out.
static int copy_used_media(CoreDocument *document, int object_class, char *key, PtrArray **out_list) {
    int ok = 1;
    if (key && *key) {
        if (object_class == CLASS_ICON_BUTTON || (object_class >= CLASS_MEDIA_FIRST && object_class <= CLASS_MEDIA_LAST))
            ok = copy_media_for_clipboard(out_list, document, CLIP_MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key);
        else if (object_class >= CLASS_MODEL_FIRST && object_class <= CLASS_MODEL_LAST)
            ok = copy_media_for_clipboard(out_list, document, CLIP_MEDIA_MODEL, MEDIA_GROUP_OBJECTS, key);
    }
    release_core_text(key);
    return ok;
}

// A macro the copy holds is pasted with it and puts its pictures and models
// on the page wherever it is applied next: its media go too.
static int copy_macro_media(CoreDocument *document, FigureObject *macro, PtrArray **out_list, int depth) {
    const MacroData *data = macro->kind == KIND_MACRO ? get_macro_data(macro) : nullptr;
    if (!data || !data->objects || depth > MACRO_MAX_NESTING) return 1;
    for (FigureObject *object = data->objects->first; object; object = object->next) {
        const MediaData *image = get_media_object_data(object);
        const Model3Data *model = get_model3_data(object);
        if (image && image->file_name && *image->file_name &&
            !copy_media_for_clipboard(out_list, document, CLIP_MEDIA_IMAGE, MEDIA_GROUP_IMAGES, image->file_name))
            return 0;
        if (model && model->media_key && *model->media_key &&
            !copy_media_for_clipboard(out_list, document, CLIP_MEDIA_MODEL, MEDIA_GROUP_OBJECTS, model->media_key))
            return 0;
        if (!copy_macro_media(document, object, out_list, depth + 1)) return 0;
    }
    return 1;
}

// What a copy takes: the chosen objects, as the copy's text takes them.
static int is_selected(FigureObject *object, void *) { return is_copied_as_chosen(object); }
static const ObjectFilter kSelectedObjects = {is_selected, nullptr};

struct NeededWalk {
    CoreDocument *document;
    PtrArray **list;
    PointerSet seen;
};

// The unselected objects the copy's text holds for the object (a container's
// tokens, a group's members), and theirs in turn, give their media too.
static int copy_needed_media(NeededWalk *walk, FigureObject *object, int written_free) {
    FigureObject *needed = nullptr;
    for (int i = 0; (needed = get_written_prerequisite(object, written_free, i)) != nullptr; ++i) {
        if (needed->flags & STATE_SELECTED) continue;
        const int added = pointer_set_insert(&walk->seen, needed);
        if (added == 0) continue;
        int object_class = 0;
        char *key = nullptr;
        if (added < 0 || !read_object_media_use(walk->document->figure, needed, &object_class, &key) ||
            !copy_used_media(walk->document, object_class, key, walk->list) ||
            !copy_macro_media(walk->document, needed, walk->list, 1) ||
            !copy_needed_media(walk, needed, is_written_free_in_copy(needed, &kSelectedObjects)))
            return 0;
    }
    return 1;
}

// Copies of the media that the selected objects use, and those of the
// parents the copy holds with them. 0 when an object could not be read or
// memory ran out.
static int collect_selection_media(CoreDocument *document, PtrArray **out_list) {
    Figure *figure = document->figure;
    fill_selection_set_with_selected(figure);
    // Not only the selection set: it leaves out the hidden objects, which the
    // copy's text holds all the same (select all takes them).
    for (FigureObject *object = figure->objects ? figure->objects->first : nullptr; object; object = object->next) {
        if (!(object->flags & STATE_SELECTED)) continue;
        int object_class = 0;
        char *key = nullptr;
        if (!read_object_media_use(figure, object, &object_class, &key) ||
            !copy_used_media(document, object_class, key, out_list))
            return 0;
    }
    NeededWalk walk = {document, out_list, {nullptr, 0, 0}};
    int ok = 1;
    for (FigureObject *object = figure->objects ? figure->objects->first : nullptr; object && ok; object = object->next)
        if (object->flags & STATE_SELECTED)
            ok = copy_macro_media(document, object, out_list, 1) &&
                 copy_needed_media(&walk, object, is_written_free_in_copy(object, &kSelectedObjects));
    free_pointer_set(&walk.seen);
    return ok;
}

int copy_selection_to_clipboard(CoreApplication *application, CoreDocument *document) {
    if (!application || !document || !document->figure) return 0;
    // The new content is built aside; the clipboard changes only when all of
    // it is there, so a failed copy keeps what the user copied before.
    char *text = nullptr;
    int length = 0;
    if (copy_figure_selection(document->figure, &text, &length) != 1 || !text) {
        release_core_text(text);
        return 0;
    }
    char *uid = nullptr;
    PtrArray *media = nullptr;
    if ((document->uid && !(uid = duplicate_text(document->uid))) ||
        !collect_selection_media(document, &media)) {
        release_core_text(text);
        release_block(uid);
        free_clipboard_media_list(media);
        return 0;
    }
    clear_clipboard(application);
    application->clip_text = text;
    application->clip_text_length = length;
    application->clip_source.document_uid = uid;
    application->clip_source.layer_id = active_layer_or_none(document->figure);
    application->clip_media = media;
    // The linked paste of this figure now goes with this clipboard; any other
    // figure's recorded number is no longer what the clipboard holds.
    ++application->clip_serial;
    if (document->figure->reference_paste.source_id)
        document->figure->reference_paste.clipboard_serial = application->clip_serial;
    return 1;
}

int holds_linked_paste_source(CoreApplication *application, CoreDocument *document) {
    if (!application || !application->clip_text || !document || !document->figure) return 0;
    const ReferencePasteState *state = &document->figure->reference_paste;
    return state->source_id != 0 && state->clipboard_serial == application->clip_serial ? 1 : 0;
}

static int same_uid(const char *a, const char *b) {
    if (!a || !b) return !a && !b;
    return strcmp(a, b) == 0;
}

static int add_clipboard_media(CoreApplication *application, CoreDocument *document) {
    int all = 1;
    for (int i = 0; i < get_ptr_array_count(application->clip_media); ++i) {
        const ClipboardMedia *media = static_cast<const ClipboardMedia *>(application->clip_media->items[i]);
        if (!add_media(document, media->type, media->groups, media->key, media->file_name, media->size,
                       media->data, nullptr))
            all = 0;
    }
    return all;
}

// Whether a clipboard medium brings a key that the document shows without
// holding it (lost to a damaged file): the document then saves a medium it
// did not, also once the paste is undone, as the list keeps no undo step.
static int fills_missing_media(CoreApplication *application, CoreDocument *document) {
    for (int i = 0; i < get_ptr_array_count(application->clip_media); ++i) {
        const ClipboardMedia *media = static_cast<const ClipboardMedia *>(application->clip_media->items[i]);
        if (find_media(document, media->key)) continue;
        if (!is_media_unused(document, media->type, 0, media->key) ||
            (media->type == MEDIA_IMAGE && is_image_shown_by_a_page(document, media->key)))
            return 1;
    }
    return 0;
}

int paste_from_clipboard(CoreApplication *application, CoreDocument *document, int dynamic) {
    if (!application || !document || !application->clip_text || !document->figure) return 0;
    Figure *figure = document->figure;
    set_all_objects_selected(figure, 0, 0);

    const int layer = active_layer_or_none(figure);
    const int same_source = same_uid(application->clip_source.document_uid, document->uid) &&
                            application->clip_source.layer_id == layer;
    PasteOptions offset;
    zero_block(sizeof offset, &offset);
    offset.offset_given = 1;
    offset.offset_x = PASTE_OFFSET;
    offset.offset_y = PASTE_OFFSET;
    PasteOptions *options = same_source ? &offset : nullptr;

    int result = 0;
    if (dynamic) {
        result = holds_linked_paste_source(application, document) ? paste_figure_dynamic(options, figure) : 0;
    } else {
        const int fills = fills_missing_media(application, document);
        result = paste_figure_text(figure, options, application->clip_text_length, application->clip_text) == 1 &&
                 add_clipboard_media(application, document);
        if (result == 1 && fills) document->settings_modified = 1;
    }
    if (result == 1 && !same_source) {
        // The next paste here lands beside this one.
        char *uid = nullptr;
        if (!document->uid || (uid = duplicate_text(document->uid))) {
            release_block(application->clip_source.document_uid);
            application->clip_source.document_uid = uid;
            application->clip_source.layer_id = layer;
        }
    }
    return result == 1 ? 1 : 0;
}
