// Designation texts (see designation_texts.h): the choice of a designation
// key from a hover description and the filling of a hint text's placeholders.
#include "core/document/designation_texts.h"

#include "core/document/core_document.h"
#include "core/document/string_tables.h"

#include <stdio.h>
#include <string.h>

// The name of each ObjectClass 1..81 in its designation keys.
static const char *const CLASS_NAMES[] = {
    nullptr,                                                                       // 0: no class
    "point", "point", "point", "point", "point", "point", "point", "point", "point",  // 1..9
    "line", "line", "ray", "ray", "segment", "edge", "line",                       // 10..16
    "vector", "vector", "vector",                                                  // 17..19
    "circle", "circle", "circle", "arc_of_circle", "circle", "arc_of_circle",      // 20..25
    "polygon", "polygon", "polygon", "locus", "locus",                             // 26..30
    "conic", "ellipse", "hyperbola", "parabola", "conic",                          // 31..35
    "number", "timer", "number", "text", "textzone", "label",                      // 36..41
    "button", "button", "slider", "prism", "prism", "pyramid", "pyramid",          // 42..48
    "polyhedron", "polyhedron", "cylinder", "cylinder", "cone", "cone",            // 49..54
    "sphere", "sphere", "group", "net", "net", "facet", "facet", "facet",          // 55..62
    "expression", "macro", "media", "media", "media", "trace", "trace",            // 63..69
    "anglemark", "anglemark", "circle_sector", "circle_sector", "circle_sector",   // 70..74
    "model3", "model3", "model3", "container", "calculator", "action", "mcq",      // 75..81
};
// One slot more than the classes, for the empty slot 0, so class_name accepts exactly 1..81 and
// yields no name for any other class.
static const int CLASS_COUNT = (int)(sizeof CLASS_NAMES / sizeof CLASS_NAMES[0]) - 1;

// Names by number type 0..2, line type 0..2 and polyhedron type 1..5.
static const char *const NUMBER_NAMES[] = {"number", "timer", "boolean"};
static const char *const LINE_NAMES[] = {"line", "ray", "segment"};
static const char *const POLYHEDRON_NAMES[] = {"regular_tetrahedron", "cube", "regular_octahedron",
                                               "regular_dodecahedron", "regular_icosahedron"};

struct CodedName {
    int code;
    const char *name;
};

// Searched in order for the description's conic code; a code not listed here falls back on the
// class name.
static const CodedName CONIC_NAMES[] = {{1, "ellipse"},         {2, "hyperbola"},        {3, "parabola"},
                                        {4, "conic_one_line"},  {5, "conic_two_lines"},  {101, "circle"}};

// A regular polygon of n vertices is named by its step: a step and its
// complement n - step draw the same figure, turning the other way.
struct RegularName {
    int vertex_count;
    int step;
    const char *name;
};

static const RegularName REGULAR_NAMES[] = {
    {3, 1, "equilateral_triangle"}, {4, 1, "square"},  {5, 1, "pentagon"},
    {5, 2, "pentagram"},            {6, 1, "hexagon"}, {8, 1, "octagon"},
};

// A null result here makes the key choice fail, so a class outside 1..81 names no key.
static const char *class_name(const HoverDescription *request) {
    int object_class = request->object_class;
    return object_class >= 1 && object_class <= CLASS_COUNT ? CLASS_NAMES[object_class] : nullptr;
}

// A step matches a row's step or its complement: for 5 vertices, step 2 or 3 gives "pentagram" and
// step 1 or 4 gives "pentagon"; a vertex count with no row, such as 7, gives "regular_polygon".
static const char *regular_polygon_name(int vertex_count, int step) {
    for (const RegularName &row : REGULAR_NAMES)
        if (row.vertex_count == vertex_count && (step == row.step || step == vertex_count - row.step))
            return row.name;
    return "regular_polygon";
}

// The first rule that applies; a finer type of an unknown value falls back
// on the class.
static const char *designation_name(const HoverDescription *r) {
    // Number and line types count from 0, so only a negative value means no such type; conic,
    // polygon and polyhedron values count from 1. A number type of 5 gives the class name.
    if (r->number_subtype >= 0) return r->number_subtype <= 2 ? NUMBER_NAMES[r->number_subtype] : class_name(r);
    if (r->line_subtype >= 0) return r->line_subtype <= 2 ? LINE_NAMES[r->line_subtype] : class_name(r);
    if (r->conic_subtype >= 1) {
        for (const CodedName &row : CONIC_NAMES)
            if (row.code == r->conic_subtype) return row.name;
        return class_name(r);
    }
    if (r->polygon_vertex_count >= 1) {
        // Regularity is tested before the vertex count, so a regular triangle is an
        // "equilateral_triangle" and never a "triangle"; a non-convex polygon of five or more
        // vertices takes its class name.
        if (r->regular) return regular_polygon_name(r->regular_vertex_count, r->regular_step);
        if (r->polygon_vertex_count == 3) return "triangle";
        if (r->polygon_vertex_count == 4) return "quadrilateral";
        return r->convex ? "convex_polygon" : class_name(r);
    }
    // A polyhedron type outside 1..5 falls through to the class name.
    if (r->polyhedron_subtype >= 1 && r->polyhedron_subtype <= 5) return POLYHEDRON_NAMES[r->polyhedron_subtype - 1];
    return class_name(r);
}

int choose_designation_key(const HoverDescription *request, char *out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = '\0';
    const char *name = request ? designation_name(request) : nullptr;
    if (!name) return 0;
    // For a new segment this writes "a_new_segment", which needs size 14 or more with its
    // terminator; snprintf reports the full length, so a cut key is caught below.
    int written = snprintf(out, (size_t)size, "%s%s", request->new_flag ? "a_new_" : "this_", name);
    // A cut key would name another string, so out is emptied rather than left holding a part of
    // the key.
    if (written < 0 || written >= size) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

// Room for a designation key with a qualifier.
enum { DESIGNATION_KEY_SIZE = 256 };

const char *designation_key_text(const HoverDescription *request, CoreDocument *document,
                                 const char *qualifier) {
    if (!document) return nullptr;
    char key[DESIGNATION_KEY_SIZE];
    if (!choose_designation_key(request, key, (int)sizeof key)) return nullptr;
    // An empty qualifier counts as none, so no key ends in a bare colon.
    if (qualifier && *qualifier) {
        size_t length = strlen(key);
        int written = snprintf(key + length, sizeof key - length, ":%s", qualifier);
        // A key too long for the buffer looks up nothing instead of a cut key.
        if (written < 0 || (size_t)written >= sizeof key - length) return nullptr;
    }
    return lookup_string(document->string_table, key);
}

// ---------------------------------------------------------------------------
// The result area.

static char g_designation_text[DESIGNATION_TEXT_SIZE];

// Appends to the area up to its end; a text that does not fit is cut before
// the character that would cross it, and nothing is appended after a cut.
struct AreaWriter {
    char *data;
    size_t length;
    int full;
};

static int is_utf8_continuation(char byte) { return ((unsigned char)byte & 0xC0) == 0x80; }

static void append_span(AreaWriter *writer, const char *text, size_t count) {
    if (writer->full) return;
    // One byte stays for the terminator that each append writes.
    const size_t room = DESIGNATION_TEXT_SIZE - 1 - writer->length;
    if (count > room) {
        count = room;
        while (count > 0 && is_utf8_continuation(text[count])) --count;
        // Once set, every later append returns at once, so nothing follows a cut.
        writer->full = 1;
    }
    memcpy(writer->data + writer->length, text, count);
    writer->length += count;
    writer->data[writer->length] = '\0';
}

static void append_text(AreaWriter *writer, const char *text) { append_span(writer, text, strlen(text)); }

static const char VARIABLE_PLACEHOLDER[] = "${varname}";
// Room for a qualifier: longer ones name no key.
enum { QUALIFIER_SIZE = 128 };

const char *format_designation_text(CoreDocument *document, const HoverDescription *request) {
    if (!document || !request || !request->hint_key) return nullptr;
    const char *text = lookup_string(document->string_table, request->hint_key);
    if (!text) return nullptr;

    // Each call starts over in the same area, which overwrites the text returned by the call
    // before.
    AreaWriter writer = {g_designation_text, 0, 0};
    g_designation_text[0] = '\0';
    // Only the first "${0" is filled; any later one stays as written.
    const char *placeholder = strstr(text, "${0");
    if (placeholder) {
        const char *close = strchr(placeholder + 3, '}');
        if (!close) return nullptr;
        char qualifier[QUALIFIER_SIZE] = "";
        // The qualifier is what lies between the first colon inside the placeholder and its "}":
        // "${0:x}" gives "x", and "${0}" gives none.
        const char *colon = static_cast<const char *>(memchr(placeholder + 3, ':', (size_t)(close - placeholder - 3)));
        if (colon) {
            size_t length = (size_t)(close - colon - 1);
            // A qualifier of 128 bytes or more makes the whole call fail.
            if (length >= sizeof qualifier) return nullptr;
            memcpy(qualifier, colon + 1, length);
            qualifier[length] = '\0';
        }
        // The designation is looked up before anything is appended, so a failed lookup returns
        // with the area still empty.
        const char *designation = designation_key_text(request, document, qualifier[0] ? qualifier : nullptr);
        if (!designation) return nullptr;
        append_span(&writer, text, (size_t)(placeholder - text));
        append_text(&writer, designation);
        append_text(&writer, close + 1);
    } else {
        append_text(&writer, text);
    }

    // The search runs over the text already built, so a "${varname}" that came in with the
    // designation text is also filled; only the first one is.
    const char *variable = request->variable_name ? strstr(g_designation_text, VARIABLE_PLACEHOLDER) : nullptr;
    if (variable) {
        // The appends below write into the area being read, so the built text is copied out first,
        // terminator included.
        char filled[DESIGNATION_TEXT_SIZE];
        memcpy(filled, g_designation_text, writer.length + 1);
        const size_t before = (size_t)(variable - g_designation_text);
        writer.length = 0;
        writer.full = 0;
        append_span(&writer, filled, before);
        append_text(&writer, request->variable_name);
        // sizeof counts the terminator, so minus 1 skips exactly the ten characters of
        // "${varname}".
        append_text(&writer, filled + before + sizeof VARIABLE_PLACEHOLDER - 1);
    }
    return g_designation_text;
}
