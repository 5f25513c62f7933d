// The core's document: the record that owns one figure and everything around
// it that the figure does not hold itself (style palette, default font,
// properties, pages and layers, undo history, media, queued host actions,
// string table, settings, the author's stored copy and the change word), its
// two built-in templates, the services and notices through which its figure
// reaches it, and the map from an object class to its palette style.
// Ownership: the record owns every string, array and record it points to,
// except `host` and `image_hit_test`, which the host lends. The figure points
// back at the record, and its callbacks find the record through that pointer.
#pragma once

#include "core/base/style_kinds.h"

#include <stdint.h>

struct ActionScript;
struct Figure;
struct PtrArray;
struct SelectionAttributes;
struct StringTable;
struct ToolbarLayout;
struct UndoHistory;
struct CoreDocument;

// One palette entry. Colours are red, green, blue, alpha in 0..1.
struct StylePaletteEntry {
    int point_shape;        // 1..8, or 0
    double pen_color[4];
    int pen_size;           // pixels
    int filled;
    double fill_color[4];
};

// A palette entry as a template gives it; applying it moves each value into
// its StylePaletteEntry place.
struct TemplatePaletteEntry {
    int point_shape;
    int pen_size;
    double pen_color[4];
    int filled;
    double fill_color[4];
};

struct DocumentTemplate {
    const char *name;                       // or none
    int animated;
    double page_width, page_height;         // cm
    int lock_view_angles;
    const char *font_name;
    int font_size;
    int page_count;
    const TemplatePaletteEntry *palette;    // STYLE_KIND_COUNT entries, or none
};

enum DocumentTemplateIndex { TEMPLATE_CREATOR = 0, TEMPLATE_PLAYER = 1 };

// Bits of the change word, which the host reads and clears after each call.
enum DocumentChange {
    CHANGE_CONTENT = 0x001,
    CHANGE_TOOLS = 0x002,
    CHANGE_CURSOR = 0x004,
    CHANGE_PAGE_STRUCTURE = 0x008,
    CHANGE_PAGE_STATE = 0x010,
    CHANGE_PAGES = 0x020,
    CHANGE_MEDIA = 0x040,
    CHANGE_HOST_ACTIONS = 0x080,
    CHANGE_SELECTION = 0x100,
    CHANGE_SELECTION_VALUES = 0x200,
    CHANGE_NEXT_PAGE = 0x400,
    CHANGE_PREVIOUS_PAGE = 0x800,
    // What making a page current changes.
    CHANGE_PAGE_STRUCTURE_SHOWN = CHANGE_TOOLS | CHANGE_CURSOR | CHANGE_PAGE_STRUCTURE | CHANGE_PAGES
};

// The host's test of an image: 1 when it is opaque at (u, v), both in 0..1.
typedef int (*ImageHitTestFunction)(CoreDocument *document, const char *media_key, double u, double v);

struct CoreDocument {
    void *host;                             // the host's document object, never dereferenced
    Figure *figure;
    char *uid;                              // identity given by the host; never saved
    StylePaletteEntry style_palette[STYLE_KIND_COUNT];
    int default_font_size;                  // points
    char *default_font_name;
    ToolbarLayout *toolbar_layout;          // the document's own tool bars, or none
    char *title, *description, *keywords;   // each or none
    int score_max;                          // -1: not set
    int64_t elapsed_seconds;
    int64_t clock_start;                    // calendar seconds; 0: clock stopped
    PtrArray *pending_host_actions;         // of ActionScript, or none
    StringTable *string_table;              // falls back on the application's UI texts
    UndoHistory *undo_history;
    int modified;                           // content changed since the last save
    int settings_modified;
    uint32_t changes;                       // DocumentChange bits, read and cleared by the host
    double clock_ms;
    double redraw_interval;                 // ms
    double last_redraw;
    int background_editing;
    int current_page;                       // 1-based; 0 without pages
    double page_width, page_height;         // cm
    int keeps_view_angles;
    PtrArray *layers;                       // of DocumentLayer
    PtrArray *pages;                        // of Page, in page order
    SelectionAttributes *selection_attributes;
    PtrArray *media;                        // of MediaEntry, or none
    PtrArray *set_aside_media;              // of MediaEntry: backgrounds no page shows, kept for undo
    int blocks_realistic;
    int player_mode;
    int tooltips_enabled;
    int undo_enabled;
    int pages_browser_enabled;
    int animated;
    int key_undo_open;
    int pointer_release_running;            // 1 while document_pointer_release runs
    int press_left_point_unchanged;         // the open point is a press's that changed nothing, points running
    int key_point_unchanged;                // the open point is a key's that changed nothing, points running
    ImageHitTestFunction image_hit_test;    // or none
    double *grid_override;                  // cm, or none
    PtrArray *stored_copy;                  // base64 lines of the author's copy, or none
    int copy_differs;
};

// A new document holding template 0 (three pages, the default palette, a
// shared background layer, an empty undo history, not modified), whose string
// table falls back on the process-wide application's UI texts when there is
// an application; none when memory runs out (nothing is left allocated).
CoreDocument *create_document(void);
// Frees the document and everything it owns; 1, 0 for none.
int free_document(CoreDocument *document);
// Applies built-in template 0 or 1: page size, palette, font, one shared
// background layer, the template's pages named from the string table, page 1
// current, animation; then empties the undo history and clears both modified
// flags. 0 for another index or when memory runs out.
int apply_document_template(int index, CoreDocument *document);
// Template 1, which a player document takes right after its creation.
int init_document_from_template(CoreDocument *document);
// The StyleKind of an ObjectClass, or -1 when the class has no palette style.
int get_class_style_kind(int object_class);
// The document's figure; none for none.
Figure *get_document_figure(CoreDocument *document);
// While the clock runs, adds the calendar seconds since the last reading to
// the elapsed time; while it is stopped, the elapsed time becomes 0.
int update_document_elapsed_time(CoreDocument *document);
