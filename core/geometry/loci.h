// Loci: the path a traced point follows while its driver, a point on an
// object, runs along that object (kind 32), and the images of loci under the
// plane transformations (kind 33). A locus is an ordered list of samples
// (driver parameter, traced position) forming a polyline, computed by moving
// the driver first to fixed breakpoints and then by adaptive bisection, with
// breaks where the traced point is undefined or jumps.
// Invariants: the samples are in ascending parameter order; one computation
// evaluates the traced point at most LOCUS_SAMPLE_CAP times; the driver's
// parameter is the same before and after every computation.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/shape_records.h"

struct FigureObject;

// The evaluations of the traced point one computation may make. At the cap
// the refinement stops and the polyline found so far stands, so that a drag
// frame never waits for a locus that would otherwise keep splitting.
enum { LOCUS_SAMPLE_CAP = 5000 };

struct LocusSample {
    LocusSample *next;
    double parameter;    // the driver's parameter
    double x, y;         // the traced position; 0 when undefined
    int done;            // no further refinement after this sample
    int break_after;     // no segment from this sample to the next
    int undefined;       // the traced point has no position here
};

// How the driver's carrier is sampled; computed the first time a locus is
// evaluated and kept while it stays defined and its driver stays on the same
// carrier (a redefined driver may lie on another one).
struct LocusSampling {
    double *breakpoints;   // ascending; owned
    int count;
    int capacity;          // entries allocated for breakpoints
    double step;
    double fine_step;      // step * 0.01
    int closed;            // the last breakpoint is the place of the first
    // The carrier the record was made for, with its id: compared, never
    // followed (the carrier may since have been deleted).
    const FigureObject *carrier;
    int carrier_id;
};

// The payload of kinds 32 and 33 (and of kind 47 after the output index).
// Samples, spares and sampling are owned.
struct LocusPayload {
    LocusSample *samples;
    LocusSample *spares;       // records kept for reuse
    LocusSampling *sampling;
    int evaluations;           // traced-point evaluations of the last computation
};

struct BuiltLocusData {        // kind 33
    LocusPayload locus;
    int build_code;            // 50..55
};

struct MacroInstanceLocusData {  // kind 47
    int output_index;
    LocusPayload locus;
};

// The payload size of kinds 32 and 33 (header excluded); 0 otherwise.
int get_locus_payload_size(int kind);
// The locus payload of kinds 32, 33 and 47; none otherwise. No evaluation.
LocusPayload *get_locus_data(FigureObject *object);
const LocusPayload *get_locus_data(const FigureObject *object);
// Kind 33 only, 50..55.
int store_locus_build_code(FigureObject *object, int build_code);

// Evaluators. A failed kind-32 computation empties the payload.
int evaluate_locus(FigureObject *object);
int evaluate_locus_built(FigureObject *object);
// Kind 32: the traced point, then its driver (a point on an object) on which
// it depends. Kind 33: a locus, then the operands of the build code.
int check_locus_parents(FigureObject *const *parents, int count, int kind, int build_code);
// Whether merging `duplicate` into `kept` (a redefinition) leaves every locus
// that depends on `duplicate` with parents that suit it: a driver that is a
// point on an object and a traced point that still depends on it. A locus
// that lost them could not be read back from the saved figure. 1 yes, 0 no,
// -1 when memory ran out (read as no).
int merge_keeps_loci(FigureObject *kept, FigureObject *duplicate);

// A sample from the spares (or a new record) at t, flags cleared, at the
// position or undefined (none); after the given sample, or first. None when
// memory runs out.
LocusSample *insert_locus_sample(double t, LocusSample *after, const Point2D *position, LocusPayload *payload);
// The target's samples become its spares, then every source sample and the
// sampling are copied. 1; 0 with the target emptied when memory runs out.
int copy_locus_data(LocusPayload *target, const LocusPayload *source);
// Frees samples, spares and sampling.
int release_locus_payload(LocusPayload *payload);
int free_locus_data(FigureObject *object);

// The point at driver parameter t on the first drawable segment whose ends
// enclose it, with that segment's direction (q - p); 0 when none encloses t.
int get_locus_point_at(double t, const LocusPayload *payload, Point2D *out_direction, Point2D *out_point);
// The nearest point of the polyline; 0 when it has no drawable segment. Every
// output is optional.
int project_point_on_locus(const LocusPayload *payload, const Point2D *position, Point2D *out_foot,
                           double *out_parameter, double *out_distance);
int compute_locus_distance(const Point2D *position, double *out_distance, FigureObject *object);

// Appends the segment first-second to the shape's polyline (two points); a
// polyline grown only through this function. 0 when memory runs out.
int append_shape_segment(const Point2D *second, DrawShape *shape, const Point2D *first);
// The piece of segment a-b inside the box low-high appended to the shape (a
// point when a and b coincide): 1 when drawn (without a shape, as soon as it
// meets the box), 0 when nothing is drawn, -1 when memory runs out.
int append_clipped_segment(const Point2D *a, const Point2D *b, const Point2D *low, const Point2D *high,
                           DrawShape *shape);
// Frees the shape's polyline and empties it; always 0, the result of a clip
// that draws nothing.
int drop_shape_polyline(DrawShape *shape);
// The visible pieces of the drawable segments, appended to the shape's
// polyline; without a shape 1 as soon as a piece lies in the box. On 0 the
// shape's count is 0 and its polyline freed.
int clip_locus_to_rect(const Box2D *box, FigureObject *object, DrawShape *shape);
// The same for a payload.
int clip_locus_data_to_rect(const Box2D *box, const LocusPayload *payload, DrawShape *shape);

// 1 when the locus passes through the point because of how it was built.
int locus_passes_through_by_construction(FigureObject *point, FigureObject *object);
