// The vocabulary of the figure text: the statement keywords (long names for
// documents, short ones for the clipboard), the attribute keys of
// set_attributes, and the shape of each kind's create statement, shared by
// the figure text writer and reader.
#pragma once

#include "core/graph/kind_rows.h"

// The kinds of the statements that create nothing.
enum FigureStatementKind {
    STATEMENT_SET_ATTRIBUTES = 1000,
    STATEMENT_SET_LINKS = 1001,
    STATEMENT_SET_PROPERTIES = 1002,
    STATEMENT_SET_C_PROPERTIES = 1003
};

// The attribute key ids of set_attributes.
enum FigureAttributeKey {
    ATTRIBUTE_POINT_SHAPE = 0,
    ATTRIBUTE_PEN_SIZE = 1,
    ATTRIBUTE_PEN_COLOR = 2,
    ATTRIBUTE_FILLED = 3,
    ATTRIBUTE_FILL_COLOR = 4,
    ATTRIBUTE_LAYER = 5,
    ATTRIBUTE_COMMAND = 6,
    ATTRIBUTE_COMMAND_GENERIC = 7,
    ATTRIBUTE_COMMENTS = 8,
    ATTRIBUTE_SMART_LINE = 9,
    ATTRIBUTE_ALPHA_VARIANT = 10,
    ATTRIBUTE_ANGLE_MARK_SIZE = 11,
    ATTRIBUTE_ANGLE_MARK_IS_180 = 12,
    ATTRIBUTE_CONTAINER_STATE = 13,
    ATTRIBUTE_CONTAINER_GRID = 14,
    ATTRIBUTE_FACET = 15,
    ATTRIBUTE_RANDOM_SEQUENCE = 16,
    ATTRIBUTE_IDENTIFIER = 17,
    ATTRIBUTE_CALCULATOR_CONFIG = 18,
    ATTRIBUTE_BUTTON_STYLE_STATE = 19,
    ATTRIBUTE_NUMBER_SYMBOL_VALUE = 20,
    ATTRIBUTE_SLIDER_CONSTRAINT = 21,
    ATTRIBUTE_SLIDER_NTICKS = 22,
    ATTRIBUTE_TEXT_ZONE_MIN_SIZE = 23,
    ATTRIBUTE_ACTION_EXECUTED_REASON = 24,
    ATTRIBUTE_DESCRIPTION = 25,
    FIGURE_ATTRIBUTE_KEY_COUNT = 26
};

// FigureStatementShape and FigureStatementForm: a column of the kind rows.


// The keyword of a create statement (kind and build code, 0 for unbuilt
// kinds) or of a STATEMENT_* kind with build code 0; none when unknown.
const char *get_figure_keyword(int build_code, int kind, int short_flag);
// Kind and build code of a keyword: short names first when the name begins
// with "k", then long names. 0 with both -1 when unknown.
int find_figure_keyword(const char *name, int *out_kind, int *out_build_code);
// Long or short name of an attribute key id; none outside 0..25.
const char *get_attribute_key(int id, int short_flag);
// The parents of a build code's create statement: 1, 2 or 3, -1 for "every
// argument", 0 for an unknown code.
int get_build_code_parent_count(int build_code);
// The create statement shape of a kind; SHAPE_NONE for kinds this build
// neither writes nor reads.
FigureStatementForm get_figure_statement_form(int kind);
