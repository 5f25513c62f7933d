// Seeded random runs of pages whose entry scripts turn the page (to the
// next, the previous, the first, the last or a numbered page, or hand a
// command to the host), checked against a model: pages are turned by hand
// and by the host's passes over the queued scripts, inserted, duplicated,
// removed and moved, their scripts set; steps are undone and redone and the
// document is opened again. After every operation the pages, their scripts,
// the page shown and what is left queued must be the model's; turns and
// passes take no undo step, page operations exactly one.
// PAGE_SCRIPTS_STRESS_RUNS, _STEPS and _FIRST_SEED ask for other runs,
// _VERBOSE prints each operation.
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_scripts.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/page_model_steps.h"
#include "tests/support/saved_document.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <ctype.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// An entry script: kind 0 none, 1 next, 2 previous, 3 first, 4 last,
// 5 the numbered page, 6 a command for the host.
struct Script {
    int kind = 0;
    int target = 0;
    bool operator==(const Script &o) const { return kind == o.kind && (kind != 5 || target == o.target); }
};

std::string text_of(const Script &s) {
    switch (s.kind) {
    case 1: return "onEnter(goto_page(next))";
    case 2: return "onEnter(goto_page(previous))";
    case 3: return "onEnter(goto_page(first))";
    case 4: return "onEnter(goto_page(last))";
    case 5: return "onEnter(goto_page(" + std::to_string(s.target) + "))";
    case 6: return "onEnter(open_url(elsewhere))";
    default: return "";
    }
}

struct ModelPage {
    std::string name;
    Script script;
    bool operator==(const ModelPage &o) const { return name == o.name && script == o.script; }
};

struct Model {
    std::vector<ModelPage> pages;
    int current = 1;
    std::vector<Script> queue;  // the commands queued and not yet run
};

std::string describe_pages(const std::vector<ModelPage> &pages, int current) {
    std::ostringstream out;
    for (size_t i = 0; i < pages.size(); ++i)
        out << (int(i) + 1 == current ? "*" : "") << "[" << pages[i].name << " '" << text_of(pages[i].script)
            << "'] ";
    return out.str();
}

// A goto_page target moved by a page operation: a shift of the pages lo..hi
// and the page old moved to new, as the document renumbers its scripts.
void renumber(Script &s, int lo, int hi, int shift, int old_page, int new_page) {
    if (s.kind != 5) return;
    if (old_page && s.target == old_page)
        s.target = new_page;
    else if (s.target >= lo && s.target <= hi)
        s.target += shift;
}

void renumber_pages(Model &m, int lo, int hi, int shift, int old_page = 0, int new_page = 0) {
    for (ModelPage &p : m.pages) renumber(p.script, lo, hi, shift, old_page, new_page);
}

struct ScriptRun {
    EnglishApplication app;
    CoreDocument *document = create_document();
    StressRandom random;
    Model model;
    ModelHistory<Model> history;
    int next_name = 1;

    explicit ScriptRun(uint64_t seed) : random(seed, 0x5c1e7) {
        for (int n = 1; n <= get_page_count(document); ++n) {
            model.pages.push_back(ModelPage());
            Rename(n);
        }
        model.current = get_current_page_number(document);
    }
    ~ScriptRun() { free_document(document); }

    // Gives page n a name of its own, as no operation would (no step).
    void Rename(int n) {
        const int current = get_current_page_number(document);
        set_current_page_number(document, n);
        const std::string name = "P" + std::to_string(next_name++);
        set_page_name(document, name.c_str());
        set_current_page_number(document, current);
        model.pages[n - 1].name = name;
    }

    // The page entered runs its script: what it queues.
    void Enter(Model &m, int n) {
        m.current = n;
        if (m.pages[n - 1].script.kind) m.queue.push_back(m.pages[n - 1].script);
    }

    // One pass of the host over the queue: the page turns run in order, each
    // page entered queuing its own script for the next pass.
    void Pass(Model &m) {
        std::vector<Script> queued;
        queued.swap(m.queue);
        const int count = (int)m.pages.size();
        for (const Script &s : queued) {
            int to = 0;
            switch (s.kind) {
            case 1: to = m.current < count ? m.current + 1 : 0; break;
            case 2: to = m.current > 1 ? m.current - 1 : 0; break;
            case 3: to = 1; break;
            case 4: to = count; break;
            case 5: to = s.target >= 1 && s.target <= count ? s.target : 0; break;
            default: break;
            }
            if (to) Enter(m, to);
        }
    }

    std::string Step(std::ostringstream &what) {
        Model before = model;
        Model &m = model;
        const int count = (int)m.pages.size();
        bool step_expected = true;
        const int steps_before = count_undo_steps(document);
        switch (random.below(16)) {
        case 0: {
            what << "insert";
            const int c = m.current;
            renumber_pages(m, c + 1, 1 << 30, 1);
            m.pages.insert(m.pages.begin() + c, ModelPage());
            m.current = c + 1;
            if (insert_page(document) != 1) return "insert failed";
            Rename(c + 1);
            break;
        }
        case 1: {
            what << "duplicate";
            const int c = m.current;
            ModelPage copy = m.pages[c - 1];
            m.pages.insert(m.pages.begin() + c, copy);
            renumber_pages(m, c + 1, 1 << 30, 1);
            m.current = c + 1;
            if (duplicate_page(document) != 1) return "duplicate failed";
            Rename(c + 1);
            break;
        }
        case 2: {
            what << "remove";
            if (count < 2) {
                step_expected = false;
                if (remove_current_page(document) != 0) return "the last page was removed";
                break;
            }
            const int c = m.current;
            m.pages.erase(m.pages.begin() + (c - 1));
            if (c == count) {
                Enter(m, c - 1);
            } else {
                renumber_pages(m, c + 1, 1 << 30, -1);
                Enter(m, c);
            }
            remove_current_page(document);
            break;
        }
        case 3: {
            const int to = 1 + random.below(count);
            const int c = m.current;
            what << "move to " << to;
            if (to == c) {
                step_expected = false;
            } else {
                if (c < to)
                    renumber_pages(m, c + 1, to, -1, c, to);
                else
                    renumber_pages(m, to, c - 1, 1, c, to);
                move_model_page(m.pages, c, to);
                m.current = to;
            }
            move_current_page(document, to);
            break;
        }
        case 4:
        case 5: {
            const int to = 1 + random.below(count);
            what << "turn to " << to;
            step_expected = false;
            Enter(m, to);
            clear_selection(document);
            set_current_page(document, to, 1);
            break;
        }
        case 6: {
            const bool forwards = random.below(2);
            what << (forwards ? "next" : "previous");
            step_expected = false;
            if (forwards ? m.current < count : m.current > 1) Enter(m, m.current + (forwards ? 1 : -1));
            if (forwards)
                goto_next_page(document);
            else
                goto_previous_page(document);
            break;
        }
        case 7:
        case 8:
        case 9: {
            const int passes = 1 + random.below(3);
            what << passes << " passes";
            step_expected = false;
            for (int i = 0; i < passes; ++i) {
                Pass(m);
                PtrArray *left = take_pending_host_actions(document, 1);
                for (int k = 0; k < get_ptr_array_count(left); ++k)
                    free_action_script(static_cast<ActionScript *>(get_ptr_array_item(left, k)));
                free_ptr_array(left);
            }
            break;
        }
        case 10:
        case 11: {
            Script s;
            s.kind = random.below(7);
            s.target = 1 + random.below(count + 1);
            const std::string text = text_of(s);
            what << "script '" << text << "'";
            step_expected = !(s == m.pages[m.current - 1].script);
            m.pages[m.current - 1].script = s;
            set_page_action(document, s.kind ? text.c_str() : nullptr);
            break;
        }
        case 12:
        case 13: {
            what << "undo";
            step_expected = false;
            bool done = false;
            const std::string failed = history.Undo(document, model, before, &done);
            if (!failed.empty()) return failed;
            if (done) {
                // What was queued goes with the state left.
                model.queue.clear();
            }
            break;
        }
        case 14: {
            what << "redo";
            step_expected = false;
            const int current = m.current;
            const std::string viewed = m.pages[current - 1].name;
            bool done = false;
            const std::string failed = history.Redo(document, model, before, &done);
            if (!failed.empty()) return failed;
            if (done) {
                model.queue.clear();
                // A redo leaves the user on the page they are viewing,
                // wherever it now stands; when it is gone, at its number.
                const int count_after = (int)model.pages.size();
                model.current = current > count_after ? count_after : current;
                for (int i = 0; i < count_after; ++i)
                    if (model.pages[i].name == viewed) model.current = i + 1;
            }
            break;
        }
        case 15: {
            what << "reopen";
            if (!reopen_in_place(document)) return "the saved document does not read";
            history.Forget();
            step_expected = false;
            take_pending_host_actions(document, 0);
            m.queue.clear();
            m.current = get_current_page_number(document);
            break;
        }
        default: break;
        }
        if (step_expected) {
            before.queue.clear();
            history.Took(before);
        }
        if (what.str() != "reopen" && what.str() != "undo" && what.str() != "redo") {
            const std::string steps = check_undo_steps(document, what.str(), steps_before, step_expected);
            if (!steps.empty()) return steps;
        }
        const std::string failed = Check(what.str());
        if (getenv("PAGE_SCRIPTS_STRESS_VERBOSE")) what << "  -> " << describe_pages(pages_of(), get_current_page_number(document));
        return failed;
    }

    std::vector<ModelPage> pages_of() {
        std::vector<ModelPage> pages;
        for (int i = 0; i < get_page_count(document); ++i) {
            const Page *page = static_cast<const Page *>(get_ptr_array_item(document->pages, i));
            ModelPage p;
            p.name = page->name ? page->name : "";
            std::string action = page->action ? page->action : "";
            // A script remapped by a duplication is written anew, each
            // command closed by ";": the same script.
            for (size_t at; (at = action.find(";)")) != std::string::npos;) action.erase(at, 1);
            p.script.kind = -1;
            for (int kind = 0; kind <= 6 && p.script.kind < 0; ++kind) {
                Script s;
                s.kind = kind;
                if (kind == 5 && action.rfind("onEnter(goto_page(", 0) == 0 && isdigit((unsigned char)action[18]))
                    s.target = atoi(action.c_str() + 18);
                if (text_of(s) == action) p.script = s;
            }
            if (p.script.kind < 0) p.name += " (script '" + action + "')";
            pages.push_back(p);
        }
        return pages;
    }

    std::vector<Script> queue_of() {
        std::vector<Script> queue;
        for (int i = 0; i < get_ptr_array_count(document->pending_host_actions); ++i) {
            const ActionScript *script =
                static_cast<const ActionScript *>(get_ptr_array_item(document->pending_host_actions, i));
            Script s;
            s.kind = -1;
            const char *name = get_action_command_name(script, 0);
            const char *arg = get_action_command_arg(script, 0, 0);
            const std::string a = arg ? arg : "";
            if (name && std::string(name) == "open_url") s.kind = 6;
            if (name && std::string(name) == "goto_page") {
                s.kind = a == "next" ? 1 : a == "previous" ? 2 : a == "first" ? 3 : a == "last" ? 4 : 5;
                if (s.kind == 5) s.target = atoi(a.c_str());
            }
            queue.push_back(s);
        }
        return queue;
    }

    std::string Check(const std::string &when) {
        const std::vector<ModelPage> pages = pages_of();
        const int current = get_current_page_number(document);
        const std::vector<Script> queue = queue_of();
        bool same_queue = queue.size() == model.queue.size();
        for (size_t i = 0; same_queue && i < queue.size(); ++i) same_queue = queue[i] == model.queue[i];
        if (pages == model.pages && current == model.current && same_queue) return "";
        std::ostringstream out;
        out << when << ":\n wanted " << describe_pages(model.pages, model.current) << " queued " << model.queue.size()
            << "\n found  " << describe_pages(pages, current) << " queued " << queue.size();
        return out.str();
    }
};

}  // namespace

TEST(PageScriptsStress, EntryScriptsTurnPagesAsTheModelThroughPageOperationsAndUndo) {
    run_stress_seeds("PAGE_SCRIPTS_STRESS", 30, 60, run_seed_steps<ScriptRun>);
}
