// The figure: the construction of one document. It owns the list of all its
// objects, the tool in use with its parameters, the pointer and drag state,
// the view transform, the figure-wide modes and working sets, the host
// callbacks through which it reaches its document and the drawing slots
// through which it draws; and it gives the thin entries that the document and
// the host call (lifecycle, pointer, keys, clock, figure text, drawing).
#pragma once

#include "core/base/geometry_types.h"
#include "core/model/animation.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_tools.h"
#include "core/base/object_record.h"
#include "core/model/selection_sets.h"
#include "core/model/text_editing.h"
#include "core/render/hover_description.h"
#include "core/tools/pointer_engine.h"

struct CoreDocument;
struct CoreView;
struct FigureWriteOptions;
struct StyleAttributes;
struct TextEditorCallbacks;
struct ToolState;

// The host's services (slots 0..7), installed together by the document. Every
// slot receives the figure first; an empty slot is skipped and the operation
// goes on as without a host.
struct FigureServiceCallbacks {
    // 0: frees a string the host handed out (slot 3).
    int (*free_string)(Figure *figure, char *text);
    // 1: default style of an ObjectClass; 1 when filled.
    int (*get_class_default_style)(Figure *figure, int object_class, StyleAttributes *style);
    // 2: the default font (the name is not copied) and its size.
    int (*get_default_font)(Figure *figure, const char **out_name, double *out_size);
    // 3: command text of a new text button, released through slot 0.
    int (*get_new_button_command)(Figure *figure, char **out_command);
    // 4: image hit test: media key, 8, the four corners in pixels as x, y pairs,
    // the point in pixels; 1 = opaque there.
    int (*hit_test_image)(Figure *figure, const char *media_key, int value_count,
                          const double *corners, const Point2D *point);
    // 5: 3D-model ray pick: media key, 8, the four frame corners, the scale, the
    // two ray points, out parameter along the ray (preset to -1); 1 = hit.
    int (*pick_model)(Figure *figure, const char *media_key, int value_count, const double *corners,
                      double scale, const Point3D *ray_near, const Point3D *ray_far,
                      double *out_parameter);
    // 6: view pixel to a space ray (near and far points); 1 = converted.
    int (*screen_to_space)(Figure *figure, int x, int y, Point3D *out_near, Point3D *out_far);
    // 7: space point on the page to view pixel; 1 = converted.
    int (*space_to_screen)(Figure *figure, double x, double y, double *out_x, double *out_y);
};

// The host's notices (slots 8..15), installed together by the document.
struct FigureNotifyCallbacks {
    int (*objects_changed)(Figure *figure);       // 8: objects added or changed
    int (*objects_deleted)(Figure *figure);       // 9
    int (*objects_moved)(Figure *figure);         // 10
    int (*states_changed)(Figure *figure);        // 11: states or order changed
    // 12: a command of an action script that the core does not carry out.
    int (*host_action)(Figure *figure, const char *event, const char *command,
                       const char *arguments);
    int (*text_edit_begins)(Figure *figure);      // 13
    int (*text_edit_ends)(Figure *figure);        // 14
    int (*tool_changed)(Figure *figure);          // 15
};

struct FigureCallbacks {
    FigureServiceCallbacks services;
    FigureNotifyCallbacks notices;
};

// A drawing slot: each takes the CoreView first and the StyleAttributes last,
// with the arguments of the matching view callback; callers cast to that type.
typedef void (*FigureDrawSlot)(void);

enum FigureDrawSlotIndex {
    DRAW_SLOT_TOOLTIP, DRAW_SLOT_POINT, DRAW_SLOT_SEGMENT, DRAW_SLOT_VECTOR,
    DRAW_SLOT_POLYLINE, DRAW_SLOT_POLYGON, DRAW_SLOT_CIRCLE, DRAW_SLOT_DISC,
    DRAW_SLOT_RICH_TEXT, DRAW_SLOT_TEXT_BUTTON, DRAW_SLOT_ICON_BUTTON, DRAW_SLOT_IMAGE,
    DRAW_SLOT_HINT_IMAGE, DRAW_SLOT_CALCULATOR, DRAW_SLOT_SLIDER, DRAW_SLOT_MCQ,
    DRAW_SLOT_SELECTION_RECT, DRAW_SLOT_CYLINDER, DRAW_SLOT_CONE, DRAW_SLOT_SPHERE,
    DRAW_SLOT_POINT_3D, DRAW_SLOT_SEGMENT_3D, DRAW_SLOT_TUBE_3D, DRAW_SLOT_FACES_3D,
    DRAW_SLOT_MODEL, DRAW_SLOT_COMPASS_PREVIEW, DRAW_SLOT_RULER_PREVIEW,
    DRAW_SLOT_PROTRACTOR_PREVIEW, DRAW_SLOT_SET_SQUARE_PREVIEW, DRAW_SLOT_OVERLAY_POINT,
    DRAW_SLOT_OVERLAY_SEGMENT, DRAW_SLOT_TEXT_ZONE_FRAME,
    FIGURE_DRAW_SLOT_COUNT
};

// The number of entries of the table set_figure_draw_callbacks copies.
enum { FIGURE_DRAW_TABLE_SIZE = 28 };

struct FigureDrawCallbacks {
    FigureDrawSlot slots[FIGURE_DRAW_SLOT_COUNT];
};

// One block of a block list: {next, size, data}; the list owns data.
struct FigureBlock {
    FigureBlock *next;
    int size;
    void *data;
};

// The figure-wide modes; the value each has at creation in brackets.
struct FigureModes {
    int pick_interior;               // 0 none, 1 all, 2 top [2]
    int pick_hollow;                 // [1]
    int free_rotation;               // [1]
    int block_magnetization;         // [1]
    int display_tooltip;             // [1]
    int selection_rect;              // [1]
    int drag_figure;                 // [0]
    int edit_text_one_click;         // [0]
    int uncheck_mcq_button_on_click; // [0]
    int hover_delay_elapsed;         // [0]
    int move_lock_active;            // [1]
    int edit_lock_active;            // [1]
    int auto_lock;                   // [1] new objects get their default locks
    int player_restrictions;         // [0]
    int calc_toggle_button;          // [1]
    int calc_values_in_expressions;  // [1]
    int text_editing;                // [1] texts may be edited in place; never saved
};

// Indices of Figure::counters: the number of objects carrying each counted
// state flag (selected polygon edges also have their own counter).
enum FigureCounter {
    COUNT_SELECTED, COUNT_SELECTED_EDGES, COUNT_HOVERED, COUNT_CHOSEN, COUNT_ANIMATED,
    COUNT_HIDDEN, COUNT_MOVE_LOCKED, COUNT_EDIT_LOCKED, COUNT_TEMPLATE, COUNT_TEXT_EDITED,
    COUNT_HIGHLIGHTED,
    FIGURE_COUNTER_COUNT
};

// Options of a paste; built by make_paste_options, freed by free_paste_options.
struct PasteOptions {
    int place_on_active_layer;
    int offset_given;
    double offset_x, offset_y;
    char *caller_text;
    char *result_text;
};

// A rectangle of view pixels given to draw_figure_rect.
struct FigurePixelRect {
    int x0, y0, x1, y1;
};

// One per document. Owned fields are freed with the figure; object pointers
// that are not marked owned are references.
struct Figure {
    ObjectList *objects;                 // owned
    int current_tool;                    // 1..131; 1 is the pointer tool
    ToolState *tool_state;               // owned
    ToolParameters tool_parameters;      // owns its eight strings
    FigureObject *last_touched;          // cleared when that object is deleted
    FigureObject *calculator_object;     // the calculator of the calculator tool
    int calculator_placed;
    Point2D calculator_position;         // cm
    FigureCallbacks callbacks;
    int drawing_in_progress;             // a nested draw_figure_rect is refused
    Box2D last_drawn_rect;               // cm, stored by the renderer
    void *draw_slot_record;              // owned; freed by clear_figure_draw_callbacks
    CoreView *draw_user_data;            // the view being drawn, only during a draw
    FigureDrawCallbacks draw_callbacks;
    PointerState pointer;                // the pointer engine's
    DragState drag;                      // the pointer engine's
    PointerDisplay display;              // the pointer engine's overlays; the renderer draws them
    FigureBlock *block_lists[2];         // owned
    int block_total;                     // running total of the blocks' sizes
    int y_flip;                          // 1: the y axis points up on screen
    int origin_x, origin_y;              // view origin in pixels
    double zoom;                         // never below 0.001
    double pixels_per_cm_x, pixels_per_cm_y;
    int width, height;                   // view size in pixels
    double back_color[4];                // red, green, blue, alpha in 0..1
    double grid_step;                    // cm
    int grid_shape;                      // 0 square, 1 and 2 triangular
    int grid_magnetism;
    int view_3d;                         // points convert through service slots 6 and 7
    Point3D last_ray_near, last_ray_far; // space ray of the last converted pixel
    Point2D last_pointer_cm;             // that pixel's figure position
    int animation_mode;                  // 0 off
    int animated_count;
    FigureObject **animated_objects;     // owned array
    SelectionSet selection;              // owned array
    int layer_count;
    LayerEntry *layers;                  // owned
    LayerDrawOrder draw_order;           // owned rows
    LayerDrawOrder render_order;         // owned rows: the renderer's copy, taken by a pass that
                                         // rebuilds the order, released by one that ends the frame
                                         // and by every deletion
    FigureObject *edited_text;           // text object being edited in place
    TextEditorCallbacks *text_editor;    // set by the view
    HoverDescription hover;              // owned strings
    FigureModes modes;
    int effect_count;
    VisualEffect *effects;               // owned
    int timer_mode;                      // TIMER_MODE_*
    int timers_built;
    int timers_need_compaction;
    int timer_count;
    TimerEntry *timers;                  // owned
    int counters[FIGURE_COUNTER_COUNT];
    int container_count;
    ReferencePasteState reference_paste; // owns its markup
    int writer_sizes[3];                 // output size of the last write per mode
    int walk_cache_capacity;
    FigureObject **walk_cache;           // owned visited list of the graph walk
    CoreDocument *document;              // set by the document
    int action_nesting;                  // action runs (and walks that run them) in progress
    int deferred_deletion_count;
    int *deferred_deletion_ids;          // owned: containers whose tokens await deletion
};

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
// Empties the figure keeping its tool, tool parameters and pointer state.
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
// Draws the figure inside a rectangle of view pixels with the draw flags;
// refused (0) while a draw is in progress.
int draw_figure_rect(const FigurePixelRect *rect, int flags, Figure *figure, CoreView *view);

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
