// The tool rows (see tool_rows.h). The rows are authored in id order, so an id
// finds its row by position; names find theirs through an index sorted at
// compile time. Both orders are checked when the table is compiled.
#include "core/model/tool_rows.h"

#include <string.h>

namespace {

// Columns: name (also the key of its texts), one-shot offered, one-shot by
// default, id, palette style, family, settings rule (OPTIONAL or REQUIRED).
#define ROW(name, offered, one_shot, id, style, family, rule) \
    {{name, offered, one_shot, id, style}, family, TOOL_SETTINGS_##rule, name, name}
// A tool without a picture of its own.
#define ROW_WITHOUT_ICON(name, offered, one_shot, id, style, family, rule) \
    {{name, offered, one_shot, id, style}, family, TOOL_SETTINGS_##rule, name, nullptr}
// A tool that no tool bar offers: known to the tool switch only.
#define UNNAMED(id, family, rule) {{nullptr, 0, 0, id, STYLE_KIND_NONE}, family, TOOL_SETTINGS_##rule, nullptr, nullptr}

// One row per tool id, in id order, page actions first: the asserts below refuse any other order,
// so a new tool's row goes at the position its id gives. UNNAMED rows have no name and are left
// out of the name index. Names must be unique. The family column is not checked; several rows
// share a value (26 for the regular polygons, 48 for the comparisons) and it does not rise with
// the rows (46, 50, 51, 54, 47).
constexpr ToolRow TOOL_ROWS[] = {
    ROW("print_page_action", 1, 1, TOOL_PRINT_PAGE_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("generic_toggle_action", 1, 1, TOOL_GENERIC_TOGGLE_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("generic_push_action", 1, 1, TOOL_GENERIC_PUSH_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("timers_action", 1, 1, TOOL_TIMERS_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("animation_action", 1, 1, TOOL_ANIMATION_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("hideshow_action", 1, 1, TOOL_HIDESHOW_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("toggle_visibility_action", 1, 1, TOOL_TOGGLE_VISIBILITY_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("open_document_action", 1, 1, TOOL_OPEN_DOCUMENT_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("open_url_action", 1, 1, TOOL_OPEN_URL_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("goto_page_action", 1, 1, TOOL_GOTO_PAGE_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("next_page_action", 1, 1, TOOL_NEXT_PAGE_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("previous_page_action", 1, 1, TOOL_PREVIOUS_PAGE_ACTION, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("pointer_tool", 0, 0, TOOL_POINTER, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("delete_tool", 1, 0, TOOL_DELETE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("delete_unlocked_tool", 1, 0, TOOL_DELETE_UNLOCKED, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("choose_tool", 1, 0, TOOL_CHOOSE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("animated_choose_tool", 1, 0, TOOL_ANIMATED_CHOOSE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("timer_choose_tool", 1, 0, TOOL_TIMER_CHOOSE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("editlock_choose_tool", 1, 0, TOOL_EDITLOCK_CHOOSE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("movelock_choose_tool", 1, 0, TOOL_MOVELOCK_CHOOSE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("movable_choose_tool", 1, 0, TOOL_MOVABLE_CHOOSE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("valuable_choose_tool", 1, 0, TOOL_VALUABLE_CHOOSE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("increment_choose_tool", 1, 0, TOOL_INCREMENT_CHOOSE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("pulse_choose_tool", 1, 0, TOOL_PULSE_CHOOSE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("container_choose_tool", 1, 0, TOOL_CONTAINER_CHOOSE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("mask_tool", 1, 0, TOOL_MASK, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("mask_unlocked_tool", 1, 0, TOOL_MASK_UNLOCKED, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("lock_move_tool", 1, 0, TOOL_LOCK_MOVE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("lock_edit_tool", 1, 0, TOOL_LOCK_EDIT, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("animate_tool", 1, 0, TOOL_ANIMATE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("block_pattern_tool", 1, 0, TOOL_BLOCK_PATTERN, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("tangram_block_tool", 1, 0, TOOL_TANGRAM_BLOCK, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("template_tool", 1, 0, TOOL_TEMPLATE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("freezetimer_tool", 1, 0, TOOL_FREEZETIMER, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW_WITHOUT_ICON("select_score_tool", 1, 1, TOOL_SELECT_SCORE, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("text_tool", 1, 0, TOOL_TEXT, STYLE_KIND_TEXT, 0, OPTIONAL),
    ROW_WITHOUT_ICON("button_tool", 1, 0, TOOL_BUTTON, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("free_number_tool", 1, 0, TOOL_FREE_NUMBER, STYLE_KIND_TEXT, 0, OPTIONAL),
    ROW("free_timer_tool", 1, 0, TOOL_FREE_TIMER, STYLE_KIND_TEXT, 0, OPTIONAL),
    ROW("expression_tool", 1, 0, TOOL_EXPRESSION, STYLE_KIND_TEXT, 0, OPTIONAL),
    ROW_WITHOUT_ICON("set_point_shape_tool", 1, 0, TOOL_SET_POINT_SHAPE, STYLE_KIND_NONE, 0, REQUIRED),
    ROW_WITHOUT_ICON("set_pen_size_tool", 1, 0, TOOL_SET_PEN_SIZE, STYLE_KIND_NONE, 0, REQUIRED),
    ROW_WITHOUT_ICON("set_pen_color_tool", 1, 0, TOOL_SET_PEN_COLOR, STYLE_KIND_NONE, 0, REQUIRED),
    ROW_WITHOUT_ICON("set_fill_color_tool", 1, 0, TOOL_SET_FILL_COLOR, STYLE_KIND_NONE, 0, REQUIRED),
    ROW("virtual_calculator_tool", 0, 0, TOOL_VIRTUAL_CALCULATOR, STYLE_KIND_NONE, 0, OPTIONAL),
    ROW("point_tool", 1, 0, TOOL_POINT, STYLE_KIND_POINT, 1, OPTIONAL),
    ROW_WITHOUT_ICON("point_on_tool", 1, 0, TOOL_POINT_ON, STYLE_KIND_POINT, 2, OPTIONAL),
    ROW_WITHOUT_ICON("point_in_tool", 1, 0, TOOL_POINT_IN, STYLE_KIND_POINT, 3, OPTIONAL),
    ROW_WITHOUT_ICON("point_inter_tool", 1, 0, TOOL_POINT_INTER, STYLE_KIND_POINT, 4, OPTIONAL),
    ROW("point_s_inter_tool", 1, 0, TOOL_POINT_S_INTER, STYLE_KIND_POINT, 5, OPTIONAL),
    ROW("point_middle_tool", 1, 0, TOOL_POINT_MIDDLE, STYLE_KIND_POINT, 6, OPTIONAL),
    ROW("line_tool", 1, 0, TOOL_LINE, STYLE_KIND_LINE, 7, OPTIONAL),
    ROW("ray_tool", 1, 0, TOOL_RAY, STYLE_KIND_LINE, 8, OPTIONAL),
    ROW("segment_tool", 1, 0, TOOL_SEGMENT, STYLE_KIND_LINE, 9, OPTIONAL),
    ROW("vector_tool", 1, 0, TOOL_VECTOR, STYLE_KIND_VECTOR, 10, OPTIONAL),
    ROW_WITHOUT_ICON("vector_sum_tool", 1, 0, TOOL_VECTOR_SUM, STYLE_KIND_VECTOR, 11, OPTIONAL),
    ROW("perpendicular_line_tool", 1, 0, TOOL_PERPENDICULAR_LINE, STYLE_KIND_LINE, 12, OPTIONAL),
    ROW("parallel_line_tool", 1, 0, TOOL_PARALLEL_LINE, STYLE_KIND_LINE, 13, OPTIONAL),
    ROW_WITHOUT_ICON("perpendicular_bisector_tool", 1, 0, TOOL_PERPENDICULAR_BISECTOR, STYLE_KIND_LINE, 14, OPTIONAL),
    ROW("angle_bisector_tool", 1, 0, TOOL_ANGLE_BISECTOR, STYLE_KIND_LINE, 15, OPTIONAL),
    ROW_WITHOUT_ICON("circle_tool", 1, 0, TOOL_CIRCLE, STYLE_KIND_CIRCLE, 16, OPTIONAL),
    ROW_WITHOUT_ICON("circle_by_3_points_tool", 1, 0, TOOL_CIRCLE_BY_3_POINTS, STYLE_KIND_CIRCLE, 17, OPTIONAL),
    ROW("circle_and_compass_tool", 1, 0, TOOL_CIRCLE_AND_COMPASS, STYLE_KIND_CIRCLE, 18, OPTIONAL),
    ROW_WITHOUT_ICON("circle_compass_tool", 1, 0, TOOL_CIRCLE_COMPASS, STYLE_KIND_CIRCLE, 19, OPTIONAL),
    ROW("measurement_transfer_tool", 1, 0, TOOL_MEASUREMENT_TRANSFER, STYLE_KIND_POINT, 20, OPTIONAL),
    ROW("arc_of_circle_tool", 1, 0, TOOL_ARC_OF_CIRCLE, STYLE_KIND_ARCCIRCLE, 21, OPTIONAL),
    ROW_WITHOUT_ICON("circle_sector_tool", 1, 0, TOOL_CIRCLE_SECTOR, STYLE_KIND_CIRCLE, 22, OPTIONAL),
    ROW("triangle_tool", 1, 0, TOOL_TRIANGLE, STYLE_KIND_POLYGON, 23, OPTIONAL),
    ROW("quadrilateral_tool", 1, 0, TOOL_QUADRILATERAL, STYLE_KIND_POLYGON, 24, OPTIONAL),
    ROW("polygon_tool", 1, 0, TOOL_POLYGON, STYLE_KIND_POLYGON, 25, OPTIONAL),
    ROW("rp_triangle_tool", 1, 0, TOOL_RP_TRIANGLE, STYLE_KIND_POLYGON, 26, OPTIONAL),
    ROW("rp_square_tool", 1, 0, TOOL_RP_SQUARE, STYLE_KIND_POLYGON, 26, OPTIONAL),
    ROW("rp_pentagon_tool", 1, 0, TOOL_RP_PENTAGON, STYLE_KIND_POLYGON, 26, OPTIONAL),
    ROW("rp_hexagon_tool", 1, 0, TOOL_RP_HEXAGON, STYLE_KIND_POLYGON, 26, OPTIONAL),
    ROW("rp_octogon_tool", 1, 0, TOOL_RP_OCTOGON, STYLE_KIND_POLYGON, 26, OPTIONAL),
    UNNAMED(TOOL_RP_PENTAGRAM, 26, OPTIONAL),
    ROW("central_symetry_tool", 1, 0, TOOL_CENTRAL_SYMETRY, STYLE_KIND_NONE, 27, OPTIONAL),
    ROW("axial_symetry_tool", 1, 0, TOOL_AXIAL_SYMETRY, STYLE_KIND_NONE, 28, OPTIONAL),
    ROW("translation_tool", 1, 0, TOOL_TRANSLATION, STYLE_KIND_NONE, 31, OPTIONAL),
    ROW("rotation_tool", 1, 0, TOOL_ROTATION, STYLE_KIND_NONE, 32, OPTIONAL),
    ROW("dilation_tool", 1, 0, TOOL_DILATION, STYLE_KIND_NONE, 33, OPTIONAL),
    ROW("locus_tool", 1, 0, TOOL_LOCUS, STYLE_KIND_LOCUS, 34, OPTIONAL),
    ROW_WITHOUT_ICON("conic_by_5_points_tool", 1, 0, TOOL_CONIC_BY_5_POINTS, STYLE_KIND_CONIC, 35, OPTIONAL),
    ROW_WITHOUT_ICON("conic_ellipse_tool", 1, 0, TOOL_CONIC_ELLIPSE, STYLE_KIND_CONIC, 36, OPTIONAL),
    ROW_WITHOUT_ICON("conic_hyperbola_tool", 1, 0, TOOL_CONIC_HYPERBOLA, STYLE_KIND_CONIC, 37, OPTIONAL),
    ROW_WITHOUT_ICON("conic_parabola_tool", 1, 0, TOOL_CONIC_PARABOLA, STYLE_KIND_CONIC, 38, OPTIONAL),
    ROW_WITHOUT_ICON("point_coordinates_tool", 1, 0, TOOL_POINT_COORDINATES, STYLE_KIND_TEXT, 39, OPTIONAL),
    ROW("angle_of_3_points_tool", 1, 0, TOOL_ANGLE_OF_3_POINTS, STYLE_KIND_TEXT, 40, OPTIONAL),
    ROW("distance_tool", 1, 0, TOOL_DISTANCE, STYLE_KIND_TEXT, 41, OPTIONAL),
    ROW_WITHOUT_ICON("slope_tool", 1, 0, TOOL_SLOPE, STYLE_KIND_TEXT, 42, OPTIONAL),
    ROW("length_tool", 1, 0, TOOL_LENGTH, STYLE_KIND_TEXT, 43, OPTIONAL),
    ROW("area_tool", 1, 0, TOOL_AREA, STYLE_KIND_TEXT, 44, OPTIONAL),
    ROW("volume_tool", 1, 0, TOOL_VOLUME, STYLE_KIND_TEXT, 45, OPTIONAL),
    ROW("inside_counter_tool", 1, 0, TOOL_INSIDE_COUNTER, STYLE_KIND_TEXT, 46, OPTIONAL),
    UNNAMED(TOOL_CARDINAL, 50, OPTIONAL),
    UNNAMED(TOOL_QCM_RESULT, 51, OPTIONAL),
    ROW("container_property_tool", 1, 0, TOOL_CONTAINER_PROPERTY, STYLE_KIND_TEXT, 54, OPTIONAL),
    ROW("expression_instanciation_tool", 1, 0, TOOL_EXPRESSION_INSTANCIATION, STYLE_KIND_TEXT, 47, OPTIONAL),
    ROW("boolean_eq_tool", 1, 0, TOOL_BOOLEAN_EQ, STYLE_KIND_TEXT, 48, OPTIONAL),
    ROW("boolean_neq_tool", 1, 0, TOOL_BOOLEAN_NEQ, STYLE_KIND_TEXT, 48, OPTIONAL),
    ROW("boolean_lt_tool", 1, 0, TOOL_BOOLEAN_LT, STYLE_KIND_TEXT, 48, OPTIONAL),
    UNNAMED(TOOL_BOOLEAN_LTE, 48, OPTIONAL),
    UNNAMED(TOOL_BOOLEAN_GT, 48, OPTIONAL),
    UNNAMED(TOOL_BOOLEAN_GTE, 48, OPTIONAL),
    ROW("boolean_and_tool", 1, 0, TOOL_BOOLEAN_AND, STYLE_KIND_TEXT, 48, OPTIONAL),
    ROW("boolean_or_tool", 1, 0, TOOL_BOOLEAN_OR, STYLE_KIND_TEXT, 48, OPTIONAL),
    UNNAMED(TOOL_BOOLEAN_XOR, 48, OPTIONAL),
    ROW("boolean_not_tool", 1, 0, TOOL_BOOLEAN_NOT, STYLE_KIND_TEXT, 49, OPTIONAL),
    UNNAMED(TOOL_NUMBER_COPY, 53, OPTIONAL),
    ROW("user_change_counter_tool", 1, 0, TOOL_USER_CHANGE_COUNTER, STYLE_KIND_TEXT, 60, OPTIONAL),
    ROW_WITHOUT_ICON("media_tool", 1, 0, TOOL_MEDIA, STYLE_KIND_MEDIA, 55, REQUIRED),
    ROW_WITHOUT_ICON("model3_tool", 1, 0, TOOL_MODEL3, STYLE_KIND_MODEL3, 56, REQUIRED),
    UNNAMED(TOOL_PUSH_BUTTON, 57, REQUIRED),
    UNNAMED(TOOL_ACTION_BUTTON, 57, REQUIRED),
    UNNAMED(TOOL_ICON_BUTTON_3, 57, REQUIRED),
    UNNAMED(TOOL_ICON_BUTTON_4, 57, REQUIRED),
    UNNAMED(TOOL_ICON_BUTTON_5, 57, REQUIRED),
    ROW("slider_tool", 1, 0, TOOL_SLIDER, STYLE_KIND_SLIDER, 58, OPTIONAL),
    ROW("qcm_tool", 1, 1, TOOL_QCM, STYLE_KIND_QCM, 59, OPTIONAL),
    ROW("trace_tool", 1, 0, TOOL_TRACE, STYLE_KIND_NONE, 61, REQUIRED),
    ROW("prism_by_polygon_and_number_tool", 1, 0, TOOL_PRISM_BY_POLYGON_AND_NUMBER, STYLE_KIND_PRISM, 63, OPTIONAL),
    ROW("pyramid_by_polygon_and_number_tool", 1, 0, TOOL_PYRAMID_BY_POLYGON_AND_NUMBER, STYLE_KIND_PYRAMID, 64, OPTIONAL),
    ROW("rp_tetrahedron_tool", 1, 0, TOOL_RP_TETRAHEDRON, STYLE_KIND_REGULARPOLYHEDRON, 62, OPTIONAL),
    ROW("rp_cube_tool", 1, 0, TOOL_RP_CUBE, STYLE_KIND_REGULARPOLYHEDRON, 62, OPTIONAL),
    ROW("rp_octahedron_tool", 1, 0, TOOL_RP_OCTAHEDRON, STYLE_KIND_REGULARPOLYHEDRON, 62, OPTIONAL),
    ROW("rp_dodecahedron_tool", 1, 0, TOOL_RP_DODECAHEDRON, STYLE_KIND_REGULARPOLYHEDRON, 62, OPTIONAL),
    ROW("rp_icosahedron_tool", 1, 0, TOOL_RP_ICOSAHEDRON, STYLE_KIND_REGULARPOLYHEDRON, 62, OPTIONAL),
    ROW("cylinder_by_circle_and_number_tool", 1, 0, TOOL_CYLINDER_BY_CIRCLE_AND_NUMBER, STYLE_KIND_CYLINDER, 65, OPTIONAL),
    ROW("cone_by_circle_and_number_tool", 1, 0, TOOL_CONE_BY_CIRCLE_AND_NUMBER, STYLE_KIND_CONE, 66, OPTIONAL),
    ROW("sphere_by_point_and_number_tool", 1, 0, TOOL_SPHERE_BY_POINT_AND_NUMBER, STYLE_KIND_SPHERE, 67, OPTIONAL),
    ROW_WITHOUT_ICON("free_net_tool", 1, 1, TOOL_FREE_NET, STYLE_KIND_NET, 68, OPTIONAL),
    ROW("free_net_oneclic_tool", 1, 1, TOOL_FREE_NET_ONECLIC, STYLE_KIND_NET, 69, OPTIONAL),
    ROW("container_tool", 1, 0, TOOL_CONTAINER, STYLE_KIND_NONE, 70, OPTIONAL),
    ROW("text_zone_tool", 1, 1, TOOL_TEXT_ZONE, STYLE_KIND_TEXTZONE, 71, OPTIONAL),
    ROW("redefinition_tool", 1, 0, TOOL_REDEFINITION, STYLE_KIND_NONE, 76, OPTIONAL),
    ROW_WITHOUT_ICON("macro_inputs_tool", 1, 0, TOOL_MACRO_INPUTS, STYLE_KIND_NONE, 72, OPTIONAL),
    ROW_WITHOUT_ICON("macro_outputs_tool", 1, 0, TOOL_MACRO_OUTPUTS, STYLE_KIND_NONE, 73, OPTIONAL),
    ROW_WITHOUT_ICON("macro_creation_tool", 1, 0, TOOL_MACRO_CREATION, STYLE_KIND_NONE, 74, OPTIONAL),
    ROW_WITHOUT_ICON("macro_instanciation_tool", 1, 0, TOOL_MACRO_INSTANCIATION, STYLE_KIND_NONE, 75, REQUIRED),
    ROW("virtual_compass_tool", 1, 0, TOOL_VIRTUAL_COMPASS, STYLE_KIND_ARCCIRCLE, 77, OPTIONAL),
    ROW("virtual_ruler_tool", 1, 0, TOOL_VIRTUAL_RULER, STYLE_KIND_NONE, 78, OPTIONAL),
    ROW("virtual_protractor_tool", 1, 0, TOOL_VIRTUAL_PROTRACTOR, STYLE_KIND_NONE, 79, OPTIONAL),
    ROW("virtual_triangle_draft_tool", 1, 0, TOOL_VIRTUAL_TRIANGLE_DRAFT, STYLE_KIND_NONE, 80, OPTIONAL),
};

#undef ROW
#undef ROW_WITHOUT_ICON
#undef UNNAMED

// Counts every row, unnamed ones included. The bounds in find_tool_row rely on the assert that
// this equals row_index_of(TOOL_LAST) + 1.
constexpr int ROW_COUNT = (int)(sizeof TOOL_ROWS / sizeof *TOOL_ROWS);

// Page actions count down from -1, tools up from 1; 0 is never an id.
constexpr int row_index_of(int id) {
    // A negative id is measured from the first page action. A positive id is shifted past all
    // page-action rows by subtracting TOOL_PAGE_ACTION_FIRST again. With the twelve page-action
    // rows here, and with TOOL_PAGE_ACTION_FIRST at -12 and TOOL_FIRST at 1: id -12 gives 0, -1
    // gives 11, and 1 gives 1 - 1 + 12 = 12, the pointer tool's row.
    return id < 0 ? id - TOOL_PAGE_ACTION_FIRST : id - TOOL_FIRST - TOOL_PAGE_ACTION_FIRST;
}

// Proves at compile time that position and id agree, so find_tool_row can index the table directly
// instead of searching it.
constexpr bool rows_in_id_order() {
    // A missing id, a repeated id or a row out of place makes some row's computed index differ
    // from its position, and the check fails.
    for (int i = 0; i < ROW_COUNT; ++i)
        if (row_index_of(TOOL_ROWS[i].table.tool_id) != i) return false;
    // The rows could all match and still stop short of TOOL_LAST or run past it. This count check
    // makes TOOL_LAST's row the last one, so every id that find_tool_row accepts lands inside the
    // table.
    return ROW_COUNT == row_index_of(TOOL_LAST) + 1;
}
// Fails the build rather than letting a lookup return the wrong tool's row.
static_assert(rows_in_id_order(), "tool rows are one per id, in id order, page actions first");

// Missing names sort last.
constexpr int compare_names(const char *a, const char *b) {
    // A null name sorts after any string and two nulls compare equal. For example, (null, "x")
    // gives 1 and ("x", null) gives -1.
    if (!a || !b) return a ? -1 : b ? 1 : 0;
    while (*a && *a == *b) ++a, ++b;
    // Bytes are compared as unsigned char, the order strcmp uses. find_tool_row_by_name searches
    // this index with strcmp at run time, and any other order would make the search miss names.
    // When one name is a prefix of the other, the stop at its terminating zero makes it sort
    // first: "ab" comes before "abc".
    return (unsigned char)*a < (unsigned char)*b ? -1 : (unsigned char)*a > (unsigned char)*b ? 1 : 0;
}

// Sizes the name index: only rows with a name take a slot.
constexpr int count_named_rows() {
    int count = 0;
    // Only the name field is tested, so a row from ROW_WITHOUT_ICON is still named and counted.
    for (const ToolRow &row : TOOL_ROWS) count += row.table.name ? 1 : 0;
    return count;
}
constexpr int NAMED_COUNT = count_named_rows();

// Holds table positions, not ids, in name order. find_tool_row_by_name turns each one into a row
// with TOOL_ROWS[position].
struct NameIndex {
    // A short holds each position only while the table keeps fewer than 32768 rows.
    short rows[NAMED_COUNT];
};

// Insertion sort of the named rows; built once by the compiler.
constexpr NameIndex build_name_index() {
    // Every slot starts at zero so that the whole object is initialised, as a constexpr value must
    // be.
    NameIndex index = {};
    int count = 0;
    // Rows are visited in table order, so the index grows one named row at a time.
    for (int i = 0; i < ROW_COUNT; ++i) {
        if (!TOOL_ROWS[i].table.name) continue;
        // The new name starts in the first free slot and moves left past every name that sorts
        // after it.
        int at = count++;
        // Only named rows reach this point, so compare_names always gets two real strings. The
        // strict > 0 leaves equal names in table order, and names_unique then refuses them.
        while (at > 0 && compare_names(TOOL_ROWS[index.rows[at - 1]].table.name, TOOL_ROWS[i].table.name) > 0) {
            // Shifts the larger name one slot right to open the gap.
            index.rows[at] = index.rows[at - 1];
            --at;
        }
        // The row's position is narrowed to short here, which is why the row count must stay below
        // the short limit.
        index.rows[at] = (short)i;
    }
    return index;
}
// Built once, during compilation: no sorting happens at run time.
constexpr NameIndex NAME_INDEX = build_name_index();

// In a sorted index, a duplicate can only sit next to its twin, so comparing neighbours is enough.
constexpr bool names_unique() {
    // A result of 0 means two rows share a name. A result above 0 means the sort failed. Either
    // one fails the build.
    for (int i = 1; i < NAMED_COUNT; ++i)
        if (compare_names(TOOL_ROWS[NAME_INDEX.rows[i - 1]].table.name, TOOL_ROWS[NAME_INDEX.rows[i]].table.name) >= 0)
            return false;
    return true;
}
// Without this, a binary search over a shared name could return either row.
static_assert(names_unique(), "no two tools share a name");

}  // namespace

// O(1) lookup, made possible by the id-order assert. An id that is not a tool gives no row.
const ToolRow *find_tool_row(int id) {
    // Refuses ids below the first page action, the id 0 that separates page actions from tools,
    // and ids past TOOL_LAST. For example, 0 gives nullptr even though row_index_of(0) would name
    // a real row.
    if (id < TOOL_PAGE_ACTION_FIRST || id == 0 || id > TOOL_LAST) return nullptr;
    // Any id that gets this far has exactly one row, by the asserts above.
    return &TOOL_ROWS[row_index_of(id)];
}

// Binary search over NAME_INDEX. Rows without a name are never found, so an UNNAMED tool can only
// be reached by its id.
const ToolRow *find_tool_row_by_name(const char *name) {
    // A null name finds nothing, because strcmp below needs two strings.
    if (!name) return nullptr;
    int low = 0;
    // The search covers the sorted slots 0 to NAMED_COUNT - 1 inclusive.
    int high = NAMED_COUNT - 1;
    while (low <= high) {
        // This midpoint form keeps low + high from overflowing and rounds down.
        const int middle = low + (high - low) / 2;
        // Resolves the sorted slot to its row through the stored table position.
        const ToolRow *row = &TOOL_ROWS[NAME_INDEX.rows[middle]];
        // strcmp's order matches the order compare_names used to sort, so the halving below stays
        // valid.
        const int order = strcmp(row->table.name, name);
        // The names are unique, so the first match is the only one.
        if (order == 0) return row;
        // A row name that sorts before the target means the target can only lie in the upper half.
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // Reached once low passes high: no tool has this exact name, case included.
    return nullptr;
}

// The number of table rows, unnamed ones included, and so the bound for get_tool_row_at.
int get_tool_row_count(void) { return ROW_COUNT; }

// The index is a table position, not a tool id: page actions come first, so position 0 is the
// first page action. An index out of range gives nullptr.
const ToolRow *get_tool_row_at(int index) { return index >= 0 && index < ROW_COUNT ? &TOOL_ROWS[index] : nullptr; }
