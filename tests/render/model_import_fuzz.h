// One run of the 3D Studio import over arbitrary bytes, checking what a model
// that comes back promises; the libFuzzer target and the seeded-mutation test
// call it once per input.
#pragma once

#include <stddef.h>

// 1 when the bytes are refused or give a model that keeps the import's
// promises and whose <scene> text reads back and writes again byte for byte;
// 0 names a broken promise.
int fuzz_model_import_once(const unsigned char *data, size_t size);
