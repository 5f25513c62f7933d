// Multiple-choice questions for the tests: the definition text a question
// writes, as a string (empty when the writer gives none).
#pragma once

#include "core/base/core_memory.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"

#include <gtest/gtest.h>
#include <string>

inline std::string mcq_config_text(const McqData *question) {
    char *text = nullptr;
    EXPECT_EQ(1, write_mcq_config(question, &text));
    std::string out = text ? text : "";
    release_block(text);
    return out;
}
