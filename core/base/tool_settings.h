// The record in which the document hands a tool its parameters when it selects
// it, and in which the figure gives them back. Strings are the caller's.
#pragma once

struct ToolSettings {
    int one_shot;
    int macro_ordinal;
    double media_width, media_height;
    char *media_key;
    int media_flag;
    double model_extent[3];
    char *model_key;
    int model_flag;
    int button_kind;            // also the mode of tools 101..105
    double button_sizes[2];     // tools 101..105
    char *command_text;
    char *second_text;
    int trace_parameter;
    double solid_number;
    double color[4];
    int color_switches[2];
    int pen_size;
    int point_shape;
    double animation_parameter;
    double slider_sizes[2];
    double slider_minimum, slider_maximum, slider_value;
    int slider_switch;
    int slider_step_count;
    char *mcq_text;
    char *text_zone_content;
    char *argument_text;        // of the choose tools
};
