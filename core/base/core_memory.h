// Allocation and string helpers of the core. Every record, array and text of the
// core is allocated and freed through these, over the system allocator.
// Conventions: size 0 gives no block, a missing source gives no copy, freeing a
// missing block is harmless, and a failed growth keeps the old contents.
#pragma once

#include <stddef.h>

// Blocks.
void *allocate_cleared(size_t size);
void *allocate_block(size_t size);
void *alloc_zeroed_block(size_t size);
// Resizes block (a new block when it is missing). Size 0 gives none and leaves
// the old block allocated.
void *reallocate_block(size_t size, void *block);
void release_block(void *block);
void free_and_clear(void *block_pointer_address);
void zero_block(size_t size, void *block);
void move_block(void *destination, const void *source, size_t size);
void *allocate_copy(const void *source, size_t size);
void *duplicate_block(const void *source, size_t size);
// For blocks made many in a row (a figure read makes an object and a
// runtime state per object): the allocator mostly hands such blocks out one
// after the other, from memory not touched for a while, so the memory a few
// blocks of this size past this one is asked for, for writing, and the
// clearing of the blocks to come need not wait on it. A hint only: wherever they
// land, nothing changes but the time. Always inlined, as a call whose only
// effect is a prefetch counts as having none.
__attribute__((always_inline)) inline void fetch_for_next_blocks(const void *block, size_t size) {
    const char *at = static_cast<const char *>(block);
    for (size_t ahead = 4 * size; ahead < 6 * size; ahead += 64) __builtin_prefetch(at + ahead, 1);
}

// Block runs: blocks made many in a row that mostly live as long as each
// other (the objects of a figure read and their runtime states), carved one
// after another from chunks of BLOCK_RUN_CHUNK_BYTES instead of taking a
// system allocation each. Invariants: (1) a block allocate_run_block gives
// is released by release_run_block alone, on any thread, and never resized;
// (2) a chunk goes back to the system allocator once its run has moved on
// (or ended) and the last block carved from it is released, so a block
// released alone keeps its room until then; (3) a build with the address
// sanitizer gives every block an allocation of its own, so that a use after
// release is still caught.
struct RunChunk;
struct BlockRun {
    RunChunk *chunk;   // the chunk blocks are carved from; none before the first
    size_t used;       // bytes of it carved so far
    long carved;       // blocks carved from it so far
};
// Chunks are taken in this size: small enough for the heap (below the
// allocator's mapping threshold), large enough that a figure of 100,000
// objects takes a few hundred. A block over a quarter of it takes its own.
enum { BLOCK_RUN_CHUNK_BYTES = 64 * 1024 };
// A zero-filled block of size bytes, aligned for any record the core keeps
// (8 bytes), carved from the run; none when size is 0 or memory runs out
// (every block counts as an allocation for set_allocation_failure_countdown).
void *allocate_run_block(BlockRun *run, size_t size);
void release_run_block(void *block);
// The run lets go of its chunk and starts empty; the blocks carved stay.
void end_block_run(BlockRun *run);

// Strings: NUL-terminated 8-bit texts; the caller frees what is returned.
char *duplicate_text(const char *text);
int store_string_copy(const char *text, char **out);
// Replaces the held text by a copy of `text` (none for an empty one); on
// failure the held text stays as it was.
int replace_optional_text(char **held, const char *text);
int append_string(const char *text, char **held);

// Growable NUL-terminated text. Invariant: length + 1 <= capacity while data exists.
struct StringBuffer {
    char *data;
    int capacity;
    int length;
};

int init_string_buffer(StringBuffer *buffer, int initial_capacity);
void free_string_buffer(StringBuffer *buffer);
int append_to_string_buffer(const char *text, StringBuffer *buffer);
int append_char_to_string_buffer(char c, StringBuffer *buffer);
// Appends length bytes of text (which need not end there) and a NUL.
int append_bytes_to_string_buffer(const char *text, int length, StringBuffer *buffer);
// Makes room for extra more bytes and the NUL, so that they can be written
// at data + length directly; 0 when memory runs out (the text stays).
int reserve_string_buffer(StringBuffer *buffer, int extra);
int assign_string_buffer(StringBuffer *buffer, const char *text);
int trim_string_buffer(StringBuffer *buffer);

// Releases a text or block that the core handed out.
void release_core_text(char *text);

// Allocation failure injection for tests: after `successes` more allocations
// succeed, every further one fails until reset with a negative value.
void set_allocation_failure_countdown(long successes);
// How many allocations have failed so far. Compared before and after a call
// that cannot report running out of memory (a step repeated until it yields
// nothing, a host callback that builds core records but answers nothing), it
// tells whether what the call made is whole.
unsigned long count_allocation_failures();
