// Seeded random redefinitions in figures of lines, parallels, perpendiculars,
// reflections, translations, midpoints, crossings, circles, sectors,
// polygons and their edges, with points on them: a point is taken onto
// another point, onto a line or a circle, into a region (with Ctrl), or into
// empty space. Where that leaves an object standing for another one by
// construction (a parallel through a point of its line, a point's image on
// the point itself, a vertex on its defining point, an edge beside a segment
// joining its ends), the builders give the other one, and so does the
// saved figure read again. After every step the graph is sound, the document
// opens again as saved, and undo and redo give back the texts before and
// after. 60 runs of 5 redefinitions by default; REDEFINITION_FOLDS_RUNS,
// _STEPS and _FIRST_SEED ask for others.
#include "core/base/object_kinds.h"
#include "core/base/pointer_records.h"
#include "core/base/tool_ids.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/point_objects.h"
#include "core/graph/object_queries.h"
#include "core/model/figure.h"
#include "core/model/picking.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace worked_documents;

const uint64_t REDEFINITION_FOLDS_SALT = 0x666f6c64;

// What the runs did, printed under REDEFINITION_FOLDS_STATS.
std::map<std::string, int> step_counts;

// Turns a figure position into pixels and clicks there. The button-less move comes first, so the
// hover is made at the click's own pixel before the press. Press and release share one rounded
// pixel, so the click is never read as a drag.
void click_at(CoreDocument *document, Point2D at, int modifiers) {
    double px = 0, py = 0;
    figure_coord_to_pixel(document->figure, &px, 'x', at.x);
    figure_coord_to_pixel(document->figure, &py, 'y', at.y);
    document_pointer_move(document, 0, 0, (int)lround(px), (int)lround(py));
    document_pointer_press(document, 1, modifiers, (int)lround(px), (int)lround(py));
    document_pointer_release(document, 1, modifiers, (int)lround(px), (int)lround(py));
}

// A few free points, then constructions on random earlier objects of the
// kinds they need; ids of the points and of the line-like objects are kept
// to build on.
std::string random_figure(StressRandom &random) {
    // Builds the figure text from increasing ids starting at 1. An id enters the points, lines,
    // circles, vectors or regions list only once its statement is written, so every construction
    // refers to objects already defined before it.
    std::ostringstream text;
    text << "<de_figure version=\"1.0.1.228\" format=\"1.0\">";
    std::vector<int> points, lines, circles, vectors, regions;
    int id = 0;
    // Four to six free points are placed on whole coordinates near the origin. Later steps rely on
    // there being at least three distinct point ids.
    const int count = 4 + random.below(3);
    for (int i = 0; i < count; ++i) {
        text << "create_freepoint(" << ++id << "," << random.below(13) - 6 << "," << random.below(11) - 5 << ");";
        points.push_back(id);
    }
    auto any = [&random](const std::vector<int> &ids) { return ids[(size_t)random.below((int)ids.size())]; };
    // Picks two different point ids. The loop ends only because at least two points exist, which
    // the free points always give.
    auto two = [&](int *a, int *b) {
        *a = any(points);
        do *b = any(points);
        while (*b == *a);
    };
    const int constructions = 8 + random.below(6);
    for (int k = 0; k < constructions; ++k) {
        int a = 0, b = 0;
        int c = 0;
        const int kind = random.below(26);
        // Kinds 3 to 8 are skipped while no line exists. Most of them call any(lines), which would
        // index an empty list.
        if (lines.empty() && kind >= 3 && kind <= 8) continue;
        switch (kind) {
        case 0:
            two(&a, &b);
            text << "create_line2pts(" << ++id << "," << a << "," << b << ");";
            lines.push_back(id);
            break;
        case 1:
            two(&a, &b);
            text << "create_segment(" << ++id << "," << a << "," << b << ");";
            lines.push_back(id);
            break;
        case 2:
            two(&a, &b);
            text << "create_circle2pts(" << ++id << "," << a << "," << b << ");";
            circles.push_back(id);
            break;
        case 3:
            text << "create_ln_parall(" << ++id << "," << any(lines) << "," << any(points) << ");";
            lines.push_back(id);
            break;
        case 4:
            text << "create_ln_perpen(" << ++id << "," << any(lines) << "," << any(points) << ");";
            lines.push_back(id);
            break;
        case 5:
            text << "create_pt_axisym(" << ++id << "," << any(points) << "," << any(lines) << ");";
            points.push_back(id);
            break;
        case 6:
            two(&a, &b);
            text << "create_pt_mid2pts(" << ++id << "," << a << "," << b << ");";
            points.push_back(id);
            break;
        case 7:
            // The parameter is a multiple of one eighth, so the point may also sit at either
            // defining end of the line.
            text << "create_pointon(" << ++id << "," << any(lines) << ",0,0," << random.below(9) / 8.0 << ");";
            points.push_back(id);
            break;
        case 8: {
            const int first = any(lines);
            const bool circle = !circles.empty() && random.below(2);
            const int second = circle ? any(circles) : any(lines);
            // Ids are unique across the lists, so only two picks from the lines can collide. Such
            // a crossing is dropped before an id is used, and the ids stay consecutive.
            if (second == first) break;
            text << "create_pointinter(" << ++id << "," << first << "," << second << ",0,0," << random.below(2) << ");";
            points.push_back(id);
            break;
        }
        // Kind 11 has no case and, like 25, falls to the sector in the default branch.
        case 9:
            two(&a, &b);
            text << "create_pt_transl_2p(" << ++id << "," << any(points) << "," << a << "," << b << ");";
            points.push_back(id);
            break;
        case 10:
            two(&a, &b);
            text << "create_pt_ctrsym(" << ++id << "," << a << "," << b << ");";
            points.push_back(id);
            break;
        case 12:
            two(&a, &b);
            text << "create_vector2pts(" << ++id << "," << a << "," << b << ");";
            vectors.push_back(id);
            break;
        case 13:
            if (vectors.empty()) break;
            text << "create_pt_transl_v(" << ++id << "," << any(points) << "," << any(vectors) << ");";
            points.push_back(id);
            break;
        case 14: {
            two(&a, &b);
            // The third point must differ from both others. Because there are at least four
            // points, this loop always finds one.
            do c = any(points);
            while (c == a || c == b);
            const int arc = ++id;
            text << "create_arccircle(" << arc << "," << a << "," << b << "," << c << ");";
            circles.push_back(arc);
            // The arc's vertex is taken with index 0 or 1, so the arc gives the builders a point
            // to fold.
            text << "create_vertex_circle(" << ++id << "," << arc << "," << random.below(2) << ");";
            points.push_back(id);
            break;
        }
        case 15:
            text << "create_circle1pt(" << ++id << "," << any(points) << "," << 1 + random.below(4) << ");";
            circles.push_back(id);
            break;
        case 16:
            two(&a, &b);
            text << "create_ln_perpbis_2p(" << ++id << "," << a << "," << b << ");";
            lines.push_back(id);
            break;
        case 17:
            two(&a, &b);
            do c = any(points);
            while (c == a || c == b);
            text << "create_ln_anglebis(" << ++id << "," << a << "," << b << "," << c << ");";
            lines.push_back(id);
            break;
        case 18:
            two(&a, &b);
            text << "create_ray2pts(" << ++id << "," << a << "," << b << ");";
            lines.push_back(id);
            break;
        case 19:
            if (lines.empty()) break;
            text << "create_vertex_line(" << ++id << "," << any(lines) << "," << random.below(2) << ");";
            points.push_back(id);
            break;
        case 20:
            if (circles.empty()) break;
            text << "create_pointon(" << ++id << "," << any(circles) << ",0,0," << random.below(7) << ");";
            points.push_back(id);
            break;
        case 21:
            // Edges exist only once a polygon has been made by kind 22 or 23, so early runs skip
            // this case.
            if (regions.empty()) break;
            text << "create_edge_polygon(" << ++id << "," << any(regions) << "," << random.below(3) << ");";
            lines.push_back(id);
            break;
        case 22:
        case 23: {
            two(&a, &b);
            do c = any(points);
            while (c == a || c == b);
            const int polygon = ++id;
            // A plain triangle, or a regular polygon on a and b with three to five sides. Either
            // way it has at least three vertices, which the vertex index below relies on.
            if (kind == 22)
                text << "create_polygon(" << polygon << "," << a << "," << b << "," << c << ");";
            else
                text << "create_regular_polygon(" << polygon << "," << a << "," << b << "," << 3 + random.below(3)
                     << ",1);";
            regions.push_back(polygon);
            // The vertex index 0 to 2 is within range for every polygon this case builds.
            text << "create_vertex_polygon(" << ++id << "," << polygon << "," << random.below(3) << ");";
            points.push_back(id);
            break;
        }
        case 24:
            two(&a, &b);
            text << "create_cc_compass_2p(" << ++id << "," << a << "," << b << "," << any(points) << ");";
            circles.push_back(id);
            break;
        default: {
            // A sector needs an earlier circle. When there is none, the kind is dropped without
            // using an id.
            if (circles.empty()) break;
            two(&a, &b);
            const int sector = ++id;
            text << "create_circlesector_cc2pts(" << sector << "," << any(circles) << "," << a << "," << b << ");";
            text << "create_vertex_circlesector(" << ++id << "," << sector << "," << random.below(3) << ");";
            points.push_back(id);
            break;
        }
        }
    }
    // Something built on the points, so that folds can meet it.
    for (int k = 0; k < 3; ++k) {
        int a = 0, b = 0;
        two(&a, &b);
        text << "create_segment(" << ++id << "," << a << "," << b << ");";
    }
    text << "</de_figure>";
    return text.str();
}

// Where a click lands: on a point, on a line or circle, or in empty space.
Point2D random_place(StressRandom &random, Figure *figure, bool point_only) {
    // Points are the defined objects with a readable position. Carriers are the other defined
    // lines and circles. Undefined objects are never targets.
    std::vector<FigureObject *> points, carriers;
    for (FigureObject *o = figure->objects->first; o; o = o->next) {
        if (!is_object_defined(o)) continue;
        Point2D at;
        if (read_point_position(o, &at)) points.push_back(o);
        else if (is_line_object(o) || is_circle_object(o)) carriers.push_back(o);
    }
    // With point_only the choice is 0, a point. Otherwise a point is chosen half the time, a
    // carrier a quarter, and empty space a quarter.
    const int choice = point_only ? 0 : random.below(4);
    // A point is also taken when a carrier was asked for but none exists, provided any point
    // exists.
    if ((choice <= 1 || carriers.empty()) && !points.empty()) {
        Point2D at = {0, 0};
        read_point_position(points[(size_t)random.below((int)points.size())], &at);
        return at;
    }
    if (choice == 2 && !carriers.empty()) {
        FigureObject *carrier = carriers[(size_t)random.below((int)carriers.size())];
        // The fraction t runs from 0.2 to 0.8 in tenths, keeping the place off a line's defining
        // points. For example, t = 0.5 gives their midpoint.
        const double t = 0.2 + random.below(7) / 10.0;
        Point2D p, q;
        LineType type;
        CircleGeometry circle;
        if (read_line_points(carrier, &p, &q, &type) == 1) return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
        // On a full circle, t is read as a turn fraction, since 6.283 times t approximates the
        // angle in radians. Arcs and unreadable carriers fall through to empty space.
        if (read_circle_geometry(carrier, &circle) == 1 && !circle.is_arc)
            return {circle.centre.x + circle.radius * cos(6.283 * t), circle.centre.y + circle.radius * sin(6.283 * t)};
    }
    // Empty space lies on half-integer coordinates, such as -6.5 or 0.5, off the whole-number grid
    // where free points were made.
    return {(double)random.below(13) - 6.5, (double)random.below(11) - 5.5};
}

std::string run_seed(uint64_t seed, int steps, bool verbose) {
    // The seed and the salt are given together, so every draw of a run comes from this one
    // generator and repeats for the same seed.
    StressRandom random(seed, REDEFINITION_FOLDS_SALT);
    const std::string figure = random_figure(random);
    if (verbose) fprintf(stderr, "seed %llu: %s\n", (unsigned long long)seed, figure.c_str());
    // A figure that fails to read counts as the run's fault before any step.
    CoreDocument *document = flat_document_of(figure.c_str());
    if (!document) return "seed " + std::to_string(seed) + ": the figure does not read";
    std::string fault;
    ++step_counts[document->figure->objects->count > 0 ? "figures read" : "figures refused"];
    for (int k = 0; k < steps && fault.empty(); ++k) {
        std::string before, after;
        saved_document(document, &before);
        // The first click always lands on a point, the one to redefine. The second lands on a
        // point, a line or circle, or empty space.
        const Point2D from = random_place(random, document->figure, true);
        const Point2D onto = random_place(random, document->figure, false);
        set_current_tool(document, TOOL_REDEFINITION, -1, nullptr);
        // Now and then with Ctrl: into a disc or a polygon.
        const int modifiers = random.below(5) == 0 ? POINTER_MODIFIER_CTRL : 0;
        click_at(document, from, modifiers);
        click_at(document, onto, modifiers);
        // Switching back to the pointer tool ends the redefinition tool's selection before the
        // checks read the document.
        set_current_tool(document, TOOL_POINTER, -1, nullptr);
        fault = graph_fault(document->figure->objects);
        // The reopen check runs only when the graph is sound, so the first fault found is the one
        // reported.
        if (fault.empty() && !reopens_alike(document)) fault = "the document does not open again alike";
        // A step counts as changed only when the save succeeds and its text differs. Undo and redo
        // are checked just for changed steps, because an unchanged one is expected to leave no
        // step.
        const bool changed = saved_document(document, &after) && after != before;
        ++step_counts[changed ? "steps that changed the figure" : "steps that changed nothing"];
        if (fault.empty() && changed) fault = undo_redo_fault(document, before, after);
        if (!fault.empty() && verbose) fprintf(stderr, "before:\n%s\n", before.c_str());
        // The step index and both places are added to the fault, so the failing step can be found
        // again from the seed.
        if (!fault.empty()) {
            std::ostringstream where;
            where << " at step " << k << ", " << from.x << "," << from.y << " onto " << onto.x << "," << onto.y;
            fault += where.str();
        }
    }
    // The document is freed after the loop whether or not a fault stopped it early.
    free_document(document);
    return fault.empty() ? "" : "seed " + std::to_string(seed) + ": " + fault;
}

}  // namespace

TEST(RedefinitionFoldsStress, EveryStepOpensAgainAsSavedAndUndoesAndRedoes) {
    EnglishApplication english;
    // By default this runs 60 seeds of 5 steps each. Passing step_counts lets the shared runner
    // print the tallies.
    run_stress_seeds("REDEFINITION_FOLDS", 60, 5, run_seed, &step_counts);
}
