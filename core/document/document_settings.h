// What a document stores about itself and how the host changes it: its
// identity and properties, score, page size, the figure's interaction modes,
// the saved settings, the grid override, the style palette and the current
// attributes, and the test of whether the stored copy differs.
// Setters that compare before storing leave the modified flags alone when
// nothing differs; saved settings set the settings-modified flag and take no
// undo point.
#pragma once

struct AttributeValue;
struct CoreDocument;
struct FigureObject;
struct StringTable;
struct StylePaletteEntry;

// The document's title, description and keywords; each or none.
struct DocumentProperties {
    const char *title;
    const char *description;
    const char *keywords;
};

// Identity and properties.
int set_document_host(CoreDocument *document, void *host);
// The host's image test (lent; none: every image is opaque).
int set_document_image_hit_test(CoreDocument *document,
                                int (*test)(CoreDocument *, const char *, double, double));
int set_document_player_mode(CoreDocument *document, int flag);
int set_document_uid(CoreDocument *document, const char *text);
// A new copy of the id (none when unset).
int get_document_uid(CoreDocument *document, char **out_text);
// The three texts, borrowed from the document.
int get_document_properties(CoreDocument *document, DocumentProperties *out);
// When any text differs (none and empty differ), all three are replaced.
int set_document_properties(CoreDocument *document, const DocumentProperties *properties);
// The value and object of the first object carrying the score state, the
// value NaN while that object has none; 0 when there is none.
int get_document_score(CoreDocument *document, double *out_value, FigureObject **out_object);
int get_document_score_max(CoreDocument *document);
// Makes the object of this runtime id the score (0: none), as one undo step;
// what a cancelled choice of the score object goes back to. 1, or 0 for an id
// that names no object.
int set_document_score_object(CoreDocument *document, int id);
int set_document_score_max(CoreDocument *document, int n);
int set_document_default_font_name(CoreDocument *document, const char *text);
StringTable *get_document_string_table(CoreDocument *document);
// Pixels to cm by the figure's scale on each axis (unchanged without one).
void pixels_to_page_cm(CoreDocument *document, double x, double y, double *out_x, double *out_y);

// Page size (cm). Sizes that are not finite and positive, or whose pixel size
// does not fit an int, are refused (0) and nothing changes; otherwise change
// bit 0x8.
int set_document_page_size(CoreDocument *document, double width, double height);
// 1 when set_document_page_size would take the size: both sides finite and
// positive, and whole pixel counts that fit an int at the figure's scale.
int is_page_size_usable(CoreDocument *document, double width, double height);
int get_document_page_size(CoreDocument *document, double *out_width, double *out_height);
// Each side in cm times the figure's pixels per cm, truncated toward zero.
int get_document_page_pixel_size(CoreDocument *document, int *out_width, int *out_height);

// The figure's modes, each set as 0/1; 0 without a figure.
int set_document_edit_text_one_click(CoreDocument *document, int on);
int set_document_qcm_uncheck_on_click(CoreDocument *document, int on);
int set_document_player_restrictions(CoreDocument *document, int on);
// Whether texts may be edited in place (off in the player); not saved.
int set_document_text_editing(CoreDocument *document, int on);
int get_document_text_editing(CoreDocument *document);
// New texts joined by ",": the class values of every token, and the names of
// every object's properties, in object order with repeats kept; none when
// there are none (release_core_text).
char *get_document_object_classes(CoreDocument *document);
char *get_document_property_names(CoreDocument *document);
int get_document_tooltip_display(CoreDocument *document);
int set_document_tooltip_display(CoreDocument *document, int on);
// Locked: both the move and the edit lock.
int get_document_locked(CoreDocument *document, int *out);
int set_document_locked(CoreDocument *document, int on);

// Saved settings.
int get_document_bevel_blocks(CoreDocument *document);
int set_document_bevel_blocks(CoreDocument *document, int on);
int get_document_undo_enabled(CoreDocument *document);
int set_document_undo_enabled(CoreDocument *document, int on);
int get_document_pages_browser(CoreDocument *document);
int set_document_pages_browser(CoreDocument *document, int on);
int get_document_tooltips(CoreDocument *document);
int set_document_tooltips(CoreDocument *document, int on);
// The saved animated setting; also switches the figure's animation and
// timers (set_figure_animation, whose result it returns); change bit 0x1.
int get_document_animated(CoreDocument *document);
int set_document_animated(CoreDocument *document, int on);
// The figure's animation and timer modes without the saved setting.
int set_figure_animation(CoreDocument *document, int on);

// The creator's grid spacing, replacing the pages' (a value not above 0, or
// no number, gives 0.5).
int set_document_grid_override(CoreDocument *document, double spacing);
int clear_document_grid_override(CoreDocument *document);

// Style palette and attributes.
// Copies the entry of a style kind (kinds outside 0..23 give the line entry);
// the out pointer, none for a missing document or out.
StylePaletteEntry *get_style_palette_entry(StylePaletteEntry *out, CoreDocument *document, int style_kind);
// With the pointer tool (or no figure), refills the attributes from the selection.
int collect_selection_attributes(CoreDocument *document, int style_groups, int container_groups);
// With the pointer tool, the selection's value; with another tool, the value
// of the palette entry of the tool's style kind (state 0 when the attribute
// does not apply to it). 0 for a tool without row or style kind.
int get_current_attribute(CoreDocument *document, AttributeValue *value);
// With the pointer tool, the value goes to the selected objects (one undo
// step when bracketed); with another tool into the palette entry of its
// style kind. Change bit 0x200.
int set_current_attribute(CoreDocument *document, const AttributeValue *value, int bracket);

// 1 when the author's stored copy is to be flagged as different (kept once set).
int check_document_differs(CoreDocument *document);
