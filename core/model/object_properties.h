// The record through which the properties and attributes panels read and
// change one object: the caller asks for sections by mask, reading fills the
// sections that apply to the object, writing applies them back through the
// object's own setters.
// Invariants: the request mask is the caller's and survives every reset; the
// strings are the record's own (allocated by the core); the fields marked
// "-1 absent" hold -1 when the object has no such value.
#pragma once

#include "core/model/object_styles.h"

struct Figure;
struct FigureObject;

enum ObjectPropertySection {
    PROPERTY_GENERAL = 0x1,
    PROPERTY_STYLE = 0x2,
    PROPERTY_TEXT = 0x4,
    PROPERTY_ICON = 0x8,
    PROPERTY_ANIMATION = 0x10,
    PROPERTY_IMAGE = 0x20,
    PROPERTY_MODEL3 = 0x40,
    PROPERTY_TRACE = 0x80,
    PROPERTY_TOKEN = 0x100,
    PROPERTY_CONTAINER_RULES = 0x200,
    PROPERTY_CONTAINER_STATE = 0x400,
    PROPERTY_CONTAINER_GRID = 0x800,
    PROPERTY_SMART_LINE = 0x1000,
    PROPERTY_ACTION_SCRIPT = 0x2000,
    PROPERTY_NUMBER = 0x4000,
    PROPERTY_SLIDER = 0x8000,
    PROPERTY_QUESTION = 0x10000,
    PROPERTY_QUESTION_FONT = 0x20000,
    PROPERTY_COMMENT = 0x40000,
    PROPERTY_STATES = 0x80000,
    PROPERTY_BUTTON = 0x100000,
    PROPERTY_IDS = 0x200000,
    PROPERTY_RELATION_KEY = 0x400000
};

// The pairs of the states section, in order.
enum ObjectPropertyState {
    PROPERTY_STATE_SELECTED, PROPERTY_STATE_HOVERED, PROPERTY_STATE_HIDDEN, PROPERTY_STATE_ANIMATED,
    PROPERTY_STATE_MOVE_LOCKED, PROPERTY_STATE_EDIT_LOCKED, PROPERTY_STATE_HIGHLIGHTED, PROPERTY_STATE_SCORE,
    PROPERTY_STATE_COUNT
};

// Button styles of the record (the payload counts from 1).
enum { PROPERTY_BUTTON_PUSH = 0, PROPERTY_BUTTON_TOGGLE = 1, PROPERTY_BUTTON_AUTO_UP_TOGGLE = 2 };

struct ObjectProperties {
    int request_mask;
    // 0x1 general
    int object_class;
    int locked_for_editing;
    int busy;
    int style_mask;
    int line_type;                // -1 absent
    int conic_type;               // -1 absent: 1, 101, 2, 3, 4, 5
    int polygon_vertex_count;     // -1 absent
    int label_kind;               // -1 absent
    int button_style;             // -1 absent
    // 0x2 style
    StyleAttributes style;
    // 0x4 text
    int text_editable;
    char *text;                   // rich-text markup; none when empty
    // 0x8 icon
    int icon_editable;
    char *icon_name;
    // 0x10 animation
    int animation_present;
    int animated;
    double animation_speed;
    // 0x20 image
    char *media_key;
    double media_width;
    double media_height;
    int media_apply_size;         // set_object_properties only
    // 0x40 3D model
    char *model_key;
    double model_width;
    double model_height;
    double model_scale;
    int model_apply_size;         // set_object_properties only
    // 0x80 trace
    int trace_editable;
    int trace_length;
    // 0x100 token
    int token_present;
    int token_free;
    char *token_properties;
    // 0x200 container rules
    int rules_present;
    int container_empty;
    char *container_properties;
    // 0x400 container state
    int container_closed;
    int container_iconized;
    int container_opaque;
    int container_object_count;
    // 0x800 container grid
    int grid_rows;
    int grid_columns;
    // 0x1000 smart line
    int smart_line_present;
    int smart_line;               // -1 absent
    // 0x2000 action script
    int may_carry_script;
    char *script;
    // 0x4000 number
    int number_present;
    int number_free;
    int number_boolean;
    int number_timer;
    int timer_frozen;
    int number_slider;
    int value_valid;
    double value;
    // 0x8000 slider
    int slider_editable;
    double slider_minimum;
    double slider_maximum;
    int slider_constraint;
    int slider_tick_count;
    // 0x10000 question
    int question_editable;
    char *question_config;
    // 0x20000 question font
    int font_editable;
    char *font_face;
    char *font_style;
    int font_size;
    // 0x40000 comment
    int comment_present;
    char *comment;
    // 0x80000 states: (allowed, current) per ObjectPropertyState
    int states[PROPERTY_STATE_COUNT][2];
    // 0x100000 button
    int button_present;
    int button_record_style;      // -1 absent
    // 0x200000 ids
    int ids_reserved;
    int object_id;
    int glued_text_id;
    // 0x400000 relation key
    char *relation_key;
};

// Frees the strings when asked, clears the record keeping the request mask and
// sets the -1 defaults. 0 for a null record.
int reset_object_properties(ObjectProperties *record, int free_strings);
// Frees every string and zeroes the whole record (the mask too).
int free_object_properties_strings(ObjectProperties *record);
// Replaces each string by a copy of its own (core_strdup).
int reown_object_properties_strings(ObjectProperties *record);

// Resets the record (freeing the strings of an earlier read: pass a zeroed
// record the first time), then reads the requested sections that apply. 0 for a
// missing argument or a failed query (the record then reset, strings freed).
int get_object_properties(Figure *figure, FigureObject *object, ObjectProperties *record);
// Applies the requested sections that apply, in their order; 0 for a missing
// argument or at the first failing setter (earlier sections stay applied, no
// notice). States changed is notified when something changed.
int set_object_properties(Figure *figure, const ObjectProperties *record, FigureObject *object);

// The flat interface over the objects of the selection set (an index outside
// the set gives 0).
int get_selection_set_object_properties(Figure *figure, int index, ObjectProperties *record);
int set_selection_set_object_properties(Figure *figure, int index, const ObjectProperties *record);
// The argument text of the chosen objects for the action editor.
int get_chosen_objects_arguments(Figure *figure, char **out_text);
// The clipboard's reading of one object of the selection set: its ObjectClass
// and a new copy of the media key it uses (icon, image or 3D model; none for
// other objects). 1 when the index names an object of the set.
int read_selection_set_media_use(Figure *figure, int index, int *out_class, char **out_key);
// The same reading of any object of the figure.
int read_object_media_use(Figure *figure, FigureObject *object, int *out_class, char **out_key);
