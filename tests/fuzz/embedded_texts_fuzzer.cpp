// libFuzzer target of the small languages a document carries inside its
// objects: property lists, multiple-choice definitions, rich text markup,
// action scripts and action tables, calculator expressions with their
// recorded values, and <scene> text. The first byte picks the reader, the
// rest is its text. Whatever the bytes, a reader refuses them or keeps what
// it read in a form it writes, and that writing reads back to itself.
// Seed it with a copy of tests/data/fuzz/embedded_texts/.
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/base/property_list.h"
#include "core/document/document_scripts.h"
#include "core/document/model3d.h"
#include "core/graph/object_lists.h"
#include "core/model/builders.h"
#include "core/objects/action_tables.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/calc_expression.h"
#include "core/objects/mcq_config.h"
#include "core/objects/rich_text.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The text a writer gave, then freed; "" for none.
std::string taken(char *text) {
    // Copies the writer's text before it is released, so callers compare plain strings; a null
    // writer result reads as the empty string.
    std::string out = text ? text : "";
    release_block(text);
    return out;
}

// Every text must be accepted: a refused parse aborts. The written form is parsed back into the
// same list, and the list's own text must then equal that written form.
void property_list(const std::string &text) {
    PropertyList list = {};
    if (parse_property_list(&list, text.c_str()) != 1) abort();
    char *written = nullptr;
    if (write_property_list(&list, &written) != 1) abort();
    const std::string once = taken(written);
    if (parse_property_list(&list, once.c_str()) != 1) abort();
    if (once != (list.text ? list.text : "")) abort();
    clear_property_list(&list);
}

void mcq_config(const std::string &text) {
    ObjectList *list = create_object_list();
    McqData *question = get_mcq_data(create_mcq(list));
    if (!question) abort();
    // The question's written config before parsing is the baseline that a refused text must leave
    // untouched.
    char *before = nullptr;
    write_mcq_config(question, &before);
    const std::string unchanged = taken(before);
    char *after = nullptr;
    if (parse_mcq_config(question, text.c_str()) != 1) {
        // A refused text leaves the question as it was.
        write_mcq_config(question, &after);
        if (taken(after) != unchanged) abort();
    } else {
        // An accepted text must leave a response count within 0 to MCQ_MAX_RESPONSES.
        if (question->response_count < 0 || question->response_count > MCQ_MAX_RESPONSES) abort();
        write_mcq_config(question, &after);
        const std::string once = taken(after);
        // A second question from the same list reads the written config, and writing it again must
        // give the same text byte for byte.
        McqData *again = get_mcq_data(create_mcq(list));
        if (!again || parse_mcq_config(again, once.c_str()) != 1) abort();
        char *twice = nullptr;
        write_mcq_config(again, &twice);
        if (taken(twice) != once) abort();
    }
    free_object_list(&list, nullptr, nullptr);
}

// A parsed text as its text and its runs, each with its range and value
// bytes, sorted: what a reading of the written markup must give again.
std::string rich_text_contents(const RichText *rt) {
    // Each run becomes "key@start+length", so a run with key b, start 3 and length 2 gives
    // "b@3+2".
    std::vector<std::string> runs;
    for (const TextRun *run = rt->runs; run; run = run->next) {
        std::string one = std::string(run->key) + "@" + std::to_string(run->start) + "+" + std::to_string(run->length);
        // A value begins with an int32 count n, and the count and the n bytes after it are
        // appended. Sorting makes the comparison ignore the order of the runs.
        if (run->value) {
            int32_t n = 0;
            memcpy(&n, run->value, sizeof n);
            one.append(reinterpret_cast<const char *>(run->value), sizeof n + (size_t)n);
        }
        runs.push_back(one);
    }
    std::sort(runs.begin(), runs.end());
    std::string all = rt->text ? rt->text : "";
    // A NUL goes before each run, so the text and the runs cannot run into one another.
    for (const std::string &run : runs) all += '\0' + run;
    return all;
}

void rich_text(const std::string &text) {
    RichText *rt = create_rich_text();
    if (!rt) return;
    // The record is parsed from the markup, then written, then parsed again from what was written.
    // Its contents must match the first parse, and a second writing must equal the first.
    if (parse_rich_text_markup(rt, text.c_str()) == 1) {
        const std::string parsed = rich_text_contents(rt);
        char *markup = nullptr;
        if (write_rich_text_markup(rt, &markup) != 1) abort();
        const std::string once = taken(markup);
        if (parse_rich_text_markup(rt, once.c_str()) != 1) abort();
        if (rich_text_contents(rt) != parsed) abort();
        char *again = nullptr;
        if (write_rich_text_markup(rt, &again) != 1) abort();
        if (taken(again) != once) abort();
    } else if (rt->text || rt->runs) {
        abort();  // a refused markup leaves the record empty
    }
    free_rich_text(rt);
}

// A refused script is allowed. An accepted one is written, then reloaded into a fresh script that
// must have the same number of commands and write the same source.
void action_script(const std::string &text) {
    ActionScript *script = create_action_script();
    if (!script) return;
    if (load_action_script(script, text.c_str()) == 1) {
        if (write_action_script(script) != 1) abort();
        // The written source is read back through get_action_script_source after
        // write_action_script.
        const std::string once = get_action_script_source(script) ? get_action_script_source(script) : "";
        ActionScript *again = create_action_script();
        if (!again || load_action_script(again, once.c_str()) != 1) abort();
        if (get_action_command_count(again) != get_action_command_count(script)) abort();
        if (write_action_script(again) != 1) abort();
        if (once != (get_action_script_source(again) ? get_action_script_source(again) : "")) abort();
        free_action_script(again);
    }
    free_action_script(script);
}

void action_table(const std::string &text) {
    ActionTable table = {};
    // The parser reads the table's own text field, and after writing, that field holds the written
    // form that is reparsed below.
    table.text = core_strdup(text.c_str());
    if (parse_action_table(&table) == 1) {
        if (write_action_table(&table) != 1) abort();
        const std::string once = table.text ? table.text : "";
        const int rows = table.row_count;
        ActionTable again = {};
        again.text = core_strdup(once.c_str());
        // The reparse must keep the row count, and its writing must equal the first writing.
        if (parse_action_table(&again) != 1 || again.row_count != rows) abort();
        if (write_action_table(&again) != 1) abort();
        if (once != (again.text ? again.text : "")) abort();
        clear_action_table(&again);
    }
    clear_action_table(&table);
}

// The expression, then after a line feed the recorded values to replay.
void calculator(const std::string &text) {
    // Only the first line feed splits the input, so "a+b\n3" gives the expression "a+b" and the
    // values "3". With no feed the values pointer is null, which differs from an empty string
    // after a trailing feed.
    const size_t feed = text.find('\n');
    const std::string expression_text = text.substr(0, feed);
    const std::string values = feed == std::string::npos ? std::string() : text.substr(feed + 1);
    CalcExpression expression;
    calc_init_expression(&expression);
    if (calc_parse_expression(expression_text.c_str(), &expression) == 1) {
        int count = 0;
        calc_get_variable_count(&expression, &count);
        // Variables get 1.5, 2.5 and so on in index order, so each evaluation is reproducible.
        for (int i = 0; i < count; ++i) {
            char *name = nullptr;
            if (calc_get_variable_name(i, &expression, &name) != 1 || !name) abort();
            NumberValue value = {};
            value.value = 1.5 + i;
            value.state = NUMBER_DEFINED;
            if (calc_set_variable_value(name, &value, &expression) != 1) abort();
            release_block(name);
        }
        NumberValue result = {};
        // Only a successful evaluation that claims a defined but non-finite result aborts.
        // Failures and undefined results pass.
        if (calc_evaluate_expression(&expression, feed == std::string::npos ? nullptr : values.c_str(), &result) ==
                1 &&
            result.state == NUMBER_DEFINED && !isfinite(result.value))
            abort();
    }
    calc_free_expression(&expression);
}

void scene(const std::string &text) {
    Model3D *model = read_scene_model(text.data(), (int)text.size());
    // A null model is the reader's refusal. The check compares the first and second writings, not
    // the input, so any formatting the writer normalises is allowed.
    if (!model) return;
    TextBuffer once = {};
    if (write_scene_model(&once, model) != 1) abort();
    Model3D *again = read_scene_model(once.data, once.length);
    if (!again) abort();
    TextBuffer twice = {};
    if (write_scene_model(&twice, again) != 1) abort();
    if (twice.length != once.length || memcmp(twice.data, once.data, (size_t)once.length) != 0) abort();
    free_text_buffer(&once);
    free_text_buffer(&twice);
    free_model3d(again);
    free_model3d(model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Empty inputs and inputs over 65536 bytes are skipped. The text excludes the selector byte
    // and may hold NULs: the c_str readers stop at the first NUL, but scene gets the full length.
    if (size < 1 || size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    // The first byte modulo 7 picks the reader, so 0x09 gives 2 (rich text). Remainder 6 falls to
    // the default case, the scene reader.
    switch (data[0] % 7) {
    case 0: property_list(text); break;
    case 1: mcq_config(text); break;
    case 2: rich_text(text); break;
    case 3: action_script(text); break;
    case 4: action_table(text); break;
    case 5: calculator(text); break;
    default: scene(text); break;
    }
    return 0;
}
