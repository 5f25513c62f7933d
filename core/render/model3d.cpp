// Placeholder of the 3D model modules (see model3d.h).
#include "core/render/model3d.h"

#include "core/model/core_memory.h"

// Every text, whatever its length, yields no model, so callers must treat a null result as the
// usual outcome.
Model3D *read_scene_model(const char *text, int length) { return nullptr; }

void free_model3d(Model3D *model) {
    if (!model) return;
    // The preview goes first because it is reached through the record freed next.
    release_block(model->preview);
    release_block(model);
}

int hit_test_model3d(const Model3D *model, const Point3D *a, double *out_t, double height,
                     const Point3D *b, const Point2D corners[4]) {
    // No segment meets a model, and *out_t is left untouched.
    return 0;
}
