/*
 * The stand-in host's output streams, beside BIO_printf and BIO_puts
 * declared in bio.h.
 *
 * A memory stream collects what is written so that the caller can read it
 * back; it may be given a cap, past which writes fail. A file stream writes
 * through to a C FILE. A null stream discards. Every write is whole or not at all: a write that
 * fails returns -1 and leaves what the stream held before intact.
 *
 * A stream is not locked: calls on one stream must be ordered by the callers;
 * distinct streams may be used from distinct threads freely.
 */
#ifndef BITNAMES_HOST_STREAM_H
#define BITNAMES_HOST_STREAM_H

#include <stddef.h>
#include <stdio.h>

#include "bio.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new empty memory stream with no cap, owned by the caller; NULL when out
 * of memory. */
BIO *BIO_new_mem(void);

/*
 * A new stream that writes to fp, which stays the caller's and must outlive
 * the stream; freeing the stream neither flushes nor closes fp. NULL when out
 * of memory.
 */
BIO *BIO_new_fp(FILE *fp);

/* A new stream that accepts every write and keeps nothing; NULL when out of
 * memory. */
BIO *BIO_new_null(void);

/* Releases out and what it holds; NULL is allowed. */
void BIO_free(BIO *out);

/*
 * Limits the memory stream out to cap bytes in all: a write that would take
 * it past cap fails. A cap of 0 rejects every non-empty write. Returns 1, or
 * 0 when out is not a memory stream or already holds more than cap bytes.
 */
int BIO_set_mem_cap(BIO *out, size_t cap);

/*
 * Empties the memory stream out, keeping its memory and its cap, so that
 * later writes up to the size it had reached allocate nothing. Returns 1, or
 * 0 when out is not a memory stream.
 */
int BIO_reset(BIO *out);

/*
 * Sets *data and *length to what the memory stream out holds (not
 * NUL-terminated, borrowed until out is next written or freed). Returns 1,
 * or 0 when out is not a memory stream.
 */
int BIO_mem_contents(const BIO *out, const char **data, size_t *length);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_HOST_STREAM_H */
