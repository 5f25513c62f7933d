// The template construction of traces: each trace draws, tests and
// transforms its stamps through a private construction that the builders make
// for the traced family (and, for a built trace, its transformation). The
// initialisers of the trace kinds build it; the ring and the stamps are the
// trace's own (core/objects/traces.h).
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;
struct TraceData;

// Kind 74: the traced type from the first parent, and the template; 0 when it
// cannot be traced or the template cannot be built. The ring starts empty.
int init_trace(FigureObject *object);
// Kind 75: a copy of the source trace and the transformed template; 1 / 0.
int init_trace_built(FigureObject *object);
// Kind 51: the traced type and ring size of the final trace its macro's
// output stands for (first parent the macro), the template, an empty ring;
// 1 / 0 with the data cleared.
int init_macro_instance_trace(FigureObject *object);
// Builds the template construction for the traced type (the transformed one
// for kind 75 and its build code); any previous template is freed first.
// 0 with no template when a builder fails.
int build_trace_template(TraceData *data, int kind, int build_code);

// The rectangle and visibility test: 1 as soon as one stamp, loaded into the
// template, meets the box.
int clip_trace_to_rect(FigureObject *object, const Box2D *box);
