// Seeded mutations of 3D Studio files built in code: no mutant may crash,
// leak, or import into a model whose <scene> text does not read back (the
// sanitizer build checks the first two). The libFuzzer target runs the same
// step for as long as one likes.
#include "core/document/model3d.h"
#include "core/document/model_import.h"
#include "render/model_import_fuzz.h"
#include "support/model_3ds_fixtures.h"
#include "support/seeded_mutator.h"

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

using namespace f3ds;

namespace {

// Good files and files that stress one rule each.
std::vector<std::string> seeds() {
    const std::string tri = trimesh(vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}) + faces({0, 1, 2}, face_material("m")));
    return {
        textured_cube(),
        textured_cube("C:\\MAPS\\WOOD.JPG"),
        file(material("m", colour(0xA010, 255, 0, 0) + colour(0xA020, 0, 255, 0)) + object("t", tri)),
        file(object("t", material("m", texture("x.png")) + tri) + object("lamp", chunk(0x4600, f32(1)))),
        file(object("t", tri) + chunk(0x1234, "abc", 0)),
        file(object("t", trimesh(vertices({0, 0, 0}) + faces({0, 0, 0}, chunk(0x4130, cstr(std::string(300, 'n')), 8))))),
        file(material("a", texture("a.png")) + material("b", texture("a.png")) + object("t", tri)),
        textured_grid(9, 7, 3),
        file(material("m", float_colour(0xA020, 0.5f, 0.25f, 1) + float_colour(0xA010, 0, 1, 0, 0x0013)) +
             object("t", tri)),
    };
}

// The format's own pieces, sprinkled into the mutants: chunk identifiers,
// lengths that step back or far ahead, counts and a float that is no number.
const std::vector<std::string> kTokens = {
    u16(0x4D4D), u16(0x3D3D), u16(0x4000), u16(0x4100), u16(0x4110), u16(0x4120), u16(0x4130),
    u16(0x4140), u16(0xAFFF), u16(0xA000), u16(0xA010), u16(0x0010), u16(0xA200), u16(0xA300), u32(0),
    u32(5),      u32(0x7FFFFFFF), u32(0xFFFFFFFF), u16(0xFFFF), f32(NAN), std::string(1, '\0')};

} // namespace

TEST(ModelImportFuzz, SeedsKeepThePromises) {
    for (const std::string &seed : seeds())
        EXPECT_EQ(1, fuzz_model_import_once((const unsigned char *)seed.data(), seed.size()));
}

// The damaged files kept for the libFuzzer target.
TEST(ModelImportFuzz, CommittedCorpusKeepsThePromises) {
    const std::map<std::string, std::string> corpus = load_mutation_corpus("tests/data/fuzz/model_import");
    ASSERT_FALSE(corpus.empty());
    for (const auto &entry : corpus) {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(1, fuzz_model_import_once((const unsigned char *)entry.second.data(), entry.second.size()));
    }
}

TEST(ModelImportFuzz, SeededMutationsNeverBreakTheImport) {
    const std::vector<std::string> corpus = seeds();
    const int rounds = 4000;
    int imported = 0;
    for (int round = 0; round < rounds; ++round) {
        SeededMutator mutator = {(uint32_t)round * 2654435761u + 7, &kTokens};
        const std::string input = mutator.mutate(corpus[(size_t)round % corpus.size()], corpus);
        SCOPED_TRACE(round);
        ASSERT_EQ(1, fuzz_model_import_once((const unsigned char *)input.data(), input.size()));
        Model3D *model = import_3ds_model(0, (int)input.size(), input.data(), nullptr);
        imported += model != nullptr;
        free_model3d(model);
    }
    // Mutants stay close enough to their seeds that many still import.
    EXPECT_GT(imported, rounds / 10);
}
