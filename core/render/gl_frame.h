// The OpenGL frame: the view of a page (projection, model-view and viewport
// from the widget size, page size, margins, camera angles and zoom), the start
// of a frame (buffers, lights, material, the page sheet), the GL state of the
// five drawing passes, the render-state presets and style factors that the GL
// workers share, the conversions between page points, clip space and window
// points, and the built-in models and lights loaded once per process.
// Invariants: (1) the matrices live in the view matrices of view_math.h, the
// scalars of the view here, both rewritten together by compute_gl_view; (2)
// the view is always finite: a size below 1 counts as 1 and a zoom that is
// not finite and positive as 1; (3) only the GUI thread, with the page view's
// GL context current, calls the functions that touch GL.
#pragma once

#include "core/base/geometry_types.h"
#include "core/document/view_projection.h"

struct CoreApplication;
struct DrawStyle;
struct Figure;
struct Model3D;

// The per-frame page record the page view fills.
struct SceneRecord {
    float phase;                      // 0..1, a one-second triangle wave
    double page_width, page_height;   // view pixels at zoom 1
    int sheet_texture;                // GL texture name; drawn only above 0
    int sheet_tiled;                  // non-zero: repeated at its own size
    double sheet_s_extent, sheet_t_extent;
    double sheet_tile_width, sheet_tile_height;
    double sheet_opacity;
    double sheet_color[4];
    int background_texture;
    int background_tiled;
    double background_s_extent, background_t_extent;
    double background_tile_width, background_tile_height;
    double background_color[4];
    double background_opacity;
};

// Computes the view into the state and the view matrices without touching GL.
// Elevation and azimuth in degrees; 1.
int compute_gl_view(double width, double height, double page_width, double page_height, double left,
                    double top, double right, double bottom, double elevation, double azimuth, double zoom,
                    int perspective);
// compute_gl_view, then loads the model-view and projection and sets the viewport.
int setup_gl_view(double width, double height, double page_width, double page_height, double left,
                  double top, double right, double bottom, double elevation, double azimuth, double zoom,
                  int perspective);
// Starts a frame: depth and stencil cleared, lights and material set, the sheet
// drawn. 0 for no record.
int begin_gl_frame(const SceneRecord *scene);
// Stores the pass and, for 0..4, sets its GL state (pass 0 empties the
// translucent queue, pass 4 draws it and the selection tint).
int set_gl_pass_state(int pass);
int get_gl_pass(void);

// A page point to overlay units of the current pass (see the pass 4 overlay).
int map_page_point_to_overlay(const Point2D *point, Point2D *out_point);
// Style factors of the GL workers; t is the frame's phase.
double get_style_fade_factor(unsigned int flags);
double get_style_blink_factor(const DrawStyle *style);
double get_draw_style_opacity(const DrawStyle *style);
double get_style_pulse_factor(const DrawStyle *style);
double get_style_halo_width(const DrawStyle *style);

// Render-state presets of the solids.
int set_gl_opaque_solid_state(const DrawStyle *style);
int set_gl_highlight_solid_state(const DrawStyle *style);
int set_gl_translucent_solid_state(const DrawStyle *style);
int set_gl_stencil_mark_state(void);
// Transposes the row-major matrix into the current GL matrix.
int load_gl_matrix(const double matrix[16]);
// The image layers (the sheet's, the page background's): a tile below one
// pixel or not finite would never cover the page (0).
int is_coverable_tile(double width, double height);
// Opens quads of the texture blended over what is drawn at the opacity; the
// caller closes them with end_textured_quads. 1.
int begin_textured_quads(int texture, double opacity);
int end_textured_quads(void);

// The texts of the built-in models and of the lights, each with its length in
// bytes; a missing text leaves its model absent.
struct GlResourceTexts {
    const char *compass;
    int compass_length;
    const char *ruler;
    int ruler_length;
    const char *set_square;
    int set_square_length;
    const char *protractor;
    int protractor_length;
    const char *not_found;
    int not_found_length;
    const char *lights;
    int lights_length;
};

enum GlResourceModel {
    GL_MODEL_COMPASS = 0,
    GL_MODEL_RULER,
    GL_MODEL_SET_SQUARE,
    GL_MODEL_PROTRACTOR,
    GL_MODEL_NOT_FOUND,
    GL_MODEL_COUNT
};

// Reads each built-in model that is not loaded yet, then the lights (cleared
// first). 1; 0 for no record.
int load_gl_resource_models(const GlResourceTexts *texts);
// Frees the built-in models and the solids' meshes.
void free_gl_resource_models(void);
// A built-in model, or none when it is absent.
const Model3D *get_gl_resource_model(int which);
// Hands the texts of the built-in 3D models and of the lights to the model
// modules: compass, ruler, set square, protractor, model-not-found, lights.
int load_opengl_resources(CoreApplication *application, const char *compass, int compass_length,
                          const char *ruler, int ruler_length, const char *set_square,
                          int set_square_length, const char *protractor, int protractor_length,
                          const char *not_found, int not_found_length, const char *lights,
                          int lights_length);
