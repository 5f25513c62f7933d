/*
 * Builds documents with create_document and checks their template contents, their style services
 * and the callbacks their figure receives. It also checks how pointer pixels map to page points in
 * the 3D view and how the elapsed-time clock counts. The page and background names depend on
 * whether an EnglishApplication is in scope: with one they are named, and without one they are
 * null. RecordingHitTest can't capture state, so it reports each call through the global g_hit,
 * which every case resets first. The clock test installs its own time source before it creates the
 * document and removes it at the end, so tests after it read the clock set by
 * set_core_clock(nullptr).
 */
#include "core/document/core_application.h"
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/string_tables.h"
#include "core/base/core_clock.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/object_styles.h"
#include "core/model/picking.h"
#include "core/render/gl_frame.h"
#include "tests/support/document_fixtures.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <math.h>
#include <string>
#include <vector>

namespace {

// get_ptr_array_item returns null for an index below zero or at or past the count, so a missing
// page comes back as a null Page pointer rather than a read past the array.
Page *PageAt(CoreDocument *document, int index) {
    return static_cast<Page *>(get_ptr_array_item(document->pages, index));
}

// On a fresh page, cell 0 holds the page's own layer and cell 1 holds the shared background, as
// ExpectFreshDocument checks.
DocumentLayer *LayerOfPage(const Page *page, int cell) {
    return static_cast<DocumentLayer *>(get_ptr_array_item(page->layers, cell));
}

// What a fresh document from template 0 holds.
void ExpectFreshDocument(CoreDocument *document, bool named) {
    // A fatal ASSERT here returns only from this helper, so the calling test goes on and still
    // reaches its free_document call.
    ASSERT_NE(nullptr, document);
    ASSERT_NE(nullptr, document->figure);
    EXPECT_EQ(document, document->figure->document);
    ASSERT_EQ(3, get_page_count(document));
    // current_page counts from 1 while PageAt counts from 0, so page 1 is the item at index 0.
    EXPECT_EQ(1, document->current_page);
    // One shared background plus one own layer for each of the three pages gives 4.
    ASSERT_EQ(4, get_ptr_array_count(document->layers)) << "the background and three own layers";
    DocumentLayer *background = static_cast<DocumentLayer *>(document->layers->items[0]);
    EXPECT_EQ(1, background->shared);
    EXPECT_EQ(DOCUMENT_LAYER_PICKABLE, background->flags);
    const char *page_names[] = {"Page 1", "Page 2", "Page 3"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Page *page = PageAt(document, i);
        // With an application's texts the pages are named "Page N"; without them every name stays
        // null.
        EXPECT_STREQ(named ? page_names[i] : nullptr, page->name);
        ASSERT_EQ(2, get_ptr_array_count(page->layers));
        EXPECT_EQ(page->own_layer_id, LayerOfPage(page, 0)->id);
        // This is pointer equality, so each page must reference the same background object, not
        // its own copy.
        EXPECT_EQ(background, LayerOfPage(page, 1)) << "every page shows the one background";
        EXPECT_EQ(0, page->azimuth_locked);
    }
    EXPECT_STREQ(named ? "Shared background" : nullptr, background->name);
    EXPECT_EQ(-1, document->score_max);
    EXPECT_EQ(1, document->tooltips_enabled);
    EXPECT_EQ(1, document->undo_enabled);
    EXPECT_EQ(0, document->pages_browser_enabled);
    EXPECT_EQ(0, document->animated);
    EXPECT_EQ(1, document->blocks_realistic);
    EXPECT_EQ(0, document->modified);
    EXPECT_EQ(0, document->settings_modified);
    EXPECT_EQ(100, document->redraw_interval);
    EXPECT_EQ(21.0, document->page_width);
    EXPECT_EQ(14.85, document->page_height);
    EXPECT_STREQ("Arial", document->default_font_name);
    EXPECT_EQ(18, document->default_font_size);
    EXPECT_EQ(8, document->style_palette[STYLE_KIND_POINT].point_shape);
    EXPECT_EQ(0.1, document->style_palette[STYLE_KIND_POLYGON].fill_color[1]);
    EXPECT_EQ(1, document->figure->view_3d);
    EXPECT_EQ(0, document->figure->timer_mode);
    EXPECT_NE(nullptr, document->undo_history);
    EXPECT_NE(nullptr, document->selection_attributes);
    // Page 1 is shown: its own layer is active, the background drawn with it.
    int active = 0;
    // get_active_layer returns 1 and writes the layer id; the figure then has two layers, the
    // page's own layer and the background.
    ASSERT_EQ(1, get_active_layer(document->figure, &active));
    EXPECT_EQ(PageAt(document, 0)->own_layer_id, active);
    EXPECT_EQ(2, document->figure->layer_count);
}

}  // namespace

TEST(CoreDocument, NewDocumentHoldsTheCreatorTemplate) {
    EnglishApplication english;
    CoreDocument *document = create_document();
    ExpectFreshDocument(document, true);
    // The application's ui_strings become the fallback of the document's string table while the
    // application object is alive.
    EXPECT_EQ(english.application->ui_strings, document->string_table->fallback);
    EXPECT_EQ(document->figure, get_document_figure(document));
    EXPECT_EQ(nullptr, get_document_figure(nullptr));
    free_document(document);
    // Freeing a null document returns 0 instead of failing.
    EXPECT_EQ(0, free_document(nullptr));
}

TEST(CoreDocument, WithoutTextsPagesAndBackgroundHaveNoName) {
    // This passes only if the EnglishApplication objects of earlier tests are no longer registered
    // once those tests end.
    ASSERT_EQ(nullptr, get_core_application());
    CoreDocument *document = create_document();
    ExpectFreshDocument(document, false);
    free_document(document);
}

TEST(CoreDocument, PlayerTemplateGivesOneLockedPageAndKeepsThePalette) {
    EnglishApplication english;
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    StylePaletteEntry palette[STYLE_KIND_COUNT];
    // The palette is copied before the template is applied again, so the memcmp below proves the
    // change keeps the document's styles.
    memcpy(palette, document->style_palette, sizeof palette);
    document->modified = 1;
    ASSERT_EQ(1, init_document_from_template(document));
    ASSERT_EQ(1, get_page_count(document));
    EXPECT_EQ(1, document->current_page);
    EXPECT_STREQ("Page 1", PageAt(document, 0)->name);
    EXPECT_EQ(1, PageAt(document, 0)->azimuth_locked);
    EXPECT_EQ(1, PageAt(document, 0)->elevation_locked);
    EXPECT_EQ(2, get_ptr_array_count(document->layers)) << "the background and one own layer";
    EXPECT_EQ(0, memcmp(palette, document->style_palette, sizeof palette));
    EXPECT_EQ(0, document->modified);
    // Template 2 is refused with 0, while the document already freed by the earlier init stays
    // valid for free_document.
    EXPECT_EQ(0, apply_document_template(2, document));
    free_document(document);
}

TEST(CoreDocument, RunningOutOfMemoryAnywhereGivesNoDocumentAndLeaksNothing) {
    EnglishApplication english;
    int failures = 0;
    CoreDocument *document = nullptr;
    // Each attempt raises the countdown by one, until create_document returns a document; the cap
    // of 100000 bounds the loop if it never does.
    for (long successes = 0; successes < 100000 && !document; ++successes) {
        set_allocation_failure_countdown(successes);
        document = create_document();
        // The countdown is switched off right away, so the checks and frees that follow are never
        // themselves failed.
        set_allocation_failure_countdown(-1);
        if (!document) ++failures;
    }
    // More than 20 failed attempts means at least 21 different allocation points were each made to
    // fail before the document could be built.
    EXPECT_GT(failures, 20);
    ExpectFreshDocument(document, true);
    free_document(document);
}

TEST(CoreDocument, StyleKindOfEveryClass) {
    // The kind of each listed class; every other class has none.
    std::vector<int> expected(90, -1);
    const struct {
        int kind;
        std::vector<int> classes;
    } rows[] = {
        {STYLE_KIND_POINT, {1, 2, 3, 5, 6, 7, 8, 9}},   {STYLE_KIND_LINE, {10, 11, 12, 13, 14, 16}},
        {STYLE_KIND_VECTOR, {17, 18, 19}},              {STYLE_KIND_CIRCLE, {20, 21, 22, 24}},
        {STYLE_KIND_ARCCIRCLE, {23, 25}},               {STYLE_KIND_POLYGON, {15, 26, 27, 28, 78}},
        {STYLE_KIND_LOCUS, {29, 30}},                   {STYLE_KIND_CONIC, {31, 32, 33, 34}},
        {STYLE_KIND_TEXT, {39, 41}},                    {STYLE_KIND_TEXTZONE, {40}},
        {STYLE_KIND_BUTTON, {42, 43}},                  {STYLE_KIND_PRISM, {45, 46}},
        {STYLE_KIND_PYRAMID, {47, 48}},                 {STYLE_KIND_REGULARPOLYHEDRON, {49, 50}},
        {STYLE_KIND_NET, {58, 59}},                     {STYLE_KIND_CYLINDER, {51, 52}},
        {STYLE_KIND_CONE, {53, 54}},                    {STYLE_KIND_SPHERE, {55, 56}},
        {STYLE_KIND_MODEL3, {75, 76, 77}},              {STYLE_KIND_SLIDER, {44}},
        {STYLE_KIND_QCM, {81}},                         {STYLE_KIND_FACET, {60, 61, 62}},
        {STYLE_KIND_MEDIA, {65, 66, 67}},               {STYLE_KIND_GROUP, {57}},
    };
    // The six listed classes without a style kind are counted here but keep -1 in expected.
    int listed = 6;  // the numbers, the timer, the expression, the calculator and the action
    for (const auto &row : rows)
        for (int c : row.classes) {
            expected[c] = row.kind;
            ++listed;
        }
    // The rows name 65 classes; with the 6 above that makes 71, so adding or dropping a class in
    // the rows breaks this count.
    EXPECT_EQ(71, listed);
    // Starting at -3 checks that negative classes also give -1; classes from 90 up aren't probed.
    for (int c = -3; c < 90; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(c < 0 ? -1 : expected[c], get_class_style_kind(c));
    }
}

TEST(CoreDocument, DefaultStyleOfAClassComesFromThePalette) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    auto style_of = figure->callbacks.services.get_class_default_style;
    ASSERT_NE(nullptr, style_of);
    StyleAttributes style;
    struct Case {
        int object_class;
        int result;
        int point_shape;
        double pen_red;
        int filled;
        double fill_alpha;
    } cases[] = {
        {36, 0, 0, 0, 0, 0},           // a number has no palette style
        {64, 0, 0, 0, 0, 0},           // nor a macro
        {15, 1, 0, 1.0, 1, 0.2},       // an edge is styled as a polygon
        {1, 1, 8, 0.8, 0, 0.5},        // a point keeps its shape
        {57, 1, 0, 0.0, 0, 1.0},       // a group
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.object_class);
        // Filling the record with 0x5a bytes makes the display_flags check below prove that the
        // service clears the fields it doesn't set.
        memset(&style, 0x5a, sizeof style);
        EXPECT_EQ(c.result, style_of(figure, c.object_class, &style));
        // A class with no palette style returns 0, and the record isn't inspected.
        if (!c.result) continue;
        EXPECT_EQ(c.point_shape, style.point_shape);
        EXPECT_EQ(c.pen_red, style.pen_color[0]);
        EXPECT_EQ(2, style.pen_size);
        EXPECT_EQ(c.filled, style.filled);
        EXPECT_EQ(c.fill_alpha, style.fill_color[3]);
        EXPECT_EQ(0, style.display_flags) << "the rest of the record is cleared";
    }
    // Point shape 9 is outside 1..8: the call still succeeds, but it reports shape 0.
    document->style_palette[STYLE_KIND_POINT].point_shape = 9;
    EXPECT_EQ(1, style_of(figure, 1, &style));
    EXPECT_EQ(0, style.point_shape) << "shapes outside 1..8 give none";
    // Without the figure's back pointer to its document no palette is reachable, so the service
    // returns 0; the pointer is restored before the document is freed.
    figure->document = nullptr;
    EXPECT_EQ(0, style_of(figure, 1, &style));
    figure->document = document;

    const char *font = nullptr;
    double size = 0;
    EXPECT_EQ(1, figure->callbacks.services.get_default_font(figure, &font, &size));
    EXPECT_STREQ("Arial", font);
    EXPECT_EQ(18, size);
    EXPECT_EQ(nullptr, figure->callbacks.services.get_new_button_command);
    // The string made by duplicate_text is handed back through the figure's free_string service,
    // which reports 1.
    EXPECT_EQ(1, figure->callbacks.services.free_string(figure, duplicate_text("host text")));
    free_document(document);
}

namespace {

// Records the last call of the host image test: the call count, the mapped (u, v), the media key,
// and the answer to give back.
struct HitTestCall {
    int calls;
    double u, v;
    std::string key;
    int answer;
};
HitTestCall g_hit;

int RecordingHitTest(CoreDocument *document, const char *media_key, double u, double v) {
    ++g_hit.calls;
    g_hit.u = u;
    g_hit.v = v;
    // A null key is stored as an empty string, because building a std::string from a null pointer
    // isn't allowed.
    g_hit.key = media_key ? media_key : "";
    return g_hit.answer;
}

}  // namespace

TEST(CoreDocument, ImageHitTestMapsThePointIntoTheImage) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    auto hit = figure->callbacks.services.hit_test_image;
    const double square[8] = {100, 100, 300, 100, 300, 300, 100, 300};  // P0, P1, P2, P3
    const double sliver[8] = {100, 100, 103, 100, 103, 103, 100, 103};  // 3 x 3 pixels: no area to test
    Point2D inside = {150, 250};
    // With no host test installed, the image counts as opaque everywhere and the service answers
    // 1.
    EXPECT_EQ(1, hit(figure, "key", 8, square, &inside)) << "opaque without a host test";

    document->image_hit_test = RecordingHitTest;
    struct Case {
        const char *name;
        const double *corners;
        int count;
        Point2D point;
        int answer;
        int result;
        int calls;
        double u, v;
    } cases[] = {
        {"inside", square, 8, {150, 250}, 0, 0, 1, 0.25, 0.75},
        {"opaque inside", square, 8, {200, 200}, 1, 1, 1, 0.5, 0.5},
        {"outside is clamped to the border", square, 8, {400, -50}, 1, 1, 1, 1.0, 0.0},
        {"degenerate quadrilateral", sliver, 8, {500, 500}, 0, 1, 0, 0, 0},
        {"not four corners", square, 6, {150, 250}, 1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with u and v at -1, so values left from a previous call can't pass the
        // checks.
        g_hit = HitTestCall{0, -1, -1, "", c.answer};
        // For the square, u runs along P0 to P1 and v along P0 to P3: the point (150, 250) gives u
        // = (150 - 100) / 200 = 0.25 and v = (250 - 100) / 200 = 0.75. The point (400, -50) clamps
        // to u = 1, v = 0. The sliver answers 1 and a corner count other than 8 answers 0, and
        // neither of them calls the host.
        EXPECT_EQ(c.result, hit(figure, "cafe", c.count, c.corners, &c.point));
        EXPECT_EQ(c.calls, g_hit.calls);
        if (!c.calls) continue;
        EXPECT_DOUBLE_EQ(c.u, g_hit.u);
        EXPECT_DOUBLE_EQ(c.v, g_hit.v);
        EXPECT_EQ("cafe", g_hit.key);
    }
    free_document(document);
}

TEST(CoreDocument, FigureNoticesMarkTheDocumentModified) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    const FigureNotifyCallbacks &notices = figure->callbacks.notices;
    struct Case {
        const char *name;
        int (*notice)(Figure *);
        int marks;
    } cases[] = {
        {"objects added", notices.objects_changed, 1}, {"objects deleted", notices.objects_deleted, 1},
        {"objects moved", notices.objects_moved, 1},   {"states changed", notices.states_changed, 1},
        {"text edit begins", notices.text_edit_begins, 0}, {"text edit ends", notices.text_edit_ends, 0},
        {"tool changed", notices.tool_changed, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.notice);
        // modified is cleared before each notice, so a notice that must not mark the document
        // shows up as 0 even after an earlier case set it to 1.
        document->modified = 0;
        EXPECT_EQ(1, c.notice(figure));
        EXPECT_EQ(c.marks, document->modified);
    }
    EXPECT_NE(nullptr, notices.host_action);
    free_document(document);
}

TEST(CoreDocument, PointerPixelsReachTheFigureInThe3DView) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    ASSERT_EQ(1, figure->view_3d);
    set_figure_size(figure, 800, 600);
    // The page view's flat view of a page as large as the widget.
    compute_gl_view(800, 600, 800, 600, 0, 0, 0, 0, 90, 0, 1, 0);
    struct Case {
        int origin_x, origin_y;
        double zoom;
    } views[] = {{0, 0, 1.0}, {400, 300, 1.0}, {123, 457, 0.37}, {-50, 900, 3.3}};
    for (const Case &view : views) {
        set_figure_origin(figure, view.origin_x, view.origin_y);
        set_figure_scale(figure, view.zoom);
        // Steps of 37 and 41 sample the widget on a grid instead of at every pixel.
        for (int x = 0; x < 800; x += 37)
            for (int y = 0; y < 600; y += 41) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " zoom " + std::to_string(view.zoom));
                int fx = -1, fy = -1;
                ASSERT_EQ(1, screen_to_figure_pixel(&fx, figure, &fy, x, y));
                EXPECT_EQ(x, fx);
                EXPECT_EQ(y, fy);
                Point2D point = figure->last_pointer_cm;
                ASSERT_EQ(1, project_figure_point(&point, figure));
                // The tolerance shrinks as the zoom grows: at zoom 0.37 it is 1 / (0.37 * 37.8),
                // about 0.0715; at zoom 3.3 it is about 0.008.
                EXPECT_NEAR(figure->last_pointer_cm.x, point.x, 1.0 / (view.zoom * 37.8));
                EXPECT_NEAR(figure->last_pointer_cm.y, point.y, 1.0 / (view.zoom * 37.8));
            }
    }
    free_document(document);
}

// Turned down toward the horizon, the pointer going up the view reaches page
// points ever farther ahead while they are in sight; over the sky, whose rays
// meet the page only behind the viewer, and past the far end of the view the
// page point is out of sight. The conversion itself still answers, so that
// what stands upright on the screen there stays within reach.
TEST(CoreDocument, PagePointsOverTheSkyAreOutOfSight) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    set_figure_size(figure, 800, 600);
    struct View {
        double elevation, azimuth;
    } views[] = {{5, 0}, {5, 90}, {5, -135}, {20, 30}, {40, 0}, {90, 0}};
    for (const View &view : views) {
        SCOPED_TRACE("elevation " + std::to_string(view.elevation) + " azimuth " + std::to_string(view.azimuth));
        // Each view is rebuilt with the given elevation and azimuth before the pointer walks up
        // the middle column.
        compute_gl_view(800, 600, 800, 600, 0, 0, 0, 0, view.elevation, view.azimuth, 1, 1);
        int fx = 0, fy = 0;
        ASSERT_EQ(1, screen_to_figure_pixel(&fx, figure, &fy, 400, 300));
        // The centre of the view always looks at a page point in sight.
        EXPECT_EQ(0, is_pointer_page_point_unseen(figure));
        // This is the horizontal part of the centre ray, the direction that counts as ahead for
        // this view.
        const Point3D ahead = {figure->last_ray_far.x - figure->last_ray_near.x,
                               figure->last_ray_far.y - figure->last_ray_near.y, 0};
        bool sky_seen = false, first = true;
        Point2D previous = {0, 0};
        // The walk goes from the bottom row upward in steps of 3 pixels.
        for (int y = 599; y >= 0; y -= 3) {
            SCOPED_TRACE(y);
            ASSERT_EQ(1, screen_to_figure_pixel(&fx, figure, &fy, 400, y));
            const int unseen = is_pointer_page_point_unseen(figure);
            // When the far end of the ray lies higher than its near end, the ray climbs away from
            // the page, so the point it meets must be reported unseen.
            if (figure->last_ray_far.z > figure->last_ray_near.z) {
                sky_seen = true;
                EXPECT_EQ(1, unseen) << "a ray going up from above the page";
            }
            if (y == 599) {
                EXPECT_EQ(0, unseen);
            }
            if (unseen) continue;
            Point2D page = {0, 0};
            ASSERT_EQ(1, pixel_to_figure_coord(figure, &page.x, 'x', fx));
            ASSERT_EQ(1, pixel_to_figure_coord(figure, &page.y, 'y', fy));
            // A page point in sight stays within 200 in the sum of its absolute coordinates.
            EXPECT_LT(fabs(page.x) + fabs(page.y), 200.0);
            if (!first) {
                // The step between successive page points is projected onto the ahead direction.
                // It may go back by at most 2 / 37.8 times the length of that direction, plus
                // 1e-9, which lets small rounding pass while points keep moving farther ahead.
                const double step = (page.x - previous.x) * ahead.x + (page.y - previous.y) * ahead.y;
                EXPECT_GE(step, -1e-9 - 2 / 37.8 * sqrt(ahead.x * ahead.x + ahead.y * ahead.y));
            }
            first = false;
            previous = page;
        }
        // Only the low views show the sky.
        EXPECT_EQ(view.elevation < 10, sky_seen);
    }
    // Outside the 3D view no page point is unseen, and a null figure also gives 0.
    figure->view_3d = 0;
    EXPECT_EQ(0, is_pointer_page_point_unseen(figure));
    EXPECT_EQ(0, is_pointer_page_point_unseen(nullptr));
    free_document(document);
}

TEST(CoreDocument, ElapsedTimeOfAStoppedClockIsZero) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    document->elapsed_seconds = 500;
    // On a freshly created document the clock isn't running, so an update drops the 500 s set by
    // hand to 0.
    EXPECT_EQ(1, update_document_elapsed_time(document));
    EXPECT_EQ(0, document->elapsed_seconds);
    // A start time of 1 lies far in the past, so the update adds more than a million seconds and
    // moves clock_start up to the present reading.
    document->clock_start = 1;  // started long ago
    EXPECT_EQ(1, update_document_elapsed_time(document));
    EXPECT_GT(document->elapsed_seconds, 1000000);
    EXPECT_GT(document->clock_start, 1);
    EXPECT_EQ(0, update_document_elapsed_time(nullptr));
    free_document(document);
}

// A file may give any 64-bit elapsed time: the running clock adds to it
// without wrapping round to a negative time, which would save none.
TEST(CoreDocument, ElapsedTimeAtTheLimitStaysThere) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    document->elapsed_seconds = INT64_MAX - 5;
    document->clock_start = 1;  // started long ago
    EXPECT_EQ(1, update_document_elapsed_time(document));
    // Adding the running time to INT64_MAX - 5 saturates at INT64_MAX instead of wrapping to a
    // negative value.
    EXPECT_EQ(INT64_MAX, document->elapsed_seconds);
    free_document(document);
}

// The calendar clock set back while the clock runs (by hand, or by the
// system's time keeping) takes no time off the elapsed time already counted,
// which would otherwise shrink, or turn negative and be saved no more; the
// time counts on from the new reading.
TEST(CoreDocument, ElapsedTimeNeverGoesBackWithTheCalendarClock) {
    static long long now = 0;
    // The lambda captures nothing, so it converts to a plain function pointer; it can read now
    // only because now is static.
    set_core_clock([]() -> long long { return now; });
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    const struct {
        long long now;
        int64_t elapsed;
    } steps[] = {
        {1000, 600},  // started at 1000, 600 s read from the file
        {1100, 700},
        {400, 700},   // set back by 700 s
        {460, 760},
        {460, 760},
        {2000, 2300},
    };
    now = 1000;
    ASSERT_EQ(1, set_document_clock_running(document, 1));
    // The 600 s are set after the clock starts, as a value read from a file would be.
    document->elapsed_seconds = 600;
    // Trace of the steps: at 1000 nothing has passed, so the time is 600; at 1100 it is 700; when
    // the clock reads 400 the time stays 700 and counting restarts from 400; at 460 it is 760, and
    // at 460 again still 760, since each update moves the start to the present reading; at 2000 it
    // is 760 + 1540 = 2300.
    for (const auto &s : steps) {
        SCOPED_TRACE(s.now);
        now = s.now;
        EXPECT_EQ(1, update_document_elapsed_time(document));
        EXPECT_EQ(s.elapsed, document->elapsed_seconds);
    }
    free_document(document);
    // The real clock is restored, so later tests don't read the frozen value of now.
    set_core_clock(nullptr);
}
