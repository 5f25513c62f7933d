// libFuzzer target of the action scripts a document's pages and objects
// carry, run against a figure that holds every kind of object: whatever a
// script says, running it leaves a figure that is written, reads back and is
// written again to the same text. The first byte picks how the rest runs: as
// a page's script, or stored on every object that carries one and run for
// one event (action objects run theirs when the figure is evaluated).
// Seed it with a copy of tests/data/fuzz/action_scripts/.
#include "core/base/core_memory.h"
#include "core/document/view_text.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/base/object_record.h"
#include "core/objects/action_tables.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string fixture;

std::string written(Figure *figure) {
    char *text = nullptr;
    int length = 0;
    if (write_figure_buffer(figure, nullptr, &length, &text) != 1) abort();
    std::string out(text, (size_t)length);
    release_block(text);
    return out;
}

FigureObject *nth_object(Figure *figure, int n) {
    FigureObject *object = figure->objects->first;
    while (object && n-- > 0) object = object->next;
    return object;
}

const char *const EVENTS[] = {"onClick", "onDown", "onUp", "onEnter", "onTrue", "onFalse", "onPositive", "onNul"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::ifstream file(SOURCE_DIR "/tests/data/fuzz/figure_text/every_kind_with_view.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    fixture = text.str();
    if (fixture.empty()) {
        fprintf(stderr, "the figure of every kind is missing\n");
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const std::string script(reinterpret_cast<const char *>(data) + 1, size - 1);
    Figure *figure = create_figure();
    if (!figure || read_figure_buffer(fixture.data(), (int)fixture.size(), figure, nullptr) != 1) abort();
    evaluate_all_objects(figure->objects, nullptr);
    if (data[0] % 2 == 0) {
        run_figure_action_script(script.c_str(), figure);
    } else {
        const char *event = EVENTS[(data[0] / 2) % (sizeof EVENTS / sizeof EVENTS[0])];
        for (FigureObject *object = figure->objects->first; object; object = object->next)
            store_object_action_text(object, script.c_str());
        // A script may delete tokens: each object is found again by its place.
        for (int i = 0;; ++i) {
            FigureObject *object = nth_object(figure, i);
            if (!object) break;
            run_object_event_script(event, object);
        }
    }
    evaluate_all_objects(figure->objects, nullptr);
    const std::string first = written(figure);
    Figure *again = create_figure();
    if (!again || read_figure_buffer(first.data(), (int)first.size(), again, nullptr) != 1) abort();
    evaluate_all_objects(again->objects, nullptr);
    const std::string second = written(again);
    if (second != first) {
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
        const size_t from = at > 200 ? at - 200 : 0;
        fprintf(stderr, "written first:\n%s\n\nwritten again:\n%s\n", first.substr(from, 400).c_str(),
                second.substr(from, 400).c_str());
        abort();
    }
    free_figure(&again);
    free_figure(&figure);
    return 0;
}
