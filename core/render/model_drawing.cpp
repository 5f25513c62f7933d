// The GL drawing of one model mesh (see model_drawing.h).
#include "core/render/model_drawing.h"

#include <GL/gl.h>
#include <math.h>

#include "core/document/model3d.h"
#include "core/document/model_placement.h"

static int all_triangles_in_range(const ModelMesh &mesh) {
    for (unsigned i = 0; i < mesh.triangle_count; ++i)
        if (!is_mesh_triangle_in_range(mesh, mesh.triangles + 3 * i)) return 0;
    return 1;
}

int draw_model_mesh(const ModelMesh *mesh, const double color[4], double offset) {
    if (!mesh || !color) return 0;
    const ModelMaterial *material = mesh->material;
    if (material) {
        if (material->texture) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, material->texture->gl_name);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        const float specular[4] = {(float)material->specular[0], (float)material->specular[1],
                                   (float)material->specular[2], (float)color[3]};
        const float diffuse[4] = {(float)material->diffuse[0], (float)material->diffuse[1],
                                  (float)material->diffuse[2], (float)color[3]};
        glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        glColor4d(material->ambiant[0], material->ambiant[1], material->ambiant[2], color[3]);
    } else {
        glColor4dv(color);
    }
    if (!mesh->vertices || !mesh->triangles || mesh->vertex_count == 0 || mesh->triangle_count == 0) {
        if (offset == 0) glDisable(GL_TEXTURE_2D);
        return 1;
    }
    // An array is handed to GL only with an entry per vertex: the indices
    // address all arrays alike and would read past a shorter one.
    const bool normals = mesh->normals && mesh->normal_count >= mesh->vertex_count;
    const bool uvs = mesh->uvs && mesh->uv_count >= mesh->vertex_count;
    const GLboolean was_lit = glIsEnabled(GL_LIGHTING);
    // A mesh without normals cannot be lit: it is drawn in its flat colour.
    if (!normals) glDisable(GL_LIGHTING);
    // glDrawElements would read past the arrays at a bad index: such a mesh
    // goes through the corner-by-corner path, which skips those triangles.
    if (offset == 0 && all_triangles_in_range(*mesh)) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_DOUBLE, 0, mesh->vertices);
        if (normals) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_DOUBLE, 0, mesh->normals);
        }
        if (uvs) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_DOUBLE, 0, mesh->uvs);
        }
        glDrawElements(GL_TRIANGLES, (GLsizei)(3 * mesh->triangle_count), GL_UNSIGNED_INT, mesh->triangles);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    } else {
        // Pushed out along the normals by about the offset after the
        // model-view's scaling.
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        // In place (offset 0) the normals stay as the arrays would give them.
        double scale[3] = {1, 1, 1};
        for (int c = 0; c < 3 && offset != 0; ++c) {
            double length = sqrt(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2]);
            scale[c] = length > 0 ? 1 / length : 0;
        }
        glBegin(GL_TRIANGLES);
        for (unsigned i = 0; i < mesh->triangle_count; ++i) {
            const int *index = mesh->triangles + 3 * i;
            // Skipping a single corner would shift every later triangle's
            // corners; the whole triangle goes.
            if (!is_mesh_triangle_in_range(*mesh, index)) continue;
            for (int corner = 0; corner < 3; ++corner) {
                const int k = index[corner];
                double n[3] = {0, 0, 0};
                if (normals)
                    for (int c = 0; c < 3; ++c) n[c] = mesh->normals[3 * k + c] * scale[c];
                glNormal3dv(n);
                if (uvs) glTexCoord2dv(mesh->uvs + 2 * k);
                const double *v = mesh->vertices + 3 * k;
                glVertex3d(v[0] + offset * n[0], v[1] + offset * n[1], v[2] + offset * n[2]);
            }
        }
        glEnd();
        // Drawn in place of the arrays, it leaves the texture state as they do.
        if (offset == 0) glDisable(GL_TEXTURE_2D);
    }
    if (!normals && was_lit) glEnable(GL_LIGHTING);
    return 1;
}
