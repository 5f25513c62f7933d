// Macros in whole documents: an instance of each family of construction
// stands where the same construction built on its inputs stands, before and
// after the document is saved and opened again, and still after its inputs
// move; the macro tool takes only inputs of the kinds the macro asks for; an
// instance built on two crossing circles keeps to its own crossing while its
// inputs move through positions where the circles do not meet; an instance
// keeps the comment given it.
#include "core/base/number_value.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/tool_ids.h"
#include "core/base/tool_settings.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_reader.h"
#include "core/document/listed_objects.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/conic_record.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/vectors.h"
#include "core/graph/evaluation.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/model/picking.h"
#include "core/objects/macro_objects.h"
#include "core/objects/number_objects.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/saved_document.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <vector>

namespace {

using Objects = std::vector<FigureObject *>;

// What an object computes, as numbers: enough of each family's record to
// tell two results apart. The first number is the defined flag.
std::vector<double> computed(FigureObject *o) {
    // Evaluates first, so the numbers are a fresh result even after an invalidation. The accessors
    // are tried in order and the first that answers wins, so an object that answers for several,
    // for example an arc that may also read as a circle, is compared by the earlier one.
    evaluate_object(o);
    // The defined flag comes first, so same_results fails whenever only one side is defined. An
    // undefined object gives just this one number.
    std::vector<double> v = {(double)o->defined};
    if (!o->defined) return v;
    const FigureObject *c = o;
    if (const LocusPayload *locus = get_locus_data(c)) {
        // Only the first six samples' positions are kept, followed by the sample count. Two loci
        // that differ only after the sixth sample therefore compare alike unless their counts
        // differ.
        int n = 0;
        for (const LocusSample *s = locus->samples; s; s = s->next, ++n)
            if (n < 6) v.insert(v.end(), {s->x, s->y});
        v.push_back(n);
    } else if (const ConicPayload *conic = get_conic_data(c)) {
        // A conic with no record gives only the defined flag, so two such conics compare alike.
        if (conic->record) {
            const ConicRecord *r = conic->record;
            v.insert(v.end(), {r->a, r->b, r->c, r->f, r->g, r->h});
        }
    } else if (const AngleMarkData *mark = get_anglemark_data(c)) {
        v.insert(v.end(), {mark->vertex.x, mark->vertex.y, mark->arc.circle.radius, mark->arc.sweep,
                           mark->arc.circle.phase});
    } else if (const CircleSectorData *sector = get_circlesector_data(c)) {
        v.insert(v.end(), {sector->centre.x, sector->centre.y, sector->arc.circle.radius, sector->arc.sweep,
                           sector->first.x, sector->first.y});
    } else if (const VectorData *vector = get_vector_data(c)) {
        v.insert(v.end(), {vector->start.x, vector->start.y, vector->end.x, vector->end.y});
    } else if (const LineData *line = get_line_data(c)) {
        v.insert(v.end(), {line->first.x, line->first.y, line->second.x, line->second.y, (double)line->type});
    } else if (const ArcData *arc = get_arc_data(c)) {
        v.insert(v.end(), {arc->circle.centre.x, arc->circle.centre.y, arc->circle.radius, arc->sweep,
                           arc->first_end.x, arc->first_end.y});
    } else if (const CircleData *circle = get_circle_data(c)) {
        v.insert(v.end(), {circle->centre.x, circle->centre.y, circle->radius});
    } else if (const PolygonData *polygon = get_polygon_data(c)) {
        for (int i = 0; i < polygon->vertex_count; ++i) v.insert(v.end(), {polygon->vertices[i].x, polygon->vertices[i].y});
    } else if (const Point2D *p = get_point_coords(o)) {
        v.insert(v.end(), {p->x, p->y});
    } else if (const NumberValue *n = get_number_data(o)) {
        v.push_back(n->value);
    } else {
        // An unknown kind is a non-fatal failure, and only the flag is returned.
        ADD_FAILURE() << "no record read for kind " << o->kind;
    }
    return v;
}

::testing::AssertionResult same_results(const std::vector<double> &built, const std::vector<double> &instance) {
    // Lengths must match, then each number must agree within 1e-9. On failure both lists are
    // printed so the trace shows which number moved.
    bool same = built.size() == instance.size();
    for (size_t i = 0; same && i < built.size(); ++i) same = fabs(built[i] - instance[i]) < 1e-9;
    if (same) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "built:";
    for (double x : built) failure << " " << x;
    failure << "; instance:";
    for (double x : instance) failure << " " << x;
    return failure;
}

// Inputs made apart from each other by the shift s.
Objects points(ObjectList *l, double s, int n) {
    // The third point is pushed 0.4 further along x and the squared term bends the row. With s at
    // 0 the first three are (0, 0), (1.7, 2.6) and (3.8, 1.2), and these are not on one line.
    Objects v;
    for (int i = 0; i < n; ++i)
        v.push_back(create_free_point(l, s + i * 1.7 + (i == 2 ? 0.4 : 0), (i % 2) * 2.3 + s * 0.5 + i * i * 0.3));
    return v;
}
FigureObject *segment(ObjectList *l, double s) {
    // With s at 0 this runs from (0, 0) to (3, 1).
    return create_segment(l, create_free_point(l, s, 0.3 * s), create_free_point(l, s + 3, 1 + s));
}
FigureObject *circle(ObjectList *l, double s) {
    // With s at 0 the centre is (0, 0) and the circle passes through (2, 1), so its radius is the
    // square root of 5.
    return create_circle_by_center_and_point(l, create_free_point(l, s, s), create_free_point(l, 2 + 2 * s, s + 1));
}
FigureObject *triangle(ObjectList *l, double s) {
    // With s at 0 the corners are (0, 0), (4, 0) and (1, 3).
    FigureObject *p[3] = {create_free_point(l, s, 0), create_free_point(l, s + 4, 0.5 * s), create_free_point(l, s + 1, 3 + s)};
    return create_polygon(l, p, 3);
}

// inputs makes the macro's initial objects, moved by the shift. build makes the final object from
// them, taking them by index in the order inputs returned them, and the instance's parents follow
// the same order. instance_kind is the kind an application must take.
struct Construction {
    const char *name;
    std::function<Objects(ObjectList *, double)> inputs;
    std::function<FigureObject *(ObjectList *, Objects &)> build;
    int instance_kind;
};

// Built once and shared by every call. Objects an inputs lambda makes but does not return, such as
// a ray's two points or a locus's driver, are not initials: only the returned objects are.
const std::vector<Construction> &constructions() {
    using L = ObjectList *;
    static const std::vector<Construction> table = {
        {"midpoint", [](L l, double s) { return points(l, s, 2); },
         [](L l, Objects &v) { return create_midpoint(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_POINT},
        {"midpoint of a segment", [](L l, double s) { return Objects{segment(l, s)}; },
         [](L l, Objects &v) { return create_segment_midpoint(l, v[0]); }, KIND_MACRO_INSTANCE_POINT},
        {"end of a segment", [](L l, double s) { return Objects{segment(l, s)}; },
         [](L l, Objects &v) { return create_line_endpoint(l, v[0], 1); }, KIND_MACRO_INSTANCE_POINT},
        {"vertex of a triangle", [](L l, double s) { return Objects{triangle(l, s)}; },
         [](L l, Objects &v) { return create_polygon_vertex(l, v[0], 2); }, KIND_MACRO_INSTANCE_POINT},
        {"edge of a triangle", [](L l, double s) { return Objects{triangle(l, s)}; },
         [](L l, Objects &v) { return create_polygon_edge(l, v[0], 1); }, KIND_MACRO_INSTANCE_LINE},
        {"perpendicular bisector of a segment", [](L l, double s) { return Objects{segment(l, s)}; },
         [](L l, Objects &v) { return create_segment_perpendicular_bisector(l, v[0]); }, KIND_MACRO_INSTANCE_LINE},
        {"perpendicular to a segment", [](L l, double s) { return Objects{segment(l, s), points(l, s, 1)[0]}; },
         [](L l, Objects &v) { return create_perpendicular_line(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_LINE},
        {"angle bisector", [](L l, double s) { return points(l, s, 3); },
         [](L l, Objects &v) { return create_angle_bisector(l, v[0], v[1], v[2]); }, KIND_MACRO_INSTANCE_LINE},
        {"ray turned about a point",
         [](L l, double s) {
             Objects p = points(l, s, 3);
             // The ray's own points are made here but are not inputs. Only the centre and the ray
             // itself are.
             return Objects{p[2], create_ray_by_two_points(l, p[0], p[1])};
         },
         [](L l, Objects &v) { return create_line_central_symmetry(l, v[1], v[0]); }, KIND_MACRO_INSTANCE_LINE},
        {"point mirrored in a line",
         [](L l, double s) {
             Objects p = points(l, s, 3);
             return Objects{p[2], create_line_by_two_points(l, p[0], p[1])};
         },
         [](L l, Objects &v) { return create_point_axial_symmetry(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_POINT},
        {"point moved by a vector",
         [](L l, double s) {
             Objects p = points(l, s, 3);
             return Objects{p[2], create_vector_by_two_points(l, p[0], p[1])};
         },
         [](L l, Objects &v) { return create_point_vector_translation(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_POINT},
        {"point turned by a number",
         [](L l, double s) {
             Objects p = points(l, s, 2);
             return Objects{p[0], p[1], create_free_number(l, 30 + s)};
         },
         [](L l, Objects &v) { return create_point_rotation(l, v[0], v[1], v[2]); }, KIND_MACRO_INSTANCE_POINT},
        {"sum of two vectors",
         [](L l, double s) {
             Objects p = points(l, s, 3), q = points(l, s + 0.5, 2);
             return Objects{p[2], create_vector_by_two_points(l, p[0], p[1]), create_vector_by_two_points(l, q[0], q[1])};
         },
         [](L l, Objects &v) { return create_vector_sum(l, v[0], v[1], v[2]); }, KIND_MACRO_INSTANCE_VECTOR},
        {"circle through three points", [](L l, double s) { return points(l, s, 3); },
         [](L l, Objects &v) { return create_circle_by_three_points(l, v[0], v[1], v[2]); }, KIND_MACRO_INSTANCE_CIRCLE},
        {"circle mirrored in a point", [](L l, double s) { return Objects{circle(l, s), points(l, s, 1)[0]}; },
         [](L l, Objects &v) { return create_circle_central_symmetry(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_CIRCLE},
        {"compass on a circle", [](L l, double s) { return Objects{circle(l, s), points(l, s, 1)[0]}; },
         [](L l, Objects &v) { return create_compass_circle_by_circle(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_CIRCLE},
        {"compass on a number", [](L l, double s) { return Objects{points(l, s, 1)[0], create_free_number(l, 2 + s)}; },
         [](L l, Objects &v) { return create_compass_circle_by_number(l, v[1], v[0]); }, KIND_MACRO_INSTANCE_CIRCLE},
        {"arc through three points", [](L l, double s) { return points(l, s, 3); },
         [](L l, Objects &v) { return create_arc_by_three_points(l, v[0], v[1], v[2]); }, KIND_MACRO_INSTANCE_CIRCLE_ARC},
        {"arc mirrored in a point",
         [](L l, double s) {
             Objects p = points(l, s, 4);
             return Objects{create_arc_by_three_points(l, p[0], p[1], p[2]), p[3]};
         },
         [](L l, Objects &v) { return create_arc_central_symmetry(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_CIRCLE_ARC},
        {"triangle mirrored in a point", [](L l, double s) { return Objects{triangle(l, s), points(l, s, 1)[0]}; },
         [](L l, Objects &v) { return create_polygon_central_symmetry(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_POLYGON},
        {"regular pentagon", [](L l, double s) { return points(l, s, 2); },
         [](L l, Objects &v) { return create_regular_polygon(l, v[0], v[1], 5, 1); }, KIND_MACRO_INSTANCE_POLYGON},
        {"regular hexagon mirrored",
         [](L l, double s) {
             Objects p = points(l, s, 3);
             return Objects{create_regular_polygon(l, p[0], p[1], 6, 1), p[2]};
         },
         [](L l, Objects &v) { return create_polygon_central_symmetry(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_POLYGON},
        {"conic through five points", [](L l, double s) { return points(l, s, 5); },
         [](L l, Objects &v) { return create_conic_by_five_points(l, v[0], v[1], v[2], v[3], v[4]); },
         KIND_MACRO_INSTANCE_CONIC},
        {"ellipse", [](L l, double s) { return points(l, s, 3); },
         [](L l, Objects &v) { return create_ellipse_by_foci(l, v[0], v[1], v[2]); }, KIND_MACRO_INSTANCE_CONIC},
        {"parabola", [](L l, double s) { return points(l, s, 2); },
         [](L l, Objects &v) { return create_parabola_by_focus_and_vertex(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_CONIC},
        {"locus of a midpoint", [](L l, double s) { return Objects{circle(l, s), points(l, s, 1)[0]}; },
         [](L l, Objects &v) {
             FigureObject *driver = create_point_on_object(l, v[0]);
             // The driver is made inside build, so it belongs to what the macro reproduces, while
             // the circle and the fixed point are its inputs.
             return create_locus(l, create_midpoint(l, driver, v[1]), driver);
         },
         KIND_MACRO_INSTANCE_LOCUS},
        {"locus turned about a point",
         [](L l, double s) {
             // The whole locus is built among the inputs, so the macro takes a finished locus as
             // its input and does not reach back to the driver.
             FigureObject *driver = create_point_on_object(l, circle(l, s));
             FigureObject *locus = create_locus(l, create_midpoint(l, driver, points(l, s, 1)[0]), driver);
             return Objects{locus, points(l, s + 2, 1)[0], create_free_number(l, 40 + s)};
         },
         [](L l, Objects &v) { return create_locus_rotation(l, v[0], v[1], v[2]); }, KIND_MACRO_INSTANCE_LOCUS},
        {"mirrored locus moved by a vector",
         [](L l, double s) {
             FigureObject *driver = create_point_on_object(l, circle(l, s));
             FigureObject *locus = create_locus(l, create_midpoint(l, driver, points(l, s, 1)[0]), driver);
             Objects p = points(l, s + 1, 2);
             // The input is the mirrored locus, not the locus it mirrors, so the macro starts from
             // an object that is already transformed.
             return Objects{create_locus_central_symmetry(l, locus, points(l, s - 1, 1)[0]),
                            create_vector_by_two_points(l, p[0], p[1])};
         },
         [](L l, Objects &v) { return create_locus_vector_translation(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_LOCUS},
        {"angle mark", [](L l, double s) { return points(l, s, 3); },
         [](L l, Objects &v) { return create_angle_mark(l, v[0], v[1], v[2]); }, KIND_MACRO_INSTANCE_ANGLE_MARK},
        {"circle sector", [](L l, double s) { Objects p = points(l, s, 2); return Objects{circle(l, s), p[0], p[1]}; },
         [](L l, Objects &v) { return create_circle_sector_by_two_points(l, v[0], v[1], v[2]); },
         KIND_MACRO_INSTANCE_CIRCLE_SECTOR},
        {"distance", [](L l, double s) { return points(l, s, 2); },
         [](L l, Objects &v) { return create_distance_number(l, v[0], v[1]); }, KIND_MACRO_INSTANCE_NUMBER},
        {"area of a triangle", [](L l, double s) { return Objects{triangle(l, s)}; },
         [](L l, Objects &v) { return create_area_number(l, v[0]); }, KIND_MACRO_INSTANCE_NUMBER},
        {"length of a circle", [](L l, double s) { return Objects{circle(l, s)}; },
         [](L l, Objects &v) { return create_length_number(l, v[0]); }, KIND_MACRO_INSTANCE_NUMBER},
    };
    return table;
}

// Counts from the first object and gives -1 when the object is absent. Used to find the same
// object again in a reopened document.
int position_of(ObjectList *list, const FigureObject *object) {
    int i = 0;
    for (FigureObject *o = list->first; o; o = o->next, ++i)
        if (o == object) return i;
    return -1;
}

// Gives null when the list is shorter than the position.
FigureObject *object_at(ObjectList *list, int position) {
    int i = 0;
    for (FigureObject *o = list->first; o; o = o->next, ++i)
        if (i == position) return o;
    return nullptr;
}

}  // namespace

TEST(MacroDocuments, EachConstructionAppliedStandsWhereItWouldBeBuilt) {
    EnglishApplication english;
    for (const Construction &c : constructions()) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ObjectList *list = document->figure->objects;
        // The first set of inputs, at shift 0, and the final object built on them become the
        // macro's definition.
        Objects initials = c.inputs(list, 0);
        FigureObject *final_object = c.build(list, initials);
        ASSERT_NE(nullptr, final_object);
        evaluate_all_objects(list, nullptr);
        // One final object, given by address as an array of one.
        FigureObject *macro = create_macro(list, initials.data(), (int)initials.size(), &final_object, 1);
        ASSERT_NE(nullptr, macro);

        // New inputs after the macro: what the reopened document moves.
        Objects inputs = c.inputs(list, 1.3);
        FigureObject *built = c.build(list, inputs);
        // The macro is the first parent and the new inputs follow in the order the initials were
        // given. The last argument 0 picks the first final.
        Objects parents = {macro};
        parents.insert(parents.end(), inputs.begin(), inputs.end());
        FigureObject *instance = create_macro_instance(list, (int)parents.size(), parents.data(), 0);
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(c.instance_kind, instance->kind);
        // Both results are computed on the shift 1.3 inputs, and the direct build must be defined
        // for the comparison to mean anything.
        const std::vector<double> expected = computed(built);
        EXPECT_EQ(1, expected[0]);
        EXPECT_TRUE(same_results(expected, computed(instance)));

        // Positions are taken before saving so the same objects can be found again in the reopened
        // list.
        const int built_at = position_of(list, built), instance_at = position_of(list, instance);
        const std::string xml = saved_document_xml(document);
        CoreDocument *reopened = create_document();
        ASSERT_EQ(1, load_document_xml(reopened, (int)xml.size(), xml.data()));
        ObjectList *read = reopened->figure->objects;
        // Equal counts show that reading made no object and dropped none.
        ASSERT_EQ(list->count, read->count);
        FigureObject *read_built = object_at(read, built_at), *read_instance = object_at(read, instance_at);
        ASSERT_EQ(built->kind, read_built->kind);
        ASSERT_EQ(c.instance_kind, read_instance->kind);
        EXPECT_TRUE(same_results(expected, computed(read_instance)));

        // Every input after the macro moves (or changes its value): the
        // instance follows as the construction built on them does.
        int seen_macro = 0, index = 0;
        // seen_macro turns on at the macro and stays on, so only free points and numbers after it
        // move, while the initials stay put. The offset grows with the position: a point at index
        // 10 standing at (2, 1) goes to (5.9, -1.1).
        for (FigureObject *o = read->first; o; o = o->next, ++index) {
            seen_macro |= o->kind == KIND_MACRO;
            if (!seen_macro) continue;
            if (o->kind == KIND_POINT_FREE) {
                const Point2D *at = get_point_coords(o);
                Point2D to = {at->x * 1.1 + 0.37 * index, at->y - 0.21 * index};
                ASSERT_EQ(1, place_free_point(o, &to));
                invalidate_dependants(o);
            } else if (o->kind == KIND_NUMBER_FREE) {
                get_number_data(o)->value += 0.5;
                invalidate_dependants(o);
            }
        }
        const std::vector<double> moved = computed(read_built);
        EXPECT_EQ(1, moved[0]);
        // The moved result must differ from the one before the move, so the final check cannot
        // pass merely because nothing changed.
        EXPECT_FALSE(same_results(expected, moved)) << "the inputs moved";
        // The direct build and the instance share the moved inputs, so they must still agree.
        EXPECT_TRUE(same_results(moved, computed(read_instance)));
        free_document(reopened);
        free_document(document);
    }
}

namespace {

// The axis is chosen by the character 'x' or 'y', and the pixel value is rounded to the nearest
// integer.
int pixel(CoreDocument *document, int axis, double cm) {
    double value = 0;
    figure_coord_to_pixel(document->figure, &value, axis, cm);
    return (int)lround(value);
}

void click(CoreDocument *document, double x, double y) {
    const int px = pixel(document, 'x', x), py = pixel(document, 'y', y);
    // Moves the pointer, then presses and releases button 1, all at the same pixel.
    document_pointer_move(document, 0, 0, px, py);
    document_pointer_press(document, 1, 0, px, py);
    document_pointer_release(document, 1, 0, px, py);
}

int count_kind(CoreDocument *document, int kind) {
    int n = 0;
    // Each object of the kind adds one to the count.
    for (FigureObject *o = document->figure->objects->first; o; o = o->next) n += o->kind == kind;
    return n;
}

}  // namespace

// The macro takes a segment: a click on a point, a circle or nothing makes
// nothing (a point the tool made there is taken back), a click on a segment
// or on a triangle's side applies it; each application is one step.
TEST(MacroDocuments, TheMacroToolTakesOnlyInputsOfTheKindAsked) {
    EnglishApplication english;
    // The macro takes segment 3 to its midpoint 4. The test then places a triangle with corners
    // (0, 0), (4, 0) and (2, 3), a lone point at (6, 6), a circle about (-3, -3) through (-2, -3),
    // and a segment from (5, -6) to (8, -6).
    CoreDocument *document = flat_document_of(
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,-8,-8);create_freepoint(2,-6,-8);"
        "create_segment(3,1,2);create_pt_midseg(4,3);create_macro(5,1,3,1,4,<de_figure version=\"1.0.1.228\" "
        "format=\"1.0\">create_freepoint(1,-8,-8);create_freepoint(2,-6,-8);create_segment(3,1,2);"
        "create_pt_midseg(4,3);</de_figure>);create_freepoint(6,0,0);create_freepoint(7,4,0);"
        "create_freepoint(8,2,3);create_polygon(9,6,7,8);create_freepoint(10,6,6);create_freepoint(11,-3,-3);"
        "create_freepoint(12,-2,-3);create_circle2pts(13,11,12);create_freepoint(14,5,-6);"
        "create_freepoint(15,8,-6);create_segment(16,14,15);</de_figure>");
    ASSERT_NE(nullptr, document);
    // All-zero settings with index 0 pick the document's first macro.
    ToolSettings first_macro = {};
    ASSERT_EQ(1, set_current_tool(document, TOOL_MACRO_INSTANCIATION, 0, &first_macro));
    const int before = document->figure->objects->count;
    struct Click {
        const char *on;
        double x, y;
        int objects_added;
        Point2D middle;  // of the input, where the new instance stands
    } clicks[] = {
        {"a point", 6, 6, 0, {}},          {"nothing", 3, 3, 0, {}},
        {"a circle", -2, -3, 0, {}},       {"a triangle's side", 2, 0, 2, {2, 0}},
        {"the same side", 2, 0, 0, {}},    {"a segment", 7, -6, 1, {6.5, -6}},
    };
    int expected = before;
    for (const Click &k : clicks) {
        SCOPED_TRACE(k.on);
        click(document, k.x, k.y);
        expected += k.objects_added;
        EXPECT_EQ(expected, document->figure->objects->count);
        // When a click adds objects, the instance is the last object in the list, and its position
        // must be the middle of the input.
        FigureObject *last = document->figure->objects->last;
        if (k.objects_added > 0) {
            ASSERT_EQ(KIND_MACRO_INSTANCE_POINT, last->kind);
            evaluate_object(last);
            EXPECT_NEAR(k.middle.x, get_point_coords(last)->x, 1e-9);
            EXPECT_NEAR(k.middle.y, get_point_coords(last)->y, 1e-9);
        }
    }
    // Two applications are made: the triangle's side and the segment.
    EXPECT_EQ(2, count_kind(document, KIND_MACRO_INSTANCE_POINT));
    // Each undo takes back one whole application, including both objects the side's click added,
    // so two undos return to the starting count and two redos restore it.
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(1, count_kind(document, KIND_MACRO_INSTANCE_POINT));
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(0, count_kind(document, KIND_MACRO_INSTANCE_POINT));
    EXPECT_EQ(before, document->figure->objects->count);
    ASSERT_EQ(1, redo_document(document));
    ASSERT_EQ(1, redo_document(document));
    EXPECT_EQ(2, count_kind(document, KIND_MACRO_INSTANCE_POINT));
    EXPECT_EQ(expected, document->figure->objects->count);
    free_document(document);
}

// The two crossings of two circles, each on the centre of the other: the
// instances keep to their own crossing while one input goes round the other,
// through the place where the circles shrink to a point.
TEST(MacroDocuments, InstancesOfCrossingsKeepTheirOwnCrossing) {
    EnglishApplication english;
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    ObjectList *list = document->figure->objects;
    // Each circle is centred on one point and passes through the other. The crossings at index 0
    // and 1 are taken in a fixed order from the same pair of circles.
    auto crossings = [&](FigureObject *a, FigureObject *b) {
        FigureObject *around_a = create_circle_by_center_and_point(list, a, b);
        FigureObject *around_b = create_circle_by_center_and_point(list, b, a);
        return Objects{create_intersection_point_at_index(list, around_a, around_b, 0),
                       create_intersection_point_at_index(list, around_a, around_b, 1)};
    };
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 4, 0);
    Objects finals = crossings(a, b);
    evaluate_all_objects(list, nullptr);
    FigureObject *initials[2] = {a, b};
    // Two initials and two finals. Instances pick their final by the last argument of
    // create_macro_instance.
    FigureObject *macro = create_macro(list, initials, 2, finals.data(), 2);
    ASSERT_NE(nullptr, macro);
    FigureObject *p = create_free_point(list, 1, 1), *q = create_free_point(list, 1, 5);
    Objects built = crossings(p, q);
    FigureObject *parents[3] = {macro, p, q};
    FigureObject *instances[2] = {create_macro_instance(list, 3, parents, 0), create_macro_instance(list, 3, parents, 1)};
    ASSERT_TRUE(instances[0] && instances[1]);
    // q goes round p at distance 4 and passes through p itself at (1, 1), where both circles
    // shrink to a point and have no crossings. The trace value is x times 100 plus y, so (-3, 1)
    // shows as -299.
    const Point2D steps[] = {{1, 5}, {5, 1}, {1, 1}, {-3, 1}, {1, -3}, {1, 5}};
    for (const Point2D &to : steps) {
        SCOPED_TRACE(to.x * 100 + to.y);
        ASSERT_EQ(1, place_free_point(q, &to));
        invalidate_dependants(q);
        // The defined flag is compared too, so both sides must also be undefined together where
        // the crossings vanish.
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(same_results(computed(built[i]), computed(instances[i])));
    }
    free_document(document);
}

// The drawn stretch of a line a macro makes is the author's, as for any other
// line: ends dragged out stay out, a start that no longer follows its points
// stays put, a line drawn whole stays whole, when the inputs move and after
// the document is saved and opened again.
TEST(MacroDocuments, ALineInstanceKeepsTheStretchItIsDrawnOver) {
    EnglishApplication english;
    struct Case {
        const char *name;
        int smart;
        double start_minimum;
        int start_follows;
        double end_minimum;
        int end_follows;
    } cases[] = {{"ends dragged out", 1, 10, 0, 20, 1}, {"drawn whole", 0, 0, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ObjectList *list = document->figure->objects;
        FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 4, 0);
        FigureObject *line = create_line_by_two_points(list, a, b);
        ASSERT_NE(nullptr, line);
        evaluate_all_objects(list, nullptr);
        FigureObject *initials[2] = {a, b};
        FigureObject *macro = create_macro(list, initials, 2, &line, 1);
        ASSERT_NE(nullptr, macro);
        FigureObject *p = create_free_point(list, 1, 1), *q = create_free_point(list, 3, 1);
        FigureObject *parents[3] = {macro, p, q};
        FigureObject *instance = create_macro_instance(list, 3, parents, 0);
        ASSERT_NE(nullptr, instance);
        ASSERT_EQ(KIND_MACRO_INSTANCE_LINE, instance->kind);
        evaluate_all_objects(list, nullptr);
        // An instance of a line starts out drawn smart, whatever the case will set later.
        ASSERT_EQ(1, get_line_data(instance)->smart);
        // Drawn through both its inputs, however far apart they go, as the
        // macro's line is drawn through its two points.
        for (const double x : {11.0, 3.0}) {
            const Point2D to = {x, 1};
            ASSERT_EQ(1, place_free_point(q, &to));
            invalidate_dependants(q);
            evaluate_object(instance);
            ASSERT_EQ(1, compute_smart_line_extent(instance));
            EXPECT_NEAR(x - 1, get_line_data(instance)->end_extent, 1e-9);
            EXPECT_NEAR(0, get_line_data(instance)->start_extent, 1e-9);
        }
        if (c.smart) {
            // The end handle dragged out, as the pointer does.
            const Point2D far_end = {1 + c.end_minimum, 1};
            // The handle is dragged to 20 beyond p, and the end's minimum must take that distance.
            ASSERT_EQ(1, extend_smartline_to_point(instance, &far_end, 2));
            ASSERT_NEAR(c.end_minimum, get_line_data(instance)->end_minimum, 1e-9);
        }
        // The end minimum passed is the one the line holds now: 20 after the drag, or the current
        // value in the whole case, which expect_kept then requires to be zero.
        ASSERT_EQ(1, store_smart_line_settings(c.smart, c.start_minimum, c.start_follows,
                                               get_line_data(instance)->end_minimum, c.end_follows, instance));
        // After evaluation, every stored setting must still be the one given above.
        auto expect_kept = [&](FigureObject *o) {
            evaluate_object(o);
            ASSERT_TRUE(o->defined);
            const LineData *now = get_line_data(o);
            ASSERT_NE(nullptr, now);
            EXPECT_EQ(c.smart, now->smart);
            EXPECT_NEAR(c.start_minimum, now->start_minimum, 1e-9);
            EXPECT_EQ(c.start_follows, now->start_follows);
            EXPECT_NEAR(c.end_minimum, now->end_minimum, 1e-9);
            EXPECT_EQ(c.end_follows, now->end_follows);
        };
        {
            SCOPED_TRACE("an input moved");
            const Point2D to = {1, 2};
            ASSERT_EQ(1, place_free_point(p, &to));
            invalidate_dependants(p);
            expect_kept(instance);
            // The line's first point follows p up to y equal to 2, while the settings stay as
            // given.
            EXPECT_NEAR(2, get_line_data(instance)->first.y, 1e-12);
        }
        {
            SCOPED_TRACE("saved and opened again");
            const int at = position_of(list, instance);
            const std::string xml = saved_document_xml(document);
            CoreDocument *reopened = create_document();
            ASSERT_EQ(1, load_document_xml(reopened, (int)xml.size(), xml.data()));
            FigureObject *read = object_at(reopened->figure->objects, at);
            ASSERT_EQ(KIND_MACRO_INSTANCE_LINE, read->kind);
            expect_kept(read);
            // Saving the reopened document must write the same text again, so loading lost nothing
            // that saving writes.
            EXPECT_EQ(xml, saved_document_xml(reopened));
            free_document(reopened);
        }
        free_document(document);
    }
}

namespace {

// A pixel of the flat view at figure coordinates.
void pixel_of(CoreDocument *document, double x, double y, int *px, int *py) {
    // Converts each axis on its own and rounds to the nearest pixel.
    double u = 0, v = 0;
    figure_coord_to_pixel(document->figure, &u, 'x', x);
    figure_coord_to_pixel(document->figure, &v, 'y', y);
    *px = (int)lround(u);
    *py = (int)lround(v);
}

void click_at(CoreDocument *document, double x, double y) {
    int px = 0, py = 0;
    pixel_of(document, x, y, &px, &py);
    // Moves the pointer, then presses and releases button 1 at that pixel.
    document_pointer_move(document, 0, 0, px, py);
    document_pointer_press(document, 1, 0, px, py);
    document_pointer_release(document, 1, 0, px, py);
}

FigureObject *first_of_kind(CoreDocument *document, int kind) {
    // Gives the earliest object of the kind in list order, or null.
    for (FigureObject *o = document->figure->objects->first; o; o = o->next)
        if (o->kind == kind) return o;
    return nullptr;
}

// The comment the properties panel shows for the macro's point instance.
std::string instance_comment(CoreDocument *document) {
    FigureObject *instance = first_of_kind(document, KIND_MACRO_INSTANCE_POINT);
    if (!instance) return "(no instance)";
    // Everything is evaluated before the comment is read, so a comment that evaluation takes from
    // the macro's final object is already there. A null comment reads as an empty string.
    evaluate_all_objects(document->figure->objects, nullptr);
    return instance->comment ? instance->comment : "";
}

}  // namespace

// A comment typed for a macro's instance in the properties panel is the
// author's, as for any object: it lasts through saving and reopening, undo
// and redo, and moving the inputs, also after an input was redefined or a
// commented point was redefined onto the instance. The macro's final object
// gives its own comment only to an instance that has none.
TEST(MacroDocuments, AnInstanceKeepsTheCommentGivenIt) {
    EnglishApplication english;
    // Free points 1 to 4 stand at (0, 0), (4, 0), (1, 3) and (-2, -1). The macro's inner figure
    // makes the midpoint 3 of two points, with an optional comment on it spliced between start and
    // end.
    const std::string start =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);create_freepoint(2,4,0);"
        "create_freepoint(3,1,3);create_freepoint(4,-2,-1);create_macro(5,2,1,2,1,3,<de_figure version=\"1.0.1.228\" "
        "format=\"1.0\">create_freepoint(1,0,0);create_freepoint(2,4,0.5);create_pt_mid2pts(3,1,2);";
    // The instance 6 stands on points 3 and 4, at (-0.5, 1). Point 7 at (5, 5) carries a comment
    // and is kept in use by segment 8.
    const std::string end = "</de_figure>);create_macroinst(6,5,3,4,0);create_freepoint(7,5,5);"
                            "set_attributes(7,comments=\"carried\");create_segment(8,7,1);</de_figure>";
    const char *final_comment = "set_attributes(3,comments=\"the macro's\");";
    const struct Case {
        const char *name;
        bool final_commented;  // the macro's final object has a comment
        Point2D redefined[2];  // a point redefined (from, onto) first, when they differ
        const char *typed;     // the comment typed for the instance, or none
        const char *expected;
    } cases[] = {
        {"as applied", false, {{0, 0}, {0, 0}}, "mine", "mine"},
        {"after an input was redefined", false, {{1, 3}, {4, 0}}, "mine", "mine"},
        {"the final's comment replaced", true, {{0, 0}, {0, 0}}, "mine", "mine"},
        {"the final's comment, none typed", true, {{0, 0}, {0, 0}}, nullptr, "the macro's"},
        {"a commented point redefined onto the instance", false, {{5, 5}, {-0.5, 1}}, nullptr, "carried"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string figure = start + (c.final_commented ? final_comment : "") + end;
        CoreDocument *document = flat_document_of(figure.c_str());
        ASSERT_NE(nullptr, document);
        // Cases whose two redefinition points are equal skip redefinition entirely.
        if (c.redefined[0].x != c.redefined[1].x || c.redefined[0].y != c.redefined[1].y) {
            const int count = document->figure->objects->count;
            ASSERT_EQ(1, set_current_tool(document, TOOL_REDEFINITION, -1, nullptr));
            click_at(document, c.redefined[0].x, c.redefined[0].y);
            click_at(document, c.redefined[1].x, c.redefined[1].y);
            ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, -1, nullptr));
            ASSERT_EQ(count - 1, document->figure->objects->count);  // one point merged into the other
        }
        FigureObject *instance = first_of_kind(document, KIND_MACRO_INSTANCE_POINT);
        ASSERT_NE(nullptr, instance);
        std::string before, after;
        // The document before typing is kept so that undo_redo_fault can compare both ends of the
        // step.
        ASSERT_TRUE(worked_documents::saved_document(document, &before));
        if (c.typed) {
            int px = 0, py = 0;
            // Lists the objects under the instance's pixel and finds the instance among the listed
            // selection, because the comment is set by its listed index.
            pixel_of(document, get_point_coords(instance)->x, get_point_coords(instance)->y, &px, &py);
            const int listed = list_objects_at_point(document, px, py);
            int index = -1;
            for (int i = 0; i < listed; ++i)
                if (document->figure->selection.objects[i] == instance) index = i;
            ASSERT_LE(0, index);
            ASSERT_EQ(1, set_listed_object_comment(document, index, c.typed));
        }
        EXPECT_EQ(c.expected, instance_comment(document));
        ASSERT_TRUE(worked_documents::saved_document(document, &after));
        EXPECT_TRUE(worked_documents::reopens_alike(document));
        CoreDocument *reopened = create_document();
        ASSERT_EQ(1, load_document_xml(reopened, (int)after.size(), after.data()));
        EXPECT_EQ(c.expected, instance_comment(reopened));
        free_document(reopened);
        // Only a typed comment is an undoable step, so undo and redo are checked only then.
        if (c.typed) {
            EXPECT_EQ("", worked_documents::undo_redo_fault(document, before, after));
        }
        EXPECT_EQ(c.expected, instance_comment(document));
        // An input moved: the instance is evaluated again (the history
        // made the objects anew).
        instance = first_of_kind(document, KIND_MACRO_INSTANCE_POINT);
        ASSERT_NE(nullptr, instance);
        // parents[0] is the macro, so parents[1] is the first input, and moving it makes the
        // instance evaluate again.
        FigureObject *input = instance->parents[1];
        const Point2D to = {-1, 2};
        ASSERT_EQ(1, place_free_point(input, &to));
        invalidate_dependants(input);
        EXPECT_EQ(c.expected, instance_comment(document));
        free_document(document);
    }
}
