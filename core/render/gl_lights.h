// The lights and the material of the GL frame: eight light slots and the
// material's specular colour and shininess, read once from the lights XML text
// of the program's OpenGL resources and used by every frame start.
// Invariants: (1) before a text is read every slot is off and every number 0;
// (2) a text that does not parse as a whole leaves that state, never a part of
// the text; (3) only a light id 0..7 selects a slot.
#pragma once

enum { GL_LIGHT_SLOT_COUNT = 8 };

struct LightRecord {
    int on;
    int pos_type;                 // 1: placed relative to the viewer, 0: fixed
    unsigned char type;           // non-zero: positional, 0: directional
    double position[3];
    double direction[3];
    unsigned char ambient[3];     // 0..255
    unsigned char diffuse[3];
    unsigned char specular[3];
    double attenuations[3];       // constant, linear, quadratic
};

struct GlLighting {
    LightRecord lights[GL_LIGHT_SLOT_COUNT];
    unsigned char material_specular[3];
    int shininess;
};

// The process-wide lighting; never none.
GlLighting *get_gl_lighting(void);
// Every slot off, every number 0.
int clear_gl_lighting(void);
// Clears the lighting, then reads length bytes of lights text into it: 1 when
// the whole text parsed, else 0 and the lighting stays cleared. Numbers are
// read in the C locale; numbers beyond a field's need are ignored and missing
// ones stay 0.
int read_gl_lights(const char *text, int length);
