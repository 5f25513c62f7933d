// The figure's records: the figure itself and every record it holds by value
// (host callbacks and drawing slots, modes and counters, layers, the
// selection set and draw order, the tool parameters, the reference paste
// state), so that every layer can read a figure. Their functions stay with
// their modules: the figure (core/model/figure.h), its layers, selection
// sets, tools and text editing.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/hover_record.h"
#include "core/base/object_record.h"
#include "core/base/pointer_records.h"
#include "core/base/style_records.h"

struct CoreDocument;
struct CoreView;
struct TextEditorCallbacks;
struct TimerEntry;
struct ToolState;
struct VisualEffect;

enum LayerFlag { LAYER_ACTIVE = 0x1, LAYER_PICKABLE = 0x2, LAYER_DRAWABLE = 0x4 };

// Ids are unique in the table; entries keep the order they were added in.
struct LayerEntry {
    int id;
    int flags;     // LayerFlag bits
};

// Owns the array, not the objects.
struct SelectionSet {
    int count;
    FigureObject **objects;
};

// Row i belongs to entry i of the figure's layer table; the rows hold the
// objects of each drawable layer in draw order. An object on two drawable
// layers is in both rows; a layer that is not drawable keeps an empty row.
struct LayerDrawOrder {
    int valid;               // 1 while the order matches the figure
    int layer_count;
    int *counts;             // one per row
    FigureObject ***rows;    // one heap array per row; none for an empty row
    int **slots;             // the figure's own order only: the pick slot of each
                             // object of each row (FigureObject::pick_slot); copies have none
};

// Per-tool parameters copied from a ToolSettings record when a tool is
// selected (tool ids in brackets). The eight strings are owned by the figure.
struct ToolParameters {
    int one_shot;                     // returns to the pointer tool after one use
    int polygon_sides, polygon_step;  // [59..64]
    int polyhedron_type;              // [111..115]
    double media_width, media_height; // [99]
    char *media_key;
    int media_flag;
    double model_extent[3];           // [100]
    char *model_key;
    int model_flag;
    int button_kind;                  // [25], [101..105]
    double button_sizes[2];           // [101..105]
    char *button_texts[2];            // [101..105]
    char *button_command;             // [25]
    int trace_parameter;              // [108]
    double solid_number;              // [109, 110, 116..118]
    double color[4];                  // [31, 32]
    int color_switches[2];
    int pen_size;                     // [30]
    int point_shape;                  // [29]
    double animation_parameter;       // [18]
    char *condition_operator;         // [87..95]
    double slider_sizes[2];           // [106]
    double slider_minimum, slider_maximum, slider_value;
    int slider_switch;
    int slider_step_count;
    char *mcq_text;                   // [107]
    char *text_zone_content;          // [122]
    double text_zone_size[2];
    FigureObject *macro;              // [127]
};

// What a copy recorded so that a later paste can make a linked copy.
struct ReferencePasteState {
    int source_id;               // runtime id of the copied number or text zone; 0 none
    double label_x, label_y;
    int screen_aligned;
    StyleAttributes label_style;
    char *label_markup;          // owned
    int link_slot;
    int clipboard_serial;        // the application's copy this was recorded with; 0 none
};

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
    int layer_room;                      // entries the layers block has room for
    LayerDrawOrder draw_order;           // owned rows
    LayerDrawOrder render_order;         // owned rows: the renderer's copy, taken by a pass that
                                         // rebuilds the order, released by one that ends the frame
                                         // and by every deletion
    int drawing_for_output;              // 1 while the page is drawn for paper or a picture:
                                         // what only the author's tools show stays out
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
    int script_changes;                  // object commands of scripts that changed the figure
};

// How deep action runs nest (Figure::action_nesting): deep enough for any
// script a page needs, shallow enough for the stack.
enum { ACTION_NESTING_LIMIT = 32 };
