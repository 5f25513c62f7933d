// Documents for tests: the program's English string table read from the
// source tree (the tests that include this are built with SOURCE_DIR), an
// application that holds it as the process-wide instance for a test's life,
// and documents seen flat in a window of 1000 by 1000 pixels.
#pragma once

#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/undo_history.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"

#include <string.h>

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

// The page seen flat from straight ahead, in a window of 1000 by 1000 pixels
// with the origin in its middle.
inline void see_figure_flat(Figure *figure) {
    figure->width = figure->height = 1000;
    set_figure_origin(figure, 500, 500);
    figure->view_3d = 0;
}

// A new document holding the figure text pasted, seen flat, evaluated and
// with nothing to undo; none when it cannot be made.
inline CoreDocument *flat_document_of(const char *figure_text) {
    CoreDocument *document = create_document();
    if (!document) return nullptr;
    paste_figure_text(document->figure, nullptr, (int)strlen(figure_text), figure_text);
    see_figure_flat(document->figure);
    evaluate_all_objects(document->figure->objects, nullptr);
    reset_document_undo(document);
    return document;
}
