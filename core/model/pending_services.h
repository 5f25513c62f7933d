// The stand-ins of services whose functions are not built yet: the model and
// the tools call them under a pending_ name where the real function of the
// same name without the prefix will be called. A stand-in is a debt, deleted
// with the change that brings the real function.
#pragma once

struct FigureObject;
struct ObjectList;

// Called from the drag (core/tools/drag.cpp) until the calculator can tell
// whether it has a result to drag out: none has yet, and no
// calculator-result number is made of it.
int pending_drop_calculator_result(FigureObject *calculator);
FigureObject *pending_create_calculator_result_number(ObjectList *list, FigureObject *calculator);
