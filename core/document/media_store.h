// The media of a document: the bytes of every image and 3D model it uses,
// kept once each under the MD5 key of the bytes. Group bits say where an
// entry is offered or used; an entry is removed only when it belongs to no
// group. A model entry holds <scene> text, parsed into a model on first use.
// Invariants: keys are unique in the list; entries keep their order of
// addition; the list exists from the first stored entry on.
#pragma once

struct CoreDocument;
struct Model3D;

enum MediaType { MEDIA_IMAGE = 1, MEDIA_MODEL = 2 };
enum MediaGroup { MEDIA_GROUP_IMAGES = 0x1, MEDIA_GROUP_OBJECTS = 0x2, MEDIA_GROUP_BACKGROUNDS = 0x4 };

// The length of every key: 32 hexadecimal digits of an MD5.
enum { MEDIA_KEY_MAX_LENGTH = 32 };

struct MediaEntry {
    int type;             // MediaType
    int groups;           // MediaGroup bits
    char key[36];         // NUL-terminated
    char *file_name;      // owned, or none
    int size;
    char *data;           // owned bytes
    Model3D *model;       // owned; built on first use for a model entry
    int model_refused;    // its text was read once and is not a model
};

MediaEntry *new_media_entry(void);
void free_media_entry(MediaEntry *entry);
// Stores length bytes under key (their MD5 key when none or empty; a given
// key is taken in lowercase): an entry with the key gains the groups (and the
// file name when it had none); else a new entry holds copies of the bytes and
// of the non-empty file name. Gives the entry and copies the key into out_key
// (33 characters) when asked. 1, or 0 for a missing document or bytes, a
// length below 1, a given key that is not 32 hexadecimal digits, a key an
// entry of the other type holds (that entry stays as it is) or no memory, the
// list then unchanged.
int store_media(const void *bytes, char *out_key, CoreDocument *document, int type, int groups,
                const char *key, const char *file_name, int length, MediaEntry **out_entry);
// store_media without looking for an entry of the key: the entry is added
// (out_key as there). Entries read in bulk are joined once, after the last,
// by merge_media_of_one_key.
int store_media_unmerged(const void *bytes, char *out_key, CoreDocument *document, int type, int groups,
                         const char *key, const char *file_name, int length);
// Joins each later entry of a key into the first, as store_media would have
// (groups added, the first file name kept), keeping the order of the first
// entries; a sort, not a search per entry. 1, or 0 when memory runs out, the
// list then unchanged. A later entry of another type than the first of its
// key is dropped instead, and counted in out_dropped when given.
int merge_media_of_one_key(CoreDocument *document, int *out_dropped = nullptr);
// store_media in the argument order of the host.
int add_media(CoreDocument *document, int type, int groups, const char *key, const char *file_name,
              int length, const void *bytes, char *out_key);
// Imports a 3D Studio file into a new model (none on failure), as
// import_3ds_model does: the preview bytes are copied when both are given.
typedef Model3D *(*ModelImporter)(int preview_size, int size, const void *data, const void *preview);
// Imports the file with import_3ds_model, stores the model's <scene> text as
// a model entry (its key the MD5 of the text) and keeps the model with an
// entry that has none. The result of store_media; 0 when the import or the
// writing fails, or when no triangle of the model spans an area (nothing
// would be drawn), the list then unchanged.
int add_model_media(CoreDocument *document, const char *file_name, int groups, int size, const void *bytes,
                    char *out_key, int preview_size, const void *preview);
// add_model_media through the given importer.
int add_imported_model_media(CoreDocument *document, ModelImporter importer, const char *file_name, int groups,
                             int size, const void *bytes, char *out_key, int preview_size, const void *preview);
MediaEntry *find_media(CoreDocument *document, const char *key);
// Entries of the type (0: any) that share a group bit with groups (0: any).
int count_media(CoreDocument *document, int type, int groups);
// The key of the index-th entry so filtered (borrowed); none past the end.
const char *get_media_key(CoreDocument *document, int type, int groups, int index);
// The file name (borrowed) or none; the type, 0 when no entry has the key.
const char *get_media_name(CoreDocument *document, const char *key);
int get_media_type(CoreDocument *document, const char *key);
// The bytes (owned by the entry) and their number; 0 with none when missing.
int get_media_data(CoreDocument *document, const char *key, int *out_size, const char **out_bytes);
// The model of a model entry, read from its text on first use; none otherwise.
Model3D *get_media_model(CoreDocument *document, const char *key);
// Clears the group bits of the entry of that type and key; an entry left
// without groups leaves the list and is set aside rather than freed: an undo
// or a redo may bring back an object that shows it (restore_object_media).
void release_media(CoreDocument *document, int type, int groups, const char *key);
// release_media for the background group of an image: an undo or a redo may
// bring back a page that shows it (restore_background_media).
void release_background_media(CoreDocument *document, const char *key);
// Puts back into the list every entry set aside that an object of the figure
// shows (images and icon buttons, 3D models), in the images or 3D-objects
// group of its type; ORs the media-list change. 1 when the list changed.
int restore_object_media(CoreDocument *document);
// Puts the key back into the background group: the entry in the list gains
// the bit, or the entry set aside under the key returns to the list. 1 when
// the list changed, 0 when it did not or nothing holds the key.
int restore_background_media(CoreDocument *document, const char *key);
// Frees every entry, those set aside included, and the lists.
int free_document_media(CoreDocument *document);
// 1 when no object of the figure uses the key: images (and icon buttons) for
// type 1, 3D-model objects for type 2; type 0 takes the entry's own type.
// 0 for other types, and for groups given that hold neither the images nor
// the 3D-objects bit (a background is never asked about objects).
int is_media_unused(CoreDocument *document, int type, int groups, const char *key);
// How many of the picture keys (repeats counted once) no entry holds while a
// page or an object shows them, as is_media_unused and
// is_image_shown_by_a_page would tell key by key, in one walk of the
// objects and pages; -1 when memory runs out.
int count_missing_shown_images(CoreDocument *document, const char *const *keys, int key_count);
// Writes a key of 32 hexadecimal digits in lowercase, in place, as the store
// writes keys; other texts (an icon button's built-in icon, its command) and
// none stay as they are. The key.
char *lowercase_media_key(char *key);
// Writes the media keys the figure's objects name (macros' constructions
// included) in lowercase, as the store writes keys; texts that are not keys
// stay. Needs no memory.
void lowercase_named_media_keys(CoreDocument *document);
// 1 when a page's sheet or background shows the picture under the key.
int is_image_shown_by_a_page(CoreDocument *document, const char *key);
// Gives the key and size to the selected free and attached images (type 1)
// or 3D models (type 2) that differ, in one undo point (mode 1 for images, 0
// for models); the number changed. Nothing changes (0) for a key the store
// does not hold with that type, or a width or height not finite and above 0
// (a depth not finite and >= 0 for models).
int apply_media_to_selection(CoreDocument *document, int type, const char *key, double width, double height,
                             double depth);

// The 3D Studio importer's byte reader.
struct StreamReader {
    const unsigned char *data;
    int size;
    int position;   // 0..size
};
// Copies n bytes at the position and advances: 1. When fewer remain, copies
// those, moves to the end and gives 0. 0 with nothing read for a missing
// reader or destination, n < 0 or a position outside 0..size.
int read_stream_bytes(StreamReader *reader, int n, void *destination);
