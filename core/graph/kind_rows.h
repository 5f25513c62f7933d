// The table of kind rows: everything that differs by object kind (key,
// family, payload size, evaluator, build-code parameters, position, payload
// copy and release, and the drawing, rectangle, pick, ray and distance
// functions) is one row of this table, so that a kind is one row plus its
// module. The dispatchers of the model (evaluation, drawing, picking,
// parameters, builders, deletion) find a kind's function in its row.
//
// How a family adds its kinds (kind_table.cpp):
//  1. Its rows sit in one block, in kind order, under a comment naming the
//     family; one row per line: KIND_ROW lines (or a family macro defined
//     just above your block), touching no other block.
//  2. A slot names the family module's function directly when its argument
//     order is the slot's; otherwise write a two-line adapter just above the
//     block (as clip_line_object does), keeping the module in its own order.
//  3. A slot the family has no function for takes the shared "none" function
//     of the slot (clip_nothing ...): the dispatchers treat it as absent.
//  4. Include the family header at the top of kind_table.cpp; the family's
//     module never includes this table (the model calls the family through it).
//  5. Its traits and habits (figure-text keyword, behaviour bits, own
//     position, statement builder) are one line each in the kKindTraits and
//     kKindHabits tables, in kind order (checked at compile time).
//  6. tests/model/kind_table_test.cpp checks that every kind 1..95 has a
//     complete row in kind order.
// Tests play a kind through an override row (a copy of the table row with
// some slots changed) that a replaced lookup hands out; the table itself
// keeps no test hook.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/object_kinds.h"
#include "core/base/shape_records.h"

#include <stdint.h>

struct FigureObject;
struct ObjectKindParameters;
struct ObjectList;

// 1 when the object exists after recomputing, 0 when it does not;
// EVALUATION_INCOMPLETE when it could not finish (memory ran out) and changed
// nothing: the object stays unevaluated and is tried again when next asked.
typedef int (*EvaluateFunction)(FigureObject *object);
enum { EVALUATION_INCOMPLETE = -1 };
typedef int (*ReadParametersFunction)(const FigureObject *object, ObjectKindParameters *out);
typedef Point2D *(*PointCoordsFunction)(FigureObject *object);
typedef int (*CopyPayloadFunction)(FigureObject *target, const FigureObject *source);
typedef int (*ReleasePayloadFunction)(FigureObject *object);
typedef int (*ClipToRectFunction)(FigureObject *object, const Box2D *rect, DrawShape *shape);
typedef int (*MeetsRectFunction)(FigureObject *object, const Box2D *rect);
typedef int (*PickPartFunction)(FigureObject *object, const Box2D *rect, PickPart *part);
typedef int (*RayPickFunction)(FigureObject *object, const Point3D *start, const Point3D *end,
                               PickPart *part, double *out_t, Point3D *out_hit);
struct NumberValue;
typedef NumberValue *(*NumberDataFunction)(FigureObject *object);
typedef int (*DistanceFunction)(FigureObject *object, const Point2D *position, double *out_distance);

// The family a kind belongs to: the module that owns its payload.
enum KindFamily {
    FAMILY_POINT = 1,
    FAMILY_LINE,
    FAMILY_VECTOR,
    FAMILY_CIRCLE,
    FAMILY_POLYGON,
    FAMILY_NUMBER,
    FAMILY_LOCUS,
    FAMILY_CONIC,
    FAMILY_MACRO,
    FAMILY_EXPRESSION,
    FAMILY_TEXT,
    FAMILY_MEDIA,
    FAMILY_MODEL3,
    FAMILY_TRACE,
    FAMILY_SOLID,
    FAMILY_FACET,
    FAMILY_ANGLE_MARK,
    FAMILY_CIRCLE_SECTOR,
    FAMILY_GROUP,
    FAMILY_NET,
    FAMILY_CONTAINER,
    FAMILY_CALCULATOR,
    FAMILY_ACTION,
    FAMILY_SLIDER,
    FAMILY_MCQ
};

// The predicates a kind answers (is_point_object ...): a kind carries every
// family payload it can be read as, so a macro instance or a vector carries
// several bits.
enum KindFamilyBit : uint64_t {
    FAMILY_BIT_POINT = 1ull << 0,
    FAMILY_BIT_LINE = 1ull << 1,
    FAMILY_BIT_VECTOR = 1ull << 2,
    FAMILY_BIT_CIRCLE = 1ull << 3,
    FAMILY_BIT_ARC = 1ull << 4,
    FAMILY_BIT_POLYGON = 1ull << 5,
    FAMILY_BIT_NUMBER = 1ull << 6,
    FAMILY_BIT_MACRO = 1ull << 7,
    FAMILY_BIT_MACRO_INSTANCE = 1ull << 8,
    FAMILY_BIT_EXPRESSION = 1ull << 9,
    FAMILY_BIT_ACTION = 1ull << 10,
    FAMILY_BIT_LOCUS = 1ull << 11,
    FAMILY_BIT_CONIC = 1ull << 12,
    FAMILY_BIT_TEXT = 1ull << 13,
    FAMILY_BIT_TEXT_ZONE = 1ull << 14,
    FAMILY_BIT_BUTTON = 1ull << 15,
    FAMILY_BIT_GROUP = 1ull << 16,
    FAMILY_BIT_NET = 1ull << 17,
    FAMILY_BIT_FACET = 1ull << 18,
    FAMILY_BIT_POLYHEDRON = 1ull << 19,
    FAMILY_BIT_PRISM = 1ull << 20,
    FAMILY_BIT_PYRAMID = 1ull << 21,
    FAMILY_BIT_CYLINDER = 1ull << 22,
    FAMILY_BIT_CONE = 1ull << 23,
    FAMILY_BIT_SPHERE = 1ull << 24,
    FAMILY_BIT_MEDIA = 1ull << 25,
    FAMILY_BIT_MODEL3 = 1ull << 26,
    FAMILY_BIT_CONTAINER = 1ull << 27,
    FAMILY_BIT_CALCULATOR = 1ull << 28,
    FAMILY_BIT_SLIDER = 1ull << 29,
    FAMILY_BIT_MCQ = 1ull << 30,
    FAMILY_BIT_TRACE = 1ull << 31,
    FAMILY_BIT_ANGLEMARK = 1ull << 32,
    FAMILY_BIT_CIRCLESECTOR = 1ull << 33,
    // Polyhedra, nets, facets, cylinders, cones, spheres, 3D models.
    FAMILY_BIT_SOLID = 1ull << 34,
};

// What the pick asks of a kind before it asks the object.
enum PickKindClass {
    PICK_CLASS_SOLID = 0x1,
    PICK_CLASS_BOX_LIKE = 0x2,      // texts, buttons, calculators, sliders, questions
    PICK_CLASS_THROUGH_PARTS = 0x4, // polygon edges, polyhedra and nets: picked through facets
    PICK_CLASS_MEDIA = 0x8,
    PICK_CLASS_GROUP = 0x10
};

// How the renderer emits a kind's shape.
enum DrawableType {
    DRAWABLE_POINT = 0,
    DRAWABLE_LINE = 1,
    DRAWABLE_VECTOR = 2,
    DRAWABLE_CIRCLE = 3,          // circles, arcs, angle marks
    DRAWABLE_POLYGON = 4,         // polygons, loci, conics, groups
    DRAWABLE_TEXT = 5,
    DRAWABLE_IMAGE = 6,
    DRAWABLE_SOLID = 7,           // prisms, pyramids, regular polyhedra, nets
    DRAWABLE_CYLINDER_OR_CONE = 8,
    DRAWABLE_SPHERE = 9,
    DRAWABLE_MACRO_FACET = 10,
    DRAWABLE_SECTOR = 11,
    DRAWABLE_MODEL = 12,
    DRAWABLE_TEXT_BUTTON = 13,
    DRAWABLE_ICON_BUTTON = 14,
    DRAWABLE_FACET = 15,          // only while its solid is hidden
    DRAWABLE_CONTAINER = 16,
    DRAWABLE_CALCULATOR = 17,     // deferred to the end of the pass
    DRAWABLE_SLIDER = 18,
    DRAWABLE_MCQ = 19,
    DRAWABLE_NOTHING = 20         // numbers, macros, traces, expressions, actions
};

// Where a kind sits in a layer's draw order (lower first).
enum DrawClass {
    DRAW_CLASS_TRACE = 0,
    DRAW_CLASS_GROUP = 2,
    DRAW_CLASS_ORDINARY = 3,
    DRAW_CLASS_TEXT_OR_CONTROL = 4,
    DRAW_CLASS_CALCULATOR = 5
};

// How the arguments of a kind's create statement after its file id are laid
// out: its parents, then its values.
enum FigureStatementShape {
    SHAPE_NONE = 0,          // the kind has no create statement
    SHAPE_FREE_POSITION,     // values x, y (free points, the calculator)
    SHAPE_POINT_ON,          // the support; x, y, parameter
    SHAPE_POINT_IN,          // the region; x, y, the two stored coordinates
    SHAPE_INTERSECTION,      // two curves; x, y, intersection index
    SHAPE_INDEXED,           // one parent; an index (vertices, edges, facets)
    SHAPE_DIRECTION,         // the point; direction x, y
    SHAPE_RADIUS,            // the centre; radius
    SHAPE_PARENTS,           // a fixed number of parents, no value
    SHAPE_ALL_PARENTS,       // every argument is a parent (polygons)
    SHAPE_REGULAR_POLYGON,   // centre, first vertex; count, step
    SHAPE_BUILT,             // the parents the build code takes
    SHAPE_COUNTED,           // parents; one integer (traces: length; macro instances: output)
    SHAPE_FREE_NUMBER,       // value, and the quoted unit text when it has one
    SHAPE_SYMBOLIC_NUMBER,   // the quoted symbol
    SHAPE_MEMBERS,           // the members' file ids (groups)
    SHAPE_QUOTED_TEXT,       // one quoted text (expressions, free nets)
    SHAPE_POLYHEDRON,        // two points; the polyhedron's type word
    SHAPE_FREE_MODEL,        // x, y, w, h, scale, the quoted model key
    SHAPE_ATTACHED_MODEL,    // the carrier; w, h, scale, the quoted model key
    SHAPE_MACRO,             // counts and ids of initials and finals, the definition unquoted
    SHAPE_BOX_TEXT,          // x, y, w, h, a quoted text (texts, buttons, free images)
    SHAPE_GLUED_TEXT,        // the objects it is glued to; x, y, w, h, free-offset flag, the markup
    SHAPE_ATTACHED_MEDIA,    // the carrier; w, h, the quoted image key
    SHAPE_ACTION,            // the number; the quoted script
    SHAPE_SLIDER,            // x, y, w, h, minimum, maximum, value, and the quoted unit when it has one
    SHAPE_CONTAINER,         // x, y, w, h, the tokens' file ids
    SHAPE_MCQ                // x, y, the quoted definition text
};

struct FigureStatementForm {
    int shape;          // FigureStatementShape
    int parent_count;   // SHAPE_PARENTS and SHAPE_INDEXED...; 0 where it varies
};

// What the style, pick, draw-order, drawing and figure-text tables ask of a kind.
struct KindTraits {
    int object_class;  // ObjectClass 0..81 (0: none, as macro-instance texts)
    int style_mask;    // StyleMaskBit bits the kind's style can carry
    int drag_hint;     // 1: shows the drag hint while the pointer holds it still
    uint64_t families; // KindFamilyBit bits
    int drawable_type; // DrawableType
    int pick_class;    // PickKindClass bits, from the families
    int draw_class;    // DrawClass, from the families
    FigureStatementForm statement; // the shape of its figure-text create statement
};

// What the tools, the figure text and the arrangement ask of a kind's
// objects (KindHabits::behaviour).
enum KindBehaviourBit {
    KIND_SCREEN_ALIGNED = 0x1,        // drawn upright on the screen, whatever the view
    KIND_ALIGNS_GLUED_TEXT = 0x2,     // a glued text showing it is drawn upright
    KIND_OWN_COMMAND = 0x4,           // runs its own command, never the generic one
    KIND_MOVE_LOCKED_AT_CREATION = 0x8,  // locked against moves when auto-lock is on
    KIND_EDIT_LOCKED_AT_CREATION = 0x10, // locked against edits when auto-lock is on
    KIND_CHOSEN_AS_MOVABLE = 0x20,    // the choose-movable tool takes it
    KIND_VALUE_BOX = 0x40,            // a box whose shown value a script sets (texts, zones, sliders, questions)
    KIND_MOVES_ITSELF = 0x80          // a drag moves it through its own position
};

// Where an object's frame lies around its stored position (KindHabits::frame).
enum KindFrame {
    KIND_FRAME_NONE = 0,
    KIND_FRAME_AT_CORNER,  // from the position to the position plus the size
    KIND_FRAME_CENTRED,    // centred on the position
    KIND_FRAME_HANGING     // the position is the corner of least x and greatest y
};

// Moves an object by (dx, dy) through the position it holds itself; 1 when
// the kind has such a position (a glued text that follows its carrier keeps
// its place), 0 when it has none.
typedef int (*ShiftPositionFunction)(FigureObject *object, double dx, double dy);
// Stores the number record of a free number or slider; 1 when stored.
typedef int (*StoreNumberFunction)(FigureObject *object, const NumberValue *record);
// Builds the object of a figure-text create statement from its parents: the
// parents of SHAPE_PARENTS, the parent and index of SHAPE_INDEXED, the empty
// object (glued to its parents) of SHAPE_BOX_TEXT and SHAPE_GLUED_TEXT.
typedef FigureObject *(*BuildStatementFunction)(ObjectList *list, FigureObject *const *parents, int parent_count,
                                                int index);

// The keyword of a kind's figure-text create statement (none for the built
// kinds, whose keywords follow their build codes), with the older spelling
// the reader still accepts, if any.
struct FigureKeywordNames {
    const char *name;
    const char *short_name;
    const char *alias;
    const char *short_alias;
};

struct KindHabits {
    FigureKeywordNames keyword;
    int behaviour;                          // KindBehaviourBit bits
    int frame;                              // KindFrame
    ShiftPositionFunction shift_position;   // or shift_nothing
    StoreNumberFunction store_number;       // or store_number_nothing
    BuildStatementFunction build_statement; // or build_nothing
};

// What a new object of a kind wears beyond its style family's defaults.
enum KindDefaultLook {
    DEFAULT_LOOK_OF_FAMILY = 0,
    DEFAULT_LOOK_ORANGE_PEN = 1,       // points on objects
    DEFAULT_LOOK_LIGHT_GREEN_PEN = 2,  // points in regions, segments
    DEFAULT_LOOK_CROSS = 3,            // intersections: point shape 6
    DEFAULT_LOOK_LAVENDER_PEN = 4,     // vertices
    DEFAULT_LOOK_BY_BUILD_CODE = 5     // built points: by their construction
};

// Where a new box-shaped object is placed from the position it is made at:
// its anchor moves by these shares of the box's width and height (0: stays).
struct CreationOffset {
    double width_share;
    double height_share;
};

// What the object graph and its evaluation driver ask of a kind besides its
// evaluator: the graph reaches the kind modules only through these.
typedef int (*ObjectFunction)(FigureObject *object);
typedef int (*ObjectTestFunction)(const FigureObject *object);
typedef int (*MemberFunction)(FigureObject *owner, FigureObject *member);
typedef FigureObject *const *(*MembersFunction)(FigureObject *owner, int *out_count);
typedef FigureObject *(*IndexedObjectFunction)(FigureObject *object, int index);
typedef int (*SameObjectsFunction)(FigureObject *a, FigureObject *b);
typedef const char *(*KeySuffixFunction)(const FigureObject *object, const ObjectKindParameters *parameters);
struct EquivalenceKey;
typedef int (*KeyMatchFunction)(const ObjectKindParameters *parameters, const EquivalenceKey *key);
// 1 when the point lies on the object because of how one of them was built.
typedef int (*IncidenceFunction)(FigureObject *point, FigureObject *object);
// The holder's references under one link slot now go under another.
typedef int (*ReferenceMoveFunction)(FigureObject *holder, int from_slot, int to_slot);
struct KindGraphSlots {
    ObjectFunction drop_extent;          // the drawn extents the object widens or holds are stale
    ObjectTestFunction glued_offset;     // 1 for a glued text placed by its own offset
    MemberFunction member_leaves;        // an owner (group, container, calculator) loses a member
    ObjectFunction member_changed;       // an owner whose bound member got a new value (calculators)
    MembersFunction members;             // the members of a group; none for other kinds
    IndexedObjectFunction initial_object; // initial object i of an evaluated macro; none for others
    IndexedObjectFunction final_object;  // final object i of an evaluated macro; none for others
    SameObjectsFunction same_definition; // 1 for two macros with the same definition
    KeySuffixFunction key_suffix;        // the suffix of the kind's refined relation key, or none
    KeyMatchFunction key_matches;        // 1 when the kind parameter an object carries agrees with a key
    SameObjectsFunction same_own_values; // 0 when two objects of the kind differ in a value of their own
                                         // (a radius, a direction)
    int parents_in_order;                // 1: two objects of the kind compare parents place by place
    IncidenceFunction lies_on_by_construction;      // a point of the kind on an object it was built on
    IncidenceFunction passes_through_by_construction; // an object of the kind through a point it was built from
    ObjectTestFunction finite_geometry;  // 0 when a coordinate, length or angle of its shape is not finite
    ReferenceMoveFunction references_moved; // a text's references follow a link given another slot
};

// One row per kind; no slot is ever empty.
struct KindRow {
    int kind;
    const char *key;                        // "relation_..." key of the kind
    int family;                             // KindFamily
    int payload_size;                       // bytes after the header
    EvaluateFunction evaluate;              // 1 when the object exists after recomputing
    ReadParametersFunction read_parameters; // 1 with the build code and kind parameter
    PointCoordsFunction point_coords;       // the position of a point kind; none for others
    CopyPayloadFunction copy_payload;       // whole-record copy between two objects of the kind
    ReleasePayloadFunction release_payload; // frees what the payload owns
    ClipToRectFunction clip;                // shape in a view rectangle
    MeetsRectFunction meets_rect;           // or meets_rect_through_clip
    PickPartFunction pick_part;
    RayPickFunction ray_pick;
    DistanceFunction distance;
    KindTraits traits;
    NumberDataFunction number_data;         // the number record an object of the kind carries, if any
    // Keyword, behaviour bits, frame, own position, number store, statement builder.
    KindHabits habits;
    // The look a new object takes over its style family's, and where a new box sits around the pointer.
    int default_look;                       // KindDefaultLook
    CreationOffset creation_offset;
    KindGraphSlots graph;                   // what the object graph asks of the kind besides its evaluation
};

// The table's own row, whatever lookup is installed; none outside.
const KindRow *get_table_kind_row(int kind);
// Tests play a kind through rows of their own (tests/support/kind_overrides.h):
// a lookup answering for every kind, as the clock is replaced. None puts the
// table back.
typedef const KindRow *(*KindRowLookup)(int kind);
void set_kind_row_lookup(KindRowLookup lookup);

// The table (kind_table.cpp) and the installed lookup, read inline below:
// drawing, picking and evaluation ask for a row many times per object.
extern const KindRow kKindRows[OBJECT_KIND_COUNT];
extern KindRowLookup g_kind_row_lookup;

// The row of a kind 1..OBJECT_KIND_COUNT, from the installed lookup (the
// table's unless a test installed another); none outside.
inline const KindRow *get_kind_row(int kind) {
    if (g_kind_row_lookup) return g_kind_row_lookup(kind);
    return is_object_kind(kind) ? &kKindRows[kind - 1] : nullptr;
}

// 1 when the kind's row carries the KindBehaviourBit `bit`.
inline int kind_has_behaviour(int kind, int bit) {
    const KindRow *row = get_kind_row(kind);
    return row && (row->habits.behaviour & bit) ? 1 : 0;
}

// The shared functions of the slots a family has no function for: nothing is
// ever found. The dispatchers tell them from a family's own functions.
int clip_nothing(FigureObject *object, const Box2D *rect, DrawShape *shape);
int meets_nothing(FigureObject *object, const Box2D *rect);
int pick_nothing(FigureObject *object, const Box2D *rect, PickPart *part);
int ray_pick_nothing(FigureObject *object, const Point3D *start, const Point3D *end, PickPart *part,
                     double *out_t, Point3D *out_hit);
int distance_nothing(FigureObject *object, const Point2D *position, double *out_distance);
Point2D *point_coords_nothing(FigureObject *object);
int shift_nothing(FigureObject *object, double dx, double dy);
int store_number_nothing(FigureObject *object, const NumberValue *record);
FigureObject *build_nothing(ObjectList *list, FigureObject *const *parents, int parent_count, int index);
// The rectangle test of families that ask their clip function without a
// shape; the dispatcher does that itself when it finds this in a row.
int meets_rect_through_clip(FigureObject *object, const Box2D *rect);
// The evaluator of the free kinds (free points, numbers and texts, icon
// buttons, containers): always defined.
int evaluate_free_object(FigureObject *object);
// The extent slots of the kinds that hold no smart-line extent and widen
// none: the evaluation and the invalidation tell it from the kinds' own and
// skip the call, as they meet every object.
int extent_nothing(FigureObject *object);

// Copies the payload of source into target through their kind's row; 0 when
// either is missing, the kinds differ or the kind has no copy.
int copy_object_payload(FigureObject *target, const FigureObject *source);
