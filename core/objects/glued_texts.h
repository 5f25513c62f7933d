// Glued texts (kind 66): the glue point on the carrier, the placement of a
// label moved by hand (attached within a short offset, or detached), and the
// special anchors of angle and distance measurement labels.
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;

// The glue point from the carrier and the glue parameter; a detached text
// keeps its position. 1 defined, 0 when the carrier gives no glue point.
int evaluate_text_glue(FigureObject *object);
// Projects the new position on the carrier, then attaches the text at an
// offset of at most the near limit, or detaches it when it was dragged past
// the far limit and may detach. 0 for a non-finite position, or an attached
// text whose carrier is undefined (nothing changed then).
int place_glued_text(FigureObject *object, const Point2D *position);
// After a read, which gives a text only its position: the glue parameter
// and the offset that keep an attached text where it was written, as a move
// in free move would find them; the detached flag stays. 1 done or nothing
// to do (a detached text), 0 when the carrier is undefined (the text then
// sits on its glue point once the carrier is defined).
int restore_glued_text_placement(FigureObject *object);
// Before a move by hand (after 0) the text enters free move; after it
// (after 1) a text that was in free move stays detached. 0 for a text that
// cannot detach.
int store_glued_text_mode(FigureObject *object, int after);
// The glue point (position minus offset) of an attached glued text; zeros and
// 0 for a detached one or another object.
int read_glued_text_offset(FigureObject *object, Point2D *out_point);
// 1 for a glued text that is attached: it keeps an offset from its glue point
// and follows its carrier.
int has_glued_text_offset(const FigureObject *object);
// The segment a distance label sits on: from the measured point to the other
// point, or to its foot on the measured line or circle. 0 when neither
// measured object is a point, or the other one is not defined.
int distance_label_segment(FigureObject *first, FigureObject *second, Point2D *out_start,
                           Point2D *out_end);
