/*
 * Tests the text format for 3D scene models: the writer's exact layout and its line breaks,
 * write-read-write round trips, the writer's refusals and its behaviour when an append fails, the
 * reader's tolerances and refusals, running out of memory, and randomly mutated input. build_model
 * makes models in code through the core's allocator so free_model3d can release them, deriving
 * every value from a running seed. Texts come from strings in code, from files in
 * tests/data/scene, and from mutations with a fixed or environment-given seed; each is also passed
 * to fuzz_scene_model_once. Tests that force allocation failures set a countdown and put it back
 * to -1 straight after each attempt.
 */
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/document/model3d.h"
#include "render/scene_model_fuzz.h"

#include <gtest/gtest.h>
#include <ctype.h>
#include <dirent.h>
#include <locale.h>
#include <math.h>
#include <string.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Models built in code, through the core's allocator so that free_model3d
// releases them.

struct MeshSpec {
    // Also sets the normal count, and the uv count when uvs is true.
    int vertices;
    bool uvs;
    int material;  // -1: none
    // Triangle indices are taken modulo the vertex count, so a mesh with triangles needs at least
    // one vertex.
    int triangles;
};

struct ModelShape {
    // 0 gives a model with no preview.
    int preview_bytes;
    // Sizes in bytes; a size of 0 gives a texture whose data pointer is null.
    std::vector<int> texture_sizes;
    std::vector<int> material_textures;  // per material: texture index or -1
    std::vector<MeshSpec> meshes;
};

// Reals of every magnitude the writer meets, with six decimals or fewer so that
// they survive the text unchanged.
double sample_real(int i) {
    // i * 7919 % 2001 - 1000 lies in -1000..1000 for non-negative i, so each value has three
    // decimals in [-1, 1] before scaling. For example, i = 1 gives 1916 - 1000 = 916, so 0.916 *
    // 0.001 = 0.000916; i = 3 gives 0.746 * 1e6 = 746000.
    static const double scales[] = {1.0, 0.001, 250.0, 1e6};
    return ((i * 7919) % 2001 - 1000) / 1000.0 * scales[i % 4];
}

template <typename T>
T *cleared(size_t count) {
    // A zero count gives null instead of an allocation, which is what the empty arrays of a model
    // hold.
    return count ? static_cast<T *>(alloc_zeroed_block(count * sizeof(T))) : nullptr;
}

Model3D *build_model(const ModelShape &shape) {
    // Zeroed, so every count left unset is 0 and every pointer is null.
    Model3D *model = cleared<Model3D>(1);
    // One counter runs through materials, vertices, normals and uvs in turn. Values therefore
    // differ by position, and the same shape always gives the same model.
    int seed = 1;
    if (shape.preview_bytes) {
        model->preview_size = shape.preview_bytes;
        model->preview = cleared<unsigned char>(shape.preview_bytes);
        for (int i = 0; i < shape.preview_bytes; ++i) model->preview[i] = (unsigned char)(i * 31 + 7);
    }
    model->texture_count = (unsigned)shape.texture_sizes.size();
    model->textures = cleared<ModelTexture>(model->texture_count);
    for (size_t t = 0; t < shape.texture_sizes.size(); ++t) {
        model->textures[t].size = shape.texture_sizes[t];
        model->textures[t].data = cleared<unsigned char>(shape.texture_sizes[t]);
        for (int i = 0; i < shape.texture_sizes[t]; ++i) model->textures[t].data[i] = (unsigned char)(i * 13 + t);
    }
    model->material_count = (unsigned)shape.material_textures.size();
    model->materials = cleared<ModelMaterial>(model->material_count);
    for (size_t m = 0; m < shape.material_textures.size(); ++m) {
        ModelMaterial *material = &model->materials[m];
        // Points into the model's own texture array; the text stores it as an index, and the
        // round-trip test compares it as one.
        if (shape.material_textures[m] >= 0) material->texture = &model->textures[shape.material_textures[m]];
        for (int c = 0; c < 3; ++c) {
            // (seed % 256) / 255 keeps every colour channel in [0, 1].
            material->ambiant[c] = (seed++ % 256) / 255.0;
            material->diffuse[c] = (seed++ % 256) / 255.0;
            material->specular[c] = (seed++ % 256) / 255.0;
        }
    }
    model->mesh_count = (unsigned)shape.meshes.size();
    model->meshes = cleared<ModelMesh>(model->mesh_count);
    for (size_t i = 0; i < shape.meshes.size(); ++i) {
        const MeshSpec &m = shape.meshes[i];
        ModelMesh *mesh = &model->meshes[i];
        mesh->vertex_count = mesh->normal_count = (unsigned)m.vertices;
        mesh->vertices = cleared<double>(3 * m.vertices);
        mesh->normals = cleared<double>(3 * m.vertices);
        for (int k = 0; k < 3 * m.vertices; ++k) {
            mesh->vertices[k] = sample_real(seed++);
            // Divided by 1e6 so normals stay within [-1, 1] whichever scale sample_real picked.
            mesh->normals[k] = sample_real(seed++) / 1e6;
        }
        if (m.uvs) {
            mesh->uv_count = (unsigned)m.vertices;
            mesh->uvs = cleared<double>(2 * m.vertices);
            // (seed % 1000) / 999 keeps each uv in [0, 1].
            for (int k = 0; k < 2 * m.vertices; ++k) mesh->uvs[k] = (seed++ % 1000) / 999.0;
        }
        mesh->triangle_count = (unsigned)m.triangles;
        mesh->triangles = cleared<int>(3 * m.triangles);
        // With 3 vertices, k = 0, 1, 2 give 1, 6 % 3 = 0 and 11 % 3 = 2, so every index stays
        // below the vertex count.
        for (int k = 0; k < 3 * m.triangles; ++k) mesh->triangles[k] = (k * 5 + 1) % m.vertices;
        if (m.material >= 0) mesh->material = &model->materials[m.material];
    }
    // Runs after every mesh is filled, so the bounds cover all vertices.
    compute_model3d_bounds(model);
    return model;
}

std::string written(const Model3D *model) {
    TextBuffer buffer = {};
    // EXPECT rather than ASSERT, so a refused write still returns whatever text the buffer holds.
    EXPECT_EQ(1, write_scene_model(&buffer, model));
    // A buffer that was never grown has null data and is read as an empty text.
    std::string text(buffer.data ? buffer.data : "", buffer.length);
    free_text_buffer(&buffer);
    return text;
}

// The reader takes a pointer and a length, so the text needs no terminating nul; the cut-text test
// relies on this.
Model3D *read_text(const std::string &text) { return read_scene_model(text.data(), (int)text.size()); }

// A whole scene around the given body of one object with one material and
// one texture, so that the format cases stay short.
std::string scene_with_object(const std::string &object_body) {
    // The texture's size of 3 matches its four base64 characters, so only the body passed in
    // varies between cases.
    return "<scene><textures count=\"1\"><texture id=\"0\" size=\"3\">AQID</texture></textures>"
           "<materials count=\"1\"><material id=\"0\"><ambiant>1 1 1</ambiant></material></materials>"
           "<objects count=\"1\"><object id=\"0\">" +
           object_body + "</object></objects></scene>";
}

// A 20-byte preview, and textures of 5, 0 and 64 bytes. Material 0 has no texture, material 1 uses
// texture 2 and material 2 uses texture 0. The meshes are one with uvs on material 1, a 65-vertex
// mesh with 40 triangles that spills onto a second number line, an empty mesh on material 2, and a
// four-vertex mesh with uvs.
const ModelShape kFullSpec = {
    20,
    {5, 0, 64},
    {-1, 2, 0},
    {{3, true, 1, 1}, {65, false, -1, 40}, {0, false, 2, 0}, {4, true, -1, 2}},
};

// ---------------------------------------------------------------------------
// Writer.

TEST(SceneFormat, WritesTheLineTemplatesExactly) {
    // A 2-byte preview, one 1-byte texture, material 0 on texture 0, material 1 with none, a
    // one-vertex mesh with uvs on material 0, and an empty mesh.
    ModelShape shape = {2, {1}, {0, -1}, {{1, true, 0, 1}, {0, false, -1, 0}}};
    Model3D *model = build_model(shape);
    // Built values are overwritten with hand-picked ones so the expected text can be written out
    // by hand.
    model->preview[0] = 'P';
    model->preview[1] = 'N';
    model->textures[0].data[0] = 'x';
    const double colours[3][3] = {{0.360784, 0.5, 1}, {0, 0.25, 0.75}, {1, 1, 1}};
    memcpy(model->materials[0].ambiant, colours[0], sizeof colours[0]);
    memcpy(model->materials[0].diffuse, colours[1], sizeof colours[1]);
    memcpy(model->materials[0].specular, colours[2], sizeof colours[2]);
    memset(model->materials[1].ambiant, 0, sizeof(double) * 3);
    memset(model->materials[1].diffuse, 0, sizeof(double) * 3);
    memset(model->materials[1].specular, 0, sizeof(double) * 3);
    // 0.0000004 is written as 0.000000, since the writer keeps six decimals.
    const double vertex[3] = {1.5, -2, 0.0000004}, normal[3] = {0, 0, 1}, uv[2] = {0.25, 1};
    memcpy(model->meshes[0].vertices, vertex, sizeof vertex);
    memcpy(model->meshes[0].normals, normal, sizeof normal);
    memcpy(model->meshes[0].uvs, uv, sizeof uv);
    // An empty mesh still gets vertices, normals and triangles with count 0, but no uvs and no
    // material_id. A material without a texture has no texture_id, and shininess is always written
    // as 0. Every number in a list is followed by one space.
    const char *expected =
        "<scene>\n"
        "\t<version>1.0</version>\n"
        "\t\t<preview size=\"2\">\n\t\t\tUE4=\n\t\t</preview>\n"
        "\t<textures count=\"1\">\n"
        "\t\t<texture id=\"0\" size=\"1\">\n\t\t\teA==\n\t\t</texture>\n"
        "\t</textures>\n"
        "\t<materials count=\"2\">\n"
        "\t\t<material id=\"0\">\n"
        "\t\t\t<texture_id>0</texture_id>\n"
        "\t\t\t<ambiant>0.360784 0.500000 1.000000</ambiant>\n"
        "\t\t\t<diffuse>0.000000 0.250000 0.750000</diffuse>\n"
        "\t\t\t<specular>1.000000 1.000000 1.000000</specular>\n"
        "\t\t\t<shininess>0.000000</shininess>\n"
        "\t\t</material>\n"
        "\t\t<material id=\"1\">\n"
        "\t\t\t<ambiant>0.000000 0.000000 0.000000</ambiant>\n"
        "\t\t\t<diffuse>0.000000 0.000000 0.000000</diffuse>\n"
        "\t\t\t<specular>0.000000 0.000000 0.000000</specular>\n"
        "\t\t\t<shininess>0.000000</shininess>\n"
        "\t\t</material>\n"
        "\t</materials>\n"
        "\t<objects count=\"2\">\n"
        "\t\t<object id=\"0\">\n"
        "\t\t\t<material_id>0</material_id>\n"
        "\t\t\t<vertices count=\"1\">\n\t\t\t\t1.500000 -2.000000 0.000000 \n\t\t\t</vertices>\n"
        "\t\t\t<normals count=\"1\">\n\t\t\t\t0.000000 0.000000 1.000000 \n\t\t\t</normals>\n"
        "\t\t\t<uvs count=\"1\">\n\t\t\t\t0.250000 1.000000 \n\t\t\t</uvs>\n"
        "\t\t\t<triangles count=\"1\">\n\t\t\t\t0 0 0 \n\t\t\t</triangles>\n"
        "\t\t</object>\n"
        "\t\t<object id=\"1\">\n"
        "\t\t\t<vertices count=\"0\">\n\t\t\t</vertices>\n"
        "\t\t\t<normals count=\"0\">\n\t\t\t</normals>\n"
        "\t\t\t<triangles count=\"0\">\n\t\t\t</triangles>\n"
        "\t\t</object>\n"
        "\t</objects>\n"
        "</scene>\n";
    EXPECT_EQ(expected, written(model));
    free_model3d(model);

    Model3D *empty = cleared<Model3D>(1);
    // An empty model writes only the version, with no empty lists.
    EXPECT_EQ("<scene>\n\t<version>1.0</version>\n</scene>\n", written(empty));
    free_model3d(empty);
}

TEST(SceneFormat, BreaksNumberListsAfterSixtyFourItems) {
    struct Case {
        int vertices;
        std::vector<int> items_per_line;
    } cases[] = {{0, {}}, {1, {1}}, {64, {64}}, {65, {64, 1}}, {130, {64, 64, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vertices);
        Model3D *model = build_model({0, {}, {}, {{c.vertices, false, -1, 0}}});
        const std::string text = written(model);
        free_model3d(model);
        // The model has one mesh, so the first closing vertices tag belongs to this list.
        const size_t open = text.find("<vertices count=\"" + std::to_string(c.vertices) + "\">\n");
        const size_t close = text.find("\t\t\t</vertices>\n");
        ASSERT_NE(std::string::npos, open);
        ASSERT_NE(std::string::npos, close);
        // The list's body runs from the line after the opening tag up to the closing tag's line.
        std::istringstream body(text.substr(text.find('\n', open) + 1, close - text.find('\n', open) - 1));
        std::vector<int> items;
        for (std::string line; std::getline(body, line);) {
            ASSERT_EQ(0u, line.find("\t\t\t\t"));
            int numbers = 0;
            // The writer puts one space after every number, so a line's spaces count its numbers;
            // dividing by 3 gives vertices, for example 192 spaces for 64.
            for (char ch : line) numbers += ch == ' ';
            EXPECT_EQ(' ', line.back());
            items.push_back(numbers / 3);
        }
        EXPECT_EQ(c.items_per_line, items);
    }
}

TEST(SceneFormat, WriteReadWriteIsByteIdentical) {
    // An empty model, a preview alone, a zero-size texture with material 0 on texture 1, the full
    // spec, and one 200-vertex mesh with 300 triangles.
    const ModelShape specs[] = {
        {0, {}, {}, {}},
        {7, {}, {}, {}},
        {0, {0, 3}, {1, -1}, {}},
        kFullSpec,
        {0, {}, {}, {{200, true, -1, 300}}},
    };
    for (const ModelShape &shape : specs) {
        SCOPED_TRACE(testing::Message() << shape.meshes.size() << " meshes, " << shape.material_textures.size()
                                        << " materials, " << shape.texture_sizes.size() << " textures");
        Model3D *model = build_model(shape);
        const std::string first = written(model);
        Model3D *read = read_text(first);
        ASSERT_NE(nullptr, read);
        // The second text must equal the first; reading back the six-decimal numbers must not
        // shift a single digit.
        EXPECT_EQ(first, written(read));

        ASSERT_EQ(model->mesh_count, read->mesh_count);
        ASSERT_EQ(model->material_count, read->material_count);
        ASSERT_EQ(model->texture_count, read->texture_count);
        EXPECT_EQ(model->preview_size, read->preview_size);
        if (model->preview) {
            EXPECT_EQ(0, memcmp(model->preview, read->preview, model->preview_size));
        }
        for (unsigned t = 0; t < model->texture_count; ++t) {
            ASSERT_EQ(model->textures[t].size, read->textures[t].size);
            if (model->textures[t].size) {
                EXPECT_EQ(0, memcmp(model->textures[t].data, read->textures[t].data, model->textures[t].size));
            }
        }
        for (unsigned m = 0; m < model->material_count; ++m)
            EXPECT_EQ(model->materials[m].texture ? model->materials[m].texture - model->textures : -1,
                      read->materials[m].texture ? read->materials[m].texture - read->textures : -1);
        for (unsigned i = 0; i < model->mesh_count; ++i) {
            const ModelMesh &a = model->meshes[i], &b = read->meshes[i];
            EXPECT_EQ(a.material ? a.material - model->materials : -1, b.material ? b.material - read->materials : -1);
            ASSERT_EQ(a.vertex_count, b.vertex_count);
            EXPECT_EQ(a.uv_count, b.uv_count);
            EXPECT_EQ(a.uvs != nullptr, b.uvs != nullptr);
            // Six written decimals allow an error of at most 5e-7.
            for (unsigned k = 0; k < 3 * a.vertex_count; ++k) EXPECT_NEAR(a.vertices[k], b.vertices[k], 5e-7);
            ASSERT_EQ(a.triangle_count, b.triangle_count);
            if (a.triangle_count) {
                EXPECT_EQ(0, memcmp(a.triangles, b.triangles, 3 * sizeof(int) * a.triangle_count));
            }
        }
        free_model3d(read);
        free_model3d(model);
    }
}

// A piece the buffer cannot grow for fails the whole text, which leaves the
// buffer as it was; with enough memory the same text comes out whole.
TEST(SceneFormat, WriterReportsAFailedAppendAndLeavesTheBuffer) {
    // Each pass allows one more allocation before failing, until the write gets through.
    Model3D *model = build_model(kFullSpec);
    const std::string whole = written(model);
    int failures = 0;
    for (long successes = 0;; ++successes) {
        TextBuffer buffer = {};
        ASSERT_EQ(1, append_text(&buffer, "kept"));
        // With capacity equal to length, the writer's first piece must reallocate, so the
        // countdown reaches the writer.
        buffer.capacity = buffer.length;  // every further piece must grow it
        // The countdown gives the number of allocations allowed before one fails; -1 turns
        // failures off again before the text is checked and freed.
        set_allocation_failure_countdown(successes);
        const int result = write_scene_model(&buffer, model);
        set_allocation_failure_countdown(-1);
        const std::string text(buffer.data, buffer.length);
        free_text_buffer(&buffer);
        if (result == 1) {
            // On success the text follows what the buffer already held.
            EXPECT_EQ("kept" + whole, text);
            break;
        }
        ++failures;
        // Every failed attempt must leave only what was there before, with no partial text.
        EXPECT_EQ("kept", text) << successes;
        ASSERT_LT(successes, 10000);
    }
    // At least one failure shows the countdown actually reached the writer.
    EXPECT_GT(failures, 0);
    free_model3d(model);
}

TEST(SceneFormat, WriterRefusesModelsTheReaderWouldRefuse) {
    struct Case {
        const char *name;
        std::function<void(Model3D *)> damage;
    } cases[] = {
        {"NaN vertex", [](Model3D *m) { m->meshes[0].vertices[1] = NAN; }},
        {"infinite colour", [](Model3D *m) { m->materials[0].diffuse[2] = INFINITY; }},
        {"triangle beyond the vertices", [](Model3D *m) { m->meshes[0].triangles[2] = 3; }},
        {"negative triangle index", [](Model3D *m) { m->meshes[0].triangles[0] = -1; }},
        {"foreign material", [](Model3D *m) { m->meshes[0].material = m->materials + 3; }},
        {"missing vertex array", [](Model3D *m) { m->meshes[2].vertex_count = 1; }},
        {"vertices too far apart", [](Model3D *m) {
             // Both values are finite, but the box between them, 2e308 wide, is not.
             m->meshes[0].vertices[0] = -1e308;
             m->meshes[0].vertices[3] = 1e308;
         }},
        {"vertex beyond single precision", [](Model3D *m) { m->meshes[1].vertices[4] = -1e39; }},
        {"uv beyond single precision", [](Model3D *m) { m->meshes[0].uvs[1] = 1e39; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Model3D *model = build_model(kFullSpec);
        c.damage(model);
        TextBuffer buffer = {};
        EXPECT_EQ(0, write_scene_model(&buffer, model));
        // A refused write appends nothing.
        EXPECT_EQ(0, buffer.length);
        free_text_buffer(&buffer);
        free_model3d(model);
    }
    TextBuffer buffer = {};
    // A null model or a null buffer is refused as well.
    EXPECT_EQ(0, write_scene_model(&buffer, nullptr));
    EXPECT_EQ(0, write_scene_model(nullptr, nullptr));
    free_text_buffer(&buffer);
}

// ---------------------------------------------------------------------------
// Reader: what it accepts.

TEST(SceneFormat, ReadsWhatThePartsOfTheFormatAllow) {
    struct Case {
        const char *name;
        std::string text;
        std::function<void(const Model3D *)> check;
    } cases[] = {
        {"extra numbers ignored", scene_with_object("<vertices count=\"2\">1 2 3 4 5 6 7 8 9</vertices>"),
         [](const Model3D *m) {
             const double expected[6] = {1, 2, 3, 4, 5, 6};
             for (int k = 0; k < 6; ++k) EXPECT_EQ(expected[k], m->meshes[0].vertices[k]);
         }},
        {"missing numbers are zeros", scene_with_object("<vertices count=\"2\">1 2 3</vertices>"),
         [](const Model3D *m) {
             for (int k = 3; k < 6; ++k) EXPECT_EQ(0, m->meshes[0].vertices[k]);
             EXPECT_EQ(3, m->meshes[0].vertices[2]);
         }},
        {"attributes by position",
         "<scene><textures count=\"2\"><texture size=\"1\" id=\"5\"></texture></textures></scene>",
         [](const Model3D *m) {
             EXPECT_EQ(5, m->textures[1].size);
             EXPECT_EQ(0, m->textures[0].size);
         }},
        {"the largest single-precision magnitudes",
         scene_with_object("<vertices count=\"2\">-3.4e38 0 0 3.4e38 1e-300 -1e-45</vertices>"),
         [](const Model3D *m) {
             EXPECT_EQ(-3.4e38, m->meshes[0].vertices[0]);
             EXPECT_EQ(3.4e38, m->meshes[0].vertices[3]);
         }},
        {"attribute names do not matter", scene_with_object("<vertices n=\"1\">4 5 6</vertices>"),
         [](const Model3D *m) { EXPECT_EQ(6, m->meshes[0].vertices[2]); }},
        {"shininess and version ignored",
         "<scene><version>2.5</version><materials count=\"1\"><material id=\"0\"><shininess>0.5</shininess>"
         "</material></materials></scene>",
         [](const Model3D *m) { EXPECT_EQ(0, m->materials[0].shininess); }},
        {"unknown element inside vertices adds its numbers",
         scene_with_object("<vertices count=\"2\">1 2 <extra>3 4</extra> 5 6</vertices>"),
         [](const Model3D *m) { EXPECT_EQ(4, m->meshes[0].vertices[3]); }},
        {"CR LF, plus signs, commas and blanks",
         scene_with_object("<vertices count=\"2\">\r\n+1.0,-2.5 ,, 3\r\n\t0.0 -1.0  0.0\r\n</vertices>"),
         [](const Model3D *m) {
             const double expected[6] = {1, -2.5, 3, 0, -1, 0};
             for (int k = 0; k < 6; ++k) EXPECT_EQ(expected[k], m->meshes[0].vertices[k]);
         }},
        {"references resolved after the lists, in any order",
         "<?xml version=\"1.0\"?><scene><objects count=\"1\"><object id=\"0\"><triangles count=\"1\">0 1 2"
         "</triangles><material_id>1</material_id><vertices count=\"3\"></vertices></object></objects>"
         "<materials count=\"2\"><material id=\"1\"><specular>1 0 0</specular><texture_id>0</texture_id>"
         "<diffuse>0 1 0</diffuse></material></materials><textures count=\"1\"></textures></scene>",
         [](const Model3D *m) {
             EXPECT_EQ(&m->materials[1], m->meshes[0].material);
             EXPECT_EQ(&m->textures[0], m->materials[1].texture);
             EXPECT_EQ(nullptr, m->materials[0].texture);
             EXPECT_EQ(1, m->materials[1].diffuse[1]);
         }},
        {"numbers and base64 joined across character references",
         "<scene><preview size=\"3\">AQ&#73;D</preview><objects count=\"1\"><object id=\"0\">"
         "<vertices count=\"1\">1.&#50;5 2&#10;3</vertices></object></objects></scene>",
         [](const Model3D *m) {
             const unsigned char bytes[3] = {1, 2, 3};
             ASSERT_NE(nullptr, m->preview);
             EXPECT_EQ(0, memcmp(bytes, m->preview, 3));
             EXPECT_EQ(1.25, m->meshes[0].vertices[0]);
             EXPECT_EQ(2, m->meshes[0].vertices[1]);
             EXPECT_EQ(3, m->meshes[0].vertices[2]);
         }},
        {"base64 in short lines and fewer bytes than declared",
         "<scene><textures count=\"1\"><texture id=\"0\" size=\"9\">\n  AQID\n  BAUG\n</texture></textures></scene>",
         [](const Model3D *m) {
             const unsigned char bytes[9] = {1, 2, 3, 4, 5, 6, 0, 0, 0};
             EXPECT_EQ(0, memcmp(bytes, m->textures[0].data, 9));
         }},
        {"numbers in exponent form", scene_with_object("<vertices count=\"1\">1e2 -2.5E-1 0x10</vertices>"),
         [](const Model3D *m) {
             EXPECT_EQ(100, m->meshes[0].vertices[0]);
             EXPECT_EQ(-0.25, m->meshes[0].vertices[1]);
             EXPECT_EQ(16, m->meshes[0].vertices[2]);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Model3D *model = read_text(c.text);
        ASSERT_NE(nullptr, model);
        c.check(model);
        free_model3d(model);
    }
}

// Instrument resources are written by hand: CR LF, leading "+", several
// blanks, lists and colours in their own order.
TEST(SceneFormat, ReadsInstrumentLikeText) {
    // Opened in binary mode so the file's CR LF line ends reach the reader unchanged.
    std::ifstream file(std::string(SOURCE_DIR) + "/tests/data/scene/instrument_like.scene", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    Model3D *model = read_text(text.str());
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(1u, model->mesh_count);
    const ModelMesh &mesh = model->meshes[0];
    ASSERT_EQ(4u, mesh.vertex_count);
    ASSERT_EQ(2u, mesh.triangle_count);
    EXPECT_EQ(&model->materials[0], mesh.material);
    const int triangles[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(0, memcmp(triangles, mesh.triangles, sizeof triangles));
    EXPECT_EQ(-1.0, mesh.normals[1]);
    EXPECT_DOUBLE_EQ(0.360784, model->materials[0].ambiant[0]);
    EXPECT_DOUBLE_EQ(0.8, model->materials[0].specular[2]);
    // The reader computes the bounds too, from the vertices it read.
    EXPECT_EQ(-2.0, model->xmin);
    EXPECT_EQ(2.0, model->xmax);
    EXPECT_EQ(0.5, model->zmax);
    free_model3d(model);
}

// The desktop may run under a decimal comma; the text never does.
TEST(SceneFormat, ReadsAndWritesPointsUnderACommaLocale) {
    // The returned name is copied at once, because the next setlocale call may overwrite the
    // string it points to.
    const char *previous = setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // Two spellings of the same locale, since systems name it either way.
    if (!setlocale(LC_ALL, "de_DE.utf8") && !setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
    Model3D *model = read_text(
        "<scene><materials count=\"1\"><material id=\"0\"><ambiant>0.360784 1.5e-1 2</ambiant></material>"
        "</materials></scene>");
    std::string text;
    if (model) text = written(model);
    // The locale is restored before any ASSERT, so a failed assertion cannot leave the process
    // running in the comma locale.
    setlocale(LC_ALL, saved.c_str());
    ASSERT_NE(nullptr, model);
    // Equal to the C-locale value exactly, and 1.5e-1 reads as 0.15.
    EXPECT_EQ(0.360784, model->materials[0].ambiant[0]);
    EXPECT_EQ(0.15, model->materials[0].ambiant[1]);
    EXPECT_NE(std::string::npos, text.find("<ambiant>0.360784 0.150000 2.000000</ambiant>"));
    free_model3d(model);
}

// ---------------------------------------------------------------------------
// Reader: what it refuses, keeping nothing (the sanitizer run checks leaks).

const char *const kDamagedTexts[] = {
    // malformed or not a scene
    "",
    "<scene><objects count=\"1\">",
    "<scene></scen>",
    "<other/>",
    "<vertices count=\"1\">1 2 3</vertices>",
    "<!DOCTYPE scene [<!ENTITY a \"1 2 3\">]><scene></scene>",
    // missing attributes
    "<scene><objects><object id=\"0\"/></objects></scene>",
    "<scene><objects count=\"1\"><object/></objects></scene>",
    "<scene><textures count=\"1\"><texture id=\"0\">AAAA</texture></textures></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><vertices>1 2 3</vertices></object></objects></scene>",
    "<scene><preview>AAAA</preview></scene>",
    "<scene><materials count=\"1\"><material><ambiant>1 1 1</ambiant></material></materials></scene>",
    // negative counts and counts the text cannot fill
    "<scene><objects count=\"-1\"></objects></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><triangles count=\"-3\"/></object></objects></scene>",
    "<scene><textures count=\"1\"><texture id=\"0\" size=\"-4\"/></textures></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"1000000000\">1</vertices></object></objects></scene>",
    "<scene><objects count=\"99999999999\"></objects></scene>",
    "<scene><objects count=\"60\"></objects></scene>",
    "<scene><preview size=\"2000000000\">AAAA</preview></scene>",
    // indices out of range
    "<scene><objects count=\"1\"><object id=\"1\"/></objects></scene>",
    "<scene><objects count=\"1\"><object id=\"-1\"/></objects></scene>",
    "<scene><materials count=\"1\"><material id=\"0\"><texture_id>0</texture_id></material></materials></scene>",
    "<scene><textures count=\"1\"></textures><materials count=\"1\"><material id=\"0\"><texture_id>1</texture_id>"
    "</material></materials></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><material_id>-1</material_id></object></objects></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"3\"></vertices><triangles count=\"1\">0 1 3"
    "</triangles></object></objects></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"3\"></vertices><triangles count=\"1\">0 -1 2"
    "</triangles></object></objects></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><triangles count=\"1\">0 0 0</triangles></object></objects></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"1\"></vertices><triangles count=\"1\">0 0 "
    "99999999999</triangles></object></objects></scene>",
    // lists outside their object, elements outside their parents
    "<scene><objects count=\"1\"><vertices count=\"1\">1 2 3</vertices></objects></scene>",
    "<scene><vertices count=\"1\">1 2 3</vertices></scene>",
    "<scene><material id=\"0\"/></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><ambiant>1 1 1</ambiant></object></objects></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"1\"><normals count=\"1\"/></vertices></object>"
    "</objects></scene>",
    // repeated elements
    "<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"1\">1 2 3</vertices><vertices count=\"1\">"
    "</vertices></object></objects></scene>",
    "<scene><objects count=\"1\"></objects><objects count=\"1\"></objects></scene>",
    "<scene><objects count=\"2\"><object id=\"0\"/><object id=\"0\"/></objects></scene>",
    "<scene><preview size=\"3\">AQID</preview><preview size=\"3\">AQID</preview></scene>",
    "<scene><textures count=\"2\"><texture id=\"1\" size=\"0\"/><texture id=\"1\" size=\"0\"/></textures></scene>",
    "<scene><materials count=\"1\"><material id=\"0\"><diffuse>1 1 1</diffuse><diffuse>0 0 0</diffuse></material>"
    "</materials></scene>",
    // base64 beyond its size, or damaged
    "<scene><textures count=\"1\"><texture id=\"0\" size=\"2\">AQID</texture></textures></scene>",
    "<scene><preview size=\"0\">AQID</preview></scene>",
    "<scene><preview size=\"6\">AQ==AQID</preview></scene>",
    "<scene><preview size=\"6\">AQ=A</preview></scene>",
    "<scene><preview size=\"6\">AQ*D</preview></scene>",
    "<scene><preview size=\"6\">AQIDB</preview></scene>",
    // numbers that are not finite or not numbers of this format
    "<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"1\">1 nan 3</vertices></object></objects></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><normals count=\"1\">1 2 -inf</normals></object></objects></scene>",
    "<scene><materials count=\"1\"><material id=\"0\"><specular>1e999 0 0</specular></material></materials></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><uvs count=\"1\">INFINITY 0</uvs></object></objects></scene>",
    // finite vertices whose box is not: such a model has no size to be placed by
    "<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"2\">-1e308 0 0 1e308 0 0</vertices></object>"
    "</objects></scene>",
    "<scene><objects count=\"2\"><object id=\"0\"><vertices count=\"1\">0 0 -1.7e308</vertices></object>"
    "<object id=\"1\"><vertices count=\"1\">0 0 1.7e308</vertices></object></objects></scene>",
    // numbers beyond what GL draws with (single precision): they would reach it as infinite
    "<scene><objects count=\"1\"><object id=\"0\"><vertices count=\"2\">0 0 0 4e39 1e39 1e39</vertices>"
    "</object></objects></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><normals count=\"1\">0 0 -3.5e38</normals></object>"
    "</objects></scene>",
    "<scene><objects count=\"1\"><object id=\"0\"><uvs count=\"1\">1e300 0</uvs></object></objects></scene>",
    "<scene><materials count=\"1\"><material id=\"0\"><diffuse>1 1e39 1</diffuse></material></materials></scene>",
};

// A 502-character number, which must be refused even though the same value with fewer digits would
// read.
std::string overlong_number_text() {
    return scene_with_object("<vertices count=\"1\">1." + std::string(500, '5') + " 2 3</vertices>");
}

TEST(SceneFormat, RefusesDamagedTexts) {
    for (const char *text : kDamagedTexts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(nullptr, read_text(text));
    }
    EXPECT_EQ(nullptr, read_text(overlong_number_text()));
    // A written model cut anywhere is not a model.
    Model3D *model = build_model(kFullSpec);
    const std::string whole = written(model);
    free_model3d(model);
    // cut stays at most size - 2, so every cut loses the closing ">" as well as the final newline;
    // dropping only the newline would leave a whole scene.
    for (size_t cut = 1; cut + 1 < whole.size(); cut += 97) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(nullptr, read_scene_model(whole.data(), (int)cut));
    }
    // Null data and a negative length are refused.
    EXPECT_EQ(nullptr, read_scene_model(nullptr, 10));
    EXPECT_EQ(nullptr, read_scene_model("<scene/>", -1));
}

// Memory running out at any allocation gives none and keeps nothing.
TEST(SceneFormat, RefusesWhenMemoryRunsOut) {
    Model3D *model = build_model(kFullSpec);
    const std::string text = written(model);
    free_model3d(model);
    int failures = 0;
    // Each pass allows one more allocation than the last, until the read succeeds.
    for (long successes = 0;; ++successes) {
        set_allocation_failure_countdown(successes);
        Model3D *read = read_text(text);
        set_allocation_failure_countdown(-1);
        if (read) {
            // The read that finally succeeds must still give back the very same text.
            EXPECT_EQ(text, written(read));
            free_model3d(read);
            break;
        }
        ++failures;
        ASSERT_LT(successes, 1000);
    }
    // More than ten failures show that many distinct allocation points in the reader were hit.
    EXPECT_GT(failures, 10);
}

// ---------------------------------------------------------------------------
// Mutated texts: written models and the damaged texts, changed at random from
// a fixed seed, must each be refused or give a model that keeps its promises.

struct CorpusText {
    // The file name; a "damaged_" or "written_" prefix sets what CorpusTextsReadAsTheirNamesSay
    // expects.
    std::string name;
    std::string text;
};

// Reads every entry whose name does not start with a dot. A missing folder gives an empty list,
// which the corpus test stops on by requiring at least four texts.
std::vector<CorpusText> corpus_texts() {
    std::vector<CorpusText> texts;
    const std::string folder = std::string(SOURCE_DIR) + "/tests/data/scene";
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream file(folder + "/" + entry->d_name, std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            texts.push_back({entry->d_name, text.str()});
        }
        closedir(dir);
    }
    return texts;
}

// The kept texts: written ones read and write back to themselves, damaged ones
// are refused.
TEST(SceneFormat, CorpusTextsReadAsTheirNamesSay) {
    const std::vector<CorpusText> corpus = corpus_texts();
    ASSERT_GE(corpus.size(), 4u) << "the corpus in tests/data/scene";
    for (const CorpusText &c : corpus) {
        SCOPED_TRACE(c.name);
        Model3D *model = read_text(c.text);
        // rfind with position 0 matches only at the start, so this is a prefix test.
        if (c.name.rfind("damaged_", 0) == 0) {
            EXPECT_EQ(nullptr, model);
        } else {
            ASSERT_NE(nullptr, model);
            // Texts with neither prefix only need to be read.
            if (c.name.rfind("written_", 0) == 0) {
                EXPECT_EQ(c.text, written(model));
            }
        }
        free_model3d(model);
    }
}

// Applies one or two random edits. Each edit picks a position and a span of 1 to 16, then one of
// eight choices: replace or insert a piece, erase, duplicate a span, cut the text off, splice up
// to 8 spans from a random seed, or, in two of the eight cases, swap a digit.
std::string mutated(std::string text, const std::vector<std::string> &seeds, std::mt19937 &random) {
    // Pieces of the format's own syntax: markup, numbers, base64 and references. sizeof - 1 leaves
    // out the terminating nul.
    static const char kPieces[] = "<>/=\" 0123456789.-+eE,\n\tnaifAQ=&#;x";
    const int steps = 1 + (int)(random() % 2);
    for (int s = 0; s < steps; ++s) {
        // An empty text uses position 0, which insert, erase and resize all accept.
        const size_t at = text.empty() ? 0 : random() % text.size();
        const size_t span = 1 + random() % 16;
        switch (random() % 8) {
            case 6:
            case 7:  // a digit for a digit keeps the structure and tries the counts and indices
                // Does nothing when the chosen character is not a digit.
                if (!text.empty() && isdigit((unsigned char)text[at])) text[at] = (char)('0' + random() % 10);
                break;
            case 0:
                if (!text.empty()) text[at] = kPieces[random() % (sizeof kPieces - 1)];
                break;
            case 1:
                text.insert(at, 1, kPieces[random() % (sizeof kPieces - 1)]);
                break;
            case 2:
                text.erase(at, span);
                break;
            case 3:
                text.insert(at, text.substr(at, span));
                break;
            case 4:
                text.resize(at);
                break;
            default: {
                const std::string &other = seeds[random() % seeds.size()];
                const size_t from = other.empty() ? 0 : random() % other.size();
                // substr clips the span at the end of the other text, so the splice may be shorter
                // than span * 8.
                text.insert(at, other.substr(from, span * 8));
            }
        }
    }
    return text;
}

TEST(SceneFormat, MutatedTextsAreRefusedOrKeepTheModelPromises) {
    std::vector<std::string> seeds;
    for (const CorpusText &c : corpus_texts()) seeds.push_back(c.text);
    // Two written models, the full spec and a small one, join the file corpus and the damaged
    // texts as seeds.
    for (const ModelShape &shape : {kFullSpec, ModelShape{3, {2}, {0}, {{5, true, 0, 3}}}}) {
        Model3D *model = build_model(shape);
        seeds.push_back(written(model));
        free_model3d(model);
    }
    for (const char *text : kDamagedTexts) seeds.push_back(text);
    // Every unmutated seed must pass fuzz_scene_model_once before any mutation is tried.
    for (const std::string &seed : seeds)
        ASSERT_EQ(1, fuzz_scene_model_once(reinterpret_cast<const unsigned char *>(seed.data()), seed.size()))
            << seed;

    // Longer runs: SCENE_FUZZ_ITERATIONS mutations from SCENE_FUZZ_SEED.
    const char *iterations_text = getenv("SCENE_FUZZ_ITERATIONS");
    const char *seed_text = getenv("SCENE_FUZZ_SEED");
    // Without the variables the run is 4000 mutations from a fixed seed, so it repeats exactly.
    const long iterations = iterations_text ? atol(iterations_text) : 4000;
    std::mt19937 random(seed_text ? (unsigned)atol(seed_text) : 20261212u);
    long models = 0;
    for (long i = 0; i < iterations; ++i) {
        // Seed choice and edits share one generator, so the run depends only on the seed and the
        // seed texts.
        const std::string text = mutated(seeds[random() % seeds.size()], seeds, random);
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text.data());
        ASSERT_EQ(1, fuzz_scene_model_once(bytes, text.size())) << "iteration " << i << ": " << text;
        Model3D *model = read_text(text);
        // Counts texts the reader still accepts, for the check below.
        models += model != nullptr;
        free_model3d(model);
    }
    // The mutations must leave some texts readable, or the checks above prove little.
    EXPECT_GT(models, iterations / 50);
}

}  // namespace
