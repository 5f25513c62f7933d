// The payloads of the images (media objects 69 free, 70 attached, 71 built,
// and the macro-instance media 50), what they own, and the parent check of
// the image kinds. Corners and drawing come with the media objects' behaviour.
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;

struct MediaData {                 // kinds 69..71, inside 50
    char *file_name;               // owned media store key of the image
    double width;
    double height;
    Point2D corners[4];            // in drawing order
};

struct FreeMediaData {             // kind 69
    MediaData media;
    Point2D centre;
};

struct MacroInstanceMediaData {    // kind 50: the image after the instance's output index
    int output_index;
    MediaData media;
};

struct BuiltMediaData {            // kind 71
    MediaData media;
    int build_code;                // 62..67
};

// The payload size of an image kind; 0 for other kinds.
int get_media_payload_size(int kind);
// The MediaData of kinds 50 and 69..71; none otherwise.
MediaData *get_media_object_data(FigureObject *object);
// Kind 71 only, codes 62..67.
int store_media_build_code(FigureObject *object, int build_code);
// 1 when the parents suit the image kind: none for 69; one point, segment,
// polygon of three or four vertices or container for 70; for 71 an image
// and then by build code a point (62), a line-like object (63), a vector
// (64), two points (65), a point and a number (66, 67); for 50 the
// macro-instance check.
int check_media_parents(FigureObject *const *parents, int count, int kind, int build_code);
// Frees the file name and zeroes the record.
int free_media_data(FigureObject *object);
