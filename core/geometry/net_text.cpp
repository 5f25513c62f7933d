// The net text (see net_text.h): the writer, and a reader that checks every
// number and every id before it trusts them.
#include "core/geometry/net_text.h"

#include "core/base/c_locale_numbers.h"
#include "core/geometry/nets.h"
#include "core/geometry/plane_outline.h"
#include "core/base/core_memory.h"
#include "core/base/number_value.h"

#include <limits.h>
#include <stddef.h>
#include <math.h>
#include <string.h>

// The shortest text of one point, "(0,0)": no statement holds more points
// than its length allows, so a vertex count above that is refused before
// anything is allocated for it.
static const int SHORTEST_POINT_TEXT = 5;

// ---------------------------------------------------------------------------
// Writing.

static int append_int(int value, StringBuffer *buffer) {
    char text[16];
    if (format_c_locale(text, sizeof text, "%d", value) <= 0) return 0;
    return append_to_string_buffer(text, buffer);
}

static int append_point(Point2D point, StringBuffer *buffer) {
    if (!isfinite(point.x) || !isfinite(point.y)) return 0;
    return append_char_to_string_buffer('(', buffer) && append_figure_number(point.x, buffer) &&
           append_char_to_string_buffer(',', buffer) && append_figure_number(point.y, buffer) &&
           append_char_to_string_buffer(')', buffer);
}

static int append_face(const NetFace *face, StringBuffer *buffer) {
    const PolygonData *outline = &face->outline;
    if (face->id <= 0 || outline->vertex_count < 3 || !outline->vertices) return 0;
    if (!append_to_string_buffer("node(", buffer) || !append_int(face->id, buffer) ||
        !append_char_to_string_buffer(',', buffer) || !append_int(outline->vertex_count, buffer))
        return 0;
    for (int i = 0; i < outline->vertex_count; ++i)
        if (!append_char_to_string_buffer(',', buffer) || !append_point(outline->vertices[i], buffer))
            return 0;
    if (!append_to_string_buffer(");", buffer)) return 0;
    const NetHinge *hinge = face->parent_hinge;
    if (!hinge) return 1;
    if (hinge->child != face || !hinge->parent || hinge->parent->id <= 0 || !isfinite(hinge->angle))
        return 0;
    return append_to_string_buffer("link(", buffer) && append_int(face->id, buffer) &&
           append_char_to_string_buffer(',', buffer) && append_int(hinge->parent->id, buffer) &&
           append_char_to_string_buffer(',', buffer) && append_figure_number(hinge->angle, buffer) &&
           append_char_to_string_buffer(',', buffer) && append_point(hinge->axis_start, buffer) &&
           append_char_to_string_buffer(',', buffer) && append_point(hinge->axis_end, buffer) &&
           append_to_string_buffer(");", buffer);
}

int write_net_graph_text(const NetGraph *graph, char **out_text) {
    if (!out_text) return 0;
    *out_text = nullptr;
    if (!graph) return 0;
    if (graph->face_count == 0) return 1;
    StringBuffer buffer;
    if (!init_string_buffer(&buffer, 64 * graph->face_count)) return 0;
    for (int i = 0; i < graph->face_count; ++i) {
        if (!append_face(graph->faces[i], &buffer)) {
            free_string_buffer(&buffer);
            return 0;
        }
    }
    *out_text = buffer.data;
    return 1;
}

int write_net_text(FigureObject *object, char **out_text) {
    if (out_text) *out_text = nullptr;
    NetGraph **holder = get_net_data(object);
    if (!holder) return 0;
    return write_net_graph_text(*holder, out_text);
}

// ---------------------------------------------------------------------------
// Reading.

// A statement's arguments: from after its "(" up to its closing ");".
struct Cursor {
    const char *at;
    const char *end;
};

static int is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

static void skip_space(Cursor *c) {
    while (c->at < c->end && is_space(*c->at)) ++c->at;
}

static int take_char(Cursor *c, char expected) {
    skip_space(c);
    if (c->at >= c->end || *c->at != expected) return 0;
    ++c->at;
    return 1;
}

static int at_statement_end(Cursor *c) {
    skip_space(c);
    return c->at == c->end;
}

// A decimal int: optional sign, digits, no overflow.
static int take_int(Cursor *c, int *out) {
    skip_space(c);
    const char *p = c->at;
    int negative = 0;
    if (p < c->end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p >= c->end || *p < '0' || *p > '9') return 0;
    long long value = 0;
    while (p < c->end && *p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        if (value > INT_MAX) return 0;
    }
    *out = static_cast<int>(negative ? -value : value);
    c->at = p;
    return 1;
}

// Where a decimal number written as [sign] digits [. digits] [e [sign]
// digits] ends; none when the text there is no such number.
static const char *decimal_number_end(const char *p, const char *end) {
    if (p < end && (*p == '+' || *p == '-')) ++p;
    int digits = 0;
    while (p < end && *p >= '0' && *p <= '9') ++p, ++digits;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p >= '0' && *p <= '9') ++p, ++digits;
    }
    if (!digits) return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        if (q < end && (*q == '+' || *q == '-')) ++q;
        if (q >= end || *q < '0' || *q > '9') return nullptr;
        while (q < end && *q >= '0' && *q <= '9') ++q;
        p = q;
    }
    return p;
}

// The longest number text read. Written numbers need about 25 characters;
// each number is copied out of the text before it is converted, so that the
// conversion never scans beyond it.
enum { LONGEST_NUMBER_TEXT = 127 };

// A finite decimal number in the C locale. Only the plain decimal form is
// taken, which keeps "nan", "inf" and hexadecimal numbers out; an overflow
// ("1e999") comes back infinite and is refused.
static int take_double(Cursor *c, double *out) {
    skip_space(c);
    const char *token_end = decimal_number_end(c->at, c->end);
    if (!token_end || token_end - c->at > LONGEST_NUMBER_TEXT) return 0;
    char token[LONGEST_NUMBER_TEXT + 1];
    size_t length = (size_t)(token_end - c->at);
    memcpy(token, c->at, length);
    token[length] = '\0';
    char *stop = nullptr;
    double value = parse_c_locale_double(token, &stop);
    if (stop != token + length || !isfinite(value)) return 0;
    *out = value;
    c->at = token_end;
    return 1;
}

static int take_point(Cursor *c, Point2D *out) {
    return take_char(c, '(') && take_double(c, &out->x) && take_char(c, ',') &&
           take_double(c, &out->y) && take_char(c, ')');
}

// The first place of `word` in [from, end); none when it is not there. The
// text's end is known, so no search scans the rest of a long text again.
static const char *find_text(const char *from, const char *end, const char *word) {
    size_t length = strlen(word);
    while (end - from >= (ptrdiff_t)length) {
        const char *at = static_cast<const char *>(memchr(from, word[0], (size_t)(end - from)));
        if (!at || end - at < (ptrdiff_t)length) return nullptr;
        if (memcmp(at, word, length) == 0) return at;
        from = at + 1;
    }
    return nullptr;
}

// The next statement of the keyword in [from, end): 1 with its arguments and
// the place after it, 0 when there is none, -1 when the keyword starts
// something that is not a whole statement.
static int find_statement(const char *from, const char *end, const char *keyword, Cursor *out_args,
                          const char **out_next) {
    const char *at = find_text(from, end, keyword);
    if (!at) return 0;
    const char *p = at + strlen(keyword);
    while (p < end && is_space(*p)) ++p;
    if (p >= end || *p != '(') return -1;
    const char *close = find_text(p + 1, end, ");");
    if (!close) return -1;
    out_args->at = p + 1;
    out_args->end = close;
    *out_next = close + 2;
    return 1;
}

static int count_keywords(const char *text, const char *end, const char *keyword) {
    int count = 0;
    size_t length = strlen(keyword);
    for (const char *at = find_text(text, end, keyword); at; at = find_text(at + length, end, keyword))
        ++count;
    return count;
}

// One node statement into a new face; none when the statement is not sound
// or memory runs out.
static NetFace *read_node(Cursor *args) {
    int id = 0, n = 0;
    if (!take_int(args, &id) || !take_char(args, ',') || !take_int(args, &n) || id <= 0 || n < 3)
        return nullptr;
    if (n > (args->end - args->at) / SHORTEST_POINT_TEXT) return nullptr;
    NetFace *face = static_cast<NetFace *>(alloc_zeroed_block(sizeof(NetFace)));
    if (!face) return nullptr;
    face->id = id;
    face->outline.vertices = static_cast<Point2D *>(allocate_block(sizeof(Point2D) * (size_t)n));
    int ok = face->outline.vertices != nullptr;
    if (ok) face->outline.vertex_count = n;
    for (int i = 0; ok && i < n; ++i)
        ok = take_char(args, ',') && take_point(args, &face->outline.vertices[i]);
    if (ok) ok = at_statement_end(args);
    if (!ok) {
        free_polygon_data(&face->outline);
        release_block(face);
        return nullptr;
    }
    face->outline.convex = is_convex_outline(n, face->outline.vertices) == 1;
    return face;
}

// One link statement: the hinge made the child's parent hinge and appended
// to the parent's children. 0 when it names a missing face, a face that
// already has a parent, the same face twice, or memory runs out.
static int read_link(Cursor *args, NetGraph *graph, const NetFaceIndex *index) {
    int child_id = 0, parent_id = 0;
    double angle = 0;
    Point2D start, end;
    if (!take_int(args, &child_id) || !take_char(args, ',') || !take_int(args, &parent_id) ||
        !take_char(args, ',') || !take_double(args, &angle) || !take_char(args, ',') ||
        !take_point(args, &start) || !take_char(args, ',') || !take_point(args, &end) ||
        !at_statement_end(args))
        return 0;
    if (child_id <= 0 || parent_id <= 0 || child_id == parent_id) return 0;
    NetFace *child = lookup_net_face(graph, index, child_id);
    NetFace *parent = lookup_net_face(graph, index, parent_id);
    if (!child || !parent || child->parent_hinge) return 0;
    NetHinge **children = static_cast<NetHinge **>(
        reallocate_block(sizeof(NetHinge *) * (size_t)(parent->child_count + 1), parent->children));
    if (!children) return 0;
    parent->children = children;
    NetHinge *hinge = static_cast<NetHinge *>(alloc_zeroed_block(sizeof(NetHinge)));
    if (!hinge) return 0;
    hinge->parent = parent;
    hinge->child = child;
    hinge->axis_start = start;
    hinge->axis_end = end;
    hinge->angle = angle;
    child->parent_hinge = hinge;
    parent->children[parent->child_count++] = hinge;
    return 1;
}

// Builds the graph of the text; none when the text is refused.
static NetGraph *read_net_graph(const char *text) {
    NetGraph *graph = static_cast<NetGraph *>(alloc_zeroed_block(sizeof(NetGraph)));
    if (!graph) return nullptr;
    // Every node statement holds the keyword once, so this bounds the faces
    // by the length of the text.
    const char *end = text + strlen(text);
    int capacity = count_keywords(text, end, "node");
    if (capacity > 0) {
        graph->faces = static_cast<NetFace **>(allocate_block(sizeof(NetFace *) * (size_t)capacity));
        if (!graph->faces) {
            release_block(graph);
            return nullptr;
        }
    }
    int ok = 1;
    const char *from = text;
    Cursor args;
    for (;;) {
        int found = find_statement(from, end, "node", &args, &from);
        if (found == 0) break;
        NetFace *face = found > 0 && graph->face_count < capacity ? read_node(&args) : nullptr;
        if (!face) {
            ok = 0;
            break;
        }
        graph->faces[graph->face_count++] = face;
    }
    NetFaceIndex index = {0, nullptr};
    if (ok) ok = build_net_face_index(graph, &index) == 1;
    int links = 0;
    from = text;
    while (ok) {
        int found = find_statement(from, end, "link", &args, &from);
        if (found == 0) break;
        ok = found > 0 && read_link(&args, graph, &index);
        links += ok;
    }
    release_net_face_index(&index);
    if (ok) ok = links == (graph->face_count > 0 ? graph->face_count - 1 : 0);
    if (ok && graph->face_count > 0) ok = check_net_graph_tree(graph);
    if (!ok) free_net_graph(&graph);
    return graph;
}

int read_net_text(NetGraph **holder, const char *text) {
    if (!holder || !text) return 0;
    // Reading never replaces faces the net already has.
    if (*holder && (*holder)->face_count > 0) return 0;
    free_net_graph(holder);
    NetGraph *graph = read_net_graph(text);
    if (!graph) return 0;
    if (graph->face_count == 0) {
        free_net_graph(&graph);
        return 1;
    }
    *holder = graph;
    return 1;
}
