// The document XML reader (see document_xml_reader.h): the tag pass over
// expat, its staging record, the checks of stored values, the figure read and
// the commit that moves the staged content into the document; the author's
// stored copy.
#include "core/document/document_xml_reader.h"
#include "core/document/plain_cdata.h"

#include "core/document/base64.h"
#include "core/base/c_locale_numbers.h"
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_keywords.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_writer.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_tools.h"
#include "core/base/object_kinds.h"
#include "core/objects/action_tables.h"
#include "core/graph/object_graph.h"

#include <errno.h>
#include <expat.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Where the pass is: the element whose children are being read.
enum Context {
    CTX_IGNORE, CTX_TOP, CTX_VUV_DATA, CTX_DOCUMENT, CTX_PROPERTIES, CTX_STRUCTURE, CTX_SETTINGS,
    CTX_TOOLBAR, CTX_MEDIA_LIST, CTX_LAYOUT, CTX_LAYER_LIST, CTX_PAGE_LIST, CTX_PAGE, CTX_APPEARANCE,
    CTX_SHEET, CTX_BACKGROUND, CTX_IMAGE, CTX_PAGE_LAYERS, CTX_GRID, CTX_ATTRIBUTES, CTX_TOOL_SET,
    CTX_IMAGE_ENTRY, CTX_MODEL_ENTRY, CTX_SCENE, CTX_COPY, CTX_TEXT
};

// What a start tag does besides entering its context.
enum StartEffect {
    START_NONE, START_COLLECT, START_COPY, START_SCORE, START_LAYER_LIST, START_PAGE_LIST, START_SIZE,
    START_LAYER, START_PAGE, START_CALCULATOR, START_PALETTE, START_ANGLE, START_PAGE_LAYER,
    START_APPEARANCE_IMAGE, START_SWITCH, START_BLOCKS, START_MEDIA_ENTRY, START_VALUE, START_SCENE,
    START_STRUCTURE_ONLY, START_SETTINGS_ONLY, START_TOOLBAR, START_TOOL_SET, START_ATTRIBUTES
};

struct StartRow {
    int context;
    int tag;
    int effect;
    int next;
};

// The start tags the pass understands; any other pair is skipped whole.
const StartRow START_ROWS[] = {
    {CTX_TOP, DOC_VUV_DATA, START_NONE, CTX_VUV_DATA},
    {CTX_TOP, DOC_CPS_DOCUMENT, START_NONE, CTX_DOCUMENT},
    {CTX_VUV_DATA, DOC_CPS_DOCUMENT, START_NONE, CTX_DOCUMENT},
    {CTX_VUV_DATA, DOC_CPS_DOCUMENT_COPY, START_COPY, CTX_COPY},
    {CTX_VUV_DATA, DOC_CPS_DOCUMENT_STRUCTURE, START_STRUCTURE_ONLY, CTX_STRUCTURE},
    {CTX_VUV_DATA, DOC_CPS_SETTINGS, START_SETTINGS_ONLY, CTX_SETTINGS},
    {CTX_DOCUMENT, DOC_CPS_PROPERTIES, START_NONE, CTX_PROPERTIES},
    {CTX_DOCUMENT, DOC_CPS_DOCUMENT_STRUCTURE, START_NONE, CTX_STRUCTURE},
    {CTX_DOCUMENT, DOC_CPS_SETTINGS, START_NONE, CTX_SETTINGS},
    {CTX_DOCUMENT, DOC_CPS_TOOLBAR, START_TOOLBAR, CTX_TOOLBAR},
    {CTX_DOCUMENT, DOC_CPS_MEDIALIST, START_NONE, CTX_MEDIA_LIST},
    {CTX_TOOLBAR, DOC_TOOLSET, START_TOOL_SET, CTX_TOOL_SET},
    {CTX_TOOL_SET, DOC_TOOL, START_COLLECT, CTX_TEXT},
    {CTX_PROPERTIES, DOC_TITLE, START_COLLECT, CTX_TEXT},
    {CTX_PROPERTIES, DOC_DESCRIPTION, START_COLLECT, CTX_TEXT},
    {CTX_PROPERTIES, DOC_KEYWORDS, START_COLLECT, CTX_TEXT},
    {CTX_PROPERTIES, DOC_SCORE, START_SCORE, CTX_IGNORE},
    {CTX_PROPERTIES, DOC_ELAPSED_TIME, START_COLLECT, CTX_TEXT},
    {CTX_STRUCTURE, DOC_LAYOUT, START_NONE, CTX_LAYOUT},
    {CTX_STRUCTURE, DOC_LAYERLIST, START_LAYER_LIST, CTX_LAYER_LIST},
    {CTX_STRUCTURE, DOC_PAGELIST, START_PAGE_LIST, CTX_PAGE_LIST},
    {CTX_LAYOUT, DOC_SIZE, START_SIZE, CTX_IGNORE},
    {CTX_LAYER_LIST, DOC_LAYER, START_LAYER, CTX_IGNORE},
    {CTX_PAGE_LIST, DOC_PAGE, START_PAGE, CTX_PAGE},
    {CTX_PAGE, DOC_NAME, START_COLLECT, CTX_TEXT},
    {CTX_PAGE, DOC_ACTION, START_COLLECT, CTX_TEXT},
    {CTX_PAGE, DOC_COLOR, START_COLLECT, CTX_TEXT},
    {CTX_PAGE, DOC_APPEARANCE, START_NONE, CTX_APPEARANCE},
    {CTX_PAGE, DOC_CALCULATOR, START_CALCULATOR, CTX_IGNORE},
    {CTX_PAGE, DOC_STYLE_PALETTE, START_PALETTE, CTX_IGNORE},
    {CTX_PAGE, DOC_AZIMUTH, START_ANGLE, CTX_IGNORE},
    {CTX_PAGE, DOC_ELEVATION, START_ANGLE, CTX_IGNORE},
    {CTX_PAGE, DOC_LAYERS, START_NONE, CTX_PAGE_LAYERS},
    {CTX_PAGE, DOC_GRID, START_NONE, CTX_GRID},
    {CTX_PAGE_LAYERS, DOC_LAYER, START_PAGE_LAYER, CTX_IGNORE},
    {CTX_APPEARANCE, DOC_SHEET, START_NONE, CTX_SHEET},
    {CTX_APPEARANCE, DOC_BACKGROUND, START_NONE, CTX_BACKGROUND},
    {CTX_SHEET, DOC_COLOR, START_COLLECT, CTX_TEXT},
    {CTX_BACKGROUND, DOC_COLOR, START_COLLECT, CTX_TEXT},
    {CTX_SHEET, DOC_IMAGE, START_APPEARANCE_IMAGE, CTX_IMAGE},
    {CTX_BACKGROUND, DOC_IMAGE, START_APPEARANCE_IMAGE, CTX_IMAGE},
    {CTX_IMAGE, DOC_MD5, START_COLLECT, CTX_TEXT},
    {CTX_GRID, DOC_VISIBLE, START_COLLECT, CTX_TEXT},
    {CTX_GRID, DOC_MAGNETIC, START_COLLECT, CTX_TEXT},
    {CTX_GRID, DOC_SHAPE, START_COLLECT, CTX_TEXT},
    {CTX_GRID, DOC_SIZE, START_COLLECT, CTX_TEXT},
    {CTX_GRID, DOC_COLOR, START_COLLECT, CTX_TEXT},
    {CTX_SETTINGS, DOC_TOOLTIPS, START_SWITCH, CTX_IGNORE},
    {CTX_SETTINGS, DOC_UNDOREDO, START_SWITCH, CTX_IGNORE},
    {CTX_SETTINGS, DOC_PAGESBROWSER, START_SWITCH, CTX_IGNORE},
    {CTX_SETTINGS, DOC_BLOCKS, START_BLOCKS, CTX_IGNORE},
    {CTX_SETTINGS, DOC_DISPLAYTOOLTIPS, START_COLLECT, CTX_TEXT},
    {CTX_SETTINGS, DOC_DISPLAYBEVELBLOCKS, START_COLLECT, CTX_TEXT},
    {CTX_SETTINGS, DOC_ANIMATED, START_COLLECT, CTX_TEXT},
    {CTX_SETTINGS, DOC_LOCKED, START_COLLECT, CTX_TEXT},
    {CTX_SETTINGS, DOC_ATTRIBUTES, START_ATTRIBUTES, CTX_ATTRIBUTES},
    {CTX_ATTRIBUTES, DOC_ID, START_COLLECT, CTX_TEXT},
    {CTX_ATTRIBUTES, DOC_PENCOLOR, START_COLLECT, CTX_TEXT},
    {CTX_ATTRIBUTES, DOC_PENSIZE, START_COLLECT, CTX_TEXT},
    {CTX_ATTRIBUTES, DOC_FILLED, START_COLLECT, CTX_TEXT},
    {CTX_ATTRIBUTES, DOC_FILLCOLOR, START_COLLECT, CTX_TEXT},
    {CTX_ATTRIBUTES, DOC_POINTSHAPE, START_COLLECT, CTX_TEXT},
    {CTX_ATTRIBUTES, DOC_FONTFACE, START_COLLECT, CTX_TEXT},
    {CTX_ATTRIBUTES, DOC_FONTSIZE, START_COLLECT, CTX_TEXT},
    {CTX_MEDIA_LIST, DOC_IMAGE, START_MEDIA_ENTRY, CTX_IMAGE_ENTRY},
    {CTX_MEDIA_LIST, DOC_MODEL3D, START_MEDIA_ENTRY, CTX_MODEL_ENTRY},
    {CTX_IMAGE_ENTRY, DOC_MD5, START_COLLECT, CTX_TEXT},
    {CTX_IMAGE_ENTRY, DOC_NAME, START_COLLECT, CTX_TEXT},
    {CTX_IMAGE_ENTRY, DOC_VALUE, START_VALUE, CTX_TEXT},
    {CTX_MODEL_ENTRY, DOC_MD5, START_COLLECT, CTX_TEXT},
    {CTX_MODEL_ENTRY, DOC_NAME, START_COLLECT, CTX_TEXT},
    {CTX_MODEL_ENTRY, DOC_SCENE, START_SCENE, CTX_SCENE},
};

struct Frame {
    int context;   // the context of the parent, given back at the end tag
    int tag;
    int effect;
};

enum { UNSET = -1 };

// Layers by id, for the lists the reader looks layers up in: a text may list
// many thousands of layers and page cells, and a walk of the list for each
// would take minutes. Built lazily over the list last asked about; the lists
// only grow while they are read.
struct LayerIndex {
    const PtrArray *source;   // the list indexed, or none
    int indexed;              // how many of its first items are in the slots
    DocumentLayer **slots;    // open addressing, at most half full
    size_t capacity;          // a power of two, or 0 before the first layer
};

// What the text holds, kept aside until everything has been read and checked.
struct Stage {
    CoreDocument *document;
    int mode;
    XML_Parser parser;
    const char *input;           // the whole text, for the scene tags taken as they stand
    int error;

    // The pass.
    Frame frames[DOCUMENT_XML_MAX_DEPTH];
    int depth;
    int context;
    TextBuffer text;
    int collecting;
    int base64;                  // of the image value being read
    int damaged_images;          // image values kept as their text: they do not decode
    PtrArray *renamed_images;    // keys the file gives to image values whose bytes have another digest
    int in_cdata;
    int with_figure;             // the figure text is collected for reading
    TextBuffer figure_text;
    // The figure text's first section, read where it lies in the document
    // instead of copied: its line ends are as written, not as expat would
    // give them, which the figure and view readers pass over as they pass
    // over every control character.
    const char *borrowed;
    int borrowed_length;
    // The document's own text outside sections: a tool that rewrites the
    // file may give the figure text there, escaped, instead of in a section.
    TextBuffer escaped_figure_text;

    // Properties.
    char *properties[3];         // title, description, keywords
    int properties_read[3];
    int score_max;               // UNSET when not read
    int elapsed_read;
    int64_t elapsed_seconds;

    // Structure.
    int size_read;
    double page_width, page_height;
    PtrArray *layers;            // of DocumentLayer, when a layer list was read
    LayerIndex layer_index;
    PtrArray *pages;             // of Page, when a page list was read
    Page *page;                  // the page being read
    PtrArray *page_mains;        // its layers marked main, in the order read
    PointerSet owned_ids;        // the own layer ids of the pages read, as pointers
    PageAppearance *appearance;  // the sheet or background being read
    int current_to_make;         // 1-based; the page list's current attribute

    // Settings and palette.
    int tooltips, undo, pages_browser, blocks, animated, locked, display_tooltips;
    StylePaletteEntry palette[STYLE_KIND_COUNT];
    int palette_entry;           // the entry of the attributes tag, or UNSET
    char *font_name;
    int font_name_read;
    int font_size;

    // The document's own tool bars, when the text has them.
    ToolbarLayout *toolbar;

    // Media, staged in a record of their own so that the store's rules apply.
    CoreDocument media;
    int entry_type, entry_groups;
    char entry_key[36];
    char *entry_name;
    long scene_start;
    long skipped;                // bytes of a character-data section expat was not given

    // The author's copy.
    PtrArray *copy_lines;
    int copy_read;
    int copy_base64;
    int copy_differs;
};

} // namespace

// ---------------------------------------------------------------------------
// Values.

static void fail(Stage *stage, int error) {
    if (stage->error == DOC_READ_OK) stage->error = error;
    XML_StopParser(stage->parser, XML_FALSE);
}

static const char *attribute(const XML_Char **attributes, const char *name) {
    for (int i = 0; attributes && attributes[i]; i += 2)
        if (strcmp(attributes[i], name) == 0) return attributes[i + 1];
    return nullptr;
}

static int is_true(const char *text) { return text && strcmp(text, "true") == 0; }

// A leading decimal integer as "%d" reads it, refused when out of range.
static int parse_int(const char *text, int *out) {
    if (!text) return 0;
    char *end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
    *out = (int)value;
    return 1;
}

static int parse_int64(const char *text, int64_t *out) {
    if (!text) return 0;
    char *end = nullptr;
    errno = 0;
    long long value = strtoll(text, &end, 10);
    if (end == text || errno == ERANGE) return 0;
    *out = (int64_t)value;
    return 1;
}

// A leading number: 1 read, 0 none (the field stays), -1 read but not
// finite (the file is refused).
static int parse_double(const char *text, double *out) {
    if (!text) return 0;
    char *end = nullptr;
    double value = parse_c_locale_double(text, &end);
    if (end == text) return 0;
    if (!isfinite(value)) return -1;
    *out = value;
    return 1;
}

static int read_number(Stage *stage, const char *text, double *field) {
    int read = parse_double(text, field);
    if (read < 0) fail(stage, DOC_READ_BAD_NUMBER);
    return read > 0;
}

// "(r, g, b, a)"; fewer than four numbers leave the colour as it is.
static void read_colour(Stage *stage, const char *text, double *colour) {
    double c[4];
    if (scan_c_locale(text, " (%lf ,%lf ,%lf ,%lf", &c[0], &c[1], &c[2], &c[3]) != 4) return;
    for (double value : c)
        if (!isfinite(value)) {
            fail(stage, DOC_READ_BAD_NUMBER);
            return;
        }
    memcpy(colour, c, sizeof c);
}

// A colour of a style: each component held to 0..1.
static void read_unit_colour(Stage *stage, const char *text, double *colour) {
    read_colour(stage, text, colour);
    for (int i = 0; i < 4; ++i) colour[i] = colour[i] < 0 ? 0 : colour[i] > 1 ? 1 : colour[i];
}

static int is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

static int is_base64_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

// Only the alphabet and blanks (the decoder itself would skip anything else).
static int holds_base64_only(const char *text, int length) {
    int letters = 0;
    for (int i = 0; i < length; ++i) {
        if (is_blank(text[i])) continue;
        if (!is_base64_char(text[i])) return 0;
        ++letters;
    }
    return letters > 0;
}

// Only the alphabet and blanks, and a text the decoder accepts.
static int is_strict_base64(const char *text, int length) {
    return holds_base64_only(text, length) && base64_decoded_length(text) >= 0;
}

// 32 hexadecimal digits, or empty where none is allowed. A file may write
// them in uppercase: they are read as the lowercase keys the store writes.
static int is_media_key(const char *text) {
    size_t n = strlen(text);
    if (n == 0) return 1;
    if (n != 32) return 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return 0;
    }
    return 1;
}

static const char *collected(Stage *stage) {
    // The buffer always keeps room for its terminator (see on_text).
    if (!stage->text.data) return "";
    stage->text.data[stage->text.length] = '\0';
    return stage->text.data;
}

static int take_collected(Stage *stage, char **out) {
    *out = duplicate_text(collected(stage));
    if (!*out) fail(stage, DOC_READ_NO_MEMORY);
    return *out != nullptr;
}

static void replace_string(char **field, char *text) {
    release_block(*field);
    *field = text;
}

// ---------------------------------------------------------------------------
// Structure.

static PtrArray *layers_seen(Stage *stage) { return stage->layers ? stage->layers : stage->document->layers; }

static DocumentLayer *find_layer_in(PtrArray *layers, int id) {
    for (int i = 0; i < get_ptr_array_count(layers); ++i) {
        DocumentLayer *layer = static_cast<DocumentLayer *>(get_ptr_array_item(layers, i));
        if (layer->id == id) return layer;
    }
    return nullptr;
}


static size_t layer_slot(int id, size_t capacity) {
    uint64_t v = (uint64_t)(uint32_t)id * 0x9E3779B97F4A7C15ULL;
    return (size_t)(v >> 32) & (capacity - 1);
}

static DocumentLayer *indexed_layer(const LayerIndex *index, int id) {
    if (index->capacity == 0) return nullptr;
    for (size_t i = layer_slot(id, index->capacity);; i = (i + 1) & (index->capacity - 1)) {
        if (!index->slots[i] || index->slots[i]->id == id) return index->slots[i];
    }
}

// 0 when memory runs out (the index is then as it was).
static int add_to_layer_index(LayerIndex *index, DocumentLayer *layer) {
    if (indexed_layer(index, layer->id)) return 1;   // the first of an id is the one found
    if ((size_t)(index->indexed + 1) * 2 > index->capacity) {
        const size_t capacity = index->capacity ? index->capacity * 2 : 64;
        DocumentLayer **slots = static_cast<DocumentLayer **>(alloc_zeroed_block(sizeof(DocumentLayer *) * capacity));
        if (!slots) return 0;
        for (size_t k = 0; k < index->capacity; ++k) {
            if (!index->slots[k]) continue;
            size_t i = layer_slot(index->slots[k]->id, capacity);
            while (slots[i]) i = (i + 1) & (capacity - 1);
            slots[i] = index->slots[k];
        }
        release_block(index->slots);
        index->slots = slots;
        index->capacity = capacity;
    }
    size_t i = layer_slot(layer->id, index->capacity);
    while (index->slots[i]) i = (i + 1) & (index->capacity - 1);
    index->slots[i] = layer;
    return 1;
}

static void forget_layer_index(LayerIndex *index) {
    if (index->capacity) zero_block(sizeof(DocumentLayer *) * index->capacity, index->slots);
    index->source = nullptr;
    index->indexed = 0;
}

// The first layer of the list with that id, as find_layer_in finds it.
static DocumentLayer *find_layer(Stage *stage, PtrArray *layers, int id) {
    LayerIndex *index = &stage->layer_index;
    if (index->source != layers) {
        forget_layer_index(index);
        index->source = layers;
    }
    const int count = get_ptr_array_count(layers);
    while (index->indexed < count) {
        if (!add_to_layer_index(index, static_cast<DocumentLayer *>(get_ptr_array_item(layers, index->indexed)))) {
            forget_layer_index(index);
            return find_layer_in(layers, id);
        }
        ++index->indexed;
    }
    return indexed_layer(index, id);
}

static void free_staged_layers(PtrArray **layers) {
    while (get_ptr_array_count(*layers) > 0)
        free_document_layer(static_cast<DocumentLayer *>(pop_back_ptr_array(*layers)));
    free_ptr_array(*layers);
    *layers = nullptr;
}

static void free_staged_pages(PtrArray **pages) {
    while (get_ptr_array_count(*pages) > 0) free_page(static_cast<Page *>(pop_back_ptr_array(*pages)));
    free_ptr_array(*pages);
    *pages = nullptr;
}

static void start_layer_list(Stage *stage) {
    // The new list may take the address of the one dropped.
    forget_layer_index(&stage->layer_index);
    free_staged_layers(&stage->layers);
    if (!(stage->layers = create_ptr_array(4))) fail(stage, DOC_READ_NO_MEMORY);
    // Pages read before point at the layers just dropped.
    if (stage->pages) fail(stage, DOC_READ_BAD_STRUCTURE);
}

static void add_layer(Stage *stage, const XML_Char **attributes) {
    int id = 0;
    if (!parse_int(attribute(attributes, "id"), &id) || id < 1 || find_layer(stage, stage->layers, id)) {
        fail(stage, DOC_READ_BAD_STRUCTURE);
        return;
    }
    DocumentLayer *layer = static_cast<DocumentLayer *>(alloc_zeroed_block(sizeof(DocumentLayer)));
    const char *name = attribute(attributes, "name");
    if (layer) {
        layer->id = id;
        layer->flags = DOCUMENT_LAYER_PICKABLE;
    }
    if (!layer || (name && !(layer->name = duplicate_text(name))) || append_ptr_array(stage->layers, layer) != 0) {
        free_document_layer(layer);
        fail(stage, DOC_READ_NO_MEMORY);
    }
}

static void start_page_list(Stage *stage, const XML_Char **attributes) {
    free_staged_pages(&stage->pages);
    free_pointer_set(&stage->owned_ids);
    stage->page = nullptr;
    stage->current_to_make = 1;
    int current = 0;
    if (parse_int(attribute(attributes, "current"), &current)) stage->current_to_make = current;
    if (!(stage->pages = create_ptr_array(4))) fail(stage, DOC_READ_NO_MEMORY);
}

// Emptied at the cost of what it holds, not of the room it once took.
static void empty_page_mains(PtrArray *mains) {
    if (!mains) return;
    memset(mains->items, 0, sizeof(void *) * (size_t)mains->count);
    mains->count = 0;
}

static void add_page(Stage *stage) {
    empty_page_mains(stage->page_mains);
    if (!stage->page_mains && !(stage->page_mains = create_ptr_array(4))) {
        fail(stage, DOC_READ_NO_MEMORY);
        return;
    }
    Page *page = create_page();
    if (!page || append_ptr_array(stage->pages, page) != 0) {
        free_page(page);
        fail(stage, DOC_READ_NO_MEMORY);
        return;
    }
    stage->page = page;
}

static void add_page_layer_reference(Stage *stage, const XML_Char **attributes) {
    int id = 0;
    DocumentLayer *layer =
        parse_int(attribute(attributes, "id"), &id) ? find_layer(stage, layers_seen(stage), id) : nullptr;
    if (!layer) {
        fail(stage, DOC_READ_BAD_STRUCTURE);
        return;
    }
    const int is_main = is_true(attribute(attributes, "main"));
    if (append_ptr_array(is_main ? stage->page_mains : stage->page->layers, layer) != 0) {
        fail(stage, DOC_READ_NO_MEMORY);
        return;
    }
    if (is_main) stage->page->own_layer_id = id;
}

// The own layer is the first cell wherever the file lists it: new objects go
// to the first cell, and the others are the background. Each layer marked
// main goes before those read until then, so the cells are the main ones, the
// last read first, then the others in their order. They are put in place once
// the page is read: moving each to the front as it came would take time that
// grows with the square of the cells. 0 when memory runs out.
static int place_main_cells(Stage *stage) {
    PtrArray *mains = stage->page_mains;
    PtrArray *cells = stage->page->layers;
    const int count = get_ptr_array_count(mains);
    const int rest = get_ptr_array_count(cells);
    for (int i = 0; i < count; ++i) {
        if (append_ptr_array(cells, nullptr) != 0) {
            cells->count = rest;
            return 0;
        }
    }
    if (count == 0) return 1;
    memmove(cells->items + count, cells->items, sizeof(void *) * (size_t)rest);
    for (int i = 0; i < count; ++i) cells->items[i] = mains->items[count - 1 - i];
    empty_page_mains(mains);
    return 1;
}

static void read_angle(Stage *stage, int tag, const XML_Char **attributes) {
    Page *page = stage->page;
    double *current = tag == DOC_AZIMUTH ? &page->azimuth : &page->elevation;
    double *initial = tag == DOC_AZIMUTH ? &page->initial_azimuth : &page->initial_elevation;
    int *locked = tag == DOC_AZIMUTH ? &page->azimuth_locked : &page->elevation_locked;
    int current_read = 0;
    for (int i = 0; attributes[i]; i += 2) {
        const char *name = attributes[i], *value = attributes[i + 1];
        if (strcmp(name, "value") == 0) {
            double angle = 0;
            if (read_number(stage, value, &angle)) {
                *initial = angle;
                if (!current_read) *current = angle;
            }
        } else if (strcmp(name, "current") == 0) {
            current_read = read_number(stage, value, current) || current_read;
        } else if (strcmp(name, "locked") == 0 && is_true(value)) {
            *locked = 1;
        }
    }
}

static void read_appearance_image(Stage *stage, const XML_Char **attributes) {
    PageAppearance *appearance = stage->appearance;
    read_number(stage, attribute(attributes, "alleviation"), &appearance->alleviation);
    const char *position = attribute(attributes, "position");
    static const char *const POSITIONS[3] = {"stretch", "tile", "center"};
    for (int i = 0; position && i < 3; ++i)
        if (strcmp(position, POSITIONS[i]) == 0) appearance->position_mode = i;
    const char *key = attribute(attributes, "md5");
    if (key) {
        char *copy = nullptr;
        if (!is_media_key(key)) fail(stage, DOC_READ_BAD_KEY);
        else if (*key && !(copy = duplicate_text(key))) fail(stage, DOC_READ_NO_MEMORY);
        else replace_string(&appearance->image_key, lowercase_media_key(copy));
    }
}

// ---------------------------------------------------------------------------
// Media.

static void start_media_entry(Stage *stage, int tag, const XML_Char **attributes) {
    stage->entry_type = tag == DOC_IMAGE ? MEDIA_IMAGE : MEDIA_MODEL;
    stage->entry_groups = stage->entry_type;
    stage->entry_key[0] = '\0';
    replace_string(&stage->entry_name, nullptr);
    const char *groups = attribute(attributes, "group");
    if (groups) {
        int named = 0;
        if (strstr(groups, "images")) named |= MEDIA_GROUP_IMAGES;
        if (strstr(groups, "objects")) named |= MEDIA_GROUP_OBJECTS;
        if (strstr(groups, "backgrounds")) named |= MEDIA_GROUP_BACKGROUNDS;
        // An entry in no group we know would be written without one and come
        // back in its type's group: it stays there from the start.
        if (named) stage->entry_groups = named;
    }
}

static void store_staged_media(Stage *stage, const char *key, int length, const void *bytes,
                               char *out_key = nullptr) {
    if (length < 1) return;
    // The entries are joined by key once all are read (prepare_commit): a
    // search per entry would take time in the square of their number.
    if (!store_media_unmerged(bytes, out_key, &stage->media, stage->entry_type, stage->entry_groups, key,
                              stage->entry_name, length))
        fail(stage, DOC_READ_NO_MEMORY);
}

// The file names the picture by a key its bytes do not have: damaged bytes
// (a value cut short by whole groups still decodes) leave what shows it
// without a picture, which the count of damaged pictures tells once the
// whole document is in (count_renamed_images).
static void note_renamed_image(Stage *stage, const char *stored_key) {
    const char *given = stage->entry_key;
    if (!given[0] || !stored_key[0] || strcmp(given, stored_key) == 0) return;
    // A key given twice is counted once there.
    char *copy = duplicate_text(given);
    if (!copy || (!stage->renamed_images && !(stage->renamed_images = create_ptr_array(4))) ||
        append_ptr_array(stage->renamed_images, copy) != 0)
        release_block(copy);
}

static void end_image_value(Stage *stage) {
    const char *text = collected(stage);
    if (!stage->base64) {
        store_staged_media(stage, nullptr, stage->text.length, text);
        return;
    }
    const int length = holds_base64_only(text, stage->text.length) ? base64_decoded_length(text) : -1;
    if (length < 1) {
        // Kept as the text itself rather than refusing the whole document:
        // its objects show no picture, and saving writes the text back.
        ++stage->damaged_images;
        store_staged_media(stage, nullptr, stage->text.length, text);
        return;
    }
    char *bytes = static_cast<char *>(allocate_block((size_t)length));
    if (!bytes) fail(stage, DOC_READ_NO_MEMORY);
    // Stored under the digest of its bytes, whatever key the file gives.
    else if (base64_decode(text, length, bytes) != length) fail(stage, DOC_READ_BAD_BASE64);
    else {
        char stored[MEDIA_KEY_MAX_LENGTH + 1] = "";
        store_staged_media(stage, nullptr, length, bytes, stored);
        note_renamed_image(stage, stored);
    }
    release_block(bytes);
}

static void end_scene(Stage *stage, const char *text) {
    long end = (long)XML_GetCurrentByteIndex(stage->parser) + XML_GetCurrentByteCount(stage->parser) + stage->skipped;
    if (stage->scene_start < 0 || end <= stage->scene_start) return;
    store_staged_media(stage, stage->entry_key[0] ? stage->entry_key : nullptr, (int)(end - stage->scene_start),
                       text + stage->scene_start);
}

// ---------------------------------------------------------------------------
// The stored copy: the joined text split at its line breaks (the parser's
// chunks may cut a line in two), blank lines dropped, indentation kept.

// The lines of a copy's text, blank ones dropped; none when memory runs out.
static PtrArray *split_copy_lines(const char *text, size_t length) {
    PtrArray *lines = create_ptr_array(16);
    const char *end_of_text = text + length;
    for (const char *line = text; lines && line < end_of_text;) {
        const char *end = static_cast<const char *>(memchr(line, '\n', (size_t)(end_of_text - line)));
        size_t n = end ? (size_t)(end - line) : (size_t)(end_of_text - line);
        int blank = 1;
        for (size_t i = 0; i < n && blank; ++i) blank = is_blank(line[i]);
        if (!blank) {
            char *copy = static_cast<char *>(allocate_block(n + 1));
            if (copy) {
                memcpy(copy, line, n);
                copy[n] = '\0';
            }
            if (!copy || append_ptr_array(lines, copy) != 0) {
                release_block(copy);
                free_string_list(&lines);
            }
        }
        line += n + (end ? 1 : 0);
    }
    return lines;
}

static void end_copy(Stage *stage) {
    const char *text = collected(stage);
    if (!is_strict_base64(text, stage->text.length)) {
        fail(stage, DOC_READ_BAD_BASE64);
        return;
    }
    free_string_list(&stage->copy_lines);
    if (!(stage->copy_lines = split_copy_lines(text, strlen(text)))) {
        fail(stage, DOC_READ_NO_MEMORY);
        return;
    }
    stage->copy_read = 1;
}

// ---------------------------------------------------------------------------
// The handlers.

static void start_toolbar(Stage *stage) {
    free_toolbar_layout(stage->toolbar);
    stage->toolbar = static_cast<ToolbarLayout *>(alloc_zeroed_block(sizeof(ToolbarLayout)));
    if (stage->toolbar && !(stage->toolbar->groups = create_ptr_array(4))) {
        release_block(stage->toolbar);
        stage->toolbar = nullptr;
    }
    if (!stage->toolbar) fail(stage, DOC_READ_NO_MEMORY);
}

static const StartRow *find_start_row(int context, int tag) {
    for (const StartRow &row : START_ROWS)
        if (row.context == context && row.tag == tag) return &row;
    return nullptr;
}

static void start_effect(Stage *stage, const StartRow *row, const XML_Char **attributes) {
    switch (row->effect) {
    case START_COLLECT: stage->collecting = 1; break;
    case START_COPY: {
        const char *encoding = attribute(attributes, "encoding");
        stage->copy_base64 = encoding && strcmp(encoding, "base64") == 0;
        stage->copy_differs = is_true(attribute(attributes, "different"));
        stage->collecting = 1;
        break;
    }
    case START_SCORE: {
        int max = 0;
        // A maximum below 0 is none, as the writer and the properties take it.
        if (parse_int(attribute(attributes, "max"), &max)) stage->score_max = max < 0 ? -1 : max;
        break;
    }
    case START_LAYER_LIST: start_layer_list(stage); break;
    case START_PAGE_LIST: start_page_list(stage, attributes); break;
    case START_SIZE:
        stage->size_read |= read_number(stage, attribute(attributes, "width"), &stage->page_width);
        stage->size_read |= read_number(stage, attribute(attributes, "height"), &stage->page_height) << 1;
        break;
    case START_LAYER: add_layer(stage, attributes); break;
    case START_PAGE: add_page(stage); break;
    case START_CALCULATOR: {
        const char *mode = attribute(attributes, "mode");
        if (mode) stage->page->calc_values_mode = strcmp(mode, "alg") != 0;
        stage->page->calc_toggle_mode = is_true(attribute(attributes, "settable_mode"));
        break;
    }
    case START_PALETTE: stage->page->style_palette_shown = is_true(attribute(attributes, "displayed")); break;
    case START_ANGLE: read_angle(stage, row->tag, attributes); break;
    case START_PAGE_LAYER: add_page_layer_reference(stage, attributes); break;
    case START_APPEARANCE_IMAGE: read_appearance_image(stage, attributes); break;
    case START_SWITCH: {
        int on = is_true(attribute(attributes, "enabled"));
        if (row->tag == DOC_TOOLTIPS) stage->tooltips = on;
        else if (row->tag == DOC_UNDOREDO) stage->undo = on;
        else stage->pages_browser = on;
        break;
    }
    case START_BLOCKS: stage->blocks = is_true(attribute(attributes, "realistic")); break;
    case START_MEDIA_ENTRY: start_media_entry(stage, row->tag, attributes); break;
    case START_VALUE:
        // Wherever it stands among the attributes: XML gives their order no meaning.
        stage->base64 = attribute(attributes, "encoding") && strcmp(attribute(attributes, "encoding"), "base64") == 0;
        stage->collecting = 1;
        break;
    // Each block names its own kind: values before its id (or in a block
    // without one) would otherwise go to the kind of the block before.
    case START_ATTRIBUTES: stage->palette_entry = UNSET; break;
    case START_TOOLBAR: start_toolbar(stage); break;
    case START_TOOL_SET: {
        ToolbarGroup *group = new_toolbar_group();
        if (!group || append_ptr_array(stage->toolbar->groups, group) != 0) {
            free_toolbar_group(group);
            fail(stage, DOC_READ_NO_MEMORY);
        }
        break;
    }
    case START_SCENE: stage->scene_start = (long)XML_GetCurrentByteIndex(stage->parser) + stage->skipped; break;
    default: break;
    }
}

static int next_context(Stage *stage, int tag, const XML_Char **attributes, int *out_effect) {
    *out_effect = START_NONE;
    if (stage->context == CTX_SCENE) return CTX_SCENE;
    const StartRow *row = find_start_row(stage->context, tag);
    if (!row) return CTX_IGNORE;
    if ((row->effect == START_STRUCTURE_ONLY || row->effect == START_SETTINGS_ONLY) && stage->mode != DOCUMENT_READ_STRUCTURE)
        return CTX_IGNORE;
    // A snapshot restores the structure alone.
    if (stage->mode == DOCUMENT_READ_STRUCTURE && row->next == CTX_DOCUMENT) return CTX_IGNORE;
    *out_effect = row->effect;
    start_effect(stage, row, attributes);
    if (row->next == CTX_SHEET) stage->appearance = &stage->page->sheet;
    if (row->next == CTX_BACKGROUND) stage->appearance = &stage->page->background;
    return row->next;
}

void XMLCALL on_start(void *data, const XML_Char *name, const XML_Char **attributes) {
    Stage *stage = static_cast<Stage *>(data);
    if (stage->error) return;
    for (int i = 0; attributes[i]; i += 2)
        if (strlen(attributes[i + 1]) > DOCUMENT_XML_MAX_ATTRIBUTE) {
            fail(stage, DOC_READ_ATTRIBUTE_TOO_LONG);
            return;
        }
    if (stage->depth >= DOCUMENT_XML_MAX_DEPTH) {
        fail(stage, DOC_READ_TOO_DEEP);
        return;
    }
    Frame *frame = &stage->frames[stage->depth++];
    frame->context = stage->context;
    frame->tag = stage->context == CTX_SCENE ? 0 : find_document_keyword(name);
    stage->text.length = 0;
    stage->collecting = 0;
    int effect = START_NONE;
    if (stage->context == CTX_IGNORE || stage->context == CTX_TEXT) {
        frame->effect = START_NONE;
        stage->context = CTX_IGNORE;
        return;
    }
    stage->context = next_context(stage, frame->tag, attributes, &effect);
    frame->effect = effect;
}

static void end_palette_value(Stage *stage, int tag, const char *text) {
    if (tag == DOC_ID) {
        stage->palette_entry = style_kind_from_name(text);
        return;
    }
    if (tag == DOC_FONTFACE) {
        char *copy = nullptr;
        if (take_collected(stage, &copy)) {
            replace_string(&stage->font_name, copy);
            stage->font_name_read = 1;
        }
        return;
    }
    if (tag == DOC_FONTSIZE) {
        int size = 0;
        if (parse_int(text, &size)) stage->font_size = size;
        return;
    }
    if (stage->palette_entry < 0) return;
    StylePaletteEntry *entry = &stage->palette[stage->palette_entry];
    int value = 0;
    // Held as an object's style is held in the figure text: new objects
    // wear these values, and would come back from a saved file changed.
    switch (tag) {
    case DOC_PENCOLOR: read_unit_colour(stage, text, entry->pen_color); break;
    case DOC_FILLCOLOR: read_unit_colour(stage, text, entry->fill_color); break;
    case DOC_PENSIZE:
        if (parse_int(text, &value)) entry->pen_size = value < 0 ? 0 : value;
        break;
    case DOC_FILLED: entry->filled = is_true(text); break;
    case DOC_POINTSHAPE:
        if ((value = point_shape_from_name(text)) != 0) entry->point_shape = value;
        break;
    default: break;
    }
}

static void end_page_text(Stage *stage, int tag, int context, const char *text) {
    Page *page = stage->page;
    char *copy = nullptr;
    switch (tag) {
    case DOC_NAME:
        if (take_collected(stage, &copy)) replace_string(&page->name, copy);
        break;
    case DOC_ACTION:
        if (take_collected(stage, &copy)) replace_string(&page->action, copy);
        break;
    case DOC_COLOR:
        read_colour(stage, text, context == CTX_GRID ? page->grid.further
                                 : context == CTX_PAGE ? page->sheet.color
                                                      : stage->appearance->color);
        break;
    case DOC_VISIBLE: page->grid.visible = is_true(text); break;
    case DOC_MAGNETIC: page->grid.magnetic = is_true(text); break;
    case DOC_SIZE: read_number(stage, text, &page->grid.spacing); break;
    case DOC_SHAPE: {
        static const char *const SHAPES[3] = {"square", "triangular_horizontal", "triangular_vertical"};
        for (int i = 0; i < 3; ++i)
            if (strcmp(text, SHAPES[i]) == 0) page->grid.shape = i;
        break;
    }
    case DOC_MD5:
        if (!is_media_key(text)) fail(stage, DOC_READ_BAD_KEY);
        else if (!*text) replace_string(&stage->appearance->image_key, nullptr);
        else if (take_collected(stage, &copy))
            replace_string(&stage->appearance->image_key, lowercase_media_key(copy));
        break;
    default: break;
    }
}

static void end_text(Stage *stage, const Frame *frame, const char *text) {
    const int tag = frame->tag, context = frame->context;
    char *copy = nullptr;
    switch (context) {
    case CTX_PROPERTIES:
        if (tag == DOC_ELAPSED_TIME) {
            stage->elapsed_read = parse_int64(text, &stage->elapsed_seconds) || stage->elapsed_read;
        } else if (take_collected(stage, &copy)) {
            const int i = tag - DOC_TITLE;
            replace_string(&stage->properties[i], copy);
            stage->properties_read[i] = 1;
        }
        break;
    case CTX_PAGE: case CTX_SHEET: case CTX_BACKGROUND: case CTX_IMAGE: case CTX_GRID:
        end_page_text(stage, tag, context, text);
        break;
    case CTX_SETTINGS:
        if (tag == DOC_DISPLAYTOOLTIPS) stage->display_tooltips = is_true(text);
        else if (tag == DOC_DISPLAYBEVELBLOCKS) stage->blocks = is_true(text);
        else if (tag == DOC_ANIMATED) stage->animated = is_true(text);
        else if (tag == DOC_LOCKED) stage->locked = is_true(text);
        break;
    case CTX_ATTRIBUTES: end_palette_value(stage, tag, text); break;
    case CTX_TOOL_SET:
        if (*text && !append_toolbar_entry(stage->toolbar, text)) fail(stage, DOC_READ_NO_MEMORY);
        break;
    case CTX_IMAGE_ENTRY: case CTX_MODEL_ENTRY:
        if (tag == DOC_MD5) {
            if (!is_media_key(text)) fail(stage, DOC_READ_BAD_KEY);
            else lowercase_media_key(strcpy(stage->entry_key, text));
        } else if (tag == DOC_NAME) {
            if (take_collected(stage, &copy)) replace_string(&stage->entry_name, copy);
        } else if (tag == DOC_VALUE) {
            end_image_value(stage);
        }
        break;
    default: break;
    }
}

// A page that marks no layer as its own owns its first one, as its drawing
// already does: the page is found by it (its action edited, its layer removed
// with it). A layer another page owns stays that page's alone, or the edits
// meant for this page would go to that one; so it is done once every page is
// read, a later page's own layer included. 0 when memory runs out.
static int adopt_first_layers(Stage *stage) {
    for (int i = 0; i < get_ptr_array_count(stage->pages); ++i) {
        Page *page = static_cast<Page *>(get_ptr_array_item(stage->pages, i));
        if (page->own_layer_id != 0 || get_ptr_array_count(page->layers) == 0) continue;
        const int id = static_cast<const DocumentLayer *>(page->layers->items[0])->id;
        if (pointer_set_contains(&stage->owned_ids, pointer_set_int_key(id))) continue;
        page->own_layer_id = id;
        if (pointer_set_insert(&stage->owned_ids, pointer_set_int_key(id)) < 0) return 0;
    }
    return 1;
}

// A read page's own layer is looked up by the pages after it.
static void end_page(Stage *stage) {
    if (!place_main_cells(stage)) {
        fail(stage, DOC_READ_NO_MEMORY);
        return;
    }
    if (get_ptr_array_count(stage->page->layers) == 0) {
        fail(stage, DOC_READ_BAD_STRUCTURE);
        return;
    }
    if (stage->page->own_layer_id != 0 &&
        pointer_set_insert(&stage->owned_ids, pointer_set_int_key(stage->page->own_layer_id)) < 0)
        fail(stage, DOC_READ_NO_MEMORY);
}

void XMLCALL on_end(void *data, const XML_Char *name) {
    Stage *stage = static_cast<Stage *>(data);
    if (stage->error || stage->depth == 0) return;
    const Frame *frame = &stage->frames[--stage->depth];
    const int inner = stage->context;
    stage->context = frame->context;
    if (inner == CTX_TEXT && stage->collecting) end_text(stage, frame, collected(stage));
    else if (inner == CTX_COPY && stage->copy_base64) end_copy(stage);
    else if (inner == CTX_COPY) fail(stage, DOC_READ_BAD_BASE64);
    else if (inner == CTX_SCENE && frame->context == CTX_MODEL_ENTRY) end_scene(stage, stage->input);
    else if (inner == CTX_PAGE_LIST && get_ptr_array_count(stage->pages) == 0) fail(stage, DOC_READ_BAD_STRUCTURE);
    else if (inner == CTX_PAGE_LIST && !adopt_first_layers(stage)) fail(stage, DOC_READ_NO_MEMORY);
    else if (inner == CTX_PAGE) end_page(stage);
    else if (inner == CTX_LAYOUT && stage->size_read &&
             // A side read that is not positive, or so long that the page has
             // more pixels than the view can hold (it would show no page).
             !is_page_size_usable(stage->document,
                                  (stage->size_read & 1) ? stage->page_width : stage->document->page_width,
                                  (stage->size_read & 2) ? stage->page_height : stage->document->page_height))
        fail(stage, DOC_READ_BAD_NUMBER);
    stage->collecting = 0;
    stage->text.length = 0;
}

// Appends a plain section's bytes to the figure text, line ends as expat
// gives them; 0 when memory runs out.
static int append_plain_figure_text(Stage *stage, const char *text, int length) {
    TextBuffer *figure = &stage->figure_text;
    if (reserve_text_buffer(length, figure) != 1) return 0;
    figure->length += copy_plain_cdata(text, length, figure->data + figure->length);
    return 1;
}

// The borrowed section copied into the figure text, with its line ends as
// expat gives them, so that what follows is appended after it.
static int take_borrowed_figure_text(Stage *stage) {
    if (!stage->borrowed) return 1;
    if (!append_plain_figure_text(stage, stage->borrowed, stage->borrowed_length)) return 0;
    stage->borrowed = nullptr;
    stage->borrowed_length = 0;
    return 1;
}

void XMLCALL on_text(void *data, const XML_Char *text, int length) {
    Stage *stage = static_cast<Stage *>(data);
    if (stage->error) return;
    if (stage->in_cdata && stage->context == CTX_DOCUMENT) {
        if (!stage->with_figure) return;
        if (!take_borrowed_figure_text(stage)) {
            fail(stage, DOC_READ_NO_MEMORY);
            return;
        }
        // Grown by doubling: the figure text arrives a line at a time.
        TextBuffer *figure = &stage->figure_text;
        const int room = figure->capacity - figure->length;
        if ((room < length && reserve_text_buffer(length > figure->capacity ? length : figure->capacity, figure) != 1) ||
            append_text_bytes(figure, length, text) != 1)
            fail(stage, DOC_READ_NO_MEMORY);
        return;
    }
    if (!stage->in_cdata && stage->context == CTX_DOCUMENT && stage->with_figure) {
        TextBuffer *escaped = &stage->escaped_figure_text;
        const int room = escaped->capacity - escaped->length;
        if ((room < length &&
             reserve_text_buffer(length > escaped->capacity ? length : escaped->capacity, escaped) != 1) ||
            append_text_bytes(escaped, length, text) != 1)
            fail(stage, DOC_READ_NO_MEMORY);
        return;
    }
    if (!stage->collecting) return;
    // One byte more than the text, for the terminator collected() writes.
    if (reserve_text_buffer(length + 1, &stage->text) != 1 || append_text_bytes(&stage->text, length, text) != 1)
        fail(stage, DOC_READ_NO_MEMORY);
}

// A character-data section's bytes taken as they stand (see run_tag_pass),
// passed on as expat would pass them.
static void take_plain_cdata(Stage *stage, const char *text, int length, int returns) {
    if (stage->error) return;
    if (stage->context == CTX_DOCUMENT && stage->with_figure && stage->figure_text.length == 0 &&
        !stage->borrowed) {
        stage->borrowed = text;
        stage->borrowed_length = length;
        return;
    }
    if (returns == 0) {
        on_text(stage, text, length);
        return;
    }
    if (stage->context == CTX_DOCUMENT) {  // more figure text, copied once
        if (stage->with_figure &&
            (!take_borrowed_figure_text(stage) || !append_plain_figure_text(stage, text, length)))
            fail(stage, DOC_READ_NO_MEMORY);
        return;
    }
    char *copy = static_cast<char *>(allocate_block((size_t)length));
    if (!copy) {
        fail(stage, DOC_READ_NO_MEMORY);
        return;
    }
    on_text(stage, copy, copy_plain_cdata(text, length, copy));
    release_block(copy);
}

void XMLCALL on_cdata_start(void *data) { static_cast<Stage *>(data)->in_cdata = 1; }
void XMLCALL on_cdata_end(void *data) { static_cast<Stage *>(data)->in_cdata = 0; }

void XMLCALL on_declaration(void *data, const XML_Char *version, const XML_Char *encoding, int standalone) {
    if (encoding && compare_c_locale_no_case(encoding, "UTF-8") != 0 && compare_c_locale_no_case(encoding, "UTF8") != 0)
        fail(static_cast<Stage *>(data), DOC_READ_NOT_UTF8);
}

void XMLCALL on_doctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int) {
    fail(static_cast<Stage *>(data), DOC_READ_DOCTYPE);
}

void XMLCALL on_entity(void *data, const XML_Char *, int, const XML_Char *, int, const XML_Char *, const XML_Char *,
                       const XML_Char *, const XML_Char *) {
    fail(static_cast<Stage *>(data), DOC_READ_DOCTYPE);
}

// ---------------------------------------------------------------------------
// The pass.

static void *expat_allocate(size_t size) { return allocate_block(size); }
static void *expat_reallocate(void *block, size_t size) { return reallocate_block(size, block); }
static void expat_release(void *block) { release_block(block); }

// Expat allocates through the core, so that it runs out of memory with it.
static const XML_Memory_Handling_Suite CORE_MEMORY = {expat_allocate, expat_reallocate, expat_release};

static void init_stage(Stage *stage, CoreDocument *document, int mode, const char *text) {
    zero_block(sizeof *stage, stage);
    stage->document = document;
    stage->mode = mode;
    stage->input = text;
    stage->context = CTX_TOP;
    stage->score_max = UNSET;
    stage->tooltips = stage->undo = stage->pages_browser = stage->blocks = UNSET;
    stage->animated = stage->locked = stage->display_tooltips = UNSET;
    memcpy(stage->palette, document->style_palette, sizeof stage->palette);
    stage->palette_entry = UNSET;
    stage->font_size = UNSET;
    stage->current_to_make = 1;
    stage->scene_start = -1;
}

static void free_stage(Stage *stage) {
    free_text_buffer(&stage->text);
    free_text_buffer(&stage->figure_text);
    free_text_buffer(&stage->escaped_figure_text);
    for (char *text : stage->properties) release_block(text);
    release_block(stage->layer_index.slots);
    zero_block(sizeof stage->layer_index, &stage->layer_index);
    free_staged_layers(&stage->layers);
    free_staged_pages(&stage->pages);
    free_ptr_array(stage->page_mains);
    stage->page_mains = nullptr;
    free_pointer_set(&stage->owned_ids);
    release_block(stage->font_name);
    free_toolbar_layout(stage->toolbar);
    free_document_media(&stage->media);
    release_block(stage->entry_name);
    free_string_list(&stage->copy_lines);
    free_string_list(&stage->renamed_images);
}

static int run_tag_pass(Stage *stage, int length, const char *text) {
    XML_Parser parser = XML_ParserCreate_MM("UTF-8", &CORE_MEMORY, nullptr);
    if (!parser) {
        stage->error = DOC_READ_NO_MEMORY;
        return 0;
    }
    stage->parser = parser;
    XML_SetUserData(parser, stage);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetCdataSectionHandler(parser, on_cdata_start, on_cdata_end);
    XML_SetXmlDeclHandler(parser, on_declaration);
    XML_SetStartDoctypeDeclHandler(parser, on_doctype);
    XML_SetEntityDeclHandler(parser, on_entity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // Expat passes a character-data section on a line at a time, and the
    // figure text is one such section holding nearly all of the bytes. So
    // expat is given the text up to the first section's opening, the
    // section's bytes are taken as they stand when measure_plain_cdata finds
    // them plain, and expat goes on from the section's close, seeing an empty
    // section. Anything else is left to expat whole: the section may open
    // inside a comment, or hold line ends expat would change.
    int given = 0, parsed = 1;
    static const char OPEN[] = "<![CDATA[";
    const char *open = static_cast<const char *>(memmem(text, (size_t)length, OPEN, sizeof OPEN - 1));
    if (open) {
        given = (int)(open - text) + (int)(sizeof OPEN - 1);
        parsed = XML_Parse(parser, text, given, XML_FALSE) == XML_STATUS_OK;
        if (parsed && stage->error == DOC_READ_OK && stage->in_cdata) {
            int returns = 0;
            const int plain = measure_plain_cdata(text + given, length - given, &returns);
            if (plain > 0) {
                take_plain_cdata(stage, text + given, plain, returns);
                given += plain;
                stage->skipped = plain;
            }
        }
    }
    if (parsed && stage->error == DOC_READ_OK)
        parsed = XML_Parse(parser, text + given, length - given, XML_TRUE) == XML_STATUS_OK;
    if (!parsed && stage->error == DOC_READ_OK) {
        const XML_Error code = XML_GetErrorCode(parser);
        stage->error = code == XML_ERROR_NO_MEMORY ? DOC_READ_NO_MEMORY
                       : !is_xml_text(text, length) ? DOC_READ_NOT_UTF8
                                                    : DOC_READ_NOT_WELL_FORMED;
    }
    XML_ParserFree(parser);
    stage->parser = nullptr;
    return stage->error == DOC_READ_OK;
}

// Pages kept while the layers are replaced must find their layers again.
static int relink_kept_pages(Stage *stage, int apply) {
    if (!stage->layers || stage->pages) return 1;
    for (int i = 0; i < get_page_count(stage->document); ++i) {
        Page *page = static_cast<Page *>(get_ptr_array_item(stage->document->pages, i));
        for (int cell = 0; cell < get_ptr_array_count(page->layers); ++cell) {
            const DocumentLayer *old = static_cast<const DocumentLayer *>(page->layers->items[cell]);
            DocumentLayer *layer = find_layer(stage, stage->layers, old->id);
            if (!layer) return 0;
            if (apply) page->layers->items[cell] = layer;
        }
    }
    return 1;
}

// Everything the commit needs is allocated here, so that the commit itself
// cannot fail half-way.
static int prepare_commit(Stage *stage) {
    if (!relink_kept_pages(stage, 0)) {
        stage->error = DOC_READ_BAD_STRUCTURE;
        return 0;
    }
    // A later entry whose key an entry of the other medium holds is dropped:
    // what names it shows a missing medium, told as damaged media are.
    int dropped = 0;
    if (!merge_media_of_one_key(&stage->media, &dropped)) {
        stage->error = DOC_READ_NO_MEMORY;
        return 0;
    }
    stage->damaged_images += dropped;
    PtrArray *media = stage->document->media;
    const int needed = get_ptr_array_count(media) + get_ptr_array_count(stage->media.media);
    while (media && stage->media.media && media->capacity < needed)
        if (grow_ptr_array(media) != 0) {
            stage->error = DOC_READ_NO_MEMORY;
            return 0;
        }
    // The page made current after the commit rebuilds the figure's layer
    // table, which then needs no memory: a page's layers at most.
    PtrArray *pages = stage->pages ? stage->pages : stage->document->pages;
    int room = 1;
    for (int i = 0; i < get_ptr_array_count(pages); ++i) {
        const Page *page = static_cast<const Page *>(pages->items[i]);
        if (page && get_ptr_array_count(page->layers) > room) room = get_ptr_array_count(page->layers);
    }
    if (!reserve_figure_layers(stage->document->figure, room)) {
        stage->error = DOC_READ_NO_MEMORY;
        return 0;
    }
    return 1;
}

static void swap_arrays(PtrArray **a, PtrArray **b) {
    PtrArray *held = *a;
    *a = *b;
    *b = held;
}

static void commit_media(Stage *stage) {
    CoreDocument *document = stage->document;
    if (!stage->media.media) return;
    if (!document->media) {
        swap_arrays(&document->media, &stage->media.media);
        return;
    }
    while (get_ptr_array_count(stage->media.media) > 0) {
        MediaEntry *entry = static_cast<MediaEntry *>(pop_front_ptr_array(stage->media.media));
        MediaEntry *held = find_media(document, entry->key);
        if (!held) {
            append_ptr_array(document->media, entry);  // room was made in prepare_commit
            continue;
        }
        // The document's own medium under the key stays as it is when the
        // read one is the other medium: dropped and counted, as when both
        // came from the file.
        if (held->type != entry->type) {
            ++stage->damaged_images;
            free_media_entry(entry);
            continue;
        }
        held->groups |= entry->groups;
        if (!held->file_name) {
            held->file_name = entry->file_name;
            entry->file_name = nullptr;
        }
        free_media_entry(entry);
    }
}

static void commit_stage(Stage *stage) {
    CoreDocument *document = stage->document;
    char **properties[3] = {&document->title, &document->description, &document->keywords};
    for (int i = 0; i < 3; ++i)
        if (stage->properties_read[i]) {
            replace_string(properties[i], stage->properties[i]);
            stage->properties[i] = nullptr;
        }
    if (stage->score_max != UNSET) document->score_max = stage->score_max;
    if (stage->elapsed_read) document->elapsed_seconds = stage->elapsed_seconds;
    if (stage->size_read & 1) document->page_width = stage->page_width;
    if (stage->size_read & 2) document->page_height = stage->page_height;

    relink_kept_pages(stage, 1);
    if (stage->layers) swap_arrays(&document->layers, &stage->layers);
    if (stage->pages) {
        swap_arrays(&document->pages, &stage->pages);
        document->current_page = get_page_count(document);
    }

    if (stage->tooltips != UNSET) set_document_tooltips(document, stage->tooltips);
    if (stage->display_tooltips != UNSET) set_document_tooltips(document, stage->display_tooltips);
    if (stage->undo != UNSET) set_document_undo_enabled(document, stage->undo);
    if (stage->pages_browser != UNSET) set_document_pages_browser(document, stage->pages_browser);
    if (stage->blocks != UNSET) set_document_bevel_blocks(document, stage->blocks);
    if (stage->animated != UNSET) set_document_animated(document, stage->animated);
    if (stage->locked != UNSET) set_document_locked(document, stage->locked);
    memcpy(document->style_palette, stage->palette, sizeof stage->palette);
    if (stage->font_name_read) {
        replace_string(&document->default_font_name, stage->font_name);
        stage->font_name = nullptr;
    }
    if (stage->font_size != UNSET) document->default_font_size = stage->font_size;

    if (stage->toolbar) {
        free_toolbar_layout(document->toolbar_layout);
        document->toolbar_layout = stage->toolbar;
        stage->toolbar = nullptr;
    }
    commit_media(stage);
    if (stage->copy_read) {
        free_string_list(&document->stored_copy);
        document->stored_copy = stage->copy_lines;
        stage->copy_lines = nullptr;
        document->copy_differs = stage->copy_differs;
    }
    if (stage->mode == DOCUMENT_READ_FILE) document->changes |= CHANGE_CONTENT | CHANGE_MEDIA;
}

// Older files name the figure's tags cg_figure; the figure reader takes both.
static int holds_figure_start(const char *data, int length) {
    static const char START_TAG[] = "<de_figure", OLD_START_TAG[] = "<cg_figure";
    return data && length > 0 &&
           (memmem(data, (size_t)length, START_TAG, sizeof START_TAG - 1) != nullptr ||
            memmem(data, (size_t)length, OLD_START_TAG, sizeof OLD_START_TAG - 1) != nullptr);
}

// The figure text of the document's character-data section, or else of its
// escaped text; a document without either has an empty figure.
static int read_figure(Stage *stage) {
    Figure *figure = stage->document->figure;
    // A section read where it lies is read as it stands: the figure and view
    // readers pass over carriage returns as over line feeds.
    const char *data = stage->borrowed ? stage->borrowed : stage->figure_text.data;
    int length = stage->borrowed ? stage->borrowed_length : stage->figure_text.length;
    int holds_figure = holds_figure_start(data, length);
    if (!holds_figure && holds_figure_start(stage->escaped_figure_text.data, stage->escaped_figure_text.length)) {
        data = stage->escaped_figure_text.data;
        length = stage->escaped_figure_text.length;
        holds_figure = 1;
    }
    if (!holds_figure) {
        // The room made for the layer table (prepare_commit) stays: making
        // the read page current after the commit must need no memory.
        LayerEntry *room = figure->layers;
        const int room_size = figure->layer_room;
        figure->layers = nullptr;
        figure->layer_count = figure->layer_room = 0;
        clear_figure(figure);
        if (!figure->layers) {
            figure->layers = room;
            figure->layer_room = room_size;
        } else {
            release_block(room);
        }
        select_figure_tool(figure, TOOL_POINTER, nullptr);
        return 1;
    }
    if (load_figure_text(figure, length, data) == 1) return 1;
    stage->error = DOC_READ_BAD_FIGURE;
    return 0;
}

static int make_read_page_current(Stage *stage) {
    CoreDocument *document = stage->document;
    int n = stage->current_to_make;
    if (n < 1 || n > get_page_count(document)) n = 1;
    if (get_page_count(document) == 0) return 1;
    if (set_current_page(document, n, 1) == 1) return 1;
    stage->error = DOC_READ_NO_MEMORY;
    return 0;
}

// The pictures the file names by a key that no picture read has, and that a
// page or an object of the read document shows: they show as missing.
static int count_renamed_images(Stage *stage) {
    const PtrArray *keys = stage->renamed_images;
    if (get_ptr_array_count(keys) == 0) return 0;
    // Short of memory, the pictures still show as missing; only the count
    // of them is left out.
    const int missing = count_missing_shown_images(stage->document, reinterpret_cast<const char *const *>(keys->items),
                                                   keys->count);
    return missing > 0 ? missing : 0;
}

// Actions read without the event of an earlier evaluation start from the
// values they watch as the document opens, before its page's script runs:
// one whose value nothing shows would otherwise first be evaluated after
// that value changed, and let the change pass.
static void take_read_action_starts(CoreDocument *document) {
    // No action anywhere: a large figure is not walked again for none.
    if (count_live_objects_of_kind(KIND_ACTION) <= 0) return;
    for (FigureObject *object = document->figure->objects ? document->figure->objects->first : nullptr; object;
         object = object->next)
        if (object->kind == KIND_ACTION) take_action_start(object);
}

static int read_document(CoreDocument *document, int length, const char *text, int mode, int with_figure,
                         int *out_error, int *out_damaged_images = nullptr) {
    if (out_error) *out_error = DOC_READ_BAD_ARGUMENT;
    if (out_damaged_images) *out_damaged_images = 0;
    if (!document || !document->figure || !text || length < 1 ||
        (mode != DOCUMENT_READ_FILE && mode != DOCUMENT_READ_STRUCTURE))
        return 0;
    Stage stage;
    init_stage(&stage, document, mode, text);
    stage.with_figure = with_figure;
    int ok = run_tag_pass(&stage, length, text) && prepare_commit(&stage) && (!with_figure || read_figure(&stage));
    if (ok) {
        commit_stage(&stage);
        if (mode == DOCUMENT_READ_FILE) lowercase_named_media_keys(document);
        if (mode == DOCUMENT_READ_FILE && with_figure) take_read_action_starts(document);
        if (mode == DOCUMENT_READ_FILE) ok = make_read_page_current(&stage);
        if (ok && mode == DOCUMENT_READ_FILE) stage.damaged_images += count_renamed_images(&stage);
    }
    free_stage(&stage);
    if (out_error) *out_error = stage.error;
    if (ok && out_damaged_images) *out_damaged_images = stage.damaged_images;
    return ok ? 1 : 0;
}

int load_document_xml_report(CoreDocument *document, int length, const char *text, int *out_error,
                             int *out_damaged_images) {
    if (!read_document(document, length, text, DOCUMENT_READ_FILE, 1, out_error, out_damaged_images)) return 0;
    clear_undo_history(document->undo_history);
    document->modified = 0;
    document->settings_modified = 0;
    return 1;
}

int load_document_xml_reason(CoreDocument *document, int length, const char *text, int *out_error) {
    return load_document_xml_report(document, length, text, out_error, nullptr);
}

int load_document_xml(CoreDocument *document, int length, const char *text) {
    return load_document_xml_reason(document, length, text, nullptr);
}

int read_document_elements_reason(CoreDocument *document, int length, const char *text, int mode,
                                  int *out_error) {
    return read_document(document, length, text, mode, 0, out_error);
}

int read_document_elements(CoreDocument *document, int length, const char *text, int mode) {
    return read_document(document, length, text, mode, 0, nullptr);
}

// ---------------------------------------------------------------------------
// The author's copy.

int get_document_copy(CoreDocument *document, int *out_length, char **out_bytes) {
    if (out_length) *out_length = 0;
    if (out_bytes) *out_bytes = nullptr;
    if (!document || !out_length || !out_bytes || get_ptr_array_count(document->stored_copy) == 0) return 0;
    TextBuffer joined = {0, 0, nullptr};
    int ok = 1;
    for (int i = 0; ok && i < document->stored_copy->count; ++i)
        ok = append_text(&joined, static_cast<const char *>(document->stored_copy->items[i])) == 1 &&
             append_text_bytes(&joined, 1, "\n") == 1;
    ok = ok && reserve_text_buffer(1, &joined) == 1;
    unsigned char *bytes = nullptr;
    int length = 0;
    if (ok) {
        joined.data[joined.length] = '\0';
        length = base64_decode_alloc(&bytes, joined.data);
    }
    free_text_buffer(&joined);
    if (length < 1) return 0;
    *out_length = length;
    *out_bytes = reinterpret_cast<char *>(bytes);
    return 1;
}

int rebuild_document_from_copy(const char *base64_text, int *out_length, char **out_text) {
    if (out_length) *out_length = 0;
    if (out_text) *out_text = nullptr;
    if (!base64_text || !out_length || !out_text || !is_strict_base64(base64_text, (int)strlen(base64_text)))
        return 0;
    unsigned char *bytes = nullptr;
    const int length = base64_decode_alloc(&bytes, base64_text);
    if (length < 1) return 0;
    TextBuffer text = {0, 0, nullptr};
    int ok = append_text(&text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vuv_data>\n") == 1 &&
             append_text_bytes(&text, length, reinterpret_cast<const char *>(bytes)) == 1 &&
             append_text(&text, "<cps_document_copy encoding=\"base64\" different=\"false\">") == 1 &&
             append_text(&text, base64_text) == 1 && append_text(&text, "</cps_document_copy>\n</vuv_data>\n") == 1;
    release_block(bytes);
    if (!ok) {
        free_text_buffer(&text);
        return 0;
    }
    *out_length = text.length;
    *out_text = text.data;
    return 1;
}

int keep_written_document_copy(CoreDocument *document, int length, const char *text) {
    if (!document || !text || length <= 0) return 0;
    // The copy is the last element of the text: searched from the end, a
    // figure text that happens to hold the tag's name is never taken for it.
    static const char kStart[] = "<cps_document_copy", kEnd[] = "</cps_document_copy>";
    const char *end = nullptr, *start = nullptr;
    for (const char *at = text + length - (sizeof kEnd - 1); at >= text && !end; --at)
        if (memcmp(at, kEnd, sizeof kEnd - 1) == 0) end = at;
    for (const char *at = end ? end - (sizeof kStart - 1) : nullptr; at && at >= text && !start; --at)
        if (memcmp(at, kStart, sizeof kStart - 1) == 0) start = at;
    const char *content = start ? static_cast<const char *>(memchr(start, '>', (size_t)(end - start))) : nullptr;
    if (!content) return 0;
    ++content;
    // The decoder reads up to a terminator: the copy is checked on its own.
    const size_t n = (size_t)(end - content);
    char *copy = static_cast<char *>(allocate_block(n + 1));
    if (!copy) return 0;
    memcpy(copy, content, n);
    copy[n] = '\0';
    PtrArray *lines = is_strict_base64(copy, (int)n) ? split_copy_lines(copy, n) : nullptr;
    release_block(copy);
    if (!lines) return 0;
    free_string_list(&document->stored_copy);
    document->stored_copy = lines;
    document->copy_differs = 0;
    return 1;
}

int take_document_copy(CoreDocument *target, CoreDocument *source) {
    if (!target || !source) return 0;
    free_string_list(&target->stored_copy);
    target->stored_copy = source->stored_copy;
    source->stored_copy = nullptr;
    return 1;
}

int style_kind_from_name(const char *text) {
    for (int kind = 0; text && kind < STYLE_KIND_COUNT; ++kind)
        if (strcmp(get_style_kind_name(kind), text) == 0) return kind;
    return -1;
}

int point_shape_from_name(const char *text) {
    for (int code = 1; text && code <= 8; ++code)
        if (strcmp(get_point_shape_name(code), text) == 0) return code;
    return 0;
}
