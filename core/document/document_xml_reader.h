// The document file's reader: expat reads the tags of a document text (see
// document_xml_writer.h) into a staging record, the figure text found in the
// document's character-data section is read into the figure, and only when
// both succeeded does the staged content replace the document's.
// Invariants: (1) a refused text changes nothing in the document (running out
// of memory while the read page is made current, after the content has been
// moved in, still answers 0: the host reads into a fresh document); (2) the
// text is UTF-8 whatever its declaration says, and holds no DOCTYPE, so no
// entity is ever declared, expanded or loaded; (3) tags nest at most
// DOCUMENT_XML_MAX_DEPTH deep and attribute values hold at most
// DOCUMENT_XML_MAX_ATTRIBUTE bytes; (4) what is stored is checked first:
// the stored copy decodes (an image value that does not is kept as its
// text), keys are 32 hexadecimal digits, every page has layers
// that the document holds, layer ids are positive and unique, numbers are
// finite.
#pragma once

struct CoreDocument;

enum {
    DOCUMENT_XML_MAX_DEPTH = 32,
    // The format's attributes are short names and numbers.
    DOCUMENT_XML_MAX_ATTRIBUTE = 64 * 1024
};

// Why a text was refused.
enum DocumentReadError {
    DOC_READ_OK = 0,
    DOC_READ_BAD_ARGUMENT,
    DOC_READ_NOT_WELL_FORMED,    // cut, wrongly nested, unclosed, not XML
    DOC_READ_NOT_UTF8,           // another encoding declared, or bytes that are not UTF-8
    DOC_READ_DOCTYPE,            // any document type declaration, with or without entities
    DOC_READ_TOO_DEEP,
    DOC_READ_ATTRIBUTE_TOO_LONG,
    DOC_READ_BAD_BASE64,         // a stored copy that does not decode (an image value is kept as text)
    DOC_READ_BAD_KEY,            // a media key that is not 32 hexadecimal digits
    DOC_READ_BAD_STRUCTURE,      // an empty page list, a page layer naming no layer, a bad layer id
    DOC_READ_BAD_NUMBER,         // a page size, angle or colour that is not finite (and positive), or a
                                 // page too large for its pixels to fit an int
    DOC_READ_BAD_FIGURE,         // the figure text does not read
    DOC_READ_NO_MEMORY
};

enum DocumentReadMode { DOCUMENT_READ_FILE = 0, DOCUMENT_READ_STRUCTURE = 1 };

// Reads a whole document text: the figure from the character-data section,
// then the tags. On success the reader's page is made current (its action
// runs), the undo history is emptied and both modified flags cleared. 1, or 0
// with the document unchanged for a refused text.
int load_document_xml(CoreDocument *document, int length, const char *text);
// The same, giving the reason of a refusal (DOC_READ_OK on success).
int load_document_xml_reason(CoreDocument *document, int length, const char *text, int *out_error);
// The same, also giving the number of image values that do not decode: each
// is stored as its text (under the digest of that text), so that the
// document opens with those pictures missing and saving keeps the text.
int load_document_xml_report(CoreDocument *document, int length, const char *text, int *out_error,
                             int *out_damaged_images);
// The tag pass alone: mode 0 reads a document's tags (not its figure) and
// makes the reader's page current; mode 1 restores an undo structure
// snapshot (layers and pages). 1, or 0 with the document unchanged.
int read_document_elements(CoreDocument *document, int length, const char *text, int mode);
int read_document_elements_reason(CoreDocument *document, int length, const char *text, int mode,
                                  int *out_error);

// The author's copy kept in a player's file, decoded: a new block (the
// caller frees it) holding the bytes of the author's cps_document tag. 0 when
// there is no stored copy or it does not decode.
int get_document_copy(CoreDocument *document, int *out_length, char **out_bytes);
// A complete document text made of the decoded copy and the copy itself
// (different="false"); 0 for a missing or undecodable text.
int rebuild_document_from_copy(const char *base64_text, int *out_length, char **out_text);
// After a text written with a copy (save_document_xml's make_copy) went to
// the document's own file: the copy it carries becomes the stored one, so
// that a reset goes back to what the file holds. 1, or 0 with the stored
// copy unchanged when the text holds no readable copy or memory runs out.
int keep_written_document_copy(CoreDocument *document, int length, const char *text);
// The target's stored copy is replaced by the source's, which loses it.
int take_document_copy(CoreDocument *target, CoreDocument *source);

// StyleKind 0..23 by its exact name; -1 when unknown.
int style_kind_from_name(const char *text);
// Point-shape code 1..8 by its exact name; 0 when unknown.
int point_shape_from_name(const char *text);
