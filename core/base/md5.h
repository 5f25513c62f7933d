// MD5 digests (RFC 1321), the identity of media bytes: a media key is the
// digest written as 32 lowercase hexadecimal digits, first byte first.
#pragma once

#include <stdint.h>

enum { MD5_DIGEST_BYTES = 16, MD5_KEY_LENGTH = 32 };

// Opaque storage for the hashing state; large enough for the library's
// context, which md5.cpp checks at compile time.
struct Md5Context {
    alignas(8) unsigned char state[128];
};

int init_md5(Md5Context *context);
// Ignores a count of 0 or less; 0 for a missing context or missing bytes.
int update_md5(Md5Context *context, const void *bytes, int count);
// Writes the 16-byte digest and starts the context afresh.
int final_md5(Md5Context *context, unsigned char out_digest[MD5_DIGEST_BYTES]);
// The media key of count bytes into out (33 characters with the NUL); 0 with
// out emptied for a count below 1 or missing bytes.
int compute_md5_key(const void *bytes, int count, char out[MD5_KEY_LENGTH + 1]);
