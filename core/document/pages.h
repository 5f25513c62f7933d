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
// 1 when the grid is the one a new page has, visibility aside.
int is_default_page_grid(const PageGrid *grid);
void free_page(Page *page);
// A copy of every field but the initial view angles (those of a new page) and
// the layers (none); none when memory runs out.
Page *copy_page(const Page *page);
// The current page, or none.
Page *get_current_page_record(CoreDocument *document);
int get_page_count(CoreDocument *document);
// Frees every page; the current page becomes 0.
int clear_pages(CoreDocument *document);
// The page goes to the end (append) or right after the current one (first when
// there is none) and becomes current; 0 when memory runs out, the page then
// the caller's.
int append_page(CoreDocument *document, Page *page);
int insert_page_record(CoreDocument *document, Page *page);
// A new page right after the current one (first when there is none), with a
// new document layer as its own layer, made current. 0 when memory runs out,
// the document then unchanged.
int add_page_after_current(CoreDocument *document);
// Moves the current page to position n (1-based); it stays current.
int move_page_record(CoreDocument *document, int n);
// Frees the current page; the current number stays (or becomes the count
// when it was the last).
int remove_page_record(CoreDocument *document);
// n in 1..count, without applying anything.
int set_current_page_number(CoreDocument *document, int n);
// Replaces the current page's name by a copy of name (or none).
int set_page_name(CoreDocument *document, const char *name);
// The name of page n (owned by the page), or none.
const char *get_page_name(CoreDocument *document, int n);

// Document layers.
DocumentLayer *find_document_layer(CoreDocument *document, int id);
// Appends a layer with the id and DOCUMENT_LAYER_PICKABLE; 0 for an id below
// 1 or in use, or when memory runs out.
int add_document_layer(CoreDocument *document, int id);
// The smallest positive id no document layer uses.
int new_document_layer_id(CoreDocument *document);
// Removes and frees the layer at a 1-based position; no page may show it.
int remove_document_layer(CoreDocument *document, int position);
int get_document_layer_count(CoreDocument *document);
int set_document_layer_name(CoreDocument *document, int position, const char *name);
// Frees every layer; the current page becomes 0.
int clear_document_layers(CoreDocument *document);
void free_document_layer(DocumentLayer *layer);

// The current page's layers: cell 1 its own, cell 2 its background.
int get_page_layer_count(CoreDocument *document);
// The id and flags of cell n (1-based); 0 out of range.
int get_page_layer_id(CoreDocument *document, int n);
int get_page_layer_flags(CoreDocument *document, int n);
// Appends a document layer to the current page's layers.
int add_page_layer(CoreDocument *document, int layer_id);
// Inserts the document layer at a 1-based position as cell `place`.
int insert_page_layer(CoreDocument *document, int place, int layer_position);
int remove_page_background_layer(CoreDocument *document);
int get_page_own_layer(CoreDocument *document);
// The own layer becomes cell 1's id.
int set_page_own_layer(CoreDocument *document);
int page_has_background(CoreDocument *document);
// The figure's layer table from the current page's layers (only its
// background while that is edited), the last cell first; 0, with the table
// as it was, when memory runs out.
int rebuild_figure_layers(CoreDocument *document);
// The layer becomes the figure's active layer and the tokens of the
// containers on the current page's background layer move onto it.
int set_active_layer(CoreDocument *document, int layer_id);
// On needs a background; only the background is then shown, pickable and
// active. Off makes the current page current again. Change bit 0x20.
int set_background_editing(CoreDocument *document, int on);
int is_background_editing(CoreDocument *document);
// Undo step: document layer n (1-based) becomes the background, 0 removes it.
int set_page_background_layer(CoreDocument *document, int n);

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

// Navigation.
int get_current_page_number(CoreDocument *document);
int has_previous_page(CoreDocument *document);
int has_next_page(CoreDocument *document);
int has_several_pages(CoreDocument *document);
// Makes page n (1-based) current: the figure's layer table shows the page's
// layers (only its background while that is edited), the page's grid and
// calculator modes apply, its own layer becomes active and the tool in
// progress is dropped; the page's action runs when asked; change bits 0x2e.
// 0 for n outside the pages or when the layer table cannot be built.
int set_current_page(CoreDocument *document, int n, int run_action);
// Each deselects everything and enters the page running its action; 0 when
// there is no such page.
int goto_next_page(CoreDocument *document);
int goto_previous_page(CoreDocument *document);
int goto_last_page(CoreDocument *document);

// Page operations: each one undo step, the content marked modified.
// A new empty page after the current one, showing its background.
int insert_page(CoreDocument *document);
// A copy of the current page and its objects after it; 0 with nothing left
// behind when the objects cannot be copied or pasted.
int duplicate_page(CoreDocument *document);
// Removes the current page with its objects; the last page is never removed.
int remove_current_page(CoreDocument *document);
// Moves the current page to position n; 0 for the current position or one
// outside the pages, nothing changed.
int move_current_page(CoreDocument *document, int n);

// goto_page references. In one text, read as the scripts run (blanks
// around names and arguments allowed), the first argument g > 0 (leading
// digits) of every goto_page becomes new_page when it is old_page, else
// g + shift when it lies in lo..hi; only those arguments change in the text.
// *out_text is a new text when something changed, none otherwise. 0 when
// memory runs out.
int renumber_goto_page_args(const char *text, int lo, int hi, int shift, int old_page, int new_page,
                            char **out_text);
// The same over every page's action and every object's action script.
int renumber_goto_page_targets(CoreDocument *document, int lo, int hi, int shift, int old_page, int new_page);

// Appearances.
void init_page_appearances(PageAppearance *sheet, PageAppearance *background);
// Copies of the current page's records; the caller frees the key copies.
int get_page_appearances(CoreDocument *document, PageAppearance *out_sheet, PageAppearance *out_background);
// Undo step: each given record replaces the current page's (every page's
// with all set) where it differs.
int set_page_appearances(CoreDocument *document, const PageAppearance *sheet, const PageAppearance *background,
                         int all);
// The same for page n (1-based) instead of the current page; 0 for a page
// that does not exist.
int set_numbered_page_appearances(CoreDocument *document, int n, const PageAppearance *sheet,
                                  const PageAppearance *background, int all);
int copy_page_appearance(PageAppearance *destination, const PageAppearance *source);
int page_appearances_equal(const PageAppearance *a, const PageAppearance *b);
int set_appearance_colour(PageAppearance *appearance, double r, double g, double b, double a);
// Background media no page uses any more leave the background group.
int purge_unused_backgrounds(CoreDocument *document);
// Every image a page shows is back among the background media, from the
// entries purge_unused_backgrounds set aside (after undo and redo); 1 when the
// media list changed (CHANGE_MEDIA then set), else 0.
int restore_page_backgrounds(CoreDocument *document);
// The non-empty image keys of every page's sheet and background, joined by
// ","; a new text (empty when none), none when memory runs out.
char *collect_appearance_media_keys(CoreDocument *document);

// View angles of the current page (degrees).
int set_page_azimuth(CoreDocument *document, double degrees);
int set_page_elevation(CoreDocument *document, double degrees);
int get_page_azimuth(CoreDocument *document, double *out);
int get_page_elevation(CoreDocument *document, double *out);
int get_page_initial_azimuth(CoreDocument *document, double *out);
int get_page_initial_elevation(CoreDocument *document, double *out);
int set_page_azimuth_locked(CoreDocument *document, int on);
int set_page_elevation_locked(CoreDocument *document, int on);
int get_page_azimuth_locked(CoreDocument *document, int *out);
int get_page_elevation_locked(CoreDocument *document, int *out);
int are_all_page_views_locked(CoreDocument *document, int *out);
int set_document_keeps_view_angles(CoreDocument *document, int on);
int store_pages_view_angles(CoreDocument *document);

// Grid.
int apply_page_grid(CoreDocument *document);
int refresh_page_grid(CoreDocument *document);

// Page switches.
int get_page_style_palette(CoreDocument *document);
int set_page_style_palette(CoreDocument *document, int on);
int get_page_calc_values_mode(CoreDocument *document);
int set_page_calc_values_mode(CoreDocument *document, int on);
int get_page_calc_toggle_mode(CoreDocument *document);
int set_page_calc_toggle_mode(CoreDocument *document, int on);
int sync_page_calc_values_mode(CoreDocument *document);
int apply_page_calc_modes(CoreDocument *document);

// Page action.
int has_page_action(CoreDocument *document);
const char *get_page_action(CoreDocument *document);
// Undo step; 1 when the page now has a text.
int set_page_action(CoreDocument *document, const char *text);
// The same for page n (1-based); 0 for a page that does not exist.
int set_numbered_page_action(CoreDocument *document, int n, const char *text);
// The 1-based number of the page whose own layer has the id; 0 when none.
int find_page_by_own_layer(CoreDocument *document, int layer_id);
// The id of page n's own layer (1-based); 0 for a page that does not exist
// or has none.
int get_numbered_page_own_layer(CoreDocument *document, int n);
// The number of the page a dialog was opened for while pages may be turned,
// moved or removed: the page whose own layer is own_layer; for a page that
// owns none (it draws on another page's layer, as in some older files), page
// `number` while the document still has page_count pages and that page owns
// none. 0 when the page is gone.
int find_opened_page(CoreDocument *document, int own_layer, int number, int page_count);
// Fires the onEnter event of the current page's text; the content-modified
// flag stays as it was.
int run_page_action(CoreDocument *document);

// The selection (the menus' entries): with the pointer tool, the objects of
// the current page's own layer (its background while that is edited)
// become the selection; clearing deselects every object. Change bits 0x101.
int select_all(CoreDocument *document);
int clear_selection(CoreDocument *document);
