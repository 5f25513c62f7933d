// The keyword, attribute-key and statement-shape tables of the figure text
// (see figure_keywords.h): the statement and build-code keywords here, the
// unbuilt kinds' keywords in their kind rows. Lookups by name sort an index
// of them all once on first use and then binary-search.
#include "core/document/figure_keywords.h"

#include "core/base/object_kinds.h"

#include <algorithm>
#include <string.h>

namespace {

// One keyword and what it stands for. kind is an object kind or a STATEMENT_* value. The names are
// pointers the row does not own, either literals of this file or a kind row's own strings, so
// copying a row copies pointers, never text.
struct KeywordRow {
    int kind;
    // 0 in statement rows and kind rows, and a BUILD_* code only in kBuildCodeKeywords.
    // find_figure_keyword hands this back, so a caller tells a built create statement from an
    // unbuilt one by it.
    int build_code;
    const char *long_name;
    const char *short_name;
};

// The statements that create nothing. The keywords of the unbuilt kinds are
// in their kind rows (kind_table.cpp).
const KeywordRow kStatementKeywords[] = {
    {STATEMENT_SET_ATTRIBUTES, 0, "set_attributes", "kat"},
    {STATEMENT_SET_LINKS, 0, "set_links", "klk"},
    {STATEMENT_SET_PROPERTIES, 0, "set_properties", "kpr"},
    {STATEMENT_SET_C_PROPERTIES, 0, "set_c_properties", "kcpr"},
};

// The built kinds, one keyword per build code. Where two rows share a build
// code the writer uses the first; the reader accepts every row.
const KeywordRow kBuildCodeKeywords[] = {
    {KIND_POINT_BUILT, BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS, "create_pt_mid2pts", "kpt00"},
    {KIND_POINT_BUILT, BUILD_POINT_BUILT_MIDDLE_OF_SEGMENT, "create_pt_midseg", "kpt01"},
    {KIND_POINT_BUILT, BUILD_POINT_BUILT_CENTRAL_SYMETRY, "create_pt_ctrsym", "kpt02"},
    {KIND_POINT_BUILT, BUILD_POINT_BUILT_AXIAL_SYMETRY, "create_pt_axisym", "kpt03"},
    {KIND_POINT_BUILT, BUILD_POINT_BUILT_TRANSLATE_BY_VECTOR, "create_pt_transl_v", "kpt04"},
    {KIND_POINT_BUILT, BUILD_POINT_BUILT_TRANSLATE_BY_VECTOR, "create_pt_transl", "kpt04b"},
    {KIND_POINT_BUILT, BUILD_POINT_BUILT_TRANSLATE_BY_TWO_POINTS, "create_pt_transl_2p", "kpt05"},
    {KIND_POINT_BUILT, BUILD_POINT_BUILT_ROTATE, "create_pt_rotate", "kpt06"},
    {KIND_POINT_BUILT, BUILD_POINT_BUILT_DILATE, "create_pt_dilate", "kpt07"},
    {KIND_POINT_BUILT, BUILD_POINT_BUILT_BY_TWO_NUMBERS, "create_pt_2numbers", "kpt08"},
    {KIND_POINT_BUILT, BUILD_POINT_BUILT_MEASUREMENT_TRANSFER, "create_pt_meastransf", "kpt09"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT, "create_ln_perpen", "kln00"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT, "create_ln_parall", "kln01"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_TWO_POINTS, "create_ln_perpbis_2p", "kln02"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_A_SEGMENT, "create_ln_perpbis_sg", "kln03"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_ANGLE_BISECTOR, "create_ln_anglebis", "kln04"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_CENTRAL_SYMETRY, "create_ln_ctrsym", "kln05"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_AXIAL_SYMETRY, "create_ln_axisym", "kln06"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_TRANSLATE_BY_VECTOR, "create_ln_transl_v", "kln07"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_TRANSLATE_BY_VECTOR, "create_ln_transl", "kln07b"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_TRANSLATE_BY_TWO_POINTS, "create_ln_transl_2p", "kln08"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_ROTATE, "create_ln_rotate", "kln09"},
    {KIND_LINE_BUILT, BUILD_LINE_BUILT_DILATE, "create_ln_dilate", "kln10"},
    {KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_CENTRAL_SYMETRY, "create_vt_ctrsym", "kvt00"},
    {KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_AXIAL_SYMETRY, "create_vt_axisym", "kvt01"},
    {KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_TRANSLATE_BY_VECTOR, "create_vt_transl_v", "kvt02"},
    {KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_TRANSLATE_BY_VECTOR, "create_vt_transl", "kvt02b"},
    {KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_TRANSLATE_BY_TWO_POINTS, "create_vt_transl_2p", "kvt03"},
    {KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_ROTATE, "create_vt_rotate", "kvt04"},
    {KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_DILATE, "create_vt_dilate", "kvt05"},
    {KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS, "create_cc_compass_2p", "kcc00"},
    {KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_COMPASS_BY_SEGMENT, "create_cc_compass_seg", "kcc01"},
    {KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_COMPASS_BY_CIRCLE, "create_cc_compass_cc", "kcc02"},
    {KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_COMPASS_BY_NUMBER, "create_cc_compass_nb", "kcc03"},
    {KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_CENTRAL_SYMETRY, "create_cc_ctrsym", "kcc04"},
    {KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_AXIAL_SYMETRY, "create_cc_axisym", "kcc05"},
    {KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_TRANSLATE_BY_VECTOR, "create_cc_transl_v", "kcc06"},
    {KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_TRANSLATE_BY_VECTOR, "create_cc_transl", "kcc06b"},
    {KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_TRANSLATE_BY_TWO_POINTS, "create_cc_transl_2p", "kcc07"},
    {KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_ROTATE, "create_cc_rotate", "kcc08"},
    {KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_DILATE, "create_cc_dilate", "kcc09"},
    {KIND_CIRCLE_ARC_BUILT, BUILD_CIRCLE_ARC_BUILT_CENTRAL_SYMETRY, "create_ac_ctrsym", "kac00"},
    {KIND_CIRCLE_ARC_BUILT, BUILD_CIRCLE_ARC_BUILT_AXIAL_SYMETRY, "create_ac_axisym", "kac01"},
    {KIND_CIRCLE_ARC_BUILT, BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_VECTOR, "create_ac_transl_v", "kac02"},
    {KIND_CIRCLE_ARC_BUILT, BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_VECTOR, "create_ac_transl", "kac02b"},
    {KIND_CIRCLE_ARC_BUILT, BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_TWO_POINTS, "create_ac_transl_2p", "kac03"},
    {KIND_CIRCLE_ARC_BUILT, BUILD_CIRCLE_ARC_BUILT_ROTATE, "create_ac_rotate", "kac04"},
    {KIND_CIRCLE_ARC_BUILT, BUILD_CIRCLE_ARC_BUILT_DILATE, "create_ac_dilate", "kac05"},
    {KIND_POLYGON_BUILT, BUILD_POLYGON_BUILT_CENTRAL_SYMETRY, "create_pg_ctrsym", "kpg00"},
    {KIND_POLYGON_BUILT, BUILD_POLYGON_BUILT_AXIAL_SYMETRY, "create_pg_axisym", "kpg01"},
    {KIND_POLYGON_BUILT, BUILD_POLYGON_BUILT_TRANSLATE_BY_VECTOR, "create_pg_transl_v", "kpg02"},
    {KIND_POLYGON_BUILT, BUILD_POLYGON_BUILT_TRANSLATE_BY_VECTOR, "create_pg_transl", "kpg02b"},
    {KIND_POLYGON_BUILT, BUILD_POLYGON_BUILT_TRANSLATE_BY_TWO_POINTS, "create_pg_transl_2p", "kpg03"},
    {KIND_POLYGON_BUILT, BUILD_POLYGON_BUILT_ROTATE, "create_pg_rotate", "kpg04"},
    {KIND_POLYGON_BUILT, BUILD_POLYGON_BUILT_DILATE, "create_pg_dilate", "kpg05"},
    {KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_CENTRAL_SYMETRY, "create_lc_ctrsym", "klc01"},
    {KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_AXIAL_SYMETRY, "create_lc_axisym", "klc02"},
    {KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_TRANSLATE_BY_VECTOR, "create_lc_transl_v", "klc03"},
    {KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_TRANSLATE_BY_VECTOR, "create_lc_transl", "klc03b"},
    {KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_TRANSLATE_BY_TWO_POINTS, "create_lc_transl_2p", "klc04"},
    {KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_ROTATE, "create_lc_rotate", "klc05"},
    {KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_DILATE, "create_lc_dilate", "klc06"},
    {KIND_CONIC_BUILT, BUILD_CONIC_BUILT_CENTRAL_SYMETRY, "create_co_ctrsym", "kco00"},
    {KIND_CONIC_BUILT, BUILD_CONIC_BUILT_AXIAL_SYMETRY, "create_co_axisym", "kco01"},
    {KIND_CONIC_BUILT, BUILD_CONIC_BUILT_TRANSLATE_BY_VECTOR, "create_co_transl_v", "kco02"},
    {KIND_CONIC_BUILT, BUILD_CONIC_BUILT_TRANSLATE_BY_VECTOR, "create_co_transl", "kco02b"},
    {KIND_CONIC_BUILT, BUILD_CONIC_BUILT_TRANSLATE_BY_TWO_POINTS, "create_co_transl_2p", "kco03"},
    {KIND_CONIC_BUILT, BUILD_CONIC_BUILT_ROTATE, "create_co_rotate", "kco04"},
    {KIND_CONIC_BUILT, BUILD_CONIC_BUILT_DILATE, "create_co_dilate", "kco05"},
    {KIND_MEDIA_BUILT, BUILD_MEDIA_BUILT_CENTRAL_SYMETRY, "create_me_ctrsym", "kme00"},
    {KIND_MEDIA_BUILT, BUILD_MEDIA_BUILT_AXIAL_SYMETRY, "create_me_axisym", "kme01"},
    {KIND_MEDIA_BUILT, BUILD_MEDIA_BUILT_TRANSLATE_BY_VECTOR, "create_me_transl_v", "kme02"},
    {KIND_MEDIA_BUILT, BUILD_MEDIA_BUILT_TRANSLATE_BY_VECTOR, "create_me_transl", "kme02b"},
    {KIND_MEDIA_BUILT, BUILD_MEDIA_BUILT_TRANSLATE_BY_TWO_POINTS, "create_me_transl_2p", "kme03"},
    {KIND_MEDIA_BUILT, BUILD_MEDIA_BUILT_ROTATE, "create_me_rotate", "kme04"},
    {KIND_MEDIA_BUILT, BUILD_MEDIA_BUILT_DILATE, "create_me_dilate", "kme05"},
    {KIND_TRACE_BUILT, BUILD_TRACE_BUILT_CENTRAL_SYMETRY, "create_tr_ctrsym", "ktr00"},
    {KIND_TRACE_BUILT, BUILD_TRACE_BUILT_AXIAL_SYMETRY, "create_tr_axisym", "ktr01"},
    {KIND_TRACE_BUILT, BUILD_TRACE_BUILT_TRANSLATE_BY_VECTOR, "create_tr_transl_v", "ktr02"},
    {KIND_TRACE_BUILT, BUILD_TRACE_BUILT_TRANSLATE_BY_VECTOR, "create_tr_transl", "ktr02b"},
    {KIND_TRACE_BUILT, BUILD_TRACE_BUILT_TRANSLATE_BY_TWO_POINTS, "create_tr_transl_2p", "ktr03"},
    {KIND_TRACE_BUILT, BUILD_TRACE_BUILT_ROTATE, "create_tr_rotate", "ktr04"},
    {KIND_TRACE_BUILT, BUILD_TRACE_BUILT_DILATE, "create_tr_dilate", "ktr05"},
    {KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY, "create_am_ctrsym", "kam00"},
    {KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_AXIAL_SYMETRY, "create_am_axisym", "kam01"},
    {KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_VECTOR, "create_am_transl_v", "kam02"},
    {KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_VECTOR, "create_am_transl", "kam02b"},
    {KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_TWO_POINTS, "create_am_transl_2p", "kam03"},
    {KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_ROTATE, "create_am_rotate", "kam04"},
    {KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_DILATE, "create_am_dilate", "kam05"},
    {KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY, "create_cs_ctrsym", "kcs00"},
    {KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_AXIAL_SYMETRY, "create_cs_axisym", "kcs01"},
    {KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_VECTOR, "create_cs_transl_v", "kcs02"},
    {KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_VECTOR, "create_cs_transl", "kcs02b"},
    {KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_TWO_POINTS, "create_cs_transl_2p", "kcs03"},
    {KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_ROTATE, "create_cs_rotate", "kcs04"},
    {KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_DILATE, "create_cs_dilate", "kcs05"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_COORDINATE_X, "create_nb_xcoord", "knb00"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_COORDINATE_Y, "create_nb_ycoord", "knb01"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_LENGTH, "create_nb_length", "knb02"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_AREA, "create_nb_area", "knb03"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_SLOPE, "create_nb_slope", "knb04"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_ANGLE_BY_THREE_POINTS, "create_nb_angle_3pts", "knb05"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_ANGLE_BY_ARCCIRCLE, "create_nb_angle_arc", "knb06"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_ANGLE_BY_ANGLEMARK, "create_nb_angle_anglemark", "knb07"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_ANGLE_BY_CIRCLESECTOR, "create_nb_angle_circlesector", "knb08"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_DISTANCE, "create_nb_distance", "knb09"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_EXPRESSION_RESULT, "create_nb_expression_result", "knb10"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_EXPRESSION_RESULT, "create_nb_expr_res", "knb10b"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_INSIDE_COUNTER, "create_nb_incounter", "knb11"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_VOLUME, "create_nb_volume", "knb12"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_CARDINAL, "create_nb_cardinal", "knb13"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_CARDINAL, "create_nb_group_cardinal", "knb13b"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_CONTAINER_PROPERTY, "create_nb_container_property", "knb14"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_CALCULATOR_RESULT, "create_nb_calculator_result", "knb15"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_CONDITION_RESULT, "create_nb_condition_result", "knb16"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_BOOLEAN_NOT, "create_nb_not", "knb17"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_MCQ_RESULT, "create_nb_mcq_result", "knb18"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_MCQ_RESULT, "create_nb_qcm_result", "knb18b"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_SLIDER_VALUE, "create_nb_slider_value", "knb19"},
    {KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_COPY_OF_NUMBER, "create_nb_copy", "knb20"},
};

// Long and short name of one set_attributes key id. The short names do not follow id order: the
// random sequence key, id 16, is "a23". Lookups therefore match on id, never on position.
struct AttributeKeyRow {
    int id;
    const char *long_name;
    const char *short_name;
};

// The last row, with id -1, is a sentinel. get_attribute_key stops at it instead of counting rows,
// so that row is never returned.
const AttributeKeyRow kAttributeKeys[] = {
    {ATTRIBUTE_POINT_SHAPE, "pointshape", "a00"},
    {ATTRIBUTE_PEN_SIZE, "pensize", "a01"},
    {ATTRIBUTE_PEN_COLOR, "pencolor", "a02"},
    {ATTRIBUTE_FILLED, "filled", "a03"},
    {ATTRIBUTE_FILL_COLOR, "fillcolor", "a04"},
    {ATTRIBUTE_LAYER, "layer", "a05"},
    {ATTRIBUTE_COMMAND, "command", "a06a"},
    {ATTRIBUTE_COMMAND_GENERIC, "commandgeneric", "a06b"},
    {ATTRIBUTE_COMMENTS, "comments", "a07"},
    {ATTRIBUTE_SMART_LINE, "smartline", "a08"},
    {ATTRIBUTE_ALPHA_VARIANT, "alphavariant", "a09"},
    {ATTRIBUTE_ANGLE_MARK_SIZE, "anglemarksize", "a10"},
    {ATTRIBUTE_ANGLE_MARK_IS_180, "anglemarkis180", "a11"},
    {ATTRIBUTE_CONTAINER_STATE, "containerstate", "a12"},
    {ATTRIBUTE_CONTAINER_GRID, "containergrid", "a13"},
    {ATTRIBUTE_FACET, "facet", "a14"},
    {ATTRIBUTE_RANDOM_SEQUENCE, "randomsequence", "a23"},
    {ATTRIBUTE_IDENTIFIER, "identifier", "a15"},
    {ATTRIBUTE_CALCULATOR_CONFIG, "calculatorconfig", "a16"},
    {ATTRIBUTE_BUTTON_STYLE_STATE, "buttonstylestate", "a17"},
    {ATTRIBUTE_NUMBER_SYMBOL_VALUE, "numbersymbolvalue", "a18"},
    {ATTRIBUTE_SLIDER_CONSTRAINT, "sliderconstraint", "a19"},
    {ATTRIBUTE_SLIDER_NTICKS, "slidernticks", "a20"},
    {ATTRIBUTE_TEXT_ZONE_MIN_SIZE, "textzoneminsize", "a21"},
    {ATTRIBUTE_ACTION_EXECUTED_REASON, "actionexecutedreason", "a22"},
    {ATTRIBUTE_DESCRIPTION, "description", "a24"},
    {-1, "error", "error"},
};

// Parents of each build code's statement (index = build code); -1: every
// argument after the id.
const signed char kBuildCodeParents[BUILD_CODE_COUNT + 1] = {
    0, 2, 1, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 1, 3, 2, 2, 2, 3, 3, 3, 2, 2, 2, 3, 3, 3,
    3, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 3, 3, 3, 2, 2, 2, 3, 3, 3, 2, 2, 2, 3, 3, 3,
    2, 2, 2, 3, 3, 3, 2, 2, 2, 3, 3, 3, 2, 2, 2, 3, 3, 3, 2, 2, 2, 3, 3, 3, 2, 2, 2, 3,
    3, 3, 1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 1, -1, -1, -1, 2, 1, 1, 2, 1, 1, 1};

// Both counts come from sizeof, so adding a row to either table needs no other change here.
const int kStatementCount = (int)(sizeof kStatementKeywords / sizeof kStatementKeywords[0]);
const int kBuildCodeKeywordCount = (int)(sizeof kBuildCodeKeywords / sizeof kBuildCodeKeywords[0]);
// Statements, each kind's keyword and older spelling, build codes.
const int kKeywordCapacity = kStatementCount + 2 * OBJECT_KIND_COUNT + kBuildCodeKeywordCount;

// Every keyword the reader accepts, in the writer's order of preference
// (statements, kinds in kind order, build codes), with the row indices sorted
// by short name and by long name; built once.
struct KeywordIndices {
    // Filled from slot 0 up in add_keyword call order: statements, then each kind's pairs, then
    // build-code rows. That order is the writer's preference that search_index answers with.
    KeywordRow rows[kKeywordCapacity];
    // Rows actually added. A kind whose alias pair is missing adds one row, not two.
    int count;
    // by_short and by_long are permutations of 0..count-1, sorted by strcmp of the short or long
    // name. search_index binary-searches them while the rows keep their order.
    int by_short[kKeywordCapacity];
    int by_long[kKeywordCapacity];
};

void add_keyword(KeywordIndices *built, int kind, int build_code, const char *long_name, const char *short_name) {
    // A row needs both names, because each sorted index holds every row and strcmp would then meet
    // a null pointer. A kind without an alias passes a null pair and adds nothing.
    if (!long_name || !short_name) return;
    built->rows[built->count++] = KeywordRow{kind, build_code, long_name, short_name};
}

// The lambda runs on the first call only. C++ runs the initialiser of a function-local static
// once, even when threads race, and every later call returns the same table.
const KeywordIndices &keyword_indices(void) {
    static const KeywordIndices indices = [] {
        KeywordIndices built;
        built.count = 0;
        for (const KeywordRow &row : kStatementKeywords)
            add_keyword(&built, row.kind, 0, row.long_name, row.short_name);
        // Kinds whose row lookup fails are skipped. Each other kind adds its current names before
        // its alias, so among equal names the current spelling sorts first.
        for (int kind = KIND_NONE + 1; kind <= OBJECT_KIND_COUNT; ++kind) {
            const KindRow *row = get_table_kind_row(kind);
            if (!row) continue;
            const FigureKeywordNames &names = row->habits.keyword;
            add_keyword(&built, kind, 0, names.name, names.short_name);
            add_keyword(&built, kind, 0, names.alias, names.short_alias);
        }
        for (const KeywordRow &row : kBuildCodeKeywords)
            add_keyword(&built, row.kind, row.build_code, row.long_name, row.short_name);
        // Both indices start as the identity, so rows with equal names begin in row order and
        // stable_sort keeps them that way.
        for (int i = 0; i < built.count; ++i) built.by_short[i] = built.by_long[i] = i;
        // Stable: among rows of one name the first stays first, and wins.
        const KeywordRow *rows = built.rows;
        // Indices are sorted instead of rows so that a row index stays its position in writer
        // order, which the first-row answer of search_index relies on.
        std::stable_sort(built.by_short, built.by_short + built.count,
                         [rows](int i, int j) { return strcmp(rows[i].short_name, rows[j].short_name) < 0; });
        std::stable_sort(built.by_long, built.by_long + built.count,
                         [rows](int i, int j) { return strcmp(rows[i].long_name, rows[j].long_name) < 0; });
        return built;
    }();
    return indices;
}

// The first row (in row order) whose name is `name`, or -1.
int search_index(const KeywordIndices &indices, const int *index, const char *name, int use_short) {
    // With no rows, high starts at -1, the loop never runs and -1 is answered.
    int low = 0, high = indices.count - 1, found = -1;
    while (low <= high) {
        int middle = (low + high) / 2;
        const KeywordRow &row = indices.rows[index[middle]];
        // use_short picks which name of the row is compared. It must match the index passed, or
        // the binary search walks an unsorted sequence.
        int c = strcmp(name, use_short ? row.short_name : row.long_name);
        // On a match the search keeps going left, so it ends on the leftmost equal slot, which
        // stable_sort made the lowest row. Example: 8 slots, matches at 4 and 5. Middle 3 is
        // smaller, so low becomes 4. Middle 5 matches and high becomes 4. Middle 4 matches, found
        // is index[4], high becomes 3, and the loop ends.
        if (c == 0) {
            found = index[middle];
            high = middle - 1;
        } else if (c < 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return found;
}

} // namespace

// The first build-code keyword row of each build code, found once: a save
// asks for one per built object.
static const KeywordRow *const *build_code_keyword_rows(void) {
    // The array is wrapped in a struct so that the lambda can return it by value. The = {} leaves
    // slot 0, and every code with no row, null.
    static const struct Rows {
        const KeywordRow *by_code[BUILD_CODE_COUNT + 1];
    } rows = [] {
        Rows built = {};
        for (int i = 0; i < kBuildCodeKeywordCount; ++i) {
            int code = kBuildCodeKeywords[i].build_code;
            // Codes outside 1..BUILD_CODE_COUNT are skipped, and a filled slot is kept. The first
            // row of a shared code therefore wins: BUILD_POINT_BUILT_TRANSLATE_BY_VECTOR maps to
            // create_pt_transl_v / kpt04, never create_pt_transl / kpt04b.
            if (code >= 1 && code <= BUILD_CODE_COUNT && !built.by_code[code])
                built.by_code[code] = &kBuildCodeKeywords[i];
        }
        return built;
    }();
    return rows.by_code;
}

const char *get_figure_keyword(int build_code, int kind, int short_flag) {
    // Unbuilt kinds answer from their kind row's current names. This function never returns the
    // alias pair, which only find_figure_keyword accepts through keyword_indices.
    if (build_code == 0 && is_object_kind(kind)) {
        const KindRow *row = get_table_kind_row(kind);
        // A kind with no row answers nullptr at once, without trying the statement or build-code
        // tables.
        if (!row) return nullptr;
        return short_flag ? row->habits.keyword.short_name : row->habits.keyword.name;
    }
    if (build_code >= 1 && build_code <= BUILD_CODE_COUNT) {
        // The fast path is one array lookup, taken for every built object a save writes.
        const KeywordRow *row = build_code_keyword_rows()[build_code];
        // If the first row of this code belongs to another kind, the scan below runs instead of
        // answering with that kind's keyword.
        if (row && row->kind == kind) return short_flag ? row->short_name : row->long_name;
    }
    // Build code 0 reaches this line only when kind is not an object kind, so the statement rows
    // are scanned. Any other code, including one out of range, scans the build-code rows in order,
    // where the first row matching both kind and code wins.
    const KeywordRow *rows = build_code == 0 ? kStatementKeywords : kBuildCodeKeywords;
    int count = build_code == 0 ? kStatementCount : kBuildCodeKeywordCount;
    for (int i = 0; i < count; ++i)
        if (rows[i].kind == kind && rows[i].build_code == build_code)
            return short_flag ? rows[i].short_name : rows[i].long_name;
    return nullptr;
}

// Both outputs are set to -1 before any check, so every failure with non-null outputs leaves them
// -1. All three pointers are required: with either output null nothing is searched and 0 is
// answered.
int find_figure_keyword(const char *name, int *out_kind, int *out_build_code) {
    if (out_kind) *out_kind = -1;
    if (out_build_code) *out_build_code = -1;
    if (!name || !out_kind || !out_build_code) return 0;
    const KeywordIndices &indices = keyword_indices();
    int row = -1;
    // Only names beginning with 'k' try the short index first. A miss there still tries the long
    // names, so a long keyword beginning with 'k' is found. Example: "kln07b" hits the short index
    // and gives KIND_LINE_BUILT with BUILD_LINE_BUILT_TRANSLATE_BY_VECTOR.
    if (name[0] == 'k') row = search_index(indices, indices.by_short, name, 1);
    if (row < 0) row = search_index(indices, indices.by_long, name, 0);
    if (row < 0) return 0;
    *out_kind = indices.rows[row].kind;
    *out_build_code = indices.rows[row].build_code;
    // A hit copies both fields of the same row, so kind and build code always come from one
    // keyword.
    return 1;
}

const char *get_attribute_key(int id, int short_flag) {
    // The scan runs up to the sentinel. A negative id, or one no row carries, gives nullptr,
    // because the sentinel's -1 ends the loop before it could match.
    for (const AttributeKeyRow *row = kAttributeKeys; row->id >= 0; ++row)
        if (row->id == id) return short_flag ? row->short_name : row->long_name;
    return nullptr;
}

int get_build_code_parent_count(int build_code) {
    // Code 0, the unbuilt kinds' code, and codes above BUILD_CODE_COUNT answer 0 without reading
    // the table. Every statement of such a code is then refused by an exact count check of 0.
    if (build_code < 1 || build_code > BUILD_CODE_COUNT) return 0;
    // The signed char widens to int, so a -1 entry comes back as -1. The reader then takes every
    // argument after the id as a parent.
    return kBuildCodeParents[build_code];
}

FigureStatementForm get_figure_statement_form(int kind) {
    // The kind row's statement column is returned by value. A kind with no row gets SHAPE_NONE
    // with no parents, which the reader's shape switch treats as building nothing.
    const KindRow *row = get_kind_row(kind);
    if (!row) return {SHAPE_NONE, 0};
    return row->traits.statement;
}
