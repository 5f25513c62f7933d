// The attributes table of the selection: refilled from the selected objects'
// properties on every selection change, read slot by slot by the attributes
// panel and applied back to the selected objects through their properties.
#include "core/model/selection_attributes.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/base/object_kinds.h"
#include "core/model/selection_sets.h"
#include "core/graph/object_queries.h"
#include "core/model/text_layout.h"
#include "core/objects/rich_text.h"

#include <math.h>
#include <string.h>

// Value types by id.
static const int ATTRIBUTE_TYPES[ATTRIBUTE_SLOT_COUNT] = {
    ATTRIBUTE_NONE,     ATTRIBUTE_INT,  ATTRIBUTE_INT,       ATTRIBUTE_COLOR, ATTRIBUTE_INT,
    ATTRIBUTE_COLOR,    ATTRIBUTE_INT,  ATTRIBUTE_INT,       ATTRIBUTE_REAL,  ATTRIBUTE_TWO_REALS,
    ATTRIBUTE_INT,      ATTRIBUTE_INT,  ATTRIBUTE_TEXT,      ATTRIBUTE_TEXT,  ATTRIBUTE_TWO_INTS,
    ATTRIBUTE_TEXT,     ATTRIBUTE_INT,  ATTRIBUTE_INT,       ATTRIBUTE_INT,   ATTRIBUTE_INT,
};

// ObjectProperties sections by id.
static const int ATTRIBUTE_MASKS[ATTRIBUTE_SLOT_COUNT] = {
    0,       0x2,     0x2,     0x2 | 0x4, 0x2,     0x2,     0x4000,  0x10,    0x10,    0x8000,
    0x8000,  0x8000,  0x100,   0x200,     0x800,   0x20004, 0x20004, 0x20004, 0x20004, 0x20004,
};

// Style mask bits of ids 1..5.
static const int STYLE_BITS[6] = {0, 0x1, 0x2, 0x4, 0x8, 0x10};

// Pen speeds closer than this are one speed.
static const double SPEED_TOLERANCE = 1e-8;

// Colour components that give the same byte are one colour: a colour is
// picked and shown in bytes, and comes back a hair off the byte it was
// (six decimals in the figure text, a copy and an undo step, three
// significant digits in the style palette, the byte itself in a text's
// markup), so the one colour read from two objects would show as mixed.
static const double COLOR_TOLERANCE = 0.5 / 255;

// Text, text zone and glued text.
enum { CLASS_TEXT_FIRST = 39, CLASS_TEXT_LAST = 41, CLASS_CONTAINER = 78, CLASS_MCQ = 81 };

// Text classes are the three consecutive ids from CLASS_TEXT_FIRST to CLASS_TEXT_LAST, both ends
// included.
int is_text_class(int object_class) { return object_class >= CLASS_TEXT_FIRST && object_class <= CLASS_TEXT_LAST; }

// An id outside the slot range gives 0, so a caller that adds its own sections to this mask still
// gets a usable request for it.
int get_attribute_property_mask(int id) {
    return id >= 0 && id < ATTRIBUTE_SLOT_COUNT ? ATTRIBUTE_MASKS[id] : 0;
}

// Each slot's text is released before the slot is zeroed, so a refill frees the previous pass's
// texts. create_selection_attributes passes a table that is already zeroed, so on the first pass
// every text is null. After this, state 0 in a slot means no object has been merged into it yet,
// and merge_value depends on that.
int init_selection_attribute_slots(SelectionAttributes *table) {
    if (!table) return 0;
    for (int id = 0; id < ATTRIBUTE_SLOT_COUNT; ++id) {
        AttributeValue *slot = &table->slots[id];
        release_block(slot->text);
        zero_block(sizeof *slot, slot);
        slot->id = id;
        slot->type = ATTRIBUTE_TYPES[id];
    }
    return 1;
}

// The figure kept here is the one that refill_selection_attributes and
// apply_selection_attribute_counted read and write. A failed allocation returns null before any
// slot is set.
SelectionAttributes *create_selection_attributes(Figure *figure) {
    SelectionAttributes *table = static_cast<SelectionAttributes *>(alloc_zeroed_block(sizeof(SelectionAttributes)));
    if (!table) return nullptr;
    table->figure = figure;
    init_selection_attribute_slots(table);
    return table;
}

// Clearing is the same as a fresh initialisation: texts are released and every slot goes back to
// state 0 with its own id and type.
int clear_selection_attributes(SelectionAttributes *table) {
    return init_selection_attribute_slots(table);
}

// ---------------------------------------------------------------------------
// Which objects have an attribute.

static int has_editable_text(const ObjectProperties *p) { return p->text_editable && p->text && *p->text; }

// The style attributes are gated by the style mask bit that STYLE_BITS holds for their id, so they
// rely on ids 1..5 being exactly these five. For a text class, the pen colour and the fonts
// instead need editable, non-empty text, because their values live in the markup. Outside text
// classes, fonts apply only to CLASS_MCQ objects with font_editable set. Id 0 and unknown ids
// never apply.
int attribute_applies_to_properties(const ObjectProperties *p, int id) {
    if (!p) return 0;
    const int text_class = is_text_class(p->object_class);
    switch (id) {
    case ATTRIBUTE_POINT_SHAPE: case ATTRIBUTE_PEN_SIZE: case ATTRIBUTE_FILLED: case ATTRIBUTE_FILL_COLOR:
        return (p->style_mask & STYLE_BITS[id]) ? 1 : 0;
    case ATTRIBUTE_PEN_COLOR:
        return text_class ? has_editable_text(p) : (p->style_mask & STYLE_BITS[id]) ? 1 : 0;
    case ATTRIBUTE_TIMER_RUNNING: return p->number_present && p->number_timer;
    case ATTRIBUTE_ANIMATED: case ATTRIBUTE_ANIMATION_SPEED: return p->animation_present;
    case ATTRIBUTE_SLIDER_RANGE: case ATTRIBUTE_SLIDER_CONSTRAINT: case ATTRIBUTE_SLIDER_TICKS:
        return p->slider_editable;
    case ATTRIBUTE_TOKEN_PROPERTIES: return p->token_present;
    case ATTRIBUTE_CONTAINER_RULES: return p->rules_present;
    case ATTRIBUTE_CONTAINER_GRID: return p->object_class == CLASS_CONTAINER;
    case ATTRIBUTE_FONT_FACE: case ATTRIBUTE_FONT_SIZE: case ATTRIBUTE_BOLD: case ATTRIBUTE_ITALIC:
    case ATTRIBUTE_UNDERLINE:
        if (text_class) return has_editable_text(p);
        return p->object_class == CLASS_MCQ && p->font_editable;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Merging one object's values.

// Font names compared without case, whatever the desktop's locale.
static int same_font_face(const char *a, const char *b) {
    // Two null names count as the same face, and a null name against a real one counts as
    // different.
    if (!a || !b) return a == b;
    return compare_c_locale_no_case(a, b) == 0;
}

// Colours are compared component by component within COLOR_TOLERANCE, so 0.5 and 0.501 match
// because the gap is under 0.00196. The negated test makes a NaN component count as a difference.
// Pen speeds use SPEED_TOLERANCE, but slider ranges compare exactly. Texts compare exactly except
// font faces, which ignore case. A type with no value, such as ATTRIBUTE_NONE, always matches.
static int same_value(const AttributeValue *a, const AttributeValue *b) {
    switch (a->type) {
    case ATTRIBUTE_INT: return a->int_value == b->int_value;
    case ATTRIBUTE_REAL: return fabs(a->real - b->real) <= SPEED_TOLERANCE;
    case ATTRIBUTE_TWO_REALS: return a->real == b->real && a->real2 == b->real2;
    case ATTRIBUTE_TWO_INTS: return a->ints[0] == b->ints[0] && a->ints[1] == b->ints[1];
    case ATTRIBUTE_COLOR:
        for (int i = 0; i < 4; ++i)
            if (!(fabs(a->color[i] - b->color[i]) < COLOR_TOLERANCE)) return 0;
        return 1;
    case ATTRIBUTE_TEXT:
        if (!a->text || !b->text) return a->text == b->text;
        return a->id == ATTRIBUTE_FONT_FACE ? same_font_face(a->text, b->text) : strcmp(a->text, b->text) == 0;
    default:
        return 1;
    }
}

// The slot takes the first value (state 5) and turns mixed (6) at the first
// different one. The candidate's text is handed over.
static void merge_value(AttributeValue *slot, AttributeValue *candidate) {
    // On the first merge the slot copies the whole candidate but keeps its own id and type. It
    // also takes over the candidate's text, which is nulled so the caller's release of
    // candidate.text cannot free the slot's copy. A state set by the candidate is kept, such as a
    // mixed text read by read_markup_attribute; without one the slot becomes single and
    // changeable.
    if (slot->state == 0) {
        char *text = candidate->text;
        candidate->text = nullptr;
        int id = slot->id, type = slot->type;
        *slot = *candidate;
        slot->id = id;
        slot->type = type;
        slot->text = text;
        slot->state = candidate->state ? candidate->state : ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE;
        return;
    }
    // Only a single slot can turn mixed, and once mixed it stays mixed. A candidate that is itself
    // mixed, such as a text whose characters differ, makes the slot mixed even when its first
    // character equals the slot's value.
    if ((slot->state & ATTRIBUTE_SINGLE) &&
        (candidate->state == (ATTRIBUTE_MIXED | ATTRIBUTE_CHANGEABLE) || !same_value(slot, candidate)))
        slot->state = ATTRIBUTE_MIXED | ATTRIBUTE_CHANGEABLE;
}

// Container rules and grid: changeable only while every container is empty.
static void merge_container_value(AttributeValue *slot, AttributeValue *candidate, int empty) {
    // On the first container the state set by merge_value is overridden: a container that is not
    // empty makes the slot single but not changeable. For example, an empty container with rules A
    // gives single and changeable; a full one with rules A after it leaves the slot single only.
    if (slot->state == 0) {
        merge_value(slot, candidate);
        slot->state = empty ? ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE : ATTRIBUTE_SINGLE;
        return;
    }
    // Values that already differ are not compared again, but a full
    // container still closes the slot: a change would pass it over.
    if (!(slot->state & ATTRIBUTE_MIXED) && !same_value(slot, candidate))
        slot->state = (slot->state & ATTRIBUTE_CHANGEABLE) | ATTRIBUTE_MIXED;
    if (!empty) slot->state &= ~ATTRIBUTE_CHANGEABLE;
}

static void set_color(AttributeValue *value, const double *color) {
    for (int i = 0; i < 4; ++i) value->color[i] = color[i];
}

// The markup is parsed into a local RichText and cleared again after the lookup. Markup that fails
// to parse counts as having no colour run, so the caller falls back to the pen colour.
static int markup_has_fore_color(const char *markup) {
    RichText rt;
    zero_block(sizeof rt, &rt);
    if (!parse_rich_text_markup(&rt, markup)) return 0;
    const int found = find_rich_text_run(&rt, RICH_TEXT_RUN_KEYS[RUN_KEY_FORE_COLOR]) != nullptr;
    clear_rich_text(&rt);
    return found;
}

// Ids start at 1 because slot 0 holds no value. Each candidate starts zeroed and carries the
// slot's id and type. A continue means this object adds nothing to that slot: it neither sets the
// slot nor makes it mixed. Any text a candidate holds is released after merging, unless the slot
// took it over.
int merge_selection_attributes(SelectionAttributes *table, const ObjectProperties *p) {
    if (!table || !p) return 0;
    const int text_class = is_text_class(p->object_class);
    for (int id = 1; id < ATTRIBUTE_SLOT_COUNT; ++id) {
        if (!attribute_applies_to_properties(p, id)) continue;
        AttributeValue *slot = &table->slots[id];
        AttributeValue candidate;
        zero_block(sizeof candidate, &candidate);
        candidate.id = id;
        candidate.type = slot->type;
        switch (id) {
        case ATTRIBUTE_POINT_SHAPE:
            // A point shape of 0 is read as shape 1 when it is the first value, and is skipped
            // once the slot has one. So shapes 0 then 3 give mixed (1 against 3), while shapes 3
            // then 0 leave the slot single at 3.
            if (slot->state && p->style.point_shape == 0) continue;
            candidate.int_value = p->style.point_shape < 1 ? 1 : p->style.point_shape;
            break;
        case ATTRIBUTE_PEN_SIZE:
            // A pen size of zero or less is never merged, so such an object cannot make the slot
            // mixed.
            if (p->style.pen_size <= 0) continue;
            candidate.int_value = p->style.pen_size;
            break;
        case ATTRIBUTE_PEN_COLOR:
            if (text_class) {
                // The text colour lives in the markup; unread markup adds nothing.
                if (!read_markup_attribute(p->text, id, &candidate)) continue;
                // Without any colour run the text is drawn in its pen colour.
                if (!markup_has_fore_color(p->text)) set_color(&candidate, p->style.pen_color);
            } else {
                set_color(&candidate, p->style.pen_color);
            }
            break;
        case ATTRIBUTE_FILLED: candidate.int_value = p->style.filled; break;
        case ATTRIBUTE_FILL_COLOR: set_color(&candidate, p->style.fill_color); break;
        // The slot holds whether the timer runs, which is the inverse of the frozen flag in the
        // record.
        case ATTRIBUTE_TIMER_RUNNING: candidate.int_value = p->timer_frozen ? 0 : 1; break;
        case ATTRIBUTE_ANIMATED: candidate.int_value = p->animated; break;
        case ATTRIBUTE_ANIMATION_SPEED: candidate.real = p->animation_speed; break;
        case ATTRIBUTE_SLIDER_RANGE:
            candidate.real = p->slider_minimum;
            candidate.real2 = p->slider_maximum;
            break;
        case ATTRIBUTE_SLIDER_CONSTRAINT: candidate.int_value = p->slider_constraint; break;
        case ATTRIBUTE_SLIDER_TICKS: candidate.int_value = p->slider_tick_count; break;
        case ATTRIBUTE_TOKEN_PROPERTIES:
            // Tokens that are not free add nothing to the slot.
            if (!p->token_free) continue;
            candidate.text = p->token_properties ? duplicate_text(p->token_properties) : nullptr;
            break;
        case ATTRIBUTE_CONTAINER_RULES:
        case ATTRIBUTE_CONTAINER_GRID:
            // Rules and grid go through merge_container_value so that an object's emptiness can
            // close the slot. The continue skips the common merge below, and the release here
            // frees the text only when the slot did not take it over.
            if (id == ATTRIBUTE_CONTAINER_RULES) {
                candidate.text = p->container_properties ? duplicate_text(p->container_properties) : nullptr;
            } else {
                candidate.ints[0] = p->grid_columns;
                candidate.ints[1] = p->grid_rows;
            }
            merge_container_value(slot, &candidate, p->container_empty);
            release_block(candidate.text);
            continue;
        // A text class reads the font from its markup, which may already mark the candidate as
        // mixed. A question with a missing or empty face shows "Arial".
        default:   // fonts
            if (text_class) {
                if (!read_markup_attribute(p->text, id, &candidate)) continue;
            } else if (id == ATTRIBUTE_FONT_FACE) {
                candidate.text = duplicate_text(p->font_face && *p->font_face ? p->font_face : "Arial");
            } else if (id == ATTRIBUTE_FONT_SIZE) {
                candidate.int_value = p->font_size;
            } else {
                candidate.int_value = id == ATTRIBUTE_BOLD     ? style_has_bold(p->font_style)
                                      : id == ATTRIBUTE_ITALIC ? style_has_italic(p->font_style)
                                                               : style_has_underline(p->font_style);
            }
            break;
        }
        // merge_value nulls candidate.text when the slot keeps it, so this release frees only a
        // copy that was not taken.
        merge_value(slot, &candidate);
        release_block(candidate.text);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Refilling and reading.

int refill_selection_attributes(SelectionAttributes *table, int style_groups, int container_groups) {
    if (!table) return 0;
    clear_selection_attributes(table);
    Figure *figure = table->figure;
    if (!figure) return 0;
    select_objects_by_filter(figure, filter_selected_visible);
    if (figure->selection.count == 0) return 0;
    int mask = PROPERTY_GENERAL;
    if (style_groups)
        mask |= PROPERTY_STYLE | PROPERTY_TEXT | PROPERTY_ANIMATION | PROPERTY_NUMBER | PROPERTY_SLIDER |
                PROPERTY_QUESTION_FONT;
    if (container_groups) mask |= PROPERTY_TOKEN | PROPERTY_CONTAINER_RULES | PROPERTY_CONTAINER_GRID;
    ObjectProperties record;
    zero_block(sizeof record, &record);
    for (int i = 0; i < figure->selection.count; ++i) {
        record.request_mask = mask;
        if (get_object_properties(figure, figure->selection.objects[i], &record)) {
            reown_object_properties_strings(&record);
            merge_selection_attributes(table, &record);
        }
        free_object_properties_strings(&record);
    }
    return 1;
}

// The caller picks the slot through value->id and receives its type, state and value. Slot 0,
// whose type is ATTRIBUTE_NONE, returns 0. A text slot hands back a fresh copy that the caller
// then owns. If that copy fails, 0 is returned after the type and state have already been written.
int get_selection_attribute(AttributeValue *value, SelectionAttributes *table) {
    if (!value || !table || value->id < 0 || value->id >= ATTRIBUTE_SLOT_COUNT) return 0;
    const AttributeValue *slot = &table->slots[value->id];
    if (slot->type == ATTRIBUTE_NONE) return 0;
    value->type = slot->type;
    value->state = slot->state;
    switch (slot->type) {
    case ATTRIBUTE_INT: value->int_value = slot->int_value; break;
    case ATTRIBUTE_REAL: value->real = slot->real; break;
    case ATTRIBUTE_TWO_REALS:
        value->real = slot->real;
        value->real2 = slot->real2;
        break;
    case ATTRIBUTE_TWO_INTS:
        value->ints[0] = slot->ints[0];
        value->ints[1] = slot->ints[1];
        break;
    case ATTRIBUTE_COLOR: set_color(value, slot->color); break;
    case ATTRIBUTE_TEXT:
        value->text = slot->text ? duplicate_text(slot->text) : nullptr;
        if (slot->text && !value->text) return 0;
        break;
    default: break;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Applying.

// A colour component in 0..1; not a number gives 0.
static double clamp_unit(double x) { return x >= 0 ? (x <= 1 ? x : 1) : 0; }

// The copy is made before the held text is released, so a failed copy returns 0 and leaves the old
// text in place. A null text clears the held one.
static int replace_text(char **held, const char *text) {
    char *copy = text ? duplicate_text(text) : nullptr;
    if (text && !copy) return 0;
    release_block(*held);
    *held = copy;
    return 1;
}

// Both colours are clamped first, for example (1.2, -0.1, 0.5, 1) becomes (1, 0, 0.5, 1). With
// ints[COLOR_KEEP_RGB] set, the object keeps its own RGB and takes only the fourth component: a
// value (1, 0, 0, 0.5) over a pen (0, 0, 1, 1) gives (0, 0, 1, 0.5). Unknown ids return 0 and
// change nothing.
int store_attribute_in_properties(const AttributeValue *value, ObjectProperties *p) {
    if (!value || !p) return 0;
    const int text_class = is_text_class(p->object_class);
    double color[4];
    for (int i = 0; i < 4; ++i) color[i] = clamp_unit(value->color[i]);
    switch (value->id) {
    case ATTRIBUTE_POINT_SHAPE: p->style.point_shape = value->int_value; return 1;
    case ATTRIBUTE_PEN_SIZE: p->style.pen_size = value->int_value; return 1;
    case ATTRIBUTE_PEN_COLOR: {
        if (value->ints[COLOR_KEEP_RGB])
            for (int i = 0; i < 3; ++i) color[i] = clamp_unit(p->style.pen_color[i]);
        // The markup first: a text whose characters keep their colour has
        // not taken the attribute, and its record stays as it was.
        if (text_class && p->text) {
            // The copy passed to the markup carries the clamped colour, which holds the object's
            // own RGB when that was kept, along with the keep flag itself.
            AttributeValue clamped = *value;
            set_color(&clamped, color);
            if (!store_markup_attribute(&p->text, &clamped)) return 0;
        }
        for (int i = 0; i < 4; ++i) p->style.pen_color[i] = color[i];
        return 1;
    }
    case ATTRIBUTE_FILLED: p->style.filled = value->int_value ? 1 : 0; return 1;
    case ATTRIBUTE_FILL_COLOR:
        if (value->ints[COLOR_KEEP_RGB])
            for (int i = 0; i < 3; ++i) color[i] = clamp_unit(p->style.fill_color[i]);
        for (int i = 0; i < 4; ++i) p->style.fill_color[i] = color[i];
        return 1;
    case ATTRIBUTE_TIMER_RUNNING: p->timer_frozen = value->int_value ? 0 : 1; return 1;
    case ATTRIBUTE_ANIMATED: p->animated = value->int_value ? 1 : 0; return 1;
    case ATTRIBUTE_ANIMATION_SPEED: p->animation_speed = value->real; return 1;
    case ATTRIBUTE_SLIDER_RANGE:
        // Each slider bound has its own keep flag, so one bound can change while the other stays
        // as it was.
        if (!value->ints[SLIDER_RANGE_KEEP_MINIMUM]) p->slider_minimum = value->real;
        if (!value->ints[SLIDER_RANGE_KEEP_MAXIMUM]) p->slider_maximum = value->real2;
        return 1;
    case ATTRIBUTE_SLIDER_CONSTRAINT: p->slider_constraint = value->int_value; return 1;
    case ATTRIBUTE_SLIDER_TICKS: p->slider_tick_count = value->int_value; return 1;
    case ATTRIBUTE_TOKEN_PROPERTIES: return replace_text(&p->token_properties, value->text);
    case ATTRIBUTE_CONTAINER_RULES: return replace_text(&p->container_properties, value->text);
    case ATTRIBUTE_CONTAINER_GRID:
        p->grid_columns = value->ints[0];
        p->grid_rows = value->ints[1];
        return 1;
    case ATTRIBUTE_FONT_FACE: case ATTRIBUTE_FONT_SIZE: case ATTRIBUTE_BOLD: case ATTRIBUTE_ITALIC:
    case ATTRIBUTE_UNDERLINE: {
        // A text-class object without text accepts the value and changes nothing.
        if (text_class) return p->text ? store_markup_attribute(&p->text, value) : 1;
        if (value->id == ATTRIBUTE_FONT_FACE) return replace_text(&p->font_face, value->text);
        if (value->id == ATTRIBUTE_FONT_SIZE) {
            p->font_size = value->int_value;
            return 1;
        }
        // The three flags are rebuilt from the old style, and the one being set is replaced. This
        // relies on BOLD, ITALIC and UNDERLINE being consecutive ids in that order. For example,
        // "bold|underline" with italic set on becomes "bold|italic|underline".
        int flags[3] = {style_has_bold(p->font_style), style_has_italic(p->font_style),
                        style_has_underline(p->font_style)};
        flags[value->id - ATTRIBUTE_BOLD] = value->int_value ? 1 : 0;
        static const char *const WORDS[3] = {"bold", "italic", "underline"};
        char *style = nullptr;
        for (int i = 0; i < 3; ++i)
            if (flags[i] && !append_style_word(&style, WORDS[i])) {
                // If an append fails, the partly built style is dropped and the old style stays in
                // the record.
                release_block(style);
                return 0;
            }
        release_block(p->font_style);
        p->font_style = style;
        return 1;
    }
    default:
        return 0;
    }
}

// This is the same as the counted form, without reporting how many objects failed.
int apply_selection_attribute(SelectionAttributes *table, const AttributeValue *value) {
    return apply_selection_attribute_counted(table, value, nullptr);
}

// *out_failed counts the objects whose read, store or write failed. An object the attribute does
// not apply to makes the result 0 but is not counted. A failed selection refill reports 1, and an
// empty selection returns 0 with nothing counted. Properties are read with the attribute's
// sections plus the general one. The general section is never written back, and neither are
// animation or slider sections of objects that lack them. For the pen colour, the text section is
// written only for text objects, whose colour lives in their markup.
int apply_selection_attribute_counted(SelectionAttributes *table, const AttributeValue *value, int *out_failed) {
    if (out_failed) *out_failed = 0;
    if (!table || !value || value->id < 0 || value->id >= ATTRIBUTE_SLOT_COUNT || !table->figure) return 0;
    Figure *figure = table->figure;
    // Other entries refill the selection set (objects at a pixel for a
    // context menu): the panel's value is for the selection.
    if (!select_objects_by_filter(figure, filter_selected_visible)) {
        if (out_failed) *out_failed = 1;
        return 0;
    }
    if (figure->selection.count == 0) return 0;
    const int mask = get_attribute_property_mask(value->id) | PROPERTY_GENERAL;
    int result = 1;
    ObjectProperties record;
    zero_block(sizeof record, &record);
    for (int i = 0; i < figure->selection.count; ++i) {
        FigureObject *object = figure->selection.objects[i];
        record.request_mask = mask;
        if (!get_object_properties(figure, object, &record)) {
            result = 0;
            if (out_failed) ++*out_failed;
            free_object_properties_strings(&record);
            continue;
        }
        reown_object_properties_strings(&record);
        if (!attribute_applies_to_properties(&record, value->id)) {
            result = 0;
        } else if (!store_attribute_in_properties(value, &record)) {
            result = 0;
            if (out_failed) ++*out_failed;
        } else {
            int write_mask = mask & ~PROPERTY_GENERAL;
            if (!record.animation_present) write_mask &= ~PROPERTY_ANIMATION;
            if (!record.slider_editable) write_mask &= ~PROPERTY_SLIDER;
            if (value->id == ATTRIBUTE_PEN_COLOR && !is_text_class(record.object_class)) write_mask &= ~PROPERTY_TEXT;
            record.request_mask = write_mask;
            if (!set_object_properties(figure, &record, object)) {
                result = 0;
                if (out_failed) ++*out_failed;
            } else if ((write_mask & PROPERTY_TEXT) && is_text_zone_object(object)) {
                // A new font, size or emphasis makes the zone's lines
                // longer or shorter: they wrap again at its width.
                rewrap_text_zone(figure, object);
            }
        }
        free_object_properties_strings(&record);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Colour and font of texts, in their markup.

// The run key of each text attribute; flags are added through add_flag.
struct MarkupAttribute {
    // The attribute id this row serves.
    int id;
    // Face and size share the font run key, so both read and write the same run.
    int key;   // RichTextRunKey
    // This is null for the colour and font rows; only the flag branch of rewrite_markup_runs calls
    // it.
    TextRun *(*add_flag)(RichText *rt, int start, int length, int on);
};

static const MarkupAttribute MARKUP_ATTRIBUTES[] = {
    {ATTRIBUTE_PEN_COLOR, RUN_KEY_FORE_COLOR, nullptr},
    {ATTRIBUTE_FONT_FACE, RUN_KEY_FONT, nullptr},
    {ATTRIBUTE_FONT_SIZE, RUN_KEY_FONT, nullptr},
    {ATTRIBUTE_BOLD, RUN_KEY_BOLD, add_rich_text_bold_run},
    {ATTRIBUTE_ITALIC, RUN_KEY_ITALIC, add_rich_text_italic_run},
    {ATTRIBUTE_UNDERLINE, RUN_KEY_UNDERLINE, add_rich_text_underline_run},
};

// Ids without a row, such as the slider ids, make read_markup_attribute and store_markup_attribute
// return 0.
static const MarkupAttribute *find_markup_attribute(int id) {
    for (const MarkupAttribute &row : MARKUP_ATTRIBUTES)
        if (row.id == id) return &row;
    return nullptr;
}

// Characters without a colour run are drawn opaque black.
static const int DEFAULT_TEXT_RGBA[4] = {0, 0, 0, 255};

// One character's value of a text attribute; known is 0 where no font run
// covers the character.
struct CharacterValue {
    // Colour and flags are always known. A font is known only where a font run covers the
    // character and reads.
    int known;
    int rgba[4];
    int on;
    const char *face;   // borrowed from the run
    // The font size read from the run, truncated to a whole number.
    int size;
};

// The first run of the chain over the character decides, as the innermost
// tag does when drawn. An empty text keeps the runs at 0 that the markup
// writes for it.
static const TextRun *covering_run(const RichText *rt, int key, int position, int chars) {
    // A run with a length of 0 covers nothing in a non-empty text. For example, a run that starts
    // at 2 with length 3 covers positions 2, 3 and 4.
    for (const TextRun *run = rt->runs; run; run = run->next) {
        if (strcmp(run->key, RICH_TEXT_RUN_KEYS[key]) != 0) continue;
        if (chars == 0 ? run->start == 0 : run->start <= position && position - run->start < run->length)
            return run;
    }
    return nullptr;
}

// A character with no colour run, or with one that does not read, takes DEFAULT_TEXT_RGBA. A flag
// is on whenever any run of its key covers the character.
static void read_character_value(const RichText *rt, int key, int position, int chars, CharacterValue *out) {
    zero_block(sizeof *out, out);
    const TextRun *run = covering_run(rt, key, position, chars);
    out->known = 1;
    if (key == RUN_KEY_FORE_COLOR) {
        if (!run || !read_color_run(run, out->rgba))
            for (int i = 0; i < 4; ++i) out->rgba[i] = DEFAULT_TEXT_RGBA[i];
    } else if (key == RUN_KEY_FONT) {
        double size = 0;
        out->known = run && read_font_run(run, &size, &out->face) ? 1 : 0;
        out->size = (int)size;   // the markup carries whole sizes
    } else {
        // The markup writes every flag run as on.
        out->on = run ? 1 : 0;
    }
}

// Colours are compared here as exact bytes, so the tolerance used between objects does not apply
// within one text.
static int same_character_value(int id, const CharacterValue *a, const CharacterValue *b) {
    switch (id) {
    case ATTRIBUTE_PEN_COLOR: return memcmp(a->rgba, b->rgba, sizeof a->rgba) == 0;
    case ATTRIBUTE_FONT_FACE: return same_font_face(a->face, b->face);
    case ATTRIBUTE_FONT_SIZE: return a->size == b->size;
    default: return a->on == b->on;
    }
}

// Every character is read, or one position for an empty text, and the scan stops at the first
// difference. Characters not covered by a font run are skipped, so a text with no font run at all
// returns 0 and the caller adds nothing for it. When the characters differ, face, size and flags
// report the first character's value with the mixed state. Colour bytes become fractions, for
// example 128 becomes 0.50196.
int read_markup_attribute(const char *markup, int id, AttributeValue *out) {
    const MarkupAttribute *row = find_markup_attribute(id);
    if (!row || !out) return 0;
    RichText rt;
    zero_block(sizeof rt, &rt);
    if (!parse_rich_text_markup(&rt, markup)) return 0;
    const int chars = count_utf8_chars(rt.text);
    CharacterValue first, character;
    zero_block(sizeof first, &first);
    int found = 0, mixed = 0;
    // An empty text still gets one pass, at position 0, so the runs that cover it are read.
    for (int position = 0; position < (chars > 0 ? chars : 1) && !mixed; ++position) {
        read_character_value(&rt, row->key, position, chars, &character);
        if (!character.known) continue;
        if (!found) first = character;
        else if (!same_character_value(id, &first, &character)) mixed = 1;
        found = 1;
    }
    int result = found;
    if (found) {
        if (id == ATTRIBUTE_FONT_FACE) {
            // If the face copy fails, the function returns 0 without setting a state, and the
            // parsed text is still cleared.
            char *face = duplicate_text(first.face);
            if (face) out->text = face;
            else result = 0;
        } else if (id == ATTRIBUTE_PEN_COLOR) {
            const int *rgba = mixed ? DEFAULT_TEXT_RGBA : first.rgba;
            for (int i = 0; i < 3; ++i) out->color[i] = rgba[i] / 255.0;
            // Differing colours show black, but at the first character's
            // opacity, as differing objects show the first one's: an opaque
            // default would be what the panel's picker offers, and gives, to
            // a text that is not.
            out->color[3] = first.rgba[3] / 255.0;
        } else {
            out->int_value = id == ATTRIBUTE_FONT_SIZE ? first.size : first.on;
        }
        if (result) out->state = ATTRIBUTE_CHANGEABLE | (mixed ? ATTRIBUTE_MIXED : ATTRIBUTE_SINGLE);
    }
    clear_rich_text(&rt);
    return result;
}

// The value over the whole of rt; 0 when it cannot be carried or memory runs
// out (rt is then thrown away).
static int rewrite_markup_runs(RichText *rt, const MarkupAttribute *row, const AttributeValue *value) {
    // Colour components become bytes by truncation, so 0.5 becomes 127. When the RGB is kept but
    // no colour run exists, a new run is added over the whole text. Called from
    // store_attribute_in_properties, that run carries the object's pen RGB with the new opacity.
    // An empty or null face, or a size below 1, returns 0. A flag that is set off removes its
    // runs, and an empty text gets no flag run.
    const int chars = count_utf8_chars(rt->text);
    const char *key = RICH_TEXT_RUN_KEYS[row->key];
    switch (row->id) {
    case ATTRIBUTE_PEN_COLOR: {
        int rgba[4];
        for (int i = 0; i < 4; ++i) rgba[i] = (int)(clamp_unit(value->color[i]) * 255);
        if (value->ints[COLOR_KEEP_RGB] && find_rich_text_run(rt, key)) {
            // Only the opacity: every colour run keeps its colour.
            for (TextRun *run = rt->runs; run; run = run->next)
                if (strcmp(run->key, key) == 0 && !change_color_run_alpha(run, rgba[3])) return 0;
            return 1;
        }
        remove_runs_by_key(&rt->runs, key);
        return add_rich_text_fore_color_run(rt, 0, chars, rgba) ? 1 : 0;
    }
    case ATTRIBUTE_FONT_FACE:
        return value->text && *value->text ? set_rich_text_font_face(rt, value->text) : 0;
    case ATTRIBUTE_FONT_SIZE:
        return value->int_value >= 1 ? set_rich_text_font_size(rt, value->int_value) : 0;
    default:
        remove_runs_by_key(&rt->runs, key);
        if (!value->int_value || chars == 0) return 1;
        return row->add_flag(rt, 0, chars, 1) ? 1 : 0;
    }
}

// The markup is parsed, rewritten and written out again into a new string. Any failure returns 0
// and leaves *markup exactly as it was. Only on success is the old string released and replaced.
int store_markup_attribute(char **markup, const AttributeValue *value) {
    const MarkupAttribute *row = value ? find_markup_attribute(value->id) : nullptr;
    if (!markup || !row) return 0;
    RichText rt;
    zero_block(sizeof rt, &rt);
    if (!parse_rich_text_markup(&rt, *markup)) return 0;
    char *written = nullptr;
    int ok = rewrite_markup_runs(&rt, row, value) && write_rich_text_markup(&rt, &written);
    // An empty text without runs writes nothing; the object keeps a text.
    if (ok && !written) ok = (written = duplicate_text("")) != nullptr;
    clear_rich_text(&rt);
    if (!ok) return 0;
    release_block(*markup);
    *markup = written;
    return 1;
}

// ---------------------------------------------------------------------------
// Font style words of multiple-choice questions.

int style_has_bold(const char *style) { return style && strstr(style, "bold") ? 1 : 0; }
// A null style has no emphasis. The words are found as substrings of the "|"-joined style.
int style_has_italic(const char *style) { return style && strstr(style, "italic") ? 1 : 0; }
int style_has_underline(const char *style) { return style && strstr(style, "underline") ? 1 : 0; }

// A "|" goes in only after a non-empty style. For example, a null style with "bold" gives "bold",
// and adding "italic" then gives "bold|italic". On failure 0 is returned, and the caller releases
// whatever was built.
int append_style_word(char **style, const char *word) {
    if (!style || !word) return 0;
    if (*style && **style && !append_string("|", style)) return 0;
    return append_string(word, style);
}
