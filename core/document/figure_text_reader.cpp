// The figure text reader (see figure_text_reader.h): finding the start tag,
// splitting statements, the four statement parsers, the builders each create
// statement goes to, and the rollback of a failed read.
#include "core/document/figure_text_reader.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/core_arrays.h"
#include "core/base/pick_table.h"
#include "core/document/figure_keywords.h"
#include "core/base/figure_numbers.h"
#include "core/geometry/angle_marks.h"
#include "core/geometry/circles.h"
#include "core/geometry/facets.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/net_text.h"
#include "core/geometry/nets.h"
#include "core/geometry/groups.h"
#include "core/objects/glued_texts.h"
#include "core/geometry/intersection_points.h"
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/objects/traces.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/objects/containers.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/objects/action_tables.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/sliders.h"
#include "core/objects/mcq_config.h"
#include "core/objects/macro_instances.h"
#include "core/objects/macro_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/text_payloads.h"
#include "core/objects/text_zones.h"
#include "core/objects/number_objects.h"
#include "core/base/property_list.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_lists.h"

#include <charconv>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// What a reader refuses, a setter must not make.
static_assert((int)FIGURE_TEXT_MAX_TRACE_LENGTH == (int)TRACE_MAX_LENGTH, "trace lengths read and set differ");

namespace {

// A tag longer than this before its ">" is not the figure's.
const int START_TAG_PROBE = 10;
// Arguments of one statement; a polygon or group with more is refused.
const int MAX_STATEMENT_ARGUMENTS = 1000000;

// Depth of the figure texts being read (a macro definition reads its own).
int g_read_depth = 0;

// Objects a read collects for its finishing steps.
struct CollectedObjects {
    int count;
    int capacity;
    FigureObject **items;
};

// The keywords a read met, with what the keyword table answered for them: a
// figure text repeats a few keywords many times, and the table's search
// compares whole names.
const int KEYWORD_MEMO_SLOTS = 64;
const int KEYWORD_MEMO_LENGTH = 32;

struct KeywordMemo {
    char name[KEYWORD_MEMO_LENGTH];  // empty = free slot
    int found;
    int kind;
    int build_code;
};

struct ReadContext {
    ObjectList *list;
    FileIdTable ids;
    StringBuffer statement;
    CollectedObjects macros;
    CollectedObjects containers;
    KeywordMemo keywords[KEYWORD_MEMO_SLOTS];
    // Found by finish_read's walk, so that no later step walks the list
    // again for them: an object read holds a script, and how many objects
    // of the list have a runtime id.
    int scripted;
    int with_id;
    // The list's script and id notes when the read began (ObjectList).
    int script_notes_before;
    int id_notes_before;
    // Descriptions handed to macros already there (keep_macro_description).
    HandedDescription *handed;
    int handed_count;
    int handed_capacity;
};

int collect_object(CollectedObjects *collected, FigureObject *object) {
    if (collected->count == collected->capacity) {
        int capacity = collected->capacity ? collected->capacity * 2 : 8;
        void *grown = reallocate_block(sizeof(FigureObject *) * (size_t)capacity, collected->items);
        if (!grown) return 0;
        collected->items = static_cast<FigureObject **>(grown);
        collected->capacity = capacity;
    }
    collected->items[collected->count++] = object;
    return 1;
}

// The read's table holds every id the text named: a miss needs no walk of the list.
// (find_object_by_file_id without a list, inline: every parent of every
// statement is looked up here.)
inline FigureObject *find_by_file_id(const ReadContext *c, int id) {
    return id > 0 && id < c->ids.capacity && c->ids.objects ? c->ids.objects[id] : nullptr;
}

int bind_file_id(ReadContext *c, int id, FigureObject *object) {
    if (id <= 0 || id > c->ids.created + FIGURE_TEXT_FILE_ID_SLACK) return 0;
    if (id >= c->ids.capacity) {
        int capacity = c->ids.capacity ? c->ids.capacity : 256;
        while (capacity <= id) capacity *= 2;
        void *grown = reallocate_block(sizeof(FigureObject *) * (size_t)capacity, c->ids.objects);
        if (!grown) return 0;
        FigureObject **objects = static_cast<FigureObject **>(grown);
        for (int i = c->ids.capacity; i < capacity; ++i) objects[i] = nullptr;
        c->ids.objects = objects;
        c->ids.capacity = capacity;
    }
    c->ids.objects[id] = object;
    object->file_id = id;
    return 1;
}

// ---------------------------------------------------------------------------
// Arguments: the statement's text between its first "(" and its closing ")",
// cut at the commas outside quotes.

// Statements of a usual figure hold few short arguments: those are cut in
// storage of their own instead of allocated blocks.
const int INLINE_ARGUMENT_TEXT = 256;
const int INLINE_ARGUMENT_ITEMS = 16;
// Zero bytes after the copy's terminator, so that the number readers may look
// at the eight bytes from any place in an argument at once.
const int ARGUMENT_TEXT_SLACK = 8;

struct Arguments {
    char *text;          // copy, cut in place: inline_text or an owned block, with ARGUMENT_TEXT_SLACK after it
    int count;
    char **items;        // pointers into text: inline_items or an owned block
    char inline_text[INLINE_ARGUMENT_TEXT + ARGUMENT_TEXT_SLACK];
    char *inline_items[INLINE_ARGUMENT_ITEMS];
};

void free_arguments(Arguments *a) {
    if (a->text != a->inline_text) release_block(a->text);
    if (a->items != a->inline_items) release_block(a->items);
    a->text = nullptr;
    a->items = nullptr;
    a->count = 0;
}

char *trim(char *text) {
    while (*text == ' ') ++text;
    size_t n = strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    return text;
}

// The bytes the argument split stops at; it passes over the others.
struct SplitStops {
    bool stop[256];
};

constexpr SplitStops make_split_stops() {
    SplitStops stops = {};
    stops.stop[0] = true;
    stops.stop[(unsigned char)','] = true;
    stops.stop[(unsigned char)'"'] = true;
    stops.stop[(unsigned char)'\\'] = true;
    return stops;
}
constexpr SplitStops kSplitStops = make_split_stops();

// The argument [start, stop) without its blanks; stop holds a NUL.
char *trim_argument(char *start, char *stop) {
    while (*start == ' ') ++start;
    while (stop > start && stop[-1] == ' ') *--stop = '\0';
    return start;
}

// Splits the arguments of "keyword(a,b,...)" (the ";" already removed); 0
// when malformed.
int split_statement(const char *statement, Arguments *out) {
    out->text = nullptr;
    out->items = nullptr;
    out->count = 0;
    const char *open = strchr(statement, '(');
    size_t length = strlen(statement);
    if (!open || length < 2 || statement[length - 1] != ')') return 0;
    size_t text_length = length - (size_t)(open + 1 - statement);
    out->text = text_length < (size_t)INLINE_ARGUMENT_TEXT
                    ? out->inline_text
                    : static_cast<char *>(allocate_block(text_length + ARGUMENT_TEXT_SLACK));
    if (!out->text) return 0;
    memcpy(out->text, open + 1, text_length);
    out->text[text_length - 1] = '\0';  // the closing ")"
    memset(out->text + text_length, 0, ARGUMENT_TEXT_SLACK);

    // Commas are counted as met, quoted ones too; the items take a block of
    // their own only once they outgrow the inline ones.
    out->items = out->inline_items;
    int capacity = INLINE_ARGUMENT_ITEMS;
    int quoted = 0, commas = 0;
    char *start = out->text;
    char *p = out->text;
    for (;;) {
        while (!kSplitStops.stop[(unsigned char)*p]) ++p;
        char byte = *p;
        if (byte == '\\') {
            if (quoted && p[1]) ++p;
            ++p;
            continue;
        }
        if (byte == '"') {
            quoted = !quoted;
            ++p;
            continue;
        }
        if (byte == ',') {
            ++commas;
            if (quoted) {
                ++p;
                continue;
            }
        }
        if (out->count == capacity) {
            int total = commas + (byte ? count_arguments(p + 1) : 0);
            if (total >= MAX_STATEMENT_ARGUMENTS) return 0;
            char **items = static_cast<char **>(allocate_block(sizeof(char *) * (size_t)(total + 1)));
            if (!items) return 0;
            memcpy(items, out->items, sizeof(char *) * (size_t)out->count);
            out->items = items;
            capacity = total + 1;
        }
        *p = '\0';
        out->items[out->count++] = trim_argument(start, p);
        if (byte == '\0') break;
        start = ++p;
    }
    if (commas >= MAX_STATEMENT_ARGUMENTS) return 0;
    return quoted ? 0 : 1;
}

// The run of digits at p, up to eight, read at once: its length, and its
// value in *value. p has eight readable bytes (ARGUMENT_TEXT_SLACK).
inline int read_digit_run(const char *p, uint64_t *value) {
    uint64_t word;
    memcpy(&word, p, sizeof word);
    // A byte is a digit when its high half is 3, and still is once 6 is
    // added; a carry out of a byte that is no digit reaches only later bytes.
    const uint64_t odd = ((word & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
                         (((word + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull);
    const int run = odd ? __builtin_ctzll(odd) >> 3 : 8;
    if (run == 0) {
        *value = 0;
        return 0;
    }
    // The run's digits moved up to the last bytes, zeros before them (the
    // first digit at the lowest address is the highest), then joined in
    // pairs, fours and eights.
    uint64_t d = (word - 0x3030303030303030ull) << (8 * (8 - run));
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
    *value = d;
    return run;
}

// Whole-token integers and finite numbers only.
int parse_int(const char *text, int *out) {
    *out = 0;
    if (!text || !*text) return 0;
    // Plain decimal integers, nearly every one a text holds, without strtol;
    // anything else (a sign, an overflow) takes strtol's reading.
    // Up to nine digits cannot overflow.
    int digits = 0, small = 0;
    while (digits < 9 && text[digits] >= '0' && text[digits] <= '9') small = small * 10 + (text[digits++] - '0');
    if (digits > 0 && text[digits] == '\0') {
        *out = small;
        return 1;
    }
    if ((*text >= '0' && *text <= '9') || *text == '-') {
        const char *last = text + strlen(text);
        int value = 0;
        std::from_chars_result r = std::from_chars(text, last, value);
        if (r.ec == std::errc() && r.ptr == last) {
            *out = value;
            return 1;
        }
    }
    char *end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < INT_MIN || value > INT_MAX) return 0;
    *out = (int)value;
    return 1;
}

// 5^0 to 5^27, the last powers of five below 2^63, each shifted up until its
// top bit is set, with the reciprocal that divides by it through one
// multiplication: floor((2^128 - 1) / divisor) - 2^64.
struct FiveDivisors {
    uint64_t divisor[28];
    uint64_t reciprocal[28];
    int shift[28];
};
constexpr FiveDivisors make_five_divisors() {
    FiveDivisors fives = {};
    uint64_t power = 1;
    for (int i = 0; i < 28; ++i, power *= 5) {
        int shift = 0;
        while (!((power << shift) >> 63)) ++shift;
        fives.divisor[i] = power << shift;
        fives.shift[i] = shift;
        fives.reciprocal[i] = (uint64_t)(~(unsigned __int128)0 / fives.divisor[i]);
    }
    return fives;
}
constexpr FiveDivisors kFives = make_five_divisors();
static_assert(kFives.divisor[27] >> kFives.shift[27] == 7450580596923828125ull, "5^27");
static_assert(kFives.reciprocal[0] == ~0ull, "2^64 - 1 for 2^63");

// high:low / divisor for a divisor with its top bit set and high below it,
// so that the quotient fits 64 bits: division by an invariant integer
// through its reciprocal (Moeller and Granlund's two-by-one step). The first
// estimate is one too high about as often as not, hence no branch there; the
// second correction is rare. Quotient and remainder come out exact.
inline uint64_t divide_by_five_power(uint64_t high, uint64_t low, uint64_t divisor, uint64_t reciprocal,
                                     uint64_t *remainder) {
    const unsigned __int128 product = (unsigned __int128)reciprocal * high + (((unsigned __int128)high << 64) | low);
    uint64_t quotient = (uint64_t)(product >> 64) + 1;
    const uint64_t fraction = (uint64_t)product;
    uint64_t rest = low - quotient * divisor;
    const int over = rest > fraction;
    quotient -= over;
    rest += over ? divisor : 0;
    if (rest >= divisor) {
        ++quotient;
        rest -= divisor;
    }
    *remainder = rest;
    return quotient;
}

// A plain decimal ([-] digits [. digits]) of at most 19 digits and 27
// decimals, read to the correctly rounded double, the one strtod gives. Below
// 2^53 with at most 22 decimals the integer and the power of ten are exact
// doubles, so one division rounds correctly. Otherwise the value is
// digits / 5^decimals * 2^-decimals, and 5^27 still fits 64 bits: a 64-bit
// quotient with its top bit set and the exact remainder are enough to round
// to 53 bits exactly. Saved coordinates of 17 significant digits mostly take
// this second way. 0 leaves any other text to the general reading. The
// number ends at `end` (a byte that is no digit nor "."), or at the
// terminator when end is none.
int parse_short_decimal(const char *text, const char *end, double *out) {
    static const double powers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char *p = text;
    int negative = *p == '-';
    if (negative) ++p;
    // Digits past the 19th wrap the integer, but such texts are refused below.
    const char *start = p;
    uint64_t digits = 0;
    for (; (unsigned)(*p - '0') < 10u; ++p) digits = digits * 10 + (uint64_t)(*p - '0');
    int count = (int)(p - start), decimals = 0;
    if (count == 0) return 0;
    if (*p == '.') {
        const char *first = ++p;
        // Two digits a step shorten the chain of multiplications the long
        // decimals wait on; the second byte is read only once the first is
        // known to be a digit, so never past the terminator.
        for (;;) {
            const unsigned a = (unsigned)(p[0] - '0');
            if (a >= 10u) break;
            const unsigned b = (unsigned)(p[1] - '0');
            if (b >= 10u) {
                digits = digits * 10 + a;
                ++p;
                break;
            }
            digits = digits * 100 + (a * 10 + b);
            p += 2;
        }
        decimals = (int)(p - first);
        if (decimals == 0) return 0;
        count += decimals;
    }
    if ((end ? p != end : *p != '\0') || decimals > 27) return 0;
    if (count > 19) {
        // Leading zeros are not significant ("0.000…"): only the others count.
        for (const char *q = start; q < p && (*q == '0' || *q == '.'); ++q) count -= *q == '0';
        if (count > 19) return 0;
    }
    double value;
    if (digits < (1ull << 53) && decimals <= 22) {
        value = (double)(int64_t)digits / powers[decimals];  // below 2^53: the signed conversion is exact
    } else if (digits == 0) {
        value = 0.0;
    } else {
        // digits shifted up to the top bit and then 64 more bits, or 63 when
        // it is not below the shifted power of five: the numerator stays
        // below divisor * 2^64 and the quotient has its top bit set.
        const int lead = __builtin_clzll(digits);
        const uint64_t top = digits << lead;
        const uint64_t divisor = kFives.divisor[decimals];
        const int wide = top < divisor;
        const uint64_t high = wide ? top : top >> 1, low = wide ? 0 : top << 63;
        uint64_t remainder;
        const uint64_t quotient = divide_by_five_power(high, low, divisor, kFives.reciprocal[decimals], &remainder);
        uint64_t mantissa = quotient >> 11;
        const uint64_t rest = quotient & 0x7FF;
        if (rest > 0x400 || (rest == 0x400 && (remainder != 0 || (mantissa & 1)))) ++mantissa;
        // value = mantissa * 2^exponent, far from the limits
        int exponent = 11 + kFives.shift[decimals] - lead - (wide ? 64 : 63) - decimals;
        if (mantissa == (1ull << 53)) {
            mantissa >>= 1;
            ++exponent;
        }
        const uint64_t bits = ((uint64_t)(exponent + 52 + 1023) << 52) | (mantissa & ((1ull << 52) - 1));
        memcpy(&value, &bits, sizeof value);
    }
    *out = negative ? -value : value;
    return 1;
}

int parse_number(const char *text, double *out) {
    *out = 0.0;
    if (!text || !*text) return 0;
    if (parse_short_decimal(text, nullptr, out)) return 1;
    // A whole decimal number std::from_chars reads in range is what strtod
    // gives; any other text takes the general reading.
    if ((*text >= '0' && *text <= '9') || *text == '-' || *text == '.') {
        const char *last = text + strlen(text);
        double value = 0.0;
        std::from_chars_result r = std::from_chars(text, last, value, std::chars_format::general);
        if (r.ec == std::errc() && r.ptr == last) {
            if (!isfinite(value)) return 0;
            *out = value;
            return 1;
        }
    }
    char *end = nullptr;
    double value = parse_c_locale_double(text, &end);
    if (end == text || *end != '\0' || !isfinite(value)) return 0;
    *out = value;
    return 1;
}

// parse_int for an argument (Arguments), whose padding lets a plain id be
// read in one step.
int parse_argument_int(const char *text, int *out) {
    uint64_t value = 0;
    const int run = read_digit_run(text, &value);
    if (run > 0 && run < 8 && text[run] == '\0') {
        *out = (int)value;
        return 1;
    }
    return parse_int(text, out);
}

// An unescaped copy of a quoted argument; 0 when it is not quoted.
int parse_quoted(const char *text, char **out) {
    *out = nullptr;
    size_t n = text ? strlen(text) : 0;
    if (n < 2 || text[0] != '"' || text[n - 1] != '"') return 0;
    char *inner = static_cast<char *>(allocate_block(n - 1));
    if (!inner) return 0;
    memcpy(inner, text + 1, n - 2);
    inner[n - 2] = '\0';
    int ok = unescape_figure_string(inner, out);
    release_block(inner);
    return ok && *out;
}

// ---------------------------------------------------------------------------
// Create statements.

struct CreateArguments {
    int kind;
    int build_code;
    FigureObject *parents[5];
    FigureObject **all_parents;   // the parents of kinds that take any number (borrowed)
    int parent_count;
    double values[4];
    int value_count;
};

FigureObject *build_point_by_code(ObjectList *list, int code, FigureObject *const *p, int n) {
    switch (code) {
    case BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS: return n == 2 ? create_midpoint(list, p[0], p[1]) : nullptr;
    case BUILD_POINT_BUILT_MIDDLE_OF_SEGMENT: return n == 1 ? create_segment_midpoint(list, p[0]) : nullptr;
    case BUILD_POINT_BUILT_BY_TWO_NUMBERS: return n == 2 ? create_point_from_numbers(list, p[0], p[1]) : nullptr;
    case BUILD_POINT_BUILT_MEASUREMENT_TRANSFER:
        return n == 2 ? create_measurement_transfer_point(list, p[0], p[1]) : nullptr;
    default: return create_transformed_point(list, code, p, n);
    }
}

FigureObject *build_number_by_code(ObjectList *list, int code, FigureObject *const *p, int n) {
    switch (code) {
    case BUILD_NUMBER_BUILT_COORDINATE_X: return create_x_coordinate_number(list, p[0]);
    case BUILD_NUMBER_BUILT_COORDINATE_Y: return create_y_coordinate_number(list, p[0]);
    case BUILD_NUMBER_BUILT_DISTANCE: return create_distance_number(list, p[0], p[1]);
    case BUILD_NUMBER_BUILT_LENGTH: return create_length_number(list, p[0]);
    case BUILD_NUMBER_BUILT_AREA: return create_area_number(list, p[0]);
    case BUILD_NUMBER_BUILT_VOLUME: return create_volume_number(list, p[0]);
    case BUILD_NUMBER_BUILT_SLOPE: return create_slope_number(list, p[0]);
    case BUILD_NUMBER_BUILT_ANGLE_BY_THREE_POINTS: return create_three_point_angle_number(list, p[0], p[1], p[2]);
    case BUILD_NUMBER_BUILT_ANGLE_BY_ARCCIRCLE: return create_arc_angle_number(list, p[0]);
    case BUILD_NUMBER_BUILT_ANGLE_BY_ANGLEMARK: return create_angle_mark_number(list, p[0]);
    case BUILD_NUMBER_BUILT_ANGLE_BY_CIRCLESECTOR: return create_circle_sector_angle_number(list, p[0]);
    case BUILD_NUMBER_BUILT_INSIDE_COUNTER:
        return n >= 2 ? create_inside_counter_number(list, p[0], p + 1, n - 1) : nullptr;
    case BUILD_NUMBER_BUILT_EXPRESSION_RESULT:
        return n >= 1 ? create_expression_result_number(list, p[0], n > 1 ? p + 1 : nullptr, n - 1) : nullptr;
    case BUILD_NUMBER_BUILT_CALCULATOR_RESULT:
        return create_calculator_result_number(list, n > 0 ? p : nullptr, n, nullptr);
    case BUILD_NUMBER_BUILT_CONDITION_RESULT: return create_condition_number(list, p[0], p[1], nullptr);
    case BUILD_NUMBER_BUILT_BOOLEAN_NOT: return create_boolean_not_number(list, p[0]);
    case BUILD_NUMBER_BUILT_CARDINAL: return create_cardinal_number(list, p[0]);
    case BUILD_NUMBER_BUILT_CONTAINER_PROPERTY: return create_container_property_number(list, p[0], p[1]);
    case BUILD_NUMBER_BUILT_MCQ_RESULT: return create_mcq_result_number(list, p[0]);
    case BUILD_NUMBER_BUILT_SLIDER_VALUE: return create_slider_value_number(list, p[0]);
    case BUILD_NUMBER_BUILT_COPY_OF_NUMBER: return create_number_copy(list, p[0]);
    default: return nullptr;
    }
}

// The builder of each built kind, by kind.
struct BuiltKindRow {
    int kind;
    BuiltObjectWorker worker;
};

const BuiltKindRow kBuiltKinds[] = {
    {KIND_POINT_BUILT, build_point_by_code},
    {KIND_LINE_BUILT, create_built_line},
    {KIND_LINE_VECTOR_BUILT, create_built_vector},
    {KIND_CIRCLE_BUILT, create_built_circle},
    {KIND_CIRCLE_ARC_BUILT, create_transformed_arc},
    {KIND_POLYGON_BUILT, create_built_polygon},
    {KIND_LOCUS_BUILT, create_built_locus},
    {KIND_CONIC_BUILT, create_built_conic},
    {KIND_TRACE_BUILT, create_built_trace},
    {KIND_ANGLEMARK_BUILT, create_built_angle_mark},
    {KIND_CIRCLESECTOR_BUILT, create_built_circle_sector},
    {KIND_NUMBER_BUILT, build_number_by_code},
    {KIND_MEDIA_BUILT, create_built_media},
};

// A point that stands nowhere now (its crossing has gone, its parameter
// lies off its arc) keeps where it was written, as it was when written; an
// evaluation that places it overwrites this.
void keep_written_position(FigureObject *object, double x, double y) {
    Point2D *coords = object->evaluated ? nullptr : get_point_coords(object);
    if (coords) *coords = Point2D{x, y};
}

FigureObject *build_built(ObjectList *list, const CreateArguments *a) {
    for (const BuiltKindRow &row : kBuiltKinds)
        if (row.kind == a->kind) return row.worker(list, a->build_code, a->all_parents, a->parent_count);
    return nullptr;
}

// The kinds' statement builders (kind_table.cpp).
static FigureObject *build_statement(ObjectList *list, int kind, FigureObject *const *parents, int parent_count,
                                     int index) {
    const KindRow *row = get_kind_row(kind);
    return row ? row->habits.build_statement(list, parents, parent_count, index) : nullptr;
}

FigureObject *build_with_parents(ObjectList *list, const CreateArguments *a) {
    return build_statement(list, a->kind, a->parents, a->parent_count, 0);
}

FigureObject *build_indexed(ObjectList *list, int kind, FigureObject *parent, int index) {
    return build_statement(list, kind, &parent, 1, index);
}

// A token joins the container: one container per object, none twice.
int add_container_token(FigureObject *container, FigureObject *token) {
    ContainerData *data = get_container_data(container);
    if (!data || !token || token->owner_container) return 0;
    return add_container_member(container, token);
}

// `count` finite numbers from argument `first` on.
int read_values_at(const Arguments *args, int first, int count, double *out) {
    if (first + count > args->count) return 0;
    for (int i = 0; i < count; ++i)
        if (!parse_number(args->items[first + i], &out[i])) return 0;
    return 1;
}

int replace_owned_text(char **holder, const char *text) {
    char *copy = duplicate_text(text);
    if (text && !copy) return 0;
    release_block(*holder);
    *holder = copy;
    return 1;
}

// Texts, text zones, glued texts, buttons and free images: box and text.
FigureObject *build_box_object(ObjectList *list, const CreateArguments *a, const char *text, const double *box,
                               int flag) {
    int before = list->count;
    FigureObject *object = build_statement(list, a->kind, a->all_parents, a->parent_count, 0);
    if (!object || list->count == before) return object;
    Point2D at = {box[0], box[1]};
    int ok = 1;
    if (ButtonData *button = get_button_data(object)) {
        button->position = at;
        button->width = box[2];
        button->height = box[3];
        // A text button is evaluated from its label's box.
        if (a->kind == KIND_BUTTON_TEXT) {
            button->label.position = at;
            button->label.width = box[2];
            button->label.height = box[3];
        }
        ok = replace_owned_text(a->kind == KIND_BUTTON_TEXT ? &button->label.markup : &button->icon_name, text);
    } else if (a->kind == KIND_MEDIA_FREE) {
        FreeMediaData *media = static_cast<FreeMediaData *>(get_object_payload(object));
        media->centre = at;
        media->media.width = box[2];
        media->media.height = box[3];
        ok = replace_owned_text(&media->media.file_name, text);
    } else if (TextData *data = get_text_data(object)) {
        data->position = at;
        data->width = box[2];
        data->height = box[3];
        ok = replace_owned_text(&data->markup, text);
        // A zone serves as a number only once its text has been evaluated,
        // which nothing has done yet: the objects written after it, built on
        // it, would be refused and the whole figure with them.
        if (ok && a->kind == KIND_TEXT_FREE_TEXT_ZONE) hold_read_text_zone_as_number(object);
        GluedTextData *glued = get_glued_text_data(object);
        if (glued) {
            glued->detached = flag;
            // The text holds the position alone: an attached text finds
            // again the offset from its glue point that put it there.
            restore_glued_text_placement(object);
        }
    }
    if (!ok) {
        discard_builder_object(list, object);
        return nullptr;
    }
    return object;
}

// A point on an object, with its parameter and where it stood: x, y, parameter.
FigureObject *build_point_on(ObjectList *list, FigureObject *parent, const double *values) {
    const int before = list->count;
    FigureObject *object = create_point_on_object(list, parent);
    if (object && list->count != before) {
        store_point_on_parameter(object, values[2]);
        keep_written_position(object, values[0], values[1]);
    }
    return object;
}

// Reads the parents of the statement into a; the number is fixed by the
// shape or, where it varies, follows from the arguments present.
int read_parents(ReadContext *c, const Arguments *args, int first, int count, CreateArguments *a,
                 FigureObject ***scratch) {
    if (count < 0 || first + count > args->count) return 0;
    FigureObject **parents = a->parents;
    if (count > 5) {
        *scratch = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)count));
        if (!*scratch) return 0;
        parents = *scratch;
    }
    for (int i = 0; i < count; ++i) {
        int id = 0;
        if (!parse_argument_int(args->items[first + i], &id)) return 0;
        parents[i] = find_by_file_id(c, id);
        if (!parents[i]) return 0;
    }
    a->all_parents = parents;
    a->parent_count = count;
    return 1;
}

int read_values(const Arguments *args, int first, int count, CreateArguments *a) {
    if (count > 4 || first + count != args->count) return 0;
    for (int i = 0; i < count; ++i)
        if (!parse_number(args->items[first + i], &a->values[i])) return 0;
    a->value_count = count;
    return 1;
}

// The object the statement stands for, built through its kind's builder;
// values are set only on an object the builder created.
FigureObject *build_object(ReadContext *c, const Arguments *args, CreateArguments *a, int shape, int fixed) {
    ObjectList *list = c->list;
    int before = list->count;
    FigureObject *object = nullptr;
    int n = args->count - 1;  // arguments after the id
    FigureObject **scratch = nullptr;
    double *v = a->values;
    switch (shape) {
    case SHAPE_FREE_POSITION:
        if (!read_values(args, 1, 2, a)) break;
        if (a->kind == KIND_POINT_FREE) {
            object = create_free_point(list, v[0], v[1]);
        } else if (a->kind == KIND_CALCULATOR) {
            // The list's single calculator takes the position.
            object = get_or_create_calculator(list);
            CalculatorData *calculator = object ? get_calculator_data(object) : nullptr;
            if (calculator) calculator->position = Point2D{v[0], v[1]};
        }
        break;
    case SHAPE_BOX_TEXT:
    case SHAPE_GLUED_TEXT: {
        // The glued text's parents: the arguments before its six values.
        int parents = shape == SHAPE_GLUED_TEXT ? n - 6 : 0;
        if (n != parents + 5 + (shape == SHAPE_GLUED_TEXT) || (shape == SHAPE_GLUED_TEXT && parents < 1)) break;
        if (parents > 0 && !read_parents(c, args, 1, parents, a, &scratch)) break;
        int first = 1 + parents, flag = 0;
        char *text = nullptr;
        int ok = 1;
        for (int i = 0; i < 4 && ok; ++i) ok = parse_number(args->items[first + i], &v[i]);
        if (ok && shape == SHAPE_GLUED_TEXT) ok = parse_argument_int(args->items[first + 4], &flag) && (flag == 0 || flag == 1);
        if (!ok || !parse_quoted(args->items[n], &text)) {
            release_block(text);
            break;
        }
        object = build_box_object(list, a, text, v, flag);
        release_block(text);
        break;
    }
    case SHAPE_ATTACHED_MEDIA: {
        char *key = nullptr;
        if (n != 4 || !read_parents(c, args, 1, 1, a, &scratch) || !read_values_at(args, 2, 2, v) ||
            !parse_quoted(args->items[4], &key)) {
            release_block(key);
            break;
        }
        object = create_attached_media(list, a->parents[0]);
        MediaData *media = object && list->count != before ? get_media_object_data(object) : nullptr;
        if (media) {
            media->width = v[0];
            media->height = v[1];
            release_block(media->file_name);
            media->file_name = key;
            key = nullptr;
        }
        release_block(key);
        break;
    }
    case SHAPE_ACTION: {
        char *script = nullptr;
        if (n != 2 || !read_parents(c, args, 1, 1, a, &scratch) || !parse_quoted(args->items[2], &script)) {
            release_block(script);
            break;
        }
        // The number's single action takes the script; a script that cannot
        // be stored fails the statement only for an action it created. A
        // malformed script is stored all the same and fires nothing, as the
        // action holds it when one is typed: what was written reads back.
        object = get_or_create_number_action(list, a->parents[0]);
        if (object) {
            store_action_object_script(object, script);
            const ActionTable *table = get_action_data(object);
            const int stored = table && table->text && strcmp(table->text, script) == 0;
            if (!stored && list->count != before) {
                discard_builder_object(list, object);
                object = nullptr;
            }
        }
        release_block(script);
        break;
    }
    case SHAPE_SLIDER: {
        char *unit = nullptr;
        if ((n != 7 && n != 8) || !read_values_at(args, 1, 4, v) || (n == 8 && !parse_quoted(args->items[8], &unit))) {
            release_block(unit);
            break;
        }
        // A slider without length or thickness could be neither drawn nor
        // dragged, and a negative one would be drawn turned inside out.
        double range[3];
        if (!(v[2] > 0) || !(v[3] > 0) || !read_values_at(args, 5, 3, range) || !(range[0] < range[1])) {
            release_block(unit);
            break;
        }
        object = create_slider(list);
        SliderData *slider = object ? get_slider_data(object) : nullptr;
        if (slider) {
            slider->position = Point2D{v[0], v[1]};
            slider->width = v[2];
            slider->height = v[3];
            NumberValue value;
            zero_block(sizeof value, &value);
            parse_unit_suffix(&value, unit ? unit : "");
            value.state = NUMBER_DEFINED;
            value.value = range[2];
            // The written value is placed once its tick attributes are read
            // (finish_read); until then it is only kept within the range.
            slider->constraint = 0;
            int stored = store_slider_range(object, range[0], range[1]) && store_slider_number_value(object, &value);
            slider->constraint = 1;
            if (!stored) {
                discard_builder_object(list, object);
                object = nullptr;
            }
        }
        release_block(unit);
        break;
    }
    case SHAPE_MCQ: {
        char *definition = nullptr;
        if (n != 3 || !read_values_at(args, 1, 2, v) || !parse_quoted(args->items[3], &definition)) {
            release_block(definition);
            break;
        }
        // A definition that does not read fails the statement.
        object = create_mcq(list);
        McqData *question = object ? get_mcq_data(object) : nullptr;
        if (question) {
            question->position = Point2D{v[0], v[1]};
            if (!parse_mcq_config(question, definition ? definition : "")) {
                discard_builder_object(list, object);
                object = nullptr;
            }
        }
        release_block(definition);
        break;
    }
    case SHAPE_POINT_ON:
        if (read_parents(c, args, 1, 1, a, &scratch) && read_values(args, 2, 3, a))
            object = build_point_on(list, a->parents[0], v);
        break;
    case SHAPE_POINT_IN:
        if (read_parents(c, args, 1, 1, a, &scratch) && read_values(args, 2, 4, a)) {
            object = create_point_in_region(list, a->parents[0]);
            if (object && list->count != before && object->kind == KIND_POINT_IN) {
                PointInData *data = static_cast<PointInData *>(get_object_payload(object));
                data->first = v[2];
                data->second = v[3];
                keep_written_position(object, v[0], v[1]);
            }
        }
        break;
    case SHAPE_INTERSECTION:
        if (read_parents(c, args, 1, 2, a, &scratch) && n == 5) {
            int index = 0;
            if (!parse_number(args->items[3], &v[0]) || !parse_number(args->items[4], &v[1]) ||
                !parse_argument_int(args->items[5], &index))
                break;
            // The written index first; the position (where the point stood
            // when written) only when the index is none or out of range.
            object = create_intersection_point_at_index(list, a->parents[0], a->parents[1], index);
            if (!object) {
                Point2D at = {v[0], v[1]};
                object = create_intersection_point(list, a->parents[0], a->parents[1], &at);
            }
            if (object && list->count != before) keep_written_position(object, v[0], v[1]);
        }
        break;
    case SHAPE_INDEXED:
        if (read_parents(c, args, 1, 1, a, &scratch) && n == 2) {
            int index = 0;
            if (parse_argument_int(args->items[2], &index)) object = build_indexed(list, a->kind, a->parents[0], index);
        }
        break;
    case SHAPE_DIRECTION:
        if (read_parents(c, args, 1, 1, a, &scratch) && read_values(args, 2, 2, a)) {
            object = a->kind == KIND_LINE_BY_POINT_AND_DIRECTION
                         ? create_line_by_point_and_direction(list, a->parents[0])
                         : create_ray_by_point_and_direction(list, a->parents[0]);
            Point2D direction = {v[0], v[1]};
            if (object && list->count != before) store_line_direction(&direction, object);
        }
        break;
    case SHAPE_RADIUS:
        if (read_parents(c, args, 1, 1, a, &scratch) && read_values(args, 2, 1, a) && v[0] >= 0.0) {
            object = create_circle_by_center_and_radius(list, a->parents[0]);
            if (object && list->count != before) store_circle_radius(object, v[0]);
        }
        break;
    case SHAPE_PARENTS:
        if (n == fixed && read_parents(c, args, 1, fixed, a, &scratch)) object = build_with_parents(list, a);
        break;
    case SHAPE_ALL_PARENTS:
        if (n >= 3 && read_parents(c, args, 1, n, a, &scratch)) object = create_polygon(list, a->all_parents, n);
        break;
    case SHAPE_REGULAR_POLYGON:
        if (n == 4 && read_parents(c, args, 1, 2, a, &scratch)) {
            int count = 0, step = 0;
            if (parse_argument_int(args->items[3], &count) && parse_argument_int(args->items[4], &step) && count >= 3 &&
                count <= REGULAR_POLYGON_MAX_VERTICES && step >= 1 && step < count)
                object = create_regular_polygon(list, a->parents[0], a->parents[1], count, step);
        }
        break;
    case SHAPE_BUILT: {
        int wanted = get_build_code_parent_count(a->build_code);
        if (wanted < 0) wanted = n;
        if (wanted >= 0 && n == wanted && read_parents(c, args, 1, wanted, a, &scratch)) object = build_built(list, a);
        break;
    }
    case SHAPE_FREE_NUMBER: {
        char *unit = nullptr;
        if ((n != 1 && n != 2) || !parse_number(args->items[1], &v[0]) ||
            (n == 2 && !parse_quoted(args->items[2], &unit)))
            break;
        object = create_free_number(list, v[0]);
        if (object && list->count != before && unit) {
            NumberValue value;
            zero_block(sizeof value, &value);
            parse_unit_suffix(&value, unit);
            value.value = v[0];
            store_free_number_value(object, &value);
        }
        release_block(unit);
        break;
    }
    case SHAPE_SYMBOLIC_NUMBER: {
        char *name = nullptr;
        if (n == 1 && parse_quoted(args->items[1], &name)) object = create_symbolic_number(list, name);
        release_block(name);
        break;
    }
    case SHAPE_QUOTED_TEXT: {
        char *text = nullptr;
        if (n != 1 || !parse_quoted(args->items[1], &text)) break;
        if (a->kind == KIND_EXPRESSION) {
            object = create_expression(list, text);
        } else if (a->kind == KIND_NET_FREE) {
            object = create_net(list);
            NetGraph **graph = object ? get_net_data(object) : nullptr;
            // A net without faces could not be written again: the text must hold some.
            if (object && (!graph || !read_net_text(graph, text) || !*graph || (*graph)->face_count < 1)) {
                discard_builder_object(list, object);
                object = nullptr;
            }
        }
        release_block(text);
        break;
    }
    case SHAPE_POLYHEDRON: {
        static const char *const words[5] = {"regular_tetrahedron", "cube", "regular_octahedron",
                                             "regular_dodecahedron", "regular_icosahedron"};
        if (n != 3 || !read_parents(c, args, 1, 2, a, &scratch)) break;
        for (int type = 3; type <= 7; ++type)
            if (strcmp(args->items[3], words[type - 3]) == 0)
                object = create_regular_polyhedron(list, a->parents[0], a->parents[1], type);
        break;
    }
    case SHAPE_FREE_MODEL:
    case SHAPE_ATTACHED_MODEL: {
        int free_model = shape == SHAPE_FREE_MODEL;
        int first = free_model ? 1 : 2;  // the first value after the id (and carrier)
        double values[5] = {0, 0, 0, 0, 0};
        int count = free_model ? 5 : 3;
        char *key = nullptr;
        if (n != count + (free_model ? 1 : 2)) break;
        if (!free_model && !read_parents(c, args, 1, 1, a, &scratch)) break;
        int ok = 1;
        for (int i = 0; i < count && ok; ++i) ok = parse_number(args->items[first + i], &values[i]);
        if (!ok || !parse_quoted(args->items[first + count], &key)) {
            release_block(key);
            break;
        }
        object = free_model ? create_free_model3(list) : create_attached_model3(list, a->parents[0]);
        if (object && list->count != before) {
            const double *size = free_model ? values + 2 : values;
            Point2D at = {values[0], values[1]};
            if ((free_model && !store_free_model3_position(object, &at)) ||
                !store_model3_size(object, size[0], size[1]) || !store_model3_parameter(object, size[2]) ||
                !store_model3_file_name(object, key)) {
                discard_builder_object(list, object);
                object = nullptr;
            }
        }
        release_block(key);
        break;
    }
    case SHAPE_COUNTED:
        // Macro instances: the macro and its inputs, then the output index.
        if (a->kind != KIND_TRACE) {
            int output = 0;
            if (n >= 3 && read_parents(c, args, 1, n - 1, a, &scratch) && parse_argument_int(args->items[n], &output) &&
                output >= 0)
                object = create_macro_instance(list, n - 1, a->all_parents, output);
            break;
        }
        // Traces: the traced object and its optional control number, then the length.
        if ((n == 2 || n == 3) && read_parents(c, args, 1, n - 1, a, &scratch)) {
            int length = 0;
            if (!parse_argument_int(args->items[n], &length) || length < 0 || length > FIGURE_TEXT_MAX_TRACE_LENGTH) break;
            object = create_trace(list, a->parents[0], n == 3 ? a->parents[1] : nullptr);
            if (object && list->count != before && !change_trace_length(object, length)) {
                discard_builder_object(list, object);
                object = nullptr;
            }
        }
        break;
    case SHAPE_CONTAINER: {
        if (n < 4 || !read_values_at(args, 1, 4, v)) break;
        FigureObject **members = nullptr;
        if (!read_parents(c, args, 5, n - 4, a, &members)) {
            release_block(members);
            break;
        }
        FigureObject **tokens = n - 4 > 5 ? members : a->parents;
        object = create_container(list);
        ContainerData *container = object ? get_container_data(object) : nullptr;
        if (container) {
            container->position = Point2D{v[0], v[1]};
            container->width = v[2];
            container->height = v[3];
            for (int i = 0; object && i < n - 4; ++i)
                if (!add_container_token(object, tokens[i])) {
                    discard_builder_object(list, object);
                    object = nullptr;
                }
        }
        if (object && !collect_object(&c->containers, object)) {
            discard_builder_object(list, object);
            object = nullptr;
        }
        release_block(members);
        return object;
    }
    case SHAPE_MEMBERS: {
        if (a->kind != KIND_GROUP) break;
        FigureObject **members = nullptr;
        if (!read_parents(c, args, 1, n, a, &members)) {
            release_block(members);
            break;
        }
        FigureObject **list_of = n > 5 ? members : a->parents;
        object = create_group(list);
        // One group per object, as one container per token: a member that
        // an earlier group holds would be taken from it and leave it short.
        for (int i = 0; object && i < n; ++i) {
            FigureObject *holder = get_owner_group(list_of[i]);
            if ((holder && holder != object) || add_object_to_group(object, list_of[i]) != 1) {
                discard_builder_object(list, object);
                object = nullptr;
            }
        }
        release_block(members);
        return object;
    }
    default: break;
    }
    release_block(scratch);
    return object;
}

int starts_with(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

int is_figure_start_tag(const char *tag) { return starts_with(tag, "<de_figure") || starts_with(tag, "<cg_figure"); }

// Exactly the tag, blanks allowed before its ">": a longer name would be
// read as an end here and written back as something else.
int is_figure_end_tag(const char *tag) {
    static const char *const names[] = {"</de_figure", "</cg_figure", "<\\de_figure", "<\\cg_figure"};
    for (const char *name : names) {
        if (!starts_with(tag, name)) continue;
        const char *p = tag + strlen(name);
        while (*p == ' ') ++p;
        return *p == '>';
    }
    return 0;
}

// The ">" that ends the end tag of the figure text starting at `start`,
// found outside quotes as the reader would; none when it has no end tag. A
// definition cut there has balanced quotes, so that writing it back into a
// statement keeps the statement whole.
const char *definition_end(const char *start) {
    int quoted = 0, level = 0;
    for (const char *p = start; *p; ++p) {
        if (quoted && *p == '\\' && p[1]) {
            ++p;
            continue;
        }
        if (*p == '"') quoted = !quoted;
        if (quoted || *p != '<') continue;
        // Definitions nest: a macro's text may hold macros of its own.
        if (is_figure_start_tag(p)) ++level;
        if (is_figure_end_tag(p) && --level == 0) return strchr(p, '>');
    }
    return nullptr;
}

// create_macro(id, initial count, ids, final count, ids, definition): the
// definition, a figure text, runs from its start tag to the statement's last
// ">"; it is cut out of the raw statement, not split at its commas.
FigureObject *build_macro(ReadContext *c, const char *statement, int *out_id) {
    const char *open = strchr(statement, '(');
    const char *start = strstr(statement, "<de_figure");
    if (!start) start = strstr(statement, "<cg_figure");
    const char *end = start ? definition_end(start) : nullptr;
    if (!open || !start || !end || start < open) return nullptr;
    // Nothing but blanks may follow the definition's end tag.
    for (const char *p = end + 1; *p; ++p)
        if (*p != ' ' && !(p[0] == ')' && p[1] == '\0')) return nullptr;
    size_t prefix_length = (size_t)(start - open - 1);
    char *prefix = static_cast<char *>(allocate_block(prefix_length + 1));
    char *definition = static_cast<char *>(allocate_block((size_t)(end - start) + 2));
    int *ids = nullptr;
    FigureObject *macro = nullptr;
    if (prefix && definition) {
        memcpy(prefix, open + 1, prefix_length);
        prefix[prefix_length] = '\0';
        memcpy(definition, start, (size_t)(end - start) + 1);
        definition[end - start + 1] = '\0';
        int commas = count_arguments(prefix);
        ids = static_cast<int *>(allocate_block(sizeof(int) * (size_t)(commas + 1)));
        int n = 0;
        char *cursor = prefix;
        // The numbers before the definition, each followed by a comma.
        while (ids && n <= commas) {
            char *comma = strchr(cursor, ',');
            if (!comma) break;
            *comma = '\0';
            if (!parse_int(trim(cursor), &ids[n])) break;
            ++n;
            cursor = comma + 1;
        }
        // id, initial count, initials, final count, finals. The counts are
        // compared with what is left of the ids, never added to: a count
        // near the largest int would wrap past the end of the ids.
        if (ids && n >= 5 && *trim(cursor) == '\0') {
            int initial_count = ids[1];
            if (initial_count >= 1 && initial_count < n - 2) {
                int final_count = ids[2 + initial_count];
                if (final_count >= 1 && final_count == n - 3 - initial_count) {
                    *out_id = ids[0];
                    macro = create_macro_from_definition(c->list, definition, initial_count, ids + 2, final_count,
                                                         ids + 3 + initial_count);
                    // Initials and finals that name nothing of the definition
                    // make a macro that no text could give again.
                    if (macro && !get_macro_data(macro)->final_objects) macro = nullptr;
                }
            }
        }
    }
    release_block(prefix);
    release_block(definition);
    release_block(ids);
    return macro;
}

int parse_macro_statement(ReadContext *c, const char *statement) {
    int id = 0;
    FigureObject *macro = build_macro(c, statement, &id);
    if (!macro || id <= 0 || find_by_file_id(c, id) || id > c->ids.created + FIGURE_TEXT_FILE_ID_SLACK) return -1;
    ++c->ids.created;
    return bind_file_id(c, id, macro) && collect_object(&c->macros, macro) ? 1 : -1;
}

// 1 when a create statement may take the file id: a file id names one create statement.
inline int is_new_file_id(const ReadContext *c, int id) {
    return id > 0 && !find_by_file_id(c, id) && id <= c->ids.created + FIGURE_TEXT_FILE_ID_SLACK;
}

// The list's mark (set_object_list_mark), raised while a builder runs;
// reached directly, as every create statement passes here. Answers the mark
// to put back.
inline int raise_builder_mark(ObjectList *list) {
    const int mark = list->tool_step_flag ? 1 : 0;
    list->tool_step_flag = 1;
    return mark;
}

// What a create statement answers for the object its builder gave.
int bind_created_object(ReadContext *c, int id, FigureObject *object) {
    if (!object) return -1;
    ++c->ids.created;
    return bind_file_id(c, id, object) ? 1 : -1;
}

int parse_create_statement(ReadContext *c, const Arguments *args, int kind, int build_code) {
    if (!is_object_kind(kind)) return 0;
    FigureStatementForm form = get_figure_statement_form(kind);
    int id = 0;
    if (args->count < 1 || !parse_argument_int(args->items[0], &id) || !is_new_file_id(c, id)) return -1;
    CreateArguments a = {};
    a.kind = kind;
    a.build_code = build_code;
    const int mark = raise_builder_mark(c->list);
    FigureObject *object = build_object(c, args, &a, form.shape, form.parent_count);
    c->list->tool_step_flag = mark;
    return bind_created_object(c, id, object);
}

// A file id of one to nine digits filling [from, to); 0 for anything else.
inline int read_plain_id(const char *from, const char *to, int *out) {
    const long digits = to - from;
    if (digits < 1 || digits > 9) return 0;
    int value = 0;
    for (const char *p = from; p < to; ++p) {
        const unsigned digit = (unsigned)(*p - '0');
        if (digit >= 10u) return 0;
        value = value * 10 + (int)digit;
    }
    *out = value;
    return 1;
}

// A create statement of a free point, of fixed parents, of parents a build
// code takes (midpoints, perpendiculars ...) or of a point on an object (most
// of a large figure's), read where it lies when each argument is a plain id
// or decimal without blanks: it gives what parse_create_statement gives for
// it. The arguments are [open + 1, cuts[0]), ..., [cuts[cut_count - 1] + 1,
// close). 0 when the statement is of another form, or any argument is not
// plain, or the general reading would refuse it: nothing is done then, and
// the general reading takes it.
int read_plain_create(ReadContext *c, int kind, int build_code, const char *open, const char *const *cuts,
                      int cut_count, const char *close) {
    if (!is_object_kind(kind)) return 0;
    const FigureStatementForm form = get_figure_statement_form(kind);
    int parent_count = 0, value_count = 0;
    if (form.shape == SHAPE_FREE_POSITION && kind == KIND_POINT_FREE) {
        value_count = 2;
    } else if (form.shape == SHAPE_PARENTS && form.parent_count <= 5) {
        parent_count = form.parent_count;
    } else if (form.shape == SHAPE_BUILT) {
        // As build_object: a code of no fixed count takes every argument.
        const int wanted = get_build_code_parent_count(build_code);
        parent_count = wanted < 0 ? cut_count : wanted;
        if (parent_count > 5) return 0;
    } else if (form.shape == SHAPE_POINT_ON) {
        parent_count = 1;
        value_count = 3;
    } else {
        return 0;
    }
    if (cut_count != parent_count + value_count) return 0;
    int id = 0;
    if (!read_plain_id(open + 1, cut_count > 0 ? cuts[0] : close, &id) || !is_new_file_id(c, id)) return 0;
    FigureObject *parents[5];
    double values[3];
    for (int i = 1; i <= cut_count; ++i) {
        const char *from = cuts[i - 1] + 1, *to = i < cut_count ? cuts[i] : close;
        if (i <= parent_count) {
            int parent_id = 0;
            if (!read_plain_id(from, to, &parent_id)) return 0;
            parents[i - 1] = find_by_file_id(c, parent_id);
            if (!parents[i - 1]) return 0;
        } else if (from == to || !parse_short_decimal(from, to, &values[i - 1 - parent_count])) {
            return 0;
        }
    }
    ObjectList *list = c->list;
    const int mark = raise_builder_mark(list);
    FigureObject *object = nullptr;
    if (form.shape == SHAPE_FREE_POSITION) {
        object = create_free_point(list, values[0], values[1]);
    } else if (form.shape == SHAPE_PARENTS) {
        object = build_statement(list, kind, parents, parent_count, 0);
    } else if (form.shape == SHAPE_BUILT) {
        CreateArguments a = {};
        a.kind = kind;
        a.build_code = build_code;
        a.all_parents = parents;
        a.parent_count = parent_count;
        object = build_built(list, &a);
    } else {
        object = build_point_on(list, parents[0], values);
    }
    list->tool_step_flag = mark;
    return bind_created_object(c, id, object);
}

// ---------------------------------------------------------------------------
// set_attributes: one scan, left to right, outside quotes.

struct AttributeValue {
    const char *start;   // raw value (escapes kept); none when absent
    int length;
    int from_short;
};

// The attribute keys by id, long [0] and short [1], with their lengths: the
// scan compares every key of every set_attributes statement with them.
// The keys are also listed by length, in the order the scan tries them (by
// id, the short key first), so that a key is compared only with those of its
// length.
const int ATTRIBUTE_KEY_MAX_LENGTH = 40;

struct AttributeKeyRef {
    unsigned char id;
    unsigned char use_short;
};

struct AttributeKeyNames {
    const char *name[FIGURE_ATTRIBUTE_KEY_COUNT][2];
    size_t length[FIGURE_ATTRIBUTE_KEY_COUNT][2];
    int count_of_length[ATTRIBUTE_KEY_MAX_LENGTH + 1];
    AttributeKeyRef of_length[ATTRIBUTE_KEY_MAX_LENGTH + 1][2 * FIGURE_ATTRIBUTE_KEY_COUNT];
};

AttributeKeyNames list_attribute_key_names() {
    AttributeKeyNames names;
    zero_block(sizeof names, &names);
    for (int id = 0; id < FIGURE_ATTRIBUTE_KEY_COUNT; ++id)
        for (int use_short = 0; use_short < 2; ++use_short) {
            names.name[id][use_short] = get_attribute_key(id, use_short);
            names.length[id][use_short] = names.name[id][use_short] ? strlen(names.name[id][use_short]) : 0;
        }
    for (int id = 0; id < FIGURE_ATTRIBUTE_KEY_COUNT; ++id)
        for (int use_short = 1; use_short >= 0; --use_short) {
            size_t length = names.length[id][use_short];
            if (!names.name[id][use_short] || length > ATTRIBUTE_KEY_MAX_LENGTH) continue;
            names.of_length[length][names.count_of_length[length]++] = {(unsigned char)id, (unsigned char)use_short};
        }
    return names;
}

const AttributeKeyNames &attribute_key_names() {
    static const AttributeKeyNames names = list_attribute_key_names();
    return names;
}

static_assert(FIGURE_ATTRIBUTE_KEY_COUNT <= 32, "a bit for each key");

// Finds each key=value pair of the text; a key counts when followed by "="
// or a blank. Short keys win over long ones; the first occurrence wins.
// *present gets a bit (1 << id) for each key found.
int scan_attributes(const char *text, AttributeValue values[FIGURE_ATTRIBUTE_KEY_COUNT], uint32_t *present) {
    zero_block(sizeof(AttributeValue) * FIGURE_ATTRIBUTE_KEY_COUNT, values);
    *present = 0;
    const char *p = text;
    while (*p) {
        while (*p == ',' || *p == ' ') ++p;
        if (!*p) break;
        const char *key = p;
        while (*p && *p != '=' && *p != ' ' && *p != ',' && *p != '"' && *p != '<') ++p;
        size_t key_length = (size_t)(p - key);
        while (*p == ' ') ++p;
        if (*p != '=' || key_length == 0) return 0;
        ++p;
        while (*p == ' ') ++p;
        const char *value = nullptr;
        int length = 0;
        if (*p == '"') {
            value = ++p;
            while (*p && *p != '"') {
                if (*p == '\\' && p[1]) ++p;
                ++p;
            }
            if (*p != '"') return 0;
            length = (int)(p - value);
            ++p;
        } else if (*p == '<') {
            value = ++p;
            while (*p && *p != '>') ++p;
            if (*p != '>') return 0;
            length = (int)(p - value);
            ++p;
        } else {
            return 0;
        }
        const AttributeKeyNames &names = attribute_key_names();
        if (key_length > (size_t)ATTRIBUTE_KEY_MAX_LENGTH) continue;
        for (int n = 0; n < names.count_of_length[key_length]; ++n) {
            int id = names.of_length[key_length][n].id, use_short = names.of_length[key_length][n].use_short;
            if (memcmp(names.name[id][use_short], key, key_length) != 0) continue;
            AttributeValue &slot = values[id];
            if (!slot.start || (use_short && !slot.from_short)) slot = {value, length, use_short};
            *present |= 1u << id;
        }
    }
    return 1;
}

// A NUL-terminated copy of a raw value, unescaped or not.
char *copy_value(const AttributeValue &value, int unescape) {
    char *raw = static_cast<char *>(allocate_block((size_t)value.length + 1));
    if (!raw) return nullptr;
    memcpy(raw, value.start, (size_t)value.length);
    raw[value.length] = '\0';
    if (!unescape) return raw;
    char *text = nullptr;
    unescape_figure_string(raw, &text);
    release_block(raw);
    return text;
}

// A raw value's NUL-terminated copy in `room` when it fits there, else in a
// block of its own; release_raw_value frees only the latter.
const size_t RAW_VALUE_ROOM = 128;

char *copy_raw_value(const AttributeValue &value, char *room) {
    if ((size_t)value.length >= RAW_VALUE_ROOM) return copy_value(value, 0);
    memcpy(room, value.start, (size_t)value.length);
    room[value.length] = '\0';
    return room;
}

void release_raw_value(char *text, const char *room) {
    if (text != room) release_block(text);
}

// Up to `count` comma-separated finite numbers; the number read, -1 on a bad one.
int scan_numbers(const char *text, double *out, int count) {
    int n = 0;
    const char *p = text;
    while (n < count && *p) {
        char *end = nullptr;
        double value = parse_c_locale_double(p, &end);
        if (end == p || !isfinite(value)) return -1;
        out[n++] = value;
        p = end;
        while (*p == ' ') ++p;
        if (*p == ',') ++p;
        else break;
    }
    return n;
}

double clamp01(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

int apply_style(FigureObject *object, const AttributeValue *values, uint32_t present, int *out_changed) {
    const uint32_t style_keys = ((1u << (ATTRIBUTE_FILL_COLOR + 1)) - (1u << ATTRIBUTE_POINT_SHAPE)) |
                                (1u << ATTRIBUTE_ALPHA_VARIANT);
    if (!(present & style_keys)) return 1;
    StoredStyle style;
    if (object->style)
        style = *object->style;
    else
        init_stored_style(&style);
    int changed = 0;
    static const char *const shapes[8] = {"vct", "vcl", "dct", "dcl", "sqt", "sql", "dit", "dil"};
    double numbers[4];
    for (int id = ATTRIBUTE_POINT_SHAPE; id <= ATTRIBUTE_ALPHA_VARIANT; ++id) {
        if (!values[id].start) continue;
        char room[RAW_VALUE_ROOM];
        char *text = copy_raw_value(values[id], room);
        if (!text) return 0;
        int ok = 1;
        switch (id) {
        case ATTRIBUTE_POINT_SHAPE: {
            int shape = 0;
            for (int i = 0; i < 8 && !shape; ++i)
                if (strstr(text, shapes[i])) shape = i + 1;
            if (!shape) ok = scan_c_locale(text, "%d", &shape) == 1;
            if (shape < 1) shape = 1;
            style.point_shape = shape;
            changed = 1;
            break;
        }
        case ATTRIBUTE_PEN_SIZE:
            // The style is drawn and exchanged with a whole pen size: one
            // beyond an int is no size (converting it is undefined).
            ok = scan_numbers(text, numbers, 1) == 1 && numbers[0] < (double)INT_MAX + 1.0;
            if (ok) style.pen_size = numbers[0] < 0.0 ? 0.0 : numbers[0];
            changed = 1;
            break;
        case ATTRIBUTE_PEN_COLOR:
        case ATTRIBUTE_FILL_COLOR:
            ok = scan_numbers(text, numbers, 4) == 4;
            if (ok)
                for (int i = 0; i < 4; ++i)
                    (id == ATTRIBUTE_PEN_COLOR ? style.pen_color : style.fill_color)[i] = clamp01(numbers[i]);
            changed = 1;
            break;
        case ATTRIBUTE_FILLED:
        case ATTRIBUTE_ALPHA_VARIANT: {
            int flag = 0;
            if (scan_c_locale(text, "%d", &flag) != 1 || (flag != 0 && flag != 1)) flag = 0;
            (id == ATTRIBUTE_FILLED ? style.filled : style.alpha_variant) = flag;
            changed = 1;
            break;
        }
        default: break;
        }
        release_raw_value(text, room);
        if (!ok) return 0;
    }
    if (!changed) return 1;
    int mask = get_kind_style_mask(object);
    if ((mask & STYLE_FILL_COLOR) && !(mask & STYLE_FILLED)) style.filled = 1;
    *out_changed = 1;
    return store_object_style(&style, object);
}

int apply_layers(FigureObject *object, const char *text) {
    clear_object_layers(object);
    // The ids are read first and set at once.
    int *ids = nullptr;
    int count = 0, room = 0;
    const char *p = text;
    int ok = 1;
    while (ok && *p) {
        char *end = nullptr;
        long id = strtol(p, &end, 10);
        if (end == p || id < INT_MIN || id > INT_MAX) {
            ok = 0;
            break;
        }
        if (count == room) {
            const int grown_room = room ? (room <= INT_MAX / 2 ? room * 2 : 0) : 8;
            int *grown =
                grown_room ? static_cast<int *>(reallocate_block(sizeof(int) * (size_t)grown_room, ids)) : nullptr;
            if (!grown) {
                ok = 0;
                break;
            }
            ids = grown;
            room = grown_room;
        }
        ids[count++] = (int)id;
        p = end;
        while (*p == ' ' || *p == ',') ++p;
    }
    ok = ok && set_object_layers(object, count, ids);
    release_block(ids);
    return ok;
}

// A one-digit flag followed by stop, as "%d" reads it; none otherwise.
const char *read_digit_flag(const char *p, char stop, int *out) {
    if ((unsigned)(p[0] - '0') >= 10u || p[1] != stop) return nullptr;
    *out = p[0] - '0';
    return p + 1;
}

// A plain decimal of at most 63 bytes up to the next comma, read where it
// lies, as parse_number reads the field "%63[^,]" copies; none otherwise.
const char *read_plain_field_number(const char *p, double *out) {
    const char *comma = strchr(p, ',');
    if (!comma || comma - p > 63 || !parse_short_decimal(p, comma, out)) return nullptr;
    return comma;
}

// The smart-line text as the writer gives every line, one-digit flags and
// plain decimals: read with no copy, to what the reading below gives it. 0
// leaves any other text to that reading.
int read_plain_smart_line_text(const char *text, int *smart, double *start, int *start_follows, double *end,
                               int *end_follows) {
    const char *p = read_digit_flag(text, ',', smart);
    if (p) p = read_plain_field_number(p + 1, start);
    if (p) p = read_digit_flag(p + 1, ',', start_follows);
    if (p) p = read_plain_field_number(p + 1, end);
    if (p) p = read_digit_flag(p + 1, '\0', end_follows);
    return p != nullptr;
}

// The general reading of the smart-line text's five fields.
int read_smart_line_text(const char *text, int *smart, double *start_minimum, int *start_follows,
                         double *end_minimum, int *end_follows) {
    char start[64], end[64];
    return scan_c_locale(text, "%d,%63[^,],%d,%63[^,],%d", smart, start, start_follows, end, end_follows) == 5 &&
           parse_number(trim(start), start_minimum) && parse_number(trim(end), end_minimum);
}

// The smartline value: flags and numbers alternate, the numbers checked for
// finiteness. Lines and rays take it; other objects ignore a good value. 0 for
// a bad value, which changes nothing.
int apply_smart_line_text(FigureObject *object, const char *text) {
    int smart = 0, start_follows = 0, end_follows = 0;
    double numbers[2];
    const int ok =
        (read_plain_smart_line_text(text, &smart, &numbers[0], &start_follows, &numbers[1], &end_follows) ||
         read_smart_line_text(text, &smart, &numbers[0], &start_follows, &numbers[1], &end_follows)) &&
        numbers[0] >= 0.0 && numbers[1] >= 0.0;
    const LineData *line = get_line_data(object);
    if (ok && is_smart_line_kind(object->kind) && line &&
        (line->type == LINE_TYPE_LINE || line->type == LINE_TYPE_RAY))
        store_smart_line_settings(smart ? 1 : 0, numbers[0], start_follows ? 1 : 0, numbers[1], end_follows ? 1 : 0,
                                  object);
    return ok;
}

int replace_text(char **holder, const AttributeValue &value) {
    char *text = copy_value(value, 1);
    if (!text) return 0;
    release_block(*holder);
    *holder = text;
    return 1;
}

int apply_attribute(FigureObject *object, int id, const AttributeValue &value) {
    if (id == ATTRIBUTE_COMMAND_GENERIC) {
        if (!replace_text(&object->generic_command, value)) return 0;
        note_object_command_given(object);
        return 1;
    }
    if (id == ATTRIBUTE_COMMENTS) return replace_text(&object->comment, value);
    if (id == ATTRIBUTE_DESCRIPTION) {
        MacroData *macro = get_macro_data(object);
        return !macro || replace_text(&macro->second_text, value);
    }
    char room[RAW_VALUE_ROOM];
    char *text = copy_raw_value(value, room);
    if (!text) return 0;
    int ok = 1;
    double numbers[4];
    switch (id) {
    case ATTRIBUTE_LAYER: ok = apply_layers(object, text); break;
    case ATTRIBUTE_SMART_LINE: ok = apply_smart_line_text(object, text); break;
    case ATTRIBUTE_ANGLE_MARK_SIZE:
        ok = scan_numbers(text, numbers, 1) == 1 && numbers[0] >= 0.0;
        if (ok && get_anglemark_data(object)) store_anglemark_size(numbers[0], object);
        break;
    case ATTRIBUTE_ANGLE_MARK_IS_180: {
        int flag = 0;
        ok = scan_c_locale(text, "%d", &flag) == 1;
        // A flag, not a choice among values: any value but 0 sets it.
        if (ok && get_anglemark_data(object)) store_anglemark_at_most_180(object, flag != 0 ? 1 : 0);
        break;
    }
    case ATTRIBUTE_COMMAND: {
        ButtonData *button = get_button_data(object);
        if (button) {
            char *command = copy_value(value, 1);
            ok = command != nullptr;
            if (ok) {
                release_block(button->command);
                button->command = command;
            }
        }
        break;
    }
    case ATTRIBUTE_BUTTON_STYLE_STATE: {
        ButtonData *button = get_button_data(object);
        if (button) {
            button->style = strstr(text, "auto_up_toggle_button") ? BUTTON_AUTO_UP_TOGGLE
                            : strstr(text, "toggle_button")       ? BUTTON_TOGGLE
                                                                  : BUTTON_PUSH;
            button->state = button->style == BUTTON_TOGGLE && strstr(text, "pushed") && !strstr(text, "released")
                                ? BUTTON_PUSHED
                                : BUTTON_RELEASED;
        }
        break;
    }
    case ATTRIBUTE_SLIDER_NTICKS:
    case ATTRIBUTE_SLIDER_CONSTRAINT: {
        int number = 0;
        ok = scan_c_locale(text, "%d", &number) == 1;
        // Tick counts are capped: a slider draws each tick.
        if (ok && id == ATTRIBUTE_SLIDER_NTICKS) ok = number >= 0 && number <= FIGURE_TEXT_MAX_SLIDER_TICKS;
        // Stored as read: finish_read places the written value by both.
        if (SliderData *slider = ok ? get_slider_data(object) : nullptr) {
            if (id == ATTRIBUTE_SLIDER_NTICKS)
                slider->tick_count = number < 2 ? 2 : number;
            else
                slider->constraint = number ? 1 : 0;
        }
        break;
    }
    case ATTRIBUTE_TEXT_ZONE_MIN_SIZE: {
        TextZoneData *zone = get_text_zone_data(object);
        ok = scan_numbers(text, numbers, 2) == 2;
        if (ok && zone) {
            zone->min_width = numbers[0] < TEXT_ZONE_MIN_WIDTH ? TEXT_ZONE_MIN_WIDTH : numbers[0];
            zone->min_height = numbers[1] < TEXT_ZONE_MIN_HEIGHT ? TEXT_ZONE_MIN_HEIGHT : numbers[1];
        }
        break;
    }
    case ATTRIBUTE_CONTAINER_STATE: {
        ContainerData *container = get_container_data(object);
        if (container) {
            container->closed = strstr(text, "closed") != nullptr;
            container->iconized = strstr(text, "iconized") != nullptr;
            container->opaque = strstr(text, "opaque") != nullptr;
        }
        break;
    }
    case ATTRIBUTE_CONTAINER_GRID: {
        int rows = 0, columns = 0;
        ok = scan_c_locale(text, "%d,%d", &rows, &columns) == 2;
        // A grid is laid out cell by cell: its size is capped.
        if (ok && (rows > FIGURE_TEXT_MAX_GRID || columns > FIGURE_TEXT_MAX_GRID)) ok = 0;
        if (ok && get_container_data(object)) store_container_grid(object, rows, columns);
        break;
    }
    case ATTRIBUTE_RANDOM_SEQUENCE:
        if (object->kind == KIND_NUMBER_BUILT) {
            BuiltNumberData *number = static_cast<BuiltNumberData *>(get_object_payload(object));
            char *sequence = copy_value(value, 1);
            ok = sequence != nullptr;
            if (ok) {
                release_block(number->random_sequence);
                number->random_sequence = sequence;
            }
        }
        break;
    case ATTRIBUTE_CALCULATOR_CONFIG: {
        CalculatorData *calculator = get_calculator_data(object);
        if (calculator) {
            calculator->config.cellphone_keyboard = strstr(text, "kbd_standard") == nullptr;
            calculator->config.automatic_evaluation = strstr(text, "manual_eval") == nullptr;
            calculator->config.value_display = strstr(text, "symbols_dpy") == nullptr;
            calculator->config.expression_mode_button = strstr(text, "no_expr_mode_button") == nullptr;
        }
        break;
    }
    case ATTRIBUTE_ACTION_EXECUTED_REASON: {
        ActionTable *table = get_action_data(object);
        if (table) ok = replace_owned_text(&table->reason, text);
        break;
    }
    case ATTRIBUTE_IDENTIFIER: {
        int runtime_id = 0;
        ok = scan_c_locale(text, "%d", &runtime_id) == 1;
        if (ok) set_object_id(object, runtime_id);
        break;
    }
    case ATTRIBUTE_FACET:
        if (object->kind == KIND_NUMBER_BUILT) {
            char *facet = copy_value(value, 1);
            ok = facet && store_number_facet(object, facet);
            release_block(facet);
        }
        break;
    case ATTRIBUTE_NUMBER_SYMBOL_VALUE:
        if (object->kind == KIND_NUMBER_FREE_SYMBOLIC) {
            NumberValue number;
            zero_block(sizeof number, &number);
            ok = scan_numbers(text, numbers, 1) >= 1;
            const char *unit = strchr(text, ',');
            parse_unit_suffix(&number, unit ? unit + 1 : "");
            number.value = numbers[0];
            if (ok) store_symbolic_number_value(object, &number);
        }
        break;
    default: break;  // keys of kinds this build does not read
    }
    release_raw_value(text, room);
    return ok;
}

// An object whose attributes a statement changed is evaluated and picked
// afresh.
inline void note_attributes_changed(FigureObject *object) {
    object->evaluated = 0;
    mark_pick_entry_stale(object);
}

int parse_set_attributes(ReadContext *c, const Arguments *args, const char *rest) {
    int id = 0;
    if (args->count < 1 || !parse_argument_int(args->items[0], &id)) return -1;
    FigureObject *object = find_by_file_id(c, id);
    if (!object) return -1;
    AttributeValue values[FIGURE_ATTRIBUTE_KEY_COUNT];
    uint32_t present = 0;
    if (!scan_attributes(rest, values, &present)) return -1;
    int changed = 0;
    if (!apply_style(object, values, present, &changed)) return -1;
    // The other keys found, in key order.
    for (uint32_t others = present & ~((1u << ATTRIBUTE_LAYER) - 1) & ~(1u << ATTRIBUTE_ALPHA_VARIANT); others;
         others &= others - 1) {
        const int key = __builtin_ctz(others);
        if (!apply_attribute(object, key, values[key])) return -1;
        changed = 1;
    }
    if (changed) note_attributes_changed(object);
    return 1;
}

int parse_set_links(ReadContext *c, const Arguments *args) {
    int id = 0;
    if (args->count < 3 || (args->count - 1) % 2 != 0 || !parse_argument_int(args->items[0], &id)) return -1;
    FigureObject *holder = find_by_file_id(c, id);
    if (!holder) return -1;
    for (int i = 1; i + 1 < args->count; i += 2) {
        int slot = 0, target_id = 0;
        if (!parse_argument_int(args->items[i], &slot) || !parse_argument_int(args->items[i + 1], &target_id) || slot <= 0) return -1;
        FigureObject *target = find_by_file_id(c, target_id);
        if (!target) return -1;
        int used = slot;
        if (add_object_link(holder, target, &used) < 0) return -1;
    }
    return 1;
}

int parse_set_properties(ReadContext *c, const Arguments *args) {
    int id = 0;
    if (args->count != 2 || !parse_argument_int(args->items[0], &id)) return -1;
    FigureObject *object = find_by_file_id(c, id);
    char *text = nullptr;
    if (!object || !parse_quoted(args->items[1], &text)) return -1;
    int ok = set_property_list_text(text, object);
    release_block(text);
    return ok ? 1 : -1;
}

int parse_set_container_properties(ReadContext *c, const Arguments *args) {
    int id = 0;
    if (args->count != 2 || !parse_argument_int(args->items[0], &id)) return -1;
    FigureObject *object = find_by_file_id(c, id);
    ContainerData *container = object ? get_container_data(object) : nullptr;
    char *text = nullptr;
    if (!container || !parse_quoted(args->items[1], &text)) return -1;
    if (!container->properties)
        container->properties = static_cast<PropertyList *>(allocate_cleared(sizeof(PropertyList)));
    int ok = container->properties && parse_property_list(container->properties, text) == 1;
    release_block(text);
    return ok ? 1 : -1;
}

// The text after the file id and its comma, for set_attributes, from the
// statement's "(".
const char *text_after_id(const char *open) {
    const char *comma = open ? strchr(open, ',') : nullptr;
    return comma ? comma + 1 : "";
}

// 1 when the memo holds the keyword [first, +length), length below
// KEYWORD_MEMO_LENGTH: eight bytes compared at a time, the last eight
// overlapping the ones before.
inline int memo_holds(const KeywordMemo *memo, const char *first, size_t length) {
    if (memo->name[length] != '\0') return 0;
    if (length < 8) return memcmp(memo->name, first, length) == 0;
    uint64_t a, b, differ = 0;
    for (size_t i = 0; i + 8 <= length; i += 8) {
        memcpy(&a, memo->name + i, 8);
        memcpy(&b, first + i, 8);
        differ |= a ^ b;
    }
    memcpy(&a, memo->name + length - 8, 8);
    memcpy(&b, first + length - 8, 8);
    return (differ | (a ^ b)) == 0;
}

// The statement's keyword (the text before its first "(", without blanks
// about it) found in the keyword table; 0 when there is none or it is unknown.
int find_statement_keyword(ReadContext *c, const char *statement, const char *open, int *kind, int *build_code) {
    *kind = -1;
    *build_code = -1;
    if (!open) return 0;
    // The keyword without the blanks about it.
    const char *first = statement, *last = open;
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    size_t length = (size_t)(last - first);
    KeywordMemo *memo = nullptr;
    if (length > 0 && length < KEYWORD_MEMO_LENGTH) {
        // Keywords differ in length and in their last letters (after "create_"):
        // the last eight bytes and the length, mixed by one multiplication.
        uint64_t tail = 0;
        if (length >= 8) {
            memcpy(&tail, first + length - 8, 8);
        } else {
            for (size_t i = 0; i < length; ++i) tail = tail << 8 | (unsigned char)first[i];
        }
        const uint64_t hash = ((tail ^ length) * 0x9E3779B97F4A7C15ull) >> 58;  // 64 slots
        static_assert(KEYWORD_MEMO_SLOTS == 64, "the hash gives six bits");
        memo = &c->keywords[hash];
        if (memo_holds(memo, first, length)) {
            *kind = memo->kind;
            *build_code = memo->build_code;
            return memo->found;
        }
    }
    char inline_keyword[64];
    char *keyword = length < sizeof inline_keyword ? inline_keyword : static_cast<char *>(allocate_block(length + 1));
    if (!keyword) return 0;
    memcpy(keyword, first, length);
    keyword[length] = '\0';
    int found = find_figure_keyword(keyword, kind, build_code);
    if (keyword != inline_keyword) release_block(keyword);
    if (memo) {
        memcpy(memo->name, first, length);
        memo->name[length] = '\0';
        memo->found = found;
        memo->kind = *kind;
        memo->build_code = *build_code;
    }
    return found;
}

// set_attributes with its raw text after the id, [after_id, +after_length).
int parse_set_attributes_after(ReadContext *c, const Arguments *args, const char *after_id, size_t after_length) {
    char inline_rest[INLINE_ARGUMENT_TEXT];
    char *rest =
        after_length < sizeof inline_rest ? inline_rest : static_cast<char *>(allocate_block(after_length + 1));
    if (!rest) return -1;
    memcpy(rest, after_id, after_length);
    rest[after_length] = '\0';
    int result = parse_set_attributes(c, args, rest);
    if (rest != inline_rest) release_block(rest);
    return result;
}

// What a statement split into its arguments does, by its keyword's kind:
// 1 handled, -1 error or a statement no parser takes. [after_id, +after_length)
// is its raw text after the first comma without the closing ")", which
// set_attributes reads.
inline int apply_split_statement(ReadContext *c, int kind, int build_code, const Arguments *args,
                                 const char *after_id, size_t after_length) {
    switch (kind) {
    case STATEMENT_SET_ATTRIBUTES: return parse_set_attributes_after(c, args, after_id, after_length);
    case STATEMENT_SET_LINKS: return parse_set_links(c, args);
    case STATEMENT_SET_PROPERTIES: return parse_set_properties(c, args);
    case STATEMENT_SET_C_PROPERTIES: return parse_set_container_properties(c, args);
    default: {
        int result = parse_create_statement(c, args, kind, build_code);
        return result == 0 ? -1 : result;
    }
    }
}

// 1 handled, -1 error or a statement no parser takes.
int dispatch_statement(ReadContext *c, const char *statement) {
    const char *open = strchr(statement, '(');
    int kind = -1, build_code = -1;
    int known = find_statement_keyword(c, statement, open, &kind, &build_code);
    // A macro's definition holds statements of its own: it is not split.
    if (known && kind == KIND_MACRO && open - statement < 32) return parse_macro_statement(c, statement);
    Arguments args;
    int result = -1;
    if (split_statement(statement, &args) && known) {
        const char *after = text_after_id(open);
        const size_t n = strlen(after);
        result = apply_split_statement(c, kind, build_code, &args, after, n > 0 ? n - 1 : 0);
    }
    free_arguments(&args);
    return result;
}

// ---------------------------------------------------------------------------
// The byte-level reading.

// Finding the start tag: 1 found, 0 the input ended outside a tag (nothing to
// read), -1 it ended inside one.
int find_start_tag(FigureByteSource source, void *data, StringBuffer *tag) {
    char byte = 0;
    int in_tag = 0;
    while (source(data, &byte) == 1) {
        // A "<" inside a tag being collected starts a new one: the document
        // writes the figure right after "<![CDATA[".
        if (byte == '<') {
            in_tag = 1;
            tag->length = 0;
            tag->data[0] = '\0';
        }
        if (!in_tag) continue;
        if ((unsigned char)byte < 32) continue;
        if (!append_char_to_string_buffer(byte, tag)) return -1;
        if (byte == '>') {
            if (is_figure_start_tag(tag->data)) return 1;
            in_tag = 0;
            continue;
        }
        if (tag->length == START_TAG_PROBE && !is_figure_start_tag(tag->data) && tag->data[1] != '/') in_tag = 0;
    }
    return in_tag ? -1 : 0;
}

// The bytes the in-place scan stops at; it passes over the others.
struct StatementStops {
    bool stop[256];
};

constexpr StatementStops make_statement_stops() {
    StatementStops stops = {};
    for (int byte = 0; byte < 32; ++byte) stops.stop[byte] = true;
    const char special[] = "\"\\()<;";
    for (int i = 0; special[i]; ++i) stops.stop[(unsigned char)special[i]] = true;
    return stops;
}
constexpr StatementStops kStatementStops = make_statement_stops();

#if defined(__SSE2__)
// One bit for each byte of p[0..15] the in-place scan stops at (controls,
// quotes, escapes, brackets, tags and ";"), and for commas when asked: a
// statement read in place cuts its arguments there.
inline unsigned statement_stop_bits(const char *p, bool with_commas) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i hit = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(31)), bytes);
    hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
    hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('(')),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8(')'))));
    hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'))));
    if (with_commas) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
    return (unsigned)_mm_movemask_epi8(hit);
}
#endif

// The first byte of [p, end) the in-place scan stops at; end when none. Most
// of a statement is digits and letters: sixteen bytes are tried at a time.
inline const char *next_statement_stop(const char *p, const char *end) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        unsigned mask = statement_stop_bits(p, false);
        if (mask) return p + __builtin_ctz(mask);
    }
#endif
    while (p < end && !kStatementStops.stop[(unsigned char)*p]) ++p;
    return p;
}

// Inside a quoted text, tab, line feed and carriage return are the text's own
// (a comment or script typed over several lines): the writer keeps them there
// and leaves the other control bytes out. Every other control byte is left
// out as if it were not there, line ends between pieces included.
inline int is_kept_control(unsigned char byte) { return byte == '\t' || byte == '\n' || byte == '\r'; }

// Copies bytes [from, to) of a memory text to the statement, leaving out the
// control characters the byte reading skips.
int take_statement_bytes(StringBuffer *s, const char *from, const char *to, int with_controls) {
    s->length = 0;
    if (s->data) s->data[0] = '\0';
    if (!with_controls) return append_bytes_to_string_buffer(from, (int)(to - from), s);
    int quoted = 0, escaped = 0;
    for (const char *run = from; run < to;) {
        const char *end = run;
        for (; end < to; ++end) {
            const unsigned char byte = (unsigned char)*end;
            if (byte < 32 && !(quoted && is_kept_control(byte))) break;
            if (escaped) escaped = 0;
            else if (quoted && byte == '\\') escaped = 1;
            else if (byte == '"') quoted = !quoted;
        }
        if (end > run && !append_bytes_to_string_buffer(run, (int)(end - run), s)) return 0;
        run = end;
        while (run < to && (unsigned char)*run < 32 && !(quoted && is_kept_control((unsigned char)*run))) ++run;
    }
    return 1;
}

// set_attributes(id,key="value") with the smart-line key alone, as the writer
// gives every line and ray, read where it lies: it does what
// parse_set_attributes does for it. The arguments are cut as for
// read_plain_create. 0 for any other form or a value the general reading
// would refuse: nothing is done then.
int read_plain_smart_line(ReadContext *c, const char *open, const char *const *cuts, int cut_count,
                          const char *close) {
    int id = 0;
    if (cut_count != 1 || !read_plain_id(open + 1, cuts[0], &id)) return 0;
    FigureObject *object = find_by_file_id(c, id);
    const char *key = cuts[0] + 1;
    const char *equals = static_cast<const char *>(memchr(key, '=', (size_t)(close - key)));
    if (!object || !equals || equals[1] != '"' || close[-1] != '"' || close - equals < 3) return 0;
    const size_t key_length = (size_t)(equals - key);
    int known = 0;
    for (int use_short = 0; use_short < 2 && !known; ++use_short) {
        const char *name = get_attribute_key(ATTRIBUTE_SMART_LINE, use_short);
        known = name && strlen(name) == key_length && memcmp(name, key, key_length) == 0;
    }
    // The quotes hold the whole value: a quote within would end it there.
    const char *value = equals + 2;
    const size_t length = (size_t)(close - 1 - value);
    char text[RAW_VALUE_ROOM];
    if (!known || length >= sizeof text || memchr(value, '"', length)) return 0;
    memcpy(text, value, length);
    text[length] = '\0';
    if (!apply_smart_line_text(object, text)) return 0;
    note_attributes_changed(object);
    return 1;
}

// A statement "keyword(a,b,...);" whose text holds no escape, control
// character, or bracket or tag outside quotes, with at most
// INLINE_ARGUMENT_ITEMS arguments, is read where it lies: its arguments are
// cut from one copy, as split_statement cuts them from the statement taken
// whole. Nearly every statement of a large figure is of this form. 0 when
// the statement is not, is a macro, or ends within the text's last sixteen
// bytes (the general reading then takes it from `start`, with nothing done);
// otherwise what dispatch_statement gives, with *next past the ";".
int read_plain_statement(ReadContext *c, const char *start, const char *end, const char **next) {
#if defined(__SSE2__)
    // The stops are met in order, sixteen bytes looked at a time.
    const char *chunk = start;
    if (end - chunk < 16) return 0;
    unsigned bits = statement_stop_bits(chunk, true);
    auto next_stop = [&]() -> const char * {
        while (bits == 0) {
            chunk += 16;
            if (end - chunk < 16) return nullptr;
            bits = statement_stop_bits(chunk, true);
        }
        const char *stop = chunk + __builtin_ctz(bits);
        bits &= bits - 1;
        return stop;
    };
    const char *open = next_stop();
    if (!open || *open != '(') return 0;
    const char *cuts[INLINE_ARGUMENT_ITEMS];
    int cut_count = 0;
    const char *close = nullptr;
    while (!close) {
        const char *stop = next_stop();
        if (!stop) return 0;
        if (*stop == ',') {
            if (cut_count == INLINE_ARGUMENT_ITEMS - 1) return 0;
            cuts[cut_count++] = stop;
        } else if (*stop == ')') {
            close = stop;
        } else if (*stop == '"') {
            // Inside quotes only the closing quote counts; an escape or a
            // control character is left to the general reading.
            for (;;) {
                stop = next_stop();
                if (!stop || *stop == '\\' || (unsigned char)*stop < 32) return 0;
                if (*stop == '"') break;
            }
        } else {
            return 0;
        }
    }
    const char *semicolon = next_stop();
    if (!semicolon || *semicolon != ';') return 0;
    for (const char *p = close + 1; p < semicolon; ++p)
        if (*p != ' ') return 0;
    int kind = -1, build_code = -1;
    if (!find_statement_keyword(c, start, open, &kind, &build_code) || kind == KIND_MACRO) return 0;
    const size_t text_length = (size_t)(close - open);
    if (text_length >= (size_t)INLINE_ARGUMENT_TEXT) return 0;
    const int created = kind == STATEMENT_SET_ATTRIBUTES
                            ? read_plain_smart_line(c, open, cuts, cut_count, close)
                            : read_plain_create(c, kind, build_code, open, cuts, cut_count, close);
    if (created != 0) {
        *next = semicolon + 1;
        return created;
    }
    Arguments args;
    args.text = args.inline_text;
    args.items = args.inline_items;
    memcpy(args.text, open + 1, text_length);
    args.text[text_length - 1] = '\0';  // the closing ")"
    memset(args.text + text_length, 0, ARGUMENT_TEXT_SLACK);
    char *from = args.text;
    for (int i = 0; i <= cut_count; ++i) {
        char *to = i < cut_count ? args.text + (cuts[i] - (open + 1)) : args.text + (text_length - 1);
        *to = '\0';
        args.items[i] = trim_argument(from, to);
        from = to + 1;
    }
    args.count = cut_count + 1;
    *next = semicolon + 1;
    // The text after the id starts after the first comma, quoted or not.
    const char *first_comma = kind == STATEMENT_SET_ATTRIBUTES
                                  ? static_cast<const char *>(memchr(open, ',', (size_t)(close - open)))
                                  : nullptr;
    const char *after_id = first_comma ? first_comma + 1 : close;
    return apply_split_statement(c, kind, build_code, &args, after_id, (size_t)(close - after_id));
#else
    (void)c;
    (void)start;
    (void)end;
    (void)next;
    return 0;
#endif
}

// read_statements for a text in memory: each statement is found in place and
// copied once, whole, before it is parsed. It reads exactly what the byte
// reading below reads and leaves the position where that one would.
int read_memory_statements(ReadContext *c, FigureMemorySource *memory) {
    StringBuffer *s = &c->statement;
    const char *text = memory->data;
    const char *end = text + memory->size;
    const char *p = text + memory->position;
    int result = 0;
    for (;;) {
        // Blanks and control characters before a statement are skipped.
        while (p < end && ((unsigned char)*p < 32 || *p == ' ')) ++p;
        if (p == end) break;
        if (*p == '<') {
            // A tag: the end tag ends the figure, any other one is damage.
            const char *close = p;
            while (close < end && *close != '>') ++close;
            if (close == end) {
                p = end;
                break;
            }
            if (take_statement_bytes(s, p, close + 1, 1)) result = is_figure_end_tag(s->data) ? 1 : 0;
            p = close + 1;
            break;
        }
        const char *start = p;
        const char *next = nullptr;
        int plain = read_plain_statement(c, start, end, &next);
        if (plain == 1) {
            p = next;
            continue;
        }
        if (plain == -1) {
            p = next;
            break;
        }
        int quoted = 0, depth = 0, controls = 0, ended = 0, damaged = 0;
        while (!ended && !damaged) {
            p = next_statement_stop(p, end);
            if (p == end) break;
            unsigned char byte = (unsigned char)*p++;
            if (byte < 32) {
                controls = 1;
            } else if (quoted) {
                if (byte == '"') {
                    quoted = 0;
                } else if (byte == '\\') {
                    // The next byte kept is escaped, whatever it is.
                    while (p < end && (unsigned char)*p < 32 && !is_kept_control((unsigned char)*p)) {
                        ++p;
                        controls = 1;
                    }
                    if (p < end) {
                        if ((unsigned char)*p < 32) controls = 1;
                        ++p;
                    }
                }
            } else if (byte == '"') {
                quoted = 1;
            } else if (byte == '(') {
                ++depth;
            } else if (byte == ')') {
                damaged = --depth < 0;
            } else if (byte == '<') {
                damaged = depth == 0;  // a tag inside a statement
            } else if (byte == ';') {
                ended = depth == 0;
            }
        }
        if (!ended) break;
        if (!take_statement_bytes(s, start, p - 1, controls) || !s->data ||
            dispatch_statement(c, trim(s->data)) != 1)
            break;
    }
    memory->position = (int)(p - text);
    s->length = 0;
    if (s->data) s->data[0] = '\0';
    return result;
}

// Reads the statements up to the end tag; 1 at the end tag.
int read_statements(ReadContext *c, FigureByteSource source, void *data) {
    if (source == read_memory_source_byte) {
        FigureMemorySource *memory = static_cast<FigureMemorySource *>(data);
        return memory->data ? read_memory_statements(c, memory) : 0;
    }
    StringBuffer *s = &c->statement;
    int quoted = 0, escaped = 0, depth = 0, in_tag = 0;
    char byte = 0;
    while (source(data, &byte) == 1) {
        if ((unsigned char)byte < 32 && !(quoted && !in_tag && is_kept_control((unsigned char)byte))) continue;
        if (in_tag) {
            if (!append_char_to_string_buffer(byte, s)) return 0;
            if (byte != '>') continue;
            return is_figure_end_tag(s->data) ? 1 : 0;
        }
        if (s->length == 0 && byte == ' ') continue;
        if (escaped) {
            escaped = 0;
        } else if (quoted && byte == '\\') {
            escaped = 1;
        } else if (byte == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (byte == '(') ++depth;
            if (byte == ')' && --depth < 0) return 0;
            if (byte == '<' && depth == 0) {
                if (s->length != 0) return 0;
                in_tag = 1;
            }
            if (byte == ';' && depth == 0) {
                char *text = trim(s->data);
                if (dispatch_statement(c, text) != 1) return 0;
                s->length = 0;
                s->data[0] = '\0';
                continue;
            }
        }
        if (!append_char_to_string_buffer(byte, s)) return 0;
    }
    return 0;
}

// Deletes every object after `last_before` (the list's last object when the
// read began) with its dependants, newest first.
int release_for_figure(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

void roll_back(ObjectList *list, FigureObject *last_before) {
    ObjectDeletionHandler handler = list->owner ? release_for_figure : nullptr;
    while (list->last && list->last != last_before) {
        FigureObject *object = list->last;
        // Objects after last_before are new: none of them is a parent of an
        // object that was there before.
        if (!delete_object_cascade(list, &object, handler, list->owner)) break;
    }
}

} // namespace

void finish_read_object(FigureObject *o) {
    SliderData *slider = o->file_id > 0 ? get_slider_data(o) : nullptr;
    if (slider) place_slider_value(slider, slider->value.value);
    if (o->kind == KIND_ACTION && o->file_id > 0 && o->layer_count == 0 && o->parent_count > 0)
        copy_object_layers(o, o->parents[0]);
    o->evaluated = 0;
    mark_pick_entry_stale(o);
}

namespace {

// 1 when a read into a list that was empty can leave the walk over its
// objects to its caller: no object read holds a script or was given a
// runtime id (but one, which cannot repeat), as the list's notes tell.
int walk_can_be_left(const ReadContext *c, FigureObject *last_before, const FigureReadOptions *options) {
    const ObjectList *list = c->list;
    return options && options->caller_walks && !last_before && !options->button_command &&
           list->script_notes == c->script_notes_before && list->id_notes - c->id_notes_before < 2;
}

// A macro that merges into an equal one without a description hands it its
// own, which would otherwise go with it. What the kept macro held is put
// aside, so that a read that fails later gives it back. Short of memory for
// the note, nothing is handed: the read fails anyway.
void keep_macro_description(ReadContext *c, FigureObject *kept, FigureObject *merged) {
    MacroData *to = get_macro_data(kept);
    MacroData *from = get_macro_data(merged);
    if (!to || !from || (to->second_text && *to->second_text) || !from->second_text || !*from->second_text) return;
    if (c->handed_count == c->handed_capacity) {
        const int capacity = c->handed_capacity ? c->handed_capacity * 2 : 4;
        void *grown = reallocate_block(sizeof(HandedDescription) * (size_t)capacity, c->handed);
        if (!grown) return;
        c->handed = static_cast<HandedDescription *>(grown);
        c->handed_capacity = capacity;
    }
    c->handed[c->handed_count++] = {kept, to->second_text};
    to->second_text = from->second_text;
    from->second_text = nullptr;
}

void settle_handed_descriptions(HandedDescription *handed, int count, int keep) {
    // Backwards: a macro handed a description twice gets its first own back.
    for (int i = count - 1; i >= 0; --i) {
        if (keep) {
            release_block(handed[i].previous);
            continue;
        }
        MacroData *macro = get_macro_data(handed[i].macro);
        if (!macro) continue;
        release_block(macro->second_text);
        macro->second_text = handed[i].previous;
    }
    release_block(handed);
}

// After the end tag: a macro equal to one already in the figure hands its
// dependants to it and goes; container tokens come before their container.
// Where the containers read and their members stood in the list before any
// token moved: open addressing over the addresses.
struct ListPlaces {
    const FigureObject **keys;
    int *places;
    size_t capacity;  // a power of two
};

size_t find_place_slot(const ListPlaces *p, const FigureObject *object) {
    size_t i = pointer_set_slot(object, p->capacity);
    while (p->keys[i] && p->keys[i] != object) i = (i + 1) & (p->capacity - 1);
    return i;
}

void note_place_key(ListPlaces *p, const FigureObject *object) {
    if (!object) return;
    const size_t i = find_place_slot(p, object);
    p->keys[i] = object;
    p->places[i] = -1;
}

int place_of(const ListPlaces *p, const FigureObject *object) {
    const size_t i = find_place_slot(p, object);
    return p->keys[i] ? p->places[i] : -1;
}

// Each member of a container read comes before it, in member order, as
// move_object_before puts it. Its walk from the container to the member made
// a list of many tokens, or tokens far from their containers, cost a walk of
// the rest of the list per token, at every undo, copy, paste and open. The
// places in the list are taken once instead: a move changes the order of the
// moved object alone, so two objects neither of which has moved keep the
// order of their places; a pair with one that moved (a container held by
// another, a member listed twice) is left to the walk.
void put_tokens_before_containers(ReadContext *c, ObjectList *list) {
    size_t wanted = 0;
    for (int i = 0; i < c->containers.count; ++i) {
        ContainerData *data = get_container_data(c->containers.items[i]);
        if (data && data->member_count > 0) wanted += 1 + (size_t)data->member_count;
    }
    if (wanted == 0) return;
    ListPlaces p = {nullptr, nullptr, 16};
    while (p.capacity < wanted * 2) p.capacity *= 2;
    p.keys = static_cast<const FigureObject **>(alloc_zeroed_block(sizeof(FigureObject *) * p.capacity));
    p.places = static_cast<int *>(allocate_block(sizeof(int) * p.capacity));
    int walk = !p.keys || !p.places;
    if (!walk) {
        for (int i = 0; i < c->containers.count; ++i) {
            FigureObject *container = c->containers.items[i];
            ContainerData *data = get_container_data(container);
            if (!data || data->member_count <= 0) continue;
            note_place_key(&p, container);
            for (int k = 0; k < data->member_count; ++k) note_place_key(&p, data->members[k]);
        }
        int place = 0;
        for (FigureObject *o = list->first; o; o = o->next, ++place) {
            const size_t i = find_place_slot(&p, o);
            if (p.keys[i]) p.places[i] = place;
        }
    }
    PointerSet moved = {nullptr, 0, 0};
    for (int i = 0; i < c->containers.count; ++i) {
        FigureObject *container = c->containers.items[i];
        ContainerData *data = get_container_data(container);
        for (int k = 0; data && k < data->member_count; ++k) {
            FigureObject *member = data->members[k];
            if (!member) continue;
            if (walk || pointer_set_contains(&moved, container) || pointer_set_contains(&moved, member)) {
                move_object_before(container, member, list);
                // Counted as moved either way; out of memory, every pair is walked.
                if (!walk && pointer_set_insert(&moved, member) < 0) walk = 1;
                continue;
            }
            if (member == container || container->owner != list || member->owner != list) continue;
            if (place_of(&p, member) <= place_of(&p, container)) continue;
            put_object_before(container, member, list);
            if (pointer_set_insert(&moved, member) < 0) walk = 1;
        }
    }
    free_pointer_set(&moved);
    release_block(p.keys);
    release_block(p.places);
}

void finish_read(ReadContext *c, FigureObject *last_before, FigureReadOptions *options) {
    ObjectList *list = c->list;
    ObjectDeletionHandler handler = list->owner ? release_for_figure : nullptr;
    for (int i = 0; i < c->macros.count; ++i) {
        FigureObject *macro = c->macros.items[i];
        FigureObject *equal = find_equal_macro(list, macro);
        if (!equal) continue;
        // The first of equal macros in the list stays.
        int kept_first = 0;
        for (FigureObject *o = list->first; o && o != macro; o = o->next)
            if (o == equal) kept_first = 1;
        if (!kept_first) continue;
        if (merge_objects(equal, macro, nullptr, handler, list->owner) != 1) continue;
        keep_macro_description(c, equal, macro);
        for (int j = i + 1; j < c->macros.count; ++j)
            if (c->macros.items[j] == macro) c->macros.items[j] = equal;
        delete_object_cascade(list, &macro, handler, list->owner);
    }
    // One walk, each object met once being what a large figure costs here: a
    // slider's written value is placed by the ticks and constraint read after
    // it; an action read without layers takes those of the number it watches;
    // every object is to be evaluated again (nothing after this evaluates).
    // The same walk notes what renumber_action_references and the id check
    // after it need. It asks for the objects ahead through the pick table,
    // as a walk of a large list waits on each object otherwise.
    // A caller that walks the objects anyway does this walk's work in its own.
    if (walk_can_be_left(c, last_before, options)) options->walk_left = 1;
    int read_part = last_before == nullptr;
    int walked = 0;
    for (FigureObject *o = options && options->walk_left ? nullptr : list->first; o; o = o->next) {
        fetch_pick_slot_header(list, walked++ + PICK_FETCH_AHEAD);
        finish_read_object(o);
        // Only actions, buttons and generic commands hold scripts.
        if (read_part)
            c->scripted |= o->kind == KIND_ACTION || is_button_kind(o->kind) || o->generic_command != nullptr;
        if (o->id != 0) ++c->with_id;
        if (o == last_before) read_part = 1;
    }
    put_tokens_before_containers(c, list);
}

// `$id` references in the scripts of the objects read (and in the caller's
// button command, carried by a button made for the purpose and deleted
// again) follow the objects whose ids clash with objects already there.
int renumber_action_references(ObjectList *list, FigureObject *last_before, FigureReadOptions *options) {
    ObjectDeletionHandler handler = list->owner ? release_for_figure : nullptr;
    FigureObject *carrier = nullptr;
    if (options && options->button_command) {
        carrier = create_text_button(list);
        if (!carrier || store_object_action_text(carrier, options->button_command) != 1) {
            if (carrier) delete_object_cascade(list, &carrier, handler, list->owner);
            return 0;
        }
    }
    // The list's count bounds the objects read: one walk collects them.
    FigureObject **read =
        static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)(list->count + 1)));
    int ok = read != nullptr;
    if (ok) {
        int n = 0, scripted = 0;
        for (FigureObject *o = last_before ? last_before->next : list->first; o && n < list->count; o = o->next) {
            read[n++] = o;
            // Only actions, buttons and generic commands hold scripts.
            scripted |= o->kind == KIND_ACTION || is_button_kind(o->kind) || o->generic_command != nullptr;
        }
        if (scripted) ok = remap_action_script_ids(read, n) == 1;
    }
    release_block(read);
    if (ok && carrier) ok = read_object_action_text(carrier, &options->remapped_command) == 1;
    if (carrier) delete_object_cascade(list, &carrier, handler, list->owner);
    if (!ok && options) {
        release_block(options->remapped_command);
        options->remapped_command = nullptr;
    }
    return ok ? 1 : 0;
}

} // namespace

int read_memory_source_byte(void *source, char *out) {
    FigureMemorySource *memory = static_cast<FigureMemorySource *>(source);
    if (!memory || !out || !memory->data || memory->position >= memory->size) return 0;
    *out = memory->data[memory->position++];
    return 1;
}

FigureObject *find_object_by_file_id(const FileIdTable *cache, const ObjectList *list, int id) {
    if (id <= 0) return nullptr;
    if (cache && id < cache->capacity && cache->objects && cache->objects[id]) return cache->objects[id];
    for (FigureObject *object = list ? list->first : nullptr; object; object = object->next)
        if (object->file_id == id) return object;
    return nullptr;
}

int count_arguments(const char *text) {
    int count = 0;
    for (const char *p = text; p && *p; ++p)
        if (*p == ',') ++count;
    return count;
}

int read_figure_text(ObjectList *list, FigureReadOptions *options, FigureByteSource source, void *source_data) {
    if (options) {
        options->remapped_command = nullptr;
        options->walk_left = 0;
        options->handed = nullptr;
        options->handed_count = 0;
    }
    if (!list || !source) return 0;
    if (g_read_depth >= FIGURE_TEXT_MAX_DEPTH) return 0;
    ++g_read_depth;

    ReadContext context;
    zero_block(sizeof context, &context);
    context.list = list;
    context.script_notes_before = list->script_notes;
    context.id_notes_before = list->id_notes;
    FigureObject *last_before = list->last;
    int result = 0;
    // A buffer that got no memory reports success with no data.
    if (init_string_buffer(&context.statement, 256) && context.statement.data) {
        int found = find_start_tag(source, source_data, &context.statement);
        if (found == 0) {
            result = 1;
        } else if (found == 1) {
            for (FigureObject *object = list->first; object; object = object->next) object->file_id = 0;
            context.statement.length = 0;
            context.statement.data[0] = '\0';
            result = read_statements(&context, source, source_data);
            // Without a script among the objects read nor a caller's command
            // there is nothing to renumber, and no id changed since the walk:
            // fewer than two ids cannot repeat.
            int walked_ids = 0;
            // Some finishing steps cannot tell that memory ran out (a macro
            // left unmerged, runtime ids left repeated): a failure among
            // them makes no whole read.
            const unsigned long failures = count_allocation_failures();
            if (result == 1) {
                finish_read(&context, last_before, options);
                walked_ids = !context.scripted && !(options && options->button_command);
                if (!walked_ids) result = renumber_action_references(list, last_before, options);
            }
            if (result == 1 && (!walked_ids || context.with_id >= 2)) make_object_ids_unique(list);
            if (result == 1 && count_allocation_failures() != failures) {
                result = 0;
                if (options) {
                    release_block(options->remapped_command);
                    options->remapped_command = nullptr;
                }
            }
            if (result != 1) {
                settle_handed_descriptions(context.handed, context.handed_count, 0);
                context.handed = nullptr;
                roll_back(list, last_before);
                for (FigureObject *object = list->first; object; object = object->next) object->file_id = 0;
                if (options) options->walk_left = 0;
            }
        }
    }
    free_string_buffer(&context.statement);
    release_block(context.ids.objects);
    release_block(context.macros.items);
    release_block(context.containers.items);
    if (options && context.handed) {
        options->handed = context.handed;
        options->handed_count = context.handed_count;
    } else if (context.handed) {
        settle_handed_descriptions(context.handed, context.handed_count, 1);
    }
    --g_read_depth;
    return result;
}

void keep_handed_descriptions(FigureReadOptions *options) {
    if (!options) return;
    settle_handed_descriptions(options->handed, options->handed_count, 1);
    options->handed = nullptr;
    options->handed_count = 0;
}

void take_back_handed_descriptions(FigureReadOptions *options) {
    if (!options) return;
    settle_handed_descriptions(options->handed, options->handed_count, 0);
    options->handed = nullptr;
    options->handed_count = 0;
}

// ---------------------------------------------------------------------------
// Macros: the definition's figure text read into the macro's private list.

namespace {

FigureObject **locate_by_file_ids(FigureObject *const *by_id, int highest, const int *ids, int count) {
    FigureObject **found = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)count));
    if (!found) return nullptr;
    for (int i = 0; i < count; ++i) {
        found[i] = ids[i] > 0 && ids[i] <= highest ? by_id[ids[i]] : nullptr;
        if (!found[i]) {
            release_block(found);
            return nullptr;
        }
    }
    return found;
}

} // namespace

int evaluate_macro(MacroData *data) {
    if (!data) return 0;
    free_macro_private_objects(data);
    if (!data->text || data->initial_count < 1 || data->final_count < 1 || !data->initial_ids || !data->final_ids)
        return 0;
    ObjectList *list = create_object_list();
    if (!list) return 0;
    FigureMemorySource source = {0, data->text_length > 0 ? data->text_length : (int)strlen(data->text), data->text};
    int highest = 0;
    FigureObject **by_id = nullptr;
    if (read_figure_text(list, nullptr, read_memory_source_byte, &source) == 1) {
        for (FigureObject *o = list->first; o; o = o->next)
            if (o->file_id > highest) highest = o->file_id;
        by_id = static_cast<FigureObject **>(allocate_cleared(sizeof(FigureObject *) * (size_t)(highest + 1)));
        if (by_id)
            for (FigureObject *o = list->first; o; o = o->next)
                if (o->file_id > 0) by_id[o->file_id] = o;
    }
    FigureObject **initials = by_id ? locate_by_file_ids(by_id, highest, data->initial_ids, data->initial_count) : nullptr;
    FigureObject **finals = initials ? locate_by_file_ids(by_id, highest, data->final_ids, data->final_count) : nullptr;
    release_block(by_id);
    if (!finals) {
        release_block(initials);
        free_object_list(&list, nullptr, nullptr);
        return 0;
    }
    data->objects = list;
    data->initial_objects = initials;
    data->final_objects = finals;
    // Ids naming one object twice (an input given twice, an input that is
    // also an output) make no macro: an instance would drop an input.
    if (!check_macro_lists(data, 1)) {
        free_macro_private_objects(data);
        return 0;
    }
    evaluate_all_objects(list, nullptr);
    return 1;
}
