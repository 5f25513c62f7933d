// The 3D Studio import: a .3ds file's bytes become a Model3D (meshes,
// materials, texture files read through the host, one normal per vertex),
// which the media store writes as <scene> text.
// Promises of a model that import_3ds_model returns:
// (1) it is one that write_scene_model accepts: every reference lies inside
//     its array, every triangle index below its mesh's vertex count, every
//     number finite;
// (2) a mesh's uv count is 0 or its vertex count, its normal count is its
//     vertex count;
// (3) its texture files, read by base name only, hold at most
//     MODEL_TEXTURE_BYTES_MAX bytes together.
// A file is walked chunk by chunk, twice (counting, then loading) by the same
// walker, so both passes see the same records.
#pragma once

struct Model3D;

// The host's routine, found by name: the bytes of the named file in a block of
// the core's allocator (the core frees it) and their count, or none (count 0).
// A program without a host reads no file.
char *readResourceFile(const char *name, int *size);

// Texture bytes one model may take, all its files together.
enum { MODEL_TEXTURE_BYTES_MAX = 64 * 1024 * 1024 };

// A new model of the size bytes of a 3D Studio file, its bounds computed and
// a copy of the preview bytes (the preview size kept as given, no copy when
// the size or the bytes are missing). None for missing data, a file that does
// not open with the main chunk, a list or material chunk outside its object or
// material, a list given twice in one object, a triangle index at or beyond
// its vertex count, a uv count neither 0 nor the vertex count, a coordinate
// or float colour component that is not a finite number, more than 65535
// objects, materials or texture names, or no memory.
// Colours given as floats are clamped to 0..1. A chunk whose length would step
// back or past the data ends the walk: what was read stays, as with a cut file.
Model3D *import_3ds_model(int preview_size, int size, const void *data, const void *preview);

// The part of a texture name the host is asked for: what follows the last
// "/", "\" or ":". None when that is empty, "." or "..".
const char *model_texture_base_name(const char *name);

// For count vertices (x, y, z each): twins[j] = k for the last k > j at the
// same place, and for the last vertex of such a group the one before it; -1
// for a vertex alone at its place. The pairwise rule (every pair j < k in
// order, a later pair overwriting) gives the same table. 1; 0 with twins
// untouched when memory runs out.
int find_coincident_vertices(const double *vertices, unsigned count, int *twins);
// Every mesh's normals: the area-weighted sum of its faces' normals, shared
// between coincident vertices of a textured mesh, normalised; (1, 1, 1)/sqrt(3)
// for a vertex on no face. 1; 0 when memory runs out (some meshes then lack
// their normals).
int compute_model_normals(Model3D *model);
