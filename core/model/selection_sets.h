// The figure's two working lists besides its object list: the selection set
// that the host fills and then reads by index, and the cached per-layer draw
// order, walked forwards to draw and backwards to pick.
// Provisional: selection_sets.cpp holds only what the object state needs
// (emptying the set, removing a deleted object, invalidating and freeing the
// draw order); the fills and the building of the draw order come with the
// rest of the module.
#pragma once

struct Figure;
struct FigureObject;

// Owns the array, not the objects.
struct SelectionSet {
    int count;
    FigureObject **objects;
};

// Row i belongs to entry i of the figure's layer table; the rows hold the
// objects of each drawable layer in draw order.
struct LayerDrawOrder {
    int valid;               // 1 while the order matches the figure
    int layer_count;
    int *counts;             // one per row
    FigureObject ***rows;    // one heap array per row; none for an empty row
};

int clear_selection_set(Figure *figure);
// Removes every occurrence of the object; 1 when something was removed.
int remove_from_selection_set(Figure *figure, FigureObject *object);
// Frees every row and both arrays and zeroes the record.
int clear_layer_draw_order(LayerDrawOrder *order);
// Marks the figure's draw order out of date; it is rebuilt when next asked for.
int invalidate_layer_draw_order(Figure *figure);
