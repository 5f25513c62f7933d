// Object links: slots, duplicates, cycles, removal and the link/back-link pairing.
#include "core/base/core_memory.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/graph/object_lists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds four text objects in one list, each allocated with 512 spare bytes past the FigureObject;
// h, t, u and v are short names for them. TearDown turns off any forced allocation failure before
// freeing the list, so the free itself cannot fail.
class LinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = create_object_list();
        for (FigureObject *&o : objects)
            o = create_figure_object(list, KIND_TEXT_FREE, sizeof(FigureObject) + 512, 0, nullptr);
        h = objects[0];
        t = objects[1];
        u = objects[2];
        v = objects[3];
    }
    void TearDown() override {
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
    }
    // Every link has its back-link and the reverse.
    void expect_paired() {
        // Only the four fixture objects are checked. For each link of a holder, the target must
        // list that holder exactly once among its back-links, and a side with no entries must hold
        // a null array rather than an empty allocation.
        for (FigureObject *holder : objects) {
            for (int i = 0; i < holder->link_count; ++i) {
                FigureObject *target = holder->links[i].target;
                int found = 0;
                for (int j = 0; j < target->back_link_count; ++j) found += target->back_links[j] == holder;
                EXPECT_EQ(1, found);
            }
            if (holder->link_count == 0) {
                EXPECT_EQ(nullptr, holder->links);
            }
            if (holder->back_link_count == 0) {
                EXPECT_EQ(nullptr, holder->back_links);
            }
        }
    }
    ObjectList *list = nullptr;
    FigureObject *objects[4] = {};
    FigureObject *h = nullptr, *t = nullptr, *u = nullptr, *v = nullptr;
};

TEST_F(LinksTest, FreeSlotsAreTakenLowestFirstAndReused) {
    int slot = 0;
    h->layout_fresh = 1;
    // A slot of 0 asks for a free slot; the lowest free one, 1, is written back, and adding the
    // link clears the holder's layout_fresh.
    ASSERT_EQ(LINK_ADDED, add_object_link(h, t, &slot));
    EXPECT_EQ(1, slot);
    EXPECT_EQ(0, h->layout_fresh);
    ASSERT_EQ(LINK_ADDED, add_object_link(h, u, nullptr));
    EXPECT_EQ(2, get_link_count(h));
    // Removing t frees slot 1, so v below takes slot 1 again while u keeps slot 2.
    // find_link_target looks up by slot number, and slot 3 is empty.
    ASSERT_EQ(1, remove_object_link(h, t));
    slot = -5;  // a value <= 0 asks for a free slot
    ASSERT_EQ(LINK_ADDED, add_object_link(h, v, &slot));
    EXPECT_EQ(1, slot);
    EXPECT_EQ(v, find_link_target(h, 1));
    EXPECT_EQ(u, find_link_target(h, 2));
    EXPECT_EQ(nullptr, find_link_target(h, 3));
    expect_paired();
}

TEST_F(LinksTest, RefusalsGiveTheirCodes) {
    int slot = 0;
    ASSERT_EQ(LINK_ADDED, add_object_link(h, t, &slot));  // h -> t, slot 1
    ASSERT_EQ(LINK_ADDED, add_object_link(t, u, nullptr));  // t -> u
    // Each case gives the slot asked for and the slot written back. A repeat of an existing link
    // answers LINK_EXISTS with the slot the link already holds (1, even when 7 is asked), and
    // every refusal writes -1.
    struct Case {
        const char *name;
        FigureObject *holder, *target;
        int requested;
        int result, slot_out;
    } cases[] = {
        {"again", h, t, 0, LINK_EXISTS, 1},
        {"again with another slot", h, t, 7, LINK_EXISTS, 1},
        {"slot used", h, v, 1, LINK_ERROR_SLOT_USED, -1},
        {"self", h, h, 0, LINK_ERROR_ARGUMENT, -1},
        {"missing target", h, nullptr, 0, LINK_ERROR_ARGUMENT, -1},
        {"direct cycle", t, h, 0, LINK_ERROR_CYCLE, -1},
        {"long cycle", u, h, 0, LINK_ERROR_CYCLE, -1},
    };
    // In the cycle cases, t to h would close h->t->h, and u to h would close h->t->u->h.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int out = c.requested;
        EXPECT_EQ(c.result, add_object_link(c.holder, c.target, &out));
        EXPECT_EQ(c.slot_out, out);
    }
    // After all seven refusals, the counts are still those of the two links added first.
    EXPECT_EQ(1, get_link_count(h));
    EXPECT_EQ(1, get_link_count(t));
    EXPECT_EQ(0, get_link_count(u));
    // Linking an object nothing links to into the chain is no cycle.
    EXPECT_EQ(LINK_ADDED, add_object_link(v, h, &slot));
    expect_paired();
}

// Texts that show texts, two per level each showing both below, 48 levels
// deep: the cycle test of a new link meets each text once, however many
// ways lead to it, and still finds the cycle at the bottom.
TEST_F(LinksTest, CycleTestOverManyLinkPathsEnds) {
    std::vector<FigureObject *> below = {h, t};
    // Because every text links both texts of the level below, the top reaches h by 2 to the power
    // 48 paths, so a walk that followed each path separately would not finish.
    for (int level = 0; level < 48; ++level) {
        std::vector<FigureObject *> row;
        for (int k = 0; k < 2; ++k) {
            FigureObject *text = create_figure_object(list, KIND_TEXT_FREE, sizeof(FigureObject) + 512, 0, nullptr);
            ASSERT_NE(nullptr, text);
            for (FigureObject *target : below) ASSERT_EQ(LINK_ADDED, add_object_link(text, target, nullptr));
            row.push_back(text);
        }
        below = row;
    }
    // u is shown by v, so a link from u is tested for a cycle.
    ASSERT_EQ(LINK_ADDED, add_object_link(v, u, nullptr));
    // below[0] reaches only the texts under it and then h and t, never u, so this link closes no
    // cycle.
    EXPECT_EQ(LINK_ADDED, add_object_link(u, below[0], nullptr));
    // h at the bottom is shown, over every level, by the top.
    EXPECT_EQ(LINK_ERROR_CYCLE, add_object_link(h, below[1], nullptr));
    // The first object is the one found by following links out of the second, not the reverse; the
    // two calls here show the order.
    EXPECT_EQ(1, is_reachable_by_links(h, below[1], 0));
    EXPECT_EQ(0, is_reachable_by_links(below[1], h, 0));
    expect_paired();
}

TEST_F(LinksTest, RequestedSlotIsUsedAsGiven) {
    int slot = 5;
    // A requested slot above 0 is taken as asked, even though slots 1 to 4 are free.
    ASSERT_EQ(LINK_ADDED, add_object_link(h, t, &slot));
    EXPECT_EQ(5, slot);
    int read = -1;
    // get_link_slot returns 1 and the slot when the link exists; when it does not, it returns 0
    // and writes 0.
    EXPECT_EQ(1, get_link_slot(h, t, &read));
    EXPECT_EQ(5, read);
    EXPECT_EQ(0, get_link_slot(h, u, &read));
    EXPECT_EQ(0, read);
    // get_link_target and get_back_link_source take a position in the arrays counted from 0, not a
    // slot number. The only link sits at position 0 even though its slot is 5.
    EXPECT_EQ(t, get_link_target(0, h));
    EXPECT_EQ(nullptr, get_link_target(1, h));
    EXPECT_EQ(nullptr, get_link_target(-1, h));
    EXPECT_EQ(1, get_back_link_count(t));
    EXPECT_EQ(h, get_back_link_source(0, t));
    EXPECT_EQ(nullptr, get_back_link_source(1, t));
}

TEST_F(LinksTest, HalfLinkIsReportedAndRepairedByRemoval) {
    ASSERT_EQ(LINK_ADDED, add_object_link(h, t, nullptr));
    // Lose the back-link side only.
    release_block(t->back_links);
    t->back_links = nullptr;
    t->back_link_count = 0;
    int slot = 0;
    EXPECT_EQ(LINK_ERROR_HALF_LINK, add_object_link(h, t, &slot));
    EXPECT_EQ(-1, slot);
    // Removal still drops the holder's side and returns 1. Once the link is gone it returns 0, and
    // a holder given as its own target gives -1.
    EXPECT_EQ(1, remove_object_link(h, t));
    EXPECT_EQ(0, get_link_count(h));
    EXPECT_EQ(0, remove_object_link(h, t));
    EXPECT_EQ(-1, remove_object_link(h, h));
    expect_paired();
}

TEST_F(LinksTest, RemoveAllEmptiesBothSides) {
    add_object_link(h, v, nullptr);
    add_object_link(t, v, nullptr);
    add_object_link(u, v, nullptr);
    add_object_link(h, u, nullptr);
    // Removing v's back-links also removes the matching link from each of h, t and u, while h's
    // link to u is untouched.
    ASSERT_EQ(1, remove_all_back_links(v));
    EXPECT_EQ(0, get_back_link_count(v));
    EXPECT_EQ(nullptr, v->back_links);
    EXPECT_EQ(0, get_link_count(t));
    EXPECT_EQ(1, get_link_count(h));  // h -> u stays
    // Clearing all of h's links also clears u's back-link to h; a null holder returns 0.
    ASSERT_EQ(1, remove_all_links(h));
    EXPECT_EQ(0, get_back_link_count(u));
    EXPECT_EQ(0, remove_all_links(nullptr));
    expect_paired();
}

TEST_F(LinksTest, FailedAllocationChangesNothing) {
    add_object_link(h, t, nullptr);
    // The two countdown values place the forced failure at different points of the add. In each
    // case the add reports LINK_ERROR_ARGUMENT, writes -1 and leaves both sides as they were; a
    // countdown of -1 turns forced failure off again.
    for (int successes = 0; successes < 2; ++successes) {
        SCOPED_TRACE(successes);
        set_allocation_failure_countdown(successes);
        int slot = 0;
        EXPECT_EQ(LINK_ERROR_ARGUMENT, add_object_link(h, u, &slot));
        set_allocation_failure_countdown(-1);
        EXPECT_EQ(-1, slot);
        EXPECT_EQ(1, get_link_count(h));
        EXPECT_EQ(0, get_back_link_count(u));
    }
    expect_paired();
}

TEST_F(LinksTest, DeletedTargetLeavesNoLinkBehind) {
    add_object_link(h, t, nullptr);
    add_object_link(t, u, nullptr);
    FigureObject *doomed = t;
    // Deleting t removes its link from h and its link to u, so neither surviving object keeps an
    // entry pointing at t.
    ASSERT_EQ(1, delete_object_cascade(list, &doomed, nullptr, nullptr));
    EXPECT_EQ(0, get_link_count(h));
    EXPECT_EQ(0, get_back_link_count(u));
}

}  // namespace
