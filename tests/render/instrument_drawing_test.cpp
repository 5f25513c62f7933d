// The instruments' geometry without GL: compass poses, the ruler's and the
// protractor's graduations, the set square's frame and the translucent
// models.
#include "core/render/instrument_drawing.h"

#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/document/model3d.h"
#include "core/render/translucent_faces.h"
#include "core/document/view_math.h"
#include "support/document_fixtures.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string>

namespace {

double distance(const double *a, const double *b) { return hypot(a[0] - b[0], a[1] - b[1]); }

bool finite_pose(const CompassPose &p) {
    const double *all[] = {p.hinge, p.root, p.knee, p.direction};
    for (const double *v : all)
        if (!isfinite(v[0]) || !isfinite(v[1])) return false;
    return isfinite(p.bar_length);
}

}  // namespace

// Openings from closed to beyond the greatest: the legs keep their lengths
// wherever the pencil point can be reached, and no number is NaN (350 is
// where the bent pose's cosine comes out above 1).
TEST(InstrumentDrawing, CompassPosesKeepTheirLegs) {
    struct Row {
        double opening;
        int kind;
    } rows[] = {{0, COMPASS_CLOSED},     {12.6, COMPASS_STRAIGHT}, {100, COMPASS_STRAIGHT}, {300, COMPASS_BENT},
                {350, COMPASS_WIDE},     {379.862, COMPASS_WIDE},  {385, COMPASS_WIDE},     {500, COMPASS_WIDE}};
    const double needle[2] = {100, 200};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.opening);
        const double pencil[2] = {needle[0] + row.opening * 0.6, needle[1] + row.opening * 0.8};
        CompassPose pose;
        ASSERT_EQ(1, compute_compass_pose(needle, pencil, &pose));
        ASSERT_TRUE(finite_pose(pose));
        EXPECT_EQ(row.kind, pose.kind);
        const double origin[2] = {0, 0}, foot[2] = {row.opening, 0};
        EXPECT_NEAR(COMPASS_NEEDLE_LEG, distance(origin, pose.hinge), 1e-6);
        EXPECT_NEAR(COMPASS_HEAD, distance(pose.hinge, pose.root), 1e-6);
        EXPECT_NEAR(COMPASS_UPPER_SEGMENT, distance(pose.root, pose.knee), 1e-6);
        if (row.opening >= 12.6 && row.opening <= COMPASS_GREATEST_OPENING) {
            EXPECT_NEAR(COMPASS_LOWER_SEGMENT, distance(pose.knee, foot), 1e-4);
        }
        if (row.opening > 0) {
            EXPECT_NEAR(0.6, pose.direction[0], 1e-12);
            EXPECT_NEAR(0.8, pose.direction[1], 1e-12);
        }
        EXPECT_GE(pose.knee[1], 0);
        if (pose.has_bar) {
            EXPECT_GT(pose.bar_length, 0);
        }
    }
}

// The bent pose holds the knee at its reach; equal points stand closed
// facing +x; the bar only shows with a positive length (never below 388.73).
TEST(InstrumentDrawing, CompassBentClosedAndBar) {
    const double c[2] = {0, 0};
    CompassPose pose;
    const double bent[2] = {300, 0};
    ASSERT_EQ(1, compute_compass_pose(c, bent, &pose));
    EXPECT_NEAR(300 - COMPASS_KNEE_REACH, pose.knee[0], 1e-9);
    EXPECT_NEAR(75.4, pose.knee[1], 1e-3);

    ASSERT_EQ(1, compute_compass_pose(c, c, &pose));
    EXPECT_EQ(COMPASS_CLOSED, pose.kind);
    EXPECT_EQ(1, pose.direction[0]);
    EXPECT_EQ(0, pose.direction[1]);
    EXPECT_GT(pose.root[0], pose.hinge[0]);   // the pencil leg on the +x side

    for (double r = 12.6; r < 388.7; r += 0.5) {
        const double p[2] = {r, 0};
        ASSERT_EQ(1, compute_compass_pose(c, p, &pose));
        EXPECT_EQ(0, pose.has_bar) << r;
    }
    // Every opening to 1000 in steps of 0.01: finite, legs whole.
    for (int step = 0; step <= 100000; ++step) {
        const double p[2] = {step * 0.01, 0};
        ASSERT_EQ(1, compute_compass_pose(c, p, &pose));
        ASSERT_TRUE(finite_pose(pose)) << p[0];
        ASSERT_NEAR(COMPASS_UPPER_SEGMENT, distance(pose.root, pose.knee), 1e-6) << p[0];
    }
    const double far[2] = {500, 0};
    ASSERT_EQ(1, compute_compass_pose(c, far, &pose));
    EXPECT_EQ(1, pose.has_bar);
    EXPECT_NEAR(500 - 78.05 - 36.4 - pose.knee[0], pose.bar_length, 1e-9);

    const double bad[2] = {NAN, 0};
    EXPECT_EQ(0, compute_compass_pose(c, bad, &pose));
    EXPECT_EQ(0, compute_compass_pose(nullptr, c, &pose));
}

// Tick counts, pens and numbers of rulers of 1, 189 and 378 view pixels.
TEST(InstrumentDrawing, RulerTicksPensAndLabels) {
    struct Row {
        double length;
        int ticks;
    } rows[] = {{0, 3}, {1, 3}, {189, 53}, {378, 103}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.length);
        const double a[2] = {50, 60}, b[2] = {50 + row.length, 60};
        RulerFrame frame;
        ASSERT_EQ(1, compute_ruler_frame(a, b, &frame));
        double first, last;
        ASSERT_EQ(1, get_ruler_tick_range(&frame, nullptr, &first, &last));
        EXPECT_EQ(0, first);
        EXPECT_EQ(row.ticks - 1, last);
    }
    const double a[2] = {0, 0}, b[2] = {189, 0};
    RulerFrame frame;
    ASSERT_EQ(1, compute_ruler_frame(a, b, &frame));
    EXPECT_NEAR(2 * 37.8, frame.model_y[1], 1e-12);   // 2 cm wide
    EXPECT_EQ(189, frame.model_x[0]);
    EXPECT_EQ(5, frame.model_z[2]);
    struct TickRow {
        int i;
        double length;
        int pen;
        const char *label;
        int size;
    } ticks[] = {{0, 12, 2, "<b>0</b>", 14}, {1, 8, 1, nullptr, 0},   {5, 10, 1, nullptr, 0},
                 {10, 12, 2, "1", 12},       {50, 12, 2, "<b>5</b>", 14}, {52, 8, 1, nullptr, 0}};
    for (const TickRow &row : ticks) {
        SCOPED_TRACE(row.i);
        InstrumentTick tick;
        ASSERT_EQ(1, get_ruler_tick(&frame, row.i, &tick));
        EXPECT_NEAR(row.i * 3.78, tick.start[0], 1e-9);
        EXPECT_EQ(row.length, tick.length);
        EXPECT_EQ(row.pen, tick.pen_size);
        // Ticks stand on the +90 degree side of the direction.
        EXPECT_NEAR(row.length, tick.end[1] - tick.start[1], 1e-12);
        if (row.label) {
            ASSERT_EQ(1, tick.label_count);
            EXPECT_STREQ(row.label, tick.labels[0].text);
            EXPECT_EQ(row.size, tick.labels[0].font_size);
        } else {
            EXPECT_EQ(0, tick.label_count);
        }
    }
    InstrumentTick tick;
    EXPECT_EQ(0, get_ruler_tick(&frame, 53, &tick));
    EXPECT_EQ(0, get_ruler_tick(&frame, -1, &tick));
}

// A ruler a script stretched 10^7 cm away asks only for the ticks in view,
// numbered from its start.
TEST(InstrumentDrawing, LongRulerDrawsOnlyTheTicksInView) {
    const double a[2] = {-3.78e8, 300}, b[2] = {3.78e8, 300};
    RulerFrame frame;
    ASSERT_EQ(1, compute_ruler_frame(a, b, &frame));
    EXPECT_GT(frame.tick_count, 1e8);
    const double clip[4] = {0, 0, 1000, 700};
    double first, last;
    ASSERT_EQ(1, get_ruler_tick_range(&frame, clip, &first, &last));
    EXPECT_LT(last - first, 400);
    InstrumentTick tick;
    ASSERT_EQ(1, get_ruler_tick(&frame, first, &tick));
    EXPECT_GE(tick.start[0], -61);
    EXPECT_LT(tick.start[0], -50);
    ASSERT_EQ(1, get_ruler_tick(&frame, last, &tick));
    EXPECT_LE(tick.start[0], 1061);
    // The tick at x = 0 carries the number of its centimetre from A.
    ASSERT_EQ(1, get_ruler_tick(&frame, 1e8, &tick));
    EXPECT_NEAR(0, tick.start[0], 1e-6);
    ASSERT_EQ(1, tick.label_count);
    EXPECT_STREQ("<b>10000000</b>", tick.labels[0].text);
    // A ruler away from the view has no ticks to draw.
    const double above[4] = {0, 1000, 1000, 700};
    EXPECT_EQ(0, get_ruler_tick_range(&frame, above, &first, &last));
}

// A ruler whose start lies so far off (a point run away to 10^15 cm) that
// its tick numbers in view no longer differ by one: the range given must
// still be one the drawing can walk tick by tick, or none.
TEST(InstrumentDrawing, RulerFromAFarAwayStartGivesAWalkableRange) {
    const double clip[4] = {0, 0, 1000, 700};
    for (double far : {-3.78e16, -3.78e17, -3.78e20}) {
        SCOPED_TRACE(far);
        const double a[2] = {far, 300}, b[2] = {500, 300};
        RulerFrame frame;
        ASSERT_EQ(1, compute_ruler_frame(a, b, &frame));
        double first = 0, last = -1;
        if (!get_ruler_tick_range(&frame, clip, &first, &last)) continue;
        EXPECT_GT(first + 1, first) << "the next tick has the same number";
        EXPECT_LT(last - first, 400);
    }
}

// The sector of a measured 45.5 degrees, the graduation and its two scales,
// flipped when the measured point lies on the other side.
TEST(InstrumentDrawing, ProtractorFanTicksAndNumbers) {
    const double angle = 45.5 * M_PI / 180;
    const double points[6] = {300, 300, 400, 300, 300 + 100 * cos(angle), 300 - 100 * sin(angle)};
    ProtractorFrame frame;
    ASSERT_EQ(1, compute_protractor_frame(6, points, &frame));
    EXPECT_NEAR(45.5, frame.angle, 1e-9);
    double fan[2 * 64];
    ASSERT_EQ(48, get_protractor_fan(&frame, fan, 64));
    EXPECT_EQ(300, fan[0]);
    EXPECT_NEAR(points[4], 300 + (fan[2 * 47] - 300) * 100 / 250, 1e-9);
    EXPECT_NEAR(points[5], 300 + (fan[2 * 47 + 1] - 300) * 100 / 250, 1e-9);
    EXPECT_EQ(10, get_protractor_fan(&frame, fan, 10));

    int ticks = 0, labels = 0;
    InstrumentTick tick;
    for (int x = 0; x <= 180; ++x) {
        ASSERT_EQ(1, get_protractor_tick(&frame, x, &tick));
        ++ticks;
        labels += tick.label_count;
        EXPECT_EQ(x % 10 == 0 ? 2 : 1, tick.pen_size);
        EXPECT_NEAR(PROTRACTOR_RADIUS, distance(frame.centre, tick.start), 1e-9);
        EXPECT_NEAR(PROTRACTOR_RADIUS - tick.length, distance(frame.centre, tick.end), 1e-9);
    }
    EXPECT_EQ(181, ticks);
    EXPECT_EQ(37, labels);
    EXPECT_EQ(0, get_protractor_tick(&frame, 181, &tick));
    ASSERT_EQ(1, get_protractor_tick(&frame, 30, &tick));
    EXPECT_STREQ("30", tick.labels[0].text);
    EXPECT_STREQ("150", tick.labels[1].text);
    ASSERT_EQ(1, get_protractor_tick(&frame, 90, &tick));
    EXPECT_EQ(16, tick.labels[0].font_size);
    EXPECT_NEAR(238, distance(frame.centre, tick.labels[0].origin), 1e-9);

    // The measured point below the reference line (y down): flipped numbers.
    const double other[6] = {300, 300, 400, 300, 300, 400};
    ASSERT_EQ(1, compute_protractor_frame(6, other, &frame));
    EXPECT_EQ(1, frame.flipped);
    EXPECT_NEAR(90, frame.angle, 1e-6);
    ASSERT_EQ(1, get_protractor_tick(&frame, 30, &tick));
    EXPECT_STREQ("150", tick.labels[0].text);
    EXPECT_STREQ("30", tick.labels[1].text);
}

// A centre alone, or a measured point on the centre: the model along +x, no
// sector and no NaN anywhere.
TEST(InstrumentDrawing, ProtractorWithoutAMeasuredAngle) {
    ProtractorFrame frame;
    const double centre[2] = {10, 20};
    ASSERT_EQ(1, compute_protractor_frame(2, centre, &frame));
    EXPECT_EQ(250, frame.model_x[0]);
    EXPECT_EQ(250, frame.model_y[1]);
    double fan[16];
    EXPECT_EQ(0, get_protractor_fan(&frame, fan, 8));
    const double on_centre[6] = {10, 20, 10, 120, 10, 20};
    ASSERT_EQ(1, compute_protractor_frame(6, on_centre, &frame));
    EXPECT_EQ(0, frame.angle);
    EXPECT_EQ(0, frame.flipped);
    EXPECT_EQ(0, get_protractor_fan(&frame, fan, 8));
    EXPECT_TRUE(isfinite(frame.o[0]) && isfinite(frame.v[1]));
    // Five doubles hold no whole measured point: it is not read.
    const double partial[5] = {10, 20, 110, 20, 10};
    ASSERT_EQ(1, compute_protractor_frame(5, partial, &frame));
    EXPECT_EQ(0, frame.angle);
    EXPECT_EQ(0, compute_protractor_frame(1, centre, &frame));
}

TEST(InstrumentDrawing, SetSquareAxes) {
    const double points[4] = {100, 200, 100 + 8.4, 200};
    double origin[3], x[3], y[3], z[3];
    ASSERT_EQ(1, compute_set_square_frame(4, points, origin, x, y, z));
    EXPECT_EQ(100, origin[0]);
    EXPECT_EQ(200, origin[1]);
    EXPECT_NEAR(100, x[0], 1e-9);
    EXPECT_NEAR(0, x[1], 1e-12);
    EXPECT_NEAR(8.4 / 0.189, y[1], 1e-9);
    EXPECT_EQ(0, y[0]);
    EXPECT_EQ(5, z[2]);
    EXPECT_EQ(0, compute_set_square_frame(3, points, origin, x, y, z));
    EXPECT_EQ(0, x[0]);
}

// The built-in models: thirteen compass parts of the lengths the pose needs;
// the ruler, set square and protractor each a few hundred triangles in their
// unit frames, queued translucent through the axes, and nothing for a
// flattened axis.
TEST(InstrumentDrawing, BuiltInModelsAndTheirQueue) {
    const std::string compass_text = read_source_file("resources/opengl/compasses.xml");
    Model3D *compass = read_scene_model(compass_text.data(), (int)compass_text.size());
    ASSERT_NE(nullptr, compass);
    ASSERT_EQ(13u, compass->mesh_count);
    EXPECT_NEAR(262.33, compass->meshes[4].zmax - 0, 1.0);
    EXPECT_NEAR(150.83, compass->meshes[3].zmax, 1.0);
    EXPECT_NEAR(111.5, compass->meshes[5].zmax, 1e-6);
    EXPECT_NEAR(1, compass->meshes[0].zmax, 1e-9);
    EXPECT_NEAR(18, compass->meshes[2].xmax - compass->meshes[2].xmin, 1e-6);
    for (unsigned i = 0; i < compass->mesh_count; ++i) {
        EXPECT_NE(nullptr, compass->meshes[i].material) << i;
        EXPECT_GE(compass->meshes[i].zmin, -1e-9) << i;
    }
    free_model3d(compass);

    compute_gl_view(1000, 700, 1000, 700, 0, 0, 0, 0, 90, 0, 1, 0);
    get_gl_view_state()->pass = 0;
    DrawStyle style;
    get_instrument_face_style(&style);
    const char *files[] = {"ruler.xml", "draft.xml", "protractor.xml"};
    for (const char *file : files) {
        SCOPED_TRACE(file);
        const std::string text = read_source_file(std::string("resources/opengl/") + file);
        Model3D *model = read_scene_model(text.data(), (int)text.size());
        ASSERT_NE(nullptr, model);
        unsigned triangles = 0;
        for (unsigned i = 0; i < model->mesh_count; ++i) triangles += model->meshes[i].triangle_count;
        EXPECT_GE(triangles, 12u);
        EXPECT_LE(triangles, 1000u);
        EXPECT_NEAR(0, model->zmin, 1e-9);
        EXPECT_NEAR(1, model->zmax, 1e-9);
        const double origin[3] = {500, 350, 0}, x[3] = {100, 0, 0}, y[3] = {0, 50, 0}, z[3] = {0, 0, 5};
        clear_transparent_queue();
        EXPECT_EQ((int)triangles, queue_model_transparent(model, origin, x, y, z, &style));
        EXPECT_EQ((int)triangles, get_transparent_queue_count());
        // Lit without the highlight that would wash the pale faces out.
        int matte = 0;
        for (int i = 0; i < get_transparent_queue_count(); ++i) matte += get_transparent_queue_entry(i)->matte;
        EXPECT_EQ((int)triangles, matte);
        const double flat[3] = {1e-13, 0, 0};
        clear_transparent_queue();
        EXPECT_EQ(0, queue_model_transparent(model, origin, x, flat, z, &style));
        EXPECT_EQ(0, get_transparent_queue_count());
        free_model3d(model);
    }
    // Ruler: graduation edge along y = 0; protractor: the half-disc below.
    const std::string ruler_text = read_source_file("resources/opengl/ruler.xml");
    Model3D *ruler = read_scene_model(ruler_text.data(), (int)ruler_text.size());
    ASSERT_NE(nullptr, ruler);
    EXPECT_NEAR(0, ruler->xmin, 1e-9);
    EXPECT_NEAR(1, ruler->xmax, 1e-9);
    EXPECT_NEAR(0, ruler->ymin, 1e-9);
    EXPECT_NEAR(1, ruler->ymax, 1e-9);
    free_model3d(ruler);
    const std::string protractor_text = read_source_file("resources/opengl/protractor.xml");
    Model3D *protractor = read_scene_model(protractor_text.data(), (int)protractor_text.size());
    ASSERT_NE(nullptr, protractor);
    EXPECT_NEAR(-1, protractor->xmin, 1e-9);
    EXPECT_NEAR(1, protractor->xmax, 1e-9);
    EXPECT_NEAR(-1, protractor->ymin, 1e-6);
    EXPECT_NEAR(0, protractor->ymax, 1e-9);
    free_model3d(protractor);
    clear_transparent_queue();
    reset_view_matrices();
}
