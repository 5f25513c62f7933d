// Base64 (the standard alphabet with "=" padding) of the binary data that the
// core's XML texts carry: media bytes, the author's copy of a document, string
// table values and model textures. The writer breaks lines for the XML
// writers; the reader skips everything outside the alphabet, so line breaks and
// the writers' indentation decode as if absent.
#pragma once

struct TextBuffer;

// Appends the encoding of count bytes: every line opens with the prefix (none
// allowed) and holds at most 76 characters of full groups, lines are joined by
// "\n", and the padded final group stays on the last line (which may thus hold
// 80). Nothing at all, not even the prefix, for a count of 0. 1, or 0 for a
// missing buffer, missing bytes with a positive count, a negative count or a
// piece the buffer could not grow for (the text is then incomplete).
int base64_encode_lines(TextBuffer *buffer, const char *prefix, int count, const void *bytes);
// Number of bytes the text decodes to; -1 for a missing or invalid text (a
// letter after "=", more than two "=", a count of letters and "=" that is not
// a multiple of 4 or is 0) and for a length that does not fit an int.
int base64_decoded_length(const char *text);
// Decodes at most count bytes into area; the number written. -1 for a missing
// text or area, 0 for a count of 0 or less.
int base64_decode(const char *text, int count, void *area);
// *out receives a new block (the caller frees it) of the decoded bytes; the
// result is their number. 0 and none when the text is missing, invalid or
// empty, or memory runs out.
int base64_decode_alloc(unsigned char **out, const char *text);

// Decoding of a text that arrives in pieces (the character data of an XML
// reader), where a group of four may be split between pieces. Stricter than
// base64_decode: only blanks, tabs, CR and LF may stand between the letters.
struct Base64Stream {
    unsigned quad;  // letters of the open group, 6 bits each
    int filled;     // letters and "=" in the open group
    int pads;       // "=" in the open group
    int ended;      // a padded group was closed: nothing may follow
};
// Decodes one piece into out, which has room bytes free; the number of bytes
// written, or -1 for a character outside the alphabet and the blanks, a
// letter or group after the padding, a misplaced "=", or more bytes than room
// (then what was written is unspecified). Start from a zero-filled stream.
int base64_decode_piece(Base64Stream *stream, const char *text, int length, unsigned char *out, int room);
// 1 when no group is left open.
int base64_stream_complete(const Base64Stream *stream);

