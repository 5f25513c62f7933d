// Reading the lights text into the process-wide lighting (see gl_lights.h).
#include "core/render/gl_lights.h"

#include <expat.h>
#include <math.h>
#include <string.h>

#include "core/base/c_locale_numbers.h"

// The single lighting every frame start reads; being static it starts zeroed, so every slot is off
// until a text is read.
static GlLighting g_lighting;

GlLighting *get_gl_lighting(void) { return &g_lighting; }

// Zeroes every slot and the material in one memset; it cannot fail, so it always returns 1.
int clear_gl_lighting(void) {
    memset(&g_lighting, 0, sizeof g_lighting);
    return 1;
}

// The tags of the lights text, by their code; code 0 is an unknown tag.
enum LightsKeyword {
    LIGHTS_NONE = 0,
    LIGHTS_MATERIAL_SPECULAR,
    LIGHTS_SHININESS,
    LIGHTS_LIGHTS,
    LIGHTS_LIGHT,
    LIGHTS_ON,
    LIGHTS_TYPE,
    LIGHTS_POS_TYPE,
    LIGHTS_DIRECTION,
    LIGHTS_ATTENUATIONS,
    LIGHTS_POSITION,
    LIGHTS_AMBIANT,
    LIGHTS_DIFFUSE,
    LIGHTS_SPECULAR
};

// One row per known tag: needs caps how many numbers are stored, integer truncates them, and
// in_slot sends them to the selected light instead of the material.
struct LightsKeywordRow {
    const char *name;
    int code;
    int needs;     // numbers the field takes; 0: a container
    int integer;   // read as integers
    int in_slot;   // fills the selected slot, not the material
};

static const LightsKeywordRow LIGHTS_KEYWORDS[] = {
    {"material_specular", LIGHTS_MATERIAL_SPECULAR, 3, 1, 0},
    {"shininess", LIGHTS_SHININESS, 1, 1, 0},
    {"lights", LIGHTS_LIGHTS, 0, 0, 0},
    {"light", LIGHTS_LIGHT, 0, 0, 0},
    {"on", LIGHTS_ON, 1, 1, 1},
    {"type", LIGHTS_TYPE, 1, 1, 1},
    {"pos_type", LIGHTS_POS_TYPE, 1, 1, 1},
    {"direction", LIGHTS_DIRECTION, 3, 0, 1},
    {"attenuations", LIGHTS_ATTENUATIONS, 3, 0, 1},
    {"position", LIGHTS_POSITION, 3, 0, 1},
    {"ambiant", LIGHTS_AMBIANT, 3, 1, 1},
    {"diffuse", LIGHTS_DIFFUSE, 3, 1, 1},
    {"specular", LIGHTS_SPECULAR, 3, 1, 1},
};
static const int LIGHTS_KEYWORD_COUNT = (int)(sizeof LIGHTS_KEYWORDS / sizeof LIGHTS_KEYWORDS[0]);

struct LightsReader {
    GlLighting lighting;        // built aside, kept only when the whole text parsed
    const LightsKeywordRow *keyword;
    int count;                  // numbers read into the current field
    int slot;                   // -1: no slot selected
    int failed;
};

// A linear, case-sensitive match on the whole name; an unknown tag gives nullptr, so its text is
// skipped.
static const LightsKeywordRow *find_lights_keyword(const char *name) {
    for (int i = 0; i < LIGHTS_KEYWORD_COUNT; ++i)
        if (strcmp(LIGHTS_KEYWORDS[i].name, name) == 0) return &LIGHTS_KEYWORDS[i];
    return nullptr;
}

// 1 and the slot for a whole decimal 0..7; an id outside the table, or no id,
// selects nothing, so that the fields that follow land nowhere.
static int parse_slot_id(const char *text, int *out_slot) {
    // Examples: "3" selects slot 3; "3.5" fails the floor test, "8" the range, "3x" the end check.
    // NaN fails the range comparison, so it selects nothing as well.
    char *end = nullptr;
    double value = parse_c_locale_double(text, &end);
    if (end == text || *end != '\0' || !(value >= 0 && value < GL_LIGHT_SLOT_COUNT) || value != floor(value))
        return 0;
    *out_slot = (int)value;
    return 1;
}

// Every start tag, known or not, resets the count, so a repeated field starts again at index 0.
// For a light, only the first attribute's value is read, whatever its name.
static void XMLCALL lights_start(void *data, const XML_Char *name, const XML_Char **attributes) {
    LightsReader *reader = static_cast<LightsReader *>(data);
    reader->keyword = find_lights_keyword(name);
    reader->count = 0;
    if (reader->keyword && reader->keyword->code == LIGHTS_LIGHT) {
        reader->slot = -1;
        if (attributes && attributes[0] && attributes[1]) parse_slot_id(attributes[1], &reader->slot);
    }
}

// Any end tag clears the keyword, so text that follows a nested element's close, still inside its
// parent, is ignored.
static void XMLCALL lights_end(void *data, const XML_Char *) {
    LightsReader *reader = static_cast<LightsReader *>(data);
    reader->keyword = nullptr;
}

static unsigned char clamp_byte(double value) { return (unsigned char)(value < 0 ? 0 : value > 255 ? 255 : value); }

// The index is the count, which lights_text keeps below needs (at most 3), so it stays inside the
// three-element arrays. An integer field turns 2.9 into 2.
static void store_lights_number(LightsReader *reader, double value) {
    const LightsKeywordRow *keyword = reader->keyword;
    int index = reader->count;
    if (keyword->integer) value = trunc(value);
    if (!keyword->in_slot) {
        if (keyword->code == LIGHTS_MATERIAL_SPECULAR)
            reader->lighting.material_specular[index] = clamp_byte(value);
        else
            reader->lighting.shininess = value > 1e9 ? 1000000000 : value < -1e9 ? -1000000000 : (int)value;
        return;
    }
    // Without a selected slot the number is dropped, but the caller still counts it.
    if (reader->slot < 0) return;
    LightRecord &light = reader->lighting.lights[reader->slot];
    switch (keyword->code) {
    case LIGHTS_ON: light.on = value != 0; break;
    case LIGHTS_TYPE: light.type = clamp_byte(value); break;
    case LIGHTS_POS_TYPE: light.pos_type = value != 0; break;
    case LIGHTS_DIRECTION: light.direction[index] = value; break;
    case LIGHTS_ATTENUATIONS: light.attenuations[index] = value; break;
    case LIGHTS_POSITION: light.position[index] = value; break;
    case LIGHTS_AMBIANT: light.ambient[index] = clamp_byte(value); break;
    case LIGHTS_DIFFUSE: light.diffuse[index] = clamp_byte(value); break;
    case LIGHTS_SPECULAR: light.specular[index] = clamp_byte(value); break;
    default: break;
    }
}

static int is_separator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; }

// A field's numbers may arrive over several calls, and the count carries across them.
static void XMLCALL lights_text(void *data, const XML_Char *text, int length) {
    LightsReader *reader = static_cast<LightsReader *>(data);
    if (reader->failed || !reader->keyword || reader->keyword->needs == 0) return;
    int i = 0;
    while (i < length) {
        while (i < length && is_separator(text[i])) ++i;
        int start = i;
        while (i < length && !is_separator(text[i])) ++i;
        // Tokens beyond the field's need are skipped without being parsed, so they can never fail
        // the read.
        if (i == start || reader->count >= reader->keyword->needs) continue;
        // A number is at most a few dozen characters; a longer token is no number.
        char token[64];
        // A token of 64 characters or more fails the whole text instead of being cut.
        if (i - start >= (int)sizeof token) {
            reader->failed = 1;
            return;
        }
        memcpy(token, text + start, (size_t)(i - start));
        token[i - start] = '\0';
        char *end = nullptr;
        double value = parse_c_locale_double(token, &end);
        // A token that is not wholly a finite number fails the whole read, so a half-read field is
        // never kept.
        if (end == token || *end != '\0' || !isfinite(value)) {
            reader->failed = 1;
            return;
        }
        store_lights_number(reader, value);
        ++reader->count;
    }
}

// Clearing first means that every failure, including null or empty input, leaves the zeroed
// lighting.
int read_gl_lights(const char *text, int length) {
    clear_gl_lighting();
    if (!text || length <= 0) return 0;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return 0;
    LightsReader reader;
    memset(&reader, 0, sizeof reader);
    // With no slot selected, slot fields that come before any light tag land nowhere.
    reader.slot = -1;
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, lights_start, lights_end);
    XML_SetCharacterDataHandler(parser, lights_text);
    // The final flag is set, so a truncated document fails. Success needs both expat's status and
    // no failed token.
    int parsed = XML_Parse(parser, text, length, 1) == XML_STATUS_OK && !reader.failed;
    XML_ParserFree(parser);
    // Only a full parse copies the separately built lighting over the global one.
    if (parsed) g_lighting = reader.lighting;
    return parsed;
}
