// Seeded random redefinitions of points onto others in figures of measured
// segments, some of the measures with a label: a redefinition that makes two
// segments the same merges them and their measures, and every label left
// glued to a measure must still show it (its link at slot 1); the graph stays
// sound and the document opens again alike. 100 runs of 4 redefinitions by
// default; REDEFINITION_LABELS_RUNS, _STEPS and _FIRST_SEED ask for others.
// With free texts each showing a few of the measures (REDEFINITION_TEXTS_...),
// every reference of a text still shows a measure once two it showed merge.
#include "core/base/object_kinds.h"
#include "core/base/tool_ids.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/pages.h"
#include "core/graph/object_links.h"
#include "core/graph/object_queries.h"
#include "core/model/figure.h"
#include "core/model/builders.h"
#include "core/model/picking.h"
#include "core/model/text_editing.h"
#include "core/model/text_layout.h"
#include "core/objects/text_payloads.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace worked_documents;

const uint64_t REDEFINITION_LABELS_SALT = 0x6c696e6b;

void click_at(CoreDocument *document, Point2D at) {
    double px = 0, py = 0;
    figure_coord_to_pixel(document->figure, &px, 'x', at.x);
    figure_coord_to_pixel(document->figure, &py, 'y', at.y);
    document_pointer_move(document, 0, 0, (int)lround(px), (int)lround(py));
    document_pointer_press(document, 1, 0, (int)lround(px), (int)lround(py));
    document_pointer_release(document, 1, 0, (int)lround(px), (int)lround(py));
}

std::string label_fault(Figure *figure) {
    for (FigureObject *o = figure->objects->first; o; o = o->next) {
        if (o->kind != KIND_TEXT_GLUE || o->parent_count != 1) continue;
        FigureObject *measure = o->parents[0];
        if (measure->kind == KIND_NUMBER_BUILT && find_link_target(o, 1) != measure)
            return "a label glued to a measure does not show it";
    }
    return "";
}

// Points in a row at random heights; segments between random pairs, each
// measured, about half of the measures labelled.
std::string random_figure(StressRandom &random, std::vector<Point2D> *points) {
    const int count = 3 + random.below(2);
    std::ostringstream text;
    text << "<de_figure version=\"1.0.1.228\" format=\"1.0\">";
    for (int i = 1; i <= count; ++i) {
        const Point2D at = {(double)(i * 3 - 8), (double)(random.below(5) - 2) * 2};
        points->push_back(at);
        text << "create_freepoint(" << i << "," << at.x << "," << at.y << ");";
    }
    int id = count;
    for (int s = 0; s < 12; ++s) {
        const int a = 1 + random.below(count), b = 1 + random.below(count);
        if (a == b || random.below(3) == 0) continue;
        const int segment = ++id, measure = ++id;
        text << "create_segment(" << segment << "," << a << "," << b << ");create_nb_length(" << measure << ","
             << segment << ");";
        if (random.below(2) == 0) continue;
        const int label = ++id;
        text << "create_gluetext(" << label << "," << measure
             << ",0.5,0.5,2.5,0.5,0,\"<FONT face=\\\"Arial\\\" size=\\\"12\\\"><REF ref=\\\"1\\\">-</REF></FONT>\");"
             << "set_links(" << label << ",1," << measure << ");";
    }
    text << "</de_figure>";
    return text.str();
}

// Free texts each showing two or three measures picked at random (one may be
// picked twice: the text then shows it under its first slot).
void add_texts_showing_measures(CoreDocument *document, StressRandom &random) {
    std::vector<FigureObject *> measures;
    for (FigureObject *o = document->figure->objects->first; o; o = o->next)
        if (o->kind == KIND_NUMBER_BUILT) measures.push_back(o);
    for (int t = 0; t < 3 && measures.size() >= 2; ++t) {
        FigureObject *text = create_free_text(document->figure->objects);
        if (!text) return;
        std::string markup = "<FONT face=\"Arial\" size=\"12\">";
        const int shown = 2 + random.below(2);
        for (int r = 0; r < shown; ++r) {
            int slot = 0;
            if (add_object_link(text, measures[random.below((int)measures.size())], &slot) < 0) continue;
            markup += "v = <REF ref=\"" + std::to_string(slot) + "\">-</REF> ";
        }
        change_text_content(text, (markup + "</FONT>").c_str());
        add_object_layer(text, get_page_own_layer(document));
    }
}

// The references each free text shows once drawn, in list order.
std::string shown_references(Figure *figure) {
    std::string counts;
    for (FigureObject *o = figure->objects->first; o; o = o->next) {
        if (o->kind != KIND_TEXT_FREE) continue;
        prepare_text_object_for_drawing(figure, o);
        int count = 0;
        for (const char *at = get_text_data(o)->markup; at && (at = strstr(at, "<REF")); ++at) ++count;
        counts += std::to_string(count) + " ";
    }
    return counts;
}

std::string run_session(uint64_t seed, int steps, bool verbose, bool with_texts) {
    StressRandom random(seed, REDEFINITION_LABELS_SALT);
    std::vector<Point2D> points;
    const std::string figure = random_figure(random, &points);
    if (verbose) fprintf(stderr, "seed %llu: %s\n", (unsigned long long)seed, figure.c_str());
    CoreDocument *document = flat_document_of(figure.c_str());
    if (!document) return "seed " + std::to_string(seed) + ": the figure does not read";
    if (with_texts) add_texts_showing_measures(document, random);
    const std::string references = shown_references(document->figure);
    std::string fault = label_fault(document->figure);
    for (int k = 0; k < steps && fault.empty(); ++k) {
        const int from = random.below((int)points.size()), onto = random.below((int)points.size());
        set_current_tool(document, TOOL_REDEFINITION, -1, nullptr);
        click_at(document, points[from]);
        click_at(document, points[onto]);
        set_current_tool(document, TOOL_POINTER, -1, nullptr);
        fault = graph_fault(document->figure->objects);
        if (fault.empty()) fault = label_fault(document->figure);
        if (fault.empty() && shown_references(document->figure) != references)
            fault = "a text lost a reference: " + references + "became " + shown_references(document->figure);
        if (!fault.empty()) fault += " after point " + std::to_string(from + 1) + " onto " + std::to_string(onto + 1);
    }
    if (fault.empty() && !reopens_alike(document)) fault = "the document does not open again alike";
    free_document(document);
    return fault.empty() ? "" : "seed " + std::to_string(seed) + ": " + fault;
}

std::string run_seed(uint64_t seed, int steps, bool verbose) { return run_session(seed, steps, verbose, false); }

std::string run_seed_with_texts(uint64_t seed, int steps, bool verbose) {
    return run_session(seed, steps, verbose, true);
}

}  // namespace

TEST(RedefinitionLabelsStress, LabelsOfMergedMeasuresKeepShowingThem) {
    EnglishApplication english;
    run_stress_seeds("REDEFINITION_LABELS", 100, 4, run_seed);
}

TEST(RedefinitionLabelsStress, TextsShowingMergedMeasuresKeepEveryReference) {
    EnglishApplication english;
    run_stress_seeds("REDEFINITION_TEXTS", 100, 4, run_seed_with_texts);
}
