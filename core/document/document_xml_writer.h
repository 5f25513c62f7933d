// The document file's writer: one UTF-8 XML text holding the properties, the
// figure and view texts in a character-data section, the structure (page
// size, layers, pages), settings and style palette, the document's own tool
// bars, the media and, in a player's file, the author's base64 copy. The same
// writer gives the undo history its structure snapshot.
// Invariants: (1) a write either hands out a whole text or nothing: the first
// failed append makes the whole write fail; (2) every text taken from the
// document is escaped and sanitized (control characters other than tab, line
// feed and carriage return left out, bytes that are not UTF-8 replaced by
// U+FFFD), so that what is written always reads back.
#pragma once

struct CoreDocument;
struct TextBuffer;

// Ids of the tag and attribute names of the document keyword table.
enum DocumentKeywordId {
    DOC_VALUE = 1, DOC_NAME = 2, DOC_ID = 3, DOC_SIZE = 4, DOC_COLOR = 5, DOC_BACKGROUND = 6,
    DOC_VUV_DATA = 7, DOC_CPS_DOCUMENT = 8, DOC_DE_FIGURE = 9, DOC_CG_VIEW = 10,
    DOC_CPS_DOCUMENT_STRUCTURE = 11, DOC_LAYOUT = 12, DOC_LAYERLIST = 13, DOC_PAGELIST = 14,
    DOC_CPS_SETTINGS = 15, DOC_CPS_TOOLBAR = 16, DOC_CPS_MEDIALIST = 17, DOC_CPS_DOCUMENT_COPY = 18,
    DOC_LAYER = 20, DOC_PAGE = 22, DOC_LAYERS = 23, DOC_CALCULATOR = 24, DOC_STYLE_PALETTE = 25,
    DOC_ACTION = 26, DOC_AZIMUTH = 27, DOC_ELEVATION = 28, DOC_GRID = 29, DOC_VISIBLE = 30,
    DOC_MAGNETIC = 31, DOC_SHAPE = 32, DOC_APPEARANCE = 33, DOC_SHEET = 34, DOC_CPS_PROPERTIES = 35,
    DOC_TITLE = 36, DOC_DESCRIPTION = 37, DOC_KEYWORDS = 38, DOC_SCORE = 39, DOC_ELAPSED_TIME = 40,
    DOC_TOOLTIPS = 41, DOC_UNDOREDO = 42, DOC_PAGESBROWSER = 43, DOC_BLOCKS = 44,
    DOC_DISPLAYTOOLTIPS = 45, DOC_DISPLAYBEVELBLOCKS = 46, DOC_ANIMATED = 47, DOC_LOCKED = 48,
    DOC_ATTRIBUTES = 49, DOC_PENCOLOR = 50, DOC_PENSIZE = 51, DOC_FILLED = 52, DOC_FILLCOLOR = 53,
    DOC_POINTSHAPE = 54, DOC_FONTFACE = 55, DOC_FONTSIZE = 56, DOC_TOOLSET = 57, DOC_TOOL = 58,
    DOC_IMAGE = 59, DOC_MODEL3D = 60, DOC_SCENE = 61, DOC_BACKGROUND_IMAGE = 62, DOC_MD5 = 63
};

// 1 with a new text (the caller frees it with core_free) and its length; 0
// with none and length 0 when the figure cannot be written or memory runs
// out at any point. make_copy: append the base64 copy of the document part
// just written (an author's .vuv); keep_copy: a .vuv file, so the stored
// copy is written back and, without make_copy, the current page too;
// drop_unused_media: leave out images and models no object uses. An edit
// under way (a text typed in place, a drag) first becomes an undo step of its
// own and goes on: undo comes back to the state written.
int save_document_xml(CoreDocument *document, int *out_length, char **out_text, int make_copy, int keep_copy,
                      int drop_unused_media);
// The undo history's structure channel: the declaration, vuv_data and the
// document structure alone, with the initial view angles. 1, or 0 with none.
int write_structure_snapshot(CoreDocument *document, int *out_length, char **out_text);

// Appends count bytes of text (count < 0: up to its NUL) escaped for XML:
// &, < and > always, the double quote, tab, line feed and carriage return
// in an attribute, the carriage return in content (so that the parser gives
// back the same bytes); control characters other than those three are left
// out and bytes that are not UTF-8 become U+FFFD. 1, 0 when memory runs out.
int append_xml_escaped(TextBuffer *buffer, const char *text, int count, int attribute);

// The palette's style-kind names ("point" ... "group"); none outside 0..23.
const char *get_style_kind_name(int style_kind);
// The point-shape names ("vct" ... "dil"); none outside 1..8.
const char *get_point_shape_name(int code);
// 1 when the count bytes are well-formed UTF-8 of characters XML allows
// (control characters other than tab, line feed and carriage return excluded).
int is_xml_text(const char *text, int count);
