// The stand-in of the 3D Studio importer (see pending_model_import.h).
#include "core/document/pending_model_import.h"

Model3D *import_3ds_model(int, int, const void *, const void *) { return nullptr; }
