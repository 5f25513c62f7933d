// libFuzzer target of the 3D Studio import: every input either is refused or
// gives a model whose <scene> text reads back to itself. Texture files are
// served from memory, so texture names reach the whole texture path. Seed it
// with a copy of tests/data/fuzz/model_import/ (damaged files the fuzzer
// derived from good ones).
#include "render/model_import_fuzz.h"

#include "core/base/core_memory.h"

#include <stdint.h>
#include <string.h>

char *readResourceFile(const char *name, int *size) {
    if (size) *size = 0;
    if (!name || !*name || name[0] == 'x') return nullptr;   // some names find no file
    static const char kTexture[] = "\x89PNG texture bytes";
    char *block = static_cast<char *>(allocate_copy(kTexture, sizeof kTexture));
    if (block && size) *size = (int)sizeof kTexture;
    return block;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!fuzz_model_import_once(data, size)) __builtin_trap();
    return 0;
}
