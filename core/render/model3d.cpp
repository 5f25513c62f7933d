// Placeholder of the 3D model modules (see model3d.h).
#include "core/render/model3d.h"

#include "core/model/core_memory.h"

Model3D *read_scene_model(const char *text, int length) { return nullptr; }

void free_model3d(Model3D *model) {
    if (!model) return;
    release_block(model->preview);
    release_block(model);
}

int hit_test_model3d(const Model3D *model, const Point3D *a, double *out_t, double height,
                     const Point3D *b, const Point2D corners[4]) {
    return 0;
}

int load_gl_resource_models(const char *compass, int compass_length, const char *ruler,
                            int ruler_length, const char *set_square, int set_square_length,
                            const char *protractor, int protractor_length, const char *not_found,
                            int not_found_length, const char *lights, int lights_length) {
    return 1;
}

void free_gl_resource_models(void) {}
