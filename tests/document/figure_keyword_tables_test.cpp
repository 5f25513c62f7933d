// Every keyword row of the figure text, checked both ways: the name a row
// gives and the kind and build code a name is read back as.
#include "core/document/figure_keywords.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

// Pairs one kind with its long and short keyword; find_figure_keyword must read either name back
// to that kind with build code 0, and get_figure_keyword(0, kind, 0 or 1) must give them back.
struct SpecKindRow {
    // Several rows share a kind: 95 appears twice, and so do 76, 79, 80 and 81, so the kind alone
    // does not pick a row when writing.
    int kind;
    const char *long_name;
    const char *short_name;
};

// Where two rows share a kind the writer uses the first.
const SpecKindRow kSpecKindRows[] = {
    {1, "create_freepoint", "k00"},
    {5, "create_vertex_line", "k01"},
    {7, "create_vertex_circle", "k02"},
    {8, "create_vertex_circlesector", "k03"},
    {6, "create_vertex_polygon", "k04"},
    {2, "create_pointon", "k05"},
    {3, "create_pointin", "k06"},
    {4, "create_pointinter", "k07"},
    {10, "create_line1pt", "k10"},
    {11, "create_line2pts", "k11"},
    {12, "create_ray1pt", "k12"},
    {13, "create_ray2pts", "k13"},
    {14, "create_segment", "k14"},
    {15, "create_edge_polygon", "k15"},
    {20, "create_circle1pt", "k20"},
    {21, "create_circle2pts", "k21"},
    {22, "create_circle3pts", "k22"},
    {23, "create_arccircle", "k23"},
    {26, "create_polygon", "k24"},
    {27, "create_regular_polygon", "k25"},
    {29, "create_freenumber", "k26"},
    {39, "create_macro", "k27"},
    {63, "create_expression", "k28"},
    {32, "create_locus", "k29"},
    {34, "create_conic5pts", "k30"},
    {35, "create_ellipse2fo1pt", "k31"},
    {36, "create_hyperbola2fo1pt", "k32"},
    {37, "create_parabolafopt", "k33"},
    {64, "create_freetext", "k34"},
    {66, "create_gluetext", "k35"},
    {17, "create_vector2pts", "k36"},
    {18, "create_vector_sum", "k37"},
    {67, "create_button_text", "k38"},
    {68, "create_button_icon", "k39"},
    {89, "create_group", "k40"},
    {91, "create_container", "k41"},
    {90, "create_freenet", "k42"},
    {69, "create_freemedia", "k43"},
    {70, "create_attachedmedia", "k44"},
    {74, "create_trace", "k45"},
    {82, "create_facet_polyhedron", "k46"},
    {83, "create_facet_net", "k47"},
    {84, "create_anglemark_3pts", "k48"},
    {72, "create_freemodel3", "k49"},
    {73, "create_attachedmodel3", "k50"},
    {86, "create_circlesector_cc2pts", "k51"},
    {87, "create_circlesector_ccptnb", "k52"},
    {92, "create_calculator", "k53"},
    {93, "create_action", "k54"},
    {30, "create_freesymbolicnumber", "k55"},
    {94, "create_freeslider", "k56"},
    {95, "create_freemcq", "k57"},
    {95, "create_freeqcm", "k57b"},
    {65, "create_freetext_zone", "k58"},
    {76, "create_prism_pg_nb", "kz0"},
    {77, "create_pyramid_pg_nb", "kz1"},
    {78, "create_reg_polyhedron_2pts", "kz2"},
    {79, "create_cylinder_cc_nb", "kz3"},
    {80, "create_cone_cc_nb", "kz4"},
    {81, "create_sphere_pt_nb", "kz5"},
    {76, "create_zprism", "kzA"},
    {79, "create_zcylinder", "kzB"},
    {80, "create_zcone", "kzC"},
    {81, "create_zsphere", "kzD"},
};

// One derived-construction keyword. Its build code and kind are read back together, and the writer
// looks names up by the pair (build_code, kind). For example, {7, 9, "create_pt_transl_v",
// "kpt04", 2, 0} reads back as kind 9 with build code 7.
struct BuildRow {
    int build_code;
    int kind;
    const char *long_name;
    const char *short_name;
    // Only positive counts are compared with get_build_code_parent_count; rows with -1 take a
    // variable argument list, so they have no fixed count to check.
    int parents; // -1: every argument after the id
    // Nonzero marks an extra spelling that must still be read, but which the writer never
    // produces. For build code 7, "create_pt_transl"/"kpt04b" read back to (7, 9), while writing
    // gives "create_pt_transl_v"/"kpt04".
    int second_spelling;
};

// Build codes are not in table order (3 and 4 come after 10, 88 after 96), so no check may rely on
// row position. Within this table each build code appears with exactly one kind.
const BuildRow kBuildRows[] = {
    {1, 9, "create_pt_mid2pts", "kpt00", 2, 0},
    {2, 9, "create_pt_midseg", "kpt01", 1, 0},
    {5, 9, "create_pt_ctrsym", "kpt02", 2, 0},
    {6, 9, "create_pt_axisym", "kpt03", 2, 0},
    {7, 9, "create_pt_transl_v", "kpt04", 2, 0},
    {7, 9, "create_pt_transl", "kpt04b", 2, 1},
    {8, 9, "create_pt_transl_2p", "kpt05", 3, 0},
    {9, 9, "create_pt_rotate", "kpt06", 3, 0},
    {10, 9, "create_pt_dilate", "kpt07", 3, 0},
    {3, 9, "create_pt_2numbers", "kpt08", 2, 0},
    {4, 9, "create_pt_meastransf", "kpt09", 2, 0},
    {11, 16, "create_ln_perpen", "kln00", 2, 0},
    {12, 16, "create_ln_parall", "kln01", 2, 0},
    {13, 16, "create_ln_perpbis_2p", "kln02", 2, 0},
    {14, 16, "create_ln_perpbis_sg", "kln03", 1, 0},
    {15, 16, "create_ln_anglebis", "kln04", 3, 0},
    {16, 16, "create_ln_ctrsym", "kln05", 2, 0},
    {17, 16, "create_ln_axisym", "kln06", 2, 0},
    {18, 16, "create_ln_transl_v", "kln07", 2, 0},
    {18, 16, "create_ln_transl", "kln07b", 2, 1},
    {19, 16, "create_ln_transl_2p", "kln08", 3, 0},
    {20, 16, "create_ln_rotate", "kln09", 3, 0},
    {21, 16, "create_ln_dilate", "kln10", 3, 0},
    {22, 19, "create_vt_ctrsym", "kvt00", 2, 0},
    {23, 19, "create_vt_axisym", "kvt01", 2, 0},
    {24, 19, "create_vt_transl_v", "kvt02", 2, 0},
    {24, 19, "create_vt_transl", "kvt02b", 2, 1},
    {25, 19, "create_vt_transl_2p", "kvt03", 3, 0},
    {26, 19, "create_vt_rotate", "kvt04", 3, 0},
    {27, 19, "create_vt_dilate", "kvt05", 3, 0},
    {28, 24, "create_cc_compass_2p", "kcc00", 3, 0},
    {29, 24, "create_cc_compass_seg", "kcc01", 2, 0},
    {30, 24, "create_cc_compass_cc", "kcc02", 2, 0},
    {31, 24, "create_cc_compass_nb", "kcc03", 2, 0},
    {32, 24, "create_cc_ctrsym", "kcc04", 2, 0},
    {33, 24, "create_cc_axisym", "kcc05", 2, 0},
    {34, 24, "create_cc_transl_v", "kcc06", 2, 0},
    {34, 24, "create_cc_transl", "kcc06b", 2, 1},
    {35, 24, "create_cc_transl_2p", "kcc07", 3, 0},
    {36, 24, "create_cc_rotate", "kcc08", 3, 0},
    {37, 24, "create_cc_dilate", "kcc09", 3, 0},
    {38, 25, "create_ac_ctrsym", "kac00", 2, 0},
    {39, 25, "create_ac_axisym", "kac01", 2, 0},
    {40, 25, "create_ac_transl_v", "kac02", 2, 0},
    {40, 25, "create_ac_transl", "kac02b", 2, 1},
    {41, 25, "create_ac_transl_2p", "kac03", 3, 0},
    {42, 25, "create_ac_rotate", "kac04", 3, 0},
    {43, 25, "create_ac_dilate", "kac05", 3, 0},
    {44, 28, "create_pg_ctrsym", "kpg00", 2, 0},
    {45, 28, "create_pg_axisym", "kpg01", 2, 0},
    {46, 28, "create_pg_transl_v", "kpg02", 2, 0},
    {46, 28, "create_pg_transl", "kpg02b", 2, 1},
    {47, 28, "create_pg_transl_2p", "kpg03", 3, 0},
    {48, 28, "create_pg_rotate", "kpg04", 3, 0},
    {49, 28, "create_pg_dilate", "kpg05", 3, 0},
    {50, 33, "create_lc_ctrsym", "klc01", 2, 0},
    {51, 33, "create_lc_axisym", "klc02", 2, 0},
    {52, 33, "create_lc_transl_v", "klc03", 2, 0},
    {52, 33, "create_lc_transl", "klc03b", 2, 1},
    {53, 33, "create_lc_transl_2p", "klc04", 3, 0},
    {54, 33, "create_lc_rotate", "klc05", 3, 0},
    {55, 33, "create_lc_dilate", "klc06", 3, 0},
    {56, 38, "create_co_ctrsym", "kco00", 2, 0},
    {57, 38, "create_co_axisym", "kco01", 2, 0},
    {58, 38, "create_co_transl_v", "kco02", 2, 0},
    {58, 38, "create_co_transl", "kco02b", 2, 1},
    {59, 38, "create_co_transl_2p", "kco03", 3, 0},
    {60, 38, "create_co_rotate", "kco04", 3, 0},
    {61, 38, "create_co_dilate", "kco05", 3, 0},
    {62, 71, "create_me_ctrsym", "kme00", 2, 0},
    {63, 71, "create_me_axisym", "kme01", 2, 0},
    {64, 71, "create_me_transl_v", "kme02", 2, 0},
    {64, 71, "create_me_transl", "kme02b", 2, 1},
    {65, 71, "create_me_transl_2p", "kme03", 3, 0},
    {66, 71, "create_me_rotate", "kme04", 3, 0},
    {67, 71, "create_me_dilate", "kme05", 3, 0},
    {68, 75, "create_tr_ctrsym", "ktr00", 2, 0},
    {69, 75, "create_tr_axisym", "ktr01", 2, 0},
    {70, 75, "create_tr_transl_v", "ktr02", 2, 0},
    {70, 75, "create_tr_transl", "ktr02b", 2, 1},
    {71, 75, "create_tr_transl_2p", "ktr03", 3, 0},
    {72, 75, "create_tr_rotate", "ktr04", 3, 0},
    {73, 75, "create_tr_dilate", "ktr05", 3, 0},
    {74, 85, "create_am_ctrsym", "kam00", 2, 0},
    {75, 85, "create_am_axisym", "kam01", 2, 0},
    {76, 85, "create_am_transl_v", "kam02", 2, 0},
    {76, 85, "create_am_transl", "kam02b", 2, 1},
    {77, 85, "create_am_transl_2p", "kam03", 3, 0},
    {78, 85, "create_am_rotate", "kam04", 3, 0},
    {79, 85, "create_am_dilate", "kam05", 3, 0},
    {80, 88, "create_cs_ctrsym", "kcs00", 2, 0},
    {81, 88, "create_cs_axisym", "kcs01", 2, 0},
    {82, 88, "create_cs_transl_v", "kcs02", 2, 0},
    {82, 88, "create_cs_transl", "kcs02b", 2, 1},
    {83, 88, "create_cs_transl_2p", "kcs03", 3, 0},
    {84, 88, "create_cs_rotate", "kcs04", 3, 0},
    {85, 88, "create_cs_dilate", "kcs05", 3, 0},
    {86, 31, "create_nb_xcoord", "knb00", 1, 0},
    {87, 31, "create_nb_ycoord", "knb01", 1, 0},
    {89, 31, "create_nb_length", "knb02", 1, 0},
    {90, 31, "create_nb_area", "knb03", 1, 0},
    {92, 31, "create_nb_slope", "knb04", 1, 0},
    {93, 31, "create_nb_angle_3pts", "knb05", 3, 0},
    {94, 31, "create_nb_angle_arc", "knb06", 1, 0},
    {95, 31, "create_nb_angle_anglemark", "knb07", 1, 0},
    {96, 31, "create_nb_angle_circlesector", "knb08", 1, 0},
    {88, 31, "create_nb_distance", "knb09", 2, 0},
    {98, 31, "create_nb_expression_result", "knb10", -1, 0},
    {98, 31, "create_nb_expr_res", "knb10b", -1, 1},
    {97, 31, "create_nb_incounter", "knb11", -1, 0},
    {91, 31, "create_nb_volume", "knb12", 1, 0},
    {102, 31, "create_nb_cardinal", "knb13", 1, 0},
    {102, 31, "create_nb_group_cardinal", "knb13b", 1, 1},
    {103, 31, "create_nb_container_property", "knb14", 2, 0},
    {99, 31, "create_nb_calculator_result", "knb15", -1, 0},
    {100, 31, "create_nb_condition_result", "knb16", 2, 0},
    {101, 31, "create_nb_not", "knb17", 1, 0},
    {104, 31, "create_nb_mcq_result", "knb18", 1, 0},
    {104, 31, "create_nb_qcm_result", "knb18b", 1, 1},
    {105, 31, "create_nb_slider_value", "knb19", 1, 0},
    {106, 31, "create_nb_copy", "knb20", 1, 0},
};

// Maps an attribute id to its long and short key, as given by get_attribute_key.
struct AttributeRow {
    int id;
    const char *long_name;
    const char *short_name;
};

// Ids 0 to 25 each appear once, but not in id order, and the short names do not follow the ids.
// For example, id 16 is "a23" and id 13 is "a12", listed near the end.
const AttributeRow kAttributeRows[] = {
    {0, "pointshape", "a00"},
    {1, "pensize", "a01"},
    {2, "pencolor", "a02"},
    {3, "filled", "a03"},
    {4, "fillcolor", "a04"},
    {5, "layer", "a05"},
    {6, "command", "a06a"},
    {7, "commandgeneric", "a06b"},
    {8, "comments", "a07"},
    {9, "smartline", "a08"},
    {10, "alphavariant", "a09"},
    {11, "anglemarksize", "a10"},
    {12, "anglemarkis180", "a11"},
    {14, "containergrid", "a13"},
    {15, "facet", "a14"},
    {17, "identifier", "a15"},
    {20, "numbersymbolvalue", "a18"},
    {21, "sliderconstraint", "a19"},
    {22, "slidernticks", "a20"},
    {23, "textzoneminsize", "a21"},
    {24, "actionexecutedreason", "a22"},
    {16, "randomsequence", "a23"},
    {25, "description", "a24"},
    {13, "containerstate", "a12"},
    {18, "calculatorconfig", "a16"},
    {19, "buttonstylestate", "a17"},
};

// Scans every earlier row for the same kind, so the cost is quadratic, which the table size keeps
// small. For the {95, "create_freeqcm"} row it returns false because {95, "create_freemcq"} comes
// first, so only "create_freemcq"/"k57" is expected from the writer for kind 95.
bool first_row_of_kind(size_t index) {
    for (size_t i = 0; i < index; ++i) {
        if (kSpecKindRows[i].kind == kSpecKindRows[index].kind) return false;
    }
    return true;
}

} // namespace

// Every kind that is not built from a construction must read back from both of its names with
// build code 0, and must write its first row's names.
TEST(FigureKeywordTables, UnbuiltKindsReadAndWriteBothNames) {
    for (size_t i = 0; i < sizeof kSpecKindRows / sizeof kSpecKindRows[0]; ++i) {
        const SpecKindRow &row = kSpecKindRows[i];
        // Reporting the long name in each failure tells you which row broke, even when the failing
        // name is the short one.
        SCOPED_TRACE(row.long_name);
        for (const char *name : {row.long_name, row.short_name}) {
            // Starting from -1 makes a lookup that returns 1 without filling an output fail the
            // comparisons below instead of passing on leftover values.
            int kind = -1, build_code = -1;
            // ASSERT rather than EXPECT, so that a name that is not found stops before kind and
            // build_code are compared.
            ASSERT_EQ(1, find_figure_keyword(name, &kind, &build_code)) << name;
            EXPECT_EQ(row.kind, kind) << name;
            EXPECT_EQ(0, build_code) << name;
        }
        // Later rows of a shared kind are read-only spellings, so only the first row's names are
        // expected from get_figure_keyword.
        if (first_row_of_kind(i)) {
            EXPECT_STREQ(row.long_name, get_figure_keyword(0, row.kind, 0));
            EXPECT_STREQ(row.short_name, get_figure_keyword(0, row.kind, 1));
        }
    }
}

// Kinds 40 through 62 all share one statement name. Reading that name back cannot say which of
// them was meant, so the test only requires the result to fall in that range.
TEST(FigureKeywordTables, MacroInstancesShareOneStatement) {
    // The range is inclusive, so 23 kinds are checked here.
    for (int kind = 40; kind <= 62; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_STREQ("create_macroinst", get_figure_keyword(0, kind, 0));
        EXPECT_STREQ("kmi", get_figure_keyword(0, kind, 1));
    }
    for (const char *name : {"create_macroinst", "kmi"}) {
        int kind = -1, build_code = -1;
        ASSERT_EQ(1, find_figure_keyword(name, &kind, &build_code)) << name;
        // Any kind inside 40..62 is accepted; which one the reader picks is left open.
        EXPECT_GE(kind, 40);
        EXPECT_LE(kind, 62);
        EXPECT_EQ(0, build_code);
    }
}

// Every build-code row must read back from both names to its exact (kind, build_code) pair. Rows
// written first also have to come back from get_figure_keyword for that pair, and fixed parent
// counts must match.
TEST(FigureKeywordTables, BuildCodesReadAndWriteBothNames) {
    for (const BuildRow &row : kBuildRows) {
        SCOPED_TRACE(row.long_name);
        for (const char *name : {row.long_name, row.short_name}) {
            int kind = -1, build_code = -1;
            ASSERT_EQ(1, find_figure_keyword(name, &kind, &build_code)) << name;
            EXPECT_EQ(row.kind, kind) << name;
            EXPECT_EQ(row.build_code, build_code) << name;
        }
        // Rows marked as second spellings are skipped here, since the writer gives the names of
        // the row with 0 for the same build code.
        if (!row.second_spelling) {
            EXPECT_STREQ(row.long_name, get_figure_keyword(row.build_code, row.kind, 0));
            EXPECT_STREQ(row.short_name, get_figure_keyword(row.build_code, row.kind, 1));
        }
        // Build code 8 ("create_pt_transl_2p"), for example, must report 3 parents. Rows with -1
        // are not compared.
        if (row.parents > 0) {
            EXPECT_EQ(row.parents, get_build_code_parent_count(row.build_code));
        }
    }
}

// The four statement kinds 1000 to 1003 lie above every creation kind. They carry build code 0 and
// are checked both ways, like the kinds above. The attribute keys are then checked in the writing
// direction only.
TEST(FigureKeywordTables, StatementsAndAttributeKeys) {
    // A table local to this test, because these kinds have no build code and no shared spellings.
    const struct {
        int kind;
        const char *long_name;
        const char *short_name;
    } statements[] = {
        {1000, "set_attributes", "kat"},
        {1001, "set_links", "klk"},
        {1002, "set_properties", "kpr"},
        {1003, "set_c_properties", "kcpr"},
    };
    // Each statement has a single spelling pair, so both the reading and the writing checks apply
    // to every row.
    for (const auto &row : statements) {
        for (const char *name : {row.long_name, row.short_name}) {
            int kind = -1, build_code = -1;
            ASSERT_EQ(1, find_figure_keyword(name, &kind, &build_code)) << name;
            EXPECT_EQ(row.kind, kind) << name;
            EXPECT_EQ(0, build_code) << name;
        }
        // The statement kinds go through the same get_figure_keyword(0, kind, …) call as the
        // unbuilt kinds.
        EXPECT_STREQ(row.long_name, get_figure_keyword(0, row.kind, 0));
        EXPECT_STREQ(row.short_name, get_figure_keyword(0, row.kind, 1));
    }
    // Pinning the row count makes adding or dropping an attribute row fail here, rather than
    // leaving an id quietly unchecked.
    EXPECT_EQ(26u, sizeof kAttributeRows / sizeof kAttributeRows[0]);
    // Only get_attribute_key is exercised; this test never reads attribute names back to their
    // ids.
    for (const AttributeRow &row : kAttributeRows) {
        SCOPED_TRACE(row.long_name);
        // The second argument picks the spelling: 0 gives the long key, and 1 gives the short key,
        // as with the keyword lookups.
        EXPECT_STREQ(row.long_name, get_attribute_key(row.id, 0));
        EXPECT_STREQ(row.short_name, get_attribute_key(row.id, 1));
    }
}
