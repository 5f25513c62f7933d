// Lazy evaluation and invalidation of objects.
// Provisional: bodies in pending_services.cpp until evaluation.cpp is built.
#pragma once

#include "core/model/object_record.h"

// 1 when the object has been evaluated (its defined flag then tells whether it
// exists); 0 when evaluation is impossible.
int evaluate_object(FigureObject *object);
// The object and everything depending on it must be recomputed.
int invalidate_dependants(FigureObject *object);
