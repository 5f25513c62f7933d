// The table through which the document reaches the built-in models (see
// built_in_models.h).
#include "core/document/built_in_models.h"

static const BuiltInModelServices *g_services = nullptr;

void set_built_in_model_services(const BuiltInModelServices *services) { g_services = services; }

const Model3D *get_not_found_model(void) {
    return g_services && g_services->get_not_found_model ? g_services->get_not_found_model() : nullptr;
}

void free_built_in_models(void) {
    if (g_services && g_services->free_models) g_services->free_models();
}
