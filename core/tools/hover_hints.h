// Hover hints and highlights: the object under the pointer outside a
// construction, its hint and highlight, and the cursor it asks for. Until the
// module is built nothing is described and the cursor is the default one.
#pragma once

struct Figure;

// Describes what lies under the pointer at the stored position and returns
// the cursor code it chooses.
int update_pointer_hover(Figure *figure);
// Outlines the variables of the calculator tool's calculator.
int outline_calculator_variables(Figure *figure);
