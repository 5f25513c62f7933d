// The tool rows (see tool_rows.h). The rows are authored in id order, so an id
// finds its row by position; names find theirs through an index sorted at
// compile time. Both orders are checked when the table is compiled.
#include "core/model/tool_rows.h"

#include <string.h>

namespace {

// A tool that no tool bar offers: known to the tool switch only.
#define UNNAMED(id, family, rule) {{nullptr, 0, 0, id, STYLE_KIND_NONE}, family, rule, nullptr, nullptr}

constexpr ToolRow TOOL_ROWS[] = {
    {{"print_page_action", 1, 1, TOOL_PRINT_PAGE_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "print_page_action", "print_page_action"},
    {{"generic_toggle_action", 1, 1, TOOL_GENERIC_TOGGLE_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "generic_toggle_action", "generic_toggle_action"},
    {{"generic_push_action", 1, 1, TOOL_GENERIC_PUSH_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "generic_push_action", "generic_push_action"},
    {{"timers_action", 1, 1, TOOL_TIMERS_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "timers_action", "timers_action"},
    {{"animation_action", 1, 1, TOOL_ANIMATION_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "animation_action", "animation_action"},
    {{"hideshow_action", 1, 1, TOOL_HIDESHOW_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "hideshow_action", "hideshow_action"},
    {{"toggle_visibility_action", 1, 1, TOOL_TOGGLE_VISIBILITY_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "toggle_visibility_action", nullptr},
    {{"open_document_action", 1, 1, TOOL_OPEN_DOCUMENT_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "open_document_action", "open_document_action"},
    {{"open_url_action", 1, 1, TOOL_OPEN_URL_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "open_url_action", "open_url_action"},
    {{"goto_page_action", 1, 1, TOOL_GOTO_PAGE_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "goto_page_action", "goto_page_action"},
    {{"next_page_action", 1, 1, TOOL_NEXT_PAGE_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "next_page_action", "next_page_action"},
    {{"previous_page_action", 1, 1, TOOL_PREVIOUS_PAGE_ACTION, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "previous_page_action", "previous_page_action"},
    {{"pointer_tool", 0, 0, TOOL_POINTER, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "pointer_tool", "pointer_tool"},
    {{"delete_tool", 1, 0, TOOL_DELETE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "delete_tool", nullptr},
    {{"delete_unlocked_tool", 1, 0, TOOL_DELETE_UNLOCKED, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "delete_unlocked_tool", nullptr},
    {{"choose_tool", 1, 0, TOOL_CHOOSE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "choose_tool", nullptr},
    {{"animated_choose_tool", 1, 0, TOOL_ANIMATED_CHOOSE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "animated_choose_tool", nullptr},
    {{"timer_choose_tool", 1, 0, TOOL_TIMER_CHOOSE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "timer_choose_tool", nullptr},
    {{"editlock_choose_tool", 1, 0, TOOL_EDITLOCK_CHOOSE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "editlock_choose_tool", nullptr},
    {{"movelock_choose_tool", 1, 0, TOOL_MOVELOCK_CHOOSE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "movelock_choose_tool", nullptr},
    {{"movable_choose_tool", 1, 0, TOOL_MOVABLE_CHOOSE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "movable_choose_tool", nullptr},
    {{"valuable_choose_tool", 1, 0, TOOL_VALUABLE_CHOOSE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "valuable_choose_tool", nullptr},
    {{"increment_choose_tool", 1, 0, TOOL_INCREMENT_CHOOSE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "increment_choose_tool", nullptr},
    {{"pulse_choose_tool", 1, 0, TOOL_PULSE_CHOOSE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "pulse_choose_tool", nullptr},
    {{"container_choose_tool", 1, 0, TOOL_CONTAINER_CHOOSE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "container_choose_tool", nullptr},
    {{"mask_tool", 1, 0, TOOL_MASK, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "mask_tool", "mask_tool"},
    {{"mask_unlocked_tool", 1, 0, TOOL_MASK_UNLOCKED, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "mask_unlocked_tool", nullptr},
    {{"lock_move_tool", 1, 0, TOOL_LOCK_MOVE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "lock_move_tool", "lock_move_tool"},
    {{"lock_edit_tool", 1, 0, TOOL_LOCK_EDIT, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "lock_edit_tool", "lock_edit_tool"},
    {{"animate_tool", 1, 0, TOOL_ANIMATE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "animate_tool", nullptr},
    {{"block_pattern_tool", 1, 0, TOOL_BLOCK_PATTERN, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "block_pattern_tool", "block_pattern_tool"},
    {{"tangram_block_tool", 1, 0, TOOL_TANGRAM_BLOCK, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "tangram_block_tool", "tangram_block_tool"},
    {{"template_tool", 1, 0, TOOL_TEMPLATE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "template_tool", "template_tool"},
    {{"freezetimer_tool", 1, 0, TOOL_FREEZETIMER, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "freezetimer_tool", nullptr},
    {{"select_score_tool", 1, 1, TOOL_SELECT_SCORE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "select_score_tool", nullptr},
    {{"text_tool", 1, 0, TOOL_TEXT, STYLE_KIND_TEXT}, 0, TOOL_SETTINGS_OPTIONAL, "text_tool", "text_tool"},
    {{"button_tool", 1, 0, TOOL_BUTTON, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "button_tool", nullptr},
    {{"free_number_tool", 1, 0, TOOL_FREE_NUMBER, STYLE_KIND_TEXT}, 0, TOOL_SETTINGS_OPTIONAL, "free_number_tool", "free_number_tool"},
    {{"free_timer_tool", 1, 0, TOOL_FREE_TIMER, STYLE_KIND_TEXT}, 0, TOOL_SETTINGS_OPTIONAL, "free_timer_tool", "free_timer_tool"},
    {{"expression_tool", 1, 0, TOOL_EXPRESSION, STYLE_KIND_TEXT}, 0, TOOL_SETTINGS_OPTIONAL, "expression_tool", "expression_tool"},
    {{"set_point_shape_tool", 1, 0, TOOL_SET_POINT_SHAPE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_REQUIRED, "set_point_shape_tool", nullptr},
    {{"set_pen_size_tool", 1, 0, TOOL_SET_PEN_SIZE, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_REQUIRED, "set_pen_size_tool", nullptr},
    {{"set_pen_color_tool", 1, 0, TOOL_SET_PEN_COLOR, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_REQUIRED, "set_pen_color_tool", nullptr},
    {{"set_fill_color_tool", 1, 0, TOOL_SET_FILL_COLOR, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_REQUIRED, "set_fill_color_tool", nullptr},
    {{"virtual_calculator_tool", 0, 0, TOOL_VIRTUAL_CALCULATOR, STYLE_KIND_NONE}, 0, TOOL_SETTINGS_OPTIONAL, "virtual_calculator_tool", "virtual_calculator_tool"},
    {{"point_tool", 1, 0, TOOL_POINT, STYLE_KIND_POINT}, 1, TOOL_SETTINGS_OPTIONAL, "point_tool", "point_tool"},
    {{"point_on_tool", 1, 0, TOOL_POINT_ON, STYLE_KIND_POINT}, 2, TOOL_SETTINGS_OPTIONAL, "point_on_tool", nullptr},
    {{"point_in_tool", 1, 0, TOOL_POINT_IN, STYLE_KIND_POINT}, 3, TOOL_SETTINGS_OPTIONAL, "point_in_tool", nullptr},
    {{"point_inter_tool", 1, 0, TOOL_POINT_INTER, STYLE_KIND_POINT}, 4, TOOL_SETTINGS_OPTIONAL, "point_inter_tool", nullptr},
    {{"point_s_inter_tool", 1, 0, TOOL_POINT_S_INTER, STYLE_KIND_POINT}, 5, TOOL_SETTINGS_OPTIONAL, "point_s_inter_tool", "point_s_inter_tool"},
    {{"point_middle_tool", 1, 0, TOOL_POINT_MIDDLE, STYLE_KIND_POINT}, 6, TOOL_SETTINGS_OPTIONAL, "point_middle_tool", "point_middle_tool"},
    {{"line_tool", 1, 0, TOOL_LINE, STYLE_KIND_LINE}, 7, TOOL_SETTINGS_OPTIONAL, "line_tool", "line_tool"},
    {{"ray_tool", 1, 0, TOOL_RAY, STYLE_KIND_LINE}, 8, TOOL_SETTINGS_OPTIONAL, "ray_tool", "ray_tool"},
    {{"segment_tool", 1, 0, TOOL_SEGMENT, STYLE_KIND_LINE}, 9, TOOL_SETTINGS_OPTIONAL, "segment_tool", "segment_tool"},
    {{"vector_tool", 1, 0, TOOL_VECTOR, STYLE_KIND_VECTOR}, 10, TOOL_SETTINGS_OPTIONAL, "vector_tool", "vector_tool"},
    {{"vector_sum_tool", 1, 0, TOOL_VECTOR_SUM, STYLE_KIND_VECTOR}, 11, TOOL_SETTINGS_OPTIONAL, "vector_sum_tool", nullptr},
    {{"perpendicular_line_tool", 1, 0, TOOL_PERPENDICULAR_LINE, STYLE_KIND_LINE}, 12, TOOL_SETTINGS_OPTIONAL, "perpendicular_line_tool", "perpendicular_line_tool"},
    {{"parallel_line_tool", 1, 0, TOOL_PARALLEL_LINE, STYLE_KIND_LINE}, 13, TOOL_SETTINGS_OPTIONAL, "parallel_line_tool", "parallel_line_tool"},
    {{"perpendicular_bisector_tool", 1, 0, TOOL_PERPENDICULAR_BISECTOR, STYLE_KIND_LINE}, 14, TOOL_SETTINGS_OPTIONAL, "perpendicular_bisector_tool", nullptr},
    {{"angle_bisector_tool", 1, 0, TOOL_ANGLE_BISECTOR, STYLE_KIND_LINE}, 15, TOOL_SETTINGS_OPTIONAL, "angle_bisector_tool", "angle_bisector_tool"},
    {{"circle_tool", 1, 0, TOOL_CIRCLE, STYLE_KIND_CIRCLE}, 16, TOOL_SETTINGS_OPTIONAL, "circle_tool", nullptr},
    {{"circle_by_3_points_tool", 1, 0, TOOL_CIRCLE_BY_3_POINTS, STYLE_KIND_CIRCLE}, 17, TOOL_SETTINGS_OPTIONAL, "circle_by_3_points_tool", nullptr},
    {{"circle_and_compass_tool", 1, 0, TOOL_CIRCLE_AND_COMPASS, STYLE_KIND_CIRCLE}, 18, TOOL_SETTINGS_OPTIONAL, "circle_and_compass_tool", "circle_and_compass_tool"},
    {{"circle_compass_tool", 1, 0, TOOL_CIRCLE_COMPASS, STYLE_KIND_CIRCLE}, 19, TOOL_SETTINGS_OPTIONAL, "circle_compass_tool", nullptr},
    {{"measurement_transfer_tool", 1, 0, TOOL_MEASUREMENT_TRANSFER, STYLE_KIND_POINT}, 20, TOOL_SETTINGS_OPTIONAL, "measurement_transfer_tool", "measurement_transfer_tool"},
    {{"arc_of_circle_tool", 1, 0, TOOL_ARC_OF_CIRCLE, STYLE_KIND_ARCCIRCLE}, 21, TOOL_SETTINGS_OPTIONAL, "arc_of_circle_tool", "arc_of_circle_tool"},
    {{"circle_sector_tool", 1, 0, TOOL_CIRCLE_SECTOR, STYLE_KIND_CIRCLE}, 22, TOOL_SETTINGS_OPTIONAL, "circle_sector_tool", nullptr},
    {{"triangle_tool", 1, 0, TOOL_TRIANGLE, STYLE_KIND_POLYGON}, 23, TOOL_SETTINGS_OPTIONAL, "triangle_tool", "triangle_tool"},
    {{"quadrilateral_tool", 1, 0, TOOL_QUADRILATERAL, STYLE_KIND_POLYGON}, 24, TOOL_SETTINGS_OPTIONAL, "quadrilateral_tool", "quadrilateral_tool"},
    {{"polygon_tool", 1, 0, TOOL_POLYGON, STYLE_KIND_POLYGON}, 25, TOOL_SETTINGS_OPTIONAL, "polygon_tool", "polygon_tool"},
    {{"rp_triangle_tool", 1, 0, TOOL_RP_TRIANGLE, STYLE_KIND_POLYGON}, 26, TOOL_SETTINGS_OPTIONAL, "rp_triangle_tool", "rp_triangle_tool"},
    {{"rp_square_tool", 1, 0, TOOL_RP_SQUARE, STYLE_KIND_POLYGON}, 26, TOOL_SETTINGS_OPTIONAL, "rp_square_tool", "rp_square_tool"},
    {{"rp_pentagon_tool", 1, 0, TOOL_RP_PENTAGON, STYLE_KIND_POLYGON}, 26, TOOL_SETTINGS_OPTIONAL, "rp_pentagon_tool", "rp_pentagon_tool"},
    {{"rp_hexagon_tool", 1, 0, TOOL_RP_HEXAGON, STYLE_KIND_POLYGON}, 26, TOOL_SETTINGS_OPTIONAL, "rp_hexagon_tool", "rp_hexagon_tool"},
    {{"rp_octogon_tool", 1, 0, TOOL_RP_OCTOGON, STYLE_KIND_POLYGON}, 26, TOOL_SETTINGS_OPTIONAL, "rp_octogon_tool", "rp_octogon_tool"},
    UNNAMED(TOOL_RP_PENTAGRAM, 26, TOOL_SETTINGS_OPTIONAL),
    {{"central_symetry_tool", 1, 0, TOOL_CENTRAL_SYMETRY, STYLE_KIND_NONE}, 27, TOOL_SETTINGS_OPTIONAL, "central_symetry_tool", "central_symetry_tool"},
    {{"axial_symetry_tool", 1, 0, TOOL_AXIAL_SYMETRY, STYLE_KIND_NONE}, 28, TOOL_SETTINGS_OPTIONAL, "axial_symetry_tool", "axial_symetry_tool"},
    {{"translation_tool", 1, 0, TOOL_TRANSLATION, STYLE_KIND_NONE}, 31, TOOL_SETTINGS_OPTIONAL, "translation_tool", "translation_tool"},
    {{"rotation_tool", 1, 0, TOOL_ROTATION, STYLE_KIND_NONE}, 32, TOOL_SETTINGS_OPTIONAL, "rotation_tool", "rotation_tool"},
    {{"dilation_tool", 1, 0, TOOL_DILATION, STYLE_KIND_NONE}, 33, TOOL_SETTINGS_OPTIONAL, "dilation_tool", "dilation_tool"},
    {{"locus_tool", 1, 0, TOOL_LOCUS, STYLE_KIND_LOCUS}, 34, TOOL_SETTINGS_OPTIONAL, "locus_tool", "locus_tool"},
    {{"conic_by_5_points_tool", 1, 0, TOOL_CONIC_BY_5_POINTS, STYLE_KIND_CONIC}, 35, TOOL_SETTINGS_OPTIONAL, "conic_by_5_points_tool", nullptr},
    {{"conic_ellipse_tool", 1, 0, TOOL_CONIC_ELLIPSE, STYLE_KIND_CONIC}, 36, TOOL_SETTINGS_OPTIONAL, "conic_ellipse_tool", nullptr},
    {{"conic_hyperbola_tool", 1, 0, TOOL_CONIC_HYPERBOLA, STYLE_KIND_CONIC}, 37, TOOL_SETTINGS_OPTIONAL, "conic_hyperbola_tool", nullptr},
    {{"conic_parabola_tool", 1, 0, TOOL_CONIC_PARABOLA, STYLE_KIND_CONIC}, 38, TOOL_SETTINGS_OPTIONAL, "conic_parabola_tool", nullptr},
    {{"point_coordinates_tool", 1, 0, TOOL_POINT_COORDINATES, STYLE_KIND_TEXT}, 39, TOOL_SETTINGS_OPTIONAL, "point_coordinates_tool", nullptr},
    {{"angle_of_3_points_tool", 1, 0, TOOL_ANGLE_OF_3_POINTS, STYLE_KIND_TEXT}, 40, TOOL_SETTINGS_OPTIONAL, "angle_of_3_points_tool", "angle_of_3_points_tool"},
    {{"distance_tool", 1, 0, TOOL_DISTANCE, STYLE_KIND_TEXT}, 41, TOOL_SETTINGS_OPTIONAL, "distance_tool", "distance_tool"},
    {{"slope_tool", 1, 0, TOOL_SLOPE, STYLE_KIND_TEXT}, 42, TOOL_SETTINGS_OPTIONAL, "slope_tool", nullptr},
    {{"length_tool", 1, 0, TOOL_LENGTH, STYLE_KIND_TEXT}, 43, TOOL_SETTINGS_OPTIONAL, "length_tool", "length_tool"},
    {{"area_tool", 1, 0, TOOL_AREA, STYLE_KIND_TEXT}, 44, TOOL_SETTINGS_OPTIONAL, "area_tool", "area_tool"},
    {{"volume_tool", 1, 0, TOOL_VOLUME, STYLE_KIND_TEXT}, 45, TOOL_SETTINGS_OPTIONAL, "volume_tool", "volume_tool"},
    {{"inside_counter_tool", 1, 0, TOOL_INSIDE_COUNTER, STYLE_KIND_TEXT}, 46, TOOL_SETTINGS_OPTIONAL, "inside_counter_tool", "inside_counter_tool"},
    UNNAMED(TOOL_CARDINAL, 50, TOOL_SETTINGS_OPTIONAL),
    UNNAMED(TOOL_QCM_RESULT, 51, TOOL_SETTINGS_OPTIONAL),
    {{"container_property_tool", 1, 0, TOOL_CONTAINER_PROPERTY, STYLE_KIND_TEXT}, 54, TOOL_SETTINGS_OPTIONAL, "container_property_tool", "container_property_tool"},
    {{"expression_instanciation_tool", 1, 0, TOOL_EXPRESSION_INSTANCIATION, STYLE_KIND_TEXT}, 47, TOOL_SETTINGS_OPTIONAL, "expression_instanciation_tool", "expression_instanciation_tool"},
    {{"boolean_eq_tool", 1, 0, TOOL_BOOLEAN_EQ, STYLE_KIND_TEXT}, 48, TOOL_SETTINGS_OPTIONAL, "boolean_eq_tool", "boolean_eq_tool"},
    {{"boolean_neq_tool", 1, 0, TOOL_BOOLEAN_NEQ, STYLE_KIND_TEXT}, 48, TOOL_SETTINGS_OPTIONAL, "boolean_neq_tool", "boolean_neq_tool"},
    {{"boolean_lt_tool", 1, 0, TOOL_BOOLEAN_LT, STYLE_KIND_TEXT}, 48, TOOL_SETTINGS_OPTIONAL, "boolean_lt_tool", "boolean_lt_tool"},
    UNNAMED(TOOL_BOOLEAN_LTE, 48, TOOL_SETTINGS_OPTIONAL),
    UNNAMED(TOOL_BOOLEAN_GT, 48, TOOL_SETTINGS_OPTIONAL),
    UNNAMED(TOOL_BOOLEAN_GTE, 48, TOOL_SETTINGS_OPTIONAL),
    {{"boolean_and_tool", 1, 0, TOOL_BOOLEAN_AND, STYLE_KIND_TEXT}, 48, TOOL_SETTINGS_OPTIONAL, "boolean_and_tool", "boolean_and_tool"},
    {{"boolean_or_tool", 1, 0, TOOL_BOOLEAN_OR, STYLE_KIND_TEXT}, 48, TOOL_SETTINGS_OPTIONAL, "boolean_or_tool", "boolean_or_tool"},
    UNNAMED(TOOL_BOOLEAN_XOR, 48, TOOL_SETTINGS_OPTIONAL),
    {{"boolean_not_tool", 1, 0, TOOL_BOOLEAN_NOT, STYLE_KIND_TEXT}, 49, TOOL_SETTINGS_OPTIONAL, "boolean_not_tool", "boolean_not_tool"},
    UNNAMED(TOOL_NUMBER_COPY, 53, TOOL_SETTINGS_OPTIONAL),
    {{"user_change_counter_tool", 1, 0, TOOL_USER_CHANGE_COUNTER, STYLE_KIND_TEXT}, 60, TOOL_SETTINGS_OPTIONAL, "user_change_counter_tool", "user_change_counter_tool"},
    {{"media_tool", 1, 0, TOOL_MEDIA, STYLE_KIND_MEDIA}, 55, TOOL_SETTINGS_REQUIRED, "media_tool", nullptr},
    {{"model3_tool", 1, 0, TOOL_MODEL3, STYLE_KIND_MODEL3}, 56, TOOL_SETTINGS_REQUIRED, "model3_tool", nullptr},
    UNNAMED(TOOL_PUSH_BUTTON, 57, TOOL_SETTINGS_REQUIRED),
    UNNAMED(TOOL_ACTION_BUTTON, 57, TOOL_SETTINGS_REQUIRED),
    UNNAMED(TOOL_ICON_BUTTON_3, 57, TOOL_SETTINGS_REQUIRED),
    UNNAMED(TOOL_ICON_BUTTON_4, 57, TOOL_SETTINGS_REQUIRED),
    UNNAMED(TOOL_ICON_BUTTON_5, 57, TOOL_SETTINGS_REQUIRED),
    {{"slider_tool", 1, 0, TOOL_SLIDER, STYLE_KIND_SLIDER}, 58, TOOL_SETTINGS_OPTIONAL, "slider_tool", "slider_tool"},
    {{"qcm_tool", 1, 1, TOOL_QCM, STYLE_KIND_QCM}, 59, TOOL_SETTINGS_OPTIONAL, "qcm_tool", "qcm_tool"},
    {{"trace_tool", 1, 0, TOOL_TRACE, STYLE_KIND_NONE}, 61, TOOL_SETTINGS_REQUIRED, "trace_tool", "trace_tool"},
    {{"prism_by_polygon_and_number_tool", 1, 0, TOOL_PRISM_BY_POLYGON_AND_NUMBER, STYLE_KIND_PRISM}, 63, TOOL_SETTINGS_OPTIONAL, "prism_by_polygon_and_number_tool", "prism_by_polygon_and_number_tool"},
    {{"pyramid_by_polygon_and_number_tool", 1, 0, TOOL_PYRAMID_BY_POLYGON_AND_NUMBER, STYLE_KIND_PYRAMID}, 64, TOOL_SETTINGS_OPTIONAL, "pyramid_by_polygon_and_number_tool", "pyramid_by_polygon_and_number_tool"},
    {{"rp_tetrahedron_tool", 1, 0, TOOL_RP_TETRAHEDRON, STYLE_KIND_REGULARPOLYHEDRON}, 62, TOOL_SETTINGS_OPTIONAL, "rp_tetrahedron_tool", "rp_tetrahedron_tool"},
    {{"rp_cube_tool", 1, 0, TOOL_RP_CUBE, STYLE_KIND_REGULARPOLYHEDRON}, 62, TOOL_SETTINGS_OPTIONAL, "rp_cube_tool", "rp_cube_tool"},
    {{"rp_octahedron_tool", 1, 0, TOOL_RP_OCTAHEDRON, STYLE_KIND_REGULARPOLYHEDRON}, 62, TOOL_SETTINGS_OPTIONAL, "rp_octahedron_tool", "rp_octahedron_tool"},
    {{"rp_dodecahedron_tool", 1, 0, TOOL_RP_DODECAHEDRON, STYLE_KIND_REGULARPOLYHEDRON}, 62, TOOL_SETTINGS_OPTIONAL, "rp_dodecahedron_tool", "rp_dodecahedron_tool"},
    {{"rp_icosahedron_tool", 1, 0, TOOL_RP_ICOSAHEDRON, STYLE_KIND_REGULARPOLYHEDRON}, 62, TOOL_SETTINGS_OPTIONAL, "rp_icosahedron_tool", "rp_icosahedron_tool"},
    {{"cylinder_by_circle_and_number_tool", 1, 0, TOOL_CYLINDER_BY_CIRCLE_AND_NUMBER, STYLE_KIND_CYLINDER}, 65, TOOL_SETTINGS_OPTIONAL, "cylinder_by_circle_and_number_tool", "cylinder_by_circle_and_number_tool"},
    {{"cone_by_circle_and_number_tool", 1, 0, TOOL_CONE_BY_CIRCLE_AND_NUMBER, STYLE_KIND_CONE}, 66, TOOL_SETTINGS_OPTIONAL, "cone_by_circle_and_number_tool", "cone_by_circle_and_number_tool"},
    {{"sphere_by_point_and_number_tool", 1, 0, TOOL_SPHERE_BY_POINT_AND_NUMBER, STYLE_KIND_SPHERE}, 67, TOOL_SETTINGS_OPTIONAL, "sphere_by_point_and_number_tool", "sphere_by_point_and_number_tool"},
    {{"free_net_tool", 1, 1, TOOL_FREE_NET, STYLE_KIND_NET}, 68, TOOL_SETTINGS_OPTIONAL, "free_net_tool", nullptr},
    {{"free_net_oneclic_tool", 1, 1, TOOL_FREE_NET_ONECLIC, STYLE_KIND_NET}, 69, TOOL_SETTINGS_OPTIONAL, "free_net_oneclic_tool", "free_net_oneclic_tool"},
    {{"container_tool", 1, 0, TOOL_CONTAINER, STYLE_KIND_NONE}, 70, TOOL_SETTINGS_OPTIONAL, "container_tool", "container_tool"},
    {{"text_zone_tool", 1, 1, TOOL_TEXT_ZONE, STYLE_KIND_TEXTZONE}, 71, TOOL_SETTINGS_OPTIONAL, "text_zone_tool", "text_zone_tool"},
    {{"redefinition_tool", 1, 0, TOOL_REDEFINITION, STYLE_KIND_NONE}, 76, TOOL_SETTINGS_OPTIONAL, "redefinition_tool", "redefinition_tool"},
    {{"macro_inputs_tool", 1, 0, TOOL_MACRO_INPUTS, STYLE_KIND_NONE}, 72, TOOL_SETTINGS_OPTIONAL, "macro_inputs_tool", nullptr},
    {{"macro_outputs_tool", 1, 0, TOOL_MACRO_OUTPUTS, STYLE_KIND_NONE}, 73, TOOL_SETTINGS_OPTIONAL, "macro_outputs_tool", nullptr},
    {{"macro_creation_tool", 1, 0, TOOL_MACRO_CREATION, STYLE_KIND_NONE}, 74, TOOL_SETTINGS_OPTIONAL, "macro_creation_tool", nullptr},
    {{"macro_instanciation_tool", 1, 0, TOOL_MACRO_INSTANCIATION, STYLE_KIND_NONE}, 75, TOOL_SETTINGS_REQUIRED, "macro_instanciation_tool", nullptr},
    {{"virtual_compass_tool", 1, 0, TOOL_VIRTUAL_COMPASS, STYLE_KIND_ARCCIRCLE}, 77, TOOL_SETTINGS_OPTIONAL, "virtual_compass_tool", "virtual_compass_tool"},
    {{"virtual_ruler_tool", 1, 0, TOOL_VIRTUAL_RULER, STYLE_KIND_NONE}, 78, TOOL_SETTINGS_OPTIONAL, "virtual_ruler_tool", "virtual_ruler_tool"},
    {{"virtual_protractor_tool", 1, 0, TOOL_VIRTUAL_PROTRACTOR, STYLE_KIND_NONE}, 79, TOOL_SETTINGS_OPTIONAL, "virtual_protractor_tool", "virtual_protractor_tool"},
    {{"virtual_triangle_draft_tool", 1, 0, TOOL_VIRTUAL_TRIANGLE_DRAFT, STYLE_KIND_NONE}, 80, TOOL_SETTINGS_OPTIONAL, "virtual_triangle_draft_tool", "virtual_triangle_draft_tool"},
};

#undef UNNAMED

constexpr int ROW_COUNT = (int)(sizeof TOOL_ROWS / sizeof *TOOL_ROWS);

// Page actions count down from -1, tools up from 1; 0 is never an id.
constexpr int row_index_of(int id) { return id < 0 ? id - TOOL_PAGE_ACTION_FIRST : id - TOOL_FIRST - TOOL_PAGE_ACTION_FIRST; }

constexpr bool rows_in_id_order() {
    for (int i = 0; i < ROW_COUNT; ++i)
        if (row_index_of(TOOL_ROWS[i].table.tool_id) != i) return false;
    return ROW_COUNT == row_index_of(TOOL_LAST) + 1;
}
static_assert(rows_in_id_order(), "tool rows are one per id, in id order, page actions first");

// Missing names sort last.
constexpr int compare_names(const char *a, const char *b) {
    if (!a || !b) return a ? -1 : b ? 1 : 0;
    while (*a && *a == *b) ++a, ++b;
    return (unsigned char)*a < (unsigned char)*b ? -1 : (unsigned char)*a > (unsigned char)*b ? 1 : 0;
}

constexpr int count_named_rows() {
    int count = 0;
    for (const ToolRow &row : TOOL_ROWS) count += row.table.name ? 1 : 0;
    return count;
}
constexpr int NAMED_COUNT = count_named_rows();

struct NameIndex {
    short rows[NAMED_COUNT];
};

// Insertion sort of the named rows; built once by the compiler.
constexpr NameIndex build_name_index() {
    NameIndex index = {};
    int count = 0;
    for (int i = 0; i < ROW_COUNT; ++i) {
        if (!TOOL_ROWS[i].table.name) continue;
        int at = count++;
        while (at > 0 && compare_names(TOOL_ROWS[index.rows[at - 1]].table.name, TOOL_ROWS[i].table.name) > 0) {
            index.rows[at] = index.rows[at - 1];
            --at;
        }
        index.rows[at] = (short)i;
    }
    return index;
}
constexpr NameIndex NAME_INDEX = build_name_index();

constexpr bool names_unique() {
    for (int i = 1; i < NAMED_COUNT; ++i)
        if (compare_names(TOOL_ROWS[NAME_INDEX.rows[i - 1]].table.name, TOOL_ROWS[NAME_INDEX.rows[i]].table.name) >= 0)
            return false;
    return true;
}
static_assert(names_unique(), "no two tools share a name");

}  // namespace

const ToolRow *find_tool_row(int id) {
    if (id < TOOL_PAGE_ACTION_FIRST || id == 0 || id > TOOL_LAST) return nullptr;
    return &TOOL_ROWS[row_index_of(id)];
}

const ToolRow *find_tool_row_by_name(const char *name) {
    if (!name) return nullptr;
    int low = 0;
    int high = NAMED_COUNT - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const ToolRow *row = &TOOL_ROWS[NAME_INDEX.rows[middle]];
        const int order = strcmp(row->table.name, name);
        if (order == 0) return row;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

int get_tool_row_count(void) { return ROW_COUNT; }

const ToolRow *get_tool_row_at(int index) { return index >= 0 && index < ROW_COUNT ? &TOOL_ROWS[index] : nullptr; }
