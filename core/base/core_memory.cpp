// Allocation and string helpers of the core (see core_memory.h).
#include "core/base/core_memory.h"

#include <atomic>
#include <new>
#include <stdlib.h>
#include <limits.h>
#include <string.h>

static long g_failure_countdown = -1;
static unsigned long g_failures = 0;

void set_allocation_failure_countdown(long successes) { g_failure_countdown = successes; }

unsigned long count_allocation_failures() { return g_failures; }

// Every allocation passes here so that tests can make memory run out.
static bool allocation_allowed() {
    if (g_failure_countdown < 0) return true;
    if (g_failure_countdown == 0) {
        ++g_failures;
        return false;
    }
    --g_failure_countdown;
    return true;
}

static void *counted(void *block) {
    if (!block) ++g_failures;
    return block;
}

void *allocate_cleared(size_t size) {
    if (!allocation_allowed()) return nullptr;
    return counted(calloc(size ? size : 1, 1));
}

void *allocate_block(size_t size) {
    if (size == 0 || !allocation_allowed()) return nullptr;
    return counted(malloc(size));
}

void *alloc_zeroed_block(size_t size) {
    if (size == 0 || !allocation_allowed()) return nullptr;
    return counted(calloc(size, 1));
}

void *reallocate_block(size_t size, void *block) {
    if (size == 0 || !allocation_allowed()) return nullptr;
    return counted(realloc(block, size));
}

void release_block(void *block) { free(block); }

void free_and_clear(void *block_pointer_address) {
    if (!block_pointer_address) return;
    void **slot = static_cast<void **>(block_pointer_address);
    free(*slot);
    *slot = nullptr;
}

void zero_block(size_t size, void *block) {
    if (block && size) memset(block, 0, size);
}

void move_block(void *destination, const void *source, size_t size) {
    if (destination && source && size) memmove(destination, source, size);
}

void *allocate_copy(const void *source, size_t size) {
    void *block = allocate_block(size);
    if (block && source) memcpy(block, source, size);
    return block;
}

void *duplicate_block(const void *source, size_t size) {
    if (!source || size == 0) return nullptr;
    return allocate_copy(source, size);
}

// ---------------------------------------------------------------------------
// Block runs.

#if defined(__SANITIZE_ADDRESS__)
#define BLOCK_RUNS_CARVE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLOCK_RUNS_CARVE 0
#endif
#endif
#ifndef BLOCK_RUNS_CARVE
#define BLOCK_RUNS_CARVE 1
#endif

// A chunk counts its blocks not yet released, plus RUN_HOLD while its run
// still carves from it: the run adds the blocks it carved when it moves on,
// so carving takes no atomic step, and the count cannot reach 0 before.
// Atomic: a figure read on one thread may hand its objects to another,
// which releases them while the reading run still holds the chunk.
struct RunChunk {
    std::atomic<long> live;
};

static const long RUN_HOLD = LONG_MAX / 2;

// Each block is headed by its chunk, or by none for a block of its own.
static const size_t RUN_HEADER = sizeof(RunChunk *);

static size_t round_to_header(size_t size) { return (size + RUN_HEADER - 1) & ~(RUN_HEADER - 1); }

static void *own_block(size_t size) {
    char *block = static_cast<char *>(counted(malloc(RUN_HEADER + size)));
    if (!block) return nullptr;
    *reinterpret_cast<RunChunk **>(block) = nullptr;
    memset(block + RUN_HEADER, 0, size);
    return block + RUN_HEADER;
}

// The chunk loses its run's hold: gone once the blocks carved are released.
static void leave_chunk(BlockRun *run) {
    RunChunk *chunk = run->chunk;
    if (!chunk) return;
    const long settle = run->carved - RUN_HOLD;
    if (chunk->live.fetch_add(settle, std::memory_order_acq_rel) + settle == 0) free(chunk);
    run->chunk = nullptr;
    run->used = 0;
    run->carved = 0;
}

void *allocate_run_block(BlockRun *run, size_t size) {
    if (size == 0 || !allocation_allowed()) return nullptr;
    const size_t slot = RUN_HEADER + round_to_header(size);
    if (!BLOCK_RUNS_CARVE || !run || slot > BLOCK_RUN_CHUNK_BYTES / 4) return own_block(size);
    if (!run->chunk || run->used + slot > BLOCK_RUN_CHUNK_BYTES) {
        RunChunk *fresh = static_cast<RunChunk *>(counted(malloc(BLOCK_RUN_CHUNK_BYTES)));
        if (!fresh) return nullptr;
        leave_chunk(run);
        new (&fresh->live) std::atomic<long>(RUN_HOLD);
        run->chunk = fresh;
        run->used = sizeof(RunChunk);
    }
    char *at = reinterpret_cast<char *>(run->chunk) + run->used;
    run->used += slot;
    ++run->carved;
    *reinterpret_cast<RunChunk **>(at) = run->chunk;
    memset(at + RUN_HEADER, 0, slot - RUN_HEADER);
    return at + RUN_HEADER;
}

void release_run_block(void *block) {
    if (!block) return;
    char *at = static_cast<char *>(block) - RUN_HEADER;
    RunChunk *chunk = *reinterpret_cast<RunChunk **>(at);
    if (!chunk) {
        free(at);
        return;
    }
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1) free(chunk);
}

void end_block_run(BlockRun *run) {
    if (run) leave_chunk(run);
}

char *duplicate_text(const char *text) {
    if (!text) return nullptr;
    return static_cast<char *>(allocate_copy(text, strlen(text) + 1));
}

int store_string_copy(const char *text, char **out) {
    if (!out) return 0;
    *out = nullptr;
    if (!text || !*text) return 1;
    *out = duplicate_text(text);
    return *out ? 1 : 0;
}

int replace_optional_text(char **held, const char *text) {
    if (!held) return 0;
    char *copy = nullptr;
    if (text && *text) {
        copy = duplicate_text(text);
        if (!copy) return 0;
    }
    release_block(*held);
    *held = copy;
    return 1;
}

int append_string(const char *text, char **held) {
    if (!held) return 0;
    if (!text || !*text) return 1;
    size_t old_length = *held ? strlen(*held) : 0;
    size_t add = strlen(text);
    char *grown = static_cast<char *>(reallocate_block(old_length + add + 1, *held));
    if (!grown) return 0;
    memcpy(grown + old_length, text, add + 1);
    *held = grown;
    return 1;
}

int init_string_buffer(StringBuffer *buffer, int initial_capacity) {
    if (!buffer) return 0;
    buffer->data = nullptr;
    buffer->capacity = 0;
    buffer->length = 0;
    if (initial_capacity > 0) {
        buffer->data = static_cast<char *>(allocate_block((size_t)initial_capacity));
        if (buffer->data) {
            buffer->data[0] = '\0';
            buffer->capacity = initial_capacity;
        }
    }
    return 1;
}

void free_string_buffer(StringBuffer *buffer) {
    if (!buffer) return;
    release_block(buffer->data);
    buffer->data = nullptr;
    buffer->capacity = 0;
    buffer->length = 0;
}

// Growth margin beyond the need: small texts grow in small steps, long ones by
// half their length, so that writing a long figure text a statement at a time
// copies it a bounded number of times rather than once every few statements.
static int growth_margin(int need) {
    if (need < 128) return 64;
    if (need < 256) return 128;
    if (need < 512) return 256;
    int margin = need / 2 > 512 ? need / 2 : 512;
    return margin < INT_MAX - need ? margin : INT_MAX - need;
}

int reserve_string_buffer(StringBuffer *buffer, int extra) {
    if (!buffer || extra < 0 || extra > INT_MAX - 1 - buffer->length) return 0;
    int need = buffer->length + extra + 1;
    if (need <= buffer->capacity && buffer->data) return 1;
    int capacity = need + growth_margin(need);
    bool fresh = buffer->data == nullptr;
    char *grown = static_cast<char *>(reallocate_block((size_t)capacity, buffer->data));
    if (!grown) return 0;
    if (fresh) {
        grown[0] = '\0';
        buffer->length = 0;
    }
    buffer->data = grown;
    buffer->capacity = capacity;
    return 1;
}

int append_bytes_to_string_buffer(const char *text, int n, StringBuffer *buffer) {
    if (!buffer || n < 0) return 0;
    if (!text || n == 0) return 1;
    if (!reserve_string_buffer(buffer, n)) return 0;
    memcpy(buffer->data + buffer->length, text, (size_t)n);
    buffer->length += n;
    buffer->data[buffer->length] = '\0';
    return 1;
}

int append_to_string_buffer(const char *text, StringBuffer *buffer) {
    if (!buffer) return 0;
    if (!text || !*text) return 1;
    return append_bytes_to_string_buffer(text, (int)strlen(text), buffer);
}

int append_char_to_string_buffer(char c, StringBuffer *buffer) {
    if (!buffer) return 0;
    if (c == '\0') return 1;
    // The common case, a byte that fits, without the general path.
    if (buffer->data && buffer->length + 2 <= buffer->capacity) {
        buffer->data[buffer->length++] = c;
        buffer->data[buffer->length] = '\0';
        return 1;
    }
    return append_bytes_to_string_buffer(&c, 1, buffer);
}

int assign_string_buffer(StringBuffer *buffer, const char *text) {
    if (!buffer) return 0;
    if (buffer->data) buffer->data[0] = '\0';
    buffer->length = 0;
    return append_to_string_buffer(text, buffer);
}

int trim_string_buffer(StringBuffer *buffer) {
    if (!buffer) return 0;
    if (!buffer->data) return 1;
    while (buffer->length > 0 && buffer->data[buffer->length - 1] == ' ') {
        buffer->data[--buffer->length] = '\0';
    }
    int lead = 0;
    while (lead < buffer->length && buffer->data[lead] == ' ') ++lead;
    if (lead > 0) {
        memmove(buffer->data, buffer->data + lead, (size_t)(buffer->length - lead));
        buffer->length -= lead;
        buffer->data[buffer->length] = '\0';
    }
    return 1;
}

void release_core_text(char *text) { release_block(text); }
