// What seeded pointer-gesture runs share: the figure read back as a file
// gives it, the page seen as some seeds ask, keys struck, and the
// process-wide view put back when a test ends.
#pragma once

#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/view_math.h"
#include "core/document/view_projection.h"
#include "core/render/gl_frame.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"

#include <stdint.h>

#include <string>

// The text the document saves to, or a note that it did not save.
inline std::string saved(CoreDocument *document) {
    std::string text;
    if (!worked_documents::saved_document(document, &text)) return "(not saved)";
    return text;
}

// The document read again from the text it saves to, seen flat.
inline void reload_as_saved(CoreDocument *document) {
    const std::string text = saved(document);
    int reason = 0;
    load_document_xml_reason(document, (int)text.size(), text.data(), &reason);
    see_figure_flat(document->figure);
}

// A third of the seeds see the page turned, some from low over it; a fifth
// play it in the player with its restrictions.
inline void vary_view_by_seed(CoreDocument *document, uint64_t seed) {
    if (seed % 3 == 2) {
        static const double ELEVATIONS[] = {25, 50, 70, 90};
        static const double AZIMUTHS[] = {0, 30, -60, 135};
        compute_gl_view(1000, 1000, 1000, 1000, 0, 0, 0, 0, ELEVATIONS[seed / 3 % 4], AZIMUTHS[seed / 12 % 4], 1, 1);
        document->figure->view_3d = 1;
    }
    if (seed % 5 == 3) {
        set_document_player_mode(document, 1);
        set_document_player_restrictions(document, 1);
    }
}

// A key pressed and let go.
inline void strike_key(CoreDocument *document, int key) {
    document_key_press(document, key);
    document_key_release(document, key);
}

// The process-wide view, put back as it was when the test ends.
struct SavedGlView {
    GlViewState state = *get_gl_view_state();
    ViewMatrices matrices = *get_view_matrices();
    ~SavedGlView() {
        *get_gl_view_state() = state;
        *get_view_matrices() = matrices;
    }
};
