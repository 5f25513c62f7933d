/*
 * Tests a base64 writer that breaks its output into prefixed lines, a one-shot decoder, and a
 * stream decoder fed in pieces. Encode and Lines wrap the writer and split its output, and
 * Counting gives bytes that vary from one group to the next. Tables pin line lengths, known
 * encodings, accepted and refused texts, and argument checks. Random round trips check that writer
 * and decoders agree, and texts mapped over gigabytes check that lengths are counted past int
 * range.
 */
#include "core/document/base64.h"
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Encode(const std::vector<unsigned char> &bytes, const char *prefix) {
    TextBuffer buffer = {};
    // A null data pointer in the buffer yields an empty string, and the buffer is freed on every
    // call.
    EXPECT_EQ(1, base64_encode_lines(&buffer, prefix, (int)bytes.size(), bytes.data()));
    std::string text(buffer.data ? buffer.data : "", buffer.length);
    free_text_buffer(&buffer);
    return text;
}

std::vector<unsigned char> Counting(int n) {
    std::vector<unsigned char> bytes(n);
    // Values wrap modulo 256. For example, i = 37 gives 262, stored as 6.
    for (int i = 0; i < n; ++i) bytes[i] = (unsigned char)(i * 7 + 3);
    return bytes;
}

// The lines of a text, each without its prefix (which every line must open with).
std::vector<std::string> Lines(const std::string &text, const std::string &prefix) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Using <= keeps the empty line after a final '\n' as a line of its own, whose prefix is
    // checked too. Empty text yields one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        EXPECT_EQ(0u, line.compare(0, prefix.size(), prefix)) << "line without its prefix: " << line;
        lines.push_back(line.substr(prefix.size()));
        start = end + 1;
    }
    return lines;
}

}  // namespace

TEST(Base64, LineBreaksOfTheWriter) {
    struct Case {
        int count;
        std::vector<int> line_lengths;  // encoded characters per line
    } cases[] = {
        {1, {4}},
        {57, {76}},      // 19 full groups fill one line exactly
        {58, {80}},      // the padded final group never moves to a new line
        {60, {76, 4}},   // the 20th full group does
        {114, {76, 76}},
        {115, {76, 80}},
    };
    for (const char *prefix : {"", "\t\t"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.count) + " bytes, prefix of " + std::to_string(strlen(prefix)));
            std::string text = Encode(Counting(c.count), prefix);
            std::vector<std::string> lines = Lines(text, prefix);
            ASSERT_EQ(c.line_lengths.size(), lines.size());
            for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(c.line_lengths[i], (int)lines[i].size());
            // The writer ends without a line break; otherwise Lines would return an extra empty
            // line and the count would fail.
            EXPECT_NE('\n', text.back());
        }
    }
}

TEST(Base64, NothingAtAllForNoBytes) {
    TextBuffer buffer = {};
    // No bytes is a success that writes nothing. A null buffer, null data with a count, or a
    // negative count each return 0.
    EXPECT_EQ(1, base64_encode_lines(&buffer, "\t\t", 0, nullptr));
    EXPECT_EQ(0, buffer.length);
    EXPECT_EQ(0, base64_encode_lines(nullptr, "", 1, "a"));
    EXPECT_EQ(0, base64_encode_lines(&buffer, "", 3, nullptr));
    EXPECT_EQ(0, base64_encode_lines(&buffer, "", -1, "a"));
    free_text_buffer(&buffer);
}

TEST(Base64, ReportsAPieceTheBufferCannotGrowFor) {
    TextBuffer buffer = {};
    set_allocation_failure_countdown(0);
    const int result = base64_encode_lines(&buffer, "\t", 300, Counting(300).data());
    // The countdown is set back to -1 before the result is checked, so the assertions and later
    // tests run without it.
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(0, result);
    free_text_buffer(&buffer);
}

TEST(Base64, KnownEncodings) {
    struct Case {
        const char *bytes;
        const char *text;
    } cases[] = {{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<unsigned char> bytes(c.bytes, c.bytes + strlen(c.bytes));
        EXPECT_EQ(c.text, Encode(bytes, ""));
        unsigned char *decoded = nullptr;
        int length = base64_decode_alloc(&decoded, c.text);
        EXPECT_EQ(std::string(c.bytes), std::string((char *)decoded, length));
        release_block(decoded);
    }
}

TEST(Base64, DecodedLengthAndValidity) {
    struct Case {
        const char *text;
        int length;
    } cases[] = {
        {"QQ==", 1},
        {"QUI=", 2},
        {"QUJD", 3},
        {"\t\tQU\nJD\r\n QQ==\n", 4},  // line breaks, indentation and blanks are skipped
        {"\x80QQ\xff==", 1},           // so are bytes with the high bit set
        {"QQ==QQ==", -1},              // letters after "="
        {"QU=I", -1},                  // "=" in the middle
        {"Q===", -1},                  // three "="
        {"QUJ", -1},                   // not whole groups
        {"", -1},
        {"\n\t ", -1},                 // nothing counted
        {"====", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.length, base64_decoded_length(c.text));
        // decoded starts on a literal, so a refusal must overwrite it with null for the check
        // below to pass.
        unsigned char *decoded = (unsigned char *)"untouched";
        EXPECT_EQ(c.length < 0 ? 0 : c.length, base64_decode_alloc(&decoded, c.text));
        if (c.length < 0) {
            EXPECT_EQ(nullptr, decoded);
        }
        release_block(decoded);
    }
    EXPECT_EQ(-1, base64_decoded_length(nullptr));
}

TEST(Base64, DecodeStopsAtTheCountAndChecksItsArguments) {
    // area starts zeroed, so area[2] still 0 shows that only 2 of the group's 3 bytes were
    // written.
    unsigned char area[8] = {};
    EXPECT_EQ(2, base64_decode("QUJD", 2, area));
    EXPECT_EQ('A', area[0]);
    EXPECT_EQ('B', area[1]);
    EXPECT_EQ(0, area[2]);
    EXPECT_EQ(-1, base64_decode(nullptr, 2, area));
    EXPECT_EQ(-1, base64_decode("QUJD", 2, nullptr));
    EXPECT_EQ(0, base64_decode("QUJD", 0, area));
    EXPECT_EQ(0, base64_decode_alloc(nullptr, "QUJD"));
}

TEST(Base64, RandomRoundTrips) {
    // A fixed seed makes every run draw the same sizes and bytes. The listed sizes sit around the
    // 57-byte line.
    std::mt19937 random(20240611);
    const char *prefixes[] = {"", "\t", "\t\t\t"};
    std::vector<int> sizes = {0, 1, 2, 3, 56, 57, 58, 59, 60, 61, 10000};
    for (int i = 0; i < 200; ++i) sizes.push_back((int)(random() % 10001));
    for (int size : sizes) {
        const char *prefix = prefixes[random() % 3];
        SCOPED_TRACE(std::to_string(size) + " bytes");
        std::vector<unsigned char> bytes(size);
        for (unsigned char &b : bytes) b = (unsigned char)random();
        std::string text = Encode(bytes, prefix);
        if (size == 0) {
            EXPECT_TRUE(text.empty());
            continue;
        }
        // At most 80 characters, because a padded final group can stretch the last line from 76 to
        // 80.
        for (const std::string &line : Lines(text, prefix)) EXPECT_LE(line.size(), 80u);
        ASSERT_EQ(size, base64_decoded_length(text.c_str()));
        unsigned char *decoded = nullptr;
        ASSERT_EQ(size, base64_decode_alloc(&decoded, text.c_str()));
        EXPECT_EQ(0, memcmp(bytes.data(), decoded, size));
        release_block(decoded);
    }
}

// A text of `chunks` mebibytes of the letter "A", NUL-terminated, mapped from
// one shared mebibyte so that gigabytes of text cost no memory.
class RepeatedText {
public:
    // Reserves (chunks + 1) MiB of anonymous, unreserved address space, then maps each of the
    // first chunks MiB onto the same one-MiB memfd filled with 'A'. For example, 683 chunks span
    // 684 MiB. On any failure base_ stays null, which the test asserts against.
    explicit RepeatedText(size_t chunks) : size_((chunks + 1) << 20) {
        const size_t chunk = size_t(1) << 20;
        int fd = memfd_create("letters", 0);
        if (fd < 0 || ftruncate(fd, chunk) != 0) return;
        std::vector<char> letters(chunk, 'A');
        if (pwrite(fd, letters.data(), chunk, 0) != (ssize_t)chunk) return;
        base_ = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base_ == MAP_FAILED) {
            base_ = nullptr;
            close(fd);
            return;
        }
        // The last mebibyte stays anonymous: zeros end the text.
        for (size_t i = 0; i < chunks; ++i)
            if (mmap((char *)base_ + i * chunk, chunk, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) {
                munmap(base_, size_);
                base_ = nullptr;
                break;
            }
        close(fd);
    }
    ~RepeatedText() {
        if (base_) munmap(base_, size_);
    }
    const char *text() const { return (const char *)base_; }

private:
    size_t size_;
    void *base_ = nullptr;
};

TEST(Base64, LengthsOfHugeTextsAreCountedIn64Bits) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "walks gigabytes; too slow under the sanitizers";
#endif
    struct Case {
        size_t mebibytes;
        long long length;  // -1: does not fit an int
    } cases[] = {
        {683, 683LL * 3 * (1 << 18)},  // 716 million letters: 3 x count passes INT_MAX, the length does not
        {2731, -1},                    // 2.86 billion letters decode to more than INT_MAX bytes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mebibytes) + " MiB");
        RepeatedText text(c.mebibytes);
        ASSERT_NE(nullptr, text.text());
        EXPECT_EQ(c.length, base64_decoded_length(text.text()));
    }
}

namespace {

// Decodes text split into pieces at the given cut points; -1 on a refusal.
int DecodeInPieces(const std::string &text, const std::vector<size_t> &cuts, int room, std::vector<unsigned char> *out,
                   int *complete) {
    // Cut points are offsets into the text, and the text's size is appended so the last piece runs
    // to the end. Each piece gets only the room left. The output is trimmed to what was written,
    // and completeness is read after the last piece.
    Base64Stream stream = {};
    out->assign(room, 0);
    int written = 0;
    size_t from = 0;
    std::vector<size_t> points = cuts;
    points.push_back(text.size());
    for (size_t to : points) {
        const int n = base64_decode_piece(&stream, text.data() + from, (int)(to - from), out->data() + written,
                                          room - written);
        if (n < 0) return -1;
        written += n;
        from = to;
    }
    out->resize(written);
    *complete = base64_stream_complete(&stream);
    return written;
}

}  // namespace

TEST(Base64, StreamJoinsGroupsSplitBetweenPieces) {
    const std::vector<unsigned char> bytes = Counting(40);
    const std::string text = Encode(bytes, "\t\t");
    // Every cut from 0 to the full size is tried, including empty first and last pieces.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::vector<unsigned char> out;
        int complete = 0;
        ASSERT_EQ(40, DecodeInPieces(text, {cut}, 64, &out, &complete));
        EXPECT_EQ(bytes, out);
        EXPECT_EQ(1, complete);
    }
    std::vector<unsigned char> out;
    int complete = 1;
    // "Zm9v" gives "foo", and "Ym" stays an open group, so three bytes come out and the stream is
    // incomplete.
    EXPECT_EQ(3, DecodeInPieces("Zm9vYm", {}, 64, &out, &complete));
    EXPECT_EQ(0, complete) << "a group left open";
}

TEST(Base64, StreamRefusesWhatIsNotWholeGroupsOfTheAlphabet) {
    struct Case {
        const char *text;
        int room;
        int result;
    } cases[] = {
        {"Zm9v\r\n Zm9v\t", 6, 6}, {"Zg==", 1, 1},    {"Zm8=", 2, 2},     {"Zm9v", 2, -1},   {"Zm*v", 6, -1},
        {"Zg==Zm9v", 9, -1},       {"Zg=v", 6, -1},   {"Z===", 6, -1},    {"=Zm9", 6, -1},   {"Zm9v.", 6, -1},
    };
    // "Zm9v" with room 2 is refused because its group needs 3 bytes. Whitespace and line breaks
    // between groups are skipped.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<unsigned char> out;
        int complete = 0;
        EXPECT_EQ(c.result, DecodeInPieces(c.text, {}, c.room, &out, &complete));
    }
    Base64Stream stream = {};
    unsigned char area[4];
    EXPECT_EQ(-1, base64_decode_piece(nullptr, "Zm9v", 4, area, 4));
    EXPECT_EQ(-1, base64_decode_piece(&stream, nullptr, 4, area, 4));
    // A null text is accepted only with a count of 0, which decodes nothing.
    EXPECT_EQ(0, base64_decode_piece(&stream, nullptr, 0, area, 4));
}
