// MD5 digests through the system's nettle library (see md5.h).
#include "core/base/md5.h"

#include <nettle/md5.h>

// The library's context is stored inside the opaque state array, so its size and alignment must
// fit what Md5Context reserves; a larger context stops the build instead of overrunning the array.
static_assert(sizeof(md5_ctx) <= sizeof(Md5Context), "Md5Context too small for the library's context");
static_assert(alignof(md5_ctx) <= 8, "Md5Context alignment too small for the library's context");

static md5_ctx *library_context(Md5Context *context) { return reinterpret_cast<md5_ctx *>(context->state); }

int init_md5(Md5Context *context) {
    if (!context) return 0;
    md5_init(library_context(context));
    return 1;
}

int update_md5(Md5Context *context, const void *bytes, int count) {
    if (!context) return 0;
    // This is checked before the bytes pointer, so a null pointer with a count of 0 still succeeds
    // and leaves the state untouched.
    if (count <= 0) return 1;
    if (!bytes) return 0;
    md5_update(library_context(context), (size_t)count, static_cast<const uint8_t *>(bytes));
    return 1;
}

int final_md5(Md5Context *context, unsigned char out_digest[MD5_DIGEST_BYTES]) {
    if (!context || !out_digest) return 0;
    md5_digest(library_context(context), MD5_DIGEST_BYTES, out_digest);
    return 1;
}

int compute_md5_key(const void *bytes, int count, char out[MD5_KEY_LENGTH + 1]) {
    if (!out) return 0;
    // Emptied first so that every failure below leaves a valid empty string.
    out[0] = '\0';
    if (!bytes || count < 1) return 0;
    Md5Context context;
    unsigned char digest[MD5_DIGEST_BYTES];
    init_md5(&context);
    update_md5(&context, bytes, count);
    final_md5(&context, digest);
    static const char HEX[] = "0123456789abcdef";
    // Each byte gives two digits, high nibble first: byte 0xa5 writes 'a' at out[2i] and '5' at
    // out[2i+1], so the 16 bytes fill positions 0 to 31.
    for (int i = 0; i < MD5_DIGEST_BYTES; ++i) {
        out[2 * i] = HEX[digest[i] >> 4];
        out[2 * i + 1] = HEX[digest[i] & 15];
    }
    out[MD5_KEY_LENGTH] = '\0';
    return 1;
}
