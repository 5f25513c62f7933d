// The payloads of the activity objects: containers (91), the calculator (92),
// number actions (93), sliders (94) and multiple-choice questions (95), with
// the initialisers that give a new one its defaults, what each owns and frees,
// and the plain stores of the values the figure sets. Layouts, picking and
// the behaviour of each come with the objects themselves.
// A StringBuffer without data is an empty text.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/core_memory.h"
#include "core/base/number_value.h"
#include "core/geometry/container_boxes.h"

struct FigureObject;
struct PropertyList;

// ---------------------------------------------------------------------------
// Containers: boxes that take tokens. Every member points back to its
// container (owner_container); an object is in at most one container.

// The header buttons of a container, and its minimum (also iconized) size.
static const double CONTAINER_HEADER_BUTTON_SIZE = 0.25;
static const double CONTAINER_MIN_SIZE = 1.0;

// ---------------------------------------------------------------------------
// The calculator: one per figure, drawn from its key records.

struct CalculatorConfig {
    int cellphone_keyboard;        // digits 1-2-3 on the top row
    int expression_mode_button;
    int automatic_evaluation;
    int value_display;             // variables shown by value, else by name
};

struct CalculatorKey {
    int code;                      // 1..24
    double left;
    double bottom;
    double right;
    double top;
};

enum { CALCULATOR_MAX_VARIABLES = 26 };

struct CalculatorData {            // kind 92
    Point2D position;              // upper-left corner of the box
    CalculatorConfig config;
    int buttons_on_left;
    // Layout lengths in figure units.
    double gap_x;
    double gap_y;
    double title_height;
    double expression_height;
    double result_height;
    double key_width;
    double key_height;
    double close_width;
    double close_height;
    double mode_width;
    double mode_height;
    double result_symbol_width;
    double box_width;
    double box_height;
    Point2D box[4];                // upper-left, lower-left, lower-right, upper-right
    int key_count;
    CalculatorKey *keys;           // owned
    StringBuffer expression;
    StringBuffer result;
    int error;                     // the result shows the error text
    int variable_count;            // at most CALCULATOR_MAX_VARIABLES
    FigureObject **variables;      // owned array; variable i is the letter 'a' + i
};

// ---------------------------------------------------------------------------
// Number actions: the script run when the watched number changes sign or
// truth. The object's single parent is the watched number.

struct ActionRow {
    char *event;                   // owned
    char *command;                 // owned
    char *arguments;               // owned, raw
    int written;
    int argument_offset;           // where the arguments stand in the table's text
                                   // once parsed or written from it; -1 before
};

struct ActionTable {               // kind 93
    char *text;                    // owned script source
    int row_count;
    ActionRow *rows;               // owned
    char *reason;                  // owned: the event current at the last evaluation
    int reentry_count;
};

// ---------------------------------------------------------------------------
// Sliders.

enum { SLIDER_PART_THUMB = 1, SLIDER_PART_BAR = 2 };

struct SliderPart {
    int kind;                      // SLIDER_PART_*
    double left;
    double bottom;
    double right;
    double top;
};

struct SliderData {                // kind 94
    Point2D position;              // upper-left corner of the bar area
    double width;
    double height;
    NumberValue value;             // always defined
    double minimum;
    double maximum;
    int constraint;                // the value snaps to the ticks
    int tick_count;                // never below 2
    double thumb_length;
    double thumb_thickness;
    double bar_thickness;
    double frame_margin;
    double cross_ratio;
    Point2D frame[4];
    int part_count;
    SliderPart *parts;             // owned
    int horizontal;                // 1 when the height does not exceed the width
};

// ---------------------------------------------------------------------------
// Multiple-choice questions.

enum { MCQ_UNIQUE = 0, MCQ_MULTIPLE = 1 };
enum { MCQ_RADIO = 0, MCQ_CHECKBOX = 1 };

struct McqResponse {
    StringBuffer text;
    StringBuffer font_name;
    int font_size;
    StringBuffer font_style;
    int checked;
    int correct;
    double value;                  // 1 for a response created correct, else 0
};

// One rectangle of the layout; its texts are borrowed from the question
// and its responses until the next layout.
struct McqLayoutPart {
    int kind;                      // 1 question text, 2 response text, 3 response button
    int response;                  // -1 for the question
    int checked;
    int radio;
    const char *text;
    const char *font_name;
    const char *font_style;
    int font_size;
    double left;
    double bottom;
    double right;
    double top;
};

struct McqData {                   // kind 95
    Point2D position;              // top-left corner
    int type;                      // MCQ_UNIQUE or MCQ_MULTIPLE
    int button;                    // MCQ_RADIO or MCQ_CHECKBOX
    StringBuffer question;
    StringBuffer font_name;
    int font_size;
    StringBuffer font_style;
    int response_count;
    McqResponse *responses;        // owned
    double margin_x;
    double margin_y;
    double button_width;
    double button_height;
    double width;
    double height;
    int part_count;
    McqLayoutPart *parts;          // owned
    Point2D box[4];
};

// ---------------------------------------------------------------------------

// The payload size of an activity kind; 0 for other kinds.
int get_activity_payload_size(int kind);

// Payloads of their kind; none for other objects.
CalculatorData *get_calculator_data(FigureObject *object);
ActionTable *get_action_data(FigureObject *object);
SliderData *get_slider_data(FigureObject *object);
McqData *get_mcq_data(FigureObject *object);

// Initialisers of a new object's zero payload: 1, or 0 for another kind or
// when memory runs out (whatever was allocated is freed again).
// Minimum and iconized size 1 x 1, header buttons 0.25 x 0.25.
int init_container_data(FigureObject *object);
// Every configuration flag on, the default layout lengths, cleared: the
// expression "0", no result.
int init_calculator_data(FigureObject *object);
// Range -5 to 5, 11 ticks, constrained, 5 x 0.35, the thumb and bar sizes,
// its thumb and bar parts, orientation from the size, value 0.
int init_slider_data(FigureObject *object);
// Font "Arial" 18, margins 0.1, buttons 0.6, the question "Question..."
// and three responses, the first correct.
int init_mcq_data(FigureObject *object);

// Releases: each frees what the payload owns and leaves it without owned
// memory; 0 for another kind.
// Every member also loses its container link.
int free_container_data(FigureObject *object);
// Every bound object also loses its calculator link.
int free_calculator_data(FigureObject *object);
int clear_action_table(ActionTable *table);
int free_slider_data(FigureObject *object);
int free_mcq_data(FigureObject *object);

// Whole-record copies between two objects of the kind, every owned array,
// text and property list duplicated; 0 with the target unchanged for another
// kind or when memory runs out. A container's members and a calculator's
// bound objects are links, not values: each object points back to its one
// container or calculator, so the target keeps its own. A question's layout
// parts are pointed at the target's own texts.
int copy_container_payload(FigureObject *target, const FigureObject *source);
int copy_calculator_payload(FigureObject *target, const FigureObject *source);
int copy_slider_payload(FigureObject *target, const FigureObject *source);
int copy_mcq_payload(FigureObject *target, const FigureObject *source);

// Stores of the values the figure sets; each places the slider's value again
// by the rule of sliders.h. A value that is not finite is refused.
int store_slider_number_value(FigureObject *object, const NumberValue *value);
// Refused unless minimum < maximum, both finite, with a finite width.
int store_slider_range(FigureObject *object, double minimum, double maximum);
// Counts below 2 are stored as 2.
int store_slider_tick_count(FigureObject *object, int count);
int store_slider_constraint(FigureObject *object, int on);
// Both counts when both are > 0, else no grid.
int store_container_grid(FigureObject *object, int rows, int columns);
