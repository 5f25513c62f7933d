// 3D models: the record the media store keeps for a model entry, the reader
// of the <scene> text and the ray pick against a placed model.
// Placeholder until the model modules land: the record holds only its bounds
// and preview, no text reads into a model and no ray meets one.
#pragma once

#include "core/geometry/geometry_types.h"

// Owned by whoever created it; released with free_model3d.
struct Model3D {
    double xmin, xmax, ymin, ymax, zmin, zmax;
    int preview_size;
    unsigned char *preview;   // owned bytes of a PNG picture, or none
};

// A new model from a <scene> text; none (always, for now).
Model3D *read_scene_model(const char *text, int length);
// Frees the model and what it owns; none is harmless.
void free_model3d(Model3D *model);
// The segment from a to b against the model placed over the four corners with
// the height: 1 and *out_t (0 < t < 1) at the nearest hit, else 0. A missing
// model stands for the model-not-found model. No hit, for now.
int hit_test_model3d(const Model3D *model, const Point3D *a, double *out_t, double height,
                     const Point3D *b, const Point2D corners[4]);
