// One run of the <scene> reader over arbitrary bytes, checking what a model
// that comes back promises; a fuzzing driver calls it once per input.
#pragma once

#include <stddef.h>

// 1 when the bytes are refused or give a sound model whose written text reads
// back and writes again byte for byte; 0 names a broken promise.
int fuzz_scene_model_once(const unsigned char *data, size_t size);
