// Seeded runs that build random constructions through the public builders
// (points, lines, circles, polygons with their edges and vertices,
// crossings, images, measures, loci, macros, traces, labels), move free
// points, change free numbers and radii, group objects, evaluate part of the
// figure, merge one point into another and delete objects at random. After
// each step the graph is whole, no evaluated object waits on an unevaluated
// parent it needed, no two objects stand for the same construction, a
// builder asked again for what it made gives the same object, and every
// value the figure holds equals what evaluating the whole figure from
// scratch gives.
// EVAL_STRESS_RUNS, EVAL_STRESS_STEPS and EVAL_STRESS_FIRST_SEED ask for
// other runs (a first seed below 42200000 counts from there);
// EVAL_STRESS_VERBOSE prints the steps of a failing run.
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/groups.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Adapts release_deleted_object to the callback form that deletion and merging take, casting the
// context back to the Figure.
int release_handler(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

// What an object shows: defined or not, then its values by family.
std::vector<double> object_values(FigureObject *o) {
    // The defined flag comes first. An undefined object is compared on that flag alone.
    std::vector<double> v;
    v.push_back(o->defined);
    if (!o->defined) return v;
    Point2D p = {0, 0}, q = {0, 0};
    double r = 0;
    // Each query returns 1 only for the families it applies to. A tag from 1 to 6 comes before
    // each family's values, so equal numbers from different families never match.
    if (query_point_position(o, &p) == 1) v.insert(v.end(), {1, p.x, p.y});
    if (query_line_points(o, &p, &q) == 1) v.insert(v.end(), {2, p.x, p.y, q.x, q.y});
    if (query_circle_center_radius(o, &p, &r) == 1) v.insert(v.end(), {3, p.x, p.y, r});
    // An indeterminate number keeps whatever value it last had.
    NumberValue number;
    if (query_number_record(o, &number) == 1)
        v.insert(v.end(), {4, (double)number.state, number.state == NUMBER_DEFINED ? number.value : 0});
    const Point2D *vertices = nullptr;
    int count = 0;
    // The vertex array belongs to the object and is copied out at once.
    if (query_polygon_vertices(o, &vertices, &count) == 1) {
        v.push_back(5);
        for (int i = 0; i < count; ++i) v.insert(v.end(), {vertices[i].x, vertices[i].y});
    }
    if (query_vector_points(o, &p, &q) == 1) v.insert(v.end(), {6, p.x, p.y, q.x, q.y});
    return v;
}

// The tolerance is relative: 1e-7 times (1 + |a|), so at a = 1000 it allows about 1e-4. Two NaNs
// count as equal. Any other NaN fails, because the comparison against it is false.
bool close_values(const std::vector<double> &a, const std::vector<double> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (isnan(a[i]) && isnan(b[i])) continue;
        if (!(fabs(a[i] - b[i]) <= 1e-7 * (1 + fabs(a[i])))) return false;
    }
    return true;
}

std::string describe(const std::vector<double> &v) {
    std::ostringstream out;
    for (double d : v) out << d << " ";
    return out.str();
}

// One seeded run holds the figure, its object list, and made: the objects the run draws its
// arguments from.
struct EvaluationRun {
    std::mt19937_64 rng;
    Figure *figure;
    ObjectList *list;
    std::vector<FigureObject *> made;

    // Members start in the order they are declared, so figure exists before list reads
    // figure->objects. Each run starts with four free points.
    explicit EvaluationRun(uint64_t seed) : rng(seed), figure(create_figure()), list(figure->objects) {
        for (int i = 0; i < 4; ++i) Add(create_free_point(list, Coordinate(), Coordinate()));
    }
    ~EvaluationRun() { free_figure(&figure); }

    // rng() % 200 gives 0 to 199, which puts coordinates on a 0.05 grid from -5 to 4.95.
    double Coordinate() { return (double)(int)(rng() % 200) * 0.05 - 5; }
    // Below(0) returns 0 instead of taking a remainder by zero.
    int Below(int n) { return n > 0 ? (int)(rng() % (uint64_t)n) : 0; }

    // Builders may return null or an object made before. Add skips null and records each object
    // once, after setting up its runtime state.
    void Add(FigureObject *o) {
        if (!o) return;
        init_object_runtime(o, figure);
        if (std::find(made.begin(), made.end(), o) == made.end()) made.push_back(o);
    }
    // A deletion can take dependants with it. This drops every pointer no longer in the list, so
    // Any never hands out a deleted object.
    void Forget() {
        std::set<FigureObject *> live;
        for (FigureObject *o = list->first; o; o = o->next) live.insert(o);
        made.erase(std::remove_if(made.begin(), made.end(), [&](FigureObject *o) { return !live.count(o); }),
                   made.end());
    }
    // Picks uniformly among the recorded objects that pass accept, or returns null when none do;
    // each builder call below checks for that null.
    FigureObject *Any(bool (*accept)(FigureObject *)) {
        std::vector<FigureObject *> fit;
        for (FigureObject *o : made)
            if (accept(o)) fit.push_back(o);
        return fit.empty() ? nullptr : fit[Below((int)fit.size())];
    }
    static bool Point(FigureObject *o) { return is_point_object(o); }
    static bool FreePoint(FigureObject *o) {
        return o->kind == KIND_POINT_FREE || o->kind == KIND_POINT_ON || o->kind == KIND_POINT_IN;
    }
    // Vectors count as line objects but are left out of Line.
    static bool Line(FigureObject *o) { return is_line_object(o) && !is_vector_object(o); }
    static bool Segment(FigureObject *o) { return is_segment_object(o); }
    // Arcs are left out of Circle but kept in Curve.
    static bool Circle(FigureObject *o) { return is_circle_object(o) && !is_arc_object(o); }
    static bool Curve(FigureObject *o) { return Line(o) || is_circle_object(o); }
    static bool Polygon(FigureObject *o) { return is_polygon_object(o); }
    static bool Number(FigureObject *o) { return is_number_object(o); }
    static bool FreeNumber(FigureObject *o) { return o->kind == KIND_NUMBER_FREE; }
    static bool Vector(FigureObject *o) { return is_vector_object(o); }
    static bool Group(FigureObject *o) { return o->kind == KIND_GROUP; }
    static bool Anything(FigureObject *) { return true; }

    // Builds one object; a builder that finds what it would build returns it,
    // so building again with the same arguments gives the same object,
    // except for the objects each call makes anew.
    void Build(std::ostream &what) {
        // All arguments are drawn before make() runs and stay fixed, so a second make() asks the
        // same builder with the same arguments.
        FigureObject *a = Any(Point), *b = Any(Point), *c = Any(Point);
        FigureObject *l = Any(Line), *k = Any(Curve), *k2 = Any(Curve), *n = Any(Number), *n2 = Any(Number);
        FigureObject *g = Any(Polygon), *s = Any(Segment), *u = Any(Vector), *u2 = Any(Vector), *r = Any(Circle);
        // The index, 0 to 2, serves as a polygon part index, an intersection index (modulo 2), a
        // regular polygon's side count (3 plus the index) and a string choice.
        const int index = Below(3);
        const double x = Coordinate(), y = Coordinate();
        // The three-point builders need three different points.
        const bool distinct = a && b && c && a != b && b != c && a != c;
        // The 48 choices match the cases 0 to 47 in make().
        const int choice = Below(48);
        // A locus of a point built on a point that runs on a curve.
        FigureObject *driver = Any([](FigureObject *o) { return o->kind == KIND_POINT_ON; });
        FigureObject *traced = nullptr;
        for (FigureObject *d : made)
            if (d != driver && is_point_object(d) && driver && is_descendant_of(d, driver)) traced = d;
        // Cases whose builders make a new object on each call set anew, which skips the reuse
        // check.
        bool anew = false;
        auto make = [&]() -> FigureObject * {
            switch (choice) {
            case 0: anew = true; return create_free_point(list, x, y);
            case 1: return a && b && a != b ? create_segment(list, a, b) : nullptr;
            case 2: return a && b && a != b ? create_line_by_two_points(list, a, b) : nullptr;
            case 3: return a && b && a != b ? create_ray_by_two_points(list, a, b) : nullptr;
            case 4: return a && b && a != b ? create_circle_by_center_and_point(list, a, b) : nullptr;
            case 5: return a && b && a != b ? create_midpoint(list, a, b) : nullptr;
            case 6: anew = true; return k ? create_point_on_object(list, k) : nullptr;
            case 7: return k && k2 && k != k2 ? create_intersection_point_at_index(list, k, k2, index % 2) : nullptr;
            case 8: return l && a ? create_perpendicular_line(list, l, a) : nullptr;
            case 9: return l && a ? create_parallel_line(list, l, a) : nullptr;
            case 10: {
                FigureObject *corners[3] = {a, b, c};
                return distinct ? create_polygon(list, corners, 3) : nullptr;
            }
            case 11: return g ? create_polygon_edge(list, g, index) : nullptr;
            case 12: return g ? create_polygon_vertex(list, g, index) : nullptr;
            // A regular polygon from a and b with 3, 4 or 5 sides.
            case 13: return a && b && a != b ? create_regular_polygon(list, a, b, 3 + index, 1) : nullptr;
            case 14: return a && b && a != b ? create_distance_number(list, a, b) : nullptr;
            case 15: return s ? create_length_number(list, s) : nullptr;
            case 16: anew = true; return create_free_number(list, x / 2);
            case 17: return n && a ? create_compass_circle_by_number(list, n, a) : nullptr;
            case 18: return a && b ? create_point_central_symmetry(list, a, b) : nullptr;
            case 19: return l && a ? create_point_axial_symmetry(list, a, l) : nullptr;
            case 20: return a && b && a != b ? create_vector_by_two_points(list, a, b) : nullptr;
            case 21: return u && a ? create_point_vector_translation(list, a, u) : nullptr;
            case 22: return n && a && b ? create_point_rotation(list, a, b, n) : nullptr;
            case 23: return n && a && b ? create_point_dilation(list, a, b, n) : nullptr;
            case 24: return distinct ? create_circle_by_three_points(list, a, b, c) : nullptr;
            case 25: anew = true; return a ? create_circle_by_center_and_radius(list, a) : nullptr;
            case 26: return g ? create_area_number(list, g) : nullptr;
            case 27: return r && a ? create_circle_central_symmetry(list, r, a) : nullptr;
            case 28: return g && a ? create_polygon_central_symmetry(list, g, a) : nullptr;
            case 29: return a ? create_x_coordinate_number(list, a) : nullptr;
            case 30: return n && n2 ? create_point_from_numbers(list, n, n2) : nullptr;
            case 31: anew = true; return g ? create_point_in_region(list, g) : nullptr;
            case 32: return distinct ? create_angle_bisector(list, a, b, c) : nullptr;
            case 33: return l && n && a ? create_line_rotation(list, l, a, n) : nullptr;
            case 34: return distinct ? create_arc_by_three_points(list, a, b, c) : nullptr;
            case 35: return distinct ? create_ellipse_by_foci(list, a, b, c) : nullptr;
            case 36: return distinct ? create_three_point_angle_number(list, a, b, c) : nullptr;
            case 37: return n && n2 ? create_condition_number(list, n, n2, index ? "lt" : "eq") : nullptr;
            case 38: return s && a ? create_compass_circle_by_segment(list, s, a) : nullptr;
            case 39: return r && a && b && a != b ? create_circle_sector_by_two_points(list, r, a, b) : nullptr;
            case 40: return traced ? create_locus(list, traced, driver) : nullptr;
            case 41: anew = true; return a ? create_trace(list, a, nullptr) : nullptr;
            // The first time, this makes an expression. Later calls evaluate an existing one on
            // two numbers.
            case 42: {
                FigureObject *e = Any([](FigureObject *o) { return o->kind == KIND_EXPRESSION; });
                if (!e) {
                    anew = true;
                    return create_expression(list, index ? "x-y" : "x*y+1");
                }
                FigureObject *numbers[2] = {n, n2};
                return n && n2 ? create_expression_result_number(list, e, numbers, 2) : nullptr;
            }
            case 43: anew = true; return n ? create_glued_text(list, &n, 1) : nullptr;
            case 44: return a && b && a != b ? create_perpendicular_bisector(list, a, b) : nullptr;
            case 45: {
                FigureObject *m = Any([](FigureObject *o) { return o->kind == KIND_MACRO; });
                if (!m) {
                    // The first time, this builds a midpoint as the macro's result. It is added
                    // before the macro is made, so it is recorded even if the macro is refused.
                    FigureObject *result = a && b && a != b ? create_midpoint(list, a, b) : nullptr;
                    if (!result) return nullptr;
                    FigureObject *initials[2] = {a, b};
                    Add(result);
                    return create_macro(list, initials, 2, &result, 1);
                }
                FigureObject *inputs[3] = {m, b, c};
                // Once a macro exists, this makes an instance of it with b and c as inputs.
                return b && c && b != c ? create_macro_instance(list, 3, inputs, 0) : nullptr;
            }
            case 46: return n ? create_boolean_not_number(list, n) : nullptr;
            case 47: return u && u2 && a ? create_vector_sum(list, a, u, u2) : nullptr;
            }
            return nullptr;
        };
        FigureObject *o = make();
        what << "build " << choice;
        what << (o ? " made kind " + std::to_string(o->kind) : std::string(" nothing"));
        Add(o);
        // Choice 45 is left out because a second make() would find the macro and build an instance
        // rather than return the same object.
        if (o && !anew && choice != 45) {
            FigureObject *again = make();
            if (again != o) {
                Add(again);
                // duplicate is never cleared, so Step returns this fault on this step and on every
                // later one.
                duplicate = "building " + std::to_string(choice) + " again gave another object of kind " +
                            std::to_string(again ? again->kind : 0);
            }
        }
    }
    std::string duplicate;

    void Move(std::ostream &what) {
        const int choice = Below(3);
        if (choice == 0) {
            FigureObject *p = Any(FreePoint);
            if (!p) return;
            Point2D to = {Coordinate(), Coordinate()};
            // The builder's return code goes into the step log.
            what << "move point kind " << p->kind << " to " << to.x << "," << to.y << " -> "
                 << change_point_position(p, &to);
        } else if (choice == 1) {
            FigureObject *n = Any(FreeNumber);
            if (!n) return;
            // Number values range from -2 to 7.75 in steps of 0.25; radii range from 0 to 9.75.
            what << "number -> " << change_number_value(n, (double)Below(40) * 0.25 - 2);
        } else {
            FigureObject *c = Any([](FigureObject *o) { return o->kind == KIND_CIRCLE_BY_CENTER_AND_RADIUS; });
            if (!c) return;
            what << "radius -> " << change_circle_radius(c, (double)Below(40) * 0.25);
        }
    }

    void Delete(std::ostream &what) {
        FigureObject *o = Any(Anything);
        if (!o) return;
        what << "delete kind " << o->kind;
        // The object is deleted through one of two paths: a direct cascade, or selecting it and
        // deleting the selection.
        if (Below(2)) {
            delete_object_cascade(list, &o, release_handler, figure);
        } else {
            set_object_selected(figure, o, 1);
            delete_selected_objects(figure);
        }
        // Forget also drops the dependants the deletion took.
        Forget();
    }

    void GroupSome(std::ostream &what) {
        FigureObject *g = Any(Group);
        // A new group is made a third of the time, and always when none exists.
        if (!g || Below(3) == 0) {
            g = create_group(list);
            Add(g);
        }
        FigureObject *o = Any(Anything);
        // A group is not added to itself.
        if (!g || !o || o == g) return;
        what << "group kind " << o->kind << " -> " << add_object_to_group(g, o);
    }

    void EvaluateSome(std::ostream &what) {
        int n = 0;
        for (FigureObject *o : made)
            if (Below(3) == 0) evaluate_object(o), ++n;
        what << "evaluate " << n;
    }

    std::string CheckFlags() {
        const std::string fault = graph_fault(list);
        if (!fault.empty()) return fault;
        // An evaluated object saw its parents in order up to the first
        // undefined one, which made it undefined.
        for (FigureObject *o = list->first; o; o = o->next) {
            bool undefined_before = false;
            // Only evaluated objects that are not aliases are checked. Parents after the first
            // undefined one may stay unevaluated. For example, parents that are defined, then
            // undefined, then unevaluated pass; an unevaluated first parent fails.
            for (int i = 0; o->evaluated && !o->alias && i < o->parent_count; ++i) {
                const FigureObject *parent = o->parents[i];
                if (!parent->evaluated && !undefined_before)
                    return "evaluated kind " + std::to_string(o->kind) + " over an unevaluated parent of kind " +
                           std::to_string(parent->kind);
                if (parent->evaluated && !parent->defined) undefined_before = true;
            }
        }
        // No two objects stand for the same construction.
        for (FigureObject *o = list->first; o; o = o->next)
            for (int j = 1; j < o->dependant_count; ++j)
                for (int i = 0; i < j; ++i)
                    if (o->dependants[i]->kind != KIND_CIRCLE_BY_CENTER_AND_RADIUS &&
                        are_objects_equivalent(o->dependants[i], o->dependants[j]))
                        return "two equivalent objects of kind " + std::to_string(o->dependants[i]->kind);
        return "";
    }

    std::string Check() {
        // The values held now (evaluating what is not), then from scratch.
        std::vector<std::vector<double>> held;
        std::vector<int> was_evaluated;
        // The evaluated flags are saved before forcing evaluation, so the message can say whether
        // the object was already up to date.
        for (FigureObject *o = list->first; o; o = o->next) was_evaluated.push_back(o->evaluated);
        for (FigureObject *o = list->first; o; o = o->next) {
            // Evaluating each object first gives lazy objects their values before they are read.
            evaluate_object(o);
            held.push_back(object_values(o));
        }
        // Clearing every evaluated flag makes evaluate_all_objects compute the whole figure again
        // from its free inputs.
        for (FigureObject *o = list->first; o; o = o->next) o->evaluated = 0;
        evaluate_all_objects(list, nullptr);
        int index = 0;
        // held lines up with this loop by index because the list order has not changed in between.
        for (FigureObject *o = list->first; o; o = o->next, ++index) {
            // Traces are left out of the comparison.
            if (is_trace_kind(o->kind)) continue;
            std::vector<double> fresh = object_values(o);
            if (!close_values(held[index], fresh))
                return "kind " + std::to_string(o->kind) + (was_evaluated[index] ? " (was evaluated)" : "") +
                       " holds " + describe(held[index]) + "but from scratch " + describe(fresh);
        }
        return "";
    }

    void Merge(std::ostream &what) {
        FigureObject *dup = Any(Point), *kept = Any(Point);
        // The merge is skipped when kept descends from dup, since it would put kept among its own
        // ancestors.
        if (!dup || !kept || dup == kept || is_descendant_of(kept, dup)) return;
        what << "merge kind " << dup->kind << " into kind " << kept->kind;
        // Only a merge that returns 1 is followed by deleting dup and its cascade.
        if (merge_objects(kept, dup, nullptr, release_handler, figure) == 1) {
            what << " merged";
            delete_object_cascade(list, &dup, release_handler, figure);
        }
        Forget();
    }

    std::string Step(std::ostream &what) {
        const int choice = Below(20);
        // Below(20) gives building 9 parts in 20, moving 6, deleting or merging 1, grouping 1 and
        // evaluating 3. Until 12 objects are recorded, every step builds.
        if (choice < 9 || made.size() < 12) Build(what);
        else if (choice < 15) Move(what);
        else if (choice < 16) Below(2) ? Delete(what) : Merge(what);
        else if (choice < 17) GroupSome(what);
        else EvaluateSome(what);
        std::string fault = duplicate;
        if (fault.empty()) fault = CheckFlags();
        // The full recomputation runs on about one step in four, as it evaluates the whole figure.
        if (fault.empty() && Below(4) == 0) fault = Check();
        return fault;
    }
};

const uint64_t FIRST_SEED = 42200000;

TEST(EvaluationModelStress, LazyValuesEqualAFullEvaluationThroughEditsAndDeletions) {
    run_stress_seeds("EVAL_STRESS", 20, 300, [](uint64_t seed, int steps, bool verbose) {
        // A seed below FIRST_SEED counts from it: seed 1 becomes 42200000 and seed 5 becomes
        // 42200004. Larger seeds are used as given.
        return run_seed_steps<EvaluationRun>(seed < FIRST_SEED ? seed + FIRST_SEED - 1 : seed, steps, verbose);
    });
}

}  // namespace
