// The figure's side of in-place text editing and of pasting a copied number as
// a live copy with its label.
// The editor itself is the host's, reached through the figure's
// TextEditorCallbacks; while a text is edited the figure owns the rich text
// handed to the editor.
#pragma once

#include "core/base/figure_records.h"
#include "core/base/geometry_types.h"
#include "core/base/text_editor_records.h"
#include "core/model/object_styles.h"

struct Figure;
struct FigureObject;
struct PasteOptions;
struct RichText;
struct TextEditNotifier;

struct ObjectList;

int is_text_editing(Figure *figure);
FigureObject *get_edited_text_object(Figure *figure);
// Ends the running edit first, then opens the editor on the text (held by
// id meanwhile: ending may delete it). 0 for a missing argument, an object
// without text data, a text gone, or an edit-locked text under the edit lock.
int begin_text_edit(Figure *figure, FigureObject *text);
// Reads the editor back into the text; 1 when nothing is edited.
int commit_text_edit(Figure *figure);
// Closes the editor; a free or glued text left empty is deleted with the
// numbers only it showed. 1 when nothing was edited.
int end_text_edit(Figure *figure);
// Inserts a reference to a number or expression into the edited text.
int insert_text_reference(Figure *figure, FigureObject *object);
// Stores a copy of the markup as the text's raw text; the layout goes out of
// date and the dependants are invalidated. 0 for an object without text data.
int change_text_content(FigureObject *text, const char *markup);
// The cached layout is out of date.
int invalidate_text_layout(FigureObject *text, Figure *figure);
// Fits the text's box to the editor's size (a text zone not below its minimum).
int resize_text_box(double width, double height, FigureObject *text, Figure *figure);
// Prepares the layout (only with the host's text functions), first setting it
// out of date when asked.
int refresh_text_layout(Figure *figure, FigureObject *text, int set_out_of_date);
// Rebuilds the markup as references to the numbers the text shows.
int refresh_text_references(FigureObject *text, Figure *figure);
// A new markup of the text in the default font.
int format_default_text(const char *text, char **out_markup, Figure *figure);
int measure_rich_text(const char *markup, Figure *figure, double *out_width, double *out_height);
int measure_plain_text(Figure *figure, double *out_width, double *out_height, const char *text,
                       const char *font_face, double size);
int copy_text_object_text(Figure *figure, char **out_text, FigureObject *object);
int reset_reference_paste_state(Figure *figure);
int record_reference_paste_source(const char *figure_text, int length, Figure *figure);
// The walk of record_reference_paste_source over the objects read from the
// copied text (at most 3); 1 when a source was recorded.
int record_reference_paste_source_from_list(ObjectList *copied, Figure *figure);
// A new copy of the state with its own markup; none when out of memory.
ReferencePasteState *save_reference_paste_state(Figure *figure);
// Puts a saved copy back (cleared again when its source is gone); the saved
// copy is freed and the holder cleared in any case. 0 without one.
int restore_reference_paste_state(Figure *figure, ReferencePasteState **saved);
int paste_dynamic_reference(Figure *figure, const PasteOptions *placement);
// The object referenced by the text under the position (cm) inside the text
// object, or the expression the text shows; none when the text is locked for
// the pointer or nothing is there.
FigureObject *find_text_reference_at(Figure *figure, const Point2D *position, FigureObject *text_object);
