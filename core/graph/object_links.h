// Numbered links from a holder object to target objects, with the back-links
// the targets keep. A link does not make the holder depend on the target; it
// only lets the target mark the holder's text layout stale and lets a deleted
// target be unlinked from every holder.
// Invariants: H links to T exactly when T's back-links hold H; a holder never
// has two links with one slot; links never form a cycle; nothing links to
// itself. Both arrays are freed when they become empty.
#pragma once

#include "core/base/object_record.h"

// Results of add_object_link.
enum {
    LINK_ADDED = 1,
    LINK_EXISTS = 0,
    LINK_ERROR_ARGUMENT = -1,      // missing or equal objects, or out of memory
    LINK_ERROR_CYCLE = -2,         // the link would close a cycle
    LINK_ERROR_HALF_LINK = -3,     // only one of link and back-link exists
    LINK_ERROR_SLOT_USED = -4      // the requested slot is used by another link
};

// Links holder to target. With no slot, or a slot <= 0, the smallest free slot
// is taken. *slot receives the slot used (the existing one for LINK_EXISTS),
// -1 on every negative result. Nothing changes unless the result is 1.
int add_object_link(FigureObject *holder, FigureObject *target, int *slot);
// 1 when a link or back-link was removed, 0 when there was none, -1 for
// missing or equal objects. Repairs a half link by removing the side present.
int remove_object_link(FigureObject *holder, FigureObject *target);
// 1 when the holder has no link left.
int remove_all_links(FigureObject *holder);
// 1 when nothing links to the target any more.
int remove_all_back_links(FigureObject *target);
// 1 when object can be reached from start by following links (or is start
// itself and include_start is 1).
int is_reachable_by_links(FigureObject *object, FigureObject *start, int include_start);
int get_link_count(const FigureObject *holder);
// Target of link index (0-based); none out of range.
FigureObject *get_link_target(int index, const FigureObject *holder);
// Target of the first link with that slot whose target is present.
FigureObject *find_link_target(const FigureObject *holder, int slot);
// 1 and the slot of the holder's first link to target; 0 and slot 0 when none.
int get_link_slot(const FigureObject *holder, const FigureObject *target, int *slot);
int get_back_link_count(const FigureObject *target);
FigureObject *get_back_link_source(int index, const FigureObject *target);
