// The page chrome around the objects of a page (see page_chrome.h).
#include "core/render/page_chrome.h"

#include <GL/gl.h>
#include <math.h>

#include "core/render/gl_frame.h"
#include "core/render/gl_primitives.h"

// Just in front of the far plane and behind the sheet's depth (0.99995), so
// that the background fills exactly the screen outside the page.
static const double BACKGROUND_DEPTH = 0.999999;
static const double SELECTION_BLUE[3] = {81 / 255.0, 163 / 255.0, 230 / 255.0};
// One spiral turn per this many zoomed pixels of page height.
static const double SPIRAL_PITCH = 16;

// With no texture table, every slot yields texture name 0.
static unsigned int texture_at(const unsigned int *textures, int slot) { return textures ? textures[slot] : 0; }

// Loading identity into both matrices lets the quads below be given directly in normalised device
// coordinates. pop_both restores both and leaves the model-view matrix current.
static void push_both_identity(void) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

static void pop_both(void) {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// One viewport quad in normalised device coordinates with the stretched
// image's texture corners.
static void background_quad(double x0, double y0, double x1, double y1, double s, double t) {
    // The upper edge y1 gets t=0 and the lower edge gets t, so the image's first row lies at the
    // top of the quad.
    glTexCoord2d(0, t);
    glVertex3d(x0, y0, BACKGROUND_DEPTH);
    glTexCoord2d(s, t);
    glVertex3d(x1, y0, BACKGROUND_DEPTH);
    glTexCoord2d(s, 0);
    glVertex3d(x1, y1, BACKGROUND_DEPTH);
    glTexCoord2d(0, 0);
    glVertex3d(x0, y1, BACKGROUND_DEPTH);
}

static void draw_background_image(const SceneRecord *scene, const GlViewState *view) {
    // A texture name of 0 or below means the scene has no background image.
    if (scene->background_texture <= 0) return;
    double s = scene->background_s_extent, t = scene->background_t_extent;
    double fx = 0, fy = 0;
    if (scene->background_tiled) {
        // A tile below one pixel would never cover the screen.
        if (!is_coverable_tile(scene->background_tile_width, scene->background_tile_height)) return;
        // This is the tile size in normalised device units, where the viewport spans 2. For
        // example, a 64-pixel tile at zoom 1 in an 800-pixel-wide view gives fx = 2*64/800 = 0.16.
        fx = 2 * scene->background_tile_width * view->zoom / view->width;
        fy = 2 * scene->background_tile_height * view->zoom / view->height;
    }
    begin_textured_quads(scene->background_texture, scene->background_opacity);
    if (!scene->background_tiled) {
        background_quad(-1, -1, 1, 1, s, t);
    } else {
        // Aligned with the corner of the page as it would lie centred and flat.
        double left = -view->zoom * view->page_width / view->width;
        // Steps left by whole tiles until the first column starts at or beyond -1. For example,
        // left=-0.5 with fx=0.16 gives ceil(3.125)=4 steps, so left becomes -1.14. fmax keeps a
        // left edge that already lies beyond -1.
        left -= fmax(0, ceil((left + 1) / fx)) * fx;
        double top = view->zoom * view->page_height / view->height;
        // Does the same upward: top moves up by whole tiles until the first row starts at or above
        // 1. Columns then run rightward and rows downward until they pass the far edges.
        top += fmax(0, ceil((1 - top) / fy)) * fy;
        for (double x = left; x < 1; x += fx)
            for (double y = top; y > -1; y -= fy) background_quad(x, y - fy, x + fx, y, s, t);
    }
    end_textured_quads();
}

int draw_gl_page_background(const SceneRecord *scene, const unsigned int *textures) {
    if (!scene) return 0;
    const GlViewState *view = get_gl_view_state();
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    // Depth writes stay on so the colour quad marks its depth. GL_LEQUAL then lets the image at
    // that same depth pass over it.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // The image lies at the colour's depth.
    glDepthFunc(GL_LEQUAL);
    push_both_identity();
    const double *c = scene->background_color;
    // The background colour is composed over white by its alpha. For example, (0,0,1) at alpha 0.5
    // gives (0.5,0.5,1).
    glColor3d(1 - c[3] + c[3] * c[0], 1 - c[3] + c[3] * c[1], 1 - c[3] + c[3] * c[2]);
    glBegin(GL_QUADS);
    background_quad(-1, -1, 1, 1, 0, 0);
    glEnd();
    draw_background_image(scene, view);
    pop_both();
    // After the full-screen quads, standard alpha blending is restored and depth testing is turned
    // off, so the outline is not hidden by the background's depth.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glColor4d(0, 0, 0, 1);
    draw_gl_rect_outline(texture_at(textures, TEXTURE_LINE_CRAPO), 1, 0, 0, scene->page_width,
                         scene->page_height, 1, 0);
    return 1;
}

int get_notebook_spiral_turns(double zoomed_page_height) {
    // The negated comparison also rejects NaN, and isfinite rejects infinity. For example, 100
    // pixels gives floor(6.25)=6 turns, and 15 pixels gives 0.
    if (!(zoomed_page_height >= SPIRAL_PITCH) || !isfinite(zoomed_page_height)) return 0;
    return (int)floor(zoomed_page_height / SPIRAL_PITCH);
}

int draw_gl_notebook_frame(const unsigned int *textures) {
    const GlViewState *v = get_gl_view_state();
    double w = v->width, h = v->height;
    // This is the page's top-left corner in window pixels, offset from the window's centre by the
    // view centre.
    double xl = w / 2 - v->center_x, yt = h / 2 - v->center_y;
    double xr = xl + v->zoom * v->page_width, yb = yt + v->zoom * v->page_height;
    double l = v->margin_left, r = v->margin_right, t = v->margin_top, b = v->margin_bottom;
    push_both_identity();
    glMatrixMode(GL_PROJECTION);
    // Together with the translation, this maps window pixels with y downward to device
    // coordinates: x 0..w goes to -1..1, and y 0..h goes to 1..-1.
    glScaled(2 / w, -2 / h, 1);
    glTranslated(-w / 2, -h / 2, 0);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor4d(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    // The shadow pieces fill the top, bottom and right margins and the four corners. The left
    // margin between the top and bottom is left to the spiral.
    struct Piece {
        int slot;
        double x0, y0, x1, y1;
    } pieces[] = {
        {TEXTURE_NOTEBOOK_SHADOW_N, xl, yt - t, xr, yt},      {TEXTURE_NOTEBOOK_SHADOW_NW, xl - l, yt - t, xl, yt},
        {TEXTURE_NOTEBOOK_SHADOW_S, xl, yb, xr, yb + b},      {TEXTURE_NOTEBOOK_SHADOW_SW, xl - l, yb, xl, yb + b},
        {TEXTURE_NOTEBOOK_SHADOW_NE, xr, yt - t, xr + r, yt}, {TEXTURE_NOTEBOOK_SHADOW_SE, xr, yb, xr + r, yb + b},
        {TEXTURE_NOTEBOOK_SHADOW_E, xr, yt, xr + r, yb},
    };
    glBindTexture(GL_TEXTURE_2D, texture_at(textures, TEXTURE_NOTEBOOK_SPIRAL));
    // The spiral fills the left margin beside the page. The turn count from the zoomed page height
    // is its last argument, so the count grows with the page's drawn height.
    emit_gl_textured_quad(xl - l, yt, xl, yb, 0, 0, 1, get_notebook_spiral_turns(v->zoom * v->page_height));
    for (const Piece &piece : pieces) {
        glBindTexture(GL_TEXTURE_2D, texture_at(textures, piece.slot));
        emit_gl_textured_quad(piece.x0, piece.y0, piece.x1, piece.y1, 0, 0, 1, 1);
    }
    glDisable(GL_TEXTURE_2D);
    // These four rectangles fill the window outside the page and its margins: a full-width strip
    // above, one below, and the left and right parts between them.
    glColor4ub(231, 237, 243, 255);
    glBegin(GL_QUADS);
    emit_gl_rect_vertices(0, 0, w, yt - t);
    emit_gl_rect_vertices(0, yb + b, w, h);
    emit_gl_rect_vertices(0, yt - t, xl - l, yb + b);
    emit_gl_rect_vertices(xr + r, yt - t, w, yb + b);
    glEnd();
    pop_both();
    return 1;
}

int draw_gl_page_border(const unsigned int *textures) {
    const GlViewState *v = get_gl_view_state();
    // The thin border is drawn black at 0.2 alpha.
    glColor4d(0, 0, 0, 0.2);
    return draw_gl_rect_outline(texture_at(textures, TEXTURE_LINE_CRAPO), 0, 0, 0, v->page_width,
                                v->page_height, 1, 0);
}

int draw_gl_background_outline(const unsigned int *textures) {
    const GlViewState *v = get_gl_view_state();
    glColor4d(SELECTION_BLUE[0], SELECTION_BLUE[1], SELECTION_BLUE[2], 0.8);
    return draw_gl_rect_outline(texture_at(textures, TEXTURE_LINE_BACKGROUND_OUTLINE), 0, 0, 0,
                                v->page_width, v->page_height, 5, v->phase);
}

int draw_gl_highlight_rect(double x, double y, double width, double height, const unsigned int *textures) {
    // The highlight is drawn only in pass 0. In any other pass, nothing is drawn and the call
    // returns 0.
    if (get_gl_pass() != 0) return 0;
    glColor4d(SELECTION_BLUE[0], SELECTION_BLUE[1], SELECTION_BLUE[2], 1);
    return draw_gl_rect_outline(texture_at(textures, TEXTURE_LINE_CRAPO), 1, x, y, width, height, 1, 0);
}
