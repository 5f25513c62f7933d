// The keyword, attribute-key and statement-shape tables of the figure text
// (see figure_keywords.h). Lookups by name sort an index once on first use
// and then binary-search.
#include "core/document/figure_keywords.h"

#include "core/base/object_kinds.h"

#include <stdlib.h>
#include <string.h>

namespace {

struct KeywordRow {
    int kind;
    int build_code;
    const char *long_name;
    const char *short_name;
};

// Where two rows share a kind or build code the writer uses the first; the
// reader accepts every row.
const KeywordRow kKeywords[] = {
    {STATEMENT_SET_ATTRIBUTES, 0, "set_attributes", "kat"},
    {STATEMENT_SET_LINKS, 0, "set_links", "klk"},
    {STATEMENT_SET_PROPERTIES, 0, "set_properties", "kpr"},
    {STATEMENT_SET_C_PROPERTIES, 0, "set_c_properties", "kcpr"},
    {1, 0, "create_freepoint", "k00"},
    {5, 0, "create_vertex_line", "k01"},
    {7, 0, "create_vertex_circle", "k02"},
    {8, 0, "create_vertex_circlesector", "k03"},
    {6, 0, "create_vertex_polygon", "k04"},
    {2, 0, "create_pointon", "k05"},
    {3, 0, "create_pointin", "k06"},
    {4, 0, "create_pointinter", "k07"},
    {10, 0, "create_line1pt", "k10"},
    {11, 0, "create_line2pts", "k11"},
    {12, 0, "create_ray1pt", "k12"},
    {13, 0, "create_ray2pts", "k13"},
    {14, 0, "create_segment", "k14"},
    {15, 0, "create_edge_polygon", "k15"},
    {20, 0, "create_circle1pt", "k20"},
    {21, 0, "create_circle2pts", "k21"},
    {22, 0, "create_circle3pts", "k22"},
    {23, 0, "create_arccircle", "k23"},
    {26, 0, "create_polygon", "k24"},
    {27, 0, "create_regular_polygon", "k25"},
    {29, 0, "create_freenumber", "k26"},
    {39, 0, "create_macro", "k27"},
    {63, 0, "create_expression", "k28"},
    {32, 0, "create_locus", "k29"},
    {34, 0, "create_conic5pts", "k30"},
    {35, 0, "create_ellipse2fo1pt", "k31"},
    {36, 0, "create_hyperbola2fo1pt", "k32"},
    {37, 0, "create_parabolafopt", "k33"},
    {64, 0, "create_freetext", "k34"},
    {66, 0, "create_gluetext", "k35"},
    {17, 0, "create_vector2pts", "k36"},
    {18, 0, "create_vector_sum", "k37"},
    {67, 0, "create_button_text", "k38"},
    {68, 0, "create_button_icon", "k39"},
    {89, 0, "create_group", "k40"},
    {91, 0, "create_container", "k41"},
    {90, 0, "create_freenet", "k42"},
    {69, 0, "create_freemedia", "k43"},
    {70, 0, "create_attachedmedia", "k44"},
    {74, 0, "create_trace", "k45"},
    {82, 0, "create_facet_polyhedron", "k46"},
    {83, 0, "create_facet_net", "k47"},
    {84, 0, "create_anglemark_3pts", "k48"},
    {72, 0, "create_freemodel3", "k49"},
    {73, 0, "create_attachedmodel3", "k50"},
    {86, 0, "create_circlesector_cc2pts", "k51"},
    {87, 0, "create_circlesector_ccptnb", "k52"},
    {92, 0, "create_calculator", "k53"},
    {93, 0, "create_action", "k54"},
    {30, 0, "create_freesymbolicnumber", "k55"},
    {94, 0, "create_freeslider", "k56"},
    {95, 0, "create_freemcq", "k57"},
    {95, 0, "create_freeqcm", "k57b"},
    {65, 0, "create_freetext_zone", "k58"},
    {76, 0, "create_prism_pg_nb", "kz0"},
    {77, 0, "create_pyramid_pg_nb", "kz1"},
    {78, 0, "create_reg_polyhedron_2pts", "kz2"},
    {79, 0, "create_cylinder_cc_nb", "kz3"},
    {80, 0, "create_cone_cc_nb", "kz4"},
    {81, 0, "create_sphere_pt_nb", "kz5"},
    {76, 0, "create_zprism", "kzA"},
    {79, 0, "create_zcylinder", "kzB"},
    {80, 0, "create_zcone", "kzC"},
    {81, 0, "create_zsphere", "kzD"},
    {40, 0, "create_macroinst", "kmi"},
    {41, 0, "create_macroinst", "kmi"},
    {42, 0, "create_macroinst", "kmi"},
    {43, 0, "create_macroinst", "kmi"},
    {44, 0, "create_macroinst", "kmi"},
    {45, 0, "create_macroinst", "kmi"},
    {46, 0, "create_macroinst", "kmi"},
    {47, 0, "create_macroinst", "kmi"},
    {48, 0, "create_macroinst", "kmi"},
    {50, 0, "create_macroinst", "kmi"},
    {51, 0, "create_macroinst", "kmi"},
    {49, 0, "create_macroinst", "kmi"},
    {52, 0, "create_macroinst", "kmi"},
    {53, 0, "create_macroinst", "kmi"},
    {54, 0, "create_macroinst", "kmi"},
    {55, 0, "create_macroinst", "kmi"},
    {56, 0, "create_macroinst", "kmi"},
    {57, 0, "create_macroinst", "kmi"},
    {58, 0, "create_macroinst", "kmi"},
    {59, 0, "create_macroinst", "kmi"},
    {60, 0, "create_macroinst", "kmi"},
    {61, 0, "create_macroinst", "kmi"},
    {62, 0, "create_macroinst", "kmi"},
    {9, 1, "create_pt_mid2pts", "kpt00"},
    {9, 2, "create_pt_midseg", "kpt01"},
    {9, 5, "create_pt_ctrsym", "kpt02"},
    {9, 6, "create_pt_axisym", "kpt03"},
    {9, 7, "create_pt_transl_v", "kpt04"},
    {9, 7, "create_pt_transl", "kpt04b"},
    {9, 8, "create_pt_transl_2p", "kpt05"},
    {9, 9, "create_pt_rotate", "kpt06"},
    {9, 10, "create_pt_dilate", "kpt07"},
    {9, 3, "create_pt_2numbers", "kpt08"},
    {9, 4, "create_pt_meastransf", "kpt09"},
    {16, 11, "create_ln_perpen", "kln00"},
    {16, 12, "create_ln_parall", "kln01"},
    {16, 13, "create_ln_perpbis_2p", "kln02"},
    {16, 14, "create_ln_perpbis_sg", "kln03"},
    {16, 15, "create_ln_anglebis", "kln04"},
    {16, 16, "create_ln_ctrsym", "kln05"},
    {16, 17, "create_ln_axisym", "kln06"},
    {16, 18, "create_ln_transl_v", "kln07"},
    {16, 18, "create_ln_transl", "kln07b"},
    {16, 19, "create_ln_transl_2p", "kln08"},
    {16, 20, "create_ln_rotate", "kln09"},
    {16, 21, "create_ln_dilate", "kln10"},
    {19, 22, "create_vt_ctrsym", "kvt00"},
    {19, 23, "create_vt_axisym", "kvt01"},
    {19, 24, "create_vt_transl_v", "kvt02"},
    {19, 24, "create_vt_transl", "kvt02b"},
    {19, 25, "create_vt_transl_2p", "kvt03"},
    {19, 26, "create_vt_rotate", "kvt04"},
    {19, 27, "create_vt_dilate", "kvt05"},
    {24, 28, "create_cc_compass_2p", "kcc00"},
    {24, 29, "create_cc_compass_seg", "kcc01"},
    {24, 30, "create_cc_compass_cc", "kcc02"},
    {24, 31, "create_cc_compass_nb", "kcc03"},
    {24, 32, "create_cc_ctrsym", "kcc04"},
    {24, 33, "create_cc_axisym", "kcc05"},
    {24, 34, "create_cc_transl_v", "kcc06"},
    {24, 34, "create_cc_transl", "kcc06b"},
    {24, 35, "create_cc_transl_2p", "kcc07"},
    {24, 36, "create_cc_rotate", "kcc08"},
    {24, 37, "create_cc_dilate", "kcc09"},
    {25, 38, "create_ac_ctrsym", "kac00"},
    {25, 39, "create_ac_axisym", "kac01"},
    {25, 40, "create_ac_transl_v", "kac02"},
    {25, 40, "create_ac_transl", "kac02b"},
    {25, 41, "create_ac_transl_2p", "kac03"},
    {25, 42, "create_ac_rotate", "kac04"},
    {25, 43, "create_ac_dilate", "kac05"},
    {28, 44, "create_pg_ctrsym", "kpg00"},
    {28, 45, "create_pg_axisym", "kpg01"},
    {28, 46, "create_pg_transl_v", "kpg02"},
    {28, 46, "create_pg_transl", "kpg02b"},
    {28, 47, "create_pg_transl_2p", "kpg03"},
    {28, 48, "create_pg_rotate", "kpg04"},
    {28, 49, "create_pg_dilate", "kpg05"},
    {33, 50, "create_lc_ctrsym", "klc01"},
    {33, 51, "create_lc_axisym", "klc02"},
    {33, 52, "create_lc_transl_v", "klc03"},
    {33, 52, "create_lc_transl", "klc03b"},
    {33, 53, "create_lc_transl_2p", "klc04"},
    {33, 54, "create_lc_rotate", "klc05"},
    {33, 55, "create_lc_dilate", "klc06"},
    {38, 56, "create_co_ctrsym", "kco00"},
    {38, 57, "create_co_axisym", "kco01"},
    {38, 58, "create_co_transl_v", "kco02"},
    {38, 58, "create_co_transl", "kco02b"},
    {38, 59, "create_co_transl_2p", "kco03"},
    {38, 60, "create_co_rotate", "kco04"},
    {38, 61, "create_co_dilate", "kco05"},
    {71, 62, "create_me_ctrsym", "kme00"},
    {71, 63, "create_me_axisym", "kme01"},
    {71, 64, "create_me_transl_v", "kme02"},
    {71, 64, "create_me_transl", "kme02b"},
    {71, 65, "create_me_transl_2p", "kme03"},
    {71, 66, "create_me_rotate", "kme04"},
    {71, 67, "create_me_dilate", "kme05"},
    {75, 68, "create_tr_ctrsym", "ktr00"},
    {75, 69, "create_tr_axisym", "ktr01"},
    {75, 70, "create_tr_transl_v", "ktr02"},
    {75, 70, "create_tr_transl", "ktr02b"},
    {75, 71, "create_tr_transl_2p", "ktr03"},
    {75, 72, "create_tr_rotate", "ktr04"},
    {75, 73, "create_tr_dilate", "ktr05"},
    {85, 74, "create_am_ctrsym", "kam00"},
    {85, 75, "create_am_axisym", "kam01"},
    {85, 76, "create_am_transl_v", "kam02"},
    {85, 76, "create_am_transl", "kam02b"},
    {85, 77, "create_am_transl_2p", "kam03"},
    {85, 78, "create_am_rotate", "kam04"},
    {85, 79, "create_am_dilate", "kam05"},
    {88, 80, "create_cs_ctrsym", "kcs00"},
    {88, 81, "create_cs_axisym", "kcs01"},
    {88, 82, "create_cs_transl_v", "kcs02"},
    {88, 82, "create_cs_transl", "kcs02b"},
    {88, 83, "create_cs_transl_2p", "kcs03"},
    {88, 84, "create_cs_rotate", "kcs04"},
    {88, 85, "create_cs_dilate", "kcs05"},
    {31, 86, "create_nb_xcoord", "knb00"},
    {31, 87, "create_nb_ycoord", "knb01"},
    {31, 89, "create_nb_length", "knb02"},
    {31, 90, "create_nb_area", "knb03"},
    {31, 92, "create_nb_slope", "knb04"},
    {31, 93, "create_nb_angle_3pts", "knb05"},
    {31, 94, "create_nb_angle_arc", "knb06"},
    {31, 95, "create_nb_angle_anglemark", "knb07"},
    {31, 96, "create_nb_angle_circlesector", "knb08"},
    {31, 88, "create_nb_distance", "knb09"},
    {31, 98, "create_nb_expression_result", "knb10"},
    {31, 98, "create_nb_expr_res", "knb10b"},
    {31, 97, "create_nb_incounter", "knb11"},
    {31, 91, "create_nb_volume", "knb12"},
    {31, 102, "create_nb_cardinal", "knb13"},
    {31, 102, "create_nb_group_cardinal", "knb13b"},
    {31, 103, "create_nb_container_property", "knb14"},
    {31, 99, "create_nb_calculator_result", "knb15"},
    {31, 100, "create_nb_condition_result", "knb16"},
    {31, 101, "create_nb_not", "knb17"},
    {31, 104, "create_nb_mcq_result", "knb18"},
    {31, 104, "create_nb_qcm_result", "knb18b"},
    {31, 105, "create_nb_slider_value", "knb19"},
    {31, 106, "create_nb_copy", "knb20"},    {-1, -1, "error", "kerror"},
};
const int kKeywordCount = (int)(sizeof kKeywords / sizeof kKeywords[0]) - 1;

struct AttributeKeyRow {
    int id;
    const char *long_name;
    const char *short_name;
};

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

// Row indices sorted by short name and by long name, built once.
struct KeywordIndices {
    int by_short[sizeof kKeywords / sizeof kKeywords[0]];
    int by_long[sizeof kKeywords / sizeof kKeywords[0]];
};

// Ties keep table order, so that the first row of a name wins.
int compare_short(const void *a, const void *b) {
    int i = *static_cast<const int *>(a), j = *static_cast<const int *>(b);
    int c = strcmp(kKeywords[i].short_name, kKeywords[j].short_name);
    return c != 0 ? c : i - j;
}

int compare_long(const void *a, const void *b) {
    int i = *static_cast<const int *>(a), j = *static_cast<const int *>(b);
    int c = strcmp(kKeywords[i].long_name, kKeywords[j].long_name);
    return c != 0 ? c : i - j;
}

const KeywordIndices &keyword_indices(void) {
    static const KeywordIndices indices = [] {
        KeywordIndices built;
        for (int i = 0; i < kKeywordCount; ++i) built.by_short[i] = built.by_long[i] = i;
        qsort(built.by_short, kKeywordCount, sizeof(int), compare_short);
        qsort(built.by_long, kKeywordCount, sizeof(int), compare_long);
        return built;
    }();
    return indices;
}

// The first row (in table order) whose name is `name`, or -1.
int search_index(const int *index, const char *name, int use_short) {
    int low = 0, high = kKeywordCount - 1, found = -1;
    while (low <= high) {
        int middle = (low + high) / 2;
        const KeywordRow &row = kKeywords[index[middle]];
        int c = strcmp(name, use_short ? row.short_name : row.long_name);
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

const char *get_figure_keyword(int build_code, int kind, int short_flag) {
    for (int i = 0; i < kKeywordCount; ++i)
        if (kKeywords[i].kind == kind && kKeywords[i].build_code == build_code)
            return short_flag ? kKeywords[i].short_name : kKeywords[i].long_name;
    return nullptr;
}

int find_figure_keyword(const char *name, int *out_kind, int *out_build_code) {
    if (out_kind) *out_kind = -1;
    if (out_build_code) *out_build_code = -1;
    if (!name || !out_kind || !out_build_code) return 0;
    const KeywordIndices &indices = keyword_indices();
    int row = -1;
    if (name[0] == 'k') row = search_index(indices.by_short, name, 1);
    if (row < 0) row = search_index(indices.by_long, name, 0);
    if (row < 0) return 0;
    *out_kind = kKeywords[row].kind;
    *out_build_code = kKeywords[row].build_code;
    return 1;
}

const char *get_attribute_key(int id, int short_flag) {
    for (const AttributeKeyRow *row = kAttributeKeys; row->id >= 0; ++row)
        if (row->id == id) return short_flag ? row->short_name : row->long_name;
    return nullptr;
}

int get_build_code_parent_count(int build_code) {
    if (build_code < 1 || build_code > BUILD_CODE_COUNT) return 0;
    return kBuildCodeParents[build_code];
}

FigureStatementForm get_figure_statement_form(int kind) {
    const KindRow *row = get_kind_row(kind);
    if (!row) return {SHAPE_NONE, 0};
    return row->traits.statement;
}
