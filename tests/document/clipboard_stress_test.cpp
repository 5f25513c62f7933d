// Seeded random copies between documents: a few objects of a figure of most
// kinds are picked on its page, copied and pasted into another document. What
// was picked must come back picked (a copy that leaves out a picked object
// lets a cut lose it), the paste must be one step that undo takes back and
// redo gives again, and the document pasted into must open again alike.
// 100 runs by default; CLIPBOARD_STRESS_RUNS and CLIPBOARD_STRESS_FIRST_SEED
// ask for others, CLIPBOARD_STRESS_VERBOSE names the kinds picked.
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/undo_history.h"
#include "core/graph/object_queries.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/rich_figure.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace worked_documents;

const uint64_t CLIPBOARD_STRESS_SALT = 0x636c6970;

std::string source_figure(int which) {
    switch (which) {
    case 0: return RICH_FIGURE_START RICH_FIGURE_STATEMENTS RICH_FIGURE_END;
    case 1: return read_source_file("tests/data/fuzz/figure_text/every_kind_document.txt");
    default: return read_source_file("tests/data/fuzz/figure_text/every_kind_clipboard.txt");
    }
}

int count_selected(Figure *figure) {
    int count = 0;
    for (FigureObject *o = figure->objects->first; o; o = o->next) count += (o->flags & STATE_SELECTED) ? 1 : 0;
    return count;
}

bool on_layer(const FigureObject *object, int layer) {
    for (int i = 0; i < object->layer_count; ++i)
        if (object->layer_ids[i] == layer) return true;
    return false;
}

std::string run_seed(uint64_t seed, int, bool verbose) {
    StressRandom random(seed, CLIPBOARD_STRESS_SALT);
    const int which = random.below(3);
    std::ostringstream what;
    what << "seed " << seed << ", figure " << which << ", picked kinds";
    const std::string text = source_figure(which);
    CoreDocument *source = flat_document_of(text.c_str());
    CoreDocument *target = create_document();
    if (!source || !target) {
        free_document(source);
        free_document(target);
        return what.str() + ": no documents";
    }
    set_document_uid(source, "source");
    set_document_uid(target, "target");
    see_figure_flat(target->figure);
    int layer = 0;
    get_active_layer(source->figure, &layer);
    const int picks = 1 + random.below(3);
    for (int k = 0; k < picks; ++k) {
        FigureObject *o = nth_object(source->figure, random.below(source->figure->objects->count));
        // Only what the page shows can be picked there.
        if (!o || !on_layer(o, layer)) continue;
        set_object_selected(source->figure, o, 1);
        if (o->flags & STATE_SELECTED) what << " " << o->kind;
    }
    if (verbose) fprintf(stderr, "%s\n", what.str().c_str());
    std::string fault;
    const int picked = count_selected(source->figure);
    std::string before, after;
    if (picked > 0) {
        if (copy_selection(source) != 1) fault = "the copy failed";
        else if (!saved_document(target, &before)) fault = "the target did not save";
        else if (paste_clipboard(target) != 1) fault = "the paste failed";
        else if (count_selected(target->figure) != picked) fault = "not every picked object came back picked";
        else if (!saved_document(target, &after)) fault = "the target did not save after the paste";
        else if (!reopens_alike(target)) fault = "the target does not open again alike";
        else fault = undo_redo_fault(target, before, after);
    }
    free_document(source);
    free_document(target);
    return fault.empty() ? "" : what.str() + ": " + fault;
}

}  // namespace

TEST(ClipboardStress, PickedObjectsPasteBackIntoAnotherDocument) {
    EnglishApplication english;
    run_stress_seeds("CLIPBOARD_STRESS", 100, 1, run_seed);
}
