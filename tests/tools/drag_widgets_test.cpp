// Dragging the activity objects by the pointer: texts, labels and their size
// handle, buttons, questions, containers with their tokens, handles and
// header buttons, tokens dropped on containers, solids by their height and
// nets. Texts and questions are laid out by a fake host text engine.
#include "core/geometry/nets.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure_settings.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/model/kind_dispatch.h"
#include "core/model/selection_sets.h"
#include "core/model/text_editing.h"
#include "core/model/text_layout.h"
#include "core/graph/object_links.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/visual_effects.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/calculator_object.h"
#include "core/objects/containers.h"
#include "core/objects/glued_texts.h"
#include "core/objects/mcq_questions.h"
#include "core/objects/media_objects.h"
#include "core/objects/number_objects.h"
#include "core/objects/sliders.h"
#include "core/base/property_list.h"
#include "core/objects/text_payloads.h"
#include "core/objects/widget_boxes.h"
#include "core/graph/kind_rows.h"
#include "support/kind_overrides.h"
#include "core/base/object_kinds.h"
#include "core/base/shape_records.h"
#include "core/tools/drag.h"
#include "support/fake_text_metrics.h"
#include "support/tool_fixtures.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Until their kind rows pick them, texts, containers and questions are
// played as boxes of their own frames: their edges and inside, and a
// container's header buttons before the rest.
int text_box(FigureObject *object, Point2D corners[4]) { return read_box_object_corners(object, corners); }
// In the container's own order: index 2 is the lower-right corner.
int container_frame(FigureObject *object, Point2D corners[4]) { return read_container_box(object, corners); }
int mcq_box(FigureObject *object, Point2D corners[4]) {
    const McqData *q = get_mcq_data(object);
    if (!q) return 0;
    Point2D lower_left = {q->position.x, q->position.y - q->height};
    return make_frame_box(corners, &lower_left, q->width, q->height);
}

template <int (*Box)(FigureObject *, Point2D *)>
int played_clip(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    Point2D c[4];
    return Box(object, c) ? clip_box_to_rect(c, rect, shape) : 0;
}
template <int (*Box)(FigureObject *, Point2D *)>
int played_meets(FigureObject *object, const Box2D *rect) {
    Point2D c[4];
    PickPart part;
    BoxPartCodes codes = {1, 1, 1};
    return Box(object, c) ? clip_box_to_rect(c, rect, nullptr) || pick_box_part(c, rect, &codes, &part) : 0;
}
template <int (*Box)(FigureObject *, Point2D *)>
int played_distance(FigureObject *object, const Point2D *position, double *out) {
    Point2D c[4];
    return Box(object, c) ? compute_box_distance(c, position, out) : 0;
}
template <int (*Box)(FigureObject *, Point2D *), int Corner, int Edge, int Inside>
int played_pick(FigureObject *object, const Box2D *rect, PickPart *part) {
    Point2D c[4];
    if (!Box(object, c)) return 0;
    if (is_container_object(object)) {
        Point2D quads[3][4];
        Point2D centre = {(rect->xmin + rect->xmax) / 2, (rect->ymin + rect->ymax) / 2};
        if (query_container_header_quads(object, quads))
            for (int i = 0; i < 3; ++i) {
                double x1 = fmin(quads[i][0].x, quads[i][2].x), x2 = fmax(quads[i][0].x, quads[i][2].x);
                double y1 = fmin(quads[i][0].y, quads[i][2].y), y2 = fmax(quads[i][0].y, quads[i][2].y);
                if (centre.x > x1 && centre.x < x2 && centre.y > y1 && centre.y < y2) {
                    *part = PickPart{PART_CONTAINER_HEADER + i, 0, 0};
                    return 1;
                }
            }
    }
    const McqData *question = is_mcq_object(object) ? get_mcq_data(object) : nullptr;
    Point2D centre = {(rect->xmin + rect->xmax) / 2, (rect->ymin + rect->ymax) / 2};
    for (int i = 0; question && i < question->part_count; ++i) {
        const McqLayoutPart &p = question->parts[i];
        if (p.kind >= 2 && centre.x > p.left && centre.x < p.right && centre.y > p.bottom && centre.y < p.top) {
            *part = PickPart{PART_MCQ_RESPONSE_PART, p.kind, p.response};
            return 1;
        }
    }
    BoxPartCodes codes = {Corner, Edge, Inside};
    return pick_box_part(c, rect, &codes, part);
}

template <int (*Box)(FigureObject *, Point2D *), int Corner, int Edge, int Inside>
void play_box_kind(KindRow *row, int kind) {
    *row = *get_kind_row(kind);
    row->clip = played_clip<Box>;
    row->meets_rect = played_meets<Box>;
    row->pick_part = played_pick<Box, Corner, Edge, Inside>;
    row->distance = played_distance<Box>;
    set_kind_row_override(kind, row);
}

const int PLAYED_KINDS[] = {KIND_TEXT_FREE, KIND_TEXT_FREE_TEXT_ZONE, KIND_TEXT_GLUE, KIND_CONTAINER, KIND_MCQ};

class WidgetDragTest : public ToolFigureTest {
protected:
    void SetUp() override {
        ToolFigureTest::SetUp();
        figure->width = figure->height = 1000;
        install_fake_text_slots(&host);
        figure->text_editor = &host.table;
        use(TOOL_POINTER);
        // New widgets carry both locks; the author works with the locks off.
        figure->modes.move_lock_active = figure->modes.edit_lock_active = 0;
        play_box_kind<text_box, PART_TEXT_CORNER, PART_TEXT_SIDE, PART_TEXT_INTERIOR>(&rows[0], KIND_TEXT_FREE);
        play_box_kind<text_box, PART_TEXT_CORNER, PART_TEXT_SIDE, PART_TEXT_INTERIOR>(&rows[1],
                                                                                      KIND_TEXT_FREE_TEXT_ZONE);
        play_box_kind<text_box, PART_TEXT_CORNER, PART_TEXT_SIDE, PART_TEXT_INTERIOR>(&rows[2], KIND_TEXT_GLUE);
        play_box_kind<container_frame, PART_CONTAINER_CORNER, PART_CONTAINER_SIDE, PART_CONTAINER_INTERIOR>(
            &rows[3], KIND_CONTAINER);
        play_box_kind<mcq_box, 0, PART_MCQ_SIDE, PART_MCQ_INTERIOR>(&rows[4], KIND_MCQ);
    }
    void TearDown() override {
        for (int kind : PLAYED_KINDS) set_kind_row_override(kind, nullptr);
        figure->text_editor = nullptr;
        ToolFigureTest::TearDown();
    }
    // The centre of the calculator's key of that code, as it is laid out now;
    // a failure and no place without one.
    static Point2D key_centre(FigureObject *calculator, int code) {
        evaluate_object(calculator);
        const CalculatorKey *keys = nullptr;
        int count = 0;
        EXPECT_EQ(1, query_calculator_parts(calculator, &keys, &count));
        for (int i = 0; i < count; ++i)
            if (keys[i].code == code) return Point2D{(keys[i].left + keys[i].right) / 2, (keys[i].bottom + keys[i].top) / 2};
        ADD_FAILURE() << "no key " << code;
        return Point2D{NAN, NAN};
    }
    // A slider of -5 to 5 at value 0, free of ticks, 5 cm long at (0, 10):
    // its thumb sits at (2.5, 9.83).
    FigureObject *make_slider() {
        FigureObject *slider = keep(create_slider(list));
        Point2D at = {0, 10};
        if (change_slider_range(slider, -5, 5) != 1 || change_slider_constraint(slider, 0) != 1 ||
            change_number_value(slider, 0) != 1 || change_slider_position(slider, &at) != 1 ||
            change_slider_size(slider, 5, 0.35) != 1)
            return nullptr;
        evaluate_object(slider);
        return slider;
    }
    // A question of the default answers with its top-left corner at (-20, 10).
    FigureObject *make_question() {
        FigureObject *question = keep(create_mcq(list));
        Point2D top_left = {-20, 10};
        if (change_mcq_position(question, &top_left) != 1) return nullptr;
        evaluate_object(question);
        return evaluate_mcq(question) == 1 ? question : nullptr;
    }
    // The middle of the box of the question's answer `response`; false when
    // the layout has none.
    bool answer_box_centre(FigureObject *question, int response, Point2D *out) {
        const McqData *data = get_mcq_data(question);
        for (int i = 0; data && i < data->part_count; ++i)
            if (data->parts[i].kind == 3 && data->parts[i].response == response) {
                const McqLayoutPart &box = data->parts[i];
                *out = {(box.left + box.right) / 2, (box.bottom + box.top) / 2};
                return true;
            }
        return false;
    }
    void press(Point2D a, int modifiers = 0) {
        move(a.x, a.y, modifiers);
        ASSERT_EQ(1, figure_pointer_press(figure, px(a.x), py(a.y), 1, modifiers));
    }
    void drag(Point2D a, std::vector<Point2D> steps, int modifiers = 0) {
        press(a, modifiers);
        for (const Point2D &s : steps) move(s.x, s.y, modifiers);
        ASSERT_EQ(1, pointer_engine_release(figure));
    }
    FigureObject *text_at(double x, double y, double w, double h) {
        FigureObject *text = keep(create_free_text(list));
        Point2D at = {x, y};
        EXPECT_EQ(1, change_text_position(text, &at));
        EXPECT_EQ(1, change_text_size(text, w, h));
        evaluate_object(text);
        return text;
    }
    FigureObject *container_at(double x, double y, double w, double h, const char *rules = nullptr) {
        FigureObject *c = keep(create_container(list));
        ContainerData *data = get_container_data(c);
        data->position = Point2D{x, y};
        data->width = w;
        data->height = h;
        if (rules) {
            EXPECT_EQ(1, store_container_properties(c, rules));
        }
        invalidate_dependants(c);
        evaluate_object(c);
        return c;
    }
    // A free point; without properties none.
    FigureObject *token(double x, double y, const char *properties) {
        FigureObject *p = point(x, y);
        if (!properties) return p;
        p->properties = static_cast<PropertyList *>(alloc_zeroed_block(sizeof(PropertyList)));
        EXPECT_EQ(1, parse_property_list(p->properties, properties));
        return p;
    }
    static Point2D text_corner(FigureObject *text) {
        Point2D at = {NAN, NAN};
        query_text_position(text, &at);
        return at;
    }
    static Point2D corner_of(FigureObject *container) {
        Point2D at = {NAN, NAN};
        read_container_position(container, &at);
        return at;
    }
    // A number's value as the page would show it now; -1 when undefined.
    static double counted(FigureObject *number) {
        evaluate_object(number);
        const NumberValue *value = get_number_data(number);
        return value && number->defined && value->state == NUMBER_DEFINED ? value->value : -1;
    }
    FigureObject *moved_first_or_null() const {
        return figure->drag.moved.count ? figure->drag.moved.objects[0] : nullptr;
    }
    // A net of two 2 cm squares side by side, hinged at x = 2; the id of the
    // second face, the one that folds, and the facets that draw them.
    FigureObject *two_square_net(int *child, std::vector<FigureObject *> *facets) {
        FigureObject *net = keep(create_net(list));
        for (double x0 : {0.0, 2.0}) {
            FigureObject *c[4] = {point(x0, 0), point(x0 + 2, 0), point(x0 + 2, 2), point(x0, 2)};
            FigureObject *square = keep(create_polygon(list, c, 4));
            int id = -1;
            EXPECT_EQ(1, attach_polygon_to_net(net, square, &id));
            facets->push_back(keep(create_net_facet(list, net, id)));
            *child = id;
        }
        return net;
    }
    // two_square_net in a 3D view whose pixels cast the given rays.
    FigureObject *two_square_net_seen(int (*rays)(Figure *, int, int, Point3D *, Point3D *), int *child,
                                      std::vector<FigureObject *> *facets) {
        figure->view_3d = 1;
        figure->callbacks.services.screen_to_space = rays;
        return two_square_net(child, facets);
    }
    // With the second face of two_square_net set at `start` about its hinge
    // (x = 2), presses that face 1.5 out, moves to x and releases: the
    // hinge's angle after.
    double fold_second_face(FigureObject *net, int child, const std::vector<FigureObject *> &facets, double start,
                            double x) {
        EXPECT_EQ(1, store_net_hinge_angle(start, net, child));
        invalidate_dependants(net);
        evaluate_object(net);
        for (FigureObject *facet : facets) evaluate_object(facet);
        press({3.5, 1});
        EXPECT_EQ(WIDGET_NET_FOLD, figure->drag.widget_part);
        move(x + 1e-3, 1);
        move(x, 1);
        pointer_engine_release(figure);
        double angle = 0;
        EXPECT_EQ(1, read_net_hinge_angle(net, &angle, child));
        return angle;
    }
    static int forget(FigureObject *object, void *figure) {
        return release_deleted_object(object, static_cast<Figure *>(figure));
    }
    FakeTextHost host;
    KindRow rows[5];
};

TEST_F(WidgetDragTest, TextsFollowTheirGrabOffsetAndTheirSizeHandle) {
    FigureObject *text = text_at(2, 2, 4, 1);
    {
        SCOPED_TRACE("a text alone keeps the offset of the press inside it");
        drag({3, 2.5}, {{4, 3}, {6, 5.5}});
        EXPECT_NEAR(5, text_corner(text).x, 1e-9);
        EXPECT_NEAR(5, text_corner(text).y, 1e-9);
    }
    {
        SCOPED_TRACE("with magnetism its corner lands on the grid");
        figure->grid_step = 1.0;
        figure->grid_magnetism = 1;
        drag({6, 5.5}, {{7.3, 6.2}});
        EXPECT_DOUBLE_EQ(6, text_corner(text).x);
        EXPECT_DOUBLE_EQ(6, text_corner(text).y);
        figure->grid_magnetism = 0;
    }
    {
        SCOPED_TRACE("the size handle sizes the box; its top edge stays");
        // The lower-right corner at (10, 6); the top at 7.
        drag({10, 6}, {{11, 5}, {12, 4.5}});
        double w = 0, h = 0;
        ASSERT_EQ(1, query_text_size(&h, text, &w));
        EXPECT_NEAR(6, w, 1e-9);
        EXPECT_NEAR(2.5, h, 1e-9);
        EXPECT_NEAR(6, text_corner(text).x, 1e-9);
        EXPECT_NEAR(4.5, text_corner(text).y, 1e-9);
    }
    {
        SCOPED_TRACE("several selected texts are translated");
        FigureObject *other = text_at(-10, -10, 2, 1);
        set_object_selected(figure, text, 1);
        set_object_selected(figure, other, 1);
        drag({-9, -9.5}, {{-8, -8.5}});
        EXPECT_NEAR(-9, text_corner(other).x, 1e-9);
        EXPECT_NEAR(-9, text_corner(other).y, 1e-9);
        EXPECT_NEAR(7, text_corner(text).x, 1e-9);
        EXPECT_NEAR(5.5, text_corner(text).y, 1e-9);
    }
}

// The size handle of a free text and of a text zone, both at (0, 0) with a
// 4 x 2 box: the lower-right corner follows the pointer, the top stays at 2.
TEST_F(WidgetDragTest, SizeHandlesOfTextsAndTextZones) {
    struct Case {
        const char *name;
        int zone;
        Point2D to;
        double width, height;
    } cases[] = {
        {"free text grows", 0, {6, -1}, 6, 3},
        {"free text shrinks", 0, {1, 1.5}, 1, 0.5},
        {"past its top-left a free text is empty", 0, {-1, 3}, 0, 0},
        {"a text zone grows", 1, {5, 0.5}, 5, 1.5},
        {"a text zone keeps at least its minimum size", 1, {0.1, 1.9}, 0.25, 0.45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *text = keep(c.zone ? create_text_zone(list) : create_free_text(list));
        Point2D at = {0, 0};
        ASSERT_EQ(1, change_text_position(text, &at));
        ASSERT_EQ(1, change_text_size(text, 4, 2));
        evaluate_object(text);
        press({4, 0});
        ASSERT_EQ(WIDGET_HANDLE, figure->drag.widget_part);
        move(c.to.x, c.to.y);
        ASSERT_EQ(1, pointer_engine_release(figure));
        double w = -1, h = -1;
        ASSERT_EQ(1, query_text_size(&h, text, &w));
        EXPECT_NEAR(c.width, w, 1e-9);
        EXPECT_NEAR(c.height, h, 1e-9);
        EXPECT_NEAR(2, text_corner(text).y + h, 1e-9);
        FigureObject *victim = text;
        delete_object_cascade(list, &victim, forget, figure);
    }
}

// A text zone given a new size by its handle is laid out again in its new box
// and takes the host's wraps, keeping the size it was given; a free text is
// only stretched.
TEST_F(WidgetDragTest, AResizedTextZoneWrapsAtItsNewWidth) {
    for (int zone : {1, 0}) {
        SCOPED_TRACE(zone ? "text zone" : "free text");
        FigureObject *text = keep(zone ? create_text_zone(list) : create_free_text(list));
        Point2D at = {0, 0};
        ASSERT_EQ(1, change_text_content(text, "<FONT face=\"Arial\" size=\"18\">abc def</FONT>"));
        ASSERT_EQ(1, change_text_position(text, &at));
        ASSERT_EQ(1, change_text_size(text, 4, 2));
        evaluate_object(text);
        host.calls.clear();
        host.stored_markup = "<FONT face=\"Arial\" size=\"18\">abc <wr/>def</FONT>";
        press({4, 0});
        ASSERT_EQ(WIDGET_HANDLE, figure->drag.widget_part);
        move(3, 0);
        ASSERT_EQ(1, pointer_engine_release(figure));
        double w = -1, h = -1;
        ASSERT_EQ(1, query_text_size(&h, text, &w));
        EXPECT_NEAR(3, w, 1e-9);
        EXPECT_NEAR(2, h, 1e-9);
        const std::vector<FakeTextCall> fits = fake_calls(host, "fit");
        if (zone) {
            ASSERT_FALSE(fits.empty());
            const FakeTextCall &last = fits.back();
            ASSERT_EQ(2u, last.numbers.size());
            EXPECT_NEAR(last.numbers[0] / last.numbers[1], 1.5, 1e-9) << "laid out in the 3 x 2 box";
            ASSERT_TRUE(last.has_context);
            EXPECT_TRUE(last.context.text_zone);
            EXPECT_DOUBLE_EQ(last.numbers[0], last.context.box_width);
            EXPECT_STREQ(host.stored_markup.c_str(), get_text_data(text)->markup);
        } else {
            EXPECT_TRUE(fits.empty());
            EXPECT_STREQ("<FONT face=\"Arial\" size=\"18\">abc def</FONT>", get_text_data(text)->markup);
        }
        FigureObject *victim = text;
        delete_object_cascade(list, &victim, forget, figure);
    }
}

TEST_F(WidgetDragTest, ATextOverAFreeTextMakesItTheDropTarget) {
    FigureObject *dragged = text_at(-10, 0, 2, 1);
    FigureObject *target = text_at(5, 0, 4, 2);
    press({-9, 0.5});
    move(-5, 0.5);
    EXPECT_EQ(nullptr, figure->drag.text_drop_target);
    move(6.5, 1.5);  // the pointer over the target
    EXPECT_EQ(target, figure->drag.text_drop_target);
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_EQ(nullptr, figure->drag.text_drop_target);
    EXPECT_NEAR(5.5, text_corner(dragged).x, 1e-9);
}

TEST_F(WidgetDragTest, LabelsFollowTheirCarrierUnlessDetached) {
    FigureObject *a = point(0, 0), *b = point(4, 0);
    FigureObject *segment = keep(create_segment(list, a, b));
    FigureObject *label = keep(create_glued_text(list, &segment, 1));
    ASSERT_NE(nullptr, label);
    ASSERT_EQ(1, has_glued_text_offset(label));
    Point2D near_segment = {2, 0.5};
    ASSERT_EQ(1, change_text_position(label, &near_segment));
    evaluate_object(label);
    {
        SCOPED_TRACE("a label dragged alone stays within its offset of its glue point");
        Point2D from = text_corner(label);
        drag({from.x + 0.1, from.y + 0.1}, {{from.x + 0.1, from.y + 1.6}});
        EXPECT_NEAR(1, text_corner(label).y, 1e-9);  // 1.5 away: shortened to 1
        EXPECT_EQ(1, has_glued_text_offset(label));
    }
    struct Case {
        const char *name;
        int detached;
        int in_moved_set;
    } cases[] = {
        {"an attached label with its segment: the segment moves it", 0, 0},
        {"a detached label with its segment: moved itself", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GluedTextData *glued = get_glued_text_data(label);
        glued->detached = c.detached;
        glued->can_detach = 1;
        invalidate_dependants(label);
        evaluate_object(label);
        Point2D before = text_corner(label);
        Point2D a_before = where(a);
        set_object_selected(figure, segment, 1);
        set_object_selected(figure, label, 1);
        press({a_before.x + 1, a_before.y});
        EXPECT_EQ(c.in_moved_set, drag_set_contains(&figure->drag.moved, label));
        move(a_before.x + 2, a_before.y + 1);
        ASSERT_EQ(1, pointer_engine_release(figure));
        evaluate_object(label);
        EXPECT_NEAR(before.x + 1, text_corner(label).x, 1e-9);
        EXPECT_NEAR(before.y + 1, text_corner(label).y, 1e-9);
        set_object_selected(figure, segment, 0);
        set_object_selected(figure, label, 0);
    }
}

// A toggle button runs onDown or onUp at the release on it, as its new state
// says; one that comes back up by itself runs onDown while it is held and
// onUp at the release, wherever the pointer is then.
TEST_F(WidgetDragTest, ToggleButtonsRunTheirEventsAsTheyAreHeld) {
    struct Case {
        const char *name;
        int style;
        Point2D release;
        int hidden_while_held, hidden_after, state_after;
    } cases[] = {
        {"toggle released on it", BUTTON_TOGGLE, {1, 0.5}, 0, 1, BUTTON_PUSHED},
        {"toggle released off it", BUTTON_TOGGLE, {8, 8}, 0, 0, BUTTON_RELEASED},
        {"coming back up, released on it", BUTTON_AUTO_UP_TOGGLE, {1, 0.5}, 1, 0, BUTTON_RELEASED},
        {"coming back up, released off it", BUTTON_AUTO_UP_TOGGLE, {8, 8}, 1, 0, BUTTON_RELEASED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *target = point(-6, -6);
        FigureObject *button = keep(create_text_button(list));
        Point2D at = {0, 0};
        ASSERT_EQ(1, change_button_position(button, &at));
        ASSERT_EQ(1, change_button_size(button, 3, 1));
        ASSERT_EQ(1, change_button_style(button, c.style));
        ASSERT_EQ(1, object_id(list, target));
        const std::string id = std::to_string(target->id);
        const std::string script = "onDown(hide_objects($" + id + "));onUp(show_objects($" + id + "))";
        ASSERT_EQ(1, change_button_command(button, script.c_str()));
        evaluate_object(button);
        press({1, 0.5});
        EXPECT_EQ(c.hidden_while_held, is_object_hidden(figure, target) ? 1 : 0);
        move(c.release.x, c.release.y);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(c.hidden_after, is_object_hidden(figure, target) ? 1 : 0);
        int state = 0;
        query_button_state(button, &state);
        EXPECT_EQ(c.state_after, state);
        for (FigureObject *victim : {button, target}) delete_object_cascade(list, &victim, forget, figure);
    }
}

TEST_F(WidgetDragTest, ButtonsAndQuestions) {
    FigureObject *button = keep(create_text_button(list));
    Point2D at = {0, 0};
    ASSERT_EQ(1, change_button_position(button, &at));
    ASSERT_EQ(1, change_button_size(button, 3, 1));
    ASSERT_EQ(1, change_button_style(button, BUTTON_TOGGLE));
    evaluate_object(button);
    Point2D p;
    {
        SCOPED_TRACE("pressed without Ctrl: clicked, not moved; released off it: not toggled");
        press({1, 0.5});
        EXPECT_EQ(WIDGET_BUTTON, figure->drag.widget_part);
        move(1.2, 0.6);
        EXPECT_EQ(1, figure->drag.widget_on_part);
        move(8, 8);
        EXPECT_EQ(0, figure->drag.widget_on_part);
        ASSERT_EQ(1, pointer_engine_release(figure));
        ASSERT_EQ(1, query_button_position(button, &p));
        EXPECT_DOUBLE_EQ(0, p.x);
        int state = 0;
        query_button_state(button, &state);
        EXPECT_EQ(BUTTON_RELEASED, state);
    }
    {
        SCOPED_TRACE("with Ctrl at the press: moved by its grab offset");
        drag({1, 0.5}, {{3, 2.5}}, POINTER_MODIFIER_CTRL);
        ASSERT_EQ(1, query_button_position(button, &p));
        EXPECT_NEAR(2, p.x, 1e-9);
        EXPECT_NEAR(2, p.y, 1e-9);
    }
    FigureObject *question = make_question();
    ASSERT_NE(nullptr, question);
    const McqData *data = get_mcq_data(question);
    ASSERT_GT(data->width, 0.0);
    ASSERT_GT(data->response_count, 1);
    Point2D on_answer;
    ASSERT_TRUE(answer_box_centre(question, 1, &on_answer));
    struct Case {
        const char *name;
        Point2D release;
        int checked;
    } answer_cases[] = {
        {"an answer pressed and left: not checked", {on_answer.x + 30, on_answer.y}, 0},
        {"an answer pressed and released on it: checked", on_answer, 1},
    };
    for (const Case &c : answer_cases) {
        SCOPED_TRACE(c.name);
        press(on_answer);
        EXPECT_EQ(WIDGET_MCQ_ANSWER, figure->drag.widget_part);
        move(on_answer.x + 0.3, on_answer.y + 0.3);
        move(c.release.x, c.release.y);
        EXPECT_EQ(c.checked, figure->drag.widget_on_part);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(c.checked, get_mcq_data(question)->responses[1].checked);
        EXPECT_DOUBLE_EQ(-20, get_mcq_data(question)->position.x);  // a pressed answer holds the question
    }
    {
        SCOPED_TRACE("a question dragged by its frame follows the pointer");
        Point2D grip = {-20 + data->width - 0.05, 10 - data->height / 2};
        drag(grip, {{grip.x + 2, grip.y - 3}});
        EXPECT_NEAR(-18, get_mcq_data(question)->position.x, 1e-9);
        EXPECT_NEAR(7, get_mcq_data(question)->position.y, 1e-9);
    }
}

// A horizontal slider at (0, 10), 5 long, on -5..5 at 0: its thumb spans
// x 2.35..2.65 and its frame's lower-right corner is (5.15, 9.65).
TEST_F(WidgetDragTest, SlidersByThumbResizeHandleAndBody) {
    FigureObject *slider = make_slider();
    ASSERT_NE(nullptr, slider);
    auto value = [&] { return get_number_data(slider)->value; };
    {
        SCOPED_TRACE("the thumb: the value follows within 1.5, and goes back beyond");
        press({2.5, 9.83});
        ASSERT_EQ(WIDGET_SLIDER_THUMB, figure->drag.widget_part);
        move(4, 9.83);
        EXPECT_NEAR(3, value(), 1e-9);
        EXPECT_EQ(1, figure->drag.widget_on_part);
        move(4, 7);
        EXPECT_NEAR(0, value(), 1e-9);
        EXPECT_EQ(0, figure->drag.widget_on_part);
        move(1, 9);
        EXPECT_NEAR(-3, value(), 1e-9);
        ASSERT_EQ(1, pointer_engine_release(figure));
        Point2D p;
        read_slider_position(slider, &p);
        EXPECT_DOUBLE_EQ(0, p.x);  // the slider itself stays
    }
    {
        SCOPED_TRACE("the resize handle: the longer extent is the length, the thickness stays");
        change_number_value(slider, 0);
        evaluate_object(slider);
        drag({5.15, 9.65}, {{6, 9.5}, {7.15, 9}});
        double w = 0, h = 0;
        ASSERT_EQ(1, read_slider_size(slider, &w, &h));
        EXPECT_NEAR(7.15, w, 1e-9);
        EXPECT_NEAR(0.35, h, 1e-9);
        SCOPED_TRACE("shorter than 3: refused");
        evaluate_object(slider);
        drag({7.3, 9.65}, {{2, 9.5}});
        ASSERT_EQ(1, read_slider_size(slider, &w, &h));
        EXPECT_NEAR(7.15, w, 1e-9);
    }
    {
        SCOPED_TRACE("by its bar: placed by its grab offset");
        evaluate_object(slider);
        drag({0.5, 9.85}, {{1.5, 8.85}, {3.5, 6.85}});
        Point2D p;
        ASSERT_EQ(1, read_slider_position(slider, &p));
        EXPECT_NEAR(3, p.x, 1e-9);
        EXPECT_NEAR(7, p.y, 1e-9);
    }
}

// The view's ray through a pixel of a page tilted away from the viewer: the
// page point under the screen height y lies at 2y.
int ray_tilted(Figure *figure, int x, int y, Point3D *near_point, Point3D *far_point) {
    double cx = (x - figure->origin_x) / (figure->zoom * figure->pixels_per_cm_x);
    double cy = (figure->origin_y - y) / (figure->zoom * figure->pixels_per_cm_y);
    *near_point = Point3D{cx, cy, 10};
    *far_point = Point3D{cx, 3 * cy, -10};
    return 1;
}

// Widgets stand upright on the screen in a turned 3D view: their parts are
// found, held and followed where the pointer is on the screen, not at the
// page point under it.
TEST_F(WidgetDragTest, WidgetsInATurnedViewAnswerThePointerOnTheScreen) {
    figure->view_3d = 1;
    figure->callbacks.services.screen_to_space = ray_tilted;
    FigureObject *slider = make_slider();
    ASSERT_NE(nullptr, slider);
    {
        SCOPED_TRACE("a slider's thumb sets the value under the pointer; the slider stays");
        press({2.5, 9.83});
        EXPECT_EQ(WIDGET_SLIDER_THUMB, figure->drag.widget_part);
        move(4, 9.83);
        EXPECT_EQ(1, figure->drag.widget_on_part);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_NEAR(3, get_number_data(slider)->value, 1e-9);
        Point2D p;
        ASSERT_EQ(1, read_slider_position(slider, &p));
        EXPECT_DOUBLE_EQ(0, p.x);
        EXPECT_DOUBLE_EQ(10, p.y);
        SCOPED_TRACE("its resize handle takes the length to the pointer");
        evaluate_object(slider);
        drag({5.15, 9.65}, {{6, 9.5}, {7.15, 9}});
        double w = 0, h = 0;
        ASSERT_EQ(1, read_slider_size(slider, &w, &h));
        EXPECT_NEAR(7.15, w, 1e-9);
        EXPECT_NEAR(0.35, h, 1e-9);
        ASSERT_EQ(1, read_slider_position(slider, &p));
        EXPECT_DOUBLE_EQ(0, p.x);
    }
    {
        SCOPED_TRACE("a toggle button held while the pointer trembles on it goes down");
        FigureObject *button = keep(create_text_button(list));
        Point2D at = {0, 4};
        ASSERT_EQ(1, change_button_position(button, &at));
        ASSERT_EQ(1, change_button_size(button, 3, 1));
        ASSERT_EQ(1, change_button_style(button, BUTTON_TOGGLE));
        evaluate_object(button);
        press({1, 4.5});
        EXPECT_EQ(WIDGET_BUTTON, figure->drag.widget_part);
        move(1.2, 4.6);
        EXPECT_EQ(1, figure->drag.widget_on_part);
        ASSERT_EQ(1, pointer_engine_release(figure));
        int state = 0;
        query_button_state(button, &state);
        EXPECT_EQ(BUTTON_PUSHED, state);
    }
    {
        SCOPED_TRACE("a free text's size handle takes the size to the pointer");
        FigureObject *text = text_at(20, 3, 4, 2);
        press({24, 3});
        EXPECT_EQ(WIDGET_HANDLE, figure->drag.widget_part);
        move(26, 2);
        ASSERT_EQ(1, pointer_engine_release(figure));
        double w = -1, h = -1;
        ASSERT_EQ(1, query_text_size(&h, text, &w));
        EXPECT_NEAR(6, w, 1e-9);
        EXPECT_NEAR(3, h, 1e-9);
        EXPECT_NEAR(20, text_corner(text).x, 1e-9);
    }
    {
        SCOPED_TRACE("a question's answer pressed and released on it is checked");
        FigureObject *question = make_question();
        ASSERT_NE(nullptr, question);
        Point2D on_answer;
        ASSERT_TRUE(answer_box_centre(question, 1, &on_answer));
        press(on_answer);
        EXPECT_EQ(WIDGET_MCQ_ANSWER, figure->drag.widget_part);
        move(on_answer.x + 0.05, on_answer.y);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(1, get_mcq_data(question)->responses[1].checked);
    }
}

// The result dragged out of the calculator is a number with a label that
// shows it: the label refers to the number, so that it has a text to draw.
TEST_F(WidgetDragTest, ACalculatorResultDraggedOutIsShownByItsLabel) {
    use(TOOL_VIRTUAL_CALCULATOR);
    click(0, 0);
    FigureObject *calculator = figure->calculator_object;
    ASSERT_NE(nullptr, calculator);
    auto centre_of = [&](int code) { return key_centre(calculator, code); };
    // C, then 12 x 3
    for (int code : {(int)CALCULATOR_KEY_CLEAR, CALCULATOR_KEY_DIGIT_0 + 1, CALCULATOR_KEY_DIGIT_0 + 2, (int)CALCULATOR_KEY_MULTIPLY,
                     CALCULATOR_KEY_DIGIT_0 + 3}) {
        Point2D key = centre_of(code);
        click(key.x, key.y);
    }
    Point2D result = centre_of(CALCULATOR_KEY_RESULT);
    const int before = count();
    drag(result, {{result.x + 1, result.y + 1}, {result.x + 6, result.y + 4}});
    ASSERT_EQ(before + 2, count()) << "a number and its label";
    FigureObject *label = figure->objects->last;
    ASSERT_EQ(KIND_TEXT_GLUE, label->kind);
    FigureObject *number = label->parent_count > 0 ? label->parents[0] : nullptr;
    ASSERT_NE(nullptr, number);
    ASSERT_NE(nullptr, get_number_data(number));
    EXPECT_NEAR(36, get_number_data(number)->value, 1e-9);
    ASSERT_EQ(1, label->link_count);
    EXPECT_EQ(number, label->links[0].target);
    char *markup = nullptr;
    ASSERT_EQ(1, query_text_content(label, 0, &markup));
    EXPECT_NE(nullptr, markup && strstr(markup, "<REF") ? markup : nullptr) << (markup ? markup : "(none)");
    release_block(markup);
}

// A result dragged out and let go over the calculator again is taken back:
// the number and its label go, rather than stay hidden under the calculator.
TEST_F(WidgetDragTest, ACalculatorResultLetGoOverTheCalculatorIsTakenBack) {
    use(TOOL_VIRTUAL_CALCULATOR);
    click(0, 0);
    FigureObject *calculator = figure->calculator_object;
    ASSERT_NE(nullptr, calculator);
    auto centre_of = [&](int code) { return key_centre(calculator, code); };
    for (int code : {(int)CALCULATOR_KEY_CLEAR, CALCULATOR_KEY_DIGIT_0 + 4, (int)CALCULATOR_KEY_MULTIPLY,
                     CALCULATOR_KEY_DIGIT_0 + 5}) {
        Point2D key = centre_of(code);
        click(key.x, key.y);
    }
    const int before = count();
    const Point2D result = centre_of(CALCULATOR_KEY_RESULT);
    {
        SCOPED_TRACE("let go over a key");
        const Point2D key = centre_of(CALCULATOR_KEY_DIGIT_0 + 8);
        drag(result, {{result.x + 1, result.y - 1}, key});
        EXPECT_EQ(before, count());
        EXPECT_EQ(nullptr, figure->drag.pending_object);
        char *expression = nullptr;
        ASSERT_EQ(1, read_calculator_expression(calculator, &expression));
        EXPECT_STREQ("4*5", expression) << "the key under the release is not pressed";
        release_block(expression);
    }
    {
        SCOPED_TRACE("Escape while dragging");
        press(result);
        move(result.x + 1, result.y - 1);
        move(result.x + 8, result.y + 3);
        ASSERT_EQ(before + 2, count());
        ASSERT_EQ(1, figure_key_press(figure, FIGURE_KEY_ESCAPE));
        EXPECT_EQ(before, count()) << "no number is left behind without its label";
        pointer_engine_release(figure);
        EXPECT_EQ(before, count());
    }
    {
        SCOPED_TRACE("let go beside the calculator");
        drag(result, {{result.x + 1, result.y - 1}, {result.x + 8, result.y + 3}});
        ASSERT_EQ(before + 2, count()) << "a number and its label";
        EXPECT_NEAR(20, get_number_data(figure->objects->last->parents[0])->value, 1e-9);
    }
}

// In a turned 3D view the calculator stands upright on the screen, and so
// does the label of a result dragged out of it: the label follows the
// pointer on the screen, and a result let go over the calculator there is
// taken back, as in the flat view.
TEST_F(WidgetDragTest, ACalculatorResultDraggedInATurnedViewFollowsThePointerOnTheScreen) {
    for (int turned : {0, 1}) {
        SCOPED_TRACE(turned ? "turned view" : "flat view");
        figure->view_3d = turned;
        figure->callbacks.services.screen_to_space = turned ? ray_tilted : nullptr;
        use(TOOL_POINTER);
        use(TOOL_VIRTUAL_CALCULATOR);
        click(0, 0);
        FigureObject *calculator = figure->calculator_object;
        ASSERT_NE(nullptr, calculator);
        for (int code : {(int)CALCULATOR_KEY_CLEAR, CALCULATOR_KEY_DIGIT_0 + 4, (int)CALCULATOR_KEY_MULTIPLY,
                         CALCULATOR_KEY_DIGIT_0 + 5}) {
            const Point2D key = key_centre(calculator, code);
            click(key.x, key.y);
        }
        const int before = count();
        const Point2D result = key_centre(calculator, CALCULATOR_KEY_RESULT);
        const Point2D beside = {result.x + 8, result.y + 3};
        press(result);
        move(result.x + 1, result.y - 1);
        move(beside.x, beside.y);
        FigureObject *label = figure->drag.pending_object;
        ASSERT_NE(nullptr, label);
        const TextData *text = get_text_data(label);
        ASSERT_NE(nullptr, text);
        EXPECT_NEAR(beside.x, text->position.x, 1 / PIXELS_PER_CM);
        EXPECT_NEAR(beside.y, text->position.y, 1 / PIXELS_PER_CM) << "the label is under the pointer";
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(before + 2, count()) << "a number and its label stay";

        const Point2D key = key_centre(calculator, CALCULATOR_KEY_DIGIT_0 + 8);
        drag(result, {{result.x + 1, result.y - 1}, key});
        EXPECT_EQ(before + 2, count()) << "let go over the calculator, the result is taken back";
        use(TOOL_POINTER);
    }
}

// A text zone stands upright on the screen in a turned 3D view: drawn by a
// drag or by two clicks, it spans the two corners where the pointer was on
// the screen, as in the flat view, not the page points seen there.
TEST_F(WidgetDragTest, ATextZoneDrawnInATurnedViewSpansItsCornersOnTheScreen) {
    for (int turned : {0, 1})
        for (bool dragged : {true, false}) {
            SCOPED_TRACE(turned ? "turned view" : "flat view");
            SCOPED_TRACE(dragged ? "a drag" : "two clicks");
            figure->view_3d = turned;
            figure->callbacks.services.screen_to_space = turned ? ray_tilted : nullptr;
            use(TOOL_TEXT_ZONE);
            if (dragged) {
                drag({2, 3}, {{3, 2.5}, {6, 1}});
            } else {
                click(2, 3);
                move(3, 2.5);
                click(6, 1);
            }
            FigureObject *zone = nullptr;
            for (FigureObject *o = figure->objects->first; o; o = o->next)
                if (o->kind == KIND_TEXT_FREE_TEXT_ZONE) zone = o;
            ASSERT_NE(nullptr, zone);
            const TextData *box = get_text_data(zone);
            EXPECT_NEAR(2, box->position.x, 1e-9);
            EXPECT_NEAR(1, box->position.y, 1e-9) << "the lower corner";
            EXPECT_NEAR(4, box->width, 1e-9);
            EXPECT_NEAR(2, box->height, 1e-9);
            use(TOOL_POINTER);
            delete_object_cascade(list, &zone, forget, figure);
        }
}

// What a press holds is shown while it is held: the page draws a pressed
// button pushed the other way, a pressed key or answer pressed, and only
// while the pointer stays on it.
TEST_F(WidgetDragTest, AHeldWidgetPartIsShownPressedUntilTheRelease) {
    const PointerDisplay &shown = figure->display;
    FigureObject *button = keep(create_text_button(list));
    Point2D at = {0, 0};
    ASSERT_EQ(1, change_button_position(button, &at));
    ASSERT_EQ(1, change_button_size(button, 3, 1));
    evaluate_object(button);
    {
        SCOPED_TRACE("a button");
        press({1, 0.5});
        EXPECT_EQ(button, shown.pressed_button);
        move(8, 8);
        EXPECT_EQ(nullptr, shown.pressed_button) << "the pointer left it";
        move(1.2, 0.6);
        EXPECT_EQ(button, shown.pressed_button);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(nullptr, shown.pressed_button);
    }
    FigureObject *question = make_question();
    ASSERT_NE(nullptr, question);
    Point2D on_answer;
    ASSERT_TRUE(answer_box_centre(question, 1, &on_answer));
    {
        SCOPED_TRACE("an answer");
        press(on_answer);
        EXPECT_EQ(question, shown.pressed_mcq);
        EXPECT_EQ(1, shown.pressed_mcq_response);
        EXPECT_EQ(1, shown.pressed_mcq_state);
        move(on_answer.x + 30, on_answer.y);
        EXPECT_EQ(question, shown.pressed_mcq);
        EXPECT_EQ(0, shown.pressed_mcq_state);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(nullptr, shown.pressed_mcq);
        EXPECT_EQ(0, shown.pressed_mcq_state);
    }
    FigureObject *slider = make_slider();
    ASSERT_NE(nullptr, slider);
    {
        SCOPED_TRACE("a slider thumb");
        press({2.5, 9.83});
        EXPECT_EQ(slider, shown.pressed_slider);
        EXPECT_EQ(1, shown.pressed_slider_part) << "the thumb";
        EXPECT_EQ(1, shown.pressed_slider_state);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(nullptr, shown.pressed_slider);
    }
    {
        SCOPED_TRACE("a press on nothing shows nothing pressed");
        press({30, -30});
        EXPECT_EQ(nullptr, shown.pressed_button);
        EXPECT_EQ(nullptr, shown.pressed_mcq);
        EXPECT_EQ(nullptr, shown.pressed_slider);
        EXPECT_EQ(nullptr, shown.pressed_calculator);
        ASSERT_EQ(1, pointer_engine_release(figure));
    }
}

// The part of a slider or question under the pointer is remembered for the
// page, which lights the thumb and grows the answer's box; a move elsewhere
// forgets it.
// The screen pixel that shows a page pixel of ray_tilted's page.
int screen_of_tilted(Figure *figure, double x, double y, double *out_x, double *out_y) {
    *out_x = x;
    *out_y = figure->origin_y - (figure->origin_y - y) / 2;
    return 1;
}

// A text stands for the object it refers to under the pointer, in a turned
// 3D view too, where the text shows on the screen away from the page point
// under the pointer: an upright free text and a label lying on the page,
// each showing a number between two letters. Beside the number the text is
// itself.
TEST_F(WidgetDragTest, ATextInATurnedViewStandsForTheReferenceUnderThePointer) {
    FigureObject *number = keep(create_free_number(list, 5));
    FigureObject *anchor = point(-6, 4);
    for (int turned : {0, 1})
        for (bool upright : {true, false}) {
            SCOPED_TRACE(turned ? "turned view" : "flat view");
            SCOPED_TRACE(upright ? "a free text" : "a label on a point");
            figure->view_3d = turned;
            figure->callbacks.services.screen_to_space = turned ? ray_tilted : nullptr;
            figure->callbacks.services.space_to_screen = turned ? screen_of_tilted : nullptr;
            FigureObject *text = upright ? text_at(2, 3, 4, 1) : keep(create_glued_text(list, &anchor, 1));
            ASSERT_NE(nullptr, text);
            ASSERT_EQ(upright ? 1 : 0, is_screen_aligned_object(text));
            int slot = 0;
            ASSERT_EQ(LINK_ADDED, add_object_link(text, number, &slot));
            ASSERT_EQ(1, change_text_content(text, ("ab<REF ref=\"" + std::to_string(slot) + "\">-</REF>c").c_str()));
            evaluate_object(text);
            ASSERT_EQ(1, prepare_text_object_layout(text, figure));
            // The box's corner where the text shows; the reference is its
            // third character, 20 to 30 pixels from the left, the letter
            // after it 30 to 40.
            const TextData *box = get_text_data(text);
            Point2D corner = box->position;
            if (!upright) {
                ASSERT_EQ(1, project_figure_point(&corner, figure));
            }
            const double y = corner.y + box->height - 5 / PIXELS_PER_CM;
            for (int tool : {(int)TOOL_POINTER, (int)TOOL_MASK}) {
                SCOPED_TRACE(tool);
                use(tool);
                move(corner.x + 25 / PIXELS_PER_CM, y);
                EXPECT_TRUE(number->flags & STATE_HOVERED) << "the number is designated";
                move(corner.x + 35 / PIXELS_PER_CM, y);
                EXPECT_FALSE(number->flags & STATE_HOVERED);
                EXPECT_TRUE(text->flags & STATE_HOVERED) << "beside it the text is";
                move(30, -30);
            }
            use(TOOL_POINTER);
            delete_object_cascade(list, &text, forget, figure);
        }
    figure->callbacks.services.space_to_screen = nullptr;
}

// Over a handle the hover shows its arrows where the press takes it: on the
// screen in a turned 3D view, where the widgets stand upright.
TEST_F(WidgetDragTest, AHandleIsShownWhereThePressTakesIt) {
    const PointerDisplay &shown = figure->display;
    FigureObject *text = text_at(20, 3, 4, 2);
    FigureObject *slider = make_slider();
    ASSERT_NE(nullptr, slider);
    const struct {
        const char *name;
        Point2D at;
        int widget;
    } cases[] = {{"a free text's size handle", {24, 3}, WIDGET_HANDLE},
                 {"a slider's resize handle", {5.15, 9.65}, WIDGET_SLIDER_RESIZE}};
    for (int turned : {0, 1})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(turned ? "turned view" : "flat view");
            figure->view_3d = turned;
            figure->callbacks.services.screen_to_space = turned ? ray_tilted : nullptr;
            evaluate_object(text);
            evaluate_object(slider);
            move(30, -30);
            move(c.at.x, c.at.y);
            EXPECT_EQ(2, shown.segment_count) << "the handle's two arrows";
            EXPECT_EQ(CURSOR_FINGER, figure->pointer.cursor);
            ASSERT_EQ(1, figure_pointer_press(figure, px(c.at.x), py(c.at.y), 1, 0));
            EXPECT_EQ(c.widget, figure->drag.widget_part) << "the press takes the handle";
            ASSERT_EQ(1, pointer_engine_release(figure));
        }
}

// Widgets stand upright in a turned 3D view: the part is the one under the
// pointer on the screen.
TEST_F(WidgetDragTest, TheWidgetPartUnderThePointerIsShownHovered) {
    const PointerDisplay &shown = figure->display;
    FigureObject *slider = make_slider();
    ASSERT_NE(nullptr, slider);
    FigureObject *question = make_question();
    ASSERT_NE(nullptr, question);
    Point2D on_box;
    ASSERT_TRUE(answer_box_centre(question, 1, &on_box));
    for (int turned : {0, 1})
    for (int tool : {(int)TOOL_POINTER, 42 /* segment: a construction tool */}) {
        SCOPED_TRACE(tool);
        SCOPED_TRACE(turned ? "turned view" : "flat view");
        figure->view_3d = turned;
        figure->callbacks.services.screen_to_space = turned ? ray_tilted : nullptr;
        use(tool);
        move(2.5, 9.83);
        EXPECT_EQ(slider, shown.hovered_slider);
        EXPECT_EQ(1, shown.hovered_slider_part) << "the thumb";
        EXPECT_EQ(nullptr, shown.hovered_mcq);
        move(on_box.x, on_box.y);
        EXPECT_EQ(nullptr, shown.hovered_slider);
        EXPECT_EQ(question, shown.hovered_mcq);
        EXPECT_EQ(3, shown.hovered_mcq_part) << "the check box";
        EXPECT_EQ(1, shown.hovered_mcq_response);
        move(30, -30);
        EXPECT_EQ(nullptr, shown.hovered_slider);
        EXPECT_EQ(nullptr, shown.hovered_mcq);
    }
}

// The calculator stands upright in a turned 3D view as well.
TEST_F(WidgetDragTest, ACalculatorKeyIsShownHoveredAndPressedWhileThePointerIsOnIt) {
    use(TOOL_VIRTUAL_CALCULATOR);
    click(0, 0);
    FigureObject *calculator = figure->calculator_object;
    ASSERT_NE(nullptr, calculator);
    evaluate_object(calculator);
    const CalculatorKey *keys = nullptr;
    int count = 0;
    ASSERT_EQ(1, query_calculator_parts(calculator, &keys, &count));
    Point2D key = {NAN, NAN};
    for (int i = 0; i < count; ++i)
        if (keys[i].code == CALCULATOR_KEY_DIGIT_0 + 7) key = {(keys[i].left + keys[i].right) / 2, (keys[i].bottom + keys[i].top) / 2};
    ASSERT_FALSE(std::isnan(key.x));
    const PointerDisplay &shown = figure->display;
    for (int turned : {0, 1}) {
        SCOPED_TRACE(turned ? "turned view" : "flat view");
        figure->view_3d = turned;
        figure->callbacks.services.screen_to_space = turned ? ray_tilted : nullptr;
        move(key.x, key.y);
        EXPECT_EQ(CALCULATOR_KEY_DIGIT_0 + 7, shown.hovered_calculator_part);
        move(30, -30);
        EXPECT_EQ(0, shown.hovered_calculator_part) << "the pointer left the key";
        press(key);
        EXPECT_EQ(calculator, shown.pressed_calculator);
        EXPECT_EQ(CALCULATOR_KEY_DIGIT_0 + 7, shown.pressed_calculator_part);
        EXPECT_EQ(1, shown.pressed_calculator_state);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(nullptr, shown.pressed_calculator);
        EXPECT_EQ(0, shown.pressed_calculator_state);
    }
}

// The calculator's display-mode button is the figure's calculator mode: a
// click on it turns the figure's mode too, so that the page takes it up and
// the calculator opens in it again rather than in the mode it had before.
TEST_F(WidgetDragTest, TheCalculatorsDisplayModeButtonTurnsTheFiguresMode) {
    use(TOOL_VIRTUAL_CALCULATOR);
    click(0, 0);
    FigureObject *calculator = figure->calculator_object;
    ASSERT_NE(nullptr, calculator);
    auto mode_button = [&] { return key_centre(calculator, CALCULATOR_KEY_DISPLAY_MODE); };
    int modes[2] = {0, 0};
    ASSERT_EQ(1, get_figure_calc_modes(modes, figure));
    ASSERT_EQ(1, modes[1]) << "values shown at first";
    for (int expected : {0, 1}) {
        SCOPED_TRACE(expected);
        const Point2D button = mode_button();
        click(button.x, button.y);
        CalculatorConfig config;
        ASSERT_EQ(1, read_calculator_config(calculator, &config));
        EXPECT_EQ(expected, config.value_display);
        ASSERT_EQ(1, get_figure_calc_modes(modes, figure));
        EXPECT_EQ(1, modes[0]) << "the button stays";
        EXPECT_EQ(expected, modes[1]);
    }
    // Reopened, the calculator shows the mode last chosen.
    const Point2D button = mode_button();
    click(button.x, button.y);
    use(TOOL_POINTER);
    use(TOOL_VIRTUAL_CALCULATOR);
    ASSERT_NE(nullptr, figure->calculator_object);
    CalculatorConfig config;
    ASSERT_EQ(1, read_calculator_config(figure->calculator_object, &config));
    EXPECT_EQ(0, config.value_display);
}

// Images are left out of the press's pick: they move with a selection.
TEST_F(WidgetDragTest, AFreeImageMovesWithTheSelection) {
    FigureObject *image = keep(create_free_media(list));
    ASSERT_EQ(1, change_media_size(image, 2, 1));
    Point2D centre = {10, 10};
    ASSERT_EQ(1, store_free_media_position(image, &centre));
    invalidate_dependants(image);
    evaluate_object(image);
    FigureObject *a = point(0, 0);
    set_object_selected(figure, image, 1);
    set_object_selected(figure, a, 1);
    drag({0, 0}, {{1, 0.5}, {2, -1}});
    EXPECT_NEAR(2, where(a).x, 1e-9);
    Point2D moved_to;
    ASSERT_EQ(1, read_free_media_position(image, &moved_to));
    EXPECT_NEAR(12, moved_to.x, 1e-9);
    EXPECT_NEAR(9, moved_to.y, 1e-9);
}

TEST_F(WidgetDragTest, ContainersCarryTheirTokensAndWorkTheirHandles) {
    FigureObject *box = container_at(0, 10, 6, 4);
    FigureObject *inside = point(2, 8);
    ASSERT_EQ(1, add_container_member(box, inside));
    {
        SCOPED_TRACE("a container alone: placed by its offset, its free points follow");
        drag({5.5, 6.5}, {{7.5, 5.5}});
        EXPECT_NEAR(2, corner_of(box).x, 1e-9);
        EXPECT_NEAR(9, corner_of(box).y, 1e-9);
        EXPECT_NEAR(4, where(inside).x, 1e-9);
        EXPECT_NEAR(7, where(inside).y, 1e-9);
    }
    {
        SCOPED_TRACE("the resize corner sizes the box and arranges the tokens");
        // Lower-right corner at (8, 5).
        drag({8, 5}, {{9, 4}, {5, 7}});
        double w = 0, h = 0;
        ASSERT_EQ(1, read_container_size(box, &w, &h));
        EXPECT_NEAR(3, w, 1e-9);
        EXPECT_NEAR(2, h, 1e-9);
        Point2D c[4];
        ASSERT_EQ(1, read_container_box(box, c));
        Point2D t = where(inside);
        EXPECT_TRUE(t.x >= c[0].x && t.x <= c[2].x && t.y >= c[1].y && t.y <= c[0].y);
    }
    {
        SCOPED_TRACE("a header button toggles only when released on it");
        Point2D quads[3][4];
        ASSERT_EQ(1, query_container_header_quads(box, quads));
        Point2D centre = {(quads[0][0].x + quads[0][2].x) / 2, (quads[0][0].y + quads[0][2].y) / 2};
        press(centre);
        EXPECT_EQ(WIDGET_CONTAINER_REDUCE, figure->drag.widget_part);
        move(centre.x + 5, centre.y - 5);
        EXPECT_EQ(0, figure->drag.widget_on_part);
        move(centre.x, centre.y);
        EXPECT_EQ(1, figure->drag.widget_on_part);
        move(centre.x + 5, centre.y - 5);
        ASSERT_EQ(1, pointer_engine_release(figure));
        int closed = 0, iconized = 0, opaque = 0;
        read_container_state(box, &closed, &iconized, &opaque);
        EXPECT_EQ(0, iconized);
        EXPECT_NEAR(2, corner_of(box).x, 1e-9);  // the box did not move
        drag(centre, {});
        read_container_state(box, &closed, &iconized, &opaque);
        EXPECT_EQ(1, iconized);
    }
}

// A header button that reduces a container to its icon changes its box:
// what is drawn on the box (an image fitted to it) follows at once, and
// follows back when the container opens out again.
TEST_F(WidgetDragTest, AnImageOnAContainerFollowsItsHeaderButton) {
    FigureObject *box = container_at(0, 10, 6, 4);
    FigureObject *image = keep(create_attached_media(list, box));
    ASSERT_NE(nullptr, image);
    evaluate_object(image);
    Point2D quads[3][4];
    ASSERT_EQ(1, query_container_header_quads(box, quads));
    const Point2D reduce = {(quads[0][0].x + quads[0][2].x) / 2, (quads[0][0].y + quads[0][2].y) / 2};
    for (int iconized : {1, 0}) {
        SCOPED_TRACE(iconized ? "reduced to its icon" : "opened out again");
        drag(reduce, {});
        int closed = -1, now = -1, opaque = -1;
        ASSERT_EQ(1, read_container_state(box, &closed, &now, &opaque));
        ASSERT_EQ(iconized, now);
        // What the next frame evaluates.
        evaluate_object(box);
        evaluate_object(image);
        Point2D outline[4];
        ASSERT_EQ(1, read_container_box(box, outline));
        Point2D corners[4];
        char *key = nullptr;
        ASSERT_EQ(1, read_media_frame(image, corners, &key));
        release_block(key);
        // The image starts at the box's lower-left corner.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(outline[(i + 1) % 4].x, corners[i].x, 1e-9) << i;
            EXPECT_NEAR(outline[(i + 1) % 4].y, corners[i].y, 1e-9) << i;
        }
    }
}

TEST_F(WidgetDragTest, TokensDroppedOnContainers) {
    struct Case {
        const char *name;
        const char *token;       // the token's properties
        int start_in_first;      // held by the first container at the start
        int onto_second;         // released over the second container, else on the page
        int held_by;             // 0 none, 1 the first, 2 the second
        int sent_back;
        int locked;              // both containers held by both locks, the locks on (as a pupil has them)
        int labelled;            // the token carries a label, which rides on it over the box
    } cases[] = {
        {"accepted", "class=\"square\"", 0, 1, 2, 0, 0, 0},
        {"refused and sent back", "class=\"triangle\"", 0, 1, 0, 1, 0, 0},
        {"taken from another container", "class=\"square\"", 1, 1, 2, 0, 0, 0},
        {"taken out onto the page", "class=\"square\"", 1, 0, 0, 0, 0, 0},
        {"refused by the second: stays in the first", "class=\"circle\"", 1, 1, 1, 1, 0, 0},
        // A token that names no class is refused like any other; a point
        // without properties takes no part in containers: it leaves the one
        // that held it and stays where it is dropped.
        {"no class: refused and sent back", "mass=\"2\"", 0, 1, 0, 1, 0, 0},
        {"no properties: stays where dropped", nullptr, 0, 1, 0, 0, 0, 0},
        {"no properties, dropped on the second: leaves the first", nullptr, 1, 1, 0, 0, 0, 0},
        {"no properties taken out onto the page", nullptr, 1, 0, 0, 0, 0, 0},
        {"accepted by a locked container", "class=\"square\"", 0, 1, 2, 0, 1, 0},
        {"refused by a locked container", "class=\"triangle\"", 0, 1, 0, 1, 1, 0},
        {"no properties, dropped on a locked container", nullptr, 0, 1, 0, 0, 1, 0},
        {"from a locked container to another", "class=\"square\"", 1, 1, 2, 0, 1, 0},
        {"out of a locked container onto the page", "class=\"square\"", 1, 0, 0, 0, 1, 0},
        {"labelled, accepted by a locked container", "class=\"square\"", 0, 1, 2, 0, 1, 1},
        {"labelled, no properties, dropped on a locked container", nullptr, 0, 1, 0, 0, 1, 1},
    };
    double time = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *first = container_at(-30, 10, 8, 6, "accept=\"*\"");
        FigureObject *second = container_at(0, 10, 8, 6, "accept=\"square\"");
        for (FigureObject *box : {first, second})
            set_object_flags(figure, box, c.locked, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
        figure->modes.move_lock_active = figure->modes.edit_lock_active = c.locked;
        Point2D start = c.start_in_first ? Point2D{-26, 7} : Point2D{-10, -10};
        FigureObject *t = token(start.x, start.y, c.token);
        FigureObject *label = c.labelled ? keep(create_glued_text(list, &t, 1)) : nullptr;
        if (c.labelled) {
            ASSERT_NE(nullptr, label);
            // Over the point, as a label of a token drawn on it sits.
            ASSERT_EQ(1, change_text_size(label, 1.0, 0.6));
            Point2D over = {start.x - 0.5, start.y - 0.3};
            ASSERT_EQ(1, place_glued_text(label, &over));
            evaluate_object(label);
            ASSERT_EQ(1, is_token_point(t));
        }
        if (c.start_in_first) {
            ASSERT_EQ(1, add_container_member(first, t));
        }
        // Numbers that count each container's tokens, evaluated before the
        // drag as a page shows them.
        FigureObject *counts[3] = {nullptr, keep(create_cardinal_number(list, first)),
                                   keep(create_cardinal_number(list, second))};
        for (int k = 1; k <= 2; ++k) {
            ASSERT_NE(nullptr, counts[k]);
            EXPECT_EQ(k == 1 && c.start_in_first ? 1 : 0, counted(counts[k]));
        }
        Point2D end = c.onto_second ? Point2D{3, 6} : Point2D{-10, 0};
        press(start);
        ASSERT_EQ(t, moved_first_or_null());
        // Only a token with properties, or a point some container holds,
        // looks for a container to drop into.
        const int drop = c.token || c.start_in_first;
        EXPECT_EQ(drop, figure->drag.container_drop);
        move((start.x + end.x) / 2, (start.y + end.y) / 2);
        move(end.x, end.y);
        EXPECT_EQ(c.onto_second && drop ? second : nullptr, figure->drag.container_target);
        ASSERT_EQ(1, pointer_engine_release(figure));
        FigureObject *holders[3] = {nullptr, first, second};
        EXPECT_EQ(holders[c.held_by], t->owner_container);
        EXPECT_EQ(c.held_by == 1 ? 1 : 0, counted(counts[1])) << "the first container's count";
        EXPECT_EQ(c.held_by == 2 ? 1 : 0, counted(counts[2])) << "the second container's count";
        if (c.held_by == 2) {
            Point2D box[4];
            read_container_box(second, box);
            EXPECT_TRUE(where(t).x >= box[0].x && where(t).x <= box[2].x);
        }
        if (c.sent_back) {
            // The return glide takes it back to where the drag began.
            for (int i = 0; i < 50; ++i) step_visual_effects(figure, time += 100);
            EXPECT_NEAR(start.x, where(t).x, 1e-6);
            EXPECT_NEAR(start.y, where(t).y, 1e-6);
        } else if (!c.onto_second) {
            EXPECT_NEAR(end.x, where(t).x, 1e-9);
        }
        FigureObject *doomed[3] = {t, first, second};
        for (FigureObject *object : doomed) {
            FigureObject *victim = object;
            delete_object_cascade(list, &victim, forget, figure);
        }
    }
}

// On a page whose grid draws points to it, a token let go near a container's
// border lands on the outline: it joins the container and is pulled inside,
// not left lying across the border.
TEST_F(WidgetDragTest, ATokenSnappedOntoAContainersOutlineIsPulledIn) {
    struct Case {
        const char *name;
        Point2D release, snapped, placed;   // box (0..8, 4..10), centre (4, 7)
    } cases[] = {
        {"right edge", {8.1, 7.1}, {8, 7}, {7, 7}},
        {"bottom edge", {4.1, 4.1}, {4, 4}, {4, 4.75}},
        {"top-right corner", {8.2, 10.2}, {8, 10}, {7, 9.25}},
    };
    figure->grid_magnetism = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *box = container_at(0, 10, 8, 6, "accept=\"*\"");
        FigureObject *t = token(-10, -10, "class=\"square\"");
        evaluate_object(t);
        press(Point2D{-10, -10});
        move(c.release.x / 2 - 5, c.release.y / 2 - 5);
        move(c.release.x, c.release.y);
        EXPECT_NEAR(c.snapped.x, where(t).x, 1e-9) << "the grid takes the token onto the outline";
        EXPECT_NEAR(c.snapped.y, where(t).y, 1e-9);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(box, t->owner_container);
        EXPECT_NEAR(c.placed.x, where(t).x, 1e-9);
        EXPECT_NEAR(c.placed.y, where(t).y, 1e-9);
        FigureObject *doomed[2] = {t, box};
        for (FigureObject *object : doomed) {
            FigureObject *victim = object;
            delete_object_cascade(list, &victim, forget, figure);
        }
    }
}

// A refused token glides back; taken up again on its way and dropped into a
// container that takes it, it stays there: the old glide does not pull it
// back out of the box while the container counts it.
TEST_F(WidgetDragTest, ATokenTakenUpWhileGlidingBackStaysWhereItIsDropped) {
    FigureObject *taker = container_at(-30, 10, 8, 6, "accept=\"*\"");
    FigureObject *refuser = container_at(0, 10, 8, 6, "accept=\"circle\"");
    FigureObject *t = token(-10, -10, "class=\"square\"");
    FigureObject *count = keep(create_cardinal_number(list, taker));
    EXPECT_EQ(0, counted(count));
    drag(Point2D{-10, -10}, {Point2D{-4, -2}, Point2D{3, 6}});
    EXPECT_EQ(nullptr, t->owner_container);
    // The glide has started back but is far from its end.
    double time = 1000;
    step_visual_effects(figure, time);
    step_visual_effects(figure, time += 100);
    Point2D halfway = where(t);
    ASSERT_GT(halfway.x, -9.0);
    drag(halfway, {Point2D{-15, 0}, Point2D{-26, 7}});
    EXPECT_EQ(taker, t->owner_container);
    for (int i = 0; i < 50; ++i) step_visual_effects(figure, time += 100);
    EXPECT_EQ(taker, t->owner_container);
    EXPECT_NEAR(-26, where(t).x, 1e-9);
    EXPECT_NEAR(7, where(t).y, 1e-9);
    EXPECT_EQ(1, counted(count));
    (void)refuser;
}

// A container that holds more than its rules now allow (the teacher lowered
// the limit, or changed what it accepts, after filling it): a token moved
// within it is refused, goes back to where it was and is still counted.
TEST_F(WidgetDragTest, ATokenRefusedByItsOwnContainerStaysInIt) {
    struct Case {
        const char *name;
        const char *rules;  // set once the three squares are in
        int grid;           // one row of four cells, the squares in the first three
    } cases[] = {
        {"limit of the class lowered", "accept=\"square\",limit=\"square[2]\"", 0},
        {"limit of all lowered", "accept=\"*\",limit=\"*[1]\"", 0},
        {"class no longer accepted", "accept=\"circle\"", 0},
        // Let go over its neighbour's cell, it takes no cell from it.
        {"on a grid", "accept=\"square\",limit=\"square[2]\"", 1},
    };
    double time = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *box = container_at(0, 10, 8, 6, "accept=\"*\"");
        FigureObject *t[3];
        for (int i = 0; i < 3; ++i) {
            t[i] = token(1 + 2 * i, 7, "class=\"square\"");
            ASSERT_EQ(1, add_container_member(box, t[i]));
        }
        ASSERT_EQ(1, store_container_properties(box, c.rules));
        if (c.grid) {
            get_container_data(box)->grid_columns = 4;
            get_container_data(box)->grid_rows = 1;
        }
        FigureObject *count = keep(create_cardinal_number(list, box));
        EXPECT_EQ(3, counted(count));
        drag(Point2D{3, 7}, {Point2D{3.5, 6}, c.grid ? Point2D{5.2, 6.8} : Point2D{4, 5}});
        EXPECT_EQ(box, t[1]->owner_container);
        EXPECT_EQ(3, counted(count));
        for (int i = 0; i < 50; ++i) step_visual_effects(figure, time += 100);
        EXPECT_NEAR(3, where(t[1]).x, 1e-6);
        EXPECT_NEAR(7, where(t[1]).y, 1e-6);
        for (int i : {0, 2}) {
            EXPECT_NEAR(1 + 2 * i, where(t[i]).x, 1e-6) << i;
            EXPECT_NEAR(7, where(t[i]).y, 1e-6) << i;
        }
        EXPECT_EQ(box, t[1]->owner_container);
        EXPECT_EQ(3, counted(count));
        for (FigureObject *object : {t[0], t[1], t[2], box}) {
            FigureObject *victim = object;
            delete_object_cascade(list, &victim, forget, figure);
        }
    }
}

// The view's ray through a pixel: straight down through the page point.
int ray_down(Figure *figure, int x, int y, Point3D *near_point, Point3D *far_point) {
    double cx = (x - figure->origin_x) / (figure->zoom * figure->pixels_per_cm_x);
    double cy = (figure->origin_y - y) / (figure->zoom * figure->pixels_per_cm_y);
    *near_point = Point3D{cx, cy, 10};
    *far_point = Point3D{cx, cy, -10};
    return 1;
}

// The container under the token is deleted before the release: nothing
// refers to it any more and the token stays where it was let go.
TEST_F(WidgetDragTest, AContainerDeletedUnderADraggedToken) {
    FigureObject *box = container_at(0, 10, 8, 6, "accept=\"*\"");
    FigureObject *t = token(-10, -10, "class=\"square\"");
    press({-10, -10});
    move(-5, 0);
    move(3, 6);
    ASSERT_EQ(box, figure->drag.container_target);
    FigureObject *victim = box;
    delete_object_cascade(list, &victim, forget, figure);
    EXPECT_EQ(nullptr, figure->drag.container_target);
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_EQ(nullptr, t->owner_container);
    EXPECT_NEAR(3, where(t).x, 1e-9);
    EXPECT_NEAR(6, where(t).y, 1e-9);
}

TEST_F(WidgetDragTest, SolidsByTheirHeightAndNets) {
    figure->view_3d = 1;
    figure->callbacks.services.screen_to_space = ray_down;
    {
        SCOPED_TRACE("a prism by its top rim: its height number follows the pointer's rise");
        FigureObject *q[4] = {point(0, 0), point(4, 0), point(4, 4), point(0, 4)};
        FigureObject *base = keep(create_polygon(list, q, 4));
        FigureObject *height = keep(create_free_number(list, 2.0));
        FigureObject *prism = keep(create_prism(list, base, height));
        ASSERT_NE(nullptr, prism);
        for (int n = 0; n < 8; ++n) keep(create_polyhedron_facet(list, prism, n));
        evaluate_object(prism);
        // Over the top face near its edge: the ray meets the top rim.
        press({2, 0.05});
        ASSERT_EQ(prism, moved_first_or_null());
        EXPECT_EQ(1, figure->drag.solid_height);
        move(2, 1.55);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_NEAR(3.5, get_number_data(height)->value, 1e-9);
        EXPECT_DOUBLE_EQ(0, where(q[0]).x);  // the base stays
        SCOPED_TRACE("never below 0");
        press({2, 0.05});
        move(2, -9);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_DOUBLE_EQ(0, get_number_data(height)->value);
    }
    {
        SCOPED_TRACE("a net by its root face is translated; by another face it folds");
        FigureObject *net = keep(create_net(list));
        std::vector<FigureObject *> facets;
        double x0 = 20;
        for (double dx : {0.0, 2.0}) {
            FigureObject *c[4] = {point(x0 + dx, 0), point(x0 + dx + 2, 0), point(x0 + dx + 2, 2), point(x0 + dx, 2)};
            FigureObject *square = keep(create_polygon(list, c, 4));
            int id = -1;
            ASSERT_EQ(1, attach_polygon_to_net(net, square, &id));
            facets.push_back(keep(create_net_facet(list, net, id)));
        }
        invalidate_dependants(net);
        evaluate_object(net);
        for (FigureObject *facet : facets) evaluate_object(facet);
        double area = 0;
        ASSERT_EQ(1, compute_net_area(net, &area));
        drag({21, 1}, {{22, 1.5}, {24, 4}});
        evaluate_object(net);
        Point3D normal;
        Point3D *corners = nullptr;
        int count = 0, convex = 0, root = 0;
        ASSERT_EQ(1, read_net_root_face_id(net, &root));
        ASSERT_EQ(1, read_net_face(net, &normal, root, &count, &corners, &convex));
        double min_x = corners[0].x, min_y = corners[0].y;
        for (int i = 1; i < count; ++i) min_x = fmin(min_x, corners[i].x), min_y = fmin(min_y, corners[i].y);
        release_block(corners);
        EXPECT_NEAR(23, min_x, 1e-9);
        EXPECT_NEAR(3, min_y, 1e-9);
        // The other face, pressed near its far edge, turns up toward the ray.
        press({26.8, 4});
        EXPECT_EQ(WIDGET_NET_FOLD, figure->drag.widget_part);
        EXPECT_EQ(net, moved_first_or_null());
        move(25.8, 4, POINTER_MODIFIER_SHIFT);
        ASSERT_EQ(1, pointer_engine_release(figure));
        int first_id = -1, second_id = -1;
        read_net_face_id(net, 0, &first_id);
        read_net_face_id(net, 1, &second_id);
        int other = first_id == root ? second_id : first_id;
        double angle = 0;
        ASSERT_EQ(1, read_net_hinge_angle(net, &angle, other));
        EXPECT_GT(fabs(angle), 0.1);
        EXPECT_NEAR(0, remainder(angle, M_PI / 12), 1e-9);  // snapped with Shift
    }
}

// Seen from the top, the pressed point of a net face stays under the pointer:
// the face rises as the pointer nears its hinge, and lies flat once the
// pointer is past its reach, instead of standing upright at once.
TEST_F(WidgetDragTest, ANetFaceFoldedFromTheTopFollowsThePointer) {
    std::vector<FigureObject *> facets;
    int child = -1;
    FigureObject *net = two_square_net_seen(ray_down, &child, &facets);
    // The hinge is x = 2; the face starts at 10 degrees, pressed 1.5 out.
    const double start = 0.17453292519943295;
    const double reach = 1.5 / cos(start);
    struct Case {
        double x;
        double angle;
    } cases[] = {
        {3.5, start},
        {2.5, acos(0.5 / reach)},
        {2.0, M_PI / 2},
        {5.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(c.angle, fold_second_face(net, child, facets, start, c.x), 1e-6);
    }
}

// A net face locked in place (its facet move-locked) stays where it is while
// move locks are active: the press takes the fold, the steps do nothing. The
// other faces, and the face once the locks are off, still fold.
TEST_F(WidgetDragTest, ANetFaceLockedInPlaceDoesNotFold) {
    std::vector<FigureObject *> facets;
    int child = -1;
    FigureObject *net = two_square_net_seen(ray_down, &child, &facets);
    const double start = 0.17453292519943295;
    struct Case {
        const char *name;
        int locks_active, facet_locked;
        double angle;
    } cases[] = {
        {"locked while locks are active", 1, 1, start},
        {"locked, locks off", 0, 1, M_PI / 2},
        {"not locked", 1, 0, M_PI / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        figure->modes.move_lock_active = c.locks_active;
        ASSERT_EQ(1, set_object_move_locked(figure, facets[1], c.facet_locked));
        EXPECT_NEAR(c.angle, fold_second_face(net, child, facets, start, 2.0), 1e-6);
    }
    figure->modes.move_lock_active = 0;
}

// The view's ray through a pixel, seen slanting from the left: down and to
// +x at 45 degrees through the page point.
int ray_from_the_left(Figure *figure, int x, int y, Point3D *near_point, Point3D *far_point) {
    double cx = (x - figure->origin_x) / (figure->zoom * figure->pixels_per_cm_x);
    double cy = (figure->origin_y - y) / (figure->zoom * figure->pixels_per_cm_y);
    *near_point = Point3D{cx - 10, cy, 10};
    *far_point = Point3D{cx + 10, cy, -10};
    return 1;
}

// Seen slanting, a ray through the pressed point of a face meets the circle
// that point sweeps twice. The face keeps to the meeting next to where it is,
// so that it does not jump to the other one at the first move, and it lies
// down smoothly as the pointer moves out.
TEST_F(WidgetDragTest, ANetFaceFoldedFromASlantedViewTurnsWithoutJumping) {
    std::vector<FigureObject *> facets;
    int child = -1;
    FigureObject *net = two_square_net_seen(ray_from_the_left, &child, &facets);
    // The hinge is x = 2; the face stands at 30 degrees. Its point 1.5 out
    // lies under the page point x = 2 + 1.5 (cos 30 + sin 30).
    const double start = M_PI / 6;
    ASSERT_EQ(1, store_net_hinge_angle(start, net, child));
    invalidate_dependants(net);
    evaluate_object(net);
    for (FigureObject *facet : facets) evaluate_object(facet);
    const double under = 2 + 1.5 * (cos(start) + sin(start));
    press({under, 1});
    ASSERT_EQ(WIDGET_NET_FOLD, figure->drag.widget_part);
    double angle = 0;
    // A pixel away the face has hardly turned.
    move(under - 0.05, 1);
    ASSERT_EQ(1, read_net_hinge_angle(net, &angle, child));
    EXPECT_NEAR(start, angle, 0.15);
    // Toward the page point of the face lying flat, x = 3.5, it lowers step
    // by step, never turning over; every move counts, also when the view has
    // not drawn (and so evaluated) the net since the last one.
    double last = angle;
    for (double x = under - 0.1; x >= 3.5 - 1e-9; x -= 0.05) {
        SCOPED_TRACE(x);
        move(x, 1);
        ASSERT_EQ(1, read_net_hinge_angle(net, &angle, child));
        EXPECT_LE(angle, last + 1e-9);
        EXPECT_GT(angle, -0.1);
        last = angle;
    }
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_NEAR(0, last, 0.1);
}

}  // namespace


// Controls placed on a container (a button, a slider, a label) do not hide
// it from a token dropped over them: the token lands in the container under
// them, as it does anywhere else in the box, and is counted.
TEST_F(WidgetDragTest, ATokenDroppedOverAControlOnAContainerJoinsTheContainer) {
    const char *const controls[] = {"button", "slider", "text"};
    for (const char *control : controls) {
        SCOPED_TRACE(control);
        // The box runs from (0, 4) to (8, 10).
        FigureObject *box = container_at(0, 10, 8, 6, "accept=\"*\"");
        FigureObject *widget = nullptr;
        Point2D drop = {0, 0};
        if (std::string(control) == "button") {
            widget = keep(create_text_button(list));
            Point2D at = {3, 6};
            ASSERT_EQ(1, change_button_position(widget, &at));
            ASSERT_EQ(1, change_button_size(widget, 3, 1));
            drop = {4, 6.5};
        } else if (std::string(control) == "slider") {
            widget = make_slider();
            ASSERT_NE(nullptr, widget);
            drop = {2.5, 9.83};  // its thumb
        } else {
            widget = text_at(1, 6, 4, 1);
            drop = {2, 5.5};
        }
        evaluate_object(widget);
        FigureObject *count = keep(create_cardinal_number(list, box));
        ASSERT_NE(nullptr, count);
        EXPECT_EQ(0, counted(count));
        FigureObject *t = token(-10, -10, "class=\"square\"");
        press({-10, -10});
        ASSERT_EQ(t, moved_first_or_null());
        move(-5, 0);
        move(drop.x, drop.y);
        EXPECT_EQ(box, figure->drag.container_target);
        ASSERT_EQ(1, pointer_engine_release(figure));
        EXPECT_EQ(box, t->owner_container);
        EXPECT_EQ(1, counted(count));
        for (FigureObject *victim : {t, count, widget, box}) delete_object_cascade(list, &victim, forget, figure);
    }
}



