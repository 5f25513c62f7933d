// The value of a number-like object (numbers, measurements, sliders, text zones
// that carry a value, calculator results), as the geometric constructions read
// it. Copies are whole-record copies.
#pragma once

enum NumberState { NUMBER_DEFINED = 0, NUMBER_INFINITE = 1, NUMBER_INDETERMINATE = 2 };

enum NumberUnitClass {
    UNIT_CLASS_LENGTH_TIME = 0,  // powers of length and time
    UNIT_CLASS_DEGREE = 1,
    UNIT_CLASS_RADIAN = 2,
    UNIT_CLASS_BOOLEAN = 3
};

struct NumberValue {
    double value;
    int state;       // NumberState: only NUMBER_DEFINED lets a construction use it
    int unit_class;  // NumberUnitClass
    int cm_power;
    int second_power;
    int remainder_flag;  // 1: value is the quotient of an integer division
    double remainder;    // meaningful only with remainder_flag
};

int copy_number_value(const NumberValue *source, NumberValue *target);
// An angle number in radians: used as it is in the radian class, otherwise read
// in degrees.
double number_value_as_radians(const NumberValue *number);

struct StringBuffer;

// Appends the value in the figure number format (no format given); 0 for a
// missing buffer or when memory runs out.
int append_figure_number(double value, StringBuffer *buffer);
