// The statements of a small figure that holds one of most things a document
// can: points, lines, a circle, an intersection, a polygon, a measure with
// its label, a slider and its value, a macro and its instance, a group, a
// midpoint that a redefinition makes the same as another, and a timer. The
// runs that drive whole documents start from it, each adding its own.
#pragma once

#define RICH_FIGURE_START "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
#define RICH_FIGURE_END "</de_figure>\n"
#define RICH_FIGURE_STATEMENTS                                                                                     \
    "create_freepoint(1,0,0);\n"                                                                                   \
    "create_freepoint(2,4,0);\n"                                                                                   \
    "create_freepoint(3,1,3);\n"                                                                                   \
    "create_freepoint(4,-2,-1);\n"                                                                                 \
    "create_segment(5,1,2);\n"                                                                                     \
    "create_line2pts(6,3,4);\n"                                                                                    \
    "create_circle2pts(7,1,3);\n"                                                                                  \
    "create_pointinter(8,5,7,3.16,0,1);\n"                                                                         \
    "create_pt_mid2pts(9,2,3);\n"                                                                                  \
    "create_polygon(10,1,2,3);\n"                                                                                  \
    "create_nb_length(11,5);\n"                                                                                    \
    "create_gluetext(12,5,0.5,0.5,2.5,0.5,0,\"<p>label</p>\");\n"                                                  \
    "create_freeslider(13,-4,-3,5,0.35,-2,8,3,\"ind\");\n"                                                         \
    "create_nb_slider_value(14,13);\n"                                                                             \
    "create_macro(15,2,1,2,1,3,<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);"           \
    "create_freepoint(2,4,0.5);create_pt_mid2pts(3,1,2);</de_figure>);\n"                                          \
    "create_macroinst(16,15,3,4,0);\n"                                                                             \
    "create_freepoint(17,-3,2);\n"                                                                                 \
    "create_group(18,17,9);\n"                                                                                     \
    "create_freepoint(19,5,2);\n"                                                                                  \
    "create_pt_mid2pts(20,3,19);\n"                                                                                \
    "create_freesymbolicnumber(21,\"timer\");\n"                                                                   \
    "set_attributes(21,numbersymbolvalue=\"12.5,sec[1]\");\n"

// Statements after RICH_FIGURE_STATEMENTS that give the figure a container
// holding a point, a point beside it and a free text.
#define RICH_FIGURE_CONTAINER_AND_TEXT_STATEMENTS \
    "create_freepoint(22,-5,4.5);\n"              \
    "create_freepoint(23,-1,5);\n"                \
    "create_container(24,-7,6,4,3,22);\n"         \
    "create_freetext(25,3,5,4,1,\"<p>free text</p>\");\n"
