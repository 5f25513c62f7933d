// Document settings, properties and attribute entries (see
// document_settings.h). Each entry checks its arguments, forwards to the
// figure or the palette and records what changed.
#include "core/document/document_settings.h"

#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/object_state.h"
#include "core/model/selection_attributes.h"
#include "core/objects/containers.h"
#include "core/objects/number_objects.h"

#include <limits.h>
#include <math.h>
#include <string.h>

// Used when a grid override is given a spacing that is not finite or not positive.
static const double DEFAULT_GRID_SPACING = 0.5;  // cm

// ---------------------------------------------------------------------------
// Identity and properties.

int set_document_host(CoreDocument *document, void *host) {
    if (!document) return 0;
    // The host pointer is stored as given; the document does not own it.
    document->host = host;
    return 1;
}

int set_document_image_hit_test(CoreDocument *document, ImageHitTestFunction test) {
    if (!document) return 0;
    document->image_hit_test = test;
    return 1;
}

int set_document_player_mode(CoreDocument *document, int flag) {
    if (!document) return 0;
    // Normalised to 0 or 1.
    document->player_mode = flag ? 1 : 0;
    return 1;
}

// Replaces an owned text by a copy of text (or none); 0 when memory runs out.
static int replace_text(char **held, const char *text) {
    // The copy is made before the old text is released, so on failure the old value stays. A null
    // text clears the field.
    char *copy = nullptr;
    if (text && !(copy = duplicate_text(text))) return 0;
    release_block(*held);
    *held = copy;
    return 1;
}

int set_document_uid(CoreDocument *document, const char *text) {
    // 0 without a document or when memory runs out.
    return document ? replace_text(&document->uid, text) : 0;
}

// The caller receives a copy of its own. No uid gives 1 with a null result; a failed copy gives 0.
int get_document_uid(CoreDocument *document, char **out_text) {
    if (out_text) *out_text = nullptr;
    if (!document || !out_text) return 0;
    if (!document->uid) return 1;
    *out_text = duplicate_text(document->uid);
    return *out_text ? 1 : 0;
}

int get_document_properties(CoreDocument *document, DocumentProperties *out) {
    if (out) zero_block(sizeof *out, out);
    if (!document || !out) return 0;
    // The pointers are lent, not copied. The next set_document_properties that changes them
    // releases them.
    out->title = document->title;
    out->description = document->description;
    out->keywords = document->keywords;
    return 1;
}

// Two nulls are equal, but null and "" differ.
static int same_text(const char *a, const char *b) { return (!a && !b) || (a && b && strcmp(a, b) == 0); }

int set_document_properties(CoreDocument *document, const DocumentProperties *properties) {
    if (!document || !properties) return 0;
    // When nothing differs, it returns 1 without marking the settings modified.
    if (same_text(document->title, properties->title) && same_text(document->description, properties->description) &&
        same_text(document->keywords, properties->keywords))
        return 1;
    // All three copies are made before any is stored.
    char *copies[3] = {nullptr, nullptr, nullptr};
    const char *texts[3] = {properties->title, properties->description, properties->keywords};
    // Any failed copy releases the copies already made and leaves every field as it was.
    for (int i = 0; i < 3; ++i)
        if (texts[i] && !(copies[i] = duplicate_text(texts[i]))) {
            for (char *copy : copies) release_block(copy);
            return 0;
        }
    char **fields[3] = {&document->title, &document->description, &document->keywords};
    // Each old text is released as its copy takes its place; a null property clears its field.
    for (int i = 0; i < 3; ++i) {
        release_block(*fields[i]);
        *fields[i] = copies[i];
    }
    // Raised on any change of the three, since these are saved outside the undo history.
    document->settings_modified = 1;
    return 1;
}

int get_document_score(CoreDocument *document, double *out_value, FigureObject **out_object) {
    if (out_value) *out_value = 0;
    if (out_object) *out_object = nullptr;
    if (!document || !document->figure || !document->figure->objects) return 0;
    int found = 0;
    FigureScore score;
    // found stays 0 when the figure has no score; then 0 comes back and the outputs stay cleared.
    get_figure_score(document->figure, &found, &score);
    if (!found) return 0;
    // A score not worked out yet (a question nobody answered) is no number:
    // callers show it as indeterminate, not as 0.
    if (out_value) *out_value = score.defined ? score.value : NAN;
    // The object is the first in list order that is_object_score accepts. The walk happens only
    // when an output for it is given.
    for (FigureObject *object = document->figure->objects->first; object && out_object; object = object->next)
        if (is_object_score(document->figure, object)) {
            *out_object = object;
            break;
        }
    return 1;
}

// -1 without a document.
int get_document_score_max(CoreDocument *document) { return document ? document->score_max : -1; }

int set_document_score_object(CoreDocument *document, int id) {
    // id 0 clears every score mark, id > 0 marks that object, and a negative id is refused.
    if (!document || !document->figure || !document->figure->objects || id < 0) return 0;
    Figure *figure = document->figure;
    FigureObject *object = id > 0 ? find_object_by_id(figure->objects, id) : nullptr;
    if (id > 0 && !object) return 0;
    // Without an undo point nothing changes and 0 comes back.
    if (!open_edit_undo_point(document, 0)) return 0;
    if (object) set_object_score(figure, object, 1);
    else clear_all_objects_score(figure, 0, 0);
    commit_undo_point(document);
    document->changes |= CHANGE_CONTENT;
    return 1;
}

// n is stored unchecked; only a different value marks the settings modified.
int set_document_score_max(CoreDocument *document, int n) {
    if (!document) return 0;
    if (document->score_max != n) document->settings_modified = 1;
    document->score_max = n;
    return 1;
}

int set_document_default_font_name(CoreDocument *document, const char *text) {
    return document ? replace_text(&document->default_font_name, text) : 0;
}

StringTable *get_document_string_table(CoreDocument *document) { return document ? document->string_table : nullptr; }

// Converts pixels to cm. Example: 120 px at 40 px/cm gives 3 cm. When the scale is unknown or not
// positive, the value passes through unchanged.
void pixels_to_page_cm(CoreDocument *document, double x, double y, double *out_x, double *out_y) {
    double per_cm_x = 0, per_cm_y = 0;
    if (document && document->figure) get_figure_pixels_per_cm(document->figure, &per_cm_x, &per_cm_y);
    if (out_x) *out_x = per_cm_x > 0 ? x / per_cm_x : x;
    if (out_y) *out_y = per_cm_y > 0 ? y / per_cm_y : y;
}

// ---------------------------------------------------------------------------
// Page size.

// One side in pixels: 1 when it is finite and fits an int.
static int side_in_pixels(double cm, double per_cm, int *out) {
    // Example: 21 cm at 37.8 px/cm is 793.8, stored as 793 by truncation. A result that is not
    // finite, is negative or reaches INT_MAX gives 0.
    const double pixels = cm * per_cm;
    if (!isfinite(pixels) || pixels < 0 || pixels >= (double)INT_MAX) return 0;
    *out = (int)pixels;
    return 1;
}

static int document_scale(CoreDocument *document, double *out_x, double *out_y) {
    return document->figure && get_figure_pixels_per_cm(document->figure, out_x, out_y);
}

// Without a figure scale, any finite positive size is accepted; pixels here is scratch only.
int is_page_size_usable(CoreDocument *document, double width, double height) {
    if (!document) return 0;
    double per_cm_x = 0, per_cm_y = 0;
    int pixels = 0;
    // A size that is no size would give a NaN zoom and pixel sizes beyond an int.
    if (!isfinite(width) || !isfinite(height) || width <= 0 || height <= 0) return 0;
    if (document_scale(document, &per_cm_x, &per_cm_y) &&
        (!side_in_pixels(width, per_cm_x, &pixels) || !side_in_pixels(height, per_cm_y, &pixels)))
        return 0;
    return 1;
}

int set_document_page_size(CoreDocument *document, double width, double height) {
    if (!is_page_size_usable(document, width, height)) return 0;
    // Only a real change marks the settings modified, but CHANGE_PAGE_STRUCTURE is raised on every
    // accepted call.
    if (document->page_width != width || document->page_height != height) document->settings_modified = 1;
    document->page_width = width;
    document->page_height = height;
    document->changes |= CHANGE_PAGE_STRUCTURE;
    return 1;
}

int get_document_page_size(CoreDocument *document, double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    if (!document) return 0;
    if (out_width) *out_width = document->page_width;
    if (out_height) *out_height = document->page_height;
    return 1;
}

// Both outputs and a figure scale are required; otherwise both outputs read 0.
int get_document_page_pixel_size(CoreDocument *document, int *out_width, int *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    double per_cm_x = 0, per_cm_y = 0;
    int width = 0, height = 0;
    if (!document || !out_width || !out_height || !document_scale(document, &per_cm_x, &per_cm_y) ||
        !side_in_pixels(document->page_width, per_cm_x, &width) ||
        !side_in_pixels(document->page_height, per_cm_y, &height))
        return 0;
    *out_width = width;
    *out_height = height;
    return 1;
}

// ---------------------------------------------------------------------------
// Figure modes.

static Figure *figure_of(CoreDocument *document) { return document ? document->figure : nullptr; }

int set_document_edit_text_one_click(CoreDocument *document, int on) {
    // Returns whatever the figure setter returns; 0 without a figure.
    return figure_of(document) ? set_figure_edittext_oneclick_mode(document->figure, on ? 1 : 0) : 0;
}

int set_document_qcm_uncheck_on_click(CoreDocument *document, int on) {
    return figure_of(document) ? set_figure_uncheck_qcmbutton_onclick_mode(document->figure, on ? 1 : 0) : 0;
}

// The mode is written directly, with no change bit and no settings mark.
int set_document_player_restrictions(CoreDocument *document, int on) {
    Figure *figure = figure_of(document);
    if (!figure) return 0;
    figure->modes.player_restrictions = on ? 1 : 0;
    return 1;
}

int set_document_text_editing(CoreDocument *document, int on) {
    Figure *figure = figure_of(document);
    if (!figure) return 0;
    figure->modes.text_editing = on ? 1 : 0;
    return 1;
}

int get_document_text_editing(CoreDocument *document) {
    Figure *figure = figure_of(document);
    return figure ? figure->modes.text_editing : 0;
}

// text starts null, so a collector that writes nothing yields null.
char *get_document_object_classes(CoreDocument *document) {
    char *text = nullptr;
    collect_token_classes(figure_of(document), &text);
    return text;
}

char *get_document_property_names(CoreDocument *document) {
    char *text = nullptr;
    collect_property_names(figure_of(document), &text);
    return text;
}

int get_document_tooltip_display(CoreDocument *document) {
    Figure *figure = figure_of(document);
    return figure ? figure->modes.display_tooltip : 0;
}

int set_document_tooltip_display(CoreDocument *document, int on) {
    Figure *figure = figure_of(document);
    if (!figure) return 0;
    set_figure_displaytooltip_mode(figure, on ? 1 : 0);
    document->changes |= CHANGE_CONTENT;
    return 1;
}

int get_document_locked(CoreDocument *document, int *out) {
    if (out) *out = 0;
    Figure *figure = figure_of(document);
    if (!figure || !out) return 0;
    *out = figure->modes.move_lock_active && figure->modes.edit_lock_active ? 1 : 0;
    return 1;
}

int set_document_locked(CoreDocument *document, int on) {
    Figure *figure = figure_of(document);
    if (!figure) return 0;
    on = on ? 1 : 0;
    // Marked modified when either lock differs from the requested state.
    if (figure->modes.move_lock_active != on || figure->modes.edit_lock_active != on) document->settings_modified = 1;
    set_figure_move_lock_active_mode(figure, on);
    set_figure_edit_lock_active_mode(figure, on);
    document->changes |= CHANGE_CONTENT;
    return 1;
}

// ---------------------------------------------------------------------------
// Saved settings.

static int set_saved_setting(CoreDocument *document, int CoreDocument::*field, int on) {
    if (!document) return 0;
    on = on ? 1 : 0;
    if (document->*field != on) document->settings_modified = 1;
    document->*field = on;
    return 1;
}

int get_document_bevel_blocks(CoreDocument *document) { return document ? document->blocks_realistic : 0; }
int set_document_bevel_blocks(CoreDocument *document, int on) {
    return set_saved_setting(document, &CoreDocument::blocks_realistic, on);
}
int get_document_undo_enabled(CoreDocument *document) { return document ? document->undo_enabled : 0; }
int set_document_undo_enabled(CoreDocument *document, int on) {
    return set_saved_setting(document, &CoreDocument::undo_enabled, on);
}
int get_document_pages_browser(CoreDocument *document) { return document ? document->pages_browser_enabled : 0; }
int set_document_pages_browser(CoreDocument *document, int on) {
    return set_saved_setting(document, &CoreDocument::pages_browser_enabled, on);
}
int get_document_tooltips(CoreDocument *document) { return document ? document->tooltips_enabled : 0; }
int set_document_tooltips(CoreDocument *document, int on) {
    return set_saved_setting(document, &CoreDocument::tooltips_enabled, on);
}

int get_document_animated(CoreDocument *document) { return document ? document->animated : 0; }

// Animation and timer modes always switch together. No change bit is raised here.
int set_figure_animation(CoreDocument *document, int on) {
    Figure *figure = figure_of(document);
    if (!figure) return 0;
    set_figure_animation_mode(figure, on ? 1 : 0);
    set_figure_timer_mode(figure, on ? 1 : 0);
    return 1;
}

int set_document_animated(CoreDocument *document, int on) {
    // Without a figure, the flag is still stored and CHANGE_CONTENT raised, but the figure step
    // below returns 0.
    if (!set_saved_setting(document, &CoreDocument::animated, on)) return 0;
    document->changes |= CHANGE_CONTENT;
    return set_figure_animation(document, on);
}

// ---------------------------------------------------------------------------
// Grid override.

int set_document_grid_override(CoreDocument *document, double spacing) {
    if (!document) return 0;
    // The override is allocated on first use and kept. Later calls only overwrite its value.
    if (!document->grid_override) {
        document->grid_override = static_cast<double *>(alloc_zeroed_block(sizeof(double)));
        if (!document->grid_override) return 0;
    }
    *document->grid_override = isfinite(spacing) && spacing > 0 ? spacing : DEFAULT_GRID_SPACING;
    refresh_page_grid(document);
    return 1;
}

int clear_document_grid_override(CoreDocument *document) {
    if (!document) return 0;
    // A null grid_override means no override.
    release_block(document->grid_override);
    document->grid_override = nullptr;
    refresh_page_grid(document);
    return 1;
}

// ---------------------------------------------------------------------------
// Style palette and attributes.

StylePaletteEntry *get_style_palette_entry(StylePaletteEntry *out, CoreDocument *document, int style_kind) {
    if (!out || !document) return nullptr;
    // Every kind outside the palette reads as a line, never before or past it.
    if (style_kind < 0 || style_kind >= STYLE_KIND_COUNT) style_kind = STYLE_KIND_LINE;
    *out = document->style_palette[style_kind];
    return out;
}

// Palette groups of the attributes panel.
enum PaletteGroup { GROUP_PEN_COLOR, GROUP_PEN_SIZE, GROUP_FILLED, GROUP_FILL_COLOR, GROUP_POINT_SHAPE, GROUP_NONE };

// Attribute ids 1..5 (point shape, pen size, pen colour, filled, fill colour).
static int attribute_group(int attribute_id) {
    // Indexed by attribute id: 1 point shape, 2 pen size, 3 pen colour, 4 filled, 5 fill colour.
    // Any other id gives GROUP_NONE.
    static const int GROUPS[6] = {GROUP_NONE, GROUP_POINT_SHAPE, GROUP_PEN_SIZE, GROUP_PEN_COLOR, GROUP_FILLED, GROUP_FILL_COLOR};
    return attribute_id >= 1 && attribute_id <= 5 ? GROUPS[attribute_id] : GROUP_NONE;
}

// Which groups apply, by style kind: bits 1 << PaletteGroup.
#define GROUPS(pen_color, pen_size, filled, fill_color, point_shape) \
    ((pen_color) | (pen_size) << 1 | (filled) << 2 | (fill_color) << 3 | (point_shape) << 4)
// One bit per PaletteGroup, in enum order, for each style kind. The rows must follow the style
// kind numbering. Example: circle is 1|2|4|8 = 15, point is 1|16 = 17.
static const int STYLE_KIND_GROUPS[STYLE_KIND_COUNT] = {
    GROUPS(1, 0, 0, 0, 1),  // point
    GROUPS(1, 1, 0, 0, 0),  // line
    GROUPS(1, 1, 0, 0, 0),  // vector
    GROUPS(1, 1, 1, 1, 0),  // circle
    GROUPS(1, 1, 0, 0, 0),  // arccircle
    GROUPS(1, 1, 1, 1, 0),  // polygon
    GROUPS(1, 1, 0, 0, 0),  // locus
    GROUPS(1, 1, 0, 0, 0),  // conic
    GROUPS(1, 0, 1, 1, 0),  // text
    GROUPS(1, 0, 1, 1, 0),  // textzone
    GROUPS(1, 1, 0, 0, 0),  // button
    GROUPS(1, 1, 0, 1, 0),  // prism
    GROUPS(1, 1, 0, 1, 0),  // pyramid
    GROUPS(1, 1, 0, 1, 0),  // regularpolyhedron
    GROUPS(1, 1, 0, 1, 0),  // net
    GROUPS(0, 0, 0, 1, 0),  // cylinder
    GROUPS(0, 0, 0, 1, 0),  // cone
    GROUPS(0, 0, 0, 1, 0),  // sphere
    GROUPS(0, 0, 0, 1, 0),  // model3
    GROUPS(1, 0, 1, 1, 0),  // slider
    GROUPS(1, 0, 1, 1, 0),  // qcm
    GROUPS(1, 1, 0, 1, 0),  // facet
    GROUPS(1, 1, 1, 1, 0),  // media
    GROUPS(0, 0, 1, 1, 0),  // group
};
#undef GROUPS

static int group_applies(int style_kind, int group) {
    // style_kind must be a valid row; callers pass a checked kind. GROUP_NONE never applies.
    return group != GROUP_NONE && (STYLE_KIND_GROUPS[style_kind] >> group & 1);
}

static int uses_selection(CoreDocument *document) {
    // With the pointer tool, or with no figure, attributes belong to the selection. Otherwise they
    // come from the palette entry of the current tool's style kind.
    return !document->figure || document->figure->current_tool == TOOL_POINTER;
}

// The style kind of the current tool; -1 when it has no row or none.
static int current_style_kind(CoreDocument *document) {
    // Dereferences the figure, so it is called only after uses_selection has returned 0, which
    // implies a figure.
    const ToolTableEntry *row = find_tool_table_entry(document->figure->current_tool);
    return row && row->style_kind >= 0 && row->style_kind < STYLE_KIND_COUNT ? row->style_kind : -1;
}

int collect_selection_attributes(CoreDocument *document, int style_groups, int container_groups) {
    if (!document) return 0;
    // Outside selection mode nothing is refilled, and the call still returns 1.
    if (uses_selection(document))
        refill_selection_attributes(document->selection_attributes, style_groups, container_groups);
    return 1;
}

int get_current_attribute(CoreDocument *document, AttributeValue *value) {
    if (!document || !value) return 0;
    if (uses_selection(document)) return get_selection_attribute(value, document->selection_attributes);
    const int kind = current_style_kind(document);
    // A tool with no style row gives 0.
    if (kind < 0) return 0;
    const int group = attribute_group(value->id);
    value->state = 0;
    // For an attribute the kind does not use, state stays 0 and 1 comes back.
    if (!group_applies(kind, group)) return 1;
    const StylePaletteEntry *entry = &document->style_palette[kind];
    value->type = group == GROUP_PEN_COLOR || group == GROUP_FILL_COLOR ? 3 : 0;
    if (group == GROUP_PEN_COLOR) memcpy(value->color, entry->pen_color, sizeof value->color);
    if (group == GROUP_FILL_COLOR) memcpy(value->color, entry->fill_color, sizeof value->color);
    if (group == GROUP_POINT_SHAPE) value->int_value = entry->point_shape;
    if (group == GROUP_PEN_SIZE) value->int_value = entry->pen_size;
    if (group == GROUP_FILLED) value->int_value = entry->filled;
    value->state = 5;
    return 1;
}

int set_current_attribute(CoreDocument *document, const AttributeValue *value, int bracket) {
    if (!document || !value) return 0;
    if (uses_selection(document)) {
        // Without its undo point (memory ran out) the change could not be
        // taken back: nothing changes.
        if (bracket && !open_edit_undo_point(document, 1)) return 0;
        int failed = 0;
        apply_selection_attribute_counted(document->selection_attributes, value, &failed);
        if (bracket) commit_undo_point(document);
        document->changes |= CHANGE_SELECTION_VALUES;
        // Objects left as they were for memory make it a failure, also when
        // others took the value (that part stays, and undoes as one step).
        return failed ? 0 : 1;
    }
    const int kind = current_style_kind(document);
    if (kind < 0) return 0;
    const int group = attribute_group(value->id);
    // An attribute the kind does not use changes nothing. Example: pen size with the point tool
    // still raises CHANGE_SELECTION_VALUES and returns 1.
    if (group_applies(kind, group)) {
        StylePaletteEntry *entry = &document->style_palette[kind];
        StylePaletteEntry before;
        memcpy(&before, entry, sizeof before);   // padding too, for the comparison
        if (group == GROUP_PEN_COLOR) memcpy(entry->pen_color, value->color, sizeof entry->pen_color);
        if (group == GROUP_FILL_COLOR) memcpy(entry->fill_color, value->color, sizeof entry->fill_color);
        if (group == GROUP_POINT_SHAPE) entry->point_shape = value->int_value;
        if (group == GROUP_PEN_SIZE) entry->pen_size = value->int_value;
        if (group == GROUP_FILLED) entry->filled = value->int_value;
        // The palette is saved with the document, outside the undo history:
        // a new default style is a change to save like a saved setting.
        if (memcmp(&before, entry, sizeof before) != 0) document->settings_modified = 1;
    }
    document->changes |= CHANGE_SELECTION_VALUES;
    return 1;
}

// ---------------------------------------------------------------------------
// The stored copy.

int check_document_differs(CoreDocument *document) {
    if (!document) return 0;
    // Once set, copy_differs stays set and is returned at once.
    if (document->copy_differs) return 1;
    // Changed as the undo history tells it, or by the edit still open (a text
    // being typed): the figure's own flag alone is raised by any state
    // change, a mere selection too, which leaves the file as it was.
    const int changed = is_document_modified(document) == 1 || (document->modified && has_open_undo_point(document)) ||
                        // A script the clock set off (through a timer's or an
                        // animated point's action) changed it in no undo step.
                        (document->figure && document->figure->script_changes > 0);
    // Leaving the document on a page other than 1 also counts as a difference.
    int differs = changed || document->current_page != 1;
    // Example: only a 3D view turned on page 2 still makes the document differ. The loop stops at
    // the first page that differs.
    for (int i = 0; !differs && i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(get_ptr_array_item(document->pages, i));
        differs = page->azimuth != page->initial_azimuth || page->elevation != page->initial_elevation;
    }
    // Only a difference is remembered, so a document found unchanged is checked again on the next
    // call.
    if (differs) document->copy_differs = 1;
    return differs;
}
