// The figure text writer: statement forms, numbers and escapes, the walk that
// orders parents first, objects written free, the keyword tables, cycles and
// refused sinks, and the object filter of the buffer writer.
#include "core/document/figure_keywords.h"
#include "core/base/figure_numbers.h"
#include "core/document/figure_text_writer.h"
#include "core/document/view_text.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/groups.h"
#include "core/geometry/container_boxes.h"
#include "core/geometry/lines.h"
#include "core/geometry/angle_marks.h"
#include "core/objects/text_payloads.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/containers.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/objects/number_objects.h"
#include "core/tools/tool_state.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_lists.h"
#include "core/graph/object_queries.h"
#include "tests/support/figure_fixture.h"
#include "tests/support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string>

namespace {

int collect_piece(const char *piece, void *data) {
    static_cast<std::string *>(data)->append(piece).append("\n");
    return 1;
}

std::string write_text(ObjectList *list, const ObjectFilter *filter = nullptr) {
    std::string text;
    EXPECT_EQ(1, write_figure_text(collect_piece, &text, list, filter));
    return text;
}

// The statements between the tags.
std::string body(const std::string &text) {
    size_t start = text.find('\n') + 1;
    size_t end = text.rfind("</de_figure>");
    return text.substr(start, end - start);
}

struct WriterFigure {
    Figure *figure = create_figure();
    ObjectList *list() { return figure->objects; }
    ~WriterFigure() { free_figure(&figure); }
};

} // namespace

TEST(FigureKeywords, LookupsFollowTheTables) {
    struct Case {
        const char *name;
        int kind, build_code;
    } cases[] = {
        {"create_freepoint", 1, 0},   {"k00", 1, 0},           {"kpt04b", 9, 7},
        {"create_pt_transl", 9, 7},   {"create_freeqcm", 95, 0}, {"k57b", 95, 0},
        {"kat", STATEMENT_SET_ATTRIBUTES, 0}, {"set_c_properties", STATEMENT_SET_C_PROPERTIES, 0},
        {"kmi", 40, 0},  // the first of the 23 macro-instance rows
        {"knb10b", 31, 98}, {"create_zsphere", 81, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int kind = 0, build_code = 0;
        ASSERT_EQ(1, find_figure_keyword(c.name, &kind, &build_code));
        EXPECT_EQ(c.kind, kind);
        EXPECT_EQ(c.build_code, build_code);
    }
    int kind = 0, build_code = 0;
    EXPECT_EQ(0, find_figure_keyword("create_nothing", &kind, &build_code));
    EXPECT_EQ(-1, kind);
    EXPECT_EQ(-1, build_code);
    // The writer takes the first row of a kind or build code.
    EXPECT_STREQ("create_pt_transl_v", get_figure_keyword(7, 9, 0));
    EXPECT_STREQ("kpt04", get_figure_keyword(7, 9, 1));
    EXPECT_STREQ("create_freemcq", get_figure_keyword(0, 95, 0));
    EXPECT_STREQ("create_prism_pg_nb", get_figure_keyword(0, 76, 0));
    EXPECT_STREQ("kmi", get_figure_keyword(0, 57, 1));
    EXPECT_STREQ("a06a", get_attribute_key(ATTRIBUTE_COMMAND, 1));
    EXPECT_STREQ("randomsequence", get_attribute_key(ATTRIBUTE_RANDOM_SEQUENCE, 0));
    EXPECT_EQ(nullptr, get_attribute_key(26, 0));
    EXPECT_EQ(-1, get_build_code_parent_count(98));
    EXPECT_EQ(3, get_build_code_parent_count(8));
}

// The writer looks at payload attributes only for the kinds that say they
// have some: every kind whose payload a writer getter finds must say so.
TEST(FigureTextWriter, EveryKindWithAttributePayloadIsLookedAt) {
    WriterFigure f;
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        FigureObject *object = make_test_object(f.list(), kind);
        ASSERT_NE(nullptr, object);
        const bool has = get_button_data(object) || get_slider_data(object) || get_text_zone_data(object) ||
                         get_container_data(object) || get_calculator_data(object) || get_action_data(object) ||
                         get_anglemark_data(object) || is_smart_line_kind(kind) || kind == KIND_MACRO ||
                         kind == KIND_NUMBER_BUILT || kind == KIND_NUMBER_FREE_SYMBOLIC;
        EXPECT_EQ(has ? 1 : 0, writes_payload_attributes(kind));
    }
}

TEST(FigureTextWriter, SegmentBetweenTwoFreePoints) {
    WriterFigure w;
    FigureObject *a = create_free_point(w.list(), 0.5, 2);
    FigureObject *b = create_free_point(w.list(), 100, 100.5);
    create_segment(w.list(), a, b);
    std::string text = write_text(w.list());
    EXPECT_EQ("<de_figure version=\"1.0.1.228\" format=\"1.0\">\n", text.substr(0, text.find('\n') + 1));
    EXPECT_EQ("create_freepoint(1,0.5,2);\ncreate_freepoint(2,100,1.005E+002);\ncreate_segment(3,1,2);\n",
              body(text));
    w.list()->writer_switches[WRITER_SHORT_KEYWORDS] = 1;
    EXPECT_EQ("k00(1,0.5,2);\nk00(2,100,1.005E+002);\nk14(3,1,2);\n", body(write_text(w.list())));
}

TEST(FigureTextWriter, ParentsComeFirstAndIdsFollowTheText) {
    WriterFigure w;
    FigureObject *a = create_free_point(w.list(), 0, 0);
    FigureObject *b = create_free_point(w.list(), 1, 0);
    FigureObject *c = create_free_point(w.list(), 0, 1);
    FigureObject *points[3] = {a, b, c};
    FigureObject *polygon = create_polygon(w.list(), points, 3);
    FigureObject *edge = create_polygon_edge(w.list(), polygon, 1);
    // The edge moved before its polygon in the list still follows it in the text.
    move_object_before(polygon, edge, w.list());
    // So does a point a later text links to.
    int slot = 0;
    ASSERT_EQ(1, add_object_link(a, c, &slot));
    EXPECT_EQ("create_freepoint(1,0,1);\ncreate_freepoint(2,0,0);\nset_links(2,1,1);\ncreate_freepoint(3,1,0);\n"
              "create_polygon(4,2,3,1);\ncreate_edge_polygon(5,4,1);\n",
              body(write_text(w.list())));
    EXPECT_EQ(5, edge->file_id);
}

TEST(FigureTextWriter, RejectedParentsAreWrittenFree) {
    WriterFigure w;
    FigureObject *a = create_free_point(w.list(), 0, 0);
    FigureObject *b = create_free_point(w.list(), 3, 4);
    FigureObject *circle = create_circle_by_center_and_point(w.list(), a, b);
    FigureObject *on = create_point_on_object(w.list(), circle);
    FigureObject *number = make_test_object(w.list(), KIND_NUMBER_BUILT, {circle}, sizeof(BuiltNumberData));
    evaluate_all_objects(w.list(), nullptr);
    NumberValue value = {2.5, NUMBER_DEFINED, UNIT_CLASS_LENGTH_TIME, 1, 0, 0, 0};
    *get_number_data(number) = value;
    Point2D at = {0, 0};
    read_point_position(on, &at);

    struct Only {
        static int accept(FigureObject *object, void *chosen) { return object == chosen; }
    };
    ObjectFilter only_point = {Only::accept, on};
    // Written with its circle, unless the text is a copy of chosen objects.
    EXPECT_NE(std::string::npos, body(write_text(w.list(), &only_point)).find("create_pointon(4,3,"));
    w.list()->writer_switches[WRITER_SELECTION_COPY] = 1;
    std::string point_text = body(write_text(w.list(), &only_point));
    char x[FIGURE_NUMBER_SIZE], y[FIGURE_NUMBER_SIZE];
    format_figure_number(at.x, nullptr, x);
    format_figure_number(at.y, nullptr, y);
    EXPECT_EQ(std::string("create_freepoint(1,") + x + "," + y + ");\n", point_text);
    ObjectFilter only_number = {Only::accept, number};
    EXPECT_EQ("create_freenumber(1,2.5,\"cm[1]\");\n", body(write_text(w.list(), &only_number)));
}

// Objects are evaluated when they are next needed, and nothing shows a point
// on a layer of another page: after an end of its segment moved, the point's
// stored coordinates are old until it is evaluated again. The text, and a copy
// written free, give where the point is now.
TEST(FigureTextWriter, DependantPointsAreWrittenWhereTheyAreNow) {
    WriterFigure w;
    FigureObject *a = create_free_point(w.list(), 0, 0);
    FigureObject *b = create_free_point(w.list(), 4, 0);
    FigureObject *segment = create_segment(w.list(), a, b);
    FigureObject *on = create_point_on_object(w.list(), segment);
    evaluate_all_objects(w.list(), nullptr);
    const Point2D asked = {1, 0};
    ASSERT_EQ(1, change_point_position(on, &asked));
    evaluate_all_objects(w.list(), nullptr);
    const Point2D end = {0, 8};
    ASSERT_EQ(1, change_point_position(a, &end));
    ASSERT_EQ(0, on->evaluated);

    EXPECT_EQ("create_freepoint(1,0,8);\ncreate_freepoint(2,4,0);\ncreate_segment(3,1,2);\n"
              "create_pointon(4,3,1,6,0.25);\n",
              body(write_text(w.list())));

    change_point_position(a, &asked);
    struct Only {
        static int accept(FigureObject *object, void *chosen) { return object == chosen; }
    };
    ObjectFilter only_point = {Only::accept, on};
    w.list()->writer_switches[WRITER_SELECTION_COPY] = 1;
    EXPECT_EQ("create_freepoint(1,1.75,0);\n", body(write_text(w.list(), &only_point)));
}

// A point dragged to within a few units in the last place of another is not
// on it: the text keeps it where it is, so that the reopened figure is the
// one shown. Written with sixteen decimals, B came back exactly on A, the
// circle about A through B had no radius any more, and the crossing that was
// undefined came back defined.
TEST(FigureTextWriter, PositionsReadBackToTheSameNumbers) {
    WriterFigure w;
    const double x = -0.925925925925926, y = -0.0529100529100529;
    FigureObject *a = create_free_point(w.list(), x, y);
    FigureObject *b = create_free_point(w.list(), x, std::nextafter(std::nextafter(y, -1.0), -1.0));
    FigureObject *c = create_free_point(w.list(), 4, 0);
    FigureObject *d = create_free_point(w.list(), 0.1 + 0.2, 1.0 / 3.0);
    FigureObject *segment = create_segment(w.list(), a, c);
    FigureObject *circle = create_circle_by_center_and_point(w.list(), a, b);
    FigureObject *crossing = create_intersection_point_at_index(w.list(), segment, circle, 1);
    ASSERT_TRUE(a && b && c && d && segment && circle && crossing);
    evaluate_all_objects(w.list(), nullptr);
    const std::string text = write_text(w.list());

    WriterFigure again;
    ASSERT_EQ(1, load_figure_text(again.figure, (int)text.size(), text.data())) << text;
    evaluate_all_objects(again.list(), nullptr);
    FigureObject *read = again.list()->first;
    for (FigureObject *original : {a, b, c, d}) {
        ASSERT_TRUE(read);
        EXPECT_EQ(get_point_coords(original)->x, get_point_coords(read)->x);
        EXPECT_EQ(get_point_coords(original)->y, get_point_coords(read)->y);
        read = read->next;
    }
    for (FigureObject *object = again.list()->first; object; object = object->next)
        if (object->kind == KIND_POINT_INTERS) {
            EXPECT_EQ(crossing->defined, object->defined);
        }
    EXPECT_EQ(text, write_text(again.list()));
}

// A measure copied without what it measures is written free with its value,
// which nothing has recomputed since a point moved when no text shows it: the
// copy holds the value the measure has now.
TEST(FigureTextWriter, NumbersWrittenFreeTakeTheirCurrentValue) {
    WriterFigure w;
    FigureObject *a = create_free_point(w.list(), 0, 0);
    FigureObject *b = create_free_point(w.list(), 3, 4);
    FigureObject *distance = create_distance_number(w.list(), a, b);
    ASSERT_NE(nullptr, distance);
    evaluate_all_objects(w.list(), nullptr);
    const Point2D end = {6, 8};
    ASSERT_EQ(1, change_point_position(b, &end));
    ASSERT_EQ(0, distance->evaluated);

    struct Only {
        static int accept(FigureObject *object, void *chosen) { return object == chosen; }
    };
    ObjectFilter only_number = {Only::accept, distance};
    w.list()->writer_switches[WRITER_SELECTION_COPY] = 1;
    EXPECT_EQ("create_freenumber(1,10,\"cm[1]\");\n", body(write_text(w.list(), &only_number)));
}

TEST(FigureTextWriter, NumbersAndQuotedTextsStayReadable) {
    WriterFigure w;
    struct Case {
        double x;
        const char *expected;
    } cases[] = {{NAN, "0"}, {INFINITY, "1E+100"}, {-INFINITY, "-1E+100"}, {-0.000001, "-1E-006"}};
    for (const Case &c : cases) {
        char text[FIGURE_NUMBER_SIZE];
        ASSERT_EQ(1, format_figure_number(c.x, nullptr, text));
        EXPECT_STREQ(c.expected, text);
    }
    FigureObject *a = create_free_point(w.list(), 0, 0);
    store_string_copy("a \"b\" c:\\ ]]> ]]]>\x01\ttab", &a->comment);
    std::string text = body(write_text(w.list()));
    // Tabs and line breaks are the text's own and stay; other control bytes go.
    EXPECT_EQ("create_freepoint(1,0,0);\nset_attributes(1,comments=\"a \\\"b\\\" c:\\\\ ]]\\> ]]]\\>\ttab\");\n", text);
    EXPECT_EQ(std::string::npos, text.find("]]>"));
    // Texts of control bytes alone write no attribute, as empty ones do: the
    // text reads back to the same text.
    FigureObject *b = create_free_point(w.list(), 1, 1);
    store_string_copy("\x04\x1a", &b->comment);
    set_object_command(b, "\x02\x1b");
    text = body(write_text(w.list()));
    EXPECT_EQ(std::string::npos, text.find("set_attributes(2")) << text;
}

TEST(FigureTextWriter, SymbolicNumbersFollowTheValueSwitches) {
    struct Case {
        const char *name;
        int timer_values, user_change_values;
        bool written;
    } cases[] = {{"timer", 1, 0, true},  {"timer", 0, 1, false},
                 {"object_user_change", 0, 1, true}, {"object_user_change", 1, 0, false},
                 {"other", 0, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriterFigure w;
        FigureObject *number = make_test_object(w.list(), KIND_NUMBER_FREE_SYMBOLIC, {}, sizeof(SymbolicNumberData));
        store_symbolic_number_name(number, c.name);
        NumberValue value = {3, NUMBER_DEFINED, UNIT_CLASS_DEGREE, 0, 0, 0, 0};
        store_symbolic_number_value(number, &value);
        w.list()->writer_switches[WRITER_TIMER_VALUES] = c.timer_values;
        w.list()->writer_switches[WRITER_USER_CHANGE_VALUES] = c.user_change_values;
        std::string text = body(write_text(w.list()));
        EXPECT_EQ(c.written, text.find("numbersymbolvalue=\"3,deg\"") != std::string::npos) << text;
    }
}

TEST(FigureTextWriter, CyclesAndRefusedSinksEndTheWrite) {
    WriterFigure w;
    FigureObject *a = create_free_point(w.list(), 0, 0);
    FigureObject *outer = create_group(w.list());
    FigureObject *inner = create_group(w.list());
    ASSERT_EQ(1, add_object_to_group(inner, a));
    ASSERT_EQ(1, add_object_to_group(outer, inner));
    // A cycle the group module refuses, forced by hand.
    GroupData *data = static_cast<GroupData *>(get_object_payload(inner));
    FigureObject **grown = static_cast<FigureObject **>(
        reallocate_block(sizeof(FigureObject *) * 2, data->members));
    ASSERT_NE(nullptr, grown);
    grown[1] = outer;
    data->members = grown;
    data->member_count = 2;
    std::string text;
    EXPECT_EQ(0, write_figure_text(collect_piece, &text, w.list(), nullptr));
    for (FigureObject *o = w.list()->first; o; o = o->next) EXPECT_GE(o->file_id, 0);
    data->member_count = 1;

    struct Refuse {
        static int after(const char *, void *data) { return --*static_cast<int *>(data) >= 0 ? 1 : 0; }
    };
    for (int accepted = 0; accepted < 4; ++accepted) {
        SCOPED_TRACE(accepted);
        int left = accepted;
        EXPECT_EQ(0, write_figure_text(Refuse::after, &left, w.list(), nullptr));
    }
    int plenty = 100;
    EXPECT_EQ(1, write_figure_text(Refuse::after, &plenty, w.list(), nullptr));
}

TEST(FigureTextWriter, ChainsOfAnyLengthNeedNoRecursion) {
    WriterFigure w;
    // Each object has one parent: a ray from the point, the ray's far end.
    FigureObject *previous = create_free_point(w.list(), 0, 0);
    const Point2D direction = {1, 0};
    for (int i = 0; i < 50000; ++i) {
        FigureObject *ray = create_ray_by_point_and_direction(w.list(), previous);
        store_line_direction(&direction, ray);
        previous = create_line_endpoint(w.list(), ray, 1);
    }
    // Written from the last object back: the stack is the writer's own.
    move_object_before(w.list()->first, previous, w.list());
    std::string text;
    EXPECT_EQ(1, write_figure_text(collect_piece, &text, w.list(), nullptr));
    EXPECT_EQ(w.list()->count, previous->file_id);
}

// The view text gives the states in file-id order, which is list order only
// while each object is written in its own turn: a segment moved before its
// points brings them along first, and its state then comes after theirs.
TEST(FigureBufferWriter, StatesFollowTheFileIdsWhenObjectsAreWrittenOutOfListOrder) {
    const FigureWriteOptions short_keywords = {1, 1, 1, 0, 0, 1};
    for (int moved = 0; moved < 2; ++moved) {
        WriterFigure w;
        FigureObject *a = create_free_point(w.list(), 0, 0);
        FigureObject *b = create_free_point(w.list(), 5, 0);
        FigureObject *segment = create_segment(w.list(), a, b);
        set_object_hidden(w.figure, a, 1);
        set_object_hidden(w.figure, segment, 1);
        if (moved) move_object_before(a, segment, w.list());
        char *text = nullptr;
        int length = 0;
        ASSERT_EQ(1, write_figure_buffer(w.figure, &short_keywords, &length, &text));
        const std::string written(text, (size_t)length);
        release_block(text);
        EXPECT_NE(std::string::npos, written.find("k00(1,0,0);k00(2,5,0);k14(3,1,2);")) << written;
        EXPECT_NE(std::string::npos, written.find(">s01(1);s01(3);</cg_view>")) << written;
    }
}

TEST(FigureBufferWriter, FilterKeepsCandidatesDropsToolMadeAndCalculator) {
    WriterFigure w;
    FigureObject *a = create_free_point(w.list(), 0, 0);
    FigureObject *made = create_free_point(w.list(), 1, 1);
    FigureObject *ghost = create_free_point(w.list(), 2, 2);
    make_test_object(w.list(), KIND_CALCULATOR);
    set_object_flags(w.figure, ghost, 1, STATE_GHOST);
    // A construction is in progress: `made` is its own object, `a` is only
    // picked as a candidate (held, but not made, by the tool).
    w.figure->tool_state->family = 1;
    made->tool_use_count = 1;
    EXPECT_EQ(1, is_tool_in_progress(w.figure));
    char *text = nullptr;
    int length = 0;
    ASSERT_EQ(1, write_figure_buffer(w.figure, nullptr, &length, &text));
    std::string written(text, (size_t)length);
    EXPECT_NE(std::string::npos, written.find("create_freepoint(1,0,0);\r\n"));
    EXPECT_EQ(std::string::npos, written.find("create_freepoint(2")) << written;
    EXPECT_EQ(std::string::npos, written.find("calculator"));
    release_block(text);
    (void)a;

    // Selected only: a vertex point goes with the line it belongs to.
    w.figure->tool_state->family = 0;
    made->tool_use_count = 0;
    FigureObject *b = create_free_point(w.list(), 5, 0);
    FigureObject *ray_line = create_segment(w.list(), a, b);
    set_object_selected(w.figure, ray_line, 1);
    const FigureWriteOptions clipboard = {1, 1, 1, 1, 0, 1};
    ASSERT_EQ(1, write_figure_buffer(w.figure, &clipboard, &length, &text));
    written.assign(text, (size_t)length);
    EXPECT_EQ("<de_figure version=\"1.0.1.228\" format=\"1.0\">k00(1,0,0);k00(2,5,0);k14(3,1,2);</de_figure>"
              "<cg_view version=\"1.0.1\" format=\"1.0\">s00(3);</cg_view>",
              written);
    release_block(text);
}

// A write that runs out of memory fails, or writes the whole text: a 3D
// model's reference or a container's rules that could not be copied out were
// left out of a write that answered success, and the saved model came back
// without its model, the box without its rules.
TEST(FigureBufferWriter, AWriteShortOfMemoryFailsOrWritesItAll) {
    const struct Case {
        const char *name;
        void (*build)(ObjectList *list);
    } cases[] = {
        {"free 3D model",
         [](ObjectList *list) {
             FigureObject *model = create_free_model3(list);
             store_model3_size(model, 2, 1.5);
             store_model3_file_name(model, "teapot \"3d\".obj");
         }},
        {"attached 3D model",
         [](ObjectList *list) {
             FigureObject *model = create_attached_model3(list, create_free_point(list, 1, 2));
             store_model3_size(model, 1, 1);
             store_model3_file_name(model, "cube.obj");
         }},
        {"container with rules",
         [](ObjectList *list) {
             FigureObject *container = create_container(list);
             ASSERT_EQ(1, store_container_properties(container, "accept=\"point\""));
         }},
    };
    const FigureWriteOptions document = {0, 1, 1, 0, 0, 0}, undo = {1, 0, 0, 0, 0, 0};
    for (const Case &c : cases) {
        for (const FigureWriteOptions *options : {&document, &undo}) {
            SCOPED_TRACE(std::string(c.name) + (options == &undo ? ", short keywords" : ""));
            WriterFigure w;
            c.build(w.list());
            char *text = nullptr;
            int length = 0;
            ASSERT_EQ(1, write_figure_buffer(w.figure, options, &length, &text));
            const std::string whole(text, (size_t)length);
            release_block(text);
            bool written = false;
            for (long successes = 0; successes < 1000 && !written; ++successes) {
                text = nullptr;
                length = -1;
                set_allocation_failure_countdown(successes);
                const int result = write_figure_buffer(w.figure, options, &length, &text);
                set_allocation_failure_countdown(-1);
                if (result == 1) {
                    written = true;
                    EXPECT_EQ(whole, std::string(text, (size_t)length)) << successes;
                } else {
                    EXPECT_EQ(nullptr, text);
                    EXPECT_EQ(0, length);
                }
                release_block(text);
            }
            EXPECT_TRUE(written);
        }
    }
}
