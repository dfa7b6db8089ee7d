/* The upstream C implementation has no multi-threaded update, and its tree helpers are internal to
 * blake3.c. This file compiles blake3.c itself (it is not built anywhere else) so that the helpers
 * can be driven from a fork-join scheduler. */
#include "blake3.c"

#include "blake3_parallel.h"

/* Subtrees at or below this length are compressed on one thread with the SIMD code. */
#define KARVO_SERIAL_SUBTREE_LEN ((size_t)64 * 1024)

struct subtree_job {
    const uint8_t* input;
    size_t len; /* a power of two number of chunks */
    const uint32_t* key;
    uint64_t chunk_counter;
    uint8_t flags;
    karvo_blake3_join_fn join;
    uint8_t cv[BLAKE3_OUT_LEN];
};

static void subtree_chaining_value(void* arg);

static void split_subtree(struct subtree_job* job) {
    size_t half = job->len / 2;
    struct subtree_job left = *job;
    struct subtree_job right = *job;
    left.len = half;
    right.input = job->input + half;
    right.len = half;
    right.chunk_counter = job->chunk_counter + half / BLAKE3_CHUNK_LEN;
    job->join(subtree_chaining_value, &left, subtree_chaining_value, &right);
    uint8_t block[BLAKE3_BLOCK_LEN];
    memcpy(block, left.cv, BLAKE3_OUT_LEN);
    memcpy(block + BLAKE3_OUT_LEN, right.cv, BLAKE3_OUT_LEN);
    output_t out = parent_output(block, job->key, job->flags);
    output_chaining_value(&out, job->cv);
}

/* The chaining value of a complete, non-root subtree. */
static void subtree_chaining_value(void* arg) {
    struct subtree_job* job = (struct subtree_job*)arg;
    if (job->len <= BLAKE3_CHUNK_LEN) {
        blake3_chunk_state chunk;
        chunk_state_init(&chunk, job->key, job->flags);
        chunk.chunk_counter = job->chunk_counter;
        chunk_state_update(&chunk, job->input, job->len);
        output_t out = chunk_state_output(&chunk);
        output_chaining_value(&out, job->cv);
    } else if (job->len <= KARVO_SERIAL_SUBTREE_LEN) {
        uint8_t pair[2 * BLAKE3_OUT_LEN];
        compress_subtree_to_parent_node(job->input, job->len, job->key, job->chunk_counter, job->flags, pair);
        output_t out = parent_output(pair, job->key, job->flags);
        output_chaining_value(&out, job->cv);
    } else {
        split_subtree(job);
    }
}

void karvo_blake3_update_parallel(blake3_hasher* self, const void* input, size_t input_len, karvo_blake3_join_fn join) {
    if (input_len <= KARVO_SERIAL_SUBTREE_LEN) {
        blake3_hasher_update(self, input, input_len);
        return;
    }
    const uint8_t* bytes = (const uint8_t*)input;

    /* Finish a partly filled chunk first, exactly as the serial update does. */
    if (chunk_state_len(&self->chunk) > 0) {
        size_t take = BLAKE3_CHUNK_LEN - chunk_state_len(&self->chunk);
        if (take > input_len) take = input_len;
        chunk_state_update(&self->chunk, bytes, take);
        bytes += take;
        input_len -= take;
        if (input_len == 0) return;
        output_t output = chunk_state_output(&self->chunk);
        uint8_t chunk_cv[BLAKE3_OUT_LEN];
        output_chaining_value(&output, chunk_cv);
        hasher_push_cv(self, chunk_cv, self->chunk.chunk_counter);
        chunk_state_reset(&self->chunk, self->key, self->chunk.chunk_counter + 1);
    }

    /* Whole power-of-two subtrees aligned to the chunks hashed so far. Each is pushed as its two
     * halves, so that the last one can still become the root in finalize. */
    while (input_len > BLAKE3_CHUNK_LEN) {
        size_t subtree_len = round_down_to_power_of_2(input_len);
        uint64_t count_so_far = self->chunk.chunk_counter * BLAKE3_CHUNK_LEN;
        while ((((uint64_t)(subtree_len - 1)) & count_so_far) != 0) subtree_len /= 2;
        uint64_t subtree_chunks = subtree_len / BLAKE3_CHUNK_LEN;
        if (subtree_len <= BLAKE3_CHUNK_LEN) {
            struct subtree_job job = {bytes, subtree_len, self->key, self->chunk.chunk_counter, self->chunk.flags,
                                      join,  {0}};
            subtree_chaining_value(&job);
            hasher_push_cv(self, job.cv, self->chunk.chunk_counter);
        } else {
            size_t half = subtree_len / 2;
            struct subtree_job left = {bytes, half, self->key, self->chunk.chunk_counter, self->chunk.flags, join, {0}};
            struct subtree_job right = left;
            right.input = bytes + half;
            right.chunk_counter = self->chunk.chunk_counter + subtree_chunks / 2;
            if (half > KARVO_SERIAL_SUBTREE_LEN / 2) {
                join(subtree_chaining_value, &left, subtree_chaining_value, &right);
            } else {
                subtree_chaining_value(&left);
                subtree_chaining_value(&right);
            }
            hasher_push_cv(self, left.cv, left.chunk_counter);
            hasher_push_cv(self, right.cv, right.chunk_counter);
        }
        self->chunk.chunk_counter += subtree_chunks;
        bytes += subtree_len;
        input_len -= subtree_len;
    }
    if (input_len > 0) {
        chunk_state_update(&self->chunk, bytes, input_len);
        hasher_merge_cv_stack(self, self->chunk.chunk_counter);
    }
}

int karvo_blake3_simd_degree(void) { return (int)blake3_simd_degree(); }
