// Style records of objects: the style exchanged between objects, the document's
// palette, the panels and the drawing, and the shorter form an object stores.
// The class table, default styles and display flags join this module later.
#pragma once

// The exchanged style. Colours are red, green, blue, alpha in 0..1.
struct StyleAttributes {
    int point_shape;           // 1..8
    double pen_color[4];
    int pen_size;
    int filled;                // 0/1
    double fill_color[4];
    int alpha_variant;         // 0/1, the "alphavariant" attribute of traces
    int display_flags;         // set only when a style is read for drawing; 0 when stored
    double stamp_value;        // filled by the drawing of trace stamps
    double fade_opacity;       // valid with display flag 0x100000
    double effect_phase;       // valid with display flag 0x200000
};

// The style an object owns (FigureObject::style); none means the default style.
struct StoredStyle {
    int point_shape;
    double pen_color[4];
    double pen_size;
    int filled;
    double fill_color[4];
    int alpha_variant;
};

struct Figure;
struct FigureObject;

// How an animated point moves, kept in its runtime state. An object without
// parameters reads as all zero with restart 1.
struct AnimationParameters {
    double speed;              // per second along the animation path
    int unit;                  // 1 rpm, any other value cm/s
    double last_time;          // ms, time of the last step
    int direction;             // 0 forward, 1 backward
    int restart;               // 1: the next step takes the current time as its start
};

int copy_animation_parameters(const AnimationParameters *source, AnimationParameters *destination);
int get_animation_parameters(AnimationParameters *out_parameters, FigureObject *object, Figure *figure);
// Creates the object's runtime state when it has none.
int set_animation_parameters(Figure *figure, FigureObject *object, const AnimationParameters *parameters);
