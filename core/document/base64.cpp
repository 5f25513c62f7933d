// Base64 writer and reader of the document layer (see base64.h).
#include "core/document/base64.h"

#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"

#include <limits.h>
#include <stdint.h>
#include <string.h>

static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A new line starts before a group when the line already holds more than this
// many characters, so that full groups never take a line past 76.
static const int LINE_BREAK_AFTER = 72;

// Values of the reader: 0..63 for the alphabet, PAD for "=", SKIP for anything
// else (line breaks, indentation, bytes with the high bit set).
enum { PAD = 64, SKIP = 65 };

struct DecodeTable {
    unsigned char value[256];
    DecodeTable() {
        memset(value, SKIP, sizeof value);
        for (int i = 0; i < 64; ++i) value[(unsigned char)ALPHABET[i]] = (unsigned char)i;
        value[(unsigned char)'='] = PAD;
    }
};

static const DecodeTable DECODE;

static void encode_group(const unsigned char *in, int n, char *out) {
    unsigned v = (unsigned)in[0] << 16;
    if (n > 1) v |= (unsigned)in[1] << 8;
    if (n > 2) v |= in[2];
    out[0] = ALPHABET[(v >> 18) & 63];
    out[1] = ALPHABET[(v >> 12) & 63];
    out[2] = n > 1 ? ALPHABET[(v >> 6) & 63] : '=';
    out[3] = n > 2 ? ALPHABET[v & 63] : '=';
}

int base64_encode_lines(TextBuffer *buffer, const char *prefix, int count, const void *bytes) {
    if (!buffer || count < 0 || (count > 0 && !bytes)) return 0;
    if (count == 0) return 1;
    const unsigned char *in = static_cast<const unsigned char *>(bytes);
    const int prefix_length = prefix ? (int)strlen(prefix) : 0;
    const int groups = count / 3;
    // One reservation for the whole text keeps the appends below from growing
    // the buffer again: 77 characters a line (76 and the line feed) plus the
    // prefixes, with the final group and one prefix on top.
    const int64_t lines = groups / 19 + 1;
    const int64_t need = lines * (77 + prefix_length) + 4 + prefix_length;
    if (need < INT_MAX) reserve_text_buffer((int)need, buffer);

    // A piece the buffer cannot grow for leaves a hole; the result says so and
    // the caller drops the text.
    int ok = append_text_bytes(buffer, prefix_length, prefix) == 1;
    char line[80];
    int used = 0;
    for (int g = 0; g < groups; ++g) {
        if (used > LINE_BREAK_AFTER) {
            ok &= append_text_bytes(buffer, used, line) == 1;
            ok &= append_text_bytes(buffer, 1, "\n") == 1;
            ok &= append_text_bytes(buffer, prefix_length, prefix) == 1;
            used = 0;
        }
        encode_group(in + 3 * g, 3, line + used);
        used += 4;
    }
    const int rest = count - 3 * groups;
    if (rest > 0) {
        encode_group(in + 3 * groups, rest, line + used);
        used += 4;
    }
    ok &= append_text_bytes(buffer, used, line) == 1;
    return ok;
}

int base64_decoded_length(const char *text) {
    if (!text) return -1;
    // 64-bit counts: a text of more than about 715 million characters would
    // overflow 3 x count in an int.
    int64_t letters = 0;
    int64_t pads = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        unsigned char v = DECODE.value[*p];
        if (v < PAD) {
            if (pads > 0) return -1;
            ++letters;
        } else if (v == PAD) {
            if (++pads > 2) return -1;
        }
    }
    const int64_t total = letters + pads;
    if (total == 0 || total % 4 != 0) return -1;
    const int64_t length = 3 * (total / 4) - pads;
    return length > INT_MAX ? -1 : (int)length;
}

int base64_decode(const char *text, int count, void *area) {
    if (!text || !area) return -1;
    if (count <= 0) return 0;
    unsigned char *out = static_cast<unsigned char *>(area);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    int written = 0;
    unsigned quad = 0;
    int filled = 0;
    for (; *p; ++p) {
        unsigned v = DECODE.value[*p];
        if (v == SKIP) continue;
        quad = (quad << 6) | (v == PAD ? 0u : v);
        if (++filled < 4) continue;
        const unsigned char bytes[3] = {(unsigned char)(quad >> 16), (unsigned char)(quad >> 8),
                                        (unsigned char)quad};
        for (int i = 0; i < 3; ++i) {
            out[written++] = bytes[i];
            if (written == count) return written;
        }
        quad = 0;
        filled = 0;
    }
    return written;
}

int base64_decode_alloc(unsigned char **out, const char *text) {
    if (!out) return 0;
    *out = nullptr;
    const int length = base64_decoded_length(text);
    if (length <= 0) return 0;
    unsigned char *block = static_cast<unsigned char *>(alloc_zeroed_block((size_t)length));
    if (!block) return 0;
    if (base64_decode(text, length, block) != length) {
        release_block(block);
        return 0;
    }
    *out = block;
    return length;
}

int base64_decode_piece(Base64Stream *stream, const char *text, int length, unsigned char *out, int room) {
    if (!stream || (length > 0 && !text) || length < 0 || room < 0) return -1;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = p + length;
    int written = 0;
    for (; p < end; ++p) {
        // Whole groups of four letters, the bulk of any text, go at once.
        while (stream->filled == 0 && !stream->ended && end - p >= 4 && room - written >= 3) {
            const unsigned a = DECODE.value[p[0]], b = DECODE.value[p[1]], c = DECODE.value[p[2]],
                           d = DECODE.value[p[3]];
            if ((a | b | c | d) >= PAD) break;
            const unsigned quad = a << 18 | b << 12 | c << 6 | d;
            out[written] = (unsigned char)(quad >> 16);
            out[written + 1] = (unsigned char)(quad >> 8);
            out[written + 2] = (unsigned char)quad;
            written += 3;
            p += 4;
        }
        if (p == end) break;
        const unsigned v = DECODE.value[*p];
        if (v == SKIP) {
            if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') continue;
            return -1;
        }
        // "=" only in the last two places of a group, and nothing after a padded group.
        if (stream->ended || (v == PAD ? stream->filled < 2 : stream->pads > 0)) return -1;
        stream->quad = (stream->quad << 6) | (v == PAD ? 0u : v);
        stream->pads += v == PAD;
        if (++stream->filled < 4) continue;
        const int bytes = 3 - stream->pads;
        if (bytes > room - written) return -1;
        const unsigned quad = stream->quad;
        out[written] = (unsigned char)(quad >> 16);
        if (bytes > 1) out[written + 1] = (unsigned char)(quad >> 8);
        if (bytes > 2) out[written + 2] = (unsigned char)quad;
        written += bytes;
        stream->ended = stream->pads > 0;
        stream->quad = 0;
        stream->filled = 0;
        stream->pads = 0;
    }
    return written;
}

int base64_stream_complete(const Base64Stream *stream) { return stream && stream->filled == 0; }

