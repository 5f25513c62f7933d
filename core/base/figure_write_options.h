// The switches of a figure-text write, shared by the figure's text entries
// and the writer of the figure text and its view text.
#pragma once

// The six switches of a write, each 0 or 1.
struct FigureWriteOptions {
    int short_keywords;
    int timer_values;
    int user_change_values;
    int selected_only;
    int view_statements;
    int selection_states;
};
