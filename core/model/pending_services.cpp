// Provisional bodies of the services whose functions are not built yet (see
// pending_services.h): each does the least that keeps the figure consistent.
#include "core/model/pending_services.h"

int pending_drop_calculator_result(FigureObject *) { return 0; }

FigureObject *pending_create_calculator_result_number(ObjectList *, FigureObject *) { return nullptr; }
