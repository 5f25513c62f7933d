// The bookkeeping that seeded page runs share: a model of the pages kept
// beside the document, whose undo and redo stacks follow the document's.
#pragma once

#include "core/document/core_document.h"
#include "core/document/undo_history.h"
#include "tests/support/saved_document.h"

#include <string>
#include <vector>

// The model's page `from` moved to `to` (both counted from 1).
template <class Page>
void move_model_page(std::vector<Page> &pages, int from, int to) {
    Page moved = pages[from - 1];
    pages.erase(pages.begin() + (from - 1));
    pages.insert(pages.begin() + (to - 1), moved);
}

// The document replaced by the one its saved text reads back as; false
// (the document kept) when that text does not read.
inline bool reopen_in_place(CoreDocument *&document) {
    CoreDocument *reopened = reopened_document(document);
    if (!reopened) return false;
    free_document(document);
    document = reopened;
    return true;
}

// The states of a model that undo and redo give back.
template <class Model>
struct ModelHistory {
    std::vector<Model> undos, redos;

    // A step was taken from `before`: it can be undone, nothing redone.
    void Took(const Model &before) {
        undos.push_back(before);
        redos.clear();
    }

    void Forget() {
        undos.clear();
        redos.clear();
    }

    // Undoes on the document and, when it undid, gives the model the state
    // before the last step; `before` is the model now. "" or what failed;
    // *done tells whether a step was undone.
    std::string Undo(CoreDocument *document, Model &model, const Model &before, bool *done) {
        return Follow(undo_document(document), "undo", undos, redos, model, before, done);
    }

    // The same for redo: the model gets the state after the step undone last.
    std::string Redo(CoreDocument *document, Model &model, const Model &before, bool *done) {
        return Follow(redo_document(document), "redo", redos, undos, model, before, done);
    }

private:
    // The model follows the document's undo or redo (result 1 when it took
    // a step): the state comes off `from`, `before` goes onto `to`.
    std::string Follow(int result, const char *name, std::vector<Model> &from, std::vector<Model> &to,
                       Model &model, const Model &before, bool *done) {
        *done = result == 1;
        if (result != (from.empty() ? 0 : 1)) return std::string(name) + " gave " + std::to_string(result);
        if (result) {
            to.push_back(before);
            model = from.back();
            from.pop_back();
        }
        return "";
    }
};

// "" when the document took one undo step for an operation that changed the
// model and none for any other, else what it took.
inline std::string check_undo_steps(CoreDocument *document, const std::string &what, int steps_before,
                                    bool step_expected) {
    const int steps = count_undo_steps(document);
    const int wanted = step_expected ? steps_before + 1 : steps_before;
    if (steps == wanted) return "";
    return what + ": " + std::to_string(steps - steps_before) + " undo steps taken";
}
