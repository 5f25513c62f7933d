// Seeded random sessions of two documents of several pages sharing the
// clipboard: objects picked on the page shown (numbers with their labels
// among them) are copied or cut, pasted plain or linked into either document,
// deleted; pages are turned, inserted, duplicated and removed, the shared
// background is shown or edited; undo, redo and saves come in between.
// After each operation that makes one step, an undo gives back the saved
// text before it and a redo the text after it (but for the page shown, which
// a redo leaves alone); an operation that makes no step leaves the text as
// it was; a document that says it is as saved is; a linked paste makes a copy
// of the number copied and a label showing that copy; the graph stays whole
// and the document opens again alike.
// 30 runs of 40 operations by default; TWO_DOCUMENTS_STRESS_RUNS,
// TWO_DOCUMENTS_STRESS_STEPS and TWO_DOCUMENTS_STRESS_FIRST_SEED ask for
// others, TWO_DOCUMENTS_STRESS_VERBOSE prints each operation.
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/tool_ids.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/graph/object_links.h"
#include "core/model/text_editing.h"
#include "core/model/object_state.h"
#include "core/objects/text_payloads.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/rich_figure.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace worked_documents;

const uint64_t TWO_DOCUMENTS_SALT = 0x74776f64;

std::string saved(CoreDocument *document) {
    std::string text;
    if (!saved_document(document, &text)) return "(not saved)";
    return text;
}



// A distance between two points with a label that shows it.
bool add_labelled_number(CoreDocument *document, double x) {
    Figure *figure = document->figure;
    FigureObject *a = create_free_point(figure->objects, x, -4);
    FigureObject *b = create_free_point(figure->objects, x + 2, -3);
    FigureObject *number = a && b ? create_distance_number(figure->objects, a, b) : nullptr;
    FigureObject *label = number ? create_glued_text(figure->objects, &number, 1) : nullptr;
    int slot = 0;
    if (!label || add_object_link(label, number, &slot) != 1 ||
        change_text_content(label, "<FONT face=\"Arial\" size=\"12\"><REF ref=\"1\">-</REF></FONT>") != 1)
        return false;
    const int layer = get_page_own_layer(document);
    for (FigureObject *o : {a, b, number, label}) {
        add_object_layer(o, layer);
        object_id(figure->objects, o);
    }
    return true;
}

// The rich figure with two labelled numbers on page 1, copied onto page 2,
// page 2 showing the shared background, read again from its saved text.
CoreDocument *make_document(const char *uid) {
    // With a text zone holding a number and one holding a word: a zone copied
    // alone is pasted linked too.
    const std::string text = RICH_FIGURE_START RICH_FIGURE_STATEMENTS
        "create_freetext_zone(30,-5.2,2.14,4.02,1.61,\"<FONT face=\\\"Arial\\\" size=\\\"18\\\"><B>42</B></FONT>\");\n"
        "create_freetext_zone(31,1.0,-5,4.02,1.61,\"<FONT face=\\\"Arial\\\" size=\\\"18\\\">word</FONT>\");\n"
        RICH_FIGURE_END;
    CoreDocument *document = flat_document_of(text.c_str());
    if (!document) return nullptr;
    set_document_uid(document, uid);
    add_labelled_number(document, -6);
    add_labelled_number(document, 3);
    set_current_tool(document, TOOL_POINTER, 0, nullptr);
    duplicate_page(document);
    set_page_background_layer(document, 1);
    set_current_page(document, 1, 0);
    const std::string xml = saved(document);
    int reason = 0;
    load_document_xml_reason(document, (int)xml.size(), xml.data(), &reason);
    see_figure_flat(document->figure);
    evaluate_all_objects(document->figure->objects, nullptr);
    set_document_uid(document, uid);
    set_current_tool(document, TOOL_POINTER, 0, nullptr);
    reset_document_undo(document);
    return document;
}

bool shown_here(Figure *figure, const FigureObject *object) {
    for (int i = 0; i < object->layer_count; ++i)
        for (int j = 0; j < figure->layer_count; ++j)
            if (figure->layers[j].id == object->layer_ids[i]) return true;
    return false;
}

struct SessionRun {
    StressRandom random;
    CoreDocument *documents[2] = {nullptr, nullptr};
    std::string at_save[2];
    std::string fault;
    std::ostringstream log;

    explicit SessionRun(uint64_t seed) : random(seed, TWO_DOCUMENTS_SALT) {
        documents[0] = make_document("first");
        documents[1] = make_document("second");
    }
    ~SessionRun() {
        free_document(documents[0]);
        free_document(documents[1]);
    }

    // A few objects shown on the page, or a number with its label.
    int pick(CoreDocument *document) {
        Figure *figure = document->figure;
        set_current_tool(document, TOOL_POINTER, 0, nullptr);
        set_all_objects_selected(figure, 0, 0);
        std::vector<FigureObject *> shown;
        for (FigureObject *o = figure->objects->first; o; o = o->next)
            if (shown_here(figure, o)) shown.push_back(o);
        if (shown.empty()) return 0;
        if (random.below(2) == 0) {
            for (FigureObject *o : shown) {
                if (o->kind != KIND_TEXT_GLUE || get_link_count(o) != 1 || random.below(2)) continue;
                set_object_selected(figure, o, 1);
                set_object_selected(figure, get_link_target(0, o), 1);
                return 2;
            }
        }
        if (random.below(4) == 0) {
            for (FigureObject *o : shown) {
                if (o->kind != KIND_TEXT_FREE_TEXT_ZONE || random.below(2)) continue;
                set_object_selected(figure, o, 1);
                return 1;
            }
        }
        const int picks = 1 + random.below(3);
        for (int k = 0; k < picks; ++k) set_object_selected(figure, shown[random.below((int)shown.size())], 1);
        return 1;
    }

    // What the operation did; *stepless: whether it may change the text
    // without a step (a page turned, a background edited or the selection).
    std::string operate(int which, bool *stepless) {
        CoreDocument *document = documents[which];
        *stepless = false;
        switch (random.below(16)) {
        case 0:
        case 1:
            *stepless = true;
            if (!pick(document)) return "nothing to pick";
            return copy_selection(document) == 1 ? "copy" : "copy refused";
        case 2:
            if (!pick(document)) return "nothing to pick";
            return cut_selection(document) == 1 ? "cut" : "cut refused";
        case 3:
        case 4:
        case 5:
            return paste_clipboard(document) == 1 ? "paste" : "paste refused";
        case 6:
        case 7: {
            if (can_paste_dynamic(document) != 1) return "no linked paste";
            const int source = document->figure->reference_paste.source_id;
            if (paste_clipboard_dynamic(document) != 1) return "linked paste refused";
            FigureObject *copied = find_object_by_id(document->figure->objects, source);
            const bool zone = copied && copied->kind == KIND_TEXT_FREE_TEXT_ZONE;
            check_linked_paste(document, source);
            return zone ? "linked paste of a text zone" : "linked paste";
        }
        case 8:
            if (!pick(document)) return "nothing to pick";
            return delete_selection(document) == 1 ? "delete" : "delete refused";
        case 9: {
            *stepless = true;
            const int n = 1 + random.below(get_page_count(document));
            set_current_page(document, n, 1);
            return "page " + std::to_string(n);
        }
        case 10:
            *stepless = true;
            if (is_background_editing(document) != 1 && random.below(3)) return "";
            if (page_has_background(document) != 1) return "no background to edit";
            set_background_editing(document, is_background_editing(document) ? 0 : 1);
            return "background editing";
        case 11:
            switch (random.below(4)) {
            case 0: return insert_page(document) == 1 ? "insert page" : "insert refused";
            case 1: return duplicate_page(document) == 1 ? "duplicate page" : "duplicate refused";
            case 2: return remove_current_page(document) == 1 ? "remove page" : "remove refused";
            default: return set_page_background_layer(document, page_has_background(document) == 1 ? 0 : 1) == 1
                                ? "background shown or hidden"
                                : "background refused";
            }
        case 12:
        case 13:
            return "";
        default:
            *stepless = true;
            at_save[which] = saved(document);
            mark_document_saved(document);
            return "save";
        }
    }

    void check_linked_paste(CoreDocument *document, int source) {
        Figure *figure = document->figure;
        FigureObject *copy = nullptr, *label = nullptr;
        for (FigureObject *o = figure->objects->first; o; o = o->next) {
            if (!(o->flags & STATE_SELECTED)) continue;
            if (o->kind == KIND_TEXT_GLUE) label = o;
            else copy = o;
        }
        if (!copy || !label || copy->parent_count != 1 || !copy->parents[0] || copy->parents[0]->id != source)
            fault = "the linked paste is not a copy of the number copied";
        else if (get_link_count(label) != 1 || get_link_target(0, label) != copy)
            fault = "the linked paste's label does not show the copy";
    }

    // Undo and redo of the last step give back the texts around it.
    void check_step(CoreDocument *document, const std::string &before, const std::string &after) {
        if (undo_document(document) != 1) {
            fault = "the undo failed";
            return;
        }
        const std::string undone = saved(document);
        if (!same_but_rounding(undo_compared(before), undo_compared(undone))) {
            show_difference("undo", before, undone);
            fault = "the undo does not give back the text before";
            return;
        }
        if (redo_document(document) != 1) {
            fault = "the redo failed";
            return;
        }
        const std::string redone = saved(document);
        if (!same_but_rounding(undo_compared(after), undo_compared(redone))) {
            show_difference("redo", after, redone);
            fault = "the redo does not give back the text after";
        }
    }

    void check_saved_states() {
        for (int i = 0; i < 2 && fault.empty(); ++i) {
            CoreDocument *document = documents[i];
            const std::string found = graph_fault(document->figure->objects);
            if (!found.empty()) fault = "the graph is broken: " + found;
            if (!fault.empty() || at_save[i].empty() || is_document_modified(document) == 1) continue;
            const std::string now = saved(document);
            if (!same_but_rounding(undo_compared(at_save[i]), undo_compared(now))) {
                show_difference("saved and now, unmodified", at_save[i], now);
                fault = "a document says it is as saved but is not";
            }
        }
    }

    std::string Step(std::ostringstream &what) {
        const int which = random.below(2);
        CoreDocument *document = documents[which];
        what << (which ? "second: " : "first: ");
        if (random.below(5) == 0) {
            const bool redo = random.below(3) == 0;
            const int times = 1 + random.below(3);
            for (int i = 0; i < times; ++i) redo ? redo_document(document) : undo_document(document);
            what << (redo ? "redo " : "undo ") << times;
            check_saved_states();
            return fault;
        }
        const std::string before = saved(document);
        const UndoStep *top = top_undo_step(document);
        bool stepless = false;
        const std::string name = operate(which, &stepless);
        what << name;
        check_saved_states();
        if (!fault.empty()) return fault;
        const UndoStep *made = top_undo_step(document);
        const std::string after = saved(document);
        if (made == top) {
            if (!stepless && !same_but_rounding(undo_compared(before), undo_compared(after))) {
                show_difference("unrecorded", before, after);
                fault = "\"" + name + "\" changed the document without a step";
            }
            return fault;
        }
        if (!reopens_alike(document)) return "the document does not open again alike";
        if (made->next == top && !has_open_undo_point(document) && random.below(2)) check_step(document, before, after);
        return fault;
    }
};

}  // namespace

TEST(TwoDocumentsEditStress, CopiesPastesPagesAndUndoKeepBothDocumentsWhole) {
    EnglishApplication english;
    const int runs = env_number("TWO_DOCUMENTS_STRESS_RUNS", 30);
    const int first = env_number("TWO_DOCUMENTS_STRESS_FIRST_SEED", 41600000);
    const int steps = env_number("TWO_DOCUMENTS_STRESS_STEPS", 40);
    const bool verbose = getenv("TWO_DOCUMENTS_STRESS_VERBOSE") != nullptr;
    int failures = 0;
    for (int seed = first; seed < first + runs && failures < 5; ++seed) {
        const std::string failed = run_seed_steps<SessionRun>((uint64_t)seed, steps, verbose);
        if (!failed.empty()) {
            ++failures;
            ADD_FAILURE() << failed;
        }
    }
}
