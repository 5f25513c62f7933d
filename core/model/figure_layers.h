// The figure's table of layers. Every page of a document owns a layer; an
// object lies on the layers whose ids its layer-id list holds. The active layer
// receives new objects, pickable layers take part in picking, drawable layers
// are drawn and let their animated points move and their timers count.
#pragma once

#include "core/base/figure_records.h"

struct Figure;
struct FigureObject;

// A known id takes the flags, keeping its active bit when it was set; a new id
// is appended with exactly the flags. 0 for a null figure or a failed allocation.
int set_layer_flags(int layer_id, Figure *figure, int flags);
// Makes room for count entries in the table without changing it, so that
// entries up to that many are then set without allocating; 0 when memory
// runs out.
int reserve_figure_layers(Figure *figure, int count);
// Empties the table, keeping its room.
int empty_figure_layers(Figure *figure);
// 1 with the id of the first active entry in table order; 0 with id 0 when none.
int get_active_layer(Figure *figure, int *out_id);
// Clears the active bit of the layer get_active_layer finds and sets that of
// the given one; *out_changed (optional) is 0 when it was already active.
// 0 when the id is not in the table.
int activate_layer(Figure *figure, int layer_id, int *out_changed);
int is_object_in_drawable_layer(Figure *figure, const FigureObject *object);
int is_object_in_pickable_layer(Figure *figure, const FigureObject *object);
// 1 with the index of the first entry with that id; 0 with index 0 when absent.
int find_layer_index(int count, const LayerEntry *entries, int layer_id, int *out_index);
// Puts the object and every object built on it on that one layer only; the
// figure (may be none) lends its walk cache. 1 when an object changed layers,
// 0 when none had to (or without an object), -1 when memory ran out part way
// (the objects visited so far have moved).
int set_dependants_layer(int layer_id, FigureObject *object, Figure *figure);
// Puts every token of the containers on the layer, with everything built on
// it, onto the target layer alone; flags the draw order and tells the host
// when anything moved. 1; 0 for a missing figure.
int move_container_tokens_to_layer(Figure *figure, int layer_id, int target_layer_id);
// The same towards the figure's active layer.
int move_container_tokens_to_active_layer(Figure *figure, int layer_id);
