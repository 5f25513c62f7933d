// Seeded runs of loci over random constructions: a driver on a segment, ray,
// line, circle, arc, polygon, conic or another locus, often built on
// coinciding points, and a traced point made from it through midpoints,
// symmetries and crossings that exist only part of the way. Every sample of
// a locus must be where the construction puts the traced point with the
// driver at the sample's parameter, and undefined where it has none; the
// driver must be left where it was; the figure written and read back must
// give the same samples, before and after free points are dragged. 200 runs
// by default; LOCUS_STRESS_RUNS and LOCUS_STRESS_FIRST_SEED ask for others,
// LOCUS_STRESS_VERBOSE names each construction.
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/loci.h"
#include "core/geometry/point_objects.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "tests/support/stress_runs.h"
#include "tests/support/written_figure.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace {

// One locus sample copied out of the payload's list. When undefined is nonzero the traced point
// has no position at t, and samples_follow_the_construction then only checks that the construction
// gives no point there either.
struct Sample {
    double t, x, y;
    int undefined;
};

// Copies the payload's linked samples in list order. A locus with no payload gives an empty
// vector, so later comparisons see zero samples rather than failing here.
std::vector<Sample> samples_of(FigureObject *locus) {
    std::vector<Sample> out;
    const LocusPayload *payload = get_locus_data(locus);
    for (const LocusSample *s = payload ? payload->samples : nullptr; s; s = s->next)
        out.push_back({s->parameter, s->x, s->y, s->undefined});
    return out;
}

// Counts from the list's first object and gives -1 when the object is not in the list. Paired with
// object_at, it finds the same locus in a figure read back, which holds only if reading keeps the
// written order.
int position_in_list(ObjectList *list, FigureObject *object) {
    int i = 0;
    for (FigureObject *o = list->first; o; o = o->next, ++i)
        if (o == object) return i;
    return -1;
}

// Gives null when the list is shorter than i. A negative i leaves the loop at once and gives the
// first object.
FigureObject *object_at(ObjectList *list, int i) {
    FigureObject *o = list->first;
    while (o && i-- > 0) o = o->next;
    return o;
}

double parameter_of(FigureObject *driver) {
    // The payload is cast to PointOnData without a check, so this is only meaningful for drivers
    // made by create_point_on_object.
    return static_cast<PointOnData *>(get_object_payload(driver))->parameter;
}

// One seeded construction: the draws, the figure that owns every object made on list, each free
// point in the order made (the pool later drags pick from), and made, the text naming the
// construction for messages.
struct LocusRun {
    StressRandom random;
    Figure *figure;
    ObjectList *list;
    std::vector<FigureObject *> free_points;
    std::string made;

    // The figure is created here and freed in the destructor, so every object built on list goes
    // with the run.
    explicit LocusRun(uint64_t seed) : random(seed, 0x10c5), figure(create_figure()), list(figure->objects) {}
    ~LocusRun() { free_figure(&figure); }

    // Takes the draw less 1000, divided by 200: a draw of 1500 gives 2.5 and a draw of 0 gives -5.
    double coordinate() { return (random.below(2001) - 1000) / 200.0; }

    // One free point in four at the place of an earlier one: zero-length
    // segments, circles of no radius, polygons folded on themselves.
    FigureObject *free_point() {
        // The two coordinates are drawn even when an earlier point's position then overwrites
        // them, so the draws that follow do not depend on which way the choice went.
        Point2D at = {coordinate(), coordinate()};
        if (!free_points.empty() && random.below(4) == 0)
            query_point_position(free_points[random.below((int)free_points.size())], &at);
        FigureObject *point = create_free_point(list, at.x, at.y);
        free_points.push_back(point);
        return point;
    }

    // Builds a random path for a driver and appends its name to made. At depth 0 there are 13
    // choices and the last nests a locus built on a carrier of depth 1, where only 12 remain, so
    // loci nest at most one deep. A builder that fails gives null, and the caller then skips the
    // run.
    FigureObject *carrier(int depth) {
        switch (random.below(depth == 0 ? 13 : 12)) {
        case 0: made += "segment "; return create_segment(list, free_point(), free_point());
        case 1: made += "ray "; return create_ray_by_two_points(list, free_point(), free_point());
        case 2: made += "line "; return create_line_by_two_points(list, free_point(), free_point());
        case 3: made += "circle "; return create_circle_by_center_and_point(list, free_point(), free_point());
        case 4:
            made += "circle by three points ";
            return create_circle_by_three_points(list, free_point(), free_point(), free_point());
        case 5: made += "arc "; return create_arc_by_three_points(list, free_point(), free_point(), free_point());
        case 6: {
            // Three corners plus the draw, so the vertex count is never below three.
            const int n = 3 + random.below(4);
            made += "polygon of " + std::to_string(n) + " ";
            std::vector<FigureObject *> corners;
            for (int i = 0; i < n; ++i) corners.push_back(free_point());
            return create_polygon(list, corners.data(), n);
        }
        case 7: made += "ellipse "; return create_ellipse_by_foci(list, free_point(), free_point(), free_point());
        case 8: made += "hyperbola "; return create_hyperbola_by_foci(list, free_point(), free_point(), free_point());
        case 9: made += "parabola "; return create_parabola_by_focus_and_vertex(list, free_point(), free_point());
        case 10:
            made += "conic by five points ";
            return create_conic_by_five_points(list, free_point(), free_point(), free_point(), free_point(),
                                               free_point());
        case 11:
            made += "regular polygon ";
            return create_regular_polygon(list, free_point(), free_point(), 3 + random.below(5), 1);
        default: {
            made += "(locus of ";
            // Each stage of the nested locus runs only on a non-null result of the one before. The
            // finished locus becomes the carrier the outer driver moves on.
            FigureObject *inner = carrier(1);
            FigureObject *driver = inner ? create_point_on_object(list, inner) : nullptr;
            FigureObject *traced = driver ? traced_from(driver) : nullptr;
            made += ") ";
            return traced ? create_locus(list, traced, driver) : nullptr;
        }
        }
    }

    // Applies one to three random steps, each making a new point that depends on the one before. A
    // null step ends the loop and returns null. Crossings with circles and segments exist only for
    // some driver positions, which is where undefined samples come from.
    FigureObject *traced_from(FigureObject *point) {
        for (int steps = 1 + random.below(3); steps > 0 && point; --steps) {
            switch (random.below(7)) {
            // Each step makes fresh free points, which also join the pool that later drags pick
            // from.
            case 0: made += "midpoint "; point = create_midpoint(list, point, free_point()); break;
            case 1: made += "central image "; point = create_point_central_symmetry(list, point, free_point()); break;
            case 2:
                made += "mirror image ";
                point = create_point_axial_symmetry(list, point,
                                                    create_line_by_two_points(list, free_point(), free_point()));
                break;
            case 3: {
                made += "line through it across a circle ";
                FigureObject *line = create_line_by_two_points(list, point, free_point());
                FigureObject *circle = create_circle_by_center_and_point(list, free_point(), free_point());
                // The draw picks either of the two crossings. Where the line misses the circle,
                // the point is undefined at that driver position.
                point = create_intersection_point_at_index(list, line, circle, random.below(2));
                break;
            }
            case 4: {
                made += "foot on a line ";
                FigureObject *line = create_line_by_two_points(list, free_point(), free_point());
                // The perpendicular through the point meets the line exactly once, so index 0 is
                // the only crossing asked for.
                point = create_intersection_point_at_index(list, create_perpendicular_line(list, line, point), line, 0);
                break;
            }
            case 5: {
                made += "circle about it across a segment ";
                FigureObject *circle = create_circle_by_center_and_point(list, point, free_point());
                FigureObject *segment = create_segment(list, free_point(), free_point());
                point = create_intersection_point_at_index(list, circle, segment, random.below(2));
                break;
            }
            default: {
                made += "line through it across a segment ";
                FigureObject *line = create_line_by_two_points(list, point, free_point());
                FigureObject *segment = create_segment(list, free_point(), free_point());
                // A line and a finite segment meet only while the line passes between the
                // segment's ends. Outside that stretch the point is undefined.
                point = create_intersection_point_at_index(list, line, segment, 0);
                break;
            }
            }
        }
        return point;
    }
};

// The traced point with the driver put at t by hand.
int traced_at(FigureObject *driver, FigureObject *traced, double t, Point2D *out) {
    // Writing the parameter and invalidating the dependants makes the query compute the traced
    // point afresh at t.
    store_point_on_parameter(driver, t);
    invalidate_dependants(driver);
    // Counts as a point only when the query succeeds and both coordinates are finite. The driver
    // is left at t, so the caller must put it back.
    return query_point_position(traced, out) == 1 && isfinite(out->x) && isfinite(out->y);
}

// "" when every sample is where the construction puts the traced point.
std::string samples_follow_the_construction(FigureObject *locus, FigureObject *driver, FigureObject *traced) {
    // Saved so the driver can be returned to it at the end. run_locus reports any difference as
    // the driver having moved.
    const double parameter = parameter_of(driver);
    const std::vector<Sample> samples = samples_of(locus);
    const LocusSampling *sampling = get_locus_data(locus)->sampling;
    std::string failed;
    // The loop stops at the first failure because its condition requires failed to be empty.
    for (size_t i = 0; i < samples.size() && failed.empty(); ++i) {
        // A closed carrier's last sample repeats the first one's position.
        if (sampling && sampling->closed && i + 1 == samples.size()) continue;
        Point2D at;
        const int defined = traced_at(driver, traced, samples[i].t, &at);
        // The text stays empty when a sample agrees, so assigning it keeps failed empty and the
        // loop goes on. Positions must agree within 1e-9 on each coordinate.
        char text[200] = "";
        if (samples[i].undefined && defined)
            snprintf(text, sizeof text, "undefined sample %zu at %.17g has a point", i, samples[i].t);
        else if (!samples[i].undefined && !defined)
            snprintf(text, sizeof text, "sample %zu at %.17g has no point", i, samples[i].t);
        else if (defined && (fabs(at.x - samples[i].x) > 1e-9 || fabs(at.y - samples[i].y) > 1e-9))
            snprintf(text, sizeof text, "sample %zu at %.17g is (%g, %g), the point (%g, %g)", i, samples[i].t,
                     samples[i].x, samples[i].y, at.x, at.y);
        failed = text;
    }
    // Puts the driver back after all the probes, also when a probe failed, so later drags and
    // read-backs start from the original position.
    store_point_on_parameter(driver, parameter);
    invalidate_dependants(driver);
    return failed;
}

// Parameters and undefined flags must match exactly and positions within 1e-9. The message names
// only the first sample that differs.
std::string same_samples(const std::vector<Sample> &a, const std::vector<Sample> &b) {
    if (a.size() != b.size()) return std::to_string(a.size()) + " samples against " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].t != b[i].t || a[i].undefined != b[i].undefined || fabs(a[i].x - b[i].x) > 1e-9 ||
            fabs(a[i].y - b[i].y) > 1e-9)
            return "sample " + std::to_string(i) + " differs";
    return "";
}

// "" when the figure written and read back gives the locus at `index` with
// these samples.
std::string read_back_alike(Figure *figure, int index, const std::vector<Sample> &samples) {
    // Writes the whole figure to text and loads it into a new figure, which is freed on every
    // path.
    const std::string text = write_buffer(figure);
    Figure *reopened = create_figure();
    std::string failed;
    if (load_figure_text(reopened, (int)text.size(), text.data()) != 1) {
        failed = "the figure does not read back";
    } else {
        // The index is taken in the original list, so this finds the locus only if loading keeps
        // the order of objects.
        FigureObject *copy = object_at(reopened->objects, index);
        if (!copy || copy->kind != KIND_LOCUS || !is_object_defined(copy)) failed = "the locus read back is undefined";
        else failed = same_samples(samples_of(copy), samples);
        if (!failed.empty()) failed = "read back: " + failed;
    }
    free_figure(&reopened);
    return failed;
}

// The unnamed int is not used. An empty result means the seed passed, which includes constructions
// that could not be built and loci that are undefined.
std::string run_locus(uint64_t seed, int, bool verbose) {
    LocusRun run(seed);
    FigureObject *carrier = run.carrier(0);
    FigureObject *driver = carrier ? create_point_on_object(run.list, carrier) : nullptr;
    FigureObject *traced = driver ? run.traced_from(driver) : nullptr;
    FigureObject *locus = traced ? create_locus(run.list, traced, driver) : nullptr;
    const std::string name = "seed " + std::to_string(seed) + ", locus along " + run.made + ": ";
    if (verbose) fprintf(stderr, "%s\n", name.c_str());
    if (!locus) return "";
    // The parameter is read before the locus is evaluated and again after it, so evaluating the
    // locus must leave the driver where it was.
    const double parameter = parameter_of(driver);
    const int defined = is_object_defined(locus);
    if (parameter_of(driver) != parameter) return name + "the driver moved";
    if (!defined) return "";
    const std::vector<Sample> samples = samples_of(locus);

    // The read-back check runs before the probes, which move the driver and invalidate its
    // dependants.
    std::string failed = read_back_alike(run.figure, position_in_list(run.list, locus), samples);
    if (!failed.empty()) return name + failed;
    failed = samples_follow_the_construction(locus, driver, traced);
    if (!failed.empty()) return name + failed;
    // Three drags, each moving a random free point to random coordinates. A drag that leaves the
    // locus undefined is skipped, but the next drag still runs. Each check compares against the
    // samples the locus has after that drag.
    for (int drag = 0; drag < 3; ++drag) {
        FigureObject *moved = run.free_points[run.random.below((int)run.free_points.size())];
        const Point2D to = {run.coordinate(), run.coordinate()};
        change_point_position(moved, &to);
        invalidate_dependants(moved);
        if (!is_object_defined(locus)) continue;
        if (parameter_of(driver) != parameter) return name + "the driver moved after drag " + std::to_string(drag);
        failed = samples_follow_the_construction(locus, driver, traced);
        if (failed.empty()) failed = read_back_alike(run.figure, position_in_list(run.list, locus), samples_of(locus));
        if (!failed.empty()) return name + "after drag " + std::to_string(drag) + ": " + failed;
    }
    return "";
}

TEST(LocusSamplingStress, SamplesAreWhereTheConstructionPutsThePoint) {
    // Hands run_locus to the shared seed driver under the LOCUS_STRESS prefix.
    run_stress_seeds("LOCUS_STRESS", 200, 1, run_locus);
}

}  // namespace
