/*
 * Tests the MD5 routines. Known message and digest pairs are checked through the init, update and
 * final sequence and through the hex key helper. A random buffer hashed whole and then in random
 * pieces must give one digest. Null arguments must be refused with 0.
 */
#include "core/base/md5.h"

#include <gtest/gtest.h>
#include <random>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Each byte becomes two lowercase hex digits, high nibble first: 0x9e gives 9 from 0x9e >> 4 and e
// from 0x9e & 15.
std::string Hex(const unsigned char digest[MD5_DIGEST_BYTES]) {
    static const char HEX[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < MD5_DIGEST_BYTES; ++i) {
        text += HEX[digest[i] >> 4];
        text += HEX[digest[i] & 15];
    }
    return text;
}

}  // namespace

TEST(Md5, TestSuiteOfTheStandard) {
    struct Case {
        const char *message;
        const char *digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Md5Context context;
        unsigned char digest[MD5_DIGEST_BYTES];
        // Each case starts from a fresh context, so init must come before update and final.
        ASSERT_EQ(1, init_md5(&context));
        ASSERT_EQ(1, update_md5(&context, c.message, (int)strlen(c.message)));
        ASSERT_EQ(1, final_md5(&context, digest));
        EXPECT_EQ(c.digest, Hex(digest));
        char key[MD5_KEY_LENGTH + 1];
        // The helper returns 0 for the empty message, and the next line expects an empty key then,
        // though update and final still give that message's digest.
        EXPECT_EQ(*c.message ? 1 : 0, compute_md5_key(c.message, (int)strlen(c.message), key));
        EXPECT_EQ(*c.message ? c.digest : "", std::string(key));
    }
}

TEST(Md5, PiecesGiveTheDigestOfTheWhole) {
    // The fixed seed gives the same data and piece sizes on every run, so a failing trial can be
    // reproduced.
    std::mt19937 random(77);
    std::vector<unsigned char> data(10000);
    for (unsigned char &b : data) b = (unsigned char)random();
    Md5Context context;
    unsigned char whole[MD5_DIGEST_BYTES];
    init_md5(&context);
    update_md5(&context, data.data(), (int)data.size());
    final_md5(&context, whole);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        unsigned char pieces[MD5_DIGEST_BYTES];
        init_md5(&context);
        size_t at = 0;
        while (at < data.size()) {
            // The modulo gives 0 to 199 bytes, clipped so that the last piece ends exactly at
            // data.size().
            size_t piece = std::min(data.size() - at, (size_t)(random() % 200));
            EXPECT_EQ(1, update_md5(&context, data.data() + at, (int)piece));  // pieces of 0 are ignored
            at += piece;
        }
        // A negative length with null data after the last piece must return 1 and leave the digest
        // unchanged.
        EXPECT_EQ(1, update_md5(&context, nullptr, -5));
        final_md5(&context, pieces);
        EXPECT_EQ(Hex(whole), Hex(pieces));
    }
}

TEST(Md5, RefusesMissingArguments) {
    Md5Context context;
    unsigned char digest[MD5_DIGEST_BYTES];
    EXPECT_EQ(0, init_md5(nullptr));
    init_md5(&context);
    EXPECT_EQ(0, update_md5(nullptr, "a", 1));
    EXPECT_EQ(0, update_md5(&context, nullptr, 1));
    EXPECT_EQ(0, final_md5(&context, nullptr));
    EXPECT_EQ(0, final_md5(nullptr, digest));
    // The key starts as "x" so the check below shows that the refusal clears it.
    char key[MD5_KEY_LENGTH + 1] = "x";
    EXPECT_EQ(0, compute_md5_key(nullptr, 3, key));
    EXPECT_STREQ("", key);
}
