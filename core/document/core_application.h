// The core's process-wide application record: the two string tables through
// which texts, icons and numbers are found by key (the UI texts of the chosen
// language falling back on the resources), the clipboard that carries copied
// objects between documents with the media they use, and the version numbers
// written into saved documents.
// Invariants: (1) the process-wide instance is either none or a live record:
// freeing the instance clears it; (2) the clipboard is replaced only whole, by
// a copy that succeeded, so a failed copy keeps what was copied before.
#pragma once

struct CoreDocument;
struct PtrArray;
struct StringTable;

enum ClipboardMediaType { CLIP_MEDIA_IMAGE = 1, CLIP_MEDIA_MODEL = 2 };

// Where the copied objects came from.
struct ClipboardSource {
    char *document_uid;   // owned, or none
    int layer_id;         // -1: none
};

// A copy of one media entry that copied objects use.
struct ClipboardMedia {
    int type;             // ClipboardMediaType
    int groups;           // media group bits: 1 images, 2 objects, 4 backgrounds
    char key[36];         // the 32-digit media key, NUL-terminated
    char *file_name;      // owned, or none
    int size;
    char *data;           // owned bytes
};

struct CoreApplication {
    StringTable *resource_strings;  // owned: bitmaps and ints, no fallback
    StringTable *ui_strings;        // owned: texts, falling back on resource_strings
    int clip_text_length;
    char *clip_text;                // owned figure text; none: clipboard empty
    ClipboardSource clip_source;
    PtrArray *clip_media;           // of ClipboardMedia, owned; or none
    int clip_serial;                // counts the copies that replaced the clipboard
};

// A new record with empty tables and an empty clipboard; none when memory
// runs out. It is not made the process-wide instance.
CoreApplication *create_core_application(void);
// Frees the record; when it is the process-wide instance, that becomes none.
// Also frees the built-in tool-bar layouts and 3D models. 1, 0 for none.
int free_core_application(CoreApplication *application);
// Makes the record (or none) the process-wide instance; returns it.
CoreApplication *set_core_application(CoreApplication *application);
CoreApplication *get_core_application(void);
// The UI string table, the fallback of every document's table; none for none.
StringTable *get_application_ui_strings(CoreApplication *application);

// The version written into every saved document; all 0 until set.
void set_application_version(int major, int minor, int revision, int build);
// Each out-parameter may be none.
void get_application_version(int *out_major, int *out_minor, int *out_revision, int *out_build);

// Empty the table, then load the bitmap and int groups (resources) or the
// string group (UI texts) from an XML text; 1 on success. A UI load then hands
// the seven number-format texts on, whether it succeeded or not.
int load_resource_strings(CoreApplication *application, const char *xml, int length);
int load_ui_strings(CoreApplication *application, const char *xml, int length);
// Clipboard.
// 1 when there is no clipboard text (also for none).
int is_clipboard_empty(CoreApplication *application);
// Copies the document's selected objects as figure text with copies of the
// media they use; only with the pointer tool. 1 when the clipboard was
// replaced; 0 leaves it as it was. A number copied with its label is marked
// with this copy, so that a linked paste pastes only what the clipboard holds.
int copy_selection_to_clipboard(CoreApplication *application, CoreDocument *document);
// Pastes the clipboard into the document's active layer (dynamic: as a linked
// copy); a second paste where the objects came from is offset by 0.5 cm.
// Media copies join the document's media. 1 on success.
int paste_from_clipboard(CoreApplication *application, CoreDocument *document, int dynamic);
// 1 when the clipboard holds the number (or text zone) with its label that the
// document recorded for a linked paste.
int holds_linked_paste_source(CoreApplication *application, CoreDocument *document);

// The size of a new icon button in pixels: 48 x 48.
int get_default_button_icon_size(CoreApplication *application, double *out_width, double *out_height);
