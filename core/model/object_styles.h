// Object classes and styles: the class of every kind (which picks its default
// style in the document's palette, its designation texts and its type in the
// panels), the style exchanged between objects, the palette, the panels and
// the drawing, the shorter form an object stores, the default style of a new
// object, the display flags the drawing reads from an object's state, the
// passing of a polygon's style to its edges and of a group's fill to its
// members, and the animation settings of an object.
#pragma once

#include "core/base/style_records.h"

#include <stdint.h>

struct Figure;
struct FigureObject;

// The attributes a style may carry, one bit per attribute key of the figure text.
enum StyleMaskBit {
    STYLE_POINT_SHAPE = 0x1,
    STYLE_PEN_SIZE = 0x2,
    STYLE_PEN_COLOR = 0x4,
    STYLE_FILLED = 0x8,
    STYLE_FILL_COLOR = 0x10,
    STYLE_ALPHA_VARIANT = 0x20
};

// StyleAttributes::display_flags, set only by get_object_style.
enum DisplayFlag {
    DISPLAY_SELECTED = 0x1,
    DISPLAY_HIDDEN = 0x2,
    DISPLAY_ANIMATED = 0x4,
    DISPLAY_TOOL_RELATED = 0x8,
    DISPLAY_TOOL_PICKED = 0x10,
    DISPLAY_DRAG_HINT = 0x20,
    DISPLAY_BUTTON_PUSHED = 0x40,
    DISPLAY_MOVE_LOCKED = 0x80,
    DISPLAY_EDIT_LOCKED = 0x100,
    DISPLAY_HOVERED = 0x200,
    DISPLAY_TEMPLATE = 0x400,
    DISPLAY_FREE_GLUE_OFFSET = 0x800,
    DISPLAY_TANGRAM = 0x1000,
    DISPLAY_BLOCK_PATTERN = 0x2000,
    DISPLAY_CHOSEN = 0x4000,
    DISPLAY_TIMER = 0x8000,
    DISPLAY_TIMER_FROZEN = 0x10000,
    DISPLAY_TEXT_ZONE = 0x20000,
    DISPLAY_HIGHLIGHTED = 0x40000,
    DISPLAY_SCORE = 0x80000,
    DISPLAY_FADE = 0x100000,
    DISPLAY_EFFECT_PHASE = 0x200000
};

// The tools whose display flags get_object_style keeps or adds.
enum StyleTool {
    STYLE_TOOL_POINTER = 1,
    STYLE_TOOL_DELETE = 2,
    STYLE_TOOL_DELETE_ALL = 3,
    STYLE_TOOL_LOCK_MOVE = 16,
    STYLE_TOOL_LOCK_EDIT = 17,
    STYLE_TOOL_ANIMATE = 18,
    STYLE_TOOL_BLOCK_PATTERN = 19,
    STYLE_TOOL_TANGRAM_BLOCK = 20,
    STYLE_TOOL_TEMPLATE = 21,
    STYLE_TOOL_FREEZE_TIMER = 22,
    STYLE_TOOL_SELECT_SCORE = 23
};

// One row of the kind-to-class table.
struct KindClassRow {
    int kind;
    int object_class;
};

// How an animated object moves; kept in its runtime state, allocated cleared
// on first store and owned by the runtime state. An object without a block
// reads as all zero with restart 1.
struct AnimationParameters {
    double speed;          // per-second rate along the animation path
    int unit;              // 1 "rpm", anything else "cms"
    double last_step_time; // ms
    int direction;         // 0 forward, 1 backward
    int restart;           // 1: the next step takes the current time as its start
};

// Colours: four doubles each.
int copy_rgba(const double *source, double *destination);

// Stored form <-> exchanged form; fields from display_flags on are left alone.
int unpack_object_style(const StoredStyle *stored, StyleAttributes *style);
int pack_object_style(const StyleAttributes *style, StoredStyle *stored);
// The style of an object that stores none: point shape 1, black pen of size 1,
// not filled, black fill, no alpha variant.
int init_stored_style(StoredStyle *stored);

// ObjectClass 0..81 of a kind; 0 for a kind without a row.
int get_kind_class(int kind);
// Orders rows by kind: -1, 0, 1; 1 when either row is missing.
int compare_kind_class_rows(const void *a, const void *b);

// StyleMaskBit bits of the attributes an object of this kind can carry; a
// group adds the filled and fill-colour bits of its members.
int get_kind_style_mask(FigureObject *object);
// The kind's mask, or 0 for an edit-locked object while edit locks are enforced.
int get_object_style_mask(FigureObject *object, Figure *figure, int *out_mask);

// Gives a new object its default style; 1 when the style was stored.
int apply_default_style(FigureObject *object, Figure *figure);
// The style to draw the object with: its stored style plus the display flags
// of its state under the current tool. 0 with the record cleared on failure.
int get_object_style(FigureObject *object, Figure *figure, StyleAttributes *out_style);
// Stores the style; a polygon passes it unfilled to its edges, a group passes
// its fill colour and filled switch to the members that can carry them.
// 0 when an argument is missing or the object refuses the style.
int set_object_style(Figure *figure, const StyleAttributes *style, FigureObject *object);
// The group step of set_object_style over the group's leaf members: the fill
// colour reaches members carrying it when the group's mask holds
// STYLE_FILL_COLOR, the filled switch those carrying it when the mask holds
// STYLE_FILLED. Returns how many members were restyled.
int pass_group_fill_to_members(Figure *figure, int group_mask, const StyleAttributes *style,
                               int member_count, FigureObject *const *members);

int copy_animation_parameters(const AnimationParameters *source, AnimationParameters *destination);
int get_animation_parameters(AnimationParameters *out, FigureObject *object, Figure *figure);
// Creates the object's runtime state when it has none.
int set_animation_parameters(Figure *figure, FigureObject *object, const AnimationParameters *parameters);
