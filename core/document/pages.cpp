// Pages and document layers (see pages.h): the records, navigation, the page
// operations with their undo steps, names, appearances, view angles, grid,
// page switches and actions, the background layer, the renumbering of
// goto_page references when pages move, and the selection entries that work
// page by page.
#include "core/document/pages.h"

#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_scripts.h"
#include "core/document/media_store.h"
#include "core/document/string_tables.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/pick_table.h"
#include "core/graph/object_queries.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"
#include "core/objects/action_tables.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The spacing a new page's grid starts with, for the main step and for every further step alike.
// It is also the value is_default_page_grid compares against, and the fallback page_grid_spacing
// uses when a page's own spacing is not positive.
static const double DEFAULT_GRID_SPACING = 0.5;
static const double DEFAULT_ELEVATION = 90.0;  // looking straight down on the page
// The grey level of a new page's background appearance, used for all three colour channels; the
// sheet starts pure white, so the two layers differ from the start.
static const double BACKGROUND_GREY = 0.98;

// Tools that need the style palette; a page without it returns to the pointer.
static const int PALETTE_TOOLS[] = {TOOL_DELETE_UNLOCKED, TOOL_MASK_UNLOCKED, TOOL_SET_POINT_SHAPE,
                                    TOOL_SET_PEN_SIZE, TOOL_SET_FILL_COLOR};

// Writes the four channels in the order red, green, blue, alpha; every colour slot of a
// PageAppearance is filled through it.
static void set_color(double color[4], double r, double g, double b, double a) {
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

// Returns a new page with its defaults, or null when either the record or its layer list cannot be
// allocated. The list starts with room for two cells: the page's own layer in cell 0 and its
// background in cell 1.
Page *create_page(void) {
    Page *page = static_cast<Page *>(alloc_zeroed_block(sizeof(Page)));
    if (!page) return nullptr;
    page->layers = create_ptr_array(2);
    if (!page->layers) {
        release_block(page);
        return nullptr;
    }
    // Everything not set here stays zero from the zeroed block: no name, image keys or action,
    // own_layer_id 0, grid shape 0, azimuth 0 and both view locks off.
    set_color(page->sheet.color, 1.0, 1.0, 1.0, 1.0);
    set_color(page->background.color, BACKGROUND_GREY, BACKGROUND_GREY, BACKGROUND_GREY, 1.0);
    page->elevation = DEFAULT_ELEVATION;
    page->initial_elevation = DEFAULT_ELEVATION;
    // Both calculation modes start on; apply_page_calc_modes hands them to the figure each time
    // the page is shown.
    page->calc_values_mode = 1;
    page->calc_toggle_mode = 1;
    page->grid.spacing = DEFAULT_GRID_SPACING;
    page->grid.magnetic = 1;
    // Every further spacing starts equal to the main one, so a fresh page passes
    // is_default_page_grid.
    for (double &value : page->grid.further) value = DEFAULT_GRID_SPACING;
    return page;
}

// Returns 1 only for shape 0, magnetic 1 and a main and every further spacing exactly 0.5;
// visibility is not compared. The exact == test is reliable here because create_page stores the
// very same constant. A null grid gives 0.
int is_default_page_grid(const PageGrid *grid) {
    if (!grid || grid->shape != 0 || grid->spacing != DEFAULT_GRID_SPACING || grid->magnetic != 1) return 0;
    for (double value : grid->further)
        if (value != DEFAULT_GRID_SPACING) return 0;
    return 1;
}

// Releases the page's name, both image keys, its action and its layer list. The layer records the
// list points at are the same pointers held in document->layers and are released through
// free_document_layer.
void free_page(Page *page) {
    if (!page) return;
    release_block(page->name);
    release_block(page->sheet.image_key);
    release_block(page->background.image_key);
    free_ptr_array(page->layers);
    release_block(page->action);
    release_block(page);
}

// current_page counts from 1, so page n is item n - 1 of the pages array; with current_page 0 the
// index is -1.
Page *get_current_page_record(CoreDocument *document) {
    if (!document) return nullptr;
    return static_cast<Page *>(get_ptr_array_item(document->pages, document->current_page - 1));
}

int get_page_count(CoreDocument *document) { return document ? get_ptr_array_count(document->pages) : 0; }

// Pops from the back and frees each record, then sets current_page to 0 so that no page counts as
// current. Document layers are left as they are.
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
    // A linear search by id. Ids are unique because add_document_layer refuses an id already
    // present; null means no layer has that id.
    if (!document) return nullptr;
    for (int i = 0; i < get_ptr_array_count(document->layers); ++i) {
        DocumentLayer *layer = static_cast<DocumentLayer *>(document->layers->items[i]);
        if (layer->id == id) return layer;
    }
    return nullptr;
}

int add_document_layer(CoreDocument *document, int id) {
    // Ids must be 1 or more and not yet used. A new layer is pickable and unnamed; if the append
    // fails the record is released and 0 returned.
    if (!document || !document->layers || id < 1 || find_document_layer(document, id)) return 0;
    DocumentLayer *layer = static_cast<DocumentLayer *>(alloc_zeroed_block(sizeof(DocumentLayer)));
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
    // Finds the smallest positive id no layer uses: with ids 1, 2 and 4 present the result is 3;
    // with no layers, or a null document, it is 1.
    int id = 1;
    while (find_document_layer(document, id)) ++id;
    return id;
}

// Releases the name and the record. The caller must first take the layer out of document->layers
// and out of every page's list, or those lists keep a freed pointer.
void free_document_layer(DocumentLayer *layer) {
    if (!layer) return;
    release_block(layer->name);
    release_block(layer);
}

int clear_document_layers(CoreDocument *document) {
    // Like clear_pages, it also sets current_page to 0.
    if (!document) return 0;
    while (get_ptr_array_count(document->layers) > 0)
        free_document_layer(static_cast<DocumentLayer *>(pop_back_ptr_array(document->layers)));
    document->current_page = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Pages.

int add_page_after_current(CoreDocument *document) {
    // Creates the page and a fresh document layer that becomes its own layer (cell 0); the
    // background, if any, is added by the caller.
    if (!document || !document->pages || !document->layers) return 0;
    Page *page = create_page();
    const int id = new_document_layer_id(document);
    // free_page accepts null, so one branch covers both a failed page and a failed layer; when the
    // page failed, add_document_layer is never reached.
    if (!page || !add_document_layer(document, id)) {
        free_page(page);
        return 0;
    }
    DocumentLayer *own = find_document_layer(document, id);
    // As a 0-based index, the 1-based current number is the slot just after the current page: with
    // page 2 current the record goes to index 2 and becomes page 3.
    const int position = document->current_page;  // 0-based index right after the current page
    if (append_ptr_array(page->layers, own) != 0 || insert_ptr_array(position, document->pages, page) != 0) {
        // The own layer was the last one appended to document->layers, so popping the back removes
        // exactly it before it is freed together with the page.
        free_document_layer(static_cast<DocumentLayer *>(pop_back_ptr_array(document->layers)));
        free_page(page);
        return 0;
    }
    page->own_layer_id = id;
    // Only the number changes; the figure still shows the old page's layers until set_current_page
    // is called, as insert_page does.
    document->current_page = position + 1;
    return 1;
}

int set_page_name(CoreDocument *document, const char *name) {
    // The new copy is made before the old name is released, so when the copy fails the page keeps
    // its old name. A null name clears it.
    Page *page = get_current_page_record(document);
    if (!page) return 0;
    char *copy = nullptr;
    if (name && !(copy = duplicate_text(name))) return 0;
    release_block(page->name);
    page->name = copy;
    return 1;
}

int add_page_layer(CoreDocument *document, int layer_id) {
    // Appends by id to the end of the current page's list; the same layer is not looked for in the
    // list first.
    Page *page = get_current_page_record(document);
    DocumentLayer *layer = find_document_layer(document, layer_id);
    if (!page || !layer) return 0;
    return append_ptr_array(page->layers, layer) == 0 ? 1 : 0;
}

// Exact, case-sensitive comparison; pages without a name never match.
static int has_page_named(CoreDocument *document, const char *name) {
    for (int i = 0; i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(document->pages->items[i]);
        if (page->name && strcmp(page->name, name) == 0) return 1;
    }
    return 0;
}

// Replaces "%1" in the pattern by 1, 2, 3 … until no page carries the result; with pages "Page 1"
// and "Page 2" the pattern "Page %1" gives "Page 3". The caller owns the returned text.
char *make_unique_page_name(CoreDocument *document, const char *pattern) {
    if (!document || !pattern) return nullptr;
    for (int a = 1; a > 0; ++a) {
        char number[16];
        snprintf(number, sizeof number, "%d", a);
        char *name = replace_all(pattern, "%1", number);
        if (!name) return *pattern ? nullptr : duplicate_text(pattern);
        // A pattern without "%1" comes back unchanged on the first round, even when a page already
        // has that name.
        if (strcmp(name, pattern) == 0 || !has_page_named(document, name)) return name;
        release_block(name);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Making a page current.

static DocumentLayer *page_layer(const Page *page, int cell) {
    // Cell 0 holds the page's own layer and cell 1 its background, the order in which
    // add_page_after_current, insert_page, duplicate_page and set_page_background_layer place
    // them.
    return page ? static_cast<DocumentLayer *>(get_ptr_array_item(page->layers, cell)) : nullptr;
}

// Replaces the figure's layer table by the current page's layers, or by its background alone while
// the background is edited.
int rebuild_figure_layers(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    if (!page || !document->figure) return 0;
    Figure *figure = document->figure;
    // The room is made first: out of memory the table stays as it was.
    if (!reserve_figure_layers(figure, document->background_editing ? 1 : get_ptr_array_count(page->layers)))
        return 0;
    empty_figure_layers(figure);
    // In background editing only cell 1 goes in, pickable and drawable; a page without a
    // background leaves the table empty and still counts as success.
    if (document->background_editing) {
        DocumentLayer *background = page_layer(page, 1);
        return !background || set_layer_flags(background->id, figure, LAYER_PICKABLE | LAYER_DRAWABLE);
    }
    // Walks from the last cell back to cell 0, so the background receives its entry before the
    // page's own layer.
    for (int cell = get_ptr_array_count(page->layers) - 1; cell >= 0; --cell) {
        const DocumentLayer *layer = page_layer(page, cell);
        // A document layer without DOCUMENT_LAYER_PICKABLE is drawn but cannot be picked. The
        // first failing entry ends the rebuild with 0, leaving the entries set so far.
        int flags = (layer->flags & DOCUMENT_LAYER_PICKABLE) ? LAYER_PICKABLE | LAYER_DRAWABLE : LAYER_DRAWABLE;
        if (!set_layer_flags(layer->id, figure, flags)) return 0;
    }
    return 1;
}

// The spacing the figure snaps to on the page: the creator's override, else
// the page's own when it is positive.
static double page_grid_spacing(const CoreDocument *document, const Page *page) {
    // The override only holds outside player mode; a page spacing of 0 or below falls back to 0.5.
    if (!document->player_mode && document->grid_override) return *document->grid_override;
    return page->grid.spacing > 0 ? page->grid.spacing : DEFAULT_GRID_SPACING;
}

int apply_page_grid(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    if (!page || !document->figure) return 0;
    Figure *figure = document->figure;
    set_figure_grid_step(figure, page_grid_spacing(document, page));
    // The grid snaps only when it is both visible and magnetic; a hidden magnetic grid does not
    // pull points.
    figure->grid_magnetism = page->grid.visible && page->grid.magnetic ? 1 : 0;
    // Shapes outside 0 to 2 are shown as shape 0, whatever the page stores.
    figure->grid_shape = page->grid.shape >= 0 && page->grid.shape <= 2 ? page->grid.shape : 0;
    return 1;
}

// Like apply_page_grid, and marks the content changed so the page is drawn again; nothing is
// marked when no page is current.
int refresh_page_grid(CoreDocument *document) {
    if (!apply_page_grid(document)) return 0;
    document->changes |= CHANGE_CONTENT;
    return 1;
}

int apply_page_calc_modes(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    if (!page || !document->figure) return 0;
    // The figure takes the modes as {toggle, values}; sync_page_calc_values_mode reads the values
    // mode back from slot 1 of the same order.
    const int calc_modes[2] = {page->calc_toggle_mode, page->calc_values_mode};
    return set_figure_calc_modes(calc_modes, document->figure);
}

int set_active_layer(CoreDocument *document, int layer_id) {
    if (!document || !document->figure) return 0;
    // The figure's result is returned; the token move below runs whatever that result is.
    int result = set_figure_active_layer(document->figure, layer_id);
    const DocumentLayer *background = page_layer(get_current_page_record(document), 1);
    // The tokens held by background containers follow the active layer, so they lie on the page
    // being drawn; return_background_tokens takes them back before the page's objects are removed
    // or copied.
    if (background) move_container_tokens_to_active_layer(document->figure, background->id);
    return result;
}

int run_page_action(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    if (!page || !page->action || !document->figure) return 0;
    // What the page's script does on entering is part of the page as shown.
    const int modified = document->modified, script_changes = document->figure->script_changes;
    int result = run_figure_action_script(page->action, document->figure);
    document->modified = modified;
    document->figure->script_changes = script_changes;
    return result;
}

int get_page_grid(CoreDocument *document, PageGrid *out_grid) {
    // The output is zeroed first, so a failure leaves an all-zero grid rather than stale values.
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

static int is_palette_tool(int tool) {
    for (int palette_tool : PALETTE_TOOLS)
        if (tool == palette_tool) return 1;
    return 0;
}

// n counts from 1; a number outside the pages changes nothing. The steps run in order: number,
// figure layers, grid, active layer, tool, calculation modes, palette check, then the optional
// page action.
int set_current_page(CoreDocument *document, int n, int run_action) {
    if (!document || !document->figure || n < 1 || n > get_page_count(document)) return 0;
    document->current_page = n;
    const Page *page = get_current_page_record(document);
    Figure *figure = document->figure;
    // A page without a background has none to edit: editing it would show
    // nothing and draw on the page's own layer, which is not shown.
    if (document->background_editing && !page_layer(page, 1)) document->background_editing = 0;
    // A failed rebuild returns 0 with current_page already set to n.
    if (!rebuild_figure_layers(document)) return 0;
    apply_page_grid(document);
    const DocumentLayer *own = page_layer(page, 0);
    const DocumentLayer *background = page_layer(page, 1);
    // While the background is edited only it is shown, and what is drawn
    // goes to it; the page's own layer is not among the figure's layers.
    if (document->background_editing && background)
        set_figure_active_layer(figure, background->id);
    else if (own)
        set_active_layer(document, own->id);
    // The score-selection and number-copy tools carry on across a page switch; any other tool's
    // unfinished work is aborted.
    if (figure->current_tool != TOOL_SELECT_SCORE && figure->current_tool != TOOL_NUMBER_COPY)
        abort_figure_tool(figure);
    apply_page_calc_modes(document);
    // A page with its style palette hidden cannot offer the tools that need it, so the pointer
    // tool takes over.
    if (!page->style_palette_shown && is_palette_tool(figure->current_tool))
        select_figure_tool(figure, TOOL_POINTER, nullptr);
    // Navigation passes 1 so the page's script runs on arrival; the refreshes after edits pass 0
    // so the script does not run again.
    if (run_action) run_page_action(document);
    document->changes |= CHANGE_PAGE_STRUCTURE_SHOWN;
    return 1;
}

// Sets only the number: figure layers, grid, tool and active layer stay as they were.
int set_current_page_number(CoreDocument *document, int n) {
    if (!document || n < 1 || n > get_page_count(document)) return 0;
    document->current_page = n;
    return 1;
}

// ---------------------------------------------------------------------------
// Navigation.

int get_current_page_number(CoreDocument *document) { return document ? document->current_page : 0; }

// Page 1 and the no-page state 0 both have no previous page.
int has_previous_page(CoreDocument *document) { return document && document->current_page > 1 ? 1 : 0; }

int has_next_page(CoreDocument *document) {
    // Requires a current page of at least 1, so a document with current_page 0 has no next page
    // even when it holds pages.
    return document && document->current_page >= 1 && document->current_page < get_page_count(document) ? 1 : 0;
}

int has_several_pages(CoreDocument *document) { return get_page_count(document) > 1 ? 1 : 0; }

// The change bit tells the host the direction of the move; the selection is cleared before the
// switch so nothing stays selected on the page left behind.
int goto_next_page(CoreDocument *document) {
    if (!has_next_page(document)) return 0;
    document->changes |= CHANGE_NEXT_PAGE;
    clear_selection(document);
    return set_current_page(document, document->current_page + 1, 1);
}

int goto_previous_page(CoreDocument *document) {
    if (!has_previous_page(document)) return 0;
    document->changes |= CHANGE_PREVIOUS_PAGE;
    clear_selection(document);
    return set_current_page(document, document->current_page - 1, 1);
}

// Unlike the next and previous moves it sets no direction bit; set_current_page still marks the
// page structure shown.
int goto_last_page(CoreDocument *document) {
    if (get_page_count(document) < 1) return 0;
    clear_selection(document);
    return set_current_page(document, get_page_count(document), 1);
}

// ---------------------------------------------------------------------------
// The selection.

// A macro lies on the layer it was made on, yet nobody sees or picks it there:
// instances on other pages or on the background may use it. Taken with the
// layer's objects, deleting them would take those instances too; it stays
// out unless all of its instances are taken as well.
static void leave_out_shared_macros(Figure *figure) {
    // A selected macro stays selected only when every non-null dependant is selected too; the
    // first unselected dependant deselects it and ends its check.
    for (FigureObject *macro = figure->objects ? figure->objects->first : nullptr; macro; macro = macro->next) {
        if (macro->kind != KIND_MACRO || !is_object_selected(figure, macro)) continue;
        for (int i = 0; i < macro->dependant_count; ++i) {
            const FigureObject *user = macro->dependants[i];
            if (user && !is_object_selected(figure, user)) {
                set_object_selected(figure, macro, 0);
                break;
            }
        }
    }
}

// Selects only while the pointer tool is active; the change bits are set whatever the tool.
int select_all(CoreDocument *document) {
    if (!document || !document->figure) return 0;
    Figure *figure = document->figure;
    if (figure->current_tool == TOOL_POINTER) {
        const Page *page = get_current_page_record(document);
        // Cell 0 normally, cell 1 while the background is edited: only the layer being drawn on is
        // selected, never the shared background from the page.
        const DocumentLayer *layer = page_layer(page, document->background_editing ? 1 : 0);
        if (layer) {
            select_layer_objects(1, figure, layer->id);
            leave_out_shared_macros(figure);
        } else {
            set_all_objects_selected(figure, 0, 0);
        }
    }
    document->changes |= CHANGE_CONTENT | CHANGE_SELECTION;
    return 1;
}

int clear_selection(CoreDocument *document) {
    if (!document || !document->figure) return 0;
    set_all_objects_selected(document->figure, 0, 0);
    document->changes |= CHANGE_CONTENT | CHANGE_SELECTION;
    return 1;
}

// Runs with both lock modes off, so that locked objects are selected and
// deleted with the others; the modes come back as they were.
struct SuspendedLocks {
    // The two lock modes as they stood before suspend_locks, so that restore_locks puts back
    // exactly those values.
    int move_lock, edit_lock;
};

// Every suspend_locks must be followed by restore_locks on the same figure, or the locks stay off
// after the operation.
static SuspendedLocks suspend_locks(Figure *figure) {
    SuspendedLocks saved = {figure->modes.move_lock_active, figure->modes.edit_lock_active};
    set_figure_move_lock_active_mode(figure, 0);
    set_figure_edit_lock_active_mode(figure, 0);
    return saved;
}

static void restore_locks(Figure *figure, SuspendedLocks saved) {
    set_figure_move_lock_active_mode(figure, saved.move_lock);
    set_figure_edit_lock_active_mode(figure, saved.edit_lock);
}

// Deletes every object of a layer, whatever the locks.
static void delete_layer_objects(Figure *figure, int layer_id) {
    // Any selection the caller had is lost: the layer is selected, deleted and the selection
    // cleared before the locks return.
    SuspendedLocks saved = suspend_locks(figure);
    select_layer_objects(1, figure, layer_id);
    delete_selected_objects(figure);
    set_all_objects_selected(figure, 0, 0);
    restore_locks(figure, saved);
}

// The tokens held by containers of the page's background lie on the layer of
// the page shown, yet they are the background's: before the page's own
// objects are taken away or copied, they go back onto the background.
static void return_background_tokens(CoreDocument *document, const Page *page) {
    const DocumentLayer *background = page_layer(page, 1);
    // Without a background there are no background tokens to move, and nothing happens.
    if (background) move_container_tokens_to_layer(document->figure, background->id, background->id);
}

// 1 when a page other than the given one shows the layer of that id.
static int layer_shown_elsewhere(CoreDocument *document, const Page *page, int layer_id) {
    // Compares ids in every cell of every other page, so a layer used there as own layer or as
    // background counts alike.
    for (int i = 0; i < get_page_count(document); ++i) {
        const Page *other = static_cast<const Page *>(document->pages->items[i]);
        if (other == page) continue;
        for (int cell = 0; cell < get_ptr_array_count(other->layers); ++cell)
            if (static_cast<const DocumentLayer *>(other->layers->items[cell])->id == layer_id) return 1;
    }
    return 0;
}

// An object drawn again on another page or on the background is the one
// already there, taken up: it lies on both layers. The page that goes only
// lets go of it: it leaves the selection to delete and loses the page's layer.
static void release_objects_shown_elsewhere(CoreDocument *document, const Page *page, int own_id) {
    Figure *figure = document->figure;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        // Only objects lying on two or more layers, one being the going page's own, can be shown
        // elsewhere.
        if (object->layer_count < 2 || !is_object_in_layer(object, own_id)) continue;
        int elsewhere = 0;
        for (int i = 0; i < object->layer_count && !elsewhere; ++i)
            elsewhere = object->layer_ids[i] != own_id && layer_shown_elsewhere(document, page, object->layer_ids[i]);
        if (!elsewhere) continue;
        set_object_selected(figure, object, 0);
        int kept = 0;
        // Compacts layer_ids in place, dropping own_id and keeping the order: ids {3, 5} with own
        // layer 3 become {5} with count 1. The pick entry is marked stale because the object's
        // layers changed.
        for (int i = 0; i < object->layer_count; ++i)
            if (object->layer_ids[i] != own_id) object->layer_ids[kept++] = object->layer_ids[i];
        object->layer_count = kept;
        mark_pick_entry_stale(object);
    }
    // Draw order is invalidated once after the walk rather than per object.
    invalidate_layer_draw_order(figure);
}

// A macro is taken by its rank in the figure, not picked on a page: other
// pages may hold its instances. Before the page's objects go, such a macro
// moves onto the layer of a page that uses it, so that it and its instances
// stay.
static void hand_over_shared_macros(Figure *figure, int own_id) {
    for (FigureObject *macro = figure->objects ? figure->objects->first : nullptr; macro; macro = macro->next) {
        // Only macros on the going layer are looked at; a dependant that has no layers or lies on
        // that same layer is skipped.
        if (macro->kind != KIND_MACRO || !is_object_in_layer(macro, own_id)) continue;
        for (int i = 0; i < macro->dependant_count; ++i) {
            const FigureObject *user = macro->dependants[i];
            if (!user || user->layer_count < 1 || is_object_in_layer(user, own_id)) continue;
            // The macro moves wholly onto the first layer of the first dependant found elsewhere;
            // later dependants are not considered for that macro.
            const int layer = user->layer_ids[0];
            clear_object_layers(macro);
            add_object_layer(macro, layer);
            invalidate_layer_draw_order(figure);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Records.

static int copy_text_field(const char *source, char **target) {
    *target = nullptr;
    // The target is set to null first, so if the copy fails free_page never releases a text still
    // owned by the source; a null source gives 1 and a null target.
    return !source || (*target = duplicate_text(source)) != nullptr;
}

Page *copy_page(const Page *source) {
    if (!source) return nullptr;
    Page *page = create_page();
    if (!page) return nullptr;
    PtrArray *layers = page->layers;
    // The fresh layer list and the initial view angles from create_page are kept, so the copy
    // starts with an empty layer list and the default initial angles, not the source's.
    const double initial_azimuth = page->initial_azimuth, initial_elevation = page->initial_elevation;
    *page = *source;
    page->layers = layers;
    page->own_layer_id = 0;
    page->initial_azimuth = initial_azimuth;
    page->initial_elevation = initial_elevation;
    int sound = copy_text_field(source->name, &page->name);
    // Every field is copied even after a failure, so each text field ends either owned by the copy
    // or null when free_page runs.
    sound = copy_text_field(source->sheet.image_key, &page->sheet.image_key) && sound;
    sound = copy_text_field(source->background.image_key, &page->background.image_key) && sound;
    sound = copy_text_field(source->action, &page->action) && sound;
    if (!sound) {
        free_page(page);
        return nullptr;
    }
    return page;
}

// The appended page becomes current by number only, as the last page.
int append_page(CoreDocument *document, Page *page) {
    if (!document || !page || append_ptr_array(document->pages, page) != 0) return 0;
    document->current_page = get_page_count(document);
    return 1;
}

int insert_page_record(CoreDocument *document, Page *page) {
    if (!document || !page) return 0;
    // Same position rule as add_page_after_current: with page 2 current the record becomes page 3.
    const int position = document->current_page;  // 0-based index right after the current page
    if (insert_ptr_array(position, document->pages, page) != 0) return 0;
    document->current_page = position + 1;
    return 1;
}

int move_page_record(CoreDocument *document, int n) {
    const int count = get_page_count(document);
    if (!document || n < 1 || n > count || document->current_page < 1) return 0;
    // Moves the current record to position n; the pages between shift by one. With five pages,
    // moving page 2 to 4 makes the old pages 3 and 4 into 2 and 3.
    void *page = document->pages->items[document->current_page - 1];
    remove_ptr_array_at(document->current_page - 1, document->pages);
    insert_ptr_array(n - 1, document->pages, page);  // cannot grow: one slot was just freed
    document->current_page = n;
    return 1;
}

int remove_page_record(CoreDocument *document) {
    Page *page = get_current_page_record(document);
    if (!page) return 0;
    // The current number is kept, so the following page takes the removed one's place; after
    // removing the last page the previous page becomes current, and removing the only page leaves
    // 0.
    remove_ptr_array_at(document->current_page - 1, document->pages);
    free_page(page);
    const int count = get_page_count(document);
    if (document->current_page > count) document->current_page = count;
    return 1;
}

const char *get_page_name(CoreDocument *document, int n) {
    if (!document) return nullptr;
    // n counts from 1; the name may be null for an unnamed page.
    const Page *page = static_cast<const Page *>(get_ptr_array_item(document->pages, n - 1));
    return page ? page->name : nullptr;
}

// ---------------------------------------------------------------------------
// Document layers and the layers of the current page.

static int document_layer_in_use(CoreDocument *document, const DocumentLayer *layer) {
    // Compared by pointer, as pages list the document's layer records themselves.
    for (int i = 0; i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(document->pages->items[i]);
        for (int cell = 0; cell < get_ptr_array_count(page->layers); ++cell)
            if (page->layers->items[cell] == layer) return 1;
    }
    return 0;
}

int remove_document_layer(CoreDocument *document, int position) {
    if (!document) return 0;
    // position is a 1-based place in document->layers, not a layer id; discard_duplicate and
    // remove_current_page find the position from the id first.
    DocumentLayer *layer = static_cast<DocumentLayer *>(get_ptr_array_item(document->layers, position - 1));
    // A page showing it would point at freed memory.
    if (!layer || document_layer_in_use(document, layer)) return 0;
    remove_ptr_array_at(position - 1, document->layers);
    free_document_layer(layer);
    return 1;
}

int get_document_layer_count(CoreDocument *document) { return document ? get_ptr_array_count(document->layers) : 0; }

int set_document_layer_name(CoreDocument *document, int position, const char *name) {
    // Same rule as set_page_name: the old name is released only once the copy exists, and null
    // clears it.
    if (!document) return 0;
    DocumentLayer *layer = static_cast<DocumentLayer *>(get_ptr_array_item(document->layers, position - 1));
    if (!layer) return 0;
    char *copy = nullptr;
    if (name && !(copy = duplicate_text(name))) return 0;
    release_block(layer->name);
    layer->name = copy;
    return 1;
}

int get_page_layer_count(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    return page ? get_ptr_array_count(page->layers) : 0;
}

// n counts from 1 in the current page's list; 0 for a missing cell, which no layer id can be since
// ids start at 1.
int get_page_layer_id(CoreDocument *document, int n) {
    const DocumentLayer *layer = page_layer(get_current_page_record(document), n - 1);
    return layer ? layer->id : 0;
}

int get_page_layer_flags(CoreDocument *document, int n) {
    const DocumentLayer *layer = page_layer(get_current_page_record(document), n - 1);
    return layer ? layer->flags : 0;
}

int insert_page_layer(CoreDocument *document, int place, int layer_position) {
    Page *page = get_current_page_record(document);
    // place is a 1-based position in the page's list and layer_position a 1-based position in the
    // document's list.
    DocumentLayer *layer = static_cast<DocumentLayer *>(get_ptr_array_item(document ? document->layers : nullptr,
                                                                           layer_position - 1));
    if (!page || !layer || place < 1) return 0;
    return insert_ptr_array(place - 1, page->layers, layer) == 0 ? 1 : 0;
}

int remove_page_background_layer(CoreDocument *document) {
    Page *page = get_current_page_record(document);
    // Only the page's reference in cell 1 goes; the layer record stays in the document and on any
    // other page that lists it.
    if (!page || get_ptr_array_count(page->layers) < 2) return 0;
    return remove_ptr_array_at(1, page->layers) == 0 ? 1 : 0;
}

int get_page_own_layer(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    return page ? page->own_layer_id : 0;
}

int set_page_own_layer(CoreDocument *document) {
    // Records cell 0's id as the page's own layer; a page with an empty list keeps its old value
    // and returns 0.
    Page *page = get_current_page_record(document);
    const DocumentLayer *own = page_layer(page, 0);
    if (!own) return 0;
    page->own_layer_id = own->id;
    return 1;
}

int page_has_background(CoreDocument *document) { return get_page_layer_count(document) > 1 ? 1 : 0; }

int is_background_editing(CoreDocument *document) { return document ? document->background_editing : 0; }

// Switching on needs a background; switching off returns to the page's normal view through
// set_current_page without running the page action.
int set_background_editing(CoreDocument *document, int on) {
    Page *page = get_current_page_record(document);
    if (!page || !document->figure) return 0;
    if (on) {
        const DocumentLayer *background = page_layer(page, 1);
        if (!background) return 0;
        // The flag is set before the rebuild so that rebuild_figure_layers puts in the background
        // alone; if the rebuild fails the flag stays set and 0 is returned.
        document->background_editing = 1;
        if (!rebuild_figure_layers(document)) return 0;
        set_figure_active_layer(document->figure, background->id);
        abort_figure_tool(document->figure);
    } else {
        document->background_editing = 0;
        set_current_page(document, document->current_page, 0);
    }
    document->changes |= CHANGE_PAGES;
    return 1;
}

// n is a 1-based position in document->layers; 0 removes the page's background.
int set_page_background_layer(CoreDocument *document, int n) {
    Page *page = get_current_page_record(document);
    if (!page || n < 0 || n > get_document_layer_count(document)) return 0;
    if (!open_edit_undo_point(document, 0)) return 0;
    // The tokens of the background left go with it; those of a background
    // shown instead come onto the page when it is shown again below.
    return_background_tokens(document, page);
    remove_page_background_layer(document);
    // Place 2 puts the layer in cell 1, where page_layer looks for the background.
    if (n > 0) insert_page_layer(document, 2, n);
    // A page left without a background cannot stay in background editing.
    if (n == 0 && document->background_editing) {
        document->background_editing = 0;
        document->changes |= CHANGE_PAGES;
    }
    clear_selection(document);
    // Shows the page again with its new layers, which also moves the new background's tokens onto
    // the active layer.
    set_current_page(document, document->current_page, 0);
    commit_undo_point(document);
    document->changes |= CHANGE_CONTENT | CHANGE_PAGE_STRUCTURE;
    document->modified = 1;
    return 1;
}

// ---------------------------------------------------------------------------
// Renumbering goto_page references.

// The leading decimal digits of an argument as a page number; 0 when there
// are none or they do not fit.
static int leading_page_number(const char *text) {
    // Reads the leading digits: "12abc" gives 12, "abc" and "" give 0, and a value past INT_MAX
    // gives 0.
    long value = 0;
    int digits = 0;
    for (const char *c = text; *c >= '0' && *c <= '9'; ++c, ++digits) {
        value = value * 10 + (*c - '0');
        if (value > INT_MAX) return 0;
    }
    return digits ? (int)value : 0;
}

// The page the first argument of a goto_page row names as the renumbering
// reads it, or 0; the argument's length (up to its "," and trailing blanks)
// goes to *out_length. A sign "+" before the digits counts, as the script
// runner goes to that page.
static int first_argument_page(const char *arguments, int *out_length) {
    // The argument ends at the first comma, minus trailing blanks: "+3 , x" has length 2 and names
    // page 3. Leading blanks are not skipped, so " 3" names no page.
    int length = (int)strcspn(arguments, ",");
    while (length > 0 && strchr(" \t\r\n", arguments[length - 1])) --length;
    *out_length = length;
    return leading_page_number(arguments[0] == '+' ? arguments + 1 : arguments);
}

// For each goto_page row, a target equal to old_page becomes new_page and a target in lo..hi moves
// by shift; others stay. *out_text stays null when no target changes; the caller owns any text
// returned.
int renumber_goto_page_args(const char *text, int lo, int hi, int shift, int old_page, int new_page,
                            char **out_text) {
    if (out_text) *out_text = nullptr;
    if (!out_text) return 0;
    if (!text) return 1;
    // Read by the parser the scripts run through, so that every target they
    // go to is found however it is spaced; the rows read before a syntax
    // error count, as they did when the script was written. Only the
    // targets' digits change: the rest of the text stays as it stood.
    ActionTable table;
    zero_block(sizeof table, &table);
    int error = -1;
    // A read that stops at a reported syntax error (error 0 or more) still renumbers the rows
    // before it; only a failure with no error position makes the whole call fail.
    int failed = !read_action_table_text(&table, text, &error) && error < 0;
    TextBuffer rebuilt = {0, 0, nullptr};
    int copied = 0, changed = 0;
    for (int i = 0; !failed && i < table.row_count; ++i) {
        const ActionRow *row = &table.rows[i];
        if (strcmp(row->command, "goto_page") != 0) continue;
        int length = 0;
        const int g = first_argument_page(row->arguments, &length);
        // Rows whose first argument names no page, including "0", are left untouched.
        if (g <= 0) continue;
        // A target a shift would carry past the largest int names no page a
        // document can hold: it stays.
        const int shifts = g >= lo && g <= hi && (long long)g + shift <= INT_MAX;
        // old_page is tested first, so the moved page's own number is set outright rather than
        // shifted with its neighbours.
        const int target = g == old_page ? new_page : shifts ? g + shift : g;
        if (target == g) continue;
        char number[16];
        snprintf(number, sizeof number, "%d", target);
        // The text since the last change is copied verbatim, then the new number; the whole first
        // argument is replaced, so "+3" shifted by 1 is written "4". The slices rely on the rows'
        // argument offsets rising in table order.
        failed = append_text_bytes(&rebuilt, row->argument_offset - copied, text + copied) != 1 ||
                 append_text(&rebuilt, number) != 1;
        // The next slice starts just past the old argument, so anything after its comma is copied
        // unchanged.
        copied = row->argument_offset + length;
        changed = 1;
    }
    clear_action_table(&table);
    if (!failed && changed) {
        failed = append_text(&rebuilt, text + copied) != 1;
        *out_text = failed ? nullptr : static_cast<char *>(allocate_block((size_t)rebuilt.length + 1));
        if (*out_text) {
            memcpy(*out_text, rebuilt.data, (size_t)rebuilt.length);
            (*out_text)[rebuilt.length] = '\0';
        }
        failed = !*out_text;
    }
    free_text_buffer(&rebuilt);
    return failed ? 0 : 1;
}

// An object counts as soon as one of its layer ids names a document layer.
static int object_on_document_layer(CoreDocument *document, const FigureObject *object) {
    for (int i = 0; i < object->layer_count; ++i)
        if (find_document_layer(document, object->layer_ids[i])) return 1;
    return 0;
}

int renumber_goto_page_targets(CoreDocument *document, int lo, int hi, int shift, int old_page, int new_page) {
    if (!document) return 0;
    int sound = 1;
    for (int i = 0; i < get_page_count(document); ++i) {
        Page *page = static_cast<Page *>(document->pages->items[i]);
        char *renumbered = nullptr;
        // A failed page still lets the others be renumbered; the page's action is replaced only
        // when a renumbered copy came back.
        if (!renumber_goto_page_args(page->action, lo, hi, shift, old_page, new_page, &renumbered)) sound = 0;
        if (!renumbered) continue;
        release_block(page->action);
        page->action = renumbered;
    }
    // Object scripts are reached directly, whatever the tool and without
    // touching the selection.
    Figure *figure = document->figure;
    for (FigureObject *object = figure && figure->objects ? figure->objects->first : nullptr; object;
         object = object->next) {
        if (!object_on_document_layer(document, object)) continue;
        char *text = nullptr, *renumbered = nullptr;
        if (!read_object_action_text(object, &text) || !text) continue;
        if (!renumber_goto_page_args(text, lo, hi, shift, old_page, new_page, &renumbered)) sound = 0;
        // Object texts are read, renumbered and written back one by one; any failure makes the
        // result 0 but the walk goes on.
        if (renumbered && !store_object_action_text(object, renumbered)) sound = 0;
        release_block(text);
        release_block(renumbered);
    }
    return sound;
}

// ---------------------------------------------------------------------------
// Page operations.

// Commits the operation's undo step; an operation that failed (no change
// bits) leaves the modified flag alone.
static void finish_page_operation(CoreDocument *document, unsigned changes) {
    // Always commits, so every open_edit_undo_point an operation opened is closed even when the
    // operation fails.
    commit_undo_point(document);
    document->changes |= changes;
    if (changes) document->modified = 1;
}

int insert_page(CoreDocument *document) {
    Page *current = get_current_page_record(document);
    if (!current || !document->figure) return 0;
    if (!open_edit_undo_point(document, 0)) return 0;
    DocumentLayer *background = page_layer(current, 1);
    const int c = document->current_page;
    // The name is made while only the existing pages are present; a missing pattern or a failed
    // build leaves the new page unnamed.
    char *name = make_unique_page_name(document, lookup_string(document->string_table, "page_new_name"));
    if (!add_page_after_current(document)) {
        release_block(name);
        finish_page_operation(document, 0);
        return 0;
    }
    // Only now that the page exists do references to later pages move.
    renumber_goto_page_targets(document, c + 1, INT_MAX, 1, 0, 0);
    Page *page = get_current_page_record(document);
    page->name = name;
    // The new page shows the same background layer record as the page it follows.
    if (background) append_ptr_array(page->layers, background);
    clear_selection(document);
    // The figure is rebuilt for the new page; its action is not run.
    set_current_page(document, document->current_page, 0);
    finish_page_operation(document, CHANGE_CONTENT | CHANGE_PAGE_STRUCTURE | CHANGE_PAGES);
    return 1;
}

// "%2" of a duplicate's name pattern becomes 1, 2, 3 ... until no page has
// that name. Only the pattern's own "%2" is numbered: the source's name goes
// in last, so that a "%2" in it stays as it was written.
static char *make_duplicate_name(CoreDocument *document, const char *source_name) {
    // The name pattern, looked up from the string table, with "%1" alone when it is missing: then
    // the copy takes the source name unchanged.
    const char *pattern = lookup_string(document->string_table, "page_new_duplicate_name");
    if (!pattern) pattern = "%1";
    // Without "%2" the name is not checked against the other pages.
    if (!strstr(pattern, "%2")) return replace_all(pattern, "%1", source_name);
    for (int a = 1; a > 0; ++a) {
        char number[16];
        snprintf(number, sizeof number, "%d", a);
        // With pattern "%1 (%2)" and source "Intro" where "Intro (1)" exists, round 2 gives "Intro
        // (2)".
        char *numbered = replace_all(pattern, "%2", number);
        char *name = numbered ? replace_all(numbered, "%1", source_name) : nullptr;
        release_block(numbered);
        if (!name) break;
        int taken = 0;
        for (int i = 0; i < get_page_count(document) && !taken; ++i) {
            const Page *page = static_cast<const Page *>(document->pages->items[i]);
            taken = page->name && strcmp(page->name, name) == 0;
        }
        if (!taken) return name;
        release_block(name);
    }
    return nullptr;
}

// Takes back a copy that could not be completed: its objects, its own layer
// and its record; the source page becomes current again.
static void discard_duplicate(CoreDocument *document, int source_number) {
    Page *copy = get_current_page_record(document);
    const DocumentLayer *own = page_layer(copy, 0);
    // The copy's objects are deleted first, while the copy is still current and its own layer
    // known.
    if (own) delete_layer_objects(document->figure, own->id);
    const int own_id = copy ? copy->own_layer_id : 0;
    // The record goes before the layer, because remove_document_layer refuses a layer that a page
    // still lists. The layer is found by id and removed by its position.
    remove_page_record(document);
    for (int i = 0; own_id && i < get_document_layer_count(document); ++i)
        if (static_cast<DocumentLayer *>(document->layers->items[i])->id == own_id) {
            remove_document_layer(document, i + 1);
            break;
        }
    set_current_page(document, source_number, 0);
}

int duplicate_page(CoreDocument *document) {
    // The steps run in order: copy the page's own objects as text, copy the record, insert it
    // after the source with a new own layer and the same background, make it current, then paste
    // the text onto it.
    Page *source = get_current_page_record(document);
    if (!source || !document->figure) return 0;
    Figure *figure = document->figure;
    const int source_number = document->current_page;
    if (!open_edit_undo_point(document, 0)) return 0;
    // The page's own objects are copied, not those of the background it shares.
    if (document->background_editing) set_background_editing(document, 0);
    set_current_tool(document, TOOL_POINTER, -1, nullptr);
    DocumentLayer *background = page_layer(source, 1);

    char *copied = nullptr;
    int copied_length = 0;
    // Background tokens go back first, so select_all on the own layer does not copy them.
    return_background_tokens(document, source);
    // Locks are lifted only for selecting and copying, so locked objects are copied too.
    SuspendedLocks saved = suspend_locks(figure);
    select_all(document);
    int copied_ok = copy_figure_selection(figure, &copied, &copied_length);
    restore_locks(figure, saved);
    const DocumentLayer *source_own = page_layer(source, 0);
    // The source is still current; setting its own layer active again puts the background tokens
    // back on the page shown.
    if (source_own) set_active_layer(document, source_own->id);
    Page *copy = copied_ok ? copy_page(source) : nullptr;
    // A source without a name gives an unnamed copy; a named source whose numbered name cannot be
    // made aborts.
    char *name = copy && source->name ? make_duplicate_name(document, source->name) : nullptr;
    if (!copy || (source->name && !name)) {
        release_block(copied);
        release_block(name);
        free_page(copy);
        clear_selection(document);
        finish_page_operation(document, 0);
        return 0;
    }
    // Replaces the name copy_page duplicated from the source with the numbered one.
    release_block(copy->name);
    copy->name = name;

    // The id is chosen before the record goes in; add_document_layer creates the layer with it
    // below.
    const int own_id = new_document_layer_id(document);
    if (!insert_page_record(document, copy)) {
        free_page(copy);
        release_block(copied);
        finish_page_operation(document, 0);
        return 0;
    }
    // Cell 0 gets the new own layer and cell 1 the source's background, if any.
    int placed = add_document_layer(document, own_id) &&
                 append_ptr_array(copy->layers, find_document_layer(document, own_id)) == 0 &&
                 (!background || append_ptr_array(copy->layers, background) == 0);
    copy->own_layer_id = own_id;
    clear_selection(document);
    // The copy becomes the figure's page with its own layer active, so the pasted objects land on
    // it.
    placed = placed && set_current_page(document, document->current_page, 0);

    PasteOptions options;
    zero_block(sizeof options, &options);
    // The copy's action is handed to the paste; a rewritten text the paste returns in result_text
    // replaces it below.
    options.caller_text = copy->action;
    placed = placed && paste_figure_text(figure, &options, copied_length, copied) == 1;
    release_block(copied);
    if (!placed) {
        release_block(options.result_text);
        // Takes back whatever was pasted, the record and its own layer, and shows the source page
        // again.
        discard_duplicate(document, source_number);
        clear_selection(document);
        finish_page_operation(document, 0);
        return 0;
    }
    // The remapped action is stored inside this step: an undo point of its
    // own would drop the "before" state of the duplicate.
    if (options.result_text) {
        release_block(copy->action);
        copy->action = options.result_text;
    }
    // The copy pushes the later pages on, as an inserted page does: a button
    // that led to the page after the source must still lead there, not to
    // the copy. Done last, so the copy's own scripts follow too.
    renumber_goto_page_targets(document, source_number + 1, INT_MAX, 1, 0, 0);
    clear_selection(document);
    finish_page_operation(document, CHANGE_CONTENT | CHANGE_PAGE_STRUCTURE | CHANGE_PAGES);
    return 1;
}

int remove_current_page(CoreDocument *document) {
    Page *page = get_current_page_record(document);
    // A document always keeps one page.
    if (!page || !document->figure || get_page_count(document) < 2) return 0;
    if (!open_edit_undo_point(document, 0)) return 0;
    // Read before the record is freed; it is used to find the own layer in the document after
    // removal.
    const int own_id = page->own_layer_id;
    // Decides below whether the page after or the page before becomes current.
    const int was_last = document->current_page == get_page_count(document);
    // The page's own objects go, not those of the background other pages show.
    if (document->background_editing) set_background_editing(document, 0);
    set_current_tool(document, TOOL_POINTER, -1, nullptr);
    return_background_tokens(document, page);
    const DocumentLayer *own = page_layer(page, 0);
    // A file may list the layer a page draws on for another page too (as
    // that page's own or as its background): the other page still shows its
    // objects, which stay with it.
    const int own_shown_elsewhere = own && layer_shown_elsewhere(document, page, own->id);
    if (!own_shown_elsewhere) {
        // Handing macros over first takes them off the own layer, so select_all below no longer
        // selects them.
        if (own) hand_over_shared_macros(document->figure, own->id);
        SuspendedLocks saved = suspend_locks(document->figure);
        select_all(document);
        // Objects that other pages also show are deselected and lose only this page's layer, so
        // they survive the delete.
        if (own) release_objects_shown_elsewhere(document, page, own->id);
        // What the page's objects were built on may lie on the shared
        // background, which the other pages still show: only helpers of this
        // page go.
        if (own)
            delete_selected_objects_of_layer(document->figure, own->id);
        else
            delete_selected_objects(document->figure);
        restore_locks(document->figure, saved);
    }
    const int removed = document->current_page;
    remove_page_record(document);
    for (int i = 0; i < get_document_layer_count(document); ++i) {
        DocumentLayer *layer = static_cast<DocumentLayer *>(document->layers->items[i]);
        if (layer->id != own_id) continue;
        // The own layer leaves the document unless it is marked shared; the search stops at the
        // first matching id.
        if (!layer->shared) remove_document_layer(document, i + 1);
        break;
    }
    int next = removed;
    // Removing the last page shows the one before; otherwise the page that moved up into the same
    // number.
    if (was_last)
        next = removed - 1;
    else
        renumber_goto_page_targets(document, removed + 1, INT_MAX, -1, 0, 0);
    // The page shown next runs its action; backgrounds whose image no page names any more are then
    // released.
    set_current_page(document, next, 1);
    purge_unused_backgrounds(document);
    finish_page_operation(document, CHANGE_CONTENT | CHANGE_SELECTION | CHANGE_PAGE_STRUCTURE | CHANGE_PAGES);
    return 1;
}

int move_current_page(CoreDocument *document, int n) {
    const int c = get_current_page_number(document);
    // Checked before anything is renumbered: a position outside the pages
    // changes nothing.
    if (!document || c < 1 || n == c || n < 1 || n > get_page_count(document)) return 0;
    if (!open_edit_undo_point(document, 0)) return 0;
    // Moving page 2 to 4: targets 3 and 4 become 2 and 3, and 2 becomes 4. Moving page 4 to 2:
    // targets 2 and 3 become 3 and 4, and 4 becomes 2.
    if (c < n)
        renumber_goto_page_targets(document, c + 1, n, -1, c, n);
    else
        renumber_goto_page_targets(document, n, c - 1, 1, c, n);
    // The renumbering does not depend on page order, so the record is moved afterwards.
    move_page_record(document, n);
    finish_page_operation(document, CHANGE_PAGES);
    return 1;
}

// ---------------------------------------------------------------------------
// Appearances.

static void reset_appearance(PageAppearance *appearance, double grey) {
    // Zeroes the whole appearance, image key pointer included, without releasing it: only an
    // appearance that owns no key should be reset.
    zero_block(sizeof *appearance, appearance);
    set_color(appearance->color, grey, grey, grey, 1.0);
}

void init_page_appearances(PageAppearance *sheet, PageAppearance *background) {
    if (sheet) reset_appearance(sheet, 1.0);
    if (background) reset_appearance(background, BACKGROUND_GREY);
}

int copy_page_appearance(PageAppearance *destination, const PageAppearance *source) {
    // The key is duplicated before the destination's is released, so a failed copy leaves the
    // destination as it was.
    if (!destination || !source) return 0;
    char *key = nullptr;
    if (source->image_key && !(key = duplicate_text(source->image_key))) return 0;
    release_block(destination->image_key);
    *destination = *source;
    destination->image_key = key;
    return 1;
}

int get_page_appearances(CoreDocument *document, PageAppearance *out_sheet, PageAppearance *out_background) {
    // Both outputs are zeroed first; each filled output gets its own copy of the image key, which
    // the caller releases.
    if (out_sheet) zero_block(sizeof *out_sheet, out_sheet);
    if (out_background) zero_block(sizeof *out_background, out_background);
    const Page *page = get_current_page_record(document);
    if (!page) return 0;
    // A failure on the sheet still lets the background be copied; the result is 0 if either
    // failed.
    int sound = !out_sheet || copy_page_appearance(out_sheet, &page->sheet);
    return (!out_background || copy_page_appearance(out_background, &page->background)) && sound;
}

// Compares colour, alleviation, position mode and image key text; two null keys are equal, a null
// key and a set one differ.
int page_appearances_equal(const PageAppearance *a, const PageAppearance *b) {
    if (!a || !b) return 0;
    for (int i = 0; i < 4; ++i)
        if (a->color[i] != b->color[i]) return 0;
    if (a->alleviation != b->alleviation || a->position_mode != b->position_mode) return 0;
    if (!a->image_key || !b->image_key) return a->image_key == b->image_key;
    return strcmp(a->image_key, b->image_key) == 0;
}

int set_appearance_colour(PageAppearance *appearance, double r, double g, double b, double a) {
    if (!appearance) return 0;
    set_color(appearance->color, r, g, b, a);
    return 1;
}

int set_page_appearances(CoreDocument *document, const PageAppearance *sheet, const PageAppearance *background,
                         int all) {
    return document ? set_numbered_page_appearances(document, document->current_page, sheet, background, all) : 0;
}

// all applies the appearances to every page, otherwise only page n; a null sheet or background
// leaves that part unchanged on each page.
int set_numbered_page_appearances(CoreDocument *document, int n, const PageAppearance *sheet,
                                  const PageAppearance *background, int all) {
    if (!document || n < 1 || n > get_page_count(document)) return 0;
    if (!open_edit_undo_point(document, 0)) return 0;
    // An image chosen before an undo purged it comes back from aside.
    const PageAppearance *layers[2] = {sheet, background};
    for (const PageAppearance *layer : layers)
        if (layer && restore_background_media(document, layer->image_key)) document->changes |= CHANGE_MEDIA;
    int changed = 0;
    for (int i = 0; i < get_page_count(document); ++i) {
        if (!all && i != n - 1) continue;
        Page *page = static_cast<Page *>(document->pages->items[i]);
        // A page is copied to only when it differs; changed records whether any copy took place.
        if (sheet && !page_appearances_equal(sheet, &page->sheet)) changed |= copy_page_appearance(&page->sheet, sheet);
        if (background && !page_appearances_equal(background, &page->background))
            changed |= copy_page_appearance(&page->background, background);
    }
    // Images no page names any longer are released, and the undo step closes even when nothing
    // changed; the result is 1 whether or not a copy failed.
    purge_unused_backgrounds(document);
    commit_undo_point(document);
    // The page is drawn again, and the undo button and modified mark follow.
    if (changed) {
        document->modified = 1;
        document->changes |= CHANGE_CONTENT;
    }
    return 1;
}

// Builds a comma-separated list of every non-empty sheet and background key of every page,
// duplicates included, e.g. "a,b,a". Null when a concatenation fails; the caller releases the
// list.
char *collect_appearance_media_keys(CoreDocument *document) {
    if (!document) return nullptr;
    char *keys = duplicate_text("");
    for (int i = 0; keys && i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(document->pages->items[i]);
        const char *page_keys[2] = {page->sheet.image_key, page->background.image_key};
        for (const char *key : page_keys) {
            if (!key || !*key) continue;
            if ((*keys && !concat_string(&keys, ",")) || !concat_string(&keys, key)) {
                release_block(keys);
                return nullptr;
            }
        }
    }
    return keys;
}

static int key_in_list(const char *keys, const char *key) {
    // Matches whole entries only: in "xab,ab" the key "ab" is found at its second place, where it
    // follows a comma and reaches the end; "b" is not found in "ab,bc".
    const size_t length = strlen(key);
    for (const char *at = strstr(keys, key); at; at = strstr(at + 1, key))
        if ((at == keys || at[-1] == ',') && (at[length] == ',' || at[length] == '\0')) return 1;
    return 0;
}

// Returns 0 only when the key list cannot be built; otherwise every unlisted picture in the
// backgrounds group is released.
int purge_unused_backgrounds(CoreDocument *document) {
    if (!document) return 0;
    char *keys = collect_appearance_media_keys(document);
    if (!keys) return 0;
    // Releasing may remove the entry, so the walk starts over after each one.
    for (int released = 1; released;) {
        released = 0;
        for (int i = 0; i < get_ptr_array_count(document->media); ++i) {
            MediaEntry *entry = static_cast<MediaEntry *>(document->media->items[i]);
            // Only pictures are released as backgrounds: a model a file lists
            // among them would stay in the group and be found again for ever.
            if (entry->type != MEDIA_IMAGE || !(entry->groups & MEDIA_GROUP_BACKGROUNDS) ||
                key_in_list(keys, entry->key))
                continue;
            // The key is copied out first because releasing may free the entry that holds it.
            char key[sizeof entry->key];
            memcpy(key, entry->key, sizeof key);
            release_background_media(document, key);
            released = 1;
            break;
        }
    }
    release_block(keys);
    return 1;
}

// Restores the media of every page's sheet and background key; returns nonzero when any came back
// and then marks the media changed.
int restore_page_backgrounds(CoreDocument *document) {
    int restored = 0;
    for (int i = 0; i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(document->pages->items[i]);
        restored |= restore_background_media(document, page->sheet.image_key);
        restored |= restore_background_media(document, page->background.image_key);
    }
    if (restored) document->changes |= CHANGE_MEDIA;
    return restored;
}

// ---------------------------------------------------------------------------
// View angles.

static int read_page_double(CoreDocument *document, double Page::*field, double *out) {
    // The output is zeroed before the page is looked up, so failure leaves 0; the field is chosen
    // by member pointer.
    if (out) *out = 0;
    const Page *page = get_current_page_record(document);
    if (!page || !out) return 0;
    *out = page->*field;
    return 1;
}

static int read_page_int(CoreDocument *document, int Page::*field, int *out) {
    if (out) *out = 0;
    const Page *page = get_current_page_record(document);
    if (!page || !out) return 0;
    *out = page->*field;
    return 1;
}

// Stores the angle as given, with no undo step and no modified mark, unlike the view locks.
int set_page_azimuth(CoreDocument *document, double degrees) {
    Page *page = get_current_page_record(document);
    if (!page) return 0;
    page->azimuth = degrees;
    return 1;
}

int set_page_elevation(CoreDocument *document, double degrees) {
    Page *page = get_current_page_record(document);
    if (!page) return 0;
    page->elevation = degrees;
    return 1;
}

int get_page_azimuth(CoreDocument *document, double *out) { return read_page_double(document, &Page::azimuth, out); }
int get_page_elevation(CoreDocument *document, double *out) {
    return read_page_double(document, &Page::elevation, out);
}
int get_page_initial_azimuth(CoreDocument *document, double *out) {
    return read_page_double(document, &Page::initial_azimuth, out);
}
int get_page_initial_elevation(CoreDocument *document, double *out) {
    return read_page_double(document, &Page::initial_elevation, out);
}
int get_page_azimuth_locked(CoreDocument *document, int *out) {
    return read_page_int(document, &Page::azimuth_locked, out);
}
int get_page_elevation_locked(CoreDocument *document, int *out) {
    return read_page_int(document, &Page::elevation_locked, out);
}

// A page switch that is saved with the document: an undo step when it changes.
static int set_page_switch(CoreDocument *document, int Page::*field, int on, unsigned changes) {
    // The value is reduced to 0 or 1; an unchanged switch returns 1 with no undo step and no
    // change bits.
    Page *page = get_current_page_record(document);
    if (!page) return 0;
    on = on ? 1 : 0;
    if (page->*field == on) return 1;
    if (!open_edit_undo_point(document, 0)) return 0;
    page->*field = on;
    commit_undo_point(document);
    document->modified = 1;
    document->changes |= changes;
    return 1;
}

// A lock is a change of the document like any other: its host marks the
// window modified and offers the undo step.
int set_page_azimuth_locked(CoreDocument *document, int on) {
    return set_page_switch(document, &Page::azimuth_locked, on, CHANGE_CONTENT);
}
int set_page_elevation_locked(CoreDocument *document, int on) {
    return set_page_switch(document, &Page::elevation_locked, on, CHANGE_CONTENT);
}

// Sets 1 only when every page locks both angles; a document without pages gives 1.
int are_all_page_views_locked(CoreDocument *document, int *out) {
    if (out) *out = 0;
    if (!document || !out) return 0;
    int all = 1;
    for (int i = 0; i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(document->pages->items[i]);
        if (!page->azimuth_locked || !page->elevation_locked) all = 0;
    }
    *out = all;
    return 1;
}

int set_document_keeps_view_angles(CoreDocument *document, int on) {
    if (!document) return 0;
    document->keeps_view_angles = on ? 1 : 0;
    return 1;
}

// With keeping off nothing is stored and 1 is returned; with it on, each page's current angles
// become its initial angles.
int store_pages_view_angles(CoreDocument *document) {
    if (!document) return 0;
    if (!document->keeps_view_angles) return 1;
    for (int i = 0; i < get_page_count(document); ++i) {
        Page *page = static_cast<Page *>(document->pages->items[i]);
        page->initial_azimuth = page->azimuth;
        page->initial_elevation = page->elevation;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Page switches and action.

int get_page_style_palette(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    return page ? page->style_palette_shown : 0;
}

// A palette switch only marks the page state changed, not the content.
int set_page_style_palette(CoreDocument *document, int on) {
    return set_page_switch(document, &Page::style_palette_shown, on, CHANGE_PAGE_STATE);
}

int get_page_calc_values_mode(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    return page ? page->calc_values_mode : 0;
}

int get_page_calc_toggle_mode(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    return page ? page->calc_toggle_mode : 0;
}

int set_page_calc_values_mode(CoreDocument *document, int on) {
    // The modes are pushed to the figure after a successful store, including when the value was
    // already set.
    const int result = set_page_switch(document, &Page::calc_values_mode, on, CHANGE_CONTENT | CHANGE_PAGE_STATE);
    if (result) apply_page_calc_modes(document);
    return result;
}

int set_page_calc_toggle_mode(CoreDocument *document, int on) {
    const int result = set_page_switch(document, &Page::calc_toggle_mode, on, CHANGE_CONTENT | CHANGE_PAGE_STATE);
    if (result) apply_page_calc_modes(document);
    return result;
}

// Copies the figure's values mode (slot 1, as apply_page_calc_modes orders them) into the page
// without an undo step; returns 1 only when it differed.
int sync_page_calc_values_mode(CoreDocument *document) {
    Page *page = get_current_page_record(document);
    if (!page || !document->figure) return 0;
    int modes[2] = {0, 0};
    get_figure_calc_modes(modes, document->figure);
    if (page->calc_values_mode == modes[1]) return 0;
    page->calc_values_mode = modes[1];
    return 1;
}

int has_page_action(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    return page && page->action ? 1 : 0;
}

const char *get_page_action(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    return page ? page->action : nullptr;
}

int set_page_action(CoreDocument *document, const char *text) {
    return document ? set_numbered_page_action(document, document->current_page, text) : 0;
}

int find_page_by_own_layer(CoreDocument *document, int layer_id) {
    // Returns the 1-based number of the first page whose own layer has that id; 0 for none, and id
    // 0 is refused since pages without a recorded own layer hold 0.
    if (!document || layer_id == 0) return 0;
    for (int i = 0; i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(get_ptr_array_item(document->pages, i));
        if (page && page->own_layer_id == layer_id) return i + 1;
    }
    return 0;
}

int get_numbered_page_own_layer(CoreDocument *document, int n) {
    if (!document || n < 1 || n > get_page_count(document)) return 0;
    const Page *page = static_cast<const Page *>(get_ptr_array_item(document->pages, n - 1));
    return page ? page->own_layer_id : 0;
}

// With an own layer id the page is found by it; otherwise the number is accepted only when the
// page count still matches and that page records no own layer.
int find_opened_page(CoreDocument *document, int own_layer, int number, int page_count) {
    if (own_layer != 0) return find_page_by_own_layer(document, own_layer);
    if (number < 1 || get_page_count(document) != page_count || get_numbered_page_own_layer(document, number) != 0)
        return 0;
    return number;
}

int set_numbered_page_action(CoreDocument *document, int n, const char *text) {
    if (!document || n < 1 || n > get_page_count(document)) return 0;
    Page *page = static_cast<Page *>(get_ptr_array_item(document->pages, n - 1));
    if (!page) return 0;
    char *copy = nullptr;
    // The copy is made before the undo point opens, so an allocation failure opens no step.
    if (text && !(copy = duplicate_text(text))) return 0;
    if (!open_edit_undo_point(document, 0)) {
        release_block(copy);
        return 0;
    }
    // Both null counts as unchanged, one null as changed, otherwise the texts are compared.
    const int changed = !page->action || !copy ? page->action != copy : strcmp(page->action, copy) != 0;
    release_block(page->action);
    page->action = copy;
    commit_undo_point(document);
    if (changed) {
        document->modified = 1;
        document->changes |= CHANGE_CONTENT;
    }
    // Returns whether the page now has an action, so clearing it with null returns 0 although it
    // succeeded.
    return page->action ? 1 : 0;
}
