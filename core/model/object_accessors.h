// Object accessors and kind predicates.
// Provisional: the functions declared here have bodies in pending_services.cpp
// until object_accessors.cpp is built.
#pragma once

struct FigureObject;

int is_circle_object(const FigureObject *object);
int is_text_object(const FigureObject *object);
int press_calculator_button(FigureObject *calculator, int key);

#include "core/geometry/geometry_types.h"

int query_point_position(FigureObject *object, Point2D *out_position);
int query_text_position(FigureObject *object, Point2D *out_position);
int query_container_position(FigureObject *object, Point2D *out_position);
int change_point_position(FigureObject *object, Point2D position);
int change_text_position(FigureObject *object, Point2D position);

// Runs the object's action script for the event; 1 when it ran.
int fire_object_event(const char *event, FigureObject *object);
