// 3D models: indexed triangle meshes with materials and image textures, their
// <scene> text (reader and writer), their bounds and extent, the ray pick
// against a placed model and the built-in models (instruments, the
// model-not-found placeholder and the lights).
// Invariants of a model that read_scene_model returns: every id, texture and
// material reference lies inside its array, every triangle index lies below
// its mesh's vertex count, every number is finite, and no texture or preview
// holds more bytes than its size. A box whose max is below its min is empty.
#pragma once

#include "core/base/geometry_types.h"

struct TextBuffer;

struct ModelTexture {
    unsigned int gl_name;   // the page view's GL texture, rewritten at each draw; 0 when fresh
    char *file_name;        // owned; set by the import only
    unsigned char *data;    // owned bytes of an image file, or none
    int size;               // bytes in data
};

struct ModelMaterial {
    char *name;              // owned; set by the import only
    ModelTexture *texture;   // borrowed from the model's textures, or none
    unsigned char shininess; // nothing sets or draws it
    double ambiant[3];       // red, green, blue in 0..1
    double diffuse[3];
    double specular[3];
};

// One triangle's three indices address the vertices, normals and uvs alike.
struct ModelMesh {
    char *name;  // owned; set by the import only
    double xmin, xmax, ymin, ymax, zmin, zmax;
    unsigned int vertex_count, normal_count, uv_count, triangle_count;
    double *vertices;         // owned, vertex_count x (x, y, z); none when the count is 0
    double *normals;          // owned, normal_count x (x, y, z)
    double *uvs;              // owned, uv_count x (u, v); may be absent altogether
    int *triangles;           // owned, triangle_count x three vertex indices
    ModelMaterial *material;  // borrowed from the model's materials, or none
    // 1 when its triangles turn clockwise seen from the side their normals
    // point to (as an imported 3D Studio mesh, whose y the import turns round),
    // 0 when counter-clockwise (the built-in models); set by find_model3d_windings.
    int winds_clockwise;
};

// Zero-filled at creation, owned by whoever created it, released with
// free_model3d; read without change once filled (but for the GL names).
struct Model3D {
    double xmin, xmax, ymin, ymax, zmin, zmax;
    unsigned int mesh_count, material_count, texture_count;
    ModelMesh *meshes;
    ModelMaterial *materials;
    ModelTexture *textures;
    int preview_size;
    unsigned char *preview;   // owned bytes of a PNG picture, or none (then no preview)
};

// A new model from length bytes of <scene> text, with its bounds; none for a
// text that is not a whole, sound scene (malformed XML, a missing attribute, a
// negative count or one the text cannot fill, an index out of range, a list
// outside its object, a repeated element, base64 beyond a declared size, a
// non-finite number, vertices too far apart for the box's size to be finite)
// or when memory runs out. Nothing is kept of a refused text.
Model3D *read_scene_model(const char *text, int length);
// Appends the model as <scene> text. 1; 0 for a missing buffer or model, a
// model that read_scene_model would refuse, or a piece the buffer could not
// grow for, and then the buffer is back at its former length.
int write_scene_model(TextBuffer *buffer, const Model3D *model);
// Recomputes every mesh's box and the model's box; a model without vertices
// keeps an empty box.
void compute_model3d_bounds(Model3D *model);
// Sets each mesh's winds_clockwise from how its triangles turn against its
// normals, by the larger share; a mesh without a normal per vertex keeps 0.
void find_model3d_windings(Model3D *model);
// Sizes of the model's box along x, y and z: 0 on an axis where the box is
// empty, and all 0 for no model.
void get_model3d_extent(const Model3D *model, double *dx, double *dy, double *dz);
// 1 when some triangle of the model, its corners inside its vertices, spans
// an area; 0 for none (no model, no triangle, or only degenerate ones): such
// a model draws nothing and no click meets it.
int model3d_has_area(const Model3D *model);
// Frees the model and everything it owns; none is harmless. GL textures are
// the page view's and are left alone.
void free_model3d(Model3D *model);

// The segment from a to b against the model placed over the four corners with
// the height: 1 and *out_t (0 < t < 1) at the nearest hit, else 0. A missing
// model stands for the model-not-found model; with neither, 0. Only faces the
// segment enters from their back count (the ones it leaves the box through),
// edges count as inside; a model squashed flat (height 0) is never met. Kept
// with the placement, in model_placement.cpp.
int hit_test_model3d(const Model3D *model, const Point3D *a, double *out_t, double height,
                     const Point3D *b, const Point2D corners[4]);
