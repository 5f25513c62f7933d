// 3D Studio files built in code: chunk by chunk, little-endian, so that a test
// names every byte it feeds the importer, good or bad.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace f3ds {

inline std::string u16(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string u32(uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}
inline std::string f32(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return u32(bits);
}
inline std::string cstr(const std::string &s) { return s + std::string(1, '\0'); }

// A chunk whose length counts its header and content; `length` overrides it.
inline std::string chunk(unsigned id, const std::string &content, int64_t length = -1) {
    return u16(id) + u32(length < 0 ? uint32_t(6 + content.size()) : uint32_t(length)) + content;
}

inline std::string file(const std::string &editor_content) { return chunk(0x4D4D, chunk(0x3D3D, editor_content)); }
inline std::string object(const std::string &name, const std::string &content) {
    return chunk(0x4000, cstr(name) + content);
}
inline std::string trimesh(const std::string &content) { return chunk(0x4100, content); }

inline std::string vertices(const std::vector<float> &xyz) {
    std::string s = u16(unsigned(xyz.size() / 3));
    for (float v : xyz) s += f32(v);
    return chunk(0x4110, s);
}
inline std::string faces(const std::vector<unsigned> &abc, const std::string &subchunks = "") {
    std::string s = u16(unsigned(abc.size() / 3));
    for (size_t i = 0; i < abc.size(); i += 3) s += u16(abc[i]) + u16(abc[i + 1]) + u16(abc[i + 2]) + u16(7);
    return chunk(0x4120, s + subchunks);
}
inline std::string face_material(const std::string &name, unsigned faces = 0) {
    std::string s = cstr(name) + u16(faces);
    for (unsigned i = 0; i < faces; ++i) s += u16(i);
    return chunk(0x4130, s);
}
inline std::string uvs(const std::vector<float> &uv) {
    std::string s = u16(unsigned(uv.size() / 2));
    for (float v : uv) s += f32(v);
    return chunk(0x4140, s);
}
// A 24-bit colour chunk inside one of 0xA010 (ambient), 0xA020 (diffuse), 0xA030 (specular).
inline std::string colour(unsigned id, unsigned r, unsigned g, unsigned b) {
    return chunk(id, chunk(0x0011, std::string{char(r), char(g), char(b)}));
}
// The same colour given as three floats, as some writers give it: sub-chunk
// 0x0010 (or 0x0013, its gamma-corrected twin).
inline std::string float_colour(unsigned id, float r, float g, float b, unsigned sub = 0x0010) {
    return chunk(id, chunk(sub, f32(r) + f32(g) + f32(b)));
}
inline std::string texture(const std::string &file_name) { return chunk(0xA200, chunk(0xA300, cstr(file_name))); }
inline std::string material(const std::string &name, const std::string &content) {
    return chunk(0xAFFF, chunk(0xA000, cstr(name)) + content);
}

// A cube of side 2 around the origin, four vertices per face (24), with uvs
// and the material `material_name`, named "cube".
inline std::string cube_object(const std::string &material_name) {
    static const float corners[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}};
    std::vector<float> xyz, uv;
    std::vector<unsigned> tri;
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            for (int a = 0; a < 3; ++a) xyz.push_back(corners[f][k][a]);
            uv.push_back(k == 1 || k == 2 ? 1.0f : 0.0f);
            uv.push_back(k >= 2 ? 1.0f : 0.0f);
        }
        const unsigned b = unsigned(4 * f);
        tri.insert(tri.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    return object("cube", trimesh(vertices(xyz) + uvs(uv) + faces(tri, face_material(material_name, 12))));
}

// The textured cube: a material "wood" with the texture file named, then the cube.
inline std::string textured_cube(const std::string &texture_name = "wood.jpg") {
    return file(material("wood", colour(0xA020, 200, 150, 90) + texture(texture_name)) + cube_object("wood"));
}

// A textured grid of columns x rows vertices (at most 65535), its cells split
// in two triangles; every `repeat`-th vertex repeats the one before it, as a
// texture seam does.
inline std::string textured_grid(unsigned columns, unsigned rows, unsigned repeat = 16) {
    std::vector<float> xyz, uv;
    std::vector<unsigned> tri;
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c) {
            const unsigned i = r * columns + c;
            const unsigned at = repeat && i % repeat == 0 && i ? i - 1 : i;
            const float x = float(at % columns), y = float(at / columns);
            xyz.insert(xyz.end(), {x, y, 0.25f * float((at * 7) % 5)});
            uv.insert(uv.end(), {x / float(columns), y / float(rows)});
        }
    for (unsigned r = 0; r + 1 < rows && tri.size() / 3 < 65535; ++r)
        for (unsigned c = 0; c + 1 < columns && tri.size() / 3 + 2 <= 65535; ++c) {
            const unsigned a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
            tri.insert(tri.end(), {a, b, e, a, e, d});
        }
    return file(material("grid", colour(0xA020, 255, 255, 255) + texture("grid.png")) +
                object("grid", trimesh(vertices(xyz) + uvs(uv) + faces(tri, face_material("grid")))));
}

} // namespace f3ds
