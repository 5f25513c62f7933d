// A figure holding one object of every kind and build code that the builders
// can make so far, dressed with styles, layers, links, properties, comments,
// generic commands holding quotes, backslashes and "]]>", states and
// animation settings: the round trip of the figure text reads it back.
// Later kinds add their objects to build_every_kind_figure.
#pragma once

#include "core/geometry/angle_marks.h"
#include "core/geometry/circles.h"
#include "core/geometry/groups.h"
#include "core/objects/traces.h"
#include "core/geometry/lines.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/nets.h"
#include "core/objects/action_tables.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"
#include "core/base/property_list.h"
#include "core/objects/media_payloads.h"
#include "core/objects/text_payloads.h"
#include "core/objects/number_objects.h"
#include "core/graph/evaluation.h"

#include <vector>

// Holds the figure to fill and a record of what was built; build_every_kind_figure reads
// figure->objects, so figure must point at a figure before it is called.
struct FigureFixture {
    // Every builder call appends to or reuses objects in this figure's list, and the state setters
    // near the end take the figure itself.
    Figure *figure;
    // Only non-null results are recorded, so a builder that fails leaves no entry here; the list
    // may still hold objects that were built without keep.
    std::vector<FigureObject *> made;   // every object built, in order
};

// Returns its argument unchanged so builder calls can nest inside keep(); a null result is passed
// on to any later builder that takes it as a parent.
inline FigureObject *fixture_keep(FigureFixture *f, FigureObject *object) {
    if (object) f->made.push_back(object);
    return object;
}

// Objects of every kind and build code reachable with points, lines,
// vectors, circles, polygons, loci, conics, traces, angle marks, sectors,
// numbers, expressions, solids, facets, nets, 3D models, macros, texts,
// buttons, images, actions, sliders, questions and groups.
inline void build_every_kind_figure(FigureFixture *f) {
    // All objects go into this one list, so later builders can take earlier results as parents.
    ObjectList *list = f->figure->objects;
    auto keep = [f](FigureObject *object) { return fixture_keep(f, object); };
    // These five free points are the parents of most of what follows, and together they define the
    // conic built below.
    FigureObject *a = keep(create_free_point(list, 0.0, 0.0));
    FigureObject *b = keep(create_free_point(list, 4.0, 0.5));
    FigureObject *c = keep(create_free_point(list, 1.0, 3.0));
    FigureObject *d = keep(create_free_point(list, -2.0, 1.5));
    FigureObject *e = keep(create_free_point(list, 3.0, -2.0));
    FigureObject *segment = keep(create_segment(list, a, b));
    FigureObject *line = keep(create_line_by_two_points(list, c, d));
    keep(create_ray_by_two_points(list, a, c));
    // This line is made from e alone; its direction is stored afterwards as (1, 2). The same
    // Point2D is then stored on the ray from d.
    FigureObject *direction_line = keep(create_line_by_point_and_direction(list, e));
    Point2D direction = {1.0, 2.0};
    store_line_direction(&direction, direction_line);
    FigureObject *direction_ray = keep(create_ray_by_point_and_direction(list, d));
    store_line_direction(&direction, direction_ray);
    FigureObject *vector = keep(create_vector_by_two_points(list, a, e));
    // The vector is added to itself, with c as the start of the sum.
    keep(create_vector_sum(list, c, vector, vector));
    FigureObject *circle = keep(create_circle_by_center_and_point(list, a, c));
    // The radius is not a builder argument; it is stored as 1.25 after the circle is created.
    FigureObject *radius_circle = keep(create_circle_by_center_and_radius(list, b));
    store_circle_radius(radius_circle, 1.25);
    keep(create_circle_by_three_points(list, a, b, c));
    FigureObject *arc = keep(create_arc_by_three_points(list, b, c, d));
    FigureObject *polygon_points[4] = {a, b, c, d};
    FigureObject *polygon = keep(create_polygon(list, polygon_points, 4));
    keep(create_regular_polygon(list, e, b, 5, 2));

    // This point on the circle is kept in `on`, and later it is traced and animated.
    FigureObject *on = keep(create_point_on_object(list, circle));
    keep(create_point_in_region(list, polygon));
    Point2D near = {2.0, 0.0};
    keep(create_intersection_point(list, segment, circle, &near));
    keep(create_line_endpoint(list, direction_ray, 1));
    keep(create_polygon_vertex(list, polygon, 2));
    keep(create_arc_endpoint(list, arc, 1));
    // The polygon's edge 1 is kept, because the segment perpendicular bisector below is built on
    // it.
    FigureObject *edge = keep(create_polygon_edge(list, polygon, 1));
    keep(create_midpoint(list, a, e));
    keep(create_segment_midpoint(list, segment));
    keep(create_perpendicular_line(list, line, a));
    keep(create_parallel_line(list, line, b));
    keep(create_perpendicular_bisector(list, b, e));
    keep(create_segment_perpendicular_bisector(list, edge));
    keep(create_angle_bisector(list, b, a, c));
    keep(create_compass_circle_by_two_points(list, a, b, c));
    keep(create_compass_circle_by_segment(list, segment, d));
    keep(create_compass_circle_by_circle(list, circle, e));

    // This conic passes through all five free points and is the source of the conic transformation
    // rows.
    FigureObject *conic = keep(create_conic_by_five_points(list, a, b, c, d, e));
    keep(create_ellipse_by_foci(list, a, b, c));
    keep(create_hyperbola_by_foci(list, a, b, d));
    keep(create_parabola_by_focus_and_vertex(list, c, d));
    FigureObject *mark = keep(create_angle_mark(list, b, a, c));
    // The angle mark gets size 0.75, and its at-most-180 setting is stored as 0.
    store_anglemark_size(0.75, mark);
    store_anglemark_at_most_180(mark, 0);
    FigureObject *sector = keep(create_circle_sector_by_two_points(list, circle, b, d));
    keep(create_circle_sector_vertex(list, sector, 2));
    // The midpoint of driver and c goes straight into create_locus without keep. It is in the list
    // but not in made.
    FigureObject *driver = keep(create_point_on_object(list, segment));
    FigureObject *locus = keep(create_locus(list, create_midpoint(list, driver, c), driver));
    // The trace of `on` is built with a null second argument, then its length is changed to 3.
    FigureObject *trace = keep(create_trace(list, on, nullptr));
    change_trace_length(trace, 3);

    // Each transformation of each family that takes no number.
    typedef FigureObject *(*ByPoint)(ObjectList *, FigureObject *, FigureObject *);
    // Each Family row pairs a source with its four builders. The loop below applies central
    // symmetry about e, axial symmetry in segment, translation by vector and translation from a to
    // d. Eleven rows give 44 calls.
    typedef FigureObject *(*ByTwoPoints)(ObjectList *, FigureObject *, FigureObject *, FigureObject *);
    struct Family {
        FigureObject *source;
        ByPoint central, axial, by_vector;
        ByTwoPoints two_points;
    } families[] = {
        {c, create_point_central_symmetry, create_point_axial_symmetry, create_point_vector_translation,
         create_point_two_point_translation},
        {line, create_line_central_symmetry, create_line_axial_symmetry, create_line_vector_translation,
         create_line_two_point_translation},
        {vector, create_vector_central_symmetry, create_vector_axial_symmetry, create_vector_vector_translation,
         create_vector_two_point_translation},
        {circle, create_circle_central_symmetry, create_circle_axial_symmetry, create_circle_vector_translation,
         create_circle_two_point_translation},
        {arc, create_arc_central_symmetry, create_arc_axial_symmetry, create_arc_vector_translation,
         create_arc_two_point_translation},
        {polygon, create_polygon_central_symmetry, create_polygon_axial_symmetry,
         create_polygon_vector_translation, create_polygon_two_point_translation},
        {locus, create_locus_central_symmetry, create_locus_axial_symmetry, create_locus_vector_translation,
         create_locus_two_point_translation},
        {conic, create_conic_central_symmetry, create_conic_axial_symmetry, create_conic_vector_translation,
         create_conic_two_point_translation},
        {trace, create_trace_central_symmetry, create_trace_axial_symmetry, create_trace_vector_translation,
         create_trace_two_point_translation},
        {mark, create_angle_mark_central_symmetry, create_angle_mark_axial_symmetry,
         create_angle_mark_vector_translation, create_angle_mark_two_point_translation},
        {sector, create_circle_sector_central_symmetry, create_circle_sector_axial_symmetry,
         create_circle_sector_vector_translation, create_circle_sector_two_point_translation},
    };
    // The order of the rows and of the four calls fixes the order in which the objects enter the
    // list and made.
    for (const Family &family : families) {
        keep(family.central(list, family.source, e));
        keep(family.axial(list, family.source, segment));
        keep(family.by_vector(list, family.source, vector));
        keep(family.two_points(list, family.source, a, d));
    }

    // Numbers and what is built on them.
    FigureObject *angle = keep(create_free_number(list, 30));
    // NumberValue is filled in by position: value 30, defined, degree unit class, with the
    // remaining fields zero.
    NumberValue degrees = {30, NUMBER_DEFINED, UNIT_CLASS_DEGREE, 0, 0, 0, 0};
    store_free_number_value(angle, &degrees);
    FigureObject *ratio = keep(create_free_number(list, 1.5));
    FigureObject *length = keep(create_free_number(list, 2));
    // The length is 2 in the length/time unit class, with 1 in the first field after the unit
    // class. The timer below has 1 in the second.
    NumberValue centimetres = {2, NUMBER_DEFINED, UNIT_CLASS_LENGTH_TIME, 1, 0, 0, 0};
    store_free_number_value(length, &centimetres);
    FigureObject *timer = keep(create_symbolic_number(list, "timer"));
    NumberValue seconds = {12.5, NUMBER_DEFINED, UNIT_CLASS_LENGTH_TIME, 0, 1, 0, 0};
    store_symbolic_number_value(timer, &seconds);
    // x is b's x coordinate. It is later used as an operand, as the condition's left side, as the
    // number behind the action, and as the holder of a random sequence.
    FigureObject *x = keep(create_x_coordinate_number(list, b));
    keep(create_y_coordinate_number(list, b));
    keep(create_distance_number(list, a, c));
    keep(create_length_number(list, segment));
    keep(create_area_number(list, polygon));
    keep(create_slope_number(list, line));
    keep(create_three_point_angle_number(list, b, a, c));
    keep(create_arc_angle_number(list, arc));
    keep(create_angle_mark_number(list, mark));
    keep(create_circle_sector_angle_number(list, sector));
    keep(create_boolean_not_number(list, x));
    keep(create_number_copy(list, ratio));
    // Compares x with ratio using the operator text "lt".
    keep(create_condition_number(list, x, ratio, "lt"));
    FigureObject *inside[2] = {a, c};
    keep(create_inside_counter_number(list, polygon, inside, 2));
    // The expression text is parsed as given. The result number then takes x and ratio as its two
    // operands, in that order.
    FigureObject *expression = keep(create_expression(list, "a*2+b"));
    FigureObject *operands[2] = {x, ratio};
    keep(create_expression_result_number(list, expression, operands, 2));
    keep(create_point_from_numbers(list, x, ratio));
    keep(create_measurement_transfer_point(list, length, vector));
    keep(create_compass_circle_by_number(list, length, c));
    keep(create_circle_sector_by_point_and_number(list, circle, b, angle));
    keep(create_perpendicular_line(list, segment, e));
    // Each ByNumber row rotates its source about e by angle and dilates it about e by ratio.
    // Eleven rows give 22 objects.
    typedef FigureObject *(*ByTwo)(ObjectList *, FigureObject *, FigureObject *, FigureObject *);
    struct ByNumber {
        FigureObject *source;
        ByTwo rotation, dilation;
    } by_number[] = {
        {c, create_point_rotation, create_point_dilation},
        {line, create_line_rotation, create_line_dilation},
        {vector, create_vector_rotation, create_vector_dilation},
        {circle, create_circle_rotation, create_circle_dilation},
        {arc, create_arc_rotation, create_arc_dilation},
        {polygon, create_polygon_rotation, create_polygon_dilation},
        {locus, create_locus_rotation, create_locus_dilation},
        {conic, create_conic_rotation, create_conic_dilation},
        {trace, create_trace_rotation, create_trace_dilation},
        {mark, create_angle_mark_rotation, create_angle_mark_dilation},
        {sector, create_circle_sector_rotation, create_circle_sector_dilation},
    };
    for (const ByNumber &family : by_number) {
        keep(family.rotation(list, family.source, e, angle));
        keep(family.dilation(list, family.source, e, ratio));
    }

    // Solids, their faces, and 3D models.
    FigureObject *prism = keep(create_prism(list, polygon, length));
    keep(create_pyramid(list, polygon, ratio));
    keep(create_cylinder(list, circle, length));
    keep(create_cone(list, circle, ratio));
    keep(create_sphere(list, d, length));
    keep(create_regular_polyhedron(list, a, b, 4));
    keep(create_polyhedron_facet(list, prism, 1));
    keep(create_volume_number(list, prism));
    // A free 3D model gets its position, size, parameter and a file name holding quotes, which the
    // figure text must escape and read back.
    FigureObject *model = keep(create_free_model3(list));
    Point2D model_at = {3, 4};
    store_free_model3_position(model, &model_at);
    store_model3_size(model, 2, 1.5);
    store_model3_parameter(model, 0.75);
    store_model3_file_name(model, "teapot \"3d\".obj");
    FigureObject *attached = keep(create_attached_model3(list, a));
    store_model3_size(attached, 1, 1);
    store_model3_file_name(attached, "cube.obj");

    // A macro from two points to their midpoint, and an instance of it.
    FigureObject *initials[2] = {a, b};
    // The macro's initials are a and b and its only final is their midpoint. The instance's
    // parents list the macro first, then the points that stand in for the initials.
    FigureObject *midpoint = keep(create_midpoint(list, a, b));
    FigureObject *macro = keep(create_macro(list, initials, 2, &midpoint, 1));
    FigureObject *instance_parents[3] = {macro, c, d};
    keep(create_macro_instance(list, 3, instance_parents, 0));
    // A macro over three points with a final of each plane family, applied
    // to other points: instances of kinds 41 to 43, 45, 46 and 60.
    FigureObject *corners[3] = {a, b, c};
    // All six finals are built on a, b and c before the macro, so each is already in the list when
    // create_macro takes them.
    FigureObject *shape_finals[6] = {
        keep(create_line_by_two_points(list, a, b)), keep(create_vector_by_two_points(list, a, b)),
        keep(create_circle_by_center_and_point(list, a, b)), keep(create_distance_number(list, a, b)),
        keep(create_polygon(list, corners, 3)), keep(create_angle_mark(list, a, b, c))};
    FigureObject *shape_macro = keep(create_macro(list, corners, 3, shape_finals, 6));
    FigureObject *shape_parents[4] = {shape_macro, d, e, b};
    // The macro is applied to d, e and b once per output index, 0 to 5, so there is one instance
    // per final.
    for (int output = 0; output < 6; ++output) keep(create_macro_instance(list, 4, shape_parents, output));

    // A net unfolded from the polygon, and one of its faces.
    FigureObject *net = keep(create_net(list));
    // add_polygon_face writes the new face's id into face_id, so the facet must be created after
    // the face is added.
    int face_id = 0;
    add_polygon_face(get_net_data(net), polygon, &face_id, 0.0);
    keep(create_net_facet(list, net, face_id));

    // Texts, buttons, images, an action and a slider.
    struct Box {
        FigureObject *object;
        double x, y;
        const char *text;
    } boxes[] = {
        {keep(create_free_text(list)), 1, 2, "<p>free \"text\"</p>"},
        {keep(create_text_zone(list)), 3, 4, "<p>zone ]]> end</p>"},
        {keep(create_glued_text(list, &segment, 1)), 0.5, 0.5, "<p>label</p>"},
        {keep(create_text_button(list)), 5, 6, "<p>Go</p>"},
        {keep(create_icon_button(list)), 7, 8, "icons/next.png"},
        {keep(create_free_media(list)), 9, 10, "media/photo.jpg"},
    };
    for (const Box &box : boxes) {
        // Branches are tried in order: button data first, then the free-media kind, then text
        // data. The first match wins, and an object matching none is left as created.
        if (ButtonData *button = get_button_data(box.object)) {
            button->position = Point2D{box.x, box.y};
            button->width = 2;
            button->height = 1;
            // A text button stores its text as label markup. The icon button stores it as an icon
            // name.
            store_string_copy(box.text, box.object->kind == KIND_BUTTON_TEXT ? &button->label.markup
                                                                            : &button->icon_name);
        } else if (box.object->kind == KIND_MEDIA_FREE) {
            FreeMediaData *media = static_cast<FreeMediaData *>(get_object_payload(box.object));
            media->centre = Point2D{box.x, box.y};
            media->media.width = 3;
            media->media.height = 2;
            store_string_copy(box.text, &media->media.file_name);
        } else if (TextData *text = get_text_data(box.object)) {
            text->position = Point2D{box.x, box.y};
            text->width = 2.5;
            text->height = 0.5;
            store_string_copy(box.text, &text->markup);
        }
    }
    // boxes[3] is the text button; it is turned into a pushed toggle whose command holds quotes.
    ButtonData *toggle = get_button_data(boxes[3].object);
    toggle->style = BUTTON_TOGGLE;
    toggle->state = BUTTON_PUSHED;
    store_string_copy("goto_page(\"2\")", &toggle->command);
    // boxes[1] is the text zone. Only it gets a minimum width.
    get_text_zone_data(boxes[1].object)->min_width = 1.5;
    // This image is attached to c. Unlike the free media, it is the one dilated below and the
    // final of the image macro.
    FigureObject *image = keep(create_attached_media(list, c));
    MediaData *image_data = get_media_object_data(image);
    image_data->width = 1;
    image_data->height = 0.75;
    store_string_copy("media/small.png", &image_data->file_name);
    // Every transformation of an image.
    FigureObject *photo = boxes[5].object;
    keep(create_media_central_symmetry(list, photo, e));
    keep(create_media_axial_symmetry(list, photo, segment));
    keep(create_media_vector_translation(list, photo, vector));
    keep(create_media_two_point_translation(list, photo, a, d));
    keep(create_media_rotation(list, photo, a, angle));
    keep(create_media_dilation(list, image, b, ratio));
    // A macro from a point to the image attached to it, applied elsewhere.
    FigureObject *image_macro = keep(create_macro(list, &c, 1, &image, 1));
    FigureObject *image_parents[2] = {image_macro, e};
    keep(create_macro_instance(list, 2, image_parents, 0));
    // A macro from two points to the label glued on their segment and a
    // trace of their midpoint, applied elsewhere: instances 49 and 51.
    FigureObject *midpoint_trace = keep(create_trace(list, midpoint, nullptr));
    change_trace_length(midpoint_trace, 2);
    // The finals are the label glued on the segment (boxes[2]) and the midpoint trace. The macro
    // is then applied to d and e, once per output.
    FigureObject *label_finals[2] = {boxes[2].object, midpoint_trace};
    FigureObject *label_macro = keep(create_macro(list, initials, 2, label_finals, 2));
    FigureObject *label_parents[3] = {label_macro, d, e};
    for (int output = 0; output < 2; ++output) keep(create_macro_instance(list, 3, label_parents, output));
    // The action belongs to the number x. Its script text holds nested parentheses and quotes.
    FigureObject *action = keep(get_or_create_number_action(list, x));
    store_action_object_script(action, "onPositive(play_sound(\"beep\"););");
    FigureObject *slider = keep(create_slider(list));
    // The range -2 to 8 is stored before the value 3 and the count of 6 ticks. A value number is
    // then built on the slider.
    store_slider_range(slider, -2, 8);
    NumberValue slider_value = {3, NUMBER_DEFINED, UNIT_CLASS_DEGREE, 0, 0, 0, 0};
    store_slider_number_value(slider, &slider_value);
    store_slider_tick_count(slider, 6);
    keep(create_slider_value_number(list, slider));
    // An upright slider off its ticks, whose value lies between two of them.
    FigureObject *upright = keep(create_slider(list));
    SliderData *upright_data = get_slider_data(upright);
    // Position and size are written straight into the payload. Constraint 0 and the value 0.37 in
    // the range 0 to 1 put the value between ticks.
    upright_data->position = Point2D{-6, 0};
    upright_data->width = 0.5;
    upright_data->height = 4;
    store_slider_range(upright, 0, 1);
    store_slider_constraint(upright, 0);
    NumberValue between = {0.37, NUMBER_DEFINED, UNIT_CLASS_LENGTH_TIME, 0, 0, 0, 0};
    store_slider_number_value(upright, &between);
    // A multiple-choice question whose texts hold quotes, backslashes and
    // non-ASCII letters, and its result.
    FigureObject *question = keep(create_mcq(list));
    // The question is placed at (6, -3) before its config text is applied. The text declares one
    // response checked and correct with value 2.5, and a second response with only its text.
    get_mcq_data(question)->position = Point2D{6, -3};
    apply_mcq_config_text(question,
                          "config(type=\"multiple\",button=\"checkbox\");question(text=\"Is \\\"it\\\" C:\\\\?\","
                          "font_name=\"Courier\",font_style=\"bold\",font_size=\"14\");"
                          "response(text=\"été\",check=\"on\",correct=\"on\",value=\"2.5\");response(text=\"no\");");
    keep(create_mcq_result_number(list, question));

    // A macro whose output is a solid: its instances are of kinds 52 to 57.
    FigureObject *solid_initials[2] = {polygon, length};
    // The macro takes a polygon and a length to the prism. It is applied below to the regular
    // polygon and ratio.
    FigureObject *solid_macro = keep(create_macro(list, solid_initials, 2, &prism, 1));
    FigureObject *regular = nullptr;
    // The scan keeps the last object of the regular-polygon kind in the list; if there were none,
    // regular would stay null.
    for (FigureObject *o = list->first; o; o = o->next)
        if (o->kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT) regular = o;
    FigureObject *solid_parents[3] = {solid_macro, regular, ratio};
    keep(create_macro_instance(list, 3, solid_parents, 0));

    // A container holding two points, with its state, grid and properties.
    FigureObject *container = keep(create_container(list));
    ContainerData *box = get_container_data(container);
    box->position = Point2D{-5, 5};
    box->width = 4;
    box->height = 3;
    // The member block is sized for exactly two pointers, which matches the two tokens added just
    // below.
    box->members = static_cast<FigureObject **>(alloc_zeroed_block(2 * sizeof(FigureObject *)));
    FigureObject *tokens[2] = {keep(create_free_point(list, -4, 4)), keep(create_free_point(list, -3, 4))};
    // Each member is recorded in the container, and the container is also stored as the token's
    // owner, so both links agree.
    for (FigureObject *token : tokens) {
        box->members[box->member_count++] = token;
        token->owner_container = container;
    }
    box->iconized = 1;
    box->opaque = 1;
    store_container_grid(container, 2, 3);
    // The property list is allocated cleared before it is parsed, so parse_property_list starts
    // from an empty list.
    box->properties = static_cast<PropertyList *>(allocate_cleared(sizeof(PropertyList)));
    parse_property_list(box->properties, "accept=\"point\"");
    // x's payload is read as BuiltNumberData so that a random sequence can be stored on it.
    BuiltNumberData *random = static_cast<BuiltNumberData *>(get_object_payload(x));
    store_string_copy("1,2,3", &random->random_sequence);

    FigureObject *group = keep(create_group(list));
    add_object_to_group(group, a);
    add_object_to_group(group, segment);

    // Dress: styles, layers, comments, commands, links, properties, states.
    StoredStyle style;
    // The style starts from init_stored_style, and only the fields set below differ. The same
    // style is stored on b and on polygon.
    init_stored_style(&style);
    style.point_shape = 3;
    style.pen_size = 2.5;
    style.pen_color[0] = 0.25;
    style.fill_color[2] = 0.5;
    style.filled = 1;
    store_object_style(&style, b);
    store_object_style(&style, polygon);
    // a is given layers 1 and 3, and segment is given layer 2.
    add_object_layer(a, 1);
    add_object_layer(a, 3);
    add_object_layer(segment, 2);
    store_string_copy("says \"hi\" \\ and ]]> end", &c->comment);
    store_string_copy("onClick(\"C:\\\\\")", &segment->generic_command);
    // d's comment is text shaped like attribute pairs, with odd spacing.
    store_string_copy("a05 =\"9\" , pensize=\"7\"", &d->comment);
    int slot = 2;
    // The link from d to e takes its slot number by address.
    add_object_link(d, e, &slot);
    set_property_list_text("class=\"corner\",weight=\"3\"", e);
    store_smart_line_settings(1, 0.5, 1, 1.5, 0, line);
    // a's id is set by hand to 4321 after it was built.
    a->id = 4321;
    // Each state setter takes the figure and acts on a different object: hidden c, move-locked d,
    // edit-locked e and polygon as a template.
    set_object_hidden(f->figure, c, 1);
    set_object_move_locked(f->figure, d, 1);
    set_object_edit_locked(f->figure, e, 1);
    set_object_template(f->figure, polygon, 1);
    // AnimationParameters is filled in by position. The parameters are set on `on` before it is
    // marked animated.
    AnimationParameters animation = {1.5, 1, 0.0, 1, 1};
    set_animation_parameters(f->figure, on, &animation);
    set_object_animated(f->figure, on, 1);
    // As in a figure the user builds: every object has its runtime state.
    for (FigureObject *object = list->first; object; object = object->next)
        if (!object->runtime) init_object_runtime(object, f->figure);
    // Evaluation runs last, after every stored radius, direction, size and slider value is in
    // place, so the computed state reflects them.
    evaluate_all_objects(list, nullptr);
}
