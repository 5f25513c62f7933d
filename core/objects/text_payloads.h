// The payloads of the texts (free texts 64, text zones 65, glued texts 66 and
// macro-instance texts 49) and of the buttons (67, 68), their initialisers,
// their release and the parent check of the texts. A text's box is its
// lower-left corner and its size; its markup is owned by the payload.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/number_value.h"

struct FigureObject;

// The smallest text zone, also the size of a new one.
static const double TEXT_ZONE_MIN_WIDTH = 0.25;
static const double TEXT_ZONE_MIN_HEIGHT = 0.45;

struct TextData {                  // kind 64, inside 49, 65, 66 and 67
    Point2D position;              // lower-left corner of the box
    double width;
    double height;
    char *markup;                  // owned
};

struct TextZoneData {              // kind 65
    TextData text;
    double min_width;              // never below TEXT_ZONE_MIN_WIDTH
    double min_height;             // never below TEXT_ZONE_MIN_HEIGHT
    int has_value;
    NumberValue value;             // indeterminate while the text is no number
};

struct GluedTextData {             // kind 66
    double parameter;              // where on the carrier the text is glued
    Point2D offset;                // position minus glue point
    int can_detach;
    int detached;                  // the text keeps its own position
    int thumb;                     // a slider label following the thumb band
    TextData text;
    int free_move;                 // set while moved by hand
};

struct MacroInstanceTextData {     // kind 49: the text after the instance's output index
    int output_index;
    TextData text;
};

// Button styles and states.
enum { BUTTON_PUSH = 1, BUTTON_TOGGLE = 2, BUTTON_AUTO_UP_TOGGLE = 3 };
enum { BUTTON_RELEASED = 1, BUTTON_PUSHED = 2 };

struct ButtonData {                // kinds 67, 68
    Point2D position;              // lower-left corner of the box
    double width;
    double height;
    char *command;                 // owned action script
    int style;
    int state;
    TextData label;                // kind 67: the label, whose box the button takes
    char *icon_name;               // kind 68: owned file name of the icon
};

// The payload size of a text or button kind; 0 for other kinds.
int get_text_payload_size(int kind);

// The text record of kinds 49, 64, 65, 66, 67; none otherwise. Also the
// test whether an object is a text object.
TextData *get_text_data(FigureObject *object);
TextZoneData *get_text_zone_data(FigureObject *object);
GluedTextData *get_glued_text_data(FigureObject *object);
ButtonData *get_button_data(FigureObject *object);

// Initialisers: 1, or 0 for another kind.
// Value indeterminate, box and minimum size the smallest text zone.
int init_text_zone_data(FigureObject *object);
// The flags and glue parameter for the carrier the text has at creation:
// 0.5 in the middle of a distance or of a segment, 0 elsewhere; a label with
// more than one parent may detach, and a label of a number (a slider
// excepted), expression, solid or group starts detached.
int init_glued_text_data(FigureObject *object);
// Style push button, state released.
int init_button_data(FigureObject *object);

// 1 when the parents suit the text kind: none for 64 and 65; for 66 at
// least one, the first something a text can be glued to (a group only with
// further parents, never a text zone); for 49 the macro-instance check.
int check_text_parents(FigureObject *const *parents, int count, int kind);

// Frees the markup and zeroes the box; a text zone also loses its value.
int free_text_data(FigureObject *object);
// The source's box and a copy of its markup into the target, whose old markup
// is freed; 0 with the target unchanged when memory runs out.
int copy_text_data(TextData *target, const TextData *source);
// Frees the label or icon name and the command; zeroes position and size.
int free_button_data(FigureObject *object);
// Whole-record copies between two objects of the same kind (texts 64, 65,
// 66; buttons 67, 68), every owned text duplicated; 0 with the target
// unchanged for other kinds or when memory runs out.
int copy_text_payload(FigureObject *target, const FigureObject *source);
int copy_button_payload(FigureObject *target, const FigureObject *source);
