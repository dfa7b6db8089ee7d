/* A BLAKE3 update that hashes large inputs as a tree of subtrees on a caller-supplied fork-join
 * scheduler. The digest is identical to blake3_hasher_update; only the work is spread out. */
#ifndef KARVO_BLAKE3_PARALLEL_H
#define KARVO_BLAKE3_PARALLEL_H

#include <stddef.h>

#include "blake3.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Runs left(left_ctx) and right(right_ctx), possibly at the same time, and returns when both have. */
typedef void (*karvo_blake3_join_fn)(void (*left)(void*), void* left_ctx, void (*right)(void*), void* right_ctx);

void karvo_blake3_update_parallel(blake3_hasher* self, const void* input, size_t input_len, karvo_blake3_join_fn join);

/* Whether this processor runs the AVX2 (or wider) and SSE4.1 code paths; for tests. */
int karvo_blake3_simd_degree(void);

#ifdef __cplusplus
}
#endif

#endif
