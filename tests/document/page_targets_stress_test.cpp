// Random page operations on a document whose pages and objects carry
// goto_page scripts: after every insertion, duplication, removal and move,
// and after each undo, redo and reopen, every script still leads to the page
// it led to before, the page being known by its (unique) name.
// PAGE_TARGETS_STRESS_RUNS, _STEPS and _FIRST_SEED ask for other runs.
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/graph/object_queries.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/objects/action_tables.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/object_fixtures.h"
#include "tests/support/page_model_steps.h"
#include "tests/support/saved_document.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <sstream>
#include <string>

namespace {

Page *PageAt(CoreDocument *document, int index) {
    return static_cast<Page *>(get_ptr_array_item(document->pages, index));
}

// A script "onClick(open_url(\"tagN\");goto_page(K))": the tag names the
// script, whose copies (a duplicated page's) carry it too.
std::string ScriptOf(int tag, int page) {
    return "onClick(open_url(\"tag" + std::to_string(tag) + "\");goto_page(" + std::to_string(page) + "))";
}

bool ReadScript(const char *text, int *tag, int *page) {
    if (!text) return false;
    const char *at = strstr(text, "\"tag");
    const char *go = strstr(text, "goto_page(");
    if (!at || !go) return false;
    *tag = atoi(at + 4);
    *page = atoi(go + 10);
    return true;
}

struct TargetRun {
    EnglishApplication app;
    CoreDocument *document = create_document();
    StressRandom random;
    std::map<int, std::string> targets;  // tag -> name of the page its script leads to
    int next_tag = 1;
    int next_name = 1;

    explicit TargetRun(uint64_t seed) : random(seed, 0x7a6e5) {
        for (int i = 0; i < get_page_count(document); ++i) Name(i);
    }
    ~TargetRun() { free_document(document); }

    void Name(int index) {
        Page *page = PageAt(document, index);
        release_block(page->name);
        page->name = duplicate_text(("P" + std::to_string(next_name++)).c_str());
    }
    std::string NameAt(int number) {
        const char *name = get_page_name(document, number);
        return name ? name : "";
    }

    // A script on the current page or on a new object of its own layer,
    // leading to a random page.
    void AddScript(std::ostringstream &what) {
        const int target = 1 + random.below(get_page_count(document));
        const int tag = next_tag++;
        targets[tag] = NameAt(target);
        const std::string text = ScriptOf(tag, target);
        if (random.below(3) == 0) {
            what << "page script " << tag << "->" << target;
            set_page_action(document, text.c_str());
        } else {
            // On the background half the time, when the page shows one.
            const int on_background = page_has_background(document) == 1 && random.below(2);
            what << (on_background ? "background" : "object") << " script " << tag << "->" << target;
            FigureObject *object = make_test_object(document->figure->objects, KIND_POINT_FREE);
            add_object_layer(object, get_page_layer_id(document, on_background ? 2 : 1));
            set_object_command(object, text.c_str());
        }
    }

    // Every script names the page of its tag, while that page is there.
    std::string Check(const char *when) {
        std::map<std::string, int> numbers;
        for (int n = 1; n <= get_page_count(document); ++n) numbers[NameAt(n)] = n;
        std::ostringstream failed;
        auto check = [&](const char *text, const std::string &owner) {
            int tag = 0, page = 0;
            if (!ReadScript(text, &tag, &page)) return;
            auto wanted = targets.find(tag);
            if (wanted == targets.end()) return;
            auto number = numbers.find(wanted->second);
            if (number == numbers.end()) return;  // its page was removed
            if (number->second != page)
                failed << when << ": " << owner << " script " << tag << " leads to page " << page << " ("
                       << NameAt(page) << "), not " << number->second << " (" << wanted->second << "); ";
        };
        for (int n = 1; n <= get_page_count(document); ++n) check(PageAt(document, n - 1)->action, "page " + NameAt(n));
        for (FigureObject *object = document->figure->objects->first; object; object = object->next) {
            char *text = nullptr;
            read_object_action_text(object, &text);
            check(text, "object " + std::to_string(object->id));
            release_block(text);
        }
        return failed.str();
    }

    std::string Step(std::ostringstream &what) {
        switch (random.below(11)) {
        case 0:
        case 1: AddScript(what); break;
        case 2: {
            what << "insert";
            if (insert_page(document) == 1) Name(document->current_page - 1);
            break;
        }
        case 3: {
            what << "duplicate";
            // The copy is named anew: a copy's name comes back once a copy
            // of that name is gone.
            if (duplicate_page(document) == 1) Name(document->current_page - 1);
            break;
        }
        case 4: what << "remove"; remove_current_page(document); break;
        case 5: {
            const int to = 1 + random.below(get_page_count(document));
            what << "move to " << to;
            move_current_page(document, to);
            break;
        }
        case 6: {
            const int n = 1 + random.below(get_page_count(document));
            what << "turn to " << n;
            set_current_page(document, n, 0);
            break;
        }
        case 7: {
            what << "undo and redo";
            if (undo_document(document) == 1) {
                std::string failed = Check("undo");
                if (!failed.empty()) return failed;
                redo_document(document);
            }
            break;
        }
        case 8: {
            what << "reopen";
            if (!reopen_in_place(document)) return "the saved document does not read";
            break;
        }
        case 9: {
            const int on = random.below(2);
            what << "background " << on;
            set_page_background_layer(document, on);
            break;
        }
        case 10: {
            const int on = random.below(2);
            what << "background editing " << on;
            set_background_editing(document, on);
            break;
        }
        default: break;
        }
        return Check(what.str().c_str());
    }
};

}  // namespace

TEST(PageTargetsStress, ScriptsKeepLeadingToTheirPages) {
    run_stress_seeds("PAGE_TARGETS_STRESS", 40, 60, run_seed_steps<TargetRun>);
}

