// The figure: the construction of one document. It owns the list of all its
// objects, the tool in use with its parameters, the pointer and drag state,
// the view transform, the figure-wide modes and working sets, the host
// callbacks through which it reaches its document and the drawing slots
// through which it draws; and it gives the thin entries that the document and
// the host call (lifecycle, pointer, keys, clock, figure text). The drawing
// entry is the renderer's (figure_renderer.h).
#pragma once

#include "core/base/figure_records.h"
#include "core/base/geometry_types.h"
#include "core/model/animation.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_tools.h"
#include "core/base/object_record.h"
#include "core/model/selection_sets.h"
#include "core/model/text_editing.h"

struct CoreDocument;
struct FigureWriteOptions;
struct StyleAttributes;
struct TextEditorCallbacks;
struct ToolState;

// The number of entries of the table set_figure_draw_callbacks copies.
enum { FIGURE_DRAW_TABLE_SIZE = 28 };

// Key codes of figure_key_press and figure_key_release.
enum FigureKey {
    FIGURE_KEY_ESCAPE = 1,
    FIGURE_KEY_ENTER = 2,
    FIGURE_KEY_BACKSPACE = 3,
    FIGURE_KEY_DELETE = 4,
    FIGURE_KEY_CTRL = 5,
    FIGURE_KEY_SHIFT = 6,
    FIGURE_KEY_PLUS = 7,
    FIGURE_KEY_MINUS = 8,
    FIGURE_KEY_TIMES = 9,
    FIGURE_KEY_DIVIDE = 10,
    FIGURE_KEY_DECIMAL = 11,
    FIGURE_KEY_DIGIT_0 = 12,   // digits 0..9 are 12..21
    FIGURE_KEY_DIGIT_9 = 21
};

// Lifecycle.
// A new figure with its object list and tool state; none when memory runs out.
Figure *create_figure(void);
// Empties the figure; settings, view transform, modes and drawing slots survive.
int clear_figure(Figure *figure);
// Releases everything and clears the caller's pointer.
int free_figure(Figure **figure_address);
// Frees the eight strings of the tool parameters and zeroes the whole block.
int free_tool_parameter_strings(Figure *figure);
int free_figure_block_lists(Figure *figure);
// Frees each block of a list, clearing the list; *out_total is the sum of
// their sizes.
int free_block_list(int *out_total, FigureBlock **list_address);
// Empties the figure keeping its tool, tool parameters and pointer state;
// the figure holds no object after it (the tool's preview waits for the
// next pointer move).
int clear_figure_keep_tool(Figure *figure);
// Undo and redo: refuses a missing or empty snapshot before touching the
// figure; otherwise empties it keeping its tool and reads the snapshot.
int restore_figure_text(Figure *figure, const char *buffer, int length);

// Host callbacks and drawing. The two setters copy eight slots each; 0 when
// the table is missing.
int set_figure_service_callbacks(const FigureServiceCallbacks *table, Figure *figure);
int set_figure_notify_callbacks(const FigureNotifyCallbacks *table, Figure *figure);
// Copies a FIGURE_DRAW_TABLE_SIZE-entry table: entry 1 to slot 0, entry 2 to
// slot 16, entries 3..17 to slots 1..15, 18..25 to 17..24, 26..28 to 29..31;
// slots 25..28 are not touched.
int set_figure_draw_callbacks(const FigureDrawSlot *table, Figure *figure);
// Frees the drawing-slot record and the renderer's copy of the draw order and
// clears the drawing slots, the drawing user data, the drawing-in-progress
// flag and the remembered view rectangle.
int clear_figure_draw_callbacks(Figure *figure);

// Figure text.
int load_figure_text(Figure *figure, int length, const char *buffer);
// Refused when options already hold a result text; options may be none.
int paste_figure_text(Figure *figure, PasteOptions *options, int length, const char *buffer);
int paste_figure_dynamic(PasteOptions *options, Figure *figure);
// Fails unless the figure has an active layer.
int make_paste_options(Figure *figure, const PasteOptions *caller_options, PasteOptions *out);
int free_paste_options(PasteOptions *options);
int write_figure_and_view(const FigureWriteOptions *switches, Figure *figure, char **out_buffer,
                          int *out_length);
// The selection as clipboard text, its linked-paste source recorded; 0 with
// none when memory runs out for either.
int copy_figure_selection(Figure *figure, char **out_buffer, int *out_length);
int is_figure_selection_empty(Figure *figure);
int count_layer_objects(Figure *figure, int layer_id, int *out_count);

// Pointer and keys. Pixels are view pixels.
int figure_pointer_press(Figure *figure, int pixel_x, int pixel_y, int button, int modifiers);
int figure_pointer_move(Figure *figure, int pixel_x, int pixel_y, int modifiers);
// A negative value keeps the stored modifiers.
int update_pointer_modifiers(Figure *figure, int modifiers);
int repeat_figure_drag_step(Figure *figure);
int repeat_figure_pointer_move(Figure *figure);
// FigureKey codes; 0 for codes outside 1..21.
int figure_key_press(Figure *figure, int key);
// Only FIGURE_KEY_CTRL and FIGURE_KEY_SHIFT.
int figure_key_release(Figure *figure, int key);
// Deletes the selected objects (edit-locked ones kept while the edit lock is
// active) with their dependants and the auxiliary objects left unused; only
// under the pointer and delete tools.
int delete_selected_objects(Figure *figure);
// The same for the objects of a layer that goes with its page: a helper that
// lies only on other layers stays, since other pages show it (the dependants
// of what goes still go, wherever they lie). 0 for a layer id below 1.
int delete_selected_objects_of_layer(Figure *figure, int layer_id);

// Clock: the document's time in milliseconds. A missing figure gives -1 for
// the animation and effect steps and 0 for the timer step.
int advance_figure_animation(double time_ms, Figure *figure);
int advance_figure_effects(double time_ms, Figure *figure);
int advance_figure_timers(double time_ms, Figure *figure);
int figure_has_drawable_timers(Figure *figure);
int set_figure_timers_value(Figure *figure, double value);
// Apply a saved text, then free it and clear the caller's pointer.
int load_figure_timer_state(Figure *figure, char **text_address);
int load_user_change_counters(Figure *figure, char **text_address);

// The object-list hooks create_figure installs; each does nothing (0) for a
// list that is not the figure's own.
int figure_run_action_hook(ObjectList *list, const char *event, const char *command,
                           const char *arguments, Figure *figure);
int figure_number_text_hook(ObjectList *list, FigureObject *number, int with_unit, char **out_text,
                            Figure *figure);
int figure_measure_text_hook(ObjectList *list, const char *text, const char *font, double size,
                             double *out_width, double *out_height, Figure *figure);
int figure_text_markup_hook(ObjectList *list, FigureObject *text_object, char **out_text,
                            Figure *figure);
