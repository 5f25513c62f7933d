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
//  5. tests/model/kind_table_test.cpp checks that every kind 1..95 has a
//     complete row in kind order.
// Tests play a kind through an override row (a copy of the table row with
// some slots changed); the table itself never consults a test hook.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/shape_records.h"

struct FigureObject;
struct ObjectKindParameters;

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
};

// The row of a kind 1..OBJECT_KIND_COUNT (a test's override row when one is
// installed); none outside.
const KindRow *get_kind_row(int kind);
// Tests play a kind through a row of their own (borrowed, every slot
// filled); none gives the kind its table row back. 0 outside 1..95.
int set_kind_row_override(int kind, const KindRow *row);

// The shared functions of the slots a family has no function for: nothing is
// ever found. The dispatchers tell them from a family's own functions.
int clip_nothing(FigureObject *object, const Box2D *rect, DrawShape *shape);
int meets_nothing(FigureObject *object, const Box2D *rect);
int pick_nothing(FigureObject *object, const Box2D *rect, PickPart *part);
int ray_pick_nothing(FigureObject *object, const Point3D *start, const Point3D *end, PickPart *part,
                     double *out_t, Point3D *out_hit);
int distance_nothing(FigureObject *object, const Point2D *position, double *out_distance);
Point2D *point_coords_nothing(FigureObject *object);
// The rectangle test of families that ask their clip function without a
// shape; the dispatcher does that itself when it finds this in a row.
int meets_rect_through_clip(FigureObject *object, const Box2D *rect);
// The evaluator of the free kinds (1, 29, 30, 64, 68, 91): always defined.
int evaluate_free_object(FigureObject *object);

// Copies the payload of source into target through their kind's row; 0 when
// either is missing, the kinds differ or the kind has no copy.
int copy_object_payload(FigureObject *target, const FigureObject *source);
