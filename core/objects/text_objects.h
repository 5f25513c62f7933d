// What the figure asks of the text objects: their cached rich text, their
// plain text, fitting their box and the display text of a number.
// Placeholder: until the text objects land, no object carries text data, so
// there is no cached rich text, no plain text and no box to fit; a number's
// display text is its value in the figure number format (text_objects.cpp).
#pragma once

struct Figure;
struct FigureObject;
struct RichText;
struct StyleAttributes;

// The object's cached rich text, rebuilt when out of date; none for other objects.
RichText *get_cached_rich_text(Figure *figure, FigureObject *text_object);
// Removes the references to objects that no longer exist and rewrites the text.
int drop_dead_object_refs(RichText *rich_text, FigureObject *text_object);
// Measures the text through the text editor callbacks and resizes its box.
int fit_text_object_box(FigureObject *text_object, Figure *figure);
// A new plain text of the text object (the caller frees it), or none.
char *read_text_object_string(Figure *figure, int unused, FigureObject *text_object);
// A new display text of the number as the first text that shows it formats it.
int read_number_display_text(FigureObject *number, Figure *figure, int with_unit, char **out_text);

// Drawing through the figure's rich-text slot (provisional bodies in
// pending_services.cpp draw the raw text, unformatted, until the markup and
// the layout land). 1 when the slot was called.
// The object's text in its box, projected into the 3D view unless it is
// screen-aligned; the slot gets the box's top-left corner and size in pixels.
int draw_text_object(Figure *figure, FigureObject *text_object, const StyleAttributes *style);
// A string at (x, y) cm in a box 1 cm wide and 0.75 cm high above that point.
int draw_text_string(const StyleAttributes *style, double x, double y, const char *text, Figure *figure);
