// The figure text writer: one create statement per object, parents before
// the objects built on them, each followed by the statements that restore its
// links, attributes and named properties. The format's vocabulary is in
// figure_keywords.h; its numbers and quoted texts in figure_numbers.h.
//
// Invariants of a write:
//  (1) an object's file id is 0 before the write reaches it, -1 while its
//      prerequisites are written, and its position in the text (1, 2, ...)
//      once its create statement is written;
//  (2) a statement is built whole before it reaches the sink, so that a
//      failed write never hands out half an object;
//  (3) the walk keeps its own stack: a chain of any length is written without
//      recursion, and meeting an object whose prerequisites are being written
//      (a cycle through parents or group members) ends the write with 0.
#pragma once

#include <stdint.h>

struct FigureObject;
struct ObjectList;
struct ObjectFilter;

// Receives one NUL-terminated piece per call (the header, each statement, the
// end tag); 1 goes on.
typedef int (*FigureTextSink)(const char *piece, void *data);
// As FigureTextSink, told the piece's length as well.
typedef int (*FigureTextSizedSink)(const char *piece, int length, void *data);

// The switches the writer reads from the object list (ObjectList::writer_switches).
enum FigureWriterSwitch {
    WRITER_SHORT_KEYWORDS = 0,
    WRITER_TIMER_VALUES = 1,
    WRITER_USER_CHANGE_VALUES = 2,
    // A copy of chosen objects: a point whose supports are not chosen is
    // written free at its position (a macro keeps its finals' construction).
    WRITER_SELECTION_COPY = 3,
    FIGURE_WRITER_SWITCH_COUNT = 4
};

// 1 for the kinds whose payload writes attributes of its own (buttons,
// sliders, containers, angle marks, smart lines, ...); the writer looks at
// the payloads of no other kind.
int writes_payload_attributes(int kind);

// Writes every object the filter accepts (none: all), with the parents and
// attached objects it needs, between the start and end tags of de_figure.
// 1 when the end tag was accepted; 0 on a refused sink, an object whose
// statement cannot be written, a cycle or a memory failure.
int write_figure_text(FigureTextSink sink, void *sink_data, ObjectList *list, const ObjectFilter *filter);
// As write_figure_text; after a successful write *out_listed holds every
// object of the list in list order (the caller releases it with
// release_block), or none when memory ran short. *out_in_order (may be
// none) is 1 when each object was written in its own turn, nothing brought
// along out of list order: the file ids then ascend along *out_listed.
int write_figure_text_listed(FigureTextSink sink, void *sink_data, ObjectList *list, const ObjectFilter *filter,
                             FigureObject ***out_listed, int *out_count, int *out_in_order);
// What the write notes of the listed objects while it has them at hand, so
// that a later pass need not fetch them all again: the union of their flags,
// and in list order those with a file id that wanted accepts (the caller
// releases gathered with release_block, whatever the result). complete is 1 only when both cover
// every listed object.
struct FigureWriteNotes {
    int (*wanted)(const FigureObject *object);
    FigureObject **gathered;
    int gathered_count;
    uint32_t flags;
    int complete;
};
// As write_figure_text_listed, each statement handed over with its length
// (sized_sink) rather than measured again; the tags go to sink. notes may
// be none.
int write_figure_text_listed_sized(FigureTextSink sink, FigureTextSizedSink sized_sink, void *sink_data,
                                   ObjectList *list, const ObjectFilter *filter, FigureObject ***out_listed,
                                   int *out_count, int *out_in_order, FigureWriteNotes *notes);
// What the writer writes before an object: the index-th of its parents
// (unless it is written free of them), link targets, group or container
// members; none past the last.
FigureObject *get_written_prerequisite(FigureObject *object, int written_free, int index);
// 1 when a copy of the objects the filter accepts writes the object free of
// its parents (a point or a number taken without what it is built on).
int is_written_free_in_copy(FigureObject *object, const ObjectFilter *filter);
