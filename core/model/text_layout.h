// Layout of the texts the figure shows (free texts, text zones, glued texts,
// button labels): each keeps a parsed copy of its markup, filled with the
// values of the numbers it references, measured and drawn through the host,
// and edited in place in the host's editor. The core measures no glyph itself:
// every size comes from the host's TextEditorCallbacks (text_editor_records.h).
// Invariants:
//   (1) An object's cached RichText is parsed from its stored markup; while
//       text_cache_stale is set (or there is none) the next read parses it
//       again. Markup that does not parse gives an empty RichText; an object
//       without markup has no cached text.
//   (2) layout_fresh says the object's references were checked and its box
//       fitted since its links last changed (prepare_text_object_layout).
//   (3) A RichTextContext lives only while the host works on the text: every
//       function that builds one frees it before returning.
// Lengths in figure units are cm; pixels are page pixels, s = zoom * pixels
// per cm. A box is its lower-left corner and its size; when its height
// changes the upper edge stays.
#pragma once

#include "core/base/geometry_types.h"
#include "core/objects/text_measure.h"

struct Figure;
struct FigureObject;
struct RichText;
struct StyleAttributes;
struct TextEditorCallbacks;
struct TextEditorRect;
struct TextEditNotifier;

// --- The cache and the box ------------------------------------------------
// The object's cached text (borrowed until the cache is next marked stale),
// parsed again when stale; none for an object without markup, for one that is
// not a text, or when its runtime record cannot be made.
RichText *get_cached_rich_text(Figure *figure, FigureObject *text_object);
int mark_text_cache_stale(Figure *figure, FigureObject *text_object);
// Stale; a text with parents is laid out again before its next use, any
// other text has its box fitted at once.
int mark_text_cache_dirty(FigureObject *text_object, Figure *figure);
// Once per layout: drops the references to unlinked objects, fits the box.
int prepare_text_object_layout(FigureObject *text_object, Figure *figure);
// Before a text is clipped or drawn: a text whose box follows its content (a
// glued text, a text showing linked objects) is laid out when it is not;
// any other text keeps its box (1, nothing done).
int prepare_text_object_for_drawing(Figure *figure, FigureObject *text_object);
// Measures the text unwrapped and makes the box its size; text zones keep
// the size the user gave them (1, nothing done).
int fit_text_object_box(FigureObject *text_object, Figure *figure);
// Removes each reference (with its character) whose link is gone and stores
// the markup again; 1 also when nothing was removed.
int drop_dead_object_refs(RichText *rich_text, FigureObject *text_object);
// The text's references under from_slot refer to to_slot from now on (the
// object they showed was merged into the one it links to under to_slot);
// 1 also when there was none, 0 when the markup could not be stored.
int move_text_object_references(FigureObject *text_object, int from_slot, int to_slot);
// Replaces the Val runs by one per linked number (not expressions) or text
// zone, with its current value.
int refresh_rich_text_values(FigureObject *text_object, RichText *rich_text);
// Digits after the point with which a number is shown, by its kind and the
// way it was built.
int get_number_display_decimals(FigureObject *number);
// A new display text of the number as the text showing it (its first
// dependant) formats it; without such a text, the number in the figure
// number format.
int read_number_display_text(FigureObject *number, Figure *figure, int localised, char **out_text);
// A new plain text of the cached text (the caller frees it), or none.
char *read_text_object_string(Figure *figure, int unused, FigureObject *text_object);
int is_text_object_empty(Figure *figure, FigureObject *text_object);

// --- Context ---------------------------------------------------------------
int init_rich_text_context(FigureObject *text_object, RichText *rich_text, Figure *figure);
int free_rich_text_context(RichText *rich_text);

// --- Drawing and fonts -----------------------------------------------------
// Through the figure's rich-text drawing slot; 1 and nothing drawn without
// one. The slot gets the box's top-left corner and its size in pixels.
int draw_text_object(Figure *figure, FigureObject *text_object, const StyleAttributes *style);
// A plain string in the default font in a box s wide and 0.75 s high above
// the point (cm).
int draw_text_string(const StyleAttributes *style, double x, double y, const char *text, Figure *figure);

// --- Editing in place ------------------------------------------------------
// Opens the host's editor on the text; 0 when the host does not take it.
int open_text_editor_on_object(Figure *figure, FigureObject *text_object);
// Closes the host's editor; *out_empty is 1 when the text has no characters.
int close_text_editor(FigureObject *text_object, int *out_empty, Figure *figure);
// Stores the host's edited text into the object: a text showing a number
// stores the value typed instead, one showing an expression its formula.
int read_back_text_editor(Figure *figure, FigureObject *text_object);
// The host fits its editor box to (width, height) cm; the text takes the box.
int apply_edit_box_size_to_text(Figure *figure, FigureObject *text_object, double width, double height);
// A text zone not being edited is laid out again in its own box and its
// wraps stored: a zone given a new size wraps its lines at the new width.
// The zone keeps its size. 0 when there is nothing to lay out, no host, or
// a text is being edited.
int rewrap_text_zone(Figure *figure, FigureObject *zone);
// 1 and the object referenced by the character under the point (cm); 0 and
// none when there is none.
int hit_test_text_reference(Figure *figure, FigureObject *text_object, const Point2D *point,
                            FigureObject **out_found);
// Links the object from the text and inserts its reference at the editor's
// cursor.
int insert_reference_into_editor(FigureObject *referenced, FigureObject *text_object, Figure *figure);
// The text becomes the list of references to the numbers it links, in the
// default font, in a 12 x 1 box laid out again before its next use.
int rebuild_text_value_references(Figure *figure, FigureObject *text_object);
// The notifier's two functions (the owner is the edit's closure).
int on_text_edit_box_resized(void *closure, int width, int height);
void free_text_edit_closure(void *closure);
