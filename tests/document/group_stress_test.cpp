// Seeded random pages of triangles, their rotated and mirrored images and
// nested groups of them, put through deletions (of members, of points the
// members are built on, of groups), undo and redo, copy and paste, and a save
// that is opened again. Every group must keep at least two members, each
// listed once and pointing back to it; undo and redo must bring back the
// groups exactly, and the reopened page must hold the same groups.
// 100 runs by default; GROUP_STRESS_RUNS, GROUP_STRESS_FIRST_SEED and
// GROUP_STRESS_STEPS ask for others.
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_reader.h"
#include "core/document/undo_history.h"
#include "core/geometry/groups.h"
#include "core/graph/evaluation.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_tools.h"
#include "core/model/object_state.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/saved_document.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const uint64_t GROUP_STRESS_SALT = 0x67727570;
// Run n of the stress uses seed GROUP_SEED_BASE + n.
const uint64_t GROUP_SEED_BASE = 38420000;

// The groups of the page by list position: "position{member kinds...}", the
// nested groups by their own position.
std::string group_layout(Figure *figure) {
    std::map<const FigureObject *, int> position;
    int n = 0;
    for (FigureObject *o = figure->objects->first; o; o = o->next) position[o] = n++;
    std::string out;
    for (FigureObject *o = figure->objects->first; o; o = o->next) {
        if (o->kind != KIND_GROUP) continue;
        int count = 0;
        FigureObject *const *members = get_group_members(o, &count);
        out += std::to_string(position[o]) + "{";
        for (int i = 0; i < count; ++i)
            out += (members[i]->kind == KIND_GROUP ? "@" + std::to_string(position[members[i]])
                                                    : std::to_string(members[i]->kind)) + " ";
        out += "} ";
    }
    return out + "of " + std::to_string(n);
}

// "" or what is wrong with the groups of the page.
std::string group_fault(Figure *figure) {
    std::set<const FigureObject *> listed;
    std::map<const FigureObject *, const FigureObject *> holder;
    for (FigureObject *o = figure->objects->first; o; o = o->next) listed.insert(o);
    for (FigureObject *o = figure->objects->first; o; o = o->next) {
        if (o->kind != KIND_GROUP) continue;
        int count = 0;
        FigureObject *const *members = get_group_members(o, &count);
        if (count < 2) return "a group of " + std::to_string(count) + " member(s)";
        for (int i = 0; i < count; ++i) {
            if (!listed.count(members[i])) return "a member that is gone";
            if (members[i]->owner_group != o) return "a member that does not point back to its group";
            if (holder.count(members[i])) return "a member listed twice";
            holder[members[i]] = o;
        }
    }
    for (FigureObject *o = figure->objects->first; o; o = o->next)
        if (o->owner_group && holder[o] != o->owner_group) return "an object pointing to a group that does not list it";
    return "";
}

FigureObject *triangle(ObjectList *list, StressRandom &random, FigureObject *shared) {
    double x = random.below(8), y = random.below(8);
    FigureObject *corners[3] = {shared ? shared : create_free_point(list, x, y),
                                create_free_point(list, x + 1 + random.below(2), y),
                                create_free_point(list, x, y + 1 + random.below(2))};
    return create_polygon(list, corners, 3);
}

// A page of triangles (some sharing a vertex), images of them and up to
// three groups, nested as they come.
void build_page(CoreDocument *document, StressRandom &random) {
    ObjectList *list = document->figure->objects;
    begin_undo_point(document, 0);
    FigureObject *centre = create_free_point(list, 0, 0);
    FigureObject *angle = create_free_number(list, 40);
    std::vector<FigureObject *> polygons;
    for (int i = 0, n = 4 + random.below(4); i < n; ++i) {
        FigureObject *made = nullptr;
        if (!polygons.empty() && random.below(3) == 0) {
            FigureObject *source = polygons[random.below((int)polygons.size())];
            made = random.below(2) ? create_polygon_rotation(list, source, centre, angle)
                                   : create_polygon_central_symmetry(
                                         list, source, create_free_point(list, random.below(5), random.below(5)));
        } else {
            FigureObject *shared = !polygons.empty() && random.below(3) == 0 ? polygons.back()->parents[0] : nullptr;
            made = triangle(list, random, shared);
        }
        // Building an image again gives the one already there.
        if (made && std::find(polygons.begin(), polygons.end(), made) == polygons.end()) polygons.push_back(made);
    }
    std::vector<FigureObject *> loose = polygons;
    for (int g = 0; g < 3 && loose.size() >= 2; ++g) {
        FigureObject *group = create_group(list);
        for (int k = 0, n = 2 + random.below(2); k < n && !loose.empty(); ++k) {
            const int i = random.below((int)loose.size());
            add_object_to_group(group, loose[i]);
            loose.erase(loose.begin() + i);
        }
        loose.push_back(group);
    }
    commit_undo_point(document);
    evaluate_all_objects(list, nullptr);
}

void select_only(Figure *figure, FigureObject *object) {
    set_all_objects_selected(figure, 0, 0);
    set_object_selected(figure, object, 1);
}

std::string run_seed(uint64_t run, int steps, bool) {
    const uint64_t seed = GROUP_SEED_BASE + run;
    StressRandom random(seed, GROUP_STRESS_SALT);
    CoreDocument *document = create_document();
    Figure *figure = document->figure;
    select_figure_tool(figure, TOOL_POINTER, nullptr);
    build_page(document, random);
    std::string fault = group_fault(figure);
    if (!fault.empty()) fault = "the page made: " + fault;
    for (int step = 0; step < steps && fault.empty() && figure->objects->count > 0; ++step) {
        std::vector<FigureObject *> objects;
        for (FigureObject *o = figure->objects->first; o; o = o->next) objects.push_back(o);
        FigureObject *picked = objects[random.below((int)objects.size())];
        const std::string before = group_layout(figure);
        switch (random.below(4)) {
        case 0: {
            select_only(figure, picked);
            delete_selection(document);
            const std::string after = group_layout(figure);
            fault = group_fault(figure);
            if (!fault.empty()) fault = "a deletion left " + fault;
            else if (undo_document(document) != 1 || group_layout(figure) != before)
                fault = "undoing a deletion: " + before + " came back as " + group_layout(figure);
            else if (redo_document(document) != 1 || group_layout(figure) != after)
                fault = "redoing a deletion: " + after + " came back as " + group_layout(figure);
            break;
        }
        case 1:
            select_only(figure, picked);
            if (copy_selection(document) == 1 && paste_clipboard(document) == 1) {
                fault = group_fault(figure);
                if (!fault.empty()) fault = "a paste left " + fault;
            }
            break;
        case 2: {
            CoreDocument *reopened = reopened_document(document);
            if (!reopened)
                fault = "the saved page does not open";
            else if (group_layout(reopened->figure) != before)
                fault = "reopened: " + before + " came back as " + group_layout(reopened->figure);
            free_document(reopened);
            break;
        }
        default:
            undo_document(document);
            fault = group_fault(figure);
            if (!fault.empty()) fault = "an undo left " + fault;
            break;
        }
        if (!fault.empty()) fault = "step " + std::to_string(step) + ": " + fault;
    }
    free_document(document);
    return fault.empty() ? fault : "seed " + std::to_string(seed) + ", " + fault;
}

}  // namespace

TEST(GroupStress, GroupsKeepTheirMembersThroughDeletionUndoPasteAndReopen) {
    EnglishApplication english;
    run_stress_seeds("GROUP_STRESS", 100, 8, run_seed);
}
