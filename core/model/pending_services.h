// The one home of the stand-ins: provisional bodies of services whose
// modules are not built yet. Three forms, one rule (a stand-in is a debt,
// deleted with the change that brings the real function):
//  - functions declared under their own name in their future module's header
//    (or below, until that module has a header);
//  - pending_ functions the model calls where the real function will be
//    called, answering as it will for an object without such a payload;
//  - the pending_ slots of the kind table's placeholder rows (kind_table.cpp),
//    which find nothing and evaluate to undefined.
// The production path never consults a test hook: tests play kinds through
// override rows of the kind table (set_kind_row_override).
#pragma once

#include "core/geometry/geometry_types.h"

struct Figure;
struct FigureObject;
struct ObjectList;
struct ToolState;
struct ObjectKindParameters;

// 3D Studio files (until their importer lands): a new model of the file with
// a copy of the preview bytes; none imports yet.
struct Model3D;
Model3D *import_3ds_model(int preview_size, int size, const void *data, const void *preview);

// ---------------------------------------------------------------------------
// Slots of the placeholder rows of the kind table: a kind whose module is not
// built yet is undefined, carries no parameters, owns nothing and is found
// nowhere, though its family will have these functions.
int pending_evaluate(FigureObject *object);
int pending_read_parameters(const FigureObject *object, ObjectKindParameters *out);
int pending_copy_payload(FigureObject *target, const FigureObject *source);
int pending_release_payload(FigureObject *object);

// ---------------------------------------------------------------------------
// Services the model calls under a pending_ name; each call goes to the real
// function of the same name without the prefix when its module lands.

// Called from object_styles.cpp.
FigureObject *pending_get_displayed_number(FigureObject *text);

// Called from figure_tools.cpp.
int pending_is_screen_aligned_object(const FigureObject *object);
int pending_change_object_position(FigureObject *object, Point2D position);

// Called from the drag (core/tools/drag.cpp) until the calculator can tell
// whether it has a result to drag out: none has yet, and no
// calculator-result number is made of it.
int pending_drop_calculator_result(FigureObject *calculator);
FigureObject *pending_create_calculator_result_number(ObjectList *list, FigureObject *calculator);
