// The container record (kind 91) and its box as the record gives it: the
// top-left corner and the current size, the minimum while iconized. The kinds
// placed on a container (attached images and 3D models, glued texts) read the
// box from here; everything else about containers is core/objects/containers.h.
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;
struct PropertyList;

struct ContainerData {             // kind 91
    Point2D position;              // top-left corner of the box
    double width;
    double height;
    int member_count;
    FigureObject **members;        // owned array; the members are not owned
    int closed;
    int iconized;
    int opaque;
    int grid_rows;
    int grid_columns;
    PropertyList *properties;      // owned; none when the container has none
    double min_width;              // also the iconized size
    double min_height;
    double header_button_width;
    double header_button_height;
};

// The payload of a container; none for other objects.
ContainerData *get_container_data(FigureObject *object);
// The corners (x, y), (x, y - h), (x + w, y - h), (x + w, y) at the current size.
int read_container_box(FigureObject *container, Point2D out_corners[4]);
int compute_container_box(Point2D out_corners[4], const ContainerData *data);
// Width and height; the minimum size while iconized.
int read_container_size(FigureObject *container, double *out_width, double *out_height);
