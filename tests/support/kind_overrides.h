// Tests play a kind through an override row: a copy of its table row with
// some slots changed, handed out by a replaced lookup of the kind table while
// any override is installed.
#pragma once

#include "core/base/object_kinds.h"
#include "core/graph/kind_rows.h"

inline const KindRow *g_kind_row_overrides[OBJECT_KIND_COUNT];

inline const KindRow *lookup_overridden_kind_row(int kind) {
    if (kind < 1 || kind > OBJECT_KIND_COUNT) return nullptr;
    if (g_kind_row_overrides[kind - 1]) return g_kind_row_overrides[kind - 1];
    return get_table_kind_row(kind);
}

// Plays the kind through the row (borrowed, every slot filled); none gives
// the kind its table row back. 0 outside 1..95.
inline int set_kind_row_override(int kind, const KindRow *row) {
    if (kind < 1 || kind > OBJECT_KIND_COUNT) return 0;
    g_kind_row_overrides[kind - 1] = row;
    int any = 0;
    for (const KindRow *played : g_kind_row_overrides) any |= played != nullptr;
    set_kind_row_lookup(any ? lookup_overridden_kind_row : nullptr);
    return 1;
}
