// The attributes of the selection for the attributes panel: one value per
// attribute id 1..19 over every selected object (pen, fill, animation,
// slider, container rules, font), and applying a changed value to all of
// them. Objects are read and written only through ObjectProperties.
// Invariants: slot i always has attribute id i and its fixed value type; a
// slot's text is owned by the slot.
#pragma once

#include "core/model/object_properties.h"

struct Figure;

enum AttributeValueType {
    ATTRIBUTE_NONE = -1,
    ATTRIBUTE_INT = 0,
    ATTRIBUTE_REAL = 1,
    ATTRIBUTE_TWO_REALS = 2,
    ATTRIBUTE_COLOR = 3,
    ATTRIBUTE_TEXT = 4,
    ATTRIBUTE_TWO_INTS = 5
};

// State bits: no bit, no selected object has the attribute.
enum {
    ATTRIBUTE_SINGLE = 0x1,
    ATTRIBUTE_MIXED = 0x2,
    ATTRIBUTE_CHANGEABLE = 0x4
};

enum AttributeId {
    ATTRIBUTE_POINT_SHAPE = 1,
    ATTRIBUTE_PEN_SIZE,
    ATTRIBUTE_PEN_COLOR,
    ATTRIBUTE_FILLED,
    ATTRIBUTE_FILL_COLOR,
    ATTRIBUTE_TIMER_RUNNING,
    ATTRIBUTE_ANIMATED,
    ATTRIBUTE_ANIMATION_SPEED,
    ATTRIBUTE_SLIDER_RANGE,
    ATTRIBUTE_SLIDER_CONSTRAINT,
    ATTRIBUTE_SLIDER_TICKS,
    ATTRIBUTE_TOKEN_PROPERTIES,
    ATTRIBUTE_CONTAINER_RULES,
    ATTRIBUTE_CONTAINER_GRID,      // (columns, rows)
    ATTRIBUTE_FONT_FACE,
    ATTRIBUTE_FONT_SIZE,
    ATTRIBUTE_BOLD,
    ATTRIBUTE_ITALIC,
    ATTRIBUTE_UNDERLINE,
    ATTRIBUTE_SLOT_COUNT
};

struct AttributeValue {
    int id;
    int type;            // AttributeValueType
    int state;
    int int_value;
    int ints[2];         // grid (columns, rows); for the slider range see below
    double real;
    double real2;
    double color[4];     // red, green, blue, alpha in 0..1
    char *text;          // owned by the slot (a caller's record owns its own)
};

// A slider-range request whose ints[SLIDER_RANGE_KEEP_MINIMUM] (or
// [SLIDER_RANGE_KEEP_MAXIMUM]) is not 0 leaves each object its own minimum
// (maximum): a bound the user did not change is not one range's bound forced
// on every selected slider. Zero, as a cleared record has, applies both.
enum { SLIDER_RANGE_KEEP_MINIMUM = 0, SLIDER_RANGE_KEEP_MAXIMUM = 1 };

// A pen or fill colour request whose ints[COLOR_KEEP_RGB] is not 0 gives
// only its opacity: each object keeps its own red, green and blue (and a
// text each of its colour runs), so that objects of differing colours can be
// made more or less transparent together without taking one colour.
enum { COLOR_KEEP_RGB = 0 };

struct SelectionAttributes {
    Figure *figure;
    AttributeValue slots[ATTRIBUTE_SLOT_COUNT];
};

// A new table with every slot's id and type and state 0; none when out of
// memory. Freed with clear_selection_attributes, then the core's free.
SelectionAttributes *create_selection_attributes(Figure *figure);
int init_selection_attribute_slots(SelectionAttributes *table);
// Frees the slot texts; every slot back to state 0 with no value.
int clear_selection_attributes(SelectionAttributes *table);
// Refills the table from the selected, visible objects (which also become the
// selection set). 0 without a figure or with nothing selected.
int refill_selection_attributes(SelectionAttributes *table, int style_groups, int container_groups);
// Copies the slot named by value->id (a text as a new copy the caller frees).
int get_selection_attribute(AttributeValue *value, SelectionAttributes *table);
// Fills the selection set with the selection, then gives the attribute to
// each of its objects; 1 when every one took it.
int apply_selection_attribute(SelectionAttributes *table, const AttributeValue *value);
// The same; *out_failed counts the objects that could not take it for want
// of memory (not those it does not apply to).
int apply_selection_attribute_counted(SelectionAttributes *table, const AttributeValue *value, int *out_failed);

// The ObjectProperties sections an attribute needs (0 for other ids).
int get_attribute_property_mask(int id);
int attribute_applies_to_properties(const ObjectProperties *properties, int id);
int merge_selection_attributes(SelectionAttributes *table, const ObjectProperties *properties);
int store_attribute_in_properties(const AttributeValue *value, ObjectProperties *properties);
// Texts keep their colour (3) and font (15..19) in their markup. Reading
// gives the attribute of the whole text: state single when every character
// has the same value, else mixed (with black for the colour). A character
// without a colour run is black, without a flag run plain; characters without
// a font run say nothing of the font, so a text with none gives 0. Fills the
// value fields and the state of out (out->text a new copy the caller frees);
// 0 with out untouched for another id, markup that does not parse, or memory
// running out.
int read_markup_attribute(const char *markup, int id, AttributeValue *out);
// Rewrites *markup (a core text, replaced) with the value over the whole
// text: one colour run over all characters; the face or size (at least 1) of
// every font run; one flag run over all characters when the value is not 0.
// 0 with *markup unchanged for another id, a face the markup cannot carry,
// markup that does not parse, or memory running out.
int store_markup_attribute(char **markup, const AttributeValue *value);
int is_text_class(int object_class);
int style_has_bold(const char *style);
int style_has_italic(const char *style);
int style_has_underline(const char *style);
// Appends the word, with "|" before it when the text is not empty.
int append_style_word(char **style, const char *word);
