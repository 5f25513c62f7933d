// The virtual instruments: the ghost compass posed between a needle point
// and a pencil point, the translucent instrument models, and the geometry of
// the ruler's and the protractor's graduations and of the set square's frame.
// Invariants: (1) every pose, tick, fan and frame is computed without GL, so
// it can be read and checked, and every number it gives is finite for finite
// points; (2) the ruler's graduation is read one tick at a time over a range
// limited to the view, so a ruler of any length costs only the ticks shown;
// (3) the GL workers leave the model-view, GL_NORMALIZE and the front-face
// rule as they found them.
#pragma once

struct DrawStyle;
struct Model3D;

// Ghost-compass geometry, view pixels at zoom 1.
#define COMPASS_NEEDLE_LEG 183.631      // needle point to hinge
#define COMPASS_HEAD 12.6               // hinge to the root of the pencil leg
#define COMPASS_UPPER_SEGMENT 78.05     // root to knee
#define COMPASS_LOWER_SEGMENT 105.581   // knee to pencil point
#define COMPASS_KNEE_REACH 73.9067      // the lower segment's greatest sideways reach
#define COMPASS_KNEE_HEIGHT 75.39991549 // the knee's height at that reach
#define COMPASS_GREATEST_OPENING 379.862

enum CompassPoseKind { COMPASS_CLOSED = 0, COMPASS_STRAIGHT, COMPASS_BENT, COMPASS_WIDE };

// A pose in the vertical plane through the needle point C along d: a point
// (s, z) of it is C + s d + (0, 0, z).
struct CompassPose {
    int kind;
    double opening;        // r = |P - C|
    double direction[2];   // d, +x when the points agree
    double hinge[2];       // H (s, z)
    double root[2];        // R
    double knee[2];        // K
    int has_bar;           // the extension bar is shown
    double bar_length;     // > 0 when has_bar
};

// The pose for the needle and pencil points (x, y each). 1; 0 and a zeroed
// pose for a missing or non-finite point.
int compute_compass_pose(const double *needle, const double *pencil, CompassPose *out_pose);

// The ghost compass of the compass tool (the compass-preview slot): pass 1
// only, keys "virtual_compass_pick_center" (closed, facing +x) and
// "virtual_compass_pick_circle" (needle at the first point, pencil at the
// second); 1 when drawn.
int gl_draw_compass_hints(const char *hint_key, int double_count, const double *points, const DrawStyle *style);
int draw_gl_compass_ghost(const DrawStyle *style, const double *needle, const double *pencil);
// draw_model_mesh of one part, or of every part for -1.
int draw_model_part(int part, const double *color, double grow, const Model3D *model);

// Queues every triangle of the model, mapped by
// v -> origin + v.x x_axis + v.y y_axis + v.z z_axis, as matte translucent
// triangles in the style's fill colour; the number queued. Nothing for a missing
// argument or an axis shorter than 1e-12.
int queue_model_transparent(const Model3D *model, const double *origin, const double *x_axis,
                            const double *y_axis, const double *z_axis, const DrawStyle *style);

// --- The ruler's graduation ---

#define INSTRUMENT_FACE_RED 0.5
#define INSTRUMENT_FACE_GREEN 0.5
#define INSTRUMENT_FACE_BLUE 1.0
#define INSTRUMENT_FACE_ALPHA 0.15
#define INSTRUMENT_GRADUATION_ALPHA 0.3

// A ruler from A along A -> B (a preview's points in view pixels).
struct RulerFrame {
    double origin[2];      // A
    double direction[2];   // d = B - A, or (1, 0) when they agree
    double length;         // |d|, 1 when they agree
    double tick_count;     // the last tick's number: trunc((len / 37.8 + 0.25) x 10)
    double model_origin[3], model_x[3], model_y[3], model_z[3];   // the model's frame
};

struct InstrumentLabel {
    char text[32];         // "%d", or "<b>%d</b>" on the ruler's every fifth centimetre
    int font_size;
    double origin[2];
    double u[2], v[2];     // reading direction and its normal
};

struct InstrumentTick {
    double start[2], end[2];
    int pen_size;
    double length;
    int label_count;       // 0, 1 or 2
    InstrumentLabel labels[2];
};

// The ruler's frame for the points A and B. 1; 0 for a missing or
// non-finite point.
int compute_ruler_frame(const double *a, const double *b, RulerFrame *out_frame);
// The ticks first..last that may show in the clip rectangle (x, y, width,
// height in view pixels; none: every tick). 1 and first <= last; 0 when no
// tick can show.
int get_ruler_tick_range(const RulerFrame *frame, const double *clip, double *out_first, double *out_last);
// Tick i (0 <= i <= tick_count) with its pen and its number. 1; 0 outside.
int get_ruler_tick(const RulerFrame *frame, double i, InstrumentTick *out_tick);

// --- The protractor ---

#define PROTRACTOR_RADIUS 250.0

struct ProtractorFrame {
    double centre[2];
    double o[2], v[2];     // the graduation's 0 direction and its quarter turn
    int flipped;
    double angle;          // the measured angle in degrees; 0 without a sector
    double model_origin[3], model_x[3], model_y[3], model_z[3];
};

// The frame for a preview's doubles: the centre, the reference point (from 4
// doubles) and the measured point (from 6). A measured point on the centre
// measures no angle. 1; 0 for fewer than 2 doubles or a non-finite point.
int compute_protractor_frame(int double_count, const double *points, ProtractorFrame *out_frame);
// The sector as a triangle fan (x, y per vertex): the centre, the arc at
// every whole degree below the angle, then the angle's own point. The number
// of vertices written (at most capacity); 0 without a sector.
int get_protractor_fan(const ProtractorFrame *frame, double *out_vertices, int capacity);
// Graduation X = 0..180 with its numbers. 1; 0 outside.
int get_protractor_tick(const ProtractorFrame *frame, int degree, InstrumentTick *out_tick);

// --- The set square ---

// The set square's model frame for the first two points (4 doubles). 1; 0
// for fewer doubles or a non-finite point.
int compute_set_square_frame(int double_count, const double *points, double *out_origin, double *out_x,
                             double *out_y, double *out_z);

// The translucent style of the instrument models and sectors: all zero but
// filled and the face colour.
void get_instrument_face_style(DrawStyle *out_style);

// --- The previews' GL share (pass 0; the page view adds the numbers) ---

// The set-square preview (the set-square-preview slot): the model queued in
// the frame of the first two points; nothing outside pass 0, without a key,
// style or points, or with fewer than 4 doubles. 1 when queued.
int gl_draw_set_square_preview(const char *hint_key, int double_count, const double *points,
                               const DrawStyle *style);
// The ruler's model queued and its ticks in the clip rectangle (none: all)
// drawn in the graduation colour, depth-tested; every GL attribute restored.
// 1; 0 outside pass 0 or without a frame or its model.
int draw_gl_ruler_preview(const RulerFrame *frame, const double *clip, const unsigned int *textures);
// The protractor's sector, its model queued and its 181 ticks, not
// depth-tested; every GL attribute restored. 1; 0 outside pass 0 or without
// a frame.
int draw_gl_protractor_preview(const ProtractorFrame *frame, const unsigned int *textures);
