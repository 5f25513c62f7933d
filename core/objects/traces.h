// Traces: copies of an object left on the page as it moves. A trace (kind 74)
// records a stamp, a copy of its traced object's geometry, each time it is
// recomputed, in a ring of fixed size; a built trace (kind 75) shows the
// stamps of another trace under one of the six plane transformations; the
// macro-instance trace (kind 51) carries the same data after its output index.
// Each trace owns a private template construction (an object list of its own,
// never part of the figure's) whose template object takes each stamp in turn
// to be evaluated, tested and drawn as an object of the traced kind; the
// builders make it (core/model/trace_templates.h). Stamps copy the payloads of
// the traced families, images among them, so traces sit with the object kinds.
//
// Invariants: (1) the stamp array has ring_size slots, or there is none; (2)
// the filled slots run from slot 0 until the ring first wraps, and from then
// on next_index holds the oldest stamp, so reading from next_index to the end
// and then from 0 gives the stamps oldest first; (3) every stamp is a record
// of the traced type's payload and owns what that payload owns.
#pragma once

#include "core/base/geometry_types.h"
#include "core/geometry/loci.h"

struct FigureObject;
struct ObjectList;

// The types of traced objects. Each stamp holds the traced family's payload.
enum TracedObjectType {
    TRACED_POINT = 1,
    TRACED_VECTOR = 2,
    TRACED_LINE = 3,
    TRACED_ARC = 4,
    TRACED_CIRCLE = 5,
    TRACED_POLYGON = 6,
    TRACED_CONIC = 7,
    TRACED_LOCUS = 8,
    TRACED_MEDIA = 9,
    TRACED_ANGLE_MARK = 10,
    TRACED_CIRCLE_SECTOR = 11
};

struct TraceData {
    int traced_type;                // TracedObjectType
    int ring_size;                  // >= 0: the number of stamps kept
    void **stamps;                  // owned: ring_size slots, none when empty
    int next_index;                 // 0 .. ring_size - 1: the slot the next stamp goes to
    ObjectList *template_list;      // owned
    FigureObject *template_object;  // in template_list: takes each stamp
};

struct BuiltTraceData {             // kind 75
    TraceData trace;
    int build_code;                 // 68..73
};

struct MacroInstanceTraceData {     // kind 51
    int output_index;
    TraceData trace;
};

// A control number pauses the recording while its absolute value exceeds
// this: a slider or animated number near 0 switches the trace on.
static const double TRACE_CONTROL_LIMIT = 0.075;

// The payload size of kinds 74 and 75 (header excluded); 0 otherwise.
int get_trace_payload_size(int kind);
// The TraceData of kinds 51, 74 and 75; none otherwise.
TraceData *get_trace_data(FigureObject *object);
const TraceData *get_trace_data(const FigureObject *object);
// The ring size; 0 with the size 0 for an object without trace data.
int read_trace_length(const FigureObject *object, int *out_size);
// The object a trace draws its stamps through; none without template.
FigureObject *get_trace_template(FigureObject *trace);
// Kind 75 only, 68..73.
int store_trace_build_code(FigureObject *object, int build_code);
int is_trace_build_code(int code);
// The build code of kind 75; 0 for any other object.
int trace_build_code(const FigureObject *object);
// The traced type of an object (TracedObjectType); 0 for one that cannot be traced.
int get_traced_type(FigureObject *object);

// Kind 74: records one stamp of the traced object, unless a control number
// is undefined or beyond TRACE_CONTROL_LIMIT (nothing recorded, 1). 0 when
// the trace cannot record (no ring, no traced object, no memory).
int evaluate_trace(FigureObject *object);
// Kind 75: every stamp of the source trace, transformed. On failure the
// ring is emptied, so that no stamp is shown untransformed.
int evaluate_trace_built(FigureObject *object);
// 1 when the parents suit the kind (74, or 75 with its build code).
int check_trace_parents(FigureObject *const *parents, int count, int kind, int build_code);

// The longest trace a figure text can hold; a longer one would be saved
// into a document that no longer opens.
enum { TRACE_MAX_LENGTH = 100000 };

// Kinds 51, 74, 75: n slots, keeping the newest stamps in age order (the
// oldest at slot 0 after a growth, next index at the old size). 0 for n < 0,
// n > TRACE_MAX_LENGTH, another kind or when memory runs out (nothing changed).
int resize_trace_ring(FigureObject *object, int n);
// Frees the stamps (slot order, up to the first empty slot) and resets the
// next index; the array, size and template stay.
int free_trace_stamps(TraceData *data);
// Frees the template list; the stamps stay.
int free_trace_template(TraceData *data);
// Frees stamps, array and template list and zeroes every field.
int clear_trace_data(TraceData *data);
// The release of the kind rows.
int free_trace_data(FigureObject *object);
// The source's type, size, next index and stamps into the target, which keeps
// its template. 0 with the target cleared (its template kept) on a failure.
int copy_trace_data(const TraceData *source, TraceData *target);

// Stamps: records of the traced type's payload.
void *new_trace_stamp(int traced_type);
int free_trace_stamp(int traced_type, void *stamp);
// The part of the object a stamp of the type copies; none when the object
// carries no such payload.
void *get_stamp_payload(FigureObject *object, int traced_type);
// Object -> stamp and stamp -> object; 1 / 0.
int store_trace_stamp(FigureObject *object, int traced_type, void *stamp);
int load_trace_stamp(const void *stamp, int traced_type, FigureObject *object);
// The drawing's load of a stamp into the template. A locus stamp is lent, not
// copied: its samples stay the stamp's, and the template's own payload waits
// in the loan until return_trace_stamp; every other stamp is copied. 1 loaded,
// 0 not (the stamp is skipped), -1 a template without locus data for a locus
// stamp (the drawing ends).
struct TraceStampLoan {
    int lent;
    LocusPayload own;
};
int lend_trace_stamp(const void *stamp, int traced_type, FigureObject *template_object, TraceStampLoan *loan);
int return_trace_stamp(FigureObject *template_object, TraceStampLoan *loan);
// The family's copy. A smart line keeps the stretch it shows: its minimum
// extents become the computed ones and it no longer follows its points.
int copy_stamp_payload(const void *source, void *target, int traced_type);

// Accessors of the object interface (kinds 51, 74, 75); neither invalidates.
// The ring resized to n >= 0 slots keeping the newest stamps (resize_trace_ring).
int change_trace_length(FigureObject *object, int n);
// Drops every stamp; the ring keeps its size.
int clear_trace(FigureObject *object);
