// Figure-wide modes, the view transform (origin, zoom, pixels per centimetre,
// size, back colour, grid step), the active layer, the selection-set entries
// the host reads objects through, and the figure's score. Every setter
// returns 1, or 0 for a missing figure or argument or a refused value.
// Invariant: the modes hold 0 or 1, the pick-interior mode 0..2, the zoom
// lies in MINIMUM_FIGURE_ZOOM..MAXIMUM_FIGURE_ZOOM and the back colour in 0..1.
#pragma once

struct Figure;
struct FigureObject;

#define MINIMUM_FIGURE_ZOOM 0.001
// The inverse of the smallest zoom. Far beyond it every object lies beyond
// the pixels the view can reach and a click lands next to nothing: a view
// text giving such a zoom would leave a page that shows and takes nothing.
#define MAXIMUM_FIGURE_ZOOM 1000.0

enum PickInteriorMode { PICK_INTERIOR_NONE = 0, PICK_INTERIOR_ALL = 1, PICK_INTERIOR_TOP = 2 };

// Modes. Any nonzero value is stored as 1; the pick-interior mode refuses
// values outside 0..2.
int set_figure_animation_mode(Figure *figure, int value);
int set_figure_timer_mode(Figure *figure, int value);
int set_figure_pickinterior_mode(Figure *figure, int value);
int set_figure_pickhollow_mode(Figure *figure, int value);
int set_figure_freerotation_mode(Figure *figure, int value);
int set_figure_blockmagnetization_mode(Figure *figure, int value);
int set_figure_displaytooltip_mode(Figure *figure, int value);
int set_figure_selectionrect_mode(Figure *figure, int value);
int set_figure_dragfigure_mode(Figure *figure, int value);
int set_figure_edittext_oneclick_mode(Figure *figure, int value);
int set_figure_uncheck_qcmbutton_onclick_mode(Figure *figure, int value);
int set_figure_move_lock_active_mode(Figure *figure, int value);
int set_figure_edit_lock_active_mode(Figure *figure, int value);
// pair: calculator toggle button shown, calculator values shown in expressions;
// a calculator on screen takes them at once.
int set_figure_calc_modes(const int pair[2], Figure *figure);
int get_figure_calc_modes(int out_pair[2], Figure *figure);

// The modes by the names of their view-text statements ("set_timer_mode" ...;
// "set_calc_exp_togglebtn_mode" and "set_calc_exp_dpyvalues_mode" each set one
// half of the calculator pair). The setter answers the mode's setter, 0 for an
// unknown name; the getter gives the stored value.
int set_figure_mode_by_statement(Figure *figure, const char *statement, int value);
int get_figure_mode_by_statement(Figure *figure, const char *statement, int *out_value);

// View transform. Pixels are view pixels; a figure point (x, y) in cm is shown
// at origin x + zoom * pixels per cm x * x and origin y -/+ zoom * pixels per
// cm y * y (minus with the y flip). Changing the origin or the zoom keeps the
// pointer on its screen pixel: its figure position is recomputed and the
// pointer move re-run.
int set_figure_origin(Figure *figure, int x, int y);
int get_figure_origin(int *out_x, Figure *figure, int *out_y);
// Refuses a zoom outside MINIMUM_FIGURE_ZOOM..MAXIMUM_FIGURE_ZOOM (one that
// is not a number too).
int set_figure_scale(Figure *figure, double zoom);
int get_figure_scale(Figure *figure, double *out_zoom);
// Refuses a negative width or height.
int set_figure_size(Figure *figure, int width, int height);
int get_figure_size(Figure *figure, int *out_width, int *out_height);
int get_figure_pixels_per_cm(Figure *figure, double *out_x, double *out_y);
// Each component clamped to 0..1 (a component that is not a number gives 0).
int set_figure_backcolor(double red, double green, double blue, double alpha, Figure *figure);
int get_figure_backcolor(Figure *figure, double out_rgba[4]);
// A step that is not above 0 becomes 0.5.
int set_figure_grid_step(Figure *figure, double step);
int get_figure_grid_step(Figure *figure, double *out_step);

// Layers.
// Invalidates the layer draw order and frees the layer table.
int clear_figure_layers(Figure *figure);
// Activates the layer; a change (or a failure) also ends text editing, resets
// the pointer and drag state and returns a one-shot tool to the pointer tool.
// 1 when the layer is known.
int set_figure_active_layer(Figure *figure, int layer_id);
int get_figure_active_layer(Figure *figure, int *out_id);

// Selection-set entries; an index outside the set gives 0.
// Fills the set with the selected objects that are shown, in list order.
int fill_selection_set_with_selected(Figure *figure);
// Fills the set with the objects shown under a view pixel: in the 3D view the
// pixel is first taken to the page point that the pointer's ray meets, as the
// pointer engine takes it. 0 with an empty set when the ray misses the page.
int fill_selection_set_at_pixel(Figure *figure, int pixel_x, int pixel_y);
int get_selection_set_count(Figure *figure, int *out_count);
// A new copy of the object's layer ids (none for an empty list) and their count.
int copy_object_layer_ids(const FigureObject *object, int *out_count, int **out_ids);
int get_selection_set_object_layers(int *out_count, Figure *figure, int index, int **out_ids);
int mark_selection_set_object_selected(Figure *figure, int index);
// Runs the named event of the object: a number runs the first action object
// that depends on it; only buttons, action objects and objects whose script
// is their generic command run. 1 when a script ran.
int run_selection_set_object_event(Figure *figure, int index, const char *event);

// The score of the figure: the first object carrying the score flag; its
// value counts only when it evaluates to a defined number.
struct FigureScore {
    int defined;
    double value;
};
int get_figure_score(Figure *figure, int *out_found, FigureScore *out_score);
