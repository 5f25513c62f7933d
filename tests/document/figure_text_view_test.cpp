// The view text: object states with their long, short and older names, the
// view statements, the document and clipboard forms, and the clipboard
// between two documents.
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/view_text.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/lines.h"
#include "core/geometry/nets.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/objects/number_objects.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_queries.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/object_fixtures.h"

#include "tests/support/written_figure.h"
#include <gtest/gtest.h>
#include <malloc.h>
#include <math.h>
#include <string.h>
#include <map>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

struct ViewFigure {
    Figure *figure = create_figure();
    ObjectList *list() { return figure->objects; }
    ~ViewFigure() { free_figure(&figure); }
};

std::string view_part(const std::string &text) { return text.substr(text.find("<cg_view")); }

// The view text of the last write by a walk over the whole list, with the
// line ends a figure buffer of those options has.
struct ViewPieces {
    std::string text;
    int line_ends;
};
int append_view_piece(const char *piece, void *data) {
    ViewPieces *pieces = static_cast<ViewPieces *>(data);
    pieces->text += piece;
    if (pieces->line_ends) pieces->text += "\r\n";
    return 1;
}
std::string walked_view_text(Figure *figure, const FigureWriteOptions *options) {
    ViewPieces pieces = {std::string(), options->short_keywords ? 0 : 1};
    EXPECT_EQ(1, write_view_text(figure, options, append_view_piece, &pieces));
    return pieces.text;
}

// Points 1..count with file ids 1..count, as after reading a figure text.
void add_points(ViewFigure *f, int count) {
    for (int i = 1; i <= count; ++i) create_free_point(f->list(), i, 0)->file_id = i;
}

FigureObject *object_with_file_id(ViewFigure *f, int id) {
    for (FigureObject *o = f->list()->first; o; o = o->next)
        if (o->file_id == id) return o;
    return nullptr;
}

} // namespace

TEST(ViewText, StateNamesLongShortAndOlder) {
    struct Case {
        const char *statement;
        uint32_t flag;
        int on;
    } cases[] = {
        {"movelock(2)", STATE_MOVE_LOCKED, 1}, {"lock(2)", STATE_MOVE_LOCKED, 1}, {"s04a(2)", STATE_MOVE_LOCKED, 1},
        {"s01(2)", STATE_HIDDEN, 1},           {"mask(2)", STATE_HIDDEN, 1},     {"s05(2)", STATE_UNIFORM, 1},
        {"shrink(2)", STATE_UNIFORM, 1},       {"s00(2)", STATE_SELECTED, 1},    {"editlock(2)", STATE_EDIT_LOCKED, 1},
        {"s06(2)", STATE_TEMPLATE, 1},         {"s12(2)", STATE_SCORE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        ViewFigure f;
        add_points(&f, 3);
        ASSERT_EQ(1, apply_view_statement(c.statement, f.figure));
        EXPECT_EQ(c.on ? c.flag : 0u, object_with_file_id(&f, 2)->flags & c.flag);
        EXPECT_EQ(0u, object_with_file_id(&f, 1)->flags & c.flag);
    }
    ViewFigure f;
    add_points(&f, 2);
    ASSERT_EQ(1, apply_view_statement("lock(1)", f.figure));
    ASSERT_EQ(1, apply_view_statement("unlock(1)", f.figure));
    EXPECT_EQ(0u, f.list()->first->flags & STATE_MOVE_LOCKED);
    // An object the text did not read changes nothing.
    EXPECT_EQ(1, apply_view_statement("mask(9)", f.figure));
    EXPECT_EQ(0, apply_view_statement("mask(x)", f.figure));
    EXPECT_EQ(0, apply_view_statement("no_such_statement(1)", f.figure));
}

// Animation parameters are written whether the point is animated or not;
// the count that lets the writer skip looking for them follows the records
// as they come and go.
TEST(ViewText, AnimationParametersAreWrittenWhileAnyRecordLives) {
    const int before = g_animation_records.load();
    {
        ViewFigure f;
        FigureObject *still = create_free_point(f.list(), 1, 0);
        create_free_point(f.list(), 2, 0);
        AnimationParameters parameters;
        ASSERT_EQ(1, get_animation_parameters(&parameters, still, f.figure));
        ASSERT_EQ(1, set_animation_parameters(f.figure, still, &parameters));
        EXPECT_EQ(before + 1, g_animation_records.load());
        const std::string written = view_part(write_buffer(f.figure, nullptr));
        EXPECT_NE(std::string::npos, written.find("animate(1,")) << written;
        EXPECT_EQ(std::string::npos, written.find("animate(2,")) << written;
    }
    EXPECT_EQ(before, g_animation_records.load());
}

// A point animated before any speed was set (the properties' check box)
// is written with the settings it runs with, and read back animated.
TEST(ViewText, AnAnimatedPointWithoutSettingsStaysAnimated) {
    ViewFigure f;
    FigureObject *point = create_free_point(f.list(), 1, 0);
    ASSERT_EQ(1, set_object_animated(f.figure, point, 1));
    ASSERT_TRUE(!point->runtime || !point->runtime->animation);
    const std::string text = write_buffer(f.figure, nullptr);
    EXPECT_NE(std::string::npos, view_part(text).find("animate(1,0,cms,0,1);")) << view_part(text);
    ViewFigure copy;
    ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), copy.figure, nullptr));
    FigureObject *read = object_with_file_id(&copy, 1);
    ASSERT_NE(nullptr, read);
    EXPECT_NE(0u, read->flags & STATE_ANIMATED);
    EXPECT_EQ(view_part(text), view_part(write_buffer(copy.figure, nullptr)));
}

// A point animated along its support is read back animated whatever the
// support: the read does not ask the path before the figure is worked out,
// so a point on a segment, a line or a ray keeps running after a save and a
// reopening, as one on a circle or a polygon does.
TEST(ViewText, PointsAnimatedOnAnySupportAreReadBackAnimated) {
    const struct Case {
        const char *support;
        const char *point;
    } cases[] = {
        {"create_segment(3,1,2);", "create_pointon(4,3,-2,-3,0.5);"},
        {"create_line2pts(3,1,2);", "create_pointon(4,3,-2,-3,0.5);"},
        {"create_ray2pts(3,1,2);", "create_pointon(4,3,-2,-3,0.5);"},
        {"create_circle2pts(3,1,2);", "create_pointon(4,3,-6,5,1.5);"},
        {"create_freepoint(5,0,4);create_polygon(3,1,2,5);", "create_pointon(4,3,-2,-3,0.5);"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.support);
        const std::string text = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
                                             "create_freepoint(1,-6,-3);\ncreate_freepoint(2,2,-3);\n") +
                                 c.support + "\n" + c.point +
                                 "\n</de_figure>\n<cg_view version=\"1.0.1\" format=\"1.0\">\n"
                                 "animate(4,3,cms,1,1);\n</cg_view>\n";
        ViewFigure f;
        ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), f.figure, nullptr));
        FigureObject *point = object_with_file_id(&f, 4);
        ASSERT_NE(nullptr, point);
        ASSERT_EQ(KIND_POINT_ON, point->kind);
        EXPECT_NE(0u, point->flags & STATE_ANIMATED);
        const std::string view = view_part(write_buffer(f.figure, nullptr));
        EXPECT_NE(std::string::npos, view.find(",3,cms,1,1);")) << view;  // the writer numbers the objects anew
    }
}

TEST(ViewText, FreezeTimerOnlyTakesTheTimerNumber) {
    struct Case {
        const char *symbol;
        uint32_t expected;
    } cases[] = {{"timer", STATE_TIMER_FROZEN}, {"clock", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.symbol);
        ViewFigure f;
        FigureObject *number = make_test_object(f.list(), KIND_NUMBER_FREE_SYMBOLIC, {}, sizeof(SymbolicNumberData));
        store_symbolic_number_name(number, c.symbol);
        number->file_id = 1;
        EXPECT_EQ(1, apply_view_statement("freeze_timer(1)", f.figure));
        EXPECT_EQ(c.expected, number->flags & STATE_TIMER_FROZEN);
    }
}

TEST(ViewText, ModeStatementsAndTheirOlderSpellings) {
    struct Case {
        const char *statement;
        int FigureModes::*field;
        int expected;
    } cases[] = {
        {"set_pickinterior_mode(top)", &FigureModes::pick_interior, 2},
        {"set_pickinterior_mode(none)", &FigureModes::pick_interior, 0},
        // A number is read as such; the figure's setter keeps its range 0..2.
        {"set_pickinterior_mode(1)", &FigureModes::pick_interior, 1},
        {"set_pickinterior_mode(3)", &FigureModes::pick_interior, 2},
        {"set_pickinteriormode(all)", &FigureModes::pick_interior, 1},
        {"set_pickhollowmode(0)", &FigureModes::pick_hollow, 0},
        {"set_dragfigure_mode(1)", &FigureModes::drag_figure, 1},
        {"set_calc_exp_togglebtn_mode(0)", &FigureModes::calc_toggle_button, 0},
        {"set_calc_exp_dpyvalues_mode(0)", &FigureModes::calc_values_in_expressions, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        ViewFigure f;
        EXPECT_EQ(1, apply_view_statement(c.statement, f.figure));
        EXPECT_EQ(c.expected, f.figure->modes.*c.field);
    }
    ViewFigure f;
    EXPECT_EQ(1, apply_view_statement("set_animationmode(1)", f.figure));
    EXPECT_EQ(1, f.figure->animation_mode);
    EXPECT_EQ(1, apply_view_statement("set_trackingmode(1)", f.figure));
    EXPECT_EQ(0, apply_view_statement("set_pickinterior_mode(sideways)", f.figure));
}

TEST(ViewText, ViewStatementsRoundTrip) {
    ViewFigure source;
    FigureObject *a = create_free_point(source.list(), 1, 2);
    set_object_selected(source.figure, a, 1);
    set_object_move_locked(source.figure, a, 1);
    set_layer_flags(4, source.figure, LAYER_DRAWABLE);
    set_layer_flags(7, source.figure, LAYER_PICKABLE | LAYER_DRAWABLE);
    activate_layer(source.figure, 7, nullptr);
    set_figure_scale(source.figure, 1.5);
    set_figure_origin(source.figure, 30, -40);
    set_figure_size(source.figure, 800, 600);
    set_figure_backcolor(0.5, 0.25, 1, 1, source.figure);
    set_figure_mode_by_statement(source.figure, "set_dragfigure_mode", 1);
    set_figure_mode_by_statement(source.figure, "set_calc_exp_dpyvalues_mode", 0);

    // The document form: states only, no selection, no view statements.
    EXPECT_EQ("<cg_view version=\"1.0.1\" format=\"1.0\">\r\nmovelock(1);\r\n</cg_view>\r\n",
              view_part(write_buffer(source.figure, nullptr)));
    // The clipboard form: short names and the selection.
    const FigureWriteOptions clipboard = {1, 1, 1, 1, 0, 1};
    EXPECT_EQ("<cg_view version=\"1.0.1\" format=\"1.0\">s00(1);s04a(1);</cg_view>",
              view_part(write_buffer(source.figure, &clipboard)));

    const FigureWriteOptions with_view = {0, 1, 1, 0, 1, 1};
    std::string text = write_buffer(source.figure, &with_view);
    EXPECT_NE(std::string::npos, text.find("add_layer(4,drawable);\r\nadd_layer(7,active|pickable|drawable);"));
    EXPECT_NE(std::string::npos, text.find("set_backcolor(0.5,0.25,1,1);"));
    EXPECT_NE(std::string::npos, text.find("set_pickinterior_mode(top);"));
    ViewFigure copy;
    ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), copy.figure, nullptr));
    EXPECT_EQ(text, write_buffer(copy.figure, &with_view));
    EXPECT_EQ(1.5, copy.figure->zoom);
    EXPECT_EQ(800, copy.figure->width);
    int active = 0;
    get_active_layer(copy.figure, &active);
    EXPECT_EQ(7, active);
}

// A pasted text whose view part is refused after some view statements must
// leave the figure as it was: no objects, no layer, zoom, colour or mode.
TEST(ViewText, RefusedPasteChangesNothing) {
    ViewFigure source;
    create_free_point(source.list(), 1, 2);
    const FigureWriteOptions clipboard = {1, 1, 1, 1, 0, 1};
    std::string figure_part = write_buffer(source.figure, &clipboard);
    figure_part = figure_part.substr(0, figure_part.find("<cg_view"));
    const char *const bad_views[] = {
        "set_scale(2);set_backcolor(0,0,0,1);add_layer(7,active|drawable);set_animation_mode(1);"
        "set_dragfigure_mode(1);set_size(5);",              // set_size takes two numbers
        "add_layer(9,active);set_origin(3,4);s01(1);set_scale(0.0001);",  // below the smallest zoom
        "set_timer_mode(1);set_pickinterior_mode(top);set_size(-2,3);",     // a size below zero
        "set_backcolor(0,0,0,1);set_scale(1e300);",                       // far beyond the largest zoom
    };
    for (const char *bad : bad_views) {
        SCOPED_TRACE(bad);
        ViewFigure target;
        FigureObject *own = create_free_point(target.list(), 0, 0);
        set_layer_flags(3, target.figure, LAYER_PICKABLE | LAYER_DRAWABLE);
        activate_layer(target.figure, 3, nullptr);
        const FigureWriteOptions with_view = {0, 1, 1, 0, 1, 1};
        const std::string before = write_buffer(target.figure, &with_view);
        std::string text = figure_part + "<cg_view version=\"1.0.1\" format=\"1.0\">" + bad + "</cg_view>";
        PasteOptions options = {};
        ASSERT_EQ(1, make_paste_options(target.figure, nullptr, &options));
        EXPECT_EQ(0, read_figure_buffer(text.data(), (int)text.size(), target.figure, &options));
        free_paste_options(&options);
        EXPECT_EQ(1, target.list()->count);
        EXPECT_EQ(own, target.list()->first);
        EXPECT_EQ(1.0, target.figure->zoom);
        EXPECT_EQ(0, target.figure->animation_mode);
        EXPECT_EQ(before, write_buffer(target.figure, &with_view));
    }
}

// A face picked on a solid or a net and copied brings the whole solid with
// every face: a single face would paste a solid whose other faces are there,
// pickable, but never drawn.
TEST(ViewText, ACopiedFaceBringsItsWholeSolid) {
    ViewFigure source;
    ObjectList *list = source.list();
    auto square = [list](double x) {
        FigureObject *corners[4] = {create_free_point(list, x, 0), create_free_point(list, x + 1, 0),
                                    create_free_point(list, x + 1, 1), create_free_point(list, x, 1)};
        return create_polygon(list, corners, 4);
    };
    FigureObject *left = square(0), *right = square(1);
    FigureObject *net = create_net(list);
    int id = 0;
    ASSERT_EQ(1, add_net_face(&id, left, net));
    ASSERT_EQ(1, add_net_face(&id, right, net));
    FigureObject *net_faces[2] = {create_net_facet(list, net, 1), create_net_facet(list, net, 2)};
    FigureObject *prism = create_prism(list, square(5), make_test_number(list, 2, UNIT_CLASS_LENGTH_TIME, NUMBER_DEFINED));
    std::vector<FigureObject *> prism_faces;
    for (int f = 0; f < 6; ++f) prism_faces.push_back(create_polyhedron_facet(list, prism, f));
    FigureObject *lone = create_free_point(list, 9, 9);
    ASSERT_TRUE(net_faces[0] && net_faces[1] && prism && lone);

    struct Case {
        const char *name;
        FigureObject *selected;
        int net_facets, prism_facets;
    } cases[] = {
        {"the second face of the net", net_faces[1], 2, 0},
        {"the top of the prism", prism_faces[1], 0, 6},
        {"the net itself", net, 2, 0},
        {"neither", lone, 0, 0},
    };
    const FigureWriteOptions clipboard = {1, 1, 1, 1, 0, 1};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (FigureObject *o = list->first; o; o = o->next) set_object_selected(source.figure, o, 0);
        set_object_selected(source.figure, c.selected, 1);
        std::string text = write_buffer(source.figure, &clipboard);
        ViewFigure copy;
        ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), copy.figure, nullptr));
        int net_facets = 0, prism_facets = 0, selected = 0;
        for (FigureObject *o = copy.list()->first; o; o = o->next) {
            evaluate_object(o);
            if (o->kind == KIND_FACET_OF_NET) net_facets += is_object_defined(o);
            if (o->kind == KIND_FACET_OF_POLYHEDRON) prism_facets += is_object_defined(o);
            selected += (o->flags & STATE_SELECTED) != 0;
        }
        EXPECT_EQ(c.net_facets, net_facets);
        EXPECT_EQ(c.prism_facets, prism_facets);
        EXPECT_LE(1, selected);
    }
}

TEST(Clipboard, PasteElsewhereThenBesideTheFirstPaste) {
    EnglishApplication english;
    CoreApplication *application = english.application;
    CoreDocument *source = create_document();
    CoreDocument *target = create_document();
    ASSERT_TRUE(source && target);
    store_string_copy("source", &source->uid);
    store_string_copy("target", &target->uid);
    FigureObject *a = create_free_point(source->figure->objects, 1, 2);
    int layer = 0;
    ASSERT_EQ(1, get_active_layer(source->figure, &layer));
    add_object_layer(a, layer);
    set_object_selected(source->figure, a, 1);
    ASSERT_EQ(1, copy_selection_to_clipboard(application, source));
    EXPECT_STREQ("source", application->clip_source.document_uid);

    struct Step {
        const char *name;
        double x, y;
    } steps[] = {{"elsewhere: no offset", 1, 2}, {"in place: beside it", 1.5, 2.5}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(1, paste_from_clipboard(application, target, 0));
        Point2D at = {0, 0};
        ASSERT_EQ(1, read_point_position(target->figure->objects->last, &at));
        EXPECT_EQ(step.x, at.x);
        EXPECT_EQ(step.y, at.y);
        // The first paste makes the target the clipboard's source.
        EXPECT_STREQ("target", application->clip_source.document_uid);
    }
    free_document(source);
    free_document(target);
}

// A paste that carries a script (a duplicated page's action) gives it back
// naming the objects pasted, whenever it succeeds: short of memory for the
// copy handed back, the paste answered success without it, and the new page
// kept a script naming the objects of the page it was copied from.
TEST(Clipboard, APasteThatSucceedsGivesTheRemappedScriptBack) {
    const char text[] = "<de_figure version=\"1.0.1.228\" format=\"1.0\">k00(1,0,0);kat(1,a15=\"4321\");</de_figure>";
    char script[] = "onClick(hide_objects($4321))";
    int pasted = 0;
    for (long successes = 0; successes < 10000 && !pasted; ++successes) {
        SCOPED_TRACE(successes);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ObjectList *list = document->figure->objects;
        FigureObject *there = create_free_point(list, 5, 5);
        ASSERT_EQ(1, set_object_id(there, 4321));
        PasteOptions options;
        zero_block(sizeof options, &options);
        options.caller_text = script;
        set_allocation_failure_countdown(successes);
        const int result = paste_figure_text(document->figure, &options, (int)sizeof text - 1, text);
        set_allocation_failure_countdown(-1);
        if (result == 1) {
            pasted = 1;
            FigureObject *copy = list->last;
            ASSERT_NE(there, copy);
            ASSERT_NE(4321, copy->id);
            const std::string expected = "onClick(hide_objects($" + std::to_string(copy->id) + "););";
            EXPECT_EQ(expected, std::string(options.result_text ? options.result_text : "(none)"));
        } else {
            EXPECT_EQ(nullptr, options.result_text);
            EXPECT_EQ(1, list->count);
        }
        release_block(options.result_text);
        free_document(document);
    }
    EXPECT_EQ(1, pasted);
}

TEST(ViewText, StatesTiedByRulesComeBackAsTheyWereWritten) {
    ViewFigure f;
    ObjectList *list = f.list();
    FigureObject *corners[3] = {create_free_point(list, 0, 0), create_free_point(list, 2, 0),
                                create_free_point(list, 0, 2)};
    FigureObject *base = create_polygon(list, corners, 3);
    FigureObject *height = create_free_number(list, 1);
    FigureObject *prism = create_prism(list, base, height);
    ASSERT_NE(nullptr, prism);
    FigureObject *facet = create_polyhedron_facet(list, prism, 1);
    ASSERT_NE(nullptr, facet);
    FigureObject *number = create_free_number(list, 2);
    FigureObject *result = create_calculator_result_number(list, &number, 1, "a*2");
    ASSERT_NE(nullptr, result);
    FigureObject *point = create_free_point(list, 5, 5);
    evaluate_all_objects(list, nullptr);
    Figure *figure = f.figure;
    // A facet shown and move-unlocked under its hidden, move-locked prism.
    set_object_hidden(figure, prism, 1);
    set_object_move_locked(figure, prism, 1);
    ASSERT_NE(0u, facet->flags & STATE_HIDDEN);
    set_object_hidden(figure, facet, 0);
    set_object_move_locked(figure, facet, 0);
    // The number a calculator result is built from, unlocked under it.
    set_object_edit_locked(figure, result, 1);
    ASSERT_NE(0u, number->flags & STATE_EDIT_LOCKED);
    set_object_edit_locked(figure, number, 0);
    // A hidden object that is selected.
    set_object_hidden(figure, point, 1);
    set_object_selected(figure, point, 1);
    // A corner animated after its polygon became a template, which stops
    // the corners it has then.
    set_object_template(figure, base, 1);
    const AnimationParameters speed = {1.5, 1, 0, 1, 1};
    ASSERT_EQ(1, set_animation_parameters(figure, corners[1], &speed));
    ASSERT_EQ(1, set_object_animated(figure, corners[1], 1));
    const uint32_t kept =
        STATE_SELECTED | STATE_HIDDEN | STATE_GHOST | STATE_MOVE_LOCKED | STATE_EDIT_LOCKED | STATE_ANIMATED;
    const FigureWriteOptions clipboard = {1, 0, 0, 0, 0, 1};
    const FigureWriteOptions document = {0, 1, 1, 0, 1, 0};
    for (const FigureWriteOptions &options : {clipboard, document}) {
        SCOPED_TRACE(options.short_keywords ? "clipboard" : "document");
        const std::string text = write_buffer(figure, &options);
        // The buffer's view text, from the objects the figure writer noted,
        // is the one a walk over every object gives.
        EXPECT_EQ(walked_view_text(figure, &options), view_part(text));
        // The facet's own states are said too, for readers that apply the
        // rules statement by statement.
        const std::string id = std::to_string(facet->file_id);
        EXPECT_NE(std::string::npos, text.find((options.short_keywords ? "s10(" : "unmask(") + id + ");"));
        EXPECT_NE(std::string::npos, text.find((options.short_keywords ? "s11(" : "moveunlock(") + id + ");"));
        ViewFigure copy;
        ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), copy.figure, nullptr));
        const uint32_t written = options.selection_states ? kept : kept & ~STATE_SELECTED;
        for (FigureObject *o = list->first; o; o = o->next) {
            FigureObject *read = object_with_file_id(&copy, o->file_id);
            ASSERT_NE(nullptr, read) << o->file_id;
            EXPECT_EQ(o->flags & written, read->flags & written) << "object " << o->file_id << " kind " << o->kind;
        }
        // And the text written again is the same.
        EXPECT_EQ(view_part(text), view_part(write_buffer(copy.figure, &options)));
    }
}

namespace {

// The objects of RuleFigure, by index.
enum RuleObject { CORNER, POLYGON, EDGE, PRISM, FACET, NUMBER, RESULT, POINT, LABEL, RULE_OBJECT_COUNT };

// A figure whose objects the rules of the flag setter tie together: a
// polygon and its edge, a prism and its facet, a number under a calculator
// result, a point and its label.
struct RuleFigure {
    ViewFigure f;
    FigureObject *objects[RULE_OBJECT_COUNT] = {};
    RuleFigure() {
        ObjectList *list = f.list();
        FigureObject *corners[3] = {create_free_point(list, 0, 0), create_free_point(list, 2, 0),
                                    create_free_point(list, 0, 2)};
        objects[CORNER] = corners[0];
        objects[POLYGON] = create_polygon(list, corners, 3);
        objects[EDGE] = create_polygon_edge(list, objects[POLYGON], 0);
        objects[PRISM] = create_prism(list, objects[POLYGON], create_free_number(list, 1));
        objects[FACET] = create_polyhedron_facet(list, objects[PRISM], 1);
        objects[NUMBER] = create_free_number(list, 2);
        objects[RESULT] = create_calculator_result_number(list, &objects[NUMBER], 1, "a*2");
        objects[POINT] = create_free_point(list, 5, 5);
        objects[LABEL] = create_glued_text(list, &objects[POINT], 1);
        evaluate_all_objects(list, nullptr);
    }
};

// The names of the state statements that write restored states.
struct WrittenState {
    const char *name;
    uint32_t flag;
    int on;
};

const WrittenState kWrittenStates[] = {
    {"s00", STATE_SELECTED, 1},     {"s01", STATE_HIDDEN, 1},       {"s10", STATE_HIDDEN, 0},
    {"unmask", STATE_HIDDEN, 0},    {"s02", STATE_GHOST, 1},        {"s04a", STATE_MOVE_LOCKED, 1},
    {"s11", STATE_MOVE_LOCKED, 0},  {"s04b", STATE_EDIT_LOCKED, 1},
};

const uint32_t kRestored =
    STATE_SELECTED | STATE_HIDDEN | STATE_GHOST | STATE_MOVE_LOCKED | STATE_EDIT_LOCKED | STATE_ANIMATED;

// What reading the statements must give: each applied in turn, then every
// object read given back exactly the restored states written for it. An
// animation written running is what the point took, and it and a move lock
// written later each take the other off.
void apply_then_restore(ViewFigure *f, const std::vector<std::string> &statements) {
    std::map<int, uint32_t> written;
    for (const std::string &statement : statements) {
        ASSERT_EQ(1, apply_view_statement(statement.c_str(), f->figure)) << statement;
        const std::string name = statement.substr(0, statement.find('('));
        const int id = atoi(statement.c_str() + name.size() + 1);
        FigureObject *object = object_with_file_id(f, id);
        if (!object) continue;
        for (const WrittenState &state : kWrittenStates)
            if (name == state.name) {
                if (state.on)
                    written[id] |= state.flag;
                else
                    written[id] &= ~state.flag;
                if (state.on && state.flag == STATE_MOVE_LOCKED) written[id] &= ~STATE_ANIMATED;
            }
        if (name == "s03") {
            written[id] = (written[id] & ~STATE_ANIMATED) | (object->flags & STATE_ANIMATED);
            if (object->flags & STATE_ANIMATED) written[id] &= ~STATE_MOVE_LOCKED;
        }
    }
    for (FigureObject *o = f->list()->first; o; o = o->next)
        if (o->file_id > 0) restore_object_flags(f->figure, o, kRestored, written[o->file_id]);
}

void expect_same_states(ViewFigure *expected, ViewFigure *read) {
    ASSERT_EQ(expected->list()->count, read->list()->count);
    for (FigureObject *e = expected->list()->first, *r = read->list()->first; e && r; e = e->next, r = r->next)
        EXPECT_EQ(e->flags, r->flags) << "object " << e->file_id << " kind " << e->kind;
    for (int i = 0; i < FIGURE_COUNTER_COUNT; ++i)
        EXPECT_EQ(expected->figure->counters[i], read->figure->counters[i]) << "counter " << i;
}

// A view text whose statements are tied by the rules, in the figure's file ids.
struct RuleStep {
    const char *name;
    int object;               // RuleObject, or -1: name is the whole statement
    const char *arguments;    // after the file id
};

std::vector<std::string> rule_statements(const RuleFigure &source, const std::vector<RuleStep> &steps) {
    std::vector<std::string> statements;
    for (const RuleStep &step : steps)
        statements.push_back(step.object < 0 ? std::string(step.name)
                                             : std::string(step.name) + "(" +
                                                   std::to_string(source.objects[step.object]->file_id) +
                                                   step.arguments + ")");
    return statements;
}

} // namespace

// Both readers (paste and load) against the statements applied one by one
// and every object given back its written states afterwards: the rules of
// one statement reach objects named earlier, later or never.
TEST(ViewText, ReadStatesEqualStatementsThenWrittenStates) {
    const struct Case {
        const char *what;
        std::vector<RuleStep> steps;
    } cases[] = {
        {"no statement", {}},
        {"a hidden polygon hides its edge, which was not written hidden", {{"s01", POLYGON, ""}}},
        {"the edge shown before its polygon is hidden", {{"s10", EDGE, ""}, {"s01", POLYGON, ""}}},
        {"the edge shown after its polygon is hidden", {{"s01", POLYGON, ""}, {"s10", EDGE, ""}}},
        {"a locked, selected, hidden prism and its facet", {{"s00", PRISM, ""}, {"s04a", PRISM, ""}, {"s01", PRISM, ""}, {"s11", FACET, ""}}},
        {"an edit-locked result locks its number", {{"s04b", RESULT, ""}}},
        {"a hidden point hides its selected label", {{"s00", LABEL, ""}, {"s01", POINT, ""}}},
        {"a ghost drops the selection written before", {{"s00", CORNER, ""}, {"s02", CORNER, ""}}},
        {"a block pattern makes the polygon's corners ghosts", {{"s08", POLYGON, ""}}},
        {"a tangram piece, then its corner selected", {{"s07", POLYGON, ""}, {"s00", CORNER, ""}}},
        {"animating a move-locked point unlocks it", {{"s04a", POINT, ""}, {"s03", POINT, ",1,cms,0,1"}}},
        {"a move lock stops the animation written before", {{"s03", POINT, ",1,cms,0,1"}, {"s04a", POINT, ""}}},
        {"a template polygon stops its corner, animated before it", {{"s03", CORNER, ",1.5,rpm,1,1"}, {"s06", POLYGON, ""}}},
        {"an animation written stopped", {{"s03", CORNER, ",1.5,rpm,1,0"}, {"s06", POLYGON, ""}}},
        {"a polygon cannot be animated", {{"s03", POLYGON, ",1,cms,0,1"}}},
        {"a fully locked point refuses the selection the text writes",
         {{"set_move_lock_active_mode(1)", -1, ""}, {"set_edit_lock_active_mode(1)", -1, ""},
          {"s04a", POINT, ""}, {"s04b", POINT, ""}, {"s00", POINT, ""}}},
        {"a state set and cleared again", {{"s04a", EDGE, ""}, {"s11", EDGE, ""}}},
        {"an object the text did not read", {{"s01(999)", -1, ""}, {"s00", POINT, ""}}},
    };
    RuleFigure source;
    for (int i = 0; i < RULE_OBJECT_COUNT; ++i) ASSERT_NE(nullptr, source.objects[i]) << i;
    const FigureWriteOptions document = {0, 1, 1, 0, 0, 0};
    std::string figure_part = write_buffer(source.f.figure, &document);
    figure_part = figure_part.substr(0, figure_part.find("<cg_view"));
    const std::string start = "<cg_view version=\"1.0.1\" format=\"1.0\">";
    const std::string end = "</cg_view>";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> statements = rule_statements(source, c.steps);
        std::string view;
        for (const std::string &statement : statements) view += statement + ";";
        const std::string text = figure_part + start + view + end;
        const std::string bare = figure_part + start + end;
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load ? "load" : "paste");
            ViewFigure expected, read;
            if (load) {
                ASSERT_EQ(1, load_figure_text(expected.figure, (int)bare.size(), bare.data()));
                ASSERT_EQ(1, load_figure_text(read.figure, (int)text.size(), text.data()));
            } else {
                ASSERT_EQ(1, read_figure_buffer(bare.data(), (int)bare.size(), expected.figure, nullptr));
                ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), read.figure, nullptr));
            }
            apply_then_restore(&expected, statements);
            expect_same_states(&expected, &read);
        }
    }
}

// A view text read over objects that carry states already: those it does not
// write are taken back too.
TEST(ViewText, ViewTextOverStatesAlreadySetGivesTheWrittenOnes) {
    const std::vector<RuleStep> views[] = {
        {},
        {{"s00", LABEL, ""}},
        {{"s01", POLYGON, ""}, {"s10", EDGE, ""}},
    };
    for (const std::vector<RuleStep> &steps : views) {
        RuleFigure expected, read;
        for (RuleFigure *f : {&expected, &read}) {
            Figure *figure = f->f.figure;
            set_object_hidden(figure, f->objects[POINT], 1);
            set_object_selected(figure, f->objects[CORNER], 1);
            set_object_edit_locked(figure, f->objects[RESULT], 1);
            set_object_move_locked(figure, f->objects[PRISM], 1);
            write_buffer(figure, nullptr);
        }
        const std::vector<std::string> statements = rule_statements(read, steps);
        std::string view = "<cg_view version=\"1.0.1\" format=\"1.0\">";
        for (const std::string &statement : statements) view += statement + ";";
        view += "</cg_view>";
        SCOPED_TRACE(view);
        int position = 0;
        ASSERT_EQ(1, read_view_text(read.f.figure, view.data(), (int)view.size(), &position));
        apply_then_restore(&expected.f, statements);
        expect_same_states(&expected.f, &read.f);
    }
}

// Memory running out while a view text with tied states is loaded: the load
// either gives the states above or fails, leaving the figure as it was or
// empty. The first change of a state may come last, where running out of
// memory for noting the changed objects still lets the load end.
TEST(ViewText, LoadRunningOutOfMemoryGivesTheStatesOrFails) {
    RuleFigure source;
    const FigureWriteOptions document = {0, 1, 1, 0, 0, 0};
    std::string figure_part = write_buffer(source.f.figure, &document);
    figure_part = figure_part.substr(0, figure_part.find("<cg_view"));
    const std::vector<RuleStep> views[] = {
        {{"s10", EDGE, ""}, {"s00", LABEL, ""}, {"s04b", RESULT, ""}, {"s01", POLYGON, ""}, {"s01", POINT, ""}},
        {{"s10", EDGE, ""}, {"s11", EDGE, ""}, {"s01", POLYGON, ""}},
    };
    for (const std::vector<RuleStep> &steps : views) {
        const std::vector<std::string> statements = rule_statements(source, steps);
        std::string view;
        for (const std::string &statement : statements) view += statement + ";";
        SCOPED_TRACE(view);
        const std::string text = figure_part + "<cg_view version=\"1.0.1\" format=\"1.0\">" + view + "</cg_view>";
        const std::string bare = figure_part + "<cg_view version=\"1.0.1\" format=\"1.0\"></cg_view>";
        ViewFigure expected;
        ASSERT_EQ(1, load_figure_text(expected.figure, (int)bare.size(), bare.data()));
        apply_then_restore(&expected, statements);
        int loaded = 0, failed = 0;
        for (long successes = 0; successes < 100000 && !loaded; ++successes) {
            ViewFigure read;
            FigureObject *own = create_free_point(read.list(), 0, 0);
            set_allocation_failure_countdown(successes);
            const int result = load_figure_text(read.figure, (int)text.size(), text.data());
            set_allocation_failure_countdown(-1);
            if (result == 1) {
                loaded = 1;
                expect_same_states(&expected, &read);
                continue;
            }
            ++failed;
            const int kept = read.list()->count == 1 && read.list()->first == own;
            EXPECT_TRUE(kept || read.list()->count == 0) << successes;
            for (int i = 0; i < FIGURE_COUNTER_COUNT; ++i) EXPECT_EQ(0, read.figure->counters[i]) << successes;
        }
        EXPECT_EQ(1, loaded);
        EXPECT_GT(failed, 10);
    }
}

// A pasted or reopened point keeps the animation settings the text gives
// it, or the read fails: without room for them a moving point came back at
// speed 0, forwards in cm/s, and a still one without its settings, while the
// read answered success.
TEST(ViewText, AnimationSettingsShortOfMemoryFailTheRead) {
    const char *views[] = {"animate(1,0.5,cms,0,1);animate(2,1.5,rpm,1,0);",
                           "s03(1,0.5,cms,0,1);s03(2,2.5,cms,1,0);"};
    for (const char *view : views) {
        SCOPED_TRACE(view);
        const std::string text = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(9,0,0);"
                                             "create_circle1pt(10,9,2);create_pointon(1,10,2,0,0);"
                                             "create_pointon(2,10,0,2,1.5707963267948966);</de_figure>"
                                             "<cg_view version=\"1.0.1\" format=\"1.0\">") +
                                 view + "</cg_view>";
        ViewFigure whole;
        ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), whole.figure, nullptr));
        const std::string expected = write_buffer(whole.figure);
        ASSERT_NE(std::string::npos, expected.find(strstr(view, "animate") ? "animate(4,1.5,rpm,1,0);"
                                                                           : "animate(4,2.5,cms,1,0);"));
        int read = 0;
        for (long successes = 0; successes < 100000 && !read; ++successes) {
            ViewFigure partial;
            set_allocation_failure_countdown(successes);
            const int result = read_figure_buffer(text.data(), (int)text.size(), partial.figure, nullptr);
            set_allocation_failure_countdown(-1);
            if (result != 1) {
                EXPECT_EQ(0, partial.list()->count) << successes;
                continue;
            }
            read = 1;
            EXPECT_EQ(expected, write_buffer(partial.figure)) << successes;
        }
        EXPECT_EQ(1, read);
    }
}

// The writer brings a point on an object up to date before giving its
// position; the number that point hangs on then takes its new value, and that
// number's action runs. What the script does to objects written before that
// point (hide one, move one, give one a new value) is in the text, in the
// states and in the action's last reason alike: the text is the figure as it
// stands after the write, a second write gives it again, and read back the
// figure writes the same text.
TEST(ViewText, AScriptTheWriteSetsOffRunsBeforeAnythingIsWritten) {
    struct Case {
        const char *script;  // as quoted in the figure text
        const char *written; // what the text holds after the script
    } cases[] = {
        {"hide_objects($81);", "mask(1);"},
        {"locate_objects($81,\\\"3,4\\\");", "create_freepoint(1,3,4);"},
        {"valuate_objects($83,\\\"7\\\");", "create_freenumber(2,7);"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const std::string text = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
                                             "create_freepoint(1,5,5);\nset_attributes(1,identifier=\"81\");\n"
                                             "create_freenumber(2,4);\nset_attributes(2,identifier=\"83\");\n"
                                             "create_freepoint(3,1,0);\nset_attributes(3,identifier=\"82\");\n"
                                             "create_nb_xcoord(4,3);\n"
                                             "create_freepoint(5,0,0);\n"
                                             "create_cc_compass_nb(6,4,5);\n"
                                             "create_pointon(7,6,1,0,0);\n"
                                             "create_action(8,4,\"onNegative(") +
                                 c.script + ");\");\n</de_figure>\n";
        ViewFigure saved;
        ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), saved.figure, nullptr));
        evaluate_all_objects(saved.list(), nullptr);
        const std::string before = write_buffer(saved.figure);
        ASSERT_EQ(std::string::npos, before.find(c.written)) << before;
        // Nothing shows the circle after its radius went negative.
        const Point2D left = {-1, 0};
        ASSERT_EQ(1, change_point_position(find_object_by_id(saved.list(), 82), &left));

        const std::string written = write_buffer(saved.figure);
        EXPECT_NE(std::string::npos, written.find(c.written)) << written;
        EXPECT_NE(std::string::npos, written.find("actionexecutedreason=\"onNegative\"")) << written;
        EXPECT_EQ(written, write_buffer(saved.figure)) << "the figure as it stands after the write";
        ViewFigure read;
        ASSERT_EQ(1, read_figure_buffer(written.data(), (int)written.size(), read.figure, nullptr));
        evaluate_all_objects(read.list(), nullptr);
        EXPECT_EQ(written, write_buffer(read.figure));
    }
}

// The same, with a script that empties a container: the tokens and what
// hangs on them, written by the pass before the script ran, are gone from the
// figure and from the text alike, in every kind of write (a save, an undo
// point, a plain write). Reopened, the text gives the figure the user sees.
// A token may be the very point whose number ran the script: the whole chain
// the pass evaluated then goes.
TEST(ViewText, TokensAScriptTheWriteSetsOffDeletesAreNotWritten) {
    const struct Case {
        const char *members;  // of container 42
        int left;             // objects after the script
    } cases[] = {
        {"1", 7},    // token 90 and its label
        {"1,4", 2},  // and point 82, with the number, circle, point and action on it
    };
    const FigureWriteOptions document = {0, 1, 1, 0, 0, 0};
    const FigureWriteOptions undo = {1, 0, 0, 0, 0, 0};
    for (const Case &c : cases)
        for (const FigureWriteOptions *options : {&document, &undo, (const FigureWriteOptions *)nullptr}) {
            SCOPED_TRACE(c.members);
            SCOPED_TRACE(options == &document ? "save" : options == &undo ? "undo point" : "plain");
            const std::string text = std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
                                                 "create_freepoint(1,-5,5);\nset_attributes(1,identifier=\"90\");\n"
                                                 "create_gluetext(2,1,0.5,0.5,2.5,0.5,0,\"<p>label</p>\");\n"
                                                 "set_attributes(2,identifier=\"91\");\n"
                                                 "create_freepoint(4,1,0);\nset_attributes(4,identifier=\"82\");\n"
                                                 "create_container(3,-6,6,6,4,") +
                                     c.members +
                                     ");\nset_attributes(3,identifier=\"42\");\n"
                                     "create_nb_xcoord(5,4);\n"
                                     "create_freepoint(6,0,0);\n"
                                     "create_cc_compass_nb(7,5,6);\n"
                                     "create_pointon(8,7,1,0,0);\n"
                                     "create_action(9,5,\"onNegative(delete_container_tokens($42));\");\n"
                                     "</de_figure>\n";
            ViewFigure saved;
            ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), saved.figure, nullptr));
            evaluate_all_objects(saved.list(), nullptr);
            ASSERT_NE(std::string::npos, write_buffer(saved.figure, options).find("<p>label</p>"));
            ASSERT_EQ(9, saved.list()->count);
            const Point2D left = {-1, 0};
            ASSERT_EQ(1, change_point_position(find_object_by_id(saved.list(), 82), &left));

            const std::string written = write_buffer(saved.figure, options);
            EXPECT_EQ(nullptr, find_object_by_id(saved.list(), 90));
            EXPECT_EQ(nullptr, find_object_by_id(saved.list(), 91));
            EXPECT_EQ(c.left, saved.list()->count);
            EXPECT_EQ(0, saved.figure->deferred_deletion_count);
            EXPECT_EQ(std::string::npos, written.find("<p>label</p>")) << written;
            EXPECT_EQ(written, write_buffer(saved.figure, options)) << "the figure as it stands after the write";
            ViewFigure read;
            ASSERT_EQ(1, read_figure_buffer(written.data(), (int)written.size(), read.figure, nullptr));
            evaluate_all_objects(read.list(), nullptr);
            EXPECT_EQ(c.left, read.list()->count);
            EXPECT_EQ(written, write_buffer(read.figure, options));
        }
}

// A figure read carves its objects and their runtime states from one block
// run: deleting some of them frees each on its own while the others keep
// their values, and freeing the figure gives back all the heap the read took.
namespace {

int release_for_figure(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

// Per step: a free point P, the midpoint of A and P, the line AP, its
// perpendicular through the midpoint, a point on it and the segment AP.
void build_small_fan(ObjectList *list, int steps) {
    FigureObject *a = create_free_point(list, 0, 0);
    for (int i = 0; i < steps; ++i) {
        FigureObject *p = create_free_point(list, 5 * cos(i * 0.01), 5 * sin(i * 0.01));
        FigureObject *middle = create_midpoint(list, a, p);
        FigureObject *line = create_line_by_two_points(list, a, p);
        create_point_on_object(list, create_perpendicular_line(list, line, middle));
        create_segment(list, a, p);
    }
}

// Deletes every third free point but the first (with what depends on it).
void delete_every_third_point(Figure *figure) {
    std::vector<FigureObject *> doomed;
    int seen = 0;
    for (FigureObject *o = figure->objects->first; o; o = o->next)
        if (o->kind == KIND_POINT_FREE && seen++ % 3 == 1) doomed.push_back(o);
    for (FigureObject *o : doomed) ASSERT_EQ(1, delete_object_cascade(figure->objects, &o, release_for_figure, figure));
}

} // namespace

// A whole figure read (a document opened, an undo restored) leaves built
// lines to be evaluated later where that evaluation changes nothing else; a
// read into a figure that has objects evaluates them as they come. Both give
// the same figure: the same line settings after the read, the same text
// written, and once everything is evaluated the same values and extents.
namespace {

void build_perpendicular_through_crossing(ObjectList *list) {
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 3, 1);
    FigureObject *circle = create_circle_by_center_and_point(list, a, b);
    FigureObject *line = create_line_by_two_points(list, a, create_free_point(list, -2, 2));
    FigureObject *crossing = create_intersection_point_at_index(list, line, circle, 0);
    FigureObject *perpendicular = create_perpendicular_line(list, line, crossing);
    create_point_on_object(list, perpendicular);
    create_parallel_line(list, perpendicular, b);
}

void build_perpendicular_of_a_vanished_line(ObjectList *list) {
    FigureObject *a = create_free_point(list, 1, 1), *b = create_free_point(list, 1, 1);
    FigureObject *line = create_line_by_two_points(list, a, b);
    create_point_on_object(list, create_perpendicular_line(list, line, create_midpoint(list, a, b)));
}

void build_fan_with_a_trace(ObjectList *list) {
    build_small_fan(list, 4);
    FigureObject *middle = nullptr;
    for (FigureObject *o = list->first; o && !middle; o = o->next)
        if (o->kind == KIND_POINT_BUILT) middle = o;
    ASSERT_NE(nullptr, create_trace(list, middle, nullptr));
    FigureObject *line = create_line_by_two_points(list, middle, create_free_point(list, 1, 2));
    create_point_on_object(list, create_perpendicular_line(list, line, middle));
}

void expect_same_objects(ObjectList *expected, ObjectList *read) {
    ASSERT_EQ(expected->count, read->count);
    int index = 0;
    for (FigureObject *e = expected->first, *r = read->first; e && r; e = e->next, r = r->next, ++index) {
        SCOPED_TRACE("object " + std::to_string(index));
        ASSERT_EQ(e->kind, r->kind);
        EXPECT_EQ(e->evaluated, r->evaluated);
        const LineData *el = get_line_data(e), *rl = get_line_data(r);
        ASSERT_EQ(el == nullptr, rl == nullptr);
        if (el) {
            EXPECT_EQ(el->type, rl->type);
            EXPECT_EQ(el->smart, rl->smart);
            EXPECT_EQ(el->start_follows, rl->start_follows);
            EXPECT_EQ(el->end_follows, rl->end_follows);
            EXPECT_EQ(el->start_minimum, rl->start_minimum);
            EXPECT_EQ(el->end_minimum, rl->end_minimum);
            EXPECT_EQ(el->extent_valid, rl->extent_valid);
            if (el->extent_valid) {
                EXPECT_EQ(el->start_extent, rl->start_extent);
                EXPECT_EQ(el->end_extent, rl->end_extent);
            }
        }
        // Values, and the defined flag, tell something only once evaluated.
        if (!e->evaluated) continue;
        EXPECT_EQ(e->defined, r->defined);
        if (!e->defined) continue;
        if (is_point_object(e)) {
            EXPECT_EQ(get_point_coords(e)->x, get_point_coords(r)->x);
            EXPECT_EQ(get_point_coords(e)->y, get_point_coords(r)->y);
        }
        if (el) {
            EXPECT_EQ(el->first.x, rl->first.x);
            EXPECT_EQ(el->first.y, rl->first.y);
            EXPECT_EQ(el->second.x, rl->second.x);
            EXPECT_EQ(el->second.y, rl->second.y);
        }
    }
}

} // namespace

TEST(FigureRead, WholeReadGivesTheFigureAReadEvaluatingAsItGoesGives) {
    const struct {
        const char *name;
        void (*build)(ObjectList *list);
    } cases[] = {
        {"fan", [](ObjectList *list) { build_small_fan(list, 5); }},
        {"perpendicular through a crossing", build_perpendicular_through_crossing},
        {"perpendicular of a vanished line", build_perpendicular_of_a_vanished_line},
        {"fan with a trace", build_fan_with_a_trace},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFigure source;
        c.build(source.list());
        const std::string text = write_buffer(source.figure);
        ViewFigure whole, evaluating;
        ASSERT_EQ(1, load_figure_text(whole.figure, (int)text.size(), text.data()));
        ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), evaluating.figure, nullptr));
        expect_same_objects(evaluating.list(), whole.list());
        EXPECT_EQ(text, write_buffer(whole.figure));
        EXPECT_EQ(text, write_buffer(evaluating.figure));
        ASSERT_EQ(1, evaluate_all_objects(whole.list(), nullptr));
        ASSERT_EQ(1, evaluate_all_objects(evaluating.list(), nullptr));
        // Extents are measured on evaluated lines, as drawing and picking do.
        for (FigureObject *o = whole.list()->first; o; o = o->next) compute_smart_line_extent(o);
        for (FigureObject *o = evaluating.list()->first; o; o = o->next) compute_smart_line_extent(o);
        expect_same_objects(evaluating.list(), whole.list());
    }
}

TEST(FigureRead, ObjectsCarvedFromTheReadsRunGoOneByOne) {
    ViewFigure source;
    build_small_fan(source.list(), 600);  // several chunks of objects
    const std::string text = write_buffer(source.figure);
    auto read_delete_and_restore = [&text]() {
        ViewFigure read, expected;
        build_small_fan(expected.list(), 600);
        ASSERT_EQ(1, load_figure_text(read.figure, (int)text.size(), text.data()));
        ASSERT_EQ(expected.list()->count, read.list()->count);
        for (FigureObject *o = read.list()->first; o; o = o->next) {
            ASSERT_EQ(1, o->carved_block);
            ASSERT_EQ(1, o->carved_runtime);
            ASSERT_NE(nullptr, o->runtime);
        }
        delete_every_third_point(read.figure);
        delete_every_third_point(expected.figure);
        ASSERT_EQ(expected.list()->count, read.list()->count);
        for (FigureObject *o = expected.list()->first, *r = read.list()->first; o && r; o = o->next, r = r->next) {
            ASSERT_EQ(o->kind, r->kind);
            ASSERT_EQ(1, evaluate_object(o));
            ASSERT_EQ(1, evaluate_object(r));
            EXPECT_EQ(o->defined, r->defined);
            if (is_point_object(o)) {
                EXPECT_EQ(get_point_coords(o)->x, get_point_coords(r)->x);
                EXPECT_EQ(get_point_coords(o)->y, get_point_coords(r)->y);
            }
        }
        // The same figure read again over it (as an undo restores) takes a
        // run of its own; the objects it replaces go with their chunks.
        ASSERT_EQ(1, restore_figure_text(read.figure, text.data(), (int)text.size()));
        EXPECT_EQ(600 * 6 + 1, read.list()->count);
    };
    read_delete_and_restore();  // what is made once per process is made here
    // A few kilobytes of the process's own tables may still come; a chunk
    // kept by a run that ended, or by blocks all released, would show as one.
    const long long before = (long long)mallinfo2().uordblks;
    read_delete_and_restore();
    EXPECT_LT((long long)mallinfo2().uordblks - before, BLOCK_RUN_CHUNK_BYTES / 2);
}
