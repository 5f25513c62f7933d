// The entries through which the host feeds pointer, key and clock events to a
// document and applies the edit menu's whole-selection commands. Each one
// forwards to the document's figure, brackets the change with an undo point
// where its rule says so and ORs DocumentChange bits into the change word; none
// draws or calls the host, which reads the change word after each call.
// Undo rules: a press opens a point (not while a text is edited in place or an
// item is carried for placing) that its release commits, so one press to
// release is one step; a key press opens a point that only its own release
// commits (Ctrl and Shift never open one); the menu commands open and commit
// their own. A step is kept only when the document differs afterwards. A key
// press, a deletion or a reorder whose point cannot be opened (memory ran out)
// is refused with 0 and changes nothing.
#pragma once

struct CoreDocument;

// Core modifier bits are the pointer engine's (0x1 Shift, 0x2 Ctrl); the
// button is 1 for the left button. Every entry gives 0 for a null document.

// Pointer and keys. Pixels are view pixels.
int document_pointer_press(CoreDocument *document, int button, int modifiers, int x, int y);
int document_pointer_move(CoreDocument *document, int button, int modifiers, int x, int y);
// The engine's release always runs, also when the pixel has no figure position
// (above the horizon of the 3D view), so that no press is left half done; the
// result is the engine's. Change bits 0x107 when it is 1.
int document_pointer_release(CoreDocument *document, int button, int modifiers, int x, int y);
// 1 when the objects under the pixel could be listed; then flips a polygon
// piece or switches to the tool that edits a text, and presses at the pixel.
int document_pointer_double_click(CoreDocument *document, int button, int modifiers, int x, int y);
// FigureKey codes 1..21.
int document_key_press(CoreDocument *document, int key);
int document_key_release(CoreDocument *document, int key);
// A press still held ends where the dragged objects are, as Escape ends it
// (tokens over a container join it or go back), and its undo step is
// committed; 0 when nothing was pressed or a construction is under way.
int end_document_pointer_press(CoreDocument *document);
int cancel_document_tool(CoreDocument *document);
// The figure's cursor code; 0 without a figure.
int get_document_cursor(CoreDocument *document);
int set_document_hover_elapsed(CoreDocument *document, int on);
int repeat_document_drag_step(CoreDocument *document);
int repeat_document_pointer_move(CoreDocument *document);
// Every object loses its hovered state and the hint is emptied.
int clear_hover(CoreDocument *document);
// Applies the text edited in place to its object and ends the editing; 0 when
// no text was being edited.
int commit_document_text_edit(CoreDocument *document);
// 1 while a text is being edited in place (its typing is not yet part of the
// document or of its undo history).
int is_document_text_edited(CoreDocument *document);
// 1 while the media or 3D-model tool carries an item to place.
int is_item_placement_pending(CoreDocument *document);

// Clock, in milliseconds of the host's monotonic clock.
// Steps animations, timers and effects to t (change bits 0x5 when any moved)
// and asks for a redraw (0x1) when more than the redraw interval passed since
// the last draw.
int advance_document_clock(CoreDocument *document, double t);
// The last time given; 0 without a document.
double get_document_clock(CoreDocument *document);
// 1 starts the elapsed editing clock at the current calendar second; any other
// value stops it.
int set_document_clock_running(CoreDocument *document, int on);

// Whole-selection commands.
// 1 for a null document or no selected object; 0 without a figure.
int is_selection_empty(CoreDocument *document);
// To and from the application clipboard; 1 only when the copy or the paste
// succeeded (a failed copy leaves the clipboard as it was).
int copy_selection(CoreDocument *document);
int paste_clipboard(CoreDocument *document);
int can_paste_dynamic(CoreDocument *document);
int paste_clipboard_dynamic(CoreDocument *document);
// 0, deleting nothing, when memory runs out for the deletion's undo point.
int delete_selection(CoreDocument *document);
// Copies the selection, then deletes what the copy carried: the selection and
// the objects held by its containers. 0, deleting nothing, when the copy
// fails; else the deletion's answer.
int cut_selection(CoreDocument *document);
// Deletes the selection without an undo step of its own, for objects taken
// back at once (a new button whose script was cancelled); the step that made
// them goes too when undoing it would change nothing any more.
int withdraw_selection(CoreDocument *document);
// Selects the objects under the pixel, points in a first pass and the others in
// a second; with stop_at_first, the passes end once something is selected, so
// that a point wins over the line it lies on. 0 when nothing can be listed.
int pick_objects_at_point(CoreDocument *document, int x, int y, int stop_at_first);
int clear_highlight_marks(CoreDocument *document);
// ReorderMode 1 front, 2 back; AlignMode 1..8. The can_ entries are dry runs.
// A reorder refuses (0, nothing changed) when memory runs out for its undo
// point, and gives 0 too when it moved nothing for memory.
int can_reorder_selection(CoreDocument *document, int mode);
int reorder_selection(CoreDocument *document, int mode);
int can_align_selection(CoreDocument *document, int mode);
int align_selection(CoreDocument *document, int mode);
