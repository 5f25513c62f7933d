// Figure-wide modes and view transform setters.
// Provisional: the functions declared here have bodies in pending_services.cpp
// until figure_settings.cpp is built.
#pragma once

struct Figure;

int set_figure_origin(Figure *figure, int x, int y);
// Refuses a zoom below 0.001.
int set_figure_scale(Figure *figure, double zoom);
// pair: calculator toggle button shown, calculator values shown in expressions.
int set_figure_calc_modes(const int pair[2], Figure *figure);
