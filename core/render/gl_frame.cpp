// The OpenGL frame: view set-up, frame start, pass states, presets, style
// factors, point conversions and the built-in models (see gl_frame.h).
#include "core/render/gl_frame.h"

#include <GL/gl.h>
#include <math.h>
#include <string.h>

#include "core/document/built_in_models.h"
#include "core/model/figure.h"
#include "core/render/drawing_bridge.h"
#include "core/render/gl_lights.h"
#include "core/render/gl_solids.h"
#include "core/document/model3d.h"
#include "core/render/translucent_faces.h"
#include "core/document/view_math.h"

// Built-in models indexed by the GL_MODEL_* values; a null slot means not loaded.
// load_gl_resource_models fills only null slots and free_gl_resource_models empties them all
// again.
static Model3D *g_models[GL_MODEL_COUNT];
// P^-1, the model-view of the translucent faces, kept with the view.
static double g_projection_inverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Perspective strength of every view below 60 degrees of elevation: the eye
// sits 1/k = 2000 page units above the page.
static const double PERSPECTIVE_STRENGTH = 0.0005;
// Depth half-range of the orthographic top view (k = 0).
static const double ORTHOGRAPHIC_DEPTH_HALF_RANGE = 10000;
// The sheet's depth: behind everything but the page background (0.999999).
static const double SHEET_DEPTH = 0.99995;
// The selection blue of highlights, halos, glows and tints.
static const double SELECTION_BLUE[3] = {81 / 255.0, 163 / 255.0, 230 / 255.0};

// Every function here reads and writes this one shared record. compute_gl_view must fill width,
// height, zoom, centre and margins before the pass, point and factor functions below can use them.
static GlViewState &view_state(void) { return *get_gl_view_state(); }

// Non-finite values fall back. For example, a NaN elevation becomes 90, the top view, and a NaN
// margin becomes 0.
static double finite_or(double value, double fallback) { return isfinite(value) ? value : fallback; }

// A target below one pixel would put a zero under 2/W and 2/H.
static double at_least_one(double value) { return value >= 1 && isfinite(value) ? value : 1; }

// Matrices here are row-major: the sixteen arguments are given row by row. load_gl_matrix
// transposes them for GL's column order.
static void set_rows(double m[16], double a0, double a1, double a2, double a3, double b0, double b1, double b2,
                     double b3, double c0, double c1, double c2, double c3, double d0, double d1, double d2,
                     double d3) {
    const double rows[16] = {a0, a1, a2, a3, b0, b1, b2, b3, c0, c1, c2, c3, d0, d1, d2, d3};
    memcpy(m, rows, sizeof rows);
}

// Row-major translation: the offsets sit in the last column.
static void translation(double m[16], double x, double y, double z) {
    set_rows(m, 1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}

// Diagonal scaling. The y factor may be negative to flip pixel rows downward.
static void scaling(double m[16], double x, double y, double z) {
    set_rows(m, x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}

// Builds the projection, model-view, their product, both inverses, the normal matrix and the
// viewport, and stores them in ViewMatrices without touching GL; setup_gl_view loads them. Always
// returns 1, since every bad input is replaced by a default before use.
int compute_gl_view(double width, double height, double page_width, double page_height, double left, double top,
                    double right, double bottom, double elevation, double azimuth, double zoom, int perspective) {
    GlViewState &s = view_state();
    elevation = finite_or(elevation, 90);
    azimuth = finite_or(azimuth, 0);
    // A zero or non-finite zoom would make every matrix infinite and every
    // picking ray NaN.
    if (!(zoom > 0) || !isfinite(zoom)) zoom = 1;
    s.width = at_least_one(width);
    s.height = at_least_one(height);
    s.page_width = finite_or(page_width, 0);
    s.page_height = finite_or(page_height, 0);
    s.margin_left = finite_or(left, 0);
    s.margin_top = finite_or(top, 0);
    s.margin_right = finite_or(right, 0);
    s.margin_bottom = finite_or(bottom, 0);
    s.elevation = elevation * DEGREES_TO_RADIANS;
    s.azimuth = azimuth * DEGREES_TO_RADIANS;
    s.perspective = perspective;
    s.zoom = zoom;
    s.inverse_zoom = 1 / zoom;
    // The page centre in zoomed pixels, shifted by half the margin difference. For a page 20 wide
    // at zoom 2, with a left margin of 40 and no right margin: 2*20/2 - 40/2 = 0.
    s.center_x = zoom * s.page_width / 2 - (s.margin_left - s.margin_right) / 2;
    s.center_y = zoom * s.page_height / 2 - (s.margin_top - s.margin_bottom) / 2;

    double k = PERSPECTIVE_STRENGTH;
    // The strength fades only when perspective is set, from full at 60 degrees to zero at 90. At
    // 75 degrees, k = (1 - 15/30) * 0.0005 = 0.00025, so a = 0.5/k = 2000. With perspective off, k
    // stays 0.0005 at any elevation.
    if (perspective && elevation > 60) k = (1 - (elevation - 60) / 30) * PERSPECTIVE_STRENGTH;
    // Past the top view the camera never looks from below the eye point.
    if (k < 0) k = 0;
    // With k = 0 the depth row reduces to -z/a with w = 1, an orthographic map of z in [-10000,
    // 10000] onto [1, -1].
    double a = k != 0 ? 0.5 / k : ORTHOGRAPHIC_DEPTH_HALF_RANGE;
    s.perspective_strength = k;
    s.depth_half_range = a;

    ViewMatrices *view = get_view_matrices();
    double scale[16], perspective_matrix[16];
    scaling(scale, 2 / s.width, -2 / s.height, 1);
    // The depth row (0,0,-1/a,a*k) and the w row (0,0,-k,1) give w = 1 - k*z. w reaches zero at z
    // = 1/k, the eye height. The scale then maps pixels onto -1..1 with y flipped.
    set_rows(perspective_matrix, zoom, 0, 0, 0, 0, zoom, 0, 0, 0, 0, -1 / a, a * k, 0, 0, -k, 1);
    mat4_multiply(perspective_matrix, scale, view->projection);
    // Kept for pass 4, which draws the queued translucent faces already given in device
    // coordinates.
    mat4_invert(g_projection_inverse, view->projection);

    // Uses the elevation still in degrees. The top view (90) gives tilt 0, so rotate_x is the
    // identity there.
    double tilt = (90 - elevation) * DEGREES_TO_RADIANS, turn = azimuth * DEGREES_TO_RADIANS;
    double ct = cos(tilt), st = sin(tilt), cz = cos(turn), sz = sin(turn);
    double shift[16], rotate_x[16], rotate_z[16], centre[16];
    // The margin shift is divided by zoom because the projection multiplies by zoom again.
    translation(shift, (s.margin_left - s.margin_right) / 2 / zoom, (s.margin_top - s.margin_bottom) / 2 / zoom, 0);
    set_rows(rotate_x, 1, 0, 0, 0, 0, ct, -st, 0, 0, st, ct, 0, 0, 0, 0, 1);
    set_rows(rotate_z, cz, -sz, 0, 0, sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // Moves the middle of the page to the origin.
    translation(centre, -s.page_width / 2, -s.page_height / 2, 0);
    double mv[16];
    mat4_multiply(rotate_z, rotate_x, mv);
    mat4_multiply(mv, shift, mv);
    mat4_multiply(centre, mv, mv);
    memcpy(view->model_view, mv, sizeof mv);

    // The product and its inverse serve projecting and unprojecting points, for example the
    // window-to-page points in set_light.
    mat4_multiply(view->model_view, view->projection, view->combined);
    mat4_invert(view->combined_inverse, view->combined);
    double mv3[9], p3[9];
    // The normal matrix is built from the inverted upper 3x3 blocks of both matrices.
    mat4_upper3x3(view->model_view, mv3);
    mat4_upper3x3(view->projection, p3);
    mat3_invert(mv3);
    mat3_invert(p3);
    set_normal_matrix(mv3, p3);
    // The viewport uses the clamped width and height, so it is never below one pixel.
    view->viewport[0] = 0;
    view->viewport[1] = 0;
    view->viewport[2] = s.width;
    view->viewport[3] = s.height;
    return 1;
}

// Transposes the row-major matrix into GL's column-major order. A null matrix returns 0 and leaves
// GL untouched.
int load_gl_matrix(const double matrix[16]) {
    if (!matrix) return 0;
    double transposed[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) transposed[4 * c + r] = matrix[4 * r + c];
    glLoadMatrixd(transposed);
    return 1;
}

// Recomputes the view, then loads both matrices into GL. It leaves GL_MODELVIEW as the current
// matrix mode, which the frame and pass functions expect.
int setup_gl_view(double width, double height, double page_width, double page_height, double left, double top,
                  double right, double bottom, double elevation, double azimuth, double zoom, int perspective) {
    compute_gl_view(width, height, page_width, page_height, left, top, right, bottom, elevation, azimuth, zoom,
                    perspective);
    const ViewMatrices *view = get_view_matrices();
    glMatrixMode(GL_PROJECTION);
    load_gl_matrix(view->projection);
    glMatrixMode(GL_MODELVIEW);
    load_gl_matrix(view->model_view);
    // The cast truncates: a width of 799.6 becomes a viewport 799 pixels wide.
    glViewport(0, 0, (GLsizei)view_state().width, (GLsizei)view_state().height);
    return 1;
}

// Maps a page point into overlay pixels measured from the view centre. In pass 4 a direct 2D
// formula is used: x = 15 on a page 20 wide, at zoom 2 with no margins, gives (15 - 10) * 2 = 10.
// Other passes project through the full view and return 0 when the projection fails.
int map_page_point_to_overlay(const Point2D *point, Point2D *out_point) {
    if (!point || !out_point) return 0;
    const GlViewState &s = view_state();
    if (s.pass == 4) {
        out_point->x = (point->x - s.page_width / 2) * s.zoom + (s.margin_left - s.margin_right) / 2;
        out_point->y = s.zoom * (point->y - s.page_height / 2) + (s.margin_top - s.margin_bottom) / 2;
        return 1;
    }
    Point3D p = {point->x, point->y, 0};
    if (!project_point_to_clip(&p, &p)) return 0;
    // Clip coordinates run -1..1, so half the view size turns them into pixels. y is negated
    // because pixel rows grow downward.
    out_point->x = 0.5 * s.width * p.x / s.zoom;
    out_point->y = -0.5 * s.height * p.y / s.zoom;
    return 1;
}

// --- Frame start ---

static void set_light(int index, const LightRecord &light) {
    // Lights are numbered from GL_LIGHT0. A light that is off is disabled, and none of its other
    // settings are sent.
    GLenum id = GL_LIGHT0 + index;
    if (!light.on) {
        glDisable(id);
        return;
    }
    float position[4] = {0, 0, 0, 1};
    // pos_type 1 ties the light to the camera: it is placed from the window centre unprojected at
    // depth 0. A positional light sits at that point; a directional one points along the line of
    // sight.
    if (light.pos_type == 1) {
        Point3D near_point = {0, 0, 0}, far_point = {0, 0, 0};
        unproject_window_point(view_state().width / 2, view_state().height / 2, 0, &near_point);
        if (light.type) {
            position[0] = (float)near_point.x;
            position[1] = (float)near_point.y;
            position[2] = (float)near_point.z;
        } else {
            // Along the line of sight, whatever the camera angles.
            unproject_window_point(view_state().width / 2, view_state().height / 2, 1, &far_point);
            Point3D along;
            vec3_sub(&along, &near_point, &far_point);
            vec3_normalize(&along);
            position[0] = (float)along.x;
            position[1] = (float)along.y;
            position[2] = (float)along.z;
            // A w of 0 makes GL treat the position as a direction.
            position[3] = 0;
        }
    } else if (light.type) {
        for (int i = 0; i < 3; ++i) position[i] = (float)light.position[i];
    } else {
        for (int i = 0; i < 3; ++i) position[i] = (float)-light.direction[i];
        position[3] = 0;
    }
    // Colours are stored as 0..255 and converted to 0..1 with an opaque alpha.
    float ambient[4] = {light.ambient[0] / 255.0f, light.ambient[1] / 255.0f, light.ambient[2] / 255.0f, 1};
    float diffuse[4] = {light.diffuse[0] / 255.0f, light.diffuse[1] / 255.0f, light.diffuse[2] / 255.0f, 1};
    float specular[4] = {light.specular[0] / 255.0f, light.specular[1] / 255.0f, light.specular[2] / 255.0f, 1};
    // GL takes the position through the model-view current at this call.
    glLightfv(id, GL_POSITION, position);
    glLightfv(id, GL_AMBIENT, ambient);
    glLightfv(id, GL_DIFFUSE, diffuse);
    glLightfv(id, GL_SPECULAR, specular);
    // Constant, linear and quadratic attenuation in that order. Fixed-function GL applies them
    // only to positional lights.
    glLightf(id, GL_CONSTANT_ATTENUATION, (float)light.attenuations[0]);
    glLightf(id, GL_LINEAR_ATTENUATION, (float)light.attenuations[1]);
    glLightf(id, GL_QUADRATIC_ATTENUATION, (float)light.attenuations[2]);
    glEnable(id);
}

// One quad with texture coordinates 0..s across x and 0..t along y. Extents below 1 show only part
// of the texture; for example, s = 0.5 shows half of it.
static void quad_with_extents(double x0, double y0, double x1, double y1, double s, double t) {
    glTexCoord2d(0, t);
    glVertex3d(x0, y1, 0);
    glTexCoord2d(s, t);
    glVertex3d(x1, y1, 0);
    glTexCoord2d(s, 0);
    glVertex3d(x1, y0, 0);
    glTexCoord2d(0, 0);
    glVertex3d(x0, y0, 0);
}

// Rejects tiles below one pixel and non-finite sizes. A zero tile step would never advance
// draw_sheet_image's loops.
int is_coverable_tile(double width, double height) {
    return width >= 1 && height >= 1 && isfinite(width) && isfinite(height) ? 1 : 0;
}

// Opens glBegin(GL_QUADS), so the caller may send only vertices and texture coordinates until
// end_textured_quads. A white colour lets the texture through unchanged, with the opacity as
// alpha.
int begin_textured_quads(int texture, double opacity) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(1, 1, 1, opacity);
    glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    return 1;
}

int end_textured_quads(void) {
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    return 1;
}

// Limit on the tiles drawn per frame; it is compared with the page-to-tile area ratio.
static const double MAXIMUM_SHEET_TILES = 1e6;

static void draw_sheet_image(const SceneRecord *scene) {
    // Texture 0 is what the page view hands over for missing media; a tile
    // below one pixel would never cover the page.
    if (scene->sheet_texture <= 0) return;
    // A non-finite page size would make the tile loops endless.
    double width = scene->page_width, height = scene->page_height;
    if (!isfinite(width) || !isfinite(height)) return;
    double tile_width = scene->sheet_tile_width, tile_height = scene->sheet_tile_height;
    if (scene->sheet_tiled && !is_coverable_tile(tile_width, tile_height)) return;
    // Pages the settings make take a few hundred tiles; a page read from a
    // file may be far larger, and billions of them, drawn every frame, would
    // stop the window answering: it shows its colour alone then.
    if (scene->sheet_tiled && (width / tile_width) * (height / tile_height) > MAXIMUM_SHEET_TILES) return;
    begin_textured_quads(scene->sheet_texture, scene->sheet_opacity);
    if (!scene->sheet_tiled) {
        quad_with_extents(0, 0, width, height, scene->sheet_s_extent, scene->sheet_t_extent);
    } else {
        // Tiles start at the page origin, and the last row and column may run past the page edge.
        // A page 21 by 29.7 with tiles 1 by 1 takes 21 x 30 = 630 quads.
        for (double x = 0; x < width; x += tile_width)
            for (double y = 0; y < height; y += tile_height)
                quad_with_extents(x, y, x + tile_width, y + tile_height, scene->sheet_s_extent,
                                  scene->sheet_t_extent);
    }
    end_textured_quads();
}

// Starts a frame by clearing depth and stencil but not colour. It then sets up lights and
// material, paints the sheet colour at a fixed depth and overlays the sheet image. Returns 0 only
// for a null scene.
int begin_gl_frame(const SceneRecord *scene) {
    if (!scene) return 0;
    // The phase drives the fade, halo and highlight factors below.
    view_state().phase = scene->phase;
    glDisable(GL_SCISSOR_TEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glClearDepth(1);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_MULTISAMPLE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_LIGHTING);

    const GlLighting *lighting = get_gl_lighting();
    for (int i = 0; i < GL_LIGHT_SLOT_COUNT; ++i) set_light(i, lighting->lights[i]);

    const float model_ambient[4] = {0, 0, 0, 1}, black[4] = {0, 0, 0, 1};
    const float specular[4] = {lighting->material_specular[0] / 255.0f, lighting->material_specular[1] / 255.0f,
                               lighting->material_specular[2] / 255.0f, 1};
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
    glShadeModel(GL_SMOOTH);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT, GL_EMISSION, black);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    // GL refuses a shininess outside 0..128 and keeps the old one.
    int shininess = lighting->shininess < 0 ? 0 : lighting->shininess > 128 ? 128 : lighting->shininess;
    glMateriali(GL_FRONT, GL_SHININESS, shininess);
    glEnable(GL_COLOR_MATERIAL);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    // The sheet is drawn unlit, in plain glColor; the passes turn lighting back on when they need
    // it.
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);

    // The sheet at a fixed depth, so that later drawing is clipped to the
    // page by the depth buffer alone.
    const ViewMatrices *view = get_view_matrices();
    double depth[16], sheet_projection[16];
    // The third row replaces every depth by SHEET_DEPTH once combined with the projection. The
    // sheet's window depth is therefore the same whatever the view angle.
    set_rows(depth, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, SHEET_DEPTH, 0, 0, 0, 1);
    mat4_multiply(view->projection, depth, sheet_projection);
    glMatrixMode(GL_PROJECTION);
    load_gl_matrix(sheet_projection);
    glMatrixMode(GL_MODELVIEW);
    const double *c = scene->sheet_color;
    // Blends the sheet colour with white by its alpha. A colour of (1, 0, 0) with alpha 0.5 gives
    // (1, 0.5, 0.5).
    glColor3d(1 - c[3] + c[3] * c[0], 1 - c[3] + c[3] * c[1], 1 - c[3] + c[3] * c[2]);
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glVertex3d(0, scene->page_height, 0);
    glVertex3d(scene->page_width, scene->page_height, 0);
    glVertex3d(scene->page_width, 0, 0);
    glVertex3d(0, 0, 0);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    // Restores the plain projection, so the passes do not inherit the flattened depth.
    load_gl_matrix(view->projection);
    glMatrixMode(GL_MODELVIEW);

    // The image is neither tested against the sheet's depth nor written into the depth buffer.
    // Afterwards the depth test is back on for the passes.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    draw_sheet_image(scene);
    glEnable(GL_DEPTH_TEST);
    return 1;
}

// --- Passes ---

static void flat_pass_tail(void) {
    // Shared ending of the flat passes: no culling, depth or lighting, and alpha blending on.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_STENCIL_TEST);
}

// Paints selection blue at 40% over the page rectangle only where the stencil holds 2, the mark
// left by set_gl_stencil_mark_state. The projection is pushed and popped so the caller's
// projection survives.
static void draw_selection_tint(void) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilFunc(GL_EQUAL, 2, ~0u);
    glColor4d(SELECTION_BLUE[0], SELECTION_BLUE[1], SELECTION_BLUE[2], 0.4);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(view_state().page_width, 0);
    glVertex2d(view_state().page_width, view_state().page_height);
    glVertex2d(0, view_state().page_height);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
}

// Records the pass and sets GL state for it. Pass 0 empties the translucent queue and goes flat.
// Passes 1 to 3 draw lit, culled, depth-tested opaque geometry. Pass 4 flushes the queued
// translucent faces, then switches to the pixel overlay, the tint and the flat state. Any other
// value only records the pass.
int set_gl_pass_state(int pass) {
    view_state().pass = pass;
    if (pass == 0) {
        clear_transparent_queue();
        flat_pass_tail();
    } else if (pass >= 1 && pass <= 3) {
        glEnable(GL_LIGHTING);
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        // LEQUAL lets a second draw of the same surface at equal depth pass.
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
    } else if (pass == 4) {
        const float black[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT, GL_EMISSION, black);
        // Vertices in normalised device coordinates reach the screen unchanged.
        glMatrixMode(GL_MODELVIEW);
        load_gl_matrix(g_projection_inverse);
        // The translucent faces are drawn before the overlay projection below replaces the view's.
        draw_transparent_faces();
        double shift[16], zoom[16], flat[16], overlay[16];
        translation(shift, -view_state().center_x, -view_state().center_y, 0);
        scaling(zoom, view_state().zoom, view_state().zoom, 1);
        mat4_multiply(zoom, shift, flat);
        // Maps overlay pixels to device coordinates with y downward: x = W/2 becomes 1.
        scaling(overlay, 2 / view_state().width, -2 / view_state().height, 1);
        glMatrixMode(GL_PROJECTION);
        load_gl_matrix(overlay);
        glMatrixMode(GL_MODELVIEW);
        load_gl_matrix(flat);
        draw_selection_tint();
        flat_pass_tail();
    }
    return 1;
}

int get_gl_pass(void) { return view_state().pass; }

// --- Style factors ---

enum {
    // Bit masks over DrawStyle flags. Each mask but PICKED, SELECTED and the two phase bits
    // combines several bits, and a test passes when any of them is set.
    STYLE_PICKED = 0x10,
    STYLE_FAINT = 0x182,          // hidden, move-locked, edit-locked
    STYLE_HALO_WIDE = 0x44021,
    STYLE_HIGHLIGHTED = 0x80220,
    STYLE_SELECTED = 0x8,
    STYLE_PHASE_A = 0x100000,
    STYLE_PHASE_B = 0x200000
};

// t is the frame phase. Picked styles take 0.5*(t-0.5)+0.5, which is 0.75 at t = 1. Faint styles
// multiply that by 0.2*(t-0.5)+0.2, so both together at t = 1 give 0.75 * 0.3 = 0.225.
double get_style_fade_factor(unsigned int flags) {
    double t = view_state().phase;
    double f = flags & STYLE_PICKED ? 0.5 * (t - 0.5) + 0.5 : 1;
    return flags & STYLE_FAINT ? f * (0.2 * (t - 0.5) + 0.2) : f;
}

// A V shape over phase_b: 1 at 0, down to 0.25 at 0.5, and back to 1 at 1. Styles without PHASE_B
// stay at 1.
double get_style_blink_factor(const DrawStyle *style) {
    if (!style || !(style->flags & STYLE_PHASE_B)) return 1;
    double b = style->phase_b;
    return b < 0.5 ? 1 - 1.5 * b : 1.5 * b - 0.5;
}

double get_draw_style_opacity(const DrawStyle *style) { return get_style_blink_factor(style); }

// A triangle over phase_a rising to 1.25 at 0.25 and back to 0 at 0.5; it stays 0 from there on.
// For example, a = 0.1 gives 0.5.
double get_style_pulse_factor(const DrawStyle *style) {
    if (!style || !(style->flags & STYLE_PHASE_A)) return 0;
    double a = style->phase_a;
    if (2 * a <= 0.5) return 5 * a;
    if (2 * a <= 1) return 2.5 - 5 * a;
    return 0;
}

// The wide halo needs bits from both masks. Highlighting then scales by 0.6+0.4t, so at t = 0 the
// wide halo is 5.25 * 0.6 = 3.15, the same as the plain one.
double get_style_halo_width(const DrawStyle *style) {
    if (!style) return 3.15;
    double width = style->flags & STYLE_HALO_WIDE && style->flags & STYLE_HIGHLIGHTED ? 5.25 : 3.15;
    if (style->flags & STYLE_HIGHLIGHTED) width *= 0.6 + 0.4 * view_state().phase;
    return width;
}

// --- Presets ---

static void set_front_emission(double r, double g, double b, double a) {
    // GL's material calls take floats.
    const float emission[4] = {(float)r, (float)g, (float)b, (float)a};
    glMaterialfv(GL_FRONT, GL_EMISSION, emission);
}

// With an ALWAYS test, the reference replaces the stencil on every drawn fragment whether or not
// its depth test passes.
static void solid_stencil(int reference) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, reference, ~0u);
    glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
}

// Opaque solids: blending off, depth written, stencil set to 0, back faces culled with
// counter-clockwise fronts.
int set_gl_opaque_solid_state(const DrawStyle *style) {
    if (!style) return 0;
    set_front_emission(0, 0, 0, 1);
    glColor4dv(style->fill_color);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    solid_stencil(0);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    return 1;
}

// Highlighted solids set the stencil to 1. Highlighted or selected styles add a blue glow: at t =
// 1 the red emission is 0.2 + 0.5 * 81/255, about 0.36.
int set_gl_highlight_solid_state(const DrawStyle *style) {
    if (!style) return 0;
    set_front_emission(0, 0, 0, 1);
    glColor4dv(style->fill_color);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    solid_stencil(1);
    if (style->flags & (STYLE_HIGHLIGHTED | STYLE_SELECTED)) {
        double t = view_state().phase;
        set_front_emission(0.2 + 0.5 * t * SELECTION_BLUE[0], 0.2 + 0.5 * t * SELECTION_BLUE[1],
                           0.2 + 0.5 * t * SELECTION_BLUE[2], 0.2 + 0.5 * t * 0.8);
    }
    return 1;
}

// The alpha is multiplied by the fade factor. Depth writes are off so that faces behind still
// draw, and no stencil mark is made.
int set_gl_translucent_solid_state(const DrawStyle *style) {
    if (!style) return 0;
    set_front_emission(0, 0, 0, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_STENCIL_TEST);
    glColor4d(style->fill_color[0], style->fill_color[1], style->fill_color[2],
              style->fill_color[3] * get_style_fade_factor(style->flags));
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    return 1;
}

// Writes 2 into the stencil only where the depth test passes, with colour and depth writes off.
// draw_selection_tint later tints exactly those pixels.
int set_gl_stencil_mark_state(void) {
    set_front_emission(0, 0, 0, 1);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 2, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    return 1;
}

// --- Built-in models and lights ---

static const Model3D *get_gl_not_found_model(void) { return g_models[GL_MODEL_NOT_FOUND]; }

// The document picks the placeholder and frees the built-in models through
// this table, installed when the models are loaded.
static const BuiltInModelServices GL_BUILT_IN_MODELS = {get_gl_not_found_model, free_gl_resource_models};

// Installs the services before reading, then fills only empty slots. A second call therefore reads
// nothing already loaded. A null text or a length of 0 or less leaves its slot null. The array
// order must follow the GL_MODEL_* indices. The lights are read on every call.
int load_gl_resource_models(const GlResourceTexts *texts) {
    if (!texts) return 0;
    set_built_in_model_services(&GL_BUILT_IN_MODELS);
    const char *model_texts[GL_MODEL_COUNT] = {texts->compass, texts->ruler, texts->set_square, texts->protractor,
                                               texts->not_found};
    const int lengths[GL_MODEL_COUNT] = {texts->compass_length, texts->ruler_length, texts->set_square_length,
                                         texts->protractor_length, texts->not_found_length};
    for (int i = 0; i < GL_MODEL_COUNT; ++i)
        if (!g_models[i] && model_texts[i] && lengths[i] > 0) g_models[i] = read_scene_model(model_texts[i], lengths[i]);
    read_gl_lights(texts->lights, texts->lights_length);
    return 1;
}

// Nulls every slot so that a later load reads the models again.
void free_gl_resource_models(void) {
    for (int i = 0; i < GL_MODEL_COUNT; ++i) {
        free_model3d(g_models[i]);
        g_models[i] = nullptr;
    }
    // The solids' meshes live as long as the built-in models.
    free_gl_solid_meshes();
}

// An index outside 0..GL_MODEL_COUNT-1 gives nullptr.
const Model3D *get_gl_resource_model(int which) {
    return which >= 0 && which < GL_MODEL_COUNT ? g_models[which] : nullptr;
}

// Packs the separate texts and lengths into one record for load_gl_resource_models. It returns 1
// for any non-null application, whatever the loading finds.
int load_opengl_resources(CoreApplication *application, const char *compass, int compass_length,
                          const char *ruler, int ruler_length, const char *set_square,
                          int set_square_length, const char *protractor, int protractor_length,
                          const char *not_found, int not_found_length, const char *lights,
                          int lights_length) {
    if (!application) return 0;
    const GlResourceTexts texts = {compass,    compass_length,    ruler,     ruler_length,
                                   set_square, set_square_length, protractor, protractor_length,
                                   not_found,  not_found_length,  lights,    lights_length};
    load_gl_resource_models(&texts);
    return 1;
}
