// The figure text reader: adds the objects of a figure text (format in
// figure_text_writer.h and figure_keywords.h) to an object list. It reads its
// input one byte at a time, so that the same code reads a figure text
// embedded in a document, an undo snapshot, the clipboard or a macro.
//
// Invariants of a read:
//  (1) on any failure every object the read created is deleted again (an
//      existing object a builder handed back keeps the attributes already
//      read onto it);
//  (2) a file id names the object its create statement gave, found through
//      a table indexed by id; a builder that returns an object an earlier
//      statement named makes both ids name it;
//  (3) numbers are finite (texts holding "nan", "inf" or overflowing values
//      are refused) and counts are checked against the arguments present
//      and their caps before any builder allocates by them;
//  (4) figure texts nested in statements (macro definitions) are read at
//      most FIGURE_TEXT_MAX_DEPTH deep, and a definition is cut at its own
//      end tag outside quotes, so that it writes back whole;
//  (5) after the end tag a macro equal to an earlier one hands its
//      dependants to it and goes, container tokens come before their
//      container, and runtime ids are made unique.
#pragma once

struct FigureObject;
struct ObjectList;

// Delivers the next byte into *out and returns 1, anything else at the end.
typedef int (*FigureByteSource)(void *data, char *out);

// A memory text read from position on.
struct FigureMemorySource {
    int position;
    int size;
    const char *data;
};
int read_memory_source_byte(void *source, char *out);

enum {
    FIGURE_TEXT_MAX_DEPTH = 16,
    // Above it a trace length or a file id is refused as damage.
    FIGURE_TEXT_MAX_TRACE_LENGTH = 100000,
    // A file id may run this far ahead of the statements read so far.
    FIGURE_TEXT_FILE_ID_SLACK = 1024,
    FIGURE_TEXT_MAX_SLIDER_TICKS = 10000,
    FIGURE_TEXT_MAX_GRID = 1000
};

// What a caller hands a read besides the text: a button command (a page's
// action text) whose object references are renumbered with the objects read,
// and the command so renumbered (a new text the caller frees; none when no
// command was given or the read failed).
// A caller that walks every object of a list that was empty, right after
// the read and before anything else reads or evaluates them, may say so
// (caller_walks): when the read finds that its own closing walk has nothing
// but finish_read_object to do, it leaves that walk out and sets walk_left,
// and the caller calls finish_read_object on each object in its walk.
// A macro already in the list given the description of an equal macro read,
// and what it held before.
struct HandedDescription {
    FigureObject *macro;
    char *previous;
};
struct FigureReadOptions {
    const char *button_command;
    char *remapped_command;
    int caller_walks;
    int walk_left;
    // Descriptions that macros read handed to equal macros already in the
    // list, kept until the caller's own steps after the read succeed or
    // fail: one of the two calls below settles them.
    HandedDescription *handed;
    int handed_count;
};

// The read stands: what the macros held before their new descriptions goes.
void keep_handed_descriptions(FigureReadOptions *options);
// The read is taken back: the macros hold their own descriptions again.
void take_back_handed_descriptions(FigureReadOptions *options);

// What a read's closing walk does for each object: a slider's written value
// is placed by the ticks and constraint read after it, an action read
// without layers takes those of the number it watches, and every object is
// to be evaluated again.
void finish_read_object(FigureObject *object);

// 1 when the figure text was read to its end tag, or when the input held no
// start tag at all; 0 otherwise, with the list as before. Every object of the
// list has file id 0 afterwards except the objects the text named. Options
// may be none.
int read_figure_text(ObjectList *list, FigureReadOptions *options, FigureByteSource source, void *source_data);

// The number of commas of a text.
int count_arguments(const char *text);

// The objects a read has named, by file id (the read's cache): a table
// indexed by id, grown as ids arrive.
struct FileIdTable {
    FigureObject **objects;
    int capacity;
    int created;   // create statements read so far
};
// The object of a file id: the cache answers first; an id it does not hold
// is looked for in the list (an object whose file id is set). None for an id
// of 0 or less, or one nothing carries.
FigureObject *find_object_by_file_id(const FileIdTable *cache, const ObjectList *list, int id);
