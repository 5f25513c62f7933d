// Object links and back-links (see object_links.h).
#include "core/graph/object_links.h"

#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/graph/object_stack.h"

// Linear scan of the target's back-links; add_object_link uses it with find_link_to to tell a full
// link from a half one.
static int holds_back_link(const FigureObject *target, const FigureObject *holder) {
    for (int i = 0; i < target->back_link_count; ++i)
        if (target->back_links[i] == holder) return 1;
    return 0;
}

static const ObjectLink *find_link_to(const FigureObject *holder, const FigureObject *target) {
    for (int i = 0; i < holder->link_count; ++i)
        if (holder->links[i].target == target) return &holder->links[i];
    return nullptr;
}

static int slot_in_use(const FigureObject *holder, int slot) {
    for (int i = 0; i < holder->link_count; ++i)
        if (holder->links[i].slot == slot) return 1;
    return 0;
}

// On any negative result nothing has been changed and *slot holds -1, since it is reset before the
// first check. An existing full link returns LINK_EXISTS with its slot.
int add_object_link(FigureObject *holder, FigureObject *target, int *slot) {
    int requested = slot ? *slot : 0;
    if (slot) *slot = -1;
    if (!holder || !target || holder == target) return LINK_ERROR_ARGUMENT;

    // Only an object that something links to can be reached from target.
    if (holder->back_link_count > 0) {
        for (int i = 0; i < target->link_count; ++i)
            if (is_reachable_by_links(holder, target->links[i].target, 1)) return LINK_ERROR_CYCLE;
    }

    int has_back = holds_back_link(target, holder);
    const ObjectLink *existing = find_link_to(holder, target);
    // Both sides present means the link already exists; only one side present is the half-link
    // error, left for remove_object_link to repair.
    if (has_back && existing) {
        if (slot) *slot = existing->slot;
        return LINK_EXISTS;
    }
    if (has_back || existing) return LINK_ERROR_HALF_LINK;

    // A requested slot of 0 or less takes the smallest free slot from 1 up: with slots 1, 2 and 4
    // used, the loop stops at 3. A positive requested slot must be free.
    int chosen = requested;
    if (chosen <= 0) {
        chosen = 1;
        while (slot_in_use(holder, chosen)) ++chosen;
    } else if (slot_in_use(holder, chosen)) {
        return LINK_ERROR_SLOT_USED;
    }

    // Both enlarged arrays are allocated before either object is touched, so a failed allocation
    // leaves both unchanged. It is reported as LINK_ERROR_ARGUMENT.
    FigureObject **back_links = static_cast<FigureObject **>(
        alloc_zeroed_block(sizeof(FigureObject *) * (size_t)(target->back_link_count + 1)));
    ObjectLink *links =
        static_cast<ObjectLink *>(alloc_zeroed_block(sizeof(ObjectLink) * (size_t)(holder->link_count + 1)));
    if (!back_links || !links) {
        release_block(back_links);
        release_block(links);
        return LINK_ERROR_ARGUMENT;
    }
    move_block(back_links, target->back_links, sizeof(FigureObject *) * (size_t)target->back_link_count);
    move_block(links, holder->links, sizeof(ObjectLink) * (size_t)holder->link_count);
    back_links[target->back_link_count] = holder;
    links[holder->link_count].slot = chosen;
    links[holder->link_count].target = target;
    links[holder->link_count].data = nullptr;
    release_block(target->back_links);
    release_block(holder->links);
    target->back_links = back_links;
    holder->links = links;
    ++target->back_link_count;
    ++holder->link_count;

    // The holder's text layout now depends on one more target, so it is marked stale.
    holder->layout_fresh = 0;
    if (slot) *slot = chosen;
    return LINK_ADDED;
}

// Every occurrence is removed on both sides, compacting in place and keeping the order. A half
// link is cleared from whichever side holds it, and each dropped link's data block is released.
int remove_object_link(FigureObject *holder, FigureObject *target) {
    if (!holder || !target || holder == target) return -1;
    int removed = 0;

    int kept = 0;
    for (int i = 0; i < target->back_link_count; ++i) {
        if (target->back_links[i] == holder)
            ++removed;
        else
            target->back_links[kept++] = target->back_links[i];
    }
    target->back_link_count = kept;
    if (kept == 0) {
        release_block(target->back_links);
        target->back_links = nullptr;
    }

    kept = 0;
    for (int i = 0; i < holder->link_count; ++i) {
        if (holder->links[i].target == target) {
            release_block(holder->links[i].data);
            ++removed;
        } else {
            holder->links[kept++] = holder->links[i];
        }
    }
    holder->link_count = kept;
    if (kept == 0) {
        release_block(holder->links);
        holder->links = nullptr;
    }

    // The layout is marked stale only when something was actually removed.
    if (!removed) return 0;
    holder->layout_fresh = 0;
    return 1;
}

// Each pass removes the current first link, so the count shrinks. A link whose target is missing
// makes remove_object_link return -1 and ends the loop with 0.
int remove_all_links(FigureObject *holder) {
    if (!holder) return 0;
    while (holder->link_count > 0)
        if (remove_object_link(holder, holder->links[0].target) != 1) return 0;
    return 1;
}

// The same loop over back-links; each call drops the first back-link along with the holder's link.
int remove_all_back_links(FigureObject *target) {
    if (!target) return 0;
    while (target->back_link_count > 0)
        if (remove_object_link(target->back_links[0], target) != 1) return 0;
    return 1;
}

// Texts that show texts may reach one another over many ways (two texts
// each showing both texts below them, level after level): the walk keeps
// the objects it met and a stack of its own, so that each is seen once.
int is_reachable_by_links(FigureObject *object, FigureObject *start, int include_start) {
    // An object with no back-links cannot be reached by links, so the walk is skipped.
    if (!object || !start || object->back_link_count == 0) return 0;
    if (include_start == 1 && object == start) return 1;
    PointerSet met = {nullptr, 0, 0};
    ObjectStack stack;
    init_object_stack(&stack);
    // A walk cut short by memory proves nothing: "reachable" refuses the
    // link that would otherwise risk a cycle.
    int found = 0, complete = 1;
    FigureObject *current = start;
    for (;;) {
        // Depth-first walk over an explicit stack. Targets with no links of their own lead nowhere
        // and are not pushed. A target already in the met set is not pushed again.
        for (int i = 0; i < current->link_count && !found && complete; ++i) {
            FigureObject *target = current->links[i].target;
            if (!target) continue;
            if (target == object) {
                found = 1;
                break;
            }
            if (target->link_count <= 0) continue;
            const int added = pointer_set_insert(&met, target);
            // A failed set insert or push marks the walk incomplete, which ends it.
            if (added < 0 || (added > 0 && !push_object(&stack, target))) complete = 0;
        }
        if (found || !complete || stack.count == 0) break;
        current = stack.items[--stack.count];
    }
    free_object_stack(&stack);
    free_pointer_set(&met);
    // An incomplete walk answers 1, so add_object_link refuses the link.
    return found || !complete ? 1 : 0;
}

int get_link_count(const FigureObject *holder) { return holder ? holder->link_count : 0; }

FigureObject *get_link_target(int index, const FigureObject *holder) {
    if (!holder || index < 0 || index >= holder->link_count) return nullptr;
    return holder->links[index].target;
}

// Links whose target is missing are passed over, so a later link with the same slot can answer.
FigureObject *find_link_target(const FigureObject *holder, int slot) {
    if (!holder) return nullptr;
    for (int i = 0; i < holder->link_count; ++i)
        if (holder->links[i].slot == slot && holder->links[i].target) return holder->links[i].target;
    return nullptr;
}

// The slot is cleared first, so callers read 0 whenever the result is 0.
int get_link_slot(const FigureObject *holder, const FigureObject *target, int *slot) {
    if (slot) *slot = 0;
    if (!holder || !target) return 0;
    const ObjectLink *link = find_link_to(holder, target);
    if (!link) return 0;
    if (slot) *slot = link->slot;
    return 1;
}

int get_back_link_count(const FigureObject *target) { return target ? target->back_link_count : 0; }

FigureObject *get_back_link_source(int index, const FigureObject *target) {
    if (!target || index < 0 || index >= target->back_link_count) return nullptr;
    return target->back_links[index];
}
