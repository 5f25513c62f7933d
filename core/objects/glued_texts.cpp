// Glue points and placement of glued texts (see glued_texts.h).
#include "core/objects/glued_texts.h"

#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/plane_outline.h"
#include "core/geometry/point_objects.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/containers.h"
#include "core/objects/number_objects.h"
#include "core/objects/sliders.h"
#include "core/objects/text_payloads.h"
#include "core/objects/widget_boxes.h"

#include <math.h>

// Offset limits (near, far) of a label dragged away from its glue point.
static const double MEASURE_LABEL_NEAR = 0.1;
static const double MEASURE_LABEL_FAR = 1.0;
static const double LABEL_NEAR = 1.0;
static const double LABEL_FAR = 2.0;

// What the carrier gives: a glue point, nothing (undefined), or no place of
// its own (numbers, expressions, solids, groups: the label stays where it is).
enum { GLUE_UNDEFINED = 0, GLUE_FOUND = 1, GLUE_NO_PLACE = 2 };

static FigureObject *parent_at(const FigureObject *object, int index) {
    if (!object->parents || index < 0 || index >= object->parent_count) return nullptr;
    return object->parents[index];
}

// Set while a placement read from a file is found again: a point that
// stands nowhere now then counts where it last stood (the file holds it), so
// that a label saved beside it keeps its place for when the point comes back.
static int use_last_positions = 0;

static int glue_point_position(FigureObject *point, Point2D *out) {
    if (query_point_position(point, out)) return 1;
    const Point2D *last = use_last_positions && is_point_object(point) ? get_point_coords(point) : nullptr;
    if (!last || !isfinite(last->x) || !isfinite(last->y)) return 0;
    *out = *last;
    return 1;
}

// A line, ray or segment through two points, from where its points last
// stood; 0 for the other carriers.
static int last_line_points(FigureObject *carrier, Point2D *p, Point2D *q, LineType *type) {
    if (!use_last_positions || carrier->parent_count != 2 || !carrier->parents) return 0;
    if (carrier->kind != KIND_LINE_BY_TWO_POINTS && carrier->kind != KIND_LINE_RAY_BY_TWO_POINTS &&
        carrier->kind != KIND_LINE_SEGMENT_BY_TWO_POINTS)
        return 0;
    return read_line_points(carrier, nullptr, nullptr, type) && glue_point_position(carrier->parents[0], p) &&
           glue_point_position(carrier->parents[1], q);
}

static int is_angle_label(const FigureObject *text) {
    FigureObject *measure = parent_at(text, 3);
    return measure && get_object_build_code(measure) == BUILD_NUMBER_BUILT_ANGLE_BY_THREE_POINTS;
}

static int is_distance_label(const FigureObject *text) {
    FigureObject *measure = parent_at(text, 2);
    return measure && get_object_build_code(measure) == BUILD_NUMBER_BUILT_DISTANCE;
}

static Point2D lerp(const Point2D &a, const Point2D &b, double t) {
    return Point2D{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

static Point2D on_circle(const Point2D &centre, double radius, double angle) {
    return Point2D{centre.x + radius * cos(angle), centre.y + radius * sin(angle)};
}

// A straight carrier P→Q of a type: the point at t, or the projection of the
// target. A carrier without one keeps t: a degenerate one, and one so long
// that the square of its length overflows, whose projection is not a number
// (the glue is then the point at t, where the evaluation finds it again).
static int glue_on_straight(const Point2D &p, const Point2D &q, LineType type, const Point2D *target,
                            Point2D *out_glue, double *t) {
    if (target) {
        double s = 0;
        Point2D foot;
        if (project_point_on_line(&p, &q, type, target, &s, &foot, nullptr) == 1 && isfinite(s) &&
            isfinite(foot.x) && isfinite(foot.y)) {
            *t = s;
            *out_glue = foot;
        } else {
            Point2D at = lerp(p, q, *t);
            if (!isfinite(at.x) || !isfinite(at.y)) {
                *t = 0;
                at = p;
            }
            *out_glue = at;
        }
        return GLUE_FOUND;
    }
    *out_glue = lerp(p, q, *t);
    return GLUE_FOUND;
}

// A circle or an arc (start, signed sweep, ends): t is the polar angle on a
// full circle and the fraction of the sweep on an arc, its ends exact.
static int glue_on_round(const Point2D &centre, double radius, int is_arc, double start, double sweep,
                         const Point2D &first_end, const Point2D &second_end, const Point2D *target,
                         Point2D *out_glue, double *t) {
    if (target) {
        double angle = 0;
        if (radius <= 0 || project_point_on_circle(target, nullptr, radius, &centre, nullptr, &angle) != 1) {
            *out_glue = centre;
            return GLUE_FOUND;
        }
        if (is_arc) {
            if (project_point_on_arc(target, nullptr, start, sweep, &first_end, nullptr, &angle, &second_end) != 1)
                return GLUE_UNDEFINED;
        }
        *t = angle;
    }
    if (!is_arc) *out_glue = on_circle(centre, radius, *t);
    else if (*t == 0) *out_glue = first_end;
    else if (*t == 1) *out_glue = second_end;
    else *out_glue = on_circle(centre, radius, start + *t * sweep);
    return GLUE_FOUND;
}

// A closed outline: t is the outline parameter (edge index and fraction).
static int glue_on_outline(const Point2D *v, int n, const Point2D *target, Point2D *out_glue, double *t) {
    if (n < 3) return GLUE_UNDEFINED;
    if (target) {
        double u = 0;
        if (project_point_on_polygon_outline(v, n, target, out_glue, &u, nullptr) != 1) return GLUE_UNDEFINED;
        *t = u;
        return GLUE_FOUND;
    }
    return point_at_outline_parameter(*t, out_glue, v, n) == 1 ? GLUE_FOUND : GLUE_UNDEFINED;
}

// How much nearer the frame than the thumb band a slider's value label may be
// dropped and still follow the thumb.
static const double THUMB_BAND_SLACK = 0.07;

// The box of a container or a question as its layout left it.
static int read_carrier_box(FigureObject *carrier, Point2D corners[4]) {
    if (is_container_object(carrier)) return read_container_box(carrier, corners);
    const McqData *question = get_mcq_data(carrier);
    // A question has no box before its first layout.
    if (!question || !(question->width > 0) || !(question->height > 0)) return 0;
    for (int i = 0; i < 4; ++i) corners[i] = question->box[i];
    return 1;
}

// The text shows the value of the slider it is glued to: its second and last
// parent is the slider's value number.
static int shows_slider_value(const FigureObject *text) {
    FigureObject *slider = parent_at(text, 0), *value = parent_at(text, 1);
    return text->parent_count == 2 && value && get_object_build_code(value) == BUILD_NUMBER_BUILT_SLIDER_VALUE &&
           parent_at(value, 0) == slider;
}

// The glue point on a slider: along its frame, or along the thumb band for a
// label that follows the thumb. With a target, a value label follows the
// thumb when the target is hardly farther from the band than from the frame.
static int glue_on_slider(FigureObject *text, FigureObject *slider, const Point2D *target, Point2D *out_glue,
                          double *t, int *thumb) {
    Point2D frame[4], band[4];
    if (!read_slider_box(slider, frame)) return GLUE_UNDEFINED;
    if (target) {
        double to_frame = 0, to_band = 0;
        *thumb = shows_slider_value(text) && read_slider_thumb_band(slider, band) &&
                 compute_box_distance(frame, target, &to_frame) && compute_box_distance(band, target, &to_band) &&
                 to_band <= to_frame + THUMB_BAND_SLACK;
    }
    if (*thumb && !read_slider_thumb_band(slider, band)) return GLUE_UNDEFINED;
    return glue_on_outline(*thumb ? band : frame, 4, target, out_glue, t);
}

int distance_label_segment(FigureObject *first, FigureObject *second, Point2D *out_start,
                           Point2D *out_end) {
    if (out_start) *out_start = Point2D{0, 0};
    if (out_end) *out_end = Point2D{0, 0};
    if (!out_start || !out_end || !first || !second) return 0;
    if (!is_point_object(first)) {
        FigureObject *swap = first;
        first = second;
        second = swap;
    }
    Point2D start, end;
    if (!glue_point_position(first, &start)) return 0;
    if (is_point_object(second)) {
        if (!glue_point_position(second, &end)) return 0;
    } else if (!is_object_defined(second)) {
        return 0;
    } else if (is_line_object(second)) {
        Point2D p, q;
        LineType type = LINE_TYPE_LINE;
        double t = 0;
        if (!read_line_points(second, &p, &q, &type) ||
            project_point_on_line(&p, &q, type, &start, &t, &end, nullptr) != 1)
            return 0;
    } else if (is_circle_object(second)) {
        CircleGeometry circle;
        if (!read_circle_geometry(second, &circle)) return 0;
        double angle = 0;
        int found = project_point_on_circle(&start, nullptr, circle.radius, &circle.centre, &end, &angle);
        if (found == 0) end = Point2D{start.x + circle.radius, start.y};
        else if (found < 0) end = circle.centre;
    } else {
        return 0;
    }
    *out_start = start;
    *out_end = end;
    return 1;
}

// The glue point of the text: at its parameter on the carrier, or, with a
// target, the projection of the target (t and the thumb flag updated).
static int find_glue_point(FigureObject *text, const Point2D *target, Point2D *out_glue, double *t, int *thumb) {
    *out_glue = Point2D{0, 0};
    FigureObject *carrier = parent_at(text, 0);
    if (!carrier) return GLUE_UNDEFINED;
    if (text->parent_count >= 4 && is_angle_label(text)) {
        Point2D a, b, c, direction;
        if (!glue_point_position(carrier, &a) || !glue_point_position(parent_at(text, 1), &b) ||
            !glue_point_position(parent_at(text, 2), &c) ||
            compute_angle_bisector_direction(&a, &c, &b, &direction) != 1)
            return GLUE_UNDEFINED;
        // The label slides along the bisector, t its distance from the vertex.
        if (target) *t = fmax(0.0, (target->x - b.x) * direction.x + (target->y - b.y) * direction.y);
        *out_glue = Point2D{b.x + *t * direction.x, b.y + *t * direction.y};
        return GLUE_FOUND;
    }
    if (text->parent_count > 2 && is_distance_label(text)) {
        Point2D start, end;
        if (!distance_label_segment(carrier, parent_at(text, 1), &start, &end)) return GLUE_UNDEFINED;
        return glue_on_straight(start, end, LINE_TYPE_SEGMENT, target, out_glue, t);
    }
    Point2D p, q;
    LineType type = LINE_TYPE_LINE;
    if (!is_object_defined(carrier)) {
        if (is_point_object(carrier)) return glue_point_position(carrier, out_glue) ? GLUE_FOUND : GLUE_UNDEFINED;
        if (last_line_points(carrier, &p, &q, &type)) return glue_on_straight(p, q, type, target, out_glue, t);
        return GLUE_UNDEFINED;
    }
    if (is_point_object(carrier)) return query_point_position(carrier, out_glue) ? GLUE_FOUND : GLUE_UNDEFINED;
    if (read_line_points(carrier, &p, &q, &type)) return glue_on_straight(p, q, type, target, out_glue, t);
    if (const AngleMarkData *mark = get_anglemark_data(static_cast<const FigureObject *>(carrier))) {
        const ArcData &arc = mark->arc;
        return glue_on_round(arc.circle.centre, arc.circle.radius, 1, arc.circle.phase, arc.sweep, arc.first_end,
                             arc.second_end, target, out_glue, t);
    }
    if (const CircleSectorData *sector = get_circlesector_data(static_cast<const FigureObject *>(carrier))) {
        const ArcData &arc = sector->arc;
        return glue_on_round(arc.circle.centre, arc.circle.radius, 1, arc.circle.phase, arc.sweep, arc.first_end,
                             arc.second_end, target, out_glue, t);
    }
    CircleGeometry circle;
    if (read_circle_geometry(carrier, &circle))
        return glue_on_round(circle.centre, circle.radius, circle.is_arc, circle.start, circle.sweep,
                             circle.first_end, circle.second_end, target, out_glue, t);
    const Point2D *vertices = nullptr;
    int count = 0;
    if (read_polygon_outline(carrier, &vertices, &count, nullptr))
        return glue_on_outline(vertices, count, target, out_glue, t);
    int curve = -1;
    if (target) {
        double s = *t;
        curve = project_on_conic_object(carrier, target, &s);
        if (curve < 0) curve = project_on_locus_object(carrier, target, &s);
        if (curve == 1) *t = s;
    }
    if (curve != 0) {
        int found = read_conic_point_at(carrier, *t, out_glue, nullptr);
        if (found < 0) found = read_locus_point_at(carrier, *t, out_glue, nullptr);
        if (found >= 0) return found == 1 ? GLUE_FOUND : GLUE_UNDEFINED;
    } else {
        return GLUE_UNDEFINED;
    }
    if (is_slider_object(carrier)) return glue_on_slider(text, carrier, target, out_glue, t, thumb);
    Point2D corners[4];
    if (is_container_object(carrier) || is_mcq_object(carrier))
        return read_carrier_box(carrier, corners) ? glue_on_outline(corners, 4, target, out_glue, t)
                                                  : GLUE_UNDEFINED;
    if (get_number_data(carrier) || is_number_object(carrier) || is_expression_object(carrier) ||
        is_solid_object(carrier) || is_group_object(carrier))
        return GLUE_NO_PLACE;
    return GLUE_UNDEFINED;
}

int evaluate_text_glue(FigureObject *object) {
    GluedTextData *glued = get_glued_text_data(object);
    if (!glued) return 0;
    Point2D glue;
    double t = glued->parameter;
    int thumb = glued->thumb;
    if (find_glue_point(object, nullptr, &glue, &t, &thumb) == GLUE_UNDEFINED) return 0;
    Point2D &position = glued->text.position;
    if (glued->detached) glued->offset = Point2D{position.x - glue.x, position.y - glue.y};
    position = Point2D{glue.x + glued->offset.x, glue.y + glued->offset.y};
    return 1;
}

int place_glued_text(FigureObject *object, const Point2D *position) {
    GluedTextData *glued = get_glued_text_data(object);
    if (!glued || !position || !isfinite(position->x) || !isfinite(position->y)) return 0;
    const Point2D p = *position;
    Point2D glue;
    double t = glued->parameter;
    int thumb = glued->thumb;
    int found = find_glue_point(object, &p, &glue, &t, &thumb);
    if (found == GLUE_UNDEFINED) {
        if (!glued->detached) return 0;
        glued->text.position = p;
        return 1;
    }
    if (found == GLUE_NO_PLACE) {
        glued->parameter = 0;
        glued->offset = p;
        glued->text.position = p;
        return 1;
    }
    Point2D d = {p.x - glue.x, p.y - glue.y};
    int detached = glued->detached;
    if (!glued->free_move) {
        int measure = is_angle_label(object) || is_distance_label(object);
        double near_limit = measure ? MEASURE_LABEL_NEAR : LABEL_NEAR;
        double far_limit = measure ? MEASURE_LABEL_FAR : LABEL_FAR;
        double length = hypot(d.x, d.y);
        detached = 0;
        if (length > far_limit && glued->can_detach) {
            detached = 1;
            d = Point2D{0, 0};
        } else if (length > near_limit) {
            d = Point2D{d.x * near_limit / length, d.y * near_limit / length};
        }
    }
    glued->parameter = t;
    glued->thumb = thumb;
    glued->detached = detached;
    glued->offset = d;
    glued->text.position = detached ? p : Point2D{glue.x + d.x, glue.y + d.y};
    return 1;
}

int restore_glued_text_placement(FigureObject *object) {
    GluedTextData *glued = get_glued_text_data(object);
    if (!glued) return 0;
    if (glued->detached) return 1;
    // The glue point is found from the carriers' current values.
    for (int i = 0; i < object->parent_count; ++i)
        if (object->parents[i]) evaluate_object(object->parents[i]);
    const Point2D position = glued->text.position;
    const int free_move = glued->free_move;
    glued->free_move = 1;
    use_last_positions = 1;
    const int placed = place_glued_text(object, &position);
    use_last_positions = 0;
    glued->free_move = free_move;
    return placed;
}

int store_glued_text_mode(FigureObject *object, int after) {
    GluedTextData *glued = get_glued_text_data(object);
    if (!glued || !glued->can_detach) return 0;
    if (!after) {
        glued->free_move = 1;
        return 1;
    }
    if (glued->free_move) glued->detached = 1;
    glued->free_move = 0;
    return 1;
}

int read_glued_text_offset(FigureObject *object, Point2D *out_point) {
    if (out_point) *out_point = Point2D{0, 0};
    const GluedTextData *glued = get_glued_text_data(object);
    if (!glued || !out_point || glued->detached) return 0;
    *out_point = Point2D{glued->text.position.x - glued->offset.x, glued->text.position.y - glued->offset.y};
    return 1;
}

int has_glued_text_offset(const FigureObject *object) {
    const GluedTextData *glued = get_glued_text_data(const_cast<FigureObject *>(object));
    return glued && !glued->detached ? 1 : 0;
}
