// The GL drawing of one placed model's mesh.
#pragma once

struct ModelMesh;

// Draws one mesh with GL in the current matrices: the material's colours and
// texture (the colour's alpha), or the colour (red, green, blue, alpha in
// 0..1) without a material. A non-zero offset pushes the mesh out along its
// normals by about that distance after the model-view's scaling. Normals and
// uvs are used only with an entry per vertex: without normals the mesh is
// drawn unlit, and lighting is left as it was. A triangle with an index
// outside the vertices is skipped. 1; 0 for a missing mesh or colour.
int draw_model_mesh(const ModelMesh *mesh, const double color[4], double offset);
