#include "core/document/plain_cdata.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The length of the UTF-8 sequence at p (1 to 4) when it is well formed and
// encodes an XML character that expat accepts in content; 0 otherwise.
// Surrogates and the two non-characters XML refuses are left to expat. C1
// controls are plain: expat passes them on as they are, and a section left
// to expat for one would lose the carriage returns of its texts, which a
// plain section keeps.
int plain_sequence_length(const unsigned char *p, const unsigned char *end) {
    const unsigned char lead = p[0];
    auto trail = [&](int i, unsigned char low, unsigned char high) {
        return p + i < end && p[i] >= low && p[i] <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF) return trail(1, 0x80, 0xBF) ? 2 : 0;
    if (lead == 0xE0) return trail(1, 0xA0, 0xBF) && trail(2, 0x80, 0xBF) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE) return trail(1, 0x80, 0xBF) && trail(2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xED) return trail(1, 0x80, 0x9F) && trail(2, 0x80, 0xBF) ? 3 : 0;  // no surrogates
    if (lead == 0xEF) {
        // U+F000 to U+FFFD: the two non-characters at the top are refused by XML.
        if (!trail(1, 0x80, 0xBF) || !trail(2, 0x80, 0xBF)) return 0;
        return p[1] == 0xBF && p[2] >= 0xBE ? 0 : 3;
    }
    if (lead == 0xF0) return trail(1, 0x90, 0xBF) && trail(2, 0x80, 0xBF) && trail(3, 0x80, 0xBF) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3)
        return trail(1, 0x80, 0xBF) && trail(2, 0x80, 0xBF) && trail(3, 0x80, 0xBF) ? 4 : 0;
    if (lead == 0xF4) return trail(1, 0x80, 0x8F) && trail(2, 0x80, 0xBF) && trail(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

} // namespace

int measure_plain_cdata(const char *text, int length, int *out_returns) {
    if (out_returns) *out_returns = 0;
    if (!text || length < 0) return -1;
    int returns = 0;
    const unsigned char *start = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = start + length;
    const unsigned char *p = start;
    for (;;) {
#if defined(__SSE2__)
        // Sixty-four bytes at a time while none of them stops the run: the
        // returns are summed in byte lanes, each lane taking at most four a
        // step, and the lanes are added up before any can pass 255.
        {
            const __m128i space = _mm_set1_epi8(' '), bracket = _mm_set1_epi8(']');
            const __m128i line = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
            const __m128i carriage = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
            auto odd_bytes = [&](__m128i bytes, __m128i is_return) {
                const __m128i kept = _mm_or_si128(is_return, _mm_or_si128(_mm_cmpeq_epi8(bytes, line),
                                                                          _mm_cmpeq_epi8(bytes, tab)));
                return _mm_or_si128(_mm_andnot_si128(kept, _mm_cmplt_epi8(bytes, space)),
                                    _mm_cmpeq_epi8(bytes, bracket));
            };
            __m128i lanes = zero;
            int steps = 0;
            while (end - p >= 64) {
                const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
                const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32));
                const __m128i b3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48));
                const __m128i r0 = _mm_cmpeq_epi8(b0, carriage), r1 = _mm_cmpeq_epi8(b1, carriage);
                const __m128i r2 = _mm_cmpeq_epi8(b2, carriage), r3 = _mm_cmpeq_epi8(b3, carriage);
                const __m128i odd = _mm_or_si128(_mm_or_si128(odd_bytes(b0, r0), odd_bytes(b1, r1)),
                                                 _mm_or_si128(odd_bytes(b2, r2), odd_bytes(b3, r3)));
                if (_mm_movemask_epi8(odd)) break;
                // Each compare gives -1 for a return.
                lanes = _mm_sub_epi8(_mm_sub_epi8(lanes, _mm_add_epi8(r0, r1)), _mm_add_epi8(r2, r3));
                p += 64;
                if (++steps == 63) {
                    const __m128i sums = _mm_sad_epu8(lanes, zero);
                    returns += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
                    lanes = zero;
                    steps = 0;
                }
            }
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            returns += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        }
        // Sixteen bytes at a time while they are ASCII from ' ' up (DEL is an
        // XML character too) other than ']', or line feeds, tabs and carriage
        // returns, the returns counted as they pass: a figure saved with
        // carriage returns before its line feeds holds one on every line.
        const __m128i space = _mm_set1_epi8(' '), bracket = _mm_set1_epi8(']');
        const __m128i line = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
        const __m128i carriage = _mm_set1_epi8('\r');
        for (; end - p >= 16; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i is_return = _mm_cmpeq_epi8(bytes, carriage);
            // Signed compares: bytes from 0x80 up count as below ' '.
            __m128i odd = _mm_cmplt_epi8(bytes, space);
            odd = _mm_andnot_si128(
                _mm_or_si128(is_return, _mm_or_si128(_mm_cmpeq_epi8(bytes, line), _mm_cmpeq_epi8(bytes, tab))), odd);
            odd = _mm_or_si128(odd, _mm_cmpeq_epi8(bytes, bracket));
            const unsigned mask = (unsigned)_mm_movemask_epi8(odd);
            unsigned return_bits = (unsigned)_mm_movemask_epi8(is_return);
            // Only the returns before a stop: the bytes loop counts the others.
            const int stop = mask ? __builtin_ctz(mask) : 16;
            if (stop < 16) return_bits &= (1u << stop) - 1;
            for (; return_bits; return_bits &= return_bits - 1) ++returns;
            if (mask) {
                p += stop;
                break;
            }
        }
#endif
        if (p >= end) return -1;
        const unsigned char c = *p;
        if (c == ']') {
            if (end - p >= 3 && p[1] == ']' && p[2] == '>') {
                if (out_returns) *out_returns = returns;
                return (int)(p - start);
            }
            ++p;
        } else if ((c >= 0x20 && c < 0x80) || c == '\n' || c == '\t') {
            ++p;
        } else if (c == '\r') {
            ++returns;
            ++p;
        } else if (c >= 0x80) {
            const int n = plain_sequence_length(p, end);
            if (n == 0) return -1;
            p += n;
        } else {
            return -1;  // control characters
        }
    }
}

int copy_plain_cdata(const char *text, int length, char *out) {
    int written = 0;
    for (int i = 0; i < length;) {
        const void *found = memchr(text + i, '\r', (size_t)(length - i));
        const int run = found ? (int)(static_cast<const char *>(found) - (text + i)) : length - i;
        memcpy(out + written, text + i, (size_t)run);
        written += run;
        i += run;
        if (i >= length) break;
        out[written++] = '\n';
        i += i + 1 < length && text[i + 1] == '\n' ? 2 : 1;
    }
    return written;
}
