#include "core/base/core_memory.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <string>

TEST(StringBuffer, GrowsByMarginForTheNeed) {
    StringBuffer b;
    init_string_buffer(&b, 0);
    ASSERT_EQ(1, append_to_string_buffer("abc", &b));
    EXPECT_EQ(68, b.capacity);
    EXPECT_EQ(3, b.length);
    std::string more(125, 'x');
    ASSERT_EQ(1, append_to_string_buffer(more.c_str(), &b));
    EXPECT_EQ(128, b.length);
    EXPECT_EQ(129 + 128, b.capacity);
    free_string_buffer(&b);

    init_string_buffer(&b, 512);
    std::string long_text(511, 'y');
    append_to_string_buffer(long_text.c_str(), &b);
    append_to_string_buffer("z", &b);
    EXPECT_EQ(513 + 512, b.capacity);
    EXPECT_EQ(512, b.length);
    EXPECT_EQ('z', b.data[511]);
    EXPECT_EQ('\0', b.data[512]);
    free_string_buffer(&b);
    EXPECT_EQ(nullptr, b.data);
    EXPECT_EQ(0, b.capacity);
}

TEST(StringBuffer, FailedGrowthKeepsText) {
    StringBuffer b;
    init_string_buffer(&b, 0);
    append_to_string_buffer("keep", &b);
    set_allocation_failure_countdown(0);
    std::string big(200, 'q');
    EXPECT_EQ(0, append_to_string_buffer(big.c_str(), &b));
    set_allocation_failure_countdown(-1);
    EXPECT_STREQ("keep", b.data);
    EXPECT_EQ(4, b.length);
    free_string_buffer(&b);
}

TEST(StringBuffer, ReservedRoomTakesBytesInPlaceAndAFailedReserveKeepsText) {
    StringBuffer b;
    init_string_buffer(&b, 0);
    ASSERT_EQ(1, reserve_string_buffer(&b, 3));  // a first reserve allocates
    ASSERT_NE(nullptr, b.data);
    EXPECT_STREQ("", b.data);
    memcpy(b.data, "abc", 4);
    b.length = 3;
    ASSERT_EQ(1, reserve_string_buffer(&b, 300));
    EXPECT_GE(b.capacity, b.length + 301);
    EXPECT_STREQ("abc", b.data);

    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, reserve_string_buffer(&b, b.capacity));
    set_allocation_failure_countdown(-1);
    EXPECT_STREQ("abc", b.data);
    EXPECT_EQ(0, reserve_string_buffer(&b, -1));
    EXPECT_EQ(0, reserve_string_buffer(&b, INT_MAX));  // length + room + NUL overflows
    EXPECT_EQ(3, b.length);
    free_string_buffer(&b);
}

TEST(StringBuffer, AssignAndTrim) {
    StringBuffer b;
    init_string_buffer(&b, 16);
    append_to_string_buffer("hello", &b);
    char *block = b.data;
    assign_string_buffer(&b, "");
    EXPECT_EQ(0, b.length);
    EXPECT_EQ(block, b.data);
    EXPECT_STREQ("", b.data);

    struct Case { const char *in, *out; } cases[] = {
        {"  a b  ", "a b"}, {"   ", ""}, {"\tx ", "\tx"}, {"none", "none"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        assign_string_buffer(&b, c.in);
        trim_string_buffer(&b);
        EXPECT_STREQ(c.out, b.data);
        EXPECT_EQ((int)strlen(c.out), b.length);
    }
    EXPECT_EQ(1, append_char_to_string_buffer('\0', &b));
    EXPECT_STREQ("none", b.data);
    free_string_buffer(&b);
}

TEST(CoreMemory, StringAndBlockConventions) {
    char *out = (char *)1;
    EXPECT_EQ(1, store_string_copy("", &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, store_string_copy("x", nullptr));
    char *empty = duplicate_text("");
    ASSERT_NE(nullptr, empty);
    EXPECT_STREQ("", empty);
    release_block(empty);
    EXPECT_EQ(nullptr, duplicate_text(nullptr));

    void *block = allocate_block(8);
    EXPECT_EQ(nullptr, reallocate_block(0, block));
    release_block(block);  // still owned after the refused resize
    EXPECT_EQ(nullptr, allocate_block(0));
    EXPECT_EQ(nullptr, duplicate_block(nullptr, 4));

    char *held = nullptr;
    EXPECT_EQ(1, append_string("ab", &held));
    EXPECT_EQ(1, append_string("cd", &held));
    EXPECT_EQ(1, append_string("", &held));
    EXPECT_STREQ("abcd", held);
    free_and_clear(&held);
    EXPECT_EQ(nullptr, held);

    char overlap[] = "abcdef";
    move_block(overlap + 1, overlap, 4);
    EXPECT_STREQ("aabcdf", overlap);
}

// Block runs: what a carved block promises (zero-filled, aligned, its own
// room) and when a chunk goes back, told by the heap the process holds.
// The sanitizer build gives every block its own allocation, where the heap
// counts below do not apply; the promises of the blocks do.
#include <malloc.h>
#include <stdint.h>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
const bool kCarves = false;
#else
const bool kCarves = true;
#endif

long long heap_in_use() { return (long long)mallinfo2().uordblks; }

} // namespace

TEST(BlockRun, BlocksAreZeroFilledAlignedAndApartAcrossChunks) {
    BlockRun run = {nullptr, 0, 0};
    // Sizes that are not multiples of 8, over several chunks, each block
    // filled to its end: a block that overlapped the next, or its header,
    // would show in the check after all were written.
    const size_t sizes[] = {1, 7, 8, 13, 216, 333, 1000, BLOCK_RUN_CHUNK_BYTES / 4 + 1};
    std::vector<std::pair<unsigned char *, size_t>> blocks;
    for (int round = 0; round < 300; ++round)
        for (size_t size : sizes) {
            unsigned char *block = static_cast<unsigned char *>(allocate_run_block(&run, size));
            ASSERT_NE(nullptr, block);
            EXPECT_EQ(0u, (uintptr_t)block % 8);
            for (size_t i = 0; i < size; ++i) ASSERT_EQ(0, block[i]) << "size " << size;
            memset(block, (int)(blocks.size() % 251) + 1, size);
            blocks.push_back({block, size});
        }
    for (size_t k = 0; k < blocks.size(); ++k)
        for (size_t i = 0; i < blocks[k].second; ++i)
            ASSERT_EQ((int)(k % 251) + 1, blocks[k].first[i]) << "block " << k;
    // Released in an order unlike the carving, half before the run ends.
    for (size_t k = 1; k < blocks.size(); k += 2) release_run_block(blocks[k].first);
    end_block_run(&run);
    EXPECT_EQ(nullptr, run.chunk);
    for (size_t k = 0; k < blocks.size(); k += 2) release_run_block(blocks[k].first);
    release_run_block(nullptr);
    EXPECT_EQ(nullptr, allocate_run_block(&run, 0));
}

TEST(BlockRun, ChunkStaysWhileItsRunOrOneOfItsBlocksHoldsIt) {
    if (!kCarves) GTEST_SKIP() << "every block is its own allocation under the sanitizer";
    const long long before = heap_in_use();
    BlockRun run = {nullptr, 0, 0};
    void *first = allocate_run_block(&run, 100);
    ASSERT_NE(nullptr, first);
    const long long with_chunk = heap_in_use();
    EXPECT_GE(with_chunk - before, (long long)BLOCK_RUN_CHUNK_BYTES);
    // The only block goes: the run still carves from the chunk.
    release_run_block(first);
    EXPECT_EQ(with_chunk, heap_in_use());
    void *second = allocate_run_block(&run, 100);
    ASSERT_NE(nullptr, second);
    memset(second, 0x5A, 100);
    EXPECT_EQ(with_chunk, heap_in_use());
    // The run ends: the block left holds the chunk, and its release frees it.
    end_block_run(&run);
    EXPECT_EQ(with_chunk, heap_in_use());
    release_run_block(second);
    EXPECT_EQ(before, heap_in_use());
    // A run that ends with no block left frees its chunk at once.
    release_run_block(allocate_run_block(&run, 64));
    end_block_run(&run);
    EXPECT_EQ(before, heap_in_use());
}

TEST(BlockRun, EveryBlockCountsAsAnAllocationForFailureInjection) {
    BlockRun run = {nullptr, 0, 0};
    void *first = allocate_run_block(&run, 40);
    ASSERT_NE(nullptr, first);
    // The chunk has room, yet the block that the countdown refuses is none.
    set_allocation_failure_countdown(1);
    void *second = allocate_run_block(&run, 40);
    void *refused = allocate_run_block(&run, 40);
    set_allocation_failure_countdown(-1);
    EXPECT_NE(nullptr, second);
    EXPECT_EQ(nullptr, refused);
    release_run_block(first);
    release_run_block(second);
    end_block_run(&run);
}
