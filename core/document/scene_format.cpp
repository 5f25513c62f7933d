// The <scene> text of a 3D model: the streaming reader over expat and the
// writer (see model3d.h). Scene texts come from documents, so the reader
// checks every count, index and byte it is given and keeps nothing of a text
// it refuses.
#include "core/document/model3d.h"

#include "core/document/base64.h"
#include "core/base/c_locale_numbers.h"
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"

#include <expat.h>
#include <float.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

// ---------------------------------------------------------------------------
// Keywords.

// Element numbers of the format (0 is outside the root).
enum SceneKeyword {
    SCENE_NONE = 0,
    SCENE_SCENE = 1,
    SCENE_MATERIALS = 2,
    SCENE_MATERIAL = 3,
    SCENE_MATERIAL_ID = 4,
    SCENE_TEXTURES = 5,
    SCENE_TEXTURE = 6,
    SCENE_TEXTURE_ID = 7,
    SCENE_OBJECTS = 8,
    SCENE_OBJECT = 9,
    SCENE_AMBIANT = 10,
    SCENE_DIFFUSE = 11,
    SCENE_SPECULAR = 12,
    SCENE_SHININESS = 13,
    SCENE_VERTICES = 14,
    SCENE_TRIANGLES = 15,
    SCENE_NORMALS = 16,
    SCENE_UVS = 17,
    SCENE_VERSION = 18,
    SCENE_PREVIEW = 19
};

struct SceneKeywordRow {
    const char *name;
    int number;
    int parent;  // the only element it may open inside
};

static const SceneKeywordRow SCENE_KEYWORDS[] = {
    {"scene", SCENE_SCENE, SCENE_NONE},
    {"materials", SCENE_MATERIALS, SCENE_SCENE},
    {"material", SCENE_MATERIAL, SCENE_MATERIALS},
    {"material_id", SCENE_MATERIAL_ID, SCENE_OBJECT},
    {"textures", SCENE_TEXTURES, SCENE_SCENE},
    {"texture", SCENE_TEXTURE, SCENE_TEXTURES},
    {"texture_id", SCENE_TEXTURE_ID, SCENE_MATERIAL},
    {"objects", SCENE_OBJECTS, SCENE_SCENE},
    {"object", SCENE_OBJECT, SCENE_OBJECTS},
    {"ambiant", SCENE_AMBIANT, SCENE_MATERIAL},
    {"diffuse", SCENE_DIFFUSE, SCENE_MATERIAL},
    {"specular", SCENE_SPECULAR, SCENE_MATERIAL},
    {"shininess", SCENE_SHININESS, SCENE_MATERIAL},
    {"vertices", SCENE_VERTICES, SCENE_OBJECT},
    {"triangles", SCENE_TRIANGLES, SCENE_OBJECT},
    {"normals", SCENE_NORMALS, SCENE_OBJECT},
    {"uvs", SCENE_UVS, SCENE_OBJECT},
    {"version", SCENE_VERSION, SCENE_SCENE},
    {"preview", SCENE_PREVIEW, SCENE_SCENE},
};

static const SceneKeywordRow *find_scene_keyword(const char *name) {
    for (const SceneKeywordRow &row : SCENE_KEYWORDS)
        if (strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

// What the reader does with the text of the current element.
enum SceneTextKind { TEXT_IGNORED, TEXT_REALS, TEXT_INTEGERS, TEXT_INDEX, TEXT_BASE64 };

// ---------------------------------------------------------------------------
// Reader.

// The least text that each declared item needs, so that a count the text could
// never fill is refused before its array is allocated: an element of a list
// ("<object id=\"0\"/>"), two characters a number, four base64 letters for
// three bytes.
static const int64_t TEXT_PER_ELEMENT = 16;
static const int64_t TEXT_PER_NUMBER = 2;

// Longest number the reader parses: "%lf" of the largest double takes 316
// characters; a longer one is not a number of this format.
static const int NUMBER_TEXT_MAX = 400;

// Index arrays hold this until the text gives an index.
static const int64_t NO_INDEX = INT64_MIN;

struct SceneReader {
    XML_Parser parser;
    Model3D *model;
    int64_t text_left;        // text length not yet claimed by declared counts
    int failed;
    int element;              // current SceneKeyword
    unsigned scene_seen;      // bits (1 << keyword) of the children of scene seen
    unsigned *texture_seen;   // per texture, per material and per mesh: the
    unsigned *material_seen;  // element itself and its children seen
    unsigned *mesh_seen;
    int64_t *texture_of_material;  // indices given by the text, resolved at the end
    int64_t *material_of_mesh;
    int material;             // current material, mesh and texture
    int mesh;
    int texture;
    // Where the text of the current element goes.
    int text_kind;
    double *reals;
    int *integers;
    int64_t *index;
    unsigned char *bytes;
    int64_t limit;            // numbers (or bytes) it takes
    int64_t running;          // numbers (or bytes) read so far
    Base64Stream base64;      // holds a group split across character-data calls
    // A number split across character-data calls.
    char token[NUMBER_TEXT_MAX + 1];
    int token_length;         // at most NUMBER_TEXT_MAX + 1
};

static void refuse(SceneReader *reader) {
    if (reader->failed) return;
    reader->failed = 1;
    XML_StopParser(reader->parser, XML_FALSE);
}

// Claims text for count items of the given size; 0 when the text is too short.
static int claim_text(SceneReader *reader, int64_t count, int64_t text_per_item) {
    const int64_t needed = count * text_per_item;
    if (needed > reader->text_left) return 0;
    reader->text_left -= needed;
    return 1;
}

static int is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Numbers are split at blanks, commas, tabs, CR and LF.
struct SeparatorTable {
    unsigned char is_separator[256];
    SeparatorTable() {
        memset(is_separator, 0, sizeof is_separator);
        for (const char *c = " ,\t\r\n"; *c; ++c) is_separator[(unsigned char)*c] = 1;
    }
};
static const SeparatorTable SEPARATORS;

static int is_separator(char c) { return SEPARATORS.is_separator[(unsigned char)c]; }

// The leading integer of [text, end), as atoi reads it (blanks, a sign,
// digits; no digits read as 0); 0 when it does not fit an int.
static int parse_integer(const char *text, const char *end, int *out) {
    while (text < end && is_space(*text)) ++text;
    int negative = 0;
    if (text < end && (*text == '+' || *text == '-')) negative = *text++ == '-';
    int64_t value = 0;
    for (; text < end && *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > (int64_t)INT_MAX + 1) return 0;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return 0;
    *out = (int)value;
    return 1;
}

// Exact powers of ten up to the largest a double holds exactly.
static const double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
static const int64_t EXACT_MANTISSA_MAX = (int64_t)1 << 53;
// Digits that always fit the 64-bit mantissa.
static const int MANTISSA_DIGITS_MAX = 18;

// GL draws a model in single precision: a larger number would reach it as
// infinite, and the model would show nothing while its frame still stood.
static int is_drawable_real(double value) { return fabs(value) <= FLT_MAX; }

// The leading real of [token, end), as atof reads it in the C locale (no
// number reads as 0); 0 for a value that is not finite, beyond what GL
// draws with, or a token too long to be a number of this format.
static int parse_real(const char *token, const char *end, double *out) {
    if (end - token > NUMBER_TEXT_MAX) return 0;
    char copy[NUMBER_TEXT_MAX + 1];
    memcpy(copy, token, (size_t)(end - token));
    copy[end - token] = '\0';
    const double value = parse_c_locale_double(copy, nullptr);
    if (!is_drawable_real(value)) return 0;
    *out = value;
    return 1;
}

// Stores the number [begin, end), if the current element still takes one.
static void store_number(SceneReader *reader, const char *begin, const char *end) {
    if (reader->running >= reader->limit) return;  // numbers beyond the count are ignored
    if (reader->text_kind == TEXT_REALS) {
        if (!parse_real(begin, end, &reader->reals[reader->running])) return refuse(reader);
    } else {
        int value = 0;
        if (!parse_integer(begin, end, &value)) return refuse(reader);
        if (reader->text_kind == TEXT_INTEGERS)
            reader->integers[reader->running] = value;
        else
            *reader->index = value;
    }
    ++reader->running;
}

// Stores the number that the previous pieces of text began, if any.
static void finish_token(SceneReader *reader) {
    if (reader->token_length == 0) return;
    const int length = reader->token_length;
    reader->token_length = 0;
    store_number(reader, reader->token, reader->token + length);
}

// Keeps the start of a number that the next piece may continue. A token
// longer than any number is kept one character too long, so that it is
// known to be one.
static void hold_token(SceneReader *reader, const char *begin, const char *end) {
    int room = NUMBER_TEXT_MAX + 1 - reader->token_length;
    int count = (int)(end - begin) < room ? (int)(end - begin) : room;
    memcpy(reader->token + reader->token_length, begin, (size_t)count);
    reader->token_length += count;
}

// Multiplying by these is exact, and keeps -0.000000 as -0.
static const double SIGNS[2] = {1.0, -1.0};

// The numbers of one piece of text are parsed as they are scanned: the plain
// decimals that the writer makes ("-12.360784") and plain integers take one
// pass; anything else goes to the general parsers. A token that ends the
// piece is held, since the next piece may continue it.
static const char *read_reals(SceneReader *reader, const char *p, const char *end) {
    double *reals = reader->reals;
    int64_t running = reader->running;
    const int64_t limit = reader->limit;
    while (running < limit) {
        while (p < end && is_separator(*p)) ++p;
        if (p == end) break;
        const char *begin = p;
        int negative = 0;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        // The mantissa wraps after 19 digits; such numbers take the general parser.
        uint64_t mantissa = 0;
        const char *digits_begin = p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) mantissa = mantissa * 10 + (uint64_t)(*p - '0');
        int digits = (int)(p - digits_begin), decimals = 0;
        if (p < end && *p == '.') {
            const char *decimals_begin = ++p;
            for (; p < end && *p >= '0' && *p <= '9'; ++p) mantissa = mantissa * 10 + (uint64_t)(*p - '0');
            decimals = (int)(p - decimals_begin);
            digits += decimals;
        }
        if (p < end && is_separator(*p) && digits > 0 && digits <= MANTISSA_DIGITS_MAX &&
            mantissa <= (uint64_t)EXACT_MANTISSA_MAX && decimals <= 22) {
            const double value = (double)mantissa / EXACT_POWERS_OF_TEN[decimals];
            reals[running++] = value * SIGNS[negative];
            continue;
        }
        while (p < end && !is_separator(*p)) ++p;
        if (p == end) {
            p = begin;
            break;
        }
        if (!parse_real(begin, p, &reals[running++])) {
            refuse(reader);
            return end;
        }
    }
    reader->running = running;
    return p;
}

static const char *read_integers(SceneReader *reader, const char *p, const char *end) {
    int *integers = reader->integers;
    int64_t running = reader->running;
    const int64_t limit = reader->limit;
    // Nine digits always fit an int.
    const int plain_digits_max = 9;
    while (running < limit) {
        while (p < end && is_separator(*p)) ++p;
        if (p == end) break;
        const char *begin = p;
        int negative = 0;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        int value = 0, digits = 0;
        for (; p < end && *p >= '0' && *p <= '9' && digits < plain_digits_max; ++p, ++digits)
            value = value * 10 + (*p - '0');
        if (p < end && is_separator(*p) && digits > 0) {
            integers[running++] = negative ? -value : value;
            continue;
        }
        while (p < end && !is_separator(*p)) ++p;
        if (p == end) {
            p = begin;
            break;
        }
        if (!parse_integer(begin, p, &integers[running++])) {
            refuse(reader);
            return end;
        }
    }
    reader->running = running;
    return p;
}

static void read_numbers(SceneReader *reader, const char *text, int length) {
    const char *p = text, *end = text + length;
    if (reader->token_length > 0) {
        const char *stop = p;
        while (stop < end && !is_separator(*stop)) ++stop;
        hold_token(reader, p, stop);
        if (stop == end) return;
        finish_token(reader);
        p = stop;
    }
    if (reader->text_kind == TEXT_REALS) p = read_reals(reader, p, end);
    if (reader->text_kind == TEXT_INTEGERS) p = read_integers(reader, p, end);
    while (!reader->failed && reader->running < reader->limit) {
        while (p < end && is_separator(*p)) ++p;
        if (p == end) return;
        const char *begin = p;
        while (p < end && !is_separator(*p)) ++p;
        if (p == end) return hold_token(reader, begin, end);
        store_number(reader, begin, p);
    }
}

static void read_base64(SceneReader *reader, const char *text, int length) {
    const int written = base64_decode_piece(&reader->base64, text, length, reader->bytes + reader->running,
                                            (int)(reader->limit - reader->running));
    if (written < 0) return refuse(reader);
    reader->running += written;
}

void XMLCALL on_scene_text(void *data, const XML_Char *text, int length) {
    SceneReader *reader = static_cast<SceneReader *>(data);
    if (reader->failed) return;
    if (reader->text_kind == TEXT_BASE64)
        read_base64(reader, text, length);
    else if (reader->text_kind != TEXT_IGNORED)
        read_numbers(reader, text, length);
}

// The value of the attribute at that position (0 the first); 0 when missing.
static int attribute_at(const XML_Char **attributes, int position, int *out) {
    for (int i = 0; i <= position; ++i)
        if (!attributes[2 * i]) return 0;
    const char *value = attributes[2 * position + 1];
    return parse_integer(value, value + strlen(value), out);
}

// Marks a child element seen in its parent's mask; 0 when it was seen before.
static int mark_seen(unsigned *mask, int keyword) {
    const unsigned bit = 1u << keyword;
    if (*mask & bit) return 0;
    *mask |= bit;
    return 1;
}

// The id of a list entry: in range, and its element not seen before.
static int open_entry(SceneReader *reader, const XML_Char **attributes, unsigned count, unsigned *seen,
                      int keyword, int *out) {
    int id = 0;
    if (!attribute_at(attributes, 0, &id) || id < 0 || (unsigned)id >= count) return 0;
    if (!mark_seen(&seen[id], keyword)) return 0;
    *out = id;
    return 1;
}

// Allocates a list of entries and its seen masks from the count attribute.
static int open_list(SceneReader *reader, const XML_Char **attributes, size_t entry_size, void **entries,
                     unsigned **seen, unsigned *count) {
    int n = 0;
    if (!attribute_at(attributes, 0, &n) || n < 0 || !claim_text(reader, n, TEXT_PER_ELEMENT)) return 0;
    *count = (unsigned)n;
    if (n == 0) return 1;
    *entries = alloc_zeroed_block((size_t)n * entry_size);
    *seen = static_cast<unsigned *>(alloc_zeroed_block((size_t)n * sizeof(unsigned)));
    return *entries && *seen;
}

static int open_index_list(int64_t **index, unsigned count) {
    if (count == 0) return 1;
    *index = static_cast<int64_t *>(allocate_block((size_t)count * sizeof(int64_t)));
    if (!*index) return 0;
    for (unsigned i = 0; i < count; ++i) (*index)[i] = NO_INDEX;
    return 1;
}

// A list of numbers in the current mesh: count items of `width` numbers each.
static int open_numbers(SceneReader *reader, const XML_Char **attributes, int width, unsigned *count) {
    int n = 0;
    if (!attribute_at(attributes, 0, &n) || n < 0 || !claim_text(reader, (int64_t)n * width, TEXT_PER_NUMBER))
        return 0;
    *count = (unsigned)n;
    reader->limit = (int64_t)n * width;
    return 1;
}

static void start_reals(SceneReader *reader, double *reals) {
    reader->text_kind = TEXT_REALS;
    reader->reals = reals;
}

// A base64 block of size bytes, read into a new zero-filled block.
static int open_bytes(SceneReader *reader, int size, unsigned char **bytes) {
    if (size < 0 || !claim_text(reader, ((int64_t)size + 2) / 3, 4)) return 0;
    if (size > 0 && !(*bytes = static_cast<unsigned char *>(alloc_zeroed_block((size_t)size)))) return 0;
    reader->text_kind = TEXT_BASE64;
    reader->bytes = *bytes;
    reader->limit = size;
    return 1;
}

// Opens one known element inside its parent; 0 refuses the text.
static int open_element(SceneReader *reader, int keyword, const XML_Char **attributes) {
    Model3D *model = reader->model;
    ModelMesh *mesh = reader->mesh >= 0 ? &model->meshes[reader->mesh] : nullptr;
    switch (keyword) {
        case SCENE_SCENE:
            return mark_seen(&reader->scene_seen, SCENE_SCENE);
        case SCENE_VERSION:
            return 1;
        case SCENE_PREVIEW: {
            int size = 0;
            if (!mark_seen(&reader->scene_seen, keyword) || !attribute_at(attributes, 0, &size)) return 0;
            model->preview_size = size;
            return open_bytes(reader, size, &model->preview);
        }
        case SCENE_TEXTURES:
            return mark_seen(&reader->scene_seen, keyword) &&
                   open_list(reader, attributes, sizeof(ModelTexture), (void **)&model->textures,
                             &reader->texture_seen, &model->texture_count);
        case SCENE_MATERIALS:
            return mark_seen(&reader->scene_seen, keyword) &&
                   open_list(reader, attributes, sizeof(ModelMaterial), (void **)&model->materials,
                             &reader->material_seen, &model->material_count) &&
                   open_index_list(&reader->texture_of_material, model->material_count);
        case SCENE_OBJECTS:
            return mark_seen(&reader->scene_seen, keyword) &&
                   open_list(reader, attributes, sizeof(ModelMesh), (void **)&model->meshes, &reader->mesh_seen,
                             &model->mesh_count) &&
                   open_index_list(&reader->material_of_mesh, model->mesh_count);
        case SCENE_TEXTURE: {
            int size = 0;
            if (!open_entry(reader, attributes, model->texture_count, reader->texture_seen, keyword,
                            &reader->texture) ||
                !attribute_at(attributes, 1, &size))
                return 0;
            ModelTexture *texture = &model->textures[reader->texture];
            texture->size = size;
            return open_bytes(reader, size, &texture->data);
        }
        case SCENE_MATERIAL:
            return open_entry(reader, attributes, model->material_count, reader->material_seen, keyword,
                              &reader->material);
        case SCENE_OBJECT:
            return open_entry(reader, attributes, model->mesh_count, reader->mesh_seen, keyword, &reader->mesh);
        case SCENE_TEXTURE_ID:
        case SCENE_MATERIAL_ID: {
            const int of_material = keyword == SCENE_TEXTURE_ID;
            unsigned *seen = of_material ? &reader->material_seen[reader->material] : &reader->mesh_seen[reader->mesh];
            if (!mark_seen(seen, keyword)) return 0;
            reader->text_kind = TEXT_INDEX;
            reader->index = of_material ? &reader->texture_of_material[reader->material]
                                        : &reader->material_of_mesh[reader->mesh];
            reader->limit = 1;
            return 1;
        }
        case SCENE_AMBIANT:
        case SCENE_DIFFUSE:
        case SCENE_SPECULAR: {
            if (!mark_seen(&reader->material_seen[reader->material], keyword)) return 0;
            ModelMaterial *material = &model->materials[reader->material];
            start_reals(reader, keyword == SCENE_AMBIANT   ? material->ambiant
                                : keyword == SCENE_DIFFUSE ? material->diffuse
                                                           : material->specular);
            reader->limit = 3;
            return 1;
        }
        case SCENE_SHININESS:
            return 1;
        case SCENE_VERTICES:
        case SCENE_NORMALS:
        case SCENE_UVS: {
            if (!mark_seen(&reader->mesh_seen[reader->mesh], keyword)) return 0;
            const int width = keyword == SCENE_UVS ? 2 : 3;
            unsigned *count = keyword == SCENE_VERTICES  ? &mesh->vertex_count
                              : keyword == SCENE_NORMALS ? &mesh->normal_count
                                                         : &mesh->uv_count;
            double **array = keyword == SCENE_VERTICES  ? &mesh->vertices
                             : keyword == SCENE_NORMALS ? &mesh->normals
                                                        : &mesh->uvs;
            if (!open_numbers(reader, attributes, width, count)) return 0;
            const size_t bytes = (size_t)*count * width * sizeof(double);
            if (*count > 0 && !(*array = static_cast<double *>(alloc_zeroed_block(bytes)))) return 0;
            start_reals(reader, *array);
            return 1;
        }
        case SCENE_TRIANGLES: {
            if (!mark_seen(&reader->mesh_seen[reader->mesh], keyword)) return 0;
            if (!open_numbers(reader, attributes, 3, &mesh->triangle_count)) return 0;
            const size_t bytes = (size_t)mesh->triangle_count * 3 * sizeof(int);
            if (mesh->triangle_count > 0 && !(mesh->triangles = static_cast<int *>(alloc_zeroed_block(bytes)))) return 0;
            reader->text_kind = TEXT_INTEGERS;
            reader->integers = mesh->triangles;
            return 1;
        }
    }
    return 0;
}

static void close_text(SceneReader *reader) {
    reader->text_kind = TEXT_IGNORED;
    reader->reals = nullptr;
    reader->integers = nullptr;
    reader->index = nullptr;
    reader->bytes = nullptr;
    reader->limit = 0;
    reader->running = 0;
    memset(&reader->base64, 0, sizeof reader->base64);
}

void XMLCALL on_scene_start(void *data, const XML_Char *name, const XML_Char **attributes) {
    SceneReader *reader = static_cast<SceneReader *>(data);
    if (reader->failed) return;
    finish_token(reader);
    const SceneKeywordRow *row = find_scene_keyword(name);
    if (!row) return;  // unknown: its text belongs to the enclosing element
    if (row->parent != reader->element) return refuse(reader);
    reader->element = row->number;
    close_text(reader);
    if (!open_element(reader, row->number, attributes)) refuse(reader);
}

void XMLCALL on_scene_end(void *data, const XML_Char *name) {
    SceneReader *reader = static_cast<SceneReader *>(data);
    if (reader->failed) return;
    finish_token(reader);
    const SceneKeywordRow *row = find_scene_keyword(name);
    if (!row) return;
    // A base64 text cut inside a group is damaged.
    if (reader->text_kind == TEXT_BASE64 && !base64_stream_complete(&reader->base64)) return refuse(reader);
    close_text(reader);
    reader->element = row->parent;
}

// A DTD could declare entities that expand without bound; scenes never have one.
void XMLCALL refuse_scene_doctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int) {
    refuse(static_cast<SceneReader *>(data));
}

// Turns the indices the text gave into references; 0 when one is out of range.
static int resolve_references(SceneReader *reader) {
    Model3D *model = reader->model;
    for (unsigned i = 0; i < model->material_count; ++i) {
        const int64_t t = reader->texture_of_material[i];
        if (t == NO_INDEX) continue;
        if (t < 0 || t >= model->texture_count) return 0;
        model->materials[i].texture = &model->textures[t];
    }
    for (unsigned i = 0; i < model->mesh_count; ++i) {
        ModelMesh *mesh = &model->meshes[i];
        const int64_t m = reader->material_of_mesh[i];
        if (m != NO_INDEX) {
            if (m < 0 || m >= model->material_count) return 0;
            mesh->material = &model->materials[m];
        }
        for (unsigned k = 0; k < 3 * mesh->triangle_count; ++k)
            if (mesh->triangles[k] < 0 || (unsigned)mesh->triangles[k] >= mesh->vertex_count) return 0;
    }
    return 1;
}

// 1 when the vertices span a box of finite size: vertices far out on both
// sides (-1e308 and 1e308) are finite each, yet a model that wide has no
// size to place it by and could be neither drawn nor picked.
static int has_finite_extent(const Model3D *model) {
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    int any = 0;
    for (unsigned m = 0; m < model->mesh_count; ++m) {
        const ModelMesh *mesh = &model->meshes[m];
        for (unsigned v = 0; v < mesh->vertex_count && mesh->vertices; ++v)
            for (int axis = 0; axis < 3; ++axis) {
                const double value = mesh->vertices[3 * v + axis];
                if (!any || value < low[axis]) low[axis] = value;
                if (!any || value > high[axis]) high[axis] = value;
                if (axis == 2) any = 1;
            }
    }
    for (int axis = 0; axis < 3; ++axis)
        if (!isfinite(high[axis] - low[axis])) return 0;
    return 1;
}

Model3D *read_scene_model(const char *text, int length) {
    if (!text || length < 0) return nullptr;
    Model3D *model = static_cast<Model3D *>(alloc_zeroed_block(sizeof(Model3D)));
    if (!model) return nullptr;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        free_model3d(model);
        return nullptr;
    }
    SceneReader reader;
    memset(&reader, 0, sizeof reader);
    reader.parser = parser;
    reader.model = model;
    reader.text_left = length;
    reader.material = reader.mesh = reader.texture = -1;
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, on_scene_start, on_scene_end);
    XML_SetCharacterDataHandler(parser, on_scene_text);
    XML_SetStartDoctypeDeclHandler(parser, refuse_scene_doctype);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    const int parsed = XML_Parse(parser, text, length, 1) == XML_STATUS_OK;
    XML_ParserFree(parser);

    const int sound = parsed && !reader.failed && (reader.scene_seen & (1u << SCENE_SCENE)) &&
                      resolve_references(&reader) && has_finite_extent(model);
    release_block(reader.texture_seen);
    release_block(reader.material_seen);
    release_block(reader.mesh_seen);
    release_block(reader.texture_of_material);
    release_block(reader.material_of_mesh);
    if (!sound) {
        free_model3d(model);
        return nullptr;
    }
    compute_model3d_bounds(model);
    find_model3d_windings(model);
    return model;
}

// ---------------------------------------------------------------------------
// Writer.

// Items of a number list on one line.
static const int ITEMS_PER_LINE = 64;

static int all_drawable(const double *values, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
        if (!is_drawable_real(values[i])) return 0;
    return 1;
}

static int fits_count(unsigned count) { return count <= (unsigned)INT_MAX; }

// 1 when the model is one that read_scene_model would give back.
static int is_writable_model(const Model3D *model) {
    if (!fits_count(model->mesh_count) || !fits_count(model->material_count) || !fits_count(model->texture_count))
        return 0;
    if ((model->mesh_count && !model->meshes) || (model->material_count && !model->materials) ||
        (model->texture_count && !model->textures))
        return 0;
    for (unsigned i = 0; i < model->texture_count; ++i)
        if (model->textures[i].size < 0) return 0;
    for (unsigned i = 0; i < model->material_count; ++i) {
        const ModelMaterial *material = &model->materials[i];
        const ModelTexture *texture = material->texture;
        if (texture && (texture < model->textures || texture >= model->textures + model->texture_count)) return 0;
        if (!all_drawable(material->ambiant, 3) || !all_drawable(material->diffuse, 3) ||
            !all_drawable(material->specular, 3))
            return 0;
    }
    for (unsigned i = 0; i < model->mesh_count; ++i) {
        const ModelMesh *mesh = &model->meshes[i];
        const ModelMaterial *material = mesh->material;
        if (material && (material < model->materials || material >= model->materials + model->material_count))
            return 0;
        if (!fits_count(mesh->vertex_count) || !fits_count(mesh->normal_count) || !fits_count(mesh->uv_count) ||
            !fits_count(mesh->triangle_count))
            return 0;
        if ((mesh->vertex_count && !mesh->vertices) || (mesh->normal_count && !mesh->normals) ||
            (mesh->triangle_count && !mesh->triangles))
            return 0;
        if (!all_drawable(mesh->vertices, 3 * (int64_t)mesh->vertex_count) ||
            !all_drawable(mesh->normals, 3 * (int64_t)mesh->normal_count) ||
            (mesh->uvs && !all_drawable(mesh->uvs, 2 * (int64_t)mesh->uv_count)))
            return 0;
        for (int64_t k = 0; k < 3 * (int64_t)mesh->triangle_count; ++k)
            if (mesh->triangles[k] < 0 || (unsigned)mesh->triangles[k] >= mesh->vertex_count) return 0;
    }
    return has_finite_extent(model);
}

// A base64 block of an element body: the lines, then the line feed that closes them.
static int write_base64_block(TextBuffer *buffer, int size, const unsigned char *bytes) {
    return base64_encode_lines(buffer, "\t\t\t", bytes ? size : 0, bytes) == 1 && append_text(buffer, "\n") == 1;
}

static int write_number_lines(TextBuffer *buffer, const char *name, unsigned count, int width, const double *reals,
                              const int *integers) {
    if (append_text_format(buffer, "\t\t\t<%s count=\"%d\">\n", name, (int)count) != 1) return 0;
    for (unsigned item = 0; item < count; ++item) {
        if (item % ITEMS_PER_LINE == 0 && append_text(buffer, "\t\t\t\t") != 1) return 0;
        int result;
        if (integers) {
            const int *t = integers + 3 * item;
            result = append_text_format(buffer, "%d %d %d ", t[0], t[1], t[2]);
        } else if (width == 3) {
            const double *v = reals + 3 * item;
            result = append_text_format(buffer, "%lf %lf %lf ", v[0], v[1], v[2]);
        } else {
            const double *v = reals + 2 * item;
            result = append_text_format(buffer, "%lf %lf ", v[0], v[1]);
        }
        if (result != 1) return 0;
        if ((item % ITEMS_PER_LINE == ITEMS_PER_LINE - 1 || item + 1 == count) && append_text(buffer, "\n") != 1)
            return 0;
    }
    return append_text_format(buffer, "\t\t\t</%s>\n", name) == 1;
}

static int write_textures(TextBuffer *buffer, const Model3D *model) {
    if (model->texture_count == 0) return 1;
    if (append_text_format(buffer, "\t<textures count=\"%d\">\n", (int)model->texture_count) != 1) return 0;
    for (unsigned i = 0; i < model->texture_count; ++i) {
        const ModelTexture *texture = &model->textures[i];
        const int size = texture->data ? texture->size : 0;
        if (append_text_format(buffer, "\t\t<texture id=\"%d\" size=\"%d\">\n", (int)i, size) != 1 ||
            !write_base64_block(buffer, size, texture->data) || append_text(buffer, "\t\t</texture>\n") != 1)
            return 0;
    }
    return append_text(buffer, "\t</textures>\n") == 1;
}

static int write_colour(TextBuffer *buffer, const char *name, const double colour[3]) {
    return append_text_format(buffer, "\t\t\t<%s>%lf %lf %lf</%s>\n", name, colour[0], colour[1], colour[2], name) ==
           1;
}

static int write_materials(TextBuffer *buffer, const Model3D *model) {
    if (model->material_count == 0) return 1;
    if (append_text_format(buffer, "\t<materials count=\"%d\">\n", (int)model->material_count) != 1) return 0;
    for (unsigned i = 0; i < model->material_count; ++i) {
        const ModelMaterial *material = &model->materials[i];
        if (append_text_format(buffer, "\t\t<material id=\"%d\">\n", (int)i) != 1) return 0;
        const int texture = material->texture ? (int)(material->texture - model->textures) : -1;
        if (texture >= 0 && append_text_format(buffer, "\t\t\t<texture_id>%d</texture_id>\n", texture) != 1) return 0;
        if (!write_colour(buffer, "ambiant", material->ambiant) ||
            !write_colour(buffer, "diffuse", material->diffuse) ||
            !write_colour(buffer, "specular", material->specular) ||
            append_text_format(buffer, "\t\t\t<shininess>%f</shininess>\n", (double)material->shininess) != 1 ||
            append_text(buffer, "\t\t</material>\n") != 1)
            return 0;
    }
    return append_text(buffer, "\t</materials>\n") == 1;
}

static int write_meshes(TextBuffer *buffer, const Model3D *model) {
    if (model->mesh_count == 0) return 1;
    if (append_text_format(buffer, "\t<objects count=\"%d\">\n", (int)model->mesh_count) != 1) return 0;
    for (unsigned i = 0; i < model->mesh_count; ++i) {
        const ModelMesh *mesh = &model->meshes[i];
        if (append_text_format(buffer, "\t\t<object id=\"%d\">\n", (int)i) != 1) return 0;
        const int material = mesh->material ? (int)(mesh->material - model->materials) : -1;
        if (material >= 0 && append_text_format(buffer, "\t\t\t<material_id>%d</material_id>\n", material) != 1)
            return 0;
        if (!write_number_lines(buffer, "vertices", mesh->vertex_count, 3, mesh->vertices, nullptr) ||
            !write_number_lines(buffer, "normals", mesh->normal_count, 3, mesh->normals, nullptr) ||
            (mesh->uvs && !write_number_lines(buffer, "uvs", mesh->uv_count, 2, mesh->uvs, nullptr)) ||
            !write_number_lines(buffer, "triangles", mesh->triangle_count, 3, nullptr, mesh->triangles) ||
            append_text(buffer, "\t\t</object>\n") != 1)
            return 0;
    }
    return append_text(buffer, "\t</objects>\n") == 1;
}

int write_scene_model(TextBuffer *buffer, const Model3D *model) {
    if (!buffer || !model || !is_writable_model(model)) return 0;
    const int start = buffer->length;
    const int has_preview = model->preview && model->preview_size > 0;
    const int written =
        append_text(buffer, "<scene>\n\t<version>1.0</version>\n") == 1 &&
        (!has_preview || (append_text_format(buffer, "\t\t<preview size=\"%d\">\n", model->preview_size) == 1 &&
                          write_base64_block(buffer, model->preview_size, model->preview) &&
                          append_text(buffer, "\t\t</preview>\n") == 1)) &&
        write_textures(buffer, model) && write_materials(buffer, model) && write_meshes(buffer, model) &&
        append_text(buffer, "</scene>\n") == 1;
    if (!written) buffer->length = start;
    return written;
}
