// Object classes and styles: the kind-to-class table, the stored and exchanged
// style records, default styles, the display flags read for drawing, style
// passing from polygons to edges and groups to members, and the animation
// settings kept in an object's runtime state.
#include "core/model/object_styles.h"

#include "core/objects/traces.h"
#include "core/model/animation.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/kind_rows.h"
#include "core/objects/glued_texts.h"
#include "core/model/object_state.h"
#include "core/base/tool_records.h"
#include "core/model/tool_state_queries.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/object_accessors.h"
#include "core/objects/text_payloads.h"

#include <stdlib.h>
#include <string.h>

// ---------------------------------------------------------------------------
// Colours and the two style forms.

static const double kBlack[4] = {0, 0, 0, 1};
// Colours are RGBA, with each component from 0 to 1 and alpha at index 3, the slot that set_rgba
// overwrites; kBlack above is the pen and fill of init_stored_style and of the base default style.
static const double kWhite[4] = {1, 1, 1, 1};
static const double kRed[4] = {1, 0, 0, 1};
static const double kOrange[4] = {1, 0.5, 0, 1};
static const double kGreen[4] = {0, 0.66, 0, 1};
static const double kLightGreen[4] = {0, 0.78, 0, 1};
static const double kDarkBlue[4] = {0, 0, 0.86, 1};
static const double kBlue[4] = {0, 0, 1, 1};
static const double kLavender[4] = {0.5, 0.5, 1, 1};
static const double kGrey[4] = {0.55, 0.55, 0.55, 1};
static const double kLightGrey[4] = {0.96, 0.96, 0.96, 1};
static const double kPaleYellow[4] = {1, 1, 0.5, 1};

// Copies all four components; with either pointer null it returns 0 and writes nothing, so the
// destination keeps what it held.
int copy_rgba(const double *source, double *destination) {
    if (!source || !destination) return 0;
    for (int i = 0; i < 4; ++i) destination[i] = source[i];
    return 1;
}

// A colour with its own alpha.
static void set_rgba(double *destination, const double *colour, double alpha) {
    // For example, kLightGrey with alpha 0.5 gives {0.96, 0.96, 0.96, 0.5}; the colour's own alpha
    // is always replaced.
    copy_rgba(colour, destination);
    destination[3] = alpha;
}

// The stored record keeps pen_size as a double and the exchanged form as an int, so the cast
// truncates (2.7 becomes 2); display_flags, fade_opacity and effect_phase are not touched here, so
// callers clear them beforehand.
int unpack_object_style(const StoredStyle *stored, StyleAttributes *style) {
    if (!stored || !style) return 0;
    style->point_shape = stored->point_shape;
    copy_rgba(stored->pen_color, style->pen_color);
    style->pen_size = (int)stored->pen_size;
    style->filled = stored->filled;
    copy_rgba(stored->fill_color, style->fill_color);
    style->alpha_variant = stored->alpha_variant;
    return 1;
}

// The reverse of unpack_object_style: display_flags and the fade and effect values have no place
// in the stored record and are dropped, so a round trip keeps only the stored fields.
int pack_object_style(const StyleAttributes *style, StoredStyle *stored) {
    if (!style || !stored) return 0;
    stored->point_shape = style->point_shape;
    copy_rgba(style->pen_color, stored->pen_color);
    stored->pen_size = (double)style->pen_size;
    stored->filled = style->filled;
    copy_rgba(style->fill_color, stored->fill_color);
    stored->alpha_variant = style->alpha_variant;
    return 1;
}

// zero_block first, so every field not named below, filled and alpha_variant among them, starts at
// 0; then point shape 1, black pen and fill, pen size 1.
int init_stored_style(StoredStyle *stored) {
    if (!stored) return 0;
    zero_block(sizeof *stored, stored);
    stored->point_shape = 1;
    copy_rgba(kBlack, stored->pen_color);
    stored->pen_size = 1.0;
    copy_rgba(kBlack, stored->fill_color);
    return 1;
}

// The object's stored style, or the default one when it stores none.
static int read_object_stored_style(const FigureObject *object, StoredStyle *out) {
    // The copy is by value: edits to out reach the object only through write_object_stored_style.
    if (!object || !out) return 0;
    if (object->style) {
        *out = *object->style;
        return 1;
    }
    return init_stored_style(out);
}

// Copies the record into the object, allocating its own on first use; 0 (the
// object refuses) only when that allocation fails.
static int write_object_stored_style(const StoredStyle *style, FigureObject *object) {
    // An object with no record gets a cleared one; once it exists it is reused and overwritten
    // whole on each write.
    if (!style || !object) return 0;
    if (!object->style) {
        object->style = static_cast<StoredStyle *>(allocate_cleared(sizeof(StoredStyle)));
        if (!object->style) return 0;
    }
    *object->style = *style;
    return 1;
}

// The stored style in exchanged form, fields from display_flags on cleared.
static int read_style_attributes(const FigureObject *object, StyleAttributes *out) {
    // Clearing first means display_flags, fade_opacity and effect_phase come back 0, so
    // get_object_style fills them in; on a failed read the output also stays cleared.
    zero_block(sizeof *out, out);
    StoredStyle stored;
    if (!read_object_stored_style(object, &stored)) return 0;
    return unpack_object_style(&stored, out);
}

// ---------------------------------------------------------------------------
// Classes.

int compare_kind_class_rows(const void *a, const void *b) {
    // Has the shape of a qsort comparator: negative, zero or positive, ordering rows by ascending
    // kind.
    if (!a || !b) return 1;
    int ka = static_cast<const KindClassRow *>(a)->kind;
    int kb = static_cast<const KindClassRow *>(b)->kind;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// A kind with no row gets class 0; get_style_family turns that into STYLE_FAMILY_NONE, and
// apply_default_style then skips the class default callback.
int get_kind_class(int kind) {
    const KindRow *row = get_kind_row(kind);
    return row ? row->traits.object_class : 0;
}

// The families of the default styles, derived from the class.
enum StyleFamily {
    // STYLE_FAMILY_NONE is 0 and falls to the default branch of apply_family_defaults, so such
    // objects keep the plain black base style.
    STYLE_FAMILY_NONE, STYLE_FAMILY_POINT, STYLE_FAMILY_VECTOR, STYLE_FAMILY_EDGE, STYLE_FAMILY_LINE, STYLE_FAMILY_POLYGON,
    STYLE_FAMILY_SECTOR, STYLE_FAMILY_ARC, STYLE_FAMILY_CIRCLE, STYLE_FAMILY_LOCUS, STYLE_FAMILY_CONIC, STYLE_FAMILY_BUTTON,
    STYLE_FAMILY_TEXT, STYLE_FAMILY_IMAGE, STYLE_FAMILY_TRACE, STYLE_FAMILY_GROUP, STYLE_FAMILY_FACET, STYLE_FAMILY_MODEL3,
    STYLE_FAMILY_SOLID, STYLE_FAMILY_ANGLEMARK, STYLE_FAMILY_CONTAINER, STYLE_FAMILY_CALCULATOR, STYLE_FAMILY_SLIDER, STYLE_FAMILY_MCQ,
    STYLE_FAMILY_POLYHEDRON, STYLE_FAMILY_NET
};

// Maps a kind to a family through its class. Classes that are not listed (0, 36 to 38, 63, 64, 80,
// and those above 81) give STYLE_FAMILY_NONE.
static int get_style_family(int kind) {
    // Macro-instance texts have no class but are texts all the same.
    if (kind == KIND_MACRO_INSTANCE_TEXT) return STYLE_FAMILY_TEXT;
    int c = get_kind_class(kind);
    if (c >= 1 && c <= 9) return STYLE_FAMILY_POINT;
    // The order of tests decides where ranges overlap: class 15 is caught here before the 10 to 16
    // range and becomes an edge. Classes 23 and 25 are caught before the 20 to 24 range, so 23 is
    // an arc and not a circle.
    if (c == 15) return STYLE_FAMILY_EDGE;
    if (c >= 10 && c <= 16) return STYLE_FAMILY_LINE;
    if (c >= 17 && c <= 19) return STYLE_FAMILY_VECTOR;
    if (c == 23 || c == 25) return STYLE_FAMILY_ARC;
    if (c >= 20 && c <= 24) return STYLE_FAMILY_CIRCLE;
    if (c >= 26 && c <= 28) return STYLE_FAMILY_POLYGON;
    if (c == 29 || c == 30) return STYLE_FAMILY_LOCUS;
    if (c >= 31 && c <= 35) return STYLE_FAMILY_CONIC;
    if (c >= 39 && c <= 41) return STYLE_FAMILY_TEXT;
    if (c == 42 || c == 43) return STYLE_FAMILY_BUTTON;
    if (c == 44) return STYLE_FAMILY_SLIDER;
    if (c >= 45 && c <= 50) return STYLE_FAMILY_POLYHEDRON;
    if (c >= 51 && c <= 56) return STYLE_FAMILY_SOLID;
    if (c == 57) return STYLE_FAMILY_GROUP;
    if (c == 58 || c == 59) return STYLE_FAMILY_NET;
    if (c >= 60 && c <= 62) return STYLE_FAMILY_FACET;
    if (c >= 65 && c <= 67) return STYLE_FAMILY_IMAGE;
    if (c == 68 || c == 69) return STYLE_FAMILY_TRACE;
    if (c == 70 || c == 71) return STYLE_FAMILY_ANGLEMARK;
    if (c >= 72 && c <= 74) return STYLE_FAMILY_SECTOR;
    if (c >= 75 && c <= 77) return STYLE_FAMILY_MODEL3;
    if (c == 78) return STYLE_FAMILY_CONTAINER;
    if (c == 79) return STYLE_FAMILY_CALCULATOR;
    if (c == 81) return STYLE_FAMILY_MCQ;
    return STYLE_FAMILY_NONE;
}

// Only parents[0] counts as the owner for styling; a null object, a zero count or a null parents
// array gives null.
static FigureObject *first_parent(const FigureObject *object) {
    return object && object->parent_count > 0 && object->parents ? object->parents[0] : nullptr;
}

// ---------------------------------------------------------------------------
// Style masks.

static int get_plain_kind_style_mask(int kind) {
    // A kind with no row gets a mask of 0, meaning no style attribute is offered for editing.
    const KindRow *row = get_kind_row(kind);
    return row ? row->traits.style_mask : 0;
}

int get_kind_style_mask(FigureObject *object) {
    if (!object) return 0;
    int kind = object->kind;
    // A trace offers its template's mask and adds alpha_variant whenever the pen or fill colour is
    // editable; a template that is itself a trace is resolved by the recursion, and a trace with
    // no template gets 0.
    if (kind == KIND_MACRO_INSTANCE_TRACE || kind == KIND_TRACE || kind == KIND_TRACE_BUILT) {
        FigureObject *model = get_trace_template(object);
        if (!model) return 0;
        int mask = get_kind_style_mask(model);
        if (mask & (STYLE_PEN_COLOR | STYLE_FILL_COLOR)) mask |= STYLE_ALPHA_VARIANT;
        return mask;
    }
    if (kind == KIND_GROUP) {
        // A group always offers pen size and pen colour, and offers filled and fill colour only
        // where at least one leaf member's mask carries them; other member bits are ignored. When
        // the leaf list cannot be had, the mask stays pen-only.
        int mask = STYLE_PEN_SIZE | STYLE_PEN_COLOR;
        FigureObject **members = nullptr;
        int count = 0;
        if (get_group_leaf_objects(object, &members, &count, nullptr)) {
            for (int i = 0; i < count; ++i)
                mask |= get_kind_style_mask(members[i]) & (STYLE_FILLED | STYLE_FILL_COLOR);
            // The leaf array is allocated by get_group_leaf_objects and freed here once its masks
            // are merged.
            release_block(members);
        }
        return mask;
    }
    return get_plain_kind_style_mask(kind);
}

int get_object_style_mask(FigureObject *object, Figure *figure, int *out_mask) {
    if (out_mask) *out_mask = 0;
    if (!object || !figure || !out_mask) return 0;
    // An edit-locked object under an active edit lock returns 1 with a mask of 0: the call
    // succeeds, but nothing is editable. A null out_mask gives 0, and so do null object or figure
    // after out_mask is cleared.
    if (is_object_edit_locked(figure, object) && figure->modes.edit_lock_active) return 1;
    *out_mask = get_kind_style_mask(object);
    return 1;
}

// ---------------------------------------------------------------------------
// Default style.

static void apply_family_defaults(StyleAttributes *s, int kind) {
    // Each family overrides only the fields it names, on top of the base set by
    // apply_default_style (shape 1, black pen, size 1, unfilled). For example, a polygon ends with
    // an orange pen, a light grey fill at alpha 0.5, and filled on.
    switch (get_style_family(kind)) {
    case STYLE_FAMILY_POINT:
        s->point_shape = 7;
        copy_rgba(kRed, s->pen_color);
        break;
    case STYLE_FAMILY_VECTOR:
        copy_rgba(kLightGreen, s->pen_color);
        break;
    case STYLE_FAMILY_EDGE:
        copy_rgba(kOrange, s->pen_color);
        break;
    case STYLE_FAMILY_LINE:
        copy_rgba(kGreen, s->pen_color);
        break;
    case STYLE_FAMILY_POLYGON:
        copy_rgba(kOrange, s->pen_color);
        set_rgba(s->fill_color, kLightGrey, 0.5);
        s->filled = 1;
        break;
    case STYLE_FAMILY_SECTOR:
        copy_rgba(kOrange, s->pen_color);
        set_rgba(s->fill_color, kPaleYellow, 0.5);
        s->filled = 1;
        break;
    case STYLE_FAMILY_ARC:
        copy_rgba(kLavender, s->pen_color);
        break;
    case STYLE_FAMILY_CIRCLE:
        copy_rgba(kDarkBlue, s->pen_color);
        set_rgba(s->fill_color, kLightGrey, 0.5);
        s->filled = 1;
        break;
    case STYLE_FAMILY_LOCUS:
        copy_rgba(kRed, s->pen_color);
        break;
    case STYLE_FAMILY_CONIC:
        copy_rgba(kBlue, s->pen_color);
        break;
    case STYLE_FAMILY_BUTTON:
        copy_rgba(kLightGrey, s->fill_color);
        s->filled = 1;
        break;
    case STYLE_FAMILY_TEXT:
        set_rgba(s->fill_color, kWhite, 0.5);
        // A free text zone keeps the white fill but makes it opaque and filled; other texts keep a
        // half-transparent white fill, unfilled.
        if (kind == KIND_TEXT_FREE_TEXT_ZONE) {
            s->fill_color[3] = 1;
            s->filled = 1;
        }
        break;
    case STYLE_FAMILY_IMAGE:
        copy_rgba(kGrey, s->pen_color);
        copy_rgba(kLightGrey, s->fill_color);
        break;
    case STYLE_FAMILY_TRACE:
        s->point_shape = 7;
        copy_rgba(kBlue, s->pen_color);
        copy_rgba(kLightGrey, s->fill_color);
        s->alpha_variant = 1;
        break;
    case STYLE_FAMILY_GROUP:
        // This look is stored on the group alone, because apply_default_style uses store_own_style
        // for KIND_GROUP, so the members keep their own fills.
        set_rgba(s->pen_color, kGreen, 0);
        set_rgba(s->fill_color, kGreen, 0.25);
        s->pen_size = 4;
        s->filled = 0;
        break;
    case STYLE_FAMILY_FACET:
        copy_rgba(kGrey, s->pen_color);
        copy_rgba(kLavender, s->fill_color);
        s->filled = 1;
        break;
    case STYLE_FAMILY_MODEL3:
        copy_rgba(kGrey, s->pen_color);
        copy_rgba(kLightGrey, s->fill_color);
        s->filled = 1;
        break;
    // A net is a solid too, and its facets take its fill colour.
    case STYLE_FAMILY_POLYHEDRON:
    case STYLE_FAMILY_NET:
    case STYLE_FAMILY_SOLID:
        copy_rgba(kGrey, s->pen_color);
        copy_rgba(kPaleYellow, s->fill_color);
        s->filled = 1;
        break;
    case STYLE_FAMILY_ANGLEMARK:
        copy_rgba(kDarkBlue, s->pen_color);
        s->filled = 0;
        break;
    case STYLE_FAMILY_CONTAINER:
        set_rgba(s->pen_color, kGrey, 0.65);
        set_rgba(s->fill_color, kPaleYellow, 0.25);
        s->pen_size = 1;
        s->filled = 1;
        break;
    case STYLE_FAMILY_CALCULATOR:
        set_rgba(s->pen_color, kGrey, 0.65);
        copy_rgba(kLightGrey, s->fill_color);
        s->pen_size = 1;
        s->filled = 1;
        break;
    case STYLE_FAMILY_SLIDER:
        copy_rgba(kLightGrey, s->pen_color);
        set_rgba(s->fill_color, kLightGrey, 0.5);
        s->pen_size = 1;
        s->filled = 0;
        break;
    case STYLE_FAMILY_MCQ:
        copy_rgba(kBlack, s->pen_color);
        set_rgba(s->fill_color, kLightGrey, 0.5);
        s->pen_size = 1;
        s->filled = 0;
        break;
    default:
        break;
    }
}

static void apply_kind_defaults(StyleAttributes *s, FigureObject *object) {
    // Runs after apply_family_defaults, so a kind's look overrides the family's pen or point
    // shape. A kind with no row uses DEFAULT_LOOK_OF_FAMILY, which no case here handles, so the
    // family look stands.
    const KindRow *row = get_kind_row(object->kind);
    switch (row ? row->default_look : DEFAULT_LOOK_OF_FAMILY) {
    case DEFAULT_LOOK_ORANGE_PEN:
        copy_rgba(kOrange, s->pen_color);
        break;
    case DEFAULT_LOOK_LIGHT_GREEN_PEN:
        copy_rgba(kLightGreen, s->pen_color);
        break;
    case DEFAULT_LOOK_CROSS:
        s->point_shape = 6;
        break;
    case DEFAULT_LOOK_LAVENDER_PEN:
        copy_rgba(kLavender, s->pen_color);
        break;
    case DEFAULT_LOOK_BY_BUILD_CODE: {
        ObjectKindParameters parameters;
        // Only the build code picks the look: a measurement transfer gets point shape 6 and an
        // orange pen, either symmetry gets a lavender pen, and any other code keeps the family
        // look.
        read_object_kind_parameters(object, &parameters);
        if (parameters.build_code == BUILD_POINT_BUILT_MEASUREMENT_TRANSFER) {
            s->point_shape = 6;
            copy_rgba(kOrange, s->pen_color);
        } else if (parameters.build_code == BUILD_POINT_BUILT_CENTRAL_SYMETRY ||
                   parameters.build_code == BUILD_POINT_BUILT_AXIAL_SYMETRY) {
            copy_rgba(kLavender, s->pen_color);
        }
        break;
    }
    default:
        break;
    }
}

// The style of the object alone, passed on to nothing.
static int store_own_style(const StyleAttributes *style, FigureObject *object) {
    // Unlike set_object_style, this reaches no edges and no group members; the stored record is
    // read first so that the write replaces the object's record with a full one.
    StoredStyle stored;
    if (!read_object_stored_style(object, &stored)) return 0;
    pack_object_style(style, &stored);
    return write_object_stored_style(&stored, object);
}

int apply_default_style(FigureObject *object, Figure *figure) {
    if (!object || !figure) return 0;
    StyleAttributes style;
    // The current look is read first, so the class default callback receives a filled-in record to
    // edit; if the read fails, nothing has changed yet.
    if (!get_object_style(object, figure, &style)) return 0;
    style.display_flags = 0;

    // Edges and facets wear the colours of what they belong to.
    FigureObject *owner = first_parent(object);
    int family = get_style_family(object->kind);
    // An edge of a polygon-family owner takes the owner's stored style with filled off, so it
    // draws with the polygon's pen; set_object_style then stores it.
    if (object->kind == KIND_LINE_EDGE_OF_POLYGON && owner && get_style_family(owner->kind) == STYLE_FAMILY_POLYGON) {
        if (!read_style_attributes(owner, &style)) return 0;
        style.filled = 0;
        return set_object_style(figure, &style, object);
    }
    // A facet of a polyhedron or net takes its owner's stored style with filled forced on, so the
    // facet shows the solid's fill colour.
    if (family == STYLE_FAMILY_FACET && owner &&
        (get_style_family(owner->kind) == STYLE_FAMILY_POLYHEDRON || get_style_family(owner->kind) == STYLE_FAMILY_NET)) {
        if (!read_style_attributes(owner, &style)) return 0;
        style.filled = 1;
        return set_object_style(figure, &style, object);
    }

    int object_class = get_kind_class(object->kind);
    // Only an answer of exactly 1 counts; any other answer, a missing callback or class 0 falls
    // through to the built-in defaults below.
    if (figure->callbacks.services.get_class_default_style && object_class != 0 &&
        figure->callbacks.services.get_class_default_style(figure, object_class, &style) == 1) {
        style.display_flags = 0;
        // A group made of pieces that already wear their colours (snapped
        // block patterns) takes its default for itself: handing its fill to
        // the members would wipe theirs.
        if (object->kind == KIND_GROUP) return store_own_style(&style, object);
        return set_object_style(figure, &style, object);
    }

    // The base is reset field by field before the family and kind layers, so nothing from the
    // object's current style leaks into its default.
    style.point_shape = 1;
    copy_rgba(kBlack, style.pen_color);
    style.pen_size = 1;
    style.filled = 0;
    style.alpha_variant = 0;
    style.display_flags = 0;
    apply_family_defaults(&style, object->kind);
    apply_kind_defaults(&style, object);
    if (object->kind == KIND_GROUP) return store_own_style(&style, object);
    return set_object_style(figure, &style, object);
}

// ---------------------------------------------------------------------------
// Display flags.

struct StateDisplayRow {
    // state is one STATE_ bit of an object's flags; display is the DISPLAY_ flag it turns on.
    uint32_t state;
    int display;
};

// get_object_style ORs in the display flag of every state bit the object carries, then strips most
// of them according to the tool.
static const StateDisplayRow kStateDisplay[] = {
    {STATE_SELECTED, DISPLAY_SELECTED},       {STATE_HIDDEN, DISPLAY_HIDDEN},
    {STATE_ANIMATED, DISPLAY_ANIMATED},       {STATE_MOVE_LOCKED, DISPLAY_MOVE_LOCKED},
    {STATE_EDIT_LOCKED, DISPLAY_EDIT_LOCKED}, {STATE_HOVERED, DISPLAY_HOVERED},
    {STATE_TEMPLATE, DISPLAY_TEMPLATE},       {STATE_TANGRAM, DISPLAY_TANGRAM},
    {STATE_BLOCK_PATTERN, DISPLAY_BLOCK_PATTERN}, {STATE_CHOSEN, DISPLAY_CHOSEN},
    {STATE_HIGHLIGHTED, DISPLAY_HIGHLIGHTED}, {STATE_SCORE, DISPLAY_SCORE},
};

// Kinds whose objects show the drag hint while the pointer holds them still.
static int is_drag_hint_kind(int kind) {
    // A kind with no row never shows the hint.
    const KindRow *row = get_kind_row(kind);
    return row ? row->traits.drag_hint : 0;
}

static int shows_drag_hint(Figure *figure, FigureObject *object) {
    // The hint appears only after the hover delay, under the pointer tool, while the pointer is
    // pressed and has neither moved nor changed, and never for a move-locked object while move
    // lock is active.
    if (!figure->modes.hover_delay_elapsed || figure->current_tool != TOOL_POINTER) return 0;
    if (!figure->pointer.pressed || figure->pointer.moved || figure->pointer.changed) return 0;
    if ((object->flags & STATE_MOVE_LOCKED) && figure->modes.move_lock_active) return 0;
    if (is_drag_hint_kind(object->kind)) return 1;
    // Apart from kinds with the drag-hint trait, a polygon vertex whose first parent is of the
    // polygon family qualifies, unless that parent is KIND_POLYGON_BUILT.
    FigureObject *owner = first_parent(object);
    return object->kind == KIND_POINT_VERTEX_OF_POLYGON && owner &&
           get_style_family(owner->kind) == STYLE_FAMILY_POLYGON && owner->kind != KIND_POLYGON_BUILT;
}

int get_object_style(FigureObject *object, Figure *figure, StyleAttributes *out_style) {
    // The result is built in a local copy and copied out only at the end, so any failure leaves
    // the output cleared.
    if (out_style) zero_block(sizeof *out_style, out_style);
    if (!object || !figure || !out_style) return 0;
    StyleAttributes style;
    if (!read_style_attributes(object, &style)) return 0;

    int flags = 0;
    for (const StateDisplayRow &row : kStateDisplay)
        if (object->flags & row.state) flags |= row.display;
    // The runtime state may be absent; the fade and effect values are then left at the 0 that
    // read_style_attributes gave them.
    if (const ObjectRuntimeState *runtime = object->runtime) {
        if (runtime->fade_active) {
            flags |= DISPLAY_FADE;
            style.fade_opacity = runtime->fade_opacity;
        }
        if (runtime->effect_active) {
            flags |= DISPLAY_EFFECT_PHASE;
            style.effect_phase = runtime->effect_phase;
        }
    }

    FigureObject *number = nullptr;
    // The timer test and the frozen test apply to the number the object displays, not to the
    // object itself.
    get_displayed_number(object, &number);
    int shows_frozen_timer = 0;
    if (number && is_timer_object(number)) {
        flags |= DISPLAY_TIMER;
        if (is_timer_frozen(figure, number)) {
            flags |= DISPLAY_TIMER_FROZEN;
            shows_frozen_timer = 1;
        }
    }

    // A page drawn for paper or a picture shows the objects as the pointer
    // tool does, without the marks of the author's tool.
    int tool = figure->drawing_for_output ? TOOL_POINTER : figure->current_tool;
    // A tool's own mark shows as hover: for example, with the tangram tool an object carrying
    // STATE_TANGRAM is drawn hovered. An object that is already hovered is left as it is.
    if (!(flags & DISPLAY_HOVERED)) {
        if ((tool == TOOL_TANGRAM_BLOCK && (object->flags & STATE_TANGRAM)) ||
            (tool == TOOL_BLOCK_PATTERN && (object->flags & STATE_BLOCK_PATTERN)) ||
            (tool == TOOL_TEMPLATE && (object->flags & STATE_TEMPLATE)) ||
            (tool == TOOL_FREEZETIMER && shows_frozen_timer))
            flags |= DISPLAY_HOVERED;
    }

    FigureObject *owner = first_parent(object);
    // A prism built on a polygon shows the tangram and block-pattern marks that its first parent
    // carries.
    if (object->kind == KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER && owner) {
        if (owner->flags & STATE_TANGRAM) flags |= DISPLAY_TANGRAM;
        if (owner->flags & STATE_BLOCK_PATTERN) flags |= DISPLAY_BLOCK_PATTERN;
    }
    if (object->kind == KIND_TEXT_GLUE && has_glued_text_offset(object))
        flags |= DISPLAY_FREE_GLUE_OFFSET;
    if (object->kind == KIND_TEXT_FREE_TEXT_ZONE) flags |= DISPLAY_TEXT_ZONE;
    int button_state = 0;
    if (query_button_state(object, &button_state) && button_state == BUTTON_PUSHED)
        flags |= DISPLAY_BUTTON_PUSHED;

    if (shows_drag_hint(figure, object)) flags |= DISPLAY_DRAG_HINT;

    // Tool marks are added only while the current tool record has a non-zero family, and never
    // when drawing for output.
    if (figure->tool_state && figure->tool_state->family != 0 && !figure->drawing_for_output) {
        if (is_tool_related_object(0, figure->tool_state, object)) flags |= DISPLAY_TOOL_RELATED;
        if (is_object_picked(object)) flags |= DISPLAY_TOOL_PICKED;
    }

    // Selection and highlight show only with the pointer or delete tools, and each lock, animated
    // and score mark only with its own tool. For example, under TOOL_LOCK_MOVE a selected,
    // move-locked object keeps DISPLAY_MOVE_LOCKED and loses DISPLAY_SELECTED.
    if (tool != TOOL_POINTER && tool != TOOL_DELETE && tool != TOOL_DELETE_UNLOCKED)
        flags &= ~(DISPLAY_SELECTED | DISPLAY_HIGHLIGHTED);
    if (tool != TOOL_LOCK_MOVE) flags &= ~DISPLAY_MOVE_LOCKED;
    if (tool != TOOL_LOCK_EDIT) flags &= ~DISPLAY_EDIT_LOCKED;
    if (tool != TOOL_ANIMATE) flags &= ~DISPLAY_ANIMATED;
    if (tool != TOOL_SELECT_SCORE) flags &= ~DISPLAY_SCORE;
    // Nor does paper show the author's selection or the panel's highlight.
    if (figure->drawing_for_output) flags &= ~(DISPLAY_CHOSEN | DISPLAY_SELECTED | DISPLAY_HIGHLIGHTED);

    style.display_flags = flags;
    *out_style = style;
    return 1;
}

// ---------------------------------------------------------------------------
// Setting a style.

int pass_group_fill_to_members(Figure *figure, int group_mask, const StyleAttributes *style,
                               int member_count, FigureObject *const *members) {
    // Returns how many members were restyled; null inputs give 0, and null entries in the list are
    // skipped.
    if (!figure || !style || !members) return 0;
    // The fill colour and the filled switch travel independently, so that a
    // group of members that carry only a fill colour (solids, facets, 3D
    // models) can still be recoloured.
    int restyled = 0;
    for (int i = 0; i < member_count; ++i) {
        FigureObject *member = members[i];
        if (!member) continue;
        // The member's own mask: an edit-locked member under active locks has
        // none, and keeps its fill as it keeps its other attributes.
        int member_mask = 0;
        get_object_style_mask(member, figure, &member_mask);
        // A member whose mask has neither fill bit is left alone entirely.
        if (!(member_mask & (STYLE_FILLED | STYLE_FILL_COLOR))) continue;
        StyleAttributes member_style;
        if (!read_style_attributes(member, &member_style)) continue;
        int took = 0;
        // Each bit passes only where both the group and the member offer it. For example, a group
        // offering only fill colour, given a member offering both bits, recolours the member and
        // leaves its filled switch as it was.
        if ((group_mask & STYLE_FILL_COLOR) && (member_mask & STYLE_FILL_COLOR)) {
            copy_rgba(style->fill_color, member_style.fill_color);
            took = 1;
        }
        if ((group_mask & STYLE_FILLED) && (member_mask & STYLE_FILLED)) {
            member_style.filled = style->filled;
            took = 1;
        }
        // The member is counted only when it took something and the store succeeded; a member of
        // the polygon family also passes its new style on to its edges.
        if (took && set_object_style(figure, &member_style, member)) ++restyled;
    }
    return restyled;
}

int set_object_style(Figure *figure, const StyleAttributes *style, FigureObject *object) {
    if (!figure || !style || !object) return 0;
    StoredStyle stored;
    // Returns 1 even when passing the style on fails for some dependant or member; 0 comes only
    // from null input or a failed read or store of the object's own record.
    if (!read_object_stored_style(object, &stored)) return 0;
    // A group hands its fill on only when its fill changes: a new pen size
    // or pen colour for the group would otherwise wipe the members' own fills.
    const int fill_changed = stored.filled != style->filled ||
                             memcmp(stored.fill_color, style->fill_color, sizeof stored.fill_color) != 0;
    pack_object_style(style, &stored);
    if (!write_object_stored_style(&stored, object)) return 0;

    // Every dependant that is a polygon edge gets the polygon's style with filled off, the same
    // rule apply_default_style uses for edges.
    if (get_style_family(object->kind) == STYLE_FAMILY_POLYGON) {
        StyleAttributes edge_style = *style;
        edge_style.filled = 0;
        for (int i = 0; i < object->dependant_count; ++i) {
            FigureObject *child = object->dependants[i];
            if (child && child->kind == KIND_LINE_EDGE_OF_POLYGON) set_object_style(figure, &edge_style, child);
        }
    }

    if (object->kind == KIND_GROUP && fill_changed) {
        // The mask is taken from the leaves, so a group with no fill-capable leaf passes nothing
        // on.
        int group_mask = get_kind_style_mask(object);
        if (group_mask & (STYLE_FILLED | STYLE_FILL_COLOR)) {
            FigureObject **members = nullptr;
            int count = 0;
            if (get_group_leaf_objects(object, &members, &count, figure)) {
                pass_group_fill_to_members(figure, group_mask, style, count, members);
                release_block(members);
            }
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Animation parameters.

int copy_animation_parameters(const AnimationParameters *source, AnimationParameters *destination) {
    // Copies the whole record; 0 with nothing written when either pointer is null.
    if (!source || !destination) return 0;
    *destination = *source;
    return 1;
}

int get_animation_parameters(AnimationParameters *out, FigureObject *object, Figure *figure) {
    if (!out) return 0;
    // The output gets defaults (cleared, restart 1) before the other checks, so a null object or
    // figure still leaves it in that state. An object with no record yields those defaults and 1.
    zero_block(sizeof *out, out);
    out->restart = 1;
    if (!object || !figure) return 0;
    if (object->runtime && object->runtime->animation) return copy_animation_parameters(object->runtime->animation, out);
    return 1;
}

int set_animation_parameters(Figure *figure, FigureObject *object, const AnimationParameters *parameters) {
    if (!figure || !object || !parameters) return 0;
    // A missing runtime state is created first; the call fails if init_object_runtime fails or
    // still leaves none.
    if (!object->runtime && (!init_object_runtime(object, figure) || !object->runtime)) return 0;
    if (!object->runtime->animation) {
        object->runtime->animation = static_cast<AnimationParameters *>(allocate_cleared(sizeof(AnimationParameters)));
        if (!object->runtime->animation) return 0;
        // Counted once, when the record is first allocated, so animation_records_alive turns true.
        // Later stores overwrite the same record without counting again.
        g_animation_records.fetch_add(1, std::memory_order_relaxed);
    }
    return copy_animation_parameters(parameters, object->runtime->animation);
}
