// The style records: the style exchanged between objects, the palette, the
// panels and the drawing, and the shorter form an object stores. Their
// functions are the object styles' (core/model/object_styles.h).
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
