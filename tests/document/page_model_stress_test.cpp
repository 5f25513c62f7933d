// Seeded random runs of page operations checked against a model of the pages:
// each page's name, the free points on its own layer (known by where they
// stand), whether it shows the shared background, its switches, sheet
// colour and action, and the points of the shared background. Pages are
// inserted, duplicated, removed, moved and turned to; points are added and
// deleted on a page and on the background; switches, colours, actions and
// the background are set; steps are undone and redone and the document is
// saved and opened again. After every operation the document must be the
// model, every operation that changed the model must have taken exactly one
// undo step (and every other none), an undo must give back the pages as they
// were before the step and the page it was taken on, a redo the pages after
// it.
// PAGE_MODEL_STRESS_RUNS, _STEPS and _FIRST_SEED ask for other runs,
// _VERBOSE prints each operation.
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/base/md5.h"
#include "core/base/object_kinds.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_reader.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/geometry/point_objects.h"
#include "core/graph/object_queries.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/page_model_steps.h"
#include "tests/support/saved_document.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ModelPage {
    std::string name;
    std::vector<int> marks;  // the free points of its own layer, by their x, sorted
    std::vector<std::pair<int, int>> segments;  // of its own layer, by their ends' marks, sorted
    bool background = false;
    int palette = 0, calc_values = 1, calc_toggle = 1, azimuth_locked = 0;
    int colour = 0;          // 0 white, else the grey of that number
    int image = 0;           // the picture of its sheet: 0 none, else the picture of that number
    std::string action;
    int action_mark = 0;     // the point of the page its action names by id, -1 one deleted since
    bool operator==(const ModelPage &o) const {
        return name == o.name && marks == o.marks && segments == o.segments && background == o.background && palette == o.palette &&
               calc_values == o.calc_values && calc_toggle == o.calc_toggle && azimuth_locked == o.azimuth_locked &&
               colour == o.colour && image == o.image && action == o.action &&
               (action_mark < 0 || o.action_mark < 0 || action_mark == o.action_mark);
    }
};

struct Model {
    std::vector<ModelPage> pages;
    std::vector<int> background_marks;
    int current = 1;
    bool editing = false;    // the background is being edited
    bool operator==(const Model &o) const {
        return pages == o.pages && background_marks == o.background_marks && editing == o.editing;
    }
};

std::string describe(const Model &model) {
    std::ostringstream out;
    for (size_t i = 0; i < model.pages.size(); ++i) {
        const ModelPage &p = model.pages[i];
        out << "[" << i + 1 << " " << p.name << (p.background ? " bg" : "") << " pts";
        for (int m : p.marks) out << " " << m;
        for (const auto &sg : p.segments) out << " " << sg.first << "-" << sg.second;
        out << " pal" << p.palette << " cv" << p.calc_values << " ct" << p.calc_toggle << " az" << p.azimuth_locked
            << " col" << p.colour << " img" << p.image << " act'" << p.action << "' names " << p.action_mark << "] ";
    }
    out << "bg pts";
    for (int m : model.background_marks) out << " " << m;
    out << " current " << model.current << (model.editing ? " editing" : "");
    return out.str();
}

// Greys the file keeps exactly (it writes three digits).
double grey_of(int colour) { return 1.0 - colour / 4.0; }

// The bytes of picture n (1..3): the store keys them, it does not read them.
std::string picture_bytes(int n) { return "picture " + std::to_string(n) + " bytes"; }

std::string picture_key(int n) {
    char key[40];
    compute_md5_key(picture_bytes(n).data(), (int)picture_bytes(n).size(), key);
    return key;
}

int picture_of_key(const char *key) {
    for (int n = 1; key && *key && n <= 3; ++n)
        if (picture_key(n) == key) return n;
    return key && *key ? -1 : 0;
}

std::vector<int> marks_of_layer(CoreDocument *document, int layer_id) {
    std::vector<int> marks;
    for (FigureObject *object = document->figure->objects->first; object; object = object->next) {
        if (object->kind != KIND_POINT_FREE || !is_object_in_layer(object, layer_id)) continue;
        Point2D at = {0, 0};
        if (read_point_position(object, &at)) marks.push_back((int)lround(at.x));
    }
    std::sort(marks.begin(), marks.end());
    return marks;
}

// The segments of a layer by their ends' marks; an end that is no free
// point counts as 0.
std::vector<std::pair<int, int>> segments_of_layer(CoreDocument *document, int layer_id) {
    std::vector<std::pair<int, int>> segments;
    for (FigureObject *object = document->figure->objects->first; object; object = object->next) {
        if (object->kind != KIND_LINE_SEGMENT_BY_TWO_POINTS || !is_object_in_layer(object, layer_id)) continue;
        int ends[2] = {0, 0};
        for (int i = 0; i < 2 && i < object->parent_count; ++i) {
            Point2D at = {0, 0};
            FigureObject *end = object->parents[i];
            if (end && end->kind == KIND_POINT_FREE && read_point_position(end, &at)) ends[i] = (int)lround(at.x);
        }
        segments.push_back({std::min(ends[0], ends[1]), std::max(ends[0], ends[1])});
    }
    std::sort(segments.begin(), segments.end());
    return segments;
}

// The document read as a model.
Model model_of(CoreDocument *document) {
    Model model;
    int background_id = 0;
    for (int i = 0; i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(get_ptr_array_item(document->pages, i));
        ModelPage p;
        p.name = page->name ? page->name : "";
        const DocumentLayer *own = static_cast<const DocumentLayer *>(get_ptr_array_item(page->layers, 0));
        const DocumentLayer *background = static_cast<const DocumentLayer *>(get_ptr_array_item(page->layers, 1));
        if (own) p.marks = marks_of_layer(document, own->id);
        if (own) p.segments = segments_of_layer(document, own->id);
        if (own && own->id != page->own_layer_id) p.name += " (own layer id differs)";
        p.background = background != nullptr;
        if (background) {
            if (background_id && background_id != background->id) p.name += " (another background)";
            background_id = background->id;
        }
        p.palette = page->style_palette_shown;
        p.calc_values = page->calc_values_mode;
        p.calc_toggle = page->calc_toggle_mode;
        p.azimuth_locked = page->azimuth_locked;
        p.colour = -1;
        for (int c = 0; c < 8; ++c)
            if (page->sheet.color[0] == grey_of(c)) p.colour = c;
        p.image = picture_of_key(page->sheet.image_key);
        p.action = page->action ? page->action : "";
        // A script remapped by a duplication is written anew, each command
        // closed by ";": the same script.
        for (size_t at; (at = p.action.find(";)")) != std::string::npos;) p.action.erase(at, 1);
        if (!p.action.empty() && p.action.back() == ';') p.action.pop_back();
        // "...($N))": the point named by id, known by its mark when it lies
        // on the page; its id is left out of the text compared.
        const size_t dollar = p.action.find("($");
        if (dollar != std::string::npos) {
            const int id = atoi(p.action.c_str() + dollar + 2);
            p.action = p.action.substr(0, dollar + 2) + "))";
            p.action_mark = -2;  // names no point of the page
            for (FigureObject *object = document->figure->objects->first; object; object = object->next) {
                Point2D at = {0, 0};
                if (object->id == id && object->kind == KIND_POINT_FREE && own &&
                    is_object_in_layer(object, own->id) && read_point_position(object, &at))
                    p.action_mark = (int)lround(at.x);
            }
        }
        model.pages.push_back(p);
    }
    if (!background_id) {
        const DocumentLayer *first = static_cast<const DocumentLayer *>(get_ptr_array_item(document->layers, 0));
        if (first) background_id = first->id;
    }
    if (background_id) model.background_marks = marks_of_layer(document, background_id);
    model.current = get_current_page_number(document);
    model.editing = is_background_editing(document) == 1;
    return model;
}

bool name_taken(const Model &model, const std::string &name) {
    for (const ModelPage &p : model.pages)
        if (p.name == name) return true;
    return false;
}

struct ModelRun {
    EnglishApplication app;
    CoreDocument *document = create_document();
    StressRandom random;
    Model model;
    ModelHistory<Model> history;
    int next_mark = 1;

    explicit ModelRun(uint64_t seed) : random(seed, 0x9a3e1) {
        see_figure_flat(document->figure);
        model = model_of(document);
    }
    ~ModelRun() { free_document(document); }

    // A free point pasted onto the layer being drawn on, as one step.
    void paste_point(int mark) {
        std::ostringstream text;
        text << "<de_figure version=\"1.0.1.228\" format=\"1.0\">\ncreate_freepoint(1," << mark << ","
             << (mark % 7) * 0.5 << ");\n</de_figure>\n";
        const std::string figure_text = text.str();
        PasteOptions options;
        memset(&options, 0, sizeof options);
        begin_undo_point(document, 0);
        paste_figure_text(document->figure, &options, (int)figure_text.size(), figure_text.c_str());
        commit_undo_point(document);
    }

    // Two free points and the segment between them, as one step.
    void paste_segment(int a, int b) {
        std::ostringstream text;
        text << "<de_figure version=\"1.0.1.228\" format=\"1.0\">\ncreate_freepoint(1," << a << "," << (a % 7) * 0.5
             << ");\ncreate_freepoint(2," << b << "," << (b % 5) * 0.5 << ");\ncreate_segment(3,1,2);\n</de_figure>\n";
        const std::string figure_text = text.str();
        PasteOptions options;
        memset(&options, 0, sizeof options);
        begin_undo_point(document, 0);
        paste_figure_text(document->figure, &options, (int)figure_text.size(), figure_text.c_str());
        commit_undo_point(document);
    }

    FigureObject *point_of(int layer_id, int mark) {
        for (FigureObject *object = document->figure->objects->first; object; object = object->next) {
            Point2D at = {0, 0};
            if (object->kind == KIND_POINT_FREE && is_object_in_layer(object, layer_id) &&
                read_point_position(object, &at) && lround(at.x) == mark)
                return object;
        }
        return nullptr;
    }

    // Runs one operation on the document and the model; "" or what failed.
    std::string Step(std::ostringstream &what) {
        Model before = model;
        Model &m = model;
        ModelPage &page = m.pages[m.current - 1];
        const int count = (int)m.pages.size();
        bool step_expected = true;  // the operation changes the pages: one undo step
        const int steps_before = count_undo_steps(document);
        switch (random.below(22)) {
        case 0: {
            what << "insert";
            std::string name;
            for (int a = 1;; ++a)
                if (!name_taken(m, name = "Page " + std::to_string(a))) break;
            ModelPage added;
            added.name = name;
            added.background = page.background;
            m.pages.insert(m.pages.begin() + m.current, added);
            ++m.current;
            insert_page(document);
            break;
        }
        case 1: {
            what << "duplicate";
            ModelPage copy = page;
            for (int a = 1;; ++a)
                if (!name_taken(m, copy.name = page.name + " - copy " + std::to_string(a))) break;
            m.pages.insert(m.pages.begin() + m.current, copy);
            ++m.current;
            m.editing = false;
            duplicate_page(document);
            break;
        }
        case 2: {
            what << "remove";
            if (count < 2) {
                step_expected = false;
                break;
            }
            m.pages.erase(m.pages.begin() + (m.current - 1));
            if (m.current > (int)m.pages.size()) m.current = (int)m.pages.size();
            m.editing = false;
            remove_current_page(document);
            break;
        }
        case 3: {
            const int to = 1 + random.below(count);
            what << "move to " << to;
            if (to == m.current) {
                step_expected = false;
            } else {
                move_model_page(m.pages, m.current, to);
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
            m.current = to;
            if (!m.pages[to - 1].background) m.editing = false;
            clear_selection(document);
            set_current_page(document, to, 1);
            break;
        }
        case 6:
        case 7: {
            const int mark = next_mark++;
            const bool on_background = m.editing || (page.background && random.below(3) == 0);
            what << "point " << mark << (on_background ? " on the background" : "");
            if (on_background && !m.editing) {
                // Drawn while the background is edited: its undo comes back
                // to that view.
                before.editing = true;
                set_background_editing(document, 1);
                paste_point(mark);
                set_background_editing(document, 0);
            } else {
                paste_point(mark);
            }
            std::vector<int> &marks = on_background ? m.background_marks : page.marks;
            marks.push_back(mark);
            std::sort(marks.begin(), marks.end());
            break;
        }
        case 8: {
            std::vector<int> &marks = m.editing ? m.background_marks : page.marks;
            if (marks.empty()) {
                what << "no point to delete";
                step_expected = false;
                break;
            }
            const int mark = marks[random.below((int)marks.size())];
            what << "delete point " << mark;
            clear_selection(document);
            FigureObject *point = point_of(get_page_layer_id(document, m.editing ? 2 : 1), mark);
            if (!point) return "point " + std::to_string(mark) + " is not on the page";
            set_object_selected(document->figure, point, 1);
            delete_selection(document);
            marks.erase(std::find(marks.begin(), marks.end(), mark));
            if (!m.editing && page.action_mark == mark) page.action_mark = -1;
            if (!m.editing)
                page.segments.erase(std::remove_if(page.segments.begin(), page.segments.end(),
                                                   [mark](const std::pair<int, int> &sg) {
                                                       return sg.first == mark || sg.second == mark;
                                                   }),
                                    page.segments.end());
            break;
        }
        case 9:
            what << "palette";
            page.palette = !page.palette;
            set_page_style_palette(document, page.palette);
            break;
        case 10:
            what << "calc values";
            page.calc_values = !page.calc_values;
            set_page_calc_values_mode(document, page.calc_values);
            break;
        case 11:
            what << "calc toggle";
            page.calc_toggle = !page.calc_toggle;
            set_page_calc_toggle_mode(document, page.calc_toggle);
            break;
        case 12: {
            const int tag = random.below(5);
            std::string text = tag ? "onEnter(open_url(tag" + std::to_string(tag) + "))" : "";
            int named = 0;
            FigureObject *point = nullptr;
            if (tag == 4 && !page.marks.empty()) {
                // A script naming a point of the page by its id.
                named = page.marks[random.below((int)page.marks.size())];
                point = point_of(get_page_layer_id(document, 1), named);
                if (!point) return "point " + std::to_string(named) + " is not on the page";
                object_id(document->figure->objects, point);
                text = "onEnter(hide_objects($" + std::to_string(point->id) + "))";
            }
            what << "action '" << text << "'";
            const std::string compared = named ? "onEnter(hide_objects($))" : text;
            // The text as held: a duplicate's remapped script is written anew.
            const char *held = get_page_action(document);
            step_expected = text != (held ? held : "");
            page.action = compared;
            page.action_mark = named;
            set_page_action(document, tag ? text.c_str() : nullptr);
            break;
        }
        case 13: {
            const int colour = random.below(4);
            const int all = random.below(3) == 0;
            what << "colour " << colour << (all ? " on every page" : "");
            step_expected = false;
            // The sheet given has no picture.
            for (ModelPage &p : m.pages)
                if ((all || &p == &page) && (p.colour != colour || p.image)) {
                    p.colour = colour;
                    p.image = 0;
                    step_expected = true;
                }
            PageAppearance sheet;
            init_page_appearances(&sheet, nullptr);
            set_appearance_colour(&sheet, grey_of(colour), grey_of(colour), grey_of(colour), 1.0);
            set_page_appearances(document, &sheet, nullptr, all);
            break;
        }
        case 14: {
            const bool on = random.below(2);
            what << "background " << on;
            step_expected = page.background != on;
            page.background = on;
            if (!on) m.editing = false;
            set_page_background_layer(document, on ? 1 : 0);
            break;
        }
        case 15:
            what << "azimuth lock";
            page.azimuth_locked = !page.azimuth_locked;
            set_page_azimuth_locked(document, page.azimuth_locked);
            break;
        case 16: {
            what << "undo";
            step_expected = false;
            bool done = false;
            const std::string failed = history.Undo(document, model, before, &done);
            if (!failed.empty()) return failed;
            if (done) return Check(what.str());
            break;
        }
        case 17: {
            what << "redo";
            step_expected = false;
            bool done = false;
            const std::string failed = history.Redo(document, model, before, &done);
            if (!failed.empty()) return failed;
            if (done) {
                // A redo leaves the user where they are.
                model.current = get_current_page_number(document);
                model.editing = is_background_editing(document) == 1;
                return Check(what.str());
            }
            break;
        }
        case 18: {
            what << "reopen";
            if (!reopen_in_place(document)) return "the saved document does not read";
            see_figure_flat(document->figure);
            history.Forget();
            step_expected = false;
            m.current = get_current_page_number(document);
            m.editing = false;
            break;
        }
        case 19: {
            const bool on = page.background && random.below(2);
            what << "background editing " << on;
            step_expected = false;
            m.editing = on;
            set_background_editing(document, on ? 1 : 0);
            break;
        }
        case 21: {
            // A picture chosen for the sheet of this page or of every page,
            // added to the list as the appearance dialog adds it.
            const int picture = random.below(4);
            const int all = random.below(4) == 0;
            what << "picture " << picture << (all ? " on every page" : "");
            step_expected = false;
            for (ModelPage &p : m.pages)
                if ((all || &p == &page) && p.image != picture) {
                    p.image = picture;
                    step_expected = true;
                }
            char key[40] = "";
            if (picture) {
                const std::string bytes = picture_bytes(picture);
                add_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, "picture.png", (int)bytes.size(),
                          bytes.data(), key);
            }
            PageAppearance sheet;
            init_page_appearances(&sheet, nullptr);
            set_appearance_colour(&sheet, grey_of(page.colour), grey_of(page.colour), grey_of(page.colour), 1.0);
            for (ModelPage &p : m.pages)
                if (all) p.colour = page.colour;
            if (all)
                for (const ModelPage &p : before.pages)
                    if (p.colour != page.colour) step_expected = true;
            sheet.image_key = picture ? key : nullptr;
            set_page_appearances(document, &sheet, nullptr, all);
            break;
        }
        case 20: {
            if (m.editing) {
                what << "no segment while the background is edited";
                step_expected = false;
                break;
            }
            const int a = next_mark++, b = next_mark++;
            what << "segment " << a << "-" << b;
            paste_segment(a, b);
            page.marks.push_back(a);
            page.marks.push_back(b);
            std::sort(page.marks.begin(), page.marks.end());
            page.segments.push_back({a, b});
            std::sort(page.segments.begin(), page.segments.end());
            break;
        }
        default: break;
        }
        if (step_expected) history.Took(before);
        if (what.str() != "reopen") {
            const std::string steps = check_undo_steps(document, what.str(), steps_before, step_expected);
            if (!steps.empty()) return steps;
        }
        return Check(what.str());
    }

    // The pictures the pages show are listed once each as backgrounds, and
    // no other background is listed.
    std::string CheckPictures() {
        std::vector<int> shown, listed;
        for (const ModelPage &p : model.pages)
            if (p.image) shown.push_back(p.image);
        std::sort(shown.begin(), shown.end());
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
        for (int i = 0; i < get_ptr_array_count(document->media); ++i) {
            const MediaEntry *entry = static_cast<const MediaEntry *>(document->media->items[i]);
            if (entry->groups & MEDIA_GROUP_BACKGROUNDS) listed.push_back(picture_of_key(entry->key));
        }
        std::sort(listed.begin(), listed.end());
        if (listed == shown) return "";
        std::ostringstream out;
        out << " pictures shown";
        for (int n : shown) out << " " << n;
        out << ", listed";
        for (int n : listed) out << " " << n;
        return out.str();
    }

    std::string Check(const std::string &when) {
        const Model seen = model_of(document);
        const std::string pictures = CheckPictures();
        if (!pictures.empty()) return when + ":" + pictures;
        if (seen == model && seen.current == model.current) return "";
        return when + ":\n wanted " + describe(model) + "\n found  " + describe(seen);
    }
};

}  // namespace

TEST(PageModelStress, PagesFollowTheirModelThroughUndoRedoAndReopening) {
    run_stress_seeds("PAGE_MODEL_STRESS", 30, 60, run_seed_steps<ModelRun>);
}
