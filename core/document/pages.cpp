// Page and document-layer records, page names and making a page current (see
// pages.h). The page operations the host calls (insert, duplicate, remove,
// move, appearances, view angles) build on these.
#include "core/document/pages.h"

#include "core/document/core_arrays.h"
#include "core/document/core_document.h"
#include "core/model/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/pending_services.h"

#include <stdio.h>
#include <string.h>

static const double DEFAULT_GRID_SPACING = 0.5;
static const double DEFAULT_ELEVATION = 90.0;  // looking straight down on the page
static const double BACKGROUND_GREY = 0.98;

// Tools that keep their step in progress across page changes.
static const int SELECT_SCORE_TOOL = 23;
static const int KEEPS_PROGRESS_TOOL = 97;

// Tools that need the style palette; a page without it returns to the pointer.
static const int PALETTE_TOOLS[] = {3, 15, 29, 30, 32};

static void set_color(double color[4], double r, double g, double b, double a) {
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

Page *create_page(void) {
    Page *page = static_cast<Page *>(allocate_zeroed(sizeof(Page)));
    if (!page) return nullptr;
    page->layers = create_ptr_array(2);
    if (!page->layers) {
        release_block(page);
        return nullptr;
    }
    set_color(page->sheet.color, 1.0, 1.0, 1.0, 1.0);
    set_color(page->background.color, BACKGROUND_GREY, BACKGROUND_GREY, BACKGROUND_GREY, 1.0);
    page->elevation = DEFAULT_ELEVATION;
    page->initial_elevation = DEFAULT_ELEVATION;
    page->calc_values_mode = 1;
    page->calc_toggle_mode = 1;
    page->grid.spacing = DEFAULT_GRID_SPACING;
    page->grid.magnetic = 1;
    for (double &value : page->grid.further) value = DEFAULT_GRID_SPACING;
    return page;
}

void free_page(Page *page) {
    if (!page) return;
    release_block(page->name);
    release_block(page->sheet.image_key);
    release_block(page->background.image_key);
    free_ptr_array(page->layers);
    release_block(page->action);
    release_block(page);
}

Page *get_current_page_record(CoreDocument *document) {
    if (!document) return nullptr;
    return static_cast<Page *>(get_ptr_array_item(document->pages, document->current_page - 1));
}

int get_page_count(CoreDocument *document) { return document ? get_ptr_array_count(document->pages) : 0; }

int clear_pages(CoreDocument *document) {
    if (!document) return 0;
    while (get_ptr_array_count(document->pages) > 0)
        free_page(static_cast<Page *>(pop_back_ptr_array(document->pages)));
    document->current_page = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Document layers.

DocumentLayer *find_document_layer(CoreDocument *document, int id) {
    if (!document) return nullptr;
    for (int i = 0; i < get_ptr_array_count(document->layers); ++i) {
        DocumentLayer *layer = static_cast<DocumentLayer *>(document->layers->items[i]);
        if (layer->id == id) return layer;
    }
    return nullptr;
}

int add_document_layer(CoreDocument *document, int id) {
    if (!document || !document->layers || id < 1 || find_document_layer(document, id)) return 0;
    DocumentLayer *layer = static_cast<DocumentLayer *>(allocate_zeroed(sizeof(DocumentLayer)));
    if (!layer) return 0;
    layer->id = id;
    layer->flags = DOCUMENT_LAYER_PICKABLE;
    if (append_ptr_array(document->layers, layer) != 0) {
        release_block(layer);
        return 0;
    }
    return 1;
}

int new_document_layer_id(CoreDocument *document) {
    int id = 1;
    while (find_document_layer(document, id)) ++id;
    return id;
}

void free_document_layer(DocumentLayer *layer) {
    if (!layer) return;
    release_block(layer->name);
    release_block(layer);
}

int clear_document_layers(CoreDocument *document) {
    if (!document) return 0;
    while (get_ptr_array_count(document->layers) > 0)
        free_document_layer(static_cast<DocumentLayer *>(pop_back_ptr_array(document->layers)));
    document->current_page = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Pages.

int add_page_after_current(CoreDocument *document) {
    if (!document || !document->pages || !document->layers) return 0;
    Page *page = create_page();
    const int id = new_document_layer_id(document);
    if (!page || !add_document_layer(document, id)) {
        free_page(page);
        return 0;
    }
    DocumentLayer *own = find_document_layer(document, id);
    const int position = document->current_page;  // 0-based index right after the current page
    if (append_ptr_array(page->layers, own) != 0 || insert_ptr_array(position, document->pages, page) != 0) {
        free_document_layer(static_cast<DocumentLayer *>(pop_back_ptr_array(document->layers)));
        free_page(page);
        return 0;
    }
    page->own_layer_id = id;
    document->current_page = position + 1;
    return 1;
}

int set_page_name(CoreDocument *document, const char *name) {
    Page *page = get_current_page_record(document);
    if (!page) return 0;
    char *copy = nullptr;
    if (name && !(copy = duplicate_string(name))) return 0;
    release_block(page->name);
    page->name = copy;
    return 1;
}

int add_page_layer(CoreDocument *document, int layer_id) {
    Page *page = get_current_page_record(document);
    DocumentLayer *layer = find_document_layer(document, layer_id);
    if (!page || !layer) return 0;
    return append_ptr_array(page->layers, layer) == 0 ? 1 : 0;
}

static int has_page_named(CoreDocument *document, const char *name) {
    for (int i = 0; i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(document->pages->items[i]);
        if (page->name && strcmp(page->name, name) == 0) return 1;
    }
    return 0;
}

char *make_unique_page_name(CoreDocument *document, const char *pattern) {
    if (!document || !pattern) return nullptr;
    for (int a = 1; a > 0; ++a) {
        char number[16];
        snprintf(number, sizeof number, "%d", a);
        char *name = replace_all(pattern, "%1", number);
        if (!name) return *pattern ? nullptr : duplicate_string(pattern);
        if (strcmp(name, pattern) == 0 || !has_page_named(document, name)) return name;
        release_block(name);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Making a page current.

static DocumentLayer *page_layer(const Page *page, int cell) {
    return static_cast<DocumentLayer *>(get_ptr_array_item(page->layers, cell));
}

// The figure's layer table from the page's layers, the last first.
static int rebuild_figure_layers(CoreDocument *document, const Page *page) {
    Figure *figure = document->figure;
    clear_figure_layers(figure);
    if (document->background_editing) {
        DocumentLayer *background = page_layer(page, 1);
        return !background || set_layer_flags(background->id, figure, LAYER_PICKABLE | LAYER_DRAWABLE);
    }
    for (int cell = get_ptr_array_count(page->layers) - 1; cell >= 0; --cell) {
        const DocumentLayer *layer = page_layer(page, cell);
        int flags = (layer->flags & DOCUMENT_LAYER_PICKABLE) ? LAYER_PICKABLE | LAYER_DRAWABLE : LAYER_DRAWABLE;
        if (!set_layer_flags(layer->id, figure, flags)) return 0;
    }
    return 1;
}

// The spacing the figure snaps to on the page: the creator's override, else
// the page's own when it is positive.
static double page_grid_spacing(const CoreDocument *document, const Page *page) {
    if (!document->player_mode && document->grid_override) return *document->grid_override;
    return page->grid.spacing > 0 ? page->grid.spacing : DEFAULT_GRID_SPACING;
}

static void apply_page_grid(CoreDocument *document, const Page *page) {
    Figure *figure = document->figure;
    set_figure_grid_step(figure, page_grid_spacing(document, page));
    figure->grid_magnetism = page->grid.visible && page->grid.magnetic ? 1 : 0;
    figure->grid_shape = page->grid.shape >= 0 && page->grid.shape <= 2 ? page->grid.shape : 0;
}

static int run_page_action(CoreDocument *document, const Page *page) {
    if (!page->action) return 0;
    const int modified = document->modified;
    int result = run_figure_action_script(page->action, document->figure);
    document->modified = modified;
    return result;
}

int get_page_grid(CoreDocument *document, PageGrid *out_grid) {
    if (out_grid) zero_block(sizeof *out_grid, out_grid);
    const Page *page = get_current_page_record(document);
    if (!page || !out_grid) return 0;
    *out_grid = page->grid;
    return 1;
}

int get_page_grid_spacing(CoreDocument *document, double *out_spacing) {
    if (out_spacing) *out_spacing = 0.0;
    const Page *page = get_current_page_record(document);
    if (!page || !out_spacing) return 0;
    *out_spacing = page_grid_spacing(document, page);
    return 1;
}

int set_current_page(CoreDocument *document, int n, int run_action) {
    if (!document || !document->figure || n < 1 || n > get_page_count(document)) return 0;
    document->current_page = n;
    const Page *page = get_current_page_record(document);
    Figure *figure = document->figure;
    if (!rebuild_figure_layers(document, page)) return 0;
    apply_page_grid(document, page);

    const DocumentLayer *own = page_layer(page, 0);
    if (own) set_figure_active_layer(figure, own->id);
    const DocumentLayer *background = page_layer(page, 1);
    if (background) move_container_tokens_to_active_layer(figure, background->id);

    if (figure->current_tool != SELECT_SCORE_TOOL && figure->current_tool != KEEPS_PROGRESS_TOOL)
        abort_figure_tool(figure);
    const int calc_modes[2] = {page->calc_toggle_mode, page->calc_values_mode};
    set_figure_calc_modes(calc_modes, figure);
    if (!page->style_palette_shown)
        for (int tool : PALETTE_TOOLS)
            if (figure->current_tool == tool) {
                select_figure_tool(figure, POINTER_TOOL, nullptr);
                break;
            }
    if (run_action) run_page_action(document, page);
    document->changes |= CHANGE_PAGE_STRUCTURE_SHOWN;
    return 1;
}
