// Documents for tests: the program's English string table read from the
// source tree (the tests that include this are built with SOURCE_DIR), and an
// application that holds it as the process-wide instance for a test's life.
#pragma once

#include "core/document/core_application.h"

#include <fstream>
#include <sstream>
#include <string>

inline std::string read_source_file(const std::string &relative_path) {
    std::ifstream file(std::string(SOURCE_DIR) + "/" + relative_path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::string english_strings_text() { return read_source_file("resources/languages/strings_en_US.xml"); }

// Creates the application, loads the English texts and registers it; frees it
// (which also unregisters it) at the end of the scope.
struct EnglishApplication {
    CoreApplication *application;
    EnglishApplication() : application(create_core_application()) {
        const std::string xml = english_strings_text();
        load_ui_strings(application, xml.data(), (int)xml.size());
        set_core_application(application);
    }
    ~EnglishApplication() { free_core_application(application); }
    EnglishApplication(const EnglishApplication &) = delete;
    EnglishApplication &operator=(const EnglishApplication &) = delete;
};
