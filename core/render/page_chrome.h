// The page chrome: the background around the page and its image, the thin
// page border, the notebook look of the player (spiral binding and shadows),
// the marching outline of a page whose background is being edited, and the
// highlight rectangle. The page view calls these between the passes of a
// frame with its texture table (gl_primitives.h slots).
// Invariants: each routine restores the GL matrices it changes; a background
// image is drawn only with a texture name above 0 and, tiled, with a tile of
// at least one pixel each way.
#pragma once

struct SceneRecord;

// After pass 0: the background colour and image outside the page (cut by the
// sheet's depth) and the page's thin border.
int draw_gl_page_background(const SceneRecord *scene, const unsigned int *textures);
// After pass 4, in the flat overlay view of pass 4.
int draw_gl_notebook_frame(const unsigned int *textures);
int draw_gl_page_border(const unsigned int *textures);
int draw_gl_background_outline(const unsigned int *textures);
// Only in pass 0; 1 when drawn.
int draw_gl_highlight_rect(double x, double y, double width, double height, const unsigned int *textures);
// The number of spiral turns down a page of the height (zoomed pixels): one
// every 16 pixels, 0 for a page shorter than that.
int get_notebook_spiral_turns(double zoomed_page_height);
