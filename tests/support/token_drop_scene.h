// A page on which a container refuses a token, driven through the document's
// pointer entries, for the tests of what a refused drop leaves behind.
#pragma once

#include "core/base/core_memory.h"
#include "core/base/object_record.h"
#include "core/base/property_list.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/geometry/container_boxes.h"
#include "core/geometry/point_objects.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/objects/containers.h"

#include <gtest/gtest.h>
#include <math.h>

// A page at 20 pixels per cm with the origin at (500, 500), seen from above:
// a container at (0, 10), 8 x 6, that takes squares, a triangle token at
// (-10, -10) and a plain point at (10, -10), each with its id.
struct RefusedDropScene {
    CoreDocument *document;
    Figure *figure;
    ObjectList *list;
    int token_id = 0, other_id = 0;

    explicit RefusedDropScene(CoreDocument *d) : document(d), figure(d->figure), list(d->figure->objects) {
        figure->view_3d = 0;
        figure->width = figure->height = 1000;
        figure->pixels_per_cm_x = figure->pixels_per_cm_y = 20;
        set_figure_scale(figure, 1.0);
        set_figure_origin(figure, 500, 500);
        select_figure_tool(figure, TOOL_POINTER, nullptr);
        figure->modes.move_lock_active = figure->modes.edit_lock_active = 0;
        FigureObject *box = create_container(list);
        ContainerData *data = get_container_data(box);
        FigureObject *token = create_free_point(list, -10, -10);
        FigureObject *other = create_free_point(list, 10, -10);
        if (!data || !token || !other) return;
        data->position = Point2D{0, 10};
        data->width = 8;
        data->height = 6;
        token->properties = static_cast<PropertyList *>(alloc_zeroed_block(sizeof(PropertyList)));
        if (!token->properties || parse_property_list(token->properties, "class=\"triangle\"") != 1) return;
        for (FigureObject *o : {box, token, other}) {
            on_tool_object_created(o, figure);
            on_tool_object_committed(o, figure);
            object_id(list, o);
            evaluate_object(o);
        }
        // Committing gives a new container its own rules.
        if (store_container_properties(box, "accept=\"square\"") != 1) return;
        token_id = token->id;
        other_id = other->id;
    }
    bool ready() const { return token_id != 0 && other_id != 0; }
    int px(double x) const { return (int)lround(figure->origin_x + x * figure->pixels_per_cm_x * figure->zoom); }
    int py(double y) const { return (int)lround(figure->origin_y - y * figure->pixels_per_cm_y * figure->zoom); }
    Point2D where(int id) const {
        FigureObject *o = find_object_by_id(list, id);
        const Point2D *at = o && is_object_defined(o) ? get_point_coords(o) : nullptr;
        return at ? *at : Point2D{NAN, NAN};
    }
    void drag(Point2D from, Point2D to) {
        document_pointer_move(document, 1, 0, px(from.x), py(from.y));
        ASSERT_EQ(1, document_pointer_press(document, 1, 0, px(from.x), py(from.y)));
        document_pointer_move(document, 1, 0, px((from.x + to.x) / 2), py((from.y + to.y) / 2));
        document_pointer_move(document, 1, 0, px(to.x), py(to.y));
        document_pointer_release(document, 1, 0, px(to.x), py(to.y));
    }
    // The token dropped on the container, which refuses it.
    void drop_refused() {
        drag({-10, -10}, {3, 6});
        FigureObject *token = find_object_by_id(list, token_id);
        ASSERT_NE(nullptr, token);
        ASSERT_EQ(nullptr, token->owner_container);
    }
};
