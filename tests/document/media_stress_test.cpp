// Seeded random sessions of two documents sharing a clipboard: pictures and
// models added to the lists and as page looks (from one pool of bytes, so
// that a list entry and a background may be the same bytes), placed with
// their tools, deleted, removed from the lists, pages inserted, duplicated
// and removed, copies pasted across, undo and redo, saves and reopenings.
// After every step each medium an object or a page shows is in its
// document, listed once under the digest of its bytes, and a saved document
// reopens with the same media. 40 runs by default; MEDIA_STRESS_RUNS,
// MEDIA_STRESS_FIRST_SEED and MEDIA_STRESS_STEPS ask for others.
#include "core/base/core_arrays.h"
#include "core/base/md5.h"
#include "core/base/object_record.h"
#include "core/base/tool_ids.h"
#include "core/base/tool_settings.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"
#include "core/model/tool_state_queries.h"
#include "core/objects/buttons.h"
#include "core/objects/media_payloads.h"
#include "core/base/core_memory.h"
#include "core/geometry/model3_objects.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using worked_documents::nth_object;

const uint64_t MEDIA_STRESS_SALT = 0x6d656469;
// Three pictures of different lengths, so their contents always differ. Cases 0 and 7 both draw
// from this pool, so a listed picture and a page background can hold the same bytes and therefore
// the same digest key.
const char *const kPictures[] = {"abc", "defg", "hijkl"};
// Two model texts with different bytes; adding either one again must reuse its existing entry
// rather than list the same key a second time.
const char *const kModels[] = {"<scene/>", "<scene></scene>"};

// Snapshot of one media entry. Case 17 compares these field by field before and after reopening a
// saved document.
struct Medium {
    int type, groups;
    std::string bytes, name;
};

// Copies every entry into a map keyed by its key. A repeated key would overwrite the earlier one,
// so the size comparisons made with this map count distinct keys; check_media is what reports a
// key listed twice. A null file name is stored as an empty string so it still compares equal.
std::map<std::string, Medium> media_of(CoreDocument *document) {
    std::map<std::string, Medium> media;
    for (int i = 0; i < get_ptr_array_count(document->media); ++i) {
        const MediaEntry *e = static_cast<const MediaEntry *>(document->media->items[i]);
        media[e->key] = Medium{e->type, e->groups, std::string(e->data, (size_t)e->size), e->file_name ? e->file_name : ""};
    }
    return media;
}

// "" or what is wrong with the document's media.
std::string check_media(CoreDocument *document) {
    // Problems are collected rather than returned at the first one, so a failure message lists
    // everything wrong in this document at once.
    std::ostringstream wrong;
    std::map<std::string, int> seen;
    for (int i = 0; i < get_ptr_array_count(document->media); ++i) {
        const MediaEntry *e = static_cast<const MediaEntry *>(document->media->items[i]);
        // Each entry must pass three checks: its key is new so far, its key equals the MD5 key of
        // its own bytes, and it belongs to at least one group.
        if (++seen[e->key] > 1) wrong << "key listed twice " << e->key << "; ";
        char key[MD5_KEY_LENGTH + 1];
        compute_md5_key(e->data, e->size, key);
        if (strcmp(key, e->key) != 0) wrong << "entry under a key not its bytes' " << e->key << "; ";
        if (e->groups == 0) wrong << "entry in no group " << e->key << "; ";
    }
    // An empty or null key means the object or page shows nothing, so there is nothing to check.
    // Otherwise the document must hold a medium of the expected type under that key.
    auto need = [&](const char *key, int type, const char *who) {
        if (!key || !*key) return;
        if (get_media_type(document, key) != type) wrong << who << " shows a missing medium " << key << "; ";
    };
    for (FigureObject *o = document->figure->objects->first; o; o = o->next) {
        // Objects for which is_tool_made is true are skipped; only the remaining objects must have
        // their media present.
        if (is_tool_made(o)) continue;
        const MediaData *image = get_media_object_data(o);
        if (image) need(image->file_name, MEDIA_IMAGE, "an image");
        const Model3Data *model = get_model3_data(o);
        if (model) need(model->media_key, MEDIA_MODEL, "a model");
        // A picture shown by an image object must be in the images group, not only the backgrounds
        // group. For example, bytes added only through case 7 and then shown by an image would
        // fail here.
        if (image && image->file_name && *image->file_name && find_media(document, image->file_name) &&
            !(find_media(document, image->file_name)->groups & MEDIA_GROUP_IMAGES))
            wrong << "an image's picture is not listed among the images; ";
    }
    // Both the sheet and the background appearance of every page are checked, because case 7 may
    // set either one or both.
    for (int i = 0; i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(document->pages->items[i]);
        need(page->sheet.image_key, MEDIA_IMAGE, "a sheet");
        need(page->background.image_key, MEDIA_IMAGE, "a background");
    }
    return wrong.str();
}

// Lists the keys of one type and group by index, using count_media for the bound. Case 6 passes
// type 0 together with a group.
std::vector<std::string> keys_in(CoreDocument *document, int type, int groups) {
    std::vector<std::string> keys;
    for (int i = 0; i < count_media(document, type, groups); ++i) keys.push_back(get_media_key(document, type, groups, i));
    return keys;
}

// The settings are zeroed first so that only the size, extent and key fields set here are
// non-zero. The key pointer refers into the caller's string, which stays alive for the whole call.
void place(CoreDocument *document, int type, const std::string &key, int x, int y) {
    ToolSettings settings;
    memset(&settings, 0, sizeof settings);
    settings.media_width = settings.media_height = 2;
    settings.model_extent[0] = settings.model_extent[1] = settings.model_extent[2] = 2;
    if (type == MEDIA_IMAGE) settings.media_key = const_cast<char *>(key.c_str());
    else settings.model_key = const_cast<char *>(key.c_str());
    set_current_tool(document, type == MEDIA_IMAGE ? TOOL_MEDIA : TOOL_MODEL3, 0, &settings);
    // A move, press and release at one point make the placing gesture. Switching back to the
    // pointer afterwards means later steps, such as select_all, start from the pointer tool.
    document_pointer_move(document, 0, 0, x, y);
    document_pointer_press(document, 1, 0, x, y);
    document_pointer_release(document, 1, 0, x, y);
    set_current_tool(document, TOOL_POINTER, 0, nullptr);
}

// Runs one seeded session over two documents. It returns an empty string on success, or on failure
// the step log, which records the acting document and the operation number of each step.
std::string run_seed(uint64_t seed, int steps, bool verbose) {
    StressRandom random(seed, MEDIA_STRESS_SALT);
    CoreApplication *application = create_core_application();
    CoreDocument *documents[2] = {create_document(), create_document()};
    std::ostringstream log;
    log << "seed " << seed << ":";
    std::string failed;
    // If any creation fails, failed is set, so both loops are skipped and the function goes
    // straight to cleanup.
    if (!application || !documents[0] || !documents[1]) failed = "no documents";
    for (int d = 0; d < 2 && failed.empty(); ++d) {
        // Each document gets a fixed uid. Case 17 gives a reopened document the same uid as the
        // one it replaces.
        set_document_uid(documents[d], d == 0 ? "first" : "second");
        see_figure_flat(documents[d]->figure);
    }
    // Index of the document the next step acts on. It changes only in the default case.
    int current = 0;
    for (int step = 0; step < steps && failed.empty(); ++step) {
        CoreDocument *document = documents[current];
        // Values 0 to 22 pick a named case, and 23 falls to the default, which switches documents.
        // So on average one step in 24 changes the acting document.
        const int op = random.below(24);
        log << " " << current << "/" << op;
        switch (op) {
        case 0: {
            const char *bytes = kPictures[random.below(3)];
            add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "picture.png", (int)strlen(bytes), bytes,
                      nullptr);
            break;
        }
        case 1: {
            const char *bytes = kModels[random.below(2)];
            add_media(document, MEDIA_MODEL, MEDIA_GROUP_OBJECTS, nullptr, "model.3ds", (int)strlen(bytes), bytes,
                      nullptr);
            break;
        }
        case 2:
        // Places an image or a model using a key drawn from the matching list. Nothing happens
        // while the list is empty.
        case 3: {
            const int type = op == 2 ? MEDIA_IMAGE : MEDIA_MODEL;
            const std::vector<std::string> keys =
                keys_in(document, type, type == MEDIA_IMAGE ? MEDIA_GROUP_IMAGES : MEDIA_GROUP_OBJECTS);
            if (!keys.empty())
                place(document, type, keys[random.below((int)keys.size())], 100 + random.below(700),
                      100 + random.below(700));
            break;
        }
        case 4:
            select_all(document);
            delete_selection(document);
            break;
        case 5: {
            // Deletes a single random object. The selection is cleared first so that only this
            // object is removed.
            const int count = document->figure->objects->count;
            FigureObject *o = count > 0 ? nth_object(document->figure, random.below(count)) : nullptr;
            if (o) {
                set_all_objects_selected(document->figure, 0, 0);
                set_object_selected(document->figure, o, 1);
                delete_selection(document);
            }
            break;
        }
        case 6: {
            // Removes one listed medium from a group, but only when is_media_unused returns 1 for
            // it; otherwise the entry stays listed.
            const int group = random.below(2) == 0 ? MEDIA_GROUP_IMAGES : MEDIA_GROUP_OBJECTS;
            const int type = group == MEDIA_GROUP_IMAGES ? MEDIA_IMAGE : MEDIA_MODEL;
            const std::vector<std::string> keys = keys_in(document, 0, group);
            if (keys.empty()) break;
            const std::string key = keys[random.below((int)keys.size())];
            if (is_media_unused(document, type, group, key.c_str()) == 1)
                release_media(document, type, group, key.c_str());
            break;
        }
        case 7: {
            const char *bytes = kPictures[random.below(3)];
            // add_media writes the key of the added bytes here. The step stops if the add does not
            // return 1.
            char key[MEDIA_KEY_MAX_LENGTH + 1] = "";
            if (add_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, "sky.png", (int)strlen(bytes),
                          bytes, key) != 1)
                break;
            PageAppearance sheet, background;
            init_page_appearances(&sheet, &background);
            // A value of 0 sets only the sheet picture, 1 sets only the background, and 2 sets
            // both to the same key.
            const int where = random.below(3);
            sheet.image_key = where != 1 ? key : nullptr;
            background.image_key = where != 0 ? key : nullptr;
            // The last argument is true in one draw of four (when below(4) returns 0).
            set_numbered_page_appearances(document, get_current_page_number(document), &sheet, &background,
                                          random.below(4) == 0);
            // The page dialog lets go of the pictures it no longer shows.
            purge_unused_backgrounds(document);
            break;
        }
        case 8: {
            PageAppearance sheet, background;
            init_page_appearances(&sheet, &background);
            // Resets the current page to the default appearances and then purges, which can drop
            // backgrounds that no page shows any more.
            set_numbered_page_appearances(document, get_current_page_number(document), &sheet, &background, 0);
            purge_unused_backgrounds(document);
            break;
        }
        case 9: insert_page(document); break;
        case 10: remove_current_page(document); break;
        case 11: duplicate_page(document); break;
        // Page numbers start at 1. With 3 pages, below(3) returns 0 to 2, which selects page 1 to
        // 3.
        case 12: set_current_page(document, 1 + random.below(get_page_count(document)), 0); break;
        case 13: undo_document(document); break;
        case 14: redo_document(document); break;
        case 15:
            // Copies the whole figure, then deselects it so that later steps do not act on a
            // leftover selection.
            select_all(document);
            copy_selection_to_clipboard(application, document);
            set_all_objects_selected(document->figure, 0, 0);
            break;
        // The paste target is either document, so media can move across through the shared
        // clipboard. The third argument is true in one draw of three.
        case 16: paste_from_clipboard(application, documents[random.below(2)], random.below(3) == 0); break;
        case 17: {
            int length = 0;
            char *text = nullptr;
            // The three trailing flags are all 0 here. Case 22 sets the first flag to request the
            // author's copy, and case 18 sets the last flag to publish.
            if (save_document_xml(document, &length, &text, 0, 0, 0) != 1) {
                failed = "not saved";
                break;
            }
            // Taken after saving, from the document that is about to be replaced.
            const std::map<std::string, Medium> before = media_of(document);
            CoreDocument *reopened = create_document();
            const int read = reopened && load_document_xml(reopened, length, text) == 1;
            // The saved text is released after the load attempt, whether or not the load
            // succeeded.
            release_block(text);
            if (!read) {
                free_document(reopened);
                failed = "the saved text does not open";
                break;
            }
            see_figure_flat(reopened->figure);
            set_document_uid(reopened, current == 0 ? "first" : "second");
            const std::map<std::string, Medium> after = media_of(reopened);
            // Every entry from before must reappear with the same type, groups, bytes and name.
            // The size test after the loop then catches entries that appear only after reopening.
            for (const auto &m : before) {
                auto found = after.find(m.first);
                if (found == after.end()) failed += "a medium lost on reopening " + m.first + "; ";
                else if (found->second.type != m.second.type || found->second.groups != m.second.groups ||
                         found->second.bytes != m.second.bytes || found->second.name != m.second.name)
                    failed += "a medium changed on reopening " + m.first + "; ";
            }
            if (after.size() != before.size()) failed += "media added on reopening; ";
            // The reopened document replaces the acting one, so every later step and check runs on
            // what was read back.
            free_document(documents[current]);
            documents[current] = document = reopened;
            break;
        }
        case 18: {
            // A published copy leaves out what no object uses, never what
            // an object or a page shows.
            int length = 0;
            char *text = nullptr;
            if (save_document_xml(document, &length, &text, 0, 0, 1) != 1) {
                failed = "not published";
                break;
            }
            CoreDocument *published = create_document();
            const int read = published && load_document_xml(published, length, text) == 1;
            release_block(text);
            // The published copy must still satisfy every rule in check_media, including that each
            // shown medium is present.
            if (!read) failed = "the published text does not open";
            else if (!check_media(published).empty()) failed = "published: " + check_media(published);
            free_document(published);
            break;
        }
        case 19: {
            // The panel's "use" with the pointer: the selected images or
            // models take the medium.
            const int type = random.below(2) == 0 ? MEDIA_IMAGE : MEDIA_MODEL;
            const std::vector<std::string> keys =
                keys_in(document, type, type == MEDIA_IMAGE ? MEDIA_GROUP_IMAGES : MEDIA_GROUP_OBJECTS);
            // The step needs both a listed key and at least one object; one random object is
            // selected alone before the medium is applied to it.
            const int count = document->figure->objects->count;
            if (keys.empty() || count == 0) break;
            set_all_objects_selected(document->figure, 0, 0);
            set_object_selected(document->figure, nth_object(document->figure, random.below(count)), 1);
            apply_media_to_selection(document, type, keys[random.below((int)keys.size())].c_str(), 3, 3, 3);
            break;
        }
        // The menu's background display shows the first layer behind the
        // page; editing it puts what is placed there.
        case 20: set_page_background_layer(document, random.below(2)); break;
        case 21: set_background_editing(document, random.below(2)); break;
        case 22: {
            // Saved with the author's copy, opened, and reset to that copy:
            // the original comes back with its media.
            int length = 0;
            char *text = nullptr;
            if (save_document_xml(document, &length, &text, 1, 0, 0) != 1) {
                failed = "not saved with a copy";
                break;
            }
            const std::map<std::string, Medium> before = media_of(document);
            CoreDocument *opened = create_document();
            int copy_length = 0;
            char *copy = nullptr;
            CoreDocument *original = create_document();
            // Each stage must return 1: reading the saved text, taking its author's copy, and
            // reading that copy.
            if (!opened || !original || load_document_xml(opened, length, text) != 1 ||
                get_document_copy(opened, &copy_length, &copy) != 1 ||
                load_document_xml(original, copy_length, copy) != 1)
                failed = "the author's copy does not open";
            else if (media_of(original).size() != before.size() || !check_media(original).empty())
                failed = "the author's copy lost media: " + check_media(original);
            release_block(text);
            release_block(copy);
            free_document(opened);
            free_document(original);
            break;
        }
        default: current = 1 - current; break;
        }
        // A failing step skips the per-step checks, so the message names the step's own failure.
        if (!failed.empty()) break;
        // Both documents are checked after every step, because a paste or clipboard step can
        // change the one that did not act.
        for (int d = 0; d < 2 && failed.empty(); ++d) {
            const std::string wrong = check_media(documents[d]);
            if (!wrong.empty()) failed = "document " + std::to_string(d) + ": " + wrong;
        }
    }
    // The failure is appended after the step log, so the log ends with what went wrong.
    if (verbose || !failed.empty()) log << " -> " << failed;
    if (verbose) fprintf(stderr, "%s\n", log.str().c_str());
    free_document(documents[0]);
    free_document(documents[1]);
    free_core_application(application);
    // On success only an empty string is returned, even when verbose printing is on.
    return failed.empty() ? "" : log.str();
}

}  // namespace

TEST(MediaStress, RandomSessionsKeepEveryShownMediumOnceAndAcrossReopening) {
    // Seeds from 32600000.
    if (!getenv("MEDIA_STRESS_FIRST_SEED")) setenv("MEDIA_STRESS_FIRST_SEED", "32600000", 1);
    // Each seed is passed to run_seed; the prefix ties the run to the MEDIA_STRESS environment
    // variables described in the header comment.
    run_stress_seeds("MEDIA_STRESS", 40, 80, run_seed);
}
