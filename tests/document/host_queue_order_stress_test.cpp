// Seeded runs of clicks whose scripts mix page turns, tool changes, prints
// and other host commands, their queue taken as a click's release and the
// host's passes take it: each print must reach the host on the page that the
// commands before it, run in their order, leave, and the page shown at the
// end must be the one they lead to. 200 runs of 30 clicks by default;
// HOST_QUEUE_STRESS_RUNS, HOST_QUEUE_STRESS_STEPS and
// HOST_QUEUE_STRESS_FIRST_SEED ask for others.
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_scripts.h"
#include "core/document/pages.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const int PAGES = 4;

struct Command {
    const char *name;
    std::string arguments;
};

struct HostQueueRun {
    StressRandom random;
    CoreDocument *document = nullptr;
    int model_page = 1;
    std::vector<int> expected_prints;

    explicit HostQueueRun(uint64_t seed) : random(seed, 0x5157) {
        document = create_document();
        while (document && get_page_count(document) < PAGES) insert_page(document);
        if (document) set_current_page(document, 1, 0);
    }
    ~HostQueueRun() { free_document(document); }

    Command RandomCommand() {
        static const char *const TARGETS[] = {"next", "previous", "first", "last", "1", "2", "3", "4", "9"};
        switch (random.below(6)) {
        case 0:
        case 1: return {"goto_page", TARGETS[random.below(9)]};
        case 2:
        case 3: return {"print_page", ""};
        case 4: return {"select_tool", random.below(2) ? "point_tool" : "pointer_tool"};
        default: return {"open_url", "\"https://example.org/\""};
        }
    }

    // The page the command leaves, run alone in order.
    void Model(const Command &command) {
        if (strcmp(command.name, "print_page") == 0) {
            expected_prints.push_back(model_page);
            return;
        }
        if (strcmp(command.name, "goto_page") != 0) return;
        const std::string &t = command.arguments;
        if (t == "next") model_page = model_page < PAGES ? model_page + 1 : model_page;
        else if (t == "previous") model_page = model_page > 1 ? model_page - 1 : model_page;
        else if (t == "first") model_page = 1;
        else if (t == "last") model_page = PAGES;
        else if (atoi(t.c_str()) >= 1 && atoi(t.c_str()) <= PAGES) model_page = atoi(t.c_str());
    }

    // One host pass: the prints it is handed, on the page shown then.
    void HostPass(std::vector<int> *printed) {
        PtrArray *left = take_pending_host_actions(document, 1);
        while (get_ptr_array_count(left) > 0) {
            ActionScript *script = static_cast<ActionScript *>(pop_front_ptr_array(left));
            if (strcmp(get_action_command_name(script, 0), "print_page") == 0)
                printed->push_back(get_current_page_number(document));
            free_action_script(script);
        }
        free_ptr_array(left);
    }

    std::string Step(std::ostringstream &what) {
        if (!document) return "no document";
        // One or two clicks before the host's pass, each of a few commands.
        const int clicks = 1 + random.below(2);
        for (int click = 0; click < clicks; ++click) {
            const int count = 1 + random.below(5);
            what << "click:";
            for (int i = 0; i < count; ++i) {
                const Command command = RandomCommand();
                what << " " << command.name << "(" << command.arguments << ")";
                if (add_pending_host_action(document, "onClick", command.name, command.arguments.c_str()) != 1)
                    return "not queued";
                Model(command);
            }
            what << ";";
            // Taken by the click's release, or left to the host.
            if (random.below(2)) run_queued_document_commands(document);
        }
        std::vector<int> printed;
        for (int pass = 0; pass < 20 && document->pending_host_actions; ++pass) HostPass(&printed);
        if (document->pending_host_actions) return "the queue never empties";
        if (printed != expected_prints) {
            std::ostringstream out;
            out << "prints on pages";
            for (int page : printed) out << " " << page;
            out << ", expected";
            for (int page : expected_prints) out << " " << page;
            return out.str();
        }
        expected_prints.clear();
        if (get_current_page_number(document) != model_page)
            return "page " + std::to_string(get_current_page_number(document)) + ", expected " +
                   std::to_string(model_page);
        return "";
    }
};

}  // namespace

TEST(HostQueueOrderStress, PrintsSeeTheirPageAndTurnsEndWhereTheScriptsLead) {
    if (!getenv("HOST_QUEUE_STRESS_FIRST_SEED")) setenv("HOST_QUEUE_STRESS_FIRST_SEED", "42100000", 1);
    run_stress_seeds("HOST_QUEUE_STRESS", 200, 30, run_seed_steps<HostQueueRun>);
}
