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

// The longest key a caller may give: the keys the store computes.
enum { MEDIA_KEY_MAX_LENGTH = 32 };

struct MediaEntry {
    int type;             // MediaType
    int groups;           // MediaGroup bits
    char key[36];         // NUL-terminated
    char *file_name;      // owned, or none
    int size;
    char *data;           // owned bytes
    Model3D *model;       // owned; built on first use for a model entry
};

MediaEntry *new_media_entry(void);
void free_media_entry(MediaEntry *entry);
// Stores length bytes under key (their MD5 key when none or empty): an entry
// with the key gains the groups (and the file name when it had none); else a
// new entry holds copies of the bytes and of the non-empty file name. Gives
// the entry and copies the key into out_key (33 characters) when asked. 1, or
// 0 for a missing document or bytes, a length below 1, a key longer than
// MEDIA_KEY_MAX_LENGTH or no memory, the list then unchanged.
int store_media(const void *bytes, char *out_key, CoreDocument *document, int type, int groups,
                const char *key, const char *file_name, int length, MediaEntry **out_entry);
// store_media in the argument order of the host.
int add_media(CoreDocument *document, int type, int groups, const char *key, const char *file_name,
              int length, const void *bytes, char *out_key);
MediaEntry *find_media(CoreDocument *document, const char *key);
// The bytes (owned by the entry) and their number; 0 with none when missing.
int get_media_data(CoreDocument *document, const char *key, int *out_size, const char **out_bytes);
// The model of a model entry, read from its text on first use; none otherwise.
Model3D *get_media_model(CoreDocument *document, const char *key);
// Clears the group bits of the entry of that type and key; an entry left
// without groups is removed and freed.
void release_media(CoreDocument *document, int type, int groups, const char *key);
// Frees every entry and the list.
int free_document_media(CoreDocument *document);
// 1 when no object of the figure uses the key: images (and icon buttons) for
// type 1, 3D-model objects for type 2; type 0 takes the entry's own type.
// 0 for other types, and for groups given that hold neither the images nor
// the 3D-objects bit (a background is never asked about objects).
int is_media_unused(CoreDocument *document, int type, int groups, const char *key);
