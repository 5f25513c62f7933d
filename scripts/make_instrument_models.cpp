// Writes the instrument models of resources/opengl (compasses.xml, ruler.xml,
// draft.xml, protractor.xml) in the scene format, through the core's own
// writer so that the reader takes them back as they are.
//   build/make_instrument_models resources/opengl
// Shapes: the compass's thirteen parts each along its group's z from 0 (the
// drawing poses the groups and scales them by 0.7); the ruler the box
// [0, 1]^3 graduated along y = 0; the protractor the half-disc of radius 1
// on y <= 0; the set square the right triangle with its legs along +x and +y
// and a triangular window; the last three 1 thick along z.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/document/model3d.h"

namespace {

struct Vec {
    double x, y, z;
};

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec unit(Vec a) {
    double n = sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return n > 0 ? Vec{a.x / n, a.y / n, a.z / n} : Vec{0, 0, 1};
}

// A mesh being built: flat triangles, each with its own three vertices.
struct Part {
    std::vector<Vec> vertices, normals;
    int material;
};

// One flat triangle wound counter-clockwise seen from where it faces.
void triangle(Part &part, Vec a, Vec b, Vec c) {
    Vec n = unit(cross(b - a, c - a));
    for (Vec v : {a, b, c}) {
        part.vertices.push_back(v);
        part.normals.push_back(n);
    }
}

void quad(Part &part, Vec a, Vec b, Vec c, Vec d) {
    triangle(part, a, b, c);
    triangle(part, a, c, d);
}

// A closed prism between z0 and z1 over a convex outline given
// counter-clockwise seen from +z.
void prism(Part &part, const std::vector<Vec> &outline, double z0, double z1) {
    const size_t n = outline.size();
    for (size_t i = 1; i + 1 < n; ++i) {
        triangle(part, {outline[0].x, outline[0].y, z1}, {outline[i].x, outline[i].y, z1},
                 {outline[i + 1].x, outline[i + 1].y, z1});
        triangle(part, {outline[0].x, outline[0].y, z0}, {outline[i + 1].x, outline[i + 1].y, z0},
                 {outline[i].x, outline[i].y, z0});
    }
    for (size_t i = 0; i < n; ++i) {
        Vec a = outline[i], b = outline[(i + 1) % n];
        quad(part, {a.x, a.y, z0}, {b.x, b.y, z0}, {b.x, b.y, z1}, {a.x, a.y, z1});
    }
}

std::vector<Vec> polygon(int sides, double radius) {
    std::vector<Vec> outline;
    for (int i = 0; i < sides; ++i) {
        double a = (i + 0.5) * 2 * M_PI / sides;
        outline.push_back({radius * cos(a), radius * sin(a), 0});
    }
    return outline;
}

std::vector<Vec> rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

// A cone from its apex at z0 to its base of the radius at z1 (closed).
void cone(Part &part, int sides, double radius, double z0, double z1) {
    std::vector<Vec> base = polygon(sides, radius);
    for (int i = 0; i < sides; ++i) {
        Vec a = base[i], b = base[(i + 1) % sides];
        Vec apex = {0, 0, z0};
        if (z1 > z0) triangle(part, apex, {b.x, b.y, z1}, {a.x, a.y, z1});
        else triangle(part, apex, {a.x, a.y, z1}, {b.x, b.y, z1});
        if (z1 > z0) triangle(part, {0, 0, z1}, {a.x, a.y, z1}, {b.x, b.y, z1});
        else triangle(part, {0, 0, z1}, {b.x, b.y, z1}, {a.x, a.y, z1});
    }
}

struct Colour {
    double r, g, b;
};

// Builds the model from the parts and their material colours.
Model3D *build(const std::vector<Part> &parts, const std::vector<Colour> &colours) {
    Model3D *model = (Model3D *)allocate_cleared(sizeof(Model3D));
    model->material_count = (unsigned)colours.size();
    model->materials = (ModelMaterial *)allocate_cleared(sizeof(ModelMaterial) * colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        ModelMaterial &m = model->materials[i];
        const double c[3] = {colours[i].r, colours[i].g, colours[i].b};
        for (int k = 0; k < 3; ++k) {
            m.ambiant[k] = c[k];
            m.diffuse[k] = c[k];
            m.specular[k] = 0.3;
        }
    }
    model->mesh_count = (unsigned)parts.size();
    model->meshes = (ModelMesh *)allocate_cleared(sizeof(ModelMesh) * parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part &part = parts[i];
        ModelMesh &mesh = model->meshes[i];
        const unsigned n = (unsigned)part.vertices.size();
        mesh.vertex_count = mesh.normal_count = n;
        mesh.triangle_count = n / 3;
        mesh.vertices = (double *)allocate_cleared(sizeof(double) * 3 * n);
        mesh.normals = (double *)allocate_cleared(sizeof(double) * 3 * n);
        mesh.triangles = (int *)allocate_cleared(sizeof(int) * n);
        for (unsigned v = 0; v < n; ++v) {
            const Vec &p = part.vertices[v], &q = part.normals[v];
            // Rounded as the text keeps them, so that a model read back is
            // the model written.
            double *out = mesh.vertices + 3 * v, *normal = mesh.normals + 3 * v;
            out[0] = p.x, out[1] = p.y, out[2] = p.z;
            normal[0] = q.x, normal[1] = q.y, normal[2] = q.z;
            mesh.triangles[v] = (int)v;
        }
        mesh.material = &model->materials[part.material];
    }
    compute_model3d_bounds(model);
    return model;
}

enum { METAL = 0, DARK, WOOD, LEAD, HEAD };

Model3D *compass(void) {
    std::vector<Part> parts(13);
    for (Part &p : parts) p.material = METAL;
    // Extension bar: 0 to 1 along z, stretched by the drawing.
    prism(parts[0], rectangle(-1, -1, 1, 1), 0, 1);
    parts[0].material = DARK;
    // Lower pencil leg (150.83 from the pencil point to the knee).
    prism(parts[3], polygon(8, 4), 30, 150.83);
    cone(parts[6], 8, 2, 0, 10);
    parts[6].material = LEAD;
    prism(parts[8], polygon(6, 3), 10, 45);
    parts[8].material = WOOD;
    prism(parts[11], rectangle(-6, -6, 6, 6), 28, 50);
    parts[11].material = DARK;
    prism(parts[1], rectangle(-6, -6, 6, 6), 140, 150.83);
    parts[1].material = DARK;
    // Upper pencil segment (111.5 from the knee to the root).
    prism(parts[5], polygon(8, 4), 0, 111.5);
    // Head: 18 across x, centred, and its handle.
    prism(parts[2], rectangle(-9, -6, 9, 6), 0, 10);
    parts[2].material = HEAD;
    prism(parts[10], polygon(8, 3), 10, 40);
    parts[10].material = DARK;
    // Needle leg (262.33 from the needle point to the hinge).
    prism(parts[4], polygon(8, 4), 12, 262.33);
    cone(parts[7], 8, 1.5, 0, 12);
    parts[7].material = DARK;
    prism(parts[12], rectangle(-6, -6, 6, 6), 12, 30);
    parts[12].material = DARK;
    prism(parts[9], rectangle(-7, -7, 7, 7), 250, 262.33);
    parts[9].material = HEAD;
    return build(parts, {{0.75, 0.75, 0.8}, {0.2, 0.2, 0.25}, {0.9, 0.75, 0.3}, {0.1, 0.1, 0.1}, {0.8, 0.15, 0.1}});
}

// A flat grid of the rectangle at height z, facing up or down.
void grid(Part &part, double x0, double y0, double x1, double y1, double z, int nx, int ny, bool up) {
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            double a = x0 + (x1 - x0) * i / nx, b = x0 + (x1 - x0) * (i + 1) / nx;
            double c = y0 + (y1 - y0) * j / ny, d = y0 + (y1 - y0) * (j + 1) / ny;
            if (up) quad(part, {a, c, z}, {b, c, z}, {b, d, z}, {a, d, z});
            else quad(part, {a, c, z}, {a, d, z}, {b, d, z}, {b, c, z});
        }
}

// The ruler: the unit box, split along its length so that the translucent
// sorting has pieces to order.
Model3D *ruler(void) {
    std::vector<Part> parts(1);
    Part &p = parts[0];
    p.material = 0;
    const int n = 16;
    grid(p, 0, 0, 1, 1, 1, n, 4, true);
    grid(p, 0, 0, 1, 1, 0, n, 4, false);
    for (int i = 0; i < n; ++i) {
        double a = (double)i / n, b = (double)(i + 1) / n;
        quad(p, {a, 0, 0}, {b, 0, 0}, {b, 0, 1}, {a, 0, 1});   // the graduated edge, y = 0
        quad(p, {b, 1, 0}, {a, 1, 0}, {a, 1, 1}, {b, 1, 1});
    }
    quad(p, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1});
    quad(p, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1});
    return build(parts, {{0.5, 0.5, 1.0}});
}

// The protractor: the half-disc of radius 1 below the x axis.
Model3D *protractor(void) {
    std::vector<Part> parts(1);
    Part &p = parts[0];
    p.material = 0;
    const int n = 90;
    for (int i = 0; i < n; ++i) {
        double a0 = -M_PI * i / n, a1 = -M_PI * (i + 1) / n;
        Vec u = {cos(a0), sin(a0), 0}, w = {cos(a1), sin(a1), 0};
        if (i == 0) u.y = 0;
        if (i == n - 1) w.y = 0;
        triangle(p, {0, 0, 1}, {w.x, w.y, 1}, {u.x, u.y, 1});
        triangle(p, {0, 0, 0}, {u.x, u.y, 0}, {w.x, w.y, 0});
        quad(p, {w.x, w.y, 0}, {u.x, u.y, 0}, {u.x, u.y, 1}, {w.x, w.y, 1});
    }
    quad(p, {1, 0, 0}, {-1, 0, 0}, {-1, 0, 1}, {1, 0, 1});
    return build(parts, {{0.5, 0.5, 1.0}});
}

// The set square: the right triangle (0, 0), (1, 0), (0, 1) with a window.
Model3D *set_square(void) {
    std::vector<Part> parts(1);
    Part &p = parts[0];
    p.material = 0;
    const int n = 12;
    const Vec outer[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double a = 0.12, s = 0.55;
    const Vec inner[3] = {{a, a, 0}, {a + s, a, 0}, {a, a + s, 0}};
    auto along = [&](const Vec *corners, int k) {
        int side = k / n;
        double t = (double)(k % n) / n;
        Vec from = corners[side], to = corners[(side + 1) % 3];
        return Vec{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, 0};
    };
    for (int k = 0; k < 3 * n; ++k) {
        Vec o0 = along(outer, k), o1 = along(outer, (k + 1) % (3 * n));
        Vec i0 = along(inner, k), i1 = along(inner, (k + 1) % (3 * n));
        auto at = [](Vec v, double z) { return Vec{v.x, v.y, z}; };
        quad(p, at(o0, 1), at(o1, 1), at(i1, 1), at(i0, 1));
        quad(p, at(o0, 0), at(i0, 0), at(i1, 0), at(o1, 0));
        quad(p, at(o0, 0), at(o1, 0), at(o1, 1), at(o0, 1));
        quad(p, at(i1, 0), at(i0, 0), at(i0, 1), at(i1, 1));
    }
    return build(parts, {{0.5, 0.5, 1.0}});
}

int write(const std::string &folder, const char *name, Model3D *model) {
    TextBuffer buffer = {};
    int ok = model && write_scene_model(&buffer, model) == 1;
    if (ok) {
        const std::string path = folder + "/" + name;
        FILE *file = fopen(path.c_str(), "wb");
        ok = file && fwrite(buffer.data, 1, (size_t)buffer.length, file) == (size_t)buffer.length;
        if (file) ok = fclose(file) == 0 && ok;
        if (!ok) fprintf(stderr, "cannot write %s\n", path.c_str());
    } else {
        fprintf(stderr, "cannot build %s\n", name);
    }
    free_text_buffer(&buffer);
    free_model3d(model);
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <resources/opengl folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int ok = write(folder, "compasses.xml", compass());
    ok = write(folder, "ruler.xml", ruler()) && ok;
    ok = write(folder, "draft.xml", set_square()) && ok;
    ok = write(folder, "protractor.xml", protractor()) && ok;
    return ok ? 0 : 1;
}
