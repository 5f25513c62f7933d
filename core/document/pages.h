// Pages and document layers. One figure serves every page of a document: each
// page owns a document layer of its own and may show a shared background
// layer, and making a page current rebuilds the figure's layer table from the
// page's layers, so that only the page's objects are drawn and picked.
// Invariants: (1) the current page number is 0 exactly when there are no
// pages; (2) a page's layer list points at document layers, which the
// document owns; the first is the page's own layer, the second (when present)
// its background layer; (3) document layer ids are positive and unique.
#pragma once

struct CoreDocument;
struct PtrArray;

// A layer's flags: a layer with DOCUMENT_LAYER_PICKABLE is pickable on its
// pages, any other is only drawn.
enum { DOCUMENT_LAYER_PICKABLE = 4 };

struct DocumentLayer {
    int id;
    char *name;           // owned, or none
    int flags;
    int shared;           // a shared layer is never removed with a page
};

enum PagePositionMode { PAGE_IMAGE_STRETCH = 0, PAGE_IMAGE_TILE = 1, PAGE_IMAGE_CENTER = 2 };

struct PageAppearance {
    double color[4];      // red, green, blue, alpha in 0..1
    char *image_key;      // owned media key, or none
    double alleviation;
    int position_mode;    // PagePositionMode
};

struct PageGrid {
    int shape;            // 0 square, 1 triangular horizontal, 2 triangular vertical
    double spacing;       // cm
    int visible;
    int magnetic;
    double further[4];    // the lines' colour: red, green, blue, alpha in 0..1
};

struct Page {
    char *name;                       // owned, or none
    PageAppearance sheet;
    PageAppearance background;
    int azimuth_locked;
    double azimuth, initial_azimuth;        // degrees
    int elevation_locked;
    double elevation, initial_elevation;    // degrees
    int style_palette_shown;
    int calc_values_mode;             // the calculator shows values in expressions
    int calc_toggle_mode;             // the calculator shows its toggle button
    PageGrid grid;
    int own_layer_id;
    PtrArray *layers;                 // of borrowed DocumentLayer: own, then background
    char *action;                     // owned action text run on entering, or none
};

// Records.
// A new page with the defaults (white sheet, light grey background, view from
// above, calculator modes on, a 0.5 cm magnetic grid); none when memory runs out.
Page *create_page(void);
void free_page(Page *page);
// The current page, or none.
Page *get_current_page_record(CoreDocument *document);
int get_page_count(CoreDocument *document);
// Frees every page; the current page becomes 0.
int clear_pages(CoreDocument *document);
// A new page right after the current one (first when there is none), with a
// new document layer as its own layer, made current. 0 when memory runs out,
// the document then unchanged.
int add_page_after_current(CoreDocument *document);
// Replaces the current page's name by a copy of name (or none).
int set_page_name(CoreDocument *document, const char *name);
// Appends a document layer to the current page's layers.
int add_page_layer(CoreDocument *document, int layer_id);

// Document layers.
DocumentLayer *find_document_layer(CoreDocument *document, int id);
// Appends a layer with the id and DOCUMENT_LAYER_PICKABLE; 0 for an id below
// 1 or in use, or when memory runs out.
int add_document_layer(CoreDocument *document, int id);
// The smallest positive id no document layer uses.
int new_document_layer_id(CoreDocument *document);
// Frees every layer; the current page becomes 0.
int clear_document_layers(CoreDocument *document);
void free_document_layer(DocumentLayer *layer);

// A new text from pattern in which "%1" is replaced by 1, 2, 3 ... until no
// page has that name; a pattern without "%1" is returned as it is. None for a
// missing pattern or when memory runs out.
char *make_unique_page_name(CoreDocument *document, const char *pattern);
// A copy of the current page's grid; 0 with the record cleared when there is
// no current page.
int get_page_grid(CoreDocument *document, PageGrid *out_grid);
// The grid spacing (cm) that making the current page current gives the
// figure: the creator's override outside the player behaviour, else the
// page's spacing, 0.5 when that is not positive. 0 (and 0) without a page.
int get_page_grid_spacing(CoreDocument *document, double *out_spacing);

// Makes page n (1-based) current: the figure's layer table shows the page's
// layers (only its background while that is edited), the page's grid and
// calculator modes apply, its own layer becomes active and the tool in
// progress is dropped; the page's action runs when asked; change bits 0x2e.
// 0 for n outside the pages or when the layer table cannot be built.
int set_current_page(CoreDocument *document, int n, int run_action);
