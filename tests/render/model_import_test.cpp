// The 3D Studio import over files built in code: what a good file gives, what
// a bad one is refused for or where its walk ends, texture names, and the
// coincident-vertex rule against its pairwise statement.
#include "core/base/core_memory.h"
#include "core/document/model3d.h"
#include "core/document/model_import.h"
#include "render/model_import_fuzz.h"
#include "support/model_3ds_fixtures.h"

#include <gtest/gtest.h>

#include <math.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace f3ds;

// The host's file reader, served from memory for this program.
static std::map<std::string, std::string> g_files;
// Every name the import asks the host for, in order, with a null name recorded as "".
static std::vector<std::string> g_asked;

// Stands in for the host's reader. The size is zeroed first so a miss reports 0. A hit returns a
// fresh copy from allocate_copy, and the size is written only when that copy was made.
char *readResourceFile(const char *name, int *size) {
    if (size) *size = 0;
    g_asked.push_back(name ? name : "");
    auto it = name ? g_files.find(name) : g_files.end();
    if (it == g_files.end()) return nullptr;
    char *block = static_cast<char *>(allocate_copy(it->second.data(), it->second.size()));
    if (block && size) *size = (int)it->second.size();
    return block;
}

namespace {

// Installs the served files for one test and empties the request log; the destructor empties both
// so later tests are served nothing. Copying is deleted so no second object clears the files
// early.
struct Files {
    explicit Files(std::initializer_list<std::pair<const std::string, std::string>> files) {
        g_files = files;
        g_asked.clear();
    }
    Files(const Files &) = delete;
    ~Files() {
        g_files.clear();
        g_asked.clear();
    }
};

// Imports without a preview: preview size 0 and a null preview pointer.
Model3D *import(const std::string &bytes) { return import_3ds_model(0, (int)bytes.size(), bytes.data(), nullptr); }

// The grey each component of a material's colours takes when the file gives no colour chunk.
const double kDefault = 0.360784313725;

void expect_vec(const double *v, double x, double y, double z, const char *what) {
    EXPECT_NEAR(x, v[0], 1e-12) << what;
    EXPECT_NEAR(y, v[1], 1e-12) << what;
    EXPECT_NEAR(z, v[2], 1e-12) << what;
}

// One triangle at (0,0,0), (1,0,0), (0,1,0). extra is placed inside the face list, where group
// chunks such as face_material belong.
std::string triangle_object(const std::string &name, const std::string &extra = "") {
    return object(name, trimesh(vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}) + faces({0, 1, 2}, extra)));
}

} // namespace

TEST(ModelImport, MaterialsMeshesAndTexturesAsTheFileGivesThem) {
    Files files({{"wood.jpg", "JPEGBYTES"}});
    struct Case {
        const char *name;
        std::string bytes;
        void (*check)(const Model3D *);
    } cases[] = {
        {"ambient red, diffuse green: swapped into the model's slots",
         file(material("m", colour(0xA010, 255, 0, 0) + colour(0xA020, 0, 255, 0) + colour(0xA030, 0, 0, 51)) +
              triangle_object("t", face_material("m"))),
         [](const Model3D *m) {
             ASSERT_EQ(1u, m->material_count);
             ASSERT_EQ(&m->materials[0], m->meshes[0].material);
             // Chunk 0xA010 held red and 0xA020 green, yet the ambient slot gets green: the two
             // land in each other's slots.
             expect_vec(m->materials[0].ambiant, 0, 1, 0, "ambiant");
             expect_vec(m->materials[0].diffuse, 1, 0, 0, "diffuse");
             // Byte 51 becomes 51/255 = 0.2.
             expect_vec(m->materials[0].specular, 0, 0, 0.2, "specular");
             EXPECT_STREQ("m", m->materials[0].name);
             EXPECT_STREQ("t", m->meshes[0].name);
         }},
        {"a material without colour chunks keeps the default grey",
         file(material("plain", "") + triangle_object("t", face_material("plain"))),
         [](const Model3D *m) {
             expect_vec(m->materials[0].ambiant, kDefault, kDefault, kDefault, "ambiant");
             expect_vec(m->materials[0].diffuse, kDefault, kDefault, kDefault, "diffuse");
             expect_vec(m->materials[0].specular, kDefault, kDefault, kDefault, "specular");
             EXPECT_EQ(nullptr, m->materials[0].texture);
         }},
        {"y is negated",
         file(object("p", trimesh(vertices({1, 2, 3})))),
         [](const Model3D *m) {
             // A vertex (1,2,3) comes back as (1,-2,3).
             ASSERT_EQ(1u, m->meshes[0].vertex_count);
             expect_vec(m->meshes[0].vertices, 1, -2, 3, "vertex");
         }},
        {"two materials naming one texture file: one entry, read once",
         file(material("a", texture("wood.jpg")) + material("b", texture("wood.jpg")) +
              triangle_object("t", face_material("b"))),
         [](const Model3D *m) {
             ASSERT_EQ(1u, m->texture_count);
             // The second material reuses the first entry, so the host is asked only once.
             EXPECT_EQ(1u, g_asked.size());
             EXPECT_EQ(&m->textures[0], m->materials[0].texture);
             EXPECT_EQ(&m->textures[0], m->materials[1].texture);
             EXPECT_EQ(std::string("JPEGBYTES"), std::string((const char *)m->textures[0].data, 9));
         }},
        {"a group chunk before any material leaves the mesh without one",
         file(triangle_object("t", face_material("m")) + material("m", "")),
         [](const Model3D *m) { EXPECT_EQ(nullptr, m->meshes[0].material); }},
        {"a group naming a missing material leaves the mesh without one",
         file(material("m", "") + triangle_object("t", face_material("other"))),
         [](const Model3D *m) { EXPECT_EQ(nullptr, m->meshes[0].material); }},
        {"a later group of the same mesh replaces the material",
         file(material("a", "") + material("b", "") +
              triangle_object("t", face_material("a") + face_material("b"))),
         [](const Model3D *m) { EXPECT_EQ(&m->materials[1], m->meshes[0].material); }},
        {"an object holding a light gives an empty mesh",
         file(object("lamp", chunk(0x4600, f32(1) + f32(2) + f32(3)))),
         [](const Model3D *m) {
             // The light chunk 0x4600 is not read as geometry, but the object still counts as a
             // mesh.
             ASSERT_EQ(1u, m->mesh_count);
             EXPECT_EQ(0u, m->meshes[0].vertex_count);
             EXPECT_EQ(0u, m->meshes[0].triangle_count);
         }},
        {"a texture that cannot be read leaves the material without one",
         file(material("m", texture("missing.png"))),
         [](const Model3D *m) {
             // The missing file gives no texture entry and the material keeps a null texture.
             EXPECT_EQ(0u, m->texture_count);
             EXPECT_EQ(nullptr, m->materials[0].texture);
         }},
        {"a material inside an object is counted and kept",
         file(object("t", material("inner", colour(0xA020, 255, 0, 0)) +
                              trimesh(vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}) + faces({0, 1, 2}, face_material("inner"))))),
         [](const Model3D *m) {
             // Chunk 0xA020 here is red, so under the slot swap it shows up as the ambient colour.
             ASSERT_EQ(1u, m->material_count);
             EXPECT_EQ(&m->materials[0], m->meshes[0].material);
             expect_vec(m->materials[0].ambiant, 1, 0, 0, "ambiant");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case because the shared-texture case counts requests.
        g_asked.clear();
        Model3D *model = import(c.bytes);
        ASSERT_NE(nullptr, model);
        c.check(model);
        // The same bytes must also pass the fuzz step: promises kept and the scene text reading
        // back.
        EXPECT_EQ(1, fuzz_model_import_once((const unsigned char *)c.bytes.data(), c.bytes.size()));
        free_model3d(model);
    }
}

// Normals sum the unnormalised face cross products, so larger faces weigh more. Coincident
// vertices share one normal only when the mesh's material has a texture.
TEST(ModelImport, NormalsAreAreaWeightedAndSharedOnlyInTexturedMeshes) {
    Files files({{"t.png", "PNG"}});
    // Two triangles over the edge (0,0,0)-(1,0,0): one in the plane z = 0
    // (area 1), one in the plane y = 0 (area 2, y negated on import); vertex 4
    // is on no face.
    const std::string mesh_bytes = trimesh(vertices({0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 9, 9, 9}) +
                                           faces({0, 1, 2, 1, 0, 3}));
    Model3D *model = import(file(object("m", mesh_bytes)));
    ASSERT_NE(nullptr, model);
    const double *n = model->meshes[0].normals;
    ASSERT_EQ(5u, model->meshes[0].normal_count);
    // Face (0,1,2): (V2-V0) x (V1-V0) = (0,-2,0) x (1,0,0) = (0,0,2); face
    // (1,0,3): (V3-V1) x (V0-V1) = (-1,0,4) x (-1,0,0) = (0,-4,0).
    const double s = sqrt(20.0);
    // Vertices 0 and 1 are on both faces: (0,0,2) + (0,-4,0) = (0,-4,2), divided by its length
    // sqrt(20).
    expect_vec(&n[0], 0, -4 / s, 2 / s, "shared vertex 0");
    expect_vec(&n[3], 0, -4 / s, 2 / s, "shared vertex 1");
    // Vertex 2 is on face (0,1,2) only, so it takes (0,0,2) normalised.
    expect_vec(&n[6], 0, 0, 1, "vertex of face 1 only");
    expect_vec(&n[9], 0, -1, 0, "vertex of face 2 only");
    const double r = 1 / sqrt(3.0);
    // A vertex on no face gets (1,1,1)/sqrt(3), still of unit length.
    expect_vec(&n[12], r, r, r, "isolated vertex");
    free_model3d(model);

    // Vertex 3 repeats vertex 0 at the same place, on another face.
    const std::string seam = trimesh(vertices({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}) +
                                     faces({0, 1, 2, 3, 4, 1}, face_material("m")));
    // The texture entry exists only when the material names t.png, which the fixture serves.
    for (int textured = 0; textured < 2; ++textured) {
        SCOPED_TRACE(textured ? "textured" : "untextured");
        Model3D *m = import(file(material("m", textured ? texture("t.png") : "") + object("s", seam)));
        ASSERT_NE(nullptr, m);
        ASSERT_EQ(textured ? 1u : 0u, m->texture_count);
        const double *v0 = &m->meshes[0].normals[0], *v3 = &m->meshes[0].normals[9];
        const bool same = v0[0] == v3[0] && v0[1] == v3[1] && v0[2] == v3[2];
        // Vertex 0's normal, from face (0,1,2), would be +z alone and vertex 3's, from face
        // (3,4,1), would be -y. They are equal only when the textured rule merges coincident
        // vertices.
        EXPECT_EQ(textured == 1, same);
        free_model3d(m);
    }
}

// Colours written as floats are read as floats: taken as bytes, the rest of
// the floats was walked as chunk headers, which ended the walk there and
// dropped every mesh after the first such material.
TEST(ModelImport, FloatColoursAreReadAndTheWalkGoesOn) {
    // In the first case the 0xA010 floats end in the diffuse slot and the 0xA020 floats in the
    // ambient slot, the same swap the byte colours get. In the second case the byte triple
    // (255,0,0) is what the slot holds, not the later 0x0013 floats (0,1,0). In the third case
    // -0.5 clamps to 0 and 2 to 1.
    struct Case {
        const char *name;
        std::string colours;
        double ambiant[3], diffuse[3], specular[3];
    } cases[] = {
        {"float colours",
         float_colour(0xA010, 0.875f, 0.125f, 0.375f) + float_colour(0xA020, 0.5f, 0.25f, 1) +
             float_colour(0xA030, 0, 0, 0.75f),
         {0.5, 0.25, 1},
         {0.875, 0.125, 0.375},
         {0, 0, 0.75}},
        {"gamma-corrected floats after the bytes of the same colour",
         chunk(0xA020, chunk(0x0011, std::string{char(255), 0, 0}) + chunk(0x0013, f32(0) + f32(1) + f32(0))),
         {1, 0, 0},
         {kDefault, kDefault, kDefault},
         {kDefault, kDefault, kDefault}},
        {"components beyond 0..1 are clamped",
         float_colour(0xA020, -0.5f, 2, 0.5f, 0x0013),
         {0, 1, 0.5},
         {kDefault, kDefault, kDefault},
         {kDefault, kDefault, kDefault}},
    };
    // A second object "u" follows the material, so a misread colour would show as a missing mesh.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes =
            file(material("m", c.colours) + triangle_object("t", face_material("m")) + triangle_object("u"));
        Model3D *model = import(bytes);
        ASSERT_NE(nullptr, model);
        ASSERT_EQ(2u, model->mesh_count);
        // The object after the material must arrive whole, with its triangle.
        EXPECT_EQ(1u, model->meshes[1].triangle_count);
        ASSERT_EQ(1u, model->material_count);
        EXPECT_EQ(&model->materials[0], model->meshes[0].material);
        expect_vec(model->materials[0].ambiant, c.ambiant[0], c.ambiant[1], c.ambiant[2], "ambiant");
        expect_vec(model->materials[0].diffuse, c.diffuse[0], c.diffuse[1], c.diffuse[2], "diffuse");
        expect_vec(model->materials[0].specular, c.specular[0], c.specular[1], c.specular[2], "specular");
        // Float colours must also survive the scene-text round trip.
        EXPECT_EQ(1, fuzz_model_import_once((const unsigned char *)bytes.data(), bytes.size()));
        free_model3d(model);
    }
}

// Covers: chunks outside their parent, repeated lists, an index equal to the vertex count, uv
// counts other than the vertex count, and NaN or infinite numbers.
TEST(ModelImport, BadFilesAreRefused) {
    const std::string tri = trimesh(vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}) + faces({0, 1, 2}));
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"a header cut short", std::string("\x4D\x4D\x06\x00", 4)},
        {"another first chunk", chunk(0x3D3D, triangle_object("t"))},
        {"a vertex list before any object", file(vertices({0, 0, 0}) + triangle_object("t"))},
        {"a vertex list after its object ended", file(chunk(0x4000, cstr("t")) + vertices({0, 0, 0}))},
        {"a face list outside any object", file(faces({0, 0, 0}))},
        {"a uv list outside any object", file(uvs({0, 0}))},
        {"a group chunk outside any object", file(face_material("m"))},
        {"a material name outside any material", file(chunk(0xA000, cstr("m")))},
        {"a colour outside any material", file(colour(0xA010, 1, 2, 3))},
        {"a texture file outside any material", file(texture("wood.jpg"))},
        {"a colour after its material ended", file(chunk(0xAFFF, "") + colour(0xA020, 1, 2, 3))},
        {"a repeated vertex list", file(object("t", trimesh(vertices({0, 0, 0}) + vertices({1, 1, 1}))))},
        {"a repeated face list", file(object("t", trimesh(vertices({0, 0, 0}) + faces({0, 0, 0}) + faces({0, 0, 0}))))},
        {"a repeated uv list", file(object("t", trimesh(vertices({0, 0, 0}) + uvs({0, 0}) + uvs({0, 0}))))},
        {"an index at the vertex count", file(object("t", trimesh(vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}) + faces({0, 1, 3}))))},
        {"faces without vertices", file(object("t", trimesh(faces({0, 0, 0}))))},
        {"fewer uvs than vertices", file(object("t", tri + uvs({0, 0})))},
        {"more uvs than vertices", file(object("t", tri + uvs({0, 0, 1, 0, 0, 1, 1, 1})))},
        {"a coordinate that is not a number", file(object("t", trimesh(vertices({0, NAN, 0}))))},
        {"an infinite uv", file(object("t", trimesh(vertices({0, 0, 0})) + uvs({INFINITY, 0})))},
        {"a float colour that is not a number",
         file(material("m", float_colour(0xA020, 0, NAN, 0)) + triangle_object("t", face_material("m")))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A refused file gives null, so there is nothing to free.
        EXPECT_EQ(nullptr, import(c.bytes));
    }
    // Null data with a positive size is refused rather than read.
    EXPECT_EQ(nullptr, import_3ds_model(0, 10, nullptr, nullptr));
}

// A file holds at most 65535 objects, materials and texture names, as many as
// the format counts a mesh's vertices with: each costs the import far more
// than its few bytes, so that a 64 MiB file of empty objects took gigabytes
// and minutes, and each texture name asks the host for a file.
TEST(ModelImport, FilesOfMoreRecordsThanTheFormatCountsAreRefused) {
    // A file with exactly this many records imports, and one more is refused.
    const unsigned most = 65535;
    auto repeated = [](const std::string &piece, unsigned count) {
        std::string all;
        all.reserve(piece.size() * count);
        for (unsigned i = 0; i < count; ++i) all += piece;
        return all;
    };
    struct Case {
        const char *name;
        std::function<std::string(unsigned)> bytes;
        // The model field that must equal the record count; null for texture names, which have no
        // count of their own.
        unsigned Model3D::*count;
    } cases[] = {
        {"empty objects", [&](unsigned n) { return file(triangle_object("t") + repeated(object("", ""), n - 1)); },
         &Model3D::mesh_count},
        {"empty materials", [&](unsigned n) { return file(repeated(chunk(0xAFFF, ""), n) + triangle_object("t")); },
         &Model3D::material_count},
        {"texture names of one material",
         [&](unsigned n) { return file(material("m", repeated(texture("x.png"), n)) + triangle_object("t")); },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_asked.clear();
        // With n = 65535, the objects case is one triangle object plus 65534 empty ones.
        Model3D *model = import(c.bytes(most));
        ASSERT_NE(nullptr, model);
        if (c.count) EXPECT_EQ(most, model->*c.count);
        free_model3d(model);
        g_asked.clear();
        EXPECT_EQ(nullptr, import(c.bytes(most + 1)));
        // The texture names would each ask the host, so the request log shows the count is checked
        // before any texture is read.
        EXPECT_TRUE(g_asked.empty()) << "refused before any file is asked for";
    }
}

// Lengths that step back or past the data end the walk at once, keeping what
// was read before.
TEST(ModelImport, LengthsThatStepBackOrPastTheDataEndTheWalk) {
    // Each broken length ends the walk there, so "u" is never reached and only "t" is kept.
    const std::string tri = triangle_object("t");
    const std::string long_name(300, 'n');
    struct Case {
        const char *name;
        std::string bytes;
        unsigned meshes;
    } cases[] = {
        {"an unknown chunk of length 0", file(tri + chunk(0x1234, "abc", 0) + triangle_object("u")), 1},
        {"an unknown chunk of length 5", file(tri + chunk(0x1234, "abc", 5) + triangle_object("u")), 1},
        {"an unknown chunk reaching past the data", file(tri + chunk(0x1234, "abc", 1000) + triangle_object("u")), 1},
        {"a group chunk shorter than its long name",
         file(object("t", trimesh(vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}) +
                                  faces({0, 1, 2}, chunk(0x4130, cstr(long_name), 20)))) + triangle_object("u")),
         1},
        {"a main chunk of length 0 still descends", chunk(0x4D4D, tri, 0), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Model3D *model = import(c.bytes);
        ASSERT_NE(nullptr, model);
        // A length of 0 on the main chunk still lets the walk go into its children, so "t" is kept
        // there too.
        EXPECT_EQ(c.meshes, model->mesh_count);
        EXPECT_EQ(1, fuzz_model_import_once((const unsigned char *)c.bytes.data(), c.bytes.size()));
        free_model3d(model);
    }
}

// Every prefix of a good file must be either refused or imported with the promises kept.
TEST(ModelImport, AGoodFileCutAtEveryByteEndsAtOnce) {
    Files files({{"wood.jpg", "JPEG"}});
    const std::string good = textured_cube();
    Model3D *whole = import(good);
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(1u, whole->texture_count);
    // A cube whose faces do not share vertices: 6 faces × 4 vertices = 24, each with a uv, and 6 ×
    // 2 = 12 triangles.
    EXPECT_EQ(24u, whole->meshes[0].vertex_count);
    EXPECT_EQ(24u, whole->meshes[0].uv_count);
    EXPECT_EQ(12u, whole->meshes[0].triangle_count);
    free_model3d(whole);
    int refused = 0;
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        const unsigned char *bytes = (const unsigned char *)good.data();
        // The fuzz step returns 1 for a refusal as well as for a sound model.
        ASSERT_EQ(1, fuzz_model_import_once(bytes, cut));
        Model3D *model = import_3ds_model(0, (int)cut, bytes, nullptr);
        refused += model == nullptr;
        free_model3d(model);
    }
    // Cut inside the face list, the zero-filled indices still fit; cut before
    // the vertices, faces with no vertices are refused: both happen.
    EXPECT_GT(refused, 0);
    // At least one prefix must import, so not every cut is refused.
    EXPECT_LT(refused, (int)good.size());
}

// The host is asked for what follows the last '/', '\\' or ':' of the texture name. Names ending
// in such a mark, or in "." or "..", ask for nothing and leave the material untextured.
TEST(ModelImport, TexturesAreAskedForByBaseNameWithinTheModelBudget) {
    const std::string big(40 * 1024 * 1024, 'x');
    Files files({{"wood.jpg", "J"}, {"WOOD.JPG", "U"}, {"secret.png", "S"}, {"a.png", big}, {"b.png", big}});
    struct Case {
        const char *name;
        const char *asked;   // none: the host is not asked
    } cases[] = {
        {"wood.jpg", "wood.jpg"},         {"C:\\MAPS\\WOOD.JPG", "WOOD.JPG"}, {"../secret.png", "secret.png"},
        {"/etc/passwd", "passwd"},        {"c:wood.jpg", "wood.jpg"},         {"..", nullptr},
        {"maps/.", nullptr},              {"maps\\", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_asked.clear();
        Model3D *model = import(file(material("m", texture(c.name))));
        ASSERT_NE(nullptr, model);
        if (c.asked) {
            ASSERT_EQ(1u, g_asked.size());
            EXPECT_EQ(c.asked, g_asked[0]);
        } else {
            EXPECT_TRUE(g_asked.empty());
            EXPECT_EQ(nullptr, model->materials[0].texture);
        }
        if (model->texture_count) {
            // The entry keeps the name as the file wrote it, path included, not the base name.
            EXPECT_STREQ(c.name, model->textures[0].file_name);
        }
        free_model3d(model);
    }
    // Two 40 MiB textures pass the 64 MiB of one model: the second is left out.
    Model3D *model = import(file(material("a", texture("a.png")) + material("b", texture("b.png"))));
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(1u, model->texture_count);
    // The first material's texture fits the budget and is kept; only the one that would exceed it
    // is dropped.
    EXPECT_NE(nullptr, model->materials[0].texture);
    EXPECT_EQ(nullptr, model->materials[1].texture);
    free_model3d(model);
}

TEST(ModelImport, ThePreviewIsCopiedWhenGiven) {
    const std::string bytes = file(triangle_object("t"));
    const char png[] = "PNGDATA";
    // The first argument is the preview's byte count: 7 here.
    Model3D *model = import_3ds_model(7, (int)bytes.size(), bytes.data(), png);
    ASSERT_NE(nullptr, model);
    ASSERT_NE(nullptr, model->preview);
    // A different address shows the preview was copied, not borrowed.
    EXPECT_NE((const void *)png, (const void *)model->preview);
    EXPECT_EQ(0, memcmp(png, model->preview, 7));
    EXPECT_EQ(7, model->preview_size);
    free_model3d(model);
    // A size with a null preview gives no preview.
    model = import_3ds_model(7, (int)bytes.size(), bytes.data(), nullptr);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(nullptr, model->preview);
    free_model3d(model);
}

// Each countdown makes the import fail at a later allocation. The loop ends at the first countdown
// large enough for the whole import, texture included, to succeed. The bound of 100 stops a
// countdown that never gets there.
TEST(ModelImport, RunningOutOfMemoryAtAnyStepLeaksNothing) {
    Files files({{"wood.jpg", "JPEG"}});
    const std::string good = textured_cube();
    for (long countdown = 0;; ++countdown) {
        SCOPED_TRACE(countdown);
        set_allocation_failure_countdown(countdown);
        Model3D *model = import(good);
        // Reset before freeing and asserting, so that cleanup is not itself made to fail.
        set_allocation_failure_countdown(-1);
        if (model && model->texture_count) {
            free_model3d(model);
            break;
        }
        // A failed step may give null or a model without its texture; free_model3d takes both.
        free_model3d(model);
        ASSERT_LT(countdown, 100);
    }
}

// The sorted search for coincident vertices against the pairwise rule as
// stated: every pair j < k in order, a later pair overwriting.
TEST(ModelImport, TwinsBySortingEqualThePairwiseRule) {
    // A fixed seed makes each round repeatable under SCOPED_TRACE.
    std::mt19937 random(12345);
    // -0.0 equals 0.0 under ==, so those vertices count as coincident. NaN equals nothing, so a
    // vertex with NaN has no twin.
    const double places[] = {0.0, -0.0, 1.0, 2.5, NAN};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const unsigned count = 1 + random() % 60;
        std::vector<double> v(3 * count);
        // Only every fourth round draws NaN; the rest use three values, so many vertices coincide.
        for (double &x : v) x = places[random() % (round % 4 == 0 ? 5 : 3)];
        // got is prefilled with 7 so that an entry the search leaves unwritten differs from both
        // -1 and any expected index.
        std::vector<int> expected(count, -1), got(count, 7);
        // Loop order decides the final value. With vertices 0, 1 and 2 coincident, the assignments
        // run 0→1, 1→0, 0→2, 2→0, 1→2, 2→1, ending with 0→2, 1→2 and 2→1.
        for (unsigned j = 0; j < count; ++j)
            for (unsigned k = j + 1; k < count; ++k)
                if (v[3 * j] == v[3 * k] && v[3 * j + 1] == v[3 * k + 1] && v[3 * j + 2] == v[3 * k + 2]) {
                    expected[j] = (int)k;
                    expected[k] = (int)j;
                }
        // A return of 1 is success; vertices without a twin must come back as -1.
        ASSERT_EQ(1, find_coincident_vertices(v.data(), count, got.data()));
        EXPECT_EQ(expected, got);
    }
}
