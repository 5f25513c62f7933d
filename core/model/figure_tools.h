// The figure's tools: the current tool's parameters, tool switching and the
// keys that act on the construction in progress.
// Provisional: the functions declared here have bodies in pending_services.cpp
// until figure_tools.cpp is built.
#pragma once

struct Figure;
struct FigureObject;
struct ToolSettings;

enum { POINTER_TOOL = 1, VIRTUAL_CALCULATOR_TOOL = 33, MACRO_INSTANTIATION_TOOL = 127 };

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

int select_figure_tool(Figure *figure, int tool, const ToolSettings *settings);
// The tool id and a ToolSettings rebuilt from the parameters (strings left empty).
int get_figure_tool(int *out_tool, ToolSettings *out_settings, Figure *figure);
int cancel_figure_tool(Figure *figure);
int figure_enter_key(Figure *figure);
int figure_backspace_key(Figure *figure);
